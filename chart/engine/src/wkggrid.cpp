/*
 * Draws the grid lines and tick marks of an axis from a list of major positions. Both components
 * pass their list to WKGWalkMarks, which reports the major marks and works out the minor ones
 * between and beyond them; a callback then draws the line or tick. Grid lines first settle the
 * axis type, because it decides whether a line runs flat, bends through a back plane, is left to
 * the user's hook or is not drawn. Ticks stand at right angles to the line from the first position
 * to the last.
 */
#include <chart/wkggrid.h>

#include <chart/wkgraph.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(WKGGridLines, WKGraphComponent, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGTickMarks, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr double kHalfPi = 1.5707963;
}

// Measures the step between the first two positions, along x if they differ there and otherwise
// along y, counted upwards: (10,50) and (10,30) give 20. A missing, empty or single-entry list
// gives 0.
int WKGPositionInterval(CPtrList* positions) {
  if (!positions || positions->IsEmpty()) return 0;
  POSITION pos = positions->GetHeadPosition();
  POINT p0 = *static_cast<POINT*>(positions->GetNext(pos));
  POINT p1 = pos ? *static_cast<POINT*>(positions->GetNext(pos)) : p0;
  int d = WKGTruncCoord((double)p1.x - p0.x);
  return d != 0 ? d : WKGTruncCoord((double)p0.y - p1.y);
}

// Splits the way from a to b into count + 1 equal parts and returns the inner points without the
// ends: 4 marks between x = 0 and x = 100 fall on 20, 40, 60 and 80. A count of zero or less
// leaves the output empty.
void WKGMinorPoints(POINT a, POINT b, int count, std::vector<POINT>& out) {
  out.clear();
  // no more minor marks than pixels between the two (a stored count of
  // hundreds on a crowded axis draws them where they can be told apart)
  const double pixels = std::max(std::fabs((double)b.x - a.x), std::fabs((double)b.y - a.y));
  count = (int)std::min<double>(count, pixels);
  for (int j = 1; j <= count; ++j)
    out.push_back(POINT{(LONG)(a.x + j * (double)(b.x - a.x) / (count + 1) + 0.5),
                        (LONG)(a.y + j * (double)(b.y - a.y) / (count + 1) + 0.5)});
}

// Reports a major mark first and then the minor marks between it and the one before. An along
// value above 0 means the axis runs in x, below 0 that it runs up in y, and 0 that no minor marks
// are wanted outside the major ones. The list must not be null, since the loop reads it unchecked.
void WKGWalkMarks(CPtrList* positions, int minors, int along, const RECT& plot,
                  const std::function<void(POINT, bool)>& mark) {
  int delta = WKGPositionInterval(positions);
  // Without an interval (a single position) minor marks before the first and
  // after the last would all fall on the major one: there are none.
  if (delta == 0) along = 0;
  std::vector<POINT> between;
  POINT prev{0, 0};
  bool first = true;
  // Minor marks before the first and after the last major one stay inside the plot.
  auto inside = [&](POINT q, bool before) {
    // The comparisons are strict, so a minor mark that falls right on the plot's edge is dropped.
    if (along > 0) return before ? q.x > plot.left : q.x < plot.right;
    return before ? q.y < plot.bottom : q.y > plot.top;
  };
  for (POSITION pos = positions->GetHeadPosition(); pos;) {
    POINT p = *static_cast<POINT*>(positions->GetNext(pos));
    mark(p, true);
    if (minors > 0) {
      if (first) {
        if (along != 0) {
          // The missing neighbour is made up by going back one interval. Device y grows downwards,
          // so on an upright axis "before" means adding to y.
          POINT before = along > 0 ? POINT{p.x - delta, p.y} : POINT{p.x, p.y + delta};
          WKGMinorPoints(p, before, minors, between);
          for (POINT q : between)
            if (inside(q, true)) mark(q, false);
        }
      } else {
        WKGMinorPoints(p, prev, minors, between);
        for (POINT q : between) mark(q, false);
      }
    }
    prev = p;
    first = false;
  }
  if (minors > 0 && !first && along != 0) {
    // The step past the last mark is again the interval of the first two positions, even if the
    // later ones are spaced differently.
    POINT beyond = along > 0 ? POINT{prev.x + delta, prev.y} : POINT{prev.x, prev.y - delta};
    WKGMinorPoints(prev, beyond, minors, between);
    for (POINT q : between)
      if (inside(q, false)) mark(q, false);
  }
}

// ---- grid lines ------------------------------------------------------------------------

WKGGridLines::WKGGridLines() { m_nTypeId = WKG_TYPE_GRIDLINES; }

CScale WKGGridLines::GetVersionRecord() {
  CScale v;
  v.m_dMax = 0.0;
  v.m_dMin = 2.0;
  v.m_bEmpty = 1;
  return v;
}

// Null switches the override off through the flag and leaves the stored pen as it was.
void WKGGridLines::SetMinorLogPen(const LOGPEN* lp) {
  m_bMinorLogPen = lp ? 1 : 0;
  if (lp) m_minorLogPen = *lp;
}

void WKGGridLines::SetMajorLogPen(const LOGPEN* lp) {
  m_bMajorLogPen = lp ? 1 : 0;
  if (lp) m_majorLogPen = *lp;
}

// Takes its length from m_nMajorDashCount, so the count has to be set before this call. GDI
// accepts at most 16 style entries; a count outside 1 to 16 leaves the pattern empty, and MakePen
// then falls back to GetPen.
void WKGGridLines::SetMajorDashes(const DWORD* dashes) {
  m_majorDashes.clear();
  if (dashes && m_nMajorDashCount > 0 && m_nMajorDashCount <= 16)
    m_majorDashes.assign(dashes, dashes + m_nMajorDashCount);
}

void WKGGridLines::SetMinorDashes(const DWORD* dashes) {
  m_minorDashes.clear();
  if (dashes && m_nMinorDashCount > 0 && m_nMinorDashCount <= 16)
    m_minorDashes.assign(dashes, dashes + m_nMinorDashCount);
}

CDC* WKGGridLines::GridDC() { return m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC; }

// Picks the pen in order of precedence: an explicit LOGPEN, a user dash pattern, then the plain
// pen from GetPen. In the first two cases the result points to "own", which the caller must keep
// alive until drawing is done.
CPen* WKGGridLines::MakePen(bool major, CPen& own) {
  const LOGPEN* lp = major ? GetMajorLogPen() : GetMinorLogPen();
  int kind = major ? m_nMajorKind : m_nMinorKind;
  int width = major ? m_nMajorWidth : m_nMinorWidth;
  COLORREF color = major ? m_crMajor : m_crMinor;
  const std::vector<DWORD>& dashes = major ? m_majorDashes : m_minorDashes;
  if (lp) {
    // CreatePenIndirect takes a non-const pointer, hence the copy.
    LOGPEN copy = *lp;
    own.CreatePenIndirect(&copy);
    return &own;
  }
  // Kind 7 is PS_USERSTYLE, which is of use only with a dash array.
  if (kind == 7 && !dashes.empty()) {
    // The dashed pen takes the line's colour.
    LOGBRUSH lb{BS_SOLID, color, 0};
    own.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, std::max(1, width), &lb, (int)dashes.size(), dashes.data());
    return &own;
  }
  return GetPen(kind, width, color);
}

// Axis type 0x01 stands for "choose by graph type". The choice is written back to the style, so
// later calls return at the first test. Graph type 0x0F, for example, gives axis type 0x0B, which
// GridShapeOf bends, and 0x04 gives 0x09, which has no grid. An unlisted graph type gives 0 and
// leaves the style untouched.
unsigned WKGGridLines::ResolveAxisType() {
  unsigned axis = m_style.GetAxisType();
  if (axis != 0x01) return axis;
  unsigned g = m_style.GetGraphType();
  unsigned resolved = 0;
  switch (g) {
    case 0x02:
    case 0x0C:
    case 0x16:
    case 0x1E: resolved = 0x0A; break;
    case 0x04:
    case 0x0D: resolved = 0x09; break;
    case 0x09:
    case 0x0A:
    case 0x11: resolved = 0x06; break;
    case 0x0F:
    case 0x10: resolved = 0x0B; break;
    case 0x12:
    case 0x17:
    case 0x1A:
    case 0x1B: resolved = 0x0E; break;
    case 0x01:
    case 0x03:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x0B:
    case 0x0E:
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1C:
    case 0x1D:
    case 0x1F: resolved = 0x02; break;
    default: resolved = (g >= 0x20 && g <= 0x32) ? 0x02 : 0;
  }
  // The setter is given the type in the top byte, while the getter's result is compared above as a
  // small number.
  if (resolved) m_style.SetAxisType(resolved << 24);
  return resolved;
}

void WKGGridLines::DrawLine(int x, int y, CPen* pen) {
  if (m_bVertical) DrawVerticalLine(x, y, pen);
  else DrawHorizontalLine(x, y, pen);
}

// The depth offsets of three-dimensional axes, in device pixels.
void WKGGridLines::DepthOffsets(CDC* dc, int& dx, int& dy) {
  // The option bit selects the style's own depth; without it the depth is 10 before print scaling.
  double D = (m_style.m_nOptions & 0x40000000u) ? std::trunc(m_style.m_dIsoDepth) : 10;
  dx = WKGTruncCoord(D * GetPrintScaleX(dc) + 0.5);
  dy = WKGTruncCoord(D * GetPrintScaleY(dc) + 0.5);
}

namespace {
// How a grid line runs for an axis type: straight across the plot, bent
// through the back plane of the pseudo-3D axes (the right-hand variants bend
// horizontal lines differently away from the edge), not at all, or by the
// user's hook.
enum class GridShape { kFlat, kIso, kIsoRight, kNone, kUser };
GridShape GridShapeOf(unsigned axis) {
  switch (axis) {
    case 0x02:
    case 0x03:
    case 0x08:
    case 0x0A:
    case 0x0C:
    case 0x0F:
    case 0x12:
    case 0x13:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
    case 0x1B: return GridShape::kFlat;
    case 0x0B:
    case 0x10:
    case 0x14:
    case 0x16: return GridShape::kIso;
    case 0x0D:
    case 0x15: return GridShape::kIsoRight;
    case 0x00:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x0E:
    case 0x11: return GridShape::kNone;
    default: return GridShape::kUser;
  }
}
}  // namespace

// One grid line through (x, y): horizontal lines run from the plot's left edge
// to the right (or back from the right), vertical ones up from the bottom (or
// down from the top).
void WKGGridLines::DrawGridLine(int x, int y, CPen* pen, bool vertical) {
  CDC* dc = GridDC();
  if (!dc) return;
  GridShape shape = GridShapeOf(ResolveAxisType());
  // Leaves before the pen is selected, so there is nothing to restore.
  if (shape == GridShape::kNone) return;
  int dx, dy;
  DepthOffsets(dc, dx, dy);
  HGDIOBJ old = pen ? WKGSelect(dc, pen) : nullptr;
  if (shape == GridShape::kUser) {
    if (vertical) DrawUserVerticalLine(x, y);
    else DrawUserHorizontalLine(x, y);
  } else {
    POINT pts[3];
    int n = 0;
    if (!vertical) {
      int W = m_rcPlot.right - m_rcPlot.left;
      bool atEdge = x == m_rcPlot.left;
      if (shape == GridShape::kFlat) {
        pts[n++] = {x, y}, pts[n++] = {atEdge ? x + W : x - W, y};
      } else if (atEdge) {
        // From the left edge the line first climbs the depth offset and then follows the back
        // plane. With W = 300 and offsets of 10, (100,200) goes to (110,190) and on to (400,190).
        pts[n++] = {x, y}, pts[n++] = {x + dx, y - dy}, pts[n++] = {x + W, y - dy};
      } else {
        // From the right the same path runs backwards: (400,190) goes to (110,190) and then to
        // (100,200). The right-hand variant goes the full width first and drops straight down at
        // the end.
        pts[n++] = {x, y}, pts[n++] = {shape == GridShape::kIso ? x - W + dx : x - W, y}, pts[n++] = {x - W, y + dy};
      }
    } else {
      int H = m_rcPlot.bottom - m_rcPlot.top;
      bool atEdge = y == m_rcPlot.bottom;
      if (shape == GridShape::kFlat) pts[n++] = {x, y}, pts[n++] = {x, atEdge ? y - H : y + H};
      else if (atEdge) pts[n++] = {x, y}, pts[n++] = {x + dx, y - dy}, pts[n++] = {x + dx, y - H};
      else pts[n++] = {x, y}, pts[n++] = {x, y + H - dy}, pts[n++] = {x - dx, y + H};
    }
    dc->MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i) dc->LineTo(pts[i].x, pts[i].y);
  }
  // The pen may be a local of DrawContents, and GDI cannot delete a pen that is still selected.
  if (old) WKGSelect(dc, old);
}

void WKGGridLines::DrawHorizontalLine(int x, int y, CPen* pen) { DrawGridLine(x, y, pen, false); }
void WKGGridLines::DrawVerticalLine(int x, int y, CPen* pen) { DrawGridLine(x, y, pen, true); }

void WKGGridLines::DrawContents() {
  if (!m_bDrawEnabled || !m_pPositions || m_pPositions->IsEmpty()) return;
  CDC* dc = GridDC();
  if (!dc) return;
  // These hold the pens MakePen may create, so they must outlive the walk below.
  CPen majorOwn, minorOwn;
  CPen* major = MakePen(true, majorOwn);
  CPen* minor = MakePen(false, minorOwn);
  int mode = dc->SetBkMode(TRANSPARENT);
  // Vertical lines are spread along x and horizontal ones up along y, which gives the 1 and the
  // -1.
  WKGWalkMarks(m_pPositions, m_nMinorLines, m_bVertical ? 1 : -1, m_rcPlot,
               [&](POINT p, bool isMajor) { DrawLine(p.x, p.y, isMajor ? major : minor); });
  dc->SetBkMode(mode);
}

void WKGGridLines::Serialize(CArchive& ar) {
  WKGraphComponent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMajorKind << m_nMinorKind << m_nMajorWidth << m_nMinorWidth << (DWORD)m_crMajor << (DWORD)m_crMinor
       << m_bVertical << m_nMinorLines;
    return;
  }
  DWORD a, b;
  ar >> m_nMajorKind >> m_nMinorKind >> m_nMajorWidth >> m_nMinorWidth >> a >> b >> m_bVertical;
  m_crMajor = a;
  m_crMinor = b;
  // Archives before version 2 carry no minor line count, so the member keeps the value it had.
  if (GetSerialVersion(ar) >= 2) ar >> m_nMinorLines;
  // An out-of-range count is replaced by 0 and not clamped to the nearer limit.
  if (m_nMinorLines < 0 || m_nMinorLines > 1000) m_nMinorLines = 0;
}

// ---- tick marks ------------------------------------------------------------------------

WKGTickMarks::WKGTickMarks() { m_nTypeId = WKG_TYPE_TICKMARKS; }

// Turns a vector of the given length by the angle and adds it to the starting point.
POINT WKGTickMarks::GetTickEnd(int x, int y, int length, double angle) {
  POINT r;
  RotatePoint(&r, length, 0, angle, 1);
  return POINT{WKGTruncCoord((double)x + r.x), WKGTruncCoord((double)y + r.y)};
}

// Moves the line from a to b sideways by the longer of the major and minor tick lengths, towards
// the side the ticks are on. Adding pi to minus half pi gives the plus half pi that DrawContents
// uses for the same side. Both points get the same offset, so the line keeps its direction and
// length.
void WKGTickMarks::OffsetByTickLength(POINT* a, POINT* b) {
  if (!a || !b) return;
  int len = std::max(m_nLength, WKGTruncCoord(m_nLength * m_dMinorRatio + 0.5));
  double angle = std::atan2((double)b->y - a->y, (double)b->x - a->x) - kHalfPi + (m_bSide ? 3.1415926 : 0.0);
  POINT d;
  RotatePoint(&d, len, 0, angle, 1);
  for (POINT* p : {a, b}) *p = POINT{WKGTruncCoord((double)p->x + d.x), WKGTruncCoord((double)p->y + d.y)};
}

void WKGTickMarks::DrawTick(int x, int y, int length, double angle, int width, COLORREF color) {
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  if (!dc) return;
  CPen pen(PS_SOLID, width, color);
  HGDIOBJ old = WKGSelect(dc, &pen);
  POINT end = GetTickEnd(x, y, length, angle);
  dc->MoveTo(x, y);
  dc->LineTo(end.x, end.y);
  // The old pen goes back in before the local one is destroyed at the end of the method.
  WKGSelect(dc, old);
}

void WKGTickMarks::Draw(CDC* dc, CWnd* wnd) {
  if (!m_bDrawEnabled) return;
  WKGraphComponent::Draw(dc, wnd);
}

void WKGTickMarks::DrawContents() {
  if (!m_bDrawEnabled || !m_pPositions || m_pPositions->IsEmpty()) return;
  POINT A = *static_cast<POINT*>(m_pPositions->GetHead());
  POINT Z = *static_cast<POINT*>(m_pPositions->GetTail());
  // The angle stands a quarter turn off the axis direction, and m_bSide chooses which way. With a
  // single position both ends coincide and the axis direction counts as 0.
  double theta = std::atan2((double)Z.y - A.y, (double)Z.x - A.x) + (m_bSide ? kHalfPi : -kHalfPi);
  int M = m_nLength;
  int m = WKGTruncCoord(M * m_dMinorRatio + 0.5);
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  if (m_bFixed && dc && dc->IsPrinting()) {
    // Ticks run across the axis, so a mainly upright axis needs the horizontal print scale and a
    // mainly level one the vertical scale.
    double s = std::fabs((double)Z.y - A.y) > std::fabs((double)Z.x - A.x) ? GetPrintScaleX(dc) : GetPrintScaleY(dc);
    m = WKGTruncCoord(s * M * m_dMinorRatio + 0.5);
    M = WKGTruncCoord(s * M + 0.5);
  }
  // An axis whose last position lies to the left of its first is neither of the two and gets no
  // minor ticks beyond its ends.
  bool horizontal = Z.x - A.x > 0, vertical = Z.x == A.x;
  RECT plot = m_rcPlot;
  // An all-zero plot rectangle is replaced by the span of the axis. For positions running
  // rightwards or upwards, the minor ticks beyond the ends then fail the inside test and are left
  // out.
  if (plot.left == 0 && plot.top == 0 && plot.right == 0 && plot.bottom == 0) plot = RECT{A.x, A.y, Z.x, Z.y};
  int along = horizontal ? 1 : vertical ? -1 : 0;
  WKGWalkMarks(m_pPositions, m_nMinorTicks, along, plot, [&](POINT p, bool isMajor) {
    if (isMajor) DrawTick(p.x, p.y, M, theta, m_nMajorWidth, m_crMajor);
    else DrawTick(p.x, p.y, m, theta, m_nMinorWidth, m_crMinor);
  });
}

void WKGTickMarks::Serialize(CArchive& ar) {
  WKGraphComponent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMinorWidth << m_nMajorWidth << (DWORD)m_crMinor << (DWORD)m_crMajor << m_bSide << m_nLength;
    ar << m_dMinorRatio << m_nMinorTicks;
    return;
  }
  DWORD a, b;
  // The order must match the writing branch above, since the archive holds bare values without
  // names.
  ar >> m_nMinorWidth >> m_nMajorWidth >> a >> b >> m_bSide >> m_nLength >> m_dMinorRatio >> m_nMinorTicks;
  m_crMinor = a;
  m_crMajor = b;
  if (m_nMinorTicks < 0 || m_nMinorTicks > 1000) m_nMinorTicks = 0;
}
