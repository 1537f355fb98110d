// The auto-hide mode of a control bar: the bar leaves its dock bar for a
// button on the strip of its side and slides out from that side while the
// pointer rests on the button or on the bar.
#include <toolkit/sautohide.h>

#include <toolkit/secaux.h>
#include <toolkit/secframe.h>

#include <platform/clock.h>

#include <algorithm>

namespace {

CMiniDockFrameWnd* FloatingFrameOf(const SECControlBar* pBar) {
  return pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating
             ? dynamic_cast<CMiniDockFrameWnd*>(pBar->m_pDockBar->GetParent())
             : nullptr;
}

bool IsSide(UINT id) { return id >= SEC_IDW_DOCKBAR_TOP && id <= SEC_IDW_DOCKBAR_BOTTOM; }

}  // namespace

BOOL SECControlBar::EnableAutoHide(BOOL bOn) {
  CFrameWnd* frame = m_pDockSite;
  if (!frame || !m_hWnd) return FALSE;
  if (bOn) {
    if (m_bAutoHidden || IsFloating() || !m_pDockBar) return FALSE;
    const UINT side = UINT(m_pDockBar->GetDlgCtrlID());
    SECAutoHideBar* strip = IsSide(side) ? SECGetAutoHideStrip(frame, side) : nullptr;
    if (!strip) return FALSE;
    // its floating size comes from the dock bar of its side
    CRect dock;
    m_pDockBar->GetWindowRect(&dock);
    const bool vertical = side == SEC_IDW_DOCKBAR_LEFT || side == SEC_IDW_DOCKBAR_RIGHT;
    m_szAutoHide = vertical ? CSize(std::max(24, int(m_szVertDock.cx) - 24), std::max(24, dock.Height() - 8))
                            : CSize(std::max(24, dock.Width() - 8), std::max(24, int(m_szHorzDock.cy)));
    m_szFloat = m_szAutoHide;
    m_nAutoHideSide = side;
    m_bAutoHidden = TRUE;
    strip->AddButton(this);
    // kept hidden in a captionless floating frame
    sec_docking::FloatControlBar(frame, this, 400, 400, m_dwStyle & CBRS_ALIGN_ANY, false);
    if (CMiniDockFrameWnd* mini = FloatingFrameOf(this)) {
      mini->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
      mini->ShowWindow(SW_HIDE);
    }
    frame->RecalcLayout();
    return TRUE;
  }
  if (!m_bAutoHidden) return FALSE;
  m_bAutoHidden = FALSE;
  if (SECAutoHideBar* strip = SECGetAutoHideStrip(frame, m_nAutoHideSide)) strip->RemoveButton(this);
  // back into its side's dock bar, at the place it left
  sec_docking::ReDockControlBar(frame, this, sec_docking::DockBarByID(frame, m_nAutoHideSide), nullptr);
  m_nAutoHideSide = 0;
  if (!IsWindowVisible()) ShowWindow(SW_SHOWNA);
  frame->RecalcLayout();
  return TRUE;
}

BOOL SECControlBar::IsAutoHideSlidOut() const {
  CMiniDockFrameWnd* mini = m_bAutoHidden ? FloatingFrameOf(this) : nullptr;
  return mini && mini->IsWindowVisible();
}

// Where the slid-out bar lies: beside the strip, inside the frame.
CRect SECControlBar::AutoHideRect(int nStep) const {
  CRect strip(0, 0, 0, 0);
  if (SECAutoHideBar* s = SECGetAutoHideStrip(m_pDockSite, m_nAutoHideSide)) s->GetWindowRect(&strip);
  const CSize full = m_szAutoHide;
  const int cx = m_nAutoHideSide == SEC_IDW_DOCKBAR_LEFT || m_nAutoHideSide == SEC_IDW_DOCKBAR_RIGHT
                     ? std::max(1, int(full.cx) * nStep / 5)
                     : full.cx;
  const int cy = m_nAutoHideSide == SEC_IDW_DOCKBAR_TOP || m_nAutoHideSide == SEC_IDW_DOCKBAR_BOTTOM
                     ? std::max(1, int(full.cy) * nStep / 5)
                     : full.cy;
  switch (m_nAutoHideSide) {
    case SEC_IDW_DOCKBAR_LEFT: return CRect(CPoint(strip.right, strip.top + 4), CSize(cx, cy));
    case SEC_IDW_DOCKBAR_RIGHT: return CRect(CPoint(strip.left - cx, strip.top + 4), CSize(cx, cy));
    case SEC_IDW_DOCKBAR_TOP: return CRect(CPoint(strip.left + 4, strip.bottom), CSize(cx, cy));
    default: return CRect(CPoint(strip.left + 4, strip.top - cy), CSize(cx, cy));
  }
}

// Five steps of a fifth each, 10 ms apart.
void SECControlBar::SlideAutoHidden(BOOL bOut) {
  CMiniDockFrameWnd* mini = m_bAutoHidden ? FloatingFrameOf(this) : nullptr;
  if (!mini) return;
  for (int k = 1; k <= 5; ++k) {
    const int step = bOut ? k : 5 - k;
    if (step == 0) break;
    const CRect r = AutoHideRect(step);
    m_szFloat = r.Size();
    if (auto* sec = dynamic_cast<SECMiniDockFrameWnd*>(mini)) sec->RecalcLayoutAt(r.left, r.top);
    ::SetWindowPos(mini->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    mini->UpdateWindow();
    ::Sleep(10);
  }
  m_szFloat = m_szAutoHide;
  if (!bOut) mini->ShowWindow(SW_HIDE);
}

void SECControlBar::SlideOut() { SlideAutoHidden(TRUE); }
void SECControlBar::SlideIn() { SlideAutoHidden(FALSE); }

// The pin: a short needle with a round head, upright while pinned.
void SECControlBar::DrawPinButton(CDC* pDC) {
  if (m_rectPin.IsRectEmpty()) return;
  const CRect r = m_rectPin;
  pDC->FillSolidRect(&r, secData.clrBtnFace);
  pDC->Draw3dRect(&r, secData.clrBtnHilite, secData.clrBtnShadow);
  const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  const CPoint c = r.CenterPoint();
  // lying pin (auto-hidden): the head on the right, the needle to the left
  pDC->FillSolidRect(c.x, c.y - 3, 3, 6, ink);
  pDC->FillSolidRect(c.x - 1, c.y - 3, 1, 6, ink);
  pDC->FillSolidRect(c.x - 4, c.y, 4, 1, ink);
  pDC->FillSolidRect(c.x + 3, c.y - 2, 1, 4, ink);
}

void SECHideOtherAutoHiddenBars(CFrameWnd* pFrame, SECControlBar* pExcept) {
  for (UINT side : {SEC_IDW_DOCKBAR_BOTTOM, SEC_IDW_DOCKBAR_LEFT, SEC_IDW_DOCKBAR_RIGHT, SEC_IDW_DOCKBAR_TOP}) {
    SECAutoHideBar* strip = SECGetAutoHideStrip(pFrame, side);
    if (!strip) continue;
    for (SECAutoHideBarBtn* b : strip->m_arrButtons) {
      SECControlBar* bar = b->GetBar();
      if (bar && bar != pExcept && bar->IsAutoHideSlidOut()) {
        bar->SlideIn();
        return;
      }
    }
  }
}
