// Stored OLE object bytes from arbitrary bytes: an accepted header names a
// class and a stream that lie inside the block.
#include <grid/ole_cell.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGXOleObjectHeader h;
  if (!GXParseOleObjectBytes(data, size, h)) return 0;
  if (h.nStreamOffset + h.nStreamLength + 4 != size) std::abort();
  if ((size_t)h.strClassName.GetLength() > 127 || h.strClassName.GetLength() >= (int)size) std::abort();
  if (std::strlen(h.strClassName) != (size_t)h.strClassName.GetLength()) std::abort();
  return 0;
}
