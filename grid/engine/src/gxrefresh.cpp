// Repainting what a recalculation changed, and the grid window's kept DC.
#include <grid/gxcore.h>
#include <grid/gxlongop.h>

#include <algorithm>

BOOL CGXGridCore::GetUpdateFlag(DWORD nRow, DWORD nCol) {
  CGXData* data = m_pParam ? m_pParam->GetData() : nullptr;
  if (!data) return FALSE;
  CGXCellRange covered;
  if (GetCoveredCellsRowCol(nRow, nCol, covered)) nRow = covered.top, nCol = covered.left;
  return data->GetUpdateFlag(nRow, nCol);
}

BOOL CGXGridCore::SetUpdateFlag(DWORD nRow, DWORD nCol, BOOL bUpdate) {
  CGXData* data = m_pParam ? m_pParam->GetData() : nullptr;
  return data ? data->SetUpdateFlag(nRow, nCol, bUpdate) : FALSE;
}

CDC* CGXGridCore::GetGridDC() {
  if (m_bPrinting && m_pPrintDC) return m_pPrintDC;
  if (!m_pGridDC) {
    if (!m_pGridWnd || !m_pGridWnd->m_hWnd) return nullptr;
    m_pGridDC = std::make_unique<CClientDC>(m_pGridWnd);
    OnPrepareDC(m_pGridDC.get());
  }
  if (!m_hOldGridFont) {
    // the standard font, the one texts are measured with
    if (CFont* font = LookupFont(GetStandardStyle().GetFont()); font && font->m_hObject)
      m_hOldGridFont = m_pGridDC->SelectObject(font->m_hObject);
  }
  return m_pGridDC.get();
}

void CGXGridCore::ReleaseGridDC() {
  if (m_bPrinting || CGXLongOperation::GetLevel() > 0) return;
  DropGridDC();
}

void CGXGridCore::DropGridDC() {
  if (!m_pGridDC) return;
  if (m_hOldGridFont) m_pGridDC->SelectObject(m_hOldGridFont);
  m_hOldGridFont = nullptr;
  m_pGridDC.reset();
}

// Unless the data object refuses it, recalculates when asked, then paints
// the cells the data object marks changed (a paint in changed-cells-only
// mode: each row from its first changed cell on, the other cells keep what
// the screen shows) and clears the marks of the cells that paint queued.
BOOL CGXGridCore::RefreshViews(BOOL bRecalc, CString* pErrorStr, BOOL bCreateHint) {
  if (!m_pParam || GetRowCount() == 0 || GetColCount() == 0) return FALSE;
  CGXData* data = m_pParam->GetData();
  // the data object may refuse the refresh for now: the value it leaves in
  // its working style
  if (data) {
    CGXStyle& answer = data->GetScratchStyle();
    answer.SetIncludeValue(FALSE);
    GetUpdateFlag(1, 1);
    if (answer.Has(CGXStyle::incValue)) return FALSE;
  }
  if (bRecalc && data) {
    data->ResetError();
    Recalc(FALSE);
  }
  // what waits to be painted is painted whole first
  UpdateWindow();
  const BOOL oldLock = m_bLockUpdate;
  m_bLockUpdate = TRUE;
  m_bChangedCellsOnly = TRUE;
  ClearStyleCache();
  if (m_bInitDone && !m_pParam->m_bLockRedraw && m_pGridWnd && m_pGridWnd->m_hWnd) {
    // a window that does not paint now (hidden) paints whole later
    ResetVisibleCaches();
    InvalidateGrid(FALSE);
    m_pGridWnd->UpdateWindow();
  }
  m_bLockUpdate = oldLock;
  m_bChangedCellsOnly = FALSE;
  FreeNoRepaintRects();
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintRefreshViews(this, pErrorStr);
  BOOL result = TRUE;
  CString error;
  if (bRecalc && data && data->GetError(error) && !error.IsEmpty()) {
    if (pErrorStr) *pErrorStr = error;
    else ::AfxMessageBox(error, MB_OK);
    data->ResetError();
    result = FALSE;
  }
  CGXRangeList& queued = m_pParam->m_RedrawRanges;
  for (POSITION pos = queued.GetHeadPosition(); pos; queued.GetNext(pos)) {
    const CGXCellRange* r = queued.GetRange(pos);
    SetUpdateFlag(r->top, r->left, FALSE);
  }
  queued.DeleteAll();
  return result;
}
