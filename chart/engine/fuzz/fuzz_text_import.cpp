// Delimited text import: any bytes import without crashing, reading past the
// text or raising; the chart stays consistent (ranges and sums computable).
#include <chart/wkgraph.h>

#include <platform/msgbox.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quilex::dialogs::MessageBoxAnswerer answerer;
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  WKGraph chart;
  chart.LoadDataFromText(text.c_str());
  CScale range;
  chart.GetValueRange(&range, 0);
  chart.GetGrandTotal();
  chart.LoadDataFromText(text.c_str());  // a second import replaces the data
  return 0;
}
