#include <chart/wkggrid.h>

#include <chart/wkgraph.h>

#include <cmath>

IMPLEMENT_SERIAL(WKGGridLines, WKGraphComponent, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGTickMarks, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr double kHalfPi = 1.5707963;
}

int WKGPositionInterval(CPtrList* positions) {
  if (!positions || positions->IsEmpty()) return 0;
  POSITION pos = positions->GetHeadPosition();
  POINT p0 = *static_cast<POINT*>(positions->GetNext(pos));
  POINT p1 = pos ? *static_cast<POINT*>(positions->GetNext(pos)) : p0;
  int d = p1.x - p0.x;
  return d != 0 ? d : p0.y - p1.y;
}

void WKGMinorPoints(POINT a, POINT b, int count, std::vector<POINT>& out) {
  out.clear();
  for (int j = 1; j <= count; ++j)
    out.push_back(POINT{(LONG)(a.x + j * (double)(b.x - a.x) / (count + 1) + 0.5),
                        (LONG)(a.y + j * (double)(b.y - a.y) / (count + 1) + 0.5)});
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

void WKGGridLines::SetMinorLogPen(const LOGPEN* lp) {
  m_bMinorLogPen = lp ? 1 : 0;
  if (lp) m_minorLogPen = *lp;
}

void WKGGridLines::SetMajorLogPen(const LOGPEN* lp) {
  m_bMajorLogPen = lp ? 1 : 0;
  if (lp) m_majorLogPen = *lp;
}

void WKGGridLines::SetMajorDashes(const DWORD* dashes) {
  m_majorDashes.clear();
  if (dashes && m_nMajorDashCount > 0 && m_nMajorDashCount <= 16) m_majorDashes.assign(dashes, dashes + m_nMajorDashCount);
}

void WKGGridLines::SetMinorDashes(const DWORD* dashes) {
  m_minorDashes.clear();
  if (dashes && m_nMinorDashCount > 0 && m_nMinorDashCount <= 16) m_minorDashes.assign(dashes, dashes + m_nMinorDashCount);
}

CDC* WKGGridLines::GridDC() { return m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC; }

CPen* WKGGridLines::MakePen(bool major, CPen& own) {
  const LOGPEN* lp = major ? GetMajorLogPen() : GetMinorLogPen();
  int kind = major ? m_nMajorKind : m_nMinorKind;
  int width = major ? m_nMajorWidth : m_nMinorWidth;
  COLORREF color = major ? m_crMajor : m_crMinor;
  const std::vector<DWORD>& dashes = major ? m_majorDashes : m_minorDashes;
  if (lp) {
    LOGPEN copy = *lp;
    own.CreatePenIndirect(&copy);
    return &own;
  }
  if (kind == 7 && !dashes.empty()) {
    // The dashed pen takes the line's colour.
    LOGBRUSH lb{BS_SOLID, color, 0};
    own.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, std::max(1, width), &lb, (int)dashes.size(), dashes.data());
    return &own;
  }
  return GetPen(kind, width, color);
}

unsigned WKGGridLines::ResolveAxisType() {
  unsigned axis = m_style.GetAxisType();
  if (axis != 0x01) return axis;
  unsigned g = m_style.GetGraphType();
  unsigned resolved = 0;
  switch (g) {
    case 0x02:
    case 0x0C:
    case 0x16:
    case 0x1E:
      resolved = 0x0A;
      break;
    case 0x04:
    case 0x0D:
      resolved = 0x09;
      break;
    case 0x09:
    case 0x0A:
    case 0x11:
      resolved = 0x06;
      break;
    case 0x0F:
    case 0x10:
      resolved = 0x0B;
      break;
    case 0x12:
    case 0x17:
    case 0x1A:
    case 0x1B:
      resolved = 0x0E;
      break;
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
    case 0x1F:
      resolved = 0x02;
      break;
    default:
      resolved = (g >= 0x20 && g <= 0x32) ? 0x02 : 0;
  }
  if (resolved) m_style.SetAxisType(resolved << 24);
  return resolved;
}

void WKGGridLines::DrawLine(int x, int y, CPen* pen) {
  if (m_bVertical)
    DrawVerticalLine(x, y, pen);
  else
    DrawHorizontalLine(x, y, pen);
}

// The depth offsets of three-dimensional axes, in device pixels.
void WKGGridLines::DepthOffsets(CDC* dc, int& dx, int& dy) {
  double D = (m_style.m_nOptions & 0x40000000u) ? std::trunc(m_style.m_dIsoDepth) : 10;
  dx = (int)(D * GetPrintScaleX(dc) + 0.5);
  dy = (int)(D * GetPrintScaleY(dc) + 0.5);
}

void WKGGridLines::DrawHorizontalLine(int x, int y, CPen* pen) {
  CDC* dc = GridDC();
  if (!dc) return;
  unsigned axis = ResolveAxisType();
  int dx, dy;
  DepthOffsets(dc, dx, dy);
  int W = m_rcPlot.right - m_rcPlot.left;
  bool atEdge = x == m_rcPlot.left;
  HGDIOBJ old = pen ? WKGSelect(dc, pen) : nullptr;
  switch (axis) {
    case 0x02: case 0x03: case 0x08: case 0x0A: case 0x0C: case 0x0F: case 0x12: case 0x13:
    case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B:
      dc->MoveTo(x, y);
      dc->LineTo(atEdge ? x + W : x - W, y);
      break;
    case 0x0B: case 0x10: case 0x14: case 0x16:
      dc->MoveTo(x, y);
      if (atEdge) {
        dc->LineTo(x + dx, y - dy);
        dc->LineTo(x + W, y - dy);
      } else {
        dc->LineTo(x - W + dx, y);
        dc->LineTo(x - W, y + dy);
      }
      break;
    case 0x0D: case 0x15:
      dc->MoveTo(x, y);
      if (atEdge) {
        dc->LineTo(x + dx, y - dy);
        dc->LineTo(x + W, y - dy);
      } else {
        dc->LineTo(x - W, y);
        dc->LineTo(x - W, y + dy);
      }
      break;
    case 0x00: case 0x04: case 0x05: case 0x06: case 0x07: case 0x09: case 0x0E: case 0x11:
      break;
    default:
      DrawUserHorizontalLine(x, y);
  }
  if (old) WKGSelect(dc, old);
}

void WKGGridLines::DrawVerticalLine(int x, int y, CPen* pen) {
  CDC* dc = GridDC();
  if (!dc) return;
  unsigned axis = ResolveAxisType();
  int dx, dy;
  DepthOffsets(dc, dx, dy);
  int H = m_rcPlot.bottom - m_rcPlot.top;
  bool atEdge = y == m_rcPlot.bottom;
  HGDIOBJ old = pen ? WKGSelect(dc, pen) : nullptr;
  switch (axis) {
    case 0x02: case 0x03: case 0x08: case 0x0A: case 0x0C: case 0x0F: case 0x12: case 0x13:
    case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B:
      dc->MoveTo(x, y);
      dc->LineTo(x, atEdge ? y - H : y + H);
      break;
    case 0x0B: case 0x10: case 0x14: case 0x16: case 0x0D: case 0x15:
      dc->MoveTo(x, y);
      if (atEdge) {
        dc->LineTo(x + dx, y - dy);
        dc->LineTo(x + dx, y - H);
      } else {
        dc->LineTo(x, y + H - dy);
        dc->LineTo(x - dx, y + H);
      }
      break;
    case 0x00: case 0x04: case 0x05: case 0x06: case 0x07: case 0x09: case 0x0E: case 0x11:
      break;
    default:
      DrawUserVerticalLine(x, y);
  }
  if (old) WKGSelect(dc, old);
}

void WKGGridLines::DrawContents() {
  if (!m_bDrawEnabled || !m_pPositions || m_pPositions->IsEmpty()) return;
  CDC* dc = GridDC();
  if (!dc) return;
  CPen majorOwn, minorOwn;
  CPen* major = MakePen(true, majorOwn);
  CPen* minor = MakePen(false, minorOwn);
  int mode = dc->SetBkMode(TRANSPARENT);
  int delta = WKGPositionInterval(m_pPositions);
  std::vector<POINT> minors;
  POINT prev{0, 0};
  bool first = true;
  for (POSITION pos = m_pPositions->GetHeadPosition(); pos;) {
    POINT p = *static_cast<POINT*>(m_pPositions->GetNext(pos));
    DrawLine(p.x, p.y, major);
    if (m_nMinorLines > 0) {
      if (first) {
        POINT before = m_bVertical ? POINT{p.x - delta, p.y} : POINT{p.x, p.y + delta};
        WKGMinorPoints(p, before, m_nMinorLines, minors);
        for (POINT q : minors)
          if (m_bVertical ? q.x > m_rcPlot.left : q.y < m_rcPlot.bottom) DrawLine(q.x, q.y, minor);
      } else {
        WKGMinorPoints(p, prev, m_nMinorLines, minors);
        for (POINT q : minors) DrawLine(q.x, q.y, minor);
      }
    }
    prev = p;
    first = false;
  }
  if (m_nMinorLines > 0 && !first) {
    POINT beyond = m_bVertical ? POINT{prev.x + delta, prev.y} : POINT{prev.x, prev.y - delta};
    WKGMinorPoints(prev, beyond, m_nMinorLines, minors);
    for (POINT q : minors)
      if (m_bVertical ? q.x < m_rcPlot.right : q.y > m_rcPlot.top) DrawLine(q.x, q.y, minor);
  }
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
  if (GetSerialVersion(ar) >= 2) ar >> m_nMinorLines;
  if (m_nMinorLines < 0 || m_nMinorLines > 1000) m_nMinorLines = 0;
}

// ---- tick marks ------------------------------------------------------------------------

WKGTickMarks::WKGTickMarks() { m_nTypeId = WKG_TYPE_TICKMARKS; }

POINT WKGTickMarks::GetTickEnd(int x, int y, int length, double angle) {
  POINT r;
  RotatePoint(&r, length, 0, angle, 1);
  return POINT{x + r.x, y + r.y};
}

void WKGTickMarks::OffsetByTickLength(POINT* a, POINT* b) {
  if (!a || !b) return;
  int len = std::max(m_nLength, (int)(m_nLength * m_dMinorRatio + 0.5));
  double angle = std::atan2((double)b->y - a->y, (double)b->x - a->x) - kHalfPi + (m_bSide ? 3.1415926 : 0.0);
  POINT d;
  RotatePoint(&d, len, 0, angle, 1);
  a->x += d.x, a->y += d.y;
  b->x += d.x, b->y += d.y;
}

void WKGTickMarks::DrawTick(int x, int y, int length, double angle, int width, COLORREF color) {
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  if (!dc) return;
  CPen pen(PS_SOLID, width, color);
  HGDIOBJ old = WKGSelect(dc, &pen);
  POINT end = GetTickEnd(x, y, length, angle);
  dc->MoveTo(x, y);
  dc->LineTo(end.x, end.y);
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
  double theta = std::atan2((double)Z.y - A.y, (double)Z.x - A.x) + (m_bSide ? kHalfPi : -kHalfPi);
  int M = m_nLength;
  int m = (int)(M * m_dMinorRatio + 0.5);
  CDC* dc = m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  if (m_bFixed && dc && dc->IsPrinting()) {
    double s = std::abs(Z.y - A.y) > std::abs(Z.x - A.x) ? GetPrintScaleX(dc) : GetPrintScaleY(dc);
    m = (int)(s * M * m_dMinorRatio + 0.5);
    M = (int)(s * M + 0.5);
  }
  bool horizontal = Z.x - A.x > 0, vertical = Z.x == A.x;
  RECT plot = m_rcPlot;
  if (plot.left == 0 && plot.top == 0 && plot.right == 0 && plot.bottom == 0) plot = RECT{A.x, A.y, Z.x, Z.y};
  int delta = WKGPositionInterval(m_pPositions);
  std::vector<POINT> minors;
  POINT prev{0, 0};
  bool first = true;
  for (POSITION pos = m_pPositions->GetHeadPosition(); pos;) {
    POINT p = *static_cast<POINT*>(m_pPositions->GetNext(pos));
    DrawTick(p.x, p.y, M, theta, m_nMajorWidth, m_crMajor);
    if (m_nMinorTicks > 0) {
      if (first) {
        if (horizontal || vertical) {
          POINT before = horizontal ? POINT{p.x - delta, p.y} : POINT{p.x, p.y + delta};
          WKGMinorPoints(p, before, m_nMinorTicks, minors);
          for (POINT q : minors)
            if (horizontal ? q.x > plot.left : q.y < plot.bottom) DrawTick(q.x, q.y, m, theta, m_nMinorWidth, m_crMinor);
        }
      } else {
        WKGMinorPoints(p, prev, m_nMinorTicks, minors);
        for (POINT q : minors) DrawTick(q.x, q.y, m, theta, m_nMinorWidth, m_crMinor);
      }
    }
    prev = p;
    first = false;
  }
  if (m_nMinorTicks > 0 && (horizontal || vertical)) {
    POINT beyond = horizontal ? POINT{prev.x + delta, prev.y} : POINT{prev.x, prev.y - delta};
    WKGMinorPoints(prev, beyond, m_nMinorTicks, minors);
    for (POINT q : minors)
      if (horizontal ? q.x < plot.right : q.y > plot.top) DrawTick(q.x, q.y, m, theta, m_nMinorWidth, m_crMinor);
  }
}

void WKGTickMarks::Serialize(CArchive& ar) {
  WKGraphComponent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMinorWidth << m_nMajorWidth << (DWORD)m_crMinor << (DWORD)m_crMajor << m_bSide << m_nLength;
    ar << m_dMinorRatio << m_nMinorTicks;
    return;
  }
  DWORD a, b;
  ar >> m_nMinorWidth >> m_nMajorWidth >> a >> b >> m_bSide >> m_nLength >> m_dMinorRatio >> m_nMinorTicks;
  m_crMinor = a;
  m_crMajor = b;
  if (m_nMinorTicks < 0 || m_nMinorTicks > 1000) m_nMinorTicks = 0;
}
