// The core's front ends of the optional features: selection, clearing, the
// clipboard, text and style exchange, undo and redo.  Each passes its
// arguments to the feature's implementation; without it the operation does
// nothing and answers its fixed default.
#include <grid/gxcore.h>
#include <grid/gxpools.h>

#include <algorithm>

// Hands a grid's calls on to helper objects held by pointer, testing the pointer at the call
// because a grid can run without the helper. What is added here is the work that has to surround
// the helper: hints for the other views after the grid's own step, caches reset and merged areas
// adjusted once rows or columns have changed, and undo objects deleted when there is nobody to
// take them. The StoreMove calls answer whether the step succeeded and touch the merged areas only
// then; the matching Update calls answer nothing and deal with the views. Recalculation and error
// calls go to the data object behind m_pParam instead, and text entry goes first to the cell's
// registered control.
IMPLEMENT_DYNAMIC(CGXCommand, CObject)

// ---- selection ----

void CGXGridCore::SelectRange(const CGXCellRange& range, BOOL bSelect, BOOL bUpdate) {
  if (m_pUserSelectRangeImp) m_pUserSelectRangeImp->SelectRange(this, range, bSelect, bUpdate);
}

BOOL CGXGridCore::StoreSelectRange(const CGXCellRange& range, BOOL bSelect) {
  // FALSE does not tell a missing implementation from one that refused; the same holds for the
  // other calls here that answer FALSE by default.
  return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->StoreSelectRange(this, range, bSelect) : FALSE;
}

void CGXGridCore::SetSelection(POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) {
  if (m_pUserSelectRangeImp) m_pUserSelectRangeImp->SetSelection(this, pos, nTop, nLeft, nBottom, nRight);
}

// The other views share the selected ranges: each is told before the list
// changes (and after, for a redraw of the changed range).
void CGXGridCore::UpdateSelectRange(const CGXCellRange& range, const CGXRangeList* pOld, BOOL bHint) {
  // Without a selection implementation no hint goes out either, so the other views are not told of
  // a change that this grid did not make.
  if (!m_pUserSelectRangeImp) return;
  m_pUserSelectRangeImp->UpdateSelectRange(this, range, pOld, bHint);
  // The grid's own step comes first, then the hint. m_pUpdateHintImp is used without a test of its
  // own, so SendsHints has to answer false for a grid that has none.
  if (SendsHints(bHint)) m_pUpdateHintImp->HintUpdateSelectRange(this, range, pOld);
}

void CGXGridCore::PrepareChangeSelection(POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                         BOOL bHint) {
  if (!m_pUserSelectRangeImp) return;
  m_pUserSelectRangeImp->PrepareChangeSelection(this, pos, nTop, nLeft, nBottom, nRight, bHint);
  if (SendsHints(bHint)) m_pUpdateHintImp->HintPrepareChangeSelection(this, pos, nTop, nLeft, nBottom, nRight);
}

// Closes what PrepareChangeSelection opened. Pass both the same bHint: with different values the
// other views would get one half of the pair without the other.
void CGXGridCore::DoneChangeSelection(BOOL bHint) {
  if (!m_pUserSelectRangeImp) return;
  m_pUserSelectRangeImp->DoneChangeSelection(this, bHint);
  if (SendsHints(bHint)) m_pUpdateHintImp->HintDoneChangeSelection(this);
}

BOOL CGXGridCore::LockExcelLikeFrame(BOOL bLock, BOOL bCreateHint) {
  if (!m_pExcelLikeFrameImp) return FALSE;
  // The previous lock state is kept before the hint goes out and returned at the end, so that a
  // caller can put it back after its own work. Without an implementation the answer is FALSE, as
  // if the frame had not been locked.
  BOOL previous = m_pExcelLikeFrameImp->LockExcelLikeFrame(this, bLock);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintLockExcelLikeFrame(this, bLock);
  return previous;
}

BOOL CGXGridCore::MoveCurrentCellEx(int direction, DWORD nCell) {
  if (m_pUserSelectRangeImp) return m_pUserSelectRangeImp->MoveCurrentCellEx(this, direction, nCell);
  // Unlike the other selection calls, this one still works without the implementation: it falls
  // back to the plain move of the current cell.
  return MoveCurrentCell(direction, nCell, TRUE);
}

// ---- clearing and the clipboard ----

BOOL CGXGridCore::CanClear() { return m_pClearCellsImp ? m_pClearCellsImp->CanClear(this) : FALSE; }
BOOL CGXGridCore::Clear(BOOL bStyleOnly) {
  return m_pClearCellsImp ? m_pClearCellsImp->Clear(this, bStyleOnly) : FALSE;
}
BOOL CGXGridCore::ClearCellsRangeList(const CGXRangeList& list, BOOL bStyleOnly) {
  return m_pClearCellsImp ? m_pClearCellsImp->ClearCellsRangeList(this, list, bStyleOnly) : FALSE;
}

BOOL CGXGridCore::CanCopy() { return m_pCutPasteImp ? m_pCutPasteImp->CanCopy(this) : FALSE; }
BOOL CGXGridCore::Copy() { return m_pCutPasteImp ? m_pCutPasteImp->Copy(this) : FALSE; }
// The unnamed BOOL is dropped, so both values give the same copy; a caller that needs the choice
// between composed and plain styles has it in CopyCellsToClipboard.
BOOL CGXGridCore::CopyRangeList(const CGXRangeList& list, BOOL) {
  return m_pCutPasteImp ? m_pCutPasteImp->CopyRangeList(this, list) : FALSE;
}
BOOL CGXGridCore::CopyTextToClipboard(const CGXRangeList& list) {
  return m_pCutPasteImp ? m_pCutPasteImp->CopyTextToClipboard(this, list) : FALSE;
}
BOOL CGXGridCore::CopyCellsToClipboard(const CGXRangeList& list, BOOL bComposed) {
  return m_pCutPasteImp ? m_pCutPasteImp->CopyCellsToClipboard(this, list, bComposed) : FALSE;
}
BOOL CGXGridCore::CanCut() { return m_pCutPasteImp ? m_pCutPasteImp->CanCut(this) : FALSE; }
BOOL CGXGridCore::Cut() { return m_pCutPasteImp ? m_pCutPasteImp->Cut(this) : FALSE; }
BOOL CGXGridCore::CutRangeList(const CGXRangeList& list, BOOL bStyleOnly) {
  return m_pCutPasteImp ? m_pCutPasteImp->CutRangeList(this, list, bStyleOnly) : FALSE;
}
BOOL CGXGridCore::CanPaste() { return m_pCutPasteImp ? m_pCutPasteImp->CanPaste(this) : FALSE; }
BOOL CGXGridCore::HasClipboardStyles() { return m_pCutPasteImp ? m_pCutPasteImp->HasClipboardStyles(this) : FALSE; }
BOOL CGXGridCore::Paste() { return m_pCutPasteImp ? m_pCutPasteImp->Paste(this) : FALSE; }
BOOL CGXGridCore::PasteCutCells(const CGXCellRange& range) {
  return m_pCutPasteImp ? m_pCutPasteImp->PasteCutCells(this, range) : FALSE;
}
BOOL CGXGridCore::PasteCellsFromClipboard(const CGXCellRange& range) {
  return m_pCutPasteImp ? m_pCutPasteImp->PasteCellsFromClipboard(this, range) : FALSE;
}
BOOL CGXGridCore::ConfirmPaste() { return m_pCutPasteImp ? m_pCutPasteImp->ConfirmPaste(this) : FALSE; }

// Text exchange has its own object, apart from m_pCutPasteImp: a grid can have either without the
// other, so CanCopy says nothing about whether this call will work.
BOOL CGXGridCore::CopyTextRangeList(CFile& file, const CGXRangeList& list) {
  return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->CopyTextRangeList(this, file, list) : FALSE;
}
// The empty string is also the answer without an implementation, so it does not prove that the
// cell is empty.
CString CGXGridCore::GetCellCopyText(DWORD nRow, DWORD nCol) {
  return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->GetCellCopyText(this, nRow, nCol) : CString();
}
BOOL CGXGridCore::PasteTextFromBuffer(const BYTE* psz, size_t size, const CGXCellRange& range) {
  return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->PasteTextFromBuffer(this, psz, size, range) : FALSE;
}
BOOL CGXGridCore::PasteTextRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT flags, const CGXStyle* pStyle) {
  return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->PasteTextRowCol(this, nRow, nCol, s, flags, pStyle) : FALSE;
}
// Despite its name this goes to GetTextDimensions, which reports through nLines and nFields.
// Without an implementation both keep the values the caller gave them, so look at the result
// before using them.
BOOL CGXGridCore::ParseTextLine(const BYTE* psz, size_t size, DWORD& nLines, DWORD& nFields) {
  return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->GetTextDimensions(this, psz, size, nLines, nFields) : FALSE;
}
BOOL CGXGridCore::CopyCellsToArchive(CArchive& ar, const CGXRangeList& list, BOOL bComposed) {
  return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->CopyCellsToArchive(this, ar, list, bComposed) : FALSE;
}
// On FALSE for want of an implementation, style is left as the caller passed it.
BOOL CGXGridCore::GetCopyStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, BOOL bComposed) {
  return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->GetCopyStyleRowCol(this, nRow, nCol, style, bComposed)
                                 : FALSE;
}
BOOL CGXGridCore::PasteCellsFromArchive(CArchive& ar, const CGXCellRange& range, BOOL bNoConfirm) {
  return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->PasteCellsFromArchive(this, ar, range, bNoConfirm) : FALSE;
}

BOOL CGXGridCore::SetControlTextRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT flags, const CGXStyle* pStyle) {
  // The control is chosen from the style given by the caller, else from the cell's looked-up
  // style. The control itself gets pStyle as it came, so it has to expect null.
  CGXControl* c = GetRegisteredControl((pStyle ? *pStyle : LookupStyleRowCol(nRow, nCol)).GetControl());
  if (c) return c->SetValueFromText(nRow, nCol, s, flags, pStyle);
  // No control is registered under that name: the text is stored unparsed as the cell's value,
  // through a range of one cell. The temporary style has nothing but the value set, and pStyle
  // plays no part on this path.
  CGXStyle st;
  st.SetValue(s);
  return SetStyleRange(CGXCellRange(nRow, nCol), &st, 0, 0, nullptr, flags, 0);
}

// ---- undo and redo ----

BOOL CGXGridCore::Undo() { return m_pCommandFactory ? m_pCommandFactory->Undo(this) : FALSE; }
BOOL CGXGridCore::Redo() { return m_pCommandFactory ? m_pCommandFactory->Redo(this) : FALSE; }
// Callers can bracket their changes with BeginTrans and CommitTrans without asking whether undo
// exists; without a command factory both do nothing.
void CGXGridCore::BeginTrans(LPCTSTR psz) {
  if (m_pCommandFactory) m_pCommandFactory->BeginTrans(this, psz);
}
void CGXGridCore::CommitTrans() {
  if (m_pCommandFactory) m_pCommandFactory->CommitTrans(this);
}
// Without a command factory nothing is taken back: the changes made since BeginTrans stay in the
// grid.
void CGXGridCore::Rollback() {
  if (m_pCommandFactory) m_pCommandFactory->Rollback(this);
}
// The caller gives pCmd away and must not delete it. The factory gets it when there is one, else
// it is deleted here; a null command also takes that path, where delete does nothing.
void CGXGridCore::AddCommand(CGXCommand* pCmd, int ctCmd) {
  if (m_pCommandFactory && pCmd) m_pCommandFactory->AddCommand(this, pCmd, ctCmd);
  else delete pCmd;
}
void CGXGridCore::RemoveCommand(int ctCmd) {
  if (m_pCommandFactory) m_pCommandFactory->RemoveCommand(this, ctCmd);
}
BOOL CGXGridCore::ExecuteCommand(CGXCommand* pCmd, int ctCmd) {
  return m_pCommandFactory && pCmd ? m_pCommandFactory->ExecuteCommand(pCmd, this, ctCmd) : FALSE;
}
BOOL CGXGridCore::SetCurrentCellAfterCommand(DWORD nRow, DWORD nCol, BOOL bSet) {
  return m_pCommandFactory ? m_pCommandFactory->SetCurrentCellAfterCommand(this, nRow, nCol, bSet) : FALSE;
}
BOOL CGXGridCore::OnUpdateEditUndo(CCmdUI* p) {
  if (m_pCommandFactory) return m_pCommandFactory->OnUpdateEditUndo(this, p);
  // Without a command factory there is nothing to undo, so the menu item or button is greyed out.
  // p may be null.
  if (p) p->Enable(FALSE);
  return FALSE;
}
BOOL CGXGridCore::OnUpdateEditRedo(CCmdUI* p) {
  if (m_pCommandFactory) return m_pCommandFactory->OnUpdateEditRedo(this, p);
  if (p) p->Enable(FALSE);
  return FALSE;
}

// ---- hiding and sorting ----

BOOL CGXGridCore::HideRowsEach(DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags, int ctCmd) {
  if (!m_pHideCellsImp) return FALSE;
  // The order matters: the spanned cells are dealt with before the rows change, the visible caches
  // after it. Caches reset earlier could be filled again from the old state while the rows are
  // being hidden.
  DelaySpannedCells();
  BOOL b = m_pHideCellsImp->HideRowsEach(this, nFrom, nTo, pHide, flags, ctCmd);
  // Done whatever the implementation answered, which is why its result is held in b until the
  // caches are reset.
  ResetVisibleCaches();
  return b;
}
BOOL CGXGridCore::HideColsEach(DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags, int ctCmd) {
  if (!m_pHideCellsImp) return FALSE;
  DelaySpannedCells();
  BOOL b = m_pHideCellsImp->HideColsEach(this, nFrom, nTo, pHide, flags, ctCmd);
  ResetVisibleCaches();
  return b;
}
// Reaches the data through the grid's parameter object, either of which may be absent. FALSE then
// goes back to the grid's StoreMoveDataRows, which leaves the merged areas as they are.
BOOL CGXAbstractGridSortImp::StoreMoveDataRows(CGXGridCore* g, const CGXCellRange& range, const CDWordArray& order) {
  CGXData* d = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  return d ? d->StoreMoveDataRows(range, order) : FALSE;
}
BOOL CGXAbstractGridSortImp::StoreMoveDataCols(CGXGridCore* g, const CGXCellRange& range, const CDWordArray& order) {
  CGXData* d = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  return d ? d->StoreMoveDataCols(range, order) : FALSE;
}
// rows (columns) put in another order: the merged areas found over them are
// worked out again as they show
BOOL CGXGridCore::StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order) {
  if (!m_pSortImp || !m_pSortImp->StoreMoveDataRows(this, range, order)) return FALSE;
  // Reached only when the new order has been stored. The areas are dropped, not shifted as in
  // StoreMoveRows: an arbitrary order can scatter the rows of one area, so no single offset fits
  // them.
  MoveMergedAreas(m_pParam, [](CGXSpanCellPool& pool) { pool.RemoveAll(); });
  return TRUE;
}
BOOL CGXGridCore::StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order) {
  if (!m_pSortImp || !m_pSortImp->StoreMoveDataCols(this, range, order)) return FALSE;
  MoveMergedAreas(m_pParam, [](CGXSpanCellPool& pool) { pool.RemoveAll(); });
  return TRUE;
}
// The keys go on by non-const reference, so the implementation can change the caller's array; pass
// a copy if the original is still needed.
BOOL CGXGridCore::SortRows(const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) {
  return m_pSortImp ? m_pSortImp->SortRows(this, range, keys, flags) : FALSE;
}
BOOL CGXGridCore::GetSortKeysRows(DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) {
  return m_pSortImp ? m_pSortImp->GetSortKeysRows(this, nRow, keys, pTexts) : FALSE;
}
BOOL CGXGridCore::GetSortKeysCols(DWORD nCol, CGXSortInfoArray& keys, CString* pTexts) {
  return m_pSortImp ? m_pSortImp->GetSortKeysCols(this, nCol, keys, pTexts) : FALSE;
}
// Without a sort implementation the items stay in the order they came in.
void CGXGridCore::SortKeyArray(CGXSortKeyItems& items) {
  if (m_pSortImp) m_pSortImp->SortKeyArray(this, items);
}
// The text is the control's sort key for the cell under this key, which need not be the text
// shown. With a null control the answer is FALSE and text is unchanged.
BOOL CGXGridCore::GetControlText(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXSortInfo& key,
                                 const CGXStyle& style, CString& text) {
  return pControl ? pControl->GetSortKey(nRow, nCol, &key, style, text) : FALSE;
}
BOOL CGXGridCore::SortCols(const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) {
  return m_pSortImp ? m_pSortImp->SortCols(this, range, keys, flags) : FALSE;
}
// Does not touch the merged areas itself; that is done in StoreMoveDataRows.
BOOL CGXGridCore::MoveDataRows(const CGXCellRange& range, const CDWordArray& order, UINT flags, int ctCmd) {
  return m_pSortImp ? m_pSortImp->MoveDataRows(this, range, order, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::MoveDataCols(const CGXCellRange& range, const CDWordArray& order, UINT flags, int ctCmd) {
  return m_pSortImp ? m_pSortImp->MoveDataCols(this, range, order, flags, ctCmd) : FALSE;
}

// ---- find and replace ----

BOOL CGXGridCore::FindNextText(LPCTSTR pszText, BOOL bSelect) {
  if (!m_pFindReplaceImp) return FALSE;
  // A given text starts a search forward without regard to case, and bSelect has no effect on this
  // path. Only null continues through the implementation's own FindNextText; an empty string still
  // counts as a given text.
  if (pszText) return m_pFindReplaceImp->OnFindNext(this, pszText, TRUE, FALSE);
  return m_pFindReplaceImp->FindNextText(this, bSelect);
}
void CGXGridCore::OnShowFindReplaceDialog(BOOL bFindOnly) {
  if (m_pFindReplaceImp) m_pFindReplaceImp->OnShowFindReplaceDialog(this, bFindOnly);
}
void CGXGridCore::OnFindReplace(CFindReplaceDialog* pDialog) {
  if (m_pFindReplaceImp) m_pFindReplaceImp->OnFindReplace(this, pDialog);
}
BOOL CGXGridCore::OnFindNext(LPCTSTR pszText, BOOL bNext, BOOL bCase) {
  return m_pFindReplaceImp ? m_pFindReplaceImp->OnFindNext(this, pszText, bNext, bCase) : FALSE;
}
void CGXGridCore::OnReplaceSel(LPCTSTR pszText, BOOL bNext, BOOL bCase, LPCTSTR pszReplace) {
  if (m_pFindReplaceImp) m_pFindReplaceImp->OnReplaceSel(this, pszText, bNext, bCase, pszReplace);
}
// Mind the argument order: the replacement comes before bCase here, but last in OnReplaceSel.
void CGXGridCore::OnReplaceAll(LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase) {
  if (m_pFindReplaceImp) m_pFindReplaceImp->OnReplaceAll(this, pszText, pszReplace, bCase);
}

// ---- sorting ----

void CGXGridCore::UpdateMoveDataRows(const CGXCellRange& range, UINT flags, BOOL bCreateHint) {
  // bCreateHint is passed on and no hint is sent here, unlike in UpdateMoveRows, where the core
  // sends it after the implementation's step.
  if (m_pSortImp) m_pSortImp->UpdateMoveDataRows(this, range, flags, bCreateHint);
}

void CGXGridCore::UpdateMoveDataCols(const CGXCellRange& range, UINT flags, BOOL bCreateHint) {
  if (m_pSortImp) m_pSortImp->UpdateMoveDataCols(this, range, flags, bCreateHint);
}

// ---- moving rows and columns ----

BOOL CGXGridCore::MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) {
  return m_pMoveRowsColsImp ? m_pMoveRowsColsImp->MoveRows(this, nFrom, nTo, nDest, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) {
  return m_pMoveRowsColsImp ? m_pMoveRowsColsImp->MoveCols(this, nFrom, nTo, nDest, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::StoreMoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) {
  if (!m_pMoveRowsColsImp || !m_pMoveRowsColsImp->StoreMoveRows(this, nFrom, nTo, nDest, bProcessed)) return FALSE;
  // The rows moved as one block, so the merged areas can follow with the same three numbers. A
  // failed store returns before this, so the areas keep matching the unmoved rows.
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.MoveRows(nFrom, nTo, nDest); });
  return TRUE;
}
BOOL CGXGridCore::StoreMoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) {
  if (!m_pMoveRowsColsImp || !m_pMoveRowsColsImp->StoreMoveCols(this, nFrom, nTo, nDest, bProcessed)) return FALSE;
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.MoveCols(nFrom, nTo, nDest); });
  return TRUE;
}
void CGXGridCore::UpdateMoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, BOOL bCreateHint) {
  // Comes before the test of the implementation, so it takes effect even in a grid that cannot
  // move rows.
  DelaySpannedCells();
  if (!m_pMoveRowsColsImp) return;
  m_pMoveRowsColsImp->UpdateMoveRows(this, nFrom, nTo, nDest, flags, bCreateHint);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateMoveRows(this, nFrom, nTo, nDest, flags);
}
void CGXGridCore::UpdateMoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  if (!m_pMoveRowsColsImp) return;
  m_pMoveRowsColsImp->UpdateMoveCols(this, nFrom, nTo, nDest, flags, bCreateHint);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateMoveCols(this, nFrom, nTo, nDest, flags);
}

// Makes the current cell follow its row or column after the block nFrom to nTo has moved so that
// its first line now stands at nDest. n refers to the member itself, so assigning to it moves the
// current cell.
void CGXGridCore::RenumberAfterMove(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bRows) {
  ResetVisibleCaches();
  ClearStyleCache();
  DWORD& n = bRows ? m_nCurRow : m_nCurCol;
  // Taken in 64 bits: a block over the full DWORD range, or nDest plus the count, would wrap
  // around in 32.
  ULONGLONG count = ULONGLONG(nTo) - nFrom + 1;
  // For a move down, e is the first line past the block's new place; for a move up it is nDest
  // itself. Moving 2 to 3 to nDest 5 gives count 2 and e 7; moving 5 to 6 to nDest 2 gives e 2.
  ULONGLONG e = nDest > nFrom ? nDest + count : nDest;
  // Three cases, of which one at most may apply, since n changes in place. For 2 to 3 moved to 5:
  // 3 becomes 6 with the block, 4 to 6 close the gap and become 2 to 4, and 7 stays. For 5 to 6
  // moved to 2: 2 to 4 make room and become 4 to 6. With nDest equal to nFrom nothing changes.
  if (n >= nFrom && n <= nTo) n = DWORD(n - nFrom + nDest);
  else if (n > nTo && n < e) n = DWORD(n - count);
  else if (n >= e && n < nFrom) n = DWORD(n + count);
  // The parameter object holds its own copy of the current position, which has to agree with the
  // member before the cell is bound again.
  if (m_pParam) (bRows ? m_pParam->m_nCurrentRow : m_pParam->m_nCurrentCol) = n;
  RebindCurrentCell();
}

// ---- direct copy and move of cells ----

BOOL CGXGridCore::CopyCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, UINT flags) {
  // range is this call's own copy: the pointer is good only until the call returns, and changes
  // made through it do not reach the caller.
  return m_pDirectCopyMoveImp ? m_pDirectCopyMoveImp->CopyCellsDirect(this, &range, nRow, nCol, flags) : FALSE;
}
BOOL CGXGridCore::StoreCopyCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol) {
  return m_pDirectCopyMoveImp ? m_pDirectCopyMoveImp->StoreCopyCellsDirect(this, &range, nRow, nCol) : FALSE;
}
BOOL CGXGridCore::MoveCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, CObject* pUndoInfo, UINT flags,
                                  int ctCmd) {
  if (!m_pDirectCopyMoveImp) {
    // The caller gives pUndoInfo away with this call, so it is deleted here when no implementation
    // can take it.
    delete pUndoInfo;
    return FALSE;
  }
  return m_pDirectCopyMoveImp->MoveCellsDirect(this, &range, nRow, nCol, pUndoInfo, flags, ctCmd);
}
// pUndoInfo is an output: the implementation gets its address and can set it. Without an
// implementation it keeps its old value, so set it to null before the call.
BOOL CGXGridCore::StoreMoveCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo,
                                       BOOL bCreateUndo, int ctCmd) {
  return m_pDirectCopyMoveImp
             ? m_pDirectCopyMoveImp->StoreMoveCellsDirect(this, &range, nRow, nCol, &pUndoInfo, bCreateUndo, ctCmd)
             : FALSE;
}

// ---- freeze commands ----

BOOL CGXGridCore::CanFreezeCols() { return m_pFreezeMenuHelperImp ? m_pFreezeMenuHelperImp->CanFreezeCols(this) : 0; }
// Without the helper both the freeze and the unfreeze question are answered with no, so commands
// that ask first stay disabled.
BOOL CGXGridCore::CanUnfreezeCols() {
  return m_pFreezeMenuHelperImp ? m_pFreezeMenuHelperImp->CanUnfreezeCols(this) : 0;
}
void CGXGridCore::FreezeCols() {
  if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->FreezeCols(this);
}
void CGXGridCore::UnfreezeCols() {
  if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->UnfreezeCols(this);
}
BOOL CGXGridCore::CanFreezeRows() { return m_pFreezeMenuHelperImp ? m_pFreezeMenuHelperImp->CanFreezeRows(this) : 0; }
BOOL CGXGridCore::CanUnfreezeRows() {
  return m_pFreezeMenuHelperImp ? m_pFreezeMenuHelperImp->CanUnfreezeRows(this) : 0;
}
void CGXGridCore::FreezeRows() {
  if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->FreezeRows(this);
}
void CGXGridCore::UnfreezeRows() {
  if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->UnfreezeRows(this);
}

// ---- the formula engine's undo information ----

BOOL CGXGridCore::SetEngineUndoMode(BOOL bRecord) {
  return m_pCommandFactory ? m_pCommandFactory->SetEngineUndoMode(this, bRecord) : FALSE;
}
// Null is the answer without a command factory, so callers have to accept it.
CObject* CGXGridCore::TakeEngineUndoInfo() {
  return m_pCommandFactory ? m_pCommandFactory->TakeEngineUndoInfo(this) : nullptr;
}
BOOL CGXGridCore::ApplyEngineUndoInfo(CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalc) {
  return m_pCommandFactory ? m_pCommandFactory->ApplyEngineUndoInfo(this, pInfo, bCreateUndo, bOnlyRecalc) : FALSE;
}
void CGXGridCore::DiscardEngineUndoInfo() {
  if (m_pCommandFactory) m_pCommandFactory->DiscardEngineUndoInfo(this);
}
void CGXGridCore::Recalc(BOOL bForce) {
  // Works without a command factory or any other optional object; it needs only a parameter object
  // that has data, and does nothing otherwise.
  if (CGXData* d = m_pParam ? m_pParam->GetData() : nullptr) d->Recalc(bForce);
}
void CGXGridCore::NotifyRangeChanging(const CGXCellRange&) {
  // the data objects of this system take no notice of a range before it
  // changes (they learn of the change itself when it is stored)
}
void CGXGridCore::ResetError() {
  if (CGXData* d = m_pParam ? m_pParam->GetData() : nullptr) d->ResetError();
}
BOOL CGXGridCore::GetError(CString& strError) {
  // Without data the answer is FALSE and strError keeps its old text, so read it only on TRUE.
  CGXData* d = m_pParam ? m_pParam->GetData() : nullptr;
  return d ? d->GetError(strError) : FALSE;
}

// ---- dragging selected rows and columns ----

BOOL CGXGridCore::BeginSelectionDrag(DWORD nRow, DWORD nCol) {
  return m_pUserDragSelectRangeImp ? m_pUserDragSelectRangeImp->BeginSelectionDrag(this, nRow, nCol) : FALSE;
}
BOOL CGXGridCore::MoveSelectionDrag(DWORD nPrevRow, DWORD nPrevCol, DWORD nRow, DWORD nCol) {
  return m_pUserDragSelectRangeImp ? m_pUserDragSelectRangeImp->MoveSelectionDrag(this, nPrevRow, nPrevCol, nRow, nCol)
                                   : FALSE;
}
BOOL CGXGridCore::DropSelectionDrag(DWORD nTop, DWORD nLeft, DWORD nRow, DWORD nCol) {
  return m_pUserDragSelectRangeImp ? m_pUserDragSelectRangeImp->DropSelectionDrag(this, nTop, nLeft, nRow, nCol)
                                   : FALSE;
}
BOOL CGXGridCore::CancelSelectionDrag() {
  return m_pUserDragSelectRangeImp ? m_pUserDragSelectRangeImp->CancelSelectionDrag(this) : FALSE;
}
BOOL CGXGridCore::CanDragSelection(DWORD, DWORD) {
  // The high bit of GetKeyState says that the key is down; the low bit, the toggle state, is
  // masked out. The state is that of the message being handled, not of the keyboard at this
  // instant. With Ctrl or Shift down no drag may start, whatever the cell, since its row and
  // column are ignored.
  return !(::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_SHIFT) & 0x8000);
}
