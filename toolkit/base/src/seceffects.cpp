// Glyph effects: transparent blits, lightened, tinted and silhouette copies,
// the gradient fill and a themed part with a glyph on top.
#include <toolkit/secaux.h>

namespace {

// Draws small glyph bitmaps with a transparent colour in several styles, and fills gradients. The
// lightened, tinted and silhouette effects first copy the source area into a work image, so the
// source stays unchanged, then recolour it pixel by pixel. The first two write over a copy of the
// destination and put it back in one blit; the silhouettes reduce the image to black and white and
// paint through a mask. The plain transparent blit works straight on the destination with raster
// operations, and the themed part uses it for its glyph. Brightness here is 256 times a weighted
// grey level, from 0 to 65280.
int Sum(COLORREF p) { return 77 * GetRValue(p) + 153 * GetGValue(p) + 26 * GetBValue(p); }

// A work copy of the source area and the device's match of the transparent
// colour in it.
struct WorkImage {
  CDC dc;
  CBitmap bmp;
  CBitmap* pOld = nullptr;
  COLORREF key = 0;
  bool ok = false;

  WorkImage(CDC* pDC, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent) {
    // An empty area or a failed allocation leaves ok false, and the effects then return without
    // drawing.
    if (cx <= 0 || cy <= 0) return;
    if (!dc.CreateCompatibleDC(pDC) || !bmp.CreateCompatibleBitmap(pDC, cx, cy)) return;
    pOld = dc.SelectObject(&bmp);
    dc.BitBlt(0, 0, cx, cy, pSrcDC, xs, ys, SRCCOPY);
    // SetPixel returns the colour the device really stored, which on a low-depth display can
    // differ from the one asked for. Comparing pixels with that value keeps transparency working
    // there. The pixel borrowed for the test is put back at once.
    const COLORREF old = dc.GetPixel(0, 0);
    key = dc.SetPixel(0, 0, crTransparent);
    dc.SetPixel(0, 0, old);
    ok = true;
  }
  ~WorkImage() {
    // A bitmap cannot be deleted while it is selected into a DC, so it is taken out before the
    // members are destroyed.
    if (pOld) dc.SelectObject(pOld);
  }
};

// Puts the paint colour onto the destination wherever the work image is not white.
void PaintSilhouette(CDC* pDC, int x, int y, int cx, int cy, WorkImage& work, COLORREF crPaint) {
  CDC maskDC;
  CBitmap mask;
  if (!maskDC.CreateCompatibleDC(pDC) || !mask.CreateBitmap(cx, cy, 1, 1, nullptr)) return;
  CBitmap* pOldMask = maskDC.SelectObject(&mask);
  // When a colour image is copied to a one-bit one, pixels equal to the source DC's background
  // colour become 1 and the others 0. White therefore marks what to leave alone.
  const COLORREF oldBk = work.dc.SetBkColor(RGB(255, 255, 255));
  maskDC.BitBlt(0, 0, cx, cy, &work.dc, 0, 0, SRCCOPY);
  work.dc.SetBkColor(oldBk);
  CBrush brush;
  brush.CreateSolidBrush(crPaint);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  // Going back from one bit to colour, 0 takes the text colour and 1 the background colour, so the
  // shape arrives as white and the rest as black.
  const COLORREF oldText = pDC->SetTextColor(RGB(255, 255, 255));
  const COLORREF oldBack = pDC->SetBkColor(RGB(0, 0, 0));
  // This raster operation takes the brush where the source is white and keeps the destination
  // where it is black, so only the shape gets crPaint.
  pDC->BitBlt(x, y, cx, cy, &maskDC, 0, 0, 0x00E20746);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBack);
  pDC->SelectObject(pOldBrush);
  maskDC.SelectObject(pOldMask);
}

// Writes the changed pixels over a copy of the destination area and puts it back.
template <typename F>
void OverDestination(CDC* pDC, int x, int y, int cx, int cy, WorkImage& work, F change) {
  CDC destDC;
  CBitmap dest;
  if (!destDC.CreateCompatibleDC(pDC) || !dest.CreateCompatibleBitmap(pDC, cx, cy)) return;
  CBitmap* pOld = destDC.SelectObject(&dest);
  destDC.BitBlt(0, 0, cx, cy, pDC, x, y, SRCCOPY);
  for (int row = 0; row < cy; ++row)
    for (int col = 0; col < cx; ++col) {
      const COLORREF p = work.dc.GetPixel(col, row);
      // Skipped pixels keep the destination's own colour, copied in just above; change sees only
      // the opaque ones.
      if (p == work.key) continue;
      destDC.SetPixel(col, row, change(p));
    }
  pDC->BitBlt(x, y, cx, cy, &destDC, 0, 0, SRCCOPY);
  destDC.SelectObject(pOld);
}

}  // namespace

// Nothing is scaled: cx by cy is the area copied, and the mask covers cxSrc by cySrc. FALSE comes
// back before any drawing if the mask cannot be made; otherwise the result is that of the last
// blit.
BOOL DrawTransparentBitmap(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, int cxSrc, int cySrc,
                           COLORREF crTransparent) {
  CDC maskDC;
  CBitmap mask;
  if (!maskDC.CreateCompatibleDC(pSrcDC) || !mask.CreateBitmap(cxSrc, cySrc, 1, 1, nullptr)) return FALSE;
  CBitmap* pOld = maskDC.SelectObject(&mask);
  // Makes the mask 1 where the source has the transparent colour and 0 elsewhere.
  const COLORREF oldSrcBk = pSrcDC->SetBkColor(crTransparent);
  maskDC.BitBlt(0, 0, cxSrc, cySrc, pSrcDC, xs, ys, SRCCOPY);
  pSrcDC->SetBkColor(oldSrcBk);
  // First of three steps that depend on their order. XOR leaves D^S everywhere; the AND clears
  // opaque pixels to 0 and keeps D^S in transparent ones; the second XOR turns 0 into S and D^S
  // back into D. The text and background colours set between them make mask bit 0 black and bit 1
  // white for the AND.
  pDC->BitBlt(x, y, cx, cy, pSrcDC, xs, ys, SRCINVERT);
  const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 255));
  pDC->BitBlt(x, y, cx, cy, &maskDC, 0, 0, SRCAND);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBk);
  const BOOL result = pDC->BitBlt(x, y, cx, cy, pSrcDC, xs, ys, SRCINVERT);
  maskDC.SelectObject(pOld);
  return result;
}

HRESULT DrawThemedPartWithBitmap(HWND hWnd, CDC* pDC, CBitmap* pBitmap, LPCWSTR pszClassList, int iPartId, int iStateId,
                                 int x, int y, int cx, int cy, int dx, int dy, int cxGlyph, int cyGlyph,
                                 COLORREF crTransparent) {
  // Each failure returns an error code, so a caller can draw the part in another way. Once the
  // theme is open, every exit has to close it.
  if (!UxIsThemed()) return E_FAIL;
  HTHEME hTheme = UxOpenThemeData(hWnd, pszClassList);
  if (!hTheme) return E_FAIL;
  const RECT rc{x, y, x + cx, y + cy};
  HRESULT hr = UxDrawThemeBackground(hTheme, pDC->GetSafeHdc(), iPartId, iStateId, &rc, nullptr);
  if (FAILED(hr)) {
    UxCloseThemeData(hTheme);
    return hr;
  }
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) {
    UxCloseThemeData(hTheme);
    return E_FAIL;
  }
  // pBitmap must not be selected into another DC at this moment. It is deselected again below, so
  // the caller can go on using it.
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  const BOOL ok =
      DrawTransparentBitmap(pDC, x + dx, y + dy, cxGlyph, cyGlyph, &memDC, 0, 0, cxGlyph, cyGlyph, crTransparent);
  memDC.SelectObject(pOld);
  memDC.DeleteDC();
  UxCloseThemeData(hTheme);
  return ok ? S_OK : E_FAIL;
}

void DrawBitmapLightened(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                         BOOL bInvertExtremes) {
  WorkImage work(pDC, cx, cy, pSrcDC, xs, ys, crTransparent);
  if (!work.ok) return;
  OverDestination(pDC, x, y, cx, cy, work, [&](COLORREF p) {
    // Without the flag the opaque pixels are copied as they are; the lightening belongs to the
    // other case.
    if (!bInvertExtremes) return p;
    // The limits are grey levels 253 and 100 times 256. Near-white turns black and ends as grey
    // 32, dark pixels turn white and stay at 255, and grey 100, just on the limit, simply becomes
    // 132.
    const int s = Sum(p);
    if (s > 64768) p = RGB(0, 0, 0);
    else if (s < 25600) p = RGB(255, 255, 255);
    return LightenColor(p, 32);
  });
}

void DrawBitmapTinted(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                      COLORREF crTint, UINT nAlpha) {
  WorkImage work(pDC, cx, cy, pSrcDC, xs, ys, crTransparent);
  if (!work.ok) return;
  const int a = nAlpha & 0xFF;
  OverDestination(pDC, x, y, cx, cy, work, [&](COLORREF p) {
    // a is the weight of the glyph's pixel and 255 - a that of the tint. The weights add up to 255
    // but the shift divides by 256, so white tinted with white gives 254.
    auto ch = [a](int v, int t) { return (v * a + t * (255 - a)) >> 8; };
    return RGB(ch(GetRValue(p), GetRValue(crTint)), ch(GetGValue(p), GetGValue(crTint)),
               ch(GetBValue(p), GetBValue(crTint)));
  });
}

void DrawBitmapMonochrome(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                          COLORREF crPaint) {
  WorkImage work(pDC, cx, cy, pSrcDC, xs, ys, crTransparent);
  if (!work.ok) return;
  for (int row = 0; row < cy; ++row)
    for (int col = 0; col < cx; ++col) {
      const COLORREF p = work.dc.GetPixel(col, row);
      // 46080 is grey level 180 times 256. Lighter pixels count as background like the transparent
      // ones, so only the darker strokes are painted.
      const bool light = p == work.key || Sum(p) > 46080;
      work.dc.SetPixel(col, row, light ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  PaintSilhouette(pDC, x, y, cx, cy, work, crPaint);
}

void DrawBitmapShape(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                     COLORREF crPaint) {
  WorkImage work(pDC, cx, cy, pSrcDC, xs, ys, crTransparent);
  if (!work.ok) return;
  for (int row = 0; row < cy; ++row)
    for (int col = 0; col < cx; ++col) {
      const COLORREF p = work.dc.GetPixel(col, row);
      // Unlike the monochrome version, this ignores brightness: every pixel that is not
      // transparent becomes part of the shape.
      work.dc.SetPixel(col, row, p == work.key ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  PaintSilhouette(pDC, x, y, cx, cy, work, crPaint);
}

// The end colour comes before the start colour in the arguments. The start is at the left or the
// top, depending on bLeftToRight.
BOOL DrawGradientRect(CDC* pDC, int x, int y, int cx, int cy, COLORREF crEnd, COLORREF crStart, BOOL bLeftToRight) {
  const unsigned extent = bLeftToRight ? unsigned(cx) : unsigned(cy);
  const float step = float(extent) / 255.0f;
  for (int k = 0; k < 255; ++k) {
    // Each band ends where the next begins, as both edges come from the same product, so there are
    // no gaps or overlaps. An extent of 510 gives bands 2 pixels wide; below 255 some bands are
    // empty and paint nothing.
    const int from = int(k * step), to = int((k + 1) * step);
    // k stops at 254, so the last band falls just short of the end colour: from 0 to 255 it
    // reaches 254.
    auto ch = [k](int s, int e) { return int(s + (e - s) * k / 255.0); };
    CBrush brush;
    brush.CreateSolidBrush(RGB(ch(GetRValue(crStart), GetRValue(crEnd)), ch(GetGValue(crStart), GetGValue(crEnd)),
                               ch(GetBValue(crStart), GetBValue(crEnd))));
    CRect band = bLeftToRight ? CRect(x + from, y, x + to, y + cy) : CRect(x, y + from, x + cx, y + to);
    pDC->FillRect(&band, &brush);
    brush.DeleteObject();
  }
  return TRUE;
}
