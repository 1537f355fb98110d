// A table refilled cell by cell with values alone stores what a full merge
// of each style stores: the same cells, the same undo.
#include "fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using RefillTest = FeatureTest;

// A stored style as text: its include bits, value type and value.
std::string Stored(CGXGridCore* g, DWORD r, DWORD c) {
  CGXStyle s;
  if (!g->GetStyleRowCol(r, c, s, 2, 0)) return "-";
  std::ostringstream os;
  os << std::hex << s.GetStoredIncludeBits() << std::dec << " t" << s.GetValueType() << " '"
     << (const char*)s.GetValue() << "'";
  return os.str();
}

// Row r of the table starts with a cell holding the r-th style below; the
// fill stores a value alone into columns 1 to 3 of every row (modes 0, 1
// and 0 with a number), then refills once more.  Each cell is a range of
// its own, or, with viaList, a range whose one style comes in a list (the
// way a range of many cells is stored).  The current cell (3, 2) is among
// them.
void Fill(CGXGridCore* g, std::vector<std::string>& states, std::vector<BOOL>& results, bool viaList = false) {
  // the table as it stands before the fill: not recorded for undo
  auto put = [&](DWORD r, const CGXStyle& s) {
    for (DWORD c = 1; c <= 3; ++c) g->SetStyleRange(CGXCellRange(r, c), &s, 0, 0, nullptr, GX_INVALIDATE, 1);
  };
  put(2, CGXStyle().SetValue("old"));
  put(3, CGXStyle().SetValue("x").SetTextColor(RGB(255, 0, 0)).SetInteriorColor(RGB(0, 0, 255)));
  put(4, CGXStyle().SetTextColor(RGB(0, 128, 0)).SetFont(CGXFont().SetBold(TRUE)));
  put(5, CGXStyle().SetValueNumber(5).SetUserAttribute(52797, "255"));
  put(6, CGXStyle().SetValue("b").SetBorder(1, CGXPen().SetStyle(PS_SOLID).SetWidth(2)));
  put(7, CGXStyle().SetValue("e").SetChoiceList("a\nb").SetMaxLength(4));
  g->SetCurrentCell(3, 2);
  g->SetModifiedFlag(FALSE);
  auto store = [&](DWORD r, DWORD c, const CGXStyle& style, int mode) {
    CObArray list;
    list.Add(const_cast<CGXStyle*>(&style));
    results.push_back(viaList ? g->SetStyleRange(CGXCellRange(r, c), nullptr, mode, 0, &list, GX_INVALIDATE, 0)
                              : g->SetStyleRange(CGXCellRange(r, c), &style, mode, 0, nullptr, GX_INVALIDATE, 0));
  };
  // one style object for every value, as the numeric views keep one
  CGXStyle v;
  for (int pass = 0; pass < 2; ++pass)
    for (DWORD r = 1; r <= 7; ++r) {
      v.SetValue(pass ? "second" : "");
      store(r, 1, v, 0);
      store(r, 2, v, 1);
      v.SetValueNumber(r + pass);
      store(r, 3, v, 0);
    }
  auto snapshot = [&] {
    std::string s = g->IsModified() ? "modified\n" : "unchanged\n";
    for (DWORD r = 1; r <= 7; ++r)
      for (DWORD c = 1; c <= 3; ++c) s += Stored(g, r, c) + "\n";
    states.push_back(s);
  };
  snapshot();
  // undoing each store gives back the style it replaced
  for (int i = 0; i < 21; ++i) {
    g->Undo();
    if (i % 7 == 6) snapshot();
  }
  while (g->Redo()) {}
  snapshot();
}

// Every stored cell style of rows 1 to 7, columns 1 to 3 (empty where
// nothing is stored).
std::vector<CGXStyle> Cells(CGXGridCore* g) {
  std::vector<CGXStyle> cells;
  for (DWORD r = 1; r <= 7; ++r)
    for (DWORD c = 1; c <= 3; ++c) {
      cells.emplace_back();
      g->GetStyleRowCol(r, c, cells.back(), 2, 0);
    }
  return cells;
}

TEST_F(RefillTest, ValuesAloneStoreAsAFullMergeDoes) {
  std::vector<std::string> fast, full;
  std::vector<BOOL> fastResults, fullResults;
  CGXGridWnd* a = MakeGrid(8, 4);
  Fill(a, fast, fastResults);
  CGXStyle cell;
  ASSERT_TRUE(a->GetStyleRowCol(3, 1, cell, 2, 0));
  EXPECT_EQ(cell.GetValue(), "second");
  EXPECT_TRUE(cell.Has(CGXStyle::incTextColor) && cell.Has(CGXStyle::incInterior)) << "the other attributes stay";
  ASSERT_TRUE(a->GetStyleRowCol(3, 2, cell, 2, 0));
  EXPECT_EQ(cell.GetValue(), "x") << "mode 1 keeps a value already there";
  const std::vector<CGXStyle> fastCells = Cells(a);

  GXSetValueMergeShortcut(FALSE);
  CGXGridWnd* b = MakeGrid(8, 4);
  Fill(b, full, fullResults);
  GXSetValueMergeShortcut(TRUE);
  const std::vector<CGXStyle> fullCells = Cells(b);
  // and the general way of a range: each cell's style from a list
  std::vector<std::string> listed;
  std::vector<BOOL> listedResults;
  CGXGridWnd* c = MakeGrid(8, 4);
  Fill(c, listed, listedResults, true);
  const std::vector<CGXStyle> listedCells = Cells(c);
  EXPECT_EQ(fastResults, fullResults);
  EXPECT_EQ(fastResults, listedResults);
  ASSERT_EQ(fast.size(), full.size());
  ASSERT_EQ(fast.size(), listed.size());
  for (size_t i = 0; i < fast.size(); ++i) {
    EXPECT_EQ(fast[i], full[i]) << "state " << i;
    EXPECT_EQ(fast[i], listed[i]) << "state " << i;
  }
  // attribute for attribute, not only the parts shown above
  for (size_t i = 0; i < fastCells.size(); ++i)
    for (const std::vector<CGXStyle>* other : {&fullCells, &listedCells}) {
      const CGXStyle &x = fastCells[i], &y = (*other)[i];
      EXPECT_TRUE(x.IsSubSet(y) && y.IsSubSet(x)) << "cell " << i;
      EXPECT_EQ(x.GetUserAttribute(52797).GetValue(), y.GetUserAttribute(52797).GetValue());
    }
}

}  // namespace
