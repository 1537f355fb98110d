// Drawn combo-box cells: choice-list lookups, value modes, and the
// drop-down list opened by keys and the button, placed below or above the
// cell, taking its choice and closing when the focus leaves.
#include "fixture.h"

#include <grid/gxcombo.h>
#include <grid/gxcore.h>
#include <grid/gxtabcombo.h>
#include <platform/locale.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <platform/testing/monitors.h>

#include <gtest/gtest.h>

namespace {

TEST(ChoiceList, ItemsAndLookups) {
  // English words ("LIME", "spikes"): their i and I are a pair in English, not in Turkish
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  CString item;
  EXPECT_TRUE(GetChoiceListItem(item, "a\r\nb\rc", 2));
  EXPECT_EQ(item, "c");
  EXPECT_FALSE(GetChoiceListItem(item, "a\r\nb\rc", 3));
  EXPECT_EQ(item, "");
  EXPECT_FALSE(GetChoiceListItem(item, "a", -1));
  EXPECT_EQ(FindStringInChoiceList(item, "ap", "Apple\nApricot\nBanana", FALSE), 0);
  EXPECT_EQ(item, "Apple");
  EXPECT_EQ(FindStringInChoiceList(item, "APRICOT", "Apple\nApricot\nBanana", FALSE), 1);
  EXPECT_EQ(FindStringInChoiceList(item, "ap", "Apple\nApricot\nBanana", TRUE), -1);
  EXPECT_EQ(item, "");
  EXPECT_EQ(FindStringInChoiceList(item, "", "Apple", FALSE), -1);
  // 100,000 lines and lines past 255 characters: found whole
  CString big;
  for (int i = 0; i < 100000; ++i) big += "line\n";
  CString longLine('x', 300);
  big += longLine;
  EXPECT_EQ(FindStringInChoiceList(item, longLine, big, TRUE), 100000);
  EXPECT_EQ(item.GetLength(), 300);
}

// Items are found in either case as the user's language folds them.
TEST(ChoiceList, LookupsFoldByTheUsersLanguage) {
  const struct {
    const quilex::LocaleTable* table;
    const char *text, *list;
    BOOL exact;
    int index;
  } cases[] = {
      {&quilex::GermanTestLocale(), "\xC3\xA4P", "Birne\n\xC3\x84pfel", FALSE, 1},
      {&quilex::GermanTestLocale(), "M\xC3\x9CLLER", "Meier\nM\xC3\xBCller", TRUE, 1},
      {&quilex::EnglishUSLocale(), "\xD0\xBC\xD0\xBE", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", FALSE, 0},
      {&quilex::EnglishUSLocale(), "IN", "inci", FALSE, 0},
      {&quilex::TurkishTestLocale(), "IN", "inci", FALSE, -1},
      {&quilex::TurkishTestLocale(), "iz", "Irmak\n\xC4\xB0zmir", FALSE, 1},
      {&quilex::TurkishTestLocale(), "\xC4\xB1rmak", "IRMAK", TRUE, 0},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    CString item;
    EXPECT_EQ(FindStringInChoiceList(item, c.text, c.list, c.exact), c.index)
        << c.table->Get(LOCALE_SLANGUAGE) << ": " << c.text;
  }
}

// A long list is split once and its lines kept; each step changes the list
// (or the index asked) and the item must come from the list as it is now.
TEST(ChoiceList, ItemsOfALongListFollowEachChangeOfTheList) {
  CString list;
  for (int i = 0; i < 400; ++i) list += CString("item ") + CString('a' + i % 26, 1) + "\r\n";
  const int firstItem = 0, secondItem = 8;  // offsets of lines 0 and 1
  struct Step {
    const char* what;
    void (*change)(CString& list);
    int n;
    const char* item;  // nullptr: no such line
  };
  const Step steps[] = {
      {"as built", [](CString&) {}, 1, "item b"},
      {"a line beyond the end", [](CString&) {}, 400, nullptr},
      {"a character changed in place", [](CString& l) { l.SetAt(secondItem + 5, 'X'); }, 1, "item X"},
      {"written through the buffer",
       [](CString& l) {
         l.GetBuffer(0)[firstItem + 5] = 'Y';
         l.ReleaseBuffer();
       },
       0, "item Y"},
      {"a line added", [](CString& l) { l += "item new"; }, 400, "item new"},
      {"another text of the same length",
       [](CString& l) {
         CString other(l);
         other.SetAt(5, 'Z');
         l = other;
       },
       0, "item Z"},
      {"the same text in a buffer of its own", [](CString& l) { l = CString((LPCTSTR)l, l.GetLength()); }, 0, "item Z"},
      {"lines ended by CR and LF alone",
       [](CString& l) {
         l.Replace("\r\n", "\n");
         l.Replace("item Z\n", "item Z\r");
       },
       1, "item X"},
      {"a short list", [](CString& l) { l = "one\ntwo"; }, 1, "two"},
  };
  for (const Step& st : steps) {
    st.change(list);
    CString item;
    EXPECT_EQ(GetChoiceListItem(item, list, st.n), st.item != nullptr) << st.what;
    EXPECT_STREQ(item, st.item ? st.item : "") << st.what;
  }
}

class ComboCellTest : public GridTest {
 protected:
  // counts the changes the grid hears of
  struct Counting : CGXGridWnd {
    int modified = 0;
    void OnModifyCell(DWORD, DWORD) override { ++modified; }
  };
  CGXGridWnd* Grid(int height = 300, CGXGridWnd* pGrid = nullptr) {
    CGXGridWnd* g = MakeGrid(20, 4, 400, height, pGrid);
    g->SetColWidth(1, 1, 120);
    g->SetFocus();
    return g;
  }
  CGXComboBox* Combo(CGXGridWnd* g, DWORD r, DWORD c) { return static_cast<CGXComboBox*>(g->GetControl(r, c)); }
  static void AltDown(CGXGridWnd* g) { g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1); }
  static void ListKey(UINT vk) {
    CWnd* f = CWnd::GetFocus();
    ASSERT_TRUE(f);
    f->SendMessage(WM_KEYDOWN, vk, 1);
    f->SendMessage(WM_KEYUP, vk, 1);
    quilex::offscreen::Pump();
  }
};

TEST_F(ComboCellTest, IndexModeOpensBelowTakesTheChoiceAndShowsItsText) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList("Apple\nPear\nPlum"));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  AltDown(g);
  CGXComboBox* c = Combo(g, 2, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  CRect drop, cell = g->CalcCellRect(2, 1);
  c->GetDropDownWnd()->GetWindowRect(&drop);
  g->ClientToScreen(&cell);
  EXPECT_NEAR(drop.top, cell.bottom, 1) << "directly below the cell";
  EXPECT_EQ(CWnd::GetFocus(), c->GetListBox());
  ListKey(VK_DOWN);
  ListKey(VK_RETURN);
  EXPECT_FALSE(c->IsDroppedDown());
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "1");
  CString shown;
  c->GetControlText(shown, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
  EXPECT_EQ(shown, "Pear");
}

TEST_F(ComboCellTest, NearTheWorkAreasBottomTheListOpensAboveTheCell) {
  CGXGridWnd* g = Grid();
  CRect cell = g->CalcCellRect(10, 1);
  g->ClientToScreen(&cell);
  CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  CRect work = screen;
  work.bottom = cell.bottom + 20;  // the work area ends 20 pixels below the cell
  quilex::user::SetMonitors({{screen, work}});
  g->SetStyleRange(CGXCellRange(10, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX).SetChoiceList("a\nb\nc\nd"));
  ASSERT_TRUE(g->SetCurrentCell(10, 1));
  AltDown(g);
  CGXComboBox* c = Combo(g, 10, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  CRect drop;
  c->GetDropDownWnd()->GetWindowRect(&drop);
  EXPECT_LE(drop.bottom, cell.top + 1) << "above the cell";
  EXPECT_GE(drop.top, work.top);
  ListKey(VK_DOWN);
  ListKey(VK_DOWN);
  ListKey(VK_RETURN);
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(10, 1), "c") << "free-text mode stores the item's text";
  quilex::user::SetMonitors({});
}

// A cell on another monitor than most of its grid: the list opens on the
// monitor that holds the cell, whole on its work area and next to the cell
// (above it where that work area ends below the cell), as the tabbed combo's
// list does.
TEST_F(ComboCellTest, TheListOpensOnTheMonitorOfItsCell) {
  struct Kind {
    const char* name;
    UINT id;
  } kinds[] = {{"combo", GX_IDS_CTRL_COMBOBOX},
               {"drop-down list", GX_IDS_CTRL_CBS_DROPDOWNLIST_EX},
               {"tabbed combo", GX_IDS_CTRL_TABBED_COMBOBOX}};
  struct Restore {
    ~Restore() { quilex::user::SetMonitors({}); }
  } restore;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = Grid();
    CRect grid, cell = g->CalcCellRect(10, 1);
    g->GetWindowRect(&grid);
    g->ClientToScreen(&cell);
    // the cell on the left monitor, most of the grid on the right one, the
    // primary; the left one's work area ends 20 pixels below the cell
    const LONG edge = cell.right + 2;
    ASSERT_GT(grid.right - edge, edge - grid.left) << "most of the grid on the right monitor";
    const RECT left{edge - 1280, 0, edge, 1024}, right{edge, 0, edge + 1280, 1024};
    RECT leftWork = left;
    leftWork.bottom = cell.bottom + 20;
    quilex::user::SetMonitors({{right, right}, {left, leftWork}});
    g->SetStyleRange(CGXCellRange(10, 1),
                     &CGXStyle().SetControlId(k.id).SetChoiceList("a\tone\nb\ttwo\nc\tthree\nd\tfour"));
    ASSERT_TRUE(g->SetCurrentCell(10, 1));
    AltDown(g);
    CGXComboBox* c = Combo(g, 10, 1);
    ASSERT_TRUE(c->IsDroppedDown());
    CRect drop;
    ASSERT_TRUE(c->GetDropDownWnd() && c->GetDropDownWnd()->m_hWnd);
    c->GetDropDownWnd()->GetWindowRect(&drop);
    ASSERT_FALSE(drop.IsRectEmpty());
    EXPECT_TRUE(quilex::testing::WholeOn(drop, leftWork));
    EXPECT_LE(drop.bottom, cell.top + 1) << "above the cell";
    EXPECT_LT(drop.left, cell.right) << "over the cell";
    ListKey(VK_ESCAPE);
    quilex::user::SetMonitors({});
  }
}

TEST_F(ComboCellTest, EscAndLostFocusCloseTheListWithoutAChange) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_TEXTFIT).SetChoiceList("Apple\nPear").SetValue("Pear"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  AltDown(g);
  CGXComboBox* c = Combo(g, 1, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  ListKey(VK_ESCAPE);
  EXPECT_FALSE(c->IsDroppedDown());
  AltDown(g);
  ASSERT_TRUE(c->IsDroppedDown());
  // another top-level window takes the focus
  CWnd other;
  ASSERT_TRUE(
      other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr, nullptr));
  other.SetFocus();
  quilex::offscreen::Pump();
  EXPECT_FALSE(c->IsDroppedDown());
  other.DestroyWindow();
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear");
}

// Alt+Down as the keyboard gives it (Alt down, Down down, Down up, Alt up):
// the list opens and stays open through the key-ups, and the next Alt+Down
// closes it; the same in the check-list and the drawn tabbed combos.
TEST_F(ComboCellTest, ARealAltDownOpensTheListAndTheNextOneClosesIt) {
  auto altDown = [] {
    quilex::offscreen::Key(VK_MENU, true);
    quilex::offscreen::Key(VK_DOWN, true);
    quilex::offscreen::Key(VK_DOWN, false);
    quilex::offscreen::Key(VK_MENU, false);
  };
  for (WORD control : {GX_IDS_CTRL_COMBOBOX, GX_IDS_CTRL_CHECKLIST_COMBOBOX, GX_IDS_CTRL_TABBED_COMBOBOX}) {
    CGXGridWnd* g = Grid();
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(control).SetChoiceList("Apple\nPear\nPlum"));
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    CGXComboBox* c = Combo(g, 1, 1);
    altDown();
    ASSERT_TRUE(c->IsDroppedDown()) << control;
    EXPECT_EQ(CWnd::GetFocus(), c->GetListBox()) << control;
    altDown();
    EXPECT_FALSE(c->IsDroppedDown()) << control;
    DropGrid();
  }
}

// Esc or Alt+Down in the open list closes it and keeps what was picked
// there: the cell stays in editing and stores the pick when left.  Each
// item reached in the list is taken at once, and the grid hears of it.
TEST_F(ComboCellTest, ClosingTheListFromItKeepsThePickedItem) {
  for (UINT closeKey : {(UINT)VK_ESCAPE, (UINT)VK_DOWN}) {
    auto* counting = new Counting;
    CGXGridWnd* g = Grid(300, counting);
    g->SetStyleRange(
        CGXCellRange(1, 1),
        &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX).SetChoiceList("Apple\nPear\nPlum").SetValue("Apple"));
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    AltDown(g);
    CGXComboBox* c = Combo(g, 1, 1);
    ASSERT_TRUE(c->IsDroppedDown());
    ListKey(VK_DOWN);
    CString text;
    c->GetCurrentText(text);
    EXPECT_EQ(text, "Pear");
    EXPECT_EQ(counting->modified, 1) << closeKey;
    CWnd* list = CWnd::GetFocus();
    ASSERT_TRUE(list);
    if (closeKey == VK_ESCAPE) {
      ListKey(VK_ESCAPE);
    } else {
      list->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
      list->SendMessage(WM_SYSKEYUP, VK_DOWN, 1);
      quilex::offscreen::Pump();
    }
    EXPECT_FALSE(c->IsDroppedDown()) << closeKey;
    EXPECT_TRUE(c->IsActive()) << closeKey;
    EXPECT_TRUE(c->GetModify()) << closeKey;
    c->GetCurrentText(text);
    EXPECT_EQ(text, "Pear") << closeKey;
    EXPECT_EQ(CWnd::GetFocus(), c->GetWndPtr()) << closeKey;
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear") << closeKey;
    // the list was made with the list style, defaulted at the first list
    EXPECT_EQ(c->m_dwListBoxStyle, (DWORD)(WS_VSCROLL | LBS_NOTIFY));
    DropGrid();
  }
}

TEST_F(ComboCellTest, BoundModesRefuseTextsOutsideTheListAndBadIndexesShowNothing) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_TEXTFIT).SetChoiceList("Apple\nPear"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  for (char ch : std::string("pex")) g->SendMessage(WM_CHAR, (BYTE)ch, 1);
  CString text;
  g->GetCurrentCellControl()->GetCurrentText(text);
  EXPECT_EQ(text, "pe") << "the x starts no item";
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear") << "the matched item's own text is stored";
  CGXComboBox* c = Combo(g, 1, 1);
  CGXComboBox shown(g, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX,
                    GXCOMBO_ZEROBASED | GXCOMBO_DISPLAYCHOICE);
  CGXStyle s;
  s.SetChoiceList("Apple\nPear");
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {{"0", "Apple"}, {"1", "Pear"}, {"65536", ""}, {"-1", ""}, {"abc", ""}, {"2", ""}, {"", ""}};
  for (const Case& k : cases) {
    CString out;
    shown.GetControlText(out, 1, 1, k.value, s);
    EXPECT_EQ(out, k.text) << k.value;
  }
  (void)c;
}

// Paste, fill and replace put text in through SetControlTextRowCol: it is
// mapped as typed text is, and a text the mode cannot map is refused with
// the old value kept.
TEST_F(ComboCellTest, TextPutInFromOutsideIsMappedOrRefused) {
  CGXGridWnd* g = Grid();
  struct Case {
    WORD control;
    const char* text;
    BOOL ok;
    const char* stored;
    const char* shown;
  } cases[] = {
      {GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, "Pear", TRUE, "1", "Pear"},
      {GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, "pl", TRUE, "2", "Plum"},
      {GX_IDS_CTRL_ONEBASED_EX, "Pear", TRUE, "2", "Pear"},
      {GX_IDS_CTRL_ONEBASED_EX, "Kiwi", FALSE, "old", "old"},
      {GX_IDS_CTRL_TEXTFIT, "pe", TRUE, "Pear", "Pear"},
      {GX_IDS_CTRL_TEXTFIT, "xyz", FALSE, "old", "old"},
      {GX_IDS_CTRL_TEXTFIT, "", TRUE, "", ""},
      {GX_IDS_CTRL_COMBOBOX, "xyz", TRUE, "xyz", "xyz"},
      {GX_IDS_CTRL_ZEROBASED, "2", TRUE, "2", "2"},
  };
  DWORD row = 1;
  for (const Case& k : cases) {
    g->SetStyleRange(CGXCellRange(row, 1), &CGXStyle().SetControlId(k.control).SetChoiceList("Apple\nPear\nPlum"));
    // the old value is stored raw, whatever the mode
    g->SetValueRange(CGXCellRange(row, 1), "old");
    EXPECT_EQ(g->SetControlTextRowCol(row, 1, k.text), k.ok) << k.control << " " << k.text;
    EXPECT_EQ(g->GetValueRowCol(row, 1), k.stored) << k.control << " " << k.text;
    if (CString(k.stored) != "old") {
      CString shown;
      Combo(g, row, 1)->GetControlText(shown, row, 1, nullptr, g->LookupStyleRowCol(row, 1));
      EXPECT_EQ(shown, k.shown) << k.control << " " << k.text;
    }
    ++row;
  }
}

// The drawn combo edits its text in an edit window beside the button: a
// caret and a selection, Left and Home stay in the cell while there is text
// before the caret, and the list's choice lands in the editor.
TEST_F(ComboCellTest, TheTextIsEditedWithCaretAndSelection) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX).SetChoiceList("Apple\nPear"));
  g->SetColWidth(2, 2, 120);
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  quilex::offscreen::Type("xy");
  CGXComboBox* c = Combo(g, 1, 2);
  ASSERT_TRUE(c->IsActive());
  CEdit* edit = c->GetEditWnd();
  ASSERT_TRUE(edit && edit->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), edit);
  CRect er, button = c->m_pButton->GetRect();
  edit->GetWindowRect(&er);
  g->ScreenToClient(&er);
  EXPECT_LE(er.right, button.left + 1) << "the editor leaves the button free";
  quilex::offscreen::Press(VK_LEFT);
  DWORD r = 0, col = 0;
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 2u) << "Left moves the caret, not the current cell";
  int s = 0, e = 0;
  edit->GetSel(s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 1);
  quilex::offscreen::Type("z");
  quilex::offscreen::Press(VK_HOME);
  quilex::offscreen::Key(VK_SHIFT, true);
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Key(VK_SHIFT, false);
  edit->GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  quilex::offscreen::Type("W");
  CString text;
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Wzy");
  // Left at the start leaves the cell and stores the text
  quilex::offscreen::Press(VK_HOME);
  quilex::offscreen::Press(VK_LEFT);
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 1u);
  EXPECT_EQ(g->GetValueRowCol(1, 2), "Wzy");
  // the list's choice replaces the text, all of it selected
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  AltDown(g);
  ASSERT_TRUE(c->IsDroppedDown());
  ListKey(VK_DOWN);
  ListKey(VK_RETURN);
  EXPECT_FALSE(c->IsDroppedDown());
  EXPECT_TRUE(c->IsActive());
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Pear") << "the first item was selected, Down took the second";
  edit->GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(CWnd::GetFocus(), edit) << "the editor has the focus again";
  g->SendMessage(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(g->GetValueRowCol(1, 2), "Pear");
}

// The list's rectangle lies below the cell, as wide as the cell and as high
// as the grid's parameter says (never upside down).
TEST_F(ComboCellTest, TheDropDownRectangleLiesBelowTheCell) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX));
  CGXComboBox* c = Combo(g, 1, 1);
  EXPECT_EQ(g->GetParam()->m_nDropDownHeight, 100);
  struct Case {
    int height;
    RECT want;
  } cases[] = {{100, {10, 40, 90, 140}}, {40, {10, 40, 90, 80}}, {-5, {10, 40, 90, 40}}};
  for (const Case& k : cases) {
    g->GetParam()->m_nDropDownHeight = k.height;
    RECT out{};
    c->GetDropDownRect(out, CRect(10, 20, 90, 40));
    EXPECT_EQ(CRect(out), CRect(k.want)) << k.height;
  }
}

// The list is as high as the grid's parameter says (less when its items
// need less), takes the cell's colours, and closes when the grid scrolls
// or is clicked while the cell stays active.
TEST_F(ComboCellTest, TheListsHeightColoursAndClosing) {
  CGXGridWnd* g = Grid();
  g->GetParam()->m_nDropDownHeight = 40;
  CString many;
  for (int i = 0; i < 12; ++i) many += "item\n";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle()
                                            .SetControlId(GX_IDS_CTRL_COMBOBOX)
                                            .SetChoiceList(many)
                                            .SetTextColor(RGB(200, 0, 0))
                                            .SetInteriorColor(RGB(255, 255, 0)));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  AltDown(g);
  CGXComboBox* c = Combo(g, 1, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  CRect drop;
  c->GetDropDownWnd()->GetWindowRect(&drop);
  EXPECT_EQ(drop.Height(), 40);
  CGXGridCombo* w = c->GetDropDownWnd();
  EXPECT_TRUE(w->m_bColors);
  EXPECT_EQ(w->m_crText, RGB(200, 0, 0));
  EXPECT_EQ(w->m_crBack, RGB(255, 255, 0));
  MSG scroll{};
  scroll.message = WM_VSCROLL;
  c->OnGridScroll(&scroll);
  EXPECT_FALSE(c->IsDroppedDown());
  EXPECT_TRUE(c->IsActive());
  AltDown(g);
  ASSERT_TRUE(c->IsDroppedDown());
  LRESULT result = 0;
  EXPECT_TRUE(c->OnGridMouseActivate(nullptr, HTCLIENT, WM_LBUTTONDOWN, &result));
  EXPECT_EQ(result, MA_ACTIVATEANDEAT);
  EXPECT_FALSE(c->IsDroppedDown());
  EXPECT_TRUE(c->IsActive());
  // without a choice list: an empty list half an item high
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  AltDown(g);
  c = Combo(g, 2, 1);
  ASSERT_TRUE(c->IsDroppedDown());
  c->GetDropDownWnd()->GetWindowRect(&drop);
  EXPECT_EQ(drop.Height(), c->GetListBox()->GetItemHeight(0) / 2);
  ListKey(VK_ESCAPE);
}

TEST_F(ComboCellTest, ACheckListStoresTheSetOfCheckedItems) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle()
                                            .SetControlId(GX_IDS_CTRL_CHECKLIST_COMBOBOX)
                                            .SetChoiceList("Colours\nRed\nGreen\nBlue")
                                            .SetValue("5"));
  CString shown;
  g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(shown, "Colours");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, 'x', 1);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "5") << "typing does nothing";
  AltDown(g);
  auto* c = static_cast<CGXCheckListComboBox*>(Combo(g, 1, 1));
  ASSERT_TRUE(c->IsDroppedDown());
  auto* list = static_cast<CCheckListBox*>(c->GetListBox());
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetCheck(0), 1);
  EXPECT_EQ(list->GetCheck(1), 0);
  EXPECT_EQ(list->GetCheck(2), 1);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(c->GetDropDownWnd()->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/checklist_open.png"));
  list->SetCurSel(0);
  list->SendMessage(WM_KEYDOWN, VK_SPACE, 1);  // unchecks Red
  list->SendMessage(WM_KEYUP, VK_SPACE, 1);
  EXPECT_TRUE(c->IsDroppedDown()) << "changing a check keeps the list open";
  ListKey(VK_ESCAPE);  // Esc keeps the changed checks
  EXPECT_FALSE(c->IsDroppedDown());
  EXPECT_EQ(g->GetValueRowCol(1, 1), "4");
  // all 32 bits read back; items past them are never checked
  CString many = "Units";
  for (int i = 0; i < 40; ++i) many += "\nunit";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetChoiceList(many).SetValue("4294967295"));
  AltDown(g);
  list = static_cast<CCheckListBox*>(c->GetListBox());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCheck(31), 1);
  EXPECT_EQ(list->GetCheck(32), 0);
  ListKey(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "4294967295");
}

// The button: in the current cell only, as high as the font (centred like
// the text) or as the cell, and a click on it opens the list.
TEST_F(ComboCellTest, TheButtonFollowsTheFontInTheCurrentCellAndOpensTheList) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(
      CGXCellRange(2, 1, 3, 1),
      &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX).SetChoiceList("Spikes\nEvents").SetVerticalAlignment(DT_VCENTER));
  g->SetRowHeight(2, 3, 40);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->Redraw(GX_UPDATENOW);
  CGXComboBox* c = Combo(g, 2, 1);
  CRect cell = g->SubtractBorders(g->CalcCellRect(2, 1), g->LookupStyleRowCol(2, 1), TRUE);
  c->OnInitChildren(2, 1, g->CalcCellRect(2, 1));  // placed for the current cell
  CRect b = c->m_pButton->GetRect();
  ASSERT_GT(c->m_nTextHeight, 0);
  // the text height plus 2, with the margin above and below it
  EXPECT_EQ(b.Height(), c->m_nTextHeight + 2 + 2 * c->m_nButtonMargin - 1);
  EXPECT_NEAR(b.CenterPoint().y, cell.CenterPoint().y, 2) << "centred like the text";
  EXPECT_EQ(b.right, cell.right - 1);
  CClientDC dc(g);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  EXPECT_EQ(dc.GetPixel(b.left + 3, b.top + 2) & 0xFFFFFF, face);
  // the next row's cell shows no button
  CRect next = g->CalcCellRect(3, 1);
  EXPECT_EQ(dc.GetPixel(b.left + 3, next.top + (b.top - cell.top) + 2) & 0xFFFFFF, RGB(255, 255, 255));
  // a click on it opens the list; the full-height button fills the cell
  CPoint at = b.CenterPoint();
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  quilex::offscreen::Pump();
  EXPECT_TRUE(c->IsDroppedDown());
  ListKey(VK_ESCAPE);
  c->m_bSmallButton = FALSE;
  c->OnInitChildren(2, 1, g->CalcCellRect(2, 1));
  EXPECT_EQ(c->m_pButton->GetRect(), CRect(b.left, cell.top, cell.right - 1, cell.bottom - 1));
}

TEST_F(ComboCellTest, PictureOfComboCellsInactiveAndOpen) {
  CGXGridWnd* g = MakeGrid(8, 2, 300, 200);
  g->SetColWidth(1, 1, 120);
  g->SetColWidth(2, 2, 90);
  g->SetStyleRange(CGXCellRange(1, 1, 4, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList("Spikes\nBursts\nEvents"));
  g->SetValueRange(CGXCellRange(1, 1), "0");
  g->SetValueRange(CGXCellRange(2, 1), "2");
  g->SetStyleRange(CGXCellRange(1, 2),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_COMBOBOX).SetChoiceList("1 ms\n2 ms").SetValue("5 ms"));
  g->SetRowHeight(3, 3, 30);  // the button keeps the font's height
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  g->SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  quilex::offscreen::Pump();
  CGXComboBox* c = static_cast<CGXComboBox*>(g->GetControl(3, 1));
  ASSERT_TRUE(c->IsDroppedDown());
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/combo_cells.png"));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(c->GetDropDownWnd()->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/combo_list.png"));
}

}  // namespace
