// Radio-button cells: items, clicks on buttons and labels, Space, the
// editing form's pending choice, and their picture.
#include "fixture.h"

#include <grid/gxcheck.h>
#include <grid/gxcore.h>
#include <grid/gxradio.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

using RadioCellTest = GridTest;

TEST(RadioItems, LinesIndexesAndBadValues) {
  EXPECT_EQ(GXRadioItems("a\r\n\r\nb"), (std::vector<CString>{"a", "b"}));
  EXPECT_EQ(GXRadioItems("a\rb\nc\r\n"), (std::vector<CString>{"a", "b", "c"}));
  EXPECT_TRUE(GXRadioItems("").empty());
  struct Case {
    const char* value;
    int index;
  } cases[] = {{"", -1}, {"0", 0}, {"2", 2}, {"65536", 65536}, {"abc", -1}, {"-2", -1}, {" 3", 3}, {"99999999999", -1}};
  for (const Case& c : cases) EXPECT_EQ(GXRadioIndex(c.value), c.index) << c.value;
}

TEST_F(RadioCellTest, ClicksOnButtonOrLabelChooseAndSpaceWraps) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 300);
  g->SetFocus();
  g->SetRowHeight(2, 2, 70);
  g->SetColWidth(2, 2, 150);
  g->SetStyleRange(CGXCellRange(2, 2), &CGXStyle()
                                            .SetControlId(GX_IDS_CTRL_RADIOBTN)
                                            .SetChoiceList("Spikes\r\n\r\nBursts\r\nEvents")
                                            .SetVerticalAlignment(DT_TOP));
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  CRect r = g->GetControl(2, 2)->GetCellRect(2, 2);
  // the line height is at least 12: the second item's label lies in the
  // second line
  CClientDC dc(g);
  TEXTMETRIC tm{};
  CFont* old = g->LoadFont(&dc, g->LookupStyleRowCol(2, 2));
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  int line = std::max<int>(12, tm.tmHeight + tm.tmExternalLeading);
  auto click = [&](int x, int y) {
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  click(r.left + 25, r.top + line + line / 2);  // on "Bursts"
  EXPECT_EQ(g->GetValueRowCol(2, 2), "1");
  click(r.left + 8, r.top + 2 * line + line / 2);  // on the third button
  EXPECT_EQ(g->GetValueRowCol(2, 2), "2");
  click(r.right - 2, r.top + line / 2);  // right of the short "Spikes" label
  EXPECT_EQ(g->GetValueRowCol(2, 2), "2");
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "0") << "Space on the last button wraps";
  g->SetValueRange(CGXCellRange(2, 2), "65536");
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "0") << "a value beyond the items chooses none; Space goes to the first";
}

// A grid that answers right double clicks on cells.
class DoubleClickGrid : public CGXGridWnd {
 public:
  BOOL OnRButtonDblClkRowCol(DWORD, DWORD, UINT, CPoint) override { return ++m_nRightDouble, TRUE; }
  int m_nRightDouble = 0;
};

// Clicks handed to a cell with the flags and the point alone act as the
// grid's own clicks on the current cell: the radio button and the check
// box (which read where the press went down) choose and toggle, and a
// right double click reaches the grid's hook.
TEST_F(RadioCellTest, ClicksGivenAsFlagsAndPointActAsTheGridsClicks) {
  auto* g = static_cast<DoubleClickGrid*>(MakeGrid(6, 3, 400, 300, new DoubleClickGrid));
  g->SetFocus();
  g->SetRowHeight(2, 2, 40);
  g->SetColWidth(2, 3, 120);
  g->SetStyleRange(CGXCellRange(2, 2),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_RADIOBTN).SetChoiceList("Spikes").SetVerticalAlignment(DT_TOP));
  g->SetStyleRange(CGXCellRange(2, 3), &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D).SetValue("0"));
  struct Case {
    DWORD col;
    CPoint offset;  // from the text rectangle's top left: on the button or box
    const char* before;
    const char* after;
  } cases[] = {{2, CPoint(8, 6), "", "0"}, {3, CPoint(9, 9), "0", "1"}};
  for (const Case& k : cases) {
    ASSERT_TRUE(g->SetCurrentCell(2, k.col));
    CGXControl* c = g->GetControl(2, k.col);
    const CPoint pt = c->GetCellRect(2, k.col).TopLeft() + k.offset;
    EXPECT_EQ(g->GetValueRowCol(2, k.col), k.before);
    c->OnLButtonDown(MK_LBUTTON, pt);
    c->OnLButtonUp(0, pt);
    EXPECT_EQ(g->GetValueRowCol(2, k.col), k.after) << k.col;
    const int heard = g->m_nRightDouble;
    EXPECT_TRUE(c->OnRButtonDblClk(0, pt)) << k.col;
    EXPECT_EQ(g->m_nRightDouble, heard + 1) << k.col;
  }
}

TEST_F(RadioCellTest, TheEditingFormKeepsItsChoicePendingUntilStored) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 300);
  g->SetFocus();
  g->SetStyleRange(CGXCellRange(1, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_RADIOBTNEX).SetChoiceList("a\nb\nc").SetValue("1"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "1");
  EXPECT_TRUE(g->GetControl(1, 1)->GetModify());
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "2");
  // read-only: Space changes nothing
  g->SetStyleRange(
      CGXCellRange(3, 1),
      &CGXStyle().SetControlId(GX_IDS_CTRL_RADIOBTN).SetChoiceList("a\nb").SetValue("0").SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "0");
}

TEST_F(RadioCellTest, PictureOfTheLayouts) {
  CGXGridWnd* g = MakeGrid(3, 2, 420, 130);
  g->SetColWidth(1, 2, 200);
  g->SetRowHeight(1, 1, 50);
  CGXStyle base;
  base.SetChoiceList("Spikes\nBursts\nEvents").SetValue("1");
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle(base).SetControlId(GX_IDS_CTRL_RADIOBTN3D));
  CGXStyle left(base);
  left.SetControlId(GX_IDS_CTRL_RADIOBTNEX).SetUserAttribute(GX_IDS_UA_RADIOBTN_TEXTALIGN, "0");
  g->SetStyleRange(CGXCellRange(1, 2), &left);
  CGXStyle side(base);
  side.SetControlId(GX_IDS_CTRL_RADIOBTN3DEX).SetUserAttribute(GX_IDS_UA_RADIOBTN_ALIGN, "1");
  side.SetUserAttribute(GX_IDS_UA_RADIOBTN_TEXTALIGN, "1").SetValue("2");
  g->SetStyleRange(CGXCellRange(2, 1, 2, 2), &side);
  g->SetCoveredCellsRowCol(2, 1, 2, 2);
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/radio.png"));
}

// The bitmap look copies its buttons from the library's images (their dark
// inner ring); the plain look draws black circles.
TEST_F(RadioCellTest, TheBitmapLookCopiesTheButtonImages) {
  CGXGridWnd* g = MakeGrid(2, 2, 300, 120);
  g->SetColWidth(1, 2, 120);
  g->SetRowHeight(1, 1, 50);
  for (DWORD c : {1u, 2u})
    g->SetStyleRange(CGXCellRange(1, c), &CGXStyle()
                                              .SetControlId(c == 1 ? GX_IDS_CTRL_RADIOBTN3D : GX_IDS_CTRL_RADIOBTN)
                                              .SetChoiceList("Spikes\nBursts")
                                              .SetValue("1"));
  auto* bitmapLook = static_cast<CGXRadioButton*>(g->GetControl(1, 1));
  CBitmap* images = bitmapLook->RadioBitmap();
  ASSERT_TRUE(images);
  BITMAP bm{};
  images->GetBitmap(&bm);
  EXPECT_GE(bm.bmWidth, 28);
  EXPECT_GE(bm.bmHeight, 26);
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  auto darkPixels = [&](DWORD c) {
    const CRect r = g->CalcRectFromRowColRange(1, c, 1, c);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (dc.GetPixel(x, y) & 0xFFFFFF) == RGB(64, 64, 64);
    return n;
  };
  // the same texts in both cells: the difference is the buttons' rings
  EXPECT_GE(darkPixels(1), darkPixels(2) + 10);
  EXPECT_EQ(bitmapLook->m_nItems, 2);
}

// One button drawn by itself: the bitmap look copies the 14 x 13 image of
// its state out of the second row of the images, the plain look (or the
// bitmap look without images) draws a black circle in the 12 x 12 box.
TEST_F(RadioCellTest, OneButtonInItsBitmapLookOrAsCircles) {
  CGXGridWnd* g = MakeGrid(2, 2, 300, 120);
  CGXRadioButton radio(g, TRUE);
  CClientDC screen(g);
  CDC images, target;
  ASSERT_TRUE(images.CreateCompatibleDC(&screen));
  ASSERT_TRUE(target.CreateCompatibleDC(&screen));
  CBitmap imageBits, targetBits;
  ASSERT_TRUE(imageBits.CreateCompatibleBitmap(&screen, 28, 26));
  ASSERT_TRUE(targetBits.CreateCompatibleBitmap(&screen, 40, 30));
  CBitmap* oldImages = images.SelectObject(&imageBits);
  CBitmap* oldTarget = target.SelectObject(&targetBits);
  images.FillSolidRect(0, 0, 28, 26, RGB(0, 0, 255));    // first row: never copied
  images.FillSolidRect(0, 13, 14, 13, RGB(0, 255, 0));   // unselected
  images.FillSolidRect(14, 13, 14, 13, RGB(255, 0, 0));  // selected
  const CRect item(0, 0, 40, 30);                        // box at (3, 9)
  struct Case {
    BOOL selected, bitmapLook, withImages;
    COLORREF inBox;
  } cases[] = {
      {TRUE, TRUE, TRUE, RGB(255, 0, 0)},
      {FALSE, TRUE, TRUE, RGB(0, 255, 0)},
      {TRUE, FALSE, TRUE, RGB(0, 0, 0)},
      {TRUE, TRUE, FALSE, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    target.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    radio.DrawRadio(&target, item, c.selected, c.bitmapLook, c.withImages ? &images : nullptr);
    EXPECT_EQ(target.GetPixel(9, 15) & 0xFFFFFF, c.inBox) << c.selected << c.bitmapLook << c.withImages;
    EXPECT_EQ(target.GetPixel(2, 15) & 0xFFFFFF, RGB(255, 255, 255)) << "left of the box";
    EXPECT_EQ(target.GetPixel(30, 15) & 0xFFFFFF, RGB(255, 255, 255)) << "right of the box";
  }
  // the copied image is 14 x 13 from the box's top left
  target.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
  radio.DrawRadio(&target, item, TRUE, TRUE, &images);
  EXPECT_EQ(target.GetPixel(3, 9) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(target.GetPixel(16, 21) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(target.GetPixel(17, 21) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(target.GetPixel(16, 22) & 0xFFFFFF, RGB(255, 255, 255));
  images.SelectObject(oldImages);
  target.SelectObject(oldTarget);
}

// A block covered by an editing radio cell takes clicks anywhere in it:
// a button in the area of the block's third row is chosen.
TEST_F(RadioCellTest, TheEditingFormTakesClicksAnywhereInItsBlock) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 300);
  g->SetFocus();
  g->SetRowHeight(1, 3, 20);
  g->SetColWidth(1, 1, 120);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle()
                                            .SetControlId(GX_IDS_CTRL_RADIOBTNEX)
                                            .SetChoiceList("a\nb\nc\nd")
                                            .SetValue("0")
                                            .SetVerticalAlignment(DT_TOP));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(1, 1, 3, 1));
  ASSERT_TRUE(g->SetCurrentCell(5, 2));  // the click makes the block current
  CClientDC dc(g);
  TEXTMETRIC tm{};
  CFont* old = g->LoadFont(&dc, g->LookupStyleRowCol(1, 1));
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  const int line = std::max<int>(12, tm.tmHeight + tm.tmExternalLeading);
  const CRect r = g->GetControl(1, 1)->GetCellRect(1, 1);
  const CPoint onD(r.left + 25, r.top + 3 * line + line / 2);
  ASSERT_EQ(g->CalcRectFromRowColRange(3, 1, 3, 1).PtInRect(onD), TRUE) << "the fourth item lies in row 3";
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onD.x, onD.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onD.x, onD.y));
  ASSERT_TRUE(g->SetCurrentCell(5, 2));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "3");
}

}  // namespace
