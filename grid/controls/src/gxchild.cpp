// Buttons drawn inside cells: states, auto-repeat on the layer's clock and
// the classic faces and glyphs.
#include <grid/gxchild.h>
#include <grid/gxcore.h>
#include <grid/gxstate.h>

#include <algorithm>
#include <cstdlib>

// ---- child ----

BOOL CGXChild::HasFocus() { return m_pComposite && m_pComposite->GetFocusChild() == this; }

void CGXChild::Draw(CDC* pDC, BOOL bActive, const CGXStyle&) { DrawButton(pDC, bActive); }

// Only marks the area for repainting, so several state changes in a row can share one paint.
// LButtonDown adds UpdateWindow where the press has to show at once. Without a composite or with
// an empty rectangle there is nothing to repaint.
void CGXChild::Refresh() {
  if (!m_pComposite || m_rect.IsRectEmpty()) return;
  m_pComposite->Grid()->InvalidateRect(&m_rect, TRUE);
}

BOOL CGXChild::ProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags) {
  return GXDispatchKeyMessage(*this, m_strMbPending, nMessage, nChar, nRepCnt, nFlags);
}

// ---- button ----

void CGXButton::DrawFace(CDC* pDC, const CRect& rect, BOOL bPressed, COLORREF face) {
  pDC->FillSolidRect(&rect, face);
  // DrawEdge takes a rectangle it may change, so it gets a copy of the const one.
  CRect e = rect;
  pDC->DrawEdge(&e, bPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void CGXButton::DrawCaption(CDC* pDC, BOOL bActive) {
  // Leaves the edge lines free: a button of 0..20 by 0..16 gives its caption 1..18 by 1..14, and
  // 2..19 by 2..15 when pressed.
  CRect r(m_rect.left + 1, m_rect.top + 1, m_rect.right - 2, m_rect.bottom - 2);
  if (LooksPressed(bActive)) r.OffsetRect(1, 1);
  int mode = pDC->GetBkMode();
  // the caption centred in the text colour its cell chose; an empty one
  // shows only the focus frame, sized as for the text "--"
  GXGetDrawingAndFormatting()->DrawButtonText(pDC, r, bActive && HasFocus(), GetText(),
                                              DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  pDC->SetBkMode(mode);
}

void CGXButton::DrawButton(CDC* pDC, BOOL bActive) {
  DrawFace(pDC, m_rect, LooksPressed(bActive), ::GetSysColor(COLOR_BTNFACE));
  DrawCaption(pDC, bActive);
}

void CGXButton::Draw(CDC* pDC, BOOL bActive, const CGXStyle& style) {
  if (!style.GetIncludeUserAttribute(GX_IDS_UA_BUTTONFACE)) {
    DrawButton(pDC, bActive);
    return;
  }
  // a face colour of the cell's own; a disabled cell's caption is grey
  DrawFace(pDC, m_rect, LooksPressed(bActive),
           (COLORREF)std::atol(style.GetUserAttribute(GX_IDS_UA_BUTTONFACE).GetValue()));
  // A style that does not set the enabled flag counts as enabled. Both branches below leave the
  // colour to go back to in old, so the last line can restore it either way.
  const BOOL disabled = style.Has(CGXStyle::incEnabled) && !style.GetEnabled();
  const COLORREF old = disabled ? pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT)) : pDC->GetTextColor();
  DrawCaption(pDC, bActive);
  pDC->SetTextColor(old);
}

BOOL CGXButton::LButtonDown(UINT, CPoint) {
  m_bPressed = m_bMouseDown = TRUE;
  Refresh();
  if (m_pComposite->IsActive()) m_pComposite->Grid()->UpdateWindow();
  return TRUE;
}

// While the button is held its pressed look follows the pointer: dragging off lifts it, dragging
// back presses it again. Only a change repaints.
BOOL CGXButton::OnMouseMove(UINT, CPoint pt) {
  if (!m_bMouseDown) return TRUE;
  BOOL in = m_rect.PtInRect(pt);
  if (in != m_bPressed) {
    m_bPressed = in;
    Refresh();
  }
  return TRUE;
}

BOOL CGXButton::LButtonUp(UINT, CPoint pt) {
  BOOL click = m_bPressed && m_rect.PtInRect(pt);
  // Cleared before the click is reported, so the handler already finds the button released; the
  // click was decided above from the old state.
  m_bPressed = m_bMouseDown = FALSE;
  Refresh();
  if (click) m_pComposite->OnClickedButton(this);
  return TRUE;
}

BOOL CGXButton::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar != VK_SPACE) return FALSE;
  m_bPressed = TRUE;
  Refresh();
  return TRUE;
}

BOOL CGXButton::OnKeyUp(UINT nChar, UINT, UINT) {
  // A space released here without having been pressed here is no click.
  if (nChar != VK_SPACE || !m_bPressed) return FALSE;
  m_pComposite->OnClickedButton(this);
  m_bPressed = FALSE;
  Refresh();
  return TRUE;
}

void CGXButton::OnCancelMode() {
  if (!m_bPressed && !m_bMouseDown) return;
  // With m_bPressed cleared a later LButtonUp reports no click, and with m_bMouseDown cleared an
  // arrow button stops repeating.
  m_bPressed = m_bMouseDown = FALSE;
  Refresh();
}

// ---- hot spot ----

void CGXHotSpotButton::DrawButton(CDC* pDC, BOOL bActive) {
  if (!bActive) return;
  BOOL pressed = LooksPressed(bActive);
  DrawFace(pDC, m_rect, pressed, ::GetSysColor(COLOR_BTNFACE));
  // The glyph's lowest row lies 10 pixels below the top, 11 when pressed, so a button under 12
  // pixels high shows its face alone.
  if (m_rect.Height() < 12) return;
  CPoint o = m_rect.TopLeft();
  if (pressed) o.Offset(1, 1);
  COLORREF black = RGB(0, 0, 0);
  pDC->FillSolidRect(o.x + 3, o.y + 3, 6, 2, black);
  pDC->FillSolidRect(o.x + 6, o.y + 4, 3, 3, black);
  for (int i = 0; i < 4; ++i) pDC->FillSolidRect(o.x + 4 + i, o.y + 7 + i, 7 - 2 * i, 1, black);
}

// ---- arrows ----

BOOL CGXArrowButton::LButtonDown(UINT nFlags, CPoint pt) {
  CGXButton::LButtonDown(nFlags, pt);
  m_dwLastTick = ::GetTickCount();
  // The press itself clicks once, just below; the first repeat waits half a second.
  m_nRepeatDelay = 500;
  m_pComposite->OnClickedButton(this);
  return TRUE;
}

BOOL CGXArrowButton::OnMouseMove(UINT nFlags, CPoint pt) {
  CGXButton::OnMouseMove(nFlags, pt);
  if (!m_bMouseDown || !m_bPressed || !m_rect.PtInRect(pt)) return TRUE;
  DWORD now = ::GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps to 0. The time is looked at only
  // here, so repeating needs these calls to keep coming while the button is held.
  if (now - m_dwLastTick < m_nRepeatDelay) return TRUE;
  // The wait goes 500, 150, 145, 140 and so on down to 50 ms, where it stays.
  m_nRepeatDelay = m_nRepeatDelay > 150 ? 150 : m_nRepeatDelay > 50 ? m_nRepeatDelay - 5 : m_nRepeatDelay;
  m_dwLastTick = now;
  m_pComposite->OnClickedButton(this);
  return TRUE;
}

BOOL CGXArrowButton::LButtonUp(UINT, CPoint) {
  // the clicks came while the button was held: none on release
  m_bPressed = m_bMouseDown = FALSE;
  Refresh();
  return TRUE;
}

// Fills rows with offsets from the button's top left corner and returns how many of them are
// valid: 0, 3 or 4. The caller adds its own origin and the shift for a pressed button.
int GXArrowGlyph(BOOL bUp, int nHeight, int nWidth, GXArrowGlyphRow rows[4]) {
  if (nHeight < 5) return 0;
  BOOL big = nHeight > 7;
  int count = big ? 4 : 3;
  // At height 16 an up arrow starts at (16 - 5) / 2 = 5 and a down arrow at (16 - 4) / 2 = 6.
  int top = bUp ? (big ? (nHeight - 5) / 2 : (nHeight - 3) / 2) : (big ? (nHeight - 4) / 2 : (nHeight - 2) / 2);
  // the glyph box: centred for a glyph 7 (four rows) or 5 (three rows) wide
  int x = big ? (nWidth - 7) / 2 : (nWidth - 5) / 2 - 1;
  static const int widths[4] = {1, 3, 5, 7};
  for (int i = 0; i < count; ++i) {
    int w = widths[bUp ? i : count - 1 - i];
    // Rows are centred in a box 7 wide even when the widest is 5, which is why x was moved 1 left
    // above: at width 15 the box starts at 4 and the 5 wide row at 5.
    rows[i] = {x + (7 - w) / 2, top + i, w};
  }
  return count;
}

namespace {
void DrawArrow(CGXArrowButton* b, CDC* pDC, BOOL bActive, BOOL bUp) {
  if (!bActive) return;
  BOOL pressed = b->LooksPressed(bActive);
  CRect r = b->m_rect;
  CGXButton::DrawFace(pDC, r, pressed, ::GetSysColor(COLOR_BTNFACE));
  GXArrowGlyphRow rows[4];
  int n = GXArrowGlyph(bUp, r.Height(), r.Width(), rows);
  int dx = pressed ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    int y = r.top + rows[i].y + dx;
    if (y >= r.bottom) break;  // a row is drawn only above the bottom
    pDC->FillSolidRect(r.left + rows[i].x + dx, y, rows[i].width, 1, RGB(0, 0, 0));
  }
}
}  // namespace

void CGXUpArrowButton::DrawButton(CDC* pDC, BOOL bActive) { DrawArrow(this, pDC, bActive, TRUE); }
void CGXDownArrowButton::DrawButton(CDC* pDC, BOOL bActive) { DrawArrow(this, pDC, bActive, FALSE); }

void GXDrawComboButtonFace(CDC* pDC, const CRect& rect, BOOL bPressed, BOOL bDisabled) {
  CGXButton::DrawFace(pDC, rect, bPressed, ::GetSysColor(COLOR_BTNFACE));
  GXArrowGlyphRow rows[4];
  // The arrow is laid out in a band at most 10 high, and the band is then centred: in a button 20
  // high the band starts at 5 and the first row at 5 + 3 = 8.
  int n = GXArrowGlyph(FALSE, std::min<int>(rect.Height(), 10), rect.Width(), rows);
  int dx = bPressed ? 1 : 0, top = rect.top + std::max<int>(0, (rect.Height() - 10) / 2) + dx;
  // a disabled arrow is grey, lifted by a highlight one pixel below and right
  if (bDisabled)
    for (int i = 0; i < n; ++i)
      pDC->FillSolidRect(rect.left + rows[i].x + dx + 1, top + rows[i].y + 1, rows[i].width, 1,
                         ::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF ink = bDisabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
  // Drawn after the highlight, so the grey covers it where the two overlap.
  for (int i = 0; i < n; ++i) pDC->FillSolidRect(rect.left + rows[i].x + dx, top + rows[i].y, rows[i].width, 1, ink);
}

void CGXComboBoxButton::Draw(CDC* pDC, BOOL bActive, const CGXStyle&) {
  if (bActive) GXDrawComboButtonFace(pDC, m_rect, LooksPressed(bActive));
}

CRect GXSmallComboButtonRect(const CRect& b, int nTextHeight, int nMargin, const CGXStyle& style) {
  CRect r = b;
  int full = b.Height() + 1;  // the button keeps one pixel free below it
  // Two pixels more than the text, but no more than fits between the margins. With b 19 high,
  // margin 1 and text height 13, h is min(15, 18) = 15; the button then spans 0..16 at the top,
  // 1..17 centred and 3..19 at the bottom.
  int h = std::max(1, std::min(nTextHeight + 2, full - 2 * nMargin));
  UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
  if (vert & DT_VCENTER) r.top += std::max(0, (full - h) / 2 - nMargin);
  else if (vert & DT_BOTTOM) r.top = std::max<int>(b.top, b.top + full - 2 * nMargin - h);
  r.bottom = std::min<int>(b.bottom, r.top + 2 * nMargin + h - 1);
  return r;
}

CRect GXComboButtonRect(CGXControl* pControl, const CRect& rect, const CGXStyle& style, BOOL bSmall, int& nTextHeight,
                        int nMargin) {
  CGXGridCore* g = pControl->Grid();
  CRect inner = g->SubtractBorders(rect, style, TRUE);
  // Normally 15 wide: an inner area of 0..80 gives 64..79. In a narrow cell the left edge stops
  // one pixel inside the area.
  CRect b(std::max(inner.left + 1, inner.right - 16), inner.top, inner.right - 1, inner.bottom - 1);
  if (!bSmall) return b;
  // 0 means not measured yet. The result goes back through the reference, so the caller can keep
  // it for the next call.
  if (nTextHeight == 0) {
    CClientDC dc(g->GridWnd());
    g->OnPrepareDC(&dc);
    TEXTMETRIC tm;
    pControl->GetStyleFont(&dc, style, nullptr, &tm);
    nTextHeight = tm.tmHeight;
  }
  return GXSmallComboButtonRect(b, nTextHeight, nMargin, style);
}
