// The cell data store.
#include <grid/gxdata.h>
#include <grid/gximps.h>
#include <grid/gxnumfmt.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

// Keeps a grid's styles in arrays of owned pointers indexed by row and column number: one array
// for row styles, one for column styles, and an array of rows for the cells. Arrays grow on
// demand, so a line beyond an array's end simply has nothing stored, while CGXData counts rows and
// columns separately from the array lengths. Operations that need more slots reserve memory in the
// arrays concerned first and change contents afterwards, so a refusal leaves styles and counts as
// they were. Block copies and moves go to a registered implementation, which works back through
// ReserveCell, DetachCellStyle and AttachCellStyle.
IMPLEMENT_DYNAMIC(CGXStylePtrArray, CPtrArray)
IMPLEMENT_DYNAMIC(CGXStylePtrArrayPtrArray, CPtrArray)
IMPLEMENT_SERIAL(CGXData, CObject, 0)

namespace {

// MoveItems over a pointer array (nothing deleted).
void MovePointers(CPtrArray& a, INT_PTR from, INT_PTR n, INT_PTR dest) {
  INT_PTR size = a.GetSize();
  // When both positions lie past the end, only empty slots would change places. If just the source
  // lies past the end the move still runs, because empty lines put in front of stored ones push
  // those back.
  if (from == dest || n <= 0 || (from >= size && dest >= size)) return;
  // dest is where the block starts once the move is done. The new slots go in before the old ones
  // come out, so one of the two indexes has to be shifted by n. With a b c d e, from 1, n 2 and
  // dest 3, dest becomes 5, b and c are copied to slots 5 and 6, and removing slots 1 and 2 leaves
  // a d e b c.
  if (dest < from) from += n;
  else if (from < dest) dest += n;
  // A target past the end needs empty slots up to it: with 3 slots, moving slot 0 to 10 first
  // grows the array to 11.
  if (dest > a.GetSize()) a.SetSize(dest);
  a.InsertAt(dest, nullptr, n);
  // A block that runs past the stored slots is copied only as far as they go; the rest of its new
  // slots stay null.
  for (INT_PTR i = 0; i < n && from + i < a.GetSize(); ++i) a.SetAt(dest + i, a.GetAt(from + i));
  // Clipped for the same reason. The result is zero or negative when the whole source lay past the
  // end, and then there is nothing to take out.
  INT_PTR remove = std::min<INT_PTR>(n, a.GetSize() - from);
  if (remove > 0) a.RemoveAt(from, remove);
}

// Makes room for n slots without changing the array's contents, so that the
// steps that follow cannot fail half-way.  False when the array may not hold
// that many slots (more than an archive could read back) or the memory is not
// there.
bool Reserve(CPtrArray& a, uint64_t n) {
  if (n > GX_MAX_ARCHIVE_SLOTS) return false;
  INT_PTR old = a.GetSize();
  if (INT_PTR(n) <= old) return true;
  try {
    // Growing is the step that can run out of memory, so it is tried here while the contents are
    // still unchanged.
    a.SetSize(INT_PTR(n));
  } catch (CMemoryException* e) {
    // An MFC exception caught by pointer belongs to the catcher and has to be released this way.
    e->Delete();
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The length goes back to what it was, because callers compare indexes with GetSize. A later
  // SetSize or InsertAt within n slots then finds its memory in place.
  a.RemoveAt(old, INT_PTR(n) - old);  // keeps the memory
  return true;
}

// Reads the header shared by both array types, a schema word and the slot count. The count is
// checked before the caller sizes its array with it, so a damaged archive cannot ask for an
// unbounded allocation.
DWORD ReadSlots(CArchive& ar) {
  WORD schema;
  ar >> schema;
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
  DWORD n;
  ar >> n;
  if (n > GX_MAX_ARCHIVE_SLOTS) AfxThrowArchiveException(CArchiveException::genericException);
  return n;
}

// Reads the index in front of each stored entry. The end marker is tested before the range check,
// since it would otherwise be refused as an index that is too large.
DWORD ReadIndex(CArchive& ar, DWORD slots, bool& end) {
  DWORD index;
  ar >> index;
  end = index == 0xFFFFFFFFu;
  if (!end && index >= slots) AfxThrowArchiveException(CArchiveException::badIndex);
  return index;
}

}  // namespace

// ---------------------------------------------------------------------------
// CGXStylePtrArray

CGXStylePtrArray::CGXStylePtrArray(const CGXStylePtrArray& other) : CPtrArray() { *this = other; }

// Makes a deep copy: each style is cloned, so the two arrays never own the same object. Without
// the self-test, DeleteAll would destroy the source before it is copied.
CGXStylePtrArray& CGXStylePtrArray::operator=(const CGXStylePtrArray& other) {
  if (&other == this) return *this;
  DeleteAll();
  // Sizing first keeps the indexes equal to those of the other array, with null in the slots that
  // hold no style.
  SetSize(other.GetSize());
  for (INT_PTR i = 0; i < other.GetSize(); ++i)
    if (CGXStyle* s = other.GetStyle(i)) SetAt(i, s->Clone());
  return *this;
}

CGXStylePtrArray::~CGXStylePtrArray() { DeleteAll(); }

void CGXStylePtrArray::DeleteAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetStyle(i);
  RemoveAll();
}

// Deletes the styles as well as their slots, so later entries move down by the number removed. A
// range reaching past the end is clipped: with 5 slots, start 3 and n 10 removes slots 3 and 4.
void CGXStylePtrArray::DeleteItems(INT_PTR start, INT_PTR n) {
  if (start >= GetSize() || n <= 0) return;
  INT_PTR last = std::min(start + n - 1, GetSize() - 1);
  for (INT_PTR i = start; i <= last; ++i) delete GetStyle(i);
  RemoveAt(start, last - start + 1);
}

void CGXStylePtrArray::MoveItems(INT_PTR from, INT_PTR n, INT_PTR dest) { MovePointers(*this, from, n, dest); }

// Writes the array sparsely: the slot count, then an index and a style for each occupied slot,
// then an end marker. Loading relies on the same layout and replaces the present contents.
void CGXStylePtrArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << WORD(1) << DWORD(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (CGXStyle* s = GetStyle(i)) {
        ar << DWORD(i);
        ar.WriteObject(s);
      }
    ar << DWORD(0xFFFFFFFFu);
    return;
  }
  DeleteAll();
  DWORD slots = ReadSlots(ar);
  SetSize(slots);
  while (true) {
    bool end;
    DWORD index = ReadIndex(ar, slots, end);
    if (end) break;
    // The style is held here until it has a slot, so that it is freed if reading throws.
    std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CGXStyle)));
    delete GetStyle(index);  // a slot written twice keeps the later style
    SetAt(index, o.release());
  }
}

// ---------------------------------------------------------------------------
// CGXStylePtrArrayPtrArray

CGXStylePtrArrayPtrArray& CGXStylePtrArrayPtrArray::operator=(const CGXStylePtrArrayPtrArray& other) {
  if (&other == this) return *this;
  DeleteAll();
  SetSize(other.GetSize());
  for (INT_PTR i = 0; i < other.GetSize(); ++i)
    if (CGXStylePtrArray* r = other.GetRow(i)) SetAt(i, new CGXStylePtrArray(*r));
  return *this;
}

CGXStylePtrArrayPtrArray::~CGXStylePtrArrayPtrArray() { DeleteAll(); }

void CGXStylePtrArrayPtrArray::DeleteAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetRow(i);
  RemoveAll();
}

// Deleting a row array deletes the cell styles it owns, so whole rows go with their contents and
// the rows behind them move down.
void CGXStylePtrArrayPtrArray::DeleteItems(INT_PTR start, INT_PTR n) {
  if (start >= GetSize() || n <= 0) return;
  INT_PTR last = std::min(start + n - 1, GetSize() - 1);
  for (INT_PTR i = start; i <= last; ++i) delete GetRow(i);
  RemoveAt(start, last - start + 1);
}

void CGXStylePtrArrayPtrArray::MoveItems(INT_PTR from, INT_PTR n, INT_PTR dest) { MovePointers(*this, from, n, dest); }

// Same layout as in CGXStylePtrArray, except that each entry is a nested row with its own header
// and end marker.
void CGXStylePtrArrayPtrArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << WORD(1) << DWORD(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (CGXStylePtrArray* r = GetRow(i)) {
        ar << DWORD(i);
        r->Serialize(ar);
      }
    ar << DWORD(0xFFFFFFFFu);
    return;
  }
  DeleteAll();
  DWORD slots = ReadSlots(ar);
  SetSize(slots);
  while (true) {
    bool end;
    DWORD index = ReadIndex(ar, slots, end);
    if (end) break;
    // The row joins the array only after it has been read completely; if its Serialize throws, the
    // partly filled row is deleted here.
    auto row = std::make_unique<CGXStylePtrArray>();
    row->Serialize(ar);
    delete GetRow(index);
    SetAt(index, row.release());
  }
}

// ---------------------------------------------------------------------------
// CGXData

CGXData::~CGXData() { DeleteContents(); }

void CGXData::DeleteContents() {
  m_apRowStyles.DeleteAll();
  m_apColStyles.DeleteAll();
  m_apapCellStyles.DeleteAll();
}

CGXData& CGXData::operator=(const CGXData& other) {
  if (&other == this) return *this;
  m_nRows = other.m_nRows;
  m_nCols = other.m_nCols;
  m_apRowStyles = other.m_apRowStyles;
  m_apColStyles = other.m_apColStyles;
  m_apapCellStyles = other.m_apapCellStyles;
  return *this;
}

// Cells, row styles and column styles must be read in the order in which they are written, since
// nothing in the stream names the three parts.
void CGXData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << WORD(1) << DWORD(m_nRows) << DWORD(m_nCols);
    m_apapCellStyles.Serialize(ar);
    m_apRowStyles.Serialize(ar);
    m_apColStyles.Serialize(ar);
    return;
  }
  WORD schema;
  ar >> schema;
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
  DWORD rows, cols;
  ar >> rows >> cols;
  // The header is checked before DeleteContents, so an archive refused here leaves the present
  // contents alone.
  if (rows >= GX_MAX_COORD || cols >= GX_MAX_COORD) AfxThrowArchiveException(CArchiveException::genericException);
  DeleteContents();
  m_nRows = rows;
  m_nCols = cols;
  m_apapCellStyles.Serialize(ar);
  m_apRowStyles.Serialize(ar);
  m_apColStyles.Serialize(ar);
}

// Changes the count by removing or adding lines at the end: going from 10 rows to 7 removes rows 8
// to 10, and going from 7 to 10 inserts 3 rows at 8.
BOOL CGXData::SetRowCount(DWORD n) {
  if (n < m_nRows) return RemoveRows(n + 1, m_nRows);
  if (n > m_nRows) return InsertRows(m_nRows + 1, n - m_nRows);
  return TRUE;
}

BOOL CGXData::SetColCount(DWORD n) {
  if (n < m_nCols) return RemoveCols(n + 1, m_nCols);
  if (n > m_nCols) return InsertCols(m_nCols + 1, n - m_nCols);
  return TRUE;
}

BOOL CGXData::InsertRows(DWORD nRow, DWORD nCount) {
  // The sum is formed in 64 bits so that a large nCount cannot wrap round and pass the test.
  if (uint64_t(m_nRows) + nCount >= GX_MAX_COORD) return FALSE;
  // An array that ends before nRow has nothing to shift, so it is left short and only the row
  // count grows.
  bool inRowStyles = INT_PTR(nRow) < m_apRowStyles.GetSize();
  bool inCellRows = INT_PTR(nRow) < m_apapCellStyles.GetSize();
  // Both arrays get their room before either is changed. Otherwise a failure on the second would
  // leave row styles shifted against the cells.
  if ((inRowStyles && !Reserve(m_apRowStyles, uint64_t(m_apRowStyles.GetSize()) + nCount)) ||
      (inCellRows && !Reserve(m_apapCellStyles, uint64_t(m_apapCellStyles.GetSize()) + nCount)))
    return FALSE;
  if (inRowStyles) m_apRowStyles.InsertAt(nRow, nullptr, nCount);
  if (inCellRows) m_apapCellStyles.InsertAt(nRow, nullptr, nCount);
  m_nRows += nCount;
  return TRUE;
}

BOOL CGXData::InsertCols(DWORD nCol, DWORD nCount) {
  if (uint64_t(m_nCols) + nCount >= GX_MAX_COORD) return FALSE;
  // An array that ends at or before nCol counts as having room, because nothing will be inserted
  // into it.
  auto room = [&](CPtrArray& a) { return INT_PTR(nCol) >= a.GetSize() || Reserve(a, uint64_t(a.GetSize()) + nCount); };
  if (!room(m_apColStyles)) return FALSE;
  // This pass only reserves. The insertion is a second pass, so that a refusal in a late row
  // cannot leave earlier rows already shifted.
  for (INT_PTR r = 0; r < m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(r))
      if (!room(*row)) return FALSE;
  if (INT_PTR(nCol) < m_apColStyles.GetSize()) m_apColStyles.InsertAt(nCol, nullptr, nCount);
  for (INT_PTR r = 0; r < m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(r))
      if (INT_PTR(nCol) < row->GetSize()) row->InsertAt(nCol, nullptr, nCount);
  m_nCols += nCount;
  return TRUE;
}

BOOL CGXData::RemoveRows(DWORD nFrom, DWORD nTo) {
  // A range that starts beyond the last row, or is empty, counts as success with nothing done.
  if (nFrom > m_nRows || nTo < nFrom) return TRUE;
  m_apRowStyles.DeleteItems(nFrom, INT_PTR(nTo) - nFrom + 1);
  m_apapCellStyles.DeleteItems(nFrom, INT_PTR(nTo) - nFrom + 1);
  DWORD n = nTo - nFrom + 1;
  m_nRows = m_nRows > n ? m_nRows - n : 0;
  return TRUE;
}

BOOL CGXData::RemoveCols(DWORD nFrom, DWORD nTo) {
  if (nFrom > m_nCols || nTo < nFrom) return TRUE;
  m_apColStyles.DeleteItems(nFrom, INT_PTR(nTo) - nFrom + 1);
  // Each row has its own length, and DeleteItems clips the range to it.
  for (INT_PTR r = 0; r < m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(r)) row->DeleteItems(nFrom, INT_PTR(nTo) - nFrom + 1);
  DWORD n = nTo - nFrom + 1;
  m_nCols = m_nCols > n ? m_nCols - n : 0;
  return TRUE;
}

namespace {

// Room for MoveItems(from, n, dest): the array grows to dest when the block
// lands beyond its end, then by the n slots inserted before the old ones go.
bool RoomToMove(CPtrArray& a, DWORD from, uint64_t n, DWORD dest) {
  INT_PTR size = a.GetSize();
  // The same early exits as in MovePointers, so no memory is asked for when that function would do
  // nothing.
  if (from == dest || n == 0 || (INT_PTR(from) >= size && INT_PTR(dest) >= size)) return true;
  // Mirrors the largest size MovePointers reaches. With 3 slots, moving one slot from 0 to 10
  // gives 11 here and 12 after adding the inserted slot.
  uint64_t destAfter = dest > from ? uint64_t(dest) + n : dest;
  return Reserve(a, std::max<uint64_t>(uint64_t(size), destAfter) + n);
}

}  // namespace

// Moves rows nFrom to nTo so that the block starts at nDest afterwards. Row styles and cell rows
// have to make the same move to stay matched; the row count is not touched.
BOOL CGXData::MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (nTo < nFrom) return FALSE;
  uint64_t n = uint64_t(nTo) - nFrom + 1;
  if (!RoomToMove(m_apRowStyles, nFrom, n, nDest) || !RoomToMove(m_apapCellStyles, nFrom, n, nDest)) return FALSE;
  m_apRowStyles.MoveItems(nFrom, INT_PTR(nTo) - nFrom + 1, nDest);
  m_apapCellStyles.MoveItems(nFrom, INT_PTR(nTo) - nFrom + 1, nDest);
  return TRUE;
}

BOOL CGXData::MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (nTo < nFrom) return FALSE;
  uint64_t n = uint64_t(nTo) - nFrom + 1;
  if (!RoomToMove(m_apColStyles, nFrom, n, nDest)) return FALSE;
  // Every row is given its room before the column styles or any row move, so the columns cannot
  // end up moved in some rows only.
  for (INT_PTR r = 0; r < m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(r))
      if (!RoomToMove(*row, nFrom, n, nDest)) return FALSE;
  m_apColStyles.MoveItems(nFrom, INT_PTR(nTo) - nFrom + 1, nDest);
  for (INT_PTR r = 0; r < m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(r)) row->MoveItems(nFrom, INT_PTR(nTo) - nFrom + 1, nDest);
  return TRUE;
}

// The sorting itself is done by the registered implementation; without one the call answers FALSE
// and changes nothing.
BOOL CGXData::StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order) {
  CGXAbstractGridSortMoveDataImp* imp = GXGetDataImps().pSortMoveDataImp;
  return imp ? imp->StoreMoveDataRows(this, range, order) : FALSE;
}

BOOL CGXData::StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order) {
  CGXAbstractGridSortMoveDataImp* imp = GXGetDataImps().pSortMoveDataImp;
  return imp ? imp->StoreMoveDataCols(this, range, order) : FALSE;
}

namespace {

// Stores, merges or deletes the style at one slot of an array (room for the
// slot has been made).
void StoreInSlot(CGXStylePtrArray& a, DWORD index, const CGXStyle* pStyle, int mode) {
  CGXStyle* stored = a.GetStyle(index);
  if (!pStyle) {
    if (stored) {
      delete stored;
      a.SetAt(index, nullptr);
    }
    return;
  }
  // A style already there is changed in place, so pointers to it stay valid.
  if (stored) {
    stored->ChangeStyle(*pStyle, mode);
    return;
  }
  // Mode 3 only alters styles that exist and never creates one.
  if (mode == 3) return;
  // Reserve provides memory but not length, so the array is extended here just before the slot is
  // filled.
  if (INT_PTR(index) >= a.GetSize()) a.SetSize(INT_PTR(index) + 1);
  // The array stores its own clone; the caller keeps pStyle.
  a.SetAt(index, pStyle->Clone());
}

// Whether storing creates a new slot at index (which then needs room).
bool NeedsSlot(const CPtrArray* a, DWORD index, const CGXStyle* pStyle, int mode) {
  // Deleting never needs a new slot, so it cannot be refused for lack of room.
  if (!pStyle) return false;
  bool stored = a && INT_PTR(index) < a->GetSize() && a->GetAt(index);
  return !stored && mode != 3;
}

// Whether storing pStyle with the value type of a number: a value typed
// into the cell (type 1) that the number formatting reads as a number.  A
// style copied whole (mode 2: undo, pasted or restored cells) is stored as
// it is, so that a text that looks like a number stays a text.
bool ParsesAsNumber(const CGXStyle* pStyle, int mode) {
  if (mode == 2 || mode == 3 || !pStyle->Has(CGXStyle::incValue) || pStyle->GetValueType() == 1) return false;
  double d;
  CGXAbstractNumberFormattingImp* fmt = GXGetNumberFormattingImp();
  return fmt && fmt->ParseNumber(pStyle->GetValue(), d, nullptr, nullptr) != 0;
}
// The type is compared first, so other kinds of store do not pay for parsing the text.
inline bool IsNumberValue(const CGXStyle* pStyle, int mode, int nType) {
  return nType == 1 && ParsesAsNumber(pStyle, mode);
}

// A table refilled cell by cell walks its rows: the styles of the next cells
// and their values are fetched ahead, so that waiting for them overlaps this
// store instead of following it.
inline void FetchFollowingCells(const CGXStylePtrArray& row, DWORD nCol) {
  // The style object is fetched 16 cells ahead and its text 8 ahead, because the text's address
  // has to be read from the style. For column 5 these are columns 21 and 13; the style at 13 was
  // requested when column 5 - 8 positions earlier in the walk - came up, if the walk reached back
  // that far.
  if (const CGXStyle* s = row.GetStyle(INT_PTR(nCol) + 16)) __builtin_prefetch(s);
  if (const CGXStyle* s = row.GetStyle(INT_PTR(nCol) + 8)) {
    const char* value = s->GetValue().GetString();
    __builtin_prefetch(value - sizeof(quilex::CStringData));  // the text's header
    __builtin_prefetch(value);
  }
}

}  // namespace

BOOL CGXData::StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mode, int nType) {
  // Coordinates that would wrap the counts are refused; so is a style that
  // needs a slot the arrays cannot give (the store is then left unchanged).
  if (nRow >= GX_MAX_COORD || nCol >= GX_MAX_COORD) return FALSE;
  // Type -1 addresses a row or column style instead of a cell: a nonzero nRow selects that row's
  // style, and nRow 0 selects the style of column nCol.
  if (nType == -1) {
    CGXStylePtrArray& a = nRow != 0 ? m_apRowStyles : m_apColStyles;
    DWORD index = nRow != 0 ? nRow : nCol;
    if (NeedsSlot(&a, index, pStyle, mode) && !Reserve(a, uint64_t(index) + 1)) return FALSE;
    // The counts grow only after the last point of refusal. They also grow when nothing ends up
    // stored, as with a null pStyle.
    m_nRows = std::max(m_nRows, nRow);
    m_nCols = std::max(m_nCols, nCol);
    StoreInSlot(a, index, pStyle, mode);
    return TRUE;
  }
  CGXStylePtrArray* row = m_apapCellStyles.GetRow(nRow);
  // A style merged into a cell that holds one already (a table refilled
  // cell by cell) needs no room: the stored style takes it in place.
  if (CGXStyle* stored = row && pStyle ? row->GetStyle(nCol) : nullptr) {
    FetchFollowingCells(*row, nCol);
    m_nRows = std::max(m_nRows, nRow);
    m_nCols = std::max(m_nCols, nCol);
    const bool number = IsNumberValue(pStyle, mode, nType);
    stored->ChangeStyle(*pStyle, mode);
    // Set on the stored style after the merge, since pStyle is const and keeps the type it came
    // with.
    if (number) stored->SetValueType(1);
    return TRUE;
  }
  if (NeedsSlot(row, nCol, pStyle, mode)) {
    // The arrays are as long as their highest stored index requires.
    if (!Reserve(m_apapCellStyles, uint64_t(nRow) + 1) || (row && !Reserve(*row, uint64_t(nCol) + 1))) return FALSE;
    if (!row) {
      auto fresh = std::make_unique<CGXStylePtrArray>();
      if (!Reserve(*fresh, uint64_t(nCol) + 1)) return FALSE;
      // The array is lengthened while fresh still owns the new row; ownership passes on only once
      // the slot exists.
      if (INT_PTR(nRow) >= m_apapCellStyles.GetSize()) m_apapCellStyles.SetSize(INT_PTR(nRow) + 1);
      row = fresh.release();
      m_apapCellStyles.SetAt(nRow, row);
    }
  }
  m_nRows = std::max(m_nRows, nRow);
  m_nCols = std::max(m_nCols, nCol);
  if (!row) return TRUE;  // nothing stored there and nothing to store
  if (!pStyle) {
    StoreInSlot(*row, nCol, nullptr, mode);
    return TRUE;
  }
  const bool number = IsNumberValue(pStyle, mode, nType);
  StoreInSlot(*row, nCol, pStyle, mode);
  // Mode 3 leaves an empty cell empty, so there may be no stored style to mark.
  if (CGXStyle* stored = row->GetStyle(nCol); number && stored) stored->SetValueType(1);
  return TRUE;
}

BOOL CGXData::CopyCells(const CGXCellRange& range, DWORD nRow, DWORD nCol) {
  CGXAbstractDataCopyMoveCellsImp* imp = GXGetDataImps().pDataCopyMoveCellsImp;
  return imp ? imp->CopyCells(this, range.top, range.left, range.bottom, range.right, 0, nRow, nCol) : FALSE;
}

// pUndoInfo works both ways in the implementation: styles kept by an earlier move are put back
// from it, and with bCreateUndo it returns holding the styles this move overwrote. The last
// argument is ignored.
BOOL CGXData::MoveCells(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo, BOOL bCreateUndo, int) {
  CGXAbstractDataCopyMoveCellsImp* imp = GXGetDataImps().pDataCopyMoveCellsImp;
  return imp ? imp->MoveCells(this, range, nRow, nCol, pUndoInfo, bCreateUndo) : FALSE;
}

// Prepares a cell for AttachCellStyle. It may create an empty row object, but it changes neither
// the styles nor the row and column counts. Callers reserve all their cells first, so that the
// later attaching finds its memory ready.
BOOL CGXData::ReserveCell(DWORD nRow, DWORD nCol) {
  if (nRow >= GX_MAX_COORD || nCol >= GX_MAX_COORD) return FALSE;
  if (!Reserve(m_apapCellStyles, uint64_t(nRow) + 1)) return FALSE;
  CGXStylePtrArray* row = m_apapCellStyles.GetRow(nRow);
  if (!row) {
    auto fresh = std::make_unique<CGXStylePtrArray>();
    if (!Reserve(*fresh, uint64_t(nCol) + 1)) return FALSE;
    if (INT_PTR(nRow) >= m_apapCellStyles.GetSize()) m_apapCellStyles.SetSize(INT_PTR(nRow) + 1);
    m_apapCellStyles.SetAt(nRow, fresh.release());
    return TRUE;
  }
  return Reserve(*row, uint64_t(nCol) + 1) ? TRUE : FALSE;
}

// Takes ownership of pStyle and deletes the style it replaces, so pStyle must not be the one
// already in this cell. A null pStyle just clears the cell.
void CGXData::AttachCellStyle(DWORD nRow, DWORD nCol, CGXStyle* pStyle) {
  CGXStylePtrArray* row = m_apapCellStyles.GetRow(nRow);
  if (!row) {
    delete pStyle;  // ReserveCell was not asked (or refused): nothing to hold it
    return;
  }
  delete row->GetStyle(nCol);
  if (INT_PTR(nCol) >= row->GetSize()) {
    if (!pStyle) return;
    row->SetSize(INT_PTR(nCol) + 1);
  }
  row->SetAt(nCol, pStyle);
  if (pStyle) {
    m_nRows = std::max(m_nRows, nRow);
    m_nCols = std::max(m_nCols, nCol);
  }
}

// Hands the stored style to the caller, who must delete it or attach it again. The slot is set to
// null and not removed, so neighbours keep their columns and a walk over the row can detach as it
// goes.
CGXStyle* CGXData::DetachCellStyle(DWORD nRow, DWORD nCol) {
  CGXStylePtrArray* row = m_apapCellStyles.GetRow(nRow);
  CGXStyle* s = row ? row->GetStyle(nCol) : nullptr;
  if (s) row->SetAt(nCol, nullptr);
  return s;
}

// Answers FALSE and leaves style alone when the coordinates lie beyond the counts or nothing is
// stored there. Type -1 selects row and column styles as in StoreStyleRowCol.
BOOL CGXData::GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mode, int nType) {
  if (nRow > m_nRows || nCol > m_nCols) return FALSE;
  const CGXStyle* stored = nullptr;
  if (nType == -1) stored = nRow != 0 ? m_apRowStyles.GetStyle(nRow) : m_apColStyles.GetStyle(nCol);
  else if (CGXStylePtrArray* row = m_apapCellStyles.GetRow(nRow)) stored = row->GetStyle(nCol);
  if (!stored) return FALSE;
  // Mode 2 replaces the caller's style completely; other modes combine the stored one with what
  // the caller passed in.
  if (mode == 2) style = *stored;
  else style.ChangeStyle(*stored, mode);
  return TRUE;
}

// Looks for the first line between nFrom and nTo that has a style of its own, searching backwards
// when nFrom is greater. With bRows it tests row styles and the cells of column nLine, otherwise
// column styles and the cells of row nLine. nFound is set only when the answer is TRUE.
BOOL CGXData::FindOwnStyle(BOOL bRows, DWORD nLine, DWORD nFrom, DWORD nTo, DWORD& nFound) {
  // A derived class may supply styles that are not in these arrays, so its first line is reported
  // without a search.
  if (typeid(*this) != typeid(CGXData)) {
    nFound = nFrom;
    return TRUE;
  }
  // only the stored part of the tables is looked at: a column of a million
  // rows with nothing of their own costs nothing
  const CGXStylePtrArray* line = bRows ? nullptr : m_apapCellStyles.GetRow(nLine);
  const INT_PTR stored = bRows ? std::max(m_apapCellStyles.GetSize(), m_apRowStyles.GetSize())
                               : std::max(line ? line->GetSize() : 0, m_apColStyles.GetSize());
  auto own = [&](DWORD i) {
    if (bRows) {
      const CGXStylePtrArray* row = m_apapCellStyles.GetRow(i);
      return m_apRowStyles.GetStyle(i) || (row && row->GetStyle(nLine));
    }
    return m_apColStyles.GetStyle(i) || (line && line->GetStyle(i));
  };
  // Must come before the subtraction below, which has no valid last index for empty tables.
  if (stored == 0) return FALSE;
  const DWORD last = DWORD(stored - 1);
  if (nFrom <= nTo) {
    for (ULONGLONG i = nFrom; i <= std::min(nTo, last); ++i)
      if (own(DWORD(i))) return nFound = DWORD(i), TRUE;
  } else if (nTo <= last) {
    // The index starts one too high because the condition lowers it before the body runs. From 9
    // down to 2 with last 5 it starts at 6 and visits 5, 4, 3 and 2; the form also ends properly
    // when nTo is 0.
    for (ULONGLONG i = std::min(nFrom, last) + 1ull; i-- > nTo;)
      if (own(DWORD(i))) return nFound = DWORD(i), TRUE;
  }
  return FALSE;
}

// Null and repeated registrations are ignored, so a single UnregisterGrid is enough to remove a
// grid.
void CGXData::RegisterGrid(CGXDataGridLink* pGrid) {
  if (pGrid && std::find(m_grids.begin(), m_grids.end(), pGrid) == m_grids.end()) m_grids.push_back(pGrid);
}

void CGXData::UnregisterGrid(CGXDataGridLink* pGrid) {
  m_grids.erase(std::remove(m_grids.begin(), m_grids.end(), pGrid), m_grids.end());
}

BOOL CGXData::GetUpdateFlag(DWORD, DWORD) {
  m_styleScratch[0].SetIncludeValue(FALSE);
  return FALSE;
}
