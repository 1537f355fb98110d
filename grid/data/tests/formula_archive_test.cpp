// Archive form of an engine sheet: byte-identical round trips, formulas that
// no longer compile, and corrupt or truncated archives.
#include <grid/gxformula.h>

#include <platform/core.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<BYTE> Store(int h) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    GXSerializeEngine(ar, h);
    ar.Close();
  }
  std::vector<BYTE> bytes(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// Loads bytes into sheet h; returns the archive exception's cause or -1.
int Load(int h, std::vector<BYTE> bytes) {
  CMemFile f(bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size()));
  try {
    CArchive ar(&f, CArchive::load);
    GXSerializeEngine(ar, h);
    ar.Close();
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

class FormulaArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    a = GXCreateSheet();
    b = GXCreateSheet();
  }
  void TearDown() override {
    GXDeleteSheet(a);
    GXDeleteSheet(b);
  }
  void Fill() {
    GXSetRecalcMethod(a, 1);
    GXSetIterationLimit(a, 7);
    GXSetBlankCellsAsZero(a, 1);
    GXSetConstraintCheck(a, 1);
    GXSetRangeName(a, "rate", GXMakeCellRef(1, 0));
    GXSetRangeName(a, "tbl", GXMakeRangeRef(2, 0, 9, 3));
    GXSetNumber(a, 1, 0, 0.25);
    GXSetText(a, 1, 1, "short");
    GXSetText(a, 1, 2, "a longer text");
    GXSetFormula(a, 2, 0, "=rate*4;A1>0//c");
    GXSetFormula(a, 2, 1, "=1/0");
    GXSetFormula(a, 2, 2, "=B1&\"!\"");
    GXSetFormula(a, 2, 3, "=\"xy\"&\"z\"");
    GXSetFormula(a, 3, 0, "=A3+1");
    std::string longFormula = "=A1";
    for (int i = 0; i < 45; ++i) longFormula += "+$FAN$8388607";  // longer than 511 characters
    GXSetFormula(a, 4, 0, longFormula.c_str());
    GXForceRecalc(a);
  }
  int a = 0, b = 0;
};

}  // namespace

TEST_F(FormulaArchive, RoundTripIsByteIdentical) {
  Fill();
  std::vector<BYTE> first = Store(a);
  ASSERT_EQ(Load(b, first), -1);
  EXPECT_EQ(Store(b), first);
  EXPECT_EQ(GXGetIterationLimit(b), 7);
  EXPECT_EQ(GXGetBlankCellsAsZero(b), 1);
  EXPECT_EQ(GXGetRecalcMethod(b), 1);
  EXPECT_EQ(GXGetConstraintCheck(b), 1);
  ASSERT_EQ(GXRangeNames(b).size(), 2u);
  EXPECT_EQ(GXFormatRange(GXFindRangeName(b, "TBL")->ref), "A2..D9");
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 2, 0)), "1");
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 2, 2)), "short!");
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 1, 2)), "a longer text");
  EXPECT_EQ(GXFindCell(b, 2, 1)->value.error.code, 70);
  EXPECT_EQ(GXFindCell(b, 4, 0)->Kind(), GX_KIND_FORMULA);  // kept whole, not cut at 511
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 4, 0)), "0.25");
  // the loaded sheet still calculates
  GXSetNumber(b, 1, 0, 1);
  GXAddRecalcRange(b, GXMakeCellRef(1, 0));
  GXRecalc(b);
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 2, 0)), "4");
}

// Beyond one block of 32 cells and after cells were freed, the records come
// in pool order, and reading gives a sheet whose pools list them the same way.
TEST_F(FormulaArchive, PoolOrderSurvivesRoundTrips) {
  for (DWORD r = 1; r <= 75; ++r) GXSetNumber(a, r, 0, r);
  for (DWORD r = 1; r <= 40; ++r) ASSERT_TRUE(GXSetFormula(a, r, 1, ("=A" + std::to_string(r) + "*2").c_str()));
  for (DWORD r = 3; r <= 70; r += 7) GXRemoveCell(a, GXFindCell(a, r, 0));
  GXRemoveCell(a, GXFindCell(a, 7, 1));
  GXSetNumber(a, 90, 0, 90);
  GXSetText(a, 91, 0, "ninety-one");
  auto order = [](int h) {
    std::vector<std::pair<DWORD, DWORD>> v;
    for (GX_CELL* c : GXPoolCells(h, GX_POOL_ALL)) v.emplace_back(c->row, c->col);
    return v;
  };
  std::vector<BYTE> first = Store(a);
  ASSERT_EQ(Load(b, first), -1);
  EXPECT_EQ(order(b), order(a));
  EXPECT_EQ(Store(b), first);
  int c = GXCreateSheet();
  ASSERT_EQ(Load(c, Store(b)), -1);
  EXPECT_EQ(Store(c), first);
  // the sheet read back goes on placing cells by the block rules: the partly
  // filled block leads and takes the next cell
  size_t values = GXPoolCells(c, GX_POOL_VALUE).size();
  ASSERT_NE(values % 32, 0u);
  GXSetNumber(c, 200, 0, 1);
  EXPECT_EQ(GXPoolCells(c, GX_POOL_VALUE)[values % 32]->row, 200u);
  GXDeleteSheet(c);
}

TEST_F(FormulaArchive, EmptySheetForm) {
  std::vector<BYTE> bytes = Store(a);
  // five WORD settings, an empty CStringArray (count 0), the end marker
  std::vector<BYTE> expect = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expect);
}

TEST_F(FormulaArchive, CellRecordLayout) {
  GXSetNumber(a, 3, 1, 2.0);
  std::vector<BYTE> bytes = Store(a);
  std::vector<BYTE> expect = {0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,  // settings, no names
                              1, 1, 3, 0,                             // marker, kind 1, value type 3, state
                              3, 0, 0, 0, 1, 0, 0, 0,                 // row 3, column 1
                              0, 0,                                   // null style
                              0, 0, 0, 0, 0, 0, 0, 0x40,              // 2.0
                              0};
  EXPECT_EQ(bytes, expect);
}

TEST_F(FormulaArchive, FormulaThatNoLongerCompilesBecomesText) {
  GXSetRangeName(a, "gone", GXMakeCellRef(1, 0));
  GXSetFormula(a, 1, 1, "=gone+1");
  std::vector<BYTE> bytes = Store(a);
  // drop the range names: replace the CStringArray by an empty one
  std::vector<BYTE> noNames(bytes.begin(), bytes.begin() + 10);
  noNames.push_back(0);
  noNames.push_back(0);
  size_t namesEnd = 10 + 2 + 1 + std::string("gone=A1").size();
  noNames.insert(noNames.end(), bytes.begin() + long(namesEnd), bytes.end());
  ASSERT_EQ(Load(b, noNames), -1);
  GX_CELL* c = GXFindCell(b, 1, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kind(), GX_KIND_TEXT);
  EXPECT_EQ(GXCellValueText(b, c), "=gone+1");
}

TEST_F(FormulaArchive, BadRecordsAndTruncationThrow) {
  Fill();
  std::vector<BYTE> good = Store(a);
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<BYTE> cut(good.begin(), good.begin() + long(n));
    EXPECT_NE(Load(b, cut), -1) << "cut at " << n;
  }
  GXClearSheet(a);
  GXSetNumber(a, 3, 1, 2.0);
  std::vector<BYTE> one = Store(a);
  struct {
    size_t offset;
    BYTE value;
  } bad[] = {{12, 2}, {13, 5}, {14, 6}, {16, 0}, {19, 0x80}, {21, 0x10}};
  for (auto& m : bad) {
    std::vector<BYTE> v = one;
    v[m.offset] = m.value;
    EXPECT_EQ(Load(b, v), CArchiveException::genericException) << m.offset;
  }
}

TEST_F(FormulaArchive, ShortTextTypeFollowsTheTextLength) {
  GXSetText(a, 1, 0, "abc");
  std::vector<BYTE> v = Store(a);
  // value type 5 claimed for a text of 9+ characters: stored as a long text
  std::vector<BYTE> rec(v.begin(), v.end() - 1 - 4);  // strip CString "abc" and end marker
  const char* t = "nine char";
  rec.push_back(9);
  rec.insert(rec.end(), t, t + 9);
  rec.push_back(0);
  ASSERT_EQ(Load(b, rec), -1);
  EXPECT_EQ(GXFindCell(b, 1, 0)->ValueType(), GX_VT_LONGTEXT);
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 1, 0)), "nine char");
}
