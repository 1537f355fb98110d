// The rich edit control in a window: editing by keys and mouse, formats by
// message, streams in chunks, notifications, page formatting and its look.
#include <platform/richedit.h>
#include <platform/gdisurface.h>
#include <platform/linebreaks.h>
#include <platform/testing/scripts.h>
#include <platform/locale.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"

namespace off = quilex::offscreen;
using qxtest::ControlsTest;

namespace {

std::vector<UINT> g_notes;  // EN_ codes seen by the parent (WM_COMMAND and WM_NOTIFY)
std::vector<CHARRANGE> g_selChanges;
std::vector<RECT> g_resizes;  // EN_REQUESTRESIZE rectangles

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    g_notes.push_back(HIWORD(w));
    return 0;
  }
  if (m == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(l);
    g_notes.push_back(nm->code);
    if (nm->code == EN_SELCHANGE) g_selChanges.push_back(reinterpret_cast<SELCHANGE*>(l)->chrg);
    if (nm->code == EN_REQUESTRESIZE) g_resizes.push_back(reinterpret_cast<REQRESIZE*>(l)->rc);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class RichEditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    g_notes.clear();
    g_selChanges.clear();
    g_resizes.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "QxRichParent";
    wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
    RegisterClass(&wc);
    parent_ =
        CreateWindowEx(0, "QxRichParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, host_, nullptr, nullptr, nullptr);
    re_ = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 10, 200, 120,
                         parent_, (HMENU)7, nullptr, nullptr);
    ASSERT_NE(re_, nullptr);
    off::Pump();
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClass("QxRichParent", nullptr);
    ControlsTest::TearDown();
  }
  std::string Text() const {
    std::string s(GetWindowTextLength(re_) + 1, '\0');
    s.resize(GetWindowText(re_, s.data(), (int)s.size()));
    return s;
  }
  CHARRANGE Sel() const {
    CHARRANGE cr{};
    SendMessage(re_, EM_EXGETSEL, 0, (LPARAM)&cr);
    return cr;
  }
  void Select(LONG a, LONG b) {
    CHARRANGE cr{a, b};
    SendMessage(re_, EM_EXSETSEL, 0, (LPARAM)&cr);
  }
  void Replace(const char* s) { SendMessage(re_, EM_REPLACESEL, FALSE, (LPARAM)s); }
  CHARFORMAT SelFormat(DWORD* mask = nullptr) const {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    const DWORD m = (DWORD)SendMessage(re_, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    if (mask) *mask = m;
    return cf;
  }
  POINT PointOf(LONG pos) const {
    const LRESULT r = SendMessage(re_, EM_POSFROMCHAR, (WPARAM)pos, 0);
    return At(re_, (short)LOWORD(r), (short)HIWORD(r) + 4);
  }

  HWND parent_ = nullptr;
  HWND re_ = nullptr;
};

struct Chunks {
  std::string data;
  size_t pos = 0;
  size_t step = 1;
  std::string out;
};
DWORD ReadChunk(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto* c = reinterpret_cast<Chunks*>(cookie);
  const size_t n = std::min({(size_t)cb, c->step, c->data.size() - c->pos});
  std::memcpy(buf, c->data.data() + c->pos, n);
  c->pos += n;
  *pcb = (LONG)n;
  return 0;
}
DWORD WriteChunk(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto* c = reinterpret_cast<Chunks*>(cookie);
  const size_t n = std::min((size_t)cb, c->step);
  c->out.append(reinterpret_cast<const char*>(buf), n);
  *pcb = (LONG)n;
  return 0;
}

TEST_F(RichEditTest, OptionsWrappingResizeRequestsAndScrolling) {
  // options: the edit-style ones are the window's style
  EXPECT_EQ(SendMessage(re_, EM_GETOPTIONS, 0, 0), 0);
  EXPECT_EQ(SendMessage(re_, EM_SETOPTIONS, ECOOP_SET, ECO_READONLY | ECO_SELECTIONBAR),
            ECO_READONLY | ECO_SELECTIONBAR);
  EXPECT_TRUE(GetWindowLong(re_, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessage(re_, EM_SETOPTIONS, ECOOP_OR, ECO_AUTOVSCROLL),
            ECO_READONLY | ECO_SELECTIONBAR | ECO_AUTOVSCROLL);
  EXPECT_EQ(SendMessage(re_, EM_SETOPTIONS, ECOOP_AND, ECO_AUTOVSCROLL | ECO_SELECTIONBAR),
            ECO_AUTOVSCROLL | ECO_SELECTIONBAR);
  EXPECT_FALSE(GetWindowLong(re_, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessage(re_, EM_SETOPTIONS, ECOOP_XOR, ECO_SELECTIONBAR), ECO_AUTOVSCROLL);
  EXPECT_EQ(SendMessage(re_, EM_SETOPTIONS, 99, ECO_READONLY), ECO_AUTOVSCROLL);  // unknown: unchanged
  CRichEditCtrl wrapper;
  ASSERT_TRUE(wrapper.Attach(re_));
  CRichEditCtrl* ctrl = &wrapper;
  EXPECT_EQ(ctrl->GetOptions(), (UINT)ECO_AUTOVSCROLL);

  // wrapping: at the window, at a width, or not at all
  std::string words;
  for (int i = 0; i < 12; ++i) words += "word" + std::to_string(i) + " ";
  SetWindowText(re_, words.c_str());
  const LRESULT atWindow = SendMessage(re_, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(atWindow, 1);
  EXPECT_TRUE(ctrl->SetTargetDevice(nullptr, 1));
  EXPECT_EQ(SendMessage(re_, EM_GETLINECOUNT, 0, 0), 1);
  ctrl->SetTargetDevice(nullptr, 1440);  // one inch: 96 pixels
  EXPECT_GT(SendMessage(re_, EM_GETLINECOUNT, 0, 0), atWindow);
  ctrl->SetTargetDevice(nullptr, 0);
  EXPECT_EQ(SendMessage(re_, EM_GETLINECOUNT, 0, 0), atWindow);

  // the size the text needs: asked for, and after each change
  SendMessage(re_, EM_REQUESTRESIZE, 0, 0);
  EXPECT_TRUE(g_resizes.empty());  // not without ENM_REQUESTRESIZE
  SendMessage(re_, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  ctrl->RequestResize();
  ASSERT_EQ(g_resizes.size(), 1u);
  RECT client;
  GetClientRect(re_, &client);
  EXPECT_EQ(g_resizes[0].right - g_resizes[0].left, client.right);
  const LONG two = g_resizes[0].bottom;
  SetWindowText(re_, "one line");
  ASSERT_EQ(g_resizes.size(), 2u);
  EXPECT_LT(g_resizes[1].bottom, two);

  // scrolling by lines and pages
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\r\n";
  SetWindowText(re_, many.c_str());
  EXPECT_EQ(SendMessage(re_, EM_SCROLL, SB_LINEDOWN, 0), MAKELRESULT(1, TRUE));
  EXPECT_EQ(SendMessage(re_, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  const LRESULT page = SendMessage(re_, EM_SCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT((short)LOWORD(page), 1);
  EXPECT_EQ(SendMessage(re_, EM_SCROLL, SB_PAGEUP, 0), MAKELRESULT((WORD) - (short)LOWORD(page), TRUE));
  EXPECT_EQ(SendMessage(re_, EM_SCROLL, SB_LINEUP, 0), MAKELRESULT((WORD)-1, TRUE));
  EXPECT_EQ(SendMessage(re_, EM_SCROLL, SB_LINEUP, 0), MAKELRESULT(0, TRUE));  // at the top already
  EXPECT_EQ(SendMessage(re_, EM_SCROLL, SB_THUMBPOSITION, 0), FALSE);

  // the longer paragraph record: alignment kept, the rest reported as 0
  PARAFORMAT2 pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT | PFM_SPACEBEFORE;
  pf.wAlignment = PFA_CENTER;
  pf.dySpaceBefore = 240;
  SendMessage(re_, EM_SETSEL, 0, 0);
  EXPECT_TRUE(ctrl->SetParaFormat(pf));
  PARAFORMAT2 back{};
  back.cbSize = sizeof back;
  back.dySpaceBefore = 77;
  ctrl->GetParaFormat(back);
  EXPECT_EQ(back.cbSize, sizeof back);
  EXPECT_EQ(back.wAlignment, PFA_CENTER);
  EXPECT_EQ(back.dySpaceBefore, 0);
  wrapper.Detach();
}

}  // namespace

// Text that fits hides a rich edit's bar (ES_DISABLENOSCROLL keeps it,
// disabled); a plain multi-line edit keeps its bar, disabled.
TEST_F(RichEditTest, BarsFollowTheTextAndTheDisableNoScrollStyle) {
  auto make = [&](const char* cls, DWORD style, int x) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL | style, x, 10, 70,
                          60, parent_, nullptr, nullptr, nullptr);
  };
  struct Case {
    HWND h;
    bool keeps;
  };
  const Case cases[] = {{make(RICHEDIT_CLASS, 0, 5), false},
                        {make(RICHEDIT_CLASS, ES_DISABLENOSCROLL, 80), true},
                        {make("Edit", 0, 155), true}};
  std::string many;
  for (int i = 0; i < 20; ++i) many += std::to_string(i) + "\r\n";
  for (const char* text : {"short", many.c_str(), "again"}) {
    const bool fits = text != many.c_str();
    for (const Case& c : cases) {
      SetWindowText(c.h, text);
      UINT disabled = 0;
      quilex::user::ScrollState(c.h, SB_VERT, nullptr, &disabled);
      const bool shown = (GetWindowLong(c.h, GWL_STYLE) & WS_VSCROLL) != 0;
      EXPECT_EQ(shown, !fits || c.keeps) << (int)(&c - cases) << " " << text;
      EXPECT_EQ(disabled == ESB_DISABLE_BOTH, fits && c.keeps) << (int)(&c - cases) << " " << text;
    }
  }
}

TEST_F(RichEditTest, KeysEditTheText) {
  SetFocus(re_);
  off::Type("abc def");
  EXPECT_EQ(Text(), "abc def");
  off::Press(VK_RETURN);
  off::Type("ghi");
  EXPECT_EQ(Text(), "abc def\r\nghi");
  EXPECT_EQ(SendMessage(re_, EM_GETLINECOUNT, 0, 0), 2);
  // Shift+Home selects the second line; typing replaces it.
  off::Key(VK_SHIFT, true);
  off::Press(VK_HOME);
  off::Key(VK_SHIFT, false);
  EXPECT_EQ(Sel().cpMin, 8);
  EXPECT_EQ(Sel().cpMax, 11);
  off::Type("X");
  EXPECT_EQ(Text(), "abc def\r\nX");
  // Backspace twice joins the lines; Ctrl+Z brings the typing back as it was.
  off::Press(VK_BACK);
  off::Press(VK_BACK);
  EXPECT_EQ(Text(), "abc def");
  off::Press(VK_UP);
  off::Press(VK_HOME);
  off::Press(VK_DELETE);
  EXPECT_EQ(Text(), "bc def");
  off::Key(VK_CONTROL, true);
  off::Press('Z');
  off::Key(VK_CONTROL, false);
  EXPECT_EQ(Text(), "abc def");
  // A read-only control takes no typing.
  SendMessage(re_, EM_SETREADONLY, TRUE, 0);
  off::Type("zz");
  EXPECT_EQ(Text(), "abc def");
}

TEST_F(RichEditTest, MouseSelectsAndClipboardCarriesTheText) {
  SetWindowText(re_, "first line\nsecond line");
  const POINT a = PointOf(6), b = PointOf(17);
  off::ButtonDown(a.x, a.y);
  off::MoveMouse(b.x, b.y);
  off::ButtonUp(b.x, b.y);
  EXPECT_EQ(Sel().cpMin, 6);
  EXPECT_EQ(Sel().cpMax, 17);
  SendMessage(re_, WM_COPY, 0, 0);
  Select(-1, -1);  // the caret to the end
  EXPECT_EQ(Sel().cpMin, 22);
  SendMessage(re_, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), "first line\r\nsecond lineline\r\nsecond");
}

TEST_F(RichEditTest, NotificationsFollowTheEventMask) {
  Replace("x");
  EXPECT_TRUE(g_notes.empty());  // no mask: no EN_CHANGE, no EN_SELCHANGE
  SendMessage(re_, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  Replace("y");
  ASSERT_EQ(std::count(g_notes.begin(), g_notes.end(), (UINT)EN_CHANGE), 1);
  ASSERT_FALSE(g_selChanges.empty());
  EXPECT_EQ(g_selChanges.back().cpMin, 2);
  g_selChanges.clear();
  Select(0, 1);
  ASSERT_EQ(g_selChanges.size(), 1u);
  EXPECT_EQ(g_selChanges[0].cpMax, 1);
  Select(0, 1);  // the same selection again: nothing
  EXPECT_EQ(g_selChanges.size(), 1u);
}

TEST_F(RichEditTest, FormatsBySelectionDefaultAndAll) {
  // The default format is what an empty control's next text gets.
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
  cf.yHeight = 240;
  std::strcpy(cf.szFaceName, "Times New Roman");
  SendMessage(re_, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
  Select(-1, -1);
  Replace("plain text");
  Select(0, 5);
  CHARFORMAT got = SelFormat();
  EXPECT_STREQ(got.szFaceName, "Times New Roman");
  EXPECT_EQ(got.yHeight, 240);
  // Bold on a part: the mixed range reports bold as not uniform.
  CHARFORMAT bold{};
  bold.cbSize = sizeof bold;
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  SendMessage(re_, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&bold);
  Select(3, 8);
  DWORD mask = 0;
  SelFormat(&mask);
  EXPECT_FALSE(mask & CFM_BOLD);
  EXPECT_TRUE(mask & CFM_FACE);
  // Text typed after the bold part continues bold.
  Select(5, 5);
  Replace("!");
  Select(5, 6);
  EXPECT_TRUE(SelFormat().dwEffects & CFE_BOLD);
  // SCF_ALL makes everything red.
  CHARFORMAT red{};
  red.cbSize = sizeof red;
  red.dwMask = CFM_COLOR;
  red.crTextColor = RGB(255, 0, 0);
  SendMessage(re_, EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&red);
  Select(0, -1);
  got = SelFormat(&mask);
  EXPECT_TRUE(mask & CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
}

TEST_F(RichEditTest, StreamsInAndOutInChunks) {
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\qc\\f0\\fs20 centred "
      "\\b bold\\b0\\par\\pard\\cf1 blue \\u8364?}";
  std::string first;
  for (size_t step : {1, 7, 4096}) {
    SCOPED_TRACE(step);
    Chunks in{rtf, 0, step};
    EDITSTREAM es{(DWORD_PTR)&in, 0, ReadChunk};
    SendMessage(re_, EM_STREAMIN, SF_RTF, (LPARAM)&es);
    EXPECT_EQ(es.dwError, 0u);
    EXPECT_EQ(Text(), "centred bold\r\nblue \xE2\x82\xAC");
    Chunks out{"", 0, 3};
    EDITSTREAM eo{(DWORD_PTR)&out, 0, WriteChunk};
    SendMessage(re_, EM_STREAMOUT, SF_RTF, (LPARAM)&eo);
    EXPECT_EQ(eo.dwError, 0u);
    if (first.empty()) first = out.out;
    EXPECT_EQ(out.out, first);
  }
  // Plain text of the selection only.
  Select(8, 12);
  Chunks out{"", 0, 4096};
  EDITSTREAM eo{(DWORD_PTR)&out, 0, WriteChunk};
  SendMessage(re_, EM_STREAMOUT, SF_TEXT | SFF_SELECTION, (LPARAM)&eo);
  EXPECT_EQ(out.out, "bold");
  // Rich text into the selection keeps the rest.
  Chunks ins{"{\\rtf1 BOLD\\par x}", 0, 4096};
  EDITSTREAM ei{(DWORD_PTR)&ins, 0, ReadChunk};
  SendMessage(re_, EM_STREAMIN, SF_RTF | SFF_SELECTION, (LPARAM)&ei);
  EXPECT_EQ(Text(), "centred BOLD\r\nx\r\nblue \xE2\x82\xAC");
  // What is not rich text changes nothing and says so.
  Chunks bad{"just text", 0, 4096};
  EDITSTREAM eb{(DWORD_PTR)&bad, 0, ReadChunk};
  EXPECT_EQ(SendMessage(re_, EM_STREAMIN, SF_RTF, (LPARAM)&eb), 0);
  EXPECT_NE(eb.dwError, 0u);
  EXPECT_EQ(Text(), "centred BOLD\r\nx\r\nblue \xE2\x82\xAC");
}

// Finding without matching case folds every alphabet (the user's locale).
TEST_F(RichEditTest, FindIgnoresCaseInEveryAlphabet) {
  SetWindowText(re_, "Sehr geehrter Herr M\xC3\x9CLLER, \xD0\x9C\xD0\x98\xD0\xA0");
  FINDTEXTEX ft{{0, -1}, "m\xC3\xBCller", {0, 0}};
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), 19);
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, (LPARAM)&ft), -1);
  ft.lpstrText = "\xD0\xBC\xD0\xB8\xD1\x80";
  EXPECT_GT(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), 19);
  // Turkish: "istanbul" finds the nine bytes of "İSTANBUL" (both ways), and
  // "ISTANBUL" is another word
  quilex::LocaleScope turkish(quilex::TurkishTestLocale());
  SetWindowText(re_, "ISTANBUL, \xC4\xB0STANBUL.");
  ft = FINDTEXTEX{{0, -1}, "istanbul", {0, 0}};
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), 10);
  EXPECT_EQ(ft.chrgText.cpMax, 19);
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_WHOLEWORD, (LPARAM)&ft), 10);
  ft.chrg = {0, -1};  // upwards from the end
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, 0, (LPARAM)&ft), 10);
  EXPECT_EQ(ft.chrgText.cpMax, 19);
  ft.chrg = {0, 18};  // the match would end past the range
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), -1);
}

// A search matches whole characters, with and without matching case, both
// ways: a text cut out of a character (a byte of "\xC3\xA4", the tail of
// "\xE2\x82\xAC", a base letter's last byte with the first of its mark)
// finds nothing inside one, and a whole character is found where it stands.
TEST_F(RichEditTest, FindMatchesWholeCharactersOnly) {
  SetWindowText(re_, "M\xC3\xA4r e\xCC\x81 \xE2\x82\xAC");
  const struct {
    const char* find;
    LONG at;
  } finds[] = {{"\xA4", -1},  {"\xC3", -1},    {"\xA4r", -1},      {"\x82\xAC", -1},
               {"e\xCC", -1}, {"\xC3\xA4", 1}, {"\xE2\x82\xAC", 9}};
  for (const auto& f : finds)
    for (DWORD flags : {DWORD(FR_DOWN | FR_MATCHCASE), DWORD(FR_DOWN), DWORD(FR_MATCHCASE), DWORD(0)}) {
      FINDTEXTEX ft{{0, -1}, f.find, {0, 0}};
      EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, flags, (LPARAM)&ft), f.at) << f.find << " flags " << flags;
      if (f.at >= 0) EXPECT_EQ(ft.chrgText.cpMax, f.at + LONG(std::strlen(f.find)));
    }
}

TEST_F(RichEditTest, TextQueriesFindAndLimit) {
  SetWindowText(re_, "Alpha beta\r\nGamma alphabet");
  char buf[32];
  TEXTRANGE tr{{6, 13}, buf};
  EXPECT_EQ(SendMessage(re_, EM_GETTEXTRANGE, 0, (LPARAM)&tr), 7);
  EXPECT_STREQ(buf, "beta\rGa");  // one character per paragraph break
  FINDTEXTEX ft{{0, -1}, "ALPHA", {0, 0}};
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), 0);
  ft.chrg = {1, -1};
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft), 17);
  EXPECT_EQ(ft.chrgText.cpMax, 22);
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_WHOLEWORD, (LPARAM)&ft), -1);
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, (LPARAM)&ft), -1);
  ft.lpstrText = "alpha";
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, (LPARAM)&ft), 17);
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, 0, (LPARAM)&ft), 17);  // upwards from the end
  ft.chrg = {1, -1};
  ft.lpstrText = "Alpha";
  EXPECT_EQ(SendMessage(re_, EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, (LPARAM)&ft), -1);
  // The limit cuts what is inserted and tells the parent.
  SetWindowText(re_, "");
  SendMessage(re_, EM_EXLIMITTEXT, 0, 5);
  SendMessage(re_, EM_SETEVENTMASK, 0, ENM_CHANGE);
  Replace("123456789");
  EXPECT_EQ(Text(), "12345");
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), (UINT)EN_MAXTEXT), g_notes.end());
}

TEST_F(RichEditTest, AppendingKeepsTheLastLineInView) {
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  for (int i = 0; i < 500; ++i) {
    Select(-1, -1);
    Replace((" line " + std::to_string(i) + "\n").c_str());
  }
  EXPECT_EQ(SendMessage(re_, EM_GETLINECOUNT, 0, 0), 501);
  const LRESULT top = SendMessage(re_, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(top, 480);
  SendMessage(re_, EM_LINESCROLL, 0, -1000);
  EXPECT_EQ(SendMessage(re_, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(SendMessage(re_, EM_LINEINDEX, 2, 0), 16);
  EXPECT_EQ(SendMessage(re_, EM_EXLINEFROMCHAR, 0, 16), 2);
}

// Edits inside one long paragraph (typed, deleted, pasted, a tab, undone)
// leave the lines as a window given the resulting text afresh breaks them.
TEST_F(RichEditTest, EditsInALongParagraphBreakItsLinesAsAFreshWindow) {
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "unit " + std::to_string(i % 97) + " fired at rate \tWAVE ";
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SetWindowText(re_, text.c_str());
  HWND fresh = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 10, 200, 120,
                              parent_, nullptr, nullptr, nullptr);
  SendMessage(fresh, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  auto lineStarts = [](HWND h) {
    std::vector<LRESULT> starts;
    const LRESULT n = SendMessage(h, EM_GETLINECOUNT, 0, 0);
    for (LRESULT l = 0; l < n; ++l) starts.push_back(SendMessage(h, EM_LINEINDEX, (WPARAM)l, 0));
    return starts;
  };
  auto sameAsFresh = [&](const char* step) {
    SetWindowText(fresh, Text().c_str());
    EXPECT_EQ(lineStarts(re_), lineStarts(fresh)) << step;
  };
  const std::vector<LRESULT> before = lineStarts(re_);
  ASSERT_GT(before.size(), 40u);
  SetFocus(re_);
  struct Edit {
    const char* step;
    LONG at, cut;
    const char* put;
  } edits[] = {
      {"a word typed into an early line", 40, 0, "WWWWWWWWWW"},
      {"a word deleted", 400, 12, ""},
      {"a blank deleted: two words join", 1000, 1, ""},
      {"a tab typed", 1500, 0, "\t"},
      {"a long word pasted", 2000, 0, "supercalifragilisticexpialidocious"},
      {"typed at the end", -1, 0, "x"},
  };
  for (const Edit& e : edits) {
    Select(e.at, e.at < 0 ? -1 : e.at + e.cut);
    SendMessage(re_, EM_REPLACESEL, TRUE, (LPARAM)e.put);
    sameAsFresh(e.step);
  }
  off::Type("yz");
  off::Press(VK_LEFT);
  off::Press(VK_BACK);
  sameAsFresh("keys");
  off::Key(VK_CONTROL, true);
  off::Press('Z');
  off::Key(VK_CONTROL, false);
  sameAsFresh("undone");
  DestroyWindow(fresh);
}

TEST_F(RichEditTest, FormatRangeFillsPagesWithoutLosingText) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Report line number " + std::to_string(i) + " with some words\n";
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SetWindowText(re_, text.c_str());
  const LONG len = (LONG)GetWindowTextLength(re_) - 40;  // one character per break
  // A page of 3 by 2 inches on a 96-dpi bitmap.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 288, 192);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 288, 192};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = dc;
  fr.rcPage = {0, 0, 3 * 1440, 2 * 1440};
  LONG pos = 0;
  int pages = 0;
  std::vector<LONG> starts;
  while (pos < len && pages < 100) {
    fr.rc = fr.rcPage;
    fr.chrg = {pos, -1};
    starts.push_back(pos);
    const LONG next = (LONG)SendMessage(re_, EM_FORMATRANGE, pages == 0, (LPARAM)&fr);
    ASSERT_GT(next, pos) << "page " << pages << " placed nothing";
    EXPECT_LE(fr.rc.bottom, 2 * 1440);
    pos = next;
    ++pages;
  }
  EXPECT_EQ(pos, len);
  EXPECT_GT(pages, 2);
  // Each page starts at a line start: pages never split a line.
  for (LONG s : starts) EXPECT_TRUE(s == 0 || text[(size_t)s - 1] == '\n') << s;
  // The first page was drawn.
  int dark = 0;
  for (int y = 0; y < 192; y += 2)
    for (int x = 0; x < 288; x += 2)
      if (GetRValue(GetPixel(dc, x, y)) < 128) ++dark;
  EXPECT_GT(dark, 50);
  SendMessage(re_, EM_FORMATRANGE, FALSE, 0);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(RichEditTest, FormattedTextMatchesTheReference) {
  Chunks in{
      "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
      "\\pard\\f0\\fs24 Times 12 \\b bold\\b0  \\i italic\\i0\\par"
      "\\pard\\qc\\f1\\fs20\\ul centred\\ulnone  \\cf1 red\\cf0\\par"
      "\\pard\\qr\\f1\\fs32\\strike right\\strike0}",
      0, 4096};
  EDITSTREAM es{(DWORD_PTR)&in, 0, ReadChunk};
  SendMessage(re_, EM_STREAMIN, SF_RTF, (LPARAM)&es);
  Select(0, 5);
  SetFocus(re_);
  off::Pump();
  EXPECT_TRUE(qxtest::MatchesReference(host_, "richedit_formatted"));
}

namespace {

// Words of a line: numbers, accents and (with `hebrew`) words read right to left.
std::string RichWords(size_t bytes, bool hebrew) {
  const char* some[] = {"unit", "caf\xC3\xA9", hebrew ? "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" : "spike",
                        hebrew ? "\xD7\x96\xD7\x94" : "rate", "e\xCC\x81t\xC3\xA9"};
  std::string t;
  for (int i = 0; t.size() < bytes; ++i) t += std::string(some[i * 3 % 5]) + " " + std::to_string(i % 97) + " ";
  return t;
}

// Makes [a, b) of the control bold.
void Bold(HWND re, LONG a, LONG b) {
  CHARRANGE cr{a, b};
  SendMessage(re, EM_EXSETSEL, 0, (LPARAM)&cr);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

}  // namespace

// In a rich edit that does not wrap, the positions along a long line are
// those of its runs of one format, each laid out whole where the runs
// before it end; a click at a position's place lands there.
TEST_F(RichEditTest, PositionsOnALongLineAreThoseOfItsFormatRuns) {
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(re_, EM_SETTARGETDEVICE, 0, 1);
  auto font = [](bool bold) {
    LOGFONT lf{};
    lf.lfHeight = -13;  // 10 points at 96 dpi
    lf.lfWeight = bold ? 700 : 400;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirect(&lf);
  };
  HFONT fonts[2] = {font(false), font(true)};
  for (bool hebrew : {false, true}) {
    SCOPED_TRACE(hebrew ? "words of both directions" : "words");
    const std::string t = RichWords(3000, hebrew);
    SetWindowText(re_, t.c_str());
    // bold from a word to a word written left to right (each run of one
    // format is laid out as a paragraph of its own, which takes its
    // direction from its first letter)
    const LONG b0 = (LONG)t.find("unit", 1000), b1 = (LONG)t.find("caf", 1700);
    Bold(re_, b0, b1);
    // where each run of one format lays its boundaries out
    HDC dc = GetDC(re_);
    // (and the other edge of each: where the direction or the run changes)
    std::vector<int> want(t.size() + 1), wantOther(t.size() + 1), run, other;
    int left = 0, end = 0;
    for (const auto& [a, b, bold] : {std::tuple{0L, b0, false}, {b0, b1, true}, {b1, (LONG)t.size(), false}}) {
      HGDIOBJ old = SelectObject(dc, fonts[bold]);
      run.assign((size_t)(b - a) + 1, 0);
      other.assign(run.size(), 0);
      quilex::GetTextCaretEdges(dc, t.data() + a, (int)(b - a), run.data(), other.data());
      SIZE sz{};
      GetTextExtentPoint32(dc, t.data() + a, (int)(b - a), &sz);
      SelectObject(dc, old);
      for (LONG p = a; p <= b; ++p) {
        want[(size_t)p] = left + run[(size_t)(p - a)];
        wantOther[(size_t)p] = left + other[(size_t)(p - a)];
      }
      if (a > 0) wantOther[(size_t)a] = end;
      end = left + run.back();
      left += sz.cx;
    }
    ReleaseDC(re_, dc);
    const int origin = (short)LOWORD(SendMessage(re_, EM_POSFROMCHAR, 0, 0)) - want[0];
    for (size_t p = 0; p <= t.size(); p += 7) {
      if (((unsigned char)t[p < t.size() ? p : 0] & 0xC0) == 0x80 || (p > 0 && t[p - 1] == '\xCC')) continue;
      const LRESULT at = SendMessage(re_, EM_POSFROMCHAR, p, 0);
      ASSERT_EQ((short)LOWORD(at), origin + want[p]) << "at byte " << p;
      const POINT pt{(short)LOWORD(at), (short)HIWORD(at) + 4};
      const size_t hit = (size_t)SendMessage(re_, EM_CHARFROMPOS, 0, (LPARAM)&pt);
      ASSERT_TRUE(want[hit] == want[p] || wantOther[hit] == want[p]) << "a click at byte " << p << " lands at " << hit;
    }
  }
  for (HFONT f : fonts) DeleteObject(f);
}

// In a rich edit that does not wrap, the positions along its long lines
// after each change (typing, a deletion, a paste over bytes like those it
// replaces but in another format, undo, a format, line and paragraph
// breaks) are those of a fresh control holding the same rich text.
TEST_F(RichEditTest, EveryChangeOfALongLineGivesThePositionsOfAFreshControl) {
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(re_, EM_SETTARGETDEVICE, 0, 1);
  HWND fresh = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 10, 200, 120,
                              parent_, nullptr, nullptr, nullptr);
  SendMessage(fresh, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(fresh, EM_SETTARGETDEVICE, 0, 1);
  const std::string t = RichWords(2000, false) + "\r\n" + RichWords(1500, false);
  SetWindowText(re_, t.c_str());
  Bold(re_, 600, 700);
  SetFocus(re_);
  Select(-1, -1);  // every run measured
  auto sameAsFresh = [&](const char* step) {
    Chunks out{"", 0, 4096};
    EDITSTREAM eo{(DWORD_PTR)&out, 0, WriteChunk};
    SendMessage(re_, EM_STREAMOUT, SF_RTF, (LPARAM)&eo);
    Chunks in{out.out, 0, 4096};
    EDITSTREAM ei{(DWORD_PTR)&in, 0, ReadChunk};
    SendMessage(fresh, EM_STREAMIN, SF_RTF, (LPARAM)&ei);
    const LONG n = (LONG)GetWindowTextLength(re_);
    ASSERT_EQ(GetWindowTextLength(fresh), n) << step;
    for (LONG p = 0; p <= n; p += 37)
      ASSERT_EQ(SendMessage(re_, EM_POSFROMCHAR, p, 0), SendMessage(fresh, EM_POSFROMCHAR, p, 0))
          << step << ", at " << p;
  };
  struct Edit {
    const char* step;
    LONG at, cut;
    const char* put;  // null: the bytes cut, again
  } edits[] = {
      {"a word typed", 300, 0, "WWWWWW"},
      {"a word deleted", 900, 12, ""},
      {"a line break", 1200, 0, "\v"},
      {"a paragraph break", 1500, 0, "\r"},
      {"a tab", 100, 0, "\t"},
      {"bytes put back over themselves in the format of the first", 650, 100, nullptr},
  };
  for (const Edit& e : edits) {
    Select(e.at, e.at + e.cut);
    std::string put = e.put ? e.put : "";
    if (!e.put) {
      put.resize((size_t)e.cut + 1);
      TEXTRANGE tr{{e.at, e.at + e.cut}, put.data()};
      put.resize((size_t)SendMessage(re_, EM_GETTEXTRANGE, 0, (LPARAM)&tr));
    }
    SendMessage(re_, EM_REPLACESEL, TRUE, (LPARAM)put.c_str());
    sameAsFresh(e.step);
  }
  off::Key(VK_CONTROL, true);
  off::Press('Z');
  off::Key(VK_CONTROL, false);
  sameAsFresh("undone");
  Bold(re_, 10, 1900);
  sameAsFresh("bold");
  DestroyWindow(fresh);
}

// A step on a long line of a rich edit that does not wrap lays out the runs
// it shows and the one it works in, whatever the line's length: clicks,
// keys, queries and repaints.
TEST_F(RichEditTest, AStepOnALongLineLaysOutWhatItShows) {
  SendMessage(re_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessage(re_, EM_SETTARGETDEVICE, 0, 1);
  SetFocus(re_);
  for (size_t bytes : {256 * 1024, 1024 * 1024}) {
    SCOPED_TRACE(bytes);
    // two long lines, the caret in the middle of the second
    const std::string line = RichWords(bytes / 2, false), t = line + "\r\n" + line;
    // (the control keeps the break as one character)
    const LONG mid = (LONG)(line.size() + 1 + line.find(' ', line.size() / 2) + 1);
    SetWindowText(re_, t.c_str());
    Bold(re_, mid - 300, mid + 300);
    Select((LONG)line.size(), (LONG)line.size());  // every run measured once
    Select(-1, -1);
    Select(0, 0);
    off::Pump();
    const POINT at = At(re_, 100, 8);
    const struct {
      const char* what;
      std::function<void()> run;
    } steps[] = {
        {"a click", [&] { off::Click(at.x, at.y); }},
        {"a key", [&] { off::Type("x"); }},
        {"Backspace", [] { off::Press(VK_BACK); }},
        {"Shift+Left",
         [] {
           off::Key(VK_SHIFT, true);
           off::Press(VK_LEFT);
           off::Key(VK_SHIFT, false);
         }},
        {"Right", [] { off::Press(VK_RIGHT); }},
        {"Up", [] { off::Press(VK_UP); }},
        {"Ctrl+Right",
         [] {
           off::Key(VK_CONTROL, true);
           off::Press(VK_RIGHT);
           off::Key(VK_CONTROL, false);
         }},
        {"a paste", [&] { Replace("pasted words"); }},
        {"a drag",
         [&] {
           off::ButtonDown(at.x, at.y);
           off::MoveMouse(at.x + 60, at.y);
           off::ButtonUp(at.x + 60, at.y);
         }},
        {"a double click",
         [&] {
           off::Click(at.x, at.y);
           off::Click(at.x, at.y);
         }},
        {"EM_CHARFROMPOS",
         [&] {
           const POINT pt{150, 8};
           SendMessage(re_, EM_CHARFROMPOS, 0, (LPARAM)&pt);
         }},
        {"EM_POSFROMCHAR", [&] { SendMessage(re_, EM_POSFROMCHAR, mid + 4000, 0); }},
        {"a repaint", [&] { InvalidateRect(re_, nullptr, TRUE); }},
    };
    for (const auto& s : steps) {
      Select(mid, mid);
      off::ForgetLastClick();
      off::Pump();
      const unsigned long long before = quilex::TextBytesLaidOut();
      s.run();
      off::Pump();
      EXPECT_LT(quilex::TextBytesLaidOut() - before, 8000u) << s.what;
    }
  }
}

// The caret, EM_POSFROMCHAR and clicks put a centred or right-aligned line
// where it is drawn: in the window when lines do not wrap, in the width they
// wrap at otherwise.
TEST_F(RichEditTest, AlignedLinesAreWhereTheyAreDrawn) {
  struct Case {
    LONG target;  // EM_SETTARGETDEVICE
    WORD align;
  } cases[] = {{0, PFA_CENTER}, {0, PFA_RIGHT}, {1, PFA_CENTER}, {1, PFA_RIGHT}, {1440, PFA_RIGHT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.align));
    SendMessage(re_, EM_SETTARGETDEVICE, 0, c.target);
    SetWindowText(re_, "WWW");
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = c.align;
    SendMessage(re_, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
    Select(0, 0);
    off::Pump();
    const LRESULT first = SendMessage(re_, EM_POSFROMCHAR, 0, 0), last = SendMessage(re_, EM_POSFROMCHAR, 3, 0);
    // the columns the line's glyphs cover
    HDC dc = GetDC(re_);
    RECT rc;
    GetClientRect(re_, &rc);
    int from = rc.right, to = -1;
    for (int x = 0; x < rc.right; ++x)
      for (int y = 2; y < 14; ++y)
        if (GetRValue(GetPixel(dc, x, y)) < 96) from = std::min(from, x), to = std::max(to, x);
    ReleaseDC(re_, dc);
    ASSERT_LE(from, to);
    EXPECT_NEAR((short)LOWORD(first), from, 2);
    EXPECT_NEAR((short)LOWORD(last), to + 1, 2);
    const POINT pt{to - 2, 8};
    EXPECT_EQ(SendMessage(re_, EM_CHARFROMPOS, 0, (LPARAM)&pt), 3);
  }
}

// A wrapped rich edit breaks text of a script written without blanks where
// its script lets a line break (quilex::IsLineBreakPos): Thai between its
// words, Japanese between its characters but never before "。" or "」", Lao
// between its letters.
TEST_F(RichEditTest, LinesOfScriptsWithoutBlanksBreakWhereTheScriptAllows) {
  for (const quilex::testing::Sentence& sentence : quilex::testing::SentencesWithoutBlanks())
    for (int width : {90, 150}) {
      std::string t;
      for (int i = 0; i < 4; ++i) t += sentence.text;
      SCOPED_TRACE(std::string(sentence.script) + " at width " + std::to_string(width));
      HWND h = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, width, 120, parent_,
                              nullptr, nullptr, nullptr);
      SetWindowText(h, t.c_str());
      const LRESULT n = SendMessage(h, EM_GETLINECOUNT, 0, 0);
      ASSERT_GT(n, 2);
      for (LRESULT i = 1; i < n; ++i) {
        const LRESULT b = SendMessage(h, EM_LINEINDEX, (WPARAM)i, 0);
        EXPECT_TRUE(quilex::IsLineBreakPos(t.data(), t.size(), (size_t)b)) << "line " << i << " starts at byte " << b;
      }
      DestroyWindow(h);
    }
}
