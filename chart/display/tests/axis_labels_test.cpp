// The value labels of drawn displays as the user reads them: ordinary lab
// data (a day of readings, air pressure, frequencies, time stamps) on date
// and decimal value axes, neighbouring labels apart.
#include <chart/wkgdisplay.h>
#include <chart/wkgscale.h>
#include <platform/cnumber.h>
#include <platform/datetime.h>
#include <platform/gdisurface.h>
#include <platform/testing/session.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <rapidcheck/gtest.h>

#include "chart_test_util.h"
#include "display_fixture.h"

namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " | ") + t;
  return out;
}

// The first two neighbouring texts that read the same, or "".
std::string RepeatedNeighbours(const std::vector<std::string>& texts) {
  for (size_t i = 1; i < texts.size(); ++i)
    if (texts[i] == texts[i - 1]) return texts[i];
  return "";
}

// The texts of the value scale's labels that the drawing showed, in axis order.
std::vector<std::string> DrawnValueLabels(WKGraphDisplay* display) {
  std::vector<std::string> out;
  WKGDecimalScale* s = display->GetYScale();
  for (int i = 0; s && i < s->GetLabelCount(); ++i) {
    CString t = s->GetLabel(i)->GetLabelText();
    t.Trim();
    if (!t.IsEmpty()) out.emplace_back((const char*)t);
  }
  return out;
}

// Readings from `first` to `last` (values of a data series), on a display
// of the graph and axis type, "Show zero" off.
void SetReadings(Fixture& f, double first, double last, int n) {
  for (int i = 0; i < n; ++i) f.chart.SetValue(i, 0, first + (last - first) * i / (n - 1));
  f.display->m_style.m_nOptions |= WKG_OPT_NO_ZERO;
}

// The chart printed into a PDF at 150 dpi and read back: its lines of text
// from top to bottom (the words of one line left to right).
std::vector<std::string> PrintedLines(WKGraph& chart, int w, int h, const std::string& name) {
  const std::string pdf = std::string(::testing::TempDir()) + "/" + name + ".pdf";
  quilex::PrinterSettings ps;
  ps.output = pdf;
  ps.dpi = 150;
  CDC dc;
  if (!dc.Attach(quilex::CreatePdfPrinterDC(ps))) return {};
  dc.m_bPrinting = TRUE;
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "chart";
  dc.StartDoc(&di);
  dc.StartPage();
  chart.m_rcFixed = RECT{0, 0, w, h};
  chart.m_bFixedRect = 1;
  chart.SetBuffered(0);
  chart.Draw(&dc, nullptr);
  dc.EndPage();
  dc.EndDoc();
  const std::string html = quilex::testing::CommandOutput("pdftotext -bbox '" + pdf + "' -");
  std::map<long, std::map<double, std::string>> lines;  // by top (in tenths of a point), then left
  static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
    const double x = quilex::CAtof(std::string((*it)[1]).c_str()), y = quilex::CAtof(std::string((*it)[2]).c_str());
    lines[std::lround(y * 10)][x] = (*it)[3];
  }
  std::vector<std::string> out;
  for (const auto& [y, words] : lines) {
    std::string line;
    for (const auto& [x, text] : words) line += (line.empty() ? "" : " ") + text;
    out.push_back(line);
  }
  return out;
}

double At(int y, int mo, int d, int h = 0, int mi = 0) { return (double)COleDateTime(y, mo, d, h, mi, 0); }

}  // namespace

// Lab data drawn by a line display and printed, its value labels read back
// from the PDF in the desktop's language: no two neighbouring labels read
// the same, and a date axis whose step is under a day shows the times.
TEST(ChartAxisLabels, LabDataReadsApartOnThePrintedPage) {
  const struct {
    const char* name;
    unsigned axis;
    double first, last;
  } cases[] = {
      {"two days of readings", WKG_AX_CLASSIC_DATE, At(2021, 3, 1), At(2021, 3, 3)},
      {"36 hours", WKG_AX_CLASSIC_DATE, At(2021, 3, 1, 6), At(2021, 3, 2, 18)},
      {"a week across the clock change", WKG_AX_CLASSIC_DATE, At(2021, 3, 25, 9, 30), At(2021, 4, 1, 9, 30)},
      {"a month", WKG_AX_CLASSIC_DATE, At(2021, 10, 15), At(2021, 11, 15)},
      {"air pressure, Pa", WKG_AX_CLASSIC, 101324.8, 101325.3},
      {"1 MHz readings, Hz", WKG_AX_CLASSIC, 1e6, 1e6 + 0.12},
      {"epoch milliseconds", WKG_AX_CLASSIC, 1.7e12, 1.7e12 + 48000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(WKG_GT_LINE, c.axis, 400, 300);
    SetReadings(f, c.first, c.last, 13);
    f.display->m_style.m_nOptions |= WKG_OPT_NO_CATEGORY_LABELS;
    const std::vector<std::string> lines = PrintedLines(f.chart, 400, 300, std::string("labels_") + c.name);
    ASSERT_GE(lines.size(), 3u) << Joined(lines);
    EXPECT_EQ(RepeatedNeighbours(lines), "") << Joined(lines);
    // labels a step under a day apart show the time of day
    if (c.axis == WKG_AX_CLASSIC_DATE && f.display->GetYScale()->GetUsedStep() < 1) {
      EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find(':') != l.npos; }))
          << "labels without the time: " << Joined(lines);
    }
  }
}

// Yearly readings over centuries on a scatter display's date axis, whose
// labels are drawn without hiding any: the step grows past ten years (20,
// 50, 100 ... years) until each label has its line, and labels a century
// apart show their years whole.
TEST(ChartAxisLabels, DateAxesOverCenturiesGiveEachLabelItsLine) {
  const struct { int first, last; } spans[] = {{1700, 2024}, {1650, 2150}, {100, 9999}};
  for (const auto& span : spans)
    for (int h : {160, 300, 700}) {
      SCOPED_TRACE(std::to_string(span.first) + " to " + std::to_string(span.last) + " on " + std::to_string(h) +
                   " px");
      Fixture f(WKG_GT_XYSCATTERA, WKG_AX_SCATTER_DATE_Y, 400, h);
      const int n = 40;
      for (int i = 0; i < n; ++i) {
        f.chart.SetValue(2 * i, 0, i);
        f.chart.SetValue(2 * i + 1, 0, At(span.first + (span.last - span.first) * i / (n - 1), 1, 1));
      }
      f.display->m_style.m_nOptions |= WKG_OPT_NO_ZERO;
      f.Draw();
      WKGDecimalScale* s = f.display->GetYScale();
      ASSERT_NE(s, nullptr);
      std::vector<std::string> texts;
      long top = LONG_MAX;
      std::string overlap;
      for (int i = 0; i < s->GetLabelCount(); ++i) {
        WKGraphLabel* l = s->GetLabel(i);
        const POINT* p = l->GetShapePoints();
        long lo = LONG_MAX, hi = LONG_MIN;
        for (int k = 0; k < l->GetShapePointCount(); ++k)
          lo = std::min<long>(lo, p[k].y), hi = std::max<long>(hi, p[k].y);
        texts.emplace_back((const char*)l->GetLabelText());
        // (upwards from the axis's start)
        if (i > 0 && hi > top && overlap.empty()) overlap = texts[texts.size() - 2] + " | " + texts.back();
        top = std::min(top, lo);
      }
      ASSERT_GE(texts.size(), 2u) << Joined(texts);
      EXPECT_EQ(overlap, "") << Joined(texts);
      EXPECT_EQ(RepeatedNeighbours(texts), "") << Joined(texts);
    }
}

// Line and horizontal-bar displays of readings with any offset and range,
// and of dates from minutes to years across the clock changes, drawn at any
// size: the value labels read apart.
RC_GTEST_PROP(ChartAxisLabelsProperty, DrawnValueLabelsReadApart, ()) {
  const bool dates = *rc::gen::arbitrary<bool>();
  const bool across = *rc::gen::arbitrary<bool>();  // horizontal bars: the value axis runs across
  double first = 0, last = 0;
  if (dates) {
    const double span = std::pow(10.0, *rc::gen::inRange(0, 6501) / 1000.0) / 1440;
    const double change = *rc::gen::element(At(2021, 3, 28, 2), At(2021, 10, 31, 3), At(2030, 3, 31, 2));
    first = change - span * *rc::gen::inRange(0, 1001) / 1000.0;
    if (*rc::gen::arbitrary<bool>()) first = std::floor(first * 1440) / 1440;
    last = first + span;
  } else {
    const int exponent = *rc::gen::inRange(-12, 16);
    const double offset =
        *rc::gen::element(-1.0, 1.0) * *rc::gen::inRange(1000, 10000) / 1000.0 * std::pow(10.0, exponent);
    first = offset;
    last = offset + std::fabs(offset) * std::pow(10.0, -*rc::gen::inRange(0, 9001) / 1000.0);
  }
  const unsigned axis = across ? (dates ? WKG_AX_DATE_YX : WKG_AX_YX) : (dates ? WKG_AX_CLASSIC_DATE : WKG_AX_CLASSIC);
  const int w = *rc::gen::inRange(160, 901), h = *rc::gen::inRange(120, 701);
  Fixture f(across ? WKG_GT_HBAR : WKG_GT_LINE, axis, w, h);
  SetReadings(f, first, last, *rc::gen::inRange(2, 40));
  f.Draw();
  const std::vector<std::string> labels = DrawnValueLabels(f.display);
  RC_LOG() << (dates ? "dates " : "values ") << first << " to " << last << " on " << w << " x " << h << ": "
           << Joined(labels) << "\n";
  // (ranges narrower than the scales tell from none are not labelled)
  RC_ASSERT(!labels.empty() || last - first < 1e-12);
  RC_ASSERT(RepeatedNeighbours(labels) == "");
}

// Date readings from minutes to years on a value axis that runs across
// (horizontal bars and Gantt charts), whose labels lie level side by side,
// drawn at any width: the step leaves each label the room of its text, so
// no label reaches into its neighbour.
RC_GTEST_PROP(ChartAxisLabelsProperty, LevelDateLabelsLeaveEachOtherRoom, ()) {
  const double span = std::pow(10.0, *rc::gen::inRange(0, 6501) / 1000.0) / 1440;
  const double first = At(2021, 1, 1) + *rc::gen::inRange(0, 3000) + *rc::gen::inRange(0, 1440) / 1440.0;
  const bool gantt = *rc::gen::arbitrary<bool>();
  const int w = *rc::gen::inRange(160, 901);
  Fixture f(gantt ? WKG_GT_GANTT : WKG_GT_HBAR, gantt ? 0x19u : WKG_AX_DATE_YX, w, 300);
  SetReadings(f, first, first + span, 13);
  f.Draw();
  WKGDecimalScale* s = f.display->GetYScale();
  RC_ASSERT(s != nullptr);
  std::vector<std::string> texts;
  long right = LONG_MIN;
  std::string reached;
  for (int i = 0; i < s->GetLabelCount() && reached.empty(); ++i) {
    WKGraphLabel* l = s->GetLabel(i);
    const POINT* p = l->GetShapePoints();
    long lo = LONG_MAX, hi = LONG_MIN;
    for (int k = 0; k < l->GetShapePointCount(); ++k) lo = std::min<long>(lo, p[k].x), hi = std::max<long>(hi, p[k].x);
    texts.emplace_back((const char*)l->GetLabelText());
    if (lo < right) reached = texts[texts.size() - 2] + " | " + texts.back();
    right = std::max(right, hi);
  }
  RC_LOG() << "dates over " << span * 1440 << " min on " << w << " px: " << Joined(texts) << "\n";
  RC_ASSERT(reached == "");
}

// The percent labels of 100 % bar charts whose value axis runs up the
// chart, where the user set no step, from short charts to tall ones: the
// step is 5, 10, 20, 25, 50 or 100 %, the labels' ink left of the axis is
// one band a label (no two print over one another), and a chart with room
// for every 5 % (the gallery's size and taller) keeps that step.
TEST(ChartAxisLabels, PercentLabelsOfA100PercentChartHaveRoom) {
  for (unsigned type : {WKG_GT_STRATAVBAR100, WKG_GT_STRATAVBARG100})
    for (const auto& [w, h, five] :
         {std::tuple{300, 200, false}, std::tuple{400, 250, false}, std::tuple{200, 120, false},
          std::tuple{400, 160, false}, std::tuple{400, 300, true}, std::tuple{250, 500, true},
          std::tuple{900, 700, true}}) {
      SCOPED_TRACE("type " + std::to_string(type) + " on " + std::to_string(w) + " x " + std::to_string(h));
      Fixture f(type, WKG_AX_AUTOMATIC, w, h);
      f.Set({{3, 5, 2, 6}, {4, 1, 5, 3}, {2, 2, 2, 2}});
      for (int pass = 0; pass < 2; ++pass) f.Draw();
      WKGDecimalScale* s = f.display->GetYScale();
      ASSERT_NE(s, nullptr);
      const double step = s->GetUsedStep();
      EXPECT_TRUE(step == 5 || step == 10 || step == 20 || step == 25 || step == 50 || step == 100) << step;
      std::vector<std::string> texts;
      for (int i = 0; i < s->GetLabelCount(); ++i) {
        CString text = s->GetLabel(i)->GetLabelText();
        text.Trim();
        if (!text.IsEmpty()) texts.emplace_back((const char*)text);
      }
      // bands of rows with dark pixels between the left edge and the ticks
      cairo_surface_t* img = f.canvas.Surface();
      cairo_surface_flush(img);
      const unsigned char* data = cairo_image_surface_get_data(img);
      const int stride = cairo_image_surface_get_stride(img);
      const int right = s->GetStartPoint().x - 8;
      int bands = 0;
      bool inBand = false;
      for (int y = 0; y < h; ++y) {
        bool ink = false;
        for (int x = 0; x < right && !ink; ++x) {
          const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
          ink = ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) < 3 * 128;
        }
        if (ink && !inBand) ++bands;
        inBand = ink;
      }
      ASSERT_GE(texts.size(), 2u) << Joined(texts);
      EXPECT_EQ(bands, (int)texts.size()) << Joined(texts);
      if (five) EXPECT_EQ(step, 5) << Joined(texts);
    }
}
