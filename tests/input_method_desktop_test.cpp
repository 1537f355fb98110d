// Japanese typed with the desktop's own input method (ibus with its Anthy
// engine typing hiragana, and ibus's panel showing the candidates) into the
// layer's fields on the desktop (the GTK backend under a virtual X server,
// real keys sent by xdotool): while the user composes, the composition is
// drawn at the field's caret and nothing is typed into the field; the list
// of candidates opens at the caret; the converted text, committed with
// Enter, is stored whole.
#include <grid/gxctrl.h>
#include <grid/gxstate.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/richedit.h>
#include <platform/testing/inputmethod.h>
#include <platform/testing/monitors.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

using quilex::testing::JapaneseInputMethod;
using quilex::testing::PumpUntil;

std::string TextOf(HWND h) {
  std::string s((size_t)GetWindowTextLength(h) + 1, '\0');
  s.resize((size_t)GetWindowText(h, s.data(), (int)s.size()));
  return s;
}

// The window that has the keyboard, and its selection.
std::string Describe(HWND focus) {
  if (!focus) return "no window has the keyboard";
  char cls[64] = "";
  GetClassName(focus, cls, sizeof cls);
  DWORD from = 0, to = 0;
  SendMessage(focus, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  return std::string(cls) + " \"" + TextOf(focus) + "\" selected " + std::to_string(from) + "-" + std::to_string(to);
}

class InputMethodDesktop : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // On a heavily loaded machine (eight of these side by side) ibus's panel
    // sometimes ends unseen and a first key can reach the program before its
    // input context is ready: run where asked for, not in every test run.
    const char* asked = std::getenv("QUILEX_DESKTOP_IME");
    if (!asked || std::string(asked) != "1")
      GTEST_SKIP() << "the input method's desktop test runs with QUILEX_DESKTOP_IME=1";
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    if (!display_.Start()) GTEST_SKIP() << "no virtual X server could start";
    setenv("DISPLAY", display_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUILEX_BACKEND");
    switch (ime_.Start(display_.Name())) {
      case JapaneseInputMethod::Outcome::Running: break;
      case JapaneseInputMethod::Outcome::Missing: GTEST_SKIP() << ime_.Reason();
      case JapaneseInputMethod::Outcome::Failed: FAIL() << ime_.Reason();
    }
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
  void Click(HWND h, POINT p) {
    ClientToScreen(h, &p);
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  quilex::testing::VirtualDisplay display_;
  JapaneseInputMethod ime_;  // (ended before its display)
};

// What Anthy makes of "nihon" as its first and its second candidate (the
// first field's choice is learnt, and may come first in the next field).
const std::set<std::string> kNihon = {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE4\xBA\x8C\xE6\x9C\xAC"};  // 日本 二本

}  // namespace

TEST_F(InputMethodDesktop, JapaneseIsComposedAtTheCaretWithItsCandidatesThereAndStoredWhole) {
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "Japanese fields", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 460, 330,
                 nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "ab", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300, 26,
                             frame.m_hWnd, (HMENU)101, nullptr, nullptr);
  HWND rich = CreateWindowEx(0, RICHEDIT_CLASS, "ab", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 50, 300, 50,
                             frame.m_hWnd, (HMENU)102, nullptr, nullptr);
  ASSERT_TRUE(edit && rich);
  auto grid = std::make_unique<CGXGridWnd>();
  grid->Create(WS_CHILD | WS_VISIBLE, CRect(10, 120, 410, 240), &frame, 103);
  grid->Initialize();
  grid->SetRowCount(2, 0);
  grid->SetColCount(2, 0);
  grid->SetColWidth(1, 1, 200);
  grid->SetRowHeight(1, 1, 28);
  grid->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  grid->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("ab"));
  ASSERT_TRUE(PumpUntil([&] { return Run("xdotool search --onlyvisible --name 'Japanese fields' >/dev/null") == 0; }));
  auto cellText = [&] {
    CString shown;
    grid->GetControl(1, 1)->GetCurrentText(shown);
    return std::string(shown);
  };
  struct Field {
    const char* name;
    std::function<POINT()> end;  // a point right of the text (in the window clicked)
    HWND clicked;
    std::function<std::string()> text;
  } fields[] = {
      {"edit field",
       [&] {
         return POINT{250, 12};
       },
       edit, [&] { return TextOf(edit); }},
      {"rich edit",
       [&] {
         return POINT{250, 10};
       },
       rich, [&] { return TextOf(rich); }},
      {"grid cell",
       [&] {
         const CRect r = grid->GetControl(1, 1)->GetCellRect(1, 1);
         return POINT{r.right - 10, r.CenterPoint().y};
       },
       grid->m_hWnd, cellText},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    if (f.clicked == grid->m_hWnd) {
      grid->SetFocus();
      ASSERT_TRUE(grid->SetCurrentCell(1, 1));
    }
    Click(f.clicked, f.end());
    // the caret after "ab" in the window that has the keyboard
    POINT caret{};
    ASSERT_TRUE(PumpUntil([&] {
      const HWND focus = GetFocus();
      DWORD from = 0, to = 0;
      if (focus) SendMessage(focus, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
      if (focus && from != to) SendMessage(focus, EM_SETSEL, 2, 2);  // (a cell selects its text as it opens)
      return focus && from == 2 && to == 2 && GetCaretPos(&caret);
    })) << "no caret after the text: "
        << Describe(GetFocus());
    ClientToScreen(GetFocus(), &caret);
    const int lineHeight = 12;
    // right of the caret: the field's white until the composition is drawn there
    const RECT composed{caret.x + 2, caret.y + 2, caret.x + 30, caret.y + lineHeight};
    auto darkest = [&] {
      return quilex::testing::DarkestShown(display_.Name(), composed.left, composed.top, composed.right,
                                           composed.bottom);
    };
    ASSERT_TRUE(PumpUntil([&] { return darkest() > 200; }))
        << "the field is not white right of its caret " << caret.x << "," << caret.y;
    ASSERT_TRUE(PumpUntil([&] { return ime_.ClientFocused(); }))
        << "the program's input context never has ibus's focus";
    Run("xdotool type --delay 40 nihon");
    EXPECT_TRUE(PumpUntil([&] { return darkest() < 100; })) << "no composition drawn at the caret";
    EXPECT_EQ(f.text(), "ab") << "typed before the commit";
    // converted, then the list of candidates: beside the caret
    Run("xdotool key --delay 40 space space");
    // (the panel may show the list where it last was before it moves it)
    JapaneseInputMethod::Area list;
    bool shown = false;
    EXPECT_TRUE(PumpUntil([&] {
      shown = ime_.CandidatesShown(&list);
      return shown && std::abs(list.x - caret.x) <= 24 && list.y >= caret.y + 4 && list.y <= caret.y + lineHeight + 24;
    })) << (shown ? "" : "no ")
        << "candidates shown at " << list.x << "," << list.y << ", the caret at " << caret.x << "," << caret.y;
    if (!shown) ADD_FAILURE() << ime_.Messages();
    EXPECT_EQ(f.text(), "ab") << "typed before the commit";
    Run("xdotool key Return");
    std::string stored;
    EXPECT_TRUE(PumpUntil([&] {
      stored = f.text();
      return stored.size() > 2 && stored.compare(0, 2, "ab") == 0 && kNihon.count(stored.substr(2));
    })) << "the field holds \""
        << f.text() << "\"";
    EXPECT_TRUE(PumpUntil([&] { return !ime_.CandidatesShown(nullptr); })) << "the candidates stay after the commit";
    EXPECT_TRUE(PumpUntil([&] { return darkest() < 100; })) << "the converted text is not shown after the caret";
  }
  grid->DestroyWindow();
  frame.DestroyWindow();
}
