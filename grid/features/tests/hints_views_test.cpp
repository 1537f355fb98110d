// What another view of the document shows after a change made through one
// view: its current cell, first rows and columns and last visible ones
// follow the shared grid through the hints.
#include "hints_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using HintViewsTest = FeatureTest;

// What a view shows of the shared grid.
struct Shown {
  bool cur = false;
  DWORD row = 0, col = 0;
  DWORD top = 0, left = 0;
  DWORD lastRow = 0, lastCol = 0;
  bool operator==(const Shown& o) const {
    return cur == o.cur && (!cur || (row == o.row && col == o.col)) && top == o.top && left == o.left &&
           lastRow == o.lastRow && lastCol == o.lastCol;
  }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  if (s.cur) os << "current " << s.row << "," << s.col;
  else os << "no current cell";
  return os << ", first " << s.top << "," << s.left << ", last " << s.lastRow << "," << s.lastCol;
}

Shown ShownBy(CGXGridCore* g) {
  Shown s;
  s.cur = g->GetCurrentCell(s.row, s.col);
  s.top = g->GetTopRow();
  s.left = g->GetLeftCol();
  s.lastRow = g->GetLastVisibleRow();
  s.lastCol = g->GetLastVisibleCol();
  return s;
}

// A view whose transfer of the current cell can be made to fail.
class CRefusingView : public CHintSharedView {
  DECLARE_DYNCREATE(CRefusingView)
 public:
  BOOL refuse = FALSE;
  BOOL TransferCurrentCell(BOOL bStore, UINT flags, BOOL bCreateHint) override {
    return CHintSharedView::TransferCurrentCell(bStore, flags, bCreateHint) && !refuse;
  }
};
IMPLEMENT_DYNCREATE(CRefusingView, CHintSharedView)

TEST_F(HintViewsTest, TheOtherViewFollowsRowsColumnsSizesAndCoveredCells) {
  auto* app = new CWinApp("GridHintViews");
  const struct {
    const char* what;
    std::function<void(CGXGridCore*)> change;
    // the other view's new state from its state before
    std::function<void(Shown&)> expect;
  } cases[] = {
      {"rows inserted above the view (it keeps showing its rows)", [](CGXGridCore* g) { g->InsertRows(3, 4); },
       [](Shown& s) { s.row += 4, s.top += 4, s.lastRow += 4; }},
      {"rows inserted below the current cell", [](CGXGridCore* g) { g->InsertRows(20, 2); }, [](Shown&) {}},
      {"columns inserted left of the view", [](CGXGridCore* g) { g->InsertCols(2, 2); },
       [](Shown& s) { s.col += 2, s.left += 2, s.lastCol += 2; }},
      {"rows removed above the view", [](CGXGridCore* g) { g->RemoveRows(2, 4); },
       [](Shown& s) { s.row -= 3, s.top -= 3, s.lastRow -= 3; }},
      {"the current cell's row removed", [](CGXGridCore* g) { g->RemoveRows(9, 11); }, [](Shown& s) { s.cur = false; }},
      {"a column removed left of the view", [](CGXGridCore* g) { g->RemoveCols(1, 1); },
       [](Shown& s) { s.col -= 1, s.left -= 1, s.lastCol -= 1; }},
      {"the current cell's row moved", [](CGXGridCore* g) { g->MoveRows(10, 10, 2); }, [](Shown& s) { s.row = 2; }},
      {"the current cell's column moved", [](CGXGridCore* g) { g->MoveCols(5, 5, 9); }, [](Shown& s) { s.col = 9; }},
      {"rows frozen", [](CGXGridCore* g) { g->SetFrozenRows(8); }, [](Shown& s) { s.top = 9; }},
      {"columns frozen", [](CGXGridCore* g) { g->SetFrozenCols(4); }, [](Shown& s) { s.left = 5; }},
      {"the row count cut below the first row",
       [](CGXGridCore* g) {
         g->StoreRowCount(3);
         g->UpdateChangedRowCount(4, GX_INVALIDATE);
       },
       // the views' proportional bars take the top row back to the last page
       // and a current cell beyond the counts is none
       [](Shown& s) { s.top = 1, s.lastRow = 3, s.cur = false; }},
      {"the column count cut",
       [](CGXGridCore* g) {
         g->StoreColCount(2);
         g->UpdateChangedColCount(3, GX_INVALIDATE);
       },
       [](Shown& s) { s.left = 1, s.lastCol = 2, s.cur = false; }},
      {"rows made higher", [](CGXGridCore* g) { g->SetRowHeight(1, 60, 45); }, [](Shown&) {}},
      {"the default row height", [](CGXGridCore* g) { g->SetDefaultRowHeight(9); }, [](Shown&) {}},
      {"columns made wider", [](CGXGridCore* g) { g->SetColWidth(1, 20, 150); }, [](Shown&) {}},
      {"rows hidden around the first row", [](CGXGridCore* g) { g->HideRows(2, 6); }, [](Shown&) {}},
      {"columns hidden", [](CGXGridCore* g) { g->HideCols(3, 4); }, [](Shown&) {}},
      {"the current cell covered", [](CGXGridCore* g) { g->SetCoveredCellsRowCol(9, 4, 11, 6); },
       [](Shown& s) { s.row = 9, s.col = 4; }},
      {"a scroll outside any splitter", [](CGXGridCore* g) { g->DoScroll(GX_SCROLLDOWN, 3); }, [](Shown&) {}},
      {"a current cell nobody shares", [](CGXGridCore* g) { g->SetCurrentCell(30, 12); }, [](Shown&) {}},
      {"a shared current cell (the view stays where it is)",
       [](CGXGridCore* g) {
         g->GetParam()->m_bSyncCurrentCell = TRUE;
         g->SetCurrentCell(30, 12);
       },
       [](Shown& s) { s.row = 30, s.col = 12; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* doc = new CHintDoc;
    CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
    CHintSharedView* b = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
    ASSERT_TRUE(a && b && a != b && a->GetParam() == b->GetParam());
    a->SetRowCount(60, 0);
    a->SetColCount(20, 0);
    // both views show the same part of the grid, without telling each other
    for (CGXGridCore* g : {static_cast<CGXGridCore*>(a), static_cast<CGXGridCore*>(b)}) {
      ASSERT_TRUE(g->SetCurrentCell(10, 5, GX_INVALIDATE));
      g->SetTopRow(5, GX_INVALIDATE);
      g->SetLeftCol(3, GX_INVALIDATE);
    }
    Shown want = ShownBy(b);
    ASSERT_EQ(want, ShownBy(a));
    a->m_bHintFlag = b->m_bHintFlag = TRUE;
    c.change(a);
    c.expect(want);
    // where the other view starts at the same row (column) as the sender,
    // it shows as far as the sender does
    Shown sender = ShownBy(a);
    if (want.top == sender.top) want.lastRow = sender.lastRow;
    if (want.left == sender.left) want.lastCol = sender.lastCol;
    EXPECT_EQ(ShownBy(b), want);
    doc->OnCloseDocument();
  }
  delete app;
}

TEST_F(HintViewsTest, ATransferSucceedsOnlyWhenEveryOtherViewsTransferDoes) {
  auto* app = new CWinApp("GridHintTransfer");
  auto* doc = new CHintDoc;
  CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  auto* b = dynamic_cast<CRefusingView*>(OpenHintView(doc, RUNTIME_CLASS(CRefusingView)));
  auto* c = dynamic_cast<CRefusingView*>(OpenHintView(doc, RUNTIME_CLASS(CRefusingView)));
  ASSERT_TRUE(a && b && c);
  a->SetRowCount(10, 0);
  a->SetColCount(4, 0);
  a->m_bHintFlag = b->m_bHintFlag = c->m_bHintFlag = TRUE;
  EXPECT_TRUE(a->TransferCurrentCell());
  c->refuse = TRUE;
  EXPECT_FALSE(a->TransferCurrentCell());
  c->refuse = FALSE;
  b->refuse = TRUE;
  EXPECT_FALSE(a->TransferCurrentCell());
  a->m_bHintFlag = FALSE;
  EXPECT_TRUE(a->TransferCurrentCell()) << "nobody asked";
  doc->OnCloseDocument();
  delete app;
}

// A hint made for one id is acted on only by the views with that id; one
// made for -1 by every view.
TEST_F(HintViewsTest, AViewActsOnHintsForItsIdOrForEveryView) {
  auto* app = new CWinApp("GridHintIds");
  auto* doc = new CHintDoc;
  CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  CHintSharedView* b = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  ASSERT_TRUE(a && b);
  a->SetRowCount(60, 0);
  a->SetColCount(10, 0);
  a->m_bHintFlag = b->m_bHintFlag = TRUE;
  b->m_nHintId = 7;
  a->SetFrozenRows(3);
  EXPECT_EQ(a->GetTopRow(), 4u);
  EXPECT_EQ(b->GetTopRow(), 1u) << "made for id 0";
  a->m_nHintId = 7;
  a->SetFrozenRows(5);
  EXPECT_EQ(b->GetTopRow(), 6u) << "made for id 7";
  CGXGridHint everyone(15, -1);  // the frozen-rows hint
  everyone.nRow1 = 5;
  a->GetParam()->m_nFrozenRows = 8;
  EXPECT_EQ(b->OnGridUpdate(nullptr, 0, &everyone), 1);
  EXPECT_EQ(b->GetTopRow(), 9u);
  doc->OnCloseDocument();
  delete app;
}

// Panes in one pane row share their first row, panes in one pane column
// their first column: a scroll reaches the pane that shares what moved.
TEST_F(HintViewsTest, AScrollMovesThePaneThatSharesTheScrolledRowsOrColumns) {
  auto* app = new CWinApp("GridHintScroll");
  auto* doc = new CHintDoc;
  auto* frame = new CGridSplitFrame;
  ASSERT_TRUE(OpenFrame(app, doc, RUNTIME_CLASS(CHintSharedView), frame));
  CSplitterWnd& split = frame->m_split;
  auto pane = [&](int r, int c) { return dynamic_cast<CGXGridView*>(split.GetPane(r, c)); };
  ASSERT_NE(pane(0, 0), nullptr);
  pane(0, 0)->SetRowCount(200, 0);
  pane(0, 0)->SetColCount(40, 0);
  ASSERT_TRUE(split.SplitRow(250));
  ASSERT_TRUE(pane(1, 0));
  pane(0, 0)->m_bHintFlag = pane(1, 0)->m_bHintFlag = TRUE;
  // one pane column: no pane shares the upper pane's rows
  ASSERT_TRUE(pane(0, 0)->DoScroll(GX_SCROLLDOWN, 4));
  EXPECT_EQ(pane(1, 0)->GetTopRow(), 1u);
  ASSERT_TRUE(split.SplitColumn(300));
  ASSERT_TRUE(pane(0, 1) && pane(1, 1));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) pane(r, c)->m_bHintFlag = TRUE;
  const struct {
    int direction;
    DWORD count;
  } scrolls[] = {{GX_SCROLLDOWN, 12}, {GX_SCROLLUP, 5}, {GX_SCROLLRIGHT, 9}, {GX_SCROLLLEFT, 2}};
  for (const auto& s : scrolls) {
    SCOPED_TRACE(s.direction);
    CGXGridView* from = pane(1, 1);
    DWORD otherTop = pane(0, 1)->GetTopRow(), otherLeft = pane(1, 0)->GetLeftCol();
    ASSERT_TRUE(from->DoScroll(s.direction, s.count));
    bool rows = s.direction == GX_SCROLLUP || s.direction == GX_SCROLLDOWN;
    // the pane beside follows the rows, the pane above the columns
    if (rows) {
      EXPECT_EQ(pane(1, 0)->GetTopRow(), from->GetTopRow());
      EXPECT_EQ(pane(0, 1)->GetTopRow(), otherTop);
    } else {
      EXPECT_EQ(pane(0, 1)->GetLeftCol(), from->GetLeftCol());
      EXPECT_EQ(pane(1, 0)->GetLeftCol(), otherLeft);
    }
  }
  EXPECT_EQ(pane(1, 0)->GetTopRow(), 8u);
  EXPECT_EQ(pane(0, 1)->GetLeftCol(), 8u);
  app->m_pMainWnd = nullptr;
  doc->OnCloseDocument();
  delete app;
}

}  // namespace
