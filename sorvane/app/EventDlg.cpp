#include "EventDlg.h"

#include "AppDialogs.h"
#include "SorvaneDoc.h"

int RunEventDialog(CSorvaneDoc*, quilex::sorvane::EventDialogData&) {
  return quilex::sorvane::kDialogCancel;
}

int RunUnitDialog(CSorvaneDoc*, quilex::sorvane::UnitDialogData&) { return quilex::sorvane::kDialogCancel; }
