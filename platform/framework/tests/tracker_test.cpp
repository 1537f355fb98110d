// The rectangle tracker: hit areas, cursors, drawing, and tracking driven by
// synthetic mouse and keys.
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/testing/session.h>
#include <platform/tracker.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

class TrackerTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    ASSERT_TRUE(MakeView());
  }
  bool MakeView() {
    const bool made = view_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "view",
                                     WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr);
    off::Pump();
    return made;
  }
  void TearDown() override {
    if (view_.GetSafeHwnd()) view_.DestroyWindow();
    SessionTest::TearDown();
  }
  POINT Screen(int x, int y) {
    POINT p{x, y};
    view_.ClientToScreen(&p);
    return p;
  }
  CWnd view_;
};

const CRect kRect(40, 40, 140, 100);
constexpr UINT kExplorerStyle = CRectTracker::hatchedBorder | CRectTracker::resizeInside;  // style 12

// A tracker that snaps the left and top to multiples of 10 and records its changes.
class SnappingTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  std::vector<CRect> olds;
  void AdjustRect(int nHandle, LPRECT r) override {
    r->left = (r->left + 5) / 10 * 10;
    r->top = (r->top + 5) / 10 * 10;
    CRectTracker::AdjustRect(nHandle, r);
  }
  void OnChangedRect(const CRect& old) override { olds.push_back(old); }
};

}  // namespace

TEST_F(TrackerTest, HitAreasAndCursorsFollowTheHandles) {
  CRectTracker t(&kRect, kExplorerStyle);
  struct Case {
    int x, y;
    int hit;
    UINT cursor;  // stock cursor id, 0: SetCursor declines
  } cases[] = {
      {41, 41, CRectTracker::hitTopLeft, 32642},      {138, 41, CRectTracker::hitTopRight, 32643},
      {138, 98, CRectTracker::hitBottomRight, 32642}, {41, 98, CRectTracker::hitBottomLeft, 32643},
      {89, 41, CRectTracker::hitTop, 32645},          {138, 69, CRectTracker::hitRight, 32644},
      {89, 98, CRectTracker::hitBottom, 32645},       {41, 69, CRectTracker::hitLeft, 32644},
      {90, 60, CRectTracker::hitMiddle, 32646},       {38, 60, CRectTracker::hitMiddle, 32646},  // hatched border
      {30, 30, CRectTracker::hitNothing, 0},          {200, 60, CRectTracker::hitNothing, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.HitTest(CPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
    POINT s = Screen(c.x, c.y);
    SetCursorPos(s.x, s.y);
    ::SetCursor(nullptr);
    EXPECT_EQ(t.SetCursor(&view_, HTCLIENT), c.cursor != 0) << c.x << "," << c.y;
    if (c.cursor) {
      EXPECT_EQ(quilex::GetStockCursorId(GetCursor()), c.cursor) << c.x << "," << c.y;
    }
  }
  EXPECT_FALSE(t.SetCursor(&view_, HTCAPTION));
  // without resize styles the whole rectangle moves
  CRectTracker plain(&kRect, CRectTracker::solidLine);
  EXPECT_EQ(plain.HitTest(CPoint(41, 41)), CRectTracker::hitMiddle);
  // a small rectangle shows no middle handles
  CRect small(10, 10, 20, 20);
  CRectTracker tiny(&small, kExplorerStyle);
  EXPECT_EQ(tiny.GetHandleMask(), 0x0Fu);
  EXPECT_EQ(tiny.HitTest(CPoint(15, 11)), CRectTracker::hitMiddle);
  // an inverted rectangle names its handles as they are on the screen
  CRectTracker inv(&kRect, kExplorerStyle);
  inv.m_rect = CRect(140, 40, 40, 100);
  EXPECT_EQ(inv.NormalizeHit(CRectTracker::hitTopLeft), CRectTracker::hitTopRight);
  EXPECT_EQ(inv.NormalizeHit(CRectTracker::hitMiddle), CRectTracker::hitMiddle);
}

TEST_F(TrackerTest, TrackingMovesResizesAndCancels) {
  struct Case {
    const char* what;
    POINT start;
    std::vector<POINT> moves;
    enum End { Up, Esc, Right } end;
    BOOL result;
    CRect rect;
  } cases[] = {
      {"move", {90, 70}, {{95, 75}, {100, 80}}, Case::Up, TRUE, CRect(50, 50, 150, 110)},
      {"bottom-right", {139, 99}, {{159, 119}}, Case::Up, TRUE, CRect(40, 40, 160, 120)},
      {"top-left past the opposite corner", {41, 41}, {{200, 150}}, Case::Up, TRUE, CRect(140, 100, 199, 149)},
      {"right edge below the least width", {139, 69}, {{42, 69}}, Case::Up, TRUE, CRect(40, 40, 44, 100)},
      {"escape", {90, 70}, {{120, 90}}, Case::Esc, FALSE, kRect},
      {"right button", {90, 70}, {{120, 90}}, Case::Right, FALSE, kRect},
      {"no move", {90, 70}, {}, Case::Up, FALSE, kRect},
      {"outside", {5, 5}, {}, Case::Up, FALSE, kRect},
  };
  for (const Case& c : cases) {
    CRectTracker t(&kRect, kExplorerStyle);
    BOOL result = -1;
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { result = t.Track(&view_, c.start); }});
    const bool outside = t.HitTest(c.start) < 0;
    if (!outside) {
      POINT last = Screen(c.start.x, c.start.y);
      for (POINT m : c.moves) {
        last = Screen(m.x, m.y);
        s.push_back(Ev{Ev::Move, (int)last.x, (int)last.y, off::Button::Left, 0, {}});
      }
      if (c.end == Case::Up) s.push_back(Ev{Ev::Up, (int)last.x, (int)last.y, off::Button::Left, 0, {}});
      if (c.end == Case::Esc) s.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE, {}});
      if (c.end == Case::Right) s.push_back(Ev{Ev::Down, (int)last.x, (int)last.y, off::Button::Right, 0, {}});
    }
    off::Play(std::move(s));
    if (c.end == Case::Right) off::ButtonUp(0, 0, off::Button::Right);
    if (c.end == Case::Esc) off::Key(VK_ESCAPE, false);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(t.m_rect, c.rect) << c.what << ": " << t.m_rect.left << "," << t.m_rect.top << "," << t.m_rect.right
                                << "," << t.m_rect.bottom;
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what;
  }
}

TEST_F(TrackerTest, DerivedTrackerAdjustsEachStepAndHearsEachChange) {
  SnappingTracker t(&kRect, kExplorerStyle);
  BOOL result = FALSE;
  POINT a = Screen(93, 72), b = Screen(118, 96);
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { result = t.Track(&view_, CPoint(90, 70)); }},
             Ev{Ev::Move, (int)a.x, (int)a.y}, Ev{Ev::Move, (int)b.x, (int)b.y}, Ev{Ev::Up, (int)b.x, (int)b.y}});
  EXPECT_TRUE(result);
  // moved by (28, 26), then snapped to (70, 70), size kept
  EXPECT_EQ(t.m_rect, CRect(70, 70, 170, 130));
  ASSERT_EQ(t.olds.size(), 1u);  // the first step snapped back to where it was: no change
  EXPECT_EQ(t.olds[0], kRect);
}

// The close that comes during a drag, the desktop's (posted) or typed on the
// keyboard (Alt+F4 where no window manager takes it), waits until the drag
// has ended: the rectangle lands where it was dropped, then the window closes.
TEST_F(TrackerTest, TheDesktopsCloseDuringADragWaitsUntilTheDragHasEnded) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "Alt+F4 typed" : "the desktop's close");
    if (!view_.GetSafeHwnd()) ASSERT_TRUE(MakeView());
    CRectTracker t(&kRect, CRectTracker::solidLine);
    BOOL result = FALSE;
    bool thereAtTheEnd = false;
    const HWND view = view_.m_hWnd;
    const POINT to = Screen(110, 90);
    std::vector<Ev> script{Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                                if (!typed) ::PostMessage(view, WM_SYSCOMMAND, SC_CLOSE, 0);
                                result = t.Track(&view_, CPoint(90, 70));
                                thereAtTheEnd = ::IsWindow(view);
                              }}};
    if (typed)
      for (auto [kind, vk] :
           {std::pair{Ev::KeyDown, VK_MENU}, {Ev::KeyDown, VK_F4}, {Ev::KeyUp, VK_F4}, {Ev::KeyUp, VK_MENU}})
        script.push_back(Ev{kind, 0, 0, off::Button::Left, (UINT)vk});
    script.push_back(Ev{Ev::Move, (int)to.x, (int)to.y});
    script.push_back(Ev{Ev::Up, (int)to.x, (int)to.y});
    off::Play(script);
    EXPECT_TRUE(thereAtTheEnd);
    EXPECT_TRUE(result);
    EXPECT_EQ(t.m_rect, CRect(60, 60, 160, 120));
    EXPECT_FALSE(::IsWindow(view)) << "then the close runs";
  }
}

TEST_F(TrackerTest, DrawingShowsHandlesAndHatchAndTheFeedbackLeavesNoTrace) {
  CRectTracker t(&kRect, kExplorerStyle);
  {
    CClientDC dc(&view_);
    t.Draw(&dc);
  }
  CClientDC dc(&view_);
  const COLORREF ground = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(dc.GetPixel(41, 41), RGB(0, 0, 0));  // a handle, inside the corner
  EXPECT_EQ(dc.GetPixel(90, 70), ground);        // the inside is left alone
  EXPECT_EQ(dc.GetPixel(30, 30), ground);        // beyond the border
  int black = 0;
  for (int x = 40; x < 140; ++x) black += dc.GetPixel(x, 38) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);  // the hatched band above the rectangle
  EXPECT_LT(black, 90);
  CRect truth;
  t.GetTrueRect(&truth);
  EXPECT_EQ(truth, CRect(37, 37, 143, 103));

  // the inverted frame drawn while dragging is gone when tracking ends
  std::vector<COLORREF> before;
  for (int y = 20; y < 140; y += 3)
    for (int x = 20; x < 200; x += 3) before.push_back(dc.GetPixel(x, y));
  POINT a = Screen(110, 90);
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { t.Track(&view_, CPoint(90, 70)); }},
             Ev{Ev::Move, (int)a.x, (int)a.y}, Ev{Ev::Up, (int)a.x, (int)a.y}});
  std::vector<COLORREF> after;
  for (int y = 20; y < 140; y += 3)
    for (int x = 20; x < 200; x += 3) after.push_back(dc.GetPixel(x, y));
  EXPECT_EQ(before, after);
  EXPECT_EQ(t.m_rect, CRect(60, 60, 160, 120));
}

TEST_F(TrackerTest, AMoveClippedToTheDesktopGoesAnywhereOnTheScreen) {
  // a tracker that always moves the whole rectangle, as a drag of a button does
  struct MoveTracker : CRectTracker {
    using CRectTracker::CRectTracker;
    BOOL TrackMove(CWnd* pWnd, CPoint p) {
      m_bAllowInvert = FALSE;
      return TrackHandle(hitMiddle, pWnd, p, CWnd::GetDesktopWindow());
    }
  } t(&kRect, CRectTracker::hatchedBorder);
  BOOL result = FALSE;
  POINT away = Screen(400, -30);  // outside the window
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { result = t.TrackMove(&view_, CPoint(50, 50)); }},
             Ev{Ev::Move, (int)away.x, (int)away.y}, Ev{Ev::Up, (int)away.x, (int)away.y}});
  EXPECT_TRUE(result);
  EXPECT_EQ(t.m_rect, CRect(390, -40, 490, 20));
  // a press and release without moving is no drag
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { result = t.TrackMove(&view_, CPoint(400, -30)); }},
             Ev{Ev::Up, (int)away.x, (int)away.y}});
  EXPECT_FALSE(result);
  EXPECT_EQ(t.m_rect, CRect(390, -40, 490, 20));
}
