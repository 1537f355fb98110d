// A host window for controls on the offscreen backend, with a log of the
// notifications the controls send it, and reference-image comparison.
#pragma once

#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qxtest {

struct Command {
  int id;
  int code;
  HWND from;
};

struct Scroll {
  UINT msg;  // WM_HSCROLL or WM_VSCROLL
  int code;
  int pos;
  HWND from;
  int whole;  // the position in full (quilex::user::ScrollMessagePos)
};

class ControlsTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A child control of the host window.
  HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id = 0);
  // Screen position of a client point of a control.
  static POINT At(HWND h, int x, int y);

 public:
  static std::vector<Command> commands;
  static std::vector<UINT> drawItems;
  static std::vector<Scroll> scrolls;  // WM_HSCROLL / WM_VSCROLL from scroll-bar controls
  static HBRUSH staticBrush;           // the host's answer to WM_CTLCOLORSTATIC, when set

 protected:
  HWND host_ = nullptr;
};

// Compares the host's image with tests/ref/<name>.png (a channel may differ by
// `tol`; see <platform/testing/picture.h>).
::testing::AssertionResult MatchesReference(HWND top, const std::string& name, int tol = 8);

}  // namespace qxtest
