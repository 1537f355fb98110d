// The edit cell driven by synthetic keys: typing and storing, numbers in the
// user's notation, the valid range with its warning, Esc, the clipboard.
#include "frozen_draw.h"
#include "english_grid.h"

#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxstate.h>
#include <grid/richtext_cell.h>
#include <platform/locale.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>

#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class EditCellTest : public EnglishGridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(10, 5, 400, 240);
    g->SetFocus();
    return g;
  }
  // keys go to the window with the focus: the grid, or the cell's edit
  // window while a cell is being edited
  static void Type(CGXGridWnd*, const char* text) { quilex::offscreen::Type(text); }
  static void Key(CGXGridWnd*, UINT vk, bool ctrl = false, bool shift = false) {
    if (ctrl) quilex::offscreen::Key(VK_CONTROL, true);
    if (shift) quilex::offscreen::Key(VK_SHIFT, true);
    quilex::offscreen::Press(vk);
    if (shift) quilex::offscreen::Key(VK_SHIFT, false);
    if (ctrl) quilex::offscreen::Key(VK_CONTROL, false);
  }
  static CGXEditControl* Edit(CGXGridWnd* g) { return static_cast<CGXEditControl*>(g->GetCurrentCellControl()); }
  static void Selection(CGXGridWnd* g, int& s, int& e) { Edit(g)->GetEditWnd()->GetSel(s, e); }
  static CString Current(CGXGridWnd* g) {
    CString s;
    g->GetCurrentCellControl()->GetCurrentText(s);
    return s;
  }
};

TEST_F(EditCellTest, TypingAndTabStoreTheTextAndMoveRight) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "123");
  EXPECT_EQ(g->GetValueRowCol(1, 1), "") << "nothing stored while typing";
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "123");
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(c, 2u);
  // typing over a cell starts a new text; Esc gives the stored one back
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "9");
  EXPECT_EQ(Current(g), "9");
  Key(g, VK_ESCAPE);
  EXPECT_FALSE(g->GetCurrentCellControl()->IsActive());
  EXPECT_EQ(Current(g), "123");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "123");
}

TEST_F(EditCellTest, NumbersShowAndReadInTheLocalesNotation) {
  quilex::LocaleScope german(quilex::GermanTestLocale());
  GXReadNumberSeparators();
  CGXGridWnd* g = Grid();
  CGXStyle fixed;
  fixed.SetFormat(2).SetPlaces(1);  // fixed, one decimal
  g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &fixed);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("1.5").SetValueType(1));
  CString shown;
  g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(shown, "1,5");
  // the editor shows the comma too, and an untouched cell keeps 1.5
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_F2);
  EXPECT_EQ(Current(g), "1,5");
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "1.5");
  // typed in the user's notation, stored as the number
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "2,25");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "2.25");
  EXPECT_EQ(g->LookupStyleRowCol(2, 1).GetValueType(), 1u);
  // a text that is no number is stored as it stands
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type(g, "n/a");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "n/a");
  GXReadNumberSeparators();
}

// The shown texts of numbers are kept between paints: a new value, format,
// number of places or separator shows at once.
TEST_F(EditCellTest, ShownNumbersFollowValueFormatAndSeparators) {
  CGXGridWnd* g = Grid();
  auto shown = [&](const CGXStyle& change) {
    g->SetStyleRange(CGXCellRange(1, 1), &change);
    CString s;
    g->GetControl(1, 1)->GetControlText(s, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
    return s;
  };
  EXPECT_EQ(shown(CGXStyle().SetFormat(2).SetPlaces(1).SetValue("1.5").SetValueType(1)), "1.5");
  {
    quilex::LocaleScope german(quilex::GermanTestLocale());
    GXReadNumberSeparators();
    EXPECT_EQ(shown(CGXStyle()), "1,5");
  }
  GXReadNumberSeparators();
  EXPECT_EQ(shown(CGXStyle()), "1.5");
  EXPECT_EQ(shown(CGXStyle().SetPlaces(2)), "1.50");
  EXPECT_EQ(shown(CGXStyle().SetFormat(14)), "150.00%");
  EXPECT_EQ(shown(CGXStyle().SetValue("2.5").SetValueType(1)), "250.00%");
}

// An application's drawing object in place of the library's formats and
// reads every number the cells show and take.
TEST_F(EditCellTest, NumbersGoThroughTheApplicationsDrawingObject) {
  struct Bracketing : CGXDrawingAndFormatting {
    CString& FormatValue(CString& out, const CGXStyle&, LPCTSTR value, unsigned) override {
      out = CString("<") + value + ">";
      return out;
    }
    BOOL ParseNumber(LPCTSTR text, double& d, unsigned*, unsigned*) override {
      if (std::strcmp(text, "seven") != 0) return FALSE;
      d = 7;
      return TRUE;
    }
  };
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), &CGXStyle().SetFormat(2).SetPlaces(1));
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("1.5").SetValueType(1));
  CString before;
  g->GetControl(1, 1)->GetControlText(before, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(before, "1.5");
  GXSetDrawingAndFormatting(new Bracketing);
  CString shown;
  g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(shown, "<1.5>") << "a number shown before is not taken from the kept texts";
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "seven");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "7");
  EXPECT_EQ(g->LookupStyleRowCol(2, 1).GetValueType(), 1u);
  GXSetDrawingAndFormatting(nullptr);
}

// Esc gives up the typed text only when the grid agrees; the grid hears of
// each cancel it allowed.  What the cell may give to the clipboard follows
// its binding and read-only state.
TEST_F(EditCellTest, TheGridDecidesWhetherAnEditIsCancelled) {
  struct Vetoing : CGXGridWnd {
    BOOL allow = FALSE;
    int canceled = 0;
    BOOL OnCancelEditing(DWORD, DWORD) override { return allow; }
    void OnCanceledEditing(DWORD, DWORD) override { ++canceled; }
  };
  auto* g = static_cast<Vetoing*>(MakeGrid(10, 5, 400, 240, new Vetoing));
  g->SetFocus();
  g->SetValueRange(CGXCellRange(1, 1), "kept");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "typed");
  Key(g, VK_ESCAPE);
  EXPECT_TRUE(g->GetCurrentCellControl()->IsActive()) << "a refused cancel keeps the edit";
  EXPECT_EQ(Current(g), "typed");
  EXPECT_EQ(g->canceled, 0);
  EXPECT_FALSE(g->GetCurrentCellControl()->CanCancelEditing()) << "the grid's answer";
  g->allow = TRUE;
  EXPECT_TRUE(g->GetCurrentCellControl()->CanCancelEditing());
  Key(g, VK_ESCAPE);
  EXPECT_FALSE(g->GetCurrentCellControl()->IsActive());
  EXPECT_EQ(Current(g), "kept");
  EXPECT_EQ(g->canceled, 1);
  CGXControl* c = g->GetCurrentCellControl();
  EXPECT_TRUE(c->CanCopy());
  EXPECT_TRUE(c->CanCut());
  EXPECT_FALSE(c->CanPaste()) << "an inactive cell takes no text";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  c = g->GetCurrentCellControl();
  EXPECT_TRUE(c->CanCopy());
  EXPECT_FALSE(c->CanCut()) << "a read-only cell";
}

TEST_F(EditCellTest, NumbersKeepAllTheirDigits) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetFormat(3).SetPlaces(15));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "0.12345678901234567");
  Key(g, VK_RETURN);
  EXPECT_EQ(strtod(g->GetValueRowCol(1, 1), nullptr), 0.12345678901234567) << g->GetValueRowCol(1, 1);
  EXPECT_EQ(GXShortestNumberText(0.1), "0.1");
  EXPECT_EQ(GXShortestNumberText(1e300), "1e+300");
}

TEST_F(EditCellTest, ARefusedValueKeepsTheCellCurrentWithItsWarning) {
  quilex::dialogs::MessageBoxAnswerer user;
  CGXGridWnd* g = Grid();
  CGXStyle ranged;
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10").SetUserAttribute(GX_IDS_UA_VALID_MAX, "20");
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MSG, "Enter 10 to 20");
  g->SetStyleRange(CGXCellRange(1, 1), &ranged);
  struct Case {
    const char* typed;
    bool passes;
  } cases[] = {{"9.99", false}, {"20.5", false}, {"abc", false}, {"nan", false}, {"10", true}, {"20", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    size_t shown = user.Count();
    Type(g, c.typed);
    Key(g, VK_TAB);
    DWORD r = 0, col = 0;
    g->GetCurrentCell(r, col);
    EXPECT_EQ(col, c.passes ? 2u : 1u) << c.typed;
    if (c.passes) {
      EXPECT_EQ(g->GetValueRowCol(1, 1), c.typed);
      EXPECT_EQ(user.Count(), shown);
    } else {
      ASSERT_EQ(user.Count(), shown + 1) << c.typed;
      EXPECT_EQ(user.Last().call.text, "Enter 10 to 20");
      EXPECT_EQ(Current(g), c.typed) << "the typed text stays for correcting";
      Key(g, VK_ESCAPE);
    }
  }
  // an empty text is not range-checked
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_F2);
  Key(g, VK_BACK);
  Key(g, VK_BACK);
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
}

TEST_F(EditCellTest, CopyAndPasteGoThroughTheClipboard) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "42");
  Key(g, 'C', true);  // nothing selected: the clipboard stays as it is
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_TEXT));
  ::CloseClipboard();
  Key(g, VK_HOME, false, true);
  Key(g, 'C', true);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL h = ::GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(::GlobalLock(h)), "42");
  ::GlobalUnlock(h);
  ::CloseClipboard();
  Key(g, VK_ESCAPE);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "7");
  Key(g, 'V', true);
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "742");
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
}

TEST_F(EditCellTest, TextFromOutsideTheEditorHonoursReadOnlyAndLength) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(5));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("kept").SetReadOnly(TRUE));
  CGXControl* edit = g->GetControl(1, 1);
  EXPECT_TRUE(edit->SetValueFromText(1, 1, "123456789012", 2, nullptr));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "12345");
  // a refused store answers FALSE and leaves the current cell's editor alone
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type(g, "typing");
  EXPECT_FALSE(edit->SetValueFromText(2, 1, "new", 2, nullptr));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "kept");
  EXPECT_EQ(Current(g), "typing");
}

// Typing and text from outside follow one rule: a grid that does not
// honour read-only cells edits them like any other.
TEST_F(EditCellTest, ReadOnlyCellsAreEditedWhenTheGridDoesNotHonourThem) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("old").SetReadOnly(TRUE));
  for (BOOL honour : {TRUE, FALSE}) {
    g->GetParam()->m_bHonorReadOnly = honour;
    g->SetValueRange(CGXCellRange(2, 1), "old");
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    EXPECT_EQ(g->GetCurrentCellControl()->IsReadOnly(), honour);
    if (honour) {
      EXPECT_FALSE(Edit(g)->OnChar('7', 1, 0)) << "a read-only cell takes no character";
    }
    Type(g, "5");
    Key(g, VK_TAB);
    EXPECT_EQ(g->GetValueRowCol(2, 1), honour ? "old" : "5") << "honour " << honour;
    EXPECT_EQ(g->GetControl(2, 1)->SetControlText(2, 1, "pasted"), !honour);
    EXPECT_EQ(g->GetValueRowCol(2, 1), honour ? "old" : "pasted") << "honour " << honour;
  }
}

// Before the grid scrolls, a cell being edited that spans the edge of the
// frozen columns stores its text and deactivates; one that lies wholly on
// one side keeps editing.
TEST_F(EditCellTest, ScrollingStoresACellAcrossTheFrozenEdge) {
  CGXGridWnd* g = Grid();
  g->SetFrozenCols(1, 0);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(1, 1, 1, 2));
  MSG scroll{};
  scroll.message = WM_HSCROLL;
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "abc");
  CGXControl* cell = g->GetCurrentCellControl();
  ASSERT_TRUE(cell->IsActive());
  MSG other = scroll;
  other.message = WM_MOUSEMOVE;
  cell->OnGridScroll(&other);
  EXPECT_TRUE(cell->IsActive()) << "only scroll messages";
  cell->OnGridScroll(&scroll);
  EXPECT_FALSE(cell->IsActive());
  EXPECT_EQ(g->GetValueRowCol(1, 1), "abc");
  ASSERT_TRUE(g->SetCurrentCell(2, 3));
  Type(g, "d");
  g->GetCurrentCellControl()->OnGridScroll(&scroll);
  EXPECT_TRUE(g->GetCurrentCellControl()->IsActive());
  EXPECT_EQ(Current(g), "d");
}

TEST_F(EditCellTest, TheActiveCellIsEditedInAWindowOverIt) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 2), "ab");
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  EXPECT_FALSE(Edit(g)->GetWndPtr()->IsWindowVisible()) << "an inactive cell is drawn";
  // End starts editing with the caret behind the text; the window lies in
  // the cell and takes the focus
  Key(g, VK_END);
  CWnd* w = Edit(g)->GetWndPtr();
  ASSERT_TRUE(Edit(g)->IsActive());
  EXPECT_TRUE(w->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), w->m_hWnd);
  CRect wr, cell = g->CalcCellRect(1, 2);
  w->GetWindowRect(&wr);
  g->ScreenToClient(&wr);
  EXPECT_TRUE(CRect().IntersectRect(&wr, &cell) && wr.left >= cell.left && wr.right <= cell.right + 1) << wr.left;
  int s = 0, e = 0;
  Selection(g, s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 2);
  // Left walks through the text; at its start it moves to the cell before
  Key(g, VK_LEFT);
  Key(g, VK_LEFT);
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(c, 2u);
  Key(g, VK_LEFT);
  g->GetCurrentCell(r, c);
  EXPECT_EQ(c, 1u);
  EXPECT_EQ(::GetFocus(), g->m_hWnd) << "the focus comes back to the grid";
  EXPECT_EQ(g->GetValueRowCol(1, 2), "ab");
  // Home starts at the text's start; with the whole text selected Right
  // stays in the editor
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  Key(g, VK_HOME);
  Selection(g, s, e);
  EXPECT_EQ(e, 0);
  Key(g, VK_ESCAPE);
  Key(g, VK_F2);
  Key(g, VK_RIGHT);
  g->GetCurrentCell(r, c);
  EXPECT_EQ(c, 2u);
  EXPECT_TRUE(Edit(g)->IsActive());
}

// The arrow keys step through the whole text of a cell, as it reads: in a
// right-to-left reading cell Left walks toward the text's end and Right
// back toward its start; past either end the key moves to the next cell.
TEST_F(EditCellTest, ArrowsStepThroughTheWholeTextAsItReads) {
  const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
  CGXGridWnd* g = Grid();
  for (const char* rtl : {"0", "1"}) {
    SCOPED_TRACE(std::string("right-to-left reading ") + rtl);
    g->SetStyleRange(CGXCellRange(1, 2), CGXStyle().SetValue(text.c_str()).SetUserAttribute(GX_IDS_UA_RTLREADING, rtl));
    const bool rightToLeft = rtl[0] == '1';
    const UINT back = rightToLeft ? VK_RIGHT : VK_LEFT, forward = rightToLeft ? VK_LEFT : VK_RIGHT;
    for (const UINT start : {VK_END, VK_HOME}) {
      const bool fromEnd = start == VK_END;
      ASSERT_TRUE(g->SetCurrentCell(1, 2));
      Key(g, start);
      ASSERT_TRUE(Edit(g)->IsActive());
      int s = 0, e = 0;
      Selection(g, s, e);
      const int len = Edit(g)->GetEditWnd()->GetWindowTextLength();
      EXPECT_EQ(e, fromEnd ? len : 0);
      DWORD r = 0, c = 0;
      for (int step = 0; step < 9; ++step) {
        const int was = e;
        Key(g, fromEnd ? back : forward);
        g->GetCurrentCell(r, c);
        ASSERT_EQ(c, 2u) << "step " << step;
        Selection(g, s, e);
        if (fromEnd) EXPECT_LT(e, was) << "step " << step;
        else EXPECT_GT(e, was) << "step " << step;
      }
      EXPECT_EQ(e, fromEnd ? 0 : len);
      Key(g, fromEnd ? back : forward);
      g->GetCurrentCell(r, c);
      EXPECT_NE(c, 2u) << "past the text's end the key leaves the cell";
      Key(g, VK_ESCAPE);
    }
  }
}

// Drawing the cell being edited places its window and keeps the window's
// place out of the rest of the grid's paint; an inactive cell keeps
// nothing out.
TEST_F(EditCellTest, TheEditorsPlaceStaysOutOfTheGridsPaint) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 2), "ab");
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  for (BOOL active : {TRUE, FALSE}) {
    if (active) Key(g, VK_END);
    else Key(g, VK_ESCAPE);
    ASSERT_EQ(Edit(g)->IsActive(), active);
    g->UpdateWindow();
    ASSERT_TRUE(g->GetNoRepaintRects().empty());
    CClientDC dc(g);
    Edit(g)->Draw(&dc, g->CalcCellRect(1, 2), 1, 2, g->LookupStyleRowCol(1, 2), &g->GetStandardStyle());
    if (!active) {
      EXPECT_TRUE(g->GetNoRepaintRects().empty());
      continue;
    }
    CRect wr;
    Edit(g)->GetWndPtr()->GetWindowRect(&wr);
    g->ScreenToClient(&wr);
    ASSERT_EQ(g->GetNoRepaintRects().size(), 1u);
    EXPECT_EQ(g->GetNoRepaintRects()[0], wr);
  }
}

TEST_F(EditCellTest, TypingKeepsToTheMaximumLengthAndTheCellsRules) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(3).SetValue("abc"));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("fixed").SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_END);
  Type(g, "d");
  EXPECT_EQ(Current(g), "abc");
  Key(g, VK_BACK);
  Type(g, "\xc3\xa9");  // two bytes, typed byte by byte: over the length
  EXPECT_EQ(Current(g), "ab");
  Key(g, VK_BACK);
  Type(g, "\xc3\xa9");
  EXPECT_EQ(Current(g), "a\xc3\xa9");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "a\xc3\xa9");
  // a read-only cell takes no typing
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "x");
  EXPECT_FALSE(Edit(g)->GetModify());
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "fixed");
}

TEST_F(EditCellTest, AnAlignedTextWiderThanTheCellEditsLeftAligned) {
  CGXGridWnd* g = Grid();
  g->SetColWidth(1, 1, 60);
  CGXStyle right;
  right.SetHorizontalAlignment(DT_RIGHT);
  g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &right);
  g->SetValueRange(CGXCellRange(1, 1), "12");
  g->SetValueRange(CGXCellRange(2, 1), "a text far wider than its cell");
  std::string longer;  // measured only as far as it passes the cell
  while (longer.size() < 100000) longer += "w" + std::to_string(longer.size()) + " ";
  g->SetValueRange(CGXCellRange(3, 1), longer.c_str());
  struct Case {
    DWORD row;
    bool right;
  } cases[] = {{1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(c.row, 1));
    Key(g, VK_F2);
    quilex::offscreen::Pump();
    ASSERT_TRUE(Edit(g)->IsActive());
    EXPECT_EQ((Edit(g)->GetWndPtr()->GetStyle() & ES_RIGHT) != 0, c.right) << c.row;
    Key(g, VK_ESCAPE);
  }
  // typing past the width changes the window's style while editing
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_END);
  long before = Edit(g)->m_nStyleChanges;
  Type(g, "3456789012345");
  EXPECT_EQ(Edit(g)->GetWndPtr()->GetStyle() & ES_RIGHT, 0u);
  EXPECT_GT(Edit(g)->m_nStyleChanges, before);
}

// A program that aligns the window of the cell being edited, or turns its
// reading order, changes the cell's style; the typed text stays.
TEST_F(EditCellTest, TheEditorsAlignmentAndReadingOrderGoIntoTheCellsStyle) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  Type(g, "ab");
  ASSERT_TRUE(Edit(g)->IsActive());
  CWnd* w = Edit(g)->GetWndPtr();
  w->ModifyStyle(0, ES_RIGHT);
  EXPECT_EQ(g->LookupStyleRowCol(2, 2).GetHorizontalAlignment(), (UINT)DT_RIGHT);
  w = Edit(g)->GetWndPtr();
  w->ModifyStyle(ES_RIGHT | ES_CENTER, 0);
  EXPECT_EQ(g->LookupStyleRowCol(2, 2).GetHorizontalAlignment(), (UINT)DT_LEFT);
  w = Edit(g)->GetWndPtr();
  w->ModifyStyleEx(0, WS_EX_RTLREADING);
  EXPECT_EQ(g->LookupStyleRowCol(2, 2).GetUserAttribute(GX_IDS_UA_RTLREADING).GetValue(), "1");
  w = Edit(g)->GetWndPtr();
  w->ModifyStyleEx(WS_EX_RTLREADING, 0);
  EXPECT_EQ(g->LookupStyleRowCol(2, 2).GetUserAttribute(GX_IDS_UA_RTLREADING).GetValue(), "0");
  EXPECT_EQ(Current(g), "ab");
  EXPECT_TRUE(Edit(g)->GetModify());
  // a style the window does not show changes nothing
  w = Edit(g)->GetWndPtr();
  w->ModifyStyle(0, ES_NOHIDESEL);
  EXPECT_EQ(g->LookupStyleRowCol(2, 2).GetHorizontalAlignment(), (UINT)DT_LEFT);
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "ab");
}

namespace {
struct FitRecorder : CGXAbstractGridResizeToFitImp {
  int rows = 0, cols = 0;
  BOOL ResizeRowHeightsToFit(CGXGridCore*, const CGXCellRange&, BOOL, UINT) override { return ++rows; }
  BOOL ResizeColWidthsToFit(CGXGridCore*, const CGXCellRange&, BOOL, UINT) override { return ++cols; }
};
TEST_F(EditCellTest, TheGridHearsWhenTheEditorLosesTheFocus) {
  CGXGridWnd* g = MakeGrid(5, 3, 300, 150);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, 'x', 1);
  g->UpdateWindow();  // drawing the active cell gives its editor the focus
  auto* c = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c->IsActive());
  ASSERT_EQ(CWnd::GetFocus(), c->GetEditWnd());
  ASSERT_TRUE(g->IsGridActive());
  CWnd other;
  ASSERT_TRUE(
      other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50, nullptr, nullptr));
  other.SetFocus();
  EXPECT_FALSE(g->IsGridActive()) << "the grid deactivated with its editor";
  other.DestroyWindow();
}

}  // namespace

TEST_F(EditCellTest, AutoSizeCellsFitTheGridAsTheTextChanges) {
  CGXGridWnd* g = Grid();
  FitRecorder fit;
  g->m_pResizeToFitImp = &fit;
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetAutoSize(TRUE).SetWrapText(FALSE));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetAutoSize(TRUE).SetWrapText(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "abc");
  EXPECT_GE(fit.rows, 2) << "without word wrap the rows fit";
  EXPECT_EQ(fit.cols, 0);
  Key(g, VK_RETURN);
  fit = FitRecorder();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "abc");
  EXPECT_GE(fit.cols, 2) << "with word wrap the columns fit";
  EXPECT_EQ(fit.rows, 0);
  Key(g, VK_ESCAPE);
  g->m_pResizeToFitImp = nullptr;
}

TEST_F(EditCellTest, TheClipboardIsReplacedWholeAndReadWithinItsBlock) {
  CGXGridWnd* g = Grid();
  UINT styles = ::RegisterClipboardFormat("Grid Styles 00000001");
  auto put = [](UINT format, const void* data, size_t n) {
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(::GlobalLock(h), data, n);
    ::GlobalUnlock(h);
    ::SetClipboardData(format, h);
  };
  // an earlier copy of cells left its own format: copying text replaces it
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  put(styles, "cells", 5);
  put(CF_TEXT, "old", 4);
  ::CloseClipboard();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "new");
  Key(g, VK_HOME, false, true);
  Key(g, 'C', true);
  EXPECT_FALSE(::IsClipboardFormatAvailable(styles));
  // a foreign text without its terminating zero is read to the block's end
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  put(CF_TEXT, "ABCDEFGH", 8);
  ::CloseClipboard();
  Key(g, VK_END);
  Key(g, 'V', true);
  EXPECT_EQ(Current(g), "newABCDEFGH");
  // Shift+Delete without a selection leaves the clipboard alone
  Key(g, VK_DELETE, false, true);
  EXPECT_EQ(Current(g), "newABCDEFGH");
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL h = ::GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_EQ(std::memcmp(::GlobalLock(h), "ABCDEFGH", 8), 0);
  ::GlobalUnlock(h);
  ::CloseClipboard();
  Key(g, VK_ESCAPE);
}

TEST_F(EditCellTest, FindAndReplaceInTheCell) {
  CGXGridWnd* g = Grid();
  CString big;
  for (int i = 0; i < 300; ++i) big += "ab-";  // 900 characters
  g->SetValueRange(CGXCellRange(3, 1), big);
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXEditControl* edit = Edit(g);
  // every occurrence replaced, the text growing past a kilobyte whole
  EXPECT_TRUE(edit->ReplaceAll(FindSettings("AB", FALSE, "xyz"), 3, 1));
  CString expected;
  for (int i = 0; i < 300; ++i) expected += "xyz-";
  EXPECT_EQ(g->GetValueRowCol(3, 1), expected);
  EXPECT_FALSE(edit->ReplaceAll(FindSettings("AB", TRUE, "xyz"), 3, 1));
  // found in another cell: it becomes current and the text is selected
  g->SetValueRange(CGXCellRange(4, 1), "one two");
  ASSERT_TRUE(edit->FindText(FindSettings("TWO", FALSE), 4, 1, TRUE, TRUE));
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(r, 4u);
  ASSERT_TRUE(Edit(g)->IsActive());
  int s = 0, e = 0;
  Selection(g, s, e);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 7);
  EXPECT_FALSE(Edit(g)->FindText(FindSettings("two", TRUE), 4, 1, FALSE, TRUE)) << "no further occurrence";
}

TEST_F(EditCellTest, PictureOfEditCellsInactiveAndActive) {
  CGXGridWnd* g = MakeGrid(5, 3, 330, 110);
  g->SetColWidth(1, 3, 100);
  g->SetValueRange(CGXCellRange(1, 1), "Spike rate");
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetValue("12.5").SetHorizontalAlignment(DT_RIGHT));
  g->SetStyleRange(CGXCellRange(2, 1, 2, 3), &CGXStyle().SetInteriorColor(RGB(255, 255, 192)));
  g->SetValueRange(CGXCellRange(2, 2), "Units");
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  Key(g, VK_END);
  Type(g, " 1-4");
  quilex::offscreen::Pump();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/edit_active.png"));
}

TEST_F(EditCellTest, CellsDrawTheirRaisedAndInsetFrames) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetDraw3dFrame(1).SetValue("up"));
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetDraw3dFrame(2).SetValue("down"));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateBitmap(100, 40, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF, dark = RGB(0, 0, 0);
  for (DWORD col : {1u, 2u}) {
    CGXStyle style = g->LookupStyleRowCol(1, col);
    ASSERT_EQ(style.GetDraw3dFrame(), col);
    dc.FillSolidRect(0, 0, 100, 40, RGB(0, 128, 0));
    g->GetControl(1, col)->Draw(&dc, CRect(0, 0, 80, 20), 1, col, style, nullptr);
    COLORREF topLeft = col == 1 ? light : dark, bottomRight = col == 1 ? dark : light;
    // one pixel round the inner rectangle (inside the cell's borders)
    CRect in = g->SubtractBorders(CRect(0, 0, 80, 20), style, TRUE);
    EXPECT_EQ(dc.GetPixel(40, in.top - 1) & 0xFFFFFF, topLeft) << col;
    EXPECT_EQ(dc.GetPixel(in.left - 1, 10) & 0xFFFFFF, topLeft) << col;
    EXPECT_EQ(dc.GetPixel(40, in.bottom) & 0xFFFFFF, bottomRight) << col;
    EXPECT_EQ(dc.GetPixel(in.right, 10) & 0xFFFFFF, bottomRight) << col;
    EXPECT_EQ(dc.GetPixel(85, 10) & 0xFFFFFF, RGB(0, 128, 0)) << "nothing outside the cell";
  }
}

TEST_F(EditCellTest, TheEditorFollowsItsCellWhenTheGridScrolls) {
  CGXGridWnd* g = MakeGrid(100, 5, 400, 240);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type(g, "kept");
  quilex::offscreen::Pump();
  CWnd* w = Edit(g)->GetWndPtr();
  CRect before;
  w->GetWindowRect(&before);
  g->SetTopRow(50, GX_UPDATENOW);
  quilex::offscreen::Pump();
  EXPECT_FALSE(w->IsWindowVisible()) << "scrolled out of view";
  g->SetTopRow(2, GX_UPDATENOW);
  quilex::offscreen::Pump();
  ASSERT_TRUE(w->IsWindowVisible());
  CRect after;
  w->GetWindowRect(&after);
  EXPECT_EQ(after.top, before.top - g->GetRowHeight(1)) << "placed over the cell again";
  EXPECT_EQ(Current(g), "kept");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "kept");
}

}  // namespace

namespace {

class EditWindowPlaceTest : public GridTest {};

TEST_F(EditWindowPlaceTest, AnEditorUnderTheFrozenRowsLeavesThemUncovered) {
  CGXGridWnd* g = MakeGrid(20, 3, 400, 200);
  g->SetFrozenRows(2);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  quilex::offscreen::Type("typed");
  auto* cell = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(cell->IsActive());
  CWnd* edit = cell->GetWndPtr();
  ASSERT_TRUE(edit->IsWindowVisible());
  // the cell drawn across the bottom of the frozen rows (its row scrolled
  // partly under them): the window hides and the typed text is drawn
  FrozenRowsDraw drawn(g, cell, 5, 1, 100);
  EXPECT_FALSE(edit->IsWindowVisible());
  EXPECT_TRUE(cell->IsActive()) << "still being edited";
  EXPECT_GT(drawn.dark, 10) << "the typed text is drawn in place of the window";
  // where the cell is in view again the window is back, with the text
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(edit->IsWindowVisible());
  quilex::offscreen::Type("!");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(5, 1), "typed!");
}

// Typing in a cell of a grid whose frozen rows fill many windows (a file
// may freeze all but the last of a million rows) costs what the window
// shows: where the editor lies beside the frozen rows, and how far a
// growing row may grow below them, are measured no further than the
// window's height, counted in the rows measured.
TEST_F(EditWindowPlaceTest, TypingBesideAMillionFrozenRowsCostsWhatIsShown) {
  struct MeasuringGrid : CGXGridWnd {
    long measured = 0;
    int GetRowHeight(DWORD r) override {
      ++measured;
      return CGXGridWnd::GetRowHeight(r);
    }
  };
  const DWORD rows = 1000000;
  const struct {
    const char* what;
    DWORD row;  // the cell typed in, column 1
    bool rich;  // a rich text cell whose row grows with its text
  } cases[] = {
      {"an edit cell below the frozen rows", rows, false},
      {"a growing rich text cell below them", rows - 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* g = static_cast<MeasuringGrid*>(MakeGrid(rows, 3, 400, 200, new MeasuringGrid));
    g->SetFrozenRows(rows - 2);
    if (c.rich)
      g->SetStyleRange(CGXCellRange(c.row, 1),
                       CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetAutoSize(TRUE).SetAllowEnter(TRUE));
    g->SetFocus();
    ASSERT_TRUE(g->SetCurrentCell(c.row, 1));
    g->measured = 0;
    quilex::offscreen::Type("typed");
    if (c.rich) quilex::offscreen::Press(VK_RETURN);
    quilex::offscreen::Type("more");
    g->Invalidate();
    g->UpdateWindow();
    quilex::offscreen::Pump();
    EXPECT_LT(g->measured, 100000);
    DropGrid();
  }
}

TEST_F(EditWindowPlaceTest, LeavingAWrappedCellKeepsTheHiddenEditorsLayout) {
  CGXGridWnd* g = MakeGrid(5, 3, 400, 240);
  g->SetColWidth(1, 1, 200, nullptr, 0);
  g->SetRowHeight(1, 1, 120, nullptr, 0);
  CString text;
  while (text.GetLength() < 2000) text += "spike rate and unit ";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(TRUE).SetValue(text));
  // a static cell to go to: the edit control stays bound to the cell left
  g->SetStyleRange(CGXCellRange(2, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_STATIC));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Pump();
  auto* cell = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  CEdit* edit = cell->GetEditWnd();
  ASSERT_TRUE(edit->IsWindowVisible());
  CRect shown;
  edit->GetWindowRect(&shown);
  int lines = edit->GetLineCount();
  ASSERT_GT(lines, 5);
  ASSERT_LT(lines, 200);
  // leaving the cell hides the editor where it was: its text keeps the
  // lines it had instead of one character a line at no width
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  quilex::offscreen::Pump();
  EXPECT_FALSE(edit->IsWindowVisible());
  CRect hidden;
  edit->GetWindowRect(&hidden);
  EXPECT_EQ(hidden.Size(), shown.Size());
  EXPECT_EQ(edit->GetLineCount(), lines);
}

}  // namespace

namespace {

class EditAutoSizeTest : public GridTest {};

TEST_F(EditAutoSizeTest, TheCellBeingEditedFitsTheTypedText) {
  CGXGridWnd* g = MakeGrid(5, 3, 400, 240);
  g->SetColWidth(1, 1, 60, nullptr, 0);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetAutoSize(TRUE).SetWrapText(TRUE).SetValue("ab"));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Type("cdefghijklmnopqrstuvw");
  auto* cell = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(cell->IsActive());
  int typed = g->GetColWidth(1);
  EXPECT_GT(typed, 60) << "the column follows the typed text, not the stored one";
  // the width is the one the stored text would need
  CClientDC dc(g);
  CGXStyle stored = g->LookupStyleRowCol(1, 1);
  CGXStatic* plain = static_cast<CGXStatic*>(g->GetRegisteredControl(GX_IDS_CTRL_STATIC));
  stored.SetValue("abcdefghijklmnopqrstuvw");
  EXPECT_EQ(cell->CalcSize(&dc, 1, 1, g->LookupStyleRowCol(1, 1), nullptr, FALSE).cx,
            plain->CalcSize(&dc, 2, 2, stored, nullptr, FALSE).cx);
  // a paragraph far wider than the window is measured only as far as needed:
  // the column takes the width the grid allows
  CString text;
  while (text.GetLength() < 20000) text += "spike rate and unit ";
  cell->SetCurrentText(text);
  EXPECT_GT(cell->CalcSize(&dc, 1, 1, g->LookupStyleRowCol(1, 1), nullptr, FALSE).cx, g->GetGridRect().Width());
  // a grid whose columns may grow past the window measures it whole
  g->m_bLimitColWidth = FALSE;
  text = text.Left(2000);
  cell->SetCurrentText(text);
  stored.SetValue(text);
  EXPECT_EQ(cell->CalcSize(&dc, 1, 1, g->LookupStyleRowCol(1, 1), nullptr, FALSE).cx,
            plain->CalcSize(&dc, 2, 2, stored, nullptr, FALSE).cx);
  g->m_bLimitColWidth = TRUE;
  // lines without wrapping: one line a paragraph
  cell->SetCurrentText("one\r\ntwo\nthree");
  CSize three = cell->CalcSize(&dc, 1, 1, CGXStyle(g->LookupStyleRowCol(1, 1)).SetWrapText(FALSE), nullptr, TRUE);
  cell->SetCurrentText("one");
  CSize one = cell->CalcSize(&dc, 1, 1, CGXStyle(g->LookupStyleRowCol(1, 1)).SetWrapText(FALSE), nullptr, TRUE);
  EXPECT_GT(three.cy, 2 * one.cy);
  quilex::offscreen::Press(VK_ESCAPE);
}

}  // namespace
