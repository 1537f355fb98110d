// The up-down control ("msctls_updown32"): two arrow buttons that step a
// position within a range, ask the parent first (UDN_DELTAPOS), tell it after
// (WM_VSCROLL/WM_HSCROLL with SB_THUMBPOSITION, SB_ENDSCROLL on release) and
// may show the position in a buddy window.  See platform/controls/RULES.md.
#include <platform/smallctrls.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "control.h"

namespace {

// These strings are window property names. The control's state hangs on its own window, while the
// two buddy properties sit on the buddy, so each window procedure can find what it needs from a
// bare handle.
constexpr const char* kState = "#qx-updown";
constexpr const char* kBuddyProp = "#qx-udbuddy";  // on the buddy: its up-down control
constexpr const char* kBuddyProc = "#qx-udbproc";  // on the buddy: its own procedure
constexpr UINT_PTR kRepeatTimer = 0xFFF3;
// Milliseconds: a held arrow steps at once on the press, again after 500, then about every 100.
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;

struct UpDownState {
  int lower = 100, upper = 0;  // the classic default: "up" lowers the position
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  // Pairs of seconds held and increment: 1 per step at first, 5 from the second second on, 20 from
  // the fifth.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;      // +1 up (or right), -1 down (or left), 0 none
  bool over = false;    // the cursor is over the pressed arrow
  DWORD pressTick = 0;  // when the press began (acceleration)
};

UpDownState* StateOf(HWND h) { return static_cast<UpDownState*>(GetProp(h, kState)); }
using quilex::controls::StyleOf;
bool Horizontal(HWND h) { return (StyleOf(h) & UDS_HORZ) != 0; }

// Hexadecimal gets a 0x prefix and no grouping; UDS_NOTHOUSANDS matters for decimal alone.
std::string Format(HWND h, const UpDownState* st, int v) {
  char buf[32];
  if (st->base == 16) {
    snprintf(buf, sizeof buf, "0x%X", (unsigned)v);
    return buf;
  }
  snprintf(buf, sizeof buf, "%d", v);
  std::string s = buf;
  if (StyleOf(h) & UDS_NOTHOUSANDS) return s;
  // a separator before every group of three digits from the right
  const size_t lead = s[0] == '-' ? 1 : 0, digits = s.size() - lead;
  std::string out(s, 0, lead);
  // A comma goes in where the count of digits still to come is a multiple of three. For -1234,
  // lead is 1 and digits is 4; at i = 1 three digits remain, giving -1,234. The check on i keeps a
  // comma from leading the number.
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out += ',';
    out += s[lead + i];
  }
  return out;
}

// The buddy's text as a number (separators and blanks allowed); false when
// it is not one.
bool Parse(const UpDownState* st, const std::string& text, int* out) {
  std::string t;
  // Commas and blanks are dropped wherever they stand, so the grouped text that Format writes
  // reads back as the same number.
  for (char c : text)
    if (c != ',' && c != ' ') t += c;
  if (t.empty()) return false;
  char* end = nullptr;
  // With base 16 strtol accepts an optional 0x, which lets it read Format's prefix.
  const long v = st->base == 16 ? std::strtol(t.c_str(), &end, 16) : std::strtol(t.c_str(), &end, 10);
  // Any leftover character rejects the whole text: "12a" is not taken as 12 in decimal.
  if (!end || *end) return false;
  *out = (int)v;
  return true;
}

void ShowInBuddy(HWND h, UpDownState* st) {
  // The buddy can be destroyed while its handle is still stored here, hence the IsWindow test.
  if (!st->buddy || !(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(st->buddy)) return;
  SetWindowText(st->buddy, Format(h, st, st->pos).c_str());
}

// With UDS_SETBUDDYINT the position is what the buddy shows.
bool ReadBuddy(HWND h, UpDownState* st) {
  if (!st->buddy || !(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(st->buddy)) return true;
  char buf[64] = {};
  GetWindowText(st->buddy, buf, sizeof buf);
  int v;
  if (!Parse(st, buf, &v)) return false;
  // Typed text may lie outside the range: 150 in a range of 0 to 100 becomes position 100. The
  // buddy's text is left as typed.
  st->pos = std::clamp(v, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
  return true;
}

void SetPos(HWND h, UpDownState* st, int pos) {
  // The range may run backwards, as it does by default (100 to 0), and std::clamp requires its low
  // bound not to exceed its high one, so the bounds are sorted first.
  st->pos = std::clamp(pos, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
  ShowInBuddy(h, st);
}

// Picks the step size from how long the press has lasted; pressTick must be set before the first
// Step of a press.
int Increment(const UpDownState* st) {
  if (st->accel.empty()) return 1;
  // Unsigned subtraction stays right when the tick count wraps past zero during a press.
  const DWORD secs = (GetTickCount() - st->pressTick) / 1000;
  int inc = (int)st->accel[0].nInc;
  // The last entry whose time has been reached wins, so the table is expected in ascending nSec
  // order. With the default table, 3 seconds held matches the first two entries and gives 5.
  for (const UDACCEL& a : st->accel)
    if (secs >= a.nSec) inc = (int)a.nInc;
  // A zero increment in the table still moves the position by one.
  return std::max(1, inc);
}

// One step toward `upper` (dir +1) or `lower` (dir -1).
void Step(HWND h, UpDownState* st, int dir) {
  // Picks up what the user typed in the buddy before stepping. If the text is not a number, the
  // step starts from the last known position.
  ReadBuddy(h, st);
  const int inc = Increment(st);
  // The direction is relative to the range, not to the number's sign. With lower 100 and upper 0,
  // the up arrow at 50 gives delta -1 and so 49; with lower 0 and upper 100 it gives 51.
  const int delta = (st->upper >= st->lower ? 1 : -1) * dir * inc;
  HWND parent = GetParent(h);
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = st->pos;
  nm.iDelta = delta;
  if (parent && SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm)) return;  // refused
  // The parent's handler may have destroyed this window, and st with it, so this test must come
  // before st is used again.
  if (!IsWindow(h)) return;
  const int lo = std::min(st->lower, st->upper), hi = std::max(st->lower, st->upper);
  // The delta is read back from the structure because the parent may change it while handling
  // UDN_DELTAPOS.
  int next = st->pos + nm.iDelta;
  if (next > hi || next < lo) {
    // Wrapping lands on the opposite end, whatever the overshoot: in 0 to 100, stepping 5 up from
    // 98 gives 0, not 2.
    if (StyleOf(h) & UDS_WRAP) next = next > hi ? lo : hi;
    else next = std::clamp(next, lo, hi);
  }
  // At an end of the range without wrapping nothing changes, so the parent gets no scroll message.
  if (next == st->pos) return;
  // The position and the buddy's text are updated before the parent is told, so its handler sees
  // the new value. The message carries just the low 16 bits: position 70000 arrives as 4464, and a
  // parent with a larger range must ask with UDM_GETPOS32.
  SetPos(h, st, next);
  if (parent)
    SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)(short)st->pos),
                (LPARAM)(uintptr_t)HwndToValue(h));
}

void EndScroll(HWND h) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                (LPARAM)(uintptr_t)HwndToValue(h));
}

// +1 for the up (right) arrow, -1 for the down (left) arrow.
int ArrowAt(HWND h, POINT p) {
  RECT cr;
  GetClientRect(h, &cr);
  if (!PtInRect(&cr, p)) return 0;
  if (Horizontal(h)) return p.x >= (cr.right - cr.left) / 2 ? 1 : -1;
  return p.y < (cr.bottom - cr.top) / 2 ? 1 : -1;
}

void Paint(HWND h, UpDownState* st, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  const bool enabled = IsWindowEnabled(h);
  // Both rectangles start as the full client area and then share the middle edge, so together they
  // cover it without a gap, even at an odd size.
  RECT a = cr, b = cr;
  UINT ka, kb;
  if (Horizontal(h)) {
    a.right = b.left = (cr.right - cr.left) / 2;
    ka = DFCS_SCROLLLEFT;
    kb = DFCS_SCROLLRIGHT;
  } else {
    a.bottom = b.top = (cr.bottom - cr.top) / 2;
    ka = DFCS_SCROLLUP;
    kb = DFCS_SCROLLDOWN;
  }
  // a is up (vertical) or left (horizontal).
  const int pa = Horizontal(h) ? -1 : 1, pb = -pa;
  DrawFrameControl(dc, &a, DFC_SCROLL,
                   ka | (st->pressed == pa && st->over ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  DrawFrameControl(dc, &b, DFC_SCROLL,
                   kb | (st->pressed == pb && st->over ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

// Places the control beside its buddy (UDS_ALIGNRIGHT / UDS_ALIGNLEFT), the
// buddy giving up the room.
void Align(HWND h, UpDownState* st) {
  const DWORD style = StyleOf(h);
  // Both windows are placed in one parent's coordinates, so a buddy with a different parent is
  // left alone.
  if (!st->buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || GetParent(st->buddy) != GetParent(h)) return;
  HWND parent = GetParent(h);
  RECT br, mr;
  GetWindowRect(st->buddy, &br);
  GetWindowRect(h, &mr);
  // SetWindowPos takes parent client coordinates for a child window, while GetWindowRect gives
  // screen ones. The control's own rectangle needs no mapping, as just its width is used.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
  const int w = mr.right - mr.left, bh = br.bottom - br.top;
  const int overlap = 2;  // the control covers the buddy's border
  if (style & UDS_ALIGNRIGHT) {
    // The pair keeps the buddy's former outer edges. For a buddy from 10 to 110 and a control 16
    // wide, right is 96: the buddy spans 10 to 96 and the control 94 to 110.
    const int right = br.right - w + overlap;
    SetWindowPos(st->buddy, nullptr, br.left, br.top, right - br.left, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, right - overlap, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // The mirror case: with the same numbers left is 24, so the control spans 10 to 26 and the
    // buddy 24 to 110.
    const int left = br.left + w - overlap;
    SetWindowPos(st->buddy, nullptr, left, br.top, br.right - left, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, br.left, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// UDS_ARROWKEYS: Up and Down (Left and Right when horizontal) in the buddy step the control.
LRESULT CALLBACK BuddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto orig = (WNDPROC)GetProp(b, kBuddyProc);
  HWND h = (HWND)GetProp(b, kBuddyProp);
  if (!orig) return DefWindowProc(b, msg, wParam, lParam);
  // The control may be gone or may have let go of this buddy; the procedure then merely passes
  // messages on to the original one.
  UpDownState* st = h && IsWindow(h) ? StateOf(h) : nullptr;
  if (st && st->buddy == b && (StyleOf(h) & UDS_ARROWKEYS)) {
    const bool horz = Horizontal(h);
    // Claims the arrow keys, which a dialog would otherwise use to move the focus.
    if (msg == WM_GETDLGCODE) return CallWindowProc(orig, b, msg, wParam, lParam) | DLGC_WANTARROWS;
    if (msg == WM_KEYDOWN) {
      const UINT up = horz ? VK_RIGHT : VK_UP, down = horz ? VK_LEFT : VK_DOWN;
      if (wParam == up || wParam == down) {
        // Key repeats arrive as further WM_KEYDOWN messages and each restarts the clock, so held
        // keys do not speed up. During a mouse press the press keeps its own start time.
        if (!st->pressed) st->pressTick = GetTickCount();
        Step(h, st, wParam == up ? 1 : -1);
        return 0;
      }
    }
    if (msg == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT)) {
      EndScroll(h);
      return 0;
    }
  }
  // The window's last message: the properties go and the original procedure is put back, then the
  // local copy in orig still gets the message.
  if (msg == WM_NCDESTROY) {
    RemoveProp(b, kBuddyProp);
    RemoveProp(b, kBuddyProc);
    SetWindowLongPtr(b, GWLP_WNDPROC, (LONG_PTR)orig);
  }
  return CallWindowProc(orig, b, msg, wParam, lParam);
}

HWND SetBuddy(HWND h, UpDownState* st, HWND buddy) {
  HWND old = st->buddy;
  // Clears the link if it still points here, since another control may have claimed the same buddy
  // since. The old buddy stays subclassed, and BuddyProc passes its messages through.
  if (old && IsWindow(old) && GetProp(old, kBuddyProp) == (HANDLE)h) SetProp(old, kBuddyProp, nullptr);
  st->buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
  if (st->buddy) {
    // Subclasses a window once. Doing it again would store BuddyProc as the original procedure,
    // and it would then call itself without end.
    if (!GetProp(st->buddy, kBuddyProc))
      SetProp(st->buddy, kBuddyProc, (HANDLE)SetWindowLongPtr(st->buddy, GWLP_WNDPROC, (LONG_PTR)BuddyProc));
    SetProp(st->buddy, kBuddyProp, (HANDLE)h);
    Align(h, st);
    ShowInBuddy(h, st);
  }
  return old;
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is created here and freed in WM_NCDESTROY; messages arriving before or after that
  // find none and get default handling.
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new UpDownState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  UpDownState* st = StateOf(h);
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      if (st->buddy && IsWindow(st->buddy) && GetProp(st->buddy, kBuddyProp) == (HANDLE)h)
        SetProp(st->buddy, kBuddyProp, nullptr);
      // The property is removed before the state is freed, so StateOf cannot return a dangling
      // pointer.
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE:
      // UDS_AUTOBUDDY: the window created just before this one.
      if (StyleOf(h) & UDS_AUTOBUDDY) SetBuddy(h, st, GetWindow(h, GW_HWNDPREV));
      return 0;
    // Reports the background as erased; Paint's two arrows fill the client area, and skipping the
    // erase avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) Paint(h, st, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair may arrive as a double click and has to step like any other
    // press.
    case WM_LBUTTONDBLCLK: {
      const int dir = ArrowAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!dir) return 0;
      if (st->buddy && IsWindow(st->buddy) && GetFocus() != st->buddy) SetFocus(st->buddy);
      st->pressed = dir;
      st->over = true;
      st->pressTick = GetTickCount();
      // Capture keeps mouse moves and the release coming here when the cursor leaves the control.
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      Step(h, st, dir);
      // Step calls out to the parent, which may destroy the control.
      if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st->pressed) {
        // Sliding off the pressed arrow pauses the repeat, and sliding back resumes it; the press
        // itself lasts until release or loss of capture.
        const bool over = ArrowAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == st->pressed;
        if (over != st->over) {
          st->over = over;
          InvalidateRect(h, nullptr, FALSE);
        }
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) {
        if (st->pressed && st->over) Step(h, st, st->pressed);
        // IsWindow is tested first because st is freed if Step led to the control's destruction.
        // Setting the same timer id again replaces the first delay with the shorter one.
        if (IsWindow(h) && st->pressed) SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (st->pressed) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case. That
        // nested call finds nothing pressed, so the parent gets a single SB_ENDSCROLL.
        st->pressed = 0;
        KillTimer(h, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        EndScroll(h);
      }
      return 0;
    case UDM_SETRANGE:
      // The upper limit travels in the low word. The casts to short restore the sign: 0xFFFF
      // becomes -1.
      st->upper = (short)LOWORD(lParam);
      st->lower = (short)HIWORD(lParam);
      st->pos = std::clamp(st->pos, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
      return 0;
    case UDM_GETRANGE: return MAKELONG((WORD)(short)st->upper, (WORD)(short)st->lower);
    case UDM_SETRANGE32:
      st->lower = (int)wParam;
      st->upper = (int)lParam;
      st->pos = std::clamp(st->pos, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = st->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = st->upper;
      return 0;
    case UDM_SETPOS: {
      const int old = st->pos;
      SetPos(h, st, (short)LOWORD(lParam));
      // The old position comes back as an unsigned word, so -5 returns as 65531 until the caller
      // casts it to short.
      return (LRESULT)(WORD)(short)old;
    }
    case UDM_SETPOS32: {
      const int old = st->pos;
      SetPos(h, st, (int)lParam);
      return old;
    }
    case UDM_GETPOS: {
      const bool ok = ReadBuddy(h, st);
      // The high word is 1 when the buddy's text is not a number; the low word then holds the last
      // known position.
      return MAKELONG((WORD)(short)st->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(h, st);
      // The flag reports an error, so TRUE means the buddy could not be read.
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
      return st->pos;
    }
    case UDM_SETBUDDY: return (LRESULT)SetBuddy(h, st, (HWND)wParam);
    case UDM_GETBUDDY: return (LRESULT)st->buddy;
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      if (!a || wParam == 0) return FALSE;
      // Copies the table, so the caller's array need not outlive the call.
      st->accel.assign(a, a + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lParam);
      const size_t n = std::min<size_t>(wParam, st->accel.size());
      for (size_t i = 0; a && i < n; ++i) a[i] = st->accel[i];
      // Returns the full table size even if fewer entries were copied, so a call with a count of
      // zero tells how much room is needed.
      return (LRESULT)st->accel.size();
    }
    case UDM_SETBASE: {
      // Other bases are refused with 0, which cannot be mistaken for a previous base.
      if (wParam != 10 && wParam != 16) return 0;
      const int old = st->base;
      st->base = (int)wParam;
      ShowInBuddy(h, st);
      return old;
    }
    case UDM_GETBASE: return st->base;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC UpDownWindowProc() { return Proc; }
}  // namespace quilex::controls

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window class must be registered before a window of it can be created.
  quilex::controls::RegisterClasses();
  return CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
BOOL CSpinButtonCtrl::SetAccel(int n, UDACCEL* a) {
  return (BOOL)::SendMessage(m_hWnd, UDM_SETACCEL, (WPARAM)n, (LPARAM)a);
}
UINT CSpinButtonCtrl::GetAccel(int n, UDACCEL* a) const {
  return (UINT)::SendMessage(m_hWnd, UDM_GETACCEL, (WPARAM)n, (LPARAM)a);
}
int CSpinButtonCtrl::SetBase(int n) { return (int)::SendMessage(m_hWnd, UDM_SETBASE, (WPARAM)n, 0); }
UINT CSpinButtonCtrl::GetBase() const { return (UINT)::SendMessage(m_hWnd, UDM_GETBASE, 0, 0); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* w) {
  return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, UDM_SETBUDDY, (WPARAM)(w ? w->m_hWnd : nullptr), 0));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0)); }
int CSpinButtonCtrl::SetPos(int n) {
  // The cast to short undoes the unsigned word that UDM_SETPOS returns, so a negative old position
  // comes back negative.
  return (int)(short)::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM((WORD)(short)n, 0));
}
int CSpinButtonCtrl::GetPos() const { return (int)::SendMessage(m_hWnd, UDM_GETPOS, 0, 0); }
// The arguments swap places: the message wants the upper limit in the low word and the lower one
// in the high word.
void CSpinButtonCtrl::SetRange(short lo, short up) { ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(up, lo)); }
void CSpinButtonCtrl::SetRange32(int lo, int up) { ::SendMessage(m_hWnd, UDM_SETRANGE32, (WPARAM)lo, (LPARAM)up); }
DWORD CSpinButtonCtrl::GetRange() const { return (DWORD)::SendMessage(m_hWnd, UDM_GETRANGE, 0, 0); }
void CSpinButtonCtrl::GetRange(int& lo, int& up) const {
  const DWORD r = GetRange();
  // Sign-extends each half, so a lower limit of -10 does not read as 65526.
  lo = (short)HIWORD(r);
  up = (short)LOWORD(r);
}
void CSpinButtonCtrl::GetRange32(int& lo, int& up) const {
  ::SendMessage(m_hWnd, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&up);
}
int CSpinButtonCtrl::SetPos32(int n) { return (int)::SendMessage(m_hWnd, UDM_SETPOS32, 0, (LPARAM)n); }
int CSpinButtonCtrl::GetPos32(LPBOOL err) const { return (int)::SendMessage(m_hWnd, UDM_GETPOS32, 0, (LPARAM)err); }
