// The "ComboBox" window class: simple, drop-down and drop-down-list combo
// boxes made of a selection field (an "Edit" child, id 1001, or a field the
// combo draws itself), a button and a list window of class "ComboLBox" (a
// list box the combo owns: a child of a simple combo, otherwise a pop-up
// shown while the list is dropped).  See platform/controls/RULES.md.
#include <platform/combobox.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace quilex::controls {
// The plain list box's procedure; ComboLBoxProc passes on to it whatever it doesn't handle itself.
WNDPROC ListBoxWindowProc();  // listbox.cpp
}  // namespace quilex::controls

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::HwndParam;
using quilex::controls::NoEraseHandler;
using quilex::controls::NotifyCommand;
using quilex::controls::PaintHandler;
using quilex::controls::StyleOf;

// The window property under which a combo's ComboState is found. StateOf answers null for a window
// without it.
constexpr char kState[] = "#qx-combo";
// Set on the list window and holding the combo's handle. It is put there during WM_NCCREATE,
// before the list box code sees that message, and removed in WM_NCDESTROY.
constexpr const char* kOwnerProp = "#qx-lbowner";  // read by the list box at its creation

// The state of one combo, shared by three window procedures: the combo's own, the subclassed
// edit's and the list's. The latter two find it through the combo's handle on each message, so
// they notice when the combo is gone.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  // The edit's procedure from before it was subclassed. While it is null, EditSubProc falls back
  // to DefWindowProc.
  WNDPROC editProc = nullptr;
  HFONT font = nullptr;
  int fieldHeight = 0;    // CB_GETITEMHEIGHT(-1): the selection field's item
  int droppedHeight = 0;  // the dropped list's height (the height asked of the window)
  int droppedWidth = 0;
  // Kept apart from the list's own selection. While the list is dropped, moving the mouse changes
  // only the list's selection; accepting copies it here, and cancelling sets the list back from
  // here.
  int fieldSel = -1;  // the item the field shows
  bool dropped = false;
  bool extendedUI = false;
  bool focused = false;    // the focus is in the combo (itself or its edit)
  bool pressed = false;    // the button is drawn pressed
  bool trackOpen = false;  // the press that opened the list is still held
  bool listPress = false;  // a press inside the dropped list is held
  bool inScroll = false;   // the list's scroll bar has the capture
  // Set while the combo writes the edit's text itself, so that OnCommand doesn't report the change
  // to the parent as typing.
  bool settingText = false;
  // Set while FitHeight resizes the window, so that OnWindowPosChanging doesn't take the field's
  // height for a newly requested list height.
  bool sizing = false;
  DWORD listScroll = 0;      // WS_VSCROLL / WS_HSCROLL given to the combo: the list's
  std::string typed;         // a drop-down list's type-ahead prefix
  std::string typedPending;  // the first bytes of a character typed byte by byte
  DWORD typedAt = 0;
};

constexpr DWORD kTypeAheadMs = 1000;

ComboState* StateOf(HWND h) { return static_cast<ComboState*>(GetProp(h, kState)); }
// The low two bits of the style are a number and not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. Testing a kind with & would take a drop-down list for both others.
int Kind(HWND h) { return (int)(StyleOf(h) & 3); }
bool HasEdit(HWND h) { return Kind(h) == CBS_SIMPLE || Kind(h) == CBS_DROPDOWN; }
bool IsOwnerDraw(HWND h) { return (StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Owner-drawn items without CBS_HASSTRINGS are values of the program and not text, so callers
// check this before they read or search item texts.
bool HasStrings(HWND h) { return !IsOwnerDraw(h) || (StyleOf(h) & CBS_HASSTRINGS); }
HFONT FontOf(const ComboState* st) { return st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

void Notify(HWND h, UINT code) { NotifyCommand(h, code); }

// Without a list the answer is CB_ERR, which is -1 like LB_ERR, so one test for a negative result
// covers both cases.
LRESULT ToList(const ComboState* st, UINT msg, WPARAM w, LPARAM l) {
  return st->list ? SendMessage(st->list, msg, w, l) : CB_ERR;
}

int FontHeight(HWND h, HFONT font) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Never 0, so a font whose metrics can't be read still leaves a field with some height.
  return std::max<int>(1, tm.tmHeight);
}

// The field: a 2-pixel sunken edge, then 1 pixel round the item.
int FieldTotal(const ComboState* st) { return st->fieldHeight + 6; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// A simple combo has no button and gets an empty rectangle at its right edge. Otherwise, for a
// client area of 100 by 22, a field height of 16 and scroll bars 17 wide, the button covers 81 to
// 98 across and 2 to 20 down.
RECT ButtonRect(HWND h, const ComboState* st) {
  RECT cr;
  GetClientRect(h, &cr);
  if (Kind(h) == CBS_SIMPLE) return RECT{cr.right, 0, cr.right, 0};
  const int bottom = std::min<int>(cr.bottom, FieldTotal(st)) - 2;
  return RECT{std::max<LONG>(2, cr.right - 2 - ButtonWidth()), 2, cr.right - 2, std::max(2, bottom)};
}

// The item rectangle of the field (inside the edge, left of the button).
RECT ItemRect(HWND h, const ComboState* st) {
  RECT cr;
  GetClientRect(h, &cr);
  const RECT b = ButtonRect(h, st);
  // One pixel is left between the item and the button; without a button the item ends 3 pixels
  // from the edge, as it begins on the left.
  const int right = Kind(h) == CBS_SIMPLE ? cr.right - 3 : b.left - 1;
  return RECT{3, 3, std::max(3, right), 3 + st->fieldHeight};
}

// Places the children inside the combo. Only a simple combo's list is laid out here, in the room
// under the field; a pop-up list gets its place in DropDown.
void Layout(HWND h, ComboState* st) {
  if (st->edit) {
    const RECT r = ItemRect(h, st);
    SetWindowPos(st->edit, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (Kind(h) == CBS_SIMPLE && st->list) {
    RECT cr;
    GetClientRect(h, &cr);
    const int top = FieldTotal(st);
    SetWindowPos(st->list, nullptr, 0, top, cr.right, std::max<LONG>(0, cr.bottom - top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Keeps a drop-down combo as high as its field; the height asked for is the
// dropped list's.
void FitHeight(HWND h, ComboState* st) {
  // The list of a simple combo lies inside the window, so the window keeps the height it was
  // given.
  if (Kind(h) == CBS_SIMPLE) {
    Layout(h, st);
    return;
  }
  RECT wr;
  GetWindowRect(h, &wr);
  RECT cr;
  GetClientRect(h, &cr);
  // The height of the window's borders, if it has some, since SetWindowPos takes the outer size.
  const int frame = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  // The flag has to cover the SetWindowPos call, which sends WM_WINDOWPOSCHANGING before it
  // returns.
  st->sizing = true;
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldTotal(st) + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  st->sizing = false;
  Layout(h, st);
}

std::string ItemText(const ComboState* st, int i) {
  const LRESULT n = ToList(st, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n < 0) return {};
  // Besides the terminating zero there is room for a pointer-sized value, which is what LB_GETTEXT
  // stores for an item without a string. The text is then cut at its first zero byte.
  std::string s((size_t)n + sizeof(ULONG_PTR) + 1, '\0');
  ToList(st, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
  s.resize(std::strlen(s.c_str()));
  return s;
}

// The flag is raised round SetWindowText because the edit sends EN_UPDATE and EN_CHANGE from
// inside that call.
void SetEditText(ComboState* st, const std::string& text) {
  if (!st->edit) return;
  st->settingText = true;
  SetWindowText(st->edit, text.c_str());
  st->settingText = false;
}

void InvalidateField(HWND h, const ComboState* st) {
  RECT cr;
  GetClientRect(h, &cr);
  // Only the field's strip is repainted, so the list of a simple combo is not touched. Nothing is
  // erased first, as Paint fills the whole strip.
  cr.bottom = std::min<LONG>(cr.bottom, FieldTotal(st));
  InvalidateRect(h, &cr, FALSE);
}

// The field shows item i (-1: nothing); an edit takes its text, selected
// while the focus is there.
void ShowInField(HWND h, ComboState* st, int i) {
  st->fieldSel = i;
  // For items without strings the edit's text is left as it is, since there is nothing to show in
  // it.
  if (st->edit && HasStrings(h)) {
    SetEditText(st, i >= 0 ? ItemText(st, i) : std::string());
    if (GetFocus() == st->edit) SendMessage(st->edit, EM_SETSEL, 0, -1);
  }
  InvalidateField(h, st);
}

// Selects item i (-1: none) in the list and the field.
void SelectItem(HWND h, ComboState* st, int i, bool notify) {
  ToList(st, LB_SETCURSEL, (WPARAM)i, 0);
  // The comparison has to come before ShowInField, which overwrites fieldSel. Program calls pass
  // notify as false and so never cause CBN_SELCHANGE.
  const bool changed = i != st->fieldSel;
  ShowInField(h, st, i);
  if (notify && changed) Notify(h, CBN_SELCHANGE);
}

// At least 1, because callers divide by it and ToList answers -1 on failure.
int ListItemHeight(const ComboState* st) { return std::max(1, (int)ToList(st, LB_GETITEMHEIGHT, 0, 0)); }

// Opens the list: the parent is told first, then the list is sized, placed and given its selection
// while hidden, and last it is shown and takes the mouse capture. The order matters, since the
// parent may fill the list in CBN_DROPDOWN and thereby change the row height or the selection.
void DropDown(HWND h, ComboState* st) {
  if (st->dropped || Kind(h) == CBS_SIMPLE || !st->list || !IsWindowEnabled(h)) return;
  Notify(h, CBN_DROPDOWN);  // the parent may still fill the list
  // The parent's handler may have destroyed the combo or opened the list itself, so both are
  // checked before st is used further.
  if (!IsWindow(h) || st->dropped) return;
  RECT wr;
  GetWindowRect(h, &wr);
  const int width = std::max<int>(wr.right - wr.left, st->droppedWidth);
  const int rowH = ListItemHeight(st);
  int inner = std::max(rowH, st->droppedHeight - 2);
  // The height is cut to whole rows. With rows of 16 and a dropped height of 102, the inner height
  // 100 becomes 100 / 16 * 16 = 96, and the two border pixels make it 98. Rows of varying height
  // can't be counted this way and are left alone.
  if (!(StyleOf(h) & (CBS_NOINTEGRALHEIGHT | CBS_OWNERDRAWVARIABLE))) inner = std::max(rowH, inner / rowH * rowH);
  RECT to = quilex::user::DropDownFrom(wr, SIZE{width, inner + 2});
  if (to.bottom - to.top < inner + 2 && !(StyleOf(h) & (CBS_NOINTEGRALHEIGHT | CBS_OWNERDRAWVARIABLE))) {
    // cut to the room there is, in whole rows, still beside the combo box
    const int cut = std::max(rowH, (int)(to.bottom - to.top - 2) / rowH * rowH) + 2;
    // A list placed above the combo keeps its bottom edge and one below keeps its top, so it still
    // touches the field after the cut. With 70 pixels of room and rows of 16, the cut is 68 / 16 *
    // 16 + 2 = 66.
    if (to.bottom <= wr.top) to.top = to.bottom - cut;
    to.bottom = to.top + cut;
  }
  // Placed first, so the selection is brought into view in the list's real size.
  SetWindowPos(st->list, HWND_TOPMOST, to.left, to.top, to.right - to.left, to.bottom - to.top, SWP_NOACTIVATE);
  // Scrolling to the top first makes the position depend only on the selection, which the next
  // call brings into view, and not on where the list was left last time.
  ToList(st, LB_SETTOPINDEX, 0, 0);
  ToList(st, LB_SETCURSEL, (WPARAM)st->fieldSel, 0);
  if (st->fieldSel < 0 && st->edit) {
    // An edit's text that starts an item shows that item.
    const int len = GetWindowTextLength(st->edit);
    std::string t((size_t)len + 1, '\0');
    GetWindowText(st->edit, t.data(), len + 1);
    t.resize((size_t)len);
    if (!t.empty() && HasStrings(h)) {
      // Starting at -1 searches from the first item. Only the list's selection moves; fieldSel
      // stays -1 until the user accepts the item.
      const LRESULT i = ToList(st, LB_FINDSTRING, (WPARAM)-1, (LPARAM)t.c_str());
      if (i >= 0) ToList(st, LB_SETCURSEL, (WPARAM)i, 0);
    }
  }
  // Set before the list is shown and captures the mouse, because the list's mouse handlers ignore
  // input while this is false.
  st->dropped = true;
  SetWindowPos(st->list, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // With the capture the list also receives presses outside itself, and that is how a click
  // elsewhere closes it.
  SetCapture(st->list);
  InvalidateField(h, st);
}

// Accept moves the list's selection into the field and sends CBN_SELENDOK. Cancel restores the
// list's selection from the field and sends CBN_SELENDCANCEL. Quiet does neither. After each of
// them CBN_CLOSEUP follows.
enum class Close { Quiet, Accept, Cancel };

void CloseUp(HWND h, ComboState* st, Close how) {
  if (!st->dropped) return;
  if (how == Close::Accept) {
    const int i = (int)ToList(st, LB_GETCURSEL, 0, 0);
    const bool changed = i != st->fieldSel;
    // With an edit the item is shown even when the index is the same, because the user may have
    // typed over the text since it was last set.
    if (changed || (i >= 0 && st->edit)) ShowInField(h, st, i);
    if (changed) Notify(h, CBN_SELCHANGE);
    Notify(h, CBN_SELENDOK);
  } else if (how == Close::Cancel) {
    ToList(st, LB_SETCURSEL, (WPARAM)st->fieldSel, 0);
    Notify(h, CBN_SELENDCANCEL);
  }
  // The notifications above run the parent's code, which may have destroyed the combo or closed
  // the list already; a second CBN_CLOSEUP would then be wrong.
  if (!IsWindow(h) || !st->dropped) return;
  // The flags are cleared before ReleaseCapture. That call sends WM_CAPTURECHANGED to the list,
  // whose handler would otherwise call CloseUp again with Cancel.
  st->dropped = st->trackOpen = st->listPress = st->pressed = false;
  if (st->list && GetCapture() == st->list) ReleaseCapture();
  if (st->list) ShowWindow(st->list, SW_HIDE);
  InvalidateField(h, st);
  Notify(h, CBN_CLOSEUP);
  if (IsWindow(h) && st->edit && GetFocus() == st->edit) SendMessage(st->edit, EM_SETSEL, 0, -1);
}

void EnterFocus(HWND h, ComboState* st) {
  // Both the combo and its edit lead here, and the flag makes the parent hear CBN_SETFOCUS once
  // until the focus has really left.
  if (st->focused) return;
  st->focused = true;
  InvalidateField(h, st);
  Notify(h, CBN_SETFOCUS);
}

// The focus went to `to`: when that is outside the combo, the list closes and
// the parent hears CBN_KILLFOCUS once.
void LeaveFocus(HWND h, ComboState* st, HWND to) {
  // Moves between the combo, its edit and its list don't count as leaving. A null window, as when
  // the focus goes to another program, does.
  if (to && (to == h || IsChild(h, to) || to == st->list)) return;
  if (!st->focused) return;
  // The list closes first, so the parent gets CBN_SELENDCANCEL and CBN_CLOSEUP before
  // CBN_KILLFOCUS. The check that follows is needed because a handler of those may destroy the
  // combo.
  CloseUp(h, st, Close::Cancel);
  if (!IsWindow(h)) return;
  st->focused = false;
  InvalidateField(h, st);
  Notify(h, CBN_KILLFOCUS);
}

int PageRows(HWND h, const ComboState* st) {
  const int rowH = ListItemHeight(st);
  RECT r{};
  if (Kind(h) == CBS_SIMPLE || st->dropped) GetClientRect(st->list, &r);
  else r.bottom = st->droppedHeight - 2;
  return std::max(1, (int)(r.bottom - r.top) / rowH);
}

// Keys of the combo (also from its edit).  True when the key was taken.
bool KeyDown(HWND h, ComboState* st, WPARAM vk, bool alt) {
  const bool dropDown = Kind(h) != CBS_SIMPLE;
  if (alt) {
    // With Alt only Up and Down are taken, and they open or close the list. All other keys go on
    // to the default handling, which Alt+F4 relies on.
    if (!dropDown || (vk != VK_UP && vk != VK_DOWN)) return false;
    if (st->dropped) CloseUp(h, st, Close::Accept);
    else DropDown(h, st);
    return true;
  }
  switch (vk) {
    case VK_F4:
      // In the extended interface F4 does nothing here; there a plain Down opens the list, as
      // handled further on.
      if (!dropDown || st->extendedUI) return false;
      if (st->dropped) CloseUp(h, st, Close::Accept);
      else DropDown(h, st);
      return true;
    case VK_RETURN:
      // While the list is closed, Enter and Escape are not taken, so a dialog can still use them.
      if (!st->dropped) return false;
      CloseUp(h, st, Close::Accept);
      return true;
    case VK_ESCAPE:
      if (!st->dropped) return false;
      CloseUp(h, st, Close::Cancel);
      return true;
    case VK_HOME:
    case VK_END:
      if (st->edit && !st->dropped) return false;  // the edit's caret keys
      [[fallthrough]];
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (dropDown && !st->dropped && st->extendedUI && vk == VK_DOWN) {
        DropDown(h, st);
        return true;
      }
      const int n = (int)ToList(st, LB_GETCOUNT, 0, 0);
      // The key counts as taken even in an empty list, so it doesn't move the caret in the edit.
      if (n <= 0) return true;
      const int from = (int)ToList(st, LB_GETCURSEL, 0, 0);
      // One row less than a page, so that a row of the former page stays in view.
      const int page = std::max(1, PageRows(h, st) - 1);
      int to;
      switch (vk) {
        case VK_UP: to = from - 1; break;
        case VK_DOWN: to = from + 1; break;
        case VK_PRIOR: to = from - page; break;
        case VK_NEXT: to = from + page; break;
        case VK_HOME: to = 0; break;
        default: to = n - 1; break;
      }
      // Without a selection every key but End starts at the first item, whichever way it would
      // have moved.
      if (from < 0) to = vk == VK_END ? n - 1 : 0;
      // Moves stop at the ends and don't wrap: from item 2 of 6 with a page of 5, Page Down aims
      // at 7 and lands on 5.
      to = std::clamp(to, 0, n - 1);
      // At the end of the list nothing happens unless there is an edit; its text is then written
      // again, since it may differ from the item after typing.
      if (to != st->fieldSel || to != from || st->edit) SelectItem(h, st, to, true);
      return true;
    }
    default: return false;
  }
}

// For WM_GETDLGCODE, lParam is the message the dialog is asking about, or null. While the list is
// dropped, claiming Enter and Escape keeps them from pressing the dialog's default or cancel
// button.
bool IsDialogKey(LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  return m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
         (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE || m->wParam == '\r' || m->wParam == 27);
}

// ---- the edit child ------------------------------------------------------------------------

LRESULT CALLBACK EditSubProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetParent(e);
  ComboState* st = h ? StateOf(h) : nullptr;
  // There may be no combo state any more while the windows are being destroyed; the edit then gets
  // plain default handling.
  if (!st || !st->editProc) return DefWindowProc(e, msg, wParam, lParam);
  const WNDPROC orig = st->editProc;
  switch (msg) {
    case WM_GETDLGCODE: {
      // The arrow keys are always asked for, since they move through the list, and a dialog would
      // otherwise use them to change the focus.
      LRESULT code = CallWindowProc(orig, e, msg, wParam, lParam) | DLGC_WANTARROWS;
      if (st->dropped && IsDialogKey(lParam)) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      if (KeyDown(h, st, wParam, false)) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (KeyDown(h, st, wParam, true)) return 0;
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;  // the keys closed the list, or belong to the dialog
      break;
    case WM_SETFOCUS: {
      const LRESULT r = CallWindowProc(orig, e, msg, wParam, lParam);
      // The edit's own handling sends notifications, after which the combo may be gone, so its
      // state is looked up again before st is used.
      if (StateOf(h)) {
        // The edit's original procedure is called directly to select the whole text when the focus
        // arrives.
        CallWindowProc(orig, e, EM_SETSEL, 0, -1);
        EnterFocus(h, st);
      }
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = CallWindowProc(orig, e, msg, wParam, lParam);
      // wParam is the window that gets the focus. LeaveFocus decides whether it still belongs to
      // the combo.
      if (StateOf(h)) LeaveFocus(h, st, (HWND)wParam);
      return r;
    }
    case WM_MOUSEWHEEL: return SendMessage(h, msg, wParam, lParam);
    default: break;
  }
  return CallWindowProc(orig, e, msg, wParam, lParam);
}

// ---- the list window ("ComboLBox") ------------------------------------------------------------

// The combo whose list is being created on this thread.
thread_local HWND t_listFor = nullptr;

bool InClient(HWND w, POINT p) {
  RECT r;
  GetClientRect(w, &r);
  return PtInRect(&r, p);
}

int ItemAtPoint(HWND list, POINT p) {
  const DWORD r = (DWORD)SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  // A non-zero high word means the point is not on an item, which is turned into -1.
  return HIWORD(r) ? -1 : (int)LOWORD(r);
}

LRESULT CALLBACK ComboLBoxProc(HWND l, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const WNDPROC base = quilex::controls::ListBoxWindowProc();
  if (msg == WM_NCCREATE) {
    // Only the list a combo makes for itself belongs to it; a "ComboLBox"
    // that someone else creates is a plain list box.
    if (t_listFor) SetProp(l, kOwnerProp, (HANDLE)t_listFor);
    // Cleared as soon as it is used, so that no other "ComboLBox" created later can be taken for
    // this combo's list.
    t_listFor = nullptr;
    return base(l, msg, wParam, lParam);
  }
  HWND h = (HWND)GetProp(l, kOwnerProp);
  ComboState* st = h ? StateOf(h) : nullptr;
  if (msg == WM_NCDESTROY) {
    RemoveProp(l, kOwnerProp);
    // From here on ToList answers CB_ERR instead of sending to a destroyed window.
    if (st && st->list == l) st->list = nullptr;
    return base(l, msg, wParam, lParam);
  }
  if (!st) return base(l, msg, wParam, lParam);
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (Kind(h) == CBS_SIMPLE) {
    // The list of a simple combo never takes the focus: clicks select.
    switch (msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        // The click gives the focus to the edit, so the keyboard keeps working on the combo as a
        // whole.
        if (st->edit && GetFocus() != st->edit) SetFocus(st->edit);
        const int i = ItemAtPoint(l, pt);
        if (i >= 0) {
          const bool changed = i != st->fieldSel;
          SelectItem(h, st, i, false);
          if (changed) Notify(h, CBN_SELCHANGE);
          if (msg == WM_LBUTTONDBLCLK) Notify(h, CBN_DBLCLK);
        }
        return 0;
      }
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      default: return base(l, msg, wParam, lParam);
    }
  }
  switch (msg) {
    // The pop-up must not become active on a click. The focus stays in the combo, and the window
    // that contains it keeps its active look.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      if (!st->dropped) return 0;
      if (InClient(l, pt)) {
        const int i = ItemAtPoint(l, pt);
        // The selection follows the mouse without a button held, and is set only when the row
        // changes. fieldSel is left alone, so Cancel can still go back.
        if (i >= 0 && i != (int)SendMessage(l, LB_GETCURSEL, 0, 0)) SendMessage(l, LB_SETCURSEL, (WPARAM)i, 0);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!st->dropped) return 0;
      if (InClient(l, pt)) {
        // Remembers that this press began inside the list; the item is accepted only when the
        // button is released.
        st->listPress = true;
        const int i = ItemAtPoint(l, pt);
        if (i >= 0) SendMessage(l, LB_SETCURSEL, (WPARAM)i, 0);
        return 0;
      }
      // The capture delivers presses on the list's border and scroll bar as client messages with
      // points outside the client area, so the point is compared with the whole window in screen
      // coordinates.
      POINT sp = pt;
      ClientToScreen(l, &sp);
      RECT wr;
      GetWindowRect(l, &wr);
      if (PtInRect(&wr, sp)) {
        // The list's own scroll bar.
        const LRESULT hit = SendMessage(l, WM_NCHITTEST, 0, MAKELPARAM(sp.x, sp.y));
        // The scroll bar takes the capture for itself while it is held. The flag stops
        // WM_CAPTURECHANGED from closing the list during that time.
        st->inScroll = true;
        SendMessage(l, WM_NCLBUTTONDOWN, (WPARAM)hit, MAKELPARAM(sp.x, sp.y));
        if (!StateOf(h)) return 0;  // the combo went while the bar was held
        st->inScroll = false;
        // The scroll bar has given the capture up, and the list needs it back to notice clicks
        // outside.
        if (st->dropped && IsWindow(l)) SetCapture(l);
        return 0;
      }
      // Anywhere else closes the list; the press is spent.
      CloseUp(h, st, Close::Cancel);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!st->dropped) return 0;
      // A release accepts only after a press in the list or the press that opened it. The user can
      // therefore press the button, drag to an item and let go, while a plain click on the button
      // leaves the list open.
      const bool held = st->listPress || st->trackOpen;
      st->listPress = st->trackOpen = false;
      if (st->pressed) {
        st->pressed = false;
        InvalidateField(h, st);
      }
      if (held && InClient(l, pt) && ItemAtPoint(l, pt) >= 0) {
        SendMessage(l, LB_SETCURSEL, (WPARAM)ItemAtPoint(l, pt), 0);
        CloseUp(h, st, Close::Accept);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so clicks outside would no longer arrive here; the list
      // closes as if cancelled. When CloseUp itself releases the capture, dropped is already
      // false.
      if (st->dropped && !st->inScroll && (HWND)lParam != l) CloseUp(h, st, Close::Cancel);
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(h, st, wParam, false)) return 0;
      return base(l, msg, wParam, lParam);
    default: return base(l, msg, wParam, lParam);
  }
}

// ---- painting ------------------------------------------------------------------------------

void Paint(HWND h, ComboState* st, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  RECT f{0, 0, cr.right, std::min<LONG>(cr.bottom, FieldTotal(st))};
  const bool enabled = IsWindowEnabled(h);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(st));
  HWND parent = GetParent(h);
  // A default text colour is set before the parent is asked for its brush. The parent may change
  // the colour in the same device context, which is why the colour is read back below.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH bg = nullptr;
  if (enabled && parent)
    bg = (HBRUSH)SendMessage(parent, st->edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX, (WPARAM)dc, HwndParam(h));
  if (!enabled) bg = GetSysColorBrush(COLOR_3DFACE);
  if (!bg) bg = GetSysColorBrush(COLOR_WINDOW);
  const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  RECT inner = f;
  // BF_ADJUST shrinks inner by the width of the edge, so the fill that follows stays inside it.
  DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &inner, bg);
  if (Kind(h) != CBS_SIMPLE) {
    RECT b = ButtonRect(h, st);
    DrawFrameControl(dc, &b, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (st->pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  }
  // With an edit child the text is the child's to draw. What follows is for drop-down lists, where
  // the combo paints the item itself.
  if (!st->edit) {
    RECT ir = ItemRect(h, st);
    const bool hot = st->focused && enabled;
    if (IsOwnerDraw(h)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = (UINT)GetDlgCtrlID(h);
      // With nothing selected this is -1 as a UINT, and itemData is then 0. The parent's drawing
      // code has to expect that value.
      dis.itemID = (UINT)st->fieldSel;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = ir;
      dis.itemData = st->fieldSel >= 0 ? (ULONG_PTR)ToList(st, LB_GETITEMDATA, (WPARAM)st->fieldSel, 0) : 0;
      SetTextColor(dc, text);
      if (parent) SendMessage(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    } else {
      SetBkMode(dc, TRANSPARENT);
      if (hot) {
        FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, text);
      }
      if (st->fieldSel >= 0) {
        const std::string t = ItemText(st, st->fieldSel);
        RECT tr = ir;
        tr.left += 2;
        DrawText(dc, t.c_str(), (int)t.size(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      if (hot) DrawFocusRect(dc, &ir);
    }
  }
  SelectObject(dc, oldFont);
}

// Owner-draw messages of the list reach the combo's parent as the combo's.
LRESULT ForwardItemMessage(HWND h, UINT msg, WPARAM, LPARAM lParam) {
  HWND parent = GetParent(h);
  if (!parent || !lParam) return 0;
  const UINT id = (UINT)GetDlgCtrlID(h);
  switch (msg) {
    case WM_DRAWITEM: {
      // The structure is changed in place, and the parent gets the same pointer. For
      // WM_MEASUREITEM this is how the height the parent fills in comes back to the list.
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      d->CtlType = ODT_COMBOBOX;
      d->CtlID = id;
      d->hwndItem = h;
      break;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      m->CtlType = ODT_COMBOBOX;
      m->CtlID = id;
      break;
    }
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      c->CtlType = ODT_COMBOBOX;
      c->CtlID = id;
      c->hwndItem = h;
      break;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      d->CtlType = ODT_COMBOBOX;
      d->CtlID = id;
      d->hwndItem = h;
      break;
    }
    default: break;
  }
  // wParam carries the combo's id in place of the list's, in agreement with CtlID in the
  // structure.
  return SendMessage(parent, msg, id, lParam);
}

// The user's language maps the case (every alphabet, the Turkish i).
std::string CaseFolded(HWND h, const char* s) {
  std::string t = s ? s : "";
  const DWORD style = StyleOf(h);
  // Uppercase wins when both styles are set.
  if (style & CBS_UPPERCASE) return quilex::UpperText(t);
  if (style & CBS_LOWERCASE) return quilex::LowerText(t);
  return t;
}

// After the list changed under it, the field follows the list's selection.
void Resync(HWND h, ComboState* st) {
  // While the list is dropped its selection may only be the row under the mouse, so the field must
  // not follow it.
  if (st->dropped) return;
  const int i = (int)ToList(st, LB_GETCURSEL, 0, 0);
  if (i != st->fieldSel) {
    // Only the index is taken over; an edit's text is not rewritten. When a sorted insertion moves
    // the selected item from 2 to 3, for example, the field still shows the same item under its
    // new index.
    st->fieldSel = i;
    InvalidateField(h, st);
  }
}

// Builds the combo: the height of the field, then the edit, then the list, and last FitHeight,
// which needs all three and sets the sizes. Returning -1 makes the creation of the window fail.
LRESULT Create(HWND h, ComboState* st, const CREATESTRUCT* cs) {
  const DWORD style = StyleOf(h);
  const int id = GetDlgCtrlID(h);
  st->fieldHeight = FontHeight(h, FontOf(st)) + 2;
  HWND parent = GetParent(h);
  if (IsOwnerDraw(h) && parent) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = (UINT)id;
    // An item number of -1 tells the parent that the field is being measured and not a row of the
    // list.
    mis.itemID = (UINT)-1;
    mis.itemHeight = (UINT)st->fieldHeight;
    SendMessage(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    // The same limits as CB_SETITEMHEIGHT accepts, 1 to 255.
    st->fieldHeight = std::clamp<int>((int)mis.itemHeight, 1, 255);
  }
  if (HasEdit(h)) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
    if (style & WS_DISABLED) es |= WS_DISABLED;
    st->edit = CreateWindowEx(0, "Edit", cs->lpszName ? cs->lpszName : "", es, 0, 0, 0, 0, h,
                              (HMENU)(INT_PTR)QUILEX_COMBO_EDIT_ID, nullptr, nullptr);
    if (!st->edit) return -1;
    SendMessage(st->edit, WM_SETFONT, (WPARAM)st->font, FALSE);
    // Subclassed only after creation, so the edit handles its own creation messages undisturbed.
    st->editProc = (WNDPROC)SetWindowLongPtr(st->edit, GWLP_WNDPROC, (LONG_PTR)EditSubProc);
  }
  // The list must not round its own height, because DropDown has already worked out whole rows and
  // placed the list by that size.
  DWORD ls = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | st->listScroll;
  if (style & CBS_SORT) ls |= LBS_SORT;
  if (style & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
  if (style & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
  // Hands the combo's handle to the list's WM_NCCREATE, which runs inside CreateWindowEx. It is
  // reset afterwards in case the creation failed before that message.
  t_listFor = h;
  if (Kind(h) == CBS_SIMPLE) {
    st->list = CreateWindowEx(0, "ComboLBox", nullptr, ls | WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, h,
                              (HMENU)(INT_PTR)QUILEX_COMBO_LIST_ID, nullptr, nullptr);
  } else {
    st->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr, ls | WS_POPUP | WS_BORDER, 0, 0,
                              0, 0, h, nullptr, nullptr, nullptr);
    // The height asked for covers the field and the list together: with 124 asked for and a field
    // of 22, the list drops 102 high. It has to be saved before FitHeight shrinks the window.
    st->droppedHeight = std::max(0, cs->cy - FieldTotal(st));
  }
  t_listFor = nullptr;
  if (!st->list) return -1;
  SendMessage(st->list, WM_SETFONT, (WPARAM)st->font, FALSE);
  FitHeight(h, st);
  return 0;
}

// ---- the window procedure: one handler a message ----

// The scroll-bar styles belong to the list, not to the combo's own frame.
LRESULT OnNcCreate(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = StyleOf(h);
  st->listScroll = style & (WS_VSCROLL | WS_HSCROLL);
  // Removed this early, the styles never give the combo's own window scroll bars; Create passes
  // the saved bits on to the list.
  SetWindowLong(h, GWL_STYLE, (LONG)(style & ~(DWORD)(WS_VSCROLL | WS_HSCROLL)));
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnCreate(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Create(h, st, reinterpret_cast<const CREATESTRUCT*>(lParam));
}

LRESULT OnDestroy(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->list && IsWindow(st->list) && Kind(h) != CBS_SIMPLE) {
    HWND l = st->list;
    // Cleared first, so that the list losing the capture while it is destroyed doesn't run CloseUp
    // and send notifications from a dying combo. A simple combo's list is a child and is destroyed
    // by the system.
    st->dropped = false;
    DestroyWindow(l);
  }
  return 0;
}

LRESULT OnWindowPosChanging(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  // Changes of size that FitHeight makes pass unaltered, and so do those before Create has set a
  // field height.
  if (wp && !(wp->flags & SWP_NOSIZE) && !st->sizing && Kind(h) != CBS_SIMPLE && st->fieldHeight > 0) {
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    const int frame = (wr.bottom - wr.top) - (cr.bottom - cr.top);
    const int field = FieldTotal(st) + frame;
    // A taller request is read as field plus list. With a field of 22, a height of 150 makes the
    // list 128 high and the window stays at 22; a request no taller than the field keeps the
    // former list height.
    if (wp->cy > field) st->droppedHeight = wp->cy - field;
    wp->cy = field;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnSize(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Layout(h, st);
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (st->dropped && IsDialogKey(lParam)) code |= DLGC_WANTMESSAGE;
  return code;
}

LRESULT OnSetFont(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  // An owner-drawn field keeps the height the parent gave it; only a field drawn by the combo
  // follows the font.
  if (!IsOwnerDraw(h)) st->fieldHeight = FontHeight(h, FontOf(st)) + 2;
  if (st->edit) SendMessage(st->edit, WM_SETFONT, wParam, FALSE);
  if (st->list) SendMessage(st->list, WM_SETFONT, wParam, FALSE);
  FitHeight(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEnable(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The list is closed before the edit is disabled, so a disabled combo is never left open and
  // holding the mouse.
  if (!wParam) CloseUp(h, st, Close::Cancel);
  if (st->edit) EnableWindow(st->edit, (BOOL)wParam);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnSetFocus(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The edit's own WM_SETFOCUS then reports the focus through EnterFocus.
  if (st->edit) SetFocus(st->edit);
  else EnterFocus(h, st);
  return 0;
}

LRESULT OnKillFocus(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // With an edit, the combo loses the focus merely by passing it on, so only the edit's loss
  // counts.
  if (!st->edit) LeaveFocus(h, st, (HWND)wParam);
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowEnabled(h)) return 0;
  if (GetFocus() != h && GetFocus() != st->edit) SetFocus(h);
  if (st->dropped) {
    CloseUp(h, st, Close::Accept);
    return 0;
  }
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT b = ButtonRect(h, st);
  // A drop-down list opens on a press anywhere in the field. A combo with an edit opens only by
  // its button.
  if (Kind(h) == CBS_DROPDOWNLIST || (Kind(h) == CBS_DROPDOWN && PtInRect(&b, pt))) {
    st->pressed = true;
    DropDown(h, st);
    // DropDown can decline or be undone by the parent's handler, so the flag is taken from the
    // result. If the list didn't open, the button must not stay drawn as pressed.
    st->trackOpen = st->dropped;
    if (!st->dropped) st->pressed = false;
    InvalidateField(h, st);
  }
  return 0;
}

LRESULT OnLButtonUp(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->trackOpen = false;
  if (st->pressed) {
    st->pressed = false;
    InvalidateField(h, st);
  }
  return 0;
}

LRESULT OnMouseWheel(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->dropped) return SendMessage(st->list, msg, wParam, lParam);
  // A notch is WHEEL_DELTA, 120. A wParam of 240 gives two steps up, and movement smaller than a
  // notch gives none.
  const int notches = (short)HIWORD(wParam) / WHEEL_DELTA;
  for (int k = 0; k < std::abs(notches); ++k) KeyDown(h, st, notches > 0 ? VK_UP : VK_DOWN, false);
  return 0;
}

LRESULT OnKeyDown(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (KeyDown(h, st, wParam, false)) return 0;
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnSysKeyDown(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (KeyDown(h, st, wParam, true)) return 0;
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnChar(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessage(st->edit, msg, wParam, lParam);
  // A drop-down list: characters typed within a second of each other
  // make a prefix that selects the first item it starts (from the
  // selection on); one character, or the same one again, steps to the
  // next item starting with it.
  if (wParam < 0x20 || wParam > 0xFF || !HasStrings(h)) return 0;
  // a UTF-8 character arrives byte by byte: the prefix takes it whole
  std::string one;
  // Nothing happens until the bytes make up a whole character.
  if (quilex::CollectUtf8Byte(st->typedPending, (unsigned char)wParam, one) <= 0) return 0;
  const DWORD now = GetTickCount();
  if (now - st->typedAt > kTypeAheadMs) st->typed.clear();
  st->typedAt = now;
  st->typed += one;
  bool same = true;
  // Tests whether the prefix is one character repeated, in steps of that character's length in
  // bytes: "aa" is, "ab" is not.
  for (size_t k = 0; k < st->typed.size() && same; k += one.size()) same = st->typed.compare(k, one.size(), one) == 0;
  const int from = (int)ToList(st, LB_GETCURSEL, 0, 0);
  int i = -1;
  // LB_FINDSTRING begins after the index it is given, so from - 1 lets the current item match
  // again. With item 4 selected by "a", typing "b" first tries item 4 against "ab".
  if (!same) i = (int)ToList(st, LB_FINDSTRING, (WPARAM)(from > 0 ? from - 1 : -1), (LPARAM)st->typed.c_str());
  // Used for a repeated character, and also when no item has the longer prefix. This search begins
  // after the current item and wraps, so pressing the same letter walks through its items.
  if (i < 0) i = (int)ToList(st, LB_FINDSTRING, (WPARAM)from, (LPARAM)one.c_str());
  if (i >= 0 && i != from) SelectItem(h, st, i, true);
  return 0;
}

LRESULT OnCommand(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The list running out of memory is the combo's.
  if (st->list && HwndFromValue((uint32_t)lParam) == st->list && (short)HIWORD(wParam) == LBN_ERRSPACE)
    Notify(h, (UINT)CBN_ERRSPACE);
  if (st->edit && HwndFromValue((uint32_t)lParam) == st->edit) {
    const UINT code = HIWORD(wParam);
    // The text was set by the combo or the program and not typed, so the parent is not told.
    if (st->settingText) return 0;
    if (code == EN_UPDATE) Notify(h, CBN_EDITUPDATE);
    if (code == EN_CHANGE) {
      if ((st->dropped || Kind(h) == CBS_SIMPLE) && HasStrings(h)) {
        // The list shows the first item the typed text starts.
        const int len = GetWindowTextLength(st->edit);
        std::string t((size_t)len + 1, '\0');
        GetWindowText(st->edit, t.data(), len + 1);
        t.resize((size_t)len);
        const LRESULT i = t.empty() ? LB_ERR : ToList(st, LB_FINDSTRING, (WPARAM)-1, (LPARAM)t.c_str());
        // Only the list moves to the match. fieldSel and the edit keep what the user typed.
        if (i >= 0) ToList(st, LB_SETCURSEL, (WPARAM)i, 0);
      }
      Notify(h, CBN_EDITCHANGE);
    }
    if (code == EN_ERRSPACE) Notify(h, (UINT)CBN_ERRSPACE);
  }
  return 0;
}

// WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM
LRESULT OnDrawItem(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ForwardItemMessage(h, msg, wParam, lParam);
}

// WM_CTLCOLORLISTBOX, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT
LRESULT OnCtlColorListBox(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The parent colours the list and the edit (lParam stays the window that asks).
  HWND parent = GetParent(h);
  // The device context belongs to the child that is asking. A parent that returns no brush leaves
  // the choice to the default colours.
  const LRESULT r = parent ? SendMessage(parent, msg, wParam, lParam) : 0;
  return r ? r : DefWindowProc(h, msg, wParam, lParam);
}

// ---- text ----
LRESULT OnSetText(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const char* s = reinterpret_cast<const char*>(lParam);
  if (st->edit) {
    SetEditText(st, s ? s : "");
    return TRUE;
  }
  // A combo without an edit can only show one of its items. A text that doesn't equal one as a
  // whole is refused with CB_ERR, and the selection stays.
  if (!s || !HasStrings(h)) return CB_ERR;
  const int i = (int)ToList(st, LB_FINDSTRINGEXACT, (WPARAM)-1, lParam);
  if (i < 0) return CB_ERR;
  SelectItem(h, st, i, false);
  return TRUE;
}

LRESULT OnGetText(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessage(st->edit, msg, wParam, lParam);
  char* out = reinterpret_cast<char*>(lParam);
  if (!out || wParam == 0) return 0;
  std::string t = st->fieldSel >= 0 && HasStrings(h) ? ItemText(st, st->fieldSel) : std::string();
  return (LRESULT)quilex::CopyWholeChars(out, (size_t)wParam, t);
}

LRESULT OnGetTextLength(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessage(st->edit, msg, wParam, lParam);
  return st->fieldSel >= 0 && HasStrings(h) ? (LRESULT)ItemText(st, st->fieldSel).size() : 0;
}

// WM_CLEAR, WM_COPY, WM_CUT, WM_PASTE, EM_SETSEL, EM_GETSEL
LRESULT OnClear(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->edit ? SendMessage(st->edit, msg, wParam, lParam) : 0;
}

// ---- contents ----
// CB_ADDSTRING, CB_INSERTSTRING
LRESULT OnCbAddString(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Declared outside the block because item may point into it until the list has taken the string.
  std::string t;
  LPARAM item = lParam;
  if (HasStrings(h) && (StyleOf(h) & (CBS_UPPERCASE | CBS_LOWERCASE))) {
    t = CaseFolded(h, reinterpret_cast<const char*>(lParam));
    item = (LPARAM)t.c_str();
  }
  const LRESULT r = ToList(st, msg == CB_ADDSTRING ? LB_ADDSTRING : LB_INSERTSTRING, wParam, item);
  Resync(h, st);
  return r;
}

LRESULT OnCbDeleteString(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = ToList(st, LB_DELETESTRING, wParam, 0);
  // Resync does nothing while the list is dropped, so the field's index is corrected here: with
  // item 5 shown, deleting item 2 makes it 4, and deleting item 5 makes it -1.
  if (st->dropped && (int)wParam == st->fieldSel) st->fieldSel = -1;
  else if (st->dropped && (int)wParam < st->fieldSel && r >= 0) --st->fieldSel;
  Resync(h, st);
  InvalidateField(h, st);
  return r;
}

LRESULT OnCbResetContent(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  ToList(st, LB_RESETCONTENT, 0, 0);
  st->fieldSel = -1;
  // The edit is emptied under settingText, so the parent hears no CBN_EDITCHANGE.
  SetEditText(st, "");
  InvalidateField(h, st);
  return CB_OKAY;
}

LRESULT OnCbGetCount(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETCOUNT, 0, 0);
}

LRESULT OnCbGetLbText(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETTEXT, wParam, lParam);
}

LRESULT OnCbGetLbTextLen(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETTEXTLEN, wParam, 0);
}

LRESULT OnCbGetItemData(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETITEMDATA, wParam, 0);
}

LRESULT OnCbSetItemData(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = ToList(st, LB_SETITEMDATA, wParam, lParam);
  // An owner-drawn field is painted from the item's data, so it has to be drawn again when that
  // changes.
  if ((int)wParam == st->fieldSel) InvalidateField(h, st);
  return r < 0 ? CB_ERR : r;
}

LRESULT OnCbFindString(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_FINDSTRING, wParam, lParam);
}

LRESULT OnCbFindStringExact(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_FINDSTRINGEXACT, wParam, lParam);
}

LRESULT OnCbSelectString(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)ToList(st, LB_FINDSTRING, wParam, lParam);
  // Without a match the selection stays as it was and the result is negative.
  if (i >= 0) SelectItem(h, st, i, false);
  return i;
}

LRESULT OnCbSetCurSel(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  const int n = (int)ToList(st, LB_GETCOUNT, 0, 0);
  // An index of -1 is the usual way to clear the selection. It is answered with CB_ERR although
  // the clearing worked, and an index past the end clears as well.
  if (i < 0 || i >= n) {
    SelectItem(h, st, -1, false);
    return CB_ERR;
  }
  SelectItem(h, st, i, false);
  return i;
}

LRESULT OnCbGetCurSel(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETCURSEL, 0, 0);
}

LRESULT OnCbGetTopIndex(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETTOPINDEX, 0, 0);
}

LRESULT OnCbSetTopIndex(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_SETTOPINDEX, wParam, 0);
}

LRESULT OnCbGetHorizontalExtent(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, LB_GETHORIZONTALEXTENT, 0, 0);
}

LRESULT OnCbSetHorizontalExtent(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  ToList(st, LB_SETHORIZONTALEXTENT, wParam, 0);
  return 0;
}

// ---- the edit ----
LRESULT OnCbLimitText(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  SendMessage(st->edit, EM_LIMITTEXT, wParam, 0);
  return TRUE;
}

// The two words are positions up to 65534; 0xFFFF is -1 (no selection, or
// to the end).
int EditSelWord(WORD w) { return w == 0xFFFF ? -1 : (int)w; }

LRESULT OnCbSetEditSel(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  SendMessage(st->edit, EM_SETSEL, (WPARAM)EditSelWord(LOWORD(lParam)), (LPARAM)EditSelWord(HIWORD(lParam)));
  return TRUE;
}

LRESULT OnCbGetEditSel(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  return SendMessage(st->edit, EM_GETSEL, wParam, lParam);
}

// ---- the list ----
LRESULT OnCbShowDropDown(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam) DropDown(h, st);
  else CloseUp(h, st, Close::Quiet);
  return TRUE;
}

LRESULT OnCbGetDroppedState(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->dropped ? TRUE : FALSE;
}

LRESULT OnCbGetDroppedControlRect(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return CB_ERR;
  GetWindowRect(h, r);
  if (Kind(h) != CBS_SIMPLE) {
    r->right = std::max<LONG>(r->right, r->left + st->droppedWidth);
    // The list is taken to lie directly under the field at its full dropped height, whether or not
    // it is open; DropDown may shorten it or put it above when there is little room.
    r->bottom += st->droppedHeight;
  }
  return TRUE;
}

LRESULT OnCbSetItemHeight(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int hgt = (int)LOWORD(lParam);
  if (hgt <= 0 || hgt > 255) return CB_ERR;
  // An index of -1 means the field, whose new height also changes the window's. Other indexes go
  // to the list.
  if ((int)wParam == -1) {
    st->fieldHeight = hgt;
    FitHeight(h, st);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  return ToList(st, LB_SETITEMHEIGHT, wParam, lParam);
}

LRESULT OnCbGetItemHeight(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((int)wParam == -1) return st->fieldHeight;
  return ToList(st, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT OnCbSetExtendedUi(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->extendedUI = wParam != 0;
  return CB_OKAY;
}

LRESULT OnCbGetExtendedUi(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->extendedUI ? TRUE : FALSE;
}

LRESULT OnCbSetDroppedWidth(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT wr;
  GetWindowRect(h, &wr);
  // Stored as a minimum: the list is never narrower than the combo, so the answer is the larger of
  // the two. DropDown reads it the next time the list opens.
  st->droppedWidth = std::max(0, (int)wParam);
  return std::max<LONG>(st->droppedWidth, wr.right - wr.left);
}

LRESULT OnCbGetDroppedWidth(HWND h, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT wr;
  GetWindowRect(h, &wr);
  return std::max<LONG>(st->droppedWidth, wr.right - wr.left);
}

// Maps each message to its handler. Where several messages share one, the handler either passes
// msg on unchanged or, like OnCbAddString, reads it to tell them apart.
constexpr auto kComboProcRoutes = Control<ComboState, kState>::Table({
    {WM_NCCREATE, OnNcCreate},
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_WINDOWPOSCHANGING, OnWindowPosChanging},
    {WM_SIZE, OnSize},
    {WM_ERASEBKGND, NoEraseHandler<ComboState>},
    {WM_PAINT, PaintHandler<ComboState>},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, GetFontHandler<ComboState>},
    {WM_ENABLE, OnEnable},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_KEYDOWN, OnKeyDown},
    {WM_SYSKEYDOWN, OnSysKeyDown},
    {WM_CHAR, OnChar},
    {WM_COMMAND, OnCommand},
    {WM_DRAWITEM, OnDrawItem},
    {WM_MEASUREITEM, OnDrawItem},
    {WM_COMPAREITEM, OnDrawItem},
    {WM_DELETEITEM, OnDrawItem},
    {WM_CTLCOLORLISTBOX, OnCtlColorListBox},
    {WM_CTLCOLORSTATIC, OnCtlColorListBox},
    {WM_CTLCOLOREDIT, OnCtlColorListBox},
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_CLEAR, OnClear},
    {WM_COPY, OnClear},
    {WM_CUT, OnClear},
    {WM_PASTE, OnClear},
    {EM_SETSEL, OnClear},
    {EM_GETSEL, OnClear},
    {CB_ADDSTRING, OnCbAddString},
    {CB_INSERTSTRING, OnCbAddString},
    {CB_DELETESTRING, OnCbDeleteString},
    {CB_RESETCONTENT, OnCbResetContent},
    {CB_GETCOUNT, OnCbGetCount},
    {CB_GETLBTEXT, OnCbGetLbText},
    {CB_GETLBTEXTLEN, OnCbGetLbTextLen},
    {CB_GETITEMDATA, OnCbGetItemData},
    {CB_SETITEMDATA, OnCbSetItemData},
    {CB_FINDSTRING, OnCbFindString},
    {CB_FINDSTRINGEXACT, OnCbFindStringExact},
    {CB_SELECTSTRING, OnCbSelectString},
    {CB_SETCURSEL, OnCbSetCurSel},
    {CB_GETCURSEL, OnCbGetCurSel},
    {CB_GETTOPINDEX, OnCbGetTopIndex},
    {CB_SETTOPINDEX, OnCbSetTopIndex},
    {CB_GETHORIZONTALEXTENT, OnCbGetHorizontalExtent},
    {CB_SETHORIZONTALEXTENT, OnCbSetHorizontalExtent},
    {CB_LIMITTEXT, OnCbLimitText},
    {CB_SETEDITSEL, OnCbSetEditSel},
    {CB_GETEDITSEL, OnCbGetEditSel},
    {CB_SHOWDROPDOWN, OnCbShowDropDown},
    {CB_GETDROPPEDSTATE, OnCbGetDroppedState},
    {CB_GETDROPPEDCONTROLRECT, OnCbGetDroppedControlRect},
    {CB_SETITEMHEIGHT, OnCbSetItemHeight},
    {CB_GETITEMHEIGHT, OnCbGetItemHeight},
    {CB_SETEXTENDEDUI, OnCbSetExtendedUi},
    {CB_GETEXTENDEDUI, OnCbGetExtendedUi},
    {CB_SETDROPPEDWIDTH, OnCbSetDroppedWidth},
    {CB_GETDROPPEDWIDTH, OnCbGetDroppedWidth},
});

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<ComboState, kState>::Run(kComboProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ComboBoxWindowProc() { return ComboProc; }
WNDPROC ComboLBoxWindowProc() { return ComboLBoxProc; }
}  // namespace quilex::controls

// ---- wrapper ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {
// The default item hooks of CComboBox decline, so the parent's own handler runs.
thread_local bool t_declined = false;
}  // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window classes have to be registered before the first window of class "ComboBox" is
  // created.
  quilex::controls::RegisterClasses();
  return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
int CComboBox::GetCount() const { return (int)::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0); }
int CComboBox::GetCurSel() const { return (int)::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0); }
int CComboBox::SetCurSel(int n) { return (int)::SendMessage(m_hWnd, CB_SETCURSEL, (WPARAM)n, 0); }
DWORD CComboBox::GetEditSel() const { return (DWORD)::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0); }
BOOL CComboBox::LimitText(int n) { return (BOOL)::SendMessage(m_hWnd, CB_LIMITTEXT, (WPARAM)n, 0); }
BOOL CComboBox::SetEditSel(int s, int e) {
  // positions beyond the message's words go to the edit itself, whole
  auto fits = [](int v) { return v >= -1 && v < 0xFFFF; };
  HWND edit = HasEdit(m_hWnd) ? ::GetDlgItem(m_hWnd, QUILEX_COMBO_EDIT_ID) : nullptr;
  // CB_SETEDITSEL carries two 16-bit words, with 0xFFFF reserved for -1. Position 70000 would
  // arrive as 4464, so such a selection goes straight to the edit with EM_SETSEL.
  if ((!fits(s) || !fits(e)) && edit) {
    ::SendMessage(edit, EM_SETSEL, (WPARAM)s, (LPARAM)e);
    return TRUE;
  }
  // A value of -1 becomes 0xFFFF in its word, and EditSelWord turns it back into -1.
  return (BOOL)::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM((WORD)s, (WORD)e));
}
DWORD_PTR CComboBox::GetItemData(int i) const { return (DWORD_PTR)::SendMessage(m_hWnd, CB_GETITEMDATA, i, 0); }
int CComboBox::SetItemData(int i, DWORD_PTR d) { return (int)::SendMessage(m_hWnd, CB_SETITEMDATA, i, (LPARAM)d); }
void* CComboBox::GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
int CComboBox::SetItemDataPtr(int i, void* p) { return SetItemData(i, (DWORD_PTR)p); }
int CComboBox::GetLBText(int i, LPTSTR s) const { return (int)::SendMessage(m_hWnd, CB_GETLBTEXT, i, (LPARAM)s); }
void CComboBox::GetLBText(int i, CString& s) const {
  const int n = GetLBTextLen(i);
  // For an index the list refuses, the string is emptied, so the caller doesn't keep an old text.
  if (n < 0) {
    s.Empty();
    return;
  }
  // As in ItemText, the extra room is for the pointer-sized value that an item without a string
  // yields.
  std::string buf((size_t)n + sizeof(ULONG_PTR) + 1, '\0');
  ::SendMessage(m_hWnd, CB_GETLBTEXT, i, (LPARAM)buf.data());
  s = buf.c_str();
}
int CComboBox::GetLBTextLen(int i) const { return (int)::SendMessage(m_hWnd, CB_GETLBTEXTLEN, i, 0); }
int CComboBox::SetItemHeight(int i, UINT h) {
  return (int)::SendMessage(m_hWnd, CB_SETITEMHEIGHT, (WPARAM)i, MAKELPARAM(h, 0));
}
int CComboBox::GetItemHeight(int i) const { return (int)::SendMessage(m_hWnd, CB_GETITEMHEIGHT, (WPARAM)i, 0); }
int CComboBox::FindStringExact(int start, LPCTSTR s) const {
  return (int)::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, (WPARAM)start, (LPARAM)s);
}
int CComboBox::SetExtendedUI(BOOL b) { return (int)::SendMessage(m_hWnd, CB_SETEXTENDEDUI, (WPARAM)b, 0); }
BOOL CComboBox::GetExtendedUI() const { return (BOOL)::SendMessage(m_hWnd, CB_GETEXTENDEDUI, 0, 0); }
void CComboBox::GetDroppedControlRect(LPRECT r) const { ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)r); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
int CComboBox::GetDroppedWidth() const { return (int)::SendMessage(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0); }
int CComboBox::SetDroppedWidth(UINT w) { return (int)::SendMessage(m_hWnd, CB_SETDROPPEDWIDTH, w, 0); }
int CComboBox::GetTopIndex() const { return (int)::SendMessage(m_hWnd, CB_GETTOPINDEX, 0, 0); }
int CComboBox::SetTopIndex(int i) { return (int)::SendMessage(m_hWnd, CB_SETTOPINDEX, (WPARAM)i, 0); }
void CComboBox::ShowDropDown(BOOL b) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, (WPARAM)b, 0); }
int CComboBox::AddString(LPCTSTR s) { return (int)::SendMessage(m_hWnd, CB_ADDSTRING, 0, (LPARAM)s); }
int CComboBox::DeleteString(UINT i) { return (int)::SendMessage(m_hWnd, CB_DELETESTRING, i, 0); }
int CComboBox::InsertString(int i, LPCTSTR s) {
  return (int)::SendMessage(m_hWnd, CB_INSERTSTRING, (WPARAM)i, (LPARAM)s);
}
void CComboBox::ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
int CComboBox::FindString(int start, LPCTSTR s) const {
  return (int)::SendMessage(m_hWnd, CB_FINDSTRING, (WPARAM)start, (LPARAM)s);
}
int CComboBox::SelectString(int start, LPCTSTR s) {
  return (int)::SendMessage(m_hWnd, CB_SELECTSTRING, (WPARAM)start, (LPARAM)s);
}
void CComboBox::Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
void CComboBox::Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
void CComboBox::Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
void CComboBox::Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }

// An override that handles the item must not call this base version, because the call marks the
// message as declined and it then goes on to the parent.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) { t_declined = true; }
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) { t_declined = true; }
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) {
  t_declined = true;
  return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) { t_declined = true; }

// Offers owner-draw messages to the class's own virtual functions first. If an override handled
// the message, t_declined is still false and the parent's handler is skipped; if a default version
// ran, the message takes the base class's normal path.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (lParam &&
      (message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_COMPAREITEM || message == WM_DELETEITEM)) {
    // Reset before each call, so a mark left by an earlier message can't affect this one.
    t_declined = false;
    // TRUE is the answer for the three messages whose functions return nothing. Only CompareItem
    // supplies a result of its own, the order of the two items.
    LRESULT r = TRUE;
    switch (message) {
      case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
      case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
      case WM_COMPAREITEM: r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); break;
      default: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    }
    if (!t_declined) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    t_declined = false;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
