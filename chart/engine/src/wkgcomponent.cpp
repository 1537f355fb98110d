// Component base: rectangle units, margins, index pens and brushes, scope,
// invalidation, point helpers and the version-record archive scheme.
#include <chart/wkgcomponent.h>

#include <chart/wkgexception.h>
#include <chart/wkglabel.h>
#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>
#include <platform/cwnd.h>
#include <platform/paint.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Converts rectangles, margins and mark sizes between their stored unit (0 pixels, 1 millimetres,
// 2 inches, 3 percent of the drawing area) and device pixels, and gives components their draw
// sequence, index pens and brushes, scope test and archive format. Resolution comes from the
// chart's current context, else the component's own, else the screen. Draw sets the context and
// m_bHasDC for the length of its four steps; margins and mark size are in pixels only in that time
// and in the stored unit otherwise. Converted rectangles are cached in m_rcDevice, which is
// cleared when the unit changes.
IMPLEMENT_SERIAL(WKGraphRect, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphComponent, CObject, VERSIONABLE_SCHEMA | 1)

const COLORREF g_wkgIndexPalette[16] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x000080, 0x008080,
                                        0x800000, 0x800080, 0x0080FF, 0x80FF00, 0xFF0080, 0xFF8000, 0x8000FF, 0x00FF80};
// SelectIndexPen picks by bits 3 to 5 of the index, so 56 to 63 draw nothing (PS_NULL) and 64
// starts over at solid.
const int g_wkgIndexPenStyles[8] = {PS_SOLID, PS_DASH,    PS_DOT,        PS_DASHDOT,
                                    PS_SOLID, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
// SelectIndexBrush picks by bits 4 to 6 and never reaches entry 0, since zero there gives a solid
// brush.
const int g_wkgIndexHatches[8] = {HS_BDIAGONAL, HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS,
                                  HS_FDIAGONAL, HS_HORIZONTAL, HS_VERTICAL, HS_DIAGCROSS};

namespace {
// Widened to double it is about 25.3999996, so 25.4 mm at 96 dpi comes to slightly more than 96
// pixels and truncates to 96.
constexpr double kMm = (double)25.4f;  // the single-precision constant of the unit tables
constexpr double kPi = 3.1415926;

// Asks the screen once for each axis and keeps the answer for the life of the process, so a later
// change of resolution is not noticed. Any index but LOGPIXELSX uses the second slot, so only the
// two resolution indices may be passed.
int ScreenDpi(int index) {
  static int dpi[2] = {0, 0};
  int& v = dpi[index == LOGPIXELSX ? 0 : 1];
  if (v == 0) {
    HDC dc = ::GetDC(nullptr);
    v = dc ? ::GetDeviceCaps(dc, index) : 96;
    if (dc) ::ReleaseDC(nullptr, dc);
    // Zero marks a slot not yet asked, and callers divide by the result, so it has to end up
    // positive.
    if (v <= 0) v = 96;
  }
  return v;
}

// A printer context gives its own resolution; no context, or one that reports nothing positive,
// falls back to the screen.
int DpiOf(CDC* dc, int index) {
  if (dc) {
    int v = dc->GetDeviceCaps(index);
    if (v > 0) return v;
  }
  return ScreenDpi(index);
}
}  // namespace

int WKGScreenDpiX() { return ScreenDpi(LOGPIXELSX); }
int WKGScreenDpiY() { return ScreenDpi(LOGPIXELSY); }

// ---- rectangle -------------------------------------------------------------------------

WKGraphRect::WKGraphRect(const WKGraphRect& o) : CObject() { *this = o; }

// Owner and cached device rectangle go along, so the copy takes percentages of the same chart. The
// owner is a plain pointer and is not owned.
WKGraphRect& WKGraphRect::operator=(const WKGraphRect& o) {
  m_dLeft = o.m_dLeft;
  m_dTop = o.m_dTop;
  m_dRight = o.m_dRight;
  m_dBottom = o.m_dBottom;
  m_pOwner = o.m_pOwner;
  m_nMeasurement = o.m_nMeasurement;
  m_rcDevice = o.m_rcDevice;
  return *this;
}

// The numbers stay as they are and only their meaning changes: 10 mm becomes 10 inches. The cached
// pixels no longer fit then and are cleared.
void WKGraphRect::SetMeasurement(int m) {
  if (m != m_nMeasurement) m_rcDevice = RECT{0, 0, 0, 0};
  m_nMeasurement = m;
}

// Truncates toward zero (7.9 gives 7, -7.9 gives -7) and bounds the result at a billion either
// way. A cast of a double outside the range of LONG is undefined, and the sum of two bounded
// values still fits 32 bits.
LONG WKGTruncCoord(double v) {
  // Only NaN differs from itself; it would pass both comparisons below and reach the cast.
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return (LONG)v;
}

// An empty result means that neither the drawing area nor the clip box is known.
RECT WKGSeenArea(WKGraph* graph, CDC* dc) {
  RECT seen{0, 0, 0, 0}, clip{0, 0, 0, 0};
  if (graph) seen = graph->m_rcDraw;
  // No context counts as a failed query; an empty clip region likewise leaves the drawing area as
  // the answer.
  const int kind = dc ? dc->GetClipBox(&clip) : ERROR;
  if ((kind == SIMPLEREGION || kind == COMPLEXREGION) && !::IsRectEmpty(&clip)) {
    // The drawing area counts whole, so that every band, page or part of a
    // window painted lays the labels out alike; one larger than any page or
    // screen (a chart laid out a million pixels tall, shown 300 at a time)
    // counts as far as the clip box shows it.
    constexpr LONGLONG kWholeArea = 32768;
    // Widened before subtracting, so that far apart edges cannot overflow.
    const bool huge = (LONGLONG)seen.right - seen.left > kWholeArea || (LONGLONG)seen.bottom - seen.top > kWholeArea;
    if (::IsRectEmpty(&seen) || huge) seen = clip;
    else ::UnionRect(&seen, &seen, &clip);
  }
  return seen;
}

// Only pixels can be cached at once; the other units need a resolution or drawing area, so their
// cache stays empty until CalcDeviceRect runs.
void WKGraphRect::SetRect(double left, double top, double right, double bottom) {
  m_dLeft = left;
  m_dTop = top;
  m_dRight = right;
  m_dBottom = bottom;
  if (m_nMeasurement == 0)
    m_rcDevice = RECT{WKGTruncCoord(left), WKGTruncCoord(top), WKGTruncCoord(right), WKGTruncCoord(bottom)};
  else m_rcDevice = RECT{0, 0, 0, 0};
}

void WKGraphRect::SetRect(const RECT& r) {
  m_dLeft = r.left;
  m_dTop = r.top;
  m_dRight = r.right;
  m_dBottom = r.bottom;
  m_rcDevice = m_nMeasurement == 0 ? r : RECT{0, 0, 0, 0};
}

// Scales the stored edges to pixels, then moves them by the corner of the drawing area. With an
// area from 100 to 900 and a left edge of 25 percent: 25 * 8 = 200, plus 100 gives 300.
RECT WKGraphRect::CalcDeviceRect(CDC* dc, CWnd*) {
  int dpiX = DpiOf(dc, LOGPIXELSX), dpiY = DpiOf(dc, LOGPIXELSY);
  RECT area = m_pOwner ? m_pOwner->m_rcDraw : RECT{0, 0, 0, 0};
  double W = (double)area.right - area.left, H = (double)area.bottom - area.top;
  double sx = 1.0, sy = 1.0;
  switch (m_nMeasurement) {
    case 1:
      sx = dpiX / kMm;
      sy = dpiY / kMm;
      break;
    case 2:
      sx = dpiX;
      sy = dpiY;
      break;
    case 3:
      sx = W / 100.0;
      sy = H / 100.0;
      break;
    default: break;
  }
  RECT r{WKGTruncCoord(m_dLeft * sx), WKGTruncCoord(m_dTop * sy), WKGTruncCoord(m_dRight * sx),
         WKGTruncCoord(m_dBottom * sy)};
  // A stored -1 means the edge of the drawing area in every unit, so the stored value is tested,
  // not the scaled one, and this must come before the shift by the area's corner.
  if (m_dLeft == -1.0) r.left = 0;
  if (m_dTop == -1.0) r.top = 0;
  if (m_dRight == -1.0) r.right = (LONG)W;
  if (m_dBottom == -1.0) r.bottom = (LONG)H;
  ::OffsetRect(&r, area.left, area.top);
  m_rcDevice = r;
  return r;
}

// The way back from CalcDeviceRect: pixels to the current unit. The caller's rectangle is changed
// too, ending up relative to the drawing area's corner. Returns 0 in every case.
int WKGraphRect::SetDeviceRect(RECT* r, CDC* dc) {
  if (!r) return 0;
  RECT area = m_pOwner ? m_pOwner->m_rcDraw : RECT{0, 0, 0, 0};
  ::OffsetRect(r, -area.left, -area.top);
  int dpiX = DpiOf(dc, LOGPIXELSX), dpiY = DpiOf(dc, LOGPIXELSY);
  double W = (double)area.right - area.left, H = (double)area.bottom - area.top;
  double l = r->left, t = r->top, rr = r->right, b = r->bottom;
  switch (m_nMeasurement) {
    case 1: l /= dpiX / kMm, rr /= dpiX / kMm, t /= dpiY / kMm, b /= dpiY / kMm; break;
    case 2: l /= dpiX, rr /= dpiX, t /= dpiY, b /= dpiY; break;
    case 3:
      // An area without width or height leaves the pixel values undivided instead of making them
      // infinite.
      if (W != 0) l = l / W * 100.0, rr = rr / W * 100.0;
      if (H != 0) t = t / H * 100.0, b = b / H * 100.0;
      break;
    default: break;
  }
  m_dLeft = l;
  m_dTop = t;
  m_dRight = rr;
  m_dBottom = b;
  m_rcDevice = *r;
  return 0;
}

// ---- component -------------------------------------------------------------------------

WKGraphComponent::WKGraphComponent() : m_polygons(10) {
  // Sets the owner kind in the low nibble to 1 and keeps the other bits.
  m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xFu) | 0x1u;
}

void WKGFreeSymbolStamps(WKGraphComponent* c);

// Frees what the component owns: the compiled polygons, which the pointer list would not delete,
// its pen and brush, the data label and both images. m_pIndexPen is left alone, as it comes from
// the chart's pen cache.
WKGraphComponent::~WKGraphComponent() {
  WKGFreeSymbolStamps(this);
  for (POSITION pos = m_polygons.GetHeadPosition(); pos;)
    delete static_cast<WKGCompiledPolygon*>(m_polygons.GetNext(pos));
  m_polygons.RemoveAll();
  m_pen.DeleteObject();
  m_brush.DeleteObject();
  delete m_pDataLabel;
  if (m_pImage) {
    m_pImage->DeleteObject();
    delete m_pImage;
  }
  if (m_pResourceImage) {
    m_pResourceImage->DeleteObject();
    delete m_pResourceImage;
  }
}

// Has to run before the print scales divide by these fields, where 0 means not yet asked.
void WKGraphComponent::EnsureScreenDpi() {
  if (m_nScreenDpiX == 0) m_nScreenDpiX = WKGScreenDpiX();
  if (m_nScreenDpiY == 0) m_nScreenDpiY = WKGScreenDpiY();
}

// Throws when called outside Draw, where m_bHasDC is 0.
void WKGraphComponent::RequireDrawContext() {
  if (!m_bHasDC) ThrowGraphException(18);
}

int WKGraphComponent::ContextDpiX() {
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  return DpiOf(dc, LOGPIXELSX);
}

int WKGraphComponent::ContextDpiY() {
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  return DpiOf(dc, LOGPIXELSY);
}

// Without a chart the size is 0 by 0, so percentage margins come to 0.
SIZE WKGraphComponent::AreaSize() {
  if (!m_pGraph) return SIZE{0, 0};
  const RECT& a = m_pGraph->m_rcDraw;
  return SIZE{a.right - a.left, a.bottom - a.top};
}

// Context resolution over screen resolution: a 600 dpi printer against a 96 dpi screen gives 6.25.
double WKGraphComponent::GetPrintScaleY(CDC* dc) {
  EnsureScreenDpi();
  return (double)DpiOf(dc, LOGPIXELSY) / m_nScreenDpiY;
}

double WKGraphComponent::GetPrintScaleX(CDC* dc) {
  EnsureScreenDpi();
  return (double)DpiOf(dc, LOGPIXELSX) / m_nScreenDpiX;
}

namespace {
// A margin or mark size in device pixels: at most a million pixels either
// way (a size a damaged archive or a program holds, 1e300 too, is laid out
// as that, so that a few of them added to coordinates stay coordinates), no
// number as 0.
double AsPixels(double v) { return v == v ? std::clamp(v, -1e6, 1e6) : 0.0; }
}  // namespace

// In pixels while drawing, otherwise the stored number in its own unit. 5 mm at 96 dpi is about
// 18.9 pixels.
double WKGraphComponent::GetMarginY() {
  if (!m_bHasDC) return m_dMarginY;
  switch (m_rect.m_nMeasurement) {
    case 1: return AsPixels(ContextDpiY() * m_dMarginY / kMm);
    case 2: return AsPixels(ContextDpiY() * m_dMarginY);
    case 3: return AsPixels(AreaSize().cy / 100.0 * m_dMarginY);
    default: {
      CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
      // Pixel margins grow with the printer's resolution. The smaller scale serves both axes, so
      // equal margins stay equal in pixels: at 600 x 1200 dpi against a 96 dpi screen, 10 becomes
      // 62.5 both ways.
      if (dc && dc->IsPrinting()) return AsPixels(m_dMarginY * std::min(GetPrintScaleX(dc), GetPrintScaleY(dc)));
      return AsPixels(m_dMarginY);
    }
  }
}

double WKGraphComponent::GetMarginX() {
  if (!m_bHasDC) return m_dMarginX;
  switch (m_rect.m_nMeasurement) {
    case 1: return AsPixels(ContextDpiX() * m_dMarginX / kMm);
    case 2: return AsPixels(ContextDpiX() * m_dMarginX);
    case 3: return AsPixels(AreaSize().cx / 100.0 * m_dMarginX);
    default: {
      CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
      if (dc && dc->IsPrinting()) return AsPixels(m_dMarginX * std::min(GetPrintScaleX(dc), GetPrintScaleY(dc)));
      return AsPixels(m_dMarginX);
    }
  }
}

// One size serves both directions: millimetres and inches use the mean of the two resolutions (a
// whole number, 96 and 97 give 96), and percent goes by the width alone.
double WKGraphComponent::GetMarkSize() {
  if (!m_bHasDC) return m_dMarkSize;
  switch (m_rect.m_nMeasurement) {
    case 1: return AsPixels(((ContextDpiX() + ContextDpiY()) / 2) * m_dMarkSize / kMm);
    case 2: return AsPixels(((ContextDpiX() + ContextDpiY()) / 2) * m_dMarkSize);
    case 3: return AsPixels(AreaSize().cx / 100.0 * m_dMarkSize);
    default: {
      CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
      if (dc && dc->IsPrinting()) return AsPixels(m_dMarkSize * std::min(GetPrintScaleX(dc), GetPrintScaleY(dc)));
      return AsPixels(m_dMarkSize);
    }
  }
}

// Chooses defaults by the current unit, so the unit has to be set first.
int WKGraphComponent::ResetMargins() {
  switch (m_rect.m_nMeasurement) {
    case 1: m_dMarkSize = 2.5, m_dMarginY = m_dMarginX = 5.0; break;
    case 2: m_dMarkSize = 0.1, m_dMarginY = m_dMarginX = 0.2; break;
    case 3: m_dMarkSize = 1.25, m_dMarginY = m_dMarginX = 2.5; break;
    default: m_dMarkSize = 5.0, m_dMarginY = m_dMarginX = 10.0;
  }
  return 0;
}

// The chart must be stored before the code is refreshed, because -1 makes SetAnnotationCode ask
// the chart; without a chart the present code stays.
void WKGraphComponent::SetGraph(WKGraph* graph) {
  m_pGraph = graph;
  m_rect.SetOwner(graph);
  SetAnnotationCode(-1);
}

void WKGraphComponent::SetAnnotationCode(int code) { m_nAnnotationCode = code == -1 ? GetAnnotationCode() : code; }

int WKGraphComponent::GetAnnotationCode() { return m_pGraph ? m_pGraph->GetAnnotationCode() : m_nAnnotationCode; }

int WKGraphComponent::GetChartAnnotationCode() { return m_pGraph ? m_pGraph->GetAnnotationCode() : m_nAnnotationCode; }

// Later steps paint over earlier ones: fill, shadow, frame, then contents.
void WKGraphComponent::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  // The destructor clears the flags even when a drawing step throws, so that no later call takes
  // the context for a live one.
  struct Done {
    WKGraphComponent* c;
    ~Done() {
      c->m_bHasDC = 0;
      c->m_bDirty = 0;
    }
  } done{this};
  DrawFill();
  DrawShadow();
  DrawFrame();
  DrawContents();
}

// The low four bits choose the colour and bits 3 to 5 the line style, sharing bit 3: index 21
// gives colour 5 and style 2, dotted. A pen that came back null is asked for again next time.
int WKGraphComponent::SelectIndexPen(int colorIndex, int width, int) {
  if (colorIndex == m_nPenIndex && width == m_nPenWidth && m_pIndexPen) return 1;
  m_nPenIndex = colorIndex;
  m_nPenWidth = width;
  m_pIndexPen = GetPen(g_wkgIndexPenStyles[(colorIndex >> 3) & 7], width, g_wkgIndexPalette[colorIndex & 15]);
  return 1;
}

// With 16 colours or no count, the low four bits choose the colour and bits 4 to 6 a hatch: index
// 37 gives colour 5 with hatch 2, a cross. Other counts spread the items over the colour range.
int WKGraphComponent::SelectIndexBrush(int colorIndex, int count) {
  if (colorIndex == m_nBrushIndex) return 1;
  m_nBrushIndex = colorIndex;
  m_brush.DeleteObject();
  if (count == 16 || count <= 0) {
    if (colorIndex > 15 && ((colorIndex >> 4) & 7) != 0)
      return m_brush.CreateHatchBrush(g_wkgIndexHatches[(colorIndex >> 4) & 7], g_wkgIndexPalette[colorIndex & 15]);
    return m_brush.CreateSolidBrush(g_wkgIndexPalette[colorIndex & 15]);
  }
  // The remainder keeps the sign of the index: -1 of 10 gives -1, raised to 9.
  int m = colorIndex % count;
  if (m < 0) m += count;
  // Of 4 colours, index 6 gives m = 2 and 2 * 4194303.75, truncated to 8388607; m = 0 is black.
  return m_brush.CreateSolidBrush((COLORREF)(m * (16777215.0 / count)));
}

// Null without a chart. The pen comes from the chart's cache, so callers must not delete it.
CPen* WKGraphComponent::GetPen(int penStyle, int width, COLORREF color) {
  if (!m_pGraph) return nullptr;
  return m_pGraph->GetCachedPen(penStyle, width, color);
}

CPen* WKGraphComponent::GetUserPen(CPen** out) {
  CPen* pen = GetPen(PS_SOLID, 1, 0);
  if (out) *out = pen;
  return pen;
}

WKGCompiledPolygon* WKGraphComponent::LoadPolygon(const char* name, const char* type) {
  return m_pGraph ? m_pGraph->LoadChartPolygon(name, type) : nullptr;
}

// Kinds 8 to 15 are left to GetUserBorderWidth. The width counts toward the inset in GetInnerRect.
int WKGraphComponent::GetBorderWidth() {
  unsigned kind = m_style.m_nComponentStyle & 0xF;
  if (kind >= 8) return GetUserBorderWidth();
  switch (kind) {
    case 0: return 0;
    case 3: return 2;
    case 4:
    case 5: return 3;
    case 6: return 6;
    default: return 1;
  }
}

// Margin and border are added before truncating: 18.9 + 3 gives 21, not 18 + 3 after rounding up.
// A rectangle narrower than two insets comes out with its sides crossed.
RECT WKGraphComponent::GetInnerRect(RECT r) {
  int dx = WKGTruncCoord(GetMarginX() + GetBorderWidth());
  int dy = WKGTruncCoord(GetMarginY() + GetBorderWidth());
  return RECT{WKGTruncCoord((double)r.left + dx), WKGTruncCoord((double)r.top + dy),
              WKGTruncCoord((double)r.right - dx), WKGTruncCoord((double)r.bottom - dy)};
}

// Bounds are inclusive. All indices pass when both index bounds are -1, while for groups a last
// group of -1 is enough.
int WKGraphComponent::IsInScope(int index, int group) {
  bool indexOk = (m_nFirstIndex == -1 && m_nLastIndex == -1) || (m_nFirstIndex <= index && index <= m_nLastIndex);
  bool groupOk = m_nLastGroup == -1 || (m_nFirstGroup <= group && group <= m_nLastGroup);
  return indexOk && groupOk ? 1 : 0;
}

void WKGraphComponent::SetScope(int firstIndex, int lastIndex, int firstGroup, int lastGroup) {
  m_nFirstIndex = firstIndex;
  m_nLastIndex = lastIndex;
  m_nFirstGroup = firstGroup;
  m_nLastGroup = lastGroup;
  m_bDirty = 1;
}

// Kinds 1 and 256 repaint the whole rectangle, 16 only the shadow strips to its right and below;
// other kinds repaint nothing.
void WKGraphComponent::InvalidateArea(CWnd* wnd) {
  if (!wnd || !m_pGraph) return;
  m_pWnd = wnd;
  RECT r = m_rect.GetDeviceRect();
  switch (m_pGraph->m_nInvalidateKind) {
    case 1:
    case 256: wnd->InvalidateRect(&r, TRUE); break;
    case 16: {
      unsigned shadow = (m_style.m_nComponentStyle >> 4) & 0xF;
      if (shadow == 0) break;
      int o = shadow == 1 ? 3 : shadow == 2 ? 8 : shadow == 3 ? 16 : 0;
      // One pixel more, since a RECT excludes its right and bottom edge. For (10, 10, 110, 60) and
      // an offset of 8 the strips are (110, 18, 119, 69) and (18, 60, 111, 69).
      RECT a{r.right, r.top + o, r.right + o + 1, r.bottom + o + 1};
      RECT b{r.left + o, r.bottom, r.right + 1, r.bottom + o + 1};
      wnd->InvalidateRect(&a, TRUE);
      wnd->InvalidateRect(&b, TRUE);
      break;
    }
    default: break;
  }
}

// Returns the position after the last point moved, so calls can be chained through one array.
POINT* WKGraphComponent::OffsetPoints(POINT* points, int count, int dx, int dy) {
  if (!points) return points;
  for (int i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return points + std::max(0, count);
}

void WKGraphComponent::GetPointsExtent(SIZE* out, POINT* points, int count) {
  if (!out) return;
  RECT b;
  GetPointsBounds(&b, points, count);
  *out = SIZE{b.right - b.left, b.bottom - b.top};
}

// Right and bottom are the largest coordinates themselves: (3, 4) and (7, 9) give (3, 4, 7, 9),
// and a single point has no extent. No points give a zero rectangle.
void WKGraphComponent::GetPointsBounds(RECT* out, POINT* points, int count) {
  if (!out) return;
  if (!points || count <= 0) {
    *out = RECT{0, 0, 0, 0};
    return;
  }
  RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  *out = r;
}

// Turns about the origin, counterclockwise as seen with y pointing down: (0, 10) by 90 degrees
// gives (10, 0).
POINT* WKGraphComponent::RotatePoint(POINT* out, int x, int y, double angle, int radians) {
  if (!out) return out;
  double a = radians ? angle : angle / 180.0 * kPi;
  // (a length or angle a file stored may turn a point far off: bounded as
  // every coordinate is)
  out->x = WKGTruncCoord(std::trunc(x * std::cos(a) + y * std::sin(a) + 0.5));
  out->y = WKGTruncCoord(std::trunc(y * std::cos(a) - x * std::sin(a) + 0.5));
  return out;
}

void WKGraphComponent::MakeInverseStyle(WKGraphStyle* s) {
  if (!s) return;
  // Flips each colour channel, so red 0x0000FF becomes 0xFFFF00, and a second call restores it.
  s->m_crLine ^= 0xFFFFFF;
  s->m_nLineWidth = 3;
  s->m_nDataStyle = (s->m_nDataStyle & ~0xBu) | 0x4u;
}

void WKGraphComponent::MakeHighlightSymbolStyle(WKGraphStyle* s) {
  if (!s) return;
  s->m_dDepth = 3.0;
  s->m_dItemSize = 3.0;
  s->m_nOptions |= 0x40000000u;
}

// Item and group are ignored here; an override can use them. 0x0000FF is red, as a COLORREF keeps
// red in its low byte.
void WKGraphComponent::MakeHighlightStyle(int, int, WKGraphStyle* s) {
  if (!s) return;
  s->m_nLineWidth = 3;
  s->m_nDataStyle = (s->m_nDataStyle & ~0xBu) | 0x4u;
  s->m_crLine = 0x0000FF;
}

// A version number in the form of an empty range: the maximum 0 lies below the minimum, and the
// minimum holds the version, 3.
CScale WKGraphComponent::GetVersionRecord() {
  CScale v;
  v.m_dMax = 0.0;
  v.m_dMin = 3.0;
  v.m_bEmpty = 1;
  return v;
}

// Takes m_rangeY for a version record only when it is marked empty with its maximum below its
// minimum; the bounds keep the cast in range. -1 means storing or no version found.
int WKGraphComponent::GetSerialVersion(CArchive& ar) {
  if (ar.IsStoring()) return -1;
  if (m_rangeY.m_bEmpty && m_rangeY.m_dMax < m_rangeY.m_dMin && m_rangeY.m_dMin < 1e6 && m_rangeY.m_dMin > -1e6)
    return (int)m_rangeY.m_dMin;
  return -1;
}

// Reading must follow the order of writing exactly, last index and group before first. Storing
// overwrites m_rangeY with the version record.
void WKGraphComponent::Serialize(CArchive& ar) {
  m_style.Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_rect.m_dLeft << m_rect.m_dTop << m_rect.m_dRight << m_rect.m_dBottom << m_rect.m_nMeasurement;
    m_rangeY = GetVersionRecord();
    m_rangeY.Serialize(ar);
    ar << m_bUseItemRange << m_nLastIndex << m_nFirstIndex << m_nLastGroup << m_nFirstGroup;
    ar << m_dMarkSize << m_dMarginY << m_dMarginX;
    ar << m_nTypeId;
    ar << m_nIndexStep << m_nValuesPerItem;
    return;
  }
  ar >> m_rect.m_dLeft >> m_rect.m_dTop >> m_rect.m_dRight >> m_rect.m_dBottom >> m_rect.m_nMeasurement;
  m_rangeY.Serialize(ar);
  ar >> m_bUseItemRange >> m_nLastIndex >> m_nFirstIndex >> m_nLastGroup >> m_nFirstGroup;
  ar >> m_dMarkSize >> m_dMarginY >> m_dMarginX;
  for (double* size : {&m_dMarkSize, &m_dMarginY, &m_dMarginX})  // as the sizes laid out
    *size = AsPixels(*size);
  ar >> m_nTypeId;
  // Version 1 and archives without a version record lack these two, so the members keep their
  // values. m_rangeY must have been read by now.
  if (GetSerialVersion(ar) > 1) ar >> m_nIndexStep >> m_nValuesPerItem;
  m_rect.m_rcDevice = RECT{0, 0, 0, 0};
}

// ---- free helpers ----------------------------------------------------------------------

double ChartPointDistance(int x1, int y1, int x2, int y2) {
  return std::fabs(std::hypot((double)y2 - y1, (double)x2 - x1));
}

// In radians; with y pointing down, a point straight below gives half of pi. Equal points give 0.
double ChartPointAngle(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  return std::atan2((double)y2 - y1, (double)x2 - x1);
}

// Compares instead of subtracting, since a difference of 0.3 cut to an int would read as equal.
int CompareDoublesAscending(const void* a, const void* b) {
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareDoublesDescending(const void* a, const void* b) { return -CompareDoublesAscending(a, b); }

// Looks only at the second int of each element, so elements must begin with two ints. Comparing
// avoids the overflow a subtraction could cause.
int CompareBySecondInt(const void* a, const void* b) {
  int x = static_cast<const int*>(a)[1], y = static_cast<const int*>(b)[1];
  return x < y ? -1 : x > y ? 1 : 0;
}
