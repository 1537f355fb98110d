// Chart template text: any bytes read without crashing or reading past the
// text; a line that fails stops reading and keeps what earlier lines built;
// what was read writes back and reads to the same text, and is drawn.
#include <chart/wkgraph.h>

#include <platform/msgbox.h>

#include <cstdlib>
#include <vector>

#include "fuzz_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quilex::dialogs::MessageBoxAnswerer answerer;
  if (size > 8192) return 0;
  std::vector<char> copy(data, data + size);  // not terminated: the reader keeps to the length
  WKGraph chart;
  chart.LoadTemplateText(copy.data(), copy.size());
  CString saved = chart.SaveTemplateText();
  WKGraph again;
  again.LoadTemplateText(saved, (size_t)saved.GetLength());
  if (again.SaveTemplateText() != saved) std::abort();
  chartfuzz::Draw(chart);
  return 0;
}
