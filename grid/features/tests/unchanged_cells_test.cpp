// What the user did not change comes back unchanged, in every kind of
// cell: an edit opened and given back (F2 then Enter, a key typed and taken
// back) and a Replace All that finds nothing leave the cell's value and
// format as they were, also what the format does not show (a date's year
// and time, an amount's decimals); a Replace All of a field the cell shows
// changes that field and nothing else.  On formula sheets and plain data,
// for every number format code, in the languages of the C library.
#include "fixture.h"
#include "generated_values.h"
#include "held_cell.h"

#include <grid/datetime_cell.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxformulasheet.h>
#include <grid/gxmask.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <platform/cnumber.h>
#include <platform/mbstring.h>
#include <platform/testing/languages.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace off = quilex::offscreen;

// A kind of cell, what it holds, the keys that change its text and those
// that take the change back and end the edit.
enum class Holds { Number, Amount, Date, Text, Code };
struct Kind {
  WORD id;
  Holds holds;
  const char* change;
  const char* back;
};
const Kind kKinds[] = {
    {GX_IDS_CTRL_EDIT, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_SPINEDIT, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_HOTSPOT, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_SCROLLEDIT, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_COMBOBOX, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_CBS_DROPDOWN, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_CURRENCY, Holds::Amount, "F2 Home 7", "Back Enter"},
    {GX_IDS_CTRL_DATETIME, Holds::Date, "Home Up", "Down Enter"},
    {GX_IDS_CTRL_RICHEDIT, Holds::Text, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_PASSWORD, Holds::Number, "F2 End 0", "Back Enter"},
    {GX_IDS_CTRL_MASKEDIT, Holds::Code, "F2 End 0", "Back Enter"},
};

class UnchangedCells : public FeatureTest {
 protected:
  // Cell (1, 1) of the kind, alone in its column, current with the focus,
  // on a formula sheet or plain data.
  LoggingGridWnd* MakeCell(WORD id, bool formulas) {
    LoggingGridWnd* g = MakeGrid(2, 2, 480, 200);
    if (formulas) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(2, 0);
      g->SetColCount(2, 0);
    }
    g->SetColWidth(1, 1, 300);
    // a mask of six digits for the mask cell
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(id).SetChoiceList("1\n2").SetUserAttribute(
                                             GX_IDS_UA_INPUTMASK, "######"));
    g->GetParam()->EmptyUndoList();
    return g;
  }
  static void Enter(CGXGridWnd* g) {
    g->SetFocus();
    g->SetCurrentCell(1, 1);
    off::Pump();
  }
};

// Cell (1, 1) holds a number.
void PutNumber(CGXGridCore* g, double value) {
  CGXStyle s;
  s.SetValue(GXNumberText(value).c_str()).SetValueType(CGXStyle::valueNumber);
  g->SetStyleRange(CGXCellRange(1, 1), &s, 0, 0, nullptr, GX_UPDATENOW, 0);
}

// What a cell holds: its value with every digit, the value's type and the
// number format with its places.
std::string Held(CGXGridCore* g) { return HeldCell(g); }

// The text a cell of a number format shows for a number.
std::string Shown(double value, UINT code, UINT places) {
  CString shown;
  CGXStyle s;
  s.SetFormat(code).SetPlaces(places).SetValue(GXNumberText(value).c_str()).SetValueType(CGXStyle::valueNumber);
  GXGetDrawingAndFormatting()->FormatValue(shown, s, s.GetValue(), s.GetValueType());
  return (const char*)shown;
}

// A date with one field changed, where it is a valid date.
bool WithField(double value, int field, int delta, double& out) {
  int f[6], wday = 0, yday = 0;
  if (!quilex::OleDateToFields(value, f[0], f[1], f[2], f[3], f[4], f[5], wday, yday)) return false;
  f[field] += delta;
  if (field == 0 && f[0] / 100 != (f[0] - delta) / 100) return false;  // a two-digit year does not show the century
  DATE whole = 0, changed = 0;
  int w[6];
  quilex::OleDateToFields(value, w[0], w[1], w[2], w[3], w[4], w[5], wday, yday);
  if (!quilex::FieldsToOleDate(w[0], w[1], w[2], w[3], w[4], w[5], whole) ||
      !quilex::FieldsToOleDate(f[0], f[1], f[2], f[3], f[4], f[5], changed) || whole != value)
    return false;  // values with a part of a second are read field by field elsewhere
  out = changed;
  return true;
}

// Where two texts differ, on whole characters: `find` in the first and
// `replace` in the second; the whole first text where its part occurs more
// than once.
void Difference(const std::string& a, const std::string& b, std::string& find, std::string& replace) {
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t p = 0;
  while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  while (p > 0 && (continuation(a[p < a.size() ? p : p - 1]) || (p < b.size() && continuation(b[p])))) --p;
  size_t s = 0;
  while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  while (s > 0 && ((a.size() - s < a.size() && continuation(a[a.size() - s])) ||
                   (b.size() - s < b.size() && continuation(b[b.size() - s]))))
    --s;
  find = a.substr(p, a.size() - p - s);
  replace = b.substr(p, b.size() - p - s);
  if (find.empty() || a.find(find) != a.rfind(find)) find = a, replace = b;
}

// A formula sheet holds 15 March 2020 18:00:36 in a format that shows part
// of it; Replace All of the part the cell shows differently for another
// date (the month's name, the day, the hour) gives that date, and the year,
// the time and the format stay: "15-M\xC3\xA4r" with "M\xC3\xA4" replaced by
// "Ap" is 15 April 2020 18:00:36, not this year's, and a day replaced keeps
// its time.  Replace on the current cell does the same.  In English, German
// and Japanese (their month names, dates and times).
TEST_F(UnchangedCells, ReplaceAllInADateKeepsWhatTheFormatDoesNotShow) {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> languages = {{"C", nullptr}};
  for (size_t k = 0; k < every.names().size(); ++k)
    if (every.names()[k] == "de_DE.UTF-8" || every.names()[k] == "ja_JP.UTF-8")
      languages.emplace_back(every.names()[k], &every.tables()[k]);
  const double held = COleDateTime(2020, 3, 15, 18, 0, 36).m_dt;
  auto date = [](int y, int mo, int d, int h, int mi) { return COleDateTime(y, mo, d, h, mi, 36).m_dt; };
  const struct {
    UINT code;
    double replaced;  // the date whose text the part replaced gives
  } cases[] = {
      {9, date(2020, 4, 15, 18, 0)},  {10, date(2020, 4, 15, 18, 0)},  {8, date(2020, 4, 15, 18, 0)},
      {11, date(2020, 3, 16, 18, 0)}, {16, date(2020, 3, 16, 18, 0)},  {17, date(2021, 3, 15, 18, 0)},
      {18, date(2020, 3, 16, 18, 0)}, {13, date(2020, 3, 15, 19, 0)},  {25, date(2020, 3, 15, 19, 0)},
      {26, date(2020, 3, 15, 18, 7)}, {27, date(2020, 3, 15, 19, 30)},
  };
  for (const auto& [name, table] : languages) {
    std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
    for (const auto& c : cases) {
      std::string find, replace;
      const std::string shown = Shown(held, c.code, 0);
      Difference(shown, Shown(c.replaced, c.code, 0), find, replace);
      SCOPED_TRACE(name + ", code " + std::to_string(c.code) + ": \"" + shown + "\", \"" + find + "\" by \"" + replace +
                   "\"");
      LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_EDIT, true);
      auto* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
      ASSERT_TRUE(sheet->SetNumberRowCol(1, 1, held));
      ASSERT_TRUE(sheet->SetFormatRowCol(1, 1, c.code, 0));
      Enter(g);
      g->OnReplaceAll(find.c_str(), replace.c_str(), TRUE);
      double now = 0;
      sheet->GetNumberRowCol(1, 1, &now);
      EXPECT_EQ(COleDateTime(now).Format("%Y-%m-%d %H:%M:%S"), COleDateTime(c.replaced).Format("%Y-%m-%d %H:%M:%S"));
      EXPECT_EQ(sheet->GetFormatRowCol(1, 1), c.code);
      ASSERT_TRUE(g->Undo());
      sheet->GetNumberRowCol(1, 1, &now);
      EXPECT_EQ(now, held) << "undone";
      // Replace on the current cell, as the dialog's Replace does it
      g->OnReplaceSel(find.c_str(), TRUE, TRUE, replace.c_str());
      g->TransferCurrentCell();  // an editor that holds the text shown took the replacement
      sheet->GetNumberRowCol(1, 1, &now);
      EXPECT_EQ(COleDateTime(now).Format("%Y-%m-%d %H:%M:%S"), COleDateTime(c.replaced).Format("%Y-%m-%d %H:%M:%S"))
          << "Replace";
      EXPECT_EQ(sheet->GetFormatRowCol(1, 1), c.code) << "Replace";
    }
  }
}

// A number shown in a number format that rounds it, or shows it in hex, as
// a fraction or a percentage: Replace All of a part the cell shows gives the
// number that part stands for with the digits the format does not show
// kept (1234.56789 shown "1,234.57" with "1," replaced by "5," is
// 5234.56789), and a hex number keeps its sign and fraction; the cell keeps
// a number and its format, Undo gives it back and Redo the replaced one.
// Replace on the current cell does the same.  On formula sheets and plain
// data, where the decimal sign is a point, a comma, and where a no-break
// space groups the digits.
TEST_F(UnchangedCells, ReplaceAllInANumberKeepsTheDigitsTheFormatDoesNotShow) {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> languages = {{"C", nullptr}};
  for (size_t k = 0; k < every.names().size(); ++k)
    if (every.names()[k] == "de_DE.UTF-8" || every.names()[k] == "cs_CZ.UTF-8")
      languages.emplace_back(every.names()[k], &every.tables()[k]);
  const struct {
    UINT code, places;
    double held;
    double other;     // a number the cell shows otherwise: the part that differs is replaced
    double replaced;  // what the cell then holds
  } cases[] = {
      {2, 2, 1234.56789, 2234.57, 2234.56789},  {2, 2, -0.1234, -0.32, -0.3234},
      {1, 2, 1234.56789, 2230, 2234.56789},     {3, 2, 1234.56789, 3400, 3434.56789},
      {4, 2, 1234.56789, 5234.57, 5234.56789},  {5, 2, -1234.56789, -9234.57, -9234.56789},
      {23, 2, 1234.56789, 7234.57, 7234.56789}, {28, 3, 1234.56789, 1234.562, 1234.56189},
      {6, 0, -1234.5, -1235, -1235.5},          {7, 0, 0.75, 1, 1.75},
      {14, 1, 0.123456, 0.453, 0.453456},       {24, 2, 1234.56789, 99.5678, 99.56779},
  };
  for (const auto& [name, table] : languages) {
    std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
    for (bool formulas : {true, false})
      for (const auto& c : cases) {
        std::string find, replace;
        const std::string shown = Shown(c.held, c.code, c.places);
        Difference(shown, Shown(c.other, c.code, c.places), find, replace);
        SCOPED_TRACE(name + (formulas ? ", sheet" : ", plain") + ", code " + std::to_string(c.code) + ": \"" + shown +
                     "\", \"" + find + "\" by \"" + replace + "\"");
        LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_EDIT, formulas);
        PutNumber(g, c.held);
        g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetFormat(c.code).SetPlaces(c.places));
        g->GetParam()->EmptyUndoList();
        const std::string before = Held(g);
        Enter(g);
        g->OnReplaceAll(find.c_str(), replace.c_str(), TRUE);
        const std::string got = Held(g);
        ASSERT_TRUE(g->Undo());
        EXPECT_EQ(Held(g), before) << "undone";
        ASSERT_TRUE(g->Redo());
        EXPECT_EQ(Held(g), got) << "redone";
        ASSERT_TRUE(g->Undo());
        // Replace on the current cell, as the dialog's Replace does it
        g->OnReplaceSel(find.c_str(), TRUE, TRUE, replace.c_str());
        g->TransferCurrentCell();
        const std::string one = Held(g);
        PutNumber(g, c.replaced);
        EXPECT_EQ(got, Held(g));
        EXPECT_EQ(one, Held(g)) << "Replace";
        TearDown();
        SetUp();
      }
  }
}

// An edit cell opens a number it shows as a percentage, in hexadecimal, as
// a fraction or as 0 or 1 (and a plain data store's date) on the text it
// shows: that text changed is read in the cell's format and stays a number
// in that format, with what the format does not show kept (the fraction
// and sign of a hexadecimal number, the year and the time of a date), not
// a text that no formula reads as a number.  Formula sheets and plain data,
// where the decimal sign is a point and a comma.
TEST_F(UnchangedCells, AnEditedTextShownForANumberStaysThatNumber) {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> languages = {{"C", nullptr}};
  for (size_t k = 0; k < every.names().size(); ++k)
    if (every.names()[k] == "de_DE.UTF-8") languages.emplace_back(every.names()[k], &every.tables()[k]);
  const double date = COleDateTime(2020, 3, 15, 18, 0, 36).m_dt;
  const struct {
    UINT code, places;
    double held, other, stored;  // typed: the text the cell shows for other
    bool plainOnly;              // a formula sheet opens it on a text that holds all of it
  } cases[] = {
      {6, 0, -1234.5, -1235, -1235.5, false},
      {7, 0, 0.75, 1, 1.75, false},
      {14, 2, 0.125, 0.133, 0.133, false},
      {24, 2, 1234.5, 99.25, 99.25, false},
      {9, 0, date, COleDateTime(2020, 4, 15, 0, 0, 0).m_dt, COleDateTime(2020, 4, 15, 18, 0, 36).m_dt, true},
      {16, 0, date, COleDateTime(2020, 3, 16, 0, 0, 0).m_dt, COleDateTime(2020, 3, 16, 18, 0, 36).m_dt, true},
  };
  for (const auto& [name, table] : languages) {
    std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
    for (bool formulas : {true, false})
      for (const auto& c : cases) {
        if (formulas && c.plainOnly) continue;
        const std::string typed = Shown(c.other, c.code, c.places);
        SCOPED_TRACE(name + (formulas ? ", sheet" : ", plain") + ", code " + std::to_string(c.code) + ": \"" +
                     Shown(c.held, c.code, c.places) + "\" typed over by \"" + typed + "\"");
        LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_EDIT, formulas);
        PutNumber(g, c.held);
        g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetFormat(c.code).SetPlaces(c.places));
        Enter(g);
        PressKeys("F2");
        g->GetCurrentCellControl()->SetCurrentText(typed.c_str());
        PressKeys("Enter");
        const std::string got = Held(g);
        PutNumber(g, c.stored);
        EXPECT_EQ(got, Held(g));
        TearDown();
        SetUp();
      }
  }
}

// A date cell on a formula sheet holding a date with a part of a second (a
// program's time stamp): a field stepped up and down again, then Enter,
// leaves it as it was, though the editor's value then stands at a whole
// second.
TEST_F(UnchangedCells, ADateCellsFieldSteppedAndSteppedBackKeepsTheWholeValue) {
  const double stamp = 3203.0750810185186;  // 1908-10-07 01:48:07.0000
  for (bool formulas : {true, false}) {
    LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_DATETIME, formulas);
    PutNumber(g, stamp);
    const std::string before = Held(g);
    Enter(g);
    PressKeys("Home Up Down Enter");
    EXPECT_EQ(Held(g), before) << (formulas ? "sheet" : "plain");
  }
}

// A date cell holding a time stamp with a part of a second, in English,
// German and Japanese, on a formula sheet and on plain data: Replace All of
// every number it shows (and of its whole text) by itself, and its shown
// text put back as a paste puts it, leave the value as it was and record no
// step of Undo ("8608年11月17日" with "11" by "11" kept its half second).
TEST_F(UnchangedCells, ADateCellsTextReplacedOrPastedByItselfChangesNothing) {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> languages = {{"C", nullptr}};
  for (size_t k = 0; k < every.names().size(); ++k)
    if (every.names()[k] == "de_DE.UTF-8" || every.names()[k] == "ja_JP.UTF-8")
      languages.emplace_back(every.names()[k], &every.tables()[k]);
  for (const auto& [name, table] : languages) {
    std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
    for (bool formulas : {true, false})
      for (const double stamp : {2450369.2788246875, 3203.0750810185186}) {
        LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_DATETIME, formulas);
        PutNumber(g, stamp);
        g->GetParam()->EmptyUndoList();
        const std::string before = Held(g);
        CString shown;
        ASSERT_TRUE(g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1)));
        std::vector<std::string> pieces = {shown.str()};
        for (size_t i = 0; i < shown.str().size();) {
          size_t j = i;
          while (j < shown.str().size() && quilex::IsAsciiDigit((unsigned char)shown.str()[j])) ++j;
          if (j > i) pieces.push_back(shown.str().substr(i, j - i));
          i = j + 1;
        }
        const std::string what = name + (formulas ? ", sheet, \"" : ", plain, \"") + shown.str() + "\"";
        for (const std::string& piece : pieces) {
          Enter(g);
          g->OnReplaceAll(piece.c_str(), piece.c_str(), FALSE);
          EXPECT_EQ(Held(g), before) << what << ", \"" << piece << "\" by itself";
          EXPECT_TRUE(g->GetParam()->GetUndoList().IsEmpty()) << what << ", \"" << piece << "\" by itself";
        }
        g->SetControlTextRowCol(1, 1, shown, GX_UPDATENOW, nullptr);
        EXPECT_EQ(Held(g), before) << what << " pasted";
      }
  }
}

// A date cell's shown text pasted back into it, as the user pastes the
// copied cell (the grid's paste of the copied line with its line break,
// the active cell's own paste) and as a program puts a text into it, on a
// formula sheet and on plain data, where the cell holds its date as a
// number or as the text a program gave it: the value stays and the grid is
// not marked as changed.  The cell's own roads record no step of Undo; the
// grid's paste is the one step of its command, whose Undo gives the same.
TEST_F(UnchangedCells, ADateCellsShownTextPastedBackRecordsNothing) {
  const double stamp = 45366.75;  // 2024-03-15 18:00
  for (bool formulas : {true, false})
    for (bool asText : {false, true}) {
      LoggingGridWnd* g = MakeCell(GX_IDS_CTRL_DATETIME, formulas);
      if (asText) g->SetValueRange(CGXCellRange(1, 1), GXNumberText(stamp).c_str());
      else PutNumber(g, stamp);
      CString shown;
      ASSERT_TRUE(g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1)));
      const std::string line = shown.str() + "\r\n";
      const struct {
        const char* road;
        bool command;
        std::function<void()> paste;
      } roads[] = {
          {"a program's text", false, [&] { g->SetControlTextRowCol(1, 1, shown, GX_UPDATENOW, nullptr); }},
          {"the grid's paste of the copied line", true,
           [&] {
             g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(line.c_str()), line.size(), CGXCellRange(1, 1));
           }},
          {"the active cell's paste", false,
           [&] {
             Enter(g);
             g->GetCurrentCellControl()->ReplaceSel(shown);
             g->TransferCurrentCell();
           }},
      };
      for (const auto& road : roads) {
        g->GetParam()->EmptyUndoList();
        g->SetModifiedFlag(FALSE);
        const std::string before = Held(g);
        road.paste();
        const std::string what = std::string(formulas ? "sheet, " : "plain, ") + (asText ? "a text, " : "a number, ") +
                                 "\"" + shown.str() + "\" by " + road.road;
        EXPECT_EQ(Held(g), before) << what;
        EXPECT_FALSE(g->IsModified()) << what;
        if (road.command) {
          EXPECT_TRUE(g->Undo()) << what;
          EXPECT_EQ(Held(g), before) << what << ", then Undo";
        } else {
          EXPECT_TRUE(g->GetParam()->GetUndoList().IsEmpty()) << what;
        }
      }
    }
}

// An empty cell of every kind (a date cell with and without its calendar
// and a check-list combo besides), on a formula sheet and on plain data,
// stays empty and records no step of Undo when the keys change nothing:
// F2, Home, a letter the cell may not take and taken back, Del, Enter.
TEST_F(UnchangedCells, KeysThatLeaveAnEmptyCellEmptyRecordNothing) {
  std::vector<WORD> ids = {GX_IDS_CTRL_DATETIMENOCAL, GX_IDS_CTRL_CHECKLIST_COMBOBOX};
  for (const Kind& kind : kKinds) ids.push_back(kind.id);
  for (bool formulas : {true, false})
    for (WORD id : ids)
      for (const char* keys : {"F2 Home X Left Del Enter", "Del", "F2 Del Enter", "Home Del Enter", "F2 Enter"}) {
        LoggingGridWnd* g = MakeCell(id, formulas);
        const std::string before = Held(g);
        Enter(g);
        PressKeys(keys);
        g->TransferCurrentCell();
        const std::string what = "kind " + std::to_string(id) + (formulas ? ", sheet, " : ", plain, ") + keys;
        EXPECT_EQ(Held(g), before) << what;
        EXPECT_TRUE(g->GetParam()->GetUndoList().IsEmpty()) << what;
      }
}

// Every kind of cell, on a formula sheet and on plain data, with a value
// it holds (a number or a date in any number format code, an amount with
// more decimals than it shows, a date, a text), in one of the languages
// the C library has (their dates, times, numbers and money):
// F2 then Enter, the keys that change its text and take the change back,
// and Replace All of a text the cell does not show leave the value and the
// format exactly as they were; Replace All of one field of a date the cell
// shows changes that field and nothing else.
TEST_F(UnchangedCells, EveryKindGivesBackWhatTheUserDidNotChange) {
  quilex::testing::EveryLanguage every;
  std::vector<std::pair<std::string, const quilex::LocaleTable*>> languages = {{"C", nullptr}};
  for (size_t k = 0; k < every.names().size(); ++k) languages.emplace_back(every.names()[k], &every.tables()[k]);
  quilex::testing::CheckProperty(
      40,
      [&] {
        const auto& [name, table] = languages[*rc::gen::inRange<size_t>(0, languages.size())];
        std::unique_ptr<UserLanguageScope> scope(table ? new UserLanguageScope(*table) : nullptr);
        const Kind& kind = kKinds[*rc::gen::inRange<size_t>(0, std::size(kKinds))];
        const bool formulas = *rc::gen::arbitrary<bool>();
        LoggingGridWnd* g = MakeCell(kind.id, formulas);
        UINT code = 0, places = 0;
        double number = 0;
        switch (kind.holds) {
          case Holds::Number:
            number = GeneratedSheetValue();
            code = (UINT)*rc::gen::inRange(0, 32);
            places = (UINT)*rc::gen::inRange(0, 16);
            PutNumber(g, number);
            g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetFormat(code).SetPlaces(places));
            break;
          case Holds::Amount:  // thousandths and beyond, shown with fewer decimals
            number = *rc::gen::inRange(-100000000, 100000000) / std::pow(10.0, *rc::gen::inRange(3, 7));
            PutNumber(g, number);
            break;
          case Holds::Date: {
            const double date =
                COleDateTime(*rc::gen::inRange(1900, 2100), *rc::gen::inRange(1, 13), *rc::gen::inRange(1, 29),
                             *rc::gen::inRange(0, 24), *rc::gen::inRange(0, 60), *rc::gen::inRange(0, 60))
                    .m_dt;
            PutNumber(g, date);
            break;
          }
          case Holds::Code:  // digits the mask keeps as they are
            g->SetValueRange(CGXCellRange(1, 1),
                             *rc::gen::elementOf(std::vector<const char*>({"0123", "42", "", "00007"})));
            break;
          case Holds::Text:
            g->SetValueRange(CGXCellRange(1, 1), *rc::gen::elementOf(std::vector<const char*>(
                                                     {"plain", "{\\rtf1 a {\\b bold} word}", "12.5", "\xC3\xBC"})));
            break;
        }
        g->GetParam()->EmptyUndoList();
        const std::string before = Held(g);
        const std::string what = name + ", kind " + std::to_string(kind.id) + (formulas ? ", sheet" : ", plain") +
                                 ", code " + std::to_string(code) + "." + std::to_string(places) + ": " + before;
        Enter(g);
        PressKeys("F2 Enter");
        if (Held(g) != before) RC_FAIL(what + " became " + Held(g) + " by F2 and Enter");
        Enter(g);
        // the text the first key opens (a cell not yet edited may show its
        // number with more places) and the text the rest of the keys make
        const std::string change(kind.change), first = change.substr(0, change.find(' '));
        CString opened, typed;
        PressKeys(first);
        g->GetCurrentCellControl()->GetCurrentText(opened);
        PressKeys(change.substr(first.size()));
        g->GetCurrentCellControl()->GetCurrentText(typed);
        RC_ASSERT(typed != opened);  // the keys changed the text
        PressKeys(kind.back);
        if (Held(g) != before) RC_FAIL(what + " became " + Held(g) + " by " + kind.change + " " + kind.back);
        Enter(g);
        g->OnReplaceAll("\xE2\x98\x83", "x", FALSE);  // a snowman no cell shows
        if (Held(g) != before) RC_FAIL(what + " became " + Held(g) + " by a Replace All that found nothing");
        // one field of a date the cell shows
        if (kind.holds != Holds::Number || !GXIsDateTimeFormat(CGXStyle().SetFormat(code))) return;
        const int field = *rc::gen::inRange(0, 6), delta = *rc::gen::elementOf(std::vector<int>({-1, 1, 2}));
        double changed = 0;
        const std::string old = Shown(number, code, places);
        CString shown;  // the cell shows the number in its format (not an item of a list)
        g->GetRegisteredControl(kind.id)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
        if (old != (const char*)shown) return;
        // a time of day alone shows no date at all: a date written into its
        // text is the date written, not one in the old value's century
        if (code == 18 && number >= 0 && number < 1) return;
        if (!WithField(number, field, delta, changed) || Shown(changed, code, places) == old) return;
        std::string find, replace;
        Difference(old, Shown(changed, code, places), find, replace);
        Enter(g);
        g->OnReplaceAll(find.c_str(), replace.c_str(), TRUE);
        const std::string got = Held(g);
        PutNumber(g, changed);
        const std::string want = Held(g);
        if (got != want)
          RC_FAIL(what + ", \"" + old + "\" with \"" + find + "\" replaced by \"" + replace + "\": " + got + ", not " +
                  want);
      },
      false, {"seed=11798099356990625815 max_success=600", "seed=9414322266952395465 max_success=200"});
}

}  // namespace
