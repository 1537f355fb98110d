// Panning with the middle button: the origin mark and the timer steps.
#include <grid/gxcore.h>
#include <grid/gxmsg.h>
#include <grid/gxplugin.h>

#include <algorithm>
#include <cstdlib>

namespace {

// kCursorShift is half of kOriginSize: the pointer is moved up and left by 15, the 30 by 30 mark
// starts there, and so its middle lies on the point that was pressed.
constexpr int kOriginSize = 30;
constexpr int kCursorShift = 15;
constexpr DWORD kClickTime = 400, kStepTime = 600;
// Distances are in pixels along the panning axis: below 8 nothing scrolls, from 8 to 39 one row or
// column goes per step, and from 40 on each further 2 pixels add one.
constexpr int kDeadZone = 8, kAccelDistance = 40, kSpeedDivisor = 2;

// The pointer in the window's client coordinates.
CPoint ClientCursor(CWnd* pWnd) {
  CPoint pt;
  ::GetCursorPos(&pt);
  pWnd->ScreenToClient(&pt);
  return pt;
}

}  // namespace

// The origin mark: the bitmap resource 20033 drawn in the middle of the
// window, its red pixels left out so that the cells show through.  Without
// the bitmap the window stays empty.
class CGXMouseWheelOriginWnd : public CWnd {
 public:
  CGXMouseWheelOriginWnd() {
    if (HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(20033))) m_bitmap.Attach(h);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    // Constructed before the early returns because it validates the window; without it WM_PAINT
    // would keep coming when there is no bitmap to draw.
    CPaintDC dc(this);
    if (!m_bitmap.GetSafeHandle()) return 0;
    CRect r;
    GetClientRect(&r);
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    if (r.Width() < bm.bmWidth || r.Height() < bm.bmHeight) return 0;
    const int x = std::max(1, (r.Width() - bm.bmWidth) / 2), y = std::max(1, (r.Height() - bm.bmHeight) / 2);
    DrawTransparentBitmap(&dc, &m_bitmap, x, y, RGB(255, 0, 0));
    return 0;
  }

 private:
  CBitmap m_bitmap;
};

CGXIntelliMousePlugin::CGXIntelliMousePlugin() = default;

CGXIntelliMousePlugin::~CGXIntelliMousePlugin() {
  if (m_pOriginWnd && m_pOriginWnd->m_hWnd) m_pOriginWnd->DestroyWindow();
}

CWnd* CGXIntelliMousePlugin::GetOriginWnd() const { return m_pOriginWnd.get(); }

void CGXIntelliMousePlugin::StartPanning() {
  m_pWnd->SetCapture();
  CPoint screen;
  ::GetCursorPos(&screen);
  screen.Offset(-kCursorShift, -kCursorShift);
  ::SetCursorPos(screen.x, screen.y);
  // The origin is the shifted pointer position, so the distance starts at zero and the shift
  // itself never counts as movement.
  m_ptOrigin = screen;
  m_pWnd->ScreenToClient(&m_ptOrigin);
  m_bPanning = TRUE;
  m_pWnd->SetTimer(GX_TIMER_PANNING, 10, nullptr);
  m_dwStart = ::GetTickCount();
  if (m_dwStart == 0) m_dwStart = 1;  // 0 means "left the dead zone"
  m_nDirection = -1;
  // With both at zero the first step runs as soon as the pointer has left the dead zone.
  m_dwLastStep = m_dwInterval = 0;
  m_bVertAllowed = m_bHorzAllowed = TRUE;
  m_pOriginWnd = std::make_unique<CGXMouseWheelOriginWnd>();
  CRect rect(m_ptOrigin, CSize(kOriginSize, kOriginSize));
  m_pOriginWnd->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, rect, m_pWnd, 0);
}

void CGXIntelliMousePlugin::EndPanning() {
  if (!m_bPanning) return;
  // Cleared before the window and the capture go, so that a call arriving meanwhile returns at
  // once.
  m_bPanning = FALSE;
  if (m_pOriginWnd && m_pOriginWnd->m_hWnd) m_pOriginWnd->DestroyWindow();
  m_pOriginWnd.reset();
  if (m_pWnd && m_pWnd->m_hWnd) {
    // Capture that another window has taken since is left alone.
    if (CWnd::GetCapture() == m_pWnd) ::ReleaseCapture();
    m_pWnd->KillTimer(GX_TIMER_PANNING);
  }
  CPoint screen;
  ::GetCursorPos(&screen);
  ::SetCursorPos(screen.x + kCursorShift, screen.y + kCursorShift);
}

void CGXIntelliMousePlugin::PanStep() {
  CPoint pt = ClientCursor(m_pWnd);
  int dx = pt.x - m_ptOrigin.x, dy = pt.y - m_ptOrigin.y;
  // The larger distance picks the axis and a tie goes to the rows. With dx = -50 and dy = 20 the
  // grid pans left: d is 50, steps (50 - 40) / 2 + 1 = 6, speed 20 and the wait 600 / 20 = 30 ms.
  BOOL horz = (std::abs(dy) < std::abs(dx) && m_bHorzAllowed) || !m_bVertAllowed;
  int direction = horz ? (dx <= 0 ? 2 : 4) : (dy <= 0 ? 1 : 3);
  int d = horz ? std::abs(dx) : std::abs(dy);
  int steps = d < kDeadZone ? 0 : d < kAccelDistance ? 1 : (d - kAccelDistance) / kSpeedDivisor + 1;
  int speed = std::max(1, (d - 10) / 2);
  if (std::abs(dx) >= kDeadZone || std::abs(dy) >= kDeadZone) {
    m_dwStart = 0;
    m_nDirection = direction;
  } else {
    m_nDirection = -1;
  }
  // Index 0 is the cursor for the dead zone; 1 to 4 follow the direction: up, left, down, right.
  static const UINT cursors[] = {20202, 20198, 20199, 20201, 20200};
  m_nCursorId = cursors[m_nDirection < 0 ? 0 : m_nDirection];
  HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nCursorId));
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_SIZEALL));
  DWORD now = ::GetTickCount();
  // The timer ticks faster than the grid scrolls; this check sets the pace. The wait was fixed by
  // the distance at the last step, so a faster pull takes effect once that wait is over. The
  // unsigned difference stays right when the tick count wraps.
  if (steps <= 0 || now - m_dwLastStep <= m_dwInterval) return;
  m_dwLastStep = now;
  m_dwInterval = kStepTime / (DWORD)speed;
  // the mark is not scrolled with the cells: it is shown again where it was
  if (m_pOriginWnd && m_pOriginWnd->m_hWnd) m_pOriginWnd->ShowWindow(SW_HIDE);
  UINT code = (direction == 1 || direction == 2) ? 0 : 1;
  if (horz) ScrollHorz(code, (UINT)steps);
  else ScrollVert(code, (UINT)steps);
  // The uncovered cells are painted while the mark is hidden, since the mark erases nothing and
  // shows whatever pixels lie beneath it.
  m_pWnd->UpdateWindow();
  if (m_pOriginWnd && m_pOriginWnd->m_hWnd) m_pOriginWnd->ShowWindow(SW_SHOWNA);
}

BOOL CGXIntelliMousePlugin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!m_pWnd || !m_pWnd->m_hWnd) return FALSE;
  switch (message) {
    case WM_MBUTTONDOWN:
      if (m_bPanning) {
        EndPanning();
        m_bExitMesssage = TRUE;
        return TRUE;
      }
      // a press with another button or key held is the grid's
      if (wParam != MK_MBUTTON || (::GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
      StartPanning();
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_MBUTTONUP:
      if (!m_bPanning) return FALSE;
      // a long press that stayed in the dead zone keeps panning to the next click
      if (m_dwStart == 0 || ::GetTickCount() - m_dwStart < kClickTime) EndPanning();
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_TIMER:
      // A timer message already queued when panning ended can still arrive, so the flag is checked
      // as well as the id.
      if (wParam != GX_TIMER_PANNING || !m_bPanning) return FALSE;
      PanStep();
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_MOUSEMOVE:
    case WM_SETCURSOR:
      if (!m_bPanning) return FALSE;
      if (m_nCursorId) {
        HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nCursorId));
        ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_SIZEALL));
      }
      // For WM_SETCURSOR a TRUE result stops further handling, which would put another cursor in
      // place of the panning one.
      if (pResult) *pResult = TRUE;
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE:
      if (m_bPanning) {
        EndPanning();
        // the click that ends panning does nothing else
        m_bExitMesssage = message != WM_CANCELMODE;
        return m_bExitMesssage;
      }
      return FALSE;
    // Turning the wheel ends panning first, which does nothing when none is under way, and then
    // takes the base class's path.
    case WM_MOUSEWHEEL: EndPanning(); return CGXMouseWheelPlugin::OnMessage(message, wParam, lParam, pResult);
    default: return CGXMouseWheelPlugin::OnMessage(message, wParam, lParam, pResult);
  }
}
