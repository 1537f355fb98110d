// Cell tips: whether a cell needs a tip (its text or picture does not fit,
// or leaves the window or the screen), which kind, and the contents and
// place of a tip window for it.  The windows themselves and when they are
// shown belong to whoever shows tips; the tip object only fills them.
#pragma once

#include <grid/gxfont.h>
#include <grid/gxstyle.h>
#include <platform/controls.h>
#include <platform/paint.h>
#include <platform/user.h>

class CGXControl;
class CGXGridCore;

// Need flags of NeedShowCellTip.
enum : int {
  GX_TIP_WIDER = 1,      // content wider than the cell shows
  GX_TIP_TALLER = 2,     // content taller than the cell shows
  GX_TIP_OUTSIDE_X = 4,  // leaves the grid window's client area horizontally
  GX_TIP_OUTSIDE_Y = 8,  // ... vertically
  GX_TIP_OFFSCREEN_X = 16,
  GX_TIP_OFFSCREEN_Y = 32,
};
// Tip kinds; a control without a tip object reports GX_TIP_NONE.
enum : int { GX_TIP_TEXT = 1, GX_TIP_BITMAP = 2, GX_TIP_NONE = 0x7FFFFFFF };

// A pop-up window that shows one tip.
class CGXCellTipWnd : public CWnd {
 public:
  virtual int GetTipKind() const = 0;
};

// Text tips: the window text in a font inside a text rectangle.
class CGXTextTipWnd : public CGXCellTipWnd {
 public:
  int GetTipKind() const override { return GX_TIP_TEXT; }
  CGXFont m_font;                  // the style's font, height and width zoomed
  CRect m_rectText;                // client coordinates
  CGXGridCore* m_pGrid = nullptr;  // the grid whose zoom applies
  CString m_strText;               // the text also set as window text
};

// Picture tips: a packed DIB of the grid's picture pool inside a rectangle.
class CGXBitmapTipWnd : public CGXCellTipWnd {
 public:
  int GetTipKind() const override { return GX_TIP_BITMAP; }
  HGLOBAL m_hDib = nullptr;  // not owned (the pool's)
  CRect m_rectBitmap;        // client coordinates
};

class CGXCellTipBase {
 public:
  virtual ~CGXCellTipBase() = default;
  virtual int NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style) = 0;
  virtual int GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style) = 0;
  virtual void InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd) = 0;
};

class CGXCellTipStatic : public CGXCellTipBase {
 public:
  explicit CGXCellTipStatic(CGXControl* pControl) : m_pControl(pControl) {}
  int NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style) override;
  int GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style) override;
  void InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd) override;

  CGXControl* m_pControl;

 private:
  struct Geometry;
  BOOL Measure(DWORD nRow, DWORD nCol, const CGXStyle& style, Geometry& g);
  CSize TextExtent(const CString& text, const CGXStyle& style);
  int TextNeed(const Geometry& g);
  int BoundsFlags(const CRect& r);
};
