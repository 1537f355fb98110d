// A toolbar's menu mode: one of its text or menu buttons (kinds 3 and 4) is
// the menu button whose pop-up the owner runs; the keys and the mouse move
// that role along the bar. The owner hears of it by WM_NOTIFY with the
// buttons' notification record.
#include <toolkit/tbarcust.h>

#include <platform/framework.h>

#include <cstring>

namespace {
// Hidden buttons fail here, so the searches, the hit tests and ActivateMenuButton pass over them.
BOOL IsMenuKind(const SECStdBtn* pBtn) {
  return (pBtn->m_nType == 3 || pBtn->m_nType == 4) && !(pBtn->m_nStyle & SEC_TBBS_HIDDEN);
}
}  // namespace

// The notice concerns the bar as a whole, so iItem is -1 instead of a button. The record lives on
// the stack and is gone once SendMessage returns.
void SECCustomToolBar::SendBarNotify(int nCode) {
  CWnd* owner = GetOwner();
  if (m_hWnd == nullptr || owner == nullptr) return;
  NMTOOLBAR nm;
  std::memset(&nm, 0, sizeof nm);
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.hdr.code = (UINT)nCode;
  nm.iItem = -1;
  owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

void SECCustomToolBar::SetMenuHot(int nIndex, BOOL bHot, BOOL bRepaint) {
  if (nIndex < 0 || nIndex >= GetBtnCount()) return;
  if (bHot) {
    m_btns[(size_t)nIndex]->m_nStyle |= SEC_TBBS_HOT;
    m_nHot = nIndex;
  } else {
    m_btns[(size_t)nIndex]->m_nStyle &= ~SEC_TBBS_HOT;
    // m_nHot is cleared just when it still names this button, so cooling an old button can't wipe
    // out a newer hot one.
    if (m_nHot == nIndex) m_nHot = -1;
  }
  if (bRepaint) InvalidateButton(nIndex);
}

void SECCustomToolBar::OpenButtonMenu(SECStdBtn* pBtn, int x, int y) {
  const int nIndex = FindButton(pBtn);
  if (nIndex < 0) return;
  if (m_nHot >= 0 && m_nHot != nIndex) SetMenuHot(m_nHot, FALSE, FALSE);
  // The role and the hot mark are set before the notice, because the owner's handler runs inside
  // SendNotify and may ask the bar for them.
  m_nMenuBtn = nIndex;
  SetMenuHot(nIndex, TRUE, FALSE);
  pBtn->SendNotify(SECTBN_MENUDROPDOWN, x, y);
}

void SECCustomToolBar::SetMenuButton(int nIndex) {
  if (m_nMenuBtn >= 0) SetMenuHot(m_nMenuBtn, FALSE, TRUE);
  m_nMenuBtn = -1;
  // An index out of range only takes the role away: m_bMenuMode stays as it was and no notice goes
  // out.
  if (nIndex < 0 || nIndex >= GetBtnCount()) return;
  m_nMenuBtn = nIndex;
  m_bMenuMode = TRUE;
  SetMenuHot(nIndex, TRUE, TRUE);
  SendBarNotify(SECTBN_MENUMODE);
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, 0);
}

void SECCustomToolBar::EndMenuMode() {
  m_bMenuMode = FALSE;
  SendBarNotify(SECTBN_ENDMENUMODE);
  // The button loses its hot mark but m_nMenuBtn keeps its index, which ActivateMenuButton needs
  // to release the old button.
  if (m_nMenuBtn >= 0) SetMenuHot(m_nMenuBtn, FALSE, TRUE);
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void SECCustomToolBar::ActivateMenuButton(int nIndex) {
  // Menu mode ends even when the index then proves unusable. A previous menu button is released
  // before the new one is pressed, so two never look pressed together.
  if (IsInMenuMode()) EndMenuMode();
  if (nIndex < 0 || nIndex >= GetBtnCount() || !IsMenuKind(m_btns[(size_t)nIndex])) return;
  if (m_nMenuBtn >= 0 && m_nMenuBtn != nIndex && m_nMenuBtn < GetBtnCount()) {
    m_btns[(size_t)m_nMenuBtn]->CancelPress();
    InvalidateButton(m_nMenuBtn);
  }
  const CRect rect = m_btns[(size_t)nIndex]->GetRect();
  m_btns[(size_t)nIndex]->Press(rect.left, rect.top);
}

void SECCustomToolBar::CancelMenuButton() {
  if (m_nMenuBtn < 0 || m_nMenuBtn >= GetBtnCount()) {
    m_nMenuBtn = -1;
    return;
  }
  const int nIndex = m_nMenuBtn;
  // The role is dropped before CancelPress, so code reached from there already finds no menu
  // button.
  m_nMenuBtn = -1;
  m_btns[(size_t)nIndex]->CancelPress();
  SetMenuHot(nIndex, FALSE, TRUE);
}

int SECCustomToolBar::MenuButtonFromPoint(CPoint point) const {
  const int nHit = HitTest(point.x, point.y);
  return nHit >= 0 && IsMenuKind(m_btns[(size_t)nHit]) ? nHit : -1;
}

// TRUE means the message is used up; FALSE lets it go on to its normal target.
BOOL SECCustomToolBar::FilterMenuMouse(UINT message) {
  if (m_nMenuBtn < 0 || m_nMenuBtn >= GetBtnCount() || m_hWnd == nullptr) return FALSE;
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) return FALSE;
  CPoint point;
  ::GetCursorPos(&point);
  if (CWnd::WindowFromPoint(point) != this) return FALSE;
  ScreenToClient(&point);
  const int nHit = HitTest(point.x, point.y);
  SECStdBtn* open = m_btns[(size_t)m_nMenuBtn];
  if (message == WM_LBUTTONDOWN) {
    // A press on the open button closes its menu. Presses elsewhere on the bar are passed on.
    if (nHit != m_nMenuBtn) return FALSE;
    open->SendNotify(SECTBN_MENUCLOSEUP, 0, 0);
    return TRUE;
  }
  if (nHit == m_nMenuBtn) return FALSE;
  if (nHit >= 0 && IsMenuKind(m_btns[(size_t)nHit])) {
    ActivateMenuButton(nHit);
    return TRUE;
  }
  // The mouse is on the bar but over no menu button, so the open menu closes.
  open->SendNotify(SECTBN_MENUCLOSEUP, 0, 0);
  return TRUE;
}

int SECCustomToolBar::FirstMenuButton() const {
  for (int i = 0; i < GetBtnCount(); ++i)
    if (IsMenuKind(m_btns[(size_t)i])) return i;
  return -1;
}

int SECCustomToolBar::LastMenuButton() const {
  for (int i = GetBtnCount() - 1; i >= 0; --i)
    if (IsMenuKind(m_btns[(size_t)i])) return i;
  return -1;
}

int SECCustomToolBar::FirstTextButton() const {
  for (int i = 0; i < GetBtnCount(); ++i)
    if (m_btns[(size_t)i]->m_nType == 3) return i;
  return -1;
}

int SECCustomToolBar::NextMenuButton(BOOL bForward) const {
  const int n = GetBtnCount();
  if (m_nMenuBtn < 0 || m_nMenuBtn >= n) return bForward ? FirstMenuButton() : LastMenuButton();
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second remainder keeps the index positive: with n = 5, button 0 and k =
    // 1 backwards, -1 becomes 4. At k = n the search returns to the starting button, so a lone
    // menu button finds itself.
    const int i = ((m_nMenuBtn + (bForward ? k : -k)) % n + n) % n;
    if (IsMenuKind(m_btns[(size_t)i])) return i;
  }
  return -1;
}
