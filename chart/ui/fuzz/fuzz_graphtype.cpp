// The wizard's GRAPHTYPE lines: chart types with keywords, and the value lists.
#include <chart/wkgwizres.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  (void)wkgwiz::ParseGraphTypeList(text, size, true);
  (void)wkgwiz::ParseGraphTypeList(text, size, false);
  return 0;
}
