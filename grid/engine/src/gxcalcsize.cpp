// The size that a cell's text or bitmap needs.
#include <grid/gxcalcsize.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>

#include <algorithm>

CSize CGXCalcSizeImp::CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol,
                               const CGXStyle& style, const CGXStyle* pStandardStyle, BOOL bVert) {
  CGXStyle s(style);
  if (pStandardStyle) s.ChangeStyle(*pStandardStyle, 1);
  CString text;
  pControl->GetControlText(text, nRow, nCol, nullptr, s);
  if (text.GetLength() > 5 && text[0] == '#')
    if (HGLOBAL h = GXGetDIBPool()->LookupBitmap(text)) return pControl->CGXControl::AddBorderSize(GXGetDIBSize(h), s);
  CFont* pOld = pGrid->LoadFont(pDC, s, nullptr);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  CSize size(0, lineHeight);
  if (!text.IsEmpty()) {
    std::vector<CString> lines;
    if (s.GetWrapText() && bVert) {
      // the height at the present width of the cell, or of the covered,
      // merged or floated block it is drawn in
      CGXCellRange block(nRow, nCol);
      CGXCellRange spanned;
      if (pGrid->GetSpannedCellsRowCol(nRow, nCol, spanned)) block = spanned;
      const LONG width = (LONG)std::min<LONGLONG>(pGrid->CalcSumOfColWidths(block.left, block.right), 0x7FFFFFF);
      CRect inner = pControl->GetCellRect(nRow, nCol, CRect(0, 0, width, 1000), &s);
      GXGetDrawingAndFormatting()->BreakTextLines(pDC, text, std::max<int>(1, inner.Width()), lines);
    } else {
      GXGetDrawingAndFormatting()->BreakTextLines(pDC, text, 0x7FFFFFF, lines);
    }
    LONG w = 0;
    for (const CString& l : lines) w = std::max<LONG>(w, pDC->GetTextExtent(l).cx);
    size = CSize(w, lineHeight * std::max<int>(1, (int)lines.size()));
  }
  if (pOld) pDC->SelectObject(pOld);
  return pControl->AddBorderSize(size, s);
}

void GXEnableCalcSize(CGXGridCore* pGrid) {
  if (pGrid->m_pCalcSizeImp) return;
  auto* imp = new CGXCalcSizeImp;
  pGrid->m_pCalcSizeImp = imp;
  pGrid->AddImplementation(imp);
}

void CGXGridCore::EnableCalcSize() { GXEnableCalcSize(this); }

void CGXGridCore::EnableDrawSpannedCells() {
  if (m_pDrawSpannedCellsImp) return;
  auto* imp = new CGXDrawSpannedCellsImp;
  m_pDrawSpannedCellsImp = imp;
  AddImplementation(imp);
}
