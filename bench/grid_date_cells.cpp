// Date-time cells: a visible page of 1,000 inactive cells, each read from
// its value text and laid out through the hidden drawing control.
#include <benchmark/benchmark.h>
#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxstate.h>

#include <cstdio>

namespace {

class DatesGrid : public CGXGridCore {
 public:
  DatesGrid(DWORD rows, DWORD cols, int w, int h, bool plain = false) : m_rows(rows), m_cols(cols), m_plain(plain) {
    static bool once = [] {
      GXSetControlFactory(new CGXControlFactory);
      return true;
    }();
    (void)once;
    CRect r(0, 0, w, h);
    SetGridRect(TRUE, &r);
    Initialize();
    SetScrollBarMode(SB_BOTH, 4, FALSE);
    SetDefaultRowHeight(18, 0);
    SetDefaultColWidth(90, 0);
  }
  DWORD GetRowCount() override { return m_rows; }
  DWORD GetColCount() override { return m_cols; }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r == 0 || c == 0) return FALSE;
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    char text[32];
    if (m_plain) {
      std::snprintf(text, sizeof text, "%02d.%02d.2024 %02d:%02d", (int)(r % 28 + 1), (int)(c % 12 + 1), (int)(r % 24),
                    (int)(c % 60));
      style.SetValue(text).SetControl(GX_IDS_CTRL_STATIC);
      return TRUE;
    }
    std::snprintf(text, sizeof text, "%.6f", 45000 + r * 7.25 + c * 0.31);
    style.SetValue(text).SetControl(GX_IDS_CTRL_DATETIME);
    style.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, c % 2 ? "1" : "3");
    style.SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy HH:mm");
    return TRUE;
  }
  DWORD m_rows, m_cols;
  bool m_plain;
};

// 50 x 20 = 1,000 visible cells; with argument 1 static cells showing the
// same kind of text, for comparison
void BM_PaintDateTimeCells(benchmark::State& state) {
  DatesGrid g(50, 20, 20 * 90 + 60, 51 * 18 + 30, state.range(0) == 1);
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(2000, 1000, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  for (auto _ : state) {
    g.FreeObjectCache();
    g.OnGridDraw(&dc);
  }
}
BENCHMARK(BM_PaintDateTimeCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
