// The mask edit cell: input in a fixed pattern (a phone number, a code).
// The mask and the prompt come from the cell style's user attributes; the
// cell stores only the input characters and shows the formatted text,
// literals and prompts included, while it is edited.  The pattern logic
// is the mask data's; a program may give the cell its own data class.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxmaskdata.h>

#include <algorithm>
#include <memory>

constexpr WORD GX_IDS_CTRL_MASKEDIT = 52535;
constexpr WORD GX_IDS_UA_INPUTMASK = 51023;
constexpr WORD GX_IDS_UA_INPUTPROMPT = 51024;

// The clipboard format of the input characters of a selection.
UINT GXGetMaskDataFormat();

class CGXMaskControl;

// The edit window over the active mask cell: it shows the formatted text
// with the selection and caret, and hands every key to the grid, which
// gives it to the cell first, so what is typed always follows the mask.
class CGXMaskEditWnd : public CEdit {
 public:
  explicit CGXMaskEditWnd(CGXMaskControl* pCell) : m_pCell(pCell) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // its own notifications, reflected by the grid window, go to the cell
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CGXMaskControl* m_pCell;
};

class CGXMaskControl : public CGXStatic {
  DECLARE_DYNAMIC(CGXMaskControl)
 public:
  CGXMaskControl(CGXGridCore* pGrid, UINT nID = GX_IDS_CTRL_MASKEDIT,
                 CRuntimeClass* pDataClass = RUNTIME_CLASS(CGXMaskData));
  ~CGXMaskControl() override;

  // The style's mask and prompt into a data object.  A prompt that an
  // input position would accept (a digit in "###") would make typed
  // characters and empty places alike: the prompt is then "_".
  virtual void ApplyStyleMask(CGXMaskData* pData, const CGXStyle* pStyle);
  // Registers the mask and the prompt with the styles they are edited in.
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  BOOL GetValue(CString& str) override;
  void SetValue(LPCTSTR pszValue) override;

  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL IsReadOnly() override { return CGXControl::IsReadOnly(); }
  BOOL StoreEdit() override;
  BOOL OnValidate() override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  // A click on the inactive cell activates it (as the grid's activation
  // setting says) with the caret at the input position clicked.
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  void Hide() override;
  void Refresh() override;
  CWnd* GetWndPtr() override;
  const CRuntimeClass* GetWndClass() const override { return RUNTIME_CLASS(CEdit); }

  // The edit window (made on the first Init and re-made when the
  // alignment changes); its text and selection always show the data's.
  virtual BOOL CreateEditWindow(DWORD dwStyle, const RECT* pRect);
  // the cell's windows, as the control factory makes them: the edit window
  BOOL CreateControlWindows(DWORD dwStyle, const RECT* pRect) { return CreateEditWindow(dwStyle, pRect); }
  // The style the edit window needs: the cell's alignment, dropped to the
  // left while the text is wider than the window; the formatting rectangle
  // is the client area, at least one line (of pLineHeight, else the font's)
  // high.
  virtual DWORD GetEditStyle(RECT* pFormatRect, const int* pLineHeight);
  // Brings the edit window up to date with its text: its style when that
  // changed, else its formatting rectangle; the caret's line scrolled into
  // view.
  void UpdateEditWindow();
  // EN_CHANGE of the cell's own edit window while the cell is active tells
  // the grid that the cell was modified.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  void SyncWindow();
  // The window's selection after a click, in mask positions.
  void OnWindowClick();

  // clipboard and text operations of the active cell
  BOOL Copy() override;
  BOOL Paste() override;
  BOOL CanPaste() override;
  // Replaces the selection: a formatted text first, else its characters
  // as input (raw: only as input); a text that does not fit leaves the
  // data as it was.
  // the selection replaced by a text (bRaw: input characters only, no
  // literals read)
  // The one-argument form replaces what a search selected keeping the
  // parts of its characters the search did not cover (the marks of a
  // letter found alone).
  BOOL ReplaceSel(LPCTSTR pszText) override;
  BOOL ReplaceSel(LPCTSTR pszText, BOOL bRaw);
  BOOL GetSelectedText(CString& str) override;
  // Find and replace: the active cell searches its text from the
  // selection, other cells their formatted text; a replacement goes into
  // the input positions of each occurrence, and one the mask refuses
  // leaves that occurrence as it was.
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;

  // caret and selection in mask positions (selection start -1: none)
  int GetCaret() const { return m_nCaret; }
  void SetSel(int nStart, int nEnd);
  CGXMaskData* GetMaskData() const { return m_pMask; }
  BOOL IsInsertMode() const { return m_bInsert; }

 protected:
  // the free text's maximum length counts characters
  CString CutToMaxLength(const CString& text, const CGXStyle& style) override;
  BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) override;
  BOOL HasSel() const { return m_nSelStart >= 0 && m_nSelStart != m_nSelEnd; }
  int SelLow() const { return HasSel() ? std::min(m_nSelStart, m_nSelEnd) : m_nCaret; }
  int SelHigh() const { return HasSel() ? std::max(m_nSelStart, m_nSelEnd) : m_nCaret; }
  int FirstInputAtOrAfter(int pos) const { return FirstInputOf(*m_pMask, pos); }
  static int FirstInputOf(const CGXMaskData& data, int pos);
  // Selects the positions that bytes [at, at + n) of the formatted text
  // lie in, a hit of a search.
  void SelectFound(int at, int n);
  void TypeChar(const CString& ch);
  BOOL OnKeyDownActive(UINT vk);
  BOOL StartWith(const CString& ch);
  // The data changed: the window shows it and tells its parent (EN_CHANGE).
  void Changed();
  void Restore(const CString& text);

  CGXMaskData* m_pMask = nullptr;
  CGXMaskData* m_pDrawMask = nullptr;
  UINT m_nID;
  BOOL m_bInsert = TRUE;
  // the input position under a click of the cell's drawn text
  int ClickedPosition(CPoint pt, BOOL* pOnChar = nullptr);
  BOOL ClickAt(UINT nFlags, CPoint pt, UINT nHitState, BOOL bDouble);
  std::unique_ptr<CGXMaskEditWnd> m_pWnd;
  CFont m_font;
  LOGFONT m_lfEdit{};
  DWORD m_dwEditStyle = 0;
  DWORD m_dwAlignStyle = ES_LEFT;  // from the style's horizontal alignment
  BOOL m_bRecreating = FALSE;      // the window's style is being changed
  BOOL m_bSettingText = FALSE;     // the window's own EN_CHANGE is not the user's
  int m_nLineHeight = 0;
  int m_nMaxCharWidth = 0;
  int m_nCaret = 0;
  int m_nSelStart = -1;
  int m_nSelEnd = -1;
  // the selection is a hit of a search, which covers the parts of its
  // first and last characters between these
  BOOL m_bFound = FALSE;
  CString m_strFoundHead, m_strFoundTail;
};
