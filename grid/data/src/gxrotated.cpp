// Text drawn at an angle.
#include <grid/gximps.h>
#include <grid/gxnumfmt.h>
#include <platform/gdi.h>

#include <cmath>
#include <memory>

CGXAbstractDrawRotatedTextImp* GXGetDrawRotatedTextImp() { return GXGetDataImps().pDrawRotatedTextImp; }
void EnableDrawRotatedText() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pDrawRotatedTextImp)
    GXAdoptAppImp<CGXAbstractDrawRotatedTextImp>(imps.pDrawRotatedTextImp, new CGXDrawRotatedTextImp);
}
void GXRemoveDrawRotatedTextImp() { GXDropAppImp(GXGetDataImps().pDrawRotatedTextImp); }

POINT GXRotatedTextOrigin(int cx, int cy, const RECT& rect, UINT nFormat, LONG lfOrientation) {
  constexpr double kPi = 3.14159265358979323846;
  double angle = lfOrientation / 10.0;
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360;
  double x = rect.left, y = rect.top;
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  int quadrant = angle <= 90 ? 0 : angle < 180 ? 1 : angle <= 270 ? 2 : 3;
  double a = (angle - 90.0 * quadrant) * kPi / 180.0;
  switch (quadrant) {
    case 0: y += std::sin(a) * cx + cy / 2.0; break;
    case 1:
      x += std::sin(a) * cx;
      if (x > rect.right) x = rect.right - cy;
      y += std::cos(a) * cx + cy;
      break;
    case 2: x += std::cos(a) * cx + cy; break;
    default: x += std::sin(a) * cy; break;
  }
  if (nFormat & DT_RIGHT) x += w - std::cos(a) * cx - cy;
  else if (nFormat & DT_CENTER) x += (w - std::cos(a) * cx) / 2 - cy / 2.0;
  if (nFormat & DT_BOTTOM) y += h - std::sin(a) * cx - cy;
  else if (nFormat & DT_VCENTER)
    y += quadrant == 2 ? (h - std::sin(a) * cx) / 2 : (h - std::sin(a) * cx) / 2 - cy / 2.0;
  return POINT{(LONG)x, (LONG)y};
}

int CGXDrawRotatedTextImp::DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nCount, const RECT& rect, UINT nFormat,
                                           LONG lfOrientation, const RECT* pClip) {
  if (!pDC || !pszText) return 0;
  CString text = nCount < 0 ? CString(pszText) : CString(pszText, nCount);
  SIZE extent = pDC->GetTextExtent(text);
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(pClip ? pClip : &rect);
  POINT origin = GXRotatedTextOrigin(extent.cx, extent.cy, rect, nFormat, lfOrientation);
  pDC->TextOut(origin.x, origin.y, text);
  pDC->RestoreDC(saved);
  return 0;
}
