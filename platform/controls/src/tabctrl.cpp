// The "SysTabControl32" window class: a row (or, with TCS_MULTILINE, rows)
// of tabs above a raised panel; CTabCtrl.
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

// Passed to Control as a template argument, which must be a named object with static storage: a
// string literal cannot stand there.
constexpr char kState[] = "#qx-tab";
constexpr int kPadX = 6;    // text to tab edge
constexpr int kRowTop = 2;  // the selected tab's top; others start 2 lower
constexpr int kBody = 4;    // panel frame to the display area

// One tab as the caller described it. The text is held as a copy, and an image of -1 means no
// picture, so NaturalWidth reserves no room for one. The param and state values are only kept and
// handed back; neither changes how the tab is laid out or painted.
struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// All the data of one tab window. The message handlers change tabs, cur, font or images and then
// run Layout, which derives rects, rowHeight and rows; painting, hit testing and the rectangle
// messages read only those results. A change that skips Layout would leave rects out of step with
// tabs, and rects is indexed by tab number.
struct TabState {
  std::vector<Tab> tabs;
  // Index of the selected tab, -1 for none. It is a position, so inserting or deleting a tab in
  // front of it must shift it.
  int cur = -1;
  // Follows cur wherever a selection is made; reported by TCM_GETCURFOCUS.
  int focus = -1;
  // The font and the image list are borrowed handles: they are stored and used here but not
  // destroyed.
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // layout (computed by Layout)
  std::vector<RECT> rects;  // unselected rectangles
  // Height of one row, the same for all rows; rows stays at least 1 even without tabs, so the
  // panel always starts below one strip.
  int rowHeight = 0;
  int rows = 1;
};

// The taller of the text and the icon, plus 6. With a 13 pixel font and 16 pixel icons a row is 16
// + 6 = 22 high; without an image list it is 19.
int RowHeight(TabState* st) {
  int h = FontHeight(st->font);
  int cx = 0, cy = 0;
  if (st->images && ImageList_GetIconSize(st->images, &cx, &cy)) h = std::max(h, cy);
  return h + 6;
}

// Width before any stretching. Text 40 wide gives 40 + 12 = 52, and a 16 pixel icon adds 16 + 3
// for 71. The floor of 22 keeps a tab with an empty label wide enough to see and click.
int NaturalWidth(TabState* st, const Tab& t) {
  int w = TextWidth(st->font, t.text) + 2 * kPadX;
  int cx = 0, cy = 0;
  if (t.image >= 0 && st->images && ImageList_GetIconSize(st->images, &cx, &cy)) w += cx + 3;
  return std::max(w, 2 * kPadX + 10);
}

// Places the tabs: rows from the left edge, the row of the selected tab
// nearest the panel; with several rows every row is stretched to the width.
void Layout(HWND h, TabState* st) {
  // Works in three steps: break the tabs into rows by natural width, rotate the rows so that the
  // selected one comes last, then turn each row into rectangles. It only computes; callers
  // invalidate the window themselves when the result must show.
  RECT rc;
  GetClientRect(h, &rc);
  // Leaves 2 pixels free at each side, room for the selected tab to grow into. The floor of 1
  // covers a window with no width yet.
  const int width = std::max(1, (int)(rc.right - rc.left) - 4);
  st->rowHeight = RowHeight(st);
  // Sized to the tabs first, so that rects has one entry per tab whatever the rows turn out to be.
  st->rects.assign(st->tabs.size(), RECT{});
  // Starting with one empty row keeps rows.size() above zero, which the modulo below and PanelTop
  // rely on.
  std::vector<std::vector<int>> rows(1);
  const bool multi = (StyleOf(h) & TCS_MULTILINE) != 0;
  int x = 0;
  std::vector<int> widths(st->tabs.size());
  for (size_t i = 0; i < st->tabs.size(); ++i) {
    widths[i] = NaturalWidth(st, st->tabs[i]);
    // With tabs 60 wide and a width of 150, the third would reach 180 and opens a new row. The x >
    // 0 test lets a tab wider than the window sit alone in its row instead of leaving an empty row
    // before it.
    if (multi && x > 0 && x + widths[i] > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back((int)i);
    x += widths[i];
  }
  st->rows = (int)rows.size();
  // the selected tab's row goes last (next to the panel)
  int selRow = 0;
  // With no selection nothing matches and selRow stays 0.
  for (size_t r = 0; r < rows.size(); ++r)
    if (std::find(rows[r].begin(), rows[r].end(), st->cur) != rows[r].end()) selRow = (int)r;
  std::vector<std::vector<int>> order;
  // A rotation, so the rows keep their cyclic order. With three rows and the selection in row 0
  // the order from the top is 1, 2, 0; with the selection in row 1 it is 2, 0, 1.
  for (size_t k = 1; k <= rows.size(); ++k) order.push_back(rows[(selRow + k) % rows.size()]);
  for (size_t r = 0; r < order.size(); ++r) {
    const auto& row = order[r];
    int total = 0;
    for (int i : row) total += widths[(size_t)i];
    const bool stretch = rows.size() > 1 && !(StyleOf(h) & TCS_RAGGEDRIGHT);
    int extra = stretch ? std::max(0, width - total) : 0;
    int xx = 2;
    for (size_t k = 0; k < row.size(); ++k) {
      // Shares the spare width out in whole pixels, the remainder going to the first tabs: 10
      // spare pixels over three tabs are 4, 3 and 3, so the row ends exactly at the full width.
      int add = row.empty() ? 0 : extra / (int)row.size() + ((int)k < extra % (int)row.size() ? 1 : 0);
      int w = widths[(size_t)row[k]] + add;
      // With rows 22 high the first row runs from 4 to 24 and the second from 26 to 46. The bottom
      // of the last row equals PanelTop, so the tabs stand on the panel.
      int top = kRowTop + (int)r * st->rowHeight + 2;
      st->rects[(size_t)row[k]] = RECT{xx, top, xx + w, kRowTop + (int)(r + 1) * st->rowHeight};
      xx += w;
    }
  }
}

// Depends on the last Layout. One row of 22 puts the panel at 24.
int PanelTop(TabState* st) { return kRowTop + st->rows * st->rowHeight; }

// The rectangle a tab is drawn and hit with. The selected one is 2 larger at the left, right and
// top and 1 at the bottom, so it overlaps its neighbours and the panel edge; the others come back
// unchanged. The index must be valid, as it is not checked here.
RECT SelectedRect(TabState* st, int i) {
  RECT r = st->rects[(size_t)i];
  if (i == st->cur) {
    r.left -= 2;
    r.right += 2;
    r.top -= 2;
    r.bottom += 1;
  }
  return r;
}

// Tests the selected tab first because its enlarged rectangle covers a strip of its neighbours,
// and a click there belongs to the tab the user sees on top. PtInRect leaves out the right and
// bottom edges, so two adjoining tabs cannot both claim a point. Returns -1 for a miss.
int HitItem(TabState* st, POINT p) {
  if (st->cur >= 0 && st->cur < (int)st->rects.size()) {
    RECT r = SelectedRect(st, st->cur);
    if (PtInRect(&r, p)) return st->cur;
  }
  for (size_t i = 0; i < st->rects.size(); ++i)
    if (PtInRect(&st->rects[i], p)) return (int)i;
  return -1;
}

// A change of selection by the user: TCN_SELCHANGING may refuse it.
void UserSelect(HWND h, TabState* st, int i) {
  // Picking the tab that is already selected ends here, so the parent gets no notification for it.
  // Callers may pass an index out of range.
  if (i < 0 || i >= (int)st->tabs.size() || i == st->cur) return;
  // A nonzero answer keeps the old selection, and nothing has been changed by then.
  if (SendSimpleNotify(h, TCN_SELCHANGING)) return;
  st->cur = st->focus = i;
  Layout(h, st);
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so a handler that asks for TCM_GETCURSEL or an item rectangle already gets the new
  // state.
  SendSimpleNotify(h, TCN_SELCHANGE);
}

// Paints from back to front: face, panel, unselected tabs, selected tab. The order matters because
// the selected tab is filled over the panel's top edge and over its neighbours, which makes it
// look joined to the panel.
void Paint(HWND h, TabState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
  RECT body{rc.left, PanelTop(st), rc.right, rc.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(st->font));
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(h);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
  // Draws one tab and selects the former pen back before it ends, so the three pens are free to be
  // deleted after the last call.
  auto drawTab = [&](int i) {
    RECT r = SelectedRect(st, i);
    RECT fill = r;
    if (i == st->cur) fill.bottom += 1;  // over the panel's top edge
    FillRect(dc, &fill, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, light);
    // The outline goes up the left side, across a corner cut by 2 pixels, and along the top.
    // LineTo does not draw its end point, so each line starts where the one before stopped.
    MoveToEx(dc, r.left, r.bottom - (i == st->cur ? 0 : 1), nullptr);
    LineTo(dc, r.left, r.top + 2);
    LineTo(dc, r.left + 2, r.top);
    LineTo(dc, r.right - 2, r.top);
    SelectObject(dc, dark);
    MoveToEx(dc, r.right - 2, r.top + 1, nullptr);
    LineTo(dc, r.right - 1, r.top + 2);
    LineTo(dc, r.right - 1, r.bottom);
    SelectObject(dc, shadow);
    MoveToEx(dc, r.right - 2, r.top + 2, nullptr);
    LineTo(dc, r.right - 2, r.bottom);
    SelectObject(dc, old);
    RECT tr = r;
    tr.left += kPadX;
    tr.right -= kPadX;
    int cx = 0, cy = 0;
    const Tab& t = st->tabs[(size_t)i];
    if (t.image >= 0 && st->images && ImageList_GetIconSize(st->images, &cx, &cy)) {
      // Centred vertically: a 16 pixel icon in a tab 20 high is drawn 2 below its top. The text
      // then gets the space to the right of the icon.
      ImageList_Draw(st->images, t.image, dc, tr.left, tr.top + (tr.bottom - tr.top - cy) / 2, ILD_TRANSPARENT);
      tr.left += cx + 3;
    }
    // Lifts the label of the selected tab by one pixel, in keeping with its raised shape.
    if (i == st->cur) OffsetRect(&tr, 0, -1);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, t.text.c_str(), (int)t.text.size(), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (i == st->cur && GetFocus() == h) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      f.bottom += 1;
      DrawFocusRect(dc, &f);
    }
  };
  for (int i = 0; i < (int)st->tabs.size(); ++i)
    if (i != st->cur) drawTab(i);
  // Drawn after the others; the test also covers a window without a selection.
  if (st->cur >= 0 && st->cur < (int)st->tabs.size()) drawTab(st->cur);
  // The font must leave the DC before the caller is done with it.
  SelectObject(dc, oldFont);
  DeleteObject(light);
  DeleteObject(shadow);
  DeleteObject(dark);
}

// Fills only the fields named in the mask and leaves the rest of the caller's structure alone. For
// the state only the bits in dwStateMask are reported.
BOOL GetTab(TabState* st, int i, TCITEM* item) {
  if (!item || i < 0 || i >= (int)st->tabs.size()) return FALSE;
  const Tab& t = st->tabs[(size_t)i];
  if (item->mask & TCIF_TEXT) CopyText(t.text, item->pszText, item->cchTextMax);
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  if (item->mask & TCIF_PARAM) item->lParam = t.param;
  if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
  return TRUE;
}

// Shared by insert and set: fields outside the mask keep their value, which for a new tab is the
// default. A null text pointer counts as empty text.
void SetTab(Tab& t, const TCITEM* item) {
  if (item->mask & TCIF_TEXT) t.text = item->pszText ? item->pszText : "";
  if (item->mask & TCIF_IMAGE) t.image = item->iImage;
  if (item->mask & TCIF_PARAM) t.param = item->lParam;
  // Bits outside dwStateMask survive. With state 1, mask 2 and new state 2 the result is 3.
  if (item->mask & TCIF_STATE) t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
}

void Relayout(HWND h, TabState* st) {
  Layout(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // No handles are deleted here, since the font and the image list still belong to whoever set
  // them.
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_CREATE, WM_SIZE
LRESULT OnCreate(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The client width decides where rows break and how far they are stretched, so a new size needs
  // a new layout and not just a repaint.
  Relayout(h, st);
  return 0;
}

LRESULT OnSetFont(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  // Text widths and row height follow the font, so the layout is redone even when the sender asks
  // for no redraw.
  Layout(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Makes a dialog leave the arrow keys to this window, where OnKeyDown changes tabs with them,
  // instead of moving the focus to another control.
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE
LRESULT OnSetFocus(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The focus rectangle and the grey text depend on these states.
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign: 0xFFFF becomes -1 and not 65535.
  POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  int i = HitItem(st, p);
  // Comes before UserSelect and does not depend on it, so a click on the tab already selected
  // still gives the window the focus.
  if (i >= 0 && !(StyleOf(h) & TCS_FOCUSNEVER)) SetFocus(h);
  if (i >= 0) UserSelect(h, st, i);
  return 0;
}

LRESULT OnRButtonUp(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sent for a release anywhere in the window, on a tab or not.
  SendSimpleNotify(h, NM_RCLICK);
  return 0;
}

LRESULT OnKeyDown(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  NMTCKEYDOWN kd{};
  kd.wVKey = (WORD)wParam;
  kd.flags = (UINT)lParam;
  // The parent hears of the key before the selection moves, and also when there are no tabs. The
  // count is read only afterwards, in case the handler changed the tabs.
  SendNotify(h, &kd.hdr, TCN_KEYDOWN);
  int n = (int)st->tabs.size();
  if (n == 0) return 0;
  switch (wParam) {
    case VK_LEFT:
    // Clamped and without wrapping round: at either end the result equals cur and UserSelect does
    // nothing. With no selection, cur being -1, both directions arrive at tab 0.
    case VK_UP: UserSelect(h, st, std::max(0, st->cur - 1)); break;
    case VK_RIGHT:
    case VK_DOWN: UserSelect(h, st, std::min(n - 1, st->cur + 1)); break;
    case VK_HOME: UserSelect(h, st, 0); break;
    case VK_END: UserSelect(h, st, n - 1); break;
    default: break;
  }
  return 0;
}

LRESULT OnTcmGetItemCount(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->tabs.size();
}

LRESULT OnTcmInsertItem(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const TCITEM*>(lParam);
  if (!item) return -1;
  // An index past the end appends and a negative one inserts at the front, so the insertion itself
  // cannot go out of range.
  int at = std::clamp((int)wParam, 0, (int)st->tabs.size());
  Tab t;
  SetTab(t, item);
  st->tabs.insert(st->tabs.begin() + at, t);
  // Keeps the selection on the same tab: with tab 1 selected, inserting at 1 moves cur to 2. A cur
  // of -1 is below any position and is not shifted.
  if (st->cur >= at) ++st->cur;
  if (st->focus >= at) ++st->focus;
  // The first tab is selected by itself, and so is tab 0 when an insertion finds no selection, for
  // instance after the selected tab was deleted. No notification is sent.
  if (st->cur < 0) st->cur = st->focus = 0;
  Relayout(h, st);
  return at;
}

LRESULT OnTcmDeleteItem(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = (int)wParam;
  if (i < 0 || i >= (int)st->tabs.size()) return FALSE;
  st->tabs.erase(st->tabs.begin() + i);
  // Deleting the selected tab leaves nothing selected; no neighbour takes over. Otherwise cur
  // follows its tab: from 2 to 1 when tab 0 goes.
  if (st->cur == i) st->cur = -1;
  else if (st->cur > i) --st->cur;
  // Uses cur after its own correction, so this must come second.
  if (st->focus == i) st->focus = st->cur;
  else if (st->focus > i) --st->focus;
  Relayout(h, st);
  return TRUE;
}

LRESULT OnTcmDeleteAllItems(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->tabs.clear();
  st->cur = st->focus = -1;
  Relayout(h, st);
  return TRUE;
}

LRESULT OnTcmGetItem(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GetTab(st, (int)wParam, reinterpret_cast<TCITEM*>(lParam));
}

LRESULT OnTcmSetItem(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = (int)wParam;
  auto* item = reinterpret_cast<const TCITEM*>(lParam);
  if (!item || i < 0 || i >= (int)st->tabs.size()) return FALSE;
  // New text or a new image can change the width of the tab and so move all that follow it.
  SetTab(st->tabs[(size_t)i], item);
  Relayout(h, st);
  return TRUE;
}

LRESULT OnTcmGetCurSel(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->cur; }

LRESULT OnTcmSetCurSel(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The program's way to select: unlike UserSelect it sends no notification and cannot be refused.
  // Returns the previous index, or -1 for a bad index or when nothing was selected before.
  int i = (int)wParam, old = st->cur;
  if (i < 0 || i >= (int)st->tabs.size()) return -1;
  st->cur = st->focus = i;
  if (i != old) Relayout(h, st);
  return old;
}

LRESULT OnTcmGetCurFocus(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->focus; }

LRESULT OnTcmSetCurFocus(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Goes the user's way, so TCN_SELCHANGING and TCN_SELCHANGE are sent and the parent may refuse.
  UserSelect(h, st, (int)wParam);
  return 0;
}

LRESULT OnTcmGetRowCount(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->rows; }

LRESULT OnTcmGetItemRect(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = (int)wParam;
  auto* r = reinterpret_cast<RECT*>(lParam);
  // The answer is the plain layout rectangle, without the enlargement of the selected tab.
  if (!r || i < 0 || i >= (int)st->rects.size()) return FALSE;
  *r = st->rects[(size_t)i];
  return TRUE;
}

LRESULT OnTcmHitTest(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ht = reinterpret_cast<TCHITTESTINFO*>(lParam);
  if (!ht) return -1;
  // Uses the same test as a mouse click, so both agree on the enlarged selected tab.
  int i = HitItem(st, ht->pt);
  ht->flags = i >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
  return i;
}

LRESULT OnTcmAdjustRect(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return 0;
  // With one row of 22 the panel starts at 24 and this is 28. A window of (0, 0, 200, 100) then
  // has the display area (4, 28, 196, 96), and the other direction adds the same amounts back.
  const int top = PanelTop(st) + kBody;
  if (wParam) {  // display rectangle -> window rectangle
    r->left -= kBody;
    r->right += kBody;
    r->top -= top;
    r->bottom += kBody;
  } else {
    r->left += kBody;
    r->right -= kBody;
    r->top += top;
    r->bottom -= kBody;
  }
  return 0;
}

LRESULT OnTcmGetImageList(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return (LRESULT)st->images; }

LRESULT OnTcmSetImageList(HWND h, TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HIMAGELIST old = st->images;
  st->images = reinterpret_cast<HIMAGELIST>(lParam);
  // Icons count in both the width and the height of tabs, so gaining or losing the list moves
  // everything.
  Relayout(h, st);
  return (LRESULT)old;
}

// Ties each message to its handler at compile time. Some handlers serve several messages, so a
// change to OnCreate also affects WM_SIZE, and one to OnSetFocus affects WM_KILLFOCUS and
// WM_ENABLE.
constexpr auto kTabProcRoutes = Control<TabState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnCreate},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<TabState>},
    {WM_ERASEBKGND, NoEraseHandler<TabState>},
    {WM_PAINT, PaintHandler<TabState>},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnSetFocus},
    {WM_ENABLE, OnSetFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_RBUTTONUP, OnRButtonUp},
    {WM_KEYDOWN, OnKeyDown},
    {TCM_GETITEMCOUNT, OnTcmGetItemCount},
    {TCM_INSERTITEM, OnTcmInsertItem},
    {TCM_DELETEITEM, OnTcmDeleteItem},
    {TCM_DELETEALLITEMS, OnTcmDeleteAllItems},
    {TCM_GETITEM, OnTcmGetItem},
    {TCM_SETITEM, OnTcmSetItem},
    {TCM_GETCURSEL, OnTcmGetCurSel},
    {TCM_SETCURSEL, OnTcmSetCurSel},
    {TCM_GETCURFOCUS, OnTcmGetCurFocus},
    {TCM_SETCURFOCUS, OnTcmSetCurFocus},
    {TCM_GETROWCOUNT, OnTcmGetRowCount},
    {TCM_GETITEMRECT, OnTcmGetItemRect},
    {TCM_HITTEST, OnTcmHitTest},
    {TCM_ADJUSTRECT, OnTcmAdjustRect},
    {TCM_GETIMAGELIST, OnTcmGetImageList},
    {TCM_SETIMAGELIST, OnTcmSetImageList},
});

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<TabState, kState>::Run(kTabProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
// The only way to the window procedure from outside, as TabProc itself lies in the unnamed
// namespace.
WNDPROC TabControlWindowProc() { return TabProc; }
}  // namespace quilex::controls

// ---- CTabCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The class must be registered before a window can be created from its name.
  quilex::controls::RegisterClasses();
  return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
CImageList* CTabCtrl::GetImageList() const {
  return CImageList::FromHandle((HIMAGELIST)::SendMessage(m_hWnd, TCM_GETIMAGELIST, 0, 0));
}
CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
  // Returns the list that was set before. A null argument takes the images away.
  return CImageList::FromHandle((HIMAGELIST)::SendMessage(m_hWnd, TCM_SETIMAGELIST, 0,
                                                          (LPARAM)(pImageList ? pImageList->m_hImageList : nullptr)));
}
int CTabCtrl::GetItemCount() const { return (int)::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* p) const {
  return (BOOL)::SendMessage(m_hWnd, TCM_GETITEM, nItem, (LPARAM)p);
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* p) { return (BOOL)::SendMessage(m_hWnd, TCM_SETITEM, nItem, (LPARAM)p); }
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT r) const {
  return (BOOL)::SendMessage(m_hWnd, TCM_GETITEMRECT, nItem, (LPARAM)r);
}
int CTabCtrl::GetCurSel() const { return (int)::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0); }
int CTabCtrl::SetCurSel(int nItem) { return (int)::SendMessage(m_hWnd, TCM_SETCURSEL, nItem, 0); }
int CTabCtrl::GetCurFocus() const { return (int)::SendMessage(m_hWnd, TCM_GETCURFOCUS, 0, 0); }
void CTabCtrl::SetCurFocus(int nItem) { ::SendMessage(m_hWnd, TCM_SETCURFOCUS, nItem, 0); }
LONG CTabCtrl::InsertItem(int nItem, TCITEM* p) {
  return (LONG)::SendMessage(m_hWnd, TCM_INSERTITEM, nItem, (LPARAM)p);
}
// The const_cast is there because TCITEM serves for reading and writing; an insertion only reads
// the text and stores its own copy. Returns the new index, or -1 on failure.
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  TCITEM t{};
  t.mask = TCIF_TEXT;
  t.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(nItem, &t);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  TCITEM t{};
  // Without TCIF_IMAGE in the mask the image number would be ignored and the tab would keep -1.
  t.mask = TCIF_TEXT | TCIF_IMAGE;
  t.pszText = const_cast<LPSTR>(lpszItem);
  t.iImage = nImage;
  return InsertItem(nItem, &t);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return (BOOL)::SendMessage(m_hWnd, TCM_DELETEITEM, nItem, 0); }
BOOL CTabCtrl::DeleteAllItems() { return (BOOL)::SendMessage(m_hWnd, TCM_DELETEALLITEMS, 0, 0); }
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) {
  ::SendMessage(m_hWnd, TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect);
}
int CTabCtrl::HitTest(TCHITTESTINFO* p) const { return (int)::SendMessage(m_hWnd, TCM_HITTEST, 0, (LPARAM)p); }
int CTabCtrl::GetRowCount() const { return (int)::SendMessage(m_hWnd, TCM_GETROWCOUNT, 0, 0); }
