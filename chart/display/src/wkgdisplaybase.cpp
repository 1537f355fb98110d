/*
 * Prepares and draws the common part of a chart display. DrawContents drives a draw: it settles
 * the plot rectangle, calls Prepare unless that has already run, then draws labels, axes and data
 * in a clipped plot. Prepare settles which groups and items are in scope, fills m_rangeX and
 * m_rangeY, and leaves SetupAxes to round them and derive the extents behind the labels. The
 * prepared state lasts for one draw, and automatic axis ranges are dropped when it completes.
 * Other methods manage owned scales and label blocks, test points against drawn faces, and save
 * settings as template text or archive data.
 */
#include <chart/wkgdisplay.h>

#include <platform/cnumber.h>
#include <chart/wkgcompounddisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkgfactory.h>
#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>
#include <chart/wkgwatcher.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(WKGDisplayBase, WKGraphTitle)

// Every program that links the displays keeps this object, the registration
// below and the display classes it builds, even when it names no display
// class itself and makes its displays only through the chart's factory or a
// template: the library's link interface asks for this symbol.
extern "C" const int quilex_chart_display_anchor = 1;

namespace {
// Every program that links a display can build the compound display through
// the chart's factory.
const bool kCompoundBuilderRegistered =
    (WKGRegisterComponentBuilder(WKG_TYPE_COMPOUNDDISPLAY, &WKGCompoundDisplay::BuildDefault), true);

// The tick lists own their POINT objects, so emptying a list must delete them as well. The list
// itself survives and can be filled again.
void FreePositions(CPtrList* list) {
  while (!list->IsEmpty()) delete static_cast<POINT*>(list->RemoveHead());
}

// Splits an OLE date (days since 30 Dec 1899) into its civil parts.
void SplitDate(double date, int& y, int& mo, int& d, int& h, int& mi, int& s) {
  double days = std::floor(date);
  double frac = date - days;
  // The added microsecond keeps a time stored a hair below a full second from being read as the
  // second before, such as 9:59:59 for 10:00:00.
  long long secs = (long long)std::floor(frac * 86400.0 + 1e-6);
  // That same nudge can lift the last instant of a day to 86400 seconds, which is midnight of the
  // next day.
  if (secs >= 86400) {
    days += 1;
    secs -= 86400;
  }
  // Days from 1 Jan 1970 = days - 25569.
  long long z = (long long)days - 25569 + 719468;
  // Days are grouped into 400-year cycles of 146097 days, counted from 1 March of year 0. The
  // negative case is shifted first because integer division rounds toward zero and the cycle must
  // round down.
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, which puts the leap day at the end of the year. For date 25569
  // the steps give era 4, yoe 369, doy 306 and mp 10, hence day 1, month 1.
  long long mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  mo = (int)(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so 1969 in the example above
  // becomes 1970 here.
  y = (int)(yy + (mo <= 2));
  h = (int)(secs / 3600);
  mi = (int)(secs / 60 % 60);
  s = (int)(secs % 60);
}

// Inverse of SplitDate down to the whole second: a fraction of a second dropped there does not
// come back. It uses the same March-based year, so January and February are first counted with the
// previous year.
double JoinDate(int y, int mo, int d, int h, int mi, int s) {
  y -= mo <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long long days = era * 146097 + doe - 719468 + 25569;
  return (double)days + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}
}  // namespace

WKGDisplayBase::WKGDisplayBase() : m_yTicks(10), m_xTicks(10), m_depthTicks(10) { m_nTypeId = WKG_TYPE_DISPLAY; }

// The display owns its tick points, both scales and both blocks, so none of them may be deleted
// elsewhere while still set here.
WKGDisplayBase::~WKGDisplayBase() {
  FreePositions(&m_xTicks);
  FreePositions(&m_yTicks);
  FreePositions(&m_depthTicks);
  delete m_pXScale;
  delete m_pYScale;
  delete m_pLabelBlock;
  delete m_pGroupBlock;
}

// Takes ownership of the scale and deletes the one it replaces. Setting the current scale again
// returns early, since it would otherwise be deleted and then kept. Null removes the scale.
void WKGDisplayBase::SetXScale(WKGDecimalScale* s) {
  if (s == m_pXScale) return;
  delete m_pXScale;
  m_pXScale = s;
  if (s) s->SetGraph(m_pGraph);
}

void WKGDisplayBase::SetYScale(WKGDecimalScale* s) {
  if (s == m_pYScale) return;
  delete m_pYScale;
  m_pYScale = s;
  if (s) s->SetGraph(m_pGraph);
}

// Ownership works as for the scales: the old block is deleted, and the same pointer passed again
// is left alone.
void WKGDisplayBase::SetLabelBlock(WKGraphLabelBlock* b) {
  if (b == m_pLabelBlock) return;
  delete m_pLabelBlock;
  m_pLabelBlock = b;
}

// Deletes the scales, blocks and ticks so that they can be built anew. The pointers are nulled
// because the setters and the destructor delete whatever they hold. DrawContents calls this when
// the style has changed, so a scale set before such a change is gone afterwards.
void WKGDisplayBase::ResetAxes() {
  delete m_pXScale;
  delete m_pYScale;
  delete m_pLabelBlock;
  delete m_pGroupBlock;
  m_pXScale = m_pYScale = nullptr;
  m_pLabelBlock = m_pGroupBlock = nullptr;
  EmptyPositionList(&m_xTicks);
  EmptyPositionList(&m_yTicks);
  EmptyPositionList(&m_depthTicks);
  m_bDirty = 1;
}

void WKGDisplayBase::EmptyPositionList(CPtrList* list) {
  if (list) FreePositions(list);
}

// Returns a copy of the emptied range. For graph types with a separate axis range, an empty one
// tells SetupAxes to take the data range and mark it automatic.
CScale WKGDisplayBase::ClearXAxisRange() {
  m_xAxis.Reset();
  return m_xAxis;
}

CScale WKGDisplayBase::ClearYAxisRange() {
  m_yAxis.Reset();
  return m_yAxis;
}

// A fixed rectangle sets the option that stops DrawContents from recalculating the plot from the
// component rectangle and from shrinking it to the inner one.
void WKGDisplayBase::SetPlotRect(int left, int top, int right, int bottom, int fixed) {
  m_rcPlot = RECT{left, top, right, bottom};
  if (fixed) m_style.m_nOptions |= WKG_OPT_PLOT_FIXED;
  else m_style.m_nOptions &= ~WKG_OPT_PLOT_FIXED;
}

// One twenty-fifth of the plot height, negative because Windows fonts read a negative height as
// character height. A plot 500 units high gives -20.
int WKGDisplayBase::CalcAutoFontSize() { return -((m_rcPlot.bottom - m_rcPlot.top) / 25); }

// A date axis follows either from the axis type code or from an attached date scale, so replacing
// the scale can change how the range is rounded.
bool WKGDisplayBase::IsYDateAxis() {
  unsigned a = AxisType();
  return (a >= 0x12 && a <= 0x17) || a == 0x19 || a == 0x1b ||
         (m_pYScale && m_pYScale->GetTypeId() == WKG_TYPE_DATESCALE);
}

bool WKGDisplayBase::IsXDateAxis() {
  return AxisType() == 0x1a || (m_pXScale && m_pXScale->GetTypeId() == WKG_TYPE_DATESCALE);
}

// The factor is the padded span relative to the data span: 1.1 adds 5 percent at both ends, and
// 1.0 adds nothing.
double WKGDisplayBase::GetYMarginFactor() {
  unsigned g = GraphType();
  if (IsYDateAxis() || (g >= 0x29 && g <= 0x2d)) return 1.0;
  return 1.1;
}

double WKGDisplayBase::GetXMarginFactor() {
  unsigned g = GraphType();
  if (IsXDateAxis() || (g >= 0x29 && g <= 0x2d)) return 1.0;
  return 1.1;
}

// Limits the scope to the items this group really has, as groups may differ in length. It reads
// the index limits that Prepare works out, so it needs Prepare to have set them.
int WKGDisplayBase::ClampedCount(int group) {
  int first = m_nFirstIndexUsed < 0 ? 0 : m_nFirstIndexUsed;
  int n = m_pGraph ? ScopeCount(first, m_pGraph->GetGroupSize(group, 0) - 1) : 0;
  return std::min(n, ScopeCount(m_nFirstIndexUsed, m_nLastIndexUsed));
}

void WKGDisplayBase::ComputeDefaultRanges() {
  ResetItemLayout();
  ScanValueRange();
}

// Returns at once when already prepared, so it may be called ahead of DrawContents. The flag is
// set last, which leaves the display unprepared if a step throws.
void WKGDisplayBase::Prepare() {
  if (m_bPrepared) return;
  int groups = m_pGraph ? m_pGraph->GetGroupCount() : 0;
  int longest = m_pGraph ? m_pGraph->GetMaxGroupSize() : 0;
  // A limit of -1 stands for an open end: the first limits become 0 and the last ones the final
  // group or the final item of the longest group.
  m_nFirstGroupUsed = m_nFirstGroup == -1 ? 0 : m_nFirstGroup;
  m_nLastGroupUsed = m_nLastGroup == -1 ? groups - 1 : m_nLastGroup;
  m_nFirstIndexUsed = m_nFirstIndex == -1 ? 0 : m_nFirstIndex;
  m_nLastIndexUsed = m_nLastIndex == -1 ? longest - 1 : m_nLastIndex;
  // A scope past the data plots nothing rather than reading past it, and a
  // typed index scope never sizes the work beyond the items there are.
  m_nLastGroupUsed = std::min(m_nLastGroupUsed, groups - 1);
  m_nFirstIndexUsed = std::max(0, m_nFirstIndexUsed);
  m_nLastIndexUsed = std::min(m_nLastIndexUsed, longest - 1);
  m_nFirstGroupUsed = std::max(0, m_nFirstGroupUsed);
  m_nIndexCount = ScopeCount(m_nFirstIndexUsed, m_nLastIndexUsed);
  m_nGroupCount = ScopeCount(m_nFirstGroupUsed, m_nLastGroupUsed);
  static const struct {
    unsigned type;
    int step, values;
  } layouts[] = {{0x13, 2, 1}, {0x14, 2, 1}, {0x15, 1, 2}, {0x1a, 1, 2}, {0x1b, 1, 2}, {0x1c, 1, 4},
                 {0x1d, 1, 4}, {0x1e, 1, 2}, {0x20, 2, 1}, {0x21, 2, 1}, {0x22, 1, 2}, {0x29, 1, 3},
                 {0x2a, 1, 3}, {0x2b, 1, 4}, {0x2c, 1, 4}, {0x2d, 1, 4}, {0x2e, 1, 4}};
  // The layout goes back to its default first, so a graph type absent from the table does not
  // inherit the step and value count of an earlier one. Type 0x13, for example, gets step 2 and
  // one value per item.
  ResetItemLayout();
  for (const auto& l : layouts)
    if (l.type == GraphType()) {
      SetIndexStep(l.step);
      SetValuesPerItem(l.values);
    }
  m_rangeY.Reset();
  m_rangeX.Reset();
  ComputeRanges();
  // Later steps divide by the span or take its logarithm, so equal values must be spread. A range
  // holding just 5 becomes 5 to 5.05, and one at zero becomes 0 to 1.
  for (CScale* r : {&m_rangeY, &m_rangeX}) {
    if (r->GetRange() == 0.0) {
      if (r->m_dMin != 0.0) {
        r->IncludeValue(r->m_dMax * 1.01);
      } else {
        r->IncludeValue(0.0);
        r->IncludeValue(1.0);
      }
    }
  }
  SetupAxes();
  m_bPrepared = 1;
}

// Pads the range by the margin factor, then moves both ends out to multiples of a round step.
// Values 0 to 97 with factor 1.1 pad to 0 to 101.85; the steps tried are then 10 to 50, and 105, a
// multiple of 35, lies nearest above, giving 0 to 105. An empty or infinite span is left as it is.
void WKGDisplayBase::NiceLinearRange(CScale* r, double f) {
  double span = r->m_dMax - r->m_dMin;
  if (!(span > 0) || !std::isfinite(span)) return;
  if (f != 1.0) {
    double pad = span * (f - 1.0) / 2.0;
    double mn = r->m_dMin, mx = r->m_dMax;
    // A minimum that is zero or above but within the padding snaps to zero instead of going
    // negative: 2 to 97 has a padding of 4.75 and starts at 0. The maximum of negative data is
    // treated likewise.
    double nmin = (mn >= 0 && mn <= pad) ? 0.0 : mn - pad;
    double nmax = (mx >= -pad && mx <= 0) ? 0.0 : mx + pad;
    r->IncludeValue(nmin);
    r->IncludeValue(nmax);
    span = r->m_dMax - r->m_dMin;
    if (!std::isfinite(span)) return;  // padded past the largest number
  }
  double mn = r->m_dMin, mx = r->m_dMax;
  // An end that passes a multiple by no more than a thousandth of the span counts as lying on it,
  // so rounding noise does not add a whole step.
  double tol = span * 0.001;
  int e = (int)std::floor(std::log10(span));
  // Spans below 1 use one decade finer. For 0.5 the exponent goes from -1 to -2, so the steps
  // tried run from 0.01 to 0.05.
  if (e < 0) --e;
  if (span / std::pow(10.0, e) <= 4.0) --e;
  static const double mult[6] = {3.5, 2.5, 3.0, 2.0, 5.0, 1.0};
  double best = 0, bestDist = 0;
  bool have = false;
  // Among the six steps, the one whose multiple lies closest to the end wins. The two ends are
  // settled separately, so they may use different steps.
  for (double m : mult) {
    double step = std::pow(10.0, e) * m;
    double c = step * std::floor(mn / step);
    if (mn + tol < c) c -= step;
    double dist = mn - c;
    if (!have || dist <= bestDist) {
      best = c;
      bestDist = dist;
      have = true;
    }
  }
  r->IncludeValue(best);
  have = false;
  for (double m : mult) {
    double step = std::pow(10.0, e) * m;
    double c = step * std::floor(mx / step);
    if (mx - tol > c) c += step;
    double dist = c - mx;
    if (!have || dist <= bestDist) {
      best = c;
      bestDist = dist;
      have = true;
    }
  }
  r->IncludeValue(best);
}

// Replaces the range with limits fit for a logarithmic axis. A nonzero w asks for whole decades,
// so 3 to 450 becomes 1 to 1000; with w zero the ends are rounded to their leading digits. A
// minimum at or below zero is raised to 0.0001 because it has no logarithm.
void WKGDisplayBase::LogRange(CScale* r, int w) {
  double lo = r->m_dMin <= 0 ? 0.0001 : r->m_dMin;
  double hi = r->m_dMax;
  if (hi <= 0 || hi <= lo) hi = lo * 10;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return;
  double L = std::log10(lo), H = std::log10(hi), d = H - L;
  // More than five decades force whole decades, even when the caller asked for finer limits.
  if (d > 5) w = 1;
  // A negative logarithm moves down by one after truncation, so that 0.5 (log -0.3) and 5 (log
  // 0.7) do not both count as decade 0.
  auto decade = [](double x) {
    double i = std::trunc(x);
    return x < 0 ? i - 1 : i;
  };
  // Narrow data inside one decade would fill little of a whole-decade axis, so the finer rounding
  // takes over.
  if (w && d <= 0.6 && decade(L) == decade(H)) w = 0;
  double nlo, nhi;
  if (w) {
    double a = std::floor(L);
    // A minimum that misses the next decade by less than one percent of the logarithmic span
    // starts there: 9.99 to 1000 begins at 10, not 1. The range is rebuilt from scratch below, so
    // such a value ends up just outside it.
    if ((a + 1) - L < d * 0.01) a += 1;
    double b = std::ceil(H);
    if ((H + 1) - b < d * 0.01) b -= 1;
    // Keeps at least one decade when both ends have come to the same power.
    if (a == b) b = a + 1;
    nlo = std::pow(10.0, a);
    nhi = std::pow(10.0, b);
  } else {
    // The lower end rounds down and the upper end up, in units of their own decade: 23 to 67 gives
    // 20 to 70. If the span covers only about three units or fewer, a unit ten times finer is
    // used.
    double s = std::pow(10.0, std::floor(std::log10(lo)));
    if ((hi - lo) / s < 3) s /= 10;
    nlo = std::floor(lo / s) * s;
    double t = std::pow(10.0, std::floor(std::log10(hi)));
    if ((hi - nlo) / t < 3.1) t /= 10;
    nhi = std::ceil(hi / t) * t;
  }
  r->Reset();
  r->IncludeValue(nlo);
  r->IncludeValue(nhi);
}

// Pads like NiceLinearRange, then moves the lower end back to a round clock time; the upper end is
// not rounded. Values are in days, so the limits below are 5 seconds, 1 minute, 5 hours and 5
// days.
void WKGDisplayBase::DateRange(CScale* r, double f) {
  double span = r->m_dMax - r->m_dMin;
  if (f != 1.0 && span > 0) {
    double pad = span * (f - 1.0) / 2.0;
    double mn = r->m_dMin, mx = r->m_dMax;
    r->IncludeValue((mn >= 0 && mn <= pad) ? 0.0 : mn - pad);
    r->IncludeValue((mx >= -pad && mx <= 0) ? 0.0 : mx + pad);
    span = r->m_dMax - r->m_dMin;
  }
  if (!(span > 5.787037037035e-05) || !std::isfinite(span) || std::fabs(r->m_dMin) > 2.9e6) return;
  int y, mo, d, h, mi, s;
  SplitDate(r->m_dMin, y, mo, d, h, mi, s);
  // The longer the span, the coarser the start: up to a minute keeps the seconds, up to 5 hours
  // starts on a full minute, up to 5 days on a full hour, and beyond that at midnight. Three days
  // beginning at 10:42:30 start at 10:00:00.
  if (span <= 0.0006944444444444) {
  } else if (span <= 0.20833333333335) {
    s = 0;
  } else if (span <= 5) {
    s = mi = 0;
  } else {
    s = mi = h = 0;
  }
  r->IncludeValue(JoinDate(y, mo, d, h, mi, s));
}

// Rounds the value ranges and sets both extents, which are decades on a logarithmic axis and plain
// units otherwise. Graph types with their own axis ranges are then fitted a second time, and the
// extents from that pass replace the first ones.
void WKGDisplayBase::SetupAxes() {
  unsigned g = GraphType();
  unsigned opt = Options();
  bool yDate = IsYDateAxis(), xDate = IsXDateAxis();
  bool yLog, xLog;
  // These three types switch the logarithm separately for the two axes; elsewhere one option
  // governs both.
  if (g == 0x20 || g == 0x21 || g == 0x22) {
    yLog = opt & WKG_OPT_LOG;
    xLog = m_style.m_nFlags & 0x80000000u;
  } else {
    yLog = xLog = opt & WKG_OPT_LOG;
  }
  auto decades = [](const CScale& r) {
    return (r.m_dMin > 0 && r.m_dMax > 0) ? std::log10(r.m_dMax) - std::log10(r.m_dMin) : 0.0;
  };
  // Without fixed limits the ranges may grow by margins, zero and whole decades. With them, linear
  // ranges stay exactly as computed and logarithmic ones get just the finer rounding.
  if (!(opt & WKG_OPT_FIXED_LIMITS)) {
    if (yLog) {
      LogRange(&m_rangeY, 1);
      m_dYExtent = decades(m_rangeY);
    } else {
      if (!(opt & WKG_OPT_NO_ZERO)) m_rangeY.IncludeValue(0.0);
      if (yDate) DateRange(&m_rangeY, GetYMarginFactor());
      else NiceLinearRange(&m_rangeY, GetYMarginFactor());
      m_dYExtent = m_rangeY.GetRange();
    }
    if (xLog) {
      LogRange(&m_rangeX, 1);
      m_dXExtent = decades(m_rangeX);
    } else {
      if (!(opt & WKG_OPT_NO_ZERO)) m_rangeX.IncludeValue(0.0);
      if (xDate) DateRange(&m_rangeX, GetXMarginFactor());
      else NiceLinearRange(&m_rangeX, GetXMarginFactor());
      m_dXExtent = m_rangeX.GetRange();
    }
  } else {
    if (yLog) {
      LogRange(&m_rangeY, 0);
      m_dYExtent = decades(m_rangeY);
    } else {
      m_dYExtent = m_rangeY.GetRange();
    }
    if (m_style.m_nFlags & 0x80000000u) {
      LogRange(&m_rangeX, 0);
      m_dXExtent = decades(m_rangeX);
    } else {
      m_dXExtent = m_rangeX.GetRange();
    }
  }
  bool twoRange = g == 0x13 || g == 0x14 || g == 0x15 || g == 0x1a || g == 0x1b || g == 0x20 || g == 0x21 ||
                  g == 0x22 || (g >= 0x29 && g <= 0x2d);
  if (!twoRange) {
    m_xAxis.Reset();
    m_yAxis.Reset();
    return;
  }
  // An empty axis range follows the data and is flagged, so that DrawContents can clear it again
  // after the draw. A range set by the caller is kept.
  if (m_xAxis.IsEmpty()) {
    m_xAxis = m_rangeX;
    m_bXRangeAuto = 1;
  }
  if (m_yAxis.IsEmpty()) {
    m_yAxis = m_rangeY;
    m_bYRangeAuto = 1;
  }
  auto fit = [&](CScale& axis, const CScale& value, bool log, bool date, double& extent) {
    if (log) {
      LogRange(&axis, 0);
      extent = decades(axis);
      return;
    }
    // An axis as wide as the value range is taken as already rounded. One of a different width is
    // rounded here without a margin, which factor 1.0 ensures.
    if (axis.GetRange() != value.GetRange()) {
      if (date) DateRange(&axis, 1.0);
      else NiceLinearRange(&axis, 1.0);
    }
    extent = axis.GetRange();
  };
  fit(m_yAxis, m_rangeY, yLog, yDate, m_dYExtent);
  fit(m_xAxis, m_rangeX, xLog, xDate, m_dXExtent);
}

// For an extent above 1, gives a tenth of its leading power of ten: 250 counts up to 100 and
// returns 10. An infinite extent returns 0, which FormatYLabels answers with no labels.
double WKGDisplayBase::GetYLabelUnit() {
  double c = m_dYExtent, u;
  if (!std::isfinite(c)) return 0.0;
  if (c > 1) {
    u = 1;
    while (c >= 10) {
      u *= 10;
      c /= 10;
    }
  } else {
    u = 0.1;
    // The lower bound on u ends the loop for a zero extent, which multiplying by 10 cannot bring
    // up to 1.
    while (c < 1 && u > 1e-300) {
      u /= 10;
      c *= 10;
    }
  }
  return u / 10;
}

// Appends labels counted from 0 up to the extent, not from the range minimum, and leaves existing
// entries in place. An extent of 250 with step 10 adds 26 of them.
void WKGDisplayBase::FormatYLabels(double step, CStringList* out) {
  if (!HasDrawContext()) ThrowGraphException(18);
  // A step too small to move the value would never end the loop.
  if (!(step > 0) || m_dYExtent / step > 100000.0) return;
  char buf[64];
  for (double v = 0; v <= m_dYExtent; v += step) {
    quilex::CSnprintf(buf, sizeof buf, "%g", v);
    out->AddTail(buf);
  }
}

// An item's own style counts when the low byte of its data style is nonzero. Otherwise the group's
// style applies, and only without a group does it fall back to the item's style or the display's.
WKGraphStyle* WKGDisplayBase::ItemStyle(WKGraphData* item, int group) {
  WKGraphStyle* s = item ? item->GetStyle() : nullptr;
  if (s && (s->m_nDataStyle & 0xFF) != 0) return s;
  WKGraphDataList* list = m_pGraph ? m_pGraph->GetGroup(group, 0) : nullptr;
  if (list) return list->GetStyle();
  return s ? s : &m_style;
}

void WKGDisplayBase::DrawContents() {
  // Nothing shows in the measuring pass of a compound component.
  if (!HasDrawContext() || !m_bDrawEnabled) return;
  // Scales and labels built for the old style are dropped before measuring starts, and the flag is
  // cleared so that this happens once per change.
  if (m_style.m_bChanged) {
    ResetAxes();
    m_style.m_bChanged = 0;
  }
  if (!(Options() & WKG_OPT_PLOT_FIXED)) m_rcPlot = m_rect.CalcDeviceRect(m_pDC, m_pWnd);
  RenewFont();
  if (!m_bPrepared) {
    // Cleared before Prepare because SetupAxes sets them for the axes it fills itself.
    m_bYRangeAuto = m_bXRangeAuto = 0;
    try {
      Prepare();
    } catch (...) {
      m_bPrepared = 0;
      throw;
    }
  }
  // The preparation is used up here, before drawing, so the next draw works from current data even
  // if this one stops early. The faces of the previous draw go too, as HitTestFaces must match
  // what is on screen.
  m_bPrepared = 0;
  m_faces.clear();
  if (!(Options() & WKG_OPT_PLOT_FIXED)) m_rcPlot = GetInnerRect(m_rcPlot);
  auto tooSmall = [&] { return m_rcPlot.right - m_rcPlot.left < 2 || m_rcPlot.bottom - m_rcPlot.top < 2; };
  if (!tooSmall()) {
    if (!(Options() & WKG_OPT_NO_AXES)) {
      DrawAxisLabels();
      // Labels that leave no plot end the drawing: the axis ranges stay as
      // they were, automatic ones included.
      if (tooSmall()) return;
    }
    if (Options() & WKG_OPT_DATA_FIRST) {
      DrawData();
      if (!(Options() & WKG_OPT_NO_AXES)) DrawAxes();
    } else {
      if (!(Options() & WKG_OPT_NO_AXES)) DrawAxes();
      DrawData();
    }
  }
  // The drawn ranges are recorded before the automatic ones are cleared, since they would be empty
  // afterwards.
  SetDrawnYRange(m_yAxis);
  SetDrawnXRange(m_xAxis);
  if (m_bXRangeAuto) m_xAxis.Reset();
  if (m_bYRangeAuto) m_yAxis.Reset();
}

// Runs the renderer clipped to the plot, or unclipped when the graph has no device context.
void WKGDisplayBase::DrawDataInPlot(const std::function<void()>& render) {
  if (!m_pGraph || !m_pGraph->m_pDC) {
    render();
    return;
  }
  m_pGraph->PushClip();
  // The destructor restores the clip even when the renderer throws, which keeps pushes and pops in
  // balance.
  struct Pop {
    WKGraph* g;
    ~Pop() { g->PopClip(); }
  } pop{m_pGraph};
  // The clip is widened by half the line width plus one so that strokes on the border are not cut:
  // a width of 5 adds 3. Line graphs get a further scaled margin at the left and right.
  int a = m_style.m_nLineWidth / 2 + 1;
  int b = GraphType() == WKG_GT_LINE ? (int)(GetPrintScaleY() * 10 + 0.5) : 0;
  m_pGraph->ClipToRect(m_rcPlot.left - b - a, m_rcPlot.top - a, m_rcPlot.right + b + a + 1, m_rcPlot.bottom + a + 1,
                       RGN_AND);
  render();
}

// The base has no renderers, axes or labels of its own but the empty plot.
void WKGDisplayBase::DrawData() {
  DrawDataInPlot([this] {
    if (GraphType() == 0x00) DrawNoData();
  });
}

void WKGDisplayBase::DrawAxes() {
  unsigned a = AxisType();
  if (a == 0x00 || a == 0x09) return;
  AdoptDataWatchers();
}

void WKGDisplayBase::AdoptDataWatchers() {
  if (!m_pGraph || !HasDrawContext()) return;
  // The watchers placed directly before the display draw in its plot with its ranges.
  CObList* list = m_pGraph->GetComponentList();
  POSITION pos = list->Find(this);
  // Find stops at the display itself, so one step back is needed before the walk over its watchers
  // begins. The walk goes backwards and ends at the first component of another kind.
  if (pos) list->GetPrev(pos);
  while (pos) {
    auto* c = static_cast<WKGraphComponent*>(list->GetPrev(pos));
    if (!c->IsKindOf(RUNTIME_CLASS(WKGDataWatcher))) break;
    auto* w = static_cast<WKGDataWatcher*>(c);
    const RECT& p = m_rcPlot;
    m_pGraph->PushClip();
    m_pGraph->ClipToRect(p.left, p.top, p.right, p.bottom, 1);
    w->SetPlotRect(p.left, p.top, p.right, p.bottom);
    w->SetDrawContext(m_pDC, m_pWnd);
    w->m_rangeX = m_rangeX;
    w->m_rangeY = m_rangeY;
    // The watcher keeps the low half of its data style and takes the high half from the display.
    // Marking the style as changed lets its next draw take notice.
    w->m_style.m_nDataStyle = (w->m_style.m_nDataStyle & 0x0000FFFFu) | (m_style.m_nDataStyle & 0xFFFF0000u);
    w->m_style.m_bChanged = 1;
    w->DrawContents();
    // The context is lent for this one draw and must be taken back, as it belongs to the display's
    // own draw.
    w->ReleaseDrawContext();
    m_pGraph->PopClip();
  }
}

void WKGDisplayBase::DrawAxisLabels() {}

void WKGDisplayBase::DrawNoData() {
  if (!(Options() & WKG_OPT_NO_DATA_PICTURE) || !HasDrawContext()) return;
  const int w = 48, h = 48;
  // Centres the 48 by 48 picture: a plot from 0 to 200 puts its left edge at 76.
  int x = m_rcPlot.left + (m_rcPlot.right - m_rcPlot.left) / 2 - w / 2;
  int y = m_rcPlot.top + (m_rcPlot.bottom - m_rcPlot.top) / 2 - h / 2;
  CBitmap bm;
  CDC mem;
  if (bm.LoadBitmap(21560) && mem.CreateCompatibleDC(m_pDC)) {
    CBitmap* old = mem.SelectObject(&bm);
    m_pDC->BitBlt(x, y, w, h, &mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before both are destroyed at the end of the scope.
    mem.SelectObject(old);
    return;
  }
  // The picture drawn in place: a red warning triangle with an exclamation
  // mark above the word Zero.
  CBrush red(RGB(255, 0, 0));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush* ob = m_pDC->SelectObject(&red);
  CPen* op = m_pDC->SelectObject(&black);
  POINT tri[3] = {{x + 24, y + 2}, {x + 46, y + 34}, {x + 2, y + 34}};
  m_pDC->Polygon(tri, 3);
  CBrush dark(RGB(0, 0, 0));
  m_pDC->SelectObject(&dark);
  m_pDC->Rectangle(x + 22, y + 12, x + 26, y + 25);
  m_pDC->Rectangle(x + 22, y + 27, x + 26, y + 31);
  int oldMode = m_pDC->SetBkMode(TRANSPARENT);
  RECT tr{x, y + 34, x + w, y + h};
  m_pDC->DrawText("Zero", -1, &tr, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  m_pDC->SetBkMode(oldMode);
  // The original brush and pen go back in before the local ones are destroyed, because GDI objects
  // must not be deleted while selected.
  m_pDC->SelectObject(ob);
  m_pDC->SelectObject(op);
}

// Searches from the last face added to the first, so the one painted on top wins where faces
// overlap. The pointer refers into m_faces and is good until the next draw clears them.
const WKGFacePolygon* WKGDisplayBase::HitTestFaces(int x, int y) const {
  for (auto it = m_faces.rbegin(); it != m_faces.rend(); ++it) {
    const POINT* p = it->pts;
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
      // Counts edge crossings to the right of the point; an odd number means inside. Comparing
      // with > on both ends counts a shared corner once and skips level edges, so the division
      // below cannot be by zero.
      if ((p[i].y > y) != (p[j].y > y) &&
          x < (double)(p[j].x - p[i].x) * (y - p[i].y) / (double)(p[j].y - p[i].y) + p[i].x)
        inside = !inside;
    }
    if (inside) return &*it;
  }
  return nullptr;
}

// Overwrites the upper two bytes of the data style with 0x02 and 0x03 and keeps the lower two. The
// change flag makes the next draw rebuild the axes.
void WKGDisplayBase::FallBackToClassicBars(bool markFlags) {
  m_style.m_nDataStyle = (m_style.m_nDataStyle & 0xFFFFu) | (0x03u << 16) | (0x02u << 24);
  m_style.m_bChanged = 1;
  if (markFlags) m_style.m_nFlags = (m_style.m_nFlags & ~0xFFu) | 1u;
}

bool WKGDisplayBase::ItemLevel(int index, int group, bool log, double b, WKGraphData** item, double* level) {
  *item = m_pGraph ? m_pGraph->GetDataItem(index, group) : nullptr;
  return PlottedLevel(*item, log, b, level);
}

// Yields the height to plot, as a base-10 logarithm if asked. Zero and negative values have none
// and take b instead. False means nothing to plot; for a missing or null item the level is then
// left untouched.
bool WKGDisplayBase::PlottedLevel(WKGraphData* item, bool log, double b, double* level) {
  if (!item || item->IsNull()) return false;
  double v = item->GetValue(0);
  if (log) v = v > 0 ? std::log10(v) : b;
  *level = v;
  return std::isfinite(v);
}

WKGraphData* WKGDisplayBase::GroupItem(int index, int group) { return m_pGraph->GetDataItem(index, group); }

// Collects the items at first, first + step and so on within n places, and keeps the result per
// group so that repeated draws need not walk the list again. A changed list, scope, item count or
// data revision rebuilds it. The step must be at least 1. The returned reference is to the kept
// entry, which a later call for the same group may rewrite.
const std::vector<WKGraphData*>& WKGDisplayBase::SteppedItems(WKGraphDataList* list, int group, int first, int n,
                                                              int step) {
  uint64_t revision = WKGDataRevision();
  INT_PTR count = list->GetItemCount();
  SteppedVisit* kept = nullptr;
  for (SteppedVisit& v : m_steppedVisits)
    if (v.group == group) kept = &v;
  if (kept && kept->list == list && kept->first == first && kept->n == n && kept->step == step &&
      kept->count == count && kept->revision == revision)
    return kept->items;
  if (!kept) kept = &m_steppedVisits.emplace_back();
  *kept = SteppedVisit{list, group, first, n, step, count, revision, {}};
  // Rounds up, since a partial last step still yields an item: 10 places with step 3 give 4 items,
  // at 0, 3, 6 and 9.
  kept->items.reserve((size_t)(n + step - 1) / step);
  POSITION pos = list->FindIndex(first);
  for (int i = 0; i < n && pos; i += step) {
    kept->items.push_back(static_cast<WKGraphData*>(list->GetAt(pos)));
    for (int s = 0; s < step && pos; ++s) list->GetNext(pos);
  }
  return kept->items;
}

// Tells whether a group can be walked by list position, as SteppedItems does. Null covers dynamic
// lists, a start past the end and a group that fails to load, so the caller needs another way to
// reach the items.
WKGraphDataList* WKGDisplayBase::WalkableGroup(int group, int first) {
  if (!m_pGraph || first < 0 || group < 0 || group >= m_pGraph->GetGroupCount()) return nullptr;
  try {
    WKGraphDataList* list = m_pGraph->GetGroup(group, 0);
    if (!list || list->IsDynamic() || first >= list->GetItemCount()) return nullptr;
    return list;
  } catch (WKGraphException* e) {
    // MFC exceptions caught by pointer must be released by the handler.
    e->Delete();
    return nullptr;
  }
}

// ---- item drawing ------------------------------------------------------------

void WKGDisplayBase::PaintItemPolygon(const POINT* pts, int count, int group, int index, WKGraphStyle* style,
                                      bool hit) {
  if (!HasDrawContext() || count < 2) return;
  std::vector<POINT> copy(pts, pts + count);
  if (hit && m_pGraph && m_pGraph->GetRecordHitAreas()) m_pGraph->AddHitPolygon(copy.data(), count, group, index);
  FillPolygon(copy.data(), count, style, 0);
  FramePolyline(copy.data(), count, style, 0);
}

// ---- template text and archive -------------------------------------------------

void WKGDisplayBase::WriteTemplateKeyword(WKGTemplateWriter* out) { out->Write("data "); }

// Writes four numbers in the order ReadClassRecord expects. The third packs three switches: option
// 0x20 as 1, option 0x10 as 2, and 4 when flag 0x40000000 is clear. With only option 0x20 set and
// the flag clear it is 5.
void WKGDisplayBase::WriteClassRecord(WKGTemplateWriter* out) {
  unsigned opt = Options();
  int bits = ((opt >> 5) & 1) | (((opt >> 4) & 1) << 1) | ((m_style.m_nFlags & 0x40000000u) ? 0 : 4);
  CString s;
  s.Format("%d %d %d %d", (int)AxisType(), (int)GraphType(), bits, (int)((opt >> 27) & 1));
  out->Write(s);
}

// Reads the base record first and continues where it ended. The result is the number of characters
// used from the start of text, so a derived class can go on from there in the same way.
int WKGDisplayBase::ReadClassRecord(const char* text) {
  if (!text) ThrowGraphException(12);
  int used = WKGraphTitle::ReadClassRecord(text);
  // Keeps the start within the string whatever count the base returns.
  const char* p = text + std::max(0, std::min(used, (int)std::strlen(text)));
  int a = 0, g = 0, bits = 0, log = 0, n = 0;
  // The %n is not counted in the result of sscanf, so a full record returns 4. The blank before it
  // also skips trailing space, which puts the offset at the next token.
  if (std::sscanf(p, " %d %d %d %d %n", &a, &g, &bits, &log, &n) < 4) ThrowGraphException(12);
  SetAxisType((unsigned)a & 0xFF);
  SetGraphType((unsigned)g & 0xFF);
  m_style.m_bChanged = 1;
  m_style.m_nOptions = (m_style.m_nOptions & ~0x30u) | ((bits & 1) ? 0x20u : 0) | ((bits & 2) ? 0x10u : 0);
  if (bits & 4) m_style.m_nFlags &= ~0x40000000u;
  else m_style.m_nFlags |= 0x40000000u;
  m_style.SetLogScale(log);
  return (int)(p - text) + n;
}

// Loading must read in exactly the order of storing, as the archive holds no field names. The
// rectangle passes through int so that both sides use the same width.
void WKGDisplayBase::Serialize(CArchive& ar) {
  WKGraphTitle::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dYUpper << m_dYLower << m_dXUpper << m_dXLower;
    ar << (int)m_rcPlot.left << (int)m_rcPlot.top << (int)m_rcPlot.right << (int)m_rcPlot.bottom;
  } else {
    int l, t, r, b;
    ar >> m_dYUpper >> m_dYLower >> m_dXUpper >> m_dXLower;
    ar >> l >> t >> r >> b;
    m_rcPlot = RECT{l, t, r, b};
  }
}
