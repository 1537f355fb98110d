// The desktop backend's cursors: the layer's stock and own cursors shown on
// the GTK windows.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

// ---- cursors ------------------------------------------------------------------------------

// The desktop's cursor for a stock cursor of the layer, by CSS name.
const char* StockCursorName(HCURSOR h) {
  static const struct {
    LPCTSTR id;
    const char* name;
  } kStock[] = {{IDC_ARROW, "default"},        {IDC_IBEAM, "text"},       {IDC_WAIT, "wait"},
                {IDC_CROSS, "crosshair"},      {IDC_UPARROW, "default"},  {IDC_SIZENWSE, "nwse-resize"},
                {IDC_SIZENESW, "nesw-resize"}, {IDC_SIZEWE, "ew-resize"}, {IDC_SIZENS, "ns-resize"},
                {IDC_SIZEALL, "move"},         {IDC_NO, "not-allowed"},   {IDC_HAND, "pointer"},
                {IDC_APPSTARTING, "progress"}, {IDC_HELP, "help"}};
  // LoadCursor gives the handle to compare for each stock id. A null result tells ApplyCursor that
  // the cursor is the program's own and has to be drawn by ImageCursor.
  for (const auto& s : kStock)
    if (LoadCursor(nullptr, s.id) == h) return s.name;
  return nullptr;
}

// A cursor of the program's own (colour and mask bitmaps) as an image.
GdkCursor* ImageCursor(GdkDisplay* display, HCURSOR h) {
  ICONINFO ii{};
  // GetIconInfo hands over bitmaps that belong to the caller, hence the DeleteObject calls at the
  // end, which run even when no cursor could be made.
  if (!GetIconInfo(h, &ii)) return nullptr;
  BITMAP bm{};
  HBITMAP shape = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
  GdkCursor* cursor = nullptr;
  if (shape && GetObject(shape, sizeof bm, &bm)) {
    // Without a colour bitmap the mask holds two stacked halves, so a 32 x 64 mask makes a 32 x 32
    // cursor.
    const int w = bm.bmWidth, hgt = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;  // a mask-only cursor: AND over XOR
    HDC dc = CreateCompatibleDC(nullptr);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
    // Cairo gives the stride in bytes; divided by 4 it counts the 32-bit pixels that px is indexed
    // by.
    const int stride = cairo_image_surface_get_stride(img) / 4;
    HGDIOBJ old = SelectObject(dc, ii.hbmMask);
    for (int y = 0; y < hgt; ++y)
      for (int x = 0; x < w; ++x) {
        // One DC serves both bitmaps, so the mask has to be selected again for each pixel after
        // the colour bitmap was read.
        SelectObject(dc, ii.hbmMask);
        bool transparent = GetPixel(dc, x, y) != 0;
        COLORREF c;
        if (ii.hbmColor) {
          SelectObject(dc, ii.hbmColor);
          c = GetPixel(dc, x, y);
        } else {
          // The lower half of the mask starts at row hgt and picks white or black.
          c = GetPixel(dc, x, y + hgt) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
        // Cairo wants colours multiplied by alpha; with alpha only 0 or 255 they can be stored as
        // they are. RGB(255, 128, 0) becomes 0xFFFF8000.
        px[y * stride + x] =
            transparent ? 0 : (0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
      }
    // The DC must let go of the bitmaps before they are deleted below.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(img);
    cursor = gdk_cursor_new_from_surface(display, img, ii.xHotspot, ii.yHotspot);
    cairo_surface_destroy(img);
  }
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return cursor;
}

// Cursors already made, by handle, so that ApplyCursor converts a handle only the first time it is
// shown.
std::map<HCURSOR, GdkCursor*> g_cursors;  // GTK thread only

gboolean ApplyCursor(gpointer p) {
  HCURSOR h = (HCURSOR)p;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return G_SOURCE_REMOVE;
  GdkCursor* cursor = nullptr;
  if (h) {
    auto it = g_cursors.find(h);
    if (it != g_cursors.end()) {
      cursor = it->second;
    } else {
      const char* stock = StockCursorName(h);
      cursor = stock ? gdk_cursor_new_from_name(display, stock) : ImageCursor(display, h);
      // A theme without the named cursor, or an image that could not be made, falls back to the
      // default arrow, and that result is cached too.
      if (!cursor) cursor = gdk_cursor_new_from_name(display, "default");
      g_cursors[h] = cursor;
    }
  } else {
    // A null handle hides the pointer, which takes a blank cursor: a null GdkCursor would make the
    // window use its parent's.
    static GdkCursor* none = gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
    cursor = none;
  }
  // The cursor is set on every shown window, whichever the pointer is over. An area that is not
  // realized yet has no GdkWindow and is passed over.
  for (auto& [hwnd, shown] : g_shown)
    if (GdkWindow* w = gtk_widget_get_window(shown.area)) gdk_window_set_cursor(w, cursor);
  return G_SOURCE_REMOVE;
}

void OnCursor(HCURSOR h) {
  // The handle itself travels as the callback's pointer, so nothing has to be allocated or freed.
  if (GetCurrentThreadId() == g_thread) ApplyCursor((gpointer)h);
  else g_main_context_invoke(nullptr, ApplyCursor, (gpointer)h);
}

}  // namespace quilex::backend::gtk
