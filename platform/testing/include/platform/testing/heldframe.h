// A program's frame for tests of the input that reaches it while a modal
// window of it is up: a menu bar, accelerators, a docked toolbar with a
// gripper, a push button and an edit.  It notes every command it runs and
// the input its edit gets.
#pragma once

#include <platform/controls.h>
#include <platform/ctrlbar.h>
#include <platform/framework.h>

#include <vector>

namespace quilex::testing {

// An edit that counts the mouse presses, keys, characters and wheel turns
// it gets.
class InputCountingEdit : public CEdit {
 public:
  int inputs = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class HeldFrame : public CFrameWnd {
 public:
  // The toolbar, menu and accelerators are the test program's resources of
  // id `resource`; the push button sends command `push`.
  HeldFrame(UINT resource, UINT push) : resource_(resource), push_(push) {}
  // Made, with its menu and accelerators, shown, at `rect` on the screen.
  BOOL Make(const RECT& rect, LPCTSTR title);
  bool Ran(UINT id) const;

  CToolBar toolbar;
  CButton push;  // and the edit below where modal windows open (centred over the frame)
  InputCountingEdit edit;
  std::vector<UINT> commands;  // every command (0x8000 to 0xDFFF) the frame ran

 protected:
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnCommandRange(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  UINT resource_, push_;
};

// Another top-level window of the program (not owned by the frame), with a
// push button whose clicks it counts: a modal window holds it too.
class FreeWindow {
 public:
  FreeWindow(const RECT& rect, LPCTSTR title);
  ~FreeWindow();
  FreeWindow(const FreeWindow&) = delete;
  FreeWindow& operator=(const FreeWindow&) = delete;
  HWND window = nullptr, button = nullptr;
  int presses = 0;
};

// The centre of a window on the screen.
POINT CentreOf(HWND hWnd);
// A place near the top of a window (its caption row) that answers `hit` to
// WM_NCHITTEST (HTCLOSE, HTCAPTION ...), or (-1, -1).
POINT WhereHit(HWND hWnd, LRESULT hit);

}  // namespace quilex::testing
