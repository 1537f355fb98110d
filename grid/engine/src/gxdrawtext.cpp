// Text laid out in lines, hit testing in it, button texts, 3-D frames and
// the free fill, invert, edge and bitmap routines of the drawing object.
#include <grid/gxdatetime.h>
#include <grid/gxstate.h>
#include <grid/gxtextpieces.h>
#include <platform/gdisurface.h>
#include <platform/linebreaks.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

int LineHeight(CDC* pDC, TEXTMETRIC* pTm = nullptr) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  if (pTm) *pTm = tm;
  return std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
}

int LineStep(int h) { return h > 19 ? h - 1 : h; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

using gxtext::CharAt;
using gxtext::CharBoundary;
using gxtext::kContext;
using gxtext::kLongText;
using gxtext::kPiece;
using gxtext::NextChar;
using gxtext::PieceWalk;
using gxtext::PrevChar;

// The first character of n bytes of the text at or after byte `from` whose
// right edge lies beyond x (the text's end when none does), with its edges.
// Found piece by piece; within a text's first kLongText bytes it is then the
// one that measuring the text from its start character by character finds (as
// DrawText lays it out, kerning and all), checked with a few measurements.
// With pEnd, where the text is taken to end (its length, or where a run of
// no width too long to show starts) when it was reached.
CharAt FirstBeyond(CDC* pDC, LPCTSTR s, int n, int x, int from, int* pEnd = nullptr) {
  PieceWalk walk(pDC, s, n);
  const CharAt guess = walk.Find(x, from);
  if (pEnd) *pEnd = walk.End();
  if (guess.at >= kLongText) return guess;
  auto upTo = [&](int len) { return pDC->GetTextExtent(s, len).cx; };
  auto rightOf = [&](int at) { return upTo(at < n ? NextChar(s, n, at) : n); };
  int at = guess.at, right = rightOf(at);
  // widths grow with the characters measured: a few steps from the guess
  for (int k = 0; k < 8 && at > from; ++k) {
    const int before = PrevChar(s, at), r = upTo(at);
    if (before < from || r <= x) break;
    at = before;
    right = r;
  }
  for (int k = 0; k < 8 && at < n && right <= x; ++k) right = rightOf(at = NextChar(s, n, at));
  return {at, upTo(at), right};
}

// How many bytes of a long text reach beyond nWidth, measured piece by piece
// from its start: a prefix wider than nWidth (up to the first character whose
// right edge lies beyond it), else the whole text (a text that is not long is
// taken whole; a run of no width too long to show ends it).  With pWidth,
// that prefix's width (the whole text's when it is taken whole; -1 when it
// was not measured).
int LengthBeyond(CDC* pDC, LPCTSTR s, int n, int nWidth, int* pWidth = nullptr) {
  if (pWidth) *pWidth = -1;
  if (n <= kLongText) return n;
  PieceWalk walk(pDC, s, n);
  const CharAt c = walk.Find(nWidth, 0);
  if (pWidth) *pWidth = c.right;
  return c.at < walk.End() ? NextChar(s, n, c.at) : walk.End();
}

// The same from the text's end: where the last bytes that reach beyond
// nWidth start (0 for the whole text), found piece by piece (each measured
// with the bytes before it, as the walk from the start measures them).
// Bounded, -1 for a text that ends in a run of no width longer than a walk
// takes (PieceWalk::End).
int StartBeyondFrom(CDC* pDC, LPCTSTR s, int n, int nWidth, bool bounded) {
  auto extent = [&](int a, int b) { return a < b ? (int)pDC->GetTextExtent(s + a, b - a).cx : 0; };
  int w = 0;
  for (int a = n; a > 0;) {
    const int p = CharBoundary(s, n, std::max(0, a - kPiece));
    const int c = CharBoundary(s, n, std::max(0, p - kContext));
    w += extent(c, a) - extent(c, p);
    if (w > nWidth) return p;
    if (bounded && w <= 0 && n - p > gxtext::kNoWidthRun) return -1;
    a = p;
  }
  return 0;
}
// The same for a long text, which ends (*pEnd) where the walk from its start
// takes it to end: found from that end when a run of no width too long to
// show ends the text.
int StartBeyond(CDC* pDC, LPCTSTR s, int n, int nWidth, int* pEnd) {
  *pEnd = n;
  if (n <= kLongText) return 0;
  const int p = StartBeyondFrom(pDC, s, n, nWidth, true);
  if (p >= 0) return p;
  PieceWalk walk(pDC, s, n);
  walk.Width();
  *pEnd = walk.End();
  return StartBeyondFrom(pDC, s, *pEnd, nWidth, false);
}

// The part of a long line (over kLongText bytes and wider than the
// rectangle) that the rectangle shows, with some characters beyond its
// edges, laid out alone where the whole line puts it: its bytes [from, to)
// and the x of its left edge when the line is centred (the line's middle
// found from its width, taken piece by piece); a left-aligned part starts
// at the rectangle's left, a right-aligned one ends at its right.  False
// for a line laid out whole.  A line that ends in a run of no width too long
// to show (PieceWalk::End) is laid out without it.
struct LinePart {
  int from = 0, to = 0, left = 0;
};
bool ShownPart(CDC* pDC, LPCTSTR s, int n, const CRect& rect, UINT nFormat, LinePart* part) {
  if (n <= kLongText) return false;
  int width = -1;  // (of the line up to the first character past the rectangle)
  const int length = LengthBeyond(pDC, s, n, rect.Width(), &width);
  if (width <= rect.Width()) {
    if (length == n) return false;
    *part = {0, length, rect.left + (nFormat & DT_CENTER ? (rect.Width() - width) / 2 : 0)};
    return true;
  }
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const int margin = 4 * std::max<int>(tm.tmMaxCharWidth, tm.tmHeight);
  const int shown = rect.Width() + margin;
  if (nFormat & DT_CENTER) {
    PieceWalk walk(pDC, s, n);
    const int x0 = rect.left + (rect.Width() - walk.Width()) / 2;
    walk.BackTo(rect.left - margin - x0);
    const CharAt from = walk.Find(rect.left - margin - x0, 0);
    const CharAt to = walk.Find(rect.right + margin - x0, from.at);
    *part = {from.at, to.at < walk.End() ? NextChar(s, n, to.at) : walk.End(), x0 + from.left};
  } else if (nFormat & DT_RIGHT) {
    int end = n;
    const int from = StartBeyond(pDC, s, n, shown, &end);
    *part = {from, end, 0};
  } else {
    *part = {0, LengthBeyond(pDC, s, n, shown), rect.left};
  }
  return true;
}

// The top of the first of the lines: the vertical alignment moves it down
// only when the lines are less high than the rectangle, else they start at
// its top.
int LinesTop(const CRect& rect, UINT nFormat, int h, size_t n) {
  const int total = h * (int)n;
  if (total >= rect.Height()) return rect.top;
  if (nFormat & DT_VCENTER) return rect.top + (rect.Height() - total) / 2;
  if (nFormat & DT_BOTTOM) return rect.bottom - total;
  return rect.top;
}

// The lines of the text as DrawTextLines lays them out (where each starts
// in the text and its length), the top of the first and the step from line
// to line.
struct TextLayout {
  int starts[CGXDrawingAndFormatting::GX_MAXLINES];
  int lengths[CGXDrawingAndFormatting::GX_MAXLINES];
  int count = 0;
  int top = 0, step = 1, height = 1;
  std::string_view Line(LPCTSTR s, int i) const { return {s + starts[i], (size_t)lengths[i]}; }
};

// n characters of the text s laid out
TextLayout LayOut(CGXDrawingAndFormatting* d, CDC* pDC, LPCTSTR s, int n, const CRect& rect, UINT nFormat) {
  TextLayout l;
  l.height = LineHeight(pDC);
  if (nFormat & DT_WORDBREAK) {
    CRect r = rect;
    l.count = d->BreakTextLines(pDC, s, n, r, DT_WORDBREAK, l.starts, l.lengths, CGXDrawingAndFormatting::GX_MAXLINES);
  } else {
    // one line: the text up to its first line break
    int end = 0;
    while (end < n && s[end] != '\r' && s[end] != '\n') ++end;
    l.starts[0] = 0;
    l.lengths[0] = end;
    l.count = 1;
  }
  l.top = LinesTop(rect, nFormat, l.height, (size_t)l.count);
  l.step = LineStep(l.height);
  return l;
}

}  // namespace

int CGXDrawingAndFormatting::TextLength(LPCTSTR pszText, int nLength) {
  if (!pszText) return 0;
  return nLength < 0 ? (int)std::strlen(pszText) : nLength;
}

int CGXDrawingAndFormatting::TextWidthUpTo(CDC* pDC, LPCTSTR pszText, int nLength, int nLimit) {
  int w = -1;
  const int len = LengthBeyond(pDC, pszText, nLength, nLimit, &w);
  return w >= 0 ? w : pDC->GetTextExtent(pszText, len).cx;
}

int CGXDrawingAndFormatting::ShownLength(CDC* pDC, LPCTSTR pszText, int nLength, int nWidth) {
  return LengthBeyond(pDC, pszText, nLength, nWidth);
}

void CGXDrawingAndFormatting::DrawLine(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                       const CRect* pClip) {
  LPCTSTR s = pszText;
  int n = nLength;
  CRect r = rect;
  UINT format = nFormat;
  bool clipped = pClip && TextWidthUpTo(pDC, s, n, pClip->Width()) > pClip->Width();
  // a long line wider than the rectangle: only the characters it shows,
  // with some beyond its edges, where the whole line puts them (glyphs
  // stand where they would; shaping near the cut is out of sight)
  LinePart part;
  if (ShownPart(pDC, s, n, rect, nFormat, &part)) {
    if (nFormat & DT_CENTER) {
      // centred: drawn from a character left of the rectangle to one past it
      r.left = part.left;
      format = (format & ~DT_CENTER) | DT_LEFT;
      const int saved = pDC->SaveDC();
      if (!(format & DT_NOCLIP)) pDC->IntersectClipRect(&rect);  // where DrawText clips the whole line
      if (clipped) pDC->IntersectClipRect(pClip);
      pDC->DrawText(s + part.from, part.to - part.from, &r, format);
      pDC->RestoreDC(saved);
      return;
    }
    s += part.from;
    n = part.to - part.from;
  }
  if (clipped) {
    // wider than the clip rectangle: drawn inside it only
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(pClip);
    pDC->DrawText(s, n, &r, format);
    pDC->RestoreDC(saved);
  } else {
    pDC->DrawText(s, n, &r, format);
  }
}

int CGXDrawingAndFormatting::BreakTextLines(CDC* pDC, LPCTSTR pszText, int nLength, CRect& rect, UINT nFormat,
                                            int* pStarts, int* pLengths, int nMaxLines) {
  if (!pDC || !pszText || !pStarts || !pLengths || nMaxLines < 1) return 0;
  const char* s = pszText;
  const int n = TextLength(pszText, nLength);
  const int nWidth = std::max<int>(1, rect.Width());
  const BOOL bWrap = (nFormat & DT_WORDBREAK) != 0;
  // the lines the height allows after the first (a rectangle of INT_MAX
  // height sets no limit); without word wrap there is one line
  const int h = LineHeight(pDC);
  int extra = INT_MAX - 1;
  if (!bWrap) extra = 0;
  else if (rect.Height() != INT_MAX) extra = h >= rect.Height() - h / 3 ? 0 : std::max(0, rect.Height() / h);
  const int maxLines = std::min({GX_MAXLINES, 1 + extra, nMaxLines});
  int count = 0;
  auto add = [&](int start, int len) {
    pStarts[count] = start;
    pLengths[count] = len;
    ++count;
  };
  int start = 0;
  bool cutShort = false;
  while (start < n && count < maxLines) {
    // one paragraph up to the next line end
    int end = start;
    while (end < n && s[end] != '\n' && s[end] != '\r') ++end;
    int pos = start;
    do {
      // a short rest that fits is one line: measured once
      if (end - pos <= kLongText && TextWidthUpTo(pDC, s + pos, end - pos, nWidth) <= nWidth) {
        add(pos, end - pos);
        pos = end;
        break;
      }
      // the first character after the line's first that reaches beyond the
      // width (whole UTF-8 characters): the line ends before it
      int taken = end - pos;  // (the rest of the paragraph as far as a walk takes it)
      const int i = pos + FirstBeyond(pDC, s + pos, end - pos, nWidth, NextChar(s + pos, end - pos, 0), &taken).at;
      if (i == pos + taken && i < end) {
        // a run of no width too long to show: the text ends before it
        add(pos, i - pos);
        pos = start = end = n;
        cutShort = true;
        break;
      }
      int cut = i;
      if (i < end) {
        // a line with more lines allowed after it ends where a line may
        // break (quilex::IsLineBreakPos: after its last space, between
        // ideographs, between Thai words), without the blanks there (a blank
        // that overflows ends the line too: it is not drawn there); the last
        // line the height allows keeps as much as fits, inside a word
        int lastBreak = i;
        if (!IsBlank(s[i])) {
          lastBreak = start + (int)quilex::LineBreakAtOrBefore(s + start, (size_t)(end - start), (size_t)(pos - start),
                                                               (size_t)(i - start));
          if (lastBreak > pos && IsBlank(s[lastBreak - 1])) --lastBreak;
        }
        if (lastBreak > pos && count < extra) cut = lastBreak;
        // inside a word: between two characters as the user sees them
        // (never between a letter and its marks, nor inside an emoji)
        else if (!quilex::IsCaretPos(s + pos, (size_t)(end - pos), (size_t)(cut - pos)))
          cut = pos + (int)std::max(quilex::CaretPosAtOrBefore(s + pos, (size_t)(end - pos), (size_t)(cut - pos)),
                                    quilex::NextCaretPos(s + pos, (size_t)(end - pos), 0));
      }
      add(pos, cut - pos);
      pos = cut;
      while (pos < end && IsBlank(s[pos])) ++pos;
    } while (pos < end && count < maxLines);
    if (end < n && s[end] == '\r' && end + 1 < n && s[end + 1] == '\n') ++end;
    start = end + 1;
    if (end >= n) break;
  }
  // a text ending with a line break ends with an empty line
  if (count < maxLines && n > 0 && !cutShort && (s[n - 1] == '\n' || s[n - 1] == '\r')) add(n, 0);
  rect.top = LinesTop(rect, nFormat, h, (size_t)count);
  return count;
}

int CGXDrawingAndFormatting::BreakTextLines(CDC* pDC, const CString& text, int nWidth, std::vector<CString>& lines,
                                            int nHeight) {
  int starts[GX_MAXLINES], lengths[GX_MAXLINES];
  CRect r(0, 0, std::max(1, nWidth), nHeight);
  const int n = BreakTextLines(pDC, text, text.GetLength(), r, DT_WORDBREAK, starts, lengths, GX_MAXLINES);
  lines.clear();
  for (int i = 0; i < n; ++i) lines.emplace_back((LPCTSTR)text + starts[i], lengths[i]);
  return n;
}

void CGXDrawingAndFormatting::DrawLines(CDC* pDC, const std::string_view* pLines, size_t nCount, const CRect& rect,
                                        UINT nFormat, const CRect* pClip) {
  const int h = LineHeight(pDC);
  const int step = LineStep(h);
  // the lines are drawn as they were broken and measured: "&" is a character
  const UINT format = (nFormat & (DT_LEFT | DT_CENTER | DT_RIGHT)) | DT_SINGLELINE | DT_TOP | DT_NOPREFIX;
  int y = LinesTop(rect, nFormat, h, nCount);
  for (size_t i = 0; i < nCount && y < rect.bottom; ++i, y += step) {
    // the line's rectangle ends where the text's does: DrawText cuts a
    // line that reaches below it
    const CRect lr(rect.left, y, rect.right, rect.bottom);
    DrawLine(pDC, pLines[i].data(), (int)pLines[i].size(), lr, format, pClip);
  }
}

int CGXDrawingAndFormatting::DrawTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                           const CRect* pClip) {
  const int n = TextLength(pszText, nLength);
  if (!pDC || n == 0) return 0;
  const CRect clip = pClip ? *pClip : rect;
  if (!(nFormat & DT_WORDBREAK) || (nFormat & DT_SINGLELINE)) {
    // one line: the text up to its first line break, placed by DrawText's
    // own alignment and cut at the rectangle; a line wider than a clip
    // rectangle that cuts more is drawn inside it only
    int end = 0;
    while (end < n && pszText[end] != '\r' && pszText[end] != '\n') ++end;
    const UINT format = (nFormat & ~UINT(DT_NOCLIP | DT_WORDBREAK)) | DT_SINGLELINE | DT_NOPREFIX;
    const bool inside =
        clip.left <= rect.left && clip.right >= rect.right && clip.top <= rect.top && clip.bottom >= rect.bottom;
    DrawLine(pDC, pszText, end, rect, format, inside ? nullptr : &clip);
    return 0;
  }
  const TextLayout l = LayOut(this, pDC, pszText, n, rect, nFormat);
  std::string_view lines[GX_MAXLINES];
  for (int i = 0; i < l.count; ++i) lines[i] = l.Line(pszText, i);
  DrawLines(pDC, lines, (size_t)l.count, rect, nFormat, &clip);
  return 0;
}

int CGXDrawingAndFormatting::GetLineStep(CDC* pDC) { return pDC ? LineStep(LineHeight(pDC)) : 1; }

int CGXDrawingAndFormatting::CountTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat) {
  if (!pDC) return 0;
  return LayOut(this, pDC, pszText, TextLength(pszText, nLength), rect, nFormat).count;
}

int CGXDrawingAndFormatting::HitTestText(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat, int x,
                                         int y) {
  const int nText = TextLength(pszText, nLength);
  if (!pDC || nText == 0) return -1;
  const TextLayout l = LayOut(this, pDC, pszText, nText, rect, nFormat);
  if (y < l.top) return -1;
  const int n = (y - l.top) / l.step;
  if (n >= l.count) return -1;
  const int start = l.starts[n];
  const std::string_view line = l.Line(pszText, n);
  const int lineLength = (int)line.size();
  if (lineLength == 0) return -1;
  TEXTMETRIC tm{};
  LineHeight(pDC, &tm);
  const int tolerance = tm.tmMaxCharWidth / 3;
  // a line wider than the rectangle starts at its left edge whatever its
  // alignment: its whole width matters only when it fits
  const int width = TextWidthUpTo(pDC, line.data(), lineLength, rect.Width());
  int left = rect.left;
  if (nFormat & DT_RIGHT) left = rect.right - width;
  else if (nFormat & DT_CENTER) left = rect.left + (rect.Width() - width) / 2;
  left = std::max<int>(left, rect.left);
  if (x < left - tolerance) return -1;
  // the character whose right edge is the first beyond x (whole characters)
  int taken = lineLength;
  const CharAt c = FirstBeyond(pDC, line.data(), lineLength, x - left, 0, &taken);
  if (c.at < taken) {
    // the last character's right half is the end of the line
    if (NextChar(line.data(), lineLength, c.at) >= lineLength && x - (left + c.left) > (c.right - c.left) / 2)
      return start + lineLength;
    return start + c.at;
  }
  if (x > left + c.right + tolerance) return -1;  // c.right: the whole line's width
  return start + lineLength;
}

int CGXDrawingAndFormatting::CaretPosAtPoint(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                             CPoint pt, BOOL* pOnChar) {
  if (pOnChar) *pOnChar = FALSE;
  const int nText = TextLength(pszText, nLength);
  if (!pDC || nText == 0) return 0;
  const TextLayout l = LayOut(this, pDC, pszText, nText, rect, nFormat);
  if (l.count == 0) return 0;
  const int row = pt.y < l.top ? -1 : (pt.y - l.top) / l.step;
  const int line = std::clamp(row, 0, l.count - 1);
  // a long line is laid out as far as the rectangle shows it, as it is
  // drawn (the click lands there)
  LinePart part{0, l.lengths[line], 0};
  const bool partial = ShownPart(pDC, pszText + l.starts[line], l.lengths[line], rect, nFormat, &part);
  const char* s = pszText + l.starts[line] + part.from;
  const int len = part.to - part.from;
  const int width = pDC->GetTextExtent(s, len).cx;
  const int x = (nFormat & DT_RIGHT)    ? rect.right - width
                : (nFormat & DT_CENTER) ? (partial ? part.left : rect.left + (rect.Width() - width) / 2)
                                        : rect.left;
  std::vector<int> caret((size_t)len + 1), other((size_t)len + 1), lead((size_t)len + 1), trail((size_t)len + 1);
  quilex::GetTextCaretEdges(pDC->m_hDC, s, len, caret.data(), other.data(), lead.data(), trail.data());
  const int at =
      part.from + quilex::TextPosAtX(s, len, caret.data(), other.data(), lead.data(), trail.data(), (long)pt.x - x);
  if (pOnChar) *pOnChar = len > 0 && row == line && pt.x >= x && pt.x < x + width && rect.PtInRect(pt);
  return (int)quilex::CaretPosAtOrBefore(pszText, (size_t)nText, (size_t)(l.starts[line] + at));
}

void CGXDrawingAndFormatting::DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat) {
  if (!pDC) return;
  pDC->SetBkMode(TRANSPARENT);
  const CString measured = pszText && *pszText ? CString(pszText) : CString("--");
  CRect m = rect;
  pDC->DrawText(measured, &m, nFormat | DT_CALCRECT);
  const int w = m.Width() + 6, h = m.Height();
  CRect box(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, 0, 0);
  box.right = box.left + w;
  box.bottom = box.top + h;
  box.IntersectRect(box, rect);
  if (pszText) DrawTextLines(pDC, pszText, -1, box, nFormat | DT_CENTER);
  if (bFocus && !box.IsRectEmpty()) {
    const COLORREF c = GXGetSysData()->GetSysColor(COLOR_BTNSHADOW);
    FillSolidRectXY(pDC, box.left + 2, box.top, box.Width() - 3, 1, c);
    FillSolidRectXY(pDC, box.left + 2, box.bottom - 1, box.Width() - 3, 1, c);
    FillSolidRectXY(pDC, box.left, box.top + 2, 1, box.Height() - 3, c);
    FillSolidRectXY(pDC, box.right - 1, box.top + 2, 1, box.Height() - 3, c);
  }
}

void CGXDrawingAndFormatting::Draw3dRect(CDC* pDC, int left, int top, int right, int bottom, int nWidth,
                                         COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (!pDC) return;
  const COLORREF bk = pDC->GetBkColor();
  for (int ring = 0; ring < nWidth && left <= right && top <= bottom; ++ring) {
    FillSolidRectXY(pDC, left, top, right - left, 1, clrTopLeft);
    FillSolidRectXY(pDC, left, top, 1, bottom - top, clrTopLeft);
    FillSolidRectXY(pDC, left, bottom, right - left + 1, 1, clrBottomRight);
    FillSolidRectXY(pDC, right, top, 1, bottom - top, clrBottomRight);
    ++left, ++top, --right, --bottom;
  }
  pDC->SetBkColor(bk);
}

void CGXDrawingAndFormatting::DrawBorder3d(CDC* pDC, CRect& rect, BOOL bOuter, BOOL bSunken) {
  if (!pDC) return;
  if (bOuter) {
    if (bSunken) pDC->DrawEdge(&rect, BDR_INNER, BF_RECT | BF_ADJUST | BF_FLAT);
    else pDC->DrawEdge(&rect, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
  }
  if (bSunken) pDC->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

// ---- free routines ----

COLORREF GXDecodeColor(COLORREF color) {
  const unsigned top = (color >> 24) & 0xFF;
  if (top >= 0x41 && top <= 0xFE) return GXGetSysData()->GetSysColor((int)(254 - top));
  return color;
}

void FillSolidRect(CDC* pDC, const CRect& rect, COLORREF color) {
  if (!pDC) return;
  const COLORREF old = pDC->SetBkColor(GXDecodeColor(color));
  pDC->ExtTextOut(rect.left, rect.top, ETO_OPAQUE, &rect, "", 0, nullptr);
  pDC->SetBkColor(old);
}

void FillSolidRectXY(CDC* pDC, int x, int y, int cx, int cy, COLORREF color) {
  FillSolidRect(pDC, CRect(x, y, x + cx, y + cy), color);
}

void InvertRectClipped(CDC* pDC, const CRect& rect, const CRect& clip) {
  if (!pDC) return;
  CRect r = rect;
  if (!clip.IsRectEmpty() && !r.IntersectRect(rect, clip)) return;
  pDC->InvertRect(&r);
}

void DrawCellEdge(CDC* pDC, const CRect& rect, UINT nEdge) {
  if (!pDC) return;
  CRect r = rect;
  pDC->DrawEdge(&r, nEdge, BF_RECT);
}

void DrawButtonText(CDC* pDC, const CRect& rect, BOOL bFocus, LPCTSTR pszText, UINT nFormat) {
  GXGetDrawingAndFormatting()->DrawButtonText(pDC, rect, bFocus, pszText, nFormat);
}

BOOL RefreshDateTimeSettings() {
  CGXAbstractDateTimeImp* dt = GXGetDateTimeImp();
  if (!dt) return FALSE;
  dt->UpdateSettings();
  return TRUE;
}

void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, COLORREF clrTransparent) {
  if (!pDC || !pBitmap || !pBitmap->GetSafeHandle()) return;
  BITMAP bm{};
  pBitmap->GetBitmap(&bm);
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return;
  CBitmap* old = mem.SelectObject(pBitmap);
  // every pixel but those of the transparent colour
  for (int j = 0; j < bm.bmHeight; ++j)
    for (int i = 0; i < bm.bmWidth; ++i) {
      const COLORREF c = mem.GetPixel(i, j) & 0xFFFFFF;
      if (c != (clrTransparent & 0xFFFFFF)) pDC->SetPixelV(x + i, y + j, c);
    }
  mem.SelectObject(old);
}

BOOL CGXDrawingAndFormatting::LoadSysColorBitmap(CBitmap& bitmap, LPCTSTR pszName) {
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, pszName, RT_BITMAP);
  HGLOBAL data = res ? ::LoadResource(inst, res) : nullptr;
  const BYTE* bytes = data ? static_cast<const BYTE*>(::LockResource(data)) : nullptr;
  const size_t size = res ? ::SizeofResource(inst, res) : 0;
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER head;
  std::memcpy(&head, bytes, sizeof head);
  // the colour table: the entries the header says it uses, else all of
  // its depth (a true-colour bitmap has none to map)
  const int depth = head.biBitCount;
  const size_t colors = depth > 8 ? 0 : head.biClrUsed ? head.biClrUsed : size_t(1) << depth;
  const int width = head.biWidth, height = std::abs(head.biHeight);
  const size_t stride = ((size_t(std::max(width, 0)) * depth + 31) / 32) * 4;
  const size_t tableEnd = head.biSize + colors * sizeof(RGBQUAD);
  if (head.biSize < sizeof head || width <= 0 || height == 0 || depth == 0 || colors > 256 || tableEnd > size ||
      stride * size_t(height) > size - tableEnd)
    return FALSE;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
  std::memcpy(info.data(), &head, sizeof head);
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  if (colors) std::memcpy(info.data() + sizeof head, bytes + head.biSize, colors * sizeof(RGBQUAD));
  // black, dark grey, light grey and white take the button colours
  quilex::user::MapButtonColors(reinterpret_cast<RGBQUAD*>(info.data() + sizeof head), colors);
  CClientDC screen(nullptr);
  CDC mem;
  if (!mem.CreateCompatibleDC(&screen)) return FALSE;
  CBitmap made;
  if (!made.CreateCompatibleBitmap(&screen, width, height)) return FALSE;
  CBitmap* old = mem.SelectObject(&made);
  ::StretchDIBits(mem.GetSafeHdc(), 0, 0, width, height, 0, 0, width, height, bytes + tableEnd,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  mem.SelectObject(old);
  bitmap.DeleteObject();
  return bitmap.Attach(made.Detach());
}
