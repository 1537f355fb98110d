// Control bars floated inside the main window, each in an MDI child of its own.
#include <toolkit/sfloatmdi.h>

#include <toolkit/secaux.h>

#include <algorithm>

// Puts a control bar into a window of its own in the main frame's MDI client area, either a plain
// MDI child or a workbook sheet. The window's client is a dock bar kept by a SECBarHost, and
// FloatControlBarInMDIChild creates the window, docks the bar in the host, then sizes, places and
// shows it. From then on both window classes pass size, close, move and show messages to the host,
// which carries them over to the bar. The kHandsOff bit in the dock bar's style stops the size,
// close and move handling.
IMPLEMENT_DYNCREATE(SECControlBarMDIChildWnd, SECMDIChildWnd)
IMPLEMENT_DYNCREATE(SECControlBarWorksheet, SECWorksheetWnd)

// Bit 0x40 of the dock bar's style: the child leaves its bar alone.
static constexpr DWORD kHandsOff = 0x40;
// The icon group of these children.
static constexpr UINT kFloatingChildIcon = 20514;

SECBarHost::SECBarHost() : m_wndDockBar(TRUE, TRUE) { m_wndDockBar.m_pDockSite = nullptr; }

SECBarHost::~SECBarHost() {
  // The handle can outlive its window, since destroying the frame also destroys its child windows,
  // hence the IsWindow test.
  if (m_wndDockBar.m_hWnd && ::IsWindow(m_wndDockBar.m_hWnd)) m_wndDockBar.DestroyWindow();
}

BOOL SECBarHost::CreateDockBar(CFrameWnd* pChild, CMDIFrameWnd* pMain) {
  // An MFC control bar registers with the frame that is its parent at creation. Creating it under
  // the main frame and reparenting it afterwards keeps that registration with the main frame.
  if (!pMain || !m_wndDockBar.Create(pMain, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, SEC_IDW_DOCKBAR_FLOAT))
    return FALSE;
  m_wndDockBar.SetParent(pChild);
  return TRUE;
}

CControlBar* SECBarHost::GetHostedBar() const {
  // Entries with no bar or no window are passed over, so an empty dock bar gives null and callers
  // have to expect it.
  for (const CDockBar::Entry& e : m_wndDockBar.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd) return e.pBar;
  return nullptr;
}

void SECBarHost::FitToBars(CFrameWnd* pChild) {
  CRect query(0, 0, 0, 0), area(0, 0, 0x7FFF, 0x7FFF);
  // A query moves no window. With stretching off, the bars report the size they want inside a
  // 32767 square, and query returns the total.
  pChild->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &query, &area, FALSE);
  // From client size to window size: a 200 x 100 content with 4 pixel borders and a 19 pixel
  // caption becomes (-4, -23, 204, 104), so 208 x 127.
  CRect window(0, 0, query.Width(), query.Height());
  ::AdjustWindowRectEx(&window, pChild->GetStyle(), FALSE, pChild->GetExStyle());
  pChild->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pChild->RecalcLayout();
}

void SECBarHost::NameAfterBar(CFrameWnd* pChild) {
  CString title, now;
  if (CControlBar* bar = GetHostedBar()) bar->GetWindowText(title);
  pChild->GetWindowText(now);
  // This runs after each completed layout, so an unchanged title is not set again. Without a
  // hosted bar the title is empty and the caption is cleared.
  if (now != title) pChild->SetWindowText(title);
}

void SECBarHost::CommitSize(UINT nType, int cx, int cy) {
  // The size of a minimized child says nothing about the bar and must not be committed as its
  // floating size.
  if ((m_wndDockBar.m_dwStyle & kHandsOff) || nType == SIZE_MINIMIZED) return;
  CControlBar* bar = GetHostedBar();
  if (!bar || !bar->IsVisible()) return;
  // The bar's size includes its borders, the client size does not: with cxBorder2 at 2, a client
  // 200 wide commits 204. LM_LENGTHY in the second call marks the length as a height.
  bar->CalcDynamicLayout(cx + 2 * secData.cxBorder2, LM_HORZ | LM_COMMIT);
  bar->CalcDynamicLayout(cy + 2 * secData.cyBorder2, LM_HORZ | LM_LENGTHY | LM_COMMIT);
}

BOOL SECBarHost::HideOnClose(CMDIChildWnd* pChild) {
  CControlBar* bar = (m_wndDockBar.m_dwStyle & kHandsOff) ? nullptr : GetHostedBar();
  CMDIFrameWnd* main = pChild->GetMDIFrame();
  // FALSE sends the caller on to its base class's OnClose. Otherwise activation moves to the next
  // child and this one is restored before its bar is hidden.
  if (!bar || !main) return FALSE;
  ::SendMessage(main->m_hWndMDIClient, WM_MDINEXT, 0, 0);
  ::SendMessage(main->m_hWndMDIClient, WM_MDIRESTORE, WPARAM(pChild->m_hWnd), 0);
  // The qualified call bypasses any override in the main frame's class. The bar is hidden at once,
  // and TRUE then keeps the caller from closing the window.
  main->CFrameWnd::ShowControlBar(bar, FALSE, FALSE);
  return TRUE;
}

void SECBarHost::RememberPosition(CWnd* pChild) {
  if (m_wndDockBar.m_dwStyle & kHandsOff) return;
  CControlBar* bar = GetHostedBar();
  if (!bar || !bar->m_pDockContext) return;
  CRect w;
  pChild->GetWindowRect(&w);
  // Kept in screen coordinates, the form in which FloatControlBarInMDIChild expects a given
  // position.
  bar->m_pDockContext->m_ptMRUFloatPos = w.TopLeft();
}

void SECBarHost::Shown(CMDIChildWnd* pChild, BOOL bShow) {
  CMDIFrameWnd* main = pChild->GetMDIFrame();
  if (!main) return;
  if (bShow) main->MDIActivate(pChild);
  // Posted rather than sent, so the window menu is rebuilt after the current show or hide has been
  // handled.
  if (main->m_hWndMDIClient) ::PostMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

SECBarHost* SECGetBarHost(CWnd* pChild) {
  // dynamic_cast turns null into null, so a failed creation can be passed straight in. A child of
  // any other class has no host.
  if (auto* c = dynamic_cast<SECControlBarMDIChildWnd*>(pChild)) return &c->m_host;
  if (auto* w = dynamic_cast<SECControlBarWorksheet*>(pChild)) return &w->m_host;
  return nullptr;
}

// ---- the plain MDI child ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECControlBarMDIChildWnd, SECMDIChildWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BOOL SECControlBarMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!SECMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  // Cleared after the base class has run, so an edge it adds goes too.
  cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
  return TRUE;
}

BOOL SECControlBarMDIChildWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  // The dock bar takes the place of a view. FALSE makes the creation of the whole frame fail.
  return m_host.CreateDockBar(this, GetMDIFrame());
}

void SECControlBarMDIChildWnd::RecalcLayout(BOOL bNotify) {
  if (m_bInRecalcLayout) return;
  SECMDIChildWnd::RecalcLayout(bNotify);
  m_host.NameAfterBar(this);
}

void SECControlBarMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  // Must come before the base class, whose OnSize lays the frame out and so needs the bar's new
  // size.
  m_host.CommitSize(nType, cx, cy);
  SECMDIChildWnd::OnSize(nType, cx, cy);
}

void SECControlBarMDIChildWnd::OnClose() {
  if (!m_host.HideOnClose(this)) SECMDIChildWnd::OnClose();
}

void SECControlBarMDIChildWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  m_host.RememberPosition(this);
  SECMDIChildWnd::OnWindowPosChanged(lpwndpos);
}

void SECControlBarMDIChildWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  SECMDIChildWnd::OnShowWindow(bShow, nStatus);
  SECBarHost::Shown(this, bShow);
}

// ---- the worksheet -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECControlBarWorksheet, SECWorksheetWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BOOL SECControlBarWorksheet::PreCreateWindow(CREATESTRUCT& cs) {
  if (!SECWorksheetWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
  return TRUE;
}

// No layout runs while the dock bar is made.
BOOL SECControlBarWorksheet::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  m_bInRecalcLayout = TRUE;
  const BOOL made = m_host.CreateDockBar(this, GetMDIFrame());
  // Reset on failure too, or RecalcLayout would keep returning at its first test.
  m_bInRecalcLayout = FALSE;
  return made;
}

void SECControlBarWorksheet::RecalcLayout(BOOL bNotify) {
  if (m_bInRecalcLayout) return;
  SECWorksheetWnd::RecalcLayout(bNotify);
  m_host.NameAfterBar(this);
}

void SECControlBarWorksheet::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CString text;
  // The base class may write a title of its own; the sheet has to keep the name taken from its
  // bar.
  GetWindowText(text);
  SECWorksheetWnd::OnUpdateFrameTitle(bAddToTitle);
  SetWindowText(text);
  if (m_hTabIcon) return;
  HICON icon = nullptr;
  // Looks for the first bar that has an icon, which need not be the one GetHostedBar returns.
  for (const CDockBar::Entry& e : m_host.m_wndDockBar.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd && (icon = HICON(e.pBar->SendMessage(WM_GETICON, ICON_BIG, 0)))) break;
  if (icon) {
    SendMessage(WM_SETICON, ICON_BIG, LPARAM(icon));
  } else {
    // The stock icon goes to the tab alone; the window's own icon is left unset.
    icon = ::LoadIcon(nullptr, IDI_WINLOGO);
  }
  if (SECWorkbookWnd* book = GetWorkbook()) book->SetTabIcon(this, icon, TRUE);
}

void SECControlBarWorksheet::OnSize(UINT nType, int cx, int cy) {
  m_host.CommitSize(nType, cx, cy);
  SECWorksheetWnd::OnSize(nType, cx, cy);
}

void SECControlBarWorksheet::OnClose() {
  if (!m_host.HideOnClose(this)) SECWorksheetWnd::OnClose();
}

void SECControlBarWorksheet::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  m_host.RememberPosition(this);
  SECWorksheetWnd::OnWindowPosChanged(lpwndpos);
}

void SECControlBarWorksheet::OnShowWindow(BOOL bShow, UINT nStatus) {
  SECWorksheetWnd::OnShowWindow(bShow, nStatus);
  SECBarHost::Shown(this, bShow);
}

// ---- the MDI frame's floating in the main window ---------------------------------------------------------

CFrameWnd* SECMDIFrameWnd::CreateFloatingMDIChild(DWORD, CControlBar*) {
  CRuntimeClass* cls = m_pFloatingMDIChildClass ? m_pFloatingMDIChildClass : RUNTIME_CLASS(SECControlBarMDIChildWnd);
  CObject* obj = cls->CreateObject();
  auto* child = dynamic_cast<CMDIChildWnd*>(obj);
  // A configured class that is no MDI child is an error: the object is freed and the exception
  // leaves this method.
  if (!child) {
    delete obj;
    AfxThrowResourceException();
  }
  // WS_VISIBLE is left out, so the child stays unseen until it has been filled, sized and placed.
  const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                      WS_MAXIMIZEBOX | FWS_ADDTOTITLE | FWS_SNAPTOBARS;
  if (!child->LoadFrame(kFloatingChildIcon, style, this, nullptr)) {
    if (!child->m_hWnd) delete child;
    return nullptr;
  }
  return child;
}

void SECMDIFrameWnd::FloatControlBarInMDIChild(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  if (!pBar || !pBar->m_hWnd || !m_hWndMDIClient) return;
  auto* s = dynamic_cast<SECControlBar*>(pBar);
  if (s) s->OnBarMDIFloat();
  CRect client;
  ::GetWindowRect(m_hWndMDIClient, &client);
  // A negative coordinate means no position was given, and the children cascade. Each axis wraps
  // by itself: in a client 800 wide, x = 760 is used, the next would be 780, which is past 770, so
  // it restarts at 30.
  if (x < 0 || y < 0) {
    x = m_ptNextFloat.x;
    y = m_ptNextFloat.y;
    m_ptNextFloat.x += 20;
    m_ptNextFloat.y += 23;
    if (m_ptNextFloat.x > client.Width() - 30) m_ptNextFloat.x = 30;
    if (m_ptNextFloat.y > client.Height() - 30) m_ptNextFloat.y = 30;
  } else {
    // A given position is in screen coordinates, while an MDI child is placed relative to the MDI
    // client.
    CPoint p(x, y);
    ::ScreenToClient(m_hWndMDIClient, &p);
    x = p.x;
    y = p.y;
  }
  x = std::clamp(x, 0, std::max(0, client.Width()));
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. At height
  // 600, y = 590 becomes 570; at height 20 it becomes 0.
  y = std::clamp(y, 0, std::max(0, client.Height() - 30));
  // alone in its child already: only moved
  CDockBar* dock = pBar->m_pDockBar;
  // Reusing the child also requires a side bit shared by the request and the dock bar. A bar
  // floating in a window that is no MDI child fails the cast and gets a new child below.
  if (dock && dock->m_bFloating && dock->GetDockedVisibleCount() == 1 && (dwStyle & dock->m_dwStyle & 0xF000))
    if (auto* child = dynamic_cast<CMDIChildWnd*>(dock->GetParent())) {
      child->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      child->RecalcLayout();
      child->UpdateWindow();
      return;
    }
  if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    dwStyle |= CBRS_SIZE_DYNAMIC;
    // 0xD000 covers left, right and bottom, so a dynamic bar asked for at a side lies
    // horizontally: 0x1000 (left) becomes 0x2000 (top).
    if (dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) dwStyle = (dwStyle & ~DWORD(0xD000)) | CBRS_ALIGN_TOP;
  }
  CFrameWnd* child = CreateFloatingMDIChild(dwStyle, pBar);
  SECBarHost* host = SECGetBarHost(child);
  // A child without a host cannot take the bar and is destroyed again.
  if (!child || !host) {
    if (child) child->DestroyWindow();
    return;
  }
  if (!::GetWindow(child->m_hWnd, GW_OWNER)) child->SetOwner(pBar);
  // Replaces just the side bits and keeps the rest of the style, kHandsOff included. It precedes
  // docking so that the bar meets the requested side.
  host->m_wndDockBar.m_dwStyle = (host->m_wndDockBar.m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | (dwStyle & CBRS_ALIGN_ANY);
  host->m_wndDockBar.DockControlBar(pBar, nullptr);
  // The bar has to be docked by now, because the child's size is measured from its contents.
  host->FitToBars(child);
  child->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // SW_SHOWNA does not activate by itself; the child's OnShowWindow does that through Shown.
  child->ShowWindow(SW_SHOWNA);
  child->UpdateWindow();
  if (HICON icon = HICON(pBar->SendMessage(WM_GETICON, ICON_BIG, 0)))
    child->SendMessage(WM_SETICON, ICON_BIG, LPARAM(icon));
  if (s) s->OnBarEndMDIFloat();
}
