// Message boxes and the common dialogs.  See platform/dialogs/RULES.md.
#pragma once

#include <platform/commdlg.h>
#include <platform/msgbox.h>
