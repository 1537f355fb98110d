// The few services of the system layer the utility's engine uses: loading
// modules by name, sleeping, the local time for report stamps, and starting a
// process.  They go through here so that tests can run the engine on a
// virtual clock.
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
// Sleeps on the clock in force; tests switch to a virtual clock that only
// advances the time.
void SleepMs(DWORD ms);
DWORD TickCount();
// The local time formatted with strftime's format.
CString LocalTimeText(LPCSTR format);
// Virtual clock: starts at the given local time (seconds since the epoch,
// read as UTC so that stamps do not depend on the time zone) and advances only
// by SleepMs.  `hook` is called on every sleep (tests use it to act "later").
void UseVirtualClock(long long startSeconds, std::function<void(DWORD)> hook = nullptr);
void UseRealClock();

// ---- processes ------------------------------------------------------------------------------
// Starts `argv[0]` with exactly these arguments (no shell parses them) in the
// current directory and waits until it ends.  A script ending in .bat is run
// by /bin/sh.  Returns false when the process could not be started.
bool RunProcessAndWait(const std::vector<std::string>& argv);

}  // namespace quilex::kmb2
