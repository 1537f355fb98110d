// Bounded clipboard text for the currency and mask cells.
#include <grid/gxcellclip.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>

#include <cstring>

// Moves text through the Windows clipboard as global memory blocks: reading copies the text out
// while the block is locked and the clipboard still open, writing offers up to two formats in one
// open session.
BOOL GXGetClipboardText(HWND hWnd, UINT nFormat, CString& text) {
  text.Empty();
  if (!::IsClipboardFormatAvailable(nFormat) || !::OpenClipboard(hWnd)) return FALSE;
  BOOL ok = FALSE;
  if (HANDLE h = ::GetClipboardData(nFormat)) {
    SIZE_T size = ::GlobalSize(h);
    if (const char* p = (const char*)::GlobalLock(h)) {
      // The block's size bounds the scan, so text with no zero byte ends with the block.
      text = CString(p, (int)strnlen(p, size));
      ::GlobalUnlock(h);
      ok = TRUE;
    }
  }
  ::CloseClipboard();
  return ok;
}

namespace {
HGLOBAL Block(const CString& text) {
  // The extra zeroed byte ends the text: "abc" takes 4 bytes, of which 3 are copied.
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, (SIZE_T)text.GetLength() + 1);
  if (!h) return nullptr;
  char* p = (char*)::GlobalLock(h);
  memcpy(p, (LPCTSTR)text, (size_t)text.GetLength());
  ::GlobalUnlock(h);
  return h;
}
}  // namespace

BOOL GXSetClipboardText(HWND hWnd, const CString& text, UINT nFormat, const CString* text2, UINT nFormat2) {
  // Two empty texts leave before EmptyClipboard, so the clipboard keeps its content.
  if (text.IsEmpty() && !(text2 && !text2->IsEmpty())) return FALSE;
  if (!::OpenClipboard(hWnd)) return FALSE;
  ::EmptyClipboard();
  BOOL ok = FALSE;
  if (!text.IsEmpty())
    if (HGLOBAL h = Block(text)) ok = ::SetClipboardData(nFormat, h) != nullptr || ok;
  if (text2 && nFormat2 && !text2->IsEmpty())
    if (HGLOBAL h = Block(*text2)) ok = ::SetClipboardData(nFormat2, h) != nullptr || ok;
  ::CloseClipboard();
  return ok;
}
