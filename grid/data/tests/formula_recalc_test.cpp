// Engine sheets: storing cells, recalculation order, cycles, iteration,
// constraints, settings and range names.
#include <grid/gxformula.h>
#include <platform/testing/language.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FormulaSheet : public ::testing::Test {
 protected:
  void SetUp() override { h = GXCreateSheet(); }
  void TearDown() override { GXDeleteSheet(h); }
  std::string Text(DWORD row, DWORD col) { return GXCellValueText(h, GXFindCell(h, row, col)); }
  void Formula(DWORD row, DWORD col, const std::string& f) { ASSERT_TRUE(GXSetFormula(h, row, col, f.c_str())) << f; }
  int h = 0;
};

}  // namespace

TEST_F(FormulaSheet, HandlesAreReused) {
  int other = GXCreateSheet();
  EXPECT_NE(other, h);
  GXDeleteSheet(other);
  EXPECT_EQ(GXCreateSheet(), other);
  GXDeleteSheet(other);
  EXPECT_FALSE(GXSetNumber(other, 1, 0, 1));  // a free handle stores nothing
}

TEST_F(FormulaSheet, StoreKindsAndLimits) {
  Formula(1, 0, "=5");
  Formula(2, 0, "=5+0");
  Formula(3, 0, "=A1");
  Formula(4, 0, "=5//why");
  EXPECT_EQ(GXFindCell(h, 1, 0)->Kind(), GX_KIND_NUMBER);
  EXPECT_EQ(GXFindCell(h, 1, 0)->formula, nullptr);
  EXPECT_EQ(GXFindCell(h, 2, 0)->Kind(), GX_KIND_CONSTFORMULA);
  EXPECT_EQ(GXFindCell(h, 2, 0)->ValueType(), GX_VT_NUMBER);  // computed at once
  EXPECT_EQ(GXFindCell(h, 3, 0)->Kind(), GX_KIND_FORMULA);
  EXPECT_EQ(GXFindCell(h, 4, 0)->Kind(), GX_KIND_CONSTFORMULA);
  EXPECT_FALSE(GXSetNumber(h, 0, 0, 1));
  EXPECT_FALSE(GXSetNumber(h, 8388608, 0, 1));
  EXPECT_FALSE(GXSetNumber(h, 1, 4096, 1));
  EXPECT_TRUE(GXSetNumber(h, 8388607, 4095, 1));
  EXPECT_FALSE(GXSetFormula(h, 5, 0, "=1+"));
  EXPECT_EQ(GXFindCell(h, 5, 0), nullptr);
  GXSetText(h, 5, 0, "C:\\temp\\new");
  EXPECT_EQ(Text(5, 0), "C:\\temp\\new");  // plain texts are stored literally
  GXSetText(h, 6, 0, std::string(600, 'a').c_str());
  EXPECT_EQ(Text(6, 0), std::string(600, 'a'));  // whole, however long
}

TEST_F(FormulaSheet, DependentsFollowInForegroundAndOnDemand) {
  GXSetNumber(h, 1, 0, 2);
  Formula(2, 0, "=A1*10");
  Formula(3, 0, "=A2+1");
  Formula(4, 0, "=A3+A2");
  GXRecalc(h);                  // as-needed: marks only
  EXPECT_EQ(Text(4, 0), "41");  // computed on demand with its precedents
  GXSetNumber(h, 1, 0, 3);
  GXAddRecalcRange(h, GXMakeCellRef(1, 0));
  GXSetRecalcMethod(h, 1);
  GXRecalc(h);
  EXPECT_EQ(GXFindCell(h, 4, 0)->value.number, 61);
  EXPECT_TRUE(GXRecalcRanges(h).empty());
}

TEST_F(FormulaSheet, OnlyDependantsAreRecomputed) {
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 1);
  GXSetNumber(h, 1, 1, 1);
  Formula(2, 0, "=A1+1");
  Formula(2, 1, "=B1+1");
  Formula(3, 0, "=A2+1");
  GXForceRecalc(h);
  DWORD stampB = GXFindCell(h, 2, 1)->stamp;
  GXSetNumber(h, 1, 0, 5);
  GXAddRecalcRange(h, GXMakeCellRef(1, 0));
  GXRecalc(h);
  EXPECT_EQ(GXFindCell(h, 3, 0)->value.number, 7);  // through A2's newer stamp
  EXPECT_EQ(GXFindCell(h, 2, 1)->stamp, stampB);
}

TEST_F(FormulaSheet, ManualRecalcThenForce) {
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 1);
  Formula(2, 0, "=A1+1");
  GXForceRecalc(h);
  GXSetManualRecalc(h, 1);
  GXSetNumber(h, 1, 0, 10);
  GXAddRecalcRange(h, GXMakeCellRef(1, 0));
  EXPECT_FALSE(GXRecalc(h));
  EXPECT_TRUE(GXRecalcRanges(h).empty());
  EXPECT_EQ(GXFindCell(h, 2, 0)->value.number, 2);
  EXPECT_TRUE(GXForceRecalc(h));  // empty list: every formula cell counts as dependent
  EXPECT_EQ(GXFindCell(h, 2, 0)->value.number, 11);
  EXPECT_EQ(GXGetManualRecalc(h), 1);
}

TEST_F(FormulaSheet, LongChainsDoNotRecurse) {
  GXSetRecalcMethod(h, 1);
  const DWORD n = 100000;
  GXSetNumber(h, 1, 0, 1);
  // Stored last-first, so computing the first pool cell walks the whole chain.
  for (DWORD r = n + 1; r >= 2; --r) {
    char f[32];
    std::snprintf(f, sizeof f, "=A%u+1", unsigned(r - 1));
    ASSERT_TRUE(GXSetFormula(h, r, 0, f));
  }
  GXForceRecalc(h);
  EXPECT_EQ(GXFindCell(h, n + 1, 0)->value.number, double(n + 1));
  GXSetNumber(h, 1, 0, 2);
  GXAddRecalcRange(h, GXMakeCellRef(1, 0));
  GXRecalc(h);
  EXPECT_EQ(GXFindCell(h, n + 1, 0)->value.number, double(n + 2));
}

TEST_F(FormulaSheet, CycleFlagsOnlyTheSecondCell) {
  GXSetRecalcMethod(h, 1);
  GXSetBlankCellsAsZero(h, 1);
  Formula(1, 0, "=B1+1");
  Formula(1, 1, "=A1");
  GXForceRecalc(h);
  EXPECT_TRUE(GXCycleFound(h));
  EXPECT_FALSE(GXFindCell(h, 1, 0)->flags & GX_CELL_CYCLE);
  EXPECT_TRUE(GXFindCell(h, 1, 1)->flags & GX_CELL_CYCLE);
  EXPECT_EQ(Text(1, 1), "Cycle!");
  EXPECT_EQ(Text(1, 0), "1");
  GXSetIterationLimit(h, 10);
  GXForceRecalc(h);  // one pass plus ten iterations
  EXPECT_EQ(GXFindCell(h, 1, 0)->value.number, 12);
  EXPECT_EQ(Text(1, 1), "11");
  EXPECT_FALSE(GXSetIterationLimit(h, 101));
  EXPECT_EQ(GXGetIterationLimit(h), 10);
}

namespace {
std::vector<DWORD> Rows(std::vector<GX_CELL*> cells) {
  std::vector<DWORD> rows;
  for (GX_CELL* c : cells) rows.push_back(c->row);
  return rows;
}
std::vector<DWORD> Rows(DWORD from, DWORD to) {
  std::vector<DWORD> v;
  for (DWORD r = from; r <= to; ++r) v.push_back(r);
  return v;
}
std::vector<DWORD> operator+(std::vector<DWORD> a, const std::vector<DWORD>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace

// Cells sit in blocks of 32: a full block goes to the back, a block that
// gains room to the front, and a new cell takes the lowest free slot of the
// front block; while a pool is deferred nothing moves until the end.
TEST_F(FormulaSheet, PoolsKeepCellsInBlocksOf32) {
  for (DWORD r = 1; r <= 40; ++r) GXSetNumber(h, r, 0, r);
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(33, 40) + Rows(1, 32));
  GXRemoveCell(h, GXFindCell(h, 5, 0));
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(1, 4) + Rows(6, 32) + Rows(33, 40));
  GXSetNumber(h, 41, 0, 41);  // into the freed slot; the block is full again and goes back
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(33, 40) + Rows(1, 4) + Rows(41, 41) + Rows(6, 32));
  EXPECT_EQ((GXFindCell(h, 41, 0)->flags & GX_CELL_SLOTMASK) >> GX_CELL_SLOTSHIFT, 4u);
  int mask = GXDeferCompaction(h, GX_POOL_VALUE);
  EXPECT_EQ(GXDeferCompaction(h, GX_POOL_VALUE), 0);  // already deferred: an inner bracket ends nothing
  GXRemoveCell(h, GXFindCell(h, 10, 0));
  GXSetNumber(h, 42, 0, 42);
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)),
            Rows(33, 40) + Rows(42, 42) + Rows(1, 4) + Rows(41, 41) + Rows(6, 9) + Rows(11, 32));
  GXEndDeferral(h, mask);
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)),
            Rows(1, 4) + Rows(41, 41) + Rows(6, 9) + Rows(11, 32) + Rows(33, 40) + Rows(42, 42));
  // emptied blocks go away
  for (DWORD r = 33; r <= 42; ++r) GXRemoveCell(h, GXFindCell(h, r, 0));
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(1, 4) + Rows(6, 9) + Rows(11, 32));
}

// In a deferred pool, the block of a freed formula takes no new cell until
// the deferral ends.
TEST_F(FormulaSheet, FreedFormulaReservesItsBlockWhileDeferred) {
  for (DWORD r = 1; r <= 3; ++r) Formula(r, 0, "=1+" + std::to_string(r));  // formulas without references: value pool
  int mask = GXDeferCompaction(h, GX_POOL_ALL);
  GXRemoveCell(h, GXFindCell(h, 2, 0));
  GXSetNumber(h, 9, 0, 9);
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(9, 9) + Rows(1, 1) + Rows(3, 3));
  GXEndDeferral(h, mask);
  GXSetNumber(h, 10, 0, 10);
  EXPECT_EQ(Rows(GXPoolCells(h, GX_POOL_VALUE)), Rows(9, 10) + Rows(1, 1) + Rows(3, 3));
}

// Which cell of a cycle is flagged follows the pool order beyond 32 cells.
TEST_F(FormulaSheet, CycleFlagFollowsBlockOrder) {
  GXSetRecalcMethod(h, 1);
  for (DWORD r = 1; r <= 31; ++r) Formula(r, 1, "=C1");
  Formula(40, 0, "=A41");  // the 32nd cell of the formula pool fills the first block
  Formula(41, 0, "=A40");  // a new block in front: computed first
  GXForceRecalc(h);
  EXPECT_TRUE(GXFindCell(h, 40, 0)->flags & GX_CELL_CYCLE);
  EXPECT_FALSE(GXFindCell(h, 41, 0)->flags & GX_CELL_CYCLE);
  EXPECT_EQ(Text(40, 0), "Cycle!");
}

TEST_F(FormulaSheet, SelfReferenceIsACycle) {
  GXSetRecalcMethod(h, 1);
  Formula(1, 0, "=A1+1");
  GXForceRecalc(h);
  EXPECT_EQ(Text(1, 0), "Cycle!");
}

TEST_F(FormulaSheet, RangeNodesAndDependencyListsCreatePrecedents) {
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 1);
  Formula(2, 0, "=A1*2");
  Formula(3, 0, "=#{0,-1}+1\\A2");  // relative references follow only the explicit list
  GXForceRecalc(h);
  EXPECT_EQ(Text(3, 0), "3");
  GXSetNumber(h, 1, 0, 5);
  GXAddRecalcRange(h, GXMakeCellRef(1, 0));
  GXRecalc(h);
  EXPECT_EQ(Text(3, 0), "11");
}

TEST_F(FormulaSheet, ConstraintViolationsAreCountedWhenArmed) {
  GXSetRecalcMethod(h, 1);
  GXSetConstraintCheck(h, 1);
  GXSetNumber(h, 1, 0, -1);
  Formula(2, 0, "=A1;A1>0");
  GXArmMessage(h);
  EXPECT_EQ(GXRecalcPass(h), 1);
  EXPECT_EQ(GXGetMessage(h), "There is 1 constraint violation!");
  EXPECT_TRUE(GXFindCell(h, 2, 0)->flags & GX_CELL_VIOLATED);
  Formula(3, 0, "=A1;A1>1");
  GXArmMessage(h);
  EXPECT_EQ(GXRecalcPass(h), 2);
  EXPECT_EQ(GXGetMessage(h), "There are 2 constraint violations!");
  EXPECT_EQ(GXRecalcPass(h), 0);  // disarmed: no counting
  EXPECT_FALSE(GXSetConstraintCheck(h, 2));
}

TEST_F(FormulaSheet, ConstFormulasAreNeverRecomputed) {
  GXSetRecalcMethod(h, 1);
  Formula(1, 0, "=#{1}");  // reads B1, but relative references create no dependency
  GXSetNumber(h, 1, 1, 7);
  GXForceRecalc(h);
  EXPECT_EQ(Text(1, 0), "Error!");
}

TEST_F(FormulaSheet, UsedRangeFollowsCells) {
  for (DWORD c = 0; c < 40; ++c) GXSetNumber(h, 3, c, c);
  GX_RANGE_REF used;
  ASSERT_TRUE(GXGetUsedRange(h, used));
  EXPECT_EQ(GXFormatRange(used), "A3..AN3");
  GXRemoveCell(h, GXFindCell(h, 3, 0));
  ASSERT_TRUE(GXGetUsedRange(h, used));
  EXPECT_EQ(GXFormatRange(used), "B3..AN3");
  GXClearRange(h, GXMakeRangeRef(1, 0, 10, 100));
  EXPECT_EQ(GXCellCount(h), 0u);
  EXPECT_FALSE(GXGetUsedRange(h, used));
}

TEST_F(FormulaSheet, ClearRangeMarksDependants) {
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 4);
  Formula(1, 1, "=A1+1");
  GXForceRecalc(h);
  GXClearRange(h, GXMakeCellRef(1, 0));
  GXRecalc(h);
  EXPECT_EQ(GXFindCell(h, 1, 1)->value.error.code, 128);
}

TEST_F(FormulaSheet, RangeNameRules) {
  std::string longName(40, 'n');
  EXPECT_TRUE(GXSetRangeName(h, longName.c_str(), GXMakeCellRef(1, 0)));
  ASSERT_EQ(GXRangeNames(h).size(), 1u);
  EXPECT_EQ(GXRangeNames(h)[0]->name, std::string(31, 'n'));
  EXPECT_FALSE(GXSetRangeName(h, "1abc", GXMakeCellRef(1, 0)));
  EXPECT_FALSE(GXSetRangeName(h, "a-b", GXMakeCellRef(1, 0)));
  EXPECT_TRUE(GXSetRangeName(h, "_x.1$", GXMakeCellRef(1, 0)));
  EXPECT_TRUE(GXSetRangeName(h, "_X.1$", GXMakeCellRef(2, 0)));  // same name, new range
  EXPECT_EQ(GXRangeNames(h).size(), 2u);
  EXPECT_EQ(GXRefTop(GXFindRangeName(h, "_x.1$")->ref), 2u);
}

// Names are ASCII: "PRICE", "price" and "PrIcE" are one name in every
// language, Turkish too (where the C library's I is no capital of i).
TEST_F(FormulaSheet, RangeNamesFoldAsciiInEveryLanguage) {
  for (const char* language : {"C", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    quilex::testing::LanguageScope scope(language);
    ASSERT_TRUE(scope.ok()) << language;
    const int sheet = GXCreateSheet();
    GXSetRecalcMethod(sheet, 1);
    ASSERT_TRUE(GXSetRangeName(sheet, "Price", GXMakeCellRef(1, 0)));
    GXSetNumber(sheet, 1, 0, 4);
    EXPECT_TRUE(GXSetFormula(sheet, 2, 0, "=PRICE*2")) << language;
    EXPECT_TRUE(GXSetFormula(sheet, 3, 0, "=pRiCe*3")) << language;
    EXPECT_NE(GXFindRangeName(sheet, "PRICE"), nullptr) << language;
    EXPECT_TRUE(GXSetRangeName(sheet, "PRICE", GXMakeCellRef(1, 0)));
    EXPECT_EQ(GXRangeNames(sheet).size(), 1u) << language;
    GXForceRecalc(sheet);
    EXPECT_EQ(GXCellValueText(sheet, GXFindCell(sheet, 2, 0)), "8") << language;
    EXPECT_EQ(GXCellValueText(sheet, GXFindCell(sheet, 3, 0)), "12") << language;
    GXDeleteSheet(sheet);
  }
}

TEST_F(FormulaSheet, DeletingANameLeavesPlainReferences) {
  GXSetRecalcMethod(h, 1);
  GXSetRangeName(h, "base", GXMakeCellRef(1, 0));
  GXSetNumber(h, 1, 0, 3);
  Formula(2, 0, "=base*2");
  EXPECT_TRUE(GXDeleteRangeName(h, "BASE"));
  EXPECT_FALSE(GXDeleteRangeName(h, "base"));
  GX_CELL* c = GXFindCell(h, 2, 0);
  EXPECT_EQ(GXUnparse(h, c->formula), "=A1*2");
  GXForceRecalc(h);
  EXPECT_EQ(Text(2, 0), "6");
}

// Every block of the C run-time allocator that the engine holds is in the
// tracking table: long texts, string literals and comments of cells, their
// copies, and what a computed long text replaces; freeing a cell or the
// sheet gives every block back.
TEST_F(FormulaSheet, AllocatedBlocksAreTrackedAndFreed) {
  const size_t before = GXTrackedBlockCount();
  void* block = GXTrackBlock(std::malloc(16));
  EXPECT_EQ(GXTrackedBlockCount(), before + 1);
  GXFreeBlock(block);
  EXPECT_EQ(GXTrackedBlockCount(), before);
  GXFreeBlock(nullptr);
  int s = GXCreateSheet();
  GXSetRecalcMethod(s, 1);
  ASSERT_TRUE(GXSetText(s, 1, 0, "a text longer than eight", FALSE));
  ASSERT_TRUE(GXSetFormula(s, 2, 0, "=A1&\"and a literal\"//with a comment"));
  GXForceRecalc(s);
  EXPECT_EQ(GXTrackedBlockCount(), before + 4);  // A1's text, A2's literal, comment and value
  GX_CELL* copy = GXCloneCell(GXFindCell(s, 2, 0));
  EXPECT_EQ(GXTrackedBlockCount(), before + 7);
  GXFreeCell(copy);
  ASSERT_TRUE(GXSetText(s, 1, 0, "another long text", FALSE));
  GXForceRecalc(s);
  EXPECT_EQ(GXTrackedBlockCount(), before + 4);
  GXDeleteSheet(s);
  EXPECT_EQ(GXTrackedBlockCount(), before);
}
