// Mox's dialogs for the dialog-text test, with the widest texts its code
// puts into them.
#pragma once

#include "resource.h"

inline const DialogTextsEntry kDialogTexts[] = {
    {IDD_MOX_DIALOG,
     {{IDC_CONNECT, "Connect"},
      {IDC_CONNECT, "Start"},
      {IDC_FREEZE, "freeze"},
      {IDC_FREEZE, "run"},
      {IDC_CONTLABEL, "64 continuous chans selected"},
      {IDC_TRIGLABEL, "64 spike trigger chans selected"},
      {IDC_TRIGLABEL, "17 event trigger chans selected"}}},
    {IDD_CHANDLG, {}},
    {IDD_OPTIONSDLG, {}},
    {IDD_ABOUTBOX, {}},
};
