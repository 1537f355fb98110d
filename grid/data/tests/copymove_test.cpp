// Copying and moving blocks of cell styles inside a data store.
#include <grid/gxcopymove.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class CopyMoveTest : public ::testing::Test {
 protected:
  // The copy and move code is installed globally, so TearDown removes it again for the tests that
  // follow.
  void SetUp() override { EnableDataCopyMoveCells(); }
  void TearDown() override { GXRemoveDataImps(); }
  void Put(DWORD r, DWORD c, const char* v) { d.StoreStyleRowCol(r, c, &CGXStyle().SetValue(v), 0, 0); }
  // 4 x 4 cells: "a" "b" in row 1, x at (3, 3) and one more cell
  void Start(DWORD r, DWORD c, const char* v) {
    d.SetRowCount(4);
    d.SetColCount(4);
    Put(1, 1, "a");
    Put(1, 2, "b");
    // Goes in before the x, so a caller that names (3, 3) would have its value overwritten.
    Put(r, c, v);
    Put(3, 3, "x");
  }
  // the values of rows 1..4, columns 1..4 ("." where no style is stored)
  std::string Grid() {
    std::string s;
    for (DWORD r = 1; r <= 4; ++r) {
      for (DWORD c = 1; c <= 4; ++c) {
        CGXStyle st;
        // A missing style shows as ".", which tells a cleared cell from a stored one.
        s += d.GetStyleRowCol(r, c, st, 0, 0) ? std::string(st.GetValue()) : ".";
      }
      s += "|";
    }
    return s;
  }
  CGXData d;
};

TEST_F(CopyMoveTest, CopiesReadTheSourceAsItWasAlsoWhenBlocksOverlap) {
  Start(2, 1, "c");
  // The grid starts as "ab..|c...|..x.|....|". The target overlaps the source at (2, 2), which was
  // empty, so (3, 3) must end up empty and not receive the "a" just written to (2, 2).
  ASSERT_TRUE(d.CopyCells(CGXCellRange(1, 1, 2, 2), 2, 2));
  EXPECT_EQ(Grid(), "ab..|cab.|.c..|....|") << "(3,3) had no source style: cleared";
  ASSERT_TRUE(d.CopyCells(CGXCellRange(2, 2, 3, 3), 1, 1)) << "up and left over itself";
  EXPECT_EQ(Grid(), "ab..|c.b.|.c..|....|");
  ASSERT_TRUE(d.CopyCells(CGXCellRange(1, 1, 2, 2), 1, 1));
  EXPECT_EQ(Grid(), "ab..|c.b.|.c..|....|") << "onto itself";
  EXPECT_FALSE(d.CopyCells(CGXCellRange(1, 1, 2, 2), GX_MAX_COORD - 1, 1)) << "beyond the coordinates";
  EXPECT_EQ(Grid(), "ab..|c.b.|.c..|....|");
}

TEST_F(CopyMoveTest, AMoveKeepsWhatItOverwritesAndTheMoveBackRestoresIt) {
  Start(2, 2, "y");
  CObject* info = nullptr;
  // The x at (3, 3) is overwritten by y and kept in info, which the caller then owns and deletes.
  ASSERT_TRUE(d.MoveCells(CGXCellRange(1, 1, 2, 2), 2, 2, info, TRUE, 0));
  EXPECT_EQ(Grid(), "....|.ab.|..y.|....|");
  ASSERT_NE(DYNAMIC_DOWNCAST(CGXDataUndoMoveCellsInfo, info), nullptr);
  // Passing the same info to the opposite move puts the x back once y has left its cell.
  ASSERT_TRUE(d.MoveCells(CGXCellRange(2, 2, 3, 3), 1, 1, info, TRUE, 0));
  EXPECT_EQ(Grid(), "ab..|.y..|..x.|....|");
  delete info;
  info = nullptr;
  ASSERT_TRUE(d.MoveCells(CGXCellRange(1, 1, 1, 2), 3, 3, info, FALSE, 0));
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(Grid(), "....|.y..|..ab|....|") << "without keeping, the overwritten x is gone";
  d.SetRowCount(9);
  d.SetColCount(9);
  ASSERT_TRUE(d.MoveCells(CGXCellRange(3, 3, 3, 4), 8, 8, info, FALSE, 0)) << "into rows the arrays do not reach yet";
  CGXStyle s;
  ASSERT_TRUE(d.GetStyleRowCol(8, 9, s, 0, 0));
  EXPECT_STREQ(s.GetValue(), "b");
  // The block is two columns wide, so starting at column 9 it would need column 10. A move is
  // refused as a whole, whereas the copy below just drops the part that falls outside.
  EXPECT_FALSE(d.MoveCells(CGXCellRange(8, 8, 8, 9), 9, 9, info, FALSE, 0)) << "column 10 does not exist";
  EXPECT_TRUE(d.GetStyleRowCol(8, 9, s, 0, 0)) << "a refused move loses nothing";
  ASSERT_TRUE(d.CopyCells(CGXCellRange(8, 8, 8, 9), 1, 9)) << "a copy leaves out what would land outside";
  EXPECT_TRUE(d.GetStyleRowCol(1, 9, s, 0, 0));
  EXPECT_EQ(d.GetColCount(), 9u);
}

TEST_F(CopyMoveTest, WithoutTheImplementationNothingIsCopied) {
  // Undoes SetUp: both calls must now return FALSE and leave the grid as it was, while storing and
  // reading styles still works.
  GXRemoveDataImps();
  Put(1, 1, "a");
  CObject* info = nullptr;
  EXPECT_FALSE(d.CopyCells(CGXCellRange(1, 1), 2, 2));
  EXPECT_FALSE(d.MoveCells(CGXCellRange(1, 1), 2, 2, info, TRUE, 0));
  EXPECT_EQ(Grid(), "a...|....|....|....|");
}

}  // namespace
