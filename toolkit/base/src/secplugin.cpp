// Window plug-in, memory DC and icon.
#include <toolkit/secplugin.h>

#include <platform/resources.h>

namespace velmora::foundation {

// Three helpers for windows and drawing. The plug-in borrows a host window's handle and runs
// messages and commands through its own MFC maps, and a handler can force the result by calling
// SetResult before it returns. The memory DC buffers one rectangle: callers draw in the target's
// logical coordinates, and its destructor copies the pixels across, so the target DC must outlive
// it. The icon wrapper keeps a handle with the size that the shorter Draw uses.
IMPLEMENT_DYNAMIC(SECWndPlugIn, CWnd)

SECWndPlugIn::SECWndPlugIn()
    : m_bExitMessage(0), m_bDefaultProc(0), m_bUseResultOverride(0), m_lResultOverride(0), m_bPluggedIn(0) {}

SECWndPlugIn::~SECWndPlugIn() {
  // The handle is borrowed: the host's window is never destroyed or detached here.
  m_hWnd = nullptr;
}

void SECWndPlugIn::SetResult(LRESULT lResult) {
  m_bUseResultOverride = 1;
  m_lResultOverride = lResult;
}

// Only the handle value is copied, so the host is not subclassed and has to pass its messages to
// OnWndMsg itself.
BOOL SECWndPlugIn::PlugInTo(CWnd* pWnd) {
  if (!pWnd) return FALSE;
  m_hWnd = pWnd->GetSafeHwnd();
  m_bPluggedIn = 1;
  return TRUE;
}

void SECWndPlugIn::UnPlug() {
  m_bPluggedIn = 0;
  m_hWnd = nullptr;
}

BOOL SECWndPlugIn::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (!m_bPluggedIn) return FALSE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL SECWndPlugIn::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!m_bPluggedIn) return FALSE;
  // Both flags are per message, so they are cleared before the handlers run.
  m_bExitMessage = 0;
  m_bDefaultProc = 0;
  BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, pResult);
  // The override is used once: it is cleared here so the next message gets its own result. It also
  // makes the message count as handled, even when no map entry took it.
  if (m_bUseResultOverride) {
    m_bUseResultOverride = 0;
    if (pResult) *pResult = m_lResultOverride;
    return TRUE;
  }
  return handled;
}

LRESULT SECWndPlugIn::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // OnWndMsg clears m_bDefaultProc before dispatch, so unless it is set again after that, default
  // processing is skipped and the result is 0.
  if (!m_bPluggedIn || !m_bDefaultProc || !m_hWnd) return 0;
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

SECMemDC::SECMemDC(CDC* pDC, int left, int top, int right, int bottom)
    : m_pDC(pDC), m_pOldBitmap(nullptr), m_left(left), m_top(top), m_right(right), m_bottom(bottom) {
  if (!pDC) AfxThrowResourceException();
  m_ptViewportOrg = pDC->GetViewportOrg();
  m_ptWindowOrg = pDC->GetWindowOrg();
  m_sizeViewportExt = pDC->GetViewportExt();
  m_sizeWindowExt = pDC->GetWindowExt();
  // The bitmap covers the rectangle only: its top-left corner is the
  // rectangle's, wherever that lies on the target.
  CPoint corner(left, top);
  pDC->LPtoDP(&corner);
  m_ptDeviceCorner = corner;
  if (!CreateCompatibleDC(pDC)) AfxThrowResourceException();
  if (!m_bitmap.CreateCompatibleBitmap(pDC, right - left, bottom - top)) {
    // The destructor does not run when a constructor throws, so the DC is released here first.
    DeleteDC();
    AfxThrowResourceException();
  }
  m_pOldBitmap = SelectObject(&m_bitmap);
  ApplyMapping(this);
}

void SECMemDC::ApplyMapping(CDC* pDC) {
  // Shifting the origin by the rectangle's device corner puts that corner at bitmap pixel (0, 0).
  // With both origins at 0 and left = 10 in one-to-one mapping, the viewport origin becomes -10,
  // and logical x 10 lands on pixel 0.
  pDC->SetViewportOrg(m_ptViewportOrg.x - m_ptDeviceCorner.x, m_ptViewportOrg.y - m_ptDeviceCorner.y);
  pDC->SetWindowOrg(m_ptWindowOrg.x, m_ptWindowOrg.y);
  pDC->SetViewportExt(m_sizeViewportExt.cx, m_sizeViewportExt.cy);
  pDC->SetWindowExt(m_sizeWindowExt.cx, m_sizeWindowExt.cy);
}

SECMemDC::~SECMemDC() {
  // Drawing code may have moved the origins or extents. Setting them again lets the blit use the
  // same logical coordinates for source and target.
  ApplyMapping(this);
  m_pDC->BitBlt(m_left, m_top, m_right - m_left, m_bottom - m_top, this, m_left, m_top, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(m_pOldBitmap);
  m_bitmap.DeleteObject();
}

}  // namespace velmora::foundation

IMPLEMENT_DYNAMIC(SECIcon, CObject)

SECIcon::SECIcon() : m_hIcon(nullptr), m_cx(-1), m_cy(-1) {}
SECIcon::~SECIcon() = default;

void SECIcon::SetIcon(HICON hIcon) {
  m_hIcon = hIcon;
  if (!hIcon) return;
  ICONINFO info{};
  if (::GetIconInfo(hIcon, &info)) {
    // An icon's hotspot is its centre, so doubling it gives the size: 16 becomes 32.
    m_cx = int(info.xHotspot) * 2;
    m_cy = int(info.yHotspot) * 2;
    // GetIconInfo creates new bitmaps that the caller must delete; the icon itself is unaffected.
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
  }
}

BOOL SECIcon::LoadIcon(UINT nIDResource, int cx, int cy) { return LoadIcon(MAKEINTRESOURCE(nIDResource), cx, cy); }

BOOL SECIcon::LoadIcon(LPCTSTR lpszResourceName, int cx, int cy) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HICON h = static_cast<HICON>(::LoadImage(hInst, lpszResourceName, IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
  if (!h) return FALSE;
  SetIcon(h);
  // The requested size replaces the one SetIcon worked out from the hotspot.
  m_cx = cx;
  m_cy = cy;
  return TRUE;
}

BOOL SECIcon::Draw(CDC* pDC, int x, int y, int cx, int cy, CBrush* pBkBrush) {
  return ::DrawIconEx(pDC->GetSafeHdc(), x, y, m_hIcon, cx, cy, 0,
                      pBkBrush ? static_cast<HBRUSH>(pBkBrush->GetSafeHandle()) : nullptr, DI_NORMAL);
}

BOOL SECIcon::Draw(CDC* pDC, int x, int y, CBrush* pBkBrush) { return Draw(pDC, x, y, m_cx, m_cy, pBkBrush); }
