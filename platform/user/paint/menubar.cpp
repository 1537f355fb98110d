// Layout and drawing of menu bars and pop-up menus in the classic look.
#include "menudraw.h"
#include <platform/menumarks.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace quilex::menus {

namespace {

// The menu font: the system's (Tahoma 8 points at the screen's logical
// resolution), bold for default items; made again when the resolution
// changes.
HFONT MenuFont(bool bold) {
  static std::mutex lock;
  static HFONT normal = nullptr, heavy = nullptr;
  static LONG height = 0;
  std::lock_guard<std::mutex> hold(lock);
  // The lock covers the whole check and rebuild, so two threads cannot both delete or make the
  // pair. cbSize has to be set before the call, as the system checks it.
  NONCLIENTMETRICS n{};
  n.cbSize = sizeof n;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof n, &n, 0);
  if (!normal || n.lfMenuFont.lfHeight != height) {
    if (normal) DeleteObject(normal), DeleteObject(heavy);
    height = n.lfMenuFont.lfHeight;
    normal = CreateFontIndirect(&n.lfMenuFont);
    // The same description with a new weight gives a bold font of equal face and height. n is a
    // local copy, so the next call reads the system's weight afresh.
    n.lfMenuFont.lfWeight = FW_BOLD;
    heavy = CreateFontIndirect(&n.lfMenuFont);
  }
  return bold ? heavy : normal;
}

// Width and height of a text with its prefix characters taken out.
SIZE TextSize(HDC dc, const std::string& text, bool bold) {
  HGDIOBJ old = SelectObject(dc, MenuFont(bold));
  RECT r{0, 0, 0, 0};
  // There are no characters to measure here, so the height comes from the font's metrics and the
  // width stays 0. LayoutPopup passes an empty text on purpose to learn the height of a text row.
  if (text.empty()) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    r.bottom = tm.tmHeight;
  } else {
    DrawText(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// A null handle, or one GetObject refuses, gives 0 by 0: DrawBitmapAt then draws nothing and the
// layouts add no width for it.
SIZE BitmapSize(HBITMAP b) {
  BITMAP bm{};
  if (!b || !GetObject(b, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// GetSysColorBrush lends a brush the system owns, so it is not deleted here.
void Fill(HDC dc, RECT r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// A bar item that shows a window's small icon (HBMMENU_SYSTEM, the window in
// the item's data): the icon with a margin each side.
constexpr int kIconMargin = 2;
// LayoutBar and DrawBar both ask this before they test MFT_BITMAP, so the measured width and the
// drawn content agree.
bool IsSystemItem(const ItemView& it) { return it.bitmap == HBMMENU_SYSTEM && !(it.type & MFT_BITMAP); }

// The window's small icon, else its class's, else its large one; null when
// it has none.
HICON SystemItemIcon(HWND hwnd) {
  // The handle comes from the item's data and may name a window that is gone. The icon found below
  // stays the property of its window or class, so callers must not destroy it.
  if (!IsWindow(hwnd)) return nullptr;
  HICON icon = (HICON)SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0);
  if (!icon) icon = (HICON)GetClassLongPtr(hwnd, GCL_HICONSM);
  if (!icon) icon = (HICON)SendMessage(hwnd, WM_GETICON, ICON_BIG, 0);
  if (!icon) icon = (HICON)GetClassLongPtr(hwnd, GCL_HICON);
  return icon;
}

// A window without an icon shows a small document window: a frame, a caption
// strip and a white page, in the icon's square.
void DrawPlainWindowIcon(HDC dc, int x, int y, int cx, int cy) {
  // Three fills from the outside in leave a one-pixel frame. For a 16 by 16 icon at (0, 0) the
  // frame is (1, 2)-(15, 15), the caption (2, 3)-(14, 6) and the page (2, 6)-(14, 14).
  RECT outer{x + 1, y + 2, x + cx - 1, y + cy - 1};
  FillRect(dc, &outer, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT caption{outer.left + 1, outer.top + 1, outer.right - 1, outer.top + 4};
  FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
  RECT page{outer.left + 1, caption.bottom, outer.right - 1, outer.bottom - 1};
  FillRect(dc, &page, GetSysColorBrush(COLOR_WINDOW));
}

void DrawBitmapAt(HDC dc, HBITMAP b, int x, int y) {
  SIZE s = BitmapSize(b);
  if (!s.cx) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, b);
  BitBlt(dc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC goes: it belongs to the menu item, and a
  // bitmap can be selected into one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Marks in the check column, in `color`, centred in `r`.
void DrawCheck(HDC dc, RECT r, COLORREF color) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HBRUSH b = CreateSolidBrush(color);
  // a tick: three pixels thick, a short stroke down then a long one up
  for (int i = 0; i < 3; ++i) {
    // With the centre at (10, 10) the short stroke fills columns 7 to 9, its top moving from row 9
    // to 11. The long stroke fills columns 10 to 13, its top rising from row 11 to 8, so the two
    // join at the bottom.
    RECT s{cx - 3 + i, cy - 1 + i, cx - 2 + i, cy + 2 + i};
    FillRect(dc, &s, b);
  }
  for (int i = 0; i < 4; ++i) {
    RECT s{cx + i, cy + 1 - i, cx + 1 + i, cy + 4 - i};
    FillRect(dc, &s, b);
  }
  DeleteObject(b);
}

void DrawBullet(HDC dc, RECT r, COLORREF color) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HBRUSH b = CreateSolidBrush(color);
  HPEN p = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
  // Pen and brush share one colour, so outline and filling make a solid dot. Both must be taken
  // out of the DC before they are deleted.
  Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(p);
}

void DrawArrow(HDC dc, RECT r, COLORREF color) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HBRUSH b = CreateSolidBrush(color);
  for (int i = 0; i < 4; ++i) {  // a right-pointing triangle, 7 pixels high
    // Column i is 7 - 2i pixels high, so the four columns measure 7, 5, 3 and 1, and the point is
    // at the right.
    RECT s{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i};
    FillRect(dc, &s, b);
  }
  DeleteObject(b);
}

// Text in `color`, or embossed (highlight below right, then gray) for a
// disabled item that is not highlighted.
void DrawItemText(HDC dc, const std::string& text, RECT r, UINT format, bool grayed, bool selected) {
  if (text.empty()) return;
  // An opaque background would make the gray text wipe out the light copy drawn before it.
  SetBkMode(dc, TRANSPARENT);
  if (grayed && !selected) {
    // The light copy goes first, one pixel down and right. The gray text from the last DrawText
    // then covers it where the two overlap.
    RECT e = r;
    OffsetRect(&e, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawText(dc, text.c_str(), (int)text.size(), &e, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else if (grayed) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  DrawText(dc, text.c_str(), (int)text.size(), &r, format);
}

// Asks the owner for an owner-drawn item's size.
SIZE MeasureOwnerDrawn(HWND owner, const ItemView& it) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = 1;  // ODT_MENU
  mis.itemID = it.id;
  mis.itemData = it.data;
  // The height starts at the usual menu height, so an owner that leaves the message unanswered
  // gets an item of width 0 and normal height.
  mis.itemHeight = (UINT)GetSystemMetrics(SM_CYMENU);
  if (owner) SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
  return SIZE{(int)mis.itemWidth, (int)mis.itemHeight};
}

void DrawOwnerDrawn(HWND owner, HDC dc, HMENU menu, const ItemView& it, RECT r, bool selected) {
  if (!owner) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = 1;  // ODT_MENU
  dis.itemID = it.id;
  dis.itemAction = 0x0001;  // ODA_DRAWENTIRE
  // Gray sets two bits at once: a grayed, checked item that is not selected gets 0x0002 | 0x0004 |
  // 0x0008 = 0x000E.
  dis.itemState = (selected ? 0x0001 : 0) | ((it.state & MFS_GRAYED) ? 0x0002 | 0x0004 : 0) |
                  ((it.state & MFS_CHECKED) ? 0x0008 : 0) | ((it.state & MFS_DEFAULT) ? 0x0020 : 0);
  dis.hwndItem = (HWND)menu;
  dis.hDC = dc;
  dis.rcItem = r;
  dis.itemData = it.data;
  // The owner may leave its own font, colours or clipping in the DC. Restoring the saved state
  // keeps them from reaching the items drawn next.
  const int saved = SaveDC(dc);
  SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
  RestoreDC(dc, saved);
}

// Holds an entry just for windows whose bar has a hot item. A missing entry means the default
// state, hot -1 and closed.
struct BarStates {
  std::mutex m;
  std::map<HWND, BarState> states;
};
BarStates& States() {
  static BarStates* s = new BarStates;
  return *s;
}

// Cached bar layouts: measuring owner-drawn items sends messages, so a bar
// is measured again only when a menu, the window's menu or its width changed.
struct BarCache {
  // A stored layout is current while menu, version and width match. The origin is not part of that
  // test, because LayoutBar can shift a stored layout to another origin.
  HMENU menu = nullptr;
  unsigned long version = 0;
  POINT origin{};
  int width = -1;
  BarLayout layout;
};
std::map<HWND, BarCache>& Cache() {
  static auto* c = new std::map<HWND, BarCache>;
  return *c;
}
// Recursive because LayoutBar holds it while WM_MEASUREITEM goes out. A handler on the same thread
// that asks for an item's rectangle comes back into LayoutBar, and a plain mutex would deadlock
// there.
std::recursive_mutex g_cacheLock;

}  // namespace

std::vector<ItemView> ReadItems(HMENU menu) {
  std::vector<ItemView> out;
  // For a handle that is not a menu the count is -1, so the loop does not run and the list is
  // empty.
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_CHECKMARKS | MIIM_BITMAP;
    // Stopping, rather than skipping the item, keeps the index in the list equal to the position
    // in the menu. The hot index and the lookups by position rely on that.
    if (!GetMenuItemInfo(menu, (UINT)i, TRUE, &mii)) break;
    ItemView v;
    v.type = mii.fType;
    v.state = mii.fState;
    v.id = mii.wID;
    v.sub = mii.hSubMenu;
    v.data = mii.dwItemData;
    v.bitmap = mii.hbmpItem;
    v.checked = mii.hbmpChecked;
    v.unchecked = mii.hbmpUnchecked;
    if (!(v.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP))) {
      const int len = GetMenuString(menu, (UINT)i, nullptr, 0, MF_BYPOSITION);
      // One extra character makes room for the terminator that GetMenuString writes. The resize
      // below takes it off again.
      std::string text((size_t)len + 1, '\0');
      GetMenuString(menu, (UINT)i, text.data(), len + 1, MF_BYPOSITION);
      text.resize((size_t)len);
      const size_t tab = text.find('\t');
      // "Open\tCtrl+O" gives the label "Open" and the accelerator "Ctrl+O". Without a tab, find
      // returns npos and substr takes the whole text as the label.
      v.label = text.substr(0, tab);
      if (tab != std::string::npos) v.accel = text.substr(tab + 1);
    }
    out.push_back(std::move(v));
  }
  return out;
}

// ---- pop-up menus ------------------------------------------------------------------------------
PopupLayout LayoutPopup(HMENU menu, HWND owner) {
  PopupLayout l;
  l.items = ReadItems(menu);
  const size_t n = l.items.size();
  l.rects.resize(n);
  l.accelLeft.resize(n);
  HDC dc = CreateCompatibleDC(nullptr);
  const int textH = TextSize(dc, "", false).cy;
  const int itemH = std::max(textH + 4, GetSystemMetrics(SM_CYMENU) - 2);
  int x = kPopupBorder, height = 0;
  size_t start = 0;
  // Runs once for an empty menu too, with end set back to 0, so that the pop-up still gets a width
  // and a height.
  while (start < n || (n == 0 && start == 0)) {
    // one column: up to the next item that breaks
    size_t end = start + 1;
    while (end < n && !(l.items[end].type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) ++end;
    if (n == 0) end = 0;
    int labelW = 0, accelW = 0, ownerW = 0, y = kPopupBorder;
    std::vector<int> heights;
    for (size_t i = start; i < end; ++i) {
      const ItemView& it = l.items[i];
      int h = itemH;
      if (it.ownerDraw()) {  // an owner-drawn separator too
        SIZE s = MeasureOwnerDrawn(owner, it);
        ownerW = std::max<int>(ownerW, s.cx);
        h = s.cy;
      } else if (it.separator()) {
        h = kSeparatorHeight;
      } else if (it.type & MFT_BITMAP) {
        SIZE s = BitmapSize(it.bitmap);
        labelW = std::max<int>(labelW, s.cx);
        h = std::max<int>(s.cy, itemH);
      } else {
        const bool bold = (it.state & MFS_DEFAULT) != 0;
        // Default items are measured in bold because DrawPopup draws them in bold. In the normal
        // font the column could come out too narrow.
        labelW = std::max<int>(labelW, TextSize(dc, it.label, bold).cx);
        if (!it.accel.empty()) accelW = std::max<int>(accelW, TextSize(dc, it.accel, bold).cx);
      }
      // The right edge waits at x until the whole column is measured, and the second loop over the
      // column fills it in.
      l.rects[i] = RECT{x, y, x, y + h};
      y += h;
    }
    // With a label of 60 and an accelerator of 40 the width is 18 + 60 + 12 + 40 + 16 = 146. At x
    // = 3 the accelerators start at 93, and the arrow column at 149 - 16 = 133, which leaves
    // exactly 40 for them.
    int width = kCheckColumn + labelW + (accelW ? kAccelGap + accelW : 0) + kArrowColumn;
    width = std::max(width, ownerW + kCheckColumn);
    for (size_t i = start; i < end; ++i) {
      l.rects[i].right = x + width;
      l.accelLeft[i] = x + kCheckColumn + labelW + kAccelGap;
    }
    height = std::max(height, y);
    x += width;
    if (end >= n) break;
    if (l.items[end].type & MFT_MENUBARBREAK) {
      // The line is drawn two pixels wide from x + 1, so a gap of 4 leaves one pixel free on each
      // side. Columns split by MFT_MENUBREAK get no line and touch each other.
      l.barBreaks.push_back(x + 1);
      x += 4;
    }
    start = end;
  }
  DeleteDC(dc);
  // The height has a floor for a menu without items: with an item height of 18 it is 3 + 9 + 3 =
  // 15, and the width is 3 + 34 + 3 = 40.
  l.size = SIZE{x + kPopupBorder, std::max(height, kPopupBorder + itemH / 2) + kPopupBorder};
  return l;
}

void DrawPopup(HDC dc, HMENU menu, const PopupLayout& l, int hot, HWND owner) {
  RECT all{0, 0, l.size.cx, l.size.cy};
  Fill(dc, all, COLOR_MENU);
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  for (int x : l.barBreaks) {
    RECT line{x, kPopupBorder, x + 2, l.size.cy - kPopupBorder};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
  }
  for (size_t i = 0; i < l.items.size(); ++i) {
    const ItemView& it = l.items[i];
    const RECT r = l.rects[i];
    const bool selected = (int)i == hot && !it.separator();
    // Owner-drawn is asked before separator, in the same order as LayoutPopup, so an owner-drawn
    // separator is drawn by the owner that gave its size.
    if (it.ownerDraw()) {
      DrawOwnerDrawn(owner, dc, menu, it, r, selected);
      continue;
    }
    if (it.separator()) {
      // A two-pixel line in the middle of the row: for a separator from 20 to 29 the middle is 24
      // and the line runs from 23 to 25.
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    Fill(dc, r, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // Gray wins over the highlight, so the marks of a disabled item stay gray even while it is
    // hot.
    const COLORREF mark = GetSysColor(it.grayed() ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    RECT check{r.left, r.top, r.left + kCheckColumn, r.bottom};
    const bool checked = (it.state & MFS_CHECKED) != 0;
    HBITMAP own = checked ? it.checked : it.unchecked;
    // The item's bitmap stands in the check column while the item is unchecked and has no
    // unchecked mark. A checked item without its own mark gets the tick or the bullet below.
    if (!own && !checked && it.bitmap) own = it.bitmap;
    if (own && own == quilex::menus::RadioDotBitmap()) {
      DrawBullet(dc, check, mark);  // the shared radio dot takes the item's colours
    } else if (own) {
      SIZE s = BitmapSize(own);
      DrawBitmapAt(dc, own, check.left + (kCheckColumn - s.cx) / 2, check.top + (r.bottom - r.top - s.cy) / 2);
    } else if (checked) {
      if (it.type & MFT_RADIOCHECK) DrawBullet(dc, check, mark);
      else DrawCheck(dc, check, mark);
    }
    if (it.type & MFT_BITMAP) {
      SIZE s = BitmapSize(it.bitmap);
      DrawBitmapAt(dc, it.bitmap, r.left + kCheckColumn, r.top + (r.bottom - r.top - s.cy) / 2);
    } else {
      HGDIOBJ old = SelectObject(dc, MenuFont((it.state & MFS_DEFAULT) != 0));
      RECT tr{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
      DrawItemText(dc, it.label, tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT, it.grayed(), selected);
      RECT ar{l.accelLeft[i], r.top, r.right - kArrowColumn, r.bottom};
      DrawItemText(dc, it.accel, ar, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX, it.grayed(), selected);
      SelectObject(dc, old);
    }
    if (it.sub) DrawArrow(dc, RECT{r.right - kArrowColumn, r.top, r.right, r.bottom}, mark);
  }
}

// ---- menu bars ---------------------------------------------------------------------------------
int FrameOf(HWND hwnd) {
  const DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE), ex = (DWORD)GetWindowLong(hwnd, GWL_EXSTYLE);
  // The order matters because WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits. A sizable
  // window with a caption must be caught here, and a fixed one by the dialog frame test before the
  // plain border.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

BarLayout LayoutBar(HWND hwnd, HMENU menu, POINT origin, int width) {
  std::lock_guard<std::recursive_mutex> g(g_cacheLock);
  // Read before the items are measured: if a WM_MEASUREITEM handler changes the menu, the layout
  // is stored under the older version and the next call measures again.
  const unsigned long version = quilex::user::MenuVersion(menu);
  auto it = Cache().find(hwnd);
  if (it != Cache().end() && it->second.menu == menu && it->second.version == version && it->second.width == width) {
    // The shift is made on a copy. A layout stored for BarHeight at (0, 0) and asked for by BarOf
    // at (4, 23) moves by 4 and 23, and the stored one keeps its own origin.
    BarLayout l = it->second.layout;
    const int dx = origin.x - it->second.origin.x, dy = origin.y - it->second.origin.y;
    OffsetRect(&l.bar, dx, dy);
    for (RECT& r : l.rects) OffsetRect(&r, dx, dy);
    return l;
  }
  BarLayout l;
  l.items = ReadItems(menu);
  l.rects.resize(l.items.size());
  const int rowH = GetSystemMetrics(SM_CYMENU);
  HDC dc = CreateCompatibleDC(nullptr);
  int x = 0, row = 0;
  size_t rowStart = 0;
  auto finishRow = [&](size_t end) {
    // right-justified items (MF_HELP) and those after them go to the row's right end
    size_t help = end;
    for (size_t i = rowStart; i < end; ++i)
      if (l.items[i].type & MF_HELP) {
        help = i;
        break;
      }
    // help equals end when the row has no such item, and also for an empty menu, so rects[end - 1]
    // is not read with end at 0.
    if (help < end) {
      // In a bar 300 wide whose last item ends at 180 the shift is 120, so a help item at 120-180
      // moves to 240-300. A row that is already full or too wide stays where it is.
      const int shift = width - (l.rects[end - 1].right - origin.x);
      if (shift > 0)
        for (size_t i = help; i < end; ++i) OffsetRect(&l.rects[i], shift, 0);
    }
  };
  for (size_t i = 0; i < l.items.size(); ++i) {
    const ItemView& item = l.items[i];
    int w;
    // The owner's width counts but its height does not: bar rows have the system's menu height
    // whatever they hold.
    if (item.ownerDraw()) w = MeasureOwnerDrawn(hwnd, item).cx;
    else if (IsSystemItem(item)) w = GetSystemMetrics(SM_CXSMICON) + 2 * kIconMargin;
    else if (item.type & MFT_BITMAP) w = BitmapSize(item.bitmap).cx + 2 * kBarPadding;
    else if (item.separator()) w = kBarPadding;
    else w = TextSize(dc, item.label, false).cx + 2 * kBarPadding;
    // A break on the first item of a row is ignored, as it would leave an empty row above it.
    const bool brk = (item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) && i > rowStart;
    // In a bar 200 wide, items of 90, 80 and 60 put the third on a new row, since 170 + 60 exceeds
    // 200. The test x > 0 lets an item wider than the bar stand at the start of a row instead of
    // wrapping again.
    if (brk || (x > 0 && x + w > width)) {
      // Must come before rowStart moves, because finishRow works on the items from rowStart up to
      // i.
      finishRow(i);
      ++row;
      x = 0;
      rowStart = i;
    }
    l.rects[i] = RECT{origin.x + x, origin.y + row * rowH, origin.x + x + w, origin.y + (row + 1) * rowH};
    x += w;
  }
  finishRow(l.items.size());
  DeleteDC(dc);
  // A menu without items still counts one row. Zero rows comes from BarOf for a window without a
  // menu, which RedrawBar takes as nothing to draw.
  l.rows = row + 1;
  l.bar = RECT{origin.x, origin.y, origin.x + width, origin.y + l.rows * rowH};
  // The entry is looked up afresh, not through the earlier iterator, since handlers called while
  // measuring may have changed the map.
  Cache()[hwnd] = BarCache{menu, version, origin, width, l};
  return l;
}

BarLayout BarOf(HWND hwnd) {
  HMENU menu = GetMenu(hwnd);
  if (!menu) return BarLayout{};  // a destroyed menu still takes its empty row
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int frame = FrameOf(hwnd);
  int top = frame;
  const DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // WS_CAPTION is two bits, so both are compared: a window with just a border or just a dialog
  // frame has no caption to add.
  if ((style & WS_CAPTION) == WS_CAPTION)
    top += GetSystemMetrics((GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return LayoutBar(hwnd, menu, POINT{frame, top}, std::max<int>(0, (wr.right - wr.left) - 2 * frame));
}

int BarHeight(HWND hwnd, HMENU menu, int windowWidth) {
  const int frame = FrameOf(hwnd);
  // The origin is (0, 0) because just the number of rows matters here. The layout goes into the
  // same cache, so BarOf can reuse it when the window ends up with this width.
  return LayoutBar(hwnd, menu, POINT{0, 0}, std::max(0, windowWidth - 2 * frame)).rows * GetSystemMetrics(SM_CYMENU);
}

void SetBarState(HWND hwnd, BarState s) {
  std::lock_guard<std::mutex> g(States().m);
  // Erasing gives the same answer as storing a negative hot item, because GetBarState returns the
  // default state for a window it does not find.
  if (s.hot < 0) States().states.erase(hwnd);
  else States().states[hwnd] = s;
}

BarState GetBarState(HWND hwnd) {
  std::lock_guard<std::mutex> g(States().m);
  auto it = States().states.find(hwnd);
  return it == States().states.end() ? BarState{} : it->second;
}

void Forget(HWND h) {
  {
    // The inner block releases this lock before the cache lock is taken, so the two are not held
    // together here and no lock order arises between them.
    std::lock_guard<std::mutex> g(States().m);
    States().states.erase(h);
  }
  std::lock_guard<std::recursive_mutex> g(g_cacheLock);
  Cache().erase(h);
}

void DrawBar(HDC dc, HWND hwnd, const BarLayout& l) {
  Fill(dc, l.bar, COLOR_MENU);
  const BarState st = GetBarState(hwnd);
  HMENU menu = GetMenu(hwnd);
  HGDIOBJ old = SelectObject(dc, MenuFont(false));
  for (size_t i = 0; i < l.items.size(); ++i) {
    const ItemView& it = l.items[i];
    // A copy, because an open item is shifted below and the caller's layout must not change.
    RECT r = l.rects[i];
    const bool hot = (int)i == st.hot;
    if (it.ownerDraw()) {
      DrawOwnerDrawn(hwnd, dc, menu, it, r, hot);
      continue;
    }
    if (it.separator()) continue;
    if (hot) DrawEdge(dc, &r, st.open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    // The content of an open item moves one pixel down and right after the edge is drawn, so the
    // edge stays in place and the item looks pressed.
    if (hot && st.open) OffsetRect(&r, 1, 1);
    if (IsSystemItem(it)) {
      const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
      const int x = r.left + kIconMargin, y = r.top + (r.bottom - r.top - cy) / 2;
      if (HICON icon = SystemItemIcon((HWND)it.data)) DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
      else DrawPlainWindowIcon(dc, x, y, cx, cy);
      continue;
    }
    if (it.type & MFT_BITMAP) {
      SIZE s = BitmapSize(it.bitmap);
      DrawBitmapAt(dc, it.bitmap, r.left + kBarPadding, r.top + (r.bottom - r.top - s.cy) / 2);
      continue;
    }
    // Passed as not selected even when hot: the bar marks a hot item by its edge and leaves the
    // background in the menu colour, on which highlight text could be hard to read.
    DrawItemText(dc, it.label, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, it.grayed(), false);
  }
  SelectObject(dc, old);
}

void RedrawBar(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  BarLayout l = BarOf(hwnd);
  if (l.rows == 0) return;
  // A window DC starts at the window's corner and reaches outside the client area, which matches
  // the window coordinates BarOf gives.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  DrawBar(dc, hwnd, l);
  ReleaseDC(hwnd, dc);
}

}  // namespace quilex::menus

HBITMAP quilex::menus::MakeRadioDot() {
  const int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
  HBITMAP bmp = CreateBitmap(w, h, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  // CreateBitmap was given no bits, so the contents are undefined until this fill.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  DrawBullet(dc, all, RGB(0, 0, 0));
  // The bitmap has to be out of the DC before it is handed on, or DrawBitmapAt could not select it
  // into its own. The caller receives the handle, and it is not deleted here.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
  // The leading :: reaches the global function; without it the method would find its own name. A
  // null CBitmap becomes a null handle, for which DrawPopup falls back to its own marks.
  return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags,
                              pBmpUnchecked ? (HBITMAP)pBmpUnchecked->GetSafeHandle() : nullptr,
                              pBmpChecked ? (HBITMAP)pBmpChecked->GetSafeHandle() : nullptr);
}
