// Fitting rows and columns to their contents.
#include "fixture.h"

#include <gtest/gtest.h>
#include <platform/testing/picture.h>

#include <string>

namespace {

using FitTest = FeatureTest;

TEST_F(FitTest, ColumnsTakeTheWidthOfTheirWidestTextInOneStep) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  g->SetValueRange(CGXCellRange(2, 2), "a rather long text for column B", 0, 0);
  g->SetValueRange(CGXCellRange(3, 3), "x", 0, 0);
  int w = g->GetColWidth(2);
  INT_PTR before = g->GetParam()->m_UndoList.GetCount();
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3)));
  EXPECT_GT(g->GetColWidth(2), w);
  EXPECT_LT(g->GetColWidth(3), w) << "a short text narrows its column";
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), before + 1);
  int wide = g->GetColWidth(2);
  // only enlarging: the narrow column stays
  ASSERT_TRUE(g->Undo());
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3), TRUE, GX_UPDATENOW | 0x8));
  EXPECT_EQ(g->GetColWidth(2), wide);
  EXPECT_EQ(g->GetColWidth(3), w);
  // never wider than the window
  g->SetValueRange(CGXCellRange(4, 4), CString('x', 400), 0, 0);
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(4, 4)));
  EXPECT_LE(g->GetColWidth(4), 800);
  g->m_pResizeToFitImp = nullptr;
  EXPECT_FALSE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3)));
}

TEST_F(FitTest, RowsGrowForWrappedTextAndACoveredBlockOnItsBottomRow) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  CGXStyle wrap;
  wrap.SetValue("several words that wrap into a number of lines in a narrow cell").SetWrapText(TRUE);
  g->SetStyleRange(CGXCellRange(2, 2), wrap);
  int h = g->GetRowHeight(2);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(2, 2)));
  EXPECT_GT(g->GetRowHeight(2), h);
  g->SetStyleRange(CGXCellRange(5, 3), wrap);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(5, 3, 7, 3));
  int h5 = g->GetRowHeight(5), h7 = g->GetRowHeight(7);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(5, 7), TRUE, GX_UPDATENOW | 0x8));
  EXPECT_EQ(g->GetRowHeight(5), h5);
  EXPECT_GT(g->GetRowHeight(7), h7);
}

// What the size calculation gives for one cell, measured as fitting does.
CSize Measure(CGXGridCore* g, CDC* dc, DWORD r, DWORD c, BOOL vert) {
  CGXStyle style;
  g->ComposeStyleRowCol(r, c, &style, TRUE);
  CGXControl* ctl = g->GetRegisteredControl(style.GetControl());
  return ctl ? g->m_pCalcSizeImp->CalcSize(g, ctl, dc, r, c, style, &g->GetStandardStyle(), vert) : CSize();
}

// The sizes of texts in the standard font: a line is tmHeight plus the
// external leading high and needs one pixel more; a width is the text's
// extent plus the static cell's two margins; the grid line of each cell
// adds one pixel either way, borders their pens' widths instead.
TEST_F(FitTest, CellSizesFollowTheTextTheFontAndTheBlock) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  // the sizes are measured on dc, the expected values on probe (at 100%)
  // and zoomed (at 150%)
  CDC dc, probe, zoomed;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr) && probe.CreateCompatibleDC(nullptr) &&
              zoomed.CreateCompatibleDC(nullptr));
  TEXTMETRIC tm{};
  int L = 0;
  CDC* on = &probe;
  auto metrics = [&] {
    g->LoadFont(on, g->GetStandardStyle());
    on->GetTextMetrics(&tm);
    L = tm.tmHeight + tm.tmExternalLeading;
  };
  metrics();
  auto ext = [&](const char* t) { return (int)on->GetTextExtent(CString(t)).cx; };
  const int m2 = 2 * CGXStatic::TextMargin() + 1;  // the text margins, one pixel more on the right
  const int w4 = ext("wwww"), w9 = ext("wwww wwww"), w14 = ext("wwww wwww wwww");
  ASSERT_GT(L, 0);
  ASSERT_LT(w4 + 1, w9);
  const CGXStyle wrap = CGXStyle().SetWrapText(TRUE);
  // column 2 holds one "wwww" a line; columns 2 and 3 together two
  g->SetColWidth(2, 2, w4 + m2 + 2);
  g->SetColWidth(3, 3, w9 - w4);
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetValue("Spike rate").SetWrapText(FALSE));
  g->SetStyleRange(CGXCellRange(3, 2), CGXStyle(wrap).SetValue("wwww wwww wwww"));
  g->SetRowHeight(3, 3, 4 * L + 10);
  g->SetStyleRange(CGXCellRange(4, 2), CGXStyle(wrap).SetValue("wwww wwww wwww\nww"));
  g->SetRowHeight(4, 4, L + 2);
  g->SetStyleRange(CGXCellRange(6, 2), CGXStyle(wrap).SetValue("wwww wwww wwww"));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(6, 2, 6, 3));
  g->SetStyleRange(CGXCellRange(7, 1), CGXStyle().SetFormat(2).SetPlaces(1).SetValue("3.14159").SetValueType(1));
  CGXStyle framed = CGXStyle().SetValue("Spike rate").SetWrapText(FALSE);
  const UINT widths[4] = {2, 3, 2, 1};  // top, left, bottom, right
  for (int side = 0; side < 4; ++side) framed.SetBorder(side, CGXPen().SetStyle(PS_SOLID).SetWidth(widths[side]));
  g->SetStyleRange(CGXCellRange(8, 1), framed);
  const struct {
    const char* what;
    DWORD row, col;
    BOOL vert;
    int expected;
  } cases[] = {
      {"empty: one line high", 1, 1, TRUE, L + 1 + 1},
      {"empty: the widest character", 1, 1, FALSE, tm.tmMaxCharWidth + m2 + 1},
      {"one line high", 2, 1, TRUE, L + 1 + 1},
      {"one line wide", 2, 1, FALSE, ext("Spike rate") + m2 + 1},
      {"wrapped at the column's width: three lines", 3, 2, TRUE, 3 * L + 1 + 1},
      {"wrapped lines that fit the row: the widest of them", 3, 2, FALSE, w4 + m2 + 1},
      {"wrapped lines too many for the row: the widest paragraph", 4, 2, FALSE, w14 + m2 + 1},
      {"wrapped in a two-column block: two lines", 6, 2, TRUE, 2 * L + 1 + 1},
      {"the formatted value", 7, 1, FALSE, ext("3.1") + m2 + 1},
      {"borders high", 8, 1, TRUE, L + 1 + 2 + 2},
      {"borders wide", 8, 1, FALSE, ext("Spike rate") + m2 + 3 + 1},
  };
  for (const auto& c : cases) {
    CSize size = Measure(g, &dc, c.row, c.col, c.vert);
    EXPECT_EQ(c.vert ? size.cy : size.cx, c.expected) << c.what;
  }
  // a column fitted to wrapped lines keeps them: the text breaks the same
  // way at the fitted width and needs no more rows
  g->SetColWidth(4, 4, w9 + m2 + 5);
  g->SetStyleRange(CGXCellRange(9, 4), CGXStyle(wrap).SetValue("wwww wwww wwww wwww"));
  g->SetRowHeight(9, 9, 2 * L + 2);
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange(9, 4, 9, 4)));
  EXPECT_EQ(g->GetColWidth(4), w9 + m2 + 1);
  EXPECT_EQ(Measure(g, &dc, 9, 4, TRUE).cy, 2 * L + 2) << "fitted column, two lines";
  // the raw-value display option measures the stored value
  g->GetParam()->m_wSettingBeforeRedraw |= 0x02;
  EXPECT_EQ(Measure(g, &dc, 7, 1, FALSE).cx, ext("3.14159") + m2 + 1) << "raw value";
  g->GetParam()->m_wSettingBeforeRedraw &= ~0x02;
  // at 150% the text is measured in the zoomed font
  const int L100 = L, one100 = ext("Spike rate");
  ASSERT_TRUE(g->SetZoom(150));
  on = &zoomed;
  metrics();
  EXPECT_NEAR(L, L100 * 3 / 2, 2);
  EXPECT_NEAR(ext("Spike rate"), one100 * 3 / 2, 3);
  EXPECT_EQ(Measure(g, &dc, 2, 1, TRUE).cy, L + 1 + 1) << "zoomed, high";
  EXPECT_EQ(Measure(g, &dc, 2, 1, FALSE).cx, ext("Spike rate") + m2 + 1) << "zoomed, wide";
}

// A grid window not yet given a height keeps fitted rows within its
// parent's client area.
TEST_F(FitTest, AGridWithoutHeightKeepsRowsWithinItsParent) {
  LoggingGridWnd* g = MakeGrid(10, 4, 300, 200);
  CString text;
  for (int i = 0; i < 30; ++i) text += "a line\n";
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetValue(text).SetWrapText(TRUE));
  g->MoveWindow(0, 0, 300, 0);
  ASSERT_EQ(g->GetGridRect().Height(), 0);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(2, 2)));
  EXPECT_EQ(g->GetRowHeight(2), 200 - g->GetRowHeight(0) - 1);
}

// A grid that spaces its letters when it prepares its device context gets
// columns as wide as its texts are painted.
TEST_F(FitTest, ColumnsAreMeasuredOnTheGridsPreparedDeviceContext) {
  class SpacedGrid : public LoggingGridWnd {
   public:
    void OnGridPrepareDC(CDC* pDC, CPrintInfo*) override { pDC->SetTextCharacterExtra(6); }
  };
  const CString text = "Channel 12, unit 3";
  int widths[2] = {};
  for (int spaced = 0; spaced < 2; ++spaced) {
    auto* g =
        static_cast<LoggingGridWnd*>(GridTest::MakeGrid(5, 3, 800, 300, spaced ? new SpacedGrid : new LoggingGridWnd));
    g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetValue(text).SetWrapText(FALSE));
    ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 2)));
    widths[spaced] = g->GetColWidth(2);
    TearDown();
    SetUp();
  }
  EXPECT_GE(widths[1] - widths[0], 6 * (text.GetLength() - 1));
}

// Rows and columns fitted to their texts show them whole: a wrapped
// paragraph, a text in a covered block, a bordered text and an empty cell.
TEST_F(FitTest, FittedRowsAndColumnsShowTheirWholeTexts) {
  LoggingGridWnd* g = MakeGrid(5, 4, 360, 200);
  g->SetColWidth(1, 1, 90);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetValue("Rate of the unit over the last sweep").SetWrapText(TRUE));
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetValue("Channel 12, unit 3").SetWrapText(FALSE));
  g->SetStyleRange(CGXCellRange(3, 2), CGXStyle().SetValue("Spanning two columns").SetWrapText(TRUE));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(3, 2, 3, 3));
  g->SetStyleRange(CGXCellRange(4, 4),
                   CGXStyle().SetValue("Gain").SetBorder(2, CGXPen().SetStyle(PS_SOLID).SetWidth(3)));
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(1, 4)));
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 4)));
  g->UpdateWindow();
  const std::string png = OutPath("grid_fit.png");
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, png));
  EXPECT_TRUE(quilex::testing::PngMatchesReference(png, std::string(QUILEX_FEATURES_REF_DIR) + "/grid_fit.png"));
}

// A wrapped text in a block of two columns breaks at the block's width: its
// row gets the height the same text needs in one column as wide as both.
TEST_F(FitTest, AWrappedTextInABlockBreaksAtTheBlocksWidth) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  g->SetColWidth(1, 2, 70);
  g->SetColWidth(3, 3, 140);
  CGXStyle wrap;
  wrap.SetValue("several words that wrap into a number of lines in a narrow cell").SetWrapText(TRUE);
  g->SetStyleRange(CGXCellRange(3, 1), wrap);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(3, 1, 3, 2));
  g->SetStyleRange(CGXCellRange(5, 3), wrap);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(3, 5)));
  EXPECT_GT(g->GetRowHeight(5), g->GetRowHeight(4));
  EXPECT_EQ(g->GetRowHeight(3), g->GetRowHeight(5));
}

}  // namespace

namespace {

// The active editor's window in the grid's client coordinates (empty when hidden).
CRect EditorRect(CGXGridCore* g) {
  auto* c = dynamic_cast<CGXEditControl*>(g->GetCurrentCellControl());
  CWnd* w = c ? c->GetEditWnd() : nullptr;
  if (!w || !w->m_hWnd || !w->IsWindowVisible()) return CRect();
  CRect r;
  w->GetWindowRect(&r);
  g->GridWnd()->ScreenToClient(&r);
  return r;
}

TEST_F(FitTest, TheEditorFollowsItsCellWhenRowHeightsChangeUnderIt) {
  LoggingGridWnd* g = MakeGrid(20, 4, 640, 400);
  g->SetFocus();
  const struct {
    const char* what;
    DWORD from, to;
    int height;
    UINT flags;
  } cases[] = {
      {"a row above grows", 2, 2, 60, GX_UPDATENOW}, {"its own row grows", 5, 5, 50, GX_UPDATENOW},
      {"rows above shrink", 1, 3, 8, GX_UPDATENOW},  {"a row above grows, drawn later", 2, 2, 45, GX_INVALIDATE},
      {"a row above grows, no redraw", 2, 2, 45, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(5, 2));
    g->SendMessage(WM_CHAR, 'x', 1);
    g->UpdateWindow();
    ASSERT_FALSE(EditorRect(g).IsRectEmpty()) << c.what;
    g->SetRowHeight(c.from, c.to, c.height, nullptr, c.flags);
    g->UpdateWindow();
    CRect cell = g->CalcCellRect(5, 2);
    CRect ed = EditorRect(g);
    EXPECT_TRUE(cell.PtInRect(ed.TopLeft()) && ed.bottom <= cell.bottom + 1)
        << c.what << ": editor " << ed.top << "-" << ed.bottom << ", cell " << cell.top << "-" << cell.bottom;
    EXPECT_TRUE(g->GetCurrentCellControl()->IsActive()) << c.what;
    g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    g->SetRowHeight(1, 5, -1, nullptr, GX_UPDATENOW);
  }
  // hiding rows above, hiding its own row
  ASSERT_TRUE(g->SetCurrentCell(5, 2));
  g->SendMessage(WM_CHAR, 'x', 1);
  g->UpdateWindow();
  g->HideRows(2, 3, TRUE, GX_UPDATENOW);
  g->UpdateWindow();
  CRect cell = g->CalcCellRect(5, 2), ed = EditorRect(g);
  EXPECT_TRUE(cell.PtInRect(ed.TopLeft())) << "hidden above: editor " << ed.top << ", cell " << cell.top;
  g->HideRows(5, 5, TRUE, GX_UPDATENOW);
  g->UpdateWindow();
  EXPECT_TRUE(EditorRect(g).IsRectEmpty()) << "its row hidden";
  g->HideRows(5, 5, FALSE, GX_UPDATENOW);
  g->UpdateWindow();
  // a column left of it widens
  g->SetColWidth(1, 1, 150, nullptr, GX_UPDATENOW);
  g->UpdateWindow();
  cell = g->CalcCellRect(5, 2), ed = EditorRect(g);
  EXPECT_TRUE(cell.PtInRect(ed.TopLeft())) << "column widened: editor " << ed.left << ", cell " << cell.left;
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  // an auto-size cell that grows while typed into keeps its editor and the keys
  CGXStyle grow;
  grow.SetAutoSize(TRUE).SetWrapText(FALSE).SetFont(CGXFont().SetSize(20));
  g->SetStyleRange(CGXCellRange(6, 2), grow);
  ASSERT_TRUE(g->SetCurrentCell(6, 2));
  int before = g->GetRowHeight(6);
  for (char ch : std::string("abc")) {
    g->SendMessage(WM_CHAR, ch, 1);
    g->UpdateWindow();
  }
  auto* c = dynamic_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c && c->IsActive());
  EXPECT_GT(g->GetRowHeight(6), before);
  EXPECT_EQ(CWnd::GetFocus(), c->GetEditWnd());
  CString typed;
  c->GetCurrentText(typed);
  EXPECT_STREQ(typed, "abc");
}

// Fitting every row (column) of a grid whose rows are all frozen (a file
// may freeze them all) costs what each row's room takes to measure: the
// frozen ones above a row are measured no further than the window's height,
// counted in the rows and columns measured.
TEST_F(FitTest, FittingAGridOfEveryRowFrozenCostsWhatTheWindowHolds) {
  const DWORD n = 5000;
  for (BOOL bRows : {TRUE, FALSE}) {
    SCOPED_TRACE(bRows ? "rows" : "columns");
    auto* g = static_cast<MeasuringGridWnd*>(
        GridTest::MakeGrid(bRows ? n : 3, bRows ? 3 : n, 640, 480, new MeasuringGridWnd));
    g->SetValueRange(CGXCellRange(2, 2), "a text", 0, 0);
    if (bRows) g->SetFrozenRows(n);
    else g->SetFrozenCols(n);
    g->measured = 0;
    ASSERT_TRUE(bRows ? g->ResizeRowHeightsToFit(CGXCellRange().SetRows(1, n))
                      : g->ResizeColWidthsToFit(CGXCellRange().SetCols(1, n)));
    EXPECT_LT(g->measured, 200 * (long)n);
    DropGrid();
  }
}

}  // namespace
