/*
 * Answers Win32 calls about the system version, local memory and error texts from fixed constants,
 * two tables and the C heap. Both version calls read the same constants, so a program gets one
 * answer whichever it asks. FormatMessage takes system texts from TextOf and can hand out a block
 * from LocalAlloc, which the caller gives back through LocalFree. A call that fails sets the last
 * error and returns zero, FALSE or null.
 */
#include <platform/errors.h>
#include <platform/sysinfo.h>
#include <platform/variant.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kMajor = 5, kMinor = 0, kBuild = 2195;
const char kServicePack[] = "Service Pack 4";

struct SystemText {
  DWORD code;
  const char* text;
};

// Win32 errors by number; HRESULTs of the Win32 facility read the same texts.
const SystemText kWin32Texts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {32, "The process cannot access the file because it is being used by another process."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {183, "Cannot create a file when that file already exists."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {1004, "Invalid flags."},
    {1223, "The operation was canceled by the user."},
    {1460, "This operation returned because the timeout period expired."},
};

// Matched by the whole 32-bit code, so a new entry of the 0x8007 range belongs in the Win32 table
// instead, under its low 16 bits.
const SystemText kHresultTexts[] = {
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80020005, "Type mismatch."},
    {0x8002000A, "Out of present range."},
    {0x80030002, "The file could not be found."},
    {0x80030050, "The file already exists."},
    {0x80040005, "Object is not running"},
    {0x80040064, "Invalid FORMATETC structure"},
    {0x80040154, "Class not registered"},
    {0x800401D0, "OpenClipboard Failed"},
    {0x800401F0, "CoInitialize has not been called."},
    {0x800401F3, "Invalid class string"},
    {0x80080005, "Server execution failed"},
};

// Null when neither table has the code. 0x80070005 is cut to 5 and reads "Access is denied.";
// 0x80004005 is not cut, misses the first table and is found in the second.
const char* TextOf(DWORD code) {
  DWORD win32 = code;
  if ((code & 0xFFFF0000) == 0x80070000) win32 = code & 0xFFFF;
  for (const SystemText& t : kWin32Texts)
    if (t.code == win32) return t.text;
  for (const SystemText& t : kHresultTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

}  // namespace

// Major version in the low byte, minor in the next, build in the high word: 5, 0 and 2195 give
// 0x08930005. The top bit stays clear, which marks the NT family.
DWORD GetVersion() { return kMajor | (kMinor << 8) | (kBuild << 16); }

BOOL GetVersionEx(OSVERSIONINFO* p) {
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller must set the size field first: it alone tells which struct is behind the pointer.
  // Nothing is written before it matches one of the two, and the longer struct's fields are
  // touched only when it is really there.
  bool ex = p->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX);
  if (!ex && p->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  p->dwMajorVersion = kMajor;
  p->dwMinorVersion = kMinor;
  p->dwBuildNumber = kBuild;
  p->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(p->szCSDVersion, 0, sizeof p->szCSDVersion);
  memcpy(p->szCSDVersion, kServicePack, sizeof kServicePack);
  if (ex) {
    auto* e = static_cast<OSVERSIONINFOEX*>(p);
    e->wServicePackMajor = 4;
    e->wServicePackMinor = 0;
    e->wSuiteMask = 0;
    e->wProductType = VER_NT_WORKSTATION;
    e->wReserved = 0;
  }
  return TRUE;
}

HANDLE GetCurrentProcess() { return (HANDLE)(intptr_t)-1; }

// Checks the sizes and changes nothing in the process. A minimum above the maximum is refused;
// both at -1 is the Win32 request to trim the working set and is accepted.
BOOL SetProcessWorkingSetSize(HANDLE, SIZE_T dwMinimumWorkingSetSize, SIZE_T dwMaximumWorkingSetSize) {
  bool trim = dwMinimumWorkingSetSize == (SIZE_T)-1 && dwMaximumWorkingSetSize == (SIZE_T)-1;
  if (!trim && dwMinimumWorkingSetSize > dwMaximumWorkingSetSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  // malloc(0) may return null, so a request for no bytes takes one: null then means only that
  // memory ran out.
  void* p = (uFlags & LMEM_ZEROINIT) ? calloc(1, uBytes ? uBytes : 1) : malloc(uBytes ? uBytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL LocalFree(HLOCAL hMem) {
  free(hMem);
  return nullptr;
}

DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, va_list*) {
  std::string text;
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    // Inserts such as %1 are never expanded, so a caller's own string is taken only with the flag
    // that asks for them to be left alone.
    if (!lpSource || !(dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    text = (const char*)lpSource;
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* t = TextOf(dwMessageId);
    if (!t) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
    text = std::string(t) + "\r\n";
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);  // no message tables in modules here
    return 0;
  }
  if (!lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here lpBuffer is really the address of the caller's pointer, and nSize is the least size to
    // allocate: a 19-character text with nSize 0 gets 20 bytes, with nSize 256 it gets 256.
    size_t size = text.size() + 1 > nSize ? text.size() + 1 : nSize;
    char* block = (char*)LocalAlloc(LMEM_FIXED, size);
    if (!block) return 0;
    memcpy(block, text.c_str(), text.size() + 1);
    *(LPSTR*)lpBuffer = block;
    return (DWORD)text.size();
  }
  // The terminating zero must fit too, but is not in the length returned: "Access is denied." with
  // its line end needs 20 bytes and answers 19. A short buffer is left untouched.
  if (nSize < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}
