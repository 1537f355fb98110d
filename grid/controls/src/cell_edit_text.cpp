// The text being edited, put into a cell's style for whoever measures or
// searches the cell while the user types (floating text, fitting rows and
// columns): the cell is judged by what it would hold once stored.
#include <grid/gxcore.h>
#include <grid/gxctrl.h>

BOOL CGXControl::UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) {
  // a cell nobody edits keeps its stored value: the control's own reading
  // of it (a reformatted number, an item index) is no text the user typed
  if (!IsInitAt(nRow, nCol) || !m_pGrid->IsCurrentCell(nRow, nCol) || !(IsActive() || GetModify())) return FALSE;
  CString value;
  if (GetValue(value)) style.SetValue(value);
  return FALSE;
}

BOOL CGXEditControl::UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) {
  if (!UsesEditWindow()) return CGXStatic::UpdateStyleValue(nRow, nCol, style);
  if (!IsInitAt(nRow, nCol) || !m_pGrid->IsCurrentCell(nRow, nCol) || !IsActive()) return FALSE;
  CString text;
  if (!GetCurrentText(text)) return FALSE;
  // the value storing the text would give: a number in the user's
  // notation becomes the number's value text
  CString number = text;
  if (ParseNumber(number, style, nullptr)) style.SetValue(number).SetValueType(CGXStyle::valueNumber);
  else style.SetValue(text);
  return FALSE;
}

BOOL CGXEditControl::EvalTypedTextFloat() {
  m_bFloatChanged = FALSE;
  if (!IsInit() || !m_pGrid->GetFloatCellsMode()) return FALSE;
  CGXCellRange cell(m_nRow, m_nCol);
  m_pGrid->DelayFloatCells(cell);
  // unlocked: the areas that change are redrawn
  m_bFloatChanged = m_pGrid->EvalFloatCells(cell, TRUE, nullptr, FALSE);
  return m_bFloatChanged;
}
