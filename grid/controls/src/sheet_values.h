// What a cell's editor reads from a formula sheet and how it stores into
// one: the sheet shows a number with fewer digits than it holds, and makes
// a typed text a number, a formula or a text by its own rules.
#pragma once

#include <platform/cnumber.h>
#include <grid/gxcore.h>
#include <grid/gxformula.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>

#include <cmath>
#include <cstdlib>

inline CGXData* GXCellData(CGXGridCore* pGrid) { return pGrid->GetParam() ? pGrid->GetParam()->GetData() : nullptr; }

// The style type a typed text is stored under: 1 (an expression) for a
// formula sheet, 0 (the text as typed) for other data stores.
inline int GXTypedValueType(CGXGridCore* pGrid) {
  CGXData* data = GXCellData(pGrid);
  return data && data->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet)) ? 1 : 0;
}

// The value an editor starts from: the style's, a formula sheet's number
// with every digit.
inline CString GXEditedValue(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  CString value = style.GetValue();
  GXEveryDigitText(GXCellData(pGrid), nRow, nCol, style, value);
  return value;
}

// The text an editor that stores what is typed starts from: GXEditedValue,
// with a formula sheet's number as the sheet reads a typed text: in the
// user's notation (every digit kept, 1.234 stays 1.234), a date or a time
// as a text that holds all of it (GXNumberToEdit).
inline CString GXTypedEditText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  CString value = style.GetValue();
  if (GXEveryDigitText(GXCellData(pGrid), nRow, nCol, style, value))
    value = GXNumberToEdit(quilex::CAtof(value), &style).c_str();
  return value;
}

// Stores a value the cell made itself (a state, an index, a picked item).
// A formula sheet keeps one that is a number's own text ("1", "-2.5") as
// that number, which formulas read; with bNumber (an amount, a date's
// number) the value is a number in every data store.  Other values keep
// their text, and an empty value empties the cell (a formula sheet would
// read an empty number as 0: an amount of nothing, 30 December 1899).
inline BOOL GXStoreCellValue(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CString& value, UINT nFlags,
                             BOOL bNumber = FALSE) {
  CGXStyle s;
  s.SetValue(value);
  if (!bNumber && GXTypedValueType(pGrid) == 1 && !value.IsEmpty()) {
    char* end = nullptr;
    const double d = quilex::CStrtod(value, &end);
    bNumber = end && !*end && std::isfinite(d) && GXNumberText(d) == (LPCTSTR)value;
  }
  if (bNumber && !value.IsEmpty()) s.SetValueType(CGXStyle::valueNumber);
  return pGrid->SetStyleRange(CGXCellRange(nRow, nCol), &s, 0, 0, nullptr, nFlags, 0);
}
