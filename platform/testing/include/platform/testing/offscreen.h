// Tests of windows on the offscreen backend: pictures of top-level windows
// against references, and a fixture for dialogs driven by scripted keys and
// clicks.
#pragma once

#include <platform/offscreen.h>
#include <platform/testing/fonts.h>
#include <platform/testing/picture.h>
#include <platform/testing/session.h>

#include <functional>
#include <string>
#include <vector>

namespace quilex::testing {

// The picture of a top-level window against a reference (see picture.h).
// `paintFirst`: paint what is due first (offscreen::WritePng); false takes
// the image as it is, for a picture taken inside a loop that has painted.
::testing::AssertionResult WindowMatchesReference(HWND top, const std::string& reference, Tolerance tolerance = {},
                                                  bool paintFirst = true);

// The pixels of a window's client area as it shows them, once what is due
// is painted (read back from the window, on any backend).
Pixels ClientPixels(HWND w);

// Drags a top-level window by its caption, as the user does with the mouse:
// the press on the caption, the release at `to` (where the pressed point
// goes), with Ctrl held when `ctrl`.  False when the window shows no caption.
bool DragByCaption(HWND top, POINT to, bool ctrl);
// Drags a part of a top-level window (`hit`: HTCAPTION, a sizing border such
// as HTBOTTOM or HTRIGHT) as the user does: the press on the first point of
// the window's middle column or row that hits it, the release at `to`.
// False when no such point is found.
bool DragByPart(HWND top, LRESULT hit, POINT to, bool ctrl = false);

// Drags the thumb of a window's own scroll bar (`bar`: SB_HORZ or SB_VERT)
// with the mouse, as a user does: pressed in its middle, moved to `fraction`
// (0 to 1) of the track's room and let go.  `control`: the bar is a
// scroll-bar control's (`w` is the control, `bar` says which way it lies).
// Answers the bar's position there (what the window should show after it).
int DragScrollThumb(HWND w, int bar, double fraction, bool control = false);

// A session on the offscreen backend with a visible owner window for
// dialogs, and the pieces of the scripts that drive them.
class DialogTest : public SessionTest {
 protected:
  using Ev = quilex::offscreen::Event;
  using Script = std::vector<Ev>;

  void SetUp() override;
  void TearDown() override;

  // Runs `doModal` (a dialog's DoModal) with `script` as the user's input;
  // returns its result (-2 when it never ran).
  static INT_PTR RunModal(const std::function<INT_PTR()>& doModal, Script script);
  template <class Dialog>
  static INT_PTR Run(Dialog& dialog, Script script) {
    return RunModal([&] { return (INT_PTR)dialog.DoModal(); }, std::move(script));
  }

  // A key pressed and released; with a modifier held around it.
  static void Key(Script& s, UINT vk);
  static void With(Script& s, UINT modifier, UINT vk);
  static void ShiftTab(Script& s) { With(s, VK_SHIFT, VK_TAB); }
  static void Alt(Script& s, UINT vk) { With(s, VK_MENU, vk); }
  // Lower-case letters and digits, by their keys.
  static void Type(Script& s, const std::string& text);
  // A check run at its turn in the script.
  static void Check(Script& s, std::function<void()> f);
  // A left click at a screen point.
  static void ClickAt(Script& s, POINT p);

  // The owner window's size, set by a fixture before SetUp.
  int owner_width_ = 500, owner_height_ = 400;
  HWND owner_ = nullptr;
};

}  // namespace quilex::testing
