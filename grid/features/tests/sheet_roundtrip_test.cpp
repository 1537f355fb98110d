// What the user did not mean as a change leaves a formula sheet's number as
// it was: F2 then Enter, typing over the cell then Undo, removing its row
// then Undo, and a program's reading of the text to edit written back.  For
// numbers, dates and times of every kind, every number format code and every
// language the C library has (its dates, times and numbers).
#include "fixture.h"
#include "generated_values.h"

#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// A cell's number and its format code, as the property compares them.
struct Kept {
  double value;
  UINT format;
  bool operator==(const Kept& o) const { return value == o.value && format == o.format; }
};

enum Road { kEditAndEnter, kTypeOverAndUndo, kRemoveRowAndUndo, kExpressionWrittenBack };

// The languages of the cases of a property that goes through every language:
// blocks of at most a few dozen, one block a case in turn, so that a case's
// work stays bounded (each language a case goes through costs it a grid's
// keys and stores); `passes` rounds of the cases go through every language
// that many times, each time with values of its own.
class LanguageBlocks {
 public:
  explicit LanguageBlocks(size_t languages) : languages_(languages) {}
  int Cases(int passes) const { return passes * int(Blocks()); }
  // the languages [first, last) of the next case
  std::pair<size_t, size_t> Next() {
    const size_t block = next_++ % Blocks();
    return {block * kPerCase, std::min(languages_, (block + 1) * kPerCase)};
  }

 private:
  static constexpr size_t kPerCase = 48;
  size_t Blocks() const { return std::max<size_t>(1, (languages_ + kPerCase - 1) / kPerCase); }
  size_t languages_, next_ = 0;
};

// A grid of 4 x 3 cells on a formula sheet, focused; hidden where no key
// reaches it.
class SheetGridTest : public FeatureTest {
 protected:
  CGXFormulaSheet* MakeSheetGrid(LoggingGridWnd*& g, bool hidden) {
    g = MakeGrid(4, 3);
    auto* sheet = new CGXFormulaSheet;
    g->GetParam()->SetData(sheet, TRUE);
    g->SetRowCount(4, 0);
    g->SetColCount(3, 0);
    g->SetFocus();
    if (hidden) m_frame->ShowWindow(SW_HIDE);
    return sheet;
  }
};

class SheetRoundTripTest : public SheetGridTest {
 protected:
  // For each language in turn, a generated value and places, and the number
  // format codes dealt out over the languages: the road leaves cell A2 with
  // its number and its format.
  void Check(Road road, int cases) {
    quilex::testing::EveryLanguage every;
    if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
    LanguageBlocks blocks(every.names().size());
    // one grid for every case: its cell A2 is written afresh in each step
    LoggingGridWnd* g = nullptr;
    // roads without keys need no window on the screen: nothing is painted
    CGXFormulaSheet* sheet = MakeSheetGrid(g, road == kRemoveRowAndUndo || road == kExpressionWrittenBack);
    quilex::testing::CheckProperty(
        blocks.Cases(cases),
        [&] {
          const auto [from, to] = blocks.Next();
          const int first = *rc::gen::inRange(0, 32);
          for (size_t k = from; k < to; ++k) {
            UserLanguageScope language(every.tables()[k]);
            const double value = GeneratedSheetValue();
            const UINT code = UINT(first + k) % 32;
            const UINT places = (UINT)*rc::gen::inRange(0, 16);
            RC_ASSERT(sheet->SetNumberRowCol(2, 1, value));
            RC_ASSERT(sheet->SetFormatRowCol(2, 1, code, places));
            const Kept before{value, code};
            CString text;
            sheet->GetExpressionRowCol(2, 1, text);
            switch (road) {
              case kEditAndEnter:
                RC_ASSERT(g->SetCurrentCell(2, 1));
                quilex::offscreen::Press(VK_F2);
                quilex::offscreen::Press(VK_END);
                quilex::offscreen::Type("0");
                quilex::offscreen::Press(VK_BACK);
                quilex::offscreen::Press(VK_RETURN);
                break;
              case kTypeOverAndUndo:
                RC_ASSERT(g->SetCurrentCell(2, 1));
                quilex::offscreen::Type("7");
                quilex::offscreen::Press(VK_RETURN);
                RC_ASSERT(g->Undo());
                break;
              case kRemoveRowAndUndo:
                RC_ASSERT(g->RemoveRows(2, 2));
                RC_ASSERT(g->Undo());
                break;
              case kExpressionWrittenBack:
                RC_ASSERT(sheet->SetExpressionRowCol(2, 1, text));
                // written into another cell it is the same number
                RC_ASSERT(sheet->SetExpressionRowCol(3, 1, text));
                {
                  double other = 0;
                  sheet->GetNumberRowCol(3, 1, &other);
                  if (other != value)
                    RC_FAIL(every.names()[k] + ", code " + std::to_string(code) + ": \"" + text.str() +
                            "\" written into another cell reads as " + GXNumberText(other));
                }
                break;
            }
            GX_CELL* cell = sheet->FindCell(2, 1);
            double now = 0;
            sheet->GetNumberRowCol(2, 1, &now);
            const Kept after{now, sheet->GetFormatRowCol(2, 1)};
            if (!cell || cell->ValueType() != GX_VT_NUMBER || !(after == before)) {
              CString shown;
              sheet->GetExpressionRowCol(2, 1, shown);
              RC_FAIL(every.names()[k] + ", code " + std::to_string(code) + ", places " + std::to_string(places) +
                      ": " + GXNumberText(value) + " (\"" + text.str() + "\") became " + shown.str() + ", code " +
                      std::to_string(after.format));
            }
            g->GetParam()->EmptyUndoList();
          }
        },
        false);
  }
};

// What a date or time cell shows, typed back by a program
// (SetExpressionRowCol) or with keys over the cell, reads as the date or
// time it shows (in the cell's format code), for every date and time format
// code and every language the C library has.
class ShownDatesTypedBackTest : public SheetGridTest {
 protected:
  void Check(bool keys, int cases) {
    quilex::testing::EveryLanguage every;
    if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
    static const UINT kDateCodes[] = {8, 9, 10, 11, 13, 16, 17, 18, 25, 26, 27};
    const size_t codes = sizeof kDateCodes / sizeof kDateCodes[0];
    LanguageBlocks blocks(every.names().size());
    // one grid for every case: its cell A2 is written afresh in each step
    LoggingGridWnd* g = nullptr;
    CGXFormulaSheet* sheet = MakeSheetGrid(g, !keys);
    quilex::testing::CheckProperty(
        blocks.Cases(cases),
        [&] {
          const auto [from, to] = blocks.Next();
          const size_t first = (size_t)*rc::gen::inRange(0, (int)codes);
          for (size_t k = from; k < to; ++k) {
            UserLanguageScope language(every.tables()[k]);
            // a day, a day and a time of day, a time of day
            const int y = *rc::gen::inRange(100, 10000), mo = *rc::gen::inRange(1, 13), d = *rc::gen::inRange(1, 29);
            const int h = *rc::gen::inRange(0, 24), mi = *rc::gen::inRange(0, 60), sec = *rc::gen::inRange(0, 60);
            const int kind = *rc::gen::inRange(0, 3);
            const double value = COleDateTime(kind == 2 ? 1899 : y, kind == 2 ? 12 : mo, kind == 2 ? 30 : d,
                                              kind ? h : 0, kind ? mi : 0, kind ? sec : 0)
                                     .m_dt;
            const UINT code = kDateCodes[(first + k) % codes];
            auto shownAs = [&](double v) {
              CGXNumberFormattingImp imp;
              CString text;
              imp.FormatValue(text, TRUE, code, 0, GXNumberText(v).c_str(), 1);
              return text;
            };
            const CString shown = shownAs(value);
            RC_ASSERT(sheet->SetNumberRowCol(2, 1, value));
            RC_ASSERT(sheet->SetFormatRowCol(2, 1, code, 0));
            if (keys) {
              RC_ASSERT(g->SetCurrentCell(2, 1));
              quilex::offscreen::Type(shown.str());
              quilex::offscreen::Press(VK_RETURN);
            } else {
              RC_ASSERT(sheet->SetExpressionRowCol(2, 1, shown));
            }
            GX_CELL* cell = sheet->FindCell(2, 1);
            double now = 0;
            sheet->GetNumberRowCol(2, 1, &now);
            if (!cell || cell->ValueType() != GX_VT_NUMBER || shownAs(now) != shown) {
              CString stored;
              sheet->GetExpressionRowCol(2, 1, stored);
              RC_FAIL(every.names()[k] + ", code " + std::to_string(code) + ": \"" + shown.str() + "\" of " +
                      COleDateTime(value).Format("%Y-%m-%d %H:%M:%S").str() + " typed back is " + stored.str());
            }
            g->GetParam()->EmptyUndoList();
          }
        },
        false);
  }
};

TEST_F(ShownDatesTypedBackTest, WrittenByAProgram) { Check(false, 4); }

TEST_F(ShownDatesTypedBackTest, TypedOverTheCell) { Check(true, 1); }

// Each pass goes through every language with a value of its own, a block of
// languages a case; the roads with keys take longest.
TEST_F(SheetRoundTripTest, EditedAndEnteredWithoutAChange) { Check(kEditAndEnter, 1); }

TEST_F(SheetRoundTripTest, TypedOverAndUndone) { Check(kTypeOverAndUndo, 1); }

TEST_F(SheetRoundTripTest, RowRemovedAndUndone) { Check(kRemoveRowAndUndo, 3); }

TEST_F(SheetRoundTripTest, TextToEditWrittenBack) { Check(kExpressionWrittenBack, 5); }

}  // namespace
