// The caption look of a docked control bar: a strip with the bar's title in
// Tahoma and glyph buttons in the caption-button font.
#include <toolkit/sbarcore.h>

#include <toolkit/secaux.h>

namespace {

// A font of `tenths` tenths of a point for the DC's device.
HFONT PointFont(CDC* pDC, LPCTSTR face, int tenths, int escapement) {
  // The caller owns the font that comes back and must delete it once it is no longer selected. The
  // escapement counts tenths of a degree, so 900 makes the text run upwards.
  LOGFONT lf{};
  // The negative height asks for character height without internal leading: 80 tenths at 96 dpi
  // give 80 * 96 / 720, rounded to 11 pixels.
  lf.lfHeight = -MulDiv(tenths, pDC->GetDeviceCaps(LOGPIXELSY), 720);
  lf.lfWeight = FW_NORMAL;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
  return ::CreateFontIndirect(&lf);
}

}  // namespace

void SECControlBar::DrawCaptionStrip(CDC* pDC, const CRect& rectBar, BOOL bHorz) {
  CRect c = rectBar;
  if (bHorz) c.right = c.left + m_gripper.GetWidth() - 1;
  else c.bottom = c.top + m_gripper.GetHeight() - 1;
  c.DeflateRect(1, 1);
  pDC->FillSolidRect(&c, secData.clrBtnFace);
  CPen pen(PS_SOLID, 1, secData.clrBtnShadow);
  CPen* old = pDC->SelectObject(&pen);
  // LineTo leaves out its end point, so the four lines stop short of each other and the corner
  // pixels of the outline stay blank.
  pDC->MoveTo(c.left + 1, c.top);
  pDC->LineTo(c.right - 1, c.top);
  pDC->MoveTo(c.right - 1, c.top + 1);
  pDC->LineTo(c.right - 1, c.bottom);
  pDC->MoveTo(c.right - 2, c.bottom);
  pDC->LineTo(c.left, c.bottom);
  pDC->MoveTo(c.left, c.bottom - 1);
  pDC->LineTo(c.left, c.top);
  // The old pen goes back before pen is destroyed, as GDI can't delete a pen that is still
  // selected.
  pDC->SelectObject(old);
}

void SECControlBar::DrawCaptionTitle(CDC* pDC, const CRect& g, BOOL bHorz) {
  CString title;
  GetWindowText(title);
  if (title.IsEmpty() || g.IsRectEmpty()) return;
  // 8 points: vertical text running upwards on a horizontal bar
  const int tenths = MulDiv(80, 96, pDC->GetDeviceCaps(bHorz ? LOGPIXELSX : LOGPIXELSY));
  // The tenths shrink as the resolution grows and PointFont scales them up again, so the title
  // keeps about 11 pixels: 80 tenths at 96 dpi and 40 at 192 dpi both come to 11.
  HFONT font = PointFont(pDC, "Tahoma", tenths, bHorz ? 900 : 0);
  const int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&g);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  ::SelectObject(pDC->m_hDC, font);
  if (bHorz) pDC->TextOut(g.left - 1, g.bottom - 1, title);
  else pDC->TextOut(g.left + 1, g.top, title);
  // Restoring the DC deselects the font, which has to happen before DeleteObject.
  pDC->RestoreDC(saved);
  ::DeleteObject(font);
}

void SECControlBar::DrawGlyph(CDC* pDC, const CRect& r, TCHAR glyph, int nOffset, COLORREF color, int nTenths) {
  CDC* dc = pDC;
  HFONT font = PointFont(dc, "Marlett", MulDiv(nTenths, 96, dc->GetDeviceCaps(LOGPIXELSX)), 0);
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(color);
  ::SelectObject(dc->m_hDC, font);
  dc->TextOut(r.left + nOffset, r.top + nOffset, CString(glyph));
  dc->RestoreDC(saved);
  ::DeleteObject(font);
}

TCHAR SECControlBar::ExpandGlyph() const {
  // Marlett's arrows left, right, up and down, the same directions PaintExpandButton picks for the
  // system's scroll button.
  if (m_bHorzButtons) return m_bCanExpand ? '3' : '4';
  return m_bCanExpand ? '5' : '6';
}

void SECControlBar::DrawCloseButtonRaised(CDC* pDC) {
  pDC->FillSolidRect(&m_rectClose, secData.clrBtnFace);
  pDC->Draw3dRect(&m_rectClose, secData.clrBtnHilite, secData.clrBtnShadow);
  DrawGlyph(pDC, m_rectClose, 'r', 2, ::GetSysColor(COLOR_BTNTEXT));
}

void SECControlBar::DrawExpandButtonRaised(CDC* pDC) {
  pDC->FillSolidRect(&m_rectExpand, secData.clrBtnFace);
  pDC->Draw3dRect(&m_rectExpand, secData.clrBtnHilite, secData.clrBtnShadow);
  DrawGlyph(pDC, m_rectExpand, ExpandGlyph(), 2, ::GetSysColor(COLOR_BTNTEXT));
}
