// The rectangle functions and the geometry classes: edges, empty rectangles
// and the cases where a result cannot be a rectangle.
#include <gtest/gtest.h>

#include <platform/types.h>

namespace {

TEST(GeometryTest, RectangleFunctionsKeepRightAndBottomEdgesOutside) {
  const CRect r(10, 20, 30, 40);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 25)));
  EXPECT_FALSE(r.PtInRect(CPoint(15, 40)));
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 4, 9).IsRectEmpty());
  EXPECT_FALSE(CRect(5, 5, 4, 9).IsRectNull());

  struct Case {
    RECT a, b, intersect, unite, subtract;
    BOOL intersects, subtracts;
  };
  const Case cases[] = {
      // overlapping corner: the difference is not a rectangle, so it is a itself
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}, {0, 0, 10, 10}, TRUE, TRUE},
      // disjoint
      {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 0, 0}, {0, 0, 30, 10}, {0, 0, 10, 10}, FALSE, TRUE},
      // b spans the whole height of a's left part
      {{0, 0, 10, 10}, {-5, -5, 4, 15}, {0, 0, 4, 10}, {-5, -5, 10, 15}, {4, 0, 10, 10}, TRUE, TRUE},
      // b spans the whole width of a's bottom part
      {{0, 0, 10, 10}, {0, 6, 10, 10}, {0, 6, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 6}, TRUE, TRUE},
      // b covers a
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, {0, 0, 0, 0}, TRUE, FALSE},
      // empty rectangles do not count in a union
      {{0, 0, 0, 0}, {3, 3, 5, 5}, {0, 0, 0, 0}, {3, 3, 5, 5}, {0, 0, 0, 0}, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.left << "," << c.a.top << "," << c.a.right << "," << c.a.bottom << " / "
                                    << c.b.left << "," << c.b.top << "," << c.b.right << "," << c.b.bottom);
    RECT out{-1, -1, -1, -1};
    EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersects);
    EXPECT_EQ(CRect(out), c.intersect);
    UnionRect(&out, &c.a, &c.b);
    EXPECT_EQ(CRect(out), c.unite);
    EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.subtracts);
    EXPECT_EQ(CRect(out), c.subtract);
    EXPECT_EQ(CRect(c.a) & c.b, CRect(c.intersect));
    EXPECT_EQ(CRect(c.a) | c.b, CRect(c.unite));
  }
  EXPECT_FALSE(IntersectRect(nullptr, &cases[0].a, &cases[0].b));
}

TEST(GeometryTest, ClassesCombinePointsSizesAndRectangles) {
  CRect r(CPoint(10, 20), CSize(30, 40));
  EXPECT_EQ(r, CRect(10, 20, 40, 60));
  EXPECT_EQ(r.Size(), CSize(30, 40));
  EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));
  r.TopLeft() = CPoint(0, 0);  // a reference into the rectangle
  EXPECT_EQ(r, CRect(0, 0, 40, 60));
  r.BottomRight() -= CSize(10, 10);
  EXPECT_EQ(r, CRect(0, 0, 30, 50));
  EXPECT_EQ(r + CPoint(1, 2), CRect(1, 2, 31, 52));
  EXPECT_EQ(r - CSize(1, 2), CRect(-1, -2, 29, 48));
  const RECT margins{1, 2, 3, 4};
  EXPECT_EQ(r + &margins, CRect(-1, -2, 33, 54));
  EXPECT_EQ(r - &margins, CRect(1, 2, 27, 46));
  r.DeflateRect(5, 5);
  EXPECT_EQ(r, CRect(5, 5, 25, 45));
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(4, 3, 28, 49));
  CRect n(10, 10, 0, 0);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(0, 0, 10, 10));
  n &= CRect(5, 5, 20, 20);
  EXPECT_EQ(n, CRect(5, 5, 10, 10));
  n |= CRect(0, 0, 1, 1);
  EXPECT_EQ(n, CRect(0, 0, 10, 10));
  EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
  EXPECT_EQ(CPoint(5, 7) + CSize(1, 1), CPoint(6, 8));
  // A mouse message's lParam carries signed coordinates.
  EXPECT_EQ(CPoint((LPARAM)MAKELONG(-3, 9)), CPoint(-3, 9));
  LPCRECT p = n;
  EXPECT_EQ(p->right, 10);
}

}  // namespace
