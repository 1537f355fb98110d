// SECAutoHideBar and SECAutoHideBarBtn: the strips along a frame's sides and
// their buttons.
#include <toolkit/sautohide.h>

#include <toolkit/secaux.h>
#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>

#include <algorithm>

// Gives each auto-hidden bar a button on a strip; hovering over the button slides the bar out, and
// a timer slides it back in once the cursor has left both. The strip owns its buttons, while a
// button knows its bar only by window handle and looks it up at each use. Adding, removing or
// selecting a button leads to LayoutButtons, which places them all, and ShowOrHide ties the
// strip's visibility to whether it has buttons. The fonts are made in OnCreate, before any button
// is measured.
IMPLEMENT_DYNCREATE(SECAutoHideBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECAutoHideBar, SECControlBar)
ON_WM_CREATE()
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

SECAutoHideBar::SECAutoHideBar()
    : m_nTextHeight(0), m_nItemHeight(0), m_nTextOffset(0), m_nThickness(24), m_crBack(0) {}

// Buttons remain here only if OnDestroy did not run; it empties the array, so nothing is deleted
// twice.
SECAutoHideBar::~SECAutoHideBar() {
  for (auto* b : m_arrButtons) delete b;
}

BOOL SECAutoHideBar::CreateStrip(CFrameWnd* pFrame, DWORD dwAlignStyle) {
  if (!pFrame) return FALSE;
  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_FLOAT_MULTI | CBRS_HIDE_INPLACE | CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED |
                (dwAlignStyle & CBRS_ALIGN_ANY);
  if (pFrame->GetStyle() & WS_THICKFRAME) style |= CBRS_BORDER_LEFT;
  // The mask drops the window style bits, which go to Create alone.
  SetBarStyle(style & CBRS_ALL);
  if (!Create(pFrame, nullptr, style, 0, SECGetNextFreeBarID(pFrame, 256))) return FALSE;
  EnableDocking(CBRS_ALIGN_ANY);
  return TRUE;
}

// The menu font across, and the same font in "verdana" running downwards.
// (The drawing layer's menu font: the default GUI font.)
void SECAutoHideBar::CreateFonts() {
  if (m_fontHorz.m_hObject && m_fontVert.m_hObject) return;
  LOGFONT lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  if (!m_fontHorz.CreateFontIndirect(&lf)) return;
  LOGFONT v = lf;
  v.lfEscapement = v.lfOrientation = -900;
  // GDI can turn outline fonts but not raster ones, so the rotated copy names an outline face.
  lstrcpyn(v.lfFaceName, "verdana", LF_FACESIZE);
  if (!m_fontVert.CreateFontIndirect(&v)) return;
  // A negative lfHeight means character height, hence the absolute value. With -11 and an item
  // height of 20 the offset is (20 - 11) / 2 = 4. All three metrics stay 0 until both fonts exist.
  m_nTextHeight = std::abs(int(lf.lfHeight));
  m_nItemHeight = std::max(::GetSystemMetrics(SM_CYMENU), ::GetSystemMetrics(SM_CYSMICON));
  m_nTextOffset = (m_nItemHeight - m_nTextHeight) / 2;
}

int SECAutoHideBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (SECControlBar::OnCreate(lpcs) == -1) return -1;
  CreateFonts();
  EnableDocking(CBRS_ALIGN_ANY);
  return 0;
}

void SECAutoHideBar::OnDestroy() {
  // The child windows go while their objects are still attached; clearing the array afterwards
  // leaves the destructor nothing to delete.
  for (auto* b : m_arrButtons) {
    if (b->m_hWnd) b->DestroyWindow();
    delete b;
  }
  m_arrButtons.clear();
  SECControlBar::OnDestroy();
}

// May be called repeatedly: the context is created once and a dock site already set is kept, so
// later calls change only the allowed sides.
void SECAutoHideBar::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle;
  if (!m_pDockContext) m_pDockContext = new SECAutoHideBarDockContext(this);
  if (!m_pDockSite && GetParent()) m_pDockSite = dynamic_cast<CFrameWnd*>(GetParent());
}

// The length is that of the whole frame window, not its client area: in an 800 by 600 frame a
// horizontal strip is 800 by 24 and a vertical one 24 by 600. Without a docking frame the length
// is 0.
CSize SECAutoHideBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  CRect r(0, 0, 0, 0);
  if (CFrameWnd* f = GetDockingFrame()) f->GetWindowRect(&r);
  return bHorz ? CSize(r.Width(), m_nThickness) : CSize(m_nThickness, r.Height());
}

CSize SECAutoHideBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // The base is asked in docked modes too, although its answer is used only in the others.
  const CSize remembered = SECControlBar::CalcDynamicLayout(nLength, nMode);
  if (nMode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout(nMode & LM_STRETCH, nMode & LM_HORZ);
  return remembered;
}

// The first alignment bit found wins. Without one the result is 0, which LayoutButtons treats like
// a horizontal strip.
UINT SECAutoHideBar::GetSide() const {
  const DWORD a = m_dwStyle & CBRS_ALIGN_ANY;
  if (a & CBRS_ALIGN_LEFT) return SEC_IDW_DOCKBAR_LEFT;
  if (a & CBRS_ALIGN_TOP) return SEC_IDW_DOCKBAR_TOP;
  if (a & CBRS_ALIGN_RIGHT) return SEC_IDW_DOCKBAR_RIGHT;
  if (a & CBRS_ALIGN_BOTTOM) return SEC_IDW_DOCKBAR_BOTTOM;
  return 0;
}

// A strip shows only while it holds buttons.
void SECAutoHideBar::ShowOrHide() {
  const bool want = !m_arrButtons.empty();
  // Leaving when the visibility already fits matters because showing the strip can recalculate its
  // frame, and OnNcCalcSize calls this method again.
  if (!m_hWnd || bool(IsWindowVisible()) == want || !m_pDockSite) return;
  sec_docking::ShowControlBar(m_pDockSite, this, want, FALSE);
}

void SECAutoHideBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  ShowOrHide();
  SECControlBar::OnNcCalcSize(bCalcValidRects, lpncsp);
}

BOOL SECAutoHideBar::OnEraseBkgnd(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  // Fetched at each erase and paint, so a changed system colour is picked up without a
  // notification.
  m_crBack = GetSysDerivedColor(3);
  pDC->FillSolidRect(&r, m_crBack);
  return TRUE;
}

void SECAutoHideBar::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  m_crBack = GetSysDerivedColor(3);
  dc.FillSolidRect(&r, m_crBack);
  LayoutButtons();
  ShowOrHide();
}

// The buttons follow the strip's size.
void SECAutoHideBar::OnSize(UINT nType, int cx, int cy) {
  SECControlBar::OnSize(nType, cx, cy);
  LayoutButtons();
}

SECAutoHideBarBtn* SECAutoHideBar::FindButton(HWND hWndBar) const {
  for (auto* b : m_arrButtons)
    if (b->m_hWndBar == hWndBar) return b;
  return nullptr;
}

void SECAutoHideBar::AddButton(CControlBar* pBar) {
  // A bar that already has a button is left alone, so its label and icon are those of the first
  // call.
  if (!pBar || !pBar->m_hWnd || !m_hWnd || FindButton(pBar->m_hWnd)) return;
  auto* b = new SECAutoHideBarBtn;
  const DWORD a = pBar->m_dwStyle & CBRS_ALIGN_ANY;
  // The button's side comes from the bar and decides which edge is painted open; the placing in
  // LayoutButtons goes by the strip's own side.
  b->m_nSide = (a & CBRS_ALIGN_LEFT)     ? SEC_IDW_DOCKBAR_LEFT
               : (a & CBRS_ALIGN_TOP)    ? SEC_IDW_DOCKBAR_TOP
               : (a & CBRS_ALIGN_RIGHT)  ? SEC_IDW_DOCKBAR_RIGHT
               : (a & CBRS_ALIGN_BOTTOM) ? SEC_IDW_DOCKBAR_BOTTOM
                                         : 0;
  pBar->GetWindowText(b->m_strLabel);
  b->m_hWndBar = pBar->m_hWnd;
  b->m_pStrip = this;
  // Cut to 16 bits, the width of a control id in WM_COMMAND: a sum of 0x12345 gives 0x2345.
  const UINT id = UINT((UINT_PTR(b->m_nSide) + UINT_PTR(pBar->m_hWnd)) & 0xFFFF);
  if (!b->Create(nullptr, b->m_strLabel, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                 this, id)) {
    // The button is not in the array yet, so deleting it is all the cleanup needed.
    delete b;
    return;
  }
  // Without an icon m_sizeIcon stays 0, which is how LayoutButtons knows to give the button room
  // for its label.
  if (HICON icon = HICON(pBar->SendMessage(WM_GETICON, ICON_SMALL, 0))) {
    b->m_icon.SetIcon(icon);
    b->m_sizeIcon = CSize(16, 16);
  }
  m_arrButtons.push_back(b);
  if (m_arrButtons.size() == 1) SelectButton(b);
  LayoutButtons();
  ShowOrHide();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void SECAutoHideBar::RemoveButton(CControlBar* pBar) {
  // the count is the array's own: a bar without a button changes nothing
  auto it = std::find_if(m_arrButtons.begin(), m_arrButtons.end(),
                         [&](SECAutoHideBarBtn* b) { return pBar && b->m_hWndBar == pBar->m_hWnd; });
  if (it == m_arrButtons.end()) return;
  SECAutoHideBarBtn* b = *it;
  // Taken out before its window is destroyed, so a layout running meanwhile cannot reach a dying
  // button.
  m_arrButtons.erase(it);
  if (b->m_hWnd) b->DestroyWindow();
  delete b;
  if (m_arrButtons.size() == 1) SelectButton(m_arrButtons.front());
  ShowOrHide();
  LayoutButtons();
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Null, or a button of another strip, deselects all of them.
void SECAutoHideBar::SelectButton(SECAutoHideBarBtn* pButton) {
  for (auto* b : m_arrButtons) {
    b->m_bSelected = b == pButton;
    if (b->m_hWnd) b->Invalidate();
  }
  LayoutButtons();
}

// The selected button (and one without an icon) shows icon and label, the
// others their icon only; buttons open towards the frame.
void SECAutoHideBar::LayoutButtons() {
  if (!m_hWnd || m_arrButtons.empty()) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_fontHorz);
  CRect client;
  GetClientRect(&client);
  int widest = 0;
  for (auto* b : m_arrButtons) {
    const CSize label = dc.GetTextExtent(b->m_strLabel);
    // The widest label sets one length for all labelled buttons. A 16 by 16 icon and a label 60
    // wide give 16 + 16 + 60 + 6 = 98. The horizontal font is measured for vertical strips too.
    widest = std::max(widest, int(b->m_sizeIcon.cx + b->m_sizeIcon.cy + label.cx + 6));
  }
  dc.SelectObject(old);
  const UINT side = GetSide();
  int p = 20;
  for (auto* b : m_arrButtons) {
    // With widest 98, a selected first button runs from 24 to 128 and p becomes 124; an icon
    // button after it runs from 128 to 150. The extra 10 at the end equals the step of 6 plus the
    // next start of 4, so neighbours touch without a gap.
    const int f = (b->m_bSelected || b->m_sizeIcon.cx == 0) ? widest : b->m_sizeIcon.cx;
    CRect r;
    switch (side) {
      case SEC_IDW_DOCKBAR_LEFT: r = CRect(client.left, p + 4, client.left + 22, p + f + 10); break;
      case SEC_IDW_DOCKBAR_RIGHT: r = CRect(client.right - 22, p + 4, client.right, p + f + 10); break;
      default: r = CRect(p + 4, client.top, p + f + 10, client.bottom - 2); break;
    }
    p += f + 6;
    b->m_rect = r;
    if (b->m_hWnd) {
      b->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      b->Invalidate();
      b->UpdateWindow();
    }
  }
}

// Only an SECMDIFrameWnd has strips; for other frames and unknown sides the result is null, which
// callers must expect.
SECAutoHideBar* SECGetAutoHideStrip(CFrameWnd* pFrame, UINT nSide) {
  auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame);
  if (!mdi) return nullptr;
  // the frame keeps them left, top, bottom, right
  switch (nSide) {
    case SEC_IDW_DOCKBAR_LEFT: return mdi->m_pAutoHideStrips[0];
    case SEC_IDW_DOCKBAR_TOP: return mdi->m_pAutoHideStrips[1];
    case SEC_IDW_DOCKBAR_BOTTOM: return mdi->m_pAutoHideStrips[2];
    case SEC_IDW_DOCKBAR_RIGHT: return mdi->m_pAutoHideStrips[3];
    default: return nullptr;
  }
}

// ---- the buttons ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECAutoHideBarBtn, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

SECAutoHideBarBtn::SECAutoHideBarBtn()
    : m_bTracking(FALSE),
      m_bHot(FALSE),
      m_bSelected(FALSE),
      m_rect(0, 0, 0, 0),
      m_nSide(0),
      m_hWndBar(nullptr),
      m_sizeIcon(0, 0),
      m_pStrip(nullptr) {}

SECAutoHideBarBtn::~SECAutoHideBarBtn() {
  if (m_hWnd) DestroyWindow();
}

// The permanent map yields only existing objects, never a temporary wrapper, so a bar that has
// gone gives null instead of a stale pointer. So does a bar that is not an SECControlBar.
SECControlBar* SECAutoHideBarBtn::GetBar() const {
  return m_hWndBar && ::IsWindow(m_hWndBar) ? dynamic_cast<SECControlBar*>(CWnd::FromHandlePermanent(m_hWndBar))
                                            : nullptr;
}

void SECAutoHideBarBtn::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  const COLORREF fill = GetSysDerivedColor(3);
  dc.FillSolidRect(&r, fill);
  dc.Draw3dRect(&r, GetSysDerivedColor(30), GetSysDerivedColor(30));
  // the edge towards the frame stays open
  switch (m_nSide) {
    case SEC_IDW_DOCKBAR_TOP: dc.FillSolidRect(r.left, r.top, r.Width(), 1, fill); break;
    case SEC_IDW_DOCKBAR_BOTTOM: dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, fill); break;
    case SEC_IDW_DOCKBAR_LEFT: dc.FillSolidRect(r.left, r.top, 1, r.Height(), fill); break;
    case SEC_IDW_DOCKBAR_RIGHT: dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), fill); break;
    default: break;
  }
  if (m_icon.GetIcon()) m_icon.Draw(&dc, r.left + 2, r.top + 2, 16, 16);
  // An icon button that is neither hot nor selected ends here. The strip is needed below because
  // it owns the fonts.
  if (!(m_bHot || m_bSelected || !m_icon.GetIcon()) || !m_pStrip) return;
  const int saved = dc.SaveDC();
  dc.SetBkMode(TRANSPARENT);
  if (IsVerticalSide()) {
    dc.SelectObject(&m_pStrip->m_fontVert);
    dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
    CRect t(r.left, r.top + m_sizeIcon.cy + 4, r.right, r.bottom);
    // Text turned clockwise extends to the left of its starting point, so x is measured from the
    // right edge. With a 16 pixel icon the label starts at 16 + 4 + 5 = 25.
    dc.TextOut(r.right - m_pStrip->m_nTextOffset, t.top + 5, m_strLabel);
  } else {
    dc.SelectObject(&m_pStrip->m_fontHorz);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CRect t(r.left + m_sizeIcon.cx + 4, r.top, r.right, r.bottom);
    dc.DrawText(m_strLabel, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Puts the old font back, so the strip's font is not left selected in a device context about to
  // be released.
  dc.RestoreDC(saved);
}

void SECAutoHideBarBtn::OnMouseMove(UINT, CPoint) {
  if (m_bTracking || !m_pStrip) return;
  CWnd* top = GetTopLevelParent();
  // Hovering counts only in the active, enabled window, so nothing slides out behind a modal
  // dialog or another program.
  if (!top || !top->IsWindowEnabled() || ::GetActiveWindow() != top->m_hWnd) return;
  m_pStrip->SelectButton(this);
  SECControlBar* bar = GetBar();
  if (!bar) return;
  // The bar is out although this button is not tracking it: the move then slides it in instead of
  // starting a timer.
  if (bar->IsAutoHideSlidOut()) {
    m_bHot = FALSE;
    bar->SlideIn();
    Invalidate();
    return;
  }
  m_bHot = TRUE;
  Invalidate();
  SECHideOtherAutoHiddenBars(m_pStrip->m_pDockSite, bar);
  bar->SlideOut();
  m_bTracking = TRUE;
  // Polling twice a second instead of waiting for a mouse-leave message lets the cursor pass from
  // the button to the bar, a different window, without closing it.
  SetTimer(1, 500, nullptr);
}

void SECAutoHideBarBtn::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1 || !m_bTracking) return;
  SECControlBar* bar = GetBar();
  const DWORD pos = ::GetMessagePos();
  // Screen coordinates, as GetWindowRect gives. The macros keep the sign: left of the primary
  // monitor x may be -10, which LOWORD would turn into 65526.
  const CPoint pt(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
  CRect barRect, mine;
  if (bar) bar->GetWindowRect(&barRect);
  GetWindowRect(&mine);
  if (bar && (barRect.PtInRect(pt) || mine.PtInRect(pt))) return;  // still over it: stays out
  // Reached when the cursor is over neither window or the bar no longer exists; clearing the flag
  // lets the next mouse move start again.
  m_bTracking = FALSE;
  KillTimer(1);
  if (bar && bar->IsAutoHideSlidOut()) bar->SlideIn();
  m_bHot = FALSE;
  Invalidate();
}
