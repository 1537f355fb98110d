// Clicks and keys of the desktop (the GTK backend under a virtual X server,
// real pointer and key events sent by xdotool) on an edit field and on a
// grid's cells keep what the user sees as one character whole: a click on
// the right half of "e" written with a combining accent puts the caret after
// the accent, arrows step over a letter with its marks and over a flag, and
// a click on a later line of a wrapped cell puts the caret on that line.
#include <grid/gxctrl.h>
#include <grid/gxmask.h>
#include <grid/gxstate.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/gdisurface.h>
#include <platform/testing/monitors.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

using quilex::testing::PumpUntil;

std::string TextOf(HWND h) {
  std::string s((size_t)GetWindowTextLength(h) + 1, '\0');
  s.resize((size_t)GetWindowText(h, s.data(), (int)s.size()));
  return s;
}
std::pair<DWORD, DWORD> SelOf(HWND h) {
  DWORD a = 0, b = 0;
  SendMessage(h, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  return {a, b};
}

const std::string kAcute = "\xCC\x81", kJose = "Jose" + kAcute,  // "é" of two code points
    kFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";

class CaretDesktop : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    if (!display_.Start()) GTEST_SKIP() << "no virtual X server could start";
    setenv("DISPLAY", display_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUILEX_BACKEND");
    ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
    quilex::controls::RegisterClasses();
    GXResetLibraryState();
    InitGridLibrary();
  }
  void TearDown() override {
    GXResetLibraryState();
    SessionTest::TearDown();
  }
  int Run(const std::string& cmd) { return std::system(("DISPLAY=" + display_.Name() + " " + cmd).c_str()); }
  // A real click at a client point of a window.
  void Click(HWND h, POINT p) {
    ClientToScreen(h, &p);
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  // Keys pressed (xdotool key names, such as U1F44D for a character the
  // keyboard's map lacks) while the program takes its events, until done.
  void TypeWhilePumping(const std::string& keys, const std::function<bool()>& done) {
    Run("xdotool key --delay 100 " + keys + " &");
    EXPECT_TRUE(PumpUntil(done)) << keys;
  }
  bool Shown(const std::string& title) {
    return PumpUntil([&] { return Run("xdotool search --onlyvisible --name '" + title + "' >/dev/null 2>&1") == 0; });
  }
  quilex::testing::VirtualDisplay display_;
};

// Where the edit's layout shows the boundaries of its text (from the
// text's left edge) and where that edge lies in the edit.
struct Edges {
  std::vector<int> lead, trail;
  int left = 0, y = 0;
};
Edges EdgesOf(HWND edit, const std::string& t) {
  Edges e;
  e.lead.assign(t.size() + 1, 0);
  e.trail.assign(t.size() + 1, 0);
  std::vector<int> caret(t.size() + 1);
  HDC dc = GetDC(edit);
  HFONT font = (HFONT)SendMessage(edit, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
  quilex::GetTextCaretEdges(dc, t.data(), (int)t.size(), caret.data(), nullptr, e.lead.data(), e.trail.data());
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  const LRESULT p = SendMessage(edit, EM_POSFROMCHAR, 0, 0);
  e.left = (short)LOWORD(p) - caret[0];
  e.y = (short)HIWORD(p) + 6;
  return e;
}

}  // namespace

TEST_F(CaretDesktop, AnEditFieldKeepsCharactersOfSeveralCodePointsWholeUnderTheDesktopsMouseAndKeys) {
  const std::string text = kJose + " " + kFlag + " end";
  HWND frame = CreateWindowEx(0, "Static", "Caret field", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 360, 120, nullptr,
                              nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20,
                             300, 26, frame, (HMENU)101, nullptr, nullptr);
  ASSERT_TRUE(Shown("Caret field"));
  const Edges e = EdgesOf(edit, text);
  // the right half of "é": after its accent; typing keeps the accent on the e
  Click(edit, POINT{e.left + e.trail[3] - 1, e.y});
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit && SelOf(edit) == std::make_pair(DWORD(6), DWORD(6)); }))
      << "the caret at " << SelOf(edit).second;
  Run("xdotool type --delay 30 x");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == kJose + "x " + kFlag + " end"; })) << TextOf(edit);
  // Home and four Rights: after "é"; then over the flag with two more
  Run("xdotool key --delay 30 Home Right Right Right Right");
  Run("xdotool type --delay 30 y");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == kJose + "yx " + kFlag + " end"; })) << TextOf(edit);
  Run("xdotool key --delay 30 Right Right Right");
  Run("xdotool type --delay 30 z");
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == kJose + "yx " + kFlag + "z end"; })) << TextOf(edit);
  DestroyWindow(frame);
}

TEST_F(CaretDesktop, AGridCellTakesTheCaretWhereTheDesktopsMouseClicksIt) {
  const std::string wrapped = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "Caret grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 420, 260, nullptr,
                 nullptr);
  auto grid = std::make_unique<CGXGridWnd>();
  grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 220), &frame, 1);
  grid->Initialize();
  grid->SetRowCount(3, 0);
  grid->SetColCount(2, 0);
  grid->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  grid->SetColWidth(1, 1, 110);
  grid->SetRowHeight(1, 1, 120);
  grid->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(TRUE).SetValue(wrapped.c_str()));
  grid->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue(kJose.c_str()));
  ASSERT_TRUE(Shown("Caret grid"));
  grid->SetFocus();
  ASSERT_TRUE(grid->SetCurrentCell(1, 1));
  // a click on the third line of the wrapped cell: the caret on that line
  CGXControl* cell = grid->GetControl(1, 1);
  const CRect r = cell->GetCellRect(1, 1);
  int starts[CGXDrawingAndFormatting::GX_MAXLINES], lengths[CGXDrawingAndFormatting::GX_MAXLINES], step = 1;
  {
    CClientDC dc(grid.get());
    CFont* old = cell->SelectStyleFont(&dc, grid->LookupStyleRowCol(1, 1), nullptr);
    CRect lines = r;
    ASSERT_GE(
        GXGetDrawingAndFormatting()->BreakTextLines(&dc, wrapped.c_str(), (int)wrapped.size(), lines, DT_WORDBREAK,
                                                    starts, lengths, CGXDrawingAndFormatting::GX_MAXLINES),
        3);
    step = CGXDrawingAndFormatting::GetLineStep(&dc);
    if (old) dc.SelectObject(old);
  }
  Click(grid->m_hWnd, POINT{r.left + 1, r.top + 2 * step + step / 2});
  HWND window = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    CGXControl* c = grid->GetCurrentCellControl();
    window = c && c->IsActive() && c->GetWndPtr() ? c->GetWndPtr()->m_hWnd : nullptr;
    return window && SelOf(window) == std::make_pair(DWORD(starts[2]), DWORD(starts[2]));
  })) << "the caret at "
      << (window ? (int)SelOf(window).second : -1) << ", the third line starts at " << starts[2];
  Run("xdotool type --delay 30 x");
  EXPECT_TRUE(PumpUntil([&] {
    return TextOf(window) == wrapped.substr(0, starts[2]) + "x" + wrapped.substr(starts[2]);
  })) << TextOf(window);
  Run("xdotool key Escape");
  // a click on the right half of "é" in an inactive cell: after its accent
  CGXControl* plain = grid->GetControl(2, 1);
  const CRect pr = plain->GetCellRect(2, 1);
  std::vector<int> lead(kJose.size() + 1), trail(kJose.size() + 1), caret(kJose.size() + 1);
  {
    CClientDC dc(grid.get());
    CFont* old = plain->SelectStyleFont(&dc, grid->LookupStyleRowCol(2, 1), nullptr);
    quilex::GetTextCaretEdges(dc.m_hDC, kJose.data(), (int)kJose.size(), caret.data(), nullptr, lead.data(),
                              trail.data());
    if (old) dc.SelectObject(old);
  }
  ASSERT_TRUE(grid->SetCurrentCell(2, 1));
  Click(grid->m_hWnd, POINT{pr.left + trail[3] - 1, pr.CenterPoint().y});
  ASSERT_TRUE(PumpUntil([&] {
    CGXControl* c = grid->GetCurrentCellControl();
    window = c && c->IsActive() && c->GetWndPtr() ? c->GetWndPtr()->m_hWnd : nullptr;
    return window && SelOf(window) == std::make_pair(DWORD(6), DWORD(6));
  })) << "the caret at "
      << (window ? (int)SelOf(window).second : -1);
  Run("xdotool type --delay 30 x");
  EXPECT_TRUE(PumpUntil([&] { return TextOf(window) == kJose + "x"; })) << TextOf(window);
  grid->DestroyWindow();
  frame.DestroyWindow();
}

// An emoji with its skin tone typed with the desktop's keys into a mask cell
// and into an edit field stays one character: two Lefts from the end and a
// typed "x" put the x before it.
TEST_F(CaretDesktop, AnEmojiTypedOnTheDesktopStaysWholeInAMaskCellAndAnEditField) {
  const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "Caret mask", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 420, 200, nullptr,
                 nullptr);
  auto grid = std::make_unique<CGXGridWnd>();
  grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 120), &frame, 1);
  grid->Initialize();
  grid->SetRowCount(2, 0);
  grid->SetColCount(2, 0);
  grid->SetColWidth(1, 1, 160);
  grid->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  grid->SetStyleRange(CGXCellRange(1, 1),
                      &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, "&&&&&&"));
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 130, 300, 26,
                             frame.m_hWnd, (HMENU)102, nullptr, nullptr);
  ASSERT_TRUE(Shown("Caret mask"));
  grid->SetFocus();
  ASSERT_TRUE(grid->SetCurrentCell(1, 1));
  const CRect r = grid->GetControl(1, 1)->GetCellRect(1, 1);
  Click(grid->m_hWnd, r.CenterPoint());  // (the frame takes the desktop's keys)
  ASSERT_TRUE(PumpUntil([&] { return grid->GetControl(1, 1)->IsActive(); }));
  auto typed = [&] {
    CString shown;
    grid->GetControl(1, 1)->GetCurrentText(shown);
    return std::string(shown);
  };
  // (the emoji and its skin tone as two key presses, one code point each)
  Run("xdotool type --delay 40 a");
  TypeWhilePumping("U1F44D U1F3FD", [&] { return typed().rfind("a" + thumb, 0) == 0; });
  Run("xdotool type --delay 40 b");
  Run("xdotool key --delay 40 Left Left");
  Run("xdotool type --delay 40 x");
  EXPECT_TRUE(PumpUntil([&] { return typed() == "ax" + thumb + "b__"; })) << typed();
  SetFocus(edit);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
  Run("xdotool type --delay 40 a");
  TypeWhilePumping("U1F44D U1F3FD", [&] { return TextOf(edit) == "a" + thumb; });
  Run("xdotool type --delay 40 b");
  Run("xdotool key --delay 40 Left Left");
  Run("xdotool type --delay 40 x");
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == "ax" + thumb + "b"; })) << TextOf(edit);
  grid->DestroyWindow();
  frame.DestroyWindow();
}

namespace {

// A key of the keyboard (its X key code, the keyboard's own key as the X
// test extension sends it) with the keys held for it.
struct LayoutKey {
  unsigned keycode;
  std::vector<KeySym> held;
};

}  // namespace

// Characters the desktop's layout gives keys with AltGr and in another
// alphabet reach a grid's cell and an edit field as the layout gives them
// (not as the US keys those keys are).
TEST_F(CaretDesktop, AGridCellAndAnEditFieldTakeTheCharactersOfTheDesktopsLayout) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "no setxkbmap to give the keyboard its layout";
  Display* x = XOpenDisplay(display_.Name().c_str());
  ASSERT_NE(x, nullptr);
  struct Case {
    const char* layout;
    std::vector<LayoutKey> keys;
    std::string typed;
  } cases[] = {
      {"-layout de",
       {{24, {XK_ISO_Level3_Shift}},
        {17, {XK_ISO_Level3_Shift}},
        {18, {XK_ISO_Level3_Shift}},
        {20, {XK_ISO_Level3_Shift}},
        {26, {XK_ISO_Level3_Shift}},
        {29, {}},
        {34, {}}},
       "@[]\\\xE2\x82\xAC"
       "z\xC3\xBC"},  // @ [ ] \ € z ü
      {"-layout fr", {{19, {XK_ISO_Level3_Shift}}, {24, {}}, {10, {XK_Shift_L}}}, "@a1"},
      {"-layout ru,us", {{38, {}}, {38, {XK_Shift_L}}, {39, {}}}, "\xD1\x84\xD0\xA4\xD1\x8B"},  // ф Ф ы
  };
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "Layout cells", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 420, 220,
                 nullptr, nullptr);
  auto grid = std::make_unique<CGXGridWnd>();
  grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 120), &frame, 1);
  grid->Initialize();
  grid->SetRowCount(2, 0);
  grid->SetColCount(2, 0);
  grid->SetColWidth(1, 1, 200);
  grid->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 130, 300, 26,
                             frame.m_hWnd, (HMENU)102, nullptr, nullptr);
  ASSERT_TRUE(Shown("Layout cells"));
  Click(frame.m_hWnd, POINT{380, 150});  // (the frame under the pointer takes the keys)
  auto type = [&](const Case& c) {
    for (const LayoutKey& k : c.keys) {
      for (KeySym h : k.held) XTestFakeKeyEvent(x, XKeysymToKeycode(x, h), True, CurrentTime);
      XTestFakeKeyEvent(x, k.keycode, True, CurrentTime);
      XTestFakeKeyEvent(x, k.keycode, False, CurrentTime);
      for (KeySym h : k.held) XTestFakeKeyEvent(x, XKeysymToKeycode(x, h), False, CurrentTime);
    }
    XSync(x, False);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_EQ(Run(std::string("setxkbmap ") + c.layout), 0);
    // the first character typed on the current cell starts its editing
    grid->SetFocus();
    grid->SetValueRange(CGXCellRange(1, 1), "");
    ASSERT_TRUE(grid->SetCurrentCell(1, 1));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == grid->m_hWnd && !grid->GetControl(1, 1)->IsActive(); }));
    auto cell = [&] {
      CString shown;
      grid->GetControl(1, 1)->GetCurrentText(shown);
      return std::string(shown);
    };
    type(c);
    EXPECT_TRUE(PumpUntil([&] { return grid->GetControl(1, 1)->IsActive() && cell() == c.typed; }))
        << "the cell holds " << cell();
    grid->GetControl(1, 1)->SetActive(FALSE);
    SetWindowText(edit, "");
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    type(c);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == c.typed; })) << "the edit field holds " << TextOf(edit);
  }
  Run("setxkbmap us");
  XCloseDisplay(x);
  grid->DestroyWindow();
  frame.DestroyWindow();
}
