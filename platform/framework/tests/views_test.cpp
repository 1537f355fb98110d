// Scrolling views (keys, wheel, bars, the origin they draw with), dynamic
// and static splitters, and MDI frames with their children and window menu,
// on the offscreen backend.
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/mdi.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/views.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace off = quilex::offscreen;

namespace {

class CSheetDoc : public CDocument {
  DECLARE_DYNCREATE(CSheetDoc)
};
IMPLEMENT_DYNCREATE(CSheetDoc, CDocument)

// A 2000 x 1500 pixel sheet; OnDraw records the viewport origin it was given
// and paints a black 10 x 10 square at logical (500, 400).
class CSheetView : public CScrollView {
  DECLARE_DYNCREATE(CSheetView)
 public:
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(2000, 1500), CSize(300, 200), CSize(10, 20));
    CScrollView::OnInitialUpdate();
  }
  void OnDraw(CDC* pDC) override {
    lastOrigin = pDC->GetViewportOrg();
    CBrush black(RGB(0, 0, 0));
    CRect r(500, 400, 510, 410);
    pDC->FillRect(&r, &black);
  }
  CPoint lastOrigin{1, 1};
};
IMPLEMENT_DYNCREATE(CSheetView, CScrollView)

// A sheet of millions of pixels each way.
class CHugeView : public CScrollView {
  DECLARE_DYNCREATE(CHugeView)
 public:
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(2000000, 3000000));
    CScrollView::OnInitialUpdate();
  }
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CHugeView, CScrollView)

class ViewsTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::controls::RegisterClasses();
    app_ = new CWinApp("Views");
  }
  void TearDown() override {
    app_->m_pMainWnd = nullptr;
    for (CFrameWnd* f : frames_)
      if (::IsWindow(f->m_hWnd)) f->DestroyWindow();
    off::Pump();
    delete app_;
    SessionTest::TearDown();
  }
  // A frame at (x, y) of the screen showing a new document in `viewClass`,
  // its client area filled by the view (or splitter).
  CFrameWnd* MakeFrame(CRuntimeClass* viewClass, CFrameWnd* frame = nullptr) {
    auto* doc = new CSheetDoc;
    CCreateContext ctx;
    ctx.m_pNewViewClass = viewClass;
    ctx.m_pCurrentDoc = doc;
    if (!frame) frame = new CFrameWnd;
    EXPECT_TRUE(
        frame->Create(nullptr, "Sheet", WS_OVERLAPPEDWINDOW, CRect(100, 100, 600, 500), nullptr, nullptr, 0, &ctx));
    frames_.push_back(frame);
    CRect rc;
    frame->GetClientRect(&rc);
    if (CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(&rc);
    frame->InitialUpdateFrame(doc, TRUE);
    off::Pump();
    return frame;
  }
  static CPoint ScreenOf(CWnd* w, CPoint client) {
    w->ClientToScreen(&client);
    return client;
  }
  CWinApp* app_ = nullptr;
  std::vector<CFrameWnd*> frames_;
};

TEST_F(ViewsTest, ScrollViewScrollsByKeysWheelAndBarsAndDrawsAtTheScrolledOrigin) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CSheetView));
  auto* view = dynamic_cast<CSheetView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
  view->SetFocus();
  CRect client;
  view->GetClientRect(&client);

  struct Step {
    const char* what;
    std::function<void()> act;
    CPoint expected;  // device scroll position afterwards
  };
  const int pageLimitY = 1500 - client.Height();
  std::vector<Step> steps = {
      {"down arrow: one line", [] { off::Press(VK_DOWN); }, CPoint(0, 20)},
      {"page down", [] { off::Press(VK_NEXT); }, CPoint(0, 220)},
      {"right arrow", [] { off::Press(VK_RIGHT); }, CPoint(10, 220)},
      {"wheel one notch down: three lines", [&] { off::Wheel(300, 300, -WHEEL_DELTA); }, CPoint(10, 280)},
      {"wheel up", [&] { off::Wheel(300, 300, 2 * WHEEL_DELTA); }, CPoint(10, 160)},
      {"page up past the top stops at 0", [] { off::Press(VK_PRIOR); }, CPoint(10, 0)},
      {"control+end: the bottom right",
       [] {
         off::Key(VK_CONTROL, true);
         off::Press(VK_END);
         off::Key(VK_CONTROL, false);
       },
       CPoint(2000 - client.Width(), pageLimitY)},
  };
  for (const Step& s : steps) {
    s.act();
    off::Pump();
    EXPECT_EQ(view->GetDeviceScrollPosition(), s.expected) << s.what;
    EXPECT_EQ(view->GetScrollPos(SB_VERT), s.expected.y) << s.what;
    // the drawing saw the scrolled origin
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(view->lastOrigin, CPoint(-s.expected.x, -s.expected.y)) << s.what;
  }

  // the bar's own arrow scrolls too, and the square appears where the origin puts it
  view->ScrollToPosition(CPoint(450, 350));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(450, 350));
  off::Pump();
  HDC dc = ::GetDC(view->m_hWnd);
  EXPECT_EQ(::GetPixel(dc, 55, 55), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 45, 45), RGB(255, 255, 255));
  ::ReleaseDC(view->m_hWnd, dc);
  CRect wr;
  view->GetWindowRect(&wr);
  // the down arrow of the vertical bar: bottom of the bar, above the corner
  int sb = ::GetSystemMetrics(SM_CXVSCROLL);
  off::Click(wr.right - 2 - sb / 2, wr.bottom - 2 - sb - sb / 2);
  off::Pump();
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(450, 370));
}

// The bars' thumbs dragged over a sheet of millions of pixels: the view
// scrolls to where the thumb is (the scroll messages hold 16 bits of it).
TEST_F(ViewsTest, ScrollViewThumbsGoWhereTheyAreDraggedOverMillionsOfPixels) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CHugeView));
  auto* view = dynamic_cast<CHugeView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  for (double f : {0.2, 0.4, 0.6, 0.8}) {
    const int y = quilex::testing::DragScrollThumb(view->m_hWnd, SB_VERT, f);
    const int x = quilex::testing::DragScrollThumb(view->m_hWnd, SB_HORZ, 1 - f);
    EXPECT_GT(y, 65535);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(x, y)) << "thumbs at " << f;
  }
}

TEST_F(ViewsTest, ScaleToFitAndCenterOnPoint) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CSheetView));
  auto* view = dynamic_cast<CSheetView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  view->CenterOnPoint(CPoint(1000, 700));  // client point of the current position (0, 0)
  CRect c;
  view->GetClientRect(&c);
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(1000 - c.Width() / 2, 700 - c.Height() / 2));
  view->SetScaleToFitSize(CSize(2000, 1500));
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
  view->GetClientRect(&c);
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  CPoint corner(2000, 1500);
  dc.LPtoDP(&corner);
  EXPECT_EQ(corner, CPoint(c.Width(), c.Height()));  // the whole sheet fills the window
}

// ---- splitters ----------------------------------------------------------------------------------
class CSplitFrame : public CFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    return m_split.Create(this, 2, 2, CSize(30, 30), pContext);
  }
  CSplitterWnd m_split;
};

class CStaticFrame : public CFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_split.CreateStatic(this, 1, 2)) return FALSE;
    return m_split.CreateView(0, 0, RUNTIME_CLASS(CSheetView), CSize(150, 100), pContext) &&
           m_split.CreateView(0, 1, RUNTIME_CLASS(CSheetView), CSize(100, 100), pContext);
  }
  CSplitterWnd m_split;
};

TEST_F(ViewsTest, DynamicSplitterSplitsByItsBoxAndPanesScrollTogether) {
  auto* frame = new CSplitFrame;
  MakeFrame(RUNTIME_CLASS(CSheetView), frame);
  CSplitterWnd& s = frame->m_split;
  ASSERT_EQ(s.GetRowCount(), 1);
  auto* top = dynamic_cast<CSheetView*>(s.GetPane(0, 0));
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->GetStyle() & WS_VSCROLL);  // the splitter's bars serve it
  EXPECT_NE(top->GetScrollBarCtrl(SB_VERT), nullptr);

  // drag the split box (top of the vertical bar) 150 pixels down
  CRect client;
  s.GetClientRect(&client);
  int sb = ::GetSystemMetrics(SM_CXVSCROLL);
  CPoint box(client.right - sb / 2, 3);
  EXPECT_EQ(s.HitTest(box), CSplitterWnd::vSplitterBox);
  CPoint from = ScreenOf(&s, box), to = ScreenOf(&s, CPoint(client.right - sb / 2, 150));
  off::ButtonDown(from.x, from.y);
  off::MoveMouse(to.x, to.y - 30);
  EXPECT_FALSE(s.GetTrackRect().IsRectEmpty());  // the tracking line follows the mouse
  off::MoveMouse(to.x, to.y);
  off::ButtonUp(to.x, to.y);
  off::Pump();
  ASSERT_EQ(s.GetRowCount(), 2);
  EXPECT_TRUE(s.GetTrackRect().IsRectEmpty());
  auto* bottom = dynamic_cast<CSheetView*>(s.GetPane(1, 0));
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetDocument(), top->GetDocument());  // the same document in a view of the same class
  int cur = 0, min = 0;
  s.GetRowInfo(0, cur, min);
  EXPECT_NEAR(cur, 150 - 3, 4);

  // the panes of one row share its vertical bar; both columns' panes share
  // the horizontal bar: a horizontal scroll in the top pane moves the bottom one too
  s.SplitColumn(200);
  ASSERT_EQ(s.GetColumnCount(), 2);
  auto* topRight = dynamic_cast<CSheetView*>(s.GetPane(0, 1));
  ASSERT_NE(topRight, nullptr);
  top->SetFocus();
  off::Press(VK_RIGHT);
  off::Press(VK_DOWN);
  off::Pump();
  EXPECT_EQ(top->GetDeviceScrollPosition(), CPoint(10, 20));
  EXPECT_EQ(bottom->GetDeviceScrollPosition(), CPoint(10, 0));    // same column: x only
  EXPECT_EQ(topRight->GetDeviceScrollPosition(), CPoint(0, 20));  // same row: y only
  EXPECT_EQ(s.GetPaneScrollBar(SB_VERT, 0, 0)->GetScrollPos(), 20);

  // a press on the bottom pane makes it the active pane
  CPoint inBottom = ScreenOf(bottom, CPoint(20, 20));
  off::Click(inBottom.x, inBottom.y);
  int row = -1, col = -1;
  EXPECT_EQ(s.GetActivePane(&row, &col), bottom);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 0);
  // a scroll message sent to the splitter itself (no bar named) scrolls the active pane's row
  CPoint bottomBefore = bottom->GetDeviceScrollPosition();
  s.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(bottom->GetDeviceScrollPosition(), CPoint(bottomBefore.x, bottomBefore.y + 20));
  EXPECT_EQ(top->GetDeviceScrollPosition(), CPoint(10, 20));  // the other row keeps its place

  // dragging the row bar to the top edge unsplits: the bottom pane stays
  s.GetClientRect(&client);
  CPoint bar(40, cur + 3);
  EXPECT_EQ(s.HitTest(bar), CSplitterWnd::vSplitterBar1);
  from = ScreenOf(&s, bar);
  off::ButtonDown(from.x, from.y);
  off::MoveMouse(from.x, from.y - cur + 5);
  off::ButtonUp(from.x, from.y - cur + 5);
  off::Pump();
  EXPECT_EQ(s.GetRowCount(), 1);
  EXPECT_EQ(s.GetPane(0, 0), bottom);
}

TEST_F(ViewsTest, StaticSplitterKeepsItsPanesAndLaysThemOut) {
  auto* frame = new CStaticFrame;
  MakeFrame(RUNTIME_CLASS(CSheetView), frame);
  CSplitterWnd& s = frame->m_split;
  ASSERT_EQ(s.GetColumnCount(), 2);
  EXPECT_EQ(s.IdFromRowCol(0, 1), AFX_IDW_PANE_FIRST + 1);
  CWnd* left = s.GetPane(0, 0);
  CWnd* right = s.GetPane(0, 1);
  ASSERT_TRUE(left && right);
  int row = -1, col = -1;
  EXPECT_TRUE(s.IsChildPane(right, &row, &col));
  EXPECT_EQ(col, 1);
  CRect lr, rr;
  left->GetWindowRect(&lr);
  right->GetWindowRect(&rr);
  EXPECT_NEAR(lr.Width(), 150 - 2 * s.m_cxBorder, 1);
  EXPECT_GE(rr.left, lr.right + s.m_cxSplitter);
  s.SetColumnInfo(0, 220, 10);
  s.RecalcLayout();
  left->GetWindowRect(&lr);
  EXPECT_NEAR(lr.Width(), 220 - 2 * s.m_cxBorder, 1);
  // a static splitter never splits or unsplits
  EXPECT_EQ(s.HitTest(CPoint(3, 3)), CSplitterWnd::noHit);
}

// ---- MDI ----------------------------------------------------------------------------------------
#define IDR_MAIN 500
#define IDR_SHEET 501

class CMainMdi : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainMdi)
};
IMPLEMENT_DYNCREATE(CMainMdi, CMDIFrameWnd)
class CSheetChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CSheetChild)
};
IMPLEMENT_DYNCREATE(CSheetChild, CMDIChildWnd)

bool MdiStrings(UINT id, CString& out) {
  static const std::map<UINT, const char*> table = {
      {IDR_MAIN, "Sheets"},
      {IDR_SHEET, "\nSheet\nSheet\n\n\nSheets.Document\nSheet Document"},
  };
  auto it = table.find(id);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

HMENU MakeMenu(bool withFile) {
  HMENU bar = ::CreateMenu();
  if (withFile) {
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, ID_FILE_CLOSE, "&Close");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
  }
  HMENU window = ::CreatePopupMenu();
  ::AppendMenu(window, MF_STRING, ID_WINDOW_NEW, "&New Window");
  ::AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
  ::AppendMenu(window, MF_STRING, ID_WINDOW_TILE_HORZ, "&Tile");
  ::AppendMenu(bar, MF_POPUP, (UINT_PTR)window, "&Window");
  ::AppendMenu(bar, MF_STRING, 0xE140, "&Help");
  return bar;
}

std::vector<std::string> WindowList(HMENU bar) {
  std::vector<std::string> out;
  HMENU window = ::GetSubMenu(bar, ::GetMenuItemCount(bar) - 2);
  for (int i = 0; i < ::GetMenuItemCount(window); ++i) {
    UINT id = ::GetMenuItemID(window, i);
    if (id < AFX_IDM_FIRST_MDICHILD) continue;
    char text[128] = "";
    ::GetMenuString(window, i, text, sizeof text, MF_BYPOSITION);
    bool checked = ::GetMenuState(window, i, MF_BYPOSITION) & MF_CHECKED;
    out.push_back(std::string(text) + (checked ? " *" : ""));
  }
  return out;
}

TEST_F(ViewsTest, MdiChildrenActivateCascadeTileAndCloseWithTheWindowMenu) {
  quilex::SetLoadStringHook(&MdiStrings);
  auto* main = new CMainMdi;
  ASSERT_TRUE(main->Create(nullptr, "Sheets", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr));
  frames_.push_back(main);
  ::SetMenu(main->m_hWnd, MakeMenu(false));
  main->m_hMenuDefault = ::GetMenu(main->m_hWnd);
  main->MDISetMenu(nullptr, CMenu::FromHandle(main->GetWindowMenuPopup(main->m_hMenuDefault)));
  app_->m_pMainWnd = main;
  main->ShowWindow(SW_SHOW);
  off::Pump();
  HWND client = main->m_hWndMDIClient;
  ASSERT_NE(client, nullptr);
  char cls[32] = "";
  ::GetClassName(client, cls, sizeof cls);
  EXPECT_STREQ(cls, "MDIClient");

  auto* tmpl =
      new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CSheetDoc), RUNTIME_CLASS(CSheetChild), RUNTIME_CLASS(CSheetView));
  tmpl->m_hMenuShared = MakeMenu(true);
  app_->AddDocTemplate(tmpl);
  CDocument* a = tmpl->OpenDocumentFile(nullptr);
  CDocument* b = tmpl->OpenDocumentFile(nullptr);
  off::Pump();
  ASSERT_TRUE(a && b);

  BOOL maximized = TRUE;
  CMDIChildWnd* active = main->MDIGetActive(&maximized);
  ASSERT_NE(active, nullptr);
  EXPECT_FALSE(maximized);
  EXPECT_EQ(active->GetActiveDocument(), b);
  EXPECT_EQ(main->GetActiveFrame(), active);
  CString title;
  main->GetWindowText(title);
  EXPECT_STREQ(title, "Sheet2 - Sheets");
  // the active child's template menu is on the bar, with the window list
  EXPECT_EQ(::GetMenu(main->m_hWnd), tmpl->m_hMenuShared);
  EXPECT_EQ(WindowList(tmpl->m_hMenuShared), (std::vector<std::string>{"&1 Sheet1", "&2 Sheet2 *"}));

  // the window list's first entry activates the first child
  main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD);
  EXPECT_EQ(main->MDIGetActive()->GetActiveDocument(), a);
  EXPECT_EQ(WindowList(tmpl->m_hMenuShared), (std::vector<std::string>{"&1 Sheet1 *", "&2 Sheet2"}));
  main->GetWindowText(title);
  EXPECT_STREQ(title, "Sheet1 - Sheets");

  // a press on the other child's view activates that child
  {
    CMDIChildWnd* other = nullptr;
    for (CWnd* w = CWnd::FromHandle(::GetWindow(client, GW_CHILD)); w; w = w->GetNextWindow())
      if (w != main->MDIGetActive()) other = dynamic_cast<CMDIChildWnd*>(w);
    ASSERT_NE(other, nullptr);
    main->MDITile(MDITILE_VERTICAL);
    CView* otherView = other->GetActiveView();
    ASSERT_NE(otherView, nullptr);
    CPoint at = ScreenOf(otherView, CPoint(10, 10));
    off::Click(at.x, at.y);
    EXPECT_EQ(main->MDIGetActive(), other);
    EXPECT_EQ(CWnd::GetFocus(), otherView);
    main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD);  // back to the first
  }

  // cascade: each child one caption lower and further right, the active one in front
  main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
  CMDIChildWnd* first = main->MDIGetActive();
  ::SendMessage(client, WM_MDINEXT, 0, 0);
  CMDIChildWnd* second = main->MDIGetActive();
  ASSERT_NE(first, second);
  CRect r1, r2;
  first->GetWindowRect(&r1);
  second->GetWindowRect(&r2);
  int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYSIZEFRAME);
  EXPECT_EQ(std::abs(r2.left - r1.left), step);
  EXPECT_EQ(std::abs(r2.top - r1.top), step);

  // tile horizontally: two children stacked, filling the client area
  main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
  CRect c;
  ::GetClientRect(client, &c);
  first->GetWindowRect(&r1);
  second->GetWindowRect(&r2);
  EXPECT_EQ(r1.Width(), c.Width());
  EXPECT_EQ(r1.Height() + r2.Height(), c.Height());

  // maximise: the next child activated inherits the maximised state
  main->MDIMaximize(second);
  main->MDIGetActive(&maximized);
  EXPECT_TRUE(maximized);
  main->MDIActivate(first);
  EXPECT_TRUE(first->IsZoomed());
  EXPECT_FALSE(second->IsZoomed());
  // the maximised child's system menu leads the menu bar, its buttons end it
  HMENU bar = ::GetMenu(main->m_hWnd);
  int items = ::GetMenuItemCount(bar);
  EXPECT_EQ(::GetSubMenu(bar, 0), ::GetSystemMenu(first->m_hWnd, FALSE));
  // shown as the child's icon, with the mnemonic "-"
  MENUITEMINFO sysItem{};
  sysItem.cbSize = sizeof sysItem;
  sysItem.fMask = MIIM_BITMAP | MIIM_DATA;
  ASSERT_TRUE(::GetMenuItemInfo(bar, 0, TRUE, &sysItem));
  EXPECT_EQ(sysItem.hbmpItem, HBMMENU_SYSTEM);
  EXPECT_EQ((HWND)sysItem.dwItemData, first->m_hWnd);
  char sysText[8] = "";
  ::GetMenuString(bar, 0, sysText, sizeof sysText, MF_BYPOSITION);
  EXPECT_STREQ(sysText, "&-");
  EXPECT_EQ(::GetMenuItemID(bar, items - 1), (UINT)SC_CLOSE);
  EXPECT_EQ(::GetMenuItemID(bar, items - 2), (UINT)SC_RESTORE);
  // its restore button restores the child and the bar is as before
  main->SendMessage(WM_COMMAND, SC_RESTORE);
  EXPECT_FALSE(first->IsZoomed());
  EXPECT_EQ(::GetMenuItemCount(bar), items - 4);
  EXPECT_NE(::GetSubMenu(bar, 0), ::GetSystemMenu(first->m_hWnd, FALSE));

  // closing a child's document: the other becomes active, the list shrinks
  CDocument* closing = first->GetActiveDocument();
  closing->OnCloseDocument();
  off::Pump();
  ASSERT_NE(main->MDIGetActive(), nullptr);
  EXPECT_EQ(main->MDIGetActive(), second);
  EXPECT_EQ(WindowList(tmpl->m_hMenuShared).size(), 1u);
  // the last one closed: the frame's own menu and title come back
  second->GetActiveDocument()->OnCloseDocument();
  off::Pump();
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), main->m_hMenuDefault);
  main->GetWindowText(title);
  EXPECT_STREQ(title, "Sheets");
  quilex::SetLoadStringHook(nullptr);
}

// However a child comes to be maximised (the client's command, its own
// ShowWindow, created maximised), its caption and frame lie outside the client
// area and its client area is the whole of the MDI client's; the caption's
// buttons are on the menu bar.
TEST_F(ViewsTest, MaximisedChildFillsTheClientAreaWithItsCaptionOutside) {
  quilex::SetLoadStringHook(&MdiStrings);
  auto* main = new CMainMdi;
  ASSERT_TRUE(main->Create(nullptr, "Sheets", WS_OVERLAPPEDWINDOW, CRect(0, 0, 480, 320), nullptr, nullptr));
  frames_.push_back(main);
  ::SetMenu(main->m_hWnd, MakeMenu(false));
  main->m_hMenuDefault = ::GetMenu(main->m_hWnd);
  app_->m_pMainWnd = main;
  main->ShowWindow(SW_SHOW);
  auto* tmpl =
      new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CSheetDoc), RUNTIME_CLASS(CSheetChild), RUNTIME_CLASS(CSheetView));
  tmpl->m_hMenuShared = MakeMenu(true);
  app_->AddDocTemplate(tmpl);
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  off::Pump();
  CMDIChildWnd* child = main->MDIGetActive();
  ASSERT_NE(child, nullptr);
  HWND client = main->m_hWndMDIClient;
  auto fillsClient = [&](const char* how) {
    CRect area, inner;
    ::GetClientRect(client, &area);
    ::ClientToScreen(client, &area.TopLeft());
    ::ClientToScreen(client, &area.BottomRight());
    child->GetClientRect(&inner);
    child->ClientToScreen(&inner);
    EXPECT_EQ(inner, area) << how;
  };
  main->MDIMaximize(child);
  off::Pump();
  fillsClient("maximised by the client");
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(main->m_hWnd,
                                                      std::string(QUILEX_VIEWS_REF_DIR) + "/mdi_maximised_child.png"));
  child->ShowWindow(SW_RESTORE);
  child->ShowWindow(SW_SHOWMAXIMIZED);
  fillsClient("maximised by itself");
  // the client resized: the maximised child follows
  main->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  off::Pump();
  fillsClient("after the frame was resized");
  // a press where the caption would be reaches the view, not the caption
  CRect area;
  ::GetClientRect(client, &area);
  CPoint top(area.CenterPoint().x, 2);
  ::ClientToScreen(client, &top);
  EXPECT_EQ(CWnd::WindowFromPoint(top), child->GetActiveView());
  quilex::SetLoadStringHook(nullptr);
}

TEST_F(ViewsTest, WindowNewShowsTheActiveDocumentInASecondChild) {
  quilex::SetLoadStringHook(&MdiStrings);
  auto* main = new CMainMdi;
  ASSERT_TRUE(main->Create(nullptr, "Sheets", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr));
  frames_.push_back(main);
  app_->m_pMainWnd = main;
  main->ShowWindow(SW_SHOW);
  auto* tmpl =
      new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CSheetDoc), RUNTIME_CLASS(CSheetChild), RUNTIME_CLASS(CSheetView));
  app_->AddDocTemplate(tmpl);
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  CMDIChildWnd* first = main->MDIGetActive();
  main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
  CMDIChildWnd* second = main->MDIGetActive();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->GetActiveDocument(), doc);
  // closing one frame of the document keeps the document; the last one closes it
  second->SendMessage(WM_CLOSE);
  off::Pump();
  EXPECT_EQ(main->MDIGetActive(), first);
  EXPECT_EQ(tmpl->GetFirstDocPosition() != nullptr, true);
  first->SendMessage(WM_CLOSE);
  off::Pump();
  EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
  quilex::SetLoadStringHook(nullptr);
}

TEST_F(ViewsTest, FilesDroppedOnAFrameThatAcceptsThemOpen) {
  quilex::SetLoadStringHook(&MdiStrings);
  auto* main = new CMainMdi;
  ASSERT_TRUE(main->Create(nullptr, "Sheets", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, nullptr));
  frames_.push_back(main);
  app_->m_pMainWnd = main;
  auto* tmpl =
      new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CSheetDoc), RUNTIME_CLASS(CSheetChild), RUNTIME_CLASS(CSheetView));
  app_->AddDocTemplate(tmpl);
  std::string path = temp_dir() + "/dropped.sheet";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // not accepting: nothing happens
  EXPECT_FALSE(quilex::framework::DropFiles(main->m_hWnd, {path}, POINT{10, 10}));
  EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
  ::DragAcceptFiles(main->m_hWnd, TRUE);
  EXPECT_TRUE(quilex::framework::DropFiles(main->m_hWnd, {path}, POINT{10, 10}));
  POSITION pos = tmpl->GetFirstDocPosition();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(std::string(tmpl->GetNextDoc(pos)->GetPathName()), path);
  ASSERT_NE(main->MDIGetActive(), nullptr);
  quilex::SetLoadStringHook(nullptr);
}

// A form from the settings dialog's template.
class CSettingsForm : public CFormView {
  DECLARE_DYNCREATE(CSettingsForm)
 public:
  CSettingsForm() : CFormView(IDD_SETTINGS) {}
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, name); }
  CString name = "probe7";
};
IMPLEMENT_DYNCREATE(CSettingsForm, CFormView)

TEST_F(ViewsTest, FormViewHoldsTheTemplatesControlsAndMovesAmongThemWithTab) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CSettingsForm));
  auto* form = dynamic_cast<CSettingsForm*>(frame->GetActiveView());
  ASSERT_NE(form, nullptr);
  CWnd* name = form->GetDlgItem(IDC_NAME);
  CWnd* count = form->GetDlgItem(IDC_COUNT);
  ASSERT_TRUE(name && count && form->GetDlgItem(IDOK));
  CString text;
  name->GetWindowText(text);
  EXPECT_STREQ(text, "probe7");  // the initial update filled the controls
  // the form scrolls to the template's size (200 x 120 dialog units) when the window is smaller
  EXPECT_GT(form->GetTotalSize().cx, 200);
  form->SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), name);  // the first tab stop
  MSG tab{count->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  tab.hwnd = name->m_hWnd;
  EXPECT_TRUE(form->PreTranslateMessage(&tab));
  EXPECT_EQ(CWnd::GetFocus(), count);
}

}  // namespace
