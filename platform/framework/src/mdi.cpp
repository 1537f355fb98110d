// MDI: the client window that keeps the child frames (activation, maximise,
// tile, cascade, the window list in the "Window" menu), the main MDI frame
// and the child frames.
#include <platform/mdi.h>

#include <platform/debug.h>
#include <platform/controls.h>
#include <platform/menu.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// What the client window keeps: its children in creation order (the window
// list's numbering), the active one, and the window menu.
struct ClientData {
  // Filled from WM_PARENTNOTIFY and emptied by Forget. RefreshWindowMenu and ChildOfCommand both
  // count along this order.
  std::vector<HWND> children;
  HWND active = nullptr;
  // Borrowed: items are added and removed, but the menu itself is not destroyed here.
  HMENU windowMenu = nullptr;
  UINT idFirstChild = AFX_IDM_FIRST_MDICHILD;
  int listed = 0;  // items (with the separator) appended to the window menu
  // The cascade step for the next child without a place of its own; Cascade sets it to the number
  // of windows it arranged.
  int nextCascade = 0;
  HMENU decorated = nullptr;  // the menu bar that carries a maximised child's menu and buttons
  // The child whose system menu and buttons are on the bar. It is set and cleared together with
  // decorated.
  HWND decoratedFor = nullptr;
};
// One map per thread, as a window's messages run on the thread that created it. References into a
// std::map survive the insertion of other clients, so a ClientData stays valid through nested
// messages until WM_NCDESTROY erases it.
std::map<HWND, ClientData>& Clients() {
  static thread_local std::map<HWND, ClientData> clients;
  return clients;
}
// Uses find, so a question about an unknown window adds no empty record. Callers must expect null.
ClientData* DataOf(HWND client) {
  auto it = Clients().find(client);
  return it == Clients().end() ? nullptr : &it->second;
}

// Window handles travel through message parameters as 32-bit values. H2L and L2H are a pair: what
// one side packs, the other must unpack.
LPARAM H2L(HWND h) { return (LPARAM)HwndToValue(h); }
HWND L2H(LPARAM l) { return HwndFromValue((uint32_t)l); }

bool IsMdiChild(HWND h) { return h && (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_MDICHILD); }

// The children in z-order, top first.
std::vector<HWND> ZOrder(HWND client) {
  // The result is a snapshot, so callers can raise, move or activate children while they go
  // through it.
  std::vector<HWND> out;
  for (HWND h = ::GetWindow(client, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (IsMdiChild(h)) out.push_back(h);
  return out;
}

// The window list at the end of the window menu: a separator, then
// "&1 Title" ... for the first nine children, the active one checked.
void RefreshWindowMenu(HWND client, ClientData& d) {
  if (!d.windowMenu || !::IsMenu(d.windowMenu)) {
    // The menu is gone and its list items with it; a count kept here would later delete items from
    // another menu.
    d.listed = 0;
    return;
  }
  // Removes the old list from the end, which relies on the list being the last thing in the menu.
  // Three children make listed 4: the separator and three titles.
  for (; d.listed > 0; --d.listed) {
    int n = ::GetMenuItemCount(d.windowMenu);
    if (n <= 0) break;
    ::DeleteMenu(d.windowMenu, n - 1, MF_BYPOSITION);
  }
  int shown = 0;
  for (HWND h : d.children) {
    if (!::IsWindow(h) || shown >= 9) continue;
    // The separator comes with the first child, so an empty list leaves no stray line in the menu.
    if (shown == 0) {
      ::AppendMenu(d.windowMenu, MF_SEPARATOR, 0, nullptr);
      ++d.listed;
    }
    char title[256] = "";
    ::GetWindowText(h, title, sizeof title);
    CString text;
    // The number shown is one more than the id's offset: the first live child is "&1" with
    // idFirstChild, the third is "&3" with idFirstChild + 2.
    text.Format("&%d %s", shown + 1, title);
    UINT flags = MF_STRING | (h == d.active ? MF_CHECKED : MF_UNCHECKED);
    ::AppendMenu(d.windowMenu, flags, d.idFirstChild + shown, text);
    ++d.listed;
    ++shown;
  }
  (void)client;
}

// Which child a window-list command names.
HWND ChildOfCommand(ClientData& d, UINT id) {
  if (id < d.idFirstChild || id >= d.idFirstChild + 9) return nullptr;
  size_t i = id - d.idFirstChild, shown = 0;
  for (HWND h : d.children) {
    // Dead windows are skipped just as in RefreshWindowMenu. The two loops must agree, or a
    // command would activate another child than the one listed.
    if (!::IsWindow(h)) continue;
    if (shown++ == i) return h;
  }
  return nullptr;
}

// A maximised child has no caption: its system menu ("&-", Alt+-) leads the
// frame's menu bar and its minimise, restore and close buttons end it.
const UINT kChildButtons[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};

void Undecorate(ClientData& d) {
  if (!d.decorated) return;
  HMENU bar = d.decorated;
  // The record is cleared before the menu is checked, so it is right even when the bar has already
  // been destroyed.
  d.decorated = nullptr;
  d.decoratedFor = nullptr;
  if (!::IsMenu(bar)) return;
  ::RemoveMenu(bar, 0, MF_BYPOSITION);  // the child's system menu stays the child's
  // The buttons are found by command id, so items added or removed elsewhere on the bar don't
  // matter.
  for (UINT id : kChildButtons) ::DeleteMenu(bar, id, MF_BYCOMMAND);
}

// Compares what the bar carries with what it should carry and changes only the difference, so it
// can be called after any change of active child, zoom state or menu.
void UpdateDecoration(HWND client, ClientData& d) {
  HWND frame = ::GetParent(client);
  HMENU bar = frame ? ::GetMenu(frame) : nullptr;
  // Only an active child that is maximised gets its menu and buttons on the bar; in other cases
  // want is null and an existing decoration is removed.
  HWND want = d.active && ::IsWindow(d.active) && ::IsZoomed(d.active) ? d.active : nullptr;
  if (d.decorated && (d.decorated != bar || d.decoratedFor != want)) Undecorate(d);
  if (want && bar && !d.decorated) {
    // the child's system menu, shown as the child's icon (its mnemonic stays "-")
    if (HMENU sys = ::GetSystemMenu(want, FALSE)) {
      MENUITEMINFO mii{};
      mii.cbSize = sizeof mii;
      mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_BITMAP | MIIM_DATA;
      mii.fType = MFT_STRING;
      mii.dwTypeData = const_cast<LPSTR>("&-");
      mii.hSubMenu = sys;
      mii.hbmpItem = HBMMENU_SYSTEM;
      // HBMMENU_SYSTEM takes the icon of the window whose handle is in dwItemData.
      mii.dwItemData = (ULONG_PTR)want;
      ::InsertMenuItem(bar, 0, TRUE, &mii);
    }
    // Owner-drawn items have no look of their own: DefFrameProc gives their size in WM_MEASUREITEM
    // and paints them in WM_DRAWITEM.
    for (UINT id : kChildButtons) ::AppendMenu(bar, MF_OWNERDRAW | MF_RIGHTJUSTIFY, id, nullptr);
    d.decorated = bar;
    d.decoratedFor = want;
  }
  // A changed menu bar isn't repainted by itself.
  if (frame) ::DrawMenuBar(frame);
}

// The single place where the active child changes. The old child is told first, then the new one
// is raised, shown and told, and last the window list and menu bar follow. A null child means none
// is active.
void Activate(HWND client, ClientData& d, HWND child) {
  if (child && !IsMdiChild(child)) return;
  HWND prev = d.active;
  // Activating the active child again only raises it; no activation messages are sent.
  if (prev == child) {
    if (child) ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  // Read before any message goes out, since the old child's handlers may change its state.
  bool wasMax = prev && ::IsWindow(prev) && ::IsZoomed(prev);
  // Set before the messages, so a handler that asks WM_MDIGETACTIVE already gets the new child.
  // CMDIChildWnd::OnMDIActivate does this when it updates the frame's title.
  d.active = child;
  if (prev && ::IsWindow(prev)) {
    ::SendMessage(prev, WM_NCACTIVATE, FALSE, 0);
    ::SendMessage(prev, WM_MDIACTIVATE, (WPARAM)H2L(prev), H2L(child));
  }
  if (child) {
    ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (wasMax && prev && ::IsWindow(prev)) {
      // the maximised state passes to the newly active child
      ::ShowWindow(child, SW_MAXIMIZE);
      ::ShowWindow(prev, SW_SHOWNOACTIVATE);
      ::ShowWindow(prev, SW_RESTORE);
    }
    // CMDIChildWnd::Create makes its window without WS_VISIBLE, and this is where it first
    // appears.
    if (!::IsWindowVisible(child)) ::ShowWindow(child, SW_SHOWNA);
    ::SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    ::SendMessage(child, WM_MDIACTIVATE, (WPARAM)H2L(prev), H2L(child));
  }
  RefreshWindowMenu(client, d);
  UpdateDecoration(client, d);
}

RECT ClientArea(HWND client) {
  RECT rc{0, 0, 0, 0};
  ::GetClientRect(client, &rc);
  return rc;
}

void Cascade(HWND client, ClientData& d) {
  std::vector<HWND> z = ZOrder(client);
  std::vector<HWND> list;
  // ZOrder lists the top window first; going backwards puts the top one last, so it gets the last
  // step and stays in front.
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if (::IsWindowVisible(*it) && !::IsIconic(*it)) list.push_back(*it);
  if (list.empty()) return;
  // A maximised child is restored first, so that it can take its place among the others.
  if (d.active && ::IsZoomed(d.active)) ::ShowWindow(d.active, SW_RESTORE);
  RECT rc = ClientArea(client);
  int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYSIZEFRAME);
  int n = (int)list.size();
  // Leaves room for n - 1 steps but never goes below half the client area. With a width of 800 and
  // a step of 25, 4 windows get 725; 20 windows would get 325 and so get 400.
  int w = std::max<int>((rc.right - rc.left) - step * (n - 1), (rc.right - rc.left) / 2);
  int h = std::max<int>((rc.bottom - rc.top) - step * (n - 1), (rc.bottom - rc.top) / 2);
  for (int i = 0; i < n; ++i)  // bottom of the z-order first, the top one ends in front
    ::SetWindowPos(list[i], HWND_TOP, rc.left + step * i, rc.top + step * i, w, h, SWP_NOACTIVATE);
  d.nextCascade = n;
}

void Tile(HWND client, ClientData& d, WPARAM how) {
  std::vector<HWND> list;
  for (HWND h : ZOrder(client))
    if (::IsWindowVisible(h) && !::IsIconic(h)) list.push_back(h);
  if (list.empty()) return;
  if (d.active && ::IsZoomed(d.active)) ::ShowWindow(d.active, SW_RESTORE);
  RECT rc = ClientArea(client);
  int n = (int)list.size();
  // up to three side by side (vertical) or stacked (horizontal), then a grid
  int cols, rows;
  if (n <= 3) {
    cols = (how & MDITILE_HORIZONTAL) ? 1 : n;
    rows = (how & MDITILE_HORIZONTAL) ? n : 1;
  } else {
    // The columns are the square root rounded up. Five windows give 3 columns and (5 + 3 - 1) / 3
    // = 2 rows, with the last cell empty.
    cols = (int)std::ceil(std::sqrt((double)n));
    rows = (n + cols - 1) / cols;
  }
  int W = rc.right - rc.left, H = rc.bottom - rc.top;
  for (int i = 0; i < n; ++i) {
    int c = i % cols, r = i / cols;
    // Both edges come from the same formula, so neighbours meet without gaps despite the rounding:
    // a width of 100 in 3 columns gives the edges 0, 33, 66 and 100.
    int x0 = rc.left + W * c / cols, x1 = rc.left + W * (c + 1) / cols;
    int y0 = rc.top + H * r / rows, y1 = rc.top + H * (r + 1) / rows;
    ::SetWindowPos(list[i], nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ArrangeIcons(HWND client) {
  RECT rc = ClientArea(client);
  // minimised children: a caption's height, 160 pixels wide
  const int w = 160, h = ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYSIZEFRAME);
  // Icons fill the bottom row from the left, then the row above it.
  int x = rc.left, y = rc.bottom - h;
  for (HWND c : ZOrder(client)) {
    if (!::IsIconic(c)) continue;
    ::SetWindowPos(c, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    x += w;
    // Starts a new row when the next icon would not fit. A width of 500 holds three, at 0, 160 and
    // 320, since 480 + 160 is too wide.
    if (x + w > rc.right) {
      x = rc.left;
      y -= h;
    }
  }
}

// Where a new child goes when it has no place of its own: the next step of
// the cascade, three quarters of the client area.
RECT DefaultChildRect(HWND client, ClientData& d) {
  RECT rc = ClientArea(client);
  int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYSIZEFRAME);
  int w = std::max<int>((rc.right - rc.left) * 3 / 4, 100), h = std::max<int>((rc.bottom - rc.top) * 3 / 4, 80);
  // Each call uses up a cascade step, so it should be made once per new child.
  int i = d.nextCascade++;
  int x = step * i, y = step * i;
  // When the step would run over the edge the cascade starts again at 0,0, and the next child
  // takes step 1. With a width of 800 the child is 600 wide, so at a step of 25 the steps 0 to 8
  // fit and step 9 wraps, if the height allowed it that far.
  if (x + w > rc.right || y + h > rc.bottom) {
    d.nextCascade = 1;
    x = y = 0;
  }
  return RECT{x, y, x + w, y + h};
}

void Forget(HWND client, ClientData& d, HWND child) {
  // A handle that isn't listed ends the call, so it can be made for windows that were never
  // children of this client.
  auto it = std::find(d.children.begin(), d.children.end(), child);
  if (it == d.children.end()) return;
  d.children.erase(it);
  // Takes the child's system menu off the bar while the child still exists.
  if (d.decoratedFor == child) Undecorate(d);
  if (d.active == child) {
    // With active already null, Activate sees no previous child: it sends the leaving one no
    // messages and doesn't pass on its maximised state.
    d.active = nullptr;
    // the next child in z-order becomes active
    for (HWND h : ZOrder(client))
      if (h != child && ::IsWindowVisible(h)) {
        Activate(client, d, h);
        break;
      }
    // Reached only when no visible child could take over. The null lParam tells
    // CMDIChildWnd::OnMDIActivate that nothing follows.
    if (!d.active && ::IsWindow(child)) {
      // no child left: the leaving one hands the frame its own menu back
      ::SendMessage(child, WM_NCACTIVATE, FALSE, 0);
      ::SendMessage(child, WM_MDIACTIVATE, (WPARAM)H2L(child), 0);
    }
  }
  // Needed when an inactive child leaves, since Activate didn't run and the list still shows the
  // child.
  RefreshWindowMenu(client, d);
}

LRESULT CALLBACK MdiClientProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_CREATE or after WM_NCDESTROY, so the cases below test
  // it.
  ClientData* d = DataOf(h);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // Creates the record. The pointer fetched above was looked up before this, so nd is used
      // instead.
      ClientData& nd = Clients()[h];
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        nd.windowMenu = (HMENU)ccs->hWindowMenu;
        // An id of zero keeps the default AFX_IDM_FIRST_MDICHILD.
        if (ccs->idFirstChild) nd.idFirstChild = ccs->idFirstChild;
      }
      return 0;
    }
    // The record ends with the window's last message, and d must not be used after the erase.
    case WM_NCDESTROY: Clients().erase(h); return ::DefWindowProc(h, msg, wParam, lParam);
    case WM_PARENTNOTIFY:
      // The system sends this while a child is being created, before CreateWindowEx returns. It is
      // the one place that lists children, whether they come from WM_MDICREATE or from
      // CMDIChildWnd::Create.
      if (d && LOWORD(wParam) == WM_CREATE) {
        HWND child = L2H(lParam);
        // Windows inside a child also notify their ancestors, so the sender must carry the MDI
        // style and have this client as its direct parent.
        if (IsMdiChild(child) && ::GetParent(child) == h &&
            std::find(d->children.begin(), d->children.end(), child) == d->children.end()) {
          d->children.push_back(child);
          RefreshWindowMenu(h, *d);
        }
      } else if (d && LOWORD(wParam) == WM_DESTROY) {
        Forget(h, *d, L2H(lParam));
      }
      return 0;
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<MDICREATESTRUCT*>(lParam);
      if (!d || !mcs) return 0;
      RECT r{mcs->x, mcs->y, mcs->x + mcs->cx, mcs->y + mcs->cy};
      // A default in either x or cx replaces the whole rectangle, position and size alike.
      if (mcs->x == CW_USEDEFAULT || mcs->cx == CW_USEDEFAULT) r = DefaultChildRect(h, *d);
      HWND child =
          ::CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle,
                           (mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE) & ~(DWORD)WS_POPUP, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, h, nullptr, nullptr, (LPVOID)mcs->lParam);
      if (!child) return 0;
      // By now WM_PARENTNOTIFY has listed the child, so the window list built by Activate includes
      // it.
      Activate(h, *d, child);
      return H2L(child);
    }
    case WM_MDIDESTROY: {
      HWND child = L2H((LPARAM)wParam);
      // Destroying the child sends WM_PARENTNOTIFY back here, and Forget then chooses the next
      // active child.
      if (IsMdiChild(child) && ::GetParent(child) == h) ::DestroyWindow(child);
      return 0;
    }
    // Sent to the client this is a request, with the child in wParam. Activate sends the same
    // message to the children as a notice, with the old child in wParam and the new one in lParam.
    case WM_MDIACTIVATE:
      // no child named: the active one stays
      if (d && wParam) Activate(h, *d, L2H((LPARAM)wParam));
      return 0;
    case WM_NCACTIVATE:
      // the active child's caption follows (a docked frame may hold the activation meanwhile)
      if (d && d->active && ::IsWindow(d->active)) ::SendMessage(d->active, WM_NCACTIVATE, wParam, 0);
      return TRUE;
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = d && d->active && ::IsZoomed(d->active);
      return d ? H2L(d->active) : 0;
    case WM_MDINEXT: {
      if (!d) return 0;
      std::vector<HWND> z;
      for (HWND c : ZOrder(h))
        if (::IsWindowVisible(c)) z.push_back(c);
      if (z.size() < 2) return 0;
      HWND from = wParam ? L2H((LPARAM)wParam) : d->active;
      // A nonzero lParam means backwards: the bottom window comes to the top.
      if (lParam) {
        Activate(h, *d, z.back());
      } else {
        HWND next = z[1];
        // The current top window goes to the bottom, so repeated calls visit every visible child.
        // From the order 1, 2, 3 a step forward gives 2, 3, 1, and a step back from there gives 1,
        // 2, 3 again.
        if (from == z[0]) ::SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Activate(h, *d, next);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE: {
      HWND child = L2H((LPARAM)wParam);
      if (IsMdiChild(child)) ::ShowWindow(child, SW_MAXIMIZE);
      // The zoom state may have changed, so the menu bar gains or loses the child's buttons.
      if (d) UpdateDecoration(h, *d);
      return 0;
    }
    case WM_MDIRESTORE: {
      HWND child = L2H((LPARAM)wParam);
      if (IsMdiChild(child)) ::ShowWindow(child, SW_RESTORE);
      if (d) UpdateDecoration(h, *d);
      return 0;
    }
    case WM_MDICASCADE:
      if (d) Cascade(h, *d);
      return TRUE;
    case WM_MDITILE:
      if (d) Tile(h, *d, wParam);
      return TRUE;
    case WM_MDIICONARRANGE: ArrangeIcons(h); return 0;
    // Either handle may be null, which leaves that menu as it is. The answer is the frame's menu
    // bar from before the call.
    case WM_MDISETMENU: {
      HWND frame = ::GetParent(h);
      HMENU old = frame ? ::GetMenu(frame) : nullptr;
      HMENU frameMenu = (HMENU)wParam, windowMenu = (HMENU)lParam;
      if (d && windowMenu && windowMenu != d->windowMenu) {
        // the list moves to the new window menu
        HMENU prev = d->windowMenu;
        RefreshWindowMenu(h, *d);  // keeps the count right before removing
        if (prev && ::IsMenu(prev)) {
          // The list is taken out of the old menu while listed still counts that menu's items;
          // only then does windowMenu change.
          for (; d->listed > 0; --d->listed) {
            int n = ::GetMenuItemCount(prev);
            if (n <= 0) break;
            ::DeleteMenu(prev, n - 1, MF_BYPOSITION);
          }
        }
        d->listed = 0;
        d->windowMenu = windowMenu;
        RefreshWindowMenu(h, *d);
      }
      if (frame && frameMenu && frameMenu != old) {
        // Must come before SetMenu: a menu bar can be shared through its template and shown again
        // later, and it would keep the buttons of this child.
        if (d) Undecorate(*d);  // the old bar goes back to what it was
        ::SetMenu(frame, frameMenu);
      }
      // Puts a maximised child's menu and buttons on the bar that is now shown.
      if (d) UpdateDecoration(h, *d);
      return (LRESULT)old;
    }
    case WM_MDIREFRESHMENU:
      // DefMDIChildProc sends this after a child's title has changed.
      if (d) RefreshWindowMenu(h, *d);
      return (LRESULT)(::GetParent(h) ? ::GetMenu(::GetParent(h)) : nullptr);
    case WM_SIZE:
      // a maximised child keeps filling the client area
      if (d && d->active && ::IsZoomed(d->active)) {
        // The client area is grown by the child's caption and borders, so these fall outside and
        // the child's inner area fills the client exactly.
        RECT rc = ClientArea(h);
        ::AdjustWindowRectEx(&rc, (DWORD)::GetWindowLong(d->active, GWL_STYLE), FALSE,
                             (DWORD)::GetWindowLong(d->active, GWL_EXSTYLE));
        ::SetWindowPos(d->active, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return ::DefWindowProc(h, msg, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT rc = ClientArea(h);
      ::FillRect((HDC)wParam, &rc, ::GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    default: return ::DefWindowProc(h, msg, wParam, lParam);
  }
}

}  // namespace

namespace quilex::framework {
void RegisterMdiClientClass() {
  WNDCLASS wc{};
  // CreateClient calls this for each client window; a class that is already known is left as it
  // is.
  if (::GetClassInfo(nullptr, "MDIClient", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &MdiClientProc;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "MDIClient";
  ::RegisterClass(&wc);
}
}  // namespace quilex::framework

LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A frame without a client, or with one that has no record, is accepted: d is null and the MDI
  // parts are skipped.
  ClientData* d = hWndMDIClient ? DataOf(hWndMDIClient) : nullptr;
  switch (uMsg) {
    case WM_COMMAND:
      // A zero lParam means a menu or an accelerator; commands from controls carry the control's
      // handle.
      if (d && lParam == 0) {
        if (HWND child = ChildOfCommand(*d, LOWORD(wParam))) {
          Activate(hWndMDIClient, *d, child);
          return 0;
        }
        // the maximised child's buttons and system menu on the menu bar
        if (LOWORD(wParam) >= 0xF000 && d->active) {
          ::SendMessage(d->active, WM_SYSCOMMAND, LOWORD(wParam), 0);
          return 0;
        }
      }
      break;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Only menu items from 0xF000 up, the range of system commands, are treated as the caption
      // buttons; other owner-drawn items go to the default procedure.
      if (mis && mis->CtlType == ODT_MENU && mis->itemID >= 0xF000) {
        mis->itemWidth = (UINT)::GetSystemMetrics(SM_CXMENUSIZE);
        mis->itemHeight = (UINT)::GetSystemMetrics(SM_CYMENUSIZE);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis && dis->CtlType == ODT_MENU && dis->itemID >= 0xF000) {
        UINT kind = dis->itemID == SC_MINIMIZE  ? DFCS_CAPTIONMIN
                    : dis->itemID == SC_RESTORE ? DFCS_CAPTIONRESTORE
                                                : DFCS_CAPTIONCLOSE;
        RECT r = dis->rcItem;
        ::InflateRect(&r, -1, -2);
        ::DrawFrameControl(dis->hDC, &r, DFC_CAPTION, kind | ((dis->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
        return TRUE;
      }
      break;
    }
    case WM_SYSCOMMAND:
      // Alt+- opens the active child's system menu (a maximised child's is
      // the "&-" item of the bar, which the bar's own mnemonics find)
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == '-' && d && d->active && ::IsWindow(d->active) &&
          !::IsZoomed(d->active)) {
        ::SendMessage(d->active, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
      }
      break;
    case WM_SIZE:
      // the client fills the frame (the frame's layout may place it again)
      if (hWndMDIClient && ::IsWindow(hWndMDIClient)) {
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        ::MoveWindow(hWndMDIClient, 0, 0, rc.right, rc.bottom, TRUE);
      }
      break;
    case WM_SETFOCUS:
      if (hWndMDIClient && ::IsWindow(hWndMDIClient)) {
        // A hidden active child can't take the focus, so it goes to the client window instead.
        HWND active = d ? d->active : nullptr;
        ::SetFocus(active && ::IsWindowVisible(active) ? active : hWndMDIClient);
        return 0;
      }
      break;
    default: break;
  }
  return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The child's default procedure doesn't touch ClientData: whatever concerns the other children
  // is asked of the client by message.
  HWND client = ::GetParent(hWnd);
  switch (uMsg) {
    case WM_SETTEXT: {
      // The new title must be stored first, because the refresh reads it back with GetWindowText.
      LRESULT r = ::DefWindowProc(hWnd, uMsg, wParam, lParam);
      if (client) ::SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
      return r;
    }
    case WM_CLOSE:
      // The default procedure is not called, as it would destroy the window directly. The request
      // goes to the client, which destroys the child.
      if (client) ::SendMessage(client, WM_MDIDESTROY, (WPARAM)H2L(hWnd), 0);
      return 0;
    case WM_MOUSEACTIVATE: {
      LRESULT r = ::DefWindowProc(hWnd, uMsg, wParam, lParam);
      // A click anywhere in an inactive child activates it. The default procedure's answer is
      // still what the caller gets.
      if (client && (HWND)L2H(::SendMessage(client, WM_MDIGETACTIVE, 0, 0)) != hWnd)
        ::SendMessage(client, WM_MDIACTIVATE, (WPARAM)H2L(hWnd), 0);
      return r;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked out before the
      // comparison.
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
          // Passed to the client rather than done here, so that the menu bar's decoration is
          // updated along with the zoom state.
          if (client) ::SendMessage(client, WM_MDIMAXIMIZE, (WPARAM)H2L(hWnd), 0);
          return 0;
        case SC_RESTORE:
          if (client) ::SendMessage(client, WM_MDIRESTORE, (WPARAM)H2L(hWnd), 0);
          return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          // The comparison gives 1 for the previous window and 0 for the next, which is the
          // direction WM_MDINEXT reads from lParam.
          if (client) ::SendMessage(client, WM_MDINEXT, (WPARAM)H2L(hWnd), (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        default: break;
      }
      break;
    default: break;
  }
  return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// ---- CMDIFrameWnd ----------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}
CMDIFrameWnd::~CMDIFrameWnd() = default;

// Looks from the right for the first pop-up holding a command between ID_WINDOW_NEW and
// ID_WINDOW_TILE_VERT. Only the items directly in each pop-up are tested.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar || !::IsMenu(hMenuBar)) return nullptr;
  int n = ::GetMenuItemCount(hMenuBar);
  for (int i = n - 1; i >= 0; --i) {
    HMENU sub = ::GetSubMenu(hMenuBar, i);
    if (!sub) continue;
    int m = ::GetMenuItemCount(sub);
    for (int k = 0; k < m; ++k) {
      UINT id = ::GetMenuItemID(sub, k);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return sub;
    }
  }
  // Without such a command, the last but one entry is taken: the fourth of five. It may have no
  // pop-up, and then the result is null.
  return n >= 2 ? ::GetSubMenu(hMenuBar, n - 2) : nullptr;
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  // The menu is loaded here only when the base class left the frame without one.
  if (!::GetMenu(m_hWnd)) {
    if (HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource))) ::SetMenu(m_hWnd, menu);
  }
  // Remembered as the menu to show when no child is active; OnDestroy puts it back as well.
  m_hMenuDefault = ::GetMenu(m_hWnd);
  // The client may have been created before the menu was there. A null wParam leaves the bar alone
  // and only tells the client where its window list goes.
  if (m_hWndMDIClient && m_hMenuDefault)
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, 0, (LPARAM)GetWindowMenuPopup(m_hMenuDefault));
  return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* menu = GetMenu();
  CMenu* windowMenu = menu ? CMenu::FromHandle(GetWindowMenuPopup(menu->m_hMenu)) : nullptr;
  return CreateClient(lpcs, windowMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  quilex::framework::RegisterMdiClientClass();
  CLIENTCREATESTRUCT ccs{pWindowMenu ? (HANDLE)pWindowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
  CRect rc;
  GetClientRect(&rc);
  // The id AFX_IDW_PANE_FIRST makes this the window that RecalcLayout gives the space left by the
  // bars.
  m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, "MDIClient", nullptr,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, rc.Width(),
                                     rc.Height(), m_hWnd, (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, nullptr, &ccs);
  return m_hWndMDIClient != nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  // Set first, so the caller reads FALSE when there is no client window.
  if (pbMaximized) *pbMaximized = FALSE;
  if (!m_hWndMDIClient) return nullptr;
  BOOL max = FALSE;
  HWND h = L2H(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)&max));
  if (pbMaximized) *pbMaximized = max;
  // Null also when the active window has no permanent CMDIChildWnd object.
  return h ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// With no active child the frame itself is the active frame, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? (CFrameWnd*)child : (CFrameWnd*)this;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWnd) {
  if (m_hWndMDIClient && pWnd) ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)H2L(pWnd->m_hWnd), 0);
}
void CMDIFrameWnd::MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  if (pWnd) ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, (WPARAM)H2L(pWnd->m_hWnd), 0);
}
void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIPrev() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  if (pWnd) ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)H2L(pWnd->m_hWnd), 0);
}
// A null argument leaves that menu unchanged. The return value is the bar that was shown before.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = (HMENU)::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
                                   (LPARAM)(pWindowMenu ? pWindowMenu->m_hMenu : nullptr));
  return CMenu::FromHandle(old);
}
void CMDIFrameWnd::MDITile() { ::SendMessage(m_hWndMDIClient, WM_MDITILE, 0, 0); }
void CMDIFrameWnd::MDITile(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDITILE, (WPARAM)nType, 0); }
void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
void CMDIFrameWnd::MDICascade(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, (WPARAM)nType, 0); }

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  // An active child chooses the menu, as it may have one from its template; the default applies
  // only without a child.
  if (CMDIChildWnd* child = MDIGetActive()) {
    child->OnUpdateFrameMenu(TRUE, child, hMenuAlt);
    return;
  }
  HMENU menu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
  if (m_hWndMDIClient && menu)
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)GetWindowMenuPopup(menu));
  DrawMenuBar();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  CMDIChildWnd* child = MDIGetActive();
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  // A document called Notes in a frame titled Editor gives "Notes - Editor". Without a document
  // the frame's title stands alone.
  if (bAddToTitle && doc) SetWindowText(doc->GetTitle() + " - " + m_strTitle);
  else SetWindowText(m_strTitle);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // the active child (its view and document) first
  if (CMDIChildWnd* child = MDIGetActive())
    if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // the window list activates a child
  if (lParam == 0 && m_hWndMDIClient) {
    if (ClientData* d = DataOf(m_hWndMDIClient)) {
      // Checked before the normal routing, so the ids of listed children are not offered to
      // command handlers.
      if (HWND child = ChildOfCommand(*d, LOWORD(wParam))) {
        Activate(m_hWndMDIClient, *d, child);
        return TRUE;
      }
    }
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The client handle is null until CreateClient has run, and DefFrameProc allows for that.
  return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// CMDIFrameWnd::PreTranslateMessage: src/frameaccel.cpp (the children's keys first)

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  CDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr;
  // Each link can be missing: no child, no document, or a document without a template. The command
  // then does nothing.
  if (!t) return;
  CFrameWnd* frame = t->CreateNewFrame(doc, active);
  if (frame) t->InitialUpdateFrame(frame, doc);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    // FALSE marks other ids in the mapped range as not handled, so their routing goes on.
    default: return FALSE;
  }
  return TRUE;
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnDestroy() {
  // the template menus belong to the templates, not to the window
  HMENU shown = ::GetMenu(m_hWnd);
  // Destroying a window also destroys the menu attached to it, so a shared menu has to be replaced
  // by the frame's own before that happens.
  if (shown && shown != m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  CFrameWnd::OnDestroy();
}

// ---- CMDIChildWnd ----------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_MDIACTIVATE()
ON_WM_MOUSEACTIVATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr) {}
CMDIChildWnd::~CMDIChildWnd() = default;

// Climbs two levels, from the child to the client window and on to the frame. The result is null
// while the child has no window.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  HWND frame = client ? ::GetParent(client) : nullptr;
  return frame ? dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(frame)) : nullptr;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  CMDIFrameWnd* frame = pParentWnd;
  if (!frame) {
    CWinApp* app = AfxGetApp();
    // Without a parent, the application's main window is used if it is an MDI frame.
    frame = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
  }
  if (!frame || !frame->m_hWndMDIClient) {
    TRACE("MDI child: there is no MDI frame to hold it\n");
    return FALSE;
  }
  HWND client = frame->m_hWndMDIClient;
  ClientData* d = DataOf(client);
  if (!d) return FALSE;
  RECT r = rect;
  // A default left edge replaces the whole rectangle and moves the cascade one step on.
  if (rect.left == (LONG)CW_USEDEFAULT) r = DefaultChildRect(client, *d);
  if (!lpszClassName)
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  // Stored before the window is created, so that handlers running during creation already find the
  // title.
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // Created hidden, since Activate shows the child once it is ready. The FWS_ bits belong to the
  // framework and are kept out of the window style.
  DWORD style =
      (dwStyle | WS_CHILD | WS_CLIPSIBLINGS) & ~(DWORD)(WS_VISIBLE | WS_POPUP | FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (!CWnd::CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, client, nullptr, pContext))
    return FALSE;
  // the client knows it from WM_PARENTNOTIFY; it becomes the active child
  Activate(client, *d, m_hWnd);
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full, title;
  full.LoadString(nIDResource);
  // The resource string has parts separated by "\n", and the first one is the window title.
  AfxExtractSubString(title, full, 0);
  if (pContext && pContext->m_pNewDocTemplate) {
    if (auto* t = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate)) {
      // The first child of a template loads the menu and the later ones reuse the handle, so a
      // child must not destroy it.
      if (!t->m_hMenuShared) t->m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource));
      m_hMenuShared = t->m_hMenuShared;
      // the template owns the keys its children share
      if (!t->m_hAccelTable) t->m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
      // A table the child already has is kept.
      if (!m_hAccelTable) m_hAccelTable = t->m_hAccelTable;
    }
  }
  // A parent that is no MDI frame becomes null here, and Create then falls back to the main
  // window.
  auto* frame = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
  return Create(nullptr, title, dwDefaultStyle | WS_CHILD, rectDefault, frame, pContext);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Goes through the client, which destroys the window and so leads to Forget by way of
  // WM_PARENTNOTIFY.
  MDIDestroy();
  return TRUE;
}

void CMDIChildWnd::MDIDestroy() {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (client) ::SendMessage(client, WM_MDIDESTROY, (WPARAM)H2L(m_hWnd), 0);
}
void CMDIChildWnd::MDIActivate() {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (client) ::SendMessage(client, WM_MDIACTIVATE, (WPARAM)H2L(m_hWnd), 0);
}
void CMDIChildWnd::MDIMaximize() {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (client) ::SendMessage(client, WM_MDIMAXIMIZE, (WPARAM)H2L(m_hWnd), 0);
}
void CMDIChildWnd::MDIRestore() {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (client) ::SendMessage(client, WM_MDIRESTORE, (WPARAM)H2L(m_hWnd), 0);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd*, HMENU hMenuAlt) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame || !frame->m_hWndMDIClient) return;
  HMENU menu = hMenuAlt;
  // The choice runs from the caller's menu to the template's menu for an active child, and last to
  // the frame's default.
  if (!menu && bActive) menu = m_hMenuShared;
  if (!menu) menu = frame->m_hMenuDefault;
  if (menu) ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)frame->GetWindowMenuPopup(menu));
  frame->DrawMenuBar();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  CDocument* doc = GetActiveDocument();
  // The text change reaches DefMDIChildProc as WM_SETTEXT, which has the client rebuild its window
  // list with the new title.
  SetWindowText(bAddToTitle && doc ? doc->GetTitle() : m_strTitle);
  CMDIFrameWnd* frame = GetMDIFrame();
  // Only the active child's title shows in the frame, so the others leave it alone.
  if (frame && frame->MDIGetActive() == this) frame->OnUpdateFrameTitle(TRUE);
}

// Runs for both children in a switch, the leaving one first. Activate has already recorded the new
// child by then, so MDIGetActive gives the new one in both calls.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  CMDIFrameWnd* frame = GetMDIFrame();
  CView* view = GetActiveView();
  if (bActivate) {
    OnUpdateFrameMenu(TRUE, this, nullptr);
    if (view) {
      view->OnActivateView(TRUE, view, view);
      // Setting the focus only when it is elsewhere avoids needless focus messages.
      if (::GetFocus() != view->m_hWnd) view->SetFocus();
    }
  } else {
    if (view) view->OnActivateView(FALSE, view, view);
    // Forget has cleared the active child before this point, so the frame finds none and returns
    // to its default menu.
    if (!pActivateWnd && frame) frame->OnUpdateFrameMenu(nullptr);  // no child is active any more
  }
  if (frame) frame->OnUpdateFrameTitle(TRUE);
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  return CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // The frame's menu bar carries the buttons of a maximised child, so it is redrawn when the
  // child's size changes.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->DrawMenuBar();
}

void CMDIChildWnd::OnSetFocus(CWnd*) {
  CView* view = GetActiveView();
  // The frame passes the focus on to its view, where keyboard input belongs; without a view window
  // it keeps the focus.
  if (view && view->m_hWnd) view->SetFocus();
}
