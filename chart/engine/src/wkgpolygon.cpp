/*
 * Builds polygon outlines and turns their float corners into integer device points. Corners come
 * from a stock shape number passed to the constructor, or from text that WKGParsePolygonText
 * reads, such as the texts WKGBuiltInPolygonText hands out. The polygon owns its corners in
 * m_coordinates, and m_pPoints is a buffer derived from them. GetPoints, PlaceAt and FitToRect all
 * write that one buffer by different rules, so it holds the result of whichever filled it last.
 * m_bDirty tells GetPoints whether the buffer has to be rebuilt.
 */
#include <chart/wkgpolygon.h>

#include <platform/cnumber.h>
#include <platform/mbstring.h>
#include <chart/wkgdata.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr double kPi = 3.1415926;

// Device coordinates stay far inside the integer range.
LONG ToCoord(double v) {
  // NaN is the one value unequal to itself. It has to be caught here, because both range tests
  // below are false for it and converting it to an integer is undefined.
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  // The conversion drops the fraction towards zero: 7.5 gives 7 and -4.5 gives -4. Callers add 0.5
  // beforehand.
  return (LONG)v;
}

// One named outline, keyed by type and name together. The text holds the corner count, then that
// many "x y" pairs, and the last pair repeats the first to close the outline; the count includes
// the repeat.
struct BuiltIn {
  const char* type;
  const char* name;
  const char* text;
};

// The WIGETS outlines use whole units up to 8 from the origin, while the LINE_ENDS outlines span
// about one unit, so the two groups need very different scales when placed.
const BuiltIn kBuiltIns[] = {
    {"WIGETS", "STAR", "11\r\n0 -8\r\n3 -3\r\n8 -2\r\n4 1\r\n3 8\r\n0 4\r\n-3 8\r\n-4 1\r\n-8 -2\r\n-3 -3\r\n0 -8\r\n"},
    {"WIGETS", "HEX", "6\r\n0 -8\r\n8 -2\r\n3 8\r\n-3 8\r\n-8 -2\r\n0 -8\r\n"},
    {"WIGETS", "SQUARE", "5\r\n-6 -6\r\n6 -6\r\n6 6\r\n-6 6\r\n-6 -6\r\n"},
    {"WIGETS", "CIRCLE",
     "13\r\n-3 -8\r\n3 -8\r\n6 -6\r\n8 -3\r\n8 3\r\n6 6\r\n3 8\r\n-3 8\r\n-6 6\r\n-8 3\r\n-8 -3\r\n-6 -6\r\n-3 -8\r\n"},
    {"WIGETS", "DIAMOND", "5\r\n0 -6\r\n6 0\r\n0 6\r\n-6 0\r\n0 -6\r\n"},
    {"WIGETS", "CROSS",
     "13\r\n-5 -8\r\n0 -3\r\n5 -8\r\n8 -5\r\n3 0\r\n8 5\r\n5 8\r\n0 3\r\n-5 8\r\n-8 5\r\n-3 0\r\n-8 -5\r\n-5 -8\r\n"},
    {"WIGETS", "PLUS",
     "13\r\n-2 -8\r\n2 -8\r\n2 -2\r\n8 -2\r\n8 2\r\n2 2\r\n2 8\r\n-2 8\r\n-2 2\r\n-8 2\r\n-8 -2\r\n-2 -2\r\n-2 -8\r\n"},
    {"WIGETS", "TRIANGLE", "4\r\n0 -6\r\n8 4\r\n-8 4\r\n0 -6\r\n"},
    {"LINE_ENDS", "ARROWA",
     "7\r\n0.00125 -0.00125\r\n-0.99875 0.99875\r\n-0.81375 0.09375\r\n-0.99875 -0.00125\r\n-0.81375 -0.09125\r\n"
     "-0.99875 -1.00625\r\n0.00125 -0.00125\r\n"},
    {"LINE_ENDS", "TAILA",
     "15\r\n0.995 0.0025\r\n0.76 0.9975\r\n0.5 0.9975\r\n0.745 0.0025\r\n0.51 0.0025\r\n0.23 0.9975\r\n"
     "1.30104e-016 0.9975\r\n0.23 -0.0025\r\n-0.005 -0.9975\r\n0.235 -0.9975\r\n0.51 0.0025\r\n0.75 0.0025\r\n"
     "0.5 -0.9975\r\n0.76 -0.9975\r\n0.995 0.0025\r\n"},
    {"LINE_ENDS", "ENDBLOB",
     "31\r\n0.4275 -0.2425\r\n0.4975 0.0025\r\n0.24625 0.00375\r\n0.2125 0.1225\r\n0.1175 0.2125\r\n"
     "-0.0075 0.2525\r\n-0.00375 -0.23625\r\n-0.1225 -0.2125\r\n-0.2125 -0.1225\r\n-0.2525 -0.0025\r\n"
     "-0.4925 0.0025\r\n-0.4325 0.2425\r\n-0.2475 0.4375\r\n-0.0075 0.4925\r\n0.2325 0.4325\r\n"
     "0.4325 0.2475\r\n0.4975 0.0025\r\n0.24625 0.0025\r\n0.2125 -0.1175\r\n0.1175 -0.2175\r\n"
     "-0.0025 -0.2375\r\n-0.00875 0.2525\r\n-0.1275 0.2125\r\n-0.2125 0.1225\r\n-0.25375 -0.00125\r\n"
     "-0.4925 0.0025\r\n-0.4325 -0.2425\r\n-0.2475 -0.4275\r\n-0.0125 -0.4925\r\n0.2425 -0.4325\r\n"
     "0.4275 -0.2425\r\n"},
};

// The index of a name is the shape number the WKGCompiledPolygon constructor switches on, so the
// order here and the case labels there must change together, as must the bound of 7 in
// WKGStockShapeNumber.
const char* const kStockNames[] = {"BOX", "CIRCLE", "TRIANGLE", "FLASH", "HEXAGON", "PENTAGON", "DIAMOND"};

}  // namespace

// The returned text is a string literal: callers must not free or change it. Upper and lower case
// are treated alike, unlike in WKGStockShapeNumber.
const char* WKGBuiltInPolygonText(const char* name, const char* resourceType) {
  if (!name || !resourceType) return nullptr;
  for (const BuiltIn& b : kBuiltIns)
    if (_stricmp(b.type, resourceType) == 0 && _stricmp(b.name, name) == 0) return b.text;  // ASCII names
  return nullptr;
}

// Returns 7 for a null or unknown name; the constructor has no case for 7 and falls to its default
// square, the same shape BOX gets through 0.
int WKGStockShapeNumber(const char* name) {
  if (!name) return 7;
  for (int i = 0; i < 7; ++i)
    if (std::strcmp(kStockNames[i], name) == 0) return i;
  return 7;
}

namespace {
// Skips blanks and line ends inside [p, end).
const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')) ++p;
  return p;
}

// Reads one number of the "%g" form from [p, end) without reading past end.
bool ReadNumber(const char*& p, const char* end, double& out, bool integer) {
  p = SkipBlanks(p, end);
  if (p >= end) return false;
  size_t n = std::min<size_t>((size_t)(end - p), 64);
  // The copy supplies a terminating null. The conversions stop at the first character that does
  // not fit a number, so on the raw buffer they could run past end.
  std::string token(p, n);
  char* stop = nullptr;
  if (integer) {
    long v = std::strtol(token.c_str(), &stop, 10);
    if (stop == token.c_str()) return false;
    out = (double)v;
  } else {
    double v = quilex::CStrtod(token.c_str(), &stop);
    if (stop == token.c_str()) return false;
    out = v;
  }
  p += (stop - token.c_str());
  return true;
}
}  // namespace

// Corners are appended to what out already holds, and those read before a failure stay in it, so a
// caller should drop the polygon on false. A count of 0 succeeds without adding a corner, and text
// after the last pair is ignored.
bool WKGParsePolygonText(const char* text, size_t length, WKGCompiledPolygon& out) {
  if (!text) return false;
  const char* p = text;
  const char* end = text + length;
  double countValue;
  if (!ReadNumber(p, end, countValue, true)) return false;
  // Every pair takes at least four bytes ("0 0 "): a count the text cannot
  // hold is refused before anything is built.
  if (countValue < 0 || countValue > (double)length) return false;
  int count = (int)countValue;
  for (int i = 0; i < count; ++i) {
    double x, y;
    if (!ReadNumber(p, end, x, false) || !ReadNumber(p, end, y, false)) return false;
    // Tested after narrowing, because a value such as 1e39 is finite as a double but infinite as a
    // float.
    float fx = (float)x, fy = (float)y;
    if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
    out.AddPoint(fx, fy);
  }
  return true;
}

WKGCompiledPolygon::WKGCompiledPolygon(int shape) {
  switch (shape) {
    // Eighteen corners give a step of 20 degrees, so the circle is a polygon of 19 points
    // including the closing one.
    case 1: AddRegularPoints(18); break;
    case 2: {
      const float pts[][2] = {{0, -50}, {25, 50}, {-25, 50}, {0, -50}};
      for (auto& q : pts) AddPoint(q[0], q[1]);
      break;
    }
    case 3: {
      const float pts[][2] = {{-25, -10}, {-15, -5}, {0, -10}, {15, -5},  {25, -10}, {20, -3},
                              {25, 0},    {20, 3},   {25, 10}, {15, 5},   {0, 10},   {-15, 5},
                              {-25, 10},  {-20, 3},  {-25, 0}, {-20, -3}, {-25, -10}};
      for (auto& q : pts) AddPoint(q[0], q[1]);
      break;
    }
    case 4: AddRegularPoints(6); break;
    case 5: AddRegularPoints(5); break;
    case 6: {
      const float pts[][2] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}};
      for (auto& q : pts) AddPoint(q[0], q[1]);
      break;
    }
    // Takes 0, 7 and any other number without a case of its own.
    default: {
      const float pts[][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
      for (auto& q : pts) AddPoint(q[0], q[1]);
      break;
    }
  }
  EnsureCapacity();
  GetPoints();
}

WKGCompiledPolygon::~WKGCompiledPolygon() {
  // GetNext moves pos on before the corner is deleted; the list itself does not free what its
  // pointers refer to.
  for (POSITION pos = m_coordinates.GetHeadPosition(); pos;)
    delete static_cast<WKGCoordinate*>(m_coordinates.GetNext(pos));
  m_coordinates.RemoveAll();
}

// Capacity grows in blocks of 128 and never shrinks: 129 corners give (129 + 127) / 128 = 2
// blocks, or 256 points. Growing zeroes the whole buffer and may move it, so the caller must
// refill it and must not keep older pointers into it.
void WKGCompiledPolygon::EnsureCapacity() {
  int n = GetPointCount();
  if (n > m_nCapacity || m_nCapacity == 0) {
    int c = std::max(128, ((n + 127) / 128) * 128);
    if (c > m_nCapacity) {
      m_pPoints.assign((size_t)c, POINT{0, 0});
      m_nCapacity = c;
    }
  }
}

// Takes ownership of c, which the destructor deletes. The point buffer is not enlarged until the
// next method that fills it.
void WKGCompiledPolygon::AddCoordinate(WKGCoordinate* c) {
  m_coordinates.AddTail(c);
  m_bDirty = 1;
}

// Places corners on a circle of radius 100 around (-50, -50), starting at (-50, 50). The step is a
// whole number of degrees, so a count that does not divide 360 yields extra corners: 7 gives a
// step of 51 and eight corners, at 0 to 357 degrees, before the closing one.
void WKGCompiledPolygon::AddRegularPoints(int corners) {
  if (corners <= 0) return;
  int step = 360 / corners;
  if (step <= 0) step = 1;
  bool first = true;
  float fx = 0, fy = 0;
  for (int angle = 0; angle < 360; angle += step) {
    double theta = angle / 180.0 * kPi;
    float s = (float)std::sin(theta);
    float c = (float)std::cos(theta);
    float x = s * 100.0f - 50.0f;
    float y = c * 100.0f - 50.0f;
    if (first) {
      fx = x;
      fy = y;
      first = false;
    }
    AddPoint(x, y);
  }
  // Repeats the stored first corner instead of computing one for 360 degrees, so both ends are
  // exactly equal.
  if (!first) AddPoint(fx, fy);
}

// The angle is in degrees and takes effect in PlaceAt; GetPoints and FitToRect ignore it. The
// second argument is unused.
void WKGCompiledPolygon::SetRotation(double degrees, int) {
  if (std::fabs(degrees) != 0.0) {
    m_bRotate = 1;
    m_dAngle = degrees;
  } else {
    m_bRotate = 0;
    m_dAngle = 0.0;
  }
  m_bDirty = 1;
}

// Rebuilds the points unscaled and unrotated, but only when dirty. After PlaceAt or FitToRect it
// returns their result until a corner is added or the rotation is set.
POINT* WKGCompiledPolygon::GetPoints() {
  if (m_bDirty) {
    EnsureCapacity();
    int i = 0;
    for (POSITION pos = m_coordinates.GetHeadPosition(); pos; ++i) {
      auto* c = static_cast<WKGCoordinate*>(m_coordinates.GetNext(pos));
      m_pPoints[i] = POINT{ToCoord(c->m_x + 0.5), ToCoord(c->m_y + 0.5)};
    }
    m_bDirty = 0;
  }
  return GetPointArray();
}

// Scales, rotates and then shifts each corner, cutting to whole units after each of the first two
// steps. With scale 1, 45 degrees and the origin at (100, 100), corner (10, 0) turns into (7, -7)
// and lands on (107, 93).
void WKGCompiledPolygon::PlaceAt(float x0, float y0) {
  EnsureCapacity();
  bool rotate = m_bRotate && m_dAngle != 0.0;
  double sn = 0.0, cs = 1.0;
  if (rotate) {
    double theta = m_dAngle / 180.0 * kPi;
    sn = std::sin(theta), cs = std::cos(theta);
  }
  // trunc by a conversion where the value fits (a zero's sign, the only
  // difference, is lost in the sums below)
  auto trunc = [](double v) { return std::fabs(v) < 1e15 ? (double)(long long)v : std::trunc(v); };
  int i = 0;
  for (POSITION pos = m_coordinates.GetHeadPosition(); pos; ++i) {
    auto* c = static_cast<WKGCoordinate*>(m_coordinates.GetNext(pos));
    double X = trunc(c->m_x * m_dScaleX + 0.5);
    double Y = trunc(c->m_y * m_dScaleY + 0.5);
    if (rotate) {
      // Both results need the unrotated X and Y, hence the temporaries.
      double rx = trunc(X * cs + Y * sn);
      double ry = trunc(Y * cs - X * sn);
      X = rx;
      Y = ry;
    }
    m_pPoints[i] = POINT{ToCoord(X + x0 + 0.5), ToCoord(Y + y0 + 0.5)};
  }
  m_bDirty = 0;
}

// Stretches the outline's bounding box over r, ignoring scale and rotation. The y axis is flipped:
// the smallest y lands on r->bottom. For the stock diamond in a rectangle from (0, 0) to (100,
// 50), corner (0, -10) gives fx 0.5 and fy 0, hence the point (50, 50). A null rectangle or an
// empty polygon leaves the buffer as it was.
POINT* WKGCompiledPolygon::FitToRect(const RECT* r) {
  if (!r || GetPointCount() == 0) return GetPointArray();
  EnsureCapacity();
  CScale xs, ys;
  for (POSITION pos = m_coordinates.GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGCoordinate*>(m_coordinates.GetNext(pos));
    xs.IncludeValue((double)c->m_x);
    ys.IncludeValue((double)c->m_y);
  }
  double xspan = xs.m_dMax - xs.m_dMin, yspan = ys.m_dMax - ys.m_dMin;
  // Converting before subtracting keeps a very wide rectangle from overflowing LONG.
  double W = (double)r->right - r->left, H = (double)r->bottom - r->top;
  int i = 0;
  for (POSITION pos = m_coordinates.GetHeadPosition(); pos; ++i) {
    auto* c = static_cast<WKGCoordinate*>(m_coordinates.GetNext(pos));
    // A zero span maps to the rectangle's centre line.
    double fx = xspan != 0.0 ? (c->m_x - xs.m_dMin) / xspan : 0.5;
    double fy = yspan != 0.0 ? (c->m_y - ys.m_dMin) / yspan : 0.5;
    m_pPoints[i] = POINT{ToCoord(r->left + std::trunc(fx * W + 0.5)), ToCoord(r->bottom - std::trunc(fy * H + 0.5))};
  }
  m_bDirty = 0;
  return GetPointArray();
}
