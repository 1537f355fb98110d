// A cheap millisecond tick for code that reads the time very often and needs
// it only to a few milliseconds (delays before a wait cursor, update
// intervals): the tick of the current clock, taken from the system's coarse
// monotonic clock (updated once per scheduler tick) instead of the precise
// one.  It runs on the timeline of GetTickCount and never ahead of it.  On
// the virtual clock it is GetTickCount.
#pragma once

#include <platform/types.h>

namespace quilex {

DWORD CoarseTickCount();

}  // namespace quilex
