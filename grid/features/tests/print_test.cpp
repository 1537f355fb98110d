// Printing: page breaks across and down, page orders, user breaks, the
// header and footer with their tokens, read back from the PDF.
#include "fixture.h"

#include <gtest/gtest.h>
#include <platform/printing.h>

#include <cstdio>
#include <ctime>

namespace {

using PrintTest = FeatureTest;

// Prints every page into a PDF; the pages' first rows and columns in the
// order printed.
std::vector<std::pair<DWORD, DWORD>> PrintAll(LoggingGridWnd* g, const std::string& pdf, UINT* pPages) {
  g->printed.clear();
  *pPages = PrintToPdf(g, pdf, 150);
  return g->printed;
}

TEST_F(PrintTest, PagesAcrossThenDownOrDownThenAcross) {
  LoggingGridWnd* g = MakeGrid(60, 30);
  g->SetColWidth(1, 30, 100);
  g->SetRowHeight(1, 60, 30);
  // user breaks: columns at 11 and 21, rows at 31 (the paper takes more)
  CGXProperties* props = g->GetParam()->GetProperties();
  props->m_awColBreaks.Add(11);
  props->m_awColBreaks.Add(21);
  props->m_awRowBreaks.Add(31);
  UINT pages = 0;
  auto order = PrintAll(g, OutPath("pages.pdf"), &pages);
  auto& cb = g->m_aPrintColBreaks;
  auto& rb = g->m_aPrintRowBreaks;
  ASSERT_GE(cb.size(), 4u);
  ASSERT_GE(rb.size(), 3u);
  EXPECT_EQ(cb[0], 1u);
  EXPECT_EQ(cb.back(), 31u);
  EXPECT_EQ(rb.back(), 61u);
  EXPECT_NE(std::find(cb.begin(), cb.end(), 11u), cb.end()) << "the user break ends a page";
  EXPECT_NE(std::find(rb.begin(), rb.end(), 31u), rb.end());
  UINT cols = UINT(cb.size() - 1), rows = UINT(rb.size() - 1);
  ASSERT_EQ(pages, cols * rows);
  ASSERT_EQ(order.size(), pages);
  EXPECT_EQ(order[1], std::make_pair(rb[0], cb[1])) << "page order 0: across first";
  EXPECT_EQ(order[cols], std::make_pair(rb[1], cb[0]));
  props->m_nPageOrder = 1;
  order = PrintAll(g, OutPath("pages_down.pdf"), &pages);
  EXPECT_EQ(order[1], std::make_pair(rb[1], cb[0])) << "page order 1: down first";
  EXPECT_EQ(order[rows], std::make_pair(rb[0], cb[1]));
  std::string meta = RunTool("pdfinfo '" + OutPath("pages_down.pdf") + "'");
  size_t at = meta.find("Pages:");
  ASSERT_NE(at, std::string::npos) << meta;
  EXPECT_EQ(std::stoul(meta.substr(at + 6)), pages);
}

TEST_F(PrintTest, RowsAddedAfterThePagesWereLaidOutGetPagesToo) {
  LoggingGridWnd* g = MakeGrid(40, 3);
  quilex::PrinterSettings ps;
  ps.output = OutPath("grown.pdf");
  ps.dpi = 150;
  CDC dc;
  ASSERT_TRUE(dc.Attach(quilex::CreatePdfPrinterDC(ps)));
  dc.m_bPrinting = TRUE;
  CPrintInfo info;
  g->OnBeginPrinting(&dc, &info);
  UINT before = g->GetPrintPageCount();
  ASSERT_EQ(g->m_aPrintRowBreaks.back(), 41u);
  g->SetRowCount(400, 0);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "grid";
  dc.StartDoc(&di);
  dc.StartPage();
  g->OnPrepareDC(&dc, &info);
  info.m_nCurPage = 1;
  g->OnGridPrint(&dc, &info);
  dc.EndPage();
  dc.EndDoc();
  EXPECT_EQ(g->m_aPrintRowBreaks.back(), 401u) << "the breaks reach the new last row";
  EXPECT_GT(g->GetPrintPageCount(), before);
  EXPECT_EQ(info.GetMaxPage(), g->GetPrintPageCount());
  for (size_t i = 1; i < g->m_aPrintRowBreaks.size(); ++i)
    EXPECT_LT(g->m_aPrintRowBreaks[i - 1], g->m_aPrintRowBreaks[i]);
  g->OnEndPrinting(&dc, &info);
}

TEST_F(PrintTest, AWideColumnGetsAPageOfItsOwn) {
  LoggingGridWnd* g = MakeGrid(3, 3);
  g->SetColWidth(2, 2, 5000);
  UINT pages = 0;
  PrintAll(g, OutPath("wide.pdf"), &pages);
  EXPECT_EQ(g->m_aPrintColBreaks, (std::vector<DWORD>{1, 2, 3, 4}));
  EXPECT_EQ(pages, 3u);
}

TEST_F(PrintTest, FooterTokensReadBackFromThePdf) {
  LoggingGridWnd* g = MakeGrid(14, 2);
  for (DWORD r = 1; r <= 14; ++r) {
    CString s;
    s.Format("cell-%u", r);
    g->SetValueRange(CGXCellRange(r, 1), s, 0, 0);
  }
  CGXProperties* props = g->GetParam()->GetProperties();
  for (DWORD b : {3, 5, 7, 9, 11, 13}) props->m_awRowBreaks.Add(b);
  props->GetDataFooter().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("Page $P of $N"), 0, 0);
  props->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("Sheet $r $D{%Y}"), 0, 0);
  props->GetDataHeader().StoreStyleRowCol(1, 3, &CGXStyle().SetValue("[$D{%Q}]"), 0, 0);
  g->GetParam()->m_sSheetName = "Units";
  UINT pages = 0;
  std::string pdf = OutPath("footer.pdf");
  PrintAll(g, pdf, &pages);
  ASSERT_EQ(pages, 7u);
  std::string page2 = RunTool("pdftotext -f 2 -l 2 '" + pdf + "' -");
  EXPECT_NE(page2.find("Page 2 of 7"), std::string::npos) << page2;
  EXPECT_NE(page2.find("cell-3"), std::string::npos) << page2;
  char year[8];
  time_t now = time(nullptr);
  strftime(year, sizeof year, "%Y", localtime(&now));
  EXPECT_NE(page2.find(std::string("Sheet Units ") + year), std::string::npos) << page2;
  EXPECT_NE(page2.find("[]"), std::string::npos) << "an unknown format prints nothing: " << page2;
  // numbering from 5
  props->m_nFirstPage = 5;
  PrintAll(g, pdf, &pages);
  EXPECT_NE(RunTool("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Page 5 of 7"), std::string::npos);
}

TEST_F(PrintTest, TokensAndArguments) {
  CGXGridPrintImp imp;
  CString rest = "{%d.%m}tail";
  EXPECT_STREQ(CGXGridPrintImp::GetTokenArgs(rest), "%d.%m");
  EXPECT_STREQ(rest, "tail");
  rest = "{unclosed";
  EXPECT_STREQ(CGXGridPrintImp::GetTokenArgs(rest), "");
  EXPECT_STREQ(rest, "{unclosed");
  CString longFormat(("$D{%" + std::string(300, 'Y') + "}").c_str());
  EXPECT_STREQ(imp.SubstTokens(nullptr, longFormat), "");
  EXPECT_STREQ(imp.SubstTokens(nullptr, "100$"), "100$");
}

}  // namespace
