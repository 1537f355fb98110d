// The formula sheet: a cell data store whose cells (row >= 1, column >= 1)
// live in a formula-engine sheet.  Grid row r is engine row max(r, 1), grid
// column c engine column max(c - 1, 0).
//
// Built so far: storing and reading values, formulas and cell styles, the
// user-input rules, display and expression texts, recalculation settings and
// errors, and the archive form.  Still to come: the undo protocol, copying,
// moving and sort moves of engine cells through the grid, range names with
// undo, the constraint style and operator=.
#pragma once

#include <grid/gxdata.h>
#include <grid/gxformula.h>

class CGXFormulaSheet : public CGXData {
  DECLARE_SERIAL(CGXFormulaSheet)
 public:
  CGXFormulaSheet();
  ~CGXFormulaSheet() override;
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;

  BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mode, int nType) override;
  BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mode, int nType) override;
  BOOL GetUpdateFlag(DWORD nRow, DWORD nCol) override;
  BOOL SetUpdateFlag(DWORD nRow, DWORD nCol, BOOL b) override;
  void AddRecalcRange(const CGXCellRange& range) override;
  void Recalc(BOOL bForce) override;
  void ResetError() override { GXArmMessage(m_nSheet); }
  BOOL GetError(CString& s) override;

  virtual BOOL SetFormulaRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszFormula);
  virtual BOOL SetTextRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText);
  virtual BOOL SetNumberRowCol(DWORD nRow, DWORD nCol, double d);
  virtual BOOL SetFormatRowCol(DWORD nRow, DWORD nCol, UINT nFormat, UINT nPlaces);
  virtual UINT GetFormatRowCol(DWORD nRow, DWORD nCol, UINT* pnPlaces = nullptr);
  virtual BOOL SetExpressionRowCol(DWORD nRow, DWORD nCol, LPCTSTR pszText);
  virtual BOOL GetNumberRowCol(DWORD nRow, DWORD nCol, double* pd);
  virtual BOOL GetValueRowCol(DWORD nRow, DWORD nCol, CString& s);
  virtual BOOL GetExpressionRowCol(DWORD nRow, DWORD nCol, CString& s);
  virtual void GetCellValueText(GX_CELL* cell, CString& s);
  virtual void GetCellExpressionText(GX_CELL* cell, CString& s);

  BOOL SetIterationLimit(int n) { return GXSetIterationLimit(m_nSheet, n); }
  int GetIterationLimit() const { return GXGetIterationLimit(m_nSheet); }
  BOOL SetBlankCellsAsZero(BOOL b) { return GXSetBlankCellsAsZero(m_nSheet, b); }
  BOOL GetBlankCellsAsZero() const { return GXGetBlankCellsAsZero(m_nSheet); }
  BOOL SetManualRecalc(BOOL b) { return GXSetManualRecalc(m_nSheet, b); }
  BOOL GetManualRecalc() const { return GXGetManualRecalc(m_nSheet); }
  BOOL SetRecalcMethod(int m) { return GXSetRecalcMethod(m_nSheet, m); }
  int GetRecalcMethod() const { return GXGetRecalcMethod(m_nSheet); }
  BOOL SetConstraintCheck(BOOL b) { return GXSetConstraintCheck(m_nSheet, b); }
  BOOL GetConstraintCheck() const { return GXGetConstraintCheck(m_nSheet); }
  void ClearEngine() { GXClearSheet(m_nSheet); }
  void GetRangeNames(CStringArray& names) const { GXGetRangeNameTexts(m_nSheet, names); }
  void SetRangeNames(const CStringArray& names) { GXSetRangeNameTexts(m_nSheet, names); }
  int GetSheetHandle() const { return m_nSheet; }
  GX_CELL* FindCell(DWORD nRow, DWORD nCol) const;

 private:
  static bool ToEngine(DWORD nRow, DWORD nCol, DWORD& r, DWORD& c);
  int m_nSheet;
};
