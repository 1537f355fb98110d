// What the user did not mean as a change leaves a formula sheet's number as
// it was: F2 then Enter, typing over the cell then Undo, removing its row
// then Undo, and a program's reading of the text to edit written back.  For
// numbers, dates and times of every kind, every number format code and every
// language the C library has (its dates, times and numbers).
#include "fixture.h"
#include "generated_values.h"

#include <grid/gxformulasheet.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// A cell's number and its format code, as the property compares them.
struct Kept {
  double value;
  UINT format;
  bool operator==(const Kept& o) const { return value == o.value && format == o.format; }
};

enum Road { kEditAndEnter, kTypeOverAndUndo, kRemoveRowAndUndo, kExpressionWrittenBack };

class SheetRoundTripTest : public FeatureTest {
 protected:
  // For each language in turn, a generated value and places, and the number
  // format codes dealt out over the languages: the road leaves cell A2 with
  // its number and its format.
  void Check(Road road, int cases) {
    quilex::testing::EveryLanguage every;
    if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
    quilex::testing::CheckProperty(
        cases,
        [&] {
          const int first = *rc::gen::inRange(0, 32);
          LoggingGridWnd* g = MakeGrid(4, 3);
          auto* sheet = new CGXFormulaSheet;
          g->GetParam()->SetData(sheet, TRUE);
          g->SetRowCount(4, 0);
          g->SetColCount(3, 0);
          g->SetFocus();
          // roads without keys need no window on the screen: nothing is painted
          if (road == kRemoveRowAndUndo || road == kExpressionWrittenBack) m_frame->ShowWindow(SW_HIDE);
          for (size_t k = 0; k < every.names().size(); ++k) {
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

// Each case goes through every language with a value of its own; the roads
// with keys take longest.
TEST_F(SheetRoundTripTest, EditedAndEnteredWithoutAChange) { Check(kEditAndEnter, 1); }

TEST_F(SheetRoundTripTest, TypedOverAndUndone) { Check(kTypeOverAndUndo, 1); }

TEST_F(SheetRoundTripTest, RowRemovedAndUndone) { Check(kRemoveRowAndUndo, 3); }

TEST_F(SheetRoundTripTest, TextToEditWrittenBack) { Check(kExpressionWrittenBack, 5); }

}  // namespace
