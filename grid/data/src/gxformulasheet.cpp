// The formula sheet.
#include <platform/cnumber.h>
#include <platform/mbstring.h>
#include <grid/gxcopymove.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxparam.h>
#include <grid/gxstylesmap.h>

#include "gxinternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <strings.h>
#include <vector>

IMPLEMENT_SERIAL(CGXFormulaSheet, CGXData, 0)
IMPLEMENT_DYNAMIC(CGXUndoEngineCellsInfo, CObject)

void CGXUndoEngineCellsInfo::FreeList(GX_CELL*& list) {
  while (list) {
    GX_CELL* next = list->hashLink;
    GXFreeCell(list);
    list = next;
  }
}

int CGXUndoEngineCellsInfo::Count(const GX_CELL* list) {
  int n = 0;
  for (; list; list = list->hashLink) ++n;
  return n;
}

CGXUndoEngineCellsInfo::~CGXUndoEngineCellsInfo() {
  FreeList(m_pOperationCells);
  FreeList(m_pRecalcCells);
  delete m_pSavedName;
}

namespace {

// The date and time codes a typed number leaves for the general format
// (the others go on showing it as a date or a time).
bool NumberLeavesCode(UINT f) { return f == 8 || f == 9 || f == 10 || f == 11 || f == 13 || f == 18; }

// What SetExpressionRowCol makes of a typed text: a number (also the number
// of a date or time), or something else.
enum class Typed { Empty, Number, Date, Other };

Typed ReadTyped(const char* t, double& value) {
  if (!*t) return Typed::Empty;
  CGXAbstractNumberFormattingImp* fmt = GXGetNumberFormattingImp();
  if (fmt && fmt->ParseNumber(t, value, nullptr, nullptr)) return Typed::Number;
  if (_stricmp(t, "#N/A") == 0 || t[0] == '\'' || t[0] == '=') return Typed::Other;
  COleDateTime date;
  if (date.ParseDateTime(t, 0, LOCALE_USER_DEFAULT)) {
    value = date;
    return Typed::Date;
  }
  return Typed::Other;
}

// What went wrong with the text given to the engine's cell (r, c) waits
// for GetError: "Cell B2: ERROR: <the error's text> (Pos <pos>)".
void CellError(int sheet, DWORD r, DWORD c, int code, int pos) {
  char head[64];
  std::snprintf(head, sizeof head, "Cell %s%u: ", GXColumnLetters(c).c_str(), unsigned(r));
  char body[512];
  std::snprintf(body, sizeof body, "ERROR: %s (Pos %d)", GXErrorText(code), pos);
  GXSetMessage(sheet, std::string(head) + body);
}

// The text reads back as exactly this number.
bool ReadsBackAs(const std::string& text, double v) {
  double back = 0;
  const Typed kind = ReadTyped(text.c_str(), back);
  return (kind == Typed::Number || kind == Typed::Date) && back == v;
}

// A date or a time of a number with a date or time format: as the cell
// shows it, where that holds the whole value (a form without a year or a
// day never does: it reads as this year's), else the user's date and time,
// else in the form of every language; empty when none reads back as the
// number.  A text that is also a number in C notation ("18.00") is none of
// them: value texts in C notation are read as numbers.
std::string DateTextToEdit(double value, const CGXStyle& style) {
  const UINT f = style.GetFormat();
  std::vector<std::string> texts;
  if (f != 9 && f != 10) {
    CGXNumberFormattingImp imp;
    CString shown;
    imp.FormatValue(shown, style, GXNumberText(value).c_str(), 1);
    texts.push_back(shown.GetString());
  }
  const COleDateTime date(value);
  if (date.GetStatus() == COleDateTime::valid) {
    texts.push_back(date.Format(0, LANG_USER_DEFAULT).GetString());
    const bool day = date.GetYear() == 1899 && date.GetMonth() == 12 && date.GetDay() == 30;
    const bool time = date.GetHour() || date.GetMinute() || date.GetSecond();
    texts.push_back(date.Format(day ? "%H:%M:%S" : time ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d").GetString());
  }
  for (const std::string& t : texts)
    if (GXUserNotation(t.c_str()) == t.c_str() && ReadsBackAs(t, value)) return t;
  return std::string();
}

}  // namespace

std::string GXNumberToEdit(double value, const CGXStyle* pStyle) {
  if (pStyle && GXIsDateTimeFormat(*pStyle)) {
    const std::string date = DateTextToEdit(value, *pStyle);
    if (!date.empty()) return date;
  }
  return GXUserNotation(GXNumberText(value).c_str()).GetString();
}

CGXFormulaSheet::CGXFormulaSheet() {
  GXInstallEngineStyleOps();
  m_nSheet = GXCreateSheet();
  GXSetSheetOwner(m_nSheet, this);
}

CGXFormulaSheet::~CGXFormulaSheet() {
  delete m_pUndoInfo;
  GXDeleteSheet(m_nSheet);
}

CObject* CGXFormulaSheet::GetAdvancedUndoInfo() {
  CObject* info = m_pUndoInfo;
  m_pUndoInfo = nullptr;
  return info;
}

BOOL CGXFormulaSheet::SetAdvancedUndo(BOOL b) {
  BOOL old = m_bAdvancedUndo;
  m_bAdvancedUndo = b;
  return old;
}

// A recalculation of every formula cell, computed at once.
void CGXFormulaSheet::FullRecalc() {
  int method = GXGetRecalcMethod(m_nSheet);
  GXSetRecalcMethod(m_nSheet, 1);
  int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
  GXForceRecalc(m_nSheet);
  GXEndDeferral(m_nSheet, mask);
  GXSetRecalcMethod(m_nSheet, method);
}

void CGXFormulaSheet::CollectUndoCells(BOOL bOperation, BOOL bAfterRecalc) {
  (void)bOperation;
  if (bAfterRecalc) {
    BOOL recording = GXSetRecording(m_nSheet, m_bAdvancedUndo);
    FullRecalc();
    GXSetRecording(m_nSheet, recording);
  }
  GX_CELL* recorded = GXTakeRecorded(m_nSheet);
  if (!recorded) return;
  if (!m_pUndoInfo) m_pUndoInfo = new CGXUndoEngineCellsInfo;
  GX_CELL*& list = bAfterRecalc ? m_pUndoInfo->m_pRecalcCells : m_pUndoInfo->m_pOperationCells;
  GX_CELL* last = recorded;
  while (last->hashLink) last = last->hashLink;
  last->hashLink = list;  // new cells in front of those already there
  list = recorded;
}

BOOL CGXFormulaSheet::InsertRows(DWORD nRow, DWORD nCount) {
  GXInsertRows(m_nSheet, nRow < 1 ? 1 : nRow, nCount);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::InsertRows(nRow, nCount);
}

BOOL CGXFormulaSheet::InsertCols(DWORD nCol, DWORD nCount) {
  GXInsertCols(m_nSheet, nCol < 1 ? 0 : nCol - 1, nCount);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::InsertCols(nCol, nCount);
}

BOOL CGXFormulaSheet::RemoveRows(DWORD nFrom, DWORD nTo) {
  if (nTo >= nFrom) {
    DWORD from = nFrom < 1 ? 1 : nFrom;
    if (nTo >= from) GXRemoveRows(m_nSheet, from, nTo - from + 1);
  }
  CollectUndoCells(FALSE, FALSE);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::RemoveRows(nFrom, nTo);
}

BOOL CGXFormulaSheet::RemoveCols(DWORD nFrom, DWORD nTo) {
  if (nTo >= nFrom && nTo >= 1) {
    DWORD from = nFrom < 1 ? 1 : nFrom;
    if (nTo >= from) GXRemoveCols(m_nSheet, from - 1, nTo - from + 1);
  }
  CollectUndoCells(FALSE, FALSE);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::RemoveCols(nFrom, nTo);
}

BOOL CGXFormulaSheet::MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest) {
  auto e = [](DWORD r) { return r < 1 ? 1u : r; };
  GXMoveRowsCols(m_nSheet, TRUE, e(nFrom), e(nTo), e(nDest));
  CollectUndoCells(TRUE, FALSE);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::MoveRows(nFrom, nTo, nDest);
}

BOOL CGXFormulaSheet::MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest) {
  auto e = [](DWORD c) { return c < 1 ? 0u : c - 1; };
  GXMoveRowsCols(m_nSheet, FALSE, e(nFrom), e(nTo), e(nDest));
  CollectUndoCells(TRUE, FALSE);
  CollectUndoCells(FALSE, TRUE);
  return CGXData::MoveCols(nFrom, nTo, nDest);
}

void CGXFormulaSheet::PutBack(GX_CELL*& list, BOOL bKeepReplaced) {
  // the cells a put-back replaces are recorded only when asked for
  BOOL recording = bKeepReplaced ? GXGetRecording(m_nSheet) : GXSetRecording(m_nSheet, FALSE);
  while (list) {
    GX_CELL* cell = list;
    list = cell->hashLink;
    cell->hashLink = nullptr;
    cell->flags |= GX_CELL_CHANGED;
    GXInsertCell(m_nSheet, cell);  // the cell now there is recorded or freed
  }
  GXSetRecording(m_nSheet, recording);
}

bool CGXFormulaSheet::ToEngineRange(const CGXCellRange& range, GX_RANGE_REF& out) const {
  CGXCellRange r = range;
  r.ExpandToCells(1, 1, GetRowCount(), GetColCount());
  DWORD top, left, bottom, right;
  ToEngine(r.top, r.left, top, left);
  ToEngine(r.bottom, r.right, bottom, right);
  if (top > GX_MAX_ROW || left > GX_MAX_COL) return false;
  out = GXMakeRangeRef(top, left, std::min(bottom, GX_MAX_ROW), std::min(right, GX_MAX_COL));
  return true;
}

BOOL CGXFormulaSheet::UndoAdvanced(CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalcCells) {
  auto* info = DYNAMIC_DOWNCAST(CGXUndoEngineCellsInfo, pInfo);
  if (!info) return FALSE;
  int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
  GXSetRecording(m_nSheet, bCreateUndo);
  PutBack(info->m_pRecalcCells);
  if (!bOnlyRecalcCells) PutBack(info->m_pOperationCells);
  if (bCreateUndo) {
    GX_CELL*& list = bOnlyRecalcCells ? info->m_pRecalcCells : info->m_pOperationCells;
    CGXUndoEngineCellsInfo::FreeList(list);
    list = GXTakeRecorded(m_nSheet);
  }
  GXSetRecording(m_nSheet, FALSE);
  GXEndDeferral(m_nSheet, mask);
  return TRUE;
}

namespace {

// Whether a block of cells and the block of its size at (nRow, nCol) both
// lie among the cells the engine holds for the grid: within the counts
// where they are set (cells past them no user sees and no move back could
// fetch; a sheet used without a grid, whose counts were never set, holds
// cells up to the engine's last row and column) and off the headers (the
// engine has no row or column 0: it would take the first one's place, so
// the block would land elsewhere than its undo looks).
bool EngineBlock(const CGXCellRange& range, DWORD nRow, DWORD nCol, DWORD nRows, DWORD nCols) {
  if (nRows == 0) nRows = GX_MAX_ROW;
  if (nCols == 0) nCols = GX_MAX_COL + 1;  // the engine counts columns from 0
  CGXCellRange block = range;
  block.ExpandToCells(1, 1, nRows, nCols);
  return block.top >= 1 && block.left >= 1 && nRow >= 1 && nCol >= 1 && GXBlockFits(block, nRow, nCol, nRows, nCols);
}

}  // namespace

BOOL CGXFormulaSheet::CopyCells(const CGXCellRange& range, DWORD nRow, DWORD nCol) {
  GX_RANGE_REF src;
  DWORD r, c;
  if (!EngineBlock(range, nRow, nCol, GetRowCount(), GetColCount())) return FALSE;
  if (!ToEngineRange(range, src) || !ToEngine(nRow, nCol, r, c)) return FALSE;
  GXCopyCells(m_nSheet, src, r, c, TRUE);
  GXAddRecalcRange(m_nSheet, GXMakeRangeRef(r, c, std::min<DWORD>(r + GXRefBottom(src) - GXRefTop(src), GX_MAX_ROW),
                                            std::min<DWORD>(c + GXRefRight(src) - GXRefLeft(src), GX_MAX_COL)));
  CollectUndoCells(TRUE, TRUE);
  return TRUE;
}

BOOL CGXFormulaSheet::MoveCells(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo,
                                BOOL bCreateUndo, int nCommandContext) {
  GX_RANGE_REF src;
  DWORD r, c;
  if (!EngineBlock(range, nRow, nCol, GetRowCount(), GetColCount())) return FALSE;
  if (!ToEngineRange(range, src) || !ToEngine(nRow, nCol, r, c)) return FALSE;
  GXSetRecording(m_nSheet, bCreateUndo);
  GX_CELL* stale = GXTakeRecorded(m_nSheet);
  CGXUndoEngineCellsInfo::FreeList(stale);
  auto* info = DYNAMIC_DOWNCAST(CGXUndoEngineCellsInfo, pUndoInfo);
  int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
  // a cell that a put-back replaces is an intermediate state of this move
  // and is freed: kept, a redo would put it back over the moved cells
  if (info) PutBack(info->m_pRecalcCells, FALSE);
  GXMoveCells(m_nSheet, src, r, c);
  if (info) PutBack(info->m_pOperationCells, FALSE);
  GXEndDeferral(m_nSheet, mask);
  if (bCreateUndo) {
    if (!info) {
      info = new CGXUndoEngineCellsInfo;
      pUndoInfo = info;
    }
    CGXUndoEngineCellsInfo::FreeList(info->m_pOperationCells);
    info->m_pOperationCells = GXTakeRecorded(m_nSheet);
  }
  GXSetRecording(m_nSheet, bCreateUndo && (nCommandContext == 0 || nCommandContext == 3));
  GXAddRecalcRange(m_nSheet, GXMakeRangeRef(r, c, std::min<DWORD>(r + GXRefBottom(src) - GXRefTop(src), GX_MAX_ROW),
                                            std::min<DWORD>(c + GXRefRight(src) - GXRefLeft(src), GX_MAX_COL)));
  FullRecalc();
  if (bCreateUndo && info) {
    CGXUndoEngineCellsInfo::FreeList(info->m_pRecalcCells);
    info->m_pRecalcCells = GXTakeRecorded(m_nSheet);
  }
  GXSetRecording(m_nSheet, FALSE);
  CGXUndoEngineCellsInfo::FreeList(stale = GXTakeRecorded(m_nSheet));
  return TRUE;
}

namespace {
bool NewOffsets(const CDWordArray& order, std::vector<DWORD>& inverse) {
  inverse.assign(size_t(order.GetSize()), 0xFFFFFFFFu);
  for (INT_PTR i = 0; i < order.GetSize(); ++i) {
    DWORD v = order[i];
    if (v >= inverse.size() || inverse[v] != 0xFFFFFFFFu) return false;
    inverse[v] = DWORD(i);
  }
  return true;
}
}  // namespace

BOOL CGXFormulaSheet::StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order) {
  std::vector<DWORD> inverse;
  // the engine's cells move only where the stored styles move with them
  if (!GXGetDataImps().pSortMoveDataImp || !NewOffsets(order, inverse) || range.top < 1 || range.top > GX_MAX_ROW)
    return FALSE;
  bool whole = range.IsRows() || range.IsTable();
  DWORD lo = range.left < 1 ? 0 : range.left - 1, hi = range.right < 1 ? 0 : range.right - 1;
  GXStoreMoveData(m_nSheet, TRUE, range.top, inverse, !whole, lo, hi);
  // the stored styles here are the headers' and the rows' own: a block of
  // cells right of the row headers leaves them where they are
  if (!whole && range.left >= 1) return TRUE;
  return CGXData::StoreMoveDataRows(range, order);
}

BOOL CGXFormulaSheet::StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order) {
  std::vector<DWORD> inverse;
  if (!GXGetDataImps().pSortMoveDataImp || !NewOffsets(order, inverse) || range.left < 1 || range.left - 1 > GX_MAX_COL)
    return FALSE;
  bool whole = range.IsCols() || range.IsTable();
  GXStoreMoveData(m_nSheet, FALSE, range.left - 1, inverse, !whole, std::max<DWORD>(range.top, 1), range.bottom);
  if (!whole && range.top >= 1) return TRUE;
  return CGXData::StoreMoveDataCols(range, order);
}

BOOL CGXFormulaSheet::SetRangeName(LPCTSTR pszName, const CGXCellRange& range) {
  return SetRangeName(pszName, range, nullptr);
}

BOOL CGXFormulaSheet::SetRangeName(LPCTSTR pszName, const CGXCellRange& range, CObject* pUndoInfo) {
  auto* info = DYNAMIC_DOWNCAST(CGXUndoEngineCellsInfo, pUndoInfo);
  if (info && info->m_pSavedName) {
    GXPutBackRangeName(m_nSheet, info->m_pSavedName);  // the deleted record itself comes back
    info->m_pSavedName = nullptr;
  } else {
    CGXCellRange r = range;
    r.ExpandToCells(1, 1, GetRowCount(), GetColCount());
    DWORD top, left, bottom, right;
    ToEngine(r.top, r.left, top, left);
    ToEngine(r.bottom, r.right, bottom, right);
    if (top <= GX_MAX_ROW && bottom <= GX_MAX_ROW && left <= GX_MAX_COL && right <= GX_MAX_COL &&
        GXSetRangeName(m_nSheet, pszName, GXMakeRangeRef(top, left, bottom, right)))
      FullRecalc();
  }
  if (info) {
    // the formulas that the deletion changed get their name references back
    int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
    PutBack(info->m_pOperationCells);
    GXEndDeferral(m_nSheet, mask);
  }
  return TRUE;  // an invalid name is ignored
}

BOOL CGXFormulaSheet::GetRangeName(LPCTSTR pszName, CGXCellRange& range) {
  GX_RANGE_NAME* n = GXFindRangeName(m_nSheet, pszName);
  if (!n) return FALSE;
  range.SetCells(GXRefTop(n->ref), GXRefLeft(n->ref) + 1, GXRefBottom(n->ref), GXRefRight(n->ref) + 1);
  return TRUE;
}

BOOL CGXFormulaSheet::DeleteRangeName(LPCTSTR pszName) {
  CObject* none = nullptr;
  return DeleteRangeName(pszName, none, FALSE);
}

BOOL CGXFormulaSheet::DeleteRangeName(LPCTSTR pszName, CObject*& pUndoInfo, BOOL bCreateUndo) {
  BOOL recording = GXSetRecording(m_nSheet, bCreateUndo);
  GX_CELL* stale = GXTakeRecorded(m_nSheet);
  CGXUndoEngineCellsInfo::FreeList(stale);
  BOOL existed = GXDeleteRangeName(m_nSheet, pszName);
  GX_CELL* changed = GXTakeRecorded(m_nSheet);
  GX_RANGE_NAME* kept = GXTakeHeldBackName(m_nSheet);
  GXSetRecording(m_nSheet, recording);
  auto* info = DYNAMIC_DOWNCAST(CGXUndoEngineCellsInfo, pUndoInfo);
  // information of another kind (the caller's) cannot carry the name
  if (!bCreateUndo || !existed || (pUndoInfo && !info)) {
    CGXUndoEngineCellsInfo::FreeList(changed);
    delete kept;
    return existed;
  }
  if (!info) {
    info = new CGXUndoEngineCellsInfo;
    pUndoInfo = info;
  }
  CGXUndoEngineCellsInfo::FreeList(info->m_pOperationCells);
  info->m_pOperationCells = changed;
  delete info->m_pSavedName;
  info->m_pSavedName = kept;
  return TRUE;
}

bool CGXFormulaSheet::ToEngine(DWORD nRow, DWORD nCol, DWORD& r, DWORD& c) {
  r = nRow < 1 ? 1 : nRow;
  c = nCol < 1 ? 0 : nCol - 1;
  return r <= GX_MAX_ROW && c <= GX_MAX_COL;
}

GX_CELL* CGXFormulaSheet::FindCell(DWORD nRow, DWORD nCol) const {
  DWORD r, c;
  return ToEngine(nRow, nCol, r, c) ? GXFindCell(m_nSheet, r, c) : nullptr;
}

void CGXFormulaSheet::DeleteContents() {
  CGXData::DeleteContents();
  ClearEngine();
}

void CGXFormulaSheet::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << WORD(1);
    CGXData::Serialize(ar);
    GXSerializeEngine(ar, m_nSheet);
    return;
  }
  WORD schema;
  ar >> schema;
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
  CGXData::Serialize(ar);
  GXSerializeEngine(ar, m_nSheet);
}

CGXData& CGXFormulaSheet::operator=(const CGXData& other) {
  if (&other == this) return *this;
  ClearEngine();
  if (other.IsKindOf(RUNTIME_CLASS(CGXFormulaSheet))) {
    const auto& o = static_cast<const CGXFormulaSheet&>(other);
    // names first, so that copied formulas can point at this sheet's records
    CStringArray names;
    o.GetRangeNames(names);
    SetRangeNames(names);
    int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
    std::vector<GX_CELL*> copies;  // in the other's pool order, which the copy keeps
    for (GX_CELL* c : GXPoolCells(o.m_nSheet, GX_POOL_PLACEHOLDER | GX_POOL_VALUE | GX_POOL_FORMULA)) {
      GX_CELL* k = GXCloneCell(c);
      copies.push_back(k);
      if (k->formula)
        for (int i = 0; i < k->formula->count; ++i) {
          GX_EXPR_NODE& n = k->formula->nodes[i];
          if ((n.Kind() == GXN_NAMED_CELL || n.Kind() == GXN_NAMED_RANGE) && n.name)
            n.name = GXFindRangeName(m_nSheet, n.name->name.c_str());
        }
      GXInsertCell(m_nSheet, k);
    }
    GXEndDeferral(m_nSheet, mask);
    gx::RestorePoolOrder(m_nSheet, copies);
    SetIterationLimit(o.GetIterationLimit());
    SetBlankCellsAsZero(o.GetBlankCellsAsZero());
    SetManualRecalc(o.GetManualRecalc());
    SetRecalcMethod(o.GetRecalcMethod());
    SetConstraintCheck(o.GetConstraintCheck());
    CGXData::operator=(other);
    return *this;
  }
  CGXData::operator=(other);
  // Cell styles of rows and columns 1 and above move into the engine.
  for (INT_PTR r = 1; r < m_apapCellStyles.GetSize(); ++r) {
    CGXStylePtrArray* row = m_apapCellStyles.GetRow(r);
    if (!row) continue;
    for (INT_PTR c = 1; c < row->GetSize(); ++c) {
      CGXStyle* s = row->GetStyle(c);
      if (!s) continue;
      row->SetAt(c, nullptr);
      std::unique_ptr<CGXStyle> style(s);
      if (s->Has(CGXStyle::incValue)) {
        if (!s->GetValue().IsEmpty()) SetExpressionRowCol(DWORD(r), DWORD(c), s->GetValue());
        else SetTextRowCol(DWORD(r), DWORD(c), "");
      }
      DWORD inc = s->GetIncludeBits();
      if (inc == 0 || inc == CGXStyle::incValue) continue;  // value-only: done
      GX_CELL* cell = FindCell(DWORD(r), DWORD(c));
      if (!cell) {
        SetTextRowCol(DWORD(r), DWORD(c), "");
        cell = FindCell(DWORD(r), DWORD(c));
      }
      if (cell) {
        delete cell->style;
        cell->style = style.release();
      }
    }
    // a row left with only its header entry shrinks to it; an empty row goes
    INT_PTR last = row->GetSize();
    while (last > 1 && row->GetAt(last - 1) == nullptr) --last;
    row->SetSize(last);
    if (last == 0 || (last == 1 && row->GetAt(0) == nullptr)) {
      delete row;
      m_apapCellStyles.SetAt(r, nullptr);
    }
  }
  INT_PTR lastRow = m_apapCellStyles.GetSize();
  while (lastRow > 0 && m_apapCellStyles.GetAt(lastRow - 1) == nullptr) --lastRow;
  m_apapCellStyles.SetSize(lastRow);
  return *this;
}

BOOL CGXFormulaSheet::SetTextRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText) {
  DWORD r, c;
  if (!ToEngine(nRow, nCol, r, c)) return FALSE;
  if (!GXSetText(m_nSheet, r, c, pszText ? pszText : "")) return FALSE;
  GX_CELL* cell = GXFindCell(m_nSheet, r, c);
  if (cell && (!pszText || !*pszText)) cell->SetValueType(GX_VT_NONE);  // an empty text is no value
  return TRUE;
}

BOOL CGXFormulaSheet::SetNumberRowCol(DWORD nRow, DWORD nCol, double d) {
  DWORD r, c;
  return ToEngine(nRow, nCol, r, c) && GXSetNumber(m_nSheet, r, c, d);
}

BOOL CGXFormulaSheet::SetFormulaRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszFormula) {
  DWORD r, c;
  if (!pszFormula || pszFormula[0] != '=' || !ToEngine(nRow, nCol, r, c)) return FALSE;
  if (!GXSetFormula(m_nSheet, r, c, pszFormula)) {
    CellError(m_nSheet, r, c, GXGetLastError(), GXGetLastErrorPos());
    return FALSE;
  }
  GX_CELL* cell = GXFindCell(m_nSheet, r, c);
  if (cell && cell->Kind() == GX_KIND_FORMULA) {
    int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
    GXStoreResult(m_nSheet, cell);
    GXEndDeferral(m_nSheet, mask);
  }
  return TRUE;
}

BOOL CGXFormulaSheet::SetFormatRowCol(DWORD nRow, DWORD nCol, UINT nFormat, UINT nPlaces) {
  DWORD r, c;
  if (!ToEngine(nRow, nCol, r, c)) return FALSE;
  // the work style of the grid showing this sheet, or a plain one without a grid
  CGXDataGridLink* grid = GetFirstGrid();
  CGXStyle* work = grid ? grid->CreateWorkStyle() : new CGXStyle;
  auto recycle = [&] {
    if (grid) grid->RecycleWorkStyle(work);
    else delete work;
  };
  work->SetFormat(nFormat).SetPlaces(nPlaces);
  GX_CELL* cell = GXFindCell(m_nSheet, r, c);
  if (!cell) {
    SetTextRowCol(nRow, nCol, "");
    cell = GXFindCell(m_nSheet, r, c);
    if (!cell) {
      recycle();
      return FALSE;
    }
  }
  if (cell->style) {
    cell->style->ChangeStyle(*work, 0);
    recycle();
  } else {
    cell->style = work;
  }
  return TRUE;
}

void CGXFormulaSheet::InitParam(CGXGridParam* pParam) {
  if (!pParam) return;
  pParam->m_bDirectCopy = TRUE;
  pParam->m_bDirectCut = TRUE;
  pParam->m_bFlagAfterDirectCut = TRUE;
  pParam->m_wSettingBeforeRedraw = 1;
}

CGXStylesMap* CGXFormulaSheet::GridStyles() const {
  CGXDataGridLink* grid = GetFirstGrid();
  return grid ? grid->GetDataStylesMap() : nullptr;
}

void CGXFormulaSheet::RegisterConstraintStyle(CGXStylesMap* pStyles) {
  if (!pStyles) return;
  CGXStyle work;
  work.SetInteriorColor(RGB(255, 0, 0));
  m_nConstraintStyle = pStyles->RegisterStyleFromResource(GX_IDS_STYLE_CONSTRAINT, work, FALSE);
}

BOOL CGXFormulaSheet::SetConstraintCheck(BOOL b) {
  if (CGXStylesMap* styles = GridStyles()) RegisterConstraintStyle(styles);
  return GXSetConstraintCheck(m_nSheet, b);
}

BOOL CGXFormulaSheet::ParseExpression(LPCTSTR pszText, CGXFormula& formula) {
  GXClearExpression(*formula.m_pExpression);
  if (GXCompile(m_nSheet, pszText ? pszText : "", formula.m_pExpression)) return TRUE;
  // what went wrong waits for GetError, as it does for a formula typed into a cell
  if (GXMessageArmed(m_nSheet)) {
    char body[512];
    std::snprintf(body, sizeof body, "ERROR: %s (Pos %d)", GXErrorText(GXGetLastError()), GXGetLastErrorPos());
    GXSetMessage(m_nSheet, body);
  }
  GXClearExpression(*formula.m_pExpression);
  return FALSE;
}

BOOL CGXFormulaSheet::EvaluateFormula(CString& result, CGXFormula& formula) {
  const GX_EXPRESSION* e = formula.m_pExpression;
  result.Empty();
  if (e->root < 0 || !e->nodes) return FALSE;
  int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
  // formula cells the expression reads are brought up to date first
  auto ensure = [&](const GX_RANGE_REF& ref) {
    for (GX_CELL* cell : GXIterateRange(m_nSheet, ref, GX_POOL_FORMULA)) GXEnsureComputed(m_nSheet, cell);
  };
  for (int i = 0; i < e->count; ++i) {
    const GX_EXPR_NODE& n = e->nodes[i];
    if (n.Kind() == GXN_CELL || n.Kind() == GXN_RANGE) ensure(n.ref);
    else if ((n.Kind() == GXN_NAMED_CELL || n.Kind() == GXN_NAMED_RANGE) && n.name) ensure(n.name->ref);
  }
  GX_VALUE v = gx::ResolveResult(m_nSheet, 0, 0, e, e->root);
  GXEndDeferral(m_nSheet, mask);
  switch (v.type) {
    case GXV_NUMBER: result = GXNumberText(v.number).c_str(); return TRUE;
    case GXV_TEXT: result = CString(v.text.c_str(), int(v.text.size())); return TRUE;
    case GXV_NA: result = "#N/A"; return TRUE;
    default: result = "Error!"; return FALSE;  // errors, and ranges that give no single value
  }
}

BOOL CGXFormulaSheet::EvaluateExpression(CString& result, LPCTSTR pszText) {
  ResetError();
  CGXFormula formula;
  if (ParseExpression(pszText, formula)) return EvaluateFormula(result, formula);
  result.Empty();
  GetError(result);
  return FALSE;
}

UINT CGXFormulaSheet::GetFormatRowCol(DWORD nRow, DWORD nCol, UINT* pnPlaces) {
  GX_CELL* cell = FindCell(nRow, nCol);
  if (!cell || !cell->style || !cell->style->Has(CGXStyle::incFormat)) return 0;
  if (pnPlaces) *pnPlaces = cell->style->GetPlaces();
  return cell->style->GetFormat();
}

BOOL CGXFormulaSheet::SetExpressionRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText) {
  const char* t = pszText ? pszText : "";
  GX_CELL* cell = FindCell(nRow, nCol);
  // a number's own text to edit, or the text the cell shows for it, given
  // back unchanged: the cell stays as it was (its value, the digits its
  // format does not show, and its format)
  if (cell && *t && cell->Kind() != GX_KIND_FORMULA && cell->Kind() != GX_KIND_CONSTFORMULA &&
      cell->ValueType() == GX_VT_NUMBER) {
    CString own, shown;
    GetCellExpressionText(cell, own);
    if (GXUserNotation(own) == t) return TRUE;
    CGXStyle style;
    if (cell->style) style = *cell->style;
    style.SetValue(GXShownNumberText(cell->value.number).c_str()).SetValueType(CGXStyle::valueNumber);
    if (CGXAbstractNumberFormattingImp* fmt = GXGetNumberFormattingImp()) fmt->FormatValue(shown, style, nullptr, 0);
    else shown = style.GetValue();
    if (shown == t) return TRUE;
  }
  // a text in the cell's own number format ("12.5%", " 2 1/4") is that number
  double d = 0;
  if (cell && cell->style && GXReadFormatText(*cell->style, t, d)) return SetNumberRowCol(nRow, nCol, d);
  // a number beyond the largest is refused, and the user told why
  DWORD r = 0, c = 0;
  if (GXIsNumberBeyondRange(t) && ToEngine(nRow, nCol, r, c)) {
    CellError(m_nSheet, r, c, 372, 0);
    return FALSE;
  }
  switch (ReadTyped(t, d)) {
    case Typed::Empty: return SetTextRowCol(nRow, nCol, "");
    case Typed::Number: {
      BOOL ok = SetNumberRowCol(nRow, nCol, d);
      if (ok && NumberLeavesCode(GetFormatRowCol(nRow, nCol))) SetFormatRowCol(nRow, nCol, 3, 15);
      return ok;
    }
    case Typed::Date: {
      // a date or a time typed into a cell that shows one keeps the cell's format
      BOOL ok = SetNumberRowCol(nRow, nCol, d);
      if (ok && !GXIsDateTimeCode(GetFormatRowCol(nRow, nCol))) {
        double whole = std::trunc(d);
        UINT code = d == whole ? 11 : (whole != 0 ? 18 : 13);
        SetFormatRowCol(nRow, nCol, code, 0);
      }
      return ok;
    }
    case Typed::Other: break;
  }
  if (_stricmp(t, "#N/A") == 0) return SetFormulaRowCol(nRow, nCol, "=NA()");
  if (t[0] == '\'') return SetTextRowCol(nRow, nCol, t + 1);
  if (t[0] == '=') return SetFormulaRowCol(nRow, nCol, t);
  return SetTextRowCol(nRow, nCol, t);
}

BOOL CGXFormulaSheet::GetNumberRowCol(DWORD nRow, DWORD nCol, double* pd) {
  GX_CELL* cell = FindCell(nRow, nCol);
  GXEnsureComputed(m_nSheet, cell);
  if (pd) *pd = (cell && cell->ValueType() == GX_VT_NUMBER) ? cell->value.number : 0.0;
  return FALSE;
}

void CGXFormulaSheet::GetCellValueText(GX_CELL* cell, CString& s) {
  std::string t = GXCellValueText(m_nSheet, cell);
  s = CString(t.c_str(), int(t.size()));
}

void CGXFormulaSheet::GetCellExpressionText(GX_CELL* cell, CString& s) {
  std::string t;
  if (cell) {
    if (cell->Kind() == GX_KIND_FORMULA || cell->Kind() == GX_KIND_CONSTFORMULA) {
      // the whole text: what is edited or copied is stored back as it is
      if (cell->formula) t = GXUnparse(m_nSheet, cell->formula);
    } else {
      switch (cell->ValueType()) {
        case GX_VT_NONE: break;
        case GX_VT_NA: t = "#N/A"; break;
        case GX_VT_ERROR: t = "Error!"; break;
        case GX_VT_NUMBER:
          // a date or a time as a text that holds all of it; any other
          // number in C notation, as every value text
          if (cell->style && GXIsDateTimeFormat(*cell->style)) t = DateTextToEdit(cell->value.number, *cell->style);
          if (t.empty()) t = GXNumberText(cell->value.number);
          break;
        case GX_VT_LONGTEXT:
        case GX_VT_SHORTTEXT:
          t = "'";
          t += cell->Text();
          break;
        default: t = "Value?"; break;
      }
    }
  }
  s = CString(t.c_str(), int(t.size()));
}

BOOL GXEveryDigitText(CGXData* pData, DWORD nRow, DWORD nCol, const CGXStyle& style, CString& text) {
  auto* sheet = dynamic_cast<CGXFormulaSheet*>(pData);
  if (!sheet || nRow == 0 || nCol == 0 || !style.Has(CGXStyle::incValue) ||
      style.GetValueType() != CGXStyle::valueNumber)
    return FALSE;
  GX_CELL* cell = sheet->FindCell(nRow, nCol);
  if (!cell) return FALSE;
  CString shown;
  sheet->GetCellValueText(cell, shown);  // a formula is computed first
  if (cell->ValueType() != GX_VT_NUMBER || shown != style.GetValue()) return FALSE;
  text = GXNumberText(cell->value.number).c_str();
  return TRUE;
}

void GXKeepEveryDigit(CGXData* pData, DWORD nRow, DWORD nCol, CGXStyle& style) {
  CString text;
  if (GXEveryDigitText(pData, nRow, nCol, style, text)) style.SetValue(text).SetValueType(CGXStyle::valueNumber);
}

BOOL CGXFormulaSheet::GetValueRowCol(DWORD nRow, DWORD nCol, CString& s) {
  GetCellValueText(FindCell(nRow, nCol), s);
  return TRUE;
}

BOOL CGXFormulaSheet::GetExpressionRowCol(DWORD nRow, DWORD nCol, CString& s) {
  GetCellExpressionText(FindCell(nRow, nCol), s);
  // the text to edit: a number in the user's notation, as SetExpressionRowCol reads it
  s = GXUserNotation(s);
  return TRUE;
}

BOOL CGXFormulaSheet::GetUpdateFlag(DWORD nRow, DWORD nCol) {
  GX_CELL* cell = FindCell(nRow, nCol);
  if (!cell) return FALSE;
  return (cell->Kind() == GX_KIND_FORMULA && !(cell->flags & GX_CELL_COMPUTED)) || (cell->flags & GX_CELL_CHANGED);
}

BOOL CGXFormulaSheet::SetUpdateFlag(DWORD nRow, DWORD nCol, BOOL b) {
  GX_CELL* cell = FindCell(nRow, nCol);
  if (!cell) return FALSE;
  if (b) cell->flags |= GX_CELL_CHANGED;
  else cell->flags &= ~GX_CELL_CHANGED;
  return TRUE;
}

void CGXFormulaSheet::AddRecalcRange(const CGXCellRange& range) {
  CGXCellRange r = range;
  r.ExpandToCells(1, 1, GetRowCount(), GetColCount());
  DWORD top, left, bottom, right;
  ToEngine(r.top, r.left, top, left);
  ToEngine(r.bottom, r.right, bottom, right);
  GXAddRecalcRange(m_nSheet, GXMakeRangeRef(std::min(top, GX_MAX_ROW), std::min(left, GX_MAX_COL),
                                            std::min(bottom, GX_MAX_ROW), std::min(right, GX_MAX_COL)));
}

void CGXFormulaSheet::Recalc(BOOL bForce) {
  int mask = GXDeferCompaction(m_nSheet, GX_POOL_ALL);
  if (bForce) GXForceRecalc(m_nSheet);
  else GXRecalc(m_nSheet);
  GXEndDeferral(m_nSheet, mask);
}

BOOL CGXFormulaSheet::GetError(CString& s) {
  if (GXMessageArmed(m_nSheet)) return FALSE;
  std::string m = GXGetMessage(m_nSheet);
  if (m.empty()) return FALSE;
  s = m.c_str();
  return TRUE;
}

BOOL CGXFormulaSheet::StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mode, int nType) {
  if (nType < 0 || nRow == 0 || nCol == 0) return CGXData::StoreStyleRowCol(nRow, nCol, pStyle, mode, nType);
  DWORD r, c;
  if (!ToEngine(nRow, nCol, r, c)) return FALSE;
  // While the engine's undo information is collected, the cells a store
  // replaces are kept for it.
  struct KeepReplaced {
    CGXFormulaSheet* sheet;
    BOOL on, was;
    ~KeepReplaced() {
      if (!on) return;
      GXSetRecording(sheet->m_nSheet, was);
      sheet->CollectUndoCells(TRUE, FALSE);
    }
  } keep{this, m_bAdvancedUndo, m_bAdvancedUndo ? GXSetRecording(m_nSheet, TRUE) : FALSE};
  GX_CELL* cell = GXFindCell(m_nSheet, r, c);
  DWORD inc = pStyle ? pStyle->GetIncludeBits() : 0;
  bool valueOnly = !pStyle || inc == 0 || inc == CGXStyle::incValue;
  bool hasValue = pStyle && pStyle->Has(CGXStyle::incValue);
  BOOL result = TRUE;
  if (mode == 2) {
    if (inc == 0) {
      if (cell) GXRemoveCell(m_nSheet, cell);
      return TRUE;
    }
    if (valueOnly && cell && cell->style) {
      delete cell->style;
      cell->style = nullptr;
    }
  }
  bool skipValue = false;
  if (mode == 3) {
    if (!cell) return TRUE;
    if (hasValue && !cell->style) {
      GXRemoveCell(m_nSheet, cell);
      return TRUE;
    }
    if (hasValue) {
      if (cell->ValueType() == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
      cell->value.number = 0;
      cell->SetValueType(GX_VT_NONE);
    }
    skipValue = true;
  }
  if (mode == 4) {
    if (cell) GXRemoveCell(m_nSheet, cell);
    return TRUE;
  }
  if (!skipValue && hasValue) {
    const char* text = pStyle->GetValue();
    if (pStyle->GetValueType() == 1) result = SetNumberRowCol(nRow, nCol, quilex::CAtof(text));
    // an expression as a sheet hands it out (a copy, an undo record) writes
    // its numbers in C notation; the sheet reads typed text in the user's
    else if (*text && nType == 1 && pStyle->GetValueType() == CGXStyle::valueExpression)
      result = SetExpressionRowCol(nRow, nCol, GXUserNotation(text));
    else if (*text && nType == 1) result = SetExpressionRowCol(nRow, nCol, text);
    else result = SetTextRowCol(nRow, nCol, text);
  }
  if (valueOnly) return result;
  cell = GXFindCell(m_nSheet, r, c);
  if (!cell) {
    SetTextRowCol(nRow, nCol, "");
    cell = GXFindCell(m_nSheet, r, c);
    if (!cell) return FALSE;
  }
  if (cell->style) cell->style->ChangeStyle(*pStyle, mode);
  else cell->style = pStyle->Clone();
  return TRUE;
}

BOOL CGXFormulaSheet::GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mode, int nType) {
  if (nType < 0 || nRow == 0 || nCol == 0) return CGXData::GetStyleRowCol(nRow, nCol, style, mode, nType);
  GX_CELL* cell = FindCell(nRow, nCol);
  if (!cell) return FALSE;
  if (cell->style) style.ChangeStyle(*cell->style, mode);
  CString text;
  if (nType == 1) {
    GetCellExpressionText(cell, text);
    style.SetValue(text);
    style.SetValueType(CGXStyle::valueExpression);
  } else {
    GetCellValueText(cell, text);
    style.SetValue(text);
    DWORD vt = cell->ValueType();
    if (vt == GX_VT_NUMBER) style.SetValueType(CGXStyle::valueNumber);
    else if (vt == GX_VT_ERROR || vt > GX_VT_SHORTTEXT) style.SetValueType(CGXStyle::valueError);
    else style.SetValueType(CGXStyle::valueText);
  }
  // a cell violating its constraint shows the constraint style of the grid's table
  CGXStylesMap* styles = (GetConstraintCheck() && (cell->flags & GX_CELL_VIOLATED)) ? GridStyles() : nullptr;
  if (styles) {
    WORD id = WORD(m_nConstraintStyle);
    if (id == 0) {
      id = styles->GetBaseStyleIdFromResource(GX_IDS_STYLE_CONSTRAINT);
      if (id == 0) {
        RegisterConstraintStyle(styles);
        id = WORD(m_nConstraintStyle);
      }
    }
    const CGXStyle* constraint = nullptr;
    if (styles->LookupStyle(id, constraint) && constraint) style.ChangeStyle(*constraint, 0);
    cell->flags |= GX_CELL_CHANGED;
  }
  return TRUE;
}
