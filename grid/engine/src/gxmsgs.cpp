// The grid core's window messages besides the mouse and the keys: sizing,
// showing, activation and focus, colours of the current cell's window,
// settings changes and the messages forwarded to the current cell's control.
#include <grid/gxcore.h>
#include <grid/gxdatetime.h>
#include <grid/gxfeatures.h>
#include <grid/gxstate.h>
#include <platform/framework.h>

#include <algorithm>

namespace {

// Whether hWnd is the grid window or one of its descendants.
BOOL IsGridOrChild(CWnd* pGrid, HWND hWnd) {
  if (!pGrid || !pGrid->m_hWnd || !hWnd) return FALSE;
  return hWnd == pGrid->m_hWnd || ::IsChild(pGrid->m_hWnd, hWnd);
}

}  // namespace

void CGXGridCore::OnGridSize(UINT nType, int cx, int cy) {
  ResetVisibleCaches();
  if (nType == SIZE_MAXIMIZED) UpdateScrollbars(TRUE, FALSE);
  CWnd* frame = m_pGridWnd && m_pGridWnd->m_hWnd ? (CWnd*)m_pGridWnd->GetParentFrame() : nullptr;
  BOOL zoomed = frame && frame->IsZoomed();
  if (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED) {
    m_bZoomed = zoomed;
    return;
  }
  if (cx <= 0 || cy <= 0) return;  // an empty window keeps its state
  // the sheet's holder resizes it in steps: nothing is painted until the
  // lock goes, which repaints the whole window
  if (m_bSizeLock && zoomed == m_bZoomed) {
    if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->ValidateRect(nullptr);
    return;
  }
  // a pane below (right of) the first pane shows no column (row) headers
  if (m_pSplitterWnd) {
    m_bShowColHeaders = m_nSplitRow == 0;
    m_bShowRowHeaders = m_nSplitCol == 0;
  }
  CRect rectWindow;
  if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->GetWindowRect(&rectWindow);
  BOOL samePlace = rectWindow.TopLeft() == m_rectLastWindow.TopLeft();
  if (nType == SIZE_RESTORED && m_pParam && m_pParam->m_bOptimizedResize && !m_bExplicitRect && frame &&
      m_sizeLastClient.cx > 0 && m_sizeLastClient.cy > 0 && samePlace && !m_bUpdatingScrollbars &&
      zoomed == m_bZoomed) {
    // only the strips the larger window uncovers are painted
    m_pGridWnd->ValidateRect(nullptr);
    CRect old(0, 0, m_sizeLastClient.cx, m_sizeLastClient.cy);
    int right = std::min<int>(old.right, CalcSumOfClientColWidths(0, GetClientCol(GetLastVisibleCol()), old.right));
    int bottom = std::min<int>(old.bottom, CalcSumOfClientRowHeights(0, GetClientRow(GetLastVisibleRow()), old.bottom));
    if (cx > right) {
      CRect strip(right, 0, cx, std::min(cy, (int)old.bottom));
      InvalidateRect(&strip, TRUE);
    }
    if (cy > bottom) {
      CRect strip(0, bottom, cx, cy);
      InvalidateRect(&strip, TRUE);
    }
  } else {
    InvalidateGrid(FALSE);
  }
  if (m_bInitDone && !m_bUpdatingScrollbars) {
    if (m_pParam && m_pParam->m_bOptimizedResize) UpdateWindow();
    UpdateScrollbars(TRUE, FALSE);
  }
  if (m_pGridWnd && m_pGridWnd->m_hWnd && m_pGridWnd->IsWindowVisible()) {
    // the bars' room counts as shown: it is painted when the bars go
    m_sizeLastClient = CSize(cx - ::GetSystemMetrics(SM_CXVSCROLL), cy - ::GetSystemMetrics(SM_CYHSCROLL));
    m_rectLastWindow = rectWindow;
  } else {
    m_sizeLastClient = CSize(0, 0);
  }
  m_bZoomed = zoomed;
}

BOOL CGXGridCore::OnGridShowWindow(BOOL bShow, UINT) {
  if (!bShow) {
    m_sizeLastClient = CSize(0, 0);
    ResetVisibleCaches();
  }
  return TRUE;
}

HBRUSH CGXGridCore::OnGridCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (!m_bInitDone || !m_bCurrentCell || !pDC) return nullptr;
  const CGXStyle& style = LookupStyleRowCol(m_nCurRow, m_nCurCol);
  CGXControl* c = GetCurrentCellControl();
  if (HBRUSH own = c ? c->OnGridCtlColor(pDC, pWnd, nCtlColor) : nullptr) return own;
  const CGXBrush& interior = style.GetInterior();
  pDC->SetTextColor(style.GetTextColor());
  // the colour the cell shows: a solid brush's own, a pattern's background
  pDC->SetBkColor(interior.GetStyle() == BS_SOLID ? interior.GetColor() : interior.GetBkColor());
  CBrush* brush = LookupBrush(interior);
  return brush ? (HBRUSH)brush->GetSafeHandle() : nullptr;
}

BOOL CGXGridCore::OnGridDestroy() {
  StopAutoScroll();
  DropGridDC();
  // the find dialog of this grid's window closes with it
  CGXFindReplaceState& find = GXGetFindReplaceState();
  if (find.m_pGrid == this) find.m_pGrid = nullptr;
  if (find.m_pParent && find.m_pParent == m_pGridWnd) {
    if (CFindReplaceDialog* dlg = find.Dialog()) dlg->SendMessage(WM_CLOSE);
    find.m_pDialog = nullptr;
    find.m_pParent = nullptr;
  }
  return FALSE;  // the host's default runs
}

BOOL CGXGridCore::OnGridMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult) {
  if (!m_bInitDone) return FALSE;
  CWnd* gw = m_pGridWnd;
  if (m_pParam && m_pParam->GetActivateOnClick() && gw && gw->m_hWnd && gw->IsKindOf(RUNTIME_CLASS(CView)) &&
      nHitTest == HTCLIENT) {
    HWND focus = ::GetFocus();
    BOOL otherFrame = FALSE;
    if (CWnd* fw = focus ? CWnd::FromHandle(focus) : nullptr) otherFrame = fw->GetParentFrame() != gw->GetParentFrame();
    if (m_hPrevFocus && m_hPrevFocus != gw->m_hWnd && (!IsGridOrChild(gw, m_hPrevFocus) || !focus || otherFrame)) {
      gw->SetFocus();
      m_hPrevFocus = gw->m_hWnd;
      if (pResult) *pResult = MA_ACTIVATEANDEAT;
      return TRUE;
    }
  }
  CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  return c ? c->OnGridMouseActivate(pDesktopWnd, nHitTest, message, pResult) : FALSE;
}

BOOL CGXGridCore::OnGridCommand(WPARAM wParam, LPARAM lParam) {
  CGXControl* c = m_bInitDone && m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  return c ? c->OnGridCommand(wParam, lParam) : FALSE;
}

BOOL CGXGridCore::OnGridWinIniChange(LPCTSTR pszSection) {
  if (!m_bInitDone) return FALSE;
  GXGetSysData()->UpdateDateTimeSettings();
  // with the locale's separators a current cell that is not being edited
  // lets go of the text it formatted with the old ones
  if (GXGetAppData()->m_bUseLocaleSeparators) {
    CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
    if (!c || !c->IsActive()) ResetCurrentCell(FALSE);
  }
  UpdateLocaleSeparators();
  for (auto& [id, c] : m_mapControls) c->OnGridWinIniChange(pszSection);
  ClearStyleCache();
  InvalidateGrid(TRUE);
  return TRUE;
}

BOOL CGXGridCore::OnGridSysColorChange() {
  if (!m_bInitDone) return FALSE;
  GXGetSysData()->UpdateSysColors();
  for (auto& [id, c] : m_mapControls) c->OnGridSysColorChange();
  // cached brushes and pens may hold system colours
  FreeObjectCache();
  InvalidateGrid(TRUE);
  return TRUE;
}

BOOL CGXGridCore::OnGridPreTranslateMessage(MSG* pMsg) {
  if (!m_bInitDone || !m_pGridWnd || !m_pGridWnd->m_hWnd || !m_pGridWnd->IsWindowVisible()) return FALSE;
  CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  return c ? c->OnGridPreTranslateMessage(pMsg) : FALSE;
}

// ---- activation and focus ----

BOOL CGXGridCore::OnGridKillFocus(CWnd* pNewWnd) {
  m_bFocusLost = TRUE;
  // the focus going to the cell's own window (or a warning shown from the
  // grid) is no change of activation
  if (m_bIgnoreFocus || m_bShowingWarning) return FALSE;
  if (!IsGridOrChild(m_pGridWnd, pNewWnd ? pNewWnd->m_hWnd : nullptr)) OnActivateGrid(FALSE);
  return FALSE;
}

BOOL CGXGridCore::OnGridSetFocus(CWnd* pOldWnd) {
  if (m_bIgnoreFocus) return FALSE;
  HWND hOld = pOldWnd ? pOldWnd->m_hWnd : nullptr;
  if (!hOld || !IsGridOrChild(m_pGridWnd, hOld)) OnActivateGrid(TRUE);
  m_hPrevFocus = hOld;
  if (m_bRefreshOnFocus && m_bCurrentCell)
    if (CGXControl* c = GetCurrentCellControl()) c->Refresh();
  m_bRefreshOnFocus = FALSE;
  return FALSE;
}

BOOL CGXGridCore::OnActivateGrid(BOOL bActivate) {
  CGXLibraryState* state = GXGetAppData();
  // a drop-down of the current cell's control holds the focus for the cell
  if (!bActivate && state->m_bPopupActive) return FALSE;
  // whatever the mouse was doing in the grid ends with the activation change
  SendCancelMode();
  // the find dialog searches the grid the user works in
  if (bActivate) GXGetFindReplaceState().m_pGrid = this;
  else if (m_bInActivation) return FALSE;
  m_bActive = bActivate;
  if (m_bInActivation || m_bInsideActivation || !m_bInitDone || !m_pParam) return FALSE;
  m_bInsideActivation = TRUE;
  BOOL result = TRUE;
  if (!bActivate) SendCancelMode();
  CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  if (c) {
    if (bActivate) {
      // a grid whose cells are active as soon as they are current shows the
      // current cell active again
      if (m_pParam->m_dwActivateCell & GX_ACTIVATE_AT_INIT) c->SetActive(TRUE);
      c->Refresh();
    } else if (c->IsInit()) {
      if (!CanSelectCurrentCell(FALSE, m_nCurRow, m_nCurCol, m_nCurRow, m_nCurCol)) {
        result = FALSE;
      } else {
        // leaving the grid stores the typed text and ends the editing
        BOOL modified = c->GetModify();
        BOOL ok = modified ? c->Store() : TRUE;
        if (ok) ok = c->OnEndEditing();
        if (ok) {
          c->SetActive(FALSE);
          c->SetModify(FALSE);
          m_bCurrentStyleValid = FALSE;
          c->Refresh();
        } else {
          result = FALSE;
        }
        if (modified) RecalcTypedValue(TRUE);
      }
    } else {
      RedrawRowCol(m_nCurRow, m_nCurCol, GX_INVALIDATE);
    }
  }
  if (bActivate) {
    UpdateFontMetrics();
    UpdateScrollbars(TRUE, FALSE);
  }
  m_sizeLastClient = CSize(0, 0);
  if (result && bActivate)
    if (CGXGridHook* hook = state->m_pGridHooks[1]) hook->OnActivateGrid(this);
  m_bInsideActivation = FALSE;
  return result;
}

void CGXGridCore::NotifyGridHooks() {
  CGXLibraryState* state = GXGetAppData();
  for (CGXGridHook* hook : state->m_pGridHooks)
    if (hook) hook->OnNotifyGrid(this);
}

BOOL CGXGridCore::OnGridSysKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_BACK && (::GetKeyState(VK_MENU) & 0x8000)) {
    Undo();
    return TRUE;
  }
  return FALSE;
}
