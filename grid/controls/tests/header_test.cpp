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
  EXPECT_TRUE(Marked(g, 3, 0));
  EXPECT_TRUE(Marked(g, 0, 2));
  EXPECT_FALSE(Marked(g, 2, 0));
  EXPECT_FALSE(Marked(g, 0, 3));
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

}  // namespace
