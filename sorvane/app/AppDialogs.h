// Running Sorvane's modal dialogs: on a desktop the user answers them;
// without one (the offscreen backend) nobody can, so a dialog is not run and
// what it would set keeps its value.  Tests that drive dialogs switch them on.
#pragma once

#include <platform/dialog.h>

bool SorvaneDialogsCanRun();
void SetSorvaneDialogsCanRun(bool on);
// DoModal when dialogs can run; else IDCANCEL with a line in the debug output.
INT_PTR RunDialog(CDialog& dialog);
