// Update hints between the views of one document: a change made through one
// view reaches the other view's grid as the same update operation, and
// only while the hint flag is set.
#include "hints_fixture.h"

#include <grid/gxtabint.h>
#include <grid/gxwnd.h>
#include <platform/views.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A view of the document's grid that notes the update operations it runs
// for another view (those called without sending a hint).
class CHintView : public CHintSharedView {
  DECLARE_DYNCREATE(CHintView)
 public:
  // A set, so an operation run twice for one change counts once; names pile up until the test
  // clears it.
  std::set<std::string> heard;
  // Calls that ask for a hint are skipped, so a change started in this view leaves heard as it
  // was.
  void Note(const char* what, BOOL bCreateHint) {
    if (!bCreateHint) heard.insert(what);
  }
  // This override and those below note the call first, then pass their arguments on unchanged to
  // CGXGridView, so the grid still does the real update that the later checks look at.
  void UpdateChangedRowCount(DWORD a, UINT f, BOOL h) override {
    Note("row count", h);
    CGXGridView::UpdateChangedRowCount(a, f, h);
  }
  void UpdateChangedColCount(DWORD a, UINT f, BOOL h) override {
    Note("column count", h);
    CGXGridView::UpdateChangedColCount(a, f, h);
  }
  void UpdateChangedRowHeights(DWORD a, DWORD b, const int* o, UINT f, BOOL h) override {
    Note("row heights", h);
    CGXGridView::UpdateChangedRowHeights(a, b, o, f, h);
  }
  void UpdateChangedColWidths(DWORD a, DWORD b, const int* o, UINT f, BOOL h) override {
    Note("column widths", h);
    CGXGridView::UpdateChangedColWidths(a, b, o, f, h);
  }
  void UpdateFrozenRows(DWORD a, DWORD b, UINT f, BOOL h) override {
    Note("frozen rows", h);
    CGXGridView::UpdateFrozenRows(a, b, f, h);
  }
  void UpdateFrozenCols(DWORD a, DWORD b, UINT f, BOOL h) override {
    Note("frozen columns", h);
    CGXGridView::UpdateFrozenCols(a, b, f, h);
  }
  void UpdateStyleRange(const CGXCellRange& r, const CGXStyle* s, int m, int t, UINT f, BOOL h) override {
    Note("styles", h);
    CGXGridView::UpdateStyleRange(r, s, m, t, f, h);
  }
  BOOL StoreZoom(int z, BOOL h) override {
    Note("zoom stored", h);
    return CGXGridView::StoreZoom(z, h);
  }
  void UpdateZoom(int z, UINT f, BOOL h) override {
    Note("zoom", h);
    CGXGridView::UpdateZoom(z, f, h);
  }
  void UpdateReadOnly(BOOL b, BOOL h) override {
    Note("read-only", h);
    CGXGridView::UpdateReadOnly(b, h);
  }
  void UpdateBaseStyle(WORD id, UINT f, BOOL h) override {
    Note("base style", h);
    CGXGridView::UpdateBaseStyle(id, f, h);
  }
  void UpdateProperties(UINT f, BOOL h) override {
    Note("properties", h);
    CGXGridView::UpdateProperties(f, h);
  }
  void UpdateStylesMap(UINT f, BOOL h) override {
    Note("styles table", h);
    CGXGridView::UpdateStylesMap(f, h);
  }
  void UpdateMoveDataRows(const CGXCellRange& r, UINT f, BOOL h) override {
    Note("sorted rows", h);
    CGXGridView::UpdateMoveDataRows(r, f, h);
  }
  void UpdateMoveDataCols(const CGXCellRange& r, UINT f, BOOL h) override {
    Note("sorted columns", h);
    CGXGridView::UpdateMoveDataCols(r, f, h);
  }
  void PrepareChangeSelection(POSITION p, DWORD t, DWORD l, DWORD b, DWORD r, BOOL h) override {
    Note("selection changing", h);
    CGXGridView::PrepareChangeSelection(p, t, l, b, r, h);
  }
  void DoneChangeSelection(BOOL h) override {
    Note("selection cleared", h);
    CGXGridView::DoneChangeSelection(h);
  }
  void UpdateSelectRange(const CGXCellRange& r, const CGXRangeList* o, BOOL h) override {
    Note("selection", h);
    CGXGridView::UpdateSelectRange(r, o, h);
  }
  BOOL UpdateCoveredCellsRowCol(DWORD t, DWORD l, DWORD b, DWORD r, UINT f, BOOL h) override {
    Note("covered cells", h);
    return CGXGridView::UpdateCoveredCellsRowCol(t, l, b, r, f, h);
  }
  BOOL UpdateFloatedCells(DWORD t, DWORD l, DWORD b, DWORD r, UINT f, BOOL h) override {
    Note("floated cells", h);
    return CGXGridView::UpdateFloatedCells(t, l, b, r, f, h);
  }
  BOOL UpdateMergedCells(DWORD t, DWORD l, DWORD b, DWORD r, UINT f, BOOL h) override {
    Note("merged cells", h);
    return CGXGridView::UpdateMergedCells(t, l, b, r, f, h);
  }
  BOOL LockExcelLikeFrame(BOOL b, BOOL h) override {
    Note("frame lock", h);
    return CGXGridView::LockExcelLikeFrame(b, h);
  }
  // the ranges redrawn without sending a hint
  std::vector<CGXCellRange> redrawn;
  using CGXGridView::RedrawRowCol;
  // Overrides the range overload only; the using declaration keeps the other overloads callable on
  // this class. Ranges go into a vector, not a set, because the test checks how many redraws
  // arrived.
  void RedrawRowCol(const CGXCellRange& r, UINT f, BOOL h) override {
    if (!h) redrawn.push_back(r);
    CGXGridView::RedrawRowCol(r, f, h);
  }
};
IMPLEMENT_DYNCREATE(CHintView, CHintSharedView)

// Sheet tabs that note the names written onto them.
class NotedTabs : public CGXAbstractTabWndInterface {
 public:
  CString written;
  // bSet tells writing from reading: a read leaves name as the caller passed it and written
  // unchanged.
  void AccessTabName(CWnd*, CString& name, BOOL bSet) override {
    if (bSet) written = name;
  }
  // Only index 2 has a name, so finding "Rates" in written shows that this index reached the
  // lookup.
  CString GetTabNameAt(CWnd*, int nTab) override { return nTab == 2 ? "Rates" : ""; }
};

using HintsTest = FeatureTest;

CHintView* OpenView(CHintDoc* doc) { return dynamic_cast<CHintView*>(OpenHintView(doc, RUNTIME_CLASS(CHintView))); }

TEST_F(HintsTest, ASecondViewFollowsEveryChangeMadeThroughTheFirst) {
  auto* app = new CWinApp("GridHintsBoth");
  auto* doc = new CHintDoc;
  CHintView* a = OpenView(doc);
  CHintView* b = OpenView(doc);
  ASSERT_TRUE(a && b && a != b);
  ASSERT_EQ(a->GetParam(), b->GetParam());
  a->SetRowCount(40, 0);
  a->SetColCount(8, 0);
  // Gives the sort work to do: row 1 gets (40 - 1) % 26 = 13, an "n", while rows 14 and 40 give 0,
  // an "a".
  for (DWORD r = 1; r <= 40; ++r) a->SetValueRange(CGXCellRange(r, 1), CString(char('a' + (40 - r) % 26)), 0, 0);
  // without the hint flag the other view hears nothing
  a->SetRowHeight(3, 3, 30);
  // Covers the counts and values set above as well as the row height, as b->heard has not been
  // cleared since b was made.
  EXPECT_TRUE(b->heard.empty());
  // b gets the flag too, so that an echo from b could reach a and the check on a->heard means
  // something.
  a->m_bHintFlag = b->m_bHintFlag = TRUE;
  auto* tabs = new NotedTabs;
  // Ownership passes to the application data; tabs stays as a plain pointer for reading written
  // and is valid until the reset near the end.
  GXGetAppData()->m_pTabWndInt.reset(tabs);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::alphanumeric;
  // The cases run in order on one grid and build on each other: "selection changing" takes a
  // position from m_SelRects, so it needs the SelectRange case before it, and read-only is
  // switched off again before further changes. heard lists names that must turn up, not the only
  // ones allowed.
  const struct {
    std::set<std::string> heard;
    std::function<void(CGXGridCore*)> change;
  } cases[] = {
      {{"row count"}, [](CGXGridCore* g) { g->UpdateChangedRowCount(30, GX_INVALIDATE); }},
      {{"column count"}, [](CGXGridCore* g) { g->UpdateChangedColCount(6, GX_INVALIDATE); }},
      {{"row heights"}, [](CGXGridCore* g) { g->SetRowHeight(4, 6, 40); }},
      {{"row heights"}, [](CGXGridCore* g) { g->SetDefaultRowHeight(22); }},
      {{"column widths"}, [](CGXGridCore* g) { g->SetColWidth(2, 2, 90); }},
      {{"frozen rows"}, [](CGXGridCore* g) { g->SetFrozenRows(2); }},
      {{"frozen columns"}, [](CGXGridCore* g) { g->SetFrozenCols(1); }},
      {{"styles"}, [](CGXGridCore* g) { g->SetValueRange(CGXCellRange(5, 3), "shared"); }},
      {{"zoom stored", "zoom"}, [](CGXGridCore* g) { g->SetZoom(150); }},
      {{"read-only"}, [](CGXGridCore* g) { g->SetReadOnly(TRUE); }},
      {{"read-only"}, [](CGXGridCore* g) { g->SetReadOnly(FALSE); }},
      {{"base style"}, [](CGXGridCore* g) { g->ChangeColHeaderStyle(CGXStyle().SetTextColor(RGB(160, 0, 0))); }},
      {{"properties"}, [](CGXGridCore* g) { g->UpdateProperties(); }},
      {{"styles table"}, [](CGXGridCore* g) { g->UpdateStylesMap(); }},
      {{"sorted rows"}, [&](CGXGridCore* g) { g->SortRows(CGXCellRange().SetTable(), keys); }},
      {{"selection"}, [](CGXGridCore* g) { g->SelectRange(CGXCellRange(2, 2, 3, 3)); }},
      {{"selection changing"},
       [](CGXGridCore* g) { g->SetSelection(g->GetParam()->m_SelRects.GetTailPosition(), 2, 2, 5, 5); }},
      {{"selection cleared"}, [](CGXGridCore* g) { g->SetSelection(nullptr); }},
      {{"covered cells"}, [](CGXGridCore* g) { g->SetCoveredCellsRowCol(8, 2, 9, 3); }},
      {{"floated cells"}, [](CGXGridCore* g) { g->UpdateFloatedCells(3, 1, 3, 4, GX_INVALIDATE); }},
      {{"merged cells"}, [](CGXGridCore* g) { g->UpdateMergedCells(3, 1, 5, 1, GX_INVALIDATE); }},
      {{"frame lock"}, [](CGXGridCore* g) { g->LockExcelLikeFrame(TRUE); }},
  };
  for (const auto& c : cases) {
    // b starts afresh for each case, but a->heard is not cleared, so one echo would fail its own
    // case and every later one.
    b->heard.clear();
    c.change(a);
    for (const std::string& h : c.heard) EXPECT_TRUE(b->heard.count(h)) << h;
    EXPECT_TRUE(a->heard.empty()) << "the sender hears nothing back";
  }
  // a range redrawn with a hint is redrawn by its four edges and flags in
  // the other view, which sends nothing back
  b->redrawn.clear();
  a->redrawn.clear();
  a->RedrawRowCol(4, 2, 6, 3, GX_INVALIDATE, TRUE);
  // Stops the test on a wrong count, since redrawn[0] below needs an element.
  ASSERT_EQ(b->redrawn.size(), 1u);
  EXPECT_TRUE(b->redrawn[0] == CGXCellRange(4, 2, 6, 3));
  EXPECT_TRUE(a->redrawn.empty());
  // what the other view shows follows too
  EXPECT_EQ(b->GetZoom(), 150);
  // Rows 1 and 2 were frozen by a case above, so the first row that can scroll is 3.
  EXPECT_GE(b->GetTopRow(), 3u) << "below the frozen rows";
  // This is the "a" from row 14 or 40; before the sort, row 1 held "n".
  EXPECT_EQ(b->GetValueRowCol(1, 1), "a") << "sorted";
  // a sheet renamed through its tab renames the other view's tab
  a->OnSheetNameChanged(2);
  EXPECT_STREQ(tabs->written, "Rates");
  // a view of another splitter keeps its zoom while floating cells are off
  CSplitterWnd other;
  // From here b names a splitter that a does not. The pointer is to a local object, so it has to
  // go back to null before the views are closed and other goes out of scope.
  b->m_pSplitterWnd = &other;
  a->SetZoom(80);
  EXPECT_EQ(b->GetZoom(), 150);
  a->GetParam()->m_wFloatCellsMode = 1;
  // 90 differs from both a's 80 and b's 150, so b can only have it from this call.
  a->SetZoom(90);
  EXPECT_EQ(b->GetZoom(), 90) << "floating cells: every view";
  b->m_pSplitterWnd = nullptr;
  a->GetParam()->m_wFloatCellsMode = 0;
  // Destroys the NotedTabs; tabs must not be used from here on.
  GXGetAppData()->m_pTabWndInt.reset();
  // Closing the document destroys its frames and views and then the document itself, so doc is not
  // deleted here; the application object goes last.
  doc->OnCloseDocument();
  delete app;
}

}  // namespace
