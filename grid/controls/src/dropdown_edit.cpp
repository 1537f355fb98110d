// The drop-down edit's button: frame space, hit test, pressed, hot and
// disabled drawing, and the keys that click it.
#include <grid/gxdropedit.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <vector>

namespace {

// A pocket calculator of 11 x 13 pixels: case, display and keys.
void DrawCalculatorPicture(CDC& dc) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), ink = RGB(0, 0, 0);
  dc.FillSolidRect(0, 0, 11, 13, face);
  dc.Draw3dRect(0, 0, 11, 13, ink, ink);
  dc.FillSolidRect(2, 2, 7, 3, RGB(0, 128, 0));
  // Keys start at x 2, 5 and 8; the last column is one pixel wide instead of two, so the keys end
  // flush with the display above.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dc.FillSolidRect(2 + c * 3, 6 + r * 2, 1 + (c < 2), 1, ink);
}

// A return arrow of 9 x 7 pixels in the button text colour: the "=" key
// that hands the result over.
void DrawEqualsPicture(CDC& dc) {
  const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  dc.FillSolidRect(0, 0, 9, 7, ::GetSysColor(COLOR_BTNFACE));
  // A stem at the right, a shaft along row 3, and a head whose columns are 5, 3 and 1 pixels high
  // towards the tip at the left.
  dc.FillSolidRect(8, 0, 1, 4, ink);
  dc.FillSolidRect(1, 3, 8, 1, ink);
  dc.FillSolidRect(1, 2, 1, 3, ink);
  dc.FillSolidRect(2, 1, 1, 5, ink);
  dc.SetPixel(0, 3, ink);
}

}  // namespace

// bmp must hold no bitmap on entry, as the new one is attached to it or created in it; callers
// delete the old one first. Returns FALSE for id 0 and for an id that has neither a resource nor a
// built-in picture.
BOOL GXLoadButtonBitmap(UINT nResID, CBitmap& bmp) {
  if (nResID == 0) return FALSE;
  // A resource with this id takes precedence over the built-in picture.
  if (HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nResID))) return bmp.Attach(h);
  if (nResID != GX_IDB_CALCBTN && nResID != GX_IDB_CALCEQUALS) return FALSE;
  // the library's own pictures, drawn in the system's button colours
  const bool equals = nResID == GX_IDB_CALCEQUALS;
  CWindowDC screen(nullptr);
  CDC dc;
  // The bitmap is made to match the screen, since a new memory DC holds a monochrome bitmap and
  // one matched to it would lose the colours.
  if (!dc.CreateCompatibleDC(&screen) || !bmp.CreateCompatibleBitmap(&screen, equals ? 9 : 11, equals ? 7 : 13))
    return FALSE;
  CBitmap* old = dc.SelectObject(&bmp);
  if (equals) DrawEqualsPicture(dc);
  else DrawCalculatorPicture(dc);
  // The bitmap has to leave this DC before it can be selected into another, as DrawBtn does.
  dc.SelectObject(old);
  return TRUE;
}

CGXBDropEdit::CGXBDropEdit() = default;

CGXBDropEdit::~CGXBDropEdit() { m_bmpBtn.DeleteObject(); }

void CGXBDropEdit::SetBitmap(UINT nResID) {
  m_bmpBtn.DeleteObject();
  // The old button area is void until WM_NCCALCSIZE sets it again. SWP_FRAMECHANGED below makes
  // the system send that message although the size is unchanged.
  m_rectBtn.SetRectEmpty();
  m_nBtnBitmapID = nResID;
  GXLoadButtonBitmap(nResID, m_bmpBtn);
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

// Converts to coordinates from the window's top left corner, frame included, which is how
// m_rectBtn is kept.
CPoint CGXBDropEdit::ScreenToWindowPt(CPoint screen) const {
  CRect w;
  GetWindowRect(&w);
  return CPoint(screen.x - w.left, screen.y - w.top);
}

BOOL CGXBDropEdit::HitTestBtn(CPoint pt, BOOL bClientCoords) const {
  if (!HasButton() || !m_hWnd) return FALSE;
  // Nonclient messages carry screen coordinates and client mouse messages client ones; both are
  // brought to screen coordinates first.
  if (bClientCoords) ClientToScreen(&pt);
  return m_rectBtn.PtInRect(ScreenToWindowPt(pt));
}

void CGXBDropEdit::OnClickedBtn() {
  // The parent sees this as a button click: notification code 0 is BN_CLICKED, with the edit's own
  // id and handle.
  if (CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
}

void CGXBDropEdit::DrawBtn(CDC* pDC, CRect rect) {
  // Either branch takes two pixels off each side, so the picture starts from the same place and
  // moves by one pixel when pressed.
  const bool pressed = (m_wBtnState & 0x1) != 0;
  if (pressed) {
    pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    rect.DeflateRect(1, 1);
  } else {
    pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
  }
  BITMAP bm{};
  if (!HasButton() || !m_bmpBtn.GetObject(sizeof bm, &bm)) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return;
  CBitmap* old = mem.SelectObject(&m_bmpBtn);
  int x = rect.left + m_wBtnMarginLeft + (pressed ? 1 : 0);
  // Centred vertically: a 13 pixel picture in a height of 17 starts 2 pixels down.
  int y = rect.top + (rect.Height() - bm.bmHeight) / 2 + (pressed ? 1 : 0);
  pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

// Drawn through a memory bitmap; a disabled window shows the image
// embossed: its dark pixels in highlight one pixel down and right, then in
// shadow in place.
void CGXBDropEdit::PaintBtn() {
  if (!HasButton() || m_rectBtn.IsRectEmpty()) return;
  CWindowDC dc(this);
  CRect r(0, 0, m_rectBtn.Width(), m_rectBtn.Height());
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(&dc) || !bmp.CreateCompatibleBitmap(&dc, r.Width(), r.Height())) {
    // Without a memory bitmap the button is drawn straight to the window, in its enabled look.
    DrawBtn(&dc, m_rectBtn);
    return;
  }
  CBitmap* old = mem.SelectObject(&bmp);
  DrawBtn(&mem, r);
  if (!IsWindowEnabled()) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), hi = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CRect in = r;
    in.DeflateRect(2, 2);
    std::vector<POINT> dark;
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x) {
        // The dark pixels are collected before the fill below wipes the picture out.
        COLORREF c = mem.GetPixel(x, y);
        if (c != face && c != hi) dark.push_back(POINT{x, y});
      }
    mem.FillSolidRect(&in, face);
    // Highlight goes first so that shadow wins where the two overlap. The shifted pixels stay
    // inside the frame.
    for (const POINT& p : dark)
      if (p.x + 1 < in.right && p.y + 1 < in.bottom) mem.SetPixel(p.x + 1, p.y + 1, hi);
    for (const POINT& p : dark) mem.SetPixel(p.x, p.y, ::GetSysColor(COLOR_BTNSHADOW));
  }
  dc.BitBlt(m_rectBtn.left, m_rectBtn.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void CGXBDropEdit::RedrawBtn() {
  if (m_hWnd) PaintBtn();
}

LRESULT CGXBDropEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Takes the button's strip out of the client area and records it in m_rectBtn. The base class
    // runs first, so the strip lies inside the ordinary borders; the window corner is saved
    // beforehand because that call overwrites the rectangle.
    case WM_NCCALCSIZE: {
      // rgrc[0] comes as the window rectangle and leaves as the client's
      RECT* c = (RECT*)lParam;
      const POINT corner = {c->left, c->top};
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      if (!HasButton()) return r;
      BITMAP bm{};
      m_bmpBtn.GetObject(sizeof bm, &bm);
      // The 4 covers two pixels of frame on each side: an 11 pixel picture with margins of 1 and 1
      // needs 17. The strip is never wider than the client area.
      int width = m_wBtnMarginLeft + m_wBtnMarginRight + bm.bmWidth + 4;
      if (width > c->right - c->left) width = c->right - c->left;
      int left;
      // Bit 0x4 puts the button at the right. With the window at 100, the client from 102 to 200
      // and a width of 17, the client ends at 183 and m_rectBtn.left is 83.
      if (m_wBtnState & 0x4) {
        left = c->right - width;
        c->right -= width;
      } else {
        left = c->left;
        c->left += width;
      }
      m_rectBtn = CRect(left - corner.x, c->top - corner.y, left - corner.x + width, c->bottom - corner.y);
      return r;
    }
    case WM_NCHITTEST: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      // The strip belongs to no part the base class knows. Reporting it as border makes the system
      // send the nonclient mouse messages handled below.
      if (r == HTNOWHERE && HitTestBtn(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), FALSE)) return HTBORDER;
      return r;
    }
    case WM_NCPAINT: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      PaintBtn();
      return r;
    }
    case WM_NCLBUTTONDOWN: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (HitTestBtn(pt, FALSE) && !(m_wBtnState & 0x1)) {
        // Bit 0x1 means drawn pressed, 0x2 that a press is being tracked. With the capture set,
        // moves and the release arrive as client messages, hence the TRUE in their hit tests.
        m_wBtnState |= 0x3;
        RedrawBtn();
        SetCapture();
        return 0;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (m_wBtnState & 0x2) {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // While tracking, the pressed look follows the pointer on and off the button.
        WORD want = HitTestBtn(pt, TRUE) ? 0x1 : 0;
        if ((m_wBtnState & 0x1) != want) {
          m_wBtnState ^= 0x1;
          RedrawBtn();
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_wBtnState & 0x2) {
        ::ReleaseCapture();
        // Both bits are cleared and the button redrawn before the click is sent, so the parent's
        // handler runs with the button up.
        m_wBtnState &= ~0x3;
        RedrawBtn();
        if (HitTestBtn(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), TRUE)) OnClickedBtn();
        return 0;
      }
      break;
    case WM_CANCELMODE:
      // Ends the press without a click, then lets the base class handle the message too.
      if (m_wBtnState & 0x2) {
        ::ReleaseCapture();
        m_wBtnState &= ~0x3;
        RedrawBtn();
      }
      break;
    case WM_NCMOUSEMOVE:
      if (HitTestBtn(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), FALSE) && !(m_wBtnState & 0x8)) {
        // Bit 0x8 is set on entering the button, so leave tracking is requested once and not at
        // every move. The request serves for one WM_NCMOUSELEAVE, which clears the bit.
        m_wBtnState |= 0x8;
        RedrawBtn();
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_NONCLIENT, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&tme);
      }
      break;
    case WM_NCMOUSELEAVE:
      if (m_wBtnState & 0x8) {
        m_wBtnState &= ~0x8;
        RedrawBtn();
      }
      break;
    case WM_ENABLE: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      // PaintBtn chooses the plain or embossed picture by the window's enabled state, so a change
      // of state needs a repaint.
      RedrawBtn();
      return r;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F4) {
        OnClickedBtn();
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      // Alt+Down arrives as a system key; like F4 it clicks without showing the button pressed.
      if (wParam == VK_DOWN) {
        OnClickedBtn();
        return 0;
      }
      break;
    case WM_SYSCOLORCHANGE:
      // The built-in pictures have the system colours drawn into them, so the bitmap is made anew
      // when those colours change.
      if (m_nBtnBitmapID) {
        m_bmpBtn.DeleteObject();
        GXLoadButtonBitmap(m_nBtnBitmapID, m_bmpBtn);
      }
      break;
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}
