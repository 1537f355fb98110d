// The progress bar ("msctls_progress32"): a range, a position and a step,
// drawn as blocks (or smooth with PBS_SMOOTH), left to right or, with
// PBS_VERTICAL, bottom to top.  See platform/controls/RULES.md.
#include <platform/smallctrls.h>

#include <algorithm>

namespace {

// Implements the progress bar window and the CProgressCtrl wrapper that talks to it. Each window
// owns one ProgressState, stored as a window property from WM_NCCREATE until WM_NCDESTROY.
// Messages change that state and invalidate the window, and WM_PAINT later draws from it. The
// wrapper keeps no copy of range or position: its calls are sent as messages to Proc, so Create
// has to come first.
constexpr const char* kState = "#qx-progress";

struct ProgressState {
  int lo = 0, hi = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

ProgressState* StateOf(HWND h) { return static_cast<ProgressState*>(GetProp(h, kState)); }

// Clamps with min and max because the range may run backwards (lo above hi), and std::clamp needs
// ordered bounds. An unchanged position returns early and causes no repaint.
void SetPos(HWND h, ProgressState* st, int pos) {
  pos = std::clamp(pos, std::min(st->lo, st->hi), std::max(st->lo, st->hi));
  if (pos == st->pos) return;
  st->pos = pos;
  InvalidateRect(h, nullptr, TRUE);
}

// Returns the old range packed into two 16-bit words, low limit in the low word, even for 32-bit
// limits: an old hi of 100000 comes back as 34464. The position is pulled into the new range, so
// 80 becomes 50 when the range turns into 0 to 50.
LRESULT SetRange(HWND h, ProgressState* st, int lo, int hi) {
  const LRESULT old = MAKELONG((WORD)(short)st->lo, (WORD)(short)st->hi);
  st->lo = lo;
  st->hi = hi;
  st->pos = std::clamp(st->pos, std::min(lo, hi), std::max(lo, hi));
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

void Paint(HWND h, ProgressState* st, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  HBRUSH bk = st->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(st->bk);
  FillRect(dc, &cr, bk);
  // Only a brush created here is deleted; the system colour brush belongs to the system.
  if (st->bk != CLR_DEFAULT) DeleteObject(bk);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const bool vertical = (style & PBS_VERTICAL) != 0;
  RECT in{cr.left + 1, cr.top + 1, cr.right - 1, cr.bottom - 1};
  const int length = vertical ? in.bottom - in.top : in.right - in.left;
  const int span = st->hi - st->lo;
  // An empty range would divide by zero below, so only the background is drawn.
  if (length <= 0 || span == 0) return;
  // The product is widened to 64 bits before dividing. Position 30 in 0 to 100 over 198 pixels
  // gives 59. In a reversed range both differences are negative and cancel out: 100 to 0 at 75
  // gives 49.
  const int filled = (int)((long long)(st->pos - st->lo) * length / span);
  if (filled <= 0) return;
  HBRUSH bar = st->bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(st->bar);
  // Takes distances from the start of the bar; the vertical case measures them up from the bottom
  // edge.
  auto fill = [&](int from, int to) {
    RECT r = vertical ? RECT{in.left, in.bottom - to, in.right, in.bottom - from}
                      : RECT{in.left + from, in.top, in.left + to, in.bottom};
    FillRect(dc, &r, bar);
  };
  if (style & PBS_SMOOTH) {
    fill(0, filled);
  } else {
    // Blocks two thirds as long as the bar is thick, two pixels apart; the
    // last block is shown whole once the position reaches into it.
    const int thick = vertical ? in.right - in.left : in.bottom - in.top;
    // A thickness of 18 gives blocks of 12 at steps of 14. With 59 pixels filled, the last block
    // starts at 56 and runs to 68; min cuts a block only at the end of the bar.
    const int block = std::max(2, thick * 2 / 3);
    for (int x = 0; x < filled && x < length; x += block + 2) fill(x, std::min(length, x + block));
  }
  if (st->bar != CLR_DEFAULT) DeleteObject(bar);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new ProgressState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  ProgressState* st = StateOf(h);
  // Messages may arrive before WM_NCCREATE or after WM_NCDESTROY, when no state exists.
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The property goes before the state is freed, so a later message finds null and not a
      // dangling pointer.
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    // Claims the erase as done, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) Paint(h, st, dc);
      EndPaint(h, &ps);
      return 0;
    }
    // Both words are read as unsigned, so limits here lie in 0 to 65535; negative ones need
    // PBM_SETRANGE32.
    case PBM_SETRANGE: return SetRange(h, st, (int)(WORD)LOWORD(lParam), (int)(WORD)HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(h, st, (int)wParam, (int)lParam);
    case PBM_GETRANGE: {
      auto* r = reinterpret_cast<PBRANGE*>(lParam);
      if (r) *r = PBRANGE{st->lo, st->hi};
      return wParam ? st->lo : st->hi;
    }
    case PBM_SETPOS: {
      const int old = st->pos;
      SetPos(h, st, (int)wParam);
      return old;
    }
    case PBM_DELTAPOS: {
      const int old = st->pos;
      SetPos(h, st, st->pos + (int)wParam);
      return old;
    }
    case PBM_GETPOS: return st->pos;
    case PBM_SETSTEP: {
      const int old = st->step;
      st->step = (int)wParam;
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts over from the other end.
      const int old = st->pos;
      const int lo = std::min(st->lo, st->hi), hi = std::max(st->lo, st->hi);
      int next = st->pos + st->step;
      if (hi > lo) {
        // In 0 to 100 with step 10, position 95 gives 105 and wraps to 5, while landing exactly on
        // 100 stays there. With step -10, position 3 gives -7 and wraps to 93. The hi > lo test
        // keeps the modulus from being zero.
        if (next > hi) next = lo + (next - hi) % (hi - lo);
        if (next < lo) next = hi - (lo - next) % (hi - lo);
      }
      SetPos(h, st, next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = st->bar;
      // CLR_DEFAULT is a valid value here and brings back the system colour at the next paint.
      st->bar = (COLORREF)lParam;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = st->bk;
      st->bk = (COLORREF)lParam;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ProgressWindowProc() { return Proc; }
}  // namespace quilex::controls

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
void CProgressCtrl::SetRange(short lo, short hi) { ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(lo, hi)); }
void CProgressCtrl::SetRange32(int lo, int hi) { ::SendMessage(m_hWnd, PBM_SETRANGE32, (WPARAM)lo, (LPARAM)hi); }
void CProgressCtrl::GetRange(int& lo, int& hi) const {
  PBRANGE r{};
  ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, (LPARAM)&r);
  lo = r.iLow;
  hi = r.iHigh;
}
int CProgressCtrl::GetPos() const { return (int)::SendMessage(m_hWnd, PBM_GETPOS, 0, 0); }
// Returns the position before the change, as OffsetPos and StepIt do.
int CProgressCtrl::SetPos(int n) { return (int)::SendMessage(m_hWnd, PBM_SETPOS, (WPARAM)n, 0); }
int CProgressCtrl::OffsetPos(int n) { return (int)::SendMessage(m_hWnd, PBM_DELTAPOS, (WPARAM)n, 0); }
int CProgressCtrl::SetStep(int n) { return (int)::SendMessage(m_hWnd, PBM_SETSTEP, (WPARAM)n, 0); }
int CProgressCtrl::StepIt() { return (int)::SendMessage(m_hWnd, PBM_STEPIT, 0, 0); }
COLORREF CProgressCtrl::SetBarColor(COLORREF c) {
  return (COLORREF)::SendMessage(m_hWnd, PBM_SETBARCOLOR, 0, (LPARAM)c);
}
COLORREF CProgressCtrl::SetBkColor(COLORREF c) { return (COLORREF)::SendMessage(m_hWnd, PBM_SETBKCOLOR, 0, (LPARAM)c); }
