// Undo and redo: the command classes (each carries out the inverse of one
// edit by calling the core operation with command type 2 or 3, which records
// the opposite command on the other list) and the command factory that runs
// the parameter object's two lists and the transactions.
#include "gxenable.h"

#include <grid/gxcopymove.h>
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <grid/gxprops.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// A description from the string resources; a missing one is one blank.
CString Description(UINT nID) {
  // Texts are loaded once per id and kept for the life of the program, since UpdateMenu asks for a
  // description each time a menu item is updated. The blank that stands in for a missing string is
  // cached as well, so a failed load is not tried again.
  static std::map<UINT, CString> cache;
  auto it = cache.find(nID);
  if (it != cache.end()) return it->second;
  CString s;
  if (!s.LoadString(nID) || s.IsEmpty()) s = " ";
  return cache[nID] = s;
}

// Puts back the row heights (kRows) or column widths of nFrom to nTo, one value for each row or
// column.
template <bool kRows>
class CGXSizeCmd : public CGXCommand {
 public:
  // Copies nTo - nFrom + 1 values, so rows 3 to 5 need three ints at p, and nFrom must not be
  // above nTo. The count is worked out in 64 bits because 0 to 0xFFFFFFFF would wrap to 0 in a
  // DWORD.
  CGXSizeCmd(DWORD nFrom, DWORD nTo, const int* p)
      : m_nFrom(nFrom), m_nTo(nTo), m_sizes(p, p + (ULONGLONG(nTo) - nFrom + 1)) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->SetRowHeight(m_nFrom, m_nTo, 0, m_sizes.data(), GX_UPDATENOW, ct)
                 : g->SetColWidth(m_nFrom, m_nTo, 0, m_sizes.data(), GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20158 : 20159); }

 private:
  DWORD m_nFrom, m_nTo;
  std::vector<int> m_sizes;
};

// Puts back one former default size, which needs no range; kRows picks the row height, otherwise
// the column width.
template <bool kRows>
class CGXDefaultSizeCmd : public CGXCommand {
 public:
  explicit CGXDefaultSizeCmd(int n) : m_nSize(n) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->SetDefaultRowHeight(m_nSize, GX_UPDATENOW, ct) : g->SetDefaultColWidth(m_nSize, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20160 : 20161); }

 private:
  int m_nSize;
};

// The former styles table, properties or base style put back whole.
class CGXChangeStylesMapCmd : public CGXCommand {
 public:
  explicit CGXChangeStylesMapCmd(const CGXStylesMap& former) : m_map(former) {}
  BOOL Execute(CGXGridCore* g, int ct) override { return g->ChangeStylesMap(m_map, GX_UPDATENOW, ct); }
  CString GetDescription() const override { return Description(20185); }

 private:
  CGXStylesMap m_map;
};

// Holds a full copy of the former properties, so later changes to the grid's own object do not
// reach the command.
class CGXChangePropertiesCmd : public CGXCommand {
 public:
  explicit CGXChangePropertiesCmd(const CGXProperties& former) : m_props(former) {}
  BOOL Execute(CGXGridCore* g, int ct) override { return g->ChangeProperties(m_props, GX_UPDATENOW, ct); }
  CString GetDescription() const override { return Description(20186); }

 private:
  CGXProperties m_props;
};

// Puts one base style back, found by its id. Unlike the other single commands it carries its own
// description, the name handed in, instead of a resource text.
class CGXChangeBaseStyleCmd : public CGXCommand {
 public:
  CGXChangeBaseStyleCmd(WORD nId, const CGXStyle& former, const CString& name)
      : m_nId(nId), m_style(former), m_strName(name) {}
  BOOL Execute(CGXGridCore* g, int ct) override { return g->ChangeBaseStyle(m_nId, m_style, 2, GX_UPDATENOW, ct); }
  CString GetDescription() const override { return m_strName; }

 private:
  WORD m_nId;
  CGXStyle m_style;
  CString m_strName;
};

// The four numbers are the arguments of the call that takes the edit back, so whoever records the
// command must work them out before the covered area changes.
class CGXSetCoveredCellsCmd : public CGXCommand {
 public:
  CGXSetCoveredCellsCmd(DWORD t, DWORD l, DWORD b, DWORD r) : m_range(t, l, b, r) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return g->SetCoveredCellsRowCol(m_range.top, m_range.left, m_range.bottom, m_range.right, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(20166); }

 private:
  CGXCellRange m_range;
};

// A range name defined (set flag) or deleted again: the inverse of deleting
// it (set) or of defining it.
class CGXSetRangeNameCmd : public CGXCommand {
 public:
  // The range matters only when bSet is TRUE; deleting goes by the name alone.
  CGXSetRangeNameCmd(LPCTSTR pszName, BOOL bSet, const CGXCellRange& range)
      : m_sName(pszName), m_bSet(bSet), m_range(range) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return m_bSet ? g->SetRangeName(m_sName, &m_range, nullptr, 2, ct) : g->DeleteRangeName(m_sName, nullptr, ct);
  }
  CString GetDescription() const override { return Description(20188); }

 private:
  CString m_sName;
  BOOL m_bSet;
  CGXCellRange m_range;
};

// A deleted range name defined again with what it held (the formula
// engine's saved record); the object goes to the grid with the call.
class CGXDeleteRangeNameCmd : public CGXCommand {
 public:
  CGXDeleteRangeNameCmd(LPCTSTR pszName, const CGXCellRange& range, CObject* pObject)
      : m_sName(pszName), m_range(range), m_pObject(pObject) {}
  // Deletes the saved record only while the command still owns it; after a successful Execute the
  // pointer is null and this does nothing.
  ~CGXDeleteRangeNameCmd() override { delete m_pObject; }
  BOOL Execute(CGXGridCore* g, int ct) override {
    // The object is given up only on success. After a failure the command still holds it, so Run
    // can put the command back on its list and a later try has the same record to pass.
    BOOL ok = g->SetRangeName(m_sName, &m_range, m_pObject, 2, ct);
    if (ok) m_pObject = nullptr;  // the grid keeps it now
    return ok;
  }
  CString GetDescription() const override { return Description(20189); }

 private:
  CString m_sName;
  CGXCellRange m_range;
  CObject* m_pObject;
};

// Puts the former styles of a range back. The command owns the style array from construction on
// and deletes it with its contents, so the caller must not free or reuse it.
class CGXSetStyleRangeCmd : public CGXCommand {
 public:
  CGXSetStyleRangeCmd(const CGXCellRange& range, int nType, CObArray* pStyles)
      : m_range(range), m_nType(nType), m_pStyles(pStyles) {}
  ~CGXSetStyleRangeCmd() override { DeleteObArray(m_pStyles); }
  // The array is lent to the grid for the call and stays owned here. A failed call on an empty
  // array still counts as success; otherwise Run would put the command back and the list would be
  // stuck on a step that has nothing to restore.
  BOOL Execute(CGXGridCore* g, int ct) override {
    // the former styles replace the range's whole; an empty array means the
    // range held nothing that could be kept
    return g->SetStyleRange(m_range, nullptr, 2, m_nType, m_pStyles, GX_UPDATENOW, ct) ||
           (m_pStyles && m_pStyles->GetSize() == 0);
  }
  CString GetDescription() const override { return Description(20167); }

 private:
  CGXCellRange m_range;
  int m_nType;
  CObArray* m_pStyles;
};

// Restores the frozen and header counts together, as one call sets both.
template <bool kRows>
class CGXFrozenCmd : public CGXCommand {
 public:
  CGXFrozenCmd(DWORD nFrozen, DWORD nHeader) : m_nFrozen(nFrozen), m_nHeader(nHeader) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->SetFrozenRows(m_nFrozen, m_nHeader, GX_UPDATENOW, ct)
                 : g->SetFrozenCols(m_nFrozen, m_nHeader, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20169 : 20168); }

 private:
  DWORD m_nFrozen, m_nHeader;
};

// Restores the hidden state of each row or column in nFrom to nTo separately, because a range may
// have held both hidden and visible ones before the edit.
template <bool kRows>
class CGXHideCmd : public CGXCommand {
 public:
  // Copies one flag per row or column, both ends included: 4 to 6 reads three BOOLs from p. The
  // 64-bit count keeps the full DWORD range from wrapping to 0.
  CGXHideCmd(DWORD nFrom, DWORD nTo, const BOOL* p)
      : m_nFrom(nFrom), m_nTo(nTo), m_flags(p, p + (ULONGLONG(nTo) - nFrom + 1)) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->HideRowsEach(m_nFrom, m_nTo, m_flags.data(), GX_UPDATENOW, ct)
                 : g->HideColsEach(m_nFrom, m_nTo, m_flags.data(), GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20170 : 20171); }

 private:
  DWORD m_nFrom, m_nTo;
  std::vector<BOOL> m_flags;
};

// Reorders the data of a range by an index list. The order given must already be the one that
// reverses the edit; nothing is inverted here.
template <bool kRows>
class CGXMoveDataCmd : public CGXCommand {
 public:
  // The order is copied with Copy because MFC arrays have no copy constructor or assignment, and
  // the caller's array may be gone when the command runs.
  CGXMoveDataCmd(const CGXCellRange& range, const CDWordArray& order) : m_range(range) { m_order.Copy(order); }
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->MoveDataRows(m_range, m_order, GX_UPDATENOW, ct)
                 : g->MoveDataCols(m_range, m_order, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20181 : 20182); }

 private:
  CGXCellRange m_range;
  CDWordArray m_order;
};

// Moves a block of rows or columns. The three positions are passed on as they are, so they must
// describe the move back, in the numbering that holds after the original move.
template <bool kRows>
class CGXMoveRowsColsCmd : public CGXCommand {
 public:
  CGXMoveRowsColsCmd(DWORD nFrom, DWORD nTo, DWORD nDest) : m_nFrom(nFrom), m_nTo(nTo), m_nDest(nDest) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->MoveRows(m_nFrom, m_nTo, m_nDest, GX_UPDATENOW, ct)
                 : g->MoveCols(m_nFrom, m_nTo, m_nDest, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20162 : 20163); }

 private:
  DWORD m_nFrom, m_nTo, m_nDest;
};

// Undoes an insertion.
template <bool kRows>
class CGXRemoveRowsColsCmd : public CGXCommand {
 public:
  CGXRemoveRowsColsCmd(DWORD nFrom, DWORD nTo) : m_nFrom(nFrom), m_nTo(nTo) {}
  BOOL Execute(CGXGridCore* g, int ct) override {
    return kRows ? g->RemoveRows(m_nFrom, m_nTo, GX_UPDATENOW, ct) : g->RemoveCols(m_nFrom, m_nTo, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(kRows ? 20164 : 20165); }

 private:
  DWORD m_nFrom, m_nTo;
};

// Undoes a removal: the rows (columns) come back with their sizes, cell
// styles and own styles.
template <bool kRows>
class CGXInsertRowsColsCmd : public CGXCommand {
 public:
  // Takes over pSizes (which must come from new[]), pCells and pOwn, and frees them in the
  // destructor. The hidden flags are copied instead, so pHidden stays with the caller; null means
  // that none were hidden.
  CGXInsertRowsColsCmd(DWORD nAt, DWORD nCount, DWORD* pSizes, CObArray* pCells, CObArray* pOwn, DWORD nOther,
                       const BOOL* pHidden)
      : m_nAt(nAt), m_nCount(nCount), m_pSizes(pSizes), m_pCells(pCells), m_pOwn(pOwn), m_nOther(nOther) {
    if (pHidden) m_hidden.assign(pHidden, pHidden + nCount);
  }
  ~CGXInsertRowsColsCmd() override {
    delete[] m_pSizes;
    DeleteObArray(m_pCells);
    DeleteObArray(m_pOwn);
  }
  // Sizes, cell styles and own styles are only lent to the grid for the call, since the destructor
  // still frees them. Without sizes a count of 0 goes along, so that the null array is not read.
  BOOL Execute(CGXGridCore* g, int ct) override {
    DWORD nSizes = m_pSizes ? m_nCount : 0;
    BOOL ok = kRows ? g->InsertRows(m_nAt, m_nCount, m_pSizes, nSizes, m_pCells, m_pOwn, m_nOther, GX_UPDATENOW, ct)
                    : g->InsertCols(m_nAt, m_nCount, m_pSizes, nSizes, m_pCells, m_pOwn, m_nOther, GX_UPDATENOW, ct);
    // the rows (columns) that were hidden are hidden again, as part of this step
    if (ok && !m_hidden.empty()) {
      // The last index is included: three rows put back at 5 end at 7, matching the three flags.
      // With a count of 0 the flag list is empty and this subtraction is not reached.
      DWORD last = m_nAt + m_nCount - 1;
      // Type 1 is used here rather than ct, so that hiding records no step of its own. The step
      // recorded for the insertion is enough, since removing the rows or columns takes their
      // hidden state along.
      if (kRows) g->HideRowsEach(m_nAt, last, m_hidden.data(), GX_UPDATENOW, 1);
      else g->HideColsEach(m_nAt, last, m_hidden.data(), GX_UPDATENOW, 1);
    }
    return ok;
  }
  CString GetDescription() const override { return Description(kRows ? 20145 : 20146); }

 private:
  DWORD m_nAt, m_nCount;
  DWORD* m_pSizes;
  CObArray *m_pCells, *m_pOwn;
  DWORD m_nOther;
  std::vector<BOOL> m_hidden;
};

// Moves cells back from where a move put them; the styles the move
// overwrote come back with them.
class CGXMoveCellsCmd : public CGXCommand {
 public:
  CGXMoveCellsCmd(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject* pInfo)
      : m_range(range), m_nRow(nRow), m_nCol(nCol), m_pInfo(pInfo) {}
  ~CGXMoveCellsCmd() override { delete m_pInfo; }
  BOOL Execute(CGXGridCore* g, int ct) override {
    // Where the cells are now, worked out from the target corner and the size of the original
    // range. A range from (2, 1) to (4, 3) that was moved to (10, 5) now lies from (10, 5) to (12,
    // 7), and goes back to (2, 1).
    CGXCellRange now(m_nRow, m_nCol, m_nRow + (m_range.bottom - m_range.top), m_nCol + (m_range.right - m_range.left));
    // The saved styles are given up before the call, whatever its result, so that the destructor
    // does not delete an object that went to the grid.
    CObject* info = m_pInfo;
    m_pInfo = nullptr;
    return g->MoveCellsDirect(now, m_range.top, m_range.left, info, GX_UPDATENOW, ct);
  }
  CString GetDescription() const override { return Description(20179); }

 private:
  CGXCellRange m_range;
  DWORD m_nRow, m_nCol;
  CObject* m_pInfo;
};

// The commands of each kind, by what they undo.
using CGXSetRowHeightCmd = CGXSizeCmd<true>;
using CGXSetColWidthCmd = CGXSizeCmd<false>;
using CGXSetDefaultRowHeightCmd = CGXDefaultSizeCmd<true>;
using CGXSetDefaultColWidthCmd = CGXDefaultSizeCmd<false>;
using CGXSetFrozenRowsCmd = CGXFrozenCmd<true>;
using CGXSetFrozenColsCmd = CGXFrozenCmd<false>;
using CGXHideRowsCmd = CGXHideCmd<true>;
using CGXHideColsCmd = CGXHideCmd<false>;
using CGXMoveDataRowsCmd = CGXMoveDataCmd<true>;
using CGXMoveDataColsCmd = CGXMoveDataCmd<false>;
using CGXMoveRowsCmd = CGXMoveRowsColsCmd<true>;
using CGXMoveColsCmd = CGXMoveRowsColsCmd<false>;
using CGXRemoveRowsCmd = CGXRemoveRowsColsCmd<true>;
using CGXRemoveColsCmd = CGXRemoveRowsColsCmd<false>;
using CGXInsertRowsCmd = CGXInsertRowsColsCmd<true>;
using CGXInsertColsCmd = CGXInsertRowsColsCmd<false>;

// Whether to go on without undo information (message 20082); OK goes on.
BOOL AskWithoutUndo() {
  CString msg;
  msg.LoadString(20082);
  if (msg.IsEmpty()) msg = " ";
  return AfxMessageBox(msg, MB_OKCANCEL) == IDOK;
}

}  // namespace

// A transaction: the commands recorded while it was open, newest first.
class CGXBlockCmd : public CGXCommand {
 public:
  // A null or empty text becomes "Block", so the menu has something to show for the transaction.
  explicit CGXBlockCmd(LPCTSTR psz) : m_sDescription(psz && *psz ? psz : "Block") {}
  // The block owns its commands. CPtrList holds bare pointers and would free none of them, and the
  // cast back to CGXCommand lets each one's own destructor run.
  ~CGXBlockCmd() override {
    while (!m_list.IsEmpty()) delete static_cast<CGXCommand*>(m_list.RemoveHead());
  }
  BOOL Execute(CGXGridCore* g, int ct) override;
  CString GetDescription() const override { return m_sDescription; }
  CPtrList m_list;
  CString m_sDescription;
};

namespace {
// Picks the list a command of type ct is recorded on: types 1 and 2 go to the redo list, types 0
// and 3 to the undo list. While a transaction is open or a block is being carried out, a block at
// the head of that list takes the command instead. Three edits in one transaction thus add a
// single entry to the undo list.
CPtrList& TargetList(CGXGridCore* g, int ct) {
  CGXGridParam* p = g->GetParam();
  CPtrList& list = (ct == 1 || ct == 2) ? p->m_RedoList : p->m_UndoList;
  if ((p->m_nTransactionDepth > 0 || g->m_bBlockCmd) && !list.IsEmpty())
    if (auto* block = dynamic_cast<CGXBlockCmd*>(static_cast<CGXCommand*>(list.GetHead()))) return block->m_list;
  return list;
}
}  // namespace

// Carries out the commands from head to tail, which is newest first, so that each finds the grid
// as it was right after its own edit. The opposite commands are added at the head of a new block
// and so end up in reverse order, ready for the way back.
BOOL CGXBlockCmd::Execute(CGXGridCore* g, int ct) {
  CGXLongOperation theOp;
  // "undoing %1" / "redoing %1" with the block's description
  CString status = m_sDescription;
  // Types 2 and 3 are undo and redo. A rollback (type 1) keeps the plain description as its status
  // text, and so does a resource text without %1.
  if (ct == 2 || ct == 3) {
    // the library's operation texts 20139 (redoing) and 20140 (undoing)
    CString fmt = GXGetAppData()->m_sOperationTexts[ct == 2 ? 1 : 0];
    if (fmt.Find("%1") >= 0) {
      fmt.Replace("%1", m_sDescription);
      status = fmt;
    }
  }
  theOp.SetStatusText(status, TRUE);
  CGXGridParam* p = g->GetParam();
  CGXBlockCmd* inverse = nullptr;
  CPtrList* target = nullptr;
  // The opposite block must be at the head of the other list, and m_bBlockCmd set, before the
  // first command runs; that is how TargetList finds it. Otherwise each command would be recorded
  // as a separate step. A rollback cannot be redone and gets no such block.
  if (ct == 2 || ct == 3) {
    inverse = new CGXBlockCmd(m_sDescription);
    target = ct == 2 ? &p->m_RedoList : &p->m_UndoList;
    target->AddHead(inverse);
  }
  // The former value is kept because a block may hold further blocks; only the outermost one
  // brings the flag back to FALSE.
  BOOL wasBlock = g->m_bBlockCmd;
  g->m_bBlockCmd = TRUE;
  g->m_bPendingCurrentCell = FALSE;
  INT_PTR n = m_list.GetCount();
  BOOL lock = p->m_bLockRedraw;
  // With several commands the grid is drawn once at the end rather than after each, and the status
  // text is frozen so that the block's own text stays.
  if (n > 1) {
    p->m_bLockRedraw = TRUE;
    CGXLongOperation::FreezeStatus(TRUE);
  }
  BOOL ok = TRUE;
  LONGLONG progress = 0;
  // Stops at the first command that fails. An empty block does not enter the loop, so the division
  // by n below is not reached with 0.
  for (POSITION pos = m_list.GetHeadPosition(); pos && ok;) {
    ok = g->ExecuteCommand(static_cast<CGXCommand*>(m_list.GetNext(pos)), ct);
    // the block's own status, with how far it got
    progress += 100;
    // Each command counts 100, so progress / n is a percentage: after the first of four commands
    // it is 100 / 4 = 25.
    if (theOp.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int(progress / n));
      theOp.DoMessages();
    }
  }
  // The former lock goes back before Redraw, so that the block's own lock does not hold this
  // drawing back. If an outer block had locked redrawing, it stays locked.
  if (n > 1) {
    CGXLongOperation::FreezeStatus(FALSE);
    p->m_bLockRedraw = lock;
    g->Redraw(GX_UPDATENOW);
  }
  // A failed block leaves no step on the other list. The opposite block is looked up by its
  // pointer, and the commands it has collected are deleted with it.
  if (inverse && !ok) {
    if (POSITION at = target->Find(inverse)) target->RemoveAt(at);
    delete inverse;
  }
  g->m_bBlockCmd = wasBlock;
  // The commands inside only noted where the current cell should go, the last one winning. The
  // move is made once, by the outermost block, and after m_bBlockCmd is restored; with the flag
  // still set, SetCurrentCellAfterCommand would just note the position again.
  if (g->m_bPendingCurrentCell && !wasBlock) {
    g->m_bPendingCurrentCell = FALSE;
    g->SetCurrentCellAfterCommand(g->m_nPendingRow, g->m_nPendingCol, g->m_bPendingSet);
  }
  return ok;
}

// ---- the factory ----

class CGXCommandFactory : public CGXAbstractCommandFactory {
  // Null when the grid, its parameter object or the data object is missing, so the engine calls
  // below turn into harmless no-ops.
  static CGXData* Data(CGXGridCore* g) { return g && g->GetParam() ? g->GetParam()->GetData() : nullptr; }

 public:
  CGXCommand* CreateBlockCmd(LPCTSTR psz) override { return new CGXBlockCmd(psz); }
  CGXCommand* CreateSetRowHeightCmd(DWORD a, DWORD b, const int* p) override { return new CGXSetRowHeightCmd(a, b, p); }
  CGXCommand* CreateSetColWidthCmd(DWORD a, DWORD b, const int* p) override { return new CGXSetColWidthCmd(a, b, p); }
  CGXCommand* CreateHideRowsCmd(DWORD a, DWORD b, const BOOL* p) override { return new CGXHideRowsCmd(a, b, p); }
  CGXCommand* CreateHideColsCmd(DWORD a, DWORD b, const BOOL* p) override { return new CGXHideColsCmd(a, b, p); }
  CGXCommand* CreateSetDefaultRowHeightCmd(int n) override { return new CGXSetDefaultRowHeightCmd(n); }
  CGXCommand* CreateSetDefaultColWidthCmd(int n) override { return new CGXSetDefaultColWidthCmd(n); }
  CGXCommand* CreateSetCoveredCellsCmd(DWORD t, DWORD l, DWORD b, DWORD r) override {
    return new CGXSetCoveredCellsCmd(t, l, b, r);
  }
  // The new command owns pStyles from here on.
  CGXCommand* CreateSetStyleRangeCmd(const CGXCellRange& range, int nType, CObArray* pStyles) override {
    return new CGXSetStyleRangeCmd(range, nType, pStyles);
  }
  CGXCommand* CreateSetFrozenRowsCmd(DWORD f, DWORD h) override { return new CGXSetFrozenRowsCmd(f, h); }
  CGXCommand* CreateSetFrozenColsCmd(DWORD f, DWORD h) override { return new CGXSetFrozenColsCmd(f, h); }
  // the command takes its own type when it is carried out
  CGXCommand* CreateMoveDataRowsCmd(const CGXCellRange& r, const CDWordArray& o, int) override {
    return new CGXMoveDataRowsCmd(r, o);
  }
  CGXCommand* CreateMoveDataColsCmd(const CGXCellRange& r, const CDWordArray& o, int) override {
    return new CGXMoveDataColsCmd(r, o);
  }

  CGXCommand* CreateMoveRowsCmd(DWORD a, DWORD b, DWORD d) override { return new CGXMoveRowsCmd(a, b, d); }
  CGXCommand* CreateMoveColsCmd(DWORD a, DWORD b, DWORD d) override { return new CGXMoveColsCmd(a, b, d); }
  CGXCommand* CreateRemoveRowsCmd(DWORD a, DWORD b) override { return new CGXRemoveRowsCmd(a, b); }
  CGXCommand* CreateRemoveColsCmd(DWORD a, DWORD b) override { return new CGXRemoveColsCmd(a, b); }
  // The arrays s, c and o pass to the new command, while h is copied.
  CGXCommand* CreateInsertRowsCmd(DWORD at, DWORD n, DWORD* s, CObArray* c, CObArray* o, DWORD other,
                                  const BOOL* h) override {
    return new CGXInsertRowsCmd(at, n, s, c, o, other, h);
  }
  CGXCommand* CreateInsertColsCmd(DWORD at, DWORD n, DWORD* s, CObArray* c, CObArray* o, DWORD other,
                                  const BOOL* h) override {
    return new CGXInsertColsCmd(at, n, s, c, o, other, h);
  }
  CGXCommand* CreateMoveCellsCmd(const CGXCellRange& r, DWORD row, DWORD col, CObject* info) override {
    return new CGXMoveCellsCmd(r, row, col, info);
  }
  CGXCommand* CreateChangeStylesMapCmd(const CGXStylesMap& former) override {
    return new CGXChangeStylesMapCmd(former);
  }
  CGXCommand* CreateChangePropertiesCmd(const CGXProperties& former) override {
    return new CGXChangePropertiesCmd(former);
  }
  CGXCommand* CreateChangeBaseStyleCmd(WORD nId, const CGXStyle& former, const CString& name) override {
    return new CGXChangeBaseStyleCmd(nId, former, name);
  }
  CGXCommand* CreateSetRangeNameCmd(LPCTSTR pszName, BOOL bSet, const CGXCellRange& range) override {
    return new CGXSetRangeNameCmd(pszName, bSet, range);
  }
  CGXCommand* CreateDeleteRangeNameCmd(LPCTSTR pszName, const CGXCellRange& range, CObject* pObject) override {
    return new CGXDeleteRangeNameCmd(pszName, range, pObject);
  }
  BOOL CollectRemoveRowsData(CGXGridCore* g, DWORD nFrom, DWORD nCount, DWORD nOther, CObArray*& pCells,
                             CObArray*& pOwn, CGXLongOperation* pOp) override {
    return Collect(g, TRUE, nFrom, nCount, nOther, pCells, pOwn, pOp);
  }
  BOOL CollectRemoveColsData(CGXGridCore* g, DWORD nFrom, DWORD nCount, DWORD nOther, CObArray*& pCells,
                             CObArray*& pOwn, CGXLongOperation* pOp) override {
    return Collect(g, FALSE, nFrom, nCount, nOther, pCells, pOwn, pOp);
  }

  // A command that carries the formula engine's cells puts them back first;
  // The engine undo information lives in the data object (a formula sheet
  // keeps it; plain data has none).
  BOOL SetEngineUndoMode(CGXGridCore* g, BOOL bRecord) override {
    CGXData* d = Data(g);
    return d ? d->SetAdvancedUndo(bRecord) : FALSE;
  }
  // The caller owns the object it gets and must store or delete it, as AddCommand and
  // DiscardEngineUndoInfo do.
  CObject* TakeEngineUndoInfo(CGXGridCore* g) override {
    CGXData* d = Data(g);
    return d ? d->GetAdvancedUndoInfo() : nullptr;
  }
  BOOL ApplyEngineUndoInfo(CGXGridCore* g, CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalc) override {
    CGXData* d = Data(g);
    return d && pInfo ? d->UndoAdvanced(pInfo, bCreateUndo, bOnlyRecalc) : FALSE;
  }
  void DiscardEngineUndoInfo(CGXGridCore* g) override { delete TakeEngineUndoInfo(g); }

  // the engine's cells it replaces go with the command the execution
  // records, so that the opposite step puts those back.  A command that
  // fails leaves the engine's cells as they were.
  BOOL ExecuteCommand(CGXCommand* pCmd, CGXGridCore* g, int ct) override {
    // Carries out one command for undo, redo or rollback. When the command has engine information,
    // that is applied first, then the command runs, and the same object afterwards moves to the
    // opposite command, returns to this one after a failure, or is deleted. Exactly one of these
    // must happen, or the object leaks or is deleted twice.
    CGXGridParam* p = g->GetParam();
    CObject* info = p->GetData() ? pCmd->m_pUndoInfo : nullptr;
    // Recording is switched on for undo and redo but off for a rollback, which nothing will
    // reverse; the former mode is put back afterwards. The error paths call this a second time
    // with the same object, so they rely on the first call having left the replaced cells in it.
    auto putBack = [&] {
      BOOL mode = g->SetEngineUndoMode(ct != 1);
      g->ApplyEngineUndoInfo(info, TRUE, FALSE);
      g->SetEngineUndoMode(mode);
    };
    void* headBefore = nullptr;
    if (info) {
      // Taken out of the command first, so that the object has one owner while the command runs.
      pCmd->m_pUndoInfo = nullptr;
      putBack();
      // Remembers the head of the target list; a different head after the execution shows that an
      // opposite command was recorded.
      CPtrList& list = TargetList(g, ct);
      headBefore = list.IsEmpty() ? nullptr : list.GetHead();
    }
    // Undo must also be able to change cells that are read-only by now, so the check is off during
    // the command. The former value is restored on each way out, including an exception. Commands
    // inside a block save and restore FALSE, and the outermost call brings the real setting back.
    BOOL honor = p->m_bHonorReadOnly;
    p->m_bHonorReadOnly = FALSE;
    BOOL ok = FALSE;
    try {
      ok = pCmd->Execute(g, ct);
    } catch (...) {
      p->m_bHonorReadOnly = honor;
      if (info) {
        putBack();
        pCmd->m_pUndoInfo = info;
      }
      throw;
    }
    p->m_bHonorReadOnly = honor;
    if (info) {
      // The list is looked up again because the execution may have changed which block is at its
      // head. A rollback has no opposite command, so its information falls through to the delete.
      CPtrList& list = TargetList(g, ct);
      auto* recorded = ok && ct != 1 && !list.IsEmpty() && list.GetHead() != headBefore
                           ? static_cast<CGXCommand*>(list.GetHead())
                           : nullptr;
      if (!ok) {
        putBack();
        pCmd->m_pUndoInfo = info;
      } else if (recorded && !recorded->m_pUndoInfo) {
        recorded->m_pUndoInfo = info;
      } else {
        delete info;
      }
    }
    return ok;
  }

  void AddCommand(CGXGridCore* g, CGXCommand* pCmd, int ct) override {
    CGXGridParam* p = g->GetParam();
    // The factory owns pCmd from the call on, so a command that cannot be recorded is deleted
    // here.
    if (!p || !pCmd) {
      delete pCmd;
      return;
    }
    // A new edit (type 0) makes the redo steps meaningless, as they describe a state the grid has
    // now left. Undo and redo record with types 2 and 3 and leave that list alone.
    if (ct == 0) p->EmptyRedoList();
    // what the formula engine kept of an edit that did not take it itself
    if (!pCmd->m_pUndoInfo) pCmd->m_pUndoInfo = g->TakeEngineUndoInfo();
    CPtrList& list = TargetList(g, ct);
    // Only the two main lists are limited. Commands inside a block are all kept, since a
    // transaction without its oldest commands could be undone only in part.
    BOOL top = &list == &p->m_UndoList || &list == &p->m_RedoList;
    // Trimming comes before adding: with a limit of 10 a full list is cut to 10 and then holds 11.
    if (top) TrimTo(list, p->m_nMaxUndo);
    // Notes the current cell at the time of recording, which Run selects again after a redo.
    pCmd->m_bCCell = g->GetCurrentCell(pCmd->m_nRow, pCmd->m_nCol);
    list.AddHead(pCmd);
  }

  void RemoveCommand(CGXGridCore* g, int ct) override {
    // Takes back the newest command from the list AddCommand would use, so ct must be the same as
    // when it was recorded.
    CPtrList& list = TargetList(g, ct);
    if (!list.IsEmpty()) delete static_cast<CGXCommand*>(list.RemoveHead());
  }

  BOOL Undo(CGXGridCore* g) override {
    CGXGridParam* p = g->GetParam();
    if (!p) return FALSE;
    // An active editor comes first. If its text was changed, undo only drops that text and the
    // list stays untouched. If it was unchanged, editing is cancelled and the newest recorded step
    // is undone in the same call.
    if (CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr; c && c->IsActive()) {
      if (!c->CanCancelEditing()) return FALSE;
      // Must be read before Init, which loads the cell into the control anew.
      BOOL modified = c->GetModify();
      DWORD r = 0, col = 0;
      g->GetCurrentCell(r, col);
      c->Init(r, col);
      c->Refresh();
      c->OnCanceledEditing();
      if (modified) return TRUE;
    }
    return Run(g, p->m_UndoList, 2);
  }

  BOOL Redo(CGXGridCore* g) override {
    CGXGridParam* p = g->GetParam();
    if (!p) return FALSE;
    // An open edit is stored first, and redo stops if that is refused. If storing it records a new
    // edit, AddCommand empties the redo list and Run then returns FALSE.
    if (CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr; c && c->IsActive())
      if (!g->TransferCurrentCell(FALSE, GX_INVALIDATE, FALSE)) return FALSE;
    return Run(g, p->m_RedoList, 3);
  }

  void BeginTrans(CGXGridCore* g, LPCTSTR psz) override {
    CGXGridParam* p = g->GetParam();
    if (!p || !p->m_bUndoEnabled || !g->m_pCommandFactory) return;
    // Nested transactions only count: two begins and two commits take the depth through 1, 2, 1
    // and 0, with one block for all. The inner description is not used.
    if (p->m_nTransactionDepth > 0) {
      ++p->m_nTransactionDepth;
      return;
    }
    g->m_sLastTransText = psz ? psz : "";
    auto* block = new CGXBlockCmd(psz);
    block->m_bCCell = g->GetCurrentCell(block->m_nRow, block->m_nCol);
    // The block goes on the undo list at once, because TargetList looks for it at the head while
    // the depth is above 0. The list may exceed its limit until CommitTrans trims it.
    p->m_UndoList.AddHead(block);
    p->m_nTransactionDepth = 1;
  }

  void CommitTrans(CGXGridCore* g) override {
    CGXGridParam* p = g->GetParam();
    if (!p || !p->m_bUndoEnabled || p->m_nTransactionDepth <= 0) return;
    if (--p->m_nTransactionDepth > 0) return;
    // A transaction in which nothing was recorded leaves no step, as undoing it would change
    // nothing.
    if (!p->m_UndoList.IsEmpty()) {
      auto* block = dynamic_cast<CGXBlockCmd*>(static_cast<CGXCommand*>(p->m_UndoList.GetHead()));
      if (block && block->m_list.IsEmpty()) {
        p->m_UndoList.RemoveHead();
        delete block;
      }
    }
    TrimTo(p->m_UndoList, p->m_nMaxUndo);
  }

  void Rollback(CGXGridCore* g) override {
    CGXGridParam* p = g->GetParam();
    if (!p || !p->m_bUndoEnabled || p->m_nTransactionDepth <= 0) return;
    // Only the call that brings the depth to 0 undoes anything, and it undoes the whole block,
    // inner transactions included.
    if (--p->m_nTransactionDepth > 0) return;
    if (p->m_UndoList.IsEmpty()) return;
    // The block leaves the list before it runs and is deleted at the end of this method. It runs
    // with type 1, so the rollback does not become a redo step.
    std::unique_ptr<CGXCommand> head(static_cast<CGXCommand*>(p->m_UndoList.RemoveHead()));
    ExecuteCommand(head.get(), g, 1);
    g->RefreshViews(TRUE, nullptr, TRUE);
  }

  BOOL SetCurrentCellAfterCommand(CGXGridCore* g, DWORD nRow, DWORD nCol, BOOL bSet) override {
    // While a block is carried out the position is only noted, each call replacing the one before;
    // CGXBlockCmd::Execute moves there once at its end.
    if (g->m_bBlockCmd) {
      g->m_bPendingCurrentCell = TRUE;
      g->m_nPendingRow = nRow;
      g->m_nPendingCol = nCol;
      g->m_bPendingSet = bSet;
      return TRUE;
    }
    // A cell that is current already, or need not become so, is only scrolled into view.
    if (!bSet || g->IsCurrentCell(nRow, nCol)) g->ScrollCellInView(nRow, nCol, GX_UPDATENOW, FALSE);
    else g->SetCurrentCell(nRow, nCol, GX_UPDATENOW | GX_SCROLLINVIEW);
    g->UpdateWindow();
    return TRUE;
  }

  BOOL OnUpdateEditUndo(CGXGridCore* g, CCmdUI* pCmdUI) override { return UpdateMenu(g, pCmdUI, TRUE); }
  BOOL OnUpdateEditRedo(CGXGridCore* g, CCmdUI* pCmdUI) override { return UpdateMenu(g, pCmdUI, FALSE); }

 private:
  // The stored styles of the cells (nCount x nOther, row by row for rows)
  // and of the rows (columns) themselves; FALSE cancels the removal.
  BOOL Collect(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nCount, DWORD nOther, CObArray*& pCells, CObArray*& pOwn,
               CGXLongOperation* pOp) {
    // Both results start as null and are set only at the very end, so after a cancel or a removal
    // without undo the caller has nothing to free.
    pCells = pOwn = nullptr;
    // Multiplied in 64 bits, since 100000 rows of 50000 columns give 5000000000 cells, more than a
    // DWORD holds.
    ULONGLONG cells = ULONGLONG(nCount) * nOther;
    ULONGLONG total = cells + nCount, done = 0;
    // Bit 2 keeps the cells' styles and bit 1 those of the rows or columns themselves; without a
    // parameter object both are kept.
    const WORD keep = g->GetParam() ? g->GetParam()->m_nUndoFlags : 3;
    const BOOL keepCells = (keep & 2) != 0;
    // too many cells to keep: asked once, OK removes without anything kept
    if (keepCells && (cells >= 0x7FFFFFFF || nOther > 0x7FFF || nCount > 0x7FFF)) return AskWithoutUndo();
    std::unique_ptr<CObArray> a, own;
    // Adds one entry per cell even when nothing is stored there (a null), because an entry is
    // found by position alone. Removing rows 5 and 6 with nOther 3 gives six entries, and row 6,
    // column 2 is entry 1 * 3 + 2 = 5.
    auto take = [&](DWORD r, DWORD c, int type, CObArray& into) {
      auto s = std::make_unique<CGXStyle>();
      into.Add(g->GetStyleRowCol(r, c, *s, 2, type) ? s.release() : nullptr);
      ++done;
      BOOL abort = FALSE;
      // Looks at the clock only on every 1024th entry, to keep the loop fast. The division cannot
      // meet a total of 0.
      if (pOp && (done & 0x3FF) == 0 && pOp->IsWaitTimeElapsed()) {
        pOp->SetPercentDone(int(done * 100 / std::max<ULONGLONG>(total, 1)));
        pOp->DoMessagesCheckAbort(abort);
      }
      return !abort;
    };
    // The unique_ptr alone would free just the array, as CObArray does not own its elements; the
    // styles in it have to be deleted too.
    auto drop = [](std::unique_ptr<CObArray>& p) { DeleteObArray(p.release()); };
    try {
      if (keepCells) {
        a = std::make_unique<CObArray>();
        // Sets only the growth step, at most 65536 entries, so that a large array is not
        // reallocated for every few styles added.
        a->SetSize(0, INT_PTR(std::min<ULONGLONG>(cells, 0x10000)));
        for (DWORD i = 0; i < nCount; ++i)
          for (DWORD j = 0; j < nOther; ++j)
            if (!take(bRows ? nFrom + i : j, bRows ? j : nFrom + i, g->m_nDefaultStyleType, *a)) {
              drop(a);
              return FALSE;
            }
      }
      // The styles of the rows or columns themselves are read at index 0 with type -1. The
      // question in the other branch comes up only when cell styles are not kept, because the
      // check above has already returned for such a count.
      if ((keep & 1) && nCount < 0x8000) {
        own = std::make_unique<CObArray>();
        for (DWORD i = 0; i < nCount; ++i)
          if (!take(bRows ? nFrom + i : 0, bRows ? 0 : nFrom + i, -1, *own)) {
            drop(a);
            drop(own);
            return FALSE;
          }
      } else if ((keep & 1) && !AskWithoutUndo()) {
        drop(a);
        return FALSE;
      }
    } catch (CMemoryException* e) {
      // MFC throws its memory exception as a pointer that the handler must delete; the standard
      // containers and make_unique can throw bad_alloc, hence the second handler. Either way what
      // was gathered is dropped and the user decides whether to remove without undo.
      e->Delete();
      drop(a);
      drop(own);
      return AskWithoutUndo();
    } catch (const std::bad_alloc&) {
      drop(a);
      drop(own);
      return AskWithoutUndo();
    }
    pCells = a.release();
    pOwn = own.release();
    return TRUE;
  }

  // Deletes the oldest commands until the list holds at most limit + 1.
  static void TrimTo(CPtrList& list, DWORD limit) {
    while ((DWORD)list.GetCount() > limit) delete static_cast<CGXCommand*>(list.RemoveTail());
  }

  BOOL Run(CGXGridCore* g, CPtrList& list, int ct) {
    if (list.IsEmpty()) return FALSE;
    // Off the list while it runs. On success the command is used up, its opposite having been
    // recorded on the other list; on failure it goes back to the head and stays the next step.
    auto* cmd = static_cast<CGXCommand*>(list.RemoveHead());
    BOOL ok = ExecuteCommand(cmd, g, ct);
    if (ok) {
      if (ct == 3 && cmd->m_bCCell) g->SetCurrentCell(cmd->m_nRow, cmd->m_nCol, GX_UPDATENOW | GX_SCROLLINVIEW);
      delete cmd;
    } else {
      list.AddHead(cmd);
    }
    g->RefreshViews(TRUE, nullptr, TRUE);
    g->UpdateScrollbars(FALSE, FALSE);
    return ok;
  }

  // The menu item's text with %1 for the description, taken on first use:
  // the text after the second line break of the command's string resource,
  // else the item's own text, else "Undo %1" ("Redo %1").
  CString MenuTemplate(CCmdUI* pCmdUI, BOOL bUndo) {
    CString& t = bUndo ? m_sUndoTemplate : m_sRedoTemplate;
    // The template must be kept after first use: UpdateMenu overwrites the item's text with a
    // finished one, so a second reading would find the old description in place of %1.
    if (!t.IsEmpty()) return t;
    CString res;
    int first = -1, second = -1;
    // A resource such as "Undo the last action\nUndo\nUndo %1" yields "Undo %1".
    if (res.LoadString(pCmdUI->m_nID) && (first = res.Find('\n')) >= 0 && (second = res.Find('\n', first + 1)) >= 0)
      t = res.Mid(second + 1);
    else if (pCmdUI->m_pMenu) {
      TCHAR item[256] = {};
      if (pCmdUI->m_pMenu->GetMenuString(pCmdUI->m_nID, item, 255, MF_BYCOMMAND) > 0) t = item;
    }
    if (t.IsEmpty()) t = bUndo ? "Undo %1" : "Redo %1";
    return t;
  }
  CString m_sUndoTemplate, m_sRedoTemplate;

  BOOL UpdateMenu(CGXGridCore* g, CCmdUI* pCmdUI, BOOL bUndo) {
    CGXGridParam* p = g->GetParam();
    if (!p) {
      if (pCmdUI) pCmdUI->Enable(FALSE);
      return FALSE;
    }
    CPtrList& list = bUndo ? p->m_UndoList : p->m_RedoList;
    // Only undo looks at the open editor, matching Undo, which drops changed text before it
    // touches the list. The item is therefore enabled for a changed cell even when nothing is
    // recorded.
    CGXControl* c = bUndo && g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
    BOOL modified = c && c->IsActive() && c->GetModify();
    BOOL enabled = modified || !list.IsEmpty();
    if (pCmdUI) {
      if (pCmdUI->m_pMenu) {
        CString arg;
        // An edit in progress has its own description, as undo would act on it and not on the
        // newest command.
        if (modified) arg = Description(20174);
        else if (!list.IsEmpty()) arg = static_cast<CGXCommand*>(list.GetHead())->GetDescription();
        CString text = MenuTemplate(pCmdUI, bUndo);
        text.Replace("%1", arg);
        pCmdUI->SetText(text);
      }
      pCmdUI->Enable(enabled);
    }
    return enabled;
  }
};

// Fills the grid's factory slot; BeginTrans opens no transaction while that slot is null.
void GXEnableUndoRedo(CGXGridCore* g) { GXEnableImp<CGXCommandFactory>(g, g->m_pCommandFactory); }
