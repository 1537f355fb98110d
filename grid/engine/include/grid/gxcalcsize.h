// Size calculation of cell contents (text lines or a bitmap plus borders).
#pragma once

#include <grid/gximpl.h>

class CGXCalcSizeImp : public CGXAbstractCalcSizeImp {
 public:
  CSize CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style,
                 const CGXStyle* pStandardStyle, BOOL bVert) override;
};
// Installs the implementation in a grid once.
void GXEnableCalcSize(CGXGridCore* pGrid);
