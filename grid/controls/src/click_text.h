// Where a click lands in a cell's text, and whether the grid's activation
// word lets that click activate the cell.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcore.h>

// The caret position (0..length) nearest to a click in a text drawn on one
// line in rect with the style's font and horizontal alignment; *pOnChar
// tells whether the click lies on a character of it.
inline int GXTextPosAtClick(CGXControl* pControl, const CString& text, const CGXStyle& style, const CRect& rect,
                            CPoint pt, BOOL* pOnChar) {
  CWnd* w = pControl->Grid()->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  CFont* old = pControl->SelectStyleFont(&dc, style, nullptr);
  UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
  const int width = dc.GetTextExtent(text).cx;
  const int x = (horz & DT_RIGHT)    ? rect.right - width
                : (horz & DT_CENTER) ? rect.left + (rect.Width() - width) / 2
                                     : rect.left;
  int at = 0, prev = 0;
  for (int i = 1; i <= text.GetLength(); ++i) {
    const int next = dc.GetTextExtent(text.Left(i)).cx;
    if (pt.x < x + prev + (next - prev) / 2) break;
    at = i;
    prev = next;
  }
  if (old) dc.SelectObject(old);
  if (pOnChar) *pOnChar = !text.IsEmpty() && pt.x >= x && pt.x < x + width && rect.PtInRect(pt);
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
