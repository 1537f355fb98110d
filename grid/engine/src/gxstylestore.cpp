// Storing styles: one cell, row or column at a time, and ranges of them with
// their undo, their progress on the status line and Esc to stop them.
#include <grid/gxcore.h>
#include <grid/gxlongop.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Marks the styles stored while it lives as given back (m_bRestoringStyles).
class RestoringStyles {
 public:
  RestoringStyles(CGXGridCore* g, bool restoring) : m_g(g), m_bWas(g->m_bRestoringStyles) {
    if (restoring) g->m_bRestoringStyles = TRUE;
  }
  ~RestoringStyles() { m_g->m_bRestoringStyles = m_bWas; }
  RestoringStyles(const RestoringStyles&) = delete;
  RestoringStyles& operator=(const RestoringStyles&) = delete;

 private:
  CGXGridCore* m_g;
  BOOL m_bWas;
};

// The progress of a range stored slot by slot (cells, or row or column
// styles).  A range of more than one slot runs as a long operation: once
// the wait delay has passed the status line shows how much is done and Esc
// asks whether to stop.  A single slot is stored without one (a table
// refilled cell by cell stores hundreds of thousands a second).
class StoreProgress {
 public:
  StoreProgress(CGXGridCore* g, ULONGLONG total, int ctCmd) : m_total(total), m_mouse(g->m_wMouseActionFlags) {
    if (total <= 1) return;
    m_own.emplace();
    m_op = &*m_own;
    m_bCouldRollback = CGXLongOperation::GetCanRollback();
    AllowRollback(ctCmd == 0);
  }
  ~StoreProgress() {
    if (m_own) CGXLongOperation::SetCanRollback(m_bCouldRollback);
  }
  StoreProgress(const StoreProgress&) = delete;
  StoreProgress& operator=(const StoreProgress&) = delete;
  // The progress of a caller's long operation (shown and stopped there).
  StoreProgress(CGXGridCore* g, ULONGLONG total, CGXLongOperation* pOp)
      : m_op(total > 1 ? pOp : nullptr), m_total(total), m_mouse(g->m_wMouseActionFlags) {}
  bool Running() const { return m_op != nullptr; }
  // Whether the user who stops the change may have it undone (asked after
  // Esc): only an ordinary action whose replaced styles were saved.
  void AllowRollback(bool b) {
    if (m_own) CGXLongOperation::SetCanRollback(b);
  }
  // The text of the next phase (saving, then storing), whose slots count
  // from 0 again.
  void StartPhase(const CString& text) {
    if (!m_op) return;
    m_op->SetStatusText(text);
    m_nCountdown = kCheckEvery;
  }

  // After the slot with index i (from 0) was saved or stored: whether the
  // user asked to stop.  No check is made while a mouse action runs; the
  // clock is read every few slots.
  bool StopAfter(ULONGLONG i) {
    if (!m_op || --m_nCountdown) return false;
    m_nCountdown = kCheckEvery;
    if (m_mouse != 0 || !m_op->IsWaitTimeElapsed()) return false;
    CGXLongOperation::SetPercentDone(int(i * 100 / m_total));
    BOOL abort = FALSE;
    m_op->DoMessagesCheckAbort(abort);
    return abort != FALSE;
  }

 private:
  static constexpr unsigned kCheckEvery = 16;
  std::optional<CGXLongOperation> m_own;
  CGXLongOperation* m_op = nullptr;
  ULONGLONG m_total;
  const WORD& m_mouse;
  unsigned m_nCountdown = kCheckEvery;
  BOOL m_bCouldRollback = FALSE;
};

// The formula engine's part of a change's undo.  While a change whose
// replaced styles are saved is stored, the engine keeps the cells it
// replaces; they follow the saved styles in the undo list.  An undone or
// redone change puts back what the engine kept before its styles are
// stored, and the sheet is recalculated after.  A change with neither
// (a table refilled cell by cell) costs nothing here.
class EngineUndo {
 public:
  EngineUndo(CGXGridCore* g, bool bSaving, CObject* pKept, int ctCmd) : m_g(g) {
    if (!bSaving && !pKept) return;
    m_bOn = true;
    m_bOld = g->SetEngineUndoMode(g->GetParam()->m_bUndoEnabled && ctCmd != 1);
    m_bRecalc = pKept && g->ApplyEngineUndoInfo(pKept, ctCmd != 1, FALSE);
  }
  ~EngineUndo() { Finish(nullptr); }
  EngineUndo(const EngineUndo&) = delete;
  EngineUndo& operator=(const EngineUndo&) = delete;
  // After the stores: what the engine kept goes after the saved styles
  // (when there are any: else it is dropped), and the sheet recalculates
  // when kept cells were put back.
  void Finish(CObArray* pUndo) {
    if (!m_bOn) return;
    m_bOn = false;
    m_g->SetEngineUndoMode(m_bOld);
    CObject* info = m_g->TakeEngineUndoInfo();
    if (info && pUndo) pUndo->Add(info);
    else delete info;
    if (m_bRecalc) m_g->Recalc(FALSE);
  }

 private:
  CGXGridCore* m_g;
  bool m_bOn = false, m_bOld = false, m_bRecalc = false;
};

// What an undone or redone change kept of the formula engine: the element
// that follows the styles of its slots.
CObject* EngineInfoOf(const CObArray* pList, ULONGLONG nSlots) {
  if (!pList || ULONGLONG(pList->GetSize()) <= nSlots) return nullptr;
  CObject* o = pList->GetAt(INT_PTR(nSlots));
  return o && !o->IsKindOf(RUNTIME_CLASS(CGXStyle)) ? o : nullptr;
}

// The type the replaced styles of cells are saved with: for type 0 the
// grid's default type, with which a formula sheet hands out the formulas
// behind its values, so that a formula comes back as a formula.
int UndoStyleType(CGXGridCore* g, int nType) { return nType == 0 ? g->m_nDefaultStyleType : nType; }

}  // namespace

// The stored styles of a range's cells (row by row, null where none), or of
// its rows or columns for type -1; null when a block of cells is too large
// to keep them, or when the user stops the saving (with progress).
static CObArray* CollectStyles(CGXGridCore* g, const CGXCellRange& range, int nType, StoreProgress* progress) {
  if (!g->GetParam() || !range.IsValid()) return nullptr;
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  auto a = std::make_unique<CObArray>();
  ULONGLONG i = 0;
  // false when the user stopped
  auto take = [&](DWORD r, DWORD c, int type) {
    auto s = std::make_unique<CGXStyle>();
    a->Add(g->GetStyleRowCol(r, c, *s, 2, type) ? s.release() : nullptr);
    return !progress || !progress->StopAfter(i++);
  };
  bool going = true;
  if (nType == -1 || !range.IsCells()) {
    if (range.IsTable()) take(0, 0, -1);
    else if (range.IsRows())
      for (ULONGLONG r = range.top; going && r <= std::min<ULONGLONG>(range.bottom, nRows); ++r)
        going = take((DWORD)r, 0, -1);
    else if (range.IsCols())
      for (ULONGLONG c = range.left; going && c <= std::min<ULONGLONG>(range.right, nCols); ++c)
        going = take(0, (DWORD)c, -1);
    else take(range.top, range.left, nType);
  } else {
    ULONGLONG bottom = std::min<ULONGLONG>(range.bottom, nRows), right = std::min<ULONGLONG>(range.right, nCols);
    if (bottom >= range.top && right >= range.left) {
      ULONGLONG cells = (bottom - range.top + 1) * (right - range.left + 1);
      if (bottom - range.top >= 0x7FFF || right - range.left >= 0x7FFF || cells >= 0x7FFFFFFF) return nullptr;
    }
    for (ULONGLONG r = range.top; going && r <= bottom; ++r)
      for (ULONGLONG c = range.left; going && c <= right; ++c) going = take((DWORD)r, (DWORD)c, nType);
  }
  if (going) return a.release();
  DeleteObArray(a.release());
  return nullptr;
}

CObArray* CGXGridCore::CollectRangeStyles(const CGXCellRange& range, int nType, CGXLongOperation* pLongOp) {
  if (!pLongOp || !range.IsValid()) return CollectStyles(this, range, nType, nullptr);
  // the slots saved, for the percentage done
  const ULONGLONG rows = range.IsCols() || range.IsTable() ? 1 : ULONGLONG(range.bottom) - range.top + 1;
  const ULONGLONG cols = range.IsRows() || range.IsTable() ? 1 : ULONGLONG(range.right) - range.left + 1;
  StoreProgress progress(this, rows * cols, pLongOp);
  return CollectStyles(this, range, nType, &progress);
}

BOOL CGXGridCore::StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType) {
  if (!m_pParam || !m_pParam->GetData()) return FALSE;
  if (m_pParam->m_bHonorReadOnly && IsReadOnly()) return FALSE;
  if (!m_bBatch) NotifyRangeChanging(CGXCellRange(nRow, nCol));
  BOOL b = m_pParam->GetData()->StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  if (IsCurrentCell(nRow, nCol)) m_bCurrentStyleValid = FALSE;
  if (b) SetModifiedFlag(TRUE);
  return b;
}

// What follows the stores of a range: the change recorded for undo (or the
// saved styles dropped), the current cell placed after an undo or redo, the
// range redrawn.  A change the user stopped and kept is one undo step for
// the whole range; only its done part is redrawn, and it reports failure.
static BOOL FinishStyleRange(CGXGridCore* g, const CGXCellRange& r, const CGXStyle* pStyle, int mt, int nType,
                             int nUndoType, UINT flags, int ctCmd, CObArray* pUndo, BOOL bAny,
                             const CGXCellRange* pStopped = nullptr) {
  if (bAny && pUndo) g->AddCommand(g->m_pCommandFactory->CreateSetStyleRangeCmd(r, nUndoType, pUndo), ctCmd);
  else DeleteObArray(pUndo);
  if (bAny && !pStopped && (ctCmd == 2 || ctCmd == 3) && g->m_pCommandFactory)
    g->SetCurrentCellAfterCommand(r.top, r.left, TRUE);
  if (bAny) g->UpdateStyleRange(pStopped ? *pStopped : r, pStyle, mt, nType, flags, TRUE);
  return bAny && !pStopped;
}

BOOL CGXGridCore::SetStyleRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType,
                                const CObArray* pCellsArray, UINT flags, int ctCmd) {
  if (!range.IsValid() || !m_pParam) return FALSE;
  // an undo, a redo or a change taken back (a rollback) gives the cells the
  // styles they had, as they stood
  RestoringStyles restoring(this, ctCmd >= 1 && ctCmd <= 3);
  if (range.IsCells() && nType != -1 && !pCellsArray && range.top == range.bottom && range.left == range.right)
    return SetStyleCell(range, pStyle, mt, nType, flags, ctCmd);
  // a block, a row, column or table style, or a list of styles: apart, so
  // that storing one cell (hundreds of thousands a second) does not pay
  // for this frame
  return [&]() __attribute__((noinline))->BOOL {
    const CGXCellRange r = range;
    const DWORD nRows = GetRowCount(), nCols = GetColCount();
    if (r.IsTable() || r.IsRows() || r.IsCols()) {
      if (nType == 0) nType = -1;
    }
    // The slots stored, in order: the table style, row or column styles, or
    // the cells row by row.  Widths and indexes in 64 bits: a range of 65536
    // x 65536 cells must neither wrap nor divide by zero.
    ULONGLONG top = r.top, bottom = std::min<ULONGLONG>(r.bottom, nRows);
    ULONGLONG left = r.left, right = std::min<ULONGLONG>(r.right, nCols);
    ULONGLONG w = right >= left ? right - left + 1 : 0;
    ULONGLONG total = 0;
    if (nType != -1) total = bottom >= top ? (bottom - top + 1) * w : 0;
    else if (r.IsTable()) total = 1;
    else if (r.IsRows()) total = bottom >= top ? bottom - top + 1 : 0;
    else if (r.IsCols()) total = right >= left ? right - left + 1 : 0;
    StoreProgress progress(this, total, ctCmd);
    // the styles this change replaces, for its inverse command; a block of
    // cells too large to keep them is changed without, when the user agrees,
    // and nothing is changed when the user stops the saving
    CObArray* pUndo = nullptr;
    const int nUndoType = UndoStyleType(this, nType);
    if (IsRecording(ctCmd) && !(m_pParam->m_bHonorReadOnly && IsReadOnly())) {
      const ULONGLONG h = bottom >= top ? bottom - top + 1 : 0;
      if (nType != -1 && r.IsCells() && (w > 0x7FFF || h > 0x7FFF || w * h >= 0x7FFFFFFF)) {
        if (AfxMessageBox(LoadText(20082), MB_OKCANCEL) != IDOK) return FALSE;
      } else {
        if (progress.Running()) progress.StartPhase(LoadText(20141));
        pUndo = CollectStyles(this, r, nUndoType, &progress);
        if (!pUndo) return FALSE;
      }
    }
    if (progress.Running()) progress.StartPhase(LoadText(ctCmd == 0 ? 20142 : 20143));
    progress.AllowRollback(ctCmd == 0 && pUndo);
    BOOL bAny = FALSE;
    // the data object hears of the range once, not of each cell
    if (!m_bBatch) NotifyRangeChanging(r);
    const BOOL bBatch = m_bBatch;
    m_bBatch = TRUE;
    EngineUndo engine(this, pUndo != nullptr, EngineInfoOf(pCellsArray, total), ctCmd);
    // with an array of styles, element i goes to the i-th row, column or
    // cell; a null element removes what is stored there
    const ULONGLONG listSize = pCellsArray ? (ULONGLONG)pCellsArray->GetSize() : 0;
    auto element = [&](ULONGLONG i, const CGXStyle*& p, int& mode) {
      if (!pCellsArray) return true;
      if (i >= listSize) return false;
      p = static_cast<const CGXStyle*>(pCellsArray->GetAt((INT_PTR)i));
      if (!p) mode = 4;
      return true;
    };
    // what was stored when the user stops the change: the part up to the
    // slot stored last
    std::optional<CGXCellRange> stopped;
    if (nType == -1) {
      // row, column or table style
      ULONGLONG i = 0;
      auto store = [&](DWORD row, DWORD col) {
        const CGXStyle* p = pStyle;
        int mode = mt;
        if (element(i, p, mode)) bAny |= StoreStyleRowCol(row, col, p, mode, -1);
        return progress.StopAfter(i++);
      };
      if (r.IsTable()) store(0, 0);
      else if (r.IsRows())
        for (ULONGLONG row = top; row <= bottom; ++row) {
          if (store((DWORD)row, 0)) {
            stopped = CGXCellRange().SetRows(r.top, (DWORD)row);
            break;
          }
        }
      else if (r.IsCols())
        for (ULONGLONG col = left; col <= right; ++col)
          if (store(0, (DWORD)col)) {
            stopped = CGXCellRange().SetCols(r.left, (DWORD)col);
            break;
          }
    } else {
      ULONGLONG i = 0;
      for (ULONGLONG row = top; row <= bottom && w && !stopped; ++row) {
        for (ULONGLONG col = left; col <= right; ++col, ++i) {
          const CGXStyle* p = pStyle;
          int mode = mt;
          if (pCellsArray && i >= listSize) break;
          element(i, p, mode);
          bAny |= StoreCellStyle((DWORD)row, (DWORD)col, p, mode, nType);
          if (progress.StopAfter(i)) {
            // the rows before are done whole, this one up to the cell
            stopped = CGXCellRange((DWORD)top, (DWORD)left, (DWORD)row, (DWORD)(row == top ? col : right));
            break;
          }
        }
      }
    }
    m_bBatch = bBatch;
    FreeObjectCache();
    engine.Finish(bAny ? pUndo : nullptr);
    // Stopped by the user: the part done is undone when the user chose so
    // (and may be), else kept.
    if (stopped && pUndo && CGXLongOperation::RollbackChosen()) {
      if (bAny) {
        // The done part's saved styles keep their indexes in it; what the
        // formula engine kept follows them, so that its cells are put back
        // before the styles and the sheet recalculates after, as an undone
        // change does (a formula stored back alone would compute from cells
        // not yet back).
        const ULONGLONG nDone = nType != -1  ? (ULONGLONG(stopped->bottom) - top + 1) * (stopped->right - left + 1)
                                : r.IsRows() ? ULONGLONG(stopped->bottom) - top + 1
                                             : ULONGLONG(stopped->right) - left + 1;
        CObArray done;
        done.SetSize(INT_PTR(nDone + 1));
        for (ULONGLONG i = 0; i < nDone && i < ULONGLONG(pUndo->GetSize()); ++i)
          done.SetAt(INT_PTR(i), pUndo->GetAt(INT_PTR(i)));
        done.SetAt(INT_PTR(nDone), EngineInfoOf(pUndo, total));
        RestoringStyles back(this, true);
        SetStyleRange(*stopped, nullptr, 2, nUndoType, &done, flags, 1);
      }
      DeleteObArray(pUndo);
      return FALSE;
    }
    return FinishStyleRange(this, r, pStyle, mt, nType, nUndoType, flags, ctCmd, pUndo, bAny,
                            stopped ? &*stopped : nullptr);
  }
  ();
}

// One cell of a range: a style that names a control is stored by that
// control, and so is every style of the current cell while its control is
// bound to it (the control takes up the new style and keeps what is being
// typed).  In a grid with a control that makes formats part of its value
// (rich text), every cell is stored by its control, with the cell's style
// as the old one; other grids store the other cells directly (their
// controls would only store them), so a table refilled cell by cell stays
// fast.
BOOL CGXGridCore::StoreCellStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType) {
  CGXControl* c = nullptr;
  if (nType >= 0 && pStyle && pStyle->Has(CGXStyle::incControl)) c = GetRegisteredControl(pStyle->GetControl());
  else if (nType >= 0 && IsCurrentCell(nRow, nCol)) c = BoundCurrentCellControl();
  if (c) return c->StoreStyle(nRow, nCol, pStyle, mt, nType, nullptr);
  if (nType < 0 || !m_bStoreStylesThroughControls) return StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  CGXStyle* pOld = CreateStyle();
  ComposeStyleRowCol(nRow, nCol, pOld, TRUE);
  c = GetRegisteredControl(pOld->Has(CGXStyle::incControl) ? pOld->GetControl() : 0);
  const BOOL b =
      c ? c->StoreStyle(nRow, nCol, pStyle, mt, nType, pOld) : StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  RecycleStyle(pOld);
  return b;
}

// The cell of a one-cell range stored in batch mode, when it is inside the
// grid.
__attribute__((always_inline)) inline BOOL CGXGridCore::StoreOneCell(DWORD nRow, DWORD nCol, const CGXStyle* pStyle,
                                                                     int mt, int nType) {
  if (nRow > GetRowCount() || nCol > GetColCount()) return FALSE;
  const BOOL bBatch = m_bBatch;
  if (!bBatch) NotifyRangeChanging(CGXCellRange(nRow, nCol));
  m_bBatch = TRUE;
  const BOOL b = StoreCellStyle(nRow, nCol, pStyle, mt, nType);
  m_bBatch = bBatch;
  return b;
}

// A range of one cell (a table refilled cell by cell stores hundreds of
// thousands a second): what the loop above does for it, without the loop.
BOOL CGXGridCore::SetStyleCell(const CGXCellRange& r, const CGXStyle* pStyle, int mt, int nType, UINT flags,
                               int ctCmd) {
  const bool bSaving = IsRecording(ctCmd) && !(m_pParam->m_bHonorReadOnly && IsReadOnly());
  if (bSaving || ctCmd == 2 || ctCmd == 3) return SetStyleCellRecorded(r, pStyle, mt, nType, flags, ctCmd, bSaving);
  // nothing kept for undo and no command being undone or redone (a table
  // refilled cell by cell): the store, and the range updated
  const BOOL bAny = StoreOneCell(r.top, r.left, pStyle, mt, nType);
  FreeObjectCache();
  if (bAny) UpdateStyleRange(r, pStyle, mt, nType, flags, TRUE);
  return bAny;
}

// SetStyleCell with the replaced style kept for undo, or for a command
// being undone or redone.
BOOL CGXGridCore::SetStyleCellRecorded(const CGXCellRange& r, const CGXStyle* pStyle, int mt, int nType, UINT flags,
                                       int ctCmd, bool bSaving) {
  const int nUndoType = UndoStyleType(this, nType);
  CObArray* pUndo = bSaving ? CollectRangeStyles(r, nUndoType) : nullptr;
  EngineUndo engine(this, pUndo != nullptr, nullptr, ctCmd);
  const BOOL bAny = StoreOneCell(r.top, r.left, pStyle, mt, nType);
  FreeObjectCache();
  engine.Finish(bAny ? pUndo : nullptr);
  return FinishStyleRange(this, r, pStyle, mt, nType, nUndoType, flags, ctCmd, pUndo, bAny);
}

namespace {
// A style of the grid's own class (CreateStyle) for one call, given back
// however the call ends.
class WorkStyle {
 public:
  explicit WorkStyle(CGXGridCore* pGrid) : m_pGrid(pGrid), m_pStyle(pGrid->CreateStyle()) {}
  ~WorkStyle() { m_pGrid->RecycleStyle(m_pStyle); }
  WorkStyle(const WorkStyle&) = delete;
  WorkStyle& operator=(const WorkStyle&) = delete;
  CGXStyle* operator->() const { return m_pStyle; }
  CGXStyle* get() const { return m_pStyle; }

 private:
  CGXGridCore* m_pGrid;
  CGXStyle* m_pStyle;
};
}  // namespace

BOOL CGXGridCore::SetValueRange(const CGXCellRange& range, LPCTSTR pszValue, int mt, int nType, UINT flags) {
  WorkStyle s(this);
  s->SetValue(pszValue ? pszValue : "");
  return SetStyleRange(range, s.get(), mt, nType, nullptr, flags, 0);
}

BOOL CGXGridCore::SetValueRangeLong(const CGXCellRange& range, LONG nValue, int mt, int nType, UINT flags) {
  CString text;
  text.Format("%ld", (long)nValue);
  WorkStyle s(this);
  s->SetValue(text).SetValueType(1);  // a number
  return SetStyleRange(range, s.get(), mt, nType, nullptr, flags, 0);
}

BOOL CGXGridCore::SetValueRangeText(const CGXCellRange& range, LPCTSTR pszText, int mt, int nType, UINT flags) {
  return SetValueRange(range, pszText, mt, nType, flags);
}
