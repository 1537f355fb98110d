// Reads arbitrary bytes as the grid's clipboard styles block into a headless
// grid: a block whose shape disagrees with its styles, a truncated archive
// or foreign objects are refused and change nothing.
#include "fuzz_grid.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzGrid g(10, 6);
  g.m_nClipboardFlags = 0x38 | ((data[0] & 2) ? 0x200 : 0) | ((data[0] & 4) ? 0x400 : 0);
  CMemFile file(const_cast<BYTE*>(data + 1), (UINT)(size - 1));
  BOOL ok = FALSE;
  {
    CArchive ar(&file, CArchive::load);
    ok = g.PasteCellsFromArchive(ar, CGXCellRange(2, 2, 2, 2), TRUE);
    ar.Abort();
  }
  if (!ok && (g.GetRowCount() != 10 || g.GetColCount() != 6 || g.GetValueRowCol(2, 2) != "old")) std::abort();
  return 0;
}
