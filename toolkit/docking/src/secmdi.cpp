// SECMDIFrameWnd and SECMDIChildWnd: the docking-aware MDI frame.
#include <toolkit/secmdi.h>

#include <toolkit/sautohide.h>

#include <platform/paint.h>

IMPLEMENT_DYNCREATE(SECMDIFrameWnd, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(SECMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(SECMDIFrameWnd, CMDIFrameWnd)
  ON_MESSAGE(WM_SEC_EXTENDCONTEXTMENU, OnExtendContextMenu)
END_MESSAGE_MAP()

SECMDIFrameWnd::SECMDIFrameWnd()
    : m_nDockSequenceIndex(0), m_ptNextFloat(30, 30), m_rectLastClientArea(0, 0, 0, 0),
      m_pControlBarManager(nullptr) {
  // Six passes: 0 when i is a multiple of 3, bottom, 0 when i is even, left, 0 when i is even, right.
  for (int i = 0; i < 6; ++i) {
    if (i % 3 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_BOTTOM);
    if (i % 2 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_LEFT);
    if (i % 2 == 0) m_dockSequence.push_back(0);
    m_dockSequence.push_back(SEC_IDW_DOCKBAR_RIGHT);
  }
}

SECMDIFrameWnd::~SECMDIFrameWnd() = default;

SECDockBar* SECMDIFrameWnd::CreateDockBar() { return new SECDockBar(FALSE, FALSE); }

// Dock bars of the enabled sides, each with its auto-hide strip docked at
// the side's outer edge and hidden while it is empty.
void SECMDIFrameWnd::EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption) {
  static const struct {
    DWORD align;
    UINT id;
    int strip;
  } sides[] = {{CBRS_ALIGN_TOP, SEC_IDW_DOCKBAR_TOP, 1},
               {CBRS_ALIGN_BOTTOM, SEC_IDW_DOCKBAR_BOTTOM, 2},
               {CBRS_ALIGN_LEFT, SEC_IDW_DOCKBAR_LEFT, 0},
               {CBRS_ALIGN_RIGHT, SEC_IDW_DOCKBAR_RIGHT, 3}};
  for (const auto& side : sides) {
    if (!(dwDockStyle & side.align) || GetControlBar(side.id)) continue;
    sec_docking::EnableDocking(this, side.align, dwDockBarOption);
    auto* strip = new SECAutoHideBar;
    strip->m_bAutoDelete = TRUE;
    if (!strip->CreateStrip(this, side.align | CBRS_SIZE_FIXED)) {
      delete strip;
      continue;
    }
    m_pAutoHideStrips[side.strip] = strip;
    strip->EnableDocking(side.align);
    DockControlBarEx(strip, side.id, 0, 0, 1.0f, 150);
    ShowControlBar(strip, FALSE, FALSE);
  }
}

void SECMDIFrameWnd::DockControlBarEx(CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID,
                                      const SECDockSize& size) {
  DWORD mode;
  if (nDockBarID == SEC_IDW_DOCKBAR_TOP || nDockBarID == SEC_IDW_DOCKBAR_BOTTOM)
    mode = LM_HORZ | LM_HORZDOCK | LM_LENGTHY;
  else if (nDockBarID == SEC_IDW_DOCKBAR_LEFT || nDockBarID == SEC_IDW_DOCKBAR_RIGHT)
    mode = LM_VERTDOCK;
  else
    mode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY;
  sec_docking::DockControlBarEx(this, pBar, pos, nDockBarID, size, mode, false);
}

void SECMDIFrameWnd::DockControlBarEx(CControlBar* pBar, UINT nDockBarID, int nCol, int nRow, float fPctWidth,
                                      int nHeight) {
  DockControlBarEx(pBar, SECDockPos{nRow, nCol, 0}, nDockBarID, SECDockSize{fPctWidth, nHeight});
}

void SECMDIFrameWnd::FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, true);
}

void SECMDIFrameWnd::FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, false);
}

void SECMDIFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::DockControlBar(this, pBar, pDockBar, lpRect);
}

void SECMDIFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  sec_docking::DockControlBar(this, pBar, sec_docking::DockBarByID(this, nDockBarID), lpRect);
}

void SECMDIFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::ReDockControlBar(this, pBar, pDockBar, lpRect);
}

void SECMDIFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  sec_docking::ShowControlBar(this, pBar, bShow, bDelay);
}

void SECMDIFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
  SECSaveBarState(const_cast<SECMDIFrameWnd*>(this), lpszProfileName, m_pControlBarManager);
}

void SECMDIFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
  SECLoadBarState(this, lpszProfileName, m_pControlBarManager, &m_listCreatedBars);
}

void SECMDIFrameWnd::GetNextDockPosition(UINT& nDockBarID, SECDockPos& pos, SECDockSize& size) {
  size = SECDockSize{1.0f, 150};
  pos = SECDockPos{0, 1, SEC_DOCKPOS_COL_FROM_END};
  const int n = int(m_dockSequence.size());
  for (int k = 0; k < n; ++k) {
    const int i = (m_nDockSequenceIndex + k) % n;
    const UINT id = m_dockSequence[size_t(i)];
    if (id == 0) continue;
    nDockBarID = id;
    if (id == SEC_IDW_DOCKBAR_TOP || id == SEC_IDW_DOCKBAR_LEFT) pos.nFlags |= SEC_DOCKPOS_ROW_FROM_END;
    const UINT before = m_dockSequence[size_t((i + n - 1) % n)];
    if (n > 1 && before == 0) {
      if (pos.nFlags & SEC_DOCKPOS_ROW_FROM_END) pos.nRow = 1;
      pos.nFlags |= SEC_DOCKPOS_NEW_ROW;
    }
    m_nDockSequenceIndex = (i + 1) % n;
    return;
  }
  nDockBarID = SEC_IDW_DOCKBAR_BOTTOM;
  pos = SECDockPos{0, 0, SEC_DOCKPOS_NEW_ROW};
}

void SECMDIFrameWnd::RecalcLayout(BOOL bNotify) {
  CMDIFrameWnd::RecalcLayout(bNotify);
  if (m_rectLastClientArea.Width() <= 0 || m_rectLastClientArea.Height() <= 0) {
    RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  } else {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (auto* dock = dynamic_cast<SECDockBar*>(CWnd::FromHandlePermanent(h))) dock->RedrawAll();
  }
  CRect area(0, 0, 0, 0);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &area);
  m_rectLastClientArea = area;
}

// A bar's context menu gets the frame's items (floating in the main window
// is not offered by this frame).
LRESULT SECMDIFrameWnd::OnExtendContextMenu(WPARAM wParam, LPARAM lParam) {
  auto* bar = reinterpret_cast<CWnd*>(wParam);
  auto* menu = reinterpret_cast<CMenu*>(lParam);
  if (!bar || !menu || CWnd::FromHandlePermanent(bar->m_hWnd) != bar) return 0;
  auto* sec = dynamic_cast<SECControlBar*>(bar);
  if (sec && sec->IsFloatingInMainWindow()) menu->EnableMenuItem(ID_SEC_ALLOWDOCKING, MF_BYCOMMAND | MF_GRAYED);
  return 0;
}

SECMDIChildWnd::SECMDIChildWnd() = default;
SECMDIChildWnd::~SECMDIChildWnd() = default;
