// Text on the clipboard for the currency and mask cells: a block is read
// only up to its size (a block from another program need not end in NUL),
// and the clipboard is replaced only when there is text to put on it.
#pragma once

#include <platform/cstring.h>
#include <platform/types.h>

// The text of the format on the clipboard (opened for the window); FALSE
// when it holds none.
BOOL GXGetClipboardText(HWND hWnd, UINT nFormat, CString& text);
// Puts the text (with its NUL) on the clipboard, in the first format and,
// when nFormat2 is not 0, in the second as well; FALSE for an empty text
// (the clipboard then stays as it is).
BOOL GXSetClipboardText(HWND hWnd, const CString& text, UINT nFormat, const CString* text2 = nullptr,
                        UINT nFormat2 = 0);
