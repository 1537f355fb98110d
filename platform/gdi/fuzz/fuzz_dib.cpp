// Packed DIBs and BMP files from untrusted bytes: decode, then draw the result.
#include <cstddef>
#include <cstdint>

#include <platform/gdi.h>

// Decodes the input as a packed DIB, as a BMP file and as a packed DIB with the extra flag set,
// then stretches each resulting bitmap onto a 16 by 16 memory DC that is kept between calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    SelectObject(d, CreateBitmap(16, 16, 1, 32, nullptr));
    return d;
  }();
  for (HBITMAP bm : {quilex::CreateBitmapFromPackedDib(data, size), quilex::CreateBitmapFromBmpFile(data, size),
                     quilex::CreateBitmapFromPackedDib(data, size, true)}) {
    if (!bm) continue;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bm);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    StretchBlt(dc, 0, 0, 16, 16, src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap leaves the DC first, since GDI does not delete a selected bitmap.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bm);
  }
  return 0;
}
