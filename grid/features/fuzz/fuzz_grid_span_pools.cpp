// Span-cell pool and delayed-range pool archives (the document's float and
// merge caches): any bytes either load or throw CArchiveException; what
// loaded stores and loads again, and after one round the bytes stay.
#include <grid/gxpools.h>

#include "../../data/fuzz/archive_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) gxfuzz::Check<CGXSpanCellPool>(data + 1, size - 1);
  else gxfuzz::Check<CGXDelayedRangePool>(data + 1, size - 1);
  return 0;
}
