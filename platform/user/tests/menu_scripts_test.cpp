// Menu items in scripts the built-in faces lack (a Japanese desktop's date,
// Thai) are drawn with the desktop's fonts.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/testing/fonts.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace off = quilex::offscreen;
using Event = off::Event;

// Draws a drop-down menu on the offscreen backend and hands its pixels to a sample checker. The
// fixture builds one frame whose File menu has a replaceable first item; DropDown puts a text
// there, opens the menu by scripted keys, captures it and closes it again, so one frame serves
// every sample.
class MenuScriptsTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::InstallVirtualClock();
    off::ForgetLastClick();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QxMenuScripts";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    file_ = CreatePopupMenu();
    AppendMenu(file_, MF_STRING, 101, "");
    // the widest item: the menu is as wide whatever the first one shows
    AppendMenu(file_, MF_STRING, 102, "An item wider than every text shown above it");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file_, "&File");
    frame_ = CreateWindowEx(0, "QxMenuScripts", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            bar, nullptr, nullptr);
    off::Pump();
  }
  void TearDown() override {
    // The frame goes first, since a class with a living window can't be unregistered; its menu bar
    // and file_ are destroyed with it.
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterClass("QxMenuScripts", nullptr);
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  // The drop-down as it shows `text` as its first item.
  quilex::testing::Pixels DropDown(const std::string& text) {
    ModifyMenu(file_, 0, MF_BYPOSITION | MF_STRING, 101, text.c_str());
    quilex::testing::Pixels shown;
    auto key = [](Event::Kind kind, UINT vk) { return Event{kind, 0, 0, off::Button::Left, vk, {}}; };
    // Alt+F opens the popup through the mnemonic in "&File".
    std::vector<Event> s = {key(Event::KeyDown, VK_MENU), key(Event::KeyDown, 'F'), key(Event::KeyUp, 'F'),
                            key(Event::KeyUp, VK_MENU)};
    // The capture is itself a scripted event because the popup exists only between the opening
    // keys and the Escapes; #32768 is the system's class for menu windows.
    s.push_back(Event{Event::Run, 0, 0, off::Button::Left, 0,
                      [&] { shown = quilex::testing::ClientPixels(FindWindow("#32768", nullptr)); }});
    // Two Escapes: the first closes the popup, the second leaves the menu bar, so the next call
    // starts outside menu mode.
    for (int i = 0; i < 2; ++i) s.insert(s.end(), {key(Event::KeyDown, VK_ESCAPE), key(Event::KeyUp, VK_ESCAPE)});
    off::Play(s);
    return shown;
  }
  HWND frame_ = nullptr;
  HMENU file_ = nullptr;
};

TEST_F(MenuScriptsTest, ItemsShowScriptsTheBuiltInFacesLackWithTheDesktopsFonts) {
  const std::string missing =
      quilex::testing::ExpectSamplesDrawnWithGlyphs([&](const std::string& s) { return DropDown(s); });
  // A non-empty result skips the test with that text as the reason, rather than failing it.
  if (!missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
