// Visual-style binding, derived colour tables and the colour cache.
#include <toolkit/secaux.h>

#include <platform/process.h>
#include <platform/resources.h>

namespace {

// Binds the visual-style library at run time and keeps the toolkit's cached raw, derived and theme
// colours. Loading fills a table of function pointers, and each theme wrapper casts one entry and
// calls through it, or returns a failure value when the entry is null. A colour refresh rebuilds
// the derived table, then the theme table, then the raw colours in secData. At start-up secData is
// built before the code below it binds the library, so the theme table begins with built-in
// fallbacks and takes live theme colours on a later refresh.
HMODULE g_hThemeLib = nullptr;
HMODULE g_hUserLib = nullptr;
void* g_themeSlots[47] = {};
BOOL (*g_pfnTrackMouseEvent)(LPTRACKMOUSEEVENT) = nullptr;
// Stays 0 until UxCheckComCtlVersion has run, and UxIsThemeActive answers no for as long as it is
// 0.
int g_bComCtl6 = 0;

COLORREF g_sysDerived[33];
COLORREF g_themeDerived[33];

// The cached system colours the derived table is built from.
COLORREF g_clrWindow, g_clrWindowText, g_clrBtnFace, g_clrBtnShadow, g_clrBtnText, g_clrHighlight, g_clrGrayText,
    g_clrMenuText;

// Each value is a position in g_UxThemeFunctionNames, since the slots are filled in that order.
// Inserting or moving a name there shifts the slots, and these numbers must follow; DrawThemeEdge,
// for example, is the twelfth name and so slot 11.
enum Slot {
  kOpenThemeData = 0,
  kCloseThemeData = 1,
  kDrawThemeBackground = 2,
  kDrawThemeEdge = 11,
  kGetThemeColor = 15,
  kIsThemeActive = 36,
  kIsAppThemed = 37
};

// The cast is unchecked: F must match the exported function's real signature, or the call through
// it is undefined. An unbound slot comes back as a null pointer, which the wrappers test.
template <typename F>
F SlotAs(int i) {
  return reinterpret_cast<F>(g_themeSlots[i]);
}

}  // namespace

const char* const g_UxThemeFunctionNames[47] = {"OpenThemeData",
                                                "CloseThemeData",
                                                "DrawThemeBackground",
                                                "DrawThemeText",
                                                "GetThemeBackgroundContentRect",
                                                "GetThemeBackgroundExtent",
                                                "GetThemePartSize",
                                                "GetThemeTextExtent",
                                                "GetThemeTextMetrics",
                                                "GetThemeBackgroundRegion",
                                                "HitTestThemeBackground",
                                                "DrawThemeEdge",
                                                "DrawThemeIcon",
                                                "IsThemePartDefined",
                                                "IsThemeBackgroundPartiallyTransparent",
                                                "GetThemeColor",
                                                "GetThemeMetric",
                                                "GetThemeString",
                                                "GetThemeBool",
                                                "GetThemeInt",
                                                "GetThemeEnumValue",
                                                "GetThemePosition",
                                                "GetThemeFont",
                                                "GetThemeRect",
                                                "GetThemeMargins",
                                                "GetThemeIntList",
                                                "GetThemePropertyOrigin",
                                                "SetWindowTheme",
                                                "GetThemeFilename",
                                                "GetThemeSysColor",
                                                "GetThemeSysColorBrush",
                                                "GetThemeSysBool",
                                                "GetThemeSysSize",
                                                "GetThemeSysFont",
                                                "GetThemeSysString",
                                                "GetThemeSysInt",
                                                "IsThemeActive",
                                                "IsAppThemed",
                                                "GetWindowTheme",
                                                "EnableThemeDialogTexture",
                                                "IsThemeDialogTextureEnabled",
                                                "GetThemeAppProperties",
                                                "SetThemeAppProperties",
                                                "GetCurrentThemeName",
                                                "GetThemeDocumentationProperty",
                                                "DrawThemeParentBackground",
                                                "EnableTheming"};

// Returns 1 even when a library is missing; callers learn of that from the wrappers' fallback
// results. Each library is loaded only if its handle is still null, so repeated calls add no extra
// references, while a load that failed is tried again. An export that cannot be found leaves just
// its own slot null.
int UxLoadThemeLibrary() {
  if (g_hThemeLib && g_hUserLib) return 1;
  if (!g_hThemeLib) {
    g_hThemeLib = ::LoadLibrary("UXTHEME.DLL");
    if (g_hThemeLib)
      for (int i = 0; i < 47; ++i)
        g_themeSlots[i] = reinterpret_cast<void*>(::GetProcAddress(g_hThemeLib, g_UxThemeFunctionNames[i]));
  }
  if (!g_hUserLib) {
    g_hUserLib = ::LoadLibrary("USER32.DLL");
    if (g_hUserLib)
      g_pfnTrackMouseEvent =
          reinterpret_cast<BOOL (*)(LPTRACKMOUSEEVENT)>(::GetProcAddress(g_hUserLib, "TrackMouseEvent"));
  }
  // The layer's own window library always has mouse tracking; it stands in
  // when no module of that name can be loaded.
  if (!g_pfnTrackMouseEvent) g_pfnTrackMouseEvent = &::TrackMouseEvent;
  return 1;
}

// Pointers are cleared before the libraries are released, so a late call through a wrapper gets
// the fallback result instead of jumping into unloaded code. UxLoadThemeLibrary can bind
// everything again afterwards, because the handles are reset too.
int UxUnloadThemeLibrary() {
  for (auto& s : g_themeSlots) s = nullptr;
  g_pfnTrackMouseEvent = nullptr;
  if (g_hThemeLib) ::FreeLibrary(g_hThemeLib);
  if (g_hUserLib) ::FreeLibrary(g_hUserLib);
  g_hThemeLib = g_hUserLib = nullptr;
  return 1;
}

void UxCheckComCtlVersion() {
  // Major version in the high word, minor in the low one. This starting value means 5.0 and stands
  // when the library, its version function or the call fails, which leaves the flag at 0.
  DWORD version = 0x50000;
  if (HMODULE h = ::LoadLibrary("COMCTL32.DLL")) {
    // DllGetVersion needs cbSize filled in before the call; 20 is the size of five 4-byte fields.
    struct DllVersion {
      DWORD cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
    } info{20, 0, 0, 0, 0};
    auto fn = reinterpret_cast<HRESULT (*)(DllVersion*)>(::GetProcAddress(h, "DllGetVersion"));
    // Packing makes one integer comparison enough: 5.82 becomes 0x50052 and falls short of
    // 0x60000, while 6.0 gives exactly 0x60000 and passes.
    if (fn && SUCCEEDED(fn(&info))) version = ((info.dwMajorVersion & 0xFFFF) << 16) | (info.dwMinorVersion & 0xFFFF);
    ::FreeLibrary(h);
  }
  g_bComCtl6 = version >= 0x60000 ? 1 : 0;
}

int UxGetComCtl6Flag() { return g_bComCtl6; }

HTHEME UxOpenThemeData(HWND hWnd, LPCWSTR pszClassList) {
  auto fn = SlotAs<HTHEME (*)(HWND, LPCWSTR)>(kOpenThemeData);
  return fn ? fn(hWnd, pszClassList) : nullptr;
}

// E_FAIL stands for an unbound function here and in the drawing and colour wrappers, so callers
// need only FAILED or SUCCEEDED and no separate check that the library is present.
HRESULT UxCloseThemeData(HTHEME hTheme) {
  auto fn = SlotAs<HRESULT (*)(HTHEME)>(kCloseThemeData);
  return fn ? fn(hTheme) : E_FAIL;
}

HRESULT UxDrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                              const RECT* pClipRect) {
  auto fn = SlotAs<HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*)>(kDrawThemeBackground);
  return fn ? fn(hTheme, hdc, iPartId, iStateId, pRect, pClipRect) : E_FAIL;
}

HRESULT UxDrawThemeEdge(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pDestRect, UINT uEdge,
                        UINT uFlags, RECT* pContentRect) {
  auto fn = SlotAs<HRESULT (*)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*)>(kDrawThemeEdge);
  return fn ? fn(hTheme, hdc, iPartId, iStateId, pDestRect, uEdge, uFlags, pContentRect) : E_FAIL;
}

// On failure through an unbound slot *pColor is left untouched, so the caller must test the result
// before reading it.
HRESULT UxGetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
  auto fn = SlotAs<HRESULT (*)(HTHEME, int, int, int, COLORREF*)>(kGetThemeColor);
  return fn ? fn(hTheme, iPartId, iStateId, iPropId, pColor) : E_FAIL;
}

// Asks the library only when the common controls are version 6 or later, so a themed desktop still
// counts as inactive for a process that got older controls.
BOOL UxIsThemeActive() {
  auto fn = SlotAs<BOOL (*)()>(kIsThemeActive);
  return (fn && g_bComCtl6) ? fn() : 0;
}

BOOL UxIsAppThemed() {
  auto fn = SlotAs<BOOL (*)()>(kIsAppThemed);
  return fn ? fn() : 0;
}

BOOL UxTrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  return g_pfnTrackMouseEvent ? g_pfnTrackMouseEvent(lpEventTrack) : 0;
}

// ---- derived colours -------------------------------------------------------------------------

void UpdateDerivedColors() {
  // All eight colours are read afresh before any blending, so the whole table comes from one state
  // of the system colours.
  g_clrWindow = ::GetSysColor(COLOR_WINDOW);
  g_clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
  g_clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
  g_clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
  g_clrBtnText = ::GetSysColor(COLOR_BTNTEXT);
  g_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  g_clrGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  g_clrMenuText = ::GetSysColor(COLOR_MENUTEXT);
  const COLORREF W = g_clrWindow, WT = g_clrWindowText, F = g_clrBtnFace, S = g_clrBtnShadow, BT = g_clrBtnText,
                 H = g_clrHighlight, GT = g_clrGrayText, MT = g_clrMenuText;
  auto B = BlendColors;
  auto E = EnsureContrast;
  // BlendColors takes weights of 100 and up as thousandths of the first colour, so X is 16.5%
  // window and 83.5% button face, and Y is 14.3% face and 85.7% window. With a window channel of
  // 255 and a face channel of 240, X gets 242 and Y gets 253. Z has a weight below 100, thus 70%
  // grey text.
  const COLORREF X = B(W, F, 165), Y = B(F, W, 143), Z = B(GT, W, 70);
  // The order of the assignments matters: later entries read earlier ones, as t[14] reads t[13],
  // which reads t[7]. In the E calls the second argument is the background the entry must stand
  // out from, and the third is the distance wanted.
  COLORREF* t = g_sysDerived;
  t[0] = X;
  t[1] = E(B(S, W, 70), X, 50);
  t[2] = E(BT, X, 180);
  t[3] = X;
  t[4] = X;
  t[5] = E(B(H, W, 30), X, 50);
  t[6] = E(H, X, 100);
  t[7] = B(H, W, 50);
  t[8] = H;
  t[9] = X;
  t[10] = X;
  t[11] = E(B(H, B(F, W, 48), 7), X, 5);
  t[12] = H;
  t[13] = E(t[7], X, 30);
  t[14] = E(H, t[13], 100);
  t[15] = Y;
  t[16] = E(WT, Y, 180);
  t[17] = Y;
  t[18] = E(Z, Y, 80);
  t[19] = t[5];
  t[20] = t[6];
  t[21] = E(MT, t[5], 180);
  t[22] = Y;
  t[23] = Z;
  t[24] = t[6];
  t[25] = X;
  t[26] = E(B(BT, S, 20), X, 100);
  t[27] = t[1];
  t[28] = F;
  t[29] = t[2];
  // Black at 25% over t[5], which takes a quarter off each channel.
  t[30] = B(RGB(0, 0, 0), t[5], 25);
  t[31] = B(S, W, 90);
  t[32] = E(B(S, W, 75), X, 85);
}

// Fills the first eight entries, from the live theme when one is active and its class opens for
// hWnd, else from the constants at the end. hWnd may be null, as it is during start-up.
void UpdateThemeColors(HWND hWnd) {
  COLORREF* t = g_themeDerived;
  if (UxIsAppThemed() && UxIsThemeActive()) {
    if (HTHEME h = UxOpenThemeData(hWnd, L"TASKBAND")) {
      COLORREF c;
      // A query that fails leaves the entry as the previous refresh set it. The start-up call has
      // put the fallbacks there, so no entry is read before it holds a colour.
      if (SUCCEEDED(UxGetThemeColor(h, 2, 0, 3821, &c))) t[0] = c;
      if (SUCCEEDED(UxGetThemeColor(h, 2, 0, 3808, &c))) t[1] = c;
      // The channel-by-channel mean of the two entries above, so it has to follow both queries.
      t[2] = RGB((GetRValue(t[0]) + GetRValue(t[1])) / 2, (GetGValue(t[0]) + GetGValue(t[1])) / 2,
                 (GetBValue(t[0]) + GetBValue(t[1])) / 2);
      if (SUCCEEDED(UxGetThemeColor(h, 2, 0, 3823, &c))) t[3] = c;
      t[4] = AdjustForContrast(t[3], t[3], -0.45);
      // A COLORREF keeps red in the low byte, so this is red 255, green 240, blue 189. It is the
      // same value as the fallback for this entry.
      t[5] = 0xBDF0FF;
      if (SUCCEEDED(UxGetThemeColor(h, 2, 0, 3808, &c))) t[6] = c;
      if (SUCCEEDED(UxGetThemeColor(h, 2, 0, 3807, &c))) t[7] = c;
      UxCloseThemeData(h);
      return;
    }
  }
  static const COLORREF fallback[8] = {0xEF8A42, 0xDEE7E7, 0xE7B694, 0xB6BEFF, 0x089AF7, 0xBDF0FF, 0xC66931, 0x000000};
  for (int i = 0; i < 8; ++i) t[i] = fallback[i];
}

// White is the answer for an index past the table. The index is unsigned, so a negative number
// passed in becomes a huge one and also gives white.
COLORREF GetSysDerivedColor(UINT nIndex) { return nIndex < 33 ? g_sysDerived[nIndex] : 0xFFFFFF; }
COLORREF GetThemeDerivedColor(UINT nIndex) { return nIndex < 33 ? g_themeDerived[nIndex] : 0xFFFFFF; }
namespace {
BOOL g_bBlendedLook = FALSE, g_bFlatLook = FALSE;
}  // namespace
BOOL SECIsBlendedLook() { return g_bBlendedLook; }
BOOL SECIsFlatLook() { return g_bFlatLook; }
// Stores exactly TRUE or FALSE whatever non-zero value comes in, so the getters' results can be
// compared directly.
void SECSetBlendedLook(BOOL bOn) { g_bBlendedLook = bOn ? TRUE : FALSE; }
void SECSetFlatLook(BOOL bOn) { g_bFlatLook = bOn ? TRUE : FALSE; }

// ---- SECAuxData ---------------------------------------------------------------------------------

SECAuxData::SECAuxData() {
  // The layer is a version-4-or-later platform.
  bWin4 = 1;
  // No main window exists yet at program start.
  UpdateDerivedColors();
  UpdateThemeColors(nullptr);
  ReadColors();
  // Cursors come from the resource layer, which is not ready while global
  // objects are built: the arrow is loaded with the first refresh of the
  // cache after start-up (the toolkit's start-up step does one).
  hcurSizeNS = hcurSizeWE = hcurCopy = nullptr;
  hcurArrow = nullptr;
  cxBorder2 = bWin4 ? 2 : 1;
  cyBorder2 = bWin4 ? 2 : 1;
}

SECAuxData::~SECAuxData() = default;

// Call this after system colours or the theme change, and once after start-up to get the arrow
// cursor. The main window may not exist yet, in which case the theme is opened with a null handle.
void SECAuxData::UpdateSysColors() {
  UpdateDerivedColors();
  CWnd* pMain = AfxGetMainWnd();
  UpdateThemeColors(pMain ? pMain->GetSafeHwnd() : nullptr);
  ReadColors();
  // Loaded once and kept. A cursor loaded with a null instance is a shared system one that must
  // not be destroyed, so the destructor has nothing to release.
  if (!hcurArrow) hcurArrow = ::LoadCursor(nullptr, IDC_ARROW);
}

void SECAuxData::ReadColors() {
  clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
  clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
  clrBtnHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  clrWindowFrame = ::GetSysColor(COLOR_WINDOWFRAME);
  clr3DLight = ::GetSysColor(COLOR_3DLIGHT);
  clr3DDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
  clrWindow = ::GetSysColor(COLOR_WINDOW);
  clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
}

// Must stay above g_themeStartup: objects in one source file are constructed from top to bottom
// and destroyed in reverse, so the library is unbound before this cache goes.
SECAuxData secData;

namespace {
// The theme start-up that follows the cache: bind the library, fill the
// derived table, and unbind at exit.
struct ThemeStartup {
  // The version check has to run before UxIsThemeActive can say yes. The theme table is not
  // refreshed here; that waits for UpdateSysColors.
  ThemeStartup() {
    UxCheckComCtlVersion();
    UxLoadThemeLibrary();
    UpdateDerivedColors();
  }
  ~ThemeStartup() { UxUnloadThemeLibrary(); }
} g_themeStartup;
}  // namespace
