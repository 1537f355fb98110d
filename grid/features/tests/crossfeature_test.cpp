// Where two features meet: a paste that grows the grid against undo, spans
// against a partial repaint, the clipboard against the edited cell, direct
// copy against merged and floating cells, hidden rows against several views
// of one grid data, and printing against the screen.
#include "hints_fixture.h"

#include <grid/gxctrl.h>
#include <grid/gxformulasheet.h>
#include <gtest/gtest.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>
#include <platform/printing.h>

#include <string>
#include <tuple>

namespace {

using CrossFeatureTest = FeatureTest;

// Pastes cells (1,1)-(2,2) of the grid as a styles block at (row, col).
BOOL PasteStylesBlock(CGXGridCore* g, DWORD row, DWORD col) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    CGXRangeList list;
    list.AddTail(new CGXCellRange(1, 1, 2, 2));
    if (!g->CopyCellsToArchive(ar, list)) return FALSE;
  }
  mem.SeekToBegin();
  CArchive ar(&mem, CArchive::load);
  return g->PasteCellsFromArchive(ar, CGXCellRange(row, col));
}

// Paste x undo: a paste that adds rows is one undo step with its growth.  A
// text paste stopped by a cell that refuses its text keeps what it pasted
// and the rows it reached, as one undo step; a styles paste that fails
// leaves the undo list (and the grid) as they were.  Either way the edit
// before it can still be undone.
TEST_F(CrossFeatureTest, APasteThatGrowsTheGridIsOneUndoStep) {
  for (bool styles : {false, true})
    for (bool fail : {false, true}) {
      const std::string what = std::string(styles ? "styles" : "text") + (fail ? " refused" : "");
      LoggingGridWnd* g = MakeGrid(5, 3);
      FillLetters(g, 5, 3);
      CGXGridParam* p = g->GetParam();
      p->EmptyRedoList();
      while (!p->m_UndoList.IsEmpty()) delete static_cast<CObject*>(p->m_UndoList.RemoveHead());
      g->SetValueRange(CGXCellRange(1, 1), "before", 0, 0);
      ASSERT_EQ(p->m_UndoList.GetCount(), 1) << what;
      const std::string cells = Values(g, CGXCellRange(1, 1, 5, 3));
      if (fail && styles) g->refuseStore = [](DWORD r, DWORD) { return r >= 5; };
      if (fail && !styles) g->refuse = {6, 3};
      const char text[] = "a\tb\r\nc\td";
      BOOL ok = styles
                    ? PasteStylesBlock(g, 5, 2)
                    : g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text), sizeof text - 1, CGXCellRange(5, 2));
      g->refuse = {0, 0};
      g->refuseStore = nullptr;
      EXPECT_EQ(ok, !fail) << what;
      if (!fail) {
        EXPECT_EQ(g->GetRowCount(), 6u) << what;
        EXPECT_EQ(p->m_UndoList.GetCount(), 2) << what;
        ASSERT_TRUE(g->Undo()) << what;
        EXPECT_EQ(g->GetRowCount(), 5u) << what;
        EXPECT_EQ(Values(g, CGXCellRange(1, 1, 5, 3)), cells) << what;
        ASSERT_TRUE(g->Redo()) << what;
        EXPECT_EQ(g->GetRowCount(), 6u) << what;
        EXPECT_EQ(Values(g, CGXCellRange(5, 2, 6, 3)), styles ? "before,B1;A2,B2;" : "a,b;c,d;") << what;
        ASSERT_TRUE(g->Undo()) << what;
      } else if (!styles) {
        EXPECT_EQ(g->GetRowCount(), 6u) << what;
        EXPECT_EQ(Values(g, CGXCellRange(5, 2, 6, 3)), "a,b;c,;") << what;
        EXPECT_EQ(p->m_UndoList.GetCount(), 2) << what;
        ASSERT_TRUE(g->Undo()) << what;
        EXPECT_EQ(g->GetRowCount(), 5u) << what;
        EXPECT_EQ(Values(g, CGXCellRange(1, 1, 5, 3)), cells) << what;
      } else {
        EXPECT_EQ(g->GetRowCount(), 5u) << what;
        EXPECT_EQ(p->m_UndoList.GetCount(), 1) << what;
        EXPECT_EQ(Values(g, CGXCellRange(1, 1, 5, 3)), cells) << what;
      }
      ASSERT_TRUE(g->Undo()) << what;
      EXPECT_EQ(Values(g, CGXCellRange(1, 1, 1, 1)), "A1;") << what;
      EXPECT_TRUE(p->m_UndoList.IsEmpty()) << what;
      TearDown();
      SetUp();
    }
}

void PutText(const std::string& s) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  memcpy(::GlobalLock(h), s.c_str(), s.size() + 1);
  ::GlobalUnlock(h);
  ::SetClipboardData(CF_TEXT, h);
  ::CloseClipboard();
}

// An edit cell that takes digits only.
class DigitsEdit : public CGXEditControl {
 public:
  DigitsEdit(CGXGridCore* g, UINT id) : CGXEditControl(g, id) {}
  BOOL ValidateString(const CString& s) override { return s.SpanIncluding("0123456789") == s; }
};

// Clipboard x active cell: while a cell is edited, the grid's Copy, Cut and
// Paste are the cell's own: they take its selected text, replace its
// selection, and let the cell refuse a text it does not accept.
TEST_F(CrossFeatureTest, ClipboardCommandsWhileACellIsEditedGoThroughTheCell) {
  LoggingGridWnd* g = MakeGrid(5, 3);
  constexpr WORD kDigits = 30101;
  g->RegisterControl(kDigits, new DigitsEdit(g, kDigits));
  g->SetStyleRange(CGXCellRange(3, 2), &CGXStyle().SetControlId(kDigits).SetValue("123"));
  g->SetValueRange(CGXCellRange(2, 2), "hello world", 0, 0);
  auto edit = [&](DWORD row, int from, int to) {
    g->SetCurrentCell(row, 2);
    auto* c = dynamic_cast<CGXEditControl*>(g->GetCurrentCellControl());
    EXPECT_NE(c, nullptr);
    if (!c) return c;
    c->SetActive(TRUE);
    c->Refresh();
    c->GetEditWnd()->SetSel(from, to);
    return c;
  };
  auto text = [&](CGXControl* c) {
    CString t;
    c->GetCurrentText(t);
    return std::string(t);
  };
  CGXEditControl* c = edit(2, 6, 11);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(g->Copy());
  EXPECT_EQ(ClipboardText(), "world");
  EXPECT_EQ(text(c), "hello world");
  PutText("X");
  c->GetEditWnd()->SetSel(0, 5);
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(text(c), "X world");
  c->GetEditWnd()->SetSel(1, 7);
  ASSERT_TRUE(g->Cut());
  EXPECT_EQ(ClipboardText(), " world");
  EXPECT_EQ(text(c), "X");
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "hello world") << "nothing stored while the cell is edited";
  // the digits cell refuses a pasted word and takes pasted digits
  c = edit(3, 1, 2);
  ASSERT_NE(c, nullptr);
  PutText("abc");
  g->Paste();
  EXPECT_EQ(text(c), "123");
  PutText("45");
  ASSERT_TRUE(g->Paste());
  EXPECT_EQ(text(c), "1453");
}

std::string Area(const CGXCellRange* r) {
  if (!r) return "none";
  return std::to_string(r->top) + "," + std::to_string(r->left) + "-" + std::to_string(r->bottom) + "," +
         std::to_string(r->right);
}

void Shown(CGXGridCore* g) {
  g->GridWnd()->Invalidate();
  g->GridWnd()->UpdateWindow();
}

// Direct copy x merge x float: cells copied or moved in the data store get
// their merged and floating areas worked out anew, at the destination and,
// for a move, at the source; a formula sheet pastes its own cells that way.
TEST_F(CrossFeatureTest, DirectCopyAndMoveWorkOutMergedAndFloatingAreasAnew) {
  enum { kCopy, kMove, kFormulaPaste };
  for (int kind : {kCopy, kMove, kFormulaPaste}) {
    const char* what = kind == kCopy ? "copy" : kind == kMove ? "move" : "direct paste in a formula sheet";
    LoggingGridWnd* g = MakeGrid(10, 6);
    if (kind == kFormulaPaste) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(10, 0);
      g->SetColCount(6, 0);
      g->GetParam()->m_bDirectCopy = TRUE;
    }
    g->SetStyleRange(CGXCellRange(1, 1, 6, 6), CGXStyle().SetMergeCell(1), 0);
    g->SetValueRange(CGXCellRange(2, 1, 2, 3), "A", 0, 0);
    g->SetValueRange(CGXCellRange(5, 1, 5, 2), "q", 0, 0);
    g->SetValueRange(CGXCellRange(5, 3), "z", 0, 0);
    g->SetValueRange(CGXCellRange(9, 2), "stop", 0, 0);
    CGXStyle text;
    text.SetValue("a text much wider than one column of the grid").SetFloatCell(TRUE).SetWrapText(FALSE);
    g->SetStyleRange(CGXCellRange(8, 1), text);
    g->SetMergeCellsMode(1);
    g->SetFloatCellsMode(1);
    Shown(g);
    CGXCellRange r;
    ASSERT_EQ(Area(g->GetMergedCellsRowCol(2, 1, r)), "2,1-2,3") << what;
    ASSERT_EQ(Area(g->GetMergedCellsRowCol(5, 1, r)), "5,1-5,2") << what;
    ASSERT_GE(g->GetFloatedCellsRowCol(8, 1, r) ? r.right : 0, 3u) << what;
    auto paste = [&](const CGXCellRange& from, DWORD row, DWORD col) {
      g->SetSelection(nullptr);
      g->SelectRange(from, TRUE, FALSE);
      if (!g->Copy()) return FALSE;
      g->SetSelection(nullptr);
      g->SelectRange(CGXCellRange(row, col), TRUE, FALSE);
      return g->Paste();
    };
    for (const auto& [from, row, col] : {std::tuple(CGXCellRange(5, 1, 5, 3), 2u, 1u), {CGXCellRange(9, 2), 8u, 2u}})
      ASSERT_TRUE(kind == kCopy   ? g->CopyCellsDirect(from, row, col)
                  : kind == kMove ? g->MoveCellsDirect(from, row, col)
                                  : paste(from, row, col))
          << what;
    Shown(g);
    EXPECT_EQ(Values(g, CGXCellRange(2, 1, 2, 3)), "q,q,z;") << what;
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 1, r)), "2,1-2,2") << what;
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 3, r)), "none") << what;
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 1, r)), kind == kMove ? "none" : "5,1-5,2") << what;
    CGXCellRange* f = g->GetFloatedCellsRowCol(8, 1, r);
    EXPECT_TRUE(!f || r.right == 1) << what << ": the text stops at the copied cell, " << Area(f);
    TearDown();
    SetUp();
  }
}

// Hide x several views x undo: rows hidden through one view are counted by
// every view of the grid data, and a row removed and given back through
// another view comes back hidden.
TEST_F(CrossFeatureTest, RowsHiddenInOneViewAreSeenByTheOthers) {
  auto* app = new CWinApp("GridHideViews");
  auto* doc = new CHintDoc;
  CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  CHintSharedView* b = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  ASSERT_TRUE(a && b && a->GetParam() == b->GetParam());
  a->SetRowCount(30, 0);
  a->SetColCount(4, 0);
  auto hidden = [](CGXGridCore* g) { return g->m_pHideCellsImp->GetHiddenRowCount(g, 1, 30); };
  ASSERT_TRUE(a->HideRows(3, 3));
  EXPECT_EQ(hidden(a), 1u);
  EXPECT_EQ(hidden(b), 1u);
  ASSERT_TRUE(a->HideRows(5, 5));
  EXPECT_EQ(hidden(a), 2u);
  EXPECT_EQ(hidden(b), 2u) << "the other view counts the row hidden through the first";
  ASSERT_TRUE(b->RemoveRows(5, 5));
  EXPECT_EQ(hidden(a), 1u);
  ASSERT_TRUE(b->Undo());
  EXPECT_TRUE(a->IsRowHidden(5));
  EXPECT_TRUE(b->IsRowHidden(5)) << "the row removed came back hidden";
  EXPECT_EQ(hidden(a), 2u);
  EXPECT_EQ(hidden(b), 2u);
  doc->OnCloseDocument();
  delete app;
}

// Print x screen: a preview opens at the page that holds the screen's
// top-left cell, in either page order; a print opens at the first page.
TEST_F(CrossFeatureTest, APreviewOpensAtThePageTheScreenShows) {
  LoggingGridWnd* g = MakeGrid(60, 30);
  g->SetColWidth(1, 30, 100);
  g->SetRowHeight(1, 60, 30);
  g->SetTopRow(35);
  g->SetLeftCol(15);
  quilex::PrinterSettings ps;
  ps.output = OutPath("preview_start.pdf");
  ps.dpi = 150;
  CDC dc;
  ASSERT_TRUE(dc.Attach(quilex::CreatePdfPrinterDC(ps)));
  dc.m_bPrinting = TRUE;
  for (int order : {0, 1})
    for (BOOL preview : {TRUE, FALSE}) {
      g->GetParam()->GetProperties()->m_nPageOrder = order;
      CPrintInfo info;
      info.m_bPreview = preview;
      g->OnBeginPrinting(&dc, &info);
      const auto& rb = g->m_aPrintRowBreaks;
      const auto& cb = g->m_aPrintColBreaks;
      UINT pr = 0, pc = 0;
      while (pr + 2 < rb.size() && rb[pr + 1] <= 35) ++pr;
      while (pc + 2 < cb.size() && cb[pc + 1] <= 15) ++pc;
      ASSERT_GT(pr, 0u);
      ASSERT_GT(pc, 0u);
      const UINT rows = UINT(rb.size() - 1), cols = UINT(cb.size() - 1);
      const UINT want = !preview ? 1 : order == 0 ? cols * pr + pc + 1 : rows * pc + pr + 1;
      EXPECT_EQ(info.m_nCurPage, want) << "order " << order << (preview ? " preview" : " print");
      g->OnEndPrinting(&dc, &info);
    }
  EXPECT_EQ(g->GetTopRow(), 35u) << "the screen keeps its place";
}

// Page numbers below 1 print signed; a header cell's line breaks start new
// lines.
TEST_F(CrossFeatureTest, PageNumbersAreSignedAndHeaderCellsKeepTheirLines) {
  LoggingGridWnd* g = MakeGrid(4, 2);
  CGXProperties* props = g->GetParam()->GetProperties();
  props->m_nFirstPage = -2;
  props->GetDataFooter().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("Page $P of $N"), 0, 0);
  props->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("upper\nlower"), 0, 0);
  const std::string pdf = OutPath("signed_pages.pdf");
  ASSERT_EQ(PrintToPdf(g, pdf, 150), 1u);
  const std::string text = RunTool("pdftotext -f 1 -l 1 '" + pdf + "' -");
  EXPECT_NE(text.find("Page -2 of 1"), std::string::npos) << text;
  const size_t upper = text.find("upper"), lower = text.find("lower");
  ASSERT_NE(upper, std::string::npos) << text;
  ASSERT_NE(lower, std::string::npos) << text;
  EXPECT_NE(text.substr(upper, lower - upper).find('\n'), std::string::npos) << "two lines: " << text;
}

}  // namespace
