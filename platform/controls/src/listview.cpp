// The "SysListView32" window class in report mode: a header control over
// rows of items, each with its sub-items in the header's columns; CListCtrl.
#include <platform/commctrl.h>
#include <platform/locale.h>

#include "common_util.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace quilex::controls::common;

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::NoEraseHandler;
using quilex::controls::PaintHandler;
using quilex::controls::ScrollBarTarget;

// Kept as a named array because it is passed as a template argument to Control, and C++ does not
// accept a string literal there.
constexpr char kState[] = "#qx-listview";
constexpr int kPadX = 6;  // text to cell edge
constexpr int kHeaderId = 0;

// One line of the list. texts may be shorter than the header has columns; readers take a missing
// entry as an empty string, so adding a column needs no pass over the rows.
struct Row {
  std::vector<std::string> texts;  // [0] the item, then the sub-items
  // LVIS_ bits. Rows start at 0, and later changes go through SetState, so that the parent hears
  // of them.
  UINT state = 0;
  LPARAM param = 0;
  int image = -1;
};

// What a list window keeps between messages. The columns are not here: their number, widths and
// formats live in the header child and are asked for when needed. Handlers change rows, then call
// Changed (or UpdateScrollBar) to bring top and the scroll bar back into line with the new count;
// Paint and HitTest both work from top through the same geometry helpers, so what is drawn and
// what is hit agree.
struct ListState {
  std::vector<Row> rows;
  HWND header = nullptr;
  HFONT font = nullptr;
  // Stays within 0..MaxTop: UpdateScrollBar clamps it after the row count, the window size or the
  // font changes.
  int top = 0;      // first visible row
  // -1 when there is none. InsertRow and DeleteRow shift it so that it keeps pointing at the same
  // row.
  int anchor = -1;  // where a Shift range starts
};

bool Multi(HWND h) { return !(StyleOf(h) & LVS_SINGLESEL); }
int Count(ListState* st) { return (int)st->rows.size(); }
bool Valid(ListState* st, int i) { return i >= 0 && i < Count(st); }

// All rows are equally high, so positions come from plain multiplication and division. Nothing is
// cached, so a new font takes effect at once.
int RowHeight(ListState* st) { return FontHeight(st->font) + 4; }

// Height taken from the top of the client area. It is 0 without a visible header, and the rows
// then start at the very top.
int HeaderHeight(ListState* st) {
  if (!st->header || !IsWindowVisible(st->header)) return 0;
  RECT r;
  GetWindowRect(st->header, &r);
  return r.bottom - r.top;
}

int Columns(ListState* st) { return st->header ? (int)SendMessage(st->header, HDM_GETITEMCOUNT, 0, 0) : 0; }

// The column's left and right edges, as the header has them. Call it with c below Columns(): that
// check also covers a list that has no header window.
RECT ColumnSpan(ListState* st, int c) {
  RECT r{};
  SendMessage(st->header, HDM_GETITEMRECT, (WPARAM)c, (LPARAM)&r);
  return r;
}

int ColumnFormat(ListState* st, int c) {
  HDITEM hdi{};
  hdi.mask = HDI_FORMAT;
  SendMessage(st->header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hdi);
  return hdi.fmt;
}

// Counts whole rows only. With a client height of 200, a header of 20 and rows of 17, 180 / 17
// gives 10, and the 10 pixels left over show part of an eleventh row, which Paint draws too.
int VisibleRows(HWND h, ListState* st) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(0, (int)(rc.bottom - HeaderHeight(st)) / RowHeight(st));
}
// The largest top that still fills the page: 25 rows with 10 visible give 15. A page counts as at
// least 1, so in a window too low for a whole row the last row can still be brought to the top.
int MaxTop(HWND h, ListState* st) { return std::max(0, Count(st) - std::max(1, VisibleRows(h, st))); }

// The header across the top, as its layout says.
void PlaceHeader(HWND h, ListState* st) {
  // HDM_LAYOUT makes the header work out its own place within rc and write it to wp. The rows do
  // not use what is left of rc; they measure the header through HeaderHeight instead.
  if (!st->header) return;
  RECT rc;
  GetClientRect(h, &rc);
  WINDOWPOS wp{};
  HDLAYOUT lay{&rc, &wp};
  SendMessage(st->header, HDM_LAYOUT, 0, (LPARAM)&lay);
  SetWindowPos(st->header, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings the scroll bar and top in line with the rows. It must run after each change of row count,
// window size, font or position.
void UpdateScrollBar(HWND h, ListState* st) {
  // Without scrolling the list stays at row 0, which also undoes a top just set by ScrollTo.
  if (StyleOf(h) & LVS_NOSCROLL) {
    st->top = 0;
    return;
  }
  // Showing or hiding the bar changes the client width, so the header is placed again afterwards.
  ShowScrollBar(h, SB_VERT, Count(st) > VisibleRows(h, st));
  PlaceHeader(h, st);
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range runs over row indexes. The last position a bar can reach is nMax - nPage + 1, which
  // equals MaxTop: for 25 rows and a page of 10, 24 - 10 + 1 = 15.
  si.nMax = std::max(0, Count(st) - 1);
  si.nPage = (UINT)VisibleRows(h, st);
  si.nPos = st->top;
  SetScrollInfo(h, SB_VERT, &si, FALSE);  // drawn with the next paint (not once per item added)
}

// The common end of changes to the number of rows or to the window size: scroll range first, as it
// may move top, then a full repaint.
void Changed(HWND h, ListState* st) {
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Takes any target, even one out of range, and clamps it. Callers can therefore add or subtract
// freely; a request that changes nothing costs no repaint.
void ScrollTo(HWND h, ListState* st, int top) {
  top = std::clamp(top, 0, MaxTop(h, st));
  if (top == st->top) return;
  st->top = top;
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Scrolls by the least amount that brings row i wholly into view. With a page of 10 and top 0, row
// 12 gives 12 - 10 + 1 = 3, so rows 3 to 12 show; a row above top becomes the top row.
void EnsureVisible(HWND h, ListState* st, int i) {
  if (!Valid(st, i)) return;
  const int page = std::max(1, VisibleRows(h, st));
  if (i < st->top) ScrollTo(h, st, i);
  else if (i >= st->top + page) ScrollTo(h, st, i - page + 1);
}

// Pure arithmetic, with no check of i: a row scrolled off above gets a negative or header-covered
// y. The row ends at the last column's right edge, not at the window's, unless there are no
// columns.
RECT RowRect(HWND h, ListState* st, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  const int y = HeaderHeight(st) + (i - st->top) * RowHeight(st);
  int right = rc.right;
  const int n = Columns(st);
  if (n > 0) right = ColumnSpan(st, n - 1).right;
  return RECT{0, y, right, y + RowHeight(st)};
}

// The label: the item's cell in the first column.
RECT LabelRect(HWND h, ListState* st, int i) {
  RECT r = RowRect(h, st, i);
  if (Columns(st) > 0) {
    RECT c = ColumnSpan(st, 0);
    r.left = c.left;
    r.right = c.right;
  }
  return r;
}

// Fills in ht and returns the row, or -1. Points outside the rows' area are sorted out first, so
// the division below never sees a negative offset.
int HitTest(HWND h, ListState* st, LVHITTESTINFO* ht) {
  RECT rc;
  GetClientRect(h, &rc);
  ht->flags = 0;
  ht->iItem = -1;
  ht->iSubItem = 0;
  const POINT p = ht->pt;
  const int body = HeaderHeight(st);
  if (p.y < body) ht->flags |= LVHT_ABOVE;
  if (p.y >= rc.bottom) ht->flags |= LVHT_BELOW;
  if (p.x < 0) ht->flags |= LVHT_TOLEFT;
  if (p.x >= rc.right) ht->flags |= LVHT_TORIGHT;
  if (ht->flags) return -1;
  // With a header of 20, rows of 20 and top 5, y = 65 gives (65 - 20) / 20 = 2, which is row 7.
  const int i = st->top + (p.y - body) / RowHeight(st);
  RECT row = RowRect(h, st, i);
  // Below the last row, or to the right of the last column, there is no item, though the point is
  // inside the window.
  if (!Valid(st, i) || p.x >= row.right) {
    ht->flags = LVHT_NOWHERE;
    return -1;
  }
  for (int c = 0; c < Columns(st); ++c) {
    RECT span = ColumnSpan(st, c);
    if (p.x >= span.left && p.x < span.right) ht->iSubItem = c;
  }
  // A hit anywhere in the row, on whichever sub-item, is reported as being on the label; iSubItem
  // tells the column.
  ht->flags = LVHT_ONITEMLABEL;
  ht->iItem = i;
  return i;
}

// A change of an item's state, offered to the parent first (LVN_ITEMCHANGING,
// non-zero refuses), then reported (LVN_ITEMCHANGED).
bool SetState(HWND h, ListState* st, int i, UINT state, UINT mask) {
  Row& row = st->rows[(size_t)i];
  const UINT old = row.state;
  // Only bits in mask change. With focused (1) and selected (2) both set, state 0 and mask 2 leave
  // 1: still focused, no longer selected. If nothing changes, the parent is not told.
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = row.param;
  if (SendNotify(h, &nm.hdr, LVN_ITEMCHANGING)) return false;
  // The notification runs the parent's code, which may delete or insert rows. The index is checked
  // and the row looked up again, since the reference taken above may no longer be good.
  if (!Valid(st, i)) return false;  // the parent deleted it meanwhile
  st->rows[(size_t)i].state = now;
  InvalidateRect(h, nullptr, TRUE);
  NMLISTVIEW done = nm;
  SendNotify(h, &done.hdr, LVN_ITEMCHANGED);
  return true;
}

// Only one item focused, and (single selection) only one selected.
bool ApplyState(HWND h, ListState* st, int i, UINT state, UINT mask) {
  if (i < 0) {  // every item
    bool all = true;
    // The call stands before "&& all" so that a refusal by one row does not keep the later rows
    // from being tried.
    for (int k = 0; k < Count(st); ++k) all = ApplyState(h, st, k, state, mask) && all;
    return all;
  }
  if (!Valid(st, i)) return false;
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (int k = 0; k < Count(st); ++k)
      if (k != i && (st->rows[(size_t)k].state & LVIS_FOCUSED)) SetState(h, st, k, 0, LVIS_FOCUSED);
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && !Multi(h))
    for (int k = 0; k < Count(st); ++k)
      if (k != i && (st->rows[(size_t)k].state & LVIS_SELECTED)) SetState(h, st, k, 0, LVIS_SELECTED);
  // Checked again because the notifications above may have led the parent to delete rows.
  return Valid(st, i) && SetState(h, st, i, state, mask);
}

int FocusedItem(ListState* st) {
  for (int k = 0; k < Count(st); ++k)
    if (st->rows[(size_t)k].state & LVIS_FOCUSED) return k;
  return -1;
}

// The user picks item i: it alone selected (or, extending, the range from
// the anchor), and focused.
void Pick(HWND h, ListState* st, int i, bool extend, bool toggle, bool moveOnly) {
  if (!Valid(st, i)) return;
  // A single-selection list knows no ranges or toggling, so Shift and Ctrl act as a plain pick
  // there.
  if (!Multi(h)) extend = toggle = false;
  if (toggle) {
    const bool sel = (st->rows[(size_t)i].state & LVIS_SELECTED) != 0;
    ApplyState(h, st, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    st->anchor = i;
  } else if (moveOnly && Multi(h)) {
    // Ctrl with an arrow key: the focus moves, while selection and anchor stay, so that a later
    // Ctrl+Space can toggle the row reached.
    ApplyState(h, st, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    // A plain pick starts a new range at i. An extending one does so only if there is no usable
    // anchor, for example after the anchor's row was deleted.
    if (!extend || !Valid(st, st->anchor)) st->anchor = i;
    const int lo = std::min(st->anchor, i), hi = std::max(st->anchor, i);
    // Rows outside the range are cleared first, then the inner ones selected, and row i comes last
    // as it also takes the focus. The row count is read again on each pass because a notification
    // may shorten the list.
    for (int k = 0; k < Count(st); ++k)
      if ((k < lo || k > hi) && (st->rows[(size_t)k].state & LVIS_SELECTED)) SetState(h, st, k, 0, LVIS_SELECTED);
    for (int k = lo; k <= hi && k < Count(st); ++k)
      if (k != i) SetState(h, st, k, LVIS_SELECTED, LVIS_SELECTED);
    ApplyState(h, st, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  EnsureVisible(h, st, i);
}

// Draws the whole client area, background included. Rows run from top for one more than
// VisibleRows, so that a row cut off by the lower edge is drawn too.
void Paint(HWND h, ListState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, FontOr(st->font));
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == h;
  const bool enabled = IsWindowEnabled(h);
  const int n = Columns(st), page = VisibleRows(h, st) + 1;
  for (int i = st->top; i < Count(st) && i < st->top + page; ++i) {
    const Row& row = st->rows[(size_t)i];
    const RECT rr = RowRect(h, st, i);
    const bool sel = (row.state & LVIS_SELECTED) != 0;
    // An unfocused list shows its selection only with LVS_SHOWSELALWAYS, and then in the face
    // colour rather than the highlight colour.
    const bool lit = sel && (focused || (StyleOf(h) & LVS_SHOWSELALWAYS));
    // Without columns there is still one cell, as wide as the row, holding the item's text.
    for (int c = 0; c < std::max(n, 1); ++c) {
      RECT cell = rr;
      int fmt = LVCFMT_LEFT;
      if (n > 0) {
        RECT span = ColumnSpan(st, c);
        cell.left = span.left;
        cell.right = span.right;
        fmt = ColumnFormat(st, c) & LVCFMT_JUSTIFYMASK;
      }
      if (cell.right <= cell.left) continue;
      const std::string& text = c < (int)row.texts.size() ? row.texts[(size_t)c] : std::string();
      COLORREF fg = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      // Only the first column is highlighted, not the full row; this matches LabelRect, around
      // which the focus rectangle is drawn.
      if (c == 0 && lit) {
        FillRect(dc, &cell, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        if (focused) fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      SetTextColor(dc, fg);
      RECT tr{cell.left + kPadX, cell.top, cell.right - kPadX, cell.bottom};
      UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      if (tr.right > tr.left)
        DrawText(dc, text.c_str(), (int)text.size(), &tr,
                 align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (focused && (row.state & LVIS_FOCUSED)) {
      RECT f = LabelRect(h, st, i);
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
}

// Answers LVM_GETITEM for the fields named in mask. A text that the row lacks is copied out as an
// empty string, not reported as a failure.
bool GetRow(ListState* st, LVITEM* item) {
  if (!item || !Valid(st, item->iItem)) return false;
  const Row& row = st->rows[(size_t)item->iItem];
  if (item->mask & LVIF_TEXT) {
    const int c = item->iSubItem;
    CopyText(c >= 0 && c < (int)row.texts.size() ? row.texts[(size_t)c] : std::string(), item->pszText,
             item->cchTextMax);
  }
  // Sub-items have text alone; state, param and image belong to the item and are left untouched in
  // the caller's struct.
  if (item->iSubItem != 0) return true;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  if (item->mask & LVIF_PARAM) item->lParam = row.param;
  if (item->mask & LVIF_IMAGE) item->iImage = row.image;
  return true;
}

// Fills the gap when a later column is set first: with texts {a}, setting column 3 to "d" gives
// {a, "", "", d}. A null text is stored as an empty one.
void SetText(Row& row, int c, const char* text) {
  if (c < 0) return;
  if ((int)row.texts.size() <= c) row.texts.resize((size_t)c + 1);
  row.texts[(size_t)c] = text ? text : "";
}

bool SetRow(HWND h, ListState* st, const LVITEM* item) {
  if (!item || !Valid(st, item->iItem) || item->iSubItem < 0) return false;
  Row& row = st->rows[(size_t)item->iItem];
  if (item->mask & LVIF_TEXT) SetText(row, item->iSubItem, item->pszText);
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_PARAM) row.param = item->lParam;
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    // State comes last because ApplyState notifies the parent, which may change the rows and leave
    // the row reference dangling. A refusal by the parent does not make SetRow fail.
    if (item->mask & LVIF_STATE) ApplyState(h, st, item->iItem, item->state, item->stateMask);
  }
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Returns the index at which the row went in, which in a sorted list need not be the one asked
// for, or -1. Sub-items cannot be inserted; they are set on an existing item.
int InsertRow(HWND h, ListState* st, const LVITEM* item) {
  if (!item || item->iSubItem != 0) return -1;
  Row row;
  if (item->mask & LVIF_TEXT) SetText(row, 0, item->pszText);
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  // An index past the end appends: 99 in a list of 4 becomes 4.
  int at = std::clamp(item->iItem, 0, Count(st));
  const DWORD style = StyleOf(h);
  // A sorted list ignores the index asked for and looks from the start for the first row that must
  // come after the new one. Texts that compare equal do not stop the search, so the new row goes
  // behind its equals. This relies on the rows being in order already; changing a text later does
  // not move its row.
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    const std::string& text = row.texts.empty() ? std::string() : row.texts[0];
    const bool down = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < Count(st)) {
      const std::string& other = st->rows[(size_t)at].texts.empty() ? std::string() : st->rows[(size_t)at].texts[0];
      const int cmp = quilex::CollateText(text, other, NORM_IGNORECASE);  // the user's order
      if (down ? cmp > 0 : cmp < 0) break;
      ++at;
    }
  }
  st->rows.insert(st->rows.begin() + at, row);
  if (st->anchor >= at) ++st->anchor;
  NMLISTVIEW nm{};
  nm.iItem = at;
  nm.lParam = row.param;
  SendNotify(h, &nm.hdr, LVN_INSERTITEM);
  // The state waits until the row is in the list and announced, so that ApplyState can take focus
  // or selection from the other rows and report it with a valid index.
  if ((item->mask & LVIF_STATE) && Valid(st, at)) ApplyState(h, st, at, item->state, item->stateMask);
  Changed(h, st);
  return at;
}

// The parent is told while the row still exists, so it can release what lParam refers to. Since it
// may change the list in doing so, the index is checked again before erasing.
bool DeleteRow(HWND h, ListState* st, int i) {
  if (!Valid(st, i)) return false;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.lParam = st->rows[(size_t)i].param;
  SendNotify(h, &nm.hdr, LVN_DELETEITEM);
  if (!Valid(st, i)) return false;
  st->rows.erase(st->rows.begin() + i);
  if (st->anchor == i) st->anchor = -1;
  else if (st->anchor > i) --st->anchor;
  Changed(h, st);
  return true;
}

// Reports the key to the parent first, even for an empty list or a key the list has no use for,
// and reads the row count only afterwards. Movement starts from the focused row; with none
// focused, the arrows and page keys go to row 0.
void Key(HWND h, ListState* st, UINT vk) {
  NMLVKEYDOWN kd{};
  kd.wVKey = (WORD)vk;
  SendNotify(h, &kd.hdr, LVN_KEYDOWN);
  const int n = Count(st);
  if (n == 0) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const int cur = FocusedItem(st);
  const int page = std::max(1, VisibleRows(h, st));
  int to = -1;
  switch (vk) {
    case VK_UP: to = cur < 0 ? 0 : std::max(0, cur - 1); break;
    case VK_DOWN: to = cur < 0 ? 0 : std::min(n - 1, cur + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = cur < 0 ? 0 : std::max(0, cur - page + 1); break;
    // A page step overlaps by one row: with a page of 10, row 0 goes to 9, then to 18.
    case VK_NEXT: to = cur < 0 ? 0 : std::min(n - 1, cur + page - 1); break;
    case VK_SPACE:
      if (cur >= 0) Pick(h, st, cur, false, ctrl, false);
      return;
    default: return;
  }
  // Shift extends from the anchor and wins over Ctrl; Ctrl alone moves just the focus.
  Pick(h, st, to, shift, false, ctrl && !shift);
}

void Scroll(HWND h, ListState* st, WPARAM wParam) {
  const int page = std::max(1, VisibleRows(h, st));
  // An empty answer from ScrollBarTarget means that this request moves nothing.
  if (auto to = ScrollBarTarget(h, SB_VERT, wParam, st->top, 1, page, MaxTop(h, st))) ScrollTo(h, st, *to);
}

void MouseNotify(HWND h, UINT code, POINT p, int item, int sub) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = p;
  SendNotify(h, &nm.hdr, code);
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnCreate(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  // The header is created even when it is not to be seen, because it is the store for the columns;
  // without it, inserting a column fails.
  DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(style & LVS_NOSORTHEADER)) hs |= HDS_BUTTONS;
  if (!(style & LVS_NOCOLUMNHEADER) && (style & LVS_TYPEMASK) == LVS_REPORT) hs |= WS_VISIBLE;
  else hs |= HDS_HIDDEN;
  st->header = CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, 0, 0, h, (HMENU)(INT_PTR)kHeaderId, nullptr, nullptr);
  // Placed before the scroll bar is worked out, as the visible row count depends on the header's
  // height. UpdateScrollBar also leaves before its own placing when the style is LVS_NOSCROLL.
  PlaceHeader(h, st);
  Changed(h, st);
  return 0;
}

LRESULT OnSize(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlaceHeader(h, st);
  Changed(h, st);
  return 0;
}

LRESULT OnSetFont(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  // The header gets the font before it is laid out, since its height may follow from it; the row
  // height changes as well, hence the new scroll range.
  if (st->header) SendMessage(st->header, WM_SETFONT, wParam, 0);
  PlaceHeader(h, st);
  UpdateScrollBar(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Tells a dialog to leave arrow keys and characters to the list instead of using them to move
  // between controls.
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// WM_SETFOCUS, WM_KILLFOCUS
LRESULT OnSetFocus(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The highlight colour and the focus rectangle both depend on the focus, so gaining and losing
  // it need a repaint.
  InvalidateRect(h, nullptr, TRUE);
  SendSimpleNotify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
  return 0;
}

LRESULT OnEnable(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// The header's parent is the list, so the application would not see its notifications unless they
// were passed on. The answer goes back to the header, which lets the application refuse, say, a
// change of width. Notifications from other windows take the default way.
LRESULT OnNotify(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr || hdr->hwndFrom != st->header) return DefWindowProc(h, msg, wParam, lParam);
  auto* nm = reinterpret_cast<NMHEADER*>(lParam);
  // the header's notifications go on to the list's parent, whose answer counts
  HWND parent = GetParent(h);
  const LRESULT answer = parent ? SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
  // A changed width or format moves or realigns the cells in all rows.
  if (hdr->code == HDN_ITEMCHANGED) InvalidateRect(h, nullptr, TRUE);
  // A header click is also reported as the list's own LVN_COLUMNCLICK, with the column in iSubItem
  // and no item.
  if (hdr->code == HDN_ITEMCLICK) {
    NMLISTVIEW lv{};
    lv.iItem = -1;
    lv.iSubItem = nm->iItem;
    SendNotify(h, &lv.hdr, LVN_COLUMNCLICK);
  }
  return answer;
}

LRESULT OnKeyDown(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Key(h, st, (UINT)wParam);
  return 0;
}

LRESULT OnVScroll(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Scroll(h, st, wParam);
  return 0;
}

LRESULT OnMouseWheel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // One notch is 120 and moves 3 rows: from top 10, +120 gives 7 and -240 gives 16. ScrollTo keeps
  // the result in range.
  ScrollTo(h, st, st->top - 3 * ((short)HIWORD(wParam) / 120));
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN
LRESULT OnLButtonDown(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetFocus(h);
  LVHITTESTINFO ht{};
  // The casts to short keep the sign, as mouse coordinates may be negative.
  ht.pt = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  const int i = HitTest(h, st, &ht);
  const bool ctrl = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
  if (i >= 0) {
    // A right click on a selected row moves the focus only, so that a context menu can act on the
    // whole selection.
    if (msg == WM_RBUTTONDOWN && (st->rows[(size_t)i].state & LVIS_SELECTED))
      ApplyState(h, st, i, LVIS_FOCUSED, LVIS_FOCUSED);
    else if (msg != WM_LBUTTONDBLCLK) Pick(h, st, i, shift, ctrl && !shift, false);
  } else if (!ctrl && !shift && msg == WM_LBUTTONDOWN) {
    ApplyState(h, st, -1, 0, LVIS_SELECTED);  // a click on no item clears the selection
  }
  // Sent after the selection has changed, so the parent's handler sees the new one. Clicks on no
  // item are sent too, with index -1.
  if (msg == WM_LBUTTONDBLCLK) MouseNotify(h, NM_DBLCLK, ht.pt, i, ht.iSubItem);
  else if (msg == WM_LBUTTONDOWN) MouseNotify(h, NM_CLICK, ht.pt, i, ht.iSubItem);
  else MouseNotify(h, NM_RCLICK, ht.pt, i, ht.iSubItem);
  return 0;
}

LRESULT OnLvmGetItemCount(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return Count(st); }

LRESULT OnLvmGetItem(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GetRow(st, reinterpret_cast<LVITEM*>(lParam));
}

LRESULT OnLvmSetItem(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SetRow(h, st, reinterpret_cast<const LVITEM*>(lParam));
}

LRESULT OnLvmInsertItem(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return InsertRow(h, st, reinterpret_cast<const LVITEM*>(lParam));
}

LRESULT OnLvmDeleteItem(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DeleteRow(h, st, (int)wParam);
}

// Tells the parent first, once for the list and, unless it answers non-zero, once for each row.
// The rows stay in place until the last of these calls, so indexes and params hold while the
// parent handles them.
LRESULT OnLvmDeleteAllItems(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  NMLISTVIEW nm{};
  nm.iItem = -1;
  const bool quiet = SendNotify(h, &nm.hdr, LVN_DELETEALLITEMS) != 0;  // non-zero: no LVN_DELETEITEM each
  if (!quiet)
    for (int i = 0; i < Count(st); ++i) {
      NMLISTVIEW one{};
      one.iItem = i;
      one.lParam = st->rows[(size_t)i].param;
      SendNotify(h, &one.hdr, LVN_DELETEITEM);
    }
  st->rows.clear();
  st->top = 0;
  st->anchor = -1;
  Changed(h, st);
  return TRUE;
}

// Searches from the row after the given one, or before it with LVNI_ABOVE; the start itself is not
// tested, and -1 begins at row 0. With rows 1 and 4 selected, repeated calls for LVNI_SELECTED
// give 1, 4, then -1. Without focus or selection flags any row matches.
LRESULT OnLvmGetNextItem(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int flags = (int)LOWORD(lParam) | (int)(lParam & 0xFF00);
  const UINT want = (UINT)flags & (LVNI_FOCUSED | LVNI_SELECTED);
  const int step = (flags & LVNI_ABOVE) ? -1 : 1;
  int i = (int)wParam;
  if (i < -1 || i >= Count(st)) return -1;
  // All the wanted bits must be set, so asking for focused and selected together finds only a row
  // that is both.
  for (i = (i == -1 && step > 0) ? 0 : i + step; Valid(st, i); i += step)
    if ((st->rows[(size_t)i].state & want) == want) return i;
  return -1;
}

LRESULT OnLvmSetItemState(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const LVITEM*>(lParam);
  if (!item) return FALSE;
  return ApplyState(h, st, (int)wParam, item->state, item->stateMask);
}

LRESULT OnLvmGetItemState(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Valid(st, (int)wParam) ? (LRESULT)(st->rows[(size_t)wParam].state & (UINT)lParam) : 0;
}

// Counted afresh on each call, so there is no separate total to keep in step with SetState.
LRESULT OnLvmGetSelectedCount(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int n = 0;
  for (const Row& r : st->rows) n += (r.state & LVIS_SELECTED) ? 1 : 0;
  return n;
}

LRESULT OnLvmGetItemText(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEM*>(lParam);
  if (!item || !Valid(st, (int)wParam)) return 0;
  const Row& row = st->rows[(size_t)wParam];
  const int c = item->iSubItem;
  const std::string text = c >= 0 && c < (int)row.texts.size() ? row.texts[(size_t)c] : std::string();
  CopyText(text, item->pszText, item->cchTextMax);
  // The length of what fitted in the buffer, not of the stored text; the CString form of
  // GetItemText relies on this to notice a cut.
  return item->pszText ? (LRESULT)strlen(item->pszText) : 0;
}

LRESULT OnLvmSetItemText(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const LVITEM*>(lParam);
  if (!item || !Valid(st, (int)wParam) || item->iSubItem < 0) return FALSE;
  SetText(st->rows[(size_t)wParam], item->iSubItem, item->pszText);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnLvmInsertColumn(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
  if (!col || !st->header) return -1;
  HDITEM hdi{};
  hdi.mask = HDI_FORMAT | HDI_WIDTH;
  hdi.fmt = HDF_STRING | ((col->mask & LVCF_FMT) ? (col->fmt & LVCFMT_JUSTIFYMASK) : 0);
  // A column given no width gets 60 pixels, and a negative width becomes 0.
  hdi.cxy = (col->mask & LVCF_WIDTH) ? std::max(0, col->cx) : 60;
  if (col->mask & LVCF_TEXT) {
    hdi.mask |= HDI_TEXT;
    hdi.pszText = col->pszText;
  }
  const int at = (int)SendMessage(st->header, HDM_INSERTITEM, wParam, (LPARAM)&hdi);
  // the rows' texts keep following their columns
  if (at > 0 && at < Columns(st) - 1)
    for (Row& r : st->rows)
      if ((int)r.texts.size() > at) r.texts.insert(r.texts.begin() + at, std::string());
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

// The header decides whether the column exists. Once it is gone, the rows drop their entry for it
// so that later texts move left with their columns; entry 0 stays, being the item's own text.
LRESULT OnLvmDeleteColumn(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int c = (int)wParam;
  if (!st->header || !SendMessage(st->header, HDM_DELETEITEM, wParam, 0)) return FALSE;
  if (c > 0)
    for (Row& r : st->rows)
      if ((int)r.texts.size() > c) r.texts.erase(r.texts.begin() + c);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnLvmGetColumn(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
  if (!col || !st->header) return FALSE;
  HDITEM hdi{};
  hdi.mask = HDI_FORMAT | HDI_WIDTH | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
  // The caller's own buffer is handed to the header, so the heading is written straight into it.
  hdi.pszText = col->pszText;
  hdi.cchTextMax = col->cchTextMax;
  if (!SendMessage(st->header, HDM_GETITEM, wParam, (LPARAM)&hdi)) return FALSE;
  if (col->mask & LVCF_FMT) col->fmt = hdi.fmt & LVCFMT_JUSTIFYMASK;
  if (col->mask & LVCF_WIDTH) col->cx = hdi.cxy;
  // A sub-item's number is its column's index, so this is simply the index asked for.
  if (col->mask & LVCF_SUBITEM) col->iSubItem = (int)wParam;
  return TRUE;
}

LRESULT OnLvmSetColumn(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
  if (!col || !st->header) return FALSE;
  HDITEM hdi{};
  if (col->mask & LVCF_FMT) {
    hdi.mask |= HDI_FORMAT;
    // HDF_STRING is set again because the format is replaced as a whole, and without it the header
    // would not draw its text.
    hdi.fmt = HDF_STRING | (col->fmt & LVCFMT_JUSTIFYMASK);
  }
  if (col->mask & LVCF_WIDTH) {
    hdi.mask |= HDI_WIDTH;
    hdi.cxy = col->cx;
  }
  if (col->mask & LVCF_TEXT) {
    hdi.mask |= HDI_TEXT;
    hdi.pszText = col->pszText;
  }
  return SendMessage(st->header, HDM_SETITEM, wParam, (LPARAM)&hdi);
}

LRESULT OnLvmGetColumnWidth(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HDITEM hdi{};
  hdi.mask = HDI_WIDTH;
  return st->header && SendMessage(st->header, HDM_GETITEM, wParam, (LPARAM)&hdi) ? hdi.cxy : 0;
}

LRESULT OnLvmSetColumnWidth(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HDITEM hdi{};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = std::max(0, (int)(short)LOWORD(lParam));
  return st->header ? SendMessage(st->header, HDM_SETITEM, wParam, (LPARAM)&hdi) : FALSE;
}

LRESULT OnLvmGetheader(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)HwndToValue(st->header);
}

// The RECT works both ways: on entry its left field holds the LVIR_ code saying which part is
// wanted, and on success the rectangle replaces it. Codes other than label and select bounds give
// the whole row.
LRESULT OnLvmGetItemRect(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r || !Valid(st, (int)wParam)) return FALSE;
  *r = r->left == LVIR_LABEL || r->left == LVIR_SELECTBOUNDS ? LabelRect(h, st, (int)wParam)
                                                             : RowRect(h, st, (int)wParam);
  return TRUE;
}

LRESULT OnLvmHitTest(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ht = reinterpret_cast<LVHITTESTINFO*>(lParam);
  return ht ? HitTest(h, st, ht) : -1;
}

LRESULT OnLvmEnsureVisible(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Valid(st, (int)wParam)) return FALSE;
  EnsureVisible(h, st, (int)wParam);
  return TRUE;
}

LRESULT OnLvmGetTopIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->top; }

LRESULT OnLvmGetCountPerPage(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return VisibleRows(h, st);
}

// Maps each message to its handler. Where several messages share one, as with the focus and the
// mouse buttons, the handler tells them apart by msg.
constexpr auto kListProcRoutes = Control<ListState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<ListState>},
    {WM_ERASEBKGND, NoEraseHandler<ListState>},
    {WM_PAINT, PaintHandler<ListState>},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnSetFocus},
    {WM_ENABLE, OnEnable},
    {WM_NOTIFY, OnNotify},
    {WM_KEYDOWN, OnKeyDown},
    {WM_VSCROLL, OnVScroll},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_RBUTTONDOWN, OnLButtonDown},
    {LVM_GETITEMCOUNT, OnLvmGetItemCount},
    {LVM_GETITEM, OnLvmGetItem},
    {LVM_SETITEM, OnLvmSetItem},
    {LVM_INSERTITEM, OnLvmInsertItem},
    {LVM_DELETEITEM, OnLvmDeleteItem},
    {LVM_DELETEALLITEMS, OnLvmDeleteAllItems},
    {LVM_GETNEXTITEM, OnLvmGetNextItem},
    {LVM_SETITEMSTATE, OnLvmSetItemState},
    {LVM_GETITEMSTATE, OnLvmGetItemState},
    {LVM_GETSELECTEDCOUNT, OnLvmGetSelectedCount},
    {LVM_GETITEMTEXT, OnLvmGetItemText},
    {LVM_SETITEMTEXT, OnLvmSetItemText},
    {LVM_INSERTCOLUMN, OnLvmInsertColumn},
    {LVM_DELETECOLUMN, OnLvmDeleteColumn},
    {LVM_GETCOLUMN, OnLvmGetColumn},
    {LVM_SETCOLUMN, OnLvmSetColumn},
    {LVM_GETCOLUMNWIDTH, OnLvmGetColumnWidth},
    {LVM_SETCOLUMNWIDTH, OnLvmSetColumnWidth},
    {LVM_GETHEADER, OnLvmGetheader},
    {LVM_GETITEMRECT, OnLvmGetItemRect},
    {LVM_HITTEST, OnLvmHitTest},
    {LVM_ENSUREVISIBLE, OnLvmEnsureVisible},
    {LVM_GETTOPINDEX, OnLvmGetTopIndex},
    {LVM_GETCOUNTPERPAGE, OnLvmGetCountPerPage},
});

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<ListState, kState>::Run(kListProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ListViewWindowProc() { return ListProc; }
}  // namespace quilex::controls

// ---- CListCtrl ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window class must be registered before a window of it can be created.
  quilex::controls::RegisterClasses();
  return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
// The methods of CListCtrl keep no copy of the rows or columns: each sends a message to the
// window, so they agree with code that sends LVM_ messages directly.
int CListCtrl::GetItemCount() const { return (int)::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0); }
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* p) {
  return (int)::SendMessage(m_hWnd, LVM_INSERTCOLUMN, nCol, (LPARAM)p);
}
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(lpszColumnHeading);
  c.fmt = nFormat;
  // -1 stands for "not given": the mask bit stays clear and the window uses its default width.
  if (nWidth != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &c);
}
BOOL CListCtrl::DeleteColumn(int nCol) { return (BOOL)::SendMessage(m_hWnd, LVM_DELETECOLUMN, nCol, 0); }
int CListCtrl::GetColumnWidth(int nCol) const { return (int)::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, nCol, 0); }
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  return (BOOL)::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0));
}
// Wraps the header window in a member object and returns its address. The list object keeps
// ownership: callers must not delete the pointer nor use it after the list object is gone.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND h = HwndFromValue((uint32_t)::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0));
  if (!h) return nullptr;
  // The wrapper is attached on first use and again if the header handle has changed, after letting
  // go of the old one.
  if (m_headerWrap.m_hWnd != h) {
    if (m_headerWrap.m_hWnd) m_headerWrap.Detach();
    m_headerWrap.Attach(h);
  }
  return &m_headerWrap;
}
int CListCtrl::InsertItem(const LVITEM* p) { return (int)::SendMessage(m_hWnd, LVM_INSERTITEM, 0, (LPARAM)p); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  LVITEM it{};
  it.mask = LVIF_TEXT;
  it.iItem = nItem;
  it.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(&it);
}
BOOL CListCtrl::GetItem(LVITEM* p) const { return (BOOL)::SendMessage(m_hWnd, LVM_GETITEM, 0, (LPARAM)p); }
BOOL CListCtrl::SetItem(const LVITEM* p) { return (BOOL)::SendMessage(m_hWnd, LVM_SETITEM, 0, (LPARAM)p); }
BOOL CListCtrl::DeleteItem(int nItem) { return (BOOL)::SendMessage(m_hWnd, LVM_DELETEITEM, nItem, 0); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0); }
// Starts with 256 bytes and enlarges the buffer fourfold while the text comes within 4 bytes of
// filling it, since it may then have been cut: 251 characters are accepted, 252 lead to another
// try with 1024. Past 1 MiB it takes what it has, which bounds the loop.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  std::vector<char> buf(256);
  for (;;) {
    int n = GetItemText(nItem, nSubItem, buf.data(), (int)buf.size());
    if (n < (int)buf.size() - 4 || buf.size() > (1u << 20)) return CString(buf.data());
    buf.resize(buf.size() * 4);
  }
}
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM it{};
  it.iSubItem = nSubItem;
  it.pszText = lpszText;
  it.cchTextMax = nLen;
  // An invalid item leaves the buffer unwritten, so it is made an empty string beforehand.
  if (lpszText && nLen > 0) lpszText[0] = 0;
  return (int)::SendMessage(m_hWnd, LVM_GETITEMTEXT, nItem, (LPARAM)&it);
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM it{};
  it.iSubItem = nSubItem;
  it.pszText = const_cast<LPSTR>(lpszText);
  return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMTEXT, nItem, (LPARAM)&it);
}
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  return (int)::SendMessage(m_hWnd, LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0));
}
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  return (UINT)::SendMessage(m_hWnd, LVM_GETITEMSTATE, nItem, nMask);
}
// With nItem -1 the change goes to every item, for example state 0 with mask LVIS_SELECTED to
// clear the selection.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM it{};
  it.state = nState;
  it.stateMask = nMask;
  return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)&it);
}
UINT CListCtrl::GetSelectedCount() const { return (UINT)::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0); }
// 0 means either that there is no such item or that its data is 0; callers that must tell these
// apart should check the index.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM it{};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // Zeroing leaves iSubItem at 0, which is needed: the window stores the param for the item
  // itself, not for a sub-item.
  LVITEM it{};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  it.lParam = (LPARAM)dwData;
  return SetItem(&it);
}
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // The code for the part wanted travels in the left field, and the answer overwrites it.
  lpRect->left = (LONG)nCode;
  return (BOOL)::SendMessage(m_hWnd, LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}
int CListCtrl::HitTest(LVHITTESTINFO* p) const { return (int)::SendMessage(m_hWnd, LVM_HITTEST, 0, (LPARAM)p); }
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO ht{};
  ht.pt = pt;
  int i = HitTest(&ht);
  // Set also when no item was hit, as the flags then say where the point lies, such as above or
  // below the rows.
  if (pFlags) *pFlags = ht.flags;
  return i;
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
  return (BOOL)::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, nItem, bPartialOK);
}
int CListCtrl::GetTopIndex() const { return (int)::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0); }
int CListCtrl::GetCountPerPage() const { return (int)::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0); }
