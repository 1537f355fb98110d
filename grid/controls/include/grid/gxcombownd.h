// The windowed combo-box cell: while active a real combo box lies over the
// cell (editable or a drop-down list); inactive cells draw as static text,
// the current one with a drawn drop-down button.
#pragma once

#include <grid/gxchild.h>
#include <platform/combobox.h>

constexpr WORD GX_IDS_CTRL_CBS_DROPDOWN = 52528;  // editable combo (the drop-down list: GX_IDS_CTRL_CBS_DROPDOWNLIST)

class CGXComboBoxWnd;

// The drop-down button drawn in the current cell while the combo window is
// not shown.
class CGXComboBoxWndButton : public CGXButton {
 public:
  explicit CGXComboBoxWndButton(CGXControl* pComposite) : CGXButton(pComposite) {}
  void Draw(CDC* pDC, BOOL bActive, const CGXStyle& style) override;
  void DrawButton(CDC* pDC, BOOL bActive) override { Draw(pDC, bActive, CGXStyle()); }
};

// The combo window and its edit child: their keys pass the cell's filter
// first, their notifications reach the cell.
class CGXComboWnd : public CComboBox {
  DECLARE_DYNAMIC(CGXComboWnd)
 public:
  explicit CGXComboWnd(CGXComboBoxWnd* pOwner) : m_pOwner(pOwner) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CGXComboBoxWnd* m_pOwner;
};

class CGXComboEditPart : public CEdit {
  DECLARE_DYNAMIC(CGXComboEditPart)
 public:
  explicit CGXComboEditPart(CGXComboBoxWnd* pOwner) : m_pOwner(pOwner) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGXComboBoxWnd* m_pOwner;
};

class CGXComboBoxWnd : public CGXStatic {
  DECLARE_DYNAMIC(CGXComboBoxWnd)
 public:
  CGXComboBoxWnd(CGXGridCore* pGrid, UINT nID, DWORD dwStyle);
  ~CGXComboBoxWnd() override;
  CWnd* GetWndPtr() override;
  BOOL IsReadOnly() override { return CGXControl::IsReadOnly(); }  // a static cell is never edited; this one is
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  void Hide() override;
  // clicks activate as the grid's activation word says (a drop list then
  // opens its list)
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL StoreEdit() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;
  void OnClickedButton(CGXChild* pChild) override;

  // the value shown: an item matching whole, else the first it starts, else
  // (editable) the text itself
  virtual void SetValue(const CString& text);
  // the cell's own SetValue (the kept style's value) stays callable
  using CGXStatic::SetValue;
  // the value the cell stores for what the window shows (FALSE: none)
  BOOL GetValue(CString& value) override;
  // keys in the combo or its edit before they act: TRUE when the grid took them
  virtual BOOL OnKeyFilter(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  BOOL OnMultiByteChar(const CString& text, UINT nRepCnt = 1, UINT nFlags = 0) override;
  HBRUSH OnComboCtlColor(CDC* pDC);
  BOOL IsDropList() const { return (m_dwStyle & 3) == CBS_DROPDOWNLIST; }
  CComboBox* GetComboWnd() const { return m_pWnd.get(); }
  // The combo window (hidden, no extent) with its edit part, as children of
  // the grid window, of the style and id given; the cell's style and id
  // become these.  TRUE when the window exists (made now or before); FALSE
  // while the grid has no window.
  virtual BOOL CreateControlWindows(DWORD dwStyle, UINT nID);
  // opens the list when an opening waits for the window's focus
  // (m_bDropDownPending, cleared by this and by Init)
  virtual void ShowPendingDropDown();

  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  BOOL ValidateString(const CString& str) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;

  // find and replace (combos whose items have strings): inside the window
  // text from its selection on the active current cell, in the shown text
  // of other cells
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;
  // the selected part of the window text (the index of an index combo
  // that does not show its items), or the shown text of an inactive cell
  BOOL GetSelectedText(CString& text) override;
  // the window text's selection replaced by a text, the caret behind it
  BOOL ReplaceSel(LPCTSTR pszText) override;
  // the selection of the window text (a drop list keeps its own)
  void GetEditSel(int& start, int& end);
  void SetEditSel(int start, int end);
  // The top of the text line an inactive cell shows (the active field's
  // text goes there).
  int TextLineTop(DWORD nRow, DWORD nCol, CRect rect, const CGXStyle& style, const TEXTMETRIC& tm);
  BOOL IsOwnerDrawn() const { return (m_dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

  BOOL m_bFillFromChoiceList = TRUE;
  // -1: the value is the text; else the value is the chosen item's index
  // plus this base, shown as the item's text with m_bDisplayChoice
  int m_nIndexBase = -1;
  BOOL m_bDisplayChoice = FALSE;
  BOOL m_bWantArrowKeys = FALSE;
  BOOL m_bDropDownOnClick = TRUE;
  BOOL m_bDropDownPending = FALSE;
  // pixels of the combo's frame round its selection field
  int m_nFrameWidth = 3;
  // the drawn button as high as the font, not the cell (the active
  // selection field is always as high as the font's line)
  BOOL m_bSmallButton = FALSE;
  // the button in every cell, not only in the current one
  BOOL m_bAlwaysShowButton = FALSE;
  BOOL m_bButtonOnlyInCurrentCell = TRUE;
  // a selection field higher than the cell shrinks instead of the window
  // reaching over the cell's edges (the active field is the text's line and
  // stays inside the grid lines round the cell whatever this says)
  BOOL m_bShrinkToCell = FALSE;
  // inactive owner-drawn cells sit in a sunken frame
  BOOL m_bDraw3dFrame = TRUE;
  // the items are texts (no owner-drawn combo without strings): find and
  // replace work
  BOOL m_bHasStrings = TRUE;
  // the font's height, measured for the small button (0 after Init)
  int m_nTextHeight = 0;
  CGXComboBoxWndButton* m_pButton;  // owned through the child list

 protected:
  BOOL HasWindow() const { return m_pWnd && m_pWnd->m_hWnd; }
  // a text put into the cell is stored as one typed or picked (Store)
  BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) override;
  // Init in two steps: binding the cell and filling the window, then
  // activating when the grid's activation word asks for it at once
  void InitCell(DWORD nRow, DWORD nCol);
  void ApplyTextLimit(const CGXStyle& style);
  void ActivateAtInit();
  void DropDownAfterClick();
  // the combo window and its edit part, as the cell type subclasses them
  virtual CGXComboWnd* NewComboWnd() { return new CGXComboWnd(this); }
  virtual CGXComboEditPart* NewEditPart() { return new CGXComboEditPart(this); }
  // the window's keys to the grid
  BOOL ToGrid(UINT nChar, UINT nRepCnt, UINT nFlags);
  // the window text and its selection inside it (an end of -1: the text's end)
  void GetTextAndSel(CString& text, int& start, int& end);
  // an inactive cell of an owner-drawn combo: its item drawn by the window
  void DrawOwnerDrawnCell(CDC* pDC, const CRect& rect, DWORD nRow, DWORD nCol, const CGXStyle& style);
  BOOL ShowsButton(DWORD nRow, DWORD nCol) const;
  // the selection (drop-down list) or text saved when the list opened
  void RestoreSaved();
  int m_nSelStart = 0;
  int m_nSelEnd = -1;
  UINT m_nID;
  DWORD m_dwStyle;
  std::unique_ptr<CGXComboWnd> m_pWnd;
  std::unique_ptr<CGXComboEditPart> m_pEdit;
  CFont m_font;
  CGXWindowBack m_back;
  CString m_strSaved;
  int m_nSavedSel = -1;
};
