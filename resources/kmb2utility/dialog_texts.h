// KMB2_Utility's dialogs for the dialog-text test.
#pragma once

#include "resource.h"

inline const DialogTextsEntry kDialogTexts[] = {
    {IDD_ABOUTBOX, {}},
    {IDD_SWUTILITY, {}},
    {IDD_BASICCMDS, {}},
};
