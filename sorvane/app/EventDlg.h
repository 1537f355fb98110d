// The event and unit definition dialogs ("Add New Event(s)", "Edit Event",
// "Add New Unit(s)", "Edit Unit") and the runs of the document's add loops.
#pragma once

#include <platform/dialog.h>

#include <sorvane/sorvane_doc.h>

class CSorvaneDoc;

int RunEventDialog(CSorvaneDoc* doc, quilex::sorvane::EventDialogData& data);
int RunUnitDialog(CSorvaneDoc* doc, quilex::sorvane::UnitDialogData& data);
