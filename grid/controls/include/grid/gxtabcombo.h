// Tabbed combo boxes: every line of the choice list holds tab-separated
// columns; the dropped list shows them side by side (the first line may be
// the column titles, shown in a header above the list), the cell shows the
// display column and stores the value column.  A drawn form (the combo of
// <grid/gxcombo.h>) and a windowed form (the combo window of
// <grid/gxcombownd.h>) share the layout, the row drawing and the header.
#pragma once

#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>

class CGXGridParam;

constexpr WORD GX_IDS_CTRL_TABBED_COMBOBOX = 52541;          // drawn
constexpr WORD GX_IDS_CTRL_CBS_TABBED_DROPDOWN = 52539;      // window, editable
constexpr WORD GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST = 52540;  // window, drop list
// user attributes
constexpr WORD GX_IDS_UA_TABLIST_KEYCOL = 51028;       // column stored as the value
constexpr WORD GX_IDS_UA_TABLIST_TEXTCOL = 51029;      // column shown in the cell
constexpr WORD GX_IDS_UA_TABLIST_SHOWALLCOLS = 51030;  // every column in the list
constexpr WORD GX_IDS_UA_TABLIST_TITLEROW = 51031;     // the first line holds the titles
constexpr WORD GX_IDS_UA_TABLIST_COLWIDTHS = 51032;    // pixel widths of the first columns
constexpr WORD GX_IDS_UA_TABLIST_SORTCOL = 51033;      // sort by this column before filling
constexpr WORD GX_IDS_UA_TABLIST_LOOKUPTABLE = 51055;  // slot of the shared lookup tables

constexpr int GX_TABBED_MAXCOLS = 10;

// The column layout of a list: widths from the attribute, else measured.
struct CGXTabbedLayout {
  int nColCount = 0;  // columns - 1
  int colRights[GX_TABBED_MAXCOLS] = {};
  int nTotalWidth = 0;
};

// Measures the fields of a line into widths (a field wider than a width
// raises it); bitmap names count by their picture's width.
void MeasureTabbedColumns(CDC* pDC, LPCTSTR pszLine, int nCols, int* widths);
// Draws a list row: the fields side by side up to the column rights, light
// grid lines between them (only the first field with bDisplayOnly).
void DrawTabbedRow(CDC* pDC, const CRect& rect, LPCTSTR pszText, BOOL bDisplayOnly, int nDisplayCol, int nColCount,
                   const int* colRights, COLORREF crGridLines, COLORREF crBack, COLORREF crText);
// Raises the height to the tallest picture among the fields drawn.
void MeasureTabbedRow(LPCTSTR pszText, int& nHeight, BOOL bDisplayOnly, int nDisplayCol, int nColCount);
// Registers the attributes of the tabbed combos (the lookup table slot
// only for the drawn form).
void GXAddTabbedUserAttributes(CGXStylesMap* pStylesMap, BOOL bLookupTable);
// The colour behind list rows of a cell's style.
COLORREF GXTabbedBackColor(const CGXStyle& style);
// The column header of a dropped list `h` pixels high: below the cell it sits
// at the list's top and pushes the list down, and both go above the cell
// (whose top is `cellTop`) when they do not fit in `work`; above the cell it
// sits on the list.  Returns the header's rectangle and moves `list`.
CRect GXPlaceTabbedHeader(CRect& list, BOOL below, int cellTop, int h, const CRect& work);
// Drops the shared lookup tables of slot n (-1: all) and counts the change.
void ResetTabbedLookupTables(CGXGridParam* pParam, int n);

// The column titles above (or below) the dropped list.
class CGXTabbedLBoxHeader : public CWnd {
 public:
 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pOwner);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();

  BOOL m_bShowAllColumns = TRUE;
  int m_nDisplayCol = 0;
  int m_nColCount = 0;
  const int* m_pColRights = nullptr;
  CFont* m_pFont = nullptr;
  CString m_strTitle;
};

// What both forms read from the cell's attributes, and their lookups.
struct CGXTabbedSettings {
  int m_nValueCol = 0;
  int m_nDisplayCol = 0;
  BOOL m_bShowAllColumns = TRUE;
  BOOL m_bHeaderLine = TRUE;
  int m_nSortCol = -1;
  CString m_strColWidths;
  int m_nTable = 0;  // 51055 (drawn form only)

  void Read(const CGXStyle& style, BOOL bTables);
  // the column of a list item: the prepended display text moves the
  // line's own columns one further
  int ItemColumn(int nCol) const { return m_nDisplayCol > 0 ? nCol + 1 : nCol; }
  // The line whose column nFindCol holds the text (exactly, else with
  // bPrefix as a case-insensitive start); FALSE when none.
  BOOL FindLine(CGXGridParam* pParam, const CString& choices, const CString& text, int nFindCol, BOOL bPrefix,
                CString& line) const;
  // value <-> display text (FALSE when no line matches)
  BOOL ValueToDisplay(CGXGridParam* pParam, const CString& choices, const CString& value, CString& display) const;
  BOOL DisplayToValue(CGXGridParam* pParam, const CString& choices, const CString& display, CString& value) const;
  // the item text of a line (the display text, a tab and the line when
  // the display column is not the first)
  CString ItemText(const CString& line) const;
  // the choice list as the list shows it (sorted when asked: a copy)
  CString SortedChoices(const CString& choices) const;
  // the widest display text (or picture) of the item lines and the row
  // height, in the DC's font
  CSize MeasureDisplay(CDC* pDC, const CString& choices) const;
  // the size a cell of `control` needs for the widest display text of the
  // style's choice list, with the control's borders
  static CSize CellSize(CGXControl* control, CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle);
  // fills the layout from the lines' widths and the explicit widths
  void Layout(const int* measured, int nCols, CGXTabbedLayout& layout) const;
};

class CGXTabbedComboBox;

class CGXTabbedComboLBox : public CGXComboListBox {
 public:
  explicit CGXTabbedComboLBox(CGXTabbedComboBox* pCombo);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  CGXTabbedComboBox* m_pTabbedCombo;
};

// The drawn tabbed combo (control 52541).
class CGXTabbedComboBox : public CGXComboBox, public CGXTabbedSettings {
  DECLARE_DYNAMIC(CGXTabbedComboBox)
 public:
  CGXTabbedComboBox(CGXGridCore* pGrid, UINT nID, UINT nListBoxID);
  ~CGXTabbedComboBox() override;
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  void Init(DWORD nRow, DWORD nCol) override;
  void Reset() override;
  BOOL OnValidate() override;
  BOOL StoreEdit() override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                  const CGXStyle* pOldStyle) override;
  BOOL ValidateString(const CString& str) override;
  // the value the edit text stands for, not the text
  BOOL UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) override;

  // the value of the edit text (FALSE when it names no line)
  BOOL GetValue(CString& value) override;
  void SetValue(LPCTSTR pszValue) override;
  CListBox* CreateListBox(CWnd* pDropDownWnd, UINT nID) override;
  void InitListBox(CListBox* pList) override;
  void SetValueFromListBox(CListBox* pList) override;
  void GetDropDownRect(RECT& out, const RECT& rectCell) override;
  void DropDown(BOOL bShow) override;
  void OnListClose(BOOL bStayActive) override;
  void OnListAccept() override;
  // completes the edit text to the first line it starts, the completed
  // part selected
  virtual void AutoComplete();
  CGXTabbedLBoxHeader* GetHeader() const { return m_pHeader.get(); }

  COLORREF m_crGridLines = RGB(192, 192, 192);
  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  BOOL m_bAutoComplete = TRUE;
  int m_nItemHeight = 10;
  CGXTabbedLayout m_layout;
  int m_nFilledTable = 0;
  int m_nTableVersion = -1;
  BOOL m_bListFilled = FALSE;

 protected:
  void OnCharTyped(const CString& text) override;

 private:
  const CGXStyle& CellStyle();
  // the text in the edit window
  CString WindowText();
  BOOL m_bDrawingEditText = FALSE;  // the active cell draws its edit text as it stands
  // an inactive cell draws the text its Draw found for its style (and
  // whether its value was in the list)
  const CString* m_pDrawnText = nullptr;
  const CGXStyle* m_pDrawnStyle = nullptr;
  BOOL m_bDrawnTextFound = FALSE;
  void PlaceHeader();
  void HideHeader();
  std::unique_ptr<CGXTabbedLBoxHeader> m_pHeader;
  CFont m_headerFont;
};

class CGXTabbedComboBoxWnd;

class CGXTabbedComboWnd : public CGXComboWnd {
 public:
  explicit CGXTabbedComboWnd(CGXTabbedComboBoxWnd* pOwner);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return -1; }

 private:
  CGXTabbedComboBoxWnd* m_pTabbed;
};

// The combo's edit: texts cut at their first tab, typed text completed to
// the first item it starts.
class CGXTabbedCBEditWnd : public CGXComboEditPart {
 public:
  explicit CGXTabbedCBEditWnd(CGXTabbedComboBoxWnd* pOwner);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGXTabbedComboBoxWnd* m_pTabbed;
};

// The windowed tabbed combo (controls 52539 and 52540).
class CGXTabbedComboBoxWnd : public CGXComboBoxWnd, public CGXTabbedSettings {
  DECLARE_DYNAMIC(CGXTabbedComboBoxWnd)
 public:
  CGXTabbedComboBoxWnd(CGXGridCore* pGrid, UINT nID, DWORD dwStyle);
  ~CGXTabbedComboBoxWnd() override;
  static void AddUserAttributes(CGXStylesMap* pStylesMap);

  // the windows of a tabbed combo: owner-drawn rows of strings, scrolled
  BOOL CreateControlWindows(DWORD dwStyle, UINT nID) override;
  void Init(DWORD nRow, DWORD nCol) override;
  void Hide() override;
  BOOL OnValidate() override;
  BOOL GetCurrentText(CString& str) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                  const CGXStyle* pOldStyle) override;
  BOOL ValidateString(const CString& str) override;
  void SetValue(const CString& value) override;
  BOOL OnKeyFilter(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnGridCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  // the value of the window's text (FALSE when no item starts with it)
  BOOL GetValue(CString& value) override;
  void FillTabbedList();
  // a character typed into the edit: TRUE when it was taken
  BOOL OnEditChar(CEdit* pEdit, UINT nChar);
  CGXTabbedLBoxHeader* GetHeader() const { return m_pHeader.get(); }

  COLORREF m_crGridLines = RGB(192, 192, 192);
  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  CRect m_rectList;
  CGXTabbedLayout m_layout;
  CString m_strItem;

 protected:
  CGXComboWnd* NewComboWnd() override;
  CGXComboEditPart* NewEditPart() override;

 private:
  void PlaceList(HWND hList);
  void HideHeader();
  std::unique_ptr<CGXTabbedLBoxHeader> m_pHeader;
};
