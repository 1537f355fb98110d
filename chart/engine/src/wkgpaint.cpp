// Component painting (border, shadow, fill) and the data-item drawing
// services.
#include <chart/wkgcomponent.h>
#include <chart/wkglabel.h>
#include <chart/wkgraph.h>

void WKGraphComponent::DrawFill() {}
void WKGraphComponent::DrawFrame() {}
void WKGraphComponent::DrawShadow() {}
void WKGraphComponent::FillPolygon(POINT*, int, WKGraphStyle*, int) {}
void WKGraphComponent::FramePolyline(POINT*, int, WKGraphStyle*, int) {}
void WKGraphComponent::FrameRegion(CRgn*, WKGraphStyle*, int, int) {}
void WKGraphComponent::FillRegion(CRgn*, WKGraphStyle*, int, int) {}
void WKGraphComponent::DrawLine(int, int, int, int, WKGraphStyle*, int, int, WKGraphData*) {}
void WKGraphComponent::DrawDataLine(int, int, int, int, WKGraphStyle*, int, WKGraphData*) {}
void WKGraphComponent::DrawDataShape(int, int, int, int, int, int, WKGraphStyle*, int, WKGraphData*) {}
void WKGraphComponent::DrawWiget(int, int, WKGraphStyle*, WKGraphData*) {}
void WKGraphComponent::DrawLineEnd(int, int, WKGraphStyle*, int, double) {}
void WKGraphComponent::DrawMarker(int, int, WKGraphStyle*, WKGraphData*) {}
void WKGraphComponent::DrawDataLabel(int, int, WKGraphData*) {}
void WKGraphComponent::ApplyLabelPlacement(WKGraphStyle*, WKGraphLabel*) {}
WKGraphLabel* WKGraphComponent::CreateDataLabel() { return new WKGraphLabel; }
