// The clipboard, shared by the processes of a session (the suite's programs
// exchange their own registered formats through it) and, with a desktop
// backend, by the other programs of the desktop for text.
//
// Data set with SetClipboardData is kept in the session folder, so that it
// outlives the process that set it; GetClipboardData hands out a block that
// stays valid until the clipboard is opened again.  CF_TEXT is UTF-8;
// CF_UNICODETEXT (UTF-16) and CF_TEXT are made from each other on demand.
#pragma once

#include <platform/types.h>

#include <functional>
#include <string>

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Global-memory formats are copied into the clipboard and the block is the
// clipboard's from then on; CF_BITMAP and CF_PALETTE handles stay with the
// process (and CF_DIB is made from a bitmap when the drawing layer is there).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// Names are shared by the session: every process gets the same id (0xC000 on).
UINT RegisterClipboardFormat(LPCSTR lpszFormat);
int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
#define RegisterClipboardFormatA RegisterClipboardFormat
#define GetClipboardFormatNameA GetClipboardFormatName

namespace quilex::user {
// A desktop backend shares text with the desktop's other programs: setText
// when the suite puts text on the clipboard, getText to learn whether the
// desktop's clipboard holds text (false when it holds none or cannot say).
struct DesktopClipboard {
  std::function<void(const std::string& utf8)> setText;
  std::function<bool(std::string* utf8)> getText;
  // Pictures, as packed DIBs (CF_DIB), offered when the suite puts a
  // picture without text on the clipboard and taken when the desktop holds one.
  std::function<void(const std::string& dib)> setDib;
  std::function<bool(std::string* dib)> getDib;
};
void SetDesktopClipboard(DesktopClipboard desktop);
// The drawing layer turns bitmap handles into packed device-independent
// bitmaps (CF_DIB) and back, so that a bitmap put on the clipboard by one
// process reaches the others.
struct BitmapConverters {
  HGLOBAL (*toDib)(HANDLE hBitmap) = nullptr;
  HANDLE (*fromDib)(const void* dib, size_t size) = nullptr;
  void (*destroy)(HANDLE hBitmap) = nullptr;
};
void SetBitmapConverters(BitmapConverters converters);
}  // namespace quilex::user
