// The "ListBox" window class: single, multiple and extended selection,
// sorted lists, owner-drawn items and a vertical scroll bar.
//
// Items live in blocks (ItemStore); painting walks only the visible rows, and a key
// step invalidates the rows it changes (or the whole client when the list
// scrolls), so a long list costs nothing per step beyond the visible rows.
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::HwndParam;
using quilex::controls::NotifyCommand;
using quilex::controls::StyleOf;

// Implements a list window by routing messages to small handlers that work on one ListState per
// window. Handlers change items, selection and scroll position through shared helpers, which
// invalidate what changed, and Paint later draws from that state. Keys, typed characters and the
// mouse end in Key, MoveTo or Press, which tell the parent of a changed selection; the LB_
// messages change the same state without LBN_SELCHANGE. Single lists keep the selection in cur,
// the others in each item's selected flag. CListBox's methods forward to these messages.
constexpr char kState[] = "#qx-ctl";
// A list window that belongs to another control (the combo box's list) names
// that control here before its creation; notifications go to it.
constexpr const char* kOwnerProp = "#qx-lbowner";

// In a list without strings `text` stays empty and `data` holds the value passed when the item was
// added.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  int height = 0;  // LBS_OWNERDRAWVARIABLE: the parent's answer to WM_MEASUREITEM
  // Read in multiple and extended lists; a single list goes by ListState::cur.
  bool selected = false;
  UINT state = 0;  // LB_QX_SETITEMSTATE (check marks of the check list box)
};

// The items in blocks of a few hundred: an insert or delete anywhere moves at
// most one block and the table of block starts, so filling a sorted list in
// no order stays fast; finding item i is a binary search over the starts.
class ItemStore {
 public:
  size_t size() const { return count_; }
  // Needs 0 <= i < size(). The reference holds until the next insert or erase. With block starts
  // 0, 256 and 512, item 700 is in block 2 at offset 188.
  Item& operator[](int i) {
    const size_t b = BlockOf((size_t)i);
    return blocks_[b][(size_t)i - starts_[b]];
  }
  const Item& operator[](int i) const { return const_cast<ItemStore*>(this)->operator[](i); }
  void insert(int at, Item it) {
    // The first block is made on demand, so blocks_ and starts_ have an entry for b below.
    if (blocks_.empty()) {
      blocks_.emplace_back();
      starts_.push_back(0);
    }
    // An append goes straight to the last block without a search.
    size_t b = (size_t)at == count_ ? blocks_.size() - 1 : BlockOf((size_t)at);
    auto& blk = blocks_[b];
    blk.insert(blk.begin() + ((size_t)at - starts_[b]), std::move(it));
    ++count_;
    // A block that reaches 513 items becomes one of 256 and one of 257.
    if (blk.size() > kMax) {
      // Split the full block in two.
      std::vector<Item> tail(std::make_move_iterator(blk.begin() + kMax / 2), std::make_move_iterator(blk.end()));
      // Done before the insert below, which can move the blocks and leave blk dangling.
      blk.resize(kMax / 2);
      blocks_.insert(blocks_.begin() + (long)b + 1, std::move(tail));
      // The 0 just keeps the two tables equally long; Restart fills in the real start.
      starts_.insert(starts_.begin() + (long)b + 1, 0);
    }
    Restart(b);
  }
  void erase(int at) {
    const size_t b = BlockOf((size_t)at);
    auto& blk = blocks_[b];
    blk.erase(blk.begin() + ((size_t)at - starts_[b]));
    --count_;
    // An empty block is dropped, which keeps the starts strictly rising. BlockOf would otherwise
    // find the wrong one of two equal starts.
    if (blk.empty()) {
      blocks_.erase(blocks_.begin() + (long)b);
      starts_.erase(starts_.begin() + (long)b);
    }
    Restart(b);
  }
  // Calls fn(index, item) for every item in order.
  template <class Fn>
  void ForEach(Fn fn) {
    // Walks the blocks directly, so a full pass needs no search per item. fn must not insert or
    // erase.
    int i = 0;
    for (auto& blk : blocks_)
      for (Item& it : blk) fn(i++, it);
  }
  void clear() {
    blocks_.clear();
    starts_.clear();
    count_ = 0;
  }

 private:
  static constexpr size_t kMax = 512;
  // Takes the block before the first start beyond i: with starts 0, 256, 512 and i = 300 that is
  // start 512, so block 1. The table must not be empty.
  size_t BlockOf(size_t i) const {
    return (size_t)(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
  }
  // Recomputes the starts from the changed block on, each from its neighbour before it. Earlier
  // starts do not depend on the change.
  void Restart(size_t from) {
    if (from > 0) --from;
    for (size_t b = from; b < blocks_.size(); ++b) starts_[b] = b ? starts_[b - 1] + blocks_[b - 1].size() : 0;
  }
  std::vector<std::vector<Item>> blocks_;
  // Parallel to blocks_: starts_[b] is the list index of the first item in block b.
  std::vector<size_t> starts_;
  size_t count_ = 0;
};

// One per window. While there are items, caret and anchor are valid indices; in an empty list they
// are 0. cur is -1 or a valid index. Insert, Delete and Reset must keep all of them in step with
// the items.
struct ListState {
  ItemStore items;
  HFONT font = nullptr;
  int itemHeight = 0;  // fixed rows (and the default height of variable ones)
  int top = 0;         // first visible item
  int caret = 0;       // the focus item
  int anchor = 0;      // where Shift ranges start (extended selection)
  int cur = -1;        // single selection: the selected item
  // True from a press on an item to the release; mouse moves select meanwhile.
  bool tracking = false;
  // The vertical bar's last values packed into one number, to skip updates that change nothing.
  ULONG_PTR lastScrollSet = ~ULONG_PTR(0);
  bool frameDirty = false;  // the scroll bar changed since the last paint
  HWND owner = nullptr;     // who hears notifications (the parent unless a combo box owns the list)
  int hextent = 0;          // LB_SETHORIZONTALEXTENT
  int xoff = 0;             // pixels scrolled horizontally
  std::vector<int> tabs;    // LB_SETTABSTOPS, in pixels
  // Drag list (MakeDragList).
  bool dragList = false;
  bool dragging = false;
  // The item pressed in a drag list, until the pointer leaves it; -1 when no drag can start.
  int pressItem = -1;
  int colWidth = 0;   // LBS_MULTICOLUMN: LB_SETCOLUMNWIDTH (0 until the font gives a default)
  std::string typed;  // the first bytes of a character typed byte by byte
};

ListState* StateOf(HWND h) { return static_cast<ListState*>(GetProp(h, kState)); }

HWND Target(HWND h) {
  ListState* st = StateOf(h);
  return st && st->owner ? st->owner : GetParent(h);
}

void Notify(HWND h, UINT code) { NotifyCommand(h, code, Target(h)); }
// Selection changes are reported under LBS_NOTIFY alone, unlike the focus notifications, which go
// out whatever the style.
void NotifySelChange(HWND h) {
  if (StyleOf(h) & LBS_NOTIFY) Notify(h, LBN_SELCHANGE);
}

// True for extended lists too, so code that treats the two modes apart must also ask IsExtended.
bool IsMulti(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool IsExtended(HWND h) { return (StyleOf(h) & LBS_EXTENDEDSEL) != 0; }
bool IsVariable(HWND h) { return (StyleOf(h) & LBS_OWNERDRAWVARIABLE) != 0; }
// Items flow down a column, then on in the next (not with variable rows).
bool IsColumns(HWND h) { return (StyleOf(h) & (LBS_MULTICOLUMN | LBS_OWNERDRAWVARIABLE)) == LBS_MULTICOLUMN; }
bool IsOwnerDraw(HWND h) { return (StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Owner-drawn lists without LBS_HASSTRINGS keep only item data.
bool HasStrings(HWND h) { return !IsOwnerDraw(h) || (StyleOf(h) & LBS_HASSTRINGS); }

HFONT FontOf(const ListState* st) { return st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

int FontHeight(HWND h, ListState* st) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // At least 1, because row heights are used as divisors.
  return std::max<int>(1, tm.tmHeight);
}

int Count(const ListState* st) { return (int)st->items.size(); }
// A variable row not measured yet has height 0 and counts as itemHeight. An index out of range
// gets the default as well.
int RowHeight(HWND h, const ListState* st, int i) {
  if (IsVariable(h) && i >= 0 && i < Count(st) && st->items[i].height > 0) return st->items[i].height;
  return std::max(1, st->itemHeight);
}
int ClientHeight(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}

int ClientWidth(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.right - rc.left;
}

// Columns: rows in a column, the column width, whole columns in view, columns in all.
int ColumnRows(HWND h, const ListState* st) { return std::max(1, ClientHeight(h) / std::max(1, st->itemHeight)); }
int ColumnWidth(const ListState* st) { return std::max(1, st->colWidth); }
int VisibleColumns(HWND h, const ListState* st) { return std::max(1, ClientWidth(h) / ColumnWidth(st)); }
int ColumnCount(HWND h, const ListState* st) {
  const int rows = ColumnRows(h, st);
  // Rounds up, so a part-filled last column counts: 10 items at 4 rows give 13 / 4 = 3 columns.
  return ((int)st->items.size() + rows - 1) / rows;
}

// Items wholly visible from `top` (at least one).
int PageFrom(HWND h, const ListState* st, int top) {
  if (IsColumns(h)) return ColumnRows(h, st) * VisibleColumns(h, st);
  const int ch = ClientHeight(h);
  // A row cut off at the bottom does not count: 100 pixels at 16 a row give 6.
  if (!IsVariable(h)) return std::max(1, ch / std::max(1, st->itemHeight));
  // Variable rows are added up from `top`: three of 40 pixels in a client of 100 give 2.
  int n = 0, y = 0;
  for (int i = top; i < Count(st); ++i) {
    y += RowHeight(h, st, i);
    if (y > ch) break;
    ++n;
  }
  return std::max(1, n);
}

// The highest top index that still fills the client area.
int MaxTop(HWND h, const ListState* st) {
  const int n = Count(st);
  if (n == 0) return 0;
  // The first item of the leftmost column allowed: 5 columns with 3 in view and 4 rows each give 2
  // * 4 = 8.
  if (IsColumns(h)) return std::max(0, ColumnCount(h, st) - VisibleColumns(h, st)) * ColumnRows(h, st);
  if (!IsVariable(h)) return std::max(0, n - PageFrom(h, st, 0));
  // Goes up from the last item until a row no longer fits; i then names that row, so the view
  // starts at i + 1. If the last item alone is too tall, i + 1 would be n, and the min brings it
  // back to n - 1.
  int y = 0, i = n - 1;
  const int ch = ClientHeight(h);
  for (; i >= 0; --i) {
    y += RowHeight(h, st, i);
    if (y > ch) break;
  }
  return std::min(n - 1, std::max(0, i + 1));
}

// A bar the items fit in hides; LBS_DISABLENOSCROLL keeps it, disabled.
UINT ScrollMask(HWND h) {
  return SIF_RANGE | SIF_PAGE | SIF_POS | ((StyleOf(h) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
}

void UpdateScrollBar(HWND h, ListState* st) {
  if (IsColumns(h)) {
    // The horizontal bar scrolls whole columns.
    if (!quilex::user::HasScrollBar(h, SB_HORZ)) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = ScrollMask(h);
    si.nMin = 0;
    // nMax is the last column, not the last position. The page is taken off by the bar: 5 columns
    // with 3 in view give nMax 4 and a highest position of 4 - 3 + 1 = 2.
    si.nMax = std::max(0, ColumnCount(h, st) - 1);
    si.nPage = (UINT)VisibleColumns(h, st);
    si.nPos = st->top / ColumnRows(h, st);
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    return;
  }
  if (!quilex::user::HasScrollBar(h, SB_VERT)) return;
  const int n = Count(st);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = ScrollMask(h);
  si.nMin = 0;
  si.nMax = std::max(0, n - 1);
  si.nPage = (UINT)PageFrom(h, st, st->top);
  si.nPos = st->top;
  // Range, page and position each go to their own part of the number, so an unchanged bar is
  // recognised by one comparison.
  const ULONG_PTR key = ((ULONG_PTR)(UINT)si.nMax << 40) ^ ((ULONG_PTR)si.nPage << 24) ^ (ULONG_PTR)(UINT)si.nPos;
  if (key == st->lastScrollSet) return;
  st->lastScrollSet = key;
  // The bar is drawn with the next paint, so adding many items draws it once.
  SetScrollInfo(h, SB_VERT, &si, FALSE);
  // One invalid pixel is enough to bring a WM_PAINT, where OnPaint draws the bar. The flag keeps
  // further changes from asking again.
  if (!st->frameDirty) {
    st->frameDirty = true;
    RECT corner{0, 0, 1, 1};
    InvalidateRect(h, &corner, FALSE);
  }
}

// The horizontal bar scrolls pixels of LB_SETHORIZONTALEXTENT.
void UpdateHScroll(HWND h, ListState* st) {
  // Done even without a bar, since a wider client or a smaller extent lowers the limit: 500 pixels
  // of extent in a client of 300 allow an offset of 200.
  st->xoff = std::clamp(st->xoff, 0, std::max(0, st->hextent - ClientWidth(h)));
  if (!quilex::user::HasScrollBar(h, SB_HORZ) || IsColumns(h)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = ScrollMask(h);
  si.nMin = 0;
  si.nMax = std::max(0, st->hextent - 1);
  si.nPage = (UINT)std::max(0, ClientWidth(h));
  si.nPos = st->xoff;
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
}

void SetXOffset(HWND h, ListState* st, int x) {
  // Clamped before the comparison, so scrolling on at either end repaints nothing.
  x = std::clamp(x, 0, std::max(0, st->hextent - ClientWidth(h)));
  if (x == st->xoff) return;
  st->xoff = x;
  UpdateHScroll(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Client rectangle of item i (outside the client area when not visible).
RECT ItemRect(HWND h, const ListState* st, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  if (IsColumns(h)) {
    const int rows = ColumnRows(h, st), rel = i - st->top;
    // Rounds down for items before the top as well: with 4 rows, rel -1 gives column -1 and row 3,
    // the foot of the column to the left. Plain division would give column 0.
    const int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
    const int row = rel - col * rows, cw = ColumnWidth(st), ih = std::max(1, st->itemHeight);
    return RECT{col * cw, row * ih, col * cw + cw, row * ih + ih};
  }
  int y = 0;
  if (!IsVariable(h)) {
    y = (i - st->top) * std::max(1, st->itemHeight);
  } else if (i >= st->top) {
    // Variable rows have no common height, so the distance from the top item is added up row by
    // row; items above it get a negative y.
    for (int k = st->top; k < i; ++k) y += RowHeight(h, st, k);
  } else {
    for (int k = i; k < st->top; ++k) y -= RowHeight(h, st, k);
  }
  return RECT{rc.left, y, rc.right, y + RowHeight(h, st, i)};
}

// Indices outside the list are ignored, so callers can pass a cur of -1 unchecked.
void InvalidateItem(HWND h, const ListState* st, int i) {
  if (i < 0 || i >= Count(st) || i < st->top) return;
  RECT r = ItemRect(h, st, i);
  if (r.top >= ClientHeight(h) || r.left >= ClientWidth(h)) return;
  InvalidateRect(h, &r, TRUE);
}

// The one place that scrolls vertically or by columns on request. The bar is updated even when the
// top stays, because the count or the page may have changed.
void SetTop(HWND h, ListState* st, int top) {
  top = std::clamp(top, 0, MaxTop(h, st));
  // Rounds down to the first item of a column: 10 with 4 rows becomes 8.
  if (IsColumns(h)) top -= top % ColumnRows(h, st);  // a column starts the view
  if (top != st->top) {
    st->top = top;
    InvalidateRect(h, nullptr, TRUE);
  }
  UpdateScrollBar(h, st);
}

// Scrolls the least that shows item i whole.
void EnsureVisible(HWND h, ListState* st, int i) {
  if (i < 0 || i >= Count(st)) return;
  if (IsColumns(h)) {
    const int rows = ColumnRows(h, st), vis = VisibleColumns(h, st);
    const int col = i / rows, first = st->top / rows;
    // A column left of the view becomes the first one shown, one to the right becomes the last:
    // column 5 with 3 in view makes column 3 the first.
    if (col < first) SetTop(h, st, col * rows);
    else if (col >= first + vis) SetTop(h, st, (col - vis + 1) * rows);
    return;
  }
  if (i < st->top) {
    SetTop(h, st, i);
    return;
  }
  // Counts whole rows, so an item cut off at the bottom is scrolled fully into view.
  const int page = PageFrom(h, st, st->top);
  if (i < st->top + page) return;
  if (!IsVariable(h)) {
    // Makes i the last whole row: item 10 with a page of 6 sets the top to 5, which shows 5 to 10.
    SetTop(h, st, i - page + 1);
    return;
  }
  // Starts with item i alone and takes in rows above it while they still fit.
  int t = i, y = RowHeight(h, st, i);
  while (t > 0 && y + RowHeight(h, st, t - 1) <= ClientHeight(h)) y += RowHeight(h, st, --t);
  SetTop(h, st, t);
}

bool IsSelected(const ListState* st, HWND h, int i) {
  if (i < 0 || i >= Count(st)) return false;
  // Indices out of range were answered before, so this also holds for a list that has just lost
  // items.
  return IsMulti(h) ? st->items[i].selected : st->cur == i;
}

// Both rows are redrawn, as the focus rectangle leaves one and comes to the other. It does not
// scroll; callers use EnsureVisible for that.
void SetCaret(HWND h, ListState* st, int i) {
  if (i == st->caret) return;
  InvalidateItem(h, st, st->caret);
  st->caret = i;
  InvalidateItem(h, st, st->caret);
}

// Single selection: select i (-1: none).  Returns whether it changed.
bool SelectSingle(HWND h, ListState* st, int i) {
  if (i == st->cur) return false;
  InvalidateItem(h, st, st->cur);
  st->cur = i;
  InvalidateItem(h, st, st->cur);
  return true;
}

// Sets *changed to true and never to false, so one flag can gather the result of a whole loop.
void SetItemSel(HWND h, ListState* st, int i, bool on, bool* changed) {
  Item& it = st->items[i];
  if (it.selected == on) return;
  it.selected = on;
  InvalidateItem(h, st, i);
  *changed = true;
}

// Extended selection: exactly the items from a to b (either order).
bool SelectRangeOnly(HWND h, ListState* st, int a, int b) {
  if (a > b) std::swap(a, b);
  bool changed = false;
  // Visits all items, because those outside the range must lose their selection.
  st->items.ForEach([&](int i, Item& it) {
    const bool on = i >= a && i <= b;
    if (it.selected != on) {
      it.selected = on;
      changed = true;
      InvalidateItem(h, st, i);
    }
  });
  return changed;
}

// Items are the user's texts: their order, and their case in a search,
// follow the user's language (every alphabet, the Turkish pairs of i).
int CompareText(const std::string& a, const std::string& b) { return quilex::CollateText(a, b, NORM_IGNORECASE); }

// Search after `start` (-1: from the top), wrapping once round the list.
int Find(const ListState* st, int start, const char* what, bool exact) {
  const int n = Count(st);
  if (n == 0 || !what) return LB_ERR;
  // A start outside the list counts as -1, the search from the top.
  if (start < -1 || start >= n) start = -1;
  const quilex::NoCaseText folded(what);
  // Begins after `start` and tries `start` itself last: with 5 items and start 3 the order is 4,
  // 0, 1, 2, 3. Start -1 begins at 0.
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const std::string& t = st->items[i].text;
    if (exact ? folded.Equals(t) : folded.StartOf(t) != std::string::npos) return i;
  }
  return LB_ERR;
}

// Sends WM_MEASUREITEM and waits for the answer. The height is preset to the default, which stands
// if the parent leaves it alone.
void Measure(HWND h, ListState* st, int i) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = (UINT)GetDlgCtrlID(h);
  mis.itemID = (UINT)i;
  mis.itemHeight = (UINT)st->itemHeight;
  mis.itemData = HasStrings(h) ? (ULONG_PTR)st->items[i].text.c_str() : st->items[i].data;
  HWND parent = Target(h);
  if (parent) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
  // At least 1, since RowHeight takes 0 to mean not measured.
  st->items[i].height = std::clamp<int>((int)mis.itemHeight, 1, 32767);
}

// The parent's order of a new item's data against item i (<0: before it).
int CompareData(HWND h, ListState* st, ULONG_PTR data, int i) {
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ODT_LISTBOX;
  cis.CtlID = (UINT)GetDlgCtrlID(h);
  cis.hwndItem = h;
  // The new item is not in the list yet, so it has no index to give.
  cis.itemID1 = (UINT)-1;
  cis.itemData1 = data;
  cis.itemID2 = (UINT)i;
  cis.itemData2 = st->items[i].data;
  HWND parent = Target(h);
  // With nobody to ask, the new item counts as the greater one and ends up last.
  return parent ? (int)SendMessage(parent, WM_COMPAREITEM, cis.CtlID, (LPARAM)&cis) : 1;
}

LRESULT Insert(HWND h, ListState* st, int at, LPARAM lParam, bool sorted) {
  Item it;
  // The text is copied, and a null pointer is stored as an empty text.
  if (HasStrings(h)) it.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  else it.data = (ULONG_PTR)lParam;
  const int n = Count(st);
  if (sorted) {
    // After the equal ones, so adds of equal texts keep their order.  Items
    // without strings are ordered by the parent (WM_COMPAREITEM).
    int lo = 0, hi = n;
    // Finds the place after the last equal item. Adding b to a, b, b, c: mid 2 is equal, so lo =
    // 3; mid 3 is greater, so hi = 3, and b goes to index 3.
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      const int c = HasStrings(h) ? CompareText(it.text, st->items[mid].text) : CompareData(h, st, it.data, mid);
      if (c < 0) hi = mid;
      else lo = mid + 1;
    }
    at = lo;
  } else if (at < 0 || at > n) {
    // -1 means at the end; other indices out of range are errors.
    if (at != -1) return LB_ERR;
    at = n;
  }
  try {
    // Running out of memory must not leave the window procedure as an exception; the parent hears
    // LBN_ERRSPACE instead.
    st->items.insert(at, std::move(it));
  } catch (const std::bad_alloc&) {
    Notify(h, (UINT)LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  // Selection, caret and anchor stay with their items, which have moved up by one: a cur of 3
  // becomes 4 after an insert at 3. In a list that was empty the caret and anchor stay at 0, the
  // new item.
  if (st->cur >= at) ++st->cur;
  if (st->caret >= at && n > 0) ++st->caret;
  if (st->anchor >= at && n > 0) ++st->anchor;
  if (IsVariable(h)) Measure(h, st, at);
  // The + 1 takes in a row that shows in part below the last whole one. An insert further down
  // changes nothing in view.
  if (at < st->top + PageFrom(h, st, st->top) + 1) {
    RECT r = ItemRect(h, st, std::max(at, st->top));
    RECT rc;
    GetClientRect(h, &rc);
    r.bottom = rc.bottom;
    if (r.top < rc.bottom) InvalidateRect(h, &r, TRUE);
  }
  UpdateScrollBar(h, st);
  return at;
}

// Must run while the item is still in the list, because it reads the item's data and passes its
// index. Items whose data is 0 are passed over.
void SendDeleteItem(HWND h, const ListState* st, int i) {
  // Owner-drawn items with their own data hear of their end.
  if (!IsOwnerDraw(h) || !st->items[i].data) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = (UINT)GetDlgCtrlID(h);
  dis.itemID = (UINT)i;
  dis.hwndItem = h;
  dis.itemData = st->items[i].data;
  HWND parent = Target(h);
  if (parent) SendMessage(parent, WM_DELETEITEM, dis.CtlID, (LPARAM)&dis);
}

LRESULT Delete(HWND h, ListState* st, int i) {
  if (i < 0 || i >= Count(st)) return LB_ERR;
  // Before the erase, so that the parent gets the index and data of the item that goes.
  SendDeleteItem(h, st, i);
  st->items.erase(i);
  const int n = Count(st);
  // Deleting the selected item leaves no selection; a later one moves down with its item.
  if (st->cur == i) st->cur = -1;
  else if (st->cur > i) --st->cur;
  // A caret on the deleted item keeps its index and so stands on the next item, except at the end,
  // where it steps back: deleting item 4 of 5 leaves it on 3.
  if (st->caret > i || st->caret >= n) st->caret = std::max(0, st->caret - 1);
  if (st->anchor > i || st->anchor >= n) st->anchor = std::max(0, st->anchor - 1);
  // Fewer items can lower the highest top allowed.
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  InvalidateRect(h, nullptr, TRUE);
  UpdateScrollBar(h, st);
  return n;
}

void Reset(HWND h, ListState* st) {
  // The whole list is announced first, with the original indices, and emptied after.
  for (int i = 0; i < Count(st); ++i) SendDeleteItem(h, st, i);
  st->items.clear();
  st->top = st->caret = st->anchor = 0;
  st->cur = -1;
  InvalidateRect(h, nullptr, TRUE);
  UpdateScrollBar(h, st);
}

// How much of an item's text from its start a row shows `room` pixels of:
// a long text is measured in pieces that double in length until one passes
// the room, so that an item of a megabyte is drawn as far as it shows and
// not laid out whole.
size_t ShownLength(HDC dc, const std::string& text, long long room, const ListState* st, bool tabs) {
  constexpr size_t kShort = 1024;
  // Short texts are drawn whole without measuring; the drawing clips them.
  if (text.size() <= kShort) return text.size();
  // Tries 1024, 2048, 4096 and so on bytes, so the work depends on the room in view and not on the
  // length of the text.
  for (size_t len = kShort; len < text.size(); len *= 2) {
    const size_t cut = quilex::WholeCharsIn(text.data(), text.size(), len);
    if (cut == 0 || cut >= text.size()) break;
    long long width;
    if (tabs) {
      // The low word of the result is the width, the high word the height.
      width = LOWORD(GetTabbedTextExtent(dc, text.c_str(), (int)cut, (int)st->tabs.size(),
                                         st->tabs.empty() ? nullptr : st->tabs.data()));
    } else {
      SIZE size{};
      GetTextExtentPoint32(dc, text.c_str(), (int)cut, &size);
      width = size.cx;
    }
    // This length already passes the room, so the text drawn reaches the right edge.
    if (width > room) return cut;
  }
  return text.size();
}

void PaintItem(HWND h, ListState* st, HDC dc, int i, RECT r, bool focused) {
  const bool sel = IsSelected(st, h, i);
  const bool caret = focused && i == st->caret;
  // In owner-drawn lists the parent draws the whole row, selection and focus included, from the
  // flags in itemState.
  if (IsOwnerDraw(h)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemID = (UINT)i;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (sel ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    if (st->hextent > 0) {
      // Moves the row by the scroll offset and widens it to the full extent: a client of 300, an
      // extent of 500 and an offset of 100 give -100 to 400.
      dis.rcItem.left -= st->xoff;
      dis.rcItem.right = std::max<LONG>(dis.rcItem.right, dis.rcItem.left + st->hextent);
    }
    dis.itemData = st->items[i].data;
    HWND parent = Target(h);
    if (parent) SendMessage(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  const std::string& text = st->items[i].text;
  // Other rows rely on the background and text colour that Paint has set just before.
  if (sel) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  RECT tr = r;
  tr.left += 2 - st->xoff;
  const bool tabs = (StyleOf(h) & LBS_USETABSTOPS) != 0;
  const int shown = (int)ShownLength(dc, text, (long long)r.right - tr.left, st, tabs);
  if (tabs) {
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    // TabbedTextOut takes no clipping rectangle, so the row is set as clip region and RestoreDC
    // takes it off again. The DC uses a copy of the region, which is why it can be deleted here.
    const int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, clip, RGN_AND);
    // Tab stops count from the text's own left edge, so they scroll along with it.
    TabbedTextOut(dc, tr.left, tr.top, text.c_str(), shown, (int)st->tabs.size(),
                  st->tabs.empty() ? nullptr : st->tabs.data(), tr.left);
    RestoreDC(dc, saved);
    DeleteObject(clip);
  } else {
    DrawText(dc, text.c_str(), shown, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Drawn last, since it inverts the pixels already there.
  if (caret) DrawFocusRect(dc, &r);
}

void Paint(HWND h, ListState* st, HDC dc, const RECT& dirty) {
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(st));
  HWND parent = Target(h);
  // The parent may set the text colour in the DC and return a brush for the background. The brush
  // stays the parent's and is not deleted.
  HBRUSH bg = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLORLISTBOX, (WPARAM)dc, HwndParam(h)) : nullptr;
  if (!bg) bg = GetSysColorBrush(COLOR_WINDOW), SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Read after the parent has had its say; a disabled list is grey in any case.
  const COLORREF text = IsWindowEnabled(h) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == h;
  if (IsColumns(h)) {
    // Columns can leave gaps below and beside the items, so the background is filled first in one
    // go.
    FillRect(dc, &dirty, bg);
    // One column more than fit whole, for the one cut off at the right.
    const int last = std::min(Count(st), st->top + ColumnRows(h, st) * (VisibleColumns(h, st) + 1));
    for (int i = st->top; i < last; ++i) {
      RECT r = ItemRect(h, st, i), both;
      if (!IntersectRect(&both, &r, &dirty)) continue;
      SetTextColor(dc, text);
      PaintItem(h, st, dc, i, r, focused);
    }
    SelectObject(dc, oldFont);
    return;
  }
  int y = 0;
  for (int i = st->top; i < Count(st) && y < rc.bottom; ++i) {
    const int hgt = RowHeight(h, st, i);
    RECT r{rc.left, y, rc.right, y + hgt};
    y += hgt;
    // Skipped rows have already moved y on, so the rows after them still land in place.
    if (r.bottom <= dirty.top || r.top >= dirty.bottom) continue;
    FillRect(dc, &r, bg);
    // Set anew for each row, because a selected row or the parent's drawing may have changed it.
    SetTextColor(dc, text);
    PaintItem(h, st, dc, i, r, focused);
  }
  // Covers the area below the last item; nothing else clears it, as WM_ERASEBKGND does no work.
  if (y < rc.bottom) {
    RECT rest{rc.left, y, rc.right, rc.bottom};
    FillRect(dc, &rest, bg);
  }
  // An empty list shows where the focus is.
  if (Count(st) == 0 && focused && !IsOwnerDraw(h)) {
    RECT r{rc.left, 0, rc.right, std::max(1, st->itemHeight)};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
}

// Item at a client point, clamped to the list; *outside when the point is
// not over an item.
int ItemAt(HWND h, const ListState* st, int x, int y, bool* outside) {
  const int n = Count(st);
  *outside = true;
  if (n == 0) return 0;
  if (IsColumns(h)) {
    const int rows = ColumnRows(h, st), cw = ColumnWidth(st), ih = std::max(1, st->itemHeight);
    // Left of the client counts as one column back, so a drag there reaches the previous column;
    // the row is kept within the column.
    const int col = x < 0 ? -1 : x / cw, row = std::clamp(y < 0 ? 0 : y / ih, 0, rows - 1);
    const int i = st->top + col * rows + row;
    *outside = x < 0 || y < 0 || y >= rows * ih || x >= ClientWidth(h) || i >= n;
    return std::clamp(i, 0, n - 1);
  }
  // Above the client the item before the top is returned, so that dragging up scrolls by one row a
  // time.
  if (y < 0) return std::max(0, st->top - 1);
  int yy = 0;
  for (int i = st->top; i < n; ++i) {
    const int hgt = RowHeight(h, st, i);
    // A row cut off at the bottom still counts as hit within the client area.
    if (y < yy + hgt) {
      *outside = y >= ClientHeight(h);
      return i;
    }
    yy += hgt;
    // Ends the walk soon after the bottom edge, so a point far below does not run through a long
    // list.
    if (yy > ClientHeight(h) + hgt) return i;
  }
  // Below the last item: that item is returned, with *outside still true.
  return n - 1;
}

// Moves the caret to i as a key or a click does, selecting as the mode and
// the modifiers say.
void MoveTo(HWND h, ListState* st, int i, bool shift, bool ctrl) {
  const int n = Count(st);
  if (n == 0) return;
  i = std::clamp(i, 0, n - 1);
  bool changed = false;
  // In a single list selection and caret move together.
  if (!IsMulti(h)) {
    changed = SelectSingle(h, st, i);
    SetCaret(h, st, i);
  } else if (IsExtended(h)) {
    // Shift leaves the anchor in place, so the range grows and shrinks from there: anchor 2 and
    // Shift + Down to 5 selects 2 to 5.
    if (!shift) st->anchor = i;
    // Ctrl without Shift moves the caret alone and keeps the selection.
    if (!ctrl || shift) changed = SelectRangeOnly(h, st, st->anchor, i);
    SetCaret(h, st, i);
  } else {
    // In a multiple list a move never selects; Space or a click does.
    SetCaret(h, st, i);
  }
  EnsureVisible(h, st, i);
  // Last, so the parent finds caret, selection and scroll position in their final state.
  if (changed) NotifySelChange(h);
}

void Key(HWND h, ListState* st, WPARAM vk) {
  const int n = Count(st);
  if (n == 0) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const int page = PageFrom(h, st, st->top);
  // A single list moves on from its selection, the others from the caret.
  const int from = (!IsMulti(h) && st->cur >= 0) ? st->cur : st->caret;
  // A single list without a selection: the first move selects the caret's item.
  const bool fresh = !IsMulti(h) && st->cur < 0 && vk != VK_HOME && vk != VK_END && vk != VK_SPACE;
  int to;
  switch (vk) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = from + 1; break;
    case VK_LEFT:
    case VK_RIGHT:
      // A column to the side in a multi-column list.
      if (!IsColumns(h)) return;
      to = from + (vk == VK_LEFT ? -1 : 1) * ColumnRows(h, st);
      break;
    // One row of the old page stays in view for orientation; columns move by the full page.
    case VK_PRIOR: to = from - (IsColumns(h) ? page : std::max(1, page - 1)); break;
    case VK_NEXT: to = from + (IsColumns(h) ? page : std::max(1, page - 1)); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE: {
      if (!IsMulti(h)) return;
      bool changed = false;
      // Space in an extended list selects the range from the anchor to the caret, which without
      // Shift is the caret's item alone. With Ctrl, and in multiple lists, it switches that one
      // item.
      if (IsExtended(h) && !ctrl) {
        if (!shift) st->anchor = st->caret;
        changed = SelectRangeOnly(h, st, st->anchor, st->caret);
      } else {
        SetItemSel(h, st, st->caret, !st->items[st->caret].selected, &changed);
        st->anchor = st->caret;
      }
      if (changed) NotifySelChange(h);
      return;
    }
    default: return;
  }
  // Overrides the move: in a new list with the caret at 0, Down selects item 0 and not 1.
  if (fresh) to = std::clamp(from, 0, n - 1);
  // The target may lie outside the list here, as with Up on item 0; MoveTo clamps it.
  MoveTo(h, st, to, shift, ctrl);
}

// Mouse press or drag to item i.
void Press(HWND h, ListState* st, int i, WPARAM keys, bool drag) {
  const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  bool changed = false;
  if (!IsMulti(h)) {
    changed = SelectSingle(h, st, i);
    SetCaret(h, st, i);
  } else if (!IsExtended(h)) {
    SetCaret(h, st, i);
    // A drag moves the caret without switching the items it crosses.
    if (!drag) SetItemSel(h, st, i, !st->items[i].selected, &changed);
  } else if (ctrl && !shift && !drag) {
    SetItemSel(h, st, i, !st->items[i].selected, &changed);
    // A Ctrl click also sets the anchor, so a following Shift click extends from it.
    st->anchor = i;
    SetCaret(h, st, i);
  } else if (ctrl && drag) {
    // Ctrl+drag adds the range to what was selected.
    const int a = std::min(st->anchor, i), b = std::max(st->anchor, i);
    for (int k = a; k <= b; ++k) SetItemSel(h, st, k, true, &changed);
    SetCaret(h, st, i);
  } else {
    // A plain press sets the anchor; a drag keeps it, so the range runs from the pressed item to
    // the pointer.
    if (!shift && !drag) st->anchor = i;
    changed = SelectRangeOnly(h, st, st->anchor, i);
    SetCaret(h, st, i);
  }
  EnsureVisible(h, st, i);
  if (changed) NotifySelChange(h);
}

// Drag lists: the notification goes to the list's own object first (a
// CDragListBox answers it), else to the parent.
LRESULT DragNotify(HWND h, UINT code, POINT client) {
  DRAGLISTINFO info{};
  info.uNotification = code;
  info.hWnd = h;
  info.ptCursor = client;
  // DRAGLISTINFO carries the pointer in screen coordinates.
  ClientToScreen(h, &info.ptCursor);
  const UINT msg = quilex::controls::DragListMessage();
  const WPARAM id = (WPARAM)GetDlgCtrlID(h);
  LRESULT r = 0;
  // If the object handles the notification, its result is final and the parent is not asked.
  if (CWnd* self = CWnd::FromHandlePermanent(h))
    if (self->OnChildNotify(msg, id, (LPARAM)&info, &r)) return r;
  HWND parent = Target(h);
  return parent ? SendMessage(parent, msg, id, (LPARAM)&info) : 0;
}

// Clears the state before it releases the capture. ReleaseCapture sends WM_CAPTURECHANGED at once,
// and OnLButtonUp would report a second, cancelled drag if `dragging` were still set.
void EndDrag(HWND h, ListState* st, UINT code, POINT client) {
  st->dragging = false;
  st->tracking = false;
  st->pressItem = -1;
  if (GetCapture() == h) ReleaseCapture();
  DragNotify(h, code, client);
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcCreate(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->owner = (HWND)GetProp(h, kOwnerProp);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Destroying the window ends its items too, so their data is announced as in a reset.
  for (int i = 0; i < Count(st); ++i) SendDeleteItem(h, st, i);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnCreate(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  // Comes first: the steps below offer it to the parent as the default height and divide the
  // client height by it.
  st->itemHeight = FontHeight(h, st);
  if (style & LBS_MULTICOLUMN) {
    // Columns are 16 average characters wide until LB_SETCOLUMNWIDTH.
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, FontOf(st));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    st->colWidth = 16 * std::max<int>(1, tm.tmAveCharWidth);
  }
  if (style & LBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = (UINT)GetDlgCtrlID(h);
    mis.itemHeight = (UINT)st->itemHeight;
    HWND parent = Target(h);
    if (parent) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    // The same range that LB_SETITEMHEIGHT accepts.
    st->itemHeight = std::clamp<int>((int)mis.itemHeight, 1, 255);
  }
  if (!(style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) {
    // Shrink to whole rows.
    const int ch = ClientHeight(h), extra = ch % st->itemHeight;
    // A client of 100 with rows of 16 has 4 pixels over and shrinks to 96. A list no taller than
    // one row keeps its size.
    if (extra && ch > st->itemHeight) {
      RECT wr;
      GetWindowRect(h, &wr);
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  UpdateScrollBar(h, st);
  return 0;
}

LRESULT OnSize(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A taller client shows more rows, so the old top could leave empty space at the end.
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  UpdateScrollBar(h, st);
  UpdateHScroll(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnSetFont(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  // Owner-drawn rows keep the height the parent gave for them.
  if (!IsOwnerDraw(h)) st->itemHeight = FontHeight(h, st);
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  UpdateScrollBar(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEraseBkgnd(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return 1;  // painting fills every row
}

LRESULT OnPaint(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Draws the bar whose new values UpdateScrollBar has only recorded. The wParam of 1 stands for
  // the whole frame.
  if (st->frameDirty) {
    st->frameDirty = false;
    if (IsWindowVisible(h)) SendMessage(h, WM_NCPAINT, 1, 0);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) Paint(h, st, dc, ps.rcPaint);
  EndPaint(h, &ps);
  return 0;
}

LRESULT OnEnable(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnSetFocus(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The caret's row shows the focus rectangle just while the list has the focus.
  InvalidateItem(h, st, st->caret);
  // An empty list has no row to redraw, but it draws a focus rectangle of its own.
  if (Count(st) == 0) InvalidateRect(h, nullptr, TRUE);
  Notify(h, LBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateItem(h, st, st->caret);
  if (Count(st) == 0) InvalidateRect(h, nullptr, TRUE);
  Notify(h, LBN_KILLFOCUS);
  return 0;
}

LRESULT OnKeyDown(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // During a drag Escape cancels it and other keys are swallowed, so the selection cannot move
  // under the drag.
  if (st->dragging) {
    if (wParam == VK_ESCAPE) {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(h, &pt);
      EndDrag(h, st, DL_CANCELDRAG, pt);
    }
    return 0;
  }
  Key(h, st, wParam);
  return 0;
}

LRESULT OnChar(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Type-ahead: the next item starting with the letter.
  if (wParam < 0x20 || wParam == ' ' || wParam > 0xFF || !HasStrings(h)) return 0;
  // a UTF-8 character arrives byte by byte: the search takes it whole
  std::string s;
  // Until the character is complete its bytes collect in `typed` and nothing is searched.
  if (quilex::CollectUtf8Byte(st->typed, (unsigned char)wParam, s) <= 0) return 0;
  // Searches after the current item, so typing a letter again goes to the next match and wraps at
  // the end.
  const int i = Find(st, IsMulti(h) ? st->caret : st->cur, s.c_str(), false);
  if (i >= 0) MoveTo(h, st, i, false, false);
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  if (GetFocus() != h) SetFocus(h);
  bool outside;
  const int i = ItemAt(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &outside);
  // A click in an empty list just takes the focus.
  if (Count(st) == 0) return 0;
  // The first click of the pair has already selected the item, so this one just notifies.
  if (msg == WM_LBUTTONDBLCLK && !outside) {
    if (style & LBS_NOTIFY) Notify(h, LBN_DBLCLK);
    return 0;
  }
  if (outside) return 0;
  Press(h, st, i, wParam, false);
  st->tracking = true;
  st->pressItem = st->dragList ? i : -1;
  // Brings the moves and the release to this window even when the pointer is outside it.
  SetCapture(h);
  return 0;
}

LRESULT OnMouseMove(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (st->dragging) {
    DragNotify(h, DL_DRAGGING, pt);
    return 0;
  }
  // Without a press that hit an item, moves change nothing.
  if (!st->tracking || Count(st) == 0) return 0;
  if (st->pressItem >= 0 && st->pressItem < Count(st)) {
    // Leaving the pressed item up or down starts a drag when the parent agrees.
    const RECT r = ItemRect(h, st, st->pressItem);
    // Moving out sideways does not start a drag.
    if (pt.y < r.top || pt.y >= r.bottom) {
      // Cleared first, so the question is asked once a press. If the answer is no, the move goes
      // on as an ordinary selection.
      st->pressItem = -1;
      if (DragNotify(h, DL_BEGINDRAG, pt)) {
        st->dragging = true;
        return 0;
      }
    }
  }
  bool outside;
  int y = GET_Y_LPARAM(lParam);
  int i = ItemAt(h, st, GET_X_LPARAM(lParam), y, &outside);
  // Dragging past an edge scrolls a row at a time.
  if (y >= ClientHeight(h) && !IsColumns(h)) i = std::min(Count(st) - 1, st->top + PageFrom(h, st, st->top));
  // Moves within the same row are ignored, which saves needless selecting and notifying.
  if (i != st->caret || (!IsMulti(h) && i != st->cur)) Press(h, st, i, wParam, true);
  return 0;
}

// WM_LBUTTONUP, WM_CAPTURECHANGED
LRESULT OnLButtonUp(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->dragging) {
    if (msg == WM_LBUTTONUP) {
      EndDrag(h, st, DL_DROPPED, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(h, &pt);
      st->dragging = false;  // the capture is already gone
      EndDrag(h, st, DL_CANCELDRAG, pt);
    }
    return 0;
  }
  st->pressItem = -1;
  if (st->tracking) {
    // Cleared before the release, because the WM_CAPTURECHANGED it sends comes back to this
    // handler.
    st->tracking = false;
    if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
  }
  return 0;
}

LRESULT OnMouseWheel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Three rows a notch: a delta of 120 goes up 3. Multiplying first keeps fine steps, so a delta
  // of 40 still moves 1. The cast keeps the sign for turning down.
  SetTop(h, st, st->top - 3 * (short)HIWORD(wParam) / WHEEL_DELTA);
  return 0;
}

LRESULT OnVScroll(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int page = PageFrom(h, st, st->top);
  int to = st->top;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: to -= 1; break;
    case SB_LINEDOWN: to += 1; break;
    case SB_PAGEUP: to -= std::max(1, page - 1); break;
    case SB_PAGEDOWN: to += std::max(1, page - 1); break;
    case SB_TOP: to = 0; break;
    // Past the end on purpose; SetTop clamps it to the highest top.
    case SB_BOTTOM: to = Count(st); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // (the 16-bit position of the message is too short for long lists)
      to = quilex::user::ScrollMessagePos(h, WM_VSCROLL, wParam, 0);
      break;
    default: return 0;
  }
  SetTop(h, st, to);
  return 0;
}

LRESULT OnHScroll(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsColumns(h)) {
    const int rows = ColumnRows(h, st), vis = VisibleColumns(h, st);
    int col = st->top / rows;
    switch (LOWORD(wParam)) {
      case SB_LINELEFT: col -= 1; break;
      case SB_LINERIGHT: col += 1; break;
      case SB_PAGELEFT: col -= vis; break;
      case SB_PAGERIGHT: col += vis; break;
      case SB_LEFT: col = 0; break;
      case SB_RIGHT: col = ColumnCount(h, st); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: col = quilex::user::ScrollMessagePos(h, WM_HSCROLL, wParam, 0); break;
      default: return 0;
    }
    // Turns the column back into its first item. Only the lower end is cut here, SetTop sees to
    // the upper one.
    SetTop(h, st, std::max(0, col) * rows);
    return 0;
  }
  const int page = std::max(1, ClientWidth(h));
  int to = st->xoff;
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: to -= 8; break;
    case SB_LINERIGHT: to += 8; break;
    case SB_PAGELEFT: to -= page; break;
    case SB_PAGERIGHT: to += page; break;
    case SB_LEFT: to = 0; break;
    // Beyond the last offset; SetXOffset brings it back to the extent less the client width.
    case SB_RIGHT: to = st->hextent; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = quilex::user::ScrollMessagePos(h, WM_HSCROLL, wParam, 0); break;
    default: return 0;
  }
  SetXOffset(h, st, to);
  return 0;
}

LRESULT OnLbSetHorizontalExtent(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->hextent = std::max(0, (int)wParam);
  UpdateHScroll(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnLbGetHorizontalExtent(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->hextent; }

LRESULT OnLbSetColumnWidth(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((int)wParam <= 0) return LB_ERR;
  st->colWidth = (int)wParam;
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnLbSetTabStops(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  // Dialog units (a quarter of the font's average character width).
  const int n = (int)wParam;
  const int* stops = reinterpret_cast<const int*>(lParam);
  if (!(style & LBS_USETABSTOPS) || n < 0 || (n > 0 && !stops)) return FALSE;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  const int avg = std::max<int>(1, tm.tmAveCharWidth);
  // A count of 0 ends here with no stops, and drawing then uses the system's default tabs.
  st->tabs.clear();
  for (int k = 0; k < n; ++k) {
    if (stops[k] <= 0) return FALSE;
    // A stop of 32 units with characters 6 pixels wide on average lies at 32 * 6 / 4 = 48 pixels.
    st->tabs.push_back(stops[k] * avg / 4);
  }
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnLbQxSetItemState(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  // PaintItem does not read this value; the repaint lets the drawing parent show it.
  st->items[i].state = (UINT)lParam;
  InvalidateItem(h, st, i);
  return 0;
}

LRESULT OnLbQxGetItemState(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  return (LRESULT)st->items[i].state;
}

LRESULT OnLbQxMakeDragList(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Dragging needs one definite item, so lists with multiple selection are refused.
  if (IsMulti(h)) return FALSE;
  st->dragList = true;
  return TRUE;
}

// ---- contents ----
LRESULT OnLbAddString(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  // With LBS_SORT the -1 is ignored and the sorted place is used.
  return Insert(h, st, -1, lParam, (style & LBS_SORT) != 0);
}

LRESULT OnLbInsertString(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Puts the item where it is told, even under LBS_SORT. Later sorted adds search as if the list
  // were in order.
  return Insert(h, st, (int)wParam, lParam, false);
}

LRESULT OnLbDeleteString(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Delete(h, st, (int)wParam);
}

LRESULT OnLbResetContent(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Reset(h, st);
  return 0;
}

LRESULT OnLbGetCount(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return Count(st); }

LRESULT OnLbGetText(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st) || !lParam) return LB_ERR;
  if (!HasStrings(h)) {
    // Without strings the raw data value is copied, so the buffer needs sizeof(ULONG_PTR) bytes
    // and gets no terminator.
    std::memcpy(reinterpret_cast<void*>(lParam), &st->items[i].data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::string& t = st->items[i].text;
  // Copies the terminator too: the buffer needs one byte more than LB_GETTEXTLEN reports.
  std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
  return (LRESULT)t.size();
}

LRESULT OnLbGetTextLen(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  return HasStrings(h) ? (LRESULT)st->items[i].text.size() : (LRESULT)sizeof(ULONG_PTR);
}

// LB_FINDSTRING, LB_FINDSTRINGEXACT
LRESULT OnLbFindString(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!HasStrings(h)) return LB_ERR;
  return Find(st, (int)wParam, reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
}

LRESULT OnLbSelectString(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!HasStrings(h)) return LB_ERR;
  const int i = Find(st, (int)wParam, reinterpret_cast<const char*>(lParam), false);
  if (i < 0) return LB_ERR;
  if (IsMulti(h)) {
    bool changed = false;
    // In a multiple list the match is added to the selection, and the items already selected stay
    // so.
    SetItemSel(h, st, i, true, &changed);
    SetCaret(h, st, i);
  } else {
    SelectSingle(h, st, i);
    SetCaret(h, st, i);
  }
  EnsureVisible(h, st, i);
  return i;
}

LRESULT OnLbGetItemData(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  return (LRESULT)st->items[i].data;
}

LRESULT OnLbSetItemData(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  st->items[i].data = (ULONG_PTR)lParam;
  return TRUE;
}

// ---- selection ----
LRESULT OnLbSetCurSel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsMulti(h)) return LB_ERR;
  const int i = (int)wParam;
  // An index out of range, -1 included, clears the selection. The LB_ERR returned is then the
  // expected answer.
  if (i < 0 || i >= Count(st)) {
    SelectSingle(h, st, -1);
    return LB_ERR;
  }
  SelectSingle(h, st, i);
  SetCaret(h, st, i);
  EnsureVisible(h, st, i);
  return i;
}

LRESULT OnLbGetCurSel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // With multiple selection this is the caret's item, selected or not.
  if (IsMulti(h)) return Count(st) ? st->caret : LB_ERR;
  // When nothing is selected this is -1, the value of LB_ERR.
  return st->cur;
}

LRESULT OnLbSetSel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsMulti(h)) return LB_ERR;
  // Here the index is in lParam and the new state in wParam, the other way round from most
  // messages with an index.
  const int i = (int)lParam;
  bool changed = false;
  // An index of -1 sets or clears all items.
  if (i == -1) {
    for (int k = 0; k < Count(st); ++k) SetItemSel(h, st, k, wParam != 0, &changed);
    return 0;
  }
  if (i < 0 || i >= Count(st)) return LB_ERR;
  SetItemSel(h, st, i, wParam != 0, &changed);
  return 0;
}

LRESULT OnLbGetSel(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  return IsSelected(st, h, i) ? 1 : 0;
}

LRESULT OnLbGetSelCount(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsMulti(h)) return LB_ERR;
  int k = 0;
  st->items.ForEach([&](int, Item& it) { k += it.selected; });
  return k;
}

LRESULT OnLbGetSelItems(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsMulti(h)) return LB_ERR;
  int* out = reinterpret_cast<int*>(lParam);
  if (!out) return LB_ERR;
  int k = 0;
  st->items.ForEach([&](int i, Item& it) {
    // Stops writing at the wParam entries the caller has room for; the result is the number
    // written.
    if (it.selected && k < (int)wParam) out[k++] = i;
  });
  return k;
}

LRESULT OnLbSetCaretIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= Count(st)) return LB_ERR;
  SetCaret(h, st, i);
  // A nonzero low word asks for no scrolling.
  if (!LOWORD(lParam)) EnsureVisible(h, st, i);
  return 0;
}

LRESULT OnLbGetCaretIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Count(st) ? st->caret : 0;
}

LRESULT OnLbSetAnchorIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((int)wParam < 0 || (int)wParam >= Count(st)) return LB_ERR;
  // The next Shift range starts from here; the selection itself does not change.
  st->anchor = (int)wParam;
  return 0;
}

LRESULT OnLbGetAnchorIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Count(st) ? st->anchor : 0;
}

// ---- geometry ----
LRESULT OnLbSetTopIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  // An empty list accepts an index from 0 up, and SetTop makes it 0.
  if (i < 0 || (i >= Count(st) && Count(st) > 0)) return LB_ERR;
  SetTop(h, st, i);
  return 0;
}

LRESULT OnLbGetTopIndex(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->top; }

LRESULT OnLbGetItemRect(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  RECT* r = reinterpret_cast<RECT*>(lParam);
  // Item 0 of an empty list is allowed and gives the place of the first row.
  if (!r || i < 0 || (i >= Count(st) && !(i == 0 && Count(st) == 0))) return LB_ERR;
  *r = ItemRect(h, st, i);
  return 1;
}

LRESULT OnLbItemFromPoint(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  bool outside;
  const int i = ItemAt(h, st, x, y, &outside);
  RECT rc;
  GetClientRect(h, &rc);
  // ItemAt does not look at x in a list without columns, so the sides are checked here.
  if (x < rc.left || x >= rc.right || y < 0) outside = true;
  if (Count(st) > 0 && !outside) {
    // A point in the empty space below the last item yields that item, but as outside.
    const RECT ir = ItemRect(h, st, i);
    outside = y >= ir.bottom;
  }
  // The index goes in the low word and the outside flag in the high one; ItemFromPoint takes them
  // apart again.
  return MAKELONG(i, outside ? 1 : 0);
}

LRESULT OnLbSetItemHeight(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int hgt = (int)LOWORD(lParam);
  if (hgt <= 0 || hgt > 255) return LB_ERR;
  // Variable lists set one row's height; in the others wParam is ignored and all rows change.
  if (IsVariable(h)) {
    const int i = (int)wParam;
    if (i < 0 || i >= Count(st)) return LB_ERR;
    st->items[i].height = hgt;
  } else {
    st->itemHeight = hgt;
  }
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnLbGetItemHeight(HWND h, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsVariable(h)) {
    const int i = (int)wParam;
    if (i < 0 || i >= Count(st)) return LB_ERR;
  }
  return RowHeight(h, st, (int)wParam);
}

// A new message needs a handler and an entry here. Three handlers serve two messages each and tell
// them apart by msg: the left press and double click, the release and lost capture, and the two
// searches.
constexpr auto kListBoxProcRoutes = Control<ListState, kState>::Table({
    {WM_NCCREATE, OnNcCreate},
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<ListState>},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_PAINT, OnPaint},
    {WM_ENABLE, OnEnable},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnChar},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnLButtonUp},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_VSCROLL, OnVScroll},
    {WM_HSCROLL, OnHScroll},
    {LB_SETHORIZONTALEXTENT, OnLbSetHorizontalExtent},
    {LB_GETHORIZONTALEXTENT, OnLbGetHorizontalExtent},
    {LB_SETCOLUMNWIDTH, OnLbSetColumnWidth},
    {LB_SETTABSTOPS, OnLbSetTabStops},
    {LB_QX_SETITEMSTATE, OnLbQxSetItemState},
    {LB_QX_GETITEMSTATE, OnLbQxGetItemState},
    {LB_QX_MAKEDRAGLIST, OnLbQxMakeDragList},
    {LB_ADDSTRING, OnLbAddString},
    {LB_INSERTSTRING, OnLbInsertString},
    {LB_DELETESTRING, OnLbDeleteString},
    {LB_RESETCONTENT, OnLbResetContent},
    {LB_GETCOUNT, OnLbGetCount},
    {LB_GETTEXT, OnLbGetText},
    {LB_GETTEXTLEN, OnLbGetTextLen},
    {LB_FINDSTRING, OnLbFindString},
    {LB_FINDSTRINGEXACT, OnLbFindString},
    {LB_SELECTSTRING, OnLbSelectString},
    {LB_GETITEMDATA, OnLbGetItemData},
    {LB_SETITEMDATA, OnLbSetItemData},
    {LB_SETCURSEL, OnLbSetCurSel},
    {LB_GETCURSEL, OnLbGetCurSel},
    {LB_SETSEL, OnLbSetSel},
    {LB_GETSEL, OnLbGetSel},
    {LB_GETSELCOUNT, OnLbGetSelCount},
    {LB_GETSELITEMS, OnLbGetSelItems},
    {LB_SETCARETINDEX, OnLbSetCaretIndex},
    {LB_GETCARETINDEX, OnLbGetCaretIndex},
    {LB_SETANCHORINDEX, OnLbSetAnchorIndex},
    {LB_GETANCHORINDEX, OnLbGetAnchorIndex},
    {LB_SETTOPINDEX, OnLbSetTopIndex},
    {LB_GETTOPINDEX, OnLbGetTopIndex},
    {LB_GETITEMRECT, OnLbGetItemRect},
    {LB_ITEMFROMPOINT, OnLbItemFromPoint},
    {LB_SETITEMHEIGHT, OnLbSetItemHeight},
    {LB_GETITEMHEIGHT, OnLbGetItemHeight},
});

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<ListState, kState>::Run(kListBoxProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ListBoxWindowProc() { return ListBoxProc; }
}  // namespace quilex::controls

// ---- wrapper ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window class must exist before CWnd::Create asks for it by name.
  quilex::controls::RegisterClasses();
  return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
int CListBox::GetCount() const { return (int)::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0); }
// In a list with strings the text is copied, so s can go afterwards. Without strings the pointer
// value itself becomes the item's data.
int CListBox::AddString(LPCTSTR s) { return (int)::SendMessage(m_hWnd, LB_ADDSTRING, 0, (LPARAM)s); }
int CListBox::InsertString(int i, LPCTSTR s) { return (int)::SendMessage(m_hWnd, LB_INSERTSTRING, i, (LPARAM)s); }
int CListBox::DeleteString(UINT i) { return (int)::SendMessage(m_hWnd, LB_DELETESTRING, i, 0); }
void CListBox::ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
int CListBox::GetText(int i, LPTSTR buf) const { return (int)::SendMessage(m_hWnd, LB_GETTEXT, i, (LPARAM)buf); }
void CListBox::GetText(int i, CString& s) const {
  const int n = GetTextLen(i);
  // A bad index gives an empty string.
  if (n < 0) {
    s.Empty();
    return;
  }
  // Has room for the raw data of a list without strings as well as for the text. The zero fill
  // ends the data where LB_GETTEXT writes no terminator.
  std::string buf((size_t)n + sizeof(ULONG_PTR) + 1, '\0');
  ::SendMessage(m_hWnd, LB_GETTEXT, i, (LPARAM)buf.data());
  s = buf.c_str();
}
int CListBox::GetTextLen(int i) const { return (int)::SendMessage(m_hWnd, LB_GETTEXTLEN, i, 0); }
int CListBox::FindString(int start, LPCTSTR s) const {
  return (int)::SendMessage(m_hWnd, LB_FINDSTRING, start, (LPARAM)s);
}
int CListBox::FindStringExact(int start, LPCTSTR s) const {
  return (int)::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, start, (LPARAM)s);
}
int CListBox::SelectString(int start, LPCTSTR s) {
  return (int)::SendMessage(m_hWnd, LB_SELECTSTRING, start, (LPARAM)s);
}
int CListBox::GetCurSel() const { return (int)::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0); }
int CListBox::SetCurSel(int i) { return (int)::SendMessage(m_hWnd, LB_SETCURSEL, i, 0); }
int CListBox::GetSel(int i) const { return (int)::SendMessage(m_hWnd, LB_GETSEL, i, 0); }
// LB_SETSEL takes the state first and the index second, so the two change places here.
int CListBox::SetSel(int i, BOOL b) { return (int)::SendMessage(m_hWnd, LB_SETSEL, b, i); }
int CListBox::GetSelCount() const { return (int)::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0); }
int CListBox::GetSelItems(int n, LPINT out) const { return (int)::SendMessage(m_hWnd, LB_GETSELITEMS, n, (LPARAM)out); }
// A bad index gives LB_ERR, which looks the same as a stored value of -1.
DWORD_PTR CListBox::GetItemData(int i) const { return (DWORD_PTR)::SendMessage(m_hWnd, LB_GETITEMDATA, i, 0); }
int CListBox::SetItemData(int i, DWORD_PTR d) { return (int)::SendMessage(m_hWnd, LB_SETITEMDATA, i, (LPARAM)d); }
void* CListBox::GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
int CListBox::SetItemDataPtr(int i, void* p) { return SetItemData(i, (DWORD_PTR)p); }
int CListBox::GetTopIndex() const { return (int)::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0); }
int CListBox::SetTopIndex(int i) { return (int)::SendMessage(m_hWnd, LB_SETTOPINDEX, i, 0); }
int CListBox::GetItemRect(int i, LPRECT r) const { return (int)::SendMessage(m_hWnd, LB_GETITEMRECT, i, (LPARAM)r); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  const DWORD r = (DWORD)::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  bOutside = HIWORD(r) != 0;
  return LOWORD(r);
}
int CListBox::SetItemHeight(int i, UINT h) { return (int)::SendMessage(m_hWnd, LB_SETITEMHEIGHT, i, MAKELPARAM(h, 0)); }
int CListBox::GetItemHeight(int i) const { return (int)::SendMessage(m_hWnd, LB_GETITEMHEIGHT, i, 0); }
int CListBox::SetCaretIndex(int i, BOOL bScroll) {
  // The message's flag means "do not scroll", hence the negation.
  return (int)::SendMessage(m_hWnd, LB_SETCARETINDEX, i, MAKELPARAM(!bScroll, 0));
}
int CListBox::GetCaretIndex() const { return (int)::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0); }
int CListBox::GetAnchorIndex() const { return (int)::SendMessage(m_hWnd, LB_GETANCHORINDEX, 0, 0); }
void CListBox::SetAnchorIndex(int i) { ::SendMessage(m_hWnd, LB_SETANCHORINDEX, i, 0); }
void CListBox::SetHorizontalExtent(int cx) { ::SendMessage(m_hWnd, LB_SETHORIZONTALEXTENT, (WPARAM)cx, 0); }
int CListBox::GetHorizontalExtent() const { return (int)::SendMessage(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0); }
void CListBox::SetColumnWidth(int cx) { ::SendMessage(m_hWnd, LB_SETCOLUMNWIDTH, (WPARAM)cx, 0); }
BOOL CListBox::SetTabStops(int n, LPINT stops) {
  return (BOOL)::SendMessage(m_hWnd, LB_SETTABSTOPS, (WPARAM)n, (LPARAM)stops);
}
void CListBox::SetTabStops() { ::SendMessage(m_hWnd, LB_SETTABSTOPS, 0, 0); }
// Passes the one value as an array of length 1.
BOOL CListBox::SetTabStops(const int& each) { return (BOOL)::SendMessage(m_hWnd, LB_SETTABSTOPS, 1, (LPARAM)&each); }
