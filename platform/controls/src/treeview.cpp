// The "SysTreeView32" window class: a hierarchy of items with text, images
// and item data, expanded and collapsed by buttons, keys and messages, with
// lines, one selected item, a vertical scroll bar and WM_NOTIFY
// notifications; CTreeCtrl.
#include <platform/commctrl.h>
#include <platform/locale.h>

#include "common_util.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

using namespace quilex::controls::common;

// Keeps a tree of linked nodes for each window and flattens it into a list of visible rows, on
// which painting, hit testing, scrolling and keys work. Messages enter through TreeProc and a
// routing table, and each handler receives the window's TreeState. Structural changes only mark
// the row list stale; Rebuild refreshes it on the next use, so rows and levels must be read after
// Rebuild or RowOf. Item handles are raw node addresses, and the live set tells which of them are
// still in the tree. The CTreeCtrl methods keep no tree data and reach the nodes by window
// messages.
struct _TREEITEM {
  // A top-level item has the hidden root node as its parent, not null. Only that root has a null
  // parent, and this ends the upward walks.
  _TREEITEM* parent = nullptr;
  // First and last child; both are null or both are set. Link and Unlink keep them in step with
  // the sibling chain below.
  _TREEITEM* first = nullptr;
  _TREEITEM* last = nullptr;
  _TREEITEM* next = nullptr;
  _TREEITEM* prev = nullptr;
  std::string text;
  int image = 0;
  // Drawn instead of image while the item is the caret; the drop target alone does not switch to
  // it.
  int selImage = 0;
  // The owner's value, stored and handed back as it is. TVN_DELETEITEM carries it one last time,
  // so an owner that keeps a pointer here can release it then.
  LPARAM param = 0;
  // TVIS_ bits. TVIS_SELECTED is set and cleared by Select alone, and ApplyItem masks it out of
  // what an owner passes in.
  UINT state = 0;
  int children = -1;         // TVIF_CHILDREN: 0/1 given by the owner; -1: by the real children
  int textWidth = -1;        // measured with the tree's font; -1: not yet
  unsigned long serial = 0;  // tells a node from a later one at the same address
};

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::NoEraseHandler;
using quilex::controls::ScrollBarTarget;

// Name of the window property that holds the TreeState. StateOf and the Control template are both
// given this key, so they find the same object.
constexpr char kState[] = "#qx-tree";

struct TreeState {
  // Hidden parent of the top-level items, never shown as a row and never put into live. Items
  // point at its address, so a TreeState must stay where it is once it has items.
  _TREEITEM root;
  // Every node now in the tree, visible or not. Valid looks handles up here by address alone, so a
  // stale handle is turned away without being dereferenced.
  std::unordered_set<_TREEITEM*> live;
  _TREEITEM* selected = nullptr;
  // The drop target, highlighted independently of the selected item; both can be highlighted at
  // once.
  _TREEITEM* drop = nullptr;
  // Kept within 0..MaxTop by UpdateScrollBar, which has to run after the number of rows or their
  // height changes.
  int top = 0;   // index of the first visible row
  int left = 0;  // pixels scrolled to the left
  int indent = 19;
  int fixedHeight = 0;  // TVM_SETITEMHEIGHT (0: from font and images)
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  // the expanded rows, rebuilt when stale
  std::vector<_TREEITEM*> rows;
  // Depth of each entry in rows, by the same index; top-level items have 0.
  std::vector<int> levels;
  bool rowsStale = true;
  bool pressed = false;  // a left press inside the window, waiting for its release
  // Source of the serial numbers. It only counts up, so a node allocated at a freed node's address
  // still gets a different serial.
  unsigned long serials = 0;
  bool barsDirty = false;  // inserted rows not yet counted in the scroll bars
  std::string typed;       // the first bytes of a character typed byte by byte
};

TreeState* StateOf(HWND h) { return static_cast<TreeState*>(GetProp(h, kState)); }

// Rejects null, deleted items and the hidden root. TVI_ROOT is not in the set either, so callers
// that accept it test for it first.
bool Valid(TreeState* st, HTREEITEM it) { return it && st->live.count(it); }
// The owner's answer wins over the real children. An item marked 1 shows a button before it has
// any child, so its children can be added when it is first expanded.
bool HasChildren(const _TREEITEM* it) { return it->children >= 0 ? it->children > 0 : it->first != nullptr; }
bool Expanded(const _TREEITEM* it) { return (it->state & TVIS_EXPANDED) != 0; }

// Flattens the expanded part of the tree into rows and levels, or returns at once if nothing has
// changed. Whatever alters links or TVIS_EXPANDED must set rowsStale, or rows will keep the old
// order and pointers to removed nodes.
void Rebuild(TreeState* st) {
  if (!st->rowsStale) return;
  st->rows.clear();
  st->levels.clear();
  // iterative walk over expanded branches
  std::vector<std::pair<_TREEITEM*, int>> stack;
  // Siblings are pushed last to first so that the first one is popped first. With A (expanded,
  // holding A1 and A2) and B, the stack gets B, A; popping A pushes A2, A1, and the rows come out
  // as A, A1, A2, B with levels 0, 1, 1, 0.
  for (_TREEITEM* c = st->root.last; c; c = c->prev) stack.push_back({c, 0});
  while (!stack.empty()) {
    auto [it, lv] = stack.back();
    stack.pop_back();
    st->rows.push_back(it);
    st->levels.push_back(lv);
    if (Expanded(it))
      for (_TREEITEM* c = it->last; c; c = c->prev) stack.push_back({c, lv + 1});
  }
  st->rowsStale = false;
}

// Row index by linear search, or -1 when a collapsed ancestor hides the item. It rebuilds first,
// so a caller may use levels at the returned index straight away.
int RowOf(TreeState* st, _TREEITEM* it) {
  Rebuild(st);
  auto at = std::find(st->rows.begin(), st->rows.end(), it);
  return at == st->rows.end() ? -1 : (int)(at - st->rows.begin());
}

// A fixed height wins outright, even over taller images. Otherwise it is the font height plus 2,
// raised to the image height: a 16 pixel font gives 18, and with 32 pixel images 32.
int RowHeight(TreeState* st) {
  if (st->fixedHeight > 0) return st->fixedHeight;
  int h = FontHeight(st->font) + 2;
  int cx = 0, cy = 0;
  if (st->images && ImageList_GetIconSize(st->images, &cx, &cy)) h = std::max(h, cy);
  return h;
}

// Image width plus a 3 pixel gap before the label, so 16 pixel images take 19. It is 0 without an
// image list, and the label then starts where the image would.
int ImageWidth(TreeState* st) {
  int cx = 0, cy = 0;
  return st->images && ImageList_GetIconSize(st->images, &cx, &cy) ? cx + 3 : 0;
}

int ClientHeight(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r.bottom - r.top;
}
// Counts whole rows only: 100 pixels at 18 a row give 5, and the cut-off sixth is left out. At
// least 1 is returned, so page sizes and scroll steps never become 0 in a tiny window.
int VisibleRows(HWND h, TreeState* st) { return std::max(1, ClientHeight(h) / RowHeight(st)); }
// Largest top that still fills the window: 30 rows with 10 visible give 20. It is 0 when all rows
// fit.
int MaxTop(HWND h, TreeState* st) {
  Rebuild(st);
  return std::max(0, (int)st->rows.size() - VisibleRows(h, st));
}

// x of the item's image (its column of lines and button lies left of it)
int ItemX(HWND h, TreeState* st, int level) {
  DWORD style = StyleOf(h);
  int x = level * st->indent;
  // Top-level items get a column of their own only if the style asks for lines at the root and
  // there are lines or buttons to put in it.
  if ((style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS))) x += st->indent;
  // With lines at the root, indent 19, level 2 and no scrolling, this gives 38 + 19 + 2 = 59. The
  // middle of the line column is then 59 - 2 - 9 = 48, a sum that Paint and HitTest both repeat,
  // so they must be changed together.
  return x + 2 - st->left;
}

// Measures the text once and caches the result until the text or the font changes. The extra 4
// pixels are not cached; Paint uses 2 of them as the left margin of the text.
int LabelWidth(TreeState* st, _TREEITEM* it) {
  if (it->textWidth < 0) it->textWidth = TextWidth(st->font, it->text);
  return it->textWidth + 4;
}

// Label rectangle in client coordinates, with scrolling applied. A row above the first visible one
// gets a negative y, so the result may lie outside the window.
RECT LabelRect(HWND h, TreeState* st, _TREEITEM* it, int row, int level) {
  const int rh = RowHeight(st);
  const int y = (row - st->top) * rh;
  const int x = ItemX(h, st, level) + ImageWidth(st);
  return RECT{x, y, x + LabelWidth(st, it), y + rh};
}

int ClientWidth(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r.right - r.left;
}

// The width of the widest expanded row, unscrolled.
int ContentWidth(HWND h, TreeState* st) {
  Rebuild(st);
  int w = 0;
  const int image = ImageWidth(st);
  for (size_t i = 0; i < st->rows.size(); ++i)
    w = std::max(w, ItemX(h, st, st->levels[i]) + st->left + image + LabelWidth(st, st->rows[i]));
  return w;
}

int MaxLeft(HWND h, TreeState* st) { return std::max(0, ContentWidth(h, st) - ClientWidth(h)); }

// Shows or hides both bars, clamps top and left to what the tree now allows, and hands ranges and
// positions to the bars. It does not repaint; callers invalidate when the view has moved.
void UpdateScrollBar(HWND h, TreeState* st) {
  // Cleared before any bar changes, because showing a bar can resize the window and bring WM_SIZE
  // back into this function.
  st->barsDirty = false;
  const DWORD style = StyleOf(h);
  // Without scrolling the view is pinned to the origin, which also undoes any top or left a caller
  // has just set.
  if (style & TVS_NOSCROLL) {
    st->top = st->left = 0;
    return;
  }
  Rebuild(st);
  const int n = (int)st->rows.size();
  const int content = (style & TVS_NOHSCROLL) ? 0 : ContentWidth(h, st);
  // each bar takes room from the other's direction: settle both twice
  for (int pass = 0; pass < 2; ++pass) {
    // A horizontal bar shown in the first pass lowers the client height, so rows that just fitted
    // may no longer fit. The second pass sees the smaller height and can then add the vertical
    // bar.
    ShowScrollBar(h, SB_VERT, n > VisibleRows(h, st));
    if (!(style & TVS_NOHSCROLL)) ShowScrollBar(h, SB_HORZ, content > ClientWidth(h));
  }
  st->top = std::clamp(st->top, 0, MaxTop(h, st));
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range is the last row index, not the furthest top. A scroll bar stops at nMax - nPage + 1,
  // so 30 rows with 10 visible give 29 - 10 + 1 = 20, the same as MaxTop.
  si.nMax = std::max(0, n - 1);
  si.nPage = (UINT)VisibleRows(h, st);
  si.nPos = st->top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  if (style & TVS_NOHSCROLL) {
    st->left = 0;
    return;
  }
  st->left = std::clamp(st->left, 0, std::max(0, content - ClientWidth(h)));
  // The same structure is reused for the horizontal bar, now in pixels; nMin and fMask still hold.
  si.nMax = std::max(0, content - 1);
  si.nPage = (UINT)ClientWidth(h);
  si.nPos = st->left;
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
}

// The common ending for changes to structure, texts or sizes. The stale mark comes first because
// UpdateScrollBar counts the rebuilt rows.
void Changed(HWND h, TreeState* st) {
  st->rowsStale = true;
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

void ScrollLeftTo(HWND h, TreeState* st, int left) {
  left = std::clamp(left, 0, MaxLeft(h, st));
  if (left == st->left) return;
  st->left = left;
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Takes any target, even a negative one, and clamps it, so callers can pass plain sums such as top
// minus a page. If the clamped value is the current one, nothing is repainted.
void ScrollTo(HWND h, TreeState* st, int top) {
  top = std::clamp(top, 0, MaxTop(h, st));
  if (top == st->top) return;
  st->top = top;
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Copies a node's fields into the notification form; a null node leaves everything zero. The text
// is not in the mask, so an owner that needs it has to ask with TVM_GETITEM.
void FillNotifyItem(TVITEM& out, _TREEITEM* it) {
  out = TVITEM{};
  if (!it) return;
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  out.hItem = it;
  out.state = it->state;
  out.stateMask = 0xFFFF;
  out.lParam = it->param;
  out.iImage = it->image;
  out.iSelectedImage = it->selImage;
}

// Sends one tree notification and returns the owner's answer. For TVN_SELCHANGING and
// TVN_ITEMEXPANDING the callers take a nonzero answer as a refusal.
LRESULT NotifyTree(HWND h, UINT code, UINT action, _TREEITEM* oldItem, _TREEITEM* newItem) {
  NMTREEVIEW nm{};
  nm.action = action;
  FillNotifyItem(nm.itemOld, oldItem);
  FillNotifyItem(nm.itemNew, newItem);
  POINT p;
  // The current cursor position in client coordinates goes along with each notification, also when
  // a key or a message caused it.
  GetCursorPos(&p);
  ScreenToClient(h, &p);
  nm.ptDrag = p;
  return SendNotify(h, &nm.hdr, code);
}

// Declared ahead because the calls form a ring: EnsureVisible expands ancestors, Expand may move
// the caret through Select, and Select calls EnsureVisible.
bool Expand(HWND h, TreeState* st, _TREEITEM* it, UINT code, UINT action);

void EnsureVisible(HWND h, TreeState* st, _TREEITEM* it) {
  for (_TREEITEM* p = it->parent; p && p != &st->root; p = p->parent)
    if (!Expanded(p)) Expand(h, st, p, TVE_EXPAND, TVE_EXPAND);
  // Still -1 when the owner refused to expand an ancestor or an ancestor is marked as having no
  // children. The view is then left where it is.
  int row = RowOf(st, it);
  if (row < 0) return;
  const int vis = VisibleRows(h, st);
  // Scrolls as little as possible: an item above becomes the first row, one below becomes the last
  // whole row. With 10 visible rows, row 25 gives a top of 16, showing rows 16 to 25.
  if (row < st->top) ScrollTo(h, st, row);
  else if (row >= st->top + vis) ScrollTo(h, st, row - vis + 1);
}

// Moves the caret; TVN_SELCHANGING may refuse.  `action` is a TVC_ code.
bool Select(HWND h, TreeState* st, _TREEITEM* it, UINT action) {
  // Selecting the caret again sends no notifications but still brings the item into view. A null
  // item is allowed and clears the caret.
  if (it == st->selected) {
    if (it) EnsureVisible(h, st, it);
    return true;
  }
  if (NotifyTree(h, TVN_SELCHANGING, action, st->selected, it)) return false;
  _TREEITEM* old = st->selected;
  // The owner has just run code and may have deleted the old item, so it is looked up again before
  // its state is touched. If it is gone, TVN_SELCHANGED reports no old item.
  if (old && Valid(st, old)) old->state &= ~(UINT)TVIS_SELECTED;
  else old = nullptr;
  st->selected = it;
  if (it) {
    it->state |= TVIS_SELECTED;
    EnsureVisible(h, st, it);
  }
  InvalidateRect(h, nullptr, TRUE);
  NotifyTree(h, TVN_SELCHANGED, action, old, it);
  return true;
}

// Strict test: an item is not its own ancestor, so collapsing the selected item itself does not
// reselect it.
bool IsAncestor(const _TREEITEM* a, const _TREEITEM* of) {
  for (const _TREEITEM* p = of ? of->parent : nullptr; p; p = p->parent)
    if (p == a) return true;
  return false;
}

// Expands, collapses or toggles one item. True means the item is in the wanted state, even if it
// already was; false means a bad code, no children or the owner's refusal.
bool Expand(HWND h, TreeState* st, _TREEITEM* it, UINT code, UINT action) {
  // The low two bits hold the action, and any flag bits above them are dropped.
  UINT what = code & 3;
  if (what == TVE_TOGGLE) what = Expanded(it) ? TVE_COLLAPSE : TVE_EXPAND;
  if (what != TVE_EXPAND && what != TVE_COLLAPSE) return false;
  if (!HasChildren(it)) return false;
  const bool want = what == TVE_EXPAND;
  if (want == Expanded(it)) return true;
  // Asked before the state changes. An owner that fills branches on demand can insert the children
  // during this call, since the rows are rebuilt only afterwards, in Changed.
  if (NotifyTree(h, TVN_ITEMEXPANDING, what, nullptr, it)) return false;
  // TVIS_EXPANDEDONCE stays set after a later collapse, so an owner can tell a branch that was
  // open before from one never opened.
  if (want) it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else it->state &= ~(UINT)TVIS_EXPANDED;
  Changed(h, st);
  NotifyTree(h, TVN_ITEMEXPANDED, what, nullptr, it);
  // a caret hidden by the collapse moves to the collapsed item
  if (!want && st->selected && IsAncestor(it, st->selected)) Select(h, st, it, TVC_UNKNOWN);
  (void)action;
  return true;
}

// Puts an unlinked node after the given sibling, or first when that is null. The sibling must
// already be a child of this parent; that is not checked here, so Insert tests it beforehand.
void Link(_TREEITEM* parent, _TREEITEM* after, _TREEITEM* it) {
  it->parent = parent;
  if (!after) {  // first
    it->next = parent->first;
    it->prev = nullptr;
    if (parent->first) parent->first->prev = it;
    parent->first = it;
    if (!parent->last) parent->last = it;
  } else {
    it->prev = after;
    it->next = after->next;
    if (after->next) after->next->prev = it;
    after->next = it;
    if (parent->last == after) parent->last = it;
  }
}
// Takes the node out of its parent's list, but leaves its parent pointer and its own children as
// they are. Destroy has emptied the children by the time it calls this.
void Unlink(_TREEITEM* it) {
  _TREEITEM* p = it->parent;
  if (it->prev) it->prev->next = it->next;
  else p->first = it->next;
  if (it->next) it->next->prev = it->prev;
  else p->last = it->prev;
  it->next = it->prev = nullptr;
}

// The user's order of item texts (their language, case aside).
int CompareText(const std::string& a, const std::string& b) { return quilex::CollateText(a, b, NORM_IGNORECASE); }

// Copies only the fields named in the mask, so one routine serves both insertion and TVM_SETITEM.
// It neither notifies nor repaints; that is left to the caller.
void ApplyItem(_TREEITEM* it, const TVITEM& in) {
  if (in.mask & TVIF_TEXT) {
    it->text = in.pszText ? in.pszText : "";
    // The cached width belongs to the old text; LabelWidth measures again when it is next needed.
    it->textWidth = -1;
  }
  if (in.mask & TVIF_IMAGE) it->image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) it->selImage = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) it->param = in.lParam;
  // Any nonzero count is stored as 1. Once an owner has set this, the -1 that means counting the
  // real children does not come back.
  if (in.mask & TVIF_CHILDREN) it->children = in.cChildren ? 1 : 0;
  if (in.mask & TVIF_STATE) {
    UINT m = in.stateMask & ~(UINT)TVIS_SELECTED;  // the caret decides the selected state
    // Replaces only the bits in the mask: a mask of TVIS_BOLD changes bold and leaves the expanded
    // bit alone. Setting TVIS_EXPANDED this way sends no expanding notifications.
    it->state = (it->state & ~m) | (in.state & m);
  }
}

HTREEITEM Insert(HWND h, TreeState* st, const TVINSERTSTRUCT* is) {
  if (!is) return nullptr;
  // A null parent means the top level, just as TVI_ROOT does. Any other handle must be live, or
  // the insertion fails with null.
  _TREEITEM* parent = (is->hParent == TVI_ROOT || !is->hParent) ? &st->root : is->hParent;
  if (parent != &st->root && !Valid(st, parent)) return nullptr;
  HTREEITEM after = is->hInsertAfter;
  _TREEITEM* it = new _TREEITEM;
  it->serial = ++st->serials;
  ApplyItem(it, is->item);
  // Appending is the default: TVI_LAST, null, a dead handle and a sibling under another parent all
  // end up here.
  _TREEITEM* prev = parent->last;
  if (after == TVI_FIRST) prev = nullptr;
  else if (after == TVI_SORT) {
    prev = nullptr;
    // Stops at the first sibling that sorts after the new text, so an equal text goes behind those
    // already there. This expects siblings already in order; an unsorted list is not rearranged.
    for (_TREEITEM* c = parent->first; c && CompareText(c->text, it->text) <= 0; c = c->next) prev = c;
  } else if (after != TVI_LAST && after && Valid(st, after) && after->parent == parent) prev = after;
  Link(parent, prev, it);
  st->live.insert(it);
  // rows change only when the new item can be seen
  bool shown = true;
  for (_TREEITEM* p = parent; p && p != &st->root; p = p->parent)
    if (!Expanded(p)) shown = false;
  if (shown) {
    // a run of inserts settles the scroll bars once, with the next other message
    st->rowsStale = true;
    st->barsDirty = true;
    // A paint message that follows is not an insertion, so TreeProc settles the bars before the
    // repaint is handled.
    InvalidateRect(h, nullptr, TRUE);
  } else if (parent->first == it && !parent->last->prev) InvalidateRect(h, nullptr, TRUE);  // its button
  return it;
}

void Destroy(HWND h, TreeState* st, _TREEITEM* it) {
  while (it->first) Destroy(h, st, it->first);
  // Sent while the node is still linked and live, so the owner can still query it by handle. Its
  // children are already gone, each after a notification of its own.
  NotifyTree(h, TVN_DELETEITEM, 0, it, nullptr);
  // The pointers are cleared before the node is freed. No TVN_SELCHANGED is sent for a caret lost
  // in this way.
  if (st->selected == it) st->selected = nullptr;
  if (st->drop == it) st->drop = nullptr;
  Unlink(it);
  st->live.erase(it);
  delete it;
}

// A null handle clears the whole tree, exactly as TVI_ROOT does. The rows are rebuilt once at the
// end by Changed, not for each destroyed node.
bool Delete(HWND h, TreeState* st, HTREEITEM item) {
  if (item == TVI_ROOT || !item) {
    while (st->root.first) Destroy(h, st, st->root.first);
    st->top = 0;
  } else {
    if (!Valid(st, item)) return false;
    Destroy(h, st, item);
  }
  Changed(h, st);
  return true;
}

// Answers the TVGN_ queries; null means both no such item and a bad handle. Queries about visible
// items work on rows, the others on the links.
HTREEITEM Next(HWND h, TreeState* st, HTREEITEM it, UINT code) {
  auto valid = [&](HTREEITEM x) { return x && Valid(st, x); };
  switch (code) {
    case TVGN_ROOT: return st->root.first;
    case TVGN_CARET: return st->selected;
    case TVGN_DROPHILITE: return st->drop;
    case TVGN_FIRSTVISIBLE: Rebuild(st); return st->top < (int)st->rows.size() ? st->rows[(size_t)st->top] : nullptr;
    // This is the last expanded row of the whole tree, which may lie far below the window.
    case TVGN_LASTVISIBLE: Rebuild(st); return st->rows.empty() ? nullptr : st->rows.back();
    case TVGN_NEXT: return valid(it) ? it->next : nullptr;
    case TVGN_PREVIOUS: return valid(it) ? it->prev : nullptr;
    // The hidden root is never handed out: a top-level item reports no parent.
    case TVGN_PARENT: return valid(it) && it->parent != &st->root ? it->parent : nullptr;
    case TVGN_CHILD:
      if (it == TVI_ROOT || !it) return st->root.first;
      return valid(it) ? it->first : nullptr;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      if (!valid(it)) return nullptr;
      int row = RowOf(st, it);
      if (row < 0) return nullptr;
      // Steps through rows, so it crosses levels: the row after an expanded item is its first
      // child, and the one after a last child may be an uncle.
      row += code == TVGN_NEXTVISIBLE ? 1 : -1;
      return row >= 0 && row < (int)st->rows.size() ? st->rows[(size_t)row] : nullptr;
    }
    default: (void)h; return nullptr;
  }
}

// Finds what lies under a client point and fills in hItem and flags. Outside the window the flags
// give the direction and may combine, such as above and to the left; inside, exactly one flag is
// set.
void HitTest(HWND h, TreeState* st, TVHITTESTINFO* ht) {
  ht->hItem = nullptr;
  RECT rc;
  GetClientRect(h, &rc);
  const POINT p = ht->pt;
  UINT f = 0;
  if (p.y < rc.top) f |= TVHT_ABOVE;
  if (p.y >= rc.bottom) f |= TVHT_BELOW;
  if (p.x < rc.left) f |= TVHT_TOLEFT;
  if (p.x >= rc.right) f |= TVHT_TORIGHT;
  if (f) {
    ht->flags = f;
    return;
  }
  Rebuild(st);
  // The point is inside the client area here, so y is not negative. With top 5 and rows of 18
  // pixels, y 40 gives 5 + 2 = row 7.
  const int row = st->top + p.y / RowHeight(st);
  if (row < 0 || row >= (int)st->rows.size()) {
    ht->flags = TVHT_NOWHERE;
    return;
  }
  _TREEITEM* it = st->rows[(size_t)row];
  const int lv = st->levels[(size_t)row];
  const int x0 = ItemX(h, st, lv);
  const int iw = ImageWidth(st);
  RECT label = LabelRect(h, st, it, row, lv);
  ht->hItem = it;
  if (p.x < x0) {
    const DWORD style = StyleOf(h);
    const bool hasColumn = lv > 0 || (style & TVS_LINESATROOT);
    const int cx = x0 - 2 - st->indent / 2;
    // The button reacts over 13 pixels across, 6 on each side of the middle, while Paint draws it
    // 9 wide. In height the whole row counts.
    if (hasColumn && (style & TVS_HASBUTTONS) && HasChildren(it) && p.x >= cx - 6 && p.x <= cx + 6)
      ht->flags = TVHT_ONITEMBUTTON;
    else ht->flags = TVHT_ONITEMINDENT;
  } else if (iw && p.x < x0 + iw) {
    // The gap of 3 pixels between image and label counts as the image.
    ht->flags = TVHT_ONITEMICON;
  } else if (p.x < label.right) {
    ht->flags = TVHT_ONITEMLABEL;
  } else {
    ht->flags = TVHT_ONITEMRIGHT;
  }
}

void DottedV(HDC dc, int x, int y0, int y1, COLORREF c) {
  // Starts on a pixel where x + y is even, and DottedH does the same. All dots therefore lie on
  // one checkerboard, so vertical and horizontal lines meet without doubled dots.
  for (int y = y0 + ((x + y0) & 1); y < y1; y += 2) SetPixel(dc, x, y, c);
}
void DottedH(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2) SetPixel(dc, x, y, c);
}

// Draws the rows from top down to the lower edge of the window. Within a row the order matters:
// lines, then the button over them, then image, highlight and text.
void Paint(HWND h, TreeState* st, HDC dc, const RECT& clip) {
  RECT rc;
  GetClientRect(h, &rc);
  Rebuild(st);
  const DWORD style = StyleOf(h);
  const bool enabled = IsWindowEnabled(h);
  // The background is filled here because WM_ERASEBKGND goes to NoEraseHandler.
  FillRect(dc, &clip, GetSysColorBrush(COLOR_WINDOW));
  const int rh = RowHeight(st);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(st->font));
  SetBkMode(dc, TRANSPARENT);
  const COLORREF lineColour = GetSysColor(COLOR_GRAYTEXT);
  const bool focused = GetFocus() == h;
  int iconCx = 0, iconCy = 0;
  if (st->images) ImageList_GetIconSize(st->images, &iconCx, &iconCy);
  for (int row = st->top; row < (int)st->rows.size(); ++row) {
    const int y = (row - st->top) * rh;
    if (y >= rc.bottom) break;
    // Partly overlapping rows are still drawn whole; only rows fully outside the update area are
    // skipped.
    if (y + rh <= clip.top || y >= clip.bottom) continue;
    _TREEITEM* it = st->rows[(size_t)row];
    const int lv = st->levels[(size_t)row];
    const int x0 = ItemX(h, st, lv);
    const int mid = y + rh / 2;
    const bool rootColumn = (style & TVS_LINESATROOT) != 0;
    // lines: the item's own column, then the columns of ancestors that go on below
    if (style & TVS_HASLINES) {
      if (lv > 0 || rootColumn) {
        const int cx = x0 - 2 - st->indent / 2;
        // The very first top-level item has nothing above it, so its line starts at the middle of
        // the row. Likewise a last sibling's line ends at the middle, forming the corner.
        const bool above = it->prev || it->parent != &st->root;
        DottedV(dc, cx, above ? y : mid, it->next ? y + rh : mid + 1, lineColour);
        DottedH(dc, cx, x0 - 1, mid, lineColour);
      }
      int level = lv - 1;
      // For an item at level 2 this looks at the parent's column at level 1, then the
      // grandparent's at level 0. A column is drawn only if that ancestor has a later sibling,
      // whose line must pass through this row.
      for (_TREEITEM* p = it->parent; p && p != &st->root; p = p->parent, --level) {
        if (!p->next) continue;
        if (level == 0 && !rootColumn) continue;
        const int cx = ItemX(h, st, level) - 2 - st->indent / 2;
        DottedV(dc, cx, y, y + rh, lineColour);
      }
    }
    if ((style & TVS_HASBUTTONS) && HasChildren(it) && (lv > 0 || rootColumn)) {
      const int cx = x0 - 2 - st->indent / 2;
      // A 9 by 9 box around the crossing of the lines, since right and bottom are exclusive.
      // Filling it first wipes out the dots underneath, so it must come after the lines.
      RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      HBRUSH frame = CreateSolidBrush(lineColour);
      FrameRect(dc, &box, frame);
      DeleteObject(frame);
      HBRUSH sign = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
      RECT minus{cx - 2, mid, cx + 3, mid + 1};
      FillRect(dc, &minus, sign);
      // The horizontal bar is always drawn; a collapsed item gets the vertical bar as well,
      // turning minus into plus.
      if (!Expanded(it)) {
        RECT plus{cx, mid - 2, cx + 1, mid + 3};
        FillRect(dc, &plus, sign);
      }
      DeleteObject(sign);
    }
    const bool isSel = it == st->selected;
    if (st->images && iconCx) {
      int img = isSel ? it->selImage : it->image;
      // Centred in the row: an 18 pixel row with a 16 pixel image leaves 1 pixel above.
      ImageList_Draw(st->images, img, dc, x0, y + (rh - iconCy) / 2, ILD_TRANSPARENT);
    }
    RECT label = LabelRect(h, st, it, row, lv);
    // Without focus the selected item is highlighted only under TVS_SHOWSELALWAYS, and then in the
    // grey face colour with normal text. The drop target always gets the strong colours.
    const bool hilite = it == st->drop || (isSel && (focused || (style & TVS_SHOWSELALWAYS)));
    COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (hilite) {
      const bool strong = focused || it == st->drop;
      FillRect(dc, &label, GetSysColorBrush(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE));
      if (strong) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, text);
    RECT tr = label;
    tr.left += 2;
    DrawText(dc, it->text.c_str(), (int)it->text.size(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (isSel && focused) DrawFocusRect(dc, &label);
  }
  if (focused && !st->selected && !st->rows.empty()) {
    // an empty caret: the focus shows on the first visible row
  }
  // The caller owns the device context and gets its font back; the tree's font must not stay
  // selected in it.
  SelectObject(dc, oldFont);
}

// Tells the owner about the key, then moves the caret or expands and collapses. Notified answers
// are not consulted for the key itself; refusals come later, through Select and Expand.
void KeyDown(HWND h, TreeState* st, UINT vk) {
  NMTVKEYDOWN kd{};
  kd.wVKey = (WORD)vk;
  SendNotify(h, &kd.hdr, TVN_KEYDOWN);
  // Comes after the notification because the owner may have changed the tree while handling it.
  Rebuild(st);
  if (st->rows.empty()) return;
  int row = st->selected ? RowOf(st, st->selected) : -1;
  const int n = (int)st->rows.size();
  // One row less than fits, so a page step keeps a row of context: with 10 visible rows the caret
  // moves 9.
  const int page = std::max(1, VisibleRows(h, st) - 1);
  // Clamping makes every move stop at the ends: Up on row 0 gives -1, which becomes 0 and merely
  // brings the caret into view.
  auto go = [&](int r) { Select(h, st, st->rows[(size_t)std::clamp(r, 0, n - 1)], TVC_BYKEYBOARD); };
  // No caret, or one that is hidden: End goes to the last row, the other movement keys to the
  // first row in view. Left, Right and the expanding keys do nothing.
  if (row < 0) {
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT)
      go(vk == VK_END ? n - 1 : st->top);
    return;
  }
  _TREEITEM* it = st->selected;
  switch (vk) {
    case VK_UP: go(row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(n - 1); break;
    case VK_PRIOR: go(row - page); break;
    case VK_NEXT: go(row + page); break;
    case VK_LEFT:
      // Left works in two steps: an open item closes first, and the next press moves to the
      // parent. Right mirrors this, opening first and then going to the first child.
      if (Expanded(it) && HasChildren(it)) Expand(h, st, it, TVE_COLLAPSE, TVC_BYKEYBOARD);
      else if (it->parent != &st->root) Select(h, st, it->parent, TVC_BYKEYBOARD);
      break;
    case VK_BACK:
      if (it->parent != &st->root) Select(h, st, it->parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (HasChildren(it) && !Expanded(it)) Expand(h, st, it, TVE_EXPAND, TVC_BYKEYBOARD);
      else if (it->first) Select(h, st, it->first, TVC_BYKEYBOARD);
      break;
    case VK_ADD: Expand(h, st, it, TVE_EXPAND, TVC_BYKEYBOARD); break;
    case VK_SUBTRACT: Expand(h, st, it, TVE_COLLAPSE, TVC_BYKEYBOARD); break;
    case VK_MULTIPLY: {
      // Opens the whole branch with an explicit list of work instead of recursion.
      std::vector<_TREEITEM*> todo{it};
      while (!todo.empty()) {
        _TREEITEM* x = todo.back();
        todo.pop_back();
        Expand(h, st, x, TVE_EXPAND, TVC_BYKEYBOARD);
        // Read after the expansion, so children the owner inserted while the item was opening are
        // included.
        for (_TREEITEM* c = x->first; c; c = c->next) todo.push_back(c);
      }
      break;
    }
    default: break;
  }
}

// A typed character: the next visible item whose text starts with it, in
// either case as the user's language folds it.
void TypeChar(HWND h, TreeState* st, unsigned char byte) {
  // Control characters such as Enter, Tab and Backspace also arrive as WM_CHAR and must not start
  // a search.
  if (byte < 32) return;
  // a character of several bytes arrives a byte at a time: the search
  // takes it whole
  std::string ch;
  if (quilex::CollectUtf8Byte(st->typed, byte, ch) <= 0) return;
  Rebuild(st);
  const int n = (int)st->rows.size();
  if (!n) return;
  int from = st->selected ? RowOf(st, st->selected) : -1;
  for (int k = 1; k <= n; ++k) {
    // The search begins just after the caret and wraps round, testing the caret's own row last.
    // With 5 rows and the caret on row 2 the order is 3, 4, 0, 1, 2; without a caret, -1 + 1
    // starts it at row 0.
    _TREEITEM* it = st->rows[(size_t)((from + k) % n)];
    if (quilex::MatchTextNoCase(it->text, ch) != std::string::npos) {
      Select(h, st, it, TVC_BYKEYBOARD);
      return;
    }
  }
}

// Vertical positions are in rows, with a line step of 1. No value from ScrollBarTarget means there
// is nothing to scroll.
void VScroll(HWND h, TreeState* st, WPARAM wParam) {
  const int page = VisibleRows(h, st);
  if (auto to = ScrollBarTarget(h, SB_VERT, wParam, st->top, 1, page, MaxTop(h, st))) ScrollTo(h, st, *to);
}

void HScroll(HWND h, TreeState* st, WPARAM wParam) {
  // Horizontal positions are in pixels, so a line step is 8 of them.
  const int line = 8, page = std::max(1, ClientWidth(h));
  if (auto to = ScrollBarTarget(h, SB_HORZ, wParam, st->left, line, page, MaxLeft(h, st))) ScrollLeftTo(h, st, *to);
}

// Fills only the fields asked for by the mask. The caller supplies the text buffer and its size,
// and the state comes back cut down to stateMask.
BOOL GetItem(TreeState* st, TVITEM* out) {
  if (!out || !Valid(st, out->hItem)) return FALSE;
  _TREEITEM* it = out->hItem;
  if (out->mask & TVIF_TEXT) CopyText(it->text, out->pszText, out->cchTextMax);
  if (out->mask & TVIF_IMAGE) out->iImage = it->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = it->selImage;
  if (out->mask & TVIF_PARAM) out->lParam = it->param;
  if (out->mask & TVIF_STATE) out->state = it->state & out->stateMask;
  // Reports what the button shows, so an item the owner marked as a parent gives 1 even while it
  // has no child nodes.
  if (out->mask & TVIF_CHILDREN) out->cChildren = HasChildren(it) ? 1 : 0;
  return TRUE;
}

// Sorts the pointers in a vector and then links the same nodes again, so handles stay good. The
// sort is stable: equal texts keep their order.
void SortChildren(_TREEITEM* parent, bool deep) {
  std::vector<_TREEITEM*> kids;
  for (_TREEITEM* c = parent->first; c; c = c->next) kids.push_back(c);
  std::stable_sort(kids.begin(), kids.end(),
                   [](const _TREEITEM* a, const _TREEITEM* b) { return CompareText(a->text, b->text) < 0; });
  // The old list is emptied first; each Link then appends behind the current last child.
  parent->first = parent->last = nullptr;
  for (_TREEITEM* c : kids) {
    c->next = c->prev = nullptr;
    Link(parent, parent->last, c);
    if (deep) SortChildren(c, true);
  }
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  while (st->root.first) Destroy(h, st, st->root.first);
  // All items are gone by now, each after its TVN_DELETEITEM, sent while the window's state was
  // still attached.
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_CREATE, WM_SIZE
LRESULT OnCreate(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnSetFont(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  // Goes through live rather than rows, so hidden items are measured anew too once they show. It
  // must precede UpdateScrollBar, which measures the labels for the content width.
  for (_TREEITEM* it : st->live) it->textWidth = -1;
  UpdateScrollBar(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnPaint(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) Paint(h, st, dc, ps.rcPaint);
  EndPaint(h, &ps);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Asks a dialog to leave the arrow keys and typed characters to the tree; otherwise it would use
  // them to move between controls.
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnSetFocus(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The highlight colours and the focus rectangle depend on the focus, so the rows are redrawn
  // both on gaining and on losing it.
  InvalidateRect(h, nullptr, TRUE);
  SendSimpleNotify(h, NM_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  SendSimpleNotify(h, NM_KILLFOCUS);
  return 0;
}

LRESULT OnEnable(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnKeyDown(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  KeyDown(h, st, (UINT)wParam);
  return 0;
}

LRESULT OnChar(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // TypeChar works on single bytes, so larger character codes are ignored.
  if (wParam <= 0xFF) TypeChar(h, st, (unsigned char)wParam);
  return 0;
}

LRESULT OnVScroll(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  VScroll(h, st, wParam);
  return 0;
}

LRESULT OnHScroll(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HScroll(h, st, wParam);
  return 0;
}

LRESULT OnMouseWheel(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int notches = (short)HIWORD(wParam) / 120;
  // Three rows a notch, and turning away from the user gives positive values: a delta of 240 is 2
  // notches and lowers top by 6.
  ScrollTo(h, st, st->top - 3 * notches);
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetFocus(h);
  TVHITTESTINFO ht{};
  ht.pt = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  HitTest(h, st, &ht);
  if (!ht.hItem) {
    // A press on empty space still counts towards NM_CLICK, but the second press of a double click
    // does not.
    st->pressed = msg == WM_LBUTTONDOWN;
    return 0;
  }
  // The button only toggles and never moves the caret. A double click arrives here as well, so two
  // quick clicks toggle twice.
  if (ht.flags & TVHT_ONITEMBUTTON) {
    Expand(h, st, ht.hItem, TVE_TOGGLE, TVC_BYMOUSE);
    return 0;
  }
  // With TVS_FULLROWSELECT a click anywhere in the row counts, including the indent and the space
  // right of the label.
  const bool onItem = (ht.flags & TVHT_ONITEM) || (StyleOf(h) & TVS_FULLROWSELECT);
  if (msg == WM_LBUTTONDOWN) {
    if (onItem) Select(h, st, ht.hItem, TVC_BYMOUSE);
    st->pressed = true;
    return 0;
  }
  // the parent may rebuild the tree while it handles the double click
  const unsigned long serial = ht.hItem->serial;
  // The address alone could match a new node that took the old one's place, so the serial is
  // compared too. A nonzero answer to NM_DBLCLK stops the toggling.
  if (onItem && !SendSimpleNotify(h, NM_DBLCLK) && Valid(st, ht.hItem) && ht.hItem->serial == serial)
    Expand(h, st, ht.hItem, TVE_TOGGLE, TVC_BYMOUSE);
  return 0;
}

LRESULT OnLButtonUp(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reported only after a press the tree itself noted, and the flag is cleared before the owner's
  // code runs.
  if (st->pressed) {
    st->pressed = false;
    SendSimpleNotify(h, NM_CLICK);
  }
  return 0;
}

LRESULT OnRButtonDown(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetFocus(h);
  return 0;
}

LRESULT OnRButtonUp(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A nonzero answer means the owner dealt with the click itself; otherwise it becomes
  // WM_CONTEXTMENU, which takes screen coordinates.
  if (!SendSimpleNotify(h, NM_RCLICK)) {
    POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ClientToScreen(h, &p);
    SendMessage(h, WM_CONTEXTMENU, (WPARAM)HwndToValue(h), MAKELPARAM(p.x, p.y));
  }
  return 0;
}

LRESULT OnTvmInsertItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)Insert(h, st, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
}

LRESULT OnTvmDeleteItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Delete(h, st, reinterpret_cast<HTREEITEM>(lParam));
}

LRESULT OnTvmExpand(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = reinterpret_cast<HTREEITEM>(lParam);
  return Valid(st, it) && Expand(h, st, it, (UINT)wParam, TVC_UNKNOWN);
}

LRESULT OnTvmGetItemRect(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return FALSE;
  // The same memory brings the handle in and takes the rectangle out, so the handle has to be read
  // before anything is written.
  HTREEITEM it = *reinterpret_cast<HTREEITEM*>(lParam);
  if (!Valid(st, it)) return FALSE;
  int row = RowOf(st, it);
  if (row < 0) return FALSE;
  // Nonzero asks for the label only, zero for the full width of the window. Rows scrolled out
  // still succeed: with top 5, row 3 and 18 pixel rows, the rectangle starts at y -36.
  if (wParam) {
    *r = LabelRect(h, st, it, row, st->levels[(size_t)row]);
  } else {
    RECT c;
    GetClientRect(h, &c);
    const int rh = RowHeight(st);
    *r = RECT{c.left, (row - st->top) * rh, c.right, (row - st->top + 1) * rh};
  }
  return TRUE;
}

LRESULT OnTvmGetCount(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Counts all items, including those inside collapsed branches, but not the hidden root.
  return (LRESULT)st->live.size();
}

LRESULT OnTvmGetindent(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->indent; }

LRESULT OnTvmSetindent(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Smaller requests are raised to 8.
  st->indent = std::max(8, (int)wParam);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTvmGetImageList(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)(wParam == TVSIL_STATE ? st->stateImages : st->images);
}

LRESULT OnTvmSetImageList(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HIMAGELIST& slot = wParam == TVSIL_STATE ? st->stateImages : st->images;
  HIMAGELIST old = slot;
  // Only the handle is stored, and the previous one is returned; neither list is destroyed here.
  // Changed follows because new images may alter the row height and the content width.
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  Changed(h, st);
  return (LRESULT)old;
}

LRESULT OnTvmGetNextItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)Next(h, st, reinterpret_cast<HTREEITEM>(lParam), (UINT)wParam);
}

LRESULT OnTvmSelectItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = reinterpret_cast<HTREEITEM>(lParam);
  // Null passes this test, since it clears the caret or the drop target; only the first-visible
  // request refuses it below.
  if (it && !Valid(st, it)) return FALSE;
  switch (wParam) {
    case TVGN_CARET: return Select(h, st, it, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
      st->drop = it;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TVGN_FIRSTVISIBLE: {
      if (!it) return FALSE;
      EnsureVisible(h, st, it);
      // Ancestors were opened just before, so the item normally has a row. ScrollTo clamps, so an
      // item near the end may stay below the first line.
      ScrollTo(h, st, RowOf(st, it));
      return TRUE;
    }
    default: return FALSE;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnTvmGetItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GetItem(st, reinterpret_cast<TVITEM*>(lParam));
}

LRESULT OnTvmSetItem(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* in = reinterpret_cast<const TVITEM*>(lParam);
  if (!in || !Valid(st, in->hItem)) return FALSE;
  const bool wasExpanded = Expanded(in->hItem);
  ApplyItem(in->hItem, *in);
  if (wasExpanded != Expanded(in->hItem)) st->rowsStale = true;
  Changed(h, st);  // the widest row may have changed too
  return TRUE;
}

// The number of whole rows the window can hold, not how many items are expanded.
LRESULT OnTvmGetVisibleCount(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return VisibleRows(h, st);
}

LRESULT OnTvmHitTest(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ht = reinterpret_cast<TVHITTESTINFO*>(lParam);
  if (!ht) return 0;
  HitTest(h, st, ht);
  return (LRESULT)ht->hItem;
}

LRESULT OnTvmEnsureVisible(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = reinterpret_cast<HTREEITEM>(lParam);
  if (!Valid(st, it)) return FALSE;
  EnsureVisible(h, st, it);
  return TRUE;
}

LRESULT OnTvmSortChildren(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = reinterpret_cast<HTREEITEM>(lParam);
  _TREEITEM* p = (it == TVI_ROOT || !it) ? &st->root : it;
  if (p != &st->root && !Valid(st, p)) return FALSE;
  // A nonzero wParam sorts the whole branch, zero only the direct children.
  SortChildren(p, wParam != 0);
  Changed(h, st);
  return TRUE;
}

LRESULT OnTvmSetItemHeight(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int old = RowHeight(st);
  // -1 returns to the height derived from font and images; other values are raised to at least 1,
  // which keeps the divisions by the row height valid.
  st->fixedHeight = (short)wParam == -1 ? 0 : std::max(1, (int)(short)wParam);
  Changed(h, st);
  return old;
}

LRESULT OnTvmGetItemHeight(HWND h, TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return RowHeight(st); }

// Maps each message to its handler; a new handler takes effect only once it is listed here.
// WM_SIZE shares the handler of WM_CREATE, and a double click that of a left press.
constexpr auto kTreeProcRoutes = Control<TreeState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnCreate},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<TreeState>},
    {WM_ERASEBKGND, NoEraseHandler<TreeState>},
    {WM_PAINT, OnPaint},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_ENABLE, OnEnable},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnChar},
    {WM_VSCROLL, OnVScroll},
    {WM_HSCROLL, OnHScroll},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_RBUTTONDOWN, OnRButtonDown},
    {WM_RBUTTONUP, OnRButtonUp},
    {TVM_INSERTITEM, OnTvmInsertItem},
    {TVM_DELETEITEM, OnTvmDeleteItem},
    {TVM_EXPAND, OnTvmExpand},
    {TVM_GETITEMRECT, OnTvmGetItemRect},
    {TVM_GETCOUNT, OnTvmGetCount},
    {TVM_GETINDENT, OnTvmGetindent},
    {TVM_SETINDENT, OnTvmSetindent},
    {TVM_GETIMAGELIST, OnTvmGetImageList},
    {TVM_SETIMAGELIST, OnTvmSetImageList},
    {TVM_GETNEXTITEM, OnTvmGetNextItem},
    {TVM_SELECTITEM, OnTvmSelectItem},
    {TVM_GETITEM, OnTvmGetItem},
    {TVM_SETITEM, OnTvmSetItem},
    {TVM_GETVISIBLECOUNT, OnTvmGetVisibleCount},
    {TVM_HITTEST, OnTvmHitTest},
    {TVM_ENSUREVISIBLE, OnTvmEnsureVisible},
    {TVM_SORTCHILDREN, OnTvmSortChildren},
    {TVM_SETITEMHEIGHT, OnTvmSetItemHeight},
    {TVM_GETITEMHEIGHT, OnTvmGetItemHeight},
});

// Inserting 1000 items in a row updates the scroll bars once, not 1000 times. WM_NCDESTROY is left
// out because the window is going away.
LRESULT CALLBACK TreeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // the scroll bar catches up with a batch of insertions before anything else
  if (msg != WM_NCCREATE && msg != TVM_INSERTITEM && msg != WM_NCDESTROY)
    if (TreeState* st = StateOf(h); st && st->barsDirty) UpdateScrollBar(h, st);
  return Control<TreeState, kState>::Run(kTreeProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC TreeViewWindowProc() { return TreeProc; }
}  // namespace quilex::controls

// ---- CTreeCtrl ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
LRESULT Send(HWND h, UINT m, WPARAM w, LPARAM l) { return ::SendMessage(h, m, w, l); }
}  // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window class must exist before a window of it can be created.
  quilex::controls::RegisterClasses();
  return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT is) { return (HTREEITEM)Send(m_hWnd, TVM_INSERTITEM, 0, (LPARAM)is); }
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT is{};
  is.hParent = hParent;
  is.hInsertAfter = hInsertAfter;
  is.item.mask = nMask;
  // The cast only satisfies the structure's type; the insertion handler reads the text and copies
  // it into the node.
  is.item.pszText = const_cast<LPSTR>(lpszItem);
  is.item.iImage = nImage;
  is.item.iSelectedImage = nSelectedImage;
  is.item.state = nState;
  is.item.stateMask = nStateMask;
  is.item.lParam = lParam;
  return InsertItem(&is);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}
// Passing null here deletes every item, because the handler treats null like TVI_ROOT.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return (BOOL)Send(m_hWnd, TVM_DELETEITEM, 0, (LPARAM)hItem); }
BOOL CTreeCtrl::DeleteAllItems() { return (BOOL)Send(m_hWnd, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)Send(m_hWnd, TVM_EXPAND, nCode, (LPARAM)hItem); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) { return (BOOL)Send(m_hWnd, TVM_ENSUREVISIBLE, 0, (LPARAM)hItem); }
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO ht{};
  ht.pt = pt;
  HTREEITEM it = HitTest(&ht);
  if (pFlags) *pFlags = ht.flags;
  return it;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* p) const { return (HTREEITEM)Send(m_hWnd, TVM_HITTEST, 0, (LPARAM)p); }
// Sends 0 as the depth flag, so only the direct children are sorted, not the levels below.
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) { return (BOOL)Send(m_hWnd, TVM_SORTCHILDREN, 0, (LPARAM)hItem); }
UINT CTreeCtrl::GetCount() const { return (UINT)Send(m_hWnd, TVM_GETCOUNT, 0, 0); }
UINT CTreeCtrl::GetIndent() const { return (UINT)Send(m_hWnd, TVM_GETINDENT, 0, 0); }
void CTreeCtrl::SetIndent(UINT nIndent) { Send(m_hWnd, TVM_SETINDENT, nIndent, 0); }
UINT CTreeCtrl::GetVisibleCount() const { return (UINT)Send(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0); }
SHORT CTreeCtrl::GetItemHeight() const { return (SHORT)Send(m_hWnd, TVM_GETITEMHEIGHT, 0, 0); }
CImageList* CTreeCtrl::GetImageList(int nImageList) const {
  return CImageList::FromHandle((HIMAGELIST)Send(m_hWnd, TVM_GETIMAGELIST, (WPARAM)nImageList, 0));
}
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  // A null list removes the current images. The result wraps the handle that was set before.
  return CImageList::FromHandle((HIMAGELIST)Send(m_hWnd, TVM_SETIMAGELIST, (WPARAM)nImageListType,
                                                 (LPARAM)(pImageList ? pImageList->m_hImageList : nullptr)));
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  return (HTREEITEM)Send(m_hWnd, TVM_GETNEXTITEM, nCode, (LPARAM)hItem);
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM it{};
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = hItem;
  // A bad handle gives FALSE, the same answer as an item without children.
  return GetItem(&it) && it.cChildren != 0;
}
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) { return (BOOL)Send(m_hWnd, TVM_SELECTITEM, nCode, (LPARAM)hItem); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return (BOOL)Send(m_hWnd, TVM_GETITEM, 0, (LPARAM)pItem); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return (BOOL)Send(m_hWnd, TVM_SETITEM, 0, (LPARAM)pItem); }
// Only the fields named in nMask are taken over, so the callers below can pass zeros for the rest.
// TVIF_HANDLE is added for them.
BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEM it{};
  it.mask = nMask | TVIF_HANDLE;
  it.hItem = hItem;
  it.pszText = const_cast<LPSTR>(lpszItem);
  it.iImage = nImage;
  it.iSelectedImage = nSelectedImage;
  it.state = nState;
  it.stateMask = nStateMask;
  it.lParam = lParam;
  return SetItem(&it);
}
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // long texts: grow the buffer until the text fits
  for (int cap = 256; cap <= (1 << 20); cap *= 4) {
    std::string buf((size_t)cap, '\0');
    TVITEM it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = hItem;
    it.pszText = buf.data();
    it.cchTextMax = cap;
    if (!GetItem(&it)) return CString();
    size_t n = strlen(buf.c_str());
    // A result within 4 bytes of the capacity may have been cut off, so it is fetched again with a
    // larger buffer. With 256 bytes, lengths up to 251 are accepted.
    if (n + 4 < (size_t)cap) return CString(buf.c_str());
  }
  return CString();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  it.hItem = hItem;
  // On failure both output references keep their old values.
  if (!GetItem(&it)) return FALSE;
  nImage = it.iImage;
  nSelectedImage = it.iSelectedImage;
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  TVITEM it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = hItem;
  it.stateMask = nStateMask;
  // 0 stands both for no bits set and for a bad handle; GetItemData has the same ambiguity.
  return GetItem(&it) ? it.state & nStateMask : 0;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = hItem;
  return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData);
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  // The handle travels in the first bytes of the caller's rectangle, so its old contents are lost
  // even when the call fails.
  if (!lpRect) return FALSE;
  *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
  return (BOOL)Send(m_hWnd, TVM_GETITEMRECT, bTextOnly, (LPARAM)lpRect);
}
