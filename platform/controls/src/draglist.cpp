// Drag lists: MakeDragList, LBItemFromPt, DrawInsert and CDragListBox.  The
// list box itself tracks the drag (listbox.cpp) and sends the notifications.
#include <platform/combobox.h>

#include <algorithm>

namespace quilex::controls {
// Supports dragging items within a list box and marking where a dragged item would land. A shared
// registered message carries the drag notifications; CDragListBox picks them out of its reflected
// notifications and passes each to a virtual-style step for begin, move, drop or cancel. Those
// steps turn the cursor into an item index, move an inverted line to it, and on a drop reinsert
// the item there. The free DrawInsert instead paints an arrow in the parent and remembers its
// place in a window property.
UINT DragListMessage() {
  static const UINT msg = RegisterWindowMessage(DRAGLISTMSGSTRING);
  return msg;
}
}  // namespace quilex::controls

BOOL MakeDragList(HWND hLB) {
  if (!IsWindow(hLB)) return FALSE;
  quilex::controls::DragListMessage();
  return (BOOL)SendMessage(hLB, LB_QX_MAKEDRAGLIST, 0, 0);
}

// Takes screen coordinates. Returns -1 for a miss, and also after an auto-scroll step, so the
// caller gets an index only once the point is inside the client area.
int LBItemFromPt(HWND hLB, POINT pt, BOOL bAutoScroll) {
  if (!IsWindow(hLB)) return -1;
  POINT c = pt;
  ScreenToClient(hLB, &c);
  RECT rc;
  GetClientRect(hLB, &rc);
  if (c.x < rc.left || c.x >= rc.right) return -1;
  const int top = (int)SendMessage(hLB, LB_GETTOPINDEX, 0, 0);
  const int n = (int)SendMessage(hLB, LB_GETCOUNT, 0, 0);
  if (c.y < rc.top || c.y >= rc.bottom) {
    // Above or below: the list scrolls a row toward the point.
    if (!bAutoScroll || n == 0) return -1;
    if (c.y < rc.top && top > 0) SendMessage(hLB, LB_SETTOPINDEX, (WPARAM)(top - 1), 0);
    // Clamped to the last item: with 5 items and top 4, the top stays 4.
    if (c.y >= rc.bottom) SendMessage(hLB, LB_SETTOPINDEX, (WPARAM)std::min(n - 1, top + 1), 0);
    return -1;
  }
  // The high word flags a point outside; otherwise the low word is the index.
  const DWORD r = (DWORD)SendMessage(hLB, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
  return HIWORD(r) ? -1 : (int)LOWORD(r);
}

namespace {
constexpr const char* kInsertProp = "#qx-dlinsert";  // item + 1 where the arrow is drawn

// The arrow's rectangle in the parent: left of the list, centred on the top
// edge of item i (the bottom of the last item for i == count).
bool ArrowRect(HWND parent, HWND lb, int i, RECT* out) {
  const int n = (int)SendMessage(lb, LB_GETCOUNT, 0, 0);
  if (i < 0 || i > n) return false;
  RECT ir{};
  if (n == 0) {
    ir = RECT{0, 0, 0, 0};
  } else if (i < n) {
    SendMessage(lb, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&ir);
  } else {
    SendMessage(lb, LB_GETITEMRECT, (WPARAM)(n - 1), (LPARAM)&ir);
    ir.top = ir.bottom;
  }
  RECT cr;
  GetClientRect(lb, &cr);
  // A top equal to the client bottom still counts, so the mark after a last row that ends there
  // can show.
  if (ir.top < cr.top || ir.top > cr.bottom) return false;
  POINT p{0, ir.top};
  MapWindowPoints(lb, parent, &p, 1);
  RECT wr;
  // The window rectangle, not the client one, keeps the arrow clear of the list's border.
  GetWindowRect(lb, &wr);
  POINT left{wr.left, wr.top};
  ScreenToClient(parent, &left);
  *out = RECT{left.x - 9, p.y - 4, left.x - 1, p.y + 5};
  return true;
}
}  // namespace

void DrawInsert(HWND handParent, HWND hLB, int nItem) {
  if (!IsWindow(handParent) || !IsWindow(hLB)) return;
  // An absent property reads as 0, hence -1, no arrow; item 0 is stored as 1.
  const int old = (int)(intptr_t)GetProp(hLB, kInsertProp) - 1;
  if (old == nItem) return;
  RECT r;
  if (old >= 0 && ArrowRect(handParent, hLB, old, &r)) {
    InvalidateRect(handParent, &r, TRUE);
    // Repaints at once, because a paint still pending could wipe out the new arrow where the two
    // overlap.
    UpdateWindow(handParent);
  }
  SetProp(hLB, kInsertProp, (HANDLE)(intptr_t)(nItem + 1));
  if (nItem < 0 || !ArrowRect(handParent, hLB, nItem, &r)) return;
  // A right-pointing arrow: a shaft and a head.
  HDC dc = GetDC(handParent);
  HBRUSH b = GetSysColorBrush(COLOR_WINDOWTEXT);
  const int cy = r.top + 4;
  RECT shaft{r.left, cy - 1, r.left + 4, cy + 2};
  FillRect(dc, &shaft, b);
  // Head columns shrink from 9 pixels high to 7, 5 and 3, centred on cy.
  for (int k = 0; k < 4; ++k) {
    RECT col{r.left + 4 + k, cy - 4 + k, r.left + 5 + k, cy + 5 - k};
    FillRect(dc, &col, b);
  }
  ReleaseDC(handParent, dc);
}

// ---- CDragListBox ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDragListBox, CListBox)

BOOL CDragListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // A single-selection list whose items are moved.
  dwStyle &= ~(DWORD)(LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_SORT);
  if (!CListBox::Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  return MakeDragList(m_hWnd);
}

void CDragListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  if (m_hWnd) MakeDragList(m_hWnd);
}

int CDragListBox::ItemFromPt(CPoint pt, BOOL bAutoScroll) const { return LBItemFromPt(m_hWnd, pt, bAutoScroll); }

void CDragListBox::DrawSingle(int nIndex) {
  if (nIndex < 0) return;
  const int n = GetCount();
  RECT r{};
  if (n == 0) return;
  if (nIndex < n) {
    GetItemRect(nIndex, &r);
  } else {
    GetItemRect(n - 1, &r);
    r.top = r.bottom;
  }
  RECT cr;
  GetClientRect(&cr);
  if (r.top < cr.top || r.top > cr.bottom) return;
  HDC dc = ::GetDC(m_hWnd);
  ::PatBlt(dc, cr.left, std::max<LONG>(cr.top, r.top - 1), cr.right - cr.left, 2, DSTINVERT);
  ::ReleaseDC(m_hWnd, dc);
}

// m_nLast must name the line now on screen, as drawing the same one twice would erase it. Passing
// -1 only erases.
void CDragListBox::DrawInsert(int nItem) {
  if (nItem == m_nLast) return;
  DrawSingle(m_nLast);  // inverting again takes the old line away
  m_nLast = nItem;
  DrawSingle(m_nLast);
}

BOOL CDragListBox::BeginDrag(CPoint pt) {
  // Forgets any earlier index without drawing, since inverting a line that isn't there would make
  // one appear.
  m_nLast = -1;
  DrawInsert(ItemFromPt(pt));
  return TRUE;
}

void CDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

UINT CDragListBox::Dragging(CPoint pt) {
  const int i = ItemFromPt(pt);
  DrawInsert(i);
  return i >= 0 ? DL_MOVECURSOR : DL_STOPCURSOR;
}

void CDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  // The line goes first, while the item rectangles that locate it are still unchanged.
  DrawInsert(-1);
  const int dest = ItemFromPt(pt, FALSE);
  // Inserting before itself or before the next item would leave the order as it was.
  if (nSrcIndex < 0 || dest < 0 || dest == nSrcIndex || dest == nSrcIndex + 1) return;
  CString text;
  GetText(nSrcIndex, text);
  const DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString((UINT)nSrcIndex);
  // Deleting the source moves later items up one: from 1 to 4 inserts at 3, while from 4 to 1
  // inserts at 1.
  const int at = dest > nSrcIndex ? dest - 1 : dest;
  InsertString(at, text);
  SetItemData(at, data);
  SetCurSel(at);
}

BOOL CDragListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The message number is registered at run time, so it can't be a case label.
  if (message != quilex::controls::DragListMessage() || !lParam)
    return CListBox::OnChildNotify(message, wParam, lParam, pResult);
  auto* info = reinterpret_cast<DRAGLISTINFO*>(lParam);
  const CPoint pt(info->ptCursor.x, info->ptCursor.y);
  LRESULT r = 0;
  switch (info->uNotification) {
    case DL_BEGINDRAG: r = BeginDrag(pt); break;
    case DL_DRAGGING: r = (LRESULT)Dragging(pt); break;
    case DL_DROPPED: Dropped(GetCurSel(), pt); break;
    case DL_CANCELDRAG: CancelDrag(pt); break;
    default: return FALSE;
  }
  if (pResult) *pResult = r;
  return TRUE;
}
