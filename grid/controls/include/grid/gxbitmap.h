// The bitmap cell (a picture held in the cell as a byte array) and the
// push-button cell (one button whose caption is the choice list).
#pragma once

#include <grid/gxctrl.h>

constexpr WORD GX_IDS_CTRL_BITMAP = 20128;
constexpr WORD GX_IDS_CTRL_PUSHBTN = 52514;
constexpr WORD GX_IDS_UA_BITMAPDATA = 52794;  // the picture's bytes (byte-array variant)

// A packed DIB in movable global memory from the bytes of a bitmap file
// found at the first "BM"; null when there is none or its headers do not
// fit the bytes (size, bit count, colour table, pixels).  The caller frees.
HGLOBAL GXDecodeBitmapBytes(const BYTE* pData, size_t nSize);
// The same from a byte-array variant; null for any other variant.
HGLOBAL GXDecodeBitmapVariant(const VARIANT* pVariant);

class CGXDaoBitmap : public CGXStatic {
  DECLARE_DYNAMIC(CGXDaoBitmap)
 public:
  explicit CGXDaoBitmap(CGXGridCore* pGrid) : CGXStatic(pGrid) {}
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
};

class CGXButton;

// One push button filling the cell (its caption is the choice list): a
// button child that the mouse presses; a click or Space tells the grid.
class CGXPushbutton : public CGXControl {
  DECLARE_DYNAMIC(CGXPushbutton)
 public:
  explicit CGXPushbutton(CGXGridCore* pGrid);
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  void DrawCurrentCellFrame(CDC*, const CRect&) override {}  // no current-cell frame
  void Init(DWORD nRow, DWORD nCol) override;
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;

  CGXButton* m_pButton;  // owned through the child list
};
