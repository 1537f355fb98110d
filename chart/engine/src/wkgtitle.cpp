#include <chart/wkgtitle.h>

#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>
#include <platform/linebreaks.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(WKGraphTitle, WKGraphComponent, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphTitleResizeable, WKGraphTitle, VERSIONABLE_SCHEMA | 1)

namespace {
bool IsBlank(char c) { return c == ' '; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
constexpr int kMaxDrawnLines = 32;
}  // namespace

WKGraphTitle::WKGraphTitle() { m_nTypeId = WKG_TYPE_TITLE; }

WKGraphTitle::~WKGraphTitle() { m_font.Detach(); }

CDC* WKGraphTitle::TextDC() {
  if (m_pGraph && m_pGraph->m_pDC) return m_pGraph->m_pDC;
  return m_pDC;
}

int WKGraphTitle::LineHeight() {
  CDC* dc = TextDC();
  if (!dc) return 0;
  TEXTMETRIC tm{};
  dc->GetTextMetrics(&tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

int WKGraphTitle::TextWidth(const char* text, int count) {
  CDC* dc = TextDC();
  if (!dc || count <= 0) return 0;
  return dc->GetTextExtent(text, count).cx;
}

int WKGraphTitle::TextWidthUpTo(const char* text, int count, long limit) {
  // a long text is measured in pieces that double in length until one is
  // wider than the limit: what the line can show, not the whole text
  constexpr int kLong = 2048;
  if (count > kLong)
    for (int len = 256; len < count; len *= 2) {
      int cut = len;
      while (cut < count && ((unsigned char)text[cut] & 0xC0) == 0x80) ++cut;  // whole characters
      if (cut >= count) break;
      const int w = TextWidth(text, cut);
      if (w > limit) return w;
    }
  return TextWidth(text, count);
}

void WKGraphTitle::SetText(const char* text, int justification) {
  m_strText = (text && *text) ? text : " ";
  m_nJustification = justification;
}

int WKGraphTitle::SetFont(int size, unsigned style, CString face) {
  m_nFontSize = size;
  m_nFontStyle = style;
  m_strFace = face;
  m_bFontDirty = 1;
  return 1;
}

int WKGraphTitle::GetFontSize() { return (m_nFontStyle & WKG_FONT_AUTOSIZE) ? CalcAutoFontSize() : m_nFontSize; }

void WKGraphTitle::RefreshText() {
  if (m_bFixedText || !m_pGraph) return;
  CString text;
  m_pGraph->GetDataSetAnnotation(&text, m_pGraph->GetAnnotationCode());
  SetText(text, m_nJustification);
}

void WKGraphTitle::CreateFont() {
  if (!HasDrawContext() || !m_pGraph) return;
  m_font.Detach();
  CDC* dc = TextDC();
  HDC attr = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->GetSafeHdc()) : nullptr;
  HFONT font = m_pGraph->GetChartFont(m_strFace, GetFontSize(), m_nFontStyle, 0, attr, m_pLogFont);
  if (font) m_font.Attach(font);
}

int WKGraphTitle::CountLines(CString text) {
  if (text.IsEmpty()) return 0;
  int n = 1;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] == '\n') ++n;
  return n;
}

int WKGraphTitle::BreakLines(const char* text, int length, const RECT* rect, int wrap, int* starts, int* lengths,
                             int maxLines) {
  if (!text || maxLines <= 0) return 0;
  int n = length < 0 ? (int)std::strlen(text) : length;
  long limit;
  if (wrap && rect) {
    limit = rect->right - rect->left + 1;
  } else {
    SIZE out{0, 0};
    if (m_pGraph) m_pGraph->GetOutputSize(&out);
    limit = out.cx;
  }
  int lines = 0;
  int start = 0;
  int paraEnd = -1;  // the end of the paragraph being broken (its line break, or n)
  while (lines < maxLines && start < n) {
    int pos = start;
    int words = 0;
    int lastWordStart = start;
    int extent = 0;
    bool atBreak = false;
    bool over = false;
    int wordEnd = start;
    for (;;) {
      int p = pos;
      while (p < n && IsBlank(text[p])) ++p;
      if (p >= n) {
        pos = p;
        break;
      }
      if (IsBreak(text[p])) {
        pos = p;
        atBreak = true;
        break;
      }
      int wordStart = p;
      // a word runs to the next place a line may break (a blank, or between
      // ideographs, between Thai words: quilex::IsLineBreakPos), looked for
      // in its own paragraph only (each paragraph is looked through once)
      if (paraEnd < p) {
        paraEnd = p;
        while (paraEnd < n && !IsBreak(text[paraEnd])) ++paraEnd;
      }
      const int brk = (int)quilex::NextLineBreak(text, (size_t)paraEnd, (size_t)p);
      while (p < brk && !IsBlank(text[p]) && !IsBreak(text[p])) {
        // a multi-byte character counts whole
        unsigned char c = (unsigned char)text[p];
        int step = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
        p = std::min(n, p + step);
      }
      // with wrapping the extent so far decides at every word; without it
      // only where the line stops, so it is measured there
      if (wrap) extent = TextWidthUpTo(text + start, p - start, limit);
      wordEnd = p;
      ++words;
      lastWordStart = wordStart;
      while (p < n && IsBlank(text[p])) ++p;
      pos = p;
      if (wrap && extent > limit) {
        over = true;
        break;
      }
      if (pos >= n) break;
      if (IsBreak(text[pos])) {
        atBreak = true;
        break;
      }
    }
    if (!wrap && words > 0) extent = TextWidthUpTo(text + start, wordEnd - start, limit);
    starts[lines] = start;
    auto skipBreak = [&](int p) {
      if (p < n && text[p] == '\r') {
        ++p;
        if (p < n && text[p] == '\n') ++p;
      } else if (p < n && text[p] == '\n') {
        ++p;
      }
      return p;
    };
    if (atBreak && !over && extent <= limit) {
      lengths[lines] = pos - start;
      ++lines;
      int next = skipBreak(pos);
      if (next >= n) {
        if (lines < maxLines) {
          starts[lines] = next;
          lengths[lines] = 0;
          ++lines;
        }
        break;
      }
      start = next;
      continue;
    }
    if (wrap && over) {
      if (words > 1) {
        lengths[lines] = lastWordStart - start;
        ++lines;
        start = lastWordStart;
      } else {
        lengths[lines] = pos - start;
        ++lines;
        start = IsBreak(pos < n ? text[pos] : 'x') ? skipBreak(pos) : pos;
      }
      continue;
    }
    lengths[lines] = pos - start;
    ++lines;
    break;
  }
  return lines;
}

int WKGraphTitle::MeasuredLines(const char* text, int wrap, int width, int maxLines, std::vector<int>& starts,
                                std::vector<int>& lengths) {
  const int n = (int)std::strlen(text);
  RECT r{0, 0, 0, 0};
  if (!wrap || width <= 0) {
    SIZE os{0, 0};
    if (m_pGraph) m_pGraph->GetOutputSize(&os);
    width = os.cx;
  }
  r.right = width - 1;
  maxLines = std::min(maxLines, n + 2);
  starts.assign((size_t)maxLines, 0);
  lengths.assign((size_t)maxLines, 0);
  return BreakLines(text, n, &r, wrap, starts.data(), lengths.data(), maxLines);
}

SIZE* WKGraphTitle::MeasureText(SIZE* out, const char* text, int wrap, int width) {
  if (!out) return out;
  *out = SIZE{0, 0};
  if (!text || !*text) return out;
  std::vector<int> starts, lengths;
  const int lines = MeasuredLines(text, wrap, width, INT_MAX, starts, lengths);
  int widest = 0;
  for (int i = 0; i < lines; ++i) {
    int len = lengths[i];
    // A line ended by wrapping counts up to the next word, its blanks
    // included; other lines end with their last word.
    bool wrapped = i + 1 < lines && starts[i] + len == starts[i + 1];
    if (!wrapped)
      while (len > 0 && IsBlank(text[starts[i] + len - 1])) --len;
    widest = std::max(widest, TextWidth(text + starts[i], len));
  }
  *out = SIZE{widest, WKGTruncCoord((double)lines * LineHeight())};
  return out;
}

void WKGraphTitle::DrawTextBlock(const CString& text, const RECT* rect, int wrap) {
  CDC* dc = TextDC();
  if (text.IsEmpty() || !rect || !dc) return;
  RECT r = *rect;
  int lh = LineHeight();
  int n = text.GetLength();
  // the block is centred when it is less high than the rectangle: its
  // lines are counted as measuring breaks them, only as far as that decides
  const int room = lh > 0 ? std::max(1, (r.bottom - r.top) / lh + 1) : INT_MAX;
  std::vector<int> starts, lengths;
  const long long high = (long long)MeasuredLines(text, wrap, r.right - r.left, room, starts, lengths) * lh;
  starts.assign(kMaxDrawnLines, 0);
  lengths.assign(kMaxDrawnLines, 0);
  int lines = BreakLines(text, n, &r, wrap, starts.data(), lengths.data(), kMaxDrawnLines);
  int y = (int)std::max<long long>(r.top, r.top + ((long long)r.bottom - r.top - high) / 2);
  UINT oldAlign = dc->GetTextAlign();
  int f = (m_nFontStyle & WKG_FONT_EMBOSS) ? 1 : (m_nFontStyle & WKG_FONT_ENGRAVE) ? -1 : 0;
  int dx = 0, dy = 0;
  if (f) {
    dx = (int)((GetPrintScaleX(dc) + 0.5) * f);
    dy = (int)((GetPrintScaleY(dc) + 0.5) * f);
  }
  const char* s = text;
  for (int i = 0; i < lines; ++i) {
    int len = lengths[i];
    while (len > 0 && IsBlank(s[starts[i] + len - 1])) --len;
    int x;
    if (m_nJustification == 1) {
      x = r.right;
      dc->SetTextAlign(TA_RIGHT | TA_TOP);
    } else if (m_nJustification == 2) {
      x = (int)(((long long)r.left + r.right) / 2);
      dc->SetTextAlign(TA_CENTER | TA_TOP);
    } else {
      x = r.left;
      dc->SetTextAlign(TA_LEFT | TA_TOP);
    }
    if (len > 0) {
      if (f) {
        COLORREF keep = dc->GetTextColor();
        dc->SetTextColor(0xFFFFFF);
        dc->ExtTextOut(x + dx, y + dy, ETO_CLIPPED, &r, s + starts[i], (UINT)len, nullptr);
        dc->SetTextColor(0);
        dc->ExtTextOut(x - dx, y - dy, ETO_CLIPPED, &r, s + starts[i], (UINT)len, nullptr);
        dc->SetTextColor(keep);
      }
      COLORREF keep = dc->SetTextColor(GetTextColor());
      dc->ExtTextOut(x, y, ETO_CLIPPED, &r, s + starts[i], (UINT)len, nullptr);
      dc->SetTextColor(keep);
    }
    if ((long long)y + lh > r.bottom) break;  // the next line is below the rectangle
    y += lh;
  }
  dc->SetTextAlign(oldAlign);
}

WKGraphTitle::TextState WKGraphTitle::BeginText() {
  TextState st;
  st.dc = TextDC();
  if (!st.dc) return st;
  if (m_font.GetSafeHandle()) st.font = WKGSelect(st.dc, &m_font);
  st.color = st.dc->SetTextColor(m_crText);
  st.mode = st.dc->SetBkMode(TRANSPARENT);
  return st;
}

void WKGraphTitle::EndText(const TextState& st) {
  if (!st.dc) return;
  st.dc->SetBkMode(st.mode);
  if (st.font) WKGSelect(st.dc, st.font);
  st.dc->SetTextColor(st.color);
}

void WKGraphTitle::RenewFont() {
  CDC* dc = TextDC();
  bool printing = dc && dc->IsPrinting();
  if (printing || m_bDirty || (m_nFontStyle & WKG_FONT_AUTOSIZE)) m_bFontDirty = 1;
  if (m_bFontDirty) CreateFont();
  if (!printing) m_bFontDirty = 0;
}

int WKGraphTitle::PrepareText() {
  RefreshText();
  RenewFont();
  return (m_nFontStyle & WKG_FONT_NOWRAP) ? 0 : 1;
}

void WKGraphTitle::DrawContents() {
  if (!m_bDrawEnabled || !HasDrawContext()) return;
  int wrap = PrepareText();
  TextState st = BeginText();
  RECT r = GetInnerRect(m_rect.CalcDeviceRect(m_pDC, m_pWnd));
  DrawTextBlock(m_strText, &r, wrap);
  EndText(st);
}

int WKGraphTitle::SeenFontSize(int size) const {
  if (!m_pGraph) return size;
  const RECT& a = m_pGraph->m_rcDraw;
  const long long side = std::max((long long)a.right - a.left, (long long)a.bottom - a.top);
  return side > 0 && side < size ? (int)side : size;
}

int WKGraphTitle::FitsIn(const char* text, int wrap, int width, int height) {
  if (!text || !*text) return -1;
  // nothing but blanks and line breaks measures 0 wide at any size
  if (std::strspn(text, " \r\n") == std::strlen(text)) return -1;
  const int lh = LineHeight();
  if (lh <= 0) return -1;
  if (height <= lh || width <= 0) return 0;
  // lines * lh < height: as many lines as that allows, and one more tells
  // that there are more
  const int most = (height - 1) / lh;
  std::vector<int> starts, lengths;
  const int lines = MeasuredLines(text, wrap, width, most + 1, starts, lengths);
  if (lines > most) return 0;
  for (int i = 0; i < lines; ++i) {
    int len = lengths[i];
    const bool wrapped = i + 1 < lines && starts[i] + len == starts[i + 1];
    if (!wrapped)
      while (len > 0 && IsBlank(text[starts[i] + len - 1])) --len;
    if (TextWidthUpTo(text + starts[i], len, width) >= width) return 0;
  }
  return 1;
}

// The size search: up by two steps from 10 points while the text fits,
// then down by one step until it does.  Each size is measured only as far
// as the box shows the text.  A title on one line fits the less the larger
// its font, so its walk is found by halving, measuring a few sizes instead
// of every one; a wrapped title may fit again at a larger size (a line a
// word leaves keeps the blank before it) and is walked size by size.
int WKGraphTitle::CalcAutoFontSize() {
  if (!HasDrawContext() || !m_pGraph) return -10;
  CDC* chartDC = TextDC();
  RECT r = GetInnerRect(m_rect.CalcDeviceRect(chartDC, m_pWnd));
  int W = r.right - r.left, H = SeenFontSize(r.bottom - r.top);
  int wrap = (m_nFontStyle & WKG_FONT_NOWRAP) ? 0 : 1;
  int s = std::max(1, (int)GetPrintScaleY(m_pDC));
  int dpi = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 96;
  const long long p0 = MulDiv(10, dpi, 72);
  bool empty = false;
  auto fits = [&](long long p) {
    HDC out = chartDC ? chartDC->GetSafeHdc() : nullptr;
    HFONT font = m_pGraph->GetChartFont(m_strFace, -(int)p, m_nFontStyle, 0, out, nullptr);
    CDC* dc = m_pDC ? m_pDC : chartDC;
    HGDIOBJ old = dc ? WKGSelect(dc, font) : nullptr;
    const int f = FitsIn(m_strText, wrap, W, H);
    if (dc) WKGSelect(dc, old);
    if (f < 0) empty = true;
    return f > 0;
  };
  const long long least = 3LL * s;
  if (wrap) {
    long long p = p0;
    bool growing = true;
    // each step changes p by at least 1; the bound only guards absurd sizes
    for (int guard = 0; p >= least && guard < 100000; ++guard) {
      if (growing && p > H) {
        growing = false;
        p = H;
        continue;
      }
      const bool f = fits(p);
      if (empty) return -10;
      if (growing) {
        if (f) {
          p += 2 * s;
        } else {
          growing = false;
          p -= s;
        }
      } else {
        if (f) break;
        p -= s;
      }
    }
    return -(int)p;
  }
  // down by one step from x until a size fits: the first of x, x - s, ...
  // that fits, or the first below the least size when none does
  auto shrink = [&](long long x) -> long long {
    if (x < least) return x;
    const long long last = (x - least) / s;  // x - last * s is the smallest tried
    if (fits(x) || empty) return x;
    long long lo = 0, hi = last + 1;  // no fit up to lo; the first fit at hi (last + 1: none)
    while (hi - lo > 1) {
      const long long mid = lo + (hi - lo) / 2;
      if (fits(x - mid * s)) hi = mid;
      else lo = mid;
    }
    return x - hi * s;
  };
  long long p;
  if (p0 < least) {
    p = p0;
  } else if (p0 > H) {
    p = shrink(H);
  } else if (!fits(p0)) {
    p = empty ? p0 : shrink(p0 - s);
  } else {
    // up by two steps while it fits and stays within the box: the first
    // size that does not fit (or passes H), by halving
    const long long top = (H - p0) / (2LL * s);  // p0 + top * 2s is the largest within H
    long long lo = 0, hi = top + 1;              // fits up to lo; the first no-fit at hi (top + 1: passes H)
    for (long long step = 1; lo + step < hi; step *= 2) {
      if (fits(p0 + (lo + step) * 2 * s)) {
        lo += step;
      } else {
        hi = lo + step;
        break;
      }
    }
    while (hi - lo > 1) {
      const long long mid = lo + (hi - lo) / 2;
      if (fits(p0 + mid * 2 * s)) lo = mid;
      else hi = mid;
    }
    p = hi > top ? shrink(H) : shrink(p0 + hi * 2 * s - s);
  }
  if (empty) return -10;
  return -(int)p;
}

void WKGraphTitle::SetLogFont(const LOGFONT* lf) {
  if (!lf) {
    m_pLogFont = nullptr;
    return;
  }
  m_logFont = *lf;
  m_pLogFont = &m_logFont;
  if (lf->lfFaceName[0]) m_strFace = CString(lf->lfFaceName, (int)strnlen(lf->lfFaceName, LF_FACESIZE));
  if (lf->lfHeight != 0) SetFontSize(lf->lfHeight > 0 ? -lf->lfHeight : lf->lfHeight);
  unsigned bits = 0;
  if (lf->lfWeight > 500) bits |= WKG_FONT_BOLD;
  if (lf->lfItalic) bits |= WKG_FONT_ITALIC;
  if (lf->lfUnderline) bits |= WKG_FONT_UNDERLINE;
  if (lf->lfStrikeOut) bits |= WKG_FONT_STRIKEOUT;
  m_nFontStyle = (m_nFontStyle & ~0xFFu) | bits;
}

void WKGraphTitle::Serialize(CArchive& ar) {
  WKGraphComponent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nJustification << (DWORD)m_crText << m_nFontSize << m_nFontStyle << m_strText << m_strFace << m_bFixedText;
    return;
  }
  DWORD color;
  ar >> m_nJustification >> color >> m_nFontSize >> m_nFontStyle >> m_strText >> m_strFace;
  m_crText = color;
  m_bFontDirty = 1;
  if (GetSerialVersion(ar) >= 3) ar >> m_bFixedText;
}

// ---- resizable title -------------------------------------------------------------------

CScale WKGraphTitleResizeable::GetVersionRecord() {
  CScale v;
  v.m_dMax = 0.0;
  v.m_dMin = 4.0;
  v.m_bEmpty = 1;
  return v;
}

void WKGraphTitleResizeable::Serialize(CArchive& ar) {
  WKGraphTitle::Serialize(ar);
  if (ar.IsStoring()) ar << m_bFitToText;
  else if (GetSerialVersion(ar) >= 4) ar >> m_bFitToText;
}

void WKGraphTitleResizeable::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  WKGraphRect kept = m_rect;
  m_rect.CalcDeviceRect(dc, wnd);
  struct Done {
    WKGraphTitleResizeable* t;
    WKGraphRect& kept;
    ~Done() {
      t->m_bHasDC = 0;
      t->m_bDirty = 0;
      t->m_bMeasuring = 0;
      t->m_rect = kept;
    }
  } done{this, kept};
  if (GetFitToText()) {
    m_bMeasuring = 1;
    DrawContents();
    m_layoutRect = m_rect;
  } else {
    m_layoutRect = m_rect;
    m_layoutRect.CalcDeviceRect(dc, wnd);
  }
  m_bMeasuring = 0;
  DrawFill();
  DrawShadow();
  DrawFrame();
  DrawContents();
}

void WKGraphTitleResizeable::DrawContents() {
  if (!m_bDrawEnabled || !HasDrawContext()) return;
  if (m_bMeasuring && !GetFitToText()) return;
  int wrap = PrepareText();
  TextState st = BeginText();
  RECT r = GetInnerRect(m_rect.GetDeviceRect());
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (!m_bMeasuring) {
    DrawTextBlock(m_strText, &r, wrap);
    EndText(st);
    return;
  }
  SIZE sz;
  MeasureText(&sz, m_strText, wrap, r.right - r.left);
  RECT F;
  F.left = (r.left + r.right) / 2 - sz.cx / 2;
  F.right = F.left + sz.cx;
  F.top = (r.top + r.bottom) / 2 - sz.cy / 2;
  F.bottom = F.top + sz.cy;
  int gx = GetBorderWidth() + WKGTruncCoord(GetMarginX()), gy = GetBorderWidth() + WKGTruncCoord(GetMarginY());
  ::InflateRect(&F, gx, gy);
  RECT A = m_pGraph ? m_pGraph->m_rcDraw : RECT{0, 0, 0, 0};
  if (F.right > A.right) {
    ::OffsetRect(&F, A.right - F.right, 0);
    if (F.left < 0) F.left = 0;
  } else if (F.left < 0) {
    ::OffsetRect(&F, -F.left, 0);
    if (F.right > A.right) F.right = A.right;
  }
  if (F.top < 0) {
    ::OffsetRect(&F, 0, -F.top);
    if (F.bottom > A.bottom) F.bottom = A.bottom;
  } else if (F.bottom > A.bottom) {
    ::OffsetRect(&F, 0, A.bottom - F.bottom);
    if (F.top < 0) F.top = 0;
  }
  WKGraphRect copy = m_rect;
  copy.SetDeviceRect(&F, m_pDC);
  if (m_rect.m_dLeft == -1.0) {
    copy.m_dRight = copy.m_dRight - copy.m_dLeft;
    copy.m_dLeft = -1.0;
  }
  if (m_rect.m_dTop == -1.0) {
    copy.m_dBottom = copy.m_dBottom - copy.m_dTop;
    copy.m_dTop = -1.0;
  }
  if (m_rect.m_dRight == -1.0) copy.m_dRight = -1.0;
  if (m_rect.m_dBottom == -1.0) copy.m_dBottom = -1.0;
  m_rect = copy;
  m_rect.CalcDeviceRect(m_pDC, m_pWnd);
  EndText(st);
}

WKGraphRect WKGraphTitleResizeable::GetLayoutRect(CDC* dc, CWnd* wnd) {
  m_layoutRect = m_rect;
  if (GetFitToText()) {
    m_pWnd = wnd;
    m_pDC = dc;
    m_bHasDC = 1;
    if (m_pGraph) m_pGraph->PrepareDrawContext(dc, wnd);
    WKGraphRect kept = m_rect;
    m_rect.CalcDeviceRect(dc, wnd);
    m_bMeasuring = 1;
    DrawContents();
    m_bMeasuring = 0;
    m_bHasDC = 0;
    if (m_pGraph) m_pGraph->ReleaseDrawContext();
    m_layoutRect = m_rect;
    m_rect = kept;
  } else {
    m_layoutRect.CalcDeviceRect(m_pDC, m_pWnd);
  }
  return m_layoutRect;
}
