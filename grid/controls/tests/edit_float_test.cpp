// The text being typed into an edit cell is what the grid measures: it
// floats over the empty cells beside it, stops a neighbour's float, and an
// automatic-size row follows it, all before it is stored, exactly as after.
#include "english_grid.h"

#include <grid/gxcore.h>
#include <grid/datetime_cell.h>
#include <grid/gxbitmap.h>
#include <grid/gxcombownd.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/richtext_cell.h>
#include <platform/testing/offscreen.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditFloatTest : public EnglishGridTest {
 protected:
  // 8 rows of 6 columns of 60 pixels; the cells of row 2 float their text
  CGXGridWnd* Grid(WORD wFloatMode) {
    CGXGridWnd* g = MakeGrid(8, 6, 420, 200);
    g->SetColWidth(1, 6, 60);
    g->SetStyleRange(CGXCellRange(2, 1, 2, 6), &CGXStyle().SetFloatCell(TRUE).SetWrapText(FALSE));
    g->SetFloatCellsMode(wFloatMode);
    g->SetFocus();
    return g;
  }
  static void Press(UINT vk) { quilex::offscreen::Press(vk); }
  static void Type(const char* text) { quilex::offscreen::Type(text); }
  // the last column the float of (2, col) reaches; col itself without one
  static DWORD FloatEnd(CGXGridWnd* g, DWORD col) {
    quilex::offscreen::Pump();
    CGXCellRange area;
    return g->GetFloatedCellsRowCol(2, col, area) ? area.right : col;
  }
};

constexpr const char* kLong = "a text wider than three columns";

// Both lazy modes: typing grows and shrinks the float over the neighbours
// as the text does; storing keeps it, Esc brings the stored one back, and
// a text typed into a neighbour stops a float from its left.
TEST_F(EditFloatTest, TheTypedTextFloatsAsItWillWhenStored) {
  for (WORD mode : {1, 2}) {
    SCOPED_TRACE(mode);
    CGXGridWnd* g = Grid(mode);
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    Type(kLong);
    ASSERT_TRUE(g->GetCurrentCellControl()->IsActive());
    EXPECT_EQ(g->GetValueRowCol(2, 1), "") << "nothing stored yet";
    const DWORD typed = FloatEnd(g, 1);
    EXPECT_GE(typed, 3u) << "the typed text reaches over its empty neighbours";
    EXPECT_LT(typed, 6u);
    Press(VK_TAB);
    ASSERT_EQ(g->GetValueRowCol(2, 1), kLong);
    EXPECT_EQ(FloatEnd(g, 1), typed) << "the stored text floats as far as the typed one";

    // a short text typed over it takes the float back at once; Esc restores it
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    Type("ab");
    EXPECT_EQ(FloatEnd(g, 1), 1u);
    Press(VK_ESCAPE);
    EXPECT_FALSE(g->GetCurrentCellControl()->IsActive());
    EXPECT_EQ(FloatEnd(g, 1), typed);

    // typing into a cell the float covers ends the float before that cell
    ASSERT_TRUE(g->SetCurrentCell(2, 3));
    Type("x");
    EXPECT_EQ(FloatEnd(g, 1), 2u);
    Press(VK_ESCAPE);
    EXPECT_EQ(FloatEnd(g, 1), typed);
  }
}

// What a measurement of the current cell sees: the value storing the typed
// text would give; any other cell, and the cell once the edit is given up,
// keep their stored values.
TEST_F(EditFloatTest, TheStyleTakesTheValueStoringWouldGive) {
  CGXGridWnd* g = Grid(0);
  g->SetStyleRange(CGXCellRange(4, 1, 4, 2), &CGXStyle().SetFormat(2).SetPlaces(2).SetValue("7").SetValueType(1));
  auto seen = [&](DWORD col) {
    CGXStyle style = g->LookupStyleRowCol(4, col);
    g->GetCurrentCellControl()->ApplyEditText(4, col, style);
    return std::string(style.GetValue()) + (style.GetValueType() == CGXStyle::valueNumber ? " (number)" : "");
  };
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  EXPECT_EQ(seen(1), "7 (number)");
  Type("12.50");
  EXPECT_EQ(seen(1), "12.5 (number)");
  EXPECT_EQ(seen(2), "7 (number)") << "not the cell being edited";
  Press(VK_BACK);
  Type("x");
  EXPECT_EQ(seen(1), "12.5x");
  Press(VK_ESCAPE);
  EXPECT_EQ(seen(1), "7 (number)");
}

// An automatic-size row grows line by line while the lines are typed; once
// stored, the text that is not wrapped shows on one line and fitting gives
// its row one line's height.
TEST_F(EditFloatTest, AnAutoSizeRowFollowsTheTypedLines) {
  CGXGridWnd* g = MakeGrid(8, 4, 420, 300);
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetAutoSize(TRUE).SetAllowEnter(TRUE).SetWrapText(FALSE));
  g->SetFocus();
  const int start = g->GetRowHeight(3);
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type("one");
  Press(VK_RETURN);
  Type("two");
  const int two = g->GetRowHeight(3);
  Press(VK_RETURN);
  Type("three");
  quilex::offscreen::Pump();
  const int three = g->GetRowHeight(3);
  EXPECT_GT(two, start);
  EXPECT_GT(three, two);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "") << "nothing stored yet";
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  ASSERT_EQ(g->GetValueRowCol(3, 1), "one\r\ntwo\r\nthree");
  g->SetValueRange(CGXCellRange(6, 1), "one", 0, 0);
  g->ResizeRowHeightsToFit(CGXCellRange(3, 1, 6, 1), TRUE, 0);
  EXPECT_EQ(g->GetRowHeight(3), g->GetRowHeight(6)) << "one line, as the stored text is drawn";
  EXPECT_LT(g->GetRowHeight(3), two);
}

// The pixels of a float while the text is typed equal those after it is
// stored: the editor lies over the whole area, the text where the cell
// draws it, the grid lines kept; a short text typed over it and given up
// with Esc leaves the same picture (the current cell then elsewhere, so
// that only the marked headers differ).
TEST_F(EditFloatTest, TheTypedFloatLooksLikeTheStoredOne) {
  CGXGridWnd* g = Grid(1);
  g->SetValueRange(CGXCellRange(2, 5), "end");
  // the pixels of row 2 from column 1 to the cell that stops the float
  const CRect area = g->CalcRectFromRowColRange(CGXCellRange(2, 1, 2, 5));
  auto row2 = [&](const std::string& name) {
    const std::string png = OutPath(name);
    std::vector<uint32_t> pixels;
    if (!quilex::offscreen::WritePng(m_frame->m_hWnd, png)) return pixels;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      const int stride = cairo_image_surface_get_stride(s);
      const unsigned char* p = cairo_image_surface_get_data(s);
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(*(const uint32_t*)(p + y * stride + 4 * x));
    }
    cairo_surface_destroy(s);
    return pixels;
  };
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(kLong);
  static_cast<CGXEditControl*>(g->GetCurrentCellControl())->GetEditWnd()->HideCaret();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/float_typed.png"));
  const std::vector<uint32_t> typed = row2("float_typed_now.png");
  ASSERT_TRUE(g->SetCurrentCell(6, 6));
  const std::vector<uint32_t> stored = row2("float_stored_now.png");
  ASSERT_FALSE(stored.empty());
  EXPECT_TRUE(typed == stored);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type("ab");
  Press(VK_ESCAPE);
  ASSERT_TRUE(g->SetCurrentCell(6, 6));
  EXPECT_TRUE(row2("float_after_esc.png") == stored);
}

// A bound cell that is not being edited paints its floated text again when
// it is refreshed: the float over its neighbours is invalidated with it.
TEST_F(EditFloatTest, RefreshingABoundCellPaintsItsFloatAgain) {
  CGXGridWnd* g = Grid(1);
  g->SetValueRange(CGXCellRange(2, 1), kLong);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  const DWORD end = FloatEnd(g, 1);
  ASSERT_GE(end, 3u);
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_FALSE(c->IsActive());
  g->UpdateWindow();
  c->Refresh();
  CRect update;
  ASSERT_TRUE(g->GetUpdateRect(&update));
  const CRect last = g->CalcCellRect(2, end);
  EXPECT_GE(update.right, last.right) << "the float's last cell is painted again";
}

// The kinds built on the static cell float as it does; formatted text and
// amounts never do.
TEST_F(EditFloatTest, KindsBuiltOnStaticTextFloatAsItDoes) {
  CGXGridWnd* g = Grid(1);
  const CGXStyle text = CGXStyle().SetFloatCell(TRUE).SetValue(kLong);
  const CGXStyle empty = CGXStyle().SetFloatCell(TRUE);
  struct Case {
    WORD id;
    BOOL floats;
  } cases[] = {{GX_IDS_CTRL_STATIC, TRUE},    {GX_IDS_CTRL_HEADER, TRUE},       {GX_IDS_CTRL_BITMAP, TRUE},
               {GX_IDS_CTRL_MASKEDIT, TRUE},  {GX_IDS_CTRL_CBS_DROPDOWN, TRUE}, {GX_IDS_CTRL_DATETIME, TRUE},
               {GX_IDS_CTRL_RICHEDIT, FALSE}, {GX_IDS_CTRL_CURRENCY, FALSE}};
  for (const Case& k : cases) {
    CGXControl* c = g->GetRegisteredControl(k.id);
    ASSERT_TRUE(c) << k.id;
    EXPECT_EQ(c->CanFloatCell(2, 1, text, TRUE), k.floats) << k.id;
    EXPECT_EQ(c->CanFloatCell(2, 2, empty, FALSE), k.floats) << k.id << ": an empty neighbour takes the float";
  }
}

}  // namespace
