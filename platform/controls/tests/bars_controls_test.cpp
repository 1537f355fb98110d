// Status bar, toolbar and tool tips on the offscreen backend.
#include <platform/barctrls.h>
#include <platform/clock.h>
#include <platform/testing/monitors.h>

#include "bars/bars_ids.h"
#include "fixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

using quilex::offscreen::Click;
using quilex::offscreen::MoveMouse;
using quilex::offscreen::Pump;

// One WM_NOTIFY as the host received it. The fields are copied out because the header behind
// lParam is only good while the message is being handled. The two hot item ids stay 0 for other
// notification codes.
struct Note {
  int code;
  UINT_PTR id;
  int idOld = 0, idNew = 0;  // TBN_HOTITEMCHANGE
};

// These are globals because a window procedure is a plain callback and has no way to the fixture
// object. SetUp empties both vectors, so a count in a test covers that test alone.
std::vector<qxtest::Command> g_commands;
std::vector<Note> g_notes;
std::string g_tipAnswer = "Callback tip";

// Records what the controls report to their parent, and answers requests for tip text. A second
// window of the same class reports into the same vectors.
LRESULT CALLBACK BarsHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    // wParam packs the control or button id in the low word and the notification code in the high
    // word. lParam is cut to 32 bits and turned back into a window handle.
    case WM_COMMAND: g_commands.push_back({LOWORD(w), HIWORD(w), HwndFromValue((uint32_t)l)}); return 0;
    case WM_NOTIFY: {
      auto* hdr = (NMHDR*)l;
      Note n{(int)hdr->code, hdr->idFrom};
      // Only this code comes with an NMTBHOTITEM behind the header; reading these fields for
      // another code would read some other structure.
      if ((int)hdr->code == TBN_HOTITEMCHANGE) {
        n.idOld = ((NMTBHOTITEM*)l)->idOld;
        n.idNew = ((NMTBHOTITEM*)l)->idNew;
      }
      g_notes.push_back(n);
      // The answer goes into the buffer inside the structure, bounded by its size. The tool's id
      // is part of the text, so tool 2 gets "Callback tip 2" and a test can tell which tool was
      // asked about.
      if ((int)hdr->code == TTN_GETDISPINFO) {
        auto* di = (NMTTDISPINFO*)l;
        snprintf(di->szText, sizeof di->szText, "%s %d", g_tipAnswer.c_str(), (int)hdr->idFrom);
      }
      return 0;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

// Gives each test a fresh host window on the offscreen backend and a clock that the test moves by
// hand, so delays need no real waiting. Tests put their controls into host_ and then read the
// globals that BarsHostProc fills.
class BarControlsTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::InstallVirtualClock();
    quilex::backend::Start();
    quilex::controls::RegisterClasses();
    // Keeps a click remembered from an earlier test from pairing with this test's first click as a
    // double click.
    quilex::offscreen::ForgetLastClick();
    g_commands.clear();
    g_notes.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = BarsHostProc;
    wc.lpszClassName = "QxBarsHost";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    // A popup without a border has a client area as large as the window, so tests can work with
    // 300 and 160 directly. Its place at 20,20 makes client and screen coordinates differ, which
    // shows up a forgotten conversion.
    host_ = CreateWindowEx(0, "QxBarsHost", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 160, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // The host goes before its class, since a class cannot be unregistered while a window of it
    // exists. Destroying the host also takes its child controls and the windows it owns. IsWindow
    // covers a host that was never created.
    if (IsWindow(host_)) DestroyWindow(host_);
    UnregisterClass("QxBarsHost", nullptr);
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  HWND MakeToolbar(DWORD style) {
    // CCS_NORESIZE keeps the bar at the given 300 x 30 instead of letting it fit itself to the
    // parent.
    HWND tb = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | CCS_NORESIZE | style, 0, 0, 300, 30,
                             host_, (HMENU)(INT_PTR)7, nullptr, nullptr);
    TBADDBITMAP ab{(HINSTANCE)-1, IDB_TOOLS};
    // The result is the index of the first picture added. It is 0 on a new bar, so the picture
    // numbers 0 to 3 in the button table fit without an offset.
    EXPECT_EQ(SendMessage(tb, TB_ADDBITMAP, 4, (LPARAM)&ab), 0);
    // Tests address these by position: red 0, green 1, separator 2, blue 3, yellow 4. Blue and
    // yellow stand side by side as one check group, while green toggles by itself. Changing the
    // order changes the expected rectangles and indexes in the tests below.
    TBBUTTON b[] = {
        {0, ID_TOOL_RED, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {1, ID_TOOL_GREEN, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
        {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
        {2, ID_TOOL_BLUE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {3, ID_TOOL_YELLOW, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    };
    EXPECT_TRUE(SendMessage(tb, TB_ADDBUTTONS, 5, (LPARAM)b));
    return tb;
  }
  // Returns screen coordinates, as the mouse functions expect, while TB_GETITEMRECT answers in the
  // bar's client coordinates. For button 0 the rectangle 0,0 to 23,22 has its centre at 11,11,
  // which is 31,31 on the screen. The button must be visible, because a hidden one has no
  // rectangle to fill r with.
  POINT Centre(HWND tb, int index) {
    RECT r;
    SendMessage(tb, TB_GETITEMRECT, index, (LPARAM)&r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tb, &p);
    return p;
  }
  HWND host_ = nullptr;
};

// ---- status bar ------------------------------------------------------------------------

TEST_F(BarControlsTest, StatusBarPartsTextsAndPlacement) {
  // Position and size are passed as zeros on purpose: the bar has to find its own place from the
  // parent's client area.
  HWND sb = CreateWindowEx(0, STATUSCLASSNAME, "Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, host_,
                           (HMENU)(INT_PTR)9, nullptr, nullptr);
  ASSERT_NE(sb, nullptr);
  // along the bottom of the parent, full width
  RECT wr, hc;
  GetWindowRect(sb, &wr);
  GetClientRect(host_, &hc);
  POINT tl{wr.left, wr.top};
  ScreenToClient(host_, &tl);
  EXPECT_EQ(tl.x, 0);
  EXPECT_EQ(wr.right - wr.left, hc.right);
  EXPECT_EQ(tl.y + (wr.bottom - wr.top), hc.bottom);
  // the creation text is part 0
  char buf[64] = {0};
  // The low word of the result is the text length, 5 for "Ready"; the high word holds the drawing
  // type.
  EXPECT_EQ(LOWORD(SendMessage(sb, SB_GETTEXT, 0, (LPARAM)buf)), 5);
  EXPECT_STREQ(buf, "Ready");

  // Each number is the right edge of a part, not its width; -1 lets the last part run to the end
  // of the bar.
  int rights[] = {100, 160, -1};
  ASSERT_TRUE(SendMessage(sb, SB_SETPARTS, 3, (LPARAM)rights));
  EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 0, 0), 3);
  int borders[3];
  ASSERT_TRUE(SendMessage(sb, SB_GETBORDERS, 0, (LPARAM)borders));
  // borders[2] is the gap between parts, so each part after the first starts at the previous right
  // edge plus that gap. The last part ends at 300 less the width of a scroll bar, the room kept
  // for the size grip.
  struct Case {
    int part;
    int left, right;
  } cases[] = {{0, 0, 100}, {1, 100 + borders[2], 160}, {2, 160 + borders[2], 300 - GetSystemMetrics(SM_CXVSCROLL)}};
  for (const Case& c : cases) {
    RECT r;
    ASSERT_TRUE(SendMessage(sb, SB_GETRECT, c.part, (LPARAM)&r)) << c.part;
    EXPECT_EQ(r.left, c.left) << c.part;
    EXPECT_EQ(r.right, c.right) << c.part;
    EXPECT_EQ(r.top, borders[1]);
  }
  RECT none;
  // Three parts have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_FALSE(SendMessage(sb, SB_GETRECT, 3, (LPARAM)&none));
  EXPECT_FALSE(SendMessage(sb, SB_SETPARTS, 0, (LPARAM)rights));  // refused, parts kept
  EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 0, 0), 3);

  // The part number and the drawing type share wParam. The length query hands both results back in
  // one value: 3 for "CAP" in the low word and the type in the high word.
  EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 1 | SBT_POPOUT, (LPARAM) "CAP"));
  LRESULT r1 = SendMessage(sb, SB_GETTEXTLENGTH, 1, 0);
  EXPECT_EQ(LOWORD(r1), 3);
  EXPECT_EQ(HIWORD(r1), SBT_POPOUT);
  EXPECT_FALSE(SendMessage(sb, SB_SETTEXT, 7, (LPARAM) "x"));  // no such part

  // simple mode shows its own text and keeps the parts' texts
  SendMessage(sb, SB_SETTEXT, SB_SIMPLEID, (LPARAM) "Menu help");
  SendMessage(sb, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessage(sb, SB_ISSIMPLE, 0, 0));
  SendMessage(sb, SB_SIMPLE, FALSE, 0);
  SendMessage(sb, SB_GETTEXT, 1, (LPARAM)buf);
  EXPECT_STREQ(buf, "CAP");

  // the size grip sizes the parent
  POINT grip{wr.right - 2, wr.bottom - 2};
  EXPECT_EQ(SendMessage(sb, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessage(sb, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 5, wr.bottom - 2)), HTCLIENT);
  // pressing it and dragging sizes the top-level window
  RECT before, after;
  GetWindowRect(host_, &before);
  using E = quilex::offscreen::Event;
  // The pointer travels 40 across and 30 down between press and release, so the host grows from
  // 300 x 160 to 340 x 190. Its left edge stays, as only the bottom right corner is dragged.
  quilex::offscreen::Play(
      {{E::Down, grip.x, grip.y}, {E::Move, grip.x + 40, grip.y + 30}, {E::Up, grip.x + 40, grip.y + 30}});
  GetWindowRect(host_, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30);
  EXPECT_EQ(after.left, before.left);

  // a taller parent: the bar follows when the parent passes WM_SIZE on
  SetWindowPos(host_, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);
  // The host's procedure does not pass WM_SIZE to its children, so the test sends it. The zero
  // arguments show that the bar measures the parent itself and does not rely on the size in the
  // message.
  SendMessage(sb, WM_SIZE, 0, 0);
  GetWindowRect(sb, &wr);
  GetClientRect(host_, &hc);
  POINT bottom{wr.right, wr.bottom};
  ScreenToClient(host_, &bottom);
  EXPECT_EQ(bottom.y, hc.bottom);
  EXPECT_EQ(bottom.x, 320);
}

// ---- toolbar ---------------------------------------------------------------------------

TEST_F(BarControlsTest, ToolbarLaysOutButtonsAndSeparators) {
  HWND tb = MakeToolbar(TBSTYLE_FLAT);
  EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, ID_TOOL_BLUE, 0), 3);
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 999, 0), -1);
  // Width is in the low word and height in the high word: 23 x 22 for each button.
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(23, 22));
  // Buttons are 23 wide and the separator 8, laid end to end: 0, 23, 46, then 46 + 8 = 54, 77, and
  // the last one ends at 100.
  struct Case {
    int index, left, right;
  } cases[] = {{0, 0, 23}, {1, 23, 46}, {2, 46, 54}, {3, 54, 77}, {4, 77, 100}};
  for (const Case& c : cases) {
    RECT r;
    ASSERT_TRUE(SendMessage(tb, TB_GETITEMRECT, c.index, (LPARAM)&r));
    EXPECT_EQ(r.left, c.left) << c.index;
    EXPECT_EQ(r.right, c.right) << c.index;
  }
  // a hidden button takes no room
  SendMessage(tb, TB_HIDEBUTTON, ID_TOOL_GREEN, MAKELONG(TRUE, 0));
  RECT r;
  EXPECT_FALSE(SendMessage(tb, TB_GETITEMRECT, 1, (LPARAM)&r));
  SendMessage(tb, TB_GETITEMRECT, 3, (LPARAM)&r);
  // Without green's 23 pixels, blue moves from 54 to 31. Its index stays 3, because a hidden
  // button keeps its position in the list.
  EXPECT_EQ(r.left, 31);
  SendMessage(tb, TB_HIDEBUTTON, ID_TOOL_GREEN, MAKELONG(FALSE, 0));
  // a wrapped button ends its row
  SendMessage(tb, TB_SETSTATE, ID_TOOL_GREEN, MAKELONG(TBSTATE_ENABLED | TBSTATE_WRAP, 0));
  SendMessage(tb, TB_GETITEMRECT, 3, (LPARAM)&r);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 2);
  // hit testing: a button's index, a separator's as -1 - index
  POINT p{10, 5};
  // Takes the wrap off again, so that the separator is back on the first row for the hit test at
  // 50,5.
  SendMessage(tb, TB_SETSTATE, ID_TOOL_GREEN, MAKELONG(TBSTATE_ENABLED, 0));
  EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, (LPARAM)&p), 0);
  p = POINT{50, 5};
  // x = 50 lies in the separator's range 46 to 54. Its index is 2, which gives -1 - 2 = -3.
  EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, (LPARAM)&p), -3);
  // deleting shifts the rest
  EXPECT_TRUE(SendMessage(tb, TB_DELETEBUTTON, 0, 0));
  // Blue was at index 3 and moves to 2 once red is gone. The failing call below names an index
  // past the end of the list.
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, ID_TOOL_BLUE, 0), 2);
  EXPECT_FALSE(SendMessage(tb, TB_DELETEBUTTON, 9, 0));
}

TEST_F(BarControlsTest, ToolbarClicksSendCommandsAndToggleChecks) {
  HWND tb = MakeToolbar(TBSTYLE_FLAT);
  // Lets pending work such as the first painting finish before the mouse is used.
  Pump();
  POINT red = Centre(tb, 0);
  Click(red.x, red.y);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].id, ID_TOOL_RED);
  EXPECT_EQ(g_commands[0].code, BN_CLICKED);
  EXPECT_EQ(g_commands[0].from, tb);
  EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, ID_TOOL_RED, 0));

  // a check button toggles; a check group keeps one checked
  struct Step {
    int index;
    bool green, blue, yellow;
  } steps[] = {{1, true, false, false},
               {1, false, false, false},
               {3, false, true, false},
               {4, false, false, true},
               {4, false, false, true}};
  for (const Step& s : steps) {
    POINT p = Centre(tb, s.index);
    Click(p.x, p.y);
    EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, ID_TOOL_GREEN, 0) != 0, s.green) << s.index;
    EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, ID_TOOL_BLUE, 0) != 0, s.blue) << s.index;
    EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, ID_TOOL_YELLOW, 0) != 0, s.yellow) << s.index;
  }
  // One command from red and five from the steps. The last step counts too, although it changes no
  // check.
  EXPECT_EQ(g_commands.size(), 6u);

  // a disabled button and a separator send nothing
  g_commands.clear();
  SendMessage(tb, TB_ENABLEBUTTON, ID_TOOL_RED, MAKELONG(FALSE, 0));
  Click(red.x, red.y);
  POINT sep = Centre(tb, 2);
  Click(sep.x, sep.y);
  EXPECT_TRUE(g_commands.empty());

  // released away from the button: no command
  POINT blue = Centre(tb, 3);
  // Blue's centre is at 65 in the bar, so 60 further is 125, past the last button's right edge at
  // 100. The release therefore hits no button, and the pressed look must be gone as well.
  quilex::offscreen::Play({{quilex::offscreen::Event::Down, blue.x, blue.y},
                           {quilex::offscreen::Event::Move, blue.x + 60, blue.y},
                           {quilex::offscreen::Event::Up, blue.x + 60, blue.y}});
  EXPECT_TRUE(g_commands.empty());
  EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, ID_TOOL_BLUE, 0));

  // the notification window can be changed
  HWND other = CreateWindowEx(0, "QxBarsHost", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ((HWND)SendMessage(tb, TB_SETPARENT, (WPARAM)other, 0), host_);
  Click(blue.x, blue.y);
  ASSERT_EQ(g_commands.size(), 1u);
  DestroyWindow(other);
}

TEST_F(BarControlsTest, FlatToolbarTracksTheHotButton) {
  HWND tb = MakeToolbar(TBSTYLE_FLAT);
  Pump();
  POINT red = Centre(tb, 0), green = Centre(tb, 1);
  MoveMouse(red.x, red.y);
  // TB_GETHOTITEM answers with a button's index, or -1 for none, whereas the notifications checked
  // below carry command ids, with 0 for none.
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 0);
  MoveMouse(green.x, green.y);
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 1);
  // 80 below green's centre is outside the 30 pixel high bar but still over the host.
  MoveMouse(green.x, green.y + 80);  // off the bar
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  std::vector<std::pair<int, int>> changes;
  for (const Note& n : g_notes)
    if (n.code == TBN_HOTITEMCHANGE) changes.push_back({n.idOld, n.idNew});
  // Each change starts with the id the previous one ended with. The direct move from red to green
  // is a single change, without a step through "none".
  const std::vector<std::pair<int, int>> expected = {
      {0, ID_TOOL_RED}, {ID_TOOL_RED, ID_TOOL_GREEN}, {ID_TOOL_GREEN, 0}};
  EXPECT_EQ(changes, expected);
}

TEST_F(BarControlsTest, ToolbarPictureShowsStatesAndTheDisabledLook) {
  HWND tb = MakeToolbar(0);
  SendMessage(tb, TB_CHECKBUTTON, ID_TOOL_GREEN, MAKELONG(TRUE, 0));
  SendMessage(tb, TB_ENABLEBUTTON, ID_TOOL_YELLOW, MAKELONG(FALSE, 0));
  HWND sb = CreateWindowEx(0, STATUSCLASSNAME, "Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, host_,
                           nullptr, nullptr, nullptr);
  int rights[] = {180, 220, -1};
  SendMessage(sb, SB_SETPARTS, 3, (LPARAM)rights);
  // A leading tab is not drawn; it centres the text within its part.
  SendMessage(sb, SB_SETTEXT, 1, (LPARAM) "\tCAP");
  SendMessage(sb, SB_SETTEXT, 2 | SBT_NOBORDERS, (LPARAM) "NUM");
  // The bars must be painted before their pixels can be read.
  Pump();
  // the disabled image keeps no colour of its own
  HDC dc = GetDC(tb);
  RECT r;
  SendMessage(tb, TB_GETITEMRECT, 4, (LPARAM)&r);
  bool yellowSeen = false;
  // Searches the whole button and not one point, so that a single pixel left in the image's own
  // colour is found.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPixel(dc, x, y) == RGB(200, 150, 0)) yellowSeen = true;
  SendMessage(tb, TB_GETITEMRECT, 0, (LPARAM)&r);
  // The counterpart to the search above: the enabled red button does show its colour, so the
  // missing yellow comes from the disabled look and not from a bar without images.
  const COLORREF redInside = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(tb, dc);
  EXPECT_FALSE(yellowSeen);
  EXPECT_EQ(redInside, RGB(200, 0, 0));
  EXPECT_TRUE(qxtest::MatchesReference(host_, "bars"));
}

// ---- tool tips -------------------------------------------------------------------------

class ToolTipTest : public BarControlsTest {
 protected:
  void SetUp() override {
    BarControlsTest::SetUp();
    // TTS_ALWAYSTIP lets tips appear whether or not the owner is the active window, so the tests
    // need not activate the host.
    tip_ = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, host_, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(tip_, nullptr);
  }
  // The rectangle is in the host's client coordinates, and the tool is known by the host handle
  // together with the id. TTF_SUBCLASS makes the tip window watch the host's mouse messages
  // itself, so no test has to relay them. A failed assertion here ends only this helper, not the
  // calling test.
  void AddRectTool(UINT_PTR id, RECT r, LPSTR text, UINT flags = TTF_SUBCLASS) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = host_;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, (LPARAM)&ti));
  }
  // Moving the clock makes timers due; the pump afterwards lets them be handled before the test
  // looks at the result.
  void Advance(int ms) {
    quilex::AdvanceVirtualClock(ms);
    Pump();
  }
  // Returns the text of the tip on display, or an empty string if there is no current tool or the
  // tip is hidden. The first call fills in the tool's identity, which the second needs to find the
  // text. The buffer has 80 bytes, a size the test of long texts counts on.
  std::string Shown() {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    if (!SendMessage(tip_, TTM_GETCURRENTTOOL, 0, (LPARAM)&ti) || !IsWindowVisible(tip_)) return "";
    char buf[80] = {0};
    ti.lpszText = buf;
    SendMessage(tip_, TTM_GETTEXT, 0, (LPARAM)&ti);
    return buf;
  }
  POINT HostAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(host_, &p);
    return p;
  }
  HWND tip_ = nullptr;
};

TEST_F(ToolTipTest, TipShowsAfterTheInitialDelayAndPopsLater) {
  AddRectTool(1, RECT{10, 10, 60, 40}, (LPSTR) "Left tool");
  AddRectTool(2, RECT{100, 10, 160, 40}, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 2);
  const int initial = (int)SendMessage(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
  EXPECT_EQ(initial, (int)GetDoubleClickTime());
  // With a double click time of 500 ms, for example, a tip comes after 500 ms and goes after 5000.
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), initial * 10);

  POINT a = HostAt(20, 20);
  MoveMouse(a.x, a.y);
  // Stops 10 ms short of the delay and then goes 20 on, 10 past it, so a tip that comes too early
  // or too late fails.
  Advance(initial - 10);
  EXPECT_FALSE(IsWindowVisible(tip_));
  Advance(20);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(Shown(), "Left tool");
  // below the cursor, on top
  RECT tr;
  GetWindowRect(tip_, &tr);
  EXPECT_GT(tr.top, a.y);
  // the automatic pop
  Advance(initial * 10 + 10);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // the tool with a callback asks its owner; moving on to it shows it after the delay
  POINT b = HostAt(120, 20);
  MoveMouse(b.x, b.y);
  Advance(initial + 10);
  EXPECT_TRUE(IsWindowVisible(tip_));
  // The note's id is the id of the tool, so this proves that the host was asked for the text of
  // tool 2 in particular.
  bool asked = false;
  for (const Note& n : g_notes)
    if (n.code == TTN_GETDISPINFO && n.id == 2) asked = true;
  EXPECT_TRUE(asked);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ASSERT_TRUE(SendMessage(tip_, TTM_GETCURRENTTOOL, 0, (LPARAM)&ti));
  EXPECT_EQ(ti.uId, 2u);
  // leaving every tool hides it
  POINT off = HostAt(250, 120);
  MoveMouse(off.x, off.y);
  Advance(200);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

// A tip lies whole on the work area of the monitor that holds the pointer,
// below it, above it where there is no room: over generated desktops
// (monitors beside, above and below the primary one, task bars on any
// edge), the tool at each corner of each monitor's work area.
TEST_F(ToolTipTest, TipShowsOnTheMonitorOfThePointer) {
  // The tool leaves the lowest 10 rows of the 300 x 160 host free, which gives the pointer a place
  // on the host but off the tool.
  AddRectTool(1, RECT{0, 0, 300, 150}, (LPSTR) "A tip on any monitor");
  const int initial = (int)SendMessage(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
  // The fixed seed yields the same desktops on each run, so a failure can be repeated.
  std::mt19937 rng{211};
  quilex::testing::AtEveryCorner(rng, 12, SIZE{300, 160}, [&](const RECT& work, POINT host) {
    SetWindowPos(host_, nullptr, host.x, host.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // the pointer at the tool's corner nearest the work area's corner
    const POINT at{host.x == work.left ? host.x : host.x + 299, host.y == work.top ? host.y : host.y + 149};
    MoveMouse(at.x, at.y);
    Advance(initial + 10);
    ASSERT_TRUE(IsWindowVisible(tip_));
    RECT tr;
    GetWindowRect(tip_, &tr);
    SCOPED_TRACE("the pointer at " + std::to_string(at.x) + "," + std::to_string(at.y));
    EXPECT_TRUE(quilex::testing::WholeOn(tr, work));
    // The bottom of the rectangle is the first row below the tip, so a bottom equal to the
    // pointer's row still leaves the pointer uncovered.
    EXPECT_TRUE(tr.top > at.y || tr.bottom <= at.y) << "the tip covers the pointer";
    // off the tool: the tip hides
    const POINT off = HostAt(150, 155);
    MoveMouse(off.x, off.y);
    Advance(200);
  });
}

TEST_F(ToolTipTest, ClickDeactivationAndTextChanges) {
  AddRectTool(1, RECT{10, 10, 60, 40}, (LPSTR) "First");
  const int initial = (int)SendMessage(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
  POINT a = HostAt(20, 20);
  MoveMouse(a.x, a.y);
  Advance(initial + 10);
  ASSERT_TRUE(IsWindowVisible(tip_));
  // new text shows at once
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = host_;
  ti.uId = 1;
  ti.lpszText = (LPSTR) "Second";
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
  EXPECT_EQ(Shown(), "Second");
  // a text longer than the caller's 80 bytes comes back in whole characters,
  // also with the tool's information
  std::string umlauts;
  // Each character takes two bytes, so the text has 100. Of 80 bytes one goes to the terminator,
  // leaving 79; 39 whole characters fill 78, and the next would be cut in half.
  for (int i = 0; i < 50; ++i) umlauts += "\xC3\xA4";
  ti.lpszText = umlauts.data();
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
  EXPECT_EQ(Shown(), umlauts.substr(0, 78));
  char info[80] = {0};
  TOOLINFO got{};
  got.cbSize = sizeof got;
  got.lpszText = info;
  ASSERT_TRUE(SendMessage(tip_, TTM_ENUMTOOLS, 0, (LPARAM)&got));
  EXPECT_EQ(std::string(info), umlauts.substr(0, 78));
  ti.lpszText = (LPSTR) "Second";
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
  // a click pops it, and it stays away while the mouse stays
  Click(a.x, a.y);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // One pixel further is still the same tool, so even three times the delay must not bring the tip
  // back.
  MoveMouse(a.x + 1, a.y);
  Advance(initial * 3);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // a string of the program as text
  ti.lpszText = (LPSTR)MAKEINTRESOURCE(IDS_TIP_TEXT);
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
  char buf[80] = {0};
  ti.lpszText = buf;
  SendMessage(tip_, TTM_GETTEXT, 0, (LPARAM)&ti);
  EXPECT_STREQ(buf, "Tip from the string table");
  // deactivated: nothing shows
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  // The pointer leaves the tool and comes back, because after the click the tip would stay away
  // anyway. Only this way does the check show the effect of the deactivation.
  POINT off = HostAt(250, 120);
  MoveMouse(off.x, off.y);
  Advance(200);
  MoveMouse(a.x, a.y);
  Advance(initial * 2);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // removing the tool removes it
  ti.lpszText = nullptr;
  SendMessage(tip_, TTM_DELTOOL, 0, (LPARAM)&ti);
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(ToolTipTest, ToolbarWithTipsAsksItsParentForButtonTips) {
  HWND tb = MakeToolbar(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
  // The bar has made this tip window itself because of TBSTYLE_TOOLTIPS; it is not the fixture's
  // tip_. Its delay is therefore asked from it below.
  HWND tips = (HWND)SendMessage(tb, TB_GETTOOLTIPS, 0, 0);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 4);  // no tool for the separator
  Pump();
  POINT blue = Centre(tb, 3);
  MoveMouse(blue.x, blue.y);
  Advance((int)SendMessage(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0) + 10);
  ASSERT_TRUE(IsWindowVisible(tips));
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  char buf[80] = {0};
  ASSERT_TRUE(SendMessage(tips, TTM_GETCURRENTTOOL, 0, (LPARAM)&ti));
  // The bar registers each button under its command id, not its index.
  EXPECT_EQ(ti.uId, (UINT_PTR)ID_TOOL_BLUE);
  ti.lpszText = buf;
  SendMessage(tips, TTM_GETTEXT, 0, (LPARAM)&ti);
  // The text comes from BarsHostProc, which adds the id it was asked about, so it proves that the
  // request reached the bar's parent.
  EXPECT_EQ(std::string(buf), "Callback tip " + std::to_string(ID_TOOL_BLUE));
}

}  // namespace
