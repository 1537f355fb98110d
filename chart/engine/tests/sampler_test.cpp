// The component sampler: every fill, border and shadow kind, titles, framed
// and rotated labels, label blocks and scales, drawn offscreen and compared
// with reference pictures.
#include <chart/wkgbackground.h>
#include <chart/wkgscale.h>

#include "chart_test_util.h"

namespace {

void AddSamplerComponents(WKGraph& chart) {
  auto* bg = new WKGraphBackground;
  bg->m_style.m_nComponentStyle = 0x200;
  bg->SetFillColors(RGB(250, 250, 255), RGB(200, 210, 240));
  chart.AddComponent(bg);

  // fills 1..5 in a row, each with another border and shadow
  const unsigned fills[] = {0x100, 0x200, 0x300, 0x400, 0x600};
  for (int i = 0; i < 5; ++i) {
    auto* b = new WKGraphBackground;
    b->SetMeasurement(3);
    b->SetRect(2 + i * 19.5, 3, 18 + i * 19.5, 18);
    b->m_style.m_nComponentStyle = fills[i] | (unsigned)(i + 1) | ((unsigned)(i % 4) << 4);
    b->SetFillColors(RGB(40 * i, 120, 200 - 30 * i), RGB(255, 255 - 40 * i, 60));
    b->SetShadeAngle(20 + 15 * i);
    chart.AddComponent(b);
  }
  for (int k = 6; k <= 7; ++k) {
    auto* b = new WKGraphBackground;
    b->SetMeasurement(3);
    b->SetRect(2 + (k - 6) * 19.5, 22, 18 + (k - 6) * 19.5, 30);
    b->m_style.m_nComponentStyle = 0x100 | (unsigned)k;
    b->m_style.m_crLine = RGB(200, 0, 0);
    b->SetFillColors(RGB(230, 230, 230), 0);
    chart.AddComponent(b);
  }

  auto* title = new WKGraphTitle;
  title->SetMeasurement(3);
  title->SetRect(42, 21, 98, 33);
  title->SetFont(10, WKG_FONT_BOLD | WKG_FONT_AUTOSIZE, "Arial");
  title->m_bFixedText = 1;
  title->SetText("A title that wraps and sizes itself to its box", 2);
  title->m_style.m_nComponentStyle = 0x113;
  title->SetFillColors(RGB(255, 255, 220), 0);
  chart.AddComponent(title);

  auto* fitted = new WKGraphTitleResizeable;
  fitted->SetMeasurement(3);
  fitted->SetRect(2, 34, 40, 44);
  fitted->m_bFixedText = 1;
  fitted->SetText("Fitted frame", 0);
  fitted->SetFont(9, WKG_FONT_EMBOSS, "Arial");
  fitted->m_style.m_nComponentStyle = 0x125;
  fitted->SetFillColors(RGB(180, 220, 180), 0);
  chart.AddComponent(fitted);

  const unsigned shapes[] = {0, 3, 4};
  for (int i = 0; i < 3; ++i) {
    auto* l = new WKGraphLabel;
    l->SetText("Label");
    l->SetAnchor(60 + 110 * i, 210);
    l->m_nAnchorKind = 8;
    l->SetOrientation(30.0 * i);
    l->m_style.m_nObjectStyle |= shapes[i] << 16;
    l->m_style.m_nComponentStyle = 0x101 | (i == 1 ? 0x10 : 0) | (i == 2 ? 0x4 : 0);
    l->m_style.m_crFill = RGB(255, 230, 200);
    chart.AddComponent(l);
  }

  auto* block = new WKGraphLabelBlock;
  block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0xF0u) | 0xA0;  // push
  block->m_style.m_nFlags |= 0x04000000u;  // leader lines
  block->m_style.m_crLine = RGB(0, 120, 0);
  for (int i = 0; i < 4; ++i) {
    WKGraphLabel* m = block->AddLabel("pushed");
    m->SetPosition(380, 190);
    m->SetDirectionKind(3);
  }
  chart.AddComponent(block);

  struct Axis {
    WKGDecimalScale* scale;
    POINT a, b;
    double min, max;
  } axes[] = {
      {new WKGDecimalScale, {50, 280}, {380, 280}, -20, 140},
      {new WKGLogScale, {430, 280}, {430, 110}, 0.5, 800},
      {new WKGDateScale, {50, 330}, {380, 330}, 37622.0, 37622.0 + 400},
  };
  for (Axis& ax : axes) {
    ax.scale->SetMinimum(ax.min);
    ax.scale->SetMaximum(ax.max);
    ax.scale->SetStartPoint(ax.a.x, ax.a.y);
    ax.scale->SetEndPoint(ax.b.x, ax.b.y);
    ax.scale->SetFontSize(8);
    ax.scale->SetDrawPass(1);
    chart.AddComponent(ax.scale);
  }
}

// A chart component that generates its scales' labels before they draw.
class ScaleDriver : public WKGraphComponent {
 public:
  void DrawContents() override {
    for (POSITION pos = m_pGraph->m_components.GetHeadPosition(); pos;) {
      auto* c = static_cast<WKGraphComponent*>(m_pGraph->m_components.GetNext(pos));
      if (c->IsKindOf(RUNTIME_CLASS(WKGDecimalScale))) {
        c->SetDrawContext(m_pDC, m_pWnd);
        static_cast<WKGDecimalScale*>(c)->GenerateLabels();
        c->ReleaseDrawContext();
      }
    }
  }
};

}  // namespace

TEST(ChartSampler, ComponentsRenderAsTheReferencePicture) {
  ChartCanvas canvas(480, 420);
  WKGraph chart;
  AddSamplerComponents(chart);
  auto* driver = new ScaleDriver;
  driver->m_style.m_nComponentStyle = 0;
  driver->SetRect(0, 0, 0, 0);
  chart.m_components.AddHead(driver);
  driver->SetGraph(&chart);
  canvas.Draw(chart);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "sampler_96dpi", 8, 40));
}
