// Find and replace: the common find/replace dialog (one for the
// application, its notifications through the registered message
// "commdlg_FindReplace"), searching the current column row by row through
// the cells' controls (the current cell first, from where its editor
// stands; an edit cell finds and replaces inside its editor), replacing the
// occurrence in the current cell or every occurrence in the column (one
// undo step).  An empty search text finds nothing.
#include <grid/gxctrl.h>
#include <grid/gxfeatures.h>
#include <grid/gxstate.h>
#include <grid/gxlongop.h>
#include <platform/commdlg.h>
#include <platform/locale.h>

#include <algorithm>

CGXFindReplaceState& GXGetFindReplaceState() {
  static CGXFindReplaceState state;
  return state;
}

CGXGridFindReplaceImp::~CGXGridFindReplaceImp() {
  CGXFindReplaceState& s = GXGetFindReplaceState();
  if (m_pLastGrid && s.m_pGrid == m_pLastGrid) s.m_pGrid = nullptr;
}

// The open dialog, or null when it is gone (it deletes itself with its window).
CFindReplaceDialog* CGXFindReplaceState::Dialog() {
  if (m_pDialog && !::IsWindow(m_hDialog)) m_pDialog = nullptr;
  return m_pDialog;
}

void CGXFindReplaceState::PrepareSearchText() {
  m_strFindUpper = m_strFind;
  if (!m_bCase) m_strFindUpper = quilex::UpperText(m_strFindUpper.view()).c_str();
}

namespace {

// The cell's text as its control shows it.
CString CellText(CGXGridCore* g, CGXControl* c, DWORD nRow, DWORD nCol) {
  const CGXStyle& style = g->LookupStyleRowCol(nRow, nCol);
  CString text;
  if (!c) return style.GetValue();
  return c->GetControlText(text, nRow, nCol, nullptr, style) ? text : CString();
}
CString CellText(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  return CellText(g, g->GetRegisteredControl(g->LookupStyleRowCol(nRow, nCol).GetControl()), nRow, nCol);
}

// Where the search text starts in the text at or after from (-1: nowhere),
// and in *length how many bytes it covers there: without matching case the
// user's language folds both (every alphabet, the Turkish pairs of i), and
// a hit may have another length than the search text.  A hit is whole
// characters: a search text cut out of a character finds none of them.
int FindIn(const CGXFindReplaceState& s, const CString& text, int from, int* length = nullptr) {
  if (s.m_strFind.IsEmpty() || from < 0 || from > text.GetLength()) return -1;
  size_t n = 0;
  const size_t at = quilex::FindInText(text.view(), s.m_strFind.view(), (size_t)from, s.m_bCase != FALSE, &n);
  if (at == std::string_view::npos) return -1;
  if (length) *length = (int)n;
  return (int)at;
}

// The settings of a new search.
void TakeSearch(LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase, BOOL bNext) {
  CGXFindReplaceState& s = GXGetFindReplaceState();
  s.m_strFind = pszText ? pszText : "";
  if (pszReplace) s.m_strReplace = pszReplace;
  s.m_bCase = bCase;
  s.m_bNext = bNext;
  s.PrepareSearchText();
}

// The control of a cell (null for a cell whose control the grid lacks).
CGXControl* ControlOf(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  return g->GetRegisteredControl(g->LookupStyleRowCol(nRow, nCol).GetControl());
}

}  // namespace

BOOL CGXGridFindReplaceImp::FindTextInCell(CGXGridCore* g, CGXControl* pControl, const CGXFindReplaceState& state,
                                           DWORD nRow, DWORD nCol, BOOL bCurrent, BOOL bSelect) {
  if (!bCurrent && g->IsCurrentCell(nRow, nCol)) return FALSE;
  if (FindIn(state, CellText(g, pControl, nRow, nCol), 0) < 0) return FALSE;
  if (bSelect) g->SetCurrentCell(nRow, nCol, GX_UPDATENOW | GX_SCROLLINVIEW);
  return TRUE;
}

BOOL CGXGridFindReplaceImp::FindTextFrom(CGXGridCore* g, DWORD& nRow, DWORD nCol, BOOL bSelect) {
  CGXFindReplaceState& s = GXGetFindReplaceState();
  DWORD rows = g->GetRowCount();
  CGXLongOperation theOp;
  theOp.SetStatusText(GXGetAppData()->m_sOperationTexts[21], TRUE);  // text 20157: searching
  ULONGLONG step = 0, total = s.m_bNext ? ULONGLONG(rows - std::min(rows, nRow)) + 1 : ULONGLONG(nRow) + 1;
  LONGLONG row = LONGLONG(nRow) + (s.m_bNext ? 1 : -1);
  BOOL abort = FALSE;
  for (; row > 0 && row <= LONGLONG(rows); row += s.m_bNext ? 1 : -1) {
    step += 100;
    if (theOp.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int(step / total));
      theOp.DoMessagesCheckAbort(abort);
      if (abort) break;
    }
    const CGXStyle& style = g->LookupStyleRowCol(DWORD(row), nCol);
    if (style.Has(CGXStyle::incEnabled) && !style.GetEnabled()) continue;
    CGXControl* c = ControlOf(g, DWORD(row), nCol);
    if (c && c->FindText(s, DWORD(row), nCol, TRUE, bSelect)) {
      nRow = DWORD(row);
      return TRUE;
    }
  }
  nRow = DWORD(std::max<LONGLONG>(row, 0));
  return FALSE;
}

BOOL CGXGridFindReplaceImp::FindNextText(CGXGridCore* g, BOOL bSelect) {
  DWORD r = 0, c = 0;
  if (!g->GetCurrentCell(r, c)) return FALSE;
  CGXFindReplaceState& s = GXGetFindReplaceState();
  // the current cell first, from where its control stands
  CGXControl* current = ControlOf(g, r, c);
  BOOL found = current && current->FindText(s, r, c, FALSE, bSelect);
  if (!found) found = FindTextFrom(g, r, c, bSelect);
  if (!found && bSelect) g->OnTextNotFound(GXGetFindReplaceState().m_strFind);
  return found;
}

BOOL CGXGridFindReplaceImp::OnFindNext(CGXGridCore* g, LPCTSTR pszText, BOOL bNext, BOOL bCase) {
  if (g->GetRowCount() == 0 || g->GetColCount() == 0) return FALSE;
  TakeSearch(pszText, nullptr, bCase, bNext);
  return FindNextText(g, TRUE);
}

BOOL CGXGridFindReplaceImp::ReplaceAllInCell(CGXGridCore* g, CGXControl* pControl, const CGXFindReplaceState& state,
                                             DWORD nRow, DWORD nCol) {
  const CString text = CellText(g, pControl, nRow, nCol);
  int count = 0;
  const std::string out = quilex::ReplaceAllText(text.view(), state.m_strFind.view(), state.m_strReplace.view(), 0,
                                                 state.m_bCase != FALSE, &count);
  if (!count) return FALSE;
  const CString changed{std::string_view(out)};
  return GXStoreChangedShownText(g, nRow, nCol, text, changed, GX_UPDATENOW);
}

void CGXGridFindReplaceImp::OnReplaceSel(CGXGridCore* g, LPCTSTR pszText, BOOL bNext, BOOL bCase, LPCTSTR pszReplace) {
  DWORD r = 0, c = 0;
  if (g->GetRowCount() == 0 || g->GetColCount() == 0 || !g->GetCurrentCell(r, c)) return;
  TakeSearch(pszText, pszReplace ? pszReplace : "", bCase, bNext);
  CGXFindReplaceState& s = GXGetFindReplaceState();
  CGXLongOperation theOp;
  CGXControl* ctl = ControlOf(g, r, c);
  if (ctl && ctl->FindText(s, r, c, TRUE, TRUE)) {
    if (ctl->IsActive() && ctl->IsInitAt(r, c)) {
      // the cell's editor holds the found text selected: the control puts
      // the replacement in its place, as its kind of cell takes text, and
      // the search goes on behind it in the same cell
      ctl->ReplaceSel(s.m_strReplace);
      if (ctl->FindText(s, r, c, TRUE, FALSE) && ctl->FindText(s, r, c, TRUE, TRUE)) return;
    } else {
      // a cell that edits nothing: the first occurrence in its text goes
      CString text = CellText(g, ctl, r, c);
      int n = 0, at = FindIn(s, text, 0, &n);
      if (at >= 0) {
        CString out = text.Left(at) + s.m_strReplace + text.Mid(at + n);
        GXStoreChangedShownText(g, r, c, text, out, GX_UPDATENOW);
        // stored at once (not through an edit): the cells that depend on it follow
        g->RefreshViews(TRUE, nullptr, TRUE);
        if (FindIn(s, out, at + s.m_strReplace.GetLength()) >= 0) return;
      }
    }
  }
  if (!FindTextFrom(g, r, c, TRUE)) g->OnTextNotFound(s.m_strFind);
}

void CGXGridFindReplaceImp::OnReplaceAll(CGXGridCore* g, LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase) {
  DWORD r = 0, c = 0;
  if (g->GetRowCount() == 0 || g->GetColCount() == 0 || !g->GetCurrentCell(r, c)) return;
  TakeSearch(pszText, pszReplace ? pszReplace : "", bCase, TRUE);
  CGXFindReplaceState& s = GXGetFindReplaceState();
  CGXLongOperation theOp;
  CString name;
  name.LoadString(20155);
  theOp.SetStatusText(name, TRUE);
  CGXLongOperation::FreezeStatus(TRUE);
  // the user who stops it may have it taken back (asked after Esc)
  const BOOL couldRollback = CGXLongOperation::GetCanRollback();
  CGXLongOperation::SetCanRollback(TRUE);
  CString trans;
  trans.LoadString(20156);
  if (s.m_bTransaction) g->BeginTrans(trans);
  g->ResetError();
  BOOL found = FALSE, abort = FALSE;
  DWORD rows = g->GetRowCount();
  for (ULONGLONG row = r; row <= rows && !abort; ++row) {
    if (theOp.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int((row - r) * 100 / (rows - r + 1)));
      theOp.DoMessagesCheckAbort(abort);
    }
    if (CGXControl* ctl = ControlOf(g, DWORD(row), c)) found |= ctl->ReplaceAll(s, DWORD(row), c);
  }
  CGXLongOperation::FreezeStatus(FALSE);
  CGXLongOperation::SetPercentDone(-1);
  const BOOL rollback = abort && CGXLongOperation::RollbackChosen();
  CGXLongOperation::SetCanRollback(couldRollback);
  if (abort && s.m_bTransaction && rollback) {
    g->Rollback();
  } else if (!abort || s.m_bTransaction) {
    // (stopped without a transaction, it ends there: what was replaced
    // stays, and is shown)
    if (!found) g->OnTextNotFound(s.m_strFind);
    if (s.m_bTransaction) g->CommitTrans();
    // a cell that refused its replaced text (a number beyond the largest, a
    // formula that does not compile) kept what it held: the user is told
    // why, once
    CString error;
    if (g->GetError(error) && !error.IsEmpty()) {
      g->SetWarningText(error);
      g->DisplayWarningText();
    }
  }
  g->ResetError();
  g->RefreshViews(TRUE, nullptr, TRUE);
}

void CGXGridFindReplaceImp::OnShowFindReplaceDialog(CGXGridCore* g, BOOL bFindOnly) {
  if (g->GetRowCount() == 0 || g->GetColCount() == 0) return;
  CGXFindReplaceState& s = GXGetFindReplaceState();
  s.m_pGrid = g;
  m_pLastGrid = g;
  DWORD r = 0, c = 0;
  if (g->GetCurrentCell(r, c)) g->ScrollCellInView(r, c, GX_UPDATENOW, FALSE);
  else
    g->SetCurrentCell(std::min(g->GetTopRow(), g->GetRowCount()), std::min(g->GetLeftCol(), g->GetColCount()),
                      GX_UPDATENOW | GX_SCROLLINVIEW | GX_NOSETFOCUS);
  CString initial;
  if (g->GetCurrentCell(r, c)) initial = CellText(g, r, c);
  if (initial.IsEmpty()) initial = s.m_strFind;
  if (CFindReplaceDialog* open = s.Dialog()) {
    if (s.m_bFindOnly == bFindOnly) {
      open->SetActiveWindow();
      open->ShowWindow(SW_SHOW);
      return;
    }
    open->SendMessage(WM_CLOSE);
  }
  s.m_pDialog = nullptr;
  s.m_pParent = g->GridWnd();
  auto* dlg = new CFindReplaceDialog;
  DWORD flags = FR_HIDEWHOLEWORD | (s.m_bNext ? FR_DOWN : 0) | (s.m_bCase ? FR_MATCHCASE : 0);
  if (dlg->Create(bFindOnly, initial, s.m_strReplace, flags, g->GridWnd())) {
    s.m_pDialog = dlg;
    s.m_hDialog = dlg->m_hWnd;
    s.m_bFindOnly = bFindOnly;
  } else {
    delete dlg;
  }
}

void CGXGridFindReplaceImp::OnFindReplace(CGXGridCore* g, CFindReplaceDialog* pDialog) {
  CGXFindReplaceState& s = GXGetFindReplaceState();
  if (!pDialog) return;
  if (s.m_pGrid && s.m_pGrid != g) {
    // the grid that opened the dialog becomes the active one and answers it
    s.m_pGrid->OnActivateGrid(TRUE);
    s.m_pGrid->OnFindReplace(pDialog);
    return;
  }
  if (pDialog->IsTerminating()) {
    s.m_pDialog = nullptr;
  } else if (pDialog->FindNext()) {
    OnFindNext(g, pDialog->GetFindString(), pDialog->SearchDown(), pDialog->MatchCase());
  } else if (pDialog->ReplaceCurrent()) {
    OnReplaceSel(g, pDialog->GetFindString(), pDialog->SearchDown(), pDialog->MatchCase(), pDialog->GetReplaceString());
  } else if (pDialog->ReplaceAll()) {
    s.m_bTransaction = TRUE;
    OnReplaceAll(g, pDialog->GetFindString(), pDialog->GetReplaceString(), pDialog->MatchCase());
  }
}
