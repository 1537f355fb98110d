#include <chart/wkglabel.h>
#include <chart/wkgpolygon.h>

#include <platform/namedfile.h>
#include <platform/tempdir.h>
#include <platform/testing/namedfiles.h>

#include <cstdlib>

#include "chart_test_util.h"

namespace {
// A component that draws items through the services while the chart draws.
class Painter : public WKGraphComponent {
 public:
  std::function<void(Painter&)> paint;
  void DrawContents() override {
    if (paint) paint(*this);
  }
};

struct ItemFixture {
  ChartCanvas canvas{300, 200};
  WKGraph chart;
  Painter* painter = new Painter;
  ItemFixture() {
    painter->m_style.m_nComponentStyle = 0;
    chart.AddComponent(painter);
  }
  void Draw(std::function<void(Painter&)> paint) {
    painter->paint = std::move(paint);
    canvas.Draw(chart);
  }
};
}  // namespace

TEST(ChartItemDrawing, BarsRecordHitAreasFoundAtTheirCentres) {
  ItemFixture f;
  WKGraphStyle bar;
  bar.m_nDataStyle = 0x0522;  // box, solid fill, black pen
  bar.m_crFill = RGB(0, 128, 0);
  WKGraphStyle iso = bar;
  iso.m_nDataStyle = 0x0622;
  f.Draw([&](Painter& p) {
    p.DrawDataShape(20, 150, 60, 50, 0, 0, &bar, 0, nullptr);
    p.DrawDataShape(100, 150, 140, 80, 1, 3, &iso, 0, nullptr);
    p.DrawDataShape(180, 150, 220, 100, 2, 5, &bar, 0x11, nullptr);
  });
  struct Case {
    int x, y, group, index;
  } cases[] = {{40, 100, 0, 0}, {120, 115, 1, 3}, {145, 75, 1, 3}, {200, 125, 2, 5}};
  for (const Case& c : cases) {
    WKGraphFeedback* hit = f.chart.HitTest(c.x, c.y);
    ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
    EXPECT_EQ(hit->GetGroup(), c.group);
    EXPECT_EQ(hit->GetIndex(), c.index);
  }
  EXPECT_EQ(f.chart.HitTest(80, 100), nullptr);
  EXPECT_EQ(f.canvas.At(40, 100), RGB(0, 128, 0));
}

TEST(ChartItemDrawing, HighlightedBarHasAThickRedOutline) {
  ItemFixture f;
  WKGraphStyle bar;
  bar.m_nDataStyle = 0x0522;
  bar.m_crFill = RGB(200, 200, 200);
  bar.m_nObjectStyle |= 0x300;
  f.Draw([&](Painter& p) { p.DrawDataShape(50, 150, 150, 50, 0, 0, &bar, 0, nullptr); });
  EXPECT_EQ(f.canvas.At(50, 100), RGB(255, 0, 0));
  EXPECT_EQ(f.canvas.At(51, 100), RGB(255, 0, 0));
  EXPECT_EQ(f.canvas.At(100, 100), RGB(200, 200, 200));
}

TEST(ChartItemDrawing, SymbolsLineEndsAndMarkers) {
  ItemFixture f;
  std::vector<CString> seen;
  WKGraphStyle line;
  line.m_nDataStyle = 0x0122;  // automatic symbols, solid fill, pen 2
  line.m_crFill = RGB(0, 0, 255);
  f.painter->m_nColorIndex = 11;
  f.Draw([&](Painter& p) { p.DrawDataLine(20, 100, 120, 100, &line, 2, nullptr); });
  ASSERT_EQ(f.chart.m_polygons.GetCount(), 1);  // colour index 11 -> CIRCLE, loaded by the draw
  EXPECT_EQ(*static_cast<WKGCompiledPolygon*>(f.chart.m_polygons.GetHead())->GetName(), "CIRCLE");
  EXPECT_EQ(f.canvas.At(20, 100) != RGB(255, 255, 255), true);

  ItemFixture ends;
  WKGraphStyle arrows;
  arrows.m_nDataStyle = 0x0322;
  arrows.m_strName = "ARROWA|TAILA";
  arrows.m_crFill = RGB(255, 0, 0);
  ends.Draw([&](Painter& p) { p.DrawDataLine(20, 100, 200, 100, &arrows, 3, nullptr); });
  std::vector<CString> names;
  for (POSITION pos = ends.chart.m_polygons.GetHeadPosition(); pos;)
    names.push_back(*static_cast<WKGCompiledPolygon*>(ends.chart.m_polygons.GetNext(pos))->GetName());
  EXPECT_EQ(names, (std::vector<CString>{"ARROWA", "TAILA"}));

  ItemFixture none;
  WKGraphStyle nothing;
  nothing.m_nDataStyle = 0x0022;
  none.Draw([&](Painter& p) { p.DrawDataLine(0, 100, 300, 100, &nothing, 2, nullptr); });
  EXPECT_EQ(none.canvas.At(150, 100), RGB(255, 255, 255));

  ItemFixture marker;
  WKGraphStyle box;
  box.m_nDataStyle = 0x0D22;
  box.m_crFill = RGB(0, 200, 0);
  marker.Draw([&](Painter& p) { p.DrawMarker(100, 100, &box, nullptr); });
  EXPECT_EQ(marker.canvas.At(102, 102), RGB(0, 200, 0));
  EXPECT_EQ(marker.canvas.At(108, 108), RGB(255, 255, 255));
}

TEST(ChartItemDrawing, CaptionsTextPositionAndPlacement) {
  ItemFixture f;
  WKGraphData item;
  item.SetValue(2.5);
  item.SetAnnotation(1, "peak");
  item.GetStyle()->m_nObjectStyle = (item.GetStyle()->m_nObjectStyle & ~0x00F000F0u) | 0x60 | (4u << 20);
  f.chart.m_style.m_nObjectStyle |= 0x20000000u;  // captions become temporary objects
  f.Draw([&](Painter& p) { p.DrawDataLabel(100, 80, &item); });
  auto* tag = static_cast<WKGraphLabel*>(f.chart.FindNamedComponent(WKG_TEMPORARY_TAG_OBJECT));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetLabelText(), "peak (2.5)");
  EXPECT_EQ(tag->m_dAnchorX, 110.0);
  EXPECT_EQ(tag->m_dAnchorY, 80.0);

  WKGraphComponent c;
  WKGraphLabel label;
  WKGraphStyle s;
  s.m_nObjectStyle = (s.m_nObjectStyle & ~0x0FF00000u) | (2u << 20) | (2u << 24);
  c.ApplyLabelPlacement(&s, &label);
  EXPECT_EQ(label.m_nAnchorKind, 0u);             // code 4 -> anchor kind 0
  EXPECT_EQ((s.m_nObjectStyle >> 20) & 0xF, 2u);  // restored
}

// Line pen kinds of a style: 0 nothing; 2 solid in the line colour; 5-8 the four dash
// styles (each its own pattern of gaps); 3 with a pattern that names no
// bitmap draws nothing; above 8 the user pen (black, width 1, by default).
TEST(ChartItemDrawing, LinePenKinds) {
  const COLORREF blue = RGB(0, 0, 200), white = RGB(255, 255, 255);
  auto row = [](ItemFixture& f, int y) {
    std::string s;
    for (int x = 10; x < 290; ++x) s += f.canvas.At(x, y) == white ? '.' : '#';
    return s;
  };
  std::vector<std::string> dashes;
  for (int kind : {0, 2, 3, 5, 6, 7, 8, 9}) {
    ItemFixture f;
    WKGraphStyle s;
    s.m_crLine = blue;
    s.m_strPattern = "NO_SUCH_PATTERN";
    s.m_nDataStyle = (s.m_nDataStyle & ~0xFu) | (unsigned)kind;  // the style's pen kind (0 passed)
    f.Draw([&](Painter& p) { p.DrawLine(10, 100, 290, 100, &s, 0, 0, nullptr); });
    std::string line = row(f, 100);
    size_t drawn = std::count(line.begin(), line.end(), '#');
    if (kind == 0 || kind == 3) {
      EXPECT_EQ(drawn, 0u) << kind;
    } else if (kind == 2 || kind == 9) {
      EXPECT_EQ(drawn, line.size()) << kind;
      EXPECT_EQ(f.canvas.At(150, 100), kind == 2 ? blue : RGB(0, 0, 0)) << kind;
    } else {
      EXPECT_GT(drawn, 0u) << kind;
      EXPECT_LT(drawn, line.size()) << kind;
      dashes.push_back(line);
    }
  }
  ASSERT_EQ(dashes.size(), 4u);
  for (size_t i = 0; i < dashes.size(); ++i)
    for (size_t j = i + 1; j < dashes.size(); ++j) EXPECT_NE(dashes[i], dashes[j]) << i + 5 << " and " << j + 5;
}

// A named shape draws the component's own polygon of that name fitted into the
// item's box (filled, outlined and recorded as the hit area); a name found
// nowhere draws nothing.
TEST(ChartItemDrawing, NamedShapesFitTheirPolygonIntoTheBox) {
  ItemFixture f;
  auto* triangle = new WKGCompiledPolygon;
  triangle->SetName("WEDGE");
  triangle->AddPoint(0.0f, 0.0f);
  triangle->AddPoint(1.0f, 0.0f);
  triangle->AddPoint(0.0f, 1.0f);
  triangle->AddPoint(0.0f, 0.0f);
  f.painter->m_polygons.AddTail(triangle);
  WKGraphStyle named;
  named.m_nDataStyle = 0x0A22;
  named.m_crFill = RGB(0, 128, 0);
  named.m_strName = "WEDGE";
  WKGraphStyle missing = named;
  missing.m_strName = "NO_SUCH_SHAPE";
  f.chart.SetRecordHitAreas(1);
  f.Draw([&](Painter& p) {
    p.DrawDataShape(20, 150, 120, 50, 0, 1, &named, 0, nullptr);
    p.DrawDataShape(160, 150, 260, 50, 0, 2, &missing, 0, nullptr);
  });
  // The wedge covers one half of its box, split by the diagonal.
  const COLORREF green = RGB(0, 128, 0), white = RGB(255, 255, 255);
  int inside = 0;
  for (int y = 55; y < 150; y += 10)
    for (int x = 25; x < 120; x += 10) inside += f.canvas.At(x, y) == green;
  EXPECT_GT(inside, 30);
  EXPECT_LT(inside, 70);
  WKGraphFeedback* hit = nullptr;
  for (int y = 55; y < 150 && !hit; y += 10)
    for (int x = 25; x < 120 && !hit; x += 10)
      if (f.canvas.At(x, y) == green) hit = f.chart.HitTest(x, y);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetIndex(), 1);
  for (int y = 55; y < 150; y += 10)
    for (int x = 165; x < 260; x += 10) EXPECT_EQ(f.canvas.At(x, y), white) << x << "," << y;
  EXPECT_EQ(f.chart.HitTest(210, 100), nullptr);
}

// A symbol or line end whose name is not a regular file of bounded size (a
// FIFO nobody writes to, a device, a folder, a file past the bound) is a
// missing polygon at once: error 19 from the reader, nothing drawn, and the
// draw goes on.
TEST(ChartItemDrawing, PolygonNamesThatAreNoRegularFilesAreMissingAtOnce) {
  using quilex::testing::NamedFileKind;
  const std::string dir = quilex::MakeTempFolder("chart-polygon");
  ASSERT_FALSE(dir.empty());
  const auto cases = quilex::testing::MakeNamedFileCases(dir, quilex::kMaxNamedFileBytes, "3 0 0 10 0 0 10\n");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    const bool good = c.kind == NamedFileKind::Good;
    WKGraph chart;
    if (ChartErrorOf([&] { chart.LoadChartPolygon(c.path.c_str(), nullptr); }) != (good ? -1 : 19)) return false;
    WKGraph fresh;
    WKGCompiledPolygon* p = nullptr;
    if (fresh.GetPolygon(c.path.c_str(), "POLYGON", &p, 0.0) != (good ? 1 : 0) || (p != nullptr) != good) return false;
    // Drawn as the items' symbol and as both ends of their line.
    for (auto [dataStyle, name] : {std::pair{0x0312u, c.path}, std::pair{0x0322u, c.path + "|" + c.path}}) {
      ItemFixture f;
      WKGraphStyle line;
      line.m_nDataStyle = dataStyle;
      line.m_strName = name.c_str();
      line.m_crFill = RGB(0, 0, 255);
      f.Draw([&](Painter& pt) { pt.DrawDataLine(20, 100, 200, 100, &line, 2, nullptr); });
      if ((f.chart.m_polygons.GetCount() > 0) != good) return false;
    }
    return true;
  });
  std::system(("rm -rf " + dir).c_str());
}
