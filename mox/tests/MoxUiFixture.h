// Mox as a program in a test: the application object runs its modal dialog
// headless on the offscreen backend, the test acts as the user with
// synthetic clicks and keys.
#pragma once

#include "MoxFixture.h"

#include <mox/MoxDlg.h>

#include <platform/backend.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>

#include "../../resources/mox/resource.h"

#include <functional>
#include <string>
#include <vector>

namespace quilex::mox::testing {

namespace off = quilex::offscreen;
using Ev = off::Event;

// The program's link is its own object; it forwards to the test's simulation.
class ForwardLink : public ServerLink {
 public:
  explicit ForwardLink(ServerLink& to) : to_(to) {}
  void InitClient(HWND w) override { to_.InitClient(w); }
  void CloseClient() override { to_.CloseClient(); }
  int IsKlassorRunning() override { return to_.IsKlassorRunning(); }
  int GetTimeStampTick() override { return to_.GetTimeStampTick(); }
  void GetNumNIDAQCards(int* c) override { to_.GetNumNIDAQCards(c); }
  int GetNIDAQNumChannels() override { return to_.GetNIDAQNumChannels(); }
  void GetSlowInfo256(int* r, int* v, int* g) override { to_.GetSlowInfo256(r, v, g); }
  void GetNIDAQCardSlow4(int* s) override { to_.GetNIDAQCardSlow4(s); }
  int GetPollingInterval() override { return to_.GetPollingInterval(); }
  void GetNumUnits(int* u) override { to_.GetNumUnits(u); }
  void GetRecords(int* n, LongWaveFormStructure* r) override { to_.GetRecords(n, r); }

 private:
  ServerLink& to_;
};

// With a link: the test's simulation; without: the program's own link
// through the client library.
class TestApp : public MoxApp {
 public:
  explicit TestApp(ServerLink* link) : link_(link) {}
  std::unique_ptr<ServerLink> MakeServerLink() override {
    return link_ ? std::make_unique<ForwardLink>(*link_) : MoxApp::MakeServerLink();
  }

 private:
  ServerLink* link_;
};

inline constexpr COLORREF kGreen = RGB(0, 255, 0);

class MoxUiTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
  }
  void TearDown() override {
    link.reset();
    SessionTest::TearDown();
  }

  // Runs the program; `body` is the user's session inside its dialog.  The
  // program is closed afterwards when the body left it open.  Returns whether
  // the program ended; `closedItself` tells whether it ended without the test
  // closing it.
  bool RunApp(const std::function<void(MoxDlg&)>& body, bool* closedItself = nullptr) {
    TestApp app(link.get());
    bool ended = false, exitedByTest = false;
    off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0,
                  [&] {
                    app.InitInstance();
                    ended = true;
                  }},
               Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                    auto* dlg = dynamic_cast<MoxDlg*>(app.m_pMainWnd);
                    if (!dlg) return;  // the program ended before the user could act
                    const HWND h = dlg->m_hWnd;
                    body(*dlg);
                    if (IsWindow(h) && (dlg->m_nFlags & WF_CONTINUEMODAL)) {
                      exitedByTest = true;
                      PostMessage(h, WM_COMMAND, ID_FILE_EXITMOX, 0);
                    }
                  }}});
    // The end of the program's main window posted WM_QUIT; what the script
    // still held runs now (without a dialog).
    MSG m;
    while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    off::Pump();
    while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    if (closedItself) *closedItself = ended && !exitedByTest;
    return ended;
  }

  // Key presses taken by a message loop of the thread (so that the dialog's
  // keyboard interface and the program's accelerators see them), as when
  // the user types while the dialog runs.
  static void Keys(std::vector<UINT> vks) {
    CWnd loop;
    ASSERT_TRUE(loop.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    std::vector<Ev> ev;
    ev.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { loop.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE); }});
    for (UINT vk : vks) {
      ev.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, vk, {}});
      ev.push_back(Ev{Ev::KeyUp, 0, 0, off::Button::Left, vk, {}});
    }
    ev.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { loop.EndModalLoop(0); }});
    off::Play(std::move(ev));
    loop.DestroyWindow();
  }

  static POINT Centre(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void ClickId(HWND parent, int id) {
    const POINT p = Centre(::GetDlgItem(parent, id));
    off::Click(p.x, p.y);
  }
  static void ClickItem(MoxDlg& d, int id) { ClickId(d.m_hWnd, id); }
  static void ClickListItem(HWND list, int i) {
    RECT r{};
    SendMessage(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    off::Click(p.x, p.y);
  }
  // A click at a place of the grid given as fractions of its client area.
  static void ClickGrid(MoxDlg& d, double fx, double fy) {
    RECT rc;
    GetClientRect(d.m_grid.m_hWnd, &rc);
    POINT p{int(rc.right * fx), int(rc.bottom * fy)};
    ClientToScreen(d.m_grid.m_hWnd, &p);
    off::Click(p.x, p.y);
  }
  // A click on a control that opens a modal dialog, in which `inside` then runs.
  static void ClickIntoDialog(HWND parent, int id, std::function<void()> inside) {
    const POINT p = Centre(::GetDlgItem(parent, id));
    off::Play(
        {Ev{Ev::Down, p.x, p.y}, Ev{Ev::Up, p.x, p.y}, Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(inside)}});
  }
  static std::string Text(HWND d, int id) {
    char buf[256] = {};
    GetDlgItemText(d, id, buf, sizeof buf);
    return buf;
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(::GetDlgItem(d, id)) != 0; }

  // Steps the server `polls` times, each time until the worker took the
  // signal, then lets the dialog handle what the worker posted.
  void Step(MoxDlg& d, int polls) {
    for (int i = 0; i < polls; ++i) {
      const int before = d.Signals();
      link->Step();
      ASSERT_TRUE(d.WaitSignals(before + 1));
    }
    off::Pump();
  }

  // Connected, event-triggered, averaging.
  void ConnectAndStartEventTriggered(MoxDlg& d) {
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 2);
    ClickItem(d, IDC_EVENTTRIG);
    ASSERT_EQ(d.Engine().Settings().TrigType, 1);
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 3);
    EXPECT_EQ(Text(d.m_hWnd, IDC_CONNECT), "Stop");
  }

  std::unique_ptr<SimLink> link;
};

}  // namespace quilex::mox::testing
