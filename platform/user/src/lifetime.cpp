// Creating and destroying windows: the creation messages, parent
// notifications, the destruction of a tree and of owned windows.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- creation -----------------------------------------------------------------------------------
static void ParentNotify(HWND child, UINT event) {
  // each ancestor hears of it until a window that asks not to tell its parent
  HWND h = child;
  // Goes in the high word of wParam beside the event. It is read once, before any ancestor is
  // told, because a handler run by the loop may destroy the child.
  UINT cid;
  {
    LockedWnd c(child);
    cid = c ? (UINT)c->id : 0;
  }
  // Sent without the lock, since SendMessage may run a window procedure. Each ancestor gets the id
  // and handle of the child itself, not of the window directly below it.
  for (HWND parent; (parent = NotifiedParent(h)) != nullptr; h = parent)
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, cid), (LPARAM)child);
}

// The record enters the window table first; then come WM_GETMINMAXINFO (framed windows that are no
// children), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, a child's parent
// notification and ShowWindow. Handlers may destroy the window at any of these, so code after a
// send finds the record again by handle instead of keeping a pointer.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                    int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  auto queue = CurrentQueue();
  std::shared_ptr<Wnd> w;
  HWND h;
  // HWND_MESSAGE is a marker, not a window. It is cleared so that the owner lookup below does not
  // take it for a handle.
  bool messageOnly = hWndParent == HWND_MESSAGE;
  if (messageOnly) hWndParent = nullptr;
  ForgetWindowsOfEarlierSession();
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto cls = FindClassLocked(lpClassName);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Wnd* parent = Desktop();
    HWND owner = nullptr;
    // A child needs a live parent. For other windows hWndParent only names an owner, and the
    // parent stays the desktop.
    if (dwStyle & WS_CHILD) {
      parent = hWndParent ? WndOf(hWndParent) : nullptr;
      if (!parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else if (hWndParent) {
      Wnd* o = WndOf(hWndParent);
      if (!o) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      while (o->parent && o->parent != S().desktop.get()) o = o->parent;  // owners are top-level
      owner = o->hwnd;
    }
    // Taken only after class, parent and owner have been checked, so those failures have no handle
    // to give back.
    uint32_t value = AllocHandle();
    if (!value) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    StartListener();
    h = HwndFromValue(value);
    w = std::make_shared<Wnd>();
    w->hwnd = h;
    w->made = NextWindowMade();
    w->cls = cls;
    w->proc = cls->proc;
    // The window stays hidden during the creation messages; ShowWindow at the end makes it
    // visible.
    w->style = dwStyle & ~WS_VISIBLE;
    if ((dwStyle & (WS_CHILD | WS_POPUP)) == 0) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->exStyle = dwExStyle;
    // WS_CAPTION is made of two bits, so it is compared whole: a plain border sets just one of
    // them.
    if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_THICKFRAME) || (dwExStyle & WS_EX_DLGMODALFRAME))
      w->exStyle |= WS_EX_WINDOWEDGE;
    w->id = (UINT_PTR)hMenu;
    w->hInstance = hInstance;
    w->owner = owner;
    w->queue = queue;
    w->tid = queue->tid;
    // Bytes rounded up to LONG_PTR slots, plus one. With 8-byte slots 12 bytes give (12 + 7) / 8 +
    // 1 = 3, and 0 bytes still give 1.
    w->extra.assign((cls->cbWndExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR) + 1, 0);
    if (lpWindowName) w->text = lpWindowName;
    // default positions
    if (!(dwStyle & WS_CHILD)) {
      // on the primary monitor's work area, where the desktop puts a window
      // it places itself: 3/4 of it, in a cascade, whole on it
      const RECT work = MonitorList().front().work;
      const int aw = std::max(1, (int)(work.right - work.left)), ah = std::max(1, (int)(work.bottom - work.top));
      // A default width decides the height too, whatever nHeight says; likewise a default x
      // decides y.
      if (nWidth == CW_USEDEFAULT) {
        nWidth = aw * 3 / 4;
        nHeight = ah * 3 / 4;
      }
      if (x == CW_USEDEFAULT) {
        // Steps run 0, 26 ... 234 and start over after ten windows. The clamp keeps the window on
        // the work area: 1500 wide on 1600 leaves 100, so a step of 104 becomes 100.
        const int step = 26 * (S().cascade++ % 10);
        x = work.left + std::max(0, std::min(step, aw - nWidth));
        y = work.top + std::max(0, std::min(step, ah - nHeight));
      }
    } else {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
    }
    w->messageOnly = messageOnly;
    w->rcWindow = RECT{x, y, x + std::max(0, nWidth), y + std::max(0, nHeight)};
    // Provisional: the client area covers the whole window until WM_NCCALCSIZE is answered.
    w->rcClient = RECT{0, 0, std::max(0, nWidth), std::max(0, nHeight)};
    S().wnds[value] = w;
    cls->windows++;
    InsertZ(w.get(), parent, (dwStyle & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  }
  if (!(dwStyle & WS_CHILD) && !messageOnly) HoldIfBehindModal(h);

  // Position and size are the resolved ones, with defaults replaced, while the styles are those
  // the caller passed.
  CREATESTRUCT cs{lpParam,
                  hInstance,
                  hMenu,
                  hWndParent,
                  nHeight,
                  nWidth,
                  y,
                  x,
                  (LONG)dwStyle,
                  lpWindowName,
                  IsAtom(lpClassName) ? nullptr : lpClassName,
                  dwExStyle};
  {
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    bool any = false;
    // The hook may refuse the window. None of the creation messages has been sent yet, so the
    // record goes without WM_NCDESTROY.
    if (CallHooks(WH_CBT, HCBT_CREATEWND, (WPARAM)h, (LPARAM)&cbt, &any) != 0 && any) {
      ForgetWindow(h);
      return nullptr;
    }
  }
  AttachCreating(h);

  if (!(dwStyle & WS_CHILD)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{g_screenCx, g_screenCy};
    mmi.ptMaxTrackSize = POINT{g_screenCx + 8, g_screenCy + 8};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    if ((dwStyle & WS_THICKFRAME) || (dwStyle & WS_CAPTION) == WS_CAPTION) {
      SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (Wnd* p = WndOf(h)) {
        RECT& r = p->rcWindow;
        int cx = std::min<int>(r.right - r.left, mmi.ptMaxTrackSize.x);
        int cy = std::min<int>(r.bottom - r.top, mmi.ptMaxTrackSize.y);
        r.right = r.left + cx;
        r.bottom = r.top + cy;
      }
    }
  }

  // A zero answer refuses the window. It then gets WM_NCDESTROY but no WM_DESTROY, as it has not
  // seen WM_CREATE; the handler may also have destroyed it already.
  if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
    if (IsWindow(h)) {
      SendMessage(h, WM_NCDESTROY, 0, 0);
      ForgetWindow(h);
    }
    return nullptr;
  }
  {
    NCCALCSIZE_PARAMS p{};
    RECT wr;
    {
      LockedWnd p2(h);
      if (!p2) return nullptr;
      wr = p2->rcWindow;
    }
    p.rgrc[0] = wr;
    // With wParam FALSE, lParam is one rectangle: the window's going in, the client area's coming
    // back. A window at (100,100) answered with left 104 and top 130 gets a client origin of
    // (4,30).
    SendMessage(h, WM_NCCALCSIZE, FALSE, (LPARAM)&p.rgrc[0]);
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* p2 = WndOf(h)) {
      RECT c = p.rgrc[0];
      c.right = std::max(c.right, c.left);
      c.bottom = std::max(c.bottom, c.top);
      p2->rcClient = RECT{c.left - wr.left, c.top - wr.top, c.right - wr.left, c.bottom - wr.top};
    }
  }
  if (SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(h);
    // Set after DestroyWindow, whose handlers could change the last error.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  {
    RECT cr;
    POINT org;
    {
      LockedWnd p2(h);
      cr = p2->rcClient;
      org = POINT{p2->rcWindow.left + cr.left, p2->rcWindow.top + cr.top};
    }
    // WM_SIZE carries the client size and WM_MOVE the client origin, not those of the window
    // rectangle.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  }
  if (dwStyle & WS_CHILD) ParentNotify(h, WM_CREATE);
  if (!IsWindow(h)) return nullptr;
  if ((dwStyle & WS_VISIBLE) && !messageOnly) {
    int cmd = (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (Wnd* p2 = WndOf(h)) p2->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    ShowWindow(h, cmd);
  }
  return IsWindow(h) ? h : nullptr;
}

// ---- destruction --------------------------------------------------------------------------------
static void SendDestroyTree(HWND h) {
  // Parents hear WM_DESTROY before their children. The children are listed afterwards, as handles,
  // because the handler may have destroyed some.
  SendMessage(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h))
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
  }
  for (HWND c : kids) {
    {
      LockedWnd cw(c);
      if (!cw || cw->destroying) continue;
      // Makes a DestroyWindow call from the child's own handler return FALSE, so its destruction
      // does not start twice.
      cw->destroying = true;
    }
    SendDestroyTree(c);
  }
}

static void SendNcDestroyTree(HWND h) {
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h))
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
  }
  // Children go first, so a window's WM_NCDESTROY comes after those of its descendants.
  for (HWND c : kids) SendNcDestroyTree(c);
  std::shared_ptr<Queue> q;
  {
    LockedWnd w(h);
    if (!w) return;
    q = w->queue;
    auto& s = S();
    if (s.capture == h) s.capture = nullptr;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
  }
  if (q) KillWindowTimers(*q, h);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  HMENU bar = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h)) {
      if (w->cls) w->cls->windows--;
      // For a child the id is a number, not a menu. It must be read before ForgetWindow drops the
      // record.
      if (!(w->style & WS_CHILD)) bar = (HMENU)w->id;
    }
    ForgetWindow(h);
  }
  // the menu bar and the system menu go with the window
  if (bar && IsMenu(bar)) DestroyMenu(bar);
  quilex::user::ForgetSystemMenu(h);
}

BOOL DestroyWindow(HWND hWnd) {
  {
    LockedWnd w(hWnd);
    if (!w || w == S().desktop.get()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->tid != ::GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return FALSE;
  }
  bool any = false;
  if (CallHooks(WH_CBT, HCBT_DESTROYWND, (WPARAM)hWnd, 0, &any) != 0 && any) return FALSE;
  {
    LockedWnd w(hWnd);
    // Checked again because the hook ran without the lock and may have destroyed the window.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
  }
  ParentNotify(hWnd, WM_DESTROY);
  if (IsWindowVisible(hWnd) || (GetWindowLong(hWnd, GWL_STYLE) & WS_VISIBLE))
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // owned windows go first
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Owners and owned windows are top-level, so the desktop's children are the whole list to
    // search.
    for (Wnd* t : Desktop()->children)
      if (t->owner == hWnd) owned.push_back(t->hwnd);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (!IsWindow(hWnd)) return TRUE;
  NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Destroyed);
  SendDestroyTree(hWnd);
  SendNcDestroyTree(hWnd);
  return TRUE;
}
