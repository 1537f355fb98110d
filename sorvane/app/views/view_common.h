// Small services every Sorvane view uses: its document and the data road
// behind it, its frame's caption and size, its pop-up menu.
#pragma once

#include <platform/framework.h>

namespace quilex::sorvane {
class SorvaneDocCore;
class SorvaneEngine;
}  // namespace quilex::sorvane

namespace quilex::sorvane::views {

// The document part of the view's document (none without a document).
SorvaneDocCore* DocOf(const CView* view);
// The data road the document is attached to (none without one).
SorvaneEngine* EngineOf(const CView* view);

// Sets the frame's caption when it differs from what the frame shows.
void SetFrameCaption(CView* view, const char* text);
// Sub-menu 0 of the menu resource at the point (screen coordinates), tracked
// with the right button; from the keyboard (-1, -1) at the client area's
// top-left corner plus 5 pixels.
void TrackViewMenu(CView* view, UINT menuId, CPoint point);
// "Peri-Event Histograms for %s" with the selected event's name, or the
// given text when no event is selected.
CString HistogramsCaption(const CView* view, const char* noEvent = "Peri-Event Histograms");
// A command of the main frame (the numerical views' openers).
void MainFrameCommand(UINT id);

}  // namespace quilex::sorvane::views
