// The colour button that drops a colour well.
#include <toolkit/colorwell.h>

namespace velmora::foundation {

// Draws a button with a swatch of the current colour and drops a colour well when clicked. The
// button owns the well and makes itself the well's owner window; its handlers for the colour
// messages store a pick with SetColor and pass it on to the parent. The colour dialog ends in the
// same path. A palette of one entry follows the colour and is selected around drawing in palette
// mode.
IMPLEMENT_DYNAMIC(SECWellButton, SECOwnerDrawButton)

BEGIN_MESSAGE_MAP(SECWellButton, SECOwnerDrawButton)
ON_MESSAGE(SEC_WM_COLORCHANGED, OnColorChanged)
ON_MESSAGE(SEC_WM_OTHERCOLOR, OnOtherColor)
END_MESSAGE_MAP()

SECWellButton::SECWellButton() : m_pWell(new SECPopupColorWell) { ResetPalette(); }

SECWellButton::~SECWellButton() {
  delete m_pWell;
  m_palette.DeleteObject();
}

void SECWellButton::ResetPalette() {
  m_palette.DeleteObject();
  struct {
    // LOGPALETTE already has room for one entry, so no extra storage follows it.
    LOGPALETTE head;
  } pal{};
  pal.head.palVersion = 0x300;
  pal.head.palNumEntries = 1;
  pal.head.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  m_palette.CreatePalette(&pal.head);
  m_clr = RGB(0, 0, 0);
}

void SECWellButton::SetColor(COLORREF clr) {
  m_clr = clr;
  PALETTEENTRY e{GetRValue(clr), GetGValue(clr), GetBValue(clr), 0};
  if (m_palette.m_hObject != nullptr) m_palette.SetPaletteEntries(0, 1, &e);
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

// The button takes ownership of pWell and deletes the well it had. Passing the same well again
// must return first, or it would be deleted while still in use; null leaves a button that drops
// nothing.
void SECWellButton::SetPopupWell(SECPopupColorWell* pWell) {
  if (pWell == m_pWell) return;
  delete m_pWell;
  m_pWell = pWell;
}

void SECWellButton::OnClicked() {
  if (m_pWell == nullptr || m_pWell->IsOpen()) return;
  m_bHot = FALSE;
  DropDown();
}

void SECWellButton::DropDown() {
  if (m_pWell == nullptr) return;
  m_pWell->Reset();
  CRect rect;
  GetWindowRect(&rect);
  if (!m_pWell->PopUp(WS_VISIBLE, rect, GetParent(), m_bShowOther)) return;
  m_pWell->SelectColor(m_clr);
  m_pWell->SetPaletteMode(m_bPaletteMode);
  m_pWell->SetOwner(this);
}

void SECWellButton::PrepareDC(CDC* pDC, CDC* pMemDC) {
  if (!m_bPaletteMode) return;
  m_pOldPalette = pDC->SelectPalette(&m_palette, TRUE);
  pDC->RealizePalette();
  if (pMemDC != nullptr) m_pOldMemPalette = pMemDC->SelectPalette(&m_palette, TRUE);
}

void SECWellButton::RestoreDC(CDC* pDC, CDC* pMemDC) {
  if (!m_bPaletteMode) return;
  if (m_pOldPalette != nullptr) pDC->SelectPalette(m_pOldPalette, TRUE);
  if (pMemDC != nullptr && m_pOldMemPalette != nullptr) pMemDC->SelectPalette(m_pOldMemPalette, TRUE);
  m_pOldPalette = m_pOldMemPalette = nullptr;
}

void SECWellButton::DrawContent(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& rectContent) {
  CRect rect = rectContent;
  if (!((lpDIS->itemState & ODS_FOCUS) && !m_bFlat)) rect.DeflateRect(1, 1);
  // the drop arrow: a 5 x 3 triangle pointing down
  const int ax = rect.right - 7, ay = rect.top + (rect.Height() - 3) / 2;
  // The rows are 5, 3 and 1 pixels wide, each starting one pixel further right and down.
  for (int i = 0; i < 3; ++i) pDC->FillSolidRect(ax + i, ay + i, 5 - 2 * i, 1, RGB(0, 0, 0));
  // the separator beside it
  pDC->FillSolidRect(rect.right - 10, rect.top + 2, 1, rect.Height() - 4, s_clrShadow);
  pDC->FillSolidRect(rect.right - 9, rect.top + 2, 1, rect.Height() - 4, s_clrHilite);
  if (lpDIS->itemState & ODS_DISABLED) return;
  // The swatch ends 3 pixels short of the separator; on a button too small for it, it is left out.
  CRect swatch(rect.left + 3, rect.top + 2, rect.right - 13, rect.bottom - 2);
  if (swatch.IsRectEmpty()) return;
  CBrush black(RGB(0, 0, 0));
  pDC->FrameRect(&swatch, &black);
  swatch.DeflateRect(1, 1);
  pDC->FillSolidRect(&swatch, m_clr);
}

void SECWellButton::DrawFocusRect(CDC* pDC, const CRect& rect) {
  CRect r = rect;
  r.DeflateRect(1, 1);
  pDC->DrawFocusRect(&r);
}

LRESULT SECWellButton::OnColorChanged(WPARAM, LPARAM lParam) {
  SetColor((COLORREF)lParam);
  if (CWnd* parent = GetParent()) parent->SendMessage(SEC_WM_COLORCHANGED, GetDlgCtrlID(), lParam);
  return 0;
}

LRESULT SECWellButton::OnOtherColor(WPARAM, LPARAM) {
  CColorDialog dlg(m_clr, 0, GetParent());
  dlg.m_cc.rgbResult = m_clr;
  dlg.m_cc.Flags |= GetColorDialogFlags();
  if (m_pCustomColors != nullptr) dlg.m_cc.lpCustColors = m_pCustomColors;
  // An accepted dialog colour goes the way of a well's pick, so the parent hears of it too; on
  // Cancel the button's colour stays.
  if (dlg.DoModal() == IDOK) OnColorChanged(0, dlg.GetColor());
  return 0;
}

}  // namespace velmora::foundation
