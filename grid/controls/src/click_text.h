// Where a click lands in a cell's text, and whether the grid's activation
// word lets that click activate the cell.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcore.h>
#include <platform/gdisurface.h>

#include <algorithm>
#include <vector>

// The caret position (0..length, a byte offset between characters as the
// user sees them) nearest to a click in a text drawn in rect as the cell
// draws it: with the style's font, horizontal and vertical alignment and
// word wrap, on the line whose band holds the click (the first or the last
// line above or below them).  *pOnChar tells whether the click lies on a
// character of it.
inline int GXTextPosAtClick(CGXControl* pControl, const CString& text, const CGXStyle& style, const CRect& rect,
                            CPoint pt, BOOL* pOnChar) {
  if (pOnChar) *pOnChar = FALSE;
  const int n = text.GetLength();
  if (n == 0) return 0;
  CWnd* w = pControl->Grid()->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  CFont* old = pControl->SelectStyleFont(&dc, style, nullptr);
  const UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
  const UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
  const bool wrap = style.Has(CGXStyle::incWrapText) && style.GetWrapText();
  // the lines as the cell draws them: word-wrapped, or the text up to its
  // first line break
  CGXDrawingAndFormatting* d = GXGetDrawingAndFormatting();
  int starts[CGXDrawingAndFormatting::GX_MAXLINES], lengths[CGXDrawingAndFormatting::GX_MAXLINES];
  int count = 1, top = rect.top, step = std::max(1, rect.Height());
  starts[0] = 0;
  lengths[0] = 0;
  while (lengths[0] < n && text[lengths[0]] != '\r' && text[lengths[0]] != '\n') ++lengths[0];
  if (wrap) {
    CRect r = rect;
    count = std::max(1, d->BreakTextLines(&dc, text, n, r, DT_WORDBREAK | vert, starts, lengths,
                                          CGXDrawingAndFormatting::GX_MAXLINES));
    top = r.top;
    step = CGXDrawingAndFormatting::GetLineStep(&dc);
  }
  const int row = pt.y < top ? -1 : (pt.y - top) / step;
  const int line = std::clamp(row, 0, count - 1);
  const char* s = (LPCTSTR)text + starts[line];
  int len = lengths[line];
  // a long line that starts at the cell's left edge is laid out as far as
  // the cell shows it (the click lands there), as it is drawn
  const int shown = horz & (DT_RIGHT | DT_CENTER) ? len : d->ShownLength(&dc, s, len, rect.Width());
  if (shown < len) len = (int)quilex::CaretPosAtOrAfter(s, (size_t)len, (size_t)shown);
  const int width = dc.GetTextExtent(s, len).cx;
  const int x = (horz & DT_RIGHT)    ? rect.right - width
                : (horz & DT_CENTER) ? rect.left + (rect.Width() - width) / 2
                                     : rect.left;
  // where the layout of the line shows its characters (right-to-left words
  // reordered, a letter with its marks one character)
  std::vector<int> caret((size_t)len + 1), other((size_t)len + 1), lead((size_t)len + 1), trail((size_t)len + 1);
  quilex::GetTextCaretEdges(dc.m_hDC, s, len, caret.data(), other.data(), lead.data(), trail.data());
  const int at = quilex::TextPosAtX(s, len, caret.data(), other.data(), lead.data(), trail.data(), (long)pt.x - x);
  if (old) dc.SelectObject(old);
  if (pOnChar)
    *pOnChar = len > 0 && row == line && pt.x >= x && pt.x < x + width && rect.PtInRect(pt);
  return (int)quilex::CaretPosAtOrBefore(text, (size_t)n, (size_t)(starts[line] + at));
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
