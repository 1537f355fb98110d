// The text of a static cell: one line or word-wrapped lines in the cell's
// rectangle, with the overflow clipped or shown by the ellipsis type.
#include <grid/gxstate.h>

#include <algorithm>
#include <climits>
#include <cstring>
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

void CGXDrawingAndFormatting::DrawTextWithEllipsis(CDC* pDC, const CString& text, const CRect& rect, UINT nFormat,
                                                   int nType) {
  // a text that may break is laid out in lines, the dots on the last one
  // that fits
  if ((nFormat & DT_WORDBREAK) && !(nFormat & DT_SINGLELINE)) {
    DrawCellText(pDC, rect, text, nFormat, TRUE, nType);
    return;
  }
  const int width = rect.Width();
  // one line: the text up to its first line break; dots tell that more
  // text follows
  const char* brk = std::strpbrk(text, "\r\n");
  CString shown = brk ? CString((const char*)text, (int)(brk - (const char*)text)) : text;
  // only the ellipsis types measure the text; any other is clipped as it is
  if (nType == 1 && (brk || pDC->GetTextExtent(shown).cx > width)) {
    shown = WithDots(pDC, shown, width);
  } else if (nType == 2 && pDC->GetTextExtent(shown).cx > width) {
    int w = pDC->GetTextExtent("#", 1).cx;
    if (w <= 0) w = 1;
    shown = CString('#', std::max(1, width / w));  // not even one fits: one, clipped
  }
  // DrawText clips what leaves the cell as it draws the glyphs: cheaper
  // than a clip region for each cell of a large paint
  CRect r = rect;
  pDC->DrawText(shown, &r, (nFormat & ~DT_NOCLIP) | DT_SINGLELINE | DT_NOPREFIX);
}

void CGXDrawingAndFormatting::DrawCellText(CDC* pDC, const CRect& rect, const CString& text, UINT nFormat, BOOL bWrap,
                                           int nEllipsis) {
  if (!bWrap) {
    DrawTextWithEllipsis(pDC, text, rect, nFormat & ~DT_WORDBREAK, nEllipsis);
    return;
  }
  if (text.IsEmpty()) return;
  // a text of one line that fits is measured once and drawn as it stands
  // (most cells); the others are broken into the lines that fit.  DrawText
  // cuts each line at the cell, so the lines are not measured again.
  if (std::strpbrk(text, "\r\n") == nullptr && pDC->GetTextExtent(text).cx <= std::max<int>(1, rect.Width())) {
    DrawLines(pDC, &text, 1, rect, nFormat, nullptr);
    return;
  }
  // the lines the height has room for (dots need to know whether more text
  // follows, so they break it all)
  std::vector<CString> lines;
  BreakTextLines(pDC, text, rect.Width(), lines, nEllipsis == 1 ? INT_MAX : rect.Height());
  if (nEllipsis == 1) {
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
  DrawLines(pDC, lines.data(), lines.size(), rect, nFormat, nullptr);
}
