// The small common controls: progress bar, up-down control, trackbar and
// hot-key control, driven by messages, the mouse and the keys.
#include "fixture.h"

#include <platform/clock.h>
#include <platform/smallctrls.h>

#include <string>
#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

// What the parent hears from the up-down control and the trackbar.
struct Heard {
  // One line for each message heard, in order: "delta position change", "h" or "v" with the scroll
  // code and position, "command code", or "released".
  std::vector<std::string> lines;
  int refuse = 0;  // answer UDN_DELTAPOS with this
};
// Global because a plain window procedure has no object to keep it in; SetUp replaces it before
// each test.
Heard g_heard;

LRESULT CALLBACK Parent(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(l);
      if (n->code == UDN_DELTAPOS) {
        auto* ud = reinterpret_cast<NMUPDOWN*>(l);
        // Logged before the answer is given, so a refused step shows up in the list as well.
        g_heard.lines.push_back("delta " + std::to_string(ud->iPos) + " " + std::to_string(ud->iDelta));
        // Zero lets the control make the change; non-zero stops it.
        return g_heard.refuse;
      }
      // The NM_ codes are negative while the field is unsigned, hence the cast before comparing.
      if ((int)n->code == NM_RELEASEDCAPTURE) g_heard.lines.push_back("released");
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The position travels in the 16-bit high word and is read as signed, so positions above
      // 32767 would be noted as negative. The ones expected in these tests go up to 10000.
      g_heard.lines.push_back(std::string(m == WM_HSCROLL ? "h " : "v ") + std::to_string(LOWORD(w)) + " " +
                              std::to_string((short)HIWORD(w)));
      return 0;
    case WM_COMMAND: g_heard.lines.push_back("command " + std::to_string(HIWORD(w))); return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

// The heard lines without the buddy edit's commands.
std::vector<std::string> HeardScrolls() {
  std::vector<std::string> out;
  // rfind with start 0 can match only at the beginning, so this is a prefix test. The edit sends
  // commands whenever the up-down control rewrites its text, and they would clutter the expected
  // lists.
  for (const auto& l : g_heard.lines)
    if (l.rfind("command", 0) != 0) out.push_back(l);
  return out;
}

class SmallTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    quilex::InstallVirtualClock();  // held presses repeat only when a test moves the clock
    // Clears the refusal flag along with the lines, so neither carries over from an earlier test.
    g_heard = Heard{};
    WNDCLASS wc{};
    wc.lpfnWndProc = Parent;
    wc.lpszClassName = "QxSmallParent";
    wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
    RegisterClass(&wc);
    parent_ =
        CreateWindowEx(0, "QxSmallParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, host_, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The handle is tested with IsWindow, so a parent that failed to be created or is already gone
    // does no harm. It must be destroyed before its class is unregistered.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClass("QxSmallParent", nullptr);
    if (quilex::VirtualClockInstalled()) quilex::UninstallVirtualClock();
    ControlsTest::TearDown();
  }
  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    // For a child window the menu argument carries the control's id; the id is widened to pointer
    // size first.
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_, (HMENU)(INT_PTR)id, nullptr,
                          nullptr);
  }
  static std::string Text(HWND h) {
    char buf[64] = {};
    // Text longer than 63 characters would be cut off.
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
  HWND parent_ = nullptr;
};

TEST_F(SmallTest, ProgressBarAnswersItsMessages) {
  HWND pb = Child(PROGRESS_CLASS, "", 0, 10, 10, 150, 16, 3);
  ASSERT_NE(pb, nullptr);
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    // What the message itself returns, which for most of the setters is the value before the
    // change.
    LRESULT want;
    // The position expected once the message has been handled.
    int pos;
  };
  // The rows run in order on one bar, each starting from the state the row before left. Stepping
  // by 20 from 190 gives 210, which passes 200 and comes round to 10; the new range from 100 then
  // lifts that 10 to 100.
  const Case cases[] = {
      {PBM_SETRANGE, 0, MAKELPARAM(0, 200), MAKELONG(0, 100), 0},  // the old range
      {PBM_SETPOS, 50, 0, 0, 50},
      {PBM_SETPOS, 500, 0, 50, 200},  // kept to the range
      {PBM_DELTAPOS, (WPARAM)-30, 0, 200, 170},
      {PBM_SETSTEP, 20, 0, 10, 170},
      {PBM_STEPIT, 0, 0, 170, 190},
      {PBM_STEPIT, 0, 0, 190, 10},  // past the end: round again from the start
      {PBM_SETRANGE32, 100, 100000, MAKELONG(0, 200), 100},
      {PBM_SETPOS, 75000, 0, 100, 75000},
      {PBM_GETRANGE, TRUE, 0, 100, 75000},
      {PBM_GETRANGE, FALSE, 0, 100000, 75000},
      {PBM_SETBARCOLOR, 0, RGB(0, 128, 0), (LRESULT)CLR_DEFAULT, 75000},
      {PBM_SETBKCOLOR, 0, RGB(255, 255, 255), (LRESULT)CLR_DEFAULT, 75000},
      {PBM_SETBKCOLOR, 0, RGB(0, 0, 0), RGB(255, 255, 255), 75000},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A failed expectation doesn't stop the loop, so the row number is printed to tell which one
    // failed.
    EXPECT_EQ(SendMessage(pb, c.msg, c.w, c.l), c.want) << "case " << n;
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), c.pos) << "case " << n;
    ++n;
  }
}

TEST_F(SmallTest, UpDownStepsItsBuddyAndAsksTheParentFirst) {
  // The edit must be created first: UDS_AUTOBUDDY takes the window just before the up-down control
  // as its buddy.
  HWND edit = Child("Edit", "", WS_BORDER, 10, 10, 80, 20, 1);
  HWND ud = Child(UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 14, 10, 2);
  ASSERT_NE(ud, nullptr);
  EXPECT_EQ((HWND)SendMessage(ud, UDM_GETBUDDY, 0, 0), edit);
  // Beside the buddy, which gave up the room.
  RECT er, ur;
  GetWindowRect(edit, &er);
  GetWindowRect(ud, &ur);
  // The edit gives up the control's 14 pixels less an overlap of 2, leaving 68.
  EXPECT_EQ(er.right - er.left, 80 - 14 + 2);
  EXPECT_EQ(ur.left, er.right - 2);
  // The height comes from the buddy; the 10 passed at creation is not kept.
  EXPECT_EQ(ur.bottom - ur.top, 20);
  // The classic range runs from 100 down to 0: up lowers the position.
  EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  // So the upper arrow proposes -1, and the parent hears it even at the end of the range.
  g_heard.lines.clear();
  off::Click(ur.left + 5, ur.top + 3);
  // The step is proposed, but 0 is already the end of the range, so no position line "v 4"
  // follows. Code 8 (SB_ENDSCROLL) marks the release.
  EXPECT_EQ(HeardScrolls(), (std::vector<std::string>{"delta 0 -1", "v 8 0"}));
  off::ForgetLastClick();
  // The upper bound is now the larger number, so the upper arrow counts up from here on.
  SendMessage(ud, UDM_SETRANGE32, 0, 2000);
  SendMessage(ud, UDM_SETPOS32, 0, 1500);
  EXPECT_EQ(Text(edit), "1,500");
  // A click on the upper arrow: asked, done, told; the release ends it.
  g_heard.lines.clear();
  off::Click(ur.left + 5, ur.top + 3);
  EXPECT_EQ(Text(edit), "1,501");
  // The proposal carries the old position and the change, then code 4 (SB_THUMBPOSITION) the new
  // position, then code 8 the end.
  EXPECT_EQ(HeardScrolls(), (std::vector<std::string>{"delta 1500 1", "v 4 1501", "v 8 0"}));
  // Refused, nothing moves.
  g_heard.lines.clear();
  g_heard.refuse = 1;
  off::Click(ur.left + 5, ur.bottom - 3);
  EXPECT_EQ(Text(edit), "1,501");
  // The parent was asked, but no "v 4" follows because the position did not change; the end is
  // still told.
  EXPECT_EQ(HeardScrolls(), (std::vector<std::string>{"delta 1501 -1", "v 8 0"}));
  // Must be put back, or the arrow-key steps below would be refused too.
  g_heard.refuse = 0;
  // The buddy's text is read back; text that is no number is an error.
  SetWindowText(edit, "2,000");
  g_heard.lines.clear();
  // With UDS_ARROWKEYS the control takes the up and down keys typed into its buddy, so the focus
  // goes to the edit, not to the up-down control.
  SetFocus(edit);
  off::Press(VK_UP);  // at the top already
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 2000);
  off::Press(VK_DOWN);
  // The step starts from the 2,000 typed into the edit, not from the 1,501 that the control last
  // set.
  EXPECT_EQ(Text(edit), "1,999");
  SetWindowText(edit, "abc");
  // A non-zero high word signals the error here; the 32-bit message below reports it through the
  // BOOL instead.
  EXPECT_EQ(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 1);
  BOOL err = FALSE;
  SendMessage(ud, UDM_GETPOS32, 0, (LPARAM)&err);
  EXPECT_TRUE(err);
  // Hexadecimal, wrapping at the ends.
  SetWindowLong(ud, GWL_STYLE, GetWindowLong(ud, GWL_STYLE) | UDS_WRAP);
  // The reply is the base before the change. Base 7 is refused with 0 and leaves 16 in force, as
  // the 0x7D0 below shows.
  EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 7, 0), 0);
  SendMessage(ud, UDM_SETPOS32, 0, 2000);
  EXPECT_EQ(Text(edit), "0x7D0");
  // 2000 is the top of the range, so with UDS_WRAP one step up lands on 0.
  off::Press(VK_UP);
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 0);
}

TEST_F(SmallTest, HeldArrowRepeatsFasterWithTime) {
  HWND ud = Child(UPDOWN_CLASS, "", UDS_HORZ, 10, 10, 30, 16, 2);
  SendMessage(ud, UDM_SETRANGE32, 0, 1000);
  // Steps of 1 from the start, and of 10 once the arrow has been held for 2 seconds.
  UDACCEL acc[] = {{0, 1}, {2, 10}};
  EXPECT_TRUE(SendMessage(ud, UDM_SETACCEL, 2, (LPARAM)acc));
  RECT r;
  GetWindowRect(ud, &r);
  // Makes an event that runs while the button is still held. It moves the virtual clock on and
  // then wakes the message queues, so that a timer that has come due is noticed.
  auto wait = [](int ms) {
    return off::Event{off::Event::Run, 0, 0, off::Button::Left, 0, [ms] {
                        quilex::AdvanceVirtualClock(ms);
                        quilex::user::WakeAllQueues();
                      }};
  };
  const int x = r.right - 4, y = r.top + 4;  // the right arrow: up
  // The clock stands at 600, 700 and 2700 ms after the waits. The last wait spans many repeat
  // times but brings one step, so the sum is 1 + 1 + 1 + 10 = 13.
  off::Play({off::Event{off::Event::Down, x, y}, wait(600), wait(100), wait(2000), off::Event{off::Event::Up, x, y}});
  // 1 at the press, 1 after the first delay, 1 a repeat later, then 10 a step.
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 13);
  EXPECT_EQ(g_heard.lines.back(), "h 8 0");
}

TEST_F(SmallTest, TrackbarFollowsKeysAndMouseAndTellsTheParent) {
  HWND tb = Child(TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 216, 32, 4);
  ASSERT_NE(tb, nullptr);
  SendMessage(tb, TBM_SETRANGEMIN, FALSE, 0);
  SendMessage(tb, TBM_SETRANGEMAX, TRUE, 10000);
  SendMessage(tb, TBM_SETPOS, TRUE, 2500);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 2500);
  SendMessage(tb, TBM_SETPOS, TRUE, 20000);
  // 20000 is beyond the range and is cut to its end.
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10000);
  // The reply is the old page size, still 20 although the range has grown to 10000.
  EXPECT_EQ(SendMessage(tb, TBM_SETPAGESIZE, 0, 1000), 20);
  EXPECT_EQ(SendMessage(tb, TBM_SETLINESIZE, 0, 10), 1);
  SendMessage(tb, TBM_SETTICFREQ, 2500, 0);
  // Ticks at 0, 2500, 5000, 7500 and 10000: both ends count.
  EXPECT_EQ(SendMessage(tb, TBM_GETNUMTICS, 0, 0), 5);
  // Keys: a step and its code, then TB_ENDTRACK when the key goes up.
  SetFocus(tb);
  g_heard.lines.clear();
  off::Press(VK_HOME);
  off::Press(VK_RIGHT);
  off::Press(VK_NEXT);
  // Home goes to 0, Right adds the line size of 10 and Page Down the page size of 1000.
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 1010);
  // Codes 6, 1 and 3 are TB_TOP, TB_LINEDOWN and TB_PAGEDOWN, each followed by 8, TB_ENDTRACK.
  // These codes carry no position, hence the zeros.
  EXPECT_EQ(g_heard.lines, (std::vector<std::string>{"h 6 0", "h 8 0", "h 1 0", "h 8 0", "h 3 0", "h 8 0"}));
  // Dragging the thumb to the far end.
  g_heard.lines.clear();
  RECT th, cr;
  // Asked for after the keys have moved the thumb, since the drag must start on the thumb where it
  // is now.
  SendMessage(tb, TBM_GETTHUMBRECT, 0, (LPARAM)&th);
  GetClientRect(tb, &cr);
  POINT a{(th.left + th.right) / 2, (th.top + th.bottom) / 2}, b{cr.right - 8, a.y};
  ClientToScreen(tb, &a);
  ClientToScreen(tb, &b);
  off::Play({off::Event{off::Event::Down, a.x, a.y}, off::Event{off::Event::Move, b.x, b.y},
             off::Event{off::Event::Up, b.x, b.y}});
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10000);
  // Code 5 (TB_THUMBTRACK) comes while dragging and code 4 (TB_THUMBPOSITION) on release, both
  // with the position. The capture notice comes last.
  EXPECT_EQ(g_heard.lines, (std::vector<std::string>{"h 5 10000", "h 4 10000", "h 8 0", "released"}));
  // A press on the channel left of the thumb pages toward the press.
  g_heard.lines.clear();
  // The thumb now stands at the far right, so the middle of the bar is to its left. The old
  // rectangle still serves for the height, which a horizontal move doesn't change.
  POINT c{cr.right / 2, (th.top + th.bottom) / 2};
  ClientToScreen(tb, &c);
  off::Click(c.x, c.y);
  // One page of 1000 back from 10000, not a jump to the place pressed.
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 9000);
  EXPECT_EQ(g_heard.lines, (std::vector<std::string>{"h 2 0", "h 8 0", "released"}));
}

TEST_F(SmallTest, HotKeyControlTakesTheCombinationTyped) {
  HWND hk = Child(HOTKEY_CLASS, "", WS_BORDER, 10, 10, 150, 20, 5);
  ASSERT_NE(hk, nullptr);
  SetFocus(hk);
  // The modifiers are held down around the K, because the control takes them as they stand when
  // the key is pressed.
  off::Key(VK_CONTROL, true);
  off::Key(VK_SHIFT, true);
  off::Press('K');
  off::Key(VK_SHIFT, false);
  off::Key(VK_CONTROL, false);
  // The key code is in the low byte and the modifier flags in the high byte.
  EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
  EXPECT_EQ(quilex::controls::HotKeyText('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT), "Ctrl + Shift + K");
  EXPECT_EQ(g_heard.lines.back(), "command " + std::to_string(EN_CHANGE));
  // Rules: a key alone is refused and gets Alt instead.
  SendMessage(hk, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_ALT, 0));
  off::Press(VK_F5);
  EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), MAKEWORD(VK_F5, HOTKEYF_ALT));
  // Backspace empties the control and is not taken as a key, or the rule above would have made it
  // Alt + Backspace.
  off::Press(VK_BACK);  // clears
  EXPECT_EQ(SendMessage(hk, HKM_GETHOTKEY, 0, 0), 0);
  EXPECT_EQ(quilex::controls::HotKeyText(0, 0), "None");
  SendMessage(hk, HKM_SETHOTKEY, MAKEWORD(VK_HOME, HOTKEYF_ALT), 0);
  EXPECT_EQ(quilex::controls::HotKeyText(VK_HOME, HOTKEYF_ALT), "Alt + Home");
}

TEST_F(SmallTest, SmallControlsMatchTheReference) {
  HWND pb = Child(PROGRESS_CLASS, "", 0, 10, 10, 150, 16, 3);
  SendMessage(pb, PBM_SETPOS, 45, 0);
  HWND smooth = Child(PROGRESS_CLASS, "", PBS_SMOOTH, 10, 32, 150, 12, 6);
  SendMessage(smooth, PBM_SETPOS, 70, 0);
  HWND vert = Child(PROGRESS_CLASS, "", PBS_VERTICAL, 170, 10, 16, 80, 7);
  SendMessage(vert, PBM_SETPOS, 30, 0);
  // Created just before the up-down control, so that UDS_AUTOBUDDY finds it.
  Child("Edit", "12", WS_BORDER, 10, 52, 60, 20, 1);
  // The place and size given here hardly matter, as the control is lined up with its buddy.
  Child(UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 14, 10, 2);
  HWND tb = Child(TRACKBAR_CLASS, "", TBS_AUTOTICKS, 10, 80, 150, 32, 4);
  SendMessage(tb, TBM_SETTICFREQ, 20, 0);
  SendMessage(tb, TBM_SETPOS, TRUE, 40);
  HWND vtb = Child(TRACKBAR_CLASS, "", TBS_VERT | TBS_AUTOTICKS, 196, 6, 32, 104, 8);
  SendMessage(vtb, TBM_SETTICFREQ, 25, 0);
  SendMessage(vtb, TBM_SETPOS, TRUE, 75);
  HWND ttb = Child(TRACKBAR_CLASS, "", TBS_TOP, 136, 120, 100, 30, 9);
  SendMessage(ttb, TBM_SETPOS, TRUE, 100);
  HWND hk = Child(HOTKEY_CLASS, "", WS_BORDER, 10, 120, 120, 20, 5);
  SendMessage(hk, HKM_SETHOTKEY, MAKEWORD('P', HOTKEYF_CONTROL), 0);
  // Lets the waiting paint messages run before the picture is compared.
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "smallctrls"));
}

}  // namespace
