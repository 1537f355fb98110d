// The grid library's own string resources (control and user-attribute
// names, the attribute editors' choice lists).
#pragma once

#include <platform/core.h>

// Registers the library's resources with the program (done by the
// library's start-up; more calls do nothing).
void GXRegisterGridResources();
// One of the grid's strings; a missing one throws the resource exception.
CString LoadGridResourceString(UINT nID);
