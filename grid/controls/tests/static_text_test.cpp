// Static cells with texts too long for them: clipped at the cell unless the
// style's ellipsis type asks for "..." or "#" characters.
#include "fixture.h"

#include <grid/gxcalcsize.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxdib.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

class StaticTextTest : public GridTest {};

// The pixels inside the borders of cell (row, 1), the grid drawn first.
std::string CellPixels(CGXGridWnd* g, DWORD row) {
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  const CRect r = g->CalcRectFromRowColRange(row, 1, row, 1);
  std::string pixels;
  for (int y = r.top + 1; y < r.bottom - 1; ++y)
    for (int x = r.left + 1; x < r.right - 1; ++x) pixels += std::to_string(dc.GetPixel(x, y) & 0xFFFFFF) + ",";
  return pixels;
}

// Each case draws the text through the ellipsis routine and, below it, the
// text it should show through DrawText clipped to the same width: the two
// must be the same pixels.
TEST_F(StaticTextTest, TheEllipsisTypesShortenTheTextAsTheyShould) {
  CGXGridWnd* g = MakeGrid(2, 2, 400, 300);
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  auto width = [&](const char* s) { return (int)dc.GetTextExtent(s).cx; };
  const int h = dc.GetTextExtent("Ag").cy;
  struct Case {
    const char* text;
    int type, width;
    const char* shown;
  } const cases[] = {
      {"abcdef", 1, width("ab..."), "ab..."}, {"abcdef", 1, width("a..."), "a..."}, {"abcdef", 1, width("a.."), "a.."},
      {"abcdef", 1, width("a.") - 1, "a"},                                         // the first character alone, clipped
      {"abc", 1, width("abc") + 4, "abc"},                                         // fits: unchanged
      {"123456", 2, width("###") + 1, "###"}, {"123456", 2, width("#") - 1, "#"},  // not even one fits: one, clipped
      {"abcdef", 0, width("abc"), "abcdef"},                                       // clipped
      {"abcdef", 5, width("abc"), "abcdef"},                                       // an unknown type: clipped
  };
  auto row = [&](int y, int w) {
    std::string pixels;
    for (int x = 0; x < w + 4; ++x)
      for (int dy = 0; dy < h; ++dy) pixels += std::to_string(dc.GetPixel(10 + x, y + dy) & 0xFFFFFF) + ",";
    return pixels;
  };
  for (const Case& c : cases) {
    dc.FillSolidRect(0, 0, 400, 300, RGB(255, 255, 255));
    const CRect actual(10, 10, 10 + c.width, 10 + h), expected(10, 50, 10 + c.width, 50 + h);
    GXGetDrawingAndFormatting()->DrawTextWithEllipsis(&dc, c.text, -1, actual, DT_LEFT | DT_TOP, nullptr, c.type);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&expected);
    CRect r = expected;
    dc.DrawText(c.shown, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    dc.RestoreDC(saved);
    EXPECT_EQ(row(10, c.width), row(50, c.width)) << c.text << " type " << c.type << " as " << c.shown;
  }
}

// The text rectangle of static and edit cells inside the cell's borders
// and grid lines: the margin on the left; on the right one pixel more than
// the margin for right-aligned text, else half the margin. A size fitted
// to a text adds the two margins and that pixel, so that a right-aligned
// text fits its fitted cell exactly.
TEST_F(StaticTextTest, TheTextKeepsItsMarginsByAlignment) {
  CGXGridWnd* g = MakeGrid(3, 3, 400, 200);
  const int m = CGXStatic::TextMargin();
  struct Case {
    WORD control;
    int align;  // -1: the style has none
    int right;
  } const cases[] = {
      {GX_IDS_CTRL_STATIC, -1, m / 2},        {GX_IDS_CTRL_STATIC, DT_LEFT, m / 2},
      {GX_IDS_CTRL_STATIC, DT_CENTER, m / 2}, {GX_IDS_CTRL_STATIC, DT_RIGHT, m + 1},
      {GX_IDS_CTRL_EDIT, DT_LEFT, m / 2},     {GX_IDS_CTRL_EDIT, DT_RIGHT, m + 1},
  };
  const CRect cell(10, 20, 90, 40);
  for (const Case& c : cases) {
    CGXStyle s;
    s.SetControlId(c.control).SetValue("12.5");
    if (c.align >= 0) s.SetHorizontalAlignment(c.align);
    g->SetStyleRange(CGXCellRange(2, 2), s);
    CGXControl* ctl = g->GetControl(2, 2);
    CRect item = cell;
    const CRect inner = ctl->CGXControl::GetCellRect(2, 2, &item, &s);
    const CRect text = ctl->GetCellRect(2, 2, &item, &s);
    EXPECT_EQ(text, CRect(inner.left + m, inner.top, inner.right - c.right, inner.bottom))
        << "control " << c.control << " alignment " << c.align;
    // without a style given, the cell's own is looked up
    EXPECT_EQ(ctl->GetCellRect(2, 2, &item), text) << "control " << c.control << " alignment " << c.align;
    const CSize base = ctl->CGXControl::AddBorderSize(CSize(30, 10), s);
    EXPECT_EQ(ctl->AddBorderSize(CSize(30, 10), s), CSize(base.cx + 2 * m + 1, base.cy));
    EXPECT_EQ(ctl->AddBorders(CSize(30, 10), 2, 2, s), CSize(base.cx + 2 * m + 1, base.cy)) << "the same by the cell";
  }
}

// With the grid lines on the top and left edges of cells, the last frozen
// row's text area ends one pixel higher and the last frozen column's one
// pixel further left (the frozen panes' closing line runs there), unless
// the cell has its own border on that side; header rows and columns and
// the other placement of grid lines keep the whole cell.
TEST_F(StaticTextTest, TheLastFrozenRowAndColumnAreOnePixelShorter) {
  CGXGridWnd* g = MakeGrid(4, 4, 400, 200);
  g->SetRowHeight(1, 4, 20);
  g->SetColWidth(1, 4, 60);
  g->SetFrozenRows(2);
  g->SetFrozenCols(2);
  CGXControl* ctl = g->GetControl(1, 1);
  auto size = [&](DWORD r, DWORD c) { return ctl->CGXControl::GetCellRect(r, c).Size(); };
  const CSize whole = size(1, 1);
  EXPECT_EQ(size(2, 1), CSize(whole.cx, whole.cy - 1));
  EXPECT_EQ(size(1, 2), CSize(whole.cx - 1, whole.cy));
  EXPECT_EQ(size(2, 2), CSize(whole.cx - 1, whole.cy - 1));
  EXPECT_EQ(size(3, 3), whole);
  // a border of its own on the bottom (right) side: that border is taken
  // off instead
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetBorder(2, CGXPen().SetStyle(PS_SOLID)));
  EXPECT_EQ(size(2, 1), CSize(whole.cx, whole.cy - 1));
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetBorder(2, CGXPen().SetStyle(PS_SOLID).SetWidth(3)));
  EXPECT_EQ(size(2, 1), CSize(whole.cx, whole.cy - 3));
  // the frozen rows are header rows: nothing taken off
  g->SetFrozenRows(2, 2);
  EXPECT_EQ(size(2, 3), whole);
  EXPECT_EQ(size(3, 2), CSize(whole.cx - 1, whole.cy));
  g->SetFrozenRows(2);
  g->GetParam()->m_bGridLinesBottomRight = TRUE;
  EXPECT_EQ(size(2, 2), whole);
}

// Column A: no ellipsis attribute (clipped); B: dots; C: number signs (on
// one line only); D: a narrow column with dots. Rows: a text and a
// right-aligned number on one line, and a wrapped text of more lines than
// fit.
TEST_F(StaticTextTest, PictureOfTextsTooLongForTheirCells) {
  CGXGridWnd* g = MakeGrid(3, 4, 330, 120);
  g->SetColWidth(1, 3, 62);
  g->SetColWidth(4, 4, 16);
  g->SetRowHeight(3, 3, 34);
  for (DWORD c = 1; c <= 4; ++c) {
    CGXStyle s;
    s.SetControlId(GX_IDS_CTRL_STATIC);
    if (c > 1) s.SetUserAttribute(GX_IDS_UA_ELLIPSISTYPE, c == 3 ? "2" : "1");
    g->SetStyleRange(CGXCellRange(1, c), CGXStyle(s).SetValue("Spikes per second").SetWrapText(FALSE));
    g->SetStyleRange(CGXCellRange(2, c),
                     CGXStyle(s).SetValue("-1234567.891").SetHorizontalAlignment(DT_RIGHT).SetWrapText(FALSE));
    g->SetStyleRange(CGXCellRange(3, c), CGXStyle(s).SetValue("one two three four five six seven").SetWrapText(TRUE));
  }
  g->Redraw(GX_UPDATENOW);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/static_overflow.png"));
}

// With the display option for raw values a formatted number shows its stored
// value: row 1 (formatted) paints as row 2, which holds the same text with no
// format; without the option row 1 shows the formatted text.
TEST_F(StaticTextTest, TheRawValuesOptionShowsStoredValues) {
  CGXGridWnd* g = MakeGrid(2, 1, 200, 80);
  const CGXStyle stat = CGXStyle().SetControlId(GX_IDS_CTRL_STATIC);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle(stat).SetFormat(2).SetPlaces(3).SetValue("7.5").SetValueType(1));
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle(stat).SetValue("7.5"));
  auto cellPixels = [&](DWORD row) { return CellPixels(g, row); };
  EXPECT_NE(cellPixels(1), cellPixels(2));  // "7.500" against "7.5"
  g->GetParam()->m_wSettingBeforeRedraw |= GX_SHOWRAWVALUES;
  EXPECT_EQ(cellPixels(1), cellPixels(2));
}

// The right-to-left reading attribute makes a cell's text a paragraph read
// right to left: "abc!" shows as "!abc" does without it, in a static and in
// an edit cell, on one line and wrapped.
TEST_F(StaticTextTest, TheRightToLeftReadingAttributeReadsTheTextFromTheRight) {
  CGXGridWnd* g = MakeGrid(3, 2, 300, 100);
  for (WORD control : {GX_IDS_CTRL_STATIC, GX_IDS_CTRL_EDIT}) {
    for (BOOL wrap : {FALSE, TRUE}) {
      SCOPED_TRACE(::testing::Message() << "control " << control << (wrap ? ", wrapped" : ""));
      const CGXStyle s = CGXStyle().SetControlId(control).SetWrapText(wrap);
      g->SetStyleRange(CGXCellRange(1, 1), CGXStyle(s).SetValue("abc!").SetUserAttribute(GX_IDS_UA_RTLREADING, "1"));
      g->SetStyleRange(CGXCellRange(2, 1), CGXStyle(s).SetValue("!abc"));
      g->SetStyleRange(CGXCellRange(3, 1), CGXStyle(s).SetValue("abc!").SetUserAttribute(GX_IDS_UA_RTLREADING, "0"));
      EXPECT_EQ(CellPixels(g, 1), CellPixels(g, 2));
      EXPECT_NE(CellPixels(g, 3), CellPixels(g, 2)) << "\"0\" reads left to right";
    }
  }
}

// A sheet of formulas shows its cells' values as they were entered when the
// grid shows raw values: a formula as its expression and a text with its
// leading "'", drawn and measured exactly as a plain grid draws and measures
// those texts; without the option the computed value is shown.
TEST_F(StaticTextTest, RawValuesOfASheetAreTheEnteredExpressions) {
  struct Shown {
    std::string pixels;
    CSize wide, high;
  };
  auto shown = [&](CGXGridWnd* g, DWORD row) {
    Shown s;
    s.pixels = CellPixels(g, row);
    CClientDC dc(g);
    CGXControl* c = g->GetControl(row, 1);
    const CGXStyle& style = g->LookupStyleRowCol(row, 1);
    s.wide = c->CalcSize(&dc, row, 1, style, &g->GetStandardStyle(), FALSE);
    s.high = c->CalcSize(&dc, row, 1, style, &g->GetStandardStyle(), TRUE);
    return s;
  };
  const CGXStyle stat = CGXStyle().SetControlId(GX_IDS_CTRL_STATIC);
  // the texts a plain grid holds and draws as they stand
  CGXGridWnd* plain = MakeGrid(2, 1, 300, 80);
  plain->SetStyleRange(CGXCellRange(1, 1), CGXStyle(stat).SetValue("=2+3*100"));
  plain->SetStyleRange(CGXCellRange(2, 1), CGXStyle(stat).SetValue("'abc"));
  plain->GetParam()->m_wSettingBeforeRedraw |= GX_SHOWRAWVALUES;
  const Shown texts[] = {shown(plain, 1), shown(plain, 2)};
  CGXGridWnd* g = MakeGrid(2, 1, 300, 80);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(2, 0);
  g->SetColCount(1, 0);
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), stat);
  sheet->SetExpressionRowCol(1, 1, "=2+3*100");
  sheet->SetExpressionRowCol(2, 1, "abc");
  g->RefreshViews(TRUE);
  const Shown computed = shown(g, 1);
  g->GetParam()->m_wSettingBeforeRedraw |= GX_SHOWRAWVALUES;
  for (DWORD row = 1; row <= 2; ++row) {
    const Shown raw = shown(g, row);
    EXPECT_TRUE(raw.pixels == texts[row - 1].pixels) << row;
    EXPECT_EQ(raw.wide, texts[row - 1].wide) << row;
    EXPECT_EQ(raw.high, texts[row - 1].high) << row;
  }
  EXPECT_FALSE(computed.pixels == texts[0].pixels) << "302, not the formula";
  EXPECT_LT(computed.wide.cx, texts[0].wide.cx);
}

// A value naming a bitmap of the program ("#BMP(n)") shows the bitmap in a
// static cell, which is measured as the bitmap with the cell's borders; an
// edit cell shows and measures the text it edits, the same before and after
// a cell of its kind was first edited (its edit window made).
TEST_F(StaticTextTest, BitmapValuesShowAsBitmapsExceptInEditCells) {
  const char* const value = "#BMP(20033)";
  HGLOBAL dib = GXGetDIBPool()->LookupBitmap(value);
  ASSERT_NE(dib, nullptr);
  CGXGridWnd* g = MakeGrid(3, 2, 300, 120);
  g->SetColWidth(1, 2, 120);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(GX_IDS_CTRL_STATIC).SetValue(value));
  g->SetStyleRange(CGXCellRange(1, 2), CGXStyle().SetControlId(GX_IDS_CTRL_EDIT).SetValue(value));
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetControlId(GX_IDS_CTRL_STATIC).SetValue("abc"));
  struct Shown {
    std::string pixels;
    CSize size;
  };
  auto shown = [&](DWORD row, DWORD col) {
    g->Redraw(GX_UPDATENOW);
    CClientDC dc(g);
    const CRect r = g->CalcRectFromRowColRange(row, col, row, col);
    Shown s;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x) s.pixels += std::to_string(dc.GetPixel(x, y) & 0xFFFFFF) + ",";
    s.size =
        g->GetControl(row, col)->CalcSize(&dc, row, col, g->LookupStyleRowCol(row, col), &g->GetStandardStyle(), FALSE);
    return s;
  };
  auto extent = [&](const char* text) {
    CClientDC dc(g);
    CFont* old = g->LoadFont(&dc, g->LookupStyleRowCol(2, 1), nullptr);
    const LONG cx = dc.GetTextExtent(text).cx;
    if (old) dc.SelectObject(old);
    return cx;
  };
  const Shown picture = shown(1, 1), edit = shown(1, 2), text = shown(2, 1);
  CGXControl* stat = g->GetControl(1, 1);
  EXPECT_EQ(picture.size, stat->CGXControl::AddBorderSize(GXGetDIBSize(dib), g->LookupStyleRowCol(1, 1)));
  EXPECT_FALSE(edit.pixels == picture.pixels) << "the edit cell shows the text";
  EXPECT_EQ(edit.size.cx - extent(value), text.size.cx - extent("abc")) << "measured as its text";
  // the edit window is made when a cell of the kind is first edited
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  g->GetControl(3, 2)->SetActive(TRUE);
  ASSERT_TRUE(g->GetControl(3, 2)->GetWndPtr());
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  const Shown later = shown(1, 2);
  EXPECT_TRUE(later.pixels == edit.pixels);
  EXPECT_EQ(later.size, edit.size);
  GXGetDIBPool()->FreeAll();  // the process's pool: the bitmap goes with this test
}

// Asked with the grid alone, the size calculation measures a cell as the
// cell type its style names, else the one its standard style names, else
// the edit cell: a bitmap value is a bitmap only to the static cell.
TEST_F(StaticTextTest, TheSizeCalculationFindsTheCellTypeFromTheStyles) {
  const char* const value = "#BMP(20033)";
  HGLOBAL dib = GXGetDIBPool()->LookupBitmap(value);
  ASSERT_NE(dib, nullptr);
  CGXGridWnd* g = MakeGrid(2, 2);
  auto* imp = dynamic_cast<CGXCalcSizeImp*>(g->m_pCalcSizeImp);
  ASSERT_NE(imp, nullptr);
  CClientDC dc(g);
  CGXControl* stat = g->GetRegisteredControl(GX_IDS_CTRL_STATIC);
  CGXControl* edit = g->GetRegisteredControl(GX_IDS_CTRL_EDIT);
  const CGXStyle named = CGXStyle().SetControlId(GX_IDS_CTRL_STATIC).SetValue(value);
  const CGXStyle bare = CGXStyle().SetValue(value);
  const CGXStyle standardStatic = CGXStyle().SetControlId(GX_IDS_CTRL_STATIC);
  const CGXStyle standardEdit = CGXStyle().SetControlId(GX_IDS_CTRL_EDIT);
  const CSize bitmap = stat->CGXControl::AddBorderSize(GXGetDIBSize(dib), named);
  struct Case {
    const CGXStyle* style;
    const CGXStyle* standard;
    CGXControl* measuredAs;
  } cases[] = {
      {&named, &standardEdit, stat},
      {&bare, &standardStatic, stat},
      {&bare, &standardEdit, edit},
      {&bare, nullptr, edit},
  };
  for (const Case& k : cases) {
    const CSize want = k.measuredAs->CalcSize(&dc, 1, 1, *k.style, k.standard, FALSE);
    EXPECT_EQ(imp->CalcSize(g, &dc, 1, 1, *k.style, k.standard, FALSE), want);
    EXPECT_EQ(want == bitmap, k.measuredAs == stat) << "only the static cell measures the bitmap";
    EXPECT_EQ(imp->CalcSize(g, &dc, 1, 1, *k.style, k.standard, TRUE),
              k.measuredAs->CalcSize(&dc, 1, 1, *k.style, k.standard, TRUE));
  }
  GXGetDIBPool()->FreeAll();
}

// Static cells whose fonts are turned by 0, 90, 45 and 270 degrees: on top
// at the cell's top left, below centred both ways.
TEST_F(StaticTextTest, PictureOfRotatedTexts) {
  EnableDrawRotatedText();
  CGXGridWnd* g = MakeGrid(2, 4, 420, 220);
  g->SetColWidth(1, 4, 90);
  g->SetRowHeight(1, 2, 90);
  const LONG angles[] = {0, 900, 450, 2700};
  for (DWORD c = 1; c <= 4; ++c)
    for (DWORD r = 1; r <= 2; ++r) {
      CGXStyle s;
      s.SetControlId(GX_IDS_CTRL_STATIC).SetValue("Spikes").SetFont(CGXFont().SetOrientation(angles[c - 1]));
      if (r == 2) s.SetHorizontalAlignment(DT_CENTER).SetVerticalAlignment(DT_VCENTER);
      g->SetStyleRange(CGXCellRange(r, c), s);
    }
  g->Redraw(GX_UPDATENOW);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/static_rotated.png"));
}

// Without the rotated-text routine a turned font's text is drawn level, the
// same pixels as the text of an unturned font, instead of vanishing.
TEST_F(StaticTextTest, WithoutTheRotatedTextRoutineTheTextIsDrawnLevel) {
  GXRemoveDrawRotatedTextImp();
  CGXGridWnd* g = MakeGrid(1, 2, 300, 120);
  g->SetColWidth(1, 2, 90);
  g->SetRowHeight(1, 1, 60);
  for (DWORD c = 1; c <= 2; ++c)
    g->SetStyleRange(CGXCellRange(1, c), CGXStyle()
                                             .SetControlId(GX_IDS_CTRL_STATIC)
                                             .SetValue("Spikes")
                                             .SetFont(CGXFont().SetOrientation(c == 1 ? 0 : 900)));
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  auto pixels = [&](const CRect& r) {
    std::string out;
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
        dark += c != RGB(255, 255, 255);
        out += std::to_string(c) + ",";
      }
    return std::make_pair(out, dark);
  };
  const CRect level = g->CalcRectFromRowColRange(1, 1, 1, 1), turned = g->CalcRectFromRowColRange(1, 2, 1, 2);
  ASSERT_EQ(level.Size(), turned.Size());
  CRect inLevel = level, inTurned = turned;
  inLevel.DeflateRect(2, 2);
  inTurned.DeflateRect(2, 2);
  const auto a = pixels(inLevel), b = pixels(inTurned);
  EXPECT_GT(a.second, 0) << "the text is drawn";
  EXPECT_EQ(a.first, b.first);
}

}  // namespace
