// Clearing, cut, copy and paste: the bytes on the clipboard, what a paste
// stores, refusals that change nothing, undo, and copy in one process with
// paste in another.
#include "fixture.h"

#include <gtest/gtest.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>
#include <platform/msgbox.h>

#include <string>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

namespace {

using ClipboardTest = FeatureTest;

// Leaves the clipboard holding nothing but the bytes of s in the given format, as another program
// would. Once SetClipboardData has taken the block, the clipboard owns it, so it is not freed
// here. A failed ASSERT in this helper returns from the helper alone; the calling test runs on.
void PutText(const std::string& s, UINT format = CF_TEXT) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  // The block has exactly as many bytes as s and no terminating zero, so a reader must take the
  // length from the block and not search for an end.
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, s.size());
  memcpy(::GlobalLock(h), s.data(), s.size());
  ::GlobalUnlock(h);
  ::SetClipboardData(format, h);
  ::CloseClipboard();
}

// Copies rows 1..2, columns 2..4 and checks both forms of the result. In the text a tab inside a
// value is written as a backslash and a t, since a real tab would read as a column break; the
// styles block keeps the value unchanged.
TEST_F(ClipboardTest, CopyWritesTextAndTheStylesBlock) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 3, 4);
  g->SetValueRange(CGXCellRange(2, 3), "tab\there", 0, 0);
  g->SelectRange(CGXCellRange(1, 2, 2, 4));
  ASSERT_TRUE(g->CanCopy());
  ASSERT_TRUE(g->Copy());
  EXPECT_EQ(ClipboardText(), "B1\tC1\tD1\r\nB2\ttab\\there\tD2\r\n");
  // the styles block: rows, columns, then the six styles
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL h = ::GetClipboardData(GXGetAppData()->m_nClipboardFormat);
  ASSERT_NE(h, nullptr);
  CSharedFile file;
  // FALSE keeps the file from growing the block, which still belongs to the clipboard.
  file.SetHandle(h, FALSE);
  {
    CArchive ar(&file, CArchive::load);
    GXArchiveStylesScope scope(g->GetParam()->GetStylesMap());
    DWORD rows = 0, cols = 0;
    ar >> rows >> cols;
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 3u);
    std::unique_ptr<CObArray> a(static_cast<CObArray*>(ar.ReadObject(RUNTIME_CLASS(CObArray))));
    // 2 rows x 3 columns give 6 entries, stored row by row. Index 4 is 1 * 3 + 1, the second row's
    // second column, which is cell (2, 3) with the tab.
    ASSERT_EQ(a->GetSize(), 6);
    EXPECT_STREQ(static_cast<CGXStyle*>(a->GetAt(4))->GetValue(), "tab\there");
    // CObArray does not delete what it points to, and the unique_ptr frees just the array, so the
    // styles created by ReadObject are deleted here.
    for (INT_PTR i = 0; i < a->GetSize(); ++i) delete a->GetAt(i);
  }
  // Takes the handle back from the file, whose destructor would otherwise free memory that the
  // clipboard owns. The archive has to be gone by now, hence the inner block above.
  file.Detach();
  ::CloseClipboard();
  // one cell: no line break at all; line breaks become a space or escapes
  g->SetValueRange(CGXCellRange(3, 1), "two\r\nlines", 0, 0);
  // SelectRange adds to the ranges already selected, so the old selection has to go first for a
  // single cell to be copied.
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange(3, 1));
  ASSERT_TRUE(g->Copy());
  EXPECT_EQ(ClipboardText(), "two lines");
  // With this flag the line break is written as the four characters \r\n instead of one space.
  g->m_nClipboardFlags |= 0x1000;
  ASSERT_TRUE(g->Copy());
  EXPECT_EQ(ClipboardText(), "two\\r\\nlines");
}

// Copy and cut with nothing to copy leave what another program put on the
// clipboard.
TEST_F(ClipboardTest, CopyOfNothingKeepsTheClipboard) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 3, 4);
  PutText("someone else's");
  g->SetSelection(nullptr);
  EXPECT_FALSE(g->Copy());
  EXPECT_FALSE(g->Cut());
  EXPECT_EQ(ClipboardText(), "someone else's");
  // The same call with a cell selected does replace the text, which shows that the refusals above
  // came from the empty selection.
  g->SelectRange(CGXCellRange(1, 1));
  ASSERT_TRUE(g->Copy());
  EXPECT_EQ(ClipboardText(), "A1");
}

TEST_F(ClipboardTest, PastedTextFillsFromTheTarget) {
  struct Case {
    const char* text;
    // Passed apart from the text because a case may hold a zero byte, as "\0ignored" does with its
    // 8 bytes; strlen would give 0 there.
    size_t size;
    UINT flags;
    const char* expected;  // rows 5..7, columns 2..4 after pasting at (5, 2)
    DWORD rows, cols;      // the grid's counts afterwards
  };
  // Two pairs of cases show the growth of the grid. Five columns pasted at column 2 reach column
  // 6, so the count goes from 5 to 6; with 0x400 it stays 5 and the rest is dropped. Seven rows
  // pasted at row 5 reach row 11, so the count goes from 10 to 11; with 0x200 it stays 10.
  const Case cases[] = {
      {"1\t2\r\n3", 6, 0, "1,2,;3,,;,,;", 10, 5},
      {"1\t2\r\n", 5, 0, "1,2,;,,;,,;", 10, 5},
      {"a\r\n\r\nb", 7, 0, "a,,;,,;b,,;", 10, 5},
      {"\0ignored", 8, 0, ",,;,,;,,;", 10, 5},
      {"x\ny\rz", 5, 0, "x,,;y,,;z,,;", 10, 5},
      {"a\\tb", 4, 0x1000, "a\tb,,;,,;,,;", 10, 5},
      {"1\t2\t3\t4\t5", 9, 0, "1,2,3;,,;,,;", 10, 6},
      {"1\t2\t3\t4\t5", 9, 0x400, "1,2,3;,,;,,;", 10, 5},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 19, 0, "1,,;2,,;3,,;", 11, 5},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 19, 0x200, "1,,;2,,;3,,;", 10, 5},
      {"last", 4, 0, "last,,;,,;,,;", 10, 5},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(10, 5);
    g->m_nClipboardFlags |= c.flags;
    ASSERT_TRUE(g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(c.text), c.size, CGXCellRange(5, 2))) << c.text;
    EXPECT_EQ(Values(g, CGXCellRange(5, 2, 7, 4)), c.expected) << c.text;
    EXPECT_EQ(g->GetRowCount(), c.rows) << c.text;
    EXPECT_EQ(g->GetColCount(), c.cols) << c.text;
    // Gives the next case a fresh fixture. The pair must end with SetUp, because gtest calls
    // TearDown once more after the test body.
    TearDown();
    SetUp();
  }
}

TEST_F(ClipboardTest, PasteThroughTheClipboardIsOneUndoStep) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 10, 5);
  PutText("x\ty\r\nz\tw\r\n");
  g->SelectRange(CGXCellRange(2, 2, 9, 5));  // a larger selection: only the block's size is filled
  ASSERT_TRUE(g->CanPaste());
  ASSERT_TRUE(g->Paste());
  // The 2 x 2 block lands at the selection's top left corner; D2, D3 and row 4 were selected too
  // but keep their letters.
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 4, 4)), "x,y,D2;z,w,D3;B4,C4,D4;");
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 3, 3)), "B2,C2;B3,C3;");
  // several selected ranges: refused
  g->SelectRange(CGXCellRange(8, 1));
  EXPECT_FALSE(g->Paste());
}

TEST_F(ClipboardTest, APasteStoppedByACellKeepsWhatItPastedAndABadBlockChangesNothing) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 10, 5);
  // a cell that refuses the text stops the paste; what was pasted before it
  // stays, one step to undo; refused at its first cell, nothing is recorded
  g->refuse = {3, 3};
  // FillLetters has recorded steps of its own. Both lists are emptied so that the counts below
  // tell of the pastes alone; the undo list holds bare pointers, so its entries are deleted by
  // hand.
  g->GetParam()->EmptyRedoList();
  while (!g->GetParam()->m_UndoList.IsEmpty()) delete static_cast<CObject*>(g->GetParam()->m_UndoList.RemoveHead());
  std::string before = Values(g, CGXCellRange(1, 1, 10, 5));
  const char text[] = "p\tq\tr\r\ns\tt\tu\r\nv";
  // From (2, 2) the text stores p, q, r in row 2 and s at (3, 2); t then meets the refusing cell
  // (3, 3). The size leaves out the literal's terminating zero.
  EXPECT_FALSE(g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text), sizeof text - 1, CGXCellRange(2, 2)));
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 3, 4)), "p,q,r;s,C3,D3;");
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 1);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 10, 5)), before);
  // Starting at (3, 3), the very first value is refused, so there is nothing to keep and no undo
  // step to record.
  EXPECT_FALSE(g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text), sizeof text - 1, CGXCellRange(3, 3)));
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 10, 5)), before);
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 0);
  // with undo off the cells before the refused one stay too
  g->GetParam()->m_bUndoEnabled = FALSE;
  EXPECT_FALSE(g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text), sizeof text - 1, CGXCellRange(2, 2)));
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 3, 4)), "p,q,r;s,C3,D3;");
  g->GetParam()->m_bUndoEnabled = TRUE;
  // The paste made with undo off cannot be taken back, so the letters are written again to match
  // the earlier snapshot, which the checks below still compare with.
  FillLetters(g, 10, 5);
  // a styles block whose rows x columns disagree with its styles
  CMemFile mem;
  {
    // The archive buffers its output and writes the rest to the file when destroyed, so its block
    // must close before the file is rewound and read.
    CArchive ar(&mem, CArchive::store);
    CObArray a;
    CGXStyle s1, s2;
    s1.SetValue("bad");
    s2.SetValue("bad");
    a.Add(&s1);
    a.Add(&s2);
    // The counts promise 2 x 2 = 4 styles, but the array holds 2.
    ar << DWORD(2) << DWORD(2);
    ar.WriteObject(&a);
  }
  mem.SeekToBegin();
  {
    CArchive ar(&mem, CArchive::load);
    EXPECT_FALSE(g->PasteCellsFromArchive(ar, CGXCellRange(1, 1)));
  }
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 10, 5)), before);
  // a block holding itself, and one holding an array with a style inside:
  // refused, and everything read is freed once
  for (int kind = 0; kind < 2; ++kind) {
    CMemFile m1;
    {
      CArchive ar(&m1, CArchive::store);
      CObArray outer, inner;
      CGXStyle s;
      s.SetValue("nested");
      inner.Add(&s);
      // Either way outer has two entries, which agrees with the 1 x 2 written below, so the counts
      // give no reason to refuse; the kind of the first entry must. The archive stores a repeated
      // object as a reference to the first one. For kind 1 the style inside inner and the one in
      // outer are therefore the same object when read, and freeing both lists entry by entry would
      // delete it twice.
      outer.Add(kind == 0 ? static_cast<CObject*>(&outer) : static_cast<CObject*>(&inner));
      outer.Add(&s);
      ar << DWORD(1) << DWORD(2);
      ar.WriteObject(&outer);
    }
    m1.SeekToBegin();
    CArchive ar(&m1, CArchive::load);
    EXPECT_FALSE(g->PasteCellsFromArchive(ar, CGXCellRange(1, 1))) << kind;
  }
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 10, 5)), before);
  // too many rows, and a truncated block
  for (DWORD rows : {DWORD(0), DWORD(32768)}) {
    CMemFile m2;
    {
      CArchive ar(&m2, CArchive::store);
      // The counts stand alone, with no array after them. 0 rows describe no cells, and 32768 is
      // one more than the largest block that CopyCellsToArchive accepts in the next test.
      ar << rows << DWORD(1);
    }
    m2.SeekToBegin();
    CArchive ar(&m2, CArchive::load);
    EXPECT_FALSE(g->PasteCellsFromArchive(ar, CGXCellRange(1, 1)));
  }
  EXPECT_EQ(g->GetRowCount(), 10u);
}

TEST_F(ClipboardTest, StylesBlockRoundTripAndSizeLimits) {
  // 40000 rows put both ranges inside the grid, so the refusal of 32768 rows comes from the size
  // limit and not from the grid's edge.
  LoggingGridWnd* g = MakeGrid(40000, 3);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetValue("first").SetInteriorColor(RGB(255, 0, 0)));
  g->SetValueRange(CGXCellRange(32767, 1), "last", 0, 0);
  CGXRangeList list;
  list.AddRange(CGXCellRange(1, 1, 32767, 1));
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    ASSERT_TRUE(g->CopyCellsToArchive(ar, list));
  }
  list.DeleteAll();
  list.AddRange(CGXCellRange(1, 1, 32768, 1));
  {
    // Has to exist before the copy, whose refusal puts up a message box that this object answers
    // and counts.
    quilex::dialogs::MessageBoxAnswerer user;
    CMemFile m2;
    CArchive ar(&m2, CArchive::store);
    EXPECT_FALSE(g->CopyCellsToArchive(ar, list)) << "32768 rows are refused";
    EXPECT_EQ(user.Count(), 1u) << "and the user is told";
  }
  mem.SeekToBegin();
  CArchive ar(&mem, CArchive::load);
  // The block came from column 1 and goes to column 3, so the values found there can only come
  // from the paste.
  ASSERT_TRUE(g->PasteCellsFromArchive(ar, CGXCellRange(1, 3)));
  EXPECT_STREQ(g->GetValueRowCol(1, 3), "first");
  EXPECT_STREQ(g->GetValueRowCol(32767, 3), "last");
  CGXStyle s;
  ASSERT_TRUE(g->GetStyleRowCol(1, 3, s, 0, 0));
  EXPECT_TRUE(s.Has(CGXStyle::incInterior));
  EXPECT_FALSE(g->GetStyleRowCol(2, 3, s, 0, 0)) << "cells without a style stay without one";
}

TEST_F(ClipboardTest, CutClearsStylesInOneUndoStepAndReadOnlyRefuses) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 4, 4);
  g->SelectRange(CGXCellRange(1, 1, 2, 2));
  ASSERT_TRUE(g->Cut());
  EXPECT_EQ(ClipboardText(), "A1\tB1\r\nA2\tB2\r\n");
  CGXStyle s;
  // Cut removes the cell's whole style, not just its value, so there is none left to get.
  EXPECT_FALSE(g->GetStyleRowCol(1, 1, s, 0, 0));
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 17);  // 16 fills and the cut
  ASSERT_TRUE(g->Undo());
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "B2");
  g->SetReadOnly(TRUE);
  EXPECT_FALSE(g->CanCut());
  EXPECT_FALSE(g->CanPaste());
  EXPECT_FALSE(g->CanClear());
  // Copying changes nothing in the grid, so read-only leaves it allowed.
  EXPECT_TRUE(g->CanCopy());
  EXPECT_TRUE(g->Copy());
}

TEST_F(ClipboardTest, ClearingValuesKeepsStylesAndTouchesOnlyTheRanges) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  FillLetters(g, 6, 5);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetInteriorColor(RGB(0, 0, 255)));
  // two ranges sharing neither rows nor columns: the cells between stay
  g->SelectRange(CGXCellRange(1, 1, 2, 2));
  g->SelectRange(CGXCellRange(4, 4, 5, 5));
  ASSERT_TRUE(g->CanClear());
  ASSERT_TRUE(g->Clear(FALSE));
  // Just A1:B2 and D4:E5 are emptied. Clearing the rectangle around both ranges would have taken
  // C3 and the other cells between them as well.
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 5, 5)), ",,C1,D1,E1;,,C2,D2,E2;A3,B3,C3,D3,E3;A4,B4,C4,,;A5,B5,C5,,;");
  CGXStyle s;
  ASSERT_TRUE(g->GetStyleRowCol(1, 1, s, 0, 0));
  EXPECT_TRUE(s.Has(CGXStyle::incInterior));
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 2, 2)), "A1,B1;A2,B2;");
  // no selection: the current cell; whole rows never touch the headers
  g->SetSelection(nullptr);
  g->SetCurrentCell(6, 5);
  g->SetFocus();
  // Goes through the window's key handling instead of calling Clear, and must empty the current
  // cell alone.
  g->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_STREQ(g->GetValueRowCol(6, 5), "");
  EXPECT_STREQ(g->GetValueRowCol(6, 4), "D6");
  g->SetValueRange(CGXCellRange(3, 0), "header", 0, 0);
  g->SelectRange(CGXCellRange().SetRows(3, 3));
  ASSERT_TRUE(g->Clear(TRUE));
  EXPECT_STREQ(g->GetValueRowCol(3, 0), "header");
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "");
}

TEST_F(ClipboardTest, ClearingRangeContentsRemovesTheStylesOfTheClearedRowsOnly) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  for (DWORD r : {2u, 3u, 7u})
    g->SetStyleRange(CGXCellRange().SetRows(r, r), CGXStyle().SetTextColor(RGB(200, 0, 0)), 0);
  g->SetStyleRange(CGXCellRange().SetCols(4, 4), CGXStyle().SetTextColor(RGB(0, 200, 0)), 0);
  g->SetValueRange(CGXCellRange(2, 1, 3, 5), "x");
  g->SetValueRange(CGXCellRange(7, 1), "kept");
  // The setup above has recorded steps too, so the clear is measured against this count.
  INT_PTR undo = g->GetParam()->m_UndoList.GetCount();
  ASSERT_TRUE(g->ClearRangeContents(CGXCellRange().SetRows(2, 3), TRUE));
  CGXStyle s;
  // A row's own style is read at column 0, and a column's own style at row 0, as for column 4
  // below.
  EXPECT_FALSE(g->GetStyleRowCol(2, 0, s, 0, -1));
  EXPECT_FALSE(g->GetStyleRowCol(3, 0, s, 0, -1));
  EXPECT_TRUE(g->GetStyleRowCol(7, 0, s, 0, -1)) << "a row outside the range keeps its style";
  EXPECT_TRUE(g->GetStyleRowCol(0, 4, s, 0, -1)) << "a rows range keeps the column styles";
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "");
  EXPECT_STREQ(g->GetValueRowCol(7, 1), "kept");
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), undo + 1) << "one undo step";
  ASSERT_TRUE(g->Undo());
  EXPECT_TRUE(g->GetStyleRowCol(3, 0, s, 0, -1));
  EXPECT_STREQ(g->GetValueRowCol(3, 5), "x");
  // values only: the styles stay
  ASSERT_TRUE(g->ClearRangeContents(CGXCellRange(2, 1, 3, 5), FALSE));
  EXPECT_STREQ(g->GetValueRowCol(3, 5), "");
  EXPECT_TRUE(g->GetStyleRowCol(2, 0, s, 0, -1));
}

// Runs its own program a second time and compares the format names. A name built from something
// that differs between processes, such as an address, would keep one process from finding the
// styles another has copied.
TEST_F(ClipboardTest, TheStylesFormatHasOneNameInEveryProcessOfTheProgram) {
  char name[64] = {0};
  ::GetClipboardFormatName(GXGetAppData()->m_nClipboardFormat, name, sizeof name);
  // The second process takes this branch: it prints its name and returns before the code that
  // starts a process, which would otherwise repeat without end.
  if (std::getenv("GRID_SHOW_FORMAT")) {
    std::printf("format=%s\n", name);
    return;
  }
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(std::string(name).rfind("Grid Styles ", 0), 0u) << name;
  // a new process of this program (its own addresses) names it the same
  std::string out =
      RunTool("GRID_SHOW_FORMAT=1 /proc/" + std::to_string(::getpid()) +
              "/exe --gtest_filter=ClipboardTest.TheStylesFormatHasOneNameInEveryProcessOfTheProgram 2>/dev/null");
  // The name is matched with "format=" before it and the line end after it, so a longer name that
  // merely starts the same does not pass among gtest's own output. The path uses this process's
  // id, since /proc/self would mean whichever process looks it up.
  EXPECT_NE(out.find(std::string("format=") + name + "\n"), std::string::npos) << out;
}

TEST_F(ClipboardTest, CopyInOneProcessPasteInAnother) {
  // the child copies from its own grid; the parent pastes what it left
  quilex::testing::ChildStatus st = quilex::testing::RunInChild([] {
    // The child drops the library state it started with and sets the library up anew, so its grid
    // shares nothing with the fixture's.
    GXResetLibraryState();
    InitGridLibrary();
    CGXGridCore g;
    CRect r(0, 0, 300, 200);
    g.SetGridRect(TRUE, &r);
    g.Initialize();
    g.SetRowCount(5, 0);
    g.SetColCount(5, 0);
    g.SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetValue("from").SetInteriorColor(RGB(0, 128, 0)));
    g.SetValueRange(CGXCellRange(1, 2), "child", 0, 0);
    g.SelectRange(CGXCellRange(1, 1, 1, 2));
    // The result becomes the child's exit status, which is how a failed copy reaches the parent's
    // st.ok() check.
    return g.Copy() ? 0 : 1;
  });
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(ClipboardText(), "from\tchild\r\n");
  LoggingGridWnd* g = MakeGrid(10, 5);
  // Nothing is selected, so the current cell is the paste's target.
  g->SetCurrentCell(4, 3);
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(Values(g, CGXCellRange(4, 3, 4, 4)), "from,child;");
  CGXStyle s;
  ASSERT_TRUE(g->GetStyleRowCol(4, 3, s, 0, 0));
  EXPECT_TRUE(s.Has(CGXStyle::incInterior)) << "the styles format came through";
  // text from another program: no styles block
  PutText("outside\ttext");
  // PutText emptied the clipboard, and the child's styles block went with it, so this paste has
  // just the text to work from.
  g->SetCurrentCell(8, 1);
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(Values(g, CGXCellRange(8, 1, 8, 2)), "outside,text;");
}

}  // namespace
