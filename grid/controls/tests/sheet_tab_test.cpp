// Sheet tabs: the beam's geometry, selecting and marking tabs, the scroll
// buttons with their auto-repeat, switching grid sheets with their scroll
// positions, renaming in place, the splitter and the pictures.
#include "fixture.h"

#include <grid/gxdatetime.h>
#include <grid/gxtabwnd.h>
#include <platform/clock.h>
#include <platform/framework.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace off = quilex::offscreen;

// The slash is added here, so the directory macro is expected to come without one.
std::string Ref(const char* name) { return std::string(QUILEX_CELLS_REF_DIR) + "/" + name; }

// A sheet that records what the tab window tells it and answers its
// questions as the test says.
class ProbeSheet : public CWnd {
 public:
  // The answers have opposite senses: a nonzero canLeave or canEnter refuses the switch, while a
  // nonzero canRename permits the renaming. The defaults let everything through.
  LRESULT canLeave = 0, canEnter = 0, canRename = 1;
  // Messages in order of arrival with their wParam; the lParam is dropped.
  std::vector<std::pair<UINT, WPARAM>> got;

 protected:
  // Questions and notices end here and never reach CWnd; anything else takes the normal route, so
  // the probe still behaves as a plain window.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // A nonzero wParam asks the sheet about to be shown, zero the one about to be left. The
      // question is recorded before it is answered, so a refused switch shows up in the record
      // too.
      case GXM_CANACTIVATESHEET: got.emplace_back(message, wParam); return wParam ? canEnter : canLeave;
      // Not recorded, so a test that looks at the last entry after a renaming finds the name
      // notice there.
      case GXM_CANRENAMESHEET: return canRename;
      case GXM_SHEETINSERTED:
      case GXM_SHEETNAMECHANGED:
      case GXM_HOLDSHEETUPDATE: got.emplace_back(message, wParam); return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
};

// Fixture that owns a top window, one tab window in it and the sheets. Nothing is created up
// front: a test calls MakeTabs first and then AddGrid or AddProbe, which both need tabs_ as the
// parent. Mouse input goes through TabPoint or BeamPoint to Click, in screen coordinates.
class SheetTabTest : public GridTest {
 protected:
  // kH - kRow gives the 16 pixels of the bar row; the vertical bar is 16 wide as well, hence the
  // kW - 16 in the tests.
  static constexpr int kW = 400, kH = 240, kRow = 224;  // the bar row starts at y 224

  // Destroying the tab window takes the sheets' child windows with it, so the sheet objects are
  // freed only after their windows are gone, and the parent goes last. The handle checks cover
  // tests that never call MakeTabs or have already destroyed the window themselves.
  void TearDown() override {
    if (tabs_ && tabs_->m_hWnd) tabs_->DestroyWindow();
    tabs_.reset();
    sheets_.clear();
    if (top_ && top_->m_hWnd) top_->DestroyWindow();
    top_.reset();
    GridTest::TearDown();
  }

  // Returns void because the ASSERT macros of gtest leave the enclosing function with a plain
  // return.
  void MakeTabs(DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL) {
    top_ = std::make_unique<CWnd>();
    // A popup without border or caption at 0,0: its client coordinates equal screen coordinates,
    // which keeps pixel positions in the tests simple.
    ASSERT_TRUE(
        top_->CreateEx(0, AfxRegisterWndClass(0), "tabs", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr));
    tabs_ = std::make_unique<CGXTabWnd>();
    ASSERT_TRUE(tabs_->Create(top_.get(), style, 5));
    // Create is given no rectangle, so this call supplies the size that the expected layout
    // numbers are based on.
    tabs_->MoveWindow(0, 0, kW, kH);
  }
  // A grid sheet of rows x 8 cells with the label.
  CGXGridWnd* AddGrid(const char* label, DWORD rows = 200) {
    // The raw pointer stays usable for the caller while sheets_ owns the object. The grid is put
    // on its tab before Initialize and the row counts, so it is set up as a sheet that the tab
    // window already holds.
    auto* g = new CGXGridWnd;
    sheets_.emplace_back(g);
    // The small rectangle is only a placeholder, as the tab window sizes its sheets itself. The id
    // is taken after the append, so the first sheet gets 101.
    EXPECT_TRUE(g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), tabs_.get(), 100 + (UINT)sheets_.size()));
    tabs_->InsertSheet(g, label);
    g->Initialize();
    g->SetRowCount(rows, 0);
    g->SetColCount(8, 0);
    // Comes last because the bars depend on the row and column counts set just before.
    g->UpdateScrollbars(TRUE, FALSE);
    return g;
  }
  ProbeSheet* AddProbe(const char* label) {
    // Same ownership and id scheme as AddGrid, but without any grid set-up.
    auto* p = new ProbeSheet;
    sheets_.emplace_back(p);
    EXPECT_TRUE(p->Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), tabs_.get(),
                          100 + (UINT)sheets_.size()));
    tabs_->InsertSheet(p, label);
    return p;
  }
  CGXTabBeam& Beam() { return tabs_->GetBeam(); }
  // The screen point in the middle of tab i, and of a beam x.
  CPoint TabPoint(int i) {
    // GetTabLeft counts from the first visible tab, so the point is only useful for a tab that is
    // on view: with 47-pixel steps and tab 2 first, tab 0 would start at -61.
    int x = Beam().GetTabLeft(i) + Beam().m_nMargin + Beam().GetTab(i).m_nWidth / 2;
    return BeamPoint(x);
  }
  CPoint BeamPoint(int x) {
    // 8 is the middle of the 16-pixel row.
    CPoint p(x, 8);
    Beam().ClientToScreen(&p);
    return p;
  }
  void Click(CPoint p) {
    // Without this, two calls in quick succession on one tab would count as a double click and
    // open the rename box.
    off::ForgetLastClick();  // each a single click
    off::Click(p.x, p.y);
    // Handles what the click left in the queue, so the checks that follow see the finished state.
    off::Pump();
  }

  std::unique_ptr<CWnd> top_;
  std::unique_ptr<CGXTabWnd> tabs_;
  // Both Add functions append here and to the tabs alike, so sheets_[i] is the sheet of tab i as
  // long as no tab is deleted or inserted in between.
  std::vector<std::unique_ptr<CWnd>> sheets_;
};

TEST_F(SheetTabTest, LayoutPlacesSheetBeamSplitterAndSharedBars) {
  MakeTabs();
  AddGrid("Sheet1");
  CRect S;
  tabs_->GetSheetRect(S);
  EXPECT_EQ(S, CRect(0, 0, kW - 16, kRow));
  // Finds a child by its id and gives its rectangle in the tab window's client coordinates, the
  // same system as the sheet rectangle.
  auto rectOf = [&](UINT id) {
    CRect r;
    tabs_->GetDlgItem((int)id)->GetWindowRect(r);
    tabs_->ScreenToClient(r);
    return r;
  };
  // Half of 400 is 200, and the beam reaches one pixel past that on either side: -1 to 201. The
  // splitter then fills 201 to 205, where the horizontal bar begins.
  EXPECT_EQ(rectOf(GX_IDW_TABBEAM), CRect(-1, kRow, 201, kH)) << "the beam takes half the width";
  EXPECT_EQ(rectOf(GX_IDW_TABHSCROLL), CRect(205, kRow, kW - 16 + 1, kH)) << "right of the splitter";
  // One pixel longer than the sheet at the top and at the bottom, so its border lies over the
  // neighbouring edges.
  EXPECT_EQ(rectOf(GX_IDW_TABVSCROLL), CRect(kW - 16, -1, kW, kRow + 1));
  CRect sheet;
  sheets_[0]->GetWindowRect(sheet);
  tabs_->ScreenToClient(sheet);
  EXPECT_EQ(sheet, S);
  // the grid scrolls with the tab window's bars
  auto* g = static_cast<CGXGridWnd*>(sheets_[0].get());
  // Both bars are children of the tab window and not of the grid, which is what allows several
  // sheets to share them.
  EXPECT_EQ(g->GetScrollBarCtrl(SB_VERT), tabs_->GetDlgItem(GX_IDW_TABVSCROLL));
  EXPECT_EQ(g->GetScrollBarCtrl(SB_HORZ), tabs_->GetDlgItem(GX_IDW_TABHSCROLL));
  EXPECT_STREQ(tabs_->GetTabName(g), "Sheet1");
  EXPECT_EQ(g->GetParam()->m_sSheetName, "Sheet1") << "an unnamed grid takes its tab's label";
}

// Widths fixed by hand: every tab 40 wide plus the 7-pixel slant.
TEST_F(SheetTabTest, TabGeometryAndButtonsFollowTheFirstVisibleTab) {
  MakeTabs();
  // The tabs go straight into the beam with a null sheet window, and the given width of 40 makes
  // the numbers independent of the font.
  for (int i = 0; i < 8; ++i) Beam().InsertTab(FALSE, "T", nullptr, FALSE, 40, i);
  // beam client 202 wide; buttons 0..31, tabs from x0 = 33, each step 47
  struct Case {
    // The left edge is 33 + (tab - first) * 47: tab 2 from 0 is 33 + 94 = 127, tab 0 from 2 is 33
    // - 94 = -61, tab 3 from 2 is 33 + 47 = 80.
    int first, tab, left;
  } lefts[] = {{0, 0, 33}, {0, 2, 127}, {2, 0, -61}, {2, 3, 80}};
  for (const Case& c : lefts) {
    // Set directly instead of by scrolling, so that the geometry is checked apart from the limits
    // ScrollTabs applies.
    Beam().m_nFirstVisible = c.first;
    EXPECT_EQ(Beam().GetTabLeft(c.tab), c.left) << "first " << c.first << " tab " << c.tab;
  }
  Beam().m_nFirstVisible = 0;
  struct Hit {
    // With tab 0 first, a tab's left edge itself does not belong to it but the next tab's left
    // edge does: tab 0 answers for 34 to 80 and tab 1 for 81 to 127.
    int x, tab;
  } hits[] = {{20, -1}, {33, -1}, {34, 0}, {80, 0}, {81, 1}, {127, 1}, {128, 2}};
  for (const Hit& h : hits) EXPECT_EQ(Beam().TabFromPoint(h.x), h.tab) << "x " << h.x;
  EXPECT_EQ(Beam().GetLastVisibleTab(), 2) << "33 + 54 + 47 + 47 = 181, the next one passes 202";
  // The third argument is the button code asked for, -1 meaning whichever lies under the point. A
  // disabled button is reported as no button at all.
  EXPECT_EQ(Beam().ButtonFromPoint(5, 5, -1, FALSE), -1) << "back is disabled at the first tab";
  EXPECT_EQ(Beam().ButtonFromPoint(20, 5, -1, FALSE), 2);
  EXPECT_EQ(Beam().ButtonFromPoint(20, 5, 1, FALSE), -1) << "only the asked code counts";
  EXPECT_EQ(Beam().ButtonFromPoint(20, 17, -1, FALSE), -1) << "below the beam";
  // The codes used here are 0 for the first tab, 1 for one back, 2 for one forward and 3 for the
  // last page.
  Beam().ScrollTabs(3);
  // Tabs 5, 6 and 7 end at 33 + 54 + 47 + 47 = 181 and fit into 202; starting at tab 4 would need
  // 228.
  EXPECT_EQ(Beam().m_nFirstVisible, 5) << "the last page leaves no room unused";
  EXPECT_EQ(Beam().ButtonFromPoint(20, 5, -1, FALSE), -1) << "forward is disabled when the tabs end inside";
  Beam().ScrollTabs(1);
  EXPECT_EQ(Beam().m_nFirstVisible, 4);
  Beam().ScrollTabs(0);
  EXPECT_EQ(Beam().m_nFirstVisible, 0);
  // Scrolls only as far as needed: three tabs fit, so tab 6 comes into view as the last one when
  // tab 4 is first.
  Beam().EnsureVisible(6);
  EXPECT_EQ(Beam().GetLastVisibleTab(), 6);
  EXPECT_EQ(Beam().m_nFirstVisible, 4);
  auto throws = [&](int i) {
    try {
      // Valid indexes run from 0 to 7 here. MFC throws exceptions by pointer, so the handler has
      // to release the object with Delete.
      Beam().GetTab(i);
    } catch (CInvalidArgException* e) {
      e->Delete();
      return true;
    }
    return false;
  };
  EXPECT_TRUE(throws(8));
  EXPECT_TRUE(throws(-1));
  EXPECT_FALSE(throws(7));
}

TEST_F(SheetTabTest, ClickingTabsSwitchesGridsAndRestoresTheirScrollPositions) {
  MakeTabs();
  CGXGridWnd* a = AddGrid("Alpha");
  CGXGridWnd* b = AddGrid("Beta", 50);
  CGXGridWnd* c = AddGrid("Gamma");
  off::Pump();
  EXPECT_EQ(tabs_->GetActiveSheet(), a);
  EXPECT_FALSE(b->IsWindowVisible());
  CScrollBar* vbar = static_cast<CScrollBar*>(tabs_->GetDlgItem(GX_IDW_TABVSCROLL));
  // The resting position is read from the bar, not assumed, and serves later as the mark of a
  // sheet that has not been scrolled.
  const int start = vbar->GetScrollPos();
  // Forty rows down from row 1 puts row 41 on top, which is checked again after the sheet has been
  // left and shown anew.
  a->DoScroll(GX_DOWN, 40);
  off::Pump();
  const int aPos = vbar->GetScrollPos();
  EXPECT_GT(aPos, start);
  Click(TabPoint(2));
  EXPECT_EQ(tabs_->GetActiveSheet(), c);
  EXPECT_EQ(Beam().m_nCurrent, 2);
  EXPECT_TRUE(c->IsWindowVisible());
  EXPECT_FALSE(a->IsWindowVisible());
  // The same bar stood at aPos a moment ago, so the switch must have loaded the position of the
  // newly shown sheet into it.
  EXPECT_EQ(vbar->GetScrollPos(), start) << "the third sheet was never scrolled";
  EXPECT_EQ(CWnd::GetFocus(), c);
  c->DoScroll(GX_DOWN, 10);
  off::Pump();
  const int cPos = vbar->GetScrollPos();
  Click(TabPoint(0));
  EXPECT_EQ(tabs_->GetActiveSheet(), a);
  EXPECT_EQ(vbar->GetScrollPos(), aPos);
  EXPECT_EQ(CGXGridCoreTestPeer::TopRow(*a), 41u);
  Click(TabPoint(2));
  EXPECT_EQ(vbar->GetScrollPos(), cPos);
  // the shared bar scrolls the active sheet
  vbar->SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)vbar->m_hWnd);
  // One row is added in all: 1 + 10 from DoScroll + 1 = 12, although the same message went to the
  // bar as well. Alpha, now hidden, must not move.
  tabs_->SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)vbar->m_hWnd);
  EXPECT_EQ(CGXGridCoreTestPeer::TopRow(*c), 12u);
  EXPECT_EQ(CGXGridCoreTestPeer::TopRow(*a), 41u);
}

TEST_F(SheetTabTest, SharedBarsFollowTheSheetThatIsShown) {
  MakeTabs();
  CGXGridWnd* small = AddGrid("Small", 3);
  // AddGrid ends with UpdateScrollbars on this grid while it is hidden; that call must not enable
  // the bar, which belongs to the sheet on view.
  AddGrid("Big", 500);
  off::Pump();
  CWnd* vbar = tabs_->GetDlgItem(GX_IDW_TABVSCROLL);
  EXPECT_FALSE(vbar->IsWindowEnabled()) << "three rows need no bar; the hidden sheet leaves it alone";
  Click(TabPoint(1));
  EXPECT_TRUE(vbar->IsWindowEnabled()) << "500 rows need the bar";
  Click(TabPoint(0));
  EXPECT_EQ(tabs_->GetActiveSheet(), small);
  EXPECT_FALSE(vbar->IsWindowEnabled());
}

TEST_F(SheetTabTest, LosingTheCaptureOrEscEndsAHeldButton) {
  MakeTabs();
  for (int i = 0; i < 30; ++i) Beam().InsertTab(FALSE, "Tab", nullptr, FALSE, 40, i);
  off::Pump();
  // 24 lies on the forward button, right of the back button and left of the first tab at 33.
  CPoint fwd = BeamPoint(24);
  using Ev = off::Event;
  // no button release ever comes: the loop ends when the capture goes
  off::Play({{Ev::Down, fwd.x, fwd.y}, {Ev::Run, 0, 0, off::Button::Left, 0, [] { ::ReleaseCapture(); }}});
  EXPECT_FALSE(Beam().m_bTrackingButton);
  EXPECT_FALSE(Beam().m_bButtonDown);
  // The press itself scrolls by one tab, before any repeat is due.
  EXPECT_EQ(Beam().m_nFirstVisible, 1);
  // nor with Esc, which ends it too
  off::Play({{Ev::Down, fwd.x, fwd.y}, {Ev::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE}});
  EXPECT_FALSE(Beam().m_bTrackingButton);
  EXPECT_FALSE(Beam().m_bButtonDown);
  // Esc has to give the capture back as well, otherwise later mouse input would still go to the
  // beam.
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(Beam().m_nFirstVisible, 2);
  // Releases the key and the mouse button that the script left down, so the simulated input starts
  // clean for what follows.
  off::Play({{Ev::KeyUp, 0, 0, off::Button::Left, VK_ESCAPE}, {Ev::Up, fwd.x, fwd.y}});
  // a tab inserted before the current one leaves the current tab current
  Beam().m_nCurrent = 3;
  // With TRUE the tab goes in before the current one: it takes index 3, and the tab that was
  // current moves from 3 to 4.
  Beam().InsertTab(TRUE, "New", nullptr, FALSE, 40, 0);
  EXPECT_EQ(Beam().m_nCurrent, 4);
  EXPECT_EQ(Beam().GetTab(3).m_sLabel, "New");
}

TEST_F(SheetTabTest, CtrlAndShiftClicksMarkTabsWithoutSwitching) {
  MakeTabs();
  // Probes answer every activation question with 0, so nothing but the modifier keys can hold back
  // a switch here.
  for (const char* n : {"A", "B", "C", "D"}) AddProbe(n);
  off::Pump();
  Click(TabPoint(2));
  ASSERT_EQ(Beam().m_nCurrent, 2);
  // One digit per tab in tab order, 1 for a marked one, so "0001" means that only D is marked.
  auto marks = [&] {
    std::string s;
    for (int i = 0; i < Beam().m_nTabs; ++i) s += Beam().GetTab(i).m_bSelected ? '1' : '0';
    return s;
  };
  // The key stays down over several clicks until its release is sent; a forgotten release would
  // turn the later plain clicks into marking clicks.
  off::Key(VK_CONTROL, true);
  Click(TabPoint(3));
  EXPECT_EQ(marks(), "0001");
  Click(TabPoint(3));
  EXPECT_EQ(marks(), "0000") << "a second Ctrl-click takes the mark away";
  Click(BeamPoint(198));
  EXPECT_EQ(marks(), "0000") << "past the last tab nothing happens";
  off::Key(VK_CONTROL, false);
  off::Key(VK_SHIFT, true);
  Click(TabPoint(0));
  // The current tab C is left out of the marks, as it was with Ctrl above.
  EXPECT_EQ(marks(), "1100") << "from the clicked tab up to the current one";
  off::Key(VK_SHIFT, false);
  EXPECT_EQ(Beam().m_nCurrent, 2);
  EXPECT_EQ(tabs_->GetActiveSheet(), sheets_[2].get());
  // A plain click switches in any case; what becomes of the marks depends on whether the clicked
  // tab carried one.
  Click(TabPoint(1));
  EXPECT_EQ(marks(), "1100") << "a click on a marked tab keeps the marks";
  Click(TabPoint(3));
  EXPECT_EQ(marks(), "0000") << "a click on an unmarked tab clears them";
  EXPECT_EQ(tabs_->GetActiveSheet(), sheets_[3].get());
}

TEST_F(SheetTabTest, SheetsCanRefuseTheSwitch) {
  MakeTabs();
  ProbeSheet* a = AddProbe("A");
  ProbeSheet* b = AddProbe("B");
  off::Pump();
  // Checked before the record is cleared: the first thing a sheet hears is that it was inserted.
  EXPECT_EQ(a->got.front(), std::make_pair((UINT)GXM_SHEETINSERTED, (WPARAM)0));
  a->got.clear();
  a->canLeave = 1;
  Click(TabPoint(1));
  EXPECT_EQ(tabs_->GetActiveSheet(), a);
  EXPECT_EQ(Beam().m_nCurrent, 0);
  // The record of b may still hold its own insertion notice, so the check looks for the question
  // and does not demand an empty list.
  EXPECT_TRUE(b->got.empty() || b->got.back().first != GXM_CANACTIVATESHEET) << "the entering sheet is not asked";
  a->canLeave = 0;
  // Now the sheet being left agrees and the entering one refuses. Either refusal must leave the
  // active sheet and the beam's current tab unchanged together.
  b->canEnter = 1;
  Click(TabPoint(1));
  EXPECT_EQ(tabs_->GetActiveSheet(), a);
  EXPECT_EQ(Beam().m_nCurrent, 0);
  b->canEnter = 0;
  Click(TabPoint(1));
  EXPECT_EQ(tabs_->GetActiveSheet(), b);
  EXPECT_EQ(Beam().m_nCurrent, 1);
}

TEST_F(SheetTabTest, DoubleClickRenamesTheCurrentTabAndTellsTheGrid) {
  MakeTabs();
  CGXGridWnd* a = AddGrid("Sheet1");
  AddGrid("Sheet2");
  off::Pump();
  // Used for every double click in this test: tab 0 keeps its left edge, although its width
  // changes with the name.
  CPoint p = TabPoint(0);
  off::Click(p.x, p.y);
  // Two raw clicks at one point make the double click; the Click helper would keep them apart.
  off::Click(p.x, p.y);
  off::Pump();
  CEdit* box = tabs_->GetRenamePopup();
  ASSERT_NE(box, nullptr);
  CRect r;
  box->GetWindowRect(r);
  tabs_->ScreenToClient(r);
  CRect S;
  tabs_->GetSheetRect(S);
  EXPECT_LE(r.bottom, S.bottom) << "inside the sheet area";
  EXPECT_EQ(r.left, Beam().GetTabLeft(0));
  EXPECT_EQ(CWnd::GetFocus(), box);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(top_->m_hWnd, Ref("sheet_tabs_rename.png")));
  // Typing replaces the old name instead of adding to it, so the box must open with its whole text
  // selected.
  off::Type("Data");
  off::Press(VK_RETURN);
  off::Pump();
  EXPECT_EQ(tabs_->GetRenamePopup(), nullptr);
  EXPECT_STREQ(tabs_->GetTabName(a), "Data");
  EXPECT_EQ(a->GetParam()->m_sSheetName, "Data");
  EXPECT_EQ(CWnd::GetFocus(), a);
  // Escape, an empty name and the loss of the focus keep the name
  for (int way = 0; way < 3; ++way) {
    // Keeps the first click of this round from pairing with the last one of the round before.
    off::ForgetLastClick();
    off::Click(p.x, p.y);
    off::Click(p.x, p.y);
    off::Pump();
    ASSERT_NE(tabs_->GetRenamePopup(), nullptr) << way;
    if (way == 0) {
      off::Type("zzz");
      off::Press(VK_ESCAPE);
    } else if (way == 1) {
      // One Delete empties the box because all of its text is selected. Return then tries to
      // commit the empty name, which is turned down.
      off::Press(VK_DELETE);
      off::Press(VK_RETURN);
    } else {
      off::Type("zzz");
      // Moving the focus to the grid discards "zzz"; only Return takes over what was typed.
      a->SetFocus();
    }
    off::Pump();
    EXPECT_EQ(tabs_->GetRenamePopup(), nullptr) << way;
    EXPECT_STREQ(tabs_->GetTabName(a), "Data") << way;
  }
  // scrolling the tabs closes the box
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  off::Pump();
  ASSERT_NE(tabs_->GetRenamePopup(), nullptr);
  // The box stands at the left edge of its tab, a place that no longer fits once the tabs scroll.
  Beam().ScrollTabs(2);
  EXPECT_EQ(tabs_->GetRenamePopup(), nullptr);
}

// A line copied with its break (from a text file or a table) names the
// sheet without the break; a text of several lines gives its first line.
TEST_F(SheetTabTest, APastedLineRenamesTheSheetWithoutItsBreak) {
  MakeTabs();
  ProbeSheet* a = AddProbe("A");
  off::Pump();
  for (const char* pasted : {"Messung 1\n", "Messung 1\r\n", "Messung 1\r\nMessung 2\r\n"}) {
    SCOPED_TRACE(pasted);
    // Starts the renaming without the mouse; the wParam is the index of the tab.
    tabs_->SendMessage(GXM_BEGINRENAME, 0);
    ASSERT_NE(tabs_->GetRenamePopup(), nullptr);
    quilex::controls::ClipboardSetText(pasted);
    off::Key(VK_CONTROL, true);
    off::Press('V');
    off::Key(VK_CONTROL, false);
    off::Press(VK_RETURN);
    off::Pump();
    EXPECT_STREQ(tabs_->GetTabName(a), "Messung 1");
    // Puts the old name back, so a round cannot pass on the name left by the one before. FALSE
    // keeps the sheet from being told.
    tabs_->SetTabName(0, "A", FALSE);
  }
}

TEST_F(SheetTabTest, RenameNeedsTheSheetsConsent) {
  MakeTabs();
  ProbeSheet* a = AddProbe("A");
  a->canRename = 0;
  off::Pump();
  tabs_->SendMessage(GXM_BEGINRENAME, 0);
  EXPECT_EQ(tabs_->GetRenamePopup(), nullptr);
  a->canRename = 1;
  tabs_->SendMessage(GXM_BEGINRENAME, 0);
  ASSERT_NE(tabs_->GetRenamePopup(), nullptr);
  tabs_->GetRenamePopup()->SetWindowText("Renamed");
  // Commits the text as Return does. SendMessage returns after the work is done, so no pumping is
  // needed before the checks.
  tabs_->SendMessage(GXM_ENDRENAME);
  EXPECT_STREQ(tabs_->GetTabName(a), "Renamed");
  EXPECT_EQ(a->got.back(), std::make_pair((UINT)GXM_SHEETNAMECHANGED, (WPARAM)0));
  // SetTabName tells the sheet only when asked to
  a->got.clear();
  tabs_->SetTabName(0, "Quiet", FALSE);
  EXPECT_TRUE(a->got.empty());
  // The sheet can be given by its window as well as by its index.
  tabs_->SetTabName(a, "Told", TRUE);
  EXPECT_EQ(a->got.size(), 1u);
  EXPECT_STREQ(tabs_->GetTabName(a), "Told");
  // The tab window is not one of its own sheets, so there is no name and the result is null, not
  // an empty string.
  EXPECT_EQ(tabs_->GetTabName(tabs_.get()), nullptr);
}

// The library's tab interface, as a grid reaches its sheet's name: set and
// read through the grid's window, a tab by index, nothing for a window that
// no tab window holds.
TEST_F(SheetTabTest, TheTabInterfaceExchangesTheNameOfTheSheetItHolds) {
  MakeTabs();
  ProbeSheet* a = AddProbe("A");
  ProbeSheet* b = AddProbe("B");
  off::Pump();
  // Drops the insertion notices, so that anything recorded from here on comes from the interface.
  a->got.clear();
  b->got.clear();
  CGXTabWndInterface tabs;
  CString name = "Rates";
  // TRUE writes the string to the tab, FALSE reads the tab's name into the string.
  tabs.ExchangeTabName(b, name, TRUE);
  EXPECT_STREQ(tabs_->GetTabName(b), "Rates");
  name = "Spikes";
  tabs.AccessTabName(a, name, TRUE);
  EXPECT_STREQ(tabs_->GetTabName(a), "Spikes");
  EXPECT_EQ(tabs.GetTabNameAt(a, 0), "Spikes");
  name = "A";
  tabs.ExchangeTabName(a, name, TRUE);
  EXPECT_TRUE(a->got.empty() && b->got.empty()) << "no notice for a name the grid set itself";
  // Emptied so that the "A" checked next can only come from the tab.
  name.Empty();
  tabs.ExchangeTabName(a, name, FALSE);
  EXPECT_EQ(name, "A");
  // The window only leads to the tab window that holds it; the index then picks any tab there,
  // here the one of b.
  EXPECT_EQ(tabs.GetTabName(a, 1), "Rates");
  EXPECT_EQ(tabs.GetTabName(a, 0), "A");
  EXPECT_EQ(tabs.GetTabName(a, 2), "") << "no such tab";
  EXPECT_EQ(tabs.GetTabName(a, -1), "");
  CWnd loose;
  ASSERT_TRUE(loose.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  name = "kept";
  // With no tab window around it, a read leaves the caller's string as it was, and the write below
  // has no effect.
  tabs.ExchangeTabName(&loose, name, FALSE);
  EXPECT_EQ(name, "kept");
  tabs.ExchangeTabName(&loose, name, TRUE);
  EXPECT_EQ(tabs.GetTabName(&loose, 0), "");
  loose.DestroyWindow();
}

TEST_F(SheetTabTest, HeldScrollButtonRepeatsFasterWhileThePointerStaysOnIt) {
  // Installed before the windows and the script, so that all the timing under test runs on a clock
  // which moves only when the script says so.
  quilex::InstallVirtualClock();
  MakeTabs();
  for (int i = 0; i < 30; ++i) Beam().InsertTab(FALSE, "Tab", nullptr, FALSE, 40, i);
  off::Pump();
  CPoint fwd = BeamPoint(24);
  std::vector<int> seen;
  // Samples the first visible tab; taken after every step, the list shows just when each repeat
  // happened.
  auto note = [&] { seen.push_back(Beam().m_nFirstVisible); };
  using Ev = off::Event;
  std::vector<Ev> script = {{Ev::Down, fwd.x, fwd.y}, {Ev::Run, 0, 0, off::Button::Left, 0, note}};
  // 199 ms: nothing yet; 200: a repeat; then 180, 160, 140, 120, 100, 100
  for (int ms : {199, 1, 179, 1, 159, 1, 139, 1, 119, 1, 99, 1, 99, 1}) {
    // ms is captured by value because the script runs after the loop has ended.
    script.push_back({Ev::Run, 0, 0, off::Button::Left, 0, [ms] { quilex::AdvanceVirtualClock(ms); }});
    // A move to the same point gives the tracking loop input to handle at the new time, before the
    // sample is taken.
    script.push_back({Ev::Move, fwd.x, fwd.y});
    script.push_back({Ev::Run, 0, 0, off::Button::Left, 0, note});
  }
  // off the button: no more repeats
  CPoint away = BeamPoint(120);
  script.push_back({Ev::Move, away.x, away.y});
  // 500 ms would be enough for several repeats at 100 ms, yet the last sample must stay at 8.
  script.push_back({Ev::Run, 0, 0, off::Button::Left, 0, [] { quilex::AdvanceVirtualClock(500); }});
  script.push_back({Ev::Move, away.x, away.y});
  script.push_back({Ev::Run, 0, 0, off::Button::Left, 0, note});
  script.push_back({Ev::Up, away.x, away.y});
  off::Play(script);
  quilex::UninstallVirtualClock();
  // 16 samples: one after the press, two for each of the seven delays, and one with the pointer
  // off the button.
  std::vector<int> want = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(Beam().m_bTrackingButton);
  EXPECT_FALSE(Beam().m_bButtonDown);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SheetTabTest, SplitterStaysBetweenTheButtonsAndTheRightEdgeAndKeepsItsShare) {
  MakeTabs();
  AddProbe("A");
  off::Pump();
  auto at = [&](int x) {
    CPoint p(x, kRow + 8);
    tabs_->ClientToScreen(&p);
    return p;
  };
  // Presses at one x, moves through the list and releases at its last point. When that point is
  // out of bounds, the last accepted position has to stand.
  auto drag = [&](int from, std::vector<int> moves) {
    using Ev = off::Event;
    std::vector<Ev> s = {{Ev::Down, at(from).x, at(from).y}};
    for (int x : moves) s.push_back({Ev::Move, at(x).x, at(x).y});
    s.push_back({Ev::Up, at(moves.back()).x, at(moves.back()).y});
    off::Play(s);
  };
  ASSERT_EQ(tabs_->m_nBeamWidth, 200);
  drag(203, {103, 43});  // 43: closer than 20 pixels to the buttons, ignored
  // The width takes the pointer's x itself, not the distance moved: dragging from 203 to 103 gives
  // 103 and not 100.
  EXPECT_EQ(tabs_->m_nBeamWidth, 103);
  // The splitter now lies just right of 103, so the drag has to start at 106 to take hold of it.
  // The limit on the right is 400 - 2 * 16 = 368.
  drag(106, {306, 370});  // 370: within two bar heights of the right edge, ignored
  EXPECT_EQ(tabs_->m_nBeamWidth, 306);
  EXPECT_EQ(Beam().m_nRepaintFrom, -1);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  CRect hbar;
  tabs_->GetDlgItem(GX_IDW_TABHSCROLL)->GetWindowRect(hbar);
  tabs_->ScreenToClient(hbar);
  // 306 + 5, the same distance as between 200 and 205 in the first layout.
  EXPECT_EQ(hbar.left, 311);
  drag(40, {120});  // not on the splitter: nothing moves
  EXPECT_EQ(tabs_->m_nBeamWidth, 306);
  // the part beyond the buttons less 20 pixels keeps its share of the width
  tabs_->MoveWindow(0, 0, kW / 2, kH);
  // Counted in hundredths of a pixel: 12 pixels stay fixed and the remaining 294 are halved with
  // the window, so 147 + 12 = 159.
  EXPECT_EQ(tabs_->m_nBeamWidth, ((30600 - 1200) * 200 / 400 + 1200) / 100);
}

TEST_F(SheetTabTest, NoTabsManyTabsAndLongNames) {
  MakeTabs();
  off::Pump();
  // Clicks on the bare beam and on a scroll button must do no harm while there is no tab to
  // select.
  Click(BeamPoint(100));
  Click(BeamPoint(24));
  EXPECT_EQ(Beam().m_nCurrent, -1);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(top_->m_hWnd, Ref("sheet_tabs_empty.png")));
  ProbeSheet* a = AddProbe("A rather long sheet name that will not fit in the beam at all");
  for (int i = 2; i <= 12; ++i) AddProbe(("S" + std::to_string(i)).c_str());
  off::Pump();
  EXPECT_GT(Beam().GetTab(0).m_nWidth, 200);
  EXPECT_EQ(Beam().GetLastVisibleTab(), 0) << "a tab wider than the beam is still the last visible";
  Click(BeamPoint(24));
  // The oversized tab 0 fills the beam, yet one press of the forward button moves past it like any
  // other tab.
  EXPECT_EQ(Beam().m_nFirstVisible, 1);
  Click(BeamPoint(24));
  EXPECT_EQ(Beam().m_nFirstVisible, 2);
  // a click just right of the buttons means the tab left of the first one
  Click(BeamPoint(35));
  EXPECT_EQ(Beam().m_nCurrent, 1);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(top_->m_hWnd, Ref("sheet_tabs_scrolled.png")));
  // deleting tabs: the current one hands over to tab 0; the last leaves none
  Beam().DeleteTab(1);
  // The deleted tab was the current one, and the scroll position goes back to the start along with
  // it.
  EXPECT_EQ(Beam().m_nCurrent, 0);
  EXPECT_EQ(Beam().m_nFirstVisible, 0);
  Beam().m_nCurrent = 5;
  Beam().DeleteTab(2);
  EXPECT_EQ(Beam().m_nCurrent, 4) << "the current tab stays the same tab";
  while (Beam().m_nTabs > 0) Beam().DeleteTab(0);
  EXPECT_EQ(Beam().m_nCurrent, -1);
  EXPECT_EQ(Beam().m_nFirstVisible, 0);
  off::Pump();
  Click(BeamPoint(60));
  // Only the tabs are gone; the sheet object still lives in sheets_, so its pointer is valid to
  // search for.
  EXPECT_EQ(Beam().FindTab(a), -1);
}

TEST_F(SheetTabTest, ClassicPictureOfThreeGridSheets) {
  MakeTabs();
  AddGrid("Units");
  AddGrid("Events");
  AddGrid("Responses");
  off::Pump();
  // Gives one picture all three looks: Units plain, Events current and Responses marked.
  Click(TabPoint(1));
  off::Key(VK_CONTROL, true);
  Click(TabPoint(2));
  off::Key(VK_CONTROL, false);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(top_->m_hWnd, Ref("sheet_tabs_grids.png")));
}

TEST_F(SheetTabTest, SizeBoxIsAGripOnlyInTheFramesCorner) {
  // Not held by a smart pointer because a CFrameWnd deletes itself when its window is destroyed.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, kW, kH}));
  {
    // A local object in its own block, so that it is gone before the frame is destroyed.
    CGXTabWnd tw;
    ASSERT_TRUE(tw.Create(frame, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, AFX_IDW_PANE_FIRST));
    CRect c;
    frame->GetClientRect(c);
    tw.MoveWindow(c);
    CWnd* box = tw.GetDlgItem(GX_IDW_TABSIZEBOX);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetStyle() & SBS_SIZEGRIP);
    EXPECT_TRUE(box->IsWindowEnabled());
    // 20 pixels narrower: the lower right corner of the tab window no longer meets the frame's, so
    // dragging there could not size the frame.
    tw.MoveWindow(0, 0, c.Width() - 20, c.Height());
    EXPECT_FALSE(box->GetStyle() & SBS_SIZEGRIP) << "away from the corner: a plain size box";
    EXPECT_FALSE(box->IsWindowEnabled());
    tw.DestroyWindow();
  }
  frame->DestroyWindow();
}

TEST_F(SheetTabTest, RegisteredClassMakesAndDeletesItsOwnObjects) {
  top_ = std::make_unique<CWnd>();
  ASSERT_TRUE(top_->CreateEx(0, AfxRegisterWndClass(0), "dlg", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr));
  // Creates the window by its class name alone, the way a dialog template does, with no C++ object
  // made by the caller.
  HWND h = ::CreateWindowEx(0, "CGXTabWnd", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, top_->m_hWnd, (HMENU)77,
                            AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(h, nullptr);
  // The permanent map holds only objects attached to a handle, so a hit proves that one was made;
  // the cast checks its type.
  auto* tw = dynamic_cast<CGXTabWnd*>(CWnd::FromHandlePermanent(h));
  ASSERT_NE(tw, nullptr) << "the class procedure attached an object";
  tw->RecalcLayout(FALSE);
  EXPECT_TRUE(tw->m_bCreated) << "the first layout completes a template window";
  ASSERT_NE(tw->GetDlgItem(GX_IDW_TABBEAM), nullptr);
  EXPECT_EQ(tw->GetDlgItem(GX_IDW_TABBEAM)->GetParent(), tw);
  ::DestroyWindow(h);
  // The object belongs to the window and goes with it, so tw must not be used from here on.
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(SheetTabTest, ARenamedSheetsNameReachesTheOtherViewsOfItsGrid) {
  MakeTabs();
  tabs_->MoveWindow(0, 0, kW / 2, kH);
  CGXTabWnd other;
  ASSERT_TRUE(other.Create(top_.get(), WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 6));
  other.MoveWindow(kW / 2, 0, kW / 2, kH);
  auto* doc = new CDocument;
  // Keeps the document from deleting itself when its last view closes; the test deletes it at the
  // end instead.
  doc->m_bAutoDelete = FALSE;
  CCreateContext ctx;
  ctx.m_pCurrentDoc = doc;
  // two views of one grid, each in its own tab window
  auto* first = new CGXGridView;
  ASSERT_TRUE(first->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), tabs_.get(), 201, &ctx));
  tabs_->InsertSheet(first, "Sheet1");
  first->OnInitialUpdate();
  auto* second = new CGXGridView;
  ASSERT_TRUE(second->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &other, 202, &ctx));
  other.InsertSheet(second, "Copy");
  // Both views now work on one parameter object. It has to be in place before OnInitialUpdate,
  // which replaces the label "Copy" with the name stored there.
  second->SetParam(first->GetParam(), FALSE);
  second->OnInitialUpdate();
  EXPECT_STREQ(other.GetTabName(second), "Sheet1") << "a new view shows the grid's sheet name";
  // without the hint flag the other view is not told
  tabs_->SetTabName(first, "Units", TRUE);
  EXPECT_EQ(first->GetParam()->m_sSheetName, "Units");
  EXPECT_STREQ(other.GetTabName(second), "Sheet1");
  // Set on both the sending and the receiving view, after which the same call does reach the other
  // tab window.
  first->m_bHintFlag = second->m_bHintFlag = TRUE;
  tabs_->SetTabName(first, "Data", TRUE);
  EXPECT_EQ(first->GetParam()->m_sSheetName, "Data");
  EXPECT_STREQ(other.GetTabName(second), "Data");
  // The windows go first, and the views with them, so that no view still refers to the document
  // when it is deleted.
  other.DestroyWindow();
  tabs_->DestroyWindow();
  delete doc;
}

TEST_F(SheetTabTest, ASheetPaintsNothingWhileItsSizeIsLocked) {
  MakeTabs();
  CGXGridWnd* g = AddGrid("Sheet1");
  off::Pump();
  CRect update;
  // Starts from a fully painted grid; otherwise an older update region could pass for the result
  // of the resize.
  ASSERT_FALSE(g->GetUpdateRect(&update));
  // A wParam of 1 sets the lock and 0 takes it away.
  g->SendMessage(GXM_HOLDSHEETUPDATE, 1);
  g->SetWindowPos(nullptr, 0, 0, 300, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(g->GetUpdateRect(&update)) << "resized under the lock: nothing to paint";
  g->SendMessage(GXM_HOLDSHEETUPDATE, 0);
  ASSERT_TRUE(g->GetUpdateRect(&update));
  CRect client;
  g->GetClientRect(&client);
  EXPECT_EQ(update, client) << "the lock going repaints the whole sheet";
  off::Pump();
  // a resize of the tab window holds its sheet's painting until the end
  tabs_->MoveWindow(0, 0, kW - 40, kH - 20);
  EXPECT_EQ(tabs_->GetActiveSheet(), g);
  // Checks that the layout released the lock it took; a lock left behind would keep the sheet from
  // painting.
  EXPECT_FALSE(g->GetSizeLock());
}

TEST_F(SheetTabTest, ColoursSettingsAndTheClientEdgeFollowTheSystem) {
  MakeTabs();
  tabs_->MoveWindow(10, 10, kW - 20, kH - 20);
  AddGrid("Sheet1");
  AddGrid("Sheet2");
  off::Pump();
  // a new face colour reaches the beam's unselected tabs
  const INT which = COLOR_BTNFACE;
  // Kept because the colour is a system setting, not one of this window, and has to be put back
  // for other tests.
  const COLORREF old = ::GetSysColor(COLOR_BTNFACE), red = RGB(200, 0, 0);
  ::SetSysColors(1, &which, &red);
  tabs_->SendMessage(WM_SYSCOLORCHANGE);
  off::Pump();
  EXPECT_EQ(Beam().m_crFace, red);
  CPoint face = TabPoint(1);
  Beam().ScreenToClient(&face);
  {
    // In its own block, so the device context is released before the colours change again.
    CClientDC dc(&Beam());
    EXPECT_EQ(dc.GetPixel(face.x, 4) & 0xFFFFFF, red) << "the face of the tab that is not current";
  }
  ::SetSysColors(1, &which, &old);
  tabs_->SendMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(Beam().m_crFace, old);
  // a settings change re-reads the grid's date settings and lays the row out again
  static CString shortDate;
  shortDate = "M/d/yyyy";
  // the variant that reads the locale, in place of the one the start-up installs
  const bool installed = GXGetDateTimeImp() != nullptr;
  GXRemoveDateTimeImp();
  EnableNoOleDateTime();
  auto* dt = dynamic_cast<CGXNoOleDateTimeImp*>(GXGetDateTimeImp());
  ASSERT_NE(dt, nullptr);
  auto* oldFormat = CGXNoOleDateTimeImp::s_pfnShortDateFormat;
  // A plain function pointer accepts only a lambda without captures, which is why the format is a
  // static variable.
  CGXNoOleDateTimeImp::s_pfnShortDateFormat = [] { return shortDate; };
  EXPECT_EQ(dt->GetDateOrder(TRUE, nullptr, nullptr), GX_MDY);
  shortDate = "dd.MM.yyyy";
  CWnd* beam = &Beam();
  CRect before;
  beam->GetWindowRect(&before);
  // Spoils the beam's rectangle on purpose: it can only return to its old place if the message
  // lays the row out again.
  beam->MoveWindow(0, 0, 5, 5);
  tabs_->SendMessage(WM_WININICHANGE);
  CRect after;
  beam->GetWindowRect(&after);
  EXPECT_EQ(after, before);
  char sep = 0;
  // FALSE asks for the settings already held, where the call above passed TRUE to read them
  // afresh. Getting day first here shows that the message itself did the re-reading.
  EXPECT_EQ(dt->GetDateOrder(FALSE, nullptr, &sep), GX_DMY);
  EXPECT_EQ(sep, '.');
  CGXNoOleDateTimeImp::s_pfnShortDateFormat = oldFormat;
  // Reads the settings once more through the restored function, so no trace of the test's format
  // remains.
  dt->UpdateSettings();
  GXRemoveDateTimeImp();
  if (installed) EnableOleDateTime();
  // the client edge: a sunken frame around the window in its parent
  tabs_->m_bClientEdge = TRUE;
  tabs_->SendMessage(WM_NCPAINT, 1);
  // Taken from the parent because the edge lies outside the tab window: that starts at 10,10, and
  // the pixel checked first is 8,8.
  CClientDC dc(top_.get());
  EXPECT_EQ(dc.GetPixel(8, 8) & 0xFFFFFF, ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF) << "outer top left";
  EXPECT_EQ(dc.GetPixel(kW - 10 + 2, kH - 10 + 2) & 0xFFFFFF, ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF)
      << "outer bottom right";
}

}  // namespace
