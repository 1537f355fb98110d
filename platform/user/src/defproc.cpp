// The default window procedure and its hit test.
#include "window_internal.h"
#include <platform/mbstring.h>
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- the default window procedure ------------------------------------------------------------------------
static LRESULT HitTest(HWND hWnd, POINT pt) {
  // Rectangles here are in screen coordinates, as is pt. A point outside the window, or a handle
  // that is no window, gives HTNOWHERE.
  LockedWnd w(hWnd);
  if (!w) return HTNOWHERE;
  RECT wr = ScreenRect(w);
  if (!Contains(wr, pt)) return HTNOWHERE;
  POINT o = ClientOrigin(w);
  // The client rectangle is rebuilt on the screen from its origin and its size, since rcClient
  // itself is kept relative to the window.
  RECT cr{o.x, o.y, o.x + w->rcClient.right - w->rcClient.left, o.y + w->rcClient.bottom - w->rcClient.top};
  // Testing the client area first means that all the tests below see only points of the frame.
  if (Contains(cr, pt)) return HTCLIENT;
  // a maximised window is not sized from its frame
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
    // The sizing band is f pixels deep on each side. With left 100, right 300 and f 4, x from 100
    // to 103 is the left edge and 296 to 299 the right.
    int f = GetSystemMetrics(SM_CXFRAME);
    bool l = pt.x < wr.left + f, r = pt.x >= wr.right - f, t = pt.y < wr.top + f, b = pt.y >= wr.bottom - f;
    // Corners go before edges, because a corner point satisfies both edge tests and would
    // otherwise be reported as a plain edge.
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a window
  // with only a border has no caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < cr.top) {
    int cap = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The insets are taken without caption, scroll bars and menu, so in.t is the bare frame above
    // the caption band.
    Insets in = NonClient(w->style & ~(WS_CAPTION | WS_VSCROLL | WS_HSCROLL), w->exStyle, false);
    if (pt.y >= wr.top + in.t && pt.y < wr.top + in.t + cap) {
      int bw = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE);
      // x is the right end of the room still free for buttons. With x 300 and bw 18, close starts
      // at 280, maximize at 262 and minimize at 244. A button whose style bit is missing takes no
      // room, and the next one moves right.
      int x = wr.right - in.r;
      if ((w->style & WS_SYSMENU) && pt.x >= x - bw - 2) return HTCLOSE;
      if (w->style & WS_SYSMENU) x -= bw + 2;
      if ((w->style & WS_MAXIMIZEBOX) && pt.x >= x - bw) return HTMAXBUTTON;
      if (w->style & WS_MAXIMIZEBOX) x -= bw;
      if ((w->style & WS_MINIMIZEBOX) && pt.x >= x - bw) return HTMINBUTTON;
      // The menu icon takes a square as wide as the caption is high; tool windows have none.
      if ((w->style & WS_SYSMENU) && !(w->exStyle & WS_EX_TOOLWINDOW) && pt.x < wr.left + in.l + cap) return HTSYSMENU;
      return HTCAPTION;
    }
    // For a window that is not a child, id holds its menu, so the strip between caption and client
    // area is the menu bar.
    if (!(w->style & WS_CHILD) && w->id && pt.y >= wr.top + in.t + cap) return HTMENU;
  }
  // The scroll bars lie outside the client rectangle. The corner where both would meet matches
  // neither test and falls through to HTBORDER.
  if ((w->style & WS_VSCROLL) && pt.x >= cr.right && pt.y >= cr.top && pt.y < cr.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && pt.y >= cr.bottom && pt.x >= cr.left && pt.x < cr.right) return HTHSCROLL;
  return HTBORDER;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The extension is asked before the switch; when it takes the message, its r is the result and
  // nothing below runs.
  if (LRESULT r = 0; CallDefProcExtension(hWnd, Msg, wParam, lParam, &r)) return r;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      std::lock_guard<std::recursive_mutex> g(Lock());
      // A missing name leaves the text as it was, and creation goes on either way.
      if (Wnd* w = WndOf(hWnd))
        if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = (RECT*)lParam;  // rgrc[0] in both forms
      if (!r) return 0;
      LockedWnd w(hWnd);
      if (!w) return 0;
      // A child's id is its control number, not a menu, so it must not add menu height.
      bool menu = !(w->style & WS_CHILD) && w->id != 0;
      Insets in = NonClient(w->style, w->exStyle, menu);
      r->left += in.l;
      r->top += in.t;
      r->right -= in.r;
      r->bottom -= in.b;
      // Insets larger than the window would turn the rectangle inside out. With a width of 6 and 4
      // on both sides, left is 4 and right 2, so right becomes 4 and the client area is empty.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = (WINDOWPOS*)lParam;
      if (!wp) return 0;
      RECT cr;
      POINT org;
      DWORD style;
      {
        // The values are copied in this block so that the handlers of WM_MOVE and WM_SIZE run
        // after LockedWnd is gone.
        LockedWnd w(hWnd);
        if (!w) return 0;
        cr = w->rcClient;
        // rcClient is relative to rcWindow; the sum is the client corner in the parent's
        // coordinates.
        org = POINT{w->rcWindow.left + cr.left, w->rcWindow.top + cr.top};
        style = w->style;
      }
      // SetWindowPos sets the two NOCLIENT flags when the client area kept its place or size, so a
      // clear flag means a change.
      if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
      // A frame change together with a new window size also sends WM_SIZE, even if the client area
      // came out the same.
      if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_FRAMECHANGED && !(wp->flags & SWP_NOSIZE))) {
        WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hWnd, WM_SIZE, type, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
      }
      return 0;
    }
    case WM_SETTEXT: {
      bool caption = false;
      {
        LockedWnd w(hWnd);
        if (!w) return FALSE;
        w->text = lParam ? (const char*)lParam : "";
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
      }
      // A caption shows the new text at once.
      if (caption && IsWindowVisible(hWnd)) SendMessage(hWnd, WM_NCPAINT, 1, 0);
      return TRUE;
    }
    case WM_GETTEXT: {
      LockedWnd w(hWnd);
      char* buf = (char*)lParam;
      if (!w || !buf || wParam == 0) return 0;
      return (LRESULT)quilex::CopyWholeChars(buf, (size_t)wParam, w->text);
    }
    case WM_GETTEXTLENGTH: {
      LockedWnd w(hWnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
    // The default answer destroys the window, so a procedure that wants to stay open must handle
    // WM_CLOSE and not pass it on.
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_DISPLAYCHANGE: OntoTheMonitors(hWnd); return 0;
    case WM_RBUTTONUP: {
      // the right button's release asks for the window's context menu, at the pointer on the screen
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_RBUTTONUP carries client coordinates, while WM_CONTEXTMENU expects screen ones.
      ClientToScreen(hWnd, &pt);
      SendMessage(hWnd, WM_CONTEXTMENU, (WPARAM)HwndToValue(hWnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    // Without validation the window would stay due for painting and WM_PAINT would keep coming.
    case WM_PAINT: ValidateRect(hWnd, nullptr); return 0;
    case WM_ERASEBKGND: return GetClassLongPtr(hWnd, GCL_HBRBACKGROUND) != 0;
    case WM_NCHITTEST: return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
    case WM_MOUSEACTIVATE:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP: {
      // children let their parent decide first
      HWND parent = nullptr;
      // The style is checked because GetParent gives the owner for a popup, and an owner has no
      // say here.
      if (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) parent = GetParent(hWnd);
      if (parent) {
        LRESULT r = SendMessage(parent, Msg, wParam, lParam);
        // A nonzero answer from the parent is final; zero lets this window go on with its own
        // default.
        if (r) return r;
      }
      // wParam names the window under the pointer. A parent asked on behalf of a child therefore
      // does not set its own class cursor.
      if (Msg == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && (HWND)wParam == hWnd) {
        // The class cursor over the client area.
        if (HCURSOR c = (HCURSOR)GetClassLongPtr(hWnd, GCL_HCURSOR)) {
          SetCursor(c);
          return TRUE;
        }
      }
      return Msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd)) {
        HWND f = GetFocus();
        // Focus that is already inside the window stays where it is.
        if (!f || (f != hWnd && !IsChild(hWnd, f))) SetFocus(hWnd);
      }
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_SETREDRAW: {
      // redrawing off: the window counts as hidden for painting, without messages
      LockedWnd w(hWnd);
      if (!w) return 0;
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~WS_VISIBLE;
      return 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are reserved by the system and masked off: 0xF063 is
      // handled as 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        // Going through WM_CLOSE gives the window's own procedure the chance to refuse.
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
      }
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_NOTIFYFORMAT: return 1;  // NFR_ANSI
    case WM_GETICON: return (LRESULT)GetProp(hWnd, wParam == ICON_BIG ? "#icon-big" : "#icon-small");
    case WM_SETICON: {
      const char* k = wParam == ICON_BIG ? "#icon-big" : "#icon-small";
      // The old icon is read before it is replaced, since the caller gets it back; it is not
      // destroyed here.
      HANDLE old = GetProp(hWnd, k);
      SetProp(hWnd, k, (HANDLE)lParam);
      return (LRESULT)old;
    }
  }
  return 0;
}
