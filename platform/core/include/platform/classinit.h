// Registering a class record by name at run time.
#pragma once

#include <platform/object.h>

// Registers a class record by name (for records made without the IMPLEMENT_
// macros, or to be sure a library's classes are known); a record already
// registered stays once.
void AfxClassInit(CRuntimeClass* pNewClass);
