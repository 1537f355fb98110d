#include <chart/wkglegend.h>
#include <chart/wkgtemplate.h>

#include <cmath>
#include <vector>

#include "chart_test_util.h"

namespace {
// A legend whose font measures a fixed character cell, so that layouts can be
// checked in exact numbers.
struct FixedLegend : WKGraphLegend {
  SIZE* GetCharSize(SIZE* out, CFont*) override {
    *out = SIZE{7, 12};
    return out;
  }
};

// A stand-in for a data display of a graph type.
WKGraphComponent* Display(WKGraph& chart, unsigned graphType) {
  auto* d = new WKGraphComponent;
  d->m_nTypeId = WKG_TYPE_DISPLAY;
  d->m_style.SetGraphType(graphType << 16);
  d->SetRect(RECT{0, 0, 1, 1});
  chart.AddComponent(d);
  return d;
}

void Fill(WKGraph& chart, int groups, int indexes) {
  for (int g = 0; g < groups; ++g) {
    CString name;
    name.Format("Group %d", g + 1);
    chart.SetGroupAnnotation(g, name);
    for (int i = 0; i < indexes; ++i) chart.SetValue(i, g, 1.0 + i + g);
  }
}
}  // namespace

TEST(ChartLegend, LaysOutEntriesInRowsAndColumns) {
  struct Case {
    const char* what;
    int entries;
    unsigned keyFlags;
    RECT rect;
    int columns, rows;
    int left, right;                      // of the legend's inner rectangle after fitting; -1: unchanged
    int offsetY;                          // of the first entry below the inner top
    int fixedColumns = 0, fixedRows = 0;  // option bit 1 with these counts
    int entryKind = 3;                    // 3 one entry per group, 2 one per index
  };
  // Key 20 px: key column 24; ten characters of width 7: text column 70.
  const Case cases[] = {
      {"eight entries wrap into three columns", 8, 0, RECT{10, 10, 330, 200}, 3, 3, -1, -1, 0},
      {"fit width keeps the left edge", 8, 1 | 4, RECT{10, 10, 330, 200}, 3, 3, 20, 20 + 3 * 94, 0},
      {"fit width keeps the right edge", 8, 1, RECT{10, 10, 330, 200}, 3, 3, 320 - 3 * 94, 320, 0},
      {"one row is centred vertically", 3, 0, RECT{10, 10, 330, 200}, 3, 1, -1, -1, (170 - 14) / 2},
      {"fewer entries than columns", 2, 0, RECT{10, 10, 330, 60}, 2, 1, -1, -1, (30 - 14) / 2},
      {"fixed columns and rows", 8, 0, RECT{10, 10, 330, 200}, 2, 5, -1, -1, 0, 2, 5},
      {"one entry per index", 3, 0, RECT{10, 10, 330, 200}, 3, 1, -1, -1, (170 - 14) / 2, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartCanvas canvas(400, 300);
    WKGraph chart;
    Fill(chart, c.entryKind == 2 ? 2 : c.entries, c.entryKind == 2 ? c.entries : 3);
    auto* legend = new FixedLegend;
    legend->m_style.m_nFlags = (legend->m_style.m_nFlags & ~0xFFu) | (unsigned)c.entryKind;
    if (c.fixedColumns) {
      legend->m_style.m_nOptions |= 0x2u;
      legend->m_style.m_dItemSize = c.fixedColumns;
      legend->m_style.m_dDepth = c.fixedRows;
    }
    legend->SetRect(c.rect);
    legend->m_dMarginX = legend->m_dMarginY = 10.0;
    legend->m_style.m_nComponentStyle = 0;  // no border
    legend->SetKeyFlags(c.keyFlags);
    chart.AddComponent(legend);
    canvas.Draw(chart);
    EXPECT_EQ(legend->GetLabels()->GetLabelCount(), c.entries);
    EXPECT_EQ(legend->GetColumns(), c.columns);
    EXPECT_EQ(legend->GetRows(), c.rows);
    EXPECT_EQ(legend->m_nCellHeight, 14);  // ceil(1.15 x 12)
    RECT r = legend->GetLegendRect();
    if (c.left >= 0) {
      EXPECT_EQ(r.left, c.left);
      EXPECT_EQ(r.right, c.right);
    }
    EXPECT_GE(legend->GetCellWidth(), 94);
    WKGraphLabel* first = legend->GetLabels()->GetLabel(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((int)first->m_dAnchorX, r.left);
    EXPECT_EQ((int)first->m_dAnchorY, r.top + c.offsetY);
    // Entry i sits at column i mod columns, row i / columns.
    WKGraphLabel* last = legend->GetLabels()->GetLabel(c.entries - 1);
    int i = c.entries - 1;
    EXPECT_EQ((int)last->m_dAnchorX, r.left + (i % c.columns) * legend->GetCellWidth());
    EXPECT_EQ((int)last->m_dAnchorY, r.top + (i / c.columns) * legend->GetRowHeight() + c.offsetY);
  }
}

// Fixed counts as large as a style's default or anything typed into the
// wizard lay the legend out and fit its rectangle without its coordinates
// overflowing.
TEST(ChartLegend, HugeFixedCountsKeepTheLegendsCoordinates) {
  for (double count : {1e7, 2e9, 1e300}) {
    SCOPED_TRACE(count);
    ChartCanvas canvas(400, 300);
    WKGraph chart;
    Fill(chart, 4, 3);
    auto* legend = new FixedLegend;
    legend->m_style.m_nOptions |= 0x2u;
    legend->m_style.m_dItemSize = count;
    legend->m_style.m_dDepth = count;
    legend->SetRect(RECT{10, 10, 330, 200});
    legend->m_dMarginX = legend->m_dMarginY = 10.0;
    legend->m_style.m_nComponentStyle = 0;  // no border
    legend->SetKeyFlags(1 | 2 | 4 | 8);     // fitted to its cells from the top left
    chart.AddComponent(legend);
    canvas.Draw(chart);
    const RECT r = legend->GetLegendRect();
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 20);
    EXPECT_GT(r.right, r.left);
    EXPECT_GT(r.bottom, r.top);
    EXPECT_GE(legend->GetRows(), 1);
  }
}

// Characters, keys and margins of up to two billion pixels (a damaged
// archive's font, key size or margins), with the legend fitted to its cells
// and kept inside the chart: it is laid out and drawn, and its rectangle
// stays a rectangle inside the chart.
TEST(ChartLegend, HugeCharactersKeysAndMarginsKeepTheLegendsCoordinates) {
  struct HugeLegend : WKGraphLegend {
    LONG size = 0;
    SIZE* GetCharSize(SIZE* out, CFont*) override {
      *out = SIZE{size, size};
      return out;
    }
  };
  const struct {
    LONG chars;
    double key, margin;
  } cases[] = {{1632323140, 20, 10}, {2147483647, 1e300, 10}, {7, 2e9, 10}, {7, 20, 1e300}, {2147483647, 1e9, 1e9}};
  for (const auto& c : cases)
    for (unsigned flags : {1u | 2u | 4u | 8u, 1u | 2u}) {
      SCOPED_TRACE(testing::Message() << c.chars << " " << c.key << " " << c.margin << " flags " << flags);
      ChartCanvas canvas(400, 300);
      WKGraph chart;
      Fill(chart, 4, 3);
      auto* legend = new HugeLegend;
      legend->size = c.chars;
      legend->SetRect(RECT{10, 10, 330, 200});
      legend->m_dKeySize = c.key;
      legend->m_dMarginX = legend->m_dMarginY = c.margin;
      legend->SetKeyFlags(flags);
      legend->SetAutoSize(1);
      chart.AddComponent(legend);
      canvas.Draw(chart);
      EXPECT_EQ(legend->GetLabels()->GetLabelCount(), 4);
      const RECT drawn = legend->GetLayoutRect().GetDeviceRect();
      EXPECT_GE(drawn.left, 0);
      EXPECT_GE(drawn.top, 0);
      EXPECT_LE(drawn.right, 400);
      EXPECT_LE(drawn.bottom, 300);
      EXPECT_LE(drawn.left, drawn.right);
      EXPECT_LE(drawn.top, drawn.bottom);
    }
}

namespace {
// Characters as wide and as high as the font; counts the fonts measured.
struct SquareLegend : WKGraphLegend {
  int measured = 0;
  SIZE* GetCharSize(SIZE* out, CFont* font) override {
    ++measured;
    LOGFONT lf{};
    if (font && font->GetSafeHandle()) font->GetLogFont(&lf);
    int h = std::abs((int)lf.lfHeight);
    *out = SIZE{h, h};
    return out;
  }
};
}  // namespace

// The automatic font is the largest whose cells fit: with fixed columns and
// rows the cell each entry gets, otherwise enough cells for every entry in
// the legend's rectangle.  In a box far taller or wider than the chart (a
// Bottom typed in the wizard, a stored chart) the search measures a few
// fonts, none larger than the chart.
TEST(ChartLegend, AutomaticFontFitsTheCells) {
  struct Case {
    const char* what;
    int fixed;  // columns and rows each, 0 without the lock
    int entries;
    RECT rect;
  } cases[] = {
      {"two by two fixed cells", 2, 4, RECT{0, 0, 400, 100}},
      {"cells for six entries", 0, 6, RECT{0, 0, 400, 100}},
      {"a rectangle narrower than one cell", 0, 2, RECT{0, 0, 120, 200}},
      {"one fixed cell 60000 px tall", 1, 1, RECT{0, 0, 390, 60000}},
      {"one fixed cell 200000 px tall", 1, 1, RECT{0, 0, 390, 200000}},
      {"two by two fixed cells two billion px tall", 2, 4, RECT{0, 0, 390, 2000000000}},
      {"forty entries in a box 200000 px each way", 0, 40, RECT{0, 0, 200000, 200000}},
      {"forty entries 200000 px tall", 0, 40, RECT{0, 0, 390, 200000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartCanvas canvas(500, 300);
    WKGraph chart;
    Fill(chart, c.entries, 3);
    auto* legend = new SquareLegend;
    legend->SetRect(c.rect);
    legend->m_style.m_nComponentStyle = 0;
    legend->m_dMarginX = legend->m_dMarginY = 0.0;
    legend->m_nFontStyle |= WKG_FONT_AUTOSIZE;
    if (c.fixed) {
      legend->m_style.m_nOptions |= 0x2u;
      legend->m_style.m_dItemSize = c.fixed;
      legend->m_style.m_dDepth = c.fixed;
    }
    chart.AddComponent(legend);
    canvas.Draw(chart);  // lays the legend out
    EXPECT_LE(legend->measured, 200);
    EXPECT_LE(chart.m_fontCache.GetCount(), 100);
    legend->SetDrawContext(&canvas.dc, nullptr);
    legend->measured = 0;
    const int r = -legend->CalcAutoFontSize();
    EXPECT_LE(legend->measured, 80);
    RECT L = legend->GetLegendRect();
    const double W = (double)L.right - L.left, H = (double)L.bottom - L.top;
    const int kw = (int)std::ceil(1.2 * legend->GetKeySizePixels());
    auto fits = [&](int h) {
      double cellW = kw + 10.0 * h, cellH = std::ceil(1.15 * h);
      if (c.fixed) return cellW <= std::floor(W / c.fixed) && cellH <= std::floor(H / c.fixed);
      return std::floor(W / cellW) * std::floor(H / cellH) >= c.entries;
    };
    EXPECT_GT(r, 3);
    EXPECT_LE(r, 500);  // the chart's larger side
    EXPECT_TRUE(fits(r)) << r;
    if (r < 500) EXPECT_FALSE(fits(r + 1)) << r;
    legend->ReleaseDrawContext();
  }
}

TEST(ChartLegend, EntriesFollowTheDisplayBeforeIt) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  Fill(chart, 2, 3);
  chart.SetDataAnnotation(0, 0, "first");
  Display(chart, 0x04);  // a pie: one entry per item of each group
  auto* legend = new WKGraphLegend;
  legend->SetRect(RECT{10, 10, 390, 290});
  chart.AddComponent(legend);
  canvas.Draw(chart);
  ASSERT_NE(legend->GetDisplay(), nullptr);
  EXPECT_EQ(legend->GetKeyStyle(), 4);
  ASSERT_EQ(legend->GetLabels()->GetLabelCount(), 6);
  EXPECT_STREQ(legend->GetLabels()->GetLabel(0)->GetAnnotationText(1), "first");
  EXPECT_STREQ(legend->GetLabels()->GetLabel(2)->GetAnnotationText(1), "Data at group 0 index 2 ");

  // First in the list: no display, one entry per group, from the group names.
  WKGraph alone;
  Fill(alone, 2, 3);
  auto* first = new WKGraphLegend;
  first->SetRect(RECT{10, 10, 390, 290});
  alone.AddComponent(first);
  canvas.Draw(alone);
  EXPECT_EQ(first->GetDisplay(), nullptr);
  EXPECT_EQ(first->GetKeyStyle(), 3);
  ASSERT_EQ(first->GetLabels()->GetLabelCount(), 2);
  EXPECT_STREQ(first->GetLabels()->GetLabel(1)->GetAnnotationText(1), "Group 2");

  // Entry kind 0 draws nothing and makes no entries.
  first->m_style.m_nFlags &= ~0xFFu;
  canvas.Draw(alone);
  EXPECT_EQ(first->GetLabels()->GetLabelCount(), 2);  // left as found
}

TEST(ChartLegend, AutoSizeMovesTheDrawnLegendInsideTheChart) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  Fill(chart, 3, 2);
  auto* legend = new FixedLegend;
  legend->SetRect(RECT{300, 250, 500, 280});
  legend->SetAutoSize(1);
  chart.AddComponent(legend);
  canvas.Draw(chart);
  RECT drawn = legend->GetLayoutRect().GetDeviceRect();
  EXPECT_LE(drawn.right, 400);
  EXPECT_GE(drawn.left, 0);
  EXPECT_LE(drawn.bottom, 300);
  EXPECT_EQ(legend->GetRect()->m_dLeft, 300.0);  // the stored rectangle is unchanged
  EXPECT_EQ(legend->GetRect()->m_dRight, 500.0);
  RECT measured = legend->GetLayoutRect(&canvas.dc, nullptr).GetDeviceRect();
  EXPECT_EQ(measured.left, drawn.left);
  EXPECT_EQ(measured.right, drawn.right);
}

TEST(ChartLegend, KeysAndTextsDrawInTheirCells) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  Fill(chart, 4, 3);
  Display(chart, 0x01);  // a line display: line keys with markers
  auto* lines = new WKGraphLegend;
  lines->SetRect(RECT{10, 10, 390, 90});
  lines->m_style.m_nComponentStyle = 0x107;
  chart.AddComponent(lines);
  Display(chart, 0x03);  // bars: box keys, before their texts
  auto* boxes = new WKGraphLegend;
  boxes->SetRect(RECT{10, 110, 390, 200});
  boxes->m_style.m_nComponentStyle = 0x107;
  boxes->m_style.m_nOptions |= 0x8u;
  chart.AddComponent(boxes);
  Display(chart, 0x01);
  auto* markers = new WKGraphLegend;  // line display, markers only
  markers->SetRect(RECT{10, 220, 390, 290});
  markers->SetKeyLines(0);
  chart.AddComponent(markers);
  canvas.Draw(chart);
  // Keys are drawn with the item shapes but leave no item hit areas behind.
  RECT box = boxes->GetLegendRect();
  EXPECT_EQ(chart.HitTest(box.left + 5, box.top + 8), nullptr);
  EXPECT_EQ(chart.GetRecordHitAreas(), 1);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "legend_96dpi", 8, 60));
}

// Line keys take the pen the plot draws the series with (the data border
// kind, bits 0-3) and leave out the marker of items of object kind 4.
TEST(ChartLegend, LineKeysFollowTheItemsPenAndObjectKind) {
  struct Recording : WKGraphLegend {
    void DrawLine(int, int, int, int, WKGraphStyle*, int, int penKind, WKGraphData*) override {
      pens.push_back(penKind);
    }
    void DrawMarker(int, int, WKGraphStyle*, WKGraphData*) override { ++markers; }
    std::vector<int> pens;
    int markers = 0;
  };
  struct Case {
    unsigned dataStyle;
    int pen, markers;
  } cases[] = {
      {0x112, 1, 1},  // default item: the index pen, as the series is drawn
      {0x122, 1, 1},  // solid fill: still the index pen, never the pattern pen
      {0x114, 0, 1},  // pen kind 4: the style's own line
      {0x412, 1, 0},  // object kind 4: no marker
  };
  for (const Case& c : cases) {
    ChartCanvas canvas(200, 100);
    WKGraph chart;
    Fill(chart, 1, 2);
    chart.GetDataItem(0, 0)->GetStyle()->m_nDataStyle = c.dataStyle;
    Display(chart, 0x01);
    auto* legend = new Recording;
    legend->SetRect(RECT{0, 0, 200, 100});
    chart.AddComponent(legend);
    canvas.Draw(chart);
    ASSERT_EQ(legend->pens.size(), 1u) << std::hex << c.dataStyle;
    EXPECT_EQ(legend->pens[0], c.pen) << std::hex << c.dataStyle;
    EXPECT_EQ(legend->markers, c.markers) << std::hex << c.dataStyle;
  }
}

TEST(ChartLegend, ArchiveTemplateAndUnits) {
  WKGraphLegend legend;
  legend.SetKeyFlags(1 | 8);
  legend.SetKeySize(12.5);
  legend.SetAutoSize(1);
  legend.m_nTextChars = 14;
  legend.m_nTextLines = 2;
  WKGraphLegend copy;
  Load(copy, Store(legend));
  EXPECT_EQ(copy.GetKeyFlags(), 9u);
  EXPECT_EQ(copy.m_dKeySize, 12.5);
  EXPECT_EQ(copy.GetAutoSize(), 1);
  EXPECT_EQ(copy.m_nTextChars, 14);
  EXPECT_EQ(copy.m_nTextLines, 2);

  WKGraph chart;
  auto* l = new WKGraphLegend;
  l->SetRect(RECT{10, 10, 200, 100});
  l->SetKeyFlags(5);
  l->SetKeySize(16.0);
  l->SetKeyLines(0);
  l->m_style.m_nObjectStyle = (l->m_style.m_nObjectStyle & ~0xF000u) | (4u << 12);
  chart.AddComponent(l);
  CString text = chart.SaveTemplateText();
  EXPECT_NE(text.Find("legend "), -1);
  WKGraph back;
  back.LoadTemplateText(text, text.GetLength());
  auto* read =
      static_cast<WKGraphLegend*>(back.GetComponentList()->GetCount() ? back.GetComponentList()->GetHead() : nullptr);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetTypeId(), WKG_TYPE_LEGEND);
  EXPECT_EQ(read->GetKeyFlags(), 5u);
  EXPECT_EQ(read->m_dKeySize, 16.0);  // the line's key size survives the margin reset
  EXPECT_NE(read->m_style.m_nOptions & (1u << 17), 0u);
  EXPECT_EQ((read->m_style.m_nObjectStyle >> 12) & 0xF, 4u);

  // Four values: key kind chosen from the display; fewer: error 11.
  WKGraphLegend four;
  four.ReadClassRecord("0 0 0 \"Arial\" 10 0 2 3 20.0 1 1");
  EXPECT_EQ((four.m_style.m_nObjectStyle >> 12) & 0xF, 1u);
  EXPECT_EQ(four.GetKeyFlags(), 3u);
  EXPECT_EQ(ChartErrorOf([] {
              WKGraphLegend bad;
              bad.ReadClassRecord("0 0 0 \"Arial\" 10 0 2 3 20.0");
            }),
            11);

  WKGraphLegend units;
  units.SetMeasurement(1);
  EXPECT_EQ(units.m_dKeySize, 10.0);
  units.SetMeasurement(2);
  EXPECT_EQ(units.m_dKeySize, 0.4);
  units.SetMeasurement(3);
  EXPECT_EQ(units.m_dKeySize, 5.0);
}
