// Edit cells with one change each: the password cell, the edit with a
// vertical scroll bar, the edit with a hot-spot button and the spin edit.
#pragma once

#include <grid/gxchild.h>

constexpr WORD GX_IDS_CTRL_PASSWORD = 52537;
constexpr WORD GX_IDS_CTRL_SCROLLEDIT = 52521;
constexpr WORD GX_IDS_CTRL_HOTSPOT = 52518;
constexpr WORD GX_IDS_CTRL_SPINEDIT = 52519;
// user attributes of the spin edit
constexpr WORD GX_IDS_UA_SPINBOUND_MIN = 51014;
constexpr WORD GX_IDS_UA_SPINBOUND_MAX = 51015;
constexpr WORD GX_IDS_UA_SPINBOUND_WRAP = 51016;
constexpr WORD GX_IDS_UA_SPINSTART = 51021;

// The text hidden behind '*': the cell, its tip and every copy of its shown
// text show only the password character; the editor copies nothing.
class CGXPasswordControl : public CGXEditControl {
  DECLARE_DYNAMIC(CGXPasswordControl)
 public:
  CGXPasswordControl(CGXGridCore* pGrid, UINT nID);
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  void SetValue(LPCTSTR pszRawValue) override;
  BOOL Copy() override { return TRUE; }
  BOOL Cut() override { return TRUE; }
  DWORD CalcEditStyle(LPRECT rect, int* pLineHeight) override;

  BOOL m_bHideText = TRUE;
  char m_chPassword = '*';
};

// A wrapping text gets a vertical scroll bar.
class CGXVScrollEdit : public CGXEditControl {
  DECLARE_DYNAMIC(CGXVScrollEdit)
 public:
  CGXVScrollEdit(CGXGridCore* pGrid, UINT nID) : CGXEditControl(pGrid, nID) {}
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  DWORD CalcEditStyle(LPRECT rect, int* pLineHeight) override;
};

// A small button at the cell's top right; its click reaches the grid's
// OnClickedButtonRowCol.
class CGXHotSpotEdit : public CGXEditControl {
  DECLARE_DYNAMIC(CGXHotSpotEdit)
 public:
  CGXHotSpotEdit(CGXGridCore* pGrid, UINT nID);
  void Init(DWORD nRow, DWORD nCol) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;

  CGXHotSpotButton* m_pHotSpot;
};

// Up and down arrows step an integer value within the cell's bounds
// (wrapping round when asked); an empty cell steps to its start value.
class CGXSpinEdit : public CGXEditControl {
  DECLARE_DYNAMIC(CGXSpinEdit)
 public:
  CGXSpinEdit(CGXGridCore* pGrid, UINT nID);
  void Init(DWORD nRow, DWORD nCol) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) override;
  void OnClickedButton(CGXChild* pChild) override;
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;
  // the value after one step from a text, within the bounds read last
  long StepValue(const CString& text, BOOL bUp) const;
  // reads the bounds, wrap and start value of the bound cell
  void ReadBounds();
  // a number text as the C library reads it, held to the 32-bit range
  static long ParseLong(const CString& text);
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  CGXUpArrowButton* m_pUpArrow;
  CGXDownArrowButton* m_pDownArrow;
  BOOL m_bWrap = FALSE;
  long m_nMin = 0, m_nMax = 0;
  BOOL m_bHasMin = FALSE, m_bHasMax = FALSE, m_bHasStart = FALSE;
  long m_nStart = 0;
};
