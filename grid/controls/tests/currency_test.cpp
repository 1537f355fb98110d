// The currency edit and the currency cell, driven by keys on the offscreen
// backend: typing and sign, Backspace and Delete on the digits, undo and
// paste, the calculator's result into the cell, the attributes of a cell's
// format, and pictures of the calculator and of the cells.
#include "english_grid.h"
#include "frozen_draw.h"

#include <grid/gxcalc.h>
#include <grid/gxcellclip.h>
#include <grid/gxcurcell.h>
#include <grid/gxformulasheet.h>
#include <grid/gxcore.h>
#include <grid/gxmask.h>
#include <platform/clipboard.h>
#include <platform/cnumber.h>
#include <platform/globalmem.h>
#include <platform/locale.h>
#include <platform/menu.h>
#include <platform/testing/languages.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <random>
#include <utility>
#include <vector>

namespace {

using quilex::offscreen::Pump;

void Char(CWnd* w, char c) {
  w->SendMessage(WM_CHAR, (BYTE)c, 1);
  Pump();
}
void Key(CWnd* w, UINT vk) {
  w->SendMessage(WM_KEYDOWN, vk, 1);
  w->SendMessage(WM_KEYUP, vk, 1);
  Pump();
}
void Type(CWnd* w, const char* s) {
  for (; *s; ++s) Char(w, *s);
}
void PutClipboardText(const char* text) { ASSERT_TRUE(GXSetClipboardText(nullptr, text, CF_TEXT)); }

class CurrencyEditTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    frame_.CreateEx(0, AfxRegisterWndClass(0), "money", WS_POPUP | WS_VISIBLE, 0, 0, 200, 40, nullptr, nullptr);
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 196, 30), &frame_, 7));
    edit_.SetFocus();
    Pump();
  }
  void TearDown() override {
    if (edit_.m_hWnd) edit_.DestroyWindow();
    if (frame_.m_hWnd) frame_.DestroyWindow();
    SessionTest::TearDown();
  }
  double Value() {
    double d;
    edit_.GetValue(d);
    return d;
  }
  // English amounts: the edit takes its format from the locale when it is made
  quilex::LocaleScope locale_{quilex::EnglishUSLocale()};
  CWnd frame_;
  CGXBCurrencyEdit edit_;
};

TEST_F(CurrencyEditTest, TypingDigitsAndTheSign) {
  EXPECT_EQ(edit_.GetText(), "$0.00");
  Type(&edit_, "1234");  // everything selected on focus: the first digit replaces the number
  EXPECT_EQ(edit_.GetText(), "$1,234.00");
  Char(&edit_, '-');
  EXPECT_EQ(edit_.GetText(), "($1,234.00)");
  EXPECT_DOUBLE_EQ(Value(), -1234);
  Char(&edit_, '-');
  EXPECT_DOUBLE_EQ(Value(), 1234);
  // the separator moves the caret into the fraction, where digits overwrite
  Char(&edit_, '.');
  Type(&edit_, "56");
  EXPECT_EQ(edit_.GetText(), "$1,234.56");
  Char(&edit_, '7');
  EXPECT_EQ(edit_.GetText(), "$1,234.56") << "after the last decimal nothing is typed";
  // '-' with everything selected makes the amount negative, never flips it
  edit_.SetSelection(0, -1);
  Char(&edit_, '-');
  edit_.SetSelection(0, -1);
  Char(&edit_, '-');
  EXPECT_DOUBLE_EQ(Value(), -1234.56);
  // a text without digits is refused, the amount stays
  EXPECT_FALSE(edit_.SendMessage(WM_SETTEXT, 0, (LPARAM) "none"));
  EXPECT_TRUE(edit_.SendMessage(WM_SETTEXT, 0, (LPARAM) "(12.50)"));
  EXPECT_EQ(edit_.GetText(), "($12.50)");
}

TEST_F(CurrencyEditTest, BackspaceDeleteUndoAndPaste) {
  edit_.SetValue(5.25);
  // Backspace on a fraction digit turns it into 0
  edit_.SetSelection(-1, 0);
  edit_.MoveCaret(5, FALSE);  // "$5.25|"
  Key(&edit_, VK_BACK);
  EXPECT_EQ(edit_.GetText(), "$5.20");
  EXPECT_EQ(edit_.GetCaretPos(), 4);
  // Backspace after the only integer digit: before the new zero
  edit_.MoveCaret(2, FALSE);
  Key(&edit_, VK_BACK);
  EXPECT_EQ(edit_.GetText(), "$0.20");
  EXPECT_EQ(edit_.GetCaretPos(), 1);
  // undo takes it back, a second undo takes back the first
  edit_.SendMessage(WM_UNDO);
  EXPECT_EQ(edit_.GetText(), "$5.20");
  edit_.SendMessage(WM_UNDO);
  EXPECT_EQ(edit_.GetText(), "$0.20");
  // of $5.00 it leaves $0.00 with the caret at the separator
  edit_.SetValue(5);
  edit_.MoveCaret(2, FALSE);
  Key(&edit_, VK_BACK);
  EXPECT_EQ(edit_.GetText(), "$0.00");
  EXPECT_EQ(edit_.GetCaretPos(), 2);
  // Delete removes the integer digit at the caret
  edit_.SetValue(1234);
  edit_.MoveCaret(1, FALSE);
  Key(&edit_, VK_DELETE);
  EXPECT_EQ(edit_.GetText(), "$234.00");
  // pasting digits at the caret inserts them as typed
  PutClipboardText("12");
  edit_.MoveCaret(1, FALSE);
  edit_.SendMessage(WM_PASTE);
  EXPECT_EQ(edit_.GetText(), "$12,234.00");
  // with everything selected the whole clipboard text is read
  PutClipboardText("(7.5)");
  edit_.SetSelection(0, -1);
  edit_.SendMessage(WM_PASTE);
  EXPECT_EQ(edit_.GetText(), "($7.50)");
  // a read-only edit takes nothing
  edit_.SetReadOnly(TRUE);
  Type(&edit_, "9");
  Key(&edit_, VK_BACK);
  EXPECT_EQ(edit_.GetText(), "($7.50)");
}

// A pasted text gives the amount it writes in the user's notation (the
// locale's separators, the edit's currency symbol, a sign or parentheses),
// whether the number or only the caret is in the selection; a text that
// writes no amount there is refused and the edit keeps its value.
TEST_F(CurrencyEditTest, PasteGivesTheAmountTheTextWritesOrNone) {
  struct Fixed {
    const char* text;
    bool read;
    double value;
  };
  struct Language {
    NumberLanguage language;
    const char* symbol;
    bool symbolFirst;
    std::vector<const char*> groups;
    std::vector<Fixed> fixed;
  };
  const std::vector<NumberLanguage> languages = NumberLanguages();
  const std::vector<Language> cases = {
      {languages[0],
       "$",
       true,
       {",", " "},
       {{"-1.5e3", true, -1500},
        {"1.234,5", false, 0},
        {"$1,234.50", true, 1234.5},
        {"1,5", false, 0},
        {"abc12", false, 0},
        {"1$2", false, 0},
        {"12 \xE2\x82\xAC", false, 0}}},
      {languages[1],
       "\xE2\x82\xAC",
       false,
       {".", " "},
       {{"-1,5e3", true, -1500}, {"1.234,5", true, 1234.5}, {"$1,234.50", false, 0}, {"1,234.50", false, 0}}},
      {languages[2],
       "\xE2\x82\xAC",
       false,
       {"\u202f", "\u00a0", " "},
       {{"-1,5e3", true, -1500}, {"1.234,5", false, 0}, {"$1,234.50", false, 0}, {"1 234,5", true, 1234.5}}},
  };
  std::mt19937 random(20261215);
  for (const Language& c : cases) {
    SCOPED_TRACE(c.language.name);
    UserLanguageScope language(c.language.table);
    CGXBCurrencyEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 196, 30), &frame_, 8));
    edit.SetFocus();
    Pump();
    const char* decimal = c.language.comma ? "," : ".";
    auto paste = [&](const std::string& text, bool atCaret, bool read, double expected) {
      SCOPED_TRACE(text);
      edit.SetValue(42.25);
      const CString before = edit.GetText();
      if (atCaret) {
        edit.SetSelection(-1, 0);
        edit.MoveCaret(1, FALSE);
      } else {
        edit.SetSelection(0, -1);
      }
      PutClipboardText(text.c_str());
      edit.SendMessage(WM_PASTE);
      Pump();
      double d = 0;
      edit.GetValue(d);
      if (read) {
        EXPECT_DOUBLE_EQ(d, expected);
      } else {
        EXPECT_DOUBLE_EQ(d, 42.25) << "refused";
        EXPECT_EQ(edit.GetText(), before);
      }
    };
    for (const Fixed& f : c.fixed) paste(f.text, false, f.read, f.value);
    for (int i = 0; i < 150; ++i) {
      // an amount of up to twelve integer digits and none to two decimals
      const int decimals = int(random() % 3);
      const long long whole = (long long)(random() % 1000000000000ULL) / (long long)std::pow(10, random() % 12);
      const int fraction = decimals ? int(random() % (decimals == 1 ? 10 : 100)) : 0;
      const bool negative = random() % 2;
      std::string digits = std::to_string(whole), grouped;
      const char* group = random() % 2 ? c.groups[random() % c.groups.size()] : "";
      for (size_t k = 0; k < digits.size(); ++k) {
        if (k && (digits.size() - k) % 3 == 0) grouped += group;
        grouped += digits[k];
      }
      double expected = double(whole);
      if (decimals) {
        std::string frac = std::to_string(fraction);
        frac.insert(0, size_t(decimals) - frac.size(), '0');
        grouped += decimal + frac;
        expected = double(whole * (decimals == 1 ? 10 : 100) + fraction) / (decimals == 1 ? 10 : 100);
      }
      std::string text = grouped;
      if (random() % 2) {
        const std::string blank = random() % 2 ? " " : "";
        text = c.symbolFirst ? c.symbol + blank + text : text + blank + c.symbol;
      }
      const bool parens = negative && random() % 2;
      if (negative) text = parens ? "(" + text + ")" : "-" + text;
      const bool digitsAlone = text.find_first_not_of("0123456789") == std::string::npos;
      paste(text, !digitsAlone && random() % 2, true, negative ? -expected : expected);
    }
    edit.DestroyWindow();
  }
}

// Callers that speak to the edit by messages get its selection, its undo
// state and its read-only setting.
// The edit's own text copied and pasted back is its amount again, also
// where its separators are not the user's: a decimal comma on an English
// desktop, where "$816,500" would read as 816500 and "$1.234" as 1.234.
TEST_F(CurrencyEditTest, ItsOwnTextPastedBackIsTheSameAmount) {
  CGXBCurrencyFormat f;
  f.m_cThousandSep = '.';
  f.m_cDecimalSep = ',';
  for (const auto& [decimals, amount] : {std::pair{3, 816.5}, std::pair{0, 1234.0}, std::pair{2, -12.5}}) {
    f.m_nDecimals = decimals;
    edit_.SetFormat(f);
    edit_.SetValue(amount);
    const CString shown = edit_.GetText();
    SCOPED_TRACE((const char*)shown);
    edit_.SetSelection(0, -1);
    edit_.SendMessage(WM_COPY);
    edit_.SetValue(7);
    edit_.SetSelection(0, -1);
    edit_.SendMessage(WM_PASTE);
    Pump();
    EXPECT_DOUBLE_EQ(Value(), amount);
    EXPECT_EQ(edit_.GetText(), shown);
  }
}

// Keys on an amount in the money of every language of the C library (its
// symbol before or after the amount, holding a point as the Saudi riyal's
// does; no decimals for yen or krónur), as a property over amounts: "12.5"
// typed over the amount is 12.5, or 12 where the money has no decimals
// (the digits after a separator it does not show are no part of the whole
// amount: never 125, nor 5); Home, a digit and Backspace give the amount
// back; Home, "1", the decimal separator and "7" put the 1 into the whole
// amount and the 7 in its first decimal.
TEST_F(CurrencyEditTest, KeysInEveryLanguagesMoney) {
  quilex::testing::EveryLanguage every;
  ASSERT_TRUE(every.ok());
  quilex::testing::CheckProperty(200, [&] {
    const size_t k = *rc::gen::inRange<size_t>(0, every.names().size());
    quilex::LocaleScope scope(every.tables()[k]);
    CGXBCurrencyEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 196, 30), &frame_, 8));
    edit.SetFocus();
    Pump();
    const CGXBCurrencyFormat& f = edit.GetFormatRef();
    const char point = f.m_cDecimalSep;
    const int decimals = f.m_nDecimals;
    const double amount =
        (*rc::gen::arbitrary<bool>() ? -1 : 1) * *rc::gen::inRange(1, 100000) / std::pow(10.0, std::min(decimals, 3));
    edit.SetValue(amount);
    const CString shown = edit.GetText();
    const std::string what = every.names()[k] + ", \"" + std::string(shown.GetString()) + "\"";
    double v = 0;
    switch (*rc::gen::inRange(0, 3)) {
      case 0:
        edit.SetSelection(0, -1);
        Type(&edit, (std::string("12") + point + "5").c_str());
        edit.GetValue(v);
        if (v != (decimals > 0 ? 12.5 : 12))
          RC_FAIL(what + ": 12.5 typed is " + std::string(edit.GetText().GetString()));
        break;
      case 1:
        edit.SetSelection(-1, 0);
        Key(&edit, VK_HOME);
        Char(&edit, '7');
        Key(&edit, VK_BACK);
        edit.GetValue(v);
        if (v != amount || edit.GetText() != shown)
          RC_FAIL(what + ": a digit typed and taken back: \"" + std::string(edit.GetText().GetString()) + "\"");
        break;
      default: {
        if (decimals <= 0 || !point) return;
        edit.SetSelection(-1, 0);
        Key(&edit, VK_HOME);
        Char(&edit, '1');
        Char(&edit, point);
        Char(&edit, '7');
        edit.GetValue(v);
        // the 1 before the whole amount where Home puts the caret at its
        // start, else (a symbol or sign before it) after its last whole
        // digit, as the caret outside the amount goes there; the first
        // decimal a 7
        const double magnitude = std::fabs(amount), whole = std::floor(magnitude);
        // (a whole part of 0 is no digit: the 1 takes its place)
        const std::string digits = whole == 0 ? std::string() : quilex::CFormat("%.0f", whole);
        const std::string decimalsText = quilex::CFormat("%.*f", decimals, magnitude - whole).substr(2);
        int start = -1, end = -1;
        f.GetNumberBounds(shown, &start, &end);
        const std::string wholeTyped = start == 0 ? "1" + digits : digits + "1";
        const double want = quilex::CAtof((wholeTyped + "." + "7" + decimalsText.substr(1)).c_str());
        if (std::fabs(v) != want || (v < 0) != (amount < 0))
          RC_FAIL(what + ": Home 1" + point + "7 gives \"" + std::string(edit.GetText().GetString()) + "\"");
      }
    }
    edit.DestroyWindow();
  });
}

// Amounts users met in their money: the Saudi riyal's symbol, which holds
// the point the amount's decimals follow, and currencies without decimals.
// keys: "12.5" typed over the amount (the money's own separator), a digit
// typed at the start and taken back, or Home, "1", the separator and "7"
// (the 1 before the amount where it starts the text, else after its whole
// digits, where a caret before the amount goes).
TEST_F(CurrencyEditTest, AmountsUsersMetInTheirMoney) {
  quilex::testing::EveryLanguage every;
  ASSERT_TRUE(every.ok());
  enum Keys { kTwelveAndAHalf, kDigitTakenBack, kOneSeparatorSeven };
  const struct {
    const char* language;
    double amount;
    Keys keys;
    double want;
  } cases[] = {
      {"ar_SA", 3, kTwelveAndAHalf, 12.5},      {"ar_SA", -0.25, kDigitTakenBack, -0.25},
      {"ar_SA", -1.25, kDigitTakenBack, -1.25}, {"ar_SA", -12.5, kDigitTakenBack, -12.5},
      {"ar_SA", -0.5, kDigitTakenBack, -0.5},   {"ar_SA", 12.5, kOneSeparatorSeven, 112.7},
      {"ja_JP", 3, kTwelveAndAHalf, 12},        {"ko_KR", 3, kTwelveAndAHalf, 12},
      {"is_IS", 3, kTwelveAndAHalf, 12},        {"vi_VN", 3, kTwelveAndAHalf, 12},
      {"de_DE", 3, kTwelveAndAHalf, 12.5},      {"en_US", 12.5, kOneSeparatorSeven, 121.7},
  };
  for (const auto& c : cases) {
    const auto at = std::find(every.names().begin(), every.names().end(), std::string(c.language) + ".UTF-8");
    ASSERT_NE(at, every.names().end()) << c.language;
    quilex::LocaleScope scope(every.tables()[size_t(at - every.names().begin())]);
    CGXBCurrencyEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 196, 30), &frame_, 8));
    edit.SetFocus();
    Pump();
    const char point = edit.GetFormatRef().m_cDecimalSep;
    edit.SetValue(c.amount);
    SCOPED_TRACE(std::string(c.language) + ", \"" + edit.GetText().GetString() + "\", keys " +
                 std::to_string(int(c.keys)));
    switch (c.keys) {
      case kTwelveAndAHalf:
        edit.SetSelection(0, -1);
        Type(&edit, (std::string("12") + point + "5").c_str());
        break;
      case kDigitTakenBack:
        edit.SetSelection(-1, 0);
        Key(&edit, VK_HOME);
        Char(&edit, '7');
        Key(&edit, VK_BACK);
        break;
      case kOneSeparatorSeven:
        edit.SetSelection(-1, 0);
        Key(&edit, VK_HOME);
        Char(&edit, '1');
        Char(&edit, point);
        Char(&edit, '7');
        break;
    }
    double v = 0;
    edit.GetValue(v);
    EXPECT_EQ(v, c.want) << edit.GetText().GetString();
    edit.DestroyWindow();
  }
}

TEST_F(CurrencyEditTest, SelectionUndoAndReadOnlyByMessage) {
  edit_.SetValue(12.5);  // "$12.50"
  edit_.SendMessage(EM_SETSEL, 1, 3);
  DWORD start = 99, end = 99;
  EXPECT_EQ(edit_.SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end), MAKELONG(1, 3));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  edit_.SendMessage(EM_SETSEL, -1, 0);
  EXPECT_EQ(edit_.SendMessage(EM_GETSEL, 0, 0), -1) << "no selection";
  edit_.SendMessage(EM_SETSEL, 2, 99);  // beyond the text: refused, as SetSelection refuses it
  EXPECT_FALSE(edit_.HasSelection());
  edit_.SendMessage(EM_SETSEL, 0, -1);
  Type(&edit_, "7");
  ASSERT_TRUE(edit_.CanUndo());
  EXPECT_TRUE(edit_.SendMessage(EM_CANUNDO));
  edit_.SendMessage(EM_EMPTYUNDOBUFFER);
  EXPECT_FALSE(edit_.SendMessage(EM_CANUNDO));
  edit_.SendMessage(WM_UNDO);
  EXPECT_DOUBLE_EQ(Value(), 7) << "nothing left to undo";
  EXPECT_TRUE(edit_.SendMessage(EM_SETREADONLY, TRUE));
  EXPECT_TRUE(edit_.IsReadOnly());
  Type(&edit_, "8");
  EXPECT_DOUBLE_EQ(Value(), 7);
  edit_.SendMessage(EM_SETREADONLY, FALSE);
  EXPECT_FALSE(edit_.IsReadOnly());
}

// A currency sign of several bytes ("\xE2\x82\xAC") is one character to the
// arrows and the mouse: the caret never stands inside it.
TEST_F(CurrencyEditTest, ArrowsAndClicksStepOverACurrencySignOfSeveralBytes) {
  class Probed : public CGXBCurrencyEdit {
   public:
    int CharAt(int x) const { return CharFromPoint(x); }
  };
  edit_.DestroyWindow();
  quilex::LocaleScope de(quilex::GermanTestLocale());
  Probed e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 196, 30), &frame_, 8));
  e.SetFocus();
  e.SetValue(1234.5);
  Pump();
  const CString text = e.GetText();
  ASSERT_EQ(text, "1.234,50 \xE2\x82\xAC");
  Key(&e, VK_END);
  EXPECT_EQ(e.GetCaretPos(), 12);
  Key(&e, VK_LEFT);
  EXPECT_EQ(e.GetCaretPos(), 9) << "before the sign";
  Key(&e, VK_RIGHT);
  EXPECT_EQ(e.GetCaretPos(), 12) << "after the sign";
  for (int x = 0; x < 200; ++x) {
    const int at = e.CharAt(x);
    EXPECT_TRUE(at <= 9 || at == 12) << "a click at x " << x << " lands at byte " << at;
  }
  e.DestroyWindow();
}

TEST_F(CurrencyEditTest, CalculatorOpensBelowAndItsResultGoesToTheOwner) {
  edit_.SetBitmap(GX_IDB_CALCBTN);
  ASSERT_TRUE(edit_.HasButton());
  edit_.SetValue(5);
  Key(&edit_, VK_F4);
  CWnd* calc = CWnd::GetFocus();
  ASSERT_TRUE(calc && calc != &edit_);
  CRect cr, er;
  calc->GetWindowRect(&cr);
  edit_.GetWindowRect(&er);
  EXPECT_EQ(cr.top, er.bottom);
  EXPECT_EQ(cr.left, er.left);
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(calc->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/calculator.png"));
  // the "=" key shows its image 5 pixels in, in the button text colour
  auto* calcObj = dynamic_cast<CGXBCalculator*>(calc);
  ASSERT_NE(calcObj, nullptr);
  const CGXBCalcBtn* eq = nullptr;
  for (const auto& b : calcObj->Buttons())
    if (b->m_nOp == GXCALC_EQUALS) eq = &*b;
  ASSERT_TRUE(eq && eq->m_phBitmap && *eq->m_phBitmap);
  CRect face = eq->m_rect;
  face.DeflateRect(4, 4);
  {
    CClientDC dc(calc);
    EXPECT_EQ(dc.GetPixel(face.left + 5 + 4, face.top + (face.Height() - 7) / 2 + 3) & 0xFFFFFF,
              ::GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF);
  }
  calc->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_NE(*eq->m_phBitmap, nullptr) << "reloaded in the new colours";
  // Esc closes without handing anything over
  HWND h = calc->m_hWnd;
  calc->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  Pump();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_DOUBLE_EQ(Value(), 5);
  // "=" hands the result to the edit
  Key(&edit_, VK_F4);
  calc = CWnd::GetFocus();
  ASSERT_TRUE(calc && calc != &edit_);
  h = calc->m_hWnd;
  for (char k : std::string("*3=")) Char(calc, k);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_DOUBLE_EQ(Value(), 15);
}

// The calculator opens whole on the work area of the monitor that holds
// most of its edit, next to the edit, whichever monitor is the primary one:
// over generated desktops, the edit anywhere, across a monitor's edge too.
TEST_F(CurrencyEditTest, CalculatorOpensOnTheMonitorOfItsEditNextToIt) {
  edit_.SetBitmap(GX_IDB_CALCBTN);
  std::mt19937 rng{2604};
  for (int round = 0; round < 60 && !HasFailure(); ++round) {
    const quilex::testing::Desktop d = quilex::testing::GeneratedDesktop(rng);
    quilex::testing::UseDesktop(d);
    const POINT at = quilex::testing::PointOnAMonitor(d, rng);
    frame_.SetWindowPos(nullptr, at.x - LONG(rng() % 200), at.y - LONG(rng() % 40), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect er;
    edit_.GetWindowRect(&er);
    // the monitor that holds most of the edit
    RECT work{};
    long most = 0;
    for (const quilex::user::MonitorArea& m : d.monitors) {
      CRect common;
      if (common.IntersectRect(&er, &m.monitor) && long(common.Width()) * common.Height() > most)
        most = long(common.Width()) * common.Height(), work = m.work;
    }
    if (most == 0) continue;
    SCOPED_TRACE(quilex::testing::Describe(d) + ", the edit at " + std::to_string(er.left) + "," +
                 std::to_string(er.top));
    edit_.SetFocus();
    Key(&edit_, VK_F4);
    CWnd* calc = CWnd::GetFocus();
    ASSERT_TRUE(calc && calc != &edit_);
    CRect cr;
    calc->GetWindowRect(&cr);
    EXPECT_TRUE(quilex::testing::WholeOn(cr, work));
    // next to it where the edit lies on that work area (one under a task bar
    // has the calculator as near as the work area allows)
    if (quilex::testing::WholeOn(er, work)) {
      EXPECT_TRUE(cr.top == er.bottom || cr.bottom == er.top) << "not next to its edit";
    }
    calc->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// What the context menu offered (command, greyed) and what it chooses.
std::vector<std::pair<UINT, bool>> g_offered;
UINT g_choice = 0;
UINT ChooseFromMenu(HMENU m, UINT, POINT, HWND) {
  g_offered.clear();
  for (int i = 0; i < ::GetMenuItemCount(m); ++i)
    if (UINT id = ::GetMenuItemID(m, i); id != 0 && id != (UINT)-1)
      g_offered.emplace_back(id, (::GetMenuState(m, i, MF_BYPOSITION) & MF_GRAYED) != 0);
  return g_choice;
}
bool Greyed(UINT id) {
  for (auto& [i, grey] : g_offered)
    if (i == id) return grey;
  ADD_FAILURE() << "no item " << id;
  return false;
}

TEST_F(CurrencyEditTest, ContextMenuGreysWhatCannotBeDoneAndRunsTheChoice) {
  auto old = quilex::user::SetPopupMenuHook(ChooseFromMenu);
  edit_.SetValue(12.5);
  edit_.SetSelection(-1, 0);
  PutClipboardText("no amount");
  g_choice = ID_EDIT_SELECT_ALL;
  edit_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  ASSERT_EQ(g_offered.size(), 6u);
  EXPECT_FALSE(Greyed(ID_EDIT_UNDO));
  EXPECT_TRUE(Greyed(ID_EDIT_CUT));
  EXPECT_TRUE(Greyed(ID_EDIT_COPY));
  EXPECT_TRUE(Greyed(ID_EDIT_PASTE)) << "the clipboard text is no amount";
  EXPECT_TRUE(Greyed(ID_EDIT_CLEAR));
  EXPECT_FALSE(Greyed(ID_EDIT_SELECT_ALL));
  int a, b;
  edit_.GetSelection(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, -1);
  g_choice = ID_EDIT_COPY;
  edit_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_FALSE(Greyed(ID_EDIT_COPY));
  CString copied;
  ASSERT_TRUE(GXGetClipboardText(nullptr, CF_TEXT, copied));
  EXPECT_EQ(copied, "$12.50");
  g_choice = 0;
  edit_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_FALSE(Greyed(ID_EDIT_PASTE)) << "the copied amount reads back";
  edit_.SetReadOnly(TRUE);
  g_choice = ID_EDIT_CLEAR;
  edit_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_TRUE(Greyed(ID_EDIT_CUT));
  EXPECT_TRUE(Greyed(ID_EDIT_CLEAR));
  EXPECT_TRUE(Greyed(ID_EDIT_UNDO));
  EXPECT_EQ(edit_.GetText(), "$12.50") << "a read-only edit keeps its amount";
  quilex::user::SetPopupMenuHook(old);
}

// ---- the cell ----

class CurrencyCellTest : public EnglishGridTest {
 protected:
  // amount cells in columns 1 and 2, on plain data or a formula sheet
  CGXGridWnd* Grid(bool sheet = false) {
    CGXGridWnd* g = MakeGrid(6, 3, 360, 160);
    if (sheet) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(6, 0);
      g->SetColCount(3, 0);
    }
    g->SetColWidth(1, 2, 120);
    g->SetStyleRange(CGXCellRange(1, 1, 6, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_CURRENCY));
    g->SetFocus();
    return g;
  }
  CGXCurrencyEdit* Cell(CGXGridWnd* g, DWORD r, DWORD c) { return static_cast<CGXCurrencyEdit*>(g->GetControl(r, c)); }
};

TEST_F(CurrencyCellTest, TypingOnTheCellStoresAPlainAmount) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "1234");
  CGXCurrencyEdit* c = Cell(g, 2, 1);
  ASSERT_TRUE(c->IsActive());
  EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(c));
  Char(c, '-');
  EXPECT_EQ(c->GetText(), "($1,234.00)");
  Key(c, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "-1234.00");
  DWORD r, col;
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 2u);
  EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(g)) << "the grid has the keys again";
  CString shown;
  c->GetControlText(shown, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
  EXPECT_EQ(shown, "($1,234.00)");
  // Space on an inactive cell flips its sign; leaving it stores that
  g->SetValueRange(CGXCellRange(3, 1), "12.5");
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Key(g, VK_SPACE);
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  EXPECT_EQ(g->GetValueRowCol(3, 1), "-12.50");
}

// An amount with more decimals than the cell shows (a program's or a
// paste's), opened, a digit typed and taken back, and Enter: the text came
// back as it was opened and the cell keeps its amount whole, with two
// decimals shown and with none (as a Japanese desktop shows amounts), on
// plain data and on a formula sheet.  The sign flipped twice with Space is
// no change either.
TEST_F(CurrencyCellTest, AnAmountOpenedAndGivenBackKeepsItsDecimals) {
  for (bool sheet : {false, true})
    for (const char* decimals : {"2", "0"})
      for (const char* amount : {"12.345", "1234.5678", "-0.125"}) {
        SCOPED_TRACE(std::string(sheet ? "sheet, " : "plain, ") + decimals + " decimals, " + amount);
        CGXGridWnd* g = Grid(sheet);
        g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle()
                                                  .SetValue(amount)
                                                  .SetValueType(CGXStyle::valueNumber)
                                                  .SetUserAttribute(GX_IDS_UA_CURNUMDECIMALS, decimals));
        const CString held = g->GetValueRowCol(2, 1);
        ASSERT_TRUE(g->SetCurrentCell(2, 1));
        Key(g, VK_F2);
        CGXCurrencyEdit* c = Cell(g, 2, 1);
        ASSERT_TRUE(c->IsActive());
        const CString opened = c->GetText();
        Key(c, VK_HOME);
        Char(c, '7');
        EXPECT_NE(c->GetText(), opened);
        Key(c, VK_BACK);
        ASSERT_EQ(c->GetText(), opened);
        Key(c, VK_RETURN);
        EXPECT_EQ(g->GetValueRowCol(2, 1), held);
        ASSERT_TRUE(g->SetCurrentCell(2, 1));
        Key(g, VK_SPACE);
        Key(g, VK_SPACE);
        ASSERT_TRUE(g->SetCurrentCell(3, 1));
        EXPECT_EQ(g->GetValueRowCol(2, 1), held) << "the sign flipped and back";
      }
}

// Replace All of digits an amount cell shows keeps the decimals it does not
// show: 12.345 shown "$12.35" with "12" replaced by "13" holds 13.345; on
// plain data and on a formula sheet.
TEST_F(CurrencyCellTest, ReplaceAllKeepsTheDecimalsTheCellDoesNotShow) {
  for (bool sheet : {false, true}) {
    SCOPED_TRACE(sheet ? "sheet" : "plain");
    CGXGridWnd* g = Grid(sheet);
    const struct {
      const char *held, *find, *replace, *now;
    } cases[] = {{"12.345", "12", "13", "13.345"}, {"-0.125", "0.1", "1.1", "-1.125"}, {"7.5", "7", "8", "8.50"}};
    for (const auto& c : cases) {
      g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue(c.held).SetValueType(CGXStyle::valueNumber));
      ASSERT_TRUE(g->SetCurrentCell(2, 1));
      g->OnReplaceAll(c.find, c.replace, TRUE);
      EXPECT_EQ(quilex::CAtof(g->GetValueRowCol(2, 1)), quilex::CAtof(c.now)) << c.held;
    }
  }
}

// An amount too large for the cell to show is shown as it is held, never
// as the digits of its exponent (1e300 was "$300.00"), and Replace All in
// that text reads it whole: a piece replaced by itself stores nothing, a
// digit replaced gives that number or leaves the amount (never 17 of
// "1.2345678901234568e+17"); on plain data and on a formula sheet.
TEST_F(CurrencyCellTest, AnAmountTooLargeToShowIsNoOtherAmount) {
  for (bool sheet : {false, true})
    for (double held : {1e300, -1e300, 1.7976931348623157e308, 1.2345678901234568e17}) {
      CGXGridWnd* g = Grid(sheet);
      g->SetStyleRange(CGXCellRange(2, 1),
                       &CGXStyle().SetValue(GXNumberText(held).c_str()).SetValueType(CGXStyle::valueNumber));
      CString shown;
      g->GetControl(2, 1)->GetControlText(shown, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
      SCOPED_TRACE(std::string(sheet ? "sheet, " : "plain, ") + GXNumberText(held) + " shown \"" + shown.GetString() +
                   "\"");
      ASSERT_NE(shown.FindOneOf("eE"), -1);
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      const std::string exponent = shown.Mid(shown.FindOneOf("eE")).GetString();
      g->OnReplaceAll(exponent.c_str(), exponent.c_str(), TRUE);
      EXPECT_EQ(quilex::CAtof(g->GetValueRowCol(2, 1)), held);
      g->OnReplaceAll("4", "5", TRUE);
      const double now = quilex::CAtof(g->GetValueRowCol(2, 1));
      EXPECT_TRUE(now == held || std::fabs(now / held - 1) < 1e-3) << now;
    }
}

TEST_F(CurrencyCellTest, CalculatorResultReplacesTheAmount) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("3").SetUserAttribute(GX_IDS_UA_CURRENCYDEF, "11 1"));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  Pump();
  CWnd* calc = CWnd::GetFocus();
  CGXCurrencyEdit* c = Cell(g, 2, 1);
  ASSERT_TRUE(calc && calc != static_cast<CWnd*>(c) && calc != static_cast<CWnd*>(g));
  CRect cr, er;
  calc->GetWindowRect(&cr);
  c->GetWindowRect(&er);
  EXPECT_EQ(cr.top, er.bottom) << "below the edited amount";
  EXPECT_EQ(cr.left, er.left);
  HWND h = calc->m_hWnd;
  for (char k : std::string("5+3=")) Char(calc, k);
  Pump();
  EXPECT_FALSE(::IsWindow(h)) << "\"=\" hands over and closes";
  EXPECT_EQ(c->GetText(), "$8.00");
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "8.00");
}

TEST_F(CurrencyCellTest, AttributesShapeTheFormatAndBadOnesAreLeftOut) {
  CGXCurrencyEdit::Format f(FALSE);
  CGXStyle s;
  s.SetUserAttribute(GX_IDS_UA_CURRENCYDEF, "01 1").SetUserAttribute(GX_IDS_UA_CURRENCYSYMBOL, "0");
  s.SetUserAttribute(GX_IDS_UA_CURRENCYSEP, "0,");
  CGXCurrencyEdit::FormatOfStyle(s, f);
  CString text;
  f.FormatValue(0.5, text, FALSE);
  EXPECT_EQ(text, ",50");
  EXPECT_TRUE(f.m_bDecimalLine);
  f.FormatValue(1234.5, text, FALSE);
  EXPECT_EQ(text, "1234,50");
  struct Case {
    WORD id;
    const char* value;
  } bad[] = {
      {GX_IDS_UA_CURRENCYSEP, ".."},   {GX_IDS_UA_CURRENCYSEP, "5."},   {GX_IDS_UA_CURRENCYSEP, ",-"},
      {GX_IDS_UA_CURRENCYSYMBOL, "-"}, {GX_IDS_UA_CURRENCYSYMBOL, "("}, {GX_IDS_UA_CURRENCYSYMBOL, "R1"},
      {GX_IDS_UA_CURPOSFORMAT, "9"},   {GX_IDS_UA_CURNEGFORMAT, "-1"},  {GX_IDS_UA_CURNEGFORMAT, "99"},
      {GX_IDS_UA_CURRENCYDEF, "11-1"},
  };
  for (const Case& c : bad) {
    CGXCurrencyEdit::Format g(FALSE);
    CGXCurrencyEdit::FormatOfStyle(CGXStyle().SetUserAttribute(c.id, c.value), g);
    CString shown;
    g.FormatValue(1234.5, shown, TRUE);
    EXPECT_EQ(shown, "($1,234.50)") << c.value;
  }
  CGXCurrencyEdit::Format d(FALSE);
  CGXCurrencyEdit::FormatOfStyle(
      CGXStyle().SetUserAttribute(GX_IDS_UA_CURNUMDECIMALS, "400").SetUserAttribute(GX_IDS_UA_CURNUMDIGITS, "-7"), d);
  EXPECT_EQ(d.m_nDecimals, 15);
  EXPECT_EQ(d.m_nIntDigits, -1);
}

TEST_F(CurrencyCellTest, StoredAmountsKeepTheirDigitsAndReadUnderAnyLocale) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetUserAttribute(GX_IDS_UA_CURNUMDIGITS, "3"));
  g->SetValueRange(CGXCellRange(2, 1), "12345.67");
  CGXCurrencyEdit* c = Cell(g, 2, 1);
  CString shown;
  c->GetControlText(shown, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
  EXPECT_EQ(shown, "$###.##") << "too wide for three digits: not shown as 123.67";
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "12345.67") << "nothing stored over it";
  CString v = "(1,234.5)";
  EXPECT_TRUE(c->ConvertControlTextToValue(v, 3, 1, nullptr));
  EXPECT_EQ(v, "-1234.50");
  v = "12.50)";
  EXPECT_FALSE(c->ConvertControlTextToValue(v, 3, 1, nullptr));
  quilex::LocaleScope de(quilex::GermanTestLocale());
  g->SetValueRange(CGXCellRange(4, 1), "1234.5");
  c->GetControlText(shown, 4, 1, nullptr, g->LookupStyleRowCol(4, 1));
  EXPECT_EQ(shown, "1.234,50 \xE2\x82\xAC");
}

TEST_F(CurrencyCellTest, PicturesOfInactiveAndActiveCells) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 1), "1234.5");
  g->SetValueRange(CGXCellRange(2, 1), "-42");
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetValue("0.5").SetUserAttribute(GX_IDS_UA_CURRENCYDEF, "01 1"));
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetValue("7").SetUserAttribute(GX_IDS_UA_CURRENCYDEF, "11 1"));
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  Type(g, "9");
  Pump();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/currency_cells.png"));
}

TEST_F(CurrencyCellTest, AnEditorUnderTheFrozenRowsLeavesThemUncovered) {
  CGXGridWnd* g = Grid();
  g->SetFrozenRows(2);
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  Type(g, "1234");
  g->UpdateWindow();
  CGXCurrencyEdit* c = Cell(g, 5, 1);
  ASSERT_TRUE(c->IsActive());
  ASSERT_TRUE(c->IsWindowVisible());
  // drawn across the bottom of the frozen rows: the window hides and the
  // amount being edited is drawn in its place
  FrozenRowsDraw drawn(g, c, 5, 1, 120);
  EXPECT_FALSE(c->IsWindowVisible());
  EXPECT_TRUE(c->IsActive()) << "still being edited";
  EXPECT_GT(drawn.dark, 10);
  // where the cell is in view again the window is back, with the amount
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(c->IsWindowVisible());
  EXPECT_EQ(c->GetText(), "$1,234.00");
  Key(c, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(5, 1), "1234.00");
}

}  // namespace

TEST_F(CurrencyCellTest, FindSelectsTheAmountAndReplaceStoresAPlainOne) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(2, 1), "1234.5");
  g->SetValueRange(CGXCellRange(3, 1), "-7.25");
  g->SetValueRange(CGXCellRange(4, 1), "");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXCurrencyEdit* c = Cell(g, 1, 1);
  // another cell is searched in its formatted text; a hit makes it current
  // and active with the hit selected; "$" before the digits is no hindrance
  EXPECT_FALSE(c->FindText(FindSettings("999", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(c->FindText(FindSettings("$234.5", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(c->IsInitAt(2, 1));
  ASSERT_TRUE(c->IsActive());
  int a = 0, b = 0;
  c->GetSelection(a, b);
  EXPECT_EQ(c->GetText().Mid(a, b - a), "234.5");
  // in the active cell the search goes on from the selection
  EXPECT_FALSE(c->FindText(FindSettings("234", FALSE), 2, 1, FALSE, TRUE));
  EXPECT_FALSE(c->FindText(FindSettings("1,", FALSE), 2, 1, TRUE, FALSE));
  EXPECT_TRUE(c->FindText(FindSettings(".5", FALSE), 2, 1, TRUE, FALSE));

  // replacing digits stores the new amount plain; the active editor follows
  EXPECT_TRUE(c->ReplaceAll(FindSettings("234", FALSE, "9"), 2, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "19.50");
  EXPECT_EQ(c->GetText(), "$19.50");
  struct Case {
    const char *find, *repl;
    DWORD row;
    BOOL replaced;
    const char* stored;
  } cases[] = {
      {"7", "8", 3, TRUE, "-8.25"},   {"(", "", 3, FALSE, "-8.25"},  // one bracket left: no amount, nothing replaced
      {"8.", "", 3, TRUE, "-0.25"},                                  // the separator stays: the amount keeps its size
      {"zz", "1", 3, FALSE, "-0.25"},                                // not found
      {"0", "5", 4, TRUE, "5.00"},                                   // an empty cell searches "0"
  };
  ASSERT_TRUE(g->SetCurrentCell(6, 2));
  for (const Case& k : cases) {
    EXPECT_EQ(c->ReplaceAll(FindSettings(k.find, FALSE, k.repl), k.row, 1), k.replaced) << k.find;
    EXPECT_EQ(g->GetValueRowCol(k.row, 1), k.stored) << k.find;
  }
  // a read-only cell keeps its amount
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetReadOnly(TRUE));
  EXPECT_FALSE(c->ReplaceAll(FindSettings("2", FALSE, "9"), 3, 1));
  EXPECT_EQ(g->GetValueRowCol(3, 1), "-0.25");
}

TEST_F(CurrencyCellTest, AClickPutsTheCaretAtTheClickedCharacter) {
  CGXGridWnd* g = Grid();
  g->GetParam()->SetActivateOnClick(TRUE);
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("1234.5").SetHorizontalAlignment(DT_RIGHT));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  CGXCurrencyEdit* c = Cell(g, 2, 1);
  CRect cell = g->CalcCellRectWithCovered(2, 1);
  // beside the text: active with everything selected
  c->OnLButtonUp(0, CPoint(cell.left + 4, cell.CenterPoint().y), 0x0050);
  ASSERT_TRUE(c->IsActive());
  int a = 0, b = 0;
  c->GetSelection(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_TRUE(b < 0 || b == c->GetText().GetLength());
  // on the (right-aligned) text: the caret goes to the character hit, no
  // selection; points further left hit earlier characters
  CRect w;
  c->GetWindowRect(&w);
  g->ScreenToClient(&w);
  int prev = c->GetText().GetLength() + 1;
  for (int dx : {8, 24, 40}) {
    c->OnLButtonUp(0, CPoint(w.right - dx, w.CenterPoint().y), 0x0050);
    int at = c->GetCaretPos();
    EXPECT_FALSE(c->HasSelection()) << dx;
    EXPECT_GT(at, 0) << dx;
    EXPECT_LT(at, prev) << dx;
    prev = at;
  }
}

namespace {

// A grid that counts the clicks inside a cell's selected text.
class ClickInSelectionGrid : public CGXGridWnd {
 public:
  int clicks = 0;
  BOOL OnClickInSelection(DWORD, DWORD) override {
    ++clicks;
    return FALSE;
  }
};

// The currency cell, with the window's hit test at hand.
class ProbedCurrency : public CGXCurrencyEdit {
 public:
  using CGXCurrencyEdit::CGXCurrencyEdit;
  int CharAt(int x) const { return CharFromPoint(x); }
};

// A click inside the selected range of an edited mask or currency cell
// keeps the range, and the grid hears of it; a click outside it does not.
TEST_F(CurrencyCellTest, AClickInsideTheSelectedRangeKeepsIt) {
  constexpr WORD kProbed = 52990;
  struct Case {
    const char* kind;
    CGXStyle style;
    const char* shown;
  } cases[] = {
      {"mask",
       CGXStyle()
           .SetControlId(GX_IDS_CTRL_MASKEDIT)
           .SetUserAttribute(GX_IDS_UA_INPUTMASK, "(###) ###-####")
           .SetValue("5551234567"),
       "(555) 123-4567"},
      {"currency", CGXStyle().SetControlId(kProbed).SetValue("123456.78"), "$123,456.78"},
  };
  for (const Case& k : cases) {
    auto* g = new ClickInSelectionGrid;
    MakeGrid(4, 3, 400, 200, g);
    g->SetColWidth(1, 1, 200);
    auto* probed = new ProbedCurrency(g, kProbed);
    g->RegisterControl(kProbed, probed);
    g->SetStyleRange(CGXCellRange(1, 1), &k.style);
    g->SetFocus();
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    quilex::offscreen::Press(VK_F2);
    CGXControl* c = g->GetControl(1, 1);
    ASSERT_TRUE(c->IsActive()) << k.kind;
    CWnd* w = c->GetWndPtr();
    ASSERT_TRUE(w && w->IsWindowVisible()) << k.kind;
    CString text;
    w->GetWindowText(text);
    EXPECT_EQ(text, k.shown) << k.kind;
    CRect client;
    w->GetClientRect(&client);
    // the point of the window that hits character n
    const auto pointAt = [&](int n) {
      for (int x = 0; x < client.right; ++x) {
        const int at = c == probed ? probed->CharAt(x)
                                   : LOWORD(w->SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(x, client.Height() / 2)));
        if (at >= n) {
          CPoint p(x + 1, client.Height() / 2);
          w->ClientToScreen(&p);
          return p;
        }
      }
      ADD_FAILURE() << k.kind << ": no character " << n;
      return CPoint();
    };
    const auto selection = [&] {
      DWORD a = 0, b = 0;
      w->SendMessage(EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
      return std::make_pair((int)a, (int)b);
    };
    w->SendMessage(EM_SETSEL, 2, 8);
    CPoint p = pointAt(5);
    quilex::offscreen::Click(p.x, p.y);
    EXPECT_EQ(selection(), std::make_pair(2, 8)) << k.kind;
    EXPECT_EQ(g->clicks, 1) << k.kind;
    EXPECT_TRUE(c->IsActive()) << k.kind;
    // outside the range the click places the caret as ever
    p = pointAt(10);
    quilex::offscreen::Click(p.x, p.y);
    EXPECT_NE(selection(), std::make_pair(2, 8)) << k.kind;
    EXPECT_EQ(g->clicks, 1) << k.kind;
  }
}

}  // namespace
