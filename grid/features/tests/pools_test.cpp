// Span-cell pools and delayed-range pools: recording and clearing spans,
// keeping them in step with inserted, removed and moved rows, the lazy
// evaluation of pending ranges, and their archive forms.
#include <grid/gxpools.h>
#include <platform/core.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Stores `from` and loads the bytes into `to`.
void RoundTrip(CObject& from, CObject& to) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    from.Serialize(ar);
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  to.Serialize(ar);
}

// "left-right" of the horizontal span through a cell, "-" without one.
std::string HSpan(CGXSpanCellPool& p, DWORD r, DWORD c) {
  CGXCellRange range(77, 77, 77, 77);
  if (!p.GetSpanCellsRowCol(r, c, range) || range.left == 77) return "-";
  return std::to_string(range.left) + "-" + std::to_string(range.right);
}

TEST(SpanCellPool, RecordsClearsAndFollowsRowChanges) {
  CGXSpanCellPool p;
  EXPECT_FALSE(p.SetSpanCellsRowCol(2, 3, 2, 3, TRUE)) << "a single cell is no span";
  ASSERT_TRUE(p.SetSpanCellsRowCol(2, 3, 2, 5, TRUE));
  EXPECT_EQ(HSpan(p, 2, 4), "3-5");
  CGXCellRange range(9, 9, 9, 9);
  ASSERT_TRUE(p.GetSpanCellsRowCol(2, 4, range));
  EXPECT_EQ(range.top, 9u) << "a horizontal span leaves top and bottom alone";
  EXPECT_EQ(range.bottom, 9u);
  // narrower from the same start: the old tail goes; another span leaves it
  ASSERT_TRUE(p.SetSpanCellsRowCol(2, 3, 2, 4, TRUE));
  EXPECT_EQ(HSpan(p, 2, 5), "-");
  ASSERT_TRUE(p.SetSpanCellsRowCol(2, 1, 2, 2, TRUE));
  EXPECT_EQ(HSpan(p, 2, 3), "3-4");
  EXPECT_EQ(HSpan(p, 2, 1), "1-2");
  EXPECT_FALSE(p.SetSpanCellsRowCol(2, 5, 2, 6, FALSE)) << "nothing starts there";
  ASSERT_TRUE(p.SetSpanCellsRowCol(2, 1, 2, 2, FALSE));
  EXPECT_EQ(HSpan(p, 2, 1), "-");
  // rows inserted above move the span down; removing them moves it back
  p.InsertRows(1, 2);
  EXPECT_EQ(HSpan(p, 4, 3), "3-4");
  EXPECT_EQ(HSpan(p, 2, 3), "-");
  p.RemoveRows(1, 2);
  EXPECT_EQ(HSpan(p, 2, 3), "3-4");
  p.MoveRows(2, 2, 6);
  EXPECT_EQ(HSpan(p, 6, 3), "3-4");
  // vertical spans, and the pools' copies
  ASSERT_TRUE(p.SetSpanCellsRowCol(10, 7, 13, 7, TRUE));
  CGXSpanCellPool copy;
  copy = p;
  ASSERT_TRUE(copy.GetSpanCellsRowCol(12, 7, range));
  EXPECT_EQ(range.top, 10u);
  EXPECT_EQ(range.bottom, 13u);
  EXPECT_FALSE(p.GetSpanCellsRowCol((DWORD)-1, 7, range));
  EXPECT_FALSE(p.SetSpanCellsRowCol(0, 0, 0xFFFFFFF0, 3, TRUE)) << "a whole column is refused";
}

// The shared deletion of a pointer array's element arrays, and the pool's
// RemoveAll that empties both of its arrays through it.
// A span written over the first cell of another leaves no piece of it: the
// other's cells past the new span are no span, so that nothing clears the
// new span from there.  A pool that still holds such a piece (a
// damaged file's) reports none there.
TEST(SpanCellPool, ASpanOverTheStartOfAnotherLeavesNoPieceOfIt) {
  const struct {
    DWORD oldLeft, oldRight, newLeft, newRight;
    const char* pieces;  // the spans through columns 1..9 afterwards
  } cases[] = {
      {3, 7, 2, 6, "- 2-6 2-6 2-6 2-6 2-6 - - -"},         {3, 7, 3, 5, "- - 3-5 3-5 3-5 - - - -"},
      {3, 7, 1, 4, "1-4 1-4 1-4 1-4 - - - - -"},           {3, 7, 5, 9, "- - 3-4 3-4 5-9 5-9 5-9 5-9 5-9"},
      {3, 7, 1, 9, "1-9 1-9 1-9 1-9 1-9 1-9 1-9 1-9 1-9"},
  };
  for (const auto& c : cases) {
    CGXSpanCellPool p;
    ASSERT_TRUE(p.SetSpanCellsRowCol(4, c.oldLeft, 4, c.oldRight, TRUE));
    ASSERT_TRUE(p.SetSpanCellsRowCol(4, c.newLeft, 4, c.newRight, TRUE));
    std::string pieces;
    for (DWORD col = 1; col <= 9; ++col) pieces += (col > 1 ? " " : "") + HSpan(p, 4, col);
    EXPECT_EQ(pieces, c.pieces) << c.oldLeft << "-" << c.oldRight << " then " << c.newLeft << "-" << c.newRight;
    // (what floating cells do with a span they find past a text's area:
    // clear it from its start)
    for (DWORD col = c.newRight + 1; col <= 9; ++col) {
      CGXCellRange found(4, col, 4, col);
      if (p.GetSpanCellsRowCol(4, col, found)) p.SetSpanCellsRowCol(4, found.left, 4, found.left, FALSE);
    }
    EXPECT_EQ(HSpan(p, 4, c.newLeft), std::to_string(c.newLeft) + "-" + std::to_string(c.newRight));
  }
  // a piece left in a pool: the cells of a span from 2 to 6, then two cells
  // that name a start of 3
  CGXSpanCellPool damaged;
  ASSERT_TRUE(damaged.SetSpanCellsRowCol(4, 2, 4, 6, TRUE));
  damaged.m_awHorzSpans.GetArray(4)->SetAtGrow(7, 3);
  damaged.m_awHorzSpans.GetArray(4)->SetAtGrow(8, 3);
  EXPECT_EQ(HSpan(damaged, 4, 7), "-");
  EXPECT_EQ(HSpan(damaged, 4, 4), "2-6");
}

// "top-bottom" of the vertical span through a cell, "-" without one (nor
// with one of one cell, which is none).
std::string VSpan(CGXSpanCellPool& p, DWORD r, DWORD c) {
  CGXCellRange range(77, 77, 77, 77);
  if (!p.GetSpanCellsRowCol(r, c, range) || range.top == 77) return "-";
  return std::to_string(range.top) + "-" + std::to_string(range.bottom);
}

// Spans down a column are kept as their ends: recorded, cleared, written
// over each other and read back from the archive they answer as spans along
// a row do for the same writes, at every cell, over seeded walks.
TEST(SpanCellPool, SpansDownAColumnAnswerAsSpansAlongARow) {
  for (unsigned seed : quilex::testing::PropertySeeds(60)) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    CGXSpanCellPool down, along;
    std::string ops;
    for (int step = 0; step < 40; ++step) {
      const DWORD line = 1 + rnd() % 3, a = rnd() % 24, b = a + 1 + rnd() % 8;
      const BOOL set = rnd() % 3 != 0;
      ops += (set ? " set " : " clear ") + std::to_string(line) + ":" + std::to_string(a) + "-" + std::to_string(b);
      down.SetSpanCellsRowCol(a, line, set ? b : a, line, set);
      along.SetSpanCellsRowCol(line, a, line, set ? b : a, set);
      if (step % 10 == 9) {
        CGXSpanCellPool back;
        RoundTrip(down, back);
        down = back;
      }
      for (DWORD l = 1; l <= 3; ++l)
        for (DWORD i = 0; i <= 34; ++i) {
          const std::string h = HSpan(along, l, i);
          ASSERT_EQ(VSpan(down, i, l), h == std::to_string(i) + "-" + std::to_string(i) ? "-" : h)
              << "at " << l << ":" << i << " after" << ops;
        }
    }
  }
}

// A span down a column of any length is one span, cut where cells change
// (its parts above and below stay), and follows rows inserted, removed and
// moved.
TEST(SpanCellPool, ASpanDownAColumnIsWholeAtAnyLengthAndFollowsRows) {
  CGXSpanCellPool p;
  ASSERT_TRUE(p.SetSpanCellsRowCol(1, 2, 20000000, 2, TRUE)) << "twenty million rows";
  EXPECT_EQ(VSpan(p, 19999999, 2), "1-20000000");
  EXPECT_EQ(VSpan(p, 5, 3), "-");
  EXPECT_FALSE(p.SetSpanCellsRowCol(1, 2, 20000000, 2, TRUE)) << "the same span again changes nothing";
  std::vector<std::string> cut;
  p.CutVertSpans(CGXCellRange(1000, 1, 1001, 3), [&](const CGXCellRange& r) {
    cut.push_back(std::to_string(r.top) + "-" + std::to_string(r.bottom) + ":" + std::to_string(r.left));
  });
  EXPECT_EQ(cut, std::vector<std::string>{"999-1002:2"});
  EXPECT_EQ(VSpan(p, 5, 2), "1-999");
  EXPECT_EQ(VSpan(p, 1000, 2), "-");
  EXPECT_EQ(VSpan(p, 1002, 2), "1002-20000000");
  const struct {
    const char* what;
    void (*change)(CGXSpanCellPool&);
    const char* spans;  // through rows 10, 12, 20, 30 and 40 of column 2
  } cases[] = {
      {"nothing", [](CGXSpanCellPool&) {}, "10-20 10-20 10-20 30-40 30-40"},
      {"rows inserted above", [](CGXSpanCellPool& q) { q.InsertRows(2, 5); }, "- - 15-25 - 35-45"},
      {"rows inserted inside", [](CGXSpanCellPool& q) { q.InsertRows(12, 5); }, "10-11 - - - 35-45"},
      {"rows removed above", [](CGXSpanCellPool& q) { q.RemoveRows(2, 3); }, "8-18 8-18 - 28-38 -"},
      {"rows removed inside", [](CGXSpanCellPool& q) { q.RemoveRows(12, 13); }, "10-18 10-18 - 28-38 -"},
      {"the top rows removed", [](CGXSpanCellPool& q) { q.RemoveRows(10, 11); }, "- - - 28-38 -"},
      {"rows moved across", [](CGXSpanCellPool& q) { q.MoveRows(12, 13, 25); }, "- - - 30-40 30-40"},
      {"a column inserted before", [](CGXSpanCellPool& q) { q.InsertCols(1, 1); }, "- - - - -"},
  };
  for (const auto& c : cases) {
    CGXSpanCellPool q;
    q.SetSpanCellsRowCol(10, 2, 20, 2, TRUE);
    q.SetSpanCellsRowCol(30, 2, 40, 2, TRUE);
    c.change(q);
    std::string spans;
    for (DWORD r : {10u, 12u, 20u, 30u, 40u}) spans += (spans.empty() ? "" : " ") + VSpan(q, r, 2);
    EXPECT_EQ(spans, c.spans) << c.what;
  }
}

TEST(SpanCellPool, RemoveAllDeletesTheElementArrays) {
  CGXDWordArrayPtrArray a;
  a.NeedArray(3)->Add(7);
  a.NeedArray(0)->Add(1);
  ASSERT_EQ(a.GetSize(), 4);
  DeleteAllPtrArrayItems(a);
  EXPECT_EQ(a.GetSize(), 0);
  DeleteAllPtrArrayItems(a);  // an empty array again
  CGXSpanCellPool p;
  ASSERT_TRUE(p.SetSpanCellsRowCol(2, 3, 2, 5, TRUE));
  ASSERT_TRUE(p.SetSpanCellsRowCol(4, 1, 6, 1, TRUE));
  p.RemoveAll();
  EXPECT_EQ(p.m_awHorzSpans.GetSize(), 0);
  EXPECT_EQ(p.m_awVertSpans.GetSize(), 0);
  EXPECT_EQ(HSpan(p, 2, 4), "-");
}

TEST(SpanCellPool, ArchiveFormRoundTripsAndRefusesBadSchemas) {
  CGXSpanCellPool p;
  p.SetSpanCellsRowCol(3, 2, 4, 6, TRUE);
  CGXSpanCellPool back;
  RoundTrip(p, back);
  EXPECT_EQ(HSpan(back, 4, 5), "2-6");
  // schema 2 is refused with the archive's bad-schema error
  CMemFile bad;
  {
    CArchive ar(&bad, CArchive::store);
    ar << (WORD)2 << (DWORD)0 << (DWORD)0xFFFFFFFF;
  }
  bad.SeekToBegin();
  CArchive ar(&bad, CArchive::load);
  CGXDWordArrayPtrArray a;
  EXPECT_THROW(
      {
        try {
          a.Serialize(ar);
        } catch (CArchiveException* e) {
          EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
          e->Delete();
          throw 1;
        }
      },
      int);
}

TEST(DelayedRangePool, PendingRangesAreEvaluatedOnceAndReused) {
  CGXDelayedRangePool pool;
  pool.AddRange(CGXCellRange(5, 2, 8, 4));
  // a range that contains the older one takes its entry
  pool.AddRange(CGXCellRange(1, 1, 20, 6));
  EXPECT_EQ(pool.GetCount(), 1);
  CDWordArray first, last;
  // the visible rows 10..12: columns 1..6 are pending in each
  ASSERT_TRUE(pool.GetPendingColSpans(CGXCellRange(10, 1, 12, 10), first, last));
  ASSERT_EQ(first.GetSize(), 3);
  EXPECT_EQ(first[0], 1u);
  EXPECT_EQ(last[2], 6u);
  EXPECT_FALSE(pool.GetPendingColSpans(CGXCellRange(10, 1, 12, 10), first, last)) << "done once";
  // the rest of the range, then nothing is left
  ASSERT_TRUE(pool.GetPendingColSpans(CGXCellRange(1, 1, 20, 10), first, last));
  EXPECT_EQ(first[0], 1u);
  EXPECT_EQ(last[19], 6u);
  EXPECT_EQ(pool.GetCount(), 0) << "evaluated ranges go";
  // a range pending left of the visible columns is split off and stays
  pool.AddRange(CGXCellRange(1, 1, 3, 9));
  ASSERT_TRUE(pool.GetPendingColSpans(CGXCellRange(1, 5, 3, 9), first, last));
  EXPECT_EQ(first[0], 5u);
  EXPECT_EQ(pool.GetCount(), 1);
  EXPECT_EQ(pool.GetAt(0)->m_range.right, 4u);
  CGXCellRange reversed;
  reversed.top = reversed.left = 5;
  reversed.bottom = reversed.right = 4;
  EXPECT_FALSE(pool.GetPendingColSpans(reversed, first, last));
  // copies keep the order; the archive form drops the evaluated flag
  CGXDelayedRangePool copy;
  copy = pool;
  ASSERT_EQ(copy.GetCount(), 1);
  CGXDelayedRangePool back;
  RoundTrip(copy, back);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetAt(0)->m_range.left, 1u);
  EXPECT_FALSE(back.GetAt(0)->m_bEvaluated);
}

}  // namespace
