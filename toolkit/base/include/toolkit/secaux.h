// Visual-style binding, the derived colour tables, the toolkit's colour
// cache (SECAuxData), colour arithmetic and the glyph effects that every
// drawing routine of the toolkit and the grid shares.
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>
#include <platform/paint.h>
#include <platform/user.h>
#include <platform/variant.h>

typedef void* HTHEME;

// ---- visual-style binding -----------------------------------------------------------------
// The library is looked up at start; every wrapper gives its fixed failure
// value when the library or the function is missing, so callers keep their
// classic drawing path.
int UxLoadThemeLibrary();
int UxUnloadThemeLibrary();
void UxCheckComCtlVersion();
// 1 when the common controls are version 6 or later.
int UxGetComCtl6Flag();
HTHEME UxOpenThemeData(HWND hWnd, LPCWSTR pszClassList);
HRESULT UxCloseThemeData(HTHEME hTheme);
HRESULT UxDrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                              const RECT* pClipRect);
HRESULT UxDrawThemeEdge(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pDestRect, UINT uEdge,
                        UINT uFlags, RECT* pContentRect);
HRESULT UxGetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);
BOOL UxIsThemeActive();
BOOL UxIsAppThemed();
BOOL UxTrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
// Themed drawing: both the application and a visual style are themed.
inline BOOL UxIsThemed() { return UxIsAppThemed() && UxIsThemeActive(); }

// The names looked up in the visual-style library, in table order.
extern const char* const g_UxThemeFunctionNames[47];

// ---- derived colour tables ----------------------------------------------------------------
void UpdateDerivedColors();
void UpdateThemeColors(HWND hWnd);
COLORREF GetSysDerivedColor(UINT nIndex);
COLORREF GetThemeDerivedColor(UINT nIndex);
// The toolkit-wide looks (both off unless switched on): the blended look
// draws with the system-derived table, the flat look with the theme-derived
// one.  A look switched on shows in menus opened and items drawn afterwards.
BOOL SECIsBlendedLook();
BOOL SECIsFlatLook();
void SECSetBlendedLook(BOOL bOn);
void SECSetFlatLook(BOOL bOn);

// ---- colour arithmetic ---------------------------------------------------------------------
COLORREF BlendColors(COLORREF c1, COLORREF c2, UINT nWeight);
COLORREF LightenColor(COLORREF c, UINT nAmount);
double ColorDistance(COLORREF a, COLORREF b);
COLORREF AdjustForContrast(COLORREF fg, COLORREF bg, double dDistance);
COLORREF EnsureContrast(COLORREF fg, COLORREF bg, int nDistance);
void SECRGBToHLS(COLORREF rgb, WORD* pHue, WORD* pLum, WORD* pSat);
WORD SECHueToRGB(WORD n1, WORD n2, int nHue);
COLORREF SECHLSToRGB(WORD wHue, WORD wLum, WORD wSat);
void RGBToHSL(COLORREF rgb, float* pH, float* pS, float* pL);
float HueToRGB(float p, float q, float t);
COLORREF HSLToRGB(float h, float s, float l);
COLORREF AdjustColorHSL(COLORREF rgb, float dh, float ds, float dl);

// ---- glyph effects ---------------------------------------------------------------------------
BOOL DrawTransparentBitmap(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, int cxSrc, int cySrc,
                           COLORREF crTransparent);
HRESULT DrawThemedPartWithBitmap(HWND hWnd, CDC* pDC, CBitmap* pBitmap, LPCWSTR pszClassList, int iPartId, int iStateId,
                                 int x, int y, int cx, int cy, int dx, int dy, int cxGlyph, int cyGlyph,
                                 COLORREF crTransparent);
void DrawBitmapLightened(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                         BOOL bInvertExtremes);
void DrawBitmapTinted(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                      COLORREF crTint, UINT nAlpha);
void DrawBitmapMonochrome(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                          COLORREF crPaint);
void DrawBitmapShape(CDC* pDC, int x, int y, int cx, int cy, CDC* pSrcDC, int xs, int ys, COLORREF crTransparent,
                     COLORREF crPaint);
BOOL DrawGradientRect(CDC* pDC, int x, int y, int cx, int cy, COLORREF crEnd, COLORREF crStart, BOOL bLeftToRight);

// ---- the toolkit's colour cache -----------------------------------------------------------
class SECAuxData {
 public:
  SECAuxData();
  ~SECAuxData();
  void UpdateSysColors();

  int cxBorder2;
  int cyBorder2;
  COLORREF clrBtnFace;
  COLORREF clrBtnShadow;
  COLORREF clrBtnHilite;
  COLORREF clrWindowFrame;
  COLORREF clr3DLight;
  COLORREF clr3DDkShadow;
  COLORREF clrWindowText;
  COLORREF clrWindow;
  COLORREF clrHighlight;
  COLORREF clrHighlightText;
  HCURSOR hcurArrow;
  HCURSOR hcurSizeNS;  // the dock-bar splitter cursors, loaded on first use
  HCURSOR hcurSizeWE;
  HCURSOR hcurCopy;
  int bWin4;

 private:
  void ReadColors();
};

extern SECAuxData secData;
