// Cell controls: the object that draws and edits the cells of one control
// id in one grid.  The grid core owns its controls (by id) and calls them to
// draw cells, to show and edit the current cell and to pass keys and clicks.
#pragma once

#include <grid/gxmsg.h>
#include <grid/gxstyle.h>
#include <platform/gdi.h>
#include <platform/user.h>
#include <platform/resources.h>

class CGXGridCore;
class CGXCellTipBase;
class CGXCellTipWnd;

// Control ids of the cell types built here.
constexpr WORD GX_IDS_CTRL_STATIC = 52513;
constexpr WORD GX_IDS_CTRL_BROWSEARROWHEADER = 20132;  // never made by the factory
// user attributes of every cell: the valid range and its warning text
constexpr WORD GX_IDS_UA_VALID_MIN = 51011;
constexpr WORD GX_IDS_UA_VALID_MAX = 51012;
constexpr WORD GX_IDS_UA_VALID_MSG = 51013;

class CGXControl : public CObject {
  DECLARE_DYNAMIC(CGXControl)
 public:
  explicit CGXControl(CGXGridCore* pGrid);
  ~CGXControl() override;
  CGXControl(const CGXControl&) = delete;
  CGXControl& operator=(const CGXControl&) = delete;

  CGXGridCore* Grid() const { return m_pGrid; }

  // binding to a cell
  virtual void Init(DWORD nRow, DWORD nCol);
  virtual BOOL IsInit() const { return m_nRow != 0 || m_nCol != 0 || m_bInit; }
  virtual BOOL IsInitAt(DWORD nRow, DWORD nCol) const { return IsInit() && nRow == m_nRow && nCol == m_nCol; }
  virtual void Reset();
  DWORD GetRow() const { return m_nRow; }
  DWORD GetCol() const { return m_nCol; }

  // drawing
  virtual void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                    const CGXStyle* pStandardStyle);
  virtual void DrawFrame(CDC* pDC, const CRect& rect);
  virtual void DrawBackground(CDC* pDC, const CRect& rect, const CGXStyle& style, BOOL bForce = FALSE);
  virtual CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr);
  virtual CSize AddBorderSize(CSize size, const CGXStyle& style);
  virtual CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                         BOOL bVert);
  CFont* SelectStyleFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle = nullptr);

  // editing
  virtual void SetActive(BOOL bActive) { m_bActive = bActive; }
  virtual BOOL IsActive() const { return m_bActive; }
  virtual void Hide() {}
  virtual void Refresh();
  virtual BOOL GetModify() const { return m_bModified; }
  virtual void SetModify(BOOL b) { m_bModified = b; }
  virtual BOOL Store();
  virtual BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType, const CGXStyle* pOldStyle);
  virtual BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                              const CGXStyle* pOldStyle = nullptr);
  virtual void UpdateStyleValue(CGXStyle& style) { (void)style; }
  virtual BOOL GetCurrentText(CString& str);
  virtual void SetCurrentText(const CString& str);
  virtual BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style);
  virtual BOOL GetCellText(CString& str) { return GetCurrentText(str); }
  virtual BOOL IsReadOnly();
  virtual BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
    (void)str, (void)nRow, (void)nCol, (void)pOldStyle;
    return TRUE;
  }
  virtual BOOL ValidateString(const CString& str) {
    (void)str;
    return TRUE;
  }
  // The number a text means for range checks.
  static double TextNumber(const CString& text, const CGXStyle& style);

  // hooks asked of the grid
  virtual BOOL OnValidate();
  virtual BOOL OnStartEditing();
  virtual BOOL CanCancelEditing() { return TRUE; }
  virtual BOOL OnCanceledEditing();
  virtual BOOL OnEndEditing();
  virtual BOOL OnLeftCell(DWORD nNewRow, DWORD nNewCol);
  virtual BOOL OnDeleteCell();

  // input
  virtual BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0);
  virtual BOOL OnLButtonDown(UINT nFlags, CPoint pt) {
    (void)nFlags, (void)pt;
    return FALSE;
  }
  virtual BOOL OnLButtonUp(UINT nFlags, CPoint pt) {
    (void)nFlags, (void)pt;
    return FALSE;
  }
  virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint pt);
  virtual BOOL OnMButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL OnMButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL OnMButtonDblClk(UINT, CPoint) { return FALSE; }
  virtual BOOL OnRButtonDown(UINT, CPoint) { return FALSE; }
  virtual BOOL OnRButtonUp(UINT, CPoint) { return FALSE; }
  virtual BOOL OnRButtonDblClk(UINT, CPoint) { return FALSE; }
  virtual void OnMouseMove(UINT, CPoint) {}
  virtual BOOL OnMouseMoveRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  virtual int OnGridMouseActivate(CWnd*, UINT, UINT, LRESULT*) { return 0; }
  virtual BOOL OnGridPreTranslateMessage(MSG*) { return FALSE; }
  virtual BOOL OnGridCommand(WPARAM, LPARAM) { return FALSE; }
  virtual void OnGridScroll(const MSG*) {}
  virtual BOOL OnGridCtlColor(CDC*, CWnd*, UINT) { return FALSE; }
  virtual void OnGridWinIniChange(LPCTSTR) {}
  virtual void OnGridSysColorChange() {}
  virtual void OnGridCancelMode() {}
  virtual BOOL IsAlwaysVisible() { return FALSE; }

  // cell tips: the control's tip object answers for it; a control without
  // one never needs a tip (kind GX_TIP_NONE)
  virtual void CreateCellTip();
  virtual int NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual int GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual void InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd);
  CGXCellTipBase* GetCellTip() const { return m_pCellTip; }
  // the window that edits the active cell, if the control has one
  virtual CWnd* GetWndPtr() { return nullptr; }

  // spans and sorting
  virtual BOOL CanFloatCell(DWORD, DWORD, const CGXStyle&, BOOL) { return FALSE; }
  virtual BOOL CanMergeCell(DWORD, DWORD, const CGXStyle& style, int) { return !style.GetValue().IsEmpty(); }
  virtual BOOL ActOnCoveringCell() { return FALSE; }

  // the refresh-on-entry member (the grid reads it when the cell is entered)
  BOOL m_bRefreshOnSetCurrentCell = FALSE;

 protected:
  CGXGridCore* m_pGrid;
  DWORD m_nRow = 0;
  DWORD m_nCol = 0;
  BOOL m_bInit = FALSE;
  BOOL m_bActive = FALSE;
  BOOL m_bModified = FALSE;
  CGXCellTipBase* m_pCellTip = nullptr;  // owned
  // read-only as the grid honours it, for a given style of the cell
  BOOL CellIsReadOnly(const CGXStyle& style);
};

// Static text: the cell's value drawn through the grid's drawing routines
// inside margins; never edited.
class CGXStatic : public CGXControl {
  DECLARE_DYNAMIC(CGXStatic)
 public:
  explicit CGXStatic(CGXGridCore* pGrid) : CGXControl(pGrid) {}
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  BOOL IsReadOnly() override { return TRUE; }
  // Text margin on each side: half the frame width, at least 2 pixels.
  static int TextMargin();
  // A packed DIB drawn unstretched into the rectangle, placed by the
  // style's alignment and clipped to the rectangle.
  static void DrawPicture(CDC* pDC, HGLOBAL hDIB, const CRect& r, const CGXStyle& style);
};

// Header cells: static text on a raised frame.
class CGXHeader : public CGXStatic {
  DECLARE_DYNAMIC(CGXHeader)
 public:
  explicit CGXHeader(CGXGridCore* pGrid) : CGXStatic(pGrid) {}
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
};

// The default cell: shows the value as text; when active it holds the text
// being typed and stores it into the cell on Store.
class CGXEditControl : public CGXStatic {
  DECLARE_DYNAMIC(CGXEditControl)
 public:
  CGXEditControl(CGXGridCore* pGrid, UINT nID);
  void Init(DWORD nRow, DWORD nCol) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  void SetActive(BOOL bActive) override;
  BOOL IsReadOnly() override;
  BOOL Store() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt) override;
  BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                      const CGXStyle* pOldStyle = nullptr) override;
  // number formats 1-5, 23 and 28
  static BOOL IsNumberFormat(const CGXStyle* pStyle);
  // the stored value shown in the editor with the locale's decimal separator
  virtual BOOL FormatNumberForEdit(CString& text, const CGXStyle& style);
  // a typed number in the user's notation becomes its value text
  virtual BOOL ParseNumber(CString& text, const CGXStyle& style, double* pValue);
  BOOL CanFloatCell(DWORD, DWORD, const CGXStyle& style, BOOL bFloatOrFlood) override {
    return bFloatOrFlood ? !style.GetValue().IsEmpty() : style.GetValue().IsEmpty();
  }
  UINT GetID() const { return m_nID; }

 protected:
  UINT m_nID;
  CString m_strText;
  BOOL StoreNumberOrText(DWORD nRow, DWORD nCol, CString text, const CGXStyle& style, UINT nFlags);
};

// The shortest text of a double that reads back as the same value.
CString GXShortestNumberText(double d);

// Double-byte character assembly for WM_CHAR: see the definition.
BOOL CollectDbcsChar(BYTE ch, CString& str, BOOL& bPending, BYTE& leadByte);
