// Check-box and progress cells: window-less cells that show their value as
// a box (toggled by a click or Space) or as a bar with a formatted text.
#pragma once

#include <grid/gxctrl.h>

constexpr WORD GX_IDS_CTRL_CHECKBOX = 52516;       // flat look
constexpr WORD GX_IDS_CTRL_CHECKBOX3D = 52523;     // 3-D look
constexpr WORD GX_IDS_CTRL_CHECKBOX_EX = 20130;    // flat, editing
constexpr WORD GX_IDS_CTRL_CHECKBOX3D_EX = 20131;  // 3-D, editing
constexpr WORD GX_IDS_CTRL_PROGRESS = 52536;
// user attributes
constexpr WORD GX_IDS_UA_CHECKBOX_CHECKED = 51019;
constexpr WORD GX_IDS_UA_CHECKBOX_UNCHECKED = 51020;
constexpr WORD GX_IDS_UA_PROGRESS_MIN = 51025;
constexpr WORD GX_IDS_UA_PROGRESS_MAX = 51026;
constexpr WORD GX_IDS_UA_PROGRESS_CAPTIONMASK = 51027;

// State bits of GetState.
enum : UINT { GX_CHK_CURRENT = 1, GX_CHK_PRESSED = 2, GX_CHK_CHECKED = 4, GX_CHK_UNCHECKED = 8 };

// A visual style opened for a window class (null: none is open).
typedef void* HTHEME;
// The visual-style part of a check box and its states.
constexpr int GX_BP_CHECKBOX = 3;
enum : int {
  GX_CBS_UNCHECKEDNORMAL = 1,
  GX_CBS_UNCHECKEDPRESSED = 3,
  GX_CBS_CHECKEDNORMAL = 5,
  GX_CBS_CHECKEDPRESSED = 7,
  GX_CBS_CHECKEDDISABLED = 8,
};

class CGXCheckBox : public CGXControl {
  DECLARE_DYNAMIC(CGXCheckBox)
 public:
  CGXCheckBox(CGXGridCore* pGrid, BOOL b3dLook = TRUE, UINT nBitmapScreen = 0, UINT nBitmapPrint = 0);
  ~CGXCheckBox() override;

  static CString CheckedText(const CGXStyle& style);
  static CString UncheckedText(const CGXStyle& style);
  static BOOL IsTriState(const CGXStyle& style) { return style.Has(CGXStyle::incTriState) && style.GetTriState(); }
  // The value after one click: checked -> unchecked -> checked, or in
  // tri-state checked -> unchecked -> undetermined (empty) -> checked.
  static CString NextValue(const CString& value, const CGXStyle& style);
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  virtual UINT GetState(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual void DrawCheckBox(CDC* pDC, CRect rect, UINT nState, UINT nAlign, LPCTSTR pszCaption);
  virtual CRect CalcBoxRect(CDC* pDC, CRect rect, LPCTSTR pszCaption, UINT nAlign);
  virtual COLORREF MapColor(COLORREF c, BOOL bPrint);
  // The box in the look of a visual style: part GX_BP_CHECKBOX in the state
  // ThemeState picks, at the box rectangle (kept in m_rectBox).  This
  // system draws no visual-style parts, so no theme is ever open: the box
  // takes its classic look (DrawCheckBox), as a null theme asks.
  virtual void DrawThemedCheckBox(HTHEME hTheme, CDC* pDC, CRect rect, UINT nState, UINT nAlign, LPCTSTR pszCaption);
  // the visual-style state of the state bits: normal or pressed (pressed
  // or disabled), unchecked or checked; undetermined as checked disabled
  static int ThemeState(UINT nState);
  // the screen and print strips as packed DIBs, their colour tables
  // rewritten by MapColor; FALSE without a screen strip
  virtual BOOL LoadBitmaps();
  // the system colours changed: the strips are loaded again when next drawn
  void OnGridSysColorChange() override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;

  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  void OnMouseMove(UINT nFlags, CPoint pt) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  void OnGridCancelMode() override;
  void OnClickedButton(CGXChild* pChild) override;

  int m_nBoxSize = 13;
  BOOL m_b3dLook;
  UINT m_nBitmapScreen, m_nBitmapPrint;
  HGLOBAL m_hDibScreen = nullptr;  // owned
  HGLOBAL m_hDibPrint = nullptr;   // owned
  BOOL m_bPressed = FALSE;
  CRect m_rectBox;

 protected:
  // The cell's style as the control edits it (the pending style of the
  // editing check box, else the grid's).
  virtual CGXStyle CurrentStyle();
  virtual BOOL CellReadOnly();
  BOOL PointInBox(CPoint pt);
  CRect ComputeBox();
};

// The check box that edits like an editor: clicks change a pending value,
// stored when the cell is left.
class CGXCheckBoxEx : public CGXCheckBox {
  DECLARE_DYNAMIC(CGXCheckBoxEx)
 public:
  using CGXCheckBox::CGXCheckBox;
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL StoreEdit() override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  void OnClickedButton(CGXChild* pChild) override;
  // the value pending until Store (a text put back after a refused move)
  void SetCurrentText(const CString& str) override;

 protected:
  CGXStyle CurrentStyle() override;
  BOOL CellReadOnly() override;
};

class CGXProgressCtrl : public CGXControl {
  DECLARE_DYNAMIC(CGXProgressCtrl)
 public:
  explicit CGXProgressCtrl(CGXGridCore* pGrid) : CGXControl(pGrid) {}
  static LONG Minimum(const CGXStyle& style);
  static LONG Maximum(const CGXStyle& style);
  // Bar width in pixels for a cell width: empty at or below the minimum,
  // full at or above the maximum (also for an empty or reversed range).
  static int BarWidth(LONG value, LONG nMin, LONG nMax, int cellWidth);
  // The caption: the attribute as a format of one integer conversion, or
  // its text as it stands when it is not such a format.
  static CString FormatCaption(const CString& mask, LONG value);
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  virtual void GetProgressText(CString& str, DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual COLORREF GetBarColor(BOOL bFilled, const CGXStyle& style);
  virtual COLORREF GetBarTextColor(BOOL bOverBar, const CGXStyle& style);
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                  const CGXStyle* pOldStyle) override;

  double m_dScale = 1;
};
