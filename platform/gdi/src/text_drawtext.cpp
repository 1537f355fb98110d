// DrawText's paragraphs: a text cut into lines (at its line breaks, and
// where DT_WORDBREAK wraps it), its tabs expanded, its prefixes taken out
// and underlined, its lines shortened with an ellipsis, placed in the
// rectangle, then drawn or measured (DT_CALCRECT).
//
// For every caller: each line is drawn from the layout it is measured with;
// a wrapped line ends at the last break up to which it fits (blanks at the
// break take no room), and a word wider than the line stays whole.  Relies
// on text_fonts.cpp for the DC's font, on text_layout.cpp and text_runs.cpp
// to measure and draw the lines and on text_breaks.cpp for where they may
// break.
#include <platform/linebreaks.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "text_internal.h"

using namespace quilex::gdi;

namespace {

int Len(LPCTSTR s, int n) { return s ? (n < 0 ? (int)std::strlen(s) : n) : 0; }

struct Line {
  std::string text;
  int ul = -1;  // byte index of the underlined (prefixed) character
};

int Width(HDC hdc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(hdc, s.data(), (int)s.size(), &sz);
  return sz.cx;
}

std::string ExpandTabs(HDC hdc, DeviceContext* dc, const std::string& s, int tabLen) {
  if (s.find('\t') == std::string::npos) return s;
  std::string out;
  int avg = std::max<LONG>(1, (LONG)std::lround(DeviceMetrics(dc).tmAveCharWidth / std::fabs(dc->ScaleX())));
  int every = avg * tabLen;
  int spaceW = std::max(1, Width(hdc, " "));
  for (char c : s) {
    if (c == '\t') {
      int pos = Width(hdc, out);
      int next = (pos / every + 1) * every;
      do out += ' ';
      while (Width(hdc, out) < next && (int)out.size() < 4096 && spaceW > 0);
    } else {
      out += c;
    }
  }
  return out;
}

// "&x" underlines x, "&&" is "&".
Line StripPrefix(const std::string& s, bool keep) {
  Line l;
  if (keep) {
    l.text = s;
    return l;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && l.ul < 0) l.ul = (int)l.text.size();
    } else if (s[i] == '&') {
      continue;
    }
    l.text += s[i];
  }
  return l;
}

// The end of the underlined (prefixed) character of a line, -1 without one.
int LineUnderlineEnd(const Line& l) {
  if (l.ul < 0) return l.ul;
  for (int b : CharStarts(l.text.data(), (int)l.text.size()))
    if (b > l.ul) return b;
  return (int)l.text.size();
}

std::string Ellipsize(HDC hdc, const std::string& s, int maxW) {
  if (Width(hdc, s) <= maxW) return s;
  auto starts = CharStarts(s.data(), (int)s.size());
  for (size_t k = starts.size(); k-- > 0;) {
    std::string t = s.substr(0, (size_t)starts[k]) + "...";
    if (Width(hdc, t) <= maxW || k == 0) return t;
  }
  return "...";
}

// Draws one line of DrawText at logical top `y`, placed in `r` by the
// horizontal alignment of `fmt`.
void DrawTextLine(HDC hdc, DeviceContext* dc, Realized* rf, bool symbols, const char* text, int len, int ul, int ulEnd,
                  const RECT& r, UINT fmt, int y, const IRect* clip) {
  // the line's layout gives its width too (the same as measuring it)
  Layout lay;
  int w;
  if (symbols) {
    w = Width(hdc, std::string(text, (size_t)len));
  } else {
    MakeLayout(lay, dc, rf, text, len, ul, ulEnd, true, !DrawsDirect(dc, rf));
    w = (int)std::lround(WidthOf(lay, rf) / std::fabs(dc->ScaleX()));
  }
  int x = r.left;
  if (fmt & DT_CENTER) x = r.left + ((r.right - r.left) - w) / 2;
  else if (fmt & DT_RIGHT) x = r.right - w;
  double dx = dc->DevX(x), dy = dc->DevY(y);
  bool opaque = dc->st.bkMode == OPAQUE;
  if (symbols) DrawRun(dc, dx, dy, dx, dy, text, len, opaque, ul, ulEnd);
  else DrawLayout(dc, rf, lay, WidthOf(lay, rf), dx, dy, dx, dy, opaque, clip);
}

// Whether DrawText shows the text as one line as it stands: no line
// breaks, tabs, prefixes, ellipses or margins to work out (a grid cell's
// text, drawn thousands of times a paint).
bool DrawnAsItStands(DeviceContext* dc, const char* text, int n, UINT fmt, const DRAWTEXTPARAMS* params) {
  if (params ||
      (fmt & (DT_CALCRECT | DT_EXPANDTABS | DT_TABSTOP | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)))
    return false;
  if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) return false;
  if (std::memchr(text, '\r', (size_t)n) || std::memchr(text, '\n', (size_t)n)) return false;
  if (!(fmt & DT_NOPREFIX) && std::memchr(text, '&', (size_t)n)) return false;
  return !IsSymbolFont(dc);
}

}  // namespace

int DrawTextEx(HDC hdc, LPTSTR text, int count, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* params) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !rc || !text) return 0;
  // DT_RTLREADING: the lines read right to left, as TA_RTLREADING makes them
  if ((fmt & DT_RTLREADING) && !RightToLeftReading(dc)) {
    dc->st.textAlign |= TA_RTLREADING;
    const int r = DrawTextEx(hdc, text, count, rc, fmt, params);
    dc->st.textAlign &= ~(UINT)TA_RTLREADING;
    return r;
  }
  int n = Len(text, count);
  if (n == 0) {  // nothing to draw or measure
    if (fmt & DT_CALCRECT) rc->right = rc->left, rc->bottom = rc->top;
    return 0;
  }
  if (DrawnAsItStands(dc, text, n, fmt, params)) {
    const TEXTMETRIC& tm = DeviceMetrics(dc);
    const int lineH = (int)std::lround((tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0)) /
                                       std::fabs(dc->ScaleY()));
    const RECT r = *rc;
    int y = r.top;
    if (fmt & DT_SINGLELINE) {
      if (fmt & DT_VCENTER) y = r.top + ((r.bottom - r.top) - lineH) / 2;
      else if (fmt & DT_BOTTOM) y = r.bottom - lineH;
    }
    if (!dc->Target()) return 0;
    const IRect box = dc->DevRect(r.left, r.top, r.right, r.bottom);
    DrawTextLine(hdc, dc, CurrentFont(dc), false, text, n, -1, -1, r, fmt, y, (fmt & DT_NOCLIP) ? nullptr : &box);
    return (fmt & (DT_VCENTER | DT_BOTTOM)) ? (y - r.top) + lineH : lineH;
  }
  std::string s(text, (size_t)n);
  int tabLen = (fmt & DT_TABSTOP) ? (int)((fmt >> 8) & 0xFF) : 8;
  if (params && params->iTabLength > 0) tabLen = params->iTabLength;
  if (tabLen <= 0) tabLen = 8;
  if (fmt & DT_TABSTOP) fmt &= ~0xFF00u;  // the high byte held the tab length
  RECT r = *rc;
  if (params) r.left += params->iLeftMargin, r.right -= params->iRightMargin;
  int maxW = r.right - r.left;
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  double sy = std::fabs(dc->ScaleY());
  int lineH = (int)std::lround((tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0)) / sy);

  // split into lines
  std::vector<std::string> paras;
  if (fmt & DT_SINGLELINE) {
    std::string one;
    for (char c : s) one += (c == '\r' || c == '\n') ? ' ' : c;
    paras.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      } else {
        cur += s[i];
      }
    }
    paras.push_back(cur);
  }
  std::vector<Line> lines;
  for (std::string& p : paras) {
    if (fmt & DT_EXPANDTABS) p = ExpandTabs(hdc, dc, p, tabLen);
    Line pl = StripPrefix(p, (fmt & DT_NOPREFIX) != 0);
    if (fmt & DT_HIDEPREFIX) pl.ul = -1;  // prefixes are processed but not underlined
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE) && Width(hdc, pl.text) > maxW) {
      // greedy breaking where a line may break (after spaces, between
      // ideographs, between Thai words: quilex::IsLineBreakPos), the blanks
      // at a break dropped; a word wider than the line stays whole
      std::string& t = pl.text;
      auto blank = [](char c) { return c == ' ' || c == '\t'; };
      auto trimmed = [&](size_t from, size_t to) {
        while (to > from && blank(t[to - 1])) --to;
        return to;
      };
      size_t pos = 0;
      while (pos < t.size()) {
        // the places a line from pos may break, found as far as they are looked at
        std::vector<size_t> breaks{quilex::NextLineBreak(t.data(), t.size(), pos)};
        auto breakAt = [&](size_t k) {
          while (breaks.size() <= k && breaks.back() < t.size())
            breaks.push_back(quilex::NextLineBreak(t.data(), t.size(), breaks.back()));
          return std::min(k, breaks.size() - 1);
        };
        // (blanks before a break take no room, nor do those that end the
        // paragraph: "Selected Event : " keeps its colon on the line)
        auto fits = [&](size_t next) { return Width(hdc, t.substr(pos, trimmed(pos, next) - pos)) <= maxW; };
        // the last break up to which every one fits: the first word is
        // always taken; then steps of 1, 2, 4... breaks until one does not
        // fit, and halving (a line of ideographs has a break at every one)
        size_t good = 0, bad = 0;
        for (size_t step = 1;; step *= 2) {
          const size_t k = breakAt(good + step);
          if (k == good) break;  // (the paragraph's end fits)
          if (!fits(breaks[k])) {
            bad = k;
            break;
          }
          good = k;
        }
        while (bad > good + 1) {
          const size_t mid = good + (bad - good) / 2;
          if (fits(breaks[mid])) good = mid;
          else bad = mid;
        }
        const size_t end = breaks[good];
        Line l;
        l.text = t.substr(pos, trimmed(pos, end) - pos);
        if (pl.ul >= (int)pos && pl.ul < (int)(pos + l.text.size())) l.ul = pl.ul - (int)pos;
        lines.push_back(l);
        pos = end;
        while (pos < t.size() && blank(t[pos])) ++pos;
      }
      if (t.empty()) lines.push_back(Line{});
    } else {
      lines.push_back(pl);
    }
  }
  if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& l : lines) {
      std::string e = Ellipsize(hdc, l.text, maxW);
      if (e != l.text) {
        l.text = e;
        if (l.ul >= (int)e.size() - 3) l.ul = -1;
      }
    }

  int total = lineH * (int)lines.size();
  if (fmt & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, Width(hdc, l.text));
    rc->right = ClampToInt((int64_t)rc->left + w + (params ? (int64_t)params->iLeftMargin + params->iRightMargin : 0));
    rc->bottom = rc->top + total;
    if (params) params->uiLengthDrawn = (UINT)n;
    return total;
  }
  int y = r.top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER) y = r.top + ((r.bottom - r.top) - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = r.bottom - lineH;
  }
  cairo_t* cr = dc->Target();
  if (!cr) return 0;
  // text is clipped as it is drawn; the symbols of the caption-button font through the context
  const bool symbols = IsSymbolFont(dc);
  const IRect box = dc->DevRect(r.left, r.top, r.right, r.bottom);
  const IRect* clip = (fmt & DT_NOCLIP) ? nullptr : &box;
  if (clip && symbols) {
    cairo_save(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.W(), box.H());
    cairo_clip(cr);
  }
  UINT align = dc->st.textAlign;
  dc->st.textAlign = TA_LEFT | TA_TOP | (align & TA_RTLREADING);
  Realized* rf = CurrentFont(dc);
  for (const Line& l : lines) {
    if (!l.text.empty())
      DrawTextLine(hdc, dc, rf, symbols, l.text.data(), (int)l.text.size(), l.ul, LineUnderlineEnd(l), r, fmt, y, clip);
    y += lineH;
  }
  dc->st.textAlign = align;
  if (clip && symbols) cairo_restore(cr);
  if (params) params->uiLengthDrawn = (UINT)n;
  int first = r.top;
  if (fmt & DT_SINGLELINE) first = (fmt & (DT_VCENTER | DT_BOTTOM)) ? y - lineH : r.top;
  return (fmt & (DT_VCENTER | DT_BOTTOM)) ? (first - r.top) + total : total;
}

int DrawText(HDC hdc, LPCTSTR text, int count, LPRECT rc, UINT fmt) {
  return DrawTextEx(hdc, const_cast<LPTSTR>(text), count, rc, fmt, nullptr);
}
