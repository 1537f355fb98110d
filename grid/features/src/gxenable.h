// Creating a feature object for a grid: once, into the core's pointer, and
// owned by the core from then on.
#pragma once

#include <grid/gxcore.h>

template <class Imp, class Base>
void GXEnableImp(CGXGridCore* pGrid, Base*& slot) {
  if (slot) return;
  auto* p = new Imp;
  slot = p;
  pGrid->AddImplementation(p);
}

// Gives the properties' header, footer and token calls to the print
// implementation of the first grid using them.
void GXEnablePropertiesPrinting();
