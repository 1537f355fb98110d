// Every number format code on every road a text takes back into its cell:
// F2 and Enter, a key typed and taken back, Replace All of a piece of the
// shown text by itself and of a digit by another and back, a paste of the
// text copied or shown, the text given to the sheet as an expression.  The
// cell keeps its number (what its format does not show as well) where the
// user changed nothing, and takes what the format's reader reads where he
// did; a placeholder (" Format? ", " Percent! ") changed is no number and
// leaves the cell as it was.  Properties over generated numbers (tiny, huge,
// negative, fractions) in the languages of the C library, on formula sheets
// and plain data, and the amount cell's roads in every currency.
#include "fixture.h"
#include "held_cell.h"
#include "../../data/tests/generated_numbers.h"

#include <grid/gxcurcell.h>
#include <grid/gxcurfmt.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <platform/clipboard.h>
#include <platform/cnumber.h>
#include <platform/msgbox.h>
#include <platform/testing/languages.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace off = quilex::offscreen;

class ShownNumbers : public FeatureTest {
 protected:
  // Cell (1, 1) of the kind, current with the focus, on a formula sheet or
  // plain data; the undo list empty.
  LoggingGridWnd* MakeCell(bool formulas, WORD id = GX_IDS_CTRL_EDIT) {
    LoggingGridWnd* g = MakeGrid(2, 2, 480, 200);
    if (formulas) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(2, 0);
      g->SetColCount(2, 0);
    }
    g->SetColWidth(1, 1, 400);
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(id));
    return g;
  }
  static void Enter(CGXGridWnd* g) {
    g->SetFocus();
    g->SetCurrentCell(1, 1);
    off::Pump();
  }
};

// The languages of the C library, and C.
struct Languages {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> all = {{"C", nullptr}};
  Languages() {
    for (size_t k = 0; k < every.names().size(); ++k) all.emplace_back(every.names()[k], &every.tables()[k]);
  }
};

// Cell (1, 1) holds a number, in a format (code 32: none).
void PutNumber(CGXGridCore* g, double value, UINT code, UINT places) {
  CGXStyle s;
  s.SetValue(GXNumberText(value).c_str()).SetValueType(CGXStyle::valueNumber);
  if (code < 32) s.SetFormat(code).SetPlaces(places);
  g->SetStyleRange(CGXCellRange(1, 1), &s, 0, 0, nullptr, GX_UPDATENOW, 0);
}

// What a cell holds, a number by its value.
std::string Held(CGXGridCore* g) { return HeldCell(g, true); }

// The text the cell shows.
std::string ShownText(CGXGridCore* g) {
  CString shown;
  g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  return (const char*)shown;
}

int UndoSteps(CGXGridCore* g) { return int(g->GetParam()->m_UndoList.GetCount()); }

// A piece of whole characters of a text that is not empty.
std::string Piece(const std::string& text) {
  size_t from = *rc::gen::inRange<size_t>(0, text.size()), to = *rc::gen::inRange<size_t>(from, text.size());
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
  while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
  return text.substr(from, std::max<size_t>(to - from, 1));
}

// The number a cell holding `held` in the style's format (code 32: none)
// takes from its shown text changed, as the format's reader reads it: false
// where the text is none of the format.
bool ReadByFormat(const CGXStyle& style, double held, const std::string& shown, const std::string& changed,
                  double& value) {
  if (!style.Has(CGXStyle::incFormat) || GXShowsOwnText(style.GetFormat()))
    return GXReadShownValueText(held, shown.c_str(), changed.c_str(), value);
  return GXReadShownNumber(style, held, changed.c_str(), value);
}

enum Road { kF2Enter, kKeyBack, kReplaceItself, kReplaceDigitAndBack, kPasteCopied, kPasteShown, kExpression, kRoads };
const char* const kRoadNames[] = {"F2 Enter",
                                  "F2 End 0 Back Enter",
                                  "Replace All by itself",
                                  "a digit replaced and back",
                                  "paste of the copied text",
                                  "paste of the shown text",
                                  "the shown text as the expression"};

}  // namespace

// Every number format code (dates apart), on formula sheets and plain data,
// in the languages of the C library, as a property over generated numbers:
// a road that changes nothing keeps the cell as it was (and records no undo
// step, but for the paste, a step of its own); a digit replaced and replaced back gives what the format's reader
// reads, and that is the number again where the digits the format does not
// show could be kept; a placeholder with a letter replaced stays the number.
TEST_F(ShownNumbers, EveryFormatCodeOnEveryRoad) {
  Languages languages;
  std::vector<UINT> codes = {32, 0, 1, 2, 3, 4, 5, 6, 7, 12, 14, 15, 19, 20, 21, 22, 23, 24, 28, 29, 30, 31};
  quilex::testing::CheckProperty(
      150,
      [&] {
        const auto& [name, table] = languages.all[*rc::gen::inRange<size_t>(0, languages.all.size())];
        std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
        const bool formulas = *rc::gen::arbitrary<bool>();
        const UINT code = *rc::gen::elementOf(codes), places = UINT(*rc::gen::inRange(0, 16));
        const double number = GeneratedNumber();
        RC_PRE(std::isfinite(number));
        const Road road = Road(*rc::gen::inRange(0, int(kRoads)));
        LoggingGridWnd* g = MakeCell(formulas);
        PutNumber(g, number, code, places);
        g->GetParam()->EmptyUndoList();
        const std::string before = Held(g), shown = ShownText(g);
        const std::string what = name + (formulas ? ", sheet" : ", plain") + ", code " + std::to_string(code) + "." +
                                 std::to_string(places) + ", " + before + " shown \"" + shown + "\", " +
                                 kRoadNames[road];
        const CGXStyle style = g->LookupStyleRowCol(1, 1);
        Enter(g);
        switch (road) {
          case kF2Enter: PressKeys("F2 Enter"); break;
          case kKeyBack: PressKeys("F2 End 0 Back Enter"); break;
          case kReplaceItself: {
            if (shown.empty()) return;
            const std::string piece = Piece(shown);
            g->OnReplaceAll(piece.c_str(), piece.c_str(), TRUE);
            break;
          }
          case kReplaceDigitAndBack: {
            const bool placeholder = GXIsPlaceholderText(style, number, shown.c_str());
            if (placeholder) {  // a letter of it replaced: no number, nothing stored
              g->OnReplaceAll("o", "0", TRUE);
              g->OnReplaceAll("e", "a", TRUE);
              break;
            }
            std::vector<char> unique, absent;
            for (char d = '0'; d <= '9'; ++d) {
              const auto n = std::count(shown.begin(), shown.end(), d);
              if (n == 1) unique.push_back(d);
              if (n == 0) absent.push_back(d);
            }
            if (unique.empty() || absent.empty()) return;
            const char a = *rc::gen::elementOf(unique), b = *rc::gen::elementOf(absent);
            std::string changed = shown;
            changed[changed.find(a)] = b;
            double there = 0, back = 0;
            if (!ReadByFormat(style, number, shown, changed, there)) return;  // typed as a text: elsewhere
            g->OnReplaceAll(std::string(1, a).c_str(), std::string(1, b).c_str(), TRUE);
            const std::string there_ = Held(g);
            PutNumber(g, there, code, places);
            if (there_ != Held(g)) RC_FAIL(what + ": \"" + changed + "\" gives " + there_ + ", the reader " + Held(g));
            // the digit replaced back in the text the cell shows now
            const std::string now = ShownText(g);
            if (std::count(now.begin(), now.end(), b) != 1) return;
            std::string again = now;
            again[again.find(b)] = a;
            if (!ReadByFormat(style, there, now, again, back)) return;
            g->OnReplaceAll(std::string(1, b).c_str(), std::string(1, a).c_str(), TRUE);
            const std::string got = Held(g);
            PutNumber(g, back, code, places);
            if (got != Held(g)) RC_FAIL(what + ": " + got + " there and back, the reader gives " + Held(g));
            return;
          }
          case kPasteCopied:
          case kPasteShown: {
            const std::string text = road == kPasteShown ? shown : std::string((const char*)g->GetCellCopyText(1, 1));
            if (text.empty()) return;
            quilex::controls::ClipboardSetText(text + "\r\n");
            PressKeys("Ctrl+V");
            break;
          }
          case kExpression:
            if (shown.empty()) return;
            if (auto* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData()))
              sheet->SetExpressionRowCol(1, 1, shown.c_str());
            else g->SetControlTextRowCol(1, 1, shown.c_str(), GX_UPDATENOW, nullptr);
            break;
          case kRoads: break;
        }
        if (Held(g) != before) RC_FAIL(what + ": became " + Held(g));
        // (a paste is a step of its own, taken back as any paste)
        if (road != kExpression && road != kPasteCopied && road != kPasteShown && UndoSteps(g) != 0)
          RC_FAIL(what + ": an undo step recorded");
      },
      false);
}

// An amount cell in the currency of every language of the C library, on
// formula sheets and plain data: "12.5" typed over an amount is 12.5 where
// the money has decimals and 12 where it has none (never 5, as a currency
// symbol that holds the decimal point made it, nor 125); F2 and Enter, a
// digit typed at the start and taken back, Replace All of a piece of the
// shown text by itself and a paste of the shown text leave the amount whole
// (the decimals it does not show too); an amount too large to show is shown
// as it is held and a digit of it replaced is no other amount.
TEST_F(ShownNumbers, AnAmountCellInEveryCurrencyOnEveryRoad) {
  Languages languages;
  quilex::testing::CheckProperty(
      80,
      [&] {
        const auto& [name, table] = languages.all[*rc::gen::inRange<size_t>(0, languages.all.size())];
        std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
        const bool formulas = *rc::gen::arbitrary<bool>();
        const int road = *rc::gen::inRange(0, 6);
        // thousandths and beyond, shown with fewer decimals; or too large to show
        double amount = *rc::gen::inRange(-100000000, 100000000) / std::pow(10.0, *rc::gen::inRange(0, 7));
        if (*rc::gen::inRange(0, 5) == 0)
          amount = *rc::gen::elementOf(std::vector<double>({1e300, -1e300, 1.2345678901234568e17, 5e-07}));
        LoggingGridWnd* g = MakeCell(formulas, GX_IDS_CTRL_CURRENCY);
        PutNumber(g, amount, 32, 0);
        g->GetParam()->EmptyUndoList();
        const std::string before = Held(g), shown = ShownText(g);
        const CGXBCurrencyFormat money(TRUE);
        std::string what = name + (formulas ? ", sheet" : ", plain") + ", " + before + " shown \"" + shown + "\", ";
        Enter(g);
        switch (road) {
          case 0: {  // "12.5" typed over it
            what += "12.5 typed";
            const char point = money.m_cDecimalSep;
            RC_PRE(point != 0);
            PressKeys(std::string("'12") + point + "5' Enter");
            const double want = money.m_nDecimals > 0 ? 12.5 : 12;
            const double got = quilex::CAtof(g->GetValueRowCol(1, 1));
            if (got != want) RC_FAIL(what + ": " + Held(g) + ", not " + GXNumberText(want));
            return;
          }
          case 1:
            what += "F2 Enter";
            PressKeys("F2 Enter");
            break;
          case 2:
            what += "F2 Home 7 Back Enter";
            PressKeys("F2 Home 7 Back Enter");
            break;
          case 3: {
            if (shown.empty()) return;
            const std::string piece = Piece(shown);
            what += "\"" + piece + "\" replaced by itself";
            g->OnReplaceAll(piece.c_str(), piece.c_str(), TRUE);
            break;
          }
          case 4:
            what += "its shown text pasted";
            quilex::controls::ClipboardSetText(shown + "\r\n");
            PressKeys("Ctrl+V");
            break;
          case 5: {  // a digit of an amount too large to show
            if (shown.find_first_of("eE") == std::string::npos) return;
            const size_t at = shown.find_last_of("0123456789");
            const std::string digit(1, shown[at]), other(1, shown[at] == '9' ? '8' : char(shown[at] + 1));
            what += digit + " replaced by " + other;
            g->OnReplaceAll(digit.c_str(), other.c_str(), TRUE);
            break;
          }
        }
        if (Held(g) != before) RC_FAIL(what + ": became " + Held(g));
      },
      false);
}

// A number beyond the largest a double holds, typed or made by Replace All
// (3.2e+150 with "+1" replaced by "+4"), is never an infinite number.  A
// formula sheet, which reads it as a number, refuses it and tells the user
// why: typed, the text stays in the editor; replaced, the cell keeps its
// number.  Plain data keeps it as the text it is: Undo gives the number
// back and Redo the text again.
TEST_F(ShownNumbers, ANumberBeyondTheLargestIsNoNumber) {
  for (bool formulas : {true, false})
    for (bool typed : {true, false}) {
      SCOPED_TRACE(std::string(formulas ? "sheet" : "plain") + (typed ? ", typed" : ", replaced"));
      quilex::dialogs::MessageBoxAnswerer user;
      LoggingGridWnd* g = MakeCell(formulas);
      PutNumber(g, 3.2e+150, 32, 0);
      g->GetParam()->EmptyUndoList();
      const std::string before = Held(g);
      Enter(g);
      CString text = "3.2e+450";
      if (typed) {
        // as typed, in the user's notation where the editor shows it so
        PressKeys("F2 End Back Back Back '450'");
        g->GetCurrentCellControl()->GetCurrentText(text);
        PressKeys("Enter");
        if (formulas) {
          ASSERT_EQ(user.Count(), 1u);
          EXPECT_EQ(user.Last().call.text, "Cell A1: ERROR: number is too large (Pos 0)");
          ASSERT_TRUE(g->GetCurrentCellControl()->IsActive());
          CString editing;
          g->GetCurrentCellControl()->GetCurrentText(editing);
          EXPECT_EQ(editing, text);
          PressKeys("Escape");
        } else {
          EXPECT_EQ(user.Count(), 0u);
        }
      } else {
        g->OnReplaceAll("+1", "+4", TRUE);
        ASSERT_EQ(user.Count(), formulas ? 1u : 0u);
        if (formulas) EXPECT_EQ(user.Last().call.text, "Cell A1: ERROR: number is too large (Pos 0)");
      }
      if (formulas) {
        EXPECT_EQ(Held(g), before);
        EXPECT_EQ(UndoSteps(g), 0);
      } else {
        CGXStyle s;
        g->GetStyleRowCol(1, 1, s, 0, 0);
        EXPECT_EQ(s.GetValue(), text);
        EXPECT_EQ(s.GetValueType(), CGXStyle::valueText);
        const std::string after = Held(g);
        ASSERT_TRUE(g->Undo());
        EXPECT_EQ(Held(g), before);
        ASSERT_TRUE(g->Redo());
        EXPECT_EQ(Held(g), after);
      }
      TearDown();
      SetUp();
    }
}

// Numbers users met on these roads, on formula sheets and plain data: a
// small percentage edited is the hundredth of the number written, a
// fraction's whole part changed keeps the digits the fraction does not
// show, a placeholder with a letter replaced leaves the number, a number
// shown as its value text stays a number with every digit when a digit is
// replaced and replaced back.
TEST_F(ShownNumbers, NumbersUsersMetOnTheseRoads) {
  const struct {
    UINT code, places;  // code 32: no format
    double held;
    const char* keys;  // typed, or else the pairs replaced one after the other
    std::vector<std::pair<const char*, const char*>> replaced;
    double want;
  } cases[] = {
      {14, 5, 5e-07, "F2 End Left Back '6' Enter", {}, 6e-07},
      {14, 5, 5e-07, nullptr, {{"5", "6"}}, 6e-07},
      {24, 1, 657.40417289733887, "F2 Home Right Right Right Right Back '8' Enter", {}, 658.40417289733887},
      {24, 1, 657.40417289733887, nullptr, {{"657", "658"}}, 658.40417289733887},
      {24, 1, 657.40417289733887, nullptr, {{"25", "25"}}, 657.40417289733887},
      {30, 0, 21597.05, nullptr, {{"o", "0"}}, 21597.05},
      {29, 0, 21597.05, nullptr, {{"Format", "x"}}, 21597.05},
      {14, 2, 1e307, nullptr, {{"e", "a"}}, 1e307},
      {14, 2, 1e307, nullptr, {{"Percent", "P"}}, 1e307},
      {32, 0, 1234.5, nullptr, {{"2", "7"}}, 1734.5},
      {0, 0, 1234.5, nullptr, {{"2", "7"}}, 1734.5},
      {19, 0, 1234.5, nullptr, {{"2", "7"}}, 1734.5},
      {32, 0, 663348.4505364251, nullptr, {{"0", "9"}, {"9", "0"}}, 663348.4505364251},
      {32, 0, 0.30000000000000004, nullptr, {{"3", "4"}, {"4", "3"}}, 0.30000000000000004},
      {19, 0, 5388310.785785127, nullptr, {{"7", "9"}, {"9", "7"}}, 5388310.785785127},
  };
  for (bool formulas : {true, false})
    for (const auto& c : cases) {
      LoggingGridWnd* g = MakeCell(formulas);
      PutNumber(g, c.held, c.code, c.places);
      SCOPED_TRACE(std::string(formulas ? "sheet" : "plain") + ", code " + std::to_string(c.code) + "." +
                   std::to_string(c.places) + ", " + GXNumberText(c.held) + " shown \"" + ShownText(g) + "\", " +
                   (c.keys ? c.keys : c.replaced[0].first));
      Enter(g);
      if (c.keys) PressKeys(c.keys);
      for (const auto& [find, replace] : c.replaced) g->OnReplaceAll(find, replace, TRUE);
      const std::string got = Held(g);
      PutNumber(g, c.want, c.code, c.places);
      EXPECT_EQ(got, Held(g));
      TearDown();
      SetUp();
    }
}
