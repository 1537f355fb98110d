// The menu bar's text buttons, the bar, and the frame-side feature that
// drops the pop-ups.
#include <toolkit/secmbar.h>

#include <platform/controls.h>
#include <platform/menu.h>

#include <cstring>

// ---- text buttons ----------------------------------------------------------------------------

void SECTBMenuBtn::SetText(LPCTSTR lpszText, HMENU hPopup) {
  m_strText = lpszText != nullptr ? lpszText : "";
  m_hPopup = hPopup;
  UpdateMnemonic();
  RecalcSize();
}

void SECTBMenuBtn::Init(SECCustomToolBar* pOwner, const UINT* /*pData*/) {
  m_pOwner = pOwner;
  UpdateMnemonic();
  RecalcSize();
}

void SECTBMenuBtn::UpdateMnemonic() { m_cMnemonic = SECBmpMenuPlugIn::MnemonicOf(m_strText); }

void SECTBMenuBtn::RecalcSize() {
  if (m_pOwner == nullptr) return;
  HFONT font = m_pOwner->GetMenuFont() != nullptr ? m_pOwner->GetMenuFont() : m_pOwner->GetFont();
  CWindowDC dc(nullptr);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
  CRect r(0, 0, 0, 0);
  dc.DrawText(m_strText, &r, DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
  ::SelectObject(dc.m_hDC, old);
  m_cx = r.Width() + 10;
  m_cy = r.Height() + 6;
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

BOOL SECTBMenuBtn::Press(int /*x*/, int /*y*/) {
  if (m_nStyle & SEC_TBBS_DISABLED) return FALSE;
  m_nStyle |= SEC_TBBS_PRESSED;
  Invalidate();
  if (m_pOwner != nullptr && m_pOwner->m_hWnd != nullptr) m_pOwner->UpdateWindow();
  OpenMenu();
  m_nStyle &= ~SEC_TBBS_PRESSED;
  Invalidate();
  return FALSE;
}

void SECTBMenuBtn::OpenMenu() {
  if (auto* bar = dynamic_cast<SECMenuBar*>(m_pOwner)) bar->OpenButtonMenu(this);
}

void SECTBMenuBtn::DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int) {
  CDC& dc = ctx.m_dcWork;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  const BOOL bCool = m_pOwner != nullptr && m_pOwner->IsCoolLook();
  CRect rect(x, y, x + cx, y + cy);
  if (!bNoState && (m_nStyle & (SEC_TBBS_PRESSED | SEC_TBBS_CHECKED)))
    dc.Draw3dRect(&rect, secData.clrBtnShadow, secData.clrBtnHilite);
  else if (bCool && !bNoState && (m_nStyle & SEC_TBBS_HOT))
    dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
  else if (!bCool)
    dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
  HFONT font = m_pOwner != nullptr ? (m_pOwner->GetMenuFont() ? m_pOwner->GetMenuFont() : m_pOwner->GetFont())
                                   : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
  const int mode = dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor((m_nStyle & SEC_TBBS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : ::GetSysColor(COLOR_MENUTEXT));
  CRect text(x + 4, y + 3, x + cx, y + cy);
  dc.DrawText(m_strText, &text, DT_SINGLELINE);
  dc.SetBkMode(mode);
  ::SelectObject(dc.m_hDC, old);
}

// ---- the bar ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECMenuBar, SECCustomToolBar)

BOOL SECMenuBar::SetMenu(HMENU hMenu) {
  ClearSelection(FALSE);
  RemoveAllButtons();
  m_hMenu = hMenu;
  if (hMenu == nullptr) return TRUE;
  const int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    char text[257] = {0};
    ::GetMenuString(hMenu, (UINT)i, text, 256, MF_BYPOSITION);
    auto* btn = new SECTBMenuBtn;
    btn->m_nID = ::GetMenuItemID(hMenu, i) == (UINT)-1 ? 0 : ::GetMenuItemID(hMenu, i);
    btn->m_pOwner = this;
    btn->SetText(text, ::GetSubMenu(hMenu, i));
    btn->m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
    if (::GetMenuState(hMenu, (UINT)i, MF_BYPOSITION) & MF_GRAYED) btn->m_nStyle |= SEC_TBBS_DISABLED;
    btn->SetVertical(m_bVertical);
    m_btns.push_back(btn);
  }
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  if (m_hWnd != nullptr) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
    Invalidate();
  }
  return TRUE;
}

int SECMenuBar::FindMnemonic(char c) const {
  if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  for (int i = 0; i < GetBtnCount(); ++i)
    if (auto* btn = dynamic_cast<const SECTBMenuBtn*>(m_btns[(size_t)i]); btn != nullptr && btn->m_cMnemonic == c)
      return i;
  return -1;
}

void SECMenuBar::OpenButtonMenu(SECTBMenuBtn* pBtn) {
  m_nMenuBtn = FindButton(pBtn);
  SECMenuBarRequest request;
  std::memset(&request, 0, sizeof request);
  request.hdr.hwndFrom = m_hWnd;
  request.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  request.hdr.code = (UINT)SECMBN_DROPDOWN;
  request.nButton = m_nMenuBtn;
  request.hMenu = pBtn->m_hPopup;
  request.nMenuIndex = -1;
  const BOOL bWasSending = s_bSendingCommand;
  s_bSendingCommand = TRUE;  // no presses on the bars while the pop-up runs
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_NOTIFY, (WPARAM)request.hdr.idFrom, (LPARAM)&request);
  s_bSendingCommand = bWasSending;
  m_nMenuBtn = -1;
}

// ---- the frame's feature ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECMenuBarFeature, SECBmpMenuPlugIn)

void SECMenuBarFeature::TrackButtonMenu(const SECMenuBarRequest& request) {
  if (m_pMenuBar == nullptr || request.hMenu == nullptr || request.nButton < 0 ||
      request.nButton >= m_pMenuBar->GetBtnCount())
    return;
  CRect rect;
  m_pMenuBar->GetButtonRect(request.nButton, rect);
  m_pMenuBar->ClientToScreen(&rect);
  TPMPARAMS tpm{};
  tpm.cbSize = sizeof tpm;
  tpm.rcExclude = rect;
  m_bTracking = TRUE;
  ::TrackPopupMenuEx(request.hMenu, TPM_LEFTBUTTON, rect.left, rect.bottom, m_hWnd, &tpm);
  m_bTracking = FALSE;
}

BOOL SECMenuBarFeature::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  m_bDefaultProc = 1;
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (m_pMenuBar == nullptr || hdr == nullptr || hdr->hwndFrom != m_pMenuBar->m_hWnd) return FALSE;
  if ((int)hdr->code == SECMBN_DROPDOWN) {
    if (m_bTracking) {
      ::SendMessage(m_hWnd, WM_CANCELMODE, 0, 0);
    } else {
      TrackButtonMenu(*reinterpret_cast<const SECMenuBarRequest*>(lParam));
    }
  } else if ((int)hdr->code == SECMBN_CLOSEUP) {
    if (m_bTracking) ::SendMessage(m_hWnd, WM_CANCELMODE, 0, 0);
  } else {
    return FALSE;
  }
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  if (pResult != nullptr) *pResult = 0;
  return TRUE;
}
