// The scrolling chart views and the wizard preview's rectangle tracker.
#include <chart/wkgscrollview.h>

#include "wkgviewimpl.h"

// ---- WKGScrollView ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(WKGScrollView, CScrollView)

BEGIN_MESSAGE_MAP(WKGScrollView, CScrollView)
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

WKGScrollView::WKGScrollView() {
  // Done in the constructor so that the chart's resources are available before the window and its
  // commands need them.
  WKGEnsureChartUiResources();
  m_bInches = WKGLocaleUsesInches();
}

// The view owns its zoom records: the loop deletes them until Pop returns null on an empty stack.
// The palette exists only if OnCreate made one, hence the handle test.
WKGScrollView::~WKGScrollView() {
  if (m_palette.GetSafeHandle()) m_palette.DeleteObject();
  while (CObject* z = m_zoomStack.Pop()) delete z;
}

// The graph is looked up through the document on each call and can be null, which is why the
// drawing and creation code test the result.
WKGraph* WKGScrollView::GetGraph() { return wkgview::DocumentGraph(GetDocument()); }

// Takes the scroll range from the graph's fixed rectangle: one spanning 100 to 900 by 50 to 650
// scrolls over 800 by 600. A graph without one is given 1024 by 768 and marked as fixed, so this
// changes the graph and not just the view. Without a graph the default size still applies.
void WKGScrollView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  CSize size(1024, 768);
  if (WKGraph* g = GetGraph()) {
    if (g->m_bFixedRect) {
      size = CSize(g->m_rcFixed.right - g->m_rcFixed.left, g->m_rcFixed.bottom - g->m_rcFixed.top);
    } else {
      g->m_rcFixed = RECT{0, 0, 1024, 768};
      g->m_bFixedRect = 1;
    }
  }
  // MM_TEXT makes one logical unit one pixel, which is what lets Logical convert mouse points by
  // adding the scroll offset alone.
  SetScrollSizes(MM_TEXT, size);
}

void WKGScrollView::OnDraw(CDC* pDC) {
  if (WKGraph* g = GetGraph()) g->Draw(pDC, this);
}

// Returning -1 makes window creation fail. The palette is built only on a palette device and only
// if a graph is present; the palette handlers use its handle as the sign that there is one.
int WKGScrollView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  CClientDC dc(this);
  WKGraph* g = GetGraph();
  if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) && g) g->CreateDefaultPalette(&m_palette);
  return 0;
}

// Sent when the window is about to get the focus, so the palette is selected as a foreground
// palette (FALSE) and TRUE reports that it was realized.
LRESULT WKGScrollView::OnQueryNewPalette(WPARAM, LPARAM) {
  if (!m_palette.GetSafeHandle()) return Default();
  CClientDC dc(this);
  dc.SelectPalette(&m_palette, FALSE);
  dc.RealizePalette();
  Invalidate(TRUE);
  return TRUE;
}

// Another window has changed the system palette. The view maps its colours as a background palette
// (TRUE) and repaints with what it got.
LRESULT WKGScrollView::OnPaletteChanged(WPARAM wParam, LPARAM) {
  if (!m_palette.GetSafeHandle()) return Default();
  // Our own realization also sends this message; answering it would realize again and could loop
  // without end.
  if ((HWND)wParam == m_hWnd) return 0;
  CClientDC dc(this);
  dc.SelectPalette(&m_palette, TRUE);
  dc.RealizePalette();
  Invalidate(TRUE);
  return 0;
}

namespace {
// Turns a client point into a chart point: with the view scrolled down by 300, client (10, 20)
// becomes (10, 320).
POINT Logical(const WKGScrollView* v, POINT client) {
  POINT s = v->ScrollOffset();
  return POINT{client.x + s.x, client.y + s.y};
}
}  // namespace

// Passes the client point as well as the scrolled one, unlike the button-down handler, which hands
// over only the scrolled point.
void WKGScrollView::OnMouseMove(UINT flags, POINT pt) { wkgview::MouseMove(this, flags, pt, Logical(this, pt)); }

void WKGScrollView::OnLButtonDown(UINT flags, POINT pt) { wkgview::LButtonDown(this, flags, Logical(this, pt), true); }

void WKGScrollView::OnLButtonUp(UINT, POINT pt) {
  // The cursor clip is system-wide, so it is lifted before the zoom is completed; left in place it
  // would confine the pointer in other windows too.
  if (m_bZooming) ::ClipCursor(nullptr);
  wkgview::LButtonUp(this, pt, Logical(this, pt));
}

// Only the tip delay is handled here. Other timer ids go to the default processing so that the
// base classes keep theirs.
void WKGScrollView::OnTimer(UINT_PTR id) {
  if (id == WKG_TIP_DELAY_TIMER) wkgview::OnTipTimer(this);
  else Default();
}

int WKGScrollView::DrawZoomFeedback(int x, int y) { return wkgview::ZoomFeedback(this, x, y, true); }
int WKGScrollView::DragDataPoint(int, int x, int y) { return wkgview::DragPoint(this, x, y, true); }
int WKGScrollView::ShowDataTip(WKGraphFeedback* hit) { return wkgview::DataTip(this, hit, true); }
// The result is 1 whether or not there was anything to undo.
int WKGScrollView::ZoomOut(int all) {
  wkgview::ZoomOutSteps(this, all);
  return 1;
}
// The position is allocated here and not kept, so the caller has to delete it.
WKGraphPosition* WKGScrollView::CreatePosition(WKGraph* graph, int x, int y) {
  return new WKGraphPosition(graph, x, y, this);
}
// Both zoom-out commands are enabled only while a zoom record remains to go back to.
void WKGScrollView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_zoomStack.IsStackEmpty()); }

BOOL WKGScrollView::OnPreparePrinting(CPrintInfo* pInfo) { return wkgview::PreparePrinting(this, pInfo); }
void WKGScrollView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { wkgview::BeginPrinting(this, pDC, pInfo); }
// The base class sets the mapping mode and the scroll origin first. The tile adjustment has to
// come after it, or that setup would overwrite it.
void WKGScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CScrollView::OnPrepareDC(pDC, pInfo);
  wkgview::PrepareTile(this, pDC, pInfo);
}
void WKGScrollView::OnEndPrinting(CDC*, CPrintInfo*) { wkgview::EndPrinting(this); }

void WKGScrollView::OnPageSetup() { wkgview::RunPageSetup(this); }
void WKGScrollView::OnPrintSetup() { wkgview::RunPrintSetup(this); }

int WKGScrollView::DrawToBitmap(CDC* reference, CBitmap* target) {
  if (m_tip.IsShowing()) m_tip.HideTip();
  return wkgview::DrawChartToBitmap(GetGraph(), reference, target, this);
}

// Passes the whole scroll range, not the visible part of the window.
void WKGScrollView::OnEditCopy() { wkgview::CopyPicture(this, GetTotalSize()); }

// Both ask for the file and save in the one handler.
void WKGScrollView::OnSaveAsDib() {
  // An empty path means no file was chosen, and nothing is written. The flag selects JPEG when
  // true and must be the same in both calls, so that the file asked for matches the format saved.
  CString path = wkgview::AskPictureFile(false);
  if (!path.IsEmpty()) wkgview::SavePicture(this, path, false);
}
void WKGScrollView::OnSaveAsJpeg() {
  CString path = wkgview::AskPictureFile(true);
  if (!path.IsEmpty()) wkgview::SavePicture(this, path, true);
}

void WKGScrollView::OnChartExplorer() { wkgview::RunExplorer(this, GetGraph()); }
void WKGScrollView::OnChartWizard() { wkgview::RunWizard(this, GetGraph()); }

// ---- WKEScrollView ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(WKEScrollView, WKGScrollView)

BEGIN_MESSAGE_MAP(WKEScrollView, WKGScrollView)
ON_WM_CREATE()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

WKEScrollView::WKEScrollView() {
  m_bNotifyDocument = 0;
  m_bDragTip = 0;
}

WKEScrollView::~WKEScrollView() = default;

// The last call a window object receives. The base version is left out because a view normally
// deletes itself here; this one does so only with m_bAutoDelete set, and otherwise its owner must
// delete it. Nothing may touch the object after the delete.
void WKEScrollView::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

// Draws the graph held in m_pGraph instead of one found through a document; without a graph the
// view stays empty.
void WKEScrollView::OnDraw(CDC* pDC) {
  if (m_pGraph) m_pGraph->Draw(pDC, this);
}

int WKEScrollView::ZoomOut(int all) { return WKGScrollView::ZoomOut(all); }

// Goes straight to the default window procedure and skips the parent class's handler, so no
// palette is created here from a document's graph.
int WKEScrollView::OnCreate(LPCREATESTRUCT) { return Default() == -1 ? -1 : 0; }

// Answers directly instead of letting the base view activate itself in a parent frame, so the
// control also works inside an ordinary window.
int WKEScrollView::OnMouseActivate(CWnd*, UINT, UINT) { return MA_ACTIVATE; }

// Accepts a null argument, unlike the parent class's version.
void WKEScrollView::OnUpdateZoomOut(CCmdUI* pCmdUI) {
  if (pCmdUI) pCmdUI->Enable(!m_zoomStack.IsStackEmpty());
}

// Prints only if the print setup reports success; cancelling it ends the command.
void WKEScrollView::PrintSetupAndPrint() {
  if (wkgview::RunPrintSetup(this)) PrintDirect();
}

// Returns the last component in the list whose rectangle contains the point, or null. The loop
// does not stop at a match, so among overlapping components a later one replaces an earlier one.
WKGraphComponent* WKEScrollView::FindComponentAt(int x, int y) {
  if (!m_pGraph) return nullptr;
  CClientDC dc(this);
  WKGraphComponent* found = nullptr;
  CObList* list = m_pGraph->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    // GetNext moves pos on before the component is examined, so the continue below cannot stall
    // the loop.
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    if (WKGraph::IsTemporaryComponent(c)) continue;  // gone with the next drawing
    // The rectangle is in device units of this window, so x and y must be too.
    RECT r = c->GetRect()->CalcDeviceRect(&dc, this);
    // Left and top belong to the rectangle, right and bottom do not: a span of 10 to 20 accepts 10
    // and 19 but not 20.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) found = c;
  }
  return found;
}

// ---- the tracker --------------------------------------------------------------------------------

void WKGRectTracker::AdjustRect(int nHandle, LPRECT lpRect) {
  // SendMessage waits for the owner, which can alter the rectangle through the pointer before the
  // base class adjusts it. The pointer is good only during the call.
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->SendMessage(WM_WIZ_TRACKERADJUST, (WPARAM)nHandle, (LPARAM)lpRect);
  CRectTracker::AdjustRect(nHandle, lpRect);
}

void WKGRectTracker::OnChangedRect(const CRect& rectOld) {
  // The message carries no data; an owner that needs the new rectangle has to read it from the
  // tracker.
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->SendMessage(WM_WIZ_TRACKERCHANGED, 0, 0);
  CRectTracker::OnChangedRect(rectOld);
}
