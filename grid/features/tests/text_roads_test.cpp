// Every road a text takes into the platform's text controls and into every
// cell type the grid registers, with characters of 2, 3 and 4 bytes, line
// breaks and "&": typed byte by byte (one WM_CHAR per byte, as both backends
// deliver them) and whole (the bytes queued before the first is handled, as
// an input method commits them), pasted, cut to a maximum length, edited in
// a value with a line break, undone and redone, stored and read back.  No
// road may split a character or drop a part of the text.
#include "fixture.h"

#include <grid/datetime_cell.h>
#include <grid/gxbitmap.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxcurrency.h>
#include <grid/gxeditvar.h>
#include <grid/gxformula.h>
#include <grid/gxformulasheet.h>
#include <grid/gxlistbox.h>
#include <grid/gxmask.h>
#include <grid/gxnumfmt.h>
#include <grid/gxradio.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/cnumber.h>
#include <platform/richedit.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

namespace off = quilex::offscreen;

// "ü" and "é" are 2 bytes, "€" and "中" 3, "𝄞" 4.
#define U_UML "\xC3\xBC"
#define E_ACUTE "\xC3\xA9"
#define EURO "\xE2\x82\xAC"
#define ZHONG "\xE4\xB8\xAD"
#define WEN "\xE6\x96\x87"
#define CLEF "\xF0\x9D\x84\x9E"

const std::string kTyped = U_UML "ber" E_ACUTE EURO "5" ZHONG WEN CLEF;
const std::string kTwoLines = "first line\r\nsecond line";
const std::string kTooLong = "ab" EURO EURO;  // against a maximum length of 3

bool Whole(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// What a cell type takes.
enum class Takes {
  Text,    // any text, typed or pasted
  Item,    // an item of its choice list, found by the typed start
  Pasted,  // no typing; a pasted text is stored
  None,    // no text: it draws or checks a value
};

// How a cell of the kind stores the item "école" (item 1 of kItems).
enum class Stores { Text, Index0, Index1 };

const char* const kItems = U_UML "ber\n" E_ACUTE "cole\n" EURO "5\n" ZHONG WEN "\nR&D";

struct CellKind {
  WORD id;
  Takes takes;
  Stores stores = Stores::Text;
  bool header = false;  // its choice list starts with a line of column titles
};

// Every control id the grid registers has a row: a new cell type fails the
// test until it is given one.
const CellKind kCells[] = {
    {GX_IDS_CTRL_EDIT, Takes::Text},
    {GX_IDS_CTRL_PASSWORD, Takes::Text},
    {GX_IDS_CTRL_SCROLLEDIT, Takes::Text},
    {GX_IDS_CTRL_HOTSPOT, Takes::Text},
    {GX_IDS_CTRL_SPINEDIT, Takes::Text},
    {GX_IDS_CTRL_COMBOBOX, Takes::Text},
    {GX_IDS_CTRL_CBS_DROPDOWN, Takes::Text},
    {GX_IDS_CTRL_MASKEDIT, Takes::Text},
    {GX_IDS_CTRL_RICHEDIT, Takes::Text},
    {GX_IDS_CTRL_TEXTFIT, Takes::Item},
    {GX_IDS_CTRL_CBS_DROPDOWNLIST, Takes::Item},
    {GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, Takes::Item, Stores::Index0},
    {GX_IDS_CTRL_ONEBASED_EX, Takes::Item, Stores::Index1},
    {GX_IDS_CTRL_TABBED_COMBOBOX, Takes::Item, Stores::Text, true},
    {GX_IDS_CTRL_CBS_TABBED_DROPDOWN, Takes::Item, Stores::Text, true},
    {GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST, Takes::Item, Stores::Text, true},
    {GX_IDS_CTRL_LISTBOX, Takes::Item},
    {GX_IDS_CTRL_STATIC, Takes::Pasted},
    {GX_IDS_CTRL_HEADER, Takes::Pasted},
    {GX_IDS_CTRL_ZEROBASED, Takes::None},  // the index typed as a number
    {GX_IDS_CTRL_ONEBASED, Takes::None},
    {GX_IDS_CTRL_CHECKLIST_COMBOBOX, Takes::None},
    {GX_IDS_CTRL_PUSHBTN, Takes::None},
    {GX_IDS_CTRL_CHECKBOX, Takes::None},
    {GX_IDS_CTRL_CHECKBOX3D, Takes::None},
    {GX_IDS_CTRL_CHECKBOX_EX, Takes::None},
    {GX_IDS_CTRL_CHECKBOX3D_EX, Takes::None},
    {GX_IDS_CTRL_RADIOBTN, Takes::None},
    {GX_IDS_CTRL_RADIOBTN3D, Takes::None},
    {GX_IDS_CTRL_RADIOBTNEX, Takes::None},
    {GX_IDS_CTRL_RADIOBTN3DEX, Takes::None},
    {GX_IDS_CTRL_PROGRESS, Takes::None},
    {GX_IDS_CTRL_BITMAP, Takes::None},
    {GX_IDS_CTRL_CURRENCY, Takes::None},  // an amount
    {GX_IDS_CTRL_DATETIME, Takes::None},  // a date
    {GX_IDS_CTRL_DATETIMENOCAL, Takes::None},
    {GX_IDS_CTRL_BROWSEARROWHEADER, Takes::None},  // never made
};

class TextRoads : public FeatureTest {
 protected:
  // Cell (1,1) of the kind, holding `value`, current and not active, in a
  // fresh grid with the focus.
  void MakeCell(const CellKind& k, const std::string& value, int maxLength = 0) {
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
    CGXGridWnd* g = MakeGrid(6, 3, 420, 200);
    g->SetColWidth(1, 1, 260);
    g->SetRowHeight(1, 1, 24);
    CGXStyle s;
    s.SetControlId(k.id);
    s.SetChoiceList(k.header ? CString("Name\n") + kItems : CString(kItems));
    if (maxLength) s.SetMaxLength((WORD)maxLength);
    s.SetValue(value.c_str());
    g->SetStyleRange(CGXCellRange(1, 1), &s);
    g->SetFocus();
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    off::Pump();
  }
  // What the cell holds, as the user reads it back: the stored value (the
  // plain text of a rich-text value).
  std::string Stored(const CellKind& k) {
    const CString v = m_grid->GetValueRowCol(1, 1);
    if (k.id != GX_IDS_CTRL_RICHEDIT) return (const char*)v;
    CString plain;
    m_grid->GetRegisteredControl(k.id)->GetControlText(plain, 1, 1, v, m_grid->LookupStyleRowCol(1, 1));
    return (const char*)plain;
  }
  // The text the cell's editor holds now.
  std::string Editing() {
    CString s;
    if (CGXControl* c = m_grid->GetCurrentCellControl()) c->GetCurrentText(s);
    return (const char*)s;
  }
  std::string ItemValue(const CellKind& k, int index, const char* text) {
    return k.stores == Stores::Index0   ? std::to_string(index)
           : k.stores == Stores::Index1 ? std::to_string(index + 1)
                                        : std::string(text);
  }

  // A platform control as a child of the test's frame.
  HWND MakeWindow(const char* cls, DWORD style, int limit = 0) {
    if (window_) ::DestroyWindow(window_);
    quilex::controls::RegisterClasses();
    MakeGrid(2, 2, 300, 140);  // the grid is only the frame here
    m_grid->ShowWindow(SW_HIDE);
    window_ = ::CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 4, 4, 260, 100, m_frame->m_hWnd, (HMENU)7,
                               nullptr, nullptr);
    if (limit) {
      const UINT msg = strcmp(cls, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT;
      ::SendMessage(window_, msg == EM_LIMITTEXT && strcmp(cls, RICHEDIT_CLASS) == 0 ? EM_EXLIMITTEXT : msg,
                    msg == CB_LIMITTEXT || strcmp(cls, RICHEDIT_CLASS) != 0 ? (WPARAM)limit : 0, limit);
    }
    HWND focus = window_;
    if (HWND child = ::GetWindow(window_, GW_CHILD)) focus = child;  // a combo box's edit
    ::SetFocus(focus);
    off::Pump();
    return window_;
  }
  std::string WindowText(int size = 256) const {
    std::string buf((size_t)size, '\0');
    const int n = ::GetWindowText(window_, buf.data(), size);
    buf.resize((size_t)std::max(n, 0));
    return buf;
  }
  void TearDown() override {
    if (window_) ::DestroyWindow(window_);
    FeatureTest::TearDown();
  }
  HWND window_ = nullptr;
};

TEST_F(TextRoads, EveryRegisteredCellTypeHasItsRow) {
  MakeGrid(2, 2);
  const std::vector<WORD> ids = RegisteredControls();
  ASSERT_GT(ids.size(), 30u);
  for (WORD id : ids) {
    bool known = false;
    for (const CellKind& k : kCells) known |= k.id == id;
    EXPECT_TRUE(known) << "cell type " << id << " has no row in the table";
  }
}

// Cells that take any text.
TEST_F(TextRoads, CellsThatTakeTextKeepEveryCharacterOnEveryRoad) {
  for (const CellKind& k : kCells) {
    if (k.takes != Takes::Text) continue;
    SCOPED_TRACE(::testing::Message() << "cell type " << k.id);
    const bool chars = k.id == GX_IDS_CTRL_MASKEDIT;  // the free text's length counts characters
    struct Road {
      const char* name;
      const char* value;  // the cell's value before
      int maxLength;
      std::string keys;
      std::string stored;
      std::string clipboard = kTooLong;
    };
    const Road roads[] = {
        {"typed byte by byte", "old", 0, "'" + kTyped + "' Tab", kTyped},
        {"typed whole", "old", 0, "\"" + kTyped + "\" Tab", kTyped},
        {"typed against the maximum length", "", 7, "'x" EURO EURO EURO "' Tab",
         chars ? "x" EURO EURO EURO : "x" EURO EURO},
        {"pasted against the maximum length", "old", 3, "Ctrl+V Tab", chars ? "ab" EURO : "ab"},
        {"pasted while editing", "x", 0, "End Ctrl+V Tab", "x" + kTooLong},
        {"edited in a value with a line break", kTwoLines.c_str(), 0, "End 'Z' Tab", kTwoLines + "Z"},
        {"an ampersand typed", "old", 0, "'R&D' Tab", "R&D"},
        // a copied line comes without the break that ends it; a cell keeps
        // the other lines of a text, as it keeps a value of several lines
        {"a pasted line that ends with \\r\\n", "x", 0, "End Ctrl+V Tab", "xMessung 1", "Messung 1\r\n"},
        {"a pasted line that ends with \\n", "x", 0, "End Ctrl+V Tab", "x12.5", "12.5\n"},
        {"a pasted line that ends with \\r", "x", 0, "End Ctrl+V Tab", "x" + kTyped, kTyped + "\r"},
        // (the windowed combo edits in a window of one line, which takes a
        // text up to its first break)
        {"a pasted text of several lines", "x", 0, "End Ctrl+V Tab",
         k.id == GX_IDS_CTRL_CBS_DROPDOWN ? "xfirst line" : "x" + kTwoLines, kTwoLines + "\r\n"},
        {"a pasted line into an empty cell", "", 0, "F2 Ctrl+V Tab", "12.5", "12.5\r\n"},
    };
    for (const Road& r : roads) {
      SCOPED_TRACE(r.name);
      MakeCell(k, r.value, r.maxLength);
      quilex::controls::ClipboardSetText(r.clipboard);
      PressKeys(r.keys);
      EXPECT_EQ(Stored(k), r.stored);
    }
    // put into the cell from outside the editor (the grid's paste of cells)
    MakeCell(k, "old", 3);
    m_grid->SetControlTextRowCol(1, 1, kTooLong.c_str());
    EXPECT_EQ(Stored(k), chars ? "ab" EURO : "ab") << "set as the control's text";
    MakeCell(k, "old", 3);
    m_grid->SetControlTextRowCol(1, 1, "ab\r\ncd");
    EXPECT_EQ(Stored(k), "ab") << "a line break is one character to a maximum length";
    // undone and redone; an editor's own undo leaves no broken character
    MakeCell(k, "old");
    PressKeys("'" + kTyped + "' Tab");
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Stored(k), "old") << "undone";
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(Stored(k), kTyped) << "redone";
    MakeCell(k, "old");
    PressKeys("'" U_UML "x' Ctrl+Z");
    EXPECT_TRUE(Whole(Editing())) << Editing();
    PressKeys("Tab");
    EXPECT_TRUE(Whole(Stored(k))) << Stored(k);
  }
}

// Cells that take an item of their list by its first characters.
TEST_F(TextRoads, CellsThatTakeAnItemFindItByWholeCharacters) {
  for (const CellKind& k : kCells) {
    if (k.takes != Takes::Item) continue;
    SCOPED_TRACE(::testing::Message() << "cell type " << k.id);
    const std::string start = ItemValue(k, 0, U_UML "ber");
    // (whole, the "Z" after it is refused as typed)
    for (const char* keys : {"'" E_ACUTE "' Tab", "\"" E_ACUTE "\" Tab", "\"" E_ACUTE "Z\" Tab"}) {
      SCOPED_TRACE(keys);
      MakeCell(k, start);
      PressKeys(keys);
      EXPECT_EQ(Stored(k), ItemValue(k, 1, E_ACUTE "cole"));
    }
    MakeCell(k, start);
    PressKeys("'" ZHONG "' Tab");
    EXPECT_EQ(Stored(k), ItemValue(k, 3, ZHONG WEN));
    // a key that finds no item is refused: the cell stays unmodified and
    // keeps a value that is no item of its list (an old code)
    const std::string old = k.stores == Stores::Text ? "old code" : "9";
    for (const char* keys : {"'Z' Tab", "End 'Z' Tab", "F2 'Z' Tab"}) {
      SCOPED_TRACE(keys);
      MakeCell(k, old);
      PressKeys(keys);
      EXPECT_EQ(Stored(k), old);
    }
    MakeCell(k, start);
    PressKeys("'R' Tab");
    EXPECT_EQ(Stored(k), ItemValue(k, 4, "R&D")) << "an item with an ampersand";
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Stored(k), start) << "undone";
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(Stored(k), ItemValue(k, 4, "R&D")) << "redone";
  }
}

// Every cell reads back what was stored, and shows only whole characters of it.
TEST_F(TextRoads, EveryCellReadsBackWhatWasStored) {
  const std::string value = "R&D " + kTyped + "\r\n" + kTyped;
  for (const CellKind& k : kCells) {
    SCOPED_TRACE(::testing::Message() << "cell type " << k.id);
    MakeCell(k, value);
    EXPECT_EQ(std::string(m_grid->GetValueRowCol(1, 1)), value);
    if (CGXControl* c = m_grid->GetRegisteredControl(k.id)) {
      CString shown;
      c->GetControlText(shown, 1, 1, nullptr, m_grid->LookupStyleRowCol(1, 1));
      EXPECT_TRUE(Whole((const char*)shown)) << (const char*)shown;
    }
    if (k.takes != Takes::Pasted) continue;
    m_grid->SetControlTextRowCol(1, 1, kTooLong.c_str());
    EXPECT_EQ(Stored(k), kTooLong);
    m_grid->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(3));
    m_grid->SetControlTextRowCol(1, 1, kTooLong.c_str());
    EXPECT_EQ(Stored(k), "ab") << "cut to the maximum length";
    m_grid->SetControlTextRowCol(1, 1, "ab\r\ncd");
    EXPECT_EQ(Stored(k), "ab") << "a line break is one character to a maximum length";
  }
}

// The platform's text controls, on the same roads.
TEST_F(TextRoads, PlatformTextControlsKeepEveryCharacterOnEveryRoad) {
  enum Lines { One, Several, Paragraphs };  // a rich edit's break ends a paragraph, "\r\n"
  struct Control {
    const char* cls;
    DWORD style;
    Lines lines;
  };
  const Control controls[] = {
      {"Edit", ES_AUTOHSCROLL, One},
      {"Edit", ES_AUTOHSCROLL | ES_NUMBER, One},
      {"Edit", ES_MULTILINE | ES_AUTOVSCROLL, Several},
      {RICHEDIT_CLASS, ES_AUTOHSCROLL, Paragraphs},
      {"ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, One},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(::testing::Message() << c.cls << " " << std::hex << c.style);
    struct Road {
      const char* name;
      int limit;
      std::string keys;
      std::string text;
    };
    const Road roads[] = {
        {"typed byte by byte", 0, "'" + kTyped + "'", kTyped},
        {"typed whole", 0, "\"" + kTyped + "\"", kTyped},
        {"pasted against the limit", 3, "Ctrl+V", "ab"},
        {"typed against the limit", 7, "'x" EURO EURO EURO "'", "x" EURO EURO},
        {"an ampersand", 0, "'R&D'", "R&D"},
        {"undone and redone", 0, "'" + kTyped + "' Ctrl+Z Ctrl+Z", kTyped},
    };
    const bool digits = (c.style & ES_NUMBER) != 0;
    for (const Road& r : roads) {
      if (digits) break;  // the digits field's own roads are below
      SCOPED_TRACE(r.name);
      MakeWindow(c.cls, c.style, r.limit);
      quilex::controls::ClipboardSetText(kTooLong);
      PressKeys(r.keys);
      EXPECT_EQ(WindowText(), r.text);
    }
    // a pasted line that ends with a line break: a field of one line takes
    // it without the break, and a text of several lines up to its first one
    const std::string line = digits ? "12" : "Messung 1";
    for (const char* brk : {"\r\n", "\n", "\r"}) {
      for (const std::string& pasted : {line + brk, line + brk + "second" + brk}) {
        SCOPED_TRACE(::testing::Message() << "pasted " << ::testing::PrintToString(pasted));
        MakeWindow(c.cls, c.style);
        quilex::controls::ClipboardSetText(pasted);
        PressKeys("Ctrl+V");
        EXPECT_EQ(WindowText(), c.lines == One         ? line
                                : c.lines == Several   ? pasted
                                : pasted == line + brk ? line + "\r\n"
                                                       : line + "\r\nsecond\r\n");
      }
    }
    // a text with a line break the program sets or puts in place of the
    // selection is kept whole and read back whole
    MakeWindow(c.cls, c.style);
    ::SetWindowText(window_, kTwoLines.c_str());
    EXPECT_EQ(WindowText(), kTwoLines);
    MakeWindow(c.cls, c.style);
    ::SendMessage(::GetFocus(), EM_REPLACESEL, TRUE, (LPARAM)kTwoLines.c_str());
    EXPECT_EQ(WindowText(), kTwoLines) << "put in place of the selection";
    ::SetWindowText(window_, kTooLong.c_str());
    EXPECT_EQ(WindowText(5), "ab") << "read into a short buffer";
  }
}

// A number as a user or another program writes it: whole, with decimals
// (trailing zeros too), with an exponent, negative; at most 9 digits.
struct WrittenNumber {
  double value;
  std::string c;     // in C notation
  std::string user;  // as the desktop's language writes it
};

WrittenNumber RandomNumber(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string digits = std::to_string(pick(0, 999999999) >> pick(0, 24));
  std::string c;
  switch (pick(0, 3)) {
    case 0: c = digits; break;  // whole
    case 1: {                   // with decimals, trailing zeros kept
      const size_t places = (size_t)pick(1, 6);
      if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
      c = digits.insert(digits.size() - places, ".");
      break;
    }
    case 2:  // with an exponent
      c = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + (pick(0, 1) ? "e" : "E") +
          std::to_string(pick(-20, 20));
      break;
    default: c = quilex::CFormat("%.15g", quilex::CStrtod(digits.c_str(), nullptr) / 1000.0); break;  // shortest
  }
  if (pick(0, 3) == 0 && quilex::CStrtod(c.c_str(), nullptr) != 0) c.insert(0, "-");
  const double v = quilex::CStrtod(c.c_str(), nullptr);
  return {v, c, std::string(GXUserNotation(c.c_str()))};
}

// The cells that take a free text store a typed number of any notation as
// a number on a formula sheet; the cells of states, indexes and items (and
// the mask's input) store their own values, so a number's own text.
bool TakesFreeText(const CellKind& k) {
  return (k.takes == Takes::Text || k.takes == Takes::Pasted) && k.id != GX_IDS_CTRL_MASKEDIT &&
         k.id != GX_IDS_CTRL_RICHEDIT;
}

// On a formula sheet every cell type stores a number put into it as that
// number, on every road: put in by the program (the grid's paste of
// cells), pasted onto the current cell, pasted into its editor, made by
// Replace All.  (A rich-text cell stores a document, never a number.)
TEST_F(TextRoads, AFormulaSheetStoresANumberPutIntoAnyCellAsANumber) {
  std::mt19937 rng(86);
  constexpr DWORD kRows = 4;  // a number on each road, a fresh one for every cell type
  for (const CellKind& k : kCells) {
    if (k.id == GX_IDS_CTRL_RICHEDIT) continue;
    SCOPED_TRACE(::testing::Message() << "cell type " << k.id);
    const bool free = TakesFreeText(k);
    CGXGridWnd* g = MakeGrid(kRows, 2, 420, 300);
    auto* sheet = new CGXFormulaSheet;
    g->GetParam()->SetData(sheet, TRUE);
    g->SetRowCount(kRows, 0);
    g->SetColCount(2, 0);
    CGXStyle style;
    style.SetControlId(k.id).SetChoiceList(k.header ? CString("Name\n") + kItems : CString(kItems));
    g->SetStyleRange(CGXCellRange(1, 1, kRows, 1), &style);
    g->SetFocus();
    for (DWORD r = 1; r <= kRows; ++r) {
      const WrittenNumber n = RandomNumber(rng);
      // the free-text cells take any notation; the others store their own
      // values, states and indexes: a whole number (written alike in every
      // language)
      const double value = free ? n.value : std::trunc(std::fmod(n.value, 1e9));
      const std::string own = GXNumberText(value), text = free ? n.user : own;
      int road = (int)(r % 4);
      if (road == 2 && k.takes != Takes::Text) road = 3;  // no editor to paste into
      // Replace All: the cell holds the number with a digit changed (into a
      // digit its text lacks, no leading zero), which Replace All changes
      // back in the text the cell shows
      const char from = own[own.find_first_of("0123456789")];
      char to = '1';
      while (own.find(to) != std::string::npos) ++to;
      double want = value;
      if (road == 3 && to <= '9') {
        std::string before = own;
        std::replace(before.begin(), before.end(), from, to);
        g->SetStyleRange(CGXCellRange(r, 1), &CGXStyle().SetValue(before.c_str()).SetValueType(CGXStyle::valueNumber));
        CString shown;
        g->GetControl(r, 1)->GetControlText(shown, r, 1, nullptr, g->LookupStyleRowCol(r, 1));
        std::string after(shown);
        std::replace(after.begin(), after.end(), to, from);
        char* end = nullptr;
        const double back = quilex::CStrtod(after.c_str(), &end);
        if (after.empty() || *end) road = 0;  // not shown as a number (a password's stars)
        else want = back;
      } else if (road == 3) {
        road = 0;
      }
      SCOPED_TRACE(::testing::Message() << "road " << road << ", " << text);
      ASSERT_TRUE(g->SetCurrentCell(r, 1));
      quilex::controls::ClipboardSetText(text + "\r\n");
      if (road == 0) g->SetControlTextRowCol(r, 1, text.c_str(), GX_UPDATENOW, nullptr);
      if (road == 1) PressKeys("Ctrl+V Tab");
      if (road == 2) PressKeys("F2 Ctrl+V Tab");
      if (road == 3) g->OnReplaceAll(std::string(1, to).c_str(), std::string(1, from).c_str(), TRUE);
      CString expression;
      sheet->GetExpressionRowCol(r, 1, expression);
      double stored = 0;
      sheet->GetNumberRowCol(r, 1, &stored);
      const bool number = !expression.IsEmpty() && expression[0] != '\'' && expression[0] != '=';
      if (free) {
        EXPECT_TRUE(number) << (const char*)expression;
        EXPECT_EQ(stored, want) << (const char*)expression;
      } else if (!expression.IsEmpty() && expression[0] == '\'') {
        // whatever the cell made of it, it is no number kept as a text
        const std::string kept = (const char*)expression + 1;
        EXPECT_NE(kept, GXNumberText(quilex::CStrtod(kept.c_str(), nullptr))) << "a number stored as a text";
      }
    }
  }
}

// An amount cell on a formula sheet reads a number put into it from
// outside (by the program, the grid's paste of cells, Replace All) as the
// amount it writes on this desktop, however the user writes it: as the
// cell shows amounts, in the language's notation, with the currency symbol
// before or after, with an exponent; a text that writes no amount here is
// refused and the cell keeps its amount, never taken for another one.
TEST_F(TextRoads, AnAmountCellReadsANumberPutIntoItAsThatAmountOrRefusesIt) {
  constexpr DWORD kRows = 40;
  CGXGridWnd* g = MakeGrid(kRows, 2, 420, 300);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(kRows, 0);
  g->SetColCount(2, 0);
  g->SetStyleRange(CGXCellRange(1, 1, kRows, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_CURRENCY));
  g->SetFocus();
  const CGXBCurrencyFormat f(TRUE);
  const std::string symbol = (const char*)f.m_strCurrencySymbol;
  const int decimals = f.m_nDecimals;
  const bool comma = std::string(GXNumberSeparators().decimal) != ".";
  // put into a cell holding 7; the cell's number after it
  auto put = [&](DWORD r, const std::string& text, double& stored) {
    g->SetValueRangeLong(CGXCellRange(r, 1), 7);
    const BOOL ok = g->SetControlTextRowCol(r, 1, text.c_str(), GX_UPDATENOW, nullptr);
    sheet->GetNumberRowCol(r, 1, &stored);
    return ok;
  };
  std::mt19937 rng(4711);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (DWORD r = 1; r <= kRows; ++r) {
    const double magnitude = std::ldexp((double)pick(0, 999999999), -pick(0, 20));
    const std::string c = quilex::CFormat("%.*f", decimals, magnitude);
    const double amount = quilex::CStrtod(c.c_str(), nullptr) * (pick(0, 3) == 0 ? -1 : 1);
    std::string text;
    switch (pick(0, 3)) {
      case 0: {  // as the cell shows it
        CString shown;
        f.FormatValue(std::fabs(amount), shown, amount < 0);
        text = (const char*)shown;
        break;
      }
      case 1: text = (const char*)GXUserNotation(quilex::CFormat("%.*f", decimals, amount).c_str()); break;
      case 2:
        text = (const char*)GXUserNotation(quilex::CFormat("%.*f", decimals, amount).c_str());
        text = pick(0, 1) ? symbol + text : text + " " + symbol;
        break;
      default: text = (const char*)GXUserNotation(quilex::CFormat("%.10e", amount).c_str()); break;
    }
    SCOPED_TRACE(text);
    double stored = 0;
    EXPECT_TRUE(put(r, text, stored));
    EXPECT_EQ(stored, amount);
  }
  // texts that write no amount on this desktop, or another one
  const std::string other = comma ? "." : ",";
  std::vector<std::string> foreign = {"1" + other + "5",
                                      "12" + symbol + "5",
                                      "$" + symbol + "3",
                                      "12\u00A03",
                                      "4'56",
                                      "( 12" + other + "5)",
                                      "(  1" + other + "5 " + symbol + ")"};
  if (symbol != "$") foreign.push_back("$12");
  for (const std::string& text : foreign) {
    double stored = 0;
    EXPECT_FALSE(put(1, text, stored)) << text;
    CString expression;
    sheet->GetExpressionRowCol(1, 1, expression);
    EXPECT_EQ(stored, 7.0) << text << " " << (const char*)expression;
  }
}

// The text an amount cell shows, put into a cell of the same format (a
// copy of cells pasted), is that amount again, whatever the format: its
// sign patterns, fill and fixed width, decimals, symbol and separators,
// also where these are not the user's ("1,500" one and a half with a
// decimal comma on an English desktop, "91,570" grouped with the comma a
// Peruvian one writes decimals with).
TEST_F(TextRoads, AnAmountCellTakesBackTheTextItShows) {
  constexpr DWORD kTrials = 150;
  CGXGridWnd* g = MakeGrid(2 * kTrials, 1, 420, 300);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(2 * kTrials, 0);
  g->SetColCount(1, 0);
  g->SetFocus();
  const bool comma = std::string(GXNumberSeparators().decimal) != ".";
  // the user's separators, swapped or not, and others
  const std::vector<std::string> seps = {comma ? ",." : ".,", comma ? ".," : ",.", "0,", "0.", " ,", "'.", "_,"};
  const char* fills[] = {" ", "0", "*", ".", ",", "_"};
  const char* symbols[] = {"$", "\xE2\x82\xAC", "kr.", "Fr.", "S/", "0", "e"};
  std::mt19937 rng(2718);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (DWORD t = 0; t < kTrials; ++t) {
    const DWORD from = 2 * t + 1, to = from + 1;
    const int decimals = pick(0, 4);
    CGXStyle s;
    s.SetControlId(GX_IDS_CTRL_CURRENCY);
    s.SetUserAttribute(GX_IDS_UA_CURNUMDECIMALS, std::to_string(decimals).c_str());
    s.SetUserAttribute(GX_IDS_UA_CURPOSFORMAT, std::to_string(pick(0, 3)).c_str());
    s.SetUserAttribute(GX_IDS_UA_CURNEGFORMAT, std::to_string(pick(0, 15)).c_str());
    s.SetUserAttribute(GX_IDS_UA_CURRENCYSYMBOL, symbols[pick(0, 6)]);
    if (pick(0, 3)) s.SetUserAttribute(GX_IDS_UA_CURRENCYSEP, seps[size_t(pick(0, int(seps.size()) - 1))].c_str());
    if (pick(0, 2) == 0) {
      s.SetUserAttribute(GX_IDS_UA_CURRENCYDEF,
                         (std::string(pick(0, 1) ? "1" : "0") + "1" + fills[pick(0, 5)] + "1").c_str());
      s.SetUserAttribute(GX_IDS_UA_CURNUMDIGITS, std::to_string(pick(10, 15)).c_str());
    }
    g->SetStyleRange(CGXCellRange(from, 1, to, 1), &s);
    const double magnitude = std::ldexp((double)pick(0, 999999999), -pick(0, 20));
    const double amount =
        quilex::CStrtod(quilex::CFormat("%.*f", decimals, magnitude).c_str(), nullptr) * (pick(0, 2) ? 1 : -1);
    sheet->SetNumberRowCol(from, 1, amount);
    const CString shown = g->GetCellCopyText(from, 1);
    SCOPED_TRACE((const char*)shown);
    g->SetValueRangeLong(CGXCellRange(to, 1), 7);
    EXPECT_TRUE(g->SetControlTextRowCol(to, 1, shown, GX_UPDATENOW, nullptr));
    double stored = 0;
    sheet->GetNumberRowCol(to, 1, &stored);
    EXPECT_EQ(stored, amount);
    EXPECT_EQ(g->GetCellCopyText(to, 1), shown);
  }
}

// On a formula sheet an empty text put into a cell holding a number (an
// empty cell copied from a table comes as "\r\n") empties it, or leaves
// the cell as it was where its kind takes no empty value; never 0 (an
// amount of nothing, a date of 30 December 1899).  Undo gives the number
// back.  (A rich-text cell stores an empty document.)
TEST_F(TextRoads, AnEmptyTextPutIntoAFormulaSheetsCellIsNoZero) {
  for (const CellKind& k : kCells) {
    if (k.id == GX_IDS_CTRL_RICHEDIT) continue;
    for (const char* road : {"set", "Ctrl+V Tab", "F2 Ctrl+A Ctrl+V Tab"}) {
      SCOPED_TRACE(::testing::Message() << "cell type " << k.id << ", " << road);
      CGXGridWnd* g = MakeGrid(3, 3, 420, 200);
      auto* sheet = new CGXFormulaSheet;
      g->GetParam()->SetData(sheet, TRUE);
      g->SetRowCount(3, 0);
      g->SetColCount(3, 0);
      CGXStyle style;
      style.SetControlId(k.id).SetChoiceList(kItems).SetUserAttribute(GX_IDS_UA_PROGRESS_MAX, "100");
      g->SetStyleRange(CGXCellRange(1, 1), &style);
      g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("7").SetValueType(CGXStyle::valueNumber));
      g->SetFocus();
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      off::Pump();
      auto expression = [&] {
        CString e;
        sheet->GetExpressionRowCol(1, 1, e);
        return std::string(e);
      };
      const std::string before = expression();
      quilex::controls::ClipboardSetText("\r\n");
      if (strcmp(road, "set") == 0) g->SetControlTextRowCol(1, 1, "", GX_UPDATENOW, nullptr);
      else PressKeys(road);
      const std::string after = expression();
      EXPECT_TRUE(after.empty() || after == before) << after;
      if (after == before) continue;
      PressKeys("Ctrl+Z");
      EXPECT_EQ(expression(), before) << "undone";
    }
  }
}

// Lists take a typed character whole to find their item.
TEST_F(TextRoads, PlatformListsFindAnItemByAWholeCharacter) {
  for (const char* cls : {"ListBox", "ComboBox"}) {
    SCOPED_TRACE(cls);
    for (const char* keys : {"'" E_ACUTE "'", "\"" E_ACUTE "\"", "'" ZHONG "'"}) {
      SCOPED_TRACE(keys);
      HWND w = MakeWindow(cls, strcmp(cls, "ListBox") == 0 ? LBS_NOTIFY : CBS_DROPDOWNLIST);
      const bool list = strcmp(cls, "ListBox") == 0;
      for (const char* item : {"\xC3\x84pfel", U_UML "ber", E_ACUTE "cole", ZHONG WEN})
        ::SendMessage(w, list ? LB_ADDSTRING : CB_ADDSTRING, 0, (LPARAM)item);
      ::SendMessage(w, list ? LB_SETCURSEL : CB_SETCURSEL, 0, 0);
      ::SetFocus(w);
      PressKeys(keys);
      const int want = strstr(keys, ZHONG) ? 3 : 2;
      EXPECT_EQ(::SendMessage(w, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0), want);
    }
  }
}

}  // namespace
