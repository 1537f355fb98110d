// Copying and moving engine cells; inserted, removed and moved rows and
// columns; references and range names follow.
#include <grid/gxformula.h>

#include <gtest/gtest.h>

namespace {

class FormulaMove : public ::testing::Test {
 protected:
  void SetUp() override {
    h = GXCreateSheet();
    GXSetRecalcMethod(h, 1);
  }
  void TearDown() override { GXDeleteSheet(h); }
  GX_RANGE_REF R(const char* text) {
    GX_RANGE_REF r;
    EXPECT_TRUE(GXParseRange(text, r)) << text;
    r.w3 &= ~GX_REF_SINGLE;
    return r;
  }
  void Put(const char* cell, const char* formula) {
    GX_RANGE_REF r = R(cell);
    ASSERT_TRUE(GXSetFormula(h, GXRefTop(r), GXRefLeft(r), formula)) << formula;
  }
  std::string Expr(const char* cell) {
    GX_RANGE_REF r = R(cell);
    GX_CELL* c = GXFindCell(h, GXRefTop(r), GXRefLeft(r));
    if (!c) return "none";
    if (!c->formula) return GXCellValueText(h, c);
    return GXUnparse(h, c->formula);
  }
  std::string Value(const char* cell) {
    GX_RANGE_REF r = R(cell);
    return GXCellValueText(h, GXFindCell(h, GXRefTop(r), GXRefLeft(r)));
  }
  int h = 0;
};

}  // namespace

TEST_F(FormulaMove, CopyShiftsRelativeParts) {
  GXSetNumber(h, 2, 1, 5);  // B2
  GXSetNumber(h, 1, 0, 1);  // A1
  Put("B1", "=A1+$A$1");
  Put("D1", "=$A1+A$1+A1..B2");
  GXCopyCells(h, R("B1"), 3, 2, FALSE);  // to C3
  EXPECT_EQ(Expr("C3"), "=B3+$A$1");
  GXCopyCells(h, R("D1"), 2, 4, TRUE);  // to E2
  EXPECT_EQ(Expr("E2"), "=$A2+B$1+B2..C3");
  Put("B2", "=A1");
  GXCopyCells(h, R("B2"), 1, 1, FALSE);  // to B1: A0 is off the sheet
  EXPECT_EQ(Expr("B1"), "=??");
  EXPECT_EQ(GXFindCell(h, 1, 1)->value.error.code, 89);
  EXPECT_EQ(Expr("B2"), "=A1");
}

TEST_F(FormulaMove, CopyOverwritesDestinationBlock) {
  GXSetNumber(h, 1, 0, 1);
  GXSetNumber(h, 5, 0, 9);
  GXSetNumber(h, 6, 0, 9);
  GXCopyCells(h, R("A1..A2"), 5, 0, TRUE);
  EXPECT_EQ(Value("A5"), "1");
  EXPECT_EQ(Expr("A6"), "none");  // A2 was empty
  // a block of empty cells that lies beside every cell clears its destination too
  GXCopyCells(h, R("C1..C2"), 5, 0, TRUE);
  EXPECT_EQ(Expr("A5"), "none");
  EXPECT_EQ(Value("A1"), "1");
}

TEST_F(FormulaMove, MoveRetargetsReferences) {
  GXSetNumber(h, 1, 0, 1);
  GXSetNumber(h, 2, 0, 2);
  Put("E5", "=A1+A2");
  GXMoveCells(h, R("A1..A2"), 1, 2);  // to C1
  EXPECT_EQ(Expr("E5"), "=C1+C2");
  EXPECT_EQ(Expr("A1"), "none");
  EXPECT_EQ(Value("C2"), "2");
  GXForceRecalc(h);
  EXPECT_EQ(Value("E5"), "3");
}

TEST_F(FormulaMove, MovingOneCornerNormalises) {
  GXSetNumber(h, 1, 0, 1);
  Put("F1", "=A1..B5<3");
  GXMoveCells(h, R("A1"), 1, 3);  // A1 to D1
  EXPECT_EQ(Expr("F1"), "=B1..D5<3");
}

TEST_F(FormulaMove, MovedCellsKeepTheirOwnOutsideReferences) {
  GXSetNumber(h, 1, 0, 7);
  Put("B1", "=A1*2");
  GXMoveCells(h, R("B1"), 10, 1);  // to B10
  EXPECT_EQ(Expr("B10"), "=A1*2");
  GXForceRecalc(h);
  EXPECT_EQ(Value("B10"), "14");
}

TEST_F(FormulaMove, MovedOverFormulasAreRecordedWhileRecording) {
  GXSetNumber(h, 1, 0, 1);
  GXSetNumber(h, 3, 0, 3);
  Put("C1", "=A3+1");
  GXSetRecording(h, TRUE);
  GXMoveCells(h, R("A1"), 3, 0);  // over A3
  GXSetRecording(h, FALSE);
  EXPECT_EQ(Expr("C1"), "=A3+1");  // left alone, now reads the moved cell
  int recorded = 0;
  bool sawC1 = false;
  for (GX_CELL* c = GXTakeRecorded(h); c;) {
    GX_CELL* next = c->hashLink;
    ++recorded;
    if (c->row == 1 && c->col == 2) sawC1 = true;
    GXFreeCell(c);
    c = next;
  }
  EXPECT_EQ(recorded, 2);  // the overwritten A3 and the before-image of C1
  EXPECT_TRUE(sawC1);
}

TEST_F(FormulaMove, InsertAndRemoveRows) {
  Put("B1", "=A5");
  Put("B2", "=A2");
  Put("C1", "=A2..A5");
  GXSetNumber(h, 5, 0, 1);
  GXInsertRows(h, 3, 2);
  EXPECT_EQ(Expr("B1"), "=A7");
  EXPECT_EQ(Expr("B2"), "=A2");
  EXPECT_EQ(Expr("C1"), "=A2..A7");
  EXPECT_EQ(Value("A7"), "1");

  GXSetFormula(h, 1, 1, "=A3");
  GXSetFormula(h, 2, 1, "=A4");
  GXRemoveRows(h, 3, 1);
  EXPECT_EQ(Expr("B1"), "=A3");  // left as it was: now reads what moved up
  EXPECT_EQ(Expr("B2"), "=A3");
  EXPECT_EQ(Value("A6"), "1");
}

TEST_F(FormulaMove, InsertRowsDropsCellsPushedOffTheSheet) {
  GXSetNumber(h, GX_MAX_ROW, 0, 1);
  GXSetNumber(h, GX_MAX_ROW - 1, 0, 2);
  Put("B1", "=A8388606");
  GXInsertRows(h, 10, 1);
  EXPECT_EQ(GXFindCell(h, GX_MAX_ROW - 1, 0), nullptr);
  EXPECT_EQ(Value("A8388607"), "2");
  EXPECT_EQ(Expr("B1"), "=A8388607");
  GXInsertRows(h, 10, 1);
  EXPECT_EQ(Expr("B1"), "=??");
}

TEST_F(FormulaMove, InsertAndRemoveColumns) {
  Put("A1", "=C1+B1");
  GXSetNumber(h, 1, 2, 4);
  GXInsertCols(h, 2, 3);  // before C
  EXPECT_EQ(Expr("A1"), "=F1+B1");
  EXPECT_EQ(Value("F1"), "4");
  GXRemoveCols(h, 1, 2);  // B and C
  EXPECT_EQ(Expr("A1"), "=D1+B1");
  EXPECT_EQ(Value("D1"), "4");
}

TEST_F(FormulaMove, MoveRowBlocksByTheBandRule) {
  // rows 2..3 move to start at row 5: rows 4..6 move up by 2
  for (DWORD r = 1; r <= 7; ++r) GXSetNumber(h, r, 0, r);
  Put("B1", "=A2+A3+A4+A6+A7");
  GXMoveRowsCols(h, TRUE, 2, 3, 5);
  EXPECT_EQ(Expr("B1"), "=A5+A6+A2+A4+A7");
  EXPECT_EQ(Value("A5"), "2");
  EXPECT_EQ(Value("A6"), "3");
  EXPECT_EQ(Value("A2"), "4");
  EXPECT_EQ(Value("A4"), "6");
  GXForceRecalc(h);
  EXPECT_EQ(Value("B1"), "22");
}

// A band of rows or columns that holds no cell moves no cell, but the
// references to it follow all the same.
TEST_F(FormulaMove, ReferencesFollowMovesOfEmptyBands) {
  Put("H12", "=A1+A2+C3+D1");
  GXMoveRowsCols(h, TRUE, 1, 2, 4);  // rows 3-5 move up to 1-3
  EXPECT_EQ(Expr("H12"), "=A4+A5+C1+D4");
  GXMoveRowsCols(h, FALSE, 2, 3, 5);  // columns C and D (engine 2, 3) to F
  EXPECT_EQ(Expr("H12"), "=A4+A5+F1+G4");
  // with a cell in the band the same
  GXSetNumber(h, 4, 0, 1);  // A4
  GXMoveRowsCols(h, TRUE, 4, 5, 1);
  EXPECT_EQ(Expr("H12"), "=A1+A2+F3+G1");
  EXPECT_EQ(Value("A1"), "1");
}

TEST_F(FormulaMove, RangeNamesFollow) {
  GX_RANGE_REF a1;
  GXParseRange("A1", a1);
  GXSetRangeName(h, "top", a1);
  GXSetRangeName(h, "blk", R("A2..B3"));
  GXMoveCells(h, R("A1..A2"), 1, 3);  // to D1
  EXPECT_EQ(GXFormatRange(GXFindRangeName(h, "top")->ref), "D1");
  EXPECT_EQ(GXFormatRange(GXFindRangeName(h, "blk")->ref), "B2..D3");
  GXInsertRows(h, 1, 4);
  EXPECT_EQ(GXFormatRange(GXFindRangeName(h, "top")->ref), "D5");
}
