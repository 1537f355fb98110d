// Layout text (layout files chosen by the user, lines the preview appends).
#include <chart/wkgwizres.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int refused = 0;
  auto layouts = wkgwiz::ParseLayouts(reinterpret_cast<const char*>(data), size, &refused);
  for (const auto& l : layouts)
    for (const auto& e : l) (void)wkgwiz::FormatLayoutEntry(e);
  return 0;
}
