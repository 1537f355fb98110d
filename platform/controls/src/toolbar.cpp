// The "ToolbarWindow32" window class: a row (or rows) of image buttons with
// separators; press and release over a button sends WM_COMMAND to the
// notification window (the parent unless TB_SETPARENT named another).
#include <platform/barctrls.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control.h"

namespace {

using quilex::controls::Control;
using quilex::controls::NoEraseHandler;

// Name of the window property that StateOf reads the ToolState from; it is also the template
// argument of Control, and both must use the same name.
constexpr char kState[] = "#qx-toolbar";
constexpr int kSeparator = 8;  // width of a separator without its own width

// One bitmap with several images side by side. Image numbers run on through the strips in the
// order they were added: after a strip of 5 images, the next one starts at image 5.
struct Strip {
  HBITMAP bitmap = nullptr;
  // The number of images as the caller gave it, not worked out from the bitmap's width. It decides
  // which image numbers belong to this strip.
  int count = 0;
  // True only for a bitmap loaded here from a resource; only such a bitmap is deleted here.
  bool owned = false;
  UINT_PTR id = 0;               // the resource id of an owned bitmap
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down, filled when first needed
  int w = 0, h = 0;
};

// All the data of one toolbar. Buttons hold the state bits, Layout derives rects, rows and extent
// from them, and painting and mouse handling go by those rectangles. The mouse handlers turn a
// press into state bits and finally into Click, which tells the notification window. Indices into
// buttons (hot, pressed) lose their meaning when buttons are inserted or deleted, so those
// handlers reset them.
struct ToolState {
  std::vector<TBBUTTON> buttons;
  std::vector<RECT> rects;  // layout, parallel to buttons (empty rect: hidden)
  std::vector<Strip> strips;
  // Size of one image within a strip. The default button is 7 larger each way, 16 + 7 and 15 + 7,
  // the same margin that OnTbSetBitmapSize keeps.
  SIZE bitmap{16, 15};
  SIZE button{23, 22};
  int indent = 0;
  int rows = 1;
  // Right edge of the widest row and bottom of the last one, as of the latest Layout.
  SIZE extent{0, 0};
  // Index of the button under the mouse on a flat bar, or set with TB_SETHOTITEM; -1 for none.
  int hot = -1;
  int pressed = -1;        // the button held by the mouse
  bool pressedIn = false;  // the mouse is over it
  // Null means that the parent gets the messages.
  HWND notify = nullptr;   // TB_SETPARENT
  HWND tips = nullptr;
  // Tells a tip window created in OnCreate, which is destroyed with the bar, from one handed in
  // with TB_SETTOOLTIPS.
  bool ownsTips = false;
  DWORD exStyle = 0;
  bool tracking = false;  // WM_MOUSELEAVE asked for
};

// Null when the window has no state attached, so code that runs outside the handlers must test the
// result.
ToolState* StateOf(HWND h) { return static_cast<ToolState*>(GetProp(h, kState)); }
DWORD Style(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
bool IsSep(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

HWND NotifyWindow(HWND h, ToolState* st) { return st->notify ? st->notify : GetParent(h); }

// Fills in the common header and sends it. The header must be the first member of the larger
// structure, because the receiver casts its address back to that structure. Without a window to
// notify the result is 0, which callers take as no objection.
LRESULT Notify(HWND h, ToolState* st, NMHDR& hdr, int code) {
  hdr.hwndFrom = h;
  hdr.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  hdr.code = (UINT)code;
  HWND to = NotifyWindow(h, st);
  return to ? SendMessage(to, WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr) : 0;
}

// Finds a button by command id. The first match wins when ids repeat, separators are searched too,
// and -1 means no such button.
int IndexOf(ToolState* st, int id) {
  for (int i = 0; i < (int)st->buttons.size(); ++i)
    if (st->buttons[i].idCommand == id) return i;
  return -1;
}

void SyncTips(HWND h, ToolState* st);

// Places the buttons: left to right from the indent; a button with
// TBSTATE_WRAP ends its row, and so does the window's edge with
// TBSTYLE_WRAPABLE.  A row that holds only separators is as high as the
// separator is wide.
void Layout(HWND h, ToolState* st) {
  // Must run after any change to the buttons, their size, the indent, the window's width or its
  // style. Walks the buttons once with a running x and y; hidden ones are passed over but keep
  // their empty rectangle, so rects stays parallel to buttons.
  const DWORD style = Style(h);
  RECT rc;
  GetClientRect(h, &rc);
  st->rects.assign(st->buttons.size(), RECT{0, 0, 0, 0});
  int x = st->indent, y = 0, rowHeight = 0, rows = 1, maxRight = 0;
  bool rowHasButton = false;
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const TBBUTTON& b = st->buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const bool sep = IsSep(b);
    // For a separator iBitmap is no image number but its width in pixels; zero or less means the
    // default of 8.
    const int w = sep ? (b.iBitmap > 0 ? b.iBitmap : kSeparator) : st->button.cx;
    // With buttons 23 wide in a window of 60, the third would reach 69 and starts a new row at y =
    // 22. The test on x lets a button wider than the window stay at the start of its row, and a
    // separator does not open a row by itself.
    if ((style & TBSTYLE_WRAPABLE) && x > st->indent && x + w > rc.right && !sep) {
      // A finished row is as high as a button if it held one, otherwise as high as its widest
      // separator.
      y += rowHasButton ? st->button.cy : rowHeight;
      x = st->indent;
      ++rows;
      rowHasButton = false;
      rowHeight = 0;
    }
    st->rects[i] = RECT{x, y, x + w, y + st->button.cy};
    maxRight = std::max(maxRight, x + w);
    x += w;
    if (sep) rowHeight = std::max(rowHeight, w);
    else rowHasButton = true;
    if (b.fsState & TBSTATE_WRAP) {
      // A separator that ends a row without buttons is turned on its side: its width becomes the
      // height of the gap, and its rectangle gets the width of one button. A width of 8 gives a
      // strip 8 high, and the next row starts 8 lower. Paint recognises it by this reduced height.
      if (sep && !rowHasButton) {
        // a separator row: a horizontal gap
        st->rects[i] = RECT{st->indent, y, st->indent + st->button.cx, y + w};
      }
      y += rowHasButton ? st->button.cy : rowHeight;
      x = st->indent;
      ++rows;
      rowHasButton = false;
      rowHeight = 0;
    }
  }
  const int last = rowHasButton ? st->button.cy : rowHeight;
  st->rows = rows;
  st->extent = SIZE{maxRight, y + last};
  // The tip areas are copies of the button rectangles, so they have to follow each layout.
  SyncTips(h, st);
}

void SyncTips(HWND h, ToolState* st) {
  // The tip window may belong to someone else and be gone already, so the handle is tested before
  // each use.
  if (!st->tips || !IsWindow(st->tips)) return;
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const TBBUTTON& b = st->buttons[i];
    // Separators have no tool; the places that drop tools skip them in the same way.
    if (IsSep(b)) continue;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = h;
    ti.uId = (UINT_PTR)b.idCommand;
    ti.rect = st->rects[i];
    // Leaves the text open: the tip window asks for it when needed, and OnNotify passes the
    // question on.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    // Asks first whether the tool exists, so repeated calls do not add it twice.
    if (!SendMessage(st->tips, TTM_GETTOOLINFO, 0, (LPARAM)&ti)) SendMessage(st->tips, TTM_ADDTOOL, 0, (LPARAM)&ti);
    else {
      // The query has just overwritten ti with the stored tool, old rectangle included, so the new
      // one must be set again before it is sent.
      ti.rect = st->rects[i];
      SendMessage(st->tips, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
    }
  }
}

// A tool is identified by the window and the command id. It must therefore be dropped while the
// old id is still known, before the button is erased or renumbered.
void DropTip(ToolState* st, HWND h, int id) {
  if (!st->tips || !IsWindow(st->tips)) return;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = h;
  ti.uId = (UINT_PTR)id;
  SendMessage(st->tips, TTM_DELTOOL, 0, (LPARAM)&ti);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }
void RedrawButton(HWND h, ToolState* st, int i) {
  // The range test allows for -1, so callers can pass st->hot without checking it.
  if (i >= 0 && i < (int)st->rects.size()) InvalidateRect(h, &st->rects[i], TRUE);
}

// ---- images --------------------------------------------------------------------------
Strip* StripOf(ToolState* st, int image, int* offset) {
  // Turns a running image number into a strip and a position in it: with strips of 5 and 3, image
  // 6 is number 1 of the second strip. A number outside all strips gives null and leaves offset
  // untouched.
  int first = 0;
  for (Strip& s : st->strips) {
    if (image >= first && image < first + s.count) {
      *offset = image - first;
      return &s;
    }
    first += s.count;
  }
  return nullptr;
}

// Reads the bitmap into memory once; later calls return at the first test. On a failed query
// pixels stays empty, and DrawPixels then draws nothing. The cache lives and goes with its Strip,
// so a replaced strip is read anew.
void LoadPixels(Strip& s) {
  if (!s.pixels.empty() || !s.bitmap) return;
  BITMAP bm{};
  if (!GetObject(s.bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  s.w = bm.bmWidth;
  s.h = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = s.w;
  // A negative height asks for rows from the top down, so that row j starts at j * w. At 32 bits a
  // pixel the rows need no padding.
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  s.pixels.assign((size_t)s.w * s.h, 0);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, s.bitmap, 0, (UINT)s.h, s.pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
}

// Images are drawn through their pixels: the light grey (192, 192, 192)
// of the bitmap is transparent, so the button face shows through.  The
// disabled look: every other pixel that is not white as a highlight one
// pixel down and right, then in shadow.
constexpr uint32_t kTransparent = 0xC0C0C0;

// Draws one image pixel by pixel. The look is 0 for normal, 1 for disabled and 2 for
// indeterminate; the enum below must keep matching the numbers that DrawImage passes.
void DrawPixels(HDC dc, ToolState* st, Strip& s, int offset, int x, int y, int look) {
  LoadPixels(s);
  if (s.pixels.empty()) return;
  const COLORREF hi = GetSysColor(COLOR_3DHILIGHT), sh = GetSysColor(COLOR_3DSHADOW);
  // Image 2 at a width of 16 starts at column 32. In a bitmap 40 wide only 8 columns are left, and
  // the limit keeps the loops within the pixel array; when nothing is left they do not run.
  const int x0 = offset * st->bitmap.cx;
  const int w = std::min<int>(st->bitmap.cx, s.w - x0), hgt = std::min<int>(st->bitmap.cy, s.h);
  enum { kNormal, kDisabled, kIndeterminate };
  // Only the disabled look uses pass 0, the highlight. The shadow must come second, because the
  // two overlap and the shadow has to stay on top. The indeterminate look is the shadow alone.
  for (int pass = look == kDisabled ? 0 : 1; pass < 2; ++pass)
    for (int j = 0; j < hgt; ++j)
      for (int i = 0; i < w; ++i) {
        // The top byte of a 32 bit BI_RGB pixel carries no colour, so it is masked off before the
        // comparisons.
        const uint32_t p = s.pixels[(size_t)j * s.w + x0 + i] & 0xFFFFFF;
        if (p == kTransparent) continue;
        if (look == kNormal) {
          // The pixel has red in bits 16 to 23 while a COLORREF has it in the lowest byte, so the
          // channels are taken apart and put together again.
          SetPixelV(dc, x + i, y + j, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
          continue;
        }
        if (p == 0xFFFFFF) continue;
        if (pass == 0) SetPixelV(dc, x + i + 1, y + j + 1, hi);
        else SetPixelV(dc, x + i, y + j, sh);
      }
}

void DrawImage(HDC dc, ToolState* st, const TBBUTTON& b, RECT r, bool down) {
  int offset = 0;
  // An image number that no strip covers gives a button without a picture; this is not an error.
  Strip* s = StripOf(st, b.iBitmap, &offset);
  if (!s || !s->bitmap) return;
  // Centres the image: 23 - 16 leaves 7, so it starts 3 from the left edge. A pressed or checked
  // button shifts it by one pixel right and down.
  int x = r.left + (r.right - r.left - st->bitmap.cx) / 2;
  int y = r.top + (r.bottom - r.top - st->bitmap.cy) / 2;
  if (down) ++x, ++y;
  const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
  // Disabled goes before indeterminate when a button is both.
  DrawPixels(dc, st, *s, offset, x, y, !enabled ? 1 : (b.fsState & TBSTATE_INDETERMINATE) ? 2 : 0);
}

// Paints straight from the state bits and the stored rectangles, so whoever changes a bit must
// invalidate the button. BeginPaint and EndPaint stay paired, as the only early return comes
// before anything was begun.
void Paint(HWND h, ToolState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  const DWORD style = Style(h);
  const bool flat = (style & TBSTYLE_FLAT) != 0;
  RECT rc;
  GetClientRect(h, &rc);
  // With TBSTYLE_TRANSPARENT whatever is behind the buttons is left as it is.
  if (!(style & TBSTYLE_TRANSPARENT)) FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
  const bool enabledWindow = IsWindowEnabled(h);
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const TBBUTTON& b = st->buttons[i];
    RECT r = st->rects[i];
    if ((b.fsState & TBSTATE_HIDDEN) || IsRectEmpty(&r)) continue;
    if (IsSep(b)) {
      // On a bar that is not flat a separator is only a gap and nothing is drawn.
      if (flat) {
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
        HGDIOBJ old = SelectObject(dc, shadow);
        // Layout gives an ordinary separator the full button height; a lower rectangle is one it
        // laid on its side.
        if (r.bottom - r.top < st->button.cy) {  // a separator row: a horizontal line
          const int my = (r.top + r.bottom) / 2 - 1;
          MoveToEx(dc, r.left, my, nullptr);
          LineTo(dc, r.right, my);
          SelectObject(dc, light);
          MoveToEx(dc, r.left, my + 1, nullptr);
          LineTo(dc, r.right, my + 1);
        } else {
          // A shadow line with a light line next to it looks like a groove. A separator from 46 to
          // 54 gets them at 49 and 50.
          const int mx = (r.left + r.right) / 2 - 1;
          MoveToEx(dc, mx, r.top, nullptr);
          LineTo(dc, mx, r.bottom);
          SelectObject(dc, light);
          MoveToEx(dc, mx + 1, r.top, nullptr);
          LineTo(dc, mx + 1, r.bottom);
        }
        // The pens can only be deleted once neither is selected in the DC.
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(light);
      }
      continue;
    }
    // A copy, so that a disabled window can show all its buttons grey without touching their
    // stored state; enabling the window brings back the former look.
    TBBUTTON shown = b;
    if (!enabledWindow) shown.fsState &= ~TBSTATE_ENABLED;
    const bool pressed = (shown.fsState & TBSTATE_PRESSED) != 0;
    const bool checked = (shown.fsState & TBSTATE_CHECKED) != 0;
    // A disabled button is not raised, even if it is still the hot one.
    const bool hot = (int)i == st->hot && (shown.fsState & TBSTATE_ENABLED);
    if (checked && !pressed) {
      // the lighter face of a checked button
      RECT in = r;
      InflateRect(&in, -1, -1);
      // Halfway between face and highlight for each channel: 192 and 255 give 223. While the
      // button is held down the plain face stays.
      const COLORREF f = GetSysColor(COLOR_3DFACE), l = GetSysColor(COLOR_3DHILIGHT);
      HBRUSH br = CreateSolidBrush(
          RGB((GetRValue(f) + GetRValue(l)) / 2, (GetGValue(f) + GetGValue(l)) / 2, (GetBValue(f) + GetBValue(l)) / 2));
      FillRect(dc, &in, br);
      DeleteObject(br);
    }
    RECT edge = r;
    if (flat) {
      // A flat button at rest gets no edge at all; only the hot one is raised.
      if (pressed || checked) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
      else if (hot) DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    } else {
      DrawEdge(dc, &edge, (pressed || checked) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    DrawImage(dc, st, shown, r, pressed || checked);
  }
  EndPaint(h, &ps);
}

// ---- mouse ---------------------------------------------------------------------------
int HitIndex(ToolState* st, POINT p) {
  // Separators count as hits too, so callers that want a button must test IsSep. The result is -1
  // over empty space.
  for (int i = 0; i < (int)st->rects.size(); ++i)
    if (!(st->buttons[i].fsState & TBSTATE_HIDDEN) && PtInRect(&st->rects[i], p)) return i;
  return -1;
}

// The single place that moves the hot button with a notification. It reads the command id through
// st->hot, so that index must still be valid here; inserting and deleting buttons reset it for
// this reason.
void SetHot(HWND h, ToolState* st, int hot, DWORD flags) {
  if (hot == st->hot) return;
  NMTBHOTITEM nm{};
  nm.idOld = st->hot >= 0 ? st->buttons[st->hot].idCommand : 0;
  nm.idNew = hot >= 0 ? st->buttons[hot].idCommand : 0;
  // Going to no button adds HICF_LEAVING and coming from none adds HICF_ENTERING; the id on that
  // side is 0.
  nm.dwFlags = flags | (hot < 0 ? HICF_LEAVING : 0) | (st->hot < 0 ? HICF_ENTERING : 0);
  if (Notify(h, st, nm.hdr, TBN_HOTITEMCHANGE)) return;  // refused
  // Both the old and the new button change their look, so each is invalidated while st->hot names
  // it.
  RedrawButton(h, st, st->hot);
  st->hot = hot;
  RedrawButton(h, st, st->hot);
}

void Relay(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->tips || !IsWindow(st->tips)) return;
  // The tip window expects a whole MSG, so one is put together from the arguments, with time and
  // cursor position left at zero.
  MSG m{h, msg, wParam, lParam, 0, {0, 0}};
  SendMessage(st->tips, TTM_RELAYEVENT, 0, (LPARAM)&m);
}

// Carries out a completed click: first the check state changes, then the command goes out, so the
// receiver already finds the new state.
void Click(HWND h, ToolState* st, int i) {
  TBBUTTON& b = st->buttons[i];
  // TBSTYLE_CHECKGROUP is made of two bits, so the whole mask is compared; testing for any bit
  // would also catch plain check buttons.
  if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    // A checked group button stays checked when clicked again, so a click cannot empty its group.
    // The command is sent all the same.
    if (!(b.fsState & TBSTATE_CHECKED)) {
      // the group: the check-group buttons next to it, up to a separator or another kind
      for (int k = i - 1; k >= 0 && (st->buttons[k].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; --k)
        st->buttons[k].fsState &= ~TBSTATE_CHECKED, RedrawButton(h, st, k);
      for (int k = i + 1;
           k < (int)st->buttons.size() && (st->buttons[k].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; ++k)
        st->buttons[k].fsState &= ~TBSTATE_CHECKED, RedrawButton(h, st, k);
      b.fsState |= TBSTATE_CHECKED;
    }
  } else if (b.fsStyle & TBSTYLE_CHECK) {
    b.fsState ^= TBSTATE_CHECKED;
  }
  RedrawButton(h, st, i);
  // Copied before sending: the receiver may insert or delete buttons, after which the reference b
  // would no longer be valid.
  const int id = b.idCommand;
  if (HWND to = NotifyWindow(h, st))
    SendMessage(to, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)(uintptr_t)HwndToValue(h));
}

// Ends a press without a click, and does nothing if none is under way. Clearing the index first
// makes a nested call harmless, such as the one that comes through WM_CAPTURECHANGED.
void EndPress(HWND h, ToolState* st) {
  if (st->pressed < 0) return;
  const int i = st->pressed;
  st->pressed = -1;
  if (i < (int)st->buttons.size()) {
    st->buttons[i].fsState &= ~TBSTATE_PRESSED;
    RedrawButton(h, st, i);
  }
}

// Common path of the messages that switch one state bit. The result tells whether the button
// exists, not whether anything changed.
BOOL SetStateBits(HWND h, ToolState* st, int id, BYTE bits, bool on) {
  int i = IndexOf(st, id);
  if (i < 0) return FALSE;
  BYTE& s = st->buttons[i].fsState;
  const BYTE old = s;
  s = on ? (BYTE)(s | bits) : (BYTE)(s & ~bits);
  // Setting a bit to the value it has causes no repaint, which matters to callers that refresh all
  // their buttons again and again.
  if (old != s) {
    // Hiding or showing moves the buttons behind it; the other bits change only the button's own
    // look.
    if ((bits & TBSTATE_HIDDEN)) Layout(h, st), Redraw(h);
    else RedrawButton(h, st, i);
    // A button disabled while held loses its press, so letting go of the mouse over it does not
    // send a command.
    if ((bits & TBSTATE_ENABLED) && !on && st->pressed == i) EndPress(h, st);
    if ((bits & TBSTATE_ENABLED) && !on && st->hot == i) st->hot = -1;
  }
  return TRUE;
}

// Adds a strip and returns the number of its first image, or -1 on failure: after strips of 5 and
// 3 the next one starts at 8. The bar's image numbers depend on this order.
int AddBitmap(ToolState* st, int count, const TBADDBITMAP* ab) {
  if (!ab || count <= 0) return -1;
  Strip s;
  s.count = count;
  // With an instance nID is a resource id, and the bitmap loaded from it belongs to the bar. An
  // instance of -1 stands for the system's own bitmaps, for which LoadBitmap wants null.
  if (ab->hInst) {
    s.bitmap = LoadBitmap(ab->hInst == (HINSTANCE)-1 ? nullptr : ab->hInst, MAKEINTRESOURCE(ab->nID));
    s.owned = true;
    s.id = ab->nID;
  } else {
    // Without an instance nID is itself a bitmap handle. It stays with the caller, who must keep
    // it alive while the bar uses it.
    s.bitmap = (HBITMAP)ab->nID;
  }
  if (!s.bitmap) return -1;
  int first = 0;
  for (const Strip& k : st->strips) first += k.count;
  st->strips.push_back(std::move(s));
  return first;
}

// The strip that was added from (hInstOld, nIDOld) takes the new bitmap.
bool ReplaceBitmap(ToolState* st, const TBREPLACEBITMAP* rb) {
  if (!rb) return false;
  for (Strip& s : st->strips) {
    // A strip loaded from a resource is recognised by its id alone, one added by handle by that
    // handle. Only the first match is replaced.
    const bool match = rb->hInstOld ? s.owned && s.id == rb->nIDOld : (!s.owned && s.bitmap == (HBITMAP)rb->nIDOld);
    if (!match) continue;
    TBADDBITMAP ab{rb->hInstNew, rb->nIDNew};
    // The new bitmap is loaded into a scratch state first, so if that fails the old strip is left
    // as it was. A button count of zero or less keeps the old count.
    ToolState tmp;
    if (AddBitmap(&tmp, rb->nButtons > 0 ? rb->nButtons : s.count, &ab) < 0) return false;
    if (s.owned && s.bitmap) DeleteObject(s.bitmap);
    // Takes the same place in the list, so the images of the strips in front keep their numbers.
    // The cached pixels of the old bitmap go with it.
    s = std::move(tmp.strips.front());
    tmp.strips.clear();
    return true;
  }
  return false;
}

bool InsertButtons(HWND h, ToolState* st, int at, int n, const TBBUTTON* in) {
  // Adding no buttons at all is allowed, even with a null pointer.
  if (n < 0 || (n > 0 && !in)) return false;
  // A position past the end appends and a negative one inserts at the front.
  at = std::clamp(at, 0, (int)st->buttons.size());
  st->buttons.insert(st->buttons.begin() + at, in, in + n);
  if (st->pressed >= at) st->pressed = -1;
  // The hot index may now name another button; the next mouse move over a flat bar finds the right
  // one again.
  st->hot = -1;
  Layout(h, st);
  Redraw(h);
  return true;
}

void FillButtonInfo(const TBBUTTON& b, const RECT& r, TBBUTTONINFO* bi) {
  if (bi->dwMask & TBIF_COMMAND) bi->idCommand = b.idCommand;
  if (bi->dwMask & TBIF_IMAGE) bi->iImage = b.iBitmap;
  if (bi->dwMask & TBIF_STATE) bi->fsState = b.fsState;
  if (bi->dwMask & TBIF_STYLE) bi->fsStyle = b.fsStyle;
  if (bi->dwMask & TBIF_LPARAM) bi->lParam = b.dwData;
  // The width comes from the layout and not from the button, so a hidden button reports 0.
  if (bi->dwMask & TBIF_SIZE) bi->cx = (WORD)(r.right - r.left);
  if ((bi->dwMask & TBIF_TEXT) && bi->pszText && bi->cchText > 0) bi->pszText[0] = 0;
}

// ---- the window procedure: one handler a message ----

LRESULT OnNcDestroy(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Destroys only what the bar made itself: its own tip window and the bitmaps it loaded. Tips and
  // bitmaps that were handed in are left to their owners.
  if (st->ownsTips && st->tips && IsWindow(st->tips)) DestroyWindow(st->tips);
  for (Strip& s : st->strips)
    if (s.owned && s.bitmap) DeleteObject(s.bitmap);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnCreate(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Tips are made only if the style is there at creation. The class has to be registered before
  // the window can be created; the tools themselves are added by SyncTips when Layout runs.
  if (Style(h) & TBSTYLE_TOOLTIPS) {
    quilex::controls::RegisterClasses();
    st->tips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
    // If the creation fails tips stays null, and the functions that use it return early.
    st->ownsTips = st->tips != nullptr;
  }
  return 0;
}

LRESULT OnSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // With TBSTYLE_WRAPABLE the width decides where rows end, so the buttons are placed again.
  Layout(h, st);
  Redraw(h);
  return 0;
}

LRESULT OnPaint(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Paint(h, st);
  return 0;
}

LRESULT OnEnable(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Redraw(h);
  return 0;
}

LRESULT OnNotify(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // the tool tips ask their owner (this bar); the notification window answers
  auto* hdr = (NMHDR*)lParam;
  // Anything that does not come from the bar's own tip window is answered with 0. The reply must
  // go back unchanged, as it belongs to the conversation between the tips and the notification
  // window.
  if (hdr && hdr->hwndFrom == st->tips)
    if (HWND to = NotifyWindow(h, st)) return SendMessage(to, WM_NOTIFY, wParam, lParam);
  return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK
LRESULT OnLButtonDown(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int i = HitIndex(st, p);
  // Clicks on gaps, separators and disabled buttons are swallowed here and do not reach
  // DefWindowProc.
  if (i < 0 || IsSep(st->buttons[i]) || !(st->buttons[i].fsState & TBSTATE_ENABLED) || !IsWindowEnabled(h)) return 0;
  // A drop-down button acts on the press, not on the release: it sends TBN_DROPDOWN and no
  // WM_COMMAND, and the mouse is not captured.
  if (st->buttons[i].fsStyle & TBSTYLE_DROPDOWN) {
    NMTOOLBAR nm{};
    nm.iItem = st->buttons[i].idCommand;
    nm.tbButton = st->buttons[i];
    nm.rcButton = st->rects[i];
    st->buttons[i].fsState |= TBSTATE_PRESSED;
    RedrawButton(h, st, i);
    // Paints the pressed look at once, since the handler may run a menu loop and return only much
    // later.
    UpdateWindow(h);
    Notify(h, st, nm.hdr, TBN_DROPDOWN);
    // The handler may have destroyed the window or removed buttons, so the state is looked up
    // again and the index checked before either is used.
    if (StateOf(h) == st && i < (int)st->buttons.size()) {
      st->buttons[i].fsState &= ~TBSTATE_PRESSED;
      RedrawButton(h, st, i);
    }
    return 0;
  }
  st->pressed = i;
  st->pressedIn = true;
  st->buttons[i].fsState |= TBSTATE_PRESSED;
  RedrawButton(h, st, i);
  // With the capture the release arrives here even when the mouse has left the bar, so a press
  // cannot stay stuck.
  SetCapture(h);
  return 0;
}

LRESULT OnMouseMove(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int i = HitIndex(st, p);
  // While a button is held the others do not react. It only pops up when the mouse leaves it and
  // goes down again on return, and pressedIn remembers which, so that the release knows whether it
  // counts.
  if (st->pressed >= 0) {
    const bool in = i == st->pressed;
    if (in != st->pressedIn) {
      st->pressedIn = in;
      BYTE& s = st->buttons[st->pressed].fsState;
      s = in ? (BYTE)(s | TBSTATE_PRESSED) : (BYTE)(s & ~TBSTATE_PRESSED);
      RedrawButton(h, st, st->pressed);
    }
    return 0;
  }
  if (Style(h) & TBSTYLE_FLAT) {
    // Only enabled buttons can become hot; over anything else the hot button is cleared.
    const int hot = (i >= 0 && !IsSep(st->buttons[i]) && (st->buttons[i].fsState & TBSTATE_ENABLED)) ? i : -1;
    SetHot(h, st, hot, HICF_MOUSE);
    // A request for WM_MOUSELEAVE serves once, so it is repeated with the first move after each
    // leave. If the request fails the next move tries again.
    if (!st->tracking) {
      TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
      st->tracking = TrackMouseEvent(&tme) != FALSE;
    }
  }
  return 0;
}

LRESULT OnMouseleave(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->tracking = false;
  // During a press the hot button is left alone, since the mouse is expected to come back.
  if (st->pressed < 0) SetHot(h, st, -1, HICF_MOUSE);
  return 0;
}

LRESULT OnLButtonUp(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->pressed < 0) return 0;
  // Both values are saved because EndPress clears the index.
  const int i = st->pressed;
  const bool in = st->pressedIn;
  // Has to come before ReleaseCapture, which sends WM_CAPTURECHANGED at once; by then there is no
  // press left to cancel.
  EndPress(h, st);
  if (GetCapture() == h) ReleaseCapture();
  // The click comes last, when press and capture are already cleaned up, because the receiver of
  // the command may do anything, including opening a dialog.
  if (in && i < (int)st->buttons.size() && (st->buttons[i].fsState & TBSTATE_ENABLED)) Click(h, st, i);
  return 0;
}

LRESULT OnCaptureChanged(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Another window took the mouse, so the press ends without a click. lParam is the window that
  // gains the capture; the bar taking it again changes nothing.
  if (st->pressed >= 0 && (HWND)lParam != h) EndPress(h, st);
  return 0;
}

LRESULT OnRButtonUp(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  NMHDR hdr{};
  Notify(h, st, hdr, NM_RCLICK);
  return 0;
}

// ---- messages ----
LRESULT OnTbButtonStructSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }

LRESULT OnTbAddBitmap(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AddBitmap(st, (int)wParam, (const TBADDBITMAP*)lParam);
}

LRESULT OnTbReplacebitmap(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!ReplaceBitmap(st, (const TBREPLACEBITMAP*)lParam)) return FALSE;
  Redraw(h);
  return TRUE;
}

LRESULT OnTbAddButtons(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Adding is inserting at the end, so both take the same path.
  return InsertButtons(h, st, (int)st->buttons.size(), (int)wParam, (const TBBUTTON*)lParam);
}

LRESULT OnTbInsertButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return InsertButtons(h, st, (int)wParam, 1, (const TBBUTTON*)lParam);
}

LRESULT OnTbDeleteButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= (int)st->buttons.size()) return FALSE;
  // The tool is found by the id that the button still has, so this must precede the erase.
  if (!IsSep(st->buttons[i])) DropTip(st, h, st->buttons[i].idCommand);
  // Also before the erase: the release leads to OnCaptureChanged, which ends the press through an
  // index that must still be valid.
  if (st->pressed == i && GetCapture() == h) ReleaseCapture();
  st->pressed = -1;
  st->hot = -1;
  st->buttons.erase(st->buttons.begin() + i);
  Layout(h, st);
  Redraw(h);
  return TRUE;
}

LRESULT OnTbGetButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  if (i < 0 || i >= (int)st->buttons.size() || !lParam) return FALSE;
  *(TBBUTTON*)lParam = st->buttons[i];
  return TRUE;
}

LRESULT OnTbButtonCount(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->buttons.size();
}

LRESULT OnTbCommandToIndex(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return IndexOf(st, (int)wParam);
}

LRESULT OnTbGetItemRect(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = (int)wParam;
  // Takes a position and refuses a hidden button. TB_GETRECT below takes a command id and answers
  // for a hidden button with an empty rectangle.
  if (i < 0 || i >= (int)st->buttons.size() || !lParam || (st->buttons[i].fsState & TBSTATE_HIDDEN)) return FALSE;
  *(RECT*)lParam = st->rects[i];
  return TRUE;
}

LRESULT OnTbGetRect(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = IndexOf(st, (int)wParam);
  if (i < 0 || !lParam) return FALSE;
  *(RECT*)lParam = st->rects[i];
  return TRUE;
}

LRESULT OnTbSetButtonSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Width in the low word and height in the high word. The floor of 1 keeps the buttons from
  // collapsing to nothing.
  st->button = SIZE{std::max<int>(1, LOWORD(lParam)), std::max<int>(1, HIWORD(lParam))};
  Layout(h, st);
  Redraw(h);
  return TRUE;
}

LRESULT OnTbSetBitmapSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->bitmap = SIZE{std::max<int>(1, LOWORD(lParam)), std::max<int>(1, HIWORD(lParam))};
  // Buttons grow to fit the image plus 7 but do not shrink: images of 24 by 24 raise the default
  // 23 by 22 to 31 by 31, and smaller images later leave it there. A caller who wants smaller
  // buttons sets their size afterwards.
  st->button = SIZE{std::max<int>(st->button.cx, st->bitmap.cx + 7), std::max<int>(st->button.cy, st->bitmap.cy + 7)};
  Layout(h, st);
  Redraw(h);
  return TRUE;
}

LRESULT OnTbGetButtonSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MAKELONG(st->button.cx, st->button.cy);
}

LRESULT OnTbEnableButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the low word is the flag; the CToolBarCtrl methods pack it with MAKELONG. The four
  // handlers after this one work alike.
  return SetStateBits(h, st, (int)wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
}

LRESULT OnTbCheckButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SetStateBits(h, st, (int)wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
}

LRESULT OnTbPressbutton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SetStateBits(h, st, (int)wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
}

LRESULT OnTbHideButton(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SetStateBits(h, st, (int)wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
}

LRESULT OnTbIndeterminate(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SetStateBits(h, st, (int)wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
}

// TB_ISBUTTONENABLED, TB_ISBUTTONCHECKED, TB_ISBUTTONPRESSED, TB_ISBUTTONHIDDEN, TB_ISBUTTONINDETERMINATE
LRESULT OnTbIsButtonEnabled(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // One handler for five questions, with msg choosing the bit. An unknown id gives 0, the same as
  // a bit that is off.
  const int i = IndexOf(st, (int)wParam);
  if (i < 0) return 0;
  const BYTE bit = msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                   : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                   : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                   : msg == TB_ISBUTTONHIDDEN  ? TBSTATE_HIDDEN
                                               : TBSTATE_INDETERMINATE;
  return (st->buttons[i].fsState & bit) ? TRUE : FALSE;
}

LRESULT OnTbSetState(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = IndexOf(st, (int)wParam);
  if (i < 0) return FALSE;
  const BYTE old = st->buttons[i].fsState;
  // Replaces the whole set of bits, so a caller who wants to change just one must pass the others
  // along.
  st->buttons[i].fsState = (BYTE)LOWORD(lParam);
  // The exclusive or leaves the bits that changed. A change to hidden or wrap moves other buttons;
  // any other one needs only this button repainted.
  if ((old ^ st->buttons[i].fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP)) Layout(h, st), Redraw(h);
  else RedrawButton(h, st, i);
  if (!(st->buttons[i].fsState & TBSTATE_ENABLED) && st->pressed == i) EndPress(h, st);
  return TRUE;
}

LRESULT OnTbGetState(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = IndexOf(st, (int)wParam);
  return i < 0 ? -1 : st->buttons[i].fsState;
}

LRESULT OnTbSetcmdid(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Here wParam is a position and not a command id.
  const int i = (int)wParam;
  if (i < 0 || i >= (int)st->buttons.size()) return FALSE;
  // The old tool goes first and SyncTips then adds one under the new id; the other way round a
  // tool would remain for an id that no button has.
  if (!IsSep(st->buttons[i])) DropTip(st, h, st->buttons[i].idCommand);
  st->buttons[i].idCommand = (int)lParam;
  SyncTips(h, st);
  return TRUE;
}

LRESULT OnTbChangebitmap(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = IndexOf(st, (int)wParam);
  if (i < 0) return FALSE;
  st->buttons[i].iBitmap = (int)LOWORD(lParam);
  RedrawButton(h, st, i);
  return TRUE;
}

LRESULT OnTbGetBitmap(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = IndexOf(st, (int)wParam);
  // For a separator this is its width; -1 means an unknown id.
  return i < 0 ? -1 : st->buttons[i].iBitmap;
}

LRESULT OnTbSetindent(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->indent = (int)wParam;
  Layout(h, st);
  Redraw(h);
  return TRUE;
}

LRESULT OnTbGetRows(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->rows; }

LRESULT OnTbSetRows(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }

LRESULT OnTbGetMaxSize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return FALSE;
  *(SIZE*)lParam = st->extent;
  return TRUE;
}

LRESULT OnTbAutosize(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = Style(h);
  // This style leaves the size of the bar to its parent.
  if (style & CCS_NORESIZE) return 0;
  HWND parent = GetParent(h);
  if (!parent) return 0;
  RECT pc;
  GetClientRect(parent, &pc);
  // The height of all rows, plus 2 for the divider at the top unless the style leaves it out: one
  // row of 22 makes the bar 24 high.
  const int height = st->extent.cy + ((style & CCS_NODIVIDER) ? 0 : 2);
  const int y = (style & CCS_NOPARENTALIGN) ? 0 : ((style & 3) == CCS_BOTTOM ? pc.bottom - height : 0);
  SetWindowPos(h, nullptr, 0, y, pc.right, height,
               SWP_NOZORDER | SWP_NOACTIVATE | ((style & CCS_NOMOVEY) ? SWP_NOMOVE : 0));
  return 0;
}

LRESULT OnTbGetToolTips(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return (LRESULT)st->tips; }

LRESULT OnTbSetToolTips(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A tip window the bar created is destroyed when another takes its place; one that was handed in
  // is only let go.
  if (st->ownsTips && st->tips && st->tips != (HWND)wParam && IsWindow(st->tips)) DestroyWindow(st->tips);
  st->tips = (HWND)wParam;
  // The new tip window stays with its giver, so OnNcDestroy will not destroy it.
  st->ownsTips = false;
  SyncTips(h, st);
  return 0;
}

LRESULT OnTbSetparent(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Returns the window that was notified until now, which is the parent if none had been set. A
  // null handle goes back to the parent.
  HWND old = NotifyWindow(h, st);
  st->notify = (HWND)wParam;
  return (LRESULT)old;
}

LRESULT OnTbGetHotItem(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->hot; }

LRESULT OnTbSetHotItem(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int old = st->hot;
  const int i = (int)wParam;
  // A bad index or a separator clears the hot button. The notification window is asked here as
  // well and may refuse; the previous index is returned either way.
  SetHot(h, st, (i >= 0 && i < (int)st->buttons.size() && !IsSep(st->buttons[i])) ? i : -1, HICF_OTHER);
  return old;
}

LRESULT OnTbHitTest(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return -1;
  const int i = HitIndex(st, *(POINT*)lParam);
  if (i < 0) return -1;
  // Separators are reported as negative numbers so that a caller can tell them from buttons: index
  // 3 comes back as -4.
  return IsSep(st->buttons[i]) ? -1 - i : i;
}

LRESULT OnTbGetButtonInfo(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* bi = (TBBUTTONINFO*)lParam;
  if (!bi) return -1;
  // wParam is a command id unless TBIF_BYINDEX says it is a position, which is why the range is
  // tested for both cases.
  const int i = (bi->dwMask & TBIF_BYINDEX) ? (int)wParam : IndexOf(st, (int)wParam);
  if (i < 0 || i >= (int)st->buttons.size()) return -1;
  FillButtonInfo(st->buttons[i], st->rects[i], bi);
  return i;
}

LRESULT OnTbSetButtonInfo(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* bi = (TBBUTTONINFO*)lParam;
  if (!bi) return FALSE;
  const int i = (bi->dwMask & TBIF_BYINDEX) ? (int)wParam : IndexOf(st, (int)wParam);
  if (i < 0 || i >= (int)st->buttons.size()) return FALSE;
  TBBUTTON& b = st->buttons[i];
  if (bi->dwMask & TBIF_COMMAND) {
    // Drops the tool under the old id; Layout at the end adds one for the new id.
    if (!IsSep(b)) DropTip(st, h, b.idCommand);
    b.idCommand = bi->idCommand;
  }
  if (bi->dwMask & TBIF_IMAGE) b.iBitmap = bi->iImage;
  if (bi->dwMask & TBIF_STATE) b.fsState = bi->fsState;
  if (bi->dwMask & TBIF_STYLE) b.fsStyle = bi->fsStyle;
  if (bi->dwMask & TBIF_LPARAM) b.dwData = bi->lParam;
  // The width of a separator is kept in iBitmap. The style is stored before this, so a button
  // turned into a separator by the same call gets its width too.
  if ((bi->dwMask & TBIF_SIZE) && IsSep(b)) b.iBitmap = bi->cx;
  Layout(h, st);
  Redraw(h);
  return TRUE;
}

LRESULT OnTbSetStyle(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Changes only the low word, where the toolbar's own styles are. The WS_ bits in the high word,
  // such as visibility, stay.
  SetWindowLong(h, GWL_STYLE, (LONG)((Style(h) & 0xFFFF0000u) | (lParam & 0xFFFF)));
  Layout(h, st);
  Redraw(h);
  return 0;
}

LRESULT OnTbGetStyle(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return Style(h) & 0xFFFF; }

LRESULT OnTbSetExtendedStyle(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The value is kept for TB_GETEXTENDEDSTYLE and changes nothing else in the bar.
  DWORD old = st->exStyle;
  st->exStyle = (DWORD)lParam;
  return old;
}

LRESULT OnTbGetExtendedStyle(HWND h, ToolState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return st->exStyle; }

// Ties each message to its handler. The five TB_ISBUTTON messages share a handler that looks at
// msg, so a further one added to it needs its own case there.
constexpr auto kToolProcRoutes = Control<ToolState, kState>::Table({
    {WM_NCDESTROY, OnNcDestroy},
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_ERASEBKGND, NoEraseHandler<ToolState>},
    {WM_PAINT, OnPaint},
    {WM_ENABLE, OnEnable},
    {WM_NOTIFY, OnNotify},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_MOUSELEAVE, OnMouseleave},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_RBUTTONUP, OnRButtonUp},
    {TB_BUTTONSTRUCTSIZE, OnTbButtonStructSize},
    {TB_ADDBITMAP, OnTbAddBitmap},
    {TB_REPLACEBITMAP, OnTbReplacebitmap},
    {TB_ADDBUTTONS, OnTbAddButtons},
    {TB_INSERTBUTTON, OnTbInsertButton},
    {TB_DELETEBUTTON, OnTbDeleteButton},
    {TB_GETBUTTON, OnTbGetButton},
    {TB_BUTTONCOUNT, OnTbButtonCount},
    {TB_COMMANDTOINDEX, OnTbCommandToIndex},
    {TB_GETITEMRECT, OnTbGetItemRect},
    {TB_GETRECT, OnTbGetRect},
    {TB_SETBUTTONSIZE, OnTbSetButtonSize},
    {TB_SETBITMAPSIZE, OnTbSetBitmapSize},
    {TB_GETBUTTONSIZE, OnTbGetButtonSize},
    {TB_ENABLEBUTTON, OnTbEnableButton},
    {TB_CHECKBUTTON, OnTbCheckButton},
    {TB_PRESSBUTTON, OnTbPressbutton},
    {TB_HIDEBUTTON, OnTbHideButton},
    {TB_INDETERMINATE, OnTbIndeterminate},
    {TB_ISBUTTONENABLED, OnTbIsButtonEnabled},
    {TB_ISBUTTONCHECKED, OnTbIsButtonEnabled},
    {TB_ISBUTTONPRESSED, OnTbIsButtonEnabled},
    {TB_ISBUTTONHIDDEN, OnTbIsButtonEnabled},
    {TB_ISBUTTONINDETERMINATE, OnTbIsButtonEnabled},
    {TB_SETSTATE, OnTbSetState},
    {TB_GETSTATE, OnTbGetState},
    {TB_SETCMDID, OnTbSetcmdid},
    {TB_CHANGEBITMAP, OnTbChangebitmap},
    {TB_GETBITMAP, OnTbGetBitmap},
    {TB_SETINDENT, OnTbSetindent},
    {TB_GETROWS, OnTbGetRows},
    {TB_SETROWS, OnTbSetRows},
    {TB_GETMAXSIZE, OnTbGetMaxSize},
    {TB_AUTOSIZE, OnTbAutosize},
    {TB_GETTOOLTIPS, OnTbGetToolTips},
    {TB_SETTOOLTIPS, OnTbSetToolTips},
    {TB_SETPARENT, OnTbSetparent},
    {TB_GETHOTITEM, OnTbGetHotItem},
    {TB_SETHOTITEM, OnTbSetHotItem},
    {TB_HITTEST, OnTbHitTest},
    {TB_GETBUTTONINFO, OnTbGetButtonInfo},
    {TB_SETBUTTONINFO, OnTbSetButtonInfo},
    {TB_SETSTYLE, OnTbSetStyle},
    {TB_GETSTYLE, OnTbGetStyle},
    {TB_SETEXTENDEDSTYLE, OnTbSetExtendedStyle},
    {TB_GETEXTENDEDSTYLE, OnTbGetExtendedStyle},
});

// Passes the mouse messages to the tips before the handlers run, because a handler can delete
// buttons or the bar itself. The state may still be null here, for messages outside its lifetime.
LRESULT CALLBACK ToolProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // the tool tips see the mouse first
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN ||
      msg == WM_RBUTTONUP || msg == WM_LBUTTONDBLCLK)
    if (ToolState* st = StateOf(h)) Relay(h, st, msg, wParam, lParam);
  return Control<ToolState, kState>::Run(kToolProcRoutes, h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC ToolBarWindowProc() { return ToolProc; }
}  // namespace quilex::controls

// ---- CToolBarCtrl ----------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Makes sure the class name is known before the window is created from it.
  quilex::controls::RegisterClasses();
  return CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
// Works only inside members, as it uses m_hWnd. The casts let handles, pointers and numbers pass
// through the same macro.
#define QX_SEND(m, w, l) ::SendMessage(m_hWnd, (m), (WPARAM)(w), (LPARAM)(l))
// The flag goes into the low word, where the handlers look for it. The result is FALSE if no
// button has this id.
BOOL CToolBarCtrl::EnableButton(int nID, BOOL b) { return (BOOL)QX_SEND(TB_ENABLEBUTTON, nID, MAKELONG(b, 0)); }
BOOL CToolBarCtrl::CheckButton(int nID, BOOL b) { return (BOOL)QX_SEND(TB_CHECKBUTTON, nID, MAKELONG(b, 0)); }
BOOL CToolBarCtrl::PressButton(int nID, BOOL b) { return (BOOL)QX_SEND(TB_PRESSBUTTON, nID, MAKELONG(b, 0)); }
BOOL CToolBarCtrl::HideButton(int nID, BOOL b) { return (BOOL)QX_SEND(TB_HIDEBUTTON, nID, MAKELONG(b, 0)); }
BOOL CToolBarCtrl::Indeterminate(int nID, BOOL b) { return (BOOL)QX_SEND(TB_INDETERMINATE, nID, MAKELONG(b, 0)); }
BOOL CToolBarCtrl::IsButtonEnabled(int nID) const { return (BOOL)QX_SEND(TB_ISBUTTONENABLED, nID, 0); }
BOOL CToolBarCtrl::IsButtonChecked(int nID) const { return (BOOL)QX_SEND(TB_ISBUTTONCHECKED, nID, 0); }
BOOL CToolBarCtrl::IsButtonPressed(int nID) const { return (BOOL)QX_SEND(TB_ISBUTTONPRESSED, nID, 0); }
BOOL CToolBarCtrl::IsButtonHidden(int nID) const { return (BOOL)QX_SEND(TB_ISBUTTONHIDDEN, nID, 0); }
// Sets all the state bits at once, unlike the methods above that switch one.
BOOL CToolBarCtrl::SetState(int nID, UINT nState) { return (BOOL)QX_SEND(TB_SETSTATE, nID, MAKELONG(nState, 0)); }
int CToolBarCtrl::GetState(int nID) const { return (int)QX_SEND(TB_GETSTATE, nID, 0); }
int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  TBADDBITMAP ab{AfxGetResourceHandle(), nBitmapID};
  // With a null instance the bar would take the id for a bitmap handle, so -1 is sent instead and
  // the id is looked up among the system's bitmaps.
  if (!ab.hInst) ab.hInst = (HINSTANCE)-1;
  return (int)QX_SEND(TB_ADDBITMAP, nNumButtons, &ab);
}
int CToolBarCtrl::AddBitmap(int nNumButtons, HBITMAP hBitmap) {
  // The null instance marks the second value as a handle. The bar reads the pixels only when it
  // first draws them and does not delete the bitmap, so the caller must keep it.
  TBADDBITMAP ab{nullptr, (UINT_PTR)hBitmap};
  return (int)QX_SEND(TB_ADDBITMAP, nNumButtons, &ab);
}
BOOL CToolBarCtrl::AddButtons(int n, LPTBBUTTON p) { return (BOOL)QX_SEND(TB_ADDBUTTONS, n, p); }
BOOL CToolBarCtrl::InsertButton(int i, LPTBBUTTON p) { return (BOOL)QX_SEND(TB_INSERTBUTTON, i, p); }
BOOL CToolBarCtrl::DeleteButton(int i) { return (BOOL)QX_SEND(TB_DELETEBUTTON, i, 0); }
BOOL CToolBarCtrl::GetButton(int i, LPTBBUTTON p) const { return (BOOL)QX_SEND(TB_GETBUTTON, i, p); }
int CToolBarCtrl::GetButtonCount() const { return (int)QX_SEND(TB_BUTTONCOUNT, 0, 0); }
// An unknown id gives -1, which as a UINT is the largest value; compare it with (UINT)-1 and not
// with a test below zero.
UINT CToolBarCtrl::CommandToIndex(UINT nID) const { return (UINT)QX_SEND(TB_COMMANDTOINDEX, nID, 0); }
BOOL CToolBarCtrl::GetItemRect(int i, LPRECT r) const { return (BOOL)QX_SEND(TB_GETITEMRECT, i, r); }
BOOL CToolBarCtrl::GetRect(int nID, LPRECT r) const { return (BOOL)QX_SEND(TB_GETRECT, nID, r); }
void CToolBarCtrl::SetButtonStructSize(int n) { QX_SEND(TB_BUTTONSTRUCTSIZE, n, 0); }
BOOL CToolBarCtrl::SetButtonSize(CSize s) { return (BOOL)QX_SEND(TB_SETBUTTONSIZE, 0, MAKELONG(s.cx, s.cy)); }
BOOL CToolBarCtrl::SetBitmapSize(CSize s) { return (BOOL)QX_SEND(TB_SETBITMAPSIZE, 0, MAKELONG(s.cx, s.cy)); }
CSize CToolBarCtrl::GetButtonSize() const {
  // Width and height come back packed in one value, 16 bits each.
  LRESULT r = QX_SEND(TB_GETBUTTONSIZE, 0, 0);
  return CSize(LOWORD(r), HIWORD(r));
}
void CToolBarCtrl::AutoSize() { QX_SEND(TB_AUTOSIZE, 0, 0); }
CWnd* CToolBarCtrl::GetToolTips() const { return CWnd::FromHandle((HWND)QX_SEND(TB_GETTOOLTIPS, 0, 0)); }
// A null pointer takes the tips away from the bar.
void CToolBarCtrl::SetToolTips(CWnd* pTip) { QX_SEND(TB_SETTOOLTIPS, pTip ? pTip->m_hWnd : nullptr, 0); }
// Changes who is notified, not the window's parent; null means the parent again.
void CToolBarCtrl::SetOwner(CWnd* pWnd) { QX_SEND(TB_SETPARENT, pWnd ? pWnd->m_hWnd : nullptr, 0); }
BOOL CToolBarCtrl::SetCmdID(int i, UINT nID) { return (BOOL)QX_SEND(TB_SETCMDID, i, nID); }
int CToolBarCtrl::GetHotItem() const { return (int)QX_SEND(TB_GETHOTITEM, 0, 0); }
int CToolBarCtrl::SetHotItem(int nHot) { return (int)QX_SEND(TB_SETHOTITEM, nHot, 0); }
int CToolBarCtrl::HitTest(LPPOINT ppt) const { return (int)QX_SEND(TB_HITTEST, 0, ppt); }
// Takes a command id, or a position if the caller puts TBIF_BYINDEX in the mask. Returns the
// button's index, or -1.
int CToolBarCtrl::GetButtonInfo(int nID, TBBUTTONINFO* p) const { return (int)QX_SEND(TB_GETBUTTONINFO, nID, p); }
BOOL CToolBarCtrl::SetButtonInfo(int nID, TBBUTTONINFO* p) { return (BOOL)QX_SEND(TB_SETBUTTONINFO, nID, p); }
DWORD CToolBarCtrl::GetStyle() const { return (DWORD)QX_SEND(TB_GETSTYLE, 0, 0); }
// Only the low 16 bits of the value take effect.
void CToolBarCtrl::SetStyle(DWORD dwStyle) { QX_SEND(TB_SETSTYLE, 0, dwStyle); }
DWORD CToolBarCtrl::SetExtendedStyle(DWORD s) { return (DWORD)QX_SEND(TB_SETEXTENDEDSTYLE, 0, s); }
DWORD CToolBarCtrl::GetExtendedStyle() const { return (DWORD)QX_SEND(TB_GETEXTENDEDSTYLE, 0, 0); }
int CToolBarCtrl::GetRows() const { return (int)QX_SEND(TB_GETROWS, 0, 0); }
#undef QX_SEND
