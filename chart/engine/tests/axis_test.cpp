/*
 * Draws grid lines, tick marks, limit watchers and whole axes on a small canvas and checks single
 * pixels, counts and stored state. Components made with new are handed to a WKGraph or an axis
 * manager and not deleted by the test, except for a title taken back out. Tick positions work the
 * other way: the test makes the point list, lends it for the draw and frees it afterwards. Two
 * tests feed in extreme lengths, ratios, counts and sizes to show that drawing still ends within
 * bounds.
 */
#include <chart/wkgcompound.h>
#include <chart/wkggrid.h>
#include <chart/wkgscale.h>
#include <chart/wkgwatcher.h>

#include "chart_test_util.h"

#include <platform/testing/storedvalues.h>

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kTestHalfPi = 1.5707963267948966;

// The caller owns the list and the heap copy of each point, and passes it to Free once nothing
// draws from it any more.
CPtrList* Positions(std::initializer_list<POINT> pts) {
  auto* list = new CPtrList(10);
  for (POINT p : pts) list->AddTail(new POINT(p));
  return list;
}
void Free(CPtrList* list) {
  for (POSITION pos = list->GetHeadPosition(); pos;) delete static_cast<POINT*>(list->GetNext(pos));
  delete list;
}
}  // namespace

TEST(ChartGridLines, MajorAndMinorLinesAndAutomaticAxisType) {
  ChartCanvas canvas(300, 300);
  WKGraph chart;
  auto* grid = new WKGGridLines;
  chart.AddComponent(grid);
  CPtrList* pos = Positions({{50, 250}, {50, 150}, {50, 50}});
  grid->SetTickPositions(pos);
  grid->SetPlotRect(50, 20, 250, 250);
  grid->SetMinorLineCount(3);
  grid->SetMajorColor(RGB(255, 0, 0));
  grid->SetMinorColor(RGB(0, 0, 255));
  grid->m_style.SetGraphType(0x010000);  // a type the automatic axis turns into 0x02
  grid->m_style.SetAxisType(0x01000000);
  canvas.Draw(chart);
  EXPECT_EQ(grid->m_style.GetAxisType(), 0x02u);
  EXPECT_EQ(canvas.At(150, 150), RGB(255, 0, 0));  // major at y 150
  // Ticks lie 100 apart, so three minor lines split each gap into steps of 25. The line at 25 lies
  // past the last tick, where the steps go on until the plot's top at 20.
  for (int y : {225, 200, 175, 125, 100, 75, 25}) EXPECT_EQ(canvas.At(150, y), RGB(0, 0, 255)) << y;
  // 210 falls between the minor lines at 225 and 200, so the background shows there.
  EXPECT_EQ(canvas.At(150, 210), RGB(255, 255, 255));
  Free(pos);

  ChartCanvas one(100, 100);
  WKGraph c2;
  auto* g2 = new WKGGridLines;
  c2.AddComponent(g2);
  CPtrList* single = Positions({{10, 50}});
  g2->SetTickPositions(single);
  g2->SetPlotRect(10, 10, 90, 90);
  g2->SetMinorLineCount(2);
  g2->m_style.SetAxisType(0x02000000);
  g2->SetMajorColor(RGB(255, 0, 0));
  g2->SetMinorColor(RGB(0, 0, 255));
  one.Draw(c2);
  int colored = 0;
  // Scans a whole column, so that a stray minor line at any y would be counted.
  for (int y = 0; y < 100; ++y)
    if (one.At(50, y) != RGB(255, 255, 255)) ++colored;
  EXPECT_EQ(colored, 1);                      // one major line, no minor lines (the interval is 0)
  EXPECT_EQ(one.At(50, 50), RGB(255, 0, 0));  // no minor line drawn over it
  Free(single);
}

TEST(ChartTickMarks, LengthsSidesAndMinorTicks) {
  ChartCanvas canvas(300, 200);
  WKGraph chart;
  auto* ticks = new WKGTickMarks;
  chart.AddComponent(ticks);
  CPtrList* pos = Positions({{50, 100}, {150, 100}, {250, 100}});
  ticks->SetTickPositions(pos);
  ticks->SetMinorTickCount(1);
  canvas.Draw(chart);
  // a left-to-right axis with side 0: ticks point down, 5 pixels major, 4 minor
  EXPECT_EQ(canvas.At(150, 104), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(150, 106), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(150, 98), RGB(255, 255, 255));
  // One minor tick per gap falls halfway: x 100 between 50 and 150, and x 200 between 150 and 250.
  EXPECT_EQ(canvas.At(100, 103), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(100, 105), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(200, 103), RGB(0, 0, 0));
  Free(pos);
}

// A tick length, minor ratio and side a chart file stored, of any value of
// their types, read back and drawn: every tick ends within the coordinates
// every other part of a chart keeps to, whatever way it points.
TEST(ChartTickMarks, StoredLengthsOfAnyValueDrawBoundedTicks) {
  const double ratios[] = {0.75, 0.0, -1.0, 1e308, -1e308, std::nan("")};
  // Quarter and half turns, an angle between them, huge ones, and NaN and infinity, whose sine and
  // cosine are NaN.
  const double angles[] = {0.0, kTestHalfPi, -kTestHalfPi, 2 * kTestHalfPi, 3.0, 1e300, -1e300, std::nan(""), HUGE_VAL};
  ChartCanvas canvas(300, 200);
  for (uint32_t bits : quilex::testing::ExtremeDWords())
    for (double ratio : ratios)
      for (int side : {0, 1}) {
        const int length = (int)bits;
        SCOPED_TRACE(testing::Message() << "length " << length << ", ratio " << ratio << ", side " << side);
        WKGTickMarks stored;
        // The values go in through the setters, out through Store and back through Load, so they
        // take the path of values read from a chart file.
        stored.SetTickLength(length);
        stored.SetMinorTickRatio(ratio);
        stored.SetTickSide(side);
        WKGraph chart;
        auto* ticks = new WKGTickMarks;
        Load(*ticks, Store(stored));
        // Loading keeps the length unchanged, so the bounds checked below come from the drawing
        // and end-point code and not from the reader.
        ASSERT_EQ(ticks->GetTickLength(), length);
        chart.AddComponent(ticks);
        CPtrList* pos = Positions({{50, 100}, {150, 100}, {250, 100}});
        ticks->SetTickPositions(pos);
        ticks->SetMinorTickCount(1);
        canvas.Draw(chart);
        for (double angle : angles) {
          const POINT end = ticks->GetTickEnd(150, 100, length, angle);
          // Widened before abs, because the absolute value of the smallest 32-bit integer does not
          // fit in 32 bits.
          EXPECT_LE(std::abs((long long)end.x), 1000000000LL) << angle;
          EXPECT_LE(std::abs((long long)end.y), 1000000000LL) << angle;
        }
        POINT a{50, 100}, b{250, 100};
        ticks->OffsetByTickLength(&a, &b);
        EXPECT_LE(std::abs((long long)a.y), 1000000000LL);
        // Detached before the list is deleted, so that the component keeps no pointer to it.
        ticks->SetTickPositions(nullptr);
        Free(pos);
      }
}

TEST(ChartDataWatcher, ItemAndAverageRules) {
  // Counts the calls of the two hooks, so the test can see which one each Evaluate chose.
  struct Probe : WKGDataWatcher {
    int violated = 0, kept = 0;
    void OnLimitViolated() override { ++violated; }
    void OnLimitsKept() override { ++kept; }
  };
  WKGraph chart;
  auto* w = new Probe;
  chart.AddComponent(w);
  double values[] = {5, 10, 12};
  for (int i = 0; i < 3; ++i) chart.SetValue(i, 0, values[i]);
  // Reads bits 8 to 11 of the style, where the watcher puts 3 for a highlighted item.
  auto marked = [&](int i) { return (chart.GetDataItem(i, 0)->GetStyle()->m_nObjectStyle >> 8) & 0xF; };
  w->SetWatchMode(0);
  w->SetUpperLimit(10);
  EXPECT_EQ(w->Evaluate(), 0);
  EXPECT_EQ(marked(0), 0u);
  // 10 equals the limit and is marked, because mode 0 compares with >=.
  EXPECT_EQ(marked(1), 3u);
  EXPECT_EQ(marked(2), 3u);
  w->SetUpperLimit(20);
  EXPECT_EQ(w->Evaluate(), 1);
  // Nothing reaches 20, so the second run also takes off the mark that the first one left.
  EXPECT_EQ(marked(1), 0u);
  EXPECT_EQ(w->violated, 1);
  EXPECT_EQ(w->kept, 1);

  WKGraph band;
  auto* b = new WKGDataWatcher;
  band.AddComponent(b);
  double bv[] = {0, 5, 10};
  for (int i = 0; i < 3; ++i) band.SetValue(i, 0, bv[i]);
  auto mark = [&](int i) { return (band.GetDataItem(i, 0)->GetStyle()->m_nObjectStyle >> 8) & 0xF; };
  b->SetLowerLimit(0);
  b->SetUpperLimit(10);
  b->SetWatchMode(4);
  b->Evaluate();
  // Mode 4 leaves both limits out, so of 0, 5 and 10 only 5 is marked. Mode 5 below takes them in
  // and reverses the marks.
  EXPECT_EQ(std::vector<unsigned>({mark(0), mark(1), mark(2)}), std::vector<unsigned>({0, 3, 0}));
  b->SetWatchMode(5);
  b->Evaluate();
  EXPECT_EQ(std::vector<unsigned>({mark(0), mark(1), mark(2)}), std::vector<unsigned>({3, 0, 3}));

  WKGraph avg;
  auto* a = new WKGDataWatcher;
  avg.AddComponent(a);
  avg.SetValue(0, 0, 2);
  avg.SetValue(1, 0, 4);
  a->SetWatchMode(2);
  a->SetUpperLimit(3);
  // The mean (2 + 4) / 2 = 3 equals the upper limit, which is enough for a result of 0.
  EXPECT_EQ(a->Evaluate(), 0);
  WKGraph empty;
  auto* e = new WKGDataWatcher;
  empty.AddComponent(e);
  e->SetWatchMode(2);
  EXPECT_EQ(e->Evaluate(), 1);  // no values: the mean is no number
}

TEST(ChartDataWatcher, LimitLinesFollowTheValueRangeAndNeedOne) {
  ChartCanvas canvas(300, 200);
  WKGraph chart;
  auto* w = new WKGDataWatcher;
  chart.AddComponent(w);
  w->SetVertical(1);
  w->SetPlotRect(50, 20, 250, 180);
  w->SetUpperLimit(50);
  w->SetMajorColor(RGB(255, 0, 0));
  w->m_style.SetAxisType(0x02000000);
  canvas.Draw(chart);  // never given a value range: no lines, no division by zero
  EXPECT_EQ(w->GetTickPositionsCount(), 0);
  w->m_rangeY.m_dMin = 0;
  w->m_rangeY.m_dMax = 100;
  canvas.Draw(chart);
  // 50 is halfway from 0 to 100, so the line stands at x = 50 + trunc(200 / 100 * 50 + 0.5) = 150.
  EXPECT_EQ(canvas.At(150, 100), RGB(255, 0, 0));
}

TEST(ChartAxisManager, SlotsPlaceholdersAndLayout) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  auto* m = new WKGAxisManager;
  chart.AddComponent(m);
  // The part list has six entries even before a part is set, and the getters return null for an
  // empty one.
  EXPECT_EQ(m->GetPartList()->GetCount(), 6);
  EXPECT_EQ(m->GetScale(), nullptr);
  EXPECT_EQ(m->GetWidth(), 0);
  EXPECT_EQ(m->GetHeight(), 0);
  auto* first = new WKGDecimalScale;
  m->SetScale(first);
  auto* second = new WKGDecimalScale;
  m->SetScale(second);  // the first is deleted
  EXPECT_EQ(m->GetScale(), second);
  auto* title = new WKGraphLabel;
  title->SetText("Volts");
  m->SetTitle(title);
  WKGraphComponent* out = m->RemoveTitle(0);
  // RemoveTitle(0) hands the title back, no longer fixed, and the caller then has to delete it.
  EXPECT_EQ(out, title);
  EXPECT_EQ(title->m_bFixed, 0);
  EXPECT_EQ(m->GetTitle(), nullptr);
  // The entry at the tail of the list still points to the chart after the title has gone.
  EXPECT_EQ(static_cast<WKGraphComponent*>(m->GetPartList()->GetTail())->GetGraph(), &chart);
  delete out;
  EXPECT_EQ(m->RemoveTitle(1), nullptr);

  auto* ticks = new WKGTickMarks;
  m->SetTickMarks(ticks);
  m->SetAxisStart(50, 280);
  m->SetAxisEnd(50, 20);
  m->SetMinimum(0);
  m->SetMaximum(10);
  m->m_bDrawEnabled = 1;
  canvas.Draw(chart);
  EXPECT_DOUBLE_EQ(second->m_dMarginX, 6.25);
  ASSERT_NE(ticks->GetTickPositions(), nullptr);
  // The test sets no tick positions itself: drawing the axis supplies them, one for each label of
  // the scale.
  EXPECT_EQ(ticks->GetTickPositions()->GetCount(), second->GetLabelCount());
  EXPECT_GT(m->GetWidth(), 5);

  Bytes bytes = Store(*m);
  WKGAxisManager back;
  Load(back, bytes);
  EXPECT_EQ(back.GetAxisStart().y, 280);
  ASSERT_NE(back.GetScale(), nullptr);
  // An empty title entry is still empty after the round trip, and the list still has its six
  // entries.
  EXPECT_EQ(back.GetTitle(), nullptr);
  EXPECT_EQ(back.GetPartList()->GetCount(), 6);
}

// An axis whose parts hold sizes no picture has (a damaged archive's tick
// length, minor ratio and count, grid depth, title font):
// the axis is drawn, its labels and tick marks where it shows them.
TEST(ChartAxisManager, PartsOfAnySizeAreDrawn) {
  const struct {
    const char* what;
    // A lambda without captures converts to this plain function pointer, so each case can carry
    // its own change.
    void (*damage)(WKGAxisManager*);
  } cases[] = {
      {"tick length",
       [](WKGAxisManager* m) {
         m->GetTickMarks()->SetTickLength(2147483647);
         m->GetTickMarks()->SetTickSide(1);
       }},
      {"minor tick ratio", [](WKGAxisManager* m) { m->GetTickMarks()->SetMinorTickRatio(1e300); }},
      {"minor ticks", [](WKGAxisManager* m) { m->GetTickMarks()->SetMinorTickCount(2147483647); }},
      {"minor grid lines", [](WKGAxisManager* m) { m->GetGridLines()->SetMinorLineCount(2147483647); }},
      {"title font", [](WKGAxisManager* m) { m->GetTitle()->SetFontSize(1e300); }},
      {"depth",
       [](WKGAxisManager* m) {
         m->GetGridLines()->SetPlotRect(50, 20, 350, 280);
         m->GetGridLines()->m_style.SetAxisType(0x02000000);
         m->GetGridLines()->m_style.m_nOptions |= 0x40000000u;
         m->GetGridLines()->m_style.m_dIsoDepth = 1e300;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartCanvas canvas(400, 300);
    WKGraph chart;
    auto* m = new WKGAxisManager;
    chart.AddComponent(m);
    m->SetScale(new WKGDecimalScale);
    m->SetTickMarks(new WKGTickMarks);
    m->SetGridLines(new WKGGridLines);
    auto* title = new WKGraphLabel;
    title->SetText("Volts");
    m->SetTitle(title);
    m->GetTickMarks()->SetMinorTickCount(4);
    m->GetGridLines()->SetMinorLineCount(4);
    m->SetAxisStart(50, 280);
    m->SetAxisEnd(50, 20);
    m->SetMinimum(0);
    m->SetMaximum(10);
    m->m_bDrawEnabled = 1;
    // Applied last, so that the ordinary settings above cannot overwrite the extreme value.
    c.damage(m);
    canvas.Draw(chart);
    // More than two labels show that the scale was laid out in spite of the extreme part.
    EXPECT_GT(m->GetScale()->GetLabelCount(), 2);
    ASSERT_NE(m->GetTickMarks()->GetTickPositions(), nullptr);
    EXPECT_EQ(m->GetTickMarks()->GetTickPositions()->GetCount(), m->GetScale()->GetLabelCount());
  }
}
