// Edge cases of the engine at the limits of its arithmetic: scrolling a grid
// of more rows than a signed 32-bit number holds, text drawn with fonts so
// small that their metrics round to nothing, and choice lists of every kind
// of line break and of 100,000 lines.
#include "fixture.h"

#include <grid/gxchoice.h>

#include <gtest/gtest.h>

namespace {

using GridLimitsTest = GridTest;

// A grid whose row count comes from the program, not from stored cells.
class ManyRowsGrid : public CGXGridWnd {
 public:
  explicit ManyRowsGrid(DWORD rows) : m_rows(rows) {}
  DWORD GetRowCount() override { return m_rows; }
  DWORD m_rows;
};

TEST_F(GridLimitsTest, ScrollingBeyondTwoBillionRowsStaysExact) {
  for (DWORD rows : {DWORD(0x80000001), DWORD(4000000000u)}) {
    auto* g = static_cast<ManyRowsGrid*>(MakeGrid(0, 5, 640, 480, new ManyRowsGrid(rows)));
    g->UpdateScrollbars(TRUE, FALSE);
    DWORD last = g->CalcLastPageTopRow();
    ASSERT_GT(last, rows - 100) << rows;
    ASSERT_LE(last, rows) << rows;
    LONGLONG mn = -1, mx = -1;
    g->GetScrollRange(SB_VERT, &mn, &mx);
    int wmn = -1, wmx = -1;
    static_cast<CWnd*>(g)->GetScrollRange(SB_VERT, &wmn, &wmx);
    EXPECT_EQ(wmn, 1) << "the bar starts at the first row";
    EXPECT_GT(mx, (LONGLONG)rows - 2 * (LONGLONG)g->GetScrollFactor(SB_VERT)) << "the range covers every row";
    EXPECT_LE(mx, (LONGLONG)rows) << rows;
    // the thumb at its middle and at its end
    const UINT thumbMax = (UINT)(mx / g->GetScrollFactor(SB_VERT));
    g->OnGridVScroll(SB_THUMBTRACK, thumbMax / 2, nullptr);
    LONGLONG mid = (LONGLONG)g->GetTopRow();
    EXPECT_NEAR((double)mid, (double)rows / 2, 2.0 * g->GetScrollFactor(SB_VERT)) << rows;
    EXPECT_GE(g->GetScrollPos(SB_VERT), 0) << rows;
    EXPECT_LE(g->GetScrollPos(SB_VERT), mx) << rows;
    g->OnGridVScroll(SB_THUMBTRACK, thumbMax, nullptr);
    EXPECT_EQ(g->GetTopRow(), last) << rows;
    // steps and pages near the end, and a current cell on the last row
    EXPECT_TRUE(g->ScrollBy(GX_SCROLLUP, 3));
    EXPECT_EQ(g->GetTopRow(), last - 3) << rows;
    g->OnGridVScroll(SB_PAGEDOWN, 0, nullptr);
    EXPECT_EQ(g->GetTopRow(), last) << rows;
    ASSERT_TRUE(g->SetCurrentCell(rows, 2)) << rows;
    CRect cell = g->CalcCellRect(rows, 2);
    EXPECT_FALSE(cell.IsRectEmpty()) << rows;
    EXPECT_LE(cell.bottom, 480) << rows;
    EXPECT_TRUE(g->ScrollBy(GX_SCROLLUP, 0xFFFFFFFF));
    EXPECT_EQ(g->GetTopRow(), 1u) << rows;
  }
}

TEST_F(GridLimitsTest, TextOfFontsWithoutSizeIsDrawnWithoutDividingByZero) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(200, 100, 1, 32, nullptr));
  dc.SelectObject(&bmp);
  CGXDrawingAndFormatting* d = GXGetDrawingAndFormatting();
  const CString text = "spike rate and unit spike rate and unit";
  for (int height : {0, -1, 1}) {
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = height ? 1 : 0;
    strcpy(lf.lfFaceName, "Sans");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* old = dc.SelectObject(&font);
    struct Case {
      CRect rect;
      BOOL wrap;
      int ellipsis;
    } cases[] = {{CRect(0, 0, 40, 20), TRUE, 0},  {CRect(0, 0, 40, 20), FALSE, 2}, {CRect(0, 0, 40, 20), FALSE, 1},
                 {CRect(0, 0, 0, 0), TRUE, 0},    {CRect(0, 0, 0, 0), FALSE, 2},   {CRect(5, 5, 4, 4), FALSE, 2},
                 {CRect(0, 0, 200, 100), TRUE, 0}};
    for (const Case& c : cases)
      EXPECT_NO_FATAL_FAILURE(d->DrawTextWithEllipsis(
          &dc, text, -1, c.rect, DT_LEFT | DT_VCENTER | (c.wrap ? DT_WORDBREAK : 0u), nullptr, c.ellipsis))
          << height;
    std::vector<CString> lines;
    for (int width : {-5, 0, 1, 3})
      EXPECT_LE(d->BreakTextLines(&dc, text, width, lines), CGXDrawingAndFormatting::GX_MAXLINES) << height;
    dc.SelectObject(old);
  }
}

TEST(GridChoiceListLines, EveryKindOfBreakEndsALineAndLongListsAreWalkedOnce) {
  struct Case {
    const char* list;
    const char* text;
    int index;
  } cases[] = {{"a\r\nb\rc\nd", "d", 3}, {"a\n\nb", "b", 2},  {"a\r\n\r\nb\r\n", "b", 2},
               {"a\r\rb", "b", 2},       {"a\nb\n", "c", -1}, {"", "a", -1}};
  CString line;
  for (const Case& c : cases) EXPECT_EQ(FindChoiceListItem(c.text, 0, c.list, FALSE, line, TRUE), c.index) << c.list;
  CString big;
  for (int i = 0; i < 100000; ++i) big += "item\t" + CString('x', 20) + "\n";
  big += "last\tvalue";
  EXPECT_EQ(FindChoiceListItem("value", 1, big, FALSE, line, TRUE), 100000);
  EXPECT_STREQ(line, "last\tvalue");
}

}  // namespace
