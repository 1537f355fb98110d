// Cell controls: the object that draws and edits the cells of one control
// id in one grid.  The grid core owns its controls (by id) and calls them to
// draw cells, to show and edit the current cell and to pass keys and clicks.
#pragma once

#include <grid/gxfindstate.h>
#include <grid/gxmsg.h>
#include <grid/gxstyle.h>
#include <platform/gdi.h>
#include <platform/user.h>
#include <platform/resources.h>
#include <platform/controls.h>

#include <functional>
#include <memory>
#include <vector>

class CGXGridCore;
class CGXStylesMap;
class CGXCellTipBase;
class CGXCellTipWnd;
class CGXChild;
struct CGXSortInfo;

// Control ids of the cell types built here.
constexpr WORD GX_IDS_CTRL_STATIC = 52513;
constexpr WORD GX_IDS_CTRL_BROWSEARROWHEADER = 20132;  // never made by the factory
// user attributes of every cell: the valid range and its warning text
constexpr WORD GX_IDS_UA_VALID_MIN = 51011;
// Bits of the hit state the grid passes with a click on the current cell:
// a mouse selection is under way (a Ctrl-click that picks cells), the
// button went down, the button came up, and the mouse is over the cell
// where the button went down.
constexpr UINT GX_HITSTATE_SELECTING = 0x0002;
constexpr UINT GX_HITSTATE_PRESSED = 0x0004;
constexpr UINT GX_HITSTATE_RELEASED = 0x0010;
constexpr UINT GX_HITSTATE_OVERPRESSCELL = 0x0040;
constexpr WORD GX_IDS_UA_VALID_MAX = 51012;
constexpr WORD GX_IDS_UA_VALID_MSG = 51013;
// user attribute of the edit cells: right-to-left reading ("1")
constexpr WORD GX_IDS_UA_RTLREADING = 52570;

// The background of a cell's window: the cell's interior colour as a brush
// for the window's WM_CTLCOLOR* answer.
class CGXWindowBack {
 public:
  // the colour of the style's interior (white for black-and-white output)
  void Update(const CGXStyle& style, BOOL bBlackWhite);
  // the brush (null before the first Update), with the DC's background colour set
  HBRUSH Apply(CDC* pDC) const;
  COLORREF Color() const { return m_color; }

 private:
  CBrush m_brush;
  COLORREF m_color = RGB(255, 255, 255);
};

// The user attribute that says how a static cell shows a text too long for
// it: 0 (or none) clipped, 1 ending in "...", 2 as "#" characters.
constexpr WORD GX_IDS_UA_ELLIPSISTYPE = 52792;

// The kinds of current-cell frame, chosen by the choice texts of the grid
// properties' user property 51005.
enum : int {
  GX_CELLFRAME_INVERT = 0,   // inverted, 1 pixel (any other value)
  GX_CELLFRAME_INVERT2 = 1,  // inverted, 2 pixels (choice 2)
  GX_CELLFRAME_SOLID = 2,    // black, 1 pixel (choice 3)
  GX_CELLFRAME_SOLID2 = 3,   // black, 2 pixels (choice 4)
  GX_CELLFRAME_NONE = 4,     // no frame (choice 5)
};

// Gathers the bytes of a UTF-8 character typed byte by byte into pending: 1
// and the text when whole, 0 while waiting, -1 for a byte that starts none.
int GXCollectUtf8(CString& pending, BYTE b, CString& text);

// A key message handed to the handler of its kind (the cells and their
// buttons alike): key down and up, dead and system keys, characters; the
// bytes of one UTF-8 character reach OnMultiByteChar once, whole.
template <class T>
BOOL GXDispatchKeyMessage(T& t, CString& pending, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  switch (nMessage) {
    case WM_KEYDOWN: return t.OnKeyDown(nChar, nRepCnt, flags);
    case WM_KEYUP: return t.OnKeyUp(nChar, nRepCnt, flags);
    case WM_DEADCHAR: return t.OnDeadChar(nChar, nRepCnt, flags);
    case WM_SYSKEYDOWN: return t.OnSysKeyDown(nChar, nRepCnt, flags);
    case WM_SYSKEYUP: return t.OnSysKeyUp(nChar, nRepCnt, flags);
    case WM_SYSCHAR: return t.OnSysChar(nChar, nRepCnt, flags);
    case WM_SYSDEADCHAR: return t.OnSysDeadChar(nChar, nRepCnt, flags);
    case WM_CHAR:
      if (nChar >= 0x80 && nChar <= 0xFF) {
        CString text;
        const int got = GXCollectUtf8(pending, (BYTE)nChar, text);
        return got < 0 ? FALSE : got == 0 ? TRUE : t.OnMultiByteChar(text, nRepCnt, flags);
      }
      return t.OnChar(nChar, nRepCnt, flags);
    default: return FALSE;
  }
}

// The record of a cell class for kind tests by name: the class's name and
// its base class's record (null for the base cell).
struct ControlClassRecord {
  LPCSTR m_lpszClassName;
  const ControlClassRecord* m_pBaseClass;
};

class CGXControl : public CObject {
  DECLARE_DYNAMIC(CGXControl)
 public:
  explicit CGXControl(CGXGridCore* pGrid);
  ~CGXControl() override;
  CGXControl(const CGXControl&) = delete;
  CGXControl& operator=(const CGXControl&) = delete;

  CGXGridCore* Grid() const { return m_pGrid; }
  // the record of the control's class (the check box with a pending value
  // and the rich-text cell record the base cell as their base)
  virtual const ControlClassRecord* GetControlClass() const;
  // whether the control's record or one of its bases is the record (or has
  // its name)
  BOOL IsKindOf(const ControlClassRecord* pRecord) const;
  using CObject::IsKindOf;
  CGXGridCore* GetGrid() const { return m_pGrid; }
  // the grid's window
  CWnd* GetGridWnd() const;

  // binding to a cell
  virtual void Init(DWORD nRow, DWORD nCol);
  virtual BOOL IsInit() const { return m_bInit; }
  virtual BOOL IsInitAt(DWORD nRow, DWORD nCol) const { return IsInit() && nRow == m_nRow && nCol == m_nCol; }
  virtual void Reset();
  DWORD GetRow() const { return m_nRow; }
  DWORD GetCol() const { return m_nCol; }

  // The bound cell's style as the control keeps it: a copy of the grid's
  // composed style made on first need and owned by the control (null while
  // none is loaded or the control is unbound).  Cells that edit a value
  // without a window keep the pending value in it until Store.
  CGXStyle* LoadStyle();
  // Deletes the kept copy; with bClearGrid the grid composes the current
  // cell's style again as well.
  void FreeStyle(BOOL bClearGrid = FALSE);
  // editing starts from the cell's style as the grid composes it now
  void ReloadStyle() {
    FreeStyle(TRUE);
    LoadStyle();
  }
  const CGXStyle* GetLoadedStyle() const { return m_pStyle; }
  // The grid dropped its composed styles (styles, base styles or the
  // styles table changed): an unchanged copy is loaded again when next
  // needed; a modified one keeps its pending value over the new style.
  void OnGridStylesChanged();

  // drawing
  virtual void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                    const CGXStyle* pStandardStyle);
  // the marker of the current cell inside the rectangle, as the parameter
  // object's frame visibility and the properties' frame kind say
  virtual void DrawCurrentCellFrame(CDC* pDC, const CRect& rect);
  // the frame kind (GX_CELLFRAME_*) the grid's properties choose by the
  // value of their user property 51005
  int CurrentCellFrameKind() const;
  void DrawFrame(CDC* pDC, const CRect& rect) { DrawCurrentCellFrame(pDC, rect); }
  virtual void DrawBackground(CDC* pDC, const CRect& rect, const CGXStyle& style, BOOL bForce = FALSE);
  // An active cell edited in a window of its own: the cell's rectangle less
  // the grid lines drawn round it, and the background (forced) painted only
  // there, so that the lines stay as the inactive cell has them.
  CRect InsideGridLines(const CRect& rect) const;
  void DrawActiveBackground(CDC* pDC, const CRect& rect, const CGXStyle& style);
  // the style's 3-D frame (1 raised, 2 inset): one pixel round the inner
  // rectangle, in the cell's border space
  virtual void Draw3dFrame(CDC* pDC, const CRect& rect, const CGXStyle& style);
  virtual CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr);
  virtual CSize AddBorderSize(CSize size, const CGXStyle& style);
  // the same for a cell given by row and column
  CSize AddBorders(CSize size, DWORD nRow, DWORD nCol, const CGXStyle& style) {
    (void)nRow, (void)nCol;
    return AddBorderSize(size, style);
  }
  virtual CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                         BOOL bVert);
  CFont* SelectStyleFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle = nullptr);
  // the style's font at the grid's zoom (for a cell's window) and its metrics
  void GetStyleFont(CDC* pDC, const CGXStyle& style, LOGFONT* lf, TEXTMETRIC* tm);

  // editing
  virtual void SetActive(BOOL bActive) { m_bActive = bActive; }
  virtual BOOL IsActive() const { return m_bActive; }
  virtual void Hide() {}
  virtual void Refresh();
  virtual BOOL GetModify() const { return m_bModified; }
  virtual void SetModify(BOOL b) { m_bModified = b; }
  // Stores what the user changed in the bound cell (the grid calls it when
  // the control says it is modified).  An edit that came back to what the
  // control opened on (a key typed and taken back, F2 then Enter, a choice
  // made and made again) stores nothing, in every kind of cell: the cell
  // keeps its value whole, also what its format does not show (an amount's
  // decimals, a date's year and time), and its format.  Any other edit is
  // the kind's to store (StoreEdit).  A program's cell that overrides
  // Store is called as the grid stores (its own Store may end in this one).
  virtual BOOL Store();
  virtual BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType, const CGXStyle* pOldStyle);
  virtual BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                              const CGXStyle* pOldStyle = nullptr);
  // a cell's value set from a text as a paste sets it (the grid's
  // SetControlTextRowCol answers with it); the text a cell shows for the
  // number it holds, put back, changes nothing and stores nothing (the
  // cell keeps what its format does not show)
  BOOL SetValueFromText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                        const CGXStyle* pOldStyle = nullptr);
  virtual BOOL GetCurrentText(CString& str);
  virtual void SetCurrentText(const CString& str);
  // the value of the kept style (FALSE when unbound or it has none)
  virtual BOOL GetValue(CString& str);
  // gives the kept style a new value; the cell's floating neighbours are
  // worked out again
  virtual void SetValue(LPCTSTR pszRawValue);
  virtual BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style);
  virtual BOOL GetCellText(CString& str) { return GetCurrentText(str); }
  // The text the cell sorts by under a sort key (the base: its value text
  // whatever the key).
  virtual BOOL GetSortKey(DWORD nRow, DWORD nCol, const CGXSortInfo* pSortInfo, const CGXStyle& style, CString& key);
  virtual BOOL IsReadOnly();
  virtual BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
    (void)str, (void)nRow, (void)nCol, (void)pOldStyle;
    return TRUE;
  }
  virtual BOOL ValidateString(const CString& str) {
    (void)str;
    return TRUE;
  }
  // a typed text that the cell refused (ValidateString, a mask)
  virtual void OnRejectedText(LPCTSTR pszText) { (void)pszText; }
  // The number a text means for range checks: as the cell's store reads it.
  double TextNumber(const CString& text, const CGXStyle& style);
  // Registers the user attributes every cell reads (valid range, warning
  // text, right-to-left reading) with the styles table.
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  // The text being edited, seen by whoever measures or searches the cell:
  // when the control is bound to (nRow, nCol) and that is the grid's
  // current cell, the style's value becomes the value the control holds
  // now (what storing it would give), so that floating text, fitting rows
  // and columns and the like see what the user is typing.  Any other cell's
  // style is left alone.  The answer is FALSE (cells that read more than
  // the value out of their editor answer whether they did).
  virtual BOOL UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style);
  BOOL ApplyEditText(DWORD nRow, DWORD nCol, CGXStyle& style) { return UpdateStyleValue(nRow, nCol, style); }

  // hooks asked of the grid
  virtual BOOL OnValidate();
  virtual BOOL OnStartEditing();
  // tells the grid of a change made in the cell (only when there is one)
  virtual BOOL OnModifyCell();
  virtual BOOL OnCancelEditing();
  // whether the edit may be thrown away (the grid's undo and Esc ask)
  BOOL CanCancelEditing() { return OnCancelEditing(); }
  virtual BOOL OnCanceledEditing();
  virtual BOOL OnEndEditing();
  virtual BOOL OnLeftCell(DWORD nNewRow, DWORD nNewCol);
  virtual BOOL OnDeleteCell();
  // whether the cell's text may go to or come from the clipboard
  virtual BOOL CanCopy();
  virtual BOOL CanCut();
  virtual BOOL CanPaste();
  // The clipboard commands of the cell.  Not being edited, the current cell
  // is copied or cut as a block of one cell through the grid; being edited,
  // its selected text goes to the clipboard as CF_TEXT (a cut then removes
  // it), and a paste replaces the selection with the clipboard's text when
  // CanPasteText accepts it.  TRUE when the clipboard got or gave text.
  virtual BOOL Copy();
  virtual BOOL Cut();
  virtual BOOL Paste();
  virtual BOOL CanPasteText(const CString& text) {
    (void)text;
    return TRUE;
  }
  // the text a copy takes: the cell's whole current text (FALSE: nothing is
  // selected inside it)
  virtual BOOL GetSelectedText(CString& text) {
    GetCurrentText(text);
    return FALSE;
  }

 protected:
  // the clipboard's text may replace the selection of the cell being edited
  // (not while a block of cells waits there for a grid that pastes cells)
  BOOL CanPasteIntoText();
  // the bound current cell copied or cut as a block of one cell
  BOOL CopyCurrentCell();
  BOOL CutCurrentCell();

 public:
  // input: the focus child's keys first, then the handler of the message
  // (a character typed as the bytes of one UTF-8 character reaches
  // OnMultiByteChar once, whole); TRUE when taken
  virtual BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0);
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
  // a press on a child button makes it the focus child, which then gets
  // the moves and the release; a release inside the bound cell is a click
  // the grid hears of (OnLButtonClickedRowCol ...), and a double click
  // reaches the grid's double-click hook, once each
  // Called with (flags, point) alone, a press or release is one on the
  // bound cell, over the cell where the button went down, as the grid
  // passes it; a double click has no hit state.
  virtual BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState = kPressState);
  virtual BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState = kReleaseState);
  virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState = 0);
  // the middle and right buttons reach the children as the left one does
  virtual BOOL OnMButtonDown(UINT nFlags, CPoint pt, UINT nHitState = kPressState);
  virtual BOOL OnMButtonUp(UINT nFlags, CPoint pt, UINT nHitState = kReleaseState);
  virtual BOOL OnMButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState = 0);
  virtual BOOL OnRButtonDown(UINT nFlags, CPoint pt, UINT nHitState = kPressState);
  virtual BOOL OnRButtonUp(UINT nFlags, CPoint pt, UINT nHitState = kReleaseState);
  virtual BOOL OnRButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState = 0);
  static constexpr UINT kPressState = GX_HITSTATE_PRESSED | GX_HITSTATE_OVERPRESSCELL;
  static constexpr UINT kReleaseState = GX_HITSTATE_RELEASED | GX_HITSTATE_OVERPRESSCELL;
  virtual void OnMouseMove(UINT nFlags, CPoint pt);
  // the mouse moves over a cell of this control without a button held: the
  // children under it are asked in order until one takes the move (the
  // focus child stays as it is); the grid hears of the move in any case
  virtual BOOL OnMouseMoveOver(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt);
  BOOL OnMouseMoveRowCol(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt) {
    return OnMouseMoveOver(nRow, nCol, nFlags, pt);
  }
  // The grid window is activated by a click (WM_MOUSEACTIVATE): TRUE when
  // the cell answered it (in *pResult).
  virtual BOOL MouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult) {
    (void)pDesktopWnd, (void)nHitTest, (void)message, (void)pResult;
    return FALSE;
  }
  int OnGridMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult) {
    return MouseActivate(pDesktopWnd, nHitTest, message, pResult);
  }
  // free for a cell's own use; the grid never calls it
  virtual BOOL OnGridHook(void* pArg) {
    (void)pArg;
    return FALSE;
  }
  virtual BOOL OnGridPreTranslateMessage(MSG*) { return FALSE; }
  virtual BOOL OnGridCommand(WPARAM, LPARAM) { return FALSE; }
  // Before the grid scrolls (WM_HSCROLL or WM_VSCROLL): an active cell
  // that spans the frozen rows' or columns' edge cannot follow the scroll
  // in one piece; its edit is stored and it deactivates.
  virtual void OnGridScroll(const MSG* pMsg);
  // the brush (with the dc's colours) of a window of the cell; null leaves
  // it to the grid, which paints the cell's interior
  virtual HBRUSH OnGridCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
  // the settings or the system colours changed: the children hear of it
  virtual void OnGridWinIniChange(LPCTSTR pszSection);
  virtual void OnGridSysColorChange();
  virtual void OnGridCancelMode();
  virtual BOOL IsAlwaysVisible() { return FALSE; }

  // cell tips: the control's tip object answers for it; a control without
  // one never needs a tip (kind GX_TIP_NONE)
  virtual void CreateCellTip();
  // whether the header cell is drawn marked: the grid's marked-header
  // feature decides (FALSE without it)
  virtual BOOL GetMarkHeaderState(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual int NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual int GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style);
  virtual void InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd);
  CGXCellTipBase* GetCellTip() const { return m_pCellTip; }
  // the window that edits the active cell, if the control has one
  virtual CWnd* GetWndPtr() { return nullptr; }
  // whether the cell's window is of the class (or one derived from it); a
  // window not made yet counts by the class the control makes it of, so that
  // the answer does not change when a cell of the kind is first edited
  BOOL IsWndKindOf(const CRuntimeClass* pClass) {
    if (CWnd* w = GetWndPtr()) return w->IsKindOf(pClass);
    const CRuntimeClass* c = GetWndClass();
    return c && c->IsDerivedFrom(pClass);
  }
  // the class of the window the control edits its cell in (null: none)
  virtual const CRuntimeClass* GetWndClass() const { return nullptr; }
  // a window of the cell lost the focus: the grid hears of it unless the
  // focus went to the grid itself or the grid ignores focus changes
  void NotifyGridKillFocus(CWnd* pNewWnd);
  // the grid's current paint leaves rect alone (a cell window lies there)
  void ExcludeRect(const CRect& rect);
  // A press in the cell's window went through the window's own handling,
  // which turned the selected range nStart..nEnd into a caret at nCaret
  // (-1: it left a range): when the caret lies inside the range, the range
  // is selected again (select), the grid hears of the click inside the
  // selection, and the answer is TRUE when the cell is still bound, active
  // and current then (the caller places what the click leaves).
  BOOL OnWindowClickInSelection(int nStart, int nEnd, int nCaret, const std::function<void(int, int)>& select);

  // child buttons drawn in the cell (owned by the control)
  void AddChild(CGXChild* pChild);
  // takes a child out of the list (the caller owns it from then on)
  void RemoveChild(CGXChild* pChild);
  // the i-th child; an index outside the list throws CInvalidArgException
  CGXChild* GetChild(int i) const;
  int GetCount() const { return (int)m_children.size(); }
  CGXChild* GetFocusChild() const { return m_pFocusChild; }
  void SetFocusChild(CGXChild* pChild) { m_pFocusChild = pChild; }
  // places the children in the cell rectangle before each use
  virtual void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) { (void)nRow, (void)nCol, (void)rect; }
  // places them for the mouse: in the cell with the cells it covers
  void PlaceChildren(DWORD nRow, DWORD nCol);
  // a child was clicked: the grid hears of it
  virtual void OnClickedButton(CGXChild* pChild);
  // draws the children in the cell, in their active look on the bound
  // current cell
  void DrawChildren(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect, const CGXStyle& style);
  // the focus child's keys first (TRUE: taken)
  BOOL ChildProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags);

  // find and replace in one cell with the settings of the find/replace
  // record (the grid's find and replace walks the cells through these):
  // without bCurrentPos the search goes on past the present position (a
  // cell that cannot search inside itself then skips the current cell)
  virtual BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect);
  virtual BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol);
  // Replaces what the cell's editor has selected by a text (the caret
  // behind it); a cell not being edited takes the text as its whole new
  // text, when it is the current cell.  TRUE when something changed.
  virtual BOOL ReplaceSel(LPCTSTR pszText);

  // spans and sorting
  virtual BOOL CanFloatCell(DWORD, DWORD, const CGXStyle&, BOOL) { return FALSE; }
  virtual BOOL CanMergeCell(DWORD, DWORD, const CGXStyle& style, int) { return !style.GetValue().IsEmpty(); }
  virtual BOOL ClickGoesToCoveringCell() { return FALSE; }
  // a press on any cell of a covered block acts on the block's own cell
  BOOL ActOnCoveringCell() { return ClickGoesToCoveringCell(); }

  // the whole cell is painted again when it becomes current, not only its
  // current-cell frame (the grid reads it when the cell is entered)
  BOOL m_bRedrawWhenCurrent = FALSE;

 protected:
  CGXGridCore* m_pGrid;
  CGXStyle* m_pStyle = nullptr;  // owned; see LoadStyle
  DWORD m_nRow = 0;
  DWORD m_nCol = 0;
  BOOL m_bInit = FALSE;
  BOOL m_bActive = FALSE;
  BOOL m_bModified = FALSE;
  // the kept style's value was changed by the control (ChangePendingValue)
  BOOL m_bPendingValue = FALSE;
  // a pending value carried over to the next loaded style
  BOOL m_bKeepValue = FALSE;
  CString m_strKeptValue;
  CGXCellTipBase* m_pCellTip = nullptr;  // owned
  std::vector<CGXChild*> m_children;     // owned
  CGXChild* m_pFocusChild = nullptr;
  CString m_strMbPending;  // the first bytes of a character typed byte by byte
  // gathers the bytes of a UTF-8 character: 1 and the text when whole, 0
  // while waiting, -1 for a byte that starts none
  int ExtractDbcsChar(BYTE b, CString& text);
  // read-only as the grid honours it, for a given style of the cell
  BOOL CellIsReadOnly(const CGXStyle& style) { return IsCellReadOnly(m_pGrid, style); }
  // the kind's storing of a changed edit (TRUE: stored, or nothing to store)
  virtual BOOL StoreEdit();
  // What the edit holds, as Store compares it with what the control opened
  // on: the current text (a kind that stores more than its text gives that).
  virtual CString EditedState();
  // The control's editor was loaded with the cell's value: what it holds
  // now is what it opened on.  A kind notes it where it loads the value;
  // one that does not is noted when its editing starts.
  void NoteOpened() { NoteOpened(EditedState()); }
  void NoteOpened(const CString& state) {
    m_strOpened = state;
    m_bOpened = TRUE;
  }
  // what the control opened on (meaningful while m_bOpened)
  CString m_strOpened;
  BOOL m_bOpened = FALSE;

 public:
  static BOOL IsCellReadOnly(CGXGridCore* pGrid, const CGXStyle& style);

 protected:
  // a text cut to the style's maximum length in the cell's measure (bytes,
  // as its window counts), in whole characters
  virtual CString CutToMaxLength(const CString& text, const CGXStyle& style);
  // The value a text put into the cell became (SetControlText), stored as
  // the cell's kind stores its own values: a state, an index or an item as
  // GXStoreCellValue does (on a formula sheet a number's own text is that
  // number, a code such as "0002" keeps its text)
  virtual BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags);
  // The last step of binding for cells that edit: the cell becomes active
  // at once when the grid keeps the current cell in editing mode or (with
  // bAtInitFlag) when the grid's activation flags have GX_ACTIVATE_AT_INIT,
  // and the grid agrees to start editing.  Nothing when already active.
  void ActivateAtBinding(BOOL bAtInitFlag);
  // cells that edit without a window: a new value pending in the kept
  // style (the cell is redrawn, modified, and the grid hears of it)
  void ChangePendingValue(const CString& value);
  // the same after activating (a text put back after a refused move)
  void SetPendingText(const CString& text);
  // the rectangle r of a cell reaches under the grid's frozen rows or
  // columns (the cell scrolled partly beneath them): a window placed over
  // it would cover them
  BOOL IsUnderFrozenPanes(DWORD nRow, DWORD nCol, const CRect& r);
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
  // the grid's floating cells answer (for every kind built on the static
  // cell that does not answer for itself)
  BOOL CanFloatCell(DWORD nRow, DWORD nCol, const CGXStyle& style, BOOL bFloating) override;
  // Text margin on each side: half the frame width, at least 2 pixels.
  static int TextMargin();
  // A packed DIB drawn unstretched into the rectangle, placed by the
  // style's alignment and clipped to the rectangle.
  static void DrawPicture(CDC* pDC, HGLOBAL hDIB, const CRect& r, const CGXStyle& style);

 protected:
  // a text shown as it stands is stored as a typed one: a formula sheet
  // makes it a number, a formula or a text by its own rules
  BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) override;
};

// Header cells: static text on a raised frame.
class CGXHeader : public CGXStatic {
  DECLARE_DYNAMIC(CGXHeader)
 public:
  explicit CGXHeader(CGXGridCore* pGrid) : CGXStatic(pGrid) {}
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  // whether the header is drawn marked: the grid's marked-header feature
  // says so (the current cell's headers, a row or column being resized),
  // or, with the grid's highlight-selected-headers option, a selected
  // range covers the header's row or column
  BOOL GetMarkHeaderState(DWORD nRow, DWORD nCol, const CGXStyle& style) override;
  // a current header shows a dotted focus rectangle
  void DrawCurrentCellFrame(CDC* pDC, const CRect& rect) override { pDC->DrawFocusRect(&rect); }
};

class CGXEditControl;

// The edit cell's window: the platform's edit control, whose messages pass
// through the cell first (keys it keeps or hands to the grid, typed
// characters it filters) and whose notifications reach the cell.
class CGXEditWnd : public CEdit {
  DECLARE_DYNAMIC(CGXEditWnd)
 public:
  explicit CGXEditWnd(CGXEditControl* pOwner) : m_pOwner(pOwner) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // the edit control's own handling of a message
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) { return CEdit::WindowProc(message, wParam, lParam); }
  CGXEditControl* Owner() const { return m_pOwner; }

 private:
  CGXEditControl* m_pOwner;
};

// The default cell: shows the value as text; when active a real edit window
// lies over the cell's text area and holds the text being typed, which Store
// makes the cell's value (a number when the style has a number format).
class CGXEditControl : public CGXStatic {
  DECLARE_DYNAMIC(CGXEditControl)
 public:
  CGXEditControl(CGXGridCore* pGrid, UINT nID);
  ~CGXEditControl() override;
  void Init(DWORD nRow, DWORD nCol) override;
  void Reset() override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  void SetActive(BOOL bActive) override;
  BOOL IsReadOnly() override;
  void Hide() override;
  BOOL GetModify() const override;
  void SetModify(BOOL b) override;
  BOOL StoreEdit() override;
  BOOL OnEndEditing() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                      const CGXStyle* pOldStyle = nullptr) override;
  CWnd* GetWndPtr() override;
  const CRuntimeClass* GetWndClass() const override { return RUNTIME_CLASS(CGXEditWnd); }
  // the size the text needs; the cell being edited measures the typed text
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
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

  // while the cell is being edited: the typed text, as a number when the
  // style's number format reads it as one
  BOOL UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) override;
  // The floating areas round the bound cell worked out again for the text
  // it holds now (typed or stored): TRUE when one changed (m_bFloatChanged).
  BOOL EvalTypedTextFloat();

  // the window text of the bound cell (its formatted value, or the raw
  // value when the grid shows raw values)
  void SetValue(LPCTSTR pszRawValue) override;
  // keys and characters on the cell (the grid hands them over)
  BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnMultiByteChar(const CString& text, UINT nRepCnt = 1, UINT nFlags = 0) override;
  // the clipboard: the selected text while active, the cell otherwise
  BOOL Copy() override;
  BOOL Cut() override;
  BOOL Paste() override;
  BOOL CanPasteText(const CString& text) override;
  BOOL GetSelectedText(CString& text) override;
  BOOL ReplaceSel(LPCTSTR pszText) override;
  // find and replace inside the cell: the search starts at the selection
  // of the active bound cell; ReplaceAll stores the whole new text
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;

  // the window: created once, restyled when the text needs another style
  virtual BOOL CreateControl(DWORD dwStyle, const RECT* rect);
  virtual DWORD CalcEditStyle(LPRECT rect, int* pLineHeight);
  void UpdateEditStyle();
  // prepares the text a typed character inserts; TRUE lets the window
  // handle the character itself
  virtual BOOL FilterChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  // the window's messages, before the edit control sees them
  virtual LRESULT OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's alignment or reading order changed while the cell is
  // edited (a program set it on the window): the cell's style keeps it.
  void StoreWindowStyle(int nIndex, const STYLESTRUCT& change);
  // notifications of the window (EN_CHANGE)
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // a typed character went into the window text (after it was inserted)
  virtual void OnCharTyped(const CString& text) { (void)text; }
  CGXEditWnd* GetEditWnd() const { return m_pWnd.get(); }
  // the colours the window draws with (the parent asks through WM_CTLCOLOREDIT)
  HBRUSH OnEditCtlColor(CDC* pDC);
  // times the window changed its style while editing (auto-size, alignment)
  long m_nStyleChanges = 0;

  BOOL m_bAutoSize = FALSE;
  BOOL m_bVertScrollBar = FALSE;
  BOOL m_bIsActive = FALSE;
  DWORD m_dwEditStyle = 0;
  DWORD m_dwAlignStyle = 0;
  BOOL m_bUpdatingStyle = FALSE;
  int m_nLineHeight = 0;
  int m_nMaxCharWidth = 0;
  BOOL m_bAllowEnter = FALSE;
  BOOL m_bWordWrap = FALSE;
  BOOL m_bRtlReading = FALSE;
  CString m_strPendingChar;
  BOOL m_bInsertingChar = FALSE;
  int m_nMaxLength = 0;
  BOOL m_bFloatChanged = FALSE;

 protected:
  // FALSE in cells that keep the typed text themselves and draw it (the
  // drawn combo box): they use m_strText and no window
  virtual BOOL UsesEditWindow() const { return TRUE; }
  BOOL HasWindow() const;
  UINT m_nID;
  CString m_strText;
  // the last hit of a search in m_strText (-1: none), where ReplaceSel goes
  int m_nFoundStart = -1;
  int m_nFoundEnd = -1;
  CFont m_font;
  LOGFONT m_lfEdit{};
  std::unique_ptr<CGXEditWnd> m_pWnd;
  CGXWindowBack m_back;  // the window's background (the cell's interior)
  COLORREF m_rgbText = RGB(0, 0, 0);
  BOOL m_bSettingText = FALSE;  // the cell sets the window text: no change notice
  // the text the editor took from the cell, while it has one: given back
  // unchanged it leaves the cell as it was (a date shown without its year
  // stays in its year)
  BOOL StoreNumberOrText(DWORD nRow, DWORD nCol, CString text, const CGXStyle& style, UINT nFlags);
  // the edited text stored into the bound cell
  BOOL StoreEdited(const CString& text, const CGXStyle& style);
  // the drawn form (no window) of the keys, for cells without one
  BOOL ProcessKeysDrawn(UINT nMessage, UINT nChar, UINT nRepCnt);
  // activates the control for editing with the caret at nCaret (-1 the end)
  void StartEditing(int nCaret);
  // a click at pt on the bound cell: the caret position in its text (and
  // whether a character was hit); the cell activated with the caret there
  int TextPosAtClick(CPoint pt, BOOL* pOnChar);
  void ActivateAtClick(int nAt, BOOL bOnChar);
  CWnd* FocusTarget();
  // the window text with its selection replaced by a text
  CString TextWithSelectionReplaced(const CString& insert);
  // whether a typed text fits the length and passes ValidateString (a
  // refusal goes to OnRejectedText)
  BOOL AcceptsTyped(const CString& typed);
};

// The input method composes a character in an edit cell: the active cell
// is not drawn meanwhile.
extern BOOL g_bImeComposing;

// The shortest text of a double that reads back as the same value.
CString GXShortestNumberText(double d);

// A cell's shown text, changed (by find and replace), as it is stored back
// like a typed text: where a formula sheet shows its number as the value
// text (C notation: no number format), the change goes back in the user's
// notation, which is how the sheet reads a typed text ("2.5" with 5
// replaced by 6 is 2.6 in every language).  Anything else, and every text
// of another data store (which keeps a text as it stands), is stored as
// the user saw it changed.
CString GXShownTextAsTyped(CGXGridCore* pGrid, const CGXStyle& style, const CString& shown, const CString& changed);

// Stores a cell's shown text, changed by find and replace, through the
// cell's control as a typed text (GXShownTextAsTyped) - except that a
// number shown in a number format keeps what its format does not show
// (GXReadShownDateTime, GXReadShownNumber) and its format: "15-Mar" of 15
// March 2020 18:00 changed to "15-Apr" is 15 April 2020 18:00, 1234.56789
// shown "1,234.57" changed to "5,234.57" is 5234.56789.  FALSE when nothing
// was stored.
BOOL GXStoreChangedShownText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CString& shown, const CString& changed,
                             UINT nFlags);

// The text a cell's editor takes from the clipboard: without the line
// break that ends a copied line (its other lines stay, as a cell keeps a
// value of several lines).
CString GXPastedText(const CString& text);

// Two-byte character assembly for WM_CHAR: a lead byte of a two-byte
// character is held (pending, text empty, TRUE) until its second byte gives
// the whole character (TRUE); any other byte is its own text (FALSE), so the
// bytes of a longer character pass through whole and in order.  Typing in the
// grid's cells collects characters of any length with GXCollectUtf8.
BOOL CollectDbcsChar(BYTE ch, CString& str, BOOL& bPending, BYTE& leadByte);
