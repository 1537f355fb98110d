// Static cells with texts too long for them: clipped at the cell unless the
// style's ellipsis type asks for "..." or "#" characters.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxstate.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

class StaticTextTest : public GridTest {};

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
    GXGetDrawingAndFormatting()->DrawTextWithEllipsis(&dc, c.text, actual, DT_LEFT | DT_TOP, c.type);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&expected);
    CRect r = expected;
    dc.DrawText(c.shown, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    dc.RestoreDC(saved);
    EXPECT_EQ(row(10, c.width), row(50, c.width)) << c.text << " type " << c.type << " as " << c.shown;
  }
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
    s.SetControl(GX_IDS_CTRL_STATIC);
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

}  // namespace
