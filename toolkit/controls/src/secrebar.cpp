// The toolkit's rebar and a toolbar's band in it.
#include <toolkit/secrebar.h>

#include <algorithm>

// Wraps the common controls' rebar and keeps one toolbar's band in step with the toolbar's size.
// AddBar puts a child window into a new band, and UpdateReBarBand later finds that band by the
// child's handle and writes a new minimum size to it.
IMPLEMENT_DYNAMIC(SECReBar, CWnd)

BOOL SECReBar::Create(CWnd* pParentWnd, DWORD dwStyle, const RECT& rect, UINT nID) {
  quilex::controls::RegisterReBarClass();
  return CWnd::Create(REBARCLASSNAME, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd, nID);
}

BOOL SECReBar::AddBar(CWnd* pBar, int cyMin, int cxMin) {
  if (m_hWnd == nullptr || pBar == nullptr || pBar->m_hWnd == nullptr) return FALSE;
  CRect r;
  pBar->GetWindowRect(&r);
  REBARBANDINFO info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
  info.hwndChild = pBar->m_hWnd;
  // A height of zero or less means the window's present height, and at least 1, as UpdateReBarBand
  // passes over a band with a minimum of 0.
  info.cyMinChild = (UINT)(cyMin > 0 ? cyMin : std::max(1, (int)r.Height()));
  info.cxMinChild = (UINT)std::max(0, cxMin);
  return (BOOL)SendMessage(RB_INSERTBAND, (WPARAM)-1, (LPARAM)&info);
}

int SECReBar::GetBandCount() const { return m_hWnd != nullptr ? (int)::SendMessage(m_hWnd, RB_GETBANDCOUNT, 0, 0) : 0; }

BOOL SECReBar::GetBandInfo(int nBand, REBARBANDINFO& info) const {
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
  return m_hWnd != nullptr && ::SendMessage(m_hWnd, RB_GETBANDINFO, (WPARAM)nBand, (LPARAM)&info);
}

void SECCustomToolBar::UpdateReBarBand(SECReBar* pReBar, CSize size) {
  if (!(m_dwExStyle & CBRS_EX_UNIDIRECTIONAL) || pReBar == nullptr || m_hWnd == nullptr) return;
  const int n = pReBar->GetBandCount();
  for (int i = 0; i < n; ++i) {
    REBARBANDINFO info{};
    if (!pReBar->GetBandInfo(i, info) || info.hwndChild != m_hWnd || info.cyMinChild == 0) continue;
    BOOL changed = FALSE;
    if (info.cyMinChild != (UINT)size.cy) {
      info.cyMinChild = (UINT)size.cy;
      changed = TRUE;
    }
    // A width of zero or less leaves the band's minimum width as it is.
    if (size.cx > 0 && info.cxMinChild != (UINT)size.cx) {
      info.cxMinChild = (UINT)size.cx;
      changed = TRUE;
    }
    if (changed) {
      // Only the sizes are written back, so the band keeps its child.
      info.fMask = RBBIM_CHILDSIZE;
      pReBar->SendMessage(RB_SETBANDINFO, (WPARAM)i, (LPARAM)&info);
    }
    return;
  }
}
