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

// The changed cells of each visible row, from the first changed one to the
// row's end (a changed text may spill to the right), are painted; each
// changed cell is queued so that its mark is cleared afterwards.
void CGXGridCore::DrawChangedCells(CDC* pDC, const CRect& rectClip) {
  CGXData* data = m_pParam ? m_pParam->GetData() : nullptr;
  if (!data) return;
  CRect g = GetGridRect();
  CRect clip;
  if (!clip.IntersectRect(&rectClip, &g)) return;
  DWORD rows = GetRowCount(), cols = GetColCount();
  DWORD lastRow = std::min(GetLastVisibleRow(), rows), lastCol = std::min(GetLastVisibleCol(), cols);
  DWORD hr = GetHeaderRows(), hc = GetHeaderCols();
  for (DWORD cr = 0;; ++cr) {
    DWORD r = GetRow(cr);
    if (r > lastRow || r > rows) break;
    if (r <= hr || GetRowHeight(r) == 0) continue;
    for (DWORD cc = 0;; ++cc) {
      DWORD c = GetCol(cc);
      if (c > lastCol || c > cols) break;
      if (c <= hc || GetColWidth(c) == 0) continue;
      if (!GetUpdateFlag(r, c)) continue;
      // a changed value may change the floating texts around it
      for (DWORD k = c; k <= lastCol; ++k)
        if (GetUpdateFlag(r, k)) DelayFloatCells(CGXCellRange(r, k));
      CRect cell = CalcCellRectWithCovered(r, c);
      CRect part(cell.left, cell.top, g.right, cell.bottom);
      part.InflateRect(0, 1);
      if (part.IntersectRect(&part, &clip)) {
        int saved = pDC->SaveDC();
        pDC->IntersectClipRect(&part);
        DrawGridArea(pDC, part);
        pDC->RestoreDC(saved);
      }
      for (DWORD k = c; k <= lastCol; ++k)
        if (GetUpdateFlag(r, k)) m_pParam->m_RedrawRanges.AddRange(CGXCellRange(r, k));
      break;
    }
  }
}

BOOL CGXGridCore::RefreshViews(BOOL bRecalc, CString* pErrorStr, BOOL bCreateHint) {
  if (!m_pParam || GetRowCount() == 0 || GetColCount() == 0) return FALSE;
  CGXData* data = m_pParam->GetData();
  if (bRecalc && data) {
    data->ResetError();
    Recalc(FALSE);
  }
  BOOL oldLock = m_bLockUpdate;
  m_bLockUpdate = TRUE;
  UpdateWindow();
  m_bChangedCellsOnly = TRUE;
  ClearStyleCache();
  if (m_bInitDone && !(m_pParam->m_bLockRedraw)) {
    if (CDC* dc = GetGridDC()) {
      CRect g = GetGridRect();
      ++m_nDrawNesting;
      // the cached DC and its objects serve the whole repaint
      BOOL keep = m_bKeepGDIObjects;
      m_bKeepGDIObjects = TRUE;
      try {
        DrawChangedCells(dc, g);
      } catch (CException* e) {
        e->Delete();
      }
      m_bKeepGDIObjects = keep;
      --m_nDrawNesting;
      ReleaseGridDC();
    }
  }
  m_bChangedCellsOnly = FALSE;
  m_bLockUpdate = oldLock;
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
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintRefreshViews(this, pErrorStr);
  return result;
}
