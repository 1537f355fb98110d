// Bitmap cells' byte arrays from arbitrary bytes: a decoded picture must be
// one whose pixels lie inside the block.
#include <grid/gxbitmap.h>
#include <grid/gxdib.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL h = GXDecodeBitmapBytes(data, size);
  if (!h) return 0;
  CSize s = GXGetDIBSize(h);
  if (s.cx <= 0 || s.cy <= 0 || ::GlobalSize(h) > size) std::abort();
  ::GlobalFree(h);
  return 0;
}
