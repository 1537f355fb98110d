// The menu-bar feature's keys and hooks: keyboard mode with its keyboard and
// mouse hooks, the message filter that runs while a pop-up from the bar is
// open, and the frame's Alt, F10 and mnemonic pre-translation.
#include <toolkit/secmbar.h>

#include <platform/menu.h>
#include <platform/resources.h>

#include <cctype>

// Keyboard and mouse input reaches the menu bar by two routes: thread hooks and
// PreTranslateMessage. The static hook procedures find their feature through s_pActive and leave
// input alone when it is null. KeyboardHook steers a bar in keyboard mode until a pop-up is
// tracked; from then on MsgFilterHook sees the messages of the menu's own loop. Keys that
// KeyboardHook has no case for are handed to PreTranslateMessage as a menu command, so mnemonics
// from both routes end in DropMnemonic. m_bAltInMenu carries the decision whether an Alt release
// toggles keyboard mode from one message to the next.
void SECMenuBarFeature::SetKeyboardHooks(BOOL bOn) {
  if (bOn) {
    // The handles are static, so a repeated call must not overwrite a live one, which could then
    // no longer be unhooked.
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

void SECMenuBarFeature::SetTrackingHook(BOOL bOn) {
  if (bOn) {
    if (s_hMsgFilter != nullptr) return;
    s_hMsgFilter = ::SetWindowsHookEx(WH_MSGFILTER, MsgFilterHook, nullptr, ::GetCurrentThreadId());
    // (0,0) means that no move has been seen since the pop-up opened; MsgFilterHook tests for it.
    s_ptLast = CPoint(0, 0);
    return;
  }
  if (s_hMsgFilter == nullptr) return;
  ::UnhookWindowsHookEx(s_hMsgFilter);
  s_hMsgFilter = nullptr;
}

// Virtual-key codes of letters and digits equal their upper-case characters, so the low byte
// serves directly: 0x46 gives 'F'. Both minus keys need the explicit case to give '-', which
// PreTranslateMessage treats as a system-menu key.
char SECMenuBarFeature::KeyChar(WPARAM vk) {
  if (vk == 0xBD || vk == VK_SUBTRACT) return '-';
  return (char)std::toupper((int)(vk & 0xFF));
}

// A result of 1 swallows the key, while CallNextHookEx lets it through. During tracking everything
// passes, because the open menu's loop needs the keys itself.
LRESULT CALLBACK SECMenuBarFeature::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarFeature* self = s_pActive;
  if (code != HC_ACTION || self == nullptr || self->m_pMenuBar == nullptr || !self->m_pMenuBar->IsInKeyMode() ||
      self->m_bTracking)
    return ::CallNextHookEx(s_hKeyboard, code, wParam, lParam);
  // Bit 31 of lParam is set for a release. Releases are swallowed like their presses, except
  // Alt's, which PreTranslateMessage needs to see to clear m_bAltInMenu.
  const BOOL bUp = (lParam & 0x80000000) != 0;
  if (bUp) return wParam == VK_MENU ? ::CallNextHookEx(s_hKeyboard, code, wParam, lParam) : 1;
  switch (wParam) {
    case VK_RETURN:
    case VK_DOWN: self->DropHotItem(); return 1;
    case VK_MENU:
    case VK_F10: return ::CallNextHookEx(s_hKeyboard, code, wParam, lParam);
    case VK_ESCAPE: self->CancelMenuMode(); return 1;
    case VK_LEFT: self->MoveSelection(0); return 1;
    case VK_RIGHT: self->MoveSelection(1); return 1;
    default: {
      // any other key is a mnemonic of the bar (or of the system menu)
      MSG msg{self->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(unsigned char)KeyChar(wParam), 0, {0, 0}};
      // The made-up SC_KEYMENU carries the character in lParam, so F arrives as 'F' and opens the
      // button with that mnemonic, and Space opens the system menu. The result is ignored: the key
      // is swallowed even when nothing matches.
      self->PreTranslateMessage(&msg);
      return 1;
    }
  }
}

LRESULT CALLBACK SECMenuBarFeature::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarFeature* self = s_pActive;
  if (code == HC_ACTION && self != nullptr && self->m_pMenuBar != nullptr) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    // Windows can send WM_MOUSEMOVE without real movement. Comparing with the last point keeps a
    // resting pointer from taking the selection away from the arrow keys.
    if (wParam == WM_MOUSEMOVE && info != nullptr && CPoint(info->pt) != s_ptLast) {
      s_ptLast = info->pt;
      CPoint pt = info->pt;
      self->m_pMenuBar->ScreenToClient(&pt);
      self->m_pMenuBar->OnKeyModeMouseMove(pt);
    } else if (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN) {
      // The click ends keyboard mode but is still passed on below, so it also does its normal work
      // in the window it hits.
      self->CancelMenuMode();
    }
  }
  return ::CallNextHookEx(s_hMouse, code, wParam, lParam);
}

// Runs inside the menu's modal loop, where a result of 1 keeps the message from the menu and
// CallNextHookEx lets the menu act on it.
LRESULT CALLBACK SECMenuBarFeature::MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  SECMenuBarFeature* self = s_pActive;
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code != MSGF_MENU || self == nullptr || msg == nullptr)
    return ::CallNextHookEx(s_hMsgFilter, code, wParam, lParam);
  const UINT m = msg->message;
  if (self->m_bTrackingSysMenu && (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) && self->OnSysMenuClick(msg)) return 1;
  if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN) {
    CPoint pt(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    if (msg->hwnd != nullptr) ::ClientToScreen(msg->hwnd, &pt);
    if (m == WM_MOUSEMOVE) {
      if (pt == s_ptLast) return 1;
      // With s_ptLast at (0,0), a first move to (200,40) is only stored and swallowed, so a pop-up
      // opened by key is not disturbed by where the pointer rests. A following move to (201,40) is
      // then handled.
      const BOOL bFirst = s_ptLast == CPoint(0, 0);
      s_ptLast = pt;
      if (bFirst) return 1;  // the first move after the pop-up opened
    } else {
      s_ptLast = pt;
    }
    SECMenuBar* bar = self->m_pMenuBar;
    // The window under the point is checked, not just the bar's rectangle, because the pop-up may
    // cover part of the bar.
    if (bar != nullptr && ::IsWindow(bar->m_hWnd) && ::WindowFromPoint(pt) == bar->m_hWnd) {
      CPoint client = pt;
      bar->ScreenToClient(&client);
      if (bar->OnMenuLoopMouse(m, client)) return 1;
    }
  } else if (m == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    self->MoveSelection(msg->wParam == VK_RIGHT ? 1 : 0);
  } else if (m == WM_SYSKEYDOWN && msg->wParam == VK_MENU) {
    self->SetAltInMenu();
  }
  return ::CallNextHookEx(s_hMsgFilter, code, wParam, lParam);
}

// Tests whether the click lies on the system-menu icon at the window's top left. If so, the open
// menu is cancelled, and TRUE makes the hook swallow the click so that it does not open the menu
// again.
BOOL SECMenuBarFeature::OnSysMenuClick(const MSG* pMsg) {
  CRect rect;
  ::GetWindowRect(m_hWnd, &rect);
  if (::GetWindowLong(m_hWnd, GWL_STYLE) & WS_THICKFRAME)
    rect.OffsetRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  // PtInRect leaves out the right and bottom edges. With left 104, top 54 and a menu size of 19 by
  // 19, the rectangle ends at 122 and 73, so x 104 to 121 and y 54 to 72 count as hits.
  rect.right = rect.left + ::GetSystemMetrics(SM_CXMENUSIZE) - 1;
  rect.bottom = rect.top + ::GetSystemMetrics(SM_CYMENUSIZE);
  CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
  if (pMsg->hwnd != nullptr) ::ClientToScreen(pMsg->hwnd, &pt);
  if (!rect.PtInRect(pt)) return FALSE;
  ::PostMessage(m_hWnd, WM_CANCELMODE, 0, 0);
  // A double click runs the system menu's default item, or SC_CLOSE when none is set. The command
  // is posted after WM_CANCELMODE, so the menu is told to close first.
  if (pMsg->message == WM_LBUTTONDBLCLK) {
    HMENU sys = ::GetSystemMenu(m_hWnd, FALSE);
    UINT cmd = sys != nullptr ? ::GetMenuDefaultItem(sys, FALSE, 0) : (UINT)-1;
    if (cmd == (UINT)-1) cmd = SC_CLOSE;
    ::PostMessage(m_hWnd, WM_SYSCOMMAND, cmd, 0);
  }
  return TRUE;
}

void SECMenuBarFeature::DropHotItem() {
  if (m_pMenuBar != nullptr && m_pMenuBar->IsInKeyMode()) m_pMenuBar->DropHotItem();
}

void SECMenuBarFeature::SetMenu(UINT nID) {
  if (m_pMenuBar == nullptr) return;
  m_pMenuBar->SetMenuByID(nID);
  // The new menu may need a different bar size, so the frame is laid out again before the bar is
  // redrawn.
  if (CFrameWnd* frame = m_pMenuBar->GetParentFrame()) frame->RecalcLayout(TRUE);
  m_pMenuBar->Invalidate(TRUE);
}

// The caller must have checked m_pMenuBar. bTakeAlways is the answer when no button matches: TRUE
// uses up a menu command, FALSE lets an Alt+key go on to other handling. Keyboard mode is left
// before the menu opens.
BOOL SECMenuBarFeature::DropMnemonic(char c, BOOL bTakeAlways) {
  const int n = m_pMenuBar->FindMnemonic(c);
  if (n < 0) return bTakeAlways;
  if (m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
  m_bSelectFirst = TRUE;
  if (auto* btn = dynamic_cast<SECTBMenuBtn*>(m_pMenuBar->GetButton(n))) m_pMenuBar->OpenButtonMenu(btn);
  return TRUE;
}

// Looks only at the direct children of the active view, and ignores case: a child with the text
// "&Find" answers both 'f' and 'F'. Without a frame as main window, or without an active view, the
// answer is FALSE.
BOOL SECMenuBarFeature::ViewControlHasMnemonic(char c) const {
  CWnd* main = AfxGetMainWnd();
  auto* frame = dynamic_cast<CFrameWnd*>(main);
  CFrameWnd* active = frame != nullptr ? frame->GetActiveFrame() : nullptr;
  CView* view = active != nullptr ? active->GetActiveView() : nullptr;
  if (view == nullptr) return FALSE;
  const char wanted = (char)std::toupper((unsigned char)c);
  for (CWnd* child = view->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    CString text;
    child->GetWindowText(text);
    for (int i = 0; i + 1 < text.GetLength(); ++i)
      if (text[i] == '&' && std::toupper((unsigned char)text[i + 1]) == wanted) return TRUE;
  }
  return FALSE;
}

BOOL SECMenuBarFeature::FrameAcceleratorHasF10() const {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* active = main != nullptr ? main->GetActiveFrame() : nullptr;
  HACCEL table = active != nullptr ? active->m_hAccelTable : nullptr;
  // An active frame without a table of its own, as an MDI child may be, falls back to the main
  // frame's table.
  if (table == nullptr && main != nullptr) table = main->m_hAccelTable;
  if (table == nullptr) return FALSE;
  ACCEL keys[255];
  const int n = ::CopyAcceleratorTable(table, keys, 255);
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0,
             alt = ::GetKeyState(VK_MENU) < 0;
  // The modifiers must match exactly: an entry for Shift+F10 does not count while F10 is pressed
  // alone.
  for (int i = 0; i < n; ++i)
    if ((keys[i].fVirt & FVIRTKEY) && keys[i].key == VK_F10 && ((keys[i].fVirt & FSHIFT) != 0) == shift &&
        ((keys[i].fVirt & FCONTROL) != 0) == ctrl && ((keys[i].fVirt & FALT) != 0) == alt)
      return TRUE;
  return FALSE;
}

// TRUE means the message is used up. A lone Alt tap clears m_bAltInMenu on the press and enters
// keyboard mode on the release; in Alt+F the F sets the flag, so the release only clears it again.
BOOL SECMenuBarFeature::PreTranslateMessage(MSG* pMsg) {
  if (m_pMenuBar == nullptr || pMsg == nullptr || !::IsWindow(m_pMenuBar->m_hWnd)) return FALSE;
  const UINT m = pMsg->message;
  const WPARAM w = pMsg->wParam;
  const BOOL bAltDown = ::GetKeyState(VK_MENU) < 0;
  // Alt that goes on to make a chord with another key is not a tap: its
  // release does not enter keyboard mode
  if (m == WM_SYSKEYDOWN && bAltDown && w != VK_MENU && w != VK_F10) m_bAltInMenu = TRUE;
  // Alt+key that a control of the active view answers is left to it
  if (bAltDown && (m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (w < 0x3A || (w >= 0x41 && w <= 0x7A)) &&
      ViewControlHasMnemonic((char)w))
    return FALSE;
  if (m == WM_SYSKEYDOWN && (w == VK_MENU || w == VK_F10)) {
    if (m_pMenuBar->IsInKeyMode()) {
      m_pMenuBar->ExitKeyMode();
      // This press has just closed keyboard mode; the flag stops its own release from entering it
      // again.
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
        const int first = m_pMenuBar->NextButton(-1, 1);
        if (first >= 0) m_pMenuBar->EnterKeyMode(first);
      }
    }
    m_bAltInMenu = FALSE;
    // The release is kept from default window processing, which would otherwise start the system's
    // own menu mode.
    return TRUE;
  }
  // Windows uses the low four bits of the command itself, so they are masked off. A zero lParam
  // carries no character to look up.
  const BOOL bKeyMenu = m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU && pMsg->lParam != 0;
  const BOOL bAltKey = m == WM_SYSKEYDOWN && bAltDown && w != VK_MENU && w != VK_F10;
  if (!bKeyMenu && !bAltKey) return FALSE;
  const char c = bKeyMenu ? (char)std::toupper((int)(pMsg->lParam & 0xFF)) : KeyChar(w);
  if (c == ' ' || c == '-') {
    if (m_pMenuBar->IsInKeyMode()) m_pMenuBar->ExitKeyMode();
    m_bSelectFirst = TRUE;
    m_pMenuBar->DropSystemMenu();
    return TRUE;
  }
  // Only a real menu command is used up without a match; an unmatched Alt+key stays available to
  // accelerators.
  return DropMnemonic(c, bKeyMenu);
}
