// Cell ranges and range lists.
#include <grid/gxrange.h>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// CGXCellRange

CGXCellRange& CGXCellRange::SetRows(DWORD nFrom, DWORD nTo) {
  m_nType = rtRows;
  // The bounds may come in either order: SetRows(5, 3) stores 3 to 5. The columns are zeroed
  // because a row range isn't limited by them.
  top = std::min(nFrom, nTo);
  bottom = std::max(nFrom, nTo);
  left = right = 0;
  m_bValid = TRUE;
  return *this;
}

CGXCellRange& CGXCellRange::SetCols(DWORD nFrom, DWORD nTo) {
  m_nType = rtCols;
  left = std::min(nFrom, nTo);
  right = std::max(nFrom, nTo);
  top = bottom = 0;
  m_bValid = TRUE;
  return *this;
}

CGXCellRange& CGXCellRange::SetTable() {
  m_nType = rtTable;
  m_bValid = TRUE;
  return *this;
}

CGXCellRange& CGXCellRange::ExpandToCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) {
  // Fills in only the dimension the range left open, from the limits passed in. Rows 3 to 5
  // expanded with limits (1, 1, 10, 4) become the cells from row 3, column 1 to row 5, column 4. A
  // cell range keeps its coordinates, and the valid flag isn't touched.
  switch (m_nType) {
    case rtRows:
      left = nLeft;
      right = nRight;
      break;
    case rtCols:
      top = nTop;
      bottom = nBottom;
      break;
    case rtTable:
      top = nTop;
      left = nLeft;
      bottom = nBottom;
      right = nRight;
      break;
    default: break;
  }
  m_nType = rtCells;
  return *this;
}

BOOL CGXCellRange::IsCellInRange(DWORD nRow, DWORD nCol) const {
  if (!m_bValid) return FALSE;
  if (m_nType == rtTable) return TRUE;
  // A column range skips the row test and a row range skips the column test, so the zeros stored
  // in the unused dimension never exclude a cell. Both ends are inclusive.
  return (m_nType == rtCols || (top <= nRow && nRow <= bottom)) &&
         (m_nType == rtRows || (left <= nCol && nCol <= right));
}

BOOL CGXCellRange::IntersectRange(const CGXCellRange& a, const CGXCellRange& b) {
  // A table covers each cell, so intersecting with it leaves the other operand.
  if (a.m_nType == rtTable) {
    *this = b;
    m_bValid = TRUE;
    return TRUE;
  }
  if (b.m_nType == rtTable) {
    *this = a;
    m_bValid = TRUE;
    return TRUE;
  }
  // The result is built in a local because a or b may be this object; writing the fields directly
  // would change an operand that is still to be read.
  CGXCellRange r;
  // Whole rows and whole columns cross in a block of cells: rows 2 to 4 with columns 3 to 5 give
  // row 2, column 3 to row 4, column 5.
  if ((a.m_nType == rtRows && b.m_nType == rtCols) || (a.m_nType == rtCols && b.m_nType == rtRows)) {
    const CGXCellRange& rows = a.m_nType == rtRows ? a : b;
    const CGXCellRange& cols = a.m_nType == rtCols ? a : b;
    r.m_nType = rtCells;
    r.top = rows.top;
    r.bottom = rows.bottom;
    r.left = cols.left;
    r.right = cols.right;
    r.m_bValid = TRUE;
  } else if (a.m_nType == rtCols || b.m_nType == rtCols) {
    // The operand that isn't a column range supplies the rows; if both are columns, either will
    // do. Columns 2 to 6 with cells in rows 1 to 3, columns 5 to 9 give cells in rows 1 to 3,
    // columns 5 to 6.
    const CGXCellRange& other = b.m_nType != rtCols ? b : (a.m_nType != rtCols ? a : b);
    r.left = std::max(a.left, b.left);
    r.right = std::min(a.right, b.right);
    r.top = other.top;
    r.bottom = other.bottom;
    r.m_nType = (a.m_nType == rtCells || b.m_nType == rtCells) ? rtCells : rtCols;
    // Disjoint columns cross over: 2 to 3 with 5 to 6 gives left 5 and right 3, hence an invalid
    // range.
    r.m_bValid = r.right >= r.left;
  } else if (a.m_nType == rtRows || b.m_nType == rtRows) {
    // Mirrors the column case, with the other operand supplying the columns.
    const CGXCellRange& other = b.m_nType != rtRows ? b : (a.m_nType != rtRows ? a : b);
    r.top = std::max(a.top, b.top);
    r.bottom = std::min(a.bottom, b.bottom);
    r.left = other.left;
    r.right = other.right;
    r.m_nType = (a.m_nType == rtCells || b.m_nType == rtCells) ? rtCells : rtRows;
    r.m_bValid = r.bottom >= r.top;
  } else {
    r.m_nType = rtCells;
    r.top = std::max(a.top, b.top);
    r.left = std::max(a.left, b.left);
    r.bottom = std::min(a.bottom, b.bottom);
    r.right = std::min(a.right, b.right);
    // Ranges that share just one edge row or column still intersect, since the bounds are
    // inclusive.
    r.m_bValid = r.left <= r.right && r.top <= r.bottom;
  }
  *this = r;
  return m_bValid;
}

BOOL CGXCellRange::UnionRange(const CGXCellRange& a, const CGXCellRange& b) {
  // The result is one enclosing range, not an exact union, so it can cover cells that neither
  // operand holds. Columns 2 to 3 with cells in columns 5 to 6 become columns 2 to 6, including 4.
  // Rows combined with columns can only be enclosed by the whole table.
  if (a.m_nType == rtTable || b.m_nType == rtTable || (a.m_nType == rtRows && b.m_nType == rtCols) ||
      (a.m_nType == rtCols && b.m_nType == rtRows)) {
    SetTable();
  } else if (a.m_nType == rtCols || b.m_nType == rtCols) {
    SetCols(std::min(a.left, b.left), std::max(a.right, b.right));
  } else if (a.m_nType == rtRows || b.m_nType == rtRows) {
    SetRows(std::min(a.top, b.top), std::max(a.bottom, b.bottom));
  } else {
    SetCells(std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
             std::max(a.right, b.right));
  }
  return m_bValid;
}

CArchive& operator<<(CArchive& ar, const CGXCellRange& r) {
  // The order and the widths, four DWORDs and then two BYTEs, are the stored format; operator>>
  // has to match them exactly.
  return ar << DWORD(r.top) << DWORD(r.left) << DWORD(r.bottom) << DWORD(r.right) << BYTE(r.m_nType)
            << BYTE(r.m_bValid);
}

CArchive& operator>>(CArchive& ar, CGXCellRange& r) {
  DWORD top, left, bottom, right;
  BYTE type, valid;
  // Reading into locals first means that an archive exception part way through leaves r unchanged.
  ar >> top >> left >> bottom >> right >> type >> valid;
  r.top = top;
  r.left = left;
  r.bottom = bottom;
  r.right = right;
  r.m_nType = type;
  r.m_bValid = valid;
  return ar;
}

// ---------------------------------------------------------------------------
// CGXRangeList

IMPLEMENT_SERIAL(CGXRangeList, CPtrList, 1)

CGXRangeList::~CGXRangeList() { DeleteAll(); }

void CGXRangeList::DeleteAll() {
  // The list owns its ranges, but CPtrList::RemoveAll frees only the nodes, so the objects are
  // deleted first.
  for (POSITION pos = GetHeadPosition(); pos;) delete static_cast<CGXCellRange*>(GetNext(pos));
  RemoveAll();
}

void CGXRangeList::DeleteAt(POSITION pos) {
  if (!pos) AfxThrowInvalidArgException();
  delete static_cast<CGXCellRange*>(GetAt(pos));
  RemoveAt(pos);
}

void CGXRangeList::RemoveInvalidRanges() {
  for (POSITION pos = GetHeadPosition(); pos;) {
    // GetNext moves pos on before the node is removed; cur keeps the position to delete, and pos
    // remains usable.
    POSITION cur = pos;
    CGXCellRange* r = static_cast<CGXCellRange*>(GetNext(pos));
    if (!r->m_bValid) DeleteAt(cur);
  }
}

POSITION CGXRangeList::FindRange(DWORD nRow, DWORD nCol) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    POSITION cur = pos;
    const CGXCellRange* r = static_cast<const CGXCellRange*>(GetNext(pos));
    // Invalid ranges never match, because IsCellInRange rejects them. With overlapping ranges the
    // first in list order wins.
    if (r->IsCellInRange(nRow, nCol)) return cur;
  }
  return nullptr;
}

BOOL CGXRangeList::IsCellInList(DWORD nRow, DWORD nCol, POSITION posExclude) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    POSITION cur = pos;
    const CGXCellRange* r = static_cast<const CGXCellRange*>(GetNext(pos));
    // posExclude lets a caller ask whether some range other than a given one covers the cell. Null
    // excludes nothing, as cur is never null inside the loop.
    if (cur != posExclude && r->IsCellInRange(nRow, nCol)) return TRUE;
  }
  return FALSE;
}

BOOL CGXRangeList::IsAnyCellInRow(DWORD nRow) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    const CGXCellRange* r = static_cast<const CGXCellRange*>(GetNext(pos));
    // Validity must be tested here because the checks below read the type and bounds directly
    // instead of going through IsCellInRange.
    if (!r->m_bValid) continue;
    // Whole columns and the table reach into each row, so their row bounds aren't consulted.
    if (r->m_nType == CGXCellRange::rtCols || r->m_nType == CGXCellRange::rtTable) return TRUE;
    if (r->top <= nRow && nRow <= r->bottom) return TRUE;
  }
  return FALSE;
}

BOOL CGXRangeList::IsAnyCellInCol(DWORD nCol) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    const CGXCellRange* r = static_cast<const CGXCellRange*>(GetNext(pos));
    if (!r->m_bValid) continue;
    if (r->m_nType == CGXCellRange::rtRows || r->m_nType == CGXCellRange::rtTable) return TRUE;
    if (r->left <= nCol && nCol <= r->right) return TRUE;
  }
  return FALSE;
}

namespace {

// A closed interval of row or column indexes; start and end both belong to it.
struct Span {
  DWORD start, end;
};

bool Within(DWORD v, const Span& s) { return s.start <= v && v <= s.end; }

void MergeSpan(std::vector<Span>& spans, Span s) {
  // Keeps spans sorted by start. Only the first overlapping entry is widened, so it may then run
  // into later ones: adding 2 to 7 to {1 to 3, 6 to 8} leaves {1 to 7, 6 to 8}. The joining pass
  // in SpanArray resolves that.
  for (size_t i = 0; i < spans.size(); ++i) {
    Span& e = spans[i];
    // Testing the ends both ways round also catches the case where one span lies wholly inside the
    // other.
    bool overlap = Within(e.start, s) || Within(e.end, s) || Within(s.start, e) || Within(s.end, e);
    if (overlap) {
      e.start = std::min(e.start, s.start);
      e.end = std::max(e.end, s.end);
      return;
    }
    if (e.start > s.start) {
      spans.insert(spans.begin() + long(i), s);
      return;
    }
  }
  spans.push_back(s);
}

BOOL SpanArray(const CGXRangeList& list, bool rows, DWORD nCount, CDWordArray& starts, CDWordArray& ends,
               BOOL bWholeOnly) {
  // The output arrays are emptied even when the function goes on to return FALSE.
  starts.RemoveAll();
  ends.RemoveAll();
  std::vector<Span> spans;
  bool any = false;
  int whole = rows ? CGXCellRange::rtRows : CGXCellRange::rtCols;
  int other = rows ? CGXCellRange::rtCols : CGXCellRange::rtRows;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    const CGXCellRange* r = static_cast<const CGXCellRange*>(list.GetNext(pos));
    if (!r->m_bValid) continue;
    // With bWholeOnly, blocks of cells and ranges along the other axis don't count; only whole
    // rows (or columns) and the table do.
    if (bWholeOnly && r->m_nType != whole && r->m_nType != CGXCellRange::rtTable) continue;
    DWORD a = rows ? r->top : r->left;
    DWORD b = rows ? r->bottom : r->right;
    // A range along the other axis has no end on this one, so it is taken up to nCount: a range
    // made by SetCols, asked for rows with a count of 10, yields 0 to 10.
    if (r->m_nType == other || r->m_nType == CGXCellRange::rtTable) b = nCount;
    MergeSpan(spans, Span{a, b});
    any = true;
  }
  if (!any) return FALSE;
  for (size_t i = 1; i < spans.size();) {
    // Adjacent spans join too: 1 to 3 and 4 to 6 become 1 to 6. The sum is widened to 64 bits
    // because an end at the DWORD maximum would wrap to 0. After an erase i stays put, as the
    // grown span may reach the next one as well.
    if (uint64_t(spans[i - 1].end) + 1 >= spans[i].start) {
      spans[i - 1].end = std::max(spans[i - 1].end, spans[i].end);
      spans.erase(spans.begin() + long(i));
    } else {
      ++i;
    }
  }
  for (const Span& s : spans) {
    starts.Add(s.start);
    ends.Add(s.end);
  }
  return TRUE;
}

void InsertAt(CGXRangeList& list, bool rows, DWORD nIndex, DWORD nCount) {
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGXCellRange* r = static_cast<CGXCellRange*>(list.GetNext(pos));
    DWORD& a = rows ? r->top : r->left;
    DWORD& b = rows ? r->bottom : r->right;
    // Each end moves on its own, so an insertion inside a range stretches it. Inserting 2 rows at
    // 4 turns 3 to 5 into 3 to 7; at 3 the whole range moves to 5 to 7; at 6 it stays as it is.
    if (a >= nIndex) a += nCount;
    if (b >= nIndex) b += nCount;
  }
}

void RemoveSpan(CGXRangeList& list, bool rows, DWORD nFrom, DWORD nTo, DWORD nCount) {
  DWORD n = nTo - nFrom + 1;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGXCellRange* r = static_cast<CGXCellRange*>(list.GetNext(pos));
    if (!r->m_bValid) continue;
    DWORD& a = rows ? r->top : r->left;
    DWORD& b = rows ? r->bottom : r->right;
    if (nFrom <= a && b <= nTo) {
      // A range that disappears entirely is only marked invalid; it stays in the list until
      // RemoveInvalidRanges or a store drops it.
      r->m_bValid = FALSE;
      b = std::min(b, nCount);
      continue;
    }
    // An end inside the removed span is pulled to its edge, and an end behind it moves up by n.
    // Removing 3 to 5 turns 4 to 9 into 3 to 6, 1 to 4 into 1 to 2, and 8 to 9 into 5 to 6.
    if (a >= nFrom) a = std::max(nFrom, std::max(nTo, a) - n);
    if (b >= nFrom) b = std::max(nTo, b) - n;
    r->m_bValid = b >= a;
    b = std::min(b, nCount);
  }
}

void MoveSpan(CGXRangeList& list, bool rows, DWORD nFrom, DWORD nTo, DWORD nDest, DWORD nCount) {
  int64_t n = int64_t(nTo) - nFrom + 1;
  // nDest is where the first moved index ends up. In a move towards higher indexes, end is one
  // past the block's new place: moving 2 to 3 to 5 gives n = 2 and end = 7.
  int64_t end = nDest > nFrom ? int64_t(nDest) + n : int64_t(nDest);
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGXCellRange* r = static_cast<CGXCellRange*>(list.GetNext(pos));
    DWORD& a = rows ? r->top : r->left;
    DWORD& b = rows ? r->bottom : r->right;
    int64_t t = a, shift = 0;
    // The range's start alone picks the shift and both ends take it, so the length is kept. For 2
    // to 3 moved to 5, a start at 2 shifts by 7 - 2 - 2 = 3 to 5, while a start at 5 or 6 drops by
    // 2 to fill the gap. Moving 5 to 6 back to 2 shifts a start at 3 up by 2. Signed 64-bit values
    // allow the negative shifts.
    if (nFrom <= t && t <= nTo && int64_t(nTo) < end) shift = end - n - nFrom;
    else if (nFrom <= t && t <= nTo && end < int64_t(nFrom)) shift = end - nFrom;
    else if (int64_t(nTo) < t && t < end) shift = -n;
    else if (end <= t && t < int64_t(nFrom)) shift = n;
    a = DWORD(int64_t(a) + shift);
    b = DWORD(int64_t(b) + shift);
    b = std::min(b, nCount);
  }
}

}  // namespace

BOOL CGXRangeList::GetRowArray(DWORD nRowCount, CDWordArray& awTop, CDWordArray& awBottom, BOOL bWholeRowsOnly) const {
  return SpanArray(*this, true, nRowCount, awTop, awBottom, bWholeRowsOnly);
}

BOOL CGXRangeList::GetColArray(DWORD nColCount, CDWordArray& awLeft, CDWordArray& awRight, BOOL bWholeColsOnly) const {
  return SpanArray(*this, false, nColCount, awLeft, awRight, bWholeColsOnly);
}

void CGXRangeList::InsertRows(DWORD nRow, DWORD nCount) { InsertAt(*this, true, nRow, nCount); }
void CGXRangeList::InsertCols(DWORD nCol, DWORD nCount) { InsertAt(*this, false, nCol, nCount); }
void CGXRangeList::RemoveRows(DWORD nFrom, DWORD nTo, DWORD nRowCount) {
  RemoveSpan(*this, true, nFrom, nTo, nRowCount);
}
void CGXRangeList::RemoveCols(DWORD nFrom, DWORD nTo, DWORD nColCount) {
  RemoveSpan(*this, false, nFrom, nTo, nColCount);
}
void CGXRangeList::MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, DWORD nRowCount) {
  MoveSpan(*this, true, nFrom, nTo, nDest, nRowCount);
}
void CGXRangeList::MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, DWORD nColCount) {
  MoveSpan(*this, false, nFrom, nTo, nDest, nColCount);
}

CGXRangeList& CGXRangeList::operator=(const CGXRangeList& other) {
  // Without this test DeleteAll would empty the source of a self-assignment.
  if (&other == this) return *this;
  DeleteAll();
  for (POSITION pos = other.GetHeadPosition(); pos;) {
    const CGXCellRange* r = static_cast<const CGXCellRange*>(other.GetNext(pos));
    // Each range is copied into a new object, since both lists delete what they hold. Invalid
    // ranges are left behind.
    if (r->m_bValid) AddHead(new CGXCellRange(*r));
  }
  return *this;
}

void CGXRangeList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Invalid ranges go first, so the count written next matches the ranges that follow. Storing
    // therefore modifies the list.
    RemoveInvalidRanges();
    ar << WORD(1) << DWORD(GetCount());
    for (POSITION pos = GetHeadPosition(); pos;) ar << *static_cast<const CGXCellRange*>(GetNext(pos));
    return;
  }
  WORD schema;
  ar >> schema;
  // The first word is the format number, and anything but the value written when storing is
  // refused before a range is read.
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
  int32_t count;
  ar >> count;
  for (int32_t i = 0; i < count; ++i) {
    CGXCellRange r;
    ar >> r;  // throws at the end of the data, before anything is allocated
    AddTail(new CGXCellRange(r));
  }
}
