// The "tooltips_class32" window class: a pop-up that shows a tool's text
// once the mouse has rested on the tool for the initial delay, and hides it
// after the automatic-pop delay, a click, or when the mouse leaves the tool.
// The tool window's mouse messages reach the control by TTM_RELAYEVENT, or
// by the control's own subclass of the tool window (TTF_SUBCLASS).  Delays
// run on window timers, so they follow the layer's clock.
#include <platform/barctrls.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::NoEraseHandler;

// A named array because a string literal can't itself be a template argument, and Control takes
// this name as one.
constexpr char kState[] = "#qx-tooltip";
// OnTimer tells the three timers apart by these ids. SetTimer with an id that is already running
// restarts that timer, so there is at most one of each kind per tip window.
constexpr UINT_PTR kTimerShow = 1;
constexpr UINT_PTR kTimerPop = 2;
constexpr UINT_PTR kTimerLeave = 3;
constexpr UINT kLeaveCheck = 100;   // ms between checks that the mouse is still on the tool
// Show adds this to the pointer's y and takes it off again when it has to put the tip above the
// pointer.
constexpr int kCursorDrop = 20;     // the tip's top below the cursor's point
// CToolTipCtrl::GetText declares its buffer with the same 80 bytes, so the two must change
// together.
constexpr size_t kTextBuffer = 80;  // the bytes of a caller's buffer for a tool's text

// The text lives in one of two places. A null ti.lpszText means that text holds it; otherwise
// ti.lpszText is a string id or LPSTR_TEXTCALLBACK and text is empty. StoreText sets both fields
// together to keep this true.
struct Tool {
  TOOLINFO ti{};
  std::string text;  // when ti.lpszText is neither a callback nor a string id
};

// The state of one tip window. current is an index into tools, so code that erases a tool has to
// adjust it, as RemoveTool does.
struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  // The default is worked out when a delay is needed, not stored, so it follows later changes of
  // the double-click time.
  int initial = -1, autopop = -1, reshow = -1;  // -1: the default
  int current = -1;                             // the tool under the mouse
  bool showing = false;
  bool suppressed = false;  // a click hid the tip: no tip until the mouse goes to another tool
  DWORD lastHide = 0;       // tick of the last hide, for the reshow delay
  // Until this is set, lastHide is no real tick and MouseAt must not compare with it.
  bool hiddenOnce = false;
  // A positive value wraps the text at that width; zero or less keeps it on one line.
  int maxWidth = -1;
  HFONT font = nullptr;
  // Paint draws this copy, so a repaint doesn't ask the owner for the text again.
  std::string shown;  // the text on the pop-up
};

// With a double-click time of 500 ms and nothing set, the delays are 500 to show, 5000 to pop and
// 100 to reshow.
int InitialDelay(TipState* st) { return st->initial >= 0 ? st->initial : (int)GetDoubleClickTime(); }
// Built on InitialDelay, not on the double-click time, so setting just the initial delay to 300
// also moves the default pop delay to 3000 and the default reshow delay to 60.
int AutopopDelay(TipState* st) { return st->autopop >= 0 ? st->autopop : InitialDelay(st) * 10; }
int ReshowDelay(TipState* st) { return st->reshow >= 0 ? st->reshow : InitialDelay(st) / 5; }

// The pair of window and id is a tool's whole identity. TTF_IDISHWND isn't compared, so callers
// must fill in the pair the same way each time.
bool SameTool(const TOOLINFO& a, HWND hwnd, UINT_PTR id) { return a.hwnd == hwnd && a.uId == id; }

int FindTool(TipState* st, HWND hwnd, UINT_PTR id) {
  for (int i = 0; i < (int)st->tools.size(); ++i)
    if (SameTool(st->tools[i].ti, hwnd, id)) return i;
  return -1;
}

// MAKEINTRESOURCE puts a 16-bit id where a pointer would be, so a value below 0x10000 is no
// address. This has to be asked before the pointer is read as text.
bool IsStringId(LPCSTR p) { return p && p != LPSTR_TEXTCALLBACK && (uintptr_t)p < 0x10000; }

// Real text is copied, so the caller may free its string afterwards. A null text takes the second
// branch and leaves both fields empty, and Show puts up no tip for such a tool.
void StoreText(Tool& t, LPSTR text) {
  if (text && text != LPSTR_TEXTCALLBACK && !IsStringId(text)) {
    t.text = text;
    t.ti.lpszText = nullptr;  // the copy holds it
  } else {
    t.text.clear();
    t.ti.lpszText = text;
  }
}

// The window a tool's mouse messages come from.
HWND ToolWindow(const TOOLINFO& ti) { return (ti.uFlags & TTF_IDISHWND) ? (HWND)ti.uId : ti.hwnd; }

// ---- subclassing of tool windows (TTF_SUBCLASS) ---------------------------------------
struct Subclass {
  // One entry serves a tool window however many tips watch it: old is the procedure that was
  // replaced, and tips are the windows to relay to.
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
};
// Guards the map. RelayProc releases it before it sends to the tips, since a relayed message can
// lead back to Hook or Unhook.
std::mutex g_subMutex;
std::map<HWND, Subclass>& Subclasses() {
  // Allocated and not freed, so the map outlives the static destructors and a message that arrives
  // late in the program's exit still finds it.
  static auto* m = new std::map<HWND, Subclass>;
  return *m;
}

// Stands in for a tool window's own procedure: it passes mouse messages to the tips, then the
// message goes on to the old procedure. Both are copied under the lock and used after it. A
// relayed move can hide a tip, whose owner may answer TTN_POP by deleting the tool, and Unhook
// then takes the same non-recursive mutex.
LRESULT CALLBACK RelayProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> g(g_subMutex);
    auto it = Subclasses().find(h);
    if (it == Subclasses().end()) return DefWindowProc(h, msg, wParam, lParam);
    old = it->second.old;
    tips = it->second.tips;
    // The last message a window gets. Dropping the entry here keeps a later window with the same
    // handle value from finding it; the old procedure still gets this message through the local
    // copy.
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtr(h, GWL_WNDPROC, (LONG_PTR)old);
      Subclasses().erase(it);
    }
  }
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_NCMOUSEMOVE) {
    // Time and point stay zero, because Relay reads just the window, the message and lParam.
    MSG m{h, msg, wParam, lParam, 0, {0, 0}};
    // The list is a copy, so a tip in it may have been destroyed by what an earlier one set off.
    for (HWND t : tips)
      if (IsWindow(t)) SendMessage(t, TTM_RELAYEVENT, 0, (LPARAM)&m);
  }
  return CallWindowProc(old, h, msg, wParam, lParam);
}

// Calling this again for the same pair changes nothing. A second tip joins the existing entry;
// subclassing again would store RelayProc as its own old procedure and make it call itself without
// end.
void Hook(HWND tip, HWND w) {
  if (!w || !IsWindow(w)) return;
  std::lock_guard<std::mutex> g(g_subMutex);
  auto& map = Subclasses();
  auto it = map.find(w);
  if (it == map.end()) {
    Subclass s;
    s.old = (WNDPROC)GetWindowLongPtr(w, GWL_WNDPROC);
    s.tips.push_back(tip);
    // The entry goes in before the procedure is replaced, so RelayProc can find the old procedure
    // from its first message on.
    map[w] = s;
    SetWindowLongPtr(w, GWL_WNDPROC, (LONG_PTR)RelayProc);
  } else if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end()) {
    it->second.tips.push_back(tip);
  }
}

void Unhook(HWND tip, HWND w) {
  std::lock_guard<std::mutex> g(g_subMutex);
  auto& map = Subclasses();
  auto it = map.find(w);
  if (it == map.end()) return;
  auto& v = it->second.tips;
  v.erase(std::remove(v.begin(), v.end(), tip), v.end());
  // The old procedure goes back only while RelayProc is still the outermost one. If other code has
  // subclassed the window since, restoring would cut that code out, so the entry stays with no
  // tips and RelayProc just passes messages through.
  if (v.empty() && IsWindow(w) && (WNDPROC)GetWindowLongPtr(w, GWL_WNDPROC) == RelayProc) {
    SetWindowLongPtr(w, GWL_WNDPROC, (LONG_PTR)it->second.old);
    map.erase(it);
  }
}

// Several rectangle tools can share one window, and the hook must last until the last of them
// goes.
bool StillUsed(TipState* st, HWND w) {
  for (const Tool& t : st->tools)
    if ((t.ti.uFlags & TTF_SUBCLASS) && ToolWindow(t.ti) == w) return true;
  return false;
}

// ---- showing ----------------------------------------------------------------------------
HFONT FontOf(TipState* st) { return st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// The tool's text: its own, a string of the program, or the owner's answer
// to TTN_GETDISPINFO (which may keep it with TTF_DI_SETITEM).
std::string TextOf(HWND h, TipState* st, int i) {
  // This reference holds until the message below is sent: the owner may add or remove tools in its
  // handler, which can move the vector's elements.
  Tool& t = st->tools[i];
  if (!t.ti.lpszText) return t.text;
  if (IsStringId(t.ti.lpszText)) {
    CString s;
    s.LoadString((UINT)(uintptr_t)t.ti.lpszText);
    return std::string((LPCTSTR)s);
  }
  // Zeroed, so an owner that doesn't answer yields an empty text.
  NMTTDISPINFO di{};
  di.hdr.hwndFrom = h;
  di.hdr.idFrom = t.ti.uId;
  di.hdr.code = (UINT)TTN_GETDISPINFO;
  di.uFlags = t.ti.uFlags;
  di.lParam = t.ti.lParam;
  const HWND owner = t.ti.hwnd;
  // The tool's key is saved before the message, since the index may mean another tool afterwards.
  const HWND toolHwnd = t.ti.hwnd;
  const UINT_PTR toolId = t.ti.uId;
  // SendMessage returns after the owner has handled it, so di holds the answer from here on.
  if (owner) SendMessage(owner, WM_NOTIFY, (WPARAM)t.ti.uId, (LPARAM)&di);
  // the owner may have removed the tool meanwhile
  i = FindTool(st, toolHwnd, toolId);
  std::string out;
  // The owner can answer in three ways: with a string id, with a pointer to its own text, or by
  // filling szText.
  if (IsStringId(di.lpszText)) {
    CString s;
    s.LoadString((UINT)(uintptr_t)di.lpszText);
    out = (LPCTSTR)s;
  } else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK) {
    out = di.lpszText;
  } else {
    // An owner that fills the whole array may leave no terminator, so the last byte is forced to
    // zero before it is read as a string.
    di.szText[sizeof di.szText - 1] = 0;
    out = di.szText;
  }
  // A negative index means the tool went away during the message; the text is still returned but
  // there is nowhere to keep it. Once kept, it replaces the callback and the owner isn't asked
  // again.
  if (i >= 0 && (di.uFlags & TTF_DI_SETITEM)) {
    st->tools[i].text = out;
    st->tools[i].ti.lpszText = nullptr;
  }
  return out;
}

// Tells the owner about the current tool and does nothing when there is none. Callers therefore
// send before they change current, or the notification would name the wrong tool or be lost.
void Notify(HWND h, TipState* st, int code) {
  if (st->current < 0 || st->current >= (int)st->tools.size()) return;
  NMHDR hdr{h, st->tools[st->current].ti.uId, (UINT)code};
  if (HWND owner = st->tools[st->current].ti.hwnd) SendMessage(owner, WM_NOTIFY, (WPARAM)hdr.idFrom, (LPARAM)&hdr);
}

// The pop timer stops even when no tip is up; the rest runs once per showing.
void Hide(HWND h, TipState* st) {
  KillTimer(h, kTimerPop);
  if (!st->showing) return;
  // Cleared before the owner hears TTN_POP, so a handler that hides the tip again returns at the
  // test above and gets no second notification.
  st->showing = false;
  st->lastHide = GetTickCount();
  st->hiddenOnce = true;
  Notify(h, st, TTN_POP);
  // The owner may have destroyed the tip while handling TTN_POP. The state isn't touched after
  // that message, only the handle.
  if (IsWindow(h)) ShowWindow(h, SW_HIDE);
}

// Measures, places and shows the tip for the current tool, and starts the pop timer. It calls out
// to the owner twice, for the text and with TTN_SHOW, and checks after each that the window still
// exists.
void Show(HWND h, TipState* st) {
  KillTimer(h, kTimerShow);
  if (!st->active || st->current < 0 || st->current >= (int)st->tools.size()) return;
  const std::string text = TextOf(h, st, st->current);
  if (!IsWindow(h) || st->current < 0 || st->current >= (int)st->tools.size()) return;
  // A tool without text gets no pop-up and no TTN_SHOW.
  if (text.empty()) return;
  st->shown = text;
  // A copy, since the owner may change the list of tools while it handles TTN_SHOW.
  const TOOLINFO ti = st->tools[st->current].ti;
  // size: the text and a margin of 4 by 2 pixels inside a one-pixel border
  HDC dc = GetDC(h);
  // The font and the text flags must match those in Paint, or the text won't fit the size measured
  // here.
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  // Without a maximum width the rectangle is just very wide; DT_CALCRECT then shrinks it to the
  // text.
  RECT tr{0, 0, st->maxWidth > 0 ? st->maxWidth : 32767, 0};
  DrawText(dc, text.c_str(), (int)text.size(), &tr,
           DT_CALCRECT | DT_NOPREFIX | (st->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // A text of 60 by 13 pixels gives a window of 70 by 19. Paint insets by the same sums, 5 across
  // and 3 down.
  const int cx = tr.right - tr.left + 2 * 4 + 2, cy = tr.bottom - tr.top + 2 * 2 + 2;
  POINT at;
  GetCursorPos(&at);
  RECT anchor{at.x, at.y, at.x, at.y};  // what the tip belongs to: the pointer or the tool
  at.y += kCursorDrop;
  if (ti.uFlags & TTF_CENTERTIP) {
    RECT r = ti.rect;
    HWND w = ToolWindow(ti);
    // A tool that is a whole window is measured now, so a resize since it was added is taken into
    // account.
    if (ti.uFlags & TTF_IDISHWND) GetClientRect(w, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ClientToScreen(w, &tl);
    ClientToScreen(w, &br);
    anchor = RECT{tl.x, tl.y, br.x, br.y};
    // Centred under the tool with a gap of 2: for a tool from x 100 to 200 and a tip 70 wide, the
    // left edge is 150 - 35 = 115.
    at = POINT{(tl.x + br.x) / 2 - cx / 2, br.y + 2};
  }
  // whole on the work area of the monitor that holds what it belongs to,
  // above it when there is no room below
  const RECT work = quilex::user::WorkAreaOf(anchor);
  // The left limit is applied last, so a tip wider than the work area starts at its left edge and
  // runs over on the right.
  at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - cx));
  // With the pointer at y 590, a tip 19 high and a work area that ends at 600, at.y is 610 and
  // doesn't fit; it becomes 610 - 20 - 19 - 2 = 569, which ends the tip 2 pixels above the
  // pointer.
  if (at.y + cy > work.bottom) at.y = std::max<LONG>(work.top, at.y - kCursorDrop - cy - 2);
  Notify(h, st, TTN_SHOW);
  if (!IsWindow(h)) return;
  // SWP_NOACTIVATE leaves the focus and the active window where they are.
  SetWindowPos(h, HWND_TOPMOST, at.x, at.y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
  st->showing = true;
  // Starting the timer again under the same id gives each showing the full pop delay.
  SetTimer(h, kTimerPop, (UINT)AutopopDelay(st), nullptr);
}

void Paint(HWND h, TipState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // 5 is the border of 1 plus the margin of 4, and 3 is the border plus the margin of 2, as in
  // Show's size.
  RECT tr{rc.left + 5, rc.top + 3, rc.right - 5, rc.bottom - 3};
  DrawText(dc, st->shown.c_str(), (int)st->shown.size(), &tr,
           DT_NOPREFIX | (st->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

// The first match in the order of adding wins where tools overlap. A rectangle tool takes p in
// client coordinates of its window, and PtInRect leaves out the right and bottom edges.
int HitTool(TipState* st, HWND w, POINT p) {
  for (int i = 0; i < (int)st->tools.size(); ++i) {
    const TOOLINFO& ti = st->tools[i].ti;
    if (ti.uFlags & TTF_IDISHWND) {
      if ((HWND)ti.uId == w) return i;
    } else if (ti.hwnd == w && PtInRect(&ti.rect, p)) {
      return i;
    }
  }
  return -1;
}

// The mouse is at p (client coordinates of w).
void MouseAt(HWND h, TipState* st, HWND w, POINT p) {
  const int hit = HitTool(st, w, p);
  // Moving about within one tool neither restarts the delay nor lifts the suppression after a
  // click.
  if (hit == st->current) return;
  // Read before Hide, which clears the flag.
  const bool wasShowing = st->showing;
  // Hidden while current still names the old tool, so that TTN_POP goes to the right owner.
  Hide(h, st);
  KillTimer(h, kTimerShow);
  st->current = hit;
  st->suppressed = false;
  if (hit < 0) {
    KillTimer(h, kTimerLeave);
    return;
  }
  // An inactive tip still tracks the tool under the mouse but starts no timer.
  if (!st->active) return;
  // The short delay applies when a tip was up just now or was hidden less than four reshow delays
  // ago: with a reshow delay of 100, within 400 ms. The unsigned subtraction stays right when the
  // tick count wraps.
  const bool recent = wasShowing || (st->hiddenOnce && GetTickCount() - st->lastHide < (DWORD)ReshowDelay(st) * 4);
  SetTimer(h, kTimerShow, (UINT)std::max(1, recent ? ReshowDelay(st) : InitialDelay(st)), nullptr);
  // A window hears no mouse move once the pointer has left it, so leaving is found by polling.
  SetTimer(h, kTimerLeave, kLeaveCheck, nullptr);
}

void Relay(HWND h, TipState* st, const MSG* m) {
  if (!m || !m->hwnd) return;
  switch (m->message) {
    // The GET_X and GET_Y macros keep the sign, which matters for negative coordinates.
    case WM_MOUSEMOVE: MouseAt(h, st, m->hwnd, POINT{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)}); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // a click pops the tip until the mouse goes to another tool
      KillTimer(h, kTimerShow);
      Hide(h, st);
      // current stays as it is, so MouseAt returns early for moves within this tool and the flag
      // lasts until the tool changes.
      st->suppressed = true;
      break;
    default: break;
  }
}

// Is the mouse still over the current tool?
void CheckLeave(HWND h, TipState* st) {
  if (st->current < 0 || st->current >= (int)st->tools.size()) {
    KillTimer(h, kTimerLeave);
    return;
  }
  const TOOLINFO& ti = st->tools[st->current].ti;
  HWND w = ToolWindow(ti);
  POINT p;
  GetCursorPos(&p);
  bool on = false;
  if (IsWindow(w) && IsWindowVisible(w)) {
    HWND under = WindowFromPoint(p);
    // The tip may lie under the pointer itself. That counts as still on the tool, or the tip would
    // hide itself.
    if (under == w || (under == h && st->showing)) {
      POINT c = p;
      ScreenToClient(w, &c);
      RECT r;
      if (ti.uFlags & TTF_IDISHWND) GetClientRect(w, &r);
      else r = ti.rect;
      on = PtInRect(&r, c) || under == h;
    }
  }
  if (!on) {
    // Hide comes before current is reset, because Notify needs the tool.
    Hide(h, st);
    KillTimer(h, kTimerShow);
    KillTimer(h, kTimerLeave);
    st->current = -1;
  }
}

// Takes a tool out and keeps current on the same tool as before: with current 3, removing tool 1
// makes it 2. A tip showing for the removed tool is hidden first, while Notify can still find it.
void RemoveTool(HWND h, TipState* st, int i) {
  if (i == st->current) {
    Hide(h, st);
    KillTimer(h, kTimerShow);
    st->current = -1;
  } else if (i < st->current) {
    --st->current;
  }
  const TOOLINFO ti = st->tools[i].ti;
  st->tools.erase(st->tools.begin() + i);
  // Asked after the erase, so the removed tool doesn't count as a user of its own hook.
  if ((ti.uFlags & TTF_SUBCLASS) && !StillUsed(st, ToolWindow(ti))) Unhook(h, ToolWindow(ti));
}

// Fills a caller's TOOLINFO but keeps its cbSize and text buffer, which the assignment would
// overwrite. A string id or the callback value comes back in lpszText instead of text.
void CopyOut(const Tool& t, TOOLINFO* out) {
  LPSTR buffer = out->lpszText;
  const UINT cb = out->cbSize;
  *out = t.ti;
  out->cbSize = cb;
  out->lpszText = t.ti.lpszText ? t.ti.lpszText : buffer;
  if (!t.ti.lpszText && buffer) {
    // the caller's buffer gets the text (80 bytes, as for TTM_GETTEXT)
    quilex::CopyWholeChars(buffer, kTextBuffer, t.text);
  }
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Takes this tip off the windows it hooked, so RelayProc stops sending to it. A window that
  // several tools share is listed more than once, which does no harm, as Unhook finds nothing to
  // take out the second time.
  std::vector<HWND> hooked;
  for (const Tool& t : st->tools)
    if (t.ti.uFlags & TTF_SUBCLASS) hooked.push_back(ToolWindow(t.ti));
  for (HWND w : hooked) Unhook(h, w);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnPaint(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Paint(h, st);
  return 0;
}

// Lets the mouse reach the window below the tip.
LRESULT OnNcHitTest(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return HTTRANSPARENT; }

LRESULT OnMouseActivate(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return MA_NOACTIVATE; }

LRESULT OnSetFont(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The handle is kept but not owned: nothing here deletes it, so the program must keep the font
  // alive while the tip uses it.
  st->font = (HFONT)wParam;
  return 0;
}

LRESULT OnTimer(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == kTimerShow) {
    // Window timers repeat, so this one is stopped to fire once per rest of the mouse.
    KillTimer(h, kTimerShow);
    if (!st->suppressed) Show(h, st);
  } else if (wParam == kTimerPop) {
    Hide(h, st);
    st->suppressed = true;  // no second showing while the mouse stays
  } else if (wParam == kTimerLeave) {
    CheckLeave(h, st);
  }
  return 0;
}

LRESULT OnTtmActivate(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->active = wParam != 0;
  if (!st->active) {
    KillTimer(h, kTimerShow);
    Hide(h, st);
  }
  return 0;
}

LRESULT OnTtmSetDelayTime(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The delay is a signed 16-bit value, at most 32767 ms; a negative one brings back the default.
  const int ms = (short)LOWORD(lParam);
  const int v = ms < 0 ? -1 : ms;
  switch ((int)wParam) {
    case TTDT_AUTOMATIC:
      // Sets all three from one value: 400 gives 400 to show, 4000 to pop and 80 to reshow.
      st->initial = v;
      st->autopop = v < 0 ? -1 : v * 10;
      st->reshow = v < 0 ? -1 : v / 5;
      break;
    case TTDT_INITIAL: st->initial = v; break;
    case TTDT_AUTOPOP: st->autopop = v; break;
    case TTDT_RESHOW: st->reshow = v; break;
    default: break;
  }
  return 0;
}

LRESULT OnTtmGetDelayTime(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch ((int)wParam) {
    case TTDT_INITIAL: return InitialDelay(st);
    case TTDT_AUTOPOP: return AutopopDelay(st);
    case TTDT_RESHOW: return ReshowDelay(st);
    default: return InitialDelay(st);
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnTtmAddTool(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return FALSE;
  // Adding a tool with a known key replaces the old one. The new tool goes to the end of the list,
  // which also puts it last in HitTool's order.
  if (int i = FindTool(st, ti->hwnd, ti->uId); i >= 0) RemoveTool(h, st, i);
  Tool t;
  t.ti = *ti;
  // After the whole structure is copied, so that the caller's text pointer is replaced by the
  // tool's own copy.
  StoreText(t, ti->lpszText);
  st->tools.push_back(t);
  if (ti->uFlags & TTF_SUBCLASS) Hook(h, ToolWindow(ti->uFlags & TTF_IDISHWND ? *ti : t.ti));
  return TRUE;
}

LRESULT OnTtmDeltool(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return 0;
  if (int i = FindTool(st, ti->hwnd, ti->uId); i >= 0) RemoveTool(h, st, i);
  return 0;
}

LRESULT OnTtmNewToolRect(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return 0;
  // A tip that is already up doesn't move; the new rectangle counts from the next mouse move or
  // leave check.
  if (int i = FindTool(st, ti->hwnd, ti->uId); i >= 0) st->tools[i].ti.rect = ti->rect;
  return 0;
}

LRESULT OnTtmGetToolInfo(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return FALSE;
  int i = FindTool(st, ti->hwnd, ti->uId);
  if (i < 0) return FALSE;
  CopyOut(st->tools[i], ti);
  return TRUE;
}

LRESULT OnTtmSetToolInfo(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return 0;
  int i = FindTool(st, ti->hwnd, ti->uId);
  if (i < 0) return 0;
  // Read before the assignment below overwrites the flags.
  const bool wasHooked = (st->tools[i].ti.uFlags & TTF_SUBCLASS) != 0;
  st->tools[i].ti = *ti;
  StoreText(st->tools[i], ti->lpszText);
  if (!wasHooked && (ti->uFlags & TTF_SUBCLASS)) Hook(h, ToolWindow(*ti));
  return 0;
}

LRESULT OnTtmUpdateTipText(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti) return 0;
  int i = FindTool(st, ti->hwnd, ti->uId);
  if (i < 0) return 0;
  StoreText(st->tools[i], ti->lpszText);
  if (i == st->current && st->showing) {
    st->showing = false;  // shown again with the new text, without a pop notification
    // Show measures again, sends TTN_SHOW and restarts the pop delay.
    Show(h, st);
  }
  return 0;
}

LRESULT OnTtmGetText(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  if (!ti || !ti->lpszText) return 0;
  int i = FindTool(st, ti->hwnd, ti->uId);
  if (i < 0) {
    ti->lpszText[0] = 0;
    return 0;
  }
  // For a callback tool this asks the owner, just as showing the tip would.
  std::string s = st->tools[i].ti.lpszText ? TextOf(h, st, i) : st->tools[i].text;
  quilex::CopyWholeChars(ti->lpszText, kTextBuffer, s);
  return 0;
}

LRESULT OnTtmHitTest(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* hi = (TTHITTESTINFO*)lParam;
  if (!hi) return FALSE;
  int i = HitTool(st, hi->hwnd, hi->pt);
  if (i < 0) return FALSE;
  CopyOut(st->tools[i], &hi->ti);
  return TRUE;
}

LRESULT OnTtmGetToolCount(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->tools.size();
}

LRESULT OnTtmEnumtools(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ti = (TOOLINFO*)lParam;
  const int i = (int)wParam;
  if (!ti || i < 0 || i >= (int)st->tools.size()) return FALSE;
  CopyOut(st->tools[i], ti);
  return TRUE;
}

LRESULT OnTtmGetCurrentTool(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A tool counts as current here only while its tip is up, not during the initial delay. A null
  // lParam makes this a plain yes-or-no question.
  if (!st->showing || st->current < 0) return FALSE;
  if (auto* ti = (TOOLINFO*)lParam) CopyOut(st->tools[st->current], ti);
  return TRUE;
}

LRESULT OnTtmWindowFromPoint(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return lParam ? (LRESULT)WindowFromPoint(*(POINT*)lParam) : 0;
}

LRESULT OnTtmRelayEvent(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Relay(h, st, (const MSG*)lParam);
  return 0;
}

LRESULT OnTtmSetMaxTipWidth(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int old = st->maxWidth;
  st->maxWidth = (int)lParam;
  return old;
}

LRESULT OnTtmGetMaxTipWidth(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->maxWidth; }

LRESULT OnTtmPop(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Also cancels a tip that is still waiting for its delay.
  KillTimer(h, kTimerShow);
  Hide(h, st);
  return 0;
}

LRESULT OnTtmUpdate(HWND h, TipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->showing) {
    st->showing = false;
    Show(h, st);
  }
  return 0;
}

// Pairs each message with its handler. The handlers share one signature, so many leave some
// parameters unused; a new one takes effect once it is listed here.
constexpr auto kTipProcRoutes = Control<TipState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_ERASEBKGND, NoEraseHandler<TipState>},
    {WM_PAINT, OnPaint},
    {WM_NCHITTEST, OnNcHitTest},
    {WM_MOUSEACTIVATE, OnMouseActivate},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<TipState>},
    {WM_TIMER, OnTimer},
    {TTM_ACTIVATE, OnTtmActivate},
    {TTM_SETDELAYTIME, OnTtmSetDelayTime},
    {TTM_GETDELAYTIME, OnTtmGetDelayTime},
    {TTM_ADDTOOL, OnTtmAddTool},
    {TTM_DELTOOL, OnTtmDeltool},
    {TTM_NEWTOOLRECT, OnTtmNewToolRect},
    {TTM_GETTOOLINFO, OnTtmGetToolInfo},
    {TTM_SETTOOLINFO, OnTtmSetToolInfo},
    {TTM_UPDATETIPTEXT, OnTtmUpdateTipText},
    {TTM_GETTEXT, OnTtmGetText},
    {TTM_HITTEST, OnTtmHitTest},
    {TTM_GETTOOLCOUNT, OnTtmGetToolCount},
    {TTM_ENUMTOOLS, OnTtmEnumtools},
    {TTM_GETCURRENTTOOL, OnTtmGetCurrentTool},
    {TTM_WINDOWFROMPOINT, OnTtmWindowFromPoint},
    {TTM_RELAYEVENT, OnTtmRelayEvent},
    {TTM_SETMAXTIPWIDTH, OnTtmSetMaxTipWidth},
    {TTM_GETMAXTIPWIDTH, OnTtmGetMaxTipWidth},
    {TTM_POP, OnTtmPop},
    {TTM_UPDATE, OnTtmUpdate},
});

LRESULT CALLBACK TipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<TipState, kState>::Run(kTipProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ToolTipWindowProc() { return TipProc; }
}  // namespace quilex::controls

// ---- CToolTipCtrl ----------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // The window class has to exist before CreateEx names it.
  quilex::controls::RegisterClasses();
  // Created with no size or place, since Show works out both each time.
  return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                        pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, nullptr);
}
// Builds the key that the other methods use to find a tool, so they must pass the same pWnd and
// nIDTool as AddTool did. An id of 0 makes the whole window the tool: its handle becomes the id,
// and its parent gets the notifications. Any other id means a rectangle in pWnd, which gets them
// itself.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  ti = TOOLINFO{};
  ti.cbSize = sizeof ti;
  HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (nIDTool == 0) {
    ti.hwnd = hWnd ? ::GetParent(hWnd) : nullptr;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)hWnd;
  } else {
    ti.hwnd = hWnd;
    ti.uId = nIDTool;
  }
}
void CToolTipCtrl::Activate(BOOL b) { ::SendMessage(m_hWnd, TTM_ACTIVATE, (WPARAM)b, 0); }
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Without a rectangle, a tool with an id covers the client area as it is now; after a resize the
  // program has to call SetToolRect.
  if (lpRectTool) ti.rect = *lpRectTool;
  else if (nIDTool != 0 && pWnd) pWnd->GetClientRect(&ti.rect);
  ti.lpszText = (LPSTR)lpszText;
  // The tip hooks the window itself, so the program needn't call RelayEvent for tools added here.
  ti.uFlags |= TTF_SUBCLASS;
  return (BOOL)::SendMessage(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  // The id travels in the pointer, where IsStringId recognises it, and the string is loaded when
  // the text is needed.
  return AddTool(pWnd, (LPCTSTR)MAKEINTRESOURCE(nIDText), lpRectTool, nIDTool);
}
void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ::SendMessage(m_hWnd, TTM_DELTOOL, 0, (LPARAM)&ti);
}
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { ::SendMessage(m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
void CToolTipCtrl::SetDelayTime(UINT nDelay) {
  ::SendMessage(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELONG(nDelay, 0));
}
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  ::SendMessage(m_hWnd, TTM_SETDELAYTIME, dwDuration, MAKELONG(iTime, 0));
}
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
  return (int)::SendMessage(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0);
}
void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  ::SendMessage(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}
void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  UpdateTipText((LPCTSTR)MAKEINTRESOURCE(nIDText), pWnd, nIDTool);
}
void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRect) ti.rect = *lpRect;
  ::SendMessage(m_hWnd, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}
// FillInToolInfo leaves lpszText null, so the tool's own text isn't copied out here; GetText is
// the way to get it.
BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  FillInToolInfo(ti, pWnd, nIDTool);
  return (BOOL)::SendMessage(m_hWnd, TTM_GETTOOLINFO, 0, (LPARAM)&ti);
}
void CToolTipCtrl::SetToolInfo(LPTOOLINFO lpToolInfo) { ::SendMessage(m_hWnd, TTM_SETTOOLINFO, 0, (LPARAM)lpToolInfo); }
void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Starts empty, so str becomes empty when nothing is written.
  char buf[80] = {0};
  ti.lpszText = buf;
  ::SendMessage(m_hWnd, TTM_GETTEXT, 0, (LPARAM)&ti);
  str = buf;
}
BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
  TTHITTESTINFO hi{};
  hi.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  hi.pt = pt;
  hi.ti.cbSize = sizeof(TOOLINFO);
  BOOL ok = (BOOL)::SendMessage(m_hWnd, TTM_HITTEST, 0, (LPARAM)&hi);
  // The caller's structure is left alone when no tool is hit.
  if (ok && lpToolInfo) *lpToolInfo = hi.ti;
  return ok;
}
int CToolTipCtrl::GetToolCount() const { return (int)::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0); }
int CToolTipCtrl::SetMaxTipWidth(int w) { return (int)::SendMessage(m_hWnd, TTM_SETMAXTIPWIDTH, 0, w); }
void CToolTipCtrl::Pop() { ::SendMessage(m_hWnd, TTM_POP, 0, 0); }
void CToolTipCtrl::Update() { ::SendMessage(m_hWnd, TTM_UPDATE, 0, 0); }
