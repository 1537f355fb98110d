// Formula texts: compiling, the text form and evaluating must never crash, and
// the text form of a compiled formula must read back to the same text and the
// same numbers.
#include <grid/gxformula.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int h = [] {
    int handle = GXCreateSheet();
    GXSetRangeName(handle, "x", GXMakeCellRef(1, 0));
    GXSetRangeName(handle, "blk", GXMakeRangeRef(1, 0, 3, 2));
    GXSetNumber(handle, 1, 0, 2);
    GXSetText(handle, 1, 1, "text");
    GXSetFormula(handle, 2, 0, "=1/0");
    GXSetRecalcMethod(handle, 1);
    return handle;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  GXScanFormula(text.c_str());
  char unescaped[GX_MAX_TEXT + 1];
  if (std::strlen(GXUnescapeText(unescaped, text.c_str())) > size_t(GX_MAX_TEXT)) std::abort();
  GX_EXPRESSION e;
  if (GXCompile(h, text.c_str(), &e)) {
    std::string once = GXUnparse(h, &e);
    // the text to edit is the text form cut after GX_MAX_TEXT characters
    char buffer[GX_MAX_TEXT + 1];
    if (once.compare(0, GX_MAX_TEXT, GXUnparse(h, &e, buffer)) != 0) std::abort();
    GX_EXPRESSION again;
    if (!GXCompile(h, once.c_str(), &again)) std::abort();
    if (GXUnparse(h, &again) != once) std::abort();
    // the text keeps the values: every number literal reads back to the same double
    if (again.count != e.count) std::abort();
    for (int i = 0; i < e.count; ++i)
      if (e.nodes[i].Kind() == GXN_NUMBER && !(e.nodes[i].kind & GXN_HEX) &&
          std::memcmp(&e.nodes[i].number, &again.nodes[i].number, sizeof(double)) != 0)
        std::abort();
    GXClearExpression(again);
    GXEvaluate(h, 5, 3, e.nodes, e.root);
    if (e.constraint >= 0) GXEvaluate(h, 5, 3, e.nodes, e.constraint);
    GXClearExpression(e);
    if (GXSetFormula(h, 5, 3, text.c_str())) {
      GXForceRecalc(h);
      GXCellValueText(h, GXFindCell(h, 5, 3));
    }
  }
  return 0;
}
