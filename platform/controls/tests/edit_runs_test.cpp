// The runs of an edit's unwrapped lines: after any change the positions,
// widths and hits they give are those of a fresh layout of every line, and a
// key measures only the runs near it.
#include "../src/edit_core_runs.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using quilex::controls::editcore::LineRuns;
using quilex::controls::editcore::NextBoundary;
using quilex::controls::editcore::TextLine;

namespace {

constexpr int kTab = 32;  // tab stops of the stand-in font: eight blanks of 4

// A proportional stand-in for a font as a layout of one run shows it:
// narrow letters, one width for every multi-byte character, marks without
// width, tabs to the next stop at least a blank away from the run's start.
int CharWidth(const std::string& t, size_t p) {
  const unsigned char c = (unsigned char)t[p];
  if (c == 0xCC && p + 1 < t.size() && (unsigned char)t[p + 1] == 0x81) return 0;  // U+0301
  return c == ' ' ? 4 : (c == 'i' || c == 'l') ? 3 : c >= 0x80 ? 10 : 7;
}
// x of each boundary of t[from, to) laid out from x0 (tab stops from the layout's start at 0)
std::vector<int> LayOut(const std::string& t, size_t from, size_t to) {
  std::vector<int> xs(to - from + 1, 0);
  int x = 0;
  for (size_t p = from; p < to;) {
    const size_t n = std::min(NextBoundary(t, p), to);
    if (t[p] == '\t') {
      int stop = kTab;
      while (stop < x + kTab / 8) stop += kTab;
      x = stop;
    } else {
      x += CharWidth(t, p);
    }
    xs[n - from] = x;
    p = n;
  }
  return xs;
}

struct FakeMeasure : LineRuns::Measure {
  explicit FakeMeasure(const std::string& t) : t(t) {}
  int Width(size_t from, size_t to) override { return LayOut(t, from, to).back(); }
  void Edges(size_t from, size_t to, quilex::controls::editcore::RunEdges& out) override {
    if (from != lastFrom || t.compare(from, to - from, lastRun) != 0) {
      lastXs = LayOut(t, from, to);
      lastFrom = from;
      lastRun = t.substr(from, to - from);
    }
    out.caret = out.other = lastXs;
  }
  void Ranges(size_t from, size_t to, size_t a, size_t b, std::vector<std::pair<int, int>>& out) override {
    const std::vector<int> xs = LayOut(t, from, to);
    out.assign(1, {xs[a - from], xs[b - from]});
  }
  const std::string& t;
  // the run laid out last, and its edges
  size_t lastFrom = std::string::npos;
  std::string lastRun;
  std::vector<int> lastXs;
};

// The lines a fresh layout shows and each boundary's x on its line.
std::vector<TextLine> ModelLines(const std::string& t, bool multi) {
  std::vector<TextLine> out;
  if (!multi) return {{0, t.size()}};
  size_t start = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') {
      out.push_back({start, i > start && t[i - 1] == '\r' ? i - 1 : i});
      start = i + 1;
    }
  out.push_back({start, t.size()});
  return out;
}

std::string LinesText(const std::vector<TextLine>& lines) {
  std::string s;
  for (const TextLine& l : lines) s += std::to_string(l.start) + "-" + std::to_string(l.end) + " ";
  return s;
}

// Every boundary's x, every line's width and the hits around boundaries
// (the first ones of each line, then every 13th) agree with a fresh layout
// of each line; returns the first disagreement.
std::string Check(LineRuns& runs, const std::string& t, bool multi) {
  FakeMeasure m(t);
  const std::vector<TextLine> lines = ModelLines(t, multi);
  if (LinesText(runs.Lines()) != LinesText(lines)) return "lines " + LinesText(runs.Lines());
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<int> xs = LayOut(t, lines[l].start, lines[l].end);
    if (runs.Width(l, m) != xs.back()) return "width of line " + std::to_string(l);
    // a short line is laid out whole, as one run
    std::vector<LineRuns::Run> all;
    runs.Visible(l, INT_MIN, INT_MAX, m, all);
    const size_t length = lines[l].end - lines[l].start;
    if (length <= LineRuns::kWhole && all.size() != (length ? 1u : 0u))
      return "line " + std::to_string(l) + " in " + std::to_string(all.size()) + " runs";
    std::vector<size_t> at;  // the line's boundaries
    for (size_t p = lines[l].start; p < lines[l].end; p = NextBoundary(t, p)) at.push_back(p);
    at.push_back(lines[l].end);
    auto xOf = [&](size_t i) { return xs[at[i] - lines[l].start]; };
    // the nearest boundary, the first of equals (x grows along the line)
    auto nearest = [&](int target) {
      size_t lo = 0, hi = at.size();  // the first boundary at or past the target
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (xOf(mid) < target) lo = mid + 1;
        else hi = mid;
      }
      const size_t j = std::min(lo, at.size() - 1);
      size_t i = j;
      if (j > 0 && target - xOf(j - 1) <= xOf(j) - target) i = j - 1;
      while (i > 0 && xOf(i - 1) == xOf(i)) --i;
      return at[i];
    };
    for (size_t i = 0; i < at.size(); ++i) {
      const int x = xOf(i);
      if (runs.X(l, at[i], m) != x) return "x at " + std::to_string(at[i]) + ": " + std::to_string(runs.X(l, at[i], m));
      if (i > 40 && i % 13 && i + 1 < at.size()) continue;
      for (int target : {x - 1, x, x + 1, x + 3})
        if (runs.Hit(l, target, m) != nearest(target))
          return "hit at " + std::to_string(target) + " on line " + std::to_string(l) + ": " +
                 std::to_string(runs.Hit(l, target, m)) + " not " + std::to_string(nearest(target));
    }
  }
  return "";
}

std::string Words(size_t bytes, unsigned seed) {
  const char* words[] = {"spike", "rate", "caf\xC3\xA9",      "unit",   "\xE2\x82\xAC", "e\xCC\x81t\xC3\xA9",
                         "il",    "\t",   "\xF0\x9D\x84\x9E", "channel"};
  std::string t;
  for (unsigned r = seed; t.size() < bytes;) {
    r = r * 1103515245u + 12345u;
    t += words[(r >> 16) % 10];
    t += (r >> 8) % 5 ? " " : "";
  }
  return t;
}

std::string BaseText() {
  std::string t = "short line\tand a tab\r\n";
  t += Words(1500, 1) + "\r\n";                                   // a long line of words and tabs
  t += std::string(700, 'x') + "e\xCC\x81\xCC\x81" + "tail\r\n";  // long, without a blank
  t += "\r\n";                                                    // empty
  for (int i = 0; i < 120; ++i) t += "e\xCC\x81";                 // marks all along
  t += "\n" + Words(600, 7);
  return t;
}

TEST(EditRuns, EveryChangeGivesThePositionsOfAFreshLayout) {
  const std::string base = BaseText();
  const size_t longLine = base.find("\r\n") + 2;
  const size_t mid = longLine + 700, longEnd = base.find("\r\n", longLine);
  const size_t blankless = base.find("xxxx");
  struct Edit {
    const char* what;
    size_t at, erase;
    std::string insert;
  };
  const Edit edits[] = {
      {"insert at the start", 0, 0, "q"},
      {"insert in a long line", mid, 0, "Z"},
      {"insert at the end", base.size(), 0, " omega"},
      {"delete at the start", 0, 1, ""},
      {"delete in a long line", mid, 5, ""},
      {"delete at the end", base.size() - 3, 3, ""},
      {"a tab in a long line", mid, 0, "\t"},
      {"a tab in a short line", 3, 0, "\t"},
      {"multi-byte characters", mid + 1, 0, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
      {"a mark", mid, 0, "\xCC\x81"},
      {"a line break in a long line", mid, 0, "\r\n"},
      {"joining two lines", longLine - 2, 2, ""},
      {"a long line made short", longLine + 10, 1400, ""},
      {"a short line made long", 5, 0, Words(900, 3)},
      {"a long paste in the middle", mid, 0, Words(3000, 5)},
      {"across lines", longEnd - 40, 120, " "},
      {"a line break's second byte replaced", longEnd + 1, 1, "x"},
      {"a lone carriage return before a line break", longEnd, 0, "\r"},
      {"in a line without blanks", blankless + 300, 2, "yy"},
      {"everything replaced", 0, base.size(), "one\r\ntwo"},
      {"everything deleted", 0, base.size(), ""},
  };
  for (bool multi : {true, false}) {
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.what) + (multi ? ", multi-line" : ", one line"));
      std::string t = base;
      LineRuns runs;
      runs.Update(t, multi, true, nullptr);
      ASSERT_EQ(Check(runs, t, multi), "");  // every run measured and every x known
      t.replace(e.at, e.erase, e.insert);
      EXPECT_TRUE(runs.Update(t, multi, true, nullptr));
      EXPECT_EQ(Check(runs, t, multi), "");
      // and back again
      runs.Update(base, multi, true, nullptr);
      EXPECT_EQ(Check(runs, base, multi), "");
    }
  }
}

TEST(EditRuns, RunsEndBetweenWholeCharactersWithTheirMarks) {
  std::string t = std::string(300, 'a') + "\t" + Words(2000, 9);
  for (int i = 0; i < 300; ++i) t += "o\xCC\x81";
  t += std::string(600, 'z');
  LineRuns runs;
  runs.Update(t, false, true, nullptr);
  FakeMeasure m(t);
  std::vector<LineRuns::Run> shown;
  runs.Visible(0, 0, 1 << 30, m, shown);
  ASSERT_GT(shown.size(), 10u);
  EXPECT_EQ(shown.front().from, 0u);
  EXPECT_EQ(shown.back().to, t.size());
  int x = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const LineRuns::Run& r = shown[i];
    SCOPED_TRACE(r.from);
    if (i) {
      EXPECT_EQ(r.from, shown[i - 1].to);
    }
    EXPECT_EQ(r.x, x);
    EXPECT_LE(r.to - r.from, LineRuns::kPiece);
    EXPECT_EQ(r.tab, t[r.from] == '\t');
    if (!r.tab) {
      EXPECT_EQ(t.find('\t', r.from) >= r.to, true) << "a tab inside a run";
    }
    EXPECT_NE((unsigned char)t[r.to] & 0xC0, 0x80u) << "a character cut";
    EXPECT_NE(t.compare(r.to, 2, "\xCC\x81"), 0) << "a mark parted from its letter";
    x = runs.X(0, r.to, m);
  }
  // only the runs that reach into a stretch
  runs.Visible(0, 5000, 5400, m, shown);
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.front().x, 5000);
  EXPECT_GT(runs.X(0, shown.front().to, m), 5000);
  EXPECT_LT(shown.back().x, 5400);
}

TEST(EditRuns, AKeyInALongLineMeasuresTheRunsNearIt) {
  std::string t = Words(200 * 1024, 11);
  LineRuns runs;
  runs.Update(t, false, true, nullptr);
  FakeMeasure m(t);
  const int end = runs.X(0, t.size(), m);
  runs.Width(0, m);  // every run measured
  ASSERT_GT(runs.Runs(), 800u);
  ASSERT_EQ(runs.Measured(), runs.Runs() - std::count(t.begin(), t.end(), '\t'));
  // typing in the middle, one key at a time, with the caret's x and the line's end after each
  size_t at = t.size() / 2;
  for (char c : std::string("typed")) {
    const size_t before = runs.Measured();
    t.insert(at++, 1, c);
    runs.Update(t, false, true, nullptr);
    EXPECT_EQ(runs.X(0, at, m), LayOut(t, 0, at).back());
    EXPECT_LE(runs.Measured() - before, 2u) << c;
  }
  EXPECT_EQ(runs.X(0, t.size(), m), LayOut(t, 0, t.size()).back());
  EXPECT_GT(runs.X(0, t.size(), m), end);
  // a hit where the caret is measures nothing new
  const size_t before = runs.Measured();
  EXPECT_EQ(runs.Hit(0, runs.X(0, at, m), m), at);
  EXPECT_EQ(runs.Measured(), before);
  // another font measures everything again, when it is wanted
  runs.Update(t, false, true, &runs);
  runs.Width(0, m);
  EXPECT_GE(runs.Measured() - before, runs.Runs() - std::count(t.begin(), t.end(), '\t'));
}

// The direction of the characters the next test writes: Hebrew letters
// right to left (-1), Latin letters left to right (1), the rest neither.
int DirectionAt(const std::string& t, size_t p) {
  const unsigned char c = (unsigned char)t[p];
  if (c == 0xD7) return -1;
  return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == 0xC3 ? 1 : 0;
}

// Whether right-to-left text is the nearest text with a direction on either
// side of boundary q of the line [start, end) (within 256 bytes).
bool NextToRightToLeft(const std::string& t, size_t q, size_t start, size_t end) {
  for (size_t p = q; p > start && q - p < 256;) {
    size_t b = p - 1;
    while (b > start && ((unsigned char)t[b] & 0xC0) == 0x80) --b;
    if (const int d = DirectionAt(t, b)) return d < 0;
    p = b;
  }
  for (size_t p = q; p < end && p - q < 256; p = NextBoundary(t, p))
    if (const int d = DirectionAt(t, p)) return d < 0;
  return false;
}

// A layout reorders a stretch of right-to-left text as a whole: whatever
// the changes, no run (but a tab's) ends next to such text, and the
// positions stay those of a fresh layout.
TEST(EditRuns, NoChangeLeavesARunEndingNextToRightToLeftText) {
  const char* pieces[] = {"spike ",
                          "rate",
                          " 12 ",
                          "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ",
                          "\xD7\x96\xD7\x94",
                          "caf\xC3\xA9 ",
                          "\t",
                          "\r\n",
                          "  ",
                          "e\xCC\x81",
                          "xxxxxxxxxxxx",
                          "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\xD7\xA2\xD7\x95"};
  for (bool multi : {false, true}) {
    for (unsigned seed : {1u, 14u, 17u}) {
      std::mt19937 r(seed);
      auto some = [&] {
        std::string s;
        for (unsigned n = r() % 3 ? 1 + r() % 5 : 1 + r() % 100; n > 0; --n) s += pieces[r() % 12];
        return s;
      };
      std::string t;
      while (t.size() < 1500) t += some();
      LineRuns runs;
      runs.Update(t, multi, true, nullptr);
      for (int step = 0; step < 150; ++step) {
        // a change between characters
        const std::vector<size_t> at = [&] {
          std::vector<size_t> b{0};
          while (b.back() < t.size()) b.push_back(NextBoundary(t, b.back()));
          return b;
        }();
        const size_t i = r() % at.size();
        const size_t j = std::min(at.size() - 1, i + (t.size() > 4000 ? r() % 600 : r() % 4 ? r() % 3 : r() % 200));
        t.replace(at[i], at[j] - at[i], r() % 3 ? some() : "");
        runs.Update(t, multi, true, nullptr);
        FakeMeasure m(t);
        for (size_t l = 0; l < runs.Lines().size(); ++l) {
          const TextLine ln = runs.Lines()[l];
          std::vector<LineRuns::Run> shown;
          runs.Visible(l, INT_MIN, INT_MAX, m, shown);
          for (size_t k = 1; k < shown.size(); ++k)
            if (!shown[k].tab && !shown[k - 1].tab) {
              ASSERT_FALSE(NextToRightToLeft(t, shown[k].from, ln.start, ln.end))
                  << "a run ends at " << shown[k].from << ", seed " << seed << ", step " << step
                  << (multi ? ", multi-line" : ", one line");
            }
        }
      }
      EXPECT_EQ(Check(runs, t, multi), "");
    }
  }
}

}  // namespace
