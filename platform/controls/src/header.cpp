// The "SysHeader32" window class: a row of raised column titles whose
// dividers the mouse drags to change the widths; CHeaderCtrl.
#include <platform/commctrl.h>

#include "common_util.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace quilex::controls::common;

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::NoEraseHandler;
using quilex::controls::PaintHandler;

// Passed as a template argument to Control<>, which the route table and HeaderProc must both
// instantiate with this same name.
constexpr char kState[] = "#qx-header";
constexpr int kPadX = 6;  // text to item edge
// The range is half open: for an edge at x = 100, mouse positions 96 to 103 grab the divider.
constexpr int kGrip = 4;  // the divider answers this far either side of an item's right edge

// One column. The defaults are what HDM_INSERTITEM leaves in place for fields its mask does not
// name, so an item inserted without HDI_WIDTH is 50 pixels wide.
struct Item {
  std::string text;
  int width = 50;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = -1;
};

// What the left button is doing. Pressing and Tracking begin in OnLButtonDown, which takes the
// mouse capture and sets `active`; both go back to None through EndMode. A second press is ignored
// until then.
enum class Mode { None, Pressing, Tracking };

// The state of one header window. Item positions are not stored: painting and hit testing add up
// the widths from the left, so a changed width moves the items after it without further
// bookkeeping. `active` is an index into `items` and means something only while `mode` is not
// None.
struct HeaderState {
  std::vector<Item> items;
  HFONT font = nullptr;
  Mode mode = Mode::None;
  int active = -1;      // the item pressed or whose divider is dragged
  bool inside = false;  // the pressed item is under the mouse (drawn sunken)
  int grabOffset = 0;   // mouse x minus the divider's x when the drag began
  int startWidth = 0;   // the width before the drag
  int trackWidth = 0;   // the width the drag proposes
};

int Height(HeaderState* st) { return FontHeight(st->font) + 8; }

// The item's rectangle in client coordinates, its left edge being the sum of the widths before it.
// `i` must be a valid index; callers check it or take it from HitTest or `active`.
RECT ItemRect(HWND h, HeaderState* st, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  int x = 0;
  for (int k = 0; k < i; ++k) x += st->items[(size_t)k].width;
  return RECT{x, 0, x + st->items[(size_t)i].width, rc.bottom};
}

// Returns the item at `p` and says in `flags` what was hit, or -1 when the point is outside the
// client area or on the blank rest of the row. Outside, the flags can combine, such as HHT_ABOVE
// with HHT_TOLEFT.
int HitTest(HWND h, HeaderState* st, POINT p, UINT* flags) {
  RECT rc;
  GetClientRect(h, &rc);
  *flags = 0;
  if (p.y < 0) *flags |= HHT_ABOVE;
  if (p.y >= rc.bottom) *flags |= HHT_BELOW;
  if (p.x < 0) *flags |= HHT_TOLEFT;
  if (p.x >= rc.right) *flags |= HHT_TORIGHT;
  if (*flags) return -1;
  // a divider first: the last one in reach, so a column shrunk to nothing can be reopened
  int x = 0, divider = -1;
  // The loop does not stop at the first match. With widths 50, 0 and 30 the edges lie at 50, 50
  // and 80; a point at x = 48 matches item 0, then item 1, and item 1 wins. Its width is 0, so the
  // answer is HHT_ONDIVOPEN.
  for (size_t i = 0; i < st->items.size(); ++i) {
    x += st->items[i].width;
    if (p.x >= x - kGrip && p.x < x + kGrip) divider = (int)i;
  }
  if (divider >= 0) {
    *flags = st->items[(size_t)divider].width == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
    return divider;
  }
  x = 0;
  // Reached only when no divider is within kGrip, so the pixels next to an item's edges never
  // count as HHT_ONHEADER.
  for (size_t i = 0; i < st->items.size(); ++i) {
    const int w = st->items[i].width;
    if (p.x >= x && p.x < x + w) {
      *flags = HHT_ONHEADER;
      return (int)i;
    }
    x += w;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// Sends an HDN_ code with the header's own structure around the NMHDR. The result is the parent's
// answer, which callers read as a refusal or a request to stop where the code allows one.
LRESULT Notify(HWND h, UINT code, int item, HDITEM* hdi = nullptr, int button = 0) {
  NMHEADER nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = hdi;
  return SendNotify(h, &nm.hdr, code);
}

// Fills only the fields the caller's mask asks for; the others keep what the caller had in them.
void CopyOut(const Item& it, HDITEM* hdi) {
  if (hdi->mask & HDI_WIDTH) hdi->cxy = it.width;
  if (hdi->mask & HDI_TEXT) CopyText(it.text, hdi->pszText, hdi->cchTextMax);
  if (hdi->mask & HDI_FORMAT) hdi->fmt = it.fmt;
  if (hdi->mask & HDI_LPARAM) hdi->lParam = it.param;
  if (hdi->mask & HDI_IMAGE) hdi->iImage = it.image;
}

// The counterpart of CopyOut: fields outside the mask stay as they are. A negative width becomes 0
// and a null text becomes an empty string, so stored widths are never negative.
void CopyIn(Item& it, const HDITEM* hdi) {
  if (hdi->mask & HDI_WIDTH) it.width = std::max(0, hdi->cxy);
  if (hdi->mask & HDI_TEXT) it.text = hdi->pszText ? hdi->pszText : "";
  if (hdi->mask & HDI_FORMAT) it.fmt = hdi->fmt;
  if (hdi->mask & HDI_LPARAM) it.param = hdi->lParam;
  if (hdi->mask & HDI_IMAGE) it.image = hdi->iImage;
}

// A change of an item, which the parent may refuse (HDN_ITEMCHANGING answers nonzero).
BOOL ChangeItem(HWND h, HeaderState* st, int i, const HDITEM* hdi) {
  if (!hdi || i < 0 || i >= (int)st->items.size()) return FALSE;
  // The parent is handed a copy, so fields it overwrites there do not reach the item: CopyIn below
  // still reads the caller's structure.
  HDITEM copy = *hdi;
  if (Notify(h, HDN_ITEMCHANGING, i, &copy)) return FALSE;
  CopyIn(st->items[(size_t)i], hdi);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, HDN_ITEMCHANGED, i, &copy);
  return TRUE;
}

// Changes only the width, by way of ChangeItem, so the parent can refuse it. An unchanged width
// succeeds without any notification, which keeps a drag that ends where it began silent here. `i`
// must be valid, as it is used before ChangeItem checks it.
BOOL SetWidth(HWND h, HeaderState* st, int i, int width) {
  HDITEM hdi{};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = width;
  if (st->items[(size_t)i].width == width) return TRUE;
  return ChangeItem(h, st, i, &hdi);
}

// Draws the whole row from the current state, background included, as WM_ERASEBKGND goes to
// NoEraseHandler.
void Paint(HWND h, HeaderState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ oldFont = SelectObject(dc, FontOr(st->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  int x = 0;
  for (size_t i = 0; i < st->items.size(); ++i) {
    const Item& it = st->items[i];
    RECT r{x, 0, x + it.width, rc.bottom};
    x += it.width;
    // An item of no width draws nothing, not even an edge; its divider can still be found by
    // HitTest.
    if (it.width <= 0) continue;
    const bool sunken = st->mode == Mode::Pressing && st->active == (int)i && st->inside;
    if (sunken) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
      RECT e = r;
      DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    RECT tr{r.left + kPadX, r.top + 1, r.right - kPadX, r.bottom - 1};
    // The text moves down and right by one pixel with the sunken frame, so the title seems to be
    // pushed in.
    if (sunken) OffsetRect(&tr, 1, 1);
    UINT align = DT_LEFT;
    if ((it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
    else if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
    // With kPadX taken off both sides, an item 12 pixels wide or less has no room for text.
    if (tr.right > tr.left)
      DrawText(dc, it.text.c_str(), (int)it.text.size(), &tr,
               align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (x < rc.right) {  // the blank rest of the row
    RECT r{x, 0, rc.right, rc.bottom};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  // the divider being dragged, where a drag that only shows the line would leave it
  if (st->mode == Mode::Tracking && !(StyleOf(h) & HDS_FULLDRAG)) {
    RECT a = ItemRect(h, st, st->active);
    RECT line{a.left + st->trackWidth - 1, 0, a.left + st->trackWidth + 1, rc.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  SelectObject(dc, oldFont);
}

// Returns to idle from a press or a drag. The mode is cleared before ReleaseCapture because that
// call sends WM_CAPTURECHANGED at once, and OnCaptureChanged would otherwise end the same drag
// again.
void EndMode(HWND h, HeaderState* st) {
  st->mode = Mode::None;
  st->active = -1;
  st->inside = false;
  InvalidateRect(h, nullptr, TRUE);
  // When the capture has already gone to another window, it must not be taken from that one.
  if (GetCapture() == h) ReleaseCapture();
}

// Ends a divider drag; `keep`: the width it proposes is taken (else the one before it).
void FinishTrack(HWND h, HeaderState* st, bool keep) {
  // Item and width are read first, since EndMode resets `active`.
  const int i = st->active;
  const int width = keep ? st->trackWidth : st->startWidth;
  st->mode = Mode::None;  // a capture loss while notifying must not end it twice
  HDITEM hdi{};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = width;
  Notify(h, HDN_ENDTRACK, i, &hdi);
  // The index is checked again because the parent may have deleted items while handling
  // HDN_ENDTRACK. On a cancelled HDS_FULLDRAG drag this puts the old width back; without that
  // style the item never changed, so SetWidth does nothing.
  if (i >= 0 && i < (int)st->items.size()) SetWidth(h, st, i, width);
  EndMode(h, st);
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(h, msg, wParam, lParam);
}

// The handle is stored as given, and no code here deletes it. The low word of lParam says whether
// to redraw now.
LRESULT OnSetFont(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// WM_SIZE, WM_ENABLE
LRESULT OnSize(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// WM_SETCURSOR carries no coordinates, so the mouse position is asked for and converted to client
// coordinates. During a drag the sizing cursor stays even when the mouse has left the divider.
LRESULT OnSetcursor(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(h, &p);
  UINT flags = 0;
  HitTest(h, st, p, &flags);
  if (st->mode == Mode::Tracking || (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign of the coordinates, which can be negative.
  POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  UINT flags = 0;
  const int i = HitTest(h, st, p, &flags);
  if (i < 0 || st->mode != Mode::None) return 0;
  if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (msg == WM_LBUTTONDBLCLK) {
      Notify(h, HDN_DIVIDERDBLCLICK, i);
      return 0;
    }
    // The parent is asked before any state changes or the capture is taken, so a refusal needs
    // nothing undone.
    HDITEM hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = st->items[(size_t)i].width;
    if (Notify(h, HDN_BEGINTRACK, i, &hdi)) return 0;  // the parent forbids the drag
    const RECT r = ItemRect(h, st, i);
    st->mode = Mode::Tracking;
    st->active = i;
    // Keeps the divider from jumping to the mouse. With an item from 50 to 100 pressed at x = 98,
    // the offset is -2; moving to x = 120 gives a width of 120 + 2 - 50 = 72, the 22 pixels the
    // mouse moved added to 50.
    st->grabOffset = p.x - r.right;
    // Both start equal, so a release without any movement proposes the old width.
    st->startWidth = st->trackWidth = st->items[(size_t)i].width;
    SetCapture(h);
    return 0;
  }
  if (msg == WM_LBUTTONDBLCLK) {
    Notify(h, HDN_ITEMDBLCLICK, i);
    return 0;
  }
  // Without HDS_BUTTONS a press on an item starts no mode, so no HDN_ITEMCLICK follows on release.
  if (StyleOf(h) & HDS_BUTTONS) {
    st->mode = Mode::Pressing;
    st->active = i;
    st->inside = true;
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT OnMouseMove(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (st->mode == Mode::Pressing) {
    UINT flags = 0;
    // The mouse must be on the pressed item itself. Within reach of a divider counts as outside,
    // so letting go there does not click.
    const bool inside = HitTest(h, st, p, &flags) == st->active && (flags & HHT_ONHEADER);
    if (inside != st->inside) {
      st->inside = inside;
      InvalidateRect(h, nullptr, TRUE);
    }
  } else if (st->mode == Mode::Tracking) {
    const RECT r = ItemRect(h, st, st->active);
    // Dragging past the item's left edge stops at a width of 0.
    const int width = std::max(0, (int)(p.x - st->grabOffset - r.left));
    HDITEM hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = width;
    // Stored before the parent is told, because FinishTrack takes its width from here if the
    // parent ends the drag.
    st->trackWidth = width;
    if (Notify(h, HDN_TRACK, st->active, &hdi)) {  // the parent ends the drag here
      FinishTrack(h, st, true);
      return 0;
    }
    // With HDS_FULLDRAG each move changes the item, with its HDN_ITEMCHANGING and HDN_ITEMCHANGED;
    // otherwise only the line drawn by Paint moves and the width is set at the end.
    if (StyleOf(h) & HDS_FULLDRAG) SetWidth(h, st, st->active, width);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT OnLButtonUp(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->mode == Mode::Tracking) {
    FinishTrack(h, st, true);
  } else if (st->mode == Mode::Pressing) {
    // Copied before EndMode clears them. The click is sent last, so the parent's handler finds the
    // header idle and the capture released.
    const int i = st->active;
    const bool inside = st->inside;
    EndMode(h, st);
    if (inside) Notify(h, HDN_ITEMCLICK, i);
  }
  return 0;
}

// Escape cancels: a drag returns to its starting width, and a press ends without a click.
LRESULT OnKeyDown(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_ESCAPE && st->mode == Mode::Tracking) FinishTrack(h, st, false);
  else if (wParam == VK_ESCAPE && st->mode == Mode::Pressing) EndMode(h, st);
  return 0;
}

LRESULT OnCaptureChanged(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // the capture went elsewhere: a drag ends where it began
  if (st->mode == Mode::Tracking) FinishTrack(h, st, false);
  else if (st->mode == Mode::Pressing) EndMode(h, st);
  return 0;
}

LRESULT OnHdmGetItemCount(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->items.size();
}

LRESULT OnHdmInsertItem(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* hdi = reinterpret_cast<const HDITEM*>(lParam);
  if (!hdi) return -1;
  // A position outside the row is moved to its nearest end: with three items, 10 becomes 3 and
  // appends, and -1 becomes 0 and inserts in front.
  const int at = std::clamp((int)wParam, 0, (int)st->items.size());
  Item it;
  CopyIn(it, hdi);
  st->items.insert(st->items.begin() + at, it);
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

LRESULT OnHdmDeleteItem(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= (int)st->items.size()) return FALSE;
  // `active` is an index, so after the erase it could name another item or lie past the end. Any
  // press or drag is dropped first, whichever item is deleted, and no HDN_ENDTRACK is sent for it.
  if (st->mode != Mode::None) EndMode(h, st);
  st->items.erase(st->items.begin() + i);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnHdmGetItem(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* hdi = reinterpret_cast<HDITEM*>(lParam);
  const int i = (int)wParam;
  if (!hdi || i < 0 || i >= (int)st->items.size()) return FALSE;
  CopyOut(st->items[(size_t)i], hdi);
  return TRUE;
}

LRESULT OnHdmSetItem(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ChangeItem(h, st, (int)wParam, reinterpret_cast<const HDITEM*>(lParam));
}

// Works out where the header belongs at the top of the caller's rectangle and shrinks that
// rectangle to what is left below. The window itself is not moved; the caller applies `pwpos`. For
// a top of 0 and a height of 24, `pwpos` gets y = 0 and cy = 24, and the rectangle's top becomes
// 24. With HDS_HIDDEN the height is 0 and the rectangle stays whole.
LRESULT OnHdmLayout(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* lay = reinterpret_cast<HDLAYOUT*>(lParam);
  if (!lay || !lay->prc || !lay->pwpos) return FALSE;
  const int height = (StyleOf(h) & HDS_HIDDEN) ? 0 : Height(st);
  RECT* r = lay->prc;
  *lay->pwpos = WINDOWPOS{h, nullptr, r->left, r->top, r->right - r->left, height, SWP_NOZORDER};
  // Must come after `pwpos` is filled, which uses the old top.
  r->top += height;
  return TRUE;
}

// The flags are written even when no item is hit, so a result of -1 can still be told apart as
// above, beside or on the blank part.
LRESULT OnHdmHitTest(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ht = reinterpret_cast<HDHITTESTINFO*>(lParam);
  if (!ht) return -1;
  ht->iItem = HitTest(h, st, ht->pt, &ht->flags);
  return ht->iItem;
}

LRESULT OnHdmGetItemRect(HWND h, HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  const int i = (int)wParam;
  if (!r || i < 0 || i >= (int)st->items.size()) return FALSE;
  *r = ItemRect(h, st, i);
  return TRUE;
}

// Maps each message to its handler. Both button-down messages share OnLButtonDown, which tells
// them apart by `msg`. A new handler needs the same signature and an entry here to be reached.
constexpr auto kHeaderProcRoutes = Control<HeaderState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<HeaderState>},
    {WM_ERASEBKGND, NoEraseHandler<HeaderState>},
    {WM_SIZE, OnSize},
    {WM_ENABLE, OnSize},
    {WM_PAINT, PaintHandler<HeaderState>},
    {WM_SETCURSOR, OnSetcursor},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {HDM_GETITEMCOUNT, OnHdmGetItemCount},
    {HDM_INSERTITEM, OnHdmInsertItem},
    {HDM_DELETEITEM, OnHdmDeleteItem},
    {HDM_GETITEM, OnHdmGetItem},
    {HDM_SETITEM, OnHdmSetItem},
    {HDM_LAYOUT, OnHdmLayout},
    {HDM_HITTEST, OnHdmHitTest},
    {HDM_GETITEMRECT, OnHdmGetItemRect},
});

LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<HeaderState, kState>::Run(kHeaderProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC HeaderWindowProc() { return HeaderProc; }
}  // namespace quilex::controls

// ---- CHeaderCtrl -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window class has to be registered before a window of it can be created.
  quilex::controls::RegisterClasses();
  return CWnd::Create(WC_HEADER, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
// This and the methods below only send the matching HDM_ message, so calls through the class and
// messages sent directly meet the same checks and notifications. They need a created window.
int CHeaderCtrl::GetItemCount() const { return (int)::SendMessage(m_hWnd, HDM_GETITEMCOUNT, 0, 0); }
int CHeaderCtrl::InsertItem(int nPos, HDITEM* p) { return (int)::SendMessage(m_hWnd, HDM_INSERTITEM, nPos, (LPARAM)p); }
BOOL CHeaderCtrl::DeleteItem(int nPos) { return (BOOL)::SendMessage(m_hWnd, HDM_DELETEITEM, nPos, 0); }
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* p) const {
  return (BOOL)::SendMessage(m_hWnd, HDM_GETITEM, nPos, (LPARAM)p);
}
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* p) { return (BOOL)::SendMessage(m_hWnd, HDM_SETITEM, nPos, (LPARAM)p); }
BOOL CHeaderCtrl::Layout(HDLAYOUT* p) { return (BOOL)::SendMessage(m_hWnd, HDM_LAYOUT, 0, (LPARAM)p); }
int CHeaderCtrl::HitTest(HDHITTESTINFO* p) const { return (int)::SendMessage(m_hWnd, HDM_HITTEST, 0, (LPARAM)p); }
BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT r) const {
  return (BOOL)::SendMessage(m_hWnd, HDM_GETITEMRECT, nIndex, (LPARAM)r);
}
