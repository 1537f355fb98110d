// CWnd::SetFont and CWnd::GetFont: the window's font through WM_SETFONT and
// WM_GETFONT, as the drawing layer's CFont.
#include <platform/cdc.h>
#include <platform/cwnd.h>

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? (HFONT)*pFont : nullptr), MAKELPARAM(bRedraw, 0));
}

CFont* CWnd::GetFont() const {
  HFONT h = (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
  return h ? CFont::FromHandle(h) : nullptr;
}
