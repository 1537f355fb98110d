// An offscreen 32-bit bitmap selected into a memory context, for the display
// fuzz targets to draw charts into.
#pragma once

#include <platform/cdc.h>

struct FuzzCanvas {
  FuzzCanvas(int w, int h) {
    HDC mem = ::CreateCompatibleDC(nullptr);
    bm = ::CreateBitmap(w, h, 1, 32, nullptr);
    old = ::SelectObject(mem, bm);
    dc.Attach(mem);
  }
  ~FuzzCanvas() {
    HDC mem = dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteObject(bm);
    ::DeleteDC(mem);
  }
  CDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};
