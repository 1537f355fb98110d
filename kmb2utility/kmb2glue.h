// The services of the system layer the utility's engine uses that are not
// yet plain platform calls: loading modules by name, the local time as text
// for report stamps, and starting a process with an argument vector.
#pragma once

#include <platform/core.h>

#include <functional>
#include <string>
#include <vector>

namespace quilex::kmb2 {

// ---- modules -------------------------------------------------------------------------
// "nidaq32.dll" and "nidex32.dll" are looked up in the module map first (set by
// the program at start-up or by tests), then as lib<name>.so beside the program.
void MapModule(const std::string& name, const std::string& path);  // empty path: the module is missing
void ClearModuleMap();
HMODULE LoadModule(LPCSTR name);
void* GetModuleProc(HMODULE module, LPCSTR name);
void FreeModule(HMODULE module);

// ---- clock -------------------------------------------------------------------------------
// The local time of the layer's clock formatted with strftime's format.
CString LocalTimeText(LPCSTR format);

// ---- processes ------------------------------------------------------------------------------
// Starts `argv[0]` with exactly these arguments (no shell parses them) in the
// current directory and waits until it ends.  A script ending in .bat is run
// by /bin/sh.  Returns false when the process could not be started.
bool RunProcessAndWait(const std::vector<std::string>& argv);

}  // namespace quilex::kmb2
