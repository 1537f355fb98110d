// Menu template bytes into menu objects: any input either fails cleanly or
// gives a menu whose items can all be read and which destroys cleanly.
#include <platform/menu.h>

#include <cstddef>
#include <cstdint>

namespace {
void Walk(HMENU m, int depth) {
  int n = GetMenuItemCount(m);
  for (int i = 0; i < n; ++i) {
    char text[32];
    GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(m, i); sub && depth < 64) Walk(sub, depth + 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HMENU m = quilex::LoadMenuIndirect(data, size)) {
    Walk(m, 0);
    DestroyMenu(m);
  }
  return 0;
}
