#include <chart/wkgscale.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <platform/datetime.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

IMPLEMENT_SERIAL(WKGDecimalScale, WKGraphLabelBlock, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGLogScale, WKGDecimalScale, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGIndexScale, WKGDecimalScale, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGGroupScale, WKGIndexScale, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGDateScale, WKGDecimalScale, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr double kHalfPi = 1.5707963;
constexpr double kTwoPi = 6.2831852;
constexpr double kPi = 3.1415926;
constexpr double kTiny = 2.220446049250313e-14;
constexpr double kEps = 2.220446049250313e-16;
// digits of a label format's field width and of its precision
constexpr int kFormatDigits = 2;
}  // namespace

bool WKGIsSafeFloatFormat(const char* f) {
  int conversions = 0;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    // a width or precision no label can show (a stored "%999999999f" would
    // make texts of a gigabyte) is refused, as a long double is
    auto digits = [&p] {
      int n = 0;
      for (; *p >= '0' && *p <= '9'; ++p) ++n;
      return n;
    };
    if (digits() > kFormatDigits) return false;
    if (*p == '.') {
      ++p;
      if (digits() > kFormatDigits) return false;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

void WKGShortenLabelText(CString& text, bool thousands) {
  std::string s = (const char*)text;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if ((s[i] == 'e' || s[i] == 'E') && (s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < s.size() && s[i + 2] >= '0' &&
        s[i + 2] <= '9') {
      // Drop the '+' and the exponent's leading zeros (at least one digit stays).
      bool minus = s[i + 1] == '-';
      size_t d = i + 2;
      size_t end = d;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      size_t first = d;
      while (first + 1 < end && s[first] == '0') ++first;
      std::string out = s.substr(0, i + 1) + (minus ? "-" : "") + s.substr(first, end - first) + s.substr(end);
      text = out.c_str();
      return;
    }
  }
  if (!thousands) return;
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return;
  size_t e = s.find_last_not_of(' ');
  s = s.substr(b, e - b + 1);
  size_t c = s.find_first_of("0123456789.");
  if (c == std::string::npos) {
    text = s.c_str();
    return;
  }
  size_t numEnd = c;
  while (numEnd < s.size() && (quilex::IsAsciiDigit((unsigned char)s[numEnd]) || s[numEnd] == '.')) ++numEnd;
  size_t n = s.find('.', c);
  if (n == std::string::npos || n > numEnd) n = numEnd;
  while (n > c + 3) {
    n -= 3;
    s.insert(n, ",");
  }
  text = s.c_str();
}

// ---- decimal scale ---------------------------------------------------------------------

namespace {
// The significant digits the automatic format gives labels from lo to hi a
// step s apart: six (" %g ") while they tell neighbours apart, else down to
// the unit of the step's first digit, as many as a double holds at most.
// Labels that need more than six and are whole numbers below 1e17 are
// written out whole (a time stamp reads better as 1700000005000 than as
// 1.700000005e12).
int AutomaticDigits(double lo, double hi, double s) {
  constexpr int kDefault = 6, kMost = 17;
  const double largest = std::max(std::fabs(lo), std::fabs(hi)) + s;
  if (!(s > 0) || !std::isfinite(largest) || !std::isfinite(s)) return kDefault;
  const int top = (int)std::floor(std::log10(largest));
  const int unit = (int)std::floor(std::log10(s) + 1e-9);
  int digits = top - unit + 1;
  if (digits <= kDefault) return kDefault;
  if (top >= 0 && top < kMost) digits = std::max(digits, top + 1);
  return std::min(digits, kMost);
}

CString AutomaticFormat(int digits) {
  if (digits <= 6) return " %g ";
  CString f;
  f.Format(" %%.%dg ", digits);
  return f;
}
}  // namespace

WKGDecimalScale::WKGDecimalScale() {
  m_nTypeId = WKG_TYPE_DECIMALSCALE;
  m_bAvoidOverlap = 0;
  SetOrientation(0.0);
}

double WKGDecimalScale::AxisAngle() const {
  // (differences of 32-bit points: in doubles)
  const double dx = (double)m_ptEnd.x - m_ptStart.x, dy = (double)m_ptEnd.y - m_ptStart.y;
  if (dx == 0 && dy == 0) return 0.0;
  return std::atan2(dy, dx);
}

double WKGDecimalScale::AxisLength() const {
  return std::fabs(std::hypot((double)m_ptEnd.x - m_ptStart.x, (double)m_ptEnd.y - m_ptStart.y));
}

void WKGDecimalScale::GetLabelOffset(POINT* out) {
  if (!out) return;
  int d = WKGTruncCoord(GetMarginX());
  double phi = AxisAngle() + (m_bLabelSide ? kHalfPi : -kHalfPi);
  RotatePoint(out, d, 0, phi, 1);
}

void WKGDecimalScale::OrientLabels() {
  double theta = std::fmod(AxisAngle() + kHalfPi, kTwoPi);
  if (theta < 0) theta += kTwoPi;
  bool fixed = (m_style.m_nOptions & 0x80000000u) != 0;
  if (!fixed) {
    SetAllOrientations(theta * 180.0 / kPi);
    SetAllAnchorKinds(m_bLabelSide ? 0 : 4);
  } else {
    SetAllOrientations(GetOrientation());
    SetAllAnchorKinds(m_nAnchorKind);
  }
  if (m_bLabelSide) SetAllDirections(std::cos(theta), std::sin(theta));
  else SetAllDirections(-std::cos(theta), std::sin(theta));
}

void WKGDecimalScale::FormatLabelText(CString& text) {
  WKGShortenLabelText(text, (m_style.m_nOptions & 0x00040000u) != 0);
}

HGDIOBJ WKGDecimalScale::SelectScaleFont(CDC* dc) {
  CreateFont();
  if (!dc || !m_font.GetSafeHandle()) return nullptr;
  return WKGSelect(dc, &m_font);
}

WKGraphLabel* WKGDecimalScale::LabelAt(int i) {
  if (i < GetLabelCount()) return GetLabel(i);
  return AddLabel(new WKGraphLabel, 0);
}

void WKGDecimalScale::DeleteLabelsFrom(int count) {
  while (GetLabelCount() > count) RemoveLastLabel();
}

CString WKGDecimalScale::FormatValue(const CString& format, double v) {
  CString text;
  if (WKGIsSafeFloatFormat(format)) text.Format(format, v);
  else text.Format(" %g ", v);
  return text;
}

double WKGDecimalScale::LabelExtentAlongAxis(CDC* dc, const CString& format) {
  if (!dc) return 16;
  return TextsExtentAlongAxis(dc, FormatValue(format, m_dMaximum), FormatValue(format, m_dMinimum));
}

double WKGDecimalScale::TextsExtentAlongAxis(CDC* dc, const CString& topText, const CString& bottomText) {
  if (!dc) return 16;
  CSize top = dc->GetTextExtent(topText);
  // Labels turned across the axis take their text height along it. Labels
  // kept at an orientation of their own take the length of the text box
  // projected onto the axis, for the wider of the two end values, so that
  // the step leaves room for whole texts side by side.
  if (!(m_style.m_nOptions & 0x80000000u)) return top.cy;
  CSize bottom = dc->GetTextExtent(bottomText);
  double rel = GetOrientation() * kPi / 180.0 + AxisAngle();
  double c = std::fabs(std::cos(rel)), s = std::fabs(std::sin(rel));
  return std::max(top.cx * c + top.cy * s, bottom.cx * c + bottom.cy * s);
}

double WKGDecimalScale::LabelReach(CDC* dc, const CString& a, const CString& b) {
  if (!dc) return 256;
  const CSize sa = dc->GetTextExtent(a), sb = dc->GetTextExtent(b);
  return std::max(sa.cx, sb.cx) + std::max(sa.cy, sb.cy);
}

bool WKGDecimalScale::VisibleStretch(CDC* dc, double reach, double& from, double& to) {
  const double L = AxisLength();
  from = 0;
  to = L;
  const RECT seen = WKGSeenArea(m_pGraph, dc);
  if (::IsRectEmpty(&seen) || !(L > 0)) return true;
  // a text that reaches farther than the area is large (a font stretched a
  // million times) is not looked for beyond that: the labels stay as many
  // as the area has room for
  reach = std::min(reach, (double)std::max(seen.right - seen.left, seen.bottom - seen.top));
  const double ux = ((double)m_ptEnd.x - m_ptStart.x) / L, uy = ((double)m_ptEnd.y - m_ptStart.y) / L;
  // The stretch of the line through (ax, ay) along the axis inside the area
  // widened by the reach: each side of the area cuts it from one end.
  auto inside = [&](double ax, double ay, double& f, double& t) {
    f = 0;
    t = L;
    const double sides[4][2] = {{-ux, ax - (seen.left - reach)},
                                {ux, (seen.right + reach) - ax},
                                {-uy, ay - (seen.top - reach)},
                                {uy, (seen.bottom + reach) - ay}};
    for (const auto& side : sides) {
      const double p = side[0], q = side[1];
      if (p == 0) {
        if (q < 0) return false;
      } else if (p < 0) {
        f = std::max(f, q / p);
      } else {
        t = std::min(t, q / p);
      }
    }
    return f <= t;
  };
  // a label is seen where its tick on the axis is, or its text beside it:
  // both stretches, when they lie together (the label offset is a margin
  // away from the axis); else the ticks' (a damaged margin may put the texts
  // far along a slanted axis)
  POINT o;
  GetLabelOffset(&o);
  double f1 = 0, t1 = 0, f2 = 0, t2 = 0;
  const bool ticks = inside(m_ptStart.x, m_ptStart.y, f1, t1);
  const bool texts = inside((double)m_ptStart.x + o.x, (double)m_ptStart.y + o.y, f2, t2);
  if (!ticks && !texts) return false;
  from = ticks ? f1 : f2;
  to = ticks ? t1 : t2;
  const double room = 2 * (seen.right - seen.left + seen.bottom - seen.top + reach);
  if (ticks && texts && std::max(t1, t2) - std::min(f1, f2) <= room) {
    from = std::min(f1, f2);
    to = std::max(t1, t2);
  }
  return true;
}

void WKGDecimalScale::GenerateLabels() {
  if (!HasDrawContext()) return;
  if (!std::isfinite(m_dMinimum) || !std::isfinite(m_dMaximum) || std::fabs(m_dMinimum - m_dMaximum) <= kTiny) {
    RemoveAllLabels();
    RecordPositions();
    return;
  }
  // whole pixels (an axis between two 32-bit points may be longer than an int)
  const double L = std::floor(AxisLength());
  if (L < 1) return;
  double R = m_dMaximum - m_dMinimum;
  CDC* dc = LabelDC();
  HGDIOBJ oldFont = SelectScaleFont(dc);

  bool percent = false;
  if (m_pGraph && !m_pGraph->m_components.IsEmpty()) {
    auto* first = static_cast<WKGraphComponent*>(m_pGraph->m_components.GetHead());
    unsigned type = first->m_style.GetGraphType();
    percent = (first->m_nTypeId == WKG_TYPE_DISPLAY && type == 0x2F) || type == 0x30 || type == 0x31 || type == 0x32;
  }
  CString format = m_strFormat;
  // the automatic format follows the step: " %g " where six digits tell
  // neighbouring labels apart, else the digits the step needs
  const bool automatic = format.IsEmpty() && !percent;
  if (format.IsEmpty()) format = percent ? " %.0f%% " : " %g ";

  // a step that is no number is no step: the scale takes its own
  double given = std::isfinite(m_dStep) ? m_dStep : 0;
  if (percent && given < 0) given = 0;  // a negative step would never reach the bound
  // The step for labels of a format: the smallest that leaves room for them.
  auto stepFor = [&](const CString& fmt) {
    double h = LabelExtentAlongAxis(dc, fmt);
    double A = 1.2 * h * R / L;
    double E = std::max(std::fabs(m_dMinimum), std::fabs(m_dMaximum)) * kEps;
    if (A < E) A = E;
    // A percent step grows by whole given steps up to the smallest step that
    // can be read (whole percents under the automatic format, which shows no
    // fraction); a given step finer than a pixel (1e-300 would take 1e300 of
    // them) gives way to the automatic step.
    const double percentLeast = std::max(A / 5, m_strFormat.IsEmpty() ? 1.0 : 0.0);
    double g = given;
    if (percent && g > 0 && g * L / R < 1) g = 0;
    double s;
    if (R <= A) {
      s = R;
    } else if (g == 0) {
      if (percent) {
        s = std::max(1.0, std::ceil(A));
        if (A < s && s > 10 * E) s -= 1;
      } else {
        s = 1;
        while (A > s) s *= 10;
        if (A < s)
          for (;;) {
            if (s <= 10 * E) break;
            s /= 10;
            if (A >= s) break;
          }
      }
      const double mult[4] = {1, 2, 5, 10};
      double base = s;
      for (double k : mult)
        if (k * base >= A) {
          s = k * base;
          break;
        }
    } else if (percent) {
      // counted rather than walked: the given step is at least a pixel, so
      // the counts are no more than the axis has pixels
      s = g;
      if (m_bChosenStep) {
        // the least of its multiples whose labels do not print over one
        // another: percents stand on the baseline, so a level label takes
        // the font's ascent up the axis (the automatic step keeps more room)
        TEXTMETRIC tm{};
        const double ink = !(m_style.m_nOptions & 0x80000000u) && dc && dc->GetTextMetrics(&tm) ? tm.tmAscent : h;
        for (double k : {1.0, 2.0, 4.0, 5.0, 10.0, 20.0})
          if ((s = k * g) >= ink * R / L) break;
      } else if (percentLeast > s) {
        s = std::ceil(percentLeast / g) * g;
      }
      // (the most whole given steps the range holds; when it holds none, the
      // ends of the range are labelled where they can be read apart, else its
      // start alone: never every whole percent)
      if (R < s && s > 10 * E) {
        const double whole = std::floor(R / g);
        if (whole >= 1) s = whole * g;
        else if (R >= percentLeast) s = R;
      }
    } else {
      s = g < 0 ? 1 : g;
      int guard = 0;
      while (A / 5 > s && guard++ < 100000) s *= 10;
      if (R < s)
        for (guard = 0; guard < 100000; ++guard) {
          if (s <= 10 * E) break;
          s /= 10;
          if (R >= s) break;
        }
    }
    if (!(s > 0)) s = 1;
    if (!(m_dMinimum + s > m_dMinimum)) s *= 10;
    return s;
  };
  double s = stepFor(format);
  int digits = 6;
  if (automatic) {
    digits = AutomaticDigits(m_dMinimum, m_dMaximum, s);
    if (digits > 6) {
      // longer texts may take a larger step, which needs no more digits
      s = stepFor(AutomaticFormat(digits));
      digits = AutomaticDigits(m_dMinimum, m_dMaximum, s);
      format = AutomaticFormat(digits);
    }
  }
  m_dUsedStep = s;

  double kx = R > 0 ? ((double)m_ptEnd.x - m_ptStart.x) / R : 0, ky = R > 0 ? ((double)m_ptEnd.y - m_ptStart.y) / R : 0;
  POINT o;
  GetLabelOffset(&o);
  const double w = m_bAscending ? m_dMinimum : m_dMaximum;
  const double stepPixels = R > 0 ? s * AxisLength() / R : 0;
  int i = 0;
  // Labels only where they can be seen: from the first step that reaches
  // the visible stretch of the axis to the last; never more labels than that
  // stretch has pixels (a tiny step on a huge range).  Where rounding of the
  // automatic format's last digit still makes two neighbours read alike,
  // the labels are made again with one digit more.
  for (;;) {
    double from = 0, to = 0;
    if (!VisibleStretch(dc, LabelReach(dc, FormatValue(format, m_dMinimum), FormatValue(format, m_dMaximum)), from, to))
      to = -1;
    double v = w;
    if (stepPixels > 0 && std::isfinite(stepPixels) && from > stepPixels) {
      const double k = std::floor(from / stepPixels);
      v = m_bAscending ? w + k * s : w - k * s;
    }
    const bool cut = to < L;  // labels past the stretch are not made
    const int cap = to < 0 ? 0 : (int)std::min({L, to - from, 1e9}) + 2;
    const bool check = automatic && digits < 17;
    bool alike = false;
    CString previous;
    i = 0;
    while (i < cap && (m_bAscending ? v <= m_dMaximum + s / 100 : v >= m_dMinimum - s / 100) &&
           !(cut && std::fabs(v - w) / s * stepPixels > to)) {
      CString text = FormatValue(format, std::fabs(v) < s / 10000 ? 0.0 : v);
      if (check && i > 0 && text == previous) {
        alike = true;
        break;
      }
      previous = text;
      WKGraphLabel* label = LabelAt(i);
      if (!text.IsEmpty()) FormatLabelText(text);
      label->SetText(text);
      double dist = std::fabs(v - w);
      label->SetAnchor(m_ptStart.x + o.x + dist * kx, m_ptStart.y + o.y + dist * ky);
      v += m_bAscending ? s : -s;
      ++i;
    }
    if (!alike) break;
    format = AutomaticFormat(++digits);
  }
  DeleteLabelsFrom(i);
  OrientLabels();
  RecordPositions(-o.x, -o.y);
  if (dc && oldFont) WKGSelect(dc, oldFont);
}

void WKGDecimalScale::Serialize(CArchive& ar) {
  WKGraphLabelBlock::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bAscending << (int)m_ptStart.x << (int)m_ptStart.y << (int)m_ptEnd.x << (int)m_ptEnd.y;
    ar << m_dMinimum << m_dMaximum << m_dStep << m_bLabelSide << m_strFormat;
    return;
  }
  int sx, sy, ex, ey;
  ar >> m_bAscending >> sx >> sy >> ex >> ey;
  ar >> m_dMinimum >> m_dMaximum >> m_dStep >> m_bLabelSide >> m_strFormat;
  m_ptStart = POINT{sx, sy};
  m_ptEnd = POINT{ex, ey};
}

// ---- log scale -------------------------------------------------------------------------

WKGLogScale::WKGLogScale() { m_bAvoidOverlap = 1; }

void WKGLogScale::GenerateLabels() {
  if (!HasDrawContext()) return;
  if (!(m_dMinimum > 0) || !(m_dMaximum > 0)) ThrowGraphException(22);
  if (!std::isfinite(m_dMinimum) || !std::isfinite(m_dMaximum)) ThrowGraphException(22);
  double a = std::log10(m_dMinimum), b = std::log10(m_dMaximum);
  if (std::fabs(a - b) <= kTiny) {
    RemoveAllLabels();
    RecordPositions();
    return;
  }
  const double L = std::floor(AxisLength());
  if (L < 1) return;
  CDC* dc = LabelDC();
  HGDIOBJ oldFont = SelectScaleFont(dc);
  CString format = m_strFormat.IsEmpty() ? CString("%g") : m_strFormat;
  int cy = dc ? dc->GetTextExtent(FormatValue(format, m_dMinimum)).cy : 16;
  int m = (int)std::min(1e9, cy > 0 ? L / (cy * 1.25) : L);
  double D = b - a;
  double kx = D > 0 ? ((double)m_ptEnd.x - m_ptStart.x) / D : 0, ky = D > 0 ? ((double)m_ptEnd.y - m_ptStart.y) / D : 0;
  POINT o;
  GetLabelOffset(&o);
  bool labelAll = D <= 1.01;
  double lo = std::pow(10.0, a), hi = std::pow(10.0, b);
  double A = std::pow(10.0, std::floor(a));
  if ((hi - lo) / A < 3.2) A /= 10;
  int t = std::max(m, 16);
  bool showAll = t > (hi - lo) / A;
  double r = lo;
  int i = 0;
  int code = m_pGraph ? m_pGraph->GetAnnotationCode() : 1;
  auto place = [&](WKGraphLabel* label, double value) {
    double x = m_ptStart.x + o.x + (std::log10(value) - a) * kx, y = m_ptStart.y + o.y + (std::log10(value) - a) * ky;
    label->SetAnchor(x, y);
  };
  // labels (and ticks) only on the stretch of the axis that can be seen
  double from = 0, to = 0;
  if (!VisibleStretch(dc, LabelReach(dc, FormatValue(format, m_dMinimum), FormatValue(format, m_dMaximum)), from, to))
    to = -1;
  const double pixelsPerDecade = D > 0 ? AxisLength() / D : 0;
  const bool cut = from > 0 || to < AxisLength();
  auto seen = [&](double value) {
    const double at = (std::log10(value) - a) * pixelsPerDecade;
    return !cut || (at >= from && at <= to);
  };
  if (lo / A < 7) {
    if (seen(m_dMinimum)) {
      CString text = FormatValue(format, m_dMinimum);
      FormatLabelText(text);
      SetLabelText(text, 0, code);
      place(LabelAt(0), m_dMinimum);
      i = 1;
    }
    r = lo + A;
  }
  if (cut && from > 0 && pixelsPerDecade > 0) {
    // the walk starts a step before the stretch that shows: in its decade,
    // or by whole steps of the first decade where every step is labelled
    const double v = std::pow(10.0, a + from / pixelsPerDecade);
    if (showAll) {
      const double k = std::floor((v - r) / A) - 1;
      if (k > 0) r += k * A;
    } else {
      const double decade = std::pow(10.0, std::floor(std::log10(v)));
      if (std::isfinite(decade) && decade > A && decade < hi) {
        A = decade;
        r = std::max(A, (std::floor(v / A) - 1) * A);
      }
    }
  }
  // Bounded by the decades of the range times the steps per decade.
  for (int guard = 0; hi - A * 0.5 > r && guard < 100000; ++guard) {
    bool labelled = false;
    if (r / A <= 1.2) {
      labelled = true;
      r = A;
    } else if (r / A > 9.9) {
      labelled = true;
      if (!showAll) {
        A *= 10;
        r = A;
      }
    }
    if (r > 0.95 && A >= 1) r = std::floor(r + 0.5);
    if (cut && (std::log10(r) - a) * pixelsPerDecade > to) break;  // past what shows
    if (seen(r)) {
      CString text;
      if (labelled || labelAll) {
        text = FormatValue(format, r);
        FormatLabelText(text);
      }
      SetLabelText(text, i, code);
      place(LabelAt(i), r);
      ++i;
    }
    r += A;
  }
  if (!cut || AxisLength() <= to) {
    CString text = FormatValue(format, m_dMaximum);
    FormatLabelText(text);
    SetLabelText(text, i, code);
    WKGraphLabel* last = LabelAt(i);
    last->SetAnchor(m_ptEnd.x + o.x, m_ptEnd.y + o.y);
    last->SetPosition(m_ptEnd.x + o.x, m_ptEnd.y + o.y);
    ++i;
  }
  DeleteLabelsFrom(i);
  OrientLabels();
  RecordPositions(-o.x, -o.y);
  if (dc && oldFont) WKGSelect(dc, oldFont);
}

// ---- index and group scales ------------------------------------------------------------

WKGIndexScale::WKGIndexScale() {
  m_nTypeId = WKG_TYPE_INDEXSCALE;
  m_dStep = 0;
  m_bAvoidOverlap = 0;
  SetOrientation(-500.0);
}

WKGGroupScale::WKGGroupScale() { m_nTypeId = WKG_TYPE_GROUPSCALE; }

void WKGIndexScale::Serialize(CArchive& ar) {
  WKGDecimalScale::Serialize(ar);
  if (ar.IsStoring()) ar << m_bOnTicks;
  else ar >> m_bOnTicks;
}

void WKGIndexScale::GenerateLabels() { GenerateCells(false); }
void WKGGroupScale::GenerateLabels() { GenerateCells(true); }

void WKGIndexScale::GenerateCells(bool byGroup) {
  if (!HasDrawContext() || !m_pGraph) return;
  int groups = m_pGraph->GetGroupCount();
  int items = m_pGraph->GetMaxGroupSize();
  if (groups == 0 || (!byGroup && items == 0)) return;
  // Bounded by the data: a typed scope never sizes the labels.
  m_nFirstGroupUsed = m_nFirstGroup >= 0 ? m_nFirstGroup : 0;
  m_nLastGroupUsed = m_nLastGroup >= 0 ? std::min(m_nLastGroup, groups - 1) : groups - 1;
  if (!byGroup) {
    m_nFirstIndexUsed = m_nFirstIndex >= 0 ? m_nFirstIndex : 0;
    m_nLastIndexUsed = m_nLastIndex >= 0 ? std::min(m_nLastIndex, items - 1) : items - 1;
  }
  if (!m_pGraph->m_components.IsEmpty()) {
    auto* first = static_cast<WKGraphComponent*>(m_pGraph->m_components.GetHead());
    if (first->m_nTypeId == WKG_TYPE_DISPLAY) {
      m_nIndexStep = first->m_nIndexStep;
      m_nValuesPerItem = first->m_nValuesPerItem;
    }
  }
  int per = byGroup ? std::max(1, m_nValuesPerItem) : std::max(1, m_nIndexStep);
  int firstEl = byGroup ? m_nFirstGroupUsed : m_nFirstIndexUsed;
  int lastEl = byGroup ? m_nLastGroupUsed : m_nLastIndexUsed;
  int n = std::max(1, ScopeCount(firstEl, lastEl) / per);
  POINT start = m_ptStart, end = m_ptEnd;
  if (!m_bOnTicks) {
    int f = WKGTruncCoord(((double)end.x - start.x) / n * 0.5 + 0.5),
        e = WKGTruncCoord(((double)end.y - start.y) / n * 0.5 + 0.5);
    start.x += f, start.y += e;
    end.x -= f, end.y -= e;
  }
  CreateFont();
  LOGFONT lf{};
  if (m_font.GetSafeHandle()) m_font.GetLogFont(&lf);
  int lh = std::abs(lf.lfHeight * 6 / 5);
  double L = byGroup ? AxisLength() : std::fabs(std::hypot((double)end.x - start.x, (double)end.y - start.y));
  int m = lh > 0 ? (int)std::max(1.0, std::min(1e9, L / lh)) : 1;
  // (a given step of more cells than there are is one of all of them; one
  // that would put labels closer than a fifth of a line apart gives way to
  // the automatic step)
  const double given = GetStep();
  int k = given >= 1 ? (int)std::min(given, (double)std::max(n, 1)) : 0;
  if (k >= 1 && (double)n / k > 5.0 * m) k = 0;
  if (k < 1) {
    k = (int)std::ceil((double)n / m);
    if (k > 500) k = (k / 500 + 1) * 500;
    else if (k > 100) k = (k / 100 + 1) * 100;
    else if (k > 5) k = (k / 10 + 1) * 10;
  }
  int N = (n - 1) / k + 1;
  if (N < 2 && m_bOnTicks) {
    k = n > 1 ? n - 1 : 0;
    N = 2;
  }
  double vx = (double)end.x - start.x, vy = (double)end.y - start.y;
  double sx = n > 1 ? k * vx / (n - 1) : vx, sy = n > 1 ? k * vy / (n - 1) : vy;
  POINT o;
  GetLabelOffset(&o);
  int code = m_pGraph->GetAnnotationCode();
  // labels only on the stretch of the axis that can be seen (a name reaches
  // some text lines from its tick)
  double from = 0, to = 0;
  int first = 0, last = N - 1;
  if (!VisibleStretch(LabelDC(), 32.0 * std::max(lh, 1), from, to)) {
    last = -1;
  } else if (from > 0 || to < AxisLength()) {
    const double shift = std::hypot((double)start.x - m_ptStart.x, (double)start.y - m_ptStart.y);
    const double spacing = std::hypot(sx, sy);
    if (spacing > 0) {
      first = (int)std::max(0.0, std::min((double)N, std::ceil((from - shift) / spacing)));
      last = (int)std::max(-1.0, std::min((double)N - 1, std::floor((to - shift) / spacing)));
    } else if (shift < from || shift > to) {
      last = -1;
    }
  }
  for (int i = first; i <= last; ++i) {
    WKGraphLabel* label = LabelAt(i - first);
    long long el = firstEl + (long long)i * k * per;
    if (el >= firstEl + (long long)n * per) el = firstEl + (long long)(n - 1) * per;
    CString text;
    if (byGroup) m_pGraph->GetGroupAnnotation(&text, (int)el, code);
    else m_pGraph->GetDataAnnotation(&text, m_nFirstGroupUsed, (int)el, code);
    label->SetText(text);
    double x = start.x + o.x + i * sx, y = start.y + o.y + i * sy;
    label->SetAnchor(x, y);
  }
  DeleteLabelsFrom(std::max(0, last - first + 1));
  OrientLabels();
  RecordPositions(-o.x, -o.y);
}

// ---- date scale ------------------------------------------------------------------------

WKGDateScale::WKGDateScale() {
  m_nTypeId = WKG_TYPE_DATESCALE;
  m_dMinimum = m_dMaximum = m_dStep = 0;
  m_bAvoidOverlap = 1;
  SetOrientation(-500.0);
}

namespace {
const double kDateSteps[] = {1.157407407407e-05, 2.314814814814e-05, 5.787037037035e-05, 0.0001157407407407,
                             0.0003472222222221, 0.0006944444444444, 0.001388888888889, 0.003472222222222,
                             0.006944444444444, 0.02083333333333, 0.04166666666667, 0.083333333332, 0.125,
                             0.166666666664, 0.25, 0.333333333333, 1, 7, 14, 30, 90, 180, 365, 730, 1825, 3650,
                             // (axes over centuries: 20, 50, 100, 200, 500, 1000, 2000 and 5000 years)
                             7300, 18250, 36500, 73000, 182500, 365000, 730000, 1825000};
constexpr size_t kDateStepCount = sizeof kDateSteps / sizeof kDateSteps[0];

// The months of a calendar step (30 days and more).
int StepMonths(double s) {
  static const struct {
    double days;
    int months;
  } kMonths[] = {{30, 1},        {90, 3},         {180, 6},        {730, 24},       {1825, 60},
                 {3650, 120},    {7300, 240},     {18250, 600},    {36500, 1200},   {73000, 2400},
                 {182500, 6000}, {365000, 12000}, {730000, 24000}, {1825000, 60000}};
  for (const auto& m : kMonths)
    if (s == m.days) return m.months;
  return 12;
}

constexpr double kDateMinute = 0.0006944444444444, kDateHour = 0.04166666666667;

// The automatic date formats, each a little finer than the one before it
// (a step under a day shows the time beside the date, one under a minute
// the seconds), and the year alone, for steps of whole years whose dates
// read alike.
const char* const kDateFormats[] = {"%S", "%M:%S", "%H:%M:%S", "%x", "%x %H:%M", "%x %H:%M:%S", "%Y"};
constexpr int kShortDateFormat = 3, kFinestDateFormat = 5, kYearFormat = 6;

// The automatic format for labels over a range of R days, s days apart: the
// time of the range's length, and over more than a day the date, with the
// time as far as the step needs it.
int AutomaticDateFormat(double R, double s) {
  if (R <= kDateMinute) return 0;
  if (R <= kDateHour) return 1;
  if (R <= 1) return 2;
  // (steps of the table are a hair under their whole minute or day)
  if (s >= 1 - 1e-9) return 3;
  if (s >= kDateMinute * (1 - 1e-9)) return 4;
  return 5;
}

// The next finer format: the time forms gain the date, the date gains the
// time, minutes gain seconds.
int FinerDateFormat(int k) { return k == 2 ? 5 : std::min(k + 1, kFinestDateFormat); }

// Moves a date by whole months, keeping midnight; a day the target month
// lacks becomes that month's last day.
double AddMonths(double date, long long months) {
  COleDateTime d(date);
  int y = d.GetYear(), m = d.GetMonth(), day = d.GetDay();
  if (y < 0 || m < 0 || day < 0) return date + months * 30.0;
  // (a month beyond the calendar's years counts 31 days: the date lands
  // beyond them too, never back inside)
  const long long total = y * 12LL + (m - 1) + months;
  if (total < 100 * 12 || total >= 10000 * 12) return date + months * 31.0;
  int ny = (int)(total / 12), nm = (int)(total % 12) + 1;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[nm - 1] + ((nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0)) ? 1 : 0);
  COleDateTime out;
  if (out.SetDateTime(ny, nm, std::min(day, last), 0, 0, 0) != 0) return date + months * 30.0;
  return (double)out;
}
}  // namespace

void WKGDateScale::GenerateLabels() {
  if (!HasDrawContext()) return;
  if (!std::isfinite(m_dMinimum) || !std::isfinite(m_dMaximum) || std::fabs(m_dMinimum - m_dMaximum) <= kTiny) {
    RemoveAllLabels();
    RecordPositions();
    return;
  }
  const double Lp = std::floor(AxisLength());
  if (Lp < 1) return;
  CDC* dc = LabelDC();
  HGDIOBJ oldFont = SelectScaleFont(dc);
  TEXTMETRIC tm{};
  if (dc) dc->GetTextMetrics(&tm);
  double R = m_dMaximum - m_dMinimum;
  const bool automatic = m_strFormat.IsEmpty();
  // The most labels the axis has room for, each taking its extent along
  // the axis and a fifth more: a line where labels are turned across it,
  // the text's width where they lie level along it.
  auto roomFor = [&](double extent) {
    const double lh = std::floor(extent * 6 / 5);
    return lh > 0 ? (int)std::max(1.0, std::min(1e9, std::floor(Lp / lh))) : 1;
  };
  int m = roomFor(tm.tmHeight);
  // The automatic step for m labels: the first of the table that far apart.
  auto automaticStep = [&](int labels) {
    const double least = std::max(kDateSteps[0], R / labels);
    for (size_t k = 1; k < kDateStepCount; ++k)
      if (kDateSteps[k] >= least) return kDateSteps[k];
    return kDateSteps[kDateStepCount - 1];
  };
  if (dc && (m_style.m_nOptions & 0x80000000u)) {
    // Labels side by side take the room of their texts, which depends on
    // the format the step brings: a wider text takes a larger step, whose
    // format is never wider, so a few rounds settle.
    for (int round = 0; round < 4; ++round) {
      const CString fmt = automatic ? CString(kDateFormats[AutomaticDateFormat(R, automaticStep(m))]) : m_strFormat;
      const int wanted =
          roomFor(TextsExtentAlongAxis(dc, COleDateTime(m_dMaximum).Format(fmt), COleDateTime(m_dMinimum).Format(fmt)));
      if (wanted >= m) break;
      m = wanted;
    }
  }
  double s = m_dStep;
  // A given step that would put labels closer than a fifth of a line apart
  // (the finest a decimal scale's given step may ask), or that no longer
  // moves the dates, gives way to the automatic step, as a step that is no
  // number does.
  // The automatic format shows whole seconds at the finest: a given step
  // under a second would show one time at neighbouring labels.
  const bool unreadable = s > 0 && s < 29.999999 &&
                          (s < R / m / 5 || !(m_dMaximum + s > m_dMaximum) || !(m_dMinimum - s < m_dMinimum) ||
                           (automatic && s < kDateSteps[0] * (1 - 1e-9)));
  if (s == 0 || s == 0.1 || !(s > 0) || !std::isfinite(s) || unreadable) s = automaticStep(m);
  CString format = m_strFormat;
  int formatKind = AutomaticDateFormat(R, s);
  if (automatic) format = kDateFormats[formatKind];
  double kx = R > 0 ? ((double)m_ptEnd.x - m_ptStart.x) / R : 0, ky = R > 0 ? ((double)m_ptEnd.y - m_ptStart.y) / R : 0;
  POINT o;
  GetLabelOffset(&o);
  double startValue = m_bAscending ? m_dMinimum : m_dMaximum;
  double date = startValue;
  bool calendar = s > 29.999999;
  if (calendar) {
    date = std::floor(startValue);
    // whole months count from the calendar's first (or, going down, last)
    // day where the axis starts outside its years
    const double firstDay = (double)COleDateTime(100, 1, 1, 0, 0, 0),
                 lastDay = (double)COleDateTime(9999, 12, 31, 0, 0, 0);
    if (m_bAscending && date < firstDay && m_dMaximum >= firstDay) date = firstDay;
    if (!m_bAscending && date > lastDay && m_dMinimum <= lastDay) date = lastDay;
  }
  const int months = StepMonths(s);
  const double first = date;
  int i = 0;
  int code = m_pGraph ? m_pGraph->GetAnnotationCode() : 1;
  // a step that ends on the bound (or as near it as a hundredth of a step,
  // where sums of day fractions land) labels it once
  const double closeBy = calendar ? 0 : s / 100;
  const double pixelsPerDay = R > 0 ? AxisLength() / R : 0;
  auto at = [&](double d) { return std::fabs(d - startValue) * pixelsPerDay; };
  auto stepped = [&](int k) {
    return calendar ? AddMonths(first, (long long)(m_bAscending ? months : -months) * k)
                    : startValue + (m_bAscending ? s : -s) * k;
  };
  // Where the rounding of a format's last field still makes two neighbours
  // of the automatic format read alike, the labels are made again in a
  // finer one.
  for (;;) {
    int bounded = 0, steps = 0;
    date = calendar ? first : startValue;
    // labels only on the stretch of the axis that can be seen: the walk
    // starts at the last step before it and ends past it
    double from = 0, to = 0;
    const CString sample = COleDateTime(m_dMaximum).Format(format);
    if (!VisibleStretch(dc, LabelReach(dc, sample, sample), from, to)) to = -1;
    const bool cut = from > 0 || to < AxisLength();
    if (cut && from > 0 && pixelsPerDay > 0) {
      // the last step at or before the stretch (steps move the date one way)
      int lo = 0, hi = (int)std::min(1e9, R / (calendar ? months * 28.0 : s) + 2);
      while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (at(stepped(mid)) <= from) lo = mid;
        else hi = mid - 1;
      }
      if (lo > 0) date = stepped(steps = lo);
    }
    const int cap = to < 0 ? 0 : (int)std::min({Lp, to - from, 1e9}) + 4;
    const bool check = automatic && formatKind < kFinestDateFormat;
    bool alike = false;
    // labels whole years apart read alike wherever they stand on the axis
    // (a two-digit year a century on)
    const bool years = check && calendar && months % 12 == 0 && formatKind == kShortDateFormat;
    std::set<std::string> shown;
    CString previous;
    double previousDate = date;
    i = 0;
    for (int walked = 0; bounded < 2 && walked < cap; ++walked) {
      if (m_bAscending ? date > m_dMaximum || (steps > 0 && date >= m_dMaximum - closeBy)
                       : date < m_dMinimum || (steps > 0 && date <= m_dMinimum + closeBy)) {
        date = m_bAscending ? m_dMaximum : m_dMinimum;
        ++bounded;
      }
      if (cut && at(date) > to) break;
      // no label where no date exists (before the year 100, after 9999)
      const COleDateTime when(date);
      if (when.GetStatus() != COleDateTime::valid) {
        if (bounded) break;
        ++steps;
        if (calendar) date = AddMonths(first, (long long)(m_bAscending ? months : -months) * steps);
        else date += m_bAscending ? s : -s;
        continue;
      }
      CString text = when.Format(format);
      // a bound that reads as the label before it is that label; one that
      // stands closer to it than their texts take is left out
      if (bounded && i > 0 &&
          (text == previous ||
           std::fabs(at(date) - at(previousDate)) < TextsExtentAlongAxis(dc, text, previous) * 6 / 5))
        break;
      if (check && ((i > 0 && text == previous) || (years && !shown.insert(text.str()).second))) {
        alike = true;
        break;
      }
      previous = text;
      previousDate = date;
      WKGraphLabel* label = LabelAt(i);
      label->SetAnnotation(code, text);
      double dist = std::fabs(date - startValue);
      double x = m_ptStart.x + o.x + dist * kx, y = m_ptStart.y + o.y + dist * ky;
      label->SetAnchor(x, y);
      ++i;
      if (bounded) break;
      // Whole months from the first date, so a day of month that one month
      // lacks comes back in the next that has it.
      ++steps;
      if (calendar) date = AddMonths(first, (long long)(m_bAscending ? months : -months) * steps);
      else date += m_bAscending ? s : -s;
    }
    if (!alike) break;
    // labels whole years apart that read alike (a two-digit year a century
    // on) show their years whole; others a finer time
    formatKind =
        calendar && months % 12 == 0 && formatKind == kShortDateFormat ? kYearFormat : FinerDateFormat(formatKind);
    format = kDateFormats[formatKind];
  }
  m_dUsedStep = s;
  DeleteLabelsFrom(i);
  OrientLabels();
  RecordPositions(-o.x, -o.y);
  if (dc && oldFont) WKGSelect(dc, oldFont);
}
