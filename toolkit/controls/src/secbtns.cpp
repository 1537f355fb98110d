// Owner-drawn push buttons: the base with its frame, focus and disabled
// look, the bitmap button and the menu button.
#include <toolkit/secbtns.h>

#include <platform/sysinfo.h>

#include <algorithm>

namespace velmora::foundation {

// Draws push buttons entirely in code and layers a bitmap button and a popup-menu button on that
// base. Each paint arrives as WM_DRAWITEM and runs through DrawItem, which draws frame, content
// and disabled look into a memory bitmap, copies it to the screen and adds the focus mark last.
// Derived classes supply the content and focus shape and react to OnClicked, which the mouse and
// keyboard handlers call after the standard button has done its own work. The system colours are
// static, shared by all buttons and refreshed on construction and on a colour change.
COLORREF SECOwnerDrawButton::s_clrShadow, SECOwnerDrawButton::s_clrHilite, SECOwnerDrawButton::s_clrFace,
    SECOwnerDrawButton::s_clrDkShadow, SECOwnerDrawButton::s_clrFrame;

void SECOwnerDrawButton::UpdateColors() {
  s_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  s_clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  s_clrFace = ::GetSysColor(COLOR_BTNFACE);
  s_clrDkShadow = ::GetSysColor(COLOR_BTNSHADOW);
  s_clrFrame = ::GetSysColor(COLOR_WINDOWFRAME);
}

IMPLEMENT_DYNAMIC(SECOwnerDrawButton, CButton)

BEGIN_MESSAGE_MAP(SECOwnerDrawButton, CButton)
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYUP()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
END_MESSAGE_MAP()

SECOwnerDrawButton::SECOwnerDrawButton() : m_bWin4(LOBYTE(LOWORD(::GetVersion())) > 3) {
  SECControlsResources();
  // The colours are shared statics, so each new button also refreshes them for those already on
  // screen.
  UpdateColors();
}

BOOL SECOwnerDrawButton::AttachButton(int nCtlID, CWnd* pParentWnd, DWORD dwBtnStyle) {
  // Stored before the window is hooked, so handlers that run during the attach already see it.
  m_dwBtnStyle = dwBtnStyle;
  if (pParentWnd == nullptr || !SubclassDlgItem(nCtlID, pParentWnd)) return FALSE;
  // The low four bits are one button-type value, not separate flags, so they are cleared before
  // BS_OWNERDRAW goes in. BS_DEFPUSHBUTTON (1), for instance, becomes BS_OWNERDRAW (0x0B).
  ModifyStyle(0x0F, BS_OWNERDRAW);
  return TRUE;
}

BOOL SECOwnerDrawButton::CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                                      DWORD dwBtnStyle) {
  m_dwBtnStyle = dwBtnStyle;
  return Create(lpszCaption, (dwStyle & ~0x0F) | BS_OWNERDRAW, rect, pParentWnd, nID);
}

// Stands in for the standard BM_SETSTYLE handling, which would replace the type bits and end owner
// drawing. Here requested bits are merged in and BS_OWNERDRAW stays set. A request for
// BS_DEFPUSHBUTTON (1) finds that bit already inside 0x0B, so the style is unchanged and nothing
// is redrawn.
LRESULT SECOwnerDrawButton::SetButtonStyle(DWORD dwStyle, LPARAM lRedraw) {
  const DWORD old = GetStyle();
  const DWORD now = old | (dwStyle & 0xFFFF) | BS_OWNERDRAW;
  if (now != old) {
    ::SetWindowLong(m_hWnd, GWL_STYLE, (LONG)now);
    if (LOWORD(lRedraw)) Invalidate();
  }
  return 0;
}

LRESULT SECOwnerDrawButton::OnSetStyle(WPARAM wParam, LPARAM lParam) { return SetButtonStyle((DWORD)wParam, lParam); }

// The framework passes the parent's WM_DRAWITEM back to the button here, so buttons paint
// themselves without any code in the parent. Other notifications go on to CButton.
BOOL SECOwnerDrawButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr) *pResult = TRUE;
    return TRUE;
  }
  return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

void SECOwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  const CRect item(lpDIS->rcItem);
  CDC mem;
  CBitmap bitmap;
  // If the memory context or bitmap can't be created, the same steps draw straight to the screen
  // context. The size is held to at least one pixel for an empty item.
  const BOOL bBuffered = mem.CreateCompatibleDC(pDC) &&
                         bitmap.CreateCompatibleBitmap(pDC, std::max(1, item.Width()), std::max(1, item.Height()));
  CDC* target = pDC;
  CBitmap* oldBitmap = nullptr;
  if (bBuffered) {
    oldBitmap = mem.SelectObject(&bitmap);
    // A new memory context starts with a stock font, so the button's own font is selected for
    // content that does not choose one.
    mem.SelectObject(CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)));
    target = &mem;
  }
  PrepareDC(pDC, bBuffered ? &mem : nullptr);
  // DrawFrame must run first: it fills the background and returns the rectangle in which the
  // content belongs.
  const CRect content = DrawFrame(target, lpDIS);
  DrawContent(target, lpDIS, content);
  // This reworks the pixels already drawn, so it has to follow the content.
  if (lpDIS->itemState & ODS_DISABLED) DrawDisabled(target, item.Width(), item.Height());
  if (bBuffered) {
    pDC->BitBlt(item.left, item.top, item.Width(), item.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(oldBitmap);
  }
  RestoreDC(pDC, bBuffered ? &mem : nullptr);
  // The focus mark goes directly on the screen context after the copy, which would otherwise cover
  // it, and so it also escapes the disabled treatment.
  DrawFocus(pDC, lpDIS);
}

namespace {
// A one-pixel frame without its four corner pixels.
void CornerlessFrame(CDC* pDC, const CRect& r, COLORREF clr) {
  pDC->FillSolidRect(r.left + 1, r.top, r.Width() - 2, 1, clr);
  pDC->FillSolidRect(r.left + 1, r.bottom - 1, r.Width() - 2, 1, clr);
  pDC->FillSolidRect(r.left, r.top + 1, 1, r.Height() - 2, clr);
  pDC->FillSolidRect(r.right - 1, r.top + 1, 1, r.Height() - 2, clr);
}
}  // namespace

// Fills the face, draws the border for the current state and returns the content area. For an
// unfocused, non-flat 80x24 button in the newer look that is (1,1,78,22) when up and (2,2,79,23)
// when pressed. Both are 77x21, so a press moves the content one pixel right and down without
// resizing it.
CRect SECOwnerDrawButton::DrawFrame(CDC* pDC, LPDRAWITEMSTRUCT lpDIS) {
  CRect rect(0, 0, lpDIS->rcItem.right - lpDIS->rcItem.left, lpDIS->rcItem.bottom - lpDIS->rcItem.top);
  pDC->FillSolidRect(&rect, s_clrFace);
  const BOOL bFocus = (lpDIS->itemState & ODS_FOCUS) != 0;
  // The focus frame takes one pixel on every side and pushes the rest of the border inwards; flat
  // buttons go without it.
  if (bFocus && !m_bFlat) {
    CBrush frame(s_clrFrame);
    pDC->FrameRect(&rect, &frame);
    rect.DeflateRect(1, 1);
  }
  if (lpDIS->itemState & ODS_SELECTED) {
    if (m_bWin4) {
      pDC->Draw3dRect(&rect, s_clrFrame, s_clrHilite);
      rect.DeflateRect(1, 1);
      pDC->Draw3dRect(&rect, s_clrShadow, s_clrFace);
    } else {
      CornerlessFrame(pDC, rect, s_clrFrame);
      rect.DeflateRect(1, 1);
      pDC->Draw3dRect(&rect, s_clrShadow, s_clrHilite);
      rect.DeflateRect(1, 1);
      pDC->Draw3dRect(&rect, s_clrShadow, s_clrHilite);
    }
    rect.left += 1;
    rect.top += 1;
    return rect;
  }
  if (!m_bWin4) {
    CornerlessFrame(pDC, rect, s_clrFrame);
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, s_clrHilite, s_clrShadow);
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, s_clrHilite, s_clrShadow);
  } else if (m_bFlat) {
    // A flat button has no border at rest and returns the whole rectangle; its raised edge is
    // drawn by OnMouseMove while the pointer is over it.
    return rect;
  } else {
    pDC->Draw3dRect(&rect, s_clrHilite, s_clrFrame);
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, s_clrFace, s_clrShadow);
  }
  rect.right -= 1;
  rect.bottom -= 1;
  return rect;
}

void SECOwnerDrawButton::DrawDisabled(CDC* pDC, int cx, int cy) {
  // The copies below are cx - 3 and cx - 4 wide, so 5 is the smallest size that leaves every
  // extent at least one pixel.
  if (cx < 5 || cy < 5) return;
  // The picture's face and highlight pixels become white in a mask, the rest black.
  CDC mask;
  CBitmap bits;
  if (!mask.CreateCompatibleDC(pDC) || !bits.CreateBitmap(cx - 3, cy - 3, 1, 1, nullptr)) return;
  CBitmap* old = mask.SelectObject(&bits);
  // When GDI copies colour to a one-bit bitmap, pixels equal to the source's background colour
  // become white and the rest black. One copy picks out the face colour, and the second ORs in the
  // highlight, so both count as background.
  const COLORREF oldBk = pDC->SetBkColor(s_clrFace);
  mask.BitBlt(0, 0, cx - 3, cy - 3, pDC, 1, 1, SRCCOPY);
  pDC->SetBkColor(s_clrHilite);
  mask.BitBlt(0, 0, cx - 3, cy - 3, pDC, 1, 1, SRCPAINT);
  pDC->SetBkColor(RGB(255, 255, 255));
  // Drawn back to a colour surface, a one-bit source takes its black from the text colour, so that
  // must be black here. The caller's colours are put back at the end.
  const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
  pDC->FillSolidRect(1, 1, cx - 3, cy - 3, s_clrFace);
  CBrush hilite(s_clrHilite), shadow(s_clrShadow);
  CBrush* oldBrush = pDC->SelectObject(&hilite);
  // The highlight pass lands one pixel right and below the shadow pass and comes first, so where
  // both paint, the shadow stays on top.
  pDC->BitBlt(2, 2, cx - 4, cy - 4, &mask, 0, 0, 0x00B8074A);
  pDC->SelectObject(&shadow);
  pDC->BitBlt(1, 1, cx - 3, cy - 3, &mask, 0, 0, 0x00B8074A);
  pDC->SelectObject(oldBrush);
  pDC->SetBkColor(oldBk);
  pDC->SetTextColor(oldText);
  mask.SelectObject(old);
}

void SECOwnerDrawButton::DrawFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS) {
  if (!(lpDIS->itemState & ODS_FOCUS)) return;
  CRect rect(lpDIS->rcItem);
  // The insets and one-pixel shift repeat those of DrawFrame, so the mark moves with the content:
  // (1,1,78,22) up and (2,2,79,23) pressed for an 80x24 button in the newer look.
  rect.DeflateRect(m_bWin4 ? 1 : 2, m_bWin4 ? 1 : 2);
  if (lpDIS->itemState & ODS_SELECTED) {
    rect.left += 1;
    rect.top += 1;
  } else {
    rect.right -= 1;
    rect.bottom -= 1;
  }
  pDC->SetBkColor(s_clrFace);
  DrawFocusRect(pDC, rect);
}

void SECOwnerDrawButton::OnLButtonUp(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Worked out before Default(), because the standard handling clears the pushed state and
  // releases the capture that this test reads.
  const BOOL bClick = client.PtInRect(point) && (GetState() & BST_PUSHED) && GetCapture() == this;
  // The button's own release comes first: an action that takes the mouse
  // (a dropped well) keeps it.
  Default();
  if (bClick) {
    m_bHot = FALSE;
    OnClicked();
  }
  (void)nFlags;
}

void SECOwnerDrawButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The second press of a quick pair arrives as a double-click; resending it as a plain press lets
  // fast clicking count every time.
  SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void SECOwnerDrawButton::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  Default();
  // Runs after Default(), so the standard button has finished with the key before a derived class
  // acts on it.
  if (nChar == VK_SPACE || nChar == VK_RETURN) OnClicked();
  (void)nRepCnt;
  (void)nFlags;
}

// Tracks whether the pointer is over the button. The first move inside takes the capture, since
// without it no move outside would arrive to switch the hot state off again.
void SECOwnerDrawButton::OnMouseMove(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const BOOL bInside = client.PtInRect(point);
  const BOOL bPushed = (GetState() & BST_PUSHED) != 0;
  // The m_bHot test makes entry a single event, so the edge is not redrawn on every move.
  if (bInside && !m_bHot) {
    m_bHot = TRUE;
    if (m_bFlat && !bPushed) {
      SetCapture();
      CClientDC dc(this);
      dc.Draw3dRect(&client, s_clrHilite, s_clrShadow);
    } else if (!m_bFlat && !(nFlags & MK_LBUTTON)) {
      SetCapture();
    }
  } else if (!bInside && m_bHot && !bPushed) {
    m_bHot = FALSE;
    if (m_bFlat) {
      CClientDC dc(this);
      dc.Draw3dRect(&client, s_clrFace, s_clrFace);
    }
    // With the left button down the capture is kept, because the standard button still needs it to
    // follow the press.
    if (GetCapture() == this && !(nFlags & MK_LBUTTON)) ReleaseCapture();
  }
  Default();
}

// Makes the focused button the dialog's default, so Enter goes to it, and remembers the previous
// default for OnKillFocus to put back.
void SECOwnerDrawButton::OnSetFocus(CWnd* pOldWnd) {
  Default();
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  m_lSavedDefId = parent->SendMessage(DM_GETDEFID);
  // A parent that is no dialog, or has no default button, does not answer with DC_HASDEFID; the
  // zero stored here tells OnKillFocus there is nothing to restore.
  if (HIWORD(m_lSavedDefId) != DC_HASDEFID) {
    m_lSavedDefId = 0;
    return;
  }
  parent->SendMessage(DM_SETDEFID, GetDlgCtrlID());
  // When this button is already the default, there is no other button whose style needs changing.
  if (CWnd* old = parent->GetDlgItem(LOWORD(m_lSavedDefId)); old != nullptr && old != this) {
    m_dwSavedDefStyle = old->GetStyle();
    old->SendMessage(BM_SETSTYLE, m_dwSavedDefStyle & ~BS_DEFPUSHBUTTON, TRUE);
    old->UpdateWindow();
  }
  (void)pOldWnd;
}

void SECOwnerDrawButton::OnKillFocus(CWnd* pNewWnd) {
  Default();
  CWnd* parent = GetParent();
  if (parent != nullptr && HIWORD(m_lSavedDefId) == DC_HASDEFID) {
    parent->SendMessage(DM_SETDEFID, LOWORD(m_lSavedDefId));
    if (CWnd* old = parent->GetDlgItem(LOWORD(m_lSavedDefId)); old != nullptr && old != this) {
      old->SendMessage(BM_SETSTYLE, m_dwSavedDefStyle & 0xFFFF, TRUE);
      old->UpdateWindow();
    }
  }
  // Cleared so that a later loss of focus can't restore an outdated default.
  m_lSavedDefId = 0;
  (void)pNewWnd;
}

UINT SECOwnerDrawButton::OnGetDlgCode() {
  // The dialog manager reads this to see which button is the default; it is claimed only while
  // focused and with the low bit of m_dwBtnStyle set.
  return (GetFocus() == this && (m_dwBtnStyle & 1)) ? (DLGC_BUTTON | DLGC_DEFPUSHBUTTON) : DLGC_BUTTON;
}

void SECOwnerDrawButton::OnSysColorChange() {
  UpdateColors();
  Invalidate();
}

// ---- bitmap button ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECBitmapButton, SECOwnerDrawButton)

BEGIN_MESSAGE_MAP(SECBitmapButton, SECOwnerDrawButton)
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL SECBitmapButton::AttachButton(int nCtlID, int nAlign, LPCTSTR lpszBitmap, CWnd* pParentWnd, DWORD dwBtnStyle) {
  m_nAlign = nAlign;
  // The bitmap is loaded before the control is hooked, so a bad resource leaves the dialog's
  // button untouched. With no window yet, SetBitmap skips the layout, hence the call below.
  if (!SetBitmap(lpszBitmap)) return FALSE;
  if (!SECOwnerDrawButton::AttachButton(nCtlID, pParentWnd, dwBtnStyle)) return FALSE;
  LayoutButton();
  return TRUE;
}

BOOL SECBitmapButton::CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, int nAlign, LPCTSTR lpszBitmap, const RECT& rect,
                                   CWnd* pParentWnd, UINT nID, DWORD dwBtnStyle) {
  m_nAlign = nAlign;
  if (!SetBitmap(lpszBitmap)) return FALSE;
  if (!SECOwnerDrawButton::CreateButton(lpszCaption, dwStyle, rect, pParentWnd, nID, dwBtnStyle)) return FALSE;
  LayoutButton();
  return TRUE;
}

BOOL SECBitmapButton::SetBitmap(LPCTSTR lpszBitmap) {
  CBitmap bitmap;
  // Loading into a local first keeps the current picture if the new one fails.
  if (lpszBitmap == nullptr || !LoadSysColorBitmap(bitmap, lpszBitmap)) return FALSE;
  m_bitmap.DeleteObject();
  m_bitmap.Attach(bitmap.Detach());
  // The name is remembered so OnSysColorChange can load the picture again; an integer id is stored
  // as "#" and its digits, which the loader accepts as a name.
  m_strBitmap = IS_INTRESOURCE(lpszBitmap) ? CString("#") + CString(std::to_string((ULONG_PTR)lpszBitmap).c_str())
                                           : CString(lpszBitmap);
  if (m_hWnd != nullptr) {
    LayoutButton();
    Invalidate();
  }
  return TRUE;
}

CSize SECBitmapButton::BitmapSize() const {
  BITMAP bm{};
  if (m_bitmap.m_hObject == nullptr || !::GetObject(m_bitmap.m_hObject, sizeof bm, &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

CFont* SECBitmapButton::ButtonFont() {
  // WM_GETFONT gives null for a control that was never given a font. Measuring and drawing both
  // use this fallback, so text sizes agree.
  HFONT h = (HFONT)SendMessage(WM_GETFONT);
  return CFont::FromHandle(h != nullptr ? h : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
}

// Places picture and caption relative to the content origin, not the window. With Al_Left, an
// 80x24 client, a 16x16 bitmap and margins of 4, the area is 77x21, the image (4,2,20,18) and the
// text (21,0,77,21).
void SECBitmapButton::LayoutButton() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // The three pixels match what DrawFrame takes from a normal border: 80x24 leaves 77x21.
  client.right -= 3;
  client.bottom -= 3;
  const CSize bm = BitmapSize();
  m_rectImage = CRect(CPoint(0, 0), bm);
  m_rectText = client;
  const int dx = (client.Width() - bm.cx) / 2, dy = (client.Height() - bm.cy) / 2;
  switch (m_nAlign) {
    case Al_Left:
      m_rectImage.OffsetRect(m_cxMargin, dy);
      m_rectText.left = m_rectImage.right + 1;
      break;
    case Al_Right:
      m_rectImage.OffsetRect(client.Width() - bm.cx - m_cxMargin, dy);
      m_rectText.right = m_rectImage.left - 1;
      break;
    case Al_Top:
      m_rectImage.OffsetRect(dx, m_cyMargin);
      m_rectText.top = m_rectImage.bottom + 1;
      break;
    case Al_Bottom:
      m_rectImage.OffsetRect(dx, client.Height() - bm.cy - m_cyMargin);
      m_rectText.bottom = m_rectImage.top - 1;
      break;
    default:
      m_rectImage.OffsetRect(dx, dy);
      m_rectText.SetRectEmpty();
      break;
  }
  // A picture larger than the button is cropped; drawing starts at the bitmap's own corner, so its
  // top-left part shows.
  m_rectImage.IntersectRect(&m_rectImage, &client);
  if (!m_rectText.IsRectEmpty()) m_rectText.IntersectRect(&m_rectText, &client);
}

void SECBitmapButton::SetMargins(int cx, int cy) {
  m_cxMargin = cx;
  m_cyMargin = cy;
  LayoutButton();
  if (m_hWnd != nullptr) Invalidate();
}

void SECBitmapButton::SizeToContent() {
  CSize text(0, 0);
  if (m_nAlign != Al_Center) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(ButtonFont());
    CString caption;
    GetWindowText(caption);
    CRect r(0, 0, 0, 0);
    dc.DrawText(caption, &r, DT_CALCRECT | DT_SINGLELINE);
    text = r.Size();
    dc.SelectObject(old);
  }
  const CSize bm = BitmapSize();
  CSize size;
  if (m_nAlign == Al_Left || m_nAlign == Al_Right) size = CSize(bm.cx + text.cx + 5, std::max(bm.cy, text.cy));
  else size = CSize(std::max(bm.cx, text.cx), bm.cy + text.cy + 5);
  // The 3 added here is the 3 LayoutButton subtracts. A 16x16 bitmap left of a 40x13 caption with
  // margins of 4 gives 61 + 8 + 3 = 72 by 16 + 8 + 3 = 27. The resize brings WM_SIZE, which redoes
  // the layout.
  SetWindowPos(nullptr, 0, 0, size.cx + 2 * m_cxMargin + 3, size.cy + 2 * m_cyMargin + 3,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SECBitmapButton::DrawContent(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& rect) {
  CPoint origin = rect.TopLeft();
  // The focus frame moved the content rectangle in by one pixel; taking that back keeps picture
  // and text still when focus comes and goes.
  if ((lpDIS->itemState & ODS_FOCUS) && !m_bFlat) origin.Offset(-1, -1);
  if (m_bitmap.m_hObject != nullptr) {
    CDC mem;
    if (mem.CreateCompatibleDC(pDC)) {
      CBitmap* old = mem.SelectObject(&m_bitmap);
      const CRect img = m_rectImage + origin;
      pDC->BitBlt(img.left, img.top, img.Width(), img.Height(), &mem, 0, 0, SRCCOPY);
      mem.SelectObject(old);
    }
  }
  if (m_nAlign == Al_Center) return;
  CString caption;
  GetWindowText(caption);
  CFont* old = pDC->SelectObject(ButtonFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  CRect text = m_rectText + origin;
  pDC->DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->SelectObject(old);
}

// Marks a centred picture three pixels outside its edges, and otherwise the caption, measured in
// the font it is drawn with. A 40-pixel caption in a 48-pixel text area starts at 4, and its mark
// runs from 3 to 47.
void SECBitmapButton::DrawFocusRect(CDC* pDC, const CRect& rect) {
  CRect focus;
  if (m_nAlign == Al_Center) {
    focus = m_rectImage + rect.TopLeft();
    focus.InflateRect(3, 3);
  } else {
    CString caption;
    GetWindowText(caption);
    CFont* old = pDC->SelectObject(ButtonFont());
    CRect calc(0, 0, 0, 0);
    pDC->DrawText(caption, &calc, DT_CALCRECT | DT_SINGLELINE);
    pDC->SelectObject(old);
    const CRect text = m_rectText + rect.TopLeft();
    focus.left = text.left + (text.Width() - calc.Width()) / 2 - 1;
    focus.right = focus.left + calc.Width() + 4;
    focus.top = text.top + (text.Height() - calc.Height()) / 2;
    focus.bottom = focus.top + calc.Height();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(4, 4);
    focus.IntersectRect(&focus, &client);
  }
  pDC->DrawFocusRect(&focus);
}

void SECBitmapButton::OnSize(UINT nType, int cx, int cy) {
  Default();
  LayoutButton();
  (void)nType, (void)cx, (void)cy;
}

void SECBitmapButton::OnSysColorChange() {
  // The colours were mapped into the bitmap when it was loaded, so a new scheme needs a fresh
  // load, not just a repaint.
  if (!m_strBitmap.IsEmpty()) SetBitmap(m_strBitmap);
  SECOwnerDrawButton::OnSysColorChange();
}

void SECBitmapButton::OnDestroy() {
  m_bitmap.DeleteObject();
  Default();
}

// ---- menu button -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECMenuButton, SECBitmapButton)

BEGIN_MESSAGE_MAP(SECMenuButton, SECBitmapButton)
ON_WM_KEYUP()
END_MESSAGE_MAP()

void SECMenuButton::SetMenuInfo(LPCTSTR lpszCaption, HMENU hMenu, int nDirection, UINT& nBitmap) {
  SetMenu(hMenu);
  m_nDirection = nDirection;
  nBitmap = nDirection == Dir_Down ? IDB_SEC_DROPARROW_DOWN : IDB_SEC_DROPARROW_RIGHT;
  // With a caption the arrow sits to its right; without one it is centred and no text is drawn.
  m_nAlign = (lpszCaption != nullptr && *lpszCaption) ? Al_Right : Al_Center;
}

void SECMenuButton::SetMenu(HMENU hMenu) {
  // The menu stays the caller's: Detach lets go of it without destroying it, so one menu can serve
  // several buttons.
  if (m_menu.m_hMenu != nullptr) m_menu.Detach();
  if (hMenu != nullptr) m_menu.Attach(hMenu);
}

BOOL SECMenuButton::AttachButton(int nCtlID, CWnd* pParentWnd, HMENU hMenu, int nDirection, DWORD dwBtnStyle) {
  if (pParentWnd == nullptr) return FALSE;
  char caption[101] = {0};
  ::GetDlgItemText(pParentWnd->m_hWnd, nCtlID, caption, 101);
  UINT nBitmap = 0;
  SetMenuInfo(caption, hMenu, nDirection, nBitmap);
  return SECBitmapButton::AttachButton(nCtlID, m_nAlign, nBitmap, pParentWnd, dwBtnStyle);
}

BOOL SECMenuButton::CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, HMENU hMenu, int nDirection, const RECT& rect,
                                 CWnd* pParentWnd, UINT nID, DWORD dwBtnStyle) {
  UINT nBitmap = 0;
  SetMenuInfo(lpszCaption, hMenu, nDirection, nBitmap);
  return SECBitmapButton::CreateButton(lpszCaption, dwStyle, m_nAlign, nBitmap, rect, pParentWnd, nID, dwBtnStyle);
}

// Opens the menu at the button and returns once it has closed. A button at (100,50,180,74) opens
// it at (100,74) for Dir_Down and otherwise at (180,50).
void SECMenuButton::OnClicked() {
  if (m_menu.m_hMenu == nullptr) return;
  CRect rect;
  GetWindowRect(&rect);
  const CPoint corner = m_nDirection == Dir_Down ? CPoint(rect.left, rect.bottom) : CPoint(rect.right, rect.top);
  CWnd* owner = GetParent();
  // Inside a view, the menu's commands go to the enclosing frame instead of the view; with no
  // frame above, the view stays the owner.
  if (owner != nullptr && owner->IsKindOf(RUNTIME_CLASS(CView)))
    for (CWnd* w = owner->GetParent(); w != nullptr; w = w->GetParent())
      if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        owner = w;
        break;
      }
  // While this is off DrawItem does nothing, so the button keeps its last painted face under the
  // open menu.
  m_bDraw = FALSE;
  m_bTracking = TRUE;
  // A key released after the menu has opened must not count as another click, so a fresh key press
  // is required first.
  m_bKeyUp = FALSE;
  // under the button (beside it for Dir_Right), moved along it only as far
  // as the work area's edge needs, never over it
  const UINT along = m_nDirection == Dir_Down ? TPM_VERTICAL : 0;
  if (::TrackPopupMenu(m_menu.m_hMenu, TPM_LEFTBUTTON | along, corner.x, corner.y, 0,
                       owner != nullptr ? owner->m_hWnd : nullptr, &rect)) {
    // the press that closed the menu on this button does not open it again
    MSG msg;
    ::PeekMessage(&msg, m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    m_bTracking = FALSE;
  }
  // Drawing has to be back on before UpdateWindow, which paints at once through DrawItem.
  m_bDraw = TRUE;
  m_bHot = FALSE;
  Invalidate(FALSE);
  UpdateWindow();
}

void SECMenuButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (m_bDraw) SECBitmapButton::DrawItem(lpDIS);
}

BOOL SECMenuButton::PreTranslateMessage(MSG* pMsg) {
  // A press made while the menu is open belongs to the menu, so its release is ignored by OnKeyUp.
  if (pMsg->message == WM_KEYDOWN) m_bKeyUp = !m_bTracking;
  return SECBitmapButton::PreTranslateMessage(pMsg);
}

void SECMenuButton::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_bKeyUp) SECOwnerDrawButton::OnKeyUp(nChar, nRepCnt, nFlags);
}

void SECMenuButton::PostNcDestroy() {
  // Without this the CMenu member would destroy the caller's menu along with the button.
  if (m_menu.m_hMenu != nullptr) m_menu.Detach();
  SECBitmapButton::PostNcDestroy();
}

}  // namespace velmora::foundation
