// The formula sheet: grid coordinates, user input, styles, texts, archive.
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class FormulaSheetGrid : public ::testing::Test {
 protected:
  void SetUp() override { EnableNumberFormatting(); }
  void TearDown() override { GXRemoveNumberFormattingImp(); }
  std::string ValueText(DWORD r, DWORD c) {
    CString s;
    fs.GetValueRowCol(r, c, s);
    return s.GetString();
  }
  std::string ExprText(DWORD r, DWORD c) {
    CString s;
    fs.GetExpressionRowCol(r, c, s);
    return s.GetString();
  }
  CGXFormulaSheet fs;
};

}  // namespace

TEST_F(FormulaSheetGrid, Coordinates) {
  EXPECT_TRUE(fs.SetNumberRowCol(0, 0, 7));  // addresses grid cell (1, 1)
  EXPECT_EQ(ValueText(1, 1), "7");
  EXPECT_TRUE(fs.SetNumberRowCol(1, 4096, 1));
  EXPECT_FALSE(fs.SetNumberRowCol(1, 4097, 1));
  CGXStyle header;
  header.SetValue("Title");
  fs.StoreStyleRowCol(0, 2, &header, 0, 0);  // header cells stay in the data store
  CGXStyle out;
  ASSERT_TRUE(fs.GetStyleRowCol(0, 2, out, 0, 0));
  EXPECT_STREQ(out.GetValue(), "Title");
  EXPECT_EQ(fs.FindCell(1, 2), nullptr);
}

TEST_F(FormulaSheetGrid, UserInputRules) {
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 1, "'=1+1"));
  EXPECT_EQ(ValueText(1, 1), "=1+1");
  EXPECT_EQ(ExprText(1, 1), "'=1+1");
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 2, "=1+1"));
  EXPECT_EQ(fs.FindCell(1, 2)->Kind(), GX_KIND_CONSTFORMULA);
  EXPECT_EQ(ValueText(1, 2), "2");
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 3, "1,234.5"));
  EXPECT_EQ(ValueText(1, 3), "1234.5");
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 4, "abc"));
  EXPECT_EQ(ExprText(1, 4), "'abc");
  fs.ResetError();
  EXPECT_FALSE(fs.SetExpressionRowCol(1, 4, "#n/a"));
  CString err;
  ASSERT_TRUE(fs.GetError(err));
  EXPECT_STREQ(err, "Cell D1: ERROR: undefined function (Pos 4)");
  EXPECT_EQ(ExprText(1, 4), "'abc");  // unchanged
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 5, "2001-12-05"));
  EXPECT_EQ(fs.GetFormatRowCol(1, 5), 11u);
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 5, "42"));  // a number replaces the date format
  EXPECT_EQ(fs.GetFormatRowCol(1, 5), 3u);
  EXPECT_TRUE(fs.SetExpressionRowCol(1, 6, ""));
  EXPECT_EQ(ValueText(1, 6), "");
}

TEST_F(FormulaSheetGrid, FormulasThroughStyles) {
  fs.SetNumberRowCol(1, 1, 4);
  CGXStyle typed;
  typed.SetValue("=A1*2");
  EXPECT_TRUE(fs.StoreStyleRowCol(2, 1, &typed, 0, 1));
  CGXStyle asExpr, asValue;
  ASSERT_TRUE(fs.GetStyleRowCol(2, 1, asExpr, 0, 1));
  EXPECT_STREQ(asExpr.GetValue(), "=A1*2");
  EXPECT_EQ(asExpr.GetValueType(), 2u);
  ASSERT_TRUE(fs.GetStyleRowCol(2, 1, asValue, 0, 0));
  EXPECT_STREQ(asValue.GetValue(), "8");
  EXPECT_EQ(asValue.GetValueType(), 1u);
  CGXStyle styled;
  styled.SetInteriorColor(RGB(1, 2, 3));
  fs.StoreStyleRowCol(2, 1, &styled, 0, 0);
  CGXStyle merged;
  fs.GetStyleRowCol(2, 1, merged, 0, 0);
  EXPECT_TRUE(merged.Has(CGXStyle::incInterior));
  EXPECT_STREQ(merged.GetValue(), "8");
  fs.StoreStyleRowCol(2, 1, nullptr, 4, 0);
  EXPECT_EQ(fs.FindCell(2, 1), nullptr);
}

TEST_F(FormulaSheetGrid, CyclesAndRecalc) {
  fs.SetRecalcMethod(1);
  fs.SetFormulaRowCol(1, 1, "=B1");
  fs.SetFormulaRowCol(1, 2, "=A1");
  fs.Recalc(TRUE);
  EXPECT_EQ(ValueText(1, 2), "Cycle!");
  fs.SetNumberRowCol(3, 1, 1);
  fs.SetFormulaRowCol(4, 1, "=A3+1");
  fs.SetNumberRowCol(3, 1, 5);
  fs.AddRecalcRange(CGXCellRange(3, 1));
  fs.Recalc(FALSE);
  EXPECT_EQ(ValueText(4, 1), "6");
}

TEST_F(FormulaSheetGrid, ArchiveRoundTrip) {
  fs.SetIterationLimit(3);
  fs.SetNumberRowCol(1, 1, 2);
  fs.SetFormulaRowCol(1, 2, "=A1*3");
  fs.SetExpressionRowCol(2, 1, "text");
  CGXStyle styled;
  styled.SetFormat(2).SetPlaces(1);
  fs.StoreStyleRowCol(1, 1, &styled, 0, 0);
  CGXStyle header;
  header.SetValue("H");
  fs.StoreStyleRowCol(0, 1, &header, 0, 0);
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    fs.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> first(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(first.data(), UINT(first.size()));
  CGXFormulaSheet back;
  f.SeekToBegin();
  {
    CArchive ar(&f, CArchive::load);
    back.Serialize(ar);
  }
  CMemFile g;
  {
    CArchive ar(&g, CArchive::store);
    back.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> second(size_t(g.GetLength()));
  g.SeekToBegin();
  g.Read(second.data(), UINT(second.size()));
  EXPECT_EQ(second, first);
  CString v;
  back.GetValueRowCol(1, 2, v);
  EXPECT_STREQ(v, "6");
  EXPECT_EQ(back.GetIterationLimit(), 3);
  EXPECT_EQ(back.GetFormatRowCol(1, 1), 2u);
  std::vector<BYTE> bad = first;
  bad[0] = 2;
  CMemFile h(bad.data(), UINT(bad.size()));
  CGXFormulaSheet t;
  int cause = -1;
  try {
    CArchive ar(&h, CArchive::load);
    t.Serialize(ar);
  } catch (CArchiveException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(cause, CArchiveException::badSchema);
}

TEST_F(FormulaSheetGrid, StructuralChangesFollowFormulas) {
  fs.SetRecalcMethod(1);
  fs.SetRowCount(10);
  fs.SetColCount(5);
  fs.SetNumberRowCol(5, 1, 3);
  fs.SetFormulaRowCol(1, 2, "=A5*2");
  fs.InsertRows(3, 2);
  EXPECT_EQ(ExprText(1, 2), "=A7*2");
  EXPECT_EQ(ValueText(1, 2), "6");
  EXPECT_EQ(fs.GetRowCount(), 12u);
  fs.InsertCols(1, 1);  // before column A
  EXPECT_EQ(ExprText(1, 3), "=B7*2");
  fs.MoveRows(7, 7, 2);
  EXPECT_EQ(ExprText(1, 3), "=B2*2");
  EXPECT_EQ(ValueText(2, 2), "3");
  fs.SetAdvancedUndo(TRUE);
  fs.RemoveRows(2, 2);  // the formula reading the removed row is recorded for undo
  std::unique_ptr<CObject> info(fs.GetAdvancedUndoInfo());
  auto* cells = DYNAMIC_DOWNCAST(CGXUndoEngineCellsInfo, info.get());
  ASSERT_NE(cells, nullptr);
  EXPECT_GE(CGXUndoEngineCellsInfo::Count(cells->m_pOperationCells), 1);
  EXPECT_EQ(fs.GetAdvancedUndoInfo(), nullptr);
}

TEST_F(FormulaSheetGrid, RangeNamesInGridCoordinates) {
  fs.SetRowCount(10);
  fs.SetColCount(5);
  fs.SetNumberRowCol(2, 3, 4);
  EXPECT_TRUE(fs.SetRangeName("rate", CGXCellRange(2, 3)));
  CGXCellRange r;
  ASSERT_TRUE(fs.GetRangeName("RATE", r));
  EXPECT_EQ(r.top, 2u);
  EXPECT_EQ(r.left, 3u);
  EXPECT_TRUE(fs.SetFormulaRowCol(1, 1, "=rate*10"));
  EXPECT_EQ(ValueText(1, 1), "40");
  EXPECT_TRUE(fs.SetRangeName("9bad", CGXCellRange(1, 1)));  // ignored
  EXPECT_FALSE(fs.GetRangeName("9bad", r));
  EXPECT_TRUE(fs.DeleteRangeName("rate"));
  EXPECT_EQ(ExprText(1, 1), "=C2*10");
}

TEST_F(FormulaSheetGrid, CopyMoveAndUndoCells) {
  fs.SetRecalcMethod(1);
  fs.SetRowCount(10);
  fs.SetColCount(5);
  fs.SetNumberRowCol(1, 1, 1);
  fs.SetFormulaRowCol(1, 2, "=A1+1");
  fs.CopyCells(CGXCellRange(1, 2), 3, 3);  // B1 to C3
  EXPECT_EQ(ExprText(3, 3), "=B3+1");
  fs.SetNumberRowCol(1, 3, 9);  // C1
  CObject* info = nullptr;
  ASSERT_TRUE(fs.MoveCells(CGXCellRange(1, 1), 1, 3, info, TRUE, 0));  // A1 over C1
  std::unique_ptr<CObject> owner(info);
  EXPECT_EQ(ExprText(1, 2), "=C1+1");
  EXPECT_EQ(ValueText(1, 2), "2");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(fs.UndoAdvanced(info, FALSE, FALSE));  // the overwritten C1 comes back
  EXPECT_EQ(ValueText(1, 3), "9");
  CGXStyle notInfo;
  EXPECT_FALSE(fs.UndoAdvanced(&notInfo, FALSE, FALSE));
}

TEST_F(FormulaSheetGrid, SortMovesFixSingleRowReferences) {
  fs.SetRecalcMethod(1);
  fs.SetRowCount(5);
  fs.SetColCount(3);
  for (DWORD r = 1; r <= 3; ++r) fs.SetNumberRowCol(r, 1, 10.0 * r);
  fs.SetFormulaRowCol(5, 2, "=A1+A1..A3");
  fs.SetFormulaRowCol(4, 2, "=A3*1");
  CDWordArray order;  // rows 1..3 become old rows 3, 1, 2
  order.Add(2);
  order.Add(0);
  order.Add(1);
  ASSERT_TRUE(fs.StoreMoveDataRows(CGXCellRange().SetRows(1, 3), order));
  EXPECT_EQ(ValueText(1, 1), "30");
  EXPECT_EQ(ValueText(2, 1), "10");
  EXPECT_EQ(ExprText(5, 2), "=A2+A1..A3");  // single-row references follow, ranges stay
  EXPECT_EQ(ExprText(4, 2), "=A1*1");
  fs.Recalc(TRUE);
  EXPECT_EQ(ValueText(4, 2), "30");
}

TEST_F(FormulaSheetGrid, CopiesFromSheetsAndPlainStores) {
  fs.SetRecalcMethod(1);
  fs.SetIterationLimit(4);
  fs.SetRangeName("base", CGXCellRange(1, 1));
  fs.SetNumberRowCol(1, 1, 5);
  fs.SetFormulaRowCol(2, 1, "=base*2");
  CGXFormulaSheet copy;
  copy = fs;
  CString v, e;
  copy.GetValueRowCol(2, 1, v);
  EXPECT_STREQ(v, "10");
  EXPECT_EQ(copy.GetIterationLimit(), 4);
  fs.DeleteRangeName("base");  // the copy keeps its own name records
  copy.GetExpressionRowCol(2, 1, e);
  EXPECT_STREQ(e, "=base*2");

  CGXData plain;
  CGXStyle header;
  header.SetValue("H");
  plain.StoreStyleRowCol(0, 1, &header, 0, 0);
  CGXStyle number;
  number.SetValue("2.5");
  plain.StoreStyleRowCol(1, 1, &number, 0, 0);
  CGXStyle styled;
  styled.SetValue("=A1*2").SetReadOnly(TRUE);
  plain.StoreStyleRowCol(1, 2, &styled, 0, 0);
  CGXFormulaSheet moved;
  moved = plain;
  moved.GetValueRowCol(1, 2, v);
  EXPECT_STREQ(v, "5");
  CGXStyle out;
  ASSERT_TRUE(moved.GetStyleRowCol(1, 2, out, 0, 0));
  EXPECT_TRUE(out.GetReadOnly());
  ASSERT_TRUE(moved.GetStyleRowCol(0, 1, out, 0, 0));  // header cells stay in the data store
  EXPECT_STREQ(out.GetValue(), "H");
  EXPECT_EQ(moved.CellStyles().GetSize(), 1);  // row 1 moved out entirely
}
