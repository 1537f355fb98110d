// Printing: page breaks across and down, page orders, user breaks, the
// header and footer with their tokens, read back from the PDF.
#include "hints_fixture.h"

#include <cairo.h>
#include <grid/datetime_cell.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxlongop.h>
#include <grid/gxmask.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <grid/gxpools.h>
#include <gtest/gtest.h>

#include <climits>
#include <platform/clock.h>
#include <platform/cnumber.h>
#include <platform/msgbox.h>
#include <platform/printing.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>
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

// A printer DC that writes the PDF at 150 dpi (on paper of that size in
// millimetres: A4 by default).
bool AttachPdfPrinter(CDC& dc, const std::string& pdf, double paperWidthMM = 210, double paperHeightMM = 297) {
  quilex::PrinterSettings ps;
  ps.output = pdf;
  ps.dpi = 150;
  ps.paperWidthMM = paperWidthMM;
  ps.paperHeightMM = paperHeightMM;
  if (!dc.Attach(quilex::CreatePdfPrinterDC(ps))) return false;
  dc.m_bPrinting = TRUE;
  return true;
}

TEST_F(PrintTest, RowsAddedAfterThePagesWereLaidOutGetPagesToo) {
  LoggingGridWnd* g = MakeGrid(40, 3);
  CDC dc;
  ASSERT_TRUE(AttachPdfPrinter(dc, OutPath("grown.pdf")));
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

std::string Area(const CGXCellRange* r) {
  if (!r) return "none";
  return std::to_string(r->top) + "," + std::to_string(r->left) + "-" + std::to_string(r->bottom) + "," +
         std::to_string(r->right);
}

// The colour of a pixel of a PNG file.
COLORREF PixelOf(cairo_surface_t* png, int x, int y) {
  cairo_surface_flush(png);
  const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
  uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// The screen zoomed to 150 % and a printer of 300 dpi: the floating, merged
// and covered cells of a printout are worked out for the printer in the
// job's own pools and drawn where the printed cells are; the screen's pools
// keep what the screen showed.
TEST_F(PrintTest, SpansArePrintedOverThePrintedCellsAndTheScreenKeepsItsOwn) {
  LoggingGridWnd* g = MakeGrid(300, 6, 480, 220);
  CGXGridParam* p = g->GetParam();
  p->m_wMergeCellsMode = 2;
  p->m_wFloatCellsMode = 1;
  CGXStyle text;
  text.SetValue("this text floats over the empty cells").SetFloatCell(TRUE).SetWrapText(FALSE);
  g->SetStyleRange(CGXCellRange(2, 1), text);
  g->SetStyleRange(CGXCellRange(250, 1), text);
  g->SetValueRange(CGXCellRange(4, 2, 6, 2), "merged", 0, 0);
  g->SetStyleRange(CGXCellRange(4, 2, 6, 2), CGXStyle().SetMergeCell(2 | 4).SetInteriorColor(RGB(230, 240, 255)), 0);
  g->SetCoveredCellsRowCol(8, 3, 9, 5);
  g->SetValueRange(CGXCellRange(8, 3), "covered", 0, 0);
  p->GetProperties()->m_bBlackWhite = FALSE;
  g->SetStyleRange(CGXCellRange(12, 2), CGXStyle().SetInterior(CGXBrush(BS_HATCHED, RGB(0, 0, 0), HS_HORIZONTAL)), 0);
  g->SetZoom(150);
  g->Invalidate();
  quilex::offscreen::Pump();
  CGXCellRange r;
  std::string screenFloat = Area(g->GetFloatedCellsRowCol(2, 1, r));
  ASSERT_NE(screenFloat, "none");
  auto* screenPool = static_cast<CGXSpanCellPool*>(p->m_pSpanFloatPool);
  ASSERT_NE(screenPool, nullptr);
  // on every printed page: the areas the printer sees, and where row 2's
  // cells and the blocks lie on page 1
  std::string printedFloat, printedFar, printedMerge, printedCover;
  CRect floatRect, mergeRect, coverRect, lineCell, colB, hatchRect;
  int row5Top = 0;
  int pageOffsetX = 0, pageOffsetY = 0, dpi = 300;
  g->onPrintPage = [&](CDC* pDC) {
    CGXCellRange a;
    EXPECT_NE(p->m_pSpanPrintFloatPool, nullptr) << "the job has its own pools";
    EXPECT_EQ(g->GetZoom(), 100);
    if (g->GetTopRow() == 1) {
      printedFloat = Area(g->GetFloatedCellsRowCol(2, 1, a));
      printedMerge = Area(g->GetMergedCellsRowCol(5, 2, a));
      printedCover = Area(g->GetCoveredCellsRowCol(9, 4, a));
      floatRect = g->CalcRectFromRowColRange(2, 1, 2, 3);
      mergeRect = g->CalcRectFromRowColRange(4, 2, 6, 2);
      coverRect = g->CalcRectFromRowColRange(8, 3, 9, 5);
      lineCell = g->CalcRectFromRowColRange(3, 1, 3, 3);
      colB = g->CalcRectFromRowColRange(3, 2, 3, 2);
      row5Top = g->CalcRectFromRowColRange(5, 2, 5, 2).top;
      hatchRect = g->CalcRectFromRowColRange(12, 2, 12, 2);
      pageOffsetX = pDC->GetDeviceCaps(PHYSICALOFFSETX);
      pageOffsetY = pDC->GetDeviceCaps(PHYSICALOFFSETY);
    }
    if (g->GetTopRow() <= 250 && g->GetLastVisibleRow() >= 250)
      if (CGXCellRange* there = g->GetFloatedCellsRowCol(250, 1, a)) printedFar = Area(there);
  };
  std::string pdf = OutPath("spans_printed.pdf");
  UINT pages = PrintToPdf(g, pdf, dpi);
  ASSERT_GE(pages, 2u);
  EXPECT_EQ(printedFloat.substr(0, 6), "2,1-2,") << printedFloat;
  EXPECT_EQ(printedFar.substr(0, 10), "250,1-250,") << "the printer works out rows the screen never showed";
  EXPECT_EQ(printedMerge, "4,2-6,2");
  EXPECT_EQ(printedCover, "8,3-9,5");
  // the job's pools are gone; the screen's never heard of row 250
  EXPECT_EQ(p->m_pSpanPrintFloatPool, nullptr);
  EXPECT_EQ(p->m_pDelayedPrintFloatPool, nullptr);
  EXPECT_EQ(p->m_pSpanFloatPool, screenPool);
  CGXCellRange untouched(250, 1, 250, 1);
  EXPECT_FALSE(screenPool->GetSpanCellsRowCol(250, 1, untouched));
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), screenFloat);
  EXPECT_EQ(g->GetZoom(), 150);
  // page 1 as a 96 dpi picture: one logical unit of the printout is one pixel
  std::string stem = OutPath("spans_printed_page");
  RunTool("pdftoppm -r 96 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + stem + "'");
  cairo_surface_t* png = cairo_image_surface_create_from_png((stem + ".png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  int ox = pageOffsetX * 96 / dpi, oy = pageOffsetY * 96 / dpi;
  auto at = [&](int x, int y) { return PixelOf(png, ox + x, oy + y); };
  const COLORREF white = RGB(255, 255, 255), blue = RGB(230, 240, 255);
  // the grid line between columns 1 and 2 is drawn in row 3 but not under
  // the floating text of row 2
  auto dark = [&](int x, int y) { return at(x, y) != white; };
  int x12 = colB.left, yLine = lineCell.top + lineCell.Height() / 2;
  EXPECT_TRUE(dark(x12 - 1, yLine) || dark(x12, yLine));
  EXPECT_FALSE(dark(x12 - 1, floatRect.top + 1) || dark(x12, floatRect.top + 1)) << "no line under the floating text";
  // the merged block is one blue area over its rows, no line between them
  EXPECT_EQ(at(mergeRect.left + 3, row5Top), blue);
  EXPECT_EQ(at(mergeRect.left + 3, row5Top - 1), blue);
  EXPECT_EQ(at(mergeRect.left + 3, mergeRect.bottom - 3), blue);
  // and the covered block has no line where its rows and columns meet
  EXPECT_EQ(at(coverRect.left + coverRect.Width() / 2, coverRect.top + coverRect.Height() / 2), white);
  // a hatch keeps the screen's spacing (8 pixels) on the printer
  std::vector<int> hatch;
  for (int y = hatchRect.top + 1; y < hatchRect.bottom - 1; ++y)
    if (GetRValue(at(hatchRect.left + hatchRect.Width() / 2, y)) < 128) hatch.push_back(y);
  ASSERT_FALSE(hatch.empty());
  for (size_t i = 1; i < hatch.size(); ++i) EXPECT_GE(hatch[i] - hatch[i - 1], 7) << "hatch lines " << i;
  cairo_surface_destroy(png);
}

// Black-and-white printing, on by default, prints a coloured text black on
// a white interior; switched off, the printout keeps the colours.
TEST_F(PrintTest, BlackAndWhitePrintingPrintsTheTextBlackOnWhite) {
  for (BOOL bw : {TRUE, FALSE}) {
    LoggingGridWnd* g = MakeGrid(3, 2, 400, 200);
    CGXProperties* props = g->GetParam()->GetProperties();
    EXPECT_TRUE(props->m_bBlackWhite) << "on by default";
    props->m_bBlackWhite = bw;
    g->SetColWidth(1, 1, 200);
    g->SetRowHeight(1, 1, 60);
    g->SetStyleRange(CGXCellRange(1, 1), CGXStyle()
                                             .SetValue("MMMM")
                                             .SetTextColor(RGB(255, 0, 0))
                                             .SetInteriorColor(RGB(255, 255, 0))
                                             .SetFont(CGXFont().SetSize(28).SetBold(TRUE)));
    CRect cell;
    int ox = 0, oy = 0;
    const int dpi = 300;
    g->onPrintPage = [&](CDC* pDC) {
      cell = g->CalcRectFromRowColRange(1, 1, 1, 1);
      ox = pDC->GetDeviceCaps(PHYSICALOFFSETX) * 96 / dpi;
      oy = pDC->GetDeviceCaps(PHYSICALOFFSETY) * 96 / dpi;
    };
    const std::string pdf = OutPath(bw ? "black_white.pdf" : "coloured.pdf");
    ASSERT_EQ(PrintToPdf(g, pdf, dpi), 1u);
    // the page as a 96 dpi picture: one logical unit of the printout is one pixel
    const std::string stem = OutPath(bw ? "black_white_page" : "coloured_page");
    RunTool("pdftoppm -r 96 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + stem + "'");
    cairo_surface_t* png = cairo_image_surface_create_from_png((stem + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    int red = 0, yellow = 0, dark = 0;
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
      for (int x = cell.left + 2; x < cell.right - 2; ++x) {
        const COLORREF p = PixelOf(png, ox + x, oy + y);
        const int r = GetRValue(p), gr = GetGValue(p), b = GetBValue(p);
        red += r > 160 && gr < 100 && b < 100;
        yellow += r > 200 && gr > 200 && b < 100;
        dark += r < 80 && gr < 80 && b < 80;
      }
    cairo_surface_destroy(png);
    if (bw) {
      EXPECT_EQ(red, 0) << "the text is black";
      EXPECT_EQ(yellow, 0) << "the interior is white";
      EXPECT_GT(dark, 200) << "the text is printed";
    } else {
      EXPECT_GT(red, 200) << "the text keeps its colour";
      EXPECT_GT(yellow, 200) << "the interior keeps its colour";
    }
  }
}

TEST_F(PrintTest, TokensAndArguments) {
  CGXGridPrintImp imp;
  CString rest = "{%d.%m}tail";
  EXPECT_STREQ(imp.GetTokenArgs(nullptr, rest), "%d.%m");
  EXPECT_STREQ(rest, "tail");
  rest = "{unclosed";
  EXPECT_STREQ(imp.GetTokenArgs(nullptr, rest), "");
  EXPECT_STREQ(rest, "{unclosed");
  CString longFormat(("$D{%" + std::string(300, 'Y') + "}").c_str());
  EXPECT_STREQ(imp.SubstTokens(nullptr, longFormat), "");
  EXPECT_STREQ(imp.SubstTokens(nullptr, "100$"), "100$");
}

// The token names are the properties' (renamed or added ones too), the
// date is the system clock's; the properties' own calls reach the print
// side of the grid that uses them, and nothing without one.
TEST_F(PrintTest, TokenNamesComeFromThePropertiesAndTheDateFromTheClock) {
  LoggingGridWnd* g = MakeGrid(3, 3);
  CGXProperties* shown = g->GetParam()->GetProperties();
  CGXGridPrintImp imp;
  CGXProperties props;
  props.m_sTokenArray[4] = "#D";
  props.AddToken("$X");
  CClientDC dc(g);
  {
    quilex::VirtualClockScope clock(981201600000);  // 3 February 2001, noon UTC
    EXPECT_STREQ(imp.SubstTokens(&props, "on #D{%Y-%m}"), "on 2001-02");
    EXPECT_STREQ(imp.SubstTokens(&props, "a$Xb $D"), "ab $D");
    EXPECT_STREQ(shown->SubstTokens("$d{%Y}!"), "2001!");
  }
  CString rest = "{x}y";
  EXPECT_STREQ(shown->GetTokenArgs(rest), "x");
  EXPECT_STREQ(rest, "y");
  EXPECT_GT(shown->CalcHeaderFooterHeight(&dc, shown->GetDataFooter(), g->GetParam()->GetStylesMap()), 0)
      << "the footer's lines";
  EXPECT_STREQ(props.SubstTokens("a$Fb"), "") << "no grid uses these";
  EXPECT_EQ(props.CalcHeaderFooterHeight(&dc, props.GetDataFooter(), nullptr), 0);
}

// The header and footer as the print side is asked for them: the tokens
// take the document's title (none without a document) and the sheet's
// name, and the cells are completed from the styles table given: a base
// style's font decides a line's height; without a table the page's font.
TEST_F(PrintTest, HeaderAndFooterTakeTheDocumentTheSheetAndTheStylesTable) {
  LoggingGridWnd* g = MakeGrid(3, 2);
  CGXGridParam* param = g->GetParam();
  param->m_sSheetName = "Units";
  CGXProperties* props = param->GetProperties();
  auto* imp = dynamic_cast<CGXGridPrintImp*>(g->m_pPrintImp);
  ASSERT_TRUE(imp);
  CGXStylesMap* styles = param->GetStylesMap();
  WORD big = styles->RegisterStyle("Big", CGXStyle().SetFont(CGXFont().SetSize(40)), FALSE);
  props->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("[$F|$R]"), 0, 0);
  props->GetDataFooter().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("tall $P").SetBaseStyle(big), 0, 0);
  CDocument doc;
  doc.SetTitle("Session 7");
  const std::string pdf = OutPath("header_tokens.pdf");
  CDC dc;
  ASSERT_TRUE(AttachPdfPrinter(dc, pdf));
  CPrintInfo info;
  info.SetMaxPage(2);
  info.m_rectDraw = CRect(0, 150, 1000, 1400);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "header";
  dc.StartDoc(&di);
  CDocument* docs[] = {&doc, nullptr};
  for (UINT page = 1; page <= 2; ++page) {
    dc.StartPage();
    info.m_nCurPage = page;
    imp->PrintHeaderFooter(props, &dc, &info, docs[page - 1], param);
    dc.EndPage();
  }
  int withTable = imp->CalcHeaderFooterHeight(props, &dc, props->GetDataFooter(), styles);
  int without = imp->CalcHeaderFooterHeight(props, &dc, props->GetDataFooter(), nullptr);
  EXPECT_GT(withTable, 2 * without) << "40 points against the page's own font";
  EXPECT_EQ(props->CalcHeaderFooterHeight(&dc, props->GetDataFooter(), styles), withTable)
      << "the properties ask the grid that uses them";
  dc.EndDoc();
  const struct {
    UINT page;
    const char* header;
  } cases[] = {{1, "[Session 7|Units]"}, {2, "[|Units]"}};
  for (const auto& c : cases) {
    std::string text =
        RunTool("pdftotext -f " + std::to_string(c.page) + " -l " + std::to_string(c.page) + " '" + pdf + "' -");
    EXPECT_NE(text.find(c.header), std::string::npos) << c.page << ": " << text;
    EXPECT_NE(text.find("tall " + std::to_string(c.page)), std::string::npos) << c.page << ": " << text;
  }
}

// Header and footer cells whose text is wider than the page go on in lines
// of their own: the header's next cell starts below the last of them, and a
// footer takes the room its lines need above the footer distance, every word
// of it on the page.  A header or footer of more lines than the margins have
// room for moves the cells in, as far as a quarter of the height the margins
// give them; one that needs more (a header of 200 lines or 32 KB, a tiny
// page, a big font) prints its first lines as far as its room goes: nothing
// is printed over the cells or off the page.  A long left column beside a
// right one (a page number) wraps in its own part of the width, clear of the
// other; short columns that keep apart stay where they are on one line each,
// the centred one in the middle of the page even when it is wider than a
// third of it.  Read back from the PDF as words with their boxes.
TEST_F(PrintTest, WrappedHeaderAndFooterLinesStayApartAndOnThePage) {
  auto words = [](const char* stem, int n, char sep) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? std::string(1, sep) : "") + std::string(stem) + std::to_string(i);
    return s;
  };
  // the first row of the header's and the footer's columns (left, centre,
  // right; null: as the properties have it, the footer's page number on the
  // right), each followed by a second left row
  const struct {
    const char* name;
    int count;   // words of the long left cells (0: short ones)
    int fill;    // "i"s before them, up to the page's edge
    int centre;  // words of the centre cells: the footer's; the header's
                 // a quarter as many in its own larger font
    const char* right;
    char sep = ' ';        // between the words of the left cells
    int size = 0;          // the left cells' font size (0: the page's)
    double paper[2] = {};  // millimetres (none: A4)
    bool cut = false;      // taller than the page has room for
  } cases[] = {
      {"40 words", 40, 0, 0, ""},
      {"240 words", 240, 0, 0, ""},
      {"40 words beside PAGENUM", 40, 0, 0, "PAGENUM"},
      {"a full line and 40 words beside the page number", 40, 100, 0, nullptr},
      {"short columns", 0, 0, 12, "RIGHTEND"},
      {"25 lines each", 25, 0, 0, "", '\n'},
      {"200 lines each", 200, 0, 0, "PAGENUM", '\n', 0, {}, true},
      {"32 KB each", 3700, 0, 0, "PAGENUM", ' ', 0, {}, true},
      {"40 words in 48 points", 40, 0, 0, "", ' ', 48, {}, true},
      {"40 words on a page of 80 x 120 mm", 40, 0, 0, "", ' ', 0, {80, 120}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingGridWnd* g = MakeGrid(60, 2);
    g->SetValueRange(CGXCellRange(1, 1), "cell", 0, 0);
    g->SetValueRange(CGXCellRange(60, 1), "bottom", 0, 0);
    for (DWORD r = 1; r <= 60; ++r) g->SetValueRange(CGXCellRange(r, 2), ("row" + std::to_string(r)).c_str(), 0, 0);
    CGXProperties* props = g->GetParam()->GetProperties();
    CGXData* stores[] = {&props->GetDataHeader(), &props->GetDataFooter()};
    const char* stems[] = {"wordy", "footy"};
    const char* second[] = {"SECONDLINE page $P of $N", "LASTLINE"};
    for (int i = 0; i < 2; ++i) {
      std::string left = c.count ? words(stems[i], c.count, c.sep) : std::string(stems[i]) + "LEFT";
      for (int k = 0; k < c.fill; ++k) left.insert(0, "i ");
      const int mids = i == 0 ? c.centre / 4 : c.centre;
      const std::string centre = mids ? std::string(stems[i]) + " " + words("mid", mids, ' ') : "";
      const char* right = c.right ? c.right : "$P/$N";
      CGXStyle leftStyle;
      leftStyle.SetValue(left.c_str());
      if (c.size) leftStyle.SetFont(CGXFont().SetSize(c.size));
      stores[i]->StoreStyleRowCol(1, 1, &leftStyle, 0, 0);
      stores[i]->StoreStyleRowCol(1, 2, &CGXStyle().SetValue(centre.c_str()), 0, 0);
      if (c.right || i == 0) stores[i]->StoreStyleRowCol(1, 3, &CGXStyle().SetValue(right), 0, 0);
      stores[i]->StoreStyleRowCol(2, 1, &CGXStyle().SetValue(second[i]), 0, 0);
    }
    const std::string pdf = OutPath("wrapped_header" + std::to_string(&c - cases) + ".pdf");
    if (c.paper[0] > 0) {
      ASSERT_GE(PrintToPdf(g, pdf, 150, c.paper[0], c.paper[1]), 1u);
    } else {
      ASSERT_GE(PrintToPdf(g, pdf, 150), 1u);
    }
    struct Word {
      double x0, y0, x1, y1;
      std::string text;
    };
    std::vector<Word> printed;
    const std::string html = RunTool("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
    double pageW = 0, pageH = 0;
    std::smatch m;
    if (std::regex_search(html, m, std::regex(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re")))
      pageW = std::stod(m[1]), pageH = std::stod(m[2]);
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
      printed.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    ASSERT_GT(pageH, 0) << html;
    auto count = [&](const std::string& text) {
      return std::count_if(printed.begin(), printed.end(), [&](const Word& w) { return w.text == text; });
    };
    auto find = [&](const std::string& text) -> const Word* {
      const Word* hit = nullptr;
      for (const Word& w : printed)
        if (w.text == text) {
          EXPECT_EQ(hit, nullptr) << text << " printed twice";
          hit = &w;
        }
      EXPECT_NE(hit, nullptr) << text << " not printed: " << html;
      return hit;
    };
    // (a word's box is its font's ascent and descent, a little higher than
    // the line height "X" gives the lines of a header: 1 point of it may meet)
    const double slack = 1.0;
    // the header above the cells (their column headers, "cell" and the
    // second column's "rowN"), the footer below them
    auto starts = [](const std::string& text, const char* stem) { return text.rfind(stem, 0) == 0; };
    double cellsTop = pageH, cellsBottom = 0;
    for (const Word& w : printed)
      if (w.text == "A" || w.text == "B" || w.text == "cell" || starts(w.text, "row"))
        cellsTop = std::min(cellsTop, w.y0), cellsBottom = std::max(cellsBottom, w.y1);
    ASSERT_LT(cellsTop, cellsBottom) << "the cells keep room: " << html;
    for (const Word& w : printed) {
      if (starts(w.text, "wordy") || w.text == "SECONDLINE") {
        EXPECT_LE(w.y1, cellsTop + slack) << w.text << " printed over the cells";
      }
      if (starts(w.text, "footy") || w.text == "LASTLINE") {
        EXPECT_GE(w.y0, cellsBottom - slack) << w.text << " printed over the cells";
      }
    }
    if (c.cut) {
      // the first lines, in order, as far as they go
      for (const char* stem : stems) {
        int shown = 0;
        while (shown < c.count && count(stem + std::to_string(shown + 1)) == 1) ++shown;
        EXPECT_GE(shown, 1) << stem;
        for (int i = shown + 1; i <= c.count; ++i) EXPECT_EQ(count(stem + std::to_string(i)), 0) << stem << i;
      }
    } else {
      const std::string wLastText = c.count ? "wordy" + std::to_string(c.count) : "wordyLEFT";
      const std::string fLastText = c.count ? "footy" + std::to_string(c.count) : "footyLEFT";
      for (int i = 1; i <= c.count; ++i) {
        find("wordy" + std::to_string(i));
        find("footy" + std::to_string(i));
      }
      const Word *second1 = find("SECONDLINE"), *last = find("LASTLINE");
      const Word *wLast = find(wLastText), *fLast = find(fLastText);
      ASSERT_TRUE(second1 && last && wLast && fLast && find("cell"));
      EXPECT_GE(second1->y0, wLast->y1 - slack) << "the next header cell starts below the wrapped one";
      EXPECT_GE(last->y0, fLast->y1 - slack) << "the next footer cell starts below the wrapped one";
    }
    // the header starts at the header distance and the footer ends at the
    // footer distance (0.4 inch: 28.8 points)
    for (const Word& w : printed) {
      EXPECT_GE(w.y0, 28.8 - slack) << w.text << " above the header distance";
      EXPECT_LE(w.y1, pageH - 28.8 + slack) << w.text << " below the footer distance";
    }
    if (c.right && c.right[0]) {
      EXPECT_EQ(count(c.right), 2) << html;
    }
    for (const Word& w : printed) {
      EXPECT_TRUE(w.x0 >= 0 && w.y0 >= 0 && w.x1 <= pageW && w.y1 <= pageH) << w.text << " off the page";
      for (const Word& o : printed)
        if (&o != &w) {
          EXPECT_FALSE(w.x0 < o.x1 && o.x0 < w.x1 && w.y0 < o.y1 - slack && o.y0 < w.y1 - slack)
              << w.text << " on " << o.text;
        }
    }
    if (!c.count) {
      // left at the left edge, right at the right edge (the margins are
      // alike), the centred line whole in the middle; each on the first line
      for (const char* stem : stems) {
        const std::string lastMid = "mid" + std::to_string(stem == stems[0] ? c.centre / 4 : c.centre);
        const Word *left = find(std::string(stem) + "LEFT"), *first = find(stem), *mid = nullptr;
        for (const Word& w : printed)
          if (w.text == lastMid && first && std::abs(w.y0 - first->y0) < slack) mid = &w;
        const Word* right = nullptr;
        for (const Word& w : printed)
          if (w.text == "RIGHTEND" && left && std::abs(w.y0 - left->y0) < slack) right = &w;
        ASSERT_TRUE(left && first && mid && right) << stem << " on one line each: " << html;
        EXPECT_NEAR(left->x0 + right->x1, pageW, slack) << stem;
        EXPECT_NEAR(first->x0 + mid->x1, pageW, slack) << stem << " centred";
        EXPECT_NEAR(first->y0, left->y0, slack) << stem;
      }
    }
    TearDown();
    SetUp();
  }
}

// A grid view's page header names the view's document and the program.
TEST_F(PrintTest, AViewsHeaderNamesItsDocumentAndTheProgram) {
  auto* app = new CWinApp("GridPrintView");
  auto* doc = new CHintDoc;
  doc->SetTitle("Session 7");
  CHintSharedView* v = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  ASSERT_TRUE(v);
  v->SetRowCount(3);
  v->GetParam()->GetProperties()->GetDataHeader().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("<$F by $A>"), 0, 0);
  const std::string pdf = OutPath("view_header.pdf");
  ASSERT_EQ(PrintToPdf(v, pdf, 150), 1u);
  std::string text = RunTool("pdftotext -f 1 -l 1 '" + pdf + "' -");
  EXPECT_NE(text.find("<Session 7 by GridPrintView>"), std::string::npos) << text;
  doc->OnCloseDocument();
  delete app;
}

// Printing the selection with nothing selected prints one page and leaves
// the page description alone; a selection adds its page count.
TEST_F(PrintTest, AnEmptySelectionLeavesThePageDescription) {
  LoggingGridWnd* g = MakeGrid(20, 3);
  for (BOOL selected : {FALSE, TRUE}) {
    if (selected) g->SelectRange(CGXCellRange(2, 1, 4, 2));
    quilex::PrinterSettings ps;
    ps.output = OutPath("selection.pdf");
    CDC dc;
    ASSERT_TRUE(dc.Attach(quilex::CreatePdfPrinterDC(ps)));
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    info.m_pPD->m_pd.Flags |= PD_SELECTION;
    info.m_strPageDesc = "Page %u";
    g->OnBeginPrinting(&dc, &info);
    EXPECT_EQ(g->GetPrintPageCount(), 1u);
    EXPECT_STREQ(info.m_strPageDesc, selected ? "Page %u / 1" : "Page %u");
    g->OnEndPrinting(&dc, &info);
  }
}

// A grid that keeps the lower half of every page for itself.
class HalfPageGrid : public LoggingGridWnd {
 public:
  void OnAdjustPrintRectangle(CDC* pDC, CPrintInfo* pInfo) override {
    LoggingGridWnd::OnAdjustPrintRectangle(pDC, pInfo);
    pInfo->m_rectDraw.bottom -= pInfo->m_rectDraw.Height() / 2;
  }
};

// The grid's print rectangle hook decides how much of each page the cells
// take.
TEST_F(PrintTest, TheGridAdjustsThePrintRectangle) {
  UINT pages[2] = {};
  for (int half = 0; half < 2; ++half) {
    auto* g =
        half ? static_cast<LoggingGridWnd*>(GridTest::MakeGrid(200, 2, 640, 480, new HalfPageGrid)) : MakeGrid(200, 2);
    pages[half] = PrintToPdf(g, OutPath(half ? "half_page.pdf" : "full_page.pdf"), 150);
    TearDown();
    SetUp();
  }
  ASSERT_GT(pages[0], 1u);
  EXPECT_GE(pages[1], 2 * pages[0] - 1) << "half the page: about twice the pages";
}

// Margins a grid file stored of any value (the ends of a 32-bit number,
// negative ones) print: the page keeps at least a row of cells, and
// nothing overflows on the way (the sanitizers would say so).
TEST_F(PrintTest, MarginsOfAnyStoredValuePrint) {
  const int values[] = {INT_MIN, INT_MAX, -1, 0x7FFFFFF0, -100000};
  for (int side = 0; side < 4; ++side)
    for (int v : values) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", margin " << v);
      LoggingGridWnd* g = MakeGrid(20, 3);
      int m[4] = {72, 72, 72, 72};
      m[side] = v;
      g->GetParam()->GetProperties()->SetMargins(m[0], m[1], m[2], m[3]);
      EXPECT_GE(PrintToPdf(g, OutPath("margins.pdf"), 72), 1u);
    }
}

// The pages a grid's printout is laid out in (nothing is drawn).
UINT PagesLaidOut(CGXGridCore* g) {
  CDC dc;
  if (!AttachPdfPrinter(dc, "/dev/null")) return 0;
  CPrintInfo info;
  g->OnBeginPrinting(&dc, &info);
  const UINT pages = g->GetPrintPageCount();
  g->OnEndPrinting(&dc, &info);
  return pages;
}

// Margins move the page's edges inwards only: a margin a file stored below
// nothing takes no room (the pages are those of no margin there, never one
// page of every row), and a larger one never gives fewer pages.
TEST_F(PrintTest, MarginsOnlyEverTakeRoomFromThePage) {
  LoggingGridWnd* g = MakeGrid(300, 30);
  CGXProperties* props = g->GetParam()->GetProperties();
  const int values[] = {INT_MIN, -100000, -1, 0, 72, 0x7FFFFFF0, INT_MAX};
  for (int side = 0; side < 4; ++side) {
    int m[4] = {72, 72, 72, 72};
    m[side] = 0;
    props->SetMargins(m[0], m[1], m[2], m[3]);
    const UINT none = PagesLaidOut(g);
    ASSERT_GT(none, 1u);
    for (int v : values) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", margin " << v);
      m[side] = v;
      props->SetMargins(m[0], m[1], m[2], m[3]);
      const UINT pages = PagesLaidOut(g);
      if (v <= 0) EXPECT_EQ(pages, none);
      else EXPECT_GE(pages, none);
    }
  }
}

// A grid that prints a header of its own on every page.
class OwnHeaderGrid : public LoggingGridWnd {
 public:
  std::vector<UINT> pages;
  void OnPrintHeaderAndFooter(CDC* pDC, CPrintInfo* pInfo) override {
    pages.push_back(pInfo->m_nCurPage);
    CString s;
    s.Format("own header %u", pInfo->m_nCurPage);
    pDC->TextOut(pInfo->m_rectDraw.left, 10, s);
  }
};

// The header and footer of each page go through the grid's hook, with the
// page's drawing rectangle after the margins.
TEST_F(PrintTest, TheGridPrintsItsOwnHeaderAndFooter) {
  auto* g = static_cast<OwnHeaderGrid*>(GridTest::MakeGrid(14, 2, 640, 480, new OwnHeaderGrid));
  CGXProperties* props = g->GetParam()->GetProperties();
  for (DWORD b : {5, 9}) props->m_awRowBreaks.Add(b);
  props->GetDataFooter().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("Page $P of $N"), 0, 0);
  std::string pdf = OutPath("own_header.pdf");
  ASSERT_EQ(PrintToPdf(g, pdf, 150), 3u);
  EXPECT_EQ(g->pages, (std::vector<UINT>{1, 2, 3}));
  std::string page2 = RunTool("pdftotext -f 2 -l 2 '" + pdf + "' -");
  EXPECT_NE(page2.find("own header 2"), std::string::npos) << page2;
  EXPECT_EQ(page2.find("Page 2 of 3"), std::string::npos) << "the grid's hook replaces the footer: " << page2;
}

// A program's own print side: it adds a token of its own and its own
// argument form, and draws and measures the header and footer itself; the
// grid's printing reaches each of its operations.
class OwnTokensPrintImp : public CGXGridPrintImp {
 public:
  std::map<std::string, int> calls;
  int CalcHeaderFooterHeight(CGXProperties* pProps, CDC* pDC, CGXData& data, CGXStylesMap* pStyles) override {
    ++calls["height"];
    return CGXGridPrintImp::CalcHeaderFooterHeight(pProps, pDC, data, pStyles);
  }
  void DrawHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, const CRect& rect, CGXData& data,
                        CGXStylesMap* pStyles) override {
    ++calls["draw"];
    CGXGridPrintImp::DrawHeaderFooter(pProps, pDC, pInfo, rect, data, pStyles);
  }
  CString SubstTokens(CGXProperties* pProps, const CString& text) override {
    ++calls["subst"];
    return CGXGridPrintImp::SubstTokens(pProps, text);
  }
  CString GetTokenValue(CGXProperties* pProps, int nToken, CString& rest) override {
    ++calls["value"];
    if (nToken == 6) return "operator " + GetTokenArgs(pProps, rest);
    return CGXGridPrintImp::GetTokenValue(pProps, nToken, rest);
  }
  CString GetTokenArgs(CGXProperties* pProps, CString& rest) override {
    ++calls["args"];
    if (rest.GetLength() > 1 && rest[0] == '<' && rest.Find('>') > 0) {  // "<...>" instead of "{...}"
      int close = rest.Find('>');
      CString args = rest.Mid(1, close - 1);
      rest = rest.Mid(close + 1);
      return args;
    }
    return CGXGridPrintImp::GetTokenArgs(pProps, rest);
  }
};

TEST_F(PrintTest, AProgramsPrintSideAddsTokensAndDrawsTheHeaderAndFooter) {
  LoggingGridWnd* g = MakeGrid(4, 2);
  auto* own = new OwnTokensPrintImp;
  g->m_pPrintImp = own;
  g->AddImplementation(own);
  CGXProperties* props = g->GetParam()->GetProperties();
  props->AddToken("$U");
  props->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("by $U<Ada>"), 0, 0);
  props->GetDataFooter().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("Page $P"), 0, 0);
  std::string pdf = OutPath("own_tokens.pdf");
  ASSERT_EQ(PrintToPdf(g, pdf, 150), 1u);
  for (const char* op : {"height", "draw", "subst", "value", "args"}) EXPECT_GT(own->calls[op], 0) << op;
  std::string page = RunTool("pdftotext '" + pdf + "' -");
  EXPECT_NE(page.find("by operator Ada"), std::string::npos) << page;
  EXPECT_NE(page.find("Page 1"), std::string::npos) << page;
  // the properties' own calls reach it too
  CString rest = "<x>y";
  EXPECT_STREQ(props->GetTokenArgs(rest), "x");
  EXPECT_STREQ(props->SubstTokens("$U<B>"), "operator B");
}

// A program's drawing object that sees every text drawn in lines: the
// cells on the screen, a cell that names the plain ellipsis type, and the
// printed header all draw through it.
struct LineSeeingDrawing : CGXDrawingAndFormatting {
  std::vector<std::string> texts;
  int DrawTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                    const CRect* pClip) override {
    texts.emplace_back(pszText, size_t(nLength < 0 ? strlen(pszText) : size_t(nLength)));
    return CGXDrawingAndFormatting::DrawTextLines(pDC, pszText, nLength, rect, nFormat, pClip);
  }
  bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

TEST_F(PrintTest, CellsAndTheHeaderDrawTheirTextThroughTheProgramsDrawingObject) {
  LoggingGridWnd* g = MakeGrid(4, 2);
  g->SetValueRange(CGXCellRange(1, 1), "plain cell", 0, 0);
  g->SetStyleRange(CGXCellRange(2, 1),
                   &CGXStyle().SetValue("clipped cell").SetUserAttribute(GX_IDS_UA_ELLIPSISTYPE, "0"));
  g->GetParam()->GetProperties()->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("Header line"), 0, 0);
  auto* drawing = new LineSeeingDrawing;
  GXSetDrawingAndFormatting(drawing);
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(drawing->Saw("plain cell"));
  EXPECT_TRUE(drawing->Saw("clipped cell"));
  UINT pages = 0;
  PrintAll(g, OutPath("drawing_object.pdf"), &pages);
  EXPECT_TRUE(drawing->Saw("Header line"));
  GXSetDrawingAndFormatting(nullptr);
}

// A long header is laid out as far as its page shows it: what is drawn
// reads as the whole text with its tokens replaced does, with a token, or
// the argument it takes, at every place around where the text would be cut
// into pieces (a kilobyte and a few characters before 4 KB and 8 KB).
TEST_F(PrintTest, ALongHeaderPrintsAsTheWholeTextReads) {
  std::string filler;
  while (filler.size() < 40000) filler += "Kopfzeile " + std::to_string(filler.size()) + " ";
  const struct {
    size_t at;          // where the token goes
    const char* token;  // its text (an argument's "}" may come far later)
  } cases[] = {
      {3060, "$D{%Y-%m}"}, {3071, "$D{%Y-%m}"}, {3073, "$D{%Y-%m}"}, {4090, "$D{%Y-%m}"}, {4094, "$D{%Y-%m}"},
      {4095, "$P"},        {4095, "$D{%Y-%m}"}, {8186, "$N"},        {8190, "$D{%Y-%m}"}, {8191, "$D{%Y"},
      {7000, "$D{%Y"},     {3500, "$D{"},       {8191, "$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " " + c.token);
    std::string value = filler;
    value.insert(c.at, c.token);
    if (std::string(c.token).back() != '}' && std::string(c.token).find('{') != std::string::npos)
      value.insert(c.at + 900, "}");  // the argument closes far on
    LoggingGridWnd* g = MakeGrid(2, 2);
    CGXProperties* props = g->GetParam()->GetProperties();
    props->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue(value.c_str()), 0, 0);
    props->GetDataFooter().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("Fusszeile"), 0, 0);
    auto* drawing = new LineSeeingDrawing;
    GXSetDrawingAndFormatting(drawing);
    UINT pages = 0;
    PrintAll(g, OutPath("long_header.pdf"), &pages);
    const std::vector<std::string> texts = drawing->texts;
    GXSetDrawingAndFormatting(nullptr);  // (which deletes it)
    ASSERT_EQ(pages, 1u);
    auto words = [](const std::string& text) {
      std::string out;
      for (char ch : text)
        if (ch != ' ' && ch != '\r' && ch != '\n') out += ch;
      return out;
    };
    // the header's lines come first, then the footer's
    std::string drawn;
    for (size_t i = 0; i < texts.size() && texts[i] != "Fusszeile"; ++i) drawn += words(texts[i]);
    const std::string whole = words(std::string(LPCTSTR(props->SubstTokens(value.c_str()))));
    const size_t from = drawn.find(whole.substr(0, 40));
    ASSERT_NE(from, std::string::npos);
    drawn.erase(0, from);
    EXPECT_GT(drawn.size(), 5000u) << "the page shows that much of the header";
    const size_t differ =
        size_t(std::mismatch(drawn.begin(), drawn.end(), whole.begin(), whole.end()).first - drawn.begin());
    EXPECT_EQ(differ, drawn.size()) << drawn.substr(differ, 80) << " | " << whole.substr(differ, 80);
  }
}

// The words of a PDF as pdftotext reads them: page (from 1), box in points
// from the page's top left, text.
struct PdfWord {
  UINT page;
  double x0, y0, x1, y1;
  std::string text;
};
std::vector<PdfWord> PdfWords(const std::string& pdf) {
  const std::string html = RunTool("pdftotext -bbox '" + pdf + "' -");
  const std::regex token(
      R"re(<page |<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  UINT page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
    if (it->str().rfind("<page", 0) == 0) {
      ++page;
      continue;
    }
    auto num = [&](int i) { return quilex::CAtof(std::string((*it)[i]).c_str()); };
    words.push_back({page, num(1), num(2), num(3), num(4), (*it)[5]});
  }
  return words;
}

// Cells larger than the room a page leaves them print from the room's start
// and are cut at its far side, centred or not: a column wider than the page
// keeps its start and the row headers on the paper, a row taller than the
// page its top and the column headers.  Cells that fit are centred.
TEST_F(PrintTest, CellsLargerThanTheirRoomPrintFromTheRoomsStart) {
  const struct {
    int width, height;  // of cell (1, 1), in pixels
    bool centred;       // narrower than the room: centred across it
  } cases[] = {{200, 20, true}, {1100, 20, false}, {2400, 20, false}, {200, 1700, true}, {200, 3400, true}};
  // (A4 at 100 dpi: the room is about 760 px wide, 1,100 px high)
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    LoggingGridWnd* g = MakeGrid(2, 2);
    g->SetStyleRange(CGXCellRange(1, 1), CGXStyle()
                                             .SetValue("LEFTTOP start of the cell text")
                                             .SetHorizontalAlignment(DT_LEFT)
                                             .SetVerticalAlignment(DT_TOP));
    g->SetColWidth(1, 1, c.width);
    g->SetRowHeight(1, 1, c.height);
    CGXProperties* props = g->GetParam()->GetProperties();
    props->m_bCenterHorizontal = props->m_bCenterVertical = TRUE;
    const std::string pdf = OutPath("larger_than_the_room.pdf");
    ASSERT_GE(PrintToPdf(g, pdf, 100), 1u);
    const std::vector<PdfWord> words = PdfWords(pdf);
    auto first = [&](const std::string& text) -> const PdfWord* {
      for (const PdfWord& w : words)
        if (w.page == 1 && w.text == text) return &w;
      return nullptr;
    };
    const PdfWord* start = first("LEFTTOP");
    ASSERT_NE(start, nullptr) << "the cell's start is on the paper";
    // (a header's text is centred in its cell: the row header's in a row
    // taller than the page, the column header's in a column wider than it,
    // lie past the paper)
    if (c.height < 1000) {
      const PdfWord* rowHeader = first("1");
      ASSERT_NE(rowHeader, nullptr);
      EXPECT_GT(start->x0, rowHeader->x1) << "right of the row header";
      // centred, the cells start well inside the page; else at the left margin
      if (c.centred) EXPECT_GT(rowHeader->x0, 100) << "centred";
      else EXPECT_LT(rowHeader->x0, 100) << "from the room's start";
      EXPECT_GE(rowHeader->x0, 0);
    }
    if (c.width < 1000) {
      const PdfWord* colHeader = first("A");
      ASSERT_NE(colHeader, nullptr);
      EXPECT_GE(colHeader->y0, 0);
      EXPECT_GT(start->y0, colHeader->y1) << "below the column header";
      if (c.height > 1000) EXPECT_LT(colHeader->y0, 200) << "from the room's start";
      else EXPECT_GT(colHeader->y0, 200) << "centred";
    }
  }
}

// Rows and columns added while a job prints are printed once, whatever the
// page order and whenever they come: the pages printed keep their rows and
// columns, and every cell of the grid as it ends is read back from the PDF
// exactly once.
TEST_F(PrintTest, CellsAddedWhileAJobPrintsArePrintedOnce) {
  const struct {
    int order;
    DWORD rows, cols;  // added
    UINT at;           // as this page prints (the last: 0)
  } cases[] = {
      {1, 8, 0, 3}, {1, 8, 0, 1}, {1, 30, 0, 5}, {1, 0, 3, 2},  {1, 8, 3, 4}, {1, 8, 0, 0},
      {0, 8, 0, 2}, {0, 0, 3, 2}, {0, 0, 3, 4},  {0, 30, 3, 3}, {0, 0, 3, 0}, {0, 8, 3, 1},
  };
  const DWORD rows = 60, cols = 4;
  auto fill = [](CGXGridCore* g, DWORD r0, DWORD r1, DWORD c0, DWORD c1) {
    for (DWORD r = r0; r <= r1; ++r)
      for (DWORD c = c0; c <= c1; ++c)
        g->SetValueRange(CGXCellRange(r, c), ("R" + std::to_string(r) + "C" + std::to_string(c) + "X").c_str(), 0, 0);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + ", " + std::to_string(c.rows) + " rows and " +
                 std::to_string(c.cols) + " columns added at page " + std::to_string(c.at));
    LoggingGridWnd* g = MakeGrid(rows, cols);
    fill(g, 1, rows, 1, cols);
    // two columns and about 35 rows a page: two page columns, two page rows
    g->SetColWidth(1, cols + c.cols, 300);
    g->SetRowHeight(1, rows + c.rows, 30);
    g->GetParam()->GetProperties()->m_nPageOrder = c.order;
    const std::string pdf = OutPath("added_while_printing.pdf");
    CDC dc;
    ASSERT_TRUE(AttachPdfPrinter(dc, pdf, 210, 297));
    CPrintInfo info;
    g->OnBeginPrinting(&dc, &info);
    const UINT before = info.GetMaxPage();
    ASSERT_GE(g->m_aPrintColBreaks.size(), 3u);
    ASSERT_GE(g->m_aPrintRowBreaks.size(), 3u);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "grid";
    dc.StartDoc(&di);
    UINT printed = 0;
    for (UINT page = 1; page <= info.GetMaxPage() && page < 200; ++page) {
      if (page == (c.at ? c.at : before)) {
        g->SetRowCount(rows + c.rows);
        g->SetColCount(cols + c.cols);
        fill(g, 1, rows + c.rows, 1, cols + c.cols);
      }
      dc.StartPage();
      g->OnPrepareDC(&dc, &info);
      info.m_nCurPage = page;
      g->OnGridPrint(&dc, &info);
      dc.EndPage();
      ++printed;
    }
    dc.EndDoc();
    g->OnEndPrinting(&dc, &info);
    EXPECT_EQ(printed, info.GetMaxPage());
    std::map<std::string, int> seen;
    for (const PdfWord& w : PdfWords(pdf))
      if (w.text.size() > 2 && w.text[0] == 'R' && w.text.back() == 'X') ++seen[w.text];
    std::string wrong;
    for (DWORD r = 1; r <= rows + c.rows; ++r)
      for (DWORD col = 1; col <= cols + c.cols; ++col) {
        const std::string cell = "R" + std::to_string(r) + "C" + std::to_string(col) + "X";
        if (seen[cell] != 1) wrong += cell + " " + std::to_string(seen[cell]) + " times; ";
      }
    EXPECT_EQ(wrong, "");
  }
}

// The lines of a printed PDF: each page's words on a line (their middles
// within a point and a half) in order across, with the middle of the line.
struct PdfLine {
  UINT page;
  double y;
  std::vector<std::string> words;
};
std::vector<PdfLine> PdfLines(const std::vector<PdfWord>& words) {
  std::vector<PdfWord> sorted = words;
  std::sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
    return a.page != b.page ? a.page < b.page : a.y0 + a.y1 != b.y0 + b.y1 ? a.y0 + a.y1 < b.y0 + b.y1 : a.x0 < b.x0;
  });
  std::vector<PdfLine> lines;
  std::vector<PdfWord> line;
  auto close = [&] {
    if (line.empty()) return;
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
    PdfLine l{line.front().page, (line.front().y0 + line.front().y1) / 2, {}};
    for (const PdfWord& w : line) l.words.push_back(w.text);
    lines.push_back(l);
    line.clear();
  };
  for (const PdfWord& w : sorted) {
    if (!line.empty() &&
        (w.page != line.front().page || (w.y0 + w.y1) / 2 - (line.front().y0 + line.front().y1) / 2 > 1.5))
      close();
    line.push_back(w);
  }
  close();
  return lines;
}

// The words of a shown text as pdftotext reads them back: split at blanks
// (no-break spaces too).
std::vector<std::string> WordsOf(std::string text) {
  for (const char* blank : {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"})
    for (size_t at; (at = text.find(blank)) != std::string::npos;) text.replace(at, strlen(blank), " ");
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The cells of the grid's first `rows` rows and `cols` columns that the
// printed PDF does not show once, in their own row, as they show their text
// (kindOf names a column's kind).
std::string CellsNotPrintedOnceInTheirRow(CGXGridCore* g, DWORD rows, DWORD cols, const std::string& pdf,
                                          const std::function<std::string(DWORD)>& kindOf, bool fieldsApart) {
  const std::vector<PdfWord> words = PdfWords(pdf);
  const std::vector<PdfLine> lines = PdfLines(words);
  // the row headers of each page: the column most of its short numbers
  // stand in (no cell shows a number below 100; a page's header or footer
  // may, as the day of a date)
  auto rowNumber = [](const PdfWord& w) {
    return !w.text.empty() && w.text.size() < 3 && w.text.find_first_not_of("0123456789") == std::string::npos;
  };
  std::map<std::pair<UINT, DWORD>, double> header;  // (page, row) -> middle
  std::map<UINT, double> left;                      // page -> where its row headers are
  std::map<std::pair<UINT, long>, int> column;      // (page, left edge) -> short numbers there
  for (const PdfWord& w : words)
    if (rowNumber(w)) {
      const int n = ++column[{w.page, std::lround(w.x0)}];
      if (n > column[{w.page, std::lround(left.count(w.page) ? left[w.page] : -1.0)}] || !left.count(w.page))
        left[w.page] = double(std::lround(w.x0));
    }
  for (const PdfWord& w : words)
    if (rowNumber(w) && std::fabs(w.x0 - left[w.page]) < 1)
      header[{w.page, DWORD(std::stoul(w.text))}] = (w.y0 + w.y1) / 2;
  const double pitch = g->GetRowHeight(1) * 72.0 / 100;  // a row, in points
  std::string wrong;
  for (DWORD r = 1; r <= rows; ++r)
    for (DWORD c = 1; c <= cols; ++c) {
      CString text;
      g->GetControl(r, c)->GetControlText(text, r, c, nullptr, g->LookupStyleRowCol(r, c));
      const std::vector<std::string> want = WordsOf((const char*)text);
      if (want.empty()) {
        wrong += kindOf(c) + " in row " + std::to_string(r) + " shows nothing; ";
        continue;
      }
      std::vector<const PdfLine*> found;
      for (const PdfLine& l : lines)
        if (!fieldsApart) {
          for (size_t at = 0; at + want.size() <= l.words.size(); ++at)
            if (std::equal(want.begin(), want.end(), l.words.begin() + long(at))) found.push_back(&l);
        } else {
          // a date's fields stand apart in the room of their widest value:
          // the line's words run together, and so does the text
          std::string all, joined;
          for (const std::string& w : l.words) all += w;
          for (const std::string& w : want) joined += w;
          for (size_t at = all.find(joined); at != std::string::npos; at = all.find(joined, at + 1))
            found.push_back(&l);
        }
      const std::string cell = kindOf(c) + " \"" + (const char*)text + "\" in row " + std::to_string(r);
      if (found.size() != 1) {
        wrong += cell + " printed " + std::to_string(found.size()) + " times; ";
        continue;
      }
      const auto at = header.find({found[0]->page, r});
      if (at == header.end() || std::fabs(found[0]->y - at->second) > pitch / 2)
        wrong += cell + " printed outside its row; ";
    }
  return wrong;
}

// Every kind of cell prints the text it shows once, in its own row, as the
// screen shows it there: sixty rows of generated values in a column for
// each kind (an edit, an amount, a date with and without its calendar
// button, a masked edit, a spin edit, rich text, a drawn combo box and a
// static text), printed on A4 across at 100 dpi and read back from the PDF.
TEST_F(PrintTest, EveryKindOfCellPrintsWhatItShowsOnceInItsRow) {
  struct Kind {
    const char* name;
    WORD id;
  };
  const Kind kinds[] = {{"edit", GX_IDS_CTRL_EDIT},
                        {"amount", GX_IDS_CTRL_CURRENCY},
                        {"date", GX_IDS_CTRL_DATETIME},
                        {"date without calendar", GX_IDS_CTRL_DATETIMENOCAL},
                        {"masked edit", GX_IDS_CTRL_MASKEDIT},
                        {"spin edit", GX_IDS_CTRL_SPINEDIT},
                        {"rich text", GX_IDS_CTRL_RICHEDIT},
                        {"drawn combo box", GX_IDS_CTRL_TABBED_COMBOBOX},
                        {"static text", GX_IDS_CTRL_STATIC}};
  const DWORD rows = 60, cols = DWORD(std::size(kinds));
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng{seed};
    auto pick = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    LoggingGridWnd* g = MakeGrid(rows, cols, 1000, 600);
    g->SetColWidth(1, cols, 112);
    for (DWORD r = 1; r <= rows; ++r) {
      const std::string n = std::to_string(r * 1000 + DWORD(pick(0, 999)));
      for (DWORD c = 1; c <= cols; ++c) {
        CGXStyle style;
        style.SetControlId(kinds[c - 1].id);
        switch (kinds[c - 1].id) {
          case GX_IDS_CTRL_CURRENCY: style.SetValue((std::to_string(pick(1, 999999)) + ".25").c_str()); break;
          case GX_IDS_CTRL_DATETIME:
          case GX_IDS_CTRL_DATETIMENOCAL: {
            // a day of its own a row, in a format of fields and literals
            const COleDateTime day(1900 + int(r) * 3 + pick(0, 2), pick(1, 12), pick(1, 28), 0, 0, 0);
            CString v;
            v.Format("%.13g", double(day.m_dt));
            style.SetValue(v)
                .SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3")
                .SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, pick(0, 1) ? "dd.MM.yyyy" : "yyyy-MM-dd");
            break;
          }
          case GX_IDS_CTRL_MASKEDIT:
            style.SetUserAttribute(GX_IDS_UA_INPUTMASK, "######")
                .SetValue((n + std::to_string(c)).substr(0, 6).c_str());
            break;
          case GX_IDS_CTRL_SPINEDIT: style.SetValue((n + std::to_string(c)).c_str()); break;
          case GX_IDS_CTRL_TABBED_COMBOBOX: {
            const std::string item = "item" + n;
            style.SetChoiceList(("other\n" + item).c_str()).SetValue(item.c_str());
            break;
          }
          default: style.SetValue((std::string(c == 1 ? "edit" : c == 7 ? "rich" : "static") + n).c_str());
        }
        g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
      }
    }
    const std::string pdf = OutPath("every_kind_of_cell.pdf");
    ASSERT_GE(PrintToPdf(g, pdf, 100, 297, 210), 2u);
    EXPECT_EQ(CellsNotPrintedOnceInTheirRow(
                  g, rows, cols, pdf, [&](DWORD c) { return std::string(kinds[c - 1].name); }, false),
              "");
  }
}

// Every kind of cell that shows a text prints it once, in its own row, on
// every printer: portrait and landscape, from 72 to 600 dpi.  24 rows of
// generated values a kind (the edits, the lists and combo boxes by their
// items, a header, amounts, and dates with and without the calendar button
// in every format type and in custom formats of names, numbers and times),
// eight kinds to a grid, read back from the PDF.
TEST_F(PrintTest, EveryKindOfCellPrintsInItsRowOnEveryPrinter) {
  struct Kind {
    const char* name;
    WORD id;
    enum { Text, Item, Amount, Date } value;
  };
  const Kind kinds[] = {{"edit", GX_IDS_CTRL_EDIT, Kind::Text},
                        {"scrolled edit", GX_IDS_CTRL_SCROLLEDIT, Kind::Text},
                        {"hot spot", GX_IDS_CTRL_HOTSPOT, Kind::Text},
                        {"spin edit", GX_IDS_CTRL_SPINEDIT, Kind::Text},
                        {"combo box", GX_IDS_CTRL_COMBOBOX, Kind::Item},
                        {"drop-down", GX_IDS_CTRL_CBS_DROPDOWN, Kind::Item},
                        {"drop-down list", GX_IDS_CTRL_CBS_DROPDOWNLIST, Kind::Item},
                        {"text fit", GX_IDS_CTRL_TEXTFIT, Kind::Item},
                        {"tabbed drop-down", GX_IDS_CTRL_CBS_TABBED_DROPDOWN, Kind::Item},
                        {"tabbed drop-down list", GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST, Kind::Item},
                        {"header", GX_IDS_CTRL_HEADER, Kind::Text},
                        {"static text", GX_IDS_CTRL_STATIC, Kind::Text},
                        {"amount", GX_IDS_CTRL_CURRENCY, Kind::Amount},
                        {"date", GX_IDS_CTRL_DATETIME, Kind::Date},
                        {"date without calendar", GX_IDS_CTRL_DATETIMENOCAL, Kind::Date},
                        {"rich text", GX_IDS_CTRL_RICHEDIT, Kind::Text}};
  const char* const formats[] = {"dd.MM.yyyy", "d MMMM yyyy", "dddd d MMM yy", "yyyy-MM-dd HH:mm", "HH:mm:ss"};
  const int types = 3;  // the format types besides the custom one
  struct Printer {
    int dpi;
    double widthMM, heightMM;
  } printers[] = {{100, 297, 210}, {300, 210, 297}, {600, 297, 210}, {72, 210, 297}};
  const DWORD rows = 24, perGrid = 8;
  for (const Printer& printer : printers)
    for (size_t first = 0; first < std::size(kinds); first += perGrid) {
      const DWORD cols = DWORD(std::min<size_t>(perGrid, std::size(kinds) - first));
      SCOPED_TRACE(std::to_string(printer.dpi) + " dpi, " +
                   (printer.widthMM > printer.heightMM ? "across" : "upright") + ", kinds from " + kinds[first].name);
      std::mt19937 rng{unsigned(printer.dpi + first)};
      auto pick = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
      LoggingGridWnd* g = MakeGrid(rows, cols, 1000, 600);
      g->SetColWidth(1, cols, 160);
      for (DWORD r = 1; r <= rows; ++r) {
        // every text of its own: the row's number, a random part, the column
        const std::string n = std::to_string(r * 1000 + DWORD(pick(0, 999))) + "c";
        for (DWORD c = 1; c <= cols; ++c) {
          const Kind& k = kinds[first + c - 1];
          CGXStyle style;
          style.SetControlId(k.id);
          switch (k.value) {
            case Kind::Amount: style.SetValue((std::to_string(pick(1, 999999)) + ".25").c_str()); break;
            case Kind::Date: {
              const COleDateTime at(1900 + int(r) * 3 + pick(0, 2), pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59),
                                    pick(0, 59));
              CString v;
              v.Format("%.13g", double(at.m_dt));
              style.SetValue(v);
              const int f = pick(0, int(std::size(formats)) + types - 1);
              if (f < int(std::size(formats)))
                style.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3")
                    .SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, formats[f]);
              else
                style.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, std::to_string(f - int(std::size(formats))).c_str());
              break;
            }
            case Kind::Item: {
              const std::string item = "item" + n + std::to_string(c);
              style.SetChoiceList(("other\n" + item).c_str()).SetValue(item.c_str());
              break;
            }
            case Kind::Text: style.SetValue(("t" + n + std::to_string(c)).c_str()); break;
          }
          g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
        }
      }
      const std::string pdf =
          OutPath("every_kind_" + std::to_string(printer.dpi) + "_" + std::to_string(first) + ".pdf");
      ASSERT_GE(PrintToPdf(g, pdf, printer.dpi, printer.widthMM, printer.heightMM), 1u);
      EXPECT_EQ(CellsNotPrintedOnceInTheirRow(
                    g, rows, cols, pdf, [&](DWORD c) { return std::string(kinds[first + c - 1].name); }, true),
                "");
    }
}

}  // namespace

// A token's value is handed the text after it as far as its argument in
// braces reaches, not the whole rest of the text: a header of many tokens
// costs its length, not its square (a megabyte of "$P" took minutes).
TEST_F(PrintTest, ATokenSeesItsArgumentNotTheRestOfTheText) {
  struct Imp : CGXGridPrintImp {
    int longest = 0;
    CString GetTokenValue(CGXProperties* pProps, int nToken, CString& rest) override {
      longest = std::max(longest, rest.GetLength());
      return CGXGridPrintImp::GetTokenValue(pProps, nToken, rest);
    }
  } imp;
  std::string many;
  for (int i = 0; i < 2000; ++i) many += i % 2 ? "$P{" : "$P";
  many += "}";
  imp.SubstTokens(nullptr, many.c_str());
  EXPECT_LE(imp.longest, 1024) << "the text a token was handed";
  quilex::VirtualClockScope clock(981201600000);  // 3 February 2001, noon UTC
  EXPECT_STREQ(imp.SubstTokens(nullptr, "$D{%Y}{x}$P|$D{%m}"), "2001{x}|02");
  EXPECT_STREQ(imp.SubstTokens(nullptr, "$P{%Y}$D"), "{%Y}" + imp.SubstTokens(nullptr, "$D"));
  EXPECT_STREQ(imp.SubstTokens(nullptr, "a$D{%Y"), "a" + imp.SubstTokens(nullptr, "$D") + "{%Y");
}

// No row or column headers, small margins, and an empty header and footer
// of ten lines and three columns.
void PlainPageProperties(CGXProperties* props) {
  props->m_bColHeaders = props->m_bRowHeaders = FALSE;
  props->SetMargins(0, 20, 10, 20);
  props->m_nDistTop = props->m_nDistBottom = 5;
  for (CGXData* d : {&props->GetDataHeader(), &props->GetDataFooter()}) {
    d->SetRowCount(0);
    d->SetRowCount(10);
    d->SetColCount(3);
  }
}

// Header lines in a 10-point font (measured as printed, whatever the DC
// holds), measured on the printer as printing measures them while a job is
// begun.
struct HeaderLines {
  LoggingGridWnd* g;
  CDC& dc;
  const CGXFont font = CGXFont().SetSize(10);
  int Height(const std::string& text) const {
    CGXData one;
    one.SetRowCount(10);
    one.SetColCount(3);
    one.StoreStyleRowCol(1, 1, &CGXStyle().SetValue(text.c_str()).SetFont(font), 0, 0);
    return g->m_pPrintImp->CalcHeaderFooterHeight(g->GetParam()->GetProperties(), &dc, one,
                                                  g->GetParam()->GetStylesMap());
  }
  // "Messwerte iii...i<suffix>" with the fewest "i"s that make it wrap
  // when `digits` follow it
  std::string WrapsWith(const std::string& suffix, const char* digits) const {
    const int oneLine = Height("Messwerte");
    int lo = 1, hi = 2000;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (Height("Messwerte " + std::string(mid, 'i') + suffix + digits) > oneLine) hi = mid;
      else lo = mid + 1;
    }
    return "Messwerte " + std::string(lo, 'i') + suffix;
  }
};

// The largest height h for which `set(h)` leaves the grid's rows on one
// page row.
int TallestOnOnePage(LoggingGridWnd* g, CDC& dc, CPrintInfo& info, const std::function<void(int)>& set) {
  int lo = 1, hi = 4000;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    set(mid);
    g->OnBeginPrinting(&dc, &info);
    const bool one = g->m_aPrintRowBreaks.size() == 2;
    g->OnEndPrinting(&dc, &info);
    if (one) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// A header line that ends in the page number and just fits on pages 1 to 9
// wraps on page 10, and a second one that fits up to page 99 wraps on page
// 100: every page is laid out with the room its own header takes, so that
// every row prints whole on exactly one page.  Read back from the PDF: each
// row's number (at the foot of its cell, so that a row cut at the page's
// frame loses it) is printed once, above the frame of its page.
TEST_F(PrintTest, AHeaderThatGrowsOnLaterPagesLosesNoRow) {
  const double paperW = 100, paperH = 120;  // millimetres
  LoggingGridWnd* g = MakeGrid(2, 1);
  g->SetColWidth(1, 1, 200);
  CGXProperties* props = g->GetParam()->GetProperties();
  PlainPageProperties(props);
  CGXData& header = props->GetDataHeader();
  props->GetDataFooter().StoreStyleRowCol(1, 1, &CGXStyle().SetValue("FOOTER"), 0, 0);

  // The header lines' lengths.
  CDC dc;
  ASSERT_TRUE(AttachPdfPrinter(dc, OutPath("growing_header_probe.pdf"), paperW, paperH));
  CPrintInfo info;
  g->OnBeginPrinting(&dc, &info);
  const HeaderLines measure{g, dc};
  const CGXFont& font = measure.font;
  auto height = [&](const std::string& text) { return measure.Height(text); };
  const int oneLine = height("Messwerte");
  const std::string tens = measure.WrapsWith(" Seite", "10"), hundreds = measure.WrapsWith(" Seite", "100");
  ASSERT_EQ(height(tens + "9"), oneLine);
  ASSERT_EQ(height(hundreds + "99"), oneLine);
  g->OnEndPrinting(&dc, &info);
  header.StoreStyleRowCol(1, 1, &CGXStyle().SetValue((tens + "$P").c_str()).SetFont(font), 0, 0);
  header.StoreStyleRowCol(2, 1, &CGXStyle().SetValue((hundreds + "$P").c_str()).SetFont(font), 0, 0);

  // The cells' height on the first page: the tallest row that still
  // leaves a row of one unit beside it there.
  g->SetRowHeight(2, 2, 1);
  const int room = TallestOnOnePage(g, dc, info, [&](int h) { g->SetRowHeight(1, 1, h); }) + 1;

  // Rows as high as leaves less than a line spare on the first page, so that
  // a page whose header takes a line more holds a row less.
  int rowHeight = 30;
  for (int h = 30; h <= 60; ++h)
    if (room % h < room % rowHeight) rowHeight = h;
  ASSERT_LT(room % rowHeight, oneLine / 2) << "room " << room;
  const DWORD rows = DWORD(105 * (room / rowHeight));
  g->SetRowCount(rows);
  g->SetRowHeight(1, rows, rowHeight);
  g->SetStyleRange(CGXCellRange(1, 1, rows, 1), &CGXStyle().SetVerticalAlignment(DT_BOTTOM), 0, 0, nullptr,
                   GX_INVALIDATE, 0);
  for (DWORD r = 1; r <= rows; ++r) g->SetValueRange(CGXCellRange(r, 1), ("row" + std::to_string(r)).c_str(), 0, 0);

  const std::string pdf = OutPath("growing_header.pdf");
  const UINT pages = PrintToPdf(g, pdf, 150, paperW, paperH);
  ASSERT_GT(pages, 100u);

  // Each page's frame: the lowest dark line across most of the page (at 72
  // dpi one pixel is one point, the unit of the words' boxes).
  const std::string stem = OutPath("growing_header_page");
  RunTool("pdftoppm -r 72 -gray -png '" + pdf + "' '" + stem + "'");
  std::vector<double> frameBottom(pages + 1, -1);
  for (UINT p = 1; p <= pages; ++p) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%0*u.png", pages >= 100 ? 3 : 2, p);
    cairo_surface_t* s = cairo_image_surface_create_from_png((stem + suffix).c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << stem + suffix;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const bool gray = cairo_image_surface_get_format(s) != CAIRO_FORMAT_A8;
    for (int y = h - 1; y >= 0 && frameBottom[p] < 0; --y) {
      int dark = 0;
      for (int x = 0; x < w; ++x) {
        const unsigned char* px = data + y * stride + (gray ? 4 * x : x);
        dark += px[0] < 128;
      }
      if (dark > w * 2 / 5) frameBottom[p] = y + 1;
    }
    cairo_surface_destroy(s);
    ASSERT_GT(frameBottom[p], 0) << "page " << p << " has no frame";
  }

  // Every row's number: printed once, whole above its page's frame.
  const std::string html = RunTool("pdftotext -bbox '" + pdf + "' -");
  std::map<DWORD, std::vector<std::pair<UINT, double>>> seen;  // row: (page, bottom of its number)
  std::map<UINT, std::vector<std::string>> lines;              // the header's words, by page
  const std::regex token(
      R"re(<page |<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  UINT page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
    if ((*it)[3].length() == 0 && it->str().rfind("<page", 0) == 0) {
      ++page;
      continue;
    }
    const std::string text = (*it)[3];
    if (text.rfind("row", 0) == 0)
      seen[DWORD(std::stoul(text.substr(3)))].push_back({page, quilex::CAtof(std::string((*it)[2]).c_str())});
    if (text.rfind("Seite", 0) == 0 || text == "Messwerte") lines[page].push_back(text + "@" + std::string((*it)[1]));
  }
  ASSERT_EQ(page, pages);
  std::string wrong;
  for (DWORD r = 1; r <= rows; ++r) {
    const auto& at = seen[r];
    if (at.size() != 1) wrong += "row " + std::to_string(r) + " printed " + std::to_string(at.size()) + " times; ";
    else if (at[0].second > frameBottom[at[0].first] + 0.5)
      wrong += "row " + std::to_string(r) + " cut at the frame of page " + std::to_string(at[0].first) + "; ";
  }
  EXPECT_EQ(wrong, "");
  // the header took a line more on pages 10 and 100 (its page number wrapped)
  auto lineCount = [&](UINT p) {
    std::set<std::string> tops;
    for (const std::string& w : lines[p]) tops.insert(w.substr(w.find('@')));
    return tops.size();
  };
  auto words = [&](UINT p) {
    std::string all;
    for (const std::string& w : lines[p]) all += w + " ";
    return all;
  };
  EXPECT_EQ(lineCount(9), 2u) << words(9);
  EXPECT_EQ(lineCount(10), 3u) << words(10);
  EXPECT_EQ(lineCount(99), 3u) << words(99);
  EXPECT_EQ(lineCount(100), 4u) << words(100);
}

// Laying out the pages of the largest grid (2,147,483,646 rows) for a
// preview or a print is a long operation that Esc stops, as copying and
// finding are: the job then has no pages (nothing is printed) and the grid
// is as it was.  Each row's height is looked up in a millisecond of the
// test's clock; Esc is pressed as the layout starts.
TEST_F(PrintTest, EscStopsLayingOutThePagesOfTheLargestGrid) {
  struct SlowGrid : LoggingGridWnd {
    bool slow = false;
    long long lookups = 0;
    int GetRowHeight(DWORD nRow) override {
      if (slow) {
        if (lookups++ == 0) PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        quilex::AdvanceVirtualClock(1);
        // (the whole layout takes hundreds of millions: far past any Esc)
        if (lookups > 2000000) throw std::runtime_error("the layout went on after Esc");
      }
      return LoggingGridWnd::GetRowHeight(nRow);
    }
  };
  auto* g = static_cast<SlowGrid*>(GridTest::MakeGrid(2147483646u, 3, 640, 480, new SlowGrid));
  ASSERT_EQ(g->GetRowCount(), 2147483646u);
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "print");
    quilex::VirtualClockScope clock;
    quilex::dialogs::MessageBoxAnswerer user({IDYES});
    CDC dc;
    ASSERT_TRUE(AttachPdfPrinter(dc, OutPath("largest.pdf")));
    CPrintInfo info;
    info.m_bPreview = preview;
    g->slow = true;
    g->lookups = 0;
    ASSERT_NO_THROW(g->OnBeginPrinting(&dc, &info));
    g->slow = false;
    EXPECT_LT(info.GetMaxPage(), info.GetMinPage()) << "no pages";
    EXPECT_EQ(g->GetPrintPageCount(), 0u);
    g->OnEndPrinting(&dc, &info);
    EXPECT_EQ(g->GetRowCount(), 2147483646u);
    EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
  }
}

// Each page's rows fit the room its own header and footer leave when it
// prints, for header and footer texts whose height changes with the page
// number or the page count: a footer that grows on page 100, a header whose
// page count gains a digit (99 to 100 pages), pages numbered from 95, pages
// down then across, and rows added after the pages were laid out (before
// the first page prints, while page 50 prints, while a preview shows the
// last page and then pages back).  Every row prints on exactly one page,
// and every page's rows fit its room.
TEST_F(PrintTest, EveryPagesRowsFitTheRoomItPrintsWith) {
  struct Case {
    const char* name;
    bool footer;      // the growing text is the footer's (else the header's)
    const char* tok;  // the token that grows
    int firstPage;    // -1: pages numbered from 1
    int pageOrder;
    DWORD cols;    // columns (two make two page columns)
    DWORD rows;    // rows of two a page (of a page column)
    DWORD added;   // rows added after the layout,
    UINT addAt;    // as this page prints (0: none)
    bool preview;  // a preview shows page `addAt` first, then all
  };
  const Case cases[] = {
      {"footer grows on page 100", true, "$P", -1, 0, 1, 220, 0, 0, false},
      {"page count 100", false, "$N", -1, 0, 1, 200, 0, 0, false},
      {"first page 95", false, "$P", 95, 0, 1, 20, 0, 0, false},
      {"down then across", false, "$P", -1, 1, 2, 220, 0, 0, false},
      {"rows added: page count 100", false, "$N", -1, 0, 1, 198, 2, 1, false},
      {"rows added: page 100", false, "$P", -1, 0, 1, 198, 4, 1, false},
      {"rows added on page 50", false, "$N", -1, 0, 1, 198, 2, 50, false},
      {"rows added in a preview", false, "$N", -1, 0, 1, 198, 2, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingGridWnd* g = MakeGrid(2, c.cols);
    g->SetColWidth(1, c.cols, c.cols == 1 ? 200 : 300);
    CGXProperties* props = g->GetParam()->GetProperties();
    PlainPageProperties(props);
    props->m_nFirstPage = c.firstPage;
    props->m_nPageOrder = c.pageOrder;
    CGXData& grows = c.footer ? props->GetDataFooter() : props->GetDataHeader();
    (c.footer ? props->GetDataHeader() : props->GetDataFooter())
        .StoreStyleRowCol(1, 1, &CGXStyle().SetValue("FIXED"), 0, 0);
    CDC dc;
    ASSERT_TRUE(AttachPdfPrinter(dc, OutPath("fit_probe.pdf"), 100, 120));
    CPrintInfo info;
    g->OnBeginPrinting(&dc, &info);
    // wraps with a number of three digits, not of two
    const HeaderLines lines{g, dc};
    const std::string text = lines.WrapsWith(" ", "100");
    ASSERT_EQ(lines.Height(text + "99"), lines.Height("Messwerte"));
    g->OnEndPrinting(&dc, &info);
    grows.StoreStyleRowCol(1, 1, &CGXStyle().SetValue((text + c.tok).c_str()).SetFont(lines.font), 0, 0);
    // two rows a page while the text takes one line, one when it takes two
    const int rowHeight = TallestOnOnePage(g, dc, info, [&](int h) { g->SetRowHeight(1, 2, h); });
    const DWORD rows = c.rows / c.cols;
    g->SetRowCount(rows);
    g->SetRowHeight(1, rows, rowHeight);
    info.m_bPreview = c.preview;
    g->OnBeginPrinting(&dc, &info);
    auto add = [&] {
      g->SetRowCount(rows + c.added);
      g->SetRowHeight(rows + 1, rows + c.added, rowHeight);
    };
    if (c.preview) {
      add();
      info.m_nCurPage = c.addAt;
      g->OnPrint(&dc, &info);
    }
    std::string wrong;
    std::vector<int> printed(rows + c.added + 1);
    for (UINT page = 1; page <= info.GetMaxPage(); ++page) {
      if (page == c.addAt && !c.preview) add();
      info.m_nCurPage = page;
      g->OnPrint(&dc, &info);
      const auto& rb = g->m_aPrintRowBreaks;
      const auto& cb = g->m_aPrintColBreaks;
      const UINT rowPages = UINT(rb.size() - 1), colPages = UINT(cb.size() - 1);
      const UINT pr = c.pageOrder == 1 ? (page - 1) % rowPages : (page - 1) / colPages;
      const UINT pc = c.pageOrder == 1 ? (page - 1) / rowPages : (page - 1) % colPages;
      // (the rows' heights on the printer)
      g->SetPrinting(TRUE, FALSE);
      g->UpdatePrintFontMetrics(&dc);
      LONGLONG need = 0;
      for (DWORD r = rb[pr]; r < rb[pr + 1] && r <= g->GetRowCount(); ++r) {
        need += g->GetRowHeight(r);
        if (pc == 0) ++printed[r];
      }
      g->SetPrinting(FALSE, FALSE);
      if (need > info.m_rectDraw.Height())
        wrong += "page " + std::to_string(page) + " needs " + std::to_string(need) + " has " +
                 std::to_string(info.m_rectDraw.Height()) + "; ";
    }
    for (DWORD r = 1; r < printed.size(); ++r)
      if (printed[r] != 1) wrong += "row " + std::to_string(r) + " printed " + std::to_string(printed[r]) + " times; ";
    const auto& rb = g->m_aPrintRowBreaks;
    EXPECT_EQ(rb.front(), 1u);
    EXPECT_EQ(rb.back(), g->GetRowCount() + 1);
    EXPECT_TRUE(std::is_sorted(rb.begin(), rb.end()) && std::adjacent_find(rb.begin(), rb.end()) == rb.end());
    EXPECT_EQ(wrong, "");
    g->OnEndPrinting(&dc, &info);
  }
}
