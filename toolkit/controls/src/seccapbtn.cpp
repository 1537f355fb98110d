// The buttons a maximized MDI child gives the menu bar: its system-menu icon
// at the front and its minimize, restore and close buttons at the end.
#include <toolkit/secaux.h>
#include <toolkit/secmbar.h>

#include <platform/mdi.h>
#include <platform/menu.h>
#include <platform/resources.h>

// ---- caption buttons -----------------------------------------------------------------------

const SECButtonClass SECBtnCaption::classSECBtnCaption = {[]() -> SECStdBtn* { return new SECBtnCaption; },
                                                          &SECStdBtn::classSECStdBtn};

// Puts a maximized MDI child's icon and its minimize, restore and close buttons into the menu bar.
// UpdateMaxChildButtons, run with each command update, compares the active child with the bar and
// adds, refreshes or removes the pair: icon first, caption buttons last. The three caption buttons
// are a single bar button divided into parts 0 to 2, and hit testing, drawing and commands all go
// by that part number. A click is posted to the child as a system command, while the icon opens
// the child's own system menu.
SECBtnCaption::SECBtnCaption() {
  m_nType = 5;
  m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
  // With system sizes of 18 by 18 a part is 16 by 14, and the whole button is 3 * 16 + 2 = 50
  // wide.
  m_cxPart = ::GetSystemMetrics(SM_CXSIZE) - 2;
  m_cyPart = ::GetSystemMetrics(SM_CYSIZE) - 4;
  m_cx = 3 * m_cxPart + 2;
  m_cy = m_cyPart;
}

CRect SECBtnCaption::PartRect(int nPart) const {
  // The close part stands two pixels apart from the others: with 16-pixel parts they start at 0,
  // 16 and 34, and the last ends at 50, exactly m_cx.
  const int x = m_x + nPart * m_cxPart + (nPart == 2 ? 2 : 0);
  const int y = m_y + (m_cy - m_cyPart) / 2;
  return CRect(x, y, x + m_cxPart, y + m_cyPart);
}

// Returns the part under a point in bar coordinates, or -1. Without SEC_BTNCAP_MINRESTORE the
// first two parts are still drawn, greyed, but can't be hit.
int SECBtnCaption::PartAt(int x, int y) const {
  if (!(m_dwCapFlags & SEC_BTNCAP_SHOWN)) return -1;
  for (int part = 0; part < 3; ++part) {
    if (part < 2 && !(m_dwCapFlags & SEC_BTNCAP_MINRESTORE)) continue;
    if (PartRect(part).PtInRect(CPoint(x, y))) return part;
  }
  return -1;
}

BOOL SECBtnCaption::Press(int x, int y) {
  const int part = PartAt(x, y);
  if ((m_nStyle & SEC_TBBS_DISABLED) || part < 0) return FALSE;
  m_nStyle |= SEC_TBBS_PRESSED;
  m_nPressedPart = part;
  return TRUE;
}

void SECBtnCaption::TrackPress(int x, int y) {
  // The part first pressed is remembered, so sliding off lifts it, coming back presses it again,
  // and moving onto a neighbour does not switch to that one.
  if (m_nPressedPart >= 0 && PartAt(x, y) == m_nPressedPart) m_nStyle |= SEC_TBBS_PRESSED;
  else m_nStyle &= ~SEC_TBBS_PRESSED;
}

void SECBtnCaption::CancelPress() {
  m_nPressedPart = -1;
  SECStdBtn::CancelPress();
}

UINT SECBtnCaption::Release(int x, int y) {
  // Indexed by part number; this order must match the glyph and hit-test tables below.
  static const UINT commands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  if (m_nPressedPart >= 0 && PartAt(x, y) == m_nPressedPart && m_pOwner != nullptr) {
    // WM_SYSCOMMAND carries the pointer position in screen coordinates. The message is posted, not
    // sent, so this method finishes before the child acts, which may lead to this very button
    // being deleted.
    CPoint pt(x, y);
    m_pOwner->ClientToScreen(&pt);
    auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pOwner->GetTopLevelFrame());
    if (CMDIChildWnd* child = frame != nullptr ? frame->MDIGetActive() : nullptr)
      child->PostMessage(WM_SYSCOMMAND, commands[m_nPressedPart], MAKELPARAM(pt.x, pt.y));
  }
  m_nPressedPart = -1;
  m_nStyle &= ~SEC_TBBS_PRESSED;
  return 0;
}

void SECBtnCaption::RecalcSize() {
  m_cx = 3 * m_cxPart + 2;
  m_cy = m_cyPart;
  if (m_pOwner == nullptr) return;
  // Each button only raises the owner's maximum, so the bar ends up with the largest size whatever
  // the order of calls.
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

void SECBtnCaption::DrawFace(SECBtnDrawContext& ctx, BOOL /*bNoState*/, int x, int y, int cx, int cy, int) {
  if (!(m_dwCapFlags & SEC_BTNCAP_SHOWN)) return;
  CDC& dc = ctx.m_dcWork;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  static const UINT glyphs[3] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  for (int part = 0; part < 3; ++part) {
    CRect r = PartRect(part);
    // PartRect works in bar coordinates, but the face is drawn at x, y in the work bitmap. For a
    // button at m_x 200 drawn at x 0, the parts move left by 200.
    r.OffsetRect(x - m_x, y - m_y);
    UINT state = glyphs[part];
    if (part < 2 && !(m_dwCapFlags & SEC_BTNCAP_MINRESTORE)) state |= DFCS_INACTIVE;
    if (part == m_nPressedPart && (m_nStyle & SEC_TBBS_PRESSED)) state |= DFCS_PUSHED;
    dc.DrawFrameControl(&r, DFC_CAPTION, state);
  }
}

INT_PTR SECBtnCaption::OnToolHitTest(int x, int y, TOOLINFO* pTI) const {
  static const UINT hits[3] = {HTMINBUTTON, HTMAXBUTTON, HTCLOSE};
  const int part = PartAt(x, y);
  if (part < 0) return -1;
  if (pTI != nullptr) {
    // All three parts share one command id, so the hit code in uFlags is what tells them apart;
    // the text is asked for later through the callback.
    pTI->uFlags = hits[part];
    pTI->hwnd = m_pOwner != nullptr ? m_pOwner->m_hWnd : nullptr;
    pTI->uId = m_nID;
    pTI->rect = PartRect(part);
    pTI->lpszText = LPSTR_TEXTCALLBACK;
  }
  return (INT_PTR)m_nID;
}

// ---- the child's icon ----------------------------------------------------------------------

const SECButtonClass SECCapMenuBtn::classSECCapMenuBtn = {[]() -> SECStdBtn* { return new SECCapMenuBtn; },
                                                          &SECTBMenuBtn::classSECTBMenuBtn};

void SECCapMenuBtn::RecalcSize() {
  m_cx = m_cy = 16;
  if (m_pOwner == nullptr) return;
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

void SECCapMenuBtn::DrawFace(SECBtnDrawContext& ctx, BOOL, int x, int y, int cx, int cy, int) {
  CDC& dc = ctx.m_dcWork;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  // The 16-pixel icon is centred vertically: in a height of 22 it starts 3 pixels down.
  if (m_hIcon != nullptr) ::DrawIconEx(dc.m_hDC, x, y + (cy - 16) / 2, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

// Shows the child's system menu through the bar's normal popup handling. Nothing happens unless
// the owner is an MDI menu bar with a maximized child.
void SECCapMenuBtn::OpenMenu() {
  auto* bar = dynamic_cast<SECMDIMenuBar*>(m_pOwner);
  CMDIChildWnd* child = bar != nullptr ? bar->GetMaximizedChild() : nullptr;
  if (child == nullptr) return;
  HMENU menu = ::GetSystemMenu(child->m_hWnd, FALSE);
  if (menu == nullptr) return;
  // (UINT)-1 means no default item is set; Close then becomes it, and a default set by the child
  // is kept.
  if (::GetMenuDefaultItem(menu, FALSE, 0) == (UINT)-1) ::SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  m_hPopup = menu;
  bar->OpenButtonMenu(this);
}

// ---- the MDI menu bar ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECMDIMenuBar, SECMenuBar)

CMDIChildWnd* SECMDIMenuBar::GetMaximizedChild() const {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(GetTopLevelFrame());
  if (frame == nullptr || frame->m_hWndMDIClient == nullptr) return nullptr;
  BOOL bMaximized = FALSE;
  CMDIChildWnd* child = frame->MDIGetActive(&bMaximized);
  return bMaximized ? child : nullptr;
}

BOOL SECMDIMenuBar::HasMaxChildButtons() const {
  // The icon at the front stands for the whole pair, so it has to stay the first button; the count
  // test protects front() on an empty bar.
  return GetBtnCount() > 0 && dynamic_cast<const SECCapMenuBtn*>(m_btns.front()) != nullptr;
}

void SECMDIMenuBar::UpdateMaxChildButtons() {
  CMDIChildWnd* child = GetMaximizedChild();
  HICON icon = nullptr;
  if (child != nullptr) {
    icon = child->GetIcon(FALSE);
    // A child without an icon of its own falls back to its class's small icon, then the large one,
    // then the stock application icon.
    if (icon == nullptr) icon = (HICON)::GetClassLongPtr(child->m_hWnd, GCL_HICONSM);
    if (icon == nullptr) icon = (HICON)::GetClassLongPtr(child->m_hWnd, GCL_HICON);
    if (icon == nullptr) icon = ::LoadIcon(nullptr, IDI_APPLICATION);
  }
  const BOOL bHas = HasMaxChildButtons();
  DWORD dwFlags = SEC_BTNCAP_SHOWN | 0x10000;
  if (child != nullptr && (child->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) dwFlags |= SEC_BTNCAP_MINRESTORE;
  if (child != nullptr && bHas) {
    auto* iconBtn = static_cast<SECCapMenuBtn*>(m_btns.front());
    auto* caption = dynamic_cast<SECBtnCaption*>(m_btns.back());
    // Updates come often, so the bar repaints only when the icon or the flags have changed.
    if (iconBtn->m_hIcon == icon && caption != nullptr && caption->m_dwCapFlags == dwFlags) return;
    iconBtn->m_hIcon = icon;
    if (caption != nullptr) caption->m_dwCapFlags = dwFlags;
    Invalidate();
    return;
  }
  // The case of child and buttons both present has returned above, so equality here means neither
  // exists and nothing needs doing.
  if ((child != nullptr) == bHas) return;
  if (child != nullptr) {
    auto* iconBtn = new SECCapMenuBtn;
    iconBtn->m_pOwner = this;
    iconBtn->m_hIcon = icon;
    iconBtn->m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
    // The owner must be set first, because RecalcSize reports the size to it.
    iconBtn->RecalcSize();
    m_btns.insert(m_btns.begin(), iconBtn);
    auto* caption = new SECBtnCaption;
    caption->m_pOwner = this;
    caption->m_dwCapFlags = dwFlags;
    caption->RecalcSize();
    m_btns.push_back(caption);
  } else {
    delete m_btns.front();
    m_btns.erase(m_btns.begin());
    // The last button is checked by type before it goes, so an ordinary menu button at the end is
    // never deleted by mistake.
    if (!m_btns.empty() && dynamic_cast<SECBtnCaption*>(m_btns.back()) != nullptr) {
      delete m_btns.back();
      m_btns.pop_back();
    }
  }
  // Adding or removing the front button shifts every index, so the stored hot and active ones no
  // longer fit, and all three cached layouts are out of date.
  m_nHot = m_nActive = -1;
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  if (m_hWnd != nullptr) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
    Invalidate();
  }
}

void SECMDIMenuBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // The pair is brought up to date first, so the base class works on the current buttons.
  UpdateMaxChildButtons();
  SECMenuBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}

CSize SECMDIMenuBar::CalcLayout(int nLength, DWORD dwMode) {
  const CSize size = SECMenuBar::CalcLayout(nLength, dwMode);
  auto* caption = GetBtnCount() > 0 ? dynamic_cast<SECBtnCaption*>(m_btns.back()) : nullptr;
  // Only a committed horizontal layout moves anything; a call that merely measures must leave
  // positions alone.
  if (caption == nullptr || !(dwMode & LM_COMMIT) || !(dwMode & LM_HORZ) || (dwMode & LM_VERTDOCK)) return size;
  CRect inside(0, 0, size.cx, size.cy);
  CalcInsideRect(inside, TRUE, FALSE);
  const int x = inside.right - caption->m_cx;
  // Pushes the caption buttons to the right edge: with an inner right edge of 597 and a width of
  // 50 they start at 547. They are never moved left, where they could cover menu items.
  if (x > caption->m_x) caption->SetPos(x, caption->m_y);
  return size;
}
