// Drawing the rich edit control, and formatting a range onto a page
// (EM_FORMATRANGE).
//
// For every caller: each run of one format is drawn where the measuring of
// its line puts it, the selection where the run's layout shows the selected
// characters (GetTextRanges), a selected line break as a small block after
// its line.  A range is laid out at the page's resolution, and a line that
// does not fit goes to the next page.  Relies on richlines.cpp for pieces,
// positions and lines, and on richlayout.cpp for the window's lines.
#include <platform/gdisurface.h>
#include <platform/richedit.h>

#include <algorithm>
#include <map>
#include <vector>

#include "control.h"
#include "richlines.h"

namespace quilex::controls::rich {

// ---- drawing ----

COLORREF TextColorOf(const CharFmt& f) { return (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color; }

// Draws [a, b) of a line (its tabs counting from a) with its top at y and
// its left at x; answers where it ends.
int DrawStretch(const Doc& doc, const Measure& m, size_t a, size_t b, int x, int y, int ascent, size_t selA,
                size_t selB, int lineHeight) {
  if (b <= a) return 0;
  const std::string& t = doc.Text();
  const std::vector<int> xs = Xs(doc, m, a, b);
  auto xAt = [&](size_t p) { return p <= a ? 0 : xs[p - 1 - a]; };
  SetBkMode(m.dc, TRANSPARENT);
  for (const Piece& p : Pieces(doc, a, b)) {
    if (t[p.from] == '\t' || t[p.from] == '\v') continue;
    const CharFmt& f = doc.Format(p.fmt);
    HGDIOBJ old = SelectObject(m.dc, m.font(p.fmt));
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    const int py = y + ascent - tm.tmAscent - MulDiv((int)f.offset, m.dpiX, 1440);
    const int px = x + xAt(p.from);
    const size_t sa = std::max(selA, p.from), sb = std::min(selB, p.to);
    SetTextColor(m.dc, TextColorOf(f));
    TextOut(m.dc, px, py, t.data() + p.from, (int)(p.to - p.from));
    // the selected characters where the run's layout shows them (in pieces
    // where the direction changes inside it)
    if (sa < sb)
      for (const auto& [left, right] : quilex::GetTextRanges(m.dc, t.data() + p.from, (int)(p.to - p.from),
                                                             (int)(sa - p.from), (int)(sb - p.from))) {
        RECT sel{px + left, y, px + right, y + lineHeight};
        FillRect(m.dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SaveDC(m.dc);
        IntersectClipRect(m.dc, sel.left, sel.top, sel.right, sel.bottom);
        SetTextColor(m.dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(m.dc, px, py, t.data() + p.from, (int)(p.to - p.from));
        RestoreDC(m.dc, -1);
      }
    SelectObject(m.dc, old);
  }
  return xAt(b);
}

// Whether the break after line [a, b) is selected: it shows as a small
// block after the line, at x.
bool BreakSelected(const Doc& doc, size_t b, size_t selA, size_t selB) {
  return selA <= b && selB > b && b < doc.Size();
}
void DrawSelectedBreak(const Measure& m, int x, int y, int lineHeight) {
  RECT sel{x, y, x + 4, y + lineHeight};
  FillRect(m.dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
}

// Draws the line [a, b) with its top at y and its left at x: what it shows,
// up to `shown` (its overflow is not drawn).
void DrawLine(const Doc& doc, const Measure& m, size_t a, size_t b, size_t shown, int x, int y, int ascent, size_t selA,
              size_t selB, int lineHeight) {
  const int end = DrawStretch(doc, m, a, std::min(b, shown), x, y, ascent, selA, selB, lineHeight);
  if (BreakSelected(doc, b, selA, selB)) DrawSelectedBreak(m, x + end, y, lineHeight);
}

void Paint(HWND h, RichState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  EnsureLayout(h, st);
  HBRUSH bg = st->sysBk ? nullptr : CreateSolidBrush(st->bk);
  FillRect(dc, &rc, bg ? bg : GetSysColorBrush(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_3DFACE));
  if (bg) DeleteObject(bg);
  const RECT fr = TextRect(h);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, rc.bottom);
  Measure m{dc, std::max(1, (int)(fr.right - fr.left)), 96, [st](uint16_t fi) { return ScreenFont(st, fi); }};
  const bool showSel = st->anchor != st->caret && !st->hideSel && (GetFocus() == h || (StyleOf(h) & ES_NOHIDESEL));
  const size_t selA = showSel ? st->SelStart() : 0, selB = showSel ? st->SelEnd() : 0;
  const size_t total = TotalLines(h, st);
  std::vector<editcore::LineRuns::Run> shown;
  if (Unwrapped(st)) SyncRuns(st);
  int y = fr.top;
  for (size_t l = st->topLine; l < total && y < rc.bottom; ++l) {
    const auto r9_ = LineAt(st, l);
    const auto p = r9_.first;
    const auto i = r9_.second;
    const LineL& ln = st->layout[p].lines[i];
    const size_t ps = st->doc.ParaStart(p), a = ps + ln.start, b = ps + ln.end;
    const int x = fr.left + AlignOffset(h, st, m, l);
    if (Unwrapped(st)) {
      // the runs the window shows (with room for glyphs that reach out of
      // their runs), each where the whole line puts it
      RunMeasure rm(st->doc, m);
      const int from = fr.left - x - 2 * ln.height, to = fr.right - x + 2 * ln.height;
      st->runs.Visible(l, from, to, rm, shown);
      for (const editcore::LineRuns::Run& r : shown)
        if (!r.tab) DrawStretch(st->doc, m, r.from, r.to, x + r.x, y, ln.ascent, selA, selB, ln.height);
      if (BreakSelected(st->doc, b, selA, selB))
        if (const int end = st->runs.Width(l, rm, to); end <= to) DrawSelectedBreak(m, x + end, y, ln.height);
    } else {
      DrawLine(st->doc, m, a, b, ps + std::min(ln.end, ln.shown), x, y, ln.ascent, selA, selB, ln.height);
    }
    y += std::max(1, ln.height);
  }
}

// EM_FORMATRANGE: lays [cpMin, cpMax) out into rc of the DC and draws it
// when asked; answers the first character that did not fit.
LRESULT FormatRange(RichState* st, BOOL render, FORMATRANGE* fr) {
  if (!fr) return 0;
  HDC dc = fr->hdc ? fr->hdc : fr->hdcTarget;
  if (!dc) return 0;
  const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  const RECT r{MulDiv(fr->rc.left, dpiX, 1440), MulDiv(fr->rc.top, dpiY, 1440), MulDiv(fr->rc.right, dpiX, 1440),
               MulDiv(fr->rc.bottom, dpiY, 1440)};
  const Doc& doc = st->doc;
  const size_t end = fr->chrg.cpMax < 0 ? doc.Size() : std::min<size_t>((size_t)fr->chrg.cpMax, doc.Size());
  size_t pos = doc.Snap((size_t)std::max<LONG>(0, fr->chrg.cpMin));
  std::map<uint16_t, HFONT> fonts;
  Measure m{dc, std::max(1, (int)(r.right - r.left)), dpiX, [&](uint16_t fi) {
              auto it = fonts.find(fi);
              if (it != fonts.end()) return it->second;
              return fonts[fi] = MakeFont(doc.Format(fi), dpiY);
            }};
  int y = r.top;
  bool any = false;
  if (render) SaveDC(dc);
  while (pos < end) {
    const size_t p = doc.ParaOf(pos);
    const size_t ps = doc.ParaStart(p);
    // the paragraph's lines as far as the page takes them
    Positions xs(doc, m, p, ps, 0);
    bool full = false;
    const size_t before = pos;
    for (size_t start = ps; start != std::string::npos;) {
      const LineL ln = BreakLine(doc, p, m, xs, start, st->defFmt, &start);
      const size_t a = ps + ln.start, b = ps + ln.end;
      if (b < pos || (b == pos && a < pos)) continue;  // lines before the start
      // A line that does not fit goes to the next page (unless the page is empty).
      if (any && y + ln.height > r.bottom) {
        full = true;
        break;
      }
      if (render) {
        const WORD al = doc.ParaAlign(p);
        int x = r.left;
        if (al == PFA_CENTER || al == PFA_RIGHT) {
          size_t e = std::min({b, end, ps + std::min(ln.end, ln.shown)});
          while (e > a && doc.Text()[e - 1] == ' ') --e;
          const int w = e > a ? Xs(doc, m, a, e).back() : 0;
          x += al == PFA_CENTER ? (m.width - w) / 2 : m.width - w;
        }
        DrawLine(doc, m, std::max(a, pos), std::min(b, end), ps + std::min(ln.end, ln.shown), x, y, ln.ascent, 0, 0,
                 ln.height);
      }
      y += ln.height;
      any = true;
      // Past the line (and its break, when the paragraph or line ends here).
      pos = b + ((b < doc.Size() && (doc.Text()[b] == '\r' || doc.Text()[b] == '\v')) ? 1 : 0);
      if (pos >= end) break;
    }
    if (full) break;
    if (pos == before) pos = doc.ParaEnd(p) + 1;  // at the very end of a paragraph: on to the next
  }
  if (render) RestoreDC(dc, -1);
  for (auto& [k, f] : fonts) DeleteObject(f);
  fr->rc.bottom = MulDiv(y, 1440, dpiY);
  return (LRESULT)std::min(pos, end);
}

}  // namespace quilex::controls::rich
