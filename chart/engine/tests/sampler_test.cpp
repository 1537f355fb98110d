// The component sampler: every fill, border and shadow kind, titles, framed
// and rotated labels, label blocks and scales, drawn offscreen and compared
// with reference pictures; and drawn again from its template and its
// archive with stored numbers of any value.
#include <chart/wkgbackground.h>
#include <chart/wkglegend.h>
#include <chart/wkgscale.h>

#include "chart_test_util.h"

#include <platform/gdisurface.h>
#include <platform/locale.h>
#include <platform/msgbox.h>
#include <platform/testing/storedvalues.h>

#include <random>
#include <string>

namespace {

// k scales the positions given in pixels (percent units follow the canvas).
void AddSamplerComponents(WKGraph& chart, double k = 1) {
  auto px = [k](double v) { return (int)(v * k + 0.5); };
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
    l->SetAnchor(px(60 + 110 * i), px(210));
    l->m_nAnchorKind = 8;
    l->SetOrientation(30.0 * i);
    l->m_style.m_nObjectStyle |= shapes[i] << 16;
    l->m_style.m_nComponentStyle = 0x101 | (i == 1 ? 0x10 : 0) | (i == 2 ? 0x4 : 0);
    l->m_style.m_crFill = RGB(255, 230, 200);
    chart.AddComponent(l);
  }

  auto* block = new WKGraphLabelBlock;
  block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0xF0u) | 0xA0;  // push
  block->m_style.m_nFlags |= 0x04000000u;                                           // leader lines
  block->m_style.m_crLine = RGB(0, 120, 0);
  for (int i = 0; i < 4; ++i) {
    WKGraphLabel* m = block->AddLabel("pushed");
    m->SetPosition(px(380), px(190));
    m->SetDirectionKind(3);
  }
  chart.AddComponent(block);

  struct Axis {
    WKGDecimalScale* scale;
    POINT a, b;
    double min, max;
  } axes[] = {
      {new WKGDecimalScale, {px(50), px(280)}, {px(380), px(280)}, -20, 140},
      {new WKGLogScale, {px(430), px(280)}, {px(430), px(110)}, 0.5, 800},
      {new WKGDateScale, {px(50), px(330)}, {px(380), px(330)}, 37622.0, 37622.0 + 400},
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

// The reference pictures show English labels (dates, months, numbers).
class ChartSampler : public ::testing::Test {
 protected:
  quilex::LocaleScope m_english{quilex::EnglishUSLocale()};
};

}  // namespace

TEST_F(ChartSampler, ComponentsRenderAsTheReferencePicture) {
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

#include <chart/wkgcompound.h>
#include <chart/wkggrid.h>

namespace {
// Every data shape, symbol, line end and marker, with an axis manager's
// scale, ticks and grid lines behind them.
class ItemSampler : public WKGraphComponent {
 public:
  explicit ItemSampler(double k = 1) : k(k) { m_style.m_nComponentStyle = 0; }  // no fill over the axes
  int px(double v) const { return (int)(v * k + 0.5); }
  double k;
  void DrawContents() override {
    m_style.m_nOptions |= 0x10000000u;  // shade 3-D bar faces
    const unsigned shapes[] = {0x05, 0x06, 0x11, 0x13, 0x14};
    for (int i = 0; i < 5; ++i) {
      WKGraphStyle s;
      s.m_nDataStyle = (shapes[i] << 8) | 0x22;
      s.m_crFill = RGB(60 + 40 * i, 160, 255 - 40 * i);
      s.m_nLineWidth = 2;
      DrawDataShape(px(70 + 60 * i), px(260), px(100 + 60 * i), px(140 - 15 * i), 0, i, &s, 0, nullptr);
    }
    for (int k = 0; k < 8; ++k) {
      WKGraphStyle s;
      s.m_nDataStyle = 0x0112;  // automatic symbol, index fill, black outline
      m_nColorIndex = k | (k << 3);
      DrawDataLine(px(70 + 45 * k), px(300), px(70 + 45 * k), px(300), &s, 1, nullptr);
    }
    m_nColorIndex = 0;
    const char* ends[] = {"ARROWA|ARROWA", "TAILA|ENDBLOB", "ENDBLOB|TAILA"};
    for (int k = 0; k < 3; ++k) {
      WKGraphStyle s;
      s.m_nDataStyle = 0x0324;
      s.m_strName = ends[k];
      s.m_crFill = RGB(200, 40 * k, 0);
      s.m_crLine = RGB(0, 0, 0);
      DrawDataLine(px(80), px(330 + 22 * k), px(280), px(320 + 22 * k), &s, 3, nullptr);
    }
    const unsigned markers[] = {0x0C, 0x0D, 0x0E, 0x15, 0x16};
    for (int k = 0; k < 5; ++k) {
      WKGraphStyle s;
      s.m_nDataStyle = (markers[k] << 8) | 0x20;
      s.m_crFill = RGB(40 * k, 100, 60);
      DrawMarker(px(330 + 28 * k), px(345), &s, nullptr);
    }
    WKGraphStyle ribbon;
    ribbon.m_nDataStyle = 0x0B02;
    m_nColorIndex = 4;
    DrawLine(px(330), px(390), px(460), px(370), &ribbon, 4, 0, nullptr);
  }
};
}  // namespace

namespace {
// An axis manager's scale, ticks, grid lines and title behind every data
// shape, symbol, line end and marker (k scales the pixel positions).
void AddItemSampler(WKGraph& chart, double k = 1) {
  auto px = [k](double v) { return (int)(v * k + 0.5); };
  auto* axis = new WKGAxisManager;
  chart.AddComponent(axis);
  auto* scale = new WKGDecimalScale;
  scale->SetFontSize(8);
  axis->SetScale(scale);
  auto* ticks = new WKGTickMarks;
  ticks->SetMinorTickCount(1);
  axis->SetTickMarks(ticks);
  auto* grid = new WKGGridLines;
  grid->SetPlotRect(px(60), px(20), px(460), px(260));
  grid->SetMinorLineCount(1);
  grid->SetMajorColor(RGB(160, 160, 160));
  grid->SetMinorColor(RGB(220, 220, 220));
  grid->SetMinorPenKind(PS_DOT);
  grid->m_style.SetAxisType(0x02000000);
  axis->SetGridLines(grid);
  auto* title = new WKGraphLabel;
  title->SetText("Spikes per second");
  title->SetPosition(px(15), px(140));
  title->m_nAnchorKind = 8;
  title->SetOrientation(90);
  axis->SetTitle(title);
  axis->SetAxisStart(px(60), px(260));
  axis->SetAxisEnd(px(60), px(20));
  axis->SetMinimum(0);
  axis->SetMaximum(120);
  axis->m_bDrawEnabled = 1;
  ticks->SetPlotRect(px(60), px(20), px(460), px(260));
  chart.AddComponent(new ItemSampler(k));
}
}  // namespace

TEST_F(ChartSampler, ItemsAxesAndGridRenderAsTheReferencePicture) {
  ChartCanvas canvas(480, 420);
  WKGraph chart;
  AddItemSampler(chart);
  canvas.Draw(chart);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "items_96dpi", 8, 40));
  // every bar is found at its centre
  for (int i = 0; i < 3; ++i) {
    WKGraphFeedback* hit = chart.HitTest(85 + 60 * i, 250);
    ASSERT_NE(hit, nullptr) << i;
    EXPECT_EQ(hit->GetIndex(), i);
  }
}

TEST_F(ChartSampler, PrinterResolutionRendersAsTheReferencePicture) {
  HDC printer = CreateTestPrinter("chart_sampler");
  ASSERT_NE(printer, nullptr);
  ChartCanvas canvas(1200, 900);
  canvas.dc.SetAttribDC(printer);
  canvas.dc.m_bPrinting = TRUE;
  EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 600);
  WKGraph chart;
  // millimetre and percent units scale with the device
  const unsigned styles[] = {0x123, 0x214, 0x335, 0x446};
  for (int i = 0; i < 4; ++i) {
    auto* b = new WKGraphBackground;
    b->SetMeasurement(1);
    b->SetRect(3 + 12 * i, 3, 13 + 12 * i, 13);
    b->m_style.m_nComponentStyle = styles[i];
    b->SetFillColors(RGB(30 + 50 * i, 90, 200), RGB(250, 220, 40 * i));
    b->SetShadeAngle(40);
    chart.AddComponent(b);
  }
  auto* title = new WKGraphTitle;
  title->SetMeasurement(1);
  title->SetRect(3, 18, 48, 34);
  title->m_bFixedText = 1;
  title->SetText("Printed at 600 dpi", 2);
  title->m_nFontStyle |= WKG_FONT_NOWRAP;
  title->SetFont(8, WKG_FONT_BOLD, "Arial");
  title->m_style.m_nComponentStyle = 0x117;
  title->m_style.m_crLine = RGB(0, 0, 160);
  title->SetFillColors(RGB(255, 250, 230), 0);
  chart.AddComponent(title);
  chart.m_rcFixed = RECT{0, 0, 1200, 900};
  chart.m_bFixedRect = 1;
  chart.Draw(&canvas.dc, nullptr);
  canvas.dc.m_bPrinting = FALSE;
  canvas.dc.SetAttribDC(canvas.dc.GetSafeHdc());
  ::DeleteDC(printer);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "sampler_600dpi", 8, 100));
}

// The whole sampler (components, items, scales, grid lines and ticks) drawn
// for a 600-dpi printer into a picture 6.25 times the size of the screen one (positions given in pixels scale alike):
// fonts, symbols, line ends, pens and shadows take the printer's scale.
TEST_F(ChartSampler, WholeSamplerAtPrinterResolution) {
  HDC printer = CreateTestPrinter("chart_sampler_whole");
  ASSERT_NE(printer, nullptr);
  const double k = 600.0 / 96;
  struct Sheet {
    const char* name;
    void (*add)(WKGraph&, double);
  } sheets[] = {{"sampler_components_600dpi",
                 [](WKGraph& c, double f) {
                   AddSamplerComponents(c, f);
                   auto* driver = new ScaleDriver;
                   driver->m_style.m_nComponentStyle = 0;
                   driver->SetRect(0, 0, 0, 0);
                   c.m_components.AddHead(driver);
                   driver->SetGraph(&c);
                 }},
                {"sampler_items_600dpi", [](WKGraph& c, double f) { AddItemSampler(c, f); }}};
  for (const Sheet& sheet : sheets) {
    ChartCanvas canvas((int)(480 * k), (int)(420 * k));
    canvas.dc.SetAttribDC(printer);
    canvas.dc.m_bPrinting = TRUE;
    WKGraph chart;
    sheet.add(chart, k);
    chart.m_rcFixed = RECT{0, 0, canvas.width, canvas.height};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    chart.Draw(&canvas.dc, nullptr);
    canvas.dc.m_bPrinting = FALSE;
    canvas.dc.SetAttribDC(canvas.dc.GetSafeHdc());
    EXPECT_TRUE(MatchesChartReference(canvas.Surface(), sheet.name, 8, 400)) << sheet.name;
  }
  ::DeleteDC(printer);
}

TEST(ChartPrinting, BandsOf128RowsAtPrinterResolution) {
  class Counter : public WKGraphComponent {
   public:
    std::vector<int> origins;
    void DrawContents() override { origins.push_back(m_pDC->GetViewportOrg().y); }
  };
  quilex::PrinterSettings settings;
  settings.output = std::string(::testing::TempDir()) + "/chart_bands.pdf";
  settings.dpi = 600;
  settings.paperWidthMM = 25.4;
  settings.paperHeightMM = 300 * 25.4 / 600;
  HDC printer = quilex::CreatePdfPrinterDC(settings);
  ASSERT_NE(printer, nullptr);
  CDC dc;
  dc.Attach(printer);
  dc.m_bPrinting = TRUE;
  ASSERT_EQ(dc.GetDeviceCaps(VERTRES), 300);
  WKGraph chart;
  auto* counter = new Counter;
  chart.AddComponent(counter);
  chart.AddHitPoint(1, 1, 0, 0);
  chart.SetPrintInBands(1);
  DOCINFO doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "bands";
  ASSERT_GT(::StartDoc(printer, &doc), 0);
  ::StartPage(printer);
  chart.Draw(&dc, nullptr);
  ::EndPage(printer);
  ::EndDoc(printer);
  EXPECT_EQ(counter->origins, (std::vector<int>{0, -128, -256}));
  EXPECT_EQ(chart.GetPrintInBands(), 0);  // one print only
  EXPECT_EQ(chart.m_bFixedRect, 0);
  EXPECT_EQ(chart.m_bRecalc, 1);
  dc.Detach();
  ::DeleteDC(printer);
}

namespace {
// The sampler's components with data behind them, a legend of automatic size
// in fixed cells, a tiled picture reaching out of the chart and the
// template's example components, as a stored chart holds them.
void AddStoredSampler(WKGraph& chart) {
  AddSamplerComponents(chart);
  for (int g = 0; g < 4; ++g) {
    chart.SetGroupAnnotation(g, ("Group " + std::to_string(g + 1)).c_str());
    for (int i = 0; i < 5; ++i) chart.SetValue(i, g, 1.5 * i - g);
  }
  auto* legend = new WKGraphLegend;
  legend->SetRect(RECT{300, 10, 470, 120});
  legend->m_nFontStyle |= WKG_FONT_AUTOSIZE;
  legend->m_style.m_nOptions |= 0x2u;
  legend->m_style.m_dItemSize = legend->m_style.m_dDepth = 2;
  chart.AddComponent(legend);
  auto* tiled = new WKGraphBackground;
  tiled->SetRect(RECT{350, 250, 5000, 5000});
  tiled->m_style.m_nComponentStyle = 0x600;
  tiled->SetImageName("");
  chart.AddComponent(tiled);
  const std::string examples =
      "title -1 -1 -1 -1 0 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 0 \r\n"
      "label -1 -1 -1 -1 0 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 0  0 0 1 0 0 1 0\r\n"
      "annotation 1 first\r\n"
      "legend 10 200 200 290 0 0 1 0 255 255 255 0 0 0 \"Arial\" 10 16 2  0 20.000000 1 1 1 \r\n"
      "textpanel 200 200 390 290 0 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 0 0 0 0 \"Arial\" 10 0 2 \r\n"
      "background 100000 100000 1e+09 1e+09 0 0 6 0 \"\" 0 \r\n";
  chart.LoadTemplateText(examples.data(), examples.size());
}

// What drawing a chart costs, counted: the bytes of text measured or laid
// out and the fonts made.
struct DrawCost {
  unsigned long long text = 0;
  INT_PTR fonts = 0;
};

// Draws the chart as a window of 400 x 300 pixels does, then as a 600-dpi
// printer does on a page of 800 x 600 device pixels.
DrawCost DrawAsWindowAndPrinter(WKGraph& chart) {
  DrawCost cost;
  const unsigned long long before = quilex::TextBytesLaidOut();
  auto draw = [&](ChartCanvas& canvas) {
    try {
      chart.m_rcFixed = RECT{0, 0, canvas.width, canvas.height};
      chart.m_bFixedRect = 1;
      chart.SetBuffered(0);
      chart.Draw(&canvas.dc, nullptr);
    } catch (WKGraphException* e) {
      e->Delete();
    }
  };
  {
    ChartCanvas canvas(400, 300);
    draw(canvas);
  }
  HDC printer = CreateTestPrinter("chart_stored_values");
  {
    ChartCanvas canvas(800, 600);
    canvas.dc.SetAttribDC(printer);
    canvas.dc.m_bPrinting = TRUE;
    draw(canvas);
    canvas.dc.m_bPrinting = FALSE;
    canvas.dc.SetAttribDC(canvas.dc.GetSafeHdc());
  }
  ::DeleteDC(printer);
  cost.text = quilex::TextBytesLaidOut() - before;
  cost.fonts = chart.m_fontCache.GetCount();
  return cost;
}
}  // namespace

// A chart's template and its archive holding numbers over the whole range
// of their type (none, negative, the ends of every integer, 1e+-308,
// infinities and NaN) in generated places: each reads, or is refused, and
// draws on the screen and for a printer at the cost of what it shows,
// counted in the text laid out and the fonts made (fixed seeds; a seed names
// its case).
TEST(ChartStoredValues, AnyStoredNumbersDrawAtTheCostOfWhatShows) {
  quilex::LocaleScope english{quilex::EnglishUSLocale()};
  quilex::dialogs::MessageBoxAnswerer answerer;
  WKGraph base;
  AddStoredSampler(base);
  const CString text = base.SaveTemplateText();
  const std::string templateText(text, (size_t)text.GetLength());
  const Bytes archive = Store(base);
  const DrawCost usual = DrawAsWindowAndPrinter(base);
  ASSERT_GT(usual.text, 0u);
  // seeds 1..40, and those that once found a fault
  std::vector<unsigned> seeds{105, 754, 1897};
  for (unsigned seed = 1; seed <= 40; ++seed) seeds.push_back(seed);
  for (unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int fields = 1 + (int)quilex::testing::Pick(rng, 6);
    WKGraph chart;
    if (seed % 2) {
      const std::string changed = quilex::testing::WithExtremeNumbers(templateText, rng, fields);
      chart.LoadTemplateText(changed.data(), changed.size());
    } else {
      const std::vector<uint8_t> changed =
          quilex::testing::WithExtremeFields(std::vector<uint8_t>(archive.begin(), archive.end()), rng, fields);
      try {
        Load(chart, Bytes(changed.begin(), changed.end()));
      } catch (CException* e) {
        e->Delete();  // refused: what it read before is drawn all the same, and ends
      }
    }
    const DrawCost cost = DrawAsWindowAndPrinter(chart);
    EXPECT_LE(cost.text, 8 * usual.text + 256 * 1024);
    EXPECT_LE(cost.fonts, 4 * usual.fonts + 200);
  }
}
