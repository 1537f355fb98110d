// Drawing the tab beam: the scroll buttons with their arrows and the
// trapezoid tabs, painted through a memory bitmap.
#include <grid/gxtabwnd.h>
#include <platform/paint.h>

#include <algorithm>

namespace {
// Paints the beam in a memory bitmap and copies the clipped part to the window. OnPaintBeam fills
// the background, draws the scroll buttons, then the tabs from right to left with the current one
// last, so it lies on top. Draw3dButton, the arrows and the tabs' open edge are built from
// FillSolid rectangles. Bitmap and window share the same client coordinates, so no offset is
// needed in the final copy.
constexpr int kBorder = 1;  // the new-look border width
}

// An opaque ExtTextOut without text fills the rectangle in the background colour, so no brush is
// needed. Empty or negative sizes draw nothing, which lets Draw3dButton subtract its borders
// without checking.
void CGXTabBeam::FillSolid(CDC* pDC, int x, int y, int cx, int cy, COLORREF cr) {
  if (!pDC || cx <= 0 || cy <= 0) return;
  COLORREF old = pDC->SetBkColor(cr);
  CRect r(x, y, x + cx, y + cy);
  pDC->ExtTextOut(x, y, ETO_OPAQUE, r, nullptr, 0, nullptr);
  pDC->SetBkColor(old);
}

void CGXTabBeam::Draw3dButton(CDC* pDC, int x, int y, int cx, int cy, BOOL bPressed) {
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME), face = ::GetSysColor(COLOR_BTNFACE),
                 light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  FillSolid(pDC, x, y, cx, cy, frame);
  FillSolid(pDC, x + 1, y + 1, cx - 2, cy - 2, face);
  if (bPressed) {
    FillSolid(pDC, x + 1, y + 1, cx - 2, 1, shadow);
    FillSolid(pDC, x + 1, y + 1, 1, cy - 2, shadow);
  } else {
    // The light edges stop one pixel short to leave the corners to the shadow: with cx 16 the top
    // one covers x + 1 to x + 13 and the shadow column stands at x + 14.
    FillSolid(pDC, x + 1, y + 1, cx - 3, 1, light);
    FillSolid(pDC, x + 1, y + 1, 1, cy - 3, light);
    FillSolid(pDC, x + 1, y + cy - 2, cx - 2, 1, shadow);
    FillSolid(pDC, x + cx - 2, y + 1, 1, cy - 2, shadow);
  }
}

void CGXTabBeam::DrawButton(CDC* pDC, int nCode, BOOL bPressed) {
  // With two buttons the codes 1 and 2 take slots 0 and 1; otherwise the code is the slot.
  const int k = m_nButtons == 2 ? nCode - 1 : nCode;
  if (k < 0 || k >= m_nButtons) return;
  const int left = m_nButtonWidth * k, width = m_nButtonWidth, right = left + width;
  const int top = 0, height = m_nHeight;
  const BOOL disabled = m_nTabs < 2 || IsButtonDisabled(nCode);
  Draw3dButton(pDC, left, top, width, height, bPressed);
  if (kBorder == 1) FillSolid(pDC, left, top + height - 1, width, 1, RGB(0, 0, 0));
  const COLORREF cr = disabled ? RGB(96, 96, 96) : RGB(0, 0, 0);
  const int shift = bPressed ? 1 : 0;
  const int rows = m_nHeight > 19 ? 9 : 7;
  const int s = (m_nHeight > 19 ? 6 : 5) + (kBorder == 1 ? 2 : 0);
  const int cy = top + (height - 9) / 2 + 4 + shift;
  const int columns = (rows + 1) / 2;
  const BOOL back = nCode <= 1;
  const int xc = (back ? left + (width - s) / 2 - 1 : right - (width - s) / 2) + shift;
  // Column c is 2c + 1 pixels high around cy, so the arrow widens away from its tip. At height 20,
  // unpressed, cy is 9 and the fifth column covers rows 5 to 13.
  for (int c = 0; c < columns; ++c) {
    int x = back ? xc + 2 + c : xc - 2 - c;
    FillSolid(pDC, x, cy - c, 1, 2 * c + 1, cr);
  }
  if (nCode == 0 || nCode == 3) FillSolid(pDC, xc, cy - rows / 2, 1, rows, cr);
}

void CGXTabBeam::DrawTab(CDC* pDC, int nTab, BOOL) {
  CGXTabInfo& tab = GetTab(nTab);
  const int x = GetTabLeft(nTab), w = tab.m_nWidth, m = m_nMargin, H = m_nHeight - 1;
  const BOOL current = nTab == m_nCurrent;
  // The wide side is at the top: x 10, width 40 and margin 6 give a top edge from 10 to 62 and a
  // bottom edge from 16 to 56.
  POINT pts[4] = {{x, 0}, {x + w + 2 * m, 0}, {x + w + m, H}, {x + m, H}};
  CRgn rgn;
  rgn.CreatePolygonRgn(pts, 4, ALTERNATE);
  CBrush* fill;
  if (current || tab.m_bSelected) fill = (tab.m_nFlags & 2) ? &tab.m_brSelectedFace : &m_brSelectedFace;
  else fill = (tab.m_nFlags & 1) ? &tab.m_brFace : &m_brFace;
  pDC->FillRgn(&rgn, fill);
  pDC->FrameRgn(&rgn, &m_brFrame, 1, 1);
  // the current tab is open towards the sheet above it
  if (current) FillSolid(pDC, x + 1, 0, w + 2 * m - 1, 1, m_crSelectedFace);
  CPen* oldPen = pDC->SelectObject(&m_penShadow);
  pDC->MoveTo(x + m + 1, H - 1);
  pDC->LineTo(x + w + m - 1, H - 1);
  pDC->LineTo(x + w + 2 * m - 2, 0);
  pDC->SelectObject(oldPen);
  pDC->SetTextColor(current ? m_crCurrentText : m_crText);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  CFont* oldFont = current && m_pBoldFont ? pDC->SelectObject(m_pBoldFont) : nullptr;
  int th = pDC->GetTextExtent("t").cy;
  CRect r(x + m, std::max(m_nHeight - th, 0) / 2, x + m + w, m_nHeight);
  pDC->DrawText(tab.m_sLabel, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (oldFont) pDC->SelectObject(oldFont);
  pDC->SetBkMode(oldMode);
}

void CGXTabBeam::OnPaintBeam() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(client);
  CRect clip;
  paint.GetClipBox(clip);
  clip.IntersectRect(clip, client);
  if (clip.IsRectEmpty()) return;
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  // The bitmap is made from the paint DC because a new memory DC holds a monochrome one.
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  mem.SetBrushOrg(0, 0);
  FillSolid(&mem, clip.left, clip.top, clip.Width(), clip.Height(), m_crBackground);
  if (m_bShowButtons && (m_nRepaintFrom == -2 || clip.left < m_nButtonArea)) {
    const int first = m_nButtons == 2 ? 1 : 0;
    for (int code = first; code < first + m_nButtons; ++code)
      DrawButton(&mem, code, m_bButtonDown && code == m_nPressedButton);
  }
  const int x0 = ButtonsLeft();
  CRect tabs = clip;
  tabs.left = std::max<int>(tabs.left, x0);
  if (!tabs.IsRectEmpty()) {
    // The clip keeps a tab that starts left of x0 from painting over the buttons; RestoreDC
    // removes it again.
    mem.SaveDC();
    mem.IntersectClipRect(x0, 0, client.right, client.bottom);
    FillSolid(&mem, tabs.left, 0, tabs.Width(), 1, RGB(0, 0, 0));
    CFont* oldFont = m_pNormalFont ? mem.SelectObject(m_pNormalFont) : nullptr;
    if (m_nTabs > 0) {
      int hi = TabFromPoint(tabs.right + m_nMargin);
      if (hi < 0) hi = m_nTabs - 1;
      int lo = std::max(TabFromPoint(tabs.left) - 1, 0);
      for (int i = hi; i >= lo; --i)
        if (i != m_nCurrent) DrawTab(&mem, i, FALSE);
      if (m_nCurrent >= lo && m_nCurrent <= hi) DrawTab(&mem, m_nCurrent, FALSE);
    }
    if (oldFont) mem.SelectObject(oldFont);
    mem.RestoreDC(-1);
  }
  paint.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &mem, clip.left, clip.top, SRCCOPY);
  // The bitmap must be out of the DC before its destructor runs, since a selected bitmap cannot be
  // deleted.
  mem.SelectObject(oldBmp);
}
