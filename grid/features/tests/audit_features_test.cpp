// Edges of the features that come from outside the grid: pasted text read
// exactly to the end of its block, sort keys of any length, and moves of
// blocks that reach past the grid (each move must stay undoable).
#include "fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FeatureEdgeTest = FeatureTest;

TEST_F(FeatureEdgeTest, PastedTextIsReadToTheEndOfItsBlockAndNoFurther) {
  struct Case {
    std::string bytes;  // the whole block: no terminating zero follows it
    UINT flags;
    const char* expected;  // rows 1..2, columns 1..2 after pasting at (1, 1)
  } cases[] = {
      {"last", 0, "last,;,;"},
      {"a\tb\r", 0, "a,b;,;"},
      {"a\t\xc3", 0, "a,\xc3;,;"},      // a lead byte as the last byte
      {"\xe2\x82", 0, "\xe2\x82,;,;"},  // a character cut short
      {"a\\", 0x1000, "a\\,;,;"},       // an escape with nothing after it
      {"x\\t\\", 0x1000, "x\t\\,;,;"},
      {std::string("a\0b\tc", 5), 0, "a,;,;"},  // a zero ends the text
      {"\t\t", 0, ",;,;"},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(4, 4);
    g->m_nClipboardFlags |= c.flags;
    std::vector<BYTE> block(c.bytes.begin(), c.bytes.end());  // sized exactly: a read past it is caught
    ASSERT_TRUE(g->PasteTextFromBuffer(block.data(), block.size(), CGXCellRange(1, 1))) << c.bytes;
    EXPECT_EQ(Values(g, CGXCellRange(1, 1, 2, 2)), c.expected) << c.bytes;
  }
}

TEST_F(FeatureEdgeTest, NumericSortKeysOfAnyLengthSortByTheirValue) {
  LoggingGridWnd* g = MakeGrid(3, 1);
  const std::string longFive = std::string(3000, '0') + "5";  // 5, written with 3000 leading zeros
  const char* values[] = {"7", longFive.c_str(), "6"};
  for (DWORD r = 1; r <= 3; ++r) g->SetValueRange(CGXCellRange(r, 1), values[r - 1], 0, 0);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::numeric;
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(std::string(g->GetValueRowCol(1, 1)), longFive);
  EXPECT_STREQ(g->GetValueRowCol(2, 1), "6");
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "7");
}

TEST_F(FeatureEdgeTest, MovingABlockPastTheGridIsRefusedSoEveryMoveCanBeUndone) {
  struct Case {
    CGXCellRange block;
    DWORD row, col;
    bool moved;
  } cases[] = {
      {CGXCellRange(7, 5, 9, 7), 6, 6, false},  // rows past the last
      {CGXCellRange(2, 7, 3, 9), 4, 4, false},  // columns past the last
      {CGXCellRange(2, 2, 3, 3), 8, 7, false},  // a destination past the last row
      {CGXCellRange(7, 5, 8, 7), 6, 6, true},  {CGXCellRange(1, 1, 8, 8), 1, 1, true},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(8, 8);
    for (DWORD r = 1; r <= 8; ++r)
      for (DWORD col = 1; col <= 8; ++col) {
        CString v;
        v.Format("%u.%u", r, col);
        g->SetValueRange(CGXCellRange(r, col), v, 0, 0);
      }
    g->GetParam()->EmptyUndoList();
    const std::string start = Values(g, CGXCellRange(1, 1, 8, 8));
    EXPECT_EQ(!!g->MoveCellsDirect(c.block, c.row, c.col), c.moved) << c.block.top << "," << c.block.left;
    if (c.moved) {
      EXPECT_TRUE(g->Undo()) << c.block.top << "," << c.block.left;
    }
    EXPECT_EQ(Values(g, CGXCellRange(1, 1, 8, 8)), start) << c.block.top << "," << c.block.left;
  }
}

}  // namespace
