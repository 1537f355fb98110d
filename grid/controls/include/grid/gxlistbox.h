// The list-box cell: the cell's choice list drawn as lines with the value's
// line inverted; while active a list window covers the cell and the picked
// line becomes the value.
#pragma once

#include <grid/gxctrl.h>

constexpr WORD GX_IDS_CTRL_LISTBOX = 52522;

class CGXListBox;

// The list window: its messages pass through the cell first.
class CGXListBoxWnd : public CListBox {
  DECLARE_DYNAMIC(CGXListBoxWnd)
 public:
  explicit CGXListBoxWnd(CGXListBox* pOwner) : m_pOwner(pOwner) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CListBox::WindowProc(message, wParam, lParam);
  }

 private:
  CGXListBox* m_pOwner;
};

class CGXListBox : public CGXControl {
  DECLARE_DYNAMIC(CGXListBox)
 public:
  CGXListBox(CGXGridCore* pGrid, UINT nID);
  ~CGXListBox() override;
  CWnd* GetWndPtr() override;
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL StoreEdit() override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  void Hide() override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;

  virtual void FillListBox();
  virtual BOOL CreateListBoxWindow();
  // LBN_SELCHANGE of the window: the user picked a line
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  HBRUSH OnListCtlColor(CDC* pDC);
  CGXListBoxWnd* GetListWnd() const { return m_pWnd.get(); }
  // the frame inset of the window: half the frame width, at least 2
  static int FrameInset();

  UINT m_nListBoxID;
  CFont m_font;
  COLORREF m_crHighlightText;

 protected:
  BOOL HasWindow() const { return m_pWnd && m_pWnd->m_hWnd; }
  // activates with a click at pt (grid coordinates) handed to the list
  BOOL ActivateWithClick(UINT nFlags, CPoint pt);
  std::unique_ptr<CGXListBoxWnd> m_pWnd;
  CGXWindowBack m_back;
};
