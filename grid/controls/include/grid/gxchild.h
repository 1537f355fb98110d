// Buttons drawn inside a cell (not windows): the hot-spot button, the spin
// arrows.  Each belongs to its cell control, which places it before every
// use, draws it into the grid's device context and feeds it the mouse and
// the keys; a click reaches the control's OnClickedButton.
#pragma once

#include <grid/gxctrl.h>

// user attribute: a button face colour of the cell's own (decimal COLORREF)
constexpr WORD GX_IDS_UA_BUTTONFACE = 52569;

class CGXChild {
 public:
  explicit CGXChild(CGXControl* pComposite) : m_pComposite(pComposite) {}
  virtual ~CGXChild() = default;
  CGXChild(const CGXChild&) = delete;
  CGXChild& operator=(const CGXChild&) = delete;

  virtual void SetRect(const RECT& rect) { m_rect = rect; }
  virtual CRect GetRect() const { return m_rect; }
  virtual BOOL Intersects(CPoint pt) { return m_rect.PtInRect(pt); }
  virtual BOOL HasFocus();
  virtual void SetText(LPCTSTR psz) { m_sText = psz ? psz : ""; }
  virtual CString GetText() const { return m_sText; }
  virtual void Draw(CDC* pDC, BOOL bActive, const CGXStyle& style);
  virtual void DrawButton(CDC* pDC, BOOL bActive) = 0;
  // invalidates the button's rectangle in the grid window
  virtual void Refresh();

  virtual BOOL OnMouseMove(UINT, CPoint) { return FALSE; }
  virtual BOOL LButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL LButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL LButtonDblClk(UINT, CPoint) { return FALSE; }
  virtual BOOL MButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL MButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL MButtonDblClk(UINT, CPoint) { return FALSE; }
  virtual BOOL RButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL RButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL RButtonDblClk(UINT, CPoint) { return FALSE; }
  // the mouse moves over the child without a button held
  virtual BOOL OnMouseMoveOver(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  // keys by message, as the cell hands them to its handlers (a UTF-8
  // character typed byte by byte reaches OnMultiByteChar once)
  virtual BOOL ProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnKeyDown(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnKeyUp(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnChar(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnMultiByteChar(const CString&, UINT nRepCnt = 1, UINT nFlags = 0) {
    (void)nRepCnt, (void)nFlags;
    return FALSE;
  }
  virtual BOOL OnDeadChar(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnSysKeyDown(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnSysKeyUp(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnSysChar(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnSysDeadChar(UINT, UINT, UINT) { return FALSE; }
  virtual void OnCancelMode() {}
  // the system colours or settings changed
  virtual void OnGridSysColorChange() {}
  virtual void OnGridWinIniChange(LPCTSTR) {}

  CGXControl* m_pComposite;
  CRect m_rect;
  CString m_sText;
  CString m_strMbPending;  // the first bytes of a character typed byte by byte
};

// A push button: pressed while the mouse is down on it (a release on it
// clicks) or while the space bar is down (its release clicks).
class CGXButton : public CGXChild {
 public:
  explicit CGXButton(CGXControl* pComposite) : CGXChild(pComposite) {}
  void Draw(CDC* pDC, BOOL bActive, const CGXStyle& style) override;
  void DrawButton(CDC* pDC, BOOL bActive) override;
  BOOL OnMouseMove(UINT nFlags, CPoint pt) override;
  BOOL LButtonDown(UINT nFlags, CPoint pt) override;
  BOOL LButtonUp(UINT nFlags, CPoint pt) override;
  BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnCancelMode() override;
  // the caption in the dc's text colour, with the focus frame while the
  // button is the active cell's focus child
  void DrawCaption(CDC* pDC, BOOL bActive);
  // the classic face: button colour, sunken edge when pressed, raised else
  static void DrawFace(CDC* pDC, const CRect& rect, BOOL bPressed, COLORREF face);
  // the pressed look: active, the control's focus child and pressed
  BOOL LooksPressed(BOOL bActive) { return bActive && HasFocus() && m_bPressed; }

  BOOL m_bPressed = FALSE;
  BOOL m_bMouseDown = FALSE;
};

// The hot-spot edit's small button with its arrow glyph.
class CGXHotSpotButton : public CGXButton {
 public:
  explicit CGXHotSpotButton(CGXControl* pComposite) : CGXButton(pComposite) {}
  void DrawButton(CDC* pDC, BOOL bActive) override;
};

// A button that clicks at once when pressed and again while held, as the
// mouse moves: after 500 ms, then 150, 145, 140 ... down to 50 ms.
class CGXArrowButton : public CGXButton {
 public:
  explicit CGXArrowButton(CGXControl* pComposite) : CGXButton(pComposite) {}
  BOOL OnMouseMove(UINT nFlags, CPoint pt) override;
  BOOL LButtonDown(UINT nFlags, CPoint pt) override;
  BOOL LButtonUp(UINT nFlags, CPoint pt) override;

  DWORD m_dwLastTick = 0;
  UINT m_nRepeatDelay = 0;
};

class CGXUpArrowButton : public CGXArrowButton {
 public:
  explicit CGXUpArrowButton(CGXControl* pComposite) : CGXArrowButton(pComposite) {}
  void DrawButton(CDC* pDC, BOOL bActive) override;
};

class CGXDownArrowButton : public CGXArrowButton {
 public:
  explicit CGXDownArrowButton(CGXControl* pComposite) : CGXArrowButton(pComposite) {}
  void DrawButton(CDC* pDC, BOOL bActive) override;
};

// The rows of a spin arrow's glyph for a button of the given height: their
// count (0 when the button is too low), and for each its x offset and width
// from the left of a glyph box and its y offset from the top.
struct GXArrowGlyphRow {
  int x, y, width;
};
int GXArrowGlyph(BOOL bUp, int nHeight, int nWidth, GXArrowGlyphRow rows[4]);

// The drawn combo's drop-down button: shown only in the current cell.
class CGXComboBoxButton : public CGXButton {
 public:
  explicit CGXComboBoxButton(CGXControl* pComposite) : CGXButton(pComposite) {}
  void Draw(CDC* pDC, BOOL bActive, const CGXStyle& style) override;
};

// A combo's drop-down button face: classic face and edge with the down
// arrow, moved one pixel right and down when pressed.
void GXDrawComboButtonFace(CDC* pDC, const CRect& rect, BOOL bPressed, BOOL bDisabled = FALSE);

// A combo's drop-down button as high as its font: the full-height button
// rectangle b shrunk to the text height plus nMargin above and below it,
// placed by the style's vertical alignment.
CRect GXSmallComboButtonRect(const CRect& b, int nTextHeight, int nMargin, const CGXStyle& style);
// A combo's drop-down button in the cell rectangle: 15 pixels wide at the
// right inside the borders, as high as the cell or, with bSmall, as the
// font (nTextHeight, measured in the grid's window when 0) with nMargin
// above and below it.
CRect GXComboButtonRect(CGXControl* pControl, const CRect& rect, const CGXStyle& style, BOOL bSmall, int& nTextHeight,
                        int nMargin);
