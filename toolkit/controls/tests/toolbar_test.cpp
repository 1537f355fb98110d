// The customizable toolbar: row layout cases, contents editing, and a docked
// toolbar on the offscreen backend that turns clicks into commands.
#include <toolkit/secframe.h>
#include <toolkit/secrebar.h>
#include <toolkit/secres.h>
#include <toolkit/tbarcust.h>
#include <toolkit/tbarsdlg.h>

#include "controls_support.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" bool quilex_resources_toolkit_controls_tests_toolbars();

IMPLEMENT_DYNCREATE(CWhiteView, CView)

namespace {

using quilex::offscreen::Event;

// A toolbar without a window whose buttons have the given ids (0: separator)
// and, where given, widths.
struct LooseBar {
  SECCustomToolBar bar;
  explicit LooseBar(std::vector<UINT> ids, std::vector<int> widths = {}) {
    bar.SetButtons(ids.data(), (int)ids.size());
    for (size_t i = 0; i < widths.size(); ++i)
      if (widths[i] > 0) bar.GetButton((int)i)->m_cx = widths[i];
  }
  // The last button of every row, a '|' after a row that ends at a separator.
  std::string Rows(int nRows, const SECCustomToolBar::RowInfo* rows) const {
    std::string s;
    for (int r = 0; r < nRows; ++r) s += std::to_string(rows[r].nLast) + (rows[r].bSeparator ? "| " : " ");
    return s;
  }
  std::string Wrapped() const {
    std::string s;
    for (int i = 0; i < bar.GetBtnCount(); ++i)
      if (bar.GetButtonState(i) & SEC_TBBS_WRAPPED) s += std::to_string(i) + " ";
    return s;
  }
};

struct WrapCase {
  const char* what;
  std::vector<UINT> ids;
  std::vector<int> widths;
  int length;
  BOOL byHeight;
  const char* wrapped;  // buttons that end a row
  CSize size;
};

TEST(ToolbarRows, WrapAndBalance) {
  const std::vector<WrapCase> cases = {
      {"breaks at the separator, which adds a gap and no width", {1, 2, 0, 3, 4}, {}, 50, FALSE, "2 ", CSize(46, 49)},
      {"2 pixels short still fits", {1, 2, 3, 4}, {}, 90, FALSE, "", CSize(92, 22)},
      {"3 pixels short breaks", {1, 2, 3, 4}, {}, 89, FALSE, "1 ", CSize(46, 44)},
      {"the widest button sets the least width", {1, 2, 3}, {60}, 50, FALSE, "0 ", CSize(60, 44)},
      {"a trailing lone button is balanced by moving buttons down",
       {1, 2, 3, 4, 5},
       {},
       100,
       FALSE,
       "2 ",
       CSize(69, 44)},
      {"two equal rows stay", {1, 2, 3, 4}, {}, 50, FALSE, "1 ", CSize(46, 44)},
      {"a separator group moves down to the shorter row", {1, 2, 0, 3, 4, 0, 5}, {}, 110, FALSE, "2 ", CSize(77, 49)},
      {"no length stacks one button a row", {1, 2, 3}, {}, 0, FALSE, "0 1 ", CSize(23, 66)},
      {"by height: two rows asked", {1, 2, 3, 4}, {}, 44, TRUE, "1 ", CSize(46, 44)},
      {"by height: no rows asked gives one row", {1, 2, 3, 4}, {}, 10, TRUE, "", CSize(92, 22)},
  };
  for (const WrapCase& c : cases) {
    LooseBar b(c.ids, c.widths);
    const CSize size = b.bar.CalcWrapLayout(c.length, c.byHeight);
    EXPECT_EQ(b.Wrapped(), c.wrapped) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
  }
}

TEST(ToolbarRows, GreedyWrapBeforeBalancing) {
  LooseBar b({1, 2, 0, 3, 4, 0, 5});
  std::vector<SECCustomToolBar::RowInfo> rows(7);
  const int n = b.bar.WrapRows(110, rows.data());
  EXPECT_EQ(b.Rows(n, rows.data()), "5| 6 ");
  EXPECT_EQ(rows[0].nWidth, 100);  // the terminating separator takes no width
  EXPECT_EQ(rows[1].nWidth, 23);
  b.bar.BalanceRows(n, rows.data());
  EXPECT_EQ(b.Rows(n, rows.data()), "2| 6 ");

  // a button wider than the row at a row's start does not make a row of its own
  LooseBar wide({1, 2, 3, 4}, {23, 60, 23, 23});
  EXPECT_EQ(wide.Rows(wide.bar.WrapRows(50, rows.data()), rows.data()), "0 3 ");
  EXPECT_EQ(rows[1].nWidth, 106);
}

TEST(ToolbarRows, RowHeightCountsTheFirstButton) {
  // a tall first button keeps its row tall when the rest moves down
  LooseBar b({1, 2, 3, 4, 5});
  b.bar.GetButton(0)->m_cy = 40;
  const CSize size = b.bar.CalcWrapLayout(100, FALSE);
  EXPECT_EQ(b.Wrapped(), "2 ");
  EXPECT_EQ(size.cy, 40 + 22);
}

TEST(ToolbarRows, HiddenButtonsTakeNoPlace) {
  LooseBar b({1, 2, 3});
  b.bar.SetButtonState(1, b.bar.GetButtonState(1) | SEC_TBBS_HIDDEN);
  const CSize full = b.bar.CalcLayout(-1, LM_COMMIT | LM_HORZ | LM_HORZDOCK);
  CRect first, hidden, last;
  b.bar.GetButtonRect(0, first);
  b.bar.GetButtonRect(1, hidden);
  b.bar.GetButtonRect(2, last);
  EXPECT_EQ(last.left, first.right);
  EXPECT_EQ(hidden.left, -1);  // keeps its earlier place
  EXPECT_EQ(b.bar.GetBtnCount(), 3);
  // the same bar empty measures one button plus the same insets
  LooseBar empty({});
  const CSize one = empty.bar.CalcLayout(-1, LM_COMMIT | LM_HORZ | LM_HORZDOCK);
  EXPECT_EQ(full.cx - one.cx, 23);
  EXPECT_EQ(full.cy, one.cy);
}

TEST(ToolbarContents, SizesAndSeparatorTidying) {
  LooseBar b({1, 0, 2, 0, 3});
  EXPECT_EQ(b.bar.GetButton(0)->m_cx, 23);
  EXPECT_EQ(b.bar.GetButton(0)->m_cy, 22);
  EXPECT_EQ(b.bar.GetButton(1)->m_cx, 8);
  auto ids = [&]() {
    std::string s;
    for (int i = 0; i < b.bar.GetBtnCount(); ++i) s += std::to_string(b.bar.GetButtonId(i));
    return s;
  };
  EXPECT_FALSE(b.bar.RemoveButton(7));
  EXPECT_TRUE(b.bar.RemoveButton(2));  // between two separators: one of them goes
  EXPECT_EQ(ids(), "103");
  EXPECT_TRUE(b.bar.RemoveButton(0));  // first, followed by a separator: both go
  EXPECT_EQ(ids(), "3");
  b.bar.InsertButton(1, 0, TRUE, TRUE);
  b.bar.InsertButton(99, 4, FALSE, TRUE);
  EXPECT_EQ(ids(), "304");
  EXPECT_TRUE(b.bar.RemoveButton(2));  // the list may not end with a separator
  EXPECT_EQ(ids(), "3");
  b.bar.GetBitmapManager()->SetSmallMode(FALSE);
  b.bar.RecalcButtonSizes();
  EXPECT_EQ(b.bar.GetButton(0)->m_cx, 29);
  EXPECT_EQ(b.bar.GetSeparatorWidth(), 10);
}

// ---- a docked toolbar in a frame -------------------------------------------------------

constexpr UINT ID_ONE = 32801, ID_TWO = 32802, ID_THREE = 32803, ID_CHECK = 32804;

// What a toolbar told its owner by WM_NOTIFY: code, item, and the button
// index and the two values of the record's button-rectangle fields.
struct BarNote {
  int code, item, index, a, b;
  bool operator==(const BarNote&) const = default;
};

class CBarFrame : public SECFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<BarNote> notes;
  BOOL answersHelp = FALSE;
  BOOL enableThree = FALSE;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    const auto* nm = reinterpret_cast<const NMTOOLBAR*>(lParam);
    if (nm->hdr.code >= (UINT)SECTBN_ENDMENUMODE && nm->hdr.code <= (UINT)SECTBN_MENUDROPDOWN) {
      notes.push_back(
          {(int)nm->hdr.code, nm->iItem, (int)nm->rcButton.left, (int)nm->rcButton.top, (int)nm->rcButton.right});
      return TRUE;
    }
    return SECFrameWnd::OnNotify(wParam, lParam, pResult);
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID == ID_SEC_HELP && nCode == CN_COMMAND && answersHelp) {
      if (pInfo == nullptr) commands.push_back(nID);
      return TRUE;
    }
    return SECFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  BOOL BarCommand(UINT id) {
    commands.push_back(id);
    return TRUE;
  }
  void OnUpdateThree(CCmdUI* ui) { ui->Enable(enableThree); }
  void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, SECFrameWnd)
ON_COMMAND_EX(ID_ONE, BarCommand)
ON_COMMAND_EX(ID_TWO, BarCommand)
ON_COMMAND_EX(ID_THREE, BarCommand)
ON_COMMAND_EX(ID_CHECK, BarCommand)
ON_UPDATE_COMMAND_UI(ID_THREE, OnUpdateThree)
ON_UPDATE_COMMAND_UI(ID_CHECK, OnUpdateCheck)
END_MESSAGE_MAP()

class ToolbarWindow : public toolkit_tests::GuiTest {
 protected:
  void TearDown() override {
    delete bar_;
    bar_ = nullptr;
    GuiTest::TearDown();
  }
  void Make(DWORD exStyle, SECCustomToolBar* bar = nullptr) {
    frame_ = new CBarFrame;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CWhiteView);
    ASSERT_TRUE(
        frame_->Create(nullptr, "Toolbar", WS_OVERLAPPEDWINDOW, CRect(20, 20, 420, 220), nullptr, nullptr, 0, &ctx));
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(frame_);
    bar_ = bar ? bar : new SECCustomToolBar;
    quilex_resources_toolkit_controls_tests_toolbars();
    ASSERT_TRUE(bar_->GetBitmapManager()->LoadToolBarResource(128));  // a toolbar's own glyphs
    ASSERT_TRUE(
        bar_->CreateEx(exStyle, frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0xE800 + 1, "File"));
    const UINT ids[] = {ID_ONE, ID_TWO, 0, ID_THREE, ID_CHECK};
    bar_->SetButtons(ids, 5);
    bar_->EnableDocking(CBRS_ALIGN_ANY);
    frame_->DockControlBarEx(bar_, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 40);
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    bar_->OnUpdateCmdUI(frame_, TRUE);
    quilex::offscreen::Pump();
  }
  CPoint Centre(int index) {
    CRect r;
    bar_->GetButtonRect(index, r);
    bar_->ClientToScreen(&r);
    return r.CenterPoint();
  }
  CBarFrame* frame_ = nullptr;
  SECCustomToolBar* bar_ = nullptr;
};

// A themed bar's background shows through a button's face pixels; without a
// theme (always on this layer) the button keeps its face even on a bar that
// asks for it.
TEST_F(ToolbarWindow, ButtonFaceShowsTheBarBackgroundOnlyWhenThemed) {
  Make(0x1100 | 0x300);
  SECStdBtn* btn = bar_->GetButton(0);
  ASSERT_NE(btn, nullptr);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
  CBitmap surface;
  CClientDC screen(bar_);
  ASSERT_TRUE(surface.CreateCompatibleBitmap(&screen, btn->m_x + btn->m_cx, btn->m_y + btn->m_cy));
  CBitmap* old = target.SelectObject(&surface);
  target.FillSolidRect(0, 0, btn->m_x + btn->m_cx, btn->m_y + btn->m_cy, RGB(200, 0, 0));
  SECBtnDrawContext ctx;
  ASSERT_TRUE(ctx.Begin(&target, btn->m_cx, btn->m_cy));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  ctx.m_dcWork.FillSolidRect(0, 0, btn->m_cx, btn->m_cy, face);
  ctx.m_dcWork.FillSolidRect(5, 5, 4, 4, RGB(0, 0, 255));
  btn->MakeBackgroundTransparent(target, ctx);
  EXPECT_EQ(ctx.m_dcWork.GetPixel(1, 1), face);
  btn->ShowBackgroundThrough(target, ctx);
  EXPECT_EQ(ctx.m_dcWork.GetPixel(1, 1), RGB(200, 0, 0));
  EXPECT_EQ(ctx.m_dcWork.GetPixel(btn->m_cx - 1, btn->m_cy - 1), RGB(200, 0, 0));
  EXPECT_EQ(ctx.m_dcWork.GetPixel(6, 6), RGB(0, 0, 255));
  ctx.End();
  target.SelectObject(old);
}

TEST_F(ToolbarWindow, ClickDeliversOneCommandAndUpdatesFollowHandlers) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  // laid out in one row after the gripper, the separator a gap
  CRect one, two, three;
  bar_->GetButtonRect(0, one);
  bar_->GetButtonRect(1, two);
  bar_->GetButtonRect(3, three);
  EXPECT_EQ(two.left, one.right);
  EXPECT_EQ(three.left, two.right + 8);
  EXPECT_EQ(one.top, three.top);

  const CPoint p = Centre(0);
  quilex::offscreen::Click(p.x, p.y);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{ID_ONE});
  EXPECT_FALSE(bar_->GetButtonState(0) & SEC_TBBS_PRESSED);

  // pressed, dragged off and released outside: nothing
  quilex::offscreen::ForgetLastClick();
  const CPoint q = Centre(1);
  quilex::offscreen::Play({{Event::Down, q.x, q.y}, {Event::Move, q.x, q.y + 60}, {Event::Up, q.x, q.y + 60}});
  EXPECT_EQ(frame_->commands.size(), 1u);

  // the command update disabled ID_THREE: its click sends nothing; enabled, it does
  EXPECT_TRUE(bar_->GetButtonState(3) & SEC_TBBS_DISABLED);
  EXPECT_TRUE(bar_->GetButtonState(4) & SEC_TBBS_CHECKED);
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(Centre(3).x, Centre(3).y);
  EXPECT_EQ(frame_->commands.size(), 1u);
  frame_->enableThree = TRUE;
  bar_->OnUpdateCmdUI(frame_, TRUE);
  EXPECT_FALSE(bar_->GetButtonState(3) & SEC_TBBS_DISABLED);
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(Centre(3).x, Centre(3).y);
  EXPECT_EQ(frame_->commands, (std::vector<UINT>{ID_ONE, ID_THREE}));
}

// A toolbar that counts the system colour changes it hears of.
class CColourCountingToolBar : public SECCustomToolBar {
 public:
  int changes = 0;
  afx_msg void OnSysColorChange() {
    ++changes;
    SECCustomToolBar::OnSysColorChange();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourCountingToolBar, SECCustomToolBar)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

// A system colour change reaches the frame's docked toolbars, which rebuild
// their button images.
TEST_F(ToolbarWindow, ASystemColourChangeReachesDockedToolbars) {
  auto* counting = new CColourCountingToolBar;
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER, counting);
  const INT element = COLOR_BTNFACE;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF other = RGB(200, 180, 160);
  // a pixel of the glyph strip in the button face, read from the strip the manager holds now
  SECBmpMgr* glyphs = counting->GetBitmapManager();
  ASSERT_GT(glyphs->GetStripCount(), 0);
  auto pixel = [&](CPoint at) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, glyphs->GetStrip(0).hSmall);
    const COLORREF c = dc.GetPixel(at);
    ::SelectObject(dc.m_hDC, old);
    return c;
  };
  CPoint facePixel(-1, -1);
  BITMAP info{};
  ASSERT_TRUE(::GetObject(glyphs->GetStrip(0).hSmall, sizeof info, &info));
  for (int y = 0; y < info.bmHeight && facePixel.x < 0; ++y)
    for (int x = 0; x < info.bmWidth && facePixel.x < 0; ++x)
      if (pixel(CPoint(x, y)) == face) facePixel = CPoint(x, y);
  ASSERT_GE(facePixel.x, 0);
  ::SetSysColors(1, &element, &other);
  quilex::offscreen::Pump();
  EXPECT_EQ(counting->changes, 1);
  EXPECT_EQ(pixel(facePixel), other);  // the strips were loaded again in the new colours
  ::SetSysColors(1, &element, &face);
  quilex::offscreen::Pump();
  EXPECT_EQ(counting->changes, 2);
  EXPECT_EQ(pixel(facePixel), face);
}

TEST_F(ToolbarWindow, CancelModeEndsAPress) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  const CPoint p = Centre(1);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}});
  EXPECT_TRUE(bar_->GetButtonState(1) & SEC_TBBS_PRESSED);
  bar_->SendMessage(WM_CANCELMODE);
  EXPECT_FALSE(bar_->GetButtonState(1) & SEC_TBBS_PRESSED);
  EXPECT_NE(CWnd::GetCapture(), bar_);
  quilex::offscreen::Play({{Event::Up, p.x, p.y}});
  EXPECT_TRUE(frame_->commands.empty());
}

// Menu mode on a toolbar whose first and fourth buttons are text buttons and
// whose fifth is a menu button.
TEST_F(ToolbarWindow, MenuModeMovesAlongTheMenuButtonsAndTellsTheOwner) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  bar_->GetButton(0)->m_nType = 3;
  bar_->GetButton(3)->m_nType = 3;
  bar_->GetButton(4)->m_nType = 4;
  EXPECT_EQ(bar_->FirstMenuButton(), 0);
  EXPECT_EQ(bar_->LastMenuButton(), 4);
  EXPECT_EQ(bar_->FirstTextButton(), 0);
  EXPECT_EQ(bar_->NextMenuButton(TRUE), 0);  // no menu button yet: from the ends
  EXPECT_EQ(bar_->NextMenuButton(FALSE), 4);
  EXPECT_EQ(bar_->MenuButtonFromPoint(bar_->GetButton(1)->GetRect().CenterPoint()), -1);
  EXPECT_EQ(bar_->MenuButtonFromPoint(bar_->GetButton(3)->GetRect().CenterPoint()), 3);

  bar_->SetMenuButton(3);
  EXPECT_TRUE(bar_->IsInMenuMode());
  EXPECT_TRUE(bar_->GetButtonState(3) & SEC_TBBS_HOT);
  EXPECT_EQ(frame_->notes, (std::vector<BarNote>{{SECTBN_MENUMODE, -1, 0, 0, 0}}));
  EXPECT_EQ(bar_->NextMenuButton(TRUE), 4);
  EXPECT_EQ(bar_->NextMenuButton(FALSE), 0);
  bar_->GetButton(4)->m_nStyle |= SEC_TBBS_HIDDEN;  // hidden ones are passed over, round the bar
  EXPECT_EQ(bar_->NextMenuButton(TRUE), 0);
  bar_->GetButton(4)->m_nStyle &= ~SEC_TBBS_HIDDEN;
  bar_->SetMenuButton(0);
  EXPECT_FALSE(bar_->GetButtonState(3) & SEC_TBBS_HOT);
  EXPECT_TRUE(bar_->GetButtonState(0) & SEC_TBBS_HOT);
  // the bar losing the mouse's mode ends menu mode
  frame_->notes.clear();
  bar_->SendMessage(WM_CANCELMODE);
  EXPECT_FALSE(bar_->IsInMenuMode());
  EXPECT_FALSE(bar_->GetButtonState(0) & SEC_TBBS_HOT);
  EXPECT_EQ(frame_->notes, (std::vector<BarNote>{{SECTBN_ENDMENUMODE, -1, 0, 0, 0}}));

  // an open menu button asks for its pop-up at the point given
  frame_->notes.clear();
  bar_->OpenButtonMenu(bar_->GetButton(3), 10, 20);
  EXPECT_EQ(frame_->notes, (std::vector<BarNote>{{SECTBN_MENUDROPDOWN, (int)ID_THREE, 3, 10, 20}}));
  // the mouse while it is open: over a glyph button closes it, over another menu button presses that
  frame_->notes.clear();
  quilex::offscreen::MoveMouse(Centre(1).x, Centre(1).y);
  EXPECT_TRUE(bar_->FilterMenuMouse(WM_MOUSEMOVE));
  EXPECT_EQ(frame_->notes, (std::vector<BarNote>{{SECTBN_MENUCLOSEUP, (int)ID_THREE, 3, 0, 0}}));
  quilex::offscreen::MoveMouse(Centre(3).x, Centre(3).y);
  EXPECT_FALSE(bar_->FilterMenuMouse(WM_MOUSEMOVE));  // resting on the open one
  EXPECT_TRUE(bar_->FilterMenuMouse(WM_LBUTTONDOWN));
  EXPECT_EQ(frame_->notes.size(), 2u);
  quilex::offscreen::MoveMouse(Centre(0).x, Centre(0).y);
  EXPECT_TRUE(bar_->FilterMenuMouse(WM_MOUSEMOVE));
  EXPECT_TRUE(bar_->GetButtonState(0) & SEC_TBBS_PRESSED);
  quilex::offscreen::MoveMouse(5, 600);  // off the bar: not the bar's
  EXPECT_FALSE(bar_->FilterMenuMouse(WM_MOUSEMOVE));
  bar_->CancelMenuButton();
  EXPECT_FALSE(bar_->GetButtonState(3) & (SEC_TBBS_HOT | SEC_TBBS_PRESSED));
  EXPECT_FALSE(bar_->FilterMenuMouse(WM_LBUTTONDOWN));  // nothing open any more
  EXPECT_TRUE(frame_->commands.empty());
}

// The control bar's full creation form makes the toolbar's own window:
// class and rectangle are not the caller's, and a failure is reported.
TEST_F(ToolbarWindow, FullCreateFormMakesTheToolbarsOwnWindow) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  SECCustomToolBar other;
  SECControlBar& asBar = other;
  ASSERT_TRUE(asBar.Create("Button", "Other", 0xE800 + 2, WS_CHILD | CBRS_TOP, 0x100, CRect(5, 5, 300, 200), frame_));
  char cls[64] = "";
  ::GetClassName(other.m_hWnd, cls, sizeof cls);
  EXPECT_STRNE(cls, "Button");
  CRect r;
  other.GetWindowRect(&r);
  EXPECT_TRUE(r.IsRectEmpty());
  EXPECT_EQ(other.GetBarStyle() & (CBRS_TOP | CBRS_HIDE_INPLACE), (DWORD)(CBRS_TOP | CBRS_HIDE_INPLACE));
  EXPECT_EQ(other.m_dwExStyle, (DWORD)(0x100 | 0x20004));
  other.DestroyWindow();
  SECCustomToolBar orphan;  // a child window without a parent cannot be made
  EXPECT_FALSE(static_cast<SECControlBar&>(orphan).Create(nullptr, "Orphan", 1, WS_CHILD, 0, CRect(), nullptr));
}

// The Help button of the New Toolbar dialog: the main window's Help command
// when it has one, else the manual at the dialog's place.
TEST_F(ToolbarWindow, NewToolbarHelpAsksTheMainWindowElseOpensTheManual) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  const std::string manual = temp_dir() + "/manual.html";
  std::ofstream(manual) << "<html></html>";
  setenv("QUILEX_OPENER", "/bin/true", 1);
  app_->m_pszHelpFilePath = manual.c_str();
  SECNewToolBar dlg(frame_);
  ASSERT_TRUE(dlg.Create(IDD_SEC_NEW_TOOLBAR, frame_));
  ASSERT_NE(dlg.GetDlgItem(ID_SEC_HELP), nullptr);
  frame_->answersHelp = TRUE;
  dlg.SendMessage(WM_COMMAND, ID_SEC_HELP);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{ID_SEC_HELP});
  EXPECT_TRUE(app_->m_strLastHelp.IsEmpty());
  frame_->answersHelp = FALSE;
  dlg.SendMessage(WM_COMMAND, ID_SEC_HELP);
  EXPECT_EQ(frame_->commands.size(), 1u);
  EXPECT_EQ(std::string(app_->m_strLastHelp),
            "file://" + manual + "#" + std::to_string(HID_BASE_RESOURCE + IDD_SEC_NEW_TOOLBAR));
  dlg.DestroyWindow();
  app_->m_pszHelpFilePath = nullptr;
  unsetenv("QUILEX_OPENER");
}

// A stretching toolbar in a rebar spans the rebar less 12 pixels and keeps
// its band's minimum size equal to its own; a toolbar that does not stretch
// leaves its band alone.
TEST_F(ToolbarWindow, StretchingToolbarSizesItsRebarBand) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  SECReBar rebar;
  ASSERT_TRUE(rebar.Create(frame_, WS_VISIBLE, CRect(0, 0, 300, 90), 0xE900));
  const UINT ids[] = {ID_ONE, ID_TWO, 0, ID_THREE};
  SECCustomToolBar stretching, plain;
  for (SECCustomToolBar* tb : {&stretching, &plain}) {
    const DWORD ex = CBRS_EX_COOL | (tb == &stretching ? CBRS_EX_UNIDIRECTIONAL : 0);
    ASSERT_TRUE(tb->CreateEx(ex, &rebar, WS_CHILD | WS_VISIBLE | CBRS_TOP, tb == &stretching ? 0xE901 : 0xE902));
    tb->SetButtons(ids, 4);
    ASSERT_TRUE(rebar.AddBar(tb, 5, 7));
  }
  ASSERT_EQ(rebar.GetBandCount(), 2);
  const CSize size = stretching.CalcLayout(-1, LM_HORZ | LM_HORZDOCK);
  EXPECT_EQ(size.cx, 300 - 12);
  REBARBANDINFO band{};
  ASSERT_TRUE(rebar.GetBandInfo(0, band));
  EXPECT_EQ(band.hwndChild, stretching.m_hWnd);
  EXPECT_EQ((int)band.cyMinChild, size.cy);
  EXPECT_EQ((int)band.cxMinChild, size.cx);
  CRect placed;
  stretching.GetWindowRect(&placed);
  EXPECT_EQ(placed.Height(), size.cy);  // the rebar laid the band out again
  plain.CalcLayout(-1, LM_HORZ | LM_HORZDOCK);
  ASSERT_TRUE(rebar.GetBandInfo(1, band));
  EXPECT_EQ(band.cyMinChild, 5u);
  EXPECT_EQ(band.cxMinChild, 7u);
  stretching.DestroyWindow();
  plain.DestroyWindow();
  rebar.DestroyWindow();
}

TEST_F(ToolbarWindow, CoolPictureWithHotButton) {
  Make(CBRS_EX_COOL | CBRS_EX_GRIPPER);
  const CPoint p = Centre(1);
  quilex::offscreen::MoveMouse(p.x, p.y);  // hot tracking in the cool look
  quilex::offscreen::Pump();
  EXPECT_EQ(bar_->GetHotButton(), 1);
  CheckPicture(frame_->m_hWnd, "toolbar_cool.png");
}

// The gripper's raised lines lie in the space the toolbar keeps for them,
// clear of the first button: two in the usual gripper, one in the narrow one.
TEST_F(ToolbarWindow, GripperLinesFitBeforeTheFirstButton) {
  const struct {
    DWORD exStyle;
    int lines;
  } cases[] = {{CBRS_EX_COOL | CBRS_EX_GRIPPER, 2}, {0x8000 | CBRS_EX_COOL | CBRS_EX_GRIPPER, 1}};
  for (const auto& c : cases) {
    Make(c.exStyle);
    CRect first;
    bar_->GetButtonRect(0, first);
    CClientDC dc(bar_);
    const int y = first.CenterPoint().y;
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    int lines = 0;
    for (int x = 1; x < first.left; ++x)
      if (dc.GetPixel(x, y) == light && dc.GetPixel(x - 1, y) != light) ++lines;
    EXPECT_EQ(lines, c.lines) << std::hex << c.exStyle;
    app_->m_pMainWnd = nullptr;  // not the end of the session
    frame_->DestroyWindow();
    delete bar_;
    bar_ = nullptr;
    quilex::offscreen::Pump();
  }
}

// The border lines lie in the toolbar's own client area; in the cool look the
// buttons keep three pixels of face to either line.  In the first row the
// dock bar hides the top line (the bar sits one pixel above it).
TEST_F(ToolbarWindow, ButtonsSitEvenlyBetweenTheBorderLines) {
  for (const DWORD exStyle : {DWORD(CBRS_EX_COOL | CBRS_EX_GRIPPER), DWORD(CBRS_EX_GRIPPER)}) {
    Make(exStyle);
    CRect window, client, button;
    bar_->GetWindowRect(&window);
    bar_->GetClientRect(&client);
    EXPECT_EQ(client.Size(), window.Size()) << std::hex << exStyle;
    bar_->GetButtonRect(0, button);
    frame_->GetControlBar(SEC_IDW_DOCKBAR_TOP)->ScreenToClient(&window);
    EXPECT_EQ(window.top, -1);
    if (exStyle & CBRS_EX_COOL) {
      EXPECT_EQ(button.top, 1 + 3);
      EXPECT_EQ(client.bottom - button.bottom, 3 + 1);
      CClientDC dc(bar_);
      const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), face = ::GetSysColor(COLOR_BTNFACE);
      const int x = button.CenterPoint().x;
      EXPECT_EQ(dc.GetPixel(x, client.bottom - 1), shadow);
      EXPECT_EQ(dc.GetPixel(x, client.bottom - 2), face);
      EXPECT_EQ(dc.GetPixel(x, 1), face);
    }
    app_->m_pMainWnd = nullptr;  // not the end of the session
    frame_->DestroyWindow();
    delete bar_;
    bar_ = nullptr;
    quilex::offscreen::Pump();
  }
}

TEST_F(ToolbarWindow, ClassicPicture) {
  Make(CBRS_EX_GRIPPER);
  CheckPicture(frame_->m_hWnd, "toolbar_classic.png");
}

}  // namespace
