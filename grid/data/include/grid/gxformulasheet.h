// The formula sheet: a cell data store whose cells (row >= 1, column >= 1)
// live in a formula-engine sheet.  Grid row r is engine row max(r, 1), grid
// column c engine column max(c - 1, 0).
//
// Built so far: storing and reading values, formulas and cell styles, the
// user-input rules, display and expression texts, recalculation settings and
// errors, the archive form, inserted, removed and moved rows and columns,
// copied and moved cells, sort moves, the undo cells they collect and
// UndoAdvanced, range names, and copies from formula sheets and plain data
// stores, range names with their undo forms, the constraint style and the
// evaluation of expressions that belong to no cell.
#pragma once

#include <grid/gxdata.h>
#include <grid/gxformula.h>

// Copies of engine cells as they were before an operation, for undo.
class CGXUndoEngineCellsInfo : public CObject {
  DECLARE_DYNAMIC(CGXUndoEngineCellsInfo)
 public:
  CGXUndoEngineCellsInfo() = default;
  ~CGXUndoEngineCellsInfo() override;
  GX_CELL* m_pOperationCells = nullptr;  // chained through the hash link, owned
  GX_CELL* m_pRecalcCells = nullptr;     // owned
  DWORD m_reserved[3] = {0, 0, 0};
  BOOL m_bReserved = FALSE;
  GX_RANGE_NAME* m_pSavedName = nullptr;  // owned
  static void FreeList(GX_CELL*& list);
  static int Count(const GX_CELL* list);
};

// One compiled formula that belongs to no cell (ParseExpression fills it,
// EvaluateFormula computes it).
class CGXFormula {
 public:
  CGXFormula() : m_pExpression(new GX_EXPRESSION) {}
  virtual ~CGXFormula() { GXFreeExpression(m_pExpression); }
  CGXFormula(const CGXFormula&) = delete;
  CGXFormula& operator=(const CGXFormula&) = delete;
  GX_EXPRESSION* m_pExpression;  // owned, never null
};

// Resource string of the name of the base style that marks cells violating
// their constraint.
constexpr UINT GX_IDS_STYLE_CONSTRAINT = 52780;

class CGXFormulaSheet : public CGXData {
  DECLARE_SERIAL(CGXFormulaSheet)
 public:
  CGXFormulaSheet();
  ~CGXFormulaSheet() override;
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  CGXData& operator=(const CGXData& other) override;
  // Turns on what a grid of formulas needs: direct copy and cut, the flag
  // archived with them and the setting archived after them.
  void InitParam(CGXGridParam* pParam) override;
  CGXFormulaSheet(const CGXFormulaSheet&) = delete;
  CGXFormulaSheet& operator=(const CGXFormulaSheet& other) {
    operator=(static_cast<const CGXData&>(other));
    return *this;
  }

  BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mode, int nType) override;
  BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mode, int nType) override;
  BOOL GetUpdateFlag(DWORD nRow, DWORD nCol) override;
  BOOL SetUpdateFlag(DWORD nRow, DWORD nCol, BOOL b) override;
  void AddRecalcRange(const CGXCellRange& range) override;
  void Recalc(BOOL bForce) override;
  void ResetError() override { GXArmMessage(m_nSheet); }
  BOOL GetError(CString& s) override;

  BOOL InsertRows(DWORD nRow, DWORD nCount) override;
  BOOL InsertCols(DWORD nCol, DWORD nCount) override;
  BOOL RemoveRows(DWORD nFrom, DWORD nTo) override;
  BOOL RemoveCols(DWORD nFrom, DWORD nTo) override;
  BOOL MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest) override;
  BOOL MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest) override;
  BOOL CopyCells(const CGXCellRange& range, DWORD nRow, DWORD nCol) override;
  BOOL MoveCells(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo, BOOL bCreateUndo,
                 int nCommandContext) override;
  BOOL UndoAdvanced(CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalcCells) override;
  BOOL StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order) override;
  BOOL StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order) override;

  // Undo information collected since the grid last took it (the caller owns it).
  CObject* GetAdvancedUndoInfo() override;
  BOOL SetAdvancedUndo(BOOL b) override;
  void CollectUndoCells(BOOL bOperation, BOOL bAfterRecalc);
  BOOL SetUndoRecording(BOOL b) { return GXSetRecording(m_nSheet, b); }

  // Range names in grid coordinates.  The undo forms: SetRangeName with the
  // information of a deletion puts the deleted name back (and its cells);
  // DeleteRangeName with create-undo hands out that information.
  virtual BOOL SetRangeName(LPCTSTR pszName, const CGXCellRange& range);
  BOOL SetRangeName(LPCTSTR pszName, const CGXCellRange& range, CObject* pUndoInfo) override;
  BOOL GetRangeName(LPCTSTR pszName, CGXCellRange& range) override;
  virtual BOOL DeleteRangeName(LPCTSTR pszName);
  BOOL DeleteRangeName(LPCTSTR pszName, CObject*& pUndoInfo, BOOL bCreateUndo) override;

  virtual BOOL SetFormulaRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszFormula);
  virtual BOOL SetTextRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText);
  virtual BOOL SetNumberRowCol(DWORD nRow, DWORD nCol, double d);
  virtual BOOL SetFormatRowCol(DWORD nRow, DWORD nCol, UINT nFormat, UINT nPlaces);
  virtual UINT GetFormatRowCol(DWORD nRow, DWORD nCol, UINT* pnPlaces = nullptr);
  virtual BOOL SetExpressionRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText);
  virtual BOOL GetNumberRowCol(DWORD nRow, DWORD nCol, double* pd);
  virtual BOOL GetValueRowCol(DWORD nRow, DWORD nCol, CString& s);
  virtual BOOL GetExpressionRowCol(DWORD nRow, DWORD nCol, CString& s);
  // An expression of no cell: evaluated at engine row 0, column 0; TRUE when
  // the result is not an error.  A text that does not compile leaves its
  // message in result (EvaluateExpression) or for GetError (ParseExpression).
  virtual BOOL EvaluateFormula(CString& result, CGXFormula& formula);
  virtual BOOL EvaluateExpression(CString& result, LPCTSTR pszText);
  virtual BOOL ParseExpression(LPCTSTR pszText, CGXFormula& formula);
  virtual void GetCellValueText(GX_CELL* cell, CString& s);
  virtual void GetCellExpressionText(GX_CELL* cell, CString& s);

  // The base style merged into cells that violate their constraint (a red
  // interior), registered in the styles table; the id is kept.
  virtual void RegisterConstraintStyle(CGXStylesMap* pStyles);
  WORD GetConstraintStyleId() const { return WORD(m_nConstraintStyle); }

  BOOL SetIterationLimit(int n) { return GXSetIterationLimit(m_nSheet, n); }
  int GetIterationLimit() const { return GXGetIterationLimit(m_nSheet); }
  BOOL SetBlankCellsAsZero(BOOL b) { return GXSetBlankCellsAsZero(m_nSheet, b); }
  BOOL GetBlankCellsAsZero() const { return GXGetBlankCellsAsZero(m_nSheet); }
  BOOL SetManualRecalc(BOOL b) { return GXSetManualRecalc(m_nSheet, b); }
  BOOL GetManualRecalc() const { return GXGetManualRecalc(m_nSheet); }
  BOOL SetRecalcMethod(int m) { return GXSetRecalcMethod(m_nSheet, m); }
  int GetRecalcMethod() const { return GXGetRecalcMethod(m_nSheet); }
  BOOL SetConstraintCheck(BOOL b);
  BOOL GetConstraintCheck() const { return GXGetConstraintCheck(m_nSheet); }
  void ClearEngine() { GXClearSheet(m_nSheet); }
  void GetRangeNames(CStringArray& names) const { GXGetRangeNameTexts(m_nSheet, names); }
  void SetRangeNames(const CStringArray& names) { GXSetRangeNameTexts(m_nSheet, names); }
  int GetSheetHandle() const { return m_nSheet; }
  GX_CELL* FindCell(DWORD nRow, DWORD nCol) const;

 private:
  static bool ToEngine(DWORD nRow, DWORD nCol, DWORD& r, DWORD& c);
  void FullRecalc();
  void PutBack(GX_CELL*& list, BOOL bKeepReplaced = TRUE);
  bool ToEngineRange(const CGXCellRange& range, GX_RANGE_REF& out) const;
  CGXStylesMap* GridStyles() const;
  DWORD m_nConstraintStyle = 0;  // 16-bit style id
  int m_nSheet;
  BOOL m_bAdvancedUndo = FALSE;
  CGXUndoEngineCellsInfo* m_pUndoInfo = nullptr;
};

// A formula sheet's text to edit of a number, for an editor whose cell shows
// it with the style: what SetExpressionRowCol (the reader of typed values)
// reads back as exactly that number, in the user's language.  With a date
// or time format (GXIsDateTimeFormat) the date or time as the cell shows it,
// where that holds the whole value, else the user's date and time
// ("15.03.2020 18:00:00"), else "2020-03-15 18:00:00"; else the number in
// the user's notation ("2,5" on a German desktop).  GetCellExpressionText
// gives the same for the sheet's date codes (8-11, 13, 18) and every other
// number in C notation, as value texts hold numbers; GetExpressionRowCol
// gives that in the user's notation.
std::string GXNumberToEdit(double value, const CGXStyle* pStyle);

// A formula sheet gives a number as it shows it ("%.14g"): a copy, cut,
// fill or editor that stored that text back would keep fewer digits than
// the cell holds.  When the style carries the number the sheet shows for
// the cell, text becomes the number's text with every digit (TRUE); other
// data stores, cells and values leave text as it is (FALSE).
BOOL GXEveryDigitText(CGXData* pData, DWORD nRow, DWORD nCol, const CGXStyle& style, CString& text);
// The same for the style's own value.
void GXKeepEveryDigit(CGXData* pData, DWORD nRow, DWORD nCol, CGXStyle& style);
