// Cell ranges and range lists: rectangles of cells, whole rows, whole columns
// or the whole table, and ordered lists of them.
#pragma once

#include <platform/core.h>

// Describes a range as a type tag, four DWORD bounds and a valid flag, and keeps ordered lists of
// such ranges by pointer. A default-built range has zero bounds and is not valid until a setter
// fills it. The inline setters return the range itself, so calls chain. The list stores its
// entries as untyped pointers and casts them back on access, so nothing but ranges may be put into
// it.
class CGXCellRange {
 public:
  enum { rtCells = 0, rtRows = 1, rtCols = 2, rtTable = 3 };

  CGXCellRange() = default;
  CGXCellRange(const CGXCellRange&) = default;
  CGXCellRange& operator=(const CGXCellRange&) = default;
  // A null pointer is accepted and leaves the default, invalid range.
  explicit CGXCellRange(const CGXCellRange* p) {
    if (p) *this = *p;
  }
  CGXCellRange(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) { SetCells(nTop, nLeft, nBottom, nRight); }
  CGXCellRange(DWORD nRow, DWORD nCol) { SetCell(nRow, nCol); }

  // The type and the valid flag count too: a rows range and a cells range with equal bounds
  // differ.
  bool operator==(const CGXCellRange& o) const {
    return m_nType == o.m_nType && top == o.top && left == o.left && bottom == o.bottom && right == o.right &&
           m_bValid == o.m_bValid;
  }
  bool operator!=(const CGXCellRange& o) const { return !(*this == o); }

  CGXCellRange& SetCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) {
    m_nType = rtCells;
    // Opposite corners may come in either order, as each bound is picked from the arguments:
    // SetCells(5, 4, 2, 7) stores top 2, left 4, bottom 5, right 7.
    top = nTop < nBottom ? nTop : nBottom;
    bottom = nTop < nBottom ? nBottom : nTop;
    left = nLeft < nRight ? nLeft : nRight;
    right = nLeft < nRight ? nRight : nLeft;
    m_bValid = TRUE;
    return *this;
  }
  CGXCellRange& SetCell(DWORD nRow, DWORD nCol) { return SetCells(nRow, nCol, nRow, nCol); }
  CGXCellRange& SetRows(DWORD nFrom, DWORD nTo);
  CGXCellRange& SetCols(DWORD nFrom, DWORD nTo);
  CGXCellRange& SetTable();
  CGXCellRange& ExpandToCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight);

  BOOL IsValid() const { return m_bValid != 0; }
  // The type tests ignore the valid flag: a default-built range answers TRUE here, so ask IsValid
  // as well.
  BOOL IsCells() const { return m_nType == rtCells; }
  BOOL IsRows() const { return m_nType == rtRows; }
  BOOL IsCols() const { return m_nType == rtCols; }
  BOOL IsTable() const { return m_nType == rtTable; }
  BOOL IsCellInRange(DWORD nRow, DWORD nCol) const;
  BOOL IntersectRange(const CGXCellRange& a, const CGXCellRange& b);
  BOOL UnionRange(const CGXCellRange& a, const CGXCellRange& b);

  int m_nType = rtCells;
  DWORD top = 0;
  DWORD left = 0;
  DWORD bottom = 0;
  DWORD right = 0;
  BOOL m_bValid = FALSE;
};

// The range record: top, left, bottom, right (DWORDs), type and valid flag (BYTEs).
CArchive& operator<<(CArchive& ar, const CGXCellRange& r);
CArchive& operator>>(CArchive& ar, CGXCellRange& r);

class CGXRangeList : public CPtrList {
  DECLARE_SERIAL(CGXRangeList)
 public:
  CGXRangeList() : CPtrList(10) {}
  ~CGXRangeList() override;
  void Serialize(CArchive& ar) override;
  virtual CGXRangeList& operator=(const CGXRangeList& other);

  // Hands out the stored range, not a copy, so a change through the pointer changes the list's
  // entry, even on a const list.
  CGXCellRange* GetRange(POSITION pos) const {
    return static_cast<CGXCellRange*>(const_cast<CGXRangeList*>(this)->GetAt(pos));
  }
  // Stores a heap copy, so the caller's range may go away. CPtrList frees only its own nodes: its
  // plain RemoveAt or RemoveAll would leak the range.
  POSITION AddRange(const CGXCellRange& r) { return AddTail(new CGXCellRange(r)); }

  void DeleteAll();
  void DeleteAt(POSITION pos);
  void RemoveInvalidRanges();
  POSITION FindRange(DWORD nRow, DWORD nCol) const;
  BOOL IsCellInList(DWORD nRow, DWORD nCol, POSITION posExclude = nullptr) const;
  BOOL IsAnyCellInRow(DWORD nRow) const;
  BOOL IsAnyCellInCol(DWORD nCol) const;
  BOOL GetRowArray(DWORD nRowCount, CDWordArray& awTop, CDWordArray& awBottom, BOOL bWholeRowsOnly) const;
  BOOL GetColArray(DWORD nColCount, CDWordArray& awLeft, CDWordArray& awRight, BOOL bWholeColsOnly) const;
  void InsertRows(DWORD nRow, DWORD nCount);
  void InsertCols(DWORD nCol, DWORD nCount);
  void RemoveRows(DWORD nFrom, DWORD nTo, DWORD nRowCount);
  void RemoveCols(DWORD nFrom, DWORD nTo, DWORD nColCount);
  void MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, DWORD nRowCount);
  void MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, DWORD nColCount);
};
