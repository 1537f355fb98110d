// The edit, the combo box's edit and the rich edit by the characters the
// user sees: clicks, arrow keys, selections and typing never part a letter
// from its marks, an emoji from its skin tone or joiners, a flag's halves,
// and the caret stands where the layout draws the position.
#include <platform/combobox.h>
#include <platform/gdisurface.h>
#include <platform/richedit.h>
#include <platform/testing/scripts.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace off = quilex::offscreen;
using quilex::testing::Utf8;
using qxtest::ControlsTest;

namespace {

// The kinds of text fields: where the keys go and what is clicked.
enum class Field { kEdit, kWrappedEdit, kScrolledEdit, kComboEdit, kRichEdit };
const char* Name(Field f) {
  switch (f) {
    case Field::kEdit: return "edit";
    case Field::kWrappedEdit: return "wrapped edit";
    case Field::kScrolledEdit: return "multi-line edit with ES_AUTOHSCROLL";
    case Field::kComboEdit: return "combo box's edit";
    case Field::kRichEdit: return "rich edit";
  }
  return "";
}
const Field kFields[] = {Field::kEdit, Field::kWrappedEdit, Field::kScrolledEdit, Field::kComboEdit, Field::kRichEdit};

class EditChars : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    SetWindowPos(host_, nullptr, 0, 0, 600, 340, SWP_NOMOVE | SWP_NOZORDER);  // room for every field
  }
  // A field of the kind holding text, focused; the window the keys and
  // clicks go to.
  HWND MakeField(Field f, const std::string& text, int w = 560, int h = 24) {
    switch (f) {
      case Field::kEdit: field_ = Make("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 8, 8, w, h, 1); break;
      case Field::kWrappedEdit: field_ = Make("Edit", "", ES_MULTILINE | WS_BORDER, 8, 8, w, h, 1); break;
      case Field::kScrolledEdit:
        field_ = Make("Edit", "", ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER, 8, 8, w, h, 1);
        break;
      case Field::kComboEdit: {
        HWND cb = Make("ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 8, 8, w, 120, 1);
        field_ = GetWindow(cb, GW_CHILD);
        break;
      }
      case Field::kRichEdit:
        field_ = Make(RICHEDIT_CLASS, "", ES_MULTILINE | WS_BORDER, 8, 8, w, h, 1);
        SendMessage(field_, EM_EXLIMITTEXT, 0, 1 << 20);
        break;
    }
    SendMessage(field_, EM_LIMITTEXT, 1 << 20, 0);
    SetWindowText(field_, text.c_str());
    SetFocus(field_);
    off::Pump();
    return field_;
  }
  std::string Text() const {
    std::string s((size_t)GetWindowTextLength(field_) + 1, '\0');
    s.resize((size_t)GetWindowText(field_, s.data(), (int)s.size()));
    return s;
  }
  std::pair<DWORD, DWORD> Sel() const {
    DWORD a = 0, b = 0;
    SendMessage(field_, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    return {a, b};
  }
  void Key(UINT vk, bool shift = false, bool ctrl = false) {
    if (shift) off::Key(VK_SHIFT, true);
    if (ctrl) off::Key(VK_CONTROL, true);
    off::Press(vk);
    if (ctrl) off::Key(VK_CONTROL, false);
    if (shift) off::Key(VK_SHIFT, false);
  }
  void ClickAt(int x, int y) {
    off::ForgetLastClick();
    const POINT at = At(field_, x, y);
    off::Click(at.x, at.y);
  }
  // Where the field's layout shows line `line` (a visible one): its bytes,
  // the edges of its boundaries (from the line's left), where its left lies
  // and the middle of its band (client coordinates).
  struct Line {
    size_t start = 0, end = 0;
    std::vector<int> caret, other, lead, trail;
    int left = 0, y = 0;
  };
  Line LineOf(const std::string& t, size_t line) {
    Line l;
    l.start = (size_t)SendMessage(field_, EM_LINEINDEX, line, 0);
    l.end = l.start + (size_t)SendMessage(field_, EM_LINELENGTH, l.start, 0);
    const size_t n = l.end - l.start;
    for (auto* v : {&l.caret, &l.other, &l.lead, &l.trail}) v->assign(n + 1, 0);
    HDC dc = GetDC(field_);
    HFONT font = (HFONT)SendMessage(field_, WM_GETFONT, 0, 0);
    LOGFONT lf{};
    HFONT own = nullptr;
    if (!font && IsRich()) {  // the rich edit's default format: Arial of 10 points
      lf.lfHeight = -MulDiv(200, 96, 1440);
      strcpy(lf.lfFaceName, "Arial");
      font = own = CreateFontIndirect(&lf);
    }
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    quilex::GetTextCaretEdges(dc, t.data() + l.start, (int)n, l.caret.data(), l.other.data(), l.lead.data(),
                              l.trail.data());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(field_, dc);
    if (own) DeleteObject(own);
    const LRESULT p = SendMessage(field_, EM_POSFROMCHAR, l.start, 0);
    l.left = (short)LOWORD(p) - l.caret[0];
    l.y = (short)HIWORD(p) + tm.tmHeight / 2;
    return l;
  }
  bool IsRich() const {
    char cls[64] = {};
    GetClassName(field_, cls, sizeof cls);
    return std::string(cls) == RICHEDIT_CLASS;
  }
  std::vector<size_t> Stops(const std::string& t) const {
    std::vector<size_t> out;
    for (size_t p = 0; p <= t.size(); ++p)
      if (quilex::IsCaretPos(t.data(), t.size(), p)) out.push_back(p);
    return out;
  }
  // "x a", a letter with n units after it (marks, jamo, joined emoji), "b y".
  static std::string LongCharacterLine(const std::string& unit, size_t n) {
    std::string t = "x a";
    for (size_t i = 0; i < n; ++i) t += unit;
    return t + "b y";
  }
  // The keys that step through such a line, take a piece of it and type
  // (End, Left x3, Home, Right x3, Backspace, "z"); `each(key)` after each.
  template <class Each>
  void StepThroughALongCharacter(Each&& each) {
    const UINT keys[] = {VK_END, VK_LEFT, VK_LEFT, VK_LEFT, VK_HOME, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_BACK, 'z'};
    for (UINT k : keys) {
      if (k == 'z') off::Type("z");
      else Key(k);
      off::Pump();
      each(k);
    }
  }
  // A field of kind f holding t (560 x 60) stepped through
  // (StepThroughALongCharacter), then destroyed: the most work one key
  // costs (the bytes laid out and looked through for caret positions);
  // `take` and `lines` (may be null) receive the work of taking the text and
  // the field's line count.  Backspace takes a piece of the text, not the whole.
  unsigned long long MostKeyWork(Field f, const std::string& t, unsigned long long* take = nullptr,
                                 LRESULT* lines = nullptr) {
    auto work = [] { return quilex::TextBytesLaidOut() + quilex::TextBytesSearched(); };
    const unsigned long long before = work();
    MakeField(f, t, 560, 60);
    if (take) *take = work() - before;
    if (lines) *lines = SendMessage(field_, EM_GETLINECOUNT, 0, 0);
    unsigned long long most = 0, at = work();
    StepThroughALongCharacter([&](UINT) {
      most = std::max(most, work() - at);
      at = work();
    });
    EXPECT_LE(t.size() + 1 - Text().size(), 2048u + 4);
    DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
    return most;
  }
  HWND field_ = nullptr;
};

const std::string kAcute = Utf8(0x301), kJose = "Jose" + kAcute;
const std::string kShalom =
    Utf8(0x5E9) + Utf8(0x5B8) + Utf8(0x5C1) + Utf8(0x5DC) + Utf8(0x5D5) + Utf8(0x5B9) + Utf8(0x5DD);
const std::string kThai = Utf8(0xE01) + Utf8(0xE48) + Utf8(0xE2D) + Utf8(0xE19);
const std::string kThumb = Utf8(0x1F44D) + Utf8(0x1F3FD), kFlag = Utf8(0x1F1E9) + Utf8(0x1F1EA);

}  // namespace

// Keys step over what the user sees as one character in every field: typing
// after a step keeps the character whole, Shift selects it whole, Delete
// takes it whole, Backspace takes it whole or (Thai, Hebrew points, as the
// desktop does) its last mark.
TEST_F(EditChars, KeysStepOverWholeCharacters) {
  struct Case {
    const char* name;
    std::string start;       // the caret at its end
    std::vector<UINT> keys;  // 'x' types an x; VK_SHIFT or VK_CONTROL + key as one step: Shift or Ctrl held
    std::string text;
    DWORD selStart, selEnd;
  } cases[] = {
      {"left over a letter with its accent", kJose, {VK_LEFT, 'x'}, "Josx" + Utf8('e') + kAcute, 4, 4},
      {"right over a pointed Hebrew letter",
       kShalom,
       {VK_HOME, VK_RIGHT, 'x'},
       kShalom.substr(0, 6) + "x" + kShalom.substr(6),
       7,
       7},
      {"right over a Thai letter with its tone mark",
       kThai,
       {VK_HOME, VK_RIGHT, 'x'},
       kThai.substr(0, 6) + "x" + kThai.substr(6),
       7,
       7},
      {"right over an emoji with its skin tone", kThumb + "a", {VK_HOME, VK_RIGHT, 'x'}, kThumb + "xa", 9, 9},
      {"right over a flag", kFlag + kFlag, {VK_HOME, VK_RIGHT, 'x'}, kFlag + "x" + kFlag, 9, 9},
      {"shift+right selects a flag whole", kFlag + "a", {VK_HOME, VK_SHIFT, VK_RIGHT}, kFlag + "a", 0, 8},
      {"delete takes a letter with its accent", kJose, {VK_LEFT, VK_DELETE}, "Jos", 3, 3},
      {"backspace takes a letter with its accent", kJose, {VK_BACK}, "Jos", 3, 3},
      {"backspace takes an emoji with its skin tone", "a" + kThumb, {VK_BACK}, "a", 1, 1},
      {"backspace takes a flag", kFlag + kFlag, {VK_BACK}, kFlag, 8, 8},
      {"backspace takes a Thai tone mark alone", kThai.substr(0, 6), {VK_BACK}, kThai.substr(0, 3), 3, 3},
      {"ctrl+right goes on past a blank with a mark",
       "a " + kAcute + "b c",
       {VK_HOME, VK_CONTROL, VK_RIGHT, VK_CONTROL, VK_RIGHT},
       "a " + kAcute + "b c",
       6,
       6},
  };
  for (Field f : kFields) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(f)) + ": " + c.name);
      MakeField(f, c.start);
      SendMessage(field_, EM_SETSEL, c.start.size(), c.start.size());
      for (size_t i = 0; i < c.keys.size(); ++i) {
        if (c.keys[i] == 'x') off::Type("x");
        else if (c.keys[i] == VK_SHIFT) Key(c.keys[++i], true);
        else if (c.keys[i] == VK_CONTROL) Key(c.keys[++i], false, true);
        else Key(c.keys[i]);
      }
      EXPECT_EQ(Text(), c.text);
      EXPECT_EQ(Sel(), std::make_pair(c.selStart, c.selEnd));
      DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
    }
  }
}

// A click on the right half of a character of several code points puts the
// caret after it whole (after the accent of "é" written with a combining
// accent), on its left half before it; typing there keeps it whole.
TEST_F(EditChars, AClickOnACharacterOfSeveralCodePointsPutsTheCaretBesideIt) {
  for (Field f : kFields) {
    for (const auto& [t, from, to] : {std::tuple{kJose, 3, 6}, std::tuple{"x" + kThumb + "y", 1, 9},
                                      std::tuple{"x" + kFlag + "y", 1, 9}, std::tuple{kThai, 0, 6}}) {
      SCOPED_TRACE(std::string(Name(f)) + ": " + t);
      MakeField(f, t);
      const Line l = LineOf(t, 0);
      const int left = std::min(l.lead[from], l.trail[from]), right = std::max(l.lead[from], l.trail[from]);
      ClickAt(l.left + right - 2, l.y);
      EXPECT_EQ(Sel(), std::make_pair(DWORD(to), DWORD(to)));
      ClickAt(l.left + left + 1, l.y);
      EXPECT_EQ(Sel(), std::make_pair(DWORD(from), DWORD(from)));
      ClickAt(l.left + right - 2, l.y);
      off::Type("x");
      EXPECT_EQ(Text(), t.substr(0, (size_t)to) + "x" + t.substr((size_t)to));
      DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
    }
  }
}

// A caret a program puts inside a character goes to the character's start;
// a selection a program makes of part of one (a Find that selected the
// letter of a letter with its marks) stays, so that replacing it keeps the
// marks.
TEST_F(EditChars, AProgramsSelectionOfALetterKeepsItsMarksWhenReplaced) {
  for (Field f : kFields) {
    SCOPED_TRACE(Name(f));
    MakeField(f, kJose);
    SendMessage(field_, EM_SETSEL, 4, 4);
    EXPECT_EQ(Sel(), std::make_pair(DWORD(3), DWORD(3)));
    SendMessage(field_, EM_SETSEL, 3, 4);
    EXPECT_EQ(Sel(), std::make_pair(DWORD(3), DWORD(4)));
    SendMessage(field_, EM_REPLACESEL, TRUE, (LPARAM) "E");
    EXPECT_EQ(Text(), "JosE" + kAcute);
    EXPECT_EQ(Sel(), std::make_pair(DWORD(6), DWORD(6))) << "the caret after the character the marks are on";
    DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
  }
}

// In the rich edit a click on right-to-left text lands where the word is
// drawn, as in the edit: at the word's left end its logical end (Backspace
// there takes its last letter), at its right end its start (Delete takes its
// first letter).
TEST_F(EditChars, RichEditClicksOnRightToLeftTextLandWhereItIsDrawn) {
  const std::string hebrew = Utf8(0x5E9) + Utf8(0x5DC) + Utf8(0x5D5) + Utf8(0x5DD);
  const std::string arabic = Utf8(0x645) + Utf8(0x631) + Utf8(0x62D) + Utf8(0x628) + Utf8(0x627);
  for (const std::string& t : {hebrew, arabic, std::string("hello")}) {
    SCOPED_TRACE(t);
    const bool rtl = t != "hello";
    const size_t last = t.size() - (rtl ? 2 : 1);
    MakeField(Field::kRichEdit, t, 200, 60);
    const Line l = LineOf(t, 0);
    const int x0 = l.left + std::min(l.caret[0], l.caret[t.size()]),
              x1 = l.left + std::max(l.caret[0], l.caret[t.size()]);
    ClickAt(x0 + 1, l.y);
    EXPECT_EQ(Sel().first, rtl ? t.size() : 0);
    Key(rtl ? VK_BACK : VK_DELETE);
    EXPECT_EQ(Text(), rtl ? t.substr(0, last) : t.substr(1));
    SetWindowText(field_, t.c_str());
    ClickAt(x1 - 1, l.y);
    EXPECT_EQ(Sel().first, rtl ? 0 : t.size());
    Key(rtl ? VK_DELETE : VK_BACK);
    EXPECT_EQ(Text(), rtl ? t.substr(2) : t.substr(0, last));
    // the positions stand where the layout shows them: the line's left end
    // at the text's left margin
    EXPECT_EQ(x0, 1);
    DestroyWindow(field_);
  }
}

// For texts of every script (letters with marks, pointed Hebrew, Arabic
// with vowels, Thai, Devanagari, emoji with skin tones and joiners, flags,
// Hangul, CJK; wrapped where the field wraps) in every kind of field: Right
// from the start visits exactly the caret positions and Left comes back by
// them; every click lands on a caret position, the one the layout of the
// clicked line shows there, with the caret drawn at its place; typing at a
// clicked position puts the character there and keeps every other whole.
// Fixed seeds.
TEST_F(EditChars, EveryClickKeyAndTypedCharacterKeepsWhatTheUserSeesWhole) {
  for (Field f : kFields) {
    const bool lines = f == Field::kWrappedEdit || f == Field::kScrolledEdit;
    const bool wraps = f == Field::kWrappedEdit || f == Field::kRichEdit;
    for (unsigned seed = 1; seed <= 10; ++seed) {
      std::mt19937 rng(seed * 7919 + (unsigned)f);
      std::string t = quilex::testing::ScriptText(rng, 48, lines);
      if (f == Field::kRichEdit) std::replace(t.begin(), t.end(), '\t', ' ');  // (its own tab stops)
      SCOPED_TRACE(std::string(Name(f)) + ", seed " + std::to_string(seed) + ": " + t);
      MakeField(f, t, wraps ? 150 : 560, lines || wraps ? 300 : 24);
      ASSERT_EQ(Text(), t);
      const std::vector<size_t> stops = Stops(t);
      // the keys, the caret drawn where the layout of its line shows it
      const int count = (int)SendMessage(field_, EM_GETLINECOUNT, 0, 0);
      std::vector<Line> shown;
      for (int line = 0; line < count; ++line) shown.push_back(LineOf(t, (size_t)line));
      Key(VK_HOME, false, true);
      std::vector<size_t> seen{Sel().second};
      for (size_t k = 0; k < stops.size() + 2; ++k) {
        Key(VK_RIGHT);
        const size_t at = Sel().second;
        if (at == seen.back()) continue;
        seen.push_back(at);
        const Line& l = shown[(size_t)SendMessage(field_, EM_LINEFROMCHAR, at, 0)];
        POINT caret{};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, l.left + l.caret[at - l.start]) << "the caret of byte " << at;
      }
      EXPECT_EQ(seen, std::vector<size_t>(stops.begin(), stops.end())) << "Right";
      seen.assign(1, Sel().second);
      for (size_t k = 0; k < stops.size() + 2; ++k) {
        Key(VK_LEFT);
        if (Sel().second != seen.back()) seen.push_back(Sel().second);
      }
      EXPECT_EQ(seen, std::vector<size_t>(stops.rbegin(), stops.rend())) << "Left";
      // the clicks, line by line
      for (int line = 0; line < count; ++line) {
        const Line& l = shown[(size_t)line];
        const int width = *std::max_element(l.caret.begin(), l.caret.end());
        const std::string part = t.substr(l.start, l.end - l.start);
        RECT client{};
        GetClientRect(field_, &client);
        for (int x = -4; x <= width + 4; x += 3) {
          if (l.left + x < 0 || l.left + x >= client.right) continue;  // (a click on the border)
          ClickAt(l.left + x, l.y);
          const size_t at = Sel().second;
          const size_t want = l.start + (size_t)quilex::TextPosAtX(part.data(), (int)part.size(), l.caret.data(),
                                                                   l.other.data(), l.lead.data(), l.trail.data(), x);
          ASSERT_EQ(Sel(), std::make_pair(DWORD(at), DWORD(at))) << "line " << line << ", x " << x;
          ASSERT_EQ(at, want) << "line " << line << ", x " << x;
          ASSERT_TRUE(quilex::IsCaretPos(t.data(), t.size(), at)) << "line " << line << ", x " << x;
          if (at >= l.start && at <= l.end && (size_t)SendMessage(field_, EM_LINEFROMCHAR, at, 0) == (size_t)line) {
            POINT caret{};
            GetCaretPos(&caret);
            ASSERT_EQ(caret.x, l.left + l.caret[at - l.start]) << "the caret of byte " << at;
          }
        }
      }
      // typing at a few clicked places
      const int lines0 = std::max(1, count);
      for (int k = 0; k < 4; ++k) {
        const Line& l = shown[(size_t)std::uniform_int_distribution<int>(0, lines0 - 1)(rng)];
        const int width = *std::max_element(l.caret.begin(), l.caret.end());
        ClickAt(l.left + std::uniform_int_distribution<int>(0, std::max(0, width))(rng), l.y);
        const size_t at = Sel().second;
        off::Type("x");
        EXPECT_EQ(Text(), t.substr(0, at) + "x" + t.substr(at)) << "x typed at byte " << at;
        SetWindowText(field_, t.c_str());
      }
      DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
    }
  }
}

// Texts where a character's caret positions depend on what stands well
// before it (a joiner left hanging after an emoji, before a letter of
// another script): Right from the start and Left from the end go by caret
// positions, each step moving on, in every field.
TEST_F(EditChars, ArrowsGoOnPastAJoinerLeftAfterAnEmoji) {
  const std::string man = Utf8(0x1F468), zwj = Utf8(0x200D);
  const std::string texts[] = {
      "b" + kAcute + Utf8(0x302) + man + zwj + Utf8(0x915) + Utf8(0x94D) + Utf8(0x937),
      Utf8(0xE42) + Utf8(0x1F94E) + Utf8(0x1F93E) + zwj + zwj + Utf8(0xD1B),
      "#" + Utf8(0xFE0F) + Utf8(0x20E3) + man + Utf8(0x1F3FD) + zwj + "b" + kAcute + man + zwj + Utf8(0xB95),
  };
  for (Field f : kFields) {
    for (const std::string& t : texts) {
      SCOPED_TRACE(std::string(Name(f)) + ": " + t);
      MakeField(f, t);
      Key(VK_HOME, false, true);
      std::vector<size_t> seen{Sel().second};
      while (seen.size() <= t.size() && seen.back() < t.size()) {
        Key(VK_RIGHT);
        ASSERT_GT(Sel().second, seen.back()) << "Right stays at byte " << seen.back();
        seen.push_back(Sel().second);
      }
      for (size_t p : seen) EXPECT_TRUE(quilex::IsCaretPos(t.data(), t.size(), p)) << p;
      std::vector<size_t> back{Sel().second};
      while (back.size() <= t.size() && back.back() > 0) {
        Key(VK_LEFT);
        ASSERT_LT(Sel().second, back.back()) << "Left stays at byte " << back.back();
        back.push_back(Sel().second);
      }
      EXPECT_EQ(std::vector<size_t>(back.rbegin(), back.rend()), seen);
      DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
    }
  }
}

// The end of a line is a caret position whatever the line ends in (a
// Malayalam or Bengali letter written with a joiner, whose script's rules
// take the position after the joiner): End, a click beside the line and
// typing there put the character at the line's end.
TEST_F(EditChars, TheEndOfALineIsACaretPositionWhateverItEndsIn) {
  const std::string chillu = Utf8(0xD23) + Utf8(0xD4D) + Utf8(0x200D),
                    khandaTa = Utf8(0x9A4) + Utf8(0x9CD) + Utf8(0x200D);
  for (Field f : {Field::kWrappedEdit, Field::kScrolledEdit, Field::kRichEdit}) {
    for (const std::string& word : {chillu, "ab " + khandaTa}) {
      SCOPED_TRACE(std::string(Name(f)) + ": " + word);
      MakeField(f, word + "\r\nxy", 300, 120);
      Key(VK_HOME, false, true);
      Key(VK_END);
      EXPECT_EQ(Sel(), std::make_pair(DWORD(word.size()), DWORD(word.size())));
      const Line l = LineOf(Text(), 0);
      ClickAt(l.left + *std::max_element(l.caret.begin(), l.caret.end()) + 20, l.y);
      EXPECT_EQ(Sel(), std::make_pair(DWORD(word.size()), DWORD(word.size())));
      off::Type("z");
      const std::string t = Text();
      EXPECT_EQ(t.substr(0, word.size() + 1), word + "z");
      DestroyWindow(field_);
    }
  }
}

// One character of thousands of code points (a letter with 2,000 and
// 20,000 accents, Hangul jamo) in a field of one line: taking the text
// costs about its length (the bytes laid out and looked through for caret
// positions), a key about the same at ten times the character, and
// Backspace takes a piece of it, not the whole.
TEST_F(EditChars, KeysInACharacterOfThousandsOfCodePointsCostWhatIsShown) {
  const std::string units[] = {kAcute, Utf8(0x1100)};
  for (Field f : {Field::kEdit, Field::kScrolledEdit, Field::kComboEdit})
    for (const std::string& unit : units) {
      unsigned long long key[2] = {0, 0};
      for (int size = 0; size < 2; ++size) {
        const size_t n = size ? 20000 : 2000;
        const std::string t = LongCharacterLine(unit, n);
        SCOPED_TRACE(std::string(Name(f)) + ", " + std::to_string(n) + " x " + unit);
        unsigned long long take = 0;
        key[size] = MostKeyWork(f, t, &take);
        EXPECT_LE(take, 64 * t.size() + 256 * 1024);
      }
      EXPECT_LE(key[1], 2 * key[0] + 64 * 1024) << Name(f) << ": " << key[0] << ", " << key[1];
    }
}

// One character of thousands of code points (a letter with 2,000 and 20,000
// accents, Hangul jamo, emoji joined to each other) in every kind of field,
// wrapped or not: no key lays more than a few kilobytes of it out at once
// (measuring, stepping and drawing take it a piece at a time), the work of
// a key grows at most as the character's bytes (ten times the character,
// at most about ten times the work), and Backspace takes a piece of it,
// not the whole.
TEST_F(EditChars, KeysInACharacterOfThousandsOfCodePointsLayOutPiecesOfIt) {
  const std::string units[] = {kAcute, Utf8(0x1100), Utf8(0x200D) + Utf8(0x1F469)};
  auto work = [] { return quilex::TextBytesLaidOut() + quilex::TextBytesSearched(); };
  for (Field f : kFields)
    for (const std::string& unit : units)
      for (const size_t n : {2000u, 20000u}) {
        unsigned long long key = 0;
        const std::string t = LongCharacterLine(unit, n);
        SCOPED_TRACE(std::string(Name(f)) + ", " + std::to_string(n) + " x " + unit);
        quilex::TakeLongestTextLaidOut();
        MakeField(f, t, 560, 60);
        EXPECT_LE(quilex::TakeLongestTextLaidOut(), 4096u) << "taking the text";
        unsigned long long at = work();
        StepThroughALongCharacter([&](UINT k) {
          key = std::max(key, work() - at);
          at = work();
          EXPECT_LE(quilex::TakeLongestTextLaidOut(), 4096u) << "key " << k;
        });
        EXPECT_LE(key, 48 * t.size() + 256 * 1024);
        EXPECT_LE(t.size() + 1 - Text().size(), 2048u + 4);
        DestroyWindow(f == Field::kComboEdit ? GetParent(field_) : field_);
      }
}

// The keys that step through a character of thousands of code points, take
// a piece of it and type cost the same at ten times its length in the
// fields whose lines wrap (the bytes laid out and looked through for caret
// positions): a wrapped line measures and draws such a character only as
// far as it can show it, and keeps it whole on one line (the lines are the
// same at both lengths).  The sizes: 10,000 Hangul jamo, 20,000
// accents on a letter, 2,000 joined women; each against ten times as many.
TEST_F(EditChars, KeysInALongCharacterCostTheSameAtTenTimesItsLength) {
  const struct {
    std::string unit;
    size_t n;
  } cases[] = {{Utf8(0x1100), 10000}, {kAcute, 20000}, {Utf8(0x200D) + Utf8(0x1F469), 2000}};
  for (Field f : {Field::kWrappedEdit, Field::kRichEdit})
    for (const auto& c : cases) {
      unsigned long long key[2] = {0, 0};
      LRESULT lines[2] = {0, 0};
      for (int size = 0; size < 2; ++size) {
        const size_t n = size ? 10 * c.n : c.n;
        SCOPED_TRACE(std::string(Name(f)) + ", " + std::to_string(n) + " x " + c.unit);
        key[size] = MostKeyWork(f, LongCharacterLine(c.unit, n), nullptr, &lines[size]);
      }
      EXPECT_EQ(lines[0], lines[1]) << Name(f) << ", " << c.n << " x " << c.unit;
      EXPECT_LE(key[1], key[0] + key[0] / 4 + 4096) << Name(f) << ", " << c.n << " x " << c.unit;
    }
}
