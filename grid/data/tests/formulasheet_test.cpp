// The formula sheet: grid coordinates, user input, styles, texts, archive.
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxparam.h>
#include <grid/gxstylesmap.h>
#include <platform/cnumber.h>
#include <platform/locale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class FormulaSheetGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableNumberFormatting();
    EnableStyleSerialize();
    EnableSortMoveData();
  }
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

// Numbers keep every digit through the sheet's texts: a stored and loaded
// sheet computes as before, and a number edited (or copied) as its
// expression text and stored back is the same number.
TEST_F(FormulaSheetGrid, NumbersKeepEveryDigitThroughTheirTexts) {
  fs.SetRecalcMethod(1);
  ASSERT_TRUE(fs.SetFormulaRowCol(1, 1, "=0.12345678901234567+0"));
  ASSERT_TRUE(fs.SetFormulaRowCol(2, 1, "=A1==0.12345678901234567"));
  ASSERT_TRUE(fs.SetNumberRowCol(3, 1, 0.12345678901234566));
  fs.Recalc(TRUE);
  ASSERT_EQ(ValueText(2, 1), "1");
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    fs.Serialize(ar);
    ar.Close();
  }
  CGXFormulaSheet back;
  f.SeekToBegin();
  {
    CArchive ar(&f, CArchive::load);
    back.Serialize(ar);
  }
  back.Recalc(TRUE);
  CString s;
  back.GetValueRowCol(2, 1, s);
  EXPECT_EQ(s, "1");
  back.GetExpressionRowCol(1, 1, s);
  EXPECT_EQ(s, "=0.12345678901234566+0");
  // the edit cell's text of a number, stored back as typed
  EXPECT_EQ(ExprText(3, 1), "0.12345678901234566");
  ASSERT_TRUE(fs.SetExpressionRowCol(4, 1, ExprText(3, 1).c_str()));
  double a = 0, b = 0;
  fs.GetNumberRowCol(3, 1, &a);
  fs.GetNumberRowCol(4, 1, &b);
  EXPECT_EQ(a, b);
  // an expression evaluated for no cell
  CString result;
  ASSERT_TRUE(fs.EvaluateExpression(result, "=A3*1"));
  EXPECT_EQ(result, "0.12345678901234566");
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

// A text SetExpressionRowCol is given: the text the cell shows for its
// number keeps the number whole (the digits its format does not show); a
// text in the cell's own number format is that number; a number beyond the
// largest is refused with the reason (never an infinite number), the cell
// left as it was.
TEST_F(FormulaSheetGrid, TextsInTheCellsFormatAndBeyondTheLargestNumber) {
  const struct {
    double held;
    UINT code, places;  // code 0: no format
    const char* text;
    const char* value;  // the value text after, with every digit
  } cases[] = {
      {5e-07, 14, 5, "0.00005%", "5e-07"},
      {5.123e-07, 14, 5, "0.00005%", "5.123e-07"},
      {5e-07, 14, 5, "0.00006%", "6e-07"},
      {657.40417289733887, 24, 1, " 657 101/250", "657.4041728973389"},
      {657.40417289733887, 24, 1, " 2 1/4", "2.25"},
      {663348.4505364251, 0, 0, "663348.45053643", "663348.4505364251"},
      {-255.5, 6, 0, "0xFF", "-255.5"},
      {1234.56789, 2, 2, "1234.57", "1234.56789"},
      {12, 0, 0, "1e309", "12"},
      {12, 0, 0, "-3.2e+450", "12"},
      {12, 0, 0, "-1e400", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " over " + GXNumberText(c.held));
    ASSERT_TRUE(fs.SetNumberRowCol(1, 1, c.held));
    if (c.code) ASSERT_TRUE(fs.SetFormatRowCol(1, 1, c.code, c.places));
    fs.ResetError();
    const bool refused = std::string(c.value) == "12";
    // as the user writes numbers ("-3,2e+450" in German)
    const std::string text = refused ? std::string(GXUserNotation(c.text).GetString()) : std::string(c.text);
    EXPECT_EQ(fs.SetExpressionRowCol(1, 1, text.c_str()), !refused);
    CString error;
    EXPECT_EQ(fs.GetError(error), refused);
    if (refused) EXPECT_EQ(std::string(error.GetString()), "Cell A1: ERROR: number is too large (Pos 0)");
    CGXStyle style;
    fs.GetStyleRowCol(1, 1, style, 0, 0);
    CString every = style.GetValue();
    GXEveryDigitText(&fs, 1, 1, style, every);
    EXPECT_EQ(std::string(every.GetString()), c.value);
    const bool number = std::string(c.value).find_first_not_of("0123456789.e+-") == std::string::npos &&
                        std::isfinite(quilex::CAtof(c.value));
    EXPECT_EQ(style.GetValueType(), number ? CGXStyle::valueNumber : CGXStyle::valueText);
    fs.DeleteContents();
  }
}

// A sheet used as a calculation object, its counts never set, copies and
// moves the cells it holds as anywhere; where a count is set, a block that
// would pass it is refused whole.
TEST_F(FormulaSheetGrid, CopiesAndMovesWithinTheCountsThatAreSet) {
  const struct {
    DWORD rows, cols;         // 0: never set
    DWORD toRow, toCol;       // where B2 (=A1+$A$1) goes
    const char *copy, *move;  // what lands there ("" refused)
  } cases[] = {
      {0, 0, 3, 3, "=B2+$A$1", "=A1+$A$1"},
      {0, 0, 1, 1, "=??+$A$1", "=A1+$A$1"},
      {0, 0, 100000, 300, "=KM99999+$A$1", "=A1+$A$1"},
      {5, 0, 3, 3, "=B2+$A$1", "=A1+$A$1"},
      {5, 5, 3, 3, "=B2+$A$1", "=A1+$A$1"},
      {5, 5, 6, 3, "", ""},
      {0, 5, 3, 6, "", ""},
      {5, 0, 6, 3, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + " to " + std::to_string(c.toRow) + ", " +
                 std::to_string(c.toCol));
    for (bool move : {false, true}) {
      CGXFormulaSheet sheet;
      if (c.rows) sheet.SetRowCount(c.rows);
      if (c.cols) sheet.SetColCount(c.cols);
      ASSERT_TRUE(sheet.SetFormulaRowCol(2, 2, "=A1+$A$1"));
      CObject* info = nullptr;
      const BOOL done = move ? sheet.MoveCells(CGXCellRange(2, 2), c.toRow, c.toCol, info, TRUE, 0)
                             : sheet.CopyCells(CGXCellRange(2, 2), c.toRow, c.toCol);
      std::unique_ptr<CObject> owner(info);
      const std::string want = move ? c.move : c.copy;
      EXPECT_EQ(bool(done), !want.empty()) << (move ? "move" : "copy");
      CString there, source;
      sheet.GetExpressionRowCol(c.toRow, c.toCol, there);
      sheet.GetExpressionRowCol(2, 2, source);
      EXPECT_EQ(std::string(there.GetString()), want) << (move ? "move" : "copy");
      EXPECT_EQ(std::string(source.GetString()), move && done ? "" : "=A1+$A$1") << (move ? "move" : "copy");
    }
  }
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

TEST_F(FormulaSheetGrid, RangeNameDeletionIsUndone) {
  fs.SetRowCount(10);
  fs.SetColCount(5);
  fs.SetNumberRowCol(2, 3, 4);
  fs.SetRangeName("rate", CGXCellRange(2, 3));
  fs.SetRangeName("other", CGXCellRange(5, 5));
  ASSERT_TRUE(fs.SetFormulaRowCol(1, 1, "=rate*10"));
  CObject* info = nullptr;
  ASSERT_TRUE(fs.DeleteRangeName("rate", info, TRUE));
  std::unique_ptr<CObject> owner(info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(ExprText(1, 1), "=C2*10");
  CGXCellRange r;
  EXPECT_FALSE(fs.GetRangeName("rate", r));
  // undo: the name comes back in front, and the formula uses it again
  EXPECT_TRUE(fs.SetRangeName("rate", CGXCellRange(), info));
  ASSERT_TRUE(fs.GetRangeName("rate", r));
  EXPECT_EQ(r.top, 2u);
  EXPECT_EQ(r.left, 3u);
  EXPECT_EQ(ExprText(1, 1), "=rate*10");
  fs.SetNumberRowCol(2, 3, 5);
  fs.Recalc(TRUE);
  EXPECT_EQ(ValueText(1, 1), "50");
  CStringArray names;
  fs.GetRangeNames(names);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_STREQ(names[0], "rate=C2..C2");
  // a name that does not exist gives no information; without create-undo none is made
  CObject* none = nullptr;
  EXPECT_FALSE(fs.DeleteRangeName("missing", none, TRUE));
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(fs.DeleteRangeName("other", none, FALSE));
  EXPECT_EQ(none, nullptr);
  // the same through the plain data-store interface
  CGXData& data = fs;
  EXPECT_TRUE(data.DeleteRangeName("rate", none, TRUE));
  std::unique_ptr<CObject> owner2(none);
  EXPECT_TRUE(data.SetRangeName("ignored", CGXCellRange(1, 1), none));
  EXPECT_TRUE(data.GetRangeName("rate", r));
  CGXData plain;
  EXPECT_FALSE(plain.GetRangeName("rate", r));
}

TEST_F(FormulaSheetGrid, ExpressionsOfNoCell) {
  fs.SetNumberRowCol(1, 1, 6);
  fs.SetFormulaRowCol(1, 2, "=A1*2");
  fs.SetNumberRowCol(1, 1, 7);
  fs.Recalc(FALSE);  // computed as needed: B1 is marked, not yet computed
  struct Case {
    const char* text;
    BOOL ok;
    const char* result;
  } cases[] = {
      {"=1+2", TRUE, "3"},       {"=B1+1", TRUE, "15"},        {"=\"ab\"", TRUE, "ab"},
      {"=1/0", FALSE, "Error!"}, {"=A1..B1", FALSE, "Error!"},
  };
  for (const Case& c : cases) {
    CString result;
    EXPECT_EQ(fs.EvaluateExpression(result, c.text), c.ok) << c.text;
    EXPECT_STREQ(result, c.result) << c.text;
  }
  // a text that does not compile gives its message
  CString result;
  EXPECT_FALSE(fs.EvaluateExpression(result, "=1+"));
  EXPECT_EQ(std::string(result.GetString()).rfind("ERROR: ", 0), 0u) << result.GetString();
  EXPECT_FALSE(fs.EvaluateExpression(result, "=NA()"));
  EXPECT_NE(std::string(result.GetString()).find("undefined function"), std::string::npos);
  // a parsed formula is evaluated again with the values of the moment
  CGXFormula f;
  ASSERT_TRUE(fs.ParseExpression("=A1*A1", f));
  EXPECT_TRUE(fs.EvaluateFormula(result, f));
  EXPECT_STREQ(result, "49");
  fs.SetNumberRowCol(1, 1, 3);
  EXPECT_TRUE(fs.EvaluateFormula(result, f));
  EXPECT_STREQ(result, "9");
  EXPECT_FALSE(fs.ParseExpression("=(", f));
  EXPECT_FALSE(fs.EvaluateFormula(result, f));  // nothing compiled
}

TEST_F(FormulaSheetGrid, InitParamTurnsOnDirectCopy) {
  CGXGridParam param;
  CGXData plain;
  plain.InitParam(&param);
  EXPECT_FALSE(param.m_bDirectCopy);
  CGXData& data = fs;
  data.InitParam(&param);
  EXPECT_TRUE(param.m_bDirectCopy);
  EXPECT_TRUE(param.m_bDirectCut);
  EXPECT_TRUE(param.m_bFlagAfterDirectCut);
  EXPECT_EQ(param.m_wSettingBeforeRedraw, 1);
}

namespace {

// Stands in for a grid that shows a data store with its styles table.
struct StylesGrid : CGXDataGridLink {
  CGXStylesMap styles;
  int created = 0, recycled = 0;
  CGXStylesMap* GetDataStylesMap() override { return &styles; }
  CGXStyle* CreateWorkStyle() override {
    ++created;
    return new CGXStyle;
  }
  void RecycleWorkStyle(CGXStyle* p) override {
    ++recycled;
    delete p;
  }
};

}  // namespace

TEST_F(FormulaSheetGrid, ConstraintStyleMarksViolatingCells) {
  StylesGrid grid;
  grid.styles.CreateStandardStyles();
  fs.RegisterGrid(&grid);
  fs.SetRecalcMethod(1);
  fs.SetConstraintCheck(TRUE);
  WORD id = fs.GetConstraintStyleId();
  EXPECT_EQ(grid.styles.GetBaseStyleIdFromResource(GX_IDS_STYLE_CONSTRAINT), id);
  const CGXStyle* registered = nullptr;
  ASSERT_TRUE(grid.styles.LookupStyle(id, registered));
  EXPECT_EQ(registered->GetInterior().GetColor(), RGB(255, 0, 0));
  fs.SetNumberRowCol(1, 1, -1);
  ASSERT_TRUE(fs.SetFormulaRowCol(1, 2, "=A1;A1>0"));
  fs.SetFormulaRowCol(2, 2, "=A1;A1<0");
  fs.ResetError();
  fs.Recalc(TRUE);
  CString message;
  ASSERT_TRUE(fs.GetError(message));
  EXPECT_STREQ(message, "There is 1 constraint violation!");
  fs.SetUpdateFlag(1, 2, FALSE);
  CGXStyle violating, keeping;
  ASSERT_TRUE(fs.GetStyleRowCol(1, 2, violating, 0, 0));
  EXPECT_TRUE(violating.Has(CGXStyle::incInterior));
  EXPECT_EQ(violating.GetInterior().GetColor(), RGB(255, 0, 0));
  EXPECT_TRUE(fs.GetUpdateFlag(1, 2));  // marked for redrawing
  ASSERT_TRUE(fs.GetStyleRowCol(2, 2, keeping, 0, 0));
  EXPECT_FALSE(keeping.Has(CGXStyle::incInterior));
  // a sheet shown by no grid, or with checking off, adds nothing
  fs.SetConstraintCheck(FALSE);
  CGXStyle off;
  fs.GetStyleRowCol(1, 2, off, 0, 0);
  EXPECT_FALSE(off.Has(CGXStyle::incInterior));
  fs.UnregisterGrid(&grid);
  fs.SetConstraintCheck(TRUE);
  CGXStyle alone;
  fs.GetStyleRowCol(1, 2, alone, 0, 0);
  EXPECT_FALSE(alone.Has(CGXStyle::incInterior));
}

TEST_F(FormulaSheetGrid, ConstraintStyleIsRegisteredWhenFirstNeeded) {
  fs.SetRecalcMethod(1);
  fs.SetConstraintCheck(TRUE);  // no grid yet: nothing to register in
  EXPECT_EQ(fs.GetConstraintStyleId(), 0);
  fs.SetNumberRowCol(1, 1, -1);
  fs.SetFormulaRowCol(1, 2, "=A1;A1>0");
  fs.ResetError();
  fs.Recalc(TRUE);
  StylesGrid grid;
  grid.styles.CreateStandardStyles();
  fs.RegisterGrid(&grid);
  CGXStyle s;
  ASSERT_TRUE(fs.GetStyleRowCol(1, 2, s, 0, 0));
  EXPECT_NE(fs.GetConstraintStyleId(), 0);
  EXPECT_EQ(s.GetInterior().GetColor(), RGB(255, 0, 0));
  // the grid lends its work style for number formats
  fs.SetFormatRowCol(1, 1, 2, 3);
  fs.SetFormatRowCol(1, 1, 4, 1);
  EXPECT_EQ(grid.created, 2);
  EXPECT_EQ(grid.recycled, 1);  // the second merged into the first, which the cell keeps
  UINT places = 0;
  EXPECT_EQ(fs.GetFormatRowCol(1, 1, &places), 4u);
  EXPECT_EQ(places, 1u);
  fs.UnregisterGrid(&grid);
}

// A date or a time typed into a cell that shows one keeps the cell's
// format, whichever of the date and time formats it is; a cell of another
// format takes the date's (a date and time here).
TEST_F(FormulaSheetGrid, ATypedDateKeepsTheCellsDateOrTimeFormat) {
  quilex::LocaleScope scope(quilex::EnglishUSLocale());
  const double typed = COleDateTime(2024, 3, 25, 18, 0, 0).m_dt;
  for (UINT format : {8u, 9u, 10u, 11u, 13u, 16u, 17u, 18u, 25u, 26u, 27u, 2u}) {
    SCOPED_TRACE("code " + std::to_string(format));
    ASSERT_TRUE(fs.SetNumberRowCol(1, 1, COleDateTime(2024, 3, 15, 18, 0, 0).m_dt));
    ASSERT_TRUE(fs.SetFormatRowCol(1, 1, format, 0));
    ASSERT_TRUE(fs.SetExpressionRowCol(1, 1, "2024-03-25 18:00:00"));
    double back = 0;
    fs.GetNumberRowCol(1, 1, &back);
    EXPECT_EQ(back, typed);
    EXPECT_EQ(fs.GetFormatRowCol(1, 1), format == 2u ? 18u : format);
  }
}

// The text to edit and the reader of typed values agree: what
// GetExpressionRowCol gives reads back through SetExpressionRowCol as the
// same number, into the cell itself and into another one, on a German
// desktop (decimal comma, "." grouping thousands) as on an English one; a
// date whose format shows less than it holds (no year, no time) is given as
// a text that holds all of it, and its own text written back leaves its
// format as it was.
TEST_F(FormulaSheetGrid, TheTextToEditReadsBackAsTheSameValue) {
  const GX_NUMBER_SEPARATORS saved = GXNumberSeparators();
  const double march = COleDateTime(2020, 3, 15, 18, 0, 0).m_dt;
  const struct {
    double value;
    UINT format;
  } values[] = {{2.5, 0}, {1.234, 0}, {-1234.5, 0}, {1e-05, 0}, {march, 9}, {march, 10}, {march, 11}, {march, 13}};
  for (bool german : {false, true}) {
    quilex::LocaleScope scope(german ? quilex::GermanTestLocale() : quilex::EnglishUSLocale());
    GXNumberSeparators() = german ? GX_NUMBER_SEPARATORS{",", "."} : GX_NUMBER_SEPARATORS{".", ","};
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(german ? "German " : "English ") + GXNumberText(v.value) + " code " +
                   std::to_string(v.format));
      ASSERT_TRUE(fs.SetNumberRowCol(1, 1, v.value));
      if (v.format) {
        ASSERT_TRUE(fs.SetFormatRowCol(1, 1, v.format, 0));
      }
      const std::string text = ExprText(1, 1);
      ASSERT_TRUE(fs.SetExpressionRowCol(1, 1, text.c_str()));
      ASSERT_TRUE(fs.SetExpressionRowCol(2, 1, text.c_str()));
      for (DWORD row : {1, 2}) {
        double back = 0;
        fs.GetNumberRowCol(row, 1, &back);
        EXPECT_EQ(back, v.value) << "row " << row << " from \"" << text << "\"";
      }
      EXPECT_EQ(fs.GetFormatRowCol(1, 1), v.format);
      for (DWORD row : {1, 2}) fs.StoreStyleRowCol(row, 1, nullptr, 4, 0);  // the cells removed
    }
  }
  GXNumberSeparators() = saved;
}
