// The rich-text cell: a cell value that holds Rich Text Format text, drawn
// through a hidden rich edit and edited in place in a rich-edit window.
// With the style's AutoSize set the row grows while the user types (and
// shrinks again, never below its height when editing began).
#pragma once

#include <grid/gxctrl.h>
#include <platform/richedit.h>

#include <memory>

constexpr WORD GX_IDS_CTRL_RICHEDIT = 52534;

// Plain text as the body of an RTF group: backslashes and braces escaped,
// line breaks as paragraphs, characters beyond ASCII as \u (bytes that are
// not UTF-8 as \'hh), so the text reads back exactly.
CString GXEscapeRtfText(const CString& text);
// The RTF document of a stored value: RTF as it stands, a stored plain
// text in braces ("{...}", already escaped) under an RTF header, any other
// text escaped.
CString GXValueToRtf(const CString& value);

class CGXRichEditCtrl;

// The edit window of the current cell: keys the cell does not keep go to
// the grid.
class CGXRichEditWnd : public CRichEditCtrl {
 public:
  explicit CGXRichEditWnd(CGXRichEditCtrl* pCell) : m_pCell(pCell) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGXRichEditCtrl* m_pCell;
};

// The hidden window that measures values: the size its text asks for
// (EN_REQUESTRESIZE, reflected by the window it reports to) goes to the
// cell.
class CGXRichMeasureWnd : public CRichEditCtrl {
 public:
  explicit CGXRichMeasureWnd(CGXRichEditCtrl* pCell) : m_pCell(pCell) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CGXRichEditCtrl* m_pCell;
};

class CGXRichEditCtrl : public CGXStatic {
  DECLARE_DYNAMIC(CGXRichEditCtrl)
 public:
  CGXRichEditCtrl(CGXGridCore* pGrid, UINT nID);
  ~CGXRichEditCtrl() override;

  // The edit window (the style less WS_VISIBLE and WS_BORDER, a child of
  // the grid window with the id) and the hidden windows; TRUE when all
  // exist.  Without arguments: again with the style and id given before.
  BOOL CreateControlWindows(DWORD dwStyle, UINT nID);
  BOOL CreateControlWindows();
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  void Hide() override;
  BOOL GetModify() const override;
  void SetModify(BOOL b) override;
  BOOL IsReadOnly() override { return CGXControl::IsReadOnly(); }
  BOOL StoreEdit() override;
  CString EditedState() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  // Stores a typed or pasted text; the maximum length has cut its plain
  // text already, never the RTF around it.
  BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                      const CGXStyle* pOldStyle = nullptr) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  // Alignment, font and text colour given through a style become
  // formatting inside the RTF value (or of the selection while editing).
  BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                  const CGXStyle* pOldStyle) override;
  virtual void StyleToFormat(PARAFORMAT& pf, CHARFORMAT& cf, const CGXStyle* pStyle);
  // The reverse: the alignment, font effects, face, size and colour that
  // the records hold (by their masks) go into the style.
  virtual void FormatToStyle(const PARAFORMAT& pf, const CHARFORMAT& cf, CGXStyle& style);
  // The RTF being edited (active), else the kept style's value.
  BOOL GetValue(CString& str) override;
  // The value being edited and the formats of the selection (active
  // current cell), or the formats at the start of the style's value, go
  // into the style; TRUE when any format was read.
  BOOL UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) override;
  // A click activates the cell when the grid's activation word has any of
  // its click bits; the click then goes on into the edit window and places
  // the caret there.
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  CWnd* GetWndPtr() override { return m_pEdit.get(); }
  // formatted text never floats over its neighbours
  BOOL CanFloatCell(DWORD, DWORD, const CGXStyle&, BOOL) override { return FALSE; }

  // Clipboard: rich text ("Rich Text Format") pastes with its formatting,
  // through the bounded reader (data that is no rich text changes
  // nothing); into an inactive cell it replaces the whole text.  Plain
  // text pastes into the active cell.
  BOOL CanPaste() override;
  BOOL Paste() override;
  BOOL Copy() override;
  BOOL Cut() override;
  static UINT GetRtfFormat();

  // Find and replace: the active cell searches its window from the
  // selection, other cells the plain text of their value; replacing keeps
  // the formatting around each occurrence.
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;
  BOOL ReplaceSel(LPCTSTR pszText) override;

  // The RTF text of the edit window.
  CString GetEditRtf() const;
  // The RTF text of a window, and RTF streamed into it (FALSE when the
  // text was no rich text: the window is then unchanged).
  static CString StreamOutRtf(const CRichEditCtrl& wnd);
  static BOOL StreamInRtf(CRichEditCtrl& wnd, const CString& rtf, int nFlags = 0);
  // After a change in the edit window: grows or shrinks the row to the
  // text when the style asks for it (TRUE), of the current, active cell
  // only and not while resizing is ignored (FALSE).
  BOOL OnRequestResize();
  // The measuring window's request (EN_REQUESTRESIZE): while a size is
  // measured (and resizing is not ignored) its rectangle is the answer.
  void OnMeasureResize(NMHDR* pNotifyStruct, LRESULT* pResult);
  // A key of the edit window: TRUE when it went to the grid instead.
  BOOL OnEditKey(UINT nChar);
  // Plain text of a value (what the rich edit shows).
  CString PlainText(const CString& value);

  BOOL m_bShrinkRow = TRUE;
  int m_nInitialRowHeight = 0;
  BOOL m_bAutoGrowRow = FALSE;
  static BOOL m_bIgnoreResize;
  BOOL m_bMeasuring = FALSE;  // CalcSize is asking the measuring window
  CRect m_rcRequested;        // what the measuring window asked for

 private:
  // The value into a window: its rich text, or the value itself when it is none.
  static void ShowValue(CRichEditCtrl& wnd, const CString& value);
  // Streams a value into a hidden window unless it holds it already.
  void Load(CRichEditCtrl& wnd, CString& cache, const CString& value);
  int NeededHeight(CRichEditCtrl& wnd, int nWidth);
  void Activate(BOOL bSelectAll);
  // the text of the edit window, which has no formats of its own (a plain
  // text), in the cell's font and colour
  void TakeCellFormat(const CGXStyle& style);
  // the edit window's background: the cell's interior colour
  void SetEditColors(const CGXStyle& style, BOOL bBlackWhite);

  UINT m_nID;
  DWORD m_dwWndStyle = ES_MULTILINE;
  std::unique_ptr<CGXRichEditWnd> m_pEdit;
  CRichEditCtrl m_wndDraw, m_wndConvert, m_wndFormat;
  CGXRichMeasureWnd m_wndMeasure{this};
  CString m_sDrawCache, m_sConvertCache, m_sMeasureCache, m_sFormatCache;
  COLORREF m_rgbEditBack = (COLORREF)-1;  // the background the edit window was given
  // The value the edit window was given last, with the default format it
  // took and the rich text it held then: a value shown again while the
  // window still holds it is not streamed in again.
  BOOL m_bEditShown = FALSE;
  CString m_sEditValue, m_sEditRtf;
  CHARFORMAT m_cfEdit{};
};
