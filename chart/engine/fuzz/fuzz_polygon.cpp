// Polygon text: any bytes either parse within their length or are refused;
// what parsed compiles, places and fits without reading past its points.
#include <chart/wkgpolygon.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> copy(data, data + size);  // not terminated: the parser must keep to the length
  WKGCompiledPolygon polygon;
  if (!WKGParsePolygonText(copy.data(), copy.size(), polygon)) return 0;
  polygon.GetPoints();
  polygon.SetScaleX(3.0);
  polygon.SetRotation(33.0);
  polygon.PlaceAt(10.0f, 20.0f);
  RECT r{0, 0, 100, 50};
  polygon.FitToRect(&r);
  return 0;
}
