// Device events turned into the window system's messages, without running
// them: the offscreen backend's test API and the desktop backend share these.
#pragma once

#include <platform/user.h>

#include <string>

namespace quilex::backend::input {
// kind: 0 move, 1 press, 2 release; button: 0 left, 1 right, 2 middle.
// pt in screen coordinates; `over`: the top-level window the desktop says
// the pointer is over (null: the one the layer has at pt).
void Mouse(int kind, POINT pt, int button, HWND over = nullptr);
// One wheel event of delta (WHEEL_DELTA per notch) at pt.
void Wheel(POINT pt, int delta);
// A key press or release (virtual key) to the focus window.
void Key(UINT vk, bool down);
// A key pressed that types `characters` (the desktop's layout's, whatever
// the layer's own table gives the key; none: a key that types nothing).
void TypingKey(UINT vk, const std::string& characters);
// The key (US layout) and whether Shift is needed that type an ASCII
// character; false for characters no key makes.
bool KeyOfChar(char c, UINT* vk, bool* shift);
// A character the keys cannot make (another layout, an input method): WM_CHAR.
void Char(UINT ch);
// The same typed with Alt held (a mnemonic): WM_SYSCHAR.
void SysChar(UINT ch);
}  // namespace quilex::backend::input
