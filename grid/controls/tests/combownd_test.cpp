// The windowed combo-box cell: the list opened with the keys stores its
// pick, typing steps a drop-down list or starts an editable text, a
// read-only cell keeps its value.
#include "fixture.h"

#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <platform/testing/picture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

class ComboWndCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(6, 3, 330, 160);
    g->SetColWidth(1, 3, 100);
    g->SetRowHeight(1, 6, 22);
    CGXStyle list;
    list.SetChoiceList("Apple\nPear\nPlum");
    g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &CGXStyle(list).SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST));
    g->SetStyleRange(CGXCellRange(1, 2, 3, 2), &CGXStyle(list).SetControlId(GX_IDS_CTRL_CBS_DROPDOWN));
    g->SetValueRange(CGXCellRange(1, 1), "Apple");
    g->SetValueRange(CGXCellRange(2, 1), "Pear");
    g->SetFocus();
    return g;
  }
  static void AltDown() {
    quilex::offscreen::Key(VK_MENU, true);
    quilex::offscreen::Press(VK_DOWN);
    quilex::offscreen::Key(VK_MENU, false);
  }
};

TEST_F(ComboWndCellTest, TheOpenedListStoresItsPick) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXComboBoxWnd)));
  AltDown();
  quilex::offscreen::Pump();
  ASSERT_TRUE(c->IsActive());
  EXPECT_TRUE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_FALSE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear");
  DWORD r = 0, col = 0;
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 2u) << "Tab moved on";
}

TEST_F(ComboWndCellTest, TypingStepsAListOrStartsAText) {
  CGXGridWnd* g = Grid();
  // a letter steps to the next item with it, round to the first
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Type("P");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Plum");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Type("P");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Pear");
  // an editable combo takes any text
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  quilex::offscreen::Type("Kiwi");
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(3, 2), "Kiwi");
  // entering and leaving changes nothing
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_F4);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Apple");
}

// The style's maximum length limits what is typed into its cell only: the
// next cell of the same window takes any length.
TEST_F(ComboWndCellTest, TheMaximumLengthLimitsTyping) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(3, 2), &CGXStyle().SetMaxLength(3));
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  quilex::offscreen::Type("Banana");
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(3, 2), "Ban");
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  quilex::offscreen::Type("Banana");
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 2), "Banana");
}

TEST_F(ComboWndCellTest, AReadOnlyCellKeepsItsValue) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  AltDown();
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Apple");
}

// Whatever reaches the field while the list is open, closing the list
// gives a read-only cell back what it showed when the list opened; a
// cell that may be changed keeps it and tells the grid of the change.
TEST_F(ComboWndCellTest, ClosingTheListRestoresAReadOnlyCell) {
  struct Counting : CGXGridWnd {
    int modified = 0;
    void OnModifyCell(DWORD, DWORD) override { ++modified; }
  };
  auto* counting = new Counting;
  CGXGridWnd* g = MakeGrid(6, 3, 330, 160, counting);
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1),
                   &CGXStyle().SetChoiceList("Apple\nPear\nPlum").SetControlId(GX_IDS_CTRL_CBS_DROPDOWN));
  g->SetValueRange(CGXCellRange(1, 1, 2, 1), "Apple");
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetReadOnly(TRUE));
  g->SetFocus();
  for (DWORD row : {1u, 2u}) {
    ASSERT_TRUE(g->SetCurrentCell(row, 1));
    auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
    ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXComboBoxWnd)));
    c->SetActive(TRUE);
    c->Refresh();
    g->UpdateWindow();
    c->GetComboWnd()->ShowDropDown(TRUE);
    ASSERT_TRUE(c->GetComboWnd()->GetDroppedState());
    c->GetComboWnd()->SetWindowText("Plum");  // no change notification
    if (row == 2) c->SetModify(TRUE);
    counting->modified = 0;
    c->GetComboWnd()->ShowDropDown(FALSE);
    CString shown;
    c->GetComboWnd()->GetWindowText(shown);
    EXPECT_EQ(shown, row == 1 ? "Apple" : "Plum") << "row " << row;
    EXPECT_EQ(counting->modified, row == 1 ? 0 : 1) << "row " << row;
  }
}

TEST_F(ComboWndCellTest, TheButtonOfTheCurrentCellOpensTheList) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  c->OnInitChildren(2, 1, g->CalcCellRect(2, 1));
  CPoint p = c->m_pButton->GetRect().CenterPoint();
  g->ClientToScreen(&p);
  quilex::offscreen::Click(p.x, p.y);
  ASSERT_TRUE(c->IsActive());
  EXPECT_TRUE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_UP);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Apple");
}

// The windows as the factory asks for them: the style and id given, hidden
// and without extent, an edit part only in an editable combo, made once.
TEST_F(ComboWndCellTest, TheControlWindowsTakeTheStyleAndIdGiven) {
  CGXGridWnd* g = Grid();
  CGXComboBoxWnd list(g, 0, 0), edit(g, 0, 0);
  ASSERT_TRUE(list.CreateControlWindows(WS_VSCROLL | CBS_DROPDOWNLIST, 52529));
  ASSERT_TRUE(edit.CreateControlWindows(WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 52528));
  for (CGXComboBoxWnd* c : {&list, &edit}) {
    CComboBox* w = c->GetComboWnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c->GetWndPtr(), w);
    EXPECT_EQ(w->GetParent(), g);
    EXPECT_FALSE(w->IsWindowVisible());
    CRect r;
    w->GetWindowRect(r);
    EXPECT_TRUE(r.IsRectEmpty());
    EXPECT_TRUE(c->m_bHasStrings);
  }
  EXPECT_EQ(list.GetComboWnd()->GetDlgCtrlID(), 52529);
  EXPECT_EQ(edit.GetComboWnd()->GetDlgCtrlID(), 52528);
  EXPECT_TRUE(list.IsDropList());
  EXPECT_FALSE(edit.IsDropList());
  EXPECT_EQ(::GetWindow(list.GetComboWnd()->m_hWnd, GW_CHILD), nullptr);
  EXPECT_NE(::GetWindow(edit.GetComboWnd()->m_hWnd, GW_CHILD), nullptr);
  HWND made = list.GetComboWnd()->m_hWnd;
  EXPECT_TRUE(list.CreateControlWindows(WS_VSCROLL | CBS_DROPDOWNLIST, 52529));
  EXPECT_EQ(list.GetComboWnd()->m_hWnd, made) << "made once";
}

// An opening of the list that waits for the window's focus happens when the
// combo gets it, once; binding the cell again forgets it.
TEST_F(ComboWndCellTest, APendingDropDownOpensWhenTheComboGetsTheFocus) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  c->SetActive(TRUE);
  c->Refresh();
  g->UpdateWindow();
  g->SetFocus();
  ASSERT_TRUE(c->IsActive());
  c->m_bDropDownPending = TRUE;
  c->GetComboWnd()->SetFocus();
  quilex::offscreen::Pump();
  EXPECT_TRUE(c->GetComboWnd()->GetDroppedState());
  EXPECT_FALSE(c->m_bDropDownPending);
  c->GetComboWnd()->ShowDropDown(FALSE);
  c->ShowPendingDropDown();
  EXPECT_FALSE(c->GetComboWnd()->GetDroppedState()) << "nothing waits any more";
  c->m_bDropDownPending = TRUE;
  c->Init(1, 1);
  EXPECT_FALSE(c->m_bDropDownPending);
}

TEST_F(ComboWndCellTest, AnIndexComboStoresTheIndexAndShowsTheItem) {
  CGXGridWnd* g = Grid();
  constexpr WORD kIndexCombo = 30001;
  auto* c = new CGXComboBoxWnd(g, kIndexCombo, WS_VSCROLL | CBS_DROPDOWNLIST);
  c->m_nIndexBase = 1;
  c->m_bDisplayChoice = TRUE;
  g->RegisterControl(kIndexCombo, c);
  g->SetStyleRange(CGXCellRange(1, 3, 4, 3), &CGXStyle().SetControlId(kIndexCombo).SetChoiceList("Apple\nPear\nPlum"));
  struct Case {
    const char* value;
    const char* shown;
  } cases[] = {{"2", "Pear"}, {"1", "Apple"}, {"0", ""}, {"4", ""}, {"65536", ""}, {"-1", ""}, {"abc", ""}};
  for (const Case& k : cases) {
    CString shown;
    c->GetControlText(shown, 1, 3, k.value, g->LookupStyleRowCol(1, 3));
    EXPECT_EQ(shown, k.shown) << k.value;
  }
  CString text = "pl";
  EXPECT_TRUE(c->ConvertControlTextToValue(text, 1, 3, nullptr));
  EXPECT_EQ(text, "3");
  g->SetValueRange(CGXCellRange(1, 3), "2");
  ASSERT_TRUE(g->SetCurrentCell(1, 3));
  EXPECT_EQ(c->GetComboWnd()->GetCurSel(), 1);
  AltDown();
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  ASSERT_TRUE(g->SetCurrentCell(2, 3));
  EXPECT_EQ(g->GetValueRowCol(1, 3), "3");
}

TEST_F(ComboWndCellTest, PictureOfTheCurrentCellsButton) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/combownd_cells.png"));
}

// An owner-drawn combo whose items are coloured bars: item i in kBar[i].
constexpr COLORREF kBar[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220)};
class BarComboWnd : public CGXComboWnd {
 public:
  using CGXComboWnd::CGXComboWnd;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    CDC* dc = CDC::FromHandle(dis->hDC);
    dc->FillSolidRect(&dis->rcItem, kBar[std::min<UINT>(dis->itemID, 2)]);
  }
};
class BarCombo : public CGXComboBoxWnd {
 public:
  BarCombo(CGXGridCore* g, UINT id) : CGXComboBoxWnd(g, id, WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED) {}

 protected:
  CGXComboWnd* NewComboWnd() override { return new BarComboWnd(this); }
};

TEST_F(ComboWndCellTest, OwnerDrawnCellsShowTheirItemInASunkenField) {
  CGXGridWnd* g = Grid();
  constexpr WORD kBars = 30002;
  auto* c = new BarCombo(g, kBars);
  g->RegisterControl(kBars, c);
  g->SetStyleRange(CGXCellRange(4, 1, 6, 1), &CGXStyle().SetControlId(kBars).SetChoiceList("red\ngreen\nblue"));
  g->SetValueRange(CGXCellRange(4, 1), "2");
  g->SetValueRange(CGXCellRange(5, 1), "abc");
  g->SetValueRange(CGXCellRange(6, 1), "1");
  // the window holds the items once a cell of the combo was current
  ASSERT_TRUE(g->SetCurrentCell(6, 1));
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  struct Case {
    DWORD row;
    COLORREF bar;
  } cases[] = {{4, kBar[2]}, {5, kBar[0]}, {6, kBar[1]}};
  for (const Case& k : cases) {
    CRect cell = g->CalcCellRect(k.row, 1);
    CRect field = c->GetCellRect(k.row, 1, &cell);
    EXPECT_EQ(dc.GetPixel(field.CenterPoint()) & 0xFFFFFF, k.bar) << "row " << k.row;
    // the sunken frame: dark at its top left, light at its bottom right
    EXPECT_NE(dc.GetPixel(field.left, field.top + 5) & 0xFFFFFF, k.bar) << "row " << k.row;
    EXPECT_NE(dc.GetPixel(field.right - 1, field.top + 5) & 0xFFFFFF, k.bar) << "row " << k.row;
  }
  CSize size = c->CalcSize(&dc, 4, 1, g->LookupStyleRowCol(4, 1), nullptr, FALSE);
  EXPECT_EQ(size, CSize(0, 0)) << "the window decides an owner-drawn item's size";
}

TEST_F(ComboWndCellTest, ASmallButtonFollowsTheFontAndEveryCellCanShowOne) {
  CGXGridWnd* g = Grid();
  g->SetRowHeight(1, 3, 40);
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetVerticalAlignment(DT_VCENTER));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetRegisteredControl(GX_IDS_CTRL_CBS_DROPDOWNLIST));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CRect cell1 = g->CalcCellRect(1, 1);
  c->OnInitChildren(1, 1, cell1);
  CRect full = c->m_pButton->GetRect();
  c->m_bSmallButton = TRUE;
  c->m_nTextHeight = 0;
  c->OnInitChildren(1, 1, cell1);
  CRect small = c->m_pButton->GetRect();
  EXPECT_EQ(small.top, full.top) << "a top-aligned cell keeps its button at the top";
  EXPECT_LT(small.Height(), full.Height() / 2 + 4);
  EXPECT_GT(small.Height(), c->m_nTextHeight);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  CRect cell2 = g->CalcCellRect(2, 1);
  c->OnInitChildren(2, 1, cell2);
  CRect centred = c->m_pButton->GetRect();
  EXPECT_EQ(centred.Height(), small.Height());
  EXPECT_NEAR(centred.CenterPoint().y, cell2.CenterPoint().y, 4) << "a centred cell centres it";
  // the button in the current cell only, or in every cell
  CRect other = g->CalcCellRect(3, 1);
  int textRight = c->GetCellRect(3, 1, &other).right;
  c->m_bAlwaysShowButton = TRUE;
  EXPECT_EQ(c->GetCellRect(3, 1, &other).right, textRight - 15) << "the text leaves room for the button";
  g->Redraw(GX_UPDATENOW);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/combownd_buttons.png"));
  c->m_bAlwaysShowButton = FALSE;
  c->m_bSmallButton = FALSE;
}

TEST_F(ComboWndCellTest, FindAndReplaceWorkInsideTheWindowText) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 2), "plum pie");
  g->SetValueRange(CGXCellRange(3, 2), "Plum jam and plum pie");
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetRegisteredControl(GX_IDS_CTRL_CBS_DROPDOWN));
  // another cell: found in its shown text, made current and active with the hit selected
  EXPECT_FALSE(c->FindText(FindSettings("kiwi", FALSE), 3, 2, TRUE, TRUE));
  ASSERT_TRUE(c->FindText(FindSettings("PLUM", FALSE), 3, 2, TRUE, TRUE));
  EXPECT_TRUE(g->IsCurrentCell(3, 2));
  ASSERT_TRUE(c->IsActive());
  CString sel;
  EXPECT_TRUE(c->GetSelectedText(sel));
  EXPECT_EQ(sel, "Plum");
  // searching on goes past the selection start; the case can matter
  ASSERT_TRUE(c->FindText(FindSettings("plum", TRUE), 3, 2, FALSE, TRUE));
  c->GetSelectedText(sel);
  EXPECT_EQ(sel, "plum");
  EXPECT_FALSE(c->FindText(FindSettings("plum", TRUE), 3, 2, FALSE, TRUE)) << "no third one";
  // the grid's single replace takes the hit selected in the window, not
  // the first one of the text, and selects the next
  g->OnReplaceSel("plum", TRUE, FALSE, "fig");
  CString text;
  c->GetCurrentText(text);
  EXPECT_EQ(text, "Plum jam and fig pie");
  EXPECT_TRUE(g->IsCurrentCell(3, 2));
  EXPECT_EQ(g->GetValueRowCol(3, 2), "Plum jam and plum pie") << "stored when the cell is left";
  c->SetCurrentText("Plum jam and plum pie");
  c->SetEditSel(13, 17);
  // the selection replaced, the caret behind the new text (where a search
  // goes on), stored on leaving
  c->ReplaceSel("fig");
  int start = 0, end = 0;
  c->GetEditSel(start, end);
  EXPECT_EQ(start, 16);
  EXPECT_EQ(end, 16);
  // replace all from the selection on: the earlier text stays
  c->SetCurrentText("plum and plum");
  c->GetComboWnd()->SetEditSel(1, 1);
  ASSERT_TRUE(c->ReplaceAll(FindSettings("PLUM", FALSE, "pear"), 3, 2));
  EXPECT_EQ(g->GetValueRowCol(3, 2), "plum and pear");
  // an inactive cell: its whole text, stored at once
  ASSERT_TRUE(c->ReplaceAll(FindSettings("pie", FALSE, "tart"), 1, 2));
  EXPECT_EQ(g->GetValueRowCol(1, 2), "plum tart");
  EXPECT_FALSE(c->ReplaceAll(FindSettings("kiwi", FALSE, "x"), 1, 2));
}

// The drop-down button of a disabled cell shows its arrow greyed, lifted by
// a highlight; an enabled cell's arrow is black.
TEST_F(ComboWndCellTest, ADisabledCellsButtonIsGreyed) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(3, 2), &CGXStyle().SetEnabled(FALSE));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetRegisteredControl(GX_IDS_CTRL_CBS_DROPDOWN));
  c->m_bAlwaysShowButton = TRUE;
  g->Redraw(GX_UPDATENOW);
  auto inks = [&](DWORD row) {
    c->OnInitChildren(row, 2, g->CalcCellRect(row, 2));
    const CRect b = c->m_pButton->GetRect();
    CClientDC dc(g);
    std::set<COLORREF> seen;
    for (int y = b.top + 2; y < b.bottom - 2; ++y)
      for (int x = b.left + 2; x < b.right - 2; ++x) seen.insert(dc.GetPixel(x, y) & 0xFFFFFF);
    return seen;
  };
  const std::set<COLORREF> enabled = inks(2), disabled = inks(3);
  EXPECT_TRUE(enabled.count(RGB(0, 0, 0)));
  EXPECT_FALSE(disabled.count(RGB(0, 0, 0)));
  EXPECT_TRUE(disabled.count(::GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF));
  EXPECT_TRUE(disabled.count(::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF));
  c->m_bAlwaysShowButton = FALSE;
}

}  // namespace
