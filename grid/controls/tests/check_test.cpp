// Check-box and progress cells driven by synthetic clicks and keys, their
// stored values and their pictures.
#include "fixture.h"

#include <grid/gxcelltip.h>
#include <grid/gxcheck.h>
#include <grid/gxcore.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

class CheckCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(10, 4, 400, 240);
    g->SetFocus();
    return g;
  }
  // a left click at the middle of the box of a check-box cell (default
  // alignment: 3 pixels in from the text rectangle's top-left corner)
  void ClickBox(CGXGridWnd* g, DWORD r, DWORD c) {
    CRect rc = g->GetControl(r, c)->GetCellRect(r, c);
    CPoint p(rc.left + 3 + 6, rc.top + std::min<int>(rc.Height() - 13, 3) + 6);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
};

TEST_F(CheckCellTest, ATriStateBoxCyclesUnderThreeClicks) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 2),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D).SetTriState(TRUE).SetValue("1"));
  std::vector<CString> seen;
  for (int i = 0; i < 3; ++i) {
    ClickBox(g, 2, 2);
    seen.push_back(g->GetValueRowCol(2, 2));
  }
  EXPECT_EQ(seen, (std::vector<CString>{"0", "", "1"}));
  // outside the box the click only moves the current cell
  CRect rc = g->CalcCellRect(2, 2);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right - 3, rc.bottom - 3));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 3, rc.bottom - 3));
  EXPECT_EQ(g->GetValueRowCol(2, 2), "1");
}

TEST_F(CheckCellTest, ValuesTextsSpaceAndReadOnly) {
  CGXGridWnd* g = Grid();
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_CHECKBOX).SetValue("no");
  s.SetUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED, "yes").SetUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED, "no");
  g->SetStyleRange(CGXCellRange(1, 1), &s);
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "yes");
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "no");
  // a value that is neither text is unchecked, and the click checks it
  CGXStyle plain;
  plain.SetControlId(GX_IDS_CTRL_CHECKBOX).SetValue("maybe");
  EXPECT_EQ(CGXCheckBox::NextValue("maybe", plain), "1");
  EXPECT_EQ(g->GetControl(1, 1)->GetCellTipType(1, 1, s), GX_TIP_NONE);
  // read-only: nothing changes
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle(s).SetReadOnly(TRUE));
  ClickBox(g, 3, 1);
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "no");
}

TEST_F(CheckCellTest, TheEditingBoxStoresItsPendingValueWhenTheCellIsLeft) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D_EX).SetValue("0"));
  ClickBox(g, 2, 1);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "0") << "pending until the cell is left";
  EXPECT_TRUE(g->GetControl(2, 1)->GetModify());
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "1");
}

// A program's check box that hears of every click: a click on the box and
// the space bar reach its override of the cell's click operation.
class CountingCheckBox : public CGXCheckBox {
 public:
  using CGXCheckBox::CGXCheckBox;
  int clicks = 0;
  void OnClickedButton(CGXChild* pChild) override {
    ++clicks;
    CGXCheckBox::OnClickedButton(pChild);
  }
};

TEST_F(CheckCellTest, AProgramsBoxHearsItsClicks) {
  CGXGridWnd* g = Grid();
  constexpr WORD kCounting = 30020;
  auto* box = new CountingCheckBox(g);
  g->RegisterControl(kCounting, box);
  g->SetStyleRange(CGXCellRange(2, 2), &CGXStyle().SetControlId(kCounting).SetValue("0"));
  ClickBox(g, 2, 2);
  EXPECT_EQ(box->clicks, 1);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "1") << "the box's own toggle still runs";
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SendMessage(WM_CHAR, ' ', 1);
  EXPECT_EQ(box->clicks, 2);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "0");
}

TEST_F(CheckCellTest, ProgressStoresValuesClampedToItsSignedLimits) {
  CGXGridWnd* g = Grid();
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_PROGRESS);
  s.SetUserAttribute(GX_IDS_UA_PROGRESS_MIN, "-10").SetUserAttribute(GX_IDS_UA_PROGRESS_MAX, "100");
  g->SetStyleRange(CGXCellRange(1, 1, 1, 3), &s);
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"150", "100"}, {"-50", "-10"}, {"25", "25"}, {"99999999999999999999", "100"}, {"-99999999999999999999", "-10"},
      {"abc", "abc"}};
  // a text that reads as 0 lies inside the limits and stays as typed
  for (const Case& c : cases) {
    // stored through the cell's control, as a pasted or typed value is
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_PROGRESS).SetValue(c.typed));
    EXPECT_EQ(g->GetValueRowCol(1, 1), c.stored) << c.typed;
  }
}

TEST_F(CheckCellTest, ProgressBarAndCaptionStayInsideTheirBounds) {
  struct Bar {
    LONG v, lo, hi;
    int width, bar;
  } bars[] = {{25, 0, 100, 100, 25},
              {150, 0, 100, 100, 100},
              {-5, 0, 100, 100, 0},
              {5, 5, 5, 100, 0},
              {6, 5, 5, 100, 100},
              {50, 100, 0, 100, 0},
              {INT32_MAX, INT32_MIN, INT32_MAX, 80, 80},
              {0, INT32_MIN, INT32_MAX, 80, 40}};
  for (const Bar& b : bars)
    EXPECT_EQ(CGXProgressCtrl::BarWidth(b.v, b.lo, b.hi, b.width), b.bar) << b.v << " " << b.lo << ".." << b.hi;
  struct Caption {
    const char* mask;
    const char* text;
  } captions[] = {{"%ld%%", "50%"}, {"%d of 100", "50 of 100"},   {"%5d", "   50"}, {"%s", "%s"}, {"%n", "%n"},
                  {"%d%d", "%d%d"}, {"%.1000000d", "%.1000000d"}, {"done", "done"}, {"%", "%"},   {"%x", "32"}};
  for (const Caption& c : captions) EXPECT_EQ(CGXProgressCtrl::FormatCaption(c.mask, 50), c.text) << c.mask;
}

// The box is an image of the library's picture strips: loaded with their
// placeholder colours rewritten (red, the box's inside, becomes the window
// colour on screen and white in print), and drawn from the strip itself,
// as a strip whose colours are changed shows.
TEST_F(CheckCellTest, TheBoxIsDrawnFromThePictureStrips) {
  CGXGridWnd* g = Grid();
  for (BOOL b3d : {TRUE, FALSE}) {
    CGXCheckBox box(g, b3d);
    ASSERT_TRUE(box.LoadBitmaps()) << b3d;
    for (HGLOBAL h : {box.m_hDibScreen, box.m_hDibPrint}) {
      ASSERT_TRUE(h) << b3d;
      auto* p = static_cast<BITMAPINFOHEADER*>(::GlobalLock(h));
      EXPECT_EQ(p->biWidth, 5 * box.m_nBoxSize);
      auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(p) + p->biSize);
      const COLORREF inside = h == box.m_hDibPrint ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOW);
      EXPECT_EQ(RGB(table[1].rgbRed, table[1].rgbGreen, table[1].rgbBlue), inside) << b3d;
      // every colour of the strip made blue: the drawn box is blue
      for (UINT i = 0; i < p->biClrUsed; ++i) table[i] = RGBQUAD{255, 0, 0, 0};
      ::GlobalUnlock(h);
    }
    CClientDC dc(g);
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    box.DrawCheckBox(&dc, CRect(0, 0, 40, 40), GX_CHK_CHECKED, DT_LEFT, nullptr);
    const CRect r = box.m_rectBox;
    ASSERT_FALSE(r.IsRectEmpty());
    EXPECT_EQ(dc.GetPixel(r.left, r.top) & 0xFFFFFF, RGB(0, 0, 255)) << b3d;
    EXPECT_EQ(dc.GetPixel(r.CenterPoint().x, r.CenterPoint().y) & 0xFFFFFF, RGB(0, 0, 255)) << b3d;
  }
}

// The visual-style state follows the image the state bits choose; without
// an open theme the box is the classic one, at the same place.
TEST_F(CheckCellTest, TheThemedBoxTakesItsStateFromTheBitsAndFallsBackToTheClassicLook) {
  struct Case {
    UINT state;
    int theme;
  } cases[] = {
      {GX_CHK_UNCHECKED, GX_CBS_UNCHECKEDNORMAL},
      {GX_CHK_CHECKED | GX_CHK_CURRENT, GX_CBS_CHECKEDNORMAL},
      {GX_CHK_UNCHECKED | GX_CHK_PRESSED, GX_CBS_UNCHECKEDPRESSED},
      {GX_CHK_CHECKED | GX_CHK_PRESSED, GX_CBS_CHECKEDPRESSED},
      {0, GX_CBS_CHECKEDDISABLED},
      {GX_CHK_PRESSED, GX_CBS_CHECKEDDISABLED},
  };
  CGXGridWnd* g = Grid();
  CGXCheckBox box(g, TRUE);
  CClientDC dc(g);
  auto pixels = [&](const CRect& r) {
    std::string s;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) s += std::to_string(dc.GetPixel(x, y) & 0xFFFFFF) + ",";
    return s;
  };
  const CRect cell(10, 10, 90, 40), below(10, 50, 90, 80);
  for (const Case& k : cases) {
    EXPECT_EQ(CGXCheckBox::ThemeState(k.state), k.theme) << k.state;
    dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
    box.DrawCheckBox(&dc, cell, k.state, DT_CENTER | DT_VCENTER, "On");
    const CRect classic = box.m_rectBox;
    box.m_rectBox.SetRectEmpty();
    box.DrawThemedCheckBox(nullptr, &dc, below, k.state, DT_CENTER | DT_VCENTER, "On");
    EXPECT_EQ(box.m_rectBox, CRect(classic.left, classic.top + 40, classic.right, classic.bottom + 40));
    EXPECT_EQ(pixels(box.m_rectBox), pixels(classic)) << k.state;
  }
}

TEST_F(CheckCellTest, PictureOfCheckBoxAndProgressCells) {
  CGXGridWnd* g = MakeGrid(6, 3, 360, 150);
  g->SetColWidth(1, 3, 110);
  g->SetRowHeight(1, 4, 20);
  const char* values[] = {"1", "0", ""};
  for (DWORD c = 1; c <= 3; ++c) {
    CGXStyle box;
    box.SetControlId(c == 3 ? GX_IDS_CTRL_CHECKBOX : GX_IDS_CTRL_CHECKBOX3D).SetTriState(TRUE).SetValue(values[c - 1]);
    g->SetStyleRange(CGXCellRange(1, c), &box);
    g->SetStyleRange(CGXCellRange(2, c), &CGXStyle(box).SetChoiceList("Spikes"));
    g->SetStyleRange(CGXCellRange(3, c), &CGXStyle(box).SetEnabled(FALSE));
    CGXStyle bar;
    bar.SetControlId(GX_IDS_CTRL_PROGRESS).SetTextColor(RGB(0, 0, 128)).SetValue(c == 1 ? "20" : c == 2 ? "50" : "90");
    bar.SetUserAttribute(GX_IDS_UA_PROGRESS_MIN, "0").SetUserAttribute(GX_IDS_UA_PROGRESS_MAX, "100");
    bar.SetUserAttribute(GX_IDS_UA_PROGRESS_CAPTIONMASK, "%d%%");
    g->SetStyleRange(CGXCellRange(4, c), &bar);
  }
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/check_progress.png"));
}

}  // namespace
