// Colour arithmetic: blending, contrast, HLS on 0..240 and HSL on 0..1.
#include <toolkit/secaux.h>

#include <algorithm>
#include <cmath>

namespace {
// Mixes, lightens and separates colours, and converts them to and from two hue scales, one in
// integers and one in floats. Contrast is measured as a distance between RGB values scaled by
// these weights, which map the channels to 0..195, 0..390 and 0..65, so green counts most and
// white lies about 441 from black. The contrast check hands a colour that is too close to the
// solver, which moves it along a line from black or white. The functions keep no state between
// calls.
constexpr double kWR = 0.764706, kWG = 1.52941, kWB = 0.254902;

double Brightness(COLORREF c) { return ColorDistance(c, 0); }
}  // namespace

// nWeight is the share of c1: a percentage below 100, thousandths from 100 up. So 99 means 99% but
// 100 means 10%, and since only the low byte counts, 255 gives 25.5%. Half the divisor is added to
// round: 255 and 0 at weight 50 give 128.
COLORREF BlendColors(COLORREF c1, COLORREF c2, UINT nWeight) {
  const int w = nWeight & 0xFF;
  const int d = w < 100 ? 100 : 1000;
  const int r = w < 100 ? 50 : 500;
  auto mix = [&](int a, int b) { return ((a * w + b * (d - w) + r) / d) & 0xFF; };
  return RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)), mix(GetBValue(c1), GetBValue(c2)));
}

COLORREF LightenColor(COLORREF c, UINT nAmount) {
  const int n = nAmount & 0xFF;
  auto up = [n](int v) { return std::min(255, v + n); };
  return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

double ColorDistance(COLORREF a, COLORREF b) {
  const double dr = kWR * (int(GetRValue(a)) - int(GetRValue(b)));
  const double dg = kWG * (int(GetGValue(a)) - int(GetGValue(b)));
  const double db = kWB * (int(GetBValue(a)) - int(GetBValue(b)));
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Returns a colour about x away from bg, on the line through fg from black, or from white when
// mirrored. Grey 200 against itself with x 50 gives grey 171.
COLORREF AdjustForContrast(COLORREF fg, COLORREF bg, double x) {
  const double la = Brightness(fg), lb = Brightness(bg);
  // Dark backgrounds need a larger distance: x grows evenly from unchanged at brightness 220 to
  // double at black.
  if (lb < 220) x = x * (2 - lb / 220);
  // Works from white instead of black when fg is the brighter colour and there is room above bg,
  // or when bg is too dark to go x darker. Black on black with x 50 doubles to 100 and comes out
  // as grey 58.
  const bool mirrored = (la > lb && lb < 442 - x) || (la <= lb && lb < x);
  double f[3] = {kWR * GetRValue(fg), kWG * GetGValue(fg), kWB * GetBValue(fg)};
  double b[3] = {kWR * GetRValue(bg), kWG * GetGValue(bg), kWB * GetBValue(bg)};
  static const double kMax[3] = {195, 390, 65};
  if (mirrored)
    for (int i = 0; i < 3; ++i) {
      f[i] = kMax[i] - f[i];
      b[i] = kMax[i] - b[i];
    }
  // The floor avoids dividing by zero when the scaled colour sits at the origin; the direction is
  // then zero and the result stays there.
  const double len = std::max(0.01, std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]));
  double u[3] = {f[0] / len, f[1] / len, f[2] / len};
  // t is how far along the line the point nearest to bg lies, and p2 is the squared distance from
  // bg to that point.
  const double t = b[0] * u[0] + b[1] * u[1] + b[2] * u[2];
  double p2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double p = t * u[i] - b[i];
    p2 += p * p;
  }
  // Rounding can take the radicand a hair below zero.
  const double h = std::sqrt(std::max(0.0, x * x - p2));
  // Of the two points at distance x from bg, this is the one nearer the origin. If the line passes
  // farther away than x, h is 0 and the nearest point is used.
  const double s = t - h;
  double n[3] = {s * u[0], s * u[1], s * u[2]};
  for (int i = 0; i < 3; ++i) {
    if (mirrored) n[i] = kMax[i] - n[i];
    n[i] = std::clamp(n[i], 0.0, kMax[i]);
  }
  auto back = [](double v, double k) { return std::clamp(int(v * k + 0.5), 0, 255); };
  return RGB(back(n[0], 1.3076921065089067), back(n[1], 0.6538469082848942), back(n[2], 3.9230763195267198));
}

// Returns fg unchanged when it is already farther than the scaled distance. Otherwise it passes on
// the unscaled n, because AdjustForContrast applies the same scaling for dark backgrounds itself.
COLORREF EnsureContrast(COLORREF fg, COLORREF bg, int n) {
  double r = n;
  const double lb = Brightness(bg);
  if (lb < 220) r = n * (2 - lb * 0.004545454545454545);
  if (ColorDistance(bg, fg) > r) return fg;
  return AdjustForContrast(fg, bg, n);
}

// Red is hue 0, green 80 and blue 160; greys get saturation 0 and the placeholder hue 160.
// RGB(255, 128, 0) gives hue 20, luminance 120 and saturation 240. Any output pointer may be null.
void SECRGBToHLS(COLORREF rgb, WORD* pHue, WORD* pLum, WORD* pSat) {
  const int R = GetRValue(rgb), G = GetGValue(rgb), B = GetBValue(rgb);
  const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
  const int L = ((mx + mn) * 240 + 255) / 510;
  int H, S;
  if (mx == mn) {
    S = 0;
    H = 160;
  } else {
    const int d = mx - mn;
    const int den = L <= 120 ? mx + mn : 510 - mx - mn;
    S = (d * 240 + den / 2) / den;
    const int half = d / 2;
    const int Rd = ((mx - R) * 40 + half) / d, Gd = ((mx - G) * 40 + half) / d, Bd = ((mx - B) * 40 + half) / d;
    if (R == mx) H = Bd - Gd;
    else if (G == mx) H = 80 + Rd - Bd;
    else H = 160 + Gd - Rd;
    if (H < 0) H += 240;
    if (H > 240) H -= 240;
  }
  if (pHue) *pHue = WORD(H);
  if (pLum) *pLum = WORD(L);
  if (pSat) *pSat = WORD(S);
}

WORD SECHueToRGB(WORD n1, WORD n2, int h) {
  const int m1 = n1, m2 = n2;
  // A negative hue is not wrapped: callers go down to -80 at most, which would wrap to 160..240,
  // where the answer is the low value m1 anyway.
  if (h < 0) return WORD(m1);
  if (h > 240) h -= 240;
  if (h < 40) return WORD(m1 + ((m2 - m1) * h + 20) / 40);
  if (h < 120) return WORD(m2);
  if (h < 160) return WORD(m1 + ((m2 - m1) * (160 - h) + 20) / 40);
  return WORD(m1);
}

COLORREF SECHLSToRGB(WORD wHue, WORD wLum, WORD wSat) {
  const int H = wHue, L = wLum, S = wSat;
  if (S == 0) {
    const int v = std::clamp(L * 255 / 240, 0, 255);
    return RGB(v, v, v);
  }
  // m2 and m1 are the highest and lowest channel on the 0..240 scale. Hue 20, luminance 120,
  // saturation 240 gives 240 and 0, and the three lookups return RGB(255, 128, 0).
  const int m2 = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
  const int m1 = 2 * L - m2;
  auto ch = [&](int h) { return std::clamp((int(SECHueToRGB(WORD(m1), WORD(m2), h)) * 255 + 120) / 240, 0, 255); };
  return RGB(ch(H + 80), ch(H), ch(H - 80));
}

void RGBToHSL(COLORREF rgb, float* pH, float* pS, float* pL) {
  const float r = GetRValue(rgb) * 0.003921569f, g = GetGValue(rgb) * 0.003921569f, b = GetBValue(rgb) * 0.003921569f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float l = (mx + mn) * 0.5f;
  float h = 0, s = 0;
  if (mx != mn) {
    const float d = mx - mn;
    s = l < 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx) h = (g - b) / d;
    else if (g == mx) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h = h * (1.0f / 6.0f);
    if (h < 0) h += 1;
  }
  if (pH) *pH = h;
  if (pS) *pS = s;
  if (pL) *pL = l;
}

float HueToRGB(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * t * 6;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0f / 3.0f - t) * 6;
  return p;
}

COLORREF HSLToRGB(float h, float s, float l) {
  // Truncates instead of rounding, so 0.5 becomes 127.
  auto byte = [](float v) { return std::clamp(int(v * 255), 0, 255); };
  if (s == 0) {
    const int v = byte(l);
    return RGB(v, v, v);
  }
  const float q = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  return RGB(byte(HueToRGB(p, q, h + 1.0f / 3.0f)), byte(HueToRGB(p, q, h)), byte(HueToRGB(p, q, h - 1.0f / 3.0f)));
}

// Each amount runs from -1 to 1: a positive one moves the value that fraction of the way to 1, a
// negative one towards 0. Lightness 0.4 becomes 0.7 with 0.5 and 0.2 with -0.5. Hue is treated the
// same way, so it slides towards an end of its scale and does not rotate.
COLORREF AdjustColorHSL(COLORREF rgb, float dh, float ds, float dl) {
  float h, s, l;
  RGBToHSL(rgb, &h, &s, &l);
  auto apply = [](float v, float c) {
    if (c > 0) v = v + (1 - v) * c;
    else if (c < 0) v = v * (1 + c);
    return std::clamp(v, 0.0f, 1.0f);
  };
  return HSLToRGB(apply(h, dh), apply(s, ds), apply(l, dl));
}
