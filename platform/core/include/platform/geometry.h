// CPoint, CSize and CRect: the geometry classes over POINT, SIZE and RECT,
// and the plain rectangle functions.
//
// Rectangles exclude their right and bottom edges: a point lies in a rectangle
// when left <= x < right and top <= y < bottom.  A rectangle is empty when its
// width or height is zero or negative.
#pragma once

#include <platform/types.h>  // IWYU pragma: keep

// ---- plain rectangle functions ------------------------------------------------------
inline BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  // A null rectangle is reported with FALSE and nothing is written, a rule the other writing
  // functions here follow too.
  if (!r) return FALSE;
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
  return TRUE;
}
inline BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
// With either pointer null nothing is copied, so dst keeps its old edges.
inline BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// Null counts as empty, and so does a rectangle with swapped edges: {30,0,10,5} is empty until its
// edges are put in order.
inline BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }
// {0,0,10,10} holds (9,9) but not (10,9). An empty or swapped rectangle holds no point, since no x
// or y can meet both tests.
inline BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
inline BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Both edges of an axis move, so the width changes by twice dx: {10,10,20,20} by (2,3) becomes
// {8,7,22,23}. Negative amounts shrink, and nothing stops the edges from crossing.
inline BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
// Compares edges, not areas: two empty rectangles at different places differ. A null pointer
// equals nothing, not even another null.
inline BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// The common part; an empty result leaves dst empty (0,0,0,0) and gives FALSE.
inline BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // The inner edges win: the larger left and top, the smaller right and bottom. The result is
  // built in a local so that dst may be a or b, as in CRect::operator&=. Rectangles that only
  // touch, {0,0,10,10} and {10,0,20,10}, give left 10 and right 10, which is empty.
  RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
         a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
// The smallest rectangle holding both; empty rectangles do not count.
inline BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Empty inputs are sorted out before the edges are compared; otherwise {0,0,0,0} joined with
  // {50,50,60,60} would stretch the result to the origin.
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (ea) {
    *dst = *b;
    return TRUE;
  }
  if (eb) {
    *dst = *a;
    return TRUE;
  }
  // Both inputs are read in full before dst is written, so dst may be either of them.
  RECT r{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
         a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
  *dst = r;
  return TRUE;
}
// a minus b, where the difference is still a rectangle: b must span a whole
// side of a, else the result is a itself.  FALSE when nothing is left.
inline BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Starts from a and cuts at most one edge. Working on a copy lets dst be a or b.
  RECT r = *a;
  RECT common;
  if (IsRectEmpty(a)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  // Without an overlap r is still a, and the call returns TRUE with a unchanged.
  if (IntersectRect(&common, a, b)) {
    // The tests use the common part, so b may reach beyond a. For a {0,0,100,50} and b
    // {-5,-5,200,20} the common part is {0,0,100,20}: full width, not full height.
    const bool fullWidth = common.left == a->left && common.right == a->right;
    const bool fullHeight = common.top == a->top && common.bottom == a->bottom;
    if (fullWidth && fullHeight) {
      SetRectEmpty(dst);
      return FALSE;
    }
    if (fullWidth) {
      // In that example the tops agree, so the top moves to 20 and {0,20,100,50} remains. A band
      // through the middle touches neither edge and would leave two pieces, so a stays whole.
      if (common.top == a->top) r.top = common.bottom;
      else if (common.bottom == a->bottom) r.bottom = common.top;
    } else if (fullHeight) {
      // The same cut turned sideways: a full-height strip at the left or right edge moves that
      // edge inward.
      if (common.left == a->left) r.left = common.right;
      else if (common.right == a->right) r.right = common.left;
    }
  }
  *dst = r;
  return TRUE;
}

// Declared early because CSize and CPoint have operators returning a CRect; their bodies follow
// the class, where the type is complete.
class CRect;

// ---- CSize -----------------------------------------------------------------------------
class CSize : public tagSIZE {
 public:
  CSize() noexcept : tagSIZE{0, 0} {}
  CSize(int x, int y) noexcept : tagSIZE{x, y} {}
  CSize(SIZE s) noexcept : tagSIZE(s) {}
  explicit CSize(POINT p) noexcept : tagSIZE{p.x, p.y} {}
  // The low word is cx and the high word cy. The SHORT casts keep the sign: 0xFFFE0005 gives cx 5
  // and cy -2.
  explicit CSize(DWORD packed) noexcept : tagSIZE{(SHORT)(packed & 0xFFFF), (SHORT)((packed >> 16) & 0xFFFF)} {}

  void SetSize(int x, int y) noexcept { cx = x, cy = y; }
  // symmetric: either side may be the plain structure
  friend bool operator==(const SIZE& a, const SIZE& b) noexcept { return a.cx == b.cx && a.cy == b.cy; }
  friend bool operator!=(const SIZE& a, const SIZE& b) noexcept { return a.cx != b.cx || a.cy != b.cy; }
  void operator+=(SIZE s) noexcept { cx += s.cx, cy += s.cy; }
  void operator-=(SIZE s) noexcept { cx -= s.cx, cy -= s.cy; }
  CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const noexcept { return CSize(-cx, -cy); }
  // Only declared here, as CPoint is not yet complete; the body follows that class.
  inline class CPoint operator+(POINT p) const noexcept;
  inline class CPoint operator-(POINT p) const noexcept;
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

// ---- CPoint ----------------------------------------------------------------------------
class CPoint : public tagPOINT {
 public:
  CPoint() noexcept : tagPOINT{0, 0} {}
  CPoint(int x0, int y0) noexcept : tagPOINT{x0, y0} {}
  CPoint(POINT p) noexcept : tagPOINT(p) {}
  explicit CPoint(SIZE s) noexcept : tagPOINT{s.cx, s.cy} {}
  // From a packed mouse-message lParam: signed low and high words.
  explicit CPoint(LPARAM packed) noexcept : tagPOINT{(SHORT)(packed & 0xFFFF), (SHORT)((packed >> 16) & 0xFFFF)} {}

  void Offset(int dx, int dy) noexcept { x += dx, y += dy; }
  void Offset(POINT p) noexcept { Offset(p.x, p.y); }
  void Offset(SIZE s) noexcept { Offset(s.cx, s.cy); }
  void SetPoint(int x0, int y0) noexcept { x = x0, y = y0; }
  friend bool operator==(const POINT& a, const POINT& b) noexcept { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const POINT& a, const POINT& b) noexcept { return a.x != b.x || a.y != b.y; }
  void operator+=(SIZE s) noexcept { x += s.cx, y += s.cy; }
  void operator-=(SIZE s) noexcept { x -= s.cx, y -= s.cy; }
  void operator+=(POINT p) noexcept { x += p.x, y += p.y; }
  void operator-=(POINT p) noexcept { x -= p.x, y -= p.y; }
  CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const noexcept { return CPoint(-x, -y); }
  CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
  // The difference of two points is a distance, hence a CSize: (30,40) minus (10,15) is 20 by 25.
  // Subtracting a SIZE gives a point instead.
  CSize operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

inline CPoint CSize::operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
inline CPoint CSize::operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }

// ---- CRect -----------------------------------------------------------------------------
class CRect : public tagRECT {
 public:
  CRect() noexcept : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) noexcept : tagRECT{l, t, r, b} {}
  CRect(const RECT& r) noexcept : tagRECT(r) {}
  // A null pointer gives the all-zero rectangle, so the operators that build a CRect from a
  // pointer accept null.
  CRect(const RECT* r) noexcept : tagRECT(r ? *r : RECT{0, 0, 0, 0}) {}
  // Right and bottom are position plus size, so Width() gives back cx: (10,20) with 30 by 40 is
  // {10,20,40,60}.
  CRect(POINT p, SIZE s) noexcept : tagRECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT topLeft, POINT bottomRight) noexcept : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative while left and right are swapped; NormalizeRect puts them in order.
  int Width() const noexcept { return right - left; }
  int Height() const noexcept { return bottom - top; }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  // Views left and top as a CPoint in place, which relies on the two fields being adjacent and on
  // CPoint adding no data. Writing through the reference moves this corner only, so the size
  // changes.
  CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void SwapLeftRight() noexcept {
    LONG t = left;
    left = right;
    right = t;
  }

  // Lets a CRect be passed where a RECT pointer is wanted; the callee then works on this object
  // itself. A const CRect yields only the read-only pointer.
  operator LPRECT() noexcept { return this; }
  operator LPCRECT() const noexcept { return this; }

  // The :: is needed in these wrappers: without it the name would find the member, which hides the
  // plain function.
  BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
  // Stricter than empty: {5,5,5,5} is empty but not null.
  BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT p) const noexcept { return ::PtInRect(this, p); }

  void SetRect(int l, int t, int r, int b) noexcept { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) noexcept {
    ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() noexcept { ::SetRectEmpty(this); }
  // A null src leaves the rectangle as it is, unlike the constructor from a pointer, which gives
  // zeros.
  void CopyRect(LPCRECT src) noexcept { ::CopyRect(this, src); }
  BOOL EqualRect(LPCRECT r) const noexcept { return ::EqualRect(this, r); }

  void InflateRect(int dx, int dy) noexcept { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE s) noexcept { ::InflateRect(this, s.cx, s.cy); }
  // The fields of r are margins, one per edge, not a position. r must not be null, as it is read
  // without a check.
  void InflateRect(LPCRECT r) noexcept { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
  void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
  // Deflating too far crosses the edges: {0,0,10,10} by 6 gives {6,6,4,4}, which counts as empty.
  void DeflateRect(int dx, int dy) noexcept { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(SIZE s) noexcept { ::InflateRect(this, -s.cx, -s.cy); }
  void DeflateRect(LPCRECT r) noexcept { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
  void DeflateRect(int l, int t, int r, int b) noexcept { left += l, top += t, right -= r, bottom -= b; }

  void OffsetRect(int dx, int dy) noexcept { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) noexcept { ::OffsetRect(this, p.x, p.y); }
  void OffsetRect(SIZE s) noexcept { ::OffsetRect(this, s.cx, s.cy); }
  // Bottom is set first because Height() still needs the old top: top 10, bottom 30 moved to 50
  // gives bottom 70, then top 50. In the other order the height would come out as -20.
  void MoveToY(int y) noexcept { bottom = Height() + y, top = y; }
  void MoveToX(int x) noexcept { right = Width() + x, left = x; }
  void MoveToXY(int x, int y) noexcept { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
  // Each axis is handled separately, so {30,5,10,20} becomes {10,5,30,20} with top and bottom
  // untouched.
  void NormalizeRect() noexcept {
    if (left > right) SwapLeftRight();
    if (top > bottom) {
      LONG t = top;
      top = bottom;
      bottom = t;
    }
  }

  BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept { return ::SubtractRect(this, a, b); }

  // Takes a plain RECT and copies its edges as they stand, swapped ones included.
  CRect& operator=(const RECT& r) noexcept {
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    return *this;
  }
  friend bool operator==(const RECT& a, const RECT& b) noexcept { return ::EqualRect(&a, &b) != 0; }
  friend bool operator!=(const RECT& a, const RECT& b) noexcept { return ::EqualRect(&a, &b) == 0; }
  void operator+=(POINT p) noexcept { OffsetRect(p); }
  void operator+=(SIZE s) noexcept { OffsetRect(s); }
  // A rectangle pointer adds margins, whereas a point or size shifts: {10,10,20,20} with margins
  // {1,2,3,4} becomes {9,8,23,24}.
  void operator+=(LPCRECT r) noexcept { InflateRect(r); }
  void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
  void operator-=(LPCRECT r) noexcept { DeflateRect(r); }
  // The rectangle is both source and destination here. Without an overlap it becomes {0,0,0,0}.
  void operator&=(const RECT& r) noexcept { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) noexcept { ::UnionRect(this, this, &r); }

  CRect operator+(POINT p) const noexcept {
    CRect r(*this);
    r.OffsetRect(p);
    return r;
  }
  CRect operator-(POINT p) const noexcept {
    CRect r(*this);
    r.OffsetRect(-p.x, -p.y);
    return r;
  }
  CRect operator+(SIZE s) const noexcept {
    CRect r(*this);
    r.OffsetRect(s);
    return r;
  }
  CRect operator-(SIZE s) const noexcept {
    CRect r(*this);
    r.OffsetRect(-s.cx, -s.cy);
    return r;
  }
  CRect operator+(LPCRECT d) const noexcept {
    CRect r(*this);
    r.InflateRect(d);
    return r;
  }
  CRect operator-(LPCRECT d) const noexcept {
    CRect r(*this);
    r.DeflateRect(d);
    return r;
  }
  // The BOOL of the plain function is dropped; a caller learns of a missing overlap from
  // IsRectEmpty on the result.
  CRect operator&(const RECT& b) const noexcept {
    CRect r;
    ::IntersectRect(&r, this, &b);
    return r;
  }
  CRect operator|(const RECT& b) const noexcept {
    CRect r;
    ::UnionRect(&r, this, &b);
    return r;
  }
};

// Copies the rectangle and hands over to CRect's own operator, so the operand order does not
// matter.
inline CRect CSize::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
// The rectangle is shifted back by the size, although the size stands on the left: 3 by 4 minus
// {10,10,20,20} gives {7,6,17,16}.
inline CRect CSize::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }
inline CRect CPoint::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
inline CRect CPoint::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }

// A data member or virtual function added to one of these classes would stop the build here. The
// corner references of CRect depend on the equal sizes.
static_assert(sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE) && sizeof(CRect) == sizeof(RECT),
              "the geometry classes add no data");
