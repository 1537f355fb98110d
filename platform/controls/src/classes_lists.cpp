// Window classes of the combo box and list-box relatives.
#include <platform/controls.h>

namespace quilex::controls {
void RegisterListClasses() {}
}  // namespace quilex::controls
