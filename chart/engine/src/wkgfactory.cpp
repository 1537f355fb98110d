// Building components by type id.
#include <chart/wkgcompound.h>
#include <chart/wkglabel.h>
#include <chart/wkgraph.h>

WKGraphComponent* WKGraph::CreateComponent(int typeId, int measurement, const RECT* rect, unsigned border,
                                           unsigned shadow, unsigned fill, unsigned graphType, unsigned axisType) {
  return nullptr;
}
