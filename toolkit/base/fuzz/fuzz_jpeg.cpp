// Feeds the JPEG reader with arbitrary bytes: a codec error fails the load
// and never ends the process.
#include <toolkit/secimage.h>

#include <cstdint>

using velmora::foundation::SECJpeg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SECJpeg::s_nMaxImageBytes = 16u << 20;
  SECJpeg jpeg;
  CMemFile file(const_cast<BYTE*>(data), UINT(size));
  if (jpeg.LoadImage(&file)) {
    CMemFile out;
    jpeg.SaveImage(&out);
  }
  return 0;
}
