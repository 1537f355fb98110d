// File mappings shared between the processes of a session.  A named mapping
// is a POSIX shared-memory object whose name is taken within the session (two
// sessions may use the same name without meeting).  A view mapped for reading
// only is read-only memory: writing to it faults.
#pragma once

#include <platform/errors.h>
#include <platform/registry.h>  // SECURITY_ATTRIBUTES
#include <platform/types.h>

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// Only page-file mappings (hFile INVALID_HANDLE_VALUE) are supported; the
// size must be above 0.  A name that exists opens that mapping and sets
// ERROR_ALREADY_EXISTS.
HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR lpName);
// NULL (ERROR_FILE_NOT_FOUND) when no mapping of that name exists.
HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// dwNumberOfBytesToMap 0 maps from the offset to the end.  The offset must be
// a multiple of the page size.  A view keeps its mapping alive after the
// mapping's handle is closed.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
#define CreateFileMappingA CreateFileMapping
#define OpenFileMappingA OpenFileMapping

namespace quilex {
// The size of a mapping (what a whole view covers), 0 for a bad handle.
uint64_t FileMappingSize(HANDLE hFileMappingObject);
// The size of the view at `base`, 0 when it is not a view.
SIZE_T ViewSize(LPCVOID base);
}  // namespace quilex
