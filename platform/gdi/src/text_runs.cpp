// Drawing and measuring runs: TextOut and ExtTextOut, the extents of a text
// (GetTextExtentPoint32, GetTextExtentExPoint, GetCharWidth32) and tabbed
// text.
//
// For every caller: a run is drawn from the layout it is measured with, so
// its measured width is the width it covers; an upright run of glyphs on
// whole pixels goes straight into the target's pixels (text_glyphs.*), any
// other through Pango; the characters of the caption-button font are
// symbols, a cell each.  A font's underline and strike-out lie where the
// font asked for puts them, whichever font draws the characters.  Relies on
// text_fonts.cpp for the DC's font, on text_layout.cpp for runs and their
// widths and on text_caret.cpp for the edges of a run's characters.
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "direct_pixels.h"
#include "text_internal.h"

namespace quilex::gdi {

namespace {
// Symbols of the caption-button font in cells from device (x, y).
void DrawSymbols(DeviceContext* dc, Realized* rf, double x, double y, const char* text, int len, bool opaque) {
  int cell = SymbolCell(rf);
  HDC h = reinterpret_cast<HDC>(H(dc));
  for (int i = 0; i < len; ++i) {
    double cx = x + (double)i * cell;
    RECT r{(LONG)std::lround(dc->LogX(cx)), (LONG)std::lround(dc->LogY(y)), (LONG)std::lround(dc->LogX(cx + cell)),
           (LONG)std::lround(dc->LogY(y + cell))};
    if (opaque) {
      IRect d{(int)std::lround(cx), (int)std::lround(y), (int)std::lround(cx) + cell, (int)std::lround(y) + cell};
      PaintOp(
          dc, d,
          [&](cairo_t* cr) {
            SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
            cairo_rectangle(cr, d.x0, d.y0, d.W(), d.H());
            cairo_fill(cr);
          },
          R2_COPYPEN);
    }
    DrawSymbolGlyph(h, r, text[i], dc->st.text);
  }
}
}  // namespace

// Whether runs in the DC's font are drawn straight into its pixels (when
// their glyphs allow it): then they need no Pango layout.
bool DrawsDirect(DeviceContext* dc, Realized* rf) {
  const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  DirectTarget t;
  return f->lf.lfEscapement == 0 && rf->scaleX == 1 && DirectOk(dc, t);
}

namespace {
// Draws an upright run of whole-pixel glyphs straight into the target's
// pixels; false, with nothing drawn, when the target or the run does not allow it.
bool DrawGlyphsDirect(DeviceContext* dc, Realized* rf, const Layout& lay, int width, double x, double y, bool opaque,
                      const IRect* clip) {
  if (!lay.run || rf->scaleX != 1 || x != std::floor(x) || y != std::floor(y) || std::fabs(x) > 1e6 ||
      std::fabs(y) > 1e6)
    return false;
  DirectTarget t;
  if (!DirectOk(dc, t)) return false;
  dc->BeginDraw();
  const int ix = (int)x, iy = (int)y;
  const IRect limit = clip ? *clip : IRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  IRect dirty{};
  if (opaque) {
    const IRect cell = IRect{ix, iy, ix + width, iy + (int)rf->tm.tmHeight}.Intersect(limit);
    if (!cell.Empty()) FillDirect(t, cell, Opaque(dc->st.bk), dirty);
  }
  DrawGlyphRun(*lay.run, t, ix, iy + (int)rf->tm.tmAscent - lay.run->baseline, Opaque(dc->st.text), limit, dirty);
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

// A font's underline and strike-out along a line.  Pango draws each run's
// where that run's font puts them, with its thickness (and a strike-out at
// the average place of the runs), so that under and through the characters
// of a desktop font (Chinese, Thai, an emoji's picture) they jump, thin or
// vanish; and it draws none where the bar is thinner than a pixel and
// covers no pixel's middle.  A line with characters of another font is
// therefore drawn without them (a copy of its layout: the caller's is kept
// as it is) and they are drawn here, at the place and thickness of the font
// asked for, along the whole line (the underline as far as the line's ink
// where that goes past its advance, as Pango's); a line in that font alone
// keeps Pango's, and gets one here only where Pango's covers no row.  A
// prefix's underline (a range of the line) is Pango's where its characters
// are in the font asked for, else drawn here the same way under them.
// Whether an attribute covers the whole text.
bool Whole(const PangoAttribute* a) {
  return a->start_index == PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING && a->end_index == PANGO_ATTR_INDEX_TO_TEXT_END;
}

struct LineBars {
  struct Bar {
    double x, y, w, h;  // Pango units from the layout's top left
    bool always;        // drawn here whatever Pango draws (Pango draws none)
  };
  std::vector<Bar> bars;
  PangoLayout* drawn = nullptr;  // the layout to draw
  bool ownFont = true;           // every run is in the font asked for (Pango draws the bars)
  LineBars(PangoLayout* l, DeviceContext* dc, Realized* rf) : drawn(l) {
    const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
    // a prefix's underline: the one underline that does not cover the text
    PangoAttrList* had = pango_layout_get_attributes(l);
    guint prefixStart = 0, prefixEnd = 0;
    if (had) {
      GSList* all = pango_attr_list_get_attributes(had);
      for (GSList* a = all; a; a = a->next) {
        auto* attr = static_cast<PangoAttribute*>(a->data);
        if (attr->klass->type == PANGO_ATTR_UNDERLINE && !Whole(attr))
          prefixStart = attr->start_index, prefixEnd = attr->end_index;
        pango_attribute_destroy(attr);
      }
      g_slist_free(all);
    }
    if (!f->lf.lfUnderline && !f->lf.lfStrikeOut && prefixEnd <= prefixStart) return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
    PangoFont* own = pango_context_load_font(pango_layout_get_context(l), rf->desc);
    if (!line || !own) {
      if (own) g_object_unref(own);
      return;
    }
    bool prefixOwn = true;  // the prefix's characters are in the font asked for
    for (GSList* r = line->runs; r; r = r->next) {
      const PangoItem* item = static_cast<PangoLayoutRun*>(r->data)->item;
      PangoFontDescription* d = item->analysis.font ? pango_font_describe(item->analysis.font) : nullptr;
      const char* family = d ? pango_font_description_get_family(d) : nullptr;
      const bool mine = family && g_ascii_strcasecmp(family, rf->face.c_str()) == 0;
      if (d) pango_font_description_free(d);
      ownFont = ownFont && mine;
      if (!mine && (guint)item->offset < prefixEnd && (guint)(item->offset + item->length) > prefixStart)
        prefixOwn = false;
    }
    if (!f->lf.lfUnderline && !f->lf.lfStrikeOut) ownFont = true;  // (no bars of the font's own)
    if (!ownFont || !prefixOwn) {  // a copy without the bars drawn here (the spacing stays)
      drawn = pango_layout_copy(l);
      ownFont = false;
      PangoAttrList* attrs = pango_attr_list_new();
      if (had) {
        GSList* all = pango_attr_list_get_attributes(had);
        for (GSList* a = all; a; a = a->next) {
          auto* attr = static_cast<PangoAttribute*>(a->data);
          const bool bar = attr->klass->type == PANGO_ATTR_UNDERLINE || attr->klass->type == PANGO_ATTR_STRIKETHROUGH;
          if (bar && (Whole(attr) || !prefixOwn)) pango_attribute_destroy(attr);
          else pango_attr_list_insert(attrs, attr);
        }
        g_slist_free(all);
      }
      pango_layout_set_attributes(drawn, attrs);
      pango_attr_list_unref(attrs);
      RunsOnTheBaseline(drawn);
    }
    PangoFontMetrics* m = pango_font_get_metrics(own, nullptr);
    const double baseline = LineBaseline(l);
    const double left = (double)LineLeft(l), width = (double)LineUnits(l);
    if (!prefixOwn) {
      int* ranges = nullptr;
      int n = 0;
      pango_layout_line_get_x_ranges(line, (int)prefixStart, (int)prefixEnd, &ranges, &n);
      for (int i = 0; i < n; ++i)
        bars.push_back({(double)ranges[2 * i], baseline - pango_font_metrics_get_underline_position(m),
                        (double)(ranges[2 * i + 1] - ranges[2 * i]),
                        (double)pango_font_metrics_get_underline_thickness(m), true});
      g_free(ranges);
    }
    if (f->lf.lfUnderline) {
      double x0 = left, x1 = left + width;
      if (PangoSumsHold(l)) {
        PangoRectangle ink, logical;
        pango_layout_line_get_extents(line, &ink, &logical);
        x0 = left + std::min(ink.x, logical.x) - logical.x;
        x1 = x0 + std::max(ink.width, logical.width);
      }
      bars.push_back({x0, baseline - pango_font_metrics_get_underline_position(m), x1 - x0,
                      (double)pango_font_metrics_get_underline_thickness(m), false});
    }
    if (f->lf.lfStrikeOut)
      bars.push_back({left, baseline - pango_font_metrics_get_strikethrough_position(m), width,
                      (double)pango_font_metrics_get_strikethrough_thickness(m), false});
    pango_font_metrics_unref(m);
    g_object_unref(own);
  }
  ~LineBars() {
    if (drawn && !ownFont) g_object_unref(drawn);
  }
  LineBars(const LineBars&) = delete;
  LineBars& operator=(const LineBars&) = delete;
  // Draws the bars Pango does not, the layout's top left at user (px, py).
  void Draw(cairo_t* cr, double px, double py) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool upright = m.xy == 0 && m.yx == 0 && m.yy == 1;
    for (const Bar& b : bars) {
      double top = py + b.y / PANGO_SCALE, bottom = top + b.h / PANGO_SCALE;
      if (upright) {
        // the rows whose middles the bar covers (drawing without
        // antialiasing fills those), else the row of its middle
        const double r0 = std::ceil(top + m.y0 - 0.5), r1 = std::ceil(bottom + m.y0 - 0.5);
        if (r1 > r0 && ownFont && !b.always) continue;  // Pango's
        if (r1 > r0) top = r0 - m.y0, bottom = r1 - m.y0;
        else top = std::floor((top + bottom) / 2 + m.y0) - m.y0, bottom = top + 1;
      } else if (ownFont && !b.always) {
        continue;
      }
      cairo_rectangle(cr, px + b.x / PANGO_SCALE, top, b.w / PANGO_SCALE, bottom - top);
      cairo_fill(cr);
    }
  }
};
}  // namespace

// Draws a laid-out run with its cell's top-left corner at device (x, y), rotated
// by the font's escapement about (rx, ry), inside `clip` (device coordinates) when given.
void DrawLayout(DeviceContext* dc, Realized* rf, Layout& lay, int width, double rx, double ry, double x, double y,
                bool opaque, const IRect* clip) {
  cairo_t* cr = dc->Target();
  if (!cr) return;
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  if (f->lf.lfEscapement == 0 && DrawGlyphsDirect(dc, rf, lay, width, x, y, opaque, clip)) return;
  double angle = f->lf.lfEscapement / 10.0 * M_PI / 180.0;
  PangoLayout* l = PangoOf(lay);
  dc->BeginDraw();
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->x0, clip->y0, clip->W(), clip->H());
    cairo_clip(cr);
  }
  if (angle != 0) {
    cairo_translate(cr, rx, ry);
    cairo_rotate(cr, -angle);
    cairo_translate(cr, x - rx, y - ry);
  } else {
    cairo_translate(cr, x, y);
  }
  if (opaque) {
    SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
    cairo_rectangle(cr, 0, 0, width, rf->tm.tmHeight);
    cairo_fill(cr);
  }
  SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.text) : dc->st.text);
  // The baseline on the font's ascent, whatever fonts the line holds: a
  // desktop font's ascent may put the layout's between pixels, and only the
  // matrix keeps that exactly (a current point keeps 1/256 of a pixel).
  cairo_translate(cr, 0, rf->tm.tmAscent - LineBaseline(l) / (double)PANGO_SCALE);
  if (rf->scaleX != 1) cairo_scale(cr, rf->scaleX, 1);
  cairo_move_to(cr, 0, 0);
  const LineBars bars(l, dc, rf);
  ShowLayout(cr, bars.drawn);
  bars.Draw(cr, 0, 0);
  cairo_restore(cr);
  dc->EndDraw();
}

namespace {
// DrawRun inside `clip` (device coordinates) when given; symbols are clipped
// by the caller.
void DrawRunIn(DeviceContext* dc, double rx, double ry, double x, double y, const char* text, int len, bool opaque,
               int ulStart, int ulEnd, const IRect* clip) {
  if (len < 0 || !dc->Target()) return;
  Realized* rf = CurrentFont(dc);
  if (IsSymbolFont(dc)) {
    DrawSymbols(dc, rf, x, y, text, len, opaque);
    return;
  }
  Layout lay;
  MakeLayout(lay, dc, rf, text, len, ulStart, ulEnd, true, !DrawsDirect(dc, rf));
  DrawLayout(dc, rf, lay, WidthOf(lay, rf), rx, ry, x, y, opaque, clip);
}
}  // namespace

void DrawRun(DeviceContext* dc, double rx, double ry, double x, double y, const char* text, int len, bool opaque,
             int ulStart, int ulEnd) {
  DrawRunIn(dc, rx, ry, x, y, text, len, opaque, ulStart, ulEnd, nullptr);
}

namespace {
// The reference point (device) of a run `width` wide moved to its cell's top left.
void PlaceRun(Realized* rf, UINT align, double& x, double& y, int width) {
  const UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  if (h == TA_CENTER) x -= width / 2;
  else if (h == TA_RIGHT) x -= width;
  const UINT v = align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  if (v == TA_BASELINE) y -= rf->tm.tmAscent;
  else if (v == TA_BOTTOM) y -= rf->tm.tmHeight;
}

// How a run of long characters is drawn (PartText).  Where the stretches
// cut all add no width: without them (`shorter`).  What they hold (marks
// stacked on a letter far above and over the first ones, characters of no
// width) draws nothing a line shows that the rest of the character does
// not, and the text around them keeps its place.  Else, in text read left
// to right: a piece at a time (`pieces`, [from, to) each), side by side.
// Either way a character of a megabyte draws as fast as one of a few
// kilobytes.  False where the run is drawn whole.
struct DrawnParts {
  std::string shorter;
  std::vector<std::pair<size_t, size_t>> pieces;
};
bool DrawnInParts(DeviceContext* dc, const char* text, int len, DrawnParts& out) {
  out.shorter.clear();
  out.pieces.clear();
  if (len <= (int)kCharacterMost) return false;
  PartedText parted;
  if (!PartText(text, (size_t)len, parted)) return false;
  HDC h = reinterpret_cast<HDC>(H(dc));
  bool noWidth = true;
  for (const PartedText::Cut& cut : parted.cuts) {
    SIZE before{}, whole{};
    GetTextExtentPoint32(h, text + cut.context, (int)(cut.from - cut.context), &before);
    GetTextExtentPoint32(h, text + cut.context, (int)(cut.to - cut.context), &whole);
    noWidth = noWidth && whole.cx == before.cx;
  }
  if (noWidth) {
    out.shorter = std::move(parted.shortened);
    return true;
  }
  if (RightToLeftReading(dc) || HoldsRightToLeft(text, len)) return false;
  size_t kept = 0;
  for (const PartedText::Cut& cut : parted.cuts) {
    out.pieces.push_back({kept, cut.from});
    out.pieces.push_back({cut.from, cut.to});
    kept = cut.to;
  }
  out.pieces.push_back({kept, (size_t)len});
  return true;
}
}  // namespace

// TextOut without per-character advances: one layout for measuring and drawing.
int DrawAlignedRun(DeviceContext* dc, double rx, double ry, UINT align, const char* text, int len, bool opaque,
                   const IRect* clip) {
  Realized* rf = CurrentFont(dc);
  bool symbols = IsSymbolFont(dc);
  DrawnParts parts;
  if (!symbols && DrawnInParts(dc, text, len, parts)) {
    if (parts.pieces.empty())
      return DrawAlignedRun(dc, rx, ry, align, parts.shorter.data(), (int)parts.shorter.size(), opaque, clip);
    std::vector<int> widths;
    int64_t total = 0;
    for (const auto& [from, to] : parts.pieces) {
      widths.push_back(RunWidth(dc, text + from, (int)(to - from)));
      total += widths.back();
    }
    const int width = ClampToInt(total);
    double x = rx, y = ry;
    PlaceRun(rf, align, x, y, width);
    double at = 0;
    for (size_t i = 0; i < parts.pieces.size(); ++i) {
      const auto [from, to] = parts.pieces[i];
      DrawRunIn(dc, rx, ry, x + at, y, text + from, (int)(to - from), opaque, -1, -1, clip);
      at += widths[i];
    }
    return width;
  }
  Layout lay;
  if (!symbols) MakeLayout(lay, dc, rf, text, len, -1, -1, true, !DrawsDirect(dc, rf));
  int width = symbols ? ExtentOf((double)SymbolCell(rf) * len) : WidthOf(lay, rf);
  double x = rx, y = ry;
  PlaceRun(rf, align, x, y, width);
  if (symbols) DrawSymbols(dc, rf, x, y, text, len, opaque);
  else DrawLayout(dc, rf, lay, width, rx, ry, x, y, opaque, clip);
  return width;
}

// Byte offsets of the characters (UTF-8) of a string.
std::vector<int> CharStarts(const char* s, int n) {
  std::vector<int> out;
  for (int i = 0; i < n;) {
    out.push_back(i);
    unsigned char c = (unsigned char)s[i];
    int step = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += std::min(step, n - i);
  }
  return out;
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

namespace {

// Text reference point -> top-left of the cell, in device space (unrotated frame).
void Align(DeviceContext* dc, UINT align, double& x, double& y, int width) {
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  if (h == TA_CENTER) x -= width / 2;
  else if (h == TA_RIGHT) x -= width;
  UINT v = align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  if (v == TA_BASELINE) y -= tm.tmAscent;
  else if (v == TA_BOTTOM) y -= tm.tmHeight;
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCTSTR text, UINT count, const INT* dx) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  int n = text ? (int)count : 0;
  IRect drc{};
  if (rc) drc = dc->DevRect(rc->left, rc->top, rc->right, rc->bottom);
  DirectTarget direct;
  if ((options & ETO_OPAQUE) && rc && DirectOk(dc, direct)) {  // straight into the pixels
    dc->BeginDraw();
    IRect dirty{};
    FillDirect(direct, drc, Opaque(dc->st.bk), dirty);
    MarkDirty(dc, dirty);
    dc->EndDraw();
  } else if ((options & ETO_OPAQUE) && rc) {
    PaintOp(
        dc, drc,
        [&](cairo_t* cr) {
          SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
          cairo_rectangle(cr, drc.x0, drc.y0, drc.W(), drc.H());
          cairo_fill(cr);
        },
        R2_COPYPEN);
  }
  if (n <= 0) return TRUE;
  UINT align = dc->st.textAlign;
  POINT ref{x, y};
  if (align & TA_UPDATECP) ref = dc->st.cur;
  double rx = dc->DevX(ref.x), ry = dc->DevY(ref.y);
  bool opaque = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  cairo_t* cr = dc->Target();
  if (!cr) return FALSE;
  // text is clipped as it is drawn; the symbols of the caption-button font through the context
  const IRect* clip = (options & ETO_CLIPPED) && rc ? &drc : nullptr;
  const bool clipContext = clip && IsSymbolFont(dc);
  if (clipContext) {
    cairo_save(cr);
    cairo_rectangle(cr, drc.x0, drc.y0, drc.W(), drc.H());
    cairo_clip(cr);
  }
  int width;
  if (dx) {
    std::vector<int> starts = CharStarts(text, n);
    double w = 0;
    for (size_t i = 0; i < starts.size(); ++i) w += dx[i] * std::fabs(dc->ScaleX());
    width = ExtentOf(w);
    double tx = rx, ty = ry;
    Align(dc, align, tx, ty, width);
    double pos = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
      int b = starts[i], e = i + 1 < starts.size() ? starts[i + 1] : n;
      DrawRunIn(dc, rx, ry, tx + pos, ty, text + b, e - b, opaque, -1, -1, clip);
      pos += dx[i] * std::fabs(dc->ScaleX());
    }
  } else {
    width = DrawAlignedRun(dc, rx, ry, align, text, n, opaque, clip);
  }
  if (clipContext) cairo_restore(cr);
  if (align & TA_UPDATECP) {
    UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    const double by = (h == TA_LEFT ? 1 : h == TA_RIGHT ? -1 : 0) * std::round(width / dc->ScaleX());
    dc->st.cur.x = (LONG)std::clamp(dc->st.cur.x + by, (double)INT_MIN, (double)INT_MAX);
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCTSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR text, int count, LPSIZE out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !out || count < 0 || (count > 0 && !text)) return FALSE;
  int w = RunWidth(dc, text, count);
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  out->cx = ExtentOf(w / std::fabs(dc->ScaleX()));
  out->cy = (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()));
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCTSTR text, int count, LPSIZE out) {
  return GetTextExtentPoint32(hdc, text, count, out);
}

namespace {

void ExtentsOfOneLayout(DeviceContext* dc, const char* text, int count, int* dx, SIZE* out);

// How many bytes fit in maxExtent given the extent after each byte (every
// byte of a character has the character's): up to the end of the last
// character whose extent is at most that.
int BytesThatFit(const std::vector<int>& extents, int maxExtent) {
  int fitBytes = 0;
  if (maxExtent >= 0)
    for (size_t b = 0; b < extents.size(); ++b)
      if (extents[b] <= maxExtent) fitBytes = (int)b + 1;
  return fitBytes;
}

// The extents after each byte of text[0, count) (dx, count entries) and its
// size, where its long characters are parted (PartText, as RunWidth
// measures it): from the layout of what is left, and each stretch cut
// laid out after a few bytes of the character before it, whose extents are
// taken off again.  Text read left to right: what follows a stretch stands
// right of it, by its width.
void PartedExtents(DeviceContext* dc, const char* text, int count, const PartedText& parted, int* dx, SIZE* out) {
  const std::string& left = parted.shortened;
  std::vector<int> shown(left.size(), 0), piece;
  ExtentsOfOneLayout(dc, left.data(), (int)left.size(), shown.data(), out);
  int64_t shift = 0;    // the widths of the stretches cut so far
  size_t b = 0, s = 0;  // a byte of the text, and of what is left
  auto keep = [&](size_t to) {
    for (; b < to; ++b, ++s) dx[b] = ExtentOf((double)(shown[s] + shift));
  };
  for (const PartedText::Cut& cut : parted.cuts) {
    keep(cut.from);
    const int64_t x = (s > 0 ? shown[s - 1] : 0) + shift;
    SIZE sz{}, before{};
    piece.assign(cut.to - cut.context, 0);
    ExtentsOfOneLayout(dc, text + cut.context, (int)(cut.to - cut.context), piece.data(), &sz);
    ExtentsOfOneLayout(dc, text + cut.context, (int)(cut.from - cut.context), nullptr, &before);
    for (; b < cut.to; ++b) dx[b] = ExtentOf((double)(x + std::max<int64_t>(0, piece[b - cut.context] - before.cx)));
    shift += sz.cx - before.cx;
  }
  keep((size_t)count);
  out->cx = ExtentOf((double)(out->cx + shift));
}

}  // namespace

BOOL GetTextExtentExPoint(HDC hdc, LPCTSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  if (count > (int)kCharacterMost && !IsSymbolFont(dc) && !RightToLeftReading(dc)) {
    thread_local PartedText parted;
    if (!HoldsRightToLeft(text, count) && PartText(text, (size_t)count, parted)) {
      std::vector<int> all((size_t)count, 0);
      SIZE sz{};
      PartedExtents(dc, text, count, parted, all.data(), &sz);
      if (dx) std::copy(all.begin(), all.end(), dx);
      if (fit) *fit = BytesThatFit(all, maxExtent);
      if (out) *out = sz;
      return TRUE;
    }
  }
  if (fit || dx || out) {
    const bool each = dx || (fit && maxExtent >= 0);
    std::vector<int> all((size_t)(each ? count : 0), 0);
    SIZE sz{};
    ExtentsOfOneLayout(dc, text, count, each ? all.data() : nullptr, &sz);
    if (dx) std::copy(all.begin(), all.end(), dx);
    if (fit) *fit = BytesThatFit(all, maxExtent);
    if (out) *out = sz;
  }
  return TRUE;
}

namespace {
// GetTextExtentExPoint from one layout of the whole text (dx may be null).
void ExtentsOfOneLayout(DeviceContext* dc, const char* text, int count, int* dx, SIZE* out) {
  Realized* rf = CurrentFont(dc);
  // the layout holds valid UTF-8: bytes that are not are measured as it shows them
  ValidLayout v(dc, rf, text, count);
  Layout& lay = v.lay;
  const int total = WidthOf(lay, rf);
  const double sx = std::fabs(dc->ScaleX());
  if (dx) {
    std::vector<int> chars;
    const std::vector<int64_t> edges = LeadingEdges(PangoOf(lay), chars);
    const auto starts = CharStarts(text, count);
    size_t c = 0;  // the laid-out character at or before the next start
    for (size_t i = 0; i < starts.size(); ++i) {
      const int e = i + 1 < starts.size() ? starts[i + 1] : count;
      int ext = total;
      if (e < count) {
        const int b = v.At(e);
        if (b < v.length) {
          while (c + 1 < chars.size() && chars[c + 1] <= b) ++c;
          ext = ExtentOf(edges[c] / (double)PANGO_SCALE * rf->scaleX);
        }
      }
      const int logical = ExtentOf(ext / sx);
      for (int b = starts[i]; b < e; ++b) dx[b] = logical;
    }
  }
  out->cx = ExtentOf(total / sx);
  out->cy = (LONG)std::lround(rf->tm.tmHeight / std::fabs(dc->ScaleY()));
}
}  // namespace

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !out || last < first || last - first > 0x10000) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    char buf[8];
    int n = g_unichar_to_utf8(c, buf);
    out[c - first] = (int)std::lround(RunWidth(dc, buf, n) / std::fabs(dc->ScaleX()));
  }
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT out) { return GetCharWidth32(hdc, first, last, out); }

// ---- tabs -----------------------------------------------------------------------------------------------------------
namespace {
// Next tab stop after logical position `pos` (relative to the tab origin;
// in 64 bits: any stops and widths a caller gives).
int64_t NextTab(DeviceContext* dc, int64_t pos, int nTabs, const INT* stops) {
  int64_t every = 8 * std::max<int64_t>(1, ExtentOf(DeviceMetrics(dc).tmAveCharWidth / std::fabs(dc->ScaleX())));
  if (nTabs == 1 && stops && stops[0] > 0) every = stops[0];
  if (nTabs > 1 && stops) {
    for (int i = 0; i < nTabs; ++i)
      if (std::llabs(stops[i]) > pos) return std::llabs(stops[i]);
    // past the last stop: continue at the last interval
    const int64_t last = std::llabs(stops[nTabs - 1]);
    const int64_t step = std::max<int64_t>(1, last - std::llabs(stops[nTabs - 2]));
    return last + ((pos - last) / step + 1) * step;
  }
  return (pos / every + 1) * every;
}

LONG Tabbed(DeviceContext* dc, HDC hdc, int x, int y, LPCTSTR text, int n, int nTabs, const INT* stops, int origin,
            bool draw) {
  int64_t pos = (int64_t)x - origin;  // logical, relative to the tab origin
  int start = 0;
  SIZE sz{0, 0};
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  for (int i = 0; i <= n; ++i) {
    if (i == n || text[i] == '\t') {
      int len = i - start;
      if (len > 0) {
        GetTextExtentPoint32(hdc, text + start, len, &sz);
        if (draw) ExtTextOut(hdc, ClampToInt(origin + pos), y, 0, nullptr, text + start, (UINT)len, nullptr);
        pos += sz.cx;
      }
      if (i < n) {
        const int64_t next = NextTab(dc, pos, nTabs, stops);
        if (draw && dc->st.bkMode == OPAQUE) {
          RECT r{ClampToInt(origin + pos), y, ClampToInt(origin + next),
                 y + (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()))};
          ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
        pos = next;
      }
      start = i + 1;
    }
  }
  LONG h = (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()));
  return MAKELONG((WORD)(pos - ((int64_t)x - origin)), h);
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, LPCTSTR text, int count, int nTabs, const INT* stops, int origin) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || count < 0) return 0;
  UINT align = dc->st.textAlign;
  dc->st.textAlign = align & ~(UINT)TA_UPDATECP;
  LONG r = Tabbed(dc, hdc, x, y, text, count, nTabs, stops, origin, true);
  dc->st.textAlign = align;
  return r;
}

DWORD GetTabbedTextExtent(HDC hdc, LPCTSTR text, int count, int nTabs, const INT* stops) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || count < 0) return 0;
  return (DWORD)Tabbed(dc, hdc, 0, 0, text, count, nTabs, stops, 0, false);
}
