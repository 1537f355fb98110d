// CDialog, the dialog manager's keys and dialog data exchange.
#include <platform/cnumber.h>
#include <platform/dialog.h>
#include <platform/propsheet.h>

#include <platform/exceptions.h>
#include <platform/gdi.h>
#include <platform/menu.h>
#include <platform/msgbox.h>

#include <platform/debug.h>
#include <platform/mbstring.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Builds a dialog from a template, runs it modal or modeless, gives keys their dialog meaning and
// moves values between controls and variables. CreateFromTemplate makes the window, then its
// controls, then sends WM_INITDIALOG, which loads the fields through UpdateData. Keys go from
// PreTranslateMessage to IsDialogMessage, which turns them into focus moves, clicks or WM_COMMAND;
// OnCommand maps IDOK and IDCANCEL to OnOK and OnCancel. On saving, a bad value throws from
// CDataExchange::Fail, RunUpdateData turns that into FALSE, and the dialog stays open.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Average character width and height of a font (the dialog's base units).
SIZE FontUnits(HFONT font) {
  SIZE units{8, 16};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRIC tm{};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE ext{};
  if (GetTextMetrics(dc, &tm) && GetTextExtentPoint32(dc, kLetters, 52, &ext)) {
    // Half the width of 26 letter pairs, rounded: 52 letters 338 pixels wide give 338 / 26 = 13
    // and (13 + 1) / 2 = 7, for an average of 6.5.
    units.cx = (ext.cx / 26 + 1) / 2;
    units.cy = tm.tmHeight;
  }
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  // A font that measures as nothing falls back to 8 by 16, so that mapping never collapses a
  // dialog to zero size.
  if (units.cx <= 0) units.cx = 8;
  if (units.cy <= 0) units.cy = 16;
  return units;
}

// Template units are a quarter of the average width and an eighth of the height. With a 6 by 13
// font, 50 by 14 units become 75 by 23 pixels, as MulDiv rounds 22.75 up.
void MapRect(SIZE units, RECT& r) {
  r.left = MulDiv(r.left, units.cx, 4);
  r.right = MulDiv(r.right, units.cx, 4);
  r.top = MulDiv(r.top, units.cy, 8);
  r.bottom = MulDiv(r.bottom, units.cy, 8);
}

// Null for a window without a permanent object or whose object is not a CDialog; MapDialogRect
// then uses the default font's units.
CDialog* DialogOf(HWND h) { return dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h)); }

// A snapshot in window order, which is also the tab and group order. Callers can send messages
// while they go through it without following a chain that changes under them.
std::vector<HWND> Children(HWND hDlg) {
  std::vector<HWND> out;
  for (HWND c = ::GetWindow(hDlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// Looks at the control's own WS_VISIBLE bit, not at IsWindowVisible: while the dialog is being
// built it is still hidden, and every control would count as invisible.
bool Usable(HWND h) { return (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(h); }
thread_local quilex::menus::TypedChar t_typed;  // the bytes of a character typed as a mnemonic
DWORD StyleOf(HWND h) { return (DWORD)::GetWindowLong(h, GWL_STYLE); }
UINT CodeOf(HWND h, MSG* msg = nullptr) {
  return (UINT)::SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, (LPARAM)msg);
}

// The direct child of hDlg that holds h (h itself when it is one).
HWND ChildOf(HWND hDlg, HWND h) {
  while (h && ::GetParent(h) != hDlg) h = ::GetParent(h);
  return h;
}

// A dialog without a default button falls back to IDOK, so Enter still reaches OnOK.
int DefId(HWND hDlg) {
  LRESULT r = ::SendMessage(hDlg, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : IDOK;
}

// The default-button look follows the focus: a focused push button shows it,
// otherwise the dialog's default button does.
void UpdateDefaultLook(HWND hDlg, HWND focus) {
  HWND want = nullptr;
  if (focus && (CodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) want = focus;
  else want = ::GetDlgItem(hDlg, DefId(hDlg));
  for (HWND c : Children(hDlg)) {
    // Only push buttons whose look is wrong get BM_SETSTYLE, so moving between two edit fields
    // repaints no button.
    UINT code = CodeOf(c);
    if (code & DLGC_DEFPUSHBUTTON && c != want) ::SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if (code & DLGC_UNDEFPUSHBUTTON && c == want) ::SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

void FocusControl(HWND hDlg, HWND ctl) {
  if (!ctl) return;
  ::SetFocus(ctl);
  // A field entered by keyboard has its whole text selected, so typing replaces it.
  if (CodeOf(ctl) & DLGC_HASSETSEL) ::SendMessage(ctl, EM_SETSEL, 0, -1);
  UpdateDefaultLook(hDlg, ctl);
}

void Click(HWND hDlg, HWND btn, int id) {
  ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)HwndToValue(btn));
}

// Arrow into a radio button of an automatic group: it becomes the checked one.
void CheckInGroup(HWND hDlg, HWND radio) {
  UINT type = StyleOf(radio) & 0x0F;
  // Only automatic radio buttons are checked by an arrow key; with plain ones the program does the
  // checking itself.
  if (type != BS_AUTORADIOBUTTON) return;
  HWND first = radio;
  std::vector<HWND> kids = Children(hDlg);
  for (HWND c : kids) {
    if (c == radio) break;
    if (StyleOf(c) & WS_GROUP) first = c;
  }
  bool in = false;
  for (HWND c : kids) {
    if (c == first) in = true;
    else if (in && (StyleOf(c) & WS_GROUP)) break;
    if (in && (CodeOf(c) & DLGC_RADIOBUTTON))
      ::SendMessage(c, BM_SETCHECK, c == radio ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // The program is told as if the user had clicked, so its handler also runs for the arrow keys.
  Click(hDlg, radio, ::GetDlgCtrlID(radio));
}

// A mnemonic is a label's: a static's or a button's.  The text of any other
// control (an edit field, a combo box) is what the user typed or picked,
// and its "&" is a character like any other.
UINT MnemonicOf(HWND h, UINT code) {
  if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))) return 0;
  char buf[256] = {};
  ::GetWindowText(h, buf, sizeof buf);
  return quilex::menus::MnemonicOf(buf);
}

// A mnemonic key of a character typed.
bool HandleMnemonicKey(HWND hDlg, UINT key) {
  // 0 means no key. It must not go on, because MnemonicOf also gives 0 for controls without a
  // mnemonic and the first of them would match.
  if (!key) return false;
  std::vector<HWND> kids = Children(hDlg);
  for (size_t i = 0; i < kids.size(); ++i) {
    HWND c = kids[i];
    if (!Usable(c)) continue;
    const UINT code = CodeOf(c);
    if (MnemonicOf(c, code) != key) continue;
    // A label cannot take the focus itself, so its key goes to the next usable control that is not
    // a static: "&Name" before an edit field leads to the field. With none behind it the key is
    // still used up.
    if (code & DLGC_STATIC) {
      if (StyleOf(c) & SS_NOPREFIX) continue;
      // the next control that can take the focus
      for (size_t j = i + 1; j < kids.size(); ++j) {
        if (Usable(kids[j]) && !(CodeOf(kids[j]) & DLGC_STATIC)) {
          FocusControl(hDlg, kids[j]);
          return true;
        }
      }
      return true;
    }
    if (code & DLGC_BUTTON || code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
      FocusControl(hDlg, c);
      // A push button's command goes straight to the dialog. Check boxes and radio buttons get
      // BM_CLICK, because they have to change their own state as well.
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) Click(hDlg, c, ::GetDlgCtrlID(c));
      else ::SendMessage(c, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

// A whole character (a code point) typed as a mnemonic: its own, else the
// Latin letter on its key in another layout group, else the letter's
// capital A-Z (Turkish "i" and an English "&Index").
bool HandleMnemonic(HWND hDlg, UINT ch) {
  const quilex::menus::MnemonicKeys keys = quilex::menus::MnemonicKeysOf(ch);
  // The first match ends the search, so a label with the typed character itself beats one that
  // fits only by the key's other letter.
  return HandleMnemonicKey(hDlg, keys.own) || HandleMnemonicKey(hDlg, keys.other) ||
         HandleMnemonicKey(hDlg, keys.latin);
}

// Only the user exception that Fail throws means a rejected value. Others, such as the one for a
// missing control, pass through to the caller.
BOOL RunUpdateData(CWnd* pWnd, BOOL bSave) {
  CDataExchange dx(pWnd, bSave);
  try {
    pWnd->DoDataExchange(&dx);
    return TRUE;
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
}

// Hooks the exchange into the window layer at program start, which knows nothing of CDataExchange
// itself.
struct InstallUpdateData {
  InstallUpdateData() { quilex::user::SetUpdateDataHandler(&RunUpdateData); }
} g_install;

}  // namespace

// ---------------------------------------------------------------- handles

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> stops;
  for (HWND c : Children(hDlg))
    if (Usable(c) && (StyleOf(c) & WS_TABSTOP)) stops.push_back(c);
  // With at least one stop, the search below ends at the latest when it comes round to the
  // starting control.
  if (stops.empty()) return nullptr;
  // The focus may be in a window inside a control, such as the edit of a combo box; the order is
  // that of the dialog's direct children.
  hCtl = ChildOf(hDlg, hCtl);
  // position of hCtl among all children, so a control without a tab stop still has a place
  std::vector<HWND> all = Children(hDlg);
  int n = (int)all.size(), at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == hCtl) at = i;
  // No starting control, or one that is not in the dialog: begin at the first stop, or at the last
  // when going back.
  if (at < 0) return bPrevious ? stops.back() : stops.front();
  for (int k = 1; k <= n; ++k) {
    // The double modulo keeps the index in range when going back: from 0 with 5 children and k =
    // 1, -1 % 5 is -1, and adding 5 gives 4, the last child.
    HWND c = all[((at + (bPrevious ? -k : k)) % n + n) % n];
    if (Usable(c) && (StyleOf(c) & WS_TABSTOP)) return c;
  }
  return hCtl;
}

// Moves inside the group around hCtl. The group runs from the nearest control at or before it with
// WS_GROUP up to the one before the next WS_GROUP, and the search wraps at both ends.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> all = Children(hDlg);
  hCtl = ChildOf(hDlg, hCtl);
  int at = -1;
  for (int i = 0; i < (int)all.size(); ++i)
    if (all[i] == hCtl) at = i;
  if (at < 0) return nullptr;
  int first = at;
  while (first > 0 && !(StyleOf(all[first]) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < (int)all.size() && !(StyleOf(all[last + 1]) & WS_GROUP)) ++last;
  int n = last - first + 1;
  for (int k = 1; k <= n; ++k) {
    // The steps are counted from the group's start: in a group at 3 to 6, going back from 3 gives
    // (0 - 1) % 4 + 4 = 3, so index 6.
    int i = first + (((at - first) + (bPrevious ? -k : k)) % n + n) % n;
    if (Usable(all[i])) return all[i];
  }
  return hCtl;
}

LONG GetDialogBaseUnits() {
  SIZE u = FontUnits((HFONT)GetStockObject(DEFAULT_GUI_FONT));
  return MAKELONG(u.cx, u.cy);
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  CDialog* d = DialogOf(hDlg);
  SIZE u;
  // A dialog built from a template is measured with its own font. A zero width means none was
  // built yet, and the default font's units are used.
  if (d && d->m_baseUnits.cx) u = d->m_baseUnits;
  else {
    LONG b = GetDialogBaseUnits();
    u = SIZE{LOWORD(b), HIWORD(b)};
  }
  MapRect(u, *lpRect);
  return TRUE;
}

// Returns TRUE for each message it has dealt with, dispatched ones included, so the caller must
// not dispatch it again. FALSE comes back only for missing arguments or a window outside the
// dialog.
BOOL IsDialogMessage(HWND hDlg, LPMSG msg) {
  if (!hDlg || !msg || !msg->hwnd) return FALSE;
  if (msg->hwnd != hDlg && !::IsChild(hDlg, msg->hwnd)) return FALSE;
  // The thread's message filters see the dialog's messages first (a program's
  // ProcessMessageFilter offers them to its accelerator table).
  if (::CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
  HWND target = msg->hwnd;
  // The message goes along with the query, so a control can answer for this very key and not only
  // in general.
  UINT code = CodeOf(target, msg);
  if (code & DLGC_WANTMESSAGE) {
    ::TranslateMessage(msg);
    ::DispatchMessage(msg);
    return TRUE;
  }
  bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (msg->message) {
    case WM_KEYDOWN:
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          // With the focus on the dialog itself there is no starting control. If there is no tab
          // stop at all, FocusControl gets null and does nothing, but the key is still used up.
          FocusControl(hDlg, GetNextDlgTabItem(hDlg, target == hDlg ? nullptr : target, shift));
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND next = GetNextDlgGroupItem(hDlg, target, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          // A group with a single usable control leads back to itself; nothing happens then, and
          // no second click is sent.
          if (next && next != ChildOf(hDlg, target)) {
            FocusControl(hDlg, next);
            if (CodeOf(next) & DLGC_RADIOBUTTON) CheckInGroup(hDlg, next);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND btn = nullptr;
          int id;
          // A focused push button takes Enter for itself, ahead of the dialog's default button.
          if (CodeOf(target) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            btn = target;
            id = ::GetDlgCtrlID(target);
          } else {
            id = DefId(hDlg);
            btn = ::GetDlgItem(hDlg, id);
          }
          // A disabled button swallows the key, so Enter cannot get round a greyed OK.
          if (btn && !::IsWindowEnabled(btn)) return TRUE;
          Click(hDlg, btn, id);
          return TRUE;
        }
        case VK_ESCAPE: {
          // The dialog need not have a Cancel button: without one the command is still sent, with
          // a null control, and only a disabled one blocks it.
          HWND btn = ::GetDlgItem(hDlg, IDCANCEL);
          if (btn && !::IsWindowEnabled(btn)) return TRUE;
          Click(hDlg, btn, IDCANCEL);
          return TRUE;
        }
        default: break;
      }
      break;
    case WM_CHAR:
      // characters a control does not take are mnemonics (a character's
      // bytes come one a message: it counts once it is whole)
      if (code & (DLGC_WANTCHARS | DLGC_HASSETSEL)) break;
      // Tab, Enter and Escape already acted as key-down messages; their characters are dropped
      // here so that they are not tried as mnemonics.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
      if (HandleMnemonic(hDlg, t_typed.Add(msg->wParam))) return TRUE;
      break;
    case WM_SYSCHAR:
      // There is no test for DLGC_WANTCHARS here: with Alt held the character is a mnemonic even
      // while an edit field has the focus.
      if (HandleMnemonic(hDlg, t_typed.Add(msg->wParam))) return TRUE;
      break;
    default: break;
  }
  ::TranslateMessage(msg);
  ::DispatchMessage(msg);
  return TRUE;
}

// ---------------------------------------------------------------- CDialog

CDialog::CDialog()
    : m_lpszTemplateName(nullptr),
      m_nIDHelp(0),
      m_pParentWnd(nullptr),
      m_nDefID(IDOK),
      m_hFont(nullptr),
      m_bModal(false),
      m_nResult(0) {}
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
}
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  m_lpszTemplateName = lpszTemplateName;
  m_pParentWnd = pParentWnd;
}
CDialog::~CDialog() {
  // The window goes before the font, because the controls were given m_hFont and use it as long as
  // they exist.
  if (m_hWnd) DestroyWindow();
  if (m_hFont) DeleteObject(m_hFont);
}

BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd) {
  quilex::DialogTemplate t;
  if (!m_lpszTemplateName || !quilex::LoadDialogTemplate(m_lpszTemplateName, t)) return FALSE;
  quilex::controls::RegisterClasses();
  if (t.hasFont) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A negative height asks for the character height without internal leading. 8 points at 96
    // dots per inch give MulDiv(8, 96, 72) = 11, so -11.
    int height = -MulDiv(t.pointSize, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
    if (dc) DeleteDC(dc);
    m_hFont = CreateFont(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset, 0, 0, 0, 0,
                         t.faceName.c_str());
  }
  HFONT font = m_hFont ? m_hFont : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  // The units come from the font the controls will use and must be known before any rectangle of
  // the template is mapped.
  m_baseUnits = FontUnits(font);
  RECT r{t.x, t.y, t.x + t.cx, t.y + t.cy};
  MapRect(m_baseUnits, r);
  // A template with WS_CHILD, and every property page, makes a child of the
  // parent: no caption, frame or menu, placed in the parent's client coordinates.
  const bool child =
      ((t.style & WS_CHILD) || IsKindOf(RUNTIME_CLASS(CPropertyPage))) && pParentWnd && pParentWnd->GetSafeHwnd();
  // WS_VISIBLE is taken out so the half-built dialog does not show; it is applied at the end,
  // after WM_INITDIALOG.
  DWORD style = t.style & ~(DWORD)(WS_VISIBLE | WS_CHILD);
  if (child)
    style = (style & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_DISABLED | WS_BORDER |
                              WS_DLGFRAME | 0x80 /* DS_MODALFRAME */)) |
            WS_CHILD;
  else style |= WS_POPUP;
  style &= ~(DWORD)0x40;  // DS_SETFONT
  // The template's menu becomes the dialog's menu bar (destroyed with the window).
  HMENU menu = nullptr;
  if (t.menu.present && !child)
    menu = ::LoadMenu(nullptr, t.menu.isOrdinal ? MAKEINTRESOURCE(t.menu.ordinal) : t.menu.text.c_str());
  RECT w{0, 0, r.right - r.left, r.bottom - r.top};
  // The template gives the client size. This adds frame, caption and menu bar; only the size of
  // the result is used, as its corner is moved to negative coordinates.
  AdjustWindowRectEx(&w, style, menu != nullptr, t.exStyle);
  HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  int x = r.left, y = r.top;
  // Template positions are relative to the parent's window. A child's position stays as it is, and
  // DS_ABSALIGN already gives screen coordinates.
  if (parent && !child && !(t.style & 0x01 /* DS_ABSALIGN: screen coordinates */)) {
    RECT pr;
    ::GetWindowRect(parent, &pr);
    x += pr.left;
    y += pr.top;
  }
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  if (!CreateEx(t.exStyle, cls, t.title.c_str(), style, x, y, w.right - w.left, w.bottom - w.top, parent,
                (HMENU)menu)) {
    // No window took the menu over, so it has to be destroyed here.
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)font, FALSE);
  for (const auto& item : t.items) {
    RECT cr{item.x, item.y, item.x + item.cx, item.y + item.cy};
    MapRect(m_baseUnits, cr);
    std::string clsName = quilex::DialogItemClassName(item);
    std::string title;
    if (item.title.present && !item.title.isOrdinal) title = item.title.text;
    // an icon or bitmap static names its picture by number ("#128"), found among the program's resources
    const UINT staticType = item.style & SS_TYPEMASK;
    if (item.title.present && item.title.isOrdinal && _stricmp(clsName.c_str(), "Static") == 0 &&
        (staticType == SS_ICON || staticType == SS_BITMAP))
      title = "#" + std::to_string(item.title.ordinal);
    HWND c = ::CreateWindowEx(item.exStyle, clsName.c_str(), title.c_str(), item.style | WS_CHILD, cr.left, cr.top,
                              cr.right - cr.left, cr.bottom - cr.top, m_hWnd, (HMENU)(UINT_PTR)item.id,
                              AfxGetResourceHandle(), nullptr);
    if (!c) {
      TRACE("dialog: control of class %s (id %u) could not be created\n", clsName.c_str(), (unsigned)item.id);
      // One control that fails does not stop the dialog; code that later asks for its id must
      // expect to find none.
      continue;
    }
    ::SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
    // The default button comes from the controls' own answers. If several claim it, the last one
    // in the template wins.
    if (CodeOf(c) & DLGC_DEFPUSHBUTTON) m_nDefID = item.id;
  }
  // Must follow the loop above, since the lists it fills have to exist, and come before
  // WM_INITDIALOG, whose DDX calls select among those items.
  ExecuteDlgInit(m_lpszTemplateName);  // combo-box and list-box items of the template
  HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  RECT placed;
  ::GetWindowRect(m_hWnd, &placed);
  const BOOL focusFirst = (BOOL)SendMessage(WM_INITDIALOG, (WPARAM)HwndToValue(first), 0);
  // A top-level dialog that its template does not place on the screen
  // (DS_ABSALIGN) and that WM_INITDIALOG left where it was opens centred
  // over its owner (the screen without one).
  RECT now;
  if (!child && !(t.style & 0x01 /* DS_ABSALIGN */) && ::GetWindowRect(m_hWnd, &now) && EqualRect(&now, &placed))
    CenterWindow();
  // The first tab stop is looked up again, because WM_INITDIALOG may have disabled or hidden the
  // one found before. When the handler returns FALSE, it has set the focus itself and only the
  // default look is updated.
  if (focusFirst && first) FocusControl(m_hWnd, ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE));
  else UpdateDefaultLook(m_hWnd, ::GetFocus());
  if (t.style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }
BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_bModal = false;
  return CreateFromTemplate(m_pParentWnd);
}

// The window a modal dialog asks to be owned by: the given parent, else the program's main window.
// The window layer has the final word on which one is used.
HWND quilex::ModalOwner(CWnd* pParentWnd) {
  HWND requested = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  if (!requested)
    if (CWnd* main = AfxGetMainWnd()) requested = main->GetSafeHwnd();
  return quilex::user::ModalOwner(requested);
}

// Returns the number given to EndDialog, or -1 when the dialog could not be created. The window is
// destroyed before the return, so values must be read from member variables that OnOK saved, not
// from the controls.
INT_PTR CDialog::DoModal() {
  // owned by the window that holds the program now, it holds every other
  // window of the program while it is up
  quilex::user::ModalHold hold(quilex::ModalOwner(m_pParentWnd));
  const HWND owner = hold.Owner();
  m_bModal = true;
  m_nResult = -1;
  INT_PTR result = -1;
  hold.MakesWindow();
  if (CreateFromTemplate(owner ? CWnd::FromHandle(owner) : nullptr)) {
    hold.SetWindow(m_hWnd);
    ShowWindow(SW_SHOWNORMAL);
    result = RunModalLoop(MLF_SHOWONIDLE);
  }
  // The other windows are let go before the dialog disappears. If the owner were still disabled
  // then, the system would activate some other window.
  hold.Release();
  if (m_hWnd) {
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
  }
  if (owner && hold.OwnerHeld() && ::IsWindow(owner)) ::SetActiveWindow(owner);
  m_bModal = false;
  return result;
}

// A running modal loop is ended with the result. Before the loop starts, for instance in
// OnInitDialog, a modal dialog only stores the number. A modeless dialog is just hidden, and its
// owner has to destroy it.
void CDialog::EndDialog(int nResult) {
  m_nResult = nResult;
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  else if (m_bModal) m_nModalResult = nResult;
  if (!m_bModal && m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}
void CDialog::OnOK() {
  // A field that failed its check has already shown its message and taken the focus; the dialog
  // stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
void CDialog::NextDlgCtrl() const { FocusControl(m_hWnd, ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE)); }
void CDialog::PrevDlgCtrl() const { FocusControl(m_hWnd, ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE)); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) FocusControl(m_hWnd, pWndCtrl->GetSafeHwnd());
}
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }
CWnd* CDialog::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->GetSafeHwnd() : nullptr, bPrevious));
}
CWnd* CDialog::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return CWnd::FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->GetSafeHwnd() : nullptr, bPrevious));
}
BOOL CDialog::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Only keyboard messages get dialog treatment. Mouse and other messages are left to the normal
  // dispatch.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    // The id and the DC_HASDEFID mark travel in one value, as DefId expects; an id of 0 reports
    // that there is no default button.
    case DM_GETDEFID: return m_nDefID ? MAKELONG(m_nDefID, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      m_nDefID = (UINT)wParam;
      UpdateDefaultLook(m_hWnd, ::GetFocus());
      return TRUE;
    // Closing by the caption takes the same way as Cancel, so an override of OnCancel sees both.
    case WM_CLOSE: OnCancel(); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The command handlers of the derived class come first: one that handles IDOK itself keeps OnOK
  // from being called here.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------- exchange

std::string quilex::framework::DdxPromptText(DdxPrompt p) {
  switch (p) {
    case DdxPrompt::Int: return "Please enter an integer.";
    case DdxPrompt::UInt: return "Please enter a positive integer.";
    case DdxPrompt::Real: return "Please enter a number.";
    case DdxPrompt::IntRange: return "Please enter an integer between %1 and %2.";
    case DdxPrompt::UIntRange: return "Please enter a positive integer between %1 and %2.";
    case DdxPrompt::RealRange: return "Please enter a number between %1 and %2.";
    case DdxPrompt::MaxChars: return "Please enter no more than %1 characters.";
    case DdxPrompt::Radio: return "Please select a button.";
  }
  return {};
}

namespace {
using quilex::framework::DdxPrompt;
// Puts the arguments into the text and shows it. A range of 1 to 10 gives "Please enter an integer
// between 1 and 10."; a placeholder the text lacks is passed over.
void Prompt(DdxPrompt p, const std::string& a1 = {}, const std::string& a2 = {}) {
  std::string text = quilex::framework::DdxPromptText(p);
  auto put = [&](const char* key, const std::string& v) {
    size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, 2, v);
  };
  put("%1", a1);
  put("%2", a2);
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

CString TextOf(HWND h) {
  int n = ::GetWindowTextLength(h);
  std::string s((size_t)n + 1, '\0');
  ::GetWindowText(h, s.data(), n + 1);
  // The text can be shorter than the length asked for, so the string is cut at the first zero
  // byte.
  s.resize(strlen(s.c_str()));
  return CString(s.c_str());
}

std::string Trimmed(HWND h) {
  std::string s = (LPCTSTR)TextOf(h);
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Takes the text only as a whole: "12x" stops before its end and fails, and a number too large for
// long long sets errno. The empty text is refused first, as it would read as 0.
bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = strtoll(s.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}
bool ParseULong(const std::string& s, unsigned long long& out) {
  // strtoull accepts a minus sign and wraps the value round, so "-1" would become the largest
  // number; it is refused here.
  if (s.empty() || s[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  out = strtoull(s.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = quilex::CStrtod(s.c_str(), &end);
  // a value below the normal range (as "%.15g" writes 1e-310) is read as
  // it is; one that underflows to zero or overflows is no number here
  const bool range = errno == 0 || (errno == ERANGE && out != 0 && std::isfinite(out));
  return range && *end == '\0' && std::isfinite(out);
}

template <class T>
void SignedText(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v;
    // The limits are those of the target type, so the cast below loses nothing: 3000000000 fits
    // long long but fails for an int.
    if (!ParseLong(Trimmed(h), v) || v < lo || v > hi) {
      Prompt(DdxPrompt::Int);
      // Fail throws, so after bad input value keeps what it had and no later field is read.
      pDX->Fail();
    }
    value = (T)v;
  } else {
    ::SetWindowText(h, std::to_string((long long)value).c_str());
  }
}
template <class T>
void UnsignedText(CDataExchange* pDX, int nIDC, T& value, unsigned long long hi) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    unsigned long long v;
    if (!ParseULong(Trimmed(h), v) || v > hi) {
      Prompt(DdxPrompt::UInt);
      pDX->Fail();
    }
    value = (T)v;
  } else {
    ::SetWindowText(h, std::to_string((unsigned long long)value).c_str());
  }
}
// A number field shows its value with 15 significant digits (a float's 6),
// which may not read back as the value (0.30000000000000004 shows "0.3").
// The field keeps the value it was loaded with (its bits, as a property of
// the field's window, gone with it), and while its text is still the one
// shown for that value it gives the value back whole: OK without an edit
// changes nothing.
constexpr char kShownValue[] = "#ddx-shown-value";
std::string ShownText(double v, int digits) {
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}
void KeepShown(HWND h, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  ::SetProp(h, kShownValue, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(bits)));
}
// The value the field was loaded with, while its text is still the one
// shown for it (a field never loaded, or loaded with 0, reads its text).
bool ShownValue(HWND h, int digits, double& v) {
  const uint64_t bits = reinterpret_cast<uintptr_t>(::GetProp(h, kShownValue));
  if (!bits) return false;
  std::memcpy(&v, &bits, sizeof v);
  return std::string((LPCTSTR)TextOf(h)) == ShownText(v, digits);
}

template <class T>
void RealText(CDataExchange* pDX, int nIDC, T& value, int digits) {
  static_assert(sizeof(uintptr_t) >= sizeof(double), "a window property holds a double's bits");
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v;
    // An untouched field gives back the loaded number. 0.30000000000000004 shows as "0.3" and is
    // returned with all its digits; once the text differs, it is parsed.
    if (ShownValue(h, digits, v)) {
      value = (T)v;
      return;
    }
    // A float field refuses values beyond 3.4e38, which would otherwise overflow in the cast.
    if (!ParseDouble(Trimmed(h), v) || (sizeof(T) == sizeof(float) && std::fabs(v) > 3.4e38)) {
      Prompt(DdxPrompt::Real);
      pDX->Fail();
    }
    value = (T)v;
  } else {
    ::SetWindowText(h, ShownText((double)value, digits).c_str());
    // The property is written after the text at each load, so it belongs to what the field shows
    // now.
    KeepShown(h, (double)value);
  }
}
std::string Num(double v) {
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.*g", 15, v);
  return buf;
}
}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(nullptr), m_bEditLastControl(FALSE) {}

// Finds the control and remembers it as the one Fail will focus, so it must be called before the
// value is checked. A missing control throws and does not return null.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  if (!h) {
    TRACE("DDX: no control %d in the dialog\n", nIDC);
    AfxThrowNotSupportedException();
  }
  m_idLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}
HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it. The mark lets Fail select the text and DDV_MaxChars
  // set a limit.
  m_bEditLastControl = TRUE;
  return h;
}
// Takes the user to the control prepared last and throws, so it does not return. A DDV call must
// therefore directly follow the DDX call of its own field, or the wrong field gets the focus.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl) {
    HWND dlg = m_pDlgWnd->GetSafeHwnd();
    ::SetFocus(m_idLastControl);
    if (m_bEditLastControl) ::SendMessage(m_idLastControl, EM_SETSEL, 0, -1);
    UpdateDefaultLook(dlg, m_idLastControl);
  }
  AfxThrowUserException();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = TextOf(h);
  else ::SetWindowText(h, value);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { SignedText(pDX, nIDC, value, INT32_MIN, INT32_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) { SignedText(pDX, nIDC, value, LONG_MIN, LONG_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { UnsignedText(pDX, nIDC, value, UINT32_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { RealText(pDX, nIDC, value, 15); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { RealText(pDX, nIDC, value, 6); }

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
  else ::SendMessage(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

// value is the position among the group's radio buttons, starting at 0, with -1 for none checked.
// nIDC names the first button; the group ends before the next control with WS_GROUP.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND c = first; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (StyleOf(c) & WS_GROUP)) break;
    // Other controls inside the group are passed over without counting, so a label between two
    // buttons does not shift the numbers.
    if (!(CodeOf(c) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The exchange runs at each load and save, but a control may be subclassed only once; an object
  // that already has a window is left alone.
  if (rControl.GetSafeHwnd()) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    // With nothing selected the variable becomes empty and does not keep its old text.
    if (i < 0) {
      value.Empty();
      return;
    }
    int n = (int)::SendMessage(h, LB_GETTEXTLEN, i, 0);
    std::string s((size_t)(n < 0 ? 0 : n) + 1, '\0');
    ::SendMessage(h, LB_GETTEXT, i, (LPARAM)s.data());
    value = s.c_str();
  } else {
    ::SendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  }
}
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
  else ::SendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

// The check runs only on saving, so a value out of range can still be loaded and shown. Both
// limits are allowed: with 1 to 10, the values 1 and 10 pass.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    Prompt(DdxPrompt::IntRange, std::to_string(minVal), std::to_string(maxVal));
    pDX->Fail();
  }
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    Prompt(DdxPrompt::IntRange, std::to_string(minVal), std::to_string(maxVal));
    pDX->Fail();
  }
}
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    Prompt(DdxPrompt::UIntRange, std::to_string(minVal), std::to_string(maxVal));
    pDX->Fail();
  }
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  DDV_MinMaxUInt(pDX, (UINT)value, (UINT)minVal, (UINT)maxVal);
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    Prompt(DdxPrompt::RealRange, Num(minVal), Num(maxVal));
    pDX->Fail();
  }
}
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  double v = value;
  DDV_MinMaxDouble(pDX, v, minVal, maxVal);
}
// On saving it refuses a text that is too long; on loading it limits what can be typed. The limit
// goes to the control prepared last, and only if that was an edit field, so the call must follow
// that field's DDX_Text.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) {
      Prompt(DdxPrompt::MaxChars, std::to_string(nChars));
      pDX->Fail();
    }
  } else if (pDX->m_idLastControl && pDX->m_bEditLastControl) {
    ::SendMessage(pDX->m_idLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
  }
}
