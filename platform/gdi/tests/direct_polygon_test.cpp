// Convex polygons filled straight into the image give the pixels of the
// Cairo path: slanted faces, triangles, many-sided hulls, edges of slope one
// (the ties of the sampling rule), figures across the clip and the canvas
// edge, solid and hatched brushes with either background mode, with and
// without an outline; concave and crossing figures keep the general path.
// Narrow hatched rectangles of every width as well.
#include <algorithm>
#include <random>
#include <vector>

#include "pixel_support.h"

namespace quilex {
void SetDirectDrawing(bool on);
}

namespace {

std::vector<POINT> Hull(std::vector<POINT> p) {
  std::sort(p.begin(), p.end(), [](POINT a, POINT b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](POINT o, POINT a, POINT b) {
    return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
  };
  std::vector<POINT> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

// The figures of one scene, the same for both ways of drawing.
std::vector<std::vector<POINT>> Figures() {
  std::mt19937 rng(7);
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::vector<POINT>> figs;
  for (int i = 0; i < 300; ++i) {
    int x = r(-10, 150), y = r(-10, 110), w = r(0, 14), h = r(0, 40), dq = r(-6, 6), s = r(-6, 6);
    switch (i % 6) {
      case 0:  // a side face: vertical edges, slanted top and bottom
        figs.push_back({{x, y}, {x, y - h}, {x + dq, y - h - s}, {x + dq, y - s}, {x, y}});
        break;
      case 1:  // a top face: horizontal edges, slanted sides
        figs.push_back({{x, y}, {x + dq, y - s}, {x + dq + w, y - s}, {x + w, y}, {x, y}});
        break;
      case 2:  // slope one and its halves
        figs.push_back({{x, y}, {x + w, y + w}, {x + w + 2 * s, y + w - s}, {x + 2 * s, y - s}});
        break;
      case 3: figs.push_back({{x, y}, {x + r(-30, 30), y + r(-30, 30)}, {x + r(-30, 30), y + r(-30, 30)}}); break;
      default: {
        std::vector<POINT> pts;
        int n = r(3, 40), rad = r(2, 60);
        for (int k = 0; k < n; ++k) pts.push_back({x + r(-rad, rad), y + r(-rad, rad)});
        figs.push_back(Hull(pts));
        break;
      }
    }
  }
  figs.push_back({{10, 10}, {60, 80}, {110, 10}, {60, 40}});   // concave
  figs.push_back({{20, 20}, {100, 70}, {100, 20}, {20, 70}});  // crossing
  return figs;
}

std::string PolygonScene(bool direct) {
  quilex::SetDirectDrawing(direct);
  gditest::Canvas c(160, 120, RGB(250, 250, 250));
  HRGN clip = CreateRectRgn(0, 0, 70, 120), second = CreateRectRgn(80, 10, 150, 100);
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(c.dc, clip);
  SetViewportOrgEx(c.dc, 3, 2, nullptr);
  SetBrushOrgEx(c.dc, 5, 3, nullptr);
  HPEN solid = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 160));
  HGDIOBJ oldPen = SelectObject(c.dc, solid);
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  SetBkColor(c.dc, RGB(255, 255, 180));
  std::vector<std::vector<POINT>> figs = Figures();
  for (size_t i = 0; i < figs.size(); ++i) {
    HBRUSH brush = i % 3 == 0 ? CreateHatchBrush((int)(i / 3 % 6), RGB(i * 40 % 256, 90, 200))
                              : CreateSolidBrush(RGB(i * 70 % 256, i * 30 % 256, 120));
    SelectObject(c.dc, brush);
    SelectObject(c.dc, i % 4 == 0 || i >= 300 ? GetStockObject(NULL_PEN)
                       : i % 4 == 1           ? (HGDIOBJ)dotted
                                              : (HGDIOBJ)solid);
    SetBkMode(c.dc, i % 2 ? OPAQUE : TRANSPARENT);
    SetPolyFillMode(c.dc, i % 5 ? ALTERNATE : WINDING);
    Polygon(c.dc, figs[i].data(), (int)figs[i].size());
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  // Hatched columns of every narrow width, as the bars of a crowded chart,
  // in either background mode: tall ones, and below them short ones (fewer
  // rows than the pattern has) starting at each pattern row.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  for (int w = 1; w <= 18; ++w)
    for (int opaque = 0; opaque < 2; ++opaque) {
      HBRUSH brush = CreateHatchBrush((w + opaque) % 6, RGB(20, 20 * opaque, 20 + 10 * w));
      SelectObject(c.dc, brush);
      SetBkMode(c.dc, (w + opaque) % 2 ? OPAQUE : TRANSPARENT);
      int x = 4 + 8 * w + opaque;
      Rectangle(c.dc, x, 20 + w, x + w + 1, 90 - w);
      Rectangle(c.dc, x, 92 + w % 8, x + w + 1, 93 + w % 8 + (w * 5 + opaque * 3) % 11);
      SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
      DeleteObject(brush);
    }
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  for (HGDIOBJ o : {(HGDIOBJ)solid, (HGDIOBJ)dotted, (HGDIOBJ)clip, (HGDIOBJ)second}) DeleteObject(o);
  quilex::SetDirectDrawing(true);
  return c.Snapshot();
}

}  // namespace

TEST(GdiPixelRules, DirectConvexPolygonsDrawLikeTheGeneralPath) {
  std::string direct = PolygonScene(true), general = PolygonScene(false);
  ASSERT_EQ(direct.size(), general.size());
  size_t diff = 0;
  for (size_t i = 0; i < direct.size(); ++i) diff += direct[i] != general[i];
  EXPECT_EQ(diff, 0u);
  gditest::Canvas blank(160, 120, RGB(250, 250, 250));
  EXPECT_FALSE(direct == blank.Snapshot());
}
