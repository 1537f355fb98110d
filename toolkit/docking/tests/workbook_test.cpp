// The MDI frame's dock sequence for document frames, and the workbook frame:
// tab widths, tab outlines with the active tab on top, labels cut to fit,
// activation by clicking a tab, renumbering, and the frame's picture.
#include <toolkit/sbarinfo.h>
#include <toolkit/sdockcnt.h>
#include <toolkit/secmdi.h>

#include "gui_support.h"

#include <string>
#include <vector>

namespace {

using quilex::offscreen::Event;

class CSheetView : public CView {
  DECLARE_DYNCREATE(CSheetView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CSheetView, CView)

class ToolkitWorkbook : public toolkit_tests::GuiTest {
 protected:
  // A workbook whose MDI client is `clientWidth` wide in workbook mode.
  SECWorkbookWnd* MakeBook(int clientWidth = 600, int height = 360) {
    auto* wb = new SECWorkbookWnd;
    EXPECT_TRUE(wb->Create(nullptr, "Book", WS_OVERLAPPEDWINDOW | CFrameWnd::FWS_ADDTOTITLE, CRect(10, 10, 700, 500)));
    wb->EnableDocking(CBRS_ALIGN_ANY);
    wb->SetWorkbookMode(TRUE);
    CRect w, c;
    wb->GetWindowRect(&w);
    wb->GetClientRect(&c);
    wb->SetWindowPos(nullptr, 0, 0, w.Width() - c.Width() + clientWidth + 26, height, SWP_NOMOVE | SWP_NOZORDER);
    Adopt(wb);
    wb->ShowWindow(SW_SHOW);
    wb->RecalcLayout();
    quilex::offscreen::Pump();
    book_ = wb;
    return wb;
  }
  SECWorksheetWnd* AddSheet(const char* title) {
    auto* s = new SECWorksheetWnd;
    EXPECT_TRUE(s->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, book_));
    s->SetWindowText(title);
    quilex::offscreen::Pump();
    return s;
  }
  static CRect TabBox(SECWorkbookWnd* wb, SECWorksheetWnd* s) {
    POINT* p = nullptr;
    int n = 0;
    wb->GetTabPolygon(s, p, n);
    CRect r(p[0].x, p[0].y, p[4].x, p[2].y);
    delete[] p;
    return r;
  }
  SECWorkbookWnd* book_ = nullptr;
};

TEST_F(ToolkitWorkbook, DockSequenceHandsOutPlacesForDocumentFrames) {
  SECMDIFrameWnd frame;
  ASSERT_EQ(frame.m_dockSequence.size(), 26u);
  const struct {
    UINT id;
    SECDockPos pos;
  } expect[] = {{59422, {0, 1, 6}}, {59420, {1, 1, 7}}, {59421, {0, 1, 6}},
                {59422, {0, 1, 2}}, {59420, {0, 1, 3}}, {59421, {0, 1, 2}}};
  for (const auto& e : expect) {
    UINT id = 0;
    SECDockPos pos;
    SECDockSize size;
    frame.GetNextDockPosition(id, pos, size);
    EXPECT_EQ(id, e.id);
    EXPECT_EQ(pos.nRow, e.pos.nRow);
    EXPECT_EQ(pos.nCol, e.pos.nCol);
    EXPECT_EQ(pos.nFlags, e.pos.nFlags) << id;
    EXPECT_FLOAT_EQ(size.fPctWidth, 1.0f);
    EXPECT_EQ(size.nSize, 150);
  }
  // the one-entry sequence of a program that docks every frame left
  frame.m_dockSequence = {SEC_IDW_DOCKBAR_LEFT};
  frame.m_nDockSequenceIndex = 0;
  for (int i = 0; i < 3; ++i) {
    UINT id = 0;
    SECDockPos pos;
    SECDockSize size;
    frame.GetNextDockPosition(id, pos, size);
    EXPECT_EQ(id, UINT(SEC_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(pos.nFlags, 3);
  }
  frame.m_dockSequence = {0, 0};
  UINT id = 0;
  SECDockPos pos;
  SECDockSize size;
  frame.GetNextDockPosition(id, pos, size);
  EXPECT_EQ(id, UINT(SEC_IDW_DOCKBAR_BOTTOM));
  EXPECT_EQ(pos.nFlags, 4);
}

TEST_F(ToolkitWorkbook, TabsShareTheClientWidthUpToTheMaximum) {
  SECWorkbookWnd* wb = MakeBook(600);
  CRect c;
  ::GetWindowRect(wb->m_hWndMDIClient, &c);
  ASSERT_EQ(c.Width(), 600);
  std::vector<SECWorksheetWnd*> sheets;
  sheets.push_back(AddSheet("One"));
  EXPECT_EQ(wb->m_nTabWidth, 90);
  for (int i = 1; i < 10; ++i) sheets.push_back(AddSheet("Sheet"));
  EXPECT_EQ(wb->m_nTabWidth, 60);
  // closing the first renumbers the rest
  sheets[0]->DestroyWindow();
  quilex::offscreen::Pump();
  for (size_t i = 1; i < sheets.size(); ++i) EXPECT_EQ(sheets[i]->m_nTabIndex, int(i - 1));
  EXPECT_EQ(wb->m_nTabWidth, 67);  // (600 + 5) / 9
}

TEST_F(ToolkitWorkbook, ActiveTabIsWiderAndClickingATabActivatesItsSheet) {
  SECWorkbookWnd* wb = MakeBook(600);
  SECWorksheetWnd* a = AddSheet("Alpha");
  SECWorksheetWnd* b = AddSheet("Beta");
  SECWorksheetWnd* c = AddSheet("Gamma");
  wb->MDIActivate(b);
  quilex::offscreen::Pump();
  ASSERT_EQ(wb->MDIGetActive(), b);
  const CRect ra = TabBox(wb, a), rb = TabBox(wb, b), rc = TabBox(wb, c);
  EXPECT_EQ(rb.Width(), ra.Width() + 4);
  EXPECT_EQ(rb.Height(), ra.Height() + 2);
  EXPECT_EQ(rb.left, ra.left + 90 - 2);
  // a click on the third tab makes its sheet the active one
  CPoint p = rc.CenterPoint();
  wb->ClientToScreen(&p);
  quilex::offscreen::Click(p.x, p.y);
  quilex::offscreen::Pump();
  EXPECT_EQ(wb->MDIGetActive(), c);
  EXPECT_EQ(c->m_bPressed, 0);
  // clicking the active tab changes nothing
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(p.x, p.y);
  quilex::offscreen::Pump();
  EXPECT_EQ(wb->MDIGetActive(), c);
}

TEST_F(ToolkitWorkbook, LabelsAreCutToFitWithAnEllipsis) {
  SECWorkbookWnd* wb = MakeBook(600);
  CClientDC dc(wb);
  CFont* old = dc.SelectObject(&wb->m_fontTab);
  const CString longLabel = "Peri-event histogram of unit sig001a";
  const CString cut = wb->FitLabel(&dc, longLabel, 60);
  EXPECT_LT(cut.GetLength(), longLabel.GetLength());
  EXPECT_EQ(cut.Right(3), "...");
  EXPECT_LE(dc.GetTextExtent(cut).cx, 60);
  EXPECT_EQ(wb->FitLabel(&dc, "abc", 2), "abc");  // fewer than 4 characters stay whole
  EXPECT_EQ(wb->FitLabel(&dc, "Units", 200), "Units");
  dc.SelectObject(old);
  // labels are cut by whole characters: each pass leaves all but the last
  // four and adds "...", whatever the bytes of the characters
  const struct {
    const char* label;
    const char* cut;  // the first pass's result
  } cases[] = {{"Straße", "St..."}, {"Größe", "G..."}, {"ab€€", "..."}, {"Kanäle ß€", "Kanäl..."}};
  for (const auto& c : cases) {
    const int w = dc.GetTextExtent(c.cut).cx;
    ASSERT_GT(dc.GetTextExtent(c.label).cx, w) << c.label;
    EXPECT_EQ(wb->FitLabel(&dc, c.label, w), c.cut) << c.label;
    // at no width is a character split
    const std::string label = c.label;
    for (int width = 0; width <= dc.GetTextExtent(c.label).cx; ++width) {
      const std::string got = (LPCTSTR)wb->FitLabel(&dc, c.label, width);
      const std::string kept = got.size() >= 3 && got != label ? got.substr(0, got.size() - 3) : got;
      ASSERT_EQ(label.compare(0, kept.size(), kept), 0) << c.label << " at " << width;
      if (kept.size() < label.size()) {
        EXPECT_NE(static_cast<unsigned char>(label[kept.size()]) & 0xC0, 0x80) << got;
      }
    }
  }
  dc.SelectObject(old);
  ASSERT_EQ(wb->m_pToolTip, nullptr);  // no worksheet yet: no tab tips
  SECWorksheetWnd* s = AddSheet("A label far too long for any tab of this strip");
  EXPECT_FALSE(wb->TabLabelFits(s));
  // the first worksheet brought the frame's tab-tip control
  ASSERT_NE(wb->m_pToolTip, nullptr);
  EXPECT_TRUE(::IsWindow(wb->m_pToolTip->m_hWnd));
  EXPECT_EQ(::GetWindow(wb->m_pToolTip->m_hWnd, GW_OWNER), wb->m_hWnd);
  SECWorksheetWnd* t = AddSheet("Ok");
  EXPECT_TRUE(wb->TabLabelFits(t));
  // the tip of the cut tab shows the whole label; a tab that fits has no tip
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  const CRect box = TabBox(wb, s);
  EXPECT_EQ(wb->OnToolHitTest(box.CenterPoint(), &ti), INT_PTR(s->m_nTabIndex + 1));
  ASSERT_NE(ti.lpszText, nullptr);
  ASSERT_NE(ti.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_STREQ(ti.lpszText, "A label far too long for any tab of this strip");
  EXPECT_EQ(ti.uId, UINT_PTR(s->m_nTabIndex + 1));
  EXPECT_EQ(wb->OnToolHitTest(TabBox(wb, t).CenterPoint(), &ti), -1);
}

// In workbook mode (the standard tab style) the top and left dock bars are
// 2 pixels thicker; the left dock bar's last row splitter moves 2 pixels
// along only out of workbook mode.
TEST_F(ToolkitWorkbook, WorkbookModeGivesTheDockBarsTheirExtraEdge) {
  SECWorkbookWnd* wb = MakeBook(600, 420);
  auto* panel = new SECControlBar;
  ASSERT_TRUE(panel->Create(wb, "Panel", WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_SIZE_DYNAMIC, CBRS_EX_COOL, 721));
  panel->m_bAutoDelete = TRUE;
  panel->EnableDocking(CBRS_ALIGN_ANY);
  wb->DockControlBarEx(panel, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 150);
  auto* left = dynamic_cast<SECDockBar*>(wb->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  ASSERT_NE(left, nullptr);
  auto measure = [&](CRect& splitter) {
    wb->RecalcLayout();
    quilex::offscreen::Pump();
    splitter.SetRectEmpty();
    for (const auto& sp : left->m_arrSplitters)
      if (!sp->m_bRowSplitter) splitter = sp->m_rect;
    CRect r;
    left->GetWindowRect(&r);
    return r.Width();
  };
  CRect inMode, outOfMode;
  ASSERT_TRUE(g_bSECWorkbookLayout);
  const int widthInMode = measure(inMode);
  wb->SetWorkbookMode(FALSE);
  ASSERT_FALSE(g_bSECWorkbookLayout);
  const int widthOutOfMode = measure(outOfMode);
  EXPECT_EQ(widthInMode, widthOutOfMode + 2);
  ASSERT_FALSE(inMode.IsRectEmpty());
  EXPECT_EQ(inMode.top, 0);
  EXPECT_EQ(outOfMode.top, 2);
}

// A click that activates a worksheet gives its view the focus at once.
TEST_F(ToolkitWorkbook, AClickOnASheetFocusesItsView) {
  SECWorkbookWnd* wb = MakeBook(600);
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CSheetView);
  auto* sheet = new SECWorksheetWnd;
  ASSERT_TRUE(
      sheet->Create(nullptr, "Viewed", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, wb, &ctx));
  sheet->InitialUpdateFrame(nullptr, TRUE);
  quilex::offscreen::Pump();
  CView* view = sheet->GetActiveView();
  ASSERT_NE(view, nullptr);
  // the focus elsewhere in the frame
  CEdit elsewhere;
  ASSERT_TRUE(elsewhere.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 16), wb, 999));
  elsewhere.SetFocus();
  ASSERT_EQ(::GetFocus(), elsewhere.m_hWnd);
  sheet->SendMessage(WM_MOUSEACTIVATE, WPARAM(wb->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(::GetFocus(), view->m_hWnd);
}

TEST_F(ToolkitWorkbook, WorkbookPicture) {
  SECWorkbookWnd* wb = MakeBook(420, 300);
  AddSheet("Histogram");
  SECWorksheetWnd* b = AddSheet("Tuning curve");
  AddSheet("Units");
  wb->MDIActivate(b);
  wb->RecalcLayout();
  wb->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  CheckPicture(wb->m_hWnd, "workbook_frame.png");
}

}  // namespace

#include <toolkit/sautohide.h>
#include <toolkit/sfloatmdi.h>

#include <platform/menu.h>

namespace {

TEST_F(ToolkitWorkbook, AutoHideStripsExistHiddenAndShowOnlyWithButtons) {
  SECWorkbookWnd* wb = MakeBook(600);
  for (SECAutoHideBar* strip : wb->m_pAutoHideStrips) {
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->IsWindowVisible());
    EXPECT_GE(strip->GetDlgCtrlID(), 256);
    EXPECT_EQ(strip->GetButtonCount(), 0);
  }
  SECAutoHideBar* left = wb->m_pAutoHideStrips[0];
  EXPECT_EQ(left->GetParent(), wb->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(left->CalcFixedLayout(FALSE, FALSE).cx, 24);
  SECControlBar bar;
  ASSERT_TRUE(bar.Create(wb, "Units", WS_CHILD | CBRS_LEFT, 0, 700));
  left->RemoveButton(&bar);  // a bar without a button changes nothing
  EXPECT_EQ(left->GetButtonCount(), 0);
  left->AddButton(&bar);
  quilex::offscreen::Pump();
  EXPECT_TRUE(left->IsWindowVisible());
  EXPECT_EQ(left->m_arrButtons[0]->m_strLabel, "Units");
  EXPECT_EQ(left->m_arrButtons[0]->m_nSide, UINT(SEC_IDW_DOCKBAR_LEFT));
  EXPECT_TRUE(left->m_arrButtons[0]->m_bSelected);
  left->RemoveButton(&bar);
  quilex::offscreen::Pump();
  EXPECT_FALSE(left->IsWindowVisible());
  // dragging a strip does nothing
  CRect r;
  left->GetWindowRect(&r);
  left->m_pDockContext->StartDrag(r.CenterPoint());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// A bar in auto-hide mode: a button on its side's strip, sliding out while
// the pointer rests on the button or the bar, the pin docking it again.
TEST_F(ToolkitWorkbook, AutoHiddenBarsSlideOutFromTheirStrip) {
  SECWorkbookWnd* wb = MakeBook(600, 420);
  wb->SetActiveWindow();
  // the slide's pauses pass on the virtual clock
  quilex::SetVirtualClockAutoAdvance(true);
  auto makeBar = [&](UINT id, const char* title, DWORD align, UINT side) {
    auto* bar = new SECControlBar;
    EXPECT_TRUE(bar->Create(wb, title, WS_CHILD | WS_VISIBLE | align | CBRS_SIZE_DYNAMIC,
                            CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE, id));
    bar->m_bAutoDelete = TRUE;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    wb->DockControlBarEx(bar, side, 0, 0, 1.0f, 140);
    return bar;
  };
  SECControlBar* units = makeBar(700, "Units", CBRS_LEFT, SEC_IDW_DOCKBAR_LEFT);
  SECControlBar* events = makeBar(701, "Events", CBRS_LEFT, SEC_IDW_DOCKBAR_LEFT);
  SECControlBar* log = makeBar(702, "Log", CBRS_BOTTOM, SEC_IDW_DOCKBAR_BOTTOM);
  wb->RecalcLayout();
  quilex::offscreen::Pump();
  EXPECT_FALSE(log->EnableAutoHide(FALSE));  // not in the mode
  ASSERT_TRUE(units->EnableAutoHide(TRUE));
  ASSERT_TRUE(events->EnableAutoHide(TRUE));
  ASSERT_TRUE(log->EnableAutoHide(TRUE));
  EXPECT_FALSE(units->EnableAutoHide(TRUE));  // already
  wb->RecalcLayout();
  quilex::offscreen::Pump();
  SECAutoHideBar* left = wb->m_pAutoHideStrips[0];
  SECAutoHideBar* bottom = wb->m_pAutoHideStrips[2];
  ASSERT_EQ(left->GetButtonCount(), 2);
  ASSERT_EQ(bottom->GetButtonCount(), 1);
  EXPECT_TRUE(left->IsWindowVisible());
  EXPECT_FALSE(units->IsAutoHideSlidOut());
  // buttons without an icon all show their label, one after the other from 24 down
  EXPECT_TRUE(left->m_arrButtons[0]->m_bSelected);
  EXPECT_EQ(left->m_arrButtons[0]->m_rect.top, 24);
  EXPECT_EQ(left->m_arrButtons[1]->m_rect.top, left->m_arrButtons[0]->m_rect.bottom);
  EXPECT_EQ(left->m_arrButtons[0]->m_rect.Height(), left->m_arrButtons[1]->m_rect.Height());
  EXPECT_EQ(left->m_arrButtons[0]->m_rect.Width(), 22);
  CRect strip;
  left->GetWindowRect(&strip);
  EXPECT_EQ(strip.Width(), 24);
  // the pointer on the second button slides its bar out beside the strip
  CRect button;
  left->m_arrButtons[1]->GetWindowRect(&button);
  quilex::offscreen::MoveMouse(button.CenterPoint().x, button.CenterPoint().y);
  EXPECT_TRUE(left->m_arrButtons[1]->m_bSelected);
  ASSERT_TRUE(events->IsAutoHideSlidOut());
  CRect out;
  SECParentFrameOf(events)->GetWindowRect(&out);
  EXPECT_EQ(out.left, strip.right);
  CheckPicture(wb->m_hWnd, "autohide_strips.png");
  // the bar beside the strip, with the pin in its gripper
  EXPECT_FALSE(events->m_rectPin.IsRectEmpty());
  CheckPicture(SECParentFrameOf(events)->m_hWnd, "autohide_slid_out.png");
  // away from both, the next tick slides it in
  quilex::offscreen::MoveMouse(strip.right + 400, strip.top + 200);
  quilex::AdvanceVirtualClock(600);
  quilex::offscreen::Pump();
  EXPECT_FALSE(events->IsAutoHideSlidOut());
  // removing the second-to-last button selects the last; the pin docks again
  ASSERT_TRUE(units->EnableAutoHide(FALSE));
  wb->RecalcLayout();
  quilex::offscreen::Pump();
  EXPECT_EQ(left->GetButtonCount(), 1);
  EXPECT_TRUE(left->m_arrButtons[0]->m_bSelected);
  EXPECT_FALSE(units->IsFloating());
  EXPECT_EQ(units->m_pDockBar, wb->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  // closing an auto-hidden bar docks it before hiding it
  events->SendMessage(WM_COMMAND, ID_SEC_HIDE);
  quilex::offscreen::Pump();
  EXPECT_FALSE(events->IsAutoHidden());
  EXPECT_FALSE(events->IsVisible());
  EXPECT_EQ(left->GetButtonCount(), 0);
  EXPECT_FALSE(left->IsWindowVisible());
  quilex::SetVirtualClockAutoAdvance(false);
}

UINT g_chosen = 0;
std::vector<std::pair<UINT, UINT>> g_items;  // id, state
UINT ChooseCommand(HMENU menu, UINT, POINT, HWND) {
  g_items.clear();
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    g_items.emplace_back(::GetMenuItemID(menu, i), ::GetMenuState(menu, UINT(i), MF_BYPOSITION));
  return g_chosen;
}

// Bars floated inside the main window: a worksheet (with its tab) per bar,
// in a cascade from (30, 30); the bar's menu offers the toggle.
TEST_F(ToolkitWorkbook, BarsFloatInTheMainWindowAsWorksheets) {
  quilex::user::SetPopupMenuHook(ChooseCommand);
  SECWorkbookWnd* wb = MakeBook(600, 420);
  auto makeBar = [&](UINT id, const char* title) {
    auto* bar = new SECControlBar;
    EXPECT_TRUE(bar->Create(wb, title, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                            CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_STDCONTEXTMENU | CBRS_EX_ALLOW_MDI_FLOAT, id));
    bar->m_bAutoDelete = TRUE;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    wb->DockControlBarEx(bar, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 60);
    return bar;
  };
  SECControlBar* a = makeBar(710, "Panel A");
  SECControlBar* b = makeBar(711, "Panel B");
  wb->RecalcLayout();
  quilex::offscreen::Pump();
  // the bar's menu: the frame adds the toggle, unchecked; choosing it floats the bar
  g_chosen = ID_SEC_MDIFLOAT;
  a->SendMessage(WM_CONTEXTMENU, WPARAM(a->m_hWnd), MAKELPARAM(-1, -1));
  quilex::offscreen::Pump();
  ASSERT_GE(g_items.size(), 4u);
  EXPECT_EQ(g_items.back().first, UINT(ID_SEC_MDIFLOAT));
  EXPECT_FALSE(g_items.back().second & MF_CHECKED);
  ASSERT_TRUE(a->IsFloatingInMainWindow());
  auto* sheet = dynamic_cast<SECControlBarWorksheet*>(SECParentFrameOf(a));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetParent()->m_hWnd, wb->m_hWndMDIClient);
  CString title;
  sheet->GetWindowText(title);
  EXPECT_EQ(title, "Panel A");
  CRect r;
  sheet->GetWindowRect(&r);
  ::ScreenToClient(wb->m_hWndMDIClient, reinterpret_cast<POINT*>(&r.left));
  EXPECT_EQ(r.TopLeft(), CPoint(30, 30));
  // the next goes 20 right and 23 down
  wb->FloatControlBarInMDIChild(b);
  quilex::offscreen::Pump();
  ASSERT_TRUE(b->IsFloatingInMainWindow());
  SECParentFrameOf(b)->GetWindowRect(&r);
  ::ScreenToClient(wb->m_hWndMDIClient, reinterpret_cast<POINT*>(&r.left));
  EXPECT_EQ(r.TopLeft(), CPoint(50, 53));
  EXPECT_EQ(wb->m_arrSheets.size(), 2u);
  wb->RecalcLayout();
  quilex::offscreen::Pump();
  CheckPicture(wb->m_hWnd, "float_in_main.png");
  // floating in the main window: "Allow Docking" greyed, the toggle checked; it docks again
  a->SendMessage(WM_CONTEXTMENU, WPARAM(a->m_hWnd), MAKELPARAM(-1, -1));
  quilex::offscreen::Pump();
  EXPECT_TRUE(g_items[0].second & MF_GRAYED);
  EXPECT_TRUE(g_items.back().second & MF_CHECKED);
  EXPECT_FALSE(a->IsFloatingInMainWindow());
  EXPECT_EQ(a->m_pDockBar, wb->GetControlBar(SEC_IDW_DOCKBAR_TOP));
  // closing the other's worksheet hides its bar
  SECParentFrameOf(b)->SendMessage(WM_CLOSE);
  quilex::offscreen::Pump();
  EXPECT_FALSE(b->IsVisible());
  quilex::user::SetPopupMenuHook(nullptr);
}

// The custom caption: a gradient with the application part in italics and
// the document part plain, left of the system's buttons.
TEST_F(ToolkitWorkbook, CustomCaptionSplitsTheTitle) {
  SECWorkbookWnd* wb = MakeBook(420, 200);
  ASSERT_TRUE(wb->EnableCustomCaption(TRUE));
  wb->SetWindowText("Sorvane - Tuning.sva");
  wb->SendMessage(WM_NCACTIVATE, TRUE);
  quilex::offscreen::Pump();
  EXPECT_TRUE(wb->m_bCaptionActive);
  const CRect cap = wb->CustomCaptionRect();
  CRect w;
  wb->GetWindowRect(&w);
  EXPECT_LT(cap.right, w.Width() - 3 * (::GetSystemMetrics(SM_CXSIZE) - 2));
  CheckPicture(wb->m_hWnd, "custom_caption.png");
  ASSERT_TRUE(wb->EnableCustomCaption(FALSE));
  EXPECT_FALSE(wb->m_bCustomCaption);
}

// A bar floated in the main window comes back there, in a child at the same place.
TEST_F(ToolkitWorkbook, SavedLayoutFloatsBarsInTheMainWindowAgain) {
  // the book with its panel docked at the top
  auto makeBookWithPanel = [&]() {
    SECWorkbookWnd* wb = MakeBook(600, 420);
    auto* bar = new SECControlBar;
    EXPECT_TRUE(bar->Create(wb, "Panel", WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                            CBRS_EX_COOL | CBRS_EX_ALLOW_MDI_FLOAT, 720));
    bar->m_bAutoDelete = TRUE;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    wb->DockControlBarEx(bar, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 60);
    return std::make_pair(wb, bar);
  };
  auto [wb, bar] = makeBookWithPanel();
  // the bar's "Float In Main Window" command
  auto* ctx = dynamic_cast<SECDockContext*>(bar->m_pDockContext);
  ASSERT_NE(ctx, nullptr);
  ctx->ToggleFloatInMainWindow();
  quilex::offscreen::Pump();
  ASSERT_TRUE(bar->IsFloatingInMainWindow());
  CFrameWnd* child = SECParentFrameOf(bar);
  child->SetWindowPos(nullptr, 70, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect before;
  child->GetWindowRect(&before);
  wb->SaveBarState("MdiFloat");
  app_->m_pMainWnd = nullptr;
  wb->DestroyWindow();
  quilex::offscreen::Pump();
  auto [wb2, again] = makeBookWithPanel();
  wb2->LoadBarState("MdiFloat");
  quilex::offscreen::Pump();
  ASSERT_TRUE(again->IsFloatingInMainWindow());
  CRect after;
  SECParentFrameOf(again)->GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft());
  // saved once more, the bar is still marked as floating in the main window
  SECControlBarInfo info;
  again->GetBarInfo(&info);
  EXPECT_TRUE(info.m_bPrevFloating);
  auto* ctx2 = dynamic_cast<SECDockContext*>(again->m_pDockContext);
  ASSERT_NE(ctx2, nullptr);
  EXPECT_TRUE(ctx2->m_bFloatInMainWindow);
}

}  // namespace
