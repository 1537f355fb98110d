// Caches of floating and merged cells: span-cell pools (for every cell the
// horizontal and vertical span it belongs to) and delayed-range pools (the
// ranges whose spans must be worked out again, evaluated lazily for the part
// of the grid about to be drawn), with their application-wide factories.
#pragma once

#include <grid/gximps.h>
#include <grid/gxrange.h>
#include <platform/core.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// Owned arrays of DWORDs by index (an element may be null).
class CGXDWordArrayPtrArray : public CPtrArray {
  DECLARE_DYNAMIC(CGXDWordArrayPtrArray)
 public:
  CGXDWordArrayPtrArray() = default;
  CGXDWordArrayPtrArray(const CGXDWordArrayPtrArray&) = delete;
  ~CGXDWordArrayPtrArray() override;
  void Serialize(CArchive& ar) override;
  virtual CGXDWordArrayPtrArray& operator=(const CGXDWordArrayPtrArray& other);
  CDWordArray* GetArray(INT_PTR i) const { return i < GetSize() ? static_cast<CDWordArray*>(GetAt(i)) : nullptr; }
  // the array of index i, made (and the outer array grown) when missing
  CDWordArray* NeedArray(INT_PTR i);
};
// Deletes every element array and empties the array.
void DeleteAllPtrArrayItems(CGXDWordArrayPtrArray& array);

class CGXSpanCellPool : public CObject {
  DECLARE_SERIAL(CGXSpanCellPool)
 public:
  static constexpr DWORD kNoSpan = 0xFFFFFFFF;
  // Spans and arrays stay within what a grid can show: a span reaching past
  // the last index or longer than the largest extent (a corrupt archive, a
  // whole-column range) is refused like a failed allocation.
  static constexpr DWORD kMaxIndex = 1u << 24;
  static constexpr DWORD kMaxExtent = 1u << 20;
  // Whether the pool keeps a span over the cells: a span down one column
  // (a merged area) is kept as its ends, whatever its length, within the
  // rows a grid can hold; one that spans columns within the limits above.
  static BOOL CanHold(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight);
  CGXSpanCellPool() = default;
  CGXSpanCellPool(const CGXSpanCellPool&) = delete;
  void Serialize(CArchive& ar) override;
  // the spans of a cell into range's left/right (horizontal) and top/bottom
  // (vertical); 1 when it lies in either
  virtual BOOL GetSpanCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range);
  // records (bSet) or removes a span; 1 when anything changed
  virtual BOOL SetSpanCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bSet);
  virtual void InsertRows(DWORD nRow, DWORD nCount);
  virtual void RemoveRows(DWORD nFrom, DWORD nTo);
  virtual void MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest);
  virtual void InsertCols(DWORD nCol, DWORD nCount);
  virtual void RemoveCols(DWORD nFrom, DWORD nTo);
  virtual void MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest);
  virtual CGXSpanCellPool& operator=(const CGXSpanCellPool& other);
  void RemoveAll();
  // The vertical spans through the cells of the range are cut there: their
  // parts above and below the range stay (a part of one cell is none).
  // fn(range) is told the cells from the cut's row above to its row below
  // within each span cut.
  template <class Fn>
  void CutVertSpans(const CGXCellRange& range, Fn fn);

  // (changed through the pool's calls only: it remembers runs found in them)
  CGXDWordArrayPtrArray m_awVertSpans;  // the archive's form of the vertical spans (kept as m_vert)
  CGXDWordArrayPtrArray m_awHorzSpans;  // by row: the left column of each column's span

 private:
  // The run of an element array last found or written in it: its cells
  // from..end hold value, the cell after end does not.  A lookup inside it
  // and a span that grows or shrinks it cost what changes, where walking a
  // run costs its length (a column merged over a million rows is looked up
  // and grown row by row, and a row shown looks its area up again).
  struct Run {
    DWORD from, end, value;
  };
  // d: 0 the horizontal arrays (by row), 1 the vertical ones (by column)
  BOOL FindRun(int d, DWORD j, DWORD i, DWORD& first, DWORD& last);
  BOOL WriteRun(int d, DWORD j, CDWordArray& a, DWORD first, DWORD last, BOOL bSet);
  // rows or columns inserted, removed or moved, a copy or a read: every run forgotten
  void ForgetRuns();
  std::unordered_map<DWORD, Run> m_runs[2];
  // the vertical spans by column, as top row -> bottom row (spans of two
  // rows or more, disjoint): a column merged over millions of rows is one
  // entry, looked up, grown and cut at the cost of a search
  using Spans = std::map<DWORD, DWORD>;
  std::map<DWORD, Spans> m_vert;
  static Spans::iterator SpanThrough(Spans& spans, DWORD nRow);
  BOOL WriteVert(DWORD nCol, DWORD first, DWORD last, BOOL bSet);
  // rows from..to taken out of the spans of column nCol: for a span written
  // over them (the part above of a span it starts inside stays), for a cut
  // (the parts above and below stay; pCut is told the cells from the row
  // above to the row below), or for rows removed (the rows below close up)
  enum class VertCut { Write, Cut, Remove };
  void CutVert(Spans& spans, DWORD from, DWORD to, VertCut how, std::vector<CGXCellRange>* pCut, DWORD nCol);
};

template <class Fn>
void CGXSpanCellPool::CutVertSpans(const CGXCellRange& range, Fn fn) {
  std::vector<CGXCellRange> cut;
  for (auto it = m_vert.lower_bound(range.left); it != m_vert.end() && it->first <= range.right; ++it)
    CutVert(it->second, range.top, range.bottom, VertCut::Cut, &cut, it->first);
  for (const CGXCellRange& r : cut) fn(r);
}

class CGXGridParam;

// fn applied to each of the parameter object's pools of merged areas: the
// areas found so far follow the rows and columns that are inserted, removed
// or moved, so that no area stays over the cells that now stand where it
// was (the cells beside a change are worked out again as they show).
void MoveMergedAreas(CGXGridParam* pParam, const std::function<void(CGXSpanCellPool&)>& fn);

class CGXDelayedRange : public CObject {
  DECLARE_SERIAL(CGXDelayedRange)
 public:
  CGXDelayedRange() = default;
  CGXDelayedRange(const CGXDelayedRange&) = delete;
  void Serialize(CArchive& ar) override;
  virtual void Copy(const CGXDelayedRange& other);
  // records rows top..bottom of `rows` as evaluated; 0 when they all were
  // (rows is trimmed to what was not)
  BOOL AddEvaluatedRows(CGXCellRange& rows);
  void SetEvaluated();
  CGXCellRange m_range;
  CDWordArray m_awEnd, m_awStart;  // evaluated row intervals, sorted, disjoint
  BOOL m_bEvaluated = FALSE;
};

class CGXDelayedRangePool : public CObject {
  DECLARE_SERIAL(CGXDelayedRangePool)
 public:
  CGXDelayedRangePool() = default;
  CGXDelayedRangePool(const CGXDelayedRangePool&) = delete;
  ~CGXDelayedRangePool() override;
  void Serialize(CArchive& ar) override;
  virtual CGXDelayedRangePool& operator=(const CGXDelayedRangePool& other);
  void AddRange(const CGXCellRange& range);
  void LimitRows(DWORD nMax);
  void LimitCols(DWORD nMax);
  // for each row of the range, the first and last column to evaluate now;
  // 0 when nothing in the range is pending
  BOOL GetPendingColSpans(const CGXCellRange& range, CDWordArray& awFirst, CDWordArray& awLast);
  void SplitRanges(const CGXCellRange& range);
  void RemoveEvaluated();
  void RemoveAll();
  INT_PTR GetCount() const { return m_ranges.GetSize(); }
  CGXDelayedRange* GetAt(INT_PTR i) const { return static_cast<CGXDelayedRange*>(m_ranges.GetAt(i)); }
  CObArray m_ranges;
};

// The application-wide factories (the data layer's interfaces: pools are
// CObjects there).
class CGXSpanCellPoolImp : public CGXAbstractSpanCellPoolImp {
 public:
  CObject* CloneSpanCellPool(const CObject* pOther) override;
  CObject* CreateSpanCellPool() override { return new CGXSpanCellPool; }
  void CopySpanCellPool(CObject* pPool, const CObject* pOther) override;
  void ResetSpanCellPool(CObject* pPool) override;
  // the structural changes of a pool (nothing for a null pool)
  void InsertRows(CGXSpanCellPool* p, DWORD a, DWORD n) {
    if (p) p->InsertRows(a, n);
  }
  void RemoveRows(CGXSpanCellPool* p, DWORD a, DWORD b) {
    if (p) p->RemoveRows(a, b);
  }
  void MoveRows(CGXSpanCellPool* p, DWORD a, DWORD b, DWORD d) {
    if (p) p->MoveRows(a, b, d);
  }
  void InsertCols(CGXSpanCellPool* p, DWORD a, DWORD n) {
    if (p) p->InsertCols(a, n);
  }
  void RemoveCols(CGXSpanCellPool* p, DWORD a, DWORD b) {
    if (p) p->RemoveCols(a, b);
  }
  void MoveCols(CGXSpanCellPool* p, DWORD a, DWORD b, DWORD d) {
    if (p) p->MoveCols(a, b, d);
  }
};
class CGXDelayedRangePoolImp : public CGXAbstractDelayedRangePoolImp {
 public:
  CObject* CloneDelayedRangePool(const CObject* pOther) override;
  CObject* CreateDelayedRangePool() override { return new CGXDelayedRangePool; }
  void CopyDelayedRangePool(CObject* pPool, const CObject* pOther) override;
  // empties the pool and makes the whole table pending
  void ResetDelayedRangePool(CObject* pPool) override;
};
// Install the factories once (the data layer owns them).
void EnableSpanCellPool();
void EnableDelayedRangePool();
void EnableCoveredCellPool();
void EnableLongOperation();
