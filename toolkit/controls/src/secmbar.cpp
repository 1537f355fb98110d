// The menu bar's text buttons, the bar, and the frame-side feature that
// drops the pop-ups.
#include <toolkit/secmbar.h>

#include <toolkit/secmsgfilter.h>

#include <platform/controls.h>
#include <platform/menu.h>

#include <cstring>

// ---- text buttons ----------------------------------------------------------------------------

const SECButtonClass SECTBMenuBtn::classSECTBMenuBtn = {[]() -> SECStdBtn* { return new SECTBMenuBtn; },
                                                        &SECStdBtn::classSECStdBtn};

void SECTBMenuBtn::SetMapData(const ULONG_PTR* pData) {
  if (pData == nullptr) return;
  m_nValue1 = pData[0];
  m_nValue2 = pData[1];
  m_nValue3 = pData[3];
  SetText(reinterpret_cast<LPCTSTR>(pData[2]), m_hPopup);
}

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
  else if (!bCool) dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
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

SECMenuBar::~SECMenuBar() {
  for (auto& [id, menu] : m_mapMenus)
    if (::IsMenu(menu)) ::DestroyMenu(menu);
}

BOOL SECMenuBar::SetMenuByID(UINT nID) {
  auto menuOf = [this](UINT id) -> HMENU {
    auto it = m_mapMenus.find(id);
    if (it != m_mapMenus.end()) return it->second;
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (menu != nullptr) m_mapMenus[id] = menu;
    return menu;
  };
  HMENU menu = menuOf(nID);
  if (menu == nullptr && nID == SEC_IDR_FLOATINGMDICHILD) {
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    SECDocTemplateUtils utils;
    const UINT mainID = main != nullptr ? utils.GetFrameResourceID(main) : 0;
    if (mainID != 0) menu = menuOf(mainID);
  }
  if (menu == nullptr) return FALSE;
  m_nMenuID = nID;
  return SetMenu(menu);
}

BOOL SECMenuBar::OnMenuLoopMouse(UINT message, CPoint point) {
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) return FALSE;
  const int hit = HitTest(point.x, point.y);
  if (hit < 0) return FALSE;
  auto* btn = dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hit]);
  if (btn == nullptr || (btn->m_nStyle & (SEC_TBBS_DISABLED | SEC_TBBS_HIDDEN))) return message == WM_LBUTTONDOWN;
  if (hit == m_nMenuBtn) {
    if (message == WM_MOUSEMOVE) return TRUE;  // resting on the open button
    SendBarNotify(SECMBN_CLOSEUP);
    return TRUE;
  }
  btn->OpenMenu();
  return TRUE;
}

void SECMenuBar::OnKeyModeMouseMove(CPoint point) {
  const int hit = HitTest(point.x, point.y);
  if (hit >= 0 && dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hit]) != nullptr &&
      !(m_btns[(size_t)hit]->m_nStyle & (SEC_TBBS_DISABLED | SEC_TBBS_HIDDEN)))
    SetHot(hit);
}

void SECMenuBar::ResetMenuState() {
  if (m_nHot >= 0) SetHot(-1);
  for (int i = 0; i < GetBtnCount(); ++i)
    if (m_btns[(size_t)i]->m_nStyle & SEC_TBBS_PRESSED) {
      m_btns[(size_t)i]->m_nStyle &= ~SEC_TBBS_PRESSED;
      InvalidateButton(i);
    }
}

int SECMenuBar::FindMnemonic(char c) const {
  if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  for (int i = 0; i < GetBtnCount(); ++i)
    if (auto* btn = dynamic_cast<const SECTBMenuBtn*>(m_btns[(size_t)i]); btn != nullptr && btn->m_cMnemonic == c)
      return i;
  return -1;
}

void SECMenuBar::SendBarNotify(int nCode) {
  NMHDR hdr{m_hWnd, (UINT_PTR)GetDlgCtrlID(), (UINT)nCode};
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr);
}

void SECMenuBar::EnterKeyMode(int nHot) {
  if (!m_bMenuMode) {
    m_bMenuMode = TRUE;
    SendBarNotify(SECMBN_ENTERKEYMODE);
  }
  SetHot(nHot);
}

void SECMenuBar::ExitKeyMode() {
  if (!m_bMenuMode) return;
  m_bMenuMode = FALSE;
  SetHot(-1);
  SendBarNotify(SECMBN_EXITKEYMODE);
}

int SECMenuBar::NextButton(int nFrom, int nDir) const {
  const int n = GetBtnCount();
  for (int k = 1; k <= n; ++k) {
    const int i = ((nFrom + nDir * k) % n + n) % n;
    const SECStdBtn* btn = m_btns[(size_t)i];
    if (btn->m_nType == 3 && !(btn->m_nStyle & (SEC_TBBS_HIDDEN | SEC_TBBS_DISABLED))) return i;
  }
  return -1;
}

void SECMenuBar::DropHotItem() {
  if (!m_bMenuMode) return;
  const int hot = m_nHot;
  ExitKeyMode();
  if (hot >= 0 && hot < GetBtnCount())
    if (auto* btn = dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hot])) OpenButtonMenu(btn);
}

void SECMenuBar::MoveHotItem(int nDir) {
  const int from = m_bMenuMode ? m_nHot : m_nLastMenuBtn;
  const int next = NextButton(from < 0 ? 0 : from, nDir);
  if (next < 0) return;
  if (m_bMenuMode) {
    SetHot(next);
    return;
  }
  if (auto* btn = dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)next])) OpenButtonMenu(btn);
}

void SECMenuBar::DropSystemMenu() {
  if (m_nHot >= 0) SetHot(-1);
  SECMenuBarRequest request;
  std::memset(&request, 0, sizeof request);
  request.hdr.hwndFrom = m_hWnd;
  request.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  request.hdr.code = (UINT)SECMBN_DROPDOWN;
  request.nButton = -1;
  request.nMenuIndex = -1;
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_NOTIFY, (WPARAM)request.hdr.idFrom, (LPARAM)&request);
}

void SECMenuBar::OpenButtonMenu(SECTBMenuBtn* pBtn) {
  if (pBtn->m_hPopup == nullptr && pBtn->m_nType == 3) {
    // a top-level command without a pop-up is chosen at once
    if (pBtn->m_nID != 0)
      if (CWnd* owner = GetOwner()) owner->PostMessage(WM_COMMAND, pBtn->m_nID, 0);
    return;
  }
  m_nMenuBtn = FindButton(pBtn);
  m_nLastMenuBtn = m_nMenuBtn;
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

namespace {
UINT g_msgMenuProd = ::RegisterWindowMessage("WM_SEC_MENUPROD");
}  // namespace

BEGIN_MESSAGE_MAP(SECMenuBarFeature, SECBmpMenuPlugIn)
ON_REGISTERED_MESSAGE(g_msgMenuProd, OnMenuProd)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMsg)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMsg)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMsg)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMsg)
END_MESSAGE_MAP()

SECMenuBarFeature* SECMenuBarFeature::s_pActive = nullptr;
HHOOK SECMenuBarFeature::s_hKeyboard = nullptr;
HHOOK SECMenuBarFeature::s_hMouse = nullptr;
HHOOK SECMenuBarFeature::s_hMsgFilter = nullptr;
CPoint SECMenuBarFeature::s_ptLast(0, 0);

SECMenuBarFeature::~SECMenuBarFeature() {
  if (s_pActive == this) {
    SetKeyboardHooks(FALSE);
    SetTrackingHook(FALSE);
    s_pActive = nullptr;
  }
}

void SECMenuBarFeature::MoveSelection(int nDir) {
  m_bMenuSelect = FALSE;
  m_nMoveDir = nDir;
  ::PostMessage(m_hWnd, g_msgMenuProd, 0, 0);
}

void SECMenuBarFeature::CancelMenuMode() {
  if (m_pMenuBar != nullptr && m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
  if (m_bTracking) ::SendMessage(m_hWnd, WM_CANCELMODE, 0, 0);
}

LRESULT SECMenuBarFeature::OnMenuProd(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  if (m_pMenuBar == nullptr || m_bMenuSelect) return 0;
  m_bSelectFirst = TRUE;
  m_pMenuBar->MoveHotItem(m_nMoveDir == 0 ? -1 : 1);
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  return 0;
}

void SECMenuBarFeature::TrackSystemMenu() {
  HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
  if (menu == nullptr) return;
  if (::GetMenuDefaultItem(menu, FALSE, 0) == (UINT)-1) ::SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  CRect rect;
  ::GetWindowRect(m_hWnd, &rect);
  rect.OffsetRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  rect.right = rect.left + ::GetSystemMetrics(SM_CXMENUSIZE);
  rect.bottom = rect.top + ::GetSystemMetrics(SM_CYMENUSIZE);
  SetTrackingHook(TRUE);
  m_bTracking = m_bTrackingSysMenu = TRUE;
  const UINT cmd = (UINT)::TrackPopupMenu(menu, TPM_RETURNCMD, rect.left, rect.bottom, 0, m_hWnd, nullptr);
  m_bTracking = m_bTrackingSysMenu = FALSE;
  SetTrackingHook(FALSE);
  if (cmd != 0) ::PostMessage(m_hWnd, WM_SYSCOMMAND, cmd, 0);
}

LRESULT SECMenuBarFeature::OnSysCommandMsg(WPARAM wParam, LPARAM) {
  m_bDefaultProc = 1;
  // a click on the system-menu icon drops the menu from the bar
  if (m_pMenuBar == nullptr || wParam != 0xF093) return 0;
  m_pMenuBar->DropSystemMenu();
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  return 0;
}

LRESULT SECMenuBarFeature::OnMenuSelectMsg(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  if (m_pMenuBar != nullptr) m_bMenuSelect = TRUE;
  return 0;
}

LRESULT SECMenuBarFeature::OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam) {
  if (m_bSelectFirst) {
    // the pop-up opened by a move or a mnemonic starts with its first item hot
    ::PostMessage(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    m_bSelectFirst = FALSE;
  }
  return OnInitMenuPopup(wParam, lParam);
}

LRESULT SECMenuBarFeature::OnNcActivateMsg(WPARAM wParam, LPARAM) {
  m_bDefaultProc = 1;
  if (m_pMenuBar != nullptr && !wParam) CancelMenuMode();
  return 0;
}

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
  // the icon of a maximized child drops that child's system menu: its
  // choice is a system command of the child
  const BOOL bIcon = dynamic_cast<SECCapMenuBtn*>(m_pMenuBar->GetButton(request.nButton)) != nullptr;
  auto* mdiBar = dynamic_cast<SECMDIMenuBar*>(m_pMenuBar);
  CWnd* child = bIcon && mdiBar != nullptr ? mdiBar->GetMaximizedChild() : nullptr;
  m_pMenuBar->m_nMenuBtn = m_pMenuBar->m_nLastMenuBtn = request.nButton;
  SetTrackingHook(TRUE);
  m_bTracking = TRUE;
  const UINT cmd = (UINT)::TrackPopupMenuEx(request.hMenu, TPM_LEFTBUTTON | (bIcon ? TPM_RETURNCMD : 0), rect.left,
                                            rect.bottom, m_hWnd, &tpm);
  m_bTracking = FALSE;
  SetTrackingHook(FALSE);
  if (::IsWindow(m_pMenuBar->m_hWnd)) m_pMenuBar->m_nMenuBtn = -1;
  if (cmd != 0 && child != nullptr && ::IsWindow(child->m_hWnd)) child->PostMessage(WM_SYSCOMMAND, cmd, 0);
}

HMENU SECMenuBarFeature::RequestedMenu(const SECMenuBarRequest& request, BOOL& bSystem) {
  bSystem = FALSE;
  if (request.hMenu != nullptr) {
    if (request.nMenuIndex < 0) return request.hMenu;
    static const UINT msgGetMenu = ::RegisterWindowMessage("WM_SECGETMENU");
    HMENU menu = (HMENU)::SendMessage(m_hWnd, msgGetMenu, (WPARAM)(UINT_PTR)request.hMenu, request.nMenuIndex);
    return ::IsMenu(menu) ? menu : nullptr;
  }
  if (request.nMenuIndex != -1 || request.nButton >= 0) return nullptr;
  HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
  bSystem = menu != nullptr;
  return menu;
}

void SECMenuBarFeature::TrackRequests(SECMenuBarRequest request) {
  s_pActive = this;
  for (;;) {
    BOOL bSystem = FALSE;
    HMENU menu = RequestedMenu(request, bSystem);
    if (bSystem) {
      TrackSystemMenu();
    } else if (menu != nullptr) {
      request.hMenu = menu;
      request.nMenuIndex = -1;
      TrackButtonMenu(request);
    }
    if (!m_bPending) break;
    request = m_pending;
    m_bPending = FALSE;
  }
  if (m_pMenuBar != nullptr && ::IsWindow(m_pMenuBar->m_hWnd)) m_pMenuBar->ResetMenuState();
}

BOOL SECMenuBarFeature::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  m_bDefaultProc = 1;
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (m_pMenuBar == nullptr || hdr == nullptr || hdr->hwndFrom != m_pMenuBar->m_hWnd) return FALSE;
  if ((int)hdr->code == SECMBN_ENTERKEYMODE) {
    s_pActive = this;
    SetKeyboardHooks(TRUE);
  } else if ((int)hdr->code == SECMBN_EXITKEYMODE) {
    SetKeyboardHooks(FALSE);
  } else if ((int)hdr->code == SECMBN_DROPDOWN) {
    const auto* request = reinterpret_cast<const SECMenuBarRequest*>(lParam);
    BOOL bSystem = FALSE;
    if (m_bTracking) {
      // the open pop-up closes first; its loop then drops this one
      m_pending = *request;
      m_bPending = TRUE;
      ::SendMessage(m_hWnd, WM_CANCELMODE, 0, 0);
    } else if (RequestedMenu(*request, bSystem) != nullptr) {
      TrackRequests(*request);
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
