// Feeds the BMP reader (file form and archive form) with arbitrary bytes:
// every load either succeeds or fails with the previous image kept.
#include <toolkit/secimage.h>

#include <cstdint>
#include <cstdlib>

using velmora::foundation::SECDib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SECDib::s_nMaxImageBytes = 16u << 20;
  SECDib dib;
  CMemFile file(const_cast<BYTE*>(data), UINT(size));
  if (dib.LoadImage(&file)) {
    // A loaded image survives the row operations and writes back.
    dib.FlipVertical();
    dib.FlipHorizontal();
    CMemFile out;
    dib.SaveImage(&out);
    dib.Crop(1, 1, dib.GetWidth() / 2, dib.GetHeight() / 2);
  }
  CMemFile again(const_cast<BYTE*>(data), UINT(size));
  try {
    CArchive ar(&again, CArchive::load);
    dib.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
