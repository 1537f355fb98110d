// The chart view: painting, the mouse, zoom undo, printing steps, pictures,
// and the commands that open the page setups, the Explorer and the wizard.
#include <chart/wkgview.h>

#include "wkgviewimpl.h"

#include <platform/locale.h>

// MFC builds the view from its run-time class, for instance through a document template, so the
// constructor must stay free of arguments.
IMPLEMENT_DYNCREATE(WKGraphView, CView)

BEGIN_MESSAGE_MAP(WKGraphView, CView)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_CREATE()
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
ON_COMMAND(ID_CHART_PAGE_SETUP, OnPageSetup)
ON_COMMAND(ID_CHART_PRINT_SETUP, OnPrintSetup)
ON_COMMAND(ID_CHART_ZOOM_OUT_ALL, OnZoomOutAll)
ON_UPDATE_COMMAND_UI(ID_CHART_ZOOM_OUT_ALL, OnUpdateZoomOut)
ON_COMMAND(ID_CHART_ZOOM_OUT, OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_CHART_ZOOM_OUT, OnUpdateZoomOut)
ON_COMMAND(ID_CHART_EXPLORER, OnChartExplorer)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_CHART_WIZARD, OnChartWizard)
ON_COMMAND(ID_CHART_SAVE_DIB, OnSaveAsDib)
ON_COMMAND(ID_CHART_SAVE_JPEG, OnSaveAsJpeg)
END_MESSAGE_MAP()

int WKGLocaleUsesInches() {
  char buf[2] = {0, 0};
  // Two bytes hold the one digit that Windows returns and its closing zero; "1" stands for the
  // U.S. system. If the call fails, the answer is metric.
  if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 2)) return 0;
  return std::atoi(buf) == 1 ? 1 : 0;
}

WKGraphView::WKGraphView() {
  WKGEnsureChartUiResources();
  // This is just the starting unit: a confirmed print setup dialog overwrites it with the user's
  // choice.
  m_bInches = WKGLocaleUsesInches();
}

// The view owns the zoom records still on its stack. Pop gives null once the stack is empty, which
// ends the loop.
WKGraphView::~WKGraphView() {
  if (m_palette.GetSafeHandle()) m_palette.DeleteObject();
  while (CObject* z = m_zoomStack.Pop()) delete z;
}

WKGraph* WKGraphView::GetGraph() { return wkgview::DocumentGraph(GetDocument()); }

void WKGraphView::OnDraw(CDC* pDC) {
  WKGraph* g = GetGraph();
  if (!g) return;
  g->Draw(pDC, this);
  // The flag is cleared after each drawing, so a request to repaint from the buffer covers one
  // paint at most.
  g->SetRepaintFromBuffer(0);
}

int WKGraphView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  CClientDC dc(this);
  WKGraph* g = GetGraph();
  // Without a palette device or a chart, m_palette keeps no handle. Both palette handlers below
  // test for that and leave the message to the default handling.
  if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) && g) {
    g->CreateDefaultPalette(&m_palette);  // 256 entries of 3-3-2 bits
    dc.SelectPalette(&m_palette, FALSE);
    dc.RealizePalette();
  }
  return 0;
}

LRESULT WKGraphView::OnQueryNewPalette(WPARAM, LPARAM) {
  if (!m_palette.GetSafeHandle()) return Default();
  CClientDC dc(this);
  CPalette* old = dc.SelectPalette(&m_palette, FALSE);
  dc.RealizePalette();
  // The old palette goes back before the device context is released, so that m_palette is not left
  // selected in it.
  dc.SelectPalette(old, FALSE);
  return TRUE;
}

LRESULT WKGraphView::OnPaletteChanged(WPARAM wParam, LPARAM) {
  if (!m_palette.GetSafeHandle()) return Default();
  // Realizing a palette can itself send this message. Answering our own change would start the
  // cycle again, so it ends here.
  if ((HWND)wParam == m_hWnd) return 0;
  CClientDC dc(this);
  CPalette* old = dc.SelectPalette(&m_palette, FALSE);
  dc.RealizePalette();
  dc.SelectPalette(old, FALSE);
  return 0;
}

// ---- mouse --------------------------------------------------------------------------------------

void WKGraphView::OnMouseMove(UINT flags, POINT pt) { wkgview::MouseMove(this, flags, pt, pt); }
// This view adds no scroll offset, so the client point is also the chart point. The false argument
// picks the branch that neither clips the cursor nor checks the position's kind before a zoom.
void WKGraphView::OnLButtonDown(UINT flags, POINT pt) { wkgview::LButtonDown(this, flags, pt, false); }
void WKGraphView::OnLButtonUp(UINT, POINT pt) { wkgview::LButtonUp(this, pt, pt); }

void WKGraphView::OnTimer(UINT_PTR id) {
  // Timers with other ids go on to the default handling.
  if (id == WKG_TIP_DELAY_TIMER) wkgview::OnTipTimer(this);
  else Default();
}

// Feedback is drawn by inverting pixels, so inverting the same shape again erases it. The shared
// code first inverts the last shape, then the new one if the point has moved.
int WKGraphView::DrawZoomFeedback(int x, int y) { return wkgview::ZoomFeedback(this, x, y, false); }
int WKGraphView::DragDataPoint(int, int x, int y) { return wkgview::DragPoint(this, x, y, false); }
int WKGraphView::ShowDataTip(WKGraphFeedback* hit) { return wkgview::DataTip(this, hit, false); }
// With all at 0, one user zoom is undone, even if it changed several displays: the further ones
// are stored as ~n (display 2 as -3) and are popped along with the first. Otherwise the whole
// stack is emptied.
int WKGraphView::ZoomOut(int all) {
  wkgview::ZoomOutSteps(this, all);
  return 1;
}

WKGraphPosition* WKGraphView::CreatePosition(WKGraph* graph, int x, int y) {
  // The caller owns the position and must delete it.
  return new WKGraphPosition(graph, x, y, this);
}

void WKGraphView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomStack.IsStackEmpty()); }

// ---- printing -----------------------------------------------------------------------------------

BOOL WKGraphView::OnPreparePrinting(CPrintInfo* pInfo) { return wkgview::PreparePrinting(this, pInfo); }

// The chart's fixed rectangle and alignment are saved in the view and may be replaced for the job;
// OnEndPrinting puts them back, so the two calls belong together. A rectangle ending at 2500 on
// pages 1000 wide needs 3 pages across.
void WKGraphView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { wkgview::BeginPrinting(this, pDC, pInfo); }

void WKGraphView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  // The window origin moves to the tile of the current page: with 2 pages across, page 3 shows
  // column 0 of row 1. Outside printing nothing is moved.
  wkgview::PrepareTile(this, pDC, pInfo);
}

void WKGraphView::OnEndPrinting(CDC*, CPrintInfo*) { wkgview::EndPrinting(this); }

void WKGraphView::OnPageSetup() { wkgview::RunPageSetup(this); }
void WKGraphView::OnPrintSetup() { wkgview::RunPrintSetup(this); }

// ---- pictures -----------------------------------------------------------------------------------

int WKGraphView::DrawToBitmap(CDC* reference, CBitmap* target) {
  if (m_tip.IsShowing()) m_tip.HideTip();
  return wkgview::DrawChartToBitmap(GetGraph(), reference, target, nullptr);
}

void WKGraphView::OnEditCopy() {
  CRect rc;
  GetClientRect(&rc);
  // The clipboard takes over the bitmap handle, which is why the shared code detaches it from its
  // CBitmap.
  wkgview::CopyPicture(this, CSize(rc.Width(), rc.Height()));
}

int WKGraphView::SaveAsDib(const char* path) { return wkgview::SavePicture(this, path, false); }
int WKGraphView::SaveAsJpeg(const char* path) { return wkgview::SavePicture(this, path, true); }

// A cancelled dialog gives an empty path, and then nothing is saved.
void WKGraphView::OnSaveAsDib() { wkgview::SaveCommand(this, false); }
void WKGraphView::OnSaveAsJpeg() { wkgview::SaveCommand(this, true); }

// ---- Explorer and wizard ------------------------------------------------------------------------

void WKGraphView::OnChartExplorer() { wkgview::RunExplorer(this, GetGraph()); }
void WKGraphView::OnChartWizard() { wkgview::RunWizard(this, GetGraph()); }
