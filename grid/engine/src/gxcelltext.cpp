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
  CString shown = text;
  // only the ellipsis types measure the text; any other is clipped as it is
  if ((nType == 1 || nType == 2) && pDC->GetTextExtent(text).cx > width) {
    if (nType == 1) {
      shown = WithDots(pDC, text, width);
    } else {
      int w = pDC->GetTextExtent("#", 1).cx;
      if (w <= 0) w = 1;
      shown = CString('#', std::max(1, width / w));  // not even one fits: one, clipped
    }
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
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  int h = tm.tmHeight + tm.tmExternalLeading;
  if (h <= 0) h = 1;
  // a text of one line that fits is measured once and drawn as it stands
  // (most cells); the others are broken into the lines that fit
  std::vector<CString> broken;
  const CString* lines = &text;
  size_t count = 1;
  int oneWidth = 0;
  bool oneLine = !text.IsEmpty() && std::strpbrk(text, "\r\n") == nullptr &&
                 (oneWidth = pDC->GetTextExtent(text).cx) <= std::max<int>(1, rect.Width());
  if (!oneLine) {
    // the lines the height has room for (dots need to know whether more
    // text follows, so they break it all)
    BreakTextLines(pDC, text, rect.Width(), broken, nEllipsis == 1 ? INT_MAX : rect.Height());
    // dots: the lines that fit from the top, the last of them ending in
    // "..." when more text follows it
    if (nEllipsis == 1 && h * (int)broken.size() > rect.Height()) {
      const size_t room = std::max(1, rect.Height() / h);
      if (broken.size() > room) {
        broken.resize(room);
        broken.back() = WithDots(pDC, broken.back(), rect.Width());
      }
    }
    lines = broken.data();
    count = broken.size();
  }
  int total = h * (int)count;
  int y0 = rect.top;
  if (nFormat & DT_VCENTER) y0 = rect.top + (rect.Height() - total) / 2;
  else if (nFormat & DT_BOTTOM) y0 = rect.bottom - total;
  UINT horz = nFormat & (DT_CENTER | DT_RIGHT);
  bool fits = y0 >= rect.top && y0 + total <= rect.bottom;
  if (oneLine) fits = fits && oneWidth <= rect.Width();
  else
    for (size_t i = 0; i < count; ++i) fits = fits && pDC->GetTextExtent(lines[i]).cx <= rect.Width();
  auto draw = [&] {
    int y = y0;
    for (size_t i = 0; i < count; ++i) {
      CRect lr(rect.left, y, rect.right, y + h);
      pDC->DrawText(lines[i], &lr, horz | DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
      y += h;
      if (y >= rect.bottom) break;
    }
  };
  if (fits) {
    draw();
    return;
  }
  const int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&rect);
  draw();
  pDC->RestoreDC(saved);
}
