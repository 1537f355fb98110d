// Common-control tests: controls live in a sink window (a child of the host)
// that records the WM_NOTIFY messages they send, with an answer to give.
#pragma once

#include "fixture.h"

#include <platform/commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace qxtest {

struct Note {
  UINT code;
  UINT action = 0;  // NMTREEVIEW::action
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  LPARAM newParam = 0;
};

class CommonTest : public ControlsTest {
 protected:
  void SetUp() override;
  // A control inside the sink.
  HWND MakeIn(const char* cls, DWORD style, int x, int y, int w, int h, int id = 100);
  HWND sink_ = nullptr;

 public:
  static std::vector<Note> notes;
  // The sink answers `answer` to a notification with code `refuse` (0: none).
  static UINT refuse;
  static LRESULT answer;
  // Runs for every notification before the answer (the parent's own handling).
  static std::function<void(UINT code)> onNote;
};

}  // namespace qxtest
