// Component painting: border, shadow and every fill kind (solid, index brush,
// colour shades, resource and file images).
#include <chart/wkgcomponent.h>
#include <chart/wkglabel.h>
#include <chart/wkgexception.h>
#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>
#include <platform/resources.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include <algorithm>
#include <optional>

namespace {
constexpr double kPi = 3.1415926;

// Saves the context's state and restores it when the scope ends, on early returns too. Restoring
// by number also undoes later saves left open inside the scope. A null context is allowed.
struct SavedObjects {
  CDC* dc;
  int saved;
  explicit SavedObjects(CDC* d) : dc(d), saved(d ? d->SaveDC() : 0) {}
  ~SavedObjects() {
    if (dc && saved) dc->RestoreDC(saved);
  }
};

// Picks the channel change of largest magnitude: first dG against dB (dB on a
// tie), then dR when larger than that.
double LargestChange(double dR, double dG, double dB) {
  // For changes of -0.5, 0.2 and -0.3 the first test picks -0.3 and the second replaces it with
  // -0.5; the result is the magnitude 0.5.
  double m = std::fabs(dG) > std::fabs(dB) ? dG : dB;
  if (std::fabs(dR) > std::fabs(m)) m = dR;
  return std::fabs(m);
}
}  // namespace

// The 8x8 checkerboard of shadows: bitmap resource 21561 when the program
// carries one, else the library's own.
bool WKGMakeShadowPattern(CBitmap& bm) {
  // Alternating 0xAA and 0x55 rows make neighbouring pixels differ in both directions. Each row is
  // a WORD because monochrome bitmap rows are padded to 16 bits.
  WORD rows[8];
  for (int y = 0; y < 8; ++y) rows[y] = (WORD)((y & 1) ? 0x55 : 0xAA);
  if (bm.LoadBitmap(21561)) return true;
  return bm.CreateBitmap(8, 8, 1, 1, rows) != FALSE;
}

// ---- component fill, shadow and frame -------------------------------------------------

namespace {
// Whether pts (4 points, or 5 closing the figure) outline an axis-aligned
// box, and which (vertex coordinates, l <= r, t <= b).
bool AxisBox(const POINT* pts, int count, RECT* box) {
  // Accepts a box started along a horizontal or a vertical edge, in either direction round. A box
  // with no width or height passes as well, so callers have to test for that themselves.
  if (count == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y) count = 4;
  if (count != 4) return false;
  const POINT &a = pts[0], &b = pts[1], &c = pts[2], &d = pts[3];
  if (!((a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x) ||
        (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y)))
    return false;
  *box = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return true;
}
}  // namespace

namespace {
// The pixels of a one-pixel solid pen's line along the flat box b (its ends
// included) as a fill of the pen's colour, which the drawing layer writes
// straight into an image; false (nothing drawn) for pens it does not know.
// A solid brush of `color`: one per thread, kept for the colour last asked for.
HBRUSH LineBrush(COLORREF color) {
  struct Cached {
    COLORREF color = 0;
    HBRUSH brush = nullptr;
    ~Cached() {
      if (brush) ::DeleteObject(brush);
    }
  };
  // The brush stays owned by this cache and is deleted when another colour is asked for. Callers
  // must therefore not delete it, and must take it out of their context before the next call.
  thread_local Cached cache;
  if (!cache.brush || cache.color != color) {
    if (cache.brush) ::DeleteObject(cache.brush);
    cache.brush = ::CreateSolidBrush(color);
    cache.color = color;
  }
  return cache.brush;
}

// Refuses printers, wide or styled pens, and the stock DC pen, whose colour is held by the context
// and not by the LOGPEN. The caller then draws the line with the pen itself.
bool FillLineBox(CDC* dc, const RECT& b) {
  HDC hdc = dc->GetSafeHdc();
  HGDIOBJ pen = ::GetCurrentObject(hdc, OBJ_PEN);
  LOGPEN lp;
  // The current pen is a pen: only a plain one answers with a LOGPEN.
  if (dc->IsPrinting() || !pen || pen == ::GetStockObject(DC_PEN) || ::GetObject(pen, sizeof lp, &lp) != sizeof lp ||
      lp.lopnStyle != PS_SOLID || lp.lopnWidth.x > 1)
    return false;
  HBRUSH brush = LineBrush(lp.lopnColor);
  if (!brush) return false;
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  // For a flat box from x 10 to 20 at y 5 the call below is Rectangle(10, 5, 22, 7), which without
  // a pen paints columns 10 to 20 of row 5, both ends included.
  HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
  // Without a pen a rectangle fills up to one pixel short of its right and
  // bottom edges.
  BOOL ok = dc->Rectangle(b.left, b.top, b.right + 2, b.bottom + 2);
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  return ok != FALSE;
}
}  // namespace

// Draws an upright box with area as a rectangle and leaves the rest to Polygon. Other map modes
// are excluded because there the added 1 is a logical unit, not a pixel.
BOOL WKGPolygon(CDC* dc, const POINT* pts, int count) {
  RECT b;
  // The outline runs through the vertices, Rectangle's through l..r-1.
  if (dc->GetMapMode() == MM_TEXT && AxisBox(pts, count, &b) && b.left < b.right && b.top < b.bottom)
    return dc->Rectangle(b.left, b.top, b.right + 1, b.bottom + 1);
  return dc->Polygon(pts, count);
}

// FALSE means nothing was drawn and the caller must draw the outline itself; a box shrunk to a
// point gives TRUE, as there is nothing to draw. Meant for a solid one-pixel pen, which the
// callers check before they come here.
BOOL WKGFrameBox(CDC* dc, const POINT* pts, int count) {
  RECT b;
  if (count != 5 || pts[4].x != pts[0].x || pts[4].y != pts[0].y || dc->GetMapMode() != MM_TEXT ||
      !AxisBox(pts, count, &b))
    return FALSE;
  if (b.left < b.right && b.top < b.bottom) {
    // Without a brush the rectangle leaves the inside of the box untouched.
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
    BOOL ok = dc->Rectangle(b.left, b.top, b.right + 1, b.bottom + 1);
    ::SelectObject(dc->GetSafeHdc(), old);
    return ok;
  }
  // A point draws nothing; a flat box retraces one line: draw it once,
  // ending one pixel past it.
  if (b.left == b.right && b.top == b.bottom) return TRUE;
  if (FillLineBox(dc, b)) return TRUE;
  // LineTo moves the current position while the Polyline it stands in for does not, so the
  // position is put back afterwards.
  CPoint cur = dc->GetCurrentPosition();
  dc->MoveTo(b.left, b.top);
  if (b.left == b.right) dc->LineTo(b.left, b.bottom + 1);
  else dc->LineTo(b.right + 1, b.top);
  dc->MoveTo(cur);
  return TRUE;
}

// The chart's context wins over the component's own. StampSymbol depends on this: it swaps the
// chart's context for a memory picture, and the ordinary fill and frame functions then draw into
// that.
static CDC* PaintDC(WKGraphComponent* c) {
  WKGraph* g = c->GetGraph();
  if (g && g->m_pDC) return g->m_pDC;
  return c->m_pDC;
}

// Passes kind 0, so the style decides the fill. The fifth point closes the figure, which lets the
// polygon code recognise an upright box.
void WKGraphComponent::DrawFill() {
  RECT r = m_rect.CalcDeviceRect(m_pDC, m_pWnd);
  POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  FillPolygon(pts, 5, &m_style, 0);
}

void WKGraphComponent::DrawShadow() {
  // Bits 4 to 7 hold the shadow kind: 0 is none, 1 to 3 are offsets of 3, 8 and 16 units, and 4
  // upwards goes to DrawUserShadow.
  unsigned kind = (m_style.m_nComponentStyle >> 4) & 0xF;
  if (kind == 0) return;
  if (kind >= 4) {
    DrawUserShadow();
    return;
  }
  CDC* dc = PaintDC(this);
  if (!dc) return;
  int o = kind == 1 ? 3 : kind == 2 ? 8 : 16;
  int ox = o, oy = o;
  // On a printer the offset is scaled for both directions, so the shadow keeps its proportion to
  // the page.
  if (dc->IsPrinting()) {
    ox = (int)(o * GetPrintScaleX(dc));
    oy = (int)(o * GetPrintScaleY(dc));
  }
  RECT r = m_rect.GetDeviceRect();
  CBitmap pattern;
  if (!WKGMakeShadowPattern(pattern)) return;
  CBrush brush;
  brush.CreatePatternBrush(&pattern);
  // Declared after the brush and so destroyed before it: the context lets go of the brush before
  // the brush is deleted.
  SavedObjects keep(dc);
  WKGSelect(dc, &brush);
  ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_PEN));
  // The pattern is combined with the picture by AND, so its white pixels leave what is beneath and
  // its black ones darken it.
  dc->SetROP2(R2_MASKPEN);
  // One strip on the right, one below. On screen with offset 3 and a box from 0 to 100, the first
  // covers x 100 to 102 from y 3 down and the second x 3 to 99, so they join without overlapping.
  dc->Rectangle(r.right, r.top + ox, r.right + ox + 1, r.bottom + oy + 1);
  dc->Rectangle(r.left + ox, r.bottom, r.right + 1, r.bottom + oy + 1);
}

void WKGraphComponent::DrawFrame() {
  // The low four bits hold the border kind: 0 draws nothing and 8 upwards goes to DrawUserBorder.
  unsigned kind = m_style.m_nComponentStyle & 0xF;
  if (kind == 0) return;
  if (kind >= 8) {
    DrawUserBorder();
    return;
  }
  CDC* dc = PaintDC(this);
  if (!dc) return;
  RECT rc = m_rect.GetDeviceRect();
  int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  SavedObjects keep(dc);
  ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
  CPen* white = GetPen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* black = GetPen(PS_SOLID, 1, RGB(0, 0, 0));
  if (!white || !black) return;
  // Draws one ring inset by i: p1 on the left and top edges, p2 on the right and bottom. White
  // first looks raised, black first sunken.
  auto bevel = [&](int i, CPen* p1, CPen* p2) {
    WKGSelect(dc, p1);
    dc->MoveTo(l + i, b - i);
    dc->LineTo(l + i, t + i);
    dc->LineTo(r - i, t + i);
    WKGSelect(dc, p2);
    dc->MoveTo(r - i, t + i);
    dc->LineTo(r - i, b - i);
    dc->LineTo(l + i, b - i);
  };
  switch (kind) {
    case 1: bevel(0, white, black); break;
    case 2: bevel(0, black, white); break;
    case 4:
    case 5:
      // Three rings at insets 0, 1 and 2 make a thick bevel, raised for kind 4 and sunken for kind
      // 5.
      for (int i = 0; i < 3; ++i) bevel(i, kind == 4 ? white : black, kind == 4 ? black : white);
      break;
    case 3:
    case 6: {
      // The bevel takes insets 0 to d - 1 and a closed grey ring follows each at d further in.
      // Kind 3 has one of each; kind 6 has bevels at 0 to 2 and grey at 3 to 5.
      int d = kind == 3 ? 1 : 3;
      CPen* grey = GetPen(PS_SOLID, 1, 0xC0C0C0);
      for (int i = 0; i < d; ++i) {
        bevel(i, white, black);
        int k = d + i;
        WKGSelect(dc, grey);
        dc->MoveTo(l + k, b - k);
        dc->LineTo(l + k, t + k);
        dc->LineTo(r - k, t + k);
        dc->LineTo(r - k, b - k);
        dc->LineTo(l + k, b - k);
      }
      break;
    }
    default:  // 7: line border
      WKGSelect(dc, GetPen(PS_SOLID, 1, m_style.m_crLine));
      dc->Rectangle(l, t, r, b);
      break;
  }
}

// ---- fill kinds ------------------------------------------------------------------------

namespace {
// Normalises a fill kind to the component numbering (0x000 .. 0xC00); data
// item kinds 0x10..0xC0 map to 0x000 (index brush as 1) .. 0xC00.
// A data item's fill nibble in the component numbering: 0x2..0x7 are solid to
// file image (0x100..0x600), 0xC the user fill 0xC00.
int DataFillKind(int nibble) {
  if (nibble == 0) return 0;
  if (nibble == 1) return 1;
  // The shift below would turn 0xC into 0xB00, so the user fill is mapped by hand. Nibbles 8 to
  // 0xB become 0x700 to 0xA00, which FillArea passes to its default case.
  if (nibble == 0xC) return 0xC00;
  return (nibble - 1) << 8;
}

// An explicit kind wins over the style, in either numbering: 0x20 and 0x100 both give 0x100. With
// kind 0 the style's word is chosen by its object type, the component word for type 1 and the data
// word otherwise. A component style cannot yield the index brush, since its kind is masked with
// 0xF00.
int FillKindOf(const WKGraphStyle* s, int kind) {
  if (kind != 0) {
    if (kind == 1 || kind == 0x10) return 1;
    if (kind >= 0x100) return kind & 0xF00;
    return DataFillKind((kind >> 4) & 0xF);
  }
  if (!s) return 0;
  if ((s->m_nObjectStyle & 0xF) == 1) return (int)(s->m_nComponentStyle & 0xF00);
  int k = (int)((s->m_nDataStyle >> 4) & 0xF);
  return DataFillKind(k);
}

// Same choice as FillKindOf, but the pen kind sits in the low four bits of both words and needs no
// translation.
int PenKindOf(const WKGraphStyle* s, int kind) {
  if (kind != 0) return kind & 0xF;
  if (!s) return 0;
  if ((s->m_nObjectStyle & 0xF) == 1) return (int)(s->m_nComponentStyle & 0xF);
  return (int)(s->m_nDataStyle & 0xF);
}
}  // namespace

// Selects the brush of fill kind 1 (the index brush) or 0x100 (the style's
// fill colour, made in `solid`), no pen and the alternate fill mode.
void WKGraphComponent::SelectPlainFill(CDC* dc, int kind, WKGraphStyle* style, CBrush& solid) {
  if (kind == 1) {
    // Without a chart the index brush is chosen as for 16 colours.
    SelectIndexBrush(m_nColorIndex, m_pGraph ? m_pGraph->GetColorCount() : 16);
    WKGSelect(dc, &m_brush);
  } else {
    solid.CreateSolidBrush(style->m_crFill);
    WKGSelect(dc, &solid);
  }
  ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_PEN));
  dc->SetPolyFillMode(ALTERNATE);
}

// Index and solid fills are drawn directly as polygons. The remaining kinds paint a whole
// rectangle, so they need the chart: its clip is narrowed to the polygon, the bounding box is
// painted, and the clip is put back.
void WKGraphComponent::FillPolygon(POINT* points, int count, WKGraphStyle* style, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !points || count <= 0) return;
  int k = FillKindOf(style, kind);
  if (k == 0) return;
  if (k == 1 || k == 0x100) {
    // A box without width or height covers no pixel centre.
    RECT b;
    if (AxisBox(points, count, &b) && (b.left == b.right || b.top == b.bottom)) return;
    SavedObjects keep(dc);
    CBrush solid;
    SelectPlainFill(dc, k, style, solid);
    WKGPolygon(dc, points, count);
    return;
  }
  if (!m_pGraph) return;
  m_pGraph->PushClip();
  // Intersecting with the present clip keeps the fill inside limits set earlier.
  m_pGraph->ClipToPolygon(points, count, RGN_AND);
  if (k == 0xC00) {
    CRgn region;
    // GetClipRgn copies into an existing region, so an empty one has to be made first.
    region.CreateRectRgn(0, 0, 0, 0);
    ::GetClipRgn(dc->GetSafeHdc(), (HRGN)region);
    FillUserArea(&region, style, 0, 0);
  } else {
    RECT bounds;
    GetPointsBounds(&bounds, points, count);
    FillArea(nullptr, style, 0, k, bounds);
  }
  m_pGraph->PopClip();
}

// Hatches exist only with 16 colours or an unknown count. The hatch number is bits 4 to 6 of the
// index: 16 gives hatch 1, while 128 gives 0 and so a plain brush.
bool WKGraphComponent::IndexBrushHatched(int colorIndex) const {
  const int colors = m_pGraph ? m_pGraph->GetColorCount() : 16;
  return (colors == 16 || colors <= 0) && colorIndex > 15 && ((colorIndex >> 4) & 7) != 0;
}

// Says how a fill covers what lies below: 0 hides it entirely, -1 promises nothing, and a larger
// number names a see-through hatch.
int WKGraphComponent::FillCoverClass(WKGraphStyle* style) {
  CDC* dc = PaintDC(this);
  if (!dc || dc->IsPrinting() || dc->GetROP2() != R2_COPYPEN) return -1;
  int k = FillKindOf(style, 0);
  if (k == 0x100) return 0;
  if (k != 1) return -1;
  // A see-through hatch repaints only what the same hatch painted.
  if (!IndexBrushHatched(m_nColorIndex) || dc->GetBkMode() == OPAQUE) return 0;
  // The hatch number is 1 to 7 here, so these classes run from 2 to 8 and stay apart from 0. Index
  // 35 has hatch 2 and gives class 3.
  return 1 + ((m_nColorIndex >> 4) & 7);
}

void WKGraphComponent::FramePolyline(POINT* points, int count, WKGraphStyle* style, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !points || count <= 0 || !style) return;
  int k = PenKindOf(style, kind);
  if (k == 0) return;
  // Kind 1 takes its pen from the colour index, kind 2 is black and kind 4 uses the style's line
  // colour. Any other kind is drawn below as the frame of a region.
  if (k == 1 || k == 2 || k == 4) {
    CPen* pen;
    if (k == 1) {
      SelectIndexPen(m_nColorIndex, style->m_nLineWidth, 0);
      pen = m_pIndexPen;
    } else {
      pen = GetPen(PS_SOLID, style->m_nLineWidth, k == 2 ? 0 : style->m_crLine);
    }
    if (!pen) return;
    SavedObjects keep(dc);
    WKGSelect(dc, pen);
    // Bits 3 to 5 of the colour index select the index pen's dash style.
    bool solid = k != 1 || g_wkgIndexPenStyles[(m_nColorIndex >> 3) & 7] == PS_SOLID;
    // A width of zero or less counts as one pixel.
    bool onePixel = style->m_nLineWidth <= 0 || style->m_nLineWidth == 1;
    // The box shortcut is meant for solid one-pixel pens. For other pens, or when WKGFrameBox
    // declines the shape, the polyline is drawn.
    if (!(solid && onePixel && WKGFrameBox(dc, points, count))) dc->Polyline(points, count);
    return;
  }
  if (!m_pGraph) return;
  // The polygon is turned into a region by clipping to it and reading the clip back, so the frame
  // also follows earlier clip limits.
  m_pGraph->PushClip();
  m_pGraph->ClipToPolygon(points, count, RGN_AND);
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ::GetClipRgn(dc->GetSafeHdc(), (HRGN)region);
  FrameRegion(&region, style, 0, 0);
  m_pGraph->PopClip();
}

// ---- runs of faces ------------------------------------------------------------------------

WKGFaceRun::WKGFaceRun(WKGraphComponent* owner, WKGraphStyle* style) : m_owner(owner), m_style(style) {
  // Decides once whether the run can draw for itself. On any return before the end m_plain is not
  // set here, and Fill and Frame then pass each shape to the owner's general functions.
  m_dc = PaintDC(owner);
  if (!m_dc || !style) return;
  int fill = FillKindOf(style, 0), pen = PenKindOf(style, 0);
  if ((fill != 1 && fill != 0x100) || (pen != 1 && pen != 2 && pen != 4)) return;
  CPen* p;
  if (pen == 1) {
    // The pen is fetched now and the brush at the first drawing, so the owner's colour index and
    // the style must not change while the run lasts.
    owner->SelectIndexPen(owner->m_nColorIndex, style->m_nLineWidth, 0);
    p = owner->m_pIndexPen;
  } else {
    p = owner->GetPen(PS_SOLID, style->m_nLineWidth, pen == 2 ? 0 : style->m_crLine);
  }
  if (!p || !p->GetSafeHandle()) return;
  m_pen = p->GetSafeHandle();
  bool solid = pen != 1 || g_wkgIndexPenStyles[(owner->m_nColorIndex >> 3) & 7] == PS_SOLID;
  m_onePixel = style->m_nLineWidth <= 0 || style->m_nLineWidth == 1;
  m_solidPen = solid;
  m_opaqueGaps = m_dc->GetBkMode() == OPAQUE;
  m_boxFrames = solid && m_onePixel;
  // Repeats the pen's colour as a plain value, because flat boxes are filled with a brush of that
  // colour instead of being stroked.
  m_lineColor = pen == 1 ? g_wkgIndexPalette[owner->m_nColorIndex & 15] : pen == 2 ? 0 : style->m_crLine;
  m_fillKind = fill;
  m_plain = true;
}

// Makes the constructor's tests for a plain run with a solid one-pixel pen, but from the style and
// colour index alone, so no context or run is needed.
bool WKGFaceRun::PaintsFlatBoxesWhole(const WKGraphStyle* style, int colorIndex) {
  int fill = FillKindOf(style, 0), pen = PenKindOf(style, 0);
  return (fill == 1 || fill == 0x100) && (pen == 1 || pen == 2 || pen == 4) && style->m_nLineWidth <= 1 &&
         (pen != 1 || g_wkgIndexPenStyles[(colorIndex >> 3) & 7] == PS_SOLID);
}

// Compares only what the faces use: the fill colour for solid fills and the line colour for pen
// kind 4. The colour index is not part of a style, so for index brushes and pens the caller must
// compare it separately. Two distinct styles of other kinds are reported as different even when
// equal.
bool WKGFaceRun::SameFaces(const WKGraphStyle* a, const WKGraphStyle* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  int fill = FillKindOf(a, 0), pen = PenKindOf(a, 0);
  if ((fill != 1 && fill != 0x100) || (pen != 1 && pen != 2 && pen != 4)) return false;
  return FillKindOf(b, 0) == fill && PenKindOf(b, 0) == pen && a->m_nLineWidth == b->m_nLineWidth &&
         (fill != 0x100 || a->m_crFill == b->m_crFill) && (pen != 4 || a->m_crLine == b->m_crLine);
}

// Selects the fill with no pen at the first drawing, keeping what it
// replaces for the end of the run (the pen, the brush and the fill mode are
// all the run changes; a whole saved state costs each bar of a crowded
// histogram more than drawing it).
bool WKGFaceRun::Begin() {
  // Later calls in the run cost only this test.
  if (m_begun) return true;
  if (m_fillKind == 1) {
    m_owner->SelectIndexBrush(m_owner->m_nColorIndex, m_owner->GetGraph() ? m_owner->GetGraph()->GetColorCount() : 16);
    m_brush = m_owner->m_brush.GetSafeHandle();
  } else {
    m_solid.CreateSolidBrush(m_style->m_crFill);
    m_brush = m_solid.GetSafeHandle();
  }
  HDC hdc = m_dc->GetSafeHdc();
  m_oldBrush = ::SelectObject(hdc, m_brush);
  // A null result means the brush was not selected. m_begun stays false, so the destructor
  // restores nothing.
  if (!m_oldBrush) return false;
  m_oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
  m_oldFillMode = m_dc->SetPolyFillMode(ALTERNATE);
  // Mirrors the context: the null pen has just been selected. UsePen trusts this flag, so whoever
  // changes the pen elsewhere must keep it true.
  m_penOn = false;
  m_begun = true;
  return true;
}

// A run that drew nothing has nothing to undo. The old brush returns here, before the member
// m_solid is destroyed.
WKGFaceRun::~WKGFaceRun() {
  if (!m_begun) return;
  HDC hdc = m_dc->GetSafeHdc();
  if (m_oldPen) ::SelectObject(hdc, m_oldPen);
  ::SelectObject(hdc, m_oldBrush);
  if (m_oldFillMode) m_dc->SetPolyFillMode(m_oldFillMode);
}

// Selects a pen only when the state really changes, which spares calls in runs of fills or of
// frames.
void WKGFaceRun::UsePen(bool on) {
  if (on == m_penOn) return;
  ::SelectObject(m_dc->GetSafeHdc(), on ? m_pen : ::GetStockObject(NULL_PEN));
  m_penOn = on;
}

// Leaves the pen off; the next Frame turns it on again. Shapes without area return before Begin,
// so they do not touch the context.
void WKGFaceRun::Fill(POINT* pts, int count) {
  if (!m_plain) {
    m_owner->FillPolygon(pts, count, m_style, 0);
    return;
  }
  if (!pts || count <= 0) return;
  // A box without width or height covers no pixel centre.
  RECT b;
  if (AxisBox(pts, count, &b) && (b.left == b.right || b.top == b.bottom)) return;
  if (!Begin()) return;
  UsePen(false);
  WKGPolygon(m_dc, pts, count);
}

void WKGFaceRun::Frame(POINT* pts, int count) {
  if (!m_plain) {
    m_owner->FramePolyline(pts, count, m_style, 0);
    return;
  }
  if (!pts || count <= 0 || !Begin()) return;
  RECT b;
  // Printers are left out, as FillLineBox leaves them out; they get the pen's own line further
  // down.
  if (m_boxFrames && !m_dc->IsPrinting() && count == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y &&
      m_dc->GetMapMode() == MM_TEXT && AxisBox(pts, count, &b) && (b.left == b.right || b.top == b.bottom)) {
    // A flat box retraces one line, drawn once as WKGFrameBox draws it: the
    // pen's pixels filled in its colour (a point draws nothing).
    if (b.left == b.right && b.top == b.bottom) return;
    // This cached brush replaces the run's brush for one rectangle only. m_brush goes back
    // straight after, since later fills expect it and the cached one may be deleted when another
    // colour is requested.
    HBRUSH line = LineBrush(m_lineColor);
    if (line) {
      UsePen(false);
      ::SelectObject(m_dc->GetSafeHdc(), line);
      m_dc->Rectangle(b.left, b.top, b.right + 2, b.bottom + 2);
      ::SelectObject(m_dc->GetSafeHdc(), m_brush);
      return;
    }
  }
  UsePen(true);
  // WKGFrameBox is tried when the pen is solid and one pixel wide; if it returns FALSE the
  // polyline draws the outline.
  if (!(m_boxFrames && WKGFrameBox(m_dc, pts, count))) m_dc->Polyline(pts, count);
}

// A real upright box gets brush and pen in a single Rectangle call. Flat boxes, other shapes,
// other pens and runs that are not plain take the two separate steps.
void WKGFaceRun::FillAndFrame(POINT* pts, int count) {
  RECT b;
  if (m_plain && m_boxFrames && count == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y &&
      m_dc->GetMapMode() == MM_TEXT && AxisBox(pts, count, &b) && b.left < b.right && b.top < b.bottom) {
    // The rectangle's fill covers [left, right) x [top, bottom), its outline
    // the box's edges: the fill's pixels, then the frame's.
    if (!Begin()) return;
    UsePen(true);
    m_dc->Rectangle(b.left, b.top, b.right + 1, b.bottom + 1);
    return;
  }
  Fill(pts, count);
  Frame(pts, count);
}

// Tells whether filling this shape would switch the pen off, so that the next frame has to select
// it afresh.
bool WKGFaceRun::Restarts(const POINT* pts, int count) const {
  // Only the run's own fills turn the pen off; a box without area never does.
  RECT b;
  return FillsRestart() && pts && count > 0 && !(AxisBox(pts, count, &b) && (b.left == b.right || b.top == b.bottom));
}

// For a fill the caller leaves out as invisible: puts the run in the state the fill would have
// left, so that the following Frame selects its pen just as it would have.
void WKGFaceRun::SkipFill(POINT* pts, int count) {
  if (Restarts(pts, count) && Begin()) UsePen(false);
}

// Builds a closed outline per box, so that Fill recognises it as upright and drops boxes without
// area.
void WKGFaceRun::FillBoxes(const RECT* boxes, int count) {
  POINT pts[5];
  for (int i = 0; i < count; ++i) {
    const RECT& b = boxes[i];
    pts[0] = {b.left, b.top}, pts[1] = {b.right, b.top}, pts[2] = {b.right, b.bottom}, pts[3] = {b.left, b.bottom};
    pts[4] = pts[0];
    Fill(pts, 5);
  }
}

void WKGraphComponent::FrameRegion(CRgn* region, WKGraphStyle* style, int, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !region || !region->GetSafeHandle() || !style) return;
  RECT box;
  if (region->GetRgnBox(&box) == NULLREGION) return;
  // Kind 3 frames with the style's pattern bitmap and kind 4 with its line colour, both in the
  // style's width but at least 1. Other kinds, the index pen included, give a black frame one unit
  // wide.
  int k = PenKindOf(style, kind);
  if (k == 0) return;
  CBrush brush;
  CBitmap pattern;
  int w = 1, h = 1;
  if (k == 3) {
    // If the pattern cannot be loaded no frame is drawn at all.
    if (!pattern.LoadBitmap(style->m_strPattern) || !brush.CreatePatternBrush(&pattern)) return;
    w = h = std::max(1, style->m_nLineWidth);
  } else if (k == 4) {
    brush.CreateSolidBrush(style->m_crLine);
    w = h = std::max(1, style->m_nLineWidth);
  } else {
    brush.CreateSolidBrush(0);
  }
  dc->FrameRgn(region, &brush, w, h);
}

void WKGraphComponent::FillRegion(CRgn* region, WKGraphStyle* style, int extra, int kind) {
  // Passes an empty area, which makes FillArea take the region's bounding box instead.
  FillArea(region, style, extra, kind, RECT{0, 0, 0, 0});
}

void WKGraphComponent::FillArea(CRgn* region, WKGraphStyle* style, int extra, int kind, RECT area) {
  CDC* dc = PaintDC(this);
  if (!dc || !style) return;
  bool clipped = false;
  // A region narrows the clip and, when no area is given, supplies it. This needs a chart; without
  // one the empty area from FillRegion stays empty and nothing is painted.
  if (region && region->GetSafeHandle() && m_pGraph) {
    m_pGraph->PushClip();
    dc->SelectClipRgn(region, RGN_AND);
    clipped = true;
    if (::IsRectEmpty(&area)) region->GetRgnBox(&area);
  }
  // Takes the clip back on every way out of this function, including the early returns in the
  // switch.
  struct Unclip {
    WKGraph* g;
    bool on;
    ~Unclip() {
      if (on) g->PopClip();
    }
  } unclip{m_pGraph, clipped};
  if (area.right <= area.left || area.bottom <= area.top) return;
  int k = FillKindOf(style, kind);
  switch (k) {
    case 0: return;
    case 1:
    case 0x100: {
      SavedObjects keep(dc);
      CBrush solid;
      SelectPlainFill(dc, k, style, solid);
      // Without a pen the rectangle stops one pixel short, so adding 1 fills exactly from left up
      // to, but not including, right.
      dc->Rectangle(area.left, area.top, area.right + 1, area.bottom + 1);
      return;
    }
    case 0x200: ShadeVertical(area, style->m_crFill, style->m_crFill2); return;
    case 0x300: ShadeHorizontal(area, style->m_crFill, style->m_crFill2); return;
    case 0x400: ShadeAngled(area, style); return;
    case 0x500: DrawResourceImage(area, style); return;
    case 0x600: DrawFileImage(area, style); return;
    default: {
      if (region) {
        FillUserArea(region, style, extra, kind);
      } else {
        // The user fill works on a region, so a plain rectangle is wrapped in a temporary one.
        CRgn temp;
        temp.CreateRectRgnIndirect(&area);
        FillUserArea(&temp, style, extra, kind);
      }
      return;
    }
  }
}

void WKGraphComponent::ShadeVertical(RECT a, COLORREF c1, COLORREF c2) { ShadeBands(a, c1, c2, true); }

void WKGraphComponent::ShadeHorizontal(RECT a, COLORREF c1, COLORREF c2) { ShadeBands(a, c1, c2, false); }

// Bands of one colour each, top to bottom (vertical) or left to right.
void WKGraphComponent::ShadeBands(RECT a, COLORREF c1, COLORREF c2, bool vertical) {
  CDC* dc = PaintDC(this);
  int size = vertical ? a.bottom - a.top : a.right - a.left;
  if (!dc || size <= 0) return;
  double R = GetRValue(c1), G = GetGValue(c1), B = GetBValue(c1);
  // Colour change per pixel for each channel; negative when the second colour is darker.
  double dR = ((double)GetRValue(c2) - R) / size, dG = ((double)GetGValue(c2) - G) / size,
         dB = ((double)GetBValue(c2) - B) / size;
  double m = LargestChange(dR, dG, dB);
  // n is the number of pixels over which the fastest channel changes by one level. If that channel
  // changes by less than one level over the whole area, n is the full size. With 256 pixels and a
  // change of 64 levels, m is 0.25, n is 4 and a band is 12 pixels, or 3 levels.
  double n = (1.0 / size > m) ? size : std::max(1.0, std::floor(1.0 / m));
  // (a band is at most as long as the area: coordinates of any area stay
  // coordinates, and the bands stay as many as the colours take)
  const int step = (int)std::max(3.0, std::min(3 * n, (double)size + 1));
  // 64-bit positions keep p + step from overflowing near the ends of the coordinate range.
  const long long from = vertical ? a.top : a.left, to = vertical ? a.bottom : a.right;
  for (long long p = from; p <= to; p += step) {
    CBrush brush;
    brush.CreateSolidBrush(RGB((int)R, (int)G, (int)B));
    const LONG p0 = WKGTruncCoord((double)p), p1 = WKGTruncCoord((double)p + step);
    RECT band = vertical ? RECT{a.left, p0, a.right, p1} : RECT{p0, a.top, p1, a.bottom};
    dc->FillRect(&band, &brush);
    // Advanced after painting, so the first band has exactly the first colour. The doubles keep
    // fractions that the cast to int drops.
    R += dR * step, G += dG * step, B += dB * step;
  }
}

void WKGraphComponent::ShadeAngled(RECT a, WKGraphStyle* s) {
  CDC* dc = PaintDC(this);
  if (!dc) return;
  // Folds the angle into 0 up to 90 degrees, so -135 becomes 45; an infinite or undefined angle
  // counts as 0.
  double angle = std::isfinite(s->m_dShadeAngle) ? std::fabs(std::fmod(s->m_dShadeAngle, 90.0)) : 0.0;
  // Close to either axis the slanted steps would grow very long, since dx and dy divide by the
  // cosine and sine, so straight bands are used.
  if (angle < 5) return ShadeHorizontal(a, s->m_crFill, s->m_crFill2);
  if (angle > 85) return ShadeVertical(a, s->m_crFill, s->m_crFill2);
  double theta = angle / 180.0 * kPi;
  int H = a.bottom - a.top, W = a.right - a.left;
  long long sq = (long long)H * H + (long long)W * W;
  double D = std::sqrt((double)sq);
  if (D <= 0) return;
  // The cosine times D equals W * cos(theta) + H * sin(theta), the area's extent along the shading
  // direction. It is lengthened by a fifth: a 100 by 100 area at 45 degrees gives about 141, then
  // about 170.
  double L = std::cos(theta - std::asin(H / D)) * D * 1.2;
  COLORREF c1 = s->m_crFill, c2 = s->m_crFill2;
  double dR = ((double)GetRValue(c2) - GetRValue(c1)) / L, dG = ((double)GetGValue(c2) - GetGValue(c1)) / L,
         dB = ((double)GetBValue(c2) - GetBValue(c1)) / L;
  double m = LargestChange(dR, dG, dB);
  if (std::cos(theta) * W < 1.1) return ShadeVertical(a, c1, c2);
  if (std::sin(theta) * H < 1.1) return ShadeHorizontal(a, c1, c2);
  // When the fastest channel changes by less than two levels over the whole length, the area is
  // painted in the first colour alone.
  if (!(L > 0) || 2.0 / L > m) {
    CBrush brush;
    brush.CreateSolidBrush(c1);
    dc->FillRect(&a, &brush);
    return;
  }
  // S is the distance over which the fastest channel changes by two levels, but at least 2 pixels.
  // dx and dy are the same distance measured along the axes: for S = 4 at 45 degrees each is
  // computed from 4 / 0.707, about 5.66, plus a half for rounding.
  double S = 2.0 * std::max(1.0, 1.0 / m);
  const int dx = std::max(1, WKGTruncCoord(S / std::cos(theta) + 0.5));
  const int dy = std::max(1, WKGTruncCoord(S / std::sin(theta) + 0.5));
  // Colour j is painted as a staircase of blocks that starts at the left edge, j * dy below the
  // top, and climbs to the right.
  for (int j = 0;; ++j) {
    double R = GetRValue(c1) + j * S * dR, G = GetGValue(c1) + j * S * dG, B = GetBValue(c1) + j * S * dB;
    CBrush brush;
    // The last round can lie beyond L, where the computed colour passes the second one; the clamp
    // keeps channels within a byte.
    brush.CreateSolidBrush(
        RGB((BYTE)std::clamp((int)R, 0, 255), (BYTE)std::clamp((int)G, 0, 255), (BYTE)std::clamp((int)B, 0, 255)));
    long long x = a.left;
    long long y = a.top + (long long)j * dy;
    for (;;) {
      if (x <= a.right && y <= a.bottom) {
        RECT block{WKGTruncCoord((double)x), WKGTruncCoord((double)y), WKGTruncCoord((double)x + dx),
                   WKGTruncCoord((double)y + dy)};
        dc->FillRect(&block, &brush);
      }
      // Leaves the staircase once it has risen above the top or passed the right edge.
      if (y + dy < a.top || x > a.right) break;
      x += dx;
      y -= dy;
    }
    // Tested after painting, so the round that reaches L is still drawn.
    if (j * S >= L) break;
  }
}

void WKGraphComponent::DrawResourceImage(RECT area, WKGraphStyle* s) {
  // The bitmap is kept until the name changes. A name that failed to load is remembered too, so it
  // is not tried again at each painting.
  if (!m_pResourceImage || m_strResourceImage != s->m_strImage) {
    if (!m_pResourceImage) m_pResourceImage = new CBitmap;
    m_pResourceImage->DeleteObject();
    m_strResourceImage = s->m_strImage;
    m_pResourceImage->LoadBitmap(s->m_strImage);
  }
  if (m_pResourceImage->GetSafeHandle()) DrawImage(m_pResourceImage, area);
}

void WKGraphComponent::DrawFileImage(RECT area, WKGraphStyle* s) {
  // The picture is reused only if both the style's flag and the component say it is loaded. A
  // style without the flag therefore forces a new read, even when a picture is present.
  if (!((s->m_nFlags & 0x01000000u) && m_bImageLoaded && m_pImage)) {
    if (m_pImage) m_pImage->DeleteObject();
    m_bImageLoaded = 0;
    HBITMAP loaded = nullptr;
    // Three sources in turn: the file as a bitmap, the installed image reader, then the
    // placeholder.
    if (!s->m_strImage.IsEmpty())
      loaded = (HBITMAP)::LoadImage(nullptr, s->m_strImage, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (loaded) {
      if (!m_pImage) m_pImage = new CBitmap;
      m_pImage->Attach(loaded);
    } else if (!LoadImageWithImageClasses(s->m_strImage)) {
      GetPlaceholderBitmap();
    }
    // A placeholder counts as loaded as well, so an unreadable file is not opened again at every
    // painting.
    if (m_pImage && m_pImage->GetSafeHandle()) {
      m_bImageLoaded = 1;
      s->m_nFlags |= 0x01000000u;
    } else if (!OnImageLoadFailed(m_pImage)) {
      return;
    }
  }
  if (m_pImage && m_pImage->GetSafeHandle()) DrawImage(m_pImage, area);
}

namespace {
// One reader for the whole process. It is atomic because it may be replaced on one thread while
// another is painting.
std::atomic<WKGraphComponent::ImageReader> g_imageReader{nullptr};
}  // namespace

void WKGraphComponent::SetImageReader(ImageReader reader) { g_imageReader = reader; }

WKGraphComponent::ImageReader WKGraphComponent::GetImageReader() { return g_imageReader; }

bool WKGraphComponent::LoadImageWithImageClasses(const CString& path) {
  // Copied once, so the pointer tested is also the pointer called, even if the reader is replaced
  // in between.
  ImageReader reader = g_imageReader;
  if (!reader || path.IsEmpty()) return false;
  CBitmap read;
  // The reader fills a local bitmap; the component's picture is replaced only after it has
  // succeeded.
  if (!reader(path, read) || !read.GetSafeHandle()) return false;
  if (!m_pImage) m_pImage = new CBitmap;
  m_pImage->DeleteObject();
  // Detach gives up the local bitmap's ownership, so its destructor does not delete the handle now
  // held by m_pImage.
  m_pImage->Attach(read.Detach());
  return true;
}

namespace {
// Up to so many tiles a tiled picture is drawn tile by tile.
constexpr long long kFewTiles = 16;

// Fills `tiles` with the picture selected into `picture` sized to tw x th,
// repeated from `corner` on (logical coordinates of dc): the tile made
// once, the area filled with it as a pattern.  FALSE when the tile cannot
// be made (a tile larger than a page's pixels is drawn as a picture).
bool FillWithTile(CDC* dc, CDC* picture, const BITMAP& bm, int tw, int th, POINT corner, const RECT& tiles) {
  constexpr long long kLargestTile = 1LL << 24;
  // Multiplied in 64 bits, as the product of two large sides can exceed an int. The limit equals a
  // tile of 4096 by 4096 pixels.
  if ((long long)tw * th > kLargestTile) return false;
  CBitmap tile;
  if (!tile.CreateBitmap(tw, th, 1, 32, nullptr)) return false;
  CDC maker;
  if (!maker.CreateCompatibleDC(nullptr)) return false;
  HGDIOBJ old = WKGSelect(&maker, &tile);
  maker.SetStretchBltMode(COLORONCOLOR);
  maker.StretchBlt(0, 0, tw, th, picture, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // The tile is taken out of the memory context before a brush is made from it, since a bitmap
  // selected into a context may not be usable elsewhere.
  WKGSelect(&maker, old);
  CBrush pattern;
  if (!pattern.CreatePatternBrush(&tile)) return false;
  // the pattern starts at the area's corner, in the device's pixels
  dc->LPtoDP(&corner, 1);
  // Brush origins are in device units, hence the conversion above. The old origin is put back so
  // that later pattern fills line up as before.
  const POINT oldOrigin = dc->SetBrushOrg(corner.x, corner.y);
  dc->FillRect(&tiles, &pattern);
  dc->SetBrushOrg(oldOrigin.x, oldOrigin.y);
  return true;
}
}  // namespace

void WKGraphComponent::DrawImage(CBitmap* bitmap, RECT area) {
  CDC* dc = PaintDC(this);
  if (!dc || !bitmap) return;
  int aw = area.right - area.left, ah = area.bottom - area.top;
  if (aw <= 0 || ah <= 0) return;
  BITMAP bm{};
  // Also rejects empty bitmaps, whose sizes serve below in scaling and tile counts.
  if (!bitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(nullptr)) return;
  HGDIOBJ old = WKGSelect(&mem, bitmap);
  SavedObjects keep(dc);
  dc->SetStretchBltMode(COLORONCOLOR);
  // This style bit stretches one copy over the whole area; without it the picture is tiled from
  // the area's corner.
  if (m_style.m_nComponentStyle & 0x80000000u) {
    dc->StretchBlt(area.left, area.top, aw, ah, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    // A tile shrunk below one pixel still steps by one.
    const int tw = std::max(1, (int)(GetPrintScaleX(dc) * bm.bmWidth));
    const int th = std::max(1, (int)(GetPrintScaleY(dc) * bm.bmHeight));
    // Only the tiles that can show, in their places from the area's corner:
    // an area far larger than the output (a rectangle a damaged file holds)
    // costs what shows, not its whole size, and an area that shows nowhere
    // (outside the output, or clipped away) draws no tile.
    RECT clip{};
    const int kind = dc->GetClipBox(&clip);
    if ((kind != SIMPLEREGION && kind != COMPLEXREGION) || clip.right <= clip.left || clip.bottom <= clip.top) {
      WKGSelect(&mem, old);
      return;
    }
    // Rounds down to a whole number of tiles: with 64-pixel tiles and a clip starting 250 pixels
    // into the area, the first tile starts at 192. A clip starting before the area gives 0.
    const long long x0 = std::max(0LL, ((long long)clip.left - area.left) / tw * tw);
    const long long y0 = std::max(0LL, ((long long)clip.top - area.top) / th * th);
    const long long x1 = std::min<long long>(aw, (long long)clip.right - area.left);
    const long long y1 = std::min<long long>(ah, (long long)clip.bottom - area.top);
    // Rounds up so that a partly visible last tile counts: from 192 to 400 with 64-pixel tiles
    // takes 4, ending at 448.
    const long long across = x1 > x0 ? (x1 - x0 + tw - 1) / tw : 0, down = y1 > y0 ? (y1 - y0 + th - 1) / th : 0;
    // many tiles: the picture is sized to one tile once and the tiles are
    // filled as one area with it (a printed page of a small picture is one
    // pattern, not a million pictures); a few are drawn one by one.  The
    // pattern starts at the first tile shown, a whole number of tiles from
    // the area's corner, which may lie far off the device's coordinates.
    const RECT tiles{area.left + (int)x0, area.top + (int)y0, area.left + (int)(x0 + across * tw),
                     area.top + (int)(y0 + down * th)};
    // The single draws also serve when FillWithTile declines, for instance because a tile is too
    // large.
    if (across * down <= kFewTiles || !FillWithTile(dc, &mem, bm, tw, th, POINT{tiles.left, tiles.top}, tiles))
      for (long long y = y0; y < y1; y += th)
        for (long long x = x0; x < x1; x += tw)
          dc->StretchBlt(area.left + (int)x, area.top + (int)y, tw, th, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  }
  WKGSelect(&mem, old);
}

// Replaces the component's picture with the program's own bitmap or, failing that, a drawn one. If
// both fail, m_pImage is deleted and set to null, so callers must look at it again. The returned
// bitmap stays owned by the component.
CBitmap* WKGraphComponent::GetPlaceholderBitmap() {
  if (!m_pImage) m_pImage = new CBitmap;
  m_pImage->DeleteObject();
  if (!m_pImage->LoadBitmap(21609) && !MakePlaceholderPicture(*m_pImage)) {
    delete m_pImage;
    m_pImage = nullptr;
    m_bImageLoaded = 0;
    return nullptr;
  }
  return m_pImage;
}

// The library's own 64 x 64 placeholder: a grey frame crossed by two
// diagonals, used when the program carries no picture of its own.
bool WKGraphComponent::MakePlaceholderPicture(CBitmap& out) {
  HDC screen = ::CreateCompatibleDC(nullptr);
  if (!screen) return false;
  CDC mem;
  mem.Attach(screen);
  bool ok = false;
  if (out.Attach(::CreateBitmap(64, 64, 1, 32, nullptr))) {
    HGDIOBJ old = WKGSelect(&mem, &out);
    RECT all{0, 0, 64, 64};
    CBrush white(RGB(255, 255, 255));
    mem.FillRect(&all, &white);
    CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = WKGSelect(&mem, &grey);
    ::SelectObject(mem.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
    mem.Rectangle(0, 0, 64, 64);
    mem.MoveTo(0, 0);
    // LineTo leaves out its end point, so both diagonals aim one pixel beyond the corner they
    // should reach.
    mem.LineTo(64, 64);
    mem.MoveTo(63, 0);
    mem.LineTo(-1, 64);
    // The old pen and bitmap go back while the grey pen still exists, so nothing still in use is
    // deleted and out leaves the context free for other use.
    WKGSelect(&mem, oldPen);
    WKGSelect(&mem, old);
    ok = true;
  }
  mem.DeleteDC();
  return ok;
}

// ---- data item services ---------------------------------------------------------------

namespace {
// 8x8 patterns with one black pixel in four, staggered by row (3-D bar faces).
bool MakeFacePattern(CBitmap& bm, UINT id) {
  if (bm.LoadBitmap(id)) return true;
  WORD rows[8];
  for (int y = 0; y < 8; ++y) rows[y] = (WORD)((y & 1) ? 0xDD : 0x77);
  return bm.CreateBitmap(8, 8, 1, 1, rows) != FALSE;
}

// The style's own depth counts only when option 0x40000000 is set; otherwise it is 10.
double DisplayDepth(const WKGraphStyle& own) {
  return (own.m_nOptions & 0x40000000u) ? std::trunc(own.m_dIsoDepth) : 10.0;
}

// The caption anchor a position code picks from a box.
POINT BoxAnchor(unsigned code, int l, int t, int r, int b) {
  // Codes 1 to 7 run clockwise from the top left corner, 8 is the centre, and 0 or any other code
  // is the middle of the left edge. DrawDataLabel moves the text outwards by the same codes.
  int mx = (l + r) / 2, my = (t + b) / 2;
  switch (code) {
    case 1: return POINT{l, t};
    case 2: return POINT{mx, t};
    case 3: return POINT{r, t};
    case 4: return POINT{r, my};
    case 5: return POINT{r, b};
    case 6: return POINT{mx, b};
    case 7: return POINT{l, b};
    case 8: return POINT{mx, my};
    default: return POINT{l, my};
  }
}
}  // namespace

void WKGraphComponent::DrawLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int colorIndex, int penKind,
                                WKGraphData*) {
  if (!m_bHasDC) return;
  CDC* dc = PaintDC(this);
  if (!dc) return;
  // A default style is built only when the caller gives none. It lives in def, so s stays valid to
  // the end of the function.
  std::optional<WKGraphStyle> def;
  WKGraphStyle* s = style ? style : &def.emplace();
  // Shape 0x0B draws the segment as a ribbon: a parallelogram whose far edge is shifted right and
  // up by the component's depth.
  if (((s->m_nDataStyle >> 8) & 0xFF) == 0x0B) {
    int w = (int)DisplayDepth(m_style);
    POINT pts[5] = {{x1, y1}, {x1 + w, y1 - w}, {x2 + w, y2 - w}, {x2, y2}, {x1, y1}};
    WKGraphStyle fill(*s);
    fill.m_crFill = g_wkgIndexPalette[colorIndex & 15];
    // Writes 2 into the fill nibble, a solid fill, so that the palette colour set above is the one
    // used.
    fill.m_nDataStyle = (fill.m_nDataStyle & ~0xF0u) | 0x20u;
    FillPolygon(pts, 5, &fill, 0x20);
    return;
  }
  POINT pts[2] = {{x1, y1}, {x2, y2}};
  // Pen kind 0 means the kind in the low four bits of the style.
  StrokeDataLine(dc, s, colorIndex, penKind ? penKind : (int)(s->m_nDataStyle & 0xF), pts, 2);
}

void WKGraphComponent::DrawLineRun(const POINT* pts, int count, WKGraphStyle* style, int colorIndex, int penKind) {
  if (!m_bHasDC || count < 2) return;
  CDC* dc = PaintDC(this);
  if (!dc) return;
  std::optional<WKGraphStyle> def;
  WKGraphStyle* s = style ? style : &def.emplace();
  int kind = penKind ? penKind : (int)(s->m_nDataStyle & 0xF);
  // A pen one device pixel wide, in whatever map mode (a print preview
  // draws scaled): the series is one polyline there, so its dash pattern
  // runs on alike on the screen, the printer and the preview.
  bool onePixel = s->m_nLineWidth <= 0;
  if (!onePixel) {
    // Converts a horizontal and a vertical span of the line width to device units and takes the
    // longer, so a scaled mapping is judged by what reaches the device.
    POINT span[3] = {{0, 0}, {s->m_nLineWidth, 0}, {0, s->m_nLineWidth}};
    dc->LPtoDP(span, 3);
    onePixel = std::max(std::abs(span[1].x - span[0].x) + std::abs(span[1].y - span[0].y),
                        std::abs(span[2].x - span[0].x) + std::abs(span[2].y - span[0].y)) <= 1;
  }
  // Kinds 1, 2 and 4 to 8 are ordinary pens. Kind 3 is made from a bitmap and the others come from
  // GetUserPen, so these are drawn segment by segment.
  bool plainPen = kind == 1 || kind == 2 || (kind >= 4 && kind <= 8);
  // Ribbons, special pens and wide pens go through DrawLine for each pair of neighbouring points,
  // which passes the caller's own penKind on.
  if (((s->m_nDataStyle >> 8) & 0xFF) == 0x0B || !plainPen || !onePixel) {
    for (int i = 1; i < count; ++i)
      DrawLine(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, s, colorIndex, penKind, nullptr);
    return;
  }
  StrokeDataLine(dc, s, colorIndex, kind, pts, count);
}

void WKGraphComponent::StrokeDataLine(CDC* dc, WKGraphStyle* s, int colorIndex, int kind, const POINT* pts, int count) {
  if (kind == 0) return;
  // A pattern pen lives in these two locals, so they must last until the old pen is selected again
  // at the end.
  CPen pattern;
  CBitmap bits;
  CPen* pen = DataLinePen(s, colorIndex, kind, pattern, bits);
  if (!pen) return;
  HGDIOBJ old = WKGSelect(dc, pen);
  // The background mode shows only in the gaps of styled pens.
  bool solid = kind == 2 || kind == 4 || (kind == 1 && g_wkgIndexPenStyles[(colorIndex >> 3) & 7] == PS_SOLID);
  // SetBkMode returns the previous mode, which is put back after the line. Transparent mode lets
  // the picture show through the gaps of a dashed pen.
  int mode = solid ? 0 : dc->SetBkMode(TRANSPARENT);
  if (count == 2) {
    dc->MoveTo(pts[0].x, pts[0].y);
    dc->LineTo(pts[1].x, pts[1].y);
  } else {
    dc->Polyline(pts, count);
  }
  if (!solid) dc->SetBkMode(mode);
  WKGSelect(dc, old);
}

// The pen of a data line of pen kind `kind` (a pattern pen is made in
// `pattern` from `bits`).
CPen* WKGraphComponent::DataLinePen(WKGraphStyle* s, int colorIndex, int kind, CPen& pattern, CBitmap& bits) {
  SelectIndexPen(colorIndex, s->m_nLineWidth, 0);
  CPen* pen = nullptr;
  switch (kind) {
    case 1: pen = m_pIndexPen; break;
    // Kinds 2 and 4 give the same pen here, in the style's line colour; FramePolyline takes black
    // for kind 2.
    case 2:
    case 4: pen = GetPen(PS_SOLID, s->m_nLineWidth, s->m_crLine); break;
    case 3: {
      // If the bitmap does not load, pen stays null and StrokeDataLine draws nothing.
      if (bits.LoadBitmap(s->m_strPattern)) {
        LOGBRUSH lb{BS_PATTERN, 0, (ULONG_PTR)(HBITMAP)bits};
        pattern.CreatePen(PS_GEOMETRIC, std::max(1, s->m_nLineWidth), &lb);
        pen = &pattern;
      }
      break;
    }
    case 5: pen = GetPen(PS_DASH, s->m_nLineWidth, s->m_crLine); break;
    case 6: pen = GetPen(PS_DOT, s->m_nLineWidth, s->m_crLine); break;
    case 7: pen = GetPen(PS_DASHDOT, s->m_nLineWidth, s->m_crLine); break;
    case 8: pen = GetPen(PS_DASHDOTDOT, s->m_nLineWidth, s->m_crLine); break;
    default: GetUserPen(&pen); break;
  }
  return pen;
}

void WKGraphComponent::DrawDataLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int symbolEnds,
                                    WKGraphData* item) {
  if (!style) return;
  // The second byte of the data style is the shape: 0 draws nothing, and 2 draws only the symbol
  // at the end point, without a line.
  unsigned kind = (style->m_nDataStyle >> 8) & 0xFF;
  if (kind == 0x00) return;
  if (kind == 0x02) {
    DrawWiget(x2, y2, style, item);
    return;
  }
  // A style with pen kind 2 has its line drawn with the index pen instead; 0 leaves the choice to
  // the style.
  int pen = (style->m_nDataStyle & 0xF) == 2 ? 1 : 0;
  DrawLine(x1, y1, x2, y2, style, m_nColorIndex, pen, item);
  switch (kind) {
    case 0x01:
    case 0x03:
    case 0x12: {
      // symbolEnds picks the points that get a symbol: 0 the start, 1 the end, 2 both. A caller
      // joining segments can so avoid drawing a shared point twice.
      if (symbolEnds == 0 || symbolEnds == 2) DrawWiget(x1, y1, style, item);
      if (symbolEnds == 1 || symbolEnds == 2) DrawWiget(x2, y2, style, item);
      // Converts radians to degrees and turns the sign before the angle is used to pick the
      // line-end polygon.
      double a = -(ChartPointAngle(x1, y1, x2, y2) * 180.0 / 3.1415926);
      DrawLineEnd(x1, y1, style, 1, a);
      DrawLineEnd(x2, y2, style, 2, a);
      break;
    }
    case 0x04:
    case 0x0B:
      if (item) DrawDataLabel(x2, y2, item);
      break;
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x15:
    case 0x16: DrawMarker(x2, y2, style, item); break;
    default: DrawUserMarker(x2, y2, style, item);
  }
}

namespace {
// The default symbol of a colour index (strings 53546-53553), read once per
// thread; a string not found yet is looked up again next time.
CString SymbolName(int colorIndex) {
  thread_local CString names[8];
  CString& name = names[colorIndex & 7];
  if (name.IsEmpty()) name = WKGLoadString(53546 + (colorIndex & 7));
  return name;
}
}  // namespace

void WKGraphComponent::DrawWiget(int x, int y, WKGraphStyle* style, WKGraphData* item) {
  if (!style || !m_pGraph) return;
  std::optional<WKGraphStyle> copy;
  WKGraphStyle* s = style;
  // The highlight is applied to a copy, so the caller's style is not changed.
  if ((style->m_nObjectStyle & 0xF00u) != 0) {
    s = &copy.emplace(*style);
    MakeHighlightSymbolStyle(s);
  }
  unsigned kind = (s->m_nDataStyle >> 8) & 0xFF;
  CString name;
  switch (kind) {
    case 0x00: return;
    case 0x01: name = SymbolName(m_nColorIndex); break;
    case 0x02:
    case 0x03: {
      // The name may hold two parts around a bar, which DrawLineEnd uses for the two line ends.
      // For the symbol only the part before it counts, and an empty name falls back to the symbol
      // of the colour index.
      int bar = s->m_strName.Find('|');
      name = bar > 0 ? s->m_strName.Left(bar) : s->m_strName;
      if (name.IsEmpty()) name = SymbolName(m_nColorIndex);
      break;
    }
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x15:
    case 0x16: DrawMarker(x, y, s, item); return;
    default: name = s->m_strName;
  }
  WKGCompiledPolygon* p = nullptr;
  if (name.IsEmpty() || !m_pGraph->GetPolygon(name, "WIGETS", &p, 0.0) || !p) return;
  int savedIndex = m_nColorIndex;
  // The low three bits have already chosen the symbol, so the bits above them choose the colour:
  // index 10 gives symbol 2 in colour 1. The full index is restored before the label is drawn.
  m_nColorIndex >>= 3;
  // The polygon comes from the chart, not from this call, so its scales are remembered and put
  // back at the end.
  double sx = p->GetScaleX(), sy = p->GetScaleY();
  CDC* dc = PaintDC(this);
  bool printing = dc && dc->IsPrinting();
  POINT* pts;
  if (s->m_nOptions & 0x40000000u) {
    double fx = printing ? GetPrintScaleX(dc) : 1.0, fy = printing ? GetPrintScaleY(dc) : 1.0;
    // The box is built from the style's size with its bottom above its top, then centred on the
    // point. Size 2 and depth 3 give x - 10 to x + 10 and a top of y + 15 with a bottom of y - 15.
    RECT box{0, 0, (LONG)(10 * s->m_dItemSize * fx), (LONG)(-10 * s->m_dDepth * fy)};
    ::OffsetRect(&box, x - (box.right - box.left) / 2, y - (box.bottom - box.top) / 2);
    pts = p->FitToRect(&box);
  } else {
    if (printing) {
      p->SetScaleX(sx * GetPrintScaleX(dc));
      p->SetScaleY(sy * GetPrintScaleX(dc));
    }
    p->PlaceAt((float)x, (float)y);
    pts = p->GetPointArray();
  }
  // A stamped symbol needs no further drawing. While a capture is requested, a symbol that cannot
  // be stamped is left undrawn as well.
  if (pts && !StampSymbol(x, y, pts, p->GetPointCount(), s) && !m_pStampCapture) {
    FillPolygon(pts, p->GetPointCount(), s, 0);
    FramePolyline(pts, p->GetPointCount(), s, 0);
  }
  p->SetScaleX(sx);
  p->SetScaleY(sy);
  m_nColorIndex = savedIndex;
  if (item) DrawDataLabel(x, y, item);
}

// ---- stamped symbols ----------------------------------------------------------------------

// A symbol filled and outlined in plain colours (a solid brush, a solid
// one-pixel pen, the copy mix) on an unscaled picture gives the same pixels
// wherever it stands, so a scatter of many points draws each kind of symbol
// once into a small picture and copies that picture through its mask at
// every point (one call instead of a fill and an outline).
struct WKGSymbolStamps {
  // The shape, kinds, indexes and colours identify a stamp; the rest is the finished picture and
  // where to place it.
  struct Stamp {
    std::vector<POINT> shape;  // the symbol's points relative to its place
    int fill = 0, pen = 0, colorIndex = 0, colors = 0;
    COLORREF fillColor = 0, lineColor = 0;
    RECT box{};      // the painted rectangle relative to the place
    POINT origin{};  // its corner in the picture
    CDC dc;          // holds the picture
    CBitmap picture, mask;
    HGDIOBJ old = nullptr;
    // The bitmap must leave the context before the context goes; the members picture and mask are
    // destroyed after this body.
    ~Stamp() {
      if (dc.GetSafeHdc()) {
        ::SelectObject(dc.GetSafeHdc(), old);
        dc.DeleteDC();
      }
    }
  };
  std::vector<std::unique_ptr<Stamp>> stamps;  // the last used first
};

// Setting the pointer to null lets StampSymbol start a new list later.
void WKGFreeSymbolStamps(WKGraphComponent* c) {
  delete c->m_pStamps;
  c->m_pStamps = nullptr;
}

// Returns false for whatever cannot be stamped, and the caller then draws the symbol in the usual
// way. On true it has been copied, or handed to the capture.
bool WKGraphComponent::StampSymbol(int x, int y, const POINT* pts, int count, WKGraphStyle* style) {
  constexpr int kMaxPoints = 64, kMaxSide = 256, kKept = 8;
  CDC* dc = PaintDC(this);
  if (!dc || !m_pGraph || !style || count < 1 || count > kMaxPoints || style->m_nLineWidth > 1) return false;
  int fill = FillKindOf(style, 0), pen = PenKindOf(style, 0);
  if ((fill != 0 && fill != 1 && fill != 0x100) || (pen != 0 && pen != 1 && pen != 2 && pen != 4) || (!fill && !pen))
    return false;
  const int colors = m_pGraph->GetColorCount();
  // A hatch depends on where it stands.
  if (fill == 1 && IndexBrushHatched(m_nColorIndex)) return false;
  if (pen == 1 && g_wkgIndexPenStyles[(m_nColorIndex >> 3) & 7] != PS_SOLID) return false;
  HDC hdc = dc->GetSafeHdc();
  // Only pictures in memory: a printer's or a recording's output is no picture.
  if (::GetObjectType(hdc) != OBJ_MEMDC || dc->IsPrinting() || dc->GetROP2() != R2_COPYPEN ||
      dc->GetMapMode() != MM_TEXT)
    return false;
  // Compares a colour only when the fill or pen uses it, so styles differing in an unused field
  // share a stamp. Points are compared relative to the symbol's place.
  auto same = [&](const WKGSymbolStamps::Stamp& s) {
    if (s.fill != fill || s.pen != pen || (int)s.shape.size() != count) return false;
    if (fill == 1 || pen == 1) {
      if (s.colorIndex != m_nColorIndex || (fill == 1 && s.colors != colors)) return false;
    }
    if (fill == 0x100 && s.fillColor != style->m_crFill) return false;
    if (pen == 4 && s.lineColor != style->m_crLine) return false;
    for (int i = 0; i < count; ++i)
      if (s.shape[i].x != pts[i].x - x || s.shape[i].y != pts[i].y - y) return false;
    return true;
  };
  if (!m_pStamps) m_pStamps = new WKGSymbolStamps;
  auto& list = m_pStamps->stamps;
  size_t found = 0;
  while (found < list.size() && !same(*list[found])) ++found;
  if (found == list.size()) {
    // Draw the symbol on white and on black: the pixels it paints are those
    // alike in both pictures.
    RECT b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
      b.left = std::min(b.left, pts[i].x), b.right = std::max(b.right, pts[i].x);
      b.top = std::min(b.top, pts[i].y), b.bottom = std::max(b.bottom, pts[i].y);
    }
    // Two pixels of margin on either side plus one for the last vertex: an extent of 10 gives a
    // picture 15 wide. This leaves room for the outline.
    int w = b.right - b.left + 5, h = b.bottom - b.top + 5;
    if (w > kMaxSide || h > kMaxSide) return false;
    auto stamp = std::make_unique<WKGSymbolStamps::Stamp>();
    stamp->fill = fill, stamp->pen = pen, stamp->colorIndex = m_nColorIndex, stamp->colors = colors;
    stamp->fillColor = style->m_crFill, stamp->lineColor = style->m_crLine;
    // The box is relative to the symbol's place, so that a stamp can be reused at any x and y.
    stamp->box = RECT{b.left - x - 2, b.top - y - 2, b.left - x - 2 + w, b.top - y - 2 + h};
    for (int i = 0; i < count; ++i) stamp->shape.push_back(POINT{pts[i].x - x, pts[i].y - y});
    std::vector<POINT> local(stamp->shape);
    for (POINT& q : local) q.x -= stamp->box.left, q.y -= stamp->box.top;
    std::vector<COLORREF> onWhite((size_t)w * h), onBlack((size_t)w * h);
    CDC* saved = m_pGraph->m_pDC;
    for (int pass = 0; pass < 2; ++pass) {
      CDC mem;
      CBitmap bm;
      if (!mem.CreateCompatibleDC(dc) || !bm.Attach(::CreateBitmap(w, h, 1, 32, nullptr))) return false;
      HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), bm.GetSafeHandle());
      mem.FillSolidRect(0, 0, w, h, pass == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
      {
        // Its destructor puts the chart's own context back, even when drawing throws.
        struct Drawing {  // the picture is the chart's context while the symbol is drawn
          WKGraph* graph;
          CDC* saved;
          ~Drawing() { graph->m_pDC = saved; }
        } into{m_pGraph, saved};
        m_pGraph->m_pDC = &mem;
        FillPolygon(local.data(), count, style, 0);
        FramePolyline(local.data(), count, style, 0);
      }
      auto& out = pass == 0 ? onWhite : onBlack;
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) out[(size_t)py * w + px] = mem.GetPixel(px, py);
      if (pass == 0) {
        // The picture on white is the one kept. Detaching moves bitmap and context into the stamp,
        // and old stays with them because the stamp's destructor selects it back.
        stamp->picture.Attach(bm.Detach());
        stamp->dc.Attach(mem.Detach());
        stamp->old = old;
      } else {
        ::SelectObject(mem.GetSafeHdc(), old);
      }
    }
    // The picture keeps only the rectangle of the painted pixels.
    RECT used{w, h, 0, 0};
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        if (onWhite[(size_t)py * w + px] == onBlack[(size_t)py * w + px]) {
          used.left = std::min<LONG>(used.left, px), used.right = std::max<LONG>(used.right, px + 1);
          used.top = std::min<LONG>(used.top, py), used.bottom = std::max<LONG>(used.bottom, py + 1);
        }
    if (used.left >= used.right) used = RECT{0, 0, 1, 1};  // nothing painted: one pixel left alone
    int uw = used.right - used.left, uh = used.bottom - used.top;
    // Monochrome rows are padded to 16 bits: a width of 17 takes 4 bytes.
    int rowBytes = (uw + 15) / 16 * 2;
    std::vector<BYTE> bits((size_t)rowBytes * uh, 0);
    for (int py = 0; py < uh; ++py)
      for (int px = 0; px < uw; ++px) {
        size_t at = (size_t)(py + used.top) * w + px + used.left;
        // The leftmost pixel is the highest bit of its byte.
        if (onWhite[at] == onBlack[at]) bits[(size_t)py * rowBytes + px / 8] |= (BYTE)(0x80 >> (px % 8));
      }
    if (!stamp->mask.Attach(::CreateBitmap(uw, uh, 1, 1, bits.data()))) return false;
    stamp->origin = POINT{used.left, used.top};
    // The box shrinks to the painted rectangle while origin records where that starts in the
    // picture, so the two must change together.
    stamp->box = RECT{stamp->box.left + used.left, stamp->box.top + used.top, stamp->box.left + used.right,
                      stamp->box.top + used.bottom};
    list.insert(list.begin(), std::move(stamp));
    // Keeps at most 8 stamps. New and reused ones move to the front, so the last is the one unused
    // for longest.
    if (list.size() > (size_t)kKept) list.pop_back();
    found = 0;
  } else if (found) {
    // Moves the stamp found to the front and keeps the order of the others.
    std::rotate(list.begin(), list.begin() + found, list.begin() + found + 1);
    found = 0;
  }
  const WKGSymbolStamps::Stamp& s = *list[found];
  // Hands out the stamp's handles instead of copying it. They still belong to the stamp, so they
  // hold only until it is dropped from the list.
  if (m_pStampCapture) {
    POINT low = s.shape[0];
    for (const POINT& q : s.shape) low.x = std::min(low.x, q.x), low.y = std::min(low.y, q.y);
    *m_pStampCapture = WKGStampCapture{s.dc.GetSafeHdc(), (HBITMAP)s.mask.GetSafeHandle(), s.origin, s.box, low};
    return true;
  }
  ::MaskBlt(hdc, x + s.box.left, y + s.box.top, s.box.right - s.box.left, s.box.bottom - s.box.top, s.dc.GetSafeHdc(),
            s.origin.x, s.origin.y, (HBITMAP)s.mask.GetSafeHandle(), 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u));
  return true;
}

void WKGraphComponent::DrawLineEnd(int x, int y, WKGraphStyle* style, int whichEnd, double angle) {
  if (!style || !m_pGraph) return;
  // Line ends exist only for names with a bar: the part before it serves end 1, the part after it
  // the other end. An empty part draws nothing at that end.
  int bar = style->m_strName.Find('|');
  if (bar < 0) return;
  CString name = whichEnd == 1 ? style->m_strName.Left(bar) : style->m_strName.Mid(bar + 1);
  WKGCompiledPolygon* p = nullptr;
  if (name.IsEmpty() || !m_pGraph->GetPolygon(name, "LINE_ENDS", &p, angle) || !p) return;
  CDC* dc = PaintDC(this);
  double size = (style->m_nOptions & 0x40000000u) ? style->m_dIsoDepth : 10.0;
  double f = dc ? GetPrintScaleX(dc) : 1.0;
  // One factor serves both directions, so the line end keeps its proportions on printers with
  // unequal resolutions.
  p->SetScaleX(f * size);
  p->SetScaleY(f * size);
  p->PlaceAt((float)x, (float)y);
  FillPolygon(p->GetPointArray(), p->GetPointCount(), style, 0);
  FramePolyline(p->GetPointArray(), p->GetPointCount(), style, 0);
}

void WKGraphComponent::DrawMarker(int x, int y, WKGraphStyle* style, WKGraphData* item) {
  CDC* dc = PaintDC(this);
  if (!style || !dc) return;
  unsigned kind = (style->m_nDataStyle >> 8) & 0xFF;
  if (kind == 0) return;
  // The state is restored before the local pen and brush are destroyed, so neither is still
  // selected when deleted.
  int save = dc->SaveDC();
  CPen pen;
  CBrush brush;
  // Fill nibble 1 takes brush and pen from the colour index; otherwise both use the style's fill
  // colour, so the outline does not stand out.
  if ((style->m_nDataStyle & 0xF0) == 0x10) {
    SelectIndexBrush(m_nColorIndex, m_pGraph ? m_pGraph->GetColorCount() : 16);
    SelectIndexPen(m_nColorIndex, 1, 0);
    WKGSelect(dc, &m_brush);
    if (m_pIndexPen) WKGSelect(dc, m_pIndexPen);
  } else {
    pen.CreatePen(PS_SOLID, 1, style->m_crFill);
    brush.CreateSolidBrush(style->m_crFill);
    WKGSelect(dc, &pen);
    WKGSelect(dc, &brush);
  }
  // s is half the marker's side, 5 by default and at least 2. On a 600 dpi printer with a 96 dpi
  // screen, 5 becomes 31.
  int s = (style->m_nOptions & 0x40000000u) ? (int)style->m_dItemSize : 5;
  if (s < 2) s = 2;
  if (dc->IsPrinting()) s = (int)(s * (double)dc->GetDeviceCaps(LOGPIXELSX) / WKGScreenDpiX());
  switch (kind) {
    case 0x0D: dc->Rectangle(x - s, y - s, x + s, y + s); break;
    case 0x0E: {
      POINT t[3] = {{x, y - s}, {x - s, y + s}, {x + s, y + s}};
      dc->Polygon(t, 3);
      break;
    }
    case 0x15: {
      POINT t[3] = {{x, y + s}, {x - s, y - s}, {x + s, y - s}};
      dc->Polygon(t, 3);
      break;
    }
    case 0x16: {
      POINT d[4] = {{x, y + s}, {x - s, y}, {x, y - s}, {x + s, y}};
      dc->Polygon(d, 4);
      break;
    }
    // Kinds not listed above are drawn as circles.
    default: dc->Ellipse(x - s, y - s, x + s, y + s);
  }
  dc->RestoreDC(save);
  if (item) DrawDataLabel(x, y, item);
}

void WKGraphComponent::DrawDataShape(int left, int top, int right, int bottom, int group, int index,
                                     WKGraphStyle* style, int shapeKind, WKGraphData* item) {
  if (!style || !m_pGraph) return;
  std::optional<WKGraphStyle> copy;
  WKGraphStyle* s = style;
  // Highlighting changes a copy; the item's own style stays as it is.
  if ((style->m_nObjectStyle & 0xF00u) != 0) {
    s = &copy.emplace(*style);
    MakeHighlightStyle(index, group, s);
  }
  // Corners may come in any order, for instance for a bar below the base line, and are sorted
  // here.
  int l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  // Displays give the kind where the style word holds it (0x600 for 0x06).
  int kind = shapeKind > 0xFF ? (shapeKind >> 8) & 0xFF : shapeKind ? shapeKind : (int)((s->m_nDataStyle >> 8) & 0xFF);
  if (kind == 0) return;
  CDC* dc = PaintDC(this);
  switch (kind) {
    case 0x06: {
      // The depth comes from the component's style, not from the item's, so items with different
      // styles share one depth.
      double P = DisplayDepth(m_style);
      int dx = WKGTruncCoord((dc ? GetPrintScaleX(dc) : 1.0) * P + 0.5);
      int dy = WKGTruncCoord((dc ? GetPrintScaleY(dc) : 1.0) * P + 0.5);
      // With the index pen the outline is made black, so the edges stay visible against faces of
      // the same colour; other pens keep the style's choice.
      int outline = (s->m_nDataStyle & 0xF) == 1 ? 2 : 0;
      bool shade = (m_style.m_nOptions & 0x10000000u) != 0;
      // The top and side faces share edges with the front face and lean right by dx and up by dy.
      POINT top[5] = {{l, t}, {r, t}, {r + dx, t - dy}, {l + dx, t - dy}, {l, t}};
      POINT side[5] = {{r, t}, {r + dx, t - dy}, {r + dx, b - dy}, {r, b}, {r, t}};
      POINT front[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
      // Records the face for hit testing, then fills it. The pattern must come after the fill it
      // alters, and the outline last so that it stays on top.
      auto face = [&](POINT* pts, UINT pattern, int rop) {
        m_pGraph->AddHitPolygon(pts, 5, group, index);
        FillPolygon(pts, 5, s, 0);
        if (shade && pattern) OverlayFacePattern(pts, 5, pattern, rop);
        FramePolyline(pts, 5, s, outline);
      };
      // MERGEPEN combines the inverted picture with the pattern by OR on the top face, while
      // MASKPEN on the side darkens by AND. The front has no pattern.
      face(top, 21558, R2_MERGEPEN);
      face(side, 21559, R2_MASKPEN);
      face(front, 0, 0);
      break;
    }
    case 0x0A: {
      WKGCompiledPolygon* p = nullptr;
      // The component's own polygons are searched by name first; the chart is asked only if none
      // matches.
      for (POSITION pos = m_polygons.GetHeadPosition(); pos;) {
        auto* c = static_cast<WKGCompiledPolygon*>(m_polygons.GetNext(pos));
        if (c->m_strName == s->m_strName) {
          p = c;
          break;
        }
      }
      if (!p) {
        // A missing shape draws nothing (and is not read again).
        if (!m_pGraph->GetPolygon(s->m_strName, "POLYGON", &p, 0.0)) p = nullptr;
      }
      if (!p) break;
      RECT box{l, t, r, b};
      POINT* pts = p->FitToRect(&box);
      if (!pts) break;
      m_pGraph->AddHitPolygon(pts, p->GetPointCount(), group, index);
      FillPolygon(pts, p->GetPointCount(), s, 0);
      FramePolyline(pts, p->GetPointCount(), s, (s->m_nDataStyle & 0xF) == 1 ? 2 : 0);
      break;
    }
    case 0x11: {
      WKGCompiledPolygon* p = nullptr;
      if (!m_pGraph->GetPolygon("_HV_STOCK_SHAPE_CIRCLE", "", &p, 0.0) || !p) break;
      RECT box{l, t, r, b};
      POINT* pts = p->FitToRect(&box);
      m_pGraph->AddHitPolygon(pts, p->GetPointCount(), group, index);
      FillPolygon(pts, p->GetPointCount(), s, 0);
      FramePolyline(pts, p->GetPointCount(), s, 0);
      break;
    }
    // Draws the shape as one line through the middle of the box, from bottom to top; the next case
    // does the same from right to left.
    case 0x13: DrawLine((l + r) / 2, b, (l + r) / 2, t, s, m_nColorIndex, 0, item); break;
    case 0x14: DrawLine(r, (t + b) / 2, l, (t + b) / 2, s, m_nColorIndex, 0, item); break;
    default: {
      POINT pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
      m_pGraph->AddHitPolygon(pts, 5, group, index);
      // The run is a temporary, so it gives the old pen and brush back at the end of this
      // statement, before the label is drawn.
      WKGFaceRun(this, s).FillAndFrame(pts, 5);
    }
  }
  if (item) {
    // Bits 20 to 23 of the object style hold the label's position code.
    POINT a = BoxAnchor((s->m_nObjectStyle >> 20) & 0xF, l, t, r, b);
    DrawDataLabel(a.x, a.y, item);
  }
}

// Turns the position code against the label's rotation, so that the text stands on the intended
// side once rotated. Position 2 is 270 degrees and rotation 2 is 90; the difference of 180 gives
// code 4.
void WKGraphComponent::ApplyLabelPlacement(WKGraphStyle* style, WKGraphLabel* label) {
  if (!style || !label) return;
  static const int kAngles[8] = {0, 315, 270, 225, 180, 135, 90, 45};
  unsigned p = (style->m_nObjectStyle >> 20) & 0xF;
  unsigned r = (style->m_nObjectStyle >> 24) & 0xF;
  int A = p < 8 ? kAngles[p] : 0;
  int B = r < 8 ? 45 * (int)r : 0;
  int D = A - B;
  if (D < 0) D += 360;
  unsigned code = 0;
  // The reverse of kAngles: finds the code whose angle is D. Zero or an unlisted angle gives code
  // 0.
  switch (D) {
    case 45: code = 7; break;
    case 90: code = 6; break;
    case 135: code = 5; break;
    case 180: code = 4; break;
    case 225: code = 3; break;
    case 270: code = 2; break;
    case 315: code = 1; break;
    default: code = 0;
  }
  // ApplyDataStyle takes the code from a style, so it is written into this one for the call and
  // the old word is put back afterwards.
  unsigned saved = style->m_nObjectStyle;
  style->m_nObjectStyle = (saved & ~0x00F00000u) | (code << 20);
  label->ApplyDataStyle(style);
  style->m_nObjectStyle = saved;
}

void WKGraphComponent::DrawDataLabel(int x, int y, WKGraphData* item) {
  if (!m_bHasDC || !item || !m_pGraph) return;
  WKGraphStyle* s = item->GetStyle();
  unsigned kind = s->m_nObjectStyle & 0xF0u;
  // Only three kinds show text: 0x20 the value, 0x50 the annotation and 0x60 both.
  if (kind != 0x20 && kind != 0x50 && kind != 0x60) return;
  // One label is reused from item to item until it is handed to the chart or a block; then the
  // pointer is cleared and the next call makes a new one.
  if (!m_pDataLabel) m_pDataLabel = CreateDataLabel();
  WKGraphLabel* label = m_pDataLabel;
  label->SetGraph(m_pGraph);
  label->SetDrawContext(m_pDC, m_pWnd);
  ApplyLabelPlacement(s, label);
  CString text;
  const CString& note = item->GetAnnotationText(GetChartAnnotationCode());
  if (kind == 0x20) text.Format("%g", item->GetValue(0));
  else if (kind == 0x50) text = note;
  else text.Format("%s (%g)", (const char*)note, item->GetValue(0));
  label->SetText(text);
  CDC* dc = PaintDC(this);
  int ox = 10, oy = 10;
  if (dc && dc->IsPrinting()) {
    ox = (int)(10 * GetPrintScaleX(dc));
    oy = (int)(10 * GetPrintScaleY(dc));
  }
  unsigned code = (s->m_nObjectStyle >> 20) & 0xF;
  // Moves the anchor away from the item on the side the code names. Code 8 stays on the point, and
  // codes above 8 leave the anchor alone.
  switch (code) {
    case 0: label->SetAnchor(x - ox, y); break;
    case 1:
    case 2:
    case 3: label->SetAnchor(x, y - oy); break;
    case 4: label->SetAnchor(x + ox, y); break;
    case 5:
    case 6:
    case 7: label->SetAnchor(x, y + oy); break;
    case 8: label->SetAnchor(x, y); break;
    default: break;
  }
  label->m_bFixed = 1;
  label->UpdatePixelPosition();
  // Two bits of the chart's style decide what happens to the label: 0x20000000 adds it to the
  // chart as a component, 0x30000000 collects it in a label block, and anything else draws it now.
  unsigned mode = m_pGraph->m_style.m_nObjectStyle & 0x30000000u;
  if (mode == 0x20000000u) {
    label->m_style.m_strName = WKG_TEMPORARY_TAG_OBJECT;
    m_pGraph->AddComponent(label);
    m_pDataLabel = nullptr;
  } else if (mode == 0x30000000u) {
    auto* block = static_cast<WKGraphLabelBlock*>(m_pGraph->FindNamedComponent(WKG_TAG_BLOCK));
    // The block is made for the first label and later found by its name. It takes its look from
    // the style of that first item.
    if (!block) {
      block = new WKGraphLabelBlock;
      block->ApplyDataStyle(s);
      block->m_style.m_strName = WKG_TAG_BLOCK;
      block->SetAvoidOverlap(1);
      // Clears bits 4 and 6 and sets 5 and 7, so these four bits become 0xA.
      block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0x50u) | 0xA0u;
      m_pGraph->AddComponent(block);
      block->m_style.m_nFlags = (block->m_style.m_nFlags & ~0x04000000u) | (m_style.m_nFlags & 0x04000000u);
    }
    static const double kDirs[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {1, 0}, {-1, 1}, {1, -1}};
    // The table has nine rows, so larger codes leave the label's direction untouched.
    if (code < 9) {
      label->m_dDirX = kDirs[code][0];
      label->m_dDirY = kDirs[code][1];
      label->m_bAxisAligned = 0;
    }
    block->AddLabel(label, 1);
    // The block has the label now; clearing the pointer keeps the next item from overwriting its
    // text and place.
    m_pDataLabel = nullptr;
  } else {
    label->m_bDrawEnabled = 1;
    label->Draw(m_pDC, m_pWnd);
  }
}

WKGraphLabel* WKGraphComponent::CreateDataLabel() { return new WKGraphLabel; }

void WKGraphComponent::OverlayFacePattern(const POINT* pts, int count, UINT pattern, int rop) {
  CDC* dc = PaintDC(this);
  CBitmap bm;
  // If neither the resource nor the built-in pattern can be made, the face keeps its plain fill.
  if (!dc || !MakeFacePattern(bm, pattern)) return;
  CBrush brush;
  brush.CreatePatternBrush(&bm);
  int save = dc->SaveDC();
  WKGSelect(dc, &brush);
  ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_PEN));
  // The mix combines the pattern with the fill already on the face, so this must run after
  // FillPolygon. The saved state ends the mix before the outline is drawn.
  dc->SetROP2(rop);
  dc->Polygon(pts, count);
  dc->RestoreDC(save);
}
