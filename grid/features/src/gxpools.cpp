// Span-cell pools and delayed-range pools.
#include <grid/gxparam.h>
#include <grid/gxpools.h>

#include <algorithm>
#include <memory>
#include <vector>

// Keeps track of which cells a wider or taller cell covers, and of which rectangles of cells are
// still to be worked out. Horizontal spans sit in one DWORD array per row, each covered cell
// holding its span's first column; vertical spans sit in m_vert as first and last rows by column.
// FindRun and WriteRun share the runs remembered in m_runs, so code that changes the arrays in
// another way calls ForgetRuns first. Delayed ranges enter through AddRange and are used up by
// GetPendingColSpans, which records the rows it hands out and drops finished ranges.
IMPLEMENT_DYNAMIC(CGXDWordArrayPtrArray, CPtrArray)
IMPLEMENT_SERIAL(CGXSpanCellPool, CObject, 1)
IMPLEMENT_SERIAL(CGXDelayedRange, CObject, 1)
IMPLEMENT_SERIAL(CGXDelayedRangePool, CObject, 1)

namespace {

constexpr DWORD kNoSpan = CGXSpanCellPool::kNoSpan;
constexpr DWORD kMaxIndex = CGXSpanCellPool::kMaxIndex;
constexpr DWORD kMaxExtent = CGXSpanCellPool::kMaxExtent;

// A missing array and an index past the end both read as "no span", so arrays need only be as long
// as their last span.
DWORD At(const CDWordArray* a, DWORD i) { return a && (INT_PTR)i < a->GetSize() ? a->GetAt(i) : kNoSpan; }

// Pads the array with "no span" up to (excluding) index n.
void PadTo(CDWordArray& a, DWORD n) {
  INT_PTR old = a.GetSize();
  if ((INT_PTR)n <= old) return;
  a.SetSize(n);
  // SetSize fills new elements with 0, which would read as a span starting at index 0, hence the
  // explicit fill.
  for (INT_PTR i = old; i < (INT_PTR)n; ++i) a[i] = kNoSpan;
}

// The end of the cells holding v from index i on (a[i] holds v).
DWORD RunEnd(const CDWordArray& a, DWORD i, DWORD v) {
  while ((INT_PTR)i + 1 < a.GetSize() && a.GetAt(i + 1) == v) ++i;
  return i;
}

// The block [from, to] of a sequence moved to start at dest (numbered as
// after the move); missing places are filled with `fill`.
template <class T>
void MoveBlock(std::vector<T>& v, DWORD from, DWORD to, DWORD dest, T fill) {
  DWORD n = to - from + 1;
  // The size must cover the block itself and still reach dest once n entries are erased. Moving
  // 1..2 of 0 1 2 3 4 5 to 3 needs 5 entries: erasing leaves 0 3 4 5, and inserting at 3 gives 0 3
  // 4 1 2 5.
  size_t need = std::max<size_t>((size_t)to + 1, (size_t)dest + n);
  if (v.size() < need) v.resize(need, fill);
  std::vector<T> block(v.begin() + from, v.begin() + to + 1);
  v.erase(v.begin() + from, v.begin() + to + 1);
  v.insert(v.begin() + dest, block.begin(), block.end());
}

BOOL ValidMove(DWORD from, DWORD to, DWORD dest) {
  // from <= to is tested first so that to - from cannot wrap below zero.
  return from <= to && to < kMaxIndex && dest < kMaxIndex && dest + (to - from) < kMaxIndex;
}

// The array can come back longer than it was, since MoveBlock pads it when the block or its
// destination lies beyond the end.
void MoveInArray(CDWordArray& a, DWORD from, DWORD to, DWORD dest) {
  std::vector<DWORD> v(a.begin(), a.end());
  MoveBlock<DWORD>(v, from, to, dest, kNoSpan);
  a.SetSize((INT_PTR)v.size());
  std::copy(v.begin(), v.end(), a.begin());
}

void MoveArrays(CGXDWordArrayPtrArray& a, DWORD from, DWORD to, DWORD dest) {
  std::vector<void*> v(a.begin(), a.end());
  // Only the pointers change places. Each array still has exactly one owner entry, so nothing is
  // copied or deleted here.
  MoveBlock<void*>(v, from, to, dest, nullptr);
  a.SetSize((INT_PTR)v.size());
  std::copy(v.begin(), v.end(), a.begin());
}

// `outer` has one array per row or column being inserted, while the arrays of `inner` run across
// that direction. Inserting rows therefore opens empty entries in the horizontal arrays and a gap
// inside each vertical one; for columns the callers swap the two.
void InsertArrays(CGXDWordArrayPtrArray& outer, CGXDWordArrayPtrArray& inner, DWORD at, DWORD count) {
  // The sum is taken in 64 bits because at + count could wrap in a DWORD and pass the test.
  if ((ULONGLONG)at + count > 0x7FFFFFFF || count == 0) return;
  // Inserting beyond the end needs no work, as absent entries already mean "no span".
  if ((INT_PTR)at <= outer.GetSize()) outer.InsertAt(at, (void*)nullptr, count);
  for (INT_PTR i = 0; i < inner.GetSize(); ++i)
    if (CDWordArray* a = inner.GetArray(i); a && a->GetSize() > (INT_PTR)at) a->InsertAt(at, kNoSpan, count);
}

void RemoveArrays(CGXDWordArrayPtrArray& outer, CGXDWordArrayPtrArray& inner, DWORD from, DWORD to) {
  if (from > to) return;
  if ((INT_PTR)from < outer.GetSize()) {
    // The end is clamped to what exists: with 5 entries, removing 3..9 gives last = 4 and takes
    // out two.
    DWORD last = std::min<DWORD>(to, (DWORD)outer.GetSize() - 1);
    // The pointer array does not free what it points to, so the arrays are deleted before their
    // entries are removed.
    for (DWORD i = from; i <= last; ++i) delete outer.GetArray(i);
    outer.RemoveAt(from, last - from + 1);
  }
  for (INT_PTR i = 0; i < inner.GetSize(); ++i)
    if (CDWordArray* a = inner.GetArray(i); a && a->GetSize() > (INT_PTR)from) {
      DWORD last = std::min<DWORD>(to, (DWORD)a->GetSize() - 1);
      a->RemoveAt(from, last - from + 1);
    }
}

void MoveAll(CGXDWordArrayPtrArray& outer, CGXDWordArrayPtrArray& inner, DWORD from, DWORD to, DWORD dest) {
  // Checked before either side is touched, so that both move or neither does. MoveRows and
  // MoveCols repeat the test before they change m_vert.
  if (!ValidMove(from, to, dest)) return;
  MoveArrays(outer, from, to, dest);
  for (INT_PTR i = 0; i < inner.GetSize(); ++i)
    if (CDWordArray* a = inner.GetArray(i)) MoveInArray(*a, from, to, dest);
}

}  // namespace

// ---- pointer arrays ----

CGXDWordArrayPtrArray::~CGXDWordArrayPtrArray() { DeleteAllPtrArrayItems(*this); }

void DeleteAllPtrArrayItems(CGXDWordArrayPtrArray& array) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) delete array.GetArray(i);
  array.RemoveAll();
}

// Grows the pointer array and creates the entry on demand. The new array belongs to this object,
// so callers must not delete it.
CDWordArray* CGXDWordArrayPtrArray::NeedArray(INT_PTR i) {
  if (i >= GetSize()) SetSize(i + 1);
  if (!GetAt(i)) SetAt(i, new CDWordArray);
  return GetArray(i);
}

CGXDWordArrayPtrArray& CGXDWordArrayPtrArray::operator=(const CGXDWordArrayPtrArray& other) {
  if (&other == this) return *this;
  DeleteAllPtrArrayItems(*this);
  SetSize(other.GetSize());
  for (INT_PTR i = 0; i < other.GetSize(); ++i) {
    // A null entry of the source becomes an empty array here, which reads the same through At.
    auto* a = new CDWordArray;
    if (const CDWordArray* o = other.GetArray(i)) a->Copy(*o);
    SetAt(i, a);
  }
  return *this;
}

void CGXDWordArrayPtrArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The stored form is a version, the entry count, then index and contents of each entry that is
    // not null, closed by 0xFFFFFFFF. Three entries with only the last one set give 1, 3, 2, its
    // array, 0xFFFFFFFF.
    ar << (WORD)1;
    ar << (DWORD)GetSize();
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (CDWordArray* a = GetArray(i)) {
        ar << (DWORD)i;
        a->Serialize(ar);
      }
    ar << (DWORD)0xFFFFFFFF;
    return;
  }
  WORD schema = 0;
  ar >> schema;
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
  DWORD n = 0;
  ar >> n;
  if (n > kMaxIndex) AfxThrowArchiveException(CArchiveException::badIndex);
  // The old contents go only after the version and count were accepted, so a refused header leaves
  // the object as it was.
  DeleteAllPtrArrayItems(*this);
  // trailing null elements are not kept: an index beyond the end means the same
  for (;;) {
    DWORD i = 0;
    ar >> i;
    if (i == 0xFFFFFFFF) break;
    if (i >= n) AfxThrowArchiveException(CArchiveException::badIndex);
    // Held by a unique_ptr because reading the contents or growing the array may throw before the
    // entry takes ownership.
    auto a = std::make_unique<CDWordArray>();
    a->Serialize(ar);
    if ((INT_PTR)i >= GetSize()) SetSize((INT_PTR)i + 1);
    // An index that occurs twice replaces the earlier array, which is freed here.
    delete GetArray(i);
    SetAt(i, a.release());
  }
}

// ---- span-cell pool ----

void CGXSpanCellPool::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_awHorzSpans.Serialize(ar);
    // the archive's form: the top row of each row's span, by column (a span
    // longer than that form holds is kept as far as it does)
    CGXDWordArrayPtrArray vert;
    for (const auto& [col, spans] : m_vert)
      for (const auto& [first, last] : spans) {
        const DWORD end = std::min({last, first + (kMaxExtent - 1), kMaxIndex - 1});
        // A span left with a single row after the limits are applied is not written, since one row
        // is no vertical span.
        if (col >= kMaxIndex || first >= end) continue;
        CDWordArray* a = vert.NeedArray(col);
        PadTo(*a, end + 1);
        // Rows 4..6 in column 2 become an array of 7 cells with 4 in cells 4, 5 and 6. Loading
        // finds cell 4 holding its own index, follows the run to 6 and restores m_vert[2][4] = 6.
        for (DWORD k = first; k <= end; ++k) a->SetAt(k, first);
      }
    vert.Serialize(ar);
    return;
  }
  ForgetRuns();
  m_vert.clear();
  m_awHorzSpans.Serialize(ar);
  m_awVertSpans.Serialize(ar);
  // a span is the run of cells that follow its top row, which holds its own index
  for (INT_PTR c = 0; c < m_awVertSpans.GetSize(); ++c)
    if (const CDWordArray* a = m_awVertSpans.GetArray(c))
      for (INT_PTR k = 0; k < a->GetSize(); ++k)
        if (a->GetAt(k) == DWORD(k)) {
          const DWORD end = RunEnd(*a, DWORD(k), DWORD(k));
          if (end > DWORD(k)) m_vert[DWORD(c)][DWORD(k)] = end;
          // The search goes on after the run just taken.
          k = end;
        }
  // The spans now live in m_vert, which is what lookups of vertical spans read; the arrays were
  // just the form they arrived in.
  DeleteAllPtrArrayItems(m_awVertSpans);
}

BOOL CGXSpanCellPool::CanHold(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) {
  // The casts refuse indexes from 0x80000000 up, such as 0xFFFFFFFF. Testing bottom and right is
  // enough because top and left may not exceed them.
  if ((int)nBottom < 0 || (int)nRight < 0 || nTop > nBottom || nLeft > nRight) return FALSE;
  // A span of one column is stored as a single pair of rows, so its height needs no further limit.
  // Wider ones cost an array cell for each covered column and row.
  if (nLeft == nRight) return TRUE;
  return nBottom - nTop < kMaxExtent && nRight - nLeft < kMaxExtent && nBottom < kMaxIndex && nRight < kMaxIndex;
}

CGXSpanCellPool::Spans::iterator CGXSpanCellPool::SpanThrough(Spans& spans, DWORD nRow) {
  // Spans of a column do not overlap, so only the last one starting at or before nRow can hold it.
  // With 2..5 and 8..9, row 4 steps back to 2..5 and hits, while row 6 steps back to the same span
  // and misses.
  auto it = spans.upper_bound(nRow);
  if (it == spans.begin()) return spans.end();
  --it;
  return it->second >= nRow ? it : spans.end();
}

// Records (bSet) the span first..last of column nCol over what it overlaps
// (a span it starts inside keeps its part above), or clears the span
// through `first` from there on.
BOOL CGXSpanCellPool::WriteVert(DWORD nCol, DWORD first, DWORD last, BOOL bSet) {
  auto col = m_vert.find(nCol);
  if (!bSet) {
    if (col == m_vert.end()) return FALSE;
    auto it = SpanThrough(col->second, first);
    if (it == col->second.end()) return FALSE;
    // Clearing 3..9 at row 6 leaves 3..5. Clearing it at row 4 would leave only row 3, so the span
    // is erased. `last` plays no part in clearing.
    if (it->first + 1 < first) it->second = first - 1;
    else col->second.erase(it);
    if (col->second.empty()) m_vert.erase(col);
    return TRUE;
  }
  Spans& spans = m_vert[nCol];
  auto same = spans.find(first);
  if (same != spans.end() && same->second == last) {
    // nothing else can lie inside it
    return FALSE;
  }
  // Makes room for the new span: writing 4..8 over 2..5 and 7..12 shortens the first to 2..3 and
  // drops the second whole.
  CutVert(spans, first, last, VertCut::Write, nullptr, nCol);
  // the part above of a span cut at `first` stays; what lay below `last` in
  // a span the new one covers the start of goes
  spans[first] = last;
  return TRUE;
}

// Takes each span touching from..to out of the map and puts back what `how` lets survive. The
// remains wait in `kept` until the loop ends, so that it does not meet its own results, and those
// of a single row are dropped.
void CGXSpanCellPool::CutVert(Spans& spans, DWORD from, DWORD to, VertCut how, std::vector<CGXCellRange>* pCut,
                              DWORD nCol) {
  const DWORD n = to - from + 1;
  Spans kept;
  auto keep = [&](DWORD a, DWORD b) {
    if (a < b) kept[a] = b;
  };
  // The walk starts one span before `from`, because that one may reach into the rows being cut.
  for (auto it = spans.lower_bound(from) == spans.begin() ? spans.begin() : std::prev(spans.lower_bound(from));
       it != spans.end();) {
    const DWORD a = it->first, b = it->second;
    if (b < from) {
      ++it;
      continue;
    }
    // Spans wholly below the cut matter only when rows are removed, as they then move up.
    if (a > to && how != VertCut::Remove) break;
    it = spans.erase(it);
    if (a > to) {
      // Removing rows 3..4 gives n = 2, so a span 7..9 becomes 5..7.
      keep(a - n, b - n);
      continue;
    }
    // Reports the part cut, with one row beyond it on each side where the span reaches that far:
    // cutting 4..5 out of 2..9 reports 3..6. Row 0 has no row above, hence the test against
    // wrapping.
    if (pCut) pCut->push_back(CGXCellRange(std::max(a, from == 0 ? 0 : from - 1), nCol, std::min(b, to + 1), nCol));
    switch (how) {
      case VertCut::Write:  // the part above stays
        if (a < from) keep(a, from - 1);
        break;
      case VertCut::Cut:  // the parts above and below stay
        if (a < from) keep(a, from - 1);
        if (b > to) keep(to + 1, b);
        break;
      case VertCut::Remove:  // the rest closes up, unless its top row went
        // Removing rows 4..5 turns 2..9 into 2..7 and 2..5 into 2..3, while 4..9 disappears with
        // its top row.
        if (a < from) keep(a, b > to ? b - n : from - 1);
        break;
    }
  }
  for (const auto& [a, b] : kept) spans[a] = b;
}

// A remembered run is trusted without looking at all its cells again, so it must go whenever the
// arrays change outside WriteRun, or FindRun would return ends that no longer hold.
void CGXSpanCellPool::ForgetRuns() {
  m_runs[0].clear();
  m_runs[1].clear();
}

// The span through index i of array j: [first, last]; FALSE without one.
BOOL CGXSpanCellPool::FindRun(int d, DWORD j, DWORD i, DWORD& first, DWORD& last) {
  const CDWordArray* a = (d ? m_awVertSpans : m_awHorzSpans).GetArray(j);
  const DWORD v = At(a, i);
  // a span's first cell holds its own index: a piece left of a span that
  // another one took over (or a damaged pool's) is none
  if (v == kNoSpan || At(a, v) != v) return FALSE;
  // One run is remembered per array, and it helps only if it belongs to the same span. It may
  // begin in the middle of the span, at the cell from which an earlier lookup walked.
  auto known = m_runs[d].find(j);
  Run* r = known != m_runs[d].end() && known->second.value == v ? &known->second : nullptr;
  first = v;
  if (r && r->from <= i && i <= r->end) {
    last = r->end;
    return TRUE;
  }
  // walked, up to the run known when it lies ahead
  DWORD end = i;
  // For a span 2..9 first asked about at 6, the run 6..9 is remembered. A later lookup at 4 walks
  // to 6, jumps to 9, and widens the run to 4..9.
  while ((INT_PTR)end + 1 < a->GetSize() && a->GetAt(end + 1) == v)
    if (++end == (r ? r->from : kNoSpan)) {
      end = r->end;
      break;
    }
  last = end;
  if (r && end == r->end) r->from = std::min(r->from, i);
  else {
    // Clearing the map destroys the run that r points to, so r must not be used after this line.
    if (m_runs[d].size() >= 0x10000) m_runs[d].clear();  // (a bound on what is remembered)
    m_runs[d][j] = Run{i, end, v};
  }
  return TRUE;
}

// Records (bSet) or clears the run [first, last] starting at `first` in
// array j.  Cells the known run shows to hold `first` already are not
// written again.
BOOL CGXSpanCellPool::WriteRun(int d, DWORD j, CDWordArray& a, DWORD first, DWORD last, BOOL bSet) {
  const DWORD old = At(&a, first);
  auto known = m_runs[d].find(j);
  if (!bSet) {
    // Forgotten before the cells change, since the run may cover cells that are about to be
    // emptied.
    if (known != m_runs[d].end()) m_runs[d].erase(known);
    if (old == kNoSpan) return FALSE;
    // Clears to the right from `first` whatever `last` says, and leaves the cells on its left:
    // clearing 2..6 at column 4 leaves 2..3.
    for (INT_PTR k = first; k < a.GetSize() && a[k] == old; ++k) a[k] = kNoSpan;
    return TRUE;
  }
  DWORD from = first;
  // If the known run shows 2..5 to hold 2 already, widening the span to 2..8 writes only 6..8.
  if (known != m_runs[d].end() && old == first && known->second.value == first && known->second.from <= first &&
      first <= known->second.end)
    from = std::min(known->second.end, last) + 1;
  // a span written over up to its last cell but one keeps no piece beyond
  const DWORD crossing = At(&a, last) == At(&a, last + 1) ? At(&a, last) : kNoSpan;
  PadTo(a, last + 1);
  // `old` and `crossing` had to be read before these writes. Writing 2..5 over a span 4..9 finds 4
  // on both sides of the new end, so crossing = 4 and cells 6..9 are emptied below.
  for (DWORD k = from; k <= last; ++k) a[k] = first;
  // the tail of a wider span that started at the same place, or of one that
  // the new span covers the start of
  for (DWORD tail : {old, crossing})
    for (INT_PTR k = (INT_PTR)last + 1; tail != kNoSpan && k < a.GetSize() && a[k] == tail; ++k) a[k] = kNoSpan;
  // The bound matters only when a new entry is added; replacing a known one does not grow the map.
  if (known == m_runs[d].end() && m_runs[d].size() >= 0x10000) m_runs[d].clear();
  m_runs[d][j] = Run{first, RunEnd(a, last, first), first};
  return TRUE;
}

// Sets only the sides of `range` for which a span is found, so the caller must fill the range
// beforehand. The row's array gives left and right, the column's map top and bottom.
BOOL CGXSpanCellPool::GetSpanCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  if ((int)nRow < 0 || (int)nCol < 0) return FALSE;
  BOOL found = FALSE;
  DWORD first = 0, last = 0;
  if (FindRun(0, nRow, nCol, first, last)) {
    range.left = first, range.right = last;
    found = TRUE;
  }
  if (auto col = m_vert.find(nCol); col != m_vert.end())
    if (auto it = SpanThrough(col->second, nRow); it != col->second.end()) {
      range.top = it->first, range.bottom = it->second;
      found = TRUE;
    }
  return found;
}

// A block is stored twice: rows 2..3 by columns 4..6 put the run 4..6 into both rows and the span
// 2..3 into all three columns, so cell (3, 5) finds all four sides. Clearing acts only on spans
// that pass through the left column or top row of the block.
BOOL CGXSpanCellPool::SetSpanCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bSet) {
  if (!CanHold(nTop, nLeft, nBottom, nRight)) return FALSE;
  BOOL changed = FALSE;
  // a span of one column is no horizontal span, one of one row no vertical one
  if (!(bSet && nLeft == nRight))
    for (DWORD r = nTop; r <= nBottom; ++r) {
      // Setting may create the row's array; clearing does not, as a missing array has nothing to
      // clear.
      CDWordArray* a = bSet ? m_awHorzSpans.NeedArray(r) : m_awHorzSpans.GetArray(r);
      if (a) changed |= WriteRun(0, r, *a, nLeft, nRight, bSet);
    }
  if (!(bSet && nTop == nBottom))
    for (DWORD c = nLeft; c <= nRight; ++c) changed |= WriteVert(c, nTop, nBottom, bSet);
  return changed;
}

void CGXSpanCellPool::InsertRows(DWORD nRow, DWORD nCount) {
  ForgetRuns();
  InsertArrays(m_awHorzSpans, m_awVertSpans, nRow, nCount);
  // The same limits as in InsertArrays, so that m_vert shifts only when the arrays did.
  if ((ULONGLONG)nRow + nCount > 0x7FFFFFFF || nCount == 0) return;
  // the rows from nRow on move down; a span across nRow keeps its part above
  for (auto& [col, spans] : m_vert) {
    Spans moved;
    for (auto it = spans.begin(); it != spans.end();) {
      if (it->second < nRow) {
        ++it;
        continue;
      }
      // Inserting 2 rows at 5 moves 6..9 to 8..11 and cuts 3..8 to 3..4. A span 4..8 would keep a
      // single row and is dropped.
      if (it->first >= nRow) moved[it->first + nCount] = it->second + nCount;
      else if (it->first + 1 < nRow) moved[it->first] = nRow - 1;
      it = spans.erase(it);
    }
    spans.insert(moved.begin(), moved.end());
  }
}
void CGXSpanCellPool::InsertCols(DWORD nCol, DWORD nCount) {
  ForgetRuns();
  InsertArrays(m_awVertSpans, m_awHorzSpans, nCol, nCount);
  if ((ULONGLONG)nCol + nCount > 0x7FFFFFFF || nCount == 0) return;
  // Shifted columns are collected apart: inserting one at 2 gives column 2 the key 3 while the old
  // column 3 may still be in the map.
  std::map<DWORD, Spans> moved;
  for (auto it = m_vert.begin(); it != m_vert.end();) {
    if (it->first < nCol) {
      ++it;
      continue;
    }
    moved[it->first + nCount] = std::move(it->second);
    it = m_vert.erase(it);
  }
  m_vert.insert(std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}
void CGXSpanCellPool::RemoveRows(DWORD nFrom, DWORD nTo) {
  ForgetRuns();
  RemoveArrays(m_awHorzSpans, m_awVertSpans, nFrom, nTo);
  // Reversed bounds must stop here, because CutVert takes to - from + 1 as the number of rows.
  if (nFrom > nTo) return;
  for (auto& [col, spans] : m_vert) CutVert(spans, nFrom, nTo, VertCut::Remove, nullptr, col);
}
void CGXSpanCellPool::RemoveCols(DWORD nFrom, DWORD nTo) {
  ForgetRuns();
  RemoveArrays(m_awVertSpans, m_awHorzSpans, nFrom, nTo);
  if (nFrom > nTo) return;
  std::map<DWORD, Spans> moved;
  for (auto it = m_vert.lower_bound(nFrom); it != m_vert.end();) {
    // Removing columns 2..3 renumbers column 6 to 4. The removed columns are erased without being
    // carried over.
    if (it->first > nTo) moved[it->first - (nTo - nFrom + 1)] = std::move(it->second);
    it = m_vert.erase(it);
  }
  m_vert.insert(std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}
void CGXSpanCellPool::MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest) {
  ForgetRuns();
  MoveAll(m_awHorzSpans, m_awVertSpans, nFrom, nTo, nDest);
  if (!ValidMove(nFrom, nTo, nDest)) return;
  // the spans of the rows that change places go (they are worked out again)
  const DWORD lo = std::min(nFrom, nDest), hi = std::max(nTo, nDest + (nTo - nFrom));
  // Moving rows 2..3 to 6 changes the numbers of rows 2..7, so a span touching any of those goes
  // and the others stay.
  for (auto& [col, spans] : m_vert)
    for (auto it = spans.begin(); it != spans.end();)
      it = it->second < lo || it->first > hi ? std::next(it) : spans.erase(it);
}
void CGXSpanCellPool::MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest) {
  ForgetRuns();
  MoveAll(m_awVertSpans, m_awHorzSpans, nFrom, nTo, nDest);
  if (!ValidMove(nFrom, nTo, nDest)) return;
  // the columns as they are numbered after the move
  std::vector<DWORD> order;
  const DWORD lo = std::min(nFrom, nDest), hi = std::max(nTo, nDest + (nTo - nFrom));
  for (DWORD c = lo; c <= hi; ++c) order.push_back(c);
  // The list of column numbers undergoes the same move, after which order[i] is the old number of
  // the column now at lo + i. Moving column 2 to 4 turns 2, 3, 4 into 3, 4, 2.
  MoveBlock<DWORD>(order, nFrom - lo, nTo - lo, nDest - lo, 0);
  std::map<DWORD, Spans> moved;
  for (DWORD i = 0; i < order.size(); ++i)
    if (auto it = m_vert.find(order[i]); it != m_vert.end()) moved[lo + i] = std::move(it->second);
  // The old entries must be erased first, because inserting into a map does not replace a key that
  // is present.
  for (auto it = m_vert.lower_bound(lo); it != m_vert.end() && it->first <= hi;) it = m_vert.erase(it);
  m_vert.insert(std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

CGXSpanCellPool& CGXSpanCellPool::operator=(const CGXSpanCellPool& other) {
  if (&other == this) return *this;
  // Remembered runs describe the old cells and are not copied either; lookups build them anew.
  ForgetRuns();
  m_awHorzSpans = other.m_awHorzSpans;
  m_awVertSpans = other.m_awVertSpans;
  m_vert = other.m_vert;
  return *this;
}

void CGXSpanCellPool::RemoveAll() {
  ForgetRuns();
  DeleteAllPtrArrayItems(m_awHorzSpans);
  DeleteAllPtrArrayItems(m_awVertSpans);
  m_vert.clear();
}

// Applies one change to both merge pools so that they stay in step. The cast is unchecked, so both
// members must point to a CGXSpanCellPool or be null.
void MoveMergedAreas(CGXGridParam* pParam, const std::function<void(CGXSpanCellPool&)>& fn) {
  if (!pParam) return;
  for (CObject* pool : {pParam->m_pHorzMergePool, pParam->m_pVertMergePool})
    if (pool) fn(*static_cast<CGXSpanCellPool*>(pool));
}

// ---- delayed ranges ----

void CGXDelayedRange::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_range;
  } else {
    ar >> m_range;
    // The flag is not part of the archive, so a range read back counts as pending, with its
    // recorded rows intact.
    m_bEvaluated = FALSE;
  }
  m_awStart.Serialize(ar);
  m_awEnd.Serialize(ar);
  if (!ar.IsStoring() && m_awStart.GetSize() != m_awEnd.GetSize())
    AfxThrowArchiveException(CArchiveException::genericException);
}

void CGXDelayedRange::Copy(const CGXDelayedRange& other) {
  m_range = other.m_range;
  m_bEvaluated = other.m_bEvaluated;
  m_awStart.Copy(other.m_awStart);
  m_awEnd.Copy(other.m_awEnd);
}

// The recorded rows are dropped because the flag now speaks for the whole range. It also marks the
// entry for reuse by AddRange or deletion by RemoveEvaluated.
void CGXDelayedRange::SetEvaluated() {
  m_bEvaluated = TRUE;
  m_awStart.RemoveAll();
  m_awEnd.RemoveAll();
}

// Records the rows as done and returns TRUE if some of them were new, narrowing `rows` where it
// can. Empty rows, or rows inside one recorded interval, return FALSE and change nothing.
BOOL CGXDelayedRange::AddEvaluatedRows(CGXCellRange& rows) {
  DWORD t = rows.top, b = rows.bottom;
  if (t > b) return FALSE;
  std::vector<std::pair<DWORD, DWORD>> iv;
  for (INT_PTR i = 0; i < m_awStart.GetSize(); ++i) iv.emplace_back(m_awStart[i], m_awEnd[i]);
  for (auto [s, e] : iv)
    if (s <= t && b <= e) return FALSE;
  // the rows not yet recorded where the new rows overlap an interval at one end
  DWORD nt = t, nb = b;
  // With 3..5 recorded, 4..9 narrows to 6..9. An interval lying strictly inside the new rows does
  // not narrow them: 1..9 stays 1..9.
  for (auto [s, e] : iv) {
    if (s <= nt && nt <= e) nt = e + 1;
    if (s <= nb && nb <= e) nb = s - 1;
  }
  iv.emplace_back(t, b);
  std::sort(iv.begin(), iv.end());
  std::vector<std::pair<DWORD, DWORD>> merged;
  for (auto [s, e] : iv) {
    // Intervals that merely adjoin are joined too, so 1..3 and 4..6 become 1..6. The 64-bit sum
    // keeps an end of 0xFFFFFFFF from wrapping to 0.
    if (!merged.empty() && (ULONGLONG)s <= (ULONGLONG)merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, e);
    else merged.emplace_back(s, e);
  }
  m_awStart.SetSize((INT_PTR)merged.size());
  m_awEnd.SetSize((INT_PTR)merged.size());
  for (size_t i = 0; i < merged.size(); ++i) m_awStart[i] = merged[i].first, m_awEnd[i] = merged[i].second;
  // One interval over the full height means that nothing is left to do in this range.
  if (merged.size() == 1 && merged[0].first <= m_range.top && merged[0].second >= m_range.bottom) SetEvaluated();
  if (nt <= nb) rows.top = nt, rows.bottom = nb;
  return TRUE;
}

// ---- delayed-range pool ----

CGXDelayedRangePool::~CGXDelayedRangePool() { RemoveAll(); }

void CGXDelayedRangePool::RemoveAll() {
  for (INT_PTR i = 0; i < m_ranges.GetSize(); ++i) delete m_ranges[i];
  m_ranges.RemoveAll();
}

void CGXDelayedRangePool::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_ranges.Serialize(ar);
    return;
  }
  RemoveAll();
  // The array's form, each range an object of its own that the pool owns: an
  // object of another class, or one the file holds elsewhere (a reference to
  // an object read before), is refused; only the ranges read here are
  // deleted with the pool's half-read array.
  const DWORD_PTR n = ar.ReadCount();
  try {
    for (DWORD_PTR i = 0; i < n; ++i) {
      CObject* range = ar.ReadOwnedObject(RUNTIME_CLASS(CGXDelayedRange));
      if (!range) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
      m_ranges.Add(range);
    }
  } catch (...) {
    RemoveAll();
    throw;
  }
}

CGXDelayedRangePool& CGXDelayedRangePool::operator=(const CGXDelayedRangePool& other) {
  if (&other == this) return *this;
  RemoveAll();
  for (INT_PTR i = 0; i < other.GetCount(); ++i) {
    auto* r = new CGXDelayedRange;
    r->Copy(*other.GetAt(i));
    m_ranges.Add(r);
  }
  return *this;
}

// Bounds are inclusive. Testing two opposite corners of a rectangle tells whether all of it lies
// inside.
static BOOL Contains(const CGXCellRange& outer, DWORD r, DWORD c) {
  return r >= outer.top && r <= outer.bottom && c >= outer.left && c <= outer.right;
}

// Makes a range pending, reusing an evaluated entry where there is one instead of allocating.
void CGXDelayedRangePool::AddRange(const CGXCellRange& range) {
  CGXDelayedRange* free = nullptr;
  for (INT_PTR i = 0; i < GetCount(); ++i) {
    CGXDelayedRange* p = GetAt(i);
    CGXCellRange& r = p->m_range;
    if (p->m_bEvaluated) {
      free = p;
      continue;
    }
    if (Contains(range, r.top, r.left) && Contains(range, r.bottom, r.right)) {
      // The new range covers this entry entirely, so its own record is needless and its slot can
      // serve the new one.
      p->SetEvaluated();
      if (!free) free = p;
      continue;
    }
    // Recorded rows hold for the full width of their range, so only a range without any may be
    // extended.
    if (p->m_awStart.GetSize() == 0) {
      if (range.left == r.right + 1) r.right = range.right;
      if (range.top == r.bottom + 1) r.bottom = range.bottom;
      if (Contains(r, range.top, range.left) && Contains(r, range.bottom, range.right)) return;
    }
  }
  if (!free) {
    free = new CGXDelayedRange;
    m_ranges.InsertAt(0, free);
  }
  free->m_bEvaluated = FALSE;
  free->m_range = range;
  free->m_awStart.RemoveAll();
  free->m_awEnd.RemoveAll();
}

// A range beyond the limit collapses onto the last row rather than vanishing: 12..20 limited to 10
// becomes 10..10.
void CGXDelayedRangePool::LimitRows(DWORD nMax) {
  for (INT_PTR i = 0; i < GetCount(); ++i) {
    CGXCellRange& r = GetAt(i)->m_range;
    r.top = std::min(r.top, nMax);
    r.bottom = std::min(r.bottom, nMax);
  }
}

void CGXDelayedRangePool::LimitCols(DWORD nMax) {
  for (INT_PTR i = 0; i < GetCount(); ++i) {
    CGXCellRange& r = GetAt(i)->m_range;
    r.left = std::min(r.left, nMax);
    r.right = std::min(r.right, nMax);
  }
}

static BOOL Intersects(const CGXCellRange& a, const CGXCellRange& b) {
  return a.top <= b.bottom && a.bottom >= b.top && a.left <= b.right && a.right >= b.left;
}

// Cuts pending ranges at the left and right edges of `range`, because rows can be recorded only
// for the whole width of an entry. A request for columns 4..6 splits 1..10 into 1..3, 4..6 and
// 7..10, each piece keeping the rows recorded so far.
void CGXDelayedRangePool::SplitRanges(const CGXCellRange& range) {
  // The count is fixed beforehand: pieces appended during the loop lie outside the requested
  // columns and need no visit.
  INT_PTR n = GetCount();
  for (INT_PTR i = 0; i < n; ++i) {
    CGXDelayedRange* p = GetAt(i);
    if (p->m_bEvaluated || !Intersects(p->m_range, range)) continue;
    if (p->m_range.left < range.left) {
      auto* part = new CGXDelayedRange;
      part->Copy(*p);
      part->m_range.right = range.left - 1;
      m_ranges.Add(part);
      p->m_range.left = range.left;
    }
    if (p->m_range.right > range.right) {
      auto* part = new CGXDelayedRange;
      part->Copy(*p);
      part->m_range.left = range.right + 1;
      m_ranges.Add(part);
      p->m_range.right = range.right;
    }
  }
}

// Hands out, for each row of `range`, the columns still pending and records them as done, so
// asking again for the same range returns FALSE until something is added.
BOOL CGXDelayedRangePool::GetPendingColSpans(const CGXCellRange& range, CDWordArray& awFirst, CDWordArray& awLast) {
  if (range.bottom < range.top || range.right < range.left) return FALSE;
  if (range.bottom - range.top >= kMaxExtent) return FALSE;
  INT_PTR rows = (INT_PTR)(range.bottom - range.top) + 1;
  awFirst.SetSize(rows);
  awLast.SetSize(rows);
  // A row where nothing is pending keeps first = 0xFFFFFFFF and last = 0, which callers can tell
  // by first being greater than last.
  for (INT_PTR i = 0; i < rows; ++i) awFirst[i] = 0xFFFFFFFF, awLast[i] = 0;
  SplitRanges(range);
  BOOL result = FALSE;
  for (INT_PTR i = 0; i < GetCount(); ++i) {
    CGXDelayedRange* p = GetAt(i);
    if (p->m_bEvaluated || !Intersects(p->m_range, range)) continue;
    CGXCellRange in(std::max(p->m_range.top, range.top), std::max(p->m_range.left, range.left),
                    std::min(p->m_range.bottom, range.bottom), std::min(p->m_range.right, range.right));
    CGXCellRange whole = p->m_range;  // the range as it was before its rows were recorded
    if (!p->AddEvaluatedRows(in)) continue;
    for (DWORD r = std::max(whole.top, in.top); r <= std::min(whole.bottom, in.bottom); ++r) {
      INT_PTR k = (INT_PTR)(r - range.top);
      // Several ranges in one row are joined into their outer bounds: columns 1..2 and 5..6 are
      // reported as 1..6.
      awFirst[k] = awFirst[k] == 0xFFFFFFFF ? whole.left : std::min<DWORD>(awFirst[k], whole.left);
      awLast[k] = std::max<DWORD>(awLast[k], whole.right);
    }
    result = TRUE;
  }
  // Done after the loop, since deleting entries inside it would shift the indexes it runs on.
  if (result) RemoveEvaluated();
  return result;
}

void CGXDelayedRangePool::RemoveEvaluated() {
  // Runs backwards so that removing an entry does not move those still to be looked at.
  for (INT_PTR i = GetCount() - 1; i >= 0; --i)
    if (GetAt(i)->m_bEvaluated) {
      delete m_ranges[i];
      m_ranges.RemoveAt(i);
    }
}

// ---- factories ----

CObject* CGXSpanCellPoolImp::CloneSpanCellPool(const CObject* pOther) {
  // The caller receives a new pool, which stays empty when pOther is null or of another class.
  auto* p = new CGXSpanCellPool;
  if (auto* o = dynamic_cast<const CGXSpanCellPool*>(pOther)) *p = *o;
  return p;
}

void CGXSpanCellPoolImp::CopySpanCellPool(CObject* pPool, const CObject* pOther) {
  auto* p = dynamic_cast<CGXSpanCellPool*>(pPool);
  auto* o = dynamic_cast<const CGXSpanCellPool*>(pOther);
  // Nothing is changed unless both objects are span-cell pools.
  if (p && o) *p = *o;
}

void CGXSpanCellPoolImp::ResetSpanCellPool(CObject* pPool) {
  if (auto* p = dynamic_cast<CGXSpanCellPool*>(pPool)) p->RemoveAll();
}

CObject* CGXDelayedRangePoolImp::CloneDelayedRangePool(const CObject* pOther) {
  auto* p = new CGXDelayedRangePool;
  if (auto* o = dynamic_cast<const CGXDelayedRangePool*>(pOther)) *p = *o;
  return p;
}

void CGXDelayedRangePoolImp::CopyDelayedRangePool(CObject* pPool, const CObject* pOther) {
  auto* p = dynamic_cast<CGXDelayedRangePool*>(pPool);
  auto* o = dynamic_cast<const CGXDelayedRangePool*>(pOther);
  if (p && o) *p = *o;
}

void CGXDelayedRangePoolImp::ResetDelayedRangePool(CObject* pPool) {
  auto* p = dynamic_cast<CGXDelayedRangePool*>(pPool);
  if (!p) return;
  p->RemoveAll();
  // Resetting does not leave this pool empty: the whole table becomes pending, with open ends that
  // LimitRows and LimitCols can bring down to the grid's size.
  p->AddRange(CGXCellRange(0, 0, 0xFFFFFFFF, 0xFFFFFFFF));
}

void EnableSpanCellPool() {
  // An implementation already installed is kept, so repeated calls have no further effect.
  if (!GXGetDataImps().pSpanCellPoolImp) GXInstallSpanCellPoolImp(new CGXSpanCellPoolImp);
}

void EnableDelayedRangePool() {
  if (!GXGetDataImps().pDelayedRangePoolImp) GXInstallDelayedRangePoolImp(new CGXDelayedRangePoolImp);
}
