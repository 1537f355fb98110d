// Small helpers the dialog controls share.
#pragma once

#include <platform/dialog.h>

namespace sec_controls {
// Moves the focus to the next (or previous) tab stop after a control in its
// dialog; an edit there gets its whole text selected.
void FocusTabStop(CWnd* pCtl, BOOL bPrevious);
}  // namespace sec_controls
