// The tip window, zoom records and positions of the chart views.
#include <chart/wkgdisplay.h>
#include <chart/wkgtip.h>
#include <chart/wkgviewids.h>
#include <platform/framework.h>
#include <platform/paint.h>
#include <platform/cnumber.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {
const double kPi = 3.1415926;
const double kTwoPi = 6.2831852;
// Converts toward zero, so 2.9 gives 2 and -0.4 gives 0. Converting a value outside the int range
// is undefined in C++, so large values and infinities are clamped to the limits and NaN becomes 0.
// The divisions in Evaluate depend on this when a count is zero.
int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return (int)-2147483647 - 1;
  return (int)v;
}
}  // namespace

// ---- tip window ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WKGraphTip, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

WKGraphTip::WKGraphTip() { m_hBrush = ::CreateSolidBrush(RGB(255, 255, 223)); }

// The window goes before the brush, because its window class still uses that brush for the
// background.
WKGraphTip::~WKGraphTip() {
  if (m_hWnd) DestroyWindow();
  if (m_hBrush) ::DeleteObject(m_hBrush);
}

void WKGraphTip::ShowTip(const char* text, int x, int y, CWnd* owner) {
  ShowTip(text, x, y, owner ? owner->GetSafeHwnd() : nullptr);
}

// Shows the text near (x, y), in screen coordinates. A visible tip is hidden and its window
// reused; otherwise a window is created. It is then measured, placed on the monitor and shown,
// with a timer if a display time is set.
void WKGraphTip::ShowTip(const char* text, int x, int y, HWND parent) {
  if (m_bShowing && m_hWnd) {
    ShowWindow(SW_HIDE);
    UpdateWindow();
  } else {
    // The window class is registered once per tip object and its name kept, since HideTip destroys
    // the window but not the class.
    if (m_strClassName.IsEmpty())
      m_strClassName =
          AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_BYTEALIGNCLIENT, nullptr, m_hBrush, nullptr);
    // Created with no size because the text has not been measured yet; MoveWindow sets it below.
    // If creation fails, nothing is shown and m_bShowing stays as it was.
    if (!m_hWnd && !CreateEx(WS_EX_WINDOWEDGE, m_strClassName, "", WS_POPUP, 0, 0, 0, 0, parent, nullptr)) return;
  }
  // A null text is shown as an empty one, so the line loops here and in OnPaint always have a
  // string to walk.
  m_strText = text ? text : "";
  m_ptTip = POINT{x, y};
  // Measure the lines in the default GUI font on a desktop context.
  int width = 4, lineHeight = 4, lines = 0;
  {
    CDC dc;  // a context of the screen's kind
    dc.CreateCompatibleDC(nullptr);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    const char* p = m_strText;
    for (;;) {
      // Each newline starts another line: "a\nb" counts two, and a trailing newline adds an empty
      // last one. OnPaint splits the text the same way, so the two loops must stay alike.
      const char* e = std::strchr(p, '\n');
      int len = e ? (int)(e - p) : (int)std::strlen(p);
      CSize s = dc.GetTextExtent(p, len);
      width = std::max(width, (int)s.cx);
      lineHeight = s.cy;
      ++lines;
      if (!e) break;
      p = e + 1;
    }
  }
  // Leaves two border widths on each side: with a border of 1, text 100 wide gives a window 104
  // wide. OnPaint starts its first line at the same two-border offset.
  int W = width + 4 * ::GetSystemMetrics(SM_CXBORDER);
  int H = lineHeight * lines + 4 * ::GetSystemMetrics(SM_CYBORDER);
  // On the work area of the pointer's monitor: left of the point where it
  // would reach that work area's right edge, at the point's height where it
  // would reach its top, and whole on it.
  const RECT work = quilex::user::WorkAreaOf(RECT{x, y, x, y});
  // With W 104, x 1900 and a work area ending at 1920, the tip would reach 2004, so it starts at
  // 1796 instead.
  const int left = x + W >= work.right ? x - W : x;
  // Normally sits 5 pixels above the point: y 300 and H 20 give a top of 275.
  int top = y - H - 5;
  if (top <= work.top) top = y;
  const RECT at = quilex::user::LandIn(RECT{left, top, left + W, top + H}, work, 0);
  MoveWindow(at.left, at.top, W, H, TRUE);
  // Shown without activation, so the keyboard focus stays in the chart window.
  ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow();
  m_bShowing = 1;
  // A display time of zero or less sets no timer, and the tip stays until it is hidden. Setting
  // the same timer again for a reused window restarts its period.
  if (GetDisplayTime() > 0) SetTimer(WKG_TIP_DISPLAY_TIMER, (UINT)GetDisplayTime(), nullptr);
}

void WKGraphTip::ShowTipFormatted(int x, int y, HWND parent, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  quilex::CVsnprintf(buf, sizeof buf, format, ap);  // long texts are cut, never overrun
  va_end(ap);
  ShowTip(buf, x, y, parent);
}

void WKGraphTip::ShowTipFormatted(int x, int y, CWnd* owner, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  quilex::CVsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  ShowTip(buf, x, y, owner);
}

// Destroys the window instead of hiding it, which also ends its timer; the next ShowTip creates a
// new one. The flag is cleared even if the window has already gone.
void WKGraphTip::HideTip() {
  if (m_bShowing && m_hWnd) DestroyWindow();
  m_bShowing = 0;
}

void WKGraphTip::OnPaint() {
  CPaintDC dc(this);
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  dc.SetTextColor(m_crText);
  dc.SetBkMode(TRANSPARENT);
  CRect rc;
  GetWindowRect(&rc);
  // GetWindowRect gives screen coordinates; moving the corner to the origin leaves the window's
  // size in its own coordinates.
  rc.OffsetRect(-rc.left, -rc.top);
  ::FillRect(dc.GetSafeHdc(), &rc, m_hBrush);
  CBrush black(RGB(0, 0, 0));
  dc.FrameRect(&rc, &black);
  // Uses the font that ShowTip measured with. A different font here would no longer fit the
  // window's size.
  int lineHeight = dc.GetTextExtent("A", 1).cy;
  int y = 2 * ::GetSystemMetrics(SM_CYBORDER);
  const char* p = m_strText;
  for (;;) {
    const char* e = std::strchr(p, '\n');
    int len = e ? (int)(e - p) : (int)std::strlen(p);
    CRect line(0, y, rc.Width(), y + lineHeight);
    dc.DrawText(p, len, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    y += lineHeight;
    if (!e) break;
    p = e + 1;
  }
}

// Moving the pointer onto the tip dismisses it, so it does not stay in the way of the chart below.
void WKGraphTip::OnMouseMove(UINT, POINT) { HideTip(); }

void WKGraphTip::OnTimer(UINT_PTR) {
  // The timer is stopped first, because HideTip destroys the window it belongs to.
  KillTimer(WKG_TIP_DISPLAY_TIMER);
  HideTip();
}

// ---- zoom record --------------------------------------------------------------------------------

WKGZoom::WKGZoom() {
  m_yRange.Reset();
  m_xRange.Reset();
}

// ---- position -----------------------------------------------------------------------------------

WKGraphPosition::WKGraphPosition() = default;

// Collects the displays near the point. The kind tells what m_pTarget is: with 0 nothing was hit,
// with 1 it is the display itself, and with 2 it is a list owned by this object. Any code that
// casts m_pTarget has to check the kind first.
WKGraphPosition::WKGraphPosition(WKGraph* graph, int x, int y, CView* view)
    : m_pGraph(graph), m_pView(view), m_ptPoint{x, y} {
  if (!graph) return;
  // Counts through the graph's components of the display type until FindComponent returns null.
  for (int n = 0;; ++n) {
    WKGraphComponent* c = graph->FindComponent(n, WKG_TYPE_DISPLAY);
    if (!c) break;
    auto* d = dynamic_cast<WKGDisplayBase*>(c);
    if (!d) continue;
    RECT p = d->GetPlotRect();
    // The plot area is widened by 20 pixels on each side, so a plot from 100 to 500 accepts x from
    // 80 to 519. Points in this margin can give values beyond the axis ends.
    if (x < p.left - 20 || x >= p.right + 20 || y < p.top - 20 || y >= p.bottom + 20) continue;
    switch (GetKind()) {
      case 0:
        m_pTarget = c;
        SetKind(1);
        // Only the first hit is evaluated here. When more displays are hit, its values stay until
        // EvaluateAt picks another.
        Evaluate(c);
        break;
      case 1: {
        // The second hit turns the single pointer into a list. The first display is added before
        // the new one, so the list keeps the order in which they were found.
        auto* list = new CPtrList(10);
        list->AddTail(m_pTarget);
        list->AddTail(c);
        m_pTarget = list;
        SetKind(2);
        break;
      }
      default: static_cast<CPtrList*>(m_pTarget)->AddTail(c);
    }
  }
}

WKGraphPosition::~WKGraphPosition() {
  // Only the list is freed; the displays in it belong to the graph.
  if (GetKind() == 2) delete static_cast<CPtrList*>(m_pTarget);
}

CPtrList* WKGraphPosition::GetDisplayList() { return GetKind() == 2 ? static_cast<CPtrList*>(m_pTarget) : nullptr; }

// With several hits this is the first one found, the same display that the constructor evaluated.
WKGraphComponent* WKGraphPosition::GetDisplay() {
  if (GetKind() == 1) return static_cast<WKGraphComponent*>(m_pTarget);
  if (GetKind() == 2) {
    CPtrList* l = static_cast<CPtrList*>(m_pTarget);
    return l->IsEmpty() ? nullptr : static_cast<WKGraphComponent*>(l->GetHead());
  }
  return nullptr;
}

// Recomputes the values for the n-th display hit. With a single hit n is ignored; with a list, an
// n outside it leaves the previous values as they are.
void WKGraphPosition::EvaluateAt(int n) {
  if (GetKind() == 1) {
    auto* c = static_cast<WKGraphComponent*>(m_pTarget);
    if (c && c->GetTypeId() == WKG_TYPE_DISPLAY) Evaluate(c);
  } else if (GetKind() == 2) {
    CPtrList* l = static_cast<CPtrList*>(m_pTarget);
    if (n >= 0 && n < (int)l->GetCount()) Evaluate(static_cast<WKGraphComponent*>(l->GetAt(l->FindIndex(n))));
  }
}

namespace {
// A value on a linear or logarithmic axis, d pixels from its origin on an
// axis S pixels long.
double AxisValue(double d, double S, double m, double M, bool log, double E) {
  // An axis without length has no scale, so its minimum is returned instead of dividing by zero.
  if (S == 0) return m;
  // E is the axis length in decades. With m 1, E 3 and S 300, a decade takes 100 pixels, so d 100
  // gives 10.
  if (log) return m * std::pow(10.0, d / (S / E));
  // With m 0, M 100 and S 200, d 50 gives 25.
  return d * (M - m) / S + m;
}
// Takes the decades from the ends of the range: from 1 to 1000 over 300 pixels, d 200 gives 100.
// Ends at or below zero have no logarithm, so the minimum is returned.
double LogAxisValue(double d, double S, double m, double M) {
  if (S == 0 || m <= 0 || M <= 0) return m;
  return m * std::pow(10.0, d * (std::log10(M) - std::log10(m)) / S);
}
}  // namespace

// Works out what the point means on one display. The flags say which of the value, X value, index
// and group fields are valid; they are cleared first, apart from the kind bits that describe
// m_pTarget, so fields without their flag may be left from an earlier display.
void WKGraphPosition::Evaluate(WKGraphComponent* c) {
  m_nFlags &= WKG_POS_KIND_MASK;
  auto* d = dynamic_cast<WKGDisplayBase*>(c);
  if (!d) return;
  RECT pr = d->GetPlotRect();
  double L = pr.left, T = pr.top, R = pr.right, B = pr.bottom;
  unsigned axis = d->AxisType(), type = d->GraphType(), opt = d->Options();
  // These axis types give up a strip at the top and right for the depth. With depth 10, a right
  // edge of 500 becomes 490, so the values are measured on the remaining area. The depth is 10
  // unless the display's sizes have been set.
  if (axis == 0x0B || axis == 0x0D || axis == 0x10 || axis == 0x14 || axis == 0x15 || axis == 0x16) {
    int depth = Trunc((opt & WKG_OPT_SIZES_SET) ? d->m_style.m_dIsoDepth : 10.0);
    T += depth;
    R -= depth;
  }
  const double px = m_ptPoint.x, py = m_ptPoint.y;
  const int N = d->m_nIndexCount, I0 = d->m_nFirstIndexUsed, G = d->m_nGroupCount, G0 = d->m_nFirstGroupUsed;
  const bool log = (opt & WKG_OPT_LOG) != 0;
  const double m = d->m_rangeY.m_dMin, M = d->m_rangeY.m_dMax, E = d->GetYExtent();
  auto vertValue = [&] {
    // Screen y grows downward, so the distance is taken up from the bottom edge.
    m_dValue = AxisValue(B - py, B - T, m, M, log, E);
    m_nFlags |= WKG_POS_VALUE;
  };
  auto horzValue = [&] {
    m_dValue = AxisValue(px - L, R - L, m, M, log, E);
    m_nFlags |= WKG_POS_VALUE;
  };
  auto setIndex = [&](double v) {
    // The truncated position counts from the first index in use: with I0 5, a position of 2.7
    // gives 7.
    m_nIndex = I0 + Trunc(v);
    m_nFlags |= WKG_POS_INDEX;
  };
  auto setGroup = [&](double v) {
    m_nGroup = G0 + Trunc(v);
    m_nFlags |= WKG_POS_GROUP;
  };
  switch (type) {
    case WKG_GT_NONE:
    case WKG_GT_PIE:
    case WKG_GT_HISTOGRAM:
    case WKG_GT_OSCILLISCOPE:
    case WKG_GT_ISO_BAR:
    case WKG_GT_ISO_AREA:
    case WKG_GT_ISO_PIE:
    case WKG_GT_RIBBON:
    // These types get only a zoom kind; no value, index or group flag is set for them.
    case WKG_GT_TIMESPAN: SetZoomKind(WKG_ZOOM_XBAND); break;
    case WKG_GT_STOCK:
    case WKG_GT_STACK_VBAR:
    case WKG_GT_FREESTYLE:
    case WKG_GT_CANDLE:
    case WKG_GT_HILO_OPENCLOSE:
    case WKG_GT_SHADED_CANDLE:
      SetZoomKind(WKG_ZOOM_XBAND);
      // Each index has a slot of equal width. With L 100, R 500 and N 4 a slot is 100 pixels, and
      // px 350 lies at 2.5, which is slot 2.
      setIndex((px - L) / ((R - L) / N));
      vertValue();
      break;
    case WKG_GT_LINE:
    case WKG_GT_AREA:
    case WKG_GT_STRATA:
    case WKG_GT_AREASTOCK:
    case WKG_GT_LINEONLY:
    case WKG_GT_STEP:
    case WKG_GT_STEPLO:
      SetZoomKind(WKG_ZOOM_XBAND);
      // Points sit on the plot's edges, so N of them span N - 1 gaps, and the added half picks the
      // nearest. With 5 points 100 pixels apart, 160 pixels from the left gives 2.1 and so index
      // 2. For a single point the gap becomes infinite and the position falls to 0.
      setIndex((px - L) / ((R - L) / (N - 1)) + 0.5);
      if (type != WKG_GT_STRATA) vertValue();
      break;
    case WKG_GT_VBAR:
    case WKG_GT_EX_VBAR: {
      SetZoomKind(WKG_ZOOM_XBAND);
      double w = (R - L) / N;
      int k = Trunc((px - L) / w);
      setIndex(k);
      // The rest inside the slot selects the group's bar. With w 100 and G 2, a point 275 pixels
      // from the left has k 2 and 75 left over; divided by 50 that is 1.5, so group 1.
      setGroup(((px - L) - Trunc(k * w)) / (w / G));
      vertValue();
      break;
    }
    case WKG_GT_HBAR:
    case WKG_GT_EX_HBAR: {
      SetZoomKind(WKG_ZOOM_YBAND);
      // Horizontal bars are counted from the bottom edge upward, and the value is read along x.
      double h = (B - T) / N;
      int k = Trunc((B - py) / h);
      setIndex(k);
      setGroup(((B - py) - Trunc(k * h)) / (h / G));
      horzValue();
      break;
    }
    case WKG_GT_STACK_HBAR:
      SetZoomKind(WKG_ZOOM_YBAND);
      setIndex((B - py) / ((B - T) / N));
      horzValue();
      break;
    case WKG_GT_GANTT:
      SetZoomKind(WKG_ZOOM_YBAND);
      // Groups come in pairs that share a row, so the result is the first group of a pair. With G
      // 6 there are three rows; halfway up is row 1, which gives G0 + 2. The index is set to -1
      // and its flag left clear.
      m_nGroup = G0 + 2 * Trunc((B - py) / ((B - T) / (G / 2)));
      m_nFlags |= WKG_POS_GROUP;
      m_nIndex = -1;
      horzValue();
      break;
    case WKG_GT_STRATAVBAR:
    case WKG_GT_STRATAVBAR100:
      SetZoomKind(WKG_ZOOM_XBAND);
      setIndex((px - L) / ((R - L) / N));
      // Only the index is found for these types; the value flag stays clear.
      break;
    case WKG_GT_STRATAHBAR:
    case WKG_GT_STRATAHBAR100:
      SetZoomKind(WKG_ZOOM_YBAND);
      setIndex((B - py) / ((B - T) / N));
      break;
    case WKG_GT_STRATAVBARG:
    case WKG_GT_STRATAVBARG100:
      SetZoomKind(WKG_ZOOM_XBAND);
      // In these variants the slots along the axis stand for groups, so G replaces N.
      setGroup((px - L) / ((R - L) / G));
      break;
    case WKG_GT_STRATAHBARG:
    case WKG_GT_STRATAHBARG100:
      SetZoomKind(WKG_ZOOM_YBAND);
      setGroup((B - py) / ((B - T) / G));
      break;
    case WKG_GT_WEB:
    case WKG_GT_AREAWEB:
      SetZoomKind(WKG_ZOOM_WEDGE);
      EvaluateRadial(d, pr, false);
      break;
    case WKG_GT_POLAR:
    case WKG_GT_AREAPOLAR:
      SetZoomKind(WKG_ZOOM_RING);
      EvaluateRadial(d, pr, true);
      break;
    case WKG_GT_XYSCATTERA:
    case WKG_GT_XYSCATTERI:
    case WKG_GT_XYSCATTERG:
    case WKG_GT_BUBBLE:
    case WKG_GT_BUBBLE_AREA:
    case WKG_GT_VECTOR_TAIL:
    case WKG_GT_VECTOR_CENTRE:
    case WKG_GT_VECTOR_OFFSET: {
      SetZoomKind(WKG_ZOOM_RECT);
      // Uses the ranges as drawn, and the one log option covers both axes here.
      CScale ys = d->GetDrawnYRange(), xs = d->GetDrawnXRange();
      m_dValue = log ? LogAxisValue(B - py, B - T, ys.m_dMin, ys.m_dMax)
                     : AxisValue(B - py, B - T, ys.m_dMin, ys.m_dMax, false, 0);
      m_dXValue = log ? LogAxisValue(px - L, R - L, xs.m_dMin, xs.m_dMax)
                      : AxisValue(px - L, R - L, xs.m_dMin, xs.m_dMax, false, 0);
      m_nFlags |= WKG_POS_VALUE | WKG_POS_XVALUE;
      break;
    }
    case WKG_GT_XYSCATTERA_EX:
    case WKG_GT_XYSCATTERI_EX:
    case WKG_GT_XYSCATTERG_EX: {
      SetZoomKind(WKG_ZOOM_RECT);
      CScale ys = d->GetYAxisRange(), xs = d->GetXAxisRange();
      // The axis's own range is used if it has one; an empty one falls back to the display's
      // range. Unlike the group above, x has its own log bit in the style flags.
      if (ys.m_bEmpty) ys = d->m_rangeY;
      if (xs.m_bEmpty) xs = d->m_rangeX;
      bool xlog = (d->m_style.m_nFlags & 0x80000000u) != 0;
      m_dValue = log ? LogAxisValue(B - py, B - T, ys.m_dMin, ys.m_dMax)
                     : AxisValue(B - py, B - T, ys.m_dMin, ys.m_dMax, false, 0);
      m_dXValue = xlog ? LogAxisValue(px - L, R - L, xs.m_dMin, xs.m_dMax)
                       : AxisValue(px - L, R - L, xs.m_dMin, xs.m_dMax, false, 0);
      m_nFlags |= WKG_POS_VALUE | WKG_POS_XVALUE;
      break;
    }
    default: EvaluateOther(c);
  }
}

void WKGraphPosition::EvaluateRadial(WKGDisplayBase* d, const RECT& p, bool polar) {
  const int cx = p.left + (p.right - p.left) / 2, cy = p.top + (p.bottom - p.top) / 2;
  // The chart's radius is 80 percent of half the shorter side: a plot of 400 by 300 gives 120.
  const double rho = 0.8 * 0.5 * std::min(p.right - p.left, p.bottom - p.top);
  const double r = std::hypot(std::abs(cx - m_ptPoint.x), std::abs(cy - m_ptPoint.y));
  CScale range = d->m_rangeY;
  if (polar) {
    CScale a = d->GetYAxisRange();
    if (!a.m_bEmpty) range = a;
  }
  const double m = range.m_dMin, M = range.m_dMax;
  // Pixels per unit of value. With rho 120 and a range of 0 to 60 this is 2, so a point 50 pixels
  // out reads 25. A range without spread gives 0, and the line computing ru then avoids dividing
  // by it.
  const double u = M != m ? rho / (M - m) : 0.0;
  const bool log = (d->Options() & WKG_OPT_LOG) != 0;
  const double ru = u != 0 ? r / u : 0.0;
  if (!log) m_dValue = ru + m;
  else if (polar) m_dValue = (m > 0 ? std::log10(m) : -3.0) + ru;
  else m_dValue = (m > 0 ? std::log10(m) : -99.0) + ru;
  m_nFlags |= WKG_POS_VALUE;
  if (polar) {
    // With y growing downward, atan2 turns clockwise from the right. Adding 90 puts 0 at the top,
    // 90 at the right and 180 at the bottom; the upper left quarter comes out negative, such as
    // -45.
    m_dXValue = std::atan2((double)(m_ptPoint.y - cy), (double)(m_ptPoint.x - cx)) * 180 / kPi + 90;
    m_nFlags |= WKG_POS_XVALUE;
  } else {
    int N = d->m_nIndexCount;
    if (N > 0) {
      double step = kTwoPi / N;
      // The half step centres each wedge on its direction, so with 8 indexes a wedge reaches 22.5
      // degrees to either side. The loops below bring the angle into one full turn before it is
      // divided into wedges.
      double a = ChartPointAngle(cx, cy, m_ptPoint.x, m_ptPoint.y) + 1.5707963 + step / 2;
      while (a < 0) a += kTwoPi;
      while (a >= kTwoPi) a -= kTwoPi;
      m_nIndex = d->m_nFirstIndexUsed + Trunc(a / step);
      m_nFlags |= WKG_POS_INDEX;
    }
  }
}
