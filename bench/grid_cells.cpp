// Grid cells: a page of numeric static and edit cells with number formats
// at 100% and 150% zoom, a column of index-mode combo cells over a long
// choice list, tabbed combo cells over a long list with and without the
// shared lookup tables, static cells with texts too long for them, and the
// tip of a long right-aligned text.
#include <benchmark/benchmark.h>
#include <grid/gxcombo.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include <grid/gxtabcombo.h>

#include <cstdio>

namespace {

class CellsGrid : public CGXGridCore {
 public:
  CellsGrid(DWORD rows, DWORD cols, int w, int h) : m_rows(rows), m_cols(cols) {
    static bool once = [] {
      InitGridLibrary();
      if (!GXGetNumberFormattingImp()) EnableNumberFormatting();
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
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", r * 0.731 + c * 12.25);
    style.SetValue(text).SetValueType(1).SetFormat(2).SetPlaces(3);
    style.SetControlId(c % 2 ? GX_IDS_CTRL_STATIC : GX_IDS_CTRL_EDIT);
    return TRUE;
  }
  DWORD m_rows, m_cols;
};

struct Surface {
  CDC dc;
  CBitmap bmp;
  Surface(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateBitmap(w, h, 1, 32, nullptr);
    dc.SelectObject(&bmp);
  }
};

// a visible page of 60 x 20 numeric cells at the zoom (argument)
void BM_PaintNumericPage(benchmark::State& state) {
  int zoom = (int)state.range(0);
  CellsGrid g(60, 20, 20 * 64 * zoom / 100 + 60, 61 * 18 * zoom / 100 + 30);
  g.SetZoom(zoom, 0);
  Surface s(2000, 1800);
  for (auto _ : state) {
    g.FreeObjectCache();
    g.OnGridDraw(&s.dc);
  }
}
BENCHMARK(BM_PaintNumericPage)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

// Draws 10,000 rows of the control's cells, each row showing item
// (row * 7919) % n of a list of n lines (the first argument).
void DrawRows(benchmark::State& state, CGXControl* c, CGXStyle& style) {
  Surface s(300, 40);
  char value[16];
  for (auto _ : state) {
    for (DWORD r = 1; r <= 10000; ++r) {
      std::snprintf(value, sizeof value, "%u", (r * 7919u) % (unsigned)state.range(0));
      style.SetValue(value);
      c->Draw(&s.dc, CRect(0, 0, 200, 18), r, 1, style, nullptr);
    }
  }
  state.SetComplexityN(state.range(0));
}

// 10,000 index-mode combo cells drawn over a list of n lines (argument):
// the list is split into lines once, not walked for each cell, so the cost
// grows with the list, not with its square (while the platform keeps the
// laid-out texts of all its items: 4,096 distinct texts a thread)
void BM_DrawComboCells(benchmark::State& state) {
  CellsGrid g(10, 1, 300, 200);
  CString list;
  for (int i = 0; i < state.range(0); ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "choice %d\n", i);
    list += line;
  }
  const WORD id = GX_IDS_CTRL_CBS_DROPDOWNLIST_EX;
  CGXStyle style = g.LookupStyleRowCol(1, 1);
  style.SetChoiceList(list).SetControlId(id);
  DrawRows(state, g.GetRegisteredControl(id), style);
}
BENCHMARK(BM_DrawComboCells)->Arg(1250)->Arg(2500)->Arg(5000)->Complexity()->Unit(benchmark::kMillisecond);

// 10,000 tabbed combo cells over a list of n lines (first argument) showing
// the name of the code they store, found by walking the list or, with the
// second argument 1, in the grid's shared lookup tables
void BM_DrawTabbedComboCells(benchmark::State& state) {
  CellsGrid g(10, 1, 300, 200);
  CString list = "Code\tName\n";
  for (int i = 0; i < state.range(0); ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%d\tchoice %d\n", i, i);
    list += line;
  }
  const WORD id = GX_IDS_CTRL_TABBED_COMBOBOX;
  CGXStyle style = g.LookupStyleRowCol(1, 1);
  style.SetChoiceList(list).SetControlId(id);
  style.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "0").SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "1");
  if (state.range(1)) style.SetUserAttribute(GX_IDS_UA_TABLIST_LOOKUPTABLE, "1");
  DrawRows(state, g.GetRegisteredControl(id), style);
}
BENCHMARK(BM_DrawTabbedComboCells)->ArgsProduct({{1250, 2500, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);

// Static cells whose texts are too long for them, clipped or shortened as
// the ellipsis type (0, 1 or 2) says.
class OverflowGrid : public CellsGrid {
 public:
  OverflowGrid(int nEllipsis) : CellsGrid(60, 20, 20 * 64 + 60, 61 * 18 + 30), m_nEllipsis(nEllipsis) {}
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r == 0 || c == 0) return FALSE;
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    char text[64];
    std::snprintf(text, sizeof text, "Unit %u on channel %u, spikes per second", r, c);
    style.SetValue(text).SetControlId(GX_IDS_CTRL_STATIC).SetWrapText(FALSE);
    if (m_nEllipsis) style.SetUserAttribute(GX_IDS_UA_ELLIPSISTYPE, m_nEllipsis == 1 ? "1" : "2");
    return TRUE;
  }
  int m_nEllipsis;
};

// a visible page of 60 x 20 overflowing cells at the ellipsis type (argument)
void BM_PaintOverflowingPage(benchmark::State& state) {
  OverflowGrid g((int)state.range(0));
  Surface s(1400, 1200);
  for (auto _ : state) {
    g.FreeObjectCache();
    g.OnGridDraw(&s.dc);
  }
}
BENCHMARK(BM_PaintOverflowingPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// one text of n characters (argument) shortened to "..." in a 60-pixel
// cell: the prefixes measured shrink by halves, so the cost grows with the
// text's length, not its square
void BM_DotsOfALongText(benchmark::State& state) {
  Surface s(200, 40);
  CString text;
  for (int i = 0; i < state.range(0); ++i) text += char('a' + i % 26);
  for (auto _ : state)
    GXGetDrawingAndFormatting()->DrawTextWithEllipsis(&s.dc, text, -1, CRect(0, 0, 60, 18), DT_LEFT | DT_TOP, nullptr,
                                                      1);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DotsOfALongText)
    ->Arg(4096)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32768)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// the cell tip of one right-aligned text of n characters (argument) in a
// 64-pixel cell: the start of it that fits is found by halves, so the cost
// grows with the text's length, not its square
void BM_TipOfALongRightAlignedText(benchmark::State& state) {
  CellsGrid g(10, 1, 300, 200);
  CString text;
  for (int i = 0; i < state.range(0); ++i) text += char('a' + i % 26);
  CGXStyle style = g.LookupStyleRowCol(1, 1);
  style.SetValue(text).SetValueType(0).SetFormat(0).SetControlId(GX_IDS_CTRL_STATIC).SetHorizontalAlignment(DT_RIGHT);
  CGXControl* c = g.GetRegisteredControl(GX_IDS_CTRL_STATIC);
  c->CreateCellTip();
  for (auto _ : state) benchmark::DoNotOptimize(c->NeedShowCellTip(1, 1, style));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TipOfALongRightAlignedText)->RangeMultiplier(2)->Range(4096, 32768)->Complexity();

}  // namespace

BENCHMARK_MAIN();
