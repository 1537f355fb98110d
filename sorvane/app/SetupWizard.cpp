#include "SetupWizard.h"

#include "AppDialogs.h"

#include <platform/debug.h>

void RunSetupWizard() {
  if (!SorvaneDialogsCanRun()) {
    OutputDebugString("Sorvane: setup wizard not shown (no display); its defaults apply\n");
    return;
  }
}
