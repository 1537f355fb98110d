// The offscreen backend: top-level windows are images, and tests drive the
// windows of the calling thread with input by screen position.
//
// Each call turns one device event into the messages the window system
// delivers (posted to the queues of the windows' threads; SendMessage for
// hit testing, activation and cursor questions) and then, like a message
// loop, dispatches the calling thread's messages and paints.
#pragma once

#include <platform/user.h>

#include <functional>
#include <string>
#include <vector>

namespace quilex::offscreen {

enum class Button { Left, Right, Middle };

void MoveMouse(int x, int y);
void ButtonDown(int x, int y, Button b = Button::Left);
void ButtonUp(int x, int y, Button b = Button::Left);
// Down and up at one place, as a script (so a press that starts a loop, on
// a scroll bar or a caption button, gets its release inside that loop).
// A lone ButtonDown that starts such a loop waits for input: use Click or
// Play for those.
void Click(int x, int y, Button b = Button::Left);
// One wheel event of `delta` (WHEEL_DELTA = 120 per notch) to the focus window.
void Wheel(int x, int y, int delta);
// A key press or release (virtual key), to the focus window (else the active
// window): WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is
// down (or for F10).  TranslateMessage in the loop makes the characters.
void Key(UINT vk, bool down);
// Press and release.
void Press(UINT vk);
// Types ASCII text with the keys (and Shift) that make each character;
// other bytes arrive as WM_CHAR.
void Type(const std::string& text);

// A script of device events for code that runs its own message loop (drags,
// trackers, modal loops): the events are held back and delivered one at a
// time whenever the calling thread's queue has nothing for GetMessage /
// PeekMessage / WaitMessage, inside any loop.  `Play` then pumps until every
// event is delivered and the queue is empty.
struct Event {
  enum Kind { Move, Down, Up, KeyDown, KeyUp, Run, Wheel, Char } kind;
  int x = 0, y = 0;
  Button button = Button::Left;
  UINT vk = 0;
  std::function<void()> run;  // Kind Run: called when its turn comes
  int delta = 0;              // Kind Wheel: as Wheel's
  // Kind Char: `vk` is one byte of a character no key makes (another
  // alphabet, an input method), posted as a desktop backend posts it:
  // WM_CHAR, or WM_SYSCHAR while Alt is held without Control.
};
void Play(std::vector<Event> events);

// Runs the calling thread's messages (TranslateMessage + DispatchMessage) and
// paints, until nothing is left.
void Pump();
// Writes the image of a top-level window as PNG (after painting what is due).
bool WritePng(HWND topLevel, const std::string& path);

// The time between presses that still make a double click follows the
// layer's clock (quilex::user::Tick); tests may forget the last press.
void ForgetLastClick();

}  // namespace quilex::offscreen
