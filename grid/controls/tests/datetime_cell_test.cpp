// Date-time cells driven by keys: typing with auto-advance, one stored form
// under every locale, the calendar from F4, deleting and cancelling, and
// their pictures.
#include "english_grid.h"
#include "frozen_draw.h"

#include <grid/calendar.h>
#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxcellclip.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <platform/clipboard.h>
#include <platform/cnumber.h>
#include <platform/clock.h>
#include <platform/locale.h>
#include <platform/testing/languages.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

namespace {

class DateTimeCellTest : public EnglishGridTest {
 protected:
  static CGXStyle Cell(const char* format, const char* value, WORD id = GX_IDS_CTRL_DATETIME) {
    CGXStyle s;
    s.SetControlId(id).SetValue(value);
    if (format) s.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3").SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, format);
    return s;
  }
  static CString Number(int y, int mo, int d, int h = 0, int mi = 0) {
    CString s;
    s.Format("%.13g", (double)COleDateTime(y, mo, d, h, mi, 0).m_dt);
    return s;
  }
  // A grid whose first column holds dd.MM.yyyy cells of 15 January 2024 in
  // rows 1 to rows, the first of them current.
  CGXGridWnd* DateGrid(DWORD rows) {
    CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
    g->SetFocus();
    g->SetColWidth(1, 1, 160);
    g->SetStyleRange(CGXCellRange(1, 1, rows, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15)));
    EXPECT_TRUE(g->SetCurrentCell(1, 1));
    return g;
  }
  // Where the editor's spin lies in the editor window.
  static CRect SpinRect(CGXDateTimeCtrl* cell) {
    for (int i = 0; i < cell->Editor().GetGadgetCount(); ++i)
      if (cell->Editor().GetGadget(i)->m_nFieldId == GXDT_SPIN) return cell->Editor().GetGadget(i)->m_rect;
    return CRect();
  }
  CString Shown(CGXGridWnd* g, DWORD r, DWORD c) {
    CString s;
    g->GetControl(r, c)->GetControlText(s, r, c, nullptr, g->LookupStyleRowCol(r, c));
    return s;
  }
};

// The windowed cells make their windows, children of the grid window, when
// asked as the control factory asks them.
TEST_F(DateTimeCellTest, WindowedCellsMakeTheirWindowsInTheGridWindow) {
  CGXGridWnd* g = MakeGrid(3, 3, 300, 150);
  auto* mask = dynamic_cast<CGXMaskControl*>(g->GetRegisteredControl(GX_IDS_CTRL_MASKEDIT));
  auto* date = dynamic_cast<CGXDateTimeCtrl*>(g->GetRegisteredControl(GX_IDS_CTRL_DATETIME));
  auto* money = dynamic_cast<CGXCurrencyEdit*>(g->GetRegisteredControl(GX_IDS_CTRL_CURRENCY));
  ASSERT_TRUE(mask && date && money);
  EXPECT_TRUE(mask->CreateControlWindows(0, nullptr));
  EXPECT_TRUE(date->CreateControlWindows(WS_CHILD, CRect()));
  EXPECT_TRUE(money->CreateControlWindows(WS_CHILD));
  for (CGXControl* c : std::initializer_list<CGXControl*>{mask, date, money}) {
    CWnd* w = c->GetWndPtr();
    ASSERT_TRUE(w && w->GetSafeHwnd());
    EXPECT_EQ(::GetParent(w->m_hWnd), g->m_hWnd);
  }
}

TEST_F(DateTimeCellTest, TypedDigitsAdvanceAndStoreTheDateNumber) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetFocus();
  g->SetColWidth(1, 1, 140);
  g->SetStyleRange(CGXCellRange(1, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15)));
  EXPECT_EQ(Shown(g, 1, 1), "15.01.2024");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  for (char ch : std::string("31122024")) g->SendMessage(WM_CHAR, (WPARAM)ch, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 1, 15)) << "stored when the cell is left";
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 12, 31));
  EXPECT_EQ(Shown(g, 1, 1), "31.12.2024");
  // Esc gives the old value back
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, '0', 1);
  g->SendMessage(WM_CHAR, '5', 1);
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 12, 31));
  // Delete empties the cell; an empty cell shows nothing
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
  EXPECT_EQ(Shown(g, 1, 1), "");
  // a read-only cell takes no typing
  g->SetStyleRange(CGXCellRange(3, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15)).SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_CHAR, '2', 1);
  g->SendMessage(WM_CHAR, '0', 1);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(3, 1), Number(2024, 1, 15));
}

TEST_F(DateTimeCellTest, OneStoredFormUnderEveryLocale) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 4, 1), Cell(nullptr, ""));
  // a text in the user's locale is stored as the date number
  ASSERT_TRUE(g->SetControlTextRowCol(1, 1, "03/04/2024"));
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 3, 4));
  {
    quilex::LocaleScope german(quilex::GermanTestLocale());
    EXPECT_EQ(Shown(g, 1, 1), "04.03.2024") << "the same day under another locale";
    ASSERT_TRUE(g->SetControlTextRowCol(2, 1, "05.03.2024"));
  }
  EXPECT_EQ(g->GetValueRowCol(2, 1), Number(2024, 3, 5));
  EXPECT_EQ(Shown(g, 2, 1), "3/5/2024");
  // older values in locale texts still read
  g->SetStyleRange(CGXCellRange(3, 1), Cell(nullptr, "12/24/2023"));
  EXPECT_EQ(Shown(g, 3, 1), "12/24/2023");
  // unreadable or out-of-range texts are refused, never stored as another date
  for (const char* bad : {"nan", "1e10", "2958466", " ", "abc"})
    EXPECT_FALSE(g->SetControlTextRowCol(4, 1, bad)) << bad;
  EXPECT_EQ(g->GetValueRowCol(4, 1), "");
  // with numbers only, a date text is read by its leading number
  CGXStyle numbers = Cell(nullptr, "3/1/2024");
  numbers.SetUserAttribute(GX_IDS_UA_DATENUMBERSONLY, "1");
  g->SetStyleRange(CGXCellRange(5, 1), &numbers);
  EXPECT_EQ(Shown(g, 5, 1), "1/2/1900");
  // format type 7 counts as 4: short date and time
  CGXStyle both = Cell(nullptr, Number(2024, 3, 4, 14, 5));
  both.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "7");
  g->SetStyleRange(CGXCellRange(6, 1), &both);
  EXPECT_EQ(Shown(g, 6, 1), "3/4/2024 2:05:00 PM");
}

TEST_F(DateTimeCellTest, F4OpensTheCalendarAndEnterTakesItsDay) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetFocus();
  g->SetColWidth(1, 1, 160);
  g->SetStyleRange(CGXCellRange(2, 1), Cell("dd.MM.yyyy HH:mm", Number(2024, 12, 31, 9, 45)));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(2, 1));
  g->SendMessage(WM_KEYDOWN, VK_F4, 1);
  CGXBCalendar* cal = cell->Editor().m_pPopupCalendar;
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(cal->GetTitleText(), "Dec 2024");
  EXPECT_EQ(cal->GetSelectedDate().Format("%Y-%m-%d"), "2024-12-31");
  quilex::offscreen::Key(VK_CONTROL, true);
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Key(VK_CONTROL, false);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(cell->Editor().m_pPopupCalendar, nullptr);
  ASSERT_NE(cell->GetWndPtr(), nullptr);
  EXPECT_EQ(::GetFocus(), cell->GetWndPtr()->m_hWnd) << "the cell's editor has the focus back";
  CString text;
  cell->GetCurrentText(text);
  EXPECT_EQ(text, "01.01.2025 09:45") << "the time of day is kept";
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), Number(2025, 1, 1, 9, 45));
}

TEST_F(DateTimeCellTest, TheActiveCellIsAWindowOverTheCell) {
  CGXGridWnd* g = DateGrid(2);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  quilex::offscreen::Pump();
  CWnd* w = cell->GetWndPtr();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), w->m_hWnd) << "the editor has the keys";
  CRect wr, r = cell->GetCellRect(1, 1);
  w->GetWindowRect(&wr);
  g->ScreenToClient(&wr);
  EXPECT_EQ(wr, r) << "over the cell inside its borders";
  // keys typed into the window go to the fields, Tab to the grid
  for (char ch : std::string("20")) w->SendMessage(WM_CHAR, (WPARAM)ch, 1);
  EXPECT_EQ(cell->Editor().GetDisplayText(), "20.01.2024");
  // a click on the spin's upper half steps the current field
  CRect spin = SpinRect(cell);
  ASSERT_FALSE(spin.IsRectEmpty());
  CPoint up(spin.CenterPoint().x, spin.top + 2);
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
  w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  EXPECT_EQ(cell->Editor().GetDisplayText(), "20.02.2024");
  w->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 2, 20));
  EXPECT_FALSE(w->IsWindowVisible()) << "hidden when the cell is left";
  EXPECT_EQ(::GetFocus(), g->m_hWnd);
  // Esc in the window gives the old value back and hides it
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  g->UpdateWindow();
  w->SendMessage(WM_CHAR, (WPARAM)'3', 1);
  w->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), g->m_hWnd);
  EXPECT_EQ(g->GetValueRowCol(2, 1), Number(2024, 1, 15));
}

TEST_F(DateTimeCellTest, CellsInactiveAndActive) {
  CGXGridWnd* g = MakeGrid(4, 2, 380, 100);
  g->SetColWidth(1, 2, 140);
  g->SetStyleRange(CGXCellRange(1, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15)));
  g->SetStyleRange(CGXCellRange(2, 1), Cell("dddd, MMMM d", Number(2024, 3, 4)));
  g->SetStyleRange(CGXCellRange(3, 1), Cell("h:mm tt", Number(2024, 3, 4, 14, 5)));
  g->SetStyleRange(CGXCellRange(1, 2), Cell("dd.MM.yyyy", Number(2024, 1, 15), GX_IDS_CTRL_DATETIMENOCAL));
  g->SetStyleRange(CGXCellRange(2, 2), Cell("dd.MM.yyyy", ""));
  g->SetStyleRange(CGXCellRange(3, 2), Cell("MMM yyyy", Number(2024, 7, 1)));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);  // active, first field selected
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/datetime_cells.png"));
}

void CtrlKey(CWnd* w, UINT vk) {
  quilex::offscreen::Key(VK_CONTROL, true);
  w->SendMessage(WM_KEYDOWN, vk, 1);
  quilex::offscreen::Key(VK_CONTROL, false);
}

CString ClipText() {
  CString s;
  GXGetClipboardText(nullptr, CF_TEXT, s);
  return s;
}

TEST_F(DateTimeCellTest, ClipboardSortKeyAndANewFormatOfTheActiveCell) {
  CGXGridWnd* g = DateGrid(3);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  // the sort key is the date number, whatever the shown format
  CString key;
  CGXSortInfo info;
  cell->GetSortKey(1, 1, &info, g->LookupStyleRowCol(1, 1), key);
  EXPECT_EQ(key, "45306.000000");
  cell->GetSortKey(1, 1, &info, CGXStyle().SetValue("soon"), key);
  EXPECT_EQ(key, "soon");

  // the active cell copies what it shows, an edited value before it is stored
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  ASSERT_TRUE(cell->IsActive());
  CString sel;
  EXPECT_TRUE(cell->GetSelectedText(sel));
  EXPECT_EQ(sel, "15");
  CtrlKey(g, 'C');
  EXPECT_EQ(ClipText(), "15.01.2024");
  g->SendMessage(WM_CHAR, '2', 1);
  g->SendMessage(WM_CHAR, '0', 1);
  CtrlKey(g, 'C');
  EXPECT_EQ(ClipText(), "20.01.2024");
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 1, 15)) << "copying stores nothing";

  // a pasted date becomes the value; a text that is no date changes nothing
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  ASSERT_TRUE(GXSetClipboardText(nullptr, "03.02.2025", CF_TEXT));
  CtrlKey(g, 'V');
  EXPECT_EQ(g->GetValueRowCol(2, 1), Number(2025, 2, 3));
  EXPECT_TRUE(cell->IsActive());
  ASSERT_TRUE(GXSetClipboardText(nullptr, "next week", CF_TEXT));
  CtrlKey(g, 'V');
  EXPECT_EQ(g->GetValueRowCol(2, 1), Number(2025, 2, 3));
  // cut copies and empties the cell; a read-only cell keeps its value
  CtrlKey(g, 'X');
  EXPECT_EQ(ClipText(), "03.02.2025");
  EXPECT_EQ(g->GetValueRowCol(2, 1), "");
  g->SetStyleRange(CGXCellRange(3, 1), CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_FALSE(cell->Cut());
  EXPECT_FALSE(cell->ReplaceSel("01.01.2000"));
  EXPECT_EQ(g->GetValueRowCol(3, 1), Number(2024, 1, 15));

  // a new format reaches the active editor; the same field stays current
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);  // the year
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "yyyy-MM-dd"));
  g->UpdateWindow();
  CString text;
  EXPECT_TRUE(cell->GetSelectedText(text));
  EXPECT_EQ(text, "2024");
  EXPECT_EQ(cell->Editor().GetDisplayText(), "2024-01-20");
}

TEST_F(DateTimeCellTest, FindAndReplaceByFields) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetFocus();
  g->SetColWidth(1, 1, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 4, 1), Cell("dd MMMM yyyy", Number(2024, 3, 4)));
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetValue(Number(2023, 5, 5)));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  // another cell: a number field by its number, a name by its start; the
  // found cell becomes current and active with the field selected
  EXPECT_FALSE(cell->FindText(FindSettings("6", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(cell->FindText(FindSettings("ma", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(cell->IsInitAt(2, 1));
  ASSERT_TRUE(cell->IsActive());
  CString sel;
  cell->GetSelectedText(sel);
  EXPECT_EQ(sel, "May");
  // repeated in the active cell: the next matching field, then no more
  EXPECT_TRUE(cell->FindText(FindSettings("5", FALSE), 2, 1, TRUE, TRUE));
  cell->GetSelectedText(sel);
  EXPECT_EQ(sel, "5");
  EXPECT_FALSE(cell->FindText(FindSettings("5", FALSE), 2, 1, FALSE, TRUE));
  EXPECT_TRUE(cell->FindText(FindSettings("5", FALSE), 2, 1, FALSE, TRUE)) << "a failed repeat starts again";

  struct Case {
    const char *find, *repl;
    DWORD row;
    BOOL replaced;
    CString stored;
  } cases[] = {
      {"2024", "2025", 3, TRUE, Number(2025, 3, 4)},
      {"march", "Dec", 3, TRUE, Number(2025, 12, 4)},  // a name by its start
      {"4", "31", 3, TRUE, Number(2025, 12, 31)},
      {"31", "x", 3, FALSE, Number(2025, 12, 31)},  // no number: the field stays
      {"Dec", "Nomonth", 3, FALSE, Number(2025, 12, 31)},
      {"20", "1", 3, FALSE, Number(2025, 12, 31)},  // other cells match whole fields
      {"5", "6", 2, TRUE, Number(2023, 5, 6)},      // the active cell: its editor follows
  };
  for (const Case& k : cases) {
    EXPECT_EQ(cell->ReplaceAll(FindSettings(k.find, FALSE, k.repl), k.row, 1), k.replaced) << k.find;
    EXPECT_EQ(g->GetValueRowCol(k.row, 1), k.stored) << k.find;
  }
  EXPECT_EQ(cell->Editor().GetDisplayText(), "06 May 2023");
  g->SetStyleRange(CGXCellRange(4, 1), CGXStyle().SetReadOnly(TRUE));
  EXPECT_FALSE(cell->ReplaceAll(FindSettings("2024", FALSE, "2000"), 4, 1));
}

TEST_F(DateTimeCellTest, AnEditorUnderTheFrozenRowsLeavesThemUncovered) {
  CGXGridWnd* g = DateGrid(20);
  g->SetFrozenRows(2);
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(5, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  g->UpdateWindow();
  CWnd* w = cell->GetWndPtr();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsWindowVisible());
  w->SendMessage(WM_CHAR, (WPARAM)'2', 1);
  w->SendMessage(WM_CHAR, (WPARAM)'0', 1);
  // the cell drawn across the bottom of the frozen rows (its row scrolled
  // partly under them): the window hides and the edited fields are drawn
  FrozenRowsDraw drawn(g, cell, 5, 1, 160);
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_TRUE(cell->IsActive()) << "still being edited";
  EXPECT_EQ(::GetFocus(), g->m_hWnd) << "the keys go to the grid meanwhile";
  EXPECT_GT(drawn.dark, 10) << "the fields are drawn in place of the window";
  EXPECT_GT(drawn.marked, 10) << "with the current field marked";
  // where the cell is in view again the window is back, with the focus
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(w->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), w->m_hWnd);
  EXPECT_EQ(cell->Editor().GetDisplayText(), "20.01.2024");
  w->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(g->GetValueRowCol(5, 1), Number(2024, 1, 20));
}

// A grid window that counts what its cells tell it.
class NotedGrid : public CGXGridWnd {
 public:
  int modified = 0;
  void OnModifyCell(DWORD, DWORD) override { ++modified; }
};

TEST_F(DateTimeCellTest, KeysAndClicksReleasedAfterAChangeTellTheGrid) {
  auto* g = new NotedGrid;
  MakeGrid(6, 3, 400, 200, g);
  g->SetColWidth(1, 1, 160);
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15)));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  g->UpdateWindow();
  CWnd* w = cell->GetWndPtr();
  ASSERT_NE(w, nullptr);
  g->modified = 0;
  // nothing changed yet: releasing keys and the mouse tells nothing
  w->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
  w->SendMessage(WM_KEYUP, VK_RIGHT, 1);
  w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(g->modified, 0);
  // a step up changes the month (one notice), its release tells again
  w->SendMessage(WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(g->modified, 1);
  w->SendMessage(WM_KEYUP, VK_UP, 1);
  EXPECT_EQ(g->modified, 2);
  // a click on the spin: the change and the release
  CRect spin = SpinRect(cell);
  ASSERT_FALSE(spin.IsRectEmpty());
  CPoint down(spin.CenterPoint().x, spin.bottom - 2);
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  EXPECT_EQ(g->modified, 3);
  w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(down.x, down.y));
  EXPECT_EQ(g->modified, 4);
  EXPECT_EQ(::GetFocus(), w->m_hWnd) << "the release keeps the cell being edited";
  EXPECT_EQ(cell->Editor().GetDisplayText(), "15.01.2024");
  // an inactive cell's window tells nothing
  w->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  g->modified = 0;
  w->SendMessage(WM_KEYUP, VK_TAB, 1);
  EXPECT_EQ(g->modified, 0);
}

// A date-time cell that notes which of its drawing routines ran, for what.
class NotingDateCell : public CGXDateTimeCtrl {
 public:
  using CGXDateTimeCtrl::CGXDateTimeCtrl;
  void DrawSpin(CDC* pDC, CGXBDTGadget* g, const CRect& clip) override {
    Note("spin", g, clip);
    CGXDateTimeCtrl::DrawSpin(pDC, g, clip);
  }
  void DrawNumber(CDC* pDC, CGXBDTGadget* g, const CRect& clip) override {
    Note("number:" + g->GetText(), g, clip);
    CGXDateTimeCtrl::DrawNumber(pDC, g, clip);
  }
  void DrawName(CDC* pDC, CGXBDTGadget* g, const CRect& clip) override {
    Note("name:" + g->GetText(), g, clip);
    CGXDateTimeCtrl::DrawName(pDC, g, clip);
  }
  void DrawLiteral(CDC* pDC, CGXBDTGadget* g, const CRect& clip) override {
    Note("literal:" + g->GetText(), g, clip);
    CGXDateTimeCtrl::DrawLiteral(pDC, g, clip);
  }
  void DrawDropButton(CDC* pDC, CGXBDTGadget* g, const CRect& clip) override {
    Note("button", g, clip);
    CGXDateTimeCtrl::DrawDropButton(pDC, g, clip);
  }
  void Note(const CString& what, CGXBDTGadget* g, const CRect& clip) {
    log += std::string(what.GetString()) + " ";
    EXPECT_FALSE(g->m_rect.IsRectEmpty()) << what.GetString();
    EXPECT_EQ(clip.TopLeft(), CPoint(0, 0));
  }
  std::string log;
};

// Inactive cells draw their gadgets through the cell's routines: a name,
// a number that does not fill its box and a literal text that joins no
// neighbour each by its own; fields that fill their boxes go out as one
// run; the buttons only in the current cell.
TEST_F(DateTimeCellTest, InactiveCellsDrawTheirGadgetsThroughTheCellsRoutines) {
  CGXGridWnd* g = MakeGrid(4, 2, 380, 100);
  auto* cell = new NotingDateCell(g, GX_IDS_CTRL_DATETIME);
  const WORD kNoting = 30501;
  g->RegisterControl(kNoting, cell);
  g->SetColWidth(1, 2, 160);
  g->SetStyleRange(CGXCellRange(1, 1), Cell("dddd, MMMM d", Number(2024, 3, 4), kNoting));
  g->SetStyleRange(CGXCellRange(2, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15), kNoting));
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  cell->log.clear();
  g->RedrawRowCol(CGXCellRange(1, 1), GX_UPDATENOW);
  for (const char* part : {"name:Monday ", "literal:,", "name:March ", "number:4 "})
    EXPECT_NE(cell->log.find(part), std::string::npos) << part << " in " << cell->log;
  EXPECT_EQ(cell->log.find("spin"), std::string::npos) << "no buttons outside the current cell";
  // fields that all fill their boxes go out as one run
  g->SetStyleRange(CGXCellRange(1, 1), Cell("dd.MM.yyyy", Number(2024, 1, 15), kNoting));
  g->UpdateWindow();
  cell->log.clear();
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(cell->log, "") << "one run of text";
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  cell->log.clear();
  g->RedrawRowCol(CGXCellRange(2, 1), GX_UPDATENOW);
  EXPECT_NE(cell->log.find("spin"), std::string::npos) << cell->log;
  EXPECT_NE(cell->log.find("button"), std::string::npos) << cell->log;
}

// An entered text is split into the parts that fill the fields: at blanks,
// line breaks, punctuation and the cell's own separators.
TEST_F(DateTimeCellTest, AnEnteredTextSplitsIntoItsParts) {
  CGXGridWnd* g = DateGrid(1);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  const CGXStyle& style = g->LookupStyleRowCol(1, 1);
  auto split = [&](const char* text) {
    std::vector<CString> parts;
    cell->SplitValueText(text, style, parts);
    std::string joined;
    for (const CString& p : parts) joined += std::string(p.GetString()) + "|";
    return joined;
  };
  EXPECT_EQ(split("12.03,2024  10:15"), "12|03|2024|10|15|");
  EXPECT_EQ(split(" March\r\n4 "), "March|4|");
  EXPECT_EQ(split(""), "");
  EXPECT_EQ(split("2024T10"), "2024T10|");
  // letters of every alphabet, and digits apart from them; other
  // characters of every script end a part
  EXPECT_EQ(split("1552年03月03日"), "1552|年|03|月|03|日|");
  EXPECT_EQ(split("M\u00E4rz 2024, 9\u00A0Uhr"), "M\u00E4rz|2024|9|Uhr|");
  EXPECT_EQ(split("30 de maig\u060C 6730"), "30|de|maig|6730|");
  EXPECT_EQ(split("kl. 13.27"), "kl|13|27|");
  cell->m_strSeparators = "T";
  EXPECT_EQ(split("2024T10"), "2024|10|");
}

// A click given as x and y acts as one given as a point: the field under
// it becomes current in the activated cell.
TEST_F(DateTimeCellTest, AClickAtXAndYPicksTheFieldThere) {
  CGXGridWnd* g = DateGrid(1);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  const CRect r = cell->GetCellRect(1, 1);
  // the year field: right of two thirds of the "dd.MM.yyyy" text
  CClientDC dc(g);
  CFont* old = g->LoadFont(&dc, g->LookupStyleRowCol(1, 1));
  const int yearX = r.left + 1 + dc.GetTextExtent("15.01.20").cx;
  if (old) dc.SelectObject(old);
  ASSERT_TRUE(cell->ClickAt(0, yearX, r.CenterPoint().y, TRUE));
  EXPECT_TRUE(cell->IsActive());
  CGXBDTGadget* cur = cell->Editor().GetGadget(cell->Editor().GetCurrentGadget());
  EXPECT_EQ(cur->GetText(), "2024");
}

TEST_F(DateTimeCellTest, TheEditorsSpinRepeatsWhileHeld) {
  quilex::VirtualClockScope clock;
  CGXGridWnd* g = DateGrid(2);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_HOME, 1);  // the day
  quilex::offscreen::Pump();
  CWnd* w = cell->GetWndPtr();
  ASSERT_NE(w, nullptr);
  CRect spin = SpinRect(cell);
  ASSERT_FALSE(spin.IsRectEmpty());
  CPoint up(spin.CenterPoint().x, spin.top + 2);
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
  EXPECT_EQ(cell->Editor().GetDisplayText(), "16.01.2024");
  EXPECT_EQ(::GetCapture(), w->m_hWnd);
  // held for 1 s: the first repeat after 500 ms, then one every 100 ms
  auto pump = [](int ms) {
    MSG msg;
    for (int t = 0; t < ms; t += 50) {
      quilex::AdvanceVirtualClock(50);
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    }
  };
  pump(1000);
  EXPECT_EQ(cell->Editor().GetDisplayText(), "22.01.2024");
  w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  EXPECT_NE(::GetCapture(), w->m_hWnd);
  pump(500);
  EXPECT_EQ(cell->Editor().GetDisplayText(), "22.01.2024") << "released: no more steps";
  EXPECT_TRUE(cell->IsActive());
  EXPECT_EQ(::GetFocus(), w->m_hWnd);
  w->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), Number(2024, 1, 22));
}

TEST_F(DateTimeCellTest, ANarrowEditorScrollsTheCurrentFieldIntoView) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetFocus();
  g->SetColWidth(1, 1, 80);
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), Cell("dd.MM.yyyy HH:mm", Number(2024, 1, 15, 9, 45)));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);  // the minutes, beyond the cell's width
  quilex::offscreen::Pump();
  CWnd* w = cell->GetWndPtr();
  ASSERT_NE(w, nullptr);
  CGXDateTimeCellEditor& ed = cell->Editor();
  CRect client;
  w->GetClientRect(&client);
  const int room = client.Width() - ed.m_nFixedWidth, off = ed.m_nScrollOffset;
  ASSERT_GT(off, 0) << "scrolled";
  CRect minutes = ed.GetGadget(ed.GetCurrentGadget())->m_rect;
  EXPECT_GE(minutes.left - off, 0);
  EXPECT_LE(minutes.right - off, room) << "in view left of the buttons";
  // the fields are drawn where the clicks find them
  int pixelsInMinutes = 0;
  CClientDC dc(w);
  for (int x = minutes.left - off; x < minutes.right - off; ++x)
    pixelsInMinutes += dc.GetPixel(x, client.Height() / 2) == ::GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_GT(pixelsInMinutes, 0) << "the marked field shows in view";
  int hour = -1;
  for (int i = 0; i < ed.GetGadgetCount(); ++i)
    if (ed.GetGadget(i)->m_nFieldId == GXDT_HOUR24) hour = i;
  ASSERT_GE(hour, 0);
  CPoint at(ed.GetGadget(hour)->m_rect.CenterPoint().x - off, client.Height() / 2);
  ASSERT_GT(at.x, 0);
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  CString sel;
  EXPECT_TRUE(cell->GetSelectedText(sel));
  EXPECT_EQ(sel, "9") << "the hour, where it is drawn";
  // another cell's click reads the fields as they show, unscrolled
  g->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->UpdateWindow();
  CRect r = cell->GetCellRect(2, 1);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 3, r.CenterPoint().y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 3, r.CenterPoint().y));
  EXPECT_TRUE(cell->GetSelectedText(sel));
  EXPECT_EQ(sel, "15") << "the day";
}

}  // namespace

namespace {

// Date cells of every format type in one row of a plain grid (or of a
// formula sheet): time, short date, long date, a custom format of two-digit
// years and the month's name, short date and time.
class EveryLanguageDateCells : public GridTest {
 protected:
  static constexpr const char* kTypes[] = {"0", "1", "2", "3", "4"};
  CGXGridWnd* Cells() {
    CGXGridWnd* g = MakeGrid(3, 5, 900, 120);
    for (DWORD c = 1; c <= 5; ++c) {
      CGXStyle s;
      s.SetControlId(GX_IDS_CTRL_DATETIME).SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, kTypes[c - 1]);
      if (c == 4) s.SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "ddd d MMMM yy, h:mm tt");
      g->SetStyleRange(CGXCellRange(1, c), s);
    }
    return g;
  }
  // The cell holds the value; its shown text, put back as a paste or a
  // program puts a text into it (SetControlText), leaves the value it
  // holds as it was: what the format hides stays.  "" where it does, else
  // what it holds then.
  static std::string PutBack(CGXGridWnd* g, DWORD col, const COleDateTime& value) {
    CString number;
    number.Format("%.13g", (double)value.m_dt);
    g->SetValueRange(CGXCellRange(1, col), number);
    CString shown;
    if (!g->GetControl(1, col)->GetControlText(shown, 1, col, nullptr, g->LookupStyleRowCol(1, col)))
      return "shows nothing";
    g->SetControlTextRowCol(1, col, shown, GX_UPDATENOW, nullptr);
    const COleDateTime held(quilex::CAtof(g->GetValueRowCol(1, col)));
    if (held.Format("%Y-%m-%d %H:%M:%S") == value.Format("%Y-%m-%d %H:%M:%S")) return "";
    return "\"" + shown.str() + "\" put back holds " + held.Format("%Y-%m-%d %H:%M:%S").str();
  }
};

}  // namespace

// In every language the C library has, a date cell of every format type
// that holds a date and time of the years 100 to 9999 keeps it when its
// shown text is put back into it: the date of a time cell, the time of a
// date cell, the century of a two-digit year ("13時27分25秒", "kl. 13.27",
// "1552年03月03日", "divendres, 30 de maig 6730" as they show them).
TEST_F(EveryLanguageDateCells, AShownTextPutBackKeepsWhatTheFormatHides) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  CGXGridWnd* g = Cells();
  auto language = [&](const std::string& name) -> const quilex::LocaleTable& {
    size_t k = 0;
    while (k + 1 < every.names().size() && every.names()[k] != name) ++k;
    return every.tables()[k];
  };
  // the values the languages' own texts lost
  const struct {
    const char* language;
    DWORD col;
    COleDateTime value;
  } cases[] = {
      {"ja_JP.UTF-8", 1, COleDateTime(9972, 9, 28, 7, 7, 0)},
      {"ja_JP.UTF-8", 2, COleDateTime(1552, 3, 3, 9, 11, 23)},
      {"nb_NO.UTF-8", 1, COleDateTime(2019, 9, 28, 13, 27, 25)},
      {"ca_ES.UTF-8", 3, COleDateTime(6730, 5, 30, 8, 1, 2)},
      {"uk_UA.UTF-8", 3, COleDateTime(2024, 3, 15, 9, 4, 7)},
      {"vi_VN.UTF-8", 3, COleDateTime(2024, 5, 15, 9, 4, 7)},
      {"ko_KR.UTF-8", 5, COleDateTime(1552, 3, 3, 9, 11, 23)},
      {"zh_CN.UTF-8", 1, COleDateTime(150, 1, 2, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    UserLanguageScope scope(language(c.language));
    EXPECT_EQ(PutBack(g, c.col, c.value), "") << c.language << ", format type " << kTypes[c.col - 1];
  }
  quilex::testing::CheckProperty(3, [&] {
    const COleDateTime value(*rc::gen::inRange(100, 10000), *rc::gen::inRange(1, 13), *rc::gen::inRange(1, 29),
                             *rc::gen::inRange(0, 24), *rc::gen::inRange(0, 60), *rc::gen::inRange(0, 60));
    for (size_t k = 0; k < every.names().size(); ++k) {
      UserLanguageScope scope(every.tables()[k]);
      for (DWORD col = 1; col <= 5; ++col) {
        const std::string lost = PutBack(g, col, value);
        if (!lost.empty())
          RC_FAIL(every.names()[k] + ", format type " + kTypes[col - 1] + ", " +
                  value.Format("%Y-%m-%d %H:%M:%S").str() + ": " + lost);
      }
    }
  });
}
