// The grid library's process-wide state: start-up, the control factory, the
// registry of grids sharing data objects, the system settings and the
// drawing routines.
#pragma once

#include <grid/gximpl.h>
#include <grid/gximps.h>
#include <grid/gxstylesmap.h>
#include <grid/gxtabint.h>

#include <map>
#include <memory>
#include <climits>
#include <string_view>
#include <vector>

class CGXGridCore;
class CGXControl;
class CGXStyle;
class CGXStylesMap;

// The control factory: which cell class stands behind a control id, and
// which features a grid or the application gets.
class CGXAbstractControlFactory {
 public:
  virtual ~CGXAbstractControlFactory() = default;
  virtual CGXControl* MakeCellControl(WORD nID, CGXGridCore* pGrid) = 0;
  virtual void RegisterControlIds(CGXStylesMap* pStyles) = 0;
  virtual void RegisterUserAttributes(CGXStylesMap* pStyles) = 0;
  virtual void EnableGridFeatures(CGXGridCore* pGrid) = 0;
  virtual void EnableAppFeatures() = 0;
  virtual void RegisterWindowClasses(HINSTANCE hInst) = 0;
  virtual void UnregisterWindowClasses(HINSTANCE hInst) = 0;
};

class CGXControlFactory : public CGXAbstractControlFactory {
 public:
  // A new control for the id; unknown ids get the edit control; 20132 none.
  CGXControl* MakeCellControl(WORD nID, CGXGridCore* pGrid) override;
  void RegisterControlIds(CGXStylesMap* pStyles) override;
  void RegisterUserAttributes(CGXStylesMap* pStyles) override;
  // The features that exist in this build are enabled here; every other
  // pointer stays null (absent).
  void EnableGridFeatures(CGXGridCore* pGrid) override;
  void EnableAppFeatures() override;
  void RegisterWindowClasses(HINSTANCE hInst) override;
  void UnregisterWindowClasses(HINSTANCE hInst) override;
};

// An observer of the process's grids: told when a grid takes up a shared
// current cell (OnNotifyGrid) and when a grid becomes active (OnActivateGrid).
class CGXGridHook {
 public:
  virtual ~CGXGridHook() = default;
  virtual void OnNotifyGrid(CGXGridCore* pGrid) = 0;
  virtual void OnActivateGrid(CGXGridCore* pGrid) = 0;
};

// Text drawing and formatting: one replaceable object for the process.
class CGXDrawingAndFormatting {
 public:
  virtual ~CGXDrawingAndFormatting() = default;
  // The text of a static or edit cell in its rectangle: the control's
  // background, then its text (the stored value when the grid shows raw
  // values) or the bitmap a "#BMP(...)" text names, in the style's font,
  // colour and alignment, wrapped when the style wraps, ending as its
  // ellipsis type says and turned by its font's orientation.  A replacing
  // object sees the control, the cell and its style.
  virtual void DrawCellText(CGXControl* pControl, CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                            const CGXStyle* pStandardStyle);
  // Breaks nLength characters of the text (-1: up to its end) into the
  // lines that fit the rectangle's width: their starts and lengths, at most
  // nMaxLines (and 32).  With DT_WORDBREAK each line ends at a word and the
  // rectangle's height limits the lines (one in a rectangle lower than 4/3
  // of the font's line, else one plus height / line height, the last cut
  // inside its last word; a height of INT_MAX sets no limit); without it
  // there is one line.  A text ending with a line break ends with an empty
  // line.  The rectangle's top moves down for DT_VCENTER and DT_BOTTOM
  // when the lines are less high than the rectangle.
  virtual int BreakTextLines(CDC* pDC, LPCTSTR pszText, int nLength, CRect& rect, UINT nFormat, int* pStarts,
                             int* pLengths, int nMaxLines);
  // The lines word-wrapped at nWidth under a height of nHeight, as texts.
  int BreakTextLines(CDC* pDC, const CString& text, int nWidth, std::vector<CString>& lines, int nHeight = INT_MAX);
  // nLength characters of the text (-1: up to its end) in the rectangle
  // with DrawText flags: in lines as a wrapped cell's text with
  // DT_WORDBREAK (and no DT_SINGLELINE), at most 32; else the text up to
  // its first line break on one line.  Text that does not fit is clipped at
  // the rectangle (type 0), ends in "..." on the last line that fits (type
  // 1; "..." shortens down to the first character alone) or, on one line,
  // shows as "#" characters (type 2).  A line wider than pClip is drawn
  // clipped at it.
  virtual void DrawTextWithEllipsis(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                    const CRect* pClip, int nType);
  // The names the cells use: the text with its ellipsis type, clipped at
  // its rectangle; nested one-pixel frames (Draw3dRect); a value formatted
  // by the style's number format (FormatValue).
  void DrawTextEllipsis(CDC* pDC, const CString& text, const CRect& rect, UINT nFormat, int nType) {
    DrawTextWithEllipsis(pDC, text, text.GetLength(), rect, nFormat, nullptr, nType);
  }
  void DrawFrame3d(CDC* pDC, const CRect& rect, int nWidth, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(pDC, rect.left, rect.top, rect.right, rect.bottom, nWidth, clrTopLeft, clrBottomRight);
  }
  CString& GetFormattedText(CString& strRet, LPCTSTR pszValue, const CGXStyle& style);
  // a button's caption on one line, centred, with an optional focus frame
  void DrawButtonText(CDC* pDC, LPCTSTR pszText, const CRect& rect, BOOL bFocus) {
    DrawButtonText(pDC, rect, bFocus, pszText, DT_SINGLELINE | DT_VCENTER);
  }
  virtual void Draw3dRect(CDC* pDC, const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
  // nWidth rings, each one pixel inside the one before: the top and left
  // edges in clrTopLeft, the bottom and right ones in clrBottomRight
  virtual void Draw3dRect(CDC* pDC, int left, int top, int right, int bottom, int nWidth, COLORREF clrTopLeft,
                          COLORREF clrBottomRight);
  // A 3-D border with DrawEdge; the rectangle shrinks by it.
  virtual void DrawBorder3d(CDC* pDC, CRect& rect, BOOL bOuter, BOOL bSunken);
  // Button text centred in the rectangle ("--" sizes a missing text, which
  // is not drawn); with focus, a dotted-style frame of four lines around it.
  virtual void DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat);
  // nLength characters of the text (-1: up to its end) broken as
  // BreakTextLines does with the rectangle's height (one line without
  // DT_WORDBREAK), drawn line by line from the top the vertical alignment
  // gives, as they were measured ("&" is a character, never a prefix); a
  // line is clipped at pClip (the rectangle when null) only when it does not
  // fit, and of a long line only the part around the rectangle is measured
  // and drawn.  0.
  virtual int DrawTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                            const CRect* pClip = nullptr);
  // the lines DrawTextLines draws (at most 32)
  virtual int CountTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat);
  // How far DrawTextLines moves down from one line to the next in the DC's
  // font: the line height, one pixel less above 19 pixels.
  static int GetLineStep(CDC* pDC);
  // The index in the text of the character under (x, y) as DrawTextLines
  // lays nLength characters of it out, the end of a line for a point on its
  // last character's right half; -1 beside or below the text.
  virtual int HitTestText(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat, int x, int y);
  // The caret position (a byte offset between the characters the user sees,
  // quilex::IsCaretPos) a click at pt lands on in a text DrawTextLines lays
  // out: on the line whose band holds the click (the first or the last one
  // above or below them), on a glyph at the side of the half clicked, where
  // the line's layout shows it (right-to-left words reordered).  *pOnChar
  // (may be null) tells whether the click lies on a character of that line.
  int CaretPosAtPoint(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat, CPoint pt,
                      BOOL* pOnChar = nullptr);
  // Value formatting, number parsing and rotated text: passed on to the
  // application's number-formatting and rotated-text implementations.
  // Without them: the value (else the style's value when it includes one,
  // else empty), 0 and 0.
  virtual CString& FormatValue(CString& strRet, const CGXStyle& style, LPCTSTR pszValue, unsigned nValueType);
  virtual BOOL ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces);
  virtual int DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nCount, const RECT& rect, UINT nFormat, LONG lfOrientation,
                              const RECT* pClip);
  // The bitmap resource in a bitmap compatible with the screen, its black,
  // dark grey, light grey and white drawn in the button colours (text,
  // shadow, face, highlight); FALSE for a missing or damaged resource.
  // (A member: the toolkit has a free routine of the same name.)
  static BOOL LoadSysColorBitmap(CBitmap& bitmap, LPCTSTR pszName);
  // The 8x8 monochrome fill pattern n (0 to 40), made on first use; null for
  // other numbers.
  virtual CBitmap* GetPatternBitmap(int n);
  static constexpr int GX_MAXLINES = 32;

 protected:
  // Draws the lines from the top the vertical alignment gives (only lines
  // less high together than the rectangle move down), each a step of the
  // line height below the one before (one pixel less above 19 pixels); no
  // line reaches below the rectangle.  A line wider than pClip is drawn
  // clipped at it; without pClip lines are not measured.
  void DrawLines(CDC* pDC, const std::string_view* pLines, size_t nCount, const CRect& rect, UINT nFormat,
                 const CRect* pClip);
  // the characters of a text and length the routines take (-1: up to the
  // terminator; none for a null text)
  static int TextLength(LPCTSTR pszText, int nLength);
  // The width of nLength characters of the text when it is at most nLimit;
  // else a width above nLimit, found by measuring no more of a long text
  // than it takes to pass the limit.
  static int TextWidthUpTo(CDC* pDC, LPCTSTR pszText, int nLength, int nLimit);
  // How much of a long text (bytes from its start) reaches beyond nWidth:
  // what a rectangle of that width can show of it (the whole of a short one).
  static int ShownLength(CDC* pDC, LPCTSTR pszText, int nLength, int nWidth);
  // Draws one line with DrawText in the rectangle, clipped at pClip when it
  // is wider than pClip; of a long line wider than the rectangle only the
  // part the rectangle shows, where the whole line would put it.
  static void DrawLine(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat, const CRect* pClip);

 private:
  std::unique_ptr<CBitmap> m_patterns[41];
};
// Lets brushes of the pattern style take their bitmaps from the drawing
// object (the library's start-up does it).
void GXInstallPatternBitmaps();
CGXDrawingAndFormatting* GXGetDrawingAndFormatting();
// Replaces the object (owned by the library state from now on).
void GXSetDrawingAndFormatting(CGXDrawingAndFormatting* p);

// A 32-bit token of the program (the same in every process of it): names
// the grid's styles clipboard format, "Grid Styles %08x".
DWORD GXImageToken();

// The system's colours and measures as the grid library keeps them: the
// first 24 system colours, the named button and window colours, the frame
// widths, the arrow cursor and the two pattern bitmaps of the cell controls
// (resources 20028 and 20211, empty when the program has none).  One for
// the process; UpdateSysColors reads them again (WM_SYSCOLORCHANGE).
class CGXSystemSettings {
 public:
  CGXSystemSettings();
  void UpdateSysColors();
  // the cached colour of a system index below the cached count, else the
  // system's own
  COLORREF GetSysColor(int nIndex) const;
  // the date/time implementation reads the locale's settings again
  void UpdateDateTimeSettings();

  CDWordArray m_sysColors;
  int m_nSysColors = 24;
  int m_nFrameWidthX = 2, m_nFrameWidthY = 2;
  COLORREF m_clrBtnFace = 0, m_clrBtnShadow = 0, m_clrBtnHilite = 0, m_clrWindowFrame = 0, m_clr3dLight = 0,
           m_clr3dDkShadow = 0, m_clrWindowText = 0, m_clrWindow = 0, m_clrHighlight = 0, m_clrHighlightText = 0;
  HCURSOR m_hcurArrow = nullptr;
  BOOL m_bNewShell = TRUE;
  CBitmap m_bmpPattern1, m_bmpPattern2;
};
CGXSystemSettings* GXGetSysData();

// A colour whose top byte lies in 0x41..0xFE stands for the system colour
// 254 minus that byte (from the cached system colours); others are as given.
COLORREF GXDecodeColor(COLORREF color);
// Fills with a colour (packed system colours decoded) through the DC's
// background colour, which is put back afterwards.
void FillSolidRect(CDC* pDC, const CRect& rect, COLORREF color);
void FillSolidRectXY(CDC* pDC, int x, int y, int cx, int cy, COLORREF color);
// Inverts the rectangle within clip (the whole rectangle when clip is empty).
void InvertRectClipped(CDC* pDC, const CRect& rect, const CRect& clip);
// DrawEdge of the edge type on all four sides; the rectangle is not changed.
void DrawCellEdge(CDC* pDC, const CRect& rect, UINT nEdge);
// the drawing object's DrawButtonText
void DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat);
// The date/time implementation reads the locale's settings again (FALSE
// without one).
BOOL RefreshDateTimeSettings();
// Draws the bitmap at (x, y) leaving the pixels of one colour transparent.
void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, COLORREF clrTransparent);
// the process's drawing object (GXGetDrawingAndFormatting)
inline CGXDrawingAndFormatting* GetDrawingAndFormatting() { return GXGetDrawingAndFormatting(); }

struct CGXLibraryState {
  BOOL m_bInitDone = FALSE;
  UINT m_nClipboardFormat = 0;
  CString m_sOperationTexts[30];
  // The operation text of a string id among the thirty loaded at start-up
  // (empty before it and for a string the program lacks); null for others.
  const CString* FindOperationText(UINT nID) const;
  CString m_sWndClass;
  BOOL m_bNewShell = TRUE;
  BOOL m_bWin32s = FALSE;
  BOOL m_bPopupActive = FALSE;
  // the two grid hooks (not owned; null: none)
  CGXGridHook* m_pGridHooks[2] = {nullptr, nullptr};
  int m_nGlobalFlag1 = 0, m_nGlobalFlag2 = 0, m_nGlobalFlag3 = 0;
  std::unique_ptr<CGXAbstractControlFactory> m_pControlFactory;
  // grids by shared object (parameter object, properties, styles, data)
  std::map<const void*, std::vector<CGXGridCore*>> m_mapGrids;
  std::unique_ptr<CGXDrawingAndFormatting> m_pDrawing;
  // The application-wide feature implementations (null until enabled; the
  // library owns them).  They live with the data objects' registry
  // (GXGetDataImps), which these name member by member.
  GX_DATA_IMPS& m_appImps = GXGetDataImps();
  CGXAbstractCoveredCellPoolImp*& m_pCoveredCellPoolImp = m_appImps.pCoveredCellPoolImp;
  CGXAbstractSpanCellPoolImp*& m_pSpanCellPoolImp = m_appImps.pSpanCellPoolImp;
  CGXAbstractDelayedRangePoolImp*& m_pDelayedRangePoolImp = m_appImps.pDelayedRangePoolImp;
  CGXAbstractPrintDeviceImp*& m_pPrintDeviceImp = m_appImps.pPrintDeviceImp;
  CGXAbstractStyleCompareSubsetImp*& m_pStyleCompareSubsetImp = m_appImps.pStyleCompareSubsetImp;
  CGXAbstractStyleSerializeImp*& m_pStyleSerializeImp = m_appImps.pStyleSerializeImp;
  CGXAbstractGridDocSerializeImp*& m_pDocSerializeImp = m_appImps.pDocSerializeImp;
  CGXAbstractGridProfileImp*& m_pProfileImp = m_appImps.pProfileImp;
  CGXAbstractGridParamCopyOperatorImp*& m_pParamCopyOperatorImp = m_appImps.pParamCopyImp;
  CGXAbstractGridSortMoveDataImp*& m_pSortMoveDataImp = m_appImps.pSortMoveDataImp;
  CGXAbstractDrawRotatedTextImp*& m_pDrawRotatedTextImp = m_appImps.pDrawRotatedTextImp;
  CGXAbstractDateTimeImp*& m_pDateTimeImp = m_appImps.pDateTimeImp;
  CGXAbstractDataCopyMoveCellsImp*& m_pDataCopyMoveCellsImp = m_appImps.pDataCopyMoveCellsImp;
  CGXAbstractLongOperationImp*& m_pLongOperationImp = m_appImps.pLongOperationImp;
  CGXAbstractSerializeTQ5CompatibleImp*& m_pSerializeTQ5CompatibleImp = m_appImps.pSerializeTQ5CompatibleImp;
  CGXAbstractNumberFormattingImp*& m_pNumberFormattingImp = m_appImps.pNumberFormattingImp;
  // the decimal separator: one character of UTF-8 (up to 4 bytes) and a zero
  char m_cDecimal[5] = ".";
  // The style type grids take (at their construction) for the cells they
  // keep for undo, copy with clipboard flag 0x800 and give back to inserted
  // rows: 1, the cells as typed, so that a formula sheet hands out its
  // formulas rather than what they compute.
  int m_nDefaultStyleType = 1;
  // the thousands separator, one character as m_cDecimal
  char m_cThousand[5] = ",";
  // UpdateLocaleSeparators reads the locale's separators again only when set
  BOOL m_bUseLocaleSeparators = FALSE;

  // the sheet tabs' name exchange (made by the first tab window) and the
  // window classes whose windows hold grids with shared scroll bars
  std::unique_ptr<CGXAbstractTabWndInterface> m_pTabWndInt;
  std::vector<CRuntimeClass*> m_parentWndClasses;

  // The library owns the implementation from now on (deleted by the reset).
  void AddImplementation(CGXImplementation* p);
  void AddParentWindowClass(CRuntimeClass* pClass);
  // The window's parent when it is of a registered parent class, else null.
  CWnd* FindRegisteredParent(const CWnd* pWnd) const;
  void RegisterGrid(const void* pKey, CGXGridCore* pGrid);
  CGXGridCore* FindFirstGrid(const void* pKey) const;
  void UnregisterGrid(CGXGridCore* pGrid);
};
CGXLibraryState* GXGetAppData();

// Start-up of the grid library: factory, clipboard format, texts, window
// classes ("GXWND", "GXNDBLCLKSWND", "GxMdiFrame", "CGXGridWnd"), colours.
void InitGridLibrary(UINT nClassStyle = 0x800, int nArg2 = 0, int nArg3 = 0);
void SetGridGlobalFlags(int nFlag1, int nFlag2, int nFlag3);
BOOL GetPopupActiveFlag();
// Tests: back to the state before start-up (factory, grids, every
// application-wide implementation, drawing).
void GXResetLibraryState();
// Replaces the factory (tests install their own to choose features).
void GXSetControlFactory(CGXAbstractControlFactory* pFactory);

// Takes the decimal and thousands separators from the user's locale (done
// once by the library's start-up; tests call it after switching locales).
void GXReadNumberSeparators();
// With the library state's use-locale-separators flag set, the decimal and
// thousands separators are read from the user's locale again; else
// nothing.  The process's C numeric locale is left alone: values are stored
// and parsed in one notation whatever the user's locale.
void UpdateLocaleSeparators();
