// Axes, axis labels and renderers of the plot display.
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkggrid.h>
#include <chart/wkgraph.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <climits>
#include <limits>
#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

bool WKGraphDisplay::IsPlainDisplay() const { return typeid(*this) == typeid(WKGraphDisplay); }

bool WKGraphDisplay::HasNothingToPlot() {
  return !m_pGraph || m_nGroupCount <= 0 || m_nIndexCount <= 0 || !(m_rangeY.GetRange() > kEps) ||
         !std::isfinite(m_rangeY.GetRange()) || !(m_dYExtent > 0) || !std::isfinite(m_dYExtent);
}

void WKGraphDisplay::FrontShift(int* dx, int* dy) {
  int d = (Options() & WKG_OPT_SIZES_SET) ? (int)std::max(0.0, std::min(1000.0, m_style.m_dIsoDepth)) : 10;
  *dx = T(GetPrintScaleX() * d + 0.5);
  *dy = T(GetPrintScaleY() * d + 0.5);
}

// ---- axes --------------------------------------------------------------------------

void WKGraphDisplay::DrawClassicAxes() {
  if (!HasDrawContext()) return;
  const RECT& p = m_rcPlot;
  unsigned opt = Options();
  CBrush fill(m_style.m_crFill);
  CPen frame(PS_SOLID, std::max(1, m_style.m_nLineWidth), m_style.m_crLine);
  CPen grid(PS_SOLID, 1, m_style.m_crLabelFill);
  Selected keep(m_pDC);
  if (opt & WKG_OPT_FILL_PLOT) {
    m_pDC->SelectObject(&fill);
    m_pDC->SelectStockObject(NULL_PEN);
    m_pDC->Rectangle(p.left, p.top, p.right + 1, p.bottom + 1);
  }
  m_pDC->SelectStockObject(NULL_BRUSH);
  // Ticks take their direction from the order of the positions.
  auto drawTicks = [&](CPtrList* positions) {
    if (positions->IsEmpty()) return;
    WKGTickMarks ticks;
    ticks.SetGraph(m_pGraph);
    ticks.SetTickPositions(positions);
    ticks.SetTickLength(T(GetMarkSize()));
    ticks.SetMinorTickCount(0);
    ticks.SetMajorTickColor(m_style.m_crLine);
    ticks.m_bDrawEnabled = 1;
    ticks.Draw(m_pDC, m_pWnd);
  };
  if (!(opt & WKG_OPT_NO_Y_TICKS)) drawTicks(&m_yTicks);
  if (!(opt & WKG_OPT_NO_X_TICKS)) drawTicks(&m_xTicks);
  m_pDC->SelectObject(&grid);
  if (!(opt & WKG_OPT_NO_Y_GRID))
    for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
      POINT* pt = static_cast<POINT*>(m_yTicks.GetNext(pos));
      m_pDC->MoveTo(p.left, pt->y);
      m_pDC->LineTo(p.right, pt->y);
    }
  if (!(opt & WKG_OPT_NO_X_GRID))
    for (POSITION pos = m_xTicks.GetHeadPosition(); pos;) {
      POINT* pt = static_cast<POINT*>(m_xTicks.GetNext(pos));
      m_pDC->MoveTo(pt->x, p.bottom);
      m_pDC->LineTo(pt->x, p.top);
    }
  m_pDC->SelectObject(&frame);
  POINT box[5] = {{p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}, {p.left, p.top}};
  m_pDC->Polyline(box, 5);
}

void WKGraphDisplay::DrawScatterAxes() {
  if (m_rangeY.GetRange() > kEps && m_rangeX.GetRange() > kEps) DrawClassicAxes();
}

void WKGraphDisplay::DrawIsoClassicAxes() {
  if (!HasDrawContext()) return;
  const RECT& p = m_rcPlot;
  unsigned opt = Options();
  int dx, dy;
  FrontShift(&dx, &dy);
  int L = p.left, T1 = p.top + dy, R1 = p.right - dx, B = p.bottom;
  bool right = AxisType() == 0x0d || AxisType() == 0x15;
  CBrush fill(m_style.m_crFill);
  CPen frame(PS_SOLID, std::max(1, m_style.m_nLineWidth), m_style.m_crLine);
  CPen grid(PS_SOLID, 1, m_style.m_crLabelFill);
  Selected keep(m_pDC);
  if (opt & WKG_OPT_FILL_PLOT) {
    m_pDC->SelectObject(&fill);
    m_pDC->SelectStockObject(NULL_PEN);
    POINT bg[7] = {{L, B}, {L, T1}, {L + dx, T1 - dy}, {R1 + dx, T1 - dy}, {R1 + dx, B - dy}, {R1, B}, {L, B}};
    m_pDC->Polygon(bg, 7);
  }
  m_pDC->SelectStockObject(NULL_BRUSH);
  int t = T(GetMarkSize());
  m_pDC->SelectObject(&frame);
  if (!(opt & WKG_OPT_NO_Y_TICKS))
    for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
      POINT* pt = static_cast<POINT*>(m_yTicks.GetNext(pos));
      if (right) {
        m_pDC->MoveTo(R1 + dx, pt->y);
        m_pDC->LineTo(R1 + dx + t, pt->y);
      } else {
        m_pDC->MoveTo(L, pt->y);
        m_pDC->LineTo(L - t, pt->y);
      }
    }
  if (!(opt & WKG_OPT_NO_X_TICKS))
    for (POSITION pos = m_xTicks.GetHeadPosition(); pos;) {
      POINT* pt = static_cast<POINT*>(m_xTicks.GetNext(pos));
      m_pDC->MoveTo(pt->x, B);
      m_pDC->LineTo(pt->x, B + t);
    }
  m_pDC->SelectObject(&grid);
  if (!(opt & WKG_OPT_NO_Y_GRID))
    for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
      int y = static_cast<POINT*>(m_yTicks.GetNext(pos))->y;
      POINT ln[3];
      if (right) {
        ln[0] = {R1 + dx, y};
        ln[1] = {L + dx, y};
        ln[2] = {L, y + dy};
      } else {
        ln[0] = {L, y};
        ln[1] = {L + dx, y - dy};
        ln[2] = {R1 + dx, y - dy};
      }
      m_pDC->Polyline(ln, 3);
    }
  if (!(opt & WKG_OPT_NO_X_GRID))
    for (POSITION pos = m_xTicks.GetHeadPosition(); pos;) {
      int x = static_cast<POINT*>(m_xTicks.GetNext(pos))->x;
      POINT ln[3] = {{x, B}, {x + dx, B - dy}, {x + dx, T1 - dy}};
      m_pDC->Polyline(ln, 3);
    }
  m_pDC->SelectObject(&frame);
  m_pDC->Rectangle(L + dx, T1 - dy, R1 + dx + 1, B - dy + 1);
  POINT wall[5] = {{L, T1}, {L + dx, T1 - dy}, {L + dx, B - dy}, {L, B}, {L, T1}};
  m_pDC->Polyline(wall, 5);
  POINT floor[5] = {{L, B}, {L + dx, B - dy}, {R1 + dx, B - dy}, {R1, B}, {L, B}};
  m_pDC->Polyline(floor, 5);
}

// ---- labels along the plot edges ------------------------------------------------------

void WKGraphDisplay::DrawClassicLabels() {
  int dx = 0, dy = 0;
  if (GraphType() == 0x0f || IsoFrontAxis(AxisType())) FrontShift(&dx, &dy);
  unsigned g = GraphType();
  bool onTicks = g == 0x01 || g == 0x06 || g == 0x0e || g == 0x18 || g == 0x1f || g == 0x23 || g == 0x24;
  DrawEdgeLabels(false, dx, dy, onTicks);
}

void WKGraphDisplay::DrawYXLabels() {
  int dx = 0, dy = 0;
  if (GraphType() == 0x10 || AxisType() == 0x10 || AxisType() == 0x16) FrontShift(&dx, &dy);
  DrawEdgeLabels(true, dx, dy, false);
}

void WKGraphDisplay::DrawStrataVBarGLabels() {
  int dx = 0, dy = 0;
  if (IsoFrontAxis(AxisType())) FrontShift(&dx, &dy);
  DrawEdgeLabels(false, dx, dy, false, true);
}

void WKGraphDisplay::DrawStrataHBarGLabels() {
  int dx = 0, dy = 0;
  if (AxisType() == 0x10 || AxisType() == 0x16) FrontShift(&dx, &dy);
  DrawEdgeLabels(true, dx, dy, false, true);
}

void WKGraphDisplay::DrawGanttLabels() { DrawEdgeLabels(true, 0, 0, false, true); }

void WKGraphDisplay::SetPushOrHide(WKGDecimalScale* s, bool vertical) {
  WKGraphStyle* st = s->GetEffectiveStyle();
  bool push = vertical ? (Options() & WKG_OPT_PUSH_V) : (Options() & WKG_OPT_PUSH_H);
  st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF0u) | (push ? 0xA0u : 0x90u);
}

// A scale's labels drawn for one pass; along a horizontal edge they are laid
// level unless the style keeps them as they are.  Returns the gap after them.
int WKGraphDisplay::DrawScaleLabels(WKGDecimalScale* s, bool horizontal, int pass) {
  s->m_dMarginX = GetMarkSize() * 5 * 0.25;
  if (horizontal && !(m_style.m_nFlags & 0x40000000u)) {
    s->GetEffectiveStyle()->m_nOptions |= 0x80000000u;
    s->SetOrientation(0);
    s->m_nAnchorKind = 2;  // the middle of the top edge: each label centred under its tick
    s->GenerateLabels();
    s->SetAvoidOverlap(1);
  } else {
    s->GenerateLabels();
  }
  int gap = T(s->GetMarginX());
  s->SetDrawPass(pass);
  s->Draw(m_pDC, m_pWnd);
  return gap;
}

void WKGraphDisplay::DrawEdgeLabels(bool yx, int dx, int dy, bool onTicks, bool byGroup) {
  if (!(m_rangeY.GetRange() > kEps) || !std::isfinite(m_rangeY.GetRange()) || !HasDrawContext()) return;
  if (((m_style.m_nObjectStyle >> 4) & 0xF) == 0) return;
  unsigned opt = Options();
  unsigned a = AxisType();
  // The category scale counts groups for the routines by group, else indices.
  bool isGroupScale = m_pXScale && m_pXScale->IsKindOf(RUNTIME_CLASS(WKGGroupScale));
  if (!m_pXScale || isGroupScale != byGroup || !m_pXScale->IsKindOf(RUNTIME_CLASS(WKGIndexScale)))
    SetXScale(byGroup ? new WKGGroupScale : new WKGIndexScale);
  if (!m_pYScale) {
    if (opt & WKG_OPT_LOG) SetYScale(new WKGLogScale);
    else if ((!yx && ((a >= 0x12 && a <= 0x15) || a == 0x1b)) || (yx && (a == 0x16 || a == 0x17 || a == 0x19)))
      SetYScale(new WKGDateScale);
    else SetYScale(new WKGDecimalScale);
  }
  WKGDecimalScale* cat = m_pXScale;
  WKGDecimalScale* val = m_pYScale;
  bool fixed = opt & WKG_OPT_PLOT_FIXED;
  for (WKGDecimalScale* s : {cat, val}) PrepareLabelObject(s);
  bool right = !yx && (a == 0x0c || a == 0x0d || a == 0x13 || a == 0x15);
  int lOver = 0, rOver = 0, wCat = 0;
  for (int pass = 0; pass < 2; ++pass) {
    RECT& p = m_rcPlot;
    if (!(opt & (byGroup ? WKG_OPT_NO_GROUP_LABELS : WKG_OPT_NO_CATEGORY_LABELS))) {
      cat->SetDrawContext(m_pDC, m_pWnd);
      SetPushOrHide(cat, yx);
      cat->SetRecordPositions(1);
      cat->SetPositionList(yx ? &m_yTicks : &m_xTicks);
      cat->SetMinimum(byGroup ? m_nFirstGroupUsed : m_nFirstIndexUsed);
      cat->SetMaximum(byGroup ? m_nLastGroupUsed : m_nLastIndexUsed);
      cat->m_bDirty = 1;
      cat->SetStep(yx ? m_dYTickStep : m_dXTickStep);
      cat->SetStartPoint(p.left, p.bottom);
      if (yx) cat->SetEndPoint(p.left, GraphType() == WKG_GT_GANTT ? p.top : p.top + dy);
      else cat->SetEndPoint(p.right - dx, p.bottom);
      cat->SetLabelSide(0);
      if (cat->IsKindOf(RUNTIME_CLASS(WKGIndexScale))) static_cast<WKGIndexScale*>(cat)->SetOnTicks(onTicks ? 1 : 0);
      int gap = DrawScaleLabels(cat, !yx, pass);
      if (pass == 0 && !fixed) {
        RECT b = cat->GetLabelBounds();
        int W = p.right - p.left, H = p.bottom - p.top;
        if (!yx) {
          int h = b.bottom - b.top + gap;
          if (h < H) p.bottom -= h;
          if (b.right > b.left) {
            if (b.right - p.right > 0 && b.right - p.right < W) p.right -= (rOver = b.right - p.right);
            if (p.left - b.left > 0 && p.left - b.left < W) p.left += (lOver = p.left - b.left);
          }
        } else {
          wCat = b.right - b.left + gap;
          if (wCat < W) p.left += wCat;
          if (b.bottom > b.top && p.top - b.top > 0 && p.top - b.top < H) p.top += p.top - b.top;
        }
      }
    }
    if (!(opt & WKG_OPT_NO_VALUE_LABELS)) {
      SetPushOrHide(val, !yx);
      val->SetStep(yx ? m_dXTickStep : m_dYTickStep);
      CString& fmt = yx ? m_strXFormat : m_strYFormat;
      if (!fmt.IsEmpty()) val->SetFormat(fmt);
      unsigned g = GraphType();
      if ((!yx && (g == 0x2f || g == 0x31)) || (yx && (g == 0x30 || g == 0x32))) {
        val->SetMinimum(0);
        val->SetMaximum(100);
        // (up a vertical edge; along a horizontal one the labels that would
        // meet are hidden)
        if ((yx ? m_dXTickStep : m_dYTickStep) <= 0) {
          if (yx) val->SetStep(5);
          else val->SetChosenStep(5);
        }
      } else {
        val->SetMinimum(m_rangeY.m_dMin);
        val->SetMaximum(m_rangeY.m_dMax);
      }
      val->SetDrawContext(m_pDC, m_pWnd);
      if (yx) {
        val->SetStartPoint(p.left, p.bottom);
        val->SetEndPoint(p.right - dx, p.bottom);
        val->SetLabelSide(0);
      } else if (right) {
        val->SetStartPoint(p.right, p.bottom - dy);
        val->SetEndPoint(p.right, p.top);
        val->SetLabelSide(1);
      } else {
        val->SetStartPoint(p.left, p.bottom);
        val->SetEndPoint(p.left, p.top + dy);
        val->SetLabelSide(0);
      }
      val->SetRecordPositions(1);
      val->SetPositionList(yx ? &m_xTicks : &m_yTicks);
      val->SetAscending();
      int gap = DrawScaleLabels(val, yx, pass);
      if (pass == 0 && !fixed) {
        RECT b = val->GetLabelBounds();
        int W = p.right - p.left, H = p.bottom - p.top;
        if (!yx) {
          int c = b.right + gap - b.left - (right ? rOver : lOver);
          if (c >= 1 && c < W) {
            if (right) p.right -= c;
            else p.left += c;
          }
          b = val->GetLabelBounds();
          if (b.bottom > b.top && p.top - b.top > 0 && p.top - b.top < H) p.top += p.top - b.top;
        } else {
          int h = b.bottom + gap - b.top;
          if (h < H) p.bottom -= h;
          if (b.right > b.left) {
            if (b.right - p.right > 0 && b.right - p.right < W) p.right -= b.right - p.right;
            int c = p.left - b.left - wCat;
            if (c > 0 && c < W) p.left += c;
          }
        }
      }
    }
  }
}

// Equal scaling: both axes get the same units per inch, by narrowing the plot
// (fixed limits) or by extending the axis that has room to spare.
void WKGraphDisplay::EqualScaling(CScale* valueY) {
  RECT& p = m_rcPlot;
  int dpiX = m_pDC->GetDeviceCaps(LOGPIXELSX), dpiY = m_pDC->GetDeviceCaps(LOGPIXELSY);
  double widthIn = (double)(p.right - p.left) / std::max(1, dpiX),
         heightIn = (double)(p.bottom - p.top) / std::max(1, dpiY);
  if (!(widthIn > 0) || !(heightIn > 0)) return;
  double uX = m_xAxis.GetRange() / widthIn, uY = m_yAxis.GetRange() / heightIn;
  if (!(uX > 0) || !(uY > 0) || !std::isfinite(uX) || !std::isfinite(uY)) return;
  bool xSpare = uY > uX;
  if (Options() & WKG_OPT_FIXED_LIMITS) {
    if (xSpare) {
      int n = p.right - T(m_xAxis.GetRange() / uY * dpiX + 0.5) - p.left;
      p.left += n / 2;
      p.right = p.right - n + n / 2;
    } else {
      int n = p.bottom - T(m_yAxis.GetRange() / uX * dpiY + 0.5) - p.top;
      p.bottom -= n / 2;
      p.top = p.top + n - n / 2;
    }
  } else if (xSpare) {
    double m = uY * widthIn + m_xAxis.m_dMin;
    if (m_rangeX.GetRange() == m_xAxis.GetRange()) m_rangeX.IncludeValue(m);
    m_xAxis.IncludeValue(m);
    if (m_pXScale) m_pXScale->SetMaximum(m_xAxis.m_dMax);
  } else {
    double m = uX * heightIn + m_yAxis.m_dMin;
    if (valueY->GetRange() == m_yAxis.GetRange()) valueY->IncludeValue(m);
    m_yAxis.IncludeValue(m);
    m_rangeY = m_yAxis;
    if (m_pYScale) m_pYScale->SetMaximum(m_yAxis.m_dMax);
  }
  m_dXExtent = m_xAxis.GetRange();
  m_dYExtent = m_yAxis.GetRange();
}

void WKGraphDisplay::DrawScatterLabels() {
  if ((!(m_xAxis.GetRange() > kEps) && !(m_yAxis.GetRange() > kEps)) || !HasDrawContext()) return;
  if (((m_style.m_nObjectStyle >> 4) & 0xF) == 0) return;
  // A value scale under the plot and one at its left: logarithmic for the
  // extended scatter types with flag bit 31 (X) and on a log axis, dates for
  // the date axis types.
  unsigned g = GraphType(), opt = Options();
  bool xLog = (g >= 0x20 && g <= 0x22) ? (m_style.m_nFlags & 0x80000000u) != 0 : (opt & WKG_OPT_LOG) != 0;
  bool yLog = (opt & WKG_OPT_LOG) != 0;
  auto kindOf = [](bool log, bool date) {
    return log ? RUNTIME_CLASS(WKGLogScale) : date ? RUNTIME_CLASS(WKGDateScale) : RUNTIME_CLASS(WKGDecimalScale);
  };
  auto make = [](bool log, bool date) -> WKGDecimalScale* {
    if (log) return new WKGLogScale;
    if (date) return new WKGDateScale;
    return new WKGDecimalScale;
  };
  if (!m_pXScale || m_pXScale->GetRuntimeClass() != kindOf(xLog, AxisType() == 0x1a))
    SetXScale(make(xLog, AxisType() == 0x1a));
  if (!m_pYScale || m_pYScale->GetRuntimeClass() != kindOf(yLog, AxisType() == 0x1b))
    SetYScale(make(yLog, AxisType() == 0x1b));
  WKGDecimalScale *x = m_pXScale, *y = m_pYScale;
  struct Axis {
    WKGDecimalScale* scale;
    bool vertical;
    CScale* range;
    double step;
    CString* format;
    CPtrList* ticks;
  } axes[2] = {{x, false, &m_xAxis, m_dXTickStep, &m_strXFormat, &m_xTicks},
               {y, true, &m_yAxis, m_dYTickStep, &m_strYFormat, &m_yTicks}};
  for (Axis& a : axes) {
    SetPushOrHide(a.scale, a.vertical);
    PrepareLabelObject(a.scale);
    a.scale->SetMinimum(a.range->m_dMin);
    a.scale->SetMaximum(a.range->m_dMax);
    a.scale->SetStep(a.step);
    if (!a.format->IsEmpty()) a.scale->SetFormat(*a.format);
    a.scale->SetLabelSide(0);
    a.scale->SetRecordPositions(1);
    a.scale->SetAvoidOverlap(0);
    a.scale->SetPositionList(a.ticks);
    a.scale->SetAscending();
  }
  y->SetDrawContext(m_pDC, m_pWnd);
  CScale keepY = m_rangeY;
  m_rangeY = m_yAxis;
  // Overflow is measured against the plot as it came, so that a plot already
  // narrowed by equal scaling is not narrowed twice.
  RECT& p = m_rcPlot;
  const RECT p0 = p;
  bool fixed = opt & WKG_OPT_PLOT_FIXED;
  for (int pass = 0; pass < 2; ++pass) {
    if ((opt & WKG_OPT_EQUAL_SCALING) && !(m_style.m_nFlags & 0x80000000u) && !(opt & WKG_OPT_LOG))
      EqualScaling(&keepY);
    if (!(opt & WKG_OPT_NO_CATEGORY_LABELS)) {
      x->SetStartPoint(p.left, p.bottom);
      x->SetEndPoint(p.right, p.bottom);
      x->SetDrawContext(m_pDC, m_pWnd);
      int gap = DrawScaleLabels(x, true, pass);
      if (pass == 0 && !fixed) {
        RECT b = x->GetLabelBounds();
        int W = p.right - p.left, H = p.bottom - p.top;
        int c = b.bottom - b.top + gap + p.bottom - p0.bottom;
        if (c > 0 && c < H) p.bottom -= c;
        if (b.right > b.left) {
          int e = b.right - p0.right, f = p0.left - b.left;
          if (e > 0 && e < W) p.right -= e;
          if (f > 0 && f < W) p.left += f;
        }
      }
    }
    if (!(opt & WKG_OPT_NO_VALUE_LABELS)) {
      y->SetStartPoint(p.left, p.bottom);
      y->SetEndPoint(p.left, p.top);
      y->SetDrawContext(m_pDC, m_pWnd);
      int gap = DrawScaleLabels(y, false, pass);
      if (pass == 0 && !fixed) {
        RECT b = y->GetLabelBounds();
        int W = p.right - p.left, H = p.bottom - p.top;
        int c = b.right - b.left + gap + p0.left - p.left;
        if (c > 0 && c < W) p.left += c;
        if (b.right > b.left && p.top - b.top > 0 && p.top - b.top < H) p.top += p.top - b.top;
      }
    }
  }
  m_rangeY = keepY;
}

// ---- bars ----------------------------------------------------------------------------

namespace {
struct Level {
  double level;
  int group;
};
const int kZeroLevel = INT32_MIN;
}  // namespace

WKGraphDisplay::BarFrame WKGraphDisplay::MakeBarFrame(bool shifted, bool vertical) {
  BarFrame f;
  f.p = m_rcPlot;
  f.shape = 0;
  if (shifted) {
    int dx, dy;
    FrontShift(&dx, &dy);
    f.p.right -= dx;
    f.p.top += dy;
    f.shape = 0x600;
  }
  f.log = Options() & WKG_OPT_LOG;
  f.mn = m_rangeY.m_dMin;
  f.mx = m_rangeY.m_dMax;
  f.b = f.log ? (f.mn > 0 ? std::log10(f.mn) : -3) : f.mn;
  f.ppu = (vertical ? f.p.bottom - f.p.top : f.p.right - f.p.left) / m_dYExtent;
  return f;
}

double WKGraphDisplay::BarWidth(double share, double scale) {
  if (Options() & WKG_OPT_SIZES_SET) return std::min(share, scale * m_style.m_dItemSize);
  return share / 1.1;
}

void WKGraphDisplay::DrawSideBySide(bool vertical) {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  unsigned a = AxisType();
  bool shifted = vertical ? (GraphType() == 0x0f || IsoFrontAxis(a)) : (GraphType() == 0x10 || a == 0x10 || a == 0x16);
  BarFrame f = MakeBarFrame(shifted, vertical);
  const RECT& p = f.p;
  double along = vertical ? p.bottom - p.top : p.right - p.left;
  double across = vertical ? p.right - p.left : p.bottom - p.top;
  double z = 0;
  if (!f.log) z = f.mn * f.mx < 0 ? -(f.mn * f.ppu) : (f.mx <= 0 ? along : 0);
  int G = m_nGroupCount, N = m_nIndexCount;
  double w = BarWidth(across / ((double)G * N), vertical ? GetPrintScaleX() : GetPrintScaleY());
  double s = across / N, o = s / 2 - G * w / 2;
  // Crowded vertical bars one pixel wide on the screen: the rows of a bar's
  // column that the bars drawn after it repaint (each a solid line there)
  // are left out of it, when all it draws stays in that column; its hit
  // area is the whole bar all the same.
  CDC* dc = m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  const bool skip = vertical && !f.shape && IsPlainDisplay() && dc && !dc->IsPrinting() &&
                    dc->GetMapMode() == MM_TEXT && dc->GetROP2() == R2_COPYPEN && w < 1;
  struct Bar {
    RECT r;  // normalised
    WKGraphStyle* st;
    WKGraphData* item;
    int group, index;
  };
  thread_local std::vector<Bar> bars;
  bars.clear();
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < G; ++j) {
      int index = m_nFirstIndexUsed + i, group = m_nFirstGroupUsed + j;
      WKGraphData* item = (vertical || m_pGraph->GetGroup(group, 0)) ? m_pGraph->GetDataItem(index, group) : nullptr;
      if (!item || item->IsNull()) continue;
      double v = f.Level(item->GetValue(0));
      if (!std::isfinite(v)) continue;
      RECT r = f.Box(vertical, s * i + o + w * j, w, z, f.ppu * (v - f.b));
      if (!skip) {
        m_nColorIndex = group;
        DrawDataShape(r.left, r.top, r.right, r.bottom, group, index, ItemStyle(item, group), f.shape, item);
        continue;
      }
      r = RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
      bars.push_back(Bar{r, ItemStyle(item, group), item, group, index});
    }
  if (!skip) return;
  // A style drawn as a plain box of its own (no shape, no highlight).
  auto box = [](const WKGraphStyle* st) {
    unsigned kind = (st->m_nDataStyle >> 8) & 0xFF;
    return (st->m_nObjectStyle & 0xF00u) == 0 && kind != 0 && kind != 0x06 && kind != 0x0A && kind != 0x11 &&
           kind != 0x13 && kind != 0x14;
  };
  // A bar whose drawing stays in its own pixel column: a pen of one pixel or
  // none, no shadow and no hatch (wider pens, shadows and hatches reach the
  // columns beside it, which the bars there need not repaint).
  auto ownColumn = [this](const WKGraphStyle* st, int group) {
    return st->m_nLineWidth <= 1 && (st->m_nComponentStyle & 0xF0u) == 0 && !IndexBrushHatched(group);
  };
  // What of each bar is drawn: all (0), nothing (1) or its rows above those
  // the later bars repaint (2, down to the row in `cut`).
  thread_local std::vector<char> part;
  thread_local std::vector<LONG> cut;
  part.assign(bars.size(), 0);
  cut.assign(bars.size(), 0);
  // Backwards through each column: the rows the later bars repaint.
  LONG column = std::numeric_limits<LONG>::min(), coverTop = 0, coverBottom = -1;
  for (size_t k = bars.size(); k-- > 0;) {
    const Bar& b = bars[k];
    if (b.r.left != b.r.right) {
      column = std::numeric_limits<LONG>::min();
      continue;
    }
    if (b.r.left != column) column = b.r.left, coverTop = 0, coverBottom = -1;
    unsigned caption = b.st->m_nObjectStyle & 0xF0u;
    const bool plain = box(b.st) && caption != 0x20 && caption != 0x50 && caption != 0x60 && ownColumn(b.st, b.group);
    const bool solid = b.r.top < b.r.bottom && box(b.st) && WKGFaceRun::PaintsFlatBoxesWhole(b.st, b.group);
    if (plain && coverTop <= b.r.top && b.r.bottom <= coverBottom) {
      part[k] = 1;
    } else if (plain && solid && coverTop <= b.r.bottom && b.r.bottom <= coverBottom && coverTop > b.r.top + 1) {
      part[k] = 2;
      cut[k] = coverTop - 1;
    }
    if (solid) {
      // Rows top..bottom repainted: joined to the rows known when they meet,
      // else the longer of the two kept.
      if (coverBottom >= coverTop && b.r.top <= coverBottom + 1 && b.r.bottom + 1 >= coverTop)
        coverTop = std::min(coverTop, b.r.top), coverBottom = std::max(coverBottom, b.r.bottom);
      else if (coverBottom < coverTop || b.r.bottom - b.r.top > coverBottom - coverTop)
        coverTop = b.r.top, coverBottom = b.r.bottom;
    }
  }
  for (size_t k = 0; k < bars.size(); ++k) {
    const Bar& b = bars[k];
    m_nColorIndex = b.group;
    if (!part[k]) {
      DrawDataShape(b.r.left, b.r.top, b.r.right, b.r.bottom, b.group, b.index, b.st, 0, b.item);
      continue;
    }
    POINT pts[5] = {{b.r.left, b.r.top},
                    {b.r.right, b.r.top},
                    {b.r.right, b.r.bottom},
                    {b.r.left, b.r.bottom},
                    {b.r.left, b.r.top}};
    m_pGraph->AddHitPolygon(pts, 5, b.group, b.index);
    if (part[k] == 2) {
      pts[2].y = pts[3].y = cut[k];
      WKGFaceRun(this, b.st).FillAndFrame(pts, 5);
    }
  }
}

void WKGraphDisplay::DrawVBar() { DrawSideBySide(true); }
void WKGraphDisplay::DrawHBar() { DrawSideBySide(false); }

void WKGraphDisplay::DrawOverlapping(bool vertical) {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  unsigned a = AxisType();
  BarFrame f = MakeBarFrame(vertical ? IsoFrontAxis(a) : (a == 0x10 || a == 0x16), vertical);
  const RECT& p = f.p;
  int G = m_nGroupCount, N = m_nIndexCount;
  double across = vertical ? p.right - p.left : p.bottom - p.top;
  double w = BarWidth(across / N, vertical ? GetPrintScaleX() : GetPrintScaleY());
  double z0 = f.log ? 0 : (f.mn * f.mx < 0 ? -f.mn : (f.mx <= 0 ? f.mx - f.mn : 0));
  double s = across / N;
  std::vector<Level> levels;
  for (int i = 0; i < N; ++i) {
    int index = m_nFirstIndexUsed + i;
    levels.clear();
    for (int j = 0; j < G; ++j) {
      int group = m_nFirstGroupUsed + j;
      WKGraphData* item = (vertical || m_pGraph->GetGroup(group, 0)) ? m_pGraph->GetDataItem(index, group) : nullptr;
      bool has = item && !item->IsNull();
      double v = has ? f.Level(item->GetValue(0)) : 0.0;
      levels.push_back({has && std::isfinite(v) ? v - f.b : 0.0, group});
    }
    levels.push_back({z0, kZeroLevel});
    std::stable_sort(levels.begin(), levels.end(), [](const Level& x, const Level& y) { return x.level < y.level; });
    int zeroAt = 0;
    for (int k = 0; k <= G; ++k)
      if (levels[k].group == kZeroLevel) zeroAt = k;
    for (int k = 0; k < G; ++k) {
      int owner = k < zeroAt ? levels[k].group : levels[k + 1].group;
      if (owner == kZeroLevel) continue;
      WKGraphData* item = vertical ? m_pGraph->GetOrCreateDataItem(index, owner)
                                   : (m_pGraph->GetGroup(owner, 0) ? m_pGraph->GetDataItem(index, owner) : nullptr);
      WKGraphStyle* st = item ? ItemStyle(item, owner) : &m_style;
      m_nColorIndex = owner;
      RECT r = f.Box(vertical, s * i + s / 2 - w / 2, w, f.ppu * levels[k].level, f.ppu * levels[k + 1].level);
      DrawDataShape(r.left, r.top, r.right, r.bottom, owner, index, st, f.shape, item);
    }
  }
}

void WKGraphDisplay::DrawStackedVBar() { DrawOverlapping(true); }
void WKGraphDisplay::DrawStackedHBar() { DrawOverlapping(false); }

// ---- lines and points -------------------------------------------------------------------

namespace {
// The pen kind (`kind`, or the style's own) of a data line whose style's
// data word is `data`, where such lines may share a pen; 0 where they never do.
int SharedPenKind(unsigned data, int kind) {
  if (((data >> 8) & 0xFF) == 0x0B) return 0;  // ribbons
  int k = kind ? kind : (int)(data & 0xF);
  return (k == 1 || k == 2 || (k >= 4 && k <= 8)) ? k : 0;
}

// Whether data lines of styles a and b (pen kind `kind`, or the styles' own)
// are drawn with the same pen, so that they can share one polyline.
bool SameLinePen(WKGraphStyle* a, WKGraphStyle* b, int kind) {
  if (a == b) return true;
  int ka = SharedPenKind(a->m_nDataStyle, kind);
  if (ka == 0 || ka != SharedPenKind(b->m_nDataStyle, kind) || a->m_nLineWidth != b->m_nLineWidth) return false;
  return ka == 1 || a->m_crLine == b->m_crLine;
}

// The words of a style that decide its data line's pen: a style with the same
// words (the colour only where the pen kind takes it) draws with the same pen
// where the pen may be shared at all.
struct LinePenWords {
  unsigned data = 0;
  int width = 0;
  COLORREF color = 0;
  int kind = 0;  // SharedPenKind: 0 never shared, 1 whatever the colour
  static LinePenWords Of(const WKGraphStyle* s, int kind) {
    return {s->m_nDataStyle, s->m_nLineWidth, s->m_crLine, SharedPenKind(s->m_nDataStyle, kind)};
  }
  bool Same(const WKGraphStyle* s) const {
    return kind != 0 && s->m_nDataStyle == data && s->m_nLineWidth == width && (kind == 1 || s->m_crLine == color);
  }
};
}  // namespace

void WKGraphDisplay::DrawLineGraph() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  RECT a = m_rcPlot;
  if (IsoFrontAxis(AxisType())) {
    int dx, dy;
    FrontShift(&dx, &dy);
    a.top += dy;
    a.right -= dx;
  }
  if (m_dYExtent == 0) m_dYExtent = 1;
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double ppu = (a.bottom - a.top) / m_dYExtent;
  int n = m_nIndexCount;
  double dx = n < 2 ? (a.right - a.left) : (double)(a.right - a.left) / (n - 1);
  bool only = GraphType() == WKG_GT_LINEONLY;
  bool record = m_pGraph->GetRecordHitAreas();
  // Connected segments of one style and pen kind go out as one polyline.
  std::vector<POINT> run;
  WKGraphStyle* runStyle = nullptr;
  int runKind = 0;
  LinePenWords runPen;  // runStyle's
  const bool plain = IsPlainDisplay();
  auto flush = [&] {
    if (run.size() >= 2) {
      if (plain) {
        DrawLineRun(run.data(), (int)run.size(), runStyle, m_nColorIndex, runKind);
      } else {
        for (size_t i = 1; i < run.size(); ++i)
          DrawLine(run[i - 1].x, run[i - 1].y, run[i].x, run[i].y, runStyle, m_nColorIndex, runKind, nullptr);
      }
    }
    run.clear();
  };
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    m_nColorIndex = g;
    bool down = false;
    POINT prev{0, 0};
    int count = ClampedCount(g);
    int k = 1;
    if (m_style.m_nFlags & 0x10000000u) k = std::max(1, count / std::max(1, (int)(m_rcPlot.right - m_rcPlot.left)));
    WKGraphStyle* groupStyle = ItemStyle(nullptr, g);
    // Items of a list of plain items are read field by field, the others
    // through their calls.
    auto visit = [&](int index, WKGraphData* item, auto plain) {
      constexpr bool kPlain = decltype(plain)::value;
      int j = index - m_nFirstIndexUsed;
      if (!item || (kPlain ? (int)item->m_bNull : item->IsNull())) {
        if (Options() & WKG_OPT_NULL_BREAKS) {
          down = false;
          flush();
        }
        return;
      }
      double v = kPlain ? (double)item->m_dValue : item->GetValue(0);
      if (log) v = v > 0 ? std::log10(v) : b;
      if (!std::isfinite(v)) return;
      int y = T(a.bottom - (v - b) * ppu + 0.5);
      int x = T(j * dx + 0.5) + a.left;
      if (record) m_pGraph->AddHitPoint(x, y, g, index);
      WKGraphStyle* own = kPlain ? &item->m_style : item->GetStyle();
      WKGraphStyle* st = (own->m_nDataStyle & 0xFF) == 0 ? groupStyle : own;
      if (only) {
        // The style's own pen, its pen kind 2 drawn as the index pen.
        if (down) {
          int kind = (st->m_nDataStyle & 0xF) == 2 ? 1 : 0;
          if (run.empty() || kind != runKind ||
              (st != runStyle && !runPen.Same(st) && !SameLinePen(st, runStyle, kind))) {
            flush();
            run.push_back(prev);
            runStyle = st;
            runKind = kind;
            runPen = LinePenWords::Of(st, kind);
          }
          run.push_back(POINT{x, y});
        }
        unsigned label = own->m_nObjectStyle & 0xF0u;
        if (label == 0x20 || label == 0x50 || label == 0x60) {
          // A label goes over the line drawn so far, under what follows.
          flush();
          DrawDataLabel(x, y, item);
        }
      } else if (((st->m_nDataStyle >> 8) & 0xFF) != 0) {
        if (down) DrawDataLine(prev.x, prev.y, x, y, st, 1, item);
        else DrawDataLine(x, y, x, y, st, 0, item);
      }
      prev = POINT{x, y};
      down = true;
    };
    // A stored list is visited from the items kept from the last drawing
    // while the data stay as they were (walked from its nodes once after a
    // change), the items asked for well ahead of their visits.
    if (WKGraphDataList* stored = WalkableGroup(g, m_nFirstIndexUsed)) {
      const std::vector<WKGraphData*>& items = SteppedItems(stored, g, m_nFirstIndexUsed, count, k);
      bool plain = stored->HoldsPlainItems();
      constexpr size_t kAhead = 24;
      for (size_t v = 0; v < items.size(); ++v) {
        // the value, the null flag and the style's words up to the pen
        // width: the pen colour is asked for only where the pen's kind
        // takes it (most often in the same stretch)
        if (v + kAhead < items.size() && items[v + kAhead]) {
          __builtin_prefetch(items[v + kAhead]);
          __builtin_prefetch(&items[v + kAhead]->m_style.m_nLineWidth);
        }
        int index = m_nFirstIndexUsed + (int)v * k;
        if (plain) visit(index, items[v], std::true_type{});
        else visit(index, items[v], std::false_type{});
      }
    } else {
      VisitGroupItems(
          g, m_nFirstIndexUsed, count, [&](int index, WKGraphData* item) { visit(index, item, std::false_type{}); }, k);
    }
    flush();
  }
}

void WKGraphDisplay::DrawStep() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  RECT a = m_rcPlot;
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double ppu = (a.bottom - a.top) / m_dYExtent;
  int n = m_nIndexCount;
  double dx = n < 2 ? (a.right - a.left) : (double)(a.right - a.left) / (n - 1);
  bool lo = GraphType() == WKG_GT_STEPLO;
  bool record = m_pGraph->GetRecordHitAreas();
  ForEachPoint(
      log, b,
      [&](int j, double v) {
        return POINT{T(j * dx + 0.5) + a.left, T(a.bottom - (v - b) * ppu + 0.5)};
      },
      [&](const PointVisit& pt) {
        if (record) m_pGraph->AddHitPoint(pt.at.x, pt.at.y, pt.group, pt.index);
        WKGraphStyle* st = ItemStyle(pt.item, pt.group);
        int kind = (st->m_nDataStyle >> 8) & 0xFF;
        if (kind == 0) return;
        if (kind == 0x02 || (kind != 0x04 && !lo)) DrawWiget(pt.at.x, pt.at.y, st, pt.item);
        if (kind != 0x02 && !pt.first) {
          int pen = (st->m_nDataStyle & 0xF) == 2 ? 1 : 0;
          DrawLine(pt.prev.x, pt.prev.y, pt.at.x, pt.prev.y, st, m_nColorIndex, pen, pt.item);
          DrawLine(pt.at.x, pt.prev.y, pt.at.x, pt.at.y, st, m_nColorIndex, pen, pt.item);
        }
      });
}

void WKGraphDisplay::ForEachPoint(bool log, double b, const std::function<POINT(int, double)>& place,
                                  const std::function<void(const PointVisit&)>& visit) {
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    m_nColorIndex = g;
    PointVisit pt{{0, 0}, {0, 0}, true, g, 0, nullptr};
    int count = ClampedCount(g);
    for (int j = 0; j < count; ++j) {
      pt.index = m_nFirstIndexUsed + j;
      double v;
      if (!ItemLevel(pt.index, g, log, b, &pt.item, &v)) continue;
      pt.at = place(j, v);
      visit(pt);
      pt.prev = pt.at;
      pt.first = false;
    }
  }
}

namespace {
// The points of a scatter whose symbols are copies of one kept picture, each
// joined to the point before by a solid one-pixel line (or not joined),
// gathered and handed to the drawing layer as one run: the pixels of
// DrawDataLine at each point in turn.  A point that cannot join the run
// draws the run so far first.
class ScatterRun {
  // Whether two styles draw alike (every field the same but the changed flag).
  static bool Alike(const WKGraphStyle& a, const WKGraphStyle& b) {
    return a.m_nObjectStyle == b.m_nObjectStyle && a.m_nDataStyle == b.m_nDataStyle &&
           a.m_nLineWidth == b.m_nLineWidth && a.m_crLine == b.m_crLine && a.m_crLabelFill == b.m_crLabelFill &&
           a.m_nFlags == b.m_nFlags && a.m_dDepth == b.m_dDepth && a.m_dIsoDepth == b.m_dIsoDepth &&
           a.m_dItemSize == b.m_dItemSize && a.m_nOptions == b.m_nOptions &&
           a.m_nComponentStyle == b.m_nComponentStyle && a.m_crFill == b.m_crFill && a.m_crFill2 == b.m_crFill2 &&
           a.m_dShadeAngle == b.m_dShadeAngle && a.m_dViewAngle == b.m_dViewAngle && a.m_dReserved1 == b.m_dReserved1 &&
           a.m_dLabelAngle == b.m_dLabelAngle && a.m_strName == b.m_strName && a.m_strPattern == b.m_strPattern &&
           a.m_strImage == b.m_strImage;
  }

 public:
  explicit ScatterRun(WKGraphDisplay* c) : c_(c) {
    // Kept pictures serve only pictures in memory drawn in the copy mix
    // (as StampSymbol requires): elsewhere every point draws on its own.
    // A display class of a program's own may draw its points otherwise
    // (DrawDataLine, DrawWiget and the rest are its to override), so only
    // the plain display gathers runs.
    CDC* dc = DC();
    stamps_ = c->IsPlainDisplay() && dc && ::GetObjectType(dc->GetSafeHdc()) == OBJ_MEMDC && !dc->IsPrinting() &&
              dc->GetROP2() == R2_COPYPEN && dc->GetMapMode() == MM_TEXT;
  }
  ~ScatterRun() {
    try {
      Flush();  // also when a point's fault ends the walk: the points before it show
    } catch (...) {}
  }
  ScatterRun(const ScatterRun&) = delete;
  ScatterRun& operator=(const ScatterRun&) = delete;

  // Adds the point (x, y) of `style` joined from `from` (the point itself
  // for the first of a line); false, with the run drawn, when the point must
  // be drawn on its own.
  bool Add(int x, int y, POINT from, WKGraphStyle* style, WKGraphData* item) {
    if (!stamps_) return false;
    if (!Fits(style, item)) {
      Flush();
      return false;
    }
    // A style whose symbol was found to be drawn otherwise is not asked again.
    if (unstamped_ && c_->m_nColorIndex == unstampedColor_ && (style == unstamped_ || Alike(*style, *unstamped_))) {
      Flush();
      return false;
    }
    bool same = style_ && c_->m_nColorIndex == colorIndex_ && (style == style_ || Alike(*style, *style_));
    // The symbol's points stand at whole offsets from a place where all of
    // them fall on positive coordinates, so there the kept picture found at
    // one such place serves every other.
    bool exact = same && exact_ && !(style->m_nOptions & 0x40000000u) && x + stamp_.low.x >= 1 && y + stamp_.low.y >= 1;
    if (!exact) {
      WKGraphComponent::WKGStampCapture cap;
      c_->m_pStampCapture = &cap;
      c_->DrawWiget(x, y, style, nullptr);
      c_->m_pStampCapture = nullptr;
      if (!cap.dc) {
        unstamped_ = style, unstampedColor_ = c_->m_nColorIndex;
        Flush();
        return false;
      }
      if (!same || cap.dc != stamp_.dc || cap.mask != stamp_.mask || cap.origin.x != stamp_.origin.x ||
          cap.origin.y != stamp_.origin.y || !::EqualRect(&cap.box, &stamp_.box)) {
        Flush();
        style_ = style, colorIndex_ = c_->m_nColorIndex, stamp_ = cap;
      }
      exact_ = !(style->m_nOptions & 0x40000000u) && x + cap.low.x >= 1 && y + cap.low.y >= 1;
    }
    at_.push_back(POINT{x, y});
    from_.push_back(from);
    return true;
  }

  void Flush() {
    if (at_.empty()) return;
    CDC* dc = DC();
    int pen = LinePen(style_);
    CPen pattern;
    CBitmap bits;
    CPen* linePen = pen ? c_->DataLinePen(style_, colorIndex_, pen, pattern, bits) : nullptr;
    HGDIOBJ old = linePen ? WKGSelect(dc, linePen) : nullptr;
    ::MaskedStampRun(dc->GetSafeHdc(), at_.data(), linePen ? from_.data() : nullptr, (int)at_.size(), &stamp_.box,
                     stamp_.dc, stamp_.origin.x, stamp_.origin.y, stamp_.mask);
    if (linePen) WKGSelect(dc, old);
    at_.clear();
    from_.clear();
  }

 private:
  // The pen kind a point's line is drawn with: 0 for none (symbols only),
  // pen kind 2 drawn as the index pen.
  static int LinePen(const WKGraphStyle* s) {
    if (((s->m_nDataStyle >> 8) & 0xFF) == 0x02) return 0;
    int pen = (int)(s->m_nDataStyle & 0xF);
    return pen == 2 ? 1 : pen;
  }

  // Whether DrawDataLine draws the point as a line in a solid pen (or none)
  // and a symbol, with no line ends, marker or caption.
  bool Fits(WKGraphStyle* s, WKGraphData* item) const {
    if (!c_->m_bHasDC || (s->m_nObjectStyle & 0xF00u) || s->m_strName.Find('|') >= 0) return false;
    unsigned kind = (s->m_nDataStyle >> 8) & 0xFF;
    if (kind != 0x01 && kind != 0x02 && kind != 0x03 && kind != 0x12) return false;
    if (item) {
      unsigned label = item->GetStyle()->m_nObjectStyle & 0xF0u;
      if (label == 0x20 || label == 0x50 || label == 0x60) return false;
    }
    int pen = LinePen(s);
    return pen == 0 || pen == 2 || pen == 4 ||
           (pen == 1 && g_wkgIndexPenStyles[(c_->m_nColorIndex >> 3) & 7] == PS_SOLID);
  }

  // The context the component draws on.
  CDC* DC() const { return c_->GetGraph() && c_->GetGraph()->m_pDC ? c_->GetGraph()->m_pDC : c_->m_pDC; }

  WKGraphComponent* c_;
  bool stamps_ = false;
  WKGraphStyle* unstamped_ = nullptr;
  int unstampedColor_ = 0;
  WKGraphStyle* style_ = nullptr;
  int colorIndex_ = 0;
  WKGraphComponent::WKGStampCapture stamp_;
  bool exact_ = false;
  std::vector<POINT> at_, from_;
};
}  // namespace

void WKGraphDisplay::DrawXYScatter() {
  if (!m_pGraph || m_nGroupCount <= 0 || m_nIndexCount <= 0 || !(m_yAxis.GetRange() > kEps) ||
      !(m_xAxis.GetRange() > kEps) || !std::isfinite(m_yAxis.GetRange()) || !std::isfinite(m_xAxis.GetRange())) {
    DrawNoData();
    return;
  }
  unsigned g = GraphType();
  bool yLog, xLog;
  if (g >= 0x20) {
    yLog = Options() & WKG_OPT_LOG;
    xLog = m_style.m_nFlags & 0x80000000u;
  } else {
    yLog = xLog = Options() & WKG_OPT_LOG;
  }
  double ymin = m_yAxis.m_dMin, ymax = m_yAxis.m_dMax, xmin = m_xAxis.m_dMin, xmax = m_xAxis.m_dMax;
  if (yLog && ymin == 0) ymin = 0.001;
  if (xLog && xmin == 0) xmin = 0.001;
  auto lg = [](double v) { return v > 0 ? std::log10(v) : -3.0; };
  const RECT& p = m_rcPlot;
  double sy = (p.bottom - p.top) / (yLog ? lg(ymax) - lg(ymin) : ymax - ymin);
  double sx = (p.right - p.left) / (xLog ? lg(xmax) - lg(xmin) : xmax - xmin);
  int dpi = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
  double lo = dpi / 2 - 32768, hi = 32767 - dpi / 2;
  bool down = false;
  POINT prev{0, 0};
  int series = -1;
  ScatterRun run(this);
  auto visit = [&](WKGraphData* xi, WKGraphData* yi, int index, int group, int off) {
    int s = (g == 0x13 || g == 0x20) ? group : off;
    if (s != series) {
      series = s;
      down = false;
      m_nColorIndex = (g == 0x13 || g == 0x20)   ? group
                      : (g == 0x14 || g == 0x21) ? m_nFirstIndexUsed + off / 2
                                                 : m_nFirstGroupUsed + off / 2;
    }
    bool xn = !xi || xi->IsNull(), yn = !yi || yi->IsNull();
    if (xn != yn) ThrowGraphException(7);
    if (xn) {
      if (Options() & WKG_OPT_NULL_BREAKS) down = false;
      return;
    }
    double x = xi->GetValue(0), y = yi->GetValue(0);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    double xv = xLog ? lg(x) - lg(xmin) : x - xmin, yv = yLog ? lg(y) - lg(ymin) : y - ymin;
    int px = (int)std::min(std::max(xv * sx + p.left + 0.5, lo), hi);
    int py = (int)std::min(std::max(p.bottom - yv * sy + 0.5, lo), hi);
    if (m_pGraph->GetRecordHitAreas()) m_pGraph->AddHitPoint(px, py, group, index);
    WKGraphStyle* st = ItemStyle(xi, group);
    if (!down) {
      if (!st || !run.Add(px, py, POINT{px, py}, st, xi)) DrawDataLine(px, py, px, py, st, 0, xi);
      down = true;
    } else if (!st || !run.Add(px, py, prev, st, xi)) {
      DrawDataLine(prev.x, prev.y, px, py, st, 1, xi);
    }
    prev = POINT{px, py};
  };
  VisitScatterPairs(g, visit);
}

void WKGraphDisplay::DrawArea() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  // Groups in descending order of their averages, the largest behind.
  std::vector<std::pair<double, int>> order;
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g)
    order.push_back({m_pGraph->GetRangeAverage(m_nFirstIndexUsed, m_nLastIndexUsed, g), g});
  if (!(Options() & WKG_OPT_KEEP_ORDER))
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  const RECT& p = m_rcPlot;
  const bool log = Options() & WKG_OPT_LOG;
  const double mn = m_rangeY.m_dMin, mx = m_rangeY.m_dMax;
  const double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  const double ppu = (p.bottom - p.top) / m_dYExtent;
  const double dx = m_nIndexCount < 2 ? (double)(p.right - p.left) : (double)(p.right - p.left) / (m_nIndexCount - 1);
  // The areas close along the zero line when the axis crosses zero.
  const double z = !log && mn * mx < 0 ? -(mn * ppu) : 0.0;
  const int base = T(p.bottom - z + 0.5);
  const bool record = m_pGraph->GetRecordHitAreas();
  for (auto& [avg, g] : order) {
    m_nColorIndex = g;
    std::vector<POINT> pts;
    int count = ClampedCount(g);
    for (int j = 0; j < count; ++j) {
      WKGraphData* item = m_pGraph->GetDataItem(m_nFirstIndexUsed + j, g);
      if (!item || item->IsNull()) continue;  // a null item leaves no point
      double v = item->GetValue(0);
      if (log) v = v > 0 ? std::log10(v) : b;
      if (!std::isfinite(v)) continue;
      POINT pt{T(j * dx + 0.5) + p.left, T(p.bottom - (v - b) * ppu + 0.5)};
      pts.push_back(pt);
      if (record) m_pGraph->AddHitPoint(pt.x, pt.y, g, m_nFirstIndexUsed + j);
    }
    if (pts.empty()) continue;
    const POINT first = pts.front();
    pts.push_back({pts.back().x, base});
    pts.push_back({first.x, base});
    pts.push_back(first);
    WKGraphStyle* st = ItemStyle(nullptr, g);
    FillPolygon(pts.data(), (int)pts.size(), st, 0);
    if (st->m_nDataStyle & 0xF) FramePolyline(pts.data(), (int)pts.size(), st, 0);
  }
}

void WKGraphDisplay::DrawFreestyle() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  const RECT& p = m_rcPlot;
  int n = m_nIndexCount;
  double W = p.right - p.left;
  double w = BarWidth(W / n, GetPrintScaleX());
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin, mx = m_rangeY.m_dMax;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double ppu = (p.bottom - p.top) / m_dYExtent;
  double h = !log && mx * mn < 0 ? -(mn * ppu) : 0;
  double s = W / n;
  bool record = m_pGraph->GetRecordHitAreas();
  ForEachPoint(
      log, b,
      [&](int j, double v) {
        return POINT{T(p.left + s * j + s / 2), T(p.bottom - ppu * (v - b) + 0.5)};
      },
      [&](const PointVisit& pt) {
        WKGraphStyle* st = ItemStyle(pt.item, pt.group);
        int kind = (st->m_nDataStyle >> 8) & 0xFF;
        if (kind == 0x02 || kind == 0x03 || kind == 0x04 || kind == 0x0b) {
          if (!pt.first)
            DrawLine(pt.prev.x, pt.prev.y, pt.at.x, pt.at.y, st, pt.group, (st->m_nDataStyle & 0xF) == 2 ? 1 : 0,
                     pt.item);
          if (record) m_pGraph->AddHitPoint(pt.at.x, pt.at.y, pt.group, pt.index);
          DrawWiget(pt.at.x, pt.at.y, st, pt.item);
        } else if (kind == 0x05 || kind == 0x06 || kind == 0x0a) {
          DrawDataShape(T(pt.at.x - w / 2), pt.at.y, T(pt.at.x + w / 2), T(p.bottom - h + 0.5), pt.group, pt.index, st,
                        0, pt.item);
        }
      });
}
