// The menu loop: pop-up menu windows, the mouse and keyboard of menu bars,
// pop-up and system menus, and the window's default handling of the keys and
// presses that start it.
#include "menudraw.h"
#include <platform/mbstring.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace quilex::menus {

namespace {

constexpr UINT_PTR kHoverTimer = 0xFFF6;  // opens a sub-menu the cursor rests on
constexpr UINT kHoverDelay = 400;
constexpr UINT_PTR kScrollTimer = 0xFFF7;  // scrolls a tall pop-up while the cursor rests on an arrow
constexpr UINT kScrollDelay = 100;
constexpr int kScrollArrow = 16;  // height of the arrow rows of a pop-up taller than the work area
const char kPopupClass[] = "#32768";

struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;  // the pop-up window; none for the bar
  bool bar = false;
  PopupLayout popup;    // pop-ups: client coordinates of wnd
  BarLayout barLayout;  // the bar: window coordinates of the owner
  POINT origin{};       // screen position of the layout's (0, 0)
  int hot = -1;
  HWND owner = nullptr;
  // A pop-up taller than the work area shows a band of its items between
  // two arrow rows; `scroll` is how far the items are moved up.
  bool scrolls = false;
  int scroll = 0;
  SIZE shown{};  // the window's size
  const std::vector<ItemView>& items() const { return bar ? barLayout.items : popup.items; }
  // An item in the pop-up window's client coordinates.
  RECT ClientItemRect(int i) const {
    RECT r = popup.rects[(size_t)i];
    if (scrolls) OffsetRect(&r, 0, kScrollArrow - scroll);
    return r;
  }
  RECT ItemRect(int i) const {
    RECT r = bar ? barLayout.rects[(size_t)i] : ClientItemRect(i);
    OffsetRect(&r, origin.x, origin.y);
    return r;
  }
  RECT Band() const {
    return RECT{kPopupBorder, kPopupBorder + kScrollArrow, shown.cx - kPopupBorder,
                shown.cy - kPopupBorder - kScrollArrow};
  }
  int MaxScroll() const { return std::max(0, (int)(popup.size.cy - shown.cy + 2 * kScrollArrow)); }
  // -1 on the upper arrow row, 1 on the lower one, 0 elsewhere (client coordinates).
  int ArrowAt(POINT p) const {
    if (!scrolls || p.x < 0 || p.x >= shown.cx) return 0;
    const RECT b = Band();
    if (p.y >= 0 && p.y < b.top) return -1;
    if (p.y >= b.bottom && p.y < shown.cy) return 1;
    return 0;
  }
};

struct Loop {
  HWND owner = nullptr;    // gets the notifications and the command
  HWND capture = nullptr;  // holds the mouse while the loop runs
  UINT flags = 0;
  bool notify = true;
  bool popupMode = false;  // TrackPopupMenu
  bool system = false;     // the system menu
  bool keyboard = false;   // moved by keys (hot items are not followed by the mouse)
  bool ended = false;
  bool pressed = false;  // a tracking button is down
  bool byMouse = false;
  bool sysFromBar = false;  // the bar's loop has the window's system menu open
  bool sysCommand = false;  // the choice came from the system menu
  UINT command = 0;
  std::vector<std::unique_ptr<Level>> levels;
  quilex::menus::TypedChar typed;  // a character's bytes, typed one a message
};

thread_local Loop* t_loop = nullptr;
thread_local bool t_calcGuard = false;
thread_local bool t_altAlone = false;

bool Selectable(const ItemView& it) { return !it.separator(); }
bool Choosable(const ItemView& it) { return !it.separator() && !it.grayed() && !it.sub; }

LRESULT Notify(Loop& lp, UINT msg, WPARAM w, LPARAM l) {
  if (!lp.notify || !IsWindow(lp.owner)) return 0;
  return SendMessage(lp.owner, msg, w, l);
}

void Redraw(Loop& lp, size_t L) {
  Level& lv = *lp.levels[L];
  if (lv.bar) {
    SetBarState(lp.owner, BarState{lv.hot, lp.levels.size() > L + 1});
    RedrawBar(lp.owner);
  } else if (lv.wnd) {
    InvalidateRect(lv.wnd, nullptr, FALSE);
  }
}

void MenuSelect(Loop& lp, size_t L) {
  Level& lv = *lp.levels[L];
  if (lv.hot < 0) return;
  const ItemView& it = lv.items()[(size_t)lv.hot];
  UINT f = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) |
           (it.type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_HELP));
  if (it.sub) f |= MF_POPUP;
  if (lp.byMouse) f |= MF_MOUSESELECT;
  if (lp.system) f |= MF_SYSMENU;
  const UINT item = it.sub ? (UINT)lv.hot : it.id;
  Notify(lp, WM_MENUSELECT, MAKEWPARAM(item, f), (LPARAM)lv.menu);
}

// The hot item of a menu carries MFS_HILITE while it is hot (owners read it,
// e.g. to cycle through items that share a mnemonic).
void MarkHilite(const Level& lv, bool on) {
  if (lv.hot < 0 || !IsMenu(lv.menu)) return;
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STATE;
  if (!GetMenuItemInfo(lv.menu, (UINT)lv.hot, TRUE, &mii)) return;
  const UINT state = on ? (mii.fState | MFS_HILITE) : (mii.fState & ~MFS_HILITE);
  if (state == mii.fState) return;
  mii.fState = state;
  SetMenuItemInfo(lv.menu, (UINT)lv.hot, TRUE, &mii);
}

void CloseAbove(Loop& lp, size_t L) {
  while (lp.levels.size() > L + 1) {
    std::unique_ptr<Level> top = std::move(lp.levels.back());
    lp.levels.pop_back();
    MarkHilite(*top, false);
    if (top->wnd) {
      KillTimer(top->wnd, kHoverTimer);
      KillTimer(top->wnd, kScrollTimer);
      DestroyWindow(top->wnd);
    }
  }
  if (lp.sysFromBar && lp.levels.size() == 1) {  // back on the bar from the system menu
    lp.sysFromBar = false;
    lp.system = false;
  }
  if (L < lp.levels.size()) Redraw(lp, L);
}

// Scrolls a tall pop-up by `dy` pixels (kept inside its extent).
void ScrollBy(Level& lv, int dy) {
  const int to = std::clamp(lv.scroll + dy, 0, lv.MaxScroll());
  if (to == lv.scroll) return;
  lv.scroll = to;
  if (lv.wnd) InvalidateRect(lv.wnd, nullptr, FALSE);
}

// Scrolls a tall pop-up so that item i is inside the band.
void ScrollIntoView(Level& lv, int i) {
  if (!lv.scrolls || i < 0) return;
  const RECT r = lv.ClientItemRect(i), b = lv.Band();
  if (r.top < b.top) ScrollBy(lv, r.top - b.top);
  else if (r.bottom > b.bottom) ScrollBy(lv, r.bottom - b.bottom);
}

void Select(Loop& lp, size_t L, int index) {
  Level& lv = *lp.levels[L];
  if (lp.levels.size() > L + 1 && lv.hot == index) {
    // back on the item whose sub-menu is open: the deeper levels lose their hot item
    CloseAbove(lp, L + 1);
    return;
  }
  CloseAbove(lp, L);
  if (lv.hot == index) return;
  MarkHilite(lv, false);
  lv.hot = index;
  MarkHilite(lv, true);
  ScrollIntoView(lv, index);
  Redraw(lp, L);
  MenuSelect(lp, L);
}

int FirstSelectable(const Level& lv, int from, int step) {
  const auto& items = lv.items();
  const int n = (int)items.size();
  for (int k = 0; k < n; ++k) {
    const int i = ((from + step * (k + 1)) % n + n) % n;
    if (Selectable(items[(size_t)i])) return i;
  }
  return -1;
}

// Where a pop-up of size `s` goes: at `pt` by the alignment flags, kept in
// `work`, the work area of its anchor's monitor.  Where it does not fit it
// is flipped to the other side of the point (a context menu); one that opens
// beside `exclude` (below or above it with TPM_VERTICAL, a bar's drop-down
// under its item) flips only to the other side of that rectangle and is
// moved along it only as far as the work area's edge needs.
POINT PlacePopup(SIZE s, POINT pt, UINT flags, const RECT* exclude, const RECT& work) {
  int x = pt.x, y = pt.y;
  if (flags & TPM_CENTERALIGN) x -= s.cx / 2;
  else if (flags & TPM_RIGHTALIGN) x -= s.cx;
  if (flags & TPM_VCENTERALIGN) y -= s.cy / 2;
  else if (flags & TPM_BOTTOMALIGN) y -= s.cy;
  const bool alongX = exclude && (flags & TPM_VERTICAL), alongY = exclude && !(flags & TPM_VERTICAL);
  if (x + s.cx > work.right) {
    if (alongX) x = work.right - s.cx;
    else x = (x - s.cx >= work.left && !(flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN))) ? x - s.cx : work.right - s.cx;
  }
  if (y + s.cy > work.bottom) {
    if (alongX) y = exclude->top - s.cy;
    else if (alongY) y = work.bottom - s.cy;
    else y = (y - s.cy >= work.top && !(flags & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN))) ? y - s.cy : work.bottom - s.cy;
  }
  x = std::max<int>(x, work.left);
  y = std::max<int>(y, work.top);
  if (exclude) {
    RECT me{x, y, x + s.cx, y + s.cy}, cut;
    if (IntersectRect(&cut, &me, exclude)) {
      if (flags & TPM_VERTICAL) {
        y = exclude->bottom + s.cy <= work.bottom ? exclude->bottom : exclude->top - s.cy;
      } else {
        x = exclude->right + s.cx <= work.right ? exclude->right : exclude->left - s.cx;
      }
    }
  }
  // with room on neither side it stays on the work area over the rectangle
  x = std::max<int>(work.left, std::min<int>(x, work.right - s.cx));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - s.cy));
  return POINT{x, y};
}

// Shows `menu` as the next level, on the monitor of `anchor` (the item or
// the point it opens from), at a screen position chosen by `place` (its size
// and that monitor's work area).
template <class Place>
Level* ShowPopup(Loop& lp, HMENU menu, int index, const RECT& anchor, Place place) {
  Notify(lp, WM_INITMENUPOPUP, (WPARAM)menu, MAKELONG(index, lp.system ? TRUE : FALSE));
  if (lp.ended || !IsMenu(menu)) return nullptr;
  auto lv = std::make_unique<Level>();
  lv->menu = menu;
  lv->owner = lp.owner;
  lv->popup = LayoutPopup(menu, lp.owner);
  lv->shown = lv->popup.size;
  const RECT work = quilex::user::WorkAreaOf(anchor);
  if (lv->shown.cy > work.bottom - work.top) {  // taller than the work area: it scrolls
    lv->shown.cy = work.bottom - work.top;
    lv->scrolls = true;
  }
  lv->origin = place(lv->shown, work);
  HWND root = GetAncestor(lp.owner, GA_ROOT);
  lv->wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, lv->origin.x, lv->origin.y,
                           lv->shown.cx, lv->shown.cy, root, nullptr, nullptr, nullptr);
  if (!lv->wnd) return nullptr;
  SetWindowLongPtr(lv->wnd, GWLP_USERDATA, (LONG_PTR)lv.get());
  Level* raw = lv.get();
  lp.levels.push_back(std::move(lv));
  ShowWindow(raw->wnd, SW_SHOWNOACTIVATE);
  return raw;
}

// Opens the sub-menu of level L's hot item (selecting its first item).
void OpenSub(Loop& lp, size_t L, bool selectFirst) {
  Level& lv = *lp.levels[L];
  if (lv.hot < 0) return;
  const ItemView it = lv.items()[(size_t)lv.hot];
  if (!it.sub || it.grayed()) return;
  if (lp.levels.size() > L + 1 && lp.levels[L + 1]->menu == it.sub) {
    if (selectFirst && lp.levels[L + 1]->hot < 0) Select(lp, L + 1, FirstSelectable(*lp.levels[L + 1], -1, 1));
    return;
  }
  CloseAbove(lp, L);
  const RECT anchor = lv.ItemRect(lv.hot);
  RECT parent{};
  if (lv.wnd) GetWindowRect(lv.wnd, &parent);
  const bool fromBar = lv.bar;
  Level* sub = ShowPopup(lp, it.sub, lv.hot, anchor, [&](SIZE s, const RECT& work) {
    if (fromBar) return PlacePopup(s, POINT{anchor.left, anchor.bottom}, TPM_VERTICAL, &anchor, work);
    POINT p{parent.right - kPopupBorder, anchor.top - kPopupBorder};
    if (p.x + s.cx > work.right) p.x = std::max<int>(work.left, parent.left - s.cx + kPopupBorder);
    if (p.y + s.cy > work.bottom) p.y = std::max<int>(work.top, work.bottom - s.cy);
    return p;
  });
  if (!sub) return;
  if (fromBar) Redraw(lp, L);
  if (selectFirst) Select(lp, lp.levels.size() - 1, FirstSelectable(*sub, -1, 1));
}

void Choose(Loop& lp, size_t L, int index) {
  Level& lv = *lp.levels[L];
  if (index < 0) return;
  const ItemView& it = lv.items()[(size_t)index];
  if (it.sub) {
    if (lv.hot != index) Select(lp, L, index);
    OpenSub(lp, L, true);
    return;
  }
  if (!Choosable(it)) return;
  lp.command = it.id;
  lp.sysCommand = lp.system;
  lp.ended = true;
}

// The level and item under a screen point (-1 when outside every level).
int HitLevel(Loop& lp, POINT p, int* item) {
  *item = -1;
  for (int L = (int)lp.levels.size() - 1; L >= 0; --L) {
    Level& lv = *lp.levels[(size_t)L];
    RECT area;
    if (lv.bar) {
      area = lv.barLayout.bar;
      OffsetRect(&area, lv.origin.x, lv.origin.y);
    } else {
      GetWindowRect(lv.wnd, &area);
    }
    if (!PtInRect(&area, p)) continue;
    if (!lv.bar && lv.ArrowAt(POINT{p.x - lv.origin.x, p.y - lv.origin.y})) return L;
    const auto& items = lv.items();
    for (int i = 0; i < (int)items.size(); ++i) {
      RECT r = lv.ItemRect(i);
      if (PtInRect(&r, p)) {
        *item = i;
        break;
      }
    }
    return L;
  }
  return -1;
}

bool IsTrackingButton(Loop& lp, UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK: return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK: return (lp.flags & TPM_RIGHTBUTTON) != 0;
    default: return false;
  }
}

void OnMouse(Loop& lp, const MSG& msg) {
  const UINT m = msg.message;
  const bool client = m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (client) ClientToScreen(msg.hwnd, &p);
  int item;
  const int L = HitLevel(lp, p, &item);
  const bool move = m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
  const bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
                    m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN ||
                    m == WM_NCMBUTTONDOWN || m == WM_NCLBUTTONDBLCLK || m == WM_NCRBUTTONDBLCLK;
  const bool up = m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_NCLBUTTONUP || m == WM_NCRBUTTONUP;
  if (move) {
    if (L >= 0 && !lp.levels[(size_t)L]->bar) {
      Level& lv = *lp.levels[(size_t)L];
      if (const int dir = lv.ArrowAt(POINT{p.x - lv.origin.x, p.y - lv.origin.y})) {
        // resting on an arrow row scrolls by an item now and then on the timer
        ScrollBy(lv, dir * (GetSystemMetrics(SM_CYMENU) - 2));
        SetTimer(lv.wnd, kScrollTimer, kScrollDelay, nullptr);
        return;
      }
    }
    if (L < 0 || item < 0) return;
    Level& lv = *lp.levels[(size_t)L];
    const auto& it = lv.items()[(size_t)item];
    if (lv.bar) {
      const bool open = lp.levels.size() > 1;
      if (item == lv.hot || !(open || lp.pressed || lp.keyboard)) return;
      lp.byMouse = true;
      Select(lp, (size_t)L, item);
      if (open || lp.pressed) OpenSub(lp, (size_t)L, false);
      return;
    }
    if (!Selectable(it) || (item == lv.hot && lp.levels.size() == (size_t)L + 1)) return;
    lp.byMouse = true;
    lp.keyboard = false;
    Select(lp, (size_t)L, item);
    if (it.sub && !it.grayed() && lp.levels.size() == (size_t)L + 1)
      SetTimer(lv.wnd, kHoverTimer, kHoverDelay, nullptr);
    return;
  }
  if (down) {
    if (L < 0) {  // a press outside every menu closes them
      lp.ended = true;
      return;
    }
    if (!IsTrackingButton(lp, m) || item < 0) return;
    lp.pressed = true;
    lp.byMouse = true;
    lp.keyboard = false;
    Level& lv = *lp.levels[(size_t)L];
    if (lv.bar) {
      if (item == lv.hot && lp.levels.size() > 1) {
        lp.ended = true;  // a press on the open item closes its menu
        return;
      }
      Select(lp, (size_t)L, item);
      OpenSub(lp, (size_t)L, false);
      return;
    }
    if (!Selectable(lv.items()[(size_t)item])) return;
    Select(lp, (size_t)L, item);
    if (lv.items()[(size_t)item].sub) OpenSub(lp, (size_t)L, false);
    return;
  }
  if (up && IsTrackingButton(lp, m)) {
    lp.pressed = false;
    if (L < 0 || item < 0) return;
    Level& lv = *lp.levels[(size_t)L];
    if (lv.bar) {
      // a bar item without a pop-up is a command
      const ItemView& it = lv.items()[(size_t)item];
      if (!it.sub && item == lv.hot) Choose(lp, (size_t)L, item);
      return;
    }
    const ItemView& it = lv.items()[(size_t)item];
    if (Choosable(it)) Choose(lp, (size_t)L, item);
  }
}

// The system menu of the bar's window opened from the bar (its first item hot).
bool OpenSystemFromBar(Loop& lp) {
  HWND h = lp.owner;
  if (!(GetWindowLong(h, GWL_STYLE) & WS_SYSMENU)) return false;
  HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return false;
  CloseAbove(lp, 0);
  Level& bar = *lp.levels[0];
  MarkHilite(bar, false);
  bar.hot = -1;
  Redraw(lp, 0);
  quilex::user::UpdateSystemMenu(h, menu);
  lp.system = true;
  lp.sysFromBar = true;
  RECT wr;
  GetWindowRect(h, &wr);
  const int frame = FrameOf(h);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  const RECT icon{wr.left + frame, wr.top + frame, wr.left + frame + caption, wr.top + frame + caption};
  Level* lv = ShowPopup(lp, menu, 0, icon, [&](SIZE s, const RECT& work) {
    return PlacePopup(s, POINT{icon.left, icon.bottom}, TPM_VERTICAL, &icon, work);
  });
  if (!lv) {
    lp.system = lp.sysFromBar = false;
    return false;
  }
  Select(lp, 1, FirstSelectable(*lv, -1, 1));
  return true;
}

// Moves between the bar's items (the pop-up follows when one was open);
// past either end the window's system menu comes between the last item and
// the first.
void MoveOnBar(Loop& lp, int step) {
  Level& bar = *lp.levels[0];
  const bool open = lp.levels.size() > 1;
  if (lp.sysFromBar) {
    CloseAbove(lp, 0);
    const int next = FirstSelectable(bar, step > 0 ? -1 : 0, step);
    if (next < 0) return;
    Select(lp, 0, next);
    OpenSub(lp, 0, true);
    return;
  }
  const int next = FirstSelectable(bar, bar.hot < 0 ? (step > 0 ? -1 : 0) : bar.hot, step);
  if (next < 0) return;
  const bool wraps = bar.hot >= 0 && (step > 0 ? next <= bar.hot : next >= bar.hot);
  if (wraps && !lp.popupMode && OpenSystemFromBar(lp)) return;
  CloseAbove(lp, 0);
  Select(lp, 0, next);
  if (open) OpenSub(lp, 0, true);
}

// The item of the next column of a pop-up (step 1 right, -1 left) nearest
// the hot item's row; -1 when there is no such column.
int ItemInNextColumn(const Level& lv, int step) {
  if (lv.bar || lv.hot < 0) return -1;
  const auto& items = lv.items();
  const RECT cur = lv.popup.rects[(size_t)lv.hot];
  int column = step > 0 ? INT32_MAX : INT32_MIN;
  for (size_t i = 0; i < items.size(); ++i) {
    const int left = lv.popup.rects[i].left;
    if (!Selectable(items[i])) continue;
    if (step > 0 && left > cur.left && left < column) column = left;
    if (step < 0 && left < cur.left && left > column) column = left;
  }
  if (column == INT32_MAX || column == INT32_MIN) return -1;
  int best = -1, bestDist = INT32_MAX;
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& r = lv.popup.rects[i];
    if (r.left != column || !Selectable(items[i])) continue;
    const int d = std::abs(r.top - cur.top);
    if (d < bestDist) {
      bestDist = d;
      best = (int)i;
    }
  }
  return best;
}

// The first or last item of a level that can be hot.
int EndItem(const Level& lv, bool last) { return FirstSelectable(lv, last ? 0 : -1, last ? -1 : 1); }

// A character (a code point, the key `key` of a mnemonic) typed in the loop:
// whether an item or the owner took it.
bool ChooseByMnemonic(Loop& lp, UINT ch, UINT key) {
  const size_t T = lp.levels.size() - 1;
  Level& lv = *lp.levels[T];
  std::vector<int> matches;
  const auto& items = lv.items();
  for (int i = 0; i < (int)items.size(); ++i)
    if (!items[(size_t)i].separator() && key && quilex::menus::MnemonicOf(items[(size_t)i].label.c_str()) == key)
      matches.push_back(i);
  if (matches.empty()) {
    // the owner hears of the character as a code point (one beyond the low
    // word as the replacement character)
    const WORD kind = (WORD)((lv.bar ? 0 : MF_POPUP) | (lp.system ? MF_SYSMENU : 0));
    const WORD asked = ch <= 0xFFFF ? (WORD)ch : (WORD)0xFFFD;
    const LRESULT r =
        IsWindow(lp.owner) ? SendMessage(lp.owner, WM_MENUCHAR, MAKEWPARAM(asked, kind), (LPARAM)lv.menu) : 0;
    const int index = LOWORD(r);
    switch (HIWORD(r)) {
      case MNC_CLOSE: lp.ended = true; return true;
      case MNC_EXECUTE:
        if (index < (int)items.size()) {
          Select(lp, T, index);
          Choose(lp, T, index);
        }
        return true;
      case MNC_SELECT:
        if (index < (int)items.size()) Select(lp, T, index);
        return true;
      default: return false;
    }
  }
  if (matches.size() == 1) {
    const int i = matches[0];
    Select(lp, T, i);
    if (items[(size_t)i].sub) OpenSub(lp, T, true);
    else Choose(lp, T, i);
    return true;
  }
  // several items share the letter: the next one after the hot item
  int pick = matches[0];
  for (int i : matches)
    if (i > lv.hot) {
      pick = i;
      break;
    }
  Select(lp, T, pick);
  return true;
}

// A whole character (a code point) typed in the loop: the mnemonic of the
// character, else of the Latin letter on its key in another layout group,
// else of the letter's capital A-Z (Turkish "i" and an English "&Index").
void OnChar(Loop& lp, UINT ch) {
  const quilex::menus::MnemonicKeys keys = quilex::menus::MnemonicKeysOf(ch);
  if (ChooseByMnemonic(lp, ch, keys.own)) return;
  if (keys.other && ChooseByMnemonic(lp, keys.other, keys.other)) return;
  if (keys.latin && ChooseByMnemonic(lp, keys.latin, keys.latin)) return;
  MessageBeep(0);
}

void OnKey(Loop& lp, const MSG& msg) {
  const UINT vk = (UINT)msg.wParam;
  const size_t T = lp.levels.size() - 1;
  Level& cur = *lp.levels[T];
  const bool hasBar = lp.levels[0]->bar;
  lp.keyboard = true;
  lp.byMouse = false;
  switch (vk) {
    case VK_ESCAPE:
      if (T == 0) lp.ended = true;
      else CloseAbove(lp, T - 1);
      return;
    case VK_MENU:
    case VK_F10:
      if (!(msg.lParam & (1 << 30))) lp.ended = true;  // not a held key's repeat
      return;
    case VK_DOWN:
    case VK_UP:
      if (cur.bar) OpenSub(lp, T, true);
      else Select(lp, T, FirstSelectable(cur, cur.hot < 0 && vk == VK_DOWN ? -1 : cur.hot, vk == VK_DOWN ? 1 : -1));
      return;
    case VK_HOME:
    case VK_END: Select(lp, T, EndItem(cur, vk == VK_END)); return;
    case VK_LEFT:
      if (int col = ItemInNextColumn(cur, -1); col >= 0) Select(lp, T, col);
      else if (T >= 1 && !lp.levels[T - 1]->bar) CloseAbove(lp, T - 1);
      else if (hasBar) MoveOnBar(lp, -1);
      return;
    case VK_RIGHT:
      if (!cur.bar && cur.hot >= 0 && cur.items()[(size_t)cur.hot].sub && !cur.items()[(size_t)cur.hot].grayed())
        OpenSub(lp, T, true);
      else if (int col = ItemInNextColumn(cur, 1); col >= 0) Select(lp, T, col);
      else if (hasBar) MoveOnBar(lp, 1);
      return;
    case VK_RETURN:
      if (cur.hot < 0) {
        lp.ended = true;
        return;
      }
      if (cur.items()[(size_t)cur.hot].sub) {
        OpenSub(lp, T, true);
        return;
      }
      if (!Choosable(cur.items()[(size_t)cur.hot])) {
        lp.ended = true;
        return;
      }
      Choose(lp, T, cur.hot);
      return;
    default: return;
  }
}

void OnHover(Loop& lp, HWND wnd) {
  KillTimer(wnd, kHoverTimer);
  for (size_t L = 0; L < lp.levels.size(); ++L)
    if (lp.levels[L]->wnd == wnd) {
      if (lp.levels.size() == L + 1) OpenSub(lp, L, false);
      return;
    }
}

void OnScrollTimer(Loop& lp, HWND wnd) {
  for (auto& l : lp.levels) {
    if (l->wnd != wnd) continue;
    POINT p;
    GetCursorPos(&p);
    const int dir = l->ArrowAt(POINT{p.x - l->origin.x, p.y - l->origin.y});
    const int before = l->scroll;
    if (dir) ScrollBy(*l, dir * (GetSystemMetrics(SM_CYMENU) - 2));
    if (!dir || l->scroll == before) KillTimer(wnd, kScrollTimer);
    return;
  }
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Runs the loop until a choice, a cancel, the loss of the capture or WM_QUIT.
void Run(Loop& lp) {
  Loop* outer = t_loop;
  t_loop = &lp;
  if (lp.capture) SetCapture(lp.capture);
  MSG msg;
  while (!lp.ended) {
    if (lp.capture && GetCapture() != lp.capture) break;
    if (!IsWindow(lp.owner)) break;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (CallMsgFilter(&msg, MSGF_MENU)) continue;
    const UINT m = msg.message;
    if (IsMouseMessage(m)) {
      OnMouse(lp, msg);
    } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      TranslateMessage(&msg);
      OnKey(lp, msg);
    } else if (m == WM_CHAR || m == WM_SYSCHAR) {
      const UINT ch = lp.typed.Add(msg.wParam);
      if (ch > ' ') OnChar(lp, ch);
    } else if (m == WM_KEYUP || m == WM_SYSKEYUP) {
      // taken by the menu
    } else if (m == WM_TIMER && msg.wParam == kHoverTimer && msg.hwnd &&
               std::any_of(lp.levels.begin(), lp.levels.end(), [&](auto& l) { return l->wnd == msg.hwnd; })) {
      OnHover(lp, msg.hwnd);
    } else if (m == WM_TIMER && msg.wParam == kScrollTimer && msg.hwnd &&
               std::any_of(lp.levels.begin(), lp.levels.end(), [&](auto& l) { return l->wnd == msg.hwnd; })) {
      OnScrollTimer(lp, msg.hwnd);
    } else {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  lp.ended = true;
  for (auto& l : lp.levels)
    if (l->wnd) {
      KillTimer(l->wnd, kHoverTimer);
      KillTimer(l->wnd, kScrollTimer);
    }
  CloseAbove(lp, 0);
  if (!lp.levels.empty()) MarkHilite(*lp.levels[0], false);
  if (!lp.levels.empty() && lp.levels[0]->wnd) {
    DestroyWindow(lp.levels[0]->wnd);
    lp.levels[0]->wnd = nullptr;
  }
  if (!lp.levels.empty() && lp.levels[0]->bar && IsWindow(lp.owner)) {
    SetBarState(lp.owner, BarState{});
    RedrawBar(lp.owner);
  }
  if (lp.capture && GetCapture() == lp.capture) ReleaseCapture();
  t_loop = outer;
  Notify(lp, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(lp, WM_EXITMENULOOP, lp.popupMode ? TRUE : FALSE, 0);
}

// A tall pop-up: the band of items, moved up by the scroll, between the
// arrow rows (an arrow is gray at its end of the items).
void DrawScrolling(HDC dc, const Level& lv) {
  const RECT band = lv.Band();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
  SetViewportOrgEx(dc, 0, kScrollArrow - lv.scroll, nullptr);
  DrawPopup(dc, lv.menu, lv.popup, lv.hot, lv.owner);
  RestoreDC(dc, saved);
  RECT all{0, 0, lv.shown.cx, lv.shown.cy};
  RECT up{kPopupBorder, kPopupBorder, lv.shown.cx - kPopupBorder, band.top};
  RECT down{kPopupBorder, band.bottom, lv.shown.cx - kPopupBorder, lv.shown.cy - kPopupBorder};
  FillRect(dc, &up, GetSysColorBrush(COLOR_MENU));
  FillRect(dc, &down, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  auto arrow = [&](const RECT& r, int dir, bool enabled) {
    HBRUSH b = CreateSolidBrush(GetSysColor(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {  // a triangle 7 pixels wide, its point up or down
      const int y = dir < 0 ? cy - 2 + i : cy + 1 - i;
      RECT s{cx - i, y, cx + i + 1, y + 1};
      FillRect(dc, &s, b);
    }
    DeleteObject(b);
  };
  arrow(up, -1, lv.scroll > 0);
  arrow(down, 1, lv.scroll < lv.MaxScroll());
}

LRESULT CALLBACK PopupProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (auto* lv = (Level*)GetWindowLongPtr(h, GWLP_USERDATA)) {
        if (lv->scrolls) DrawScrolling(dc, *lv);
        else DrawPopup(dc, lv->menu, lv->popup, lv->hot, lv->owner);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCDESTROY: SetWindowLongPtr(h, GWLP_USERDATA, 0); break;
  }
  return DefWindowProc(h, m, w, l);
}

void RegisterPopupClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
  });
}

// ---- the three ways in -----------------------------------------------------------------------------
UINT TrackPopup(HMENU menu, UINT flags, POINT pt, HWND owner, const RECT* exclude) {
  if (t_loop) return 0;  // one menu loop at a time
  RegisterPopupClass();
  Loop lp;
  lp.owner = owner;
  lp.capture = owner;
  lp.flags = flags;
  lp.notify = !(flags & TPM_NONOTIFY);
  lp.popupMode = true;
  lp.system = quilex::user::IsSystemMenu(menu);
  Notify(lp, WM_ENTERMENULOOP, TRUE, 0);
  Notify(lp, WM_INITMENU, (WPARAM)menu, 0);
  RECT ex{};
  if (exclude) ex = *exclude;
  const RECT anchor = exclude ? ex : RECT{pt.x, pt.y, pt.x, pt.y};
  if (!ShowPopup(lp, menu, 0, anchor,
                 [&](SIZE s, const RECT& work) { return PlacePopup(s, pt, flags, exclude ? &ex : nullptr, work); })) {
    lp.ended = true;
  }
  Run(lp);
  return lp.command;
}

void BarLoop(HWND h, bool keyboard, POINT at, UINT ch) {
  if (t_loop) return;
  HMENU menu = GetMenu(h);
  if (!menu) return;
  RegisterPopupClass();
  Loop lp;
  lp.owner = h;
  lp.capture = h;
  lp.keyboard = keyboard;
  Notify(lp, WM_ENTERMENULOOP, FALSE, 0);
  Notify(lp, WM_INITMENU, (WPARAM)menu, 0);
  auto bar = std::make_unique<Level>();
  bar->bar = true;
  bar->menu = menu;
  bar->owner = h;
  bar->barLayout = BarOf(h);
  RECT wr;
  GetWindowRect(h, &wr);
  bar->origin = POINT{wr.left, wr.top};
  lp.levels.push_back(std::move(bar));
  if (!keyboard) {
    lp.pressed = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    lp.byMouse = true;
    int item;
    if (HitLevel(lp, at, &item) == 0 && item >= 0) {
      Select(lp, 0, item);
      OpenSub(lp, 0, false);
    }
  } else if (ch) {
    OnChar(lp, (UINT)ch);
    if (lp.levels.size() == 1 && lp.levels[0]->hot < 0) lp.ended = true;  // no item has that letter
  } else {
    Select(lp, 0, FirstSelectable(*lp.levels[0], -1, 1));
  }
  Run(lp);
  if (lp.command && lp.sysCommand) PostMessage(h, WM_SYSCOMMAND, lp.command, 0);
  else if (lp.command) PostMessage(h, WM_COMMAND, MAKEWPARAM(lp.command, 0), 0);
}

void SystemLoop(HWND h, bool keyboard) {
  if (t_loop) return;
  RegisterPopupClass();
  HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return;
  quilex::user::UpdateSystemMenu(h, menu);
  Loop lp;
  lp.owner = h;
  lp.capture = h;
  lp.system = true;
  lp.keyboard = keyboard;
  lp.pressed = !keyboard && (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  Notify(lp, WM_ENTERMENULOOP, FALSE, 0);
  Notify(lp, WM_INITMENU, (WPARAM)menu, 0);
  RECT wr;
  GetWindowRect(h, &wr);
  const int frame = FrameOf(h);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  const RECT icon{wr.left + frame, wr.top + frame, wr.left + frame + caption, wr.top + frame + caption};
  Level* lv = ShowPopup(lp, menu, 0, icon, [&](SIZE s, const RECT& work) {
    return PlacePopup(s, POINT{icon.left, icon.bottom}, TPM_VERTICAL, &icon, work);
  });
  if (!lv) lp.ended = true;
  else if (keyboard) Select(lp, 0, FirstSelectable(*lv, -1, 1));
  Run(lp);
  if (lp.command) PostMessage(h, WM_SYSCOMMAND, lp.command, 0);
}

BOOL EndLoop() {
  if (!t_loop) return FALSE;
  t_loop->ended = true;
  PostMessage(nullptr, WM_NULL, 0, 0);  // wakes the loop when it waits
  return TRUE;
}

}  // namespace

}  // namespace quilex::menus

BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
  using namespace quilex::menus;
  if (!lprcItem || !IsMenu(hMenu)) return FALSE;
  if (t_loop)
    for (auto& l : t_loop->levels)
      if (l->menu == hMenu && uItem < l->items().size()) {
        *lprcItem = l->ItemRect((int)uItem);
        return TRUE;
      }
  if (!hWnd || GetMenu(hWnd) != hMenu) return FALSE;
  BarLayout bar = BarOf(hWnd);
  if (uItem >= bar.rects.size()) return FALSE;
  RECT wr;
  GetWindowRect(hWnd, &wr);
  *lprcItem = bar.rects[uItem];
  OffsetRect(lprcItem, wr.left, wr.top);
  return TRUE;
}

namespace quilex::menus {

void Install() {
  quilex::menus::SetRadioDotMaker(&MakeRadioDot);
  quilex::user::SetMenuLoopRunner(&TrackPopup);
  quilex::user::SetMenuLoopEnder(&EndLoop);
}

// Shift+F10 and the context-menu key ask the window with the focus for its
// context menu at no point (-1, -1): the handler places it by its window.
// A held key asks once.
static bool AskForContextMenu(HWND h, WPARAM key, LPARAM lParam) {
  const bool shiftF10 = key == VK_F10 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_MENU) >= 0;
  if (!shiftF10 && key != VK_APPS) return false;
  if (!(lParam & (1 << 30))) SendMessage(h, WM_CONTEXTMENU, (WPARAM)HwndToValue(h), MAKELPARAM(-1, -1));
  return true;
}

bool DefaultMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const bool top = !(style & WS_CHILD);
  switch (msg) {
    case WM_NCCALCSIZE: {
      HMENU menu = top ? GetMenu(h) : nullptr;
      auto* r = (RECT*)lParam;
      if (!menu || !r || t_calcGuard) return false;
      // the default makes room for one row; a bar that wraps takes more
      const int width = r->right - r->left;
      t_calcGuard = true;
      *result = DefWindowProc(h, msg, wParam, lParam);
      t_calcGuard = false;
      r->top += BarHeight(h, menu, width) - GetSystemMetrics(SM_CYMENU);
      if (r->bottom < r->top) r->bottom = r->top;
      return true;
    }
    case WM_NCHITTEST: {
      if (!top || !GetMenu(h)) return false;
      BarLayout l = BarOf(h);
      RECT wr;
      GetWindowRect(h, &wr);
      POINT p{GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top};
      if (!PtInRect(&l.bar, p)) return false;
      *result = HTMENU;
      return true;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam != HTMENU && wParam != HTSYSMENU) return false;
      SendMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU + wParam, lParam);
      *result = 0;
      return true;
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTSYSMENU) return false;
      SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      *result = 0;
      return true;
    case WM_SYSCOMMAND: {
      const UINT cmd = (UINT)(wParam & 0xFFF0);
      if (cmd == SC_MOUSEMENU) {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if ((wParam & 0x0F) == HTSYSMENU) SystemLoop(h, false);
        else BarLoop(h, false, at, 0);
      } else if (cmd == SC_KEYMENU) {
        t_altAlone = false;
        const UINT ch = (UINT)lParam;  // a whole character
        if (ch == ' ') {
          if (style & WS_SYSMENU) SystemLoop(h, true);
          else MessageBeep(0);
        } else if (top && GetMenu(h)) {
          BarLoop(h, true, POINT{}, ch);
        } else if (ch) {
          MessageBeep(0);
        }
      } else {
        return false;
      }
      *result = 0;
      return true;
    }
    case WM_SYSKEYDOWN: {
      HWND root = GetAncestor(h, GA_ROOT);
      if (wParam == VK_F4 && GetKeyState(VK_MENU) < 0) {
        t_altAlone = false;
        // posted as the desktop's close is: a drag or another loop under way
        // ends before the window closes
        PostMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wParam == VK_MENU || (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0)) {
        if (!(lParam & (1 << 30))) t_altAlone = true;  // Shift+F10 is not the menu key
      } else {
        t_altAlone = false;
        AskForContextMenu(h, wParam, lParam);
      }
      *result = 0;
      return true;
    }
    case WM_KEYDOWN:
      t_altAlone = false;
      if (!AskForContextMenu(h, wParam, lParam)) return false;
      *result = 0;
      return true;
    case WM_SYSKEYUP:
      if ((wParam == VK_MENU || wParam == VK_F10) && t_altAlone) {
        t_altAlone = false;
        SendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      *result = 0;
      return true;
    case WM_SYSCHAR: {
      // a character's bytes come one a message: the menu hears of it whole
      static thread_local quilex::menus::TypedChar typed;
      const UINT ch = typed.Add(wParam);
      if (ch >= ' ' && ch != 0x7F) SendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)ch);
      *result = 0;
      return true;
    }
    case WM_CANCELMODE: EndLoop(); return false;
    case WM_NCDESTROY: Forget(h); return false;
    default: return false;
  }
}

}  // namespace quilex::menus
