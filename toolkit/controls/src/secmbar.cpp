// The menu bar's text buttons, the bar, the frame-side feature that drops
// the pop-ups with its keys and hooks, and the buttons a maximized MDI child
// gives the bar.
#include <toolkit/secmbar.h>

#include <toolkit/secaux.h>
#include <toolkit/secmsgfilter.h>
#include <toolkit/tbarinfo.h>

#include <platform/controls.h>
#include <platform/mdi.h>
#include <platform/mbstring.h>
#include <platform/menu.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <cctype>
#include <cstring>
#include <string>

// ---- text buttons ----------------------------------------------------------------------------

const SECButtonClass SECTBMenuBtn::classSECTBMenuBtn = {[]() -> SECStdBtn* { return new SECTBMenuBtn; },
                                                        &SECStdBtn::classSECStdBtn};

// Takes four slots: 0 and 1 go to the first two values, 3 to the third, and 2 is a text pointer
// stored as an integer. The pop-up handle passes through unchanged, so a button that already has
// its menu keeps it. A null array changes nothing.
void SECTBMenuBtn::SetMapData(const ULONG_PTR* pData) {
  if (pData == nullptr) return;
  m_nValue1 = pData[0];
  m_nValue2 = pData[1];
  m_nValue3 = pData[3];
  SetText(reinterpret_cast<LPCTSTR>(pData[2]), m_hPopup);
}

// The mnemonic and the size both derive from the text, so they are refreshed here together. A null
// text counts as an empty one. Without an owner the size step does nothing, and Init measures the
// button later.
void SECTBMenuBtn::SetText(LPCTSTR lpszText, HMENU hPopup) {
  m_strText = lpszText != nullptr ? lpszText : "";
  m_hPopup = hPopup;
  UpdateMnemonic();
  RecalcSize();
}

// The owner has to be stored before RecalcSize, which returns at once without one. Text set
// earlier gets its first measurement here.
void SECTBMenuBtn::Init(SECCustomToolBar* pOwner, const UINT* /*pData*/) {
  m_pOwner = pOwner;
  UpdateMnemonic();
  RecalcSize();
}

void SECTBMenuBtn::UpdateMnemonic() { m_cMnemonic = SECBmpMenuPlugIn::MnemonicOf(m_strText); }

// Measures with a screen DC, so it also works before the bar has a window. The owner's largest
// button width and height are only raised here, so a button that shrinks leaves them as they were.
void SECTBMenuBtn::RecalcSize() {
  if (m_pOwner == nullptr) return;
  HFONT font = m_pOwner->GetMenuFont() != nullptr ? m_pOwner->GetMenuFont() : m_pOwner->GetFont();
  CWindowDC dc(nullptr);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
  CRect r(0, 0, 0, 0);
  // DT_CALCRECT fills the rectangle without drawing. Prefix handling stays on, so the ampersand
  // that marks the mnemonic adds no width, just as it adds none when DrawFace paints the text.
  dc.DrawText(m_strText, &r, DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
  ::SelectObject(dc.m_hDC, old);
  // These margins match DrawFace, which starts the text 4 to the right and 3 down: 6 remain at the
  // right and 3 below. A text of 30 by 13 gives a button of 40 by 19.
  m_cx = r.Width() + 10;
  m_cy = r.Height() + 6;
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

// OpenMenu sends its request and comes back after the pop-up has closed, so the pressed look must
// be painted at once with UpdateWindow before that call and taken off after it. A disabled button
// does nothing.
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

// A pressed or checked button gets a sunken edge. In the cool look a raised edge appears just for
// the hot button; otherwise a button that is not pressed has it permanently. With bNoState set,
// the state bits have no influence on the edge.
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
  // The same choice of font as in RecalcSize; a different one here would draw text that does not
  // fit the measured button. The stock font serves a button without an owner.
  HFONT font = m_pOwner != nullptr ? (m_pOwner->GetMenuFont() ? m_pOwner->GetMenuFont() : m_pOwner->GetFont())
                                   : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
  const int mode = dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor((m_nStyle & SEC_TBBS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : ::GetSysColor(COLOR_MENUTEXT));
  CRect text(x + 4, y + 3, x + cx, y + cy);
  dc.DrawText(m_strText, &text, DT_SINGLELINE);
  // The work DC belongs to the caller, so the background mode and the old font are put back.
  dc.SetBkMode(mode);
  ::SelectObject(dc.m_hDC, old);
}

// ---- the bar ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECMenuBar, SECCustomToolBar)

BEGIN_MESSAGE_MAP(SECMenuBar, SECCustomToolBar)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

LRESULT SECMenuBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Buttons are told apart by type, the most special first. A point outside the buttons, or on a
  // caption part that is not active, answers 0.
  const int hit = HitTest(x, y);
  if (hit < 0) return 0;
  SECStdBtn* btn = m_btns[(size_t)hit];
  if (auto* caption = dynamic_cast<SECBtnCaption*>(btn)) {
    // Indexed by the part number from PartAt: minimize, restore, close, the same order as the
    // command table in Release.
    static const LRESULT contexts[3] = {126722, 126738, 126726};
    const int part = caption->PartAt(x, y);
    return part < 0 ? 0 : contexts[part];
  }
  if (dynamic_cast<SECCapMenuBtn*>(btn) != nullptr) return 0x40000 + HTSYSMENU;
  return 0x40000 + HTMENU;
}

// Rebuilds the bar with one button for each top-level item. The handle is kept but not owned here;
// the destructor frees just the menus that SetMenuByID loaded. A null menu empties the bar and
// still counts as success.
BOOL SECMenuBar::SetMenu(HMENU hMenu) {
  ClearSelection(FALSE);
  // This also removes the icon and caption buttons of a maximized child. SECMDIMenuBar puts them
  // back at its next command update, because UpdateMaxChildButtons then finds a maximized child
  // without its buttons.
  RemoveAllButtons();
  m_hMenu = hMenu;
  if (hMenu == nullptr) return TRUE;
  const int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    // Zero-filled, so an item that has no string gives a button with empty text.
    char text[257] = {0};
    ::GetMenuString(hMenu, (UINT)i, text, 256, MF_BYPOSITION);
    auto* btn = new SECTBMenuBtn;
    // GetMenuItemID answers -1 for an item that opens a pop-up. That is stored as 0, which
    // OpenButtonMenu treats as no command to post.
    btn->m_nID = ::GetMenuItemID(hMenu, i) == (UINT)-1 ? 0 : ::GetMenuItemID(hMenu, i);
    // The owner goes in before SetText, whose size step needs the owner's font and updates the
    // owner's largest button size.
    btn->m_pOwner = this;
    btn->SetText(text, ::GetSubMenu(hMenu, i));
    btn->m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
    // For an item with a pop-up the high byte of this state holds the number of items in it.
    // MF_GRAYED lies in the low byte, so the test works for both kinds of item.
    if (::GetMenuState(hMenu, (UINT)i, MF_BYPOSITION) & MF_GRAYED) btn->m_nStyle |= SEC_TBBS_DISABLED;
    btn->SetVertical(m_bVertical);
    m_btns.push_back(btn);
  }
  // The layouts for floating, horizontal and vertical placement are all out of date now. The flags
  // must be set before RecalcLayout asks for a size.
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  if (m_hWnd != nullptr) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
    Invalidate();
  }
  return TRUE;
}

BOOL SECMenuBar::Create(CWnd*, LPCTSTR, DWORD, DWORD, UINT, CCreateContext*) { return FALSE; }

// The window text changes just when the extension is of the expected type and brings a title;
// otherwise the present text stays.
void SECMenuBar::OnSetBarInfo(SECControlBarInfo* pInfo, CFrameWnd*) {
  auto* ext = dynamic_cast<SECCustomToolBarInfoEx*>(pInfo->m_pExtension);
  if (ext != nullptr && !ext->m_strTitle.IsEmpty()) SetWindowText(ext->m_strTitle);
}

// The bar owns the menus in its map. IsMenu skips a handle that has already been destroyed
// elsewhere.
SECMenuBar::~SECMenuBar() {
  for (auto& [id, menu] : m_mapMenus)
    if (::IsMenu(menu)) ::DestroyMenu(menu);
}

// Shows a menu from the resources. When nothing can be loaded it returns FALSE before touching the
// bar, so the buttons and the recorded ID stay as they were.
BOOL SECMenuBar::SetMenuByID(UINT nID) {
  // Loads a menu once and then hands out the same handle, so switching back and forth between two
  // IDs creates no new menus. A failed load is not recorded and is tried again next time.
  auto menuOf = [this](UINT id) -> HMENU {
    auto it = m_mapMenus.find(id);
    if (it != m_mapMenus.end()) return it->second;
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (menu != nullptr) m_mapMenus[id] = menu;
    return menu;
  };
  HMENU menu = menuOf(nID);
  // A floating child without a menu resource of its own shows the main frame's menu. That menu is
  // cached under the main frame's ID, while m_nMenuID still records the ID that was asked for.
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

// Called from MsgFilterHook while a pop-up is open, with the point in client coordinates. TRUE
// tells the hook to swallow the message, FALSE leaves it to the menu loop.
BOOL SECMenuBar::OnMenuLoopMouse(UINT message, CPoint point) {
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) return FALSE;
  const int hit = HitTest(point.x, point.y);
  if (hit < 0) return FALSE;
  auto* btn = dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hit]);
  // Over a disabled button or one that is not a text button a click is swallowed, so the open
  // pop-up stays, while a move goes on to the menu loop.
  if (btn == nullptr || (btn->m_nStyle & (SEC_TBBS_DISABLED | SEC_TBBS_HIDDEN))) return message == WM_LBUTTONDOWN;
  if (hit == m_nMenuBtn) {
    if (message == WM_MOUSEMOVE) return TRUE;  // resting on the open button
    // A click on the button whose pop-up is open closes it: OnNotify answers this code with
    // WM_CANCELMODE.
    SendBarNotify(SECMBN_CLOSEUP);
    return TRUE;
  }
  // The request reaches OnNotify while the old pop-up is still tracked, so it is stored there and
  // the old one cancelled. TrackRequests then drops the new pop-up, which lets the mouse slide
  // along the bar.
  btn->OpenMenu();
  return TRUE;
}

// Moves the highlight to an enabled text button under the mouse. Anywhere else the last highlight
// stays, so the arrow keys still have a place to start from.
void SECMenuBar::OnKeyModeMouseMove(CPoint point) {
  const int hit = HitTest(point.x, point.y);
  if (hit >= 0 && dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hit]) != nullptr &&
      !(m_btns[(size_t)hit]->m_nStyle & (SEC_TBBS_DISABLED | SEC_TBBS_HIDDEN)))
    SetHot(hit);
}

// Run by TrackRequests once no further pop-up is waiting. It clears the highlight and any pressed
// look left over, and repaints just the buttons that change.
void SECMenuBar::ResetMenuState() {
  if (m_nHot >= 0) SetHot(-1);
  for (int i = 0; i < GetBtnCount(); ++i)
    if (m_btns[(size_t)i]->m_nStyle & SEC_TBBS_PRESSED) {
      m_btns[(size_t)i]->m_nStyle &= ~SEC_TBBS_PRESSED;
      InvalidateButton(i);
    }
}

int SECMenuBar::FindMnemonic(UINT c) const {
  // a letter key (A-Z, as a virtual key names it) also stands for its small
  // letter, whose capital is another character in some languages (in
  // Turkish "i" is the small "İ"): a button that matches exactly comes first
  const UINT key = quilex::menus::MnemonicKey(c);
  const UINT small = c >= 'A' && c <= 'Z' ? quilex::menus::MnemonicKey(c - 'A' + 'a') : key;
  // For "F" the loop tries the key of "F" on all buttons and then that of "f". A digit has one
  // key, so the second pass is skipped. The test of k keeps a key of 0 from matching buttons that
  // have no mnemonic.
  for (const UINT k : {key, small}) {
    for (int i = 0; i < GetBtnCount(); ++i)
      if (auto* btn = dynamic_cast<const SECTBMenuBtn*>(m_btns[(size_t)i]);
          btn != nullptr && k && btn->m_cMnemonic == k)
        return i;
    if (small == key) break;
  }
  // else the Latin letter on its key in another group of the desktop's
  // layout (Alt with the key of "F" in a Cyrillic layout opens "&File")
  if (const UINT other = quilex::menus::MnemonicKeysOf(key).other)
    for (int i = 0; i < GetBtnCount(); ++i)
      if (auto* btn = dynamic_cast<const SECTBMenuBtn*>(m_btns[(size_t)i]); btn != nullptr && btn->m_cMnemonic == other)
        return i;
  return -1;
}

void SECMenuBar::SetMenuButton(int nIndex) {
  if (nIndex < 0) ExitKeyMode();
  else EnterKeyMode(nIndex);
}

void SECMenuBar::OpenButtonMenu(SECStdBtn* pBtn, int, int) {
  if (auto* btn = dynamic_cast<SECTBMenuBtn*>(pBtn)) OpenButtonMenu(btn);
}

// The notification goes out just on the change into the mode, since OnNotify installs the hooks on
// it. A call while the mode is already on merely moves the highlight.
void SECMenuBar::EnterKeyMode(int nHot) {
  if (!m_bMenuMode) {
    m_bMenuMode = TRUE;
    SendBarNotify(SECMBN_ENTERKEYMODE);
  }
  SetHot(nHot);
}

// The guard makes a repeated call harmless and keeps each exit notification paired with an entry.
// The flag is cleared before the notification, so its receiver already sees the mode as off.
void SECMenuBar::ExitKeyMode() {
  if (!m_bMenuMode) return;
  m_bMenuMode = FALSE;
  SetHot(-1);
  SendBarNotify(SECMBN_EXITKEYMODE);
}

// Searches around the bar, wrapping at both ends, and returns -1 when no button qualifies. Caption
// buttons have type 5 and are passed over.
int SECMenuBar::NextButton(int nFrom, int nDir) const {
  const int n = GetBtnCount();
  for (int k = 1; k <= n; ++k) {
    // The added n keeps the index positive, as the remainder of a negative number is negative in
    // C++. With 5 buttons, going left from 0 gives (-1 + 5) % 5 = 4. Starting at -1 and going
    // right gives 0. The last round tests the starting button itself, so a lone usable button is
    // found again.
    const int i = ((nFrom + nDir * k) % n + n) % n;
    const SECStdBtn* btn = m_btns[(size_t)i];
    if (btn->m_nType == 3 && !(btn->m_nStyle & (SEC_TBBS_HIDDEN | SEC_TBBS_DISABLED))) return i;
  }
  return -1;
}

void SECMenuBar::DropHotItem() {
  if (!m_bMenuMode) return;
  // The index is copied first because ExitKeyMode resets m_nHot to -1. The mode is left before the
  // pop-up opens, so the keyboard hooks are gone when the menu loop starts.
  const int hot = m_nHot;
  ExitKeyMode();
  if (hot >= 0 && hot < GetBtnCount())
    if (auto* btn = dynamic_cast<SECTBMenuBtn*>(m_btns[(size_t)hot])) OpenButtonMenu(btn);
}

// In keyboard mode this moves the highlight. Otherwise it opens the neighbour of the button opened
// last, which comes from m_nLastMenuBtn because OpenButtonMenu sets m_nMenuBtn back to -1 on its
// way out.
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

// Sends a request with no menu, no button and no index. RequestedMenu recognizes just this
// combination as a wish for the frame's system menu.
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

// Asks the owner to drop the pop-up by a WM_NOTIFY that is sent, not posted. The request can
// therefore live on the stack, and the call returns when the pop-up has closed or, if another was
// open, when this one has been stored to follow it.
void SECMenuBar::OpenButtonMenu(SECTBMenuBtn* pBtn) {
  if (pBtn->m_hPopup == nullptr && pBtn->m_nType == 3) {
    // a top-level command without a pop-up is chosen at once
    if (pBtn->m_nID != 0)
      if (CWnd* owner = GetOwner()) owner->PostMessage(WM_COMMAND, pBtn->m_nID, 0);
    return;
  }
  m_nMenuBtn = FindButton(pBtn);
  // Remembered separately because the current index is reset below, while MoveHotItem still needs
  // a starting point.
  m_nLastMenuBtn = m_nMenuBtn;
  SECMenuBarRequest request;
  std::memset(&request, 0, sizeof request);
  request.hdr.hwndFrom = m_hWnd;
  request.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  request.hdr.code = (UINT)SECMBN_DROPDOWN;
  request.nButton = m_nMenuBtn;
  request.hMenu = pBtn->m_hPopup;
  request.nMenuIndex = -1;
  // The old value is saved because calls nest: moving to another button during a pop-up enters
  // this method again, and the inner call must not clear the flag for the outer one.
  const BOOL bWasSending = s_bSendingCommand;
  s_bSendingCommand = TRUE;  // no presses on the bars while the pop-up runs
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_NOTIFY, (WPARAM)request.hdr.idFrom, (LPARAM)&request);
  s_bSendingCommand = bWasSending;
  m_nMenuBtn = -1;
}

// ---- the menu bar's messages ----------------------------------------------------------------

namespace {
// Posted by MoveSelection and received by OnMenuProdMsg. It must be a variable, as the message map
// entry keeps its address and the number is known only at run time.
UINT g_msgMenuProd = ::RegisterWindowMessage("WM_SEC_MENUPROD");
}  // namespace

// A hook procedure receives no object pointer, so it finds its object here. The hooks are static
// as well: one set serves whichever frame's bar became active last.
SECMenuBarMessages* SECMenuBarMessages::s_pActive = nullptr;
HHOOK SECMenuBarMessages::s_hKeyboard = nullptr;
HHOOK SECMenuBarMessages::s_hMouse = nullptr;
HHOOK SECMenuBarMessages::s_hMsgFilter = nullptr;
CPoint SECMenuBarMessages::s_ptLast(0, 0);

// An object that is not the active one leaves the hooks alone. The active one must remove them and
// clear the pointer, or a hook would call into a destroyed object.
SECMenuBarMessages::~SECMenuBarMessages() {
  if (s_pActive == this) {
    SetKeyboardHooks(FALSE);
    SetTrackingHook(FALSE);
    s_pActive = nullptr;
  }
}

// 0 means left and 1 means right. The move is posted, not done at once, so that the open pop-up
// can use the arrow first, to enter or leave a submenu. If it selects an item, OnMenuSelect sets
// m_bMenuSelect and OnMenuProd drops the move.
void SECMenuBarMessages::MoveSelection(int nDir) {
  m_bMenuSelect = FALSE;
  m_nMoveDir = nDir;
  ::PostMessage(FrameHwnd(), g_msgMenuProd, 0, 0);
}

// Ends both states: keyboard mode on the bar and a pop-up being tracked. WM_CANCELMODE makes the
// menu loop return.
void SECMenuBarMessages::CancelMenuMode() {
  if (m_pMenuBar != nullptr && m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
  if (m_bTracking) ::SendMessage(FrameHwnd(), WM_CANCELMODE, 0, 0);
}

// The second half of MoveSelection. FALSE means that the pop-up used the arrow itself, or that
// there is no bar. Otherwise the neighbouring button is highlighted or opened, and a pop-up opened
// this way starts on its first item.
BOOL SECMenuBarMessages::OnMenuProd() {
  if (m_pMenuBar == nullptr || m_bMenuSelect) return FALSE;
  m_bSelectFirst = TRUE;
  m_pMenuBar->MoveHotItem(m_nMoveDir == 0 ? -1 : 1);
  return TRUE;
}

void SECMenuBarMessages::TrackSystemMenu(SECMenuBar* /*pBar*/, HMENU hMenu, const SECMenuBarRequest& /*request*/) {
  const HWND frame = FrameHwnd();
  if (hMenu == nullptr || frame == nullptr) return;
  CRect rect;
  ::GetWindowRect(frame, &rect);
  // Goes from the window's outer corner past the frame to the place of the system-menu icon. The
  // pop-up drops from the lower left corner of that rectangle.
  rect.OffsetRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  rect.right = rect.left + ::GetSystemMetrics(SM_CXMENUSIZE);
  rect.bottom = rect.top + ::GetSystemMetrics(SM_CYMENUSIZE);
  SetTrackingHook(TRUE);
  // The second flag makes MsgFilterHook watch for clicks on the system-menu icon while this pop-up
  // is open.
  m_bTracking = m_bTrackingSysMenu = TRUE;
  // With TPM_RETURNCMD the choice comes back as the result, and 0 means that nothing was chosen.
  // It is posted as a system command below, after the hook is gone and the flags are clear.
  const UINT cmd = (UINT)::TrackPopupMenu(hMenu, TPM_RETURNCMD, rect.left, rect.bottom, 0, frame, nullptr);
  m_bTracking = m_bTrackingSysMenu = FALSE;
  SetTrackingHook(FALSE);
  if (cmd != 0) ::PostMessage(frame, WM_SYSCOMMAND, cmd, 0);
}

BOOL SECMenuBarMessages::OnSysCommand(UINT nID) {
  // a click on the system-menu icon drops the menu from the bar
  if (m_pMenuBar == nullptr || nID != 0xF093) return FALSE;
  m_pMenuBar->DropSystemMenu();
  return TRUE;
}

void SECMenuBarMessages::OnMenuSelect() {
  if (m_pMenuBar != nullptr) m_bMenuSelect = TRUE;
}

void SECMenuBarMessages::OnInitMenuPopup() {
  // The flag works once. Without clearing it, a submenu opened later would also get a down key and
  // move the selection by itself.
  if (!m_bSelectFirst) return;
  // the pop-up opened by a move or a mnemonic starts with its first item hot
  ::PostMessage(FrameHwnd(), WM_KEYDOWN, VK_DOWN, 0);
  m_bSelectFirst = FALSE;
}

void SECMenuBarMessages::OnNcActivate(BOOL bActive) {
  if (m_pMenuBar != nullptr && !bActive) CancelMenuMode();
}

void SECMenuBarMessages::OnKeyModeMouseMove(CPoint point) {
  if (m_pMenuBar == nullptr) return;
  m_pMenuBar->ScreenToClient(&point);
  m_pMenuBar->OnKeyModeMouseMove(point);
}

// Drops a pop-up under its button and returns when it has closed. A request whose button index
// does not fit the bar is ignored.
void SECMenuBarMessages::TrackButtonMenu(SECMenuBar* pBar, HMENU hMenu, const SECMenuBarRequest& request) {
  if (pBar == nullptr || hMenu == nullptr || request.nButton < 0 || request.nButton >= pBar->GetBtnCount()) return;
  CRect rect;
  pBar->GetButtonRect(request.nButton, rect);
  pBar->ClientToScreen(&rect);
  TPMPARAMS tpm{};
  tpm.cbSize = sizeof tpm;
  // The pop-up may not cover the button itself, so the button stays visible and can be clicked to
  // close it.
  tpm.rcExclude = rect;
  // the icon of a maximized child drops that child's system menu: its
  // choice is a system command of the child
  const BOOL bIcon = dynamic_cast<SECCapMenuBtn*>(pBar->GetButton(request.nButton)) != nullptr;
  auto* mdiBar = dynamic_cast<SECMDIMenuBar*>(pBar);
  CWnd* child = bIcon && mdiBar != nullptr ? mdiBar->GetMaximizedChild() : nullptr;
  // Set again although OpenButtonMenu did so: when this pop-up follows another, the call that
  // requested it has already returned and reset m_nMenuBtn, and OnMenuLoopMouse needs the index to
  // know the open button.
  pBar->m_nMenuBtn = pBar->m_nLastMenuBtn = request.nButton;
  SetTrackingHook(TRUE);
  m_bTracking = TRUE;
  // under the button, moved along the bar only as far as the work area's
  // edge needs (above it where there is no room below)
  const UINT cmd = (UINT)::TrackPopupMenuEx(hMenu, TPM_LEFTBUTTON | TPM_VERTICAL | (bIcon ? TPM_RETURNCMD : 0),
                                            rect.left, rect.bottom, FrameHwnd(), &tpm);
  m_bTracking = FALSE;
  SetTrackingHook(FALSE);
  // A command run from the menu loop may have destroyed the bar, so its window is checked before
  // the object is used again.
  if (::IsWindow(pBar->m_hWnd)) pBar->m_nMenuBtn = -1;
  // For a text button the result tells just success, as the menu itself sends the command to the
  // frame. The child pointer is null then and nothing is posted.
  if (cmd != 0 && child != nullptr && ::IsWindow(child->m_hWnd)) child->PostMessage(WM_SYSCOMMAND, cmd, 0);
}

// Finds the menu for a request. A handle without an index is used as it is; with an index the
// frame is asked through a registered message, and its answer is checked with IsMenu. Without a
// handle, button and index, the request means the system menu. Anything else gives null.
HMENU SECMenuBarMessages::RequestedMenu(const SECMenuBarRequest& request, BOOL& bSystem) {
  bSystem = FALSE;
  if (request.hMenu != nullptr) {
    if (request.nMenuIndex < 0) return request.hMenu;
    static const UINT msgGetMenu = ::RegisterWindowMessage("WM_SECGETMENU");
    HMENU menu = (HMENU)::SendMessage(FrameHwnd(), msgGetMenu, (WPARAM)(UINT_PTR)request.hMenu, request.nMenuIndex);
    return ::IsMenu(menu) ? menu : nullptr;
  }
  if (request.nMenuIndex != -1 || request.nButton >= 0) return nullptr;
  // With FALSE the window gets its own copy of the system menu, so setting a default item below
  // affects this frame alone.
  HMENU menu = ::GetSystemMenu(FrameHwnd(), FALSE);
  bSystem = menu != nullptr;
  // Close is the system menu's default item when it has none.
  if (bSystem && ::GetMenuDefaultItem(menu, FALSE, 0) == (UINT)-1) ::SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  return menu;
}

// Runs one pop-up after another in a loop, so sliding along the bar does not nest menu loops. The
// request is taken by value because a pending one overwrites it.
void SECMenuBarMessages::TrackRequests(SECMenuBarRequest request) {
  // The message-filter hook finds its object through this pointer, so it must be set before
  // tracking starts.
  s_pActive = this;
  for (;;) {
    BOOL bSystem = FALSE;
    HMENU menu = RequestedMenu(request, bSystem);
    if (bSystem) TrackSystemMenu(m_pMenuBar, menu, request);
    else if (menu != nullptr) TrackButtonMenu(m_pMenuBar, menu, request);
    if (!m_bPending) break;
    // Copied out and the flag cleared before the next round, since that pop-up may itself leave
    // another request.
    request = m_pending;
    m_bPending = FALSE;
  }
  if (m_pMenuBar != nullptr && ::IsWindow(m_pMenuBar->m_hWnd)) m_pMenuBar->ResetMenuState();
}

// Handles just notifications that come from this bar's own window; the sender is checked before
// the larger request structure is read. TRUE means that the message is dealt with, and FALSE also
// covers an unknown code.
BOOL SECMenuBarMessages::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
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
      ::SendMessage(FrameHwnd(), WM_CANCELMODE, 0, 0);
    } else if (RequestedMenu(*request, bSystem) != nullptr) {
      TrackRequests(*request);
    }
  } else if ((int)hdr->code == SECMBN_CLOSEUP) {
    if (m_bTracking) ::SendMessage(FrameHwnd(), WM_CANCELMODE, 0, 0);
  } else {
    return FALSE;
  }
  if (pResult != nullptr) *pResult = 0;
  return TRUE;
}

// ---- keyboard mode, the menu loop's hooks and the frame's keys -------------------------------

void SECMenuBarMessages::SetKeyboardHooks(BOOL bOn) {
  // Both directions can be repeated: installing does nothing if a hook is present, and removing
  // does nothing unless both are. The hooks cover just the current thread, so no module handle is
  // needed.
  if (bOn) {
    if (s_hKeyboard != nullptr || s_hMouse != nullptr) return;
    s_hKeyboard = ::SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, ::GetCurrentThreadId());
    s_hMouse = ::SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, ::GetCurrentThreadId());
    return;
  }
  if (s_hKeyboard == nullptr || s_hMouse == nullptr) return;
  ::UnhookWindowsHookEx(s_hKeyboard);
  ::UnhookWindowsHookEx(s_hMouse);
  s_hKeyboard = s_hMouse = nullptr;
}

void SECMenuBarMessages::SetTrackingHook(BOOL bOn) {
  if (bOn) {
    if (s_hMsgFilter != nullptr) return;
    s_hMsgFilter = ::SetWindowsHookEx(WH_MSGFILTER, MsgFilterHook, nullptr, ::GetCurrentThreadId());
    // The point (0, 0) marks that no mouse move has been seen since this pop-up opened;
    // MsgFilterHook tests for it.
    s_ptLast = CPoint(0, 0);
    return;
  }
  if (s_hMsgFilter == nullptr) return;
  ::UnhookWindowsHookEx(s_hMsgFilter);
  s_hMsgFilter = nullptr;
}

// Turns a virtual key into the character used for a mnemonic. The minus keys of the main block and
// of the keypad both give '-'. Letter and digit keys have the code of their own character, so the
// key 0x46 gives 'F'.
char SECMenuBarMessages::KeyChar(WPARAM vk) {
  if (vk == 0xBD || vk == VK_SUBTRACT) return '-';
  return (char)quilex::AsciiUpper((int)(vk & 0xFF));
}

// In keyboard mode a result of 1 swallows the key, so the window with the focus does not get it.
// While a pop-up is tracked the keys pass through, as they belong to the menu loop.
LRESULT CALLBACK SECMenuBarMessages::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarMessages* self = s_pActive;
  if (code != HC_ACTION || self == nullptr || self->m_pMenuBar == nullptr || !self->m_pMenuBar->IsInKeyMode() ||
      self->m_bTracking)
    return ::CallNextHookEx(s_hKeyboard, code, wParam, lParam);
  // The top bit of lParam is set when the key is released. Releases are swallowed too, except that
  // of Alt, which PreTranslateMessage has to see.
  const BOOL bUp = (lParam & 0x80000000) != 0;
  if (bUp) return wParam == VK_MENU ? ::CallNextHookEx(s_hKeyboard, code, wParam, lParam) : 1;
  switch (wParam) {
    case VK_RETURN:
    case VK_DOWN: self->DropHotItem(); return 1;
    case VK_MENU:
    // Alt and F10 go on to PreTranslateMessage, which leaves keyboard mode when they are pressed.
    case VK_F10: return ::CallNextHookEx(s_hKeyboard, code, wParam, lParam);
    case VK_ESCAPE: self->CancelMenuMode(); return 1;
    case VK_LEFT: self->MoveSelection(0); return 1;
    case VK_RIGHT: self->MoveSelection(1); return 1;
    default: {
      // any other key is a mnemonic of the bar (or of the system menu)
      MSG msg{self->FrameHwnd(), WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(unsigned char)KeyChar(wParam), 0, {0, 0}};
      // The message is shaped like the system's own menu key command, so it takes the same path.
      // On that path a key without a matching button is also taken.
      self->PreTranslateMessage(&msg);
      return 1;
    }
  }
}

LRESULT CALLBACK SECMenuBarMessages::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarMessages* self = s_pActive;
  if (code == HC_ACTION && self != nullptr && self->m_pMenuBar != nullptr) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    // Windows can report moves when the mouse has not moved. Comparing with the last point keeps a
    // resting mouse from pulling back a highlight that the arrow keys have moved.
    if (wParam == WM_MOUSEMOVE && info != nullptr && CPoint(info->pt) != s_ptLast) {
      s_ptLast = info->pt;
      self->OnKeyModeMouseMove(info->pt);
    } else if (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN) {
      // A press anywhere ends keyboard mode, and the click itself still goes on to its window.
      self->CancelMenuMode();
    }
  }
  return ::CallNextHookEx(s_hMouse, code, wParam, lParam);
}

// Sees the messages of the menu loop before the pop-up does. Through it the bar, which is outside
// the pop-up, can react to the mouse and the arrow keys; returning 1 hides a message from the
// menu.
LRESULT CALLBACK SECMenuBarMessages::MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarMessages* self = s_pActive;
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code != MSGF_MENU || self == nullptr || msg == nullptr)
    return ::CallNextHookEx(s_hMsgFilter, code, wParam, lParam);
  const UINT m = msg->message;
  if (self->m_bTrackingSysMenu && (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) && self->OnSysMenuClick(msg)) return 1;
  if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN) {
    CPoint pt(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    // Brings the point to screen coordinates, which the comparison with s_ptLast and the search
    // for the window both need.
    if (msg->hwnd != nullptr) ::ClientToScreen(msg->hwnd, &pt);
    if (m == WM_MOUSEMOVE) {
      // Moves to the same place and the first move after opening are swallowed, so a mouse resting
      // on the bar does not switch away from a pop-up opened by a key.
      if (pt == s_ptLast) return 1;
      const BOOL bFirst = s_ptLast == CPoint(0, 0);
      s_ptLast = pt;
      if (bFirst) return 1;  // the first move after the pop-up opened
    } else {
      s_ptLast = pt;
    }
    SECMenuBar* bar = self->m_pMenuBar;
    // Asks which window is really on top at the point, so a pop-up that covers part of the bar
    // keeps its own clicks.
    if (bar != nullptr && ::IsWindow(bar->m_hWnd) && ::WindowFromPoint(pt) == bar->m_hWnd) {
      CPoint client = pt;
      bar->ScreenToClient(&client);
      if (bar->OnMenuLoopMouse(m, client)) return 1;
    }
  } else if (m == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    // The arrow is still passed on below, so the pop-up can react to it before the posted move
    // arrives.
    self->MoveSelection(msg->wParam == VK_RIGHT ? 1 : 0);
  } else if (m == WM_SYSKEYDOWN && msg->wParam == VK_MENU) {
    self->SetAltInMenu();
  }
  return ::CallNextHookEx(s_hMsgFilter, code, wParam, lParam);
}

// Called while the system menu is open. A click on the icon that dropped it closes it, and TRUE
// makes the hook swallow that click; a click elsewhere is left to the menu.
BOOL SECMenuBarMessages::OnSysMenuClick(const MSG* pMsg) {
  CRect rect;
  ::GetWindowRect(FrameHwnd(), &rect);
  if (::GetWindowLong(FrameHwnd(), GWL_STYLE) & WS_THICKFRAME)
    rect.OffsetRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  rect.right = rect.left + ::GetSystemMetrics(SM_CXMENUSIZE) - 1;
  rect.bottom = rect.top + ::GetSystemMetrics(SM_CYMENUSIZE);
  CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
  if (pMsg->hwnd != nullptr) ::ClientToScreen(pMsg->hwnd, &pt);
  if (!rect.PtInRect(pt)) return FALSE;
  ::PostMessage(FrameHwnd(), WM_CANCELMODE, 0, 0);
  // The first click of a double-click opened the menu, so the second arrives here. It runs the
  // menu's default item, or Close when there is none.
  if (pMsg->message == WM_LBUTTONDBLCLK) {
    HMENU sys = ::GetSystemMenu(FrameHwnd(), FALSE);
    UINT cmd = sys != nullptr ? ::GetMenuDefaultItem(sys, FALSE, 0) : (UINT)-1;
    if (cmd == (UINT)-1) cmd = SC_CLOSE;
    ::PostMessage(FrameHwnd(), WM_SYSCOMMAND, cmd, 0);
  }
  return TRUE;
}

void SECMenuBarMessages::DropHotItem() {
  if (m_pMenuBar != nullptr && m_pMenuBar->IsInKeyMode()) m_pMenuBar->DropHotItem();
}

void SECMenuBarMessages::SetMenu(UINT nID) {
  if (m_pMenuBar == nullptr) return;
  m_pMenuBar->SetMenuByID(nID);
  if (CFrameWnd* frame = m_pMenuBar->GetParentFrame()) frame->RecalcLayout(TRUE);
  m_pMenuBar->Invalidate(TRUE);
}

// bTakeAlways is the answer when no button has the mnemonic: TRUE swallows the key, FALSE lets it
// go on to others. The caller must have checked that there is a bar.
BOOL SECMenuBarMessages::DropMnemonic(UINT c, BOOL bTakeAlways) {
  const int n = m_pMenuBar->FindMnemonic(c);
  if (n < 0) return bTakeAlways;
  // Leaving the mode removes the keyboard hooks before the pop-up's own loop takes over the keys.
  if (m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
  m_bSelectFirst = TRUE;
  if (auto* btn = dynamic_cast<SECTBMenuBtn*>(m_pMenuBar->GetButton(n))) m_pMenuBar->OpenButtonMenu(btn);
  return TRUE;
}

// Looks at the direct children of the active view for a window text with this mnemonic. A text
// without one gives 0, which is not accepted as a match.
BOOL SECMenuBarMessages::ViewControlHasMnemonic(UINT c) const {
  CWnd* main = AfxGetMainWnd();
  auto* frame = dynamic_cast<CFrameWnd*>(main);
  CFrameWnd* active = frame != nullptr ? frame->GetActiveFrame() : nullptr;
  CView* view = active != nullptr ? active->GetActiveView() : nullptr;
  if (view == nullptr) return FALSE;
  // a letter key stands for its small letter too (see FindMnemonic)
  const UINT wanted = quilex::menus::MnemonicKey(c);
  const UINT small = c >= 'A' && c <= 'Z' ? quilex::menus::MnemonicKey(c - 'A' + 'a') : wanted;
  for (CWnd* child = view->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    CString text;
    child->GetWindowText(text);
    const UINT key = quilex::menus::MnemonicOf(text);  // "&&" is a plain ampersand
    if (key && (key == wanted || key == small)) return TRUE;
  }
  return FALSE;
}

// Uses the accelerator table of the active frame, and the main frame's table just when the active
// one has none; the two are not combined.
BOOL SECMenuBarMessages::FrameAcceleratorHasF10() const {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* active = main != nullptr ? main->GetActiveFrame() : nullptr;
  HACCEL table = active != nullptr ? active->m_hAccelTable : nullptr;
  if (table == nullptr && main != nullptr) table = main->m_hAccelTable;
  if (table == nullptr) return FALSE;
  ACCEL keys[255];
  const int n = ::CopyAcceleratorTable(table, keys, 255);
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0,
             alt = ::GetKeyState(VK_MENU) < 0;
  // The modifiers must agree exactly with the keys held now: an entry for Ctrl+F10 does not count
  // when F10 is pressed alone.
  for (int i = 0; i < n; ++i)
    if ((keys[i].fVirt & FVIRTKEY) && keys[i].key == VK_F10 && ((keys[i].fVirt & FSHIFT) != 0) == shift &&
        ((keys[i].fVirt & FCONTROL) != 0) == ctrl && ((keys[i].fVirt & FALT) != 0) == alt)
      return TRUE;
  return FALSE;
}

// Sorts the keys before they reach a window; TRUE means taken. m_bAltInMenu carries one fact from
// press to release: that this press of Alt was used for something else and must not enter keyboard
// mode.
BOOL SECMenuBarMessages::PreTranslateMessage(MSG* pMsg) {
  if (m_pMenuBar == nullptr || pMsg == nullptr || !::IsWindow(m_pMenuBar->m_hWnd)) return FALSE;
  const UINT m = pMsg->message;
  const WPARAM w = pMsg->wParam;
  const BOOL bAltDown = ::GetKeyState(VK_MENU) < 0;
  // Alt that goes on to make a chord with another key is not a tap: its
  // release does not enter keyboard mode
  if (((m == WM_SYSKEYDOWN && w != VK_MENU && w != VK_F10) || m == WM_SYSCHAR) && bAltDown) m_bAltInMenu = TRUE;
  // in keyboard mode a character no key makes (another alphabet: its bytes
  // come one a message) drops the button whose mnemonic it is
  if (m_pMenuBar->IsInKeyMode() && (m == WM_CHAR || m == WM_SYSCHAR) && w >= 0x80) {
    // The bytes gather in m_typed until they make a whole character. Each of them is swallowed,
    // including those that do not complete one.
    if (const UINT ch = m_typed.Add(w)) DropMnemonic(ch, TRUE);
    return TRUE;
  }
  // Alt+key that a control of the active view answers is left to it
  if (bAltDown && (m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (w < 0x3A || (w >= 0x41 && w <= 0x7A)) &&
      ViewControlHasMnemonic((char)w))
    return FALSE;
  if (m == WM_SYSKEYDOWN && (w == VK_MENU || w == VK_F10)) {
    if (m_pMenuBar->IsInKeyMode()) {
      m_pMenuBar->ExitKeyMode();
      // This press has just left keyboard mode. Without the flag its own release would enter the
      // mode again.
      m_bAltInMenu = TRUE;
    } else if (w == VK_MENU) {
      m_bAltInMenu = FALSE;  // a new press: its release decides
    }
    return FALSE;
  }
  if (m == WM_SYSKEYUP && (w == VK_MENU || w == VK_F10)) {
    if (!m_bAltInMenu) {
      if (m_pMenuBar->IsInKeyMode()) {
        m_pMenuBar->ExitKeyMode();
      } else if (w == VK_F10 && FrameAcceleratorHasF10()) {
        return TRUE;
      } else {
        // The search starts before the first button, so it finds the first enabled text button,
        // even when a child's icon stands in front.
        const int first = m_pMenuBar->NextButton(-1, 1);
        if (first >= 0) m_pMenuBar->EnterKeyMode(first);
      }
    }
    m_bAltInMenu = FALSE;
    return TRUE;
  }
  // The system uses the low four bits of a system command itself, so they are masked: 0xF103 also
  // counts as 0xF100. An lParam of 0 means that no character came with the command, and it is left
  // alone.
  const BOOL bKeyMenu = m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU && pMsg->lParam != 0;
  const BOOL bAltKey = m == WM_SYSKEYDOWN && bAltDown && w != VK_MENU && w != VK_F10;
  if (!bKeyMenu && !bAltKey) return FALSE;
  // the key of a character of another alphabet: the character comes whole
  // (WM_SYSCHAR), and its own mnemonic goes before the Latin letter's
  std::string typed;
  if (bAltKey && quilex::user::KeyTyping(pMsg->lParam, &typed) && !typed.empty() && (unsigned char)typed[0] >= 0x80)
    return FALSE;
  // The menu command carries a character and the key message a virtual key, so each is converted
  // in its own way to the form that FindMnemonic expects.
  const UINT c = bKeyMenu ? quilex::menus::MnemonicKey((UINT)pMsg->lParam) : (UINT)(unsigned char)KeyChar(w);
  if (c == ' ' || c == '-') {
    if (m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
    m_bSelectFirst = TRUE;
    m_pMenuBar->DropSystemMenu();
    return TRUE;
  }
  // An unknown character from a menu command is swallowed, while an unknown Alt+key goes on, for
  // example to the accelerators.
  return DropMnemonic(c, bKeyMenu);
}

// ---- the frame's feature ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECMenuBarFeature, SECBmpMenuPlugIn)

BEGIN_MESSAGE_MAP(SECMenuBarFeature, SECBmpMenuPlugIn)
ON_REGISTERED_MESSAGE(g_msgMenuProd, OnMenuProdMsg)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMsg)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMsg)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMsg)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMsg)
END_MESSAGE_MAP()

// A handled message ends at the plug-in; others go on to the frame.
LRESULT SECMenuBarFeature::OnMenuProdMsg(WPARAM, LPARAM) {
  const BOOL handled = SECMenuBarMessages::OnMenuProd();
  m_bDefaultProc = handled ? 0 : 1;
  if (handled) m_bExitMessage = 1;
  return 0;
}

LRESULT SECMenuBarFeature::OnSysCommandMsg(WPARAM wParam, LPARAM lParam) {
  BOOL handled = SECMenuBarMessages::OnSysCommand((UINT)wParam);
  // Alt with a character no key makes (another alphabet) comes whole from
  // the window's WM_SYSCHAR: the bar takes it as it takes Alt+letter
  if (!handled && (wParam & 0xFFF0) == SC_KEYMENU && (UINT)lParam >= 0x80 && !ViewControlHasMnemonic((UINT)lParam)) {
    // PreTranslateMessage checks the view's controls just for key messages, not for a system
    // command. That is why the condition above makes this check itself.
    MSG msg{FrameHwnd(), WM_SYSCOMMAND, (WPARAM)SC_KEYMENU, lParam, 0, {0, 0}};
    handled = PreTranslateMessage(&msg);
  }
  m_bDefaultProc = handled ? 0 : 1;
  if (handled) m_bExitMessage = 1;
  return 0;
}

// Just notes that the pop-up has selected something, which calls off a waiting move; the default
// handling goes on.
LRESULT SECMenuBarFeature::OnMenuSelectMsg(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  SECMenuBarMessages::OnMenuSelect();
  return 0;
}

// The one-time down key is dealt with first, then the base class handles the message and supplies
// the result.
LRESULT SECMenuBarFeature::OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam) {
  SECMenuBarMessages::OnInitMenuPopup();
  return SECBmpMenuPlugIn::OnInitMenuPopup(wParam, lParam);
}

LRESULT SECMenuBarFeature::OnNcActivateMsg(WPARAM wParam, LPARAM) {
  m_bDefaultProc = 1;
  SECMenuBarMessages::OnNcActivate((BOOL)wParam);
  return 0;
}

// Starts with default handling on and turns it off just for a notification that the bar's part has
// taken.
BOOL SECMenuBarFeature::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  m_bDefaultProc = 1;
  if (!SECMenuBarMessages::OnNotify(wParam, lParam, pResult)) return FALSE;
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  return TRUE;
}

const SECButtonClass SECBtnCaption::classSECBtnCaption = {[]() -> SECStdBtn* { return new SECBtnCaption; },
                                                          &SECStdBtn::classSECStdBtn};

SECBtnCaption::SECBtnCaption() {
  m_nType = 5;
  m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
  // the menu's button size under visual styles, else the caption's less its margins
  m_cxPart = UxIsThemed() ? ::GetSystemMetrics(SM_CXMENUSIZE) : ::GetSystemMetrics(SM_CXSIZE) - 2;
  m_cyPart = UxIsThemed() ? ::GetSystemMetrics(SM_CYMENUSIZE) : ::GetSystemMetrics(SM_CYSIZE) - 4;
  // Three parts and a gap of 2 before the last one. Parts 16 wide give 50: they start at 0, 16 and
  // 34, as PartRect places them.
  m_cx = 3 * m_cxPart + 2;
  m_cy = m_cyPart;
}

// Gives a part's place in the bar's coordinates: 0 minimize, 1 restore, 2 close. The parts are
// centred when the button is higher than they are.
CRect SECBtnCaption::PartRect(int nPart) const {
  const int x = m_x + nPart * m_cxPart + (nPart == 2 ? 2 : 0);
  const int y = m_y + (m_cy - m_cyPart) / 2;
  return CRect(x, y, x + m_cxPart, y + m_cyPart);
}

// Returns -1 outside the parts or while the button is not shown. Without the minimize and restore
// flag the first two parts do not react, but the close part still does.
int SECBtnCaption::PartAt(int x, int y) const {
  if (!(m_dwCapFlags & SEC_BTNCAP_SHOWN)) return -1;
  for (int part = 0; part < 3; ++part) {
    if (part < 2 && !(m_dwCapFlags & SEC_BTNCAP_MINRESTORE)) continue;
    if (PartRect(part).PtInRect(CPoint(x, y))) return part;
  }
  return -1;
}

// Remembers the pressed part, with which TrackPress and Release compare the mouse position later.
BOOL SECBtnCaption::Press(int x, int y) {
  const int part = PartAt(x, y);
  if ((m_nStyle & SEC_TBBS_DISABLED) || part < 0) return FALSE;
  m_nStyle |= SEC_TBBS_PRESSED;
  m_nPressedPart = part;
  return TRUE;
}

// The part looks pressed just while the mouse is over the one first pressed; sliding onto another
// part does not press that one.
void SECBtnCaption::TrackPress(int x, int y) {
  if (m_nPressedPart >= 0 && PartAt(x, y) == m_nPressedPart) m_nStyle |= SEC_TBBS_PRESSED;
  else m_nStyle &= ~SEC_TBBS_PRESSED;
}

void SECBtnCaption::CancelPress() {
  m_nPressedPart = -1;
  SECStdBtn::CancelPress();
}

// A command is sent just when the mouse is released over the part where it was pressed. The active
// child is looked up now, as another may have become active since the press.
UINT SECBtnCaption::Release(int x, int y) {
  static const UINT commands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  if (m_nPressedPart >= 0 && PartAt(x, y) == m_nPressedPart && m_pOwner != nullptr) {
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
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

void SECBtnCaption::DrawFace(SECBtnDrawContext& ctx, BOOL /*bNoState*/, int x, int y, int cx, int cy, int) {
  if (!(m_dwCapFlags & SEC_BTNCAP_SHOWN)) return;
  CDC& dc = ctx.m_dcWork;
  // the flat look: glyphs of the caption-button font on the flat face; with
  // visual styles the window theme's buttons; else the classic frame controls
  const BOOL bFlat = SECIsFlatLook();
  dc.FillSolidRect(x, y, cx, cy, bFlat ? GetThemeDerivedColor(2) : secData.clrBtnFace);
  HTHEME theme = !bFlat && UxIsThemed() ? UxOpenThemeData(m_pOwner ? m_pOwner->m_hWnd : nullptr, L"Window") : nullptr;
  static const UINT glyphs[3] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  static const TCHAR flatGlyphs[3] = {'0', '2', 'r'};
  static const int themeParts[3] = {16, 22, 20};
  for (int part = 0; part < 3; ++part) {
    CRect r = PartRect(part);
    // PartRect answers for the button's place in the bar, but the drawing goes to x, y of the work
    // DC. With the button at 300 and drawing at 0, a part at 316 moves to 16.
    r.OffsetRect(x - m_x, y - m_y);
    const bool inactive = part < 2 && !(m_dwCapFlags & SEC_BTNCAP_MINRESTORE);
    const bool pushed = part == m_nPressedPart && (m_nStyle & SEC_TBBS_PRESSED);
    if (bFlat) {
      if (pushed) dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      SECControlBar::DrawGlyph(&dc, r, flatGlyphs[part], 2, ::GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT),
                               80);
    } else if (theme != nullptr) {
      UxDrawThemeBackground(theme, dc.m_hDC, themeParts[part], pushed ? 3 : inactive ? 4 : 1, &r, nullptr);
    } else {
      dc.DrawFrameControl(&r, DFC_CAPTION, glyphs[part] | (inactive ? DFCS_INACTIVE : 0) | (pushed ? DFCS_PUSHED : 0));
    }
  }
  // The theme handle is opened anew for a paint that needs it and must be closed again here.
  if (theme != nullptr) UxCloseThemeData(theme);
}

// The three parts share the button's ID, so the hit code and the rectangle are what tells them
// apart. The tip's text is asked for by callback.
INT_PTR SECBtnCaption::OnToolHitTest(int x, int y, TOOLINFO* pTI) const {
  static const UINT hits[3] = {HTMINBUTTON, HTMAXBUTTON, HTCLOSE};
  const int part = PartAt(x, y);
  if (part < 0) return -1;
  if (pTI != nullptr) {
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

// A fixed size of 16, the size at which DrawFace paints the icon. A higher row centres it.
void SECCapMenuBtn::RecalcSize() {
  m_cx = m_cy = 16;
  if (m_pOwner == nullptr) return;
  if (m_cx > m_pOwner->m_nMaxBtnWidth) m_pOwner->m_nMaxBtnWidth = m_cx;
  if (m_cy > m_pOwner->m_nMaxBtnHeight) m_pOwner->m_nMaxBtnHeight = m_cy;
}

void SECCapMenuBtn::DrawFace(SECBtnDrawContext& ctx, BOOL, int x, int y, int cx, int cy, int) {
  CDC& dc = ctx.m_dcWork;
  dc.FillSolidRect(x, y, cx, cy, secData.clrBtnFace);
  if (m_hIcon != nullptr) ::DrawIconEx(dc.m_hDC, x, y + (cy - 16) / 2, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

// The system menu is fetched at each opening because another child may be maximized by then. It
// must be in m_hPopup before OpenButtonMenu, which takes the menu from there. TrackButtonMenu
// later returns the choice to that child.
void SECCapMenuBtn::OpenMenu() {
  auto* bar = dynamic_cast<SECMDIMenuBar*>(m_pOwner);
  CMDIChildWnd* child = bar != nullptr ? bar->GetMaximizedChild() : nullptr;
  if (child == nullptr) return;
  HMENU menu = ::GetSystemMenu(child->m_hWnd, FALSE);
  if (menu == nullptr) return;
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

// The icon is the first button and the caption the last whenever a maximized child has its buttons
// here, so looking at the first one is enough.
BOOL SECMDIMenuBar::HasMaxChildButtons() const {
  return GetBtnCount() > 0 && dynamic_cast<const SECCapMenuBtn*>(m_btns.front()) != nullptr;
}

// Compares the maximized child with the buttons present and then adds, updates or removes the
// pair. It runs at each command update, so it returns early when nothing has changed.
void SECMDIMenuBar::UpdateMaxChildButtons() {
  CMDIChildWnd* child = GetMaximizedChild();
  HICON icon = nullptr;
  if (child != nullptr) {
    // The child's own icon comes first, then the small and the large icon of its window class, and
    // last the system's standard icon.
    icon = child->GetIcon(FALSE);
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
    // Stops here when the icon and flags are the same, which avoids a repaint at each update.
    if (iconBtn->m_hIcon == icon && caption != nullptr && caption->m_dwCapFlags == dwFlags) return;
    iconBtn->m_hIcon = icon;
    if (caption != nullptr) caption->m_dwCapFlags = dwFlags;
    Invalidate();
    return;
  }
  // The case with both a child and buttons has returned above, so equality here means there is
  // neither.
  if ((child != nullptr) == bHas) return;
  if (child != nullptr) {
    auto* iconBtn = new SECCapMenuBtn;
    iconBtn->m_pOwner = this;
    iconBtn->m_hIcon = icon;
    iconBtn->m_nStyle |= SEC_TBBS_NOCMDUIDISABLE;
    iconBtn->RecalcSize();
    // At the front, which moves the other buttons up by one index.
    m_btns.insert(m_btns.begin(), iconBtn);
    auto* caption = new SECBtnCaption;
    caption->m_pOwner = this;
    caption->m_dwCapFlags = dwFlags;
    caption->RecalcSize();
    m_btns.push_back(caption);
  } else {
    delete m_btns.front();
    m_btns.erase(m_btns.begin());
    if (!m_btns.empty() && dynamic_cast<SECBtnCaption*>(m_btns.back()) != nullptr) {
      delete m_btns.back();
      m_btns.pop_back();
    }
  }
  // These are indices into the list that has just shifted, so they would point to the wrong
  // buttons.
  m_nHot = m_nActive = -1;
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  if (m_hWnd != nullptr) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
    Invalidate();
  }
}

void SECMDIMenuBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // Before the base class, so its pass already works on the new set of buttons.
  UpdateMaxChildButtons();
  SECMenuBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}

// Moves the caption buttons to the right end of the bar. This happens just when a horizontal
// layout is committed, since a mere size query must not move anything.
CSize SECMDIMenuBar::CalcLayout(int nLength, DWORD dwMode) {
  const CSize size = SECMenuBar::CalcLayout(nLength, dwMode);
  auto* caption = GetBtnCount() > 0 ? dynamic_cast<SECBtnCaption*>(m_btns.back()) : nullptr;
  if (caption == nullptr || !(dwMode & LM_COMMIT) || !(dwMode & LM_HORZ) || (dwMode & LM_VERTDOCK)) return size;
  CRect inside(0, 0, size.cx, size.cy);
  CalcInsideRect(inside, TRUE, FALSE);
  const int x = inside.right - caption->m_cx;
  // Moves the button to the right but not to the left, so it cannot slide over the menu buttons of
  // a narrow bar. With an inner right edge of 598 and a width of 50, it goes to 548.
  if (x > caption->m_x) caption->SetPos(x, caption->m_y);
  return size;
}
