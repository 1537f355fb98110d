// The hot-key control ("msctls_hotkey32"): shows the key combination typed
// into it ("Ctrl + Shift + A"), keeps it as a virtual key with HOTKEYF_
// modifiers, and applies its rules to combinations it must not take.  See
// platform/controls/RULES.md.
#include <platform/smallctrls.h>

#include <cstdio>
#include <string>

namespace {

// Turns key presses into a stored virtual key with modifier bits and draws the pair as text. Each
// window's HotKeyState hangs on a window property, made at WM_NCCREATE and deleted at
// WM_NCDESTROY; Proc changes it from keystrokes and HKM_ messages, and Paint reads it back. A
// combination typed by the user repaints the window and sends EN_CHANGE to the parent, while
// HKM_SETHOTKEY just repaints. CHotKeyCtrl reaches the stored key by messages and shares
// HotKeyText with Paint, so the text shown and the name returned agree.
constexpr const char* kState = "#qx-hotkey";

// A vk of 0 means that no combination is stored; a focused window then shows the modifiers held at
// the moment.
struct HotKeyState {
  WORD vk = 0, mods = 0;
  WORD invalid = 0;      // HKCOMB_ flags refused
  WORD replacement = 0;  // HOTKEYF_ modifiers used instead
  bool focused = false;
  // Set by WM_SETFONT and not deleted here, so the sender keeps ownership; null means
  // DEFAULT_GUI_FONT.
  HFONT font = nullptr;
};

HotKeyState* StateOf(HWND h) { return static_cast<HotKeyState*>(GetProp(h, kState)); }

// A negative GetKeyState means the key is down. It reflects the keyboard as of the message being
// handled, so the modifiers match the key press.
WORD HeldModifiers() {
  WORD m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) m |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) m |= HOTKEYF_ALT;
  return m;
}

// Gives one HKCOMB_ flag for the exact set of modifiers, to be tested against the refused flags.
// Ctrl + Shift gives HKCOMB_SC, so a rule that refuses just HKCOMB_S lets it through. The mask
// drops HOTKEYF_EXT, which would otherwise fall to the default case.
WORD CombinationOf(WORD mods) {
  switch (mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
  }
}

bool IsModifierKey(WPARAM vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT ||
         vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

// SendMessage returns after the parent has handled it, and the parent may ask for the key
// meanwhile, so the new state must be stored first.
void Notify(HWND h) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), EN_CHANGE), (LPARAM)(uintptr_t)HwndToValue(h));
}

void Paint(HWND h, HotKeyState* st, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  const bool enabled = IsWindowEnabled(h);
  FillRect(dc, &cr, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  HGDIOBJ old = SelectObject(dc, st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // While only modifiers are held they show on their own.
  const WORD held = st->focused ? HeldModifiers() : 0;
  const std::string text =
      st->vk ? quilex::controls::HotKeyText(st->vk, st->mods) : quilex::controls::HotKeyText(0, held);
  RECT tr{cr.left + 2, cr.top + 1, cr.right - 1, cr.bottom};
  DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SIZE sz{};
  GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
  SelectObject(dc, old);
  // Puts the caret just after the text: 40 pixels of text in a client area starting at 0 give x =
  // 2 + 40 = 42.
  if (st->focused) SetCaretPos(tr.left + sz.cx, tr.top);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new HotKeyState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  HotKeyState* st = StateOf(h);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the default
  // handling.
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The property goes before the delete, so no later lookup can find the freed state.
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    // Paint fills the whole client area, so a separate erase would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) Paint(h, st, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    // Keeps the arrow keys from moving the focus in a dialog. Tab is not asked for, so it still
    // leaves the control.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS: {
      st->focused = true;
      HDC dc = GetDC(h);
      TEXTMETRIC tm{};
      // A fresh DC does not carry the control's font; it is selected to make the caret as tall as
      // the text.
      HGDIOBJ old = SelectObject(dc, st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT));
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      CreateCaret(h, nullptr, 1, tm.tmHeight);
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_KILLFOCUS:
      st->focused = false;
      DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    // Keys pressed with Alt arrive as WM_SYSKEYDOWN; without this case no Alt combination could be
    // typed.
    case WM_SYSKEYDOWN: {
      // Notifies just when a combination is dropped, so the auto-repeat of a held Ctrl sends one
      // EN_CHANGE at most.
      if (IsModifierKey(wParam)) {
        // Modifiers alone start a new combination.
        if (st->vk) {
          st->vk = 0;
          st->mods = 0;
          Notify(h);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      WORD mods = HeldModifiers();
      // With a modifier held these two keys are stored like others, so Ctrl + Delete is a valid
      // combination.
      if ((wParam == VK_BACK || wParam == VK_DELETE) && mods == 0) {
        // Backspace or Delete alone clears the control.
        st->vk = st->mods = 0;
      } else if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // These keys leave the stored combination alone. With Alt they go on to the system, which
        // keeps its own Alt shortcuts working.
        return msg == WM_SYSKEYDOWN ? DefWindowProc(h, msg, wParam, lParam) : 0;
      } else {
        // The replacement takes the place of the held modifiers and is not added to them: with
        // HKCOMB_S refused and Ctrl + Alt as replacement, Shift + A is stored as Ctrl + Alt + A.
        if (st->invalid & CombinationOf(mods)) mods = st->replacement;
        st->vk = (WORD)wParam;
        // Bit 24 of lParam marks an extended key, such as the arrow keys apart from the number
        // pad.
        st->mods = mods | (((lParam >> 24) & 1) ? HOTKEYF_EXT : 0);
      }
      InvalidateRect(h, nullptr, TRUE);
      Notify(h);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Without a stored key the text shows the held modifiers, so a release changes it.
      if (!st->vk) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    // The key is in the low byte and the modifiers in the high one: 0x0241 is HOTKEYF_CONTROL with
    // 'A'.
    case HKM_SETHOTKEY:
      st->vk = LOBYTE(LOWORD(wParam));
      st->mods = HIBYTE(LOWORD(wParam));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case HKM_GETHOTKEY: return MAKEWORD(st->vk, st->mods);
    case HKM_SETRULES:
      st->invalid = (WORD)wParam;
      st->replacement = LOWORD(lParam);
      return 0;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC HotKeyWindowProc() { return Proc; }

// Without a key the text ends in " + " ("Ctrl + "), as a prompt for the rest; without modifiers
// too it is "None".
std::string HotKeyText(WORD vk, WORD modifiers) {
  std::string s;
  if (modifiers & HOTKEYF_CONTROL) s += "Ctrl + ";
  if (modifiers & HOTKEYF_SHIFT) s += "Shift + ";
  if (modifiers & HOTKEYF_ALT) s += "Alt + ";
  if (!vk) return s.empty() ? std::string("None") : s;
  return s + (LPCTSTR)CHotKeyCtrl::GetKeyName(vk, (modifiers & HOTKEYF_EXT) != 0);
}
}  // namespace quilex::controls

IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)

BOOL CHotKeyCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create(HOTKEY_CLASS, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
void CHotKeyCtrl::SetHotKey(WORD vk, WORD mods) { ::SendMessage(m_hWnd, HKM_SETHOTKEY, MAKEWORD(vk, mods), 0); }
DWORD CHotKeyCtrl::GetHotKey() const { return (DWORD)::SendMessage(m_hWnd, HKM_GETHOTKEY, 0, 0); }
void CHotKeyCtrl::GetHotKey(WORD& vk, WORD& mods) const {
  const DWORD k = GetHotKey();
  vk = LOBYTE(LOWORD(k));
  mods = HIBYTE(LOWORD(k));
}
void CHotKeyCtrl::SetRules(WORD invalid, WORD mods) {
  ::SendMessage(m_hWnd, HKM_SETRULES, invalid, MAKELPARAM(mods, 0));
}

CString CHotKeyCtrl::GetKeyName(UINT vk, BOOL) {
  // Virtual keys of letters and digits equal their character codes.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return CString((char)vk);
  // F1 to F24: VK_F1 + 11 gives 11 + 1 = 12, "F12".
  if (vk >= VK_F1 && vk <= VK_F1 + 23) {
    char buf[8];
    snprintf(buf, sizeof buf, "F%u", vk - VK_F1 + 1);
    return CString(buf);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    char buf[8];
    snprintf(buf, sizeof buf, "Num %u", vk - VK_NUMPAD0);
    return CString(buf);
  }
  struct Name {
    UINT vk;
    const char* name;
  };
  static const Name names[] = {
      {VK_BACK, "Backspace"},
      {VK_TAB, "Tab"},
      {VK_RETURN, "Enter"},
      {VK_ESCAPE, "Esc"},
      {VK_SPACE, "Space"},
      {VK_PRIOR, "Page Up"},
      {VK_NEXT, "Page Down"},
      {VK_END, "End"},
      {VK_HOME, "Home"},
      {VK_LEFT, "Left"},
      {VK_UP, "Up"},
      {VK_RIGHT, "Right"},
      {VK_DOWN, "Down"},
      {VK_INSERT, "Insert"},
      {VK_DELETE, "Delete"},
      {VK_PAUSE, "Pause"},
      {VK_MULTIPLY, "Num *"},
      {VK_ADD, "Num +"},
      {VK_SUBTRACT, "Num -"},
      {VK_DIVIDE, "Num /"},
      {VK_DECIMAL, "Num Del"},
      {0xBA, ";"},
      {0xBB, "="},
      {0xBC, ","},
      {0xBD, "-"},
      {0xBE, "."},
      {0xBF, "/"},
      {0xC0, "`"},
      {0xDB, "["},
      {0xDC, "\\"},
      {0xDD, "]"},
      {0xDE, "'"},
  };
  for (const Name& n : names)
    if (n.vk == vk) return CString(n.name);
  // A key with no name above shows its code in hex, so the text is never empty.
  char buf[16];
  snprintf(buf, sizeof buf, "Key %02X", vk);
  return CString(buf);
}

CString CHotKeyCtrl::GetHotKeyName() const {
  WORD vk, mods;
  GetHotKey(vk, mods);
  return CString(quilex::controls::HotKeyText(vk, mods).c_str());
}
