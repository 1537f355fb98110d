// Page 1 of a grid's printout at a given resolution, into a PDF that is
// thrown away: what the grid fuzz targets print.
#pragma once

#include <grid/gxcore.h>
#include <platform/gdi.h>

namespace gxfuzz {

inline void PrintFirstPage(CGXGridCore& g, int dpi) {
  quilex::PrinterSettings ps;
  ps.output = "/dev/null";
  ps.dpi = dpi;
  CDC dc;
  if (!dc.Attach(quilex::CreatePdfPrinterDC(ps))) return;
  dc.m_bPrinting = TRUE;
  CPrintInfo info;
  g.OnBeginPrinting(&dc, &info);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "fuzz";
  dc.StartDoc(&di);
  dc.StartPage();
  g.OnPrepareDC(&dc, &info);
  info.m_nCurPage = 1;
  g.OnGridPrint(&dc, &info);
  dc.EndPage();
  dc.AbortDoc();
  g.OnEndPrinting(&dc, &info);
}

}  // namespace gxfuzz
