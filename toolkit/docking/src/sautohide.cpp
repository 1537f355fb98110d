// SECAutoHideBar: the strips along a frame's sides.
#include <toolkit/sautohide.h>

#include <toolkit/secframe.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(SECAutoHideBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECAutoHideBar, SECControlBar)
  ON_WM_NCCALCSIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

SECAutoHideBar::SECAutoHideBar() : m_nThickness(24), m_crBack(0) {}

SECAutoHideBar::~SECAutoHideBar() {
  for (auto* b : m_arrButtons) delete b;
}

BOOL SECAutoHideBar::CreateStrip(CFrameWnd* pFrame, DWORD dwAlignStyle) {
  if (!pFrame) return FALSE;
  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_FLOAT_MULTI | CBRS_HIDE_INPLACE | CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED |
                (dwAlignStyle & CBRS_ALIGN_ANY);
  if (pFrame->GetStyle() & WS_THICKFRAME) style |= CBRS_BORDER_LEFT;
  SetBarStyle(style & CBRS_ALL);
  if (!Create(pFrame, nullptr, style, 0, SECGetNextFreeBarID(pFrame, 256))) return FALSE;
  EnableDocking(CBRS_ALIGN_ANY);
  return TRUE;
}

void SECAutoHideBar::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle;
  if (!m_pDockContext) m_pDockContext = new SECAutoHideBarDockContext(this);
  if (!m_pDockSite && GetParent()) m_pDockSite = dynamic_cast<CFrameWnd*>(GetParent());
}

CSize SECAutoHideBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  CRect r(0, 0, 0, 0);
  if (CFrameWnd* f = GetDockingFrame()) f->GetWindowRect(&r);
  return bHorz ? CSize(r.Width(), m_nThickness) : CSize(m_nThickness, r.Height());
}

CSize SECAutoHideBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  const CSize remembered = SECControlBar::CalcDynamicLayout(nLength, nMode);
  if (nMode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout(nMode & LM_STRETCH, nMode & LM_HORZ);
  return remembered;
}

// A strip shows only while it holds buttons.
void SECAutoHideBar::ShowOrHide() {
  const bool want = !m_arrButtons.empty();
  if (bool(IsWindowVisible()) == want || !m_pDockSite) return;
  sec_docking::ShowControlBar(m_pDockSite, this, want, FALSE);
}

void SECAutoHideBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  SECControlBar::OnNcCalcSize(bCalcValidRects, lpncsp);
}

BOOL SECAutoHideBar::OnEraseBkgnd(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  m_crBack = GetSysDerivedColor(3);
  pDC->FillSolidRect(&r, m_crBack);
  LayoutButtons();
  return TRUE;
}

void SECAutoHideBar::AddButton(CControlBar* pBar) {
  if (!pBar) return;
  auto* b = new SECAutoHideBarBtn;
  const DWORD a = pBar->m_dwStyle & CBRS_ALIGN_ANY;
  b->m_nSide = (a & CBRS_ALIGN_LEFT)    ? SEC_IDW_DOCKBAR_LEFT
               : (a & CBRS_ALIGN_TOP)   ? SEC_IDW_DOCKBAR_TOP
               : (a & CBRS_ALIGN_RIGHT) ? SEC_IDW_DOCKBAR_RIGHT
               : (a & CBRS_ALIGN_BOTTOM) ? SEC_IDW_DOCKBAR_BOTTOM
                                         : 0;
  pBar->GetWindowText(b->m_strLabel);
  b->m_hWndBar = pBar->m_hWnd;
  b->m_pStrip = this;
  m_arrButtons.push_back(b);
  if (m_arrButtons.size() == 1) SelectButton(b);
  LayoutButtons();
  ShowOrHide();
  if (m_hWnd) RedrawWindow();
}

void SECAutoHideBar::RemoveButton(CControlBar* pBar) {
  // the count is the array's own: a bar without a button changes nothing
  auto it = std::find_if(m_arrButtons.begin(), m_arrButtons.end(),
                         [&](SECAutoHideBarBtn* b) { return pBar && b->m_hWndBar == pBar->m_hWnd; });
  if (it == m_arrButtons.end()) return;
  delete *it;
  m_arrButtons.erase(it);
  if (m_arrButtons.size() == 1) SelectButton(m_arrButtons.front());
  ShowOrHide();
  LayoutButtons();
  if (m_hWnd) RedrawWindow();
}

void SECAutoHideBar::SelectButton(SECAutoHideBarBtn* pButton) {
  for (auto* b : m_arrButtons) b->m_bSelected = b == pButton;
}

void SECAutoHideBar::LayoutButtons() {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  const bool horz = IsHorzDocked();
  int at = 0;
  for (auto* b : m_arrButtons) {
    const int len = b->m_bSelected ? 120 : 28;
    b->m_rect = horz ? CRect(at, 0, at + len, r.Height()) : CRect(0, at, r.Width(), at + len);
    at += len + 2;
  }
}
