// Small helpers shared by the display's renderers.
#pragma once

#include <chart/wkgdisplay.h>
#include <platform/cdc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace wkgrender {

constexpr double kEps = DBL_EPSILON;

// Truncation toward zero of a pixel coordinate, NaN as 0 and far values held
// within what the drawing layer takes.
inline int T(double v) {
  if (!(v == v)) return 0;
  return (int)std::max(-1.0e9, std::min(1.0e9, v));
}

// An angle in degrees brought into [0, 360) by a remainder (subtracting
// whole turns would never end for angles where 360 is below their
// precision); 0 for an angle that is no number.
inline double DegreesInOneTurn(double deg) {
  double d = std::fmod(deg, 360.0);
  if (d < 0) d += 360;
  return d >= 0 && d < 360 ? d : 0;
}

// Whether the axis type draws its front plane shifted (pseudo-3D classic).
inline bool IsoFrontAxis(unsigned a) { return a == 0x0b || a == 0x0d || a == 0x14 || a == 0x15; }

// Restores the pen and brush a drawing found selected; declared after the
// drawing's own pens and brushes so that it runs before they are deleted.
struct Selected {
  explicit Selected(CDC* dc)
      : hdc(dc->GetSafeHdc()),
        pen(::SelectObject(hdc, ::GetStockObject(BLACK_PEN))),
        brush(::SelectObject(hdc, ::GetStockObject(NULL_BRUSH))) {}
  ~Selected() {
    ::SelectObject(hdc, pen);
    ::SelectObject(hdc, brush);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  HDC hdc;
  HGDIOBJ pen, brush;
};

// Keeps the chart's hit recording switched off for a drawing whose hit areas
// the caller registers itself, and puts the flag back.
template <class Chart>
struct HitRecordingOff {
  explicit HitRecordingOff(Chart* c) : chart(c), was(c ? c->GetRecordHitAreas() : 0) {
    if (chart) chart->SetRecordHitAreas(0);
  }
  ~HitRecordingOff() {
    if (chart) chart->SetRecordHitAreas(was);
  }
  HitRecordingOff(const HitRecordingOff&) = delete;
  HitRecordingOff& operator=(const HitRecordingOff&) = delete;
  Chart* chart;
  int was;
};

}  // namespace wkgrender

namespace wkgrender {
// The two families of isometric axis types: the floor recedes to the right
// (and the types without a family of their own) or to the left.
inline bool RightReceding(unsigned a) { return a == 0x00 || a == 0x01 || a == 0x05 || a == 0x07; }
inline bool LeftReceding(unsigned a) { return a == 0x04 || a == 0x06; }
}  // namespace wkgrender

// What every bar renderer computes first: the plot (shifted into the front
// plane of pseudo-3D axes), the shape kind, the baseline and the scale.
struct WKGraphDisplay::BarFrame {
  RECT p;
  int shape;
  bool log;
  double mn, mx, b, ppu;
  double Level(double v) const { return log ? (v > 0 ? std::log10(v) : b) : v; }
  // The box of a bar that starts `from` pixels across the bars (from the
  // plot's left for vertical bars, up from its bottom for horizontal ones), is
  // w wide, and spans the value-axis offsets v0 to v1 (pixels up from the
  // bottom, or right of the left edge).
  RECT Box(bool vertical, double from, double w, double v0, double v1) const {
    RECT r;
    if (vertical) {
      r.left = wkgrender::T(p.left + from);
      r.right = wkgrender::T(r.left + w);
      r.top = wkgrender::T(p.bottom - v1 + 0.5);
      r.bottom = wkgrender::T(p.bottom - v0 + 0.5);
    } else {
      r.bottom = wkgrender::T(p.bottom - from);
      r.top = wkgrender::T(r.bottom - w);
      r.left = wkgrender::T(p.left + v0 + 0.5);
      r.right = wkgrender::T(p.left + v1 + 0.5);
    }
    return r;
  }
};

struct WKGraphDisplay::IsoFrame {
  RECT bk;
  int r0;
  bool rightFam, log;
  double Q, S, P, base, ppu;
  std::vector<std::pair<double, int>> order;  // (average, group), drawn in this order
};
