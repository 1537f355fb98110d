// The rich edit control's options (EM_SETOPTIONS), the width its lines wrap
// at (EM_SETTARGETDEVICE), the size it asks of its parent (EN_REQUESTRESIZE)
// and scrolling by lines and pages (EM_SCROLL).
#include <platform/richedit.h>

#include "control.h"
#include "richstate.h"

#include <algorithm>
#include <climits>

namespace quilex::controls::rich {

namespace {
// The options that are the window's own edit styles.
constexpr DWORD kStyleOptions = ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY | ECO_WANTRETURN;
constexpr DWORD kStateOptions = ECO_AUTOWORDSELECTION | ECO_SAVESEL | ECO_SELECTIONBAR | ECO_VERTICAL;

DWORD Options(HWND h, RichState* st) { return ((DWORD)GetWindowLong(h, GWL_STYLE) & kStyleOptions) | st->options; }
}  // namespace

int WrapWidth(HWND h, RichState* st) {
  if (Unwrapped(st)) return INT_MAX / 4;  // one line per paragraph
  if (st->targetWidth > 1) return std::max(1, (int)((long long)st->targetWidth * 96 / 1440));
  const RECT r = TextRect(h);
  return std::max(1, (int)(r.right - r.left));
}

void RequestResize(HWND h, RichState* st) {
  if (!(st->eventMask & ENM_REQUESTRESIZE) || st->resizing) return;
  st->resizing = true;  // a parent that resizes the control in its answer asks nothing again
  const size_t total = TotalLines(h, st);
  int height = TextRect(h).top;
  for (size_t l = 0; l < total; ++l) height += LineHeightAt(st, l);
  REQRESIZE rr{};
  GetClientRect(h, &rr.rc);
  rr.rc.bottom = rr.rc.top + height;
  SendNotify(h, &rr.nmhdr, EN_REQUESTRESIZE);
  st->resizing = false;
}

LRESULT OnEmSetOptions(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD old = Options(h, st), given = (DWORD)lParam & (kStyleOptions | kStateOptions);
  DWORD now;
  switch (wParam) {
    case ECOOP_SET: now = given; break;
    case ECOOP_OR: now = old | given; break;
    case ECOOP_AND: now = old & given; break;
    case ECOOP_XOR: now = old ^ given; break;
    default: return (LRESULT)old;  // an unknown operation changes nothing
  }
  st->options = now & kStateOptions;
  const LONG style = GetWindowLong(h, GWL_STYLE);
  const LONG next = (style & ~(LONG)kStyleOptions) | (LONG)(now & kStyleOptions);
  if (next != style) {
    SetWindowLong(h, GWL_STYLE, next);
    InvalidateRect(h, nullptr, TRUE);
  }
  return (LRESULT)Options(h, st);
}

LRESULT OnEmGetOptions(HWND h, RichState* st, UINT, WPARAM, LPARAM) { return (LRESULT)Options(h, st); }

LRESULT OnEmSetTargetDevice(HWND h, RichState* st, UINT, WPARAM, LPARAM lParam) {
  const LONG width = std::max<LONG>(0, (LONG)lParam);
  if (width != st->targetWidth) {
    st->targetWidth = width;
    st->firstInvalid = 0;
    for (ParaL& p : st->layout) p.valid = false;
    Redraw(h, st);
  }
  return TRUE;
}

LRESULT OnEmRequestResize(HWND h, RichState* st, UINT, WPARAM, LPARAM) {
  RequestResize(h, st);
  return 0;
}

// A line or a page up or down: MAKELRESULT(lines moved, TRUE); FALSE for another code.
LRESULT OnEmScroll(HWND h, RichState* st, UINT, WPARAM wParam, LPARAM) {
  EnsureLayout(h, st);
  const long page = VisibleLines(h, st), top = (long)st->topLine;
  long to;
  switch (wParam) {
    case SB_LINEUP: to = top - 1; break;
    case SB_LINEDOWN: to = top + 1; break;
    case SB_PAGEUP: to = top - page; break;
    case SB_PAGEDOWN: to = top + page; break;
    default: return FALSE;
  }
  ScrollTo(h, st, to);
  const long moved = (long)st->topLine - top;
  return MAKELRESULT((WORD)(short)moved, TRUE);
}

}  // namespace quilex::controls::rich
