// The mouse of the grid core: presses, moves, releases and double clicks of
// the three buttons turned into cell-level events (resizing, filling,
// dragging, selecting, the current cell and its control).
//
// Tracking modes: 1 column resize, 2 row resize, 3 a left press over cells,
// 4 a cell control that took the press (it gets the moves and the release),
// 5 drag fill, 6 dragging selected rows or columns, 7 a middle or right
// press over cells.
#include <grid/gxcore.h>

#include <algorithm>

namespace {

BOOL IsResizeHit(int ht) { return ht == GX_VERTLINE || ht == GX_HORZLINE || ht == GX_HIDDENCOL || ht == GX_HIDDENROW; }

int ResizeCode(int ht) {
  if (ht == GX_HIDDENCOL) return GX_VERTLINE;
  if (ht == GX_HIDDENROW) return GX_HORZLINE;
  return ht;
}

}  // namespace

BOOL CGXGridCore::HoldsCapture() const { return m_pGridWnd && m_pGridWnd->m_hWnd && CWnd::GetCapture() == m_pGridWnd; }

void CGXGridCore::CaptureMouse() {
  if (m_pGridWnd && m_pGridWnd->m_hWnd && !HoldsCapture()) m_pGridWnd->SetCapture();
}

void CGXGridCore::SendCancelMode() {
  if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->SendMessage(WM_CANCELMODE);
  else OnGridCancelMode();
}

BOOL CGXGridCore::PrepareMouseAction(UINT nFlags, CPoint pt, UINT nConflict, int& ht, DWORD& nRow, DWORD& nCol) {
  if (!m_bInitDone) return FALSE;
  m_bActive = TRUE;
  m_bButtonReleased = FALSE;
  // a press while another is tracked, or with another button down, ends
  // what runs instead of starting something new
  if (m_nTrackingMode || HoldsCapture() || (nFlags & nConflict)) {
    SendCancelMode();
    return FALSE;
  }
  UpdateWindow();
  nRow = nCol = 0;
  ht = HitTest(pt, &nRow, &nCol);
  return TRUE;
}

// The press cell's flags: 0x0001 tracked, 0x0080 Ctrl, 0x0100 the press is on
// the current cell whose control is active.
WORD CGXGridCore::PressActionFlags(UINT nFlags, DWORD nRow, DWORD nCol) {
  WORD w = 0x0001;
  if (IsCurrentCell(nRow, nCol))
    if (CGXControl* c = GetCurrentCellControl(); c && c->IsActive()) w |= 0x0100;
  if (nFlags & MK_CONTROL) w |= 0x0080;
  return w;
}

// The cell whose control acts for a press: the covering block's top-left
// cell when its control asks for it.
void CGXGridCore::ActingCell(DWORD& nRow, DWORD& nCol) {
  CGXCellRange covered;
  if (!GetCoveredCellsRowCol(nRow, nCol, covered)) return;
  const CGXStyle& s = LookupStyleRowCol(covered.top, covered.left);
  CGXControl* c = GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
  if (c && c->ActOnCoveringCell()) {
    nRow = covered.top;
    nCol = covered.left;
  }
}

// A control of the current cell that takes the press gets the moves and
// the release (tracking mode 4).
BOOL CGXGridCore::ControlTakesPress(UINT nFlags, CPoint pt, DWORD nRow, DWORD nCol, WORD nHitState) {
  if (!IsCurrentCell(nRow, nCol) || nRow <= GetHeaderRows() || nCol <= GetHeaderCols()) return FALSE;
  CGXControl* c = GetCurrentCellControl();
  if (!c || !c->IsInit() || !c->OnLButtonDown(nFlags, pt, nHitState)) return FALSE;
  m_nTrackingMode = 4;
  m_nTrackRow = nRow;
  m_nTrackCol = nCol;
  CaptureMouse();
  return TRUE;
}

BOOL CGXGridCore::OnGridLButtonDown(UINT nFlags, CPoint pt) {
  int ht = 0;
  DWORD row = 0, col = 0;
  if (!PrepareMouseAction(nFlags, pt, MK_RBUTTON | MK_MBUTTON, ht, row, col)) return FALSE;
  try {
    if (IsResizeHit(ht)) {
      if (!m_pUserResizeImp) return FALSE;
      const int code = ResizeCode(ht);
      // a drag that started holds the mouse
      if (m_pUserResizeImp->OnLButtonDown(this, pt, nFlags, ht, row, col) && HoldsCapture()) {
        m_nTrackingMode = code == GX_VERTLINE ? 1 : 2;
        m_nTrackRow = row;
        m_nTrackCol = col;
      }
      return TRUE;
    }
    // the fill adds its drag's bit to the press's flags
    if (ht == GX_FILLHANDLEHIT && m_pExcelLikeFillImp && m_pParam->m_bDragFill &&
        (m_wMouseActionFlags = 0x0001, m_pExcelLikeFillImp->OnLButtonDown(this, pt, nFlags, ht, row, col))) {
      m_nTrackingMode = 5;
      m_nTrackRow = row;
      m_nTrackCol = col;
      CaptureMouse();
      return TRUE;
    }
    if (ht == GX_SELEDGEHIT) {
      CGXCellRange covered;
      if (GetCoveredCellsRowCol(row, col, covered)) row = covered.top, col = covered.left;
      if (ExtensionB1((int)row, (int)col)) return TRUE;
    }
    if (ht == GX_FILLHANDLEHIT || ht == GX_SELEDGEHIT) ht = GX_CELLHIT;
    if (ht != GX_CELLHIT && ht != GX_HEADERHIT) return FALSE;
    if (ControlTakesPress(nFlags, pt, row, col, (WORD)(PressActionFlags(nFlags, row, col) | 0x0044))) return TRUE;
    // a press on the header of selected whole rows (columns) drags them
    if (m_pUserDragSelectRangeImp && m_pUserDragSelectRangeImp->OnLButtonDown(this, pt, nFlags, ht, row, col)) {
      m_nTrackingMode = 6;
      return TRUE;
    }
    ActingCell(row, col);
    m_nTrackRow = row;
    m_nTrackCol = col;
    m_wMouseActionFlags = PressActionFlags(nFlags, row, col);
    m_bMovedToOtherCell = FALSE;
    m_nTrackingMode = 3;
    if (m_pUserSelectRangeImp) m_pUserSelectRangeImp->OnLButtonDown(this, pt, nFlags, ht, row, col);
    m_nLastMoveRow = row;
    m_nLastMoveCol = col;
    BOOL go = OnLButtonHitRowCol(row, col, row, col, pt, nFlags, (WORD)(m_wMouseActionFlags | 0x0044));
    if (m_nTrackingMode != 3) return TRUE;  // the cell's control took the press
    if (!go) {
      SendCancelMode();
      return TRUE;
    }
    CaptureMouse();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    SendCancelMode();
    return TRUE;
  }
}

BOOL CGXGridCore::OnLButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt,
                                     UINT nFlags, WORD nHitState) {
  CGXCellRange covered;
  if (GetCoveredCellsRowCol(nHitRow, nHitCol, covered)) nHitRow = covered.top, nHitCol = covered.left;
  BOOL inCells = nHitRow > GetHeaderRows() && nHitCol > GetHeaderCols();
  if (nHitState & 0x0004) {
    BOOL onActive = (nHitState & 0x0100) && !(m_pParam && m_pParam->m_bExcelLikeCurrentCell);
    if (inCells && !onActive) {
      // Ctrl at the press keeps the selection (a cell is added to it)
      UINT flags = (nHitState & 0x0080) ? GX_SMART | GX_KEEPSELECTION : GX_SMART;
      if (!SetCurrentCell(nHitRow, nHitCol, flags)) return FALSE;
      if (ControlTakesPress(nFlags, pt, nHitRow, nHitCol, nHitState)) return TRUE;
    }
    m_bMovedToOtherCell = FALSE;
    return TRUE;
  }
  if (nHitState & 0x0008) {
    if (nHitRow != nDownRow || nHitCol != nDownCol) m_bMovedToOtherCell = TRUE;
    return TRUE;
  }
  if (nHitState & 0x0010) {
    // the release of a press on the current cell goes to its control (which
    // activates by the click as the grid's activation word allows, and tells
    // the grid's click hook), any other release over the press cell to the
    // grid's click hook
    CGXCellRange down;
    if (GetCoveredCellsRowCol(nDownRow, nDownCol, down)) nDownRow = down.top, nDownCol = down.left;
    CGXControl* c = inCells && nHitRow == nDownRow && nHitCol == nDownCol && IsCurrentCell(nHitRow, nHitCol)
                        ? GetCurrentCellControl()
                        : nullptr;
    if (c && c->IsInit()) c->OnLButtonUp(nFlags, pt, nHitState);
    else if (nHitState & 0x0040) OnLButtonClickedRowCol(nHitRow, nHitCol, nFlags, pt);
    if (!m_bMovedToOtherCell && IsCurrentCell(nHitRow, nHitCol)) {
      ScrollCellInView(nHitRow, nHitCol, GX_UPDATENOW);
      return TRUE;
    }
    // whole-row selection keeps the current cell in the pressed row
    if (m_pParam && m_pParam->m_nRowSelectMode == 3 && nDownRow > GetHeaderRows() && nDownCol > GetHeaderCols())
      return SetCurrentCell(nDownRow, nDownCol, GX_SMART);
  }
  return TRUE;
}

// A press of the middle or right button: over cells only; the current cell
// moves to the pressed cell first.
BOOL CGXGridCore::OtherButtonDown(UINT nButton, UINT nFlags, CPoint pt) {
  int ht = 0;
  DWORD row = 0, col = 0;
  UINT conflict = nButton == MK_RBUTTON ? (MK_LBUTTON | MK_MBUTTON) : (MK_LBUTTON | MK_RBUTTON);
  if (!PrepareMouseAction(nFlags, pt, conflict, ht, row, col)) return FALSE;
  if (ht == GX_FILLHANDLEHIT || ht == GX_SELEDGEHIT) ht = GX_CELLHIT;
  if (ht != GX_CELLHIT && ht != GX_HEADERHIT) return FALSE;
  try {
    ActingCell(row, col);
    m_nTrackRow = m_nLastMoveRow = row;
    m_nTrackCol = m_nLastMoveCol = col;
    m_wMouseActionFlags = PressActionFlags(nFlags, row, col);
    m_nHitButton = nButton;
    m_nTrackingMode = 7;
    WORD state = (WORD)(m_wMouseActionFlags | 0x0044);
    BOOL go = nButton == MK_RBUTTON ? OnRButtonHitRowCol(row, col, row, col, pt, nFlags, state)
                                    : OnMButtonHitRowCol(row, col, row, col, pt, nFlags, state);
    if (go && m_nTrackingMode == 7) CaptureMouse();
    else if (!go) SendCancelMode();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    SendCancelMode();
    return FALSE;
  }
}

BOOL CGXGridCore::OtherButtonUp(UINT nButton, UINT nFlags, CPoint pt) {
  if (m_nTrackingMode != 7 || m_nHitButton != nButton) return FALSE;
  if (HoldsCapture()) ::ReleaseCapture();
  DWORD row = 0, col = 0;
  ClampedCellAt(pt, row, col);
  WORD state = (WORD)(m_wMouseActionFlags | 0x0010);
  if (row == m_nTrackRow && col == m_nTrackCol) state |= 0x0040;
  else if (row == m_nLastMoveRow && col == m_nLastMoveCol) state |= 0x0020;
  m_nTrackingMode = 0;
  m_nHitButton = 0;
  if (nButton == MK_RBUTTON) OnRButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
  else OnMButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
  m_wMouseActionFlags = 0;
  return TRUE;
}

// The middle and right buttons' cell hits: the press makes the cell current
// and goes to its control; a release over the press cell is a click (the
// control's, else the grid's hook).
BOOL CGXGridCore::OtherButtonHit(UINT nButton, DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt,
                                 UINT nFlags, WORD nHitState) {
  CGXCellRange covered;
  if (GetCoveredCellsRowCol(nHitRow, nHitCol, covered)) nHitRow = covered.top, nHitCol = covered.left;
  BOOL inCells = nHitRow > GetHeaderRows() && nHitCol > GetHeaderCols();
  auto control = [&]() -> CGXControl* {
    if (!IsCurrentCell(nHitRow, nHitCol) || !inCells) return nullptr;
    CGXControl* c = GetCurrentCellControl();
    return c && c->IsInit() ? c : nullptr;
  };
  BOOL right = nButton == MK_RBUTTON;
  if (nHitState & 0x0004) {
    if (inCells && !SetCurrentCell(nHitRow, nHitCol, GX_SMART)) return FALSE;
    if (CGXControl* c = control())
      right ? c->OnRButtonDown(nFlags, pt, nHitState) : c->OnMButtonDown(nFlags, pt, nHitState);
    m_bMovedToOtherCell = FALSE;
  } else if (nHitState & 0x0008) {
    if (nHitRow != nDownRow || nHitCol != nDownCol) m_bMovedToOtherCell = TRUE;
  } else if ((nHitState & 0x0010) && (nHitState & 0x0040)) {
    // the control tells the grid of the click itself; without one the grid
    // hears of it here
    if (CGXControl* c = control()) {
      if (right) c->OnRButtonUp(nFlags, pt, nHitState);
      else c->OnMButtonUp(nFlags, pt, nHitState);
    } else if (right) {
      OnRButtonClickedRowCol(nHitRow, nHitCol, nFlags, pt);
    } else {
      OnMButtonClickedRowCol(nHitRow, nHitCol, nFlags, pt);
    }
  }
  return TRUE;
}

BOOL CGXGridCore::OnMButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt,
                                     UINT nFlags, WORD nHitState) {
  return OtherButtonHit(MK_MBUTTON, nHitRow, nHitCol, nDownRow, nDownCol, pt, nFlags, nHitState);
}

BOOL CGXGridCore::OnRButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt,
                                     UINT nFlags, WORD nHitState) {
  return OtherButtonHit(MK_RBUTTON, nHitRow, nHitCol, nDownRow, nDownCol, pt, nFlags, nHitState);
}

BOOL CGXGridCore::OnGridRButtonDown(UINT nFlags, CPoint pt) { return OtherButtonDown(MK_RBUTTON, nFlags, pt); }
BOOL CGXGridCore::OnGridMButtonDown(UINT nFlags, CPoint pt) { return OtherButtonDown(MK_MBUTTON, nFlags, pt); }
BOOL CGXGridCore::OnGridRButtonUp(UINT nFlags, CPoint pt) { return OtherButtonUp(MK_RBUTTON, nFlags, pt); }
BOOL CGXGridCore::OnGridMButtonUp(UINT nFlags, CPoint pt) { return OtherButtonUp(MK_MBUTTON, nFlags, pt); }

BOOL CGXGridCore::OnLButtonClickedRowCol(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt) {
  return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->OnLButtonClickedRowCol(this, nRow, nCol, nFlags, pt) : FALSE;
}

BOOL CGXGridCore::OnLButtonDblClkRowCol(DWORD nRow, DWORD nCol, UINT, CPoint) {
  return m_pSortImp ? m_pSortImp->OnLButtonDblClkRowCol(this, nRow, nCol) : FALSE;
}

// The cell under a point while a button is down: outside the cells the
// nearest row and column inside the grid, never beyond the counts.
void CGXGridCore::ClampedCellAt(CPoint pt, DWORD& row, DWORD& col) {
  CRect rect = GetGridRect();
  pt.x = std::clamp<LONG>(pt.x, rect.left, std::max(rect.left, rect.right - 1));
  pt.y = std::clamp<LONG>(pt.y, rect.top, std::max(rect.top, rect.bottom - 1));
  int cr = CalcClientRowFromPt(pt), cc = CalcClientColFromPt(pt);
  if (cr < 0) cr = (int)GetClientRow(GetLastVisibleRow());
  if (cc < 0) cc = (int)GetClientCol(GetLastVisibleCol());
  row = std::min(GetRow((DWORD)cr), GetRowCount());
  col = std::min(GetCol((DWORD)cc), GetColCount());
}

BOOL CGXGridCore::OnGridMouseMove(UINT nFlags, CPoint pt) {
  if (!m_bInitDone) return FALSE;
  try {
    switch (m_nTrackingMode) {
      case 1:
      case 2:
        if (m_pUserResizeImp) m_pUserResizeImp->OnMouseMove(this, pt, nFlags);
        return TRUE;
      case 4:
        if (CGXControl* c = GetCurrentCellControl()) c->OnMouseMove(nFlags, pt);
        return TRUE;
      case 6:
        if (m_pUserDragSelectRangeImp) m_pUserDragSelectRangeImp->OnMouseMove(this, pt, nFlags);
        return TRUE;
      case 5: {
        DWORD row = 0, col = 0;
        ClampedCellAt(pt, row, col);
        if (m_pExcelLikeFillImp)
          m_pExcelLikeFillImp->OnMouseMove(this, pt, nFlags, std::max(row, GetHeaderRows() + 1),
                                           std::max(col, GetHeaderCols() + 1));
        return TRUE;
      }
      case 3:
      case 7: {
        // dragging beyond the scrollable cells (out of the grid, or over the
        // headers and frozen rows and columns) scrolls on the timer until the
        // button is up; a press on a header scrolls along the headers only
        const DWORD hr = GetHeaderRows(), hc = GetHeaderCols();
        if (m_nTrackingMode == 3 && !m_bAutoScroll && m_pAutoScrollPlugin && !GetAutoScrollArea().PtInRect(pt))
          StartAutoScroll(FALSE, m_nTrackRow > hr, m_nTrackCol > hc);
        DWORD row = 0, col = 0;
        ClampedCellAt(pt, row, col);
        // a drag from the cells over the headers reaches the first cells below them
        if (m_nTrackingMode == 3 && m_nTrackRow > hr && row <= hr) row = GetFrozenRows() > hr ? hr + 1 : m_nTopRow;
        if (m_nTrackingMode == 3 && m_nTrackCol > hc && col <= hc) col = GetFrozenCols() > hc ? hc + 1 : m_nLeftCol;
        WORD state = (WORD)(m_wMouseActionFlags | 0x0008);
        if (row == m_nTrackRow && col == m_nTrackCol) state |= 0x0040;
        else if (row == m_nLastMoveRow && col == m_nLastMoveCol) state |= 0x0020;
        if (m_nTrackingMode == 7) {
          if (m_nHitButton == MK_RBUTTON) OnRButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
          else OnMButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
          m_nLastMoveRow = row;
          m_nLastMoveCol = col;
          return TRUE;
        }
        OnLButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
        if (row != m_nLastMoveRow || col != m_nLastMoveCol) {
          if (m_pUserSelectRangeImp && (m_wMouseActionFlags & 0x0002))
            m_pUserSelectRangeImp->OnMouseMove(this, pt, nFlags, row, col);
          m_nLastMoveRow = row;
          m_nLastMoveCol = col;
        }
        return TRUE;
      }
      default: break;
    }
    DWORD row = 0, col = 0;
    int ht = HitTest(pt, &row, &col);
    if (ht == GX_CELLHIT || ht == GX_HEADERHIT) {
      CGXCellRange covered;
      if (GetCoveredCellsRowCol(row, col, covered)) row = covered.top, col = covered.left;
      CGXControl* c = GetRegisteredControl(LookupStyleRowCol(row, col).GetControl());
      if (c && c->OnMouseMoveRowCol(row, col, nFlags, pt)) return TRUE;
      if (OnMouseMoveRowCol(row, col, nFlags, pt)) return TRUE;
    }
    return FALSE;
  } catch (CException* e) {
    e->Delete();
    SendCancelMode();
    return TRUE;
  }
}

BOOL CGXGridCore::OnGridLButtonUp(UINT nFlags, CPoint pt) {
  m_bButtonReleased = TRUE;
  int mode = m_nTrackingMode;
  if (mode == 7) return FALSE;
  m_nTrackingMode = 0;
  StopAutoScroll();
  if (HoldsCapture()) ::ReleaseCapture();
  try {
    switch (mode) {
      case 1:
      case 2:
        if (m_pUserResizeImp) m_pUserResizeImp->OnLButtonUp(this, pt, nFlags);
        return TRUE;
      case 4:
        if (CGXControl* c = GetCurrentCellControl()) {
          // released, and over the pressed cell or not
          DWORD row = 0, col = 0;
          HitTest(pt, &row, &col);
          CGXCellRange covered;
          if (GetCoveredCellsRowCol(row, col, covered)) row = covered.top, col = covered.left;
          WORD state = (WORD)(m_wMouseActionFlags | 0x0010);
          if (row == m_nTrackRow && col == m_nTrackCol) state |= 0x0040;
          c->OnLButtonUp(nFlags, pt, state);
        }
        return TRUE;
      case 5:
        if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->OnLButtonUp(this, pt, nFlags);
        m_wMouseActionFlags = 0;
        return TRUE;
      case 6:
        if (m_pUserDragSelectRangeImp) m_pUserDragSelectRangeImp->OnLButtonUp(this, pt, nFlags);
        return TRUE;
      case 3: {
        if (m_pUserSelectRangeImp) m_pUserSelectRangeImp->OnLButtonUp(this, pt, nFlags);
        WORD flags = m_wMouseActionFlags;
        m_wMouseActionFlags = 0;
        DWORD row = 0, col = 0;
        int ht = HitTest(pt, &row, &col);
        BOOL overCell = ht == GX_CELLHIT || ht == GX_HEADERHIT || ht == GX_SELEDGEHIT || ht == GX_FILLHANDLEHIT;
        if (!overCell) ClampedCellAt(pt, row, col);
        row = std::min(row, GetRowCount());
        col = std::min(col, GetColCount());
        WORD state = (WORD)(flags | 0x0010);
        if (overCell && row == m_nTrackRow && col == m_nTrackCol) state |= 0x0040;
        else if (row == m_nLastMoveRow && col == m_nLastMoveCol) state |= 0x0020;
        OnLButtonHitRowCol(row, col, m_nTrackRow, m_nTrackCol, pt, nFlags, state);
        return TRUE;
      }
      default: return FALSE;
    }
  } catch (CException* e) {
    e->Delete();
    SendCancelMode();
    return TRUE;
  }
}

BOOL CGXGridCore::ButtonDblClk(UINT nButton, UINT nFlags, CPoint pt) {
  int ht = 0;
  DWORD row = 0, col = 0;
  UINT conflict = nButton == MK_LBUTTON   ? (MK_RBUTTON | MK_MBUTTON)
                  : nButton == MK_RBUTTON ? (MK_LBUTTON | MK_MBUTTON)
                                          : (MK_LBUTTON | MK_RBUTTON);
  if (!PrepareMouseAction(nFlags, pt, conflict, ht, row, col)) return FALSE;
  if (nButton == MK_LBUTTON && IsResizeHit(ht))
    return m_pUserResizeImp && m_pUserResizeImp->OnLButtonDblClk(this, ResizeCode(ht), row, col);
  if (ht == GX_FILLHANDLEHIT || ht == GX_SELEDGEHIT) ht = GX_CELLHIT;
  if (ht != GX_CELLHIT && ht != GX_HEADERHIT) return FALSE;
  CGXCellRange covered;
  if (GetCoveredCellsRowCol(row, col, covered)) row = covered.top, col = covered.left;
  BOOL inCells = row > GetHeaderRows() && col > GetHeaderCols();
  if (inCells && nButton != MK_LBUTTON) SetCurrentCell(row, col, GX_UPDATENOW | GX_SCROLLINVIEW);
  if (inCells && nButton == MK_LBUTTON && !IsCurrentCell(row, col))
    SetCurrentCell(row, col, GX_UPDATENOW | GX_SCROLLINVIEW);
  // the current cell's control (which passes it on to the grid's hook),
  // else the grid's hook
  BOOL handled = FALSE;
  CGXControl* c = inCells && IsCurrentCell(row, col) ? GetCurrentCellControl() : nullptr;
  if (c && c->IsInit()) {
    handled = nButton == MK_LBUTTON   ? c->OnLButtonDblClk(nFlags, pt, 0)
              : nButton == MK_RBUTTON ? c->OnRButtonDblClk(nFlags, pt, 0)
                                      : c->OnMButtonDblClk(nFlags, pt, 0);
  } else {
    handled = nButton == MK_LBUTTON   ? OnLButtonDblClkRowCol(row, col, nFlags, pt)
              : nButton == MK_RBUTTON ? OnRButtonDblClkRowCol(row, col, nFlags, pt)
                                      : OnMButtonDblClkRowCol(row, col, nFlags, pt);
  }
  if (handled) return TRUE;
  // else the double click is a second press
  if (nButton == MK_LBUTTON) return OnGridLButtonDown(nFlags, pt);
  return OtherButtonDown(nButton, nFlags, pt);
}

BOOL CGXGridCore::OnGridLButtonDblClk(UINT nFlags, CPoint pt) { return ButtonDblClk(MK_LBUTTON, nFlags, pt); }
BOOL CGXGridCore::OnGridRButtonDblClk(UINT nFlags, CPoint pt) { return ButtonDblClk(MK_RBUTTON, nFlags, pt); }
BOOL CGXGridCore::OnGridMButtonDblClk(UINT nFlags, CPoint pt) { return ButtonDblClk(MK_MBUTTON, nFlags, pt); }

void CGXGridCore::OnGridCancelMode() {
  int mode = m_nTrackingMode;
  m_nTrackingMode = 0;
  m_nHitButton = 0;
  m_wMouseActionFlags = 0;
  if (mode == 1 || mode == 2) OnCancelTrackingResize();
  if (mode == 6) CancelSelectionDrag();
  // a selection being made with the mouse is dropped (Esc while dragging,
  // another window taking the focus)
  if (mode == 3 && m_pParam && m_pParam->m_SelRects.GetCount()) SetSelection(nullptr);
  if (mode == 5) {
    if (m_rangeFillTarget.IsValid()) InvalidateGrid(FALSE);
    m_rangeFillSource = m_rangeFillTarget = CGXCellRange();
  }
  // whole-row selection puts the current cell back where it belongs
  if (mode == 3 && m_pParam && m_pParam->m_nRowSelectMode == 3 && m_bCurrentCell)
    SetCurrentCell(m_nCurRow, m_nCurCol, GX_UPDATENOW | GX_SCROLLINVIEW);
  StopAutoScroll();
  if (m_nCursorOverride) SetCursorOverride(0);
  if (HoldsCapture()) ::ReleaseCapture();
  if (CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr) c->OnGridCancelMode();
  for (auto& [id, c] : m_mapControls)
    if (c != m_pCurrentControl) c->OnGridCancelMode();
}

BOOL CGXGridCore::OnGridSetCursor(CWnd* pWnd, UINT nHitTest, UINT) {
  // the grid's own client area only: a child's cursor is the child's
  if (!m_bInitDone || !m_pGridWnd || !m_pGridWnd->m_hWnd) return FALSE;
  if (!pWnd || pWnd->m_hWnd != m_pGridWnd->m_hWnd || nHitTest != HTCLIENT) return FALSE;
  CPoint pt;
  ::GetCursorPos(&pt);
  m_pGridWnd->ScreenToClient(&pt);
  return UpdateCursor(pt);
}
