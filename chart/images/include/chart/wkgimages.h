// Picture files for the chart's file-image fills read through the toolkit's
// image classes (device-independent bitmaps, then JPEG).  The chart engine
// reads no picture format itself: a program that shows file-image fills calls
// WKGUseToolkitImages() once at start-up.
#pragma once

#include <platform/cdc.h>

// Registers ReadChartImageFile as the chart's picture reader (process-wide).
void WKGUseToolkitImages();
// Reads a picture file into a bitmap compatible with the screen; false when no
// image class reads it.
bool ReadChartImageFile(const CString& path, CBitmap& out);
