// The text of a static cell: one line or word-wrapped lines in the cell's
// rectangle, with the overflow clipped or shown by the ellipsis type.
#include <grid/gxcore.h>
#include <grid/gxdib.h>
#include <grid/gxnumfmt.h>
#include <grid/gxparam.h>
#include <grid/gxstate.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Byte offsets of the ends of the text's first, second ... character (whole
// UTF-8 sequences).
std::vector<int> CharEnds(const CString& text) {
  std::vector<int> ends;
  const char* s = text;
  const int n = text.GetLength();
  for (int i = 0; i < n;) {
    int next = i + 1;
    while (next < n && ((unsigned char)s[next] & 0xC0) == 0x80) ++next;
    ends.push_back(next);
    i = next;
  }
  return ends;
}

// The line ending in "..." that fits the width: characters are dropped from
// the end while it is too wide; with one character left the dots go one by
// one, and the first character stays alone when nothing else fits.
CString WithDots(CDC* pDC, const CString& line, int width) {
  const std::vector<int> ends = CharEnds(line);
  if (ends.empty()) {
    for (CString dots = "..."; !dots.IsEmpty(); dots = dots.Left(dots.GetLength() - 1))
      if (pDC->GetTextExtent(dots).cx <= width) return dots;
    return CString();
  }
  const char* s = line;
  auto fits = [&](int len, const char* dots) { return pDC->GetTextExtent(CString(s, len) + dots).cx <= width; };
  // the longest prefix of two or more characters that fits with the dots:
  // its width grows with its length, so a binary search finds it
  int lo = 1, hi = (int)ends.size();  // in characters; lo - 1 known to fit or 1
  int best = 0;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (fits(ends[mid - 1], "...")) {
      best = mid;
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  if (best >= 2) return CString(s, ends[best - 1]) + "...";
  for (const char* dots : {"...", "..", "."})
    if (fits(ends[0], dots)) return CString(s, ends[0]) + dots;
  return CString(s, ends[0]);
}

}  // namespace

namespace {

// where the first line of n characters of the text ends (n without a break)
int FirstLineEnd(LPCTSTR s, int n) {
  int end = 0;
  while (end < n && s[end] != '\r' && s[end] != '\n') ++end;
  return end;
}

}  // namespace

void CGXDrawingAndFormatting::DrawTextWithEllipsis(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect,
                                                   UINT nFormat, const CRect* pClip, int nType) {
  const int n = TextLength(pszText, nLength);
  if (!pDC || n == 0) return;
  if (nType != 1 && nType != 2) {
    DrawTextLines(pDC, pszText, n, rect, nFormat, pClip);
    return;
  }
  if (!(nFormat & DT_WORDBREAK) || (nFormat & DT_SINGLELINE)) {
    const int width = rect.Width();
    // one line: the text up to its first line break; dots tell that more
    // text follows
    const int end = FirstLineEnd(pszText, n);
    // only the ellipsis types measure the text; any other is clipped as it is
    CString changed;
    bool bChanged = false;
    if (nType == 1 && (end < n || TextWidthUpTo(pDC, pszText, end, width) > width)) {
      // no more of the line than the cell shows can take the dots
      changed = WithDots(pDC, CString(pszText, ShownLength(pDC, pszText, end, width)), width);
      bChanged = true;
    } else if (nType == 2 && TextWidthUpTo(pDC, pszText, end, width) > width) {
      int w = pDC->GetTextExtent("#", 1).cx;
      if (w <= 0) w = 1;
      changed = CString('#', std::max(1, width / w));  // not even one fits: one, clipped
      bChanged = true;
    }
    // DrawText clips what leaves the cell as it draws the glyphs: cheaper
    // than a clip region for each cell of a large paint
    DrawLine(pDC, bChanged ? changed.GetString() : pszText, bChanged ? changed.GetLength() : end, rect,
             ((nFormat & ~(DT_NOCLIP | DT_WORDBREAK)) | DT_SINGLELINE | DT_NOPREFIX), pClip);
    return;
  }
  // a text of one line that fits is measured once and drawn as it stands
  // (most cells); the others are broken into the lines that fit.  DrawText
  // cuts each line at the cell, so the lines are not measured again.
  if (FirstLineEnd(pszText, n) == n &&
      TextWidthUpTo(pDC, pszText, n, std::max<int>(1, rect.Width())) <= std::max<int>(1, rect.Width())) {
    const std::string_view line(pszText, (size_t)n);
    DrawLines(pDC, &line, 1, rect, nFormat, pClip);
    return;
  }
  // the lines the height has room for (dots need to know whether more text
  // follows, so they break it all)
  std::vector<CString> lines;
  BreakTextLines(pDC, CString(pszText, n), rect.Width(), lines, nType == 1 ? INT_MAX : rect.Height());
  if (nType == 1) {
    // dots: the lines that fit from the top, the last of them ending in
    // "..." when more text follows it
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int h = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const size_t room = std::max(1, rect.Height() / h);
    if (lines.size() > room) {
      lines.resize(room);
      lines.back() = WithDots(pDC, lines.back(), rect.Width());
    }
  }
  std::vector<std::string_view> views;
  for (const CString& line : lines) views.push_back(line.view());
  DrawLines(pDC, views.data(), views.size(), rect, nFormat, pClip);
}

void CGXDrawingAndFormatting::DrawCellText(CGXControl* pControl, CDC* pDC, CRect rect, DWORD nRow, DWORD nCol,
                                           const CGXStyle& style, const CGXStyle* pStandardStyle) {
  if (!pControl || !pDC) return;
  CGXGridCore* pGrid = pControl->Grid();
  pControl->DrawBackground(pDC, rect, style);
  CString text;
  const CGXGridParam* param = pGrid->GetParam();
  if (param && (param->m_wSettingBeforeRedraw & GX_SHOWRAWVALUES)) text = pGrid->GetRawValueRowCol(nRow, nCol);
  else pControl->GetControlText(text, nRow, nCol, nullptr, style);
  if (text.IsEmpty()) return;
  CRect r = pControl->GetCellRect(nRow, nCol, &rect, &style);
  if (r.IsRectEmpty()) return;
  // "#BMP(...)" values show their bitmap (a missing one shows the text);
  // cells edited in an edit window show the text they edit
  if (text.GetLength() > 5 && text[0] == '#' && !pControl->IsWndKindOf(RUNTIME_CLASS(CEdit))) {
    if (HGLOBAL h = GXGetDIBPool()->LookupBitmap(text)) {
      CGXStatic::DrawPicture(pDC, h, r, style);
      return;
    }
  }
  // a font turned by an angle draws the text through the rotated-text
  // routine; without it the text is drawn level rather than not at all
  const CGXFont& font = style.GetFont();
  const LONG nAngle = style.Has(CGXStyle::incFont) && font.GetIncludeOrientation() ? font.GetOrientation() : 0;
  const bool bRotated = nAngle != 0 && GXGetDrawRotatedTextImp() != nullptr;
  CFont* pOld = nullptr;
  if (nAngle != 0 && !bRotated) {
    CGXStyle level(style);
    level.SetFont(CGXFont().SetOrientation(0));
    pOld = pControl->SelectStyleFont(pDC, level, nullptr);
  } else {
    pOld = pControl->SelectStyleFont(pDC, style, nullptr);
  }
  (void)pStandardStyle;
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  // black-and-white printing: black text on the white background
  const CGXProperties* props = param ? param->GetProperties() : nullptr;
  const BOOL bBlackWhite = props && props->GetBlackWhite();
  COLORREF oldColor =
      pDC->SetTextColor(!bBlackWhite && style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0));
  // a cell's text is shown as typed: "&" is no mnemonic prefix
  UINT fmt = (style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT) |
             (style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP) | DT_NOPREFIX;
  if (style.Has(CGXStyle::incWrapText) && style.GetWrapText()) fmt |= DT_WORDBREAK;
  // a text too long for the cell ends as the style's ellipsis type says;
  // without the attribute it is clipped at the cell
  int nEllipsis = 0;
  if (style.GetIncludeUserAttribute(GX_IDS_UA_ELLIPSISTYPE))
    nEllipsis = (int)style.GetUserAttribute(GX_IDS_UA_ELLIPSISTYPE).GetLongValue();
  // the right-to-left reading attribute: each line a paragraph read right to left
  const UINT oldAlign = pDC->GetTextAlign();
  if (style.GetIncludeUserAttribute(GX_IDS_UA_RTLREADING) &&
      style.GetUserAttribute(GX_IDS_UA_RTLREADING).GetLongValue() != 0)
    pDC->SetTextAlign(oldAlign | TA_RTLREADING);
  if (bRotated) DrawRotatedText(pDC, text, -1, r, fmt & ~DT_WORDBREAK, nAngle, &r);
  else if (nEllipsis != 0) DrawTextWithEllipsis(pDC, text, text.GetLength(), r, fmt, nullptr, nEllipsis);
  else DrawTextLines(pDC, text, text.GetLength(), r, fmt, &r);
  pDC->SetTextAlign(oldAlign);
  pDC->SetTextColor(oldColor);
  pDC->SetBkMode(oldMode);
  if (pOld) pDC->SelectObject(pOld);
}
