// Synthetic input of the offscreen backend: device events become the window
// system's message sequences.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/offscreen.h>
#include <platform/paint.h>

#include "input.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace quilex::offscreen {

// Posts the key messages without running them; `typing` (KeyTypingBits) goes
// into the key down's lParam.
void InjectKey(UINT vk, bool down, LPARAM typing = 0);

namespace {

struct ClickMemory {
  HWND hwnd = nullptr;
  UINT message = 0;  // the button-down message (client or non-client)
  POINT at{};
  DWORD time = 0;
  bool valid = false;
};
std::mutex g_m;
ClickMemory g_last;

UINT Vk(Button b) { return b == Button::Left ? VK_LBUTTON : b == Button::Right ? VK_RBUTTON : VK_MBUTTON; }

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (GetKeyState(VK_LBUTTON) & 0x8000) k |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) & 0x8000) k |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) & 0x8000) k |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
  return k;
}

// The client message of a button event; non-client ones are these minus
// (WM_MOUSEMOVE - WM_NCMOUSEMOVE).
UINT ClientMessage(Button b, bool down) {
  switch (b) {
    case Button::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Button::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
}

bool MouseHooksEat(UINT msg, HWND hwnd, POINT pt, LRESULT hit) {
  MOUSEHOOKSTRUCT mh{};
  mh.pt = pt;
  mh.hwnd = hwnd;
  mh.wHitTestCode = (UINT)hit;
  bool any = false;
  return quilex::user::CallHooks(WH_MOUSE, HC_ACTION, msg, (LPARAM)&mh, &any) != 0 && any;
}

// kind: 0 move, 1 down, 2 up; `over`: the top-level window the desktop says
// the pointer is over (null: the one the layer has there).
void Mouse(int kind, POINT pt, Button b, HWND over = nullptr) {
  quilex::backend::Start();
  quilex::user::SetCursorPosition(pt);
  RECT clip;
  GetClipCursor(&clip);
  SetCursorPos(pt.x, pt.y);  // keeps the cursor inside ClipCursor's rectangle
  GetCursorPos(&pt);
  if (kind != 0) quilex::user::SetKeyDown((int)Vk(b), kind == 1);

  HWND capture = GetCapture();
  HWND target = capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = over ? quilex::user::WindowFromPointIn(over, pt) : WindowFromPoint(pt);
    if (target) hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    // A window that answers HTTRANSPARENT (a group box) lets the next
    // sibling under the cursor, else its parent, have the input.
    while (target && hit == HTTRANSPARENT && (GetWindowLong(target, GWL_STYLE) & WS_CHILD)) {
      HWND next = nullptr;
      for (HWND s = GetWindow(target, GW_HWNDNEXT); s && !next; s = GetWindow(s, GW_HWNDNEXT)) {
        RECT r;
        const DWORD st = (DWORD)GetWindowLong(s, GWL_STYLE);
        if ((st & WS_VISIBLE) && !(st & WS_DISABLED) && GetWindowRect(s, &r) && PtInRect(&r, pt)) next = s;
      }
      target = next ? next : GetParent(target);
      hit = target ? SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) : HTNOWHERE;
    }
    if (hit == HTERROR && kind == 1) {
      MessageBeep(0);
      return;
    }
  }

  // The window that asked for WM_MOUSELEAVE hears of the cursor leaving it.
  bool nonClient = false;
  if (HWND tracked = quilex::user::TrackedLeave(&nonClient)) {
    const bool inside = tracked == target && (nonClient || hit == HTCLIENT);
    if (!inside) {
      quilex::user::ClearTrackedLeave();
      PostMessage(tracked, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    }
  }
  if (!target) return;
  // A window that takes no input (it or a window it lies in is disabled, as
  // a modal window holds the program's other windows) gets nothing, unless
  // the modal window lets the mouse through to it; a press on it beeps.
  if (!capture && !quilex::user::TakesMouse(target)) {
    if (kind == 1) MessageBeep(0);
    return;
  }

  UINT msg = kind == 0 ? WM_MOUSEMOVE : ClientMessage(b, kind == 1);
  const bool client = capture || hit == HTCLIENT;
  if (kind == 1 && !capture) {
    // The ancestors of a child hear of the press before anything else.
    if (GetWindowLong(target, GWL_STYLE) & WS_CHILD) {
      quilex::user::NotifyParentsOfPress(target, ClientMessage(b, true), pt);
      if (!IsWindow(target)) return;
    }
    // Activation: the window under the cursor decides.  A child window is
    // never the active window, so a press in one always asks it (views and
    // MDI children become active that way).
    HWND top = GetAncestor(target, GA_ROOT);
    if (top && target != GetActiveWindow() && !(GetWindowLong(top, GWL_STYLE) & WS_DISABLED)) {
      LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM((WORD)hit, msg));
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && top != GetActiveWindow()) SetActiveWindow(top);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
  }
  if (!capture) SendMessage(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM((WORD)hit, msg));
  if (!IsWindow(target)) return;

  if (kind == 1) {
    // A second press of the same button on the same window within the
    // double-click time and box is a double click (windows of classes
    // with CS_DBLCLKS; the non-client area always).  Synthetic input takes
    // no time of its own: the time between two presses is what the virtual
    // clock was moved by, never how long a loaded machine took between them.
    const DWORD now = quilex::VirtualClockInstalled() ? quilex::user::Tick() : 0;
    const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    std::lock_guard<std::mutex> g(g_m);
    const UINT down = client ? msg : msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    const bool twice = g_last.valid && g_last.hwnd == target && g_last.message == down &&
                       now - g_last.time <= GetDoubleClickTime() && std::abs(pt.x - g_last.at.x) <= cx &&
                       std::abs(pt.y - g_last.at.y) <= cy;
    const bool classWants = !client || (GetClassLong(target, GCL_STYLE) & CS_DBLCLKS);
    if (twice && classWants) {
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      g_last.valid = false;  // a third press starts again
    } else {
      g_last = ClickMemory{target, down, pt, now, true};
    }
  }
  if (MouseHooksEat(msg, target, pt, hit)) return;
  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    PostMessage(target, msg, MouseKeys(), MAKELPARAM((WORD)(SHORT)c.x, (WORD)(SHORT)c.y));
  } else {
    PostMessage(target, msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), (WPARAM)hit,
                MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
  }
}

HWND KeyTarget() {
  HWND h = GetFocus();
  return h ? h : GetActiveWindow();
}

// Posts a character to the key target, unless that window takes no input.
void PostChar(UINT message, UINT ch) {
  HWND t = KeyTarget();
  if (t && quilex::user::TakesInput(t)) PostMessage(t, message, (WPARAM)ch, 1);
}

// The key (and whether Shift is needed) that types an ASCII character.
bool KeyOf(char c, UINT* vk, bool* shift) {
  *shift = false;
  if (c >= 'a' && c <= 'z') return (*vk = (UINT)(c - 'a' + 'A')), true;
  if (c >= 'A' && c <= 'Z') return (*vk = (UINT)c), (*shift = true), true;
  if (c >= '0' && c <= '9') return (*vk = (UINT)c), true;
  static const char kShiftDigits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (c == kShiftDigits[i]) return (*vk = (UINT)('0' + i)), (*shift = true), true;
  struct Oem {
    UINT vk;
    char plain, shifted;
  };
  static const Oem kOem[] = {{0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                             {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                             {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
  for (const Oem& o : kOem) {
    if (c == o.plain) return (*vk = o.vk), true;
    if (c == o.shifted) return (*vk = o.vk), (*shift = true), true;
  }
  switch (c) {
    case ' ': return (*vk = VK_SPACE), true;
    case '\n':
    case '\r': return (*vk = VK_RETURN), true;
    case '\t': return (*vk = VK_TAB), true;
    case '\b': return (*vk = VK_BACK), true;
    default: return false;
  }
}

struct Script {
  DWORD tid = 0;
  std::deque<Event> events;
};
std::mutex g_scriptLock;
Script g_script;

bool Feed() {
  Event e;
  {
    std::lock_guard<std::mutex> g(g_scriptLock);
    if (g_script.events.empty() || g_script.tid != GetCurrentThreadId()) return false;
    e = std::move(g_script.events.front());
    g_script.events.pop_front();
  }
  switch (e.kind) {
    case Event::Move: Mouse(0, POINT{e.x, e.y}, e.button); break;
    case Event::Down: Mouse(1, POINT{e.x, e.y}, e.button); break;
    case Event::Up: Mouse(2, POINT{e.x, e.y}, e.button); break;
    case Event::KeyDown: InjectKey(e.vk, true); break;
    case Event::KeyUp: InjectKey(e.vk, false); break;
    case Event::Run:
      if (e.run) e.run();
      break;
    case Event::Wheel: quilex::backend::input::Wheel(POINT{e.x, e.y}, e.delta); break;
    case Event::Char:
      if (GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0) quilex::backend::input::SysChar(e.vk);
      else quilex::backend::input::Char(e.vk);
      break;
  }
  return true;
}

}  // namespace

void Play(std::vector<Event> events) {
  quilex::backend::Start();
  quilex::user::SetInputSource(&Feed);
  {
    std::lock_guard<std::mutex> g(g_scriptLock);
    g_script.tid = GetCurrentThreadId();
    for (Event& e : events) g_script.events.push_back(std::move(e));
  }
  Pump();
}

void MoveMouse(int x, int y) { Play({Event{Event::Move, x, y}}); }
void ButtonDown(int x, int y, Button b) { Play({Event{Event::Down, x, y, b}}); }
void ButtonUp(int x, int y, Button b) { Play({Event{Event::Up, x, y, b}}); }
void Click(int x, int y, Button b) { Play({Event{Event::Down, x, y, b}, Event{Event::Up, x, y, b}}); }

void Wheel(int x, int y, int delta) {
  quilex::backend::Start();
  quilex::backend::input::Wheel(POINT{x, y}, delta);
  Pump();
}

void InjectKey(UINT vk, bool down, LPARAM typing) {
  quilex::backend::Start();
  const bool wasDown = (GetKeyState((int)vk) & 0x8000) != 0;
  quilex::user::SetKeyDown((int)vk, down);
  HWND target = KeyTarget();
  if (target && !quilex::user::TakesInput(target)) return;  // the key state is kept, the key dropped
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool sys = !target || (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  LPARAM lp = 1;  // repeat count
  if (down) lp |= typing;
  if (alt) lp |= 1 << 29;
  if (wasDown) lp |= 1 << 30;
  if (!down) lp |= (LPARAM)1 << 30 | (LPARAM)1u << 31;
  bool any = false;
  if (quilex::user::CallHooks(WH_KEYBOARD, HC_ACTION, vk, lp, &any) != 0 && any) return;
  if (!target) return;
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  PostMessage(target, msg, vk, lp);
}

void Key(UINT vk, bool down) {
  InjectKey(vk, down);
  Pump();
}

void Press(UINT vk) {
  Key(vk, true);
  Key(vk, false);
}

void Type(const std::string& text) {
  for (char c : text) {
    UINT vk;
    bool shift;
    if (!KeyOf(c, &vk, &shift)) {
      PostChar(WM_CHAR, (unsigned char)c);
      Pump();
      continue;
    }
    const bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (shift && !shiftDown) Key(VK_SHIFT, true);
    if (!shift && shiftDown) Key(VK_SHIFT, false);
    Press(vk);
    if (shift && !shiftDown) Key(VK_SHIFT, false);
    if (!shift && shiftDown) Key(VK_SHIFT, true);
  }
}

void Pump() {
  MSG msg;
  for (int guard = 0; guard < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);  // for the loop that owns it
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

bool WritePng(HWND topLevel, const std::string& path) {
  quilex::backend::Start();
  Pump();
  return quilex::paint::WriteWindowPng(topLevel, path);
}

void ForgetLastClick() {
  std::lock_guard<std::mutex> g(g_m);
  g_last.valid = false;
}

}  // namespace quilex::offscreen

namespace quilex::backend::input {
void Mouse(int kind, POINT pt, int button, HWND over) {
  quilex::offscreen::Mouse(kind, pt,
                           button == 1   ? quilex::offscreen::Button::Right
                           : button == 2 ? quilex::offscreen::Button::Middle
                                         : quilex::offscreen::Button::Left,
                           over);
}
void Wheel(POINT pt, int delta) {
  SetCursorPos(pt.x, pt.y);
  HWND target = quilex::offscreen::KeyTarget();
  if (!target) target = WindowFromPoint(pt);
  if (target && quilex::user::TakesInput(target))
    PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM((WORD)quilex::offscreen::MouseKeys(), (WORD)(SHORT)delta),
                MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
}
void Key(UINT vk, bool down) { quilex::offscreen::InjectKey(vk, down); }
void TypingKey(UINT vk, const std::string& characters) {
  quilex::offscreen::InjectKey(vk, true, quilex::user::KeyTypingBits(characters));
}
bool KeyOfChar(char c, UINT* vk, bool* shift) { return quilex::offscreen::KeyOf(c, vk, shift); }
void Char(UINT ch) { quilex::offscreen::PostChar(WM_CHAR, ch); }
void SysChar(UINT ch) { quilex::offscreen::PostChar(WM_SYSCHAR, ch); }
}  // namespace quilex::backend::input
