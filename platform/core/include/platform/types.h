// Integer, handle and geometry types of the platform layer.
//
// The programs were written for a 32-bit platform: every type that crosses a
// boundary (mappings, command blocks, records, files, archives) has a fixed
// width here.  Pointer-sized types (WPARAM, LPARAM, LRESULT, *_PTR) follow the
// machine.  Window handles are 32-bit values (see HwndFromValue).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- integers -------------------------------------------------------------
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef uint32_t UINT;
// Stays 32 bits even where the compiler's own long has 64, so structures built from LONG keep
// their layout.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// Text is narrow here, so TCHAR strings and plain char strings are the same type.
typedef char TCHAR;
typedef char _TCHAR;
// Has the width of the compiler's wchar_t, so it is not a fixed 16-bit unit for stored data.
typedef wchar_t WCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef uint64_t DWORD64;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int8_t INT8;
typedef uint8_t UINT8;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

// Message parameters are pointer-sized, so a pointer passed through one is not cut.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed on purpose: a failure code has its top bit set and so compares below zero.
typedef LONG HRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef DWORD LCID;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef char* PSTR;
typedef const char* PCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef int* LPINT;
typedef UINT* LPUINT;
typedef UINT* PUINT;
typedef WORD* PWORD;
typedef LONG_PTR* PLONG_PTR;
typedef ULONG_PTR* PULONG_PTR;
typedef DWORD_PTR* PDWORD_PTR;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

// Literals stay as written because TCHAR is char.
#define _T(x) x
#define TEXT(x) x
#define CALLBACK
#define WINAPI
#define APIENTRY
#define PASCAL
#define AFXAPI
#define AFX_CDECL
#define __stdcall
#define __cdecl
#define FAR
#define NEAR
#define far
#define near
#define CONST const
#define afx_msg
#define AFX_EXT_CLASS
#define AFX_NOVTABLE

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

// ---- word and byte helpers ---------------------------------------------------
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
// HIBYTE(0x1234) is 0x12 and LOBYTE(0x1234) is 0x34.
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 only; on a 64-bit value the upper half is ignored. HIWORD(0x12345678) is
// 0x1234.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The low word comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. Each half is masked, so a
// negative low part does not spill into the high one: MAKELONG(-1, 0) is 0x0000FFFF.
#define MAKELONG(a, b) \
  ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The step through DWORD stops sign extension on 64-bit machines: MAKEWPARAM(0, 0x8000) is
// 0x80000000, not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short brings the sign back, so a low word of 0xFFFF reads as -1. Plain LOWORD would
// give 65535 for a point left of the origin.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// ---- colours -------------------------------------------------------------------
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// Red is the lowest byte: RGB(1, 2, 3) is 0x00030201, from which the three getters take 1, 2 and
// 3.
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// The top byte tells the kinds of COLORREF apart: 0 for RGB, 1 for a palette index, 2 for a
// palette-matched colour.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
// RGB leaves the top byte zero, so no colour it makes can equal these markers. CLR_INVALID and
// CLR_NONE share one value and cannot be told apart.
#define CLR_INVALID 0xFFFFFFFFu
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// ---- handles ---------------------------------------------------------------------
// Every handle kind is a distinct pointer type, so overloads and mistakes are
// caught by the compiler.  Window handles carry a 32-bit value that names the
// same window in every process of a session.
#define QUILEX_DECLARE_HANDLE(name) \
  struct name##__ {                 \
    int unused;                     \
  };                                \
  typedef struct name##__* name
// Each line creates a struct of its own, so passing an HMENU where an HWND is expected does not
// compile.
QUILEX_DECLARE_HANDLE(HWND);
QUILEX_DECLARE_HANDLE(HINSTANCE);
QUILEX_DECLARE_HANDLE(HMENU);
QUILEX_DECLARE_HANDLE(HDC);
QUILEX_DECLARE_HANDLE(HBRUSH);
QUILEX_DECLARE_HANDLE(HPEN);
QUILEX_DECLARE_HANDLE(HFONT);
QUILEX_DECLARE_HANDLE(HBITMAP);
QUILEX_DECLARE_HANDLE(HRGN);
QUILEX_DECLARE_HANDLE(HPALETTE);
QUILEX_DECLARE_HANDLE(HICON);
QUILEX_DECLARE_HANDLE(HKEY);
QUILEX_DECLARE_HANDLE(HACCEL);
QUILEX_DECLARE_HANDLE(HHOOK);
QUILEX_DECLARE_HANDLE(HDWP);
QUILEX_DECLARE_HANDLE(HRSRC);
QUILEX_DECLARE_HANDLE(HIMAGELIST);
QUILEX_DECLARE_HANDLE(HMONITOR);
// A plain void pointer: the typed handles convert to it silently, but coming back needs a cast
// that the compiler cannot check.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
// An alias and not a new kind, so an overload cannot tell HMODULE from HINSTANCE; the same holds
// for HCURSOR and HICON.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef void* HLOCAL;
typedef HKEY* PHKEY;

// All bits set at pointer width. It differs from null, so a test for null does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// A window handle as the 32-bit value that travels in command blocks and the
// registry, and back.
inline uint32_t HwndToValue(HWND h) { return (uint32_t)(uintptr_t)h; }
// Widens without sign, so any 32-bit value comes back unchanged from HwndToValue, and 0 becomes
// the null handle.
inline HWND HwndFromValue(uint32_t v) { return (HWND)(uintptr_t)v; }

// ---- geometry ------------------------------------------------------------------
struct tagPOINT {
  LONG x;
  LONG y;
};
typedef tagPOINT POINT;
typedef POINT* LPPOINT;
typedef POINT* PPOINT;
typedef const POINT* LPCPOINT;

struct tagSIZE {
  LONG cx;
  LONG cy;
};
typedef tagSIZE SIZE;
typedef SIZE* LPSIZE;
typedef SIZE* PSIZE;

// By the Windows convention right and bottom lie just outside the area, so the width is right -
// left.
struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef tagRECT RECT;
typedef RECT* LPRECT;
typedef RECT* PRECT;
typedef const RECT* LPCRECT;

struct tagPOINTS {
  SHORT x;
  SHORT y;
};
typedef tagPOINTS POINTS;

// Stops the build if a change to LONG or to a structure would alter the layout that shared and
// stored data rely on.
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16, "geometry is 32-bit");

// ---- large integers and times ---------------------------------------------------
union LARGE_INTEGER {
  // Overlays QuadPart with the low half first, which matches a little-endian machine: a QuadPart
  // of 0x100000002 shows HighPart 1 and LowPart 2.
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

// Two 32-bit halves, so it may be aligned to 4 bytes only. Combine them by shifting rather than by
// casting the address to a 64-bit pointer.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

// The day of the week stands between month and day, which matters for positional initialisers.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// ---- diagnostics ------------------------------------------------------------------
#include <cassert>
#ifndef ASSERT
#ifdef NDEBUG
// The argument disappears in NDEBUG builds, so it must not contain work the program needs.
#define ASSERT(f) ((void)0)
#else
#define ASSERT(f) assert(f)
#endif
#endif
// Evaluates its argument in every build and drops the result, so it suits calls with side effects
// but does not stop on failure.
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(cls, p) ((void)0)
#define UNUSED(x) ((void)(x))
#define UNUSED_ALWAYS(x) ((void)(x))
#define UNREFERENCED_PARAMETER(x) ((void)(x))
// Works on real arrays only; for a pointer it would divide the pointer's size by the element's.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))

// The geometry classes travel with the plain structures they wrap.
#include <platform/geometry.h>
