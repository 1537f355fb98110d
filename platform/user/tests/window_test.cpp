// Windows as objects: the order of creation and destruction messages,
// geometry, z-order, deferred positions, placement, properties and hit tests.
#include <platform/clock.h>
#include <platform/testing/monitors.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

class WindowTest : public quilex::testing::SessionTest {};

struct Log {
  std::vector<std::string> lines;
};
Log* g_log = nullptr;

const char* Name(UINT m) {
  switch (m) {
    case WM_GETMINMAXINFO: return "GETMINMAXINFO";
    case WM_NCCREATE: return "NCCREATE";
    case WM_NCCALCSIZE: return "NCCALCSIZE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_PARENTNOTIFY: return "PARENTNOTIFY";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_WINDOWPOSCHANGING: return "POSCHANGING";
    case WM_WINDOWPOSCHANGED: return "POSCHANGED";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
  }
  return nullptr;
}

LRESULT CALLBACK LogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_log) {
    if (const char* n = Name(msg)) {
      char text[64] = "";
      GetWindowText(h, text, sizeof text);
      g_log->lines.push_back(std::string(text) + ":" + n);
    }
  }
  return DefWindowProc(h, msg, wp, lp);
}

void Register(const char* cls, WNDPROC proc = LogProc, UINT style = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
}

TEST_F(WindowTest, CreationAndDestructionMessagesArriveInOrder) {
  Register("Logged");
  HWND top = CreateWindowEx(0, "Logged", "top", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  Log log;
  g_log = &log;
  HWND child =
      CreateWindowEx(0, "Logged", "child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, (HMENU)7, nullptr, nullptr);
  HWND grand =
      CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Logged", "grand", WS_CHILD, 1, 1, 5, 5, child, (HMENU)8, nullptr, nullptr);
  ASSERT_NE(grand, nullptr);
  std::vector<std::string> created = {"child:NCCREATE",   "child:NCCALCSIZE", "child:CREATE",     "child:SIZE",
                                      "child:MOVE",       "top:PARENTNOTIFY", "child:SHOWWINDOW", "child:POSCHANGING",
                                      "child:POSCHANGED", "grand:NCCREATE",   "grand:NCCALCSIZE", "grand:CREATE",
                                      "grand:SIZE",       "grand:MOVE"};
  EXPECT_EQ(log.lines, created);
  log.lines.clear();
  EXPECT_TRUE(DestroyWindow(child));
  std::vector<std::string> destroyed = {"top:PARENTNOTIFY", "child:POSCHANGING", "child:POSCHANGED", "child:DESTROY",
                                        "grand:DESTROY",    "grand:NCDESTROY",   "child:NCDESTROY"};
  EXPECT_EQ(log.lines, destroyed);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grand));
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
  g_log = nullptr;
  DestroyWindow(top);
}

int g_createAnswer = 0;
LRESULT CALLBACK RefuseProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE && g_createAnswer == 1) return FALSE;
  if (msg == WM_CREATE && g_createAnswer == 2) return -1;
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  Register("Refuses", RefuseProc);
  for (int answer : {1, 2}) {
    g_createAnswer = answer;
    HWND h = CreateWindowEx(0, "Refuses", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(h, nullptr) << answer;
    EXPECT_EQ(GetTopWindow(nullptr), nullptr) << answer;
  }
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(CreateWindowEx(0, "Refuses", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, GeometryAndCoordinates) {
  Register("Geo");
  HWND top = CreateWindowEx(WS_EX_CLIENTEDGE, "Geo", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 100, 50, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  RECT wr, cr;
  GetWindowRect(top, &wr);
  GetClientRect(top, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.bottom, 250);
  // frame 4 + edge 2 on each side, caption 19 on top, scroll bar 16 on the right
  EXPECT_EQ(cr.right, 300 - 12 - 16);
  EXPECT_EQ(cr.bottom, 200 - 12 - 19);
  RECT adj = {0, 0, cr.right, cr.bottom};
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(adj.right - adj.left + 16, 300);

  HWND child =
      CreateWindowEx(0, "Geo", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 30, 40, top, (HMENU)3, nullptr, nullptr);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 100 + 6 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 6 + 19 + 20 + 1);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  POINT q{1, 1};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 12);
  EXPECT_EQ(q.y, 22);
  EXPECT_EQ(GetDlgItem(top, 3), child);
  EXPECT_EQ(GetDlgCtrlID(child), 3);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_TRUE(IsChild(top, child));

  // negative sizes are taken as empty
  EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 0, -5, -7, SWP_NOZORDER));
  GetClientRect(child, &cr);
  EXPECT_EQ(cr.right, 0);
  EXPECT_EQ(cr.bottom, 0);

  // hit tests and the window under a point
  ShowWindow(top, SW_SHOWNA);
  MoveWindow(child, 10, 20, 30, 40, TRUE);
  POINT inChild{100 + 6 + 15, 50 + 25 + 25};
  EXPECT_EQ(WindowFromPoint(inChild), child);
  POINT inCaption{200, 55 + 6};
  EXPECT_EQ(WindowFromPoint(inCaption), top);
  EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(inCaption.x, inCaption.y)), HTCAPTION);
  EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(101, 150)), HTLEFT);
  EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(399, 249)), HTBOTTOMRIGHT);
  EnableWindow(child, FALSE);
  EXPECT_EQ(WindowFromPoint(inChild), top);
  DestroyWindow(top);
}

std::vector<std::pair<UINT, LPARAM>>* g_sizes = nullptr;
LRESULT CALLBACK SizeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_sizes && (msg == WM_SIZE || msg == WM_MOVE)) g_sizes->push_back({msg, lp});
  if (msg == WM_WINDOWPOSCHANGING) {
    auto* pos = (WINDOWPOS*)lp;
    if (!(pos->flags & SWP_NOSIZE) && pos->cx > 500) pos->cx = 500;  // a handler may change the request
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, SetWindowPosFlagsZOrderAndDeferredBatches) {
  Register("Sized", SizeProc);
  HWND parent = CreateWindowEx(0, "Sized", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  HWND a = CreateWindowEx(0, "Sized", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)1, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "Sized", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)2, nullptr, nullptr);
  HWND c = CreateWindowEx(0, "Sized", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)3, nullptr, nullptr);
  // children stack in creation order, first on top
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), c);
  SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(c, GW_HWNDLAST), a);

  std::vector<std::pair<UINT, LPARAM>> sizes;
  g_sizes = &sizes;
  SetWindowPos(a, nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(sizes, (std::vector<std::pair<UINT, LPARAM>>{{WM_MOVE, MAKELPARAM(3, 4)}}));
  sizes.clear();
  SetWindowPos(a, nullptr, 0, 0, 20, 30, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(sizes, (std::vector<std::pair<UINT, LPARAM>>{{WM_SIZE, MAKELPARAM(20, 30)}}));
  sizes.clear();
  SetWindowPos(a, nullptr, 3, 4, 20, 30, SWP_NOZORDER);  // nothing changes: neither message
  EXPECT_TRUE(sizes.empty());
  SetWindowPos(a, nullptr, 0, 0, 900, 30, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 500);
  g_sizes = nullptr;

  // a batch applies every entry; a later entry for the same window merges
  HDWP dwp = BeginDeferWindowPos(2);
  dwp = DeferWindowPos(dwp, b, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dwp = DeferWindowPos(dwp, c, nullptr, 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER);
  dwp = DeferWindowPos(dwp, b, nullptr, 0, 0, 11, 12, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_NE(dwp, nullptr);
  EXPECT_TRUE(EndDeferWindowPos(dwp));
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 11);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.bottom - r.top, 70);
  // a batch naming a dead window fails and frees itself
  dwp = BeginDeferWindowPos(1);
  EXPECT_EQ(DeferWindowPos(dwp, HwndFromValue(0x10005), nullptr, 0, 0, 1, 1, 0), nullptr);
  DestroyWindow(parent);
}

// A window placed from saved values (another screen, a monitor gone, a
// damaged value) ends up with its caption and the caption's buttons on a
// monitor's work area, shrunk to it where it is larger, on the monitor that
// holds most of it; a window whose caption is within reach stays where it
// was, also across two monitors.
TEST_F(WindowTest, PlacementKeepsTheCaptionWithinReach) {
  const quilex::user::MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea right{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  struct Case {
    const char* name;
    std::vector<quilex::user::MonitorArea> monitors;
    RECT saved, placed;
  } cases[] = {
      {"on the second monitor", {small, right}, {1150, 100, 1750, 500}, {1150, 100, 1750, 500}},
      {"across both monitors", {small, right}, {900, 100, 1300, 400}, {900, 100, 1300, 400}},
      {"its caption where one monitor ends", {small, right}, {900, 800, 1300, 1000}, {1024, 800, 1424, 1000}},
      {"its monitor gone", {small}, {1150, 100, 1750, 500}, {424, 100, 1024, 500}},
      {"below the screen's edge, its caption on it", {small}, {100, 500, 500, 900}, {100, 500, 500, 900}},
      {"its caption's buttons off the screen", {small}, {900, 100, 1300, 400}, {624, 100, 1024, 400}},
      {"its caption above the screen", {small}, {100, -300, 880, 280}, {100, 0, 880, 580}},
      {"larger than the screen", {small}, {0, 0, 1270, 1000}, {0, 0, 1024, 740}},
      {"taller than the work area", {small}, {50, 0, 650, 900}, {50, 0, 650, 740}},
      {"above and left of it", {small}, {-3000, -3000, -2500, -2600}, {0, 0, 500, 400}},
      {"larger than the work area", {small}, {2000, 900, 3500, 2000}, {0, 0, 1024, 740}},
      {"beyond every coordinate", {small}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1024, 740}},
      // as large as its caption with the buttons (27 high) and, as a window
      // the user may size, as wide as the desktop lets the user make it (112)
      // at least: its caption keeps a part beside the buttons to drag it by
      {"one pixel tall", {small}, {244, 100, 1024, 101}, {244, 100, 1024, 127}},
      {"its sides the wrong way round", {small}, {500, 400, 100, 300}, {500, 400, 612, 427}},
      {"a pixel at the last coordinate", {small}, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, {912, 713, 1024, 740}},
      {"narrower than its caption's buttons", {small}, {100, 100, 160, 600}, {100, 100, 212, 600}},
      {"as narrow as its caption's buttons", {small}, {100, 100, 180, 600}, {100, 100, 212, 600}},
  };
  Register("Placed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetMonitors(c.monitors);
    HWND w = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "Placed", "", WS_CHILD, 0, 0, 10, 10, w, nullptr, nullptr, nullptr);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = c.saved;
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}));
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, c.placed.left);
    ShowWindow(w, SW_SHOWNA);
    EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(w, quilex::testing::Desktop{c.monitors, SIZE{2304, 1024}}));
    // a window placed there by the program itself comes within reach alike
    const long long cx = (long long)c.saved.right - c.saved.left, cy = (long long)c.saved.bottom - c.saved.top;
    if (cx >= GetSystemMetrics(SM_CXMINTRACK) && cy >= 27 && cx <= 100000 && cy <= 100000) {
      SetWindowPos(w, nullptr, c.saved.left, c.saved.top, (int)cx, (int)cy, SWP_NOZORDER | SWP_NOACTIVATE);
      quilex::user::BringWithinReach(w);
      GetWindowRect(w, &r);
      EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
                std::vector<LONG>({c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}))
          << "brought within reach";
    }
    // a child window is placed in its parent, where no monitor counts
    wp.rcNormalPosition = RECT{5000, 5000, 5010, 5010};
    ASSERT_TRUE(SetWindowPlacement(child, &wp));
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left - c.placed.left, 5000 + GetSystemMetrics(SM_CXFRAME));
    DestroyWindow(w);
  }
  quilex::user::SetMonitors({});
}

// A floating frame restored with its size kept moves only when its caption
// with the caption's buttons is out of reach: one wider than either monitor
// whose caption both monitors show stays where it is (moved onto one monitor
// its caption's buttons would leave the screen); one whose caption is above
// the screens or in the gap between them moves onto a monitor.
TEST_F(WindowTest, AWindowMovedOntoAMonitorKeepsItsCaptionWithinReach) {
  const quilex::user::MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea right{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  const quilex::user::MonitorArea apart{RECT{1100, 0, 2380, 1024}, RECT{1100, 0, 2380, 1024}};
  const quilex::user::MonitorArea leftOf{RECT{-1280, -200, 0, 824}, RECT{-1280, -200, 0, 824}};
  struct Case {
    const char* name;
    std::vector<quilex::user::MonitorArea> monitors;
    RECT at;
    POINT to;
  } cases[] = {
      {"wider than either monitor, its caption on both", {small, right}, {500, 700, 2000, 800}, {500, 700}},
      {"wider than either monitor, its caption on the one left of the first",
       {small, leftOf},
       {-1200, 10, 300, 800},
       {-1200, 10}},
      {"its caption above the screens", {small, right}, {300, -40, 700, 200}, {300, 0}},
      {"its caption across the gap between the monitors", {small, apart}, {900, 100, 1300, 300}, {1100, 100}},
      {"above the monitor left of the first", {small, leftOf}, {-900, -400, -500, -100}, {-900, -200}},
  };
  quilex::user::SetScreenSize(2460, 1024);  // the desktop spans the monitors
  Register("Moved");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetMonitors(c.monitors);
    HWND w = CreateWindowEx(0, "Moved", "", WS_POPUP | WS_CAPTION | WS_THICKFRAME, c.at.left, c.at.top,
                            c.at.right - c.at.left, c.at.bottom - c.at.top, nullptr, nullptr, nullptr, nullptr);
    for (int restart = 0; restart < 2; ++restart) {
      quilex::user::MoveOntoAMonitor(w);
      RECT r;
      GetWindowRect(w, &r);
      EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right - r.left, r.bottom - r.top}),
                std::vector<LONG>({c.to.x, c.to.y, c.at.right - c.at.left, c.at.bottom - c.at.top}))
          << "restart " << restart;
    }
    DestroyWindow(w);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A monitor goes while the program runs, with windows of every state on it
// (shown, maximised, minimised from either, hidden): every window the user
// sees, shows again or restores afterwards has its caption with the
// caption's buttons on a monitor's work area, and a maximised one fills one.
// Over generated desktops; the screen keeps its size or shrinks to the
// monitors left.
TEST_F(WindowTest, WindowsOfAMonitorThatGoesComeWithinReach) {
  using quilex::testing::Desktop;
  enum State { Shown, Maximised, Minimised, MinimisedFromMaximised, Hidden, States };
  static const char* const names[] = {"shown", "maximised", "minimised", "minimised from maximised", "hidden"};
  Register("Gone", DefWindowProc);
  std::mt19937 rng{87};
  auto fillsAWorkArea = [](HWND h, const Desktop& d) {
    RECT r;
    GetWindowRect(h, &r);
    return std::any_of(d.monitors.begin(), d.monitors.end(),
                       [&](const quilex::user::MonitorArea& m) { return EqualRect(&r, &m.work) != FALSE; });
  };
  for (int round = 0; round < 40 && !HasFailure(); ++round) {
    const Desktop before = quilex::testing::GeneratedDesktop(rng);
    if (before.monitors.size() < 2) continue;
    const size_t gone = 1 + rng() % (before.monitors.size() - 1);
    const Desktop after = quilex::testing::WithoutMonitor(before, gone, rng() % 2 != 0);
    SCOPED_TRACE(quilex::testing::Describe(before) + " without monitor " + std::to_string(gone) + ", then " +
                 quilex::testing::Describe(after));
    quilex::testing::UseDesktop(before);
    const RECT work = before.monitors[gone].work;
    std::vector<HWND> windows;
    for (int state = 0; state < States; ++state) {
      const LONG cx = 200 + LONG(rng() % unsigned(work.right - work.left - 199));
      const LONG cy = 100 + LONG(rng() % unsigned(work.bottom - work.top - 99));
      const LONG x = work.left + LONG(rng() % unsigned(work.right - work.left - cx + 1));
      const LONG y = work.top + LONG(rng() % unsigned(work.bottom - work.top - cy + 1));
      HWND h = CreateWindowEx(0, "Gone", names[state], WS_OVERLAPPEDWINDOW | (state == Hidden ? 0 : WS_VISIBLE), x, y,
                              cx, cy, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(h, nullptr);
      if (state == Maximised || state == MinimisedFromMaximised) ShowWindow(h, SW_MAXIMIZE);
      if (state == Minimised || state == MinimisedFromMaximised) ShowWindow(h, SW_MINIMIZE);
      windows.push_back(h);
    }
    quilex::testing::UseDesktop(after);
    EXPECT_TRUE(quilex::testing::CaptionWithinReach(windows[Shown], after));
    EXPECT_TRUE(fillsAWorkArea(windows[Maximised], after)) << names[Maximised];
    ShowWindow(windows[Hidden], SW_SHOWNA);
    EXPECT_TRUE(quilex::testing::CaptionWithinReach(windows[Hidden], after));
    ShowWindow(windows[Minimised], SW_RESTORE);
    EXPECT_TRUE(quilex::testing::CaptionWithinReach(windows[Minimised], after));
    ShowWindow(windows[MinimisedFromMaximised], SW_RESTORE);
    EXPECT_TRUE(fillsAWorkArea(windows[MinimisedFromMaximised], after)) << names[MinimisedFromMaximised];
    for (State s : {Maximised, MinimisedFromMaximised}) {
      ShowWindow(windows[s], SW_RESTORE);
      EXPECT_TRUE(quilex::testing::CaptionWithinReach(windows[s], after));
    }
    for (HWND h : windows) DestroyWindow(h);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// When the monitors change, a window the program placed itself on monitors
// that all stay as they were stays where the program put it, its caption
// past a monitor's edge included: the change took nothing out of its reach.
// Over generated desktops losing a monitor; the window anywhere across the
// edges of any monitor.
TEST_F(WindowTest, AMonitorChangeLeavesAWindowWhoseMonitorsStayWhereTheProgramPutIt) {
  using quilex::testing::Desktop;
  Register("Placed");
  std::mt19937 rng{1987};
  auto same = [](const quilex::user::MonitorArea& a, const quilex::user::MonitorArea& b) {
    return EqualRect(&a.monitor, &b.monitor) && EqualRect(&a.work, &b.work);
  };
  int tried = 0;
  for (int round = 0; round < 200 && !HasFailure(); ++round) {
    const Desktop before = quilex::testing::GeneratedDesktop(rng);
    if (before.monitors.size() < 2) continue;
    const Desktop after = quilex::testing::LessAMonitor(before, rng, rng() % 2 != 0);
    const RECT m = before.monitors[rng() % before.monitors.size()].monitor;
    const LONG cx = 200 + LONG(rng() % 600), cy = 100 + LONG(rng() % 500);
    const LONG x = m.left - cx / 2 + LONG(rng() % unsigned(m.right - m.left));
    const LONG y = m.top - cy / 2 + LONG(rng() % unsigned(m.bottom - m.top));
    const RECT placed{x, y, x + cx, y + cy};
    // every monitor the window lies on is there afterwards as it was
    bool stays = true;
    for (const quilex::user::MonitorArea& b : before.monitors) {
      RECT common;
      if (IntersectRect(&common, &b.monitor, &placed) &&
          std::none_of(after.monitors.begin(), after.monitors.end(),
                       [&](const quilex::user::MonitorArea& a) { return same(a, b); }))
        stays = false;
    }
    if (!stays) continue;
    ++tried;
    quilex::testing::UseDesktop(before);
    HWND h = CreateWindowEx(0, "Placed", "placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    MoveWindow(h, x, y, cx, cy, TRUE);
    quilex::testing::UseDesktop(after);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &placed)) << quilex::testing::Describe(before) << ", then "
                                        << quilex::testing::Describe(after) << ": the window placed at " << x << ","
                                        << y << " " << cx << "x" << cy << " went to " << r.left << "," << r.top << " "
                                        << r.right - r.left << "x" << r.bottom - r.top;
    DestroyWindow(h);
  }
  EXPECT_GT(tried, 20);
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A window the user cannot size keeps its size wherever it lands: restored
// as it was (a main window taller than the screen), placed from saved values
// larger than the work area (moved so that its caption's buttons show), and
// moved onto the monitor that is left when its own goes.  One the user can
// size lands no larger than the work area it lands on, also when it was
// larger than its monitor and the monitor of its caption goes, and when it
// lay across two monitors and the one without its caption's buttons goes.
// One the user dragged past the desktop's edge lands on the monitor there
// is when the monitor of its caption goes.
TEST_F(WindowTest, AWindowLandsWithItsSizeKeptOrNoLargerThanTheWorkArea) {
  using quilex::user::MonitorArea;
  const DWORD fixed = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, sizable = WS_OVERLAPPEDWINDOW;
  const MonitorArea screen{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}};
  const MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const MonitorArea right{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  // a primary monitor with its task bar at the top, and a wider one above it
  const MonitorArea lower{RECT{0, 900, 1280, 1924}, RECT{0, 930, 1280, 1924}};
  const MonitorArea upper{RECT{0, 0, 1600, 900}, RECT{0, 0, 1600, 900}};
  // a primary monitor below a smaller one, as the user has them
  const MonitorArea below{RECT{0, 768, 1920, 1848}, RECT{0, 768, 1920, 1848}};
  const MonitorArea aboveIt{RECT{0, 0, 1366, 768}, RECT{0, 0, 1366, 768}};
  enum Change { Restore, Place, MonitorGoes };
  struct Case {
    const char* name;
    DWORD style;
    std::vector<MonitorArea> monitors, after;
    Change change;
    RECT at, landed;
  } cases[] = {
      {"taller than the screen, minimised and restored",
       fixed,
       {screen},
       {},
       Restore,
       {151, 0, 872, 776},
       {151, 0, 872, 776}},
      {"placed wider than the work area", fixed, {small}, {}, Place, {100, 100, 1300, 500}, {-176, 100, 1024, 500}},
      {"placed wider than the work area, sizable",
       sizable,
       {small},
       {},
       Place,
       {100, 100, 1300, 500},
       {0, 100, 1024, 500}},
      {"taller than the monitor that goes",
       fixed,
       {small, right},
       {small},
       MonitorGoes,
       {1200, 100, 1700, 1200},
       {524, 0, 1024, 1100}},
      {"larger than either monitor, the one of its caption goes",
       fixed,
       {lower, upper},
       {lower},
       MonitorGoes,
       {200, 100, 508, 1804},
       {200, 930, 508, 2634}},
      {"larger than either monitor, the one of its caption goes, sizable",
       sizable,
       {lower, upper},
       {lower},
       MonitorGoes,
       {200, 100, 508, 1804},
       {200, 930, 508, 1924}},
      {"across two monitors, the one without its caption's buttons goes, sizable",
       sizable,
       {small, right},
       {right},
       MonitorGoes,
       {900, 100, 2304, 600},
       {1024, 100, 2304, 600}},
      // dragged by the user past the desktop's left edge, its caption on the
      // upper monitor and its lower part on the primary one
      {"past the desktop's edge, the monitor of its caption goes, sizable",
       sizable,
       {below, aboveIt},
       {below},
       MonitorGoes,
       {-200, 100, 600, 1000},
       {0, 768, 800, 1668}},
      {"past the desktop's edge, the monitor of its caption goes",
       fixed,
       {below, aboveIt},
       {below},
       MonitorGoes,
       {-200, 100, 600, 1000},
       {0, 768, 800, 1668}},
  };
  quilex::user::SetScreenSize(2304, 1924);
  Register("Landed", DefWindowProc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetMonitors(c.monitors);
    HWND w = CreateWindowEx(0, "Landed", "", c.style | WS_VISIBLE, c.at.left, c.at.top, c.at.right - c.at.left,
                            c.at.bottom - c.at.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    if (c.change == Restore) {
      ShowWindow(w, SW_MINIMIZE);
      ShowWindow(w, SW_RESTORE);
    } else if (c.change == Place) {
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      wp.showCmd = SW_SHOWNORMAL;
      wp.rcNormalPosition = c.at;
      ASSERT_TRUE(SetWindowPlacement(w, &wp));
    } else {
      quilex::user::SetMonitors(c.after);
    }
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.landed.left, c.landed.top, c.landed.right, c.landed.bottom}));
    DestroyWindow(w);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// Over generated desktops of one to four monitors whose monitors go and come
// back while the program runs, with windows of every kind (sizable, fixed,
// dialogs, tool windows; maximised, minimised, hidden) and of sizes up to
// twice a monitor placed anywhere on them: after every change each window
// the user sees has its caption's buttons and some of its caption on a
// monitor's work area; one the user may size lies on the work areas or is
// no larger than the work area of its buttons; one the user cannot size
// keeps its size; one minimised, maximised or hidden comes back as it was
// while the monitors stay.  In walks of the user's drags the user also drags
// windows by their caption anywhere the pointer goes, partly past the
// desktop's edges too: such a window stays as the user left it while the
// monitors it lies on stay, and once one of them goes or changes it is
// within reach as every other window.
TEST_F(WindowTest, EveryWindowKeepsItsCaptionButtonsWithinReach) {
  struct Kind {
    const char* name;
    DWORD style, exStyle;
  };
  static const Kind kinds[] = {
      {"sizable", WS_OVERLAPPEDWINDOW, 0},
      {"fixed", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0},
      {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0},
      {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW},
  };
  Register("Kind", DefWindowProc);
  struct Walk {
    unsigned seed;
    bool drags;  // the user drags windows too
  };
  // seeds 1 to 12, the same with the user's drags, and every seed that
  // found a fault
  std::vector<Walk> walks;
  for (bool drags : {false, true})
    for (unsigned seed = 1; seed <= 12; ++seed) walks.push_back(Walk{seed, drags});
  walks.push_back(Walk{179, false});  // a sizable window left larger than the monitor of its caption
  for (const Walk& wk : walks) {
    if (HasFailure()) break;
    const unsigned seed = wk.seed;
    std::mt19937 rng{seed};
    auto pick = [&](unsigned n) { return rng() % n; };
    // the user's drags draw from their own generator, so that a walk without
    // them is the walk of its seed as it always was
    std::mt19937 user{seed + 1000003u};
    quilex::testing::ChangingDesktop desktop(rng);
    struct Made {
      HWND h;
      const Kind* kind;
      SIZE size;  // as placed
      // where the user dragged it, while it is there and the monitors it
      // lies on stay (the desktop then)
      bool asDragged = false;
      RECT dragged{};
      quilex::testing::Desktop draggedOn;
    };
    std::vector<Made> windows;
    std::string walk;
    for (const Kind& k : kinds) {
      const RECT m = desktop.Now().monitors[pick(unsigned(desktop.Now().monitors.size()))].monitor;
      const LONG cx = 120 + LONG(pick(unsigned(2 * (m.right - m.left) - 119)));
      const LONG cy = 60 + LONG(pick(unsigned(2 * (m.bottom - m.top) - 59)));
      const POINT at = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
      HWND h = CreateWindowEx(k.exStyle, "Kind", k.name, k.style, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(h, nullptr);
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      wp.showCmd = SW_SHOWNORMAL;
      wp.rcNormalPosition = RECT{at.x - cx / 2, at.y, at.x - cx / 2 + cx, at.y + cy};
      SetWindowPlacement(h, &wp);
      RECT r;
      GetWindowRect(h, &r);
      windows.push_back(Made{h, &k, SIZE{r.right - r.left, r.bottom - r.top}});
      walk += std::string("\n  ") + k.name + " " + std::to_string(cx) + "x" + std::to_string(cy) + " placed at " +
              std::to_string(at.x - cx / 2) + "," + std::to_string(at.y);
      if (!(k.style & WS_THICKFRAME)) {
        EXPECT_TRUE(r.right - r.left == cx && r.bottom - r.top == cy) << "a " << k.name << " window changed its size";
      }
    }
    // whether the monitors a window at r lay on in `was` are in `now` as they were
    auto itsMonitorsStay = [](const RECT& r, const quilex::testing::Desktop& was, const quilex::testing::Desktop& now) {
      return std::all_of(was.monitors.begin(), was.monitors.end(), [&](const quilex::user::MonitorArea& b) {
        RECT common;
        return !IntersectRect(&common, &b.monitor, &r) ||
               std::any_of(now.monitors.begin(), now.monitors.end(), [&](const quilex::user::MonitorArea& a) {
                 return EqualRect(&a.monitor, &b.monitor) && EqualRect(&a.work, &b.work);
               });
      });
    };
    for (int step = 0; step < 24 && !HasFailure(); ++step) {
      if (wk.drags && user() % 3 == 0) {
        // the user drags a shown window by a point of its caption to where
        // the pointer goes
        Made& d = windows[user() % windows.size()];
        RECT r;
        if (IsWindowVisible(d.h) && !IsIconic(d.h) && !IsZoomed(d.h) && GetWindowRect(d.h, &r)) {
          const POINT grip = quilex::testing::PointOnAMonitor(desktop.Now(), user);
          const LONG y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
          std::vector<LONG> caption;  // the points of the caption the user can take
          for (LONG x = r.left; x < r.right; ++x)
            if (SendMessage(d.h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) caption.push_back(x);
          if (!caption.empty()) {
            const LONG x = caption[user() % caption.size()];
            OffsetRect(&r, grip.x - x, grip.y - y);
            MoveWindow(d.h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            GetWindowRect(d.h, &d.dragged);
            d.asDragged = true;
            d.draggedOn = desktop.Now();
            walk += std::string("\n  the user drags the ") + d.kind->name + " window to " +
                    std::to_string(d.dragged.left) + "," + std::to_string(d.dragged.top);
          }
        }
      }
      const Made& w = windows[pick(unsigned(windows.size()))];
      RECT before;
      GetWindowRect(w.h, &before);
      const bool normal = !IsIconic(w.h) && !IsZoomed(w.h) && IsWindowVisible(w.h);
      std::string what;
      bool monitorsStay = true;
      switch (pick(6)) {
        case 0:
        case 1:
          what = desktop.WhileRunning();
          monitorsStay = false;
          break;
        case 2:
          what = std::string("the ") + w.kind->name + " window minimised and restored";
          ShowWindow(w.h, SW_MINIMIZE);
          ShowWindow(w.h, SW_RESTORE);
          break;
        case 3:
          what = std::string("the ") + w.kind->name + " window hidden and shown";
          ShowWindow(w.h, SW_HIDE);
          ShowWindow(w.h, SW_SHOWNA);
          break;
        case 4:
          what = std::string("the ") + w.kind->name + " window maximised and restored";
          if (w.kind->style & WS_MAXIMIZEBOX) {
            ShowWindow(w.h, SW_MAXIMIZE);
            ShowWindow(w.h, SW_RESTORE);
          }
          break;
        default:
          what = std::string("the ") + w.kind->name + " window minimised; " + desktop.WhileRunning() + "; restored";
          ShowWindow(w.h, SW_MINIMIZE);
          ShowWindow(w.h, SW_RESTORE);
          monitorsStay = false;
          break;
      }
      walk += "\n  " + what;
      SCOPED_TRACE("seed " + std::to_string(seed) + (wk.drags ? " with the user's drags, " : ", ") +
                   quilex::testing::Describe(desktop.Full()) + walk);
      if (monitorsStay && normal) {
        RECT after;
        GetWindowRect(w.h, &after);
        EXPECT_TRUE(EqualRect(&before, &after))
            << "the " << w.kind->name << " window at " << before.left << "," << before.top << " "
            << before.right - before.left << "x" << before.bottom - before.top << " came back at " << after.left << ","
            << after.top << " " << after.right - after.left << "x" << after.bottom - after.top;
      }
      for (Made& m : windows) {
        RECT now;
        GetWindowRect(m.h, &now);
        if (m.asDragged && (!EqualRect(&now, &m.dragged) || !itsMonitorsStay(m.dragged, m.draggedOn, desktop.Now())))
          m.asDragged = false;
        if (!IsWindowVisible(m.h) || IsIconic(m.h) || m.asDragged) continue;
        EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(m.h, desktop.Now()));
        if ((m.kind->style & WS_THICKFRAME) && !IsZoomed(m.h)) {
          EXPECT_TRUE(quilex::testing::NoLargerThanItsWorkArea(m.h, desktop.Now()));
        }
        RECT r;
        GetWindowRect(m.h, &r);
        if (!(m.kind->style & WS_THICKFRAME)) {
          EXPECT_TRUE(r.right - r.left == m.size.cx && r.bottom - r.top == m.size.cy)
              << "the " << m.kind->name << " window changed its size";
        }
      }
    }
    for (const Made& m : windows) DestroyWindow(m.h);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// Over generated desktops of one to four monitors: a top-level window given
// the default place and size (a program's first start, with no saved place)
// lies whole on the primary monitor's work area, each one of a cascade too,
// and one given its own size keeps it.  So does a main window placed where
// its program puts it when it has no saved place, a place given as on a
// desktop of one monitor (the programs' own, and generated ones no larger
// than the work area).
TEST_F(WindowTest, AWindowAtTheDefaultPlaceLiesOnThePrimaryMonitor) {
  Register("Default", DefWindowProc);
  for (unsigned seed = 1; seed <= 24 && !HasFailure(); ++seed) {
    std::mt19937 rng{seed};
    const quilex::testing::Desktop desktop = quilex::testing::GeneratedDesktop(rng);
    quilex::testing::UseDesktop(desktop);
    const RECT work = desktop.monitors.front().work;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + quilex::testing::Describe(desktop));
    std::vector<HWND> made;
    for (int i = 0; i < 12; ++i) {
      const bool sized = i % 3 == 2;
      HWND h =
          CreateWindowEx(0, "Default", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         sized ? 400 : CW_USEDEFAULT, sized ? 300 : CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(h, nullptr);
      made.push_back(h);
      ShowWindow(h, SW_SHOWNORMAL);
      RECT r;
      GetWindowRect(h, &r);
      EXPECT_TRUE(quilex::testing::WholeOn(r, work)) << "window " << i;
      if (sized) {
        EXPECT_TRUE(r.right - r.left == 400 && r.bottom - r.top == 300) << "window " << i;
      }
    }
    const LONG cx = 120 + LONG(rng() % unsigned(work.right - work.left - 119));
    const LONG cy = 60 + LONG(rng() % unsigned(work.bottom - work.top - 59));
    const LONG x = LONG(rng() % 200), y = LONG(rng() % 200);
    for (const RECT& own : {RECT{10, 10, 790, 590}, RECT{0, 0, 880, 532}, RECT{x, y, x + cx, y + cy}}) {
      HWND h =
          CreateWindowEx(0, "Default", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(h, nullptr);
      made.push_back(h);
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      wp.showCmd = SW_SHOWNORMAL;
      wp.rcNormalPosition = quilex::user::OnThePrimaryMonitor(own, WS_OVERLAPPEDWINDOW);
      SetWindowPlacement(h, &wp);
      RECT r;
      GetWindowRect(h, &r);
      EXPECT_TRUE(quilex::testing::WholeOn(r, work)) << "placed at " << own.left << "," << own.top;
      // from the work area's corner as from the screen's
      EXPECT_TRUE(r.right - r.left == std::min(own.right - own.left, work.right - work.left) &&
                  (r.left - work.left == own.left || r.right == work.right))
          << "placed at " << own.left << "," << own.top;
    }
    for (HWND h : made) DestroyWindow(h);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// Maximised, a top-level window fills the work area of its own monitor (the
// one its normal position lies on), frame and all, and is not sized from its
// frame.
TEST_F(WindowTest, MaximisedWindowFillsTheWorkAreaOfItsOwnMonitor) {
  const quilex::user::MonitorArea first{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea second{RECT{1024, 0, 2304, 1024}, RECT{1024, 30, 2304, 1024}};
  quilex::user::SetScreenSize(2304, 1024);
  quilex::user::SetMonitors({first, second});
  struct Case {
    const char* name;
    RECT normal;
    bool minimisedFirst;
    RECT work;
  } cases[] = {
      {"on the first monitor", {40, 30, 340, 230}, false, first.work},
      {"on the second monitor", {1150, 100, 1750, 500}, false, second.work},
      {"mostly on the second monitor", {900, 100, 1500, 500}, false, second.work},
      {"minimised on the second monitor", {1150, 100, 1750, 500}, true, second.work},
  };
  Register("Placed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.normal.left, c.normal.top,
                            c.normal.right - c.normal.left, c.normal.bottom - c.normal.top, nullptr, nullptr, nullptr,
                            nullptr);
    if (c.minimisedFirst) ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.work.left, c.work.top, c.work.right, c.work.bottom}));
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 100)), HTBORDER);
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.normal.left + 1, c.normal.top + 100)), HTLEFT);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.normal.left);
    EXPECT_EQ(r.bottom, c.normal.bottom);
    DestroyWindow(w);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A window centred on its owner (every dialog) stays whole on the work area
// of the monitor it lands on; without an owner it is centred on the primary
// monitor's work area, not on the edge between two monitors.
TEST_F(WindowTest, CentredWindowStaysOnTheWorkArea) {
  const quilex::user::MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const quilex::user::MonitorArea right{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  quilex::user::SetScreenSize(2304, 1024);
  struct Case {
    const char* name;
    std::vector<quilex::user::MonitorArea> monitors;
    RECT owner;  // empty: no owner
    POINT placed;
    POINT pointer{10, 10};
  } cases[] = {
      {"an owner near the corner", {small}, {800, 560, 1000, 710}, {624, 440}},
      {"an owner in the middle", {small}, {312, 220, 712, 520}, {312, 220}},
      {"an owner on the second monitor", {small, right}, {2100, 900, 2300, 1000}, {1904, 724}},
      {"an owner above the screen", {small}, {100, -500, 300, -300}, {0, 0}},
      {"no owner, the pointer on the primary monitor", {small, right}, {}, {312, 220}},
      // where the user is: the monitor of the pointer
      {"no owner, the pointer on the second monitor", {small, right}, {}, {1464, 362}, {2000, 500}},
  };
  Register("Placed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetMonitors(c.monitors);
    SetCursorPos(c.pointer.x, c.pointer.y);
    HWND owner = nullptr;
    if (c.owner.right > c.owner.left)
      owner = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.owner.left, c.owner.top,
                             c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr, nullptr,
                             nullptr);
    HWND dialog =
        CreateWindowEx(0, "Placed", "", WS_POPUP | WS_CAPTION, 0, 0, 400, 300, owner, nullptr, nullptr, nullptr);
    CWnd::FromHandle(dialog)->CenterWindow();
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.placed.x, c.placed.y, c.placed.x + 400, c.placed.y + 300}));
    DestroyWindow(dialog);
    if (owner) DestroyWindow(owner);
  }
  // a child is centred in its parent's client area, wherever that is
  quilex::user::SetMonitors({small});
  HWND parent = CreateWindowEx(0, "Placed", "", WS_POPUP, 900, 700, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Placed", "", WS_CHILD, 0, 0, 100, 50, parent, nullptr, nullptr, nullptr);
  CWnd::FromHandle(child)->CenterWindow();
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 1050);
  EXPECT_EQ(r.top, 825);
  DestroyWindow(parent);
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

std::vector<quilex::user::TopLevelChange> g_changes;

// A window minimised by its own caption button is minimised on the desktop
// (the desktop backend hears of it) and comes back when the desktop
// activates it (a task bar, a window switcher).
TEST_F(WindowTest, MinimisedWindowIsMinimisedOnTheDesktopAndRestoredByActivation) {
  Register("Placed");
  HWND w = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  HWND other = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 30, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  g_changes.clear();
  quilex::user::SetTopLevelObserver([](HWND, quilex::user::TopLevelChange c) { g_changes.push_back(c); });
  auto heard = [](quilex::user::TopLevelChange c) { return std::count(g_changes.begin(), g_changes.end(), c); };
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(heard(quilex::user::TopLevelChange::Minimized), 1);
  SetActiveWindow(other);
  quilex::user::ActivateFromDesktop(w);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(heard(quilex::user::TopLevelChange::Restored), 1);
  EXPECT_EQ(GetActiveWindow(), w);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right, 340);
  // activating a window that is not minimised changes nothing else
  quilex::user::ActivateFromDesktop(other);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(heard(quilex::user::TopLevelChange::Restored), 1);
  quilex::user::SetTopLevelObserver(nullptr);
  DestroyWindow(w);
  DestroyWindow(other);
}

TEST_F(WindowTest, ShowStatesAndPlacement) {
  Register("Placed");
  HWND w = CreateWindowEx(0, "Placed", "", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXFRAME));
  WINDOWPLACEMENT wp{};
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMAXIMIZED);
  EXPECT_EQ(wp.rcNormalPosition.left, 40);
  EXPECT_EQ(wp.rcNormalPosition.right, 340);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  ShowWindow(w, SW_RESTORE);  // back to maximised, as it was before
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 230);

  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{10, 20, 130, 220};
  EXPECT_TRUE(SetWindowPlacement(w, &wp));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 130);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(w);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, TextPropertiesLongsAndClasses) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Extra";
  wc.cbWndExtra = 16;
  wc.style = CS_DBLCLKS;
  EXPECT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASS copy{};
  ASSERT_TRUE(GetClassInfo(nullptr, "extra", &copy));  // names ignore case
  copy.lpszClassName = "ExtraCopy";
  EXPECT_NE(RegisterClass(&copy), 0);
  HWND w = CreateWindowEx(0, "ExtraCopy", "title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "title");
  EXPECT_EQ(GetWindowText(w, buf, 3), 2);
  EXPECT_STREQ(buf, "ti");
  SetWindowText(w, "a longer title");
  EXPECT_EQ(GetWindowTextLength(w), 14);
  EXPECT_TRUE(SetProp(w, "SECDockableFrame PreFloat Docked Style", (HANDLE)0x1234));
  EXPECT_EQ(GetProp(w, "SECDockableFrame PreFloat Docked Style"), (HANDLE)0x1234);
  EXPECT_EQ(RemoveProp(w, "SECDockableFrame PreFloat Docked Style"), (HANDLE)0x1234);
  EXPECT_EQ(GetProp(w, "SECDockableFrame PreFloat Docked Style"), nullptr);
  SetWindowLongPtr(w, 8, 0x55AA);
  EXPECT_EQ(GetWindowLongPtr(w, 8), 0x55AA);
  EXPECT_EQ(GetWindowLong(w, 16), 0);  // past the extra bytes
  EXPECT_EQ(GetClassLong(w, GCL_STYLE), (DWORD)CS_DBLCLKS);
  SetClassLong(w, GCL_HBRBACKGROUND, 6);
  EXPECT_EQ(GetClassLong(w, GCL_HBRBACKGROUND), 6u);
  EXPECT_FALSE(UnregisterClass("ExtraCopy", nullptr));  // it still has a window
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("ExtraCopy", nullptr));
}

// A window that does not clip its children erases beneath them when its size
// changes, so they are painted again after it; one that clips them leaves them be.
TEST_F(WindowTest, SizeChangePaintsTheChildrenAgainUnlessTheWindowClipsThem) {
  Register("Paints");
  for (const DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
    HWND w = CreateWindowEx(0, "Paints", "", WS_POPUP | WS_VISIBLE | clip, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
    HWND child = CreateWindowEx(0, "Paints", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, w, nullptr, nullptr, nullptr);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    RECT u;
    ASSERT_FALSE(GetUpdateRect(child, &u, FALSE));
    SetWindowPos(w, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(GetUpdateRect(child, &u, FALSE), !clip) << "clip children " << clip;
    DestroyWindow(w);
  }
}

// The right button's release asks for a context menu at the pointer on the
// screen; a child that does not answer leaves it to its parent.
LRESULT CALLBACK ContextProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CONTEXTMENU && g_log) {
    char text[16] = "";
    GetWindowText(h, text, sizeof text);
    g_log->lines.push_back(std::string(text) + " menu for " + std::to_string(wp == (WPARAM)HwndToValue(h)) + " at " +
                           std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp)));
    if (std::string(text) == "child") return DefWindowProc(h, msg, wp, lp);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, RightButtonReleaseAsksForTheContextMenu) {
  Register("Context", ContextProc);
  Log log;
  g_log = &log;
  HWND top =
      CreateWindowEx(0, "Context", "top", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child =
      CreateWindowEx(0, "Context", "child", WS_CHILD | WS_VISIBLE, 20, 10, 50, 50, top, nullptr, nullptr, nullptr);
  SendMessage(child, WM_RBUTTONUP, 0, MAKELPARAM(5, 7));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"child menu for 1 at 125,67", "top menu for 0 at 125,67"}));
  g_log = nullptr;
  DestroyWindow(top);
}

TEST_F(WindowTest, UpdateRectangleBookkeeping) {
  Register("Paints");
  HWND w = CreateWindowEx(0, "Paints", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  RECT u;
  MSG m;
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));  // shown: all of it
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));  // the default WM_PAINT validated it
  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 80);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_PAINT);
  RECT got;
  bool erase = false;
  EXPECT_TRUE(quilex::user::TakeUpdate(w, &got, &erase));
  EXPECT_TRUE(erase);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  // a visible child given another parent leaves its old place to be painted again
  HWND other =
      CreateWindowEx(0, "Paints", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Paints", "", WS_CHILD | WS_VISIBLE, 30, 40, 20, 10, w, nullptr, nullptr, nullptr);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_FALSE(GetUpdateRect(w, &u, FALSE));
  SetParent(child, other);
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 30);
  EXPECT_EQ(u.top, 40);
  EXPECT_EQ(u.right, 50);
  EXPECT_EQ(u.bottom, 50);
  DestroyWindow(other);
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(WindowTest, DialogItemNumbersRefuseBadText) {
  Register("Dlg");
  HWND dlg = CreateWindowEx(0, "Dlg", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowEx(0, "Dlg", "", WS_CHILD, 0, 0, 10, 10, dlg, (HMENU)1000, nullptr, nullptr);
  struct Case {
    const char* text;
    BOOL sign;
    BOOL ok;
    UINT value;
  } cases[] = {
      {"42", TRUE, TRUE, 42},
      {" -17 ", TRUE, TRUE, (UINT)-17},
      {"-17", FALSE, FALSE, 0},
      {"2147483647", TRUE, TRUE, 2147483647u},
      {"2147483648", TRUE, FALSE, 0},
      {"-2147483648", TRUE, TRUE, 0x80000000u},
      {"4294967295", FALSE, TRUE, 4294967295u},
      {"4294967296", FALSE, FALSE, 0},
      {"12a", TRUE, FALSE, 0},
      {"", TRUE, FALSE, 0},
      {"-", TRUE, FALSE, 0},
      {"1 2", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemText(dlg, 1000, c.text);
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, 1000, &ok, c.sign), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(dlg, 1000, (UINT)-5, TRUE);
  char buf[16];
  GetDlgItemText(dlg, 1000, buf, sizeof buf);
  EXPECT_STREQ(buf, "-5");
  BOOL ok = TRUE;
  EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, TRUE), 0u);  // no such item
  EXPECT_FALSE(ok);
  DestroyWindow(dlg);
}

TEST_F(WindowTest, OneMonitorWhoseWorkAreaIsTheScreen) {
  MONITORINFO mi{sizeof mi};
  HMONITOR m = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(GetMonitorInfo(m, &mi));
  EXPECT_EQ(mi.rcWork.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace

namespace {

std::vector<HWND>* g_painted = nullptr;
LRESULT CALLBACK PaintProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT && g_painted) g_painted->push_back(h);
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, RedrawWindowPaintsParentsBeforeChildren) {
  Register("Redraw", PaintProc);
  HWND top = CreateWindowEx(0, "Redraw", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND kid = CreateWindowEx(0, "Redraw", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, (HMENU)1, nullptr, nullptr);
  HWND hidden = CreateWindowEx(0, "Redraw", "", WS_CHILD, 0, 0, 10, 10, top, (HMENU)2, nullptr, nullptr);
  RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  std::vector<HWND> painted;
  g_painted = &painted;
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // the window only
  EXPECT_EQ(painted, (std::vector<HWND>{top}));
  painted.clear();
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(painted, (std::vector<HWND>{top, kid}));  // never the hidden child
  painted.clear();
  // redrawing switched off: nothing to paint until it is on again
  SendMessage(kid, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(kid, nullptr, TRUE);
  UpdateWindow(kid);
  EXPECT_TRUE(painted.empty());
  SendMessage(kid, WM_SETREDRAW, TRUE, 0);
  UpdateWindow(kid);
  EXPECT_EQ(painted, (std::vector<HWND>{kid}));
  g_painted = nullptr;
  (void)hidden;
  DestroyWindow(top);
}

TEST_F(WindowTest, MenuBarTakesClientSpace) {
  Register("Menued");
  HWND w =
      CreateWindowEx(0, "Menued", "", WS_OVERLAPPED | WS_CAPTION, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  RECT before, after;
  GetClientRect(w, &before);
  EXPECT_FALSE(SetMenu(w, (HMENU)0x77));  // not a menu
  HMENU bar = CreateMenu();
  EXPECT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  SetMenu(w, nullptr);
  GetClientRect(w, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  DestroyMenu(bar);
  DestroyWindow(w);
}

}  // namespace

namespace {

BOOL CALLBACK Collect(HWND h, LPARAM l) {
  ((std::vector<HWND>*)l)->push_back(h);
  return TRUE;
}

TEST_F(WindowTest, MessageOnlyWindowsAreNeitherShownNorFound) {
  Register("Quiet");
  HWND quiet = CreateWindowEx(0, "Quiet", "pacer", WS_VISIBLE, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND plain = CreateWindowEx(0, "Quiet", "plain", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(quiet, nullptr);
  EXPECT_FALSE(IsWindowVisible(quiet));
  EXPECT_FALSE(ShowWindow(quiet, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(quiet));
  EXPECT_EQ(FindWindow("Quiet", "pacer"), nullptr);
  EXPECT_EQ(FindWindow("Quiet", "plain"), plain);
  std::vector<HWND> all;
  EnumWindows(Collect, (LPARAM)&all);
  EXPECT_EQ(all, (std::vector<HWND>{plain}));
  EXPECT_EQ(SendMessage(quiet, WM_GETTEXTLENGTH, 0, 0), 5);  // still a window for messages
  DestroyWindow(quiet);
  DestroyWindow(plain);
}

}  // namespace

namespace {

int g_colorChanges = 0;
LRESULT CALLBACK ColorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOLORCHANGE) ++g_colorChanges;
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, SystemColoursAreTheClassicProfile) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  EXPECT_EQ(GetSysColor(99), 0u);
  Register("Colours", ColorProc);
  HWND w = CreateWindowEx(0, "Colours", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  INT which[] = {COLOR_BTNFACE};
  COLORREF value[] = {RGB(1, 2, 3)};
  EXPECT_TRUE(SetSysColors(1, which, value));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(1, 2, 3));
  EXPECT_EQ(g_colorChanges, 1);
  DestroyWindow(w);
}

TEST(DragMetricsTest, APressBecomesADragBeyondFourPixels) {
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), 4);
}

}  // namespace

namespace {

// One process may run under several sessions in turn (one test after
// another): the windows it made under an earlier session's handle table are
// forgotten, with their timers and posted messages, before a window of the
// new session may take the same handle value.
// Windows made while a modal window is up: each one the modal window does
// not own is held (takes no input) while it is up, and afterwards each gets
// back the state the program made it in, a window made disabled too.  A
// window the program disabled before the modal window came is held alike:
// enabled by the program while the modal window is up it takes input only
// once the modal window has gone.
TEST_F(WindowTest, AWindowMadeWhileAModalWindowIsUpGetsBackTheStateItWasMadeIn) {
  Register("MadeLate", DefWindowProc);
  const DWORD captioned = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  HWND frame = CreateWindowEx(0, "MadeLate", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
  enum class Whose { None, Frame, Modal };
  struct Case {
    const char* name;
    Whose owner;
    bool madeBefore;  // before the modal window came
    bool madeDisabled;
    bool enabledWhileUp;
    bool programEnables;  // the program enables it while the modal window is up
  } cases[] = {
      {"no owner", Whose::None, false, false, false, false},
      {"no owner, made disabled", Whose::None, false, true, false, false},
      {"the frame's", Whose::Frame, false, false, false, false},
      {"the frame's, made disabled", Whose::Frame, false, true, false, false},
      {"the modal window's", Whose::Modal, false, false, true, false},
      {"the modal window's, made disabled", Whose::Modal, false, true, false, false},
      {"no owner, made disabled, enabled while it is up", Whose::None, false, true, false, true},
      {"the frame's, disabled before it", Whose::Frame, true, true, false, false},
      {"the frame's, disabled before it, enabled while it is up", Whose::Frame, true, true, false, true},
      {"no owner, disabled before it, enabled while it is up", Whose::None, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND late = nullptr, modal = nullptr;
    auto make = [&](HWND owner) {
      late = CreateWindowEx(0, "MadeLate", "late", captioned | WS_VISIBLE | (c.madeDisabled ? WS_DISABLED : 0), 300, 50,
                            200, 100, owner, nullptr, nullptr, nullptr);
    };
    if (c.madeBefore) make(c.owner == Whose::Frame ? frame : nullptr);
    {
      quilex::user::ModalHold hold(frame);
      hold.MakesWindow();
      modal = CreateWindowEx(0, "MadeLate", "modal", captioned | WS_VISIBLE, 50, 50, 200, 100, frame, nullptr, nullptr,
                             nullptr);
      ASSERT_EQ(hold.Window(), modal);
      HWND owner = c.owner == Whose::Frame ? frame : c.owner == Whose::Modal ? modal : nullptr;
      if (!c.madeBefore) make(owner);
      ASSERT_NE(late, nullptr);
      if (c.programEnables) EnableWindow(late, TRUE);
      EXPECT_EQ(IsWindowEnabled(late) != FALSE, c.enabledWhileUp) << "while the modal window is up";
      EXPECT_EQ(quilex::user::TakesInput(late), c.enabledWhileUp) << "while the modal window is up";
      EXPECT_TRUE(IsWindowEnabled(modal));
      EXPECT_FALSE(IsWindowEnabled(frame));
    }
    EXPECT_EQ(IsWindowEnabled(late) != FALSE, !c.madeDisabled || c.programEnables) << "after the modal window";
    EXPECT_TRUE(IsWindowEnabled(frame));
    DestroyWindow(late);
    DestroyWindow(modal);
  }
  DestroyWindow(frame);
}

TEST_F(WindowTest, WindowsOfAnEarlierSessionAreForgotten) {
  quilex::VirtualClockScope clock;
  Register("EarlierSession", DefWindowProc);
  HWND earlier = CreateWindowEx(0, "EarlierSession", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "EarlierSession", "", WS_CHILD, 0, 0, 5, 5, earlier, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  PostMessage(earlier, WM_USER + 7, 0, 0);
  SetTimer(earlier, 1, 1, nullptr);
  const std::string before = getenv("QUILEX_SESSION");
  setenv("QUILEX_SESSION", (session_dir() + "/next").c_str(), 1);
  HWND next = CreateWindowEx(0, "EarlierSession", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(HwndToValue(next), HwndToValue(earlier));  // the new table hands out the same first value
  EXPECT_TRUE(IsWindow(next));
  EXPECT_EQ(GetParent(child), nullptr);
  quilex::AdvanceVirtualClock(5);  // the earlier window's timer is due
  MSG m;
  // a filtered look at the queue asks about parentage while the queue is held
  HWND other = CreateWindowEx(0, "EarlierSession", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessage(next, WM_USER + 8, 0, 0);
  EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessage(&m, next, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 8);
  DestroyWindow(other);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(DestroyWindow(next));
  EXPECT_FALSE(IsWindow(next));
  setenv("QUILEX_SESSION", before.c_str(), 1);
}

}  // namespace
