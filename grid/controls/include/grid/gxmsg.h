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
  GXM_NAVIGATE = 0x7A3,     // wParam: navigation type, lParam: value
  GXM_SIZELOCK = 0x7CB,     // wParam: lock on/off
  GXM_PAINTPOSTED = 0x7CC,  // posted to itself: the cells that changes left waiting are invalidated
  GXM_GETZOOM = 2015,       // zoom of a window under a wheel plug-in
  GXM_SETZOOM = 2016,       // wParam: the percentage
};

// Between the sheet tabs' beam, the tab window and the sheets.
enum : UINT {
  GXM_TABSELECTED = 0x785,             // beam to owner (posted), wParam: tab index
  GXM_BEGINRENAME = 0x786,             // beam to owner (posted), wParam: tab index
  GXM_CANSWITCHTAB = 0x787,            // beam to owner, wParam: tab index; nonzero refuses
  GXM_SHEETINSERTED = 0x78F,           // tab window to the new sheet, wParam: tab index
  GXM_ENDRENAME = 0x799,               // rename box to tab window
  GXM_CANCELRENAME = 0x79A,            // rename box or beam to tab window
  GXM_HOLDSHEETUPDATE = GXM_SIZELOCK,  // tab window to the active sheet: 1 before a resize, 0 after
};

// From a drop-down list to its cell.
enum : UINT { GXM_LISTACCEPT = 0x7AD, GXM_LISTCLOSE = 0x7B8, GXM_LISTSELCHANGE = 0x7C3, GXM_LISTKILLFOCUS = 0x7C4 };

// Timers of the grid window.
enum : UINT_PTR { GX_TIMER_PANNING = 991, GX_TIMER_AUTOSCROLL = 992 };
