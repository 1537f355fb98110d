// The chart view: painting its chart, the data tip on the tip timer, and the
// names the application's chart views call.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkgimages.h>
#include <platform/clock.h>
#include <platform/tempdir.h>
#include <toolkit/secimage.h>
#include <platform/paint.h>
#include <platform/offscreen.h>
#include <platform/testing/monitors.h>

#include <random>

#include <unistd.h>

namespace off = quilex::offscreen;

TEST_F(ChartViewTest, PaintsItsChartWithoutErasing) {
  AddDisplay(WKG_GT_VBAR, {{3, 5, 2}, {4, 1, 6}});
  Paint();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(frame_->m_hWnd, Ref("view_vbar")));
  // the view never erases: WM_ERASEBKGND answers TRUE and leaves the pixels
  CClientDC dc(view_);
  EXPECT_EQ(view_->SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc()), TRUE);
  // every bar has its hit area
  EXPECT_EQ(chart_->GetHitAreaList()->GetCount(), 6);
}

TEST_F(ChartViewTest, DataTipComesUpAfterTheDelayOverAnItemOnly) {
  quilex::VirtualClockScope clock;
  AddDisplay(WKG_GT_VBAR, {{3, 5, 2}, {4, 1, 6}});
  Paint();
  POINT bar = ItemCentre(1, 0);
  POINT s = Screen(bar);
  off::MoveMouse(s.x, s.y);
  EXPECT_EQ(view_->m_ptLastMouse.x, bar.x);
  quilex::AdvanceVirtualClock(1499);
  off::Pump();
  EXPECT_FALSE(view_->m_tip.IsShowing());
  quilex::AdvanceVirtualClock(1);
  off::Pump();
  ASSERT_TRUE(view_->m_tip.IsShowing());
  EXPECT_STREQ(view_->m_tip.m_strText, "Index=1 Group=0 Value=5.00");
  // the tip opens above the pointer
  CRect tip;
  view_->m_tip.GetWindowRect(&tip);
  EXPECT_EQ(tip.left, s.x);
  EXPECT_EQ(tip.bottom, s.y - 5);
  cairo_surface_t* picture = FrameWithTip();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(quilex::testing::MatchesReference(picture, Ref("view_tip")));
  cairo_surface_destroy(picture);
  // moving the pointer hides it; resting off every item shows none
  off::MoveMouse(Screen(POINT{2, 2}).x, Screen(POINT{2, 2}).y);
  EXPECT_FALSE(view_->m_tip.IsShowing());
  quilex::AdvanceVirtualClock(2000);
  off::Pump();
  EXPECT_FALSE(view_->m_tip.IsShowing());
  // the tip hides itself after its display time
  off::MoveMouse(s.x, s.y);
  quilex::AdvanceVirtualClock(1500);
  off::Pump();
  ASSERT_TRUE(view_->m_tip.IsShowing());
  quilex::AdvanceVirtualClock(5000);
  off::Pump();
  EXPECT_FALSE(view_->m_tip.IsShowing());
}

TEST_F(ChartViewTest, NamesTheApplicationsViewsCall) {
  EXPECT_TRUE(view_->IsDataDragEnabled());
  EXPECT_TRUE(view_->IsZoomEnabled());
  EXPECT_TRUE(view_->IsDocNotifyEnabled());
  EXPECT_FALSE(view_->IsDragTipEnabled());
  view_->EnableDataDrag(0);
  view_->EnableZoomRect(0);
  EXPECT_FALSE(view_->IsDataDragEnabled());
  EXPECT_FALSE(view_->IsZoomEnabled());
  // the tip window shows any text at a screen point for the view, and hides
  view_->m_tip.ShowTip("Counts=3 ", 200, 200, view_);
  EXPECT_TRUE(view_->m_tip.IsShowing());
  view_->m_tip.HideTip();
  EXPECT_FALSE(view_->m_tip.IsShowing());
  // the print settings start centred, 1 inch margins, 6 by 9 inches
  EXPECT_EQ(view_->m_nVertAlign, 1);
  EXPECT_EQ(view_->m_nHorzAlign, 1);
  EXPECT_EQ(view_->m_dCustomWidth, 6.0);
  EXPECT_EQ(view_->m_dCustomHeight, 9.0);
}

// A tip opens above and right of its point, to the left of it where it would
// reach the screen's right edge and at the point's own height where it would
// reach the top; a display time of 0 keeps it up until the pointer moves on it.
TEST_F(ChartViewTest, TipPlacementAndDisplayTime) {
  CRect desk;
  CWnd::GetDesktopWindow()->GetClientRect(&desk);
  WKGraphTip& tip = view_->m_tip;
  tip.ShowTip("Counts=3", 200, 200, view_);
  CRect r;
  tip.GetWindowRect(&r);
  const int W = r.Width(), H = r.Height();
  ASSERT_GT(W, 4);
  ASSERT_GT(H, 4);
  struct Case {
    int x, y;
    POINT topLeft;
  } cases[] = {
      {200, 200, {200, 200 - H - 5}},
      {(int)desk.right - W, 200, {(int)desk.right - 2 * W, 200 - H - 5}},  // reaches the right edge
      {(int)desk.right - W - 1, 200, {(int)desk.right - W - 1, 200 - H - 5}},
      {200, H + 5, {200, H + 5}},  // would start at the top edge
      {200, H + 6, {200, 1}},
  };
  for (const Case& c : cases) {
    tip.ShowTip("Counts=3", c.x, c.y, view_);
    tip.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(c.topLeft)) << c.x << "," << c.y;
    EXPECT_EQ(r.Width(), W);
  }
  tip.ShowTip("two\nlines", 200, 200, view_);
  tip.GetWindowRect(&r);
  EXPECT_EQ(r.Height(), 2 * (H - 4 * ::GetSystemMetrics(SM_CYBORDER)) + 4 * ::GetSystemMetrics(SM_CYBORDER));
  tip.HideTip();

  tip.SetDisplayTime(0);
  tip.ShowTip("Counts=3", 200, 200, view_);
  quilex::AdvanceVirtualClock(60000);
  off::Pump();
  EXPECT_TRUE(tip.IsShowing());
  tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_FALSE(tip.IsShowing());
  tip.SetDisplayTime(5000);
}

// On desktops of several monitors (offsets, task bars on any edge, the
// primary one anywhere) a tip shown at a point of any monitor, its edges and
// corners too, lies whole on the work area of that monitor.
TEST_F(ChartViewTest, TipLiesWholeOnTheWorkAreaOfThePointersMonitor) {
  WKGraphTip& tip = view_->m_tip;
  std::mt19937 rng{2120};
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    const quilex::testing::Desktop d = quilex::testing::GeneratedDesktop(rng);
    quilex::testing::UseDesktop(d);
    SCOPED_TRACE(quilex::testing::Describe(d));
    for (int k = 0; k < 8; ++k) {
      const POINT p = quilex::testing::PointOnAMonitor(d, rng);
      tip.ShowTip(k % 2 ? "Index=1 Group=0 Value=5.00" : "Counts=3\nIndex=12", p.x, p.y, view_);
      CRect r;
      tip.GetWindowRect(&r);
      EXPECT_TRUE(quilex::testing::WholeOn(r, d.monitors[size_t(quilex::testing::MonitorAt(d, p))].work))
          << "the tip at " << p.x << "," << p.y;
    }
  }
  tip.HideTip();
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A program with a chart view shows JPEG file fills (the wizard offers them)
// without registering a reader of its own.
TEST_F(ChartViewTest, JpegFileFillsShowThePicture) {
  EXPECT_EQ(WKGraphComponent::GetImageReader(), &ReadChartImageFile);
  // The suite runs at once under several languages: a folder of this run's own.
  const std::string folder = quilex::MakeTempFolder("chart-view-fill");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/fill.jpg";
  {
    HDC screen = ::GetDC(nullptr);
    CDC* pScreen = CDC::FromHandle(screen);
    CDC mem;
    CBitmap bmp;
    ASSERT_TRUE(mem.CreateCompatibleDC(pScreen) && bmp.CreateCompatibleBitmap(pScreen, 16, 16));
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 16, 16, RGB(30, 160, 60));
    mem.SelectObject(old);
    velmora::foundation::SECJpeg jpeg;
    ASSERT_TRUE(jpeg.CreateFromBitmap(pScreen, &bmp) && jpeg.SaveImage(path.c_str()));
    ::ReleaseDC(nullptr, screen);
  }
  auto* b = new WKGraphBackground;
  b->SetRect(RECT{0, 0, 64, 64});
  b->m_style.m_nComponentStyle = 0x600u;
  b->SetImageName(path.c_str());
  chart_->AddComponent(b);
  Paint();
  CClientDC dc(view_);
  COLORREF c = dc.GetPixel(20, 20);
  EXPECT_NEAR(GetRValue(c), 30, 24);
  EXPECT_NEAR(GetGValue(c), 160, 24);
  EXPECT_NEAR(GetBValue(c), 60, 24);
  std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

// Invalidating the components' areas: kinds 1 and 256 the whole component,
// 16 only the two shadow strips of a component with a shadow, others nothing.
TEST_F(ChartViewTest, InvalidatingComponentAreasByKind) {
  auto* shadowed = new WKGraphBackground;
  shadowed->m_style.m_nComponentStyle = 0x021;  // shadow kind 2: 8 pixels
  chart_->AddComponent(shadowed);
  RECT r{20, 30, 120, 90};
  shadowed->GetRect()->SetDeviceRect(&r, nullptr);
  // Whether the view's update region after the invalidation is `expected`.
  auto dirties = [&](int kind, CRgn& expected) {
    Paint();
    view_->ValidateRect(nullptr);
    chart_->InvalidateComponentAreas(view_, kind, 0);
    CRgn got;
    got.CreateRectRgn(0, 0, 0, 0);
    view_->GetUpdateRgn(&got, FALSE);
    view_->ValidateRect(nullptr);
    return got.EqualRgn(&expected) != FALSE;
  };
  CRgn whole, strips, strip, none;
  whole.CreateRectRgnIndirect(&r);
  strips.CreateRectRgn(120, 38, 129, 99);
  strip.CreateRectRgn(28, 90, 121, 99);
  strips.CombineRgn(&strips, &strip, RGN_OR);
  none.CreateRectRgn(0, 0, 0, 0);
  EXPECT_TRUE(dirties(1, whole));
  EXPECT_TRUE(dirties(256, whole));
  EXPECT_TRUE(dirties(16, strips));
  EXPECT_TRUE(dirties(2, none));
  shadowed->m_style.m_nComponentStyle = 0x001;  // no shadow
  EXPECT_TRUE(dirties(16, none));
}
