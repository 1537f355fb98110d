// The component base: placement rectangles in every unit, margins by unit,
// data scopes, index brushes, point rotation and the stored form.
#include <chart/wkgcomponent.h>

#include "chart_test_util.h"

namespace {
// A component on a 400 x 300 canvas drawn at 96 pixels per inch.
struct Placed {
  ChartCanvas canvas{400, 300};
  WKGraph chart;
  WKGraphComponent* c = new WKGraphComponent;
  Placed() {
    chart.AddComponent(c);
    chart.m_rcFixed = RECT{0, 0, 400, 300};
    chart.m_bFixedRect = 1;
    chart.PrepareDrawContext(&canvas.dc, nullptr);
    c->SetDrawContext(&canvas.dc, nullptr);
  }
  RECT Device(int measurement, double l, double t, double r, double b) {
    c->SetMeasurement(measurement);
    c->m_rect.SetRect(l, t, r, b);
    return c->m_rect.CalcDeviceRect(&canvas.dc, nullptr);
  }
};
std::vector<int> Sides(RECT r) { return {(int)r.left, (int)r.top, (int)r.right, (int)r.bottom}; }
}  // namespace

TEST(ChartComponent, RectanglesInEveryUnit) {
  struct Case {
    const char* what;
    int measurement;
    double l, t, r, b;
    std::vector<int> expected;
  } cases[] = {
      {"automatic pixels: the whole area", 0, -1, -1, -1, -1, {0, 0, 400, 300}},
      {"millimetres: 25.4 is one inch, 10 is 37 pixels", 1, 0, 0, 25.4, 10, {0, 0, 96, 37}},
      {"percent of the area", 3, 0, 0, 100, 50, {0, 0, 400, 150}},
      {"inches", 2, 0.5, 0.5, 1, 2, {48, 48, 96, 192}},
  };
  for (const Case& k : cases) {
    Placed p;
    EXPECT_EQ(Sides(p.Device(k.measurement, k.l, k.t, k.r, k.b)), k.expected) << k.what;
  }
  // Pixel coordinates beyond any device (as a template may give them) are
  // held at a billion pixels.
  WKGraphRect huge;
  huge.SetRect(1e38, -1e38, 0, 0);
  EXPECT_EQ(Sides(huge.GetDeviceRect()), std::vector<int>({1000000000, -1000000000, 0, 0}));
  // Inches: the mark size and margins follow the unit, in pixels when drawing.
  Placed p;
  p.c->SetMeasurement(2);
  EXPECT_EQ(p.c->m_dMarkSize, 0.1);
  EXPECT_EQ(p.c->m_dMarginX, 0.2);
  EXPECT_NEAR(p.c->GetMarginX(), 19.2, 1e-9);
}

TEST(ChartComponent, ScopesBrushesRotationAndArchive) {
  Placed p;
  p.c->SetScope(-1, -1, 2, 3);
  EXPECT_TRUE(p.c->IsInScope(7, 2));
  EXPECT_FALSE(p.c->IsInScope(7, 4));
  p.c->SetScope(2, -1, -1, -1);
  EXPECT_FALSE(p.c->IsInScope(2, 0));
  EXPECT_FALSE(p.c->IsInScope(5, 0));

  // Index brushes: a hatch of the palette with 16 colours, else an even
  // spread of grey-to-white values.
  LOGBRUSH lb{};
  p.c->SelectIndexBrush(0x25, 16);
  p.c->m_brush.GetLogBrush(&lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_HATCHED);
  EXPECT_EQ(lb.lbColor, 0xFF00FFu);
  p.c->SelectIndexBrush(0x26, 10);
  p.c->m_brush.GetLogBrush(&lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
  EXPECT_EQ(lb.lbColor, (COLORREF)(8 * 0xFFFFFF / 10));

  POINT r;
  p.c->RotatePoint(&r, 10, 0, 90, 0);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, -9);

  // Scope, sizes, type id, index step and values per item survive storing.
  p.c->SetScope(1, 4, 0, 2);
  p.c->SetIndexStep(3);
  p.c->SetValuesPerItem(2);
  p.c->m_dMarkSize = 7.5;
  WKGraphComponent back;
  Load(back, Store(*p.c));
  EXPECT_EQ(back.GetScope().lastIndex, 4);
  EXPECT_EQ(back.GetScope().lastGroup, 2);
  EXPECT_EQ(back.GetIndexStep(), 3);
  EXPECT_EQ(back.GetValuesPerItem(), 2);
  EXPECT_EQ(back.m_dMarkSize, 7.5);
  EXPECT_EQ(back.GetTypeId(), p.c->GetTypeId());
}

// The print scales of the component's own context, the index pen in its
// two-argument form and the shadow kind from a shadow choice.
TEST(ChartComponent, OwnPrintScalesIndexPenAndShadowChoice) {
  Placed p;
  EXPECT_EQ(p.c->GetPrintScaleX(), 1.0);
  EXPECT_EQ(p.c->GetPrintScaleY(), 1.0);
  HDC printer = CreateTestPrinter("component_scales");
  ASSERT_NE(printer, nullptr);
  ChartCanvas paper(100, 100);
  paper.dc.SetAttribDC(printer);
  paper.dc.m_bPrinting = TRUE;
  p.c->SetDrawContext(&paper.dc, nullptr);
  EXPECT_EQ(p.c->GetPrintScaleX(), 6.25);  // 600 dpi against the screen's 96
  EXPECT_EQ(p.c->GetPrintScaleY(), 6.25);
  p.c->ReleaseDrawContext();  // no context: the screen's
  EXPECT_EQ(p.c->GetPrintScaleX(), 1.0);
  paper.dc.SetAttribDC(nullptr);
  ::DeleteDC(printer);

  EXPECT_EQ(p.c->SelectIndexPen(5, 2), 1);
  LOGPEN pen{};
  ASSERT_TRUE(p.c->m_pIndexPen && p.c->m_pIndexPen->GetLogPen(&pen));
  EXPECT_EQ(pen.lopnWidth.x, 2);
  EXPECT_EQ(pen.lopnColor, g_wkgIndexPalette[5]);

  const struct {
    int choice;
    unsigned bits;
  } shadows[] = {{1, 0x10}, {2, 0x20}, {3, 0x30}, {0, 0}, {4, 0}, {-1, 0}};
  for (auto s : shadows) {
    p.c->m_style.m_nComponentStyle = 0x80000FFFu;
    p.c->SetShadowStyle(s.choice);
    EXPECT_EQ(p.c->m_style.m_nComponentStyle, 0x80000F0Fu | s.bits) << s.choice;
  }
}
