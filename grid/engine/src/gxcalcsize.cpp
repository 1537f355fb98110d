// The size that a cell's text or bitmap needs.
#include <grid/gxcalcsize.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>

#include <algorithm>

namespace {

// The widest of the text's lines between its line breaks, walked in place:
// each line is measured where it stands, so the cost follows the text's
// length however many lines it has.
LONG WidestParagraph(CDC* pDC, const CString& text) {
  LONG w = 0;
  const char* s = text;
  const int n = text.GetLength();
  for (int start = 0;;) {
    int end = start;
    while (end < n && s[end] != '\r' && s[end] != '\n') ++end;
    if (end > start) w = std::max<LONG>(w, pDC->GetTextExtent(s + start, end - start).cx);
    if (end >= n) return w;
    start = end + (s[end] == '\r' && end + 1 < n && s[end + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

CSize CGXCalcSizeImp::CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol,
                               const CGXStyle& style, const CGXStyle* pStandardStyle, BOOL bVert) {
  CGXStyle s(style);
  if (pStandardStyle) s.ChangeStyle(*pStandardStyle, 1);
  CString text;
  const CGXGridParam* p = pGrid->GetParam();
  if (p && (p->m_wSettingBeforeRedraw & GX_SHOWRAWVALUES)) text = pGrid->GetValueRowCol(nRow, nCol);
  else pControl->GetControlText(text, nRow, nCol, nullptr, s);
  // a "#BMP(...)" value is drawn as its bitmap, except by cells edited in an
  // edit window (they show the text they edit): it needs the bitmap's size
  if (text.GetLength() > 5 && text[0] == '#' && !pControl->IsWndKindOf(RUNTIME_CLASS(CEdit)))
    if (HGLOBAL h = GXGetDIBPool()->LookupBitmap(text)) return pControl->CGXControl::AddBorderSize(GXGetDIBSize(h), s);
  CFont* pOld = pGrid->LoadFont(pDC, s, nullptr);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  // the text area of the cell, or of the covered, merged or floated block
  // it is drawn in, at the block's present size
  CGXCellRange block(nRow, nCol);
  CGXCellRange spanned;
  if (pGrid->GetCellRangeRowCol(nRow, nCol, spanned)) block = spanned;
  const LONG blockWidth = (LONG)std::min<LONGLONG>(pGrid->CalcSumOfColWidths(block.left, block.right), 0x7FFFFFF);
  const LONG blockHeight = (LONG)std::min<LONGLONG>(pGrid->CalcSumOfRowHeights(block.top, block.bottom), 0x7FFFFFF);
  const CRect inner = pControl->GetCellRect(nRow, nCol, CRect(0, 0, blockWidth, blockHeight), &s);
  CSize size(inner.Width(), inner.Height());
  if (text.IsEmpty()) {
    size = CSize(tm.tmMaxCharWidth, lineHeight + 1);
  } else {
    const BOOL wrap = s.Has(CGXStyle::incWrapText) && s.GetWrapText();
    std::vector<CString> lines;
    if (wrap) GXGetDrawingAndFormatting()->BreakTextLines(pDC, text, std::max<int>(1, inner.Width()), lines);
    const int n = wrap ? std::max<int>(1, (int)lines.size()) : 1;
    if (bVert) {
      size.cy = n * lineHeight + 1;
    } else if (wrap && n * lineHeight + 1 <= inner.Height()) {
      // the wrapped lines fit the cell's height: as wide as the widest
      LONG w = 0;
      for (const CString& l : lines) w = std::max<LONG>(w, pDC->GetTextExtent(l).cx);
      size.cx = w;
    } else {
      size.cx = WidestParagraph(pDC, text);
    }
  }
  if (pOld) pDC->SelectObject(pOld);
  return pControl->AddBorderSize(size, s);
}

CSize CGXCalcSizeImp::CalcSize(CGXGridCore* pGrid, CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style,
                               const CGXStyle* pStandardStyle, BOOL bVert) {
  WORD id = GX_IDS_CTRL_EDIT;
  if (style.Has(CGXStyle::incControl)) id = style.GetControl();
  else if (pStandardStyle && pStandardStyle->Has(CGXStyle::incControl)) id = pStandardStyle->GetControl();
  CGXControl* pControl = pGrid->GetRegisteredControl(id);
  return pControl ? CalcSize(pGrid, pControl, pDC, nRow, nCol, style, pStandardStyle, bVert) : CSize(0, 0);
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
