// Direct copy and direct cut: a grid that enables them pastes from its own
// remembered cells (styles and all, moved for a cut) instead of the
// clipboard's contents; the clipboard names the source grid and its process.
#include "fixture.h"

#include <gtest/gtest.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>

#include <unistd.h>

#include <cstring>

namespace {

using DirectPasteTest = FeatureTest;

LoggingGridWnd* Filled(LoggingGridWnd* g) {
  for (DWORD r = 1; r <= 4; ++r)
    for (DWORD c = 1; c <= 4; ++c) {
      CString s;
      s.Format("%c%u", 'A' + c - 1, r);
      g->SetValueRange(CGXCellRange(r, c), s, 0, 0);
    }
  g->GetParam()->EmptyUndoList();
  return g;
}

void Select(CGXGridCore* g, const CGXCellRange& r) {
  g->SetSelection(nullptr);
  g->SelectRange(r, TRUE, FALSE);
}

TEST_F(DirectPasteTest, ACutWaitsForItsPasteThenMovesTheCellsInOneUndoStep) {
  LoggingGridWnd* g = Filled(MakeGrid(10, 6));
  g->GetParam()->m_bDirectCut = TRUE;
  Select(g, CGXCellRange(1, 1, 2, 2));
  ASSERT_TRUE(g->Cut());
  EXPECT_TRUE(g->GetParam()->m_bCutPending);
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 2, 2)), "A1,B1;A2,B2;") << "the cells stay until the paste";
  EXPECT_TRUE(g->CanPaste());
  Select(g, CGXCellRange(6, 3));
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 2, 2)), ",;,;");
  EXPECT_EQ(Values(g, CGXCellRange(6, 3, 7, 4)), "A1,B1;A2,B2;");
  EXPECT_FALSE(g->GetParam()->m_bCutPending);
  EXPECT_TRUE(g->GetParam()->m_ClipboardRanges.IsEmpty());
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 2, 2)), "A1,B1;A2,B2;");
  EXPECT_EQ(Values(g, CGXCellRange(6, 3, 7, 4)), ",;,;");
  // a copy forgets a pending cut
  Select(g, CGXCellRange(3, 3));
  ASSERT_TRUE(g->Cut());
  ASSERT_TRUE(g->Copy());
  EXPECT_FALSE(g->GetParam()->m_bCutPending);
}

TEST_F(DirectPasteTest, ACopyPastesFromTheGridsOwnCellsOnlyWhenTheClipboardNamesIt) {
  LoggingGridWnd* g = Filled(MakeGrid(10, 6));
  g->GetParam()->m_bDirectCopy = TRUE;
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetInteriorColor(RGB(255, 0, 0)));
  g->m_nClipboardFlags &= ~0x10u;  // text alone on the clipboard: a paste from it loses the colour
  Select(g, CGXCellRange(1, 1, 1, 2));
  ASSERT_TRUE(g->Copy());
  UINT direct = ::RegisterClipboardFormat("GX_DIRECTCOPY");
  ASSERT_TRUE(::IsClipboardFormatAvailable(direct));
  Select(g, CGXCellRange(5, 5));
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(Values(g, CGXCellRange(5, 5, 5, 6)), "A1,B1;");
  CGXStyle s;
  g->ComposeStyleRowCol(5, 5, &s);
  EXPECT_EQ(s.GetInterior().GetColor(), RGB(255, 0, 0)) << "the cell itself was copied";
  // the block holds the source's parameter object and process
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL h = ::GetClipboardData(direct);
  ASSERT_NE(h, nullptr);
  ASSERT_GE(::GlobalSize(h), 16u);
  ULONGLONG words[2];
  std::memcpy(words, ::GlobalLock(h), sizeof words);
  ::GlobalUnlock(h);
  EXPECT_EQ(words[0], ULONGLONG(reinterpret_cast<uintptr_t>(g->GetParam())));
  EXPECT_EQ(words[1], ULONGLONG(::getpid()));
  // one naming the same address in another process is no direct copy: the
  // clipboard's text is pasted
  words[1] += 1;
  ::EmptyClipboard();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof words);
  std::memcpy(::GlobalLock(block), words, sizeof words);
  ::GlobalUnlock(block);
  ::SetClipboardData(direct, block);
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(::GlobalLock(text), "A1\tB1", 5);
  ::GlobalUnlock(text);
  ::SetClipboardData(CF_TEXT, text);
  ::CloseClipboard();
  Select(g, CGXCellRange(8, 1));
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(Values(g, CGXCellRange(8, 1, 8, 2)), "A1,B1;");
  g->ComposeStyleRowCol(8, 1, &s);
  EXPECT_NE(s.GetInterior().GetColor(), RGB(255, 0, 0)) << "pasted as text";
}

TEST_F(DirectPasteTest, SeveralRangesPasteAsOneStepAndAFailedBlockTakesThemAllBack) {
  LoggingGridWnd* g = Filled(MakeGrid(6, 6));
  const std::string start = Values(g, CGXCellRange(1, 1, 6, 6));
  g->GetParam()->m_bDirectCut = TRUE;
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange(1, 1), TRUE, FALSE);
  g->SelectRange(CGXCellRange(3, 3), TRUE, FALSE);
  ASSERT_TRUE(g->Cut());
  ASSERT_EQ(g->GetParam()->m_ClipboardRanges.GetCount(), 2);
  // rows 1 and 3 by columns 1 and 3 go side by side from the target
  ASSERT_TRUE(g->PasteCutCells(CGXCellRange(5, 5)));
  EXPECT_EQ(Values(g, CGXCellRange(5, 5, 6, 6)), "A1,C1;A3,C3;");
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 3, 3)), ",B1,;A2,B2,C2;,B3,;");
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 6, 6)), start);
  // a block that would land past the last row: nothing moves
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange(1, 1), TRUE, FALSE);
  g->SelectRange(CGXCellRange(3, 3), TRUE, FALSE);
  ASSERT_TRUE(g->Cut());
  EXPECT_FALSE(g->PasteCutCells(CGXCellRange(6, 1)));
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 6, 6)), start);
}

}  // namespace
