// What the system says about itself: its version, system message texts, the
// process's working set, local memory.
//
// The layer reports one fixed version: Windows NT 5.0, build 2195, Service
// Pack 4.  Programs that choose a look by version take their "version 4 or
// later, NT" branch; no visual-theme library is reported (see the user
// module), so every picture stays classic.
#pragma once

#include <platform/locale.h>
#include <platform/types.h>

#include <cstdarg>

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFO* LPOSVERSIONINFO;

struct OSVERSIONINFOEXA : OSVERSIONINFOA {
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;

// Major version in the low byte, minor in the next, the build in the high
// word (the top bit clear: an NT system).
DWORD GetVersion();
// Fills an OSVERSIONINFO or OSVERSIONINFOEX chosen by dwOSVersionInfoSize;
// another size fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionEx(OSVERSIONINFO* lpVersionInformation);
inline BOOL GetVersionEx(OSVERSIONINFOEX* p) { return GetVersionEx(static_cast<OSVERSIONINFO*>(p)); }
inline BOOL GetVersionExA(OSVERSIONINFO* p) { return GetVersionEx(p); }

// The calling process (a pseudo handle that needs no closing).
HANDLE GetCurrentProcess();
// Accepted and without effect (the kernel manages the working set); both
// sizes (SIZE_T)-1 ask to trim.  FALSE with ERROR_INVALID_PARAMETER when the
// minimum exceeds the maximum.
BOOL SetProcessWorkingSetSize(HANDLE hProcess, SIZE_T dwMinimumWorkingSetSize, SIZE_T dwMaximumWorkingSetSize);

// Local memory (fixed blocks).
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalFree(HLOCAL hMem);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define ERROR_MR_MID_NOT_FOUND 317L
#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

// The system's text of an error code (a Win32 error or an HRESULT), ending in
// "\r\n", or of a text given with FORMAT_MESSAGE_FROM_STRING (inserts are not
// expanded: FORMAT_MESSAGE_IGNORE_INSERTS is required then).  With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer receives a block for LocalFree.
// Returns the characters written without the zero; 0 with
// ERROR_MR_MID_NOT_FOUND for a code without a text, ERROR_INSUFFICIENT_BUFFER
// when it does not fit.
DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                    va_list* Arguments);
inline DWORD FormatMessageA(DWORD f, LPCVOID s, DWORD id, DWORD lang, LPSTR b, DWORD n, va_list* a) {
  return FormatMessage(f, s, id, lang, b, n, a);
}
