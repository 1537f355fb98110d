// Painting: pictures of a small grid in a window and in a view, what the
// painting draws (fills per run, a covered block once), double buffering
// and printing to PDF.
#include "fixture.h"

#include <grid/gxfeatures.h>

#include <platform/testing/picture.h>
#include <platform/views.h>

#include <gtest/gtest.h>
#include <platform/gdisurface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// A grid window that records its interior fills and the cells it draws.
class RecordingGrid : public CGXGridWnd {
 public:
  std::map<int, int> fillsPerRowTop;  // fills whose top is a row's top
  std::map<std::pair<DWORD, DWORD>, int> drawn;
  int inversions = 0;
  void DrawBrushRect(CDC* pDC, const CRect& rect, const CGXBrush& brush) override {
    ++fillsPerRowTop[rect.top];
    CGXGridWnd::DrawBrushRect(pDC, rect, brush);
  }
  void DrawCellWithControl(CDC* pDC, CGXControl* pControl, const CRect& rect, DWORD nRow, DWORD nCol,
                           const CGXStyle& style) override {
    ++drawn[{nRow, nCol}];
    CGXGridWnd::DrawCellWithControl(pDC, pControl, rect, nRow, nCol, style);
  }
  using CGXGridWnd::DrawInvertCell;
  void DrawInvertCell(CDC* pDC, const CRect& rect) override {
    ++inversions;
    CGXGridWnd::DrawInvertCell(pDC, rect);
  }
};

// The 20 x 10 grid of the pictures: a frozen row, a covered block over the
// headers of columns 2..9, a current cell and three selected cells.
void Dress(CGXGridCore* g) {
  g->SetRowCount(20, 0);
  g->SetColCount(10, 0);
  g->SetFrozenRows(1, 0, 0);
  auto* covered = new TestCoveredImp;
  g->m_pCoveredCellsImp = covered;
  g->AddImplementation(covered);
  g->SetCoveredCellsRowCol(0, 2, 0, 9);
  g->SetValueRange(CGXCellRange(0, 2), "Covered header block", 0, 0);
  for (DWORD r = 1; r <= 20; ++r) {
    CString s;
    s.Format("%u.5", r);
    g->SetValueRange(CGXCellRange(r, 1), s, 0, 0);
  }
  CGXStyle single;
  single.SetValue("a long text that does not fit").SetWrapText(FALSE);
  g->SetStyleRange(CGXCellRange(2, 3), &single, 0, 0, nullptr, 0, 0);
  CGXStyle wrap;
  wrap.SetValue("wrapped text in two lines").SetWrapText(TRUE).SetInteriorColor(RGB(255, 255, 192));
  g->SetStyleRange(CGXCellRange(4, 2, 4, 4), &wrap, 0, 0, nullptr, 0, 0);
  g->SetRowHeight(4, 4, 34, nullptr, 0);
  g->GetParam()->m_SelRects.AddRange(CGXCellRange(6, 2, 6, 4));
  g->SetCurrentCell(3, 1, 0);
}

COLORREF Pixel(CDC& dc, int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }

class GridPaintTest : public GridTest {
 protected:
  RecordingGrid* MakeRecordingGrid(int w, int h) {
    m_frame = std::make_unique<CWnd>();
    m_frame->CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr);
    auto* g = new RecordingGrid;
    m_grid = g;
    g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), m_frame.get(), 1);
    g->Initialize();
    return g;
  }
  // A memory bitmap like the grid window's, selected into mem.
  void MemoryBitmap(CDC& mem, CBitmap& bmp, int w, int h) {
    CClientDC screen(m_grid);
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, w, h));
    mem.SelectObject(&bmp);
  }
  // Paints the grid into a memory bitmap of the client size.
  void PaintInto(CGXGridCore* g, CDC& mem, CBitmap& bmp, int w, int h) {
    MemoryBitmap(mem, bmp, w, h);
    g->OnGridDraw(&mem);
  }
};

TEST_F(GridPaintTest, PictureOfTheGridInAWindow) {
  RecordingGrid* g = MakeRecordingGrid(640, 480);
  Dress(g);
  g->Invalidate();
  quilex::offscreen::Pump();
  std::string png = OutPath("grid_window.png");
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, png));
  EXPECT_TRUE(quilex::testing::PngMatchesReference(png, std::string(QUILEX_ENGINE_REF_DIR) + "/grid_window.png"));
  // what the picture must show, read back from a painted bitmap
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 640, 480);
  CRect sel = g->CalcCellRect(6, 3);
  EXPECT_EQ(Pixel(mem, sel.CenterPoint().x, sel.top + 2), RGB(0, 0, 0)) << "a selected white cell is inverted";
  CRect plain = g->CalcCellRect(8, 3);
  EXPECT_EQ(Pixel(mem, plain.CenterPoint().x, plain.top + 2), RGB(255, 255, 255));
  CRect yellow = g->CalcCellRect(4, 3);
  EXPECT_EQ(Pixel(mem, yellow.right - 3, yellow.bottom - 3), RGB(255, 255, 192));
  CRect block = g->CalcCellRectWithCovered(0, 5);
  EXPECT_EQ(block, g->CalcRectFromRowColRange(0, 2, 0, 9, TRUE));
  // no grid line crosses the inside of the covered block
  int lineX = g->CalcCellRect(1, 5).left;
  EXPECT_NE(Pixel(mem, lineX, block.CenterPoint().y), Pixel(mem, lineX, g->CalcCellRect(1, 5).CenterPoint().y))
      << "inside the block the column border is not drawn";
}

TEST_F(GridPaintTest, OneFillPerInteriorRunAndTheBlockDrawnOnce) {
  RecordingGrid* g = MakeRecordingGrid(640, 480);
  Dress(g);
  g->fillsPerRowTop.clear();
  g->drawn.clear();
  g->inversions = 0;
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 640, 480);
  // a row of white cells is one run after the row header; row 4 has three
  // runs: header, white, yellow, white
  EXPECT_EQ(g->fillsPerRowTop[g->CalcCellRect(8, 1).top], 2);
  EXPECT_EQ(g->fillsPerRowTop[g->CalcCellRect(4, 1).top], 4);
  EXPECT_EQ((g->drawn[{0, 2}]), 1);
  for (DWORD c = 3; c <= 9; ++c) EXPECT_EQ((g->drawn[{0, c}]), 0) << c;
  EXPECT_EQ((g->drawn[{0, 1}]), 1);
  EXPECT_EQ(g->inversions, 3 + 4);  // three selected cells, four edges of the current cell's frame
}

// Which pixels of a selected cell's rectangle a paint inverts: the whole
// rectangle, none of it, or a frame inside it with two- and three-pixel sides.
TEST_F(GridPaintTest, SelectedCellsAreInvertedAndTheCurrentCellAsItsSettingsSay) {
  RecordingGrid* g = MakeRecordingGrid(640, 480);
  Dress(g);  // current cell 3,1
  struct Case {
    const char* name;
    BOOL current, highlight1, force, frame, bottomRight;
    BOOL whole;                    // the rectangle inverted
    int top, left, bottom, right;  // the frame's strips, 0 without a frame
  };
  const Case cases[] = {
      {"a selected cell", FALSE, FALSE, FALSE, FALSE, TRUE, TRUE, 0, 0, 0, 0},
      {"a selected cell with the frame setting", FALSE, FALSE, FALSE, TRUE, TRUE, TRUE, 0, 0, 0, 0},
      {"the current cell", TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, 0, 0, 0, 0},
      {"the current cell, highlight mode 1", TRUE, TRUE, FALSE, FALSE, TRUE, TRUE, 0, 0, 0, 0},
      {"the current cell, forced", TRUE, FALSE, TRUE, FALSE, TRUE, TRUE, 0, 0, 0, 0},
      {"a frame, lines bottom right", TRUE, FALSE, FALSE, TRUE, TRUE, FALSE, 2, 2, 3, 3},
      {"a frame, lines top left", TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, 3, 3, 2, 2},
      {"a frame over the inverted cell", TRUE, TRUE, FALSE, TRUE, TRUE, TRUE, 2, 2, 3, 3},
  };
  const CRect rect(5, 6, 25, 21);
  CGXGridParam* p = g->GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->m_nHighlightMode = c.highlight1 ? 1 : 2;
    p->m_bExcelLikeCurrentCell = c.frame;
    p->m_bGridLinesBottomRight = c.bottomRight;
    g->m_bForceInvert = c.force;
    CDC mem;
    CBitmap bmp;
    MemoryBitmap(mem, bmp, 32, 28);
    mem.FillSolidRect(0, 0, 32, 28, RGB(255, 255, 255));
    g->DrawInvertCell(&mem, c.current ? 3 : 6, c.current ? 1 : 3, rect);
    EXPECT_FALSE(g->m_bForceInvert) << "the forced inversion lasts one call";
    int wrong = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 32; ++x) {
        const BOOL in = rect.PtInRect(CPoint(x, y));
        const BOOL inFrame = c.top && in &&
                             (y < rect.top + c.top || y >= rect.bottom - c.bottom || x < rect.left + c.left ||
                              x >= rect.right - c.right);
        const BOOL inverted = (c.whole && in) != inFrame;
        wrong += Pixel(mem, x, y) != (inverted ? RGB(0, 0, 0) : RGB(255, 255, 255));
      }
    EXPECT_EQ(wrong, 0);
  }
  // a paint goes the same way: with highlight mode 1 the selected current
  // cell is inverted with the others
  p->m_nHighlightMode = 1;
  p->m_bExcelLikeCurrentCell = FALSE;
  p->m_SelRects.AddRange(CGXCellRange(3, 1));
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 640, 480);
  CRect cur = g->CalcCellRect(3, 1);
  EXPECT_EQ(Pixel(mem, cur.left + 4, cur.top + 4), RGB(0, 0, 0));
}

TEST_F(GridPaintTest, DoubleBufferedAndDirectPaintsGiveTheSamePixels) {
  RecordingGrid* g = MakeRecordingGrid(400, 300);
  Dress(g);
  CDC a, b;
  CBitmap ba, bb;
  g->SetDoubleBuffering(FALSE);
  PaintInto(g, a, ba, 400, 300);
  g->SetDoubleBuffering(TRUE);
  PaintInto(g, b, bb, 400, 300);
  int diff = 0;
  for (int y = 0; y < 300; y += 3)
    for (int x = 0; x < 400; x += 3) diff += Pixel(a, x, y) != Pixel(b, x, y);
  EXPECT_EQ(diff, 0);
}

// An interior of the pattern style paints the brush's colour where the
// pattern's bits are 0 and its background colour where they are 1.
TEST_F(GridPaintTest, PatternInteriorsPaintTheirBitsInTheBrushColours) {
  RecordingGrid* g = MakeRecordingGrid(400, 300);
  g->SetRowCount(6, 0);
  g->SetColCount(4, 0);
  g->SetRowHeight(2, 2, 40, nullptr, 0);
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  auto pattern = [&](UINT n) { return CGXBrush(BS_SOLID, red, 0).SetPattern(n).SetBkColor(white); };
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetInterior(pattern(6)), 0);  // two rows on, two off
  g->SetStyleRange(CGXCellRange(2, 3), CGXStyle().SetInterior(pattern(1)), 0);  // a checker
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 400, 300);
  CRect stripes = g->CalcCellRect(2, 2), checker = g->CalcCellRect(2, 3);
  std::string column;
  for (int y = stripes.top + 4; y < stripes.top + 12; ++y) {
    COLORREF c = Pixel(mem, stripes.CenterPoint().x, y);
    ASSERT_TRUE(c == red || c == white) << std::hex << c;
    column += c == red ? 'r' : 'w';
  }
  EXPECT_NE((column + column).find("rrwwrrww"), std::string::npos) << column;
  int y = checker.CenterPoint().y;
  for (int x = checker.left + 4; x < checker.left + 12; ++x)
    EXPECT_NE(Pixel(mem, x, y), Pixel(mem, x + 1, y)) << "checker at " << x;
}

// A column header whose wrapped text needs more lines than its row shows
// the first line whole: centred, it stands where a top-aligned one does.
TEST_F(GridPaintTest, AHeaderHigherThanItsRowShowsItsFirstLineWhole) {
  CGXGridWnd* g = MakeGrid(5, 3, 300, 120);
  const CString text = "Spike count per trial of every unit";
  g->SetColWidth(1, 1, 80, nullptr, 0);
  g->SetRowHeight(0, 0, g->GetRowHeight(1) * 3 / 2, nullptr, 0);
  auto header = [&](UINT vert) {
    g->SetStyleRange(CGXCellRange(0, 1), CGXStyle().SetValue(text).SetWrapText(TRUE).SetVerticalAlignment(vert));
    CDC mem;
    CBitmap bmp;
    PaintInto(g, mem, bmp, 300, 120);
    const CRect cell = g->CalcCellRect(0, 1);
    std::vector<COLORREF> px;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) px.push_back(mem.GetPixel(x, y) & 0xFFFFFF);
    return px;
  };
  const std::vector<COLORREF> top = header(DT_TOP);
  EXPECT_TRUE(header(DT_VCENTER) == top);
  EXPECT_TRUE(header(DT_BOTTOM) == top);
  g->SetStyleRange(CGXCellRange(0, 1), CGXStyle().SetVerticalAlignment(DT_VCENTER));
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("header_first_line.png")));
}

TEST_F(GridPaintTest, PictureOfTheGridInAView) {
  m_frame = std::make_unique<CWnd>();
  m_frame->CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
  auto* view = new CGXGridView;
  ASSERT_TRUE(view->Create(nullptr, "grid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 480), m_frame.get(), 1));
  view->SendMessage(WM_PAINT);  // before the initial update: background only, no throw
  view->OnInitialUpdate();
  Dress(view);
  view->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("grid_view.png")));
  EXPECT_TRUE(quilex::testing::PngMatchesReference(OutPath("grid_view.png"),
                                                   std::string(QUILEX_ENGINE_REF_DIR) + "/grid_view.png"));
  CClientDC dc(view);
  CRect sel = view->CalcCellRect(6, 3);
  EXPECT_EQ(dc.GetPixel(sel.CenterPoint().x, sel.top + 2) & 0xFFFFFF, RGB(0, 0, 0));
  view->DestroyWindow();
}

TEST_F(GridPaintTest, PrintingTwoHundredRowsWritesTheirPages) {
  CGXGridWnd* g = MakeGrid(200, 4);
  for (DWORD r = 1; r <= 200; ++r) {
    CString s;
    s.Format("row-%u", r);
    g->SetValueRange(CGXCellRange(r, 1), s, 0, 0);
  }
  std::string pdf = OutPath("grid_print.pdf");
  UINT pages = PrintToPdf(g, pdf, 300);
  // rows of about 18 px on 1123 - 288 px of page: several pages, all rows
  EXPECT_GE(pages, 4u);
  EXPECT_LE(pages, 8u);
  EXPECT_FALSE(g->IsPrinting());
  std::string meta = RunTool("pdfinfo '" + pdf + "'");
  size_t at = meta.find("Pages:");
  ASSERT_NE(at, std::string::npos) << meta;
  EXPECT_EQ(std::stoul(meta.substr(at + 6)), pages) << meta;
  std::string text = RunTool("pdftotext '" + pdf + "' -");
  for (const char* row : {"row-1\n", "row-100", "row-200"}) EXPECT_NE(text.find(row), std::string::npos) << row;
}

}  // namespace

namespace {

class CGridDoc : public CDocument {
  DECLARE_DYNCREATE(CGridDoc)
};
IMPLEMENT_DYNCREATE(CGridDoc, CDocument)

// An application whose main frame shows one grid view of a new document;
// closed again at the end of the scope.
class OneViewApp {
 public:
  explicit OneViewApp(const char* name) : app(new CWinApp(name)), doc(new CGridDoc), frame(new CFrameWnd) {
    if (OpenFrame(app, doc, RUNTIME_CLASS(CGXGridView), frame))
      view = dynamic_cast<CGXGridView*>(frame->GetActiveView());
  }
  ~OneViewApp() {
    app->m_pMainWnd = nullptr;
    doc->OnCloseDocument();
    delete app;
  }
  OneViewApp(const OneViewApp&) = delete;
  OneViewApp& operator=(const OneViewApp&) = delete;
  CWinApp* app;
  CGridDoc* doc;
  CFrameWnd* frame;
  CGXGridView* view = nullptr;
};

// Views of one document show one grid: the document holds the parameter object.
class CParamDoc : public CDocument {
  DECLARE_DYNCREATE(CParamDoc)
 public:
  ~CParamDoc() override { delete m_pParam; }
  CGXGridParam* m_pParam = nullptr;
};
IMPLEMENT_DYNCREATE(CParamDoc, CDocument)

class CSharedGridView : public CGXGridView {
  DECLARE_DYNCREATE(CSharedGridView)
 public:
  void OnInitialUpdate() override {
    auto* doc = static_cast<CParamDoc*>(GetDocument());
    if (!doc->m_pParam) doc->m_pParam = new CGXGridParam;
    SetParam(doc->m_pParam, FALSE);
    CGXGridView::OnInitialUpdate();
  }
};
IMPLEMENT_DYNCREATE(CSharedGridView, CGXGridView)

TEST_F(GridPaintTest, ANewSplitterPaneStartsAtItsNeighboursRowsWithoutTheirHeaders) {
  auto* app = new CWinApp("GridSplit");
  auto* doc = new CParamDoc;
  auto* frame = new CGridSplitFrame;
  ASSERT_TRUE(OpenFrame(app, doc, RUNTIME_CLASS(CSharedGridView), frame));
  auto* top = dynamic_cast<CGXGridView*>(frame->m_split.GetPane(0, 0));
  ASSERT_NE(top, nullptr);
  top->SetRowCount(100, 0);
  top->SetColCount(8, 0);
  for (DWORD r = 1; r <= 100; ++r) {
    CString s;
    s.Format("row-%u", r);
    top->SetValueRange(CGXCellRange(r, 1), s, 0, 0);
  }
  top->SetTopRow(20);
  ASSERT_TRUE(frame->m_split.SplitRow(200));
  auto* bottom = dynamic_cast<CGXGridView*>(frame->m_split.GetPane(1, 0));
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->m_pSplitterWnd, &frame->m_split);
  EXPECT_EQ(bottom->GetParam(), top->GetParam()) << "the panes show one grid";
  EXPECT_EQ(bottom->GetTopRow(), 20u);
  EXPECT_EQ(bottom->GetRowHeight(0), 0) << "no column headers below the first pane row";
  EXPECT_GT(top->GetRowHeight(0), 0);
  EXPECT_GT(bottom->GetColWidth(0), 0) << "the row headers stay";
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(frame->m_hWnd, OutPath("grid_split.png")));
  app->m_pMainWnd = nullptr;
  doc->OnCloseDocument();
  delete app;
}

TEST_F(GridPaintTest, HintsKeepThePanesOfAPaneRowOnOneTopRow) {
  auto* app = new CWinApp("GridHints");
  auto* doc = new CParamDoc;
  auto* frame = new CGridSplitFrame;
  ASSERT_TRUE(OpenFrame(app, doc, RUNTIME_CLASS(CSharedGridView), frame));
  auto* first = dynamic_cast<CGXGridView*>(frame->m_split.GetPane(0, 0));
  ASSERT_NE(first, nullptr);
  first->SetRowCount(200, 0);
  first->SetColCount(30, 0);
  ASSERT_TRUE(frame->m_split.SplitColumn(300));
  ASSERT_TRUE(frame->m_split.SplitRow(250));
  auto pane = [&](int r, int c) { return dynamic_cast<CGXGridView*>(frame->m_split.GetPane(r, c)); };
  ASSERT_TRUE(pane(0, 1) && pane(1, 0) && pane(1, 1));
  // without the hint flag nothing is told
  pane(0, 0)->SetTopRow(30);
  EXPECT_EQ(pane(0, 1)->GetTopRow(), 1u);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) pane(r, c)->m_bHintFlag = TRUE;
  // the pane beside follows the top row, the pane below does not
  pane(0, 0)->SetTopRow(40);
  EXPECT_EQ(pane(0, 1)->GetTopRow(), 40u);
  EXPECT_NE(pane(1, 0)->GetTopRow(), 40u);
  // scrolling the lower left pane moves the lower right one; columns follow down
  pane(1, 0)->DoScroll(GX_SCROLLDOWN, 5);
  EXPECT_EQ(pane(1, 1)->GetTopRow(), pane(1, 0)->GetTopRow());
  EXPECT_EQ(pane(0, 1)->GetTopRow(), 40u);
  pane(0, 0)->SetLeftCol(7);
  EXPECT_EQ(pane(1, 0)->GetLeftCol(), 7u);
  // a current cell set in one pane is set in the others, told once, when the
  // panes share their current cell
  first->GetParam()->m_bSyncCurrentCell = TRUE;
  ASSERT_TRUE(pane(0, 0)->SetCurrentCell(45, 8));
  DWORD r = 0, c = 0;
  ASSERT_TRUE(pane(1, 1)->GetCurrentCell(r, c));
  EXPECT_EQ(r, 45u);
  EXPECT_EQ(c, 8u);
  // a hint meant for another id is ignored; a foreign object too
  CGXGridHint foreign(25, 99);
  foreign.nRow1 = 3;
  EXPECT_EQ(pane(0, 1)->OnGridUpdate(nullptr, 0, &foreign), 0);
  CGXRangeList other;
  EXPECT_EQ(pane(0, 1)->OnGridUpdate(nullptr, 0, &other), 0);
  EXPECT_EQ(pane(0, 1)->OnGridUpdate(nullptr, 0, nullptr), 0);
  app->m_pMainWnd = nullptr;
  doc->OnCloseDocument();
  delete app;
}

// Records what a command's update handler says.
class ProbeCmdUI : public CCmdUI {
 public:
  int enabled = -1;
  void Enable(BOOL bOn) override {
    enabled = bOn ? 1 : 0;
    m_bEnableChanged = TRUE;
  }
};

TEST_F(GridPaintTest, TheGridViewServesTheEditCommandsAndTheirEnabling) {
  OneViewApp one("GridCommands");
  CGXGridView* view = one.view;
  ASSERT_NE(view, nullptr);
  view->SetRowCount(10, 0);
  view->SetColCount(4, 0);
  view->GetParam()->EmptyUndoList();
  auto enabled = [&](UINT id) {
    ProbeCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(view, TRUE);
    return ui.enabled;
  };
  EXPECT_EQ(enabled(ID_EDIT_UNDO), 0);
  view->SetValueRange(CGXCellRange(2, 2), "abc");
  EXPECT_EQ(enabled(ID_EDIT_UNDO), 1);
  view->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  EXPECT_STREQ(view->GetValueRowCol(2, 2), "");
  EXPECT_EQ(enabled(ID_EDIT_REDO), 1);
  view->SendMessage(WM_COMMAND, ID_EDIT_REDO);
  EXPECT_STREQ(view->GetValueRowCol(2, 2), "abc");
  // copy and paste through the clipboard
  view->SetCurrentCell(2, 2);
  EXPECT_EQ(enabled(ID_EDIT_COPY), view->CanCopy() ? 1 : 0);
  EXPECT_EQ(enabled(ID_EDIT_COPY), 1);
  view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  EXPECT_NE(ClipboardText().find("abc"), std::string::npos);
  view->SetCurrentCell(5, 3);
  EXPECT_EQ(enabled(ID_EDIT_PASTE), 1);
  view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_STREQ(view->GetValueRowCol(5, 3), "abc");
  view->SetValueRange(CGXCellRange(6, 3), "xyz");
  view->SetCurrentCell(6, 3);
  view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  EXPECT_NE(ClipboardText().find("xyz"), std::string::npos);
  // repeat finds the text searched for last, down the column
  view->SetCurrentCell(1, 2);
  EXPECT_TRUE(view->FindNextText("abc"));
  view->SetCurrentCell(1, 2);
  view->SendMessage(WM_COMMAND, ID_EDIT_REPEAT);
  DWORD r = 0, c = 0;
  ASSERT_TRUE(view->GetCurrentCell(r, c));
  EXPECT_EQ(r, 2u);
  EXPECT_EQ(c, 2u);
  // the view prints with the parameter object's printer settings
  EXPECT_EQ(view->GetPrintDevice(), view->GetParam()->GetPrintDevice());
}

// A view that takes the first click for activating itself shows the header
// cursors only while it is the active view with the focus in its frame.
TEST_F(GridPaintTest, AViewActivatedByClickShowsItsCursorsOnlyWhileItHasTheFocus) {
  OneViewApp one("GridCursor");
  CGXGridView* view = one.view;
  ASSERT_NE(view, nullptr);
  view->SetRowCount(20, 0);
  view->SetColCount(5, 0);
  const CPoint header = view->CalcCellRect(0, 2).CenterPoint();
  view->SetFocus();
  view->UpdateCursor(header);
  EXPECT_EQ(view->GetLastCursorId(), 20195);
  view->GetParam()->SetActivateOnClick(TRUE);
  view->UpdateCursor(header);
  EXPECT_EQ(view->GetLastCursorId(), 20195) << "active, focused";
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 700, 0, 50, 50, nullptr, nullptr);
  other.SetFocus();
  view->UpdateCursor(header);
  EXPECT_EQ(view->GetLastCursorId(), 0) << "the focus in another window";
  other.DestroyWindow();
}

// The marker flags choose how a marker line is drawn; a drop line lies on
// the edge of its row (column) as the grid-line placement says.
TEST_F(GridPaintTest, MarkerLinesByTheirFlagsAndDropLinesOnTheirEdge) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  CGXProperties* props = g->GetParam()->GetProperties();
  props->SetColor(0, RGB(10, 20, 30));
  props->SetColor(2, RGB(200, 40, 40));
  props->SetColor(3, RGB(40, 200, 40));
  CDC dc;
  CBitmap bmp;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(bmp.CreateBitmap(60, 20, 1, 32, nullptr));
  dc.SelectObject(&bmp);
  const COLORREF white = RGB(255, 255, 255);
  // (flags, colour inside the marker, colour on its first row)
  const struct {
    UINT flags;
    COLORREF inside, line;
  } cases[] = {{8, RGB(0, 0, 0), RGB(0, 0, 0)},          // inverted
               {8 | 1, RGB(0, 0, 0), RGB(0, 0, 0)},      // bit 8 wins
               {2, RGB(10, 20, 30), RGB(40, 200, 40)},   // dashes of colour 3 on colour 0
               {1, RGB(200, 40, 40), RGB(200, 40, 40)},  // colour 2
               {4, RGB(0, 0, 0), RGB(0, 0, 0)},          // inverted
               {0, RGB(10, 20, 30), RGB(10, 20, 30)}};   // colour 0
  for (const auto& c : cases) {
    dc.FillSolidRect(0, 0, 60, 20, white);
    g->DrawInvertLine(&dc, 10, 5, 40, 3, 2, 1, c.flags);
    EXPECT_EQ(dc.GetPixel(11, 5) & 0xFFFFFF, c.line) << c.flags;
    EXPECT_EQ(dc.GetPixel(20, 7) & 0xFFFFFF, c.inside) << c.flags;
    EXPECT_EQ(dc.GetPixel(20, 9) & 0xFFFFFF, white) << c.flags;
  }
  const CRect row3 = g->CalcCellRect(3, 1), col2 = g->CalcCellRect(1, 2);
  for (BOOL bottomRight : {FALSE, TRUE}) {
    g->GetParam()->m_bGridLinesBottomRight = bottomRight;
    const CRect r = g->CalcDropLineRect(2, 3), c = g->CalcDropLineRect(1, 2);
    EXPECT_EQ(r.Height(), 1);
    EXPECT_EQ(c.Width(), 1);
    EXPECT_EQ(r.top, bottomRight ? row3.top - 1 : row3.top) << bottomRight;
    EXPECT_EQ(c.left, bottomRight ? col2.left - 1 : col2.left) << bottomRight;
  }
}

TEST_F(GridPaintTest, PreviewShowsThePagesOfTheGridView) {
  OneViewApp one("GridPreview");
  CGXGridView* view = one.view;
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->IsInitialized());
  view->SetRowCount(200, 0);
  view->SetColCount(4, 0);
  one.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* preview = dynamic_cast<CPreviewView*>(one.frame->GetDlgItem(AFX_IDW_PANE_FIRST));
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_GE(view->GetPrintPageCount(), 2u);
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(one.frame->m_hWnd, OutPath("grid_preview.png")));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  quilex::offscreen::Pump();
  EXPECT_TRUE(view->IsWindowVisible());
  EXPECT_FALSE(view->IsPrinting());
}

}  // namespace

namespace {

TEST_F(GridPaintTest, AnOffScreenBitmapTooLargeFallsBackToDirectPainting) {
  CGXGridWnd* g = MakeGrid(5, 300, 400, 100);
  CRect wide(0, 0, 20000, 100);
  g->SetGridRect(TRUE, &wide);
  g->SetDoubleBuffering(TRUE);
  CDC mem;
  CBitmap bmp;
  CClientDC screen(g);
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 20000, 100));
  mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, 20000, 100, RGB(255, 0, 0));
  g->OnGridDraw(&mem);
  CRect cell = g->CalcCellRect(2, 150);
  ASSERT_FALSE(cell.IsRectEmpty());
  EXPECT_EQ(mem.GetPixel(cell.CenterPoint().x, cell.CenterPoint().y) & 0xFFFFFF, RGB(255, 255, 255));
}

}  // namespace

namespace {

// A cell that paints a block of the grid inside its own drawing (as a
// control painting into the grid while it is painted), or throws.
class NestingCell : public CGXStatic {
 public:
  using CGXStatic::CGXStatic;
  BOOL nest = FALSE, fail = FALSE;
  DrawStruct *outer = nullptr, *inner = nullptr, *after = nullptr;
  int outerNesting = 0, innerNesting = 0;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) override {
    if (fail) AfxThrowNotSupportedException();
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, p);
    if (!nest || inner) return;
    outer = m_pGrid->GetDrawStruct();
    outerNesting = m_pGrid->GetDrawNesting();
    // the first rows and columns again, as their own pass
    probe = this;
    m_pGrid->DrawGridArea(0, 0, 2, 2, pDC);
    after = m_pGrid->GetDrawStruct();
  }
  static NestingCell* probe;
};
NestingCell* NestingCell::probe = nullptr;

// Watches the passes: which DrawStruct each cell is drawn from.
class PassGrid : public RecordingGrid {
 public:
  std::set<DrawStruct*> passes;
  void DrawCell(DrawStruct& ds, DWORD i, DWORD j) override {
    passes.insert(&ds);
    if (NestingCell::probe && NestingCell::probe->outer && !NestingCell::probe->inner &&
        &ds != NestingCell::probe->outer) {
      NestingCell::probe->inner = &ds;
      NestingCell::probe->innerNesting = GetDrawNesting();
    }
    RecordingGrid::DrawCell(ds, i, j);
  }
};

class DrawStructTest : public GridPaintTest {
 protected:
  PassGrid* MakePassGrid() {
    m_frame = std::make_unique<CWnd>();
    m_frame->CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    auto* g = new PassGrid;
    m_grid = g;
    g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_frame.get(), 1);
    g->Initialize();
    g->SetRowCount(8, 0);
    g->SetColCount(4, 0);
    m_cell = new NestingCell(g);
    g->RegisterControl(kNestingId, m_cell);
    g->SetStyleRange(CGXCellRange(3, 3), CGXStyle().SetControlId(kNestingId).SetValue("nest"), 0);
    g->SetStyleRange(CGXCellRange(5, 2), CGXStyle().SetInteriorColor(RGB(0, 128, 0)), 0);
    return g;
  }
  static constexpr WORD kNestingId = 31001;
  NestingCell* m_cell = nullptr;
  void TearDown() override {
    NestingCell::probe = nullptr;
    GridPaintTest::TearDown();
  }
};

TEST_F(DrawStructTest, APassInsideAPassFindsItsOwnRecordAndGivesTheOuterOneBack) {
  PassGrid* g = MakePassGrid();
  m_cell->nest = TRUE;
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 400, 300);
  ASSERT_NE(m_cell->outer, nullptr);
  ASSERT_NE(m_cell->inner, nullptr) << "the inner pass drew its cells";
  EXPECT_NE(m_cell->inner, m_cell->outer);
  EXPECT_EQ(m_cell->outerNesting, 1);
  EXPECT_EQ(m_cell->innerNesting, 2);
  EXPECT_EQ(m_cell->after, m_cell->outer) << "the outer pass is current again";
  EXPECT_EQ(g->GetDrawStruct(), nullptr);
  EXPECT_EQ(g->GetDrawNesting(), 0);
  // the outer pass went on: the cells after the nested one are drawn
  EXPECT_GE((g->drawn[{8, 4}]), 1);
  CRect green = g->CalcCellRect(5, 2);
  EXPECT_EQ(Pixel(mem, green.CenterPoint().x, green.CenterPoint().y), RGB(0, 128, 0));
}

TEST_F(DrawStructTest, AControlThatThrowsLeavesNoPassOpenAndTheNextPaintIsWhole) {
  PassGrid* g = MakePassGrid();
  CDC mem;
  CBitmap bmp;
  MemoryBitmap(mem, bmp, 400, 300);
  for (BOOL buffered : {FALSE, TRUE}) {
    SCOPED_TRACE(buffered ? "double-buffered" : "direct");
    g->SetDoubleBuffering(buffered);
    m_cell->fail = TRUE;
    mem.FillSolidRect(0, 0, 400, 300, RGB(255, 0, 255));
    bool thrown = false;
    try {
      g->OnGridDraw(&mem);
    } catch (CException* e) {
      thrown = true;
      e->Delete();
    }
    EXPECT_TRUE(thrown) << "the exception goes on to the caller";
    EXPECT_EQ(g->GetDrawNesting(), 0);
    EXPECT_EQ(g->GetDrawStruct(), nullptr);
    m_cell->fail = FALSE;
    g->drawn.clear();
    g->OnGridDraw(&mem);
    EXPECT_EQ((g->drawn[{8, 4}]), 1) << "the next paint draws every cell";
    CRect green = g->CalcCellRect(5, 2);
    EXPECT_EQ(Pixel(mem, green.CenterPoint().x, green.CenterPoint().y), RGB(0, 128, 0));
  }
}

}  // namespace

namespace {

// The rows of the rectangle that hold dark pixels (the text's ink).
std::pair<int, int> InkRows(CDC& dc, const CRect& r) {
  int first = -1, last = -1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if ((dc.GetPixel(x, y) & 0xFF) < 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST(GridTextLines, ACellLowerThanFourThirdsOfALineGetsOneCentredLine) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(200, 200, 1, 32, nullptr));
  dc.SelectObject(&bmp);
  CFont font;
  LOGFONT lf{};
  lf.lfHeight = -10;
  strcpy(lf.lfFaceName, "Sans");
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const int h = tm.tmHeight + tm.tmExternalLeading;
  ASSERT_GT(h, 6);
  CGXDrawingAndFormatting* d = GXGetDrawingAndFormatting();
  const CString text = "Spike count per trial";
  const int width = dc.GetTextExtent("Spike count p").cx + 1;
  std::vector<CString> lines;
  // (height of the rectangle, lines)
  const struct { int height, lines; } cases[] = {{h, 1}, {h + h / 3 - 1, 1}, {2 * h, 2}, {INT_MAX, 2}};
  for (const auto& c : cases) EXPECT_EQ(d->BreakTextLines(&dc, text, width, lines, c.height), c.lines) << c.height;
  // the one line keeps what fits, inside a word
  d->BreakTextLines(&dc, text, width, lines, h);
  EXPECT_GT(lines[0].GetLength(), CString("Spike count").GetLength());
  // drawn vertically centred, clear of both edges
  CRect cell(10, 20, 10 + width, 20 + h + h / 4);
  dc.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | DT_VCENTER | DT_WORDBREAK, nullptr, 0);
  auto [top, bottom] = InkRows(dc, cell);
  ASSERT_GE(top, 0);
  EXPECT_GT(top, cell.top);
  EXPECT_LT(bottom, cell.bottom - 1);
}

}  // namespace

namespace {

// A 200 x 100 white memory DC with a 10-pixel font.
class DrawingTest : public GridTest {
 protected:
  CDC dc;
  CBitmap bmp;
  CFont font;
  int h = 0;
  CGXDrawingAndFormatting* d = nullptr;
  void SetUp() override {
    GridTest::SetUp();
    d = GXGetDrawingAndFormatting();  // the library state was made afresh
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateBitmap(200, 100, 1, 32, nullptr));
    dc.SelectObject(&bmp);
    LOGFONT lf{};
    lf.lfHeight = -10;
    strcpy(lf.lfFaceName, "Sans");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    h = tm.tmHeight + tm.tmExternalLeading;
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
};

TEST_F(DrawingTest, FillsInvertsAndFramesTakeTheirRectangles) {
  // a packed system colour fills with the system's colour; the background
  // colour comes back
  dc.SetBkColor(RGB(1, 2, 3));
  FillSolidRect(&dc, CRect(0, 0, 10, 10), 0xFE000000u | 0);  // system colour 0
  EXPECT_EQ(At(5, 5), ::GetSysColor(0) & 0xFFFFFF);
  EXPECT_EQ(dc.GetBkColor() & 0xFFFFFF, RGB(1, 2, 3));
  FillSolidRectXY(&dc, 20, 0, 10, 10, RGB(255, 0, 0));
  EXPECT_EQ(At(25, 5), RGB(255, 0, 0));
  EXPECT_EQ(At(31, 5), RGB(255, 255, 255));
  // inverting within a clip, and without one
  InvertRectClipped(&dc, CRect(40, 0, 60, 10), CRect(50, 0, 70, 10));
  EXPECT_EQ(At(45, 5), RGB(255, 255, 255));
  EXPECT_EQ(At(55, 5), RGB(0, 0, 0));
  InvertRectClipped(&dc, CRect(40, 0, 60, 10), CRect());
  EXPECT_EQ(At(45, 5), RGB(0, 0, 0));
  InvertRectClipped(&dc, CRect(80, 0, 90, 10), CRect(0, 50, 5, 60));  // no overlap: nothing
  EXPECT_EQ(At(85, 5), RGB(255, 255, 255));
  // two rings of a 3-D frame; the inside stays
  d->Draw3dRect(&dc, 100, 10, 140, 50, 2, RGB(0, 0, 255), RGB(0, 255, 0));
  EXPECT_EQ(At(120, 10), RGB(0, 0, 255));
  EXPECT_EQ(At(120, 11), RGB(0, 0, 255));
  EXPECT_EQ(At(120, 50), RGB(0, 255, 0));
  EXPECT_EQ(At(140, 30), RGB(0, 255, 0));
  EXPECT_EQ(At(120, 12), RGB(255, 255, 255));
}

// The lines as starts and lengths in the text: a text ending with a line
// break ends with an empty line, the caller's maximum and the word-wrap
// switch limit the lines, and the vertical alignment moves the top.
TEST_F(DrawingTest, BrokenLinesAreStartsAndLengthsAndATrailingBreakIsALine) {
  const int wide = dc.GetTextExtent("alpha beta gamma").cx + 10;
  struct Case {
    const char* text;
    int length;  // -1: the whole text
    UINT format;
    int maxLines;
    std::vector<std::pair<int, int>> lines;  // (start, length)
  } cases[] = {
      {"abc\r\n", -1, DT_WORDBREAK, 32, {{0, 3}, {5, 0}}},
      {"abc\n", -1, DT_WORDBREAK, 32, {{0, 3}, {4, 0}}},
      {"abc\r", -1, DT_WORDBREAK, 32, {{0, 3}, {4, 0}}},
      {"abc\n\n", -1, DT_WORDBREAK, 32, {{0, 3}, {4, 0}, {5, 0}}},
      {"abc\r\ndef", -1, DT_WORDBREAK, 32, {{0, 3}, {5, 3}}},
      {"abc\r\ndef\nxyz", -1, DT_WORDBREAK, 2, {{0, 3}, {5, 3}}},
      {"abc\r\ndef", 4, DT_WORDBREAK, 32, {{0, 3}, {4, 0}}},
      {"abc\r\ndef", -1, 0, 32, {{0, 3}}},
      {"\n", -1, DT_WORDBREAK, 32, {{0, 0}, {1, 0}}},
      {"", -1, DT_WORDBREAK, 32, {}},
  };
  for (const Case& c : cases) {
    int starts[32], lengths[32];
    CRect r(0, 0, wide, 10 * h);
    const int n = d->BreakTextLines(&dc, c.text, c.length, r, c.format, starts, lengths, c.maxLines);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < n; ++i) got.emplace_back(starts[i], lengths[i]);
    EXPECT_EQ(got, c.lines) << c.text << " " << c.length;
    EXPECT_EQ(r.top, 0) << "top-aligned lines stay at the top";
  }
  EXPECT_EQ(d->CountTextLines(&dc, "abc\r\n", -1, CRect(0, 0, wide, 10 * h), DT_WORDBREAK), 2);
  // two lines of h in a rectangle of 10 h: centred 4 h down, at the bottom 8 h
  int starts[32], lengths[32];
  for (const auto& [format, top] : {std::pair<UINT, int>{DT_VCENTER, 4 * h}, {DT_BOTTOM, 8 * h}}) {
    CRect r(0, 0, wide, 10 * h);
    EXPECT_EQ(d->BreakTextLines(&dc, "abc\ndef", -1, r, DT_WORDBREAK | format, starts, lengths, 32), 2);
    EXPECT_EQ(r.top, top) << format;
  }
}

// A wrapped cell's text that ends with a line break needs the room of its
// empty last line: as high as two lines, higher than one.
TEST_F(DrawingTest, AWrappedTextEndingWithALineBreakIsSizedForItsEmptyLine) {
  CGXGridWnd* g = MakeGrid(5, 2, 400, 200);
  const char* texts[] = {"abc", "abc\r\n", "abc\r\ndef"};
  for (DWORD row = 1; row <= 3; ++row)
    g->SetStyleRange(CGXCellRange(row, 1), CGXStyle().SetWrapText(TRUE).SetValue(texts[row - 1]));
  CClientDC cdc(g);
  auto height = [&](DWORD row) {
    const CGXStyle& st = g->LookupStyleRowCol(row, 1);
    return g->GetControl(row, 1)->CalcSize(&cdc, row, 1, st, nullptr, TRUE).cy;
  };
  EXPECT_EQ(height(2), height(3));
  EXPECT_GT(height(2), height(1));
}

// The cells' names of the drawing routines draw as the routines they name.
TEST_F(DrawingTest, TheCellsNamesDrawAsTheRoutinesTheyName) {
  auto pixels = [&] {
    std::vector<COLORREF> v;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) v.push_back(At(x, y));
    return v;
  };
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  const CRect cell(10, 20, 50, 20 + h);
  d->DrawTextEllipsis(&dc, "Spike count per trial", cell, DT_LEFT | DT_TOP, 1);
  const auto named = pixels();
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  d->DrawTextWithEllipsis(&dc, "Spike count per trial", -1, cell, DT_LEFT | DT_TOP, nullptr, 1);
  EXPECT_TRUE(named == pixels());
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  d->DrawFrame3d(&dc, CRect(100, 10, 140, 50), 2, RGB(0, 0, 255), RGB(0, 255, 0));
  EXPECT_EQ(At(120, 11), RGB(0, 0, 255));
  EXPECT_EQ(At(140, 30), RGB(0, 255, 0));
  EXPECT_EQ(At(120, 12), RGB(255, 255, 255));
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  d->DrawButtonText(&dc, "OK", CRect(10, 10, 90, 40), TRUE);
  const auto caption = pixels();
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  d->DrawButtonText(&dc, CRect(10, 10, 90, 40), TRUE, "OK", DT_SINGLELINE | DT_VCENTER);
  EXPECT_TRUE(caption == pixels());
  EXPECT_NE(std::count(caption.begin(), caption.end(), RGB(255, 255, 255)), (long)caption.size());
  CString text;
  EXPECT_EQ(d->GetFormattedText(text, "12.5", CGXStyle()), "12.5");
  EXPECT_EQ(d->GetFormattedText(text, nullptr, CGXStyle().SetValue("abc")), "abc");
}

// A cell drawn by the control its style names: its text in the rectangle.
TEST_F(DrawingTest, ACellIsDrawnByTheControlItsStyleNames) {
  CGXGridWnd* g = MakeGrid(3, 2, 300, 100);
  g->SetValueRange(CGXCellRange(1, 1), "WWW");
  const CGXStyle& style = g->LookupStyleRowCol(1, 1);
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  g->DrawCellWithControl(&dc, 1, 1, CRect(10, 10, 110, 40), style);
  bool ink = false;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 110; ++x) ink |= (At(x, y) & 0xFF) < 128;
  EXPECT_TRUE(ink);
  for (int x = 120; x < 200; ++x) ASSERT_EQ(At(x, 20), RGB(255, 255, 255)) << x;
}

// A line wider than the clip rectangle is drawn inside it only.
TEST_F(DrawingTest, TextWithEllipsisStaysInsideItsClipRectangle) {
  const CString text = "Spike count per trial";
  const CRect cell(10, 20, 190, 20 + h), clip(10, 20, 40, 20 + h);
  auto inkRightOf = [&](int x0) {
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = x0; x < cell.right; ++x)
        if (At(x, y) != RGB(255, 255, 255)) return true;
    return false;
  };
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  for (UINT wrap : {0u, (UINT)DT_WORDBREAK}) {
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | DT_TOP | wrap, nullptr, 0);
    EXPECT_TRUE(inkRightOf(clip.right)) << wrap;
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | DT_TOP | wrap, &clip, 0);
    EXPECT_FALSE(inkRightOf(clip.right)) << wrap;
  }
}

TEST_F(DrawingTest, LinesAreLaidOutCountedAndHitAlike) {
  const CString text = "alpha beta gamma";
  const int w = dc.GetTextExtent("alpha beta").cx + 1;
  const CRect tall(0, 0, w, 10 * h), low(0, 0, w, h);
  EXPECT_EQ(d->CountTextLines(&dc, text, -1, tall, DT_WORDBREAK), 2);
  EXPECT_EQ(d->CountTextLines(&dc, text, -1, low, DT_WORDBREAK), 1);
  EXPECT_EQ(d->CountTextLines(&dc, text, -1, tall, DT_SINGLELINE), 1);
  // (point, character index)
  const int a = dc.GetTextExtent("a").cx;
  const struct {
    int x, y, index;
  } cases[] = {
      {1, 1, 0},                                     // the first character
      {a + 1, 1, 1},                                 // the second
      {1, h + 1, 11},                                // the second line starts at "gamma"
      {1, 5 * h, -1},                                // below the text
      {w + 50, 1, -1},                               // far right of the line
      {dc.GetTextExtent("gamma").cx - 1, h + 1, 16}  // the last character's right half: the end
  };
  for (const auto& c : cases) EXPECT_EQ(d->HitTestText(&dc, text, -1, tall, DT_WORDBREAK, c.x, c.y), c.index) << c.x;
  // the drawn lines stand where the hit test finds them
  d->DrawTextLines(&dc, text, -1, tall, DT_WORDBREAK);
  bool inkFirst = false, inkSecond = false, inkThird = false;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) inkFirst |= (At(x, y) & 0xFF) < 128;
    for (int y = h; y < 2 * h; ++y) inkSecond |= (At(x, y) & 0xFF) < 128;
    for (int y = 2 * h; y < 3 * h; ++y) inkThird |= (At(x, y) & 0xFF) < 128;
  }
  EXPECT_TRUE(inkFirst);
  EXPECT_TRUE(inkSecond);
  EXPECT_FALSE(inkThird);
}

// The routines take nLength characters of the text, which need not end
// there (here: a buffer with no terminator at all, so reading past the
// length is caught); -1 takes the text up to its terminator.
TEST_F(DrawingTest, TheTextsLengthSaysHowMuchIsLaidOutDrawnAndHit) {
  const char full[] = "Spike count\r\nper trial";
  const std::vector<char> buffer(full, full + std::strlen(full));  // not terminated
  const char* text = buffer.data();
  const int w = dc.GetTextExtent("Spike count").cx + 1;
  const CRect tall(0, 0, w, 4 * h);
  // (length, lines, hit at the second line's start)
  const struct {
    int length;
    int lines, hitSecond;
  } counted[] = {{5, 1, -1}, {11, 1, -1}, {13, 2, -1}, {(int)buffer.size(), 2, 13}, {0, 0, -1}};
  for (const auto& c : counted) {
    EXPECT_EQ(d->CountTextLines(&dc, text, c.length, tall, DT_WORDBREAK), c.lines) << c.length;
    EXPECT_EQ(d->HitTestText(&dc, text, c.length, tall, DT_WORDBREAK, 1, h + 1), c.hitSecond) << c.length;
  }
  EXPECT_EQ(d->CountTextLines(&dc, full, -1, tall, DT_WORDBREAK), 2);
  EXPECT_EQ(d->HitTestText(&dc, full, -1, tall, DT_WORDBREAK, 1, h + 1), 13);
  // on the "n" of "count" the text of length 5 has long ended
  const int x = dc.GetTextExtent("Spike cou").cx + 1;
  EXPECT_EQ(d->HitTestText(&dc, text, 5, tall, DT_WORDBREAK, x, 1), -1);
  EXPECT_EQ(d->HitTestText(&dc, full, -1, tall, DT_WORDBREAK, x, 1), 9);

  // Drawn: what a text of just those characters draws, and not what the
  // whole text draws.  Dots and number signs tell whether the whole text
  // would have fitted: "Spike" fits the narrow cell, the whole text not.
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  const CRect narrow(10, 10, 12 + dc.GetTextExtent("Spike").cx, 10 + 2 * h);
  auto drawn = [&](auto draw) {
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    draw();
    std::vector<COLORREF> v;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) v.push_back(At(x, y));
    return v;
  };
  // (routine: -1 lines, else the ellipsis type; format; length)
  const struct {
    int routine;
    UINT format;
    int length;
  } cases[] = {
      {-1, DT_WORDBREAK, 5}, {-1, DT_SINGLELINE, 5}, {0, DT_WORDBREAK, 5},  {0, DT_SINGLELINE, 5},
      {1, DT_WORDBREAK, 5},  {1, DT_SINGLELINE, 5},  {2, DT_SINGLELINE, 5}, {1, DT_WORDBREAK, 11},
  };
  for (const auto& c : cases) {
    const CString part(text, c.length);
    auto draw = [&](LPCTSTR s, int n) {
      return drawn([&] {
        if (c.routine < 0) d->DrawTextLines(&dc, s, n, narrow, DT_LEFT | DT_TOP | c.format);
        else d->DrawTextWithEllipsis(&dc, s, n, narrow, DT_LEFT | DT_TOP | c.format, nullptr, c.routine);
      });
    };
    const auto shown = draw(text, c.length);
    EXPECT_TRUE(shown == draw(part, -1)) << c.routine << " " << c.format << " " << c.length;
    if (c.routine > 0) {
      EXPECT_FALSE(shown == draw(full, -1)) << c.routine << " " << c.format << " " << c.length;
    }
  }
}

// A text with dots and word breaks is laid out in lines, as a wrapped cell
// with dots is: the last line that fits ends in "...".
TEST_F(DrawingTest, DotsOnWrappedTextEndTheLastLineThatFits) {
  const CString text = "Spike count per trial and channel";
  const int width = dc.GetTextExtent("Spike count").cx + 2;
  const CRect cell(10, 10, 10 + width, 10 + 2 * h);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | DT_TOP | DT_WORDBREAK, nullptr, 1);
  auto [top, bottom] = InkRows(dc, cell);
  EXPECT_GT(bottom - top, h) << "two lines";
  CDC other;
  CBitmap otherBmp;
  ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(otherBmp.CreateBitmap(200, 100, 1, 32, nullptr));
  other.SelectObject(&otherBmp);
  other.SelectObject(&font);
  other.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  other.SetTextColor(RGB(0, 0, 0));
  other.SetBkMode(TRANSPARENT);
  d->DrawTextWithEllipsis(&other, text, -1, cell, DT_LEFT | DT_TOP | DT_WORDBREAK, nullptr, 1);
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) ASSERT_EQ(At(x, y), other.GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
}

// Wrapped text higher than its rectangle starts at the rectangle's top
// whatever its vertical alignment (the first line is shown whole), and no
// line is drawn below the rectangle.
TEST_F(DrawingTest, TextHigherThanItsRectangleStartsAtItsTop) {
  const CString text = "Spike count per trial of every unit";
  const int width = dc.GetTextExtent("Spike count").cx + 2;
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  // rectangles of one and a half and two and a half lines: two and three
  // lines of text
  for (int height : {h + h / 2, 2 * h + h / 2}) {
    const CRect cell(10, 20, 10 + width, 20 + height);
    for (bool lines : {false, true}) {
      std::vector<COLORREF> topAligned;
      for (UINT v : {DT_TOP, DT_VCENTER, DT_BOTTOM}) {
        dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
        if (lines) d->DrawTextLines(&dc, text, -1, cell, DT_LEFT | v | DT_WORDBREAK);
        else d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | v | DT_WORDBREAK, nullptr, 0);
        std::vector<COLORREF> inside;
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 200; ++x) {
            if (cell.PtInRect(CPoint(x, y))) inside.push_back(At(x, y));
            else ASSERT_EQ(At(x, y), RGB(255, 255, 255)) << x << "," << y << " " << height << " " << lines << " " << v;
          }
        auto [top, bottom] = InkRows(dc, cell);
        ASSERT_GE(top, 0);
        if (v == DT_TOP) {
          EXPECT_GT(top, cell.top) << "the first line has room above its ink";
          topAligned = inside;
        } else {
          EXPECT_TRUE(inside == topAligned) << height << " " << lines << " " << v;
        }
      }
    }
  }
}

// Lines follow each other by the line height, one pixel less above 19
// pixels, in cells and in laid-out text alike.
TEST_F(DrawingTest, LinesStepByTheLineHeightOnePixelLessAboveNineteen) {
  bool sawLarge = false;
  for (int size : {-10, -22}) {
    CFont f;
    LOGFONT lf{};
    lf.lfHeight = size;
    strcpy(lf.lfFaceName, "Sans");
    ASSERT_TRUE(f.CreateFontIndirect(&lf));
    CFont* old = dc.SelectObject(&f);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int lh = tm.tmHeight + tm.tmExternalLeading;
    sawLarge |= lh > 19;
    const CRect cell(10, 0, 12 + dc.GetTextExtent("E").cx, 100);
    for (bool lines : {false, true}) {
      dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
      if (lines) d->DrawTextLines(&dc, "E E", -1, cell, DT_LEFT | DT_TOP | DT_WORDBREAK);
      else d->DrawTextWithEllipsis(&dc, "E E", -1, cell, DT_LEFT | DT_TOP | DT_WORDBREAK, nullptr, 0);
      // the first ink row of each of the two letters
      std::vector<int> starts;
      bool before = false;
      for (int y = 0; y < 100; ++y) {
        bool ink = false;
        for (int x = cell.left; x < cell.right; ++x) ink |= (At(x, y) & 0xFF) < 128;
        if (ink && !before) starts.push_back(y);
        before = ink;
      }
      ASSERT_EQ(starts.size(), 2u) << size << " " << lines;
      EXPECT_EQ(starts[1] - starts[0], lh > 19 ? lh - 1 : lh) << size << " " << lines;
    }
    dc.SelectObject(old);
  }
  EXPECT_TRUE(sawLarge);
}

// A cell that shows fewer lines than its text needs ends its lines at words
// but cuts the last one it shows inside the word.
TEST_F(DrawingTest, TheLastLineAllowedIsCutInsideItsWord) {
  const CString text = "aaaa aaaa aaaa aaaa aaaa aaaa";
  const int width = dc.GetTextExtent("aaaa aaaa aa").cx;
  // (height of the rectangle, lines)
  const struct {
    int height;
    std::vector<CString> lines;
  } cases[] = {
      {h, {"aaaa aaaa aa"}},
      {h + h / 2, {"aaaa aaaa", "aaaa aaaa aa"}},
      {INT_MAX, {"aaaa aaaa", "aaaa aaaa", "aaaa aaaa"}},
  };
  for (const auto& c : cases) {
    std::vector<CString> lines;
    d->BreakTextLines(&dc, text, width, lines, c.height);
    EXPECT_EQ(lines, c.lines) << c.height;
  }
}

// Without wrapping a text with line breaks shows its first line; dots tell
// that more follows.
TEST_F(DrawingTest, AnUnwrappedTextShowsItsFirstLine) {
  const CString text = "ab\nabcdefghijklmnopqrst";
  const CRect cell(10, 10, 190, 10 + h);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  auto rightmostInk = [&] {
    int right = -1;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x)
        if ((At(x, y) & 0xFF) < 128) right = std::max(right, x);
    return right;
  };
  // (ellipsis type, the text shown)
  const struct {
    int ellipsis;
    const char* shown;
  } cases[] = {{0, "ab"}, {1, "ab..."}};
  for (const auto& c : cases) {
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    d->DrawTextWithEllipsis(&dc, text, -1, cell, DT_LEFT | DT_TOP, nullptr, c.ellipsis);
    const int right = rightmostInk();
    EXPECT_LT(right, cell.left + dc.GetTextExtent(c.shown).cx) << c.ellipsis;
    EXPECT_GE(right, cell.left + dc.GetTextExtent(c.shown).cx - dc.GetTextExtent(".").cx - 2) << c.ellipsis;
  }
}

TEST_F(DrawingTest, AButtonTextWithoutTextStillSizesItsFocusFrame) {
  const CRect r(0, 0, 100, 40);
  const COLORREF frame = ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  DrawButtonText(&dc, r, TRUE, "", DT_SINGLELINE);
  CRect m = r;
  dc.DrawText("--", &m, DT_SINGLELINE | DT_CALCRECT);
  const int left = (100 - (m.Width() + 6)) / 2, top = (40 - m.Height()) / 2;
  EXPECT_EQ(At(left, top + 3), frame);
  EXPECT_EQ(At(left + 3, top), frame);
  EXPECT_NE(At(left - 1, top + 3), frame);
  // no text is drawn inside the frame
  for (int x = left + 1; x < left + m.Width() + 5; ++x) EXPECT_EQ(At(x, top + m.Height() / 2), RGB(255, 255, 255)) << x;
}

}  // namespace

namespace {

// Rows and columns taken away through the data object, as another view of
// the same parameter object does, leave the grid beyond its counts until it
// is drawn again: Redraw brings the top row, the left column and the bars
// back within the counts.
TEST_F(GridPaintTest, RedrawKeepsTheTopLeftCellAndTheBarsWithinTheCounts) {
  CGXGridWnd* g = MakeGrid(200, 50, 300, 200);
  g->SetTopRow(150, GX_INVALIDATE);
  g->SetLeftCol(40, GX_INVALIDATE);
  ASSERT_EQ(g->GetTopRow(), 150u);
  g->GetParam()->GetData()->SetRowCount(20);
  g->GetParam()->GetData()->SetColCount(8);
  g->Redraw(GX_INVALIDATE);
  EXPECT_LE(g->GetTopRow(), 20u);
  EXPECT_LE(g->GetLeftCol(), 8u);
  LONGLONG mn = 0, mx = 0;
  g->GetScrollRange(SB_VERT, &mn, &mx);
  EXPECT_LE(mx, 20);
  // the cells are there to see
  EXPECT_FALSE(g->CalcCellRect(20, 8).IsRectEmpty());
  // no redraw asked: nothing is moved
  g->GetParam()->GetData()->SetRowCount(200);
  g->SetTopRow(150, GX_INVALIDATE);
  g->GetParam()->GetData()->SetRowCount(20);
  g->Redraw(0);
  EXPECT_EQ(g->GetTopRow(), 150u);
}

}  // namespace

namespace {

// A view on its own (no splitter, no sheet tabs) has proportional bars that
// come and go with the need.
TEST_F(GridPaintTest, AViewOutsideSplittersHasProportionalBarsShownWhenNeeded) {
  m_frame = std::make_unique<CWnd>();
  m_frame->CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  auto* view = new CGXGridView;
  ASSERT_TRUE(view->Create(nullptr, "grid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_frame.get(), 1));
  view->OnInitialUpdate();
  EXPECT_EQ(view->GetScrollBarMode(SB_VERT), 10);
  EXPECT_EQ(view->GetScrollBarMode(SB_HORZ), 10);
  view->SetRowCount(5, 0);
  view->SetColCount(3, 0);
  view->UpdateScrollbars(TRUE, FALSE);
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL) << "everything fits";
  view->SetRowCount(300, 0);
  view->UpdateScrollbars(TRUE, FALSE);
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(view->CWnd::GetScrollInfo(SB_VERT, &si));
  EXPECT_GT(si.nPage, 1u) << "the thumb shows the page";
  EXPECT_EQ(si.nMax, 300);
  view->DestroyWindow();
}

}  // namespace

namespace {

// A cell framed by thin solid borders has closed corners: the right and the
// bottom border both reach the bottom-right pixel.
TEST_F(GridPaintTest, ThinBordersCloseTheirCorners) {
  CGXGridWnd* g = MakeGrid(6, 4, 300, 200);
  CGXPen red;
  red.SetStyle(PS_SOLID).SetWidth(1).SetColor(RGB(255, 0, 0));
  CGXStyle framed;
  for (int side = 0; side < 4; ++side) framed.SetBorder(side, red);
  g->SetStyleRange(CGXCellRange(3, 2), framed);
  CDC mem;
  CBitmap bmp;
  PaintInto(g, mem, bmp, 300, 200);
  CRect r = g->CalcCellRect(3, 2);
  EXPECT_EQ(Pixel(mem, r.left, r.top), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(mem, r.right - 1, r.top), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(mem, r.left, r.bottom - 1), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(mem, r.right - 1, r.bottom - 1), RGB(255, 0, 0)) << "the bottom-right corner";
  EXPECT_NE(Pixel(mem, r.right, r.bottom), RGB(255, 0, 0)) << "and no further";
}

}  // namespace

namespace {

// A selection frame that counts its drawings.
class CountingFrame : public CGXAbstractGridExcelLikeFrameImp {
 public:
  int drawn = 0;
  void UpdateExcelLikeFrame(CGXGridCore*, CDC*, BOOL, const CGXCellRange*) override {}
  void HideExcelLikeFrame(CGXGridCore*) override {}
  BOOL LockExcelLikeFrame(CGXGridCore*, BOOL) override { return FALSE; }
  void DrawExcelLikeFrame(CGXGridCore*, CDC*, const CGXCellRange&, int, BOOL) override { ++drawn; }
  int HitTestFrame(CGXGridCore*, CPoint) override { return 0; }
};

// The selection frame is drawn only while the program has the focus; the
// core's entry points for sizes, blocks, redraws and the search from a cell.
TEST_F(GridPaintTest, TheFrameShowsOnlyWithTheFocusAndTheCoreAnswersForItsFeatures) {
  CGXGridWnd* g = MakeGrid(20, 6, 300, 200);
  auto* frame = new CountingFrame;
  g->m_pExcelLikeFrameImp = frame;
  g->AddImplementation(frame);
  CDC mem;
  CBitmap bmp;
  g->SetFocus();
  PaintInto(g, mem, bmp, 300, 200);
  EXPECT_EQ(frame->drawn, 1);
  ::SetFocus(nullptr);
  CDC mem2;
  CBitmap bmp2;
  PaintInto(g, mem2, bmp2, 300, 200);
  EXPECT_EQ(frame->drawn, 1) << "no focus, no frame";

  g->SetRowHeight(3, 4, 40);
  int heights[4] = {};
  g->GetRowHeights(2, 5, heights);
  EXPECT_EQ(heights[1], 40);
  EXPECT_EQ(heights[2], 40);
  EXPECT_EQ(heights[0], g->GetRowHeight(2));
  int widths[2] = {};
  g->GetColWidths(0, 1, widths);
  EXPECT_EQ(widths[0], g->GetColWidth(0));

  CGXCellRange block;
  EXPECT_EQ(g->GetCellRangeRowCol(5, 5, block), nullptr);
  auto* covered = new TestCoveredImp;
  g->m_pCoveredCellsImp = covered;
  g->AddImplementation(covered);
  g->SetCoveredCellsRowCol(5, 2, 6, 4);
  ASSERT_NE(g->GetCellRangeRowCol(6, 3, block), nullptr);
  EXPECT_EQ(block, CGXCellRange(5, 2, 6, 4));

  // the search from a cell on names the row it found
  DWORD row = 1;
  EXPECT_FALSE(g->FindTextFrom(row, 2)) << "no find feature";
  GXEnableFindReplace(g);
  g->SetValueRange(CGXCellRange(12, 2), "needle");
  GXGetFindReplaceState().m_strFind = "needle";
  GXGetFindReplaceState().m_bNext = TRUE;
  GXGetFindReplaceState().PrepareSearchText();
  row = 1;
  EXPECT_TRUE(g->FindTextFrom(row, 2, FALSE));
  EXPECT_EQ(row, 12u);
}

}  // namespace
