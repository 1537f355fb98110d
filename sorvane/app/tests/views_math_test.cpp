// The arithmetic behind the unit grid and activity views: layouts, where a
// unit sits, hit tests, scales, activity rates and the unit names.
#include "activity_model.h"
#include "unit_grid_math.h"

#include <gtest/gtest.h>

namespace quilex::sorvane::views {
namespace {

TEST(UnitGridLayout, SquareRootLayoutAddsAColumnOrARow) {
  struct Case {
    int units, columns, rows;  // row-major
    int colMajorColumns, colMajorRows;
  } cases[] = {
      {1, 1, 1, 1, 1},  {2, 1, 2, 1, 2},  {3, 1, 3, 1, 3},       {4, 2, 2, 2, 2},        {10, 4, 3, 3, 4},
      {16, 4, 4, 4, 4}, {17, 5, 4, 4, 5}, {128, 12, 11, 11, 12}, {1600, 40, 40, 40, 40},
  };
  for (const Case& c : cases) {
    CellLayout r = CellLayout::ForUnits(c.units, true);
    CellLayout m = CellLayout::ForUnits(c.units, false);
    EXPECT_EQ(r.columns, c.columns) << c.units;
    EXPECT_EQ(r.rows, c.rows) << c.units;
    EXPECT_EQ(m.columns, c.colMajorColumns) << c.units;
    EXPECT_EQ(m.rows, c.colMajorRows) << c.units;
    EXPECT_GE(r.columns * r.rows, c.units);
    // Every unit has its own cell, and the cell names it back.
    for (const CellLayout& l : {r, m})
      for (int k = 0; k < c.units; ++k) {
        int col, row;
        l.CellOfUnit(k, col, row);
        ASSERT_EQ(l.UnitAtCell(col, row), k) << c.units << " " << k;
      }
  }
  EXPECT_EQ(GridFrameSide(0), 400);
  EXPECT_EQ(GridFrameSide(1), 400);
  EXPECT_EQ(GridFrameSide(1600), 450);
}

TEST(UnitGridLayout, HitsOutsideTheGridOrOnVanishingCellsFindNoUnit) {
  CellLayout l = CellLayout::ForUnits(10, true);  // 4 x 3
  CellGeometry g(l, 400, 300);
  EXPECT_EQ(g.UnitAt(5, 5), 0);
  EXPECT_EQ(g.UnitAt(105, 5), 1);
  EXPECT_EQ(g.UnitAt(5, 105), 4);
  EXPECT_EQ(g.UnitAt(399, 299), 11);  // a cell beyond the last unit: the view maps 11 to none
  EXPECT_EQ(g.UnitAt(400, 5), -1);    // right of the last column: not the next row's first cell
  EXPECT_EQ(g.UnitAt(-1, 5), -1);
  int left, top, right, bottom;
  g.CellRect(1, 2, left, top, right, bottom);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 200);
  EXPECT_EQ(right, 200);
  EXPECT_EQ(bottom, 300);
  // A manual layout of millions of rows is kept to what can be drawn.
  CellLayout huge = CellLayout::Manual(9999999, 9999999, true);
  EXPECT_EQ(huge.columns, kMaxGridSide);
  EXPECT_EQ(huge.rows, kMaxGridSide);
  EXPECT_EQ(CellLayout::Manual(0, -3, true).rows, 1);
  CellGeometry tiny(huge, 300, 200);  // cells below a pixel
  EXPECT_EQ(tiny.UnitAt(0, 0), 0);
  EXPECT_EQ(CellGeometry(l, 0, 0).UnitAt(0, 0), -1);
}

TEST(UnitGridLayout, WindowsAndScales) {
  BinWindow all = ResolveWindow(-1, -1, 29);
  EXPECT_EQ(all.first, 0);
  EXPECT_EQ(all.last, 29);
  BinWindow w = ResolveWindow(2, 7, 29);
  EXPECT_TRUE(w.Contains(2) && w.Contains(7) && !w.Contains(8) && !w.Contains(1));
  EXPECT_EQ(PehSingleScale(112, 50), 2.0);
  EXPECT_EQ(PehSingleScale(112, 0), 0.0);  // all zeros: no bars
  EXPECT_DOUBLE_EQ(PehCellScale(122, true, 10), 110 / 11.0);
  EXPECT_DOUBLE_EQ(PehCellScale(110, false, 10), 110 / 11.0);
  TcExtent e;
  e.Add(3, 1);
  e.Add(-2, 0.5);
  EXPECT_EQ(e.hi, 4);
  EXPECT_EQ(e.lo, -2.5);
}

TEST(ActivityModelTest, CountsScaleToAGrowingTop) {
  ActivityModel m(false);
  EXPECT_FALSE(m.Update({{0, 0}, {1, 0}}, 2, false, 1.0));  // top 0: nothing to show
  EXPECT_FALSE(m.DataValid());
  ASSERT_TRUE(m.Update({{0, 40}, {1, 20}}, 2, false, 2.0));
  EXPECT_EQ(m.Top(), 50);  // 44 widened
  EXPECT_DOUBLE_EQ(m.Height(0), 0.8);
  EXPECT_DOUBLE_EQ(m.Height(1), 0.4);
  EXPECT_EQ(m.Count(0), 40u);
  // Ordinals, not positions, place the values.
  ASSERT_TRUE(m.Update({{1, 5}, {0, 10}}, 2, false, 3.0));
  EXPECT_EQ(m.Count(1), 5u);
  EXPECT_EQ(m.Top(), 50);  // the top never shrinks by itself
  m.ResetRange();
  ASSERT_TRUE(m.Update({{1, 5}, {0, 10}}, 2, false, 4.0));
  EXPECT_EQ(m.Top(), 20);  // 11 widened
}

TEST(ActivityModelTest, RatesSinceTheLastUpdate) {
  // Event view: previous counts start at 0.
  ActivityModel events(false);
  events.ResetTables(0.0);
  ASSERT_TRUE(events.Update({{0, 100}}, 1, true, 2.0));
  EXPECT_DOUBLE_EQ(events.Rate(0), 50.0);
  const double top = events.Top();
  ASSERT_TRUE(events.Update({{0, 110}}, 1, true, 4.0));  // a quiet interval lowers the bar ...
  EXPECT_DOUBLE_EQ(events.Rate(0), 5.0);
  EXPECT_EQ(events.Top(), top);  // ... never the top
  EXPECT_LT(events.Height(0), 0.2);
  // The builder started afresh without a reset hint (new binning): the
  // counter went back, which is no activity, not four billion spikes a second.
  events.Update({{0, 3}}, 1, true, 6.0);
  EXPECT_EQ(events.Rate(0), 0.0);
  EXPECT_EQ(events.Top(), top);

  // Unit view: a unit's first rate comes at the second update after a reset.
  ActivityModel units(true);
  units.ResetTables(0.0);
  units.Update({{0, 500}}, 1, true, 1.0);
  EXPECT_EQ(units.Rate(0), 0.0);
  ASSERT_TRUE(units.Update({{0, 520}}, 1, true, 3.0));
  EXPECT_DOUBLE_EQ(units.Rate(0), 10.0);
}

}  // namespace
}  // namespace quilex::sorvane::views
