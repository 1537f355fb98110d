#include <chart/wkglabel.h>
#include <platform/linebreaks.h>
#include <platform/testing/scripts.h>

#include <platform/gdisurface.h>
#include <platform/testing/property.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../src/wkgoccupied.h"
#include "chart_test_util.h"

namespace {
// A chart with a title prepared to measure on a 400 x 300 canvas.
struct TextFixture {
  ChartCanvas canvas{400, 300};
  WKGraph chart;
  WKGraphTitle* title = new WKGraphTitle;
  TextFixture() {
    chart.AddComponent(title);
    chart.PrepareDrawContext(&canvas.dc, nullptr);
    title->SetDrawContext(&canvas.dc, nullptr);
  }
  int Width(const char* s) { return canvas.dc.GetTextExtent(s, (int)strlen(s)).cx; }
  std::vector<std::string> Break(const char* text, int limit, int wrap) {
    RECT r{0, 0, limit - 1, 100};
    int starts[40], lengths[40];
    int n = title->BreakLines(text, -1, &r, wrap, starts, lengths, 40);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(text + starts[i], lengths[i]);
    return out;
  }
};
}  // namespace

TEST(ChartTitle, LineBreakingCases) {
  TextFixture f;
  using V = std::vector<std::string>;
  int two = f.Width("aa bb") + 2;
  struct Case {
    const char* text;
    int limit;
    int wrap;
    V want;
  } cases[] = {
      {"a\r\nb", 400, 1, V{"a", "b"}},         {"a\nb", 400, 1, V{"a", "b"}},
      {"a\r\n", 400, 1, V{"a", ""}},           {"aa bb cc", two, 1, V{"aa bb ", "cc"}},
      {"aaaa bbbb", 3, 1, V{"aaaa ", "bbbb"}}, {"aaaa\r\nbbbb", 3, 1, V{"aaaa", "bbbb"}},
      {"aa bb cc", two, 0, V{"aa bb cc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Break(c.text, c.limit, c.wrap), c.want) << c.text;

  // titles in scripts written without spaces wrap where their scripts let
  // a line break (between Thai words, between Japanese characters but not
  // before "。"), each line within the limit
  for (const quilex::testing::Sentence& sentence : quilex::testing::SentencesWithoutBlanks()) {
    const std::string text = sentence.text + sentence.text;
    const int limit = f.Width(text.c_str()) / 3;
    const V lines = f.Break(text.c_str(), limit, 1);
    EXPECT_GE(lines.size(), 3u) << text;
    size_t at = 0;
    for (const std::string& line : lines) {
      if (at > 0) EXPECT_TRUE(quilex::IsLineBreakPos(text.data(), text.size(), at)) << text << " at " << at;
      EXPECT_LE(f.Width(line.c_str()), limit) << line;
      at += line.size();
    }
  }

  EXPECT_EQ(f.title->CountLines(""), 0);
  EXPECT_EQ(f.title->CountLines("x"), 1);
  EXPECT_EQ(f.title->CountLines("a\nb\n"), 3);

  SIZE one, two_lines;
  f.title->MeasureText(&one, "a", 1, 400);
  f.title->MeasureText(&two_lines, "a\r\n", 1, 400);
  EXPECT_EQ(two_lines.cy, 2 * one.cy);
  // a line ended by wrapping counts the blanks before the next word; a
  // line ended by the text or a line break does not count its last blanks
  SIZE wrapped, ended;
  f.title->MeasureText(&wrapped, "aa bb    cc", 1, f.Width("aa bb    ") + 2);
  EXPECT_EQ(wrapped.cx, f.Width("aa bb    "));
  f.title->MeasureText(&ended, "aa bb    \r\ncc", 1, 400);
  EXPECT_EQ(ended.cx, f.Width("aa bb"));
  f.title->SetText("", 2);
  EXPECT_EQ(f.title->GetText(), " ");
}

// A title of 100,000 lines of one word each (a damaged template, a pasted
// column) is measured in one pass over it: finding where each word may break
// looks no further than the end of its line.
TEST(ChartTitle, ManyLinesOfOneWordMeasureInOnePass) {
  TextFixture f;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += i % 2 ? "spike\n" : "well-known\r\n";
  SIZE one{}, all{};
  f.title->MeasureText(&one, "spike", 1, 400);
  f.title->MeasureText(&all, text.c_str(), 1, 400);
  EXPECT_EQ(all.cy, 100001 * one.cy);
}

TEST(ChartTitle, AutoSizeAndLogFont) {
  TextFixture f;
  f.title->SetRect(0, 0, 400, 60);
  f.title->m_dMarginX = f.title->m_dMarginY = 0;
  f.title->SetFont(10, WKG_FONT_AUTOSIZE | WKG_FONT_NOWRAP, "Arial");
  f.title->SetText("Wide enough", 2);
  f.title->m_bFixedText = 1;
  f.title->SetGraph(&f.chart);
  int size = f.title->CalcAutoFontSize();
  ASSERT_LT(size, -13);  // grew from 13 pixels
  // The found size fits, two pixels more would not.
  SIZE fit, bigger;
  HFONT a = f.chart.GetChartFont("Arial", size, f.title->m_nFontStyle, 0, nullptr, nullptr);
  HGDIOBJ old = ::SelectObject(f.canvas.dc.GetSafeHdc(), a);
  f.title->MeasureText(&fit, "Wide enough", 0, 400);
  HFONT b = f.chart.GetChartFont("Arial", size - 2, f.title->m_nFontStyle, 0, nullptr, nullptr);
  ::SelectObject(f.canvas.dc.GetSafeHdc(), b);
  f.title->MeasureText(&bigger, "Wide enough", 0, 400);
  ::SelectObject(f.canvas.dc.GetSafeHdc(), old);
  EXPECT_TRUE(fit.cx < 400 && fit.cy < 60);
  EXPECT_FALSE(bigger.cx < 400 && bigger.cy < 60);

  // A box far larger than the chart (250 x 150 here): the automatic size
  // stops at the chart's larger side instead of trying every size up to the
  // box's (thousands of fonts for a box of 5000 pixels).
  for (const RECT& box : {RECT{0, 0, 2000, 2000}, RECT{-30000, -30000, 30000, 30000}}) {
    f.title->SetRect(box);
    const int automatic = -f.title->CalcAutoFontSize();
    EXPECT_LE(automatic, 250) << box.right;
    EXPECT_GT(automatic, 100) << box.right;
  }

  WKGraphTitle t;
  t.m_nFontStyle = WKG_FONT_AUTOSIZE;
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfWeight = 700;
  std::strcpy(lf.lfFaceName, "Courier");
  {
    LOGFONT temp = lf;  // the title keeps its own copy
    t.SetLogFont(&temp);
  }
  EXPECT_EQ(t.m_nFontSize, -16);
  EXPECT_EQ(t.m_nFontStyle, (unsigned)WKG_FONT_BOLD);
  EXPECT_EQ(t.GetFaceName(), "Courier");
  EXPECT_EQ(t.m_pLogFont->lfHeight, 16);
}

namespace {
// A title that also finds its automatic size by the walk over every size
// (up by two steps while the text fits, then down by one until it does).
struct WalkedTitle : WKGraphTitle {
  int WalkedSize() {
    CDC* dc = TextDC();
    RECT r = GetInnerRect(m_rect.CalcDeviceRect(dc, m_pWnd));
    const int W = r.right - r.left, H = SeenFontSize(r.bottom - r.top);
    const int wrap = (m_nFontStyle & WKG_FONT_NOWRAP) ? 0 : 1;
    const int s = std::max(1, (int)GetPrintScaleY(m_pDC));
    int p = MulDiv(10, m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 96, 72);
    bool growing = true;
    while (p >= 3 * s) {
      if (growing && p > H) {
        growing = false;
        p = H;
        continue;
      }
      HFONT font = m_pGraph->GetChartFont(m_strFace, -p, m_nFontStyle, 0, nullptr, nullptr);
      HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), font);
      SIZE size;
      MeasureText(&size, m_strText, wrap, W);
      ::SelectObject(dc->GetSafeHdc(), old);
      if (size.cx == 0 || size.cy == 0) return -10;
      const bool fits = size.cy < H && size.cx < W;
      if (growing) {
        if (fits) p += 2 * s;
        else growing = false, p -= s;
      } else {
        if (fits) break;
        p -= s;
      }
    }
    return -p;
  }
};
}  // namespace

// The automatic size is the size the walk over every size finds, for titles
// of words and line breaks, wrapped (walked size by size) and on one line
// (found by halving), in boxes of every shape (generated on fixed seeds).
TEST(ChartTitle, AutomaticSizeIsTheSizeTheWalkFinds) {
  TextFixture f;
  auto* t = new WalkedTitle;
  f.chart.AddComponent(t);
  t->SetDrawContext(&f.canvas.dc, nullptr);
  t->SetGraph(&f.chart);
  t->m_bFixedText = 1;
  const char* words[] = {"spike", "Stim", "unit", "a", "well-known", "Peri-Event", " ", "\n", "Ünïcødé", "ms"};
  for (unsigned seed : quilex::testing::PropertySeeds(60)) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::string text;
    for (int n = 1 + int(rng() % 12); n > 0; --n) text += std::string(words[rng() % 10]) + (rng() % 3 ? " " : "");
    t->SetText(text.c_str(), 2);
    t->SetRect(0, 0, 5 + int(rng() % 390), 5 + int(rng() % 290));
    t->m_dMarginX = t->m_dMarginY = 0;
    t->SetFont(10, WKG_FONT_AUTOSIZE | (rng() % 2 ? WKG_FONT_NOWRAP : 0u), "Arial");
    EXPECT_EQ(t->CalcAutoFontSize(), t->WalkedSize()) << text;
  }
}

// A title of automatic size holding a long text (a unit's name of a
// megabyte in Sorvane's title) measures what its box can show: a text ten
// times as long lays out about the same text, and the size is that of the
// text's start.
TEST(ChartTitle, AutomaticSizeOfALongTitleMeasuresWhatItsBoxShows) {
  TextFixture f;
  f.title->SetRect(0, 0, 380, 40);
  f.title->SetFont(10, WKG_FONT_AUTOSIZE, "Arial");
  f.title->m_bFixedText = 1;
  f.title->SetGraph(&f.chart);
  unsigned long long cost[2] = {0, 0};
  int size[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string text = "Peri-Event Histograms for ";
    while (text.size() < (k ? 1000000u : 100000u)) text += "Stim name ";
    f.title->SetText(text.c_str(), 2);
    const unsigned long long before = quilex::TextBytesLaidOut();
    size[k] = f.title->CalcAutoFontSize();
    cost[k] = quilex::TextBytesLaidOut() - before;
  }
  EXPECT_EQ(size[0], size[1]);
  EXPECT_LT(cost[1], 1000000u) << cost[0];
  EXPECT_LE(cost[1], cost[0] + cost[0] / 5 + 1000);
}

TEST(ChartLabel, OrientationsDirectionsAndSpreading) {
  WKGraphLabelBlock block;
  for (int i = 0; i < 3; ++i) block.AddLabel("x");
  struct Case {
    double in, out;
    unsigned rightAngle;
  } cases[] = {{-90, 90, 1}, {359.9, 0, 1}, {45, 45, 0}, {181, 180, 1}};
  for (const Case& c : cases) {
    block.SetAllOrientations(c.in);
    WKGraphLabel* l = block.GetLabel(1);
    EXPECT_DOUBLE_EQ(l->GetOrientation(), block.GetOrientation()) << "members share the block's style";
    EXPECT_NEAR(l->GetOrientation(), c.out, 1e-9) << c.in;
    EXPECT_EQ(l->m_bRightAngle, c.rightAngle) << c.in;
  }
  WKGraphLabel d;
  d.SetTextDirection(90);
  EXPECT_EQ(d.m_bAxisAligned, 1u);
  d.SetTextDirection(45);
  EXPECT_EQ(d.m_bAxisAligned, 0u);

  block.SpreadLabels(0, 0, 100, 50);
  EXPECT_EQ(block.GetLabel(0)->m_nPixelX, 0);
  EXPECT_EQ(block.GetLabel(1)->m_nPixelX, 50);
  EXPECT_EQ(block.GetLabel(2)->m_nPixelY, 50);
  WKGraphLabelBlock single;
  single.AddLabel("x");
  single.SpreadLabels(0, 0, 100, 50);
  EXPECT_EQ(single.GetLabel(0)->m_nPixelX, 100);
  EXPECT_EQ(single.GetLabel(-2), single.GetLabel(0));
  EXPECT_EQ(single.GetLabel(-3), nullptr);
}

TEST(ChartLabel, OverlapHideAndPush) {
  struct Case {
    unsigned mode;
    double dirY;
    int drawn;
    bool moved;
    int error;
  } cases[] = {{0x90, 1, 1, false, -1}, {0xA0, 1, 2, true, -1}, {0xA0, 0, 2, false, 17}};
  for (const Case& c : cases) {
    ChartCanvas canvas(300, 200);
    WKGraph chart;
    auto* block = new WKGraphLabelBlock;
    chart.AddComponent(block);
    block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0xF0u) | c.mode;
    block->m_bDrawEnabled = 1;
    for (int i = 0; i < 2; ++i) {
      WKGraphLabel* l = block->AddLabel("Label");
      l->SetPosition(100, 100);
      l->m_dDirX = 0;
      l->m_dDirY = c.dirY;
    }
    block->SetPosition(0, 0);
    chart.PrepareDrawContext(&canvas.dc, nullptr);
    block->SetDrawContext(&canvas.dc, nullptr);
    int err = ChartErrorOf([&] { block->DrawContents(); });
    EXPECT_EQ(err, c.error) << c.mode;
    if (err >= 0) continue;
    RECT bounds = block->GetLabelBounds();
    WKGraphLabel* second = block->GetLabel(1);
    EXPECT_EQ(second->m_nPixelY > 100, c.moved) << c.mode;
    if (c.moved) {
      EXPECT_GT(bounds.bottom - bounds.top, second->GetShapeSize().cy);
    }
  }
}

// A label's shape 90,000 pixels long and slanted (a damaged font size) next
// to a 400 x 300 drawing: its region for the overlap test lies near the
// drawing, and where the drawing shows it, it covers what the whole shape
// covers (up to a pixel at an edge); a shape the drawing could show is
// left whole wherever it lies.
TEST(ChartLabel, AHugeShapeTakesARegionNearWhatCanBeSeen) {
  const RECT seen{0, 0, 400, 300};
  auto slanted = [](double cx, double cy, double length, double height) {
    const double c = std::cos(1.0), s = std::sin(1.0);
    std::vector<POINT> p;
    for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}})
      p.push_back(POINT{(LONG)std::lround(cx + u * length / 2 * c - v * height / 2 * s),
                        (LONG)std::lround(cy + u * length / 2 * s + v * height / 2 * c)});
    return p;
  };
  auto box = [](HRGN r) {
    RECT b;
    ::GetRgnBox(r, &b);
    return b;
  };
  const std::vector<POINT> huge = slanted(200, 150, 90000, 120);
  HRGN cut = WKGShapeRegion(huge.data(), 5, &seen), whole = ::CreatePolygonRgn(huge.data(), 5, ALTERNATE);
  const RECT b = box(cut);
  EXPECT_TRUE(b.left >= -400 && b.top >= -300 && b.right <= 800 && b.bottom <= 600)
      << b.left << "," << b.top << " " << b.right << "," << b.bottom;
  ChartCanvas withWhole(400, 300), withCut(400, 300);
  CBrush brush(RGB(0, 0, 255));
  ::FillRgn(withWhole.dc.GetSafeHdc(), whole, (HBRUSH)brush.GetSafeHandle());
  ::FillRgn(withCut.dc.GetSafeHdc(), cut, (HBRUSH)brush.GetSafeHandle());
  int covered = 0;
  for (int y = 0; y < 300; ++y) {
    int differ = 0;
    for (int x = 0; x < 400; ++x) {
      differ += withWhole.At(x, y) != withCut.At(x, y);
      covered += withCut.At(x, y) == RGB(0, 0, 255);
    }
    EXPECT_LE(differ, 2) << "row " << y;
  }
  EXPECT_GT(covered, 120 * 300);
  ::DeleteObject(cut);
  ::DeleteObject(whole);
  // a shape of the drawing's size far beside it keeps every pixel
  const std::vector<POINT> beside = slanted(5000, 5000, 500, 40);
  HRGN kept = WKGShapeRegion(beside.data(), 5, &seen), polygon = ::CreatePolygonRgn(beside.data(), 5, ALTERNATE);
  EXPECT_TRUE(::EqualRgn(kept, polygon));
  ::DeleteObject(kept);
  ::DeleteObject(polygon);
}

TEST(ChartLabel, CrowdedBlockPlacementsArePinned) {
  // Four hundred labels of mixed lengths on a short line, some rotated, with a
  // reserved area: where push mode moves each one and which ones hide mode
  // keeps are pinned, so that a faster overlap search cannot move a label.
  struct Case {
    unsigned mode;
    double dirX, dirY;
    unsigned long long placements;
    RECT bounds;
  } cases[] = {{0xA0, 0, 1, 14601621630695363943ull, {18, -2, 632, 824}},
               {0xA0, 0.6, 0.8, 6810989028018731700ull, {18, -5, 1185, 1044}},
               {0x90, 1, 0, 10934508779039922899ull, {18, -5, 594, 72}}};
  for (const Case& c : cases) {
    ChartCanvas canvas(600, 400);
    WKGraph chart;
    auto* block = new WKGraphLabelBlock;
    chart.AddComponent(block);
    block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0xF0u) | c.mode;
    block->m_bDrawEnabled = 1;
    for (int i = 0; i < 400; ++i) {
      CString text;
      text.Format(i % 3 ? "L%d" : "Label %d", i);
      WKGraphLabel* l = block->AddLabel(text);
      l->m_dDirX = c.dirX;
      l->m_dDirY = c.dirY;
      if (i % 7 == 0) l->SetOrientation(45);
    }
    block->SpreadLabels(20, 30, 580, 60);
    auto* reserved = new CRgn;
    reserved->CreateRectRgn(200, 20, 260, 80);
    block->SetReservedArea(reserved);
    chart.PrepareDrawContext(&canvas.dc, nullptr);
    block->SetDrawContext(&canvas.dc, nullptr);
    ASSERT_EQ(ChartErrorOf([&] { block->DrawContents(); }), -1);
    unsigned long long h = 1469598103934665603ull;
    for (int i = 0; i < block->GetLabelCount(); ++i) {
      WKGraphLabel* l = block->GetLabel(i);
      for (long v : {(long)l->m_nPixelX, (long)l->m_nPixelY})
        h = (h ^ (unsigned long long)(v & 0xFFFFF)) * 1099511628211ull;
    }
    EXPECT_EQ(h, c.placements) << std::hex << c.mode;
    RECT b = block->GetLabelBounds();
    EXPECT_EQ(b.left, c.bounds.left) << std::hex << c.mode;
    EXPECT_EQ(b.top, c.bounds.top) << std::hex << c.mode;
    EXPECT_EQ(b.right, c.bounds.right) << std::hex << c.mode;
    EXPECT_EQ(b.bottom, c.bounds.bottom) << std::hex << c.mode;
  }
}

// With bit 26 of the block's flags every label marks its starting anchor with
// a circle of radius 4, moved or not.
TEST(ChartLabel, AnchorCirclesMarkEveryLabel) {
  ChartCanvas canvas(200, 100);
  WKGraph chart;
  auto* block = new WKGraphLabelBlock;
  chart.AddComponent(block);
  block->m_style.m_nFlags |= 0x04000000u;
  block->m_style.m_crLine = RGB(255, 0, 0);
  block->m_bDrawEnabled = 1;
  block->AddLabel("x");
  block->SpreadLabels(100, 50, 100, 50);
  canvas.Draw(chart);
  const POINT a{100, 50};  // where the spread put the label
  int red = 0;
  for (int y = a.y - 6; y <= a.y + 6; ++y)
    for (int x = a.x - 6; x <= a.x + 6; ++x) red += canvas.At(x, y) == RGB(255, 0, 0);
  EXPECT_GT(red, 8);
}
