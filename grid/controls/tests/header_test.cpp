// Header cells: the headers of the current cell drawn marked (pressed) by
// the marked-header feature, and with the highlight-selected-headers
// option the headers of selected rows and columns raised, the current
// one in bold, the others flat.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxfeatures.h>
#include <grid/gxparam.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/picture.h>

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

class HeaderCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(6, 4, 300, 150);
    g->SetColWidth(1, 4, 60);
    g->SetFocus();
    return g;
  }
  static BOOL Marked(CGXGridWnd* g, DWORD r, DWORD c) {
    auto* h = static_cast<CGXHeader*>(g->GetControl(r, c));
    return h->GetMarkHeaderState(r, c, g->LookupStyleRowCol(r, c));
  }
};

TEST_F(HeaderCellTest, TheCurrentCellsHeadersAreMarked) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->GetControl(0, 2)->IsKindOf(RUNTIME_CLASS(CGXHeader)));
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  CGXAbstractGridMarkEditHeaderImp* imp = g->m_pMarkEditHeaderImp;
  ASSERT_NE(imp, nullptr) << "one of the factory's features";
  g->m_pMarkEditHeaderImp = nullptr;
  EXPECT_FALSE(Marked(g, 3, 0)) << "without the feature nothing is marked";
  g->m_pMarkEditHeaderImp = imp;
  // the header, any other cell and the feature asked directly agree
  CGXControl* any = g->GetRegisteredControl(GX_IDS_CTRL_STATIC);
  struct Case {
    DWORD row, col;
    BOOL marked;
  } cases[] = {{3, 0, TRUE}, {0, 2, TRUE}, {2, 0, FALSE}, {0, 3, FALSE}};
  for (const Case& k : cases) {
    const CGXStyle style = g->LookupStyleRowCol(k.row, k.col);
    EXPECT_EQ(Marked(g, k.row, k.col), k.marked) << k.row << "," << k.col;
    EXPECT_EQ(any->GetMarkHeaderState(k.row, k.col, style), k.marked) << k.row << "," << k.col;
    EXPECT_EQ(imp->GetMarkHeaderState(g, k.row, k.col, style), k.marked) << k.row << "," << k.col;
    EXPECT_EQ(imp->IsHeaderMarked(any, k.row, k.col, style), k.marked) << k.row << "," << k.col;
  }
  // the properties switch the marks off
  g->GetParam()->GetProperties()->m_bMarkRowHeader = FALSE;
  EXPECT_FALSE(Marked(g, 3, 0));
  EXPECT_TRUE(Marked(g, 0, 2));
  g->GetParam()->GetProperties()->m_bMarkRowHeader = TRUE;
  g->Redraw(GX_UPDATENOW);
  // a raised header: light top and left, black bottom and right inside its borders
  CRect in = g->SubtractBorders(g->CalcCellRect(1, 0), g->LookupStyleRowCol(1, 0), TRUE);
  CClientDC dc(g);
  EXPECT_EQ(dc.GetPixel(in.left + 5, in.bottom - 1) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(in.right - 1, in.top + 3) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(in.left + 5, in.top) & 0xFFFFFF, ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/header_marked.png"));
}

TEST_F(HeaderCellTest, SelectedHeadersStandOutWithTheHighlightOption) {
  CGXGridWnd* g = Grid();
  g->GetParam()->m_bMarkSelectedHeaders = TRUE;
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SelectRange(CGXCellRange(2, 2, 4, 2));
  EXPECT_TRUE(Marked(g, 3, 0));
  EXPECT_TRUE(Marked(g, 0, 2));
  EXPECT_FALSE(Marked(g, 5, 0));
  EXPECT_FALSE(Marked(g, 0, 3));
  g->Redraw(GX_UPDATENOW);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/header_highlight.png"));
}

// A printed page at the screen's resolution, so that a pixel of the page
// is a pixel of the grid: header separators where the headers' border pens
// are the null pen, and none where the grid lines are not printed.
TEST_F(HeaderCellTest, PrintedHeadersWithNullBordersKeepTheirSeparators) {
  CGXGridWnd* g = MakeGrid(3, 3, 300, 150);
  g->SetColWidth(1, 3, 60);
  g->SetValueRange(CGXCellRange(1, 1), "7.5");
  CGXPen none;
  none.SetStyle(PS_NULL).SetWidth(1);
  CGXStyle nullBorders;
  for (int side = 0; side < 4; ++side) nullBorders.SetBorder(side, none);
  CGXProperties* props = g->GetParam()->GetProperties();
  struct Page {
    cairo_surface_t* s = nullptr;
    ~Page() { cairo_surface_destroy(s); }
    BOOL Dark(int x, int y) const {
      return cairo_image_surface_get_data(s)[y * cairo_image_surface_get_stride(s) + x * 4 + 1] < 60;
    }
  };
  // the part of the page that holds the grid (the page's footer carries
  // the date)
  auto print = [&](const char* name, Page& page) {
    std::string pdf = OutPath(std::string(name) + ".pdf"), png = OutPath(name);
    EXPECT_EQ(PrintToPdf(g, pdf, 96), 1u);
    RunTool("pdftoppm -r 96 -png -singlefile -x 260 -y 130 -W 280 -H 90 '" + pdf + "' '" + png + "'");
    page.s = cairo_image_surface_create_from_png((png + ".png").c_str());
    return png + ".png";
  };
  Page plain, plainNoLines, noLines, lined;
  print("header_print_plain", plain);
  props->m_bPrintHorzLines = props->m_bPrintVertLines = FALSE;
  print("header_print_plain_nolines", plainNoLines);
  g->ChangeColHeaderStyle(nullBorders);
  g->ChangeRowHeaderStyle(nullBorders);
  print("header_print_nolines", noLines);
  props->m_bPrintHorzLines = props->m_bPrintVertLines = TRUE;
  std::string png = print("header_print_null", lined);
  ASSERT_EQ(cairo_surface_status(lined.s), CAIRO_STATUS_SUCCESS) << png;
  int w = cairo_image_surface_get_width(lined.s), h = cairo_image_surface_get_height(lined.s);
  // the separators between the headers are black; without printed grid
  // lines the page is the one without null pens
  int separators = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      separators += lined.Dark(x, y) && !plain.Dark(x, y);
      ASSERT_EQ(noLines.Dark(x, y), plainNoLines.Dark(x, y)) << x << "," << y;
    }
  EXPECT_GT(separators, 120) << "right of the column headers and under the row headers";
  EXPECT_TRUE(quilex::testing::PngMatchesReference(png, std::string(QUILEX_CELLS_REF_DIR) + "/header_printed.png"));
}

}  // namespace
