// The menu bar: text buttons from a menu with their mnemonics, and a click
// on one that drops its pop-up under it and sends the choice to the frame.
#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>
#include <toolkit/secmbar.h>
#include <toolkit/scxfilter.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/tbarmgr.h>
#include <toolkit/tbarsdlg.h>
#include <toolkit/secres.h>

#include "controls_support.h"

#include <platform/controls.h>
#include <platform/locale.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/resources.h>
#include <platform/testing/locales.h>

#include <functional>

extern "C" bool quilex_resources_toolkit_controls_tests_toolbars();

namespace {

class CFeatureFrame : public CPlugInHost<SECFrameWnd> {
 public:
  SECMenuBarMessages* feature = nullptr;
  SECMenuBarMessages* bare = nullptr;  // menu-bar messages without a plug-in: the frame hands them over
  std::vector<UINT> commands;
  int minimizes = 0, closes = 0;
  HMENU answer = nullptr;  // to "WM_SECGETMENU"
  // the menus' commands have handlers (else the frame greys them)
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID >= 32800 && nID < 32900 && nCode == CN_UPDATE_COMMAND_UI) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return SECFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (feature != nullptr && feature->PreTranslateMessage(pMsg)) return TRUE;
    return SECFrameWnd::PreTranslateMessage(pMsg);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (bare != nullptr) {
      LRESULT r = 0;
      if (message == WM_NOTIFY && bare->OnNotify(wParam, lParam, &r)) return r;
      if (message == ::RegisterWindowMessage("WM_SEC_MENUPROD") && bare->OnMenuProd()) return 0;
      if (message == WM_INITMENUPOPUP) bare->OnInitMenuPopup();
      if (message == WM_MENUSELECT) bare->OnMenuSelect();
    }
    if (message == WM_COMMAND && lParam == 0) commands.push_back(LOWORD(wParam));
    if (message == ::RegisterWindowMessage("WM_SECGETMENU")) return (LRESULT)answer;
    if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE) {
      ++minimizes;
      return 0;
    }
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) {
      ++closes;
      return 0;
    }
    return CPlugInHost<SECFrameWnd>::WindowProc(message, wParam, lParam);
  }
};

HMENU g_dropped = nullptr;
POINT g_droppedAt;
UINT ChooseLast(HMENU menu, UINT, POINT pt, HWND) {
  g_dropped = menu;
  g_droppedAt = pt;
  return ::GetMenuItemID(menu, ::GetMenuItemCount(menu) - 1);
}

using Event = quilex::offscreen::Event;
Event KeyEvent(UINT vk, bool down) {
  return Event{down ? Event::KeyDown : Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, vk, {}};
}
Event Step(std::function<void()> f) {
  return Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, std::move(f)};
}
Event Mouse(Event::Kind kind, CPoint pt) { return Event{kind, pt.x, pt.y, quilex::offscreen::Button::Left, 0, {}}; }
// Plays the script through a loop that pre-translates each message as the
// program's own loop does (so the frame sees its keys first).
void PlayTranslated(std::vector<Event> s) {
  s.insert(s.begin(), Step([] {
             MSG m;
             while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
               if (m.message == WM_QUIT) break;
               if (AfxInternalPreTranslateMessage(&m)) continue;
               ::TranslateMessage(&m);
               ::DispatchMessage(&m);
             }
           }));
  quilex::offscreen::Play(std::move(s));
}
void Tap(std::vector<Event>& s, UINT vk) {
  s.push_back(KeyEvent(vk, true));
  s.push_back(KeyEvent(vk, false));
}

// The bar's request to drop the pop-up of its button `button`.
SECMenuBarRequest DropRequest(SECMenuBar* bar, int button) {
  SECMenuBarRequest request;
  std::memset(&request, 0, sizeof request);
  request.hdr.hwndFrom = bar->m_hWnd;
  request.hdr.code = (UINT)SECMBN_DROPDOWN;
  request.nButton = button;
  request.nMenuIndex = -1;
  return request;
}

// A frame with a menu bar (File, View, a greyed Tools) and its feature.
class MenuBar : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    quilex_resources_toolkit_controls_tests_toolbars();
    frame_ = new CFeatureFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "Menu bar", WS_OVERLAPPEDWINDOW, CRect(20, 20, 420, 180)));
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(frame_);
    menu_ = ::CreateMenu();
    file_ = ::CreatePopupMenu();
    view_ = ::CreatePopupMenu();
    ::AppendMenu(file_, MF_STRING, 32800, "&Open...");
    ::AppendMenu(file_, MF_STRING, 32801, "E&xit");
    ::AppendMenu(view_, MF_STRING, 32840, "&Status Bar");
    ::AppendMenu(view_, MF_STRING, 32841, "&Toolbar");
    ::AppendMenu(menu_, MF_POPUP, (UINT_PTR)file_, "&File");
    ::AppendMenu(menu_, MF_POPUP, (UINT_PTR)view_, "&View");
    ::AppendMenu(menu_, MF_POPUP | MF_GRAYED, (UINT_PTR)::CreatePopupMenu(), "&Tools");
    bar_ = new SECMenuBar;
    ASSERT_TRUE(bar_->CreateEx(0x300, frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 59647, "Menu bar"));
    bar_->m_bAutoDelete = TRUE;
    bar_->SetMenu(menu_);
    bar_->EnableDocking(CBRS_ALIGN_ANY);
    frame_->DockControlBar(bar_, AFX_IDW_DOCKBAR_TOP);
    feature_.PlugInTo(frame_);
    feature_.SetMenuBar(bar_);
    frame_->feature = &feature_;
    frame_->plug = &feature_;
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    frame_->SetFocus();
    quilex::offscreen::Pump();
  }
  void TearDown() override {
    quilex::user::SetPopupMenuHook(nullptr);
    frame_->feature = nullptr;
    frame_->plug = nullptr;
    feature_.UnPlug();
    frame_->DestroyWindow();
    ::DestroyMenu(menu_);
    GuiTest::TearDown();
  }
  // A child's icon: a blue page with a white band.
  static HICON MakeChildIcon() {
    CBitmap colour, mask;
    MakeBitmap(colour, 16, 16, RGB(0, 0, 160), CRect(3, 6, 13, 10), RGB(255, 255, 255));
    mask.CreateBitmap(16, 16, 1, 1, nullptr);  // all black: the icon is opaque
    ICONINFO info{TRUE, 0, 0, (HBITMAP)mask.m_hObject, (HBITMAP)colour.m_hObject};
    return ::CreateIconIndirect(&info);
  }
  CPoint ButtonCentre(int i) {
    CRect r;
    bar_->GetButtonRect(i, r);
    bar_->ClientToScreen(&r);
    return r.CenterPoint();
  }
  static bool Hilited(HMENU menu, int i) { return (::GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_HILITE) != 0; }
  CFeatureFrame* frame_ = nullptr;
  SECMenuBar* bar_ = nullptr;
  SECMenuBarFeature feature_;
  HMENU menu_ = nullptr, file_ = nullptr, view_ = nullptr;
};

TEST_F(MenuBar, ButtonsDropTheirPopupsAndTheChoiceReachesTheFrame) {
  ASSERT_EQ(bar_->GetBtnCount(), 3);
  EXPECT_EQ(bar_->FindMnemonic('v'), 1);
  EXPECT_EQ(bar_->FindMnemonic('q'), -1);
  CRect first, second;
  bar_->GetButtonRect(0, first);
  bar_->GetButtonRect(1, second);
  EXPECT_EQ(second.left, first.right);
  EXPECT_GT(first.Width(), 20);
  CheckPicture(frame_->m_hWnd, "menu_bar.png");

  quilex::user::SetPopupMenuHook(ChooseLast);
  CRect r = second;
  bar_->ClientToScreen(&r);
  quilex::offscreen::Click(r.CenterPoint().x, r.CenterPoint().y);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, view_);
  EXPECT_EQ(g_droppedAt.x, r.left);
  EXPECT_EQ(g_droppedAt.y, r.bottom);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32841});
  // a greyed item drops nothing
  g_dropped = nullptr;
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(ButtonCentre(2).x, ButtonCentre(2).y);
  EXPECT_EQ(g_dropped, nullptr);
  // keyboard mode: the arrows move the hot button round the enabled ones,
  // Down drops its pop-up, a mnemonic drops its button's, Esc leaves
  frame_->commands.clear();
  bar_->EnterKeyMode(0);
  EXPECT_TRUE(feature_.HasKeyboardHooks());
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar_->GetHotButton(), 1);
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar_->GetHotButton(), 0);  // round, past the greyed Tools
  quilex::offscreen::Press(VK_LEFT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar_->GetHotButton(), 1);
  g_dropped = nullptr;
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, view_);
  EXPECT_FALSE(bar_->IsInKeyMode());
  EXPECT_FALSE(feature_.HasKeyboardHooks());
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32841});
  bar_->EnterKeyMode(1);
  quilex::offscreen::Press('F');
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, file_);
  bar_->EnterKeyMode(0);
  quilex::offscreen::Press(VK_ESCAPE);
  EXPECT_FALSE(bar_->IsInKeyMode());
  EXPECT_EQ(bar_->GetHotButton(), -1);
  // the system menu drops from the bar; its choice comes back as a system command
  quilex::user::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return SC_MINIMIZE; });
  bar_->DropSystemMenu();
  quilex::offscreen::Pump();
  EXPECT_EQ(frame_->minimizes, 1);
}

// A button near the right edge of the monitor drops its menu under it,
// moved left only as far as the work area's edge needs, not beside it.
TEST_F(MenuBar, AButtonNearTheRightEdgeDropsItsMenuUnderIt) {
  CRect button;
  bar_->GetButtonRect(1, button);
  bar_->ClientToScreen(&button);
  CRect frame;
  frame_->GetWindowRect(&frame);
  const RECT work = quilex::user::WorkAreaOf(button);
  frame_->SetWindowPos(nullptr, frame.left + (work.right - 30) - button.left, frame.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  quilex::offscreen::Pump();
  bar_->GetButtonRect(1, button);
  bar_->ClientToScreen(&button);
  SECMenuBarRequest request = DropRequest(bar_, 1);
  RECT dropped{};
  std::vector<Event> s;
  s.push_back(Step([&] { feature_.TrackButtonMenu(bar_, view_, request); }));
  s.push_back(Step([&] {
    if (HWND popup = ::FindWindow("#32768", nullptr)) ::GetWindowRect(popup, &dropped);
  }));
  Tap(s, VK_ESCAPE);
  quilex::offscreen::Play(std::move(s));
  ASSERT_GT(dropped.right, dropped.left) << "no menu dropped";
  EXPECT_EQ(dropped.top, button.bottom);
  EXPECT_EQ(dropped.right, work.right);
  EXPECT_LE(dropped.left, button.left);
}

// Tracking takes the bar, the menu and the request it is given: the menu
// drops under the request's button of that bar, a system menu at the
// frame's icon, and the choices reach the frame.
TEST_F(MenuBar, TrackingDropsTheMenuGivenUnderTheBarsButton) {
  quilex::user::SetPopupMenuHook(ChooseLast);
  SECMenuBarRequest request = DropRequest(bar_, 0);
  g_dropped = nullptr;
  feature_.TrackButtonMenu(bar_, view_, request);  // the first button, another menu
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, view_);
  CRect first;
  bar_->GetButtonRect(0, first);
  bar_->ClientToScreen(&first);
  EXPECT_EQ(g_droppedAt.x, first.left);
  EXPECT_EQ(g_droppedAt.y, first.bottom);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32841});
  EXPECT_FALSE(feature_.HasTrackingHook());
  // no menu, or a button the bar does not have: nothing drops
  g_dropped = nullptr;
  feature_.TrackButtonMenu(bar_, nullptr, request);
  request.nButton = bar_->GetBtnCount();
  feature_.TrackButtonMenu(bar_, file_, request);
  EXPECT_EQ(g_dropped, nullptr);
  request.nButton = -1;
  quilex::user::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return SC_MINIMIZE; });
  feature_.TrackSystemMenu(bar_, ::GetSystemMenu(frame_->m_hWnd, FALSE), request);
  quilex::offscreen::Pump();
  EXPECT_EQ(frame_->minimizes, 1);
  EXPECT_FALSE(feature_.IsTrackingSysMenu());
}

// In the platform's own pop-up: Right without a sub-menu moves to the next
// button's pop-up with its first item hot, Left back; the mouse on another
// button switches to its pop-up and a press on the open button closes it.
TEST_F(MenuBar, OpenPopupsFollowTheArrowsAndTheMouseAlongTheBar) {
  std::vector<Event> s;
  bool viewFirstHot = false, fileFirstHot = false, fileOpenByMouse = false, hookOn = false;
  s.push_back(Mouse(Event::Down, ButtonCentre(0)));
  s.push_back(Mouse(Event::Up, ButtonCentre(0)));
  s.push_back(Step([&] { hookOn = feature_.HasTrackingHook(); }));
  Tap(s, VK_RIGHT);
  s.push_back(Step([&] { viewFirstHot = Hilited(view_, 0) && !Hilited(file_, 0); }));
  Tap(s, VK_LEFT);
  s.push_back(Step([&] { fileFirstHot = Hilited(file_, 0); }));
  Tap(s, VK_RIGHT);
  // two moves: the first after a pop-up opens only marks the place
  s.push_back(Mouse(Event::Move, ButtonCentre(0) + CPoint(1, 0)));
  s.push_back(Mouse(Event::Move, ButtonCentre(0)));
  s.push_back(Step([&] { fileOpenByMouse = bar_->m_nMenuBtn == 0; }));
  s.push_back(Mouse(Event::Down, ButtonCentre(0)));  // the open button: closes
  s.push_back(Mouse(Event::Up, ButtonCentre(0)));
  bool closed = false;
  s.push_back(Step([&] { closed = ::FindWindow("#32768", nullptr) == nullptr; }));
  for (int i = 0; i < 3; ++i) Tap(s, VK_ESCAPE);  // whatever is still open
  quilex::offscreen::Play(s);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(hookOn);
  EXPECT_TRUE(viewFirstHot);
  EXPECT_TRUE(fileFirstHot);
  EXPECT_TRUE(fileOpenByMouse);
  EXPECT_FALSE(feature_.HasTrackingHook());
  EXPECT_EQ(bar_->m_nMenuBtn, -1);
  EXPECT_TRUE(frame_->commands.empty());
  // Right, then Enter on the first item of the next pop-up chooses it
  s.clear();
  s.push_back(Mouse(Event::Down, ButtonCentre(0)));
  Tap(s, VK_RIGHT);
  Tap(s, VK_RETURN);
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Play(s);
  quilex::offscreen::Pump();
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32840});
}

// Alt and F10 enter and leave keyboard mode, Alt with a mnemonic drops the
// button's pop-up with its first item hot, a control of the view keeps its
// own mnemonic, an F10 accelerator of the frame wins, Alt+Space drops the
// system menu, where a double click on the icon runs its default item.
// The menu bar's messages serve a frame that carries no bitmap-menu plug-in.
TEST_F(MenuBar, TheBarsMessagesServeAFrameWithoutThePlugIn) {
  frame_->plug = nullptr;
  feature_.SetMenuBar(nullptr);
  struct CBareMessages : SECMenuBarMessages {
    CWnd* frame = nullptr;
    CWnd* GetFrameWnd() const override { return frame; }
  } bare;
  bare.frame = frame_;
  bare.SetMenuBar(bar_);
  frame_->feature = frame_->bare = &bare;
  // Alt: keyboard mode with its hooks; Right moves the hot button; Esc leaves
  std::vector<Event> s;
  Tap(s, VK_MENU);
  PlayTranslated(s);
  EXPECT_TRUE(bar_->IsInKeyMode());
  EXPECT_TRUE(bare.HasKeyboardHooks());
  EXPECT_EQ(bar_->GetHotButton(), 0);
  s.clear();
  Tap(s, VK_RIGHT);
  PlayTranslated(s);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar_->GetHotButton(), 1);
  s.clear();
  Tap(s, VK_ESCAPE);
  PlayTranslated(s);
  EXPECT_FALSE(bar_->IsInKeyMode());
  EXPECT_FALSE(bare.HasKeyboardHooks());
  // a click on a button drops its pop-up under it; the choice reaches the frame
  quilex::user::SetPopupMenuHook(ChooseLast);
  g_dropped = nullptr;
  frame_->commands.clear();
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(ButtonCentre(0).x, ButtonCentre(0).y);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, file_);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32801});
  EXPECT_FALSE(bare.HasTrackingHook());
  frame_->feature = frame_->bare = nullptr;
}

// A mnemonic of the bar is a whole character of any alphabet and case:
// Alt with a character no key makes (its bytes one a message), or the
// character in keyboard mode, drops the button whose mnemonic it is; a
// label whose mnemonic shares its first byte with another's answers only
// for its own.
TEST_F(MenuBar, MnemonicsAreWholeCharactersOfAnyAlphabetAndCase) {
  HMENU menu = ::CreateMenu();
  HMENU popups[4];
  const char* labels[4] = {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB",                  // Файл
                           "&\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0",  // Правка
                           "&\xC3\x84ndern",                                     // Ändern
                           "&Edit"};
  // a Russian layout beside a US one has E on the keys of у and ф: a
  // character's own mnemonic comes first, then the Latin letter's
  quilex::user::SetOtherGroupLetter(
      [](UINT ch) -> UINT { return ch == 0x443 || ch == 0x423 || ch == 0x444 || ch == 0x424 ? 'E' : 0; });
  for (int i = 0; i < 4; ++i) {
    popups[i] = ::CreatePopupMenu();
    ::AppendMenu(popups[i], MF_STRING, 32810 + i, "Item");
    ::AppendMenu(menu, MF_POPUP, (UINT_PTR)popups[i], labels[i]);
  }
  ASSERT_TRUE(bar_->SetMenu(menu));
  frame_->RecalcLayout();
  EXPECT_EQ(bar_->FindMnemonic(0x444), 0);   // ф
  EXPECT_EQ(bar_->FindMnemonic(0x424), 0);   // Ф
  EXPECT_EQ(bar_->FindMnemonic(0x43F), 1);   // п
  EXPECT_EQ(bar_->FindMnemonic(0xE4), 2);    // ä
  EXPECT_EQ(bar_->FindMnemonic(0x416), -1);  // Ж
  EXPECT_EQ(bar_->FindMnemonic(0x443), 3);   // у, on the key of E
  quilex::user::SetPopupMenuHook([](HMENU dropped, UINT, POINT, HWND) -> UINT {
    g_dropped = dropped;
    return 0;
  });
  struct Case {
    const char* typed;
    bool keyboardMode;  // typed after Alt alone, else with Alt held
    int dropped;        // the button, -1 for none
  } cases[] = {{"\xD0\xBF", false, 1}, {"\xC3\x84", false, 2},  {"\xD1\x84", true, 0},
               {"\xC3\xA4", true, 2},  {"\xD0\x96", false, -1},  // п Ä ф ä Ж
               {"\xD1\x83", false, 3},                           // у
               {"\xD1\x83", true, 3}};
  for (const Case& c : cases) {
    g_dropped = nullptr;
    std::vector<Event> s;
    if (c.keyboardMode) Tap(s, VK_MENU);
    else s.push_back(KeyEvent(VK_MENU, true));
    for (const char* p = c.typed; *p; ++p)
      s.push_back(Event{Event::Char, 0, 0, quilex::offscreen::Button::Left, (unsigned char)*p, {}});
    if (!c.keyboardMode) s.push_back(KeyEvent(VK_MENU, false));
    PlayTranslated(s);
    quilex::offscreen::Pump();
    EXPECT_EQ(g_dropped, c.dropped < 0 ? nullptr : popups[c.dropped]) << c.typed;
    EXPECT_FALSE(bar_->IsInKeyMode()) << c.typed;  // a chord's Alt enters nothing, a mnemonic leaves the mode
    if (bar_->IsInKeyMode()) bar_->ExitKeyMode();
  }
  quilex::user::SetOtherGroupLetter(nullptr);
  ASSERT_TRUE(bar_->SetMenu(menu_));
  ::DestroyMenu(menu);
}

// A letter key (Alt+I, or I in keyboard mode) is the letter the user sees
// underlined in either case, also where its small letter's capital is
// another character (Turkish: "i" and "İ").
TEST_F(MenuBar, ALetterKeyChoosesItsSmallLetterInTheUsersLanguage) {
  quilex::LocaleTable turkish;
  ASSERT_TRUE(quilex::testing::EnsureLocale("tr_TR.UTF-8") && quilex::LocaleTableFromName("tr_TR.UTF-8", turkish));
  quilex::LocaleScope scope(turkish);
  HMENU menu = ::CreateMenu();
  HMENU popups[3];
  const char* labels[3] = {"Ed&it", "&Window", "&Insert"};
  for (int i = 0; i < 3; ++i) {
    popups[i] = ::CreatePopupMenu();
    ::AppendMenu(popups[i], MF_STRING, 32810 + i, "Item");
    ::AppendMenu(menu, MF_POPUP, (UINT_PTR)popups[i], labels[i]);
  }
  quilex::user::SetPopupMenuHook([](HMENU dropped, UINT, POINT, HWND) -> UINT {
    g_dropped = dropped;
    return 0;
  });
  struct Case {
    int buttons;  // the first buttons of the bar
    UINT key;
    bool keyboardMode;  // typed after Alt alone, else with Alt held
    int dropped;
  } cases[] = {{2, 'I', false, 0}, {2, 'I', true, 0}, {2, 'W', false, 1}, {3, 'I', false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.buttons << " buttons, " << (char)c.key << (c.keyboardMode ? " alone" : ""));
    while (::GetMenuItemCount(menu) > c.buttons) ::RemoveMenu(menu, (UINT)c.buttons, MF_BYPOSITION);
    if (::GetMenuItemCount(menu) < c.buttons) ::AppendMenu(menu, MF_POPUP, (UINT_PTR)popups[2], labels[2]);
    ASSERT_TRUE(bar_->SetMenu(menu));
    frame_->RecalcLayout();
    g_dropped = nullptr;
    std::vector<Event> s;
    if (c.keyboardMode) Tap(s, VK_MENU);
    else s.push_back(KeyEvent(VK_MENU, true));
    Tap(s, c.key);
    if (!c.keyboardMode) s.push_back(KeyEvent(VK_MENU, false));
    PlayTranslated(s);
    quilex::offscreen::Pump();
    EXPECT_EQ(g_dropped, popups[c.dropped]);
    if (bar_->IsInKeyMode()) bar_->ExitKeyMode();
  }
  quilex::user::SetPopupMenuHook(nullptr);
  ASSERT_TRUE(bar_->SetMenu(menu_));
  ::DestroyMenu(menu);
  if (::IsMenu(popups[2])) ::DestroyMenu(popups[2]);
}

TEST_F(MenuBar, AltF10AndMnemonicsFromTheFrame) {
  std::vector<Event> s;
  Tap(s, VK_MENU);
  PlayTranslated(s);
  EXPECT_TRUE(bar_->IsInKeyMode());
  EXPECT_EQ(bar_->GetHotButton(), 0);
  PlayTranslated(s);
  EXPECT_FALSE(bar_->IsInKeyMode());

  bool fileFirstHot = false;
  s.clear();
  s.push_back(KeyEvent(VK_MENU, true));
  Tap(s, 'F');
  s.push_back(KeyEvent(VK_MENU, false));
  s.push_back(Step([&] { fileFirstHot = Hilited(file_, 0); }));
  Tap(s, VK_RETURN);
  PlayTranslated(s);
  quilex::offscreen::Pump();
  EXPECT_TRUE(fileFirstHot);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32800});
  EXPECT_FALSE(bar_->IsInKeyMode());  // the release of Alt after a chord enters nothing

  // a button of the active view with the same mnemonic keeps it
  auto* view = new CWhiteView;
  ASSERT_TRUE(
      view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 100), frame_, AFX_IDW_PANE_FIRST));
  CButton button;
  ASSERT_TRUE(button.Create("&File name", WS_CHILD | WS_VISIBLE, CRect(4, 4, 90, 24), view, 1));
  frame_->SetActiveView(view);
  MSG altF{frame_->m_hWnd, WM_SYSKEYDOWN, 'F', 0, 0, {0, 0}};
  MSG altV{frame_->m_hWnd, WM_SYSKEYDOWN, 'V', 0, 0, {0, 0}};
  BOOL tookF = TRUE, tookV = FALSE;
  quilex::user::SetPopupMenuHook([](HMENU menu, UINT, POINT, HWND) -> UINT {
    g_dropped = menu;
    return 0;
  });
  g_dropped = nullptr;
  s.clear();
  s.push_back(KeyEvent(VK_MENU, true));
  s.push_back(Step([&] {
    tookF = feature_.PreTranslateMessage(&altF);
    tookV = feature_.PreTranslateMessage(&altV);
  }));
  s.push_back(KeyEvent(VK_MENU, false));
  PlayTranslated(s);
  EXPECT_FALSE(tookF);
  EXPECT_TRUE(tookV);
  EXPECT_EQ(g_dropped, view_);
  // "&&" in the button's label is a plain ampersand: Alt+F is the bar's again
  button.SetWindowText("R&&D && &&File name");
  g_dropped = nullptr;
  tookF = FALSE;
  PlayTranslated(
      {KeyEvent(VK_MENU, true), Step([&] { tookF = feature_.PreTranslateMessage(&altF); }), KeyEvent(VK_MENU, false)});
  EXPECT_TRUE(tookF);
  EXPECT_EQ(g_dropped, file_);
  frame_->SetActiveView(nullptr);
  button.DestroyWindow();
  view->DestroyWindow();

  // F10 with an F10 accelerator of the frame: no keyboard mode
  ACCEL f10{FVIRTKEY, VK_F10, 32801};
  frame_->m_hAccelTable = ::CreateAcceleratorTable(&f10, 1);
  s.clear();
  Tap(s, VK_F10);
  PlayTranslated(s);
  EXPECT_FALSE(bar_->IsInKeyMode());
  ::DestroyAcceleratorTable(frame_->m_hAccelTable);
  frame_->m_hAccelTable = nullptr;
  PlayTranslated(s);
  EXPECT_TRUE(bar_->IsInKeyMode());
  PlayTranslated({KeyEvent(VK_ESCAPE, true), KeyEvent(VK_ESCAPE, false)});
  EXPECT_FALSE(bar_->IsInKeyMode());

  // Alt+Space: the system menu under the icon; a double click on the icon
  // closes it and runs its default item (Close)
  quilex::user::SetPopupMenuHook(nullptr);
  bool sysOpen = false;
  CRect w;
  frame_->GetWindowRect(&w);
  CPoint icon(w.left + ::GetSystemMetrics(SM_CXFRAME) + 4, w.top + ::GetSystemMetrics(SM_CYFRAME) + 4);
  frame_->ScreenToClient(&icon);
  s.clear();
  s.push_back(KeyEvent(VK_MENU, true));
  Tap(s, VK_SPACE);
  s.push_back(KeyEvent(VK_MENU, false));
  s.push_back(Step([&] {
    sysOpen = feature_.IsTrackingSysMenu() && ::FindWindow("#32768", nullptr) != nullptr;
    frame_->PostMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(icon.x, icon.y));
  }));
  PlayTranslated(s);
  quilex::offscreen::Pump();
  EXPECT_TRUE(sysOpen);
  EXPECT_FALSE(feature_.IsTrackingSysMenu());
  EXPECT_EQ(frame_->closes, 1);
}

// Menus by resource id: the bar keeps what it loads; the host of a floated
// bar without a menu of its own shows the main window's.
TEST_F(MenuBar, MenusByResourceId) {
  EXPECT_FALSE(bar_->SetMenuByID(999));
  EXPECT_EQ(bar_->GetBtnCount(), 3);
  frame_->m_nIDHelp = 700;
  ASSERT_TRUE(bar_->SetMenuByID(SEC_IDR_FLOATINGMDICHILD));
  EXPECT_EQ(bar_->GetMenuID(), (UINT)SEC_IDR_FLOATINGMDICHILD);
  ASSERT_EQ(bar_->GetBtnCount(), 2);
  EXPECT_EQ(bar_->FindMnemonic('W'), 1);
  HMENU loaded = bar_->GetMenu();
  feature_.SetMenu(700);
  EXPECT_EQ(bar_->GetMenu(), loaded);  // the same menu, loaded once
  // a request naming a resource id and a position asks the frame
  quilex::user::SetPopupMenuHook(ChooseLast);
  g_dropped = nullptr;
  SECMenuBarRequest request{};
  request.hdr = NMHDR{bar_->m_hWnd, 59647, (UINT)SECMBN_DROPDOWN};
  request.nButton = 1;
  request.hMenu = (HMENU)(UINT_PTR)700;
  request.nMenuIndex = 1;
  frame_->SendMessage(WM_NOTIFY, 59647, (LPARAM)&request);
  EXPECT_EQ(g_dropped, nullptr);  // this frame knows no menu of that id
  frame_->answer = ::GetSubMenu(loaded, 1);
  frame_->SendMessage(WM_NOTIFY, 59647, (LPARAM)&request);
  EXPECT_EQ(g_dropped, ::GetSubMenu(loaded, 1));
}

// The MDI menu bar: a maximized child puts its icon in front and its
// caption buttons at the end; the buttons act on the child, a press released
// elsewhere does nothing, and the icon drops the child's system menu.
using CMDIHost = CPlugInHost<SECMDIFrameWnd>;

TEST_F(MenuBar, MaximizedChildGivesTheMdiBarItsIconAndCaptionButtons) {
  auto* main = new CMDIHost;
  ASSERT_TRUE(main->Create(nullptr, "MDI", WS_OVERLAPPEDWINDOW | CFrameWnd::FWS_ADDTOTITLE, CRect(0, 0, 480, 300)));
  main->EnableDocking(CBRS_ALIGN_ANY);
  Adopt(main);
  auto* bar = new SECMDIMenuBar;
  ASSERT_TRUE(bar->CreateEx(0x300 | CBRS_EX_UNIDIRECTIONAL, main, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                            59647, "Menu bar"));
  bar->m_bAutoDelete = TRUE;
  bar->SetMenu(menu_);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  main->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  SECMenuBarFeature feature;
  feature.PlugInTo(main);
  feature.SetMenuBar(bar);
  main->plug = &feature;
  main->ShowWindow(SW_SHOW);
  auto* child = new CMDIChildWnd;
  ASSERT_TRUE(
      child->Create(nullptr, "Data 1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 120), main));
  HICON icon16 = MakeChildIcon();
  child->SetIcon(icon16, FALSE);
  child->MDIMaximize();
  bar->UpdateMaxChildButtons();
  main->RecalcLayout();
  quilex::offscreen::Pump();
  ASSERT_TRUE(bar->HasMaxChildButtons());
  EXPECT_EQ(static_cast<SECCapMenuBtn*>(bar->GetButton(0))->m_hIcon, icon16);
  ASSERT_EQ(bar->GetBtnCount(), 5);
  auto* caption = dynamic_cast<SECBtnCaption*>(bar->GetButton(4));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->m_dwCapFlags & (SEC_BTNCAP_SHOWN | SEC_BTNCAP_MINRESTORE),
            (DWORD)(SEC_BTNCAP_SHOWN | SEC_BTNCAP_MINRESTORE));
  EXPECT_EQ(caption->m_cx, 3 * caption->m_cxPart + 2);
  EXPECT_EQ(bar->NextButton(-1, 1), 1);  // the keys skip the icon
  CheckPicture(main->m_hWnd, "mdi_menu_bar.png");
  // the flat look: the caption buttons are glyphs on the flat face, a pressed
  // part framed
  SECSetFlatLook(TRUE);
  caption->m_nPressedPart = 2;
  caption->m_nStyle |= SEC_TBBS_PRESSED;
  bar->Invalidate();
  CheckPicture(main->m_hWnd, "mdi_menu_bar_flat.png");
  caption->m_nPressedPart = -1;
  caption->m_nStyle &= ~SEC_TBBS_PRESSED;
  SECSetFlatLook(FALSE);
  bar->Invalidate();

  // parts: minimize, restore, close; without minimize and restore only close answers
  for (int part = 0; part < 3; ++part)
    EXPECT_EQ(caption->PartAt(caption->PartRect(part).CenterPoint().x, caption->PartRect(part).CenterPoint().y), part);
  caption->m_dwCapFlags &= ~SEC_BTNCAP_MINRESTORE;
  EXPECT_EQ(caption->PartAt(caption->PartRect(1).CenterPoint().x, caption->PartRect(1).CenterPoint().y), -1);
  caption->m_dwCapFlags |= SEC_BTNCAP_MINRESTORE;
  TOOLINFO ti{};
  caption->OnToolHitTest(caption->PartRect(2).CenterPoint().x, caption->PartRect(2).CenterPoint().y, &ti);
  EXPECT_EQ(ti.uFlags, (UINT)HTCLOSE);

  auto partOnScreen = [&](int part) {
    CPoint pt = caption->PartRect(part).CenterPoint();
    bar->ClientToScreen(&pt);
    return pt;
  };
  // restore pressed and released elsewhere: nothing
  quilex::offscreen::Play({Mouse(Event::Down, partOnScreen(1)), Mouse(Event::Move, partOnScreen(1) + CPoint(0, 40)),
                           Mouse(Event::Up, partOnScreen(1) + CPoint(0, 40))});
  quilex::offscreen::Pump();
  BOOL maximized = FALSE;
  EXPECT_EQ(main->MDIGetActive(&maximized), child);
  EXPECT_TRUE(maximized);
  // the icon drops the child's system menu; Restore restores the child and the buttons go
  HMENU dropped = nullptr;
  static HMENU* s_dropped = &dropped;
  quilex::user::SetPopupMenuHook([](HMENU menu, UINT, POINT, HWND) -> UINT {
    *s_dropped = menu;
    return SC_RESTORE;
  });
  CPoint icon = bar->GetButton(0)->GetRect().CenterPoint();
  bar->ClientToScreen(&icon);
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(icon.x, icon.y);
  quilex::offscreen::Pump();
  quilex::user::SetPopupMenuHook(nullptr);
  EXPECT_EQ(dropped, ::GetSystemMenu(child->m_hWnd, FALSE));
  EXPECT_EQ(::GetMenuDefaultItem(dropped, FALSE, 0), (UINT)SC_CLOSE);
  main->MDIGetActive(&maximized);
  EXPECT_FALSE(maximized);
  bar->UpdateMaxChildButtons();
  EXPECT_FALSE(bar->HasMaxChildButtons());
  EXPECT_EQ(bar->GetBtnCount(), 3);
  // maximized again, the close part closes it
  child->MDIMaximize();
  bar->UpdateMaxChildButtons();
  main->RecalcLayout();
  quilex::offscreen::Pump();
  caption = dynamic_cast<SECBtnCaption*>(bar->GetButton(bar->GetBtnCount() - 1));
  ASSERT_NE(caption, nullptr);
  const HWND hChild = child->m_hWnd;
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(partOnScreen(2).x, partOnScreen(2).y);
  quilex::offscreen::Pump();
  EXPECT_FALSE(::IsWindow(hChild));
  bar->UpdateMaxChildButtons();
  EXPECT_EQ(bar->GetBtnCount(), 3);
  main->plug = nullptr;
  feature.UnPlug();
  app_->m_pMainWnd = frame_;
  main->DestroyWindow();
  ::DestroyIcon(icon16);
}

// A frame made with the menu-bar option: it carries its MDI menu bar on top
// (no window menu), the bar shows the active document's menu with the MDI
// window list in it, a maximized child's icon and caption buttons, and the
// frame's own menu again when the last document goes.
class CBarDoc : public CDocument {
  DECLARE_DYNCREATE(CBarDoc)
};
IMPLEMENT_DYNCREATE(CBarDoc, CDocument)

class CMenuBarMain : public SECMDIFrameWnd {
 public:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (SECMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuBarMain, SECMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(MenuBar, FrameWithTheMenuBarOptionCarriesItsBar) {
  SECRegisterFrameMenuBar();
  auto* tpl =
      new SECMultiDocTemplate(702, RUNTIME_CLASS(CBarDoc), RUNTIME_CLASS(SECMDIChildWnd), RUNTIME_CLASS(CWhiteView));
  app_->AddDocTemplate(tpl);
  auto* main = new CMenuBarMain;
  main->EnableMenuBar(TRUE);
  ASSERT_TRUE(main->LoadFrame(701, WS_OVERLAPPEDWINDOW | CFrameWnd::FWS_ADDTOTITLE));
  Adopt(main);
  main->MoveWindow(0, 0, 520, 320);
  main->ShowWindow(SW_SHOW);
  main->RecalcLayout();
  quilex::offscreen::Pump();
  ASSERT_TRUE(main->HasMenuBar());
  EXPECT_EQ(::GetMenu(main->m_hWnd), nullptr);  // no window menu
  auto* bar = dynamic_cast<SECMDIMenuBar*>(main->GetMenuBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDlgCtrlID(), SEC_IDW_MENUBAR);
  ASSERT_NE(bar->m_pDockBar, nullptr);
  EXPECT_EQ(bar->m_pDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
  auto* feature = dynamic_cast<SECMenuBarFeature*>(main->GetMenuPlugIn());
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->GetMenuBar(), bar);
  HMENU own = main->GetDefaultMenu();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(bar->GetMenu(), own);
  EXPECT_EQ(bar->GetBtnCount(), 4);
  EXPECT_EQ(main->GetMenuForId(701), own);
  // the bar has the maximized child's buttons: the caption's are off
  SECMsgFilter* captionList = main->m_pMsgFilter->FindFilter(SEC_FILTER_CAPTIONLIST, nullptr, -1);
  EXPECT_TRUE(captionList == nullptr || !captionList->IsEnabled());

  // a document: its menu with the window list; maximized, the child's buttons
  CDocument* doc = tpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar->GetMenu(), tpl->m_hMenuShared);
  EXPECT_EQ(bar->GetMenuID(), 702u);
  EXPECT_EQ(::GetMenu(main->m_hWnd), nullptr);
  HMENU window = ::GetSubMenu(tpl->m_hMenuShared, 2);
  ASSERT_EQ(::GetMenuItemCount(window), 3);  // Cascade, a separator, the document
  char text[64] = "";
  ::GetMenuString(window, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_EQ(std::string(text), "&1 Data1");
  auto* child = static_cast<CMDIChildWnd*>(main->MDIGetActive());
  ASSERT_NE(child, nullptr);
  HICON icon16 = MakeChildIcon();
  child->SetIcon(icon16, FALSE);
  child->MDIMaximize();
  quilex::offscreen::Pump();
  EXPECT_TRUE(bar->HasMaxChildButtons());
  main->RecalcLayout();
  CheckPicture(main->m_hWnd, "menu_bar_frame.png");

  // context help on the bar: the close part and a text button
  auto* caption = dynamic_cast<SECBtnCaption*>(bar->GetButton(bar->GetBtnCount() - 1));
  ASSERT_NE(caption, nullptr);
  const CPoint close = caption->PartRect(2).CenterPoint();
  EXPECT_EQ(bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(close.x, close.y)), 126726);
  const CPoint file = bar->GetButton(1)->GetRect().CenterPoint();
  EXPECT_EQ(bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(file.x, file.y)), 0x40000 + HTMENU);
  // Alt alone puts the frame's bar in keyboard mode
  std::vector<Event> s;
  Tap(s, VK_MENU);
  PlayTranslated(s);
  EXPECT_TRUE(bar->IsInKeyMode());
  PlayTranslated(s);
  EXPECT_FALSE(bar->IsInKeyMode());
  // an in-place item that wants no border space tells the bar
  CRect none(0, 0, 0, 0);
  main->NegotiateBorderSpace(CFrameWnd::borderSet, &none);
  EXPECT_TRUE(bar->m_bEmptyBorderSpace);

  // the last document goes: the frame's own menu again
  doc->OnCloseDocument();
  quilex::offscreen::Pump();
  EXPECT_EQ(bar->GetMenu(), own);
  EXPECT_FALSE(bar->HasMaxChildButtons());
  app_->m_pMainWnd = frame_;
  main->DestroyWindow();
  quilex::offscreen::Pump();
  ::DestroyIcon(icon16);
}

// A main frame with the menu-bar option that restores its saved layout and
// toolbars while it is being made, as the program's main frame does.
class CLayoutMain : public SECMDIFrameWnd {
 public:
  explicit CLayoutMain(const char* profile) : m_profile(profile) {}
  ~CLayoutMain() override { delete m_pMgr; }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (SECMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    m_pMgr = new SECToolBarManager(this);
    m_pMgr->LoadToolBarResource(128);
    const UINT ids[] = {32800, 32801, 0, 32802};
    m_pMgr->DefineDefaultToolBar(59392, "File", 4, ids, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP);
    SetControlBarManager(m_pMgr);
    LoadBarState(m_profile);
    m_pMgr->LoadState(m_profile);
    return 0;
  }
  const char* m_profile;
  SECToolBarManager* m_pMgr = nullptr;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLayoutMain, SECMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(MenuBar, SavedLayoutPutsTheMenuBarBackInItsPlace) {
  SECRegisterFrameMenuBar();
  auto make = [&](BOOL bMenuBar = TRUE) {
    auto* main = new CLayoutMain("MenuBarLayout");
    main->EnableMenuBar(bMenuBar);
    EXPECT_TRUE(main->LoadFrame(701, WS_OVERLAPPEDWINDOW));
    main->MoveWindow(0, 0, 520, 320);
    main->ShowWindow(SW_SHOW);
    main->RecalcLayout();
    quilex::offscreen::Pump();
    return main;
  };
  auto dockOf = [](CControlBar* bar) { return bar->m_pDockBar ? (int)bar->m_pDockBar->GetDlgCtrlID() : 0; };
  CLayoutMain* main = make();
  auto* bar = dynamic_cast<SECMDIMenuBar*>(main->GetMenuBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dockOf(bar), AFX_IDW_DOCKBAR_TOP);
  const int buttons = bar->GetBtnCount();
  main->DockControlBar(bar, AFX_IDW_DOCKBAR_BOTTOM);
  main->RecalcLayout();
  CRect was;
  bar->GetWindowRect(&was);
  main->SaveBarState("MenuBarLayout");
  main->m_pMgr->SaveState("MenuBarLayout");
  main->DestroyWindow();
  quilex::offscreen::Pump();

  main = make();
  bar = dynamic_cast<SECMDIMenuBar*>(main->GetMenuBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dockOf(bar), AFX_IDW_DOCKBAR_BOTTOM);
  // one menu bar, still showing the frame's menu
  int menuBars = 0;
  for (POSITION pos = main->m_listControlBars.GetHeadPosition(); pos != nullptr;)
    if (static_cast<CControlBar*>(main->m_listControlBars.GetNext(pos))->GetDlgCtrlID() == SEC_IDW_MENUBAR) ++menuBars;
  EXPECT_EQ(menuBars, 1);
  EXPECT_EQ(bar->GetMenu(), main->GetDefaultMenu());
  EXPECT_EQ(bar->GetBtnCount(), buttons);
  ASSERT_NE(dynamic_cast<SECTBMenuBtn*>(bar->GetButton(0)), nullptr);
  CRect now;
  bar->GetWindowRect(&now);
  EXPECT_EQ(now.TopLeft(), was.TopLeft());
  EXPECT_EQ(now.Height(), was.Height());
  ASSERT_NE(main->m_pMgr->FindToolBar(59392), nullptr);
  EXPECT_EQ(dockOf(main->m_pMgr->FindToolBar(59392)), AFX_IDW_DOCKBAR_TOP);

  // "Reset" on the Toolbars page gives the bar its menu's buttons again
  bar->RemoveButton(0);
  {
    SECToolBarSheet sheet("Customize", main);
    SECToolBarsPage page;
    page.SetManager(main->m_pMgr);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(main));
    quilex::offscreen::Pump();
    CCheckListBox& list = page.m_toolbarList;
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetItemData(i) == SEC_IDW_MENUBAR) list.SetCurSel(i);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_TOOLBAR_LIST, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
    CString text;
    page.GetDlgItemText(IDC_SEC_RESET, text);
    EXPECT_EQ(std::string(text), "&Reset");
    EXPECT_FALSE(page.GetDlgItem(IDC_SEC_NAME)->IsWindowEnabled());
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_RESET, BN_CLICKED), (LPARAM)page.GetDlgItem(IDC_SEC_RESET)->m_hWnd);
    EXPECT_EQ(bar->GetBtnCount(), buttons);
    sheet.SendMessage(WM_COMMAND, IDCANCEL, 0);
    quilex::offscreen::Pump();
  }
  main->DestroyWindow();
  quilex::offscreen::Pump();

  // a frame without the option makes no menu bar of the saved record
  main = make(FALSE);
  EXPECT_EQ(main->GetMenuBar(), nullptr);
  EXPECT_EQ(main->GetControlBar(SEC_IDW_MENUBAR), nullptr);
  EXPECT_NE(main->m_pMgr->FindToolBar(59392), nullptr);
  app_->m_pMainWnd = frame_;
  main->DestroyWindow();
  quilex::offscreen::Pump();
}

// A frame that enables docking only after it was made (after LoadFrame)
// docks its menu bar then, first in the top row, as a frame that docks
// during WM_CREATE does: the toolbars docked later come under it.
TEST_F(MenuBar, DockingEnabledAfterCreationDocksTheMenuBarFirst) {
  SECRegisterFrameMenuBar();
  for (const bool mdi : {true, false}) {
    SCOPED_TRACE(mdi ? "MDI frame" : "SDI frame");
    CFrameWnd* frame = mdi ? static_cast<CFrameWnd*>(new SECMDIFrameWnd) : new SECFrameWnd;
    if (mdi) static_cast<SECMDIFrameWnd*>(frame)->EnableMenuBar(TRUE);
    else static_cast<SECFrameWnd*>(frame)->EnableMenuBar(TRUE);
    ASSERT_TRUE(frame->LoadFrame(701, WS_OVERLAPPEDWINDOW));
    Adopt(frame);
    frame->MoveWindow(0, 0, 520, 320);
    CControlBar* bar =
        mdi ? static_cast<SECMDIFrameWnd*>(frame)->GetMenuBar() : static_cast<SECFrameWnd*>(frame)->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->m_pDockBar, nullptr);  // no dock bars yet
    auto* toolbar = new SECCustomToolBar;
    ASSERT_TRUE(toolbar->CreateEx(CBRS_EX_COOL | CBRS_EX_GRIPPER, frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 59392));
    toolbar->m_bAutoDelete = TRUE;
    toolbar->EnableDocking(CBRS_ALIGN_ANY);
    if (mdi) static_cast<SECMDIFrameWnd*>(frame)->EnableDocking(CBRS_ALIGN_ANY);
    else static_cast<SECFrameWnd*>(frame)->EnableDocking(CBRS_ALIGN_ANY);
    sec_docking::DockControlBar(frame, toolbar, nullptr, nullptr);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    quilex::offscreen::Pump();
    CDockBar* top = sec_docking::DockBarByID(frame, AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(bar->m_pDockBar, top);
    EXPECT_EQ(bar->GetParent(), top);
    // the menu bar's row is the first shown, the toolbar's below it
    CRect rm, rt;
    bar->GetWindowRect(&rm);
    toolbar->GetWindowRect(&rt);
    EXPECT_GT(rm.Width(), 0);
    EXPECT_GE(rt.top, rm.bottom - 2);
    int first = -1;
    for (int i = 0; i < int(top->m_arrBars.size()); ++i)
      if (CControlBar* b = top->m_arrBars[size_t(i)].pBar; b && b->IsVisible()) {
        first = i;
        break;
      }
    ASSERT_GE(first, 0);
    EXPECT_EQ(top->m_arrBars[size_t(first)].pBar, bar);
    app_->m_pMainWnd = frame_;
    frame->DestroyWindow();
    quilex::offscreen::Pump();
  }
}

}  // namespace

namespace {

TEST(ButtonClassTable, MakesTheButtonClassOfAnId) {
  const SECBtnMapEntry table[] = {
      {&SECTBMenuBtn::classSECTBMenuBtn, 32850, SEC_TBBS_NOCMDUIDISABLE, {7, 8, (ULONG_PTR) "&Go", 9}},
      {nullptr, 0, 0, {0, 0, 0, 0}},
  };
  SECCustomToolBar bar;
  bar.SetButtonMaps(table);
  const UINT ids[] = {32850, 32800};
  bar.SetButtons(ids, 2);
  auto* text = dynamic_cast<SECTBMenuBtn*>(bar.GetButton(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_nType, 3);
  EXPECT_EQ(std::string(text->m_strText), "&Go");
  EXPECT_EQ(text->m_cMnemonic, 'G');
  EXPECT_EQ(text->m_nValue1, 7u);
  EXPECT_TRUE(text->GetStyle() & SEC_TBBS_NOCMDUIDISABLE);
  EXPECT_EQ(text->GetButtonClass()->m_pBaseClass, &SECStdBtn::classSECStdBtn);
  EXPECT_EQ(bar.GetButton(1)->GetButtonClass(), &SECStdBtn::classSECStdBtn);
  EXPECT_EQ(bar.GetButton(1)->m_nType, 0);
}

}  // namespace
