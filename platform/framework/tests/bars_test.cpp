// A frame with a toolbar and a status bar on the offscreen backend: layout,
// commands and their idle updates, fly-by help and tips, docking by the
// mouse, and the saved bar layout.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/ctrlbar.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include "bars/bars_ids.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using quilex::offscreen::Event;

std::vector<UINT> g_commands;

class CBarsView : public CView {
  DECLARE_DYNCREATE(CBarsView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBarsView, CView)

class CBarsFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CBarsFrame)
 public:
  static bool s_docking;
  static std::function<void(CBarsFrame*)> s_onClose;
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;

  int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(
            this, TBSTYLE_FLAT,
            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
    if (s_docking) {
      m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
      EnableDocking(CBRS_ALIGN_ANY);
      DockControlBar(&m_wndToolBar);
    }
    return 0;
  }
  void OnClose() {
    if (s_onClose) s_onClose(this);
    CFrameWnd::OnClose();
  }
  void OnRed() { g_commands.push_back(ID_TOOL_RED); }
  void OnGreen() { g_commands.push_back(ID_TOOL_GREEN); }
  void OnBlue() { g_commands.push_back(ID_TOOL_BLUE); }
  void OnUpdateGreen(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateBlue(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
bool CBarsFrame::s_docking = false;
std::function<void(CBarsFrame*)> CBarsFrame::s_onClose;
IMPLEMENT_DYNCREATE(CBarsFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CBarsFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_TOOL_RED, OnRed)
ON_COMMAND(ID_TOOL_GREEN, OnGreen)
ON_COMMAND(ID_TOOL_BLUE, OnBlue)
ON_UPDATE_COMMAND_UI(ID_TOOL_GREEN, OnUpdateGreen)
ON_UPDATE_COMMAND_UI(ID_TOOL_BLUE, OnUpdateBlue)
END_MESSAGE_MAP()

class CBarsApp : public CWinApp {
 public:
  CBarsApp() : CWinApp("Bars") {}
};

class FrameBarsTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::InstallVirtualClock();
    quilex::backend::Start();
    quilex::offscreen::ForgetLastClick();
    g_commands.clear();
    app_ = new CBarsApp;
    app_->SetRegistryKey("Quilex Tests");
  }
  void TearDown() override {
    DestroyFrame();
    app_->m_pMainWnd = nullptr;
    delete app_;
    CBarsFrame::s_docking = false;
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  // Not as the main window: its end would post the quit message.
  void DestroyFrame() {
    app_->m_pMainWnd = nullptr;
    if (frame_ && ::IsWindow(frameWnd_)) frame_->DestroyWindow();
    frame_ = nullptr;
    quilex::offscreen::Pump();
  }
  CBarsFrame* MakeFrame(bool docking, CRect rect = CRect(40, 40, 440, 340)) {
    CBarsFrame::s_docking = docking;
    auto* f = new CBarsFrame;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CBarsView);
    EXPECT_TRUE(f->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &ctx));
    app_->m_pMainWnd = f;
    f->ShowWindow(SW_SHOW);
    f->RecalcLayout();
    quilex::offscreen::Pump();
    frame_ = f;
    frameWnd_ = f->m_hWnd;
    return f;
  }
  // A window's rectangle in the client coordinates of the frame.
  static CRect InFrame(CFrameWnd* f, CWnd* w, bool client = false) {
    CRect r;
    if (client) {
      w->GetClientRect(&r);
      w->ClientToScreen(&r);
    } else {
      w->GetWindowRect(&r);
    }
    f->ScreenToClient(&r);
    return r;
  }
  static CPoint ButtonCentre(CToolBar& bar, int index) {
    CRect r;
    bar.GetItemRect(index, &r);
    CPoint p = r.CenterPoint();
    bar.ClientToScreen(&p);
    return p;
  }
  void Idle() {
    app_->OnIdle(0);
    quilex::offscreen::Pump();
  }
  void Advance(int ms) {
    quilex::AdvanceVirtualClock(ms);
    quilex::offscreen::Pump();
  }
  static std::string PaneText(CStatusBar& sb, int pane) {
    char buf[128] = {0};
    sb.SendMessage(SB_GETTEXT, (WPARAM)pane, (LPARAM)buf);
    return buf;
  }
  CBarsApp* app_ = nullptr;
  CBarsFrame* frame_ = nullptr;
  HWND frameWnd_ = nullptr;
};

TEST_F(FrameBarsTest, LayoutGivesTheViewWhatTheBarsLeave) {
  for (bool docking : {false, true}) {
    SCOPED_TRACE(docking ? "docked in a dock bar" : "laid out directly");
    DestroyFrame();
    CBarsFrame* f = MakeFrame(docking);
    CWnd* view = f->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    ASSERT_NE(view, nullptr);
    for (CSize size : {CSize(400, 300), CSize(520, 260)}) {
      f->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
      quilex::offscreen::Pump();
      CRect client;
      f->GetClientRect(&client);
      CRect tb = InFrame(f, &f->m_wndToolBar), sb = InFrame(f, &f->m_wndStatusBar);
      // the toolbar: one row of buttons with its borders, at the top
      const int tbHeight = 22 + f->m_wndToolBar.m_cyTopBorder + f->m_wndToolBar.m_cyBottomBorder +
                           ((f->m_wndToolBar.m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
      EXPECT_EQ(tb.top, 0);
      EXPECT_EQ(tb.left, 0);
      EXPECT_EQ(tb.Height(), tbHeight);
      if (docking) {
        // in its dock bar it is as long as its buttons
        CRect r;
        f->m_wndToolBar.GetItemRect(4, &r);
        EXPECT_LT(tb.Width(), client.Width());
        EXPECT_EQ(f->m_wndToolBar.GetParent(), f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
      } else {
        EXPECT_EQ(tb.Width(), client.Width());
      }
      // the status bar along the bottom, full width
      EXPECT_EQ(sb.bottom, client.bottom);
      EXPECT_EQ(sb.Width(), client.Width());
      EXPECT_GT(sb.Height(), 0);
      // the view's client area is exactly what is left
      EXPECT_EQ(InFrame(f, view, true), CRect(0, tbHeight, client.right, sb.top));
    }
    // hiding the toolbar (View > Toolbar) gives the view its room
    f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_FALSE(f->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(InFrame(f, view, true).top, 0);
    f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_GT(InFrame(f, view, true).top, 0);
  }
}

TEST_F(FrameBarsTest, ToolbarCommandsAndIdleUpdates) {
  CBarsFrame* f = MakeFrame(true);
  CToolBar& tb = f->m_wndToolBar;
  CPoint red = ButtonCentre(tb, 0);
  quilex::offscreen::Click(red.x, red.y);
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_TOOL_RED});

  Idle();
  // a handler disables green, a handler checks blue, yellow has no handler at all
  EXPECT_TRUE(tb.SendMessage(TB_ISBUTTONENABLED, ID_TOOL_RED, 0));
  EXPECT_FALSE(tb.SendMessage(TB_ISBUTTONENABLED, ID_TOOL_GREEN, 0));
  EXPECT_TRUE(tb.SendMessage(TB_ISBUTTONCHECKED, ID_TOOL_BLUE, 0));
  EXPECT_FALSE(tb.SendMessage(TB_ISBUTTONENABLED, ID_TOOL_YELLOW, 0));
  g_commands.clear();
  CPoint green = ButtonCentre(tb, 1);
  quilex::offscreen::Click(green.x, green.y);
  EXPECT_TRUE(g_commands.empty());
  // the greyed button shows none of its green
  CRect gr;
  tb.GetItemRect(1, &gr);
  HDC dc = ::GetDC(tb.m_hWnd);
  bool greenSeen = false;
  for (int y = gr.top; y < gr.bottom; ++y)
    for (int x = gr.left; x < gr.right; ++x)
      if (::GetPixel(dc, x, y) == RGB(0, 150, 0)) greenSeen = true;
  ::ReleaseDC(tb.m_hWnd, dc);
  EXPECT_FALSE(greenSeen);

  // the status bar: "Ready" at the first idle time (and once the mouse has
  // left the toolbar's fly-by help), key indicators follow the keys
  CStatusBar& sb = f->m_wndStatusBar;
  CRect fr;
  f->GetWindowRect(&fr);
  quilex::offscreen::MoveMouse(fr.CenterPoint().x, fr.CenterPoint().y);
  Advance(300);
  EXPECT_EQ(PaneText(sb, 0), "Ready");
  const bool caps = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  EXPECT_EQ(PaneText(sb, 1), caps ? "CAP" : "");
  quilex::offscreen::Press(VK_CAPITAL);
  Idle();
  EXPECT_EQ(PaneText(sb, 1), caps ? "" : "CAP");
  EXPECT_EQ(sb.CommandToIndex(ID_INDICATOR_NUM), 2);
  EXPECT_EQ(sb.GetPaneText(1), caps ? "" : "CAP");
  // the lock is the process's: the tests after this one find it as it was
  quilex::offscreen::Press(VK_CAPITAL);
}

TEST_F(FrameBarsTest, FlyByHelpAndTipsOfButtons) {
  CBarsFrame* f = MakeFrame(true);
  Idle();
  CPoint blue = ButtonCentre(f->m_wndToolBar, 3);
  quilex::offscreen::MoveMouse(blue.x, blue.y);
  EXPECT_EQ(PaneText(f->m_wndStatusBar, 0), "Paints it blue");
  Advance((int)::GetDoubleClickTime() + 20);
  CWnd* tip = CWnd::FindWindow(TOOLTIPS_CLASS, nullptr);
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->IsWindowVisible());
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ASSERT_TRUE(tip->SendMessage(TTM_GETCURRENTTOOL, 0, (LPARAM)&ti));
  EXPECT_EQ(ti.uId, (UINT_PTR)ID_TOOL_BLUE);
  char buf[80] = {0};
  ti.lpszText = buf;
  tip->SendMessage(TTM_GETTEXT, 0, (LPARAM)&ti);
  EXPECT_STREQ(buf, "Blue");
  // a tip longer than the notification's buffer is cut in whole characters
  NMTTDISPINFO di{};
  di.hdr.hwndFrom = tip->m_hWnd;
  di.hdr.idFrom = ID_TOOL_YELLOW;
  di.hdr.code = TTN_NEEDTEXT;
  f->SendMessage(WM_NOTIFY, ID_TOOL_YELLOW, (LPARAM)&di);
  std::string yellow = "Mal ";
  for (int i = 0; i < 37; ++i) yellow += "\xC3\xA4";
  EXPECT_EQ(std::string(di.lpszText), yellow);
  // off the bar: the tip goes and the idle text comes back
  CRect fr;
  f->GetWindowRect(&fr);
  quilex::offscreen::MoveMouse(fr.CenterPoint().x, fr.CenterPoint().y);
  Advance(300);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(PaneText(f->m_wndStatusBar, 0), "Ready");
  // a program's own message text
  f->SetMessageText("Working");
  EXPECT_EQ(PaneText(f->m_wndStatusBar, 0), "Working");
}

// The close that comes while a bar is dragged, the desktop's (posted) or
// typed (Alt+F4 where no window manager takes it), waits until the drag has
// ended: the bar lands where it was dropped, then the frame closes.
TEST_F(FrameBarsTest, TheDesktopsCloseDuringABarsDragWaitsUntilTheDragHasEnded) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "Alt+F4 typed" : "the desktop's close");
    CBarsFrame* f = MakeFrame(true);
    app_->m_pMainWnd = nullptr;  // its end posts no quit
    CRect tbr;
    f->m_wndToolBar.GetWindowRect(&tbr);
    const CPoint grip(tbr.left + 4, tbr.top + tbr.Height() / 2);
    const CPoint to(grip.x + 60, grip.y + 120);
    const HWND fw = f->m_hWnd;
    int closes = 0;
    bool floatedAtTheClose = false;
    CBarsFrame::s_onClose = [&](CBarsFrame* frame) {
      ++closes;
      floatedAtTheClose = frame->m_wndToolBar.IsFloating();
    };
    std::vector<Event> script{{Event::Down, grip.x, grip.y}, {Event::Move, grip.x + 20, grip.y + 40}};
    if (typed)
      for (auto [kind, vk] : {std::pair{Event::KeyDown, VK_MENU},
                              {Event::KeyDown, VK_F4},
                              {Event::KeyUp, VK_F4},
                              {Event::KeyUp, VK_MENU}})
        script.push_back(Event{kind, 0, 0, quilex::offscreen::Button::Left, (UINT)vk});
    else
      script.push_back(Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0,
                             [fw] { ::PostMessage(fw, WM_SYSCOMMAND, SC_CLOSE, 0); }});
    script.push_back({Event::Move, to.x, to.y});
    script.push_back({Event::Up, to.x, to.y});
    quilex::offscreen::Play(script);
    CBarsFrame::s_onClose = nullptr;
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(floatedAtTheClose) << "the drag ended before the close";
    EXPECT_FALSE(::IsWindow(fw));
    frame_ = nullptr;
  }
}

TEST_F(FrameBarsTest, DraggedByItsGripperTheBarFloatsAndDocksBack) {
  CBarsFrame* f = MakeFrame(true);
  CToolBar& tb = f->m_wndToolBar;
  CWnd* view = f->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
  CRect tbr;
  tb.GetWindowRect(&tbr);
  const CPoint grip(tbr.left + 4, tbr.top + tbr.Height() / 2);
  CRect client;
  f->GetClientRect(&client);
  f->ClientToScreen(&client);
  const CPoint left(client.left + 2, client.top + 100);
  // Ctrl held: no docking, even dropped on the left edge (where it docks without, below)
  quilex::offscreen::Play({{Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL},
                           {Event::Down, grip.x, grip.y},
                           {Event::Move, grip.x + 40, grip.y + 80},
                           {Event::Move, left.x, left.y},
                           {Event::Up, left.x, left.y},
                           {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL}});
  ASSERT_TRUE(tb.IsFloating());
  CWnd* mini = CWnd::FromHandle(::GetAncestor(tb.m_hWnd, GA_ROOT));
  ASSERT_NE(mini, f);
  EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
  EXPECT_TRUE(mini->IsWindowVisible());
  EXPECT_EQ(InFrame(f, view, true).top, 0);  // the top dock bar is empty now
  // the floating frame fits the bar, with the bar's title
  CRect mr;
  mini->GetWindowRect(&mr);
  EXPECT_GT(mr.Width(), 4 * 23);
  // commands from the floating bar reach the frame
  g_commands.clear();
  CPoint red = ButtonCentre(tb, 0);
  quilex::offscreen::Click(red.x, red.y);
  EXPECT_EQ(g_commands, std::vector<UINT>{ID_TOOL_RED});

  // a double click on its caption docks it back where it was
  CRect mc;
  mini->GetClientRect(&mc);
  mini->ClientToScreen(&mc);
  const CPoint caption(mr.left + 10, (mr.top + mc.top) / 2);
  ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
  HWND miniWnd = mini->m_hWnd;
  quilex::offscreen::Click(caption.x, caption.y);
  quilex::offscreen::Click(caption.x, caption.y);
  EXPECT_FALSE(tb.IsFloating());
  EXPECT_EQ(tb.GetParent(), f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_FALSE(::IsWindow(miniWnd));
  EXPECT_GT(InFrame(f, view, true).top, 0);

  // dragged without Ctrl to the left edge it docks there, vertically
  tb.GetWindowRect(&tbr);
  const CPoint grip2(tbr.left + 4, tbr.top + tbr.Height() / 2);
  quilex::offscreen::Play(
      {{Event::Down, grip2.x, grip2.y}, {Event::Move, left.x, left.y}, {Event::Up, left.x, left.y}});
  EXPECT_EQ(tb.GetParent(), f->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
  CRect vr;
  tb.GetWindowRect(&vr);
  EXPECT_GT(vr.Height(), vr.Width());
  EXPECT_GT(InFrame(f, view, true).left, 0);
}

// A floating dynamic toolbar sized narrower by its frame's right border
// wraps its buttons into more rows; the frame follows.
TEST_F(FrameBarsTest, FloatingToolbarWrapsWhenItsFrameIsSized) {
  CBarsFrame* f = MakeFrame(true);
  CToolBar& tb = f->m_wndToolBar;
  f->FloatControlBar(&tb, CPoint(300, 300));
  ASSERT_TRUE(tb.IsFloating());
  CWnd* mini = CWnd::FromHandle(::GetAncestor(tb.m_hWnd, GA_ROOT));
  CRect before;
  mini->GetWindowRect(&before);
  EXPECT_EQ(tb.SendMessage(TB_GETROWS, 0, 0), 1);
  const CPoint border(before.right - 2, before.CenterPoint().y);
  ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(border.x, border.y)), HTRIGHT);
  quilex::offscreen::Play({{Event::Down, border.x, border.y},
                           {Event::Move, border.x - 30, border.y},
                           {Event::Move, border.x - 60, border.y},
                           {Event::Up, border.x - 60, border.y}});
  CRect after;
  mini->GetWindowRect(&after);
  EXPECT_GE(tb.SendMessage(TB_GETROWS, 0, 0), 2);
  EXPECT_LT(after.Width(), before.Width());
  EXPECT_GT(after.Height(), before.Height());
  EXPECT_EQ(after.left, before.left);  // the left side stays
  EXPECT_NE(tb.m_nMRUWidth, 32767u);   // the width is remembered for the next float
}

TEST_F(FrameBarsTest, BarStateRoundTripsThroughTheProfile) {
  CBarsFrame* f = MakeFrame(true);
  f->FloatControlBar(&f->m_wndToolBar, CPoint(300, 200));
  f->ShowControlBar(&f->m_wndStatusBar, FALSE, FALSE);
  ASSERT_TRUE(f->m_wndToolBar.IsFloating());
  f->SaveBarState("BarState");
  // the values of the profile
  // the status bar, the toolbar, the top dock bar that keeps the toolbar's
  // place, the floating dock bar (the empty dock bars write nothing)
  EXPECT_EQ(app_->GetProfileInt("BarState-Summary", "Bars", -1), 4u);
  EXPECT_EQ((int)app_->GetProfileInt("BarState-Summary", "ScreenCX", 0), ::GetSystemMetrics(SM_CXSCREEN));
  int floatingSection = -1, statusSection = -1, topSection = -1;
  for (int i = 0; i < 4; ++i) {
    CString s;
    s.Format("BarState-Bar%d", i);
    const UINT id = app_->GetProfileInt(s, "BarID", 0);
    if (id == AFX_IDW_DOCKBAR_FLOAT) floatingSection = i;
    if (id == AFX_IDW_STATUS_BAR) statusSection = i;
    if (id == AFX_IDW_DOCKBAR_TOP) topSection = i;
  }
  ASSERT_GE(floatingSection, 0);
  ASSERT_GE(statusSection, 0);
  ASSERT_GE(topSection, 0);
  CString fs, ss, ts;
  fs.Format("BarState-Bar%d", floatingSection);
  ss.Format("BarState-Bar%d", statusSection);
  ts.Format("BarState-Bar%d", topSection);
  EXPECT_EQ(app_->GetProfileInt(ts, "Bar#1", 0), (UINT)AFX_IDW_TOOLBAR + 0x10000);
  EXPECT_EQ(app_->GetProfileInt(fs, "Floating", 0), 1u);
  EXPECT_EQ(app_->GetProfileInt(fs, "XPos", 0), 300u);
  EXPECT_EQ(app_->GetProfileInt(fs, "Bar#1", 0), (UINT)AFX_IDW_TOOLBAR);
  EXPECT_EQ(app_->GetProfileInt(ss, "Visible", 1), 0u);
  EXPECT_EQ(app_->GetProfileInt(ss, "Floating", 7), 7u);  // written only when floating

  // a new frame takes the layout back
  DestroyFrame();
  CBarsFrame* g = MakeFrame(true);
  g->LoadBarState("BarState");
  quilex::offscreen::Pump();
  ASSERT_TRUE(g->m_wndToolBar.IsFloating());
  CRect mr;
  ::GetWindowRect(::GetAncestor(g->m_wndToolBar.m_hWnd, GA_ROOT), &mr);
  EXPECT_EQ(mr.TopLeft(), CPoint(300, 200));
  EXPECT_FALSE(g->m_wndStatusBar.IsWindowVisible());
  // and docks back to the top, where its place was kept
  g->m_wndToolBar.m_pDockContext->ToggleDocking();
  EXPECT_EQ(g->m_wndToolBar.GetParent(), g->GetControlBar(AFX_IDW_DOCKBAR_TOP));
}

// A layout saved onto a full disk (with more or less room left) or into a
// store that may not be written is the new layout whole or the one saved
// before, never a mixture; a layout that is not saved is told in a message
// box.
TEST_F(FrameBarsTest, ALayoutSavedOntoAFullDiskIsWholeOrTheOldOne) {
  const std::string key = "Software\\Quilex Tests\\Bars";
  auto layoutB = [&] {
    frame_->FloatControlBar(&frame_->m_wndToolBar, CPoint(300, 200));
    frame_->ShowControlBar(&frame_->m_wndStatusBar, FALSE, FALSE);
  };
  quilex::dialogs::MessageBoxAnswerer boxes;
  quilex::testing::StoreSaver saver;
  saver.store = quilex::RegistryStorePath();
  saver.text = [&] { return quilex::testing::StoreText(key, "Disk-"); };
  saver.save = [&] {
    const size_t told = boxes.Count();
    frame_->SaveBarState("Disk");
    return boxes.Count() == told;  // SaveBarState answers nothing else
  };
  saver.told = [&] { return boxes.Count(); };
  saver.reset = [&] {
    DestroyFrame();
    MakeFrame(true);
    for (int i = 0; i < 8; ++i) app_->WriteProfileString(CString("Disk-Bar") + char('0' + i), nullptr, nullptr);
    frame_->SaveBarState("Disk");
    layoutB();
  };
  MakeFrame(true);
  frame_->SaveBarState("Disk");  // layout A: the toolbar docked at the top
  saver.before = saver.text();
  layoutB();
  frame_->SaveBarState("Other");  // layout B, under another name
  saver.after = quilex::testing::StoreText(key, "Other-");
  ASSERT_NE(saver.before, saver.after);
  EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
  for (const auto& box : boxes.Log()) EXPECT_EQ(box.call.text.rfind("The bar layout could not be saved.\n", 0), 0u);
}

// A toolbar floated where no monitor is now (its monitor gone, a damaged
// position) or with its caption out of reach comes back in the work area of
// the nearest monitor; one whose caption the monitors still show stays where
// it was.
TEST_F(FrameBarsTest, FloatingToolbarSavedWhereNoMonitorIsComesBackOnTheScreen) {
  const quilex::user::MonitorArea first{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea second{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  quilex::user::SetScreenSize(2304, 1024);
  const struct {
    const char* name;
    CPoint saved;  // where it floated, on both monitors
    std::vector<quilex::user::MonitorArea> now;
    bool stays;
  } cases[] = {
      {"on a monitor still there", {1500, 300}, {first, second}, true},
      {"on the monitor that has gone", {1500, 300}, {first}, false},
      {"at a damaged position", {-30000, -30000}, {first, second}, false},
      {"with its caption above the screen", {300, -12}, {first, second}, false},
      {"with its caption past the right edge of the screens", {2290, 300}, {first, second}, false},
      {"across both monitors", {1000, 300}, {first, second}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetMonitors({first, second});
    CBarsFrame* f = MakeFrame(true);
    f->FloatControlBar(&f->m_wndToolBar, CPoint(1500, 300));
    f->SaveBarState("Gone");
    for (int i = 0; i < 4; ++i) {
      CString s;
      s.Format("Gone-Bar%d", i);
      if (app_->GetProfileInt(s, "BarID", 0) != AFX_IDW_DOCKBAR_FLOAT) continue;
      app_->WriteProfileInt(s, "XPos", c.saved.x);
      app_->WriteProfileInt(s, "YPos", c.saved.y);
    }
    DestroyFrame();
    quilex::user::SetMonitors(c.now);
    CBarsFrame* g = MakeFrame(true);
    g->LoadBarState("Gone");
    quilex::offscreen::Pump();
    ASSERT_TRUE(g->m_wndToolBar.IsFloating());
    CRect r;
    ::GetWindowRect(::GetAncestor(g->m_wndToolBar.m_hWnd, GA_ROOT), &r);
    if (c.stays) {
      EXPECT_EQ(r.TopLeft(), c.saved);
    } else {
      const CRect work = c.now.size() == 1 || c.saved.x < 1024 ? first.work : second.work;
      EXPECT_TRUE(work.PtInRect(r.TopLeft()) && r.right <= work.right && r.bottom <= work.bottom)
          << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    DestroyFrame();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A toolbar docked when its layout was saved, whose last floating place was
// on a monitor that has gone since, floats on a monitor when the user floats
// it again (a double click on its gripper), not at the old place off every
// monitor.
TEST_F(FrameBarsTest, ADockedToolbarWhoseFloatingPlaceHasGoneFloatsOnAMonitor) {
  const quilex::user::MonitorArea first{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea second{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  quilex::user::SetScreenSize(2304, 1024);
  quilex::user::SetMonitors({first, second});
  CBarsFrame* f = MakeFrame(true);
  f->FloatControlBar(&f->m_wndToolBar, CPoint(1500, 300));
  ASSERT_TRUE(f->m_wndToolBar.m_pDockContext);
  f->m_wndToolBar.m_pDockContext->ToggleDocking();  // docked again
  ASSERT_FALSE(f->m_wndToolBar.IsFloating());
  f->SaveBarState("Gone");
  DestroyFrame();
  quilex::user::SetMonitors({first});
  CBarsFrame* g = MakeFrame(true);
  g->LoadBarState("Gone");
  quilex::offscreen::Pump();
  ASSERT_FALSE(g->m_wndToolBar.IsFloating());
  g->m_wndToolBar.m_pDockContext->ToggleDocking();
  ASSERT_TRUE(g->m_wndToolBar.IsFloating());
  CRect r;
  ::GetWindowRect(::GetAncestor(g->m_wndToolBar.m_hWnd, GA_ROOT), &r);
  EXPECT_TRUE(CRect(first.work).PtInRect(r.TopLeft()) && r.right <= first.work.right && r.bottom <= first.work.bottom)
      << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  DestroyFrame();
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// Seeded walks of what a user does with a toolbar on a desktop of several
// monitors whose monitors go and come back, while the program runs and
// between restarts: floated by the program, by a drag of its caption or by a
// double click, sized by a border across the monitors, hidden and shown
// again (at once or at the next layout), docked.  After every step a
// floating toolbar the user sees floats in a shown frame whose caption's
// buttons lie on a monitor's work area; a frame the user may size lies on
// the work areas or is no larger than that work area.
TEST_F(FrameBarsTest, AToolbarLandsWithinReachOnTheMonitorsThereAre) {
  for (unsigned seed = 1; seed <= 4 && !HasFailure(); ++seed) {
    std::mt19937 rng{seed};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    quilex::testing::ChangingDesktop desktop(rng);
    CBarsFrame* f = MakeFrame(true);
    std::string walk;
    for (int step = 0; step < 25 && !HasFailure(); ++step) {
      CToolBar& bar = f->m_wndToolBar;
      std::string what;
      switch (pick(8)) {
        case 0: {
          const POINT at = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what = "float at " + std::to_string(at.x) + "," + std::to_string(at.y);
          f->FloatControlBar(&bar, at);
          break;
        }
        case 7: {
          // its floating frame sized by a border, across the monitors
          const LRESULT border = pick(2) ? HTRIGHT : HTBOTTOM;
          const POINT to = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what =
              "size by border " + std::to_string(border) + " to " + std::to_string(to.x) + "," + std::to_string(to.y);
          if (bar.IsFloating() && bar.IsVisible())
            quilex::testing::DragByPart(bar.GetParentOwner()->m_hWnd, border, to);
          break;
        }
        case 1: {
          // by its floating frame's caption, Ctrl held so that it does not dock
          const POINT to = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what = "drag to " + std::to_string(to.x) + "," + std::to_string(to.y);
          if (bar.IsFloating() && bar.IsVisible())
            quilex::testing::DragByCaption(bar.GetParentOwner()->m_hWnd, to, true);
          break;
        }
        case 2:
          what = "double click";
          if (bar.IsVisible()) bar.m_pDockContext->ToggleDocking();
          break;
        case 3:
          what = "hide";
          f->ShowControlBar(&bar, FALSE, FALSE);
          break;
        case 4: {
          const bool delay = pick(2) != 0;
          what = std::string("show") + (delay ? " at the next layout" : "");
          f->ShowControlBar(&bar, TRUE, delay);
          break;
        }
        case 5: what = desktop.WhileRunning(); break;
        default: {
          f->SaveBarState("Reach");
          DestroyFrame();
          what = desktop.BetweenRestarts();
          f = MakeFrame(true);
          f->LoadBarState("Reach");
          break;
        }
      }
      f->RecalcLayout();
      Idle();
      quilex::offscreen::Pump();
      walk += "\n  " + what;
      if (f->m_wndToolBar.IsFloating() && f->m_wndToolBar.IsVisible()) {
        const HWND mini = f->m_wndToolBar.GetParentOwner()->m_hWnd;
        EXPECT_TRUE(::IsWindowVisible(mini)) << "its frame is hidden; seed " << seed << walk;
        EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(mini, desktop.Now()))
            << "seed " << seed << ", " << quilex::testing::Describe(desktop.Full()) << walk;
        if (::GetWindowLong(mini, GWL_STYLE) & WS_THICKFRAME)
          EXPECT_TRUE(quilex::testing::NoLargerThanItsWorkArea(mini, desktop.Now())) << "seed " << seed << walk;
      }
    }
    DestroyFrame();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// Whether the frame's toolbar floats where a monitor shows it.
testing::AssertionResult FloatsOnAMonitor(CBarsFrame* f) {
  quilex::offscreen::Pump();
  if (!f->m_wndToolBar.IsFloating()) return testing::AssertionFailure() << "the toolbar is docked";
  CRect r;
  ::GetWindowRect(::GetAncestor(f->m_wndToolBar.m_hWnd, GA_ROOT), &r);
  if (::MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

// A saved position is cut back to screen coordinates also beside the mark of
// a bar at the start of its row (-1): the floating frame comes back on the
// screen, and nothing on the way overflows.
TEST_F(FrameBarsTest, AnExtremePositionBesideTheStartOfRowMarkIsCutBack) {
  const CPoint cases[] = {{-1, INT_MAX}, {-1, -INT_MAX}, {INT_MAX, -1}, {-INT_MAX, -1}};
  for (const CPoint& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    CBarsFrame* f = MakeFrame(true);
    f->FloatControlBar(&f->m_wndToolBar, CPoint(300, 200));
    f->SaveBarState("Edge");
    for (int i = 0; i < 8; ++i) {
      CString s;
      s.Format("Edge-Bar%d", i);
      if (app_->GetProfileInt(s, "BarID", 0) == 0) continue;
      app_->WriteProfileInt(s, "XPos", c.x);
      app_->WriteProfileInt(s, "YPos", c.y);
    }
    DestroyFrame();
    CDockState state;
    state.LoadState("Edge");
    for (const CControlBarInfo* info : state.m_arrBarInfo) {
      EXPECT_TRUE(info->m_pointPos.x >= -32768 && info->m_pointPos.x <= 32767) << info->m_pointPos.x;
      EXPECT_TRUE(info->m_pointPos.y >= -32768 && info->m_pointPos.y <= 32767) << info->m_pointPos.y;
    }
    CBarsFrame* g = MakeFrame(true);
    g->LoadBarState("Edge");
    EXPECT_TRUE(FloatsOnAMonitor(g));
    DestroyFrame();
  }
}

TEST_F(FrameBarsTest, DamagedBarStateLoadsWhatMakesSense) {
  CBarsFrame* f = MakeFrame(true);
  // a count far beyond the sections, the toolbar named by two dock bars and
  // twice in one, ids of no bar, a remembered dock bar that is the status bar
  app_->WriteProfileInt("Bad-Summary", "Bars", 100000000);
  const struct {
    const char* section;
    const char* entry;
    int value;
  } values[] = {
      {"Bad-Bar0", "BarID", AFX_IDW_DOCKBAR_LEFT},
      {"Bad-Bar0", "Bars", 4},
      {"Bad-Bar0", "Bar#0", 0},
      {"Bad-Bar0", "Bar#1", AFX_IDW_TOOLBAR},
      {"Bad-Bar0", "Bar#2", 4242},
      {"Bad-Bar0", "Bar#3", AFX_IDW_TOOLBAR},
      {"Bad-Bar1", "BarID", AFX_IDW_DOCKBAR_TOP},
      {"Bad-Bar1", "Bars", 2},
      {"Bad-Bar1", "Bar#0", 0},
      {"Bad-Bar1", "Bar#1", AFX_IDW_TOOLBAR},
      {"Bad-Bar2", "BarID", AFX_IDW_TOOLBAR},
      {"Bad-Bar2", "Docking", 1},
      {"Bad-Bar2", "MRUDockID", AFX_IDW_STATUS_BAR},
  };
  for (const auto& v : values) app_->WriteProfileInt(v.section, v.entry, v.value);
  CDockState state;
  state.LoadState("Bad");
  EXPECT_EQ(state.m_arrBarInfo.size(), 3u);
  f->SetDockState(state);
  quilex::offscreen::Pump();
  auto* left = static_cast<CDockBar*>(f->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
  auto* top = static_cast<CDockBar*>(f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(f->m_wndToolBar.GetParent(), left);
  EXPECT_EQ(left->GetDockedCount(), 1);
  EXPECT_EQ(top->GetDockedCount(), 0);
  EXPECT_EQ(f->m_wndToolBar.m_pDockContext->m_uMRUDockID, 0u);
  // the bar floats and, with no dock bar remembered, docks on its first side
  f->m_wndToolBar.m_pDockContext->ToggleDocking();
  ASSERT_TRUE(f->m_wndToolBar.IsFloating());
  f->m_wndToolBar.m_pDockContext->ToggleDocking();
  EXPECT_FALSE(f->m_wndToolBar.IsFloating());
}

TEST_F(FrameBarsTest, DialogBarTakesItsTemplatesSizeAndControls) {
  CBarsFrame* f = MakeFrame(false);
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(f, IDD_BAR, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  f->RecalcLayout();
  const LONG units = GetDialogBaseUnits();
  const int height = MulDiv(20, HIWORD(units), 8);
  EXPECT_EQ(bar.m_sizeDefault.cy, height);
  EXPECT_NE(bar.GetDlgItem(IDC_BAR_EDIT), nullptr);
  CRect br = InFrame(f, &bar);
  EXPECT_EQ(br.Height(), height);
  CWnd* view = f->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
  CRect tb = InFrame(f, &f->m_wndToolBar);
  EXPECT_EQ(InFrame(f, view, true).top, tb.Height() + height);
  EXPECT_EQ(f->GetControlBar(AFX_IDW_DIALOGBAR), &bar);
}

// Positions in a damaged archive are cut back to screen coordinates as the
// profile form's are: the layout comes back with its floating frame on the
// screen, and nothing on the way overflows.
TEST_F(FrameBarsTest, DockStateArchiveCutsBackDamagedPositions) {
  for (int v : {INT_MAX, -INT_MAX}) {
    SCOPED_TRACE(v);
    CBarsFrame* f = MakeFrame(true);
    f->FloatControlBar(&f->m_wndToolBar, CPoint(200, 150));
    CDockState state;
    f->GetDockState(state);
    for (CControlBarInfo* info : state.m_arrBarInfo) {
      info->m_pointPos = CPoint(v, v);
      info->m_rectMRUDockPos = CRect(v, v, v, v);
      info->m_ptMRUFloatPos = CPoint(v, v);
    }
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      state.Serialize(ar);
    }
    DestroyFrame();
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CDockState back;
    back.Serialize(ar);
    auto inside = [](LONG c) { return c >= -32768 && c <= 32767; };
    for (const CControlBarInfo* info : back.m_arrBarInfo) {
      const CRect& r = info->m_rectMRUDockPos;
      EXPECT_TRUE(inside(info->m_pointPos.x) && inside(info->m_pointPos.y)) << info->m_nBarID;
      EXPECT_TRUE(inside(info->m_ptMRUFloatPos.x) && inside(info->m_ptMRUFloatPos.y)) << info->m_nBarID;
      EXPECT_TRUE(inside(r.left) && inside(r.top) && inside(r.right) && inside(r.bottom)) << info->m_nBarID;
    }
    CBarsFrame* g = MakeFrame(true);
    g->SetDockState(back);
    EXPECT_TRUE(FloatsOnAMonitor(g));
    DestroyFrame();
  }
}

// The archive form: what is stored reads back; cut or swollen bytes give an
// archive error and no layout.
TEST_F(FrameBarsTest, DockStateArchiveReadsBackAndRefusesBadBytes) {
  CBarsFrame* f = MakeFrame(true);
  f->FloatControlBar(&f->m_wndToolBar, CPoint(200, 150));
  CDockState state;
  f->GetDockState(state);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    state.Serialize(ar);
  }
  const UINT length = (UINT)file.GetLength();
  std::vector<BYTE> bytes(length);
  file.SeekToBegin();
  file.Read(bytes.data(), length);
  {
    CMemFile in(bytes.data(), length);
    CArchive ar(&in, CArchive::load);
    CDockState back;
    back.Serialize(ar);
    ASSERT_EQ(back.m_arrBarInfo.size(), state.m_arrBarInfo.size());
    for (size_t i = 0; i < state.m_arrBarInfo.size(); ++i) {
      EXPECT_EQ(back.m_arrBarInfo[i]->m_nBarID, state.m_arrBarInfo[i]->m_nBarID);
      EXPECT_EQ(back.m_arrBarInfo[i]->m_arrBarID, state.m_arrBarInfo[i]->m_arrBarID);
      EXPECT_EQ(back.m_arrBarInfo[i]->m_pointPos, state.m_arrBarInfo[i]->m_pointPos);
    }
  }
  // cut short
  for (UINT cut : {length - 1, length / 2, 5u}) {
    CMemFile in(bytes.data(), cut);
    CArchive ar(&in, CArchive::load);
    CDockState back;
    bool refused = false;
    try {
      back.Serialize(ar);
    } catch (CArchiveException* e) {
      refused = true;
      e->Delete();
    }
    EXPECT_TRUE(refused) << cut;
  }
  // a dock bar that claims more ids than any layout holds
  std::vector<BYTE> swollen = {
      2,    0,    0,    0, 0, 5, 0,    0,    0,    4,    0,    0,    1,    0,  // version, screen, one record
      0x1B, 0xE8, 0,    0, 1, 0, 1,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0x7F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  CMemFile in(swollen.data(), (UINT)swollen.size());
  CArchive ar(&in, CArchive::load);
  CDockState back;
  bool refused = false;
  try {
    back.Serialize(ar);
  } catch (CArchiveException* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused);
}

// The picture of a frame with a docked flat toolbar (gripper, a disabled
// and a checked button) and the status bar, against tests/ref/bars_frame.png.
TEST_F(FrameBarsTest, FramePictureMatchesTheReference) {
  CBarsFrame* f = MakeFrame(true, CRect(0, 0, 360, 200));
  Idle();
  CRect fr;
  f->GetWindowRect(&fr);
  quilex::offscreen::MoveMouse(fr.right + 50, fr.bottom + 50);
  Advance(300);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(f->m_hWnd, std::string(QUILEX_BARS_REF_DIR) + "/bars_frame.png"));
}

}  // namespace
