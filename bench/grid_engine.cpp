// Grid engine: painting a large grid, scroll steps at 1e3 and 1e6 rows,
// keyboard moves, hit testing, a recalculation's refresh, fitting a column
// to a large cell, cells of a megabyte of text, line breaking over
// characters of no width and cells of a letter carrying megabytes of marks.
#include <benchmark/benchmark.h>
#include <grid/gxcore.h>
#include <grid/gxstate.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

// A grid whose cells come from a formula instead of storage.
class VirtualGrid : public CGXGridCore {
 public:
  VirtualGrid(DWORD rows, DWORD cols, int w, int h) : m_rows(rows), m_cols(cols) {
    static bool once = [] {
      InitGridLibrary();
      return true;
    }();
    (void)once;
    CRect r(0, 0, w, h);
    SetGridRect(TRUE, &r);
    Initialize();
    SetScrollBarMode(SB_BOTH, 4, FALSE);
    SetDefaultRowHeight(18, 0);
    SetDefaultColWidth(64, 0);
  }
  DWORD GetRowCount() override { return m_rows; }
  DWORD GetColCount() override { return m_cols; }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r == 0 || c == 0) return FALSE;
    char text[24];
    std::snprintf(text, sizeof text, "%u.%u", r, c);
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    style.SetValue(text);
    return TRUE;
  }
  DWORD m_rows, m_cols;
};

// Paints the grid at row 500,000 into a 1920x1080 bitmap, each pass
// composing its cells again.
void PaintLoop(benchmark::State& state, VirtualGrid& g, bool doubleBuffer) {
  g.SetTopRow(500000, 0);
  g.SetDoubleBuffering(doubleBuffer);
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(1920, 1080, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  for (auto _ : state) {
    g.FreeObjectCache();
    g.OnGridDraw(&dc);
  }
}
void Paint(benchmark::State& state, bool doubleBuffer) {
  VirtualGrid g(1000000, 50, 1920, 1080);
  PaintLoop(state, g, doubleBuffer);
}
// B1: a full paint of a 1,000,000 x 50 grid at row 500,000 into 1920x1080
void BM_Paint_Direct(benchmark::State& s) { Paint(s, false); }
void BM_Paint_DoubleBuffered(benchmark::State& s) { Paint(s, true); }
BENCHMARK(BM_Paint_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_DoubleBuffered)->Unit(benchmark::kMillisecond);

// B2 and B7: scroll steps at 1e3 and 1e6 rows (the argument)
void BM_ScrollStep(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  g.UpdateScrollbars(TRUE, FALSE);
  DWORD last = g.CalcLastPageTopRow();
  for (auto _ : state) {
    if (!g.ScrollBy(GX_SCROLLDOWN, 3)) g.SetTopRow(1, 0);
  }
  benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_ScrollStep)->Arg(1000)->Arg(1000000);

void BM_PageDown(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  for (auto _ : state) {
    DWORD top = g.GetTopRow();
    g.OnGridVScroll(SB_PAGEDOWN, 0, nullptr);
    if (g.GetTopRow() == top) g.SetTopRow(1, 0);
  }
}
BENCHMARK(BM_PageDown)->Arg(1000)->Arg(1000000);

void BM_ThumbTrack(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  g.UpdateScrollbars(TRUE, FALSE);
  std::mt19937 rng(1);
  DWORD max = g.CalcLastPageTopRow();
  for (auto _ : state) g.SetTopRow(1 + rng() % max, GX_INVALIDATE);
}
BENCHMARK(BM_ThumbTrack)->Arg(1000)->Arg(1000000);

void BM_UpdateScrollbars(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  for (auto _ : state) g.UpdateScrollbars(TRUE, FALSE);
}
BENCHMARK(BM_UpdateScrollbars)->Arg(1000)->Arg(1000000);

void BM_KeyDown(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  g.SetCurrentCell(1, 1, 0);
  for (auto _ : state) {
    DWORD r = 0, c = 0;
    g.GetCurrentCell(r, c);
    if (r >= g.GetRowCount()) g.SetCurrentCell(1, 1, 0);
    g.OnGridKeyDown(VK_DOWN, 1, 0);
  }
}
BENCHMARK(BM_KeyDown)->Arg(1000)->Arg(1000000);

void BM_KeyPageDown(benchmark::State& state) {
  VirtualGrid g((DWORD)state.range(0), 20, 800, 600);
  g.SetCurrentCell(1, 1, 0);
  for (auto _ : state) {
    DWORD r = 0, c = 0;
    g.GetCurrentCell(r, c);
    if (r >= g.GetRowCount() - 40) {
      g.SetTopRow(1, 0);
      g.SetCurrentCell(1, 1, 0);
    }
    g.OnGridKeyDown(VK_NEXT, 1, 0);
  }
}
BENCHMARK(BM_KeyPageDown)->Arg(1000)->Arg(1000000);

// B3: hit tests at random points, borders included
void BM_HitTest(benchmark::State& state) {
  VirtualGrid g(1000000, 50, 1920, 1080);
  g.SetTopRow(500000, 0);
  std::mt19937 rng(2);
  for (auto _ : state) {
    DWORD r = 0, c = 0;
    benchmark::DoNotOptimize(g.HitTest(CPoint(rng() % 1920, rng() % 1080), &r, &c));
  }
}
BENCHMARK(BM_HitTest);

// A recalculation's refresh: ten changed cells in five rows of the 1080
// pixels, painted in changed-cells-only mode, against a whole paint
// (arg 0 whole, 1 changed cells only; direct and double-buffered).
class ChangedGrid : public VirtualGrid {
 public:
  using VirtualGrid::VirtualGrid;
  BOOL GetUpdateFlag(DWORD r, DWORD c) override {
    return r >= 500000 && r < 500050 && (r - 500000) % 11 == 3 && c % 25 == 7;
  }
  BOOL SetUpdateFlag(DWORD, DWORD, BOOL) override { return FALSE; }
  void SetChangedCellsOnly(BOOL b) { m_bChangedCellsOnly = b; }
};
void Refresh(benchmark::State& state, bool doubleBuffer) {
  ChangedGrid g(1000000, 50, 1920, 1080);
  g.SetChangedCellsOnly(state.range(0) != 0);
  PaintLoop(state, g, doubleBuffer);
}
void BM_Refresh_Direct(benchmark::State& s) { Refresh(s, false); }
void BM_Refresh_DoubleBuffered(benchmark::State& s) { Refresh(s, true); }
BENCHMARK(BM_Refresh_Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_DoubleBuffered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fitting a column to a cell of 1 MB: 250,000 unwrapped lines of "abc"
// in cell (2,2) of a 10 x 5 grid, its width found by ResizeColWidthsToFit.
class LargeCellGrid : public VirtualGrid {
 public:
  LargeCellGrid() : VirtualGrid(10, 5, 400, 300) {
    m_text.reserve(1000000);
    for (int i = 0; i < 250000; ++i) m_text += "abc\n";
  }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r != 2 || c != 2) return VirtualGrid::GetStyleRowCol(r, c, style, mt, type);
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    style.SetValue(m_text.c_str());
    return TRUE;
  }
  std::string m_text;
};
void BM_FitColumnToLargeCell(benchmark::State& state) {
  LargeCellGrid g;
  for (auto _ : state) {
    g.FreeObjectCache();
    benchmark::DoNotOptimize(g.ResizeColWidthsToFit(CGXCellRange(0, 2, 10, 2), TRUE, 0));
  }
}
BENCHMARK(BM_FitColumnToLargeCell)->Unit(benchmark::kMillisecond);

// A page holding three cells of one paragraph of 1 MB each (words, no line
// break): word-wrapped in a row of seven lines, on one line clipped, and on
// one line ending in "..." (ellipsis type 1, user attribute 52792).  The
// target is a repaint under 20 ms.
class LongTextGrid : public VirtualGrid {
 public:
  LongTextGrid() : VirtualGrid(20, 8, 1000, 600) {
    m_text.reserve((1u << 20) + 16);
    for (int i = 0; m_text.size() < (1u << 20); ++i) m_text += (i % 7 == 3) ? "fifty " : "spike counts ";
    SetRowHeight(2, 2, 7 * 15, nullptr, 0);
    SetColWidth(2, 4, 180, nullptr, 0);
  }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r != 2 || c < 2 || c > 4) return VirtualGrid::GetStyleRowCol(r, c, style, mt, type);
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    style.SetValue(m_text.c_str());
    style.SetWrapText(c == 2);
    if (c == 4) style.SetUserAttribute(52792, "1");
    return TRUE;
  }
  std::string m_text;
};
// Paints the grid's page into a 1000 x 600 bitmap, each pass composing its
// cells again (after `untimed`, when given).
void PaintPage(benchmark::State& state, VirtualGrid& g, const std::function<void()>& untimed = {}) {
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(1000, 600, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  for (auto _ : state) {
    if (untimed) {
      state.PauseTiming();
      untimed();
      state.ResumeTiming();
    }
    g.FreeObjectCache();
    g.OnGridDraw(&dc);
  }
}
void BM_PaintLongTextCells(benchmark::State& state) {
  LongTextGrid g;
  PaintPage(state, g);
}
BENCHMARK(BM_PaintLongTextCells)->Unit(benchmark::kMillisecond);

// The same page with its three cells of 1 MB on one line that does not
// wrap, left, centred and right aligned, holding words with an accent and
// numbers that differ all along: each is measured and drawn only around its
// cell (the centred one finds its middle from its width, taken piece by
// piece).  Argument 0: the page painted again; 1: each pass a page whose
// cells hold texts never drawn before (no piece of them measured yet); 2: the
// same in Cyrillic words.  The target is a paint under 20 ms.
class UnwrappedLongTextGrid : public LongTextGrid {
 public:
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r != 2 || c < 2 || c > 4) return VirtualGrid::GetStyleRowCol(r, c, style, mt, type);
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    static const DWORD aligns[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    style.SetValue(m_text.c_str()).SetWrapText(FALSE).SetHorizontalAlignment(aligns[c - 2]);
    return TRUE;
  }
};
void BM_PaintUnwrappedLongTextCells(benchmark::State& state) {
  UnwrappedLongTextGrid g;
  long first = 0;
  auto renew = [&] {
    g.m_text.clear();
    const char* word = state.range(0) == 2
                           ? "\xD0\xBA\xD0\xBE\xD1\x84\xD0\xB5 \xD1\x81\xD0\xBF\xD0\xB0\xD0\xB9\xD0\xBA "
                           : "caf\xC3\xA9 spike ";
    for (long i = first; g.m_text.size() < (1u << 20); ++i) g.m_text += word + std::to_string(i) + " ";
    first += 1000003;
  };
  renew();
  PaintPage(state, g, state.range(0) ? std::function<void()>(renew) : nullptr);
}
BENCHMARK(BM_PaintUnwrappedLongTextCells)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Breaking into the lines of a 200 x 100 cell a word that follows 16 KB of
// characters of no width: one accent stacked on one letter (argument 0),
// zero-width spaces (1) or combining marks picked at random (2, so that the
// pieces measured differ).  The text is walked once, in pieces.  The target
// is under 20 ms.
void BM_BreakLinesAfterCharactersOfNoWidth(benchmark::State& state) {
  static bool once = [] {
    InitGridLibrary();
    return true;
  }();
  (void)once;
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(200, 100, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  CFont font;
  LOGFONT lf{};
  lf.lfHeight = -10;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Sans");
  font.CreateFontIndirect(&lf);
  dc.SelectObject(&font);
  std::mt19937 rng{7};
  auto make = [&] {
    std::string text = "e";
    while (text.size() < 16 * 1024) {
      const unsigned mark = state.range(0) == 2 ? 0x300 + rng() % 112 : 0x301;  // two bytes each
      if (state.range(0) == 1) text += "\xE2\x80\x8B";
      else text += {char(0xC0 | (mark >> 6)), char(0x80 | (mark & 0x3F))};
    }
    return text + " " + std::string(80, 'x');
  };
  std::string text = make();
  int starts[32], lengths[32];
  for (auto _ : state) {
    if (state.range(0) == 2) {  // a text never measured before
      state.PauseTiming();
      text = make();
      state.ResumeTiming();
    }
    CRect r(0, 0, 200, 100);
    benchmark::DoNotOptimize(GXGetDrawingAndFormatting()->BreakTextLines(&dc, text.c_str(), (int)text.size(), r,
                                                                         DT_WORDBREAK, starts, lengths, 32));
  }
}
BENCHMARK(BM_BreakLinesAfterCharactersOfNoWidth)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A page holding three cells of one letter carrying a run of combining marks
// of the argument's length (bytes): on one line, wrapped and centred, and at
// 45 degrees.  Each cell is measured as far as its box can show the run: a
// paint costs about the same at 800 KB and at 8 MB.  The target is a paint
// under 20 ms.
class MarksGrid : public LongTextGrid {
 public:
  explicit MarksGrid(size_t size) {
    m_text = "e";
    while (m_text.size() < size) m_text += "\xCC\x81";
  }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r != 2 || c < 2 || c > 4) return VirtualGrid::GetStyleRowCol(r, c, style, mt, type);
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    style.SetValue(m_text.c_str()).SetWrapText(c == 3).SetHorizontalAlignment(c == 3 ? DT_CENTER : DT_LEFT);
    if (c == 4) style.SetFont(CGXFont().SetOrientation(450));
    return TRUE;
  }
};
void BM_PaintCellsOfMarks(benchmark::State& state) {
  MarksGrid g((size_t)state.range(0));
  PaintPage(state, g);
}
BENCHMARK(BM_PaintCellsOfMarks)->Arg(800 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
