// Text search shared by the cells' find and replace.
#include "cell_find.h"

#include <grid/gxcore.h>
#include <platform/locale.h>

#include <algorithm>

int GXFindInText(const CString& text, const CString& find, int from, BOOL bCase) {
  if (find.IsEmpty() || from < 0 || from > text.GetLength()) return -1;
  if (bCase) return text.Find(find, from);
  // the user's locale folds every alphabet, keeping each character's bytes
  return CString(quilex::UpperText(text).c_str()).Find(quilex::UpperText(find).c_str(), from);
}

CString GXReplaceInText(const CString& text, const CString& find, const CString& repl, int from, BOOL bCase,
                        int* pCount) {
  int count = 0;
  from = std::clamp(from, 0, text.GetLength());
  CString out = text.Left(from);
  for (int at; (at = GXFindInText(text, find, from, bCase)) >= 0; from = at + find.GetLength(), ++count)
    out += text.Mid(from, at - from) + repl;
  out += text.Mid(from);
  if (pCount) *pCount = count;
  return out;
}

BOOL GXGoToFoundCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) {
  pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
  return pGrid->SetCurrentCell(nRow, nCol, GX_SMART | GX_NOSETFOCUS) && pGrid->IsCurrentCell(nRow, nCol);
}
