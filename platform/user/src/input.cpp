// Keyboard and cursor state of the process.  Translating device input into
// messages comes with the input layer; this is the state it keeps.
#include "internal.h"

#include <atomic>
#include <cstring>
#include <string>

namespace quilex::user {
namespace {
std::mutex g_m;
BYTE g_keys[256];
HCURSOR g_cursor = nullptr;
int g_showCount = 0;
RECT g_clip{};
bool g_clipped = false;

void SetOne(int vk, bool down) {
  BYTE& k = g_keys[vk & 0xFF];
  if (down && !(k & 0x80)) k ^= 0x01;  // each press toggles
  k = (BYTE)(down ? (k | 0x80) : (k & ~0x80));
}
}  // namespace

void SetKeyDown(int vk, bool down) {
  std::lock_guard<std::mutex> g(g_m);
  SetOne(vk, down);
  auto both = [&](int l, int r, int generic) {
    if (vk == l || vk == r) SetOne(generic, (g_keys[l] & 0x80) || (g_keys[r] & 0x80));
  };
  both(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  both(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  both(VK_LMENU, VK_RMENU, VK_MENU);
}

void SetModifiersHeld(bool shift, bool control, bool alt) {
  std::lock_guard<std::mutex> g(g_m);
  auto follow = [](int l, int r, int generic, bool held) {
    if (((g_keys[generic] & 0x80) != 0) == held) return;
    // which of the two is held is unknown: the left one stands for it
    if (held) SetOne(l, true);
    else SetOne(l, false), SetOne(r, false);
    SetOne(generic, held);
  };
  follow(VK_LSHIFT, VK_RSHIFT, VK_SHIFT, shift);
  follow(VK_LCONTROL, VK_RCONTROL, VK_CONTROL, control);
  follow(VK_LMENU, VK_RMENU, VK_MENU, alt);
}

namespace {
// The characters of the desktop's keys not yet translated, one a slot; a
// key message names its slot where a scan code stands (bits 16-23), with a
// bit of the reserved ones (25) saying that it does.  A slot is taken again
// after 255 keys: a key not translated by then (a command's) never will be.
constexpr LPARAM kTypingBit = (LPARAM)1 << 25;
std::string g_typing[256];
unsigned g_nextSlot = 0;
OtherGroupLetter g_otherGroup = nullptr;
}  // namespace

LPARAM KeyTypingBits(const std::string& characters) {
  std::lock_guard<std::mutex> g(g_m);
  g_nextSlot = g_nextSlot % 255 + 1;
  g_typing[g_nextSlot] = characters;
  return kTypingBit | (LPARAM)g_nextSlot << 16;
}

bool KeyTyping(LPARAM lParam, std::string* characters) {
  if (!(lParam & kTypingBit)) return false;
  std::lock_guard<std::mutex> g(g_m);
  if (characters) *characters = g_typing[(lParam >> 16) & 0xFF];
  return true;
}

void SetOtherGroupLetter(OtherGroupLetter fn) {
  std::lock_guard<std::mutex> g(g_m);
  g_otherGroup = fn;
}

UINT OtherGroupLetterOf(UINT ch) {
  OtherGroupLetter fn;
  {
    std::lock_guard<std::mutex> g(g_m);
    fn = g_otherGroup;
  }
  return fn && ch ? fn(ch) : 0;
}

}  // namespace quilex::user

using namespace quilex::user;

SHORT GetKeyState(int vk) {
  std::lock_guard<std::mutex> g(g_m);
  BYTE k = g_keys[vk & 0xFF];
  return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}
SHORT GetAsyncKeyState(int vk) {
  std::lock_guard<std::mutex> g(g_m);
  return (SHORT)((g_keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}
BOOL GetKeyboardState(PBYTE p) {
  if (!p) return FALSE;
  std::lock_guard<std::mutex> g(g_m);
  memcpy(p, g_keys, 256);
  return TRUE;
}
BOOL SetKeyboardState(LPBYTE p) {
  if (!p) return FALSE;
  std::lock_guard<std::mutex> g(g_m);
  memcpy(g_keys, p, 256);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = CursorPos();
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  std::lock_guard<std::mutex> g(g_m);
  if (g_clipped) {
    x = std::max<int>(g_clip.left, std::min<int>(x, g_clip.right - 1));
    y = std::max<int>(g_clip.top, std::min<int>(y, g_clip.bottom - 1));
  }
  SetCursorPosition(POINT{x, y});
  return TRUE;
}
namespace {
std::atomic<quilex::user::CursorHook> g_cursorHook{nullptr};
}
namespace quilex::user {
void SetCursorHook(CursorHook fn) { g_cursorHook = fn; }
}  // namespace quilex::user

HCURSOR SetCursor(HCURSOR h) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> g(g_m);
    old = g_cursor;
    g_cursor = h;
  }
  if (old != h)
    if (quilex::user::CursorHook hook = g_cursorHook) hook(h);
  return old;
}
HCURSOR GetCursor() {
  std::lock_guard<std::mutex> g(g_m);
  return g_cursor;
}
int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> g(g_m);
  return show ? ++g_showCount : --g_showCount;
}
BOOL ClipCursor(const RECT* r) {
  std::lock_guard<std::mutex> g(g_m);
  g_clipped = r != nullptr;
  if (r) g_clip = *r;
  return TRUE;
}
BOOL GetClipCursor(LPRECT r) {
  if (!r) return FALSE;
  std::lock_guard<std::mutex> g(g_m);
  *r = g_clipped ? g_clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}
UINT GetDoubleClickTime() { return 500; }
