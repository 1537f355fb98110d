// Docked views in the program's main frame moved by the mouse: a view
// dragged out of its column floats and the column closes up behind it, and
// a view dropped where the outline would put it beyond the frame's edge
// stays in sight.
#include "../../tests/ui_fixture.h"

#include <platform/testing/offscreen.h>
#include <toolkit/sbardock.h>
#include <toolkit/secdockfrm.h>

#include <filesystem>
#include <string>

namespace sorvane_tests {
namespace {

using quilex::offscreen::Event;

class SorvaneDock : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    WriteProfileInt("General", "HasRunBefore", 1);
    Launch();
  }
  // The bar that holds the view's docked frame.
  CControlBar* BarOf(int kind) {
    CView* view = Frame()->FindView(kind);
    if (!view) return nullptr;
    return dynamic_cast<CControlBar*>(view->GetParentFrame()->GetParent());
  }
  static CRect Rect(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }
  // Drags the bar by its frame's caption to the screen point and lets go;
  // `capture` is the window that holds the mouse once the drop is done.
  void DragCaption(CControlBar* bar, CPoint to, HWND* capture) {
    const CRect r = Rect(bar);
    const CPoint grip(r.left + 60, r.top + 5);
    ASSERT_EQ(::SendMessage(::WindowFromPoint(grip), WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    quilex::offscreen::ForgetLastClick();
    // The last release only ends a loop that still waits for one.
    quilex::offscreen::Play({{Event::Down, grip.x, grip.y},
                             {Event::Move, grip.x + 20, grip.y + 20},
                             {Event::Move, to.x, to.y},
                             {Event::Up, to.x, to.y},
                             {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, [=] { *capture = ::GetCapture(); }},
                             {Event::Up, to.x, to.y}});
  }
  std::string Out(const std::string& name) {
    std::filesystem::create_directories(session_dir());
    return session_dir() + "/" + name + ".png";
  }
};

// Dragged out of the main window, the view floats with its view, nothing
// keeps the mouse, the column's other views share its length again, and what
// the main window shows is what a full repaint shows (no image of the view
// left behind).
TEST_F(SorvaneDock, ADockedViewDraggedOutFloatsAndItsColumnClosesUp) {
  CControlBar* unit = BarOf(kViewUnitBar);
  CControlBar* event = BarOf(kViewEventBar);
  ASSERT_TRUE(unit && event);
  CView* view = Frame()->FindView(kViewUnitBar);
  const CRect before = Rect(unit);
  ASSERT_LT(Rect(event).bottom, before.top);
  CRect frame = Rect(Frame());
  HWND capture = nullptr;
  DragCaption(unit, CPoint(frame.right + 100, frame.top + 200), &capture);
  EXPECT_EQ(capture, nullptr);
  ASSERT_TRUE(unit->IsFloating());
  EXPECT_TRUE(unit->GetParentOwner()->IsWindowVisible());
  EXPECT_EQ(Frame()->FindView(kViewUnitBar), view);
  Idle();
  EXPECT_EQ(Rect(event).bottom, before.bottom);
  const std::string shown = Out("shown"), repainted = Out("repainted");
  ASSERT_TRUE(quilex::offscreen::WritePng(Frame()->m_hWnd, shown));
  Frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ASSERT_TRUE(quilex::offscreen::WritePng(Frame()->m_hWnd, repainted));
  EXPECT_TRUE(quilex::testing::PngMatchesReference(shown, repainted, {0, 0}));
}

// The default layout's third column lies beyond the main window's right
// edge.  A view dropped in the second column near that edge, where the
// outline's centre falls past it, docks in the second column; dropped then
// in the splitter at the edge, before the third column, it starts a new
// first column.  Either way the frame shows it.
TEST_F(SorvaneDock, ADropNearTheCutOffColumnKeepsTheViewInSight) {
  CControlBar* beyond = BarOf(kViewTuningCurve);
  CControlBar* second = BarOf(kViewTCGrid);
  ASSERT_TRUE(beyond && second && beyond->m_pDockBar);
  const CRect dock = Rect(beyond->m_pDockBar);
  ASSERT_GE(Rect(beyond).left, dock.right);  // the frame cuts the third column off
  const CRect column = Rect(second);
  const struct { int fromEdge, left; } kCases[] = {{20, column.left}, {2, dock.left}};
  CControlBar* unit = BarOf(kViewUnitBar);
  ASSERT_NE(unit, nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fromEdge);
    HWND capture = nullptr;
    DragCaption(unit, CPoint(dock.right - c.fromEdge, column.top + 10), &capture);
    Idle();
    EXPECT_EQ(capture, nullptr);
    EXPECT_TRUE(unit->IsWindowVisible());
    EXPECT_EQ(unit->m_pDockBar, beyond->m_pDockBar);
    EXPECT_EQ(Rect(unit).left, c.left);
  }
}

// A click on a docked view's caption, without moving, is not a drag: every
// view of the default layout stays docked where it was, also in a maximised
// frame where the third column shows.
TEST_F(SorvaneDock, AClickOnADockedCaptionLeavesTheViewWhereItIs) {
  Frame()->ShowWindow(SW_MAXIMIZE);
  Idle();
  for (int kind : {kViewUnitBar, kViewTCGrid, kViewTuningCurve, kViewPEH}) {
    SCOPED_TRACE(kind);
    CControlBar* bar = BarOf(kind);
    ASSERT_TRUE(bar && !bar->IsFloating());
    CDockBar* dock = bar->m_pDockBar;
    const CRect before = Rect(bar);
    const CPoint grip(before.left + 60, before.top + 5);
    ASSERT_EQ(::SendMessage(::WindowFromPoint(grip), WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play({{Event::Down, grip.x, grip.y}, {Event::Up, grip.x, grip.y}});
    Idle();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->m_pDockBar, dock);
    EXPECT_EQ(Rect(bar), before);
  }
}

}  // namespace
}  // namespace sorvane_tests
