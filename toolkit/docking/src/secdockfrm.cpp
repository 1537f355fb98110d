// SECDockableFrame: a document frame inside a control bar.
#include <toolkit/secdockfrm.h>

#include <toolkit/sbarframe.h>
#include <toolkit/scxfilter.h>
#include <toolkit/secaux.h>
#include <toolkit/secmdi.h>

#include <platform/mdi.h>

IMPLEMENT_DYNCREATE(SECDockableFrame, SECFrameWnd)

BEGIN_MESSAGE_MAP(SECDockableFrame, SECFrameWnd)
ON_WM_ACTIVATE()
ON_WM_MOUSEACTIVATE()
ON_WM_PARENTNOTIFY()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_DESTROY()
END_MESSAGE_MAP()

SECDockableFrame::SECDockableFrame()
    : m_hDockableMenu(nullptr),
      m_nWindow(0),
      m_bAddToTitle(FALSE),
      m_pMsgFilter(new SECMsgFilter(this, UINT(-1))),
      m_pDescriptors(new SECMsgFilter::DescriptorTable) {
  using namespace nsSysCommandEx;
  m_pDescriptors->Add(SEC_FILTER_SYSCOMMANDEX, -1, RUNTIME_CLASS(ScxMsgFilter), 0);
  m_pDescriptors->Add(SEC_FILTER_CAPTIONLIST, -1, RUNTIME_CLASS(SECCaptionControlListMsgFilter), 1);
  m_pDescriptors->Add(SEC_FILTER_STATEBUTTON, SEC_FILTER_CAPTIONLIST, RUNTIME_CLASS(ScxButtonMsgFilter), 0);
  m_pDescriptors->Add(SEC_FILTER_NCRDBLCLK, -1, RUNTIME_CLASS(ScxCaptionNCRDBLClkFilter), 0);
  m_pDescriptors->Add(SEC_FILTER_CONTEXTMENU, -1, RUNTIME_CLASS(ScxContextMenuFilter), 0);
}

SECDockableFrame::~SECDockableFrame() {
  // never leave the main frame pointing at a frame that is gone
  if (auto* main = dynamic_cast<SECMDIFrameWnd*>(AfxGetMainWnd()))
    if (main->m_pActiveDockableFrame == this) main->m_pActiveDockableFrame = nullptr;
  delete m_pMsgFilter;
  delete m_pDescriptors;
}

// The caption-button style word: bit 0 on; bits 1, 2 and 3 switch the state
// button, the right double-click toggle and the context menu off.
void SECDockableFrame::SetCaptionButtonStyle(int nFlags) {
  SECApplyCaptionButtonStyle(m_pMsgFilter, *m_pDescriptors, nFlags);
}

CControlBar* SECDockableFrame::GetParentBar() const { return dynamic_cast<CControlBar*>(GetParent()); }

BOOL SECDockableFrame::IsFloating() const {
  CControlBar* bar = GetParentBar();
  return bar && bar->IsFloating();
}

SECMDIFrameWnd* SECDockableFrame::GetMainMDIFrame() const {
  if (auto* f = dynamic_cast<SECMDIFrameWnd*>(SECParentFrameOf(this))) return f;
  return dynamic_cast<SECMDIFrameWnd*>(AfxGetMainWnd());
}

int SECDockableFrame::FilterCurrent(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  return m_pMsgFilter ? m_pMsgFilter->FilterMessage(message, wParam, lParam, &result) : 0;
}

BOOL SECDockableFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!SECFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.style &= ~DWORD(FWS_PREFIXTITLE);
  if (SECIsFlatLook()) cs.dwExStyle |= WS_EX_TOOLWINDOW;  // the flat look's small caption
  return TRUE;
}

BOOL SECDockableFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (pContext)
    if (auto* t = dynamic_cast<SECMultiDocTemplate*>(pContext->m_pNewDocTemplate)) {
      m_hDockableMenu = t->m_hMenuDockable;
      if (t->m_hAccelDockable) m_hAccelTable = t->m_hAccelDockable;
    }
  m_bAddToTitle = (dwDefaultStyle & FWS_ADDTOTITLE) != 0;
  return SECFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// The bar that hosts the frame goes with it.  The frame goes first: a bar
// that was the last of a floating frame takes that frame down from inside
// its own destruction, and the frame would miss its WM_DESTROY.
BOOL SECDockableFrame::DestroyWindow() {
  if (!m_hWnd) return SECFrameWnd::DestroyWindow();
  const HWND parent = ::GetParent(m_hWnd);
  const BOOL done = SECFrameWnd::DestroyWindow();  // this object may be gone now
  if (parent && ::IsWindow(parent)) {
    if (CWnd* bar = CWnd::FromHandlePermanent(parent)) bar->DestroyWindow();
    else ::DestroyWindow(parent);
  }
  return done;
}

void SECDockableFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (SECMDIFrameWnd* main = GetMainMDIFrame()) main->OnUpdateFrameTitle(bAddToTitle);
  CDocument* doc = GetActiveDocument();
  if (!m_bAddToTitle || !bAddToTitle || !doc) return;
  CString text = doc->GetTitle();
  if (m_nWindow > 0) {
    CString n;
    n.Format(":%d", m_nWindow);
    text += n;
  }
  CString now;
  GetWindowText(now);
  if (now != text) SetWindowText(text);
  // the bar carries the same name (its caption and the saved layout)
  if (CControlBar* bar = GetParentBar()) {
    CString barText;
    bar->GetWindowText(barText);
    if (barText != text) bar->SetWindowText(text);
  }
}

void SECDockableFrame::UpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !main->m_hWndMDIClient) return;
  HMENU menu = hMenuAlt;
  // an active document with a menu of its own shows it in place of the frame's
  if (!menu && bActivate) {
    CDocument* doc = GetActiveDocument();
    menu = doc ? doc->GetDefaultMenu() : nullptr;
  }
  if (!menu) menu = m_hDockableMenu;
  if (!menu) {
    ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    return;
  }
  if (!bActivate) {
    if (pActivateWnd && pActivateWnd != this) ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    else ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, WPARAM(main->m_hMenuDefault), 0);
    return;
  }
  ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, WPARAM(menu), LPARAM(main->GetWindowMenuPopup(menu)));
}

// Keys: the frame's table, aimed at the main window (which routes the
// command to the active docked frame first).
BOOL SECDockableFrame::IsInCustomizeMode() const {
  if (SECFrameWnd::IsInCustomizeMode()) return TRUE;
  SECMDIFrameWnd* main = GetMainMDIFrame();
  return main && main->IsInCustomizeMode();
}

BOOL SECDockableFrame::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE && IsInCustomizeMode()) return TRUE;
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable) {
    CWnd* target = AfxGetMainWnd();
    if (target && ::TranslateAccelerator(target->m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  }
  return FALSE;
}

LRESULT SECDockableFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == nsSysCommandEx::GetSysCommandExMessage())
    return SECFilterResult(m_pMsgFilter, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The caption's right button and the tracking button's mouse messages: the
// filters first, the default only for what they leave; the caption's
// painting messages reach the filters after the default.
LRESULT SECDockableFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return SECFilteredWindowProc(m_pMsgFilter, message, wParam, lParam,
                               {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE},
                               {WM_NCACTIVATE, WM_NCPAINT, WM_SETTEXT},
                               [this](UINT m, WPARAM w, LPARAM l) { return SECFrameWnd::WindowProc(m, w, l); });
}

void SECDockableFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  SECFrameWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE)
    if (SECMDIFrameWnd* main = GetMainMDIFrame()) main->ActivateDockableFrame(this, FALSE);
}

int SECDockableFrame::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int answer = SECFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (SECMDIFrameWnd* main = GetMainMDIFrame()) main->ActivateDockableFrame(this, FALSE);
  return answer;
}

void SECDockableFrame::OnParentNotify(UINT message, LPARAM lParam) {
  SECFrameWnd::OnParentNotify(message, lParam);
  if (LOWORD(message) == WM_LBUTTONDOWN || LOWORD(message) == WM_RBUTTONDOWN)
    if (SECMDIFrameWnd* main = GetMainMDIFrame()) main->ActivateDockableFrame(this, FALSE);
}

void SECDockableFrame::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (SECMDIFrameWnd* main = GetMainMDIFrame()) main->ActivateDockableFrame(this, FALSE);
  if (FilterCurrent(WM_NCLBUTTONDOWN, nHitTest, MAKELPARAM(point.x, point.y)) & SEC_FILTER_HANDLED) return;
  CControlBar* bar = GetParentBar();
  if (bar && IsFloating()) {
    if (nHitTest != HTCLOSE) {
      // The frame's border is the floating window's sizing border (the
      // floating window has none of its own): a press on it sizes, any
      // other press drags.
      const UINT hit = nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT ? nHitTest : UINT(HTCAPTION);
      if (CFrameWnd* floating = SECParentFrameOf(bar))
        floating->SendMessage(WM_NCLBUTTONDOWN, hit, MAKELPARAM(point.x, point.y));
      return;
    }
  } else if (bar && bar->m_pDockContext &&
             (nHitTest == HTCAPTION || (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) || nHitTest == HTBORDER)) {
    // The drag took the press and its release: a default move or size
    // loop would now wait for another release, holding the capture and
    // keeping the main frame from its delayed layout.
    bar->m_pDockContext->StartDrag(point);
    return;
  }
  Default();
}

void SECDockableFrame::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  CControlBar* bar = GetParentBar();
  if (nHitTest != HTCAPTION || !bar) {
    Default();
    return;
  }
  if (IsFloating()) {
    if (CFrameWnd* floating = SECParentFrameOf(bar))
      floating->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
  } else {
    // the bar's double click with no point toggles it between docked and floating
    bar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(-1, -1));
  }
}

void SECDockableFrame::OnDestroy() {
  SECMDIFrameWnd* main = GetMainMDIFrame();
  if (main && main->m_pActiveDockableFrame == this &&
      (SECAnyOtherMDIChildVisible(this) || !SECActivateOtherDockableFrame(this)))
    main->ActivateDockableFrame(nullptr, FALSE);
  SECFrameWnd::OnDestroy();
}

// ---- helpers the frames share --------------------------------------------------------------------------

void SECApplyCaptionButtonStyle(SECMsgFilter* pRoot, const SECMsgFilter::DescriptorTable& table, int nFlags) {
  if (!pRoot) return;
  const BOOL on = (nFlags & SEC_CAPSTYLE_ON) != 0;
  const BOOL flags[5] = {on, on && !(nFlags & SEC_CAPSTYLE_NOSTATEBUTTON), on && !(nFlags & SEC_CAPSTYLE_NOSTATEBUTTON),
                         on && !(nFlags & SEC_CAPSTYLE_NODBLCLKTOGGLE), on && !(nFlags & SEC_CAPSTYLE_NOCONTEXTMENU)};
  BOOL all[8] = {};
  for (int i = 0; i < table.GetSize() && i < 8; ++i) all[i] = i < 5 ? flags[i] : on;
  pRoot->ApplyDescriptors(table, all);
  if (auto* list =
          dynamic_cast<SECCaptionControlListMsgFilter*>(pRoot->FindFilter(SEC_FILTER_CAPTIONLIST, nullptr, -1)))
    list->ApplyAllDescriptors(list->m_descriptors, FALSE);
}

BOOL SECAnyOtherMDIChildVisible(CWnd* pExclude) {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !main->m_hWndMDIClient) return FALSE;
  for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (pExclude && h == pExclude->m_hWnd) continue;
    if (::IsWindowVisible(h) && ::GetWindow(h, GW_OWNER) == nullptr) return TRUE;
  }
  return FALSE;
}

BOOL SECIsWindowChainVisible(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd) return FALSE;
  for (HWND h = pWnd->m_hWnd; h; h = (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    auto* bar = dynamic_cast<SECControlBar*>(CWnd::FromHandlePermanent(h));
    if (bar ? !bar->IsVisible() : !(::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

// The main frame's active docked frame first, when it is another visible
// one; else the first other visible docked frame of the application's
// documents, in the order of templates, documents and views.
BOOL SECActivateOtherDockableFrame(CWnd* pExclude) {
  auto* main = dynamic_cast<SECMDIFrameWnd*>(AfxGetMainWnd());
  if (!main) return FALSE;
  if (SECDockableFrame* active = main->m_pActiveDockableFrame;
      active && active != pExclude && SECIsWindowChainVisible(active)) {
    main->ActivateDockableFrame(active, TRUE);
    return TRUE;
  }
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
    CDocTemplate* tpl = app->GetNextDocTemplate(tp);
    for (POSITION dp = tpl ? tpl->GetFirstDocPosition() : nullptr; dp;) {
      CDocument* doc = tpl->GetNextDoc(dp);
      for (POSITION vp = doc ? doc->GetFirstViewPosition() : nullptr; vp;) {
        CView* view = doc->GetNextView(vp);
        auto* frame = view ? dynamic_cast<SECDockableFrame*>(view->GetParentFrame()) : nullptr;
        if (!frame || frame == pExclude || !SECIsWindowChainVisible(frame)) continue;
        main->ActivateDockableFrame(frame, FALSE);
        return TRUE;
      }
    }
  }
  return FALSE;
}
