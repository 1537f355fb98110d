/*
 * Searches a snapshot of the running processes for an executable name, and keeps the front end's
 * program name in a pointer that callers can replace.
 */
#include <jorn/JornStartUp.h>

#include <platform/process.h>
#include <platform/sync.h>

#include <cstring>

namespace quilex::jorn {

bool IsProgramRunning(const char* exeName) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (!snap || snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 pe{};
  // Process32First fails unless this size is set beforehand.
  pe.dwSize = sizeof pe;
  bool found = false;
  for (BOOL more = Process32First(snap, &pe); more && !found; more = Process32Next(snap, &pe))
    found = std::strcmp(pe.szExeFile, exeName) == 0;
  CloseHandle(snap);
  return found;
}

const char*& FrontEndProgramName() {
  static const char* name = kFrontEndProgram;
  return name;
}

}  // namespace quilex::jorn
