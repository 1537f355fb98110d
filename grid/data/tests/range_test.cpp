// Cell ranges and range lists.
#include <grid/gxrange.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes a range as type:top,left-bottom,right, with a final "!" when it is not valid. The types
// are 0 for cells, 1 for rows, 2 for columns and 3 for the whole table, so rows 2 to 6 read
// "1:2,0-6,0".
std::string Str(const CGXCellRange& r) {
  return std::to_string(r.m_nType) + ":" + std::to_string(r.top) + "," + std::to_string(r.left) + "-" +
         std::to_string(r.bottom) + "," + std::to_string(r.right) + (r.m_bValid ? "" : "!");
}

// Joins the ranges with blanks in list order, invalid ones included, so that one comparison checks
// order, count and validity together.
std::string Str(const CGXRangeList& l) {
  std::string s;
  for (POSITION pos = l.GetHeadPosition(); pos;) {
    if (!s.empty()) s += " ";
    // GetRange leaves pos where it is; GetNext moves it on, so it has to come second or the first
    // range would be skipped.
    s += Str(*l.GetRange(pos));
    l.GetNext(pos);
  }
  return s;
}

CGXCellRange Rows(DWORD a, DWORD b) { return CGXCellRange().SetRows(a, b); }
CGXCellRange Cols(DWORD a, DWORD b) { return CGXCellRange().SetCols(a, b); }
CGXCellRange Table() { return CGXCellRange().SetTable(); }

}  // namespace

TEST(CellRange, Construction) {
  EXPECT_EQ(Str(CGXCellRange()), "0:0,0-0,0!");
  // The arguments are top, left, bottom, right, and each pair is put in order: rows 5 and 2 become
  // 2 to 5, columns 7 and 3 become 3 to 7.
  EXPECT_EQ(Str(CGXCellRange(5, 7, 2, 3)), "0:2,3-5,7");
  EXPECT_EQ(Str(CGXCellRange(4, 9)), "0:4,9-4,9");
  EXPECT_EQ(Str(Rows(6, 2)), "1:2,0-6,0");
  EXPECT_EQ(Str(Cols(6, 2)), "2:0,2-0,6");
  CGXCellRange t(1, 2, 3, 4);
  // SetTable changes the type but leaves the old coordinates in place, so code must go by the type
  // before it trusts the numbers.
  t.SetTable();
  EXPECT_EQ(Str(t), "3:1,2-3,4");
  EXPECT_EQ(Str(CGXCellRange(static_cast<const CGXCellRange*>(nullptr))), "0:0,0-0,0!");
  // Expanding fills in only the direction that the type leaves open: rows 2 to 3 keep their rows
  // and take columns 1 to 20 from the limits. A cells range comes back unchanged.
  EXPECT_EQ(Str(Rows(2, 3).ExpandToCells(1, 1, 10, 20)), "0:2,1-3,20");
  EXPECT_EQ(Str(Cols(2, 3).ExpandToCells(1, 1, 10, 20)), "0:1,2-10,3");
  EXPECT_EQ(Str(Table().ExpandToCells(1, 1, 10, 20)), "0:1,1-10,20");
  EXPECT_EQ(Str(CGXCellRange(2, 2, 3, 3).ExpandToCells(1, 1, 10, 20)), "0:2,2-3,3");
}

TEST(CellRange, Containment) {
  EXPECT_TRUE(Rows(2, 3).IsCellInRange(3, 999));
  EXPECT_FALSE(Rows(2, 3).IsCellInRange(4, 0));
  EXPECT_TRUE(Cols(2, 3).IsCellInRange(999, 2));
  EXPECT_TRUE(Table().IsCellInRange(0xFFFFFFFF, 0xFFFFFFFF));
  // A new range has the coordinates 0,0-0,0 but is not valid, so it does not even contain cell
  // 0,0.
  EXPECT_FALSE(CGXCellRange().IsCellInRange(0, 0));
  // The last DWORD row must still count as inside; a check that added 1 to the bottom would wrap
  // to 0 and miss it.
  EXPECT_TRUE(CGXCellRange(0xFFFFFFFE, 1, 0xFFFFFFFF, 1).IsCellInRange(0xFFFFFFFF, 1));
}

// Each row gives two ranges with their expected intersection and union in the form of Str. An
// intersection takes the larger start and the smaller end, so cells 1,1-2,2 and 5,5-6,6 give
// 5,5-2,2, marked invalid because the ends have crossed. A union is the enclosing range: rows with
// columns become the table, and rows 1 to 4 with cells down to row 6 become rows 1 to 6.
TEST(CellRange, IntersectAndUnionTable) {
  struct {
    CGXCellRange a, b;
    const char* inter;
    const char* uni;
  } cases[] = {
      {Rows(2, 5), Cols(3, 4), "0:2,3-5,4", "3:0,0-0,0"},
      {CGXCellRange(1, 1, 2, 2), CGXCellRange(5, 5, 6, 6), "0:5,5-2,2!", "0:1,1-6,6"},
      {CGXCellRange(1, 1, 4, 4), CGXCellRange(2, 3, 6, 6), "0:2,3-4,4", "0:1,1-6,6"},
      {Cols(1, 4), CGXCellRange(2, 3, 6, 6), "0:2,3-6,4", "2:0,1-0,6"},
      {Cols(1, 4), Cols(3, 8), "2:0,3-0,4", "2:0,1-0,8"},
      {Rows(1, 4), Rows(6, 8), "1:6,0-4,0!", "1:1,0-8,0"},
      {Rows(1, 4), CGXCellRange(2, 3, 6, 6), "0:2,3-4,6", "1:1,0-6,0"},
      {Table(), CGXCellRange(2, 3, 6, 6), "0:2,3-6,6", "3:0,0-0,0"},
  };
  for (auto& c : cases) {
    CGXCellRange r;
    r.IntersectRange(c.a, c.b);
    EXPECT_EQ(Str(r), c.inter) << Str(c.a) << " x " << Str(c.b);
    CGXCellRange u;
    u.UnionRange(c.a, c.b);
    EXPECT_EQ(Str(u), c.uni) << Str(c.a) << " u " << Str(c.b);
  }
  // Rows crossing columns always meet, and the result is TRUE even when both inputs are marked
  // invalid.
  CGXCellRange invalidRows = Rows(2, 5), invalidCols = Cols(3, 4);
  invalidRows.m_bValid = invalidCols.m_bValid = FALSE;
  CGXCellRange r;
  EXPECT_TRUE(r.IntersectRange(invalidRows, invalidCols));
}

TEST(RangeList, RemoveRows) {
  CGXRangeList l;
  l.AddRange(Rows(4, 5));
  l.AddRange(Rows(2, 8));
  l.AddRange(Rows(7, 9));
  l.AddRange(CGXCellRange(7, 1, 20, 2));
  // Rows 3 to 6 go and 4 rows remain, the limit for what is left. Rows 2 to 8 shrink to 2 to 4,
  // rows 7 to 9 slide to 3 to 5 and are cut at 4, and the cells down to row 20 are cut there too.
  // The range that lay wholly in the removed rows stays in the list, marked invalid.
  l.RemoveRows(3, 6, 4);
  EXPECT_EQ(Str(l), "1:4,0-4,0! 1:2,0-4,0 1:3,0-4,0 0:3,1-4,2");
}

TEST(RangeList, MoveRows) {
  CGXRangeList l;
  l.AddRange(Rows(2, 3));
  l.AddRange(Rows(5, 5));
  l.AddRange(Rows(9, 9));
  l.AddRange(Rows(1, 1));
  // The target is the block's first row after the move: 2 to 3 become 6 to 7, and rows 4 to 7
  // slide up by two to close the gap, so row 5 becomes 3. Rows 1 and 9 lie outside the affected
  // span and stay.
  l.MoveRows(2, 3, 6, 100);
  EXPECT_EQ(Str(l), "1:6,0-7,0 1:3,0-3,0 1:9,0-9,0 1:1,0-1,0");
  CGXRangeList up;
  up.AddRange(Rows(6, 7));
  up.AddRange(Rows(3, 3));
  up.MoveRows(6, 7, 2, 100);  // upwards: 6..7 to 2, rows 2..5 slide down
  EXPECT_EQ(Str(up), "1:2,0-3,0 1:5,0-5,0");
}

TEST(RangeList, InsertColsAndQueries) {
  CGXRangeList l;
  l.AddRange(CGXCellRange(1, 2, 3, 4));
  l.AddRange(Cols(6, 7));
  // Two columns go in before column 3. The cells range has 3 inside it and grows from 2 to 4 into
  // 2 to 6; the columns range lies behind it and shifts from 6 to 7 to 8 to 9. Column 7 is left in
  // neither.
  l.InsertCols(3, 2);
  EXPECT_EQ(Str(l), "0:1,2-3,6 2:0,8-0,9");
  EXPECT_TRUE(l.IsAnyCellInRow(500));  // a columns range reaches every row
  EXPECT_FALSE(l.IsAnyCellInCol(7));
  EXPECT_TRUE(l.IsAnyCellInCol(9));
  POSITION first = l.FindRange(2, 3);
  ASSERT_NE(first, nullptr);
  // The third argument is a position to pass over, which lets a caller ask whether a cell is
  // covered by some other range of the list.
  EXPECT_FALSE(l.IsCellInList(2, 3, first));
  EXPECT_TRUE(l.IsCellInList(2, 8, first));
  EXPECT_EQ(l.FindRange(9, 7), nullptr);
}

TEST(RangeList, RowArrayMergesSpans) {
  CGXRangeList l;
  l.AddRange(Rows(4, 6));
  l.AddRange(CGXCellRange(2, 1, 3, 1));
  l.AddRange(Rows(10, 12));
  l.AddRange(Cols(1, 1));
  CDWordArray tops, bottoms;
  ASSERT_TRUE(l.GetRowArray(50, tops, bottoms, FALSE));
  ASSERT_EQ(tops.GetSize(), 1);
  EXPECT_EQ(tops[0], 0u);  // the columns range spans top..row count
  EXPECT_EQ(bottoms[0], 50u);
  // TRUE counts rows ranges only, so the cells and the columns range drop out. The arrays still
  // hold the earlier result and must be replaced, not added to.
  ASSERT_TRUE(l.GetRowArray(50, tops, bottoms, TRUE));
  ASSERT_EQ(tops.GetSize(), 2);
  EXPECT_EQ(tops[0], 4u);
  EXPECT_EQ(bottoms[0], 6u);
  EXPECT_EQ(tops[1], 10u);
  CGXRangeList touching;
  // Rows 2 to 3 and 4 to 6 do not overlap but touch, and still become the one span 2 to 6.
  touching.AddRange(Rows(2, 3));
  touching.AddRange(Rows(4, 6));
  ASSERT_TRUE(touching.GetRowArray(50, tops, bottoms, FALSE));
  ASSERT_EQ(tops.GetSize(), 1);
  EXPECT_EQ(bottoms[0], 6u);
  CGXRangeList none;
  none.AddRange(CGXCellRange(1, 1, 2, 2));
  // No rows range means FALSE, and the arrays are emptied rather than left with the previous span.
  EXPECT_FALSE(none.GetRowArray(50, tops, bottoms, TRUE));
  EXPECT_EQ(tops.GetSize(), 0);
}

TEST(RangeList, CopyKeepsValidRangesReversed) {
  CGXRangeList l;
  l.AddRange(Rows(1, 1));
  l.AddRange(Rows(2, 2));
  CGXCellRange bad = Rows(9, 9);
  bad.m_bValid = FALSE;
  l.AddRange(bad);
  l.AddRange(Rows(3, 3));
  CGXRangeList c;
  c.AddRange(Rows(7, 7));
  // Assignment replaces the old content, leaves out the invalid range and turns the order round.
  c = l;
  EXPECT_EQ(Str(c), "1:3,0-3,0 1:2,0-2,0 1:1,0-1,0");
  // The list is assigned to itself through the reference; clearing the target before copying would
  // lose its three ranges.
  const CGXRangeList& same = c;
  c = same;
  EXPECT_EQ(c.GetCount(), 3);
  bool thrown = false;
  try {
    c.DeleteAt(nullptr);
  } catch (CInvalidArgException* e) {
    // MFC exceptions are caught by pointer and have to be released by the catcher.
    e->Delete();
    thrown = true;
  }
  EXPECT_TRUE(thrown);
}

namespace {
// Storing also removes invalid ranges from the list itself, which is why it takes the list as
// non-const.
std::vector<BYTE> StoreList(CGXRangeList& l) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    l.Serialize(ar);
    // Closing flushes the archive's buffer into the file, whose length is read next.
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  return v;
}
// Returns -1 after a complete load, else the cause of the archive exception. The vector is taken
// by value and the file reads directly from it, so it must live as long as the file.
int LoadList(CGXRangeList& l, std::vector<BYTE> v) {
  CMemFile f(v.empty() ? nullptr : v.data(), UINT(v.size()));
  try {
    CArchive ar(&f, CArchive::load);
    l.Serialize(ar);
  } catch (CArchiveException* e) {
    int c = e->m_cause;
    e->Delete();
    return c;
  }
  return -1;
}
}  // namespace

TEST(RangeList, ArchiveForm) {
  CGXRangeList l;
  l.AddRange(CGXCellRange(1, 2, 3, 4));
  CGXCellRange bad = Rows(9, 9);
  bad.m_bValid = FALSE;
  l.AddRange(bad);
  l.AddRange(Cols(5, 6));
  std::vector<BYTE> v = StoreList(l);
  // The form is a two-byte schema, a four-byte count and 18 bytes for each range: top, left,
  // bottom and right as DWORDs, then one byte each for type and validity. The count is 2 because
  // the invalid range is not written.
  std::vector<BYTE> expect = {1, 0, 2, 0, 0, 0,                                       // schema, count
                              1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 1,   // cells
                              0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 2, 1};  // columns
  EXPECT_EQ(v, expect);
  EXPECT_EQ(l.GetCount(), 2);  // the invalid range is gone
  CGXRangeList r;
  r.AddRange(Rows(1, 1));
  ASSERT_EQ(LoadList(r, v), -1);
  EXPECT_EQ(Str(r), "1:1,0-1,0 0:1,2-3,4 2:0,5-0,6");  // appended
  EXPECT_EQ(StoreList(r).size(), v.size() + 18);

  std::vector<BYTE> schema2 = v;
  schema2[0] = 2;
  CGXRangeList s;
  EXPECT_EQ(LoadList(s, schema2), CArchiveException::badSchema);
  EXPECT_EQ(s.GetCount(), 0);
  // The count reads as -1, which loads as an empty list without an error.
  std::vector<BYTE> negative = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(LoadList(s, negative), -1);
  EXPECT_EQ(s.GetCount(), 0);
  // The count is 0x7FFFFFFF but only three bytes follow, so loading has to stop at the first range
  // instead of relying on the count.
  std::vector<BYTE> huge = {1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  EXPECT_EQ(LoadList(s, huge), CArchiveException::endOfFile);
  // Each shorter piece of the archive must fail, whether it ends in the schema, the count or a
  // range.
  for (size_t n = 0; n < v.size(); ++n) {
    CGXRangeList t;
    EXPECT_NE(LoadList(t, std::vector<BYTE>(v.begin(), v.begin() + long(n))), -1) << n;
  }
}
