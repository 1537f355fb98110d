// Border space of a frame: room kept around the pane for the bars of an
// object that works inside the frame.
#include <platform/framework.h>
#include <platform/ctrlbar.h>

namespace {
// The pane's rectangle when the bars are laid out, before any border space.
CRect PaneArea(CFrameWnd* pFrame) {
  CRect area;
  pFrame->GetClientRect(&area);
  pFrame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &area, &area);
  return area;
}
}  // namespace

BOOL CFrameWnd::NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder) {
  switch (nBorderCmd) {
    case borderGet:
      if (lpRectBorder == nullptr || m_hWnd == nullptr) return FALSE;
      *lpRectBorder = PaneArea(this);
      return TRUE;
    case borderRequest: {
      if (lpRectBorder == nullptr || m_hWnd == nullptr) return FALSE;
      const CRect& want = *lpRectBorder;
      if (want.left < 0 || want.top < 0 || want.right < 0 || want.bottom < 0) return FALSE;
      const CRect area = PaneArea(this);
      return want.left + want.right <= area.Width() && want.top + want.bottom <= area.Height();
    }
    case borderSet: {
      CRect widths(0, 0, 0, 0);
      if (lpRectBorder != nullptr) {
        widths = *lpRectBorder;
        if (widths.left < 0 || widths.top < 0 || widths.right < 0 || widths.bottom < 0) return FALSE;
      }
      if (widths != m_rectBorder) {
        m_rectBorder = widths;
        if (m_hWnd != nullptr) RecalcLayout();
      }
      return TRUE;
    }
    default: return FALSE;
  }
}
