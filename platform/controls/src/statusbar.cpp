// The "msctls_statusbar32" window class: a row of parts along the bottom of
// its parent, each with a text and a border kind, or one simple part.
#include <platform/barctrls.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kState = "#qx-statusbar";
constexpr int kBorderX = 0;  // SB_GETBORDERS: outside left/right
constexpr int kBorderY = 2;  // above and below the parts
constexpr int kSpacing = 2;  // between parts
constexpr int kMaxParts = 256;

struct Part {
  int right = -1;  // client x of the right edge; -1: to the end
  std::string text;
  int type = 0;     // SBT_* of the text
  LPARAM data = 0;  // SBT_OWNERDRAW: the value handed to WM_DRAWITEM
};

// Starts with one part reaching to the end, and SB_SETPARTS refuses a count of 0, so parts[0]
// exists whenever WM_CREATE or WM_SETTEXT writes to it. The simple text is held apart, so
// switching modes loses neither.
struct StatusState {
  std::vector<Part> parts{Part{}};
  Part simple;
  bool isSimple = false;
  int minHeight = 0;
  // Not owned: the bar does not delete it, so it must stay valid while it is set. Null means the
  // default GUI font.
  HFONT font = nullptr;
  COLORREF bk = CLR_DEFAULT;
};

StatusState* StateOf(HWND h) { return static_cast<StatusState*>(GetProp(h, kState)); }

HFONT FontOf(StatusState* st) { return st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

int TextHeight(HWND h, StatusState* st) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

// The bar's height: the text, one pixel of border and one of room above and
// below it inside the part, and the outer borders; at least SB_SETMINHEIGHT.
int BarHeight(HWND h, StatusState* st) {
  // A text height of 16 gives 16 + 4 + 4 = 24. A minimum height of 30 gives 34, because the outer
  // borders come on top of it.
  return std::max(st->minHeight + 2 * kBorderY, TextHeight(h, st) + 4 + 2 * kBorderY);
}

// The width kept for the grip at the right end, 0 without the style or while the parent is
// maximised. Layout, painting and hit testing share it, so they agree on where the grip is.
int GripWidth(HWND h) {
  if (!(GetWindowLong(h, GWL_STYLE) & SBARS_SIZEGRIP)) return 0;
  HWND parent = GetParent(h);
  if (parent && IsZoomed(parent)) return 0;
  return GetSystemMetrics(SM_CXVSCROLL);
}

// Client rectangle of part i (SB_SIMPLEID: the simple part).
RECT PartRect(HWND h, StatusState* st, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  const int end = rc.right - GripWidth(h);
  RECT r{rc.left + kBorderX, rc.top + kBorderY, end, rc.bottom - kBorderY};
  // The simple part covers the full width, the grip's place included.
  if (st->isSimple || i == SB_SIMPLEID) {
    r.right = rc.right;
    return r;
  }
  int left = kBorderX;
  for (int k = 0; k < (int)st->parts.size(); ++k) {
    // A part with a negative edge stops short of the grip, and a set edge is limited to the client
    // width. With edges 100, 200 and -1 in a 400-pixel client without a grip, the parts span 0 to
    // 100, 102 to 200 and 202 to 400.
    int right = st->parts[k].right < 0 ? end : std::min(st->parts[k].right, (int)rc.right);
    if (k == i) {
      r.left = left;
      // An edge that lies left of the part's start gives an empty rectangle, which PaintPart
      // skips.
      r.right = std::max(left, right);
      return r;
    }
    left = std::max(left, right) + kSpacing;
  }
  return RECT{0, 0, 0, 0};
}

// Left text, "\t" centred text, second "\t" right-aligned text.
void DrawPartText(HDC dc, RECT r, const std::string& text) {
  r.left += 3;
  r.right -= 3;
  std::string pieces[3];
  int k = 0;
  for (char c : text) {
    // Two tabs split the text; a third one stays inside the right-aligned piece.
    if (c == '\t' && k < 2) {
      ++k;
      continue;
    }
    pieces[k] += c;
  }
  const UINT fmt[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int i = 0; i < 3; ++i)
    if (!pieces[i].empty())
      DrawText(dc, pieces[i].c_str(), (int)pieces[i].size(), &r,
               fmt[i] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void PaintPart(HWND h, HDC dc, int index, const Part& p, RECT r) {
  if (r.right <= r.left) return;
  RECT inner = r;
  // SBT_POPOUT wins over SBT_NOBORDERS. BF_ADJUST shrinks inner to the area inside the border,
  // which is where the text or the owner's drawing goes.
  if (p.type & SBT_POPOUT) DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  else if (!(p.type & SBT_NOBORDERS)) DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // The parent draws this part while SendMessage runs, so dis may live on the stack. itemID tells
  // it which part, and itemData is the value given with SB_SETTEXT.
  if (p.type & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemID = (UINT)index;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = inner;
    dis.itemData = (ULONG_PTR)p.data;
    if (HWND parent = GetParent(h)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  // Clips the text to this part. RestoreDC lifts the clip again, or the next part would be limited
  // to this one's area.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  DrawPartText(dc, inner, p.text);
  RestoreDC(dc, saved);
}

void Paint(HWND h, StatusState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = st->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(st->bk);
  FillRect(dc, &rc, bk);
  // Frees the brush made above; the one from GetSysColorBrush belongs to the system and must not
  // be deleted.
  if (st->bk != CLR_DEFAULT) DeleteObject(bk);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(st));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (st->isSimple) {
    PaintPart(h, dc, SB_SIMPLEID, st->simple, PartRect(h, st, SB_SIMPLEID));
  } else {
    for (int i = 0; i < (int)st->parts.size(); ++i) PaintPart(h, dc, i, st->parts[i], PartRect(h, st, i));
  }
  if (int g = GripWidth(h)) {
    RECT grip{rc.right - g, rc.bottom - g, rc.right, rc.bottom};
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// Along the bottom (CCS_TOP: the top) of the parent at the full width, unless
// the styles keep the bar where it was put.
void Place(HWND h, StatusState* st) {
  const DWORD style = GetWindowLong(h, GWL_STYLE);
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(h);
  const int height = BarHeight(h, st);
  RECT wr;
  GetWindowRect(h, &wr);
  // Start values for a bar with CCS_NOPARENTALIGN: it keeps its place and width, and just the
  // height is set.
  int x = 0, y = 0, cx = wr.right - wr.left;
  if (parent) {
    RECT pc;
    GetClientRect(parent, &pc);
    POINT tl{wr.left, wr.top};
    ScreenToClient(parent, &tl);
    x = tl.x;
    y = tl.y;
    if (!(style & CCS_NOPARENTALIGN)) {
      x = 0;
      cx = pc.right;
      // The alignment sits in the two low style bits, and CCS_BOTTOM sets both of them, so they
      // are compared together; testing the CCS_TOP bit alone would match a bottom bar too.
      if (!(style & CCS_NOMOVEY)) y = ((style & 3) == CCS_TOP) ? 0 : pc.bottom - height;
    }
  }
  // A change of size sends WM_SIZE, which calls Place again. The second call works out the same
  // rectangle, so the size no longer changes and the recursion ends.
  SetWindowPos(h, nullptr, x, y, cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

LRESULT CALLBACK StatusProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetProp(h, kState, (HANDLE) new StatusState);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  StatusState* st = StateOf(h);
  if (!st) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      RemoveProp(h, kState);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The window's name at creation becomes the text of the first part.
      if (cs && cs->lpszName) st->parts[0].text = cs->lpszName;
      Place(h, st);
      return 0;
    }
    case WM_SIZE:
      // the parent passes its own WM_SIZE on: follow the parent
      Place(h, st);
      Redraw(h);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, st); return 0;
    case WM_SETFONT:
      // The bar is repainted on request but not placed anew; its height follows the font at the
      // next WM_SIZE.
      st->font = (HFONT)wParam;
      if (lParam) Redraw(h);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_SETTEXT:
      st->parts[0].text = lParam ? (const char*)lParam : "";
      st->parts[0].type = 0;
      Redraw(h);
      // Passed on as well, so that the window's own text matches the first part.
      DefWindowProc(h, msg, wParam, lParam);
      return TRUE;
    case WM_NCHITTEST: {
      if (int g = GripWidth(h)) {
        RECT rc;
        GetClientRect(h, &rc);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The message carries screen coordinates. A hit in the grip square makes the press arrive
        // as WM_NCLBUTTONDOWN with HTBOTTOMRIGHT, which starts the sizing below.
        ScreenToClient(h, &p);
        if (p.x >= rc.right - g && p.y >= rc.bottom - g && p.x < rc.right && p.y < rc.bottom) return HTBOTTOMRIGHT;
      }
      return HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
      // a press on the size grip sizes the top-level window
      if (wParam == HTBOTTOMRIGHT) {
        if (HWND top = GetAncestor(h, GA_ROOT); top && top != h) {
          SendMessage(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, lParam);
          return 0;
        }
      }
      return DefWindowProc(h, msg, wParam, lParam);
    case SB_SETTEXT: {
      // wParam packs both values: 0x0201 means part 1 with type 0x0200.
      const int part = (int)(wParam & 0xFF);
      const int type = (int)(wParam & 0xFF00);
      Part* p = part == SB_SIMPLEID ? &st->simple : (part < (int)st->parts.size() ? &st->parts[part] : nullptr);
      if (!p) return FALSE;
      p->type = type;
      if (type & SBT_OWNERDRAW) {
        p->data = lParam;
        p->text.clear();
      } else {
        p->text = lParam ? (const char*)lParam : "";
      }
      // Repaints when the changed text belongs to the mode on display; a part set while the simple
      // text is showing appears once that mode ends.
      if (st->isSimple == (part == SB_SIMPLEID)) {
        RECT r = PartRect(h, st, part);
        InvalidateRect(h, &r, TRUE);
      }
      return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
      const int part = (int)(wParam & 0xFF);
      const Part* p = part == SB_SIMPLEID ? &st->simple : (part < (int)st->parts.size() ? &st->parts[part] : nullptr);
      if (!p) return 0;
      if (p->type & SBT_OWNERDRAW) return msg == SB_GETTEXT ? (LRESULT)p->data : 0;
      if (msg == SB_GETTEXT && lParam) {
        char* out = (char*)lParam;
        // No buffer size is passed, so the caller's buffer must hold the text and its terminator.
        // SB_GETTEXTLENGTH gives the length without the terminator.
        std::copy(p->text.begin(), p->text.end(), out);
        out[p->text.size()] = 0;
      }
      return MAKELONG((WORD)p->text.size(), (WORD)p->type);
    }
    case SB_SETPARTS: {
      const int n = (int)wParam;
      const int* rights = (const int*)lParam;
      if (n <= 0 || n > kMaxParts || !rights) return FALSE;
      // Parts that remain keep their text and type; added ones start blank, and surplus ones are
      // dropped.
      st->parts.resize(n);
      for (int i = 0; i < n; ++i) st->parts[i].right = rights[i];
      Redraw(h);
      return TRUE;
    }
    case SB_GETPARTS: {
      int* out = (int*)lParam;
      const int n = (int)st->parts.size();
      // Copies no more than wParam edges but returns the full count, so a call with 0 asks for the
      // number of parts.
      for (int i = 0; out && i < std::min(n, (int)wParam); ++i) out[i] = st->parts[i].right;
      return n;
    }
    case SB_GETBORDERS: {
      int* out = (int*)lParam;
      if (!out) return FALSE;
      out[0] = kBorderX;
      out[1] = kBorderY;
      out[2] = kSpacing;
      return TRUE;
    }
    // Stored for the next Place; the bar does not change its height here.
    case SB_SETMINHEIGHT: st->minHeight = std::max(0, (int)wParam); return 0;
    case SB_SIMPLE:
      if (st->isSimple != (wParam != 0)) {
        st->isSimple = wParam != 0;
        Redraw(h);
      }
      return 0;
    case SB_ISSIMPLE: return st->isSimple;
    case SB_GETRECT: {
      auto* out = (RECT*)lParam;
      const int part = (int)wParam;
      if (!out) return FALSE;
      // In simple mode 0 and SB_SIMPLEID both name the one visible part; otherwise the index has
      // to be an existing part.
      if (st->isSimple ? part != SB_SIMPLEID && part != 0 : (part < 0 || part >= (int)st->parts.size())) return FALSE;
      *out = PartRect(h, st, st->isSimple ? SB_SIMPLEID : part);
      return TRUE;
    }
    case SB_SETBKCOLOR: {
      COLORREF old = st->bk;
      st->bk = (COLORREF)lParam;
      Redraw(h);
      return (LRESULT)old;
    }
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

namespace quilex::controls {
WNDPROC StatusBarWindowProc() { return StatusProc; }
}  // namespace quilex::controls

// ---- CStatusBarCtrl --------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
BOOL CStatusBarCtrl::SetText(LPCTSTR lpszText, int nPane, int nType) {
  return (BOOL)::SendMessage(m_hWnd, SB_SETTEXT, (WPARAM)(nPane | nType), (LPARAM)lpszText);
}
int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  LRESULT r = ::SendMessage(m_hWnd, SB_GETTEXTLENGTH, (WPARAM)nPane, 0);
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}
CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  // The length sizes the buffer, with one more for the terminator. An owner-drawn part reports
  // length 0 and SB_GETTEXT copies nothing for it, so the result is an empty string.
  int n = GetTextLength(nPane, pType);
  std::string buf(n + 1, '\0');
  ::SendMessage(m_hWnd, SB_GETTEXT, (WPARAM)nPane, (LPARAM)buf.data());
  return CString(buf.c_str());
}
BOOL CStatusBarCtrl::SetParts(int nParts, int* pWidths) {
  // The array holds right edges in client coordinates, not widths: 100 and 200 give a second part
  // 98 pixels wide, from 102 to 200.
  return (BOOL)::SendMessage(m_hWnd, SB_SETPARTS, (WPARAM)nParts, (LPARAM)pWidths);
}
int CStatusBarCtrl::GetParts(int nParts, int* pParts) const {
  return (int)::SendMessage(m_hWnd, SB_GETPARTS, (WPARAM)nParts, (LPARAM)pParts);
}
BOOL CStatusBarCtrl::GetBorders(int* pBorders) const {
  return (BOOL)::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)pBorders);
}
BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
  // Zeros give the three outputs a defined value even if the message fails.
  int b[3] = {0, 0, 0};
  BOOL ok = GetBorders(b);
  nHorz = b[0];
  nVert = b[1];
  nSpacing = b[2];
  return ok;
}
void CStatusBarCtrl::SetMinHeight(int nMin) { ::SendMessage(m_hWnd, SB_SETMINHEIGHT, (WPARAM)nMin, 0); }
BOOL CStatusBarCtrl::SetSimple(BOOL bSimple) { return (BOOL)::SendMessage(m_hWnd, SB_SIMPLE, (WPARAM)bSimple, 0); }
BOOL CStatusBarCtrl::IsSimple() const { return (BOOL)::SendMessage(m_hWnd, SB_ISSIMPLE, 0, 0); }
BOOL CStatusBarCtrl::GetRect(int nPane, LPRECT lpRect) const {
  return (BOOL)::SendMessage(m_hWnd, SB_GETRECT, (WPARAM)nPane, (LPARAM)lpRect);
}
