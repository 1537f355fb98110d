// Window placement helpers of the view frames.
#pragma once

#include <platform/types.h>

namespace quilex::sorvane {

// Centres the window on a virtual screen of 1280 x 1024 pixels (fixed, not
// the real screen), keeps its size and shows it.
void CenterOnScreen(HWND hwnd);

}  // namespace quilex::sorvane
