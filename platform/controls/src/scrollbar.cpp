// The "ScrollBar" window class: a horizontal (SBS_HORZ) or vertical
// (SBS_VERT) bar filling its window, drawn and pressed like a window's own
// scroll bars (quilex::paint's scroll-bar code), telling its parent with
// WM_HSCROLL / WM_VSCROLL (lParam: the bar); or a size box (SBS_SIZEBOX,
// SBS_SIZEGRIP) that sizes its top-level window.
#include <platform/controls.h>

#include <algorithm>

namespace {

constexpr const char* kState = "#qx-ctl";

struct BarState {
  SCROLLINFO si{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  UINT disabled = ESB_ENABLE_BOTH;  // SBM_ENABLE_ARROWS
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has removed it, so a caller
// has to test for that.
BarState* StateOf(HWND h) { return static_cast<BarState*>(GetProp(h, kState)); }
bool Vertical(HWND h) { return (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0; }
bool SizeBox(HWND h) { return (GetWindowLong(h, GWL_STYLE) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// The window a size box sizes: its top-level window, when that can be sized now.
HWND SizedWindow(HWND h) {
  HWND top = GetAncestor(h, GA_ROOT);
  // A bar that is itself the top-level window gives null, and so does a top window that is
  // maximised or minimised. The callers then draw no grip and start no sizing.
  if (!top || top == h || IsZoomed(top) || IsIconic(top)) return nullptr;
  return (GetWindowLong(top, GWL_STYLE) & WS_THICKFRAME) ? top : nullptr;
}

// The size box's messages; false for those it leaves to the bar.
bool SizeBoxMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CREATE: {
      const LONG style = GetWindowLong(h, GWL_STYLE);
      // Without an alignment style the box keeps the rectangle it was created with. Otherwise it
      // shrinks to the system scroll-bar size in one corner: a 200-wide rectangle at x 0 with a
      // 16-pixel bar puts a bottom-right box at x 184. Returning false lets ScrollBarProc finish
      // WM_CREATE.
      if (!(style & (SBS_SIZEBOXTOPLEFTALIGN | SBS_SIZEBOXBOTTOMRIGHTALIGN))) return false;
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      const int w = GetSystemMetrics(SM_CXVSCROLL), ht = GetSystemMetrics(SM_CYHSCROLL);
      const bool br = (style & SBS_SIZEBOXBOTTOMRIGHTALIGN) != 0;
      SetWindowPos(h, nullptr, br ? cs->x + cs->cx - w : cs->x, br ? cs->y + cs->cy - ht : cs->y, w, ht,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return false;
    }
    // The corner code makes a press arrive as WM_NCLBUTTONDOWN, which is handled below together
    // with the client press.
    case WM_NCHITTEST: *result = SizedWindow(h) ? HTBOTTOMRIGHT : HTCLIENT; return true;
    case WM_SETCURSOR:
      if (!SizedWindow(h)) return false;
      SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
      *result = TRUE;
      return true;
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
      if (HWND top = SizedWindow(h)) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Non-client messages carry screen coordinates and client ones do not, so WM_LBUTTONDOWN
        // alone is converted before the point goes to the sizing command.
        if (msg == WM_LBUTTONDOWN) ClientToScreen(h, &at);
        SendMessage(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, MAKELPARAM(at.x, at.y));
      }
      *result = 0;
      return true;
    default: return false;
  }
}

// The page fits in the range, the position in min .. max - (page - 1).
void Clamp(SCROLLINFO& si) {
  if (si.nMax < si.nMin) si.nMax = si.nMin;
  // Counted in 64 bits because a range such as INT_MIN to INT_MAX overflows int.
  const long long range = (long long)si.nMax - si.nMin + 1;
  if ((long long)si.nPage > range) si.nPage = (UINT)range;
  // The last position at which the page still ends at nMax: 0 to 99 with a page of 10 gives 90. A
  // page of 0 counts like a page of 1 and gives 99.
  const int top = si.nMax - std::max<int>((int)si.nPage - 1, 0);
  si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, top));
  si.nTrackPos = std::clamp(si.nTrackPos, si.nMin, std::max(si.nMin, top));
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // WM_NCCREATE comes before WM_CREATE, so the state is in place for the rest of the window's
    // life until WM_NCDESTROY frees it.
    SetProp(h, kState, (HANDLE) new BarState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  BarState* st = StateOf(h);
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  // A size box looks at each message first. Those it returns false for, such as painting, go on to
  // the switch below.
  if (LRESULT r = 0; SizeBox(h) && SizeBoxMessage(h, msg, wParam, lParam, &r)) return r;
  switch (msg) {
    case WM_NCDESTROY:
      // The property goes before the delete, so that a later StateOf finds null and not a freed
      // object.
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT rc;
        GetClientRect(h, &rc);
        if (SizeBox(h)) {
          FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
          if (SizedWindow(h)) DrawFrameControl(dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        } else {
          // A disabled window is drawn with both arrows disabled but st->disabled stays as it is,
          // so enabling the window again brings back the earlier arrow state.
          const UINT disabled = IsWindowEnabled(h) ? st->disabled : ESB_DISABLE_BOTH;
          quilex::paint::DrawScrollBarIn(dc, rc, Vertical(h), st->si, disabled);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ENABLE: Redraw(h); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
      RECT r;
      GetClientRect(h, &r);
      POINT tl{0, 0};
      ClientToScreen(h, &tl);
      OffsetRect(&r, tl.x, tl.y);
      POINT at{GET_X_LPARAM(lParam) + tl.x, GET_Y_LPARAM(lParam) + tl.y};
      const bool vert = Vertical(h);
      const UINT note = vert ? WM_VSCROLL : WM_HSCROLL;
      quilex::paint::TrackScrollBarPress(
          h, r, vert, at,
          [h](SCROLLINFO* si, UINT* disabled) {
            // The state is looked up again in each callback. The parent's handler may destroy the
            // bar while the button is held, and a captured st would then dangle.
            if (BarState* s = StateOf(h)) *si = s->si, *disabled = s->disabled;
          },
          [h, note](int code, int pos) {
            // The message has 16 bits for the position, so 70000 reaches the parent as 4464. The
            // full value is kept in nTrackPos, where SIF_TRACKPOS reads it. nPos is not touched
            // here: moving the thumb for good is left to the parent.
            if (BarState* s = StateOf(h); s && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)) {
              s->si.nTrackPos = pos;
              Clamp(s->si);
            }
            HWND parent = GetParent(h);
            if (parent) SendMessage(parent, note, MAKEWPARAM(code, (WORD)pos), (LPARAM)(uintptr_t)HwndToValue(h));
          });
      return 0;
    }
    case SBM_SETSCROLLINFO: {
      const SCROLLINFO* in = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!in) return st->si.nPos;
      if (in->fMask & SIF_RANGE) st->si.nMin = in->nMin, st->si.nMax = in->nMax;
      if (in->fMask & SIF_PAGE) st->si.nPage = in->nPage;
      if (in->fMask & SIF_POS) st->si.nPos = in->nPos;
      // Clamping waits until the new fields are all in, so a position sent together with a new
      // range is judged against that range and not the old one.
      Clamp(st->si);
      if (wParam) Redraw(h);
      return st->si.nPos;
    }
    case SBM_GETSCROLLINFO: {
      SCROLLINFO* out = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!out) return FALSE;
      if (out->fMask & SIF_RANGE) out->nMin = st->si.nMin, out->nMax = st->si.nMax;
      if (out->fMask & SIF_PAGE) out->nPage = st->si.nPage;
      if (out->fMask & SIF_POS) out->nPos = st->si.nPos;
      if (out->fMask & SIF_TRACKPOS) out->nTrackPos = st->si.nTrackPos;
      return TRUE;
    }
    case SBM_SETPOS: {
      const int old = st->si.nPos;
      st->si.nPos = (int)wParam;
      Clamp(st->si);
      // Compared after clamping: a request past the end redraws nothing when the bar already
      // stands there.
      if (lParam && st->si.nPos != old) Redraw(h);
      return old;
    }
    case SBM_GETPOS: return st->si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // The answer is the position from before the change, which the new range may have moved.
      const int old = st->si.nPos;
      st->si.nMin = (int)wParam;
      st->si.nMax = (int)lParam;
      Clamp(st->si);
      if (msg == SBM_SETRANGEREDRAW) Redraw(h);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = st->si.nMin;
      if (lParam) *reinterpret_cast<int*>(lParam) = st->si.nMax;
      return 0;
    case SBM_ENABLE_ARROWS: {
      const UINT flags = (UINT)wParam & ESB_DISABLE_BOTH;
      if (flags == st->disabled) return FALSE;
      st->disabled = flags;
      Redraw(h);
      return TRUE;
    }
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ScrollBarWindowProc() {
  // CWnd's scroll members reach a shared CScrollBar through its window.
  quilex::user::SetScrollBarCtrlWindow([](CScrollBar* b) -> HWND { return b->m_hWnd; });
  return ScrollBarProc;
}
}  // namespace quilex::controls

// ---- wrapper ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
int CScrollBar::GetScrollPos() const { return (int)::SendMessage(m_hWnd, SBM_GETPOS, 0, 0); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
  return (int)::SendMessage(m_hWnd, SBM_SETPOS, (WPARAM)nPos, bRedraw);
}
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
  ::SendMessage(m_hWnd, SBM_GETRANGE, (WPARAM)lpMinPos, (LPARAM)lpMaxPos);
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SendMessage(m_hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, (WPARAM)nMinPos, (LPARAM)nMaxPos);
}
void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE); }
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) {
  return (BOOL)::SendMessage(m_hWnd, SBM_ENABLE_ARROWS, nArrowFlags, 0);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  ::SendMessage(m_hWnd, SBM_SETSCROLLINFO, bRedraw, (LPARAM)lpScrollInfo);
  // The message answers with the position, which may be 0, so TRUE is returned instead of a value
  // that could look like failure.
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
  if (!lpScrollInfo) return FALSE;
  // Replaces the caller's mask; fields outside nMask keep the values they had.
  lpScrollInfo->fMask = nMask;
  return (BOOL)::SendMessage(m_hWnd, SBM_GETSCROLLINFO, 0, (LPARAM)lpScrollInfo);
}
int CScrollBar::GetScrollLimit() {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE};
  GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
  // The same last position that Clamp works out: 0 to 99 with a page of 10 gives 90.
  return si.nMax - std::max<int>((int)si.nPage - 1, 0);
}
