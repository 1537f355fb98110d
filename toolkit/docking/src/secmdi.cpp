// SECMDIFrameWnd and SECMDIChildWnd: the docking-aware MDI frame.
#include <toolkit/secmdi.h>

#include <toolkit/sautohide.h>
#include <toolkit/secaux.h>
#include <toolkit/scxfilter.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/sfloatmdi.h>

#include <platform/paint.h>

// Implements an MDI main frame and its child windows where a docked document frame can hold the
// activation in place of an MDI child. m_pActiveDockableFrame names that holder: while it is set,
// commands, help, menu and title turn to it first, and an MDI child's caption is kept inactive. A
// child therefore has to release the docked frame before it takes the activation itself. Both
// window classes own a message filter, described by a descriptor list, that works around the
// framework's own window procedure. Docking requests are largely passed on to shared sec_docking
// functions, with this frame choosing sides, rows and layout modes.
IMPLEMENT_DYNCREATE(SECMDIFrameWnd, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(SECMDIChildWnd, CMDIChildWnd)

static const UINT s_wmSecGetMenu = ::RegisterWindowMessage("WM_SECGETMENU");

BEGIN_MESSAGE_MAP(SECMDIFrameWnd, CMDIFrameWnd)
ON_MESSAGE(WM_SEC_EXTENDCONTEXTMENU, OnExtendContextMenu)
ON_REGISTERED_MESSAGE(s_wmSecGetMenu, OnSecGetMenu)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
// the workspace commands are taken and ignored
SEC_ON_WORKSPACE_COMMANDS()
ON_WM_SYSCOLORCHANGE()
ON_WM_ENTERIDLE()
ON_WM_ENABLE()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_ACTIVATEAPP()
ON_WM_NCACTIVATE()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

SECMDIFrameWnd::SECMDIFrameWnd()
    : m_nDockSequenceIndex(0),
      m_ptNextFloat(30, 30),
      m_rectLastClientArea(0, 0, 0, 0),
      m_pControlBarManager(nullptr),
      m_pActiveDockableFrame(nullptr),
      m_pMsgFilter(new SECMsgFilter(this, UINT(-1))) {
  using namespace nsSysCommandEx;
  // The descriptors must be listed before EnableMaxChildCaptionButtons applies them further down.
  // The button entry names the caption list's id as its second argument, the others pass -1.
  m_descriptors.Add(SEC_FILTER_SYSCOMMANDEX, -1, RUNTIME_CLASS(ScxMsgFilter), 0);
  m_descriptors.Add(SEC_FILTER_CAPTIONLIST, -1, RUNTIME_CLASS(SECCapConLstMDIMaxChildMsgFilter), 0);
  m_descriptors.Add(SEC_FILTER_MAXCHILDBUTTON, SEC_FILTER_CAPTIONLIST, RUNTIME_CLASS(ScxButtonMDIMaxChildMsgFilter), 0);
  m_descriptors.Add(SEC_FILTER_MAXCHILDNCRDBLCLK, -1, RUNTIME_CLASS(ScxNCRDBLClkMDIMaxChildMsgFilter), 0);
  // the maximized child's buttons are there when a toolkit template is registered
  BOOL anyToolkitTemplate = FALSE;
  // Templates are looked at once, here. One registered after the frame is constructed changes
  // nothing unless EnableMaxChildCaptionButtons is called again.
  if (CWinApp* app = AfxGetApp()) {
    POSITION pos = app->GetFirstDocTemplatePosition();
    while (pos && !anyToolkitTemplate)
      anyToolkitTemplate = app->GetNextDocTemplate(pos)->IsKindOf(RUNTIME_CLASS(SECMultiDocTemplate));
  }
  EnableMaxChildCaptionButtons(anyToolkitTemplate);
  // Six passes: 0 when i is a multiple of 3, bottom, 0 when i is even, left, 0 when i is even, right.
  for (int i = 0; i < 6; ++i) {
    // A zero is no side but a mark, read by GetNextDockPosition, that the following side opens a
    // new row. Pass 0 adds 0, bottom, 0, left, 0, right; pass 1 adds just bottom, left, right; all
    // six passes give 26 entries.
    if (i % 3 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_BOTTOM);
    if (i % 2 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_LEFT);
    if (i % 2 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_RIGHT);
  }
}

// The menus in m_mapMenus belong to the frame and are destroyed with it, so a handle got from that
// map must not be used afterwards.
SECMDIFrameWnd::~SECMDIFrameWnd() {
  delete m_pCommandTarget;
  for (auto& [id, menu] : m_mapMenus)
    if (menu) ::DestroyMenu(menu);
  delete m_pMsgFilter;
}

SECDockBar* SECMDIFrameWnd::CreateDockBar() { return new SECDockBar(FALSE, FALSE); }

// Dock bars of the enabled sides, each with its auto-hide strip docked at
// the side's outer edge and hidden while it is empty.
void SECMDIFrameWnd::EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption) {
  static const struct {
    DWORD align;
    UINT id;
    // The index into m_pAutoHideStrips, which is not the table's order: left is 0, top 1, bottom
    // 2, right 3.
    int strip;
  } sides[] = {{CBRS_ALIGN_TOP, SEC_IDW_DOCKBAR_TOP, 1},
               {CBRS_ALIGN_BOTTOM, SEC_IDW_DOCKBAR_BOTTOM, 2},
               {CBRS_ALIGN_LEFT, SEC_IDW_DOCKBAR_LEFT, 0},
               {CBRS_ALIGN_RIGHT, SEC_IDW_DOCKBAR_RIGHT, 3}};
  // A class set before docking is enabled is kept; this is just the default.
  if (!m_pFloatingMDIChildClass) m_pFloatingMDIChildClass = RUNTIME_CLASS(SECControlBarMDIChildWnd);
  for (const auto& side : sides) {
    // A side that already has its dock bar is skipped, so a second call adds the missing sides
    // without a second strip on the old ones.
    if (!(dwDockStyle & side.align) || GetControlBar(side.id)) continue;
    sec_docking::EnableDocking(this, side.align, dwDockBarOption);
    auto* strip = new SECAutoHideBar;
    strip->m_bAutoDelete = TRUE;
    if (!strip->CreateStrip(this, side.align | CBRS_SIZE_FIXED)) {
      delete strip;
      continue;
    }
    m_pAutoHideStrips[side.strip] = strip;
    strip->EnableDocking(side.align);
    DockControlBarEx(strip, side.id, 0, 0, 1.0f, 150);
    ShowControlBar(strip, FALSE, FALSE);
  }
  // a menu bar made before the frame docked docks now, as it would have then
  sec_docking::DockMenuBar(this, GetMenuBar());
}

// The side decides the layout mode: horizontal at top and bottom, vertical at left and right. Any
// other id gets the horizontal mode with LM_MRUWIDTH instead of LM_HORZDOCK.
void SECMDIFrameWnd::DockControlBarEx(CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID,
                                      const SECDockSize& size) {
  DWORD mode;
  if (nDockBarID == SEC_IDW_DOCKBAR_TOP || nDockBarID == SEC_IDW_DOCKBAR_BOTTOM)
    mode = LM_HORZ | LM_HORZDOCK | LM_LENGTHY;
  else if (nDockBarID == SEC_IDW_DOCKBAR_LEFT || nDockBarID == SEC_IDW_DOCKBAR_RIGHT) mode = LM_VERTDOCK;
  else mode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY;
  sec_docking::DockControlBarEx(this, pBar, pos, nDockBarID, size, mode, false);
}

void SECMDIFrameWnd::DockControlBarEx(CControlBar* pBar, UINT nDockBarID, int nCol, int nRow, float fPctWidth,
                                      int nHeight) {
  // The arguments come as column, then row, while SECDockPos takes the row first, hence the
  // swapped order.
  DockControlBarEx(pBar, SECDockPos{nRow, nCol, 0}, nDockBarID, SECDockSize{fPctWidth, nHeight});
}

void SECMDIFrameWnd::FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  // The final flag is all that separates this from FloatControlBarAt, which passes false.
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, true);
}

void SECMDIFrameWnd::FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, false);
}

void SECMDIFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::DockControlBar(this, pBar, pDockBar, lpRect);
}

void SECMDIFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  sec_docking::DockControlBar(this, pBar, sec_docking::DockBarByID(this, nDockBarID), lpRect);
}

void SECMDIFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::ReDockControlBar(this, pBar, pDockBar, lpRect);
}

void SECMDIFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  sec_docking::ShowControlBar(this, pBar, bShow, bDelay);
}

void SECMDIFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
  // Saving is const for callers, but the shared function takes a non-const frame, so the const is
  // cast away here.
  SECSaveBarState(const_cast<SECMDIFrameWnd*>(this), lpszProfileName, m_pControlBarManager);
}

void SECMDIFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
  SECLoadBarState(this, lpszProfileName, m_pControlBarManager, &m_listCreatedBars);
}

// Walks m_dockSequence in a circle from where the last call stopped, skipping zeros, and moves the
// index past the side it chose. With the constructor's list the first call passes the zero at 0,
// picks bottom at 1 as a new row and leaves the index at 2; the second picks left at 3. The fourth
// picks bottom at 6, whose predecessor is right, so it asks for no new row.
void SECMDIFrameWnd::GetNextDockPosition(UINT& nDockBarID, SECDockPos& pos, SECDockSize& size) {
  size = SECDockSize{1.0f, 150};
  pos = SECDockPos{0, 1, SEC_DOCKPOS_COL_FROM_END};
  const int n = int(m_dockSequence.size());
  for (int k = 0; k < n; ++k) {
    const int i = (m_nDockSequenceIndex + k) % n;
    const UINT id = m_dockSequence[size_t(i)];
    if (id == 0) continue;
    nDockBarID = id;
    // For top and left the row is counted from the end, so row 0 means the last existing row.
    if (id == SEC_IDW_DOCKBAR_TOP || id == SEC_IDW_DOCKBAR_LEFT) pos.nFlags |= SEC_DOCKPOS_ROW_FROM_END;
    // Adding n before the remainder keeps the index from going negative: for i = 0 this reads the
    // last entry, n - 1.
    const UINT before = m_dockSequence[size_t((i + n - 1) % n)];
    if (n > 1 && before == 0) {
      if (pos.nFlags & SEC_DOCKPOS_ROW_FROM_END) pos.nRow = 1;
      pos.nFlags |= SEC_DOCKPOS_NEW_ROW;
    }
    m_nDockSequenceIndex = (i + 1) % n;
    return;
  }
  // Reached when the sequence is empty or holds nothing but zeros. With n = 0 the loop body never
  // runs, so there is no remainder by zero.
  nDockBarID = SEC_IDW_DOCKBAR_BOTTOM;
  pos = SECDockPos{0, 0, SEC_DOCKPOS_NEW_ROW};
}

void SECMDIFrameWnd::RecalcLayout(BOOL bNotify) {
  CRect clientBefore(0, 0, 0, 0);
  // Taken before the base lays out, to compare with the rectangle afterwards. A layout that leaves
  // the client where it was then costs no repaint of all its children.
  if (m_hWndMDIClient) ::GetWindowRect(m_hWndMDIClient, &clientBefore);
  CMDIFrameWnd::RecalcLayout(bNotify);
  // a client that moved or changed size shows its children again
  CRect clientAfter(0, 0, 0, 0);
  if (m_hWndMDIClient) ::GetWindowRect(m_hWndMDIClient, &clientAfter);
  if (clientAfter != clientBefore && m_hWndMDIClient)
    ::RedrawWindow(m_hWndMDIClient, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  sec_docking::RedrawAfterLayout(this, m_rectLastClientArea);
}

// A bar's context menu gets the frame's items: floating in the main window
// for bars that allow it.
LRESULT SECMDIFrameWnd::OnExtendContextMenu(WPARAM wParam, LPARAM lParam) {
  auto* bar = reinterpret_cast<CWnd*>(wParam);
  auto* menu = reinterpret_cast<CMenu*>(lParam);
  // The bar arrives as a bare pointer in wParam; it is used further only if its window handle maps
  // back to this same object.
  if (!bar || !menu || CWnd::FromHandlePermanent(bar->m_hWnd) != bar) return 0;
  auto* sec = dynamic_cast<SECControlBar*>(bar);
  if (!sec) return 0;
  const BOOL inMain = sec->IsFloatingInMainWindow();
  // Docking cannot be chosen while the bar floats inside the main window; the item added below is
  // then shown checked.
  if (inMain) menu->EnableMenuItem(ID_SEC_ALLOWDOCKING, MF_BYCOMMAND | MF_GRAYED);
  if (sec->GetExBarStyle() & CBRS_EX_ALLOW_MDI_FLOAT) {
    CString text;
    if (!text.LoadString(ID_SEC_MDIFLOAT)) text = "Float In Main Window";
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING | (inMain ? MF_CHECKED : MF_UNCHECKED), ID_SEC_MDIFLOAT, text);
  }
  return 0;
}

void SECMDIFrameWnd::EnableMaxChildCaptionButtons(BOOL bOn) {
  // bOn drives only the first of the four flags; the other three entries are requested on whatever
  // the caller passes.
  const BOOL flags[4] = {bOn, TRUE, TRUE, TRUE};
  m_pMsgFilter->ApplyDescriptors(m_descriptors, flags);
  // The caption list carries descriptors of its own, so they are applied in a second step. It can
  // only follow the first, which may be what creates the list filter; if none is found the step is
  // skipped.
  if (auto* list =
          dynamic_cast<SECCaptionControlListMsgFilter*>(m_pMsgFilter->FindFilter(SEC_FILTER_CAPTIONLIST, nullptr, -1)))
    list->ApplyAllDescriptors(list->m_descriptors, FALSE);
}

// ---- docked document frames in the activation --------------------------------------------------

namespace {
// True when the focus is on the window or on any descendant. GetFocus knows just the calling
// thread's windows, so focus in another thread counts as no focus.
bool HasFocusWithin(CWnd* pWnd) {
  HWND focus = ::GetFocus();
  return pWnd && pWnd->m_hWnd && focus && (focus == pWnd->m_hWnd || ::IsChild(pWnd->m_hWnd, focus));
}
}  // namespace

void SECMDIFrameWnd::ActivateDockableFrame(SECDockableFrame* pFrame, BOOL bForce) {
  // Passing null gives the activation back to the MDI client, which is why the flag is TRUE just
  // then. Activating the frame that already holds it does nothing unless bForce is set.
  if (pFrame != m_pActiveDockableFrame) DeactivateDockableFrame(pFrame == nullptr);
  else if (!bForce) return;
  if (pFrame) {
    pFrame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    // Set before the MDI client is told, so that children reacting to those messages already see a
    // docked holder and SECMDIChildWnd::WindowProc keeps their captions inactive.
    m_pActiveDockableFrame = pFrame;
    if (m_hWndMDIClient) {
      ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
      ::SendMessage(m_hWndMDIClient, WM_NCACTIVATE, 0, 0);
    }
  }
  // With a null pFrame the holder has been cleared by now, so GetActiveFrame falls through to the
  // MDI child or the main frame.
  CFrameWnd* active = pFrame ? static_cast<CFrameWnd*>(pFrame) : GetActiveFrame();
  CView* view = active ? active->GetActiveView() : nullptr;
  // A view that already contains the focus is left alone; activating it again could pull the focus
  // out of one of its controls.
  if (view && !HasFocusWithin(view)) view->OnActivateView(TRUE, view, view);
  OnUpdateFrameTitle(TRUE);
  if (HasMenuBar()) {
    SECDocTemplateUtils utils(TRUE);
    const UINT id = utils.GetFrameResourceID(active);
    // An id of 0 is turned into UINT(-1), the value that makes the menu bar show the frame's own
    // menu.
    SetMenuBarMenu(id != 0 ? id : UINT(-1));
    return;
  }
  OnUpdateFrameMenu(nullptr);
  DrawMenuBar();
}

void SECMDIFrameWnd::DeactivateDockableFrame(BOOL bActivateMDIClient) {
  SECDockableFrame* frame = m_pActiveDockableFrame;
  if (!frame) return;
  // The view is told while its frame still counts as active, and the holder is cleared before the
  // caption message. Code run by that message thus no longer finds this frame as the active one.
  if (CView* view = frame->GetActiveView()) view->OnActivateView(FALSE, view, view);
  m_pActiveDockableFrame = nullptr;
  if (frame->m_hWnd) frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
  ::SetFocus(nullptr);
  // Callers that are about to activate an MDI child pass FALSE, since the child then does this
  // part itself.
  if (bActivateMDIClient && m_hWndMDIClient) {
    ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
    ::SendMessage(m_hWndMDIClient, WM_NCACTIVATE, TRUE, 0);
  }
}

// Looks at the bar's direct children only and returns the first document frame in their z-order,
// or null for a bar without a window.
SECDockableFrame* SECMDIFrameWnd::GetDockableFrameInBar(CControlBar* pBar) const {
  if (!pBar || !pBar->m_hWnd) return nullptr;
  for (HWND h = ::GetWindow(pBar->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (auto* f = dynamic_cast<SECDockableFrame*>(CWnd::FromHandlePermanent(h))) return f;
  return nullptr;
}

CFrameWnd* SECMDIFrameWnd::GetActiveFrame() {
  if (m_pActiveDockableFrame) return m_pActiveDockableFrame;
  return CMDIFrameWnd::GetActiveFrame();
}

BOOL SECMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A docked holder replaces the active MDI child in command routing; it is not asked in addition
  // to it.
  CFrameWnd* first = m_pActiveDockableFrame ? static_cast<CFrameWnd*>(m_pActiveDockableFrame) : MDIGetActive();
  if (first && first->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Calls CFrameWnd, not CMDIFrameWnd, on purpose: the MDI version would offer the command to the
  // active child again, even when a docked frame was asked in its place.
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL SECMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // the active docked frame sees the command before the frame
  if (m_pActiveDockableFrame && m_pActiveDockableFrame->m_hWnd &&
      m_pActiveDockableFrame->SendMessage(WM_COMMAND, wParam, lParam))
    return TRUE;
  if (CMDIFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  // an unhandled system command from a menu goes to the default procedure
  if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
    // Reached for ids whose top four bits are all set, such as SC_CLOSE, 0xF060. A zero lParam
    // means a menu or accelerator, so notifications from a control are not taken for system
    // commands.
    DefWindowProc(WM_SYSCOMMAND, LOWORD(wParam), 0);
    return TRUE;
  }
  return FALSE;
}

void SECMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (HasMenuBar()) {  // the bar shows the active document frame's menu
    CFrameWnd* active = GetActiveFrame();
    // Without any child GetActiveFrame returns the main frame itself, and UINT(-1) then brings
    // back the frame's own menu.
    SetMenuBarMenu(active != nullptr && active != this ? active->m_nIDHelp : UINT(-1));
    return;
  }
  if (m_pActiveDockableFrame) {
    m_pActiveDockableFrame->UpdateFrameMenu(TRUE, m_pActiveDockableFrame, hMenuAlt);
    return;
  }
  CMDIFrameWnd::OnUpdateFrameMenu(hMenuAlt);
}

BOOL SECMDIFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                            CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  // Noted before the base creates the window, because OnUpdateFrameTitle reads it and can be
  // called during creation.
  m_bAddToTitle = (dwStyle & FWS_ADDTOTITLE) != 0;
  return CMDIFrameWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, lpszMenuName, dwExStyle,
                              pContext);
}

// A frame made with FWS_ADDTOTITLE is named by its active frame (a docked
// document frame that holds the activation, else the active MDI child): by
// its document's title, or by its own caption when it is maximized (its
// caption is then the frame's) or has no document.
void SECMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd || !m_bAddToTitle) return;
  CFrameWnd* active = GetActiveFrame();
  const bool other = active && active != this;
  CDocument* doc = GetActiveDocument();
  if (!doc && active) doc = active->GetActiveDocument();
  CString part;
  // The part goes in front of the frame's title: a document "Plan" in a frame titled "App" gives
  // "Plan - App". If either is empty the other stands alone, without the dash.
  if (bAddToTitle && doc && !(other && active->IsZoomed())) part = doc->GetTitle();
  else if (other) active->GetWindowText(part);
  const CString title =
      part.IsEmpty() || m_strTitle.IsEmpty() ? (part.IsEmpty() ? m_strTitle : part) : part + " - " + m_strTitle;
  CString now;
  GetWindowText(now);
  // Setting an unchanged title would send WM_SETTEXT, and with it a repaint of the caption, on
  // every resize.
  if (now != title) SetWindowText(title);  // (a child's every resize asks again)
}

LRESULT SECMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message gets here when no message-map entry has taken it; the filters then supply the
  // answer instead of the system's default procedure.
  if (message == nsSysCommandEx::GetSysCommandExMessage())
    return SECFilterResult(m_pMsgFilter, message, wParam, lParam);
  return CMDIFrameWnd::DefWindowProc(message, wParam, lParam);
}

// The frame's filters see the caption's mouse messages first and paint after the default.
LRESULT SECMDIFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  if (m_menuPlugIn.Before(message, wParam, lParam, &answer)) return answer;
  answer = FrameWindowProc(message, wParam, lParam);
  // Must come before the HasMenuBar test below, because on WM_CREATE this call is what makes the
  // menu bar.
  m_menuPlugIn.After(this, message, answer);
  // with a menu bar the maximized child's buttons are the bar's, not the caption's
  if (message == WM_CREATE && HasMenuBar())
    if (const SECMsgFilter::Descriptor* d = m_descriptors.Find(SEC_FILTER_CAPTIONLIST))
      m_pMsgFilter->ApplyDescriptor(*d, FALSE);
  return answer;
}

LRESULT SECMDIFrameWnd::FrameWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The same check stands in PreTranslateMessage, but that one sees only messages taken from the
  // queue; a close command that is sent directly is stopped here.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE && IsInCustomizeMode()) return 0;
  // With the custom caption these three messages do not go through SECFilteredWindowProc, and
  // PaintCaption draws over the system's caption once the base is done.
  if (m_bCustomCaption && (message == WM_NCPAINT || message == WM_NCACTIVATE || message == WM_SETTEXT)) {
    if (message == WM_NCACTIVATE) m_bCaptionActive = wParam != 0;
    const LRESULT answer = CMDIFrameWnd::WindowProc(message, wParam, lParam);
    PaintCaption();
    return answer;
  }
  // WM_NCACTIVATE is absent from the second list, unlike in the child's, because OnNcActivate
  // hands it to the filter itself.
  return SECFilteredWindowProc(m_pMsgFilter, message, wParam, lParam,
                               {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCRBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE},
                               {WM_NCPAINT, WM_SETTEXT},
                               [this](UINT m, WPARAM w, LPARAM l) { return CMDIFrameWnd::WindowProc(m, w, l); });
}

BOOL SECMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE && IsInCustomizeMode()) return TRUE;
  if (m_menuPlugIn.PreTranslate(pMsg)) return TRUE;
  return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

void SECMDIFrameWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  // These are posted rather than sent, so they are handled after the base has finished with the
  // activation. The MDI client stays inactive while the docked frame's caption follows bActive.
  if (m_pActiveDockableFrame && m_hWndMDIClient) {
    ::PostMessage(m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
    ::PostMessage(m_hWndMDIClient, WM_NCACTIVATE, 0, 0);
    ::PostMessage(m_pActiveDockableFrame->m_hWnd, WM_NCACTIVATE, bActive, 0);
  }
  CMDIFrameWnd::OnActivateApp(bActive, dwThreadID);
}

// The main caption stays active while a docked document frame has the focus;
// while the toolbars are customized it follows the activation as it is.
BOOL SECMDIFrameWnd::OnNcActivate(BOOL bActive) {
  if (IsInCustomizeMode()) m_nFlags &= ~WF_STAYACTIVE;
  if (m_pActiveDockableFrame) {
    // The caption is kept active if the foreground window is this frame or is owned by it at the
    // root, as a floating window would be. With another application in front bActive stays as it
    // came.
    HWND fg = ::GetForegroundWindow();
    if (fg && (fg == m_hWnd || ::GetAncestor(fg, GA_ROOTOWNER) == m_hWnd)) bActive = TRUE;
  }
  const BOOL answer = CMDIFrameWnd::OnNcActivate(bActive);
  LRESULT result = 0;
  // The filter gets bActive as adjusted above and its result is ignored; the base's answer is what
  // the system receives.
  m_pMsgFilter->FilterMessage(WM_NCACTIVATE, bActive, 0, &result);
  return answer;
}

LRESULT SECMDIFrameWnd::OnNcHitTest(CPoint point) {
  // With HTERROR the mouse finds no caption, border or button on the frame, so it cannot be moved,
  // sized or closed that way during customizing.
  if (IsInCustomizeMode()) return HTERROR;
  return CMDIFrameWnd::OnNcHitTest(point);
}

// ---- the MDI child -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECMDIChildWnd, CMDIChildWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_PARENTNOTIFY()
ON_WM_CHILDACTIVATE()
ON_WM_MDIACTIVATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

SECMDIChildWnd::SECMDIChildWnd() : m_hMenuAlt(nullptr), m_pMsgFilter(new SECMsgFilter(this, UINT(-1))) {
  using namespace nsSysCommandEx;
  // The constructor only lists the descriptors; unlike the main frame's it applies none.
  // SetCaptionButtonStyle works on this same list later.
  m_descriptors.Add(SEC_FILTER_SYSCOMMANDEX, -1, RUNTIME_CLASS(ScxMsgFilter), 0);
  m_descriptors.Add(SEC_FILTER_CAPTIONLIST, -1, RUNTIME_CLASS(SECCaptionControlListMsgFilter), 1);
  m_descriptors.Add(SEC_FILTER_STATEBUTTON, SEC_FILTER_CAPTIONLIST, RUNTIME_CLASS(ScxButtonMDIChildMsgFilter), 0);
  m_descriptors.Add(SEC_FILTER_NCRDBLCLK, -1, RUNTIME_CLASS(ScxCaptionNCRDBLClkFilter), 0);
  m_descriptors.Add(SEC_FILTER_CONTEXTMENU, -1, RUNTIME_CLASS(ScxContextMenuFilter), 0);
}

SECMDIChildWnd::~SECMDIChildWnd() { delete m_pMsgFilter; }

void SECMDIChildWnd::SetCaptionButtonStyle(int nFlags) {
  SECApplyCaptionButtonStyle(m_pMsgFilter, m_descriptors, nFlags);
}

void SECMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt) {
  m_hMenuAlt = hMenuAlt;
  if (SECMDIFrameWnd* main = GetSECMDIFrame(); main != nullptr && main->HasMenuBar()) {
    // Only an activation changes the bar. On deactivation it is left for whichever frame becomes
    // active next, so it does not flicker through another menu.
    if (bActive) main->SetMenuBarMenu(m_nIDHelp);  // the frame's menu bar shows this child's menu
    return;
  }
  CMDIChildWnd::OnUpdateFrameMenu(bActive, pActivateWnd, hMenuAlt);
}

LRESULT SECMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == nsSysCommandEx::GetSysCommandExMessage())
    return SECFilterResult(m_pMsgFilter, message, wParam, lParam);
  return CMDIChildWnd::DefWindowProc(message, wParam, lParam);
}

LRESULT SECMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // activation is honoured only while no docked frame holds it
  if (message == WM_NCACTIVATE && wParam)
    if (SECMDIFrameWnd* main = GetSECMDIFrame())
      if (main->m_pActiveDockableFrame) wParam = FALSE;
  // A WM_NCACTIVATE changed above travels on in its changed form, so the base and the filter agree
  // on an inactive caption.
  return SECFilteredWindowProc(
      m_pMsgFilter, message, wParam, lParam,
      {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE},
      {WM_NCACTIVATE, WM_NCPAINT, WM_SETTEXT},
      [this](UINT m, WPARAM w, LPARAM l) { return CMDIChildWnd::WindowProc(m, w, l); });
}

void SECMDIChildWnd::ActivateChild() {
  SECMDIFrameWnd* main = GetSECMDIFrame();
  // Has to come first: while a docked frame is still the holder, WindowProc would turn the
  // WM_NCACTIVATE sent below into an inactive one.
  if (main) main->DeactivateDockableFrame(FALSE);
  if (main && main->MDIGetActive() != this) MDIActivate();
  CView* view = GetActiveView();
  if (view && !HasFocusWithin(view)) view->OnActivateView(TRUE, view, view);
  // Sent explicitly because MDIActivate is skipped when this child is already the MDI client's
  // active one, and its caption may still be drawn inactive from the time a docked frame was the
  // holder.
  SendMessage(WM_NCACTIVATE, TRUE, 0);
  OnUpdateFrameTitle(TRUE);
  RefreshFrameMenu(this);
  if (main) main->DrawMenuBar();
}

int SECMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  if (SECMDIFrameWnd* main = GetSECMDIFrame()) main->DeactivateDockableFrame(FALSE);
  const int answer = CMDIChildWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  ActivateChild();
  return answer;
}

// WM_PARENTNOTIFY carries the event in the low word and may carry a child id in the high word, so
// only LOWORD is compared. Events other than left and right presses end after the base call.
void SECMDIChildWnd::OnParentNotify(UINT message, LPARAM lParam) {
  CMDIChildWnd::OnParentNotify(message, lParam);
  // a press in a child window whose view has lost the focus activates this frame
  if (LOWORD(message) != WM_LBUTTONDOWN && LOWORD(message) != WM_RBUTTONDOWN) return;
  CView* view = GetActiveView();
  if (view != nullptr && !HasFocusWithin(view)) ActivateChild();
}

void SECMDIChildWnd::OnChildActivate() {
  if (SECMDIFrameWnd* main = GetSECMDIFrame()) main->DeactivateDockableFrame(FALSE);
  // Passes the current message on to the default procedure. The docked frame is released before
  // it, so the caption message that follows is not turned inactive.
  Default();
  SendMessage(WM_NCACTIVATE, TRUE, 0);
}

void SECMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
  SECMDIFrameWnd* main = GetSECMDIFrame();
  // Another window of this thread, for example a floating one, may be the active window; the main
  // frame then takes the focus before the child's activation goes on.
  if (bActivate && main && ::GetActiveWindow() != main->m_hWnd) main->SetFocus();
  // The test that follows also acts: SECActivateOtherDockableFrame runs only if no other child
  // follows or is visible, and the menu is reset only when that call reports failure.
  CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  // the last MDI child going hands the activation to a docked frame, else
  // the menu bar shows the frame's own menu
  if (!bActivate && !pActivateWnd && !SECAnyOtherMDIChildVisible(this) && !SECActivateOtherDockableFrame(nullptr) &&
      main != nullptr)
    main->SetMenuBarMenu(UINT(-1));
}

// Maximizing or restoring the active child changes the main frame's title
// (a maximized child's caption is the frame's).
void SECMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  // Other size types, sent when some other window is maximized or restored, leave main null, so
  // only the base handles them.
  SECMDIFrameWnd* main =
      nType == SIZE_RESTORED || nType == SIZE_MINIMIZED || nType == SIZE_MAXIMIZED ? GetSECMDIFrame() : nullptr;
  if (main) main->UpdateMenuBarButtons();
  CMDIChildWnd::OnSize(nType, cx, cy);
  if (main && main->MDIGetActive() == this) main->OnUpdateFrameTitle(TRUE);
}

void SECMDIChildWnd::OnDestroy() {
  // A maximized child shows its caption and buttons in the main frame, so the frame's border area
  // is recalculated. The other flags keep its size, place and order unchanged.
  if (IsZoomed())
    if (SECMDIFrameWnd* main = GetSECMDIFrame())
      main->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CMDIChildWnd::OnDestroy();
}

// ---- document frames in floating windows ------------------------------------------------------------

namespace {
const char kPreFloatStyle[] = "SECDockableFrame PreFloat Docked Style";
const char kPreFloatExStyle[] = "SECDockableFrame PreFloat Docked ExStyle";
}  // namespace

// Switches a document frame between its docked and floating look. The docked styles are stored as
// window properties before anything is modified, since docking again restores exactly those
// values. Without a stored style the docking call changes nothing.
void SECMDIFrameWnd::ApplyFloatingStyles(CFrameWnd* pFrame, BOOL bFloating) {
  if (!pFrame || !pFrame->m_hWnd) return;
  const HWND h = pFrame->m_hWnd;
  if (!bFloating) {
    if (!::GetProp(h, kPreFloatStyle)) return;  // never floated
    ::SetWindowLong(h, GWL_STYLE, LONG(LONG_PTR(::GetProp(h, kPreFloatStyle))));
    ::SetWindowLong(h, GWL_EXSTYLE, LONG(LONG_PTR(::GetProp(h, kPreFloatExStyle))));
    return;
  }
  ::SetProp(h, kPreFloatStyle, HANDLE(LONG_PTR(::GetWindowLong(h, GWL_STYLE))));
  ::SetProp(h, kPreFloatExStyle, HANDLE(LONG_PTR(::GetWindowLong(h, GWL_EXSTYLE))));
  const DWORD style = GetStyle(), ex = GetExStyle();
  if (CFrameWnd* floating = SECParentFrameOf(pFrame->GetParent())) {
    // ModifyStyle removes first and adds afterwards, so every style bit the main frame has is
    // cleared from the floating window, yet the three listed ones end up set.
    floating->ModifyStyle(style, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
    floating->ModifyStyleEx(ex, 0, 0);
  }
  // Bits are only added here, none removed. WS_CAPTION is given even if the main frame lacks it,
  // and SWP_FRAMECHANGED makes the new border take effect at once.
  pFrame->ModifyStyle(0, (style & 0x10CFFFFF) | WS_CAPTION, SWP_FRAMECHANGED);
  pFrame->ModifyStyleEx(0, ex & 0x203A9, SWP_FRAMECHANGED);
}

void SECMDIFrameWnd::FitFrameToFloatingWindow(CFrameWnd* pFrame) {
  CWnd* parent = pFrame ? pFrame->GetParent() : nullptr;
  CFrameWnd* floating = parent ? SECParentFrameOf(parent) : nullptr;
  if (!floating) return;
  CRect r;
  // Uses the whole window, border included, converted to the parent's client coordinates, so the
  // document frame covers the floating window's own caption. If the floating window starts at
  // (100, 100) and the parent's client area at (108, 130), the frame is placed at (-8, -30) in
  // full size.
  floating->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  pFrame->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_FRAMECHANGED | SWP_NOZORDER);
}

namespace sec_docking {
// Does nothing when the frame is no SECMDIFrameWnd or the bar holds no document frame, so it can
// be called for any bar.
void DocumentFrameStyles(CFrameWnd* pFrame, CControlBar* pBar, BOOL bFloating) {
  auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame);
  if (SECDockableFrame* f = mdi ? mdi->GetDockableFrameInBar(pBar) : nullptr) mdi->ApplyFloatingStyles(f, bFloating);
}

void FitDocumentFrame(CFrameWnd* pFrame, CControlBar* pBar) {
  auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame);
  if (SECDockableFrame* f = mdi ? mdi->GetDockableFrameInBar(pBar) : nullptr) mdi->FitFrameToFloatingWindow(f);
}
}  // namespace sec_docking

// ---- menus by resource id ------------------------------------------------------------------------

HMENU SECMDIFrameWnd::GetMenuForId(UINT nID) {
  // Three places are searched in order: the menu bar's own menu, the document templates' shared
  // menus, then m_mapMenus. The handle stays with its owner, so callers must not destroy it.
  if (HasMenuBar() && nID == m_nIDHelp && m_menuPlugIn.m_hMenuBarMenu != nullptr) return m_menuPlugIn.m_hMenuBarMenu;
  if (CWinApp* app = AfxGetApp()) {
    POSITION pos = app->GetFirstDocTemplatePosition();
    while (pos)
      if (auto* t = dynamic_cast<CMultiDocTemplate*>(app->GetNextDocTemplate(pos)))
        if (t->m_nIDResource == nID) return t->m_hMenuShared;  // the search ends at the first match
  }
  const auto it = m_mapMenus.find(nID);
  return it != m_mapMenus.end() ? it->second : nullptr;
}

// wParam a resource id, lParam a position: that submenu of the id's menu.
LRESULT SECMDIFrameWnd::OnSecGetMenu(WPARAM wParam, LPARAM lParam) {
  HMENU menu = GetMenuForId(UINT(wParam));
  // An unknown id gives 0, as does a position that has no submenu.
  return menu ? LRESULT(::GetSubMenu(menu, int(lParam))) : 0;
}

// The cached system colours follow the system's.
void SECMDIFrameWnd::OnSysColorChange() {
  // The shared colours are refreshed before the toolbars are told, so that they redraw with the
  // new values.
  secData.UpdateSysColors();
  CMDIFrameWnd::OnSysColorChange();
  sec_docking::TellToolBarsSysColorChange(this);
}

// While the toolbars are customized the frame no longer keeps itself active.
void SECMDIFrameWnd::OnEnable(BOOL bEnable) {
  if (IsInCustomizeMode()) m_nFlags &= ~WF_STAYACTIVE;
  CMDIFrameWnd::OnEnable(bEnable);
}

void SECMDIFrameWnd::OnDestroy() {
  // The bars are destroyed while the frame's window still exists, ahead of the base's own
  // clean-up.
  DestroyFrameBars();
  CMDIFrameWnd::OnDestroy();
}

void SECMDIFrameWnd::DestroyFrameBars() { sec_docking::DestroyFrameBars(this, false); }

void SECMDIFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CMDIFrameWnd::OnActivate(nState, pWndOther, bMinimized);
  NotifyFrameActivation(nState, pWndOther, bMinimized);
}

// The active view (the frame's own, else the active frame's: a docked
// document frame or the MDI child) hears of the activation; when that moved
// the foreground elsewhere, the window that had it gets it back.
void SECMDIFrameWnd::NotifyFrameActivation(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  // Giving the foreground back below can activate this frame again; the flag ends that nested call
  // before it starts another round.
  if (m_bInActivation) return;
  CView* view = GetActiveView();
  if (!view)
    if (CFrameWnd* active = GetActiveFrame(); active && active != this) view = active->GetActiveView();
  if (!view) return;
  // Remembered before the view is activated, since that is the step which may move the foreground.
  const HWND foreground = ::GetForegroundWindow();
  if (nState != WA_INACTIVE && !bMinimized) view->OnActivateView(TRUE, view, view);
  if (::GetForegroundWindow() != foreground) {
    m_bInActivation = TRUE;
    // If no window had the foreground before, the frame itself is used, provided its window still
    // exists.
    const HWND back = foreground ? foreground : (::IsWindow(m_hWnd) ? m_hWnd : nullptr);
    if (back) {
      ::SetActiveWindow(back);
      ::SetForegroundWindow(back);
    }
    m_bInActivation = FALSE;
  }
  // (the frame's own view heard of an activation from the frame's base already)
  const bool told = view == GetActiveView() && nState != WA_INACTIVE && !bMinimized;
  // The view of a docked frame or MDI child is not the frame's own, so it is told here in every
  // state; the frame's own view is told here only on deactivation or while minimized.
  if (!told && ::IsWindow(view->m_hWnd)) view->OnActivateFrame(nState, this);
}

void SECMDIFrameWnd::EnterIdle(UINT nWhy, CWnd*) { sec_docking::LayOutAtDialogIdle(this, IsInCustomizeMode(), nWhy); }

void SECMDIFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) {
  EnterIdle(nWhy, pWho);
  CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
}

void SECMDIFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  CMDIFrameWnd::OnSetPreviewMode(bPreview, pState);
  // Everything is repainted on leaving the preview, children included, because the base has just
  // put the normal views and bars back.
  if (!bPreview) RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// ---- help ----------------------------------------------------------------------------------------

void SECMDIFrameWnd::OnContextHelp() { sec_docking::RunContextHelp(this); }

LRESULT SECMDIFrameWnd::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
  // With no help context given, the tracked command supplies one, unless the status line shows
  // just the idle or help-mode text. Command 0xE101 becomes 0x1E101, HID_BASE_COMMAND being
  // 0x10000.
  if (lParam == 0 && m_nIDTracking != 0 && m_nIDTracking != AFX_IDS_IDLEMESSAGE &&
      m_nIDTracking != AFX_IDS_HELPMODEMESSAGE)
    lParam = (LPARAM)(HID_BASE_COMMAND + m_nIDTracking);
  CWnd* first = m_pActiveDockableFrame;
  if (first == nullptr) first = MDIGetActive();
  // The docked holder, or else the active child, is asked with the context worked out above; a
  // nonzero answer ends the search.
  if (first != nullptr && first->SendMessage(WM_COMMANDHELP, wParam, lParam)) return TRUE;
  if (CMDIFrameWnd::OnCommandHelp(wParam, lParam)) return TRUE;
  // With no context left there is nothing to open, and FALSE tells the sender that the request is
  // still unanswered.
  if (lParam == 0) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WinHelp((DWORD_PTR)lParam, HELP_CONTEXT);
  return TRUE;
}
