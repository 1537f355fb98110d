// Where a click lands in a cell's text, and whether the grid's activation
// word lets that click activate the cell.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcore.h>
#include <platform/gdisurface.h>

#include <vector>

// The caret position (0..length, a byte offset between characters) nearest
// to a click in a text drawn on one line in rect with the style's font and
// horizontal alignment; *pOnChar tells whether the click lies on a
// character of it.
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
  // where the layout of the text shows its characters (right-to-left words
  // reordered)
  const int n = text.GetLength();
  std::vector<int> caret((size_t)n + 1), other((size_t)n + 1), lead((size_t)n + 1), trail((size_t)n + 1);
  quilex::GetTextCaretEdges(dc.m_hDC, text, n, caret.data(), other.data(), lead.data(), trail.data());
  const int at = quilex::TextPosAtX(text, n, caret.data(), other.data(), lead.data(), trail.data(), (long)pt.x - x);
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
