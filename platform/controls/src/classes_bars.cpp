// Window classes of the status bar, toolbar, tool tips.
#include <platform/controls.h>

namespace quilex::controls {
void RegisterBarClasses() {}
}  // namespace quilex::controls
