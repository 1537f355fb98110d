// Printing a scrolling chart view straight to the printer: the print job's
// own page loop and its abort procedure.
#include <chart/wkgscrollview.h>
#include <platform/framework.h>
#include <platform/printing.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {
void FailedToStart() {
  CString text;
  if (!text.LoadString(AFX_IDP_FAILED_TO_START_PRINT)) text = "Failed to start printing.";
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The printer's output file named in its device blocks (empty: none).
std::string OutputOf(const PRINTDLG& pd) {
  quilex::framework::PrinterChoice c;
  const void* n = pd.hDevNames ? ::GlobalLock(pd.hDevNames) : nullptr;
  const void* m = pd.hDevMode ? ::GlobalLock(pd.hDevMode) : nullptr;
  quilex::framework::ReadDeviceBlocks(n, n ? ::GlobalSize(pd.hDevNames) : 0, m, m ? ::GlobalSize(pd.hDevMode) : 0, c);
  if (n) ::GlobalUnlock(pd.hDevNames);
  if (m) ::GlobalUnlock(pd.hDevMode);
  return c.output == "FILE:" ? std::string() : c.output;
}
}  // namespace

BOOL CALLBACK ChartPrintAbortProc(HDC, int) {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // The end of the program ends the job; the quit message stays queued so
    // that the program still ends afterwards.
    if (msg.message == WM_QUIT) return FALSE;
    CWinThread* t = AfxGetThread();
    if (!t || !t->PumpMessage()) {
      ::PostQuitMessage(0);
      return FALSE;
    }
  }
  return TRUE;
}

void WKEScrollView::PrintDirect() {
  CPrintInfo info;
  CWinApp* app = AfxGetApp();
  const MSG* current = AfxGetCurrentMessage();
  if (current && current->message == WM_COMMAND && LOWORD(current->wParam) == ID_FILE_PRINT_DIRECT) {
    CCommandLineInfo* ci = app ? app->m_pCmdInfo : nullptr;
    if (ci && ci->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
      HDC dc = ::CreateDC(ci->m_strDriverName, ci->m_strPrinterName, ci->m_strPortName, nullptr);
      if (!dc) return FailedToStart();
      info.m_pPD->m_pd.hDC = dc;
    }
    info.m_bDirect = TRUE;
  }
  if (!OnPreparePrinting(&info)) return;
  PRINTDLG& pd = info.m_pPD->m_pd;

  CString docName;
  if (CWnd* parent = GetParent()) parent->GetWindowText(docName);
  else docName = "No name document";
  std::string output = OutputOf(pd);
  if (output.empty() || (pd.Flags & PD_PRINTTOFILE)) {
    output = quilex::framework::AskPrintFileName(docName);
    if (output.empty()) return;
  }
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = docName;
  di.lpszOutput = output.c_str();

  CDC dc;
  if (!pd.hDC || !dc.Attach(pd.hDC)) return FailedToStart();
  pd.hDC = nullptr;  // the DC is ours now
  dc.m_bPrinting = TRUE;
  // the job holds the whole program until it has ended (closes and commands
  // run afterwards), so the view outlives its job
  quilex::user::ModalHold job(nullptr);
  OnBeginPrinting(&dc, &info);
  if (quilex::framework::RangePastLastPage(info)) {
    // the chart counts its pages only now: a range past the last one prints
    // none of them (not the last page in their place), and the user hears why
    OnEndPrinting(&dc, &info);
    dc.DeleteDC();
    return quilex::framework::TellNothingPrinted(info.GetFromPage(), info.GetToPage());
  }
  ::SetAbortProc(dc.m_hDC, &ChartPrintAbortProc);
  if (dc.StartDoc(&di) == SP_ERROR) {
    OnEndPrinting(&dc, &info);
    dc.DeleteDC();
    return FailedToStart();
  }
  const UINT lo = info.GetMinPage(), hi = std::max(info.GetMinPage(), info.GetMaxPage());
  const UINT first = std::clamp(info.GetFromPage(), lo, hi);
  UINT last = info.GetToPage();
  if (last != 0xFFFF) last = std::clamp(last, lo, hi);
  const int step = last >= first ? 1 : -1;
  if (last != 0xFFFF) last += step;
  bool error = false;
  UINT printed = 0;
  for (info.m_nCurPage = first; info.m_nCurPage != last; info.m_nCurPage += step) {
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&info.m_rectDraw);
    if (dc.StartPage() < 0) {
      error = true;
      break;
    }
    OnPrepareDC(&dc, &info);
    OnPrint(&dc, &info);
    if (dc.EndPage() < 0 || !ChartPrintAbortProc(dc.m_hDC, 0)) {
      error = true;
      break;
    }
    ++printed;
    if (info.m_nCurPage == 0xFFFF) break;
  }
  if (!error && printed == 0) {
    // the view ended the job before any page of the range: no blank sheet
    dc.AbortDoc();
    OnEndPrinting(&dc, &info);
    dc.DeleteDC();
    return quilex::framework::TellNothingPrinted(first, info.GetToPage());
  }
  const bool written = !error && dc.EndDoc() >= 0;
  const int err = errno;
  if (error) dc.AbortDoc();
  if (!error && !written) {
    errno = err;
    quilex::framework::ReportFailedPrint(output);
  }
  OnEndPrinting(&dc, &info);
  dc.DeleteDC();
}
