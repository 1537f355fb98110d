// Where a click lands in a cell's text, and whether the grid's activation
// word lets that click activate the cell.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcore.h>
#include <grid/gxstate.h>

// The caret position (0..length, a byte offset between characters as the
// user sees them) a click lands on in a text drawn in rect as the cell draws
// it: with the style's font, horizontal and vertical alignment and word
// wrap and reading order, on the line whose band holds the click.  *pOnChar tells whether the
// click lies on a character of it.
inline int GXTextPosAtClick(CGXControl* pControl, const CString& text, const CGXStyle& style, const CRect& rect,
                            CPoint pt, BOOL* pOnChar) {
  CWnd* w = pControl->Grid()->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  CFont* old = pControl->SelectStyleFont(&dc, style, nullptr);
  UINT format = (style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT) |
                (style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP) | DT_NOPREFIX;
  if (style.Has(CGXStyle::incWrapText) && style.GetWrapText()) format |= DT_WORDBREAK;
  // a cell read from the right is hit-tested as it is drawn
  if (style.GetIncludeUserAttribute(GX_IDS_UA_RTLREADING) &&
      style.GetUserAttribute(GX_IDS_UA_RTLREADING).GetLongValue() != 0)
    dc.SetTextAlign(dc.GetTextAlign() | TA_RTLREADING);
  const int at = GXGetDrawingAndFormatting()->CaretPosAtPoint(&dc, text, text.GetLength(), rect, format, pt, pOnChar);
  if (old) dc.SelectObject(old);
  return at;
}

// Whether a click (on a character of the text or beside it) activates the
// current cell as the grid's activation word says.
inline BOOL GXClickActivates(CGXGridCore* pGrid, BOOL bOnChar) {
  CGXGridParam* p = pGrid->GetParam();
  DWORD f = p ? p->GetActivateCellFlags() : 0;
  return (f & (GX_ACTIVATE_ON_CLICK | GX_ACTIVATE_AT_INIT)) || ((f & GX_ACTIVATE_ON_TEXT) && bOnChar);
}

// Whether a double click activates the cell.
inline BOOL GXDblClickActivates(CGXGridCore* pGrid) {
  CGXGridParam* p = pGrid->GetParam();
  return p && (p->GetActivateCellFlags() & GX_ACTIVATE_ON_DBLCLK);
}
