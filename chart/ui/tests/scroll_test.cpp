// The scrolling chart views: the default scroll size, points in scrolled
// coordinates, copies at the whole scroll size, the component under a point,
// a view that outlives its window, and the tracker's messages to its owner.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkgscrollview.h>
#include <platform/clipboard.h>
#include <platform/clock.h>
#include <platform/offscreen.h>
#include <platform/paint.h>

namespace off = quilex::offscreen;

class ChartScrollTest : public ChartViewTest {
 protected:
  // A scrolling view made by code over the frame's client area (deleting
  // itself with its window), showing the test view's chart.
  void SetUp() override {
    ChartViewTest::SetUp();
    scroll_ = MakeScrollView();
    ASSERT_TRUE(scroll_);
  }
  WKEScrollView* scroll_ = nullptr;
};

TEST_F(ChartScrollTest, AChartWithoutAFixedRectangleScrollsOver1024By768) {
  AddDisplay(WKG_GT_VBAR, {{3, 5, 2, 7, 1, 4, 2, 6}, {4, 1, 6, 2, 2, 3, 5, 1}});
  scroll_->OnInitialUpdate();
  EXPECT_EQ(chart_->m_bFixedRect, 1);
  EXPECT_EQ(chart_->m_rcFixed.right, 1024);
  EXPECT_EQ(chart_->m_rcFixed.bottom, 768);
  EXPECT_EQ(scroll_->GetTotalSize(), CSize(1024, 768));
  // a chart with its own fixed rectangle scrolls over that
  chart_->m_rcFixed = RECT{0, 0, 1500, 900};
  scroll_->OnInitialUpdate();
  EXPECT_EQ(scroll_->GetTotalSize(), CSize(1500, 900));
}

TEST_F(ChartScrollTest, ScrolledPointsAreLogicalForHitsAndTips) {
  quilex::VirtualClockScope clock;
  AddDisplay(WKG_GT_VBAR, {{3, 5, 2, 7, 1, 4, 2, 6}, {4, 1, 6, 2, 2, 3, 5, 1}});
  scroll_->OnInitialUpdate();
  Paint();
  scroll_->ScrollToPosition(CPoint(300, 400));
  Paint();
  ASSERT_EQ(scroll_->ScrollOffset().x, 300);
  ASSERT_EQ(scroll_->ScrollOffset().y, 400);
  // an item drawn right of x 300 is reached at client x minus 300
  POINT item = ItemCentre(4, 0);
  ASSERT_GT(item.x, 300);
  POINT client{item.x - 300, item.y - 400};
  scroll_->ClientToScreen(&client);
  POINT s = client;
  off::MoveMouse(s.x, s.y);
  EXPECT_EQ(scroll_->m_ptLastMouse.x, item.x);  // logical
  EXPECT_EQ(scroll_->m_ptLastMouse.y, item.y);
  quilex::AdvanceVirtualClock(1500);
  off::Pump();
  ASSERT_TRUE(scroll_->m_tip.IsShowing());
  EXPECT_STREQ(scroll_->m_tip.m_strText, "Index=4 Group=0 Value=1.00");
  CRect tip;
  scroll_->m_tip.GetWindowRect(&tip);
  EXPECT_EQ(tip.left, s.x);  // shown at the client point, not the logical one
  scroll_->m_tip.HideTip();
}

TEST_F(ChartScrollTest, CopyTakesTheWholeScrollSizeAndFindsComponents) {
  auto* bg = new WKGraphBackground;
  bg->SetRect(RECT{0, 0, 200, 100});
  chart_->AddComponent(bg);
  AddDisplay(WKG_GT_VBAR, {{3, 5}});
  chart_->m_rcFixed = RECT{0, 0, 1200, 900};
  chart_->m_bFixedRect = 1;
  scroll_->OnInitialUpdate();
  scroll_->ScrollToPosition(CPoint(400, 300));
  scroll_->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HBITMAP bm = (HBITMAP)::GetClipboardData(CF_BITMAP);
  BITMAP info{};
  ASSERT_TRUE(bm && ::GetObject(bm, sizeof info, &info));
  ::CloseClipboard();
  EXPECT_EQ(info.bmWidth, 1200);
  EXPECT_EQ(info.bmHeight, 900);
  // the last component whose rectangle holds the point
  EXPECT_EQ(scroll_->FindComponentAt(50, 50), chart_->FindComponent(0, WKG_TYPE_DISPLAY));
  chart_->RemoveAllComponents();
  EXPECT_EQ(scroll_->FindComponentAt(50, 50), nullptr);
  // without a chart it paints nothing and finds nothing
  scroll_->m_pGraph = nullptr;
  Paint();
  EXPECT_EQ(scroll_->FindComponentAt(50, 50), nullptr);
}

TEST_F(ChartScrollTest, AViewWithoutAutoDeleteOutlivesItsWindow) {
  auto* v = new WKEScrollView;
  ASSERT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame_, 77));
  v->DestroyWindow();
  EXPECT_EQ(v->m_hWnd, nullptr);
  EXPECT_FALSE(v->m_bNotifyDocument);
  delete v;  // still ours
}

namespace {
class TrackerOwner : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_WIZ_TRACKERADJUST || msg == WM_WIZ_TRACKERCHANGED) got.push_back(msg);
    return CWnd::WindowProc(msg, w, l);
  }
  std::vector<UINT> got;
};
}  // namespace

TEST_F(ChartScrollTest, TheTrackerTellsItsOwner) {
  TrackerOwner owner;
  ASSERT_TRUE(owner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame_, 78));
  WKGRectTracker t(&owner);
  CRect r(0, 0, 10, 10);
  t.AdjustRect(0, &r);
  t.OnChangedRect(CRect(0, 0, 5, 5));
  EXPECT_EQ(owner.got, (std::vector<UINT>{WM_WIZ_TRACKERADJUST, WM_WIZ_TRACKERCHANGED}));
  WKGRectTracker lone(nullptr);
  lone.AdjustRect(0, &r);  // no owner: nothing sent
  owner.DestroyWindow();
}
