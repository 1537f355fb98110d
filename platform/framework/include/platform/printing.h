// Printing and print preview of views: the printer's device blocks, the print
// information a view's printing steps share, the preview device context and
// the preview view.  See platform/framework/RULES.md (Printing).
#pragma once

#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/gdi.h>
#include <platform/globalmem.h>

#include <string>
#include <vector>

// ---- the printer's device blocks ------------------------------------------------------------
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DN_DEFAULTPRN 0x0001

struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch when positive
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  char dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
typedef DEVMODE* LPDEVMODE;
#define DEVMODEA DEVMODE

// Offsets (in bytes) of the NUL-ended driver, device and output names that
// follow the header in the same block.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
typedef DEVNAMES* LPDEVNAMES;

// ---- ids of the framework's printing --------------------------------------------------------
#define ID_FILE_PAGE_SETUP 0xE105
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT_PREVIEW 0xE109
#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
#define AFX_IDW_PANE_SAVE 0xEA21
#define AFX_IDP_FAILED_TO_START_PRINT 0xF106

namespace quilex::framework {
// What a printer's device blocks describe, read with every offset and size
// checked: a missing or malformed block gives the defaults (A4 portrait,
// 600 dpi, the PDF printer, output asked for at print time).
struct PrinterChoice {
  std::string driver = "quilex-pdf";
  std::string device = "PDF";
  std::string output;  // file of the pages; empty or "FILE:": asked for when printing
  PrinterSettings settings;
  int copies = 1;
};
// Reads a DEVNAMES block and a DEVMODE block (bytes and their sizes; null or
// short blocks are ignored).  FALSE when a block was given but malformed.
BOOL ReadDeviceBlocks(const void* names, size_t namesSize, const void* mode, size_t modeSize, PrinterChoice& out);
// New movable global blocks for a printer (the caller frees them).
HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output,
                     BOOL bDefault = FALSE);
HGLOBAL MakeDevMode(const PrinterChoice& choice);
// The output file of a print job when the printer has none: the answer of
// the framework's file dialog (title "Print to File").  Empty: cancelled.
std::string AskPrintFileName(LPCTSTR docName);
// Tells the user that a job's file could not be written (EndDoc failed; errno
// gives the cause) and that the old file, if any, is as it was.
void ReportFailedPrint(const std::string& output);
}  // namespace quilex::framework

// A printer DC from the device blocks (DEVNAMES, DEVMODE); null when there is none.
HDC AFXAPI AfxCreateDC(HGLOBAL hDevNames, HGLOBAL hDevMode);

// ---- what the printing steps of a view share ------------------------------------------------
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetOffsetPage() const { return m_nOffsetPage; }
  // The first and last page the user asked for (all pages: min and max).
  UINT GetFromPage() const;
  UINT GetToPage() const;

  CPrintDialog* m_pPD;  // the print dialog, its DC is the printer's
  BOOL m_bDocObject;
  DWORD m_dwFlags;
  UINT m_nOffsetPage;
  BOOL m_bDirect;  // no dialog: the default (or command-line) printer
  BOOL m_bPreview;
  BOOL m_bContinuePrinting;  // OnPrepareDC may end the job early
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;  // 1 or 2
  CString m_strPageDesc;    // "Page %u\nPages %u-%u\n"
  LPVOID m_lpUserData;
  CRect m_rectDraw;  // the page's printable area, logical units
  int m_nJobNumber;
};

namespace quilex::framework {
// Whether the range the user asked for starts past the last page of a view
// that counted its pages as the job began (after the print dialog, which
// could not tell): a job that prints none of its pages.
bool RangePastLastPage(const CPrintInfo& info);
// Tells the user that a job printed no page of the range asked for (to
// 0xFFFF: up to the end) and so nothing at all.
void TellNothingPrinted(UINT from, UINT to);
}  // namespace quilex::framework

// ---- print preview -------------------------------------------------------------------------
class CPreviewView;

// What a frame saves while it shows a preview.
struct CPrintPreviewState {
  UINT nIDMainPane = AFX_IDW_PANE_FIRST;
  HWND hWndMainPane = nullptr;  // the pane the preview replaces (view or splitter)
  CView* pViewActiveOld = nullptr;
  std::vector<HWND> hiddenWindows;  // the frame's children hidden by the preview
  void (*lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
};

// A DC that draws on the screen what its attribute DC (a printer) would put
// on paper: every mapping of the printer is scaled by m_nScaleNum /
// m_nScaleDen and moved by the page's top left onto the output DC.
class CPreviewDC : public CDC {
  DECLARE_DYNAMIC(CPreviewDC)
 public:
  CPreviewDC() = default;
  void SetAttribDC(HDC hDC) override;
  void SetOutputDC(HDC hDC) override;
  void SetScaleRatio(int nNumerator, int nDenominator);
  void SetTopLeftOffset(CSize topLeft);  // device pixels of the output
  // Device units of the printer to device units of the output.
  void PrinterDPtoScreenDP(LPPOINT lpPoint) const;

  int SetMapMode(int mode) override;
  POINT SetViewportOrg(int x, int y) override;
  POINT OffsetViewportOrg(int dx, int dy) override;
  SIZE SetViewportExt(int x, int y) override;
  SIZE ScaleViewportExt(int xn, int xd, int yn, int yd) override;
  SIZE SetWindowExt(int x, int y) override;
  SIZE ScaleWindowExt(int xn, int xd, int yn, int yd) override;
  // Re-applies the printer's mapping to the output (after a direct change).
  void MirrorMappingMode();

  int m_nScaleNum = 1;
  int m_nScaleDen = 1;
  CSize m_sizeTopLeft{0, 0};
};

// The view that shows pages of another view as they will print: one or two
// pages side by side, next and previous page, zoom, print, close.  Its
// buttons form a strip along its top.
class CPreviewView : public CView {
  DECLARE_DYNCREATE(CPreviewView)
 public:
  CPreviewView();
  ~CPreviewView() override;

  // Prepares printing of pPrintView for the preview; FALSE when it refused.
  BOOL SetPrintView(CView* pPrintView);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios = TRUE);
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  UINT GetPages() const { return m_nPages; }
  UINT GetZoomState() const { return m_nZoomState; }
  // The screen rectangle of page slot i (0 or 1) in client coordinates.
  CRect GetPageRect(UINT i) const { return m_pageRects[i]; }
  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
  static const int kToolbarHeight = 28;

  void OnDraw(CDC* pDC) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnPreviewClose();
  afx_msg void OnNumPageChange();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnPreviewPrint();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);

  CPrintPreviewState* m_pPreviewState = nullptr;
  CView* m_pPrintView = nullptr;
  CView* m_pOrigView = nullptr;
  CPrintInfo* m_pPreviewInfo = nullptr;
  CDC m_dcPrint;  // the printer DC (attribute DC of the pages)
  CPreviewDC* m_pPreviewDC = nullptr;
  UINT m_nPages = 1;  // pages shown (1 or 2)
  UINT m_nCurrentPage = 1;
  UINT m_nZoomState = ZOOM_OUT;
  CPoint m_ptScroll{0, 0};  // scroll offset while zoomed
  CRect m_pageRects[2];

 protected:
  void LayoutPages();
  void UpdateButtons();
  void UpdateScrollBars();
  void ScrollBy(int dx, int dy);
  int ScaleDen() const;
  CSize m_sizePaper{0, 0};     // physical page, printer device units
  CPoint m_ptPrintable{0, 0};  // printable offset, printer device units
  int m_nScaleNum = 1, m_nScaleDen = 1;
  std::vector<HWND> m_buttons;

  DECLARE_MESSAGE_MAP()
};
