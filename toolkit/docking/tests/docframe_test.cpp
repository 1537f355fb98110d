// Document frames in their three forms (MDI child, docked, floating) moved
// by the extended system command with their views kept; the caption
// filters that send it; activation and command routing with docked frames;
// the filter tree itself.
#include <toolkit/scxfilter.h>
#include <toolkit/sbarframe.h>
#include <toolkit/secaux.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/secmdi.h>
#include <toolkit/secptree.h>

#include "gui_support.h"
#include "reach_support.h"

#include <platform/gdisurface.h>
#include <platform/menu.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/picture.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#define IDR_STATEDOC 600
#define ID_STATE_PING 32900

using namespace nsSysCommandEx;

namespace {

class CStateDoc : public CDocument {
  DECLARE_DYNCREATE(CStateDoc)
 public:
  HMENU GetDefaultMenu() override { return s_hDefaultMenu; }
  static HMENU s_hDefaultMenu;  // the menu every document answers (none by default)
};
HMENU CStateDoc::s_hDefaultMenu = nullptr;
IMPLEMENT_DYNCREATE(CStateDoc, CDocument)

class CStateView : public CView {
  DECLARE_DYNCREATE(CStateView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    pDC->TextOut(4, 4, GetDocument() ? GetDocument()->GetTitle() : CString("?"));
  }
  afx_msg void OnPing() { ++pings; }
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override {
    if (bActivate) ++activations;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  }
  int pings = 0;
  int activations = 0;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CStateView, CView)
BEGIN_MESSAGE_MAP(CStateView, CView)
ON_COMMAND(ID_STATE_PING, OnPing)
END_MESSAGE_MAP()

class ToolkitDocFrames : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // the template is registered before the main frame is made
    tpl_ = new SECMultiDocTemplate(IDR_STATEDOC, RUNTIME_CLASS(CStateDoc), RUNTIME_CLASS(SECMDIChildWnd),
                                   RUNTIME_CLASS(CStateView));
    app_->AddDocTemplate(tpl_);
    MakeMain();
  }
  // The main frame (a new start of the program when one existed).
  void MakeMain(DWORD style = WS_OVERLAPPEDWINDOW | CFrameWnd::FWS_ADDTOTITLE) {
    if (main_frame_) {
      app_->m_pMainWnd = nullptr;
      main_frame_->DestroyWindow();
      quilex::offscreen::Pump();
    }
    auto* m = new SECMDIFrameWnd;
    ASSERT_TRUE(m->Create(nullptr, "Main", style, CRect(0, 0, 900, 700)));
    m->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(m);
    m->ShowWindow(SW_SHOW);
    m->RecalcLayout();
    quilex::offscreen::Pump();
    main_frame_ = m;
  }
  void TearDown() override {
    quilex::user::SetPopupMenuHook(nullptr);
    GuiTest::TearDown();
  }
  CStateView* Open() {
    CDocument* doc = tpl_->OpenDocumentFile(nullptr);
    EXPECT_NE(doc, nullptr);
    if (!doc) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    quilex::offscreen::Pump();
    return static_cast<CStateView*>(doc->GetNextView(pos));
  }
  static CFrameWnd* FrameOf(CView* v) { return v->GetParentFrame(); }
  // Sends the state request to the view's frame; returns the message's result.
  LRESULT SetState(CView* v, int state, ScxCommandRecord record = ScxCommandRecord()) {
    record.hWnd = FrameOf(v)->m_hWnd;
    record.nState = state;
    const LRESULT r = SendSysCommandEx(record.hWnd, SCX_SETSTATE, record);
    main_frame_->RecalcLayout();
    quilex::offscreen::Pump();
    return r;
  }
  UINT DockBarIdOf(CView* v) {
    CWnd* bar = FrameOf(v)->GetParent();
    CWnd* dock = bar ? bar->GetParent() : nullptr;
    return dock ? UINT(dock->GetDlgCtrlID()) : 0;
  }
  SECMultiDocTemplate* tpl_ = nullptr;
  SECMDIFrameWnd* main_frame_ = nullptr;
};

TEST_F(ToolkitDocFrames, FramesMoveBetweenTheThreeFormsKeepingTheirView) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  const HWND view = v->m_hWnd;
  CDocument* doc = v->GetDocument();
  ASSERT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
  EXPECT_EQ(tpl_->GetDockSide(FrameOf(v)), -1);

  // each state asked for, in order, with where the frame must end up
  const struct {
    int state;
    LRESULT result;
    const char* cls;
    int side;
  } steps[] = {
      {SCXS_DOCKEDLEFT, 1, "SECDockableFrame", 1}, {SCXS_FLOATING, 1, "SECDockableFrame", 4},
      {SCXS_RESTORED, 1, "SECMDIChildWnd", -1},    {SCXS_DOCKEDRIGHT, 1, "SECDockableFrame", 3},
      {SCXS_DOCKEDTOP, 0, "SECDockableFrame", 0},  {SCXS_DOCKEDBOTTOM, 0, "SECDockableFrame", 2},
      {SCXS_MDICHILD, 1, "SECMDIChildWnd", -1},    {SCXS_FLOATING, 1, "SECDockableFrame", 4},
      {SCXS_MAXIMIZED, 1, "SECMDIChildWnd", -1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SetState(v, s.state), s.result) << "state " << s.state;
    ASSERT_TRUE(::IsWindow(view)) << "state " << s.state;
    EXPECT_EQ(CWnd::FromHandlePermanent(view), v);
    EXPECT_EQ(v->GetDocument(), doc);
    CFrameWnd* f = FrameOf(v);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetRuntimeClass()->m_lpszClassName, s.cls) << "state " << s.state;
    EXPECT_EQ(f->GetActiveView(), v) << "state " << s.state;
    EXPECT_EQ(tpl_->GetDockSide(f), s.side) << "state " << s.state;
    // the view fills its frame
    CRect fc, vr;
    f->GetClientRect(&fc);
    v->GetWindowRect(&vr);
    EXPECT_GT(vr.Width(), 0) << "state " << s.state;
  }
  EXPECT_TRUE(FrameOf(v)->IsZoomed());
  // one document, one view throughout
  int views = 0;
  for (POSITION p = doc->GetFirstViewPosition(); p; doc->GetNextView(p)) ++views;
  EXPECT_EQ(views, 1);
}

// The flat look: a docked document frame gets the small caption of a tool
// window, and a view with its own client edge leaves its new frame none.
TEST_F(ToolkitDocFrames, FlatLookGivesDockedFramesToolCaptionsAndOneEdge) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  v->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  const BOOL childEdge = (FrameOf(v)->GetExStyle() & WS_EX_CLIENTEDGE) != 0;
  SECSetFlatLook(TRUE);
  EXPECT_EQ(SetState(v, SCXS_DOCKEDLEFT), 1);
  EXPECT_TRUE(FrameOf(v)->GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(FrameOf(v)->GetExStyle() & WS_EX_CLIENTEDGE);
  CheckPicture(main_frame_->m_hWnd, "docframe_flat.png");
  EXPECT_EQ(SetState(v, SCXS_MDICHILD), 1);
  EXPECT_FALSE(FrameOf(v)->GetExStyle() & WS_EX_CLIENTEDGE);
  SECSetFlatLook(FALSE);
  // without the flat look the frames keep their own edges and captions
  EXPECT_EQ(SetState(v, SCXS_DOCKEDLEFT), 1);
  EXPECT_FALSE(FrameOf(v)->GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_EQ(SetState(v, SCXS_MDICHILD), 1);
  EXPECT_EQ((FrameOf(v)->GetExStyle() & WS_EX_CLIENTEDGE) != 0, childEdge);
}

TEST_F(ToolkitDocFrames, FloatingAnMDIChildKeepsItsRectangle) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  CFrameWnd* child = FrameOf(v);
  child->SetWindowPos(nullptr, 40, 30, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect was;
  child->GetWindowRect(&was);
  EXPECT_EQ(SetState(v, SCXS_FLOATING), 1);
  auto* frame = dynamic_cast<SECDockableFrame*>(FrameOf(v));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->IsFloating());
  CFrameWnd* floating = SECParentFrameOf(frame->GetParent());
  ASSERT_NE(floating, nullptr);
  CRect now;
  floating->GetWindowRect(&now);
  EXPECT_EQ(now.TopLeft(), was.TopLeft());
  auto* bar = static_cast<SECControlBar*>(frame->GetParent());
  EXPECT_EQ(bar->m_szFloat, was.Size());
  // a floating frame moves by the record
  ScxCommandRecord r;
  r.dwFlags = SCX_POSITION;
  r.x = 100;
  r.y = 120;
  EXPECT_EQ(SetState(v, SCXS_FLOATING, r), 1);
  floating->GetWindowRect(&now);
  EXPECT_EQ(now.TopLeft(), CPoint(100, 120));
}

TEST_F(ToolkitDocFrames, MaximizingADockedFrameLaysTheClientOutAgain) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(SetState(v, SCXS_DOCKEDBOTTOM), 1);
  ASSERT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_BOTTOM));
  ScxCommandRecord r;
  r.hWnd = FrameOf(v)->m_hWnd;
  r.nState = SCXS_MAXIMIZED;
  ASSERT_EQ(SendSysCommandEx(r.hWnd, SCX_SETSTATE, r), 1);
  EXPECT_TRUE(FrameOf(v)->IsZoomed());
  // two WM_SIZE wait for the MDI client: the empty one and the client's size
  std::vector<LPARAM> sizes;
  MSG msg;
  while (::PeekMessage(&msg, main_frame_->m_hWndMDIClient, WM_SIZE, WM_SIZE, PM_REMOVE)) sizes.push_back(msg.lParam);
  CRect c;
  ::GetClientRect(main_frame_->m_hWndMDIClient, &c);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], 0);
  EXPECT_EQ(sizes[1], MAKELPARAM(c.Width(), c.Height()));
}

TEST_F(ToolkitDocFrames, DockingWithPositionAndSizeRecords) {
  std::vector<CStateView*> views;
  // the left-dock layout of nine frames: three rows of three
  for (int i = 0; i < 9; ++i) {
    CStateView* v = Open();
    ASSERT_NE(v, nullptr);
    SECDockPos pos{i / 3, i % 3, 0};
    SECDockSize size{1.0f / 3, 200};
    ScxCommandRecord r;
    r.dwFlags = SCX_POSITION | SCX_SIZE;
    r.pDockPos = &pos;
    r.pDockSize = &size;
    EXPECT_EQ(SetState(v, SCXS_DOCKEDLEFT, r), 1);
    EXPECT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_LEFT));
    views.push_back(v);
  }
  main_frame_->RecalcLayout();
  quilex::offscreen::Pump();
  std::map<int, int> perRow;
  std::map<int, float> shares;
  for (CStateView* v : views) {
    auto* bar = static_cast<SECControlBar*>(FrameOf(v)->GetParent());
    int row = 0, col = 0, thick = 0;
    UINT id = 0;
    float pct = 0;
    ASSERT_TRUE(bar->GetDockPosition(row, col, id, pct, thick));
    ++perRow[row];
    shares[row] += pct;
  }
  EXPECT_EQ(perRow.size(), 3u);
  for (auto& [row, n] : perRow) {
    EXPECT_EQ(n, 3) << "row " << row;
    EXPECT_NEAR(shares[row], 1.0f, 0.001f) << "row " << row;
  }
  // the generic docked state moves a docked frame within its own side
  SECDockPos pos{0, 0, 0};
  ScxCommandRecord r;
  r.dwFlags = SCX_POSITION;
  r.pDockPos = &pos;
  EXPECT_EQ(SetState(views[8], SCXS_DOCKED, r), 0);
  EXPECT_EQ(DockBarIdOf(views[8]), UINT(SEC_IDW_DOCKBAR_LEFT));
}

// The template's dock sequence and requested bar ids.
TEST_F(ToolkitDocFrames, OpeningDockedNamesTheBarAndPicksTheSide) {
  CDocument* d1 = tpl_->OpenDocumentFileEx(nullptr, TRUE, TRUE, SEC_IDW_DOCKBAR_RIGHT);
  ASSERT_NE(d1, nullptr);
  POSITION p = d1->GetFirstViewPosition();
  CView* v1 = d1->GetNextView(p);
  EXPECT_EQ(DockBarIdOf(v1), UINT(SEC_IDW_DOCKBAR_RIGHT));
  // the first free bar id from 256 (the four auto-hide strips hold 256 to 259)
  EXPECT_EQ(FrameOf(v1)->GetParent()->GetDlgCtrlID(), 260);
  CDocument* d2 = tpl_->OpenDocumentFileEx(nullptr, TRUE, TRUE, 300);
  p = d2->GetFirstViewPosition();
  CView* v2 = d2->GetNextView(p);
  EXPECT_EQ(FrameOf(v2)->GetParent()->GetDlgCtrlID(), 300);
  // the side comes from the dock sequence (whose first place the first frame took)
  EXPECT_EQ(DockBarIdOf(v2), UINT(SEC_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(tpl_->m_nRequestedBarID, 0);
  EXPECT_FALSE(tpl_->m_bCreateDocked);
  // the docked frame's title is the document's
  CString text;
  FrameOf(v2)->GetWindowText(text);
  EXPECT_EQ(text, d2->GetTitle());
}

TEST_F(ToolkitDocFrames, CaptionStylesSwitchTheFilters) {
  EXPECT_EQ(tpl_->m_nMDIChildCaptionStyle, 7);
  EXPECT_FALSE(tpl_->IsStateButtonEnabled());
  EXPECT_FALSE(tpl_->IsDoubleClickToggleEnabled());
  EXPECT_TRUE(tpl_->IsContextMenuEnabled());
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  auto* child = dynamic_cast<SECMDIChildWnd*>(FrameOf(v));
  ASSERT_NE(child, nullptr);
  auto enabled = [&](SECMsgFilter* root, UINT id) {
    SECMsgFilter* f = root->FindFilter(id, nullptr, -1);
    return f && f->IsEnabled();
  };
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_SYSCOMMANDEX));
  EXPECT_FALSE(enabled(child->m_pMsgFilter, SEC_FILTER_STATEBUTTON));
  EXPECT_FALSE(enabled(child->m_pMsgFilter, SEC_FILTER_NCRDBLCLK));
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_CONTEXTMENU));
  // without the state button the caption-button list is never made
  EXPECT_EQ(child->m_pMsgFilter->FindFilter(SEC_FILTER_CAPTIONLIST, nullptr, -1), nullptr);
  // the double-click toggle and the context menu exclude each other
  tpl_->EnableDoubleClickToggle(TRUE);
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_NCRDBLCLK));
  EXPECT_FALSE(enabled(child->m_pMsgFilter, SEC_FILTER_CONTEXTMENU));
  EXPECT_FALSE(tpl_->IsContextMenuEnabled());
  tpl_->EnableContextMenu(TRUE);
  EXPECT_FALSE(enabled(child->m_pMsgFilter, SEC_FILTER_NCRDBLCLK));
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_CONTEXTMENU));
  tpl_->EnableStateButton(TRUE);
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_STATEBUTTON));
  // the list's own standard buttons are off: the frame's system buttons stay
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_CAPTIONLIST));
  EXPECT_FALSE(enabled(child->m_pMsgFilter, 0));
  // switched off, the list stays (flag bit 0) and the button goes off
  tpl_->EnableStateButton(FALSE);
  EXPECT_TRUE(enabled(child->m_pMsgFilter, SEC_FILTER_CAPTIONLIST));
  EXPECT_FALSE(enabled(child->m_pMsgFilter, SEC_FILTER_STATEBUTTON));
}

TEST_F(ToolkitDocFrames, RightDoubleClickOnTheCaptionToggles) {
  tpl_->EnableDoubleClickToggle(TRUE);
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  CRect w;
  FrameOf(v)->GetWindowRect(&w);
  const LPARAM at = MAKELPARAM(w.left + 30, w.top + 8);
  FrameOf(v)->SendMessage(WM_NCRBUTTONDBLCLK, HTCAPTION, at);
  quilex::offscreen::Pump();
  ASSERT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));
  FrameOf(v)->GetWindowRect(&w);
  FrameOf(v)->SendMessage(WM_NCRBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 30, w.top + 8));
  quilex::offscreen::Pump();
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
  // elsewhere than the caption nothing happens
  FrameOf(v)->SendMessage(WM_NCRBUTTONDBLCLK, HTBORDER, at);
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
}

struct MenuSeen {
  std::vector<std::pair<UINT, bool>> items;  // id, checked
  UINT answer = 0;
  int shown = 0;
};
MenuSeen g_menu;
UINT ChooseFromMenu(HMENU menu, UINT, POINT, HWND) {
  ++g_menu.shown;
  g_menu.items.clear();
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    g_menu.items.emplace_back(id, (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0);
  }
  return g_menu.answer;
}

TEST_F(ToolkitDocFrames, CaptionContextMenuShowsAndSetsTheState) {
  quilex::user::SetPopupMenuHook(ChooseFromMenu);
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  CRect w;
  FrameOf(v)->GetWindowRect(&w);
  g_menu = MenuSeen{};
  g_menu.answer = SCXS_DOCKEDTOP;
  FrameOf(v)->SendMessage(WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(w.left + 30, w.top + 8));
  quilex::offscreen::Pump();
  ASSERT_EQ(g_menu.shown, 1);
  // Docked, Floating, MDI Child, separator, two pop-ups; MDI Child checked
  ASSERT_EQ(g_menu.items.size(), 6u);
  EXPECT_EQ(g_menu.items[0], std::make_pair(UINT(SCXS_DOCKED), false));
  EXPECT_EQ(g_menu.items[1], std::make_pair(UINT(SCXS_FLOATING), false));
  EXPECT_EQ(g_menu.items[2], std::make_pair(UINT(SCXS_MDICHILD), true));
  EXPECT_EQ(g_menu.items[4].first, UINT(-1));
  ASSERT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));
  EXPECT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_TOP));
  // dismissing the menu changes nothing
  g_menu.answer = 0;
  ScxCommandRecord r;
  r.hWnd = FrameOf(v)->m_hWnd;
  r.x = -1;
  r.nState = -1;
  EXPECT_EQ(SendSysCommandEx(r.hWnd, SCX_CONTEXTMENU, r), 0);
  EXPECT_EQ(g_menu.shown, 2);
  EXPECT_EQ(g_menu.items[0], std::make_pair(UINT(SCXS_DOCKED), true));
  EXPECT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_TOP));
  // the menu alone: asked for, stored in the record
  ScxCommandRecord m;
  m.hWnd = FrameOf(v)->m_hWnd;
  ASSERT_EQ(SendSysCommandEx(m.hWnd, SCX_GETMENU, m), 1);
  ASSERT_NE(m.hMenu, nullptr);
  ::DestroyMenu(m.hMenu);
}

// A maximized child's caption lives in the main frame's menu row: its state
// button sits there (press and release toggles the child, a right click
// drops its menu) and a right double click on the row toggles it; neither
// acts for a child that is not maximized or has its own switched off.
TEST_F(ToolkitDocFrames, MaximizedChildStateButtonAndDoubleClickInTheMenuRow) {
  quilex::user::SetPopupMenuHook(ChooseFromMenu);
  tpl_->EnableStateButton(TRUE);
  tpl_->EnableDoubleClickToggle(TRUE);
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  auto* child = static_cast<SECMDIChildWnd*>(FrameOf(v));
  auto* button =
      dynamic_cast<ScxButtonMsgFilter*>(main_frame_->m_pMsgFilter->FindFilter(SEC_FILTER_MAXCHILDBUTTON, nullptr, -1));
  ASSERT_NE(button, nullptr);
  BOOL greyed = FALSE;
  EXPECT_FALSE(button->IsAvailable(greyed));  // a restored child keeps its own caption
  CRect w;
  main_frame_->GetWindowRect(&w);
  const int cyCaption = ::GetSystemMetrics(SM_CYCAPTION);
  const LPARAM rowPoint = MAKELPARAM(w.left + 200, w.top + ::GetSystemMetrics(SM_CYFRAME) + cyCaption + 6);
  main_frame_->SendMessage(WM_NCRBUTTONDBLCLK, HTMENU, rowPoint);
  quilex::offscreen::Pump();
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));

  child->MDIMaximize();
  quilex::offscreen::Pump();
  main_frame_->SendMessage(WM_NCPAINT, 0, 0);
  ASSERT_TRUE(button->IsAvailable(greyed));
  // the button is drawn in the menu row, at its right end
  EXPECT_GE(button->m_rect.top, cyCaption);
  EXPECT_GT(button->m_rect.left, w.Width() / 2);
  CheckPicture(main_frame_->m_hWnd, "maxchild_menu_row.png");
  const CPoint at(w.left + button->m_rect.CenterPoint().x, w.top + button->m_rect.CenterPoint().y);
  // right click: the child's menu
  g_menu = MenuSeen{};
  main_frame_->SendMessage(WM_NCRBUTTONDOWN, HTMENU, MAKELPARAM(at.x, at.y));
  quilex::offscreen::Pump();
  EXPECT_EQ(g_menu.shown, 1);
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
  // press and release on it: the child toggles to docked
  main_frame_->SendMessage(WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(button->IsPushed());
  CPoint client = at;
  main_frame_->ScreenToClient(&client);
  main_frame_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  quilex::offscreen::Pump();
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));

  // a second child, maximized: the right double click on the row toggles it
  CStateView* v2 = Open();
  ASSERT_NE(v2, nullptr);
  static_cast<CMDIChildWnd*>(FrameOf(v2))->MDIMaximize();
  quilex::offscreen::Pump();
  main_frame_->SendMessage(WM_NCRBUTTONDBLCLK, HTMENU, rowPoint);
  quilex::offscreen::Pump();
  EXPECT_TRUE(FrameOf(v2)->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));

  // with the child's own button and toggle off, the row does nothing
  tpl_->EnableStateButton(FALSE);
  tpl_->EnableDoubleClickToggle(FALSE);
  CStateView* v3 = Open();
  ASSERT_NE(v3, nullptr);
  static_cast<CMDIChildWnd*>(FrameOf(v3))->MDIMaximize();
  quilex::offscreen::Pump();
  main_frame_->SendMessage(WM_NCPAINT, 0, 0);
  main_frame_->SendMessage(WM_NCRBUTTONDBLCLK, HTMENU, rowPoint);
  g_menu = MenuSeen{};
  main_frame_->SendMessage(WM_NCRBUTTONDOWN, HTMENU, MAKELPARAM(at.x, at.y));
  quilex::offscreen::Pump();
  EXPECT_EQ(g_menu.shown, 0);
  EXPECT_TRUE(FrameOf(v3)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
}

// F1 and Shift+F1 in the main frame: the command the menu is on, the docked
// frame's help before the frame's, and the context-help mode started from the
// queue with the status line saying so.
TEST_F(ToolkitDocFrames, HelpGoesToTheDockedFrameAndTheContextModeRunsFromTheQueue) {
  using Event = quilex::offscreen::Event;
  setenv("QUILEX_OPENER", "/bin/true", 1);
  auto helped = [&] {
    const std::string s(app_->m_strLastHelp);
    app_->m_strLastHelp.Empty();
    const size_t hash = s.rfind('#');
    return hash == std::string::npos ? 0ul : std::stoul(s.substr(hash + 1));
  };
  // the menu is on a command: its help
  main_frame_->m_nIDTracking = ID_STATE_PING;
  EXPECT_TRUE(main_frame_->SendMessage(WM_COMMANDHELP, 0, 0));
  EXPECT_EQ(helped(), HID_BASE_COMMAND + ID_STATE_PING);
  main_frame_->m_nIDTracking = 0;
  EXPECT_FALSE(main_frame_->SendMessage(WM_COMMANDHELP, 0, 0));  // the main frame names nothing
  // a docked frame that has the activation answers with its own help
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(SetState(v, SCXS_DOCKEDLEFT), 1);
  FrameOf(v)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  ASSERT_EQ(main_frame_->m_pActiveDockableFrame, FrameOf(v));
  main_frame_->m_nIDTracking = 0;
  EXPECT_TRUE(main_frame_->SendMessage(WM_COMMANDHELP, 0, 0));
  EXPECT_EQ(helped(), HID_BASE_RESOURCE + IDR_STATEDOC);

  // Shift+F1: the mode starts from the queue; a click on the view names its help
  main_frame_->m_nIDHelp = 700;
  main_frame_->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
  EXPECT_FALSE(main_frame_->m_bHelpMode == TRUE);  // not yet: asked for
  CRect view;
  v->GetWindowRect(&view);
  BOOL inMode = FALSE;
  UINT status = 0;
  quilex::offscreen::Play({Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0,
                                 [&] {
                                   inMode = main_frame_->m_bHelpMode;
                                   status = main_frame_->m_nIDLastMessage;
                                 }},
                           Event{Event::Down, view.CenterPoint().x, view.CenterPoint().y},
                           Event{Event::Up, view.CenterPoint().x, view.CenterPoint().y}});
  quilex::offscreen::Pump();
  EXPECT_EQ(inMode, TRUE);
  EXPECT_EQ(status, (UINT)AFX_IDS_HELPMODEMESSAGE);
  EXPECT_FALSE(main_frame_->m_bHelpMode);
  EXPECT_NE(main_frame_->m_nIDLastMessage, (UINT)AFX_IDS_HELPMODEMESSAGE);  // the status line has its text back
  EXPECT_NE(helped(), 0ul);                                                 // the help of what was clicked
  unsetenv("QUILEX_OPENER");
}

TEST_F(ToolkitDocFrames, RequestsWithoutATemplateFrameAreNotHandled) {
  // a record naming a window that is no frame of a toolkit template
  ScxCommandRecord r;
  r.hWnd = main_frame_->m_hWnd;
  r.nState = SCXS_DOCKEDLEFT;
  EXPECT_EQ(SendSysCommandEx(main_frame_->m_hWnd, SCX_SETSTATE, r), 0);
  // a dead handle and a null record
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  r.hWnd = HWND(0x7FFF0);
  EXPECT_EQ(SendSysCommandEx(FrameOf(v)->m_hWnd, SCX_SETSTATE, r), 0);
  EXPECT_EQ(::SendMessage(FrameOf(v)->m_hWnd, GetSysCommandExMessage(), SCX_SETSTATE, 0), 0);
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));
}

TEST_F(ToolkitDocFrames, DockedFrameTakesActivationAndCommandsFirst) {
  CStateView* a = Open();
  CStateView* b = Open();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(SetState(b, SCXS_DOCKEDLEFT), 1);
  CFrameWnd* docked = FrameOf(b);
  // a click into the docked frame makes it the active frame
  docked->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, docked);
  EXPECT_EQ(main_frame_->GetActiveFrame(), docked);
  main_frame_->SendMessage(WM_COMMAND, ID_STATE_PING, 0);
  EXPECT_EQ(b->pings, 1);
  EXPECT_EQ(a->pings, 0);
  // a click into the MDI child hands it back
  FrameOf(a)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, nullptr);
  main_frame_->SendMessage(WM_COMMAND, ID_STATE_PING, 0);
  EXPECT_EQ(a->pings, 1);
  EXPECT_EQ(b->pings, 1);
  // closing the active docked frame leaves no dangling activation
  docked->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  ASSERT_EQ(main_frame_->m_pActiveDockableFrame, docked);
  docked->DestroyWindow();
  quilex::offscreen::Pump();
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, nullptr);
  EXPECT_EQ(main_frame_->GetActiveFrame(), FrameOf(a));
}

TEST_F(ToolkitDocFrames, DoubleClickOnTheDockedCaptionFloatsAndDocksAgain) {
  CStateView* v = Open();
  ASSERT_EQ(SetState(v, SCXS_DOCKEDLEFT), 1);
  auto* frame = static_cast<SECDockableFrame*>(FrameOf(v));
  CRect w;
  frame->GetWindowRect(&w);
  frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 20, w.top + 6));
  quilex::offscreen::Pump();
  EXPECT_TRUE(frame->IsFloating());
  frame->GetWindowRect(&w);
  frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 20, w.top + 6));
  quilex::offscreen::Pump();
  EXPECT_FALSE(frame->IsFloating());
  EXPECT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_LEFT));
}

TEST_F(ToolkitDocFrames, AFrameThatFloatsAndDocksAgainGetsItsStylesBack) {
  CStateView* v = Open();
  ASSERT_EQ(SetState(v, SCXS_DOCKEDRIGHT), 1);
  CFrameWnd* frame = FrameOf(v);
  const DWORD style = frame->GetStyle(), ex = frame->GetExStyle();
  ASSERT_EQ(SetState(v, SCXS_FLOATING), 1);
  ASSERT_EQ(FrameOf(v), frame);
  // floating, the document frame draws the caption and borders of a borderless floating window
  CFrameWnd* floating = SECParentFrameOf(frame->GetParent());
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(floating->GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME), DWORD(WS_CAPTION | WS_THICKFRAME));
  CRect fw, dw;
  floating->GetWindowRect(&fw);
  frame->GetWindowRect(&dw);
  EXPECT_EQ(dw, fw);
  ASSERT_EQ(SetState(v, SCXS_DOCKEDRIGHT), 0);  // the bar moves, the frame stays
  EXPECT_EQ(DockBarIdOf(v), UINT(SEC_IDW_DOCKBAR_RIGHT));
  EXPECT_EQ(frame->GetStyle(), style);
  EXPECT_EQ(frame->GetExStyle(), ex);
}

// A floating document frame's border is the floating window's sizing
// border: a press on it sizes the window, a press on the caption drags it.
TEST_F(ToolkitDocFrames, AFloatingFrameSizesFromItsBorderAndMovesByItsCaption) {
  CStateView* v = Open();
  ASSERT_EQ(SetState(v, SCXS_FLOATING), 1);
  CFrameWnd* frame = FrameOf(v);
  CFrameWnd* floating = SECParentFrameOf(frame->GetParent());
  ASSERT_NE(floating, nullptr);
  // away from the screen's edges (a frame sized past them comes back within reach)
  floating->SetWindowPos(nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  using quilex::offscreen::Event;
  const struct {
    int hit;                       // where the press lands
    int dx, dy;                    // the drag
    int left, top, right, bottom;  // how the floating window's edges move
  } cases[] = {
      {HTRIGHT, 60, 0, 0, 0, 60, 0},
      {HTBOTTOM, 0, 40, 0, 0, 0, 40},
      {HTLEFT, -30, 0, -30, 0, 0, 0},
      {HTTOP, 0, -20, 0, -20, 0, 0},
      {HTBOTTOMRIGHT, -20, -10, 0, 0, -20, -10},
      {HTTOPLEFT, -20, 15, -20, 15, 0, 0},
      {HTTOPRIGHT, 30, 10, 0, 10, 30, 0},
      {HTBOTTOMLEFT, -25, 20, -25, 0, 0, 20},
      {HTCAPTION, 25, 15, 25, 15, 25, 15},
  };
  for (const auto& c : cases) {
    CRect before;
    floating->GetWindowRect(&before);
    CRect fr;
    frame->GetWindowRect(&fr);
    CPoint at = fr.CenterPoint();
    if (c.hit == HTRIGHT || c.hit == HTTOPRIGHT || c.hit == HTBOTTOMRIGHT) at.x = fr.right - 2;
    if (c.hit == HTLEFT || c.hit == HTTOPLEFT || c.hit == HTBOTTOMLEFT) at.x = fr.left + 1;
    if (c.hit == HTTOP || c.hit == HTTOPLEFT || c.hit == HTTOPRIGHT) at.y = fr.top + 1;
    if (c.hit == HTBOTTOM || c.hit == HTBOTTOMLEFT || c.hit == HTBOTTOMRIGHT) at.y = fr.bottom - 2;
    if (c.hit == HTCAPTION) at = CPoint(fr.left + 40, fr.top + 8);
    ASSERT_EQ(frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), c.hit) << c.hit;
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play({{Event::Down, at.x, at.y},
                             {Event::Move, at.x + c.dx / 2, at.y + c.dy / 2},
                             {Event::Move, at.x + c.dx, at.y + c.dy},
                             {Event::Up, at.x + c.dx, at.y + c.dy}});
    quilex::offscreen::Pump();
    ASSERT_EQ(FrameOf(v), frame) << c.hit;
    ASSERT_TRUE(static_cast<SECDockableFrame*>(frame)->IsFloating()) << c.hit;
    floating = SECParentFrameOf(frame->GetParent());  // a resize may give the bar a new floating window
    ASSERT_NE(floating, nullptr) << c.hit;
    CRect after;
    floating->GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, c.left) << c.hit;
    EXPECT_EQ(after.top - before.top, c.top) << c.hit;
    EXPECT_EQ(after.right - before.right, c.right) << c.hit;
    EXPECT_EQ(after.bottom - before.bottom, c.bottom) << c.hit;
    // the document frame fills the floating window again
    frame->GetWindowRect(&fr);
    EXPECT_EQ(fr, after) << c.hit;
  }
}

// A floating document frame the user sizes past its monitor, and one whose
// monitor then goes, lands as a floating panel does: no larger than the work
// area of its caption's buttons, with its caption and those buttons on it.
TEST_F(ToolkitDocFrames, AFloatingFrameSizedPastItsMonitorLandsWithinReach) {
  using quilex::testing::Desktop;
  for (const auto& c : toolkit_tests::SizedPastItsMonitorCases()) {
    SCOPED_TRACE(c.name);
    quilex::testing::UseDesktop(c.both);
    CStateView* v = Open();
    ASSERT_EQ(SetState(v, SCXS_FLOATING), 1);
    CFrameWnd* frame = FrameOf(v);
    auto floating = [&] { return SECParentFrameOf(frame->GetParent()); };
    ASSERT_NE(floating(), nullptr);
    floating()->SetWindowPos(nullptr, c.at.x, c.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    quilex::offscreen::Pump();
    auto lands = [&](const Desktop& d) {
      return toolkit_tests::LandsWithinReach(floating()->m_hWnd, frame->m_hWnd, d);
    };
    CRect fr;
    frame->GetWindowRect(&fr);
    const CPoint from =
        c.hit == HTBOTTOM ? CPoint(fr.CenterPoint().x, fr.bottom - 2) : CPoint(fr.right - 2, fr.CenterPoint().y);
    ASSERT_EQ(frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(from.x, from.y)), c.hit);
    using quilex::offscreen::Event;
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play({{Event::Down, from.x, from.y},
                             {Event::Move, (from.x + c.to.x) / 2, (from.y + c.to.y) / 2},
                             {Event::Move, c.to.x, c.to.y},
                             {Event::Up, c.to.x, c.to.y}});
    quilex::offscreen::Pump();
    ASSERT_NE(floating(), nullptr);
    EXPECT_TRUE(lands(c.both)) << "sized";
    quilex::testing::UseDesktop(c.one);
    quilex::offscreen::Pump();
    EXPECT_TRUE(lands(c.one)) << "its monitor gone while the program runs";
    frame->GetWindowRect(&fr);
    CRect outer;
    floating()->GetWindowRect(&outer);
    EXPECT_EQ(fr, outer) << "the document frame fills the floating window";
    v->GetDocument()->OnCloseDocument();
    quilex::offscreen::Pump();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

TEST_F(ToolkitDocFrames, SavedLayoutPlacesDocumentFramesAgainAndLeavesNoEmptyBars) {
  auto openDocked = [&](int barId) {
    CDocument* d = tpl_->OpenDocumentFileEx(nullptr, TRUE, TRUE, barId);
    POSITION p = d->GetFirstViewPosition();
    return static_cast<CStateView*>(d->GetNextView(p));
  };
  std::vector<CStateView*> views;
  for (int id : {300, 301, 302, 303}) views.push_back(openDocked(id));
  main_frame_->FloatControlBar(static_cast<CControlBar*>(FrameOf(views[3])->GetParent()), 500, 200);
  main_frame_->RecalcLayout();
  quilex::offscreen::Pump();
  auto rects = [&]() {
    std::map<UINT, CRect> out;
    for (UINT id : {300u, 301u, 302u, 303u}) {
      CControlBar* bar = main_frame_->GetControlBar(id);
      CRect r;
      if (bar) bar->GetWindowRect(&r);
      out[id] = r;
    }
    return out;
  };
  const auto before = rects();
  main_frame_->SaveBarState("DocFrames");
  // a new start: the frame again, the documents opened docked by the dock
  // sequence with their bar ids, then the layout
  MakeMain();
  views.clear();
  for (int id : {300, 301, 302, 303}) views.push_back(openDocked(id));
  main_frame_->LoadBarState("DocFrames");
  main_frame_->RecalcLayout();
  quilex::offscreen::Pump();
  const auto after = rects();
  for (const auto& [id, r] : before) EXPECT_EQ(after.at(id), r) << "bar " << id;
  EXPECT_TRUE(static_cast<SECDockableFrame*>(FrameOf(views[3]))->IsFloating());
  // a start without the documents: the saved frame bars are not made again
  MakeMain();
  SECMDIFrameWnd* n = main_frame_;
  n->LoadBarState("DocFrames");
  n->RecalcLayout();
  quilex::offscreen::Pump();
  int visibleBars = 0;
  for (POSITION p = n->m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(n->m_listControlBars.GetNext(p));
    EXPECT_FALSE(bar->IsKindOf(RUNTIME_CLASS(SECFrameBar))) << bar->GetDlgCtrlID();
    if (!bar->IsDockBar() && bar->IsVisible()) ++visibleBars;
  }
  EXPECT_EQ(visibleBars, 0);
  CRect client;
  ::GetWindowRect(n->m_hWndMDIClient, &client);
  CRect frameClient;
  n->GetClientRect(&frameClient);
  EXPECT_EQ(client.Width(), frameClient.Width());  // no dock bar takes room
}

// The frame states as a user sees them: a docked frame at the left beside an
// MDI child, and a floating frame drawing its own caption.
TEST_F(ToolkitDocFrames, FrameStatesPicture) {
  tpl_->EnableStateButton(TRUE);
  CStateView* a = Open();
  CStateView* b = Open();
  CStateView* c = Open();
  ASSERT_TRUE(a && b && c);
  SECDockSize size{1.0f, 220};
  ScxCommandRecord r;
  r.dwFlags = SCX_SIZE;
  r.pDockSize = &size;
  ASSERT_EQ(SetState(b, SCXS_DOCKEDLEFT, r), 1);
  ScxCommandRecord at;
  at.dwFlags = SCX_POSITION | SCX_SIZE;
  at.x = 480;
  at.y = 330;
  at.cx = 300;
  at.cy = 200;
  ASSERT_EQ(SetState(c, SCXS_FLOATING, at), 1);
  FrameOf(a)->SetWindowPos(nullptr, 20, 20, 360, 240, SWP_NOZORDER);
  CFrameWnd* floating = SECParentFrameOf(FrameOf(c)->GetParent());
  ASSERT_NE(floating, nullptr);
  // a click into the docked frame makes it the active one
  FrameOf(b)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(main_frame_->GetActiveFrame(), FrameOf(b));
  main_frame_->RecalcLayout();
  quilex::offscreen::Pump();
  CheckPicture(main_frame_->m_hWnd, "docframe_states.png");
  CheckPicture(floating->m_hWnd, "docframe_floating.png");
}

TEST_F(ToolkitDocFrames, CaptionStateButtonLooksLikeADiamondAndClicksToggle) {
  tpl_->EnableStateButton(TRUE);
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  auto* child = static_cast<SECMDIChildWnd*>(FrameOf(v));
  child->SetWindowPos(nullptr, 10, 10, 300, 160, SWP_NOZORDER);
  child->SendMessage(WM_NCPAINT, 0, 0);
  auto* button =
      dynamic_cast<ScxButtonMsgFilter*>(child->m_pMsgFilter->FindFilter(SEC_FILTER_STATEBUTTON, nullptr, -1));
  ASSERT_NE(button, nullptr);
  // the state button sits left of the system's three buttons
  EXPECT_FALSE(button->m_rect.IsRectEmpty());
  const CSize sz(::GetSystemMetrics(SM_CXSIZE) - 2, ::GetSystemMetrics(SM_CYSIZE) - 4);
  EXPECT_EQ(button->m_rect.Size(), sz);
  // a picture of the button alone, up and pushed
  CBitmap bmp;
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(2 * sz.cx + 6, sz.cy + 4, 1, 32, nullptr);
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, 2 * sz.cx + 6, sz.cy + 4, RGB(255, 255, 255));
  button->DrawButton(&mem, CRect(CPoint(2, 2), sz), FALSE, FALSE);
  button->DrawButton(&mem, CRect(CPoint(sz.cx + 4, 2), sz), TRUE, FALSE);
  mem.SelectObject(old);
  EXPECT_TRUE(quilex::testing::MatchesReference(quilex::GetBitmapSurface(HBITMAP(bmp.m_hObject)),
                                                std::string(TOOLKIT_DOCKING_REF_DIR) + "/state_button.png"));
  // pressing and releasing on the button toggles the frame to docked
  CRect w;
  child->GetWindowRect(&w);
  const CPoint at(w.left + button->m_rect.CenterPoint().x, w.top + button->m_rect.CenterPoint().y);
  child->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(button->IsPushed());
  CPoint client = at;
  child->ScreenToClient(&client);
  child->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  quilex::offscreen::Pump();
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));
}

TEST_F(ToolkitDocFrames, HoldingTheStateButtonDropsTheMenu) {
  quilex::user::SetPopupMenuHook(ChooseFromMenu);
  tpl_->EnableStateButton(TRUE);
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  auto* child = static_cast<SECMDIChildWnd*>(FrameOf(v));
  child->SendMessage(WM_NCPAINT, 0, 0);
  auto* button =
      dynamic_cast<ScxButtonMsgFilter*>(child->m_pMsgFilter->FindFilter(SEC_FILTER_STATEBUTTON, nullptr, -1));
  ASSERT_NE(button, nullptr);
  g_menu = MenuSeen{};
  CRect w;
  child->GetWindowRect(&w);
  const CPoint at(w.left + button->m_rect.CenterPoint().x, w.top + button->m_rect.CenterPoint().y);
  child->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
  ASSERT_NE(button->m_pHoldTimer, nullptr);
  // moving out releases the look and stops the timer; back in restarts it
  CPoint outside(w.left + 5, w.bottom - 5);
  child->ScreenToClient(&outside);
  child->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(outside.x, outside.y));
  EXPECT_FALSE(button->IsPushed());
  EXPECT_EQ(button->m_pHoldTimer, nullptr);
  CPoint inside = at;
  child->ScreenToClient(&inside);
  child->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
  EXPECT_TRUE(button->IsPushed());
  ASSERT_NE(button->m_pHoldTimer, nullptr);
  quilex::AdvanceVirtualClock(450);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_menu.shown, 1);
  EXPECT_FALSE(button->m_bTracking);
  EXPECT_TRUE(FrameOf(v)->IsKindOf(RUNTIME_CLASS(SECMDIChildWnd)));  // the menu chose nothing
}

// The active docked frame shows its menu in the main window, and its keys
// reach the main frame, which gives the command to the docked view first.
TEST_F(ToolkitDocFrames, TheActiveDockedFrameShowsItsMenuAndTakesItsKeys) {
  ASSERT_NE(tpl_->m_hMenuDockable, nullptr);
  CStateView* a = Open();
  CStateView* b = Open();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(SetState(b, SCXS_DOCKEDLEFT), 1);
  FrameOf(b)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(::GetMenu(main_frame_->m_hWnd), tpl_->m_hMenuDockable);
  // Ctrl+P as the thread's loop meets it on its way to the docked view
  quilex::offscreen::Key(VK_CONTROL, true);
  MSG key{};
  key.hwnd = b->m_hWnd;
  key.message = WM_KEYDOWN;
  key.wParam = 'P';
  key.lParam = 1;
  EXPECT_TRUE(AfxInternalPreTranslateMessage(&key));
  quilex::offscreen::Key(VK_CONTROL, false);
  quilex::offscreen::Pump();
  EXPECT_EQ(b->pings, 1);
  EXPECT_EQ(a->pings, 0);
  // the MDI child takes the activation and shows the template's menu
  FrameOf(a)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(::GetMenu(main_frame_->m_hWnd), tpl_->m_hMenuShared);
}

// A document with a menu of its own shows it while its docked frame is
// active; the frame's dockable menu stands in for documents without one.
TEST_F(ToolkitDocFrames, TheActiveDocumentsDefaultMenuComesFirst) {
  CStateView* a = Open();
  CStateView* b = Open();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(SetState(a, SCXS_DOCKEDLEFT), 1);
  CMenu own;
  own.CreateMenu();
  own.AppendMenu(MF_STRING, ID_STATE_PING, "&Ping");
  auto click = [&](CStateView* v) {
    FrameOf(v)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    return ::GetMenu(main_frame_->m_hWnd);
  };
  click(b);
  CStateDoc::s_hDefaultMenu = own.m_hMenu;
  EXPECT_EQ(click(a), own.m_hMenu);
  click(b);
  CStateDoc::s_hDefaultMenu = nullptr;
  EXPECT_EQ(click(a), tpl_->m_hMenuDockable);
  click(b);
}

// The active frame names the main frame: its document's title, or the
// window text of a maximized frame or of one without a document; a main
// frame made without FWS_ADDTOTITLE keeps its own title.
TEST_F(ToolkitDocFrames, TheActiveFrameNamesTheMainFrame) {
  CStateView* a = Open();
  CStateView* b = Open();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(SetState(a, SCXS_DOCKEDLEFT), 1);
  auto title = [&](CStateView* v) {
    if (v) FrameOf(v)->SendMessage(WM_MOUSEACTIVATE, WPARAM(main_frame_->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    CString text;
    main_frame_->GetWindowText(text);
    return std::string(text);
  };
  EXPECT_EQ(title(a), std::string(a->GetDocument()->GetTitle()) + " - Main");
  EXPECT_EQ(title(b), std::string(b->GetDocument()->GetTitle()) + " - Main");
  auto* loose = new CMDIChildWnd;
  ASSERT_TRUE(loose->Create(nullptr, "Loose", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 120),
                            main_frame_));
  main_frame_->MDIActivate(loose);
  main_frame_->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(title(nullptr), "Loose - Main");
  loose->DestroyWindow();
  quilex::offscreen::Pump();

  // maximizing the child gives the main caption the child's caption; restoring it, the document's title
  b->GetDocument()->SetTitle("Doc");
  CFrameWnd* child = FrameOf(b);
  main_frame_->MDIActivate(child);
  child->SetWindowText("View caption");
  main_frame_->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(title(nullptr), "Doc - Main");
  main_frame_->MDIMaximize(child);
  quilex::offscreen::Pump();
  EXPECT_EQ(title(nullptr), "View caption - Main");
  main_frame_->MDIRestore(child);
  quilex::offscreen::Pump();
  EXPECT_EQ(title(nullptr), "Doc - Main");

  MakeMain(WS_OVERLAPPEDWINDOW);
  CStateView* c = Open();
  ASSERT_NE(c, nullptr);
  c->GetDocument()->SetTitle("Doc");
  main_frame_->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(title(nullptr), "Main");
}

// A docked frame that cannot be made leaves no empty bar behind.
TEST_F(ToolkitDocFrames, AFailedDockedFrameLeavesNoBar) {
  CRuntimeClass* saved = tpl_->m_pDockableFrameClass;
  tpl_->m_pDockableFrameClass = RUNTIME_CLASS(CStateView);  // no frame class
  EXPECT_EQ(tpl_->OpenDocumentFileEx(nullptr, TRUE, TRUE, 320), nullptr);
  tpl_->m_pDockableFrameClass = saved;
  quilex::offscreen::Pump();
  EXPECT_EQ(main_frame_->GetControlBar(320), nullptr);
  for (POSITION p = main_frame_->m_listControlBars.GetHeadPosition(); p;)
    EXPECT_FALSE(
        static_cast<CControlBar*>(main_frame_->m_listControlBars.GetNext(p))->IsKindOf(RUNTIME_CLASS(SECFrameBar)));
}

// A failed Open into an MDI child or a docked frame (a name that does not
// exist, a file its owner may not read, a folder) leaves the program as it
// was: no document, frame or bar more; the open document's next Save writes
// its own file.
TEST_F(ToolkitDocFrames, AFailedOpenLeavesNoDocumentFrameOrBar) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  CDocument* doc = v->GetDocument();
  const std::string own = temp_dir() + "/own.state";
  ASSERT_TRUE(doc->DoSave(own.c_str()));
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    int docs = 0;
    for (POSITION p = tpl_->GetFirstDocPosition(); p; tpl_->GetNextDoc(p)) ++docs;
    std::string bars;
    for (POSITION p = main_frame_->m_listControlBars.GetHeadPosition(); p;) {
      auto* bar = static_cast<CControlBar*>(main_frame_->m_listControlBars.GetNext(p));
      bars += std::to_string(bar->GetDlgCtrlID()) + (bar->IsWindowVisible() ? "+ " : "- ");
    }
    CString title;
    main_frame_->GetWindowText(title);
    return quilex::testing::ProgramState{{"documents", std::to_string(docs)},
                                         {"bars", bars},
                                         {"file", (LPCTSTR)doc->GetPathName()},
                                         {"title", (LPCTSTR)title}};
  };
  program.save = [&] { return doc->DoFileSave() != FALSE; };
  for (const BOOL docked : {FALSE, TRUE}) {
    SCOPED_TRACE(docked ? "docked" : "MDI child");
    program.open = [&](const std::string& path) {
      CDocument* opened = tpl_->OpenDocumentFileEx(path.c_str(), TRUE, docked, 320);
      main_frame_->RecalcLayout();
      quilex::offscreen::Pump();
      return opened != nullptr;
    };
    const std::string dir = temp_dir() + (docked ? "/docked" : "/child");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // every readable file is a document of this kind
    quilex::testing::ExpectFailedOpensKeepTheProgram(quilex::testing::MakeFailedOpenCases(dir, ".state", ""), program);
  }
}

// WM_SECGETMENU: a submenu of the menu of a template's resource id; none for other ids.
TEST_F(ToolkitDocFrames, MenusByResourceId) {
  CStateView* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(tpl_->m_hMenuShared, nullptr);
  const UINT msg = ::RegisterWindowMessage("WM_SECGETMENU");
  EXPECT_EQ(HMENU(main_frame_->SendMessage(msg, IDR_STATEDOC, 0)), ::GetSubMenu(tpl_->m_hMenuShared, 0));
  EXPECT_EQ(main_frame_->SendMessage(msg, 4711, 0), 0);
  // the workspace commands are taken
  EXPECT_TRUE(main_frame_->OnCmdMsg(43007, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(main_frame_->OnCmdMsg(43035, CN_COMMAND, nullptr, nullptr));
}

// While the toolbars are customized: the close box is ignored, hit tests
// answer HTERROR, a dialog's idle time lays the frame out when it asks, and
// the caption no longer stays active for the frame's floating windows.
class CCustomizingManager : public SECControlBarManager {
 public:
  BOOL IsInCustomizeMode() const override { return customizing; }
  BOOL customizing = TRUE;
};

TEST_F(ToolkitDocFrames, CustomizationModeGuardsTheMainFrame) {
  CCustomizingManager manager;
  main_frame_->SetControlBarManager(&manager);
  CRect w;
  main_frame_->GetWindowRect(&w);
  EXPECT_EQ(main_frame_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 50, w.top + 8)), HTERROR);
  main_frame_->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  quilex::offscreen::Pump();
  ASSERT_TRUE(::IsWindow(main_frame_->m_hWnd));
  main_frame_->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  main_frame_->SendMessage(WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
  EXPECT_EQ(main_frame_->m_nIdleFlags & (CFrameWnd::idleLayout | CFrameWnd::idleNotify), 0u);
  for (BOOL customizing : {TRUE, FALSE})
    for (UINT message : {UINT(WM_ENABLE), UINT(WM_NCACTIVATE)}) {
      manager.customizing = customizing;
      main_frame_->m_nFlags |= WF_STAYACTIVE;
      main_frame_->SendMessage(message, message == WM_ENABLE);
      EXPECT_EQ((main_frame_->m_nFlags & WF_STAYACTIVE) != 0, !customizing) << message;
    }
  main_frame_->m_nFlags &= ~WF_STAYACTIVE;
  manager.customizing = FALSE;
  EXPECT_EQ(main_frame_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 50, w.top + 8)), HTCAPTION);
  main_frame_->SetControlBarManager(nullptr);
}

// A document frame inside a bar (an SECFrameWnd) keeps the same guards while
// the toolbars are customized: no hit test, no close, no stay-active look.
TEST_F(ToolkitDocFrames, CustomizationModeGuardsTheDocumentFrames) {
  CCustomizingManager manager;
  // a plain toolkit frame with its own manager
  auto* plain = new SECFrameWnd;
  ASSERT_TRUE(plain->Create(nullptr, "Plain", WS_OVERLAPPEDWINDOW, CRect(40, 40, 400, 300)));
  plain->SetControlBarManager(&manager);
  EXPECT_EQ(plain->GetControlBarManager(), &manager);
  CRect w;
  plain->GetWindowRect(&w);
  EXPECT_EQ(plain->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 50, w.top + 8)), HTERROR);
  MSG close{plain->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0};
  EXPECT_TRUE(plain->PreTranslateMessage(&close));
  for (UINT message : {UINT(WM_ENABLE), UINT(WM_NCACTIVATE)}) {
    plain->m_nFlags |= WF_STAYACTIVE;
    plain->SendMessage(message, message == WM_ENABLE);
    EXPECT_EQ(plain->m_nFlags & WF_STAYACTIVE, 0u) << message;
  }
  // the workspace commands are taken; "WM_SECGETMENU" has no menu without a menu bar
  EXPECT_TRUE(plain->OnCmdMsg(43007, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(plain->OnCmdMsg(43035, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(plain->SendMessage(::RegisterWindowMessage("WM_SECGETMENU"), 1, 0), 0);
  manager.customizing = FALSE;
  EXPECT_EQ(plain->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 50, w.top + 8)), HTCAPTION);
  EXPECT_FALSE(plain->PreTranslateMessage(&close));
  plain->SetControlBarManager(nullptr);
  plain->DestroyWindow();

  // a docked document frame follows the main frame's manager
  CStateView* v = Open();
  ASSERT_EQ(SetState(v, SCXS_DOCKEDLEFT), 1);
  auto* docked = static_cast<SECDockableFrame*>(FrameOf(v));
  manager.customizing = TRUE;
  main_frame_->SetControlBarManager(&manager);
  docked->GetWindowRect(&w);
  EXPECT_EQ(docked->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 30, w.top + 6)), HTERROR);
  MSG dockedClose{docked->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0};
  EXPECT_TRUE(docked->PreTranslateMessage(&dockedClose));
  docked->m_nFlags |= WF_STAYACTIVE;
  docked->SendMessage(WM_NCACTIVATE, FALSE);
  EXPECT_EQ(docked->m_nFlags & WF_STAYACTIVE, 0u);
  main_frame_->SetControlBarManager(nullptr);
  EXPECT_NE(docked->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 30, w.top + 6)), HTERROR);
}

// The main frame's activation reaches the active view: an MDI child's, or a
// docked document frame's while that is the active one.
TEST_F(ToolkitDocFrames, MainFrameActivationActivatesTheActiveView) {
  CStateView* child = Open();
  CStateView* docked = Open();
  ASSERT_EQ(SetState(docked, SCXS_DOCKEDLEFT), 1);
  main_frame_->MDIActivate(FrameOf(child));
  main_frame_->ActivateDockableFrame(nullptr, FALSE);
  quilex::offscreen::Pump();
  child->activations = docked->activations = 0;
  main_frame_->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(child->activations, 1);
  EXPECT_EQ(docked->activations, 0);
  main_frame_->ActivateDockableFrame(static_cast<SECDockableFrame*>(FrameOf(docked)), FALSE);
  quilex::offscreen::Pump();
  child->activations = docked->activations = 0;
  main_frame_->SendMessage(WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(docked->activations, 1);
  EXPECT_EQ(child->activations, 0);
  // deactivation or a minimized frame activates no view
  main_frame_->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  main_frame_->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
  EXPECT_EQ(docked->activations, 1);
}

// Handing the activation on: the active docked frame when it is another
// visible one, else the first visible docked frame in document order.
TEST_F(ToolkitDocFrames, ActivationGoesToTheActiveThenTheFirstVisibleDockedFrame) {
  CStateView* views[3] = {Open(), Open(), Open()};
  SECDockableFrame* frames[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SetState(views[i], SCXS_DOCKEDLEFT), 1);
    frames[i] = static_cast<SECDockableFrame*>(FrameOf(views[i]));
  }
  main_frame_->ActivateDockableFrame(frames[1], FALSE);
  EXPECT_TRUE(SECActivateOtherDockableFrame(frames[0]));
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, frames[1]);
  EXPECT_TRUE(SECActivateOtherDockableFrame(frames[1]));
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, frames[0]);
  // a frame in a hidden bar is passed over
  main_frame_->ShowControlBar(frames[0]->GetParentBar(), FALSE, FALSE);
  EXPECT_FALSE(SECIsWindowChainVisible(views[0]));
  EXPECT_TRUE(SECIsWindowChainVisible(views[2]));
  main_frame_->ActivateDockableFrame(frames[1], FALSE);
  EXPECT_TRUE(SECActivateOtherDockableFrame(frames[1]));
  EXPECT_EQ(main_frame_->m_pActiveDockableFrame, frames[2]);
  EXPECT_FALSE(SECIsWindowChainVisible(nullptr));
}

// ---- the filter tree ---------------------------------------------------------------------------------

class CountingFilter : public SECMsgFilter {
  DECLARE_DYNCREATE(CountingFilter)
 public:
  int ProcessMessage(UINT message, WPARAM, LPARAM, LRESULT*) override {
    ++seen;
    return message == WM_USER + 15 ? 15 : 1;
  }
  int seen = 0;
};
IMPLEMENT_DYNCREATE(CountingFilter, SECMsgFilter)

TEST(ToolkitMsgFilter, DispatchStopsAndSwitchesAsDescribed) {
  SECMsgFilter root(nullptr, UINT(-1));
  SECMsgFilter::DescriptorTable t;
  t.Add(10, -1, RUNTIME_CLASS(SECMsgFilter), 0);
  t.Add(11, 10, RUNTIME_CLASS(CountingFilter), 0);
  t.Add(12, -1, RUNTIME_CLASS(CountingFilter), 1);
  t.Add(13, -1, RUNTIME_CLASS(CountingFilter), 0);
  root.ApplyAllDescriptors(t, TRUE);
  auto* parent = root.FindFilter(10);
  auto* c11 = static_cast<CountingFilter*>(root.FindFilter(11, nullptr, -1));
  auto* c12 = static_cast<CountingFilter*>(root.FindFilter(12));
  auto* c13 = static_cast<CountingFilter*>(root.FindFilter(13));
  ASSERT_TRUE(parent && c11 && c12 && c13);
  EXPECT_EQ(root.FindFilter(11), nullptr);  // not a direct child
  LRESULT r = 0;
  EXPECT_EQ(root.FilterMessage(WM_USER, 0, 0, &r), 1);
  EXPECT_EQ(c11->seen + c12->seen + c13->seen, 3);
  // a disabled parent passes nothing to its enabled children
  parent->Enable(FALSE);
  root.FilterMessage(WM_USER, 0, 0, &r);
  EXPECT_EQ(c11->seen, 1);
  // an answer with the stop bit ends the dispatch
  EXPECT_EQ(root.FilterMessage(WM_USER + 15, 0, 0, &r), 15);
  EXPECT_EQ(c12->seen, 3);
  EXPECT_EQ(c13->seen, 2);
  // switching off: flag bit 0 keeps the filter on
  root.ApplyAllDescriptors(t, FALSE);
  EXPECT_TRUE(c12->IsEnabled());
  EXPECT_FALSE(c13->IsEnabled());
  // a clone is a separate tree of the same shape
  SECMsgFilter* copy = root.Clone();
  ASSERT_NE(copy, nullptr);
  auto* c12copy = copy->FindFilter(12);
  ASSERT_NE(c12copy, nullptr);
  EXPECT_NE(c12copy, c12);
  EXPECT_TRUE(c12copy->IsKindOf(RUNTIME_CLASS(CountingFilter)));
  delete copy;
}

}  // namespace
