// Window placement helpers of the view frames.
#pragma once

#include <platform/types.h>

#include <string>

namespace quilex::sorvane {

// Centres the window on a virtual screen of 1280 x 1024 pixels (fixed, not
// the real screen), keeps its size and shows it.
void CenterOnScreen(HWND hwnd);

// The main window's normal rectangle from the profile's "Window Size" "Rect":
// four integers (left, top, right, bottom) separated by blanks, as written
// with "%04d %04d %04d %04d" and with any number of digits and a sign.  An
// empty value, one that is not four such numbers, or a rectangle without
// area gives (10, 10)-(790, 590) from the top-left corner of the primary
// monitor's work area (quilex::user::OnThePrimaryMonitor), where the program
// opens at its first start.
RECT SavedWindowRect(const std::string& text);

}  // namespace quilex::sorvane
