#include <chart/wkgcompound.h>
#include <chart/wkggrid.h>
#include <chart/wkgscale.h>
#include <platform/cnumber.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "chart_test_util.h"

TEST(ChartScale, LabelTextRules) {
  struct Case {
    const char* in;
    bool thousands;
    const char* out;
  } cases[] = {
      {" 1e+006 ", false, " 1e6 "},
      {"1e+06", false, "1e6"},
      {"1e+10", false, "1e10"},
      {"5.0e+00", false, "5.0e0"},
      {"2.5E-010", false, "2.5E-10"},
      {"2.5e-05", false, "2.5e-5"},
      {"1234567.5", true, "1,234,567.5"},
      {" -1234.5 ", true, "-1,234.5"},
      {"123", true, "123"},
      {"1234567.5", false, "1234567.5"},
      {"abc", true, "abc"},
  };
  for (const Case& c : cases) {
    CString s = c.in;
    WKGShortenLabelText(s, c.thousands);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

namespace {
struct ScaleFixture {
  ChartCanvas canvas{600, 500};
  WKGraph chart;
  ScaleFixture() { chart.PrepareDrawContext(&canvas.dc, nullptr); }
  template <class S>
  S* Add(double min, double max, POINT a, POINT b) {
    auto* s = new S;
    chart.AddComponent(s);
    s->SetFontSize(8);
    s->SetMinimum(min);
    s->SetMaximum(max);
    s->SetStartPoint(a.x, a.y);
    s->SetEndPoint(b.x, b.y);
    s->SetRecordPositions(1);
    s->SetDrawContext(&canvas.dc, nullptr);
    return s;
  }
  // makes the chart's first component a percent display (its scales label percents)
  void Percent() {
    auto* display = new WKGraphComponent;
    display->m_nTypeId = WKG_TYPE_DISPLAY;
    display->m_style.SetGraphType(0x2F0000);
    chart.m_components.AddHead(display);
  }
  static std::vector<std::string> Texts(WKGraphLabelBlock* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->GetLabelCount(); ++i) {
      CString t = s->GetLabel(i)->GetLabelText();
      t.Trim();
      out.emplace_back((const char*)t);
    }
    return out;
  }
};
}  // namespace

TEST(ChartScale, DecimalStepsAndPlacement) {
  ScaleFixture f;
  auto* s = f.Add<WKGDecimalScale>(0, 100, POINT{100, 450}, POINT{500, 450});
  s->GenerateLabels();
  EXPECT_EQ(s->GetUsedStep(), 5.0);
  auto texts = ScaleFixture::Texts(s);
  ASSERT_EQ(texts.size(), 21u);
  EXPECT_EQ(texts[0], "0");
  EXPECT_EQ(texts[20], "100");
  // labels hang below a left-to-right axis; the recorded ticks lie on it
  EXPECT_EQ(s->GetLabel(0)->m_nPixelY, 455);
  auto* first = static_cast<POINT*>(s->GetPositionList()->GetHead());
  auto* last = static_cast<POINT*>(s->GetPositionList()->GetTail());
  EXPECT_EQ(first->x, 100);
  EXPECT_EQ(first->y, 450);
  EXPECT_EQ(last->x, 500);
  EXPECT_NEAR(s->GetLabel(0)->GetOrientation(), 90.0, 1e-9);
  EXPECT_EQ(s->GetLabel(0)->m_nAnchorKind, 4u);

  auto* big = f.Add<WKGDecimalScale>(0, 1e6, POINT{50, 20}, POINT{50, 420});
  big->GenerateLabels();
  auto bt = ScaleFixture::Texts(big);
  EXPECT_NE(std::find(bt.begin(), bt.end(), "1e6"), bt.end());

  auto* down = f.Add<WKGDecimalScale>(0, 10, POINT{100, 100}, POINT{500, 100});
  down->SetDescending();
  down->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(down).front(), "10");

  auto* tiny = f.Add<WKGDecimalScale>(-1e-12, 1, POINT{100, 100}, POINT{500, 100});
  tiny->SetStep(0.25);
  tiny->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(tiny).front(), "0");  // within 1/10000 of a step of zero

  auto* flat = f.Add<WKGDecimalScale>(3, 3, POINT{100, 100}, POINT{500, 100});
  flat->GenerateLabels();
  EXPECT_EQ(flat->GetLabelCount(), 0);

  // Huge ranges, tiny given steps and non-finite limits end with a bounded label count.
  auto* wild = f.Add<WKGDecimalScale>(0, 1e300, POINT{100, 100}, POINT{500, 100});
  wild->SetStep(1e-300);
  wild->GenerateLabels();
  EXPECT_LE(wild->GetLabelCount(), 402);
  auto* nan = f.Add<WKGDecimalScale>(0, std::nan(""), POINT{100, 100}, POINT{500, 100});
  nan->GenerateLabels();
  EXPECT_EQ(nan->GetLabelCount(), 0);
}

TEST(ChartScale, PercentModeStepsAndRefusesNegativeSteps) {
  ScaleFixture f;
  f.Percent();
  auto* s = f.Add<WKGDecimalScale>(0, 100, POINT{100, 450}, POINT{500, 450});
  s->GenerateLabels();
  double step = s->GetUsedStep();
  EXPECT_EQ(step, std::floor(step));  // whole percent steps
  EXPECT_NE(ScaleFixture::Texts(s).front().find('%'), std::string::npos);
  s->SetStep(-3);
  s->GenerateLabels();  // must end
  EXPECT_GT(s->GetLabelCount(), 1);
}

TEST(ChartScale, LogScaleDecadesAndMinorPositions) {
  ScaleFixture f;
  auto* s = f.Add<WKGLogScale>(1, 1000, POINT{100, 450}, POINT{100, 50});
  s->GenerateLabels();
  auto texts = ScaleFixture::Texts(s);
  std::vector<std::string> shown;
  for (auto& t : texts)
    if (!t.empty()) shown.push_back(t);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "10", "100", "1000"}));
  EXPECT_EQ(s->GetPositionList()->GetCount(), 28);  // 1..9, 10..90, 100..900, 1000
  // Within about a decade every position carries its text.
  auto* narrow = f.Add<WKGLogScale>(2, 15, POINT{100, 450}, POINT{100, 50});
  narrow->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(narrow),
            (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}));
  auto* zero = f.Add<WKGLogScale>(0, 10, POINT{100, 450}, POINT{100, 50});
  EXPECT_EQ(ChartErrorOf([&] { zero->GenerateLabels(); }), 22);
}

TEST(ChartScale, IndexScaleCellsAndDateSteps) {
  ScaleFixture f;
  for (int i = 0; i < 3; ++i) {
    f.chart.SetValue(i, 0, i);
    CString name;
    name.Format("n%d", i);
    f.chart.SetDataAnnotation(i, 0, name);
  }
  auto* s = f.Add<WKGIndexScale>(0, 0, POINT{100, 400}, POINT{400, 400});
  s->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(s), (std::vector<std::string>{"n0", "n1", "n2"}));
  auto* ticks = s->GetPositionList();
  EXPECT_EQ(static_cast<POINT*>(ticks->GetHead())->x, 150);  // middle of the first of three cells
  EXPECT_EQ(static_cast<POINT*>(ticks->GetTail())->x, 350);
  s->SetOnTicks(1);
  s->SetStep(10);
  s->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(s), (std::vector<std::string>{"n0", "n2"}));

  // The group scale counts cells of groups by the values per item and names them by the groups.
  for (int g = 1; g < 4; ++g) f.chart.SetValue(0, g, g);
  for (int g = 0; g < 4; ++g) {
    CString name;
    name.Format("g%d", g);
    f.chart.SetGroupAnnotation(g, name);
  }
  auto* groups = f.Add<WKGGroupScale>(0, 0, POINT{100, 300}, POINT{400, 300});
  groups->m_nValuesPerItem = 2;
  groups->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(groups), (std::vector<std::string>{"g0", "g2"}));
  ASSERT_EQ(groups->GetPositionList()->GetCount(), 2);
  EXPECT_EQ(static_cast<POINT*>(groups->GetPositionList()->GetHead())->x, 175);  // middle of the first of two cells
  EXPECT_EQ(static_cast<POINT*>(groups->GetPositionList()->GetTail())->x, 325);

  auto* d = f.Add<WKGDateScale>(0, 0, POINT{100, 200}, POINT{100, 100});
  d->SetMinimumDate(37622.0);
  d->SetMaximumDate(37622.0 + 3.0 / 24);
  d->GenerateLabels();
  EXPECT_NEAR(d->GetUsedStep(), 0.02083333333333, 1e-12);  // 30 minutes
  EXPECT_EQ(ScaleFixture::Texts(d).front(), "00:00:00");
}

// Tick positions and label anchors are rounded to the nearest pixel
// (trunc(x + 0.5)), not truncated, on axes whose positions have fractions.
TEST(ChartScale, FractionalPositionsRoundToTheNearestPixel) {
  ScaleFixture f;
  auto tickX = [](WKGraphLabelBlock* s, int i) {
    POSITION pos = s->GetPositionList()->FindIndex(i);
    return pos ? static_cast<POINT*>(s->GetPositionList()->GetAt(pos))->x : -1;
  };
  // 0..100 in steps of 5 over 333 px: 5 lies at 16.65, 15 at 49.95
  auto* dec = f.Add<WKGDecimalScale>(0, 100, POINT{0, 100}, POINT{333, 100});
  dec->SetStep(5);
  dec->GenerateLabels();
  EXPECT_EQ(tickX(dec, 1), 17);
  EXPECT_EQ(tickX(dec, 3), 50);
  EXPECT_EQ(dec->GetLabel(1)->m_nPixelX, 17);
  // 100 px a decade from 1: 3 lies at 47.71, 5 at 69.90
  auto* log = f.Add<WKGLogScale>(1, 1000, POINT{100, 300}, POINT{400, 300});
  log->GenerateLabels();
  EXPECT_EQ(tickX(log, 2), 148);
  EXPECT_EQ(tickX(log, 4), 170);
  // 190 minutes over 160 px: one hour in lies at 50.53
  auto* date = f.Add<WKGDateScale>(0, 0, POINT{100, 200}, POINT{260, 200});
  date->SetMinimumDate(37622.0);
  date->SetMaximumDate(37622.0 + 190.0 / 1440);
  date->GenerateLabels();
  auto texts = ScaleFixture::Texts(date);
  auto hour = std::find(texts.begin(), texts.end(), "01:00:00");
  ASSERT_NE(hour, texts.end());
  EXPECT_EQ(tickX(date, (int)(hour - texts.begin())), 151);
}

// Calendar steps move by whole months from the first date: a day of month
// that a shorter month lacks is that month's last day there and comes back
// in the months that have it; months carry into the years both ways; a
// descending scale walks back from the maximum; the far bound gets the last
// label.
TEST(ChartScale, CalendarStepsKeepTheDayOfMonthAndEndAtTheBound) {
  ScaleFixture f;
  auto day = [](int y, int m, int d) { return (double)COleDateTime(y, m, d, 0, 0, 0); };
  struct Case {
    const char* what;
    double min, max, step;
    bool descending;
    std::vector<std::string> labels;
  } cases[] = {
      {"monthly from the 31st",
       day(2003, 1, 31),
       day(2003, 6, 15),
       30,
       false,
       {"2003-01-31", "2003-02-28", "2003-03-31", "2003-04-30", "2003-05-31", "2003-06-15"}},
      {"monthly, descending",
       day(2003, 1, 31) + 0.25,
       day(2003, 6, 15) + 0.5,
       30,
       true,
       {"2003-06-15", "2003-05-15", "2003-04-15", "2003-03-15", "2003-02-15", "2003-01-31"}},
      {"quarterly across a year",
       day(2003, 11, 15),
       day(2004, 6, 1),
       90,
       false,
       {"2003-11-15", "2004-02-15", "2004-05-15", "2004-06-01"}},
      {"quarterly back across a year",
       day(2003, 8, 1),
       day(2004, 2, 29),
       90,
       true,
       {"2004-02-29", "2003-11-29", "2003-08-29", "2003-08-01"}},
      {"two years from a leap day",
       day(2004, 2, 29),
       day(2009, 1, 1),
       730,
       false,
       {"2004-02-29", "2006-02-28", "2008-02-29", "2009-01-01"}},
  };
  for (const Case& c : cases) {
    auto* d = f.Add<WKGDateScale>(0, 0, POINT{20, 300}, POINT{580, 300});
    d->SetMinimumDate(c.min);
    d->SetMaximumDate(c.max);
    d->SetStepSpan(c.step);
    d->SetFormat("%Y-%m-%d");
    if (c.descending) d->SetDescending();
    d->GenerateLabels();
    EXPECT_EQ(ScaleFixture::Texts(d), c.labels) << c.what;
  }
}

namespace {
// Whether every label of the scale lies on the 600 x 500 canvas, widened by
// how far a label reaches (its offset and text).
bool LabelsNearTheCanvas(WKGraphLabelBlock* s, int reach) {
  for (int i = 0; i < s->GetLabelCount(); ++i) {
    const WKGraphLabel* l = s->GetLabel(i);
    if (l->m_nPixelX < -reach || l->m_nPixelX > 600 + reach || l->m_nPixelY < -reach || l->m_nPixelY > 500 + reach)
      return false;
  }
  return true;
}
}  // namespace

// Axes far longer than the drawing (a display or a damaged archive makes
// them): every kind of scale makes labels, and tick positions, only where
// the axis crosses the drawing, with the values and places the whole axis
// gives them there; an axis beside the drawing gets none.
TEST(ChartScale, LabelsAreMadeOnlyWhereTheAxisCanBeSeen) {
  for (double length : {1e5, 1e9}) {
    ScaleFixture f;
    const int len = (int)length;
    // decimal, up from the canvas's bottom and up to it: the values are the
    // steps from the minimum, each where its value lies on the whole axis
    for (bool onCanvasAtStart : {true, false}) {
      auto* s = onCanvasAtStart ? f.Add<WKGDecimalScale>(0, 1e4, POINT{100, 450}, POINT{100, 450 - len})
                                : f.Add<WKGDecimalScale>(0, 1e4, POINT{100, 450 + len}, POINT{100, 450});
      s->SetFormat("%.5f");
      s->GenerateLabels();
      ASSERT_GT(s->GetLabelCount(), 2) << length;
      ASSERT_LE(s->GetLabelCount(), 80) << length;
      EXPECT_EQ(s->GetPositionList()->GetCount(), s->GetLabelCount());
      EXPECT_TRUE(LabelsNearTheCanvas(s, 300)) << length;
      const double step = s->GetUsedStep(), perValue = (double)len / 1e4;

      for (int i = 0; i < s->GetLabelCount(); ++i) {
        const double v = quilex::CAtof(s->GetLabel(i)->GetLabelText());  // (C notation)
        EXPECT_NEAR(std::remainder(v, step), 0.0, 1e-6) << v;
        EXPECT_NEAR(s->GetLabel(i)->m_nPixelY, s->GetStartPoint().y - v * perValue, 1.0) << v;
      }
      if (onCanvasAtStart) EXPECT_EQ(ScaleFixture::Texts(s).front(), "0.00000");
      else EXPECT_EQ(ScaleFixture::Texts(s).back(), "10000.00000");
    }
    // beside the canvas: nothing to see
    auto* beside = f.Add<WKGDecimalScale>(0, 1e4, POINT{5000, 450}, POINT{5000, 450 - len});
    beside->GenerateLabels();
    EXPECT_EQ(beside->GetLabelCount(), 0);
    // logarithmic, over 600 decades
    auto* log = f.Add<WKGLogScale>(1e-300, 1e300, POINT{100, 450}, POINT{100, 450 - len});
    log->GenerateLabels();
    ASSERT_LE(log->GetLabelCount(), 80) << length;
    EXPECT_TRUE(LabelsNearTheCanvas(log, 300)) << length;
    EXPECT_EQ(ScaleFixture::Texts(log).front(), "1e-300");
    // logarithmic over six decades, the axis ending on the canvas: on 1e9
    // pixels every step of the first decade shows, up to the last one's,
    // each where its value lies on the whole axis, with the maximum
    if (length > 1e8) {
      auto* logEnd = f.Add<WKGLogScale>(1, 1e6, POINT{100, 450 + len}, POINT{100, 50});
      logEnd->GenerateLabels();
      ASSERT_GT(logEnd->GetLabelCount(), 2);
      ASSERT_LE(logEnd->GetLabelCount(), 80);
      EXPECT_TRUE(LabelsNearTheCanvas(logEnd, 300));
      EXPECT_EQ(ScaleFixture::Texts(logEnd).back(), "1e6");
      for (int i = 0; i + 1 < logEnd->GetLabelCount(); ++i) {
        WKGraphLabel* l = logEnd->GetLabel(i);
        const double v = quilex::CAtof(l->GetLabelText());
        EXPECT_NEAR(l->m_nPixelY, 450 + len - std::log10(v) / 6 * (len + 400.0), 1.5) << (const char*)l->GetLabelText();
      }
    }
    // dates over ten years
    auto* date = f.Add<WKGDateScale>(0, 0, POINT{100, 450}, POINT{100, 450 - len});
    date->SetMinimumDate(37622.0);
    date->SetMaximumDate(37622.0 + 3650);
    date->SetFormat("%Y-%m-%d %H:%M:%S");
    date->GenerateLabels();
    ASSERT_GT(date->GetLabelCount(), 0) << length;
    ASSERT_LE(date->GetLabelCount(), 80) << length;
    EXPECT_TRUE(LabelsNearTheCanvas(date, 300)) << length;
    EXPECT_EQ(ScaleFixture::Texts(date).front(), "2003-01-01 00:00:00");
    // a date axis that ends on the canvas: its last steps and the maximum
    auto* late = f.Add<WKGDateScale>(0, 0, POINT{100, 450 + len}, POINT{100, 450});
    late->SetMinimumDate(37622.0);
    late->SetMaximumDate(37622.0 + 3650);
    late->SetFormat("%Y-%m-%d");
    late->GenerateLabels();
    ASSERT_GT(late->GetLabelCount(), 0) << length;
    ASSERT_LE(late->GetLabelCount(), 80) << length;
    EXPECT_EQ(ScaleFixture::Texts(late).back(), "2012-12-29");
    // 20,000 named items
    for (int i = 0; i < 20000; ++i) {
      f.chart.SetValue(i, 0, i);
      CString name;
      name.Format("n%d", i);
      f.chart.SetDataAnnotation(i, 0, name);
    }
    auto* index = f.Add<WKGIndexScale>(0, 0, POINT{100, 450}, POINT{100, 450 - len});
    index->SetOnTicks(1);
    index->GenerateLabels();
    ASSERT_GT(index->GetLabelCount(), 0) << length;
    ASSERT_LE(index->GetLabelCount(), 80) << length;
    EXPECT_EQ(ScaleFixture::Texts(index).front(), "n0");
    EXPECT_TRUE(LabelsNearTheCanvas(index, 600)) << length;
  }
}

// Date scales over ranges no calendar holds (a damaged archive's minimum
// and maximum, ascending and descending, stepped by months, years or ten
// years) on an axis that reaches far past the canvas either way: labels are
// made where the axis shows them, no more than its pixels there.
TEST(ChartScale, DateScalesOfAnyRangeAreLabelledWhereTheyShow) {
  const struct {
    double minimum, maximum, step;
  } ranges[] = {{-1e12, 1e12, 3650}, {-1e12, 1e12, 30}, {37622, 1e15, 365}, {-700000, 3000000, 3650}};
  for (const auto& r : ranges)
    for (bool ascending : {true, false})
      for (bool onCanvasAtStart : {true, false}) {
        ScaleFixture f;
        const int len = 1000000000;
        auto* d = onCanvasAtStart ? f.Add<WKGDateScale>(0, 0, POINT{100, 450}, POINT{100, 450 - len})
                                  : f.Add<WKGDateScale>(0, 0, POINT{100, 450 + len}, POINT{100, 450});
        d->SetMinimumDate(r.minimum);
        d->SetMaximumDate(r.maximum);
        d->SetStepSpan(r.step);
        if (!ascending) d->SetDescending();
        d->SetFormat("%Y-%m-%d");
        d->GenerateLabels();
        // (a step given finer than a pixel: a label a pixel, as far as the canvas shows the axis)
        EXPECT_LE(d->GetLabelCount(), 1000) << r.minimum << " " << r.maximum << " " << r.step;
      }
}

// An axis manager whose axis runs 1e8 pixels past a 400 x 300 drawing (a
// display's rectangle, or a damaged archive): the drawing makes the labels
// and tick marks of the part it shows, and ends.
TEST(ChartScale, AnAxisFarLongerThanTheDrawingIsDrawnAsFarAsItShows) {
  for (int length : {1000000, 100000000}) {
    ChartCanvas canvas(400, 300);
    WKGraph chart;
    auto* m = new WKGAxisManager;
    chart.AddComponent(m);
    auto* scale = new WKGDecimalScale;
    auto* ticks = new WKGTickMarks;
    m->SetScale(scale);
    m->SetTickMarks(ticks);
    m->SetAxisStart(50, 280);
    m->SetAxisEnd(50, 280 - length);
    m->SetMinimum(0);
    m->SetMaximum(1e6);
    m->m_bDrawEnabled = 1;
    canvas.Draw(chart);
    ASSERT_GT(scale->GetLabelCount(), 2) << length;
    ASSERT_LE(scale->GetLabelCount(), 60) << length;
    ASSERT_NE(ticks->GetTickPositions(), nullptr);
    EXPECT_EQ(ticks->GetTickPositions()->GetCount(), scale->GetLabelCount());
  }
}

// A label format may show what a label can: a width and a precision of two
// digits, one conversion of a double; anything more falls back to " %g "
// (a stored "%999999999f" once made texts of a gigabyte).
TEST(ChartScale, LabelFormatsAreLimitedToWhatALabelShows) {
  const struct {
    const char* format;
    bool safe;
  } cases[] = {
      {"%g", true},           {" %.0f%% ", true},      {"%10.3f", true},         {"%-+ #012.5e", true},
      {"%99.99f", true},      {"%lf", true},           {"%100f", false},         {"%.100f", false},
      {"%999999999f", false}, {"%2147483647f", false}, {"%.2147483647f", false}, {"%Lf", false},
      {"%d", false},          {"%s", false},           {"%*f", false},           {"%f %f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WKGIsSafeFloatFormat(c.format), c.safe) << c.format;
  ScaleFixture f;
  auto* s = f.Add<WKGDecimalScale>(0, 10, POINT{100, 450}, POINT{500, 450});
  s->SetStep(2);
  s->SetFormat("%999999999f");
  s->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(s), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
}

// Steps a user or a damaged archive gives, of any size, sign or none at all,
// on every kind of scale: the labels end, each shows the value where it
// stands (within its text's rounding and a pixel), no two stand on one
// place or show one value, and a step finer than the axis can show gives
// way to one it can; a step that ends on the maximum labels it once.  The
// logarithmic scale takes no step: its labels are those it makes without
// one.
TEST(ChartScale, GivenStepsOfAnySizeGiveLabelsThatCanBeRead) {
  enum Kind { kLinear, kWide, kPercent, kLog, kDate, kIndex };
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{kLinear, "linear"},   {kWide, "linear to a million"},
               {kPercent, "percent"}, {kLog, "log"},
               {kDate, "date"},       {kIndex, "index"}};
  const double inf = std::numeric_limits<double>::infinity();
  const double steps[] = {0,   1e-300, -1e-300, 5e-324, -5e-324, 1e-3,         1.0 / 48, 1.0 / 32,
                          0.5, 1e300,  -1e300,  -1,     1.7e308, std::nan(""), inf,      -inf};
  const double day = 37622.0, hours = 3.0 / 24;
  const int x0 = 100, x1 = 500, y = 450;
  for (const auto& k : kinds)
    for (double step : steps)
      [&] {
        char trace[64];
        std::snprintf(trace, sizeof trace, "%s, step %g", k.name, step);
        SCOPED_TRACE(trace);
        ScaleFixture f;
        if (k.kind == kPercent) f.Percent();
        if (k.kind == kIndex)
          for (int i = 0; i < 30; ++i) {
            f.chart.SetValue(i, 0, i);
            CString name;
            name.Format("n%d", i);
            f.chart.SetDataAnnotation(i, 0, name);
          }
        WKGDecimalScale* s = nullptr;
        switch (k.kind) {
          case kLinear:
          case kPercent: s = f.Add<WKGDecimalScale>(0, 100, POINT{x0, y}, POINT{x1, y}); break;
          case kWide: s = f.Add<WKGDecimalScale>(0, 1e6, POINT{x0, y}, POINT{x1, y}); break;
          case kLog: s = f.Add<WKGLogScale>(1, 1000, POINT{x0, y}, POINT{x1, y}); break;
          case kIndex:
            s = f.Add<WKGIndexScale>(0, 0, POINT{x0, y}, POINT{x1, y});
            static_cast<WKGIndexScale*>(s)->SetOnTicks(1);
            break;
          case kDate: {
            auto* d = f.Add<WKGDateScale>(0, 0, POINT{x0, y}, POINT{x1, y});
            d->SetMinimumDate(day);
            d->SetMaximumDate(day + hours);
            d->SetFormat("%H:%M:%S");
            s = d;
            break;
          }
        }
        s->SetStep(step);
        s->GenerateLabels();
        const auto texts = ScaleFixture::Texts(s);
        if (k.kind == kLog) {
          auto* plain = f.Add<WKGLogScale>(1, 1000, POINT{x0, y}, POINT{x1, y});
          plain->GenerateLabels();
          EXPECT_EQ(texts, ScaleFixture::Texts(plain));
          return;
        }
        ASSERT_GE(s->GetLabelCount(), 2);
        ASSERT_LE(s->GetLabelCount(), x1 - x0 + 2);
        // the value each label's text shows, and the value where it stands
        const double perPixel = k.kind == kDate    ? hours * 86400 / (x1 - x0)
                                : k.kind == kIndex ? 29.0 / (x1 - x0)
                                : k.kind == kWide  ? 1e6 / (x1 - x0)
                                                   : 100.0 / (x1 - x0);
        int previous = -1000;
        for (int i = 0; i < s->GetLabelCount(); ++i) {
          const std::string& t = texts[i];
          double shown = 0;
          int h = 0, m = 0, sec = 0, n = 0;
          if (k.kind == kDate) {
            ASSERT_EQ(std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &sec), 3) << t;
            shown = h * 3600.0 + m * 60 + sec;
          } else if (k.kind == kIndex) {
            ASSERT_EQ(std::sscanf(t.c_str(), "n%d", &n), 1) << t;
            shown = n;
          } else {
            shown = quilex::CAtof(t.c_str());  // (C notation; "%" after the number)
          }
          const int x = s->GetLabel(i)->m_nPixelX;
          const double at = (x - x0) * perPixel;
          // (whole percents; six digits of "%g")
          const double rounding = k.kind == kDate      ? 0.5
                                  : k.kind == kIndex   ? 0
                                  : k.kind == kPercent ? 0.5
                                                       : 1e-5 * std::fabs(shown);
          EXPECT_NEAR(shown, at, rounding + 1.5 * perPixel) << t << " at " << x;
          EXPECT_GE(x - previous, 2) << t << " on the label before it (" << (i ? texts[i - 1] : "") << ")";
          if (i) {
            EXPECT_NE(t, texts[i - 1]);
          }
          previous = x;
        }
      }();
}

// A percent step larger than the range labels the ends of the axis, not
// every whole percent: no more labels than the automatic step makes.
TEST(ChartScale, APercentStepLargerThanTheRangeLabelsItsEnds) {
  for (double step : {150.0, 1e300}) {
    ScaleFixture f;
    f.Percent();
    auto* automatic = f.Add<WKGDecimalScale>(0, 100, POINT{100, 450}, POINT{500, 450});
    automatic->GenerateLabels();
    auto* s = f.Add<WKGDecimalScale>(0, 100, POINT{100, 450}, POINT{500, 450});
    s->SetStep(step);
    s->GenerateLabels();
    EXPECT_EQ(ScaleFixture::Texts(s), (std::vector<std::string>{"0%", "100%"})) << step;
    EXPECT_LE(s->GetLabelCount(), automatic->GetLabelCount()) << step;
  }
}

// ---- automatic formats: neighbouring labels read apart ------------------------------------

namespace {
// Lays a scale's axis out as a display does: across a vertical axis the
// labels are turned and take their text height along it; along a horizontal
// one they lie level, centred under their ticks, and take their width.
template <class S>
S* AddAxis(ScaleFixture& f, double min, double max, int length, bool level, bool descending) {
  S* s = level ? f.template Add<S>(min, max, POINT{10, 250}, POINT{10 + length, 250})
               : f.template Add<S>(min, max, POINT{100, 480}, POINT{100, 480 - length});
  if (level) {
    s->GetEffectiveStyle()->m_nOptions |= 0x80000000u;
    s->SetOrientation(0);
    s->m_nAnchorKind = 2;
  }
  if (descending) s->SetDescending();
  return s;
}

// The first two neighbouring labels that read the same, as "a | b", or "".
std::string RepeatedNeighbours(const std::vector<std::string>& texts) {
  for (size_t i = 1; i < texts.size(); ++i)
    if (texts[i] == texts[i - 1]) return texts[i - 1] + " | " + texts[i];
  return "";
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
  return out;
}
}  // namespace

// Values with a large offset and a small range (air pressure, frequencies,
// time stamps, wavelengths) and every other range from 1e-12 to 1e15, on
// axes of any length, with the automatic step or one given: neighbouring
// labels of the automatic format never read the same, and the format stays
// the user's (empty).
RC_GTEST_PROP(ChartScaleProperty, AutomaticDecimalLabelsReadApart, ()) {
  const int exponent = *rc::gen::inRange(-12, 16);
  const double mantissa = *rc::gen::inRange(1000, 10000) / 1000.0;
  const bool atZero = *rc::gen::inRange(0, 6) == 0;
  const double sign = *rc::gen::element(-1.0, 1.0);
  // the range's width: down to a billionth of the offset
  const double shrink = std::pow(10.0, -*rc::gen::inRange(0, 9001) / 1000.0);
  const double offset = atZero ? 0.0 : sign * mantissa * std::pow(10.0, exponent);
  const double width = atZero ? mantissa * std::pow(10.0, exponent) : std::fabs(offset) * shrink;
  const int length = *rc::gen::inRange(20, 481);
  const bool level = *rc::gen::arbitrary<bool>();
  const bool descending = *rc::gen::inRange(0, 4) == 0;
  const int pieces = *rc::gen::inRange(0, 40);  // a given step of width / pieces; 0 automatic
  ScaleFixture f;
  auto* s = AddAxis<WKGDecimalScale>(f, offset, offset + width, length, level, descending);
  if (pieces) s->SetStep(width / pieces);
  s->GenerateLabels();
  const auto texts = ScaleFixture::Texts(s);
  RC_LOG() << "range " << offset << " + " << width << ", " << length << " px, step " << s->GetUsedStep() << ": "
           << Joined(texts) << "\n";
  RC_ASSERT(RepeatedNeighbours(texts) == "");
  RC_ASSERT(s->GetFormat().IsEmpty());
}

// Date spans from a minute to years, from any time of day, across the
// spring and autumn clock changes, on axes of any length: neighbouring
// labels of the automatic format never read the same (a step under a day
// shows the time as well as the date), in the desktop's language.
RC_GTEST_PROP(ChartScaleProperty, AutomaticDateLabelsReadApart, ()) {
  static const double kChanges[] = {(double)COleDateTime(2021, 3, 28, 2, 0, 0),
                                    (double)COleDateTime(2021, 10, 31, 3, 0, 0),
                                    (double)COleDateTime(2024, 3, 31, 2, 0, 0)};
  const double span = std::pow(10.0, *rc::gen::inRange(0, 6501) / 1000.0) / 1440;  // a minute to 6 years, in days
  double start = 0;
  if (*rc::gen::arbitrary<bool>()) {
    // around a clock change
    start = *rc::gen::elementOf(std::vector<double>(std::begin(kChanges), std::end(kChanges))) -
            span * *rc::gen::inRange(0, 1001) / 1000.0;
  } else {
    start =
        (double)COleDateTime(2000, 1, 1, 0, 0, 0) + *rc::gen::inRange(0, 11000) + *rc::gen::inRange(0, 86400) / 86400.0;
  }
  // readings often start on a whole minute, hour or day
  switch (*rc::gen::inRange(0, 4)) {
    case 0: start = std::floor(start); break;
    case 1: start = std::floor(start * 24) / 24; break;
    case 2: start = std::floor(start * 1440) / 1440; break;
    default: break;
  }
  const int length = *rc::gen::inRange(20, 481);
  const bool level = *rc::gen::arbitrary<bool>();
  const bool descending = *rc::gen::inRange(0, 4) == 0;
  ScaleFixture f;
  auto* d = AddAxis<WKGDateScale>(f, 0, 0, length, level, descending);
  d->SetMinimumDate(start);
  d->SetMaximumDate(start + span);
  d->GenerateLabels();
  const auto texts = ScaleFixture::Texts(d);
  RC_LOG() << COleDateTime(start).Format("%Y-%m-%d %H:%M:%S") << " + " << span * 1440 << " min, " << length
           << " px, step " << d->GetUsedStep() * 1440 << " min: " << Joined(texts) << "\n";
  RC_ASSERT(RepeatedNeighbours(texts) == "");
  RC_ASSERT(d->GetFormat().IsEmpty());
}

// A date axis over values before the year 100 or after 9999 (plain numbers
// or stacked dates put on it) labels no step where no date exists, and the
// steps that are dates as dates.
TEST(ChartScale, DateAxesLabelNoStepOutsideTheCalendar) {
  const struct {
    double minimum, maximum;
    bool dates;  // some steps are dates
  } ranges[] = {{3e6, 4e6, false},
                {-1e6, -9e5, false},
                {-1e6, 3e6, true},
                {2.9e6, 3.1e6, true},
                {2958465.5, 2958466.0, true}};  // (to 1 Jan 10000)
  for (const auto& r : ranges)
    for (bool automatic : {true, false}) {
      ScaleFixture f;
      auto* d = f.Add<WKGDateScale>(0, 0, POINT{100, 480}, POINT{100, 80});
      d->SetMinimumDate(r.minimum);
      d->SetMaximumDate(r.maximum);
      if (!automatic) d->SetFormat("%Y-%m-%d");
      d->GenerateLabels();
      const auto texts = ScaleFixture::Texts(d);
      EXPECT_EQ(texts.empty(), !r.dates) << r.minimum << " " << r.maximum << ": " << Joined(texts);
      for (const std::string& t : texts) EXPECT_EQ(t.find("Invalid"), std::string::npos) << t;
      EXPECT_EQ(d->GetPositionList()->GetCount(), d->GetLabelCount());
    }
}

// Yearly dates over centuries, up to the calendar's ends: labels whole
// steps apart (the last, at the axis's end, may stand closer), and no two
// of them alike anywhere on the axis, where the language writes two-digit
// years ("01/01/00" for 1700, 1800 and 1900) as well.
TEST(ChartScale, DateAxesOverCenturiesTellTheirYearsApart) {
  const struct { int first, last; } spans[] = {{1700, 2024}, {1650, 2150}, {1900, 2100}, {100, 9999}};
  for (const auto& span : spans)
    for (int length : {150, 300, 450})
      for (bool descending : {false, true}) {
        ScaleFixture f;
        auto* d = AddAxis<WKGDateScale>(f, 0, 0, length, false, descending);
        d->SetMinimumDate((double)COleDateTime(span.first, 1, 1, 0, 0, 0));
        d->SetMaximumDate((double)COleDateTime(span.last, 1, 1, 0, 0, 0));
        d->GenerateLabels();
        const auto texts = ScaleFixture::Texts(d);
        const std::string what = std::to_string(span.first) + " to " + std::to_string(span.last) + ", " +
                                 std::to_string(length) + " px" + (descending ? " descending" : "") + ": " +
                                 Joined(texts);
        std::vector<std::string> sorted = texts;
        std::sort(sorted.begin(), sorted.end());
        const auto alike = std::adjacent_find(sorted.begin(), sorted.end());
        EXPECT_EQ(alike == sorted.end() ? "" : *alike, "") << what;
        std::vector<long> at;
        for (POSITION p = d->GetPositionList()->GetHeadPosition(); p;)
          at.push_back(static_cast<POINT*>(d->GetPositionList()->GetNext(p))->y);
        ASSERT_GE(at.size(), 3u) << what;
        // (a label at the axis's end is its bound)
        const size_t whole = at.back() == 480 - length ? at.size() - 1 : at.size();
        for (size_t i = 2; i < whole; ++i)
          EXPECT_NEAR(std::labs(at[i] - at[i - 1]), std::labs(at[1] - at[0]), 1) << i << ": " << what;
      }
}

// The automatic format gives the digits the step needs and no more, in C
// notation (time stamps written out whole), and a format the user gave stays
// the user's.
TEST(ChartScale, TheAutomaticFormatFollowsTheStep) {
  ScaleFixture f;
  const struct {
    const char* what;
    double min, max;
  } cases[] = {
      {"air pressure, Pa", 101324.8, 101325.3},
      {"a 1 MHz clock, Hz", 1e6, 1e6 + 0.12},
      {"epoch milliseconds", 1.7e12, 1.7e12 + 48000},
      {"a wavelength, nm", 532.1, 532.1 + 2e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* s = f.Add<WKGDecimalScale>(c.min, c.max, POINT{100, 480}, POINT{100, 80});
    s->GenerateLabels();
    const auto texts = ScaleFixture::Texts(s);
    ASSERT_GE(texts.size(), 3u);
    const double step = s->GetUsedStep(), unit = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    for (size_t k = 0; k < texts.size(); ++k) {
      const std::string& t = texts[k];
      // the value where the label stands, to the unit of the step
      EXPECT_NEAR(quilex::CAtof(t.c_str()), c.min + k * step, unit * 0.5001) << t;
      const size_t point = t.find('.'), e = t.find_first_of("eE");
      if (e == std::string::npos && point != std::string::npos) {
        EXPECT_LE((double)(t.size() - point - 1), std::max(0.0, -std::log10(unit)) + 1e-9) << t << ": no more digits";
      }
      if (std::fabs(c.min) >= 1 && std::fabs(c.min) < 1e15) {
        EXPECT_EQ(e, std::string::npos) << t;
      }
    }
  }
  auto* user = f.Add<WKGDecimalScale>(101324.8, 101325.3, POINT{100, 480}, POINT{100, 80});
  user->SetFormat("%.0f");
  user->GenerateLabels();
  EXPECT_EQ(ScaleFixture::Texts(user).front(), "101325");
  EXPECT_STREQ((const char*)user->GetFormat(), "%.0f");
}
