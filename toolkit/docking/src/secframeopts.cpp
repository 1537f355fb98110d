// Options of the toolkit's frames: the extra command target, the SDI
// frame's custom caption hook, and the bitmap-menu option: the menu plug-in
// a frame makes after its creation, offers every message and pre-translated
// message first, and lets go when its window is destroyed.
#include <toolkit/secmdi.h>

namespace sec_docking {

// Hands commands, window messages and pre-translated messages to helper objects before the frame's
// base class gets them. A frame's command target is made from a runtime class and asked first in
// OnCmdMsg; a frame with none borrows that of its top-level frame. The menu plug-in wraps
// WindowProc: Before may end a message, the base handles it otherwise, and After creates the
// plug-in once WM_CREATE has succeeded. The maker functions are shared by all frames and must be
// set before a frame's creation for After to make anything.
CCmdTarget* MakeCommandTarget(CCmdTarget*& pTarget, CRuntimeClass* pClass) {
  // The old target goes even if the new class is then refused, so a call with null just removes
  // it.
  delete pTarget;
  pTarget = nullptr;
  if (pClass == nullptr || !pClass->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget))) return nullptr;
  CObject* made = pClass->CreateObject();
  pTarget = dynamic_cast<CCmdTarget*>(made);
  if (pTarget == nullptr) delete made;
  return pTarget;
}

CCmdTarget* CommandTargetOf(CFrameWnd* pFrame, CCmdTarget* pOwn) {
  if (pOwn != nullptr) return pOwn;
  CWnd* top = pFrame->m_hWnd ? pFrame->GetTopLevelFrame() : nullptr;
  // A frame that is its own top level stops here; asking it again would find the same null target.
  if (top == nullptr || top == pFrame) return nullptr;
  if (auto* sdi = dynamic_cast<SECFrameWnd*>(top)) return sdi->GetCommandTarget();
  if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(top)) return mdi->GetCommandTarget();
  return nullptr;
}

}  // namespace sec_docking

CCmdTarget* SECFrameWnd::CreateCommandTarget(CRuntimeClass* pClass) {
  return sec_docking::MakeCommandTarget(m_pCommandTarget, pClass);
}

CCmdTarget* SECMDIFrameWnd::CreateCommandTarget(CRuntimeClass* pClass) {
  return sec_docking::MakeCommandTarget(m_pCommandTarget, pClass);
}

BOOL SECFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget* target = sec_docking::CommandTargetOf(this, m_pCommandTarget))
    if (target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// With the custom caption the caption is painted after the system's.
LRESULT SECFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  // When the plug-in ends the message, the base and the caption painting are both skipped.
  if (m_menuPlugIn.Before(message, wParam, lParam, &answer)) return answer;
  const BOOL bCaption =
      m_bCustomCaption && (message == WM_NCPAINT || message == WM_NCACTIVATE || message == WM_SETTEXT);
  if (bCaption && message == WM_NCACTIVATE) m_bCaptionActive = wParam != 0;
  answer = CFrameWnd::WindowProc(message, wParam, lParam);
  if (bCaption) PaintCaption();
  m_menuPlugIn.After(this, message, answer);
  return answer;
}

// While the toolbars are customized the close command is swallowed.
BOOL SECFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // The mask strips the low four bits, which the system uses itself: 0xF063 still matches
  // SC_CLOSE, 0xF060.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE && IsInCustomizeMode()) return TRUE;
  return m_menuPlugIn.PreTranslate(pMsg) || CFrameWnd::PreTranslateMessage(pMsg);
}

// ---- the bitmap-menu option ----------------------------------------------------------------

using velmora::foundation::SECWndPlugIn;

namespace {
SECFrameMenuPlugIn::Maker g_maker = nullptr;
SECFrameMenuPlugIn::MenuBarMaker g_menuBarMaker = nullptr;
}  // namespace

void SECFrameMenuPlugIn::SetMaker(Maker fn) { g_maker = fn; }
void SECFrameMenuPlugIn::SetMenuBarMaker(MenuBarMaker fn) { g_menuBarMaker = fn; }

SECFrameMenuPlugIn::~SECFrameMenuPlugIn() {
  Release();
  if (m_hMenuBarMenu != nullptr && ::IsMenu(m_hMenuBarMenu)) ::DestroyMenu(m_hMenuBarMenu);
}

// Both members are cleared before UnPlug, so a message arriving meanwhile finds no plug-in in
// Before and a nested Release does nothing.
void SECFrameMenuPlugIn::Release() {
  SECWndPlugIn* plug = m_pPlugIn;
  SECMenuBarLink* link = m_pMenuBar;
  m_pPlugIn = nullptr;
  m_pMenuBar = nullptr;
  if (plug != nullptr && plug->IsPluggedIn()) plug->UnPlug();
  if (link != nullptr) delete link;  // with its feature
  else delete plug;
}

// The menu is loaded once and kept; a later call with another id still returns the first one.
HMENU SECFrameMenuPlugIn::MenuBarMenu(UINT nIDResource) {
  if (m_hMenuBarMenu == nullptr && nIDResource != 0)
    m_hMenuBarMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
  return m_hMenuBarMenu;
}

BOOL SECFrameMenuPlugIn::Before(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DESTROY) Release();
  if (m_pPlugIn == nullptr || !m_pPlugIn->IsPluggedIn()) return FALSE;
  LRESULT r = 0;
  // A result counts only if the plug-in both handled the message and set m_bExitMessage; otherwise
  // r is dropped and normal handling goes on.
  if (!m_pPlugIn->OnWndMsg(message, wParam, lParam, &r) || !m_pPlugIn->m_bExitMessage) return FALSE;
  *pResult = r;
  return TRUE;
}

void SECFrameMenuPlugIn::After(CFrameWnd* pFrame, UINT message, LRESULT result) {
  // An answer of -1 to WM_CREATE means the window is being abandoned, so nothing is plugged in.
  if (message != WM_CREATE || result == -1 || m_pPlugIn != nullptr) return;
  if (m_bMenuBar && g_menuBarMaker != nullptr) {
    MakeMenuBar(pFrame);
    return;
  }
  if (!m_bBmpMenus || g_maker == nullptr) return;
  m_pPlugIn = g_maker(pFrame);
  if (m_pPlugIn != nullptr && !m_pPlugIn->PlugInTo(pFrame)) Release();
}

SECMenuBarLink* SECFrameMenuPlugIn::MakeMenuBar(CFrameWnd* pFrame) {
  if (m_pPlugIn != nullptr || !m_bMenuBar || g_menuBarMaker == nullptr || pFrame == nullptr ||
      pFrame->m_hWnd == nullptr)
    return m_pMenuBar;
  m_pMenuBar = g_menuBarMaker(pFrame);
  if (m_pMenuBar == nullptr) return nullptr;
  m_pPlugIn = m_pMenuBar->GetFeature();
  // The menu is shown only after plugging in worked; on failure Release frees the link and its
  // feature together.
  if (m_pPlugIn == nullptr || !m_pPlugIn->PlugInTo(pFrame)) {
    Release();
    return nullptr;
  }
  if (HMENU menu = MenuBarMenu(pFrame->m_nIDHelp)) m_pMenuBar->ShowMenu(menu, pFrame->m_nIDHelp);
  return m_pMenuBar;
}

BOOL SECFrameMenuPlugIn::PreTranslate(MSG* pMsg) {
  return m_pPlugIn != nullptr && m_pPlugIn->IsPluggedIn() && m_pPlugIn->PreTranslateMessage(pMsg);
}
