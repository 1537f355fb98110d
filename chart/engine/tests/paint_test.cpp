#include <chart/wkgbackground.h>

#include <algorithm>
#include <string>

#include <sys/stat.h>

#include "chart_test_util.h"

namespace {
WKGraphBackground* Box(WKGraph& chart, RECT r, unsigned componentStyle) {
  auto* b = new WKGraphBackground;
  b->SetRect(r);
  b->m_style.m_nComponentStyle = componentStyle;
  chart.AddComponent(b);
  return b;
}
}  // namespace

TEST(ChartPainting, VerticalShadeBands) {
  ChartCanvas canvas(200, 120);
  WKGraph chart;
  WKGraphBackground* b = Box(chart, RECT{10, 10, 110, 60}, 0x200);
  b->SetFillColors(RGB(0, 0, 0), RGB(150, 0, 0));
  canvas.Draw(chart);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(canvas.At(50, 10 + 3 * k + 1), RGB(9 * k, 0, 0)) << "band " << k;
  EXPECT_EQ(canvas.At(50, 65), RGB(255, 255, 255));  // clipped to the rectangle
  EXPECT_EQ(canvas.At(5, 30), RGB(255, 255, 255));

  ChartCanvas same(200, 120);
  WKGraph flat;
  WKGraphBackground* f = Box(flat, RECT{10, 10, 110, 60}, 0x300);
  f->SetFillColors(RGB(10, 20, 30), RGB(10, 20, 30));
  same.Draw(flat);
  EXPECT_EQ(same.At(12, 12), RGB(10, 20, 30));
  EXPECT_EQ(same.At(108, 58), RGB(10, 20, 30));
}

TEST(ChartPainting, AngledShadeRunsFromTopLeftToBottomRight) {
  for (double angle : {45.0, 135.0, -30.0}) {
    ChartCanvas canvas(200, 200);
    WKGraph chart;
    WKGraphBackground* b = Box(chart, RECT{0, 0, 100, 100}, 0x400);
    b->SetFillColors(RGB(0, 0, 0), RGB(0, 0, 240));
    b->SetShadeAngle((int)angle);
    canvas.Draw(chart);
    int tl = GetBValue(canvas.At(2, 2)), br = GetBValue(canvas.At(97, 97));
    EXPECT_LT(tl, 40) << angle;
    EXPECT_GT(br, tl + 60) << angle;
  }
}

// Shades over an area of two billion pixels each way (a damaged archive's
// rectangle) are drawn in the bands their colours take, the canvas in the
// middle of them.
TEST(ChartPainting, ShadesOfAnyAreaAreDrawn) {
  const struct {
    unsigned kind;
    COLORREF from, to;
  } cases[] = {{0x200, RGB(10, 20, 30), RGB(10, 20, 30)},
               {0x300, RGB(10, 20, 30), RGB(10, 20, 30)},
               {0x200, RGB(0, 0, 0), RGB(255, 0, 0)},
               {0x400, RGB(0, 0, 0), RGB(3, 0, 0)},
               {0x400, RGB(0, 0, 0), RGB(0, 0, 255)}};
  for (const auto& c : cases) {
    ChartCanvas canvas(200, 120);
    WKGraph chart;
    WKGraphBackground* b = Box(chart, RECT{-1000000000, -1000000000, 1000000000, 1000000000}, c.kind);
    b->SetFillColors(c.from, c.to);
    b->SetShadeAngle(45);
    canvas.Draw(chart);
    // the canvas lies halfway along: a colour between the two
    const COLORREF at = canvas.At(100, 60);
    for (int shift : {0, 8, 16}) {
      const int v = (at >> shift) & 0xFF, lo = (c.from >> shift) & 0xFF, hi = (c.to >> shift) & 0xFF;
      // (an angled shade's last band may pass the second colour by a step)
      EXPECT_TRUE(v >= std::min(lo, hi) && v <= std::max(lo, hi) + 2) << std::hex << c.kind << " " << c.to << " " << at;
    }
  }
}

TEST(ChartPainting, ShadowStripsAndBorders) {
  ChartCanvas canvas(200, 150);
  WKGraph chart;
  Box(chart, RECT{20, 20, 120, 80}, 0x100 | 0x20 | 0x4);  // solid, 8-pixel shadow, thick raised
  chart.FindComponent(0, -1)->SetFillColors(RGB(192, 192, 192), 0);
  canvas.Draw(chart);
  // thick raised: white top-left and black bottom-right outlines at insets 0..2
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.At(20 + i, 50), RGB(255, 255, 255)) << i;
    EXPECT_EQ(canvas.At(120 - i, 50), RGB(0, 0, 0)) << i;
    EXPECT_EQ(canvas.At(70, 80 - i), RGB(0, 0, 0)) << i;
  }
  // right strip (r, t + 8, r + 9, b + 9) and bottom strip (l + 8, b, r + 1, b + 9): every other pixel dark
  int dark = 0, light = 0;
  for (int y = 30; y < 88; ++y)
    for (int x = 121; x < 129; ++x) (canvas.At(x, y) == RGB(0, 0, 0) ? dark : light)++;
  EXPECT_GT(dark, 150);
  EXPECT_GT(light, 150);
  EXPECT_EQ(canvas.At(125, 24), RGB(255, 255, 255));  // above the strip's start
  EXPECT_EQ(canvas.At(24, 85), RGB(255, 255, 255));   // left of the bottom strip
}

TEST(ChartPainting, MissingFileImageShowsThePlaceholder) {
  ChartCanvas canvas(100, 100);
  WKGraph chart;
  WKGraphBackground* b = Box(chart, RECT{0, 0, 64, 64}, 0x600);
  b->SetImageName("");
  canvas.Draw(chart);
  EXPECT_EQ(canvas.At(10, 10), RGB(128, 128, 128));  // on the placeholder's diagonal
  EXPECT_TRUE(b->m_style.m_nFlags & 0x01000000u);
}

// A tiled picture over an area that shows nowhere (beside the canvas, or far
// outside it, as a template or a damaged archive may place a component)
// draws no tile and ends at once; one reaching into the canvas shows its
// tiles in their places from the area's corner.
TEST(ChartPainting, TiledImagesOutsideTheCanvasDrawNoTile) {
  const struct {
    const char* what;
    RECT box;
    POINT diagonal;  // a point on a tile's diagonal that shows, or none
  } cases[] = {
      {"beside the canvas", RECT{100000, 100000, 1000000000, 1000000000}, POINT{-1, -1}},
      {"right of the canvas", RECT{2000, 0, 1000000000, 100}, POINT{-1, -1}},
      {"above and left", RECT{-1000000000, -1000000000, -100000, -100000}, POINT{-1, -1}},
      {"from inside to far outside", RECT{20, 20, 1000000000, 1000000000}, POINT{30, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartCanvas canvas(200, 120);
    WKGraph chart;
    WKGraphBackground* b = Box(chart, c.box, 0x600);  // tiled: the 64 x 64 placeholder picture
    b->SetImageName("");
    canvas.Draw(chart);
    if (c.diagonal.x < 0) {
      EXPECT_EQ(canvas.At(100, 60), RGB(255, 255, 255));
    } else {
      EXPECT_EQ(canvas.At(c.diagonal.x, c.diagonal.y), RGB(128, 128, 128));
      EXPECT_EQ(canvas.At(c.diagonal.x + 64, c.diagonal.y + 64), RGB(128, 128, 128));  // the next tile's
      EXPECT_EQ(canvas.At(100, 60), RGB(255, 255, 255));                               // off both diagonals of its tile
    }
  }
}

namespace {
// A picture of w x h pixels, each of its own colour, handed to the chart as
// the file it names (any name).
struct PictureReader {
  static inline int w = 1, h = 1;
  static COLORREF Colour(int x, int y) { return RGB(40 + 60 * x, 30 + 70 * y, 200); }
  static bool Read(const CString&, CBitmap& out) {
    if (!out.CreateBitmap(w, h, 1, 32, nullptr)) return false;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&out);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) mem.SetPixel(x, y, Colour(x, y));
    mem.SelectObject(old);
    return true;
  }
  PictureReader(int width, int height) {
    w = width, h = height;
    WKGraphComponent::SetImageReader(&PictureReader::Read);
  }
  ~PictureReader() { WKGraphComponent::SetImageReader(nullptr); }
};
}  // namespace

// A small picture tiled over an area shows each of its pixels in its place,
// tile after tile from the area's corner, many tiles or a few.
TEST(ChartPainting, TiledPicturesShowEveryPixelInItsPlace) {
  const struct {
    int w, h;
    RECT box;
  } cases[] = {{3, 2, RECT{7, 5, 190, 110}}, {1, 1, RECT{0, 0, 200, 120}}, {40, 30, RECT{11, 13, 91, 73}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    PictureReader reader(c.w, c.h);
    ChartCanvas canvas(200, 120);
    WKGraph chart;
    WKGraphBackground* b = Box(chart, c.box, 0x600);
    b->SetImageName("dots");
    canvas.Draw(chart);
    int wrong = 0;
    for (int y = c.box.top + 1; y < c.box.bottom - 1; ++y)
      for (int x = c.box.left + 1; x < c.box.right - 1; ++x)
        wrong += canvas.At(x, y) != PictureReader::Colour((x - c.box.left) % c.w, (y - c.box.top) % c.h);
    EXPECT_EQ(wrong, 0);
  }
}

// A page filled with a tiled picture of one pixel prints as one pattern: an
// A4 page at 300 and at 1,200 dots per inch stays a small file (a picture a
// tile was a million pictures and 160 MB).
TEST(ChartPrinting, APageOfATiledPictureIsOnePattern) {
  PictureReader reader(1, 1);
  for (int dpi : {300, 1200}) {
    SCOPED_TRACE(dpi);
    quilex::PrinterSettings settings;
    settings.output = std::string(::testing::TempDir()) + "/chart_tiles_" + std::to_string(dpi) + ".pdf";
    settings.dpi = dpi;
    settings.paperWidthMM = 210;
    settings.paperHeightMM = 297;
    HDC printer = quilex::CreatePdfPrinterDC(settings);
    ASSERT_NE(printer, nullptr);
    CDC dc;
    dc.Attach(printer);
    dc.m_bPrinting = TRUE;
    WKGraph chart;
    const RECT page{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    WKGraphBackground* b = Box(chart, page, 0x600);
    b->SetImageName("dot");
    chart.m_rcFixed = page;
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "tiles";
    ASSERT_GT(::StartDoc(printer, &doc), 0);
    ::StartPage(printer);
    chart.Draw(&dc, nullptr);
    ::EndPage(printer);
    ::EndDoc(printer);
    dc.Detach();
    ::DeleteDC(printer);
    struct stat st {};
    ASSERT_EQ(::stat(settings.output.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1000000);
  }
}

namespace {
// Whether two canvases hold the same pixels.
bool SamePixels(const ChartCanvas& a, const ChartCanvas& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}
}  // namespace

// Boxes drawn as Rectangle give the pixels of Polygon through the same
// vertices: with and without a pen, in both vertex orders, closed by a fifth
// point, flat and one pixel wide, and a hatched brush.
TEST(ChartPainting, AxisBoxesDrawLikePolygons) {
  std::vector<std::vector<POINT>> figures = {
      {{10, 10}, {40, 10}, {40, 30}, {10, 30}}, {{40, 30}, {40, 10}, {10, 10}, {10, 30}, {40, 30}},
      {{5, 50}, {6, 50}, {6, 70}, {5, 70}},     {{50, 5}, {90, 5}, {90, 5}, {50, 5}},
      {{60, 40}, {60, 90}, {61, 90}, {61, 40}}, {{70, 20}, {95, 30}, {95, 60}, {70, 50}},  // not a box: Polygon itself
  };
  for (int pen = 0; pen < 2; ++pen)
    for (int brush = 0; brush < 2; ++brush) {
      ChartCanvas viaPolygon(100, 100), viaBox(100, 100);
      CPen outline(PS_SOLID, 1, RGB(0, 0, 0));
      CBrush solid(RGB(200, 30, 30)), hatched(HS_DIAGCROSS, RGB(0, 0, 200));
      for (ChartCanvas* c : {&viaPolygon, &viaBox}) {
        if (pen) c->dc.SelectObject(&outline);
        else ::SelectObject(c->dc.GetSafeHdc(), ::GetStockObject(NULL_PEN));
        c->dc.SelectObject(brush ? &hatched : &solid);
        for (auto& f : figures) {
          if (c == &viaPolygon) c->dc.Polygon(f.data(), (int)f.size());
          else WKGPolygon(&c->dc, f.data(), (int)f.size());
        }
        ::SelectObject(c->dc.GetSafeHdc(), ::GetStockObject(BLACK_PEN));
        ::SelectObject(c->dc.GetSafeHdc(), ::GetStockObject(WHITE_BRUSH));
      }
      EXPECT_TRUE(SamePixels(viaPolygon, viaBox)) << "pen " << pen << " brush " << brush;
    }
}

// Closed box outlines drawn by WKGFrameBox give the pixels of Polyline, flat
// and single-pixel boxes included; other figures are left to the caller.
TEST(ChartPainting, BoxFramesDrawLikePolylines) {
  std::vector<std::vector<POINT>> boxes = {
      {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}}, {{40, 30}, {10, 30}, {10, 10}, {40, 10}, {40, 30}},
      {{50, 20}, {50, 20}, {50, 80}, {50, 80}, {50, 20}}, {{55, 5}, {90, 5}, {90, 5}, {55, 5}, {55, 5}},
      {{60, 60}, {60, 60}, {60, 60}, {60, 60}, {60, 60}}, {{70, 40}, {71, 40}, {71, 90}, {70, 90}, {70, 40}},
  };
  CPen pen(PS_SOLID, 1, RGB(20, 120, 20));
  for (size_t k = 0; k < boxes.size(); ++k) {
    ChartCanvas viaPolyline(100, 100), viaBox(100, 100);
    for (ChartCanvas* c : {&viaPolyline, &viaBox}) {
      HGDIOBJ old = ::SelectObject(c->dc.GetSafeHdc(), pen.GetSafeHandle());
      c->dc.MoveTo(3, 97);
      auto& b = boxes[k];
      if (c == &viaPolyline || !WKGFrameBox(&c->dc, b.data(), (int)b.size())) c->dc.Polyline(b.data(), (int)b.size());
      c->dc.LineTo(97, 97);  // the current position is left alone
      ::SelectObject(c->dc.GetSafeHdc(), old);
    }
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        ASSERT_EQ(viaPolyline.At(x, y), viaBox.At(x, y)) << "box " << k << " at " << x << "," << y;
  }
  ChartCanvas viaBox(10, 10);
  POINT open[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  EXPECT_FALSE(WKGFrameBox(&viaBox.dc, open, 4));
}

// The user fill reaches FillUserArea the same way from a component style
// (0xC00) and from a data item's style (0xC0): the polygon's clip region, kind 0.
TEST(ChartPainting, UserFillOfItemsAndComponentsGetsThePolygonRegion) {
  struct UserFill : WKGraphComponent {
    void DrawContents() override {
      POINT pts[4] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
      FillPolygon(pts, 4, &fill, 0);
    }
    void FillUserArea(CRgn* region, WKGraphStyle*, int, int kind) override {
      kinds.push_back(kind);
      if (region) region->GetRgnBox(&box);
    }
    WKGraphStyle fill;
    std::vector<int> kinds;
    RECT box{0, 0, 0, 0};
  };
  std::vector<RECT> boxes;
  for (bool item : {false, true}) {
    ChartCanvas canvas(200, 200);
    WKGraph chart;
    auto* c = new UserFill;
    c->SetRect(RECT{0, 0, 200, 200});
    if (item) {
      c->fill.m_nObjectStyle = (c->fill.m_nObjectStyle & ~0xFu) | 2u;
      c->fill.m_nDataStyle = 0xC2;
    } else {
      c->fill.m_nObjectStyle = (c->fill.m_nObjectStyle & ~0xFu) | 1u;
      c->fill.m_nComponentStyle = 0xC00;
    }
    chart.AddComponent(c);
    canvas.Draw(chart);
    ASSERT_EQ(c->kinds, std::vector<int>{0}) << (item ? "item" : "component");
    boxes.push_back(c->box);
  }
  EXPECT_EQ(boxes[0].left, boxes[1].left);
  EXPECT_EQ(boxes[0].right, boxes[1].right);
  EXPECT_EQ(boxes[0].bottom, boxes[1].bottom);
}
