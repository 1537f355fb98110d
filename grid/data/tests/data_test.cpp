// The cell data store: counts, stores and merges, inserted, removed and moved
// rows and columns, number recognition, archive form.
#include <grid/gxdata.h>
#include <grid/gximps.h>
#include <grid/gxnumfmt.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

CGXStyle Value(const char* v) {
  CGXStyle s;
  s.SetValue(v);
  return s;
}

// Joins the values of rows 1 to GetRowCount() of one column; header row 0 is left out. A cell
// without a stored style adds "-", so a gap shows up as a character and the string keeps one place
// per row as long as the values are single letters.
std::string Column(CGXData& d, DWORD col) {
  std::string s;
  for (DWORD r = 1; r <= d.GetRowCount(); ++r) {
    CGXStyle st;
    s += d.GetStyleRowCol(r, col, st, 0, 0) ? std::string(st.GetValue().GetString()) : "-";
  }
  return s;
}

// Archives and sorts go through the application's implementations.
class Data : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableStyleSerialize();
    EnableSortMoveData();
  }
};

}  // namespace

TEST_F(Data, StoreGrowsCounts) {
  CGXData d;
  CGXStyle s = Value("x");
  EXPECT_TRUE(d.StoreStyleRowCol(50, 3, &s, 0, 0));
  EXPECT_EQ(d.GetRowCount(), 50u);
  EXPECT_EQ(d.GetColCount(), 3u);
  CGXData e;
  // A null style has nothing to store, yet the addressed row still has to raise the row count.
  e.StoreStyleRowCol(50, 3, nullptr, 0, 0);
  EXPECT_EQ(e.GetRowCount(), 50u);
  CGXData f;
  f.StoreStyleRowCol(4, 4, &s, 3, 0);  // mode 3 on nothing stores nothing
  CGXStyle out;
  EXPECT_FALSE(f.GetStyleRowCol(4, 4, out, 0, 0));
  // The count went up to 4 although no cell was stored, so counts and stored cells are independent
  // of each other.
  EXPECT_EQ(f.GetRowCount(), 4u);
  EXPECT_FALSE(d.StoreStyleRowCol(0xFFFFFFFF, 1, &s, 0, 0));  // would wrap the counts
  EXPECT_EQ(d.GetRowCount(), 50u);
}

TEST_F(Data, MergesAndRowColumnStyles) {
  CGXData d;
  CGXStyle a;
  a.SetValue("v").SetReadOnly(TRUE);
  d.StoreStyleRowCol(2, 2, &a, 0, 0);
  CGXStyle b;
  b.SetHorizontalAlignment(2);
  // Mode 1 merges into the cell that is already there: the read-only flag of the first store has
  // to survive beside the new alignment.
  d.StoreStyleRowCol(2, 2, &b, 1, 0);
  CGXStyle out;
  ASSERT_TRUE(d.GetStyleRowCol(2, 2, out, 0, 0));
  EXPECT_TRUE(out.GetReadOnly());
  EXPECT_EQ(out.GetHorizontalAlignment(), 2u);
  CGXStyle row;
  row.SetWrapText(TRUE);
  // A last argument of -1 addresses whole rows and columns: row 3 with column 0 is the style of
  // row 3, and row 0 with column 5 below is the style of column 5.
  d.StoreStyleRowCol(3, 0, &row, 0, -1);
  CGXStyle col;
  col.SetMaxLength(7);
  d.StoreStyleRowCol(0, 5, &col, 0, -1);
  CGXStyle r, c;
  // With -1 a nonzero row picks the row style whatever the column is, so asking with column 1
  // finds what was stored with column 0.
  EXPECT_TRUE(d.GetStyleRowCol(3, 1, r, 0, -1));
  EXPECT_TRUE(r.GetWrapText());
  EXPECT_TRUE(d.GetStyleRowCol(0, 5, c, 0, -1));
  EXPECT_EQ(c.GetMaxLength(), 7u);
  CGXStyle untouched;
  untouched.SetValue("keep");
  // A lookup that finds nothing returns FALSE and must not clear or change the caller's style.
  EXPECT_FALSE(d.GetStyleRowCol(99, 1, untouched, 0, 0));
  EXPECT_STREQ(untouched.GetValue(), "keep");
}

TEST_F(Data, MoveRemoveInsertRows) {
  CGXData d;
  const char* v[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (DWORD r = 1; r <= 8; ++r) {
    CGXStyle s = Value(v[r - 1]);
    d.StoreStyleRowCol(r, 1, &s, 0, 0);
  }
  // Moves rows 2 to 3 so that the block starts at row 6 of the result: D, E, F and G close up to
  // rows 2 to 5, B and C land in rows 6 and 7, and H stays in row 8.
  d.MoveRows(2, 3, 6);
  EXPECT_EQ(Column(d, 1), "ADEFGBCH");
  // Takes the first and the last row, so D and E go.
  d.RemoveRows(2, 3);
  EXPECT_EQ(Column(d, 1), "AFGBCH");
  // Takes a position and a number of rows: two empty rows appear before row 2 and F moves from row
  // 2 to row 4.
  d.InsertRows(2, 2);
  EXPECT_EQ(Column(d, 1), "A--FGBCH");
  d.SetRowCount(0);
  EXPECT_EQ(d.GetRowCount(), 0u);
  EXPECT_EQ(d.CellStyles().GetSize(), 1);  // only the header row slot remains
}

TEST_F(Data, ColumnsMoveWithinEveryRow) {
  CGXData d;
  for (DWORD c = 1; c <= 4; ++c) {
    CGXStyle s = Value(std::string(1, char('a' + c - 1)).c_str());
    d.StoreStyleRowCol(1, c, &s, 0, 0);
    d.StoreStyleRowCol(2, c, &s, 0, 0);
  }
  // Both rows start as a, b, c, d. Moving column 1 to column 3 gives b, c, a, d; removing column 4
  // gives b, c, a; inserting one column at 1 gives an empty cell and then b, c, a.
  d.MoveCols(1, 1, 3);
  d.RemoveCols(4, 4);
  d.InsertCols(1, 1);
  std::string row;
  for (DWORD c = 1; c <= d.GetColCount(); ++c) {
    CGXStyle s;
    // Reads row 2, not row 1, to show that the column operations reach beyond the first row.
    row += d.GetStyleRowCol(2, c, s, 0, 0) ? std::string(s.GetValue().GetString()) : "-";
  }
  EXPECT_EQ(row, "-bca");
}

TEST_F(Data, NumbersAreRecognisedForTypedValues) {
  EnableNumberFormatting();
  CGXData d;
  CGXStyle s = Value("1.5");
  // The same text is stored three ways. Only this one, mode 0 with a last argument of 1, has its
  // text recognised as a number and gets value type 1; with a last argument of 0 the type stays 0.
  d.StoreStyleRowCol(1, 1, &s, 0, 1);
  d.StoreStyleRowCol(1, 2, &s, 0, 0);
  // a style copied whole (undo, paste) keeps its text as it is
  d.StoreStyleRowCol(1, 3, &s, 2, 1);
  CGXStyle a, b, c;
  d.GetStyleRowCol(1, 1, a, 0, 0);
  d.GetStyleRowCol(1, 2, b, 0, 0);
  d.GetStyleRowCol(1, 3, c, 0, 1);
  EXPECT_EQ(a.GetValueType(), 1u);
  EXPECT_EQ(b.GetValueType(), 0u);
  EXPECT_EQ(c.GetValueType(), 0u);
  EXPECT_STREQ(c.GetValue(), "1.5");
  // Takes out the implementation installed at the top, so that tests running later don't find it.
  // The checks above are EXPECT and not ASSERT, so a failure still reaches this line.
  GXRemoveNumberFormattingImp();
}

TEST_F(Data, CopyIsDeep) {
  CGXData d;
  CGXStyle s = Value("x");
  d.StoreStyleRowCol(3, 3, &s, 0, 0);
  CGXData e;
  e = d;
  CGXStyle y = Value("y");
  // Overwrites the source after the assignment. If the two stores shared the cell, e would now
  // read "y".
  d.StoreStyleRowCol(3, 3, &y, 0, 0);
  CGXStyle out;
  ASSERT_TRUE(e.GetStyleRowCol(3, 3, out, 0, 0));
  EXPECT_STREQ(out.GetValue(), "x");
}

namespace {
std::vector<BYTE> StoreData(CGXData& d) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    d.Serialize(ar);
    // Closing flushes the archive's buffer into the file; the length read below would otherwise
    // miss the buffered bytes.
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  // Storing left the file position at the end, so it must go back before the bytes can be read.
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  return v;
}
// Returns -1 when the load succeeds and the cause of the archive exception otherwise. The bytes
// are taken by value because the memory file works directly on the buffer, which has to be
// writable and to outlive the file.
int LoadData(CGXData& d, std::vector<BYTE> v) {
  CMemFile f(v.empty() ? nullptr : v.data(), UINT(v.size()));
  try {
    CArchive ar(&f, CArchive::load);
    d.Serialize(ar);
  } catch (CArchiveException* e) {
    // The exception arrives as a pointer that the catcher must free, so the cause is copied before
    // Delete().
    int c = e->m_cause;
    e->Delete();
    return c;
  }
  return -1;
}
}  // namespace

TEST_F(Data, ArchiveRoundTripAndBadData) {
  CGXData d;
  CGXStyle s = Value("x");
  d.StoreStyleRowCol(3, 2, &s, 0, 0);
  d.StoreStyleRowCol(0, 4, &s, 0, -1);
  // The style of row 7 alone raises the row count to 7, as the only cell is in row 3; the check on
  // the loaded store relies on this.
  d.StoreStyleRowCol(7, 0, &s, 0, -1);
  std::vector<BYTE> bytes = StoreData(d);
  CGXData e;
  ASSERT_EQ(LoadData(e, bytes), -1);
  EXPECT_EQ(StoreData(e), bytes);
  EXPECT_EQ(e.GetRowCount(), 7u);
  // Cuts the archive at every length short of the whole. Each cut has to end in an archive
  // exception, and a fresh store per turn keeps one failed load from affecting the next.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CGXData t;
    EXPECT_NE(LoadData(t, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n))), -1) << n;
  }
  // slot index beyond the written size, and absurd sizes
  std::vector<BYTE> badIndex = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 5, 0, 0, 0};
  CGXData t;
  EXPECT_EQ(LoadData(t, badIndex), CArchiveException::badIndex);
  std::vector<BYTE> huge = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  // Loads into the same t that has just failed, so a broken load must leave a store that can be
  // loaded again.
  EXPECT_EQ(LoadData(t, huge), CArchiveException::genericException);
}

TEST_F(Data, SortMovesReorderRows) {
  CGXData d;
  const char* v[] = {"A", "B", "C", "D"};
  for (DWORD r = 1; r <= 4; ++r) {
    CGXStyle s = Value(v[r - 1]);
    d.StoreStyleRowCol(r, 1, &s, 0, 0);
  }
  CDWordArray order;  // new positions 0..2 take old offsets 2, 0, 1 (rows 2..4)
  order.Add(2);
  order.Add(0);
  order.Add(1);
  // Rows 2 to 4 hold B, C, D. Offsets 2, 0, 1 pick D, B, C, and row 1 stays outside the range,
  // hence "ADBC".
  ASSERT_TRUE(d.StoreMoveDataRows(CGXCellRange().SetRows(2, 4), order));
  EXPECT_EQ(Column(d, 1), "ADBC");
  CDWordArray bad;
  // Offset 0 appears twice and offset 1 not at all. That is no permutation: one row would be
  // doubled and the other lost, so the call has to refuse it.
  bad.Add(0);
  bad.Add(0);
  EXPECT_FALSE(d.StoreMoveDataRows(CGXCellRange().SetRows(2, 3), bad));
}

TEST_F(Data, ArraysAreAsLongAsTheirHighestStoredIndex) {
  CGXData d;
  ASSERT_TRUE(d.SetRowCount(1000000));
  ASSERT_TRUE(d.SetColCount(5000));
  CGXStyle s = Value("x");
  ASSERT_TRUE(d.StoreStyleRowCol(5, 5, &s, 0, 0));
  ASSERT_TRUE(d.StoreStyleRowCol(0, 7, &s, 0, -1));
  // Index 5 is the highest one stored and index 0 counts as a slot, which makes 6, however large
  // the row count is. The column style at 7 gives 8 slots in the same way, and without a row style
  // that array stays empty.
  EXPECT_EQ(d.CellStyles().GetSize(), 6);
  EXPECT_EQ(d.CellStyles().GetRow(5)->GetSize(), 6);
  EXPECT_EQ(d.ColStyles().GetSize(), 8);
  EXPECT_EQ(d.RowStyles().GetSize(), 0);
}

// Requests that would need more slots than a store may hold (and an archive
// could read back) are refused and leave the store as it was.
TEST_F(Data, RefusedGrowthLeavesTheStoreUnchanged) {
  CGXStyle s = Value("x");
  // Builds a new store for each case: cells on the diagonal (1,1), (2,2), (3,3) plus a style for
  // row 2 and one for column 2, so that inserting and moving have cells as well as row and column
  // styles to shift.
  auto filled = [&] {
    auto d = std::make_unique<CGXData>();
    for (DWORD r = 1; r <= 3; ++r) d->StoreStyleRowCol(r, r, &s, 0, 0);
    d->StoreStyleRowCol(2, 0, &s, 0, -1);
    d->StoreStyleRowCol(0, 2, &s, 0, -1);
    return d;
  };
  // Slots count from 0, so storing at this index would take one slot more than the limit.
  const DWORD beyond = GX_MAX_ARCHIVE_SLOTS;
  struct Case {
    const char* what;
    std::function<BOOL(CGXData&)> op;
  } cases[] = {
      {"cell far down", [&](CGXData& d) { return d.StoreStyleRowCol(beyond, 1, &s, 0, 0); }},
      {"cell far right", [&](CGXData& d) { return d.StoreStyleRowCol(2, beyond, &s, 0, 0); }},
      {"row style far down", [&](CGXData& d) { return d.StoreStyleRowCol(beyond, 1, &s, 0, -1); }},
      {"column style far right", [&](CGXData& d) { return d.StoreStyleRowCol(0, beyond, &s, 0, -1); }},
      {"rows inserted among styled rows", [&](CGXData& d) { return d.InsertRows(2, beyond); }},
      {"columns inserted among styled columns", [&](CGXData& d) { return d.InsertCols(1, beyond); }},
      {"rows moved far down", [&](CGXData& d) { return d.MoveRows(1, 2, beyond); }},
      {"columns moved far right", [&](CGXData& d) { return d.MoveCols(1, 2, beyond); }},
  };
  for (const Case& c : cases) {
    auto d = filled();
    // The archive bytes stand for the whole state. An operation that grew or shifted one array
    // before it was refused would show up as a difference.
    std::vector<BYTE> before = StoreData(*d);
    EXPECT_FALSE(c.op(*d)) << c.what;
    EXPECT_EQ(StoreData(*d), before) << c.what;
  }
  // Counts alone need no slots: a store may have that many rows.
  auto d = filled();
  EXPECT_TRUE(d->SetRowCount(0x7FFFFFFE));
  EXPECT_TRUE(d->StoreStyleRowCol(beyond, 1, nullptr, 0, 0));
  EXPECT_TRUE(d->StoreStyleRowCol(beyond, 1, &s, 3, 0));  // excluding from nothing stores nothing
}
