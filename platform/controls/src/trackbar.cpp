// The trackbar ("msctls_trackbar32"): a thumb that slides along a channel
// over a range, with tick marks, moved by the mouse and the keys; the parent
// hears WM_HSCROLL (WM_VSCROLL with TBS_VERT) with the TB_ codes and, when the
// mouse lets go, NM_RELEASEDCAPTURE.  See platform/controls/RULES.md.
#include <platform/smallctrls.h>

#include <algorithm>
#include <vector>

#include "control.h"

namespace {

// Named so that it can be a template argument of Control, which a string literal can't be.
constexpr char kState[] = "#qx-trackbar";
constexpr UINT_PTR kRepeatTimer = 0xFFF4;
// A press on the channel pages at once, again after 500 ms, and then every 100 ms while it lasts.
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;
constexpr int kThumbWidth = 11;  // across the channel's direction of travel
// At an end of the travel, half a thumb (5 pixels) and the channel's overhang of 3 both fit in
// this margin.
constexpr int kMargin = 8;       // from the ends of the client area to the channel's ends

// SetPos and SetRange keep pos between min and max, and other code goes through them to change it.
// A press sets either dragging or paging, and OnLButtonUp clears both.
struct TrackState {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  int freq = 1;
  std::vector<int> tics;  // TBM_SETTIC, sorted
  int selStart = 0, selEnd = 0;
  int thumbLength = 20;
  bool dragging = false;  // the thumb follows the mouse
  // Measured from the thumb's centre, so the thumb doesn't jump when it is taken off-centre.
  int dragOffset = 0;     // where in the thumb it was taken
  int paging = 0;         // +1/-1 while a press on the channel pages
  // Follows the mouse during the press, so the point where paging stops moves with it.
  POINT pagePoint{};      // where that press is
  bool focused = false;
};

using quilex::controls::Control;
using quilex::controls::NoEraseHandler;
using quilex::controls::PaintHandler;
using quilex::controls::StyleOf;
bool Vertical(HWND h) { return (StyleOf(h) & TBS_VERT) != 0; }

// Client rectangle turned so that the thumb always travels along x.
struct Frame {
  int length;  // along the travel
  int across;  // across it
};
// Lets the geometry below be written once, for a horizontal bar; Turn converts the results for a
// vertical one.
Frame FrameOf(HWND h) {
  RECT cr;
  GetClientRect(h, &cr);
  return Vertical(h) ? Frame{cr.bottom - cr.top, cr.right - cr.left} : Frame{cr.right - cr.left, cr.bottom - cr.top};
}

// Swaps x and y for a vertical bar: {8, 4, 19, 24} becomes {4, 8, 24, 19}. Applying it twice gives
// the first rectangle back.
RECT Turn(HWND h, RECT r) { return Vertical(h) ? RECT{r.top, r.left, r.bottom, r.right} : r; }

// The thumb's band across the travel: ticks below (or right), above, or both.
int ThumbTop(HWND h, const TrackState* st) {
  const Frame f = FrameOf(h);
  const DWORD style = StyleOf(h);
  // Tested first, so TBS_BOTH wins over TBS_TOP. In a band 40 across with a thumb of 20, the thumb
  // starts at 10 with TBS_BOTH, at 16 with TBS_TOP and at 4 otherwise; the limit of 0 serves bars
  // that are too narrow.
  if (style & TBS_BOTH) return std::max(0, (f.across - st->thumbLength) / 2);
  if (style & TBS_TOP) return std::max(0, f.across - st->thumbLength - 4);
  return 4;
}

int TravelFrom() { return kMargin; }
// At least one pixel past the start, so the travel has a length even in a tiny window.
int TravelTo(HWND h) { return std::max(kMargin + 1, FrameOf(h).length - kMargin); }

// In a client area 216 long the travel runs from 8 to 208, so with a range of 0 to 100 the value
// 25 lies at 8 + 25 * 200 / 100 = 58. The sum is done in 64 bits, since value times pixels can
// pass 32. An empty or inverted range puts everything at the start, and a value outside the range
// isn't clamped.
int PixelOf(HWND h, const TrackState* st, int value) {
  const long long span = (long long)st->max - st->min;
  if (span <= 0) return TravelFrom();
  return TravelFrom() + (int)(((long long)value - st->min) * (TravelTo(h) - TravelFrom()) / span);
}

// The inverse of PixelOf, rounded to the nearest value: with the same 200 pixels for 0 to 100,
// pixel 59 is 51 along and gives (51 * 100 + 100) / 200 = 26.
int ValueAt(HWND h, const TrackState* st, int pixel) {
  const long long span = (long long)st->max - st->min;
  const int len = TravelTo(h) - TravelFrom();
  if (span <= 0 || len <= 0) return st->min;
  // A mouse dragged past either end stays at that end's value.
  const long long off = std::clamp(pixel - TravelFrom(), 0, len);
  return (int)(st->min + (off * span + len / 2) / len);
}

// 4 pixels thick, centred on the thumb's band, and 3 pixels longer than the travel at each end.
RECT ChannelRect(HWND h, const TrackState* st) {
  const int mid = ThumbTop(h, st) + st->thumbLength / 2;
  return Turn(h, RECT{TravelFrom() - 3, mid - 2, TravelTo(h) + 3, mid + 2});
}

// Centred on the position's pixel: for x = 58 it covers 53 up to but not including 64, which is 5
// pixels on each side of the centre.
RECT ThumbRect(HWND h, const TrackState* st) {
  const int x = PixelOf(h, st, st->pos), top = ThumbTop(h, st);
  return Turn(h, RECT{x - kThumbWidth / 2, top, x - kThumbWidth / 2 + kThumbWidth, top + st->thumbLength});
}

// Every tick value: the ends, then the custom ticks or the automatic ones.
std::vector<int> TickValues(HWND h, const TrackState* st) {
  std::vector<int> v;
  const DWORD style = StyleOf(h);
  if (style & TBS_NOTICKS) return v;
  // The order matters to Paint, which draws the first and the last entry longer.
  v.push_back(st->min);
  if (style & TBS_AUTOTICKS) {
    // A range of 0 to 100 with a frequency of 30 gives 0, 30, 60, 90 and 100. The step of at least
    // 1 makes sure the loop ends.
    for (int t = st->min + std::max(1, st->freq); t < st->max; t += std::max(1, st->freq)) v.push_back(t);
  } else {
    // The range may have changed since a tick was set, so those outside it are passed over but
    // stay in tics. Ticks on the ends are left out as well, since the ends are added anyway.
    for (int t : st->tics)
      if (t > st->min && t < st->max) v.push_back(t);
  }
  // A range of a single value gets one tick, not two on the same spot.
  if (st->max != st->min) v.push_back(st->max);
  return v;
}

// The position goes along with the two thumb codes alone, cut to 16 bits; for the others it is 0
// and the parent has to ask for it. SBM_GETSCROLLINFO and TBM_GETPOS give all 32 bits.
void Notify(HWND h, int code, int pos) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (WORD)(short)pos : 0),
                (LPARAM)(uintptr_t)HwndToValue(h));
}

// Returns whether the position changed, and redraws only then. It doesn't notify the parent, so a
// position set by the program raises no scroll message.
bool SetPos(HWND h, TrackState* st, int pos) {
  // std::clamp needs its lower bound not above the upper one; the max sees to that when the range
  // is inverted, and the position is then min.
  pos = std::clamp(pos, st->min, std::max(st->min, st->max));
  if (pos == st->pos) return false;
  st->pos = pos;
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

void SetRange(HWND h, TrackState* st, int lo, int hi, bool redraw) {
  st->min = lo;
  st->max = hi;
  // A range that shrinks past the position pulls the position along, without telling the parent.
  st->pos = std::clamp(st->pos, st->min, std::max(st->min, st->max));
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

// A step by a key or a page press: the position moves, then the parent hears the code.
void Move(HWND h, TrackState* st, int code) {
  int to = st->pos;
  switch (code) {
    // These sums may pass the range, because SetPos clamps: from 95 a page of 20 ends at 100, not
    // 115.
    case TB_LINEUP: to -= st->line; break;
    case TB_LINEDOWN: to += st->line; break;
    case TB_PAGEUP: to -= st->page; break;
    case TB_PAGEDOWN: to += st->page; break;
    case TB_TOP: to = st->min; break;
    case TB_BOTTOM: to = st->max; break;
    default: break;
  }
  SetPos(h, st, to);
  // The parent hears the code even when the position was already at its limit. By then the
  // position is set, so a handler that asks for it reads the new one.
  Notify(h, code, st->pos);
}

// Paging toward the pressed point stops when the thumb reaches it.
void PageStep(HWND h, TrackState* st) {
  // With a travel of 8 to 208 for 0 to 100, pages of 20 and a press at pixel 100, the thumb goes
  // from 8 to 48, 88 and 128, and then stops because it has passed the point. The last step may
  // overshoot; the direction was fixed at the press, so the thumb doesn't turn back.
  const int along = Vertical(h) ? st->pagePoint.y : st->pagePoint.x;
  const int at = PixelOf(h, st, st->pos);
  if ((st->paging < 0 && along >= at) || (st->paging > 0 && along <= at)) return;
  Move(h, st, st->paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

// Sent as WM_NOTIFY with the control's id, after the scroll messages that end the gesture.
void ReleasedCapture(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  NMHDR nm{};
  nm.hwndFrom = h;
  nm.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  nm.code = (UINT)NM_RELEASEDCAPTURE;
  SendMessage(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

// The thumb: a raised block, pointed toward the ticks when they are on one
// side only (down or right by default, up or left with TBS_TOP).
void DrawThumb(HWND h, const TrackState* st, HDC dc) {
  const DWORD style = StyleOf(h);
  RECT t = ThumbRect(h, st);
  // A thumb with ticks on both sides or with none has no side to point to, so it is a plain block.
  const bool pointed = !(style & (TBS_BOTH | TBS_NOTICKS));
  if (!pointed) {
    FillRect(dc, &t, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &t, st->dragging ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    return;
  }
  // In travel coordinates: x along, y across (down = toward the ticks below).
  if (Vertical(h)) t = RECT{t.top, t.left, t.bottom, t.right};
  const bool up = (style & TBS_TOP) != 0;
  // x1 is the last pixel inside the rectangle, not its exclusive right edge. A thumb from 53 to 64
  // gives x0 = 53, x1 = 63, xc = 58 and half = 5.
  const int x0 = t.left, x1 = t.right - 1, xc = (x0 + x1) / 2, half = (x1 - x0) / 2;
  // Maps travel coordinates to the client area: first the flip for a thumb that points up, then
  // the swap for a vertical bar. The shape and its edges can thus be written once, for a thumb
  // that points down.
  auto P = [&](int along, int across) {
    // Flip across the band for a thumb that points up (left).
    if (up) across = t.top + t.bottom - 1 - across;
    return Vertical(h) ? POINT{across, along} : POINT{along, across};
  };
  // The point is as high as half the width, which makes its sides run at 45 degrees. With a top of
  // 4 and a length of 20, tip is 23 and yb is 18.
  const int y0 = t.top, tip = t.bottom - 1, yb = tip - half;
  const POINT shape[] = {P(x0, y0), P(x1, y0), P(x1, yb), P(xc, tip), P(x0, yb)};
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  HGDIOBJ oldBrush = SelectObject(dc, face);
  // Polygon outlines with the selected pen, so a pen in the face colour keeps a foreign outline
  // off the shape; the edges are drawn on top of it.
  HPEN none = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DFACE));
  HGDIOBJ oldPen = SelectObject(dc, none);
  Polygon(dc, shape, 5);
  // LineTo leaves out the last pixel, which is why one edge below runs to yb + 1.
  auto line = [&](COLORREF c, POINT a, POINT b) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ o = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SelectObject(dc, o);
    DeleteObject(pen);
  };
  // Swapping light and dark while the thumb is dragged makes it look pressed in.
  const COLORREF light = GetSysColor(st->dragging ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT);
  const COLORREF dark = GetSysColor(st->dragging ? COLOR_3DHILIGHT : COLOR_3DDKSHADOW);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  // Light on the edges facing away from the point's far side, dark on the others.
  line(up ? dark : light, P(x0, y0), P(x1, y0));
  line(light, P(x0, y0), P(x0, yb));
  line(up ? dark : light, P(x0, yb), P(xc, tip));
  line(dark, P(x1, y0), P(x1, yb + 1));
  line(up ? light : dark, P(x1, yb), P(xc, tip));
  line(shadow, P(x1 - 1, y0 + 1), P(x1 - 1, yb));
  line(shadow, P(x1 - 1, yb), P(xc, tip - 1));
  // A pen must not be deleted while it is selected into a device context, so the old objects go
  // back first. The brush belongs to the system and isn't deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(none);
}

// Draws from back to front: background, channel, selection, ticks, thumb and focus rectangle. The
// parent is asked for the background as it would be for a static control, with the face colour if
// it gives no brush.
void Paint(HWND h, TrackState* st, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  HWND parent = GetParent(h);
  HBRUSH bg =
      parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)(uintptr_t)HwndToValue(h)) : nullptr;
  FillRect(dc, &cr, bg ? bg : GetSysColorBrush(COLOR_3DFACE));
  const DWORD style = StyleOf(h);
  RECT ch = ChannelRect(h, st);
  // BF_ADJUST shrinks ch to the inside of the edge, so the fills that follow don't paint over it.
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &ch, GetSysColorBrush((style & TBS_ENABLESELRANGE) ? COLOR_WINDOW : COLOR_3DFACE));
  // An empty or reversed selection isn't drawn, nor is one in a bar without TBS_ENABLESELRANGE.
  if ((style & TBS_ENABLESELRANGE) && st->selEnd > st->selStart) {
    const int a = PixelOf(h, st, st->selStart), b = PixelOf(h, st, st->selEnd);
    // ch is already in client coordinates, while a and b are along the travel. For a vertical bar
    // its left and right are passed as the cross values, so that Turn puts them back in their
    // places.
    RECT s = Turn(h, RECT{a, Vertical(h) ? ch.left : ch.top, b, Vertical(h) ? ch.right : ch.bottom});
    FillRect(dc, &s, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  // Ticks: 3 pixels beside the thumb's band, longer at the ends.
  HBRUSH tick = GetSysColorBrush(COLOR_BTNTEXT);
  const int top = ThumbTop(h, st), bottom = top + st->thumbLength;
  const std::vector<int> ticks = TickValues(h, st);
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int x = PixelOf(h, st, ticks[i]);
    // Relies on TickValues listing the lowest value first and the highest last.
    const int len = (i == 0 || i + 1 == ticks.size()) ? 4 : 3;
    // Ticks go below (right) unless TBS_TOP stands alone, and above with TBS_TOP or TBS_BOTH, so
    // TBS_BOTH draws both rows.
    if (!(style & TBS_TOP) || (style & TBS_BOTH)) {
      RECT t = Turn(h, RECT{x, bottom + 2, x + 1, bottom + 2 + len});
      FillRect(dc, &t, tick);
    }
    if (style & (TBS_TOP | TBS_BOTH)) {
      RECT t = Turn(h, RECT{x, top - 2 - len, x + 1, top - 2});
      FillRect(dc, &t, tick);
    }
  }
  if (!(style & TBS_NOTHUMB)) DrawThumb(h, st, dc);
  if (st->focused) {
    RECT f = cr;
    DrawFocusRect(dc, &f);
  }
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_SIZE, WM_ENABLE
LRESULT OnSize(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// In a dialog this brings the arrow keys to the bar, where they would otherwise move the focus to
// another control.
LRESULT OnGetDlgCode(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return DLGC_WANTARROWS; }

// WM_SETFOCUS, WM_KILLFOCUS
LRESULT OnSetFocus(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // One handler serves both focus messages, so the message itself tells which way the focus went.
  st->focused = msg == WM_SETFOCUS;
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnKeyDown(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int code;
  switch (wParam) {
    // Left and up lower the value, and right and down raise it, whichever way the bar lies.
    case VK_LEFT:
    case VK_UP: code = TB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: code = TB_LINEDOWN; break;
    case VK_PRIOR: code = TB_PAGEUP; break;
    case VK_NEXT: code = TB_PAGEDOWN; break;
    case VK_HOME: code = TB_TOP; break;
    case VK_END: code = TB_BOTTOM; break;
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
  Move(h, st, code);
  return 0;
}

LRESULT OnKeyUp(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    // Ends what Move began: held keys send a step for each repeat, and the release sends one
    // TB_ENDTRACK.
    case VK_END: Notify(h, TB_ENDTRACK, st->pos); return 0;
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != h) SetFocus(h);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT th = ThumbRect(h, st);
  // Keeps the moves and the release coming here when the mouse leaves the window during the press.
  SetCapture(h);
  // With TBS_NOTHUMB there is nothing to take hold of, so a press there pages like one on the
  // channel.
  if (PtInRect(&th, p) && !(StyleOf(h) & TBS_NOTHUMB)) {
    st->dragging = true;
    const int along = Vertical(h) ? p.y : p.x;
    // A press at 61 on a thumb centred at 58 gives 3. When the mouse then moves to 71, the thumb's
    // centre is reckoned at 68.
    st->dragOffset = along - PixelOf(h, st, st->pos);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  const int along = Vertical(h) ? p.y : p.x;
  // The side of the thumb's centre decides the direction for the whole press.
  st->paging = along < PixelOf(h, st, st->pos) ? -1 : 1;
  st->pagePoint = p;
  PageStep(h, st);
  // PageStep told the parent, which may have destroyed the window in its handler.
  if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
  return 0;
}

LRESULT OnMouseMove(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (st->dragging) {
    const int along = Vertical(h) ? p.y : p.x;
    SetPos(h, st, ValueAt(h, st, along - st->dragOffset));
    // Sent for each move during a drag, also when the value stayed the same.
    Notify(h, TB_THUMBTRACK, st->pos);
  } else if (st->paging) {
    st->pagePoint = p;
  }
  return 0;
}

LRESULT OnTimer(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == kRepeatTimer) {
    if (st->paging) {
      // When the thumb has reached the point this does nothing, but the timer keeps running, so
      // paging goes on if the mouse moves further along.
      PageStep(h, st);
      // Setting the same timer again replaces the longer first delay with the repeat delay.
      if (IsWindow(h)) SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
    } else {
      KillTimer(h, kRepeatTimer);
    }
    return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// WM_LBUTTONUP, WM_CAPTURECHANGED
LRESULT OnLButtonUp(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Ends a drag or a paging press once, however it ends. ReleaseCapture below brings
  // WM_CAPTURECHANGED back to this handler, and that second pass returns here because both flags
  // are already cleared.
  if (!st->dragging && !st->paging) return 0;
  const bool dragged = st->dragging;
  st->dragging = false;
  st->paging = 0;
  KillTimer(h, kRepeatTimer);
  // The final position comes before TB_ENDTRACK; a paging press has just the latter.
  if (dragged) Notify(h, TB_THUMBPOSITION, st->pos);
  Notify(h, TB_ENDTRACK, st->pos);
  InvalidateRect(h, nullptr, TRUE);
  // On WM_CAPTURECHANGED the capture has already gone elsewhere and must not be released.
  if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
  ReleasedCapture(h);
  return 0;
}

LRESULT OnTbmGetPos(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->pos; }

LRESULT OnTbmGetRangeMin(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->min; }

LRESULT OnTbmGetRangeMax(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->max; }

LRESULT OnTbmSetPos(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The bar redraws whenever the position changes, whatever wParam says.
  SetPos(h, st, (int)lParam);
  return 0;
}

LRESULT OnTbmSetRange(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each end is a signed 16-bit half of lParam, so -32768 to 32767. Larger ranges need
  // TBM_SETRANGEMIN and TBM_SETRANGEMAX, which take 32 bits.
  SetRange(h, st, (short)LOWORD(lParam), (short)HIWORD(lParam), wParam != 0);
  return 0;
}

LRESULT OnTbmSetRangeMin(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetRange(h, st, (int)lParam, st->max, wParam != 0);
  return 0;
}

LRESULT OnTbmSetRangeMax(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetRange(h, st, st->min, (int)lParam, wParam != 0);
  return 0;
}

LRESULT OnTbmSetTic(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int v = (int)lParam;
  // A tick is checked against the range of the moment, so the range should be set before the
  // ticks.
  if (v < st->min || v > st->max) return FALSE;
  // Inserting at the lower bound keeps tics sorted without duplicates. Setting a tick that is
  // already there still returns TRUE.
  auto at = std::lower_bound(st->tics.begin(), st->tics.end(), v);
  if (at == st->tics.end() || *at != v) st->tics.insert(at, v);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT OnTbmGetTic(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Counts custom ticks alone, from 0, without the ends or the automatic ones. A negative index
  // turns into a huge WPARAM and gets -1 as well.
  return wParam < st->tics.size() ? st->tics[wParam] : -1;
}

LRESULT OnTbmGetPTics(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Points into the vector itself, so it is good only until a tick is set or the ticks are
  // cleared.
  return st->tics.empty() ? 0 : (LRESULT)st->tics.data();
}

LRESULT OnTbmGetNumTics(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Counts the ticks as drawn, with the ends and the automatic ones, so it is no upper limit for
  // the index of TBM_GETTIC. With TBS_NOTICKS it is 0.
  return (LRESULT)TickValues(h, st).size();
}

LRESULT OnTbmGetTicPos(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The client position of custom tick i.
  if (wParam >= st->tics.size()) return -1;
  // Measured along the travel: an x for a horizontal bar, a y for a vertical one.
  const int along = PixelOf(h, st, st->tics[wParam]);
  return along;
}

LRESULT OnTbmClearTics(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The ticks at the ends and the automatic ones are worked out from the range and style, so they
  // stay.
  st->tics.clear();
  if (wParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmSetTicFreq(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Zero and negative frequencies become 1.
  st->freq = std::max(1, (int)wParam);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmSetSel(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // 16 bits each, like TBM_SETRANGE; the two messages below take 32. None of them checks against
  // the range.
  st->selStart = (short)LOWORD(lParam);
  st->selEnd = (short)HIWORD(lParam);
  if (wParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmSetSelStart(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->selStart = (int)lParam;
  if (wParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmSetSelEnd(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->selEnd = (int)lParam;
  if (wParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmGetSelStart(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->selStart; }

LRESULT OnTbmGetSelEnd(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->selEnd; }

LRESULT OnTbmClearSel(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->selStart = st->selEnd = 0;
  if (wParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnTbmSetPageSize(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int old = st->page;
  // Used from the next step on, with nothing to redraw; the old size goes back to the caller.
  st->page = (int)lParam;
  return old;
}

LRESULT OnTbmGetPageSize(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->page; }

LRESULT OnTbmSetLineSize(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int old = st->line;
  st->line = (int)lParam;
  return old;
}

LRESULT OnTbmGetLineSize(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->line; }

LRESULT OnTbmGetThumbRect(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // In client coordinates, already turned for a vertical bar.
  if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(h, st);
  return 0;
}

LRESULT OnTbmGetChannelRect(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect(h, st);
  return 0;
}

LRESULT OnTbmSetThumbLength(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without TBS_FIXEDLENGTH the request is ignored and the length stays as it was.
  if (StyleOf(h) & TBS_FIXEDLENGTH) {
    st->thumbLength = std::max(4, (int)wParam);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT OnTbmGetThumbLength(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->thumbLength; }

// SBM_GETSCROLLINFO: the range, page and position as a scroll bar tells
// them, so that the parent reads a dragged thumb's position in 32 bits
// (the message's position has 16).
LRESULT OnSbmGetScrollInfo(HWND h, TrackState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SCROLLINFO* out = reinterpret_cast<SCROLLINFO*>(lParam);
  if (!out) return FALSE;
  // Fills just the fields that fMask asks for and leaves the rest of the caller's structure alone.
  if (out->fMask & SIF_RANGE) out->nMin = st->min, out->nMax = st->max;
  // nPage is unsigned, so a negative page size becomes 0 instead of a huge number.
  if (out->fMask & SIF_PAGE) out->nPage = (UINT)std::max(0, st->page);
  if (out->fMask & SIF_POS) out->nPos = st->pos;
  // Dragging moves pos itself, so the tracking position and the position are the same.
  if (out->fMask & SIF_TRACKPOS) out->nTrackPos = st->pos;
  return TRUE;
}

// Some handlers serve two messages: OnSetFocus and OnLButtonUp look at msg to tell theirs apart,
// while OnSize and OnLButtonDown treat both alike.
constexpr auto kProcRoutes = Control<TrackState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_ERASEBKGND, NoEraseHandler<TrackState>},
    {WM_PAINT, PaintHandler<TrackState>},
    {WM_SIZE, OnSize},
    {WM_ENABLE, OnSize},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnSetFocus},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_TIMER, OnTimer},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnLButtonUp},
    {TBM_GETPOS, OnTbmGetPos},
    {TBM_GETRANGEMIN, OnTbmGetRangeMin},
    {TBM_GETRANGEMAX, OnTbmGetRangeMax},
    {TBM_SETPOS, OnTbmSetPos},
    {TBM_SETRANGE, OnTbmSetRange},
    {TBM_SETRANGEMIN, OnTbmSetRangeMin},
    {TBM_SETRANGEMAX, OnTbmSetRangeMax},
    {TBM_SETTIC, OnTbmSetTic},
    {TBM_GETTIC, OnTbmGetTic},
    {TBM_GETPTICS, OnTbmGetPTics},
    {TBM_GETNUMTICS, OnTbmGetNumTics},
    {TBM_GETTICPOS, OnTbmGetTicPos},
    {TBM_CLEARTICS, OnTbmClearTics},
    {TBM_SETTICFREQ, OnTbmSetTicFreq},
    {TBM_SETSEL, OnTbmSetSel},
    {TBM_SETSELSTART, OnTbmSetSelStart},
    {TBM_SETSELEND, OnTbmSetSelEnd},
    {TBM_GETSELSTART, OnTbmGetSelStart},
    {TBM_GETSELEND, OnTbmGetSelEnd},
    {TBM_CLEARSEL, OnTbmClearSel},
    {TBM_SETPAGESIZE, OnTbmSetPageSize},
    {TBM_GETPAGESIZE, OnTbmGetPageSize},
    {TBM_SETLINESIZE, OnTbmSetLineSize},
    {TBM_GETLINESIZE, OnTbmGetLineSize},
    {TBM_GETTHUMBRECT, OnTbmGetThumbRect},
    {TBM_GETCHANNELRECT, OnTbmGetChannelRect},
    {TBM_SETTHUMBLENGTH, OnTbmSetThumbLength},
    {TBM_GETTHUMBLENGTH, OnTbmGetThumbLength},
    {SBM_GETSCROLLINFO, OnSbmGetScrollInfo},
});

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<TrackState, kState>::Run(kProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC TrackbarWindowProc() { return Proc; }
}  // namespace quilex::controls

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The class must be registered before Create asks for it by name.
  quilex::controls::RegisterClasses();
  return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
int CSliderCtrl::GetLineSize() const { return (int)::SendMessage(m_hWnd, TBM_GETLINESIZE, 0, 0); }
int CSliderCtrl::SetLineSize(int n) { return (int)::SendMessage(m_hWnd, TBM_SETLINESIZE, 0, (LPARAM)n); }
int CSliderCtrl::GetPageSize() const { return (int)::SendMessage(m_hWnd, TBM_GETPAGESIZE, 0, 0); }
int CSliderCtrl::SetPageSize(int n) { return (int)::SendMessage(m_hWnd, TBM_SETPAGESIZE, 0, (LPARAM)n); }
int CSliderCtrl::GetRangeMax() const { return (int)::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0); }
int CSliderCtrl::GetRangeMin() const { return (int)::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0); }
// Two separate messages, one for each end.
void CSliderCtrl::GetRange(int& lo, int& hi) const {
  lo = GetRangeMin();
  hi = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int lo, BOOL r) { ::SendMessage(m_hWnd, TBM_SETRANGEMIN, (WPARAM)r, (LPARAM)lo); }
void CSliderCtrl::SetRangeMax(int hi, BOOL r) { ::SendMessage(m_hWnd, TBM_SETRANGEMAX, (WPARAM)r, (LPARAM)hi); }
// Between the two messages the range may be inverted: going from 0..100 to 200..300 passes through
// 200..100, where the position is set to 200. The redraw waits for the second message.
void CSliderCtrl::SetRange(int lo, int hi, BOOL r) {
  // Both ends through the 32-bit messages, so ranges past 32767 (0..10000 and beyond) keep their values.
  ::SendMessage(m_hWnd, TBM_SETRANGEMIN, FALSE, (LPARAM)lo);
  ::SendMessage(m_hWnd, TBM_SETRANGEMAX, (WPARAM)r, (LPARAM)hi);
}
void CSliderCtrl::GetSelection(int& lo, int& hi) const {
  lo = (int)::SendMessage(m_hWnd, TBM_GETSELSTART, 0, 0);
  hi = (int)::SendMessage(m_hWnd, TBM_GETSELEND, 0, 0);
}
// Only the second message redraws, so a half-set selection isn't painted on its account.
void CSliderCtrl::SetSelection(int lo, int hi) {
  ::SendMessage(m_hWnd, TBM_SETSELSTART, FALSE, (LPARAM)lo);
  ::SendMessage(m_hWnd, TBM_SETSELEND, TRUE, (LPARAM)hi);
}
void CSliderCtrl::GetChannelRect(LPRECT r) const { ::SendMessage(m_hWnd, TBM_GETCHANNELRECT, 0, (LPARAM)r); }
void CSliderCtrl::GetThumbRect(LPRECT r) const { ::SendMessage(m_hWnd, TBM_GETTHUMBRECT, 0, (LPARAM)r); }
// The way to read the position after a scroll message that carries none.
int CSliderCtrl::GetPos() const { return (int)::SendMessage(m_hWnd, TBM_GETPOS, 0, 0); }
void CSliderCtrl::SetPos(int n) { ::SendMessage(m_hWnd, TBM_SETPOS, TRUE, (LPARAM)n); }
UINT CSliderCtrl::GetNumTics() const { return (UINT)::SendMessage(m_hWnd, TBM_GETNUMTICS, 0, 0); }
// Returns -1 for an index without a custom tick.
int CSliderCtrl::GetTic(int i) const { return (int)::SendMessage(m_hWnd, TBM_GETTIC, (WPARAM)i, 0); }
// FALSE means that the value lies outside the range.
BOOL CSliderCtrl::SetTic(int n) { return (BOOL)::SendMessage(m_hWnd, TBM_SETTIC, 0, (LPARAM)n); }
void CSliderCtrl::SetTicFreq(int n) { ::SendMessage(m_hWnd, TBM_SETTICFREQ, (WPARAM)n, 0); }
void CSliderCtrl::ClearTics(BOOL r) { ::SendMessage(m_hWnd, TBM_CLEARTICS, (WPARAM)r, 0); }
void CSliderCtrl::ClearSel(BOOL r) { ::SendMessage(m_hWnd, TBM_CLEARSEL, (WPARAM)r, 0); }
