// CCmdTarget, CCmdUI and CWnd: message-map lookup, the handle maps, window
// creation through objects, dispatch with deferred PostNcDestroy.
#include <platform/exceptions.h>
#include <platform/winthread.h>
#include <platform/menu.h>
#include <platform/scrollbar.h>

#include "internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <new>
#include <stdexcept>
#include <unordered_set>

using namespace quilex::user;

// ---- message-map lookup -----------------------------------------------------------------------
namespace {

template <class F>
bool ForEachEntry(const CCmdTarget* t, F&& fn) {
  for (const AFX_MSGMAP* map = t->GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nKind != quilex::msgmap::kEnd; ++e)
      if (fn(*e)) return true;
    if (!map->pfnGetBaseMap) break;
  }
  return false;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, quilex::msgmap::kEnd, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID, int nKind) const {
  const AFX_MSGMAP_ENTRY* found = nullptr;
  ForEachEntry(this, [&](const AFX_MSGMAP_ENTRY& e) {
    if (e.nKind != nKind) return false;
    UINT msg = e.pnRegistered ? *e.pnRegistered : e.nMessage;
    if (msg != nMessage || e.nCode != nCode) return false;
    if ((e.nID || e.nLastID) && (nID < e.nID || nID > e.nLastID)) return false;
    found = &e;
    return true;
  });
  return found;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  bool notify = nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI && HIWORD((DWORD)nCode) == WM_NOTIFY;
  BOOL handled = FALSE;
  ForEachEntry(this, [&](const AFX_MSGMAP_ENTRY& e) {
    if (notify) {
      if (e.nMessage != WM_NOTIFY || LOWORD(e.nCode) != LOWORD((DWORD)nCode)) return false;
    } else {
      if (e.nMessage != WM_COMMAND || e.nCode != (UINT)nCode) return false;
    }
    if (nID < e.nID || nID > e.nLastID) return false;
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      handled = TRUE;
      return true;
    }
    quilex::msgmap::Call c{notify ? (UINT)WM_NOTIFY : (UINT)WM_COMMAND, 0, 0, nID, nCode, pExtra, 0};
    if (e.nKind == quilex::msgmap::kUpdateUI) {
      CCmdUI* ui = (CCmdUI*)pExtra;
      ui->m_bContinueRouting = FALSE;
      e.pfn(this, c);
      handled = !ui->m_bContinueRouting;
      ui->m_bContinueRouting = FALSE;
      return true;
    }
    if (e.pfn(this, c)) {
      handled = TRUE;
      return true;
    }
    return false;  // an _EX handler declined: look further
  });
  return handled;
}

BOOL CCmdTarget::DispatchThreadMessage(const MSG* pMsg) {
  BOOL handled = FALSE;
  ForEachEntry(this, [&](const AFX_MSGMAP_ENTRY& e) {
    if (e.nKind == quilex::msgmap::kThreadMessage) {
      if (e.nMessage != pMsg->message) return false;
    } else if (e.nKind == quilex::msgmap::kRegisteredThread) {
      if (!e.pnRegistered || *e.pnRegistered != pMsg->message) return false;
    } else {
      return false;
    }
    quilex::msgmap::Call c{pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr, 0};
    e.pfn(this, c);
    handled = TRUE;
    return true;
  });
  return handled;
}

static int g_waitCursor = 0;
void CCmdTarget::BeginWaitCursor() { ++g_waitCursor; }
void CCmdTarget::EndWaitCursor() {
  if (g_waitCursor > 0) --g_waitCursor;
}
void CCmdTarget::RestoreWaitCursor() {}

// ---- CCmdUI -------------------------------------------------------------------------------------
CCmdUI::CCmdUI()
    : m_nID(0),
      m_nIndex(0),
      m_pMenu(nullptr),
      m_pSubMenu(nullptr),
      m_pParentMenu(nullptr),
      m_pOther(nullptr),
      m_nIndexMax(0),
      m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE) {}

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu && !m_pOther) {
    // a menu item, by position (an item that opens a sub-menu too)
    ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    m_bEnableChanged = TRUE;
    return;
  }
  if (m_pOther) {
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      HWND parent = ::GetParent(m_pOther->m_hWnd);
      if (parent) ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu && !m_pOther) {
    if (!m_pSubMenu) ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  // buttons answer BM_SETCHECK; other windows have no check state
  if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
    m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, (WPARAM)nCheck, 0);
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu && !m_pOther) {
    if (m_pSubMenu) return;
    // a radio mark instead of a tick
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_CHECKMARKS;
    if (!::GetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii)) return;
    mii.fType |= MFT_RADIOCHECK;
    // the shared radio dot, unless the item has a checked bitmap of its own
    HBITMAP dot = quilex::menus::RadioDotBitmap();
    if (!mii.hbmpChecked) mii.hbmpChecked = dot;
    mii.fState = bOn ? (mii.fState | MFS_CHECKED) : (mii.fState & ~MFS_CHECKED);
    ::SetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
    return;
  }
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pMenu && !m_pOther && lpszText) {
    if (m_pSubMenu) return;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<LPTSTR>(lpszText);
    ::SetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
    return;
  }
  if (!m_pOther || !lpszText) return;
  char buf[512];
  int n = ::GetWindowText(m_pOther->m_hWnd, buf, sizeof buf);
  if (n >= (int)sizeof buf - 1 || strcmp(buf, lpszText) != 0) ::SetWindowText(m_pOther->m_hWnd, lpszText);
}

void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and the like
  m_bEnableChanged = FALSE;
  BOOL result = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    BOOL has = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(has);
  }
  return result;
}

// ---- handle maps --------------------------------------------------------------------------------
namespace {
std::mutex* g_permLock = new std::mutex;
auto* g_perm = new std::unordered_map<HWND, CWnd*>;
thread_local std::unordered_map<HWND, CWnd*>* t_temp = nullptr;
thread_local CWnd* t_wndInit = nullptr;
thread_local MSG t_curMsg{};

void PermAdd(HWND h, CWnd* w) {
  std::lock_guard<std::mutex> g(*g_permLock);
  (*g_perm)[h] = w;
}
void PermRemove(HWND h, CWnd* w) {
  std::lock_guard<std::mutex> g(*g_permLock);
  auto it = g_perm->find(h);
  if (it != g_perm->end() && it->second == w) g_perm->erase(it);
}
}  // namespace

void quilex::user::ForgetObject(HWND h) {
  std::lock_guard<std::mutex> g(*g_permLock);
  auto it = g_perm->find(h);
  if (it == g_perm->end()) return;
  it->second->m_hWnd = nullptr;
  g_perm->erase(it);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> g(*g_permLock);
  auto it = g_perm->find(hWnd);
  return it == g_perm->end() ? nullptr : it->second;
}

// Temporary objects of a thread go when the thread ends.
struct TempMapGuard {
  ~TempMapGuard() { CWnd::DeleteTempMap(); }
};
thread_local TempMapGuard t_tempGuard;

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  (void)&t_tempGuard;
  if (!t_temp) t_temp = new std::unordered_map<HWND, CWnd*>;
  auto it = t_temp->find(hWnd);
  if (it != t_temp->end()) {
    // a temporary that lost its handle to an object since detached (or whose
    // window is gone and the handle given again) wraps the handle once more
    it->second->m_hWnd = hWnd;
    return it->second;
  }
  CWnd* p = new CWnd;
  p->m_hWnd = hWnd;
  (*t_temp)[hWnd] = p;
  return p;
}

void PASCAL CWnd::DeleteTempMap() {
  if (!t_temp) return;
  auto* m = t_temp;
  t_temp = nullptr;
  for (auto& [h, p] : *m) {
    p->m_hWnd = nullptr;  // a temporary object never owns its window
    delete p;
  }
  delete m;
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  m_hWnd = hWndNew;
  PermAdd(hWndNew, this);
  if (t_temp) {
    auto it = t_temp->find(hWndNew);
    if (it != t_temp->end()) it->second->m_hWnd = nullptr;  // stale temporary: keeps no handle
  }
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) PermRemove(h, this);
  m_hWnd = nullptr;
  return h;
}

WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtr(hWnd, GWL_WNDPROC, (LONG_PTR)&AfxWndProc);
  if (!old) {
    Detach();
    return FALSE;
  }
  if (old != &AfxWndProc) *GetSuperWndProcAddr() = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND h = ::GetDlgItem(pParent->m_hWnd, (int)nID);
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  WNDPROC* p = GetSuperWndProcAddr();
  if (*p) ::SetWindowLongPtr(m_hWnd, GWL_WNDPROC, (LONG_PTR)*p);
  *p = nullptr;
  return Detach();
}

void quilex::user::AttachCreating(HWND h) {
  CWnd* w = t_wndInit;
  if (!w) return;
  t_wndInit = nullptr;
  w->Attach(h);
  w->PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtr(h, GWL_WNDPROC, (LONG_PTR)&AfxWndProc);
  if (old != &AfxWndProc) *w->GetSuperWndProcAddr() = old;
}

// ---- dispatch -----------------------------------------------------------------------------------
const MSG* AFXAPI AfxGetCurrentMessage() { return &t_curMsg; }

namespace {
// The dispatches running on this thread, so that an object deleted outright
// inside its own handler (not through PostNcDestroy) is not touched after.
struct Frame {
  CWnd* w;
  bool alive;
  Frame* outer;
};
thread_local Frame* t_frames = nullptr;  // innermost first
}  // namespace

void quilex::user::ObjectGone(CWnd* w) {
  for (Frame* f = t_frames; f; f = f->outer)
    if (f->w == w) f->alive = false;
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  struct Scope {
    CWnd* w;
    HWND h;
    UINT msg;
    MSG saved;
    Frame frame;
    ~Scope() {
      t_curMsg = saved;
      t_frames = frame.outer;
      if (!frame.alive) return;  // the object was deleted while it handled the message
      if (msg == WM_NCDESTROY && w->m_hWnd == h) {
        // a handler that did not reach CWnd::OnNcDestroy still lets the object go
        w->Detach();
        w->m_bPostNcDestroyPending = TRUE;
      }
      if (--w->m_nDispatchDepth == 0 && w->m_bPostNcDestroyPending) {
        w->m_bPostNcDestroyPending = FALSE;
        w->PostNcDestroy();  // may delete the object
      }
    }
  } scope{pWnd, hWnd, nMsg, t_curMsg, Frame{pWnd, true, t_frames}};
  t_frames = &scope.frame;
  t_curMsg = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
  ++pWnd->m_nDispatchDepth;
  try {
    return pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    return quilex::user::HandlerFailed(e, scope.frame.alive ? pWnd : nullptr, t_curMsg);
  } catch (const std::bad_alloc&) {
    return quilex::user::HandlerFailed(new CMemoryException, scope.frame.alive ? pWnd : nullptr, t_curMsg);
  } catch (const std::exception& x) {
    return quilex::user::HandlerFailed(quilex::user::ExceptionFromText(x.what()), scope.frame.alive ? pWnd : nullptr,
                                       t_curMsg);
  }
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_QUERYAFXWNDPROC) return 1;
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (!p) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(p, hWnd, nMsg, wParam, lParam);
}

LRESULT CALLBACK quilex::user::AfxWndProcBase(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  return AfxWndProc(hWnd, nMsg, wParam, lParam);
}

// ---- CWnd ------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd()
    : m_hWnd(nullptr),
      m_pfnSuper(nullptr),
      m_nModalResult(0),
      m_nFlags(0),
      m_nDispatchDepth(0),
      m_bPostNcDestroyPending(FALSE),
      m_hWndOwner(nullptr) {}
CWnd::CWnd(HWND hWnd) : CWnd() { m_hWnd = hWnd; }

CWnd::~CWnd() {
  ObjectGone(this);
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // the object goes before its window: the window goes with it
    ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
  }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    WNDCLASS wc{};
    if (!::GetClassInfo(nullptr, AFX_WND, &wc)) {
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &AfxWndProc;
      wc.lpszClassName = AFX_WND;
      ::RegisterClass(&wc);
    }
    cs.lpszClass = AFX_WND;
  }
  return TRUE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu,    hWndParent,     nHeight,       nWidth,
                  y,       x,       (LONG)dwStyle, lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  t_wndInit = this;
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                            cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  if (t_wndInit == this) t_wndInit = nullptr;
  if (!h) return FALSE;
  return m_hWnd == h;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::OnNcDestroy() {
  CWinThread* t = AfxGetThread();
  if (t && t->m_pMainWnd == this) {
    t->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  if (t && t->m_pActiveWnd == this) t->m_pActiveWnd = nullptr;
  Default();
  Detach();
  m_bPostNcDestroyPending = TRUE;  // runs when the outermost dispatch to this object returns
}

void CWnd::PostNcDestroy() {}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
  DWORD ex = GetExStyle();
  if (nAdjustType == 0) ex &= ~WS_EX_CLIENTEDGE;
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, ex);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}

static void SendToDescendants(HWND h, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      if (CWnd* p = CWnd::FromHandlePermanent(c)) AfxCallWndProc(p, c, message, wParam, lParam);
    } else {
      ::SendMessage(c, message, wParam, lParam);
    }
    if (bDeep && ::IsWindow(c)) SendToDescendants(c, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  WNDPROC* p = GetSuperWndProcAddr();
  if (p && *p) return ::CallWindowProc(*p, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& m = t_curMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The control a parent's message is about, for reflection.
int quilex::msgmap::ScrollPosArg(HWND self, const Call& call) {
  const UINT msg = call.message >= WM_REFLECT_BASE ? call.message - WM_REFLECT_BASE : call.message;
  return quilex::user::ScrollMessagePos(self, msg, call.wParam, call.lParam);
}

static HWND ReflectSource(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL: return (HWND)lParam;
    case WM_DRAWITEM:
      return lParam && ((DRAWITEMSTRUCT*)lParam)->CtlType != 1 /* ODT_MENU */ ? ((DRAWITEMSTRUCT*)lParam)->hwndItem
                                                                              : nullptr;
    case WM_MEASUREITEM:
      return lParam && ((MEASUREITEMSTRUCT*)lParam)->CtlType != 1
                 ? ::GetDlgItem(self, (int)((MEASUREITEMSTRUCT*)lParam)->CtlID)
                 : nullptr;
    case WM_COMPAREITEM: return lParam ? ((COMPAREITEMSTRUCT*)lParam)->hwndItem : nullptr;
    case WM_DELETEITEM: return lParam ? ((DELETEITEMSTRUCT*)lParam)->hwndItem : nullptr;
    case WM_PARENTNOTIFY:
      // a press names no child (lParam is the point)
      if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) return (HWND)lParam;
      return nullptr;
  }
  return nullptr;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  BOOL handled = FALSE;
  if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam);
    r = handled ? 1 : 0;
  } else if (message == WM_NOTIFY) {
    NMHDR* n = (NMHDR*)lParam;
    handled = n && n->hwndFrom ? OnNotify(wParam, lParam, &r) : FALSE;
  } else {
    HWND child = ReflectSource(m_hWnd, message, wParam, lParam);
    if (child && child != m_hWnd) {
      CWnd* pc = FromHandlePermanent(child);
      if (pc && pc->OnChildNotify(message, wParam, lParam, &r)) handled = TRUE;
    }
    if (!handled) {
      ForEachEntry(this, [&](const AFX_MSGMAP_ENTRY& e) {
        if (e.nKind == quilex::msgmap::kMessage) {
          if (e.nMessage != message) return false;
        } else if (e.nKind == quilex::msgmap::kRegistered) {
          if (!e.pnRegistered || *e.pnRegistered != message) return false;
        } else {
          return false;
        }
        quilex::msgmap::Call c{message, wParam, lParam, 0, 0, nullptr, 0};
        if (!e.pfn(this, c)) return false;
        r = c.result;
        handled = TRUE;
        return true;
      });
    }
  }
  if (handled && pResult) *pResult = r;
  return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (hCtrl) {
    if (hCtrl == m_hWnd) return FALSE;
    CWnd* pc = FromHandlePermanent(hCtrl);
    LRESULT r = 0;
    if (pc && pc->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    if (nID == 0) return FALSE;
  } else {
    nCode = CN_COMMAND;  // a menu item or an accelerator
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* n = (NMHDR*)lParam;
  CWnd* pc = FromHandlePermanent(n->hwndFrom);
  if (pc && pc != this && pc->OnChildNotify(WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, n};
  return OnCmdMsg((UINT)n->idFrom, (int)MAKELONG((WORD)n->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT code = 0;
  if (message == WM_COMMAND) code = HIWORD(wParam);
  else if (message == WM_NOTIFY) code = lParam ? ((NMHDR*)lParam)->code : 0;
  UINT reflected = WM_REFLECT_BASE + message;
  BOOL handled = FALSE;
  ForEachEntry(this, [&](const AFX_MSGMAP_ENTRY& e) {
    if (e.nKind != quilex::msgmap::kReflect || e.nMessage != reflected) return false;
    if ((message == WM_COMMAND || message == WM_NOTIFY) && e.nCode != code) return false;
    quilex::msgmap::Call c{message, wParam, lParam, 0, (int)code, nullptr, 0};
    if (!e.pfn(this, c)) return false;
    if (pResult) *pResult = c.result;
    handled = TRUE;
    return true;
  });
  return handled;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pc = FromHandlePermanent(hWndChild);
  if (!pc) return FALSE;
  const MSG& m = t_curMsg;
  return pc->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

namespace {
quilex::user::ToolTipFilter g_toolTipFilter = nullptr;
quilex::user::ToolTipCanceller g_toolTipCanceller = nullptr;
}  // namespace
void quilex::user::SetToolTipFilter(ToolTipFilter filter, ToolTipCanceller canceller) {
  g_toolTipFilter = filter;
  g_toolTipCanceller = canceller;
}
INT_PTR CWnd::OnToolHitTest(CPoint, struct tagTOOLINFO*) const { return -1; }
BOOL CWnd::EnableToolTips(BOOL bEnable) {
  if (bEnable) m_nFlags |= WF_TOOLTIPS;
  else m_nFlags &= ~WF_TOOLTIPS;
  return TRUE;
}
void PASCAL CWnd::CancelToolTips(BOOL bKeys) {
  if (g_toolTipCanceller) g_toolTipCanceller(bKeys);
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  if (g_toolTipFilter && pMsg) g_toolTipFilter(this, pMsg);
  return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    CWnd* p = FromHandlePermanent(h);
    if (p && p->PreTranslateMessage(pMsg)) return TRUE;
    if (h == hWndStop) break;
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  BOOL showIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND parent = ::GetParent(m_hWnd);
  HWND self = m_hWnd;
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  MSG msg;
  for (;;) {
    // idle time: the owner hears WM_ENTERIDLE, the window WM_KICKIDLE until it says no more
    while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showIdle = FALSE;
      }
      if (!(dwFlags & MLF_NOIDLEMSG) && parent && idleCount == 0)
        ::SendMessage(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)self);
      if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessage(self, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++)) idle = FALSE;
    }
    do {
      if (!AfxPumpMessage()) {
        // WM_QUIT ends the loop and goes back into the queue for the outer loop
        ::PostQuitMessage(LastQuitCode());
        return -1;
      }
      if (!::IsWindow(self) || !ContinueModal()) goto done;
      idle = TRUE;
      idleCount = 0;
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
done:
  if (::IsWindow(self)) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  for (HWND p; (p = ::GetParent(h)) != nullptr;) h = p;
  return FromHandle(h);
}
CWnd* CWnd::GetTopLevelOwner() const {
  HWND h = m_hWnd;
  for (HWND p; (p = ::GetParent(h)) != nullptr;) h = p;
  for (HWND o; (o = ::GetWindow(h, GW_OWNER)) != nullptr;) h = o;
  return FromHandle(h);
}
CWnd* CWnd::GetParentOwner() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(c) == nID) {
      if (!bOnlyPerm || FromHandlePermanent(c)) return FromHandle(c);
    }
    CWnd tmp;
    tmp.m_hWnd = c;
    CWnd* found = tmp.GetDescendantWindow(nID, bOnlyPerm);
    tmp.m_hWnd = nullptr;
    if (found) return found;
  }
  return nullptr;
}
CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* PASCAL CWnd::FindWindow(LPCTSTR c, LPCTSTR t) { return FromHandle(::FindWindow(c, t)); }
CWnd* PASCAL CWnd::WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
CWnd* CWnd::ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
CWnd* CWnd::ChildWindowFromPoint(POINT p, UINT f) const { return FromHandle(::ChildWindowFromPointEx(m_hWnd, p, f)); }

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

static BOOL Modify(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = (DWORD)::GetWindowLong(h, index);
  DWORD next = (style & ~remove) | add;
  if (style == next) return FALSE;
  ::SetWindowLong(h, index, (LONG)next);
  if (flags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
BOOL PASCAL CWnd::ModifyStyle(HWND h, DWORD r, DWORD a, UINT f) { return Modify(h, GWL_STYLE, r, a, f); }
BOOL PASCAL CWnd::ModifyStyleEx(HWND h, DWORD r, DWORD a, UINT f) { return Modify(h, GWL_EXSTYLE, r, a, f); }
BOOL CWnd::ModifyStyle(DWORD r, DWORD a, UINT f) { return Modify(m_hWnd, GWL_STYLE, r, a, f); }
BOOL CWnd::ModifyStyleEx(DWORD r, DWORD a, UINT f) { return Modify(m_hWnd, GWL_EXSTYLE, r, a, f); }

BOOL CWnd::ShowWindow(int n) { return ::ShowWindow(m_hWnd, n); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL b) { return ::EnableWindow(m_hWnd, b); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT f) {
  HWND a = after == nullptr ? nullptr : (HWND)(uintptr_t)after->m_hWnd;
  return ::SetWindowPos(m_hWnd, a, x, y, cx, cy, f);
}
void CWnd::MoveWindow(int x, int y, int w, int h, BOOL r) { ::MoveWindow(m_hWnd, x, y, w, h, r); }
void CWnd::MoveWindow(LPCRECT rc, BOOL r) {
  ::MoveWindow(m_hWnd, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, r);
}
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, (LPPOINT)&r->left);
  ::ClientToScreen(m_hWnd, (LPPOINT)&r->right);
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, (LPPOINT)&r->left);
  ::ScreenToClient(m_hWnd, (LPPOINT)&r->right);
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, (LPPOINT)r, 2);
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  const SIZE size{me.right - me.left, me.bottom - me.top};
  HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  if (!(GetStyle() & WS_CHILD)) {
    if (!center) center = ::GetWindow(m_hWnd, GW_OWNER);
    const RECT to = quilex::user::CentredOver(center, size, GetStyle());
    const bool sized = to.right - to.left != size.cx || to.bottom - to.top != size.cy;
    ::SetWindowPos(m_hWnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                   (sized ? 0 : SWP_NOSIZE) | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // a child in its parent's client area, wherever that is
  if (!center) center = ::GetParent(m_hWnd);
  RECT area;
  ::GetClientRect(center, &area);
  POINT p{(area.left + area.right - size.cx) / 2, (area.top + area.bottom - size.cy) / 2};
  ::ClientToScreen(center, &p);
  ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SetWindowText(LPCTSTR s) { ::SetWindowText(m_hWnd, s); }
int CWnd::GetWindowText(LPTSTR buf, int n) const { return ::GetWindowText(m_hWnd, buf, n); }
void CWnd::GetWindowText(CString& s) const {
  int n = ::GetWindowTextLength(m_hWnd);
  std::string buf((size_t)n + 1, '\0');
  int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
  s = CString(buf.data(), got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCTSTR s) { ::SetWindowText(::GetDlgItem(m_hWnd, nID), s); }
int CWnd::GetDlgItemText(int nID, LPTSTR buf, int n) const {
  return ::GetWindowText(::GetDlgItem(m_hWnd, nID), buf, n);
}
int CWnd::GetDlgItemText(int nID, CString& s) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  s.Empty();
  if (!h) return 0;
  CWnd tmp;
  tmp.m_hWnd = h;
  tmp.GetWindowText(s);
  tmp.m_hWnd = nullptr;
  return s.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT v, BOOL bSigned) {
  char buf[32];
  if (bSigned) snprintf(buf, sizeof buf, "%d", (int)v);
  else snprintf(buf, sizeof buf, "%u", v);
  SetDlgItemText(nID, buf);
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
  ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void(CALLBACK* fn)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, id, elapse, fn);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
HICON CWnd::SetIcon(HICON h, BOOL big) {
  return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)h);
}
HICON CWnd::GetIcon(BOOL big) const { return (HICON)::SendMessage(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0); }
HMENU CWnd::GetMenuHandle() const {
  if (GetStyle() & WS_CHILD) return nullptr;
  return (HMENU)(UINT_PTR)::GetWindowLongPtr(m_hWnd, GWL_ID);
}

void CWnd::Invalidate(BOOL e) { ::InvalidateRect(m_hWnd, nullptr, e); }
void CWnd::InvalidateRect(LPCRECT r, BOOL e) { ::InvalidateRect(m_hWnd, r, e); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL e) { return ::GetUpdateRect(m_hWnd, r, e); }

// ---- class registration helpers -------------------------------------------------------------------
BOOL AFXAPI AfxRegisterClass(WNDCLASS* wc) {
  WNDCLASS existing;
  if (::GetClassInfo(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
  return ::RegisterClass(wc) != 0;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH brush, HICON icon) {
  static std::mutex m;
  static auto* names = new std::unordered_set<std::string>;
  char name[96];
  if (!cursor && !brush && !icon) snprintf(name, sizeof name, "Afx:%x", style);
  else snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", style, (void*)cursor, (void*)brush, (void*)icon);
  std::lock_guard<std::mutex> g(m);
  auto it = names->insert(name).first;
  WNDCLASS wc{};
  if (!::GetClassInfo(nullptr, it->c_str(), &wc)) {
    wc = WNDCLASS{style, &::DefWindowProc, 0, 0, nullptr, icon, cursor, brush, nullptr, it->c_str()};
    ::RegisterClass(&wc);
  }
  return it->c_str();
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(proc, hWnd, Msg, wParam, lParam);
}

// ---- dialog data exchange seam ------------------------------------------------------------------
namespace {
std::atomic<quilex::user::UpdateDataHandler> g_updateData{nullptr};
}
void quilex::user::SetUpdateDataHandler(UpdateDataHandler handler) { g_updateData = handler; }
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  UpdateDataHandler h = g_updateData.load();
  return h ? h(this, bSaveAndValidate) : FALSE;
}
