// The system's menu marks: the bitmaps LoadBitmap gives for a null instance
// and these ids, and the size of a menu's check-mark column.
#pragma once

#include <platform/types.h>

#define OBM_MNARROW 32739  // the arrow of an item with a sub-menu
#define OBM_CHECK 32760    // the tick of a checked item

#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72

// The check-mark size: width in the low word, height in the high word.
LONG GetMenuCheckMarkDimensions();
