// Printing: the printer's device blocks, the application's printer, and the
// print loop of a view.
#include <platform/printing.h>

#include <platform/debug.h>
#include <platform/mbstring.h>
#include <platform/msgbox.h>
#include <platform/paint.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace quilex::framework {
namespace {

// A NUL-ended name inside a block of `size` bytes at `offset`; FALSE when it
// starts outside the block or runs past its end.
bool NameAt(const BYTE* p, size_t size, size_t offset, std::string& out) {
  // The lower bound keeps a name from starting within the header's own offset fields. The upper
  // bound also keeps size - offset in the search below from wrapping around.
  if (offset < sizeof(DEVNAMES) || offset >= size) return false;
  const void* end = std::memchr(p + offset, 0, size - offset);
  if (!end) return false;
  out.assign(reinterpret_cast<const char*>(p + offset), static_cast<const BYTE*>(end) - (p + offset));
  return true;
}

// One table serves both directions: ReadDeviceBlocks looks a size up by its code, MakeDevMode
// looks a code up by its size. Entries must stay portrait, because orientation is applied
// separately on both sides.
struct Paper {
  short code;
  double w, h;  // millimetres, portrait
};
const Paper kPapers[] = {{DMPAPER_LETTER, 215.9, 279.4},
                         {DMPAPER_LEGAL, 215.9, 355.6},
                         {DMPAPER_A3, 297, 420},
                         {DMPAPER_A4, 210, 297},
                         {DMPAPER_A5, 148, 210}};

}  // namespace

// Fills `out` from whichever blocks are present. An absent block leaves its fields as the caller
// set them and is not an error. The two blocks are judged independently, so a malformed one makes
// the result FALSE while the other is still applied.
BOOL ReadDeviceBlocks(const void* names, size_t namesSize, const void* mode, size_t modeSize, PrinterChoice& out) {
  BOOL ok = TRUE;
  if (names && namesSize) {
    const BYTE* p = static_cast<const BYTE*>(names);
    DEVNAMES dn;
    std::string driver, device, output;
    if (namesSize < sizeof dn) {
      ok = FALSE;
    } else {
      std::memcpy(&dn, p, sizeof dn);
      // The names are read into locals first, so `out` takes all three or none of them.
      if (NameAt(p, namesSize, dn.wDriverOffset, driver) && NameAt(p, namesSize, dn.wDeviceOffset, device) &&
          NameAt(p, namesSize, dn.wOutputOffset, output)) {
        out.driver = driver;
        out.device = device;
        out.output = output;
      } else {
        ok = FALSE;
      }
    }
  }
  if (mode && modeSize) {
    // A block must reach at least to dmFormName, which covers every field read below. Longer
    // blocks, such as those with driver data after the structure, are accepted too.
    const size_t fixed = offsetof(DEVMODE, dmFormName);  // the printer fields
    DEVMODE dm{};
    if (modeSize < fixed) {
      ok = FALSE;
    } else {
      // The copy is bounded by both sizes. Whatever a shorter block lacks stays zero from the
      // initialisation.
      std::memcpy(&dm, mode, std::min(modeSize, sizeof dm));
      // dmSize is the block's own claim about its length. It must cover the printer fields and may
      // not exceed the memory that is really there.
      if (dm.dmSize < fixed || dm.dmSize > modeSize) {
        ok = FALSE;
      } else {
        // Changes are collected in a copy that starts from the current settings, so a field whose
        // dmFields bit is clear keeps its old value.
        PrinterSettings s = out.settings;
        double w = s.paperWidthMM, h = s.paperHeightMM;
        // A code that is not in the table changes nothing here; the explicit width and length
        // below can still supply the size.
        if (dm.dmFields & DM_PAPERSIZE) {
          for (const Paper& paper : kPapers)
            if (paper.code == dm.dmPaperSize) w = paper.w, h = paper.h;
        }
        // Explicit dimensions come after the paper code and so override it. They are in tenths of
        // a millimetre: 2159 becomes 215.9.
        if ((dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperWidth > 0) w = dm.dmPaperWidth / 10.0;
        if ((dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperLength > 0) h = dm.dmPaperLength / 10.0;
        // The block describes the sheet in portrait, so the swap must follow both ways of setting
        // the size. A4 landscape arrives as 210 x 297 and is stored as 297 x 210.
        if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
        // Negative values of dmPrintQuality are quality levels such as DMRES_HIGH, not
        // resolutions. The range check drops them and leaves the dpi unchanged.
        if ((dm.dmFields & DM_PRINTQUALITY) && dm.dmPrintQuality >= 36 && dm.dmPrintQuality <= 4800)
          s.dpi = dm.dmPrintQuality;
        s.paperWidthMM = w;
        s.paperHeightMM = h;
        out.settings = s;
        if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0) out.copies = dm.dmCopies;
      }
    }
  }
  // An empty settings.output means that no destination is known, which makes OnFilePrint ask for a
  // file name. The port "FILE:" is turned into that same state. This runs even after a malformed
  // block, so the two output fields agree.
  out.settings.output = (out.output.empty() || out.output == "FILE:") ? std::string() : out.output;
  return ok;
}

HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output, BOOL bDefault) {
  // Lays the names out one after another behind the header, with 3 bytes for their NULs. With an
  // 8-byte header and names of 3, 7 and 5 characters the offsets are 8, 12 and 20, and the size is
  // 26.
  size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
  // The offsets are 16-bit WORDs, so a larger block could not be addressed.
  if (size > 0xFFFF) return nullptr;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  BYTE* p = static_cast<BYTE*>(::GlobalLock(h));
  DEVNAMES dn;
  dn.wDriverOffset = (WORD)sizeof(DEVNAMES);
  dn.wDeviceOffset = (WORD)(dn.wDriverOffset + driver.size() + 1);
  dn.wOutputOffset = (WORD)(dn.wDeviceOffset + device.size() + 1);
  dn.wDefault = bDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(p, &dn, sizeof dn);
  std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(p + dn.wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(p + dn.wOutputOffset, output.c_str(), output.size() + 1);
  ::GlobalUnlock(h);
  return h;
}

// The inverse of ReadDeviceBlocks for paper, copies and resolution: what is written here must read
// back to the same choice. The caller receives the handle, or null when the allocation fails.
HGLOBAL MakeDevMode(const PrinterChoice& c) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
  if (!h) return nullptr;
  auto* dm = static_cast<DEVMODE*>(::GlobalLock(h));
  quilex::CopyWholeChars(dm->dmDeviceName, CCHDEVICENAME, c.device);
  dm->dmSpecVersion = 0x0401;
  dm->dmSize = sizeof(DEVMODE);
  // ReadDeviceBlocks ignores a field whose bit is missing here, so a newly written field needs its
  // bit as well.
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                 DM_YRESOLUTION | DM_COLOR | DM_TTOPTION;
  double w = c.settings.paperWidthMM, hgt = c.settings.paperHeightMM;
  // Orientation is not stored in the settings but follows from the shape of the sheet. 297 x 210
  // gives landscape, and the size is then written as 210 x 297, to be swapped back on reading. A
  // square sheet counts as portrait.
  dm->dmOrientation = w > hgt ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  double pw = std::min(w, hgt), ph = std::max(w, hgt);
  // Zero stays when no table entry lies within half a millimetre in both dimensions. The width and
  // length written below still carry the size in that case.
  dm->dmPaperSize = 0;
  for (const Paper& paper : kPapers)
    if (std::fabs(paper.w - pw) < 0.5 && std::fabs(paper.h - ph) < 0.5) dm->dmPaperSize = paper.code;
  dm->dmPaperWidth = (short)std::lround(pw * 10);
  dm->dmPaperLength = (short)std::lround(ph * 10);
  dm->dmScale = 100;
  dm->dmCopies = (short)std::max(1, c.copies);
  dm->dmPrintQuality = dm->dmYResolution = (short)c.settings.dpi;
  dm->dmColor = DMCOLOR_COLOR;
  dm->dmTTOption = DMTT_DOWNLOAD;
  lstrcpyn(dm->dmFormName, dm->dmPaperSize == DMPAPER_LETTER ? "Letter" : "A4", CCHFORMNAME);
  ::GlobalUnlock(h);
  return h;
}

namespace {
PrinterChoice ChoiceOf(HGLOBAL hDevNames, HGLOBAL hDevMode) {
  PrinterChoice c;
  // A null handle, or one that cannot be locked, is passed on as an absent block of size 0, so the
  // defaults of PrinterChoice remain. Only blocks that were locked are unlocked again.
  const void* n = hDevNames ? ::GlobalLock(hDevNames) : nullptr;
  const void* m = hDevMode ? ::GlobalLock(hDevMode) : nullptr;
  if (!ReadDeviceBlocks(n, n ? ::GlobalSize(hDevNames) : 0, m, m ? ::GlobalSize(hDevMode) : 0, c))
    OutputDebugString("printing: malformed printer device blocks; the defaults stand in for them\n");
  if (n) ::GlobalUnlock(hDevNames);
  if (m) ::GlobalUnlock(hDevMode);
  return c;
}
}  // namespace

// Returns an empty string when the user cancels, which OnFilePrint takes as the end of the
// command.
std::string AskPrintFileName(LPCTSTR docName) {
  CString name = docName && *docName ? docName : "Untitled";
  // A slash in a title would be taken as a directory separator: "Report 3/4" is offered as "Report
  // 3_4.pdf".
  name.Replace("/", "_");
  name += ".pdf";
  CFileDialog dlg(FALSE, "pdf", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
  dlg.m_ofn.lpstrTitle = "Print to File";
  if (dlg.DoModal() != IDOK) return {};
  return std::string(dlg.GetPathName());
}

// A maximum of 0xFFFF means that the page count is unknown, so nothing can be ruled out yet. With
// ten pages, a range of 12 to 15 is past the end, while 8 to 20 is not and is cut to 8 to 10
// later.
bool RangePastLastPage(const CPrintInfo& info) {
  return info.GetMaxPage() != 0xFFFF && info.GetFromPage() > info.GetMaxPage();
}

void TellNothingPrinted(UINT from, UINT to) {
  CString text;
  // An open end (0xFFFF), a single page or a backward range names only the page where printing
  // would have started.
  if (to == 0xFFFF || to <= from) text.Format("The document has no page %u.\nNothing was printed.", from);
  else text.Format("The document has no page from %u to %u.\nNothing was printed.", from, to);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void ReportFailedPrint(const std::string& output) {
  // Read errno before anything else, since the calls below may change it. Zero means that no
  // system error is known, and a generic exception is reported instead.
  const int err = errno;
  CFileException e(err ? CFileException::OsErrorToException(err) : CFileException::genericException, err,
                   output.c_str());
  e.ReportError(MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace quilex::framework

using namespace quilex::framework;

HDC AFXAPI AfxCreateDC(HGLOBAL hDevNames, HGLOBAL hDevMode) {
  // Device names are required, but a null hDevMode is acceptable: the default settings are then
  // used.
  if (!hDevNames) return nullptr;
  PrinterChoice c = ChoiceOf(hDevNames, hDevMode);
  return quilex::CreatePdfPrinterDC(c.settings);
}

// ---- CPrintInfo -------------------------------------------------------------------------------
CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)),
      m_bDocObject(FALSE),
      m_dwFlags(0),
      m_nOffsetPage(0),
      m_bDirect(FALSE),
      m_bPreview(FALSE),
      m_bContinuePrinting(TRUE),
      m_nCurPage(1),
      m_nNumPreviewPages(0),
      m_strPageDesc("Page %u\nPages %u-%u\n"),
      m_lpUserData(nullptr),
      m_rectDraw(0, 0, 0, 0),
      m_nJobNumber(0) {
  // Page numbers start at 1, and 0xFFFF stands for an unknown last page until the view sets a real
  // one.
  SetMinPage(1);
  SetMaxPage(0xFFFF);
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
  // A DC still stored here belongs to this object. That covers the early returns of OnFilePrint;
  // once a CDC has taken the handle over, the field must be null or the DC would be deleted twice.
  if (m_pPD->m_pd.hDC) ::DeleteDC(m_pPD->m_pd.hDC);
  delete m_pPD;
}

// The dialog's page numbers count only when the user chose a page range. Otherwise the limits are
// read at the time of the call, so a page count set in OnBeginPrinting still takes effect.
UINT CPrintInfo::GetFromPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}
UINT CPrintInfo::GetToPage() const { return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// ---- the application's printer ---------------------------------------------------------------
void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld) {
  if (bFreeOld) {
    // Selecting a handle that is already current must not free it, because it is stored again
    // below.
    if (m_hDevNames && m_hDevNames != hDevNames) ::GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != hDevMode) ::GlobalFree(m_hDevMode);
  }
  m_hDevNames = hDevNames;
  m_hDevMode = hDevMode;
}

void CWinApp::UpdatePrinterSelection(BOOL bForceDefaults) {
  // The default printer is created on first need. An existing selection is replaced only when the
  // caller forces it.
  if (m_hDevNames && !bForceDefaults) return;
  PrinterChoice c;
  // "FILE:" is read back as an empty output, so printing with this default asks for a file name.
  SelectPrinter(MakeDevNames(c.driver, c.device, "FILE:", TRUE), MakeDevMode(c));
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg) {
  UpdatePrinterSelection(FALSE);
  // The names can still be null here if their block could not be allocated.
  if (!m_hDevNames || !pPrintDlg) return FALSE;
  // These are the application's own handles, not copies. Freeing them through the dialog structure
  // would leave the application with dangling ones.
  pPrintDlg->hDevNames = m_hDevNames;
  pPrintDlg->hDevMode = m_hDevMode;
  return TRUE;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  UpdatePrinterSelection(FALSE);
  HDC h = AfxCreateDC(m_hDevNames, m_hDevMode);
  return h ? dc.Attach(h) : FALSE;
}

// Lends the application's handles to the dialog and compares them afterwards to see whether the
// dialog replaced them. A handle that comes back null keeps the application's old one.
INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  UpdatePrinterSelection(FALSE);
  pPD->m_pd.hDevNames = m_hDevNames;
  pPD->m_pd.hDevMode = m_hDevMode;
  INT_PTR result = pPD->DoModal();
  // the printer the user chose becomes the application's
  if (pPD->m_pd.hDevNames != m_hDevNames || pPD->m_pd.hDevMode != m_hDevMode)
    SelectPrinter(pPD->m_pd.hDevNames ? pPD->m_pd.hDevNames : m_hDevNames,
                  pPD->m_pd.hDevMode ? pPD->m_pd.hDevMode : m_hDevMode);
  // A DC that the dialog has already supplied is kept; creating another would lose the first
  // handle.
  if (result == IDOK && (pPD->m_pd.Flags & PD_RETURNDC) && !pPD->m_pd.hDC)
    pPD->m_pd.hDC = AfxCreateDC(pPD->m_pd.hDevNames, pPD->m_pd.hDevMode);
  return result;
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog pd(TRUE);
  // The result is not needed, as DoPrintDialog itself stores a changed printer in the application.
  DoPrintDialog(&pd);
}

// ---- the view's printing steps ----------------------------------------------------------------
void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  (void)pDC;
  // a job of unknown length prints its first page only, unless the view says more
  if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
// Called once, before the job starts. It is the last point where a view can set its page count,
// because OnFilePrint reads the limits right after it. Every later exit there calls OnEndPrinting,
// so resources acquired here can be released in that method.
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// On success m_pd.hDC holds a printer DC. FALSE makes OnFilePrint return without a message, as
// after a cancelled dialog.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CWinApp* app = AfxGetApp();
  if (!app || !pInfo) return FALSE;
  PRINTDLG& pd = pInfo->m_pPD->m_pd;
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    // no dialog: the application's printer
    if (!pd.hDC) {
      // Handles already set in the structure take precedence over the application's printer.
      if (!pd.hDevNames && !app->GetPrinterDeviceDefaults(&pd)) return FALSE;
      pd.hDC = AfxCreateDC(pd.hDevNames, pd.hDevMode);
      if (!pd.hDC) return FALSE;
    }
  } else {
    // Offers the full range as the dialog's initial values, so a view that knows its page count
    // should set it before calling this.
    pd.nFromPage = (WORD)pInfo->GetMinPage();
    pd.nToPage = (WORD)pInfo->GetMaxPage();
    if (app->DoPrintDialog(pInfo->m_pPD) != IDOK) return FALSE;
  }
  if (!pd.hDC) return FALSE;
  pInfo->m_nNumPreviewPages = app->m_nNumPreviewPages;
  return TRUE;
}

namespace {
// The abort procedure of a print job: the program keeps running its
// messages between pages; a quit message ends the job and stays in the
// queue, so that the program still ends afterwards.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return FALSE;
    // The pump returns false once it has taken a quit message out of the queue, so one is posted
    // again for the main loop to find.
    if (!AfxPumpMessage()) {
      ::PostQuitMessage(0);
      return FALSE;
    }
  }
  return TRUE;
}

void FailedToStartPrinting() {
  CString text;
  if (!text.LoadString(AFX_IDP_FAILED_TO_START_PRINT)) text = "Failed to start printing.";
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  CWinApp* app = AfxGetApp();
  const MSG* msg = AfxGetCurrentMessage();
  // Only the direct print command skips the dialog; any other route here goes through it.
  if (msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT) {
    CCommandLineInfo* ci = app ? app->m_pCmdInfo : nullptr;
    if (ci && ci->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
      // For a print-to command line the DC comes from the names given there. Storing it in
      // printInfo before OnPreparePrinting makes DoPreparePrinting use it instead of creating one
      // for the application's printer.
      HDC dc = ::CreateDC(ci->m_strDriverName, ci->m_strPrinterName, ci->m_strPortName, nullptr);
      if (!dc) {
        FailedToStartPrinting();
        return;
      }
      printInfo.m_pPD->m_pd.hDC = dc;
    }
    printInfo.m_bDirect = TRUE;
  }

  if (!OnPreparePrinting(&printInfo)) return;
  PRINTDLG& pd = printInfo.m_pPD->m_pd;

  // the document's name, and where the pages go
  CString docName;
  if (m_pDocument) docName = m_pDocument->GetTitle();
  if (docName.IsEmpty() && GetParentFrame()) GetParentFrame()->GetWindowText(docName);
  if (docName.IsEmpty()) docName = "No name document";
  std::string output;
  {
    // The device handles may be null here, as with a print-to DC; the defaults then apply and the
    // command line supplies the destination below.
    PrinterChoice c = ChoiceOf(pd.hDevNames, pd.hDevMode);
    output = c.settings.output;
    CCommandLineInfo* ci = app ? app->m_pCmdInfo : nullptr;
    if (printInfo.m_bDirect && ci && ci->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
      output = ci->m_strPortName.IsEmpty() ? std::string(ci->m_strPrinterName) : std::string(ci->m_strPortName);
    }
  }
  if (output.empty() || (pd.Flags & PD_PRINTTOFILE)) {
    output = AskPrintFileName(docName);
    if (output.empty()) return;  // cancelled
  }

  CDC dcPrint;
  if (!pd.hDC || !dcPrint.Attach(pd.hDC)) {
    FailedToStartPrinting();
    return;
  }
  pd.hDC = nullptr;  // the CDC owns it now
  dcPrint.m_bPrinting = TRUE;

  DOCINFO di{};
  di.cbSize = sizeof di;
  // DOCINFO only points into docName and output, so both must stay alive and unchanged until
  // StartDoc has used them.
  di.lpszDocName = docName;
  di.lpszOutput = output.c_str();

  // The job holds the whole program as a modal window does: no window takes
  // input, and no close or command reaches one (the program's own, a
  // signal's, the desktop's) before the job has ended, so the view outlives
  // its job.  They run afterwards.
  quilex::user::ModalHold job(nullptr);
  OnBeginPrinting(&dcPrint, &printInfo);
  if (printInfo.GetMaxPage() < printInfo.GetMinPage()) {
    // a view with no pages: no job and no file
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.DeleteDC();
    return;
  }
  if (RangePastLastPage(printInfo)) {
    // a range past the last page of a view that counted its pages as the
    // job began (after the dialog, which could not tell): no page of it is
    // printed, not the last page in its place, and the user hears why
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.DeleteDC();
    TellNothingPrinted(printInfo.GetFromPage(), printInfo.GetToPage());
    return;
  }
  ::SetAbortProc(dcPrint.m_hDC, &PrintAbortProc);

  // The document is opened only after the page checks above, so a job without pages never reaches
  // this call.
  if (dcPrint.StartDoc(&di) == SP_ERROR) {
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.DeleteDC();
    FailedToStartPrinting();
    return;
  }

  UINT nStartPage = printInfo.GetFromPage();
  UINT nEndPage = printInfo.GetToPage();
  UINT nMin = printInfo.GetMinPage(), nMax = printInfo.GetMaxPage();
  // Fits the range to the pages that exist: 3 to 20 of a ten-page document becomes 3 to 10. An
  // open end is left at 0xFFFF, and the view then ends the loop through m_bContinuePrinting.
  nStartPage = std::clamp(nStartPage, nMin, std::max(nMin, nMax));
  if (nEndPage != 0xFFFF) nEndPage = std::clamp(nEndPage, nMin, std::max(nMin, nMax));
  // A range entered backwards prints in descending order. The end is moved one step on because the
  // loop stops before it: 3 to 10 ends at 11, and 5 to 3 ends at 2.
  int nStep = nEndPage >= nStartPage ? 1 : -1;
  if (nEndPage != 0xFFFF) nEndPage += nStep;

  BOOL bError = FALSE;
  UINT printed = 0;
  for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage != nEndPage; printInfo.m_nCurPage += nStep) {
    // This first call decides whether the page exists. It must precede StartPage, or a job ending
    // here would leave a blank sheet.
    OnPrepareDC(&dcPrint, &printInfo);
    if (!printInfo.m_bContinuePrinting) break;
    // The full page in device pixels is converted with the mapping that OnPrepareDC has just set,
    // so the view receives it in logical units.
    printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
    dcPrint.DPtoLP(&printInfo.m_rectDraw);
    if (dcPrint.StartPage() < 0) {
      bError = TRUE;
      break;
    }
    OnPrepareDC(&dcPrint, &printInfo);  // a new page starts with the default state
    OnPrint(&dcPrint, &printInfo);
    if (dcPrint.EndPage() < 0) {
      bError = TRUE;
      break;
    }
    ++printed;
    if (printInfo.m_nCurPage == 0xFFFF) break;
  }

  if (!bError && printed == 0) {
    // the view ended the job before any page of the range (one past the
    // last page of a view that does not say how many it has): no blank
    // sheet goes out, and the user hears why nothing came
    dcPrint.AbortDoc();
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.DeleteDC();
    TellNothingPrinted(nStartPage, printInfo.GetToPage());
    return;
  }
  // EndDoc runs only when every page went well; after a page error the job is aborted instead.
  const bool written = !bError && dcPrint.EndDoc() >= 0;
  // ReportFailedPrint takes its reason from errno, so the value left by EndDoc is saved at once
  // and restored just before the report.
  const int err = errno;
  if (bError) dcPrint.AbortDoc();
  if (!bError && !written) {
    errno = err;
    quilex::framework::ReportFailedPrint(output);
  }
  // The view is told before the DC goes, so it can still deselect its own objects from it.
  OnEndPrinting(&dcPrint, &printInfo);
  dcPrint.DeleteDC();
}

// ---- painting and activation -------------------------------------------------------------------
void CView::OnPaint() {
  CPaintDC dc(this);
  // No CPrintInfo is passed, which tells OnPrepareDC that this is the screen; the base version
  // then leaves paging alone.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // When activation was refused, neither the active view nor the focus may change.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // a click makes the view the active view of its frame, with the focus
  CFrameWnd* frame = GetParentFrame();
  if (frame && frame->GetActiveView() != this) frame->SetActiveView(this);
  HWND focus = ::GetFocus();
  // Focus already inside a child of the view, such as an edit control, stays there.
  if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
  return result;
}
