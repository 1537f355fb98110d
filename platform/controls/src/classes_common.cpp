// Window classes of the trees, lists, tabs, headers, image lists.
#include <platform/controls.h>

namespace quilex::controls {
void RegisterCommonClasses() {}
}  // namespace quilex::controls
