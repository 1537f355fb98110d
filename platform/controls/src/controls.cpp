// The standard controls: "Button", "Static" and "Edit" window classes.
//
// Each window keeps its state in an object named by the window property
// "#qx-ctl", made at WM_NCCREATE and freed at WM_NCDESTROY.
#include <platform/controls.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// ---- shared helpers -------------------------------------------------------------

constexpr const char* kState = "#qx-ctl";

// T must be the state type that the window's own procedure stored, because the cast from the
// property is unchecked: ButtonState for a "Button" window, StaticState for a "Static" one. The
// result is null when the window has no state, which both window procedures test before they use
// it.
template <class T>
T* StateOf(HWND h) {
  return static_cast<T*>(GetProp(h, kState));
}

LPARAM HwndParam(HWND h) { return (LPARAM)(uintptr_t)HwndToValue(h); }

// Sends WM_COMMAND synchronously, with the control's id in the low word of wParam and the
// notification code in the high word. The parent's handler has finished by the time this returns,
// and it may have changed or even destroyed the control. A control without a parent notifies
// nobody.
void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), HwndParam(h));
}

// The brush the parent gives for the control's background (WM_CTLCOLOR*);
// the parent also sets the DC's colours.
HBRUSH ControlBrush(HWND h, HDC dc, UINT msg) {
  // The colours the parent sets live in `dc`, so a caller must ask for the brush before it reads
  // or overrides the text colour.
  HWND parent = GetParent(h);
  HBRUSH b = nullptr;
  if (parent) b = (HBRUSH)SendMessage(parent, msg, (WPARAM)dc, HwndParam(h));
  // Reached when there is no parent or when the parent returned no brush; the default processing
  // of the same message then supplies one.
  if (!b) b = (HBRUSH)DefWindowProc(h, msg, (WPARAM)dc, HwndParam(h));
  return b;
}

std::string TextOf(HWND h) {
  int n = GetWindowTextLength(h);
  // One extra byte leaves room for the terminating null that GetWindowText writes.
  std::string s(n + 1, '\0');
  n = GetWindowText(h, s.data(), n + 1);
  // Cuts the string to what was really copied, which drops the terminator. Empty text gives an
  // empty string, and the max keeps a negative count from turning into a huge size.
  s.resize(std::max(n, 0));
  return s;
}

// State common to buttons and statics. Both handles are stored as plain values: there is no
// destructor, so deleting the state deletes neither the font nor the image. A null font means that
// painting falls back to the stock GUI font, while WM_GETFONT still answers null.
struct FontState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // BM_SETIMAGE / STM_SETIMAGE: a bitmap or an icon
  bool imageIsIcon = false;
};

// Size in pixels of a bitmap or icon. A null image or a failed query gives 0 by 0, so callers can
// do their centring arithmetic without a separate check.
SIZE ImageSize(HANDLE image, bool icon) {
  SIZE sz{0, 0};
  if (!image) return sz;
  if (icon) {
    ICONINFO ii{};
    if (!GetIconInfo((HICON)image, &ii)) return sz;
    BITMAP bm{};
    if (GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm)) sz = {bm.bmWidth, bm.bmHeight};
    // GetIconInfo makes new bitmaps for its caller, so both must be deleted here or every size
    // query would leak GDI objects. The icon itself is untouched.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    return sz;
  }
  BITMAP bm{};
  if (GetObject(image, sizeof bm, &bm)) sz = {bm.bmWidth, bm.bmHeight};
  return sz;
}

void DrawImage(HDC dc, HANDLE image, bool icon, int x, int y) {
  if (!image) return;
  if (icon) {
    // Zero width and height without DI_DEFAULTSIZE make DrawIconEx use the icon's own size.
    DrawIconEx(dc, x, y, (HICON)image, 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  const SIZE sz = ImageSize(image, false);
  // BitBlt copies between device contexts, so the bitmap is selected into a temporary memory DC
  // first. The old object goes back before the DC is deleted, which leaves the bitmap free to be
  // selected elsewhere; a bitmap can be in only one DC at a time.
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, image);
  BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

HFONT FontOf(HFONT f) { return f ? f : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// Embossed text of a disabled control: highlight one pixel down and right,
// the shadow colour on top.
void DrawDisabledText(HDC dc, const std::string& text, RECT rc, UINT fmt) {
  // The background must be transparent, or the second pass would paint its text box over the
  // highlight drawn by the first.
  SetBkMode(dc, TRANSPARENT);
  RECT r2 = rc;
  OffsetRect(&r2, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
  DrawText(dc, text.c_str(), (int)text.size(), &r2, fmt);
  SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
  DrawText(dc, text.c_str(), (int)text.size(), &rc, fmt);
}

// Where the lines of a BS_MULTILINE caption go: the words wrapped at the
// width of `area`, the block of lines centred vertically in it (one line sits
// where a single-line caption would).
RECT MultiLineTextRect(HDC dc, const std::string& text, const RECT& area, UINT fmt) {
  // DT_CALCRECT only measures: it changes `calc` to the wrapped text's extent and draws nothing.
  // The format must be the one later used for drawing, or the lines could break at other places
  // than those measured.
  RECT calc = area;
  DrawText(dc, text.c_str(), (int)text.size(), &calc, fmt | DT_CALCRECT);
  const int h = calc.bottom - calc.top;
  RECT r = area;
  // For an area from 0 to 40 and a block 26 high, the top is (40 - 26) / 2 = 7 and the bottom 33.
  // A block higher than the area sticks out on both sides: 26 in an area of 20 starts at -3.
  r.top = area.top + (area.bottom - area.top - h) / 2;
  r.bottom = r.top + h;
  return r;
}

// ---- Button ---------------------------------------------------------------------

struct ButtonState : FontState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // BST_PUSHED: the pressed look
  bool tracking = false;  // the left button went down on us and we hold the capture
  bool spaceDown = false;
};

// Reads the type from the live style on each call, since BM_SETSTYLE can change it while the
// window exists.
UINT ButtonType(HWND h) { return (UINT)(GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK); }

bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
// Owner-drawn buttons and group boxes are in none of these three groups, so code that tests them
// has to handle those types on its own.
bool IsPushType(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON; }

// Draws the whole client area in one of four ways, tried in this order: owner-drawn by the parent,
// a push button face, a group box, or a box or circle with text. The control's font is selected
// into `dc` first, since every later measurement depends on it, and each way out puts the old font
// back.
void PaintButton(HWND h, HDC dc) {
  ButtonState* st = StateOf<ButtonState>(h);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const UINT type = style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(h);
  const bool focused = GetFocus() == h;
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(st->font));
  const std::string text = TextOf(h);

  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemAction = ODA_DRAWENTIRE;
    // The parent learns the look from these flags alone. The action is ODA_DRAWENTIRE for every
    // paint, so a press or a focus change also asks for a complete redraw.
    dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = rc;
    HWND parent = GetParent(h);
    if (parent) SendMessage(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
    SelectObject(dc, oldFont);
    return;
  }

  // BS_PUSHLIKE gives a check box or radio button the face of a push button. It has no mark to
  // show its check, so the checked state is drawn as held down; an indeterminate one looks raised
  // unless it is being pressed.
  if (IsPushType(type) || (style & BS_PUSHLIKE)) {
    const bool down = st->pushed || ((style & BS_PUSHLIKE) && st->check == BST_CHECKED);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    RECT r = rc;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The default button's dark border takes one pixel on each side, and the face is drawn
      // inside it.
      InflateRect(&r, -1, -1);
    }
    if (down && !(style & BS_PUSHLIKE)) {
      // Pressed: a shadow frame, the face flat inside it.
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    }
    RECT tr = rc;
    UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (style & BS_MULTILINE) {
      // Wrapped inside the raised frame, each line centred.
      fmt = DT_CENTER | DT_WORDBREAK;
      RECT area = rc;
      InflateRect(&area, -3, 0);
      tr = MultiLineTextRect(dc, text, area, fmt);
    }
    // A pressed face moves its content one pixel right and down. Both text and image are placed
    // from `tr`, so the one shift serves both.
    if (down) OffsetRect(&tr, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    if ((style & (BS_BITMAP | BS_ICON)) && st->image) {
      const SIZE sz = ImageSize(st->image, st->imageIsIcon);
      DrawImage(dc, st->image, st->imageIsIcon, tr.left + (rc.right - sz.cx) / 2, tr.top + (rc.bottom - sz.cy) / 2);
    } else if (enabled) {
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      DrawText(dc, text.c_str(), (int)text.size(), &tr, fmt);
    } else {
      DrawDisabledText(dc, text, tr, fmt);
    }
    if (focused) {
      RECT fr = rc;
      InflateRect(&fr, -4, -4);
      DrawFocusRect(dc, &fr);
    }
    SelectObject(dc, oldFont);
    return;
  }

  // Check boxes, radio buttons and group boxes lie on the parent's background.
  HBRUSH bg = ControlBrush(h, dc, WM_CTLCOLORSTATIC);
  // Read only after ControlBrush, because the parent chooses the text colour while answering that
  // message.
  const COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &rc, bg);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SetBkMode(dc, TRANSPARENT);

  if (type == BS_GROUPBOX) {
    SIZE sz{};
    GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
    RECT frame = rc;
    // The line runs through the middle of the caption: with a font 13 pixels high the frame starts
    // at 13 / 2 = 6.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      // Filling this strip with the background breaks the frame line behind the caption. For text
      // 50 pixels wide it spans 8 to 62 and the text starts at 10, which leaves a gap of two
      // pixels on either side.
      RECT tr{8, 0, 8 + sz.cx + 4, tm.tmHeight};
      FillRect(dc, &tr, bg);
      tr.left += 2;
      if (enabled) {
        SetTextColor(dc, textColor);
        DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
      } else {
        DrawDisabledText(dc, text, tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
      }
    }
    SelectObject(dc, oldFont);
    return;
  }

  // The 13-pixel box or circle, then the text.
  const int box = 13;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  RECT br;
  // Centres the box vertically: in a client area 20 high it goes from (20 - 13) / 2 = 3 to 16.
  br.top = (rc.bottom - box) / 2;
  br.bottom = br.top + box;
  br.left = leftText ? rc.right - box : 0;
  br.right = br.left + box;
  UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (st->check == BST_CHECKED) state |= DFCS_CHECKED;
  // The third state is drawn as a 3-state box that is also checked, which gives the greyed mark.
  if (st->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (st->pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &br, DFC_BUTTON, state);

  RECT tr = rc;
  if (leftText) {
    tr.right = br.left - 4;
  } else {
    tr.left = br.right + 4;
  }
  UINT fmt = DT_VCENTER | DT_SINGLELINE | (leftText ? DT_RIGHT : DT_LEFT);
  if (style & BS_MULTILINE) {
    fmt = DT_WORDBREAK | (leftText ? DT_RIGHT : DT_LEFT);
    tr = MultiLineTextRect(dc, text, tr, fmt);
  }
  if (enabled) {
    SetTextColor(dc, textColor);
    DrawText(dc, text.c_str(), (int)text.size(), &tr, fmt);
  } else {
    DrawDisabledText(dc, text, tr, fmt);
  }
  if (focused && !text.empty()) {
    // The focus rectangle hugs the text and not the whole control, so the text is measured again.
    // Only the height is taken from the vertical result, and it is centred in the client area:
    // text 13 high in a client 20 high gives a rectangle from 2 to 17, one pixel beyond the text
    // at each end.
    RECT calc = tr;
    DrawText(dc, text.c_str(), (int)text.size(), &calc, fmt | DT_CALCRECT);
    const int height = calc.bottom - calc.top;
    RECT fr{calc.left - 1, (rc.bottom - height) / 2 - 1, calc.right + 1, (rc.bottom - height) / 2 + height + 1};
    if (leftText) OffsetRect(&fr, tr.right - calc.right, 0);
    // Clips the extra pixel, or a long caption, to the client area.
    IntersectRect(&fr, &fr, &rc);
    DrawFocusRect(dc, &fr);
  }
  SelectObject(dc, oldFont);
}

// Paints before returning instead of waiting for the next WM_PAINT in the queue. No erase is
// requested because PaintButton covers the client area itself.
void RedrawNow(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

// The auto radio buttons of the group `h` is in, without `h`: the siblings
// from the one with WS_GROUP before it up to the next WS_GROUP.
void UncheckRadioGroup(HWND h) {
  HWND first = h;
  // Walks back to the sibling that opens the group, or to the first sibling if none has WS_GROUP.
  // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes back to A; the loop below
  // then visits A and B, skips C and stops at D.
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
    if (w == h) continue;
    char cls[16] = {};
    GetClassName(w, cls, sizeof cls);
    // Window class names ignore case, hence _stricmp. Other kinds of control inside the group are
    // passed over and do not end it, and buttons that are already unchecked are sent nothing.
    if (_stricmp(cls, "Button") == 0 && ButtonType(w) == BS_AUTORADIOBUTTON &&
        SendMessage(w, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
      SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a click does: auto buttons change their check, then the parent hears
// BN_CLICKED.
void ButtonClicked(HWND h) {
  // Shared by the mouse, the space bar and BM_CLICK, so all three have the same effect. The check
  // is changed by messages to the window itself, which reuses the range checks and the repaint of
  // BM_SETCHECK. The non-auto types keep their check, and it is left to the parent to change it.
  const UINT type = ButtonType(h);
  ButtonState* st = StateOf<ButtonState>(h);
  if (type == BS_AUTOCHECKBOX) {
    SendMessage(h, BM_SETCHECK, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (type == BS_AUTO3STATE) {
    // Cycles unchecked (0), checked (1), indeterminate (2) and back: (2 + 1) % 3 = 0.
    SendMessage(h, BM_SETCHECK, (st->check + 1) % 3, 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    UncheckRadioGroup(h);
  }
  // Must stay the last step: the check is already up to date when the parent reads it, and the
  // parent may destroy the window while handling the message, which frees `st`.
  Notify(h, BN_CLICKED);
}

void SetPushed(HWND h, bool pushed) {
  ButtonState* st = StateOf<ButtonState>(h);
  // Mouse moves during a press and repeated key-downs call this again and again; only a real
  // change causes a repaint.
  if (st->pushed == pushed) return;
  st->pushed = pushed;
  InvalidateRect(h, nullptr, FALSE);
}

// A press by mouse runs from button-down, which takes the capture, through moves that turn
// `pushed` on and off, to button-up, which clicks only if `pushed` is still set. The space bar
// follows a shorter path through `spaceDown`. Losing the focus or the capture ends a press without
// a click.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new ButtonState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  ButtonState* st = StateOf<ButtonState>(h);
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no state
  // yet.
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  const UINT type = ButtonType(h);
  switch (msg) {
    case WM_NCDESTROY:
      // The property goes before the object, so a message that arrives after this point finds no
      // state instead of a freed one.
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Lets mouse input fall through to the controls that the group box surrounds.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    // The dialog manager uses these codes to move the default-button look between push buttons and
    // to handle arrow keys among radio buttons. A group box answers as a static, so it does not
    // count as a button there.
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPushType(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintButton(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      // The default processing stores the new text, so it has to run before the repaint that reads
      // it back.
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // ReleaseCapture sends WM_CAPTURECHANGED to this window while `tracking` is still set, and
      // that handler drops the press. The lines below also cover a press by the space bar, which
      // holds no capture.
      if (st->tracking && GetCapture() == h) ReleaseCapture();
      st->tracking = false;
      st->spaceDown = false;
      st->pushed = false;
      InvalidateRect(h, nullptr, TRUE);
      if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) Notify(h, BN_KILLFOCUS);
      return 0;
    // The second press of a quick pair arrives as a double-click message because the class has
    // CS_DBLCLKS. Treating it as an ordinary press makes fast clicking count every click.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(h);
      SetCapture(h);
      st->tracking = true;
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking && GetCapture() == h) {
        RECT rc;
        GetClientRect(h, &rc);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The button pops up while the pointer is outside and goes down again when it returns, so
        // letting go outside cancels the click.
        SetPushed(h, PtInRect(&rc, pt));
      }
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        // The order matters. `pushed` is saved before it is cleared, `tracking` is cleared before
        // ReleaseCapture so that WM_CAPTURECHANGED finds nothing to cancel, and the click comes
        // last because the parent may destroy the window in response.
        const bool click = st->pushed;
        st->tracking = false;
        SetPushed(h, false);
        if (GetCapture() == h) ReleaseCapture();
        if (click) ButtonClicked(h);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture in the middle of a press: the button comes up and no click
      // is reported.
      if (st->tracking) {
        st->tracking = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        st->spaceDown = true;
        SetPushed(h, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      // `spaceDown` makes sure the key went down here: a key-up whose key-down went to another
      // window, or came before the focus was lost, does not click.
      if (wParam == VK_SPACE && st->spaceDown) {
        st->spaceDown = false;
        SetPushed(h, false);
        ButtonClicked(h);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == ' ') return 0;
      break;
    case BM_GETCHECK: return (IsCheckType(type) || IsRadioType(type)) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      UINT v = (UINT)wParam;
      if (!(IsCheckType(type) || IsRadioType(type))) return 0;
      // Only the 3-state types can hold the indeterminate value; other check boxes and radio
      // buttons become checked instead. Values above 2 also count as checked, including negative
      // ones, which are huge as UINT.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (st->check != v) {
        st->check = v;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    // Combines the check in the low two bits with separate flags, so a checked, pressed and
    // focused box gives 1 | 4 | 8 = 13.
    case BM_GETSTATE: return st->check | (st->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(h, wParam != 0); return 0;
    case BM_SETSTYLE: {
      LONG s = GetWindowLong(h, GWL_STYLE);
      // Replaces the whole low word, which holds the type and the other BS_ flags, and keeps the
      // WS_ bits above it. A caller must therefore pass every BS_ flag it wants to keep, not just
      // the new type.
      SetWindowLong(h, GWL_STYLE, (s & ~0xFFFF) | (LONG)(wParam & 0xFFFF));
      if (lParam) RedrawNow(h);
      return 0;
    }
    case BM_CLICK:
      // Clicks without showing the pressed look or taking the focus. A disabled button ignores the
      // message.
      if (IsWindowEnabled(h) && type != BS_GROUPBOX) ButtonClicked(h);
      return 0;
    case BM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      HANDLE old = st->image;
      st->image = (HANDLE)lParam;
      st->imageIsIcon = wParam == IMAGE_ICON;
      InvalidateRect(h, nullptr, TRUE);
      // Hands the previous image back to the caller, since the control does not delete it.
      return (LRESULT)old;
    }
    // Answers only when the kind asked for matches the kind stored; otherwise the result is null.
    case BM_GETIMAGE: return (wParam == IMAGE_ICON) == st->imageIsIcon ? (LRESULT)st->image : 0;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// ---- Static -----------------------------------------------------------------------

struct StaticState : FontState {};

// An image static takes the size of its image unless it centres it.
void SetStaticImage(HWND h, StaticState* st, HANDLE image, bool icon) {
  // The new image is stored before the resize, so a paint caused by SetWindowPos already uses it.
  // A null image clears the picture and leaves the window's size alone.
  st->image = image;
  st->imageIsIcon = icon;
  if (image && !(GetWindowLong(h, GWL_STYLE) & SS_CENTERIMAGE)) {
    const SIZE sz = ImageSize(image, icon);
    SetWindowPos(h, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Rectangles, frames, etched lines and owner-drawn statics are finished inside the switch and need
// no font or text. The remaining types fill the background with the parent's brush and then draw
// an image or text.
void PaintStatic(HWND h, HDC dc) {
  StaticState* st = StateOf<StaticState>(h);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const UINT type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(h, &rc);
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); return;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = (UINT)GetDlgCtrlID(h);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = rc;
      HWND parent = GetParent(h);
      if (parent) SendMessage(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
      return;
    }
    default: break;
  }
  // Text kinds.
  HGDIOBJ oldFont = SelectObject(dc, FontOf(st->font));
  HBRUSH bg = ControlBrush(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, bg);
  if (type == SS_ICON || type == SS_BITMAP) {
    // The image at the top left, or in the middle with SS_CENTERIMAGE.
    const SIZE sz = ImageSize(st->image, st->imageIsIcon);
    int x = 0, y = 0;
    if (style & SS_CENTERIMAGE) {
      // The result is negative when the image is larger than the window, which then shows the
      // image's middle part.
      x = (rc.right - sz.cx) / 2;
      y = (rc.bottom - sz.cy) / 2;
    }
    DrawImage(dc, st->image, st->imageIsIcon, x, y);
    SelectObject(dc, oldFont);
    return;
  }
  const std::string text = TextOf(h);
  UINT fmt = DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_LEFT | DT_SINGLELINE;
  else fmt |= DT_LEFT | DT_WORDBREAK;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so centred text gives up word wrapping.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  SetBkMode(dc, TRANSPARENT);
  if (IsWindowEnabled(h)) {
    DrawText(dc, text.c_str(), (int)text.size(), &rc, fmt);
  } else {
    // Set after ControlBrush so that it overrides the parent's colour; enabled text keeps the
    // colour the parent chose.
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), (int)text.size(), &rc, fmt);
  }
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new StaticState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  StaticState* st = StateOf<StaticState>(h);
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  switch (msg) {
    case WM_NCDESTROY:
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    // Without SS_NOTIFY the static is transparent to the mouse and the window beneath gets the
    // input. The click notifications below therefore depend on this style too.
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_ERASEBKGND: {
      // Frames and rectangles leave the rest to the parent's background.
      const UINT type = style & SS_TYPEMASK;
      if (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) break;
      // Painting an etched static draws only edges, so its background has to be filled here. For
      // the text and image types PaintStatic fills it, and the solid rectangles cover everything.
      if (type == SS_ETCHEDFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT) {
        HDC dc = (HDC)wParam;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, ControlBrush(h, dc, WM_CTLCOLORSTATIC));
      }
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintStatic(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_CREATE: {
      // An image static's text names the image in the program's resources.
      const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      const UINT type = style & SS_TYPEMASK;
      // Only icon and bitmap statics treat the window text as a resource name. If loading fails,
      // the static simply has no image and creation still succeeds.
      if (cs && cs->lpszName && *cs->lpszName && (type == SS_ICON || type == SS_BITMAP)) {
        HANDLE image = type == SS_ICON ? (HANDLE)LoadIcon(cs->hInstance, cs->lpszName)
                                       : (HANDLE)LoadBitmap(cs->hInstance, cs->lpszName);
        if (image) SetStaticImage(h, st, image, type == SS_ICON);
      }
      return 0;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      // STM_SETICON carries the handle in wParam, while STM_SETIMAGE has the kind there and the
      // handle in lParam. Cursors count as icons because they are drawn and measured through the
      // same calls.
      const bool icon = msg == STM_SETICON || wParam == IMAGE_ICON || wParam == IMAGE_CURSOR;
      HANDLE image = (HANDLE)(msg == STM_SETICON ? wParam : lParam);
      HANDLE old = st->image;
      SetStaticImage(h, st, image, icon);
      return (LRESULT)old;
    }
    case STM_GETICON: return st->imageIsIcon ? (LRESULT)st->image : 0;
    case STM_GETIMAGE: return (wParam == IMAGE_BITMAP) != st->imageIsIcon ? (LRESULT)st->image : 0;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) Notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) Notify(h, STN_DBLCLK);
      return 0;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);  // edit.cpp
WNDPROC ListBoxWindowProc();                                                // listbox.cpp
WNDPROC ScrollBarWindowProc();                                              // scrollbar.cpp
// Further families of controls register their window classes from their own files.
void RegisterListClasses();      // classes_lists.cpp: combo box and list-box relatives
void RegisterCommonClasses();    // classes_common.cpp: trees, lists, tabs, headers, image lists
void RegisterBarClasses();       // classes_bars.cpp: status bar, toolbar, tool tips
void RegisterRichEditClasses();  // classes_richedit.cpp: rich edit

// Runs on every CButton::Create and CStatic::Create, so it has to bear repetition. The basic
// classes are skipped once they exist; the four family functions at the end are called each time
// and must cope with that themselves.
void RegisterClasses() {
  struct Def {
    const char* name;
    WNDPROC proc;
    UINT style;
    HCURSOR cursor;
  };
  const Def defs[] = {
      {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, nullptr},
      {"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, nullptr},
      {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, nullptr},
      {"ListBox", ListBoxWindowProc(), CS_DBLCLKS, nullptr},
      {"ScrollBar", ScrollBarWindowProc(), CS_DBLCLKS | CS_PARENTDC, nullptr},
  };
  for (const Def& d : defs) {
    WNDCLASS existing{};
    // A class already registered under this name is kept as it is, with its own window procedure.
    if (GetClassInfo(nullptr, d.name, &existing)) continue;
    WNDCLASS wc{};
    wc.style = d.style;
    wc.lpfnWndProc = d.proc;
    wc.lpszClassName = d.name;
    wc.hCursor = d.cursor;
    RegisterClass(&wc);
  }
  RegisterListClasses();
  RegisterCommonClasses();
  RegisterBarClasses();
  RegisterRichEditClasses();
}
}  // namespace quilex::controls

// ---- wrappers ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The class must exist before CWnd::Create makes a window of it.
  quilex::controls::RegisterClasses();
  return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID, nullptr);
}
// The wrappers hold no state of their own: each sends a message to the window, so the window must
// have been created first, and the rules of ButtonProc apply to whatever is passed in.
int CButton::GetCheck() const { return (int)::SendMessage(m_hWnd, BM_GETCHECK, 0, 0); }
void CButton::SetCheck(int nCheck) { ::SendMessage(m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0); }
UINT CButton::GetState() const { return (UINT)::SendMessage(m_hWnd, BM_GETSTATE, 0, 0); }
void CButton::SetState(BOOL bHighlight) { ::SendMessage(m_hWnd, BM_SETSTATE, (WPARAM)bHighlight, 0); }
// Returns the whole low word, flags such as BS_MULTILINE included, which is the form
// SetButtonStyle expects back.
UINT CButton::GetButtonStyle() const { return (UINT)::GetWindowLong(m_hWnd, GWL_STYLE) & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
  ::SendMessage(m_hWnd, BM_SETSTYLE, (WPARAM)nStyle, (LPARAM)bRedraw);
}
void CButton::Click() { ::SendMessage(m_hWnd, BM_CLICK, 0, 0); }

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID, nullptr);
}
// Returns the image that was set before, or null. Unless the style has SS_CENTERIMAGE, setting a
// bitmap also resizes the window to fit it.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  return (HBITMAP)::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
}
HBITMAP CStatic::GetBitmap() const { return (HBITMAP)::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
HICON CStatic::SetIcon(HICON hIcon) { return (HICON)::SendMessage(m_hWnd, STM_SETICON, (WPARAM)hIcon, 0); }
HICON CStatic::GetIcon() const { return (HICON)::SendMessage(m_hWnd, STM_GETICON, 0, 0); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
  return (HBITMAP)::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
}
// Null when the button holds an icon, just as GetIcon is null when it holds a bitmap: there is one
// image slot for both kinds.
HBITMAP CButton::GetBitmap() const { return (HBITMAP)::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
HICON CButton::SetIcon(HICON hIcon) { return (HICON)::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
HICON CButton::GetIcon() const { return (HICON)::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0); }
