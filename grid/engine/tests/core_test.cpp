// Library state, factory, style composition, row and column operations,
// sizes and zoom.
#include "fixture.h"

#include <grid/gxbitmap.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxlongop.h>
#include <grid/gxnumfmt.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <platform/locale.h>
#include <platform/msgbox.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A core without a window: an explicit grid rectangle stands in.
class HeadlessGrid : public CGXGridCore {
 public:
  HeadlessGrid(DWORD rows, DWORD cols) {
    CRect r(0, 0, 640, 480);
    SetGridRect(TRUE, &r);
    Initialize();
    SetRowCount(rows, 0);
    SetColCount(cols, 0);
  }
};

using GridCoreTest = GridTest;

// The current cell is none while the grid prints, unless the caller asks
// past the printing; a row or column of GX_INVALID matches any.
TEST_F(GridCoreTest, TheCurrentCellIsHiddenWhilePrintingUnlessAsked) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  ASSERT_TRUE(g->SetCurrentCell(2, 3));
  const DWORD kAny = CGXGridCore::GX_INVALID;
  struct Case {
    BOOL printing, ignore;
    DWORD row, col;
    BOOL is;
  } cases[] = {
      {FALSE, FALSE, 2, 3, TRUE},     {FALSE, FALSE, 2, 4, FALSE},      {FALSE, FALSE, kAny, 3, TRUE},
      {FALSE, FALSE, 2, kAny, TRUE},  {FALSE, FALSE, 3, kAny, FALSE},   {FALSE, FALSE, kAny, kAny, TRUE},
      {TRUE, FALSE, 2, 3, FALSE},     {TRUE, FALSE, kAny, kAny, FALSE}, {TRUE, TRUE, 2, 3, TRUE},
      {TRUE, TRUE, kAny, kAny, TRUE},
  };
  for (const Case& c : cases) {
    g->SetPrinting(c.printing);
    EXPECT_EQ(g->IsCurrentCell(c.row, c.col, c.ignore), c.is) << c.printing << c.ignore << " " << c.row << "," << c.col;
    DWORD r = 0, col = 0;
    EXPECT_EQ(g->GetCurrentCell(r, col, c.ignore), !c.printing || c.ignore) << c.printing << c.ignore;
    EXPECT_EQ(std::make_pair(r, col), std::make_pair(2u, 3u));
    g->SetPrinting(FALSE);
  }
  EXPECT_TRUE(g->IsCurrentCell(2, 3));
  // a current cell beyond the counts is none
  g->SetRowCount(1, 0);
  EXPECT_FALSE(g->IsCurrentCell(kAny, kAny));
}

// A program's style class: values lose their surrounding blanks, and
// copies are counted.
class TrimmingStyle : public CGXStyle {
 public:
  static inline int values = 0, copies = 0;
  using CGXStyle::SetValue;
  CGXStyle& SetValue(LPCTSTR psz) override {
    ++values;
    CString s = psz ? psz : "";
    s.Trim();
    return CGXStyle::SetValue((LPCTSTR)s);
  }
  CGXStyle& operator=(const CGXStyle& other) override {
    ++copies;
    return CGXStyle::operator=(other);
  }
  CGXStyle* Clone() const override { return new TrimmingStyle(*this); }
};

class TrimmingGrid : public CGXGridWnd {
 public:
  CGXStyle* CreateStyle() override { return new TrimmingStyle; }
  void RecycleStyle(CGXStyle* p) override { delete p; }
};

// The grid's own work styles are of the program's class: the values it is
// given and the styles composed into them pass through its operations.
TEST_F(GridCoreTest, TheGridsWorkStylesAreOfTheProgramsStyleClass) {
  CGXGridWnd* g = MakeGrid(4, 3, 400, 300, new TrimmingGrid);
  TrimmingStyle::values = TrimmingStyle::copies = 0;
  ASSERT_TRUE(g->SetValueRange(CGXCellRange(1, 1, 2, 2), "  spaced  ", 0, 0));
  EXPECT_GT(TrimmingStyle::values, 0);
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "spaced");
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_GT(TrimmingStyle::copies, 0) << "the cells' styles are composed into the program's styles";
}

// Values stored as whole numbers, ranges redrawn by their four edges and
// whole cells copied under the cells' names.
TEST_F(GridCoreTest, NumbersRedrawsAndCopiesByTheCellsNames) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  ASSERT_TRUE(g->SetValueRangeLong(CGXCellRange(1, 1, 2, 2), -42));
  EXPECT_EQ(g->GetValueRowCol(2, 2), "-42");
  EXPECT_EQ(g->LookupStyleRowCol(1, 1).GetValueType(), 1u);
  // the rectangle of the range is what is invalidated
  g->UpdateWindow();
  g->RedrawRowCol(2, 1, 3, 2, GX_INVALIDATE);
  CRect dirty;
  ASSERT_TRUE(g->GetUpdateRect(&dirty));
  CRect expected = g->CalcCellRect(2, 1);
  expected.UnionRect(expected, g->CalcCellRect(3, 2));
  EXPECT_TRUE(CRect().IntersectRect(dirty, expected));
  EXPECT_FALSE(dirty.PtInRect(g->CalcCellRect(6, 4).CenterPoint()));
  g->UpdateWindow();
  // copying whole cells is the range list's copy
  CGXRangeList list;
  list.AddTail(new CGXCellRange(1, 1, 2, 2));
  EXPECT_EQ(g->CopyCellsRange(list, TRUE), g->CopyRangeList(list, TRUE));
}

// The styles a change replaces, saved with the caller's long operation
// showing the progress: the same as without it.
TEST_F(GridCoreTest, StylesAreCollectedUnderTheCallersLongOperation) {
  CGXGridWnd* g = MakeGrid(50, 5, 400, 300);
  g->SetValueRange(CGXCellRange(2, 2, 40, 4), "x");
  CGXLongOperation op;
  std::unique_ptr<CObArray> with(g->CollectRangeStyles(CGXCellRange(1, 1, 40, 4), 0, &op));
  std::unique_ptr<CObArray> without(g->CollectRangeStyles(CGXCellRange(1, 1, 40, 4), 0));
  ASSERT_TRUE(with && without);
  ASSERT_EQ(with->GetSize(), 160);
  ASSERT_EQ(with->GetSize(), without->GetSize());
  for (INT_PTR i = 0; i < with->GetSize(); ++i) {
    EXPECT_EQ(with->GetAt(i) != nullptr, without->GetAt(i) != nullptr) << i;
    delete with->GetAt(i);
    delete without->GetAt(i);
  }
}

// The grid takes the cursor of its own client area only.
TEST_F(GridCoreTest, TheGridSetsTheCursorOfItsOwnClientAreaOnly) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  EXPECT_TRUE(g->OnGridSetCursor(g, HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(g->OnGridSetCursor(g, HTCAPTION, WM_MOUSEMOVE));
  EXPECT_FALSE(g->OnGridSetCursor(m_frame.get(), HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(g->OnGridSetCursor(nullptr, HTCLIENT, WM_MOUSEMOVE));
}

TEST_F(GridCoreTest, FactoryMakesCellsByIdAndEveryUnknownIdGetsTheEditCell) {
  struct Case {
    WORD id;
    const CRuntimeClass* cls;  // null: no control
    UINT madeId;               // the control's own id
    bool tip;                  // it shows a cell tip
  } cases[] = {
      {GX_IDS_CTRL_EDIT, RUNTIME_CLASS(CGXEditControl), GX_IDS_CTRL_EDIT, true},
      {GX_IDS_CTRL_STATIC, RUNTIME_CLASS(CGXStatic), 0, true},
      {GX_IDS_CTRL_HEADER, RUNTIME_CLASS(CGXHeader), 0, true},
      {12345, RUNTIME_CLASS(CGXEditControl), GX_IDS_CTRL_EDIT, true},
      {52530, RUNTIME_CLASS(CGXEditControl), GX_IDS_CTRL_EDIT, true},
      {GX_IDS_CTRL_RICHEDIT, nullptr, 0, false},
      {GX_IDS_CTRL_BROWSEARROWHEADER, nullptr, 0, false},
  };
  HeadlessGrid g(5, 5);
  CGXControlFactory f;
  for (const Case& c : cases) {
    std::unique_ptr<CGXControl> p(f.MakeCellControl(c.id, &g));
    if (c.id == GX_IDS_CTRL_RICHEDIT) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetCellTip(), nullptr) << "the rich edit cell shows no tip";
      continue;
    }
    if (!c.cls) {
      EXPECT_EQ(p, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, c.cls->m_lpszClassName) << c.id;
    if (c.madeId) {
      auto* edit = dynamic_cast<CGXEditControl*>(p.get());
      ASSERT_NE(edit, nullptr) << c.id;
      EXPECT_EQ(edit->GetID(), c.madeId) << c.id;
    }
    EXPECT_EQ(p->GetCellTip() != nullptr, c.tip) << c.id;
  }
}

// A grid starts only in a program that started the grid library.
TEST_F(GridCoreTest, AGridNeedsTheLibrarysWindowClass) {
  class Bare : public CGXGridCore {};
  ASSERT_TRUE(::UnregisterClass("GXWND", AfxGetInstanceHandle()));
  Bare g;
  bool refused = false;
  try {
    g.Initialize();
  } catch (CNotSupportedException* e) {
    e->Delete();
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(g.IsInitialized());
  InitGridLibrary();
  g.Initialize();
  EXPECT_TRUE(g.IsInitialized());
}

// The control names come into a styles table only when asked for: a new
// grid's table has none of the factory's list; the list ends with 20132.
TEST_F(GridCoreTest, ControlNamesAreRegisteredOnlyWhenAsked) {
  HeadlessGrid g(3, 3);
  CGXStylesMap* styles = g.GetParam()->GetStylesMap();
  CString name;
  EXPECT_FALSE(styles->LookupControlName(GX_IDS_CTRL_TEXTFIT, name));
  CGXControlFactory().RegisterControlIds(styles);
  for (WORD id : {GX_IDS_CTRL_EDIT, GX_IDS_CTRL_TEXTFIT, GX_IDS_CTRL_BITMAP, GX_IDS_CTRL_BROWSEARROWHEADER})
    EXPECT_TRUE(styles->LookupControlName(id, name)) << id;
}

// The editable tabbed drop-down's window is a plain drop-down combo box.
TEST_F(GridCoreTest, TheEditableTabbedDropDownIsAPlainDropDown) {
  CGXGridWnd* g = MakeGrid(5, 5, 400, 300);
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetControlId(GX_IDS_CTRL_CBS_TABBED_DROPDOWN));
  ASSERT_TRUE(g->SetCurrentCell(2, 2, GX_UPDATENOW | GX_ACTIVATECELL));
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c);
  CWnd* w = c->GetWndPtr();
  ASSERT_TRUE(w && w->m_hWnd);
  EXPECT_EQ(w->GetStyle() & 3, DWORD(CBS_DROPDOWN));
  EXPECT_FALSE(w->GetStyle() & CBS_AUTOHSCROLL);
}

// A grid can change what its cells sort by and the block a cell is measured
// in; the grid window's parent counts as a sheet host only when registered.
TEST_F(GridCoreTest, SortTextsBlocksAndTheRegisteredParentAreTheGrids) {
  class OwnGrid : public CGXGridWnd {
   public:
    BOOL GetControlText(CGXControl*, DWORD nRow, DWORD, const CGXSortInfo&, const CGXStyle&, CString& text) override {
      text.Format("%02u", 20 - nRow);  // the rows sort the other way round
      return TRUE;
    }
    CGXCellRange* GetCellRangeRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) override {
      if (nRow != 2 || nCol != 2) return CGXGridWnd::GetCellRangeRowCol(nRow, nCol, range);
      range = CGXCellRange(2, 2, 2, 3);
      return &range;
    }
  };
  CGXGridWnd* g = MakeGrid(5, 4, 400, 300, new OwnGrid);
  for (DWORD r = 1; r <= 5; ++r) g->SetValueRange(CGXCellRange(r, 1), CString('a' + char(r - 1)));
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::alphanumeric;
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetRows(1, 5), keys));
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "e");
  EXPECT_STREQ(g->GetValueRowCol(5, 1), "a");
  // the size of a cell measured in a block of two columns
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CGXStyle wrapped;
  wrapped.SetValue("one two three four five six seven").SetWrapText(TRUE);
  CGXControl* c = g->GetRegisteredControl(GX_IDS_CTRL_STATIC);
  EXPECT_LT(c->CalcSize(&dc, 2, 2, wrapped, &g->GetStandardStyle(), TRUE).cy,
            c->CalcSize(&dc, 3, 2, wrapped, &g->GetStandardStyle(), TRUE).cy);
  // the parent
  EXPECT_EQ(g->FindRegisteredParent(), nullptr);
  GXGetAppData()->AddParentWindowClass(m_frame->GetRuntimeClass());
  EXPECT_EQ(g->FindRegisteredParent(), m_frame.get());
}

TEST_F(GridCoreTest, WithoutFactoryEveryFeatureIsAbsentAndCellsStillDraw) {
  GXResetLibraryState();  // no InitGridLibrary: no factory
  HeadlessGrid g(3, 3);
  EXPECT_EQ(g.m_pHideCellsImp, nullptr);
  EXPECT_EQ(g.m_pUserResizeImp, nullptr);
  EXPECT_FALSE(g.CanUserResize());
  EXPECT_FALSE(g.IsRowHidden(2));
  EXPECT_FALSE(g.HideRows(1, 2));
  // a control id nobody can make still gets a control to draw with
  EXPECT_NE(g.GetRegisteredControl(GX_IDS_CTRL_BROWSEARROWHEADER), nullptr);
  // before the grid is set up, the first control a program registers is the
  // default one, the next only when it is named so
  CGXGridCore bare;
  auto* first = new CGXStatic(&bare);
  auto* second = new CGXStatic(&bare);
  bare.RegisterControl(GX_IDS_CTRL_STATIC, first, FALSE, FALSE);
  bare.RegisterControl(GX_IDS_CTRL_HEADER, second, FALSE, FALSE);
  EXPECT_EQ(bare.GetRegisteredControl(0), first);
  EXPECT_EQ(bare.GetRegisteredControl(GX_IDS_CTRL_BROWSEARROWHEADER), first);
  auto* third = new CGXStatic(&bare);
  bare.RegisterControl(GX_IDS_CTRL_EDIT, third, TRUE, FALSE);
  EXPECT_EQ(bare.GetRegisteredControl(0), third);
}

TEST_F(GridCoreTest, SecondStartReplacesTheFactoryAndTheRegistryForgetsTheLastGrid) {
  CGXAbstractControlFactory* first = GXGetAppData()->m_pControlFactory.get();
  InitGridLibrary();
  EXPECT_NE(GXGetAppData()->m_pControlFactory.get(), nullptr);
  EXPECT_NE(GXGetAppData()->m_pControlFactory.get(), first);
  const void* key = nullptr;
  {
    HeadlessGrid g(2, 2);
    key = g.GetParam();
    EXPECT_EQ(GXGetAppData()->FindFirstGrid(key), &g);
  }
  EXPECT_EQ(GXGetAppData()->m_mapGrids.count(key), 0u);
}

TEST_F(GridCoreTest, ComposedHeaderTexts) {
  HeadlessGrid g(10, 800);
  struct Case {
    DWORD row, col;
    const char* text;
  } cases[] = {{0, 1, "A"}, {0, 26, "Z"}, {0, 27, "AA"}, {0, 702, "ZZ"}, {0, 703, "AAA"}, {5, 0, "5"}, {0, 0, ""}};
  for (const Case& c : cases) EXPECT_STREQ(g.GetComposedValueRowCol(c.row, c.col), c.text) << c.row << "," << c.col;
  EXPECT_STREQ(CGXGridCore::GetColumnLetters(0xFFFFFFFF), "MWLQKWU");
  // a stored value wins over the generated text; headers can be switched off
  g.SetValueRange(CGXCellRange(0, 2), "Rate");
  EXPECT_STREQ(g.GetComposedValueRowCol(0, 2), "Rate");
  g.GetParam()->m_bNumberedRowHeaders = FALSE;
  EXPECT_STREQ(g.GetComposedValueRowCol(5, 0), "");
}

TEST_F(GridCoreTest, HeightsAreStoredInUnitsOfTheStandardFont) {
  HeadlessGrid g(10, 10);
  CGXGridCoreTestPeer::SetFontMetrics(g, 10, 15);  // the fallback metrics
  g.StoreRowHeight(4, 18);
  LONG units = 0;
  ASSERT_TRUE(g.GetParam()->m_RowHeights.Lookup(4, units));
  EXPECT_EQ(units, 1188);
  EXPECT_EQ(g.GetRowHeight(4), 18);
  EXPECT_EQ(g.GetDefaultRowHeight(), 18);  // 1200 units
  EXPECT_EQ(g.GetRowHeight(0), 21);        // 1400 units
  EXPECT_EQ(g.GetColWidth(0), 60);
  EXPECT_EQ(g.GetColWidth(1), 100);
  g.StoreRowHeight(4, -1);  // back to the default
  EXPECT_FALSE(g.GetParam()->m_RowHeights.Lookup(4, units));
  // degenerate and huge metrics never divide by zero
  for (int m : {0, 1, 999, 1000, 5000}) {
    CGXGridCoreTestPeer::SetFontMetrics(g, m, m);
    EXPECT_GE(g.UnitsToHeight(g.HeightToUnits(20)), 0) << m;
    EXPECT_GE(g.UnitsToWidth(g.WidthToUnits(20)), 0) << m;
  }
  CGXGridCoreTestPeer::SetFontMetrics(g, 10, 15);
  EXPECT_TRUE(g.SetRowHeight(5, 0, 20));
  EXPECT_EQ(g.GetRowHeight(5), 20);
  EXPECT_EQ(g.GetRowHeight(6), 18);
  EXPECT_TRUE(g.SetRowHeight(2, 3, 0x7FFFFFFF));  // huge: capped, no overflow
  EXPECT_GT(g.GetRowHeight(2), 0);
}

TEST_F(GridCoreTest, InsertMovesTheCurrentCellAndTheHeightKeys) {
  HeadlessGrid g(10, 3);
  CGXGridCoreTestPeer::SetFontMetrics(g, 10, 15);
  g.StoreRowHeight(5, 30);
  ASSERT_TRUE(g.SetCurrentCell(4, 1, 0));
  ASSERT_TRUE(g.InsertRows(3, 2));
  DWORD r = 0, c = 0;
  ASSERT_TRUE(g.GetCurrentCell(r, c));
  EXPECT_EQ(r, 6u);
  EXPECT_EQ(c, 1u);
  EXPECT_EQ(g.GetRowHeight(7), g.UnitsToHeight(g.HeightToUnits(30)));
  EXPECT_EQ(g.GetRowCount(), 12u);
  // removing rows below leaves it; removing its row leaves no current cell
  ASSERT_TRUE(g.RemoveRows(9, 10));
  ASSERT_TRUE(g.GetCurrentCell(r, c));
  EXPECT_EQ(r, 6u);
  ASSERT_TRUE(g.RemoveRows(6, 6));
  EXPECT_FALSE(g.GetCurrentCell(r, c));
}

// What the status line shows while the data object inserts or removes.
class StatusData : public CGXData {
 public:
  std::vector<std::string> seen;
  std::string Status() const {
    const GX_LONGOP_STATE& s = GXGetLongOperationState();
    return s.levelText[s.nLevel];
  }
  BOOL InsertRows(DWORD r, DWORD n) override { return seen.push_back(Status()), CGXData::InsertRows(r, n); }
  BOOL InsertCols(DWORD c, DWORD n) override { return seen.push_back(Status()), CGXData::InsertCols(c, n); }
  BOOL RemoveRows(DWORD a, DWORD b) override { return seen.push_back(Status()), CGXData::RemoveRows(a, b); }
  BOOL RemoveCols(DWORD a, DWORD b) override { return seen.push_back(Status()), CGXData::RemoveCols(a, b); }
};

TEST_F(GridCoreTest, InsertingAndRemovingShowTheirOperationTextsOnTheStatusLine) {
  HeadlessGrid g(10, 3);
  auto* data = new StatusData;
  g.GetParam()->SetData(data, TRUE);
  g.SetRowCount(10, 0);
  g.SetColCount(3, 0);
  data->seen.clear();
  ASSERT_TRUE(g.InsertRows(2, 1));
  ASSERT_TRUE(g.InsertCols(2, 1));
  ASSERT_TRUE(g.RemoveRows(2, 2));
  ASSERT_TRUE(g.RemoveCols(2, 2));
  const std::vector<std::string> want = {"Insert Rows", "Insert Columns", "Remove Rows", "Remove Columns"};
  EXPECT_EQ(data->seen, want);
  // the texts are the ones the library loaded at its start-up
  EXPECT_STREQ(*GXGetAppData()->FindOperationText(20164), "Insert Rows");
  EXPECT_EQ(GXGetAppData()->FindOperationText(20082), nullptr);
}

// Records the ranges whose floating texts are to be worked out again.
class FloatQueueGrid : public HeadlessGrid {
 public:
  FloatQueueGrid() : HeadlessGrid(10, 3) {}
  std::vector<CGXCellRange> queued;
  void DelayFloatCells(const CGXCellRange& range, DWORD) override { queued.push_back(range); }
};

TEST_F(GridCoreTest, NewRowHeightsHaveTheFloatingTextsOfTheirRowsWorkedOutAgain) {
  FloatQueueGrid g;
  g.queued.clear();
  ASSERT_TRUE(g.SetRowHeight(3, 4, 40));
  ASSERT_EQ(g.queued.size(), 1u);
  EXPECT_TRUE(g.queued[0] == CGXCellRange().SetRows(3, 5));
  // the last row has no row below it
  g.queued.clear();
  ASSERT_TRUE(g.SetRowHeight(10, 10, 40));
  ASSERT_EQ(g.queued.size(), 1u);
  EXPECT_TRUE(g.queued[0] == CGXCellRange().SetRows(10, 10));
}

TEST_F(GridCoreTest, AValueTextThatIsNullStoresAnEmptyValue) {
  HeadlessGrid g(4, 4);
  ASSERT_TRUE(g.SetValueRangeText(CGXCellRange(1, 1, 2, 2), "x"));
  EXPECT_STREQ(g.GetValueRowCol(2, 2), "x");
  ASSERT_TRUE(g.SetValueRangeText(CGXCellRange(2, 2), nullptr));
  EXPECT_STREQ(g.GetValueRowCol(2, 2), "");
  EXPECT_STREQ(g.GetValueRowCol(1, 1), "x");
}

TEST_F(GridCoreTest, RowOperationsRefuseBadArgumentsAndReadOnlyGrids) {
  HeadlessGrid g(10, 3);
  struct Case {
    DWORD a, b;
    bool ok;
  } removes[] = {{0, 1, false}, {5, 4, false}, {11, 12, false}, {10, 0xFFFFFFFF, true}};
  for (const Case& c : removes) {
    g.SetRowCount(10, 0);
    EXPECT_EQ(!!g.RemoveRows(c.a, c.b, 0), c.ok) << c.a << ".." << c.b;
  }
  EXPECT_FALSE(g.InsertRows(1, 0));
  EXPECT_FALSE(g.InsertRows(0xFFFFFFFF, 5));
  EXPECT_FALSE(g.InsertRows(1, 0xFFFFFFFF));
  // a refused removal reports failure and changes nothing
  g.SetRowCount(10, 0);
  g.SetReadOnly(TRUE);
  g.SetModifiedFlag(FALSE);
  EXPECT_FALSE(g.RemoveRows(2, 3));
  EXPECT_EQ(g.GetRowCount(), 10u);
  EXPECT_FALSE(g.IsModified());
  EXPECT_FALSE(g.SetValueRange(CGXCellRange(1, 1), "x"));
  // sizes too: (change, the size it would change)
  const struct {
    const char* what;
    std::function<BOOL()> change;
    std::function<int()> size;
  } sizes[] = {
      {"row", [&] { return g.SetRowHeight(3, 3, 34, nullptr, 0); }, [&] { return g.GetRowHeight(3); }},
      {"column", [&] { return g.SetColWidth(2, 2, 120, nullptr, 0); }, [&] { return g.GetColWidth(2); }},
      {"default row", [&] { return g.SetDefaultRowHeight(19, 0); }, [&] { return g.GetDefaultRowHeight(); }},
      {"default column", [&] { return g.SetDefaultColWidth(77, 0); }, [&] { return g.GetDefaultColWidth(); }},
      {"stored row", [&] { return g.StoreRowHeight(4, 40); }, [&] { return g.GetRowHeight(4); }},
      {"stored column", [&] { return g.StoreColWidth(3, 130); }, [&] { return g.GetColWidth(3); }},
  };
  for (const auto& c : sizes) {
    const int before = c.size();
    EXPECT_FALSE(c.change()) << c.what;
    EXPECT_EQ(c.size(), before) << c.what;
  }
  EXPECT_FALSE(g.IsModified());
  // a grid that does not honour read-only takes them
  g.GetParam()->m_bHonorReadOnly = FALSE;
  for (const auto& c : sizes) EXPECT_TRUE(c.change()) << c.what;
  EXPECT_EQ(g.GetRowHeight(3), 34);
}

TEST_F(GridCoreTest, ShortArraysOfInsertedRowsAreReadOnlyAsFarAsTheyGo) {
  HeadlessGrid g(4, 3);
  CObArray cells;
  auto* s = new CGXStyle;
  s->SetValue("kept");
  cells.Add(s);  // one style for a 2 x 4 block
  DWORD heights[1] = {25};
  EXPECT_TRUE(g.InsertRows(2, 2, heights, 1, &cells, nullptr, 4, 0));
  EXPECT_STREQ(g.GetValueRowCol(2, 0), "kept");
  delete s;
}

TEST_F(GridCoreTest, DisplayPositionsWithFrozenRows) {
  HeadlessGrid g(100, 5);
  g.SetFrozenRows(2, 0, 0);
  g.SetTopRow(10, 0);
  struct Case {
    DWORD row, pos;
  } cases[] = {{1, 1}, {2, 2}, {5, 0}, {10, 3}, {11, 4}};
  for (const Case& c : cases) EXPECT_EQ(g.GetClientRow(c.row), c.pos) << c.row;
  EXPECT_EQ(g.GetRow(3), 10u);
  g.SetTopRow(3, 0);
  EXPECT_EQ(g.GetClientRow(3), 3u);
  // top rows out of range are clamped
  struct Top {
    DWORD asked, got;
  } tops[] = {{0, 3}, {1, 3}, {500, 100}, {0xFFFFFFFF, 100}};
  for (const Top& t : tops) {
    g.SetTopRow(t.asked, 0);
    EXPECT_EQ(g.GetTopRow(), t.got) << t.asked;
  }
  // frozen counts beyond the rows are cut to the rows
  g.SetFrozenRows(1000, 2000, 0);
  EXPECT_EQ(g.GetFrozenRows(), 100u);
  EXPECT_LE(g.GetHeaderRows(), g.GetFrozenRows());
}

TEST_F(GridCoreTest, ZoomRefusesNonPositiveAndCapsHugePercentages) {
  HeadlessGrid g(5, 5);
  EXPECT_FALSE(g.SetZoom(0));
  EXPECT_FALSE(g.SetZoom(-50));
  EXPECT_EQ(g.GetZoom(), 100);
  EXPECT_TRUE(g.SetZoom(150));
  EXPECT_EQ(g.GetZoom(), 150);
  EXPECT_TRUE(g.SetZoom(1000000));
  EXPECT_EQ(g.GetZoom(), CGXGridCore::GX_MAXZOOM);
  EXPECT_GT(g.GetFontHeight(), 0);
  g.SetPrinting(TRUE);
  EXPECT_EQ(g.GetZoom(), 100);
  g.SetPrinting(FALSE);
  // the parameter object switching zoom off: fonts at their own size, the
  // zoom kept for when it is switched on again
  g.SetZoom(150);
  const int zoomed = g.GetFontHeight();
  g.GetParam()->m_bZoomOff = TRUE;
  EXPECT_EQ(g.GetZoom(), 100);
  g.UpdateFontMetrics();
  EXPECT_LT(g.GetFontHeight(), zoomed);
  g.GetParam()->m_bZoomOff = FALSE;
  EXPECT_EQ(g.GetZoom(), 150);
}

// Base styles are there once the grid has its styles table: before it, or
// for an id the table does not have, asking for one is refused with an
// exception.
TEST_F(GridCoreTest, ABaseStyleThatIsNotThereIsRefused) {
  auto refused = [](auto&& ask) {
    try {
      ask();
    } catch (CNotSupportedException* e) {
      e->Delete();
      return true;
    }
    return false;
  };
  CGXGridCore bare;
  EXPECT_TRUE(refused([&] { bare.GetStandardStyle(); }));
  HeadlessGrid g(3, 3);
  EXPECT_FALSE(refused([&] { g.GetStandardStyle(); }));
  EXPECT_TRUE(g.GetStandardStyle().Has(CGXStyle::incFont));
  EXPECT_TRUE(refused([&] { g.GetBaseStyle(4711); }));
}

// A block of cells too large to keep for undo asks first: Cancel changes
// nothing, OK changes it without an undo step.
TEST_F(GridCoreTest, ABlockTooLargeForUndoAsksFirst) {
  CGXGridWnd* g = MakeGrid(40000, 3);
  const CGXCellRange block(1, 1, 40000, 2);
  CString question;
  question.LoadString(20082);
  INT_PTR steps = g->GetParam()->m_UndoList.GetCount();
  {
    quilex::dialogs::MessageBoxAnswerer user({IDCANCEL});
    EXPECT_FALSE(g->SetValueRange(block, "x"));
    ASSERT_EQ(user.Count(), 1u);
    EXPECT_EQ(user.Last().call.text, std::string(question));
    EXPECT_EQ(user.Last().call.type & 0xF, (UINT)MB_OKCANCEL);
  }
  EXPECT_STREQ(g->GetValueRowCol(40000, 2), "");
  {
    quilex::dialogs::MessageBoxAnswerer user({IDOK});
    EXPECT_TRUE(g->SetValueRange(block, "x"));
    EXPECT_EQ(user.Count(), 1u);
  }
  EXPECT_STREQ(g->GetValueRowCol(40000, 2), "x");
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), steps) << "no undo step without the saved cells";
  // a block that fits asks nothing
  quilex::dialogs::MessageBoxAnswerer user;
  EXPECT_TRUE(g->SetValueRange(CGXCellRange(1, 1, 100, 2), "y"));
  EXPECT_EQ(user.Count(), 0u);
}

TEST_F(GridCoreTest, HugeStyleRangesStayWithinTheCounts) {
  HeadlessGrid g(20, 20);
  CGXStyle s;
  s.SetValue("v");
  // a 65536 x 65536 range (its cell count wraps 32 bits) on a small grid
  EXPECT_TRUE(g.SetStyleRange(CGXCellRange(1, 1, 65536, 65536), &s, 0, 0, nullptr, 0, 0));
  EXPECT_STREQ(g.GetValueRowCol(20, 20), "v");
  EXPECT_STREQ(g.GetValueRowCol(1, 1), "v");
  // a per-cell list shorter than the range stops at its end
  CObArray list;
  list.Add(&s);
  EXPECT_TRUE(g.SetStyleRange(CGXCellRange(1, 1, 5, 5), nullptr, 0, 0, &list, 0, 0));
}

}  // namespace

namespace {

TEST_F(GridCoreTest, CellSizesFollowTheirTextAndWrapping) {
  HeadlessGrid g(5, 5);
  ASSERT_NE(g.m_pCalcSizeImp, nullptr);  // the factory enables size calculation
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CGXStyle shortText, longText, wrapped;
  shortText.SetValue("ab").SetWrapText(FALSE);
  longText.SetValue("a much longer text than the other").SetWrapText(FALSE);
  wrapped.SetValue("a much longer text than the other").SetWrapText(TRUE);
  CGXControl* c = g.GetRegisteredControl(GX_IDS_CTRL_STATIC);
  CSize a = c->CalcSize(&dc, 1, 1, shortText, &g.GetStandardStyle(), FALSE);
  CSize b = c->CalcSize(&dc, 1, 1, longText, &g.GetStandardStyle(), FALSE);
  CSize h1 = c->CalcSize(&dc, 1, 1, longText, &g.GetStandardStyle(), TRUE);
  CSize h2 = c->CalcSize(&dc, 1, 1, wrapped, &g.GetStandardStyle(), TRUE);
  EXPECT_GT(a.cx, 0);
  EXPECT_GT(b.cx, a.cx);
  EXPECT_GT(h2.cy, h1.cy);  // wrapped into the column's width: more lines
  EXPECT_EQ(CGXControl(&g).CalcSize(&dc, 1, 1, longText, nullptr, FALSE), CSize(0, 0));
  // a text with line breaks and without wrapping: as wide as its widest
  // line, as high as one
  CGXStyle broken(longText), widest(longText);
  broken.SetValue("ab\nabcdefghijklmnopqrst\r\nxyz");
  widest.SetValue("abcdefghijklmnopqrst");
  EXPECT_EQ(c->CalcSize(&dc, 1, 1, broken, &g.GetStandardStyle(), FALSE),
            c->CalcSize(&dc, 1, 1, widest, &g.GetStandardStyle(), FALSE));
  EXPECT_EQ(c->CalcSize(&dc, 1, 1, broken, &g.GetStandardStyle(), TRUE),
            c->CalcSize(&dc, 1, 1, widest, &g.GetStandardStyle(), TRUE));
}

}  // namespace

namespace {

TEST_F(GridCoreTest, SelectionQueriesAnswerFromTheSharedListWithoutTheSelectionFeature) {
  HeadlessGrid g(20, 5);
  g.m_pUserSelectRangeImp = nullptr;
  g.m_pCutPasteImp = nullptr;
  g.m_pClearCellsImp = nullptr;
  g.m_pSortImp = nullptr;
  g.m_pMoveRowsColsImp = nullptr;
  g.SelectRange(CGXCellRange().SetRows(1, 2));  // absent feature: nothing changes
  EXPECT_EQ(g.GetParam()->m_SelRects.GetCount(), 0);
  EXPECT_FALSE(g.StoreSelectRange(CGXCellRange(1, 1)));
  CDWordArray rows;
  EXPECT_EQ(g.GetSelectedRows(rows, TRUE, TRUE), 0);  // no current cell yet
  g.SetCurrentCell(7, 2, 0);
  EXPECT_EQ(g.GetSelectedRows(rows, TRUE, TRUE), 1);
  EXPECT_EQ(rows[0], 7u);
  EXPECT_EQ(g.GetSelectedRows(rows, TRUE, FALSE), 0);
  g.GetParam()->m_SelRects.AddRange(CGXCellRange().SetRows(3, 5));
  g.GetParam()->m_SelRects.AddRange(CGXCellRange().SetRows(8, 8));
  ASSERT_EQ(g.GetSelectedRows(rows, TRUE, TRUE), 4);
  EXPECT_EQ(rows[0], 3u);
  EXPECT_EQ(rows[3], 8u);
  CGXRangeList copy;
  copy.AddRange(CGXCellRange(1, 1));
  EXPECT_TRUE(g.CopySelectedRanges(copy));
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_TRUE(g.IsSelected(4, 3));
  EXPECT_FALSE(g.IsSelected(6, 3));
  // the clipboard, clearing and moving features are absent too
  EXPECT_FALSE(g.CopyRange(CGXCellRange(1, 1)));
  EXPECT_FALSE(g.ClearCellsRange(CGXCellRange(1, 1)));
  EXPECT_FALSE(g.MoveRows(2, 3, 6));
}

}  // namespace

namespace {

TEST_F(GridCoreTest, RemovingEveryRowBringsTheTopRowBackToTheStart) {
  HeadlessGrid g(32, 5);
  g.SetTopRow(20, 0);
  g.SetRowCount(0, 0);
  g.SetRowCount(5, 0);
  EXPECT_EQ(g.GetTopRow(), 1u);
  g.SetLeftCol(4, 0);
  g.SetColCount(0, 0);
  g.SetColCount(2, 0);
  EXPECT_EQ(g.GetLeftCol(), 1u);
}

}  // namespace

namespace {

TEST_F(GridCoreTest, FewerFrozenRowsBringTheTopRowBackWithinTheRows) {
  HeadlessGrid g(100, 5);
  g.SetFrozenRows(28, 0, 0);
  g.SetRowCount(21, 0);  // fewer rows than frozen ones: every row is frozen
  EXPECT_EQ(g.GetFrozenRows(), 21u);
  EXPECT_EQ(g.GetTopRow(), 22u);
  g.SetFrozenRows(3, 0, 0);
  EXPECT_EQ(g.GetTopRow(), 21u);
}

// Rows (columns) that come back after the grid had fewer than its frozen
// count, by any road, bring the frozen ones back with them: the first row
// that scrolls lies below them, so no row shows twice.
TEST_F(GridCoreTest, RowsComingBackBelowTheFrozenCountKeepTheTopRowBelowThem) {
  enum Road { kCount, kInsertFirst, kDataObject };
  for (BOOL bRows : {TRUE, FALSE})
    for (Road road : {kCount, kInsertFirst, kDataObject}) {
      SCOPED_TRACE(testing::Message() << (bRows ? "rows" : "columns") << ", road " << road);
      HeadlessGrid g(100, 100);
      auto frozen = [&] { return bRows ? g.GetFrozenRows() : g.GetFrozenCols(); };
      auto first = [&] { return bRows ? g.GetTopRow() : g.GetLeftCol(); };
      if (bRows) g.SetFrozenRows(28, 0, 0), g.SetRowCount(21, 0);
      else g.SetFrozenCols(28, 0, 0), g.SetColCount(21, 0);
      ASSERT_EQ(frozen(), 21u);
      ASSERT_EQ(first(), 22u);
      if (road == kCount) bRows ? g.SetRowCount(60, 0) : g.SetColCount(60, 0);
      else if (road == kInsertFirst)
        bRows ? g.InsertRows(1, 39, nullptr, 0, nullptr, nullptr, 0, 0)
              : g.InsertCols(1, 39, nullptr, 0, nullptr, nullptr, 0, 0);
      else {
        CGXData* data = g.GetParam()->GetData();
        if (bRows) data->SetRowCount(60), g.UpdateChangedRowCount(22, 0);
        else data->SetColCount(60), g.UpdateChangedColCount(22, 0);
      }
      EXPECT_EQ(frozen(), 28u);
      EXPECT_EQ(first(), 29u);
    }
}

}  // namespace

namespace {

// A core without a window on a parameter object it shares.
class SharingGrid : public CGXGridCore {
 public:
  explicit SharingGrid(CGXGridParam* param) {
    CRect r(0, 0, 640, 480);
    SetGridRect(TRUE, &r);
    SetParam(param, FALSE);
    Initialize();
  }
};

TEST_F(GridCoreTest, AGridStartsAtTheZoomItsPropertiesKeep) {
  HeadlessGrid first(10, 5);
  first.SetZoom(150, 0);
  EXPECT_EQ(first.GetParam()->GetProperties()->m_nZoom, 150);
  SharingGrid second(first.GetParam());
  EXPECT_EQ(second.GetZoom(), 150);
  first.GetParam()->GetProperties()->m_nZoom = 70;
  SharingGrid third(first.GetParam());
  EXPECT_EQ(third.GetZoom(), 70);
}

// A new grid starts from what the user's profile keeps, and a view of a
// grid whose views share their current cell starts on that cell.
TEST_F(GridCoreTest, AGridStartsFromTheProfileAndOnTheSharedCurrentCell) {
  GXProfileTarget().registryKey = "Quilex Tests";
  GXProfileTarget().profileName = "GridCore";
  CGXProperties saved;
  saved.m_bDisplayVertLines = FALSE;
  saved.WriteProfile();
  HeadlessGrid first(10, 5);
  GXProfileTarget() = GX_PROFILE_TARGET{};
  EXPECT_FALSE(first.GetParam()->GetProperties()->m_bDisplayVertLines);
  DWORD r = 0, c = 0;
  ASSERT_TRUE(first.SetCurrentCell(7, 3));
  SharingGrid apart(first.GetParam());
  EXPECT_FALSE(apart.GetCurrentCell(r, c)) << "views that do not share start without one";
  first.GetParam()->m_bSyncCurrentCell = TRUE;
  SharingGrid second(first.GetParam());
  ASSERT_TRUE(second.GetCurrentCell(r, c));
  EXPECT_EQ(r, 7u);
  EXPECT_EQ(c, 3u);
}

// The global flags 1 and 3 together give both header styles borders;
// either alone gives none.  A parent window class is listed once.
TEST_F(GridCoreTest, GlobalFlagsFrameTheHeadersAndParentClassesAreListedOnce) {
  const struct {
    int f1, f2, f3;
    bool borders;
  } cases[] = {{1, 0, 1, true}, {1, 2, 0, false}, {0, 2, 1, false}};
  for (const auto& c : cases) {
    SetGridGlobalFlags(c.f1, c.f2, c.f3);
    CGXStylesMap styles;
    styles.CreateStandardStyles();
    for (WORD id : {styles.m_wStyleColHeader, styles.m_wStyleRowHeader, styles.m_wStyleStandard}) {
      const CGXStyle* st = nullptr;
      ASSERT_TRUE(styles.LookupStyle(id, st) && st);
      const bool header = id != styles.m_wStyleStandard;
      EXPECT_EQ(!!st->Has(CGXStyle::incBorders), c.borders && header) << c.f1 << c.f2 << c.f3 << " " << id;
    }
  }
  SetGridGlobalFlags(0, 0, 0);
  CGXLibraryState* state = GXGetAppData();
  state->AddParentWindowClass(RUNTIME_CLASS(CFrameWnd));
  state->AddParentWindowClass(RUNTIME_CLASS(CSplitterWnd));
  state->AddParentWindowClass(RUNTIME_CLASS(CFrameWnd));
  ASSERT_EQ(state->m_parentWndClasses.size(), 2u);
  EXPECT_EQ(state->m_parentWndClasses[0], RUNTIME_CLASS(CFrameWnd));
}

// The separators are read again only when the library is told to, and
// whole: a French or Russian thousands separator is a character of three
// bytes.
TEST_F(GridCoreTest, LocaleSeparatorsAreReadWholeAndAgainOnlyWhenTheLibraryIsToldTo) {
  const struct {
    quilex::LocaleTable table;
    const char *decimal, *thousands;
  } cases[] = {{quilex::GermanTestLocale(), ",", "."}, {FrenchTestLocale(), ",", "\u202f"}};
  for (const auto& c : cases) {
    auto user = std::make_unique<quilex::LocaleScope>(quilex::EnglishUSLocale());
    GXReadNumberSeparators();
    user.reset();
    {
      quilex::LocaleScope other(c.table);
      UpdateLocaleSeparators();
      EXPECT_STREQ(GXNumberSeparators().decimal, ".");
      EXPECT_STREQ(GXGetAppData()->m_cDecimal, ".");
      GXGetAppData()->m_bUseLocaleSeparators = TRUE;
      UpdateLocaleSeparators();
      EXPECT_STREQ(GXNumberSeparators().decimal, c.decimal);
      EXPECT_STREQ(GXNumberSeparators().thousands, c.thousands);
      EXPECT_STREQ(GXGetAppData()->m_cDecimal, c.decimal);
      EXPECT_STREQ(GXGetAppData()->m_cThousand, c.thousands);
    }
    user = std::make_unique<quilex::LocaleScope>(quilex::EnglishUSLocale());
    UpdateLocaleSeparators();  // the other locale is gone: back to the user's
    EXPECT_STREQ(GXNumberSeparators().decimal, ".");
    EXPECT_STREQ(GXNumberSeparators().thousands, ",");
    GXGetAppData()->m_bUseLocaleSeparators = FALSE;
  }
  GXReadNumberSeparators();
}

// A grid made on a selection that is already there frames its first range.
TEST_F(GridCoreTest, AGridOnASelectionFramesItsFirstRange) {
  HeadlessGrid first(10, 5);
  SharingGrid none(first.GetParam());
  EXPECT_FALSE(none.m_rangeFrame.IsValid());
  first.GetParam()->m_SelRects.AddTail(new CGXCellRange(2, 2, 4, 3));
  first.GetParam()->m_SelRects.AddTail(new CGXCellRange(6, 1, 6, 5));
  SharingGrid second(first.GetParam());
  EXPECT_TRUE(second.m_rangeFrame == CGXCellRange(2, 2, 4, 3));
}

}  // namespace
