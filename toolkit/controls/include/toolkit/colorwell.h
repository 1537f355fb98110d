// Colour wells: a grid of 4 x 5 colour cells picked with the mouse or the
// arrow keys, optionally with an "&Other..." button (the common colour
// dialog) and a cell for the colour chosen there. SECColorWell is the child
// control that reports every selection to its parent (message 0x465);
// SECPopupColorWell is the drop-down of a well button that reports only the
// final choice to the button and closes.
#pragma once

#include <toolkit/secbtns.h>

#define SEC_IDC_OTHER_COLOR 59953

namespace velmora::foundation {

class SECOtherButton : public CButton {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg UINT OnGetDlgCode() { return DLGC_BUTTON | DLGC_WANTTAB; }
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

class SECColorWell : public CWnd {
  DECLARE_DYNAMIC(SECColorWell)
 public:
  enum How { ByKey = 0, ByMove = 1, ByClick = 2 };
  SECColorWell();
  ~SECColorWell() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  virtual BOOL Create(DWORD dwStyle, int x, int y, CWnd* pParentWnd, UINT nID, BOOL bDialogUnits = FALSE,
                      BOOL bShowOther = FALSE, LPVOID lpParam = nullptr);
  virtual void SetColorDialogFlags(DWORD dwFlags) { m_dwDialogFlags = dwFlags; }
  virtual void SetCustomColors(COLORREF* pColors) { m_pCustomColors = pColors; }
  virtual void Reset();
  virtual void DrawCell(CDC* pDC, CDC* pPaintDC, const CRect& rectInside, int nCol, int nRow);
  virtual void DrawSelectedCell(CDC* pDC, CDC* pPaintDC, const CRect& rectInside, int nCol, int nRow);
  virtual void Notify();
  virtual void Select(int nCol, int nRow, int nHow);
  virtual BOOL MakePalette();
  virtual void SetDefaultSize() {
    m_nRows = 5;
    m_nCols = 4;
  }
  virtual void AdjustColors(COLORREF* /*pColors*/, int /*nCount*/, int /*nFilled*/) {}
  virtual UINT GetClassStyle() const { return 0; }
  virtual BOOL HasFocusFrame() const { return TRUE; }
  virtual void CalcSize(CRect& rect, CWnd* pParentWnd, int x, int y, BOOL bDialogUnits);

  // Selects the grid cell of that colour, else (with the Other button) shows
  // it in the custom cell. No notification.
  void SelectColor(COLORREF clr);
  COLORREF GetColor() const { return GetCellColor(m_nSelCol, m_nSelRow); }
  COLORREF GetCellColor(int nCol, int nRow) const;
  void SetSelection(int nCol, int nRow);
  BOOL HitTest(CPoint point, int& nCol, int& nRow) const;
  CRect GetCellRect(int nCol, int nRow) const;
  void InvalidateCell(int nCol, int nRow);
  void SetPaletteMode(BOOL bOn) { m_bPaletteMode = bOn; }
  BOOL IsCustomCell(int nCol, int nRow) const { return nCol == m_nCustomCol && nRow == m_nCustomRow; }
  BOOL HasCustomCell() const { return m_bShowOther && m_bCustomSet; }
  int GetSelectedCol() const { return m_nSelCol; }
  int GetSelectedRow() const { return m_nSelRow; }
  SECOtherButton* GetOtherButton() const { return m_pOther; }

  std::vector<COLORREF> m_colors;  // rows x columns grid colours and, last, the custom colour
  int m_nRows = 5, m_nCols = 4;
  int m_nCustomCol = 3, m_nCustomRow = 5;
  int m_cyCell = 0, m_cxCell = 0;
  int m_cxMargin = 2, m_cyMargin = 2;
  int m_cyOtherRow = 0;
  int m_nSelRow = 0, m_nSelCol = 0;
  int m_nCustomIndex = 20;
  BOOL m_bFocused = FALSE;
  BOOL m_bHover = FALSE;
  BOOL m_bShowOther = FALSE;
  BOOL m_bCustomSet = FALSE;
  BOOL m_bPaletteMode = FALSE;
  DWORD m_dwDialogFlags = CC_RGBINIT | CC_FULLOPEN;
  COLORREF* m_pCustomColors = nullptr;
  CBrush m_brFace;
  SECOtherButton* m_pOther = nullptr;

 protected:
  // The cell a key moves to from the selection (Left, Right, Up, Down).
  void NextCell(UINT nKey, int& nCol, int& nRow) const;
  BOOL MoveByKey(UINT nKey);
  void DeleteOtherButton();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSysColorChange();
  afx_msg void OnOther();
  DECLARE_MESSAGE_MAP()
};

class SECPopupColorWell : public SECColorWell {
  DECLARE_DYNAMIC(SECPopupColorWell)
 public:
  virtual BOOL PopUp(DWORD dwStyle, const CRect& rectAnchor, CWnd* pParentWnd, BOOL bShowOther = TRUE,
                     LPVOID lpParam = nullptr);
  virtual void OnOther();
  void Reset() override;
  void Notify() override;
  void Select(int nCol, int nRow, int nHow) override;
  UINT GetClassStyle() const override { return CS_SAVEBITS; }
  BOOL HasFocusFrame() const override { return FALSE; }
  void SetOwner(CWnd* pOwner) { m_pOwnerBtn = pOwner; }
  BOOL IsOpen() const { return m_bOpen; }
  // Ends the pop-up without a choice.
  void Close();

  CWnd* m_pOwnerBtn = nullptr;
  BOOL m_bOpen = FALSE;

 protected:
  void PostNcDestroy() override { m_bOpen = FALSE; }
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()
};

// Data exchange with a well: saving takes its colour, loading selects it.
void ExchangeColorWell(CDataExchange* pDX, int nIDC, COLORREF& clr);

}  // namespace velmora::foundation

using velmora::foundation::SECColorWell;
using velmora::foundation::SECPopupColorWell;
