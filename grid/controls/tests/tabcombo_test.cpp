// Tabbed combo boxes: the cell shows one column and stores another, the
// list shows the columns under a header of titles, typed text completes to
// the first line it starts, the shared lookup tables never learn typed
// prefixes and sorting works on a copy of the choice list.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxparam.h>
#include <grid/gxtabcombo.h>
#include <platform/locale.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/picture.h>

#include <gtest/gtest.h>

namespace {

const char* const kFruit = "Name\tCode\tColour\nApple\t1\tred\nPear\t2\tgreen\nPlum\t3\tblue";

class TabbedComboTest : public GridTest {
 protected:
  CGXGridWnd* Grid(WORD control, int height = 300) {
    CGXGridWnd* g = MakeGrid(12, 3, 420, height);
    g->SetColWidth(1, 1, 110);
    g->SetRowHeight(1, 12, 22);
    CGXStyle s;
    s.SetControlId(control).SetChoiceList(kFruit);
    s.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "1");
    s.SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "0");
    g->SetStyleRange(CGXCellRange(1, 1, 12, 1), &s);
    g->SetValueRange(CGXCellRange(1, 1), "2");
    g->SetFocus();
    return g;
  }
  CString Shown(CGXGridWnd* g, DWORD r, DWORD c) {
    CString s;
    g->GetControl(r, c)->GetControlText(s, r, c, nullptr, g->LookupStyleRowCol(r, c));
    return s;
  }
  static void ListKey(UINT vk) {
    CWnd* f = CWnd::GetFocus();
    ASSERT_TRUE(f);
    f->SendMessage(WM_KEYDOWN, vk, 1);
    f->SendMessage(WM_KEYUP, vk, 1);
    quilex::offscreen::Pump();
  }
};

TEST_F(TabbedComboTest, DrawnFormShowsTheDisplayColumnStoresTheValueAndCompletesTypedText) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_TABBED_COMBOBOX);
  EXPECT_EQ(Shown(g, 1, 1), "Pear");
  // picking Apple in the list stores its code
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  auto* c = static_cast<CGXTabbedComboBox*>(g->GetControl(2, 1));
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXTabbedComboBox)));
  ASSERT_TRUE(c->IsDroppedDown());
  EXPECT_EQ(c->GetListBox()->GetCount(), 3) << "the title line is no item";
  ListKey(VK_HOME);
  ListKey(VK_RETURN);
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "1");
  // typing p completes to Pear with the rest selected; the next key replaces it
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_CHAR, 'p', 1);
  CString text;
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Pear");
  // the completed part is the edit's selection
  CEdit* edit = c->GetEditWnd();
  ASSERT_TRUE(edit && edit->m_hWnd);
  int start = 0, end = 0;
  edit->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 4));
  g->SendMessage(WM_CHAR, 'l', 1);
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Plum");
  edit->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 4));
  g->SendMessage(WM_CHAR, 'x', 1);  // starts no line: refused
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Plum");
  // Left (ending the selection at its start) and Home move the caret
  // inside the text; the cell stays current
  edit->SendMessage(WM_KEYDOWN, VK_LEFT, 1);
  edit->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 2));
  edit->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  edit->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0));
  // what the grid measures meanwhile is the value the text stands for
  CGXStyle measured = g->LookupStyleRowCol(3, 1);
  c->UpdateStyleValue(3, 1, measured);
  EXPECT_EQ(measured.GetValue(), "3");
  DWORD row = 0, col = 0;
  ASSERT_TRUE(g->GetCurrentCell(row, col));
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(3u, 1u));
  EXPECT_TRUE(c->IsActive());
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "3");
  // a value no line has leaves the edit empty; an item's value shows its
  // display text, all of it selected
  g->SetValueRange(CGXCellRange(4, 1), "9");
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  CString shown;
  edit->GetWindowText(shown);
  EXPECT_EQ(shown, "");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  edit->GetWindowText(shown);
  EXPECT_EQ(shown, "Pear");
  edit->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 4));
}

// Typed text completes in the user's language: in Turkish "i" starts
// "İzmir" (two bytes) and not "Irmak", and the completed rest is selected.
TEST_F(TabbedComboTest, TypedTextCompletesInTheUsersLanguage) {
  quilex::LocaleScope turkish(quilex::TurkishTestLocale());
  CGXGridWnd* g = Grid(GX_IDS_CTRL_TABBED_COMBOBOX);
  CGXStyle s;
  s.SetChoiceList("Name\tCode\nIrmak\t1\n\xC4\xB0zmir\t2");
  g->SetStyleRange(CGXCellRange(3, 1), &s);
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_CHAR, 'i', 1);
  auto* c = static_cast<CGXTabbedComboBox*>(g->GetControl(3, 1));
  CString text;
  c->GetCurrentText(text);
  EXPECT_EQ(text, "\xC4\xB0zmir");
  int start = 0, end = 0;
  c->GetEditWnd()->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 6));
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "2");
}

TEST_F(TabbedComboTest, ColumnLayoutTakesExplicitWidthsAndAtMostTenColumns) {
  CGXTabbedSettings s;
  int measured[GX_TABBED_MAXCOLS] = {30, 40, 20};
  s.m_strColWidths = "50,0";
  CGXTabbedLayout l;
  s.Layout(measured, 3, l);
  EXPECT_EQ(l.nColCount, 2);
  EXPECT_EQ(l.colRights[0], 50);
  EXPECT_EQ(l.colRights[1], 50) << "the second column is hidden";
  EXPECT_EQ(l.colRights[2], 50 + 20 + 4) << "the third is measured";
  // only the display column is measured when not every column is shown
  s.m_strColWidths.Empty();
  s.m_bShowAllColumns = FALSE;
  s.m_nDisplayCol = 1;
  s.Layout(measured, 3, l);
  EXPECT_EQ(l.colRights[0], 0);
  EXPECT_EQ(l.colRights[1], 44);
  // a line of twelve fields: the tenth takes the rest of the line
  CString line = "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl";
  int widths[GX_TABBED_MAXCOLS] = {};
  CClientDC dc(nullptr);
  MeasureTabbedColumns(&dc, line, GX_TABBED_MAXCOLS, widths);
  EXPECT_GE(widths[9], widths[8]) << "the tenth field keeps the rest of the line";
}

TEST_F(TabbedComboTest, SortingWorksOnACopyAndTypedPrefixesNeverJoinTheSharedTables) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_TABBED_COMBOBOX);
  CGXStyle s;
  s.SetChoiceList("Name\tCode\nPlum\t3\nApple\t1\nPear\t2");
  s.SetUserAttribute(GX_IDS_UA_TABLIST_SORTCOL, "0");
  s.SetUserAttribute(GX_IDS_UA_TABLIST_LOOKUPTABLE, "4");
  g->SetStyleRange(CGXCellRange(5, 1, 6, 1), &s);
  g->SetStyleRange(CGXCellRange(6, 1), &CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  auto* c = static_cast<CGXTabbedComboBox*>(g->GetControl(5, 1));
  ASSERT_TRUE(c->IsDroppedDown());
  CString first;
  c->GetListBox()->GetText(0, first);
  EXPECT_EQ(first, "Apple\t1") << "the list is sorted";
  ListKey(VK_ESCAPE);
  const CGXStyle& after = g->LookupStyleRowCol(5, 1);
  EXPECT_EQ(CString(after.GetChoiceList()), "Name\tCode\nPlum\t3\nApple\t1\nPear\t2")
      << "the cell's own list is left as stored";
  EXPECT_EQ(CString(after.GetUserAttribute(GX_IDS_UA_TABLIST_SORTCOL).GetValue()), "0");
  // typing through the shared tables: a prefix is accepted but never kept
  g->SendMessage(WM_CHAR, 'a', 1);
  CGXGridParam* p = g->GetParam();
  ASSERT_GT(p->m_arDisplayTables.size(), 4u);
  ASSERT_TRUE(p->m_arDisplayTables[4]);
  EXPECT_EQ(p->m_arDisplayTables[4]->size(), 3u) << "the three lines, no typed prefix";
  EXPECT_EQ(p->m_arDisplayTables[4]->count("a"), 0u);
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(5, 1), "1");
  // a change of the list drops the slot's tables and counts the change
  int version = p->m_nTabbedTableVersion;
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  g->SetStyleRange(CGXCellRange(5, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_TABBED_COMBOBOX).SetChoiceList("Name\tCode\nQuince\t9"));
  EXPECT_GT(p->m_nTabbedTableVersion, version);
  EXPECT_EQ(Shown(g, 5, 1), "") << "the stored 1 names no line now";
  // a long value column is stored whole
  CString longCode('7', 200);
  g->SetStyleRange(CGXCellRange(7, 1), &CGXStyle().SetChoiceList("Name\tCode\nLong\t" + longCode));
  ASSERT_TRUE(g->SetCurrentCell(7, 1));
  for (char ch : std::string("Lo")) g->SendMessage(WM_CHAR, (BYTE)ch, 1);
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(7, 1), longCode);
}

TEST_F(TabbedComboTest, TheHeaderSitsOverTheListBelowOrAboveTheCell) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_TABBED_COMBOBOX);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  auto* c = static_cast<CGXTabbedComboBox*>(g->GetControl(2, 1));
  ASSERT_TRUE(c->IsDroppedDown());
  CRect cell = g->CalcCellRect(2, 1), list, header;
  g->ClientToScreen(&cell);
  c->GetDropDownWnd()->GetWindowRect(&list);
  ASSERT_TRUE(c->GetHeader()->m_hWnd && c->GetHeader()->IsWindowVisible());
  c->GetHeader()->GetWindowRect(&header);
  EXPECT_NEAR(header.top, cell.bottom, 1);
  EXPECT_EQ(list.top, header.bottom);
  EXPECT_GE(list.Width(), c->m_layout.nTotalWidth);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(c->GetDropDownWnd()->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/tabbed_list.png"));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(c->GetHeader()->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/tabbed_header.png"));
  ListKey(VK_ESCAPE);
  EXPECT_FALSE(c->GetHeader()->IsWindowVisible());
  // where the work area ends, list and header go above the cell
  CRect low = g->CalcCellRect(10, 1);
  g->ClientToScreen(&low);
  CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)), work = screen;
  work.bottom = low.bottom + 30;
  quilex::user::SetMonitors({{screen, work}});
  ASSERT_TRUE(g->SetCurrentCell(10, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  c->GetDropDownWnd()->GetWindowRect(&list);
  c->GetHeader()->GetWindowRect(&header);
  EXPECT_LE(list.bottom, low.top + 1);
  EXPECT_EQ(header.bottom, list.top);
  quilex::user::SetMonitors({});
}

// The windowed tabbed combo's window, made for a style and id: its rows are
// owner-drawn strings in a scrolled list whatever the style given.
TEST_F(TabbedComboTest, TheWindowedFormsWindowDrawsItsRowsItself) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_CBS_TABBED_DROPDOWN);
  CGXTabbedComboBoxWnd c(g, 0, 0);
  ASSERT_TRUE(c.CreateControlWindows(CBS_DROPDOWN, GX_IDS_CTRL_CBS_TABBED_DROPDOWN));
  const DWORD style = c.GetComboWnd()->GetStyle();
  EXPECT_EQ(style & (CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT),
            DWORD(CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT));
  EXPECT_EQ(style & 3, DWORD(CBS_DROPDOWN));
  EXPECT_EQ(c.GetComboWnd()->GetDlgCtrlID(), GX_IDS_CTRL_CBS_TABBED_DROPDOWN);
  EXPECT_TRUE(c.m_bHasStrings);
}

TEST_F(TabbedComboTest, WindowedFormShowsRowsStoresTheValueAndCompletesInItsEdit) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_CBS_TABBED_DROPDOWN);
  EXPECT_EQ(Shown(g, 1, 1), "Pear");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXTabbedComboBoxWnd*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXTabbedComboBoxWnd)));
  CComboBox* combo = c->GetComboWnd();
  ASSERT_TRUE(combo && combo->m_hWnd);
  EXPECT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), 1);
  // typed text completes to the first row it starts
  g->SendMessage(WM_CHAR, 'a', 1);
  quilex::offscreen::Pump();
  CWnd* edit = CWnd::GetFocus();
  ASSERT_TRUE(edit);
  edit->SendMessage(WM_CHAR, 'p', 1);
  CString text;
  combo->GetWindowText(text);
  EXPECT_EQ(text, "Apple");
  edit->SendMessage(WM_CHAR, 'z', 1);  // starts no row: the text stays
  combo->GetWindowText(text);
  EXPECT_EQ(text, "Apple");
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "1");
  // the drop list stores the picked row's code
  g->SetStyleRange(CGXCellRange(4, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST));
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  quilex::offscreen::Key(VK_MENU, true);
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Key(VK_MENU, false);
  quilex::offscreen::Pump();
  auto* d = static_cast<CGXTabbedComboBoxWnd*>(g->GetCurrentCellControl());
  ASSERT_TRUE(d->GetComboWnd()->GetDroppedState());
  ASSERT_TRUE(d->GetHeader() && d->GetHeader()->m_hWnd);
  EXPECT_TRUE(d->GetHeader()->IsWindowVisible());
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/tabbed_wnd.png"));
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_FALSE(d->GetHeader()->IsWindowVisible());
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(4, 1), "2");
}

}  // namespace
