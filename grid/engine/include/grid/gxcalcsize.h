// Size calculation of cell contents (text lines or a bitmap plus borders).
#pragma once

#include <grid/gximpl.h>

class CGXCalcSizeImp : public CGXAbstractCalcSizeImp {
 public:
  CSize CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style,
                 const CGXStyle* pStandardStyle, BOOL bVert) override;
  // The same for the cell type that the style (or else the standard style)
  // names, the edit cell when neither does; a zero size when the grid has
  // no such cell type.
  CSize CalcSize(CGXGridCore* pGrid, CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style,
                 const CGXStyle* pStandardStyle, BOOL bVert);
};
// Installs the implementation in a grid once.
void GXEnableCalcSize(CGXGridCore* pGrid);
