// Clicks through the grid window activate the current cell of each editing
// kind as the grid's activation word says: a click on the text, any click,
// a double click, an empty date cell, and the date cell's calendar button;
// the mask, currency, date-time and combo cells are active as soon as they
// are bound when the word asks for it.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxmask.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <platform/gdisurface.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/scripts.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using quilex::offscreen::Pump;

enum Where { kOnText, kBesideText };
enum Click { kSingle, kDouble };

class ClickActivationTest : public EnglishGridTest {
 protected:
  // A grid whose cell (1, 1) holds the given kind and value, left aligned,
  // with the given activation word; the cell is current and inactive.
  CGXGridWnd* Grid(WORD control, const char* value, DWORD flags) {
    CGXGridWnd* g = MakeGrid(4, 3, 420, 160);
    g->SetFocus();
    g->SetColWidth(1, 1, 200);
    CGXStyle s;
    s.SetControlId(control).SetValue(value).SetHorizontalAlignment(DT_LEFT);
    if (control == GX_IDS_CTRL_MASKEDIT) s.SetUserAttribute(GX_IDS_UA_INPUTMASK, "####");
    if (control == GX_IDS_CTRL_DATETIME)
      s.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3").SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy");
    if (IsCombo(control)) s.SetChoiceList("12\n34\n56");
    g->SetStyleRange(CGXCellRange(1, 1), &s);
    g->GetParam()->SetActivateCellFlags(flags);
    EXPECT_TRUE(g->SetCurrentCell(1, 1));
    g->UpdateWindow();
    return g;
  }
  static void ClickAt(CGXGridWnd* g, CPoint pt, Click how) {
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g->SendMessage(WM_LBUTTONUP, 0, at);
    if (how == kDouble) {
      g->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      g->SendMessage(WM_LBUTTONUP, 0, at);
    }
    Pump();
  }
  static BOOL IsCombo(WORD control) {
    return control == GX_IDS_CTRL_CBS_DROPDOWN || control == GX_IDS_CTRL_CBS_DROPDOWNLIST ||
           control == GX_IDS_CTRL_TABBED_COMBOBOX || control == GX_IDS_CTRL_CBS_TABBED_DROPDOWN ||
           control == GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST;
  }
  static CPoint PointIn(CGXGridWnd* g, Where where) {
    CRect r = g->CalcCellRectWithCovered(1, 1);
    return CPoint(where == kOnText ? r.left + 4 : r.left + r.Width() * 2 / 3, r.CenterPoint().y);
  }
};

TEST_F(ClickActivationTest, EachKindActivatesAsTheActivationWordSays) {
  struct Kind {
    const char* name;
    WORD control;
    const char* value;
  };
  const Kind kinds[] = {
      {"edit", GX_IDS_CTRL_EDIT, "12"},          {"mask", GX_IDS_CTRL_MASKEDIT, "12"},
      {"currency", GX_IDS_CTRL_CURRENCY, "12"},  {"date-time", GX_IDS_CTRL_DATETIME, "45306"},
      {"combo", GX_IDS_CTRL_CBS_DROPDOWN, "12"}, {"drop list", GX_IDS_CTRL_CBS_DROPDOWNLIST, "12"},
  };
  struct Case {
    DWORD flags;
    Where where;
    Click how;
    bool textCells;  // the edit, mask and currency cells
    bool dateCell;
    bool comboCells;  // the windowed combo boxes: any click bit, any place
  };
  const Case cases[] = {
      {0, kOnText, kSingle, false, false, false},                      // clicks do not activate
      {GX_ACTIVATE_ON_TEXT, kOnText, kSingle, true, true, true},       // a character hit
      {GX_ACTIVATE_ON_TEXT, kBesideText, kSingle, false, true, true},  // beside the text
      {GX_ACTIVATE_ON_CLICK, kBesideText, kSingle, true, true, true},  // any click
      {GX_ACTIVATE_AT_INIT, kBesideText, kSingle, true, true, true},   // any click, too
      {GX_ACTIVATE_ON_DBLCLK, kOnText, kSingle, false, false, false},  // one click is not enough
      {GX_ACTIVATE_ON_DBLCLK, kOnText, kDouble, true, true, true},     // a double click
      {GX_ACTIVATE_ON_CLICK | GX_ACTIVATE_ON_DBLCLK, kOnText, kDouble, true, true, true},
      // without its bit a double click leaves the text cells alone (the
      // date cell starts with any double click)
      {0, kOnText, kDouble, false, true, false},
  };
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      CGXGridWnd* g = Grid(k.control, k.value, c.flags);
      CGXControl* cell = g->GetControl(1, 1);
      ASSERT_NE(cell, nullptr);
      // a cell bound while the word asks for it is active at once (the
      // mask, currency, date-time and combo cells); the edit cell waits for
      // the click
      if (c.flags & GX_ACTIVATE_AT_INIT) {
        if (k.control == GX_IDS_CTRL_EDIT) {
          EXPECT_FALSE(cell->IsActive()) << k.name;
        } else {
          EXPECT_TRUE(cell->IsActive()) << k.name << ": active at Init";
          DropGrid();
          continue;
        }
      } else {
        ASSERT_FALSE(cell->IsActive()) << k.name;
      }
      ClickAt(g, PointIn(g, c.where), c.how);
      const bool expected = k.control == GX_IDS_CTRL_DATETIME ? c.dateCell
                            : IsCombo(k.control)              ? c.comboCells
                                                              : c.textCells;
      EXPECT_EQ(cell->IsActive() != FALSE, expected)
          << k.name << " flags " << c.flags << (c.where == kOnText ? " on the text" : " beside it")
          << (c.how == kDouble ? " double" : "");
      EXPECT_TRUE(g->IsCurrentCell(1, 1));
      DropGrid();
    }
  }
}

TEST_F(ClickActivationTest, CombosAreActiveWhenBoundOnlyWhenTheWordAsksForIt) {
  const WORD combos[] = {GX_IDS_CTRL_CBS_DROPDOWN, GX_IDS_CTRL_CBS_DROPDOWNLIST, GX_IDS_CTRL_TABBED_COMBOBOX,
                         GX_IDS_CTRL_CBS_TABBED_DROPDOWN, GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST};
  for (WORD id : combos) {
    for (DWORD flags : {DWORD(0), GX_ACTIVATE_ON_CLICK, GX_ACTIVATE_AT_INIT}) {
      CGXGridWnd* g = Grid(id, "34", flags);
      CGXControl* cell = g->GetControl(1, 1);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->IsActive() != FALSE, flags == GX_ACTIVATE_AT_INIT) << id << " flags " << flags;
      // the next cell bound by a move is active at once as well
      g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetControlId(id).SetChoiceList("12\n34\n56").SetValue("56"));
      EXPECT_TRUE(g->SetCurrentCell(2, 1));
      EXPECT_EQ(g->GetControl(2, 1)->IsActive() != FALSE, flags == GX_ACTIVATE_AT_INIT) << id << " moved";
      DropGrid();
    }
  }
}

// The grid's keep-editing setting: every editing kind is active as soon as
// it becomes the current cell, and again after a move.
TEST_F(ClickActivationTest, KeepEditingModeActivatesEachCellWhenItBecomesCurrent) {
  const WORD kinds[] = {GX_IDS_CTRL_EDIT,     GX_IDS_CTRL_MASKEDIT, GX_IDS_CTRL_CURRENCY,
                        GX_IDS_CTRL_RICHEDIT, GX_IDS_CTRL_COMBOBOX, GX_IDS_CTRL_DATETIME};
  for (WORD id : kinds) {
    CGXGridWnd* g = MakeGrid(4, 3, 420, 160);
    g->SetFocus();
    g->GetParam()->m_wCurrentCellSetting = GX_CURRENTCELL_KEEPEDITING;
    g->SetStyleRange(CGXCellRange(1, 1, 2, 1), CGXStyle().SetControlId(id).SetValue("12"));
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    EXPECT_TRUE(g->GetControl(1, 1)->IsActive()) << id;
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    EXPECT_TRUE(g->GetControl(2, 1)->IsActive()) << id << " after a move";
    DropGrid();
  }
}

// A rich-text cell activates with one click when the word has a click bit,
// and not without one; a double click activates it only with the
// double-click bit.
TEST_F(ClickActivationTest, ARichTextCellActivatesAsTheWordSays) {
  const struct {
    DWORD flags;
    Click how;
    bool active;
  } cases[] = {
      {0, kSingle, false}, {GX_ACTIVATE_ON_CLICK, kSingle, true},  {GX_ACTIVATE_ON_TEXT, kSingle, true},
      {0, kDouble, false}, {GX_ACTIVATE_ON_DBLCLK, kDouble, true},
  };
  for (const auto& c : cases) {
    CGXGridWnd* g = Grid(GX_IDS_CTRL_RICHEDIT, "{12}", c.flags);
    CGXControl* cell = g->GetControl(1, 1);
    ASSERT_FALSE(cell->IsActive());
    ClickAt(g, PointIn(g, kOnText), c.how);
    EXPECT_EQ(cell->IsActive() != FALSE, c.active) << "flags " << c.flags << (c.how == kDouble ? " double" : "");
    DropGrid();
  }
}

// A Ctrl-click on the current cell picks it into the selection: the
// windowed combo and rich-text cells stay inactive; a plain click after it
// activates them.
TEST_F(ClickActivationTest, ACtrlClickSelectsTheCellWithoutActivatingIt) {
  for (WORD control : {GX_IDS_CTRL_CBS_DROPDOWN, GX_IDS_CTRL_RICHEDIT}) {
    CGXGridWnd* g = Grid(control, control == GX_IDS_CTRL_RICHEDIT ? "{12}" : "12", GX_ACTIVATE_ON_CLICK);
    CGXControl* cell = g->GetControl(1, 1);
    ASSERT_FALSE(cell->IsActive()) << control;
    const LPARAM at = MAKELPARAM(PointIn(g, kOnText).x, PointIn(g, kOnText).y);
    quilex::offscreen::Key(VK_CONTROL, true);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
    g->SendMessage(WM_LBUTTONUP, MK_CONTROL, at);
    quilex::offscreen::Key(VK_CONTROL, false);
    Pump();
    EXPECT_FALSE(cell->IsActive()) << control;
    EXPECT_TRUE(g->GetParam()->m_SelRects.IsCellInList(1, 1)) << control;
    ClickAt(g, PointIn(g, kOnText), kSingle);
    EXPECT_TRUE(cell->IsActive()) << control;
    DropGrid();
  }
}

TEST_F(ClickActivationTest, AnEmptyDateCellStartsOnlyByADoubleClickAndTheCalendarOpensOnRelease) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_DATETIME, "", GX_ACTIVATE_ON_CLICK);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  ClickAt(g, PointIn(g, kOnText), kSingle);
  EXPECT_FALSE(cell->IsActive()) << "no value: a click does nothing";
  ClickAt(g, PointIn(g, kOnText), kDouble);
  EXPECT_TRUE(cell->IsActive()) << "a double click starts it";
  DropGrid();

  // the drop-down button of a dated cell: the press alone opens nothing
  g = Grid(GX_IDS_CTRL_DATETIME, "45306", GX_ACTIVATE_ON_CLICK);
  cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  CRect r = g->CalcCellRectWithCovered(1, 1);
  CPoint button(r.right - 4, r.CenterPoint().y);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
  EXPECT_EQ(cell->Editor().m_pPopupCalendar, nullptr) << "not on the press";
  EXPECT_FALSE(cell->IsActive());
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.x, button.y));
  Pump();
  EXPECT_TRUE(cell->IsActive());
  EXPECT_NE(cell->Editor().m_pPopupCalendar, nullptr) << "open after the release";
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  Pump();
}

// A click at every place of right-to-left and mixed text in an inactive edit
// cell puts the caret where the text shows it: on a character's glyph at the
// boundary on the side of the half clicked (at the left of a Hebrew or Arabic
// word its logical end, at its right its start), so Backspace and Delete take the characters shown on
// either side of the click.
TEST_F(ClickActivationTest, AClickOnRightToLeftTextPutsTheCaretWhereTheTextShowsIt) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  for (const std::string& text : {hebrew, arabic, "ab " + hebrew + " 12", "12 " + arabic + " x"}) {
    CGXGridWnd* g = Grid(GX_IDS_CTRL_EDIT, text.c_str(), GX_ACTIVATE_ON_TEXT);
    CGXControl* cell = g->GetControl(1, 1);
    const CGXStyle& style = g->LookupStyleRowCol(1, 1);
    const CRect r = cell->GetCellRect(1, 1);
    // where the text shows its boundaries
    std::vector<int> caret(text.size() + 1), other(text.size() + 1), lead(text.size() + 1), trail(text.size() + 1);
    {
      CClientDC dc(g);
      CFont* old = cell->SelectStyleFont(&dc, style, nullptr);
      quilex::GetTextCaretEdges(dc.m_hDC, text.c_str(), (int)text.size(), caret.data(), other.data(), lead.data(),
                                trail.data());
      if (old) dc.SelectObject(old);
    }
    const int width = *std::max_element(caret.begin(), caret.end());
    std::vector<size_t> bounds;
    for (size_t b = 0; b <= text.size(); ++b)
      if (b == text.size() || ((unsigned char)text[b] & 0xC0) != 0x80) bounds.push_back(b);
    // the boundary a click at x lands on, by the text layer's rule
    auto landing = [&](int x) {
      return (size_t)quilex::TextPosAtX(text.data(), (int)text.size(), caret.data(), other.data(), lead.data(),
                                        trail.data(), x);
    };
    for (size_t p : bounds) {
      const int x = std::clamp(caret[p], 1, width - 1);  // on the text
      const size_t at = landing(x);
      const auto it = std::find(bounds.begin(), bounds.end(), at);
      const size_t before = it == bounds.begin() ? at : *(it - 1), after = at == text.size() ? at : *(it + 1);
      for (UINT key : {VK_BACK, VK_DELETE}) {
        SCOPED_TRACE(text + " at x " + std::to_string(x) + (key == VK_BACK ? ", Backspace" : ", Delete"));
        if (cell->IsActive()) {
          g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);  // the stored text again
          Pump();
        }
        ASSERT_FALSE(cell->IsActive());
        ClickAt(g, CPoint(r.left + x, r.CenterPoint().y), kSingle);
        ASSERT_TRUE(cell->IsActive());
        int s = -1, e = -1;
        static_cast<CGXEditControl*>(cell)->GetEditWnd()->GetSel(s, e);
        EXPECT_EQ(s, (int)at);
        EXPECT_EQ(e, (int)at);
        quilex::offscreen::Press(key);
        CString now;
        cell->GetCurrentText(now);
        EXPECT_EQ(std::string(now),
                  key == VK_BACK ? text.substr(0, before) + text.substr(at) : text.substr(0, at) + text.substr(after));
      }
    }
    DropGrid();
  }
}

// A cell with the right-to-left reading attribute shows "abc!" as "!abc",
// each line read from the right: a click lands where that shows the text
// (at the left end after the "!", at the right end after the "c"), on one
// line and on the later line of a wrapped cell; "0" reads from the left.
TEST_F(ClickActivationTest, AClickOnACellReadFromTheRightLandsWhereItShowsTheText) {
  struct Case {
    const char* value;
    BOOL wrap;
    const char* rtl;
    int line;                   // the line clicked
    int atLeftEnd, atRightEnd;  // where a click at either end of its text lands
  } cases[] = {
      {"abc!", FALSE, "1", 0, 4, 3},
      {"abc!", FALSE, "0", 0, 0, 4},
      {"abc! de!", TRUE, "1", 1, 8, 7},
      {"abc! de!", TRUE, "0", 1, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.wrap ? ", wrapped" : "") + ", reading " + c.rtl);
    CGXGridWnd* g = Grid(GX_IDS_CTRL_EDIT, c.value, GX_ACTIVATE_ON_CLICK);
    g->SetColWidth(1, 1, 40);
    g->SetRowHeight(1, 1, 60);
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(c.wrap).SetUserAttribute(GX_IDS_UA_RTLREADING, c.rtl));
    g->UpdateWindow();
    CGXControl* cell = g->GetControl(1, 1);
    const CRect r = cell->GetCellRect(1, 1);
    // the width of the clicked line and where the lines stand
    int width = 0, step = 1;
    {
      CClientDC dc(g);
      CFont* old = cell->SelectStyleFont(&dc, g->LookupStyleRowCol(1, 1), nullptr);
      width = dc.GetTextExtent(c.wrap ? (c.line ? "de!" : "abc!") : c.value).cx;
      step = CGXDrawingAndFormatting::GetLineStep(&dc);
      if (old) dc.SelectObject(old);
    }
    const int y = r.top + c.line * step + step / 2;
    for (const auto& [x, want] : {std::pair{r.left + 1, c.atLeftEnd}, std::pair{r.left + width - 1, c.atRightEnd}}) {
      if (cell->IsActive()) {
        g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        Pump();
      }
      ClickAt(g, CPoint(x, y), kSingle);
      ASSERT_TRUE(cell->IsActive());
      int s = -1, e = -1;
      static_cast<CGXEditControl*>(cell)->GetEditWnd()->GetSel(s, e);
      EXPECT_EQ(e, want) << "a click at x " << x - r.left;
      EXPECT_EQ(s, e);
    }
    DropGrid();
  }
}

// A wrapped cell, the current one and inactive, with the text and the
// activation on any click; where it draws its lines.
struct WrappedCell {
  CGXGridWnd* grid;
  CGXControl* cell;
  CRect rect;
  int step = 1;
  std::vector<int> starts, lengths;
  // where the layout of line k shows its boundaries
  struct Edges {
    std::vector<int> caret, other, lead, trail;
  };
  Edges EdgesOf(const std::string& t, size_t k) const {
    const size_t n = (size_t)lengths[k];
    Edges e;
    for (auto* v : {&e.caret, &e.other, &e.lead, &e.trail}) v->assign(n + 1, 0);
    CClientDC dc(grid);
    CFont* old = cell->SelectStyleFont(&dc, grid->LookupStyleRowCol(1, 1), nullptr);
    quilex::GetTextCaretEdges(dc.m_hDC, t.data() + starts[k], (int)n, e.caret.data(), e.other.data(), e.lead.data(),
                              e.trail.data());
    if (old) dc.SelectObject(old);
    return e;
  }
};

class WrappedCellClickTest : public ClickActivationTest {
 protected:
  WrappedCell Wrapped(const std::string& text, int width) {
    WrappedCell w;
    w.grid = Grid(GX_IDS_CTRL_EDIT, text.c_str(), GX_ACTIVATE_ON_CLICK);
    w.grid->SetColWidth(1, 1, width);
    w.grid->SetRowHeight(1, 1, 150);
    w.grid->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(TRUE));
    EXPECT_TRUE(w.grid->SetCurrentCell(1, 1));
    w.grid->UpdateWindow();
    w.cell = w.grid->GetControl(1, 1);
    w.rect = w.cell->GetCellRect(1, 1);
    CClientDC dc(w.grid);
    CFont* old = w.cell->SelectStyleFont(&dc, w.grid->LookupStyleRowCol(1, 1), nullptr);
    int starts[CGXDrawingAndFormatting::GX_MAXLINES], lengths[CGXDrawingAndFormatting::GX_MAXLINES];
    CRect r = w.rect;
    const int n = GXGetDrawingAndFormatting()->BreakTextLines(&dc, text.c_str(), (int)text.size(), r, DT_WORDBREAK,
                                                              starts, lengths, CGXDrawingAndFormatting::GX_MAXLINES);
    w.starts.assign(starts, starts + n);
    w.lengths.assign(lengths, lengths + n);
    w.step = CGXDrawingAndFormatting::GetLineStep(&dc);
    if (old) dc.SelectObject(old);
    return w;
  }
  // Clicks the inactive cell at pt: the caret of the editing window.
  static int CaretAfterClick(const WrappedCell& w, CPoint pt) {
    if (w.cell->IsActive()) {
      w.grid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
      Pump();
    }
    EXPECT_FALSE(w.cell->IsActive());
    ClickAt(w.grid, pt, kSingle);
    EXPECT_TRUE(w.cell->IsActive());
    int s = -1, e = -1;
    static_cast<CGXEditControl*>(w.cell)->GetEditWnd()->GetSel(s, e);
    EXPECT_EQ(s, e);
    return e;
  }
};

// A click on the second, third or fourth line of a wrapped cell activates it
// with the caret on that line, at the clicked word.
TEST_F(WrappedCellClickTest, AClickOnALaterLineOfAWrappedCellPutsTheCaretThere) {
  const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  const WrappedCell w = Wrapped(text, 110);
  ASSERT_GE(w.starts.size(), 4u);
  for (size_t k = 0; k < w.starts.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    const int y = w.rect.top + (int)k * w.step + w.step / 2;
    EXPECT_EQ(CaretAfterClick(w, CPoint(w.rect.left + 1, y)), w.starts[k]) << "at the line's first letter";
    // on the right part of a letter of the line (one wide enough to have
    // one): after it
    const WrappedCell::Edges e = w.EdgesOf(text, k);
    int i = 0;
    while (i + 1 < w.lengths[k] && e.trail[(size_t)i] - e.lead[(size_t)i] < 4) ++i;
    EXPECT_EQ(CaretAfterClick(w, CPoint(w.rect.left + e.trail[(size_t)i] - 1, y)), w.starts[k] + i + 1)
        << "after its letter " << i;
  }
  DropGrid();
}

// For texts of every script wrapped in a cell, a click on the characters of
// any line of the inactive cell activates it with the caret on a caret
// position, the one
// the layout of the clicked line shows there (on a letter with its marks, an
// emoji, a flag, on the side of the half clicked).  Fixed seeds.
TEST_F(WrappedCellClickTest, EveryClickOnAWrappedCellLandsWhereItsLineShowsIt) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 rng(seed);
    const std::string text = quilex::testing::ScriptText(rng, 60, false);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    const WrappedCell w = Wrapped(text, 120);
    for (size_t k = 0; k < w.starts.size(); ++k) {
      const WrappedCell::Edges e = w.EdgesOf(text, k);
      const int y = w.rect.top + (int)k * w.step + w.step / 2;
      // (on its characters: a click beside the text selects it all)
      const int width = *std::max_element(e.caret.begin(), e.caret.end());
      for (int x = 1; x < std::min(width, w.rect.Width()); x += 5) {
        const int want = w.starts[k] + quilex::TextPosAtX(text.data() + w.starts[k], w.lengths[k], e.caret.data(),
                                                          e.other.data(), e.lead.data(), e.trail.data(), x);
        const int at = CaretAfterClick(w, CPoint(w.rect.left + x, y));
        ASSERT_EQ(at, want) << "line " << k << ", x " << x;
        ASSERT_TRUE(quilex::IsCaretPos(text.data(), text.size(), (size_t)at)) << "line " << k << ", x " << x;
      }
    }
    DropGrid();
  }
}

}  // namespace
