// Text of a script written without spaces on the desktop (the GTK backend
// under a virtual X server, the user's language Japanese or Thai, the
// desktop's fonts): a static text, a wrapped edit and a rich edit break it
// where the script lets a line break, inside their windows, and an
// underlined font underlines it along the whole line.  With
// QUILEX_WRAP_PICTURES set to a folder, the window's picture is left there.
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/gdisurface.h>
#include <platform/linebreaks.h>
#include <platform/richedit.h>
#include <platform/testing/locales.h>
#include <platform/testing/monitors.h>
#include <platform/testing/scripts.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

using quilex::testing::PumpUntil;

const std::string kJapanese = quilex::testing::SentencesWithoutBlanks()[0].text + " Spike rate 12 Hz.",
                  kThai = quilex::testing::SentencesWithoutBlanks()[2].text + " Spike rate 12 Hz.";

class WrapDesktop : public quilex::testing::SessionTest {
 protected:
  // The desktop in `language`; false (with the test skipped) when a piece is missing.
  bool StartIn(const std::string& language) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return Skip("Xvfb or xdotool missing");
    if (!quilex::testing::EnsureLocale(language)) return Skip(language + " cannot be built here");
    setenv("LC_ALL", language.c_str(), 1);
    setenv("LANG", language.c_str(), 1);
    if (!display_.Start()) return Skip("no virtual X server could start");
    setenv("DISPLAY", display_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUILEX_BACKEND");
    EXPECT_STREQ(quilex::backend::Start().Name(), "gtk");
    quilex::controls::RegisterClasses();
    return true;
  }
  bool Skip(const std::string& why) {
    why_ = why;
    return false;
  }
  int Run(const std::string& cmd) { return std::system(("DISPLAY=" + display_.Name() + " " + cmd).c_str()); }
  bool Shown(const std::string& title) {
    return PumpUntil([&] { return Run("xdotool search --onlyvisible --name '" + title + "' >/dev/null 2>&1") == 0; });
  }

  // A window with the text in a static text (underlined), a wrapped edit
  // and a rich edit, each 170 pixels wide; checks their lines.
  void CheckWindow(const std::string& title, const std::string& text) {
    HWND frame = CreateWindowEx(0, "Static", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 600, 260, nullptr,
                                nullptr, nullptr, nullptr);
    HWND label = CreateWindowEx(0, "Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 170, 200, frame,
                                (HMENU)1, nullptr, nullptr);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 200, 10,
                               170, 200, frame, (HMENU)2, nullptr, nullptr);
    HWND rich = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 390, 10, 170,
                               200, frame, (HMENU)3, nullptr, nullptr);
    SetWindowText(rich, text.c_str());
    LOGFONT lf{};
    lf.lfHeight = -15;
    lf.lfUnderline = TRUE;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    HFONT underlined = CreateFontIndirect(&lf);
    SendMessage(label, WM_SETFONT, (WPARAM)underlined, TRUE);
    ASSERT_TRUE(Shown(title));
    UpdateWindow(frame);
    // the static text's lines stay inside it
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, underlined);
    RECT calc{0, 0, 170, 0};
    DrawText(dc, text.data(), (int)text.size(), &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    EXPECT_LE(calc.right, 170);
    // the edits' lines start where a line may break
    for (HWND h : {edit, rich}) {
      const LRESULT n = SendMessage(h, EM_GETLINECOUNT, 0, 0);
      EXPECT_GE(n, 2);
      for (LRESULT i = 1; i < n; ++i) {
        const LRESULT b = SendMessage(h, EM_LINEINDEX, (WPARAM)i, 0);
        EXPECT_TRUE(quilex::IsLineBreakPos(text.data(), text.size(), (size_t)b))
            << (h == edit ? "edit" : "rich edit") << " line " << i << " at byte " << b;
      }
    }
    if (const char* folder = getenv("QUILEX_WRAP_PICTURES")) {
      PumpUntil([] { return false; }, 300);
      Run("import -window root '" + std::string(folder) + "/" + title + ".png' >/dev/null 2>&1");
    }
    DestroyWindow(frame);
    DeleteObject(underlined);
  }

  quilex::testing::VirtualDisplay display_;
  std::string why_;
};

TEST_F(WrapDesktop, JapaneseWrapsBetweenItsCharactersOnAJapaneseDesktop) {
  if (!StartIn("ja_JP.UTF-8")) GTEST_SKIP() << why_;
  CheckWindow("wrap-ja", kJapanese);
}

TEST_F(WrapDesktop, ThaiWrapsBetweenItsWordsOnAThaiDesktop) {
  if (!StartIn("th_TH.UTF-8")) GTEST_SKIP() << why_;
  CheckWindow("wrap-th", kThai);
}

}  // namespace
