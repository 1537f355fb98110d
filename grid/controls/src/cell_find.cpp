// Text search shared by the cells' find and replace.
#include "cell_find.h"

#include <grid/gxcore.h>
#include <platform/locale.h>

#include <algorithm>

// Adapts the quilex search on string views to CString and int offsets, checking the start position
// before it becomes unsigned, and moves the grid to a cell that was hit.
int GXFindInText(const CString& text, const CString& find, int from, BOOL bCase, int* pLength) {
  if (find.IsEmpty() || from < 0 || from > text.GetLength()) return -1;
  size_t length = 0;
  const size_t at = quilex::FindInText(text.view(), find.view(), (size_t)from, bCase != FALSE, &length);
  // A miss leaves *pLength as the caller set it.
  if (at == std::string_view::npos) return -1;
  if (pLength) *pLength = (int)length;
  return (int)at;
}

std::vector<std::pair<int, int>> GXFindAllInText(const CString& text, const CString& find, int from, BOOL bCase) {
  std::vector<std::pair<int, int>> hits;
  if (from < 0 || from > text.GetLength()) return hits;
  for (const auto& [at, n] : quilex::FindAllInText(text.view(), find.view(), (size_t)from, bCase != FALSE))
    hits.emplace_back((int)at, (int)n);
  return hits;
}

CString GXReplaceInText(const CString& text, const CString& find, const CString& repl, int from, BOOL bCase,
                        int* pCount) {
  // A start outside the text is clamped here, where the searches above find nothing: in 5 bytes,
  // -2 becomes 0 and 9 becomes 5.
  return CString(std::string_view(quilex::ReplaceAllText(
      text.view(), find.view(), repl.view(), (size_t)std::clamp(from, 0, text.GetLength()), bCase != FALSE, pCount)));
}

BOOL GXGoToFoundCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) {
  // The scroll stands even if the cell then fails to become current; the currency cell activates
  // and selects the hit only on TRUE.
  pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
  return pGrid->SetCurrentCell(nRow, nCol, GX_SMART | GX_NOSETFOCUS) && pGrid->IsCurrentCell(nRow, nCol);
}
