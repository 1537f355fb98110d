// Parameter-object, styles-table, properties, print-device and size-table
// archives: any bytes either load or throw CArchiveException; what loaded
// stores and loads again, and after one round the stored bytes no longer change.
#include <grid/gxformulasheet.h>
#include <grid/gxparam.h>

#include "archive_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  EnableGridParamCopyOperator();
  EnableGridDocSerialize();
  switch (data[0] % 5) {
    case 0: gxfuzz::Check<CGXGridParam>(data + 1, size - 1); break;
    case 1: gxfuzz::Check<CGXStylesMap>(data + 1, size - 1); break;
    case 2: gxfuzz::Check<CGXProperties>(data + 1, size - 1); break;
    case 3: gxfuzz::Check<CGXPrintDevice>(data + 1, size - 1); break;
    default: gxfuzz::Check<CGXMapDWordToLong>(data + 1, size - 1); break;
  }
  return 0;
}
