// Private window messages between a grid window, its cell controls and the
// sheet tabs.  One set of numbers; the second name of a pair is the one the
// grid window's handlers use.
#pragma once

#include <platform/core.h>

enum : UINT {
  GXM_CANRENAMESHEET = 0x790,  // answers the parameter object's control flag
  GXM_GETPARAMFLAG = GXM_CANRENAMESHEET,
  GXM_SHEETNAMECHANGED = 0x791,  // wParam: tab index
  GXM_CANACTIVATESHEET = 0x792,  // check (store and validate) the current cell
  GXM_CHECKCURRENTCELL = GXM_CANACTIVATESHEET,
  GXM_NAVIGATE = 0x7A3,  // wParam: navigation type, lParam: value
  GXM_SIZELOCK = 0x7CB,  // wParam: lock on/off
  GXM_GETZOOM = 2015,    // zoom of a window under a wheel plug-in
  GXM_SETZOOM = 2016,    // wParam: the percentage
};

// Timers of the grid window.
enum : UINT_PTR { GX_TIMER_PANNING = 991, GX_TIMER_AUTOSCROLL = 992 };
