// The text calls alone, as a grid page uses them: 30 x 60 cells of 64 x 18
// pixels on a 1920x1080 memory DC, each holding a short number.
//  BM_DrawTextCells     - DrawText, one line right-aligned and vertically centred in its cell
//  BM_ExtTextOutCells   - ExtTextOut at each cell's corner, clipped to the cell
//  BM_TextOutCells      - TextOut at each cell's corner
//  BM_MeasureCells      - GetTextExtentPoint32 of each cell's text
//  BM_LongTextExtent    - GetTextExtentPoint32 of one paragraph (argument:
//                         kilobytes, up to 1 MB)
//  BM_LongPartialExtents - GetTextExtentExPoint of the same paragraph (every
//                         character's extent; the target is at most 3 times
//                         BM_LongTextExtent)
//  BM_ExtentOfALongCharacter - GetTextExtentPoint32 of a line holding one
//                         letter with thousands of marks (argument: marks;
//                         ten times the marks about ten times the time)
//  BM_PartialExtentsOfALongCharacter - GetTextExtentExPoint of that line
//  BM_CaretStepInFlags  - a caret step either way at the end of a line of
//                         flags (argument: kilobytes, up to 1 MB; the same
//                         at every length)
// Argument 0: the same texts on every pass (a repaint); 1: new texts on every
// pass (a scrolled page: nothing laid out before).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <platform/gdi.h>
#include <platform/gdisurface.h>
#include <platform/linebreaks.h>

namespace {

constexpr int kW = 1920, kH = 1080, kCols = 30, kRows = 60, kCellW = 64, kCellH = 18;

struct Page {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(kW, kH, 1, 32, nullptr);
  HFONT font;
  std::vector<std::string> texts;
  int pass = 0;
  Page() {
    SelectObject(dc, bmp);
    LOGFONT lf{};
    lf.lfHeight = -11;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    texts.resize(kCols * kRows);
    Fill(0);
  }
  ~Page() {
    DeleteDC(dc);
    DeleteObject(bmp);
    DeleteObject(font);
  }
  void Fill(int n) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        char s[32];
        std::snprintf(s, sizeof s, "%.3f", (500000 + r + n * kRows) * 0.731 + c * 12.25);
        texts[r * kCols + c] = s;
      }
  }
  // New texts for the pass when the benchmark asks for them.
  void Next(benchmark::State& state) {
    if (!state.range(0)) return;
    state.PauseTiming();
    Fill(++pass);
    state.ResumeTiming();
  }
  template <class F>
  void ForCells(F&& f) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        RECT rc{c * kCellW, r * kCellH, (c + 1) * kCellW, (r + 1) * kCellH};
        f(rc, texts[r * kCols + c]);
      }
  }
};

void BM_DrawTextCells(benchmark::State& state) {
  Page p;
  for (auto _ : state) {
    p.Next(state);
    p.ForCells([&](RECT rc, const std::string& s) {
      InflateRect(&rc, -2, 0);
      DrawText(p.dc, s.c_str(), (int)s.size(), &rc, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_VCENTER);
    });
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
}
BENCHMARK(BM_DrawTextCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExtTextOutCells(benchmark::State& state) {
  Page p;
  for (auto _ : state) {
    p.Next(state);
    p.ForCells([&](RECT rc, const std::string& s) {
      ExtTextOut(p.dc, rc.left + 2, rc.top + 2, ETO_CLIPPED, &rc, s.c_str(), (UINT)s.size(), nullptr);
    });
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
}
BENCHMARK(BM_ExtTextOutCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextOutCells(benchmark::State& state) {
  Page p;
  for (auto _ : state) {
    p.Next(state);
    p.ForCells(
        [&](RECT rc, const std::string& s) { TextOut(p.dc, rc.left + 2, rc.top + 2, s.c_str(), (int)s.size()); });
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
}
BENCHMARK(BM_TextOutCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeasureCells(benchmark::State& state) {
  Page p;
  for (auto _ : state) {
    p.Next(state);
    p.ForCells([&](RECT, const std::string& s) {
      SIZE sz{};
      GetTextExtentPoint32(p.dc, s.c_str(), (int)s.size(), &sz);
      benchmark::DoNotOptimize(sz);
    });
  }
  state.SetItemsProcessed(state.iterations() * kCols * kRows);
}
BENCHMARK(BM_MeasureCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One paragraph of `kb` kilobytes: words of Latin text with ligatures,
// accents and a dash, no line break.
std::string LongParagraph(int kb) {
  std::string t;
  const char* words[] = {"office", "spike", "caf\xC3\xA9", "fifty", "AVA", "\xE2\x80\x94", "channel", "42.5"};
  for (size_t i = 0; t.size() < (size_t)kb * 1024; ++i) t.append(words[i % 8]).append(" ");
  return t;
}

// Each pass measures `text` followed by digits that count the passes: a
// text not measured before (widths of texts measured again are kept).
void ExtentOfNewTexts(benchmark::State& state, const std::string& text) {
  Page page;
  std::string s = text + "00000000";
  unsigned pass = 0;
  for (auto _ : state) {
    std::snprintf(&s[s.size() - 8], 9, "%08u", pass++);
    SIZE sz{};
    GetTextExtentPoint32(page.dc, s.data(), (int)s.size(), &sz);
    benchmark::DoNotOptimize(sz);
  }
}

void BM_LongTextExtent(benchmark::State& state) { ExtentOfNewTexts(state, LongParagraph((int)state.range(0))); }
BENCHMARK(BM_LongTextExtent)->Arg(16)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_LongPartialExtents(benchmark::State& state) {
  Page page;
  std::string s = LongParagraph((int)state.range(0)) + "00000000";
  unsigned pass = 0;
  std::vector<INT> dx(s.size());
  for (auto _ : state) {
    std::snprintf(&s[s.size() - 8], 9, "%08u", pass++);
    SIZE sz{};
    INT fit = 0;
    GetTextExtentExPoint(page.dc, s.data(), (int)s.size(), 300, &fit, dx.data(), &sz);
    benchmark::DoNotOptimize(sz);
  }
}
BENCHMARK(BM_LongPartialExtents)->Arg(16)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_CaretStepInFlags(benchmark::State& state) {
  std::string s;
  for (size_t k = 0; s.size() < (size_t)state.range(0) * 1024; ++k) {
    const char indicator[] = {'\xF0', '\x9F', '\x87', (char)(0xA6 + k * 7 % 26), 0};
    s += indicator;
  }
  const size_t at = s.size() - 8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quilex::NextCaretPos(s.data(), s.size(), at));
    benchmark::DoNotOptimize(quilex::PrevCaretPos(s.data(), s.size(), at));
  }
}
BENCHMARK(BM_CaretStepInFlags)->Arg(4)->Arg(1024)->Unit(benchmark::kMicrosecond);

// A letter with thousands of marks (2,000 and 20,000 of them): a step back
// and forth at its end, and the last line break before its end.
std::string LetterWithMarks(size_t marks) {
  std::string s = "x a";
  for (size_t k = 0; k < marks; ++k) s += "\xCC\x81";
  return s + "b y";
}

void BM_CaretStepInALongCharacter(benchmark::State& state) {
  const std::string s = LetterWithMarks((size_t)state.range(0));
  const size_t at = s.size() - 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quilex::NextCaretPos(s.data(), s.size(), at));
    benchmark::DoNotOptimize(quilex::PrevCaretPos(s.data(), s.size(), at));
  }
}
BENCHMARK(BM_CaretStepInALongCharacter)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_LineBreakBeforeALongCharacterEnds(benchmark::State& state) {
  const std::string s = LetterWithMarks((size_t)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(quilex::LineBreakAtOrBefore(s.data(), s.size(), 0, s.size() - 5));
}
BENCHMARK(BM_LineBreakBeforeALongCharacterEnds)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// GetTextExtentPoint32 of a line holding a letter with 2,000 and 20,000
// marks (each pass a text not measured before).
void BM_ExtentOfALongCharacter(benchmark::State& state) {
  ExtentOfNewTexts(state, LetterWithMarks((size_t)state.range(0)));
}
BENCHMARK(BM_ExtentOfALongCharacter)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// GetTextExtentExPoint of the same line (every byte's extent).
void BM_PartialExtentsOfALongCharacter(benchmark::State& state) {
  Page page;
  std::string s = LetterWithMarks((size_t)state.range(0)) + "00000000";
  std::vector<INT> dx(s.size());
  unsigned pass = 0;
  for (auto _ : state) {
    std::snprintf(&s[s.size() - 8], 9, "%08u", pass++);
    SIZE sz{};
    GetTextExtentExPoint(page.dc, s.data(), (int)s.size(), -1, nullptr, dx.data(), &sz);
    benchmark::DoNotOptimize(sz);
  }
}
BENCHMARK(BM_PartialExtentsOfALongCharacter)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
