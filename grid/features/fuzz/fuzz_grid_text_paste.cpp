// Pastes arbitrary bytes as clipboard text into a headless grid: the paste
// either succeeds within the grid's limits or changes nothing.
#include "fuzz_grid.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzGrid g(20, 8);
  // first byte: clipboard flags (escapes, cut off); second: target row
  g.m_nClipboardFlags = 0x38 | ((data[0] & 1) ? 0x1000 : 0) | ((data[0] & 2) ? 0x200 : 0) | ((data[0] & 4) ? 0x400 : 0);
  if (data[0] & 8) g.m_sPasteSep = ",;";
  DWORD row = 1 + data[1] % 30;
  BOOL ok = g.PasteTextFromBuffer(data + 2, size - 2, CGXCellRange(row, 2, row, 2));
  if (!ok && (g.GetRowCount() != 20 || g.GetColCount() != 8 || g.GetValueRowCol(20, 8) != "old")) std::abort();
  if (ok && g.GetRowCount() < 20) std::abort();
  if ((data[0] & 0x10) && ok) {
    g.Undo();
    if (g.GetValueRowCol(row, 2) != (row <= 20 ? "old" : "")) std::abort();
  }
  return 0;
}
