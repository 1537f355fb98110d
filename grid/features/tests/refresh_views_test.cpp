// A recalculation's refresh in every view of one grid: each view paints the
// recalculated cells before their marks are cleared.
#include "hints_fixture.h"

#include <grid/gxformulasheet.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using RefreshViewsTest = FeatureTest;
using Cell = std::pair<DWORD, DWORD>;

// Records the cells it draws through their controls.
class CDrawnView : public CHintSharedView {
  DECLARE_DYNCREATE(CDrawnView)
 public:
  // Cells drawn since the test last emptied the set; drawing a cell twice still leaves one entry.
  std::set<Cell> drawn;
  void DrawCellWithControl(CDC* pDC, CGXControl* c, const CRect& r, DWORD row, DWORD col, const CGXStyle& s) override {
    drawn.insert({row, col});
    CHintSharedView::DrawCellWithControl(pDC, c, r, row, col, s);
  }
};
IMPLEMENT_DYNCREATE(CDrawnView, CHintSharedView)

TEST_F(RefreshViewsTest, EveryViewPaintsTheRecalculatedCellsBeforeTheirMarksAreCleared) {
  auto* app = new CWinApp("GridRefreshViews");
  auto* doc = new CHintDoc;
  // Both views hang on one document and share one parameter object, so the sheet and the sizes set
  // through the first view serve the second as well.
  auto* a = dynamic_cast<CDrawnView*>(OpenHintView(doc, RUNTIME_CLASS(CDrawnView)));
  auto* b = dynamic_cast<CDrawnView*>(OpenHintView(doc, RUNTIME_CLASS(CDrawnView)));
  ASSERT_TRUE(a && b && a->GetParam() == b->GetParam());
  auto* sheet = new CGXFormulaSheet;
  a->GetParam()->SetData(sheet, TRUE);
  a->SetRowCount(10, 0);
  a->SetColCount(4, 0);
  sheet->SetExpressionRowCol(1, 1, "2");
  sheet->SetExpressionRowCol(5, 3, "=A1*10");
  sheet->Recalc(FALSE);
  // Both views are painted completely beforehand, so that nothing left over from the setup is
  // drawn later and counted as part of the refresh.
  for (CGXGridCore* g : {static_cast<CGXGridCore*>(a), static_cast<CGXGridCore*>(b)}) g->InvalidateGrid(FALSE);
  quilex::offscreen::Pump();
  a->m_bHintFlag = b->m_bHintFlag = TRUE;

  sheet->SetExpressionRowCol(1, 1, "7");
  a->drawn.clear();
  b->drawn.clear();
  CString error;
  // The sets are compared without pumping messages in between, so both views must have painted by
  // the time this call returns. The edited cell 1,1 is not among the cells drawn.
  EXPECT_TRUE(a->RefreshViews(TRUE, &error));
  EXPECT_TRUE(error.IsEmpty());
  const std::set<Cell> want = {{5, 3}, {5, 4}};  // the formula's row from the formula on
  EXPECT_EQ(a->drawn, want);
  EXPECT_EQ(b->drawn, want);
  EXPECT_STREQ(b->GetComputedValueRowCol(5, 3), "70");
  // The mark is gone although both views drew the cell, so it was cleared only after the second
  // one had used it.
  EXPECT_FALSE(sheet->GetUpdateFlag(5, 3));
  EXPECT_TRUE(a->GetParam()->m_RedrawRanges.IsEmpty());
  doc->OnCloseDocument();
  delete app;
}

}  // namespace
