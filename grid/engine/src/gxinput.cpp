// The current cell, the keyboard, the mouse and the window messages of the
// grid core.
#include <grid/gxcore.h>
#include <grid/gxformulasheet.h>

#include <algorithm>

namespace {
BOOL KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
constexpr UINT kUpdateFlags = GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
}  // namespace

// ---- current cell ----

// A current cell that the rows or columns left behind (taken away through
// the data object or by another view) is no current cell any more.
BOOL CGXGridCore::CurrentCellInside() {
  return !m_pParam || (m_nCurRow <= GetRowCount() && m_nCurCol <= GetColCount());
}

BOOL CGXGridCore::GetCurrentCell(DWORD& nRow, DWORD& nCol, BOOL bIgnorePrinting) {
  nRow = m_nCurRow;
  nCol = m_nCurCol;
  if (m_bCurrentCell && !CurrentCellInside()) m_bCurrentCell = FALSE;
  return m_bCurrentCell && (bIgnorePrinting || !m_bPrinting);
}

BOOL CGXGridCore::GetCurrentCell(DWORD* pRow, DWORD* pCol, BOOL bIgnorePrinting) {
  DWORD r = 0, c = 0;
  BOOL b = GetCurrentCell(r, c, bIgnorePrinting);
  if (pRow) *pRow = r;
  if (pCol) *pCol = c;
  return b;
}

CGXControl* CGXGridCore::GetCurrentCellControl() {
  if (!m_bCurrentCell) return nullptr;
  if (!m_pCurrentControl) {
    const CGXStyle& s = LookupStyleRowCol(m_nCurRow, m_nCurCol);
    m_pCurrentControl = GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
  }
  return m_pCurrentControl;
}

BOOL CGXGridCore::CanSelectCurrentCell(BOOL bSelect, DWORD nRow, DWORD nCol, DWORD, DWORD) {
  if (bSelect) {
    if (nRow > GetRowCount() || nCol > GetColCount()) return FALSE;
    const CGXStyle& s = LookupStyleRowCol(nRow, nCol);
    return !(s.Has(CGXStyle::incEnabled) && !s.GetEnabled());
  }
  CGXControl* c = GetCurrentCellControl();
  if (c && c->IsInit() && c->GetModify()) return c->OnValidate();
  return TRUE;
}

namespace {

// Drops the keys typed ahead into a window (they were meant for a cell that
// is not left after all).
void DropPendingKeys(HWND hWnd) {
  MSG msg;
  while (hWnd && ::PeekMessage(&msg, hWnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
}

}  // namespace

// The warning box takes the focus while it is shown: that is no loss of the
// grid's focus (the flag tells the focus handlers), and the focus goes back
// to the window that had it.
void CGXGridCore::DisplayWarningText() {
  if (m_sWarningText.IsEmpty()) return;
  CString text = m_sWarningText;
  m_sWarningText.Empty();
  BOOL wasShowing = m_bShowingWarning;
  m_bShowingWarning = TRUE;
  HWND focus = ::GetFocus();
  DropPendingKeys(focus);
  if (m_bCurrentCell) ScrollCellInView(m_nCurRow, m_nCurCol, GX_UPDATENOW);
  ::AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  if (focus && ::IsWindow(focus)) {
    ::SetFocus(focus);
    if (m_pGridWnd && m_pGridWnd->m_hWnd && (focus == m_pGridWnd->m_hWnd || ::IsChild(m_pGridWnd->m_hWnd, focus)))
      m_bActive = TRUE;
  }
  m_bShowingWarning = wasShowing;
}

LRESULT CGXGridCore::OnNavigate(WPARAM nType, LPARAM nValue) {
  static const int directions[] = {GX_TOP, GX_UP, GX_DOWN, GX_BOTTOM};
  if (nType < 4) {
    MoveCurrentCellEx(directions[nType], 1);
    return 0;
  }
  if (nType > 4) return LRESULT(nType - 4);
  DWORD rows = GetRowCount(), cols = GetColCount();
  if (rows == 0 || cols == 0) return 0;
  DWORD r = DWORD(std::min<ULONGLONG>(ULONGLONG(DWORD(nValue)) + GetHeaderRows(), rows));
  DWORD c = std::min(GetHeaderCols() + 1, cols);
  OnBeforeRowColAccess(r, c);
  SetCurrentCell(std::max<DWORD>(r, 1), c, GX_UPDATENOW | GX_SCROLLINVIEW);
  if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->SetFocus();
  return 0;
}

BOOL CGXGridCore::OnCheckCurrentCell(BOOL bSkip) {
  if (bSkip) return TRUE;
  BOOL wasIn = m_bInActivation;
  m_bInActivation = TRUE;
  BOOL result = TRUE;
  CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  if (c && c->IsActive()) {
    HWND focus = ::GetFocus();
    BOOL inGrid = focus && m_pGridWnd && m_pGridWnd->m_hWnd &&
                  (focus == m_pGridWnd->m_hWnd || ::IsChild(m_pGridWnd->m_hWnd, focus));
    if (inGrid) DropPendingKeys(focus);
    if (!CanSelectCurrentCell(FALSE, m_nCurRow, m_nCurCol, m_nCurRow, m_nCurCol)) {
      if (m_sWarningText.IsEmpty() && focus && ::IsWindow(focus) && ::IsWindowVisible(focus)) {
        ::SetFocus(focus);
        if (inGrid) m_bActive = TRUE;
      }
      DisplayWarningText();
      result = FALSE;
      m_bRefreshOnFocus = TRUE;
    }
  }
  m_bInActivation = wasIn;
  return result;
}

BOOL CGXGridCore::TransferCurrentCell(BOOL bSaveAndValidate, UINT flags, BOOL bCreateHint) {
  BOOL b = TransferOwnCurrentCell(bSaveAndValidate, flags);
  if (SendsHints(bCreateHint)) b = m_pUpdateHintImp->HintTransferCurrentCell(this, bSaveAndValidate, flags) && b;
  return b;
}

BOOL CGXGridCore::TransferOwnCurrentCell(BOOL bSaveAndValidate, UINT flags) {
  if (!m_bCurrentCell) return TRUE;
  CGXControl* c = GetCurrentCellControl();
  if (!c) return TRUE;
  if (!bSaveAndValidate) {
    // the edit is thrown away when the cell agrees; a cell that refuses
    // keeps what was typed and the answer says so
    if (c->IsActive() && !c->CanCancelEditing()) {
      c->Refresh();
      return FALSE;
    }
    c->SetActive(FALSE);
    // the cell is loaded anew, with the control its style now names
    FreeCurrentCellStyle(TRUE);
    CGXControl* now = GetCurrentCellControl();
    if (now != c) c->Reset();
    if (!now) return TRUE;
    now->Init(m_nCurRow, m_nCurCol);
    now->Refresh();
    now->OnCanceledEditing();
    return TRUE;
  }
  const BOOL modified = c->GetModify();
  if (modified) {
    if (!CanSelectCurrentCell(FALSE, m_nCurRow, m_nCurCol, m_nCurRow, m_nCurCol)) {
      DisplayWarningText();
      return FALSE;
    }
    CGXData* data = m_pParam->GetData();
    if (data) data->ResetError();
    if (!c->Store()) {
      // the typed text stays in the editor; a formula that does not
      // compile tells why
      TakeFormulaError();
      DisplayWarningText();
      return FALSE;
    }
    m_bCurrentStyleValid = FALSE;
  }
  if (c->IsActive()) {
    c->SetActive(FALSE);
    c->Init(m_nCurRow, m_nCurCol);
  }
  RedrawRowCol(m_nCurRow, m_nCurCol, flags);
  if (modified) {
    RecalcTypedValue();
    DisplayWarningText();
  }
  return TRUE;
}

// What a formula typed into the cell got wrong is the warning.
void CGXGridCore::TakeFormulaError() {
  CGXData* data = m_pParam ? m_pParam->GetData() : nullptr;
  if (!data) return;
  CString error;
  if (m_sWarningText.IsEmpty() && data->GetError(error) && !error.IsEmpty()) m_sWarningText = error;
  data->ResetError();
}

// The data object recalculates (a sheet of formulas as its recalculation
// mode says) and the cells it marks changed are painted, in every view.
// What waits to be painted in any view (the stored cell, the frames) is
// painted before the recalculation: a paint of a part of the grid takes the
// marks of every cell it touches, also of those its clipping kept from being
// drawn.
void CGXGridCore::RecalcTypedValue(BOOL bFocusLost) {
  CGXData* data = m_pParam ? m_pParam->GetData() : nullptr;
  if (!data) return;
  const BOOL refresh = bFocusLost || data->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet));
  if (refresh) RefreshViews(FALSE, nullptr, TRUE);
  if (!bFocusLost) data->ResetError();
  Recalc(FALSE);
  if (bFocusLost) data->ResetError();
  else TakeFormulaError();
  if (refresh) RefreshViews(FALSE, nullptr, TRUE);
}

void CGXGridCore::ResetCurrentCell(BOOL bStore) {
  if (!m_bCurrentCell) return;
  CGXControl* c = GetCurrentCellControl();
  BOOL stored = FALSE;
  if (c) {
    if (bStore && c->GetModify()) stored = c->Store();
    c->Hide();
    c->SetActive(FALSE);
    c->Reset();
  }
  DWORD r = m_nCurRow, col = m_nCurCol;
  m_bCurrentCell = FALSE;
  m_bCurrentStyleValid = FALSE;
  m_pCurrentControl = nullptr;
  RedrawRowCol(r, col, GX_INVALIDATE);
  if (stored) {
    RecalcTypedValue();
    DisplayWarningText();
  }
}

void CGXGridCore::RebindCurrentCell() {
  m_bCurrentStyleValid = FALSE;
  m_pCurrentControl = nullptr;
  if (!m_bCurrentCell) return;
  CGXControl* c = GetCurrentCellControl();
  if (!c || !c->IsInit()) return;
  // binding anew discards the editor's contents: what was typed is put back
  BOOL active = c->IsActive(), modified = c->GetModify();
  CString text;
  if (modified) c->GetCurrentText(text);
  c->Init(m_nCurRow, m_nCurCol);
  if (modified) {
    c->SetCurrentText(text);
    c->SetModify(TRUE);
  } else if (active) {
    c->SetActive(TRUE);
  }
}

void CGXGridCore::HideCurrentCell() {
  CGXControl* c = GetCurrentCellControl();
  if (c) c->Hide();
}

// Moving the current cell: the old cell is left (validated, stored, its
// editing ended), then the new one entered.  The flags are the update flags
// and GX_SCROLLINVIEW, GX_ACTIVATECELL, GX_NOSETFOCUS, GX_NOHINT and
// GX_KEEPSELECTION.  A cell beyond the counts is refused before the old cell
// is left, so that a bad target never costs the user the current cell.
BOOL CGXGridCore::SetCurrentCell(DWORD nRow, DWORD nCol, UINT flags) {
  if (!m_pParam || m_bLockCurrentCell) return FALSE;
  if (nRow > GetRowCount() || nCol > GetColCount()) return FALSE;
  OnBeforeRowColAccess(nRow, nCol);
  CGXCellRange covered;
  const BOOL bCovered = GetCoveredCellsRowCol(nRow, nCol, covered) != nullptr;
  if (bCovered) nRow = covered.top, nCol = covered.left;
  if (!SetOwnCurrentCell(nRow, nCol, flags)) return FALSE;
  // views that share the current cell follow without scrolling to it,
  // taking the focus or changing the selection
  if (!(flags & GX_NOHINT) && m_pParam->m_bSyncCurrentCell && SendsHints(TRUE))
    m_pUpdateHintImp->HintSetCurrentCell(this, nRow, nCol,
                                         (flags & ~GX_SCROLLINVIEW) | GX_NOSETFOCUS | GX_NOHINT | GX_KEEPSELECTION);
  // a spreadsheet-style current cell is the selection unless it lies in it
  if (m_pParam->m_bExcelLikeCurrentCell && !(flags & GX_KEEPSELECTION) && !bCovered && !IsSelected(nRow, nCol)) {
    SetSelection(nullptr);
    if (nRow > GetHeaderRows() && nCol > GetHeaderCols()) SelectRange(CGXCellRange(nRow, nCol), TRUE, TRUE);
  }
  return TRUE;
}

BOOL CGXGridCore::SetOwnCurrentCell(DWORD nRow, DWORD nCol, UINT flags) {
  const BOOL hadCell = m_bCurrentCell;
  const DWORD oldRow = m_nCurRow, oldCol = m_nCurCol;
  const BOOL same = hadCell && nRow == oldRow && nCol == oldCol;
  // which marked headers change: only the columns' along a row (1), only the
  // rows' along a column (2), none for the same cell (-1), else both (0)
  int headerMove = 0;
  if (hadCell && oldRow > GetHeaderRows() && oldCol > GetHeaderCols())
    headerMove = same ? -1 : oldRow == nRow ? 1 : oldCol == nCol ? 2 : 0;
  // a paint still waiting happens while the old cell is left, with no
  // current cell: the headers it covers lose their marks, so both are marked
  // again
  if (headerMove > 0 && !CanScrollGridWindow()) headerMove = 0;
  CGXControl* old = hadCell ? GetCurrentCellControl() : nullptr;
  if (same && old && old->IsActive()) {
    // the cell being edited stays as it is: it is only brought into view
    if (!ScrollCellInView(nRow, nCol, flags & kUpdateFlags)) old->Refresh();
  } else {
    // a value typed into the old cell and stored is recalculated once the
    // new cell is entered (or the old one kept)
    BOOL stored = FALSE;
    BOOL ok = !hadCell || LeaveCurrentCell(old, nRow, nCol, flags, headerMove, stored);
    if (ok) ok = EnterCurrentCell(nRow, nCol, flags, same, hadCell ? old : nullptr, oldRow, oldCol);
    if (stored) {
      RecalcTypedValue();
      DisplayWarningText();
    }
    if (!ok) return FALSE;
  }
  if (headerMove != -1) MarkEditHeader(nRow, nCol, headerMove);
  if (flags & (GX_UPDATENOW | GX_SMART)) UpdateWindow();
  return TRUE;
}

// Leaving the current cell for (nRow, nCol): its control validates, stores
// and ends its editing; a refusal keeps the cell current and editing with
// what was typed (the pending warning is shown).  The old cell is drawn
// without its frame with the update flags (or, without any, with the next
// paint: the new cell's frame is drawn at once and two frames must not
// stay).
BOOL CGXGridCore::LeaveCurrentCell(CGXControl* c, DWORD nRow, DWORD nCol, UINT flags, int headerMove, BOOL& bStored) {
  const DWORD oldRow = m_nCurRow, oldCol = m_nCurCol;
  const UINT redrawFlags = (flags & kUpdateFlags) ? flags & kUpdateFlags : GX_INVALIDATE;
  if (!c) {
    SetCurrentCellPosition(FALSE, oldRow, oldCol);
    RedrawRowCol(oldRow, oldCol, redrawFlags);
    return TRUE;
  }
  const BOOL modified = c->GetModify(), wasActive = c->IsActive();
  CString saved;
  if (c->IsInit()) c->GetCurrentText(saved);
  // the focus going elsewhere while the cell is left is no loss of the grid's
  // activation (a warning box takes it for a while)
  const BOOL wasLeaving = m_bShowingWarning;
  m_bShowingWarning = TRUE;
  m_bFocusLost = FALSE;
  const HWND focus = ::GetFocus();
  const HWND grid = m_pGridWnd ? m_pGridWnd->m_hWnd : nullptr;
  const BOOL focusInGrid = focus && grid && ::IsChild(grid, focus);
  // keys typed ahead into the cell's editor were meant for this cell
  if (wasActive && focusInGrid) DropPendingKeys(focus);
  auto giveFocusBack = [&]() {
    if (!m_sWarningText.IsEmpty() || !wasActive) return;
    if (focus && ::IsWindow(focus) && ::IsWindowVisible(focus)) {
      ::SetFocus(focus);
      if (focus == grid || focusInGrid) m_bActive = TRUE;
    }
  };
  if (!CanSelectCurrentCell(FALSE, nRow, nCol, oldRow, oldCol)) {
    giveFocusBack();
    DisplayWarningText();
    c->Refresh();
    m_bShowingWarning = wasLeaving;
    return FALSE;
  }
  CGXData* data = m_pParam->GetData();
  if (data) data->ResetError();
  const BOOL stored = modified ? c->Store() : TRUE;
  bStored = modified && stored;
  BOOL ok = stored;
  if (ok && c->IsInit()) ok = c->OnEndEditing();
  TakeFormulaError();
  if (ok) {
    m_bCurrentCell = FALSE;
    if (c->IsInit()) c->Hide();
    c->SetActive(FALSE);
    // a cell that refuses to be left after all is current again
    ok = c->OnLeftCell(nRow, nCol);
    m_bCurrentCell = !ok;
  }
  if (!ok) {
    // the cell keeps what was typed and its editing
    giveFocusBack();
    DisplayWarningText();
    if (!c->IsInit()) c->Init(oldRow, oldCol);
    c->SetActive(TRUE);
    if (modified) {
      c->SetCurrentText(saved);
      c->SetModify(TRUE);
    }
    c->Refresh();
    m_bShowingWarning = wasLeaving;
    return FALSE;
  }
  DisplayWarningText();
  SetCurrentCellPosition(FALSE, oldRow, oldCol);
  if (headerMove != -1) MarkEditHeader(oldRow, oldCol, headerMove);
  if (stored) RedrawRowCol(oldRow, oldCol, redrawFlags);
  else c->Refresh();
  c->Reset();
  if (flags & (GX_UPDATENOW | GX_SMART)) UpdateWindow();
  m_bShowingWarning = wasLeaving;
  return TRUE;
}

// Entering (nRow, nCol): a disabled cell is refused (the old cell, when
// there was one that may be current, is current again).  The cell gets the
// focus for the grid window unless the flags say otherwise, its control is
// bound to it (and activated with GX_ACTIVATECELL) and it is shown at once.
BOOL CGXGridCore::EnterCurrentCell(DWORD nRow, DWORD nCol, UINT flags, BOOL same, CGXControl* old, DWORD oldRow,
                                   DWORD oldCol) {
  if (!same && !CanSelectCurrentCell(TRUE, nRow, nCol, oldRow, oldCol)) {
    if (old && CanSelectCurrentCell(TRUE, oldRow, oldCol, oldRow, oldCol)) {
      SetCurrentCellPosition(TRUE, oldRow, oldCol);
      MarkEditHeader(oldRow, oldCol, 0, GX_UPDATENOW);
      if (CGXControl* c = GetCurrentCellControl()) {
        c->Init(oldRow, oldCol);
        c->Refresh();
      }
    }
    return FALSE;
  }
  if (m_pParam->m_bLockRedraw) {
    SetCurrentCellPosition(TRUE, nRow, nCol);
    if (CGXControl* c = GetCurrentCellControl()) c->Init(nRow, nCol);
    OnInitCurrentCell(nRow, nCol);
    return TRUE;
  }
  const HWND grid = m_pGridWnd ? m_pGridWnd->m_hWnd : nullptr;
  if (!(flags & GX_NOSETFOCUS) && grid && ::IsWindowVisible(grid) && ::GetFocus() != grid) {
    // the grid taking the focus from its own windows is no loss of it
    const BOOL wasSetting = m_bShowingWarning;
    m_bShowingWarning = TRUE;
    ::SetFocus(grid);
    m_bShowingWarning = wasSetting;
  }
  SetCurrentCellPosition(TRUE, nRow, nCol);
  if (CGXControl* c = GetCurrentCellControl()) {
    c->Init(nRow, nCol);
    OnInitCurrentCell(nRow, nCol);
    if (flags & GX_ACTIVATECELL) c->SetActive(TRUE);
    if (same) c->Refresh();
    else ShowNewCurrentCell(c);
  }
  if (flags & GX_SCROLLINVIEW) ScrollCellInView(nRow, nCol, flags & kUpdateFlags);
  return TRUE;
}

void CGXGridCore::SetCurrentCellPosition(BOOL bValid, DWORD nRow, DWORD nCol) {
  m_bCurrentCell = bValid;
  m_bCurrentStyleValid = FALSE;
  m_pCurrentControl = nullptr;
  if (!bValid) return;
  m_nCurRow = nRow;
  m_nCurCol = nCol;
  if (!m_pParam) return;
  m_pParam->m_nCurrentRow = nRow;
  m_pParam->m_nCurrentCol = nCol;
}

// A cell that becomes current shows it at once.  A control that redraws its
// cell when it becomes current, one with buttons in the cell (they are drawn
// as the current cell's), an editing (active) control and a grid that keeps
// its current cell in editing mode have the cell painted again; any other
// cell gets its frame drawn straight into the window, with no paint (and,
// when selected, is inverted back: the current cell is not shown selected).
// Nothing is drawn while the grid's drawing is locked or its window hidden.
void CGXGridCore::ShowNewCurrentCell(CGXControl* c) {
  if (c->m_bRedrawWhenCurrent || c->GetCount() > 0 || c->IsActive() ||
      m_pParam->m_wCurrentCellSetting == GX_CURRENTCELL_KEEPEDITING) {
    c->Refresh();
    return;
  }
  if (m_bPrinting || m_bLockUpdate || m_pParam->m_bLockRedraw) return;
  if (!m_pGridWnd || !m_pGridWnd->m_hWnd || !m_pGridWnd->IsWindowVisible()) return;
  const DWORD nRow = m_nCurRow, nCol = m_nCurCol;
  const CGXStyle style = LookupStyleRowCol(nRow, nCol);
  // the rectangle the paint frames: the cell, or the block it lies in
  CGXCellRange span;
  CRect rect = GetSpannedCellsRowCol(nRow, nCol, span) ? CalcRectFromRowColRange(span, TRUE) : CalcCellRect(nRow, nCol);
  if (rect.IsRectEmpty()) return;
  CClientDC dc(m_pGridWnd);
  OnPrepareDC(&dc);
  CRect grid = GetGridRect();
  dc.IntersectClipRect(&grid);
  // a selected cell was painted inverted: it is inverted back unless the
  // current cell is shown inverted too (highlight mode 1)
  if (m_pParam->m_SelRects.GetCount() > 0 && IsSelected(nRow, nCol) && m_pParam->m_nHighlightMode != 1)
    DrawInvertCell(&dc, SubtractBorders(CalcCellRect(nRow, nCol), style, TRUE));
  // the lines below the frozen rows and right of the frozen columns are
  // painted over the frame: it leaves them as they are
  const DWORD frozenRows = GetFrozenRows(), frozenCols = GetFrozenCols();
  if (frozenRows > GetHeaderRows() && GetRowHeight(frozenRows) > 0) {
    const LONG y = LONG(grid.top + CalcSumOfClientRowHeights(0, GetClientRow(frozenRows), grid.Height() + 1));
    dc.ExcludeClipRect(grid.left, y - 1, grid.right, y);
  }
  if (frozenCols > GetHeaderCols() && GetColWidth(frozenCols) > 0) {
    const LONG x = LONG(grid.left + CalcSumOfClientColWidths(0, GetClientCol(frozenCols), grid.Width() + 1));
    dc.ExcludeClipRect(x - 1, grid.top, x, grid.bottom);
  }
  c->DrawCurrentCellFrame(&dc, SubtractBorders(rect, style));
}

void CGXGridCore::OnInitCurrentCell(DWORD nRow, DWORD nCol) {
  if (nRow == m_nLastInitRow && nCol == m_nLastInitCol) return;
  m_nLastInitRow = nRow;
  m_nLastInitCol = nCol;
  OnCurrentCellChanged(nRow, nCol);
}

BOOL CGXGridCore::IsActiveCurrentCell() {
  if (m_bPrinting || !m_bCurrentCell) return FALSE;
  CGXControl* c = GetCurrentCellControl();
  return c && c->IsActive();
}

void CGXGridCore::GetCurrentCellText(CString& strText) {
  strText.Empty();
  if (CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr) c->GetCellText(strText);
}

BOOL CGXGridCore::FindNextCell(int direction, DWORD& nRow, DWORD& nCol) {
  DWORD rows = GetRowCount(), cols = GetColCount();
  DWORD hr = GetHeaderRows(), hc = GetHeaderCols();
  const BOOL vertical = direction == GX_UP || direction == GX_DOWN;
  auto usable = [&](DWORD r, DWORD c) {
    if (GetRowHeight(r) == 0 || GetColWidth(c) == 0) return FALSE;
    // a covered block is entered from any of its cells on the row (column)
    // where it starts; its other cells are passed over.  Its top-left
    // cell's style says whether it is enabled.
    CGXCellRange range;
    DWORD sr = r, sc = c;
    if (GetCoveredCellsRowCol(r, c, range)) {
      if (vertical ? range.top != r : range.left != c) return FALSE;
      sr = range.top;
      sc = range.left;
    }
    const CGXStyle& s = LookupStyleRowCol(sr, sc);
    return (BOOL) !(s.Has(CGXStyle::incEnabled) && !s.GetEnabled());
  };
  DWORD r = nRow, c = nCol;
  if (r == 0 || r > rows || c == 0 || c > cols) return FALSE;
  // no cell of a hidden column is entered up or down, nor one of a hidden
  // row left or right: found at once, however many rows or columns there are
  if (vertical ? GetColWidth(c) == 0 : GetRowHeight(r) == 0) return FALSE;
  // the walk over skipped cells is bounded by the counts
  // (rows and columns that take no room are passed in runs)
  switch (direction) {
    case GX_UP:
      for (; r > hr; --r)
        if (usable(r = PastEmpty(TRUE, r, hr + 1), c)) break;
      if (r <= hr) return FALSE;
      break;
    case GX_DOWN:
      for (; r <= rows; ++r)
        if (usable(r = PastEmpty(TRUE, r, rows), c)) break;
      if (r > rows) return FALSE;
      break;
    case GX_LEFT:
      for (; c > hc; --c)
        if (usable(r, c = PastEmpty(FALSE, c, hc + 1))) break;
      if (c <= hc) return FALSE;
      break;
    case GX_RIGHT:
      for (; c <= cols; ++c)
        if (usable(r, c = PastEmpty(FALSE, c, cols))) break;
      if (c > cols) return FALSE;
      break;
    default: return FALSE;
  }
  nRow = r;
  nCol = c;
  return TRUE;
}

BOOL CGXGridCore::MoveCurrentCell(int direction, DWORD nCell, BOOL bCanSelectRange) {
  if (!m_pParam) return FALSE;
  DWORD rows = GetRowCount(), cols = GetColCount();
  if (rows == 0 || cols == 0) return FALSE;
  if (nCell == 0) nCell = 1;
  DWORD hr = GetHeaderRows(), hc = GetHeaderCols(), fr = GetFrozenRows();
  BOOL hadCell = m_bCurrentCell;
  DWORD r = std::clamp<DWORD>(m_nCurRow, std::min(hr + 1, rows), rows);
  DWORD c = std::clamp<DWORD>(m_nCurCol, std::min(hc + 1, cols), cols);
  DWORD startRow = r, startCol = c;
  CGXCellRange covered;
  DWORD extentR = 0, extentC = 0;
  if (GetCoveredCellsRowCol(r, c, covered)) {
    extentR = covered.bottom - covered.top;
    extentC = covered.right - covered.left;
  }
  ++m_nScrollInProgress;
  BOOL found = FALSE;
  switch (direction) {
    case GX_UP:
      for (DWORD i = 0; i < nCell && r > hr + 1; ++i) {
        // without scrolling through the frozen rows, up from the top row of
        // a scrolled grid is the last frozen row
        DWORD nr = !m_pParam->m_bScrollLikeExcel && fr > hr && r == m_nTopRow ? fr : r - 1, nc = c;
        if (!FindNextCell(GX_UP, nr, nc)) break;
        r = nr, found = TRUE;
      }
      break;
    case GX_DOWN:
      OnBeforeRowColAccess(rows, 0);
      for (DWORD i = 0; i < nCell && r < rows; ++i) {
        ULONGLONG cand = (ULONGLONG)r + (i == 0 ? extentR : 0) + 1;
        if (cand > rows) break;
        DWORD nr = (DWORD)cand, nc = c;
        if (!FindNextCell(GX_DOWN, nr, nc)) break;
        r = nr, found = TRUE;
      }
      break;
    case GX_LEFT:
      for (DWORD i = 0; i < nCell && c > hc + 1; ++i) {
        const DWORD fc = GetFrozenCols();
        DWORD nr = r, nc = !m_pParam->m_bScrollLikeExcel && fc > hc && c == m_nLeftCol ? fc : c - 1;
        if (!FindNextCell(GX_LEFT, nr, nc)) break;
        c = nc, found = TRUE;
      }
      break;
    case GX_RIGHT:
      OnBeforeRowColAccess(0, cols);
      for (DWORD i = 0; i < nCell && c < cols; ++i) {
        ULONGLONG cand = (ULONGLONG)c + (i == 0 ? extentC : 0) + 1;
        if (cand > cols) break;
        DWORD nr = r, nc = (DWORD)cand;
        if (!FindNextCell(GX_RIGHT, nr, nc)) break;
        c = nc, found = TRUE;
      }
      break;
    case GX_PGDOWN:
      OnBeforeRowColAccess(rows, 0);
      for (DWORD i = 0; i < nCell; ++i) {
        DWORD top = m_nTopRow;
        if (top >= rows) break;
        DWORD t = std::max(top + 1, GetLastVisibleRow());
        ScrollForMove(GX_SCROLLDOWN, t - top);
        DWORD moved = m_nTopRow - top;
        DWORD nr = r > fr ? std::min<DWORD>(
                                (DWORD)std::min<ULONGLONG>((ULONGLONG)r + std::max<DWORD>(moved, t - top), rows), rows)
                          : r;
        DWORD nc = c;
        if (FindNextCell(GX_DOWN, nr, nc) || FindNextCell(GX_UP, nr = std::min(nr, rows), nc)) r = nr, found = TRUE;
        if (moved == 0 && r >= rows) break;
      }
      break;
    case GX_PGUP:
      for (DWORD i = 0; i < nCell; ++i) {
        DWORD top = m_nTopRow, first = fr + 1;
        if (top <= first) {
          DWORD nr = std::min(hr + 1, rows), nc = c;
          if (FindNextCell(GX_DOWN, nr, nc)) r = nr, found = TRUE;
          break;
        }
        CRect g = GetGridRect();
        LONGLONG avail = g.Height() - CalcFrozenSize(TRUE, g.Height());
        LONGLONG sum = 0;
        DWORD n = 0;
        for (DWORD k = top; k >= first && sum < avail; --k) {
          sum += GetRowHeight(k);
          ++n;
          if (k == first) break;
        }
        n = std::max<DWORD>(n, 1);
        ScrollForMove(GX_SCROLLUP, n);
        DWORD nr = r > fr ? std::max(r, n + 1) - n : r, nc = c;
        if (nr <= hr) nr = std::min(hr + 1, rows);
        if (FindNextCell(GX_UP, nr, nc) || FindNextCell(GX_DOWN, nr, nc)) r = nr, found = TRUE;
      }
      break;
    case GX_TOP: {
      DWORD nr = std::min(hr + 1, rows), nc = c;
      if (FindNextCell(GX_DOWN, nr, nc)) r = nr, found = TRUE;
      break;
    }
    case GX_BOTTOM: {
      OnBeforeRowColAccess((DWORD)-2, 0);
      DWORD nr = rows, nc = c;
      if (FindNextCell(GX_UP, nr, nc)) r = nr, found = TRUE;
      break;
    }
    case GX_MOSTLEFT: {
      DWORD nr = r, nc = std::min(hc + 1, cols);
      if (FindNextCell(GX_RIGHT, nr, nc)) c = nc, found = TRUE;
      break;
    }
    case GX_MOSTRIGHT: {
      OnBeforeRowColAccess(0, (DWORD)-2);
      DWORD nr = r, nc = cols;
      if (FindNextCell(GX_LEFT, nr, nc)) c = nc, found = TRUE;
      break;
    }
    case GX_TOPLEFT: {
      DWORD nr = std::min(hr + 1, rows), nc = std::min(hc + 1, cols);
      if (FindNextCell(GX_DOWN, nr, nc) || FindNextCell(GX_RIGHT, nr, nc)) r = nr, c = nc, found = TRUE;
      break;
    }
    case GX_BOTTOMRIGHT: {
      OnBeforeRowColAccess((DWORD)-2, (DWORD)-2);
      // from the last row and column shown: hidden ones at the end (rows and
      // columns at once) are passed in a block
      DWORD nr = PastHidden(TRUE, rows, std::min(hr + 1, rows)), nc = PastHidden(FALSE, cols, std::min(hc + 1, cols));
      if (FindNextCell(GX_UP, nr, nc) || FindNextCell(GX_LEFT, nr, nc)) r = nr, c = nc, found = TRUE;
      break;
    }
    default: break;
  }
  // a spreadsheet-style current cell that moves without extending the
  // selection takes it over (the selection goes when it does not hold the
  // new cell)
  auto commit = [&](DWORD nr, DWORD nc) {
    UINT flags = GX_UPDATENOW | GX_SCROLLINVIEW | GX_KEEPSELECTION;
    if (m_pParam->m_bExcelLikeCurrentCell && bCanSelectRange) {
      flags &= ~GX_KEEPSELECTION;
      if (m_pParam->m_SelRects.GetCount() > 0 && !IsSelected(nr, nc)) SetSelection(nullptr);
    }
    return SetCurrentCell(nr, nc, flags);
  };
  BOOL ok = FALSE;
  if ((found && (r != startRow || c != startCol)) || (!hadCell && found)) {
    ok = commit(r, c);
  } else if (!hadCell) {
    ok = commit(startRow, startCol);
  }
  --m_nScrollInProgress;
  return ok;
}

// ---- keyboard ----

BOOL CGXGridCore::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (m_nTrackingMode || HoldsCapture()) {
    // while the mouse is at work every key is the grid's and none does
    // anything but Esc, which cancels the action (no menu opens, no focus
    // moves in the middle of a drag)
    if (nMessage == WM_KEYDOWN && nChar == VK_ESCAPE) SendCancelMode();
    return TRUE;
  }
  // keys go to the current cell's control first (bound to the cell when it
  // is not); the cells' windows pass their keys on through here too, and
  // the control tells them apart by the sender
  CGXControl* c = GetCurrentCellControl();
  if (c) {
    if (!c->IsInitAt(m_nCurRow, m_nCurCol)) c->Init(m_nCurRow, m_nCurCol);
    if (c->ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags)) {
      ScrollCellInView(m_nCurRow, m_nCurCol, GX_UPDATENOW);
      UpdateWindow();
      return TRUE;
    }
  }
  switch (nMessage) {
    case WM_KEYDOWN: return OnGridKeyDown(nChar, nRepCnt, flags);
    case WM_CHAR: return OnGridChar(nChar, nRepCnt, flags);
    case WM_KEYUP: return OnGridKeyUp(nChar, nRepCnt, flags);
    case WM_DEADCHAR: return OnGridDeadChar(nChar, nRepCnt, flags);
    case WM_SYSKEYDOWN: return OnGridSysKeyDown(nChar, nRepCnt, flags);
    case WM_SYSKEYUP: return OnGridSysKeyUp(nChar, nRepCnt, flags);
    case WM_SYSCHAR: return OnGridSysChar(nChar, nRepCnt, flags);
    case WM_SYSDEADCHAR: return OnGridSysDeadChar(nChar, nRepCnt, flags);
    default: return FALSE;
  }
}

BOOL CGXGridCore::OnGridKeyDown(UINT nChar, UINT nRepCnt, UINT) {
  // a repeat count of up to 65535 moves that far, one bounded walk
  DWORD n = std::max<UINT>(nRepCnt, 1);
  BOOL ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
  BOOL handled = TRUE;
  switch (nChar) {
    case VK_TAB:
      if (TransferCurrentCell(TRUE, GX_INVALIDATE, TRUE)) MoveCurrentCell(shift ? GX_LEFT : GX_RIGHT, 1, TRUE);
      break;
    case VK_RETURN:
      if (alt || ctrl || shift) return FALSE;
      if (TransferCurrentCell(TRUE, GX_INVALIDATE, TRUE)) {
        WORD dir = m_pParam ? m_pParam->m_nEnterKeyAction : 0;
        if (dir >= GX_UP && dir <= GX_RIGHT) MoveCurrentCellEx(dir, 1);
      }
      break;
    case VK_ESCAPE:
      if (m_pParam && m_pParam->m_bCutPending) {
        m_pParam->m_bCutPending = FALSE;
        Redraw(GX_INVALIDATE);
      }
      if (m_bCurrentCell) {
        if (CGXControl* c = GetCurrentCellControl()) {
          if (c->CanCancelEditing()) {
            c->SetActive(FALSE);
            c->Init(m_nCurRow, m_nCurCol);
            c->Refresh();
            c->OnCanceledEditing();
          } else {
            c->Refresh();
          }
        }
        ScrollCellInView(m_nCurRow, m_nCurCol, GX_UPDATENOW);
      }
      // the selection goes (its cells repainted) as any cleared selection does
      if (m_pParam && !m_pParam->m_bExcelLikeCurrentCell && m_pParam->m_SelRects.GetCount()) {
        if (m_pUserSelectRangeImp) {
          SetSelection(nullptr);
        } else {
          m_pParam->m_SelRects.DeleteAll();
          Redraw(GX_INVALIDATE);
        }
      }
      break;
    case VK_PRIOR: MoveCurrentCellEx(GX_PGUP, n); break;
    case VK_NEXT: MoveCurrentCellEx(GX_PGDOWN, n); break;
    case VK_END:
      if (!ctrl) return FALSE;
      MoveCurrentCellEx(GX_BOTTOMRIGHT, 1);
      break;
    case VK_HOME:
      if (!ctrl) return FALSE;
      MoveCurrentCellEx(GX_TOPLEFT, 1);
      break;
    case VK_LEFT: MoveCurrentCellEx(ctrl ? GX_MOSTLEFT : GX_LEFT, n); break;
    case VK_UP: MoveCurrentCellEx(ctrl ? GX_TOP : GX_UP, n); break;
    case VK_RIGHT: MoveCurrentCellEx(ctrl ? GX_MOSTRIGHT : GX_RIGHT, n); break;
    case VK_DOWN: MoveCurrentCellEx(ctrl ? GX_BOTTOM : GX_DOWN, n); break;
    case VK_F2: {
      CGXControl* c = GetCurrentCellControl();
      if (!c) return OnGridKeyDown(VK_RETURN, nRepCnt, 0);
      if (!c->IsActive()) {
        TransferCurrentCell(FALSE, GX_UPDATENOW, TRUE);
        if (!c->IsReadOnly() && c->OnStartEditing()) {
          c->SetActive(TRUE);
          c->Refresh();
        }
      } else {
        TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
      }
      break;
    }
    case VK_BACK:
      if (!ctrl) return FALSE;
      Redo();
      break;
    case VK_INSERT:
      if (ctrl) {
        if (CanCopy()) Copy();
      } else if (shift) {
        if (CanPaste()) Paste();
      } else {
        return FALSE;
      }
      break;
    case VK_DELETE:
      if (shift) {
        if (CanCut()) Cut();
      } else if (m_bCurrentCell) {
        CGXControl* c = GetCurrentCellControl();
        if (!(c && c->IsActive()) && CanClear() && (!c || c->OnDeleteCell())) Clear(ctrl);
      }
      break;
    default: handled = FALSE;
  }
  if (handled) UpdateWindow();
  return handled;
}

BOOL CGXGridCore::OnGridChar(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case 3:
      if (CanCopy()) Copy();
      return TRUE;
    case 9:
    case 13:
    case 127: return TRUE;  // swallowed: Tab and Enter were handled as keys
    case 18: Redo(); return TRUE;
    case 22:
      if (CanPaste()) Paste();
      return TRUE;
    case 24:
      if (CanCut()) Cut();
      return TRUE;
    case 26: Undo(); return TRUE;
    default: return FALSE;
  }
}

BOOL CGXGridCore::OnGridMouseWheel(UINT nFlags, short zDelta, CPoint) {
  if (!m_pParam || zDelta == 0) return FALSE;
  if (nFlags & MK_CONTROL) {
    int z = GetZoom();
    if (zDelta > 0 && z >= 51) SetZoom(z - 10);
    else if (zDelta < 0 && z < 200) SetZoom(z + 10);
    return TRUE;
  }
  // notches as a whole number; -32768 gives 273 notches, never more
  int notches = std::abs((int)zDelta) / WHEEL_DELTA;
  if (notches == 0) notches = 1;
  BOOL bHorz = (nFlags & MK_SHIFT) != 0;
  int dir = zDelta > 0 ? (bHorz ? GX_SCROLLLEFT : GX_SCROLLUP) : (bHorz ? GX_SCROLLRIGHT : GX_SCROLLDOWN);
  if (m_nWheelLines < 0) {
    for (int i = 0; i < notches; ++i) OnGridVScroll(zDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
    return TRUE;
  }
  ULONGLONG lines = (ULONGLONG)notches * (ULONGLONG)std::max(1, std::min(m_nWheelLines, 100));
  DoScroll(dir, (DWORD)std::min<ULONGLONG>(lines, 0x7FFFFFFF));
  return TRUE;
}

// The current cell's control learns of every scroll of the grid.
void CGXGridCore::TellControlOfScroll(UINT message, UINT nSBCode, UINT nPos) {
  if (!m_bCurrentCell) return;
  if (CGXControl* c = GetCurrentCellControl()) {
    MSG msg{};
    msg.hwnd = m_pGridWnd ? m_pGridWnd->GetSafeHwnd() : nullptr;
    msg.message = message;
    msg.wParam = MAKEWPARAM(nSBCode, nPos);
    c->OnGridScroll(&msg);
  }
}

static DWORD ThumbTarget(CGXGridCore* core, int bar, UINT nPos) {
  // the bar's 16-bit position times the factor, in 64 bits, clamped
  ULONGLONG t = (ULONGLONG)nPos * core->GetScrollFactor(bar);
  return (DWORD)std::min<ULONGLONG>(t, 0xFFFFFFF0ull);
}

// How far a page down (right) scrolls: the last row (column) the grid shows
// whole becomes the top row (left column); at least one.
static DWORD PageDownCount(CGXGridCore* core, BOOL bRows) {
  BOOL past = FALSE;
  DWORD last = bRows ? core->GetLastVisibleRow(&past) : core->GetLastVisibleCol(&past);
  const DWORD top = bRows ? core->GetTopRow() : core->GetLeftCol();
  if (!past && last > top) {
    // the one under the grid's edge is cut off when it reaches beyond it
    const CRect g = core->GetGridRect();
    int start = 0;
    if (bRows) {
      if (core->CalcClientRowFromPt(CPoint(g.left, std::max<LONG>(g.bottom - 1, g.top)), &start) >= 0 &&
          start + core->GetRowHeight(last) > g.bottom)
        --last;
    } else if (core->CalcClientColFromPt(CPoint(std::max<LONG>(g.right - 1, g.left), g.top), &start) >= 0 &&
               start + core->GetColWidth(last) > g.right) {
      --last;
    }
  }
  return last > top ? last - top : 1;
}

DWORD CGXGridCore::CalcPageUpCount(BOOL bRows) {
  CRect g = GetGridRect();
  const DWORD first = (bRows ? GetFrozenRows() : GetFrozenCols()) + 1;
  const DWORD top = bRows ? m_nTopRow : m_nLeftCol;
  if (top <= first) return 0;
  auto size = [&](DWORD k) -> LONGLONG { return bRows ? GetRowHeight(k) : GetColWidth(k); };
  // the room below the header and frozen rows; the old top row stays in view
  const LONGLONG room = bRows ? g.Height() : g.Width(), avail = room - CalcFrozenSize(bRows, room);
  LONGLONG sum = size(top);
  DWORD n = 0;
  for (DWORD k = top - 1; k >= first; --k) {
    if (sum + size(k) > avail) break;
    sum += size(k);
    ++n;
    if (k == first) break;
  }
  return std::max<DWORD>(n, 1);
}

void CGXGridCore::OnGridVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  if (!m_pParam || m_nDrawNesting > 0) return;
  TellControlOfScroll(WM_VSCROLL, nSBCode, nPos);
  DWORD fr = GetFrozenRows();
  switch (nSBCode) {
    case SB_LINEUP: DoScroll(GX_SCROLLUP, 1); break;
    case SB_LINEDOWN: DoScroll(GX_SCROLLDOWN, 1); break;
    case SB_PAGEUP:
      if (DWORD n = CalcPageUpCount(TRUE)) DoScroll(GX_SCROLLUP, n);
      break;
    case SB_PAGEDOWN: DoScroll(GX_SCROLLDOWN, PageDownCount(this, TRUE)); break;
    case SB_TOP: SetTopRow(fr + 1, GX_INVALIDATE); break;
    case SB_BOTTOM: SetTopRow(CalcLastPageTopRow(), GX_INVALIDATE); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      if (nSBCode == SB_THUMBTRACK && !m_pParam->GetScrollOnThumbTrack()) break;
      DWORD lastPage = CalcLastPageTopRow();
      DWORD t = std::max(ThumbTarget(this, SB_VERT, nPos), fr + 1);
      // the thumb at the end of the bar is the last page, whatever the factor cut off
      int mn = 0, mx = 0;
      if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->GetScrollRange(SB_VERT, &mn, &mx);
      if (mx > 0 && (int)nPos >= mx) t = lastPage;
      if ((int)nPos <= mn) t = fr + 1;  // and at its start the first row
      t = std::min(t, lastPage);
      // hidden rows are stepped over; the walk ends at the first shown row
      DWORD rows = GetRowCount();
      while (t < rows && GetRowHeight(t) == 0) ++t;
      if (t != m_nTopRow) SetTopRow(t, GX_INVALIDATE | GX_UPDATENOW);
      break;
    }
    default: break;
  }
}

void CGXGridCore::OnGridHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  if (!m_pParam || m_nDrawNesting > 0) return;
  TellControlOfScroll(WM_HSCROLL, nSBCode, nPos);
  DWORD fc = GetFrozenCols();
  switch (nSBCode) {
    case SB_LINEUP: DoScroll(GX_SCROLLLEFT, 1); break;
    case SB_LINEDOWN: DoScroll(GX_SCROLLRIGHT, 1); break;
    case SB_PAGEUP:
      if (DWORD n = CalcPageUpCount(FALSE)) DoScroll(GX_SCROLLLEFT, n);
      break;
    case SB_PAGEDOWN: DoScroll(GX_SCROLLRIGHT, PageDownCount(this, FALSE)); break;
    case SB_TOP: SetLeftCol(fc + 1, GX_INVALIDATE); break;
    case SB_BOTTOM: SetLeftCol(CalcLastPageLeftCol(), GX_INVALIDATE); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      if (nSBCode == SB_THUMBTRACK && !m_pParam->GetScrollOnThumbTrack()) break;
      DWORD lastPage = CalcLastPageLeftCol();
      DWORD t = std::max(ThumbTarget(this, SB_HORZ, nPos), fc + 1);
      int mn = 0, mx = 0;
      if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->GetScrollRange(SB_HORZ, &mn, &mx);
      if (mx > 0 && (int)nPos >= mx) t = lastPage;
      if ((int)nPos <= mn) t = fc + 1;
      t = std::min(t, lastPage);
      DWORD cols = GetColCount();
      while (t < cols && GetColWidth(t) == 0) ++t;
      if (t != m_nLeftCol) SetLeftCol(t, GX_INVALIDATE | GX_UPDATENOW);
      break;
    }
    default: break;
  }
}

void CGXGridCore::OnGridTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != GX_TIMER_AUTOSCROLL || !m_bAutoScroll || !m_pGridWnd || !m_pGridWnd->m_hWnd) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  m_pGridWnd->ScreenToClient(&pt);
  CRect g = GetGridRect();
  if (m_bAutoScrollVert) {
    if (pt.y < g.top) DoScroll(GX_SCROLLUP, 1);
    else if (pt.y >= g.bottom) DoScroll(GX_SCROLLDOWN, 1);
  }
  if (m_bAutoScrollHorz) {
    if (pt.x < g.left) DoScroll(GX_SCROLLLEFT, 1);
    else if (pt.x >= g.right) DoScroll(GX_SCROLLRIGHT, 1);
  }
}

LRESULT CGXGridCore::OnGridPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case GXM_GETPARAMFLAG: return GetParamFlag();
    case GXM_SHEETNAMECHANGED: OnSheetNameChanged((int)wParam); return 0;
    // nonzero refuses: the current cell's text does not pass its validation
    case GXM_CHECKCURRENTCELL: return !OnCheckCurrentCell((BOOL)wParam);
    case GXM_NAVIGATE: OnNavigate(wParam, lParam); return 0;
    case GXM_SIZELOCK: SetSizeLock((BOOL)wParam); return 0;
    case GXM_GETZOOM: return GetZoom();
    case GXM_SETZOOM: return SetZoom((int)wParam, GX_UPDATENOW);
    default: return 0;
  }
}
