// Window classes of the rich edit.
#include <platform/controls.h>

namespace quilex::controls {
void RegisterRichEditClasses() {}
}  // namespace quilex::controls
