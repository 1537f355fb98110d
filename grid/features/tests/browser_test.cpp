// The record-browsing grid's field of a column: the column's index after the
// header columns, following a column index of the grid's own.
#include "fixture.h"

#include <grid/gxbrowser.h>

#include <gtest/gtest.h>

namespace {

class BrowserTest : public FeatureTest {};

// A browser whose columns were moved: shown column c holds column index 5 - c.
class CMovedColumnsBrowser : public CGXBrowserGrid {
 public:
  DWORD GetColIndex(DWORD nCol) override { return nCol == 0 ? 0 : 5 - nCol; }
};

TEST_F(BrowserTest, FieldFromColumnFollowsTheColumnIndexAfterTheHeaders) {
  auto* g = static_cast<CGXBrowserGrid*>(GridTest::MakeGrid(3, 4, 640, 480, new CGXBrowserGrid));
  EXPECT_EQ(g->GetFieldFromCol(1), 0);
  EXPECT_EQ(g->GetFieldFromCol(4), 3);
  EXPECT_LT(g->GetFieldFromCol(0), 0);
  g->GetParam()->m_nHeaderCols = 1;
  EXPECT_EQ(g->GetFieldFromCol(2), 0);
  auto* moved = static_cast<CGXBrowserGrid*>(GridTest::MakeGrid(3, 4, 640, 480, new CMovedColumnsBrowser));
  EXPECT_EQ(moved->GetFieldFromCol(1), 3);
  EXPECT_EQ(moved->GetFieldFromCol(4), 0);
}

}  // namespace
