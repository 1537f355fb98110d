// Jorn's dialogs for the dialog-text test.
#pragma once

#include "resource.h"

inline const DialogTextsEntry kDialogTexts[] = {
    {IDD_ABOUTBOX, {}},
    {IDD_OPTIONS, {}},
    {IDD_RANGE, {}},
};
