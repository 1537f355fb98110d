// Text drawn at an angle.
#include <grid/gximps.h>
#include <grid/gxnumfmt.h>
#include <grid/gxtextpieces.h>
#include <platform/gdi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

// Draws text at an angle through an application-wide implementation object, which is created on
// request and only when its slot is still empty. The drawing method measures the text, has
// GXRotatedTextOrigin turn that size, the rectangle and the format flags into a start point, and
// writes from there. Short texts go out in one call, while long ones are cut to the stretch that
// can meet the clip. The caller's font must already be selected in the DC, since measuring and
// drawing both use it.
CGXAbstractDrawRotatedTextImp* GXGetDrawRotatedTextImp() { return GXGetDataImps().pDrawRotatedTextImp; }
void EnableDrawRotatedText() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pDrawRotatedTextImp)
    GXAdoptAppImp<CGXAbstractDrawRotatedTextImp>(imps.pDrawRotatedTextImp, new CGXDrawRotatedTextImp);
}
void GXRemoveDrawRotatedTextImp() { GXDropAppImp(GXGetDataImps().pDrawRotatedTextImp); }

POINT GXRotatedTextOrigin(int cx, int cy, const RECT& rect, UINT nFormat, LONG lfOrientation) {
  constexpr double kPi = 3.14159265358979323846;
  // Orientation is in tenths of a degree: -450 becomes -45 and then 315, which is quadrant 3 with
  // a = 45 degrees.
  double angle = lfOrientation / 10.0;
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360;
  double x = rect.left, y = rect.top;
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Exactly 90 stays in quadrant 0 and 270 in quadrant 2, so a reaches a full 90 degrees there;
  // 180 opens quadrant 2 with a = 0.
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
  const int n = text.GetLength();
  // The clip set next is undone by RestoreDC, so both branches must run on to the end.
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(pClip ? pClip : &rect);
  if (n <= gxtext::kLongText) {
    SIZE extent = pDC->GetTextExtent(text);
    POINT origin = GXRotatedTextOrigin(extent.cx, extent.cy, rect, nFormat, lfOrientation);
    pDC->TextOut(origin.x, origin.y, text);
  } else {
    // A long text: its width taken piece by piece, and only the characters
    // along the baseline that can reach into the clip drawn (with some
    // beyond), where the whole text puts them, so that a paint costs what
    // the cell shows (shaping near the cuts is out of sight).
    gxtext::PieceWalk walk(pDC, text, n);
    const int cx = walk.Width();
    const int cy = pDC->GetTextExtent(text, gxtext::NextChar(text, n, 0)).cy;
    const POINT origin = GXRotatedTextOrigin(cx, cy, rect, nFormat, lfOrientation);
    constexpr double kPi = 3.14159265358979323846;
    // uy is negated because y grows downwards while angles turn counterclockwise.
    const double a = lfOrientation / 10.0 * kPi / 180.0, ux = std::cos(a), uy = -std::sin(a);
    RECT clip{};
    pDC->GetClipBox(&clip);
    // the clip's corners along the baseline, from the origin
    double t0 = 0, t1 = 0;
    bool first = true;
    for (LONG x : {clip.left, clip.right})
      for (LONG y : {clip.top, clip.bottom}) {
        // Projects the corner on the baseline; at angle 0 this is just x - origin.x.
        const double t = (x - origin.x) * ux + (y - origin.y) * uy;
        t0 = first ? t : std::min(t0, t), t1 = first ? t : std::max(t1, t);
        first = false;
      }
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const double margin = 4.0 * std::max<LONG>(tm.tmMaxCharWidth, tm.tmHeight);
    // Converting a double outside int's range is undefined, so values are clamped to half of it
    // first.
    auto at = [](double v) { return (int)std::clamp(v, (double)INT_MIN / 2, (double)INT_MAX / 2); };
    walk.BackTo(at(t0 - margin));
    const gxtext::CharAt from = walk.Find(at(t0 - margin), 0);
    const gxtext::CharAt to = walk.Find(at(t1 + margin), from.at);
    // The character found at the far edge is included, unless the walk has already reached its
    // end.
    const int end = to.at < walk.End() ? gxtext::NextChar(text, n, to.at) : walk.End();
    if (end > from.at)
      pDC->TextOut((int)std::lround(origin.x + from.left * ux), (int)std::lround(origin.y + from.left * uy),
                   (LPCTSTR)text + from.at, end - from.at);
  }
  pDC->RestoreDC(saved);
  return 0;
}
