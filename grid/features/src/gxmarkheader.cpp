// Marked headers: the row and column headers of the current cell (and of a
// row or column while its size is dragged) are drawn marked by the header
// cells; this feature says which are and repaints them.
#include <grid/gxfeatures.h>

namespace {

class CGXGridMarkEditHeaderImp : public CGXAbstractGridMarkEditHeaderImp {
 public:
  void MarkEditHeader(CGXGridCore* g, DWORD nRow, DWORD nCol, int which, UINT flags) override {
    CGXGridParam* p = g->GetParam();
    if (!p || p->m_bLockRedraw || !g->GridWnd()) return;
    CGXProperties* props = p->GetProperties();
    DWORD lastRow = g->GetLastVisibleRow(), lastCol = g->GetLastVisibleCol();
    BOOL rowShown = nRow <= g->GetRowCount() && (g->IsFrozenRow(nRow) || nRow >= g->GetTopRow()) && nRow <= lastRow;
    BOOL colShown =
        nCol <= g->GetColCount() && (nCol <= g->GetFrozenCols() || nCol >= g->GetLeftCol()) && nCol <= lastCol;
    auto mark = [&](const CRect& r) {
      if (r.Width() <= 1 || r.Height() <= 1) return;
      // the caller (moving the current cell) may hold the cached DC and its
      // drawing objects: the repaint made here must not free them
      BOOL keep = g->m_bKeepGDIObjects;
      g->m_bKeepGDIObjects = TRUE;
      g->InvalidateRect(&r, TRUE);
      if (flags & 0x6) g->GridWnd()->UpdateWindow();
      g->m_bKeepGDIObjects = keep;
    };
    if ((which == 0 || which == 2) && rowShown && (!props || props->m_bMarkRowHeader))
      mark(g->CalcSpannedRectFromRange(CGXCellRange(nRow, 0, nRow, g->GetHeaderCols())));
    if ((which == 0 || which == 1) && colShown && (!props || props->m_bMarkColHeader))
      mark(g->CalcSpannedRectFromRange(CGXCellRange(0, nCol, g->GetHeaderRows(), nCol)));
  }

  BOOL GetMarkHeaderState(CGXGridCore* g, DWORD nRow, DWORD nCol, const CGXStyle&) override {
    CGXGridParam* p = g->GetParam();
    if (!p) return FALSE;
    CGXProperties* props = p->GetProperties();
    CGXCellRange block(nRow, nCol);
    CGXCellRange spanned;
    if (g->GetSpannedCellsRowCol(nRow, nCol, spanned)) block = spanned;
    DWORD r = 0, c = 0;
    if (g->GetCurrentCell(r, c) && r > g->GetHeaderRows() && c > g->GetHeaderCols()) {
      if (nRow > 0 && nCol <= g->GetHeaderCols() && r >= block.top && r <= block.bottom && !p->HasRowSelectMode(3) &&
          (!props || props->m_bMarkRowHeader))
        return TRUE;
      if (nCol > 0 && nRow <= g->GetHeaderRows() && c >= block.left && c <= block.right &&
          (!props || props->m_bMarkColHeader))
        return TRUE;
    }
    // a column or row whose size is being dragged
    int mode = 0;
    DWORD tr = 0, tc = 0;
    if (!g->IsTracking(&mode, &tr, &tc)) return FALSE;
    if (mode == 1 && !p->HasColResizeMode(0x10) && tc >= block.left && tc <= block.right && nRow <= g->GetHeaderRows())
      return TRUE;
    return mode == 2 && !p->HasRowResizeMode(0x10) && tr >= block.top && tr <= block.bottom &&
           nCol <= g->GetHeaderCols();
  }
};

}  // namespace

void GXEnableMarkEditHeader(CGXGridCore* pGrid) {
  if (pGrid->m_pMarkEditHeaderImp) return;
  auto* imp = new CGXGridMarkEditHeaderImp;
  pGrid->m_pMarkEditHeaderImp = imp;
  pGrid->AddImplementation(imp);
}
