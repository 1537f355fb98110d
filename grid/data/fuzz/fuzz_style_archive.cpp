// Style (every schema), font, user-attribute, range-list, data-store and formula-sheet archives: any bytes either load
// or throw CArchiveException; what loaded stores and loads again, and after
// one round the stored bytes no longer change.
#include <grid/gxformulasheet.h>
#include <grid/gxrange.h>
#include <grid/gxstylesmap.h>

#include "archive_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool forms = (EnableStyleSerialize(), EnableSerializeTQ5Compatible(), true);  // schemas 0 to 4 too
  (void)forms;
  if (size < 1) return 0;
  switch (data[0] % 6) {
    case 0: gxfuzz::Check<CGXStyle>(data + 1, size - 1); break;
    case 1: gxfuzz::Check<CGXFont>(data + 1, size - 1); break;
    case 2: gxfuzz::Check<CGXUserAttributeMap>(data + 1, size - 1); break;
    case 3: gxfuzz::Check<CGXRangeList>(data + 1, size - 1); break;
    case 4: gxfuzz::Check<CGXData>(data + 1, size - 1); break;
    default: gxfuzz::Check<CGXFormulaSheet>(data + 1, size - 1); break;
  }
  return 0;
}
