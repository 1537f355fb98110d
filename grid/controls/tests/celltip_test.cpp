// Cell tips: which cells need one, of which kind, and where a tip window
// goes.
#include "fixture.h"

#include <grid/gxcelltip.h>
#include <grid/gxcheck.h>
#include <grid/gxcore.h>

#include <platform/testing/monitors.h>

#include <gtest/gtest.h>

#include <random>

namespace {

class CellTipTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(20, 5, 400, 300);
    g->SetColWidth(1, 1, 60);
    // the standard style wraps; numeric tables do not
    g->SetStyleRange(CGXCellRange(1, 1, 20, 5), &CGXStyle().SetWrapText(FALSE));
    return g;
  }
  CGXControl* Control(CGXGridWnd* g, DWORD r, DWORD c) { return g->GetControl(r, c); }
  int Need(CGXGridWnd* g, DWORD r, DWORD c) {
    return Control(g, r, c)->NeedShowCellTip(r, c, g->LookupStyleRowCol(r, c));
  }
  int Kind(CGXGridWnd* g, DWORD r, DWORD c) {
    return Control(g, r, c)->GetCellTipType(r, c, g->LookupStyleRowCol(r, c));
  }
};

TEST_F(CellTipTest, TextThatDoesNotFitNeedsATipUnlessWrappedOrRotated) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 1), "12");
  g->SetValueRange(CGXCellRange(2, 1), "1234567890.123456789 mV");
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetValue("1234567890.123456789 mV").SetWrapText(TRUE));
  CGXFont rotated(g->LookupStyleRowCol(4, 1).GetFont());
  rotated.SetOrientation(900);
  g->SetStyleRange(CGXCellRange(4, 1), &CGXStyle().SetValue("1234567890.123456789 mV").SetFont(rotated));
  g->SetStyleRange(CGXCellRange(5, 1),
                   &CGXStyle().SetValue("1234567890.123456789 mV").SetControlId(GX_IDS_CTRL_STATIC));
  EXPECT_EQ(Need(g, 1, 1), 0);
  EXPECT_EQ(Need(g, 2, 1) & GX_TIP_WIDER, GX_TIP_WIDER);
  EXPECT_EQ(Need(g, 3, 1), 0) << "word wrap";
  EXPECT_EQ(Need(g, 4, 1), 0) << "rotated font";
  EXPECT_EQ(Need(g, 5, 1) & GX_TIP_WIDER, GX_TIP_WIDER) << "static cells have tips too";
  EXPECT_EQ(Need(g, 2, 1) & (GX_TIP_OUTSIDE_X | GX_TIP_OFFSCREEN_X), 0);
  // a text that floats over its empty neighbours is seen whole
  g->SetFloatCellsMode(1);
  g->SetStyleRange(CGXCellRange(6, 1), &CGXStyle().SetValue("1234567890.123456789 mV").SetFloatCell(TRUE));
  g->Redraw(GX_UPDATENOW);
  CGXCellRange area;
  ASSERT_TRUE(g->GetFloatedCellsRowCol(6, 1, area));
  EXPECT_EQ(Need(g, 6, 1) & GX_TIP_WIDER, 0) << "floated";
}

TEST_F(CellTipTest, KindsFollowTheControlAndTheExactPicturePrefix) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 1), "#BMP(1)");
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("#BMP(1)").SetControlId(GX_IDS_CTRL_STATIC));
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetValue("#bmp(1)").SetControlId(GX_IDS_CTRL_STATIC));
  g->SetStyleRange(CGXCellRange(4, 1), &CGXStyle().SetValue("1").SetControlId(GX_IDS_CTRL_CHECKBOX3D));
  g->SetStyleRange(CGXCellRange(5, 1), &CGXStyle().SetValue("5").SetControlId(GX_IDS_CTRL_PROGRESS));
  EXPECT_EQ(Kind(g, 2, 1), GX_TIP_BITMAP);
  EXPECT_EQ(Kind(g, 3, 1), GX_TIP_TEXT) << "the prefix is case-sensitive";
  EXPECT_EQ(Kind(g, 4, 1), GX_TIP_NONE);
  EXPECT_EQ(Kind(g, 5, 1), GX_TIP_NONE);
  EXPECT_EQ(Need(g, 4, 1), 0);
  // a picture the pool does not hold needs no tip
  EXPECT_EQ(Need(g, 2, 1), 0);
  EXPECT_EQ(Kind(g, 1, 1), GX_TIP_TEXT) << "an edit cell always shows text";
}

TEST_F(CellTipTest, ACellPartlyOutsideTheWindowAsksForATipEvenWhenItFits) {
  CGXGridWnd* g = Grid();
  g->SetColWidth(2, 2, 1000);
  g->SetValueRange(CGXCellRange(1, 2), "5");
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetHorizontalAlignment(DT_RIGHT));
  int need = Need(g, 1, 2);
  EXPECT_EQ(need & GX_TIP_WIDER, 0);
  EXPECT_EQ(need & GX_TIP_OUTSIDE_X, GX_TIP_OUTSIDE_X);
}

// A right-aligned text far wider than its cell (32 KB, letters of two bytes)
// gets its tip at once: the start of it that fits is found in a few
// measurements, not one a character (minutes; bench_grid_cells
// BM_TipOfALongRightAlignedText).
TEST_F(CellTipTest, ALongRightAlignedTextIsPlacedFromWhatFits) {
  CGXGridWnd* g = Grid();
  CString text;
  for (int i = 0; i < 16384; ++i) text += "\xC3\xA4";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue(text).SetHorizontalAlignment(DT_RIGHT));
  CGXTextTipWnd tip;
  ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  Control(g, 1, 1)->InitializeCellTipWnd(1, 1, g->LookupStyleRowCol(1, 1), &tip);
  EXPECT_EQ(tip.m_strText, text);
  tip.DestroyWindow();
}

TEST_F(CellTipTest, TheTipWindowStaysOnTheScreen) {
  CGXGridWnd* g = Grid();
  const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
  m_frame->SetWindowPos(nullptr, cxScreen - 200, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  g->SetColWidth(3, 3, 60);
  CString text = "a long text that runs far past the right edge of the screen";
  g->SetValueRange(CGXCellRange(1, 3), text);
  CGXTextTipWnd tip;
  ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  Control(g, 1, 3)->InitializeCellTipWnd(1, 3, g->LookupStyleRowCol(1, 3), &tip);
  CRect r;
  tip.GetWindowRect(&r);
  EXPECT_EQ(tip.m_strText, text);
  EXPECT_LE(r.right, cxScreen);
  EXPECT_GE(r.left, 0);
  EXPECT_GT(r.Width(), 60);
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_EQ(tip.m_pGrid, g);
  // a window of an unknown kind, or none, is left alone
  Control(g, 1, 3)->InitializeCellTipWnd(1, 3, g->LookupStyleRowCol(1, 3), nullptr);
  tip.DestroyWindow();
}

// A tip lies whole on the work area of the monitor that holds its cell,
// whichever monitor is the primary one and whatever monitor lies beside:
// over generated desktops, the grid at each corner of each work area, a text
// running past the grid's edge.
TEST_F(CellTipTest, TheTipWindowStaysOnTheMonitorOfItsCell) {
  CGXGridWnd* g = Grid();
  g->SetColWidth(3, 3, 60);
  const CString text = "a long text that runs far past the right edge of the grid and of the monitor";
  g->SetValueRange(CGXCellRange(1, 3), text);
  CGXTextTipWnd tip;
  ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CRect frame;
  m_frame->GetWindowRect(&frame);
  std::mt19937 rng{3141};
  quilex::testing::AtEveryCorner(rng, 12, frame.Size(), [&](const RECT& work, POINT at) {
    m_frame->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Control(g, 1, 3)->InitializeCellTipWnd(1, 3, g->LookupStyleRowCol(1, 3), &tip);
    CRect r;
    tip.GetWindowRect(&r);
    SCOPED_TRACE("the grid at " + std::to_string(at.x) + "," + std::to_string(at.y));
    EXPECT_TRUE(quilex::testing::WholeOn(r, work));
    EXPECT_GT(r.Width(), 60);
  });
  tip.DestroyWindow();
}

}  // namespace
