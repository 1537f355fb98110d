// Small controls of the chart editing dialogs.
#include <chart/wkgcontrols.h>
#include <platform/commdlg.h>
#include <platform/gdi.h>

BEGIN_MESSAGE_MAP(WKSwatchButton, CButton)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

void WKSwatchButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !dis->hDC) return;
  HBRUSH brush = ::CreateSolidBrush(m_crColor);
  HGDIOBJ old = ::SelectObject(dis->hDC, brush);
  const RECT& r = dis->rcItem;
  ::Rectangle(dis->hDC, r.left, r.top, r.right, r.bottom);
  ::SelectObject(dis->hDC, old);
  ::DeleteObject(brush);
}

int WKSwatchButton::ChooseColour(CWnd* owner) {
  CColorDialog dlg(m_crColor, 0, owner);
  if (dlg.DoModal() != IDOK) return 0;
  m_crColor = dlg.GetColor();
  if (owner) owner->Invalidate(TRUE);
  if (m_hWnd) Invalidate(TRUE);
  return 1;
}
