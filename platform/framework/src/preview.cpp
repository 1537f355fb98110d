// Print preview: the preview DC that scales a printer's pages onto the
// screen, the preview view that replaces a frame's pane, and the frame's
// preview mode.
#include <platform/printing.h>

#include <platform/controls.h>
#include <platform/paint.h>

#include <algorithm>
#include <cmath>
#include <numeric>

// ---- CPreviewDC --------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CPreviewDC, CDC)

void CPreviewDC::SetAttribDC(HDC hDC) {
  m_hAttribDC = hDC;
  MirrorMappingMode();
}
// The two DCs may be set in either order: MirrorMappingMode does nothing until both are there and
// differ. A null output therefore lets a view set up its mapping on the printer DC alone, as the
// first pass of OnDraw does.
void CPreviewDC::SetOutputDC(HDC hDC) {
  m_hDC = hDC;
  MirrorMappingMode();
}
void CPreviewDC::SetScaleRatio(int nNumerator, int nDenominator) {
  // A zero or negative part leaves the former ratio in force, so the divisions by m_nScaleDen stay
  // valid. The ratio is kept in lowest terms: 2500/10000 becomes 1/4.
  if (nNumerator <= 0 || nDenominator <= 0) return;
  int g = std::gcd(nNumerator, nDenominator);
  m_nScaleNum = nNumerator / g;
  m_nScaleDen = nDenominator / g;
  MirrorMappingMode();
}
void CPreviewDC::SetTopLeftOffset(CSize topLeft) {
  m_sizeTopLeft = topLeft;
  MirrorMappingMode();
}

// Scales about the printer's device origin, then shifts. With a ratio of 1/4 and an offset of 20,
// printer x 600 becomes 150 + 20 = 170.
void CPreviewDC::PrinterDPtoScreenDP(LPPOINT p) const {
  p->x = (LONG)std::llround((double)p->x * m_nScaleNum / m_nScaleDen) + m_sizeTopLeft.cx;
  p->y = (LONG)std::llround((double)p->y * m_nScaleNum / m_nScaleDen) + m_sizeTopLeft.cy;
}

// Gives the output DC a mapping under which the logical coordinates a view uses for the printer
// land, scaled, on the screen. The scale goes into the extents: 1:1 extents at 1/4 become window 4
// and viewport 1, so four logical units make one screen pixel. It must run after each change to
// the printer DC's mapping, the ratio or the offset.
void CPreviewDC::MirrorMappingMode() {
  if (!m_hDC || !m_hAttribDC || m_hDC == m_hAttribDC) return;
  SIZE we{1, 1}, ve{1, 1};
  POINT wo{0, 0}, vo{0, 0};
  ::GetWindowExtEx(m_hAttribDC, &we);
  ::GetViewportExtEx(m_hAttribDC, &ve);
  ::GetWindowOrgEx(m_hAttribDC, &wo);
  ::GetViewportOrgEx(m_hAttribDC, &vo);
  // output = printer device x num / den + top left
  int64_t wx = (int64_t)we.cx * m_nScaleDen, wy = (int64_t)we.cy * m_nScaleDen;
  int64_t vx = (int64_t)ve.cx * m_nScaleNum, vy = (int64_t)ve.cy * m_nScaleNum;
  // Brings a pair of extents back into the int range GDI takes. The gcd uses absolute values, so a
  // negative extent keeps its sign and an axis that points up still does. If the pair is still too
  // large, both are halved together, which keeps their ratio nearly the same.
  auto reduce = [](int64_t& a, int64_t& b) {
    int64_t g = std::gcd(a < 0 ? -a : a, b < 0 ? -b : b);
    if (g > 1) a /= g, b /= g;
    while (a > INT32_MAX / 2 || a < -INT32_MAX / 2 || b > INT32_MAX / 2 || b < -INT32_MAX / 2) a /= 2, b /= 2;
  };
  reduce(wx, vx);
  reduce(wy, vy);
  // Dividing can bring an extent to zero, which is no usable mapping; the output DC then keeps
  // what it had. The map mode is set before the extents, because GDI ignores extents in the fixed
  // modes.
  if (!wx || !wy || !vx || !vy) return;
  ::SetMapMode(m_hDC, MM_ANISOTROPIC);
  ::SetWindowExtEx(m_hDC, (int)wx, (int)wy, nullptr);
  ::SetViewportExtEx(m_hDC, (int)vx, (int)vy, nullptr);
  // The viewport origin is in device units, so it takes the scale and the offset. The window
  // origin is in logical units, which are the same on both DCs, and is copied as it is.
  POINT org = vo;
  PrinterDPtoScreenDP(&org);
  ::SetViewportOrgEx(m_hDC, org.x, org.y, nullptr);
  ::SetWindowOrgEx(m_hDC, wo.x, wo.y, nullptr);
}

// This and the mapping methods below change the printer DC and then mirror the result. The old
// values they return are the printer's, so a view that saves and restores them works in the same
// units as when it prints.
int CPreviewDC::SetMapMode(int mode) {
  int old = ::SetMapMode(m_hAttribDC, mode);
  MirrorMappingMode();
  return old;
}
POINT CPreviewDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hAttribDC, x, y, &old);
  MirrorMappingMode();
  return old;
}
POINT CPreviewDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{0, 0};
  ::OffsetViewportOrgEx(m_hAttribDC, dx, dy, &old);
  MirrorMappingMode();
  return old;
}
SIZE CPreviewDC::SetViewportExt(int x, int y) {
  SIZE old{0, 0};
  ::SetViewportExtEx(m_hAttribDC, x, y, &old);
  MirrorMappingMode();
  return old;
}
SIZE CPreviewDC::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  SIZE old{0, 0};
  ::ScaleViewportExtEx(m_hAttribDC, xn, xd, yn, yd, &old);
  MirrorMappingMode();
  return old;
}
SIZE CPreviewDC::SetWindowExt(int x, int y) {
  SIZE old{0, 0};
  ::SetWindowExtEx(m_hAttribDC, x, y, &old);
  MirrorMappingMode();
  return old;
}
SIZE CPreviewDC::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  SIZE old{0, 0};
  ::ScaleWindowExtEx(m_hAttribDC, xn, xd, yn, yd, &old);
  MirrorMappingMode();
  return old;
}

// ---- the frame's preview mode and the view's preview commands ---------------------------------
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  if (!pState || !m_hWnd) return;
  if (bPreview) {
    pState->hiddenWindows.clear();
    // Only children visible now are recorded, so windows that were already hidden stay hidden when
    // the preview ends.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (::IsWindowVisible(h)) pState->hiddenWindows.push_back(h);
    }
    for (HWND h : pState->hiddenWindows) ::ShowWindow(h, SW_HIDE);
  } else {
    // A recorded window may have been destroyed during the preview, hence the check. SW_SHOWNA
    // shows it without activating it.
    for (HWND h : pState->hiddenWindows)
      if (::IsWindow(h)) ::ShowWindow(h, SW_SHOWNA);
    pState->hiddenWindows.clear();
  }
}

void CView::OnFilePrintPreview() {
  // Once the preview is running, its view holds the state, and OnEndPrintPreview takes it back and
  // deletes it.
  auto* state = new CPrintPreviewState;
  if (!DoPrintPreview(0, this, RUNTIME_CLASS(CPreviewView), state)) delete state;
}

// Puts a preview view in the place of the frame's main pane. The old pane is hidden and gives up
// its control ID rather than being destroyed, so OnEndPrintPreview can bring it back.
BOOL CView::DoPrintPreview(UINT, CView* pPrintView, CRuntimeClass* pPreviewViewClass, CPrintPreviewState* pState) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !pState || !pPrintView || !pPreviewViewClass) return FALSE;
  CObject* obj = pPreviewViewClass->CreateObject();
  // The runtime class may be any CObject class; one that does not make a CPreviewView is refused
  // and its object deleted.
  auto* preview = dynamic_cast<CPreviewView*>(obj);
  if (!preview) {
    delete obj;
    return FALSE;
  }
  preview->m_pPreviewState = pState;
  preview->m_pOrigView = this;

  // the pane the preview takes the place of (the view, or its splitter)
  CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
  pState->pViewActiveOld = frame->GetActiveView();
  pState->hWndMainPane = pane ? pane->m_hWnd : nullptr;
  // The children are hidden before the preview window exists, otherwise the preview would be
  // recorded and hidden with them.
  frame->OnSetPreviewMode(TRUE, pState);
  if (pane) pane->SetDlgCtrlID(AFX_IDW_PANE_SAVE);

  CRect rc;
  frame->GetClientRect(&rc);
  quilex::controls::RegisterClasses();
  // Takes back both changes to the frame, the pane's ID and the hidden windows, for the failures
  // below.
  auto undo = [&] {
    if (pane && pane->m_hWnd) pane->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    frame->OnSetPreviewMode(FALSE, pState);
  };
  if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, frame, AFX_IDW_PANE_FIRST,
                       nullptr)) {
    if (!preview->m_hWnd) delete preview;  // else its PostNcDestroy took it
    undo();
    return FALSE;
  }
  // This needs the window to exist already, since it lays out the pages in the client area. It
  // fails when the view refuses to prepare printing or there is no printer DC.
  if (!preview->SetPrintView(pPrintView)) {
    preview->m_pPreviewState = nullptr;  // the caller keeps the state
    preview->DestroyWindow();
    undo();
    return FALSE;
  }
  frame->SetActiveView(preview);
  preview->SetFocus();
  return TRUE;
}

namespace {
// The frame lays its bars and pane out again (when it has a layout of bars).
template <class Frame>
void Relayout(Frame* f) {
  // The requires test is made for the template's type, so a frame class without RecalcLayout still
  // compiles and the call just drops out.
  if constexpr (requires { f->RecalcLayout(); }) f->RecalcLayout();
}
}  // namespace

// Undoes DoPrintPreview in an order that matters: the view ends its printing while the DC and
// print info still exist, the frame gets its pane, windows and active view back, and the preview
// window goes last. pDC and pInfo belong to pView, so nothing may use them after that.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
  OnEndPrinting(pDC, pInfo);
  CFrameWnd* frame = pView->GetParentFrame();
  CPrintPreviewState* state = pView->m_pPreviewState;
  // Taken out of the view so that its destructor does not delete the state a second time.
  pView->m_pPreviewState = nullptr;
  CRect rc;
  pView->GetWindowRect(&rc);
  if (frame) frame->ScreenToClient(&rc);
  // Frees AFX_IDW_PANE_FIRST before the old pane gets it back; two children with that ID would
  // leave the layout unsure which one is the pane.
  pView->SetDlgCtrlID(0);
  if (frame && state) {
    // The frame must not keep a pointer to a view that is about to be destroyed.
    if (frame->GetActiveView() == pView) frame->SetActiveView(nullptr, FALSE);
    if (state->hWndMainPane && ::IsWindow(state->hWndMainPane)) {
      ::SetWindowLongPtr(state->hWndMainPane, GWLP_ID, AFX_IDW_PANE_FIRST);
      ::MoveWindow(state->hWndMainPane, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    }
    frame->OnSetPreviewMode(FALSE, state);
    Relayout(frame);
    if (state->pViewActiveOld && state->pViewActiveOld->m_hWnd) {
      frame->SetActiveView(state->pViewActiveOld);
      state->pViewActiveOld->SetFocus();
    }
    // Called when the frame is whole again, but before the state that holds the pointer is
    // deleted.
    if (state->lpfnCloseProc) state->lpfnCloseProc(frame);
  }
  delete state;
  pView->DestroyWindow();
}

// ---- CPreviewView ------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

namespace {
// One push button of the bar along the top; the width is in pixels and the array order is the
// order from left to right.
struct PreviewButton {
  UINT id;
  const char* text;
  int width;
};
const PreviewButton kButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "&Print...", 64}, {AFX_ID_PREVIEW_NEXT, "&Next Page", 72},
    {AFX_ID_PREVIEW_PREV, "Pre&v Page", 72}, {AFX_ID_PREVIEW_NUMPAGE, "&Two Page", 72},
    {AFX_ID_PREVIEW_ZOOMIN, "Zoom &In", 64}, {AFX_ID_PREVIEW_ZOOMOUT, "Zoom &Out", 64},
    {AFX_ID_PREVIEW_CLOSE, "&Close", 56},
};
const int kMargin = 8;
// Indexed by m_nZoomState and multiplied with the scale that fits the pages into the window. A new
// zoom state needs an entry here.
const int kZoomFactor[] = {1, 2, 4};
}  // namespace

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView() {
  // The body runs before the members are destroyed, so the preview DC goes while m_dcPrint, whose
  // handle it uses, still exists.
  delete m_pPreviewDC;
  delete m_pPreviewInfo;
  delete m_pPreviewState;  // a preview that ended without its close step
}

int CPreviewView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  int x = 4;
  for (const PreviewButton& b : kButtons) {
    HWND h = ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3, b.width,
                              kToolbarHeight - 6, m_hWnd, (HMENU)(UINT_PTR)b.id, nullptr, nullptr);
    if (h) {
      ::SendMessage(h, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), FALSE);
      m_buttons.push_back(h);
    }
    // The place is used up even if the button could not be made, so the others keep theirs. The
    // first starts at 4, the second at 4 + 64 + 4 = 72.
    x += b.width + 4;
  }
  return 0;
}

// Starts the print job that the preview shows. The order follows printing: the view prepares, the
// printer DC is taken over, the view begins printing, and only then are the page limits read,
// because OnBeginPrinting may still set them.
BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  m_pPrintView = pPrintView;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  if (!pPrintView->OnPreparePrinting(m_pPreviewInfo)) return FALSE;
  if (!m_pPreviewInfo->m_pPD->m_pd.hDC) return FALSE;
  m_dcPrint.Attach(m_pPreviewInfo->m_pPD->m_pd.hDC);
  // m_dcPrint owns the handle from here on; clearing it in the print dialog's data leaves a single
  // owner.
  m_pPreviewInfo->m_pPD->m_pd.hDC = nullptr;
  m_dcPrint.m_bPrinting = TRUE;
  m_pPreviewDC = new CPreviewDC;
  // Only the attribute DC is set, so the view can measure against the printer in OnBeginPrinting
  // although there is nothing to draw on yet.
  m_pPreviewDC->SetAttribDC(m_dcPrint.m_hDC);
  m_pPreviewDC->m_bPrinting = TRUE;
  pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);

  // The whole sheet in printer pixels. A device that reports no physical size is taken to print on
  // its full resolution area.
  m_sizePaper = CSize(m_dcPrint.GetDeviceCaps(PHYSICALWIDTH), m_dcPrint.GetDeviceCaps(PHYSICALHEIGHT));
  if (m_sizePaper.cx <= 0 || m_sizePaper.cy <= 0)
    m_sizePaper = CSize(m_dcPrint.GetDeviceCaps(HORZRES), m_dcPrint.GetDeviceCaps(VERTRES));
  m_ptPrintable = CPoint(m_dcPrint.GetDeviceCaps(PHYSICALOFFSETX), m_dcPrint.GetDeviceCaps(PHYSICALOFFSETY));
  // m_pageRects holds two pages, so a count of 0 becomes 1 and 5 becomes 2.
  m_nPages = std::clamp<UINT>(m_pPreviewInfo->m_nNumPreviewPages, 1, 2);
  m_nCurrentPage = std::max<UINT>(1, m_pPreviewInfo->m_nCurPage);
  m_nCurrentPage = std::max<UINT>(m_nCurrentPage, m_pPreviewInfo->GetMinPage());
  LayoutPages();
  UpdateButtons();
  Invalidate(TRUE);
  return TRUE;
}

int CPreviewView::ScaleDen() const { return m_nScaleDen; }

// Works out the scale and the page rectangles that OnDraw paints and OnLButtonDown tests. With 800
// x 1000 pixels available and a sheet of 4000 x 8000, the ratios are 0.2 and 0.125; the smaller
// fits both ways and is kept as 1250/10000, giving a page of 500 x 1000. The next zoom state
// doubles that to 1000 x 2000.
void CPreviewView::LayoutPages() {
  if (!m_hWnd || m_sizePaper.cx <= 0 || m_sizePaper.cy <= 0) return;
  CRect client;
  GetClientRect(&client);
  // Two pages side by side appear only at the fitting zoom; a closer zoom shows the current page
  // alone.
  UINT shown = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
  int availW = std::max<int>(1, client.Width() - (int)(shown + 1) * kMargin);
  int availH = std::max<int>(1, client.Height() - kToolbarHeight - 2 * kMargin);
  // fit: the larger of the two ratios decides, kept as a fraction
  double fit = std::min((double)availW / (shown * m_sizePaper.cx), (double)availH / m_sizePaper.cy);
  m_nScaleDen = 10000;
  // Rounded down so that the page does not outgrow the space, but kept at 1 or more, since
  // CPreviewDC ignores a zero ratio.
  m_nScaleNum = std::max(1, (int)std::floor(fit * m_nScaleDen * kZoomFactor[m_nZoomState]));
  int pw = (int)((int64_t)m_sizePaper.cx * m_nScaleNum / m_nScaleDen);
  int ph = (int)((int64_t)m_sizePaper.cy * m_nScaleNum / m_nScaleDen);
  int total = (int)shown * pw + (int)(shown - 1) * kMargin;
  // Pages that fit are centred: 500 pixels in a client 816 wide start at 158. Wider ones start at
  // the margin, moved left by the scroll position.
  int x0 = total < client.Width() ? (client.Width() - total) / 2 : kMargin - m_ptScroll.x;
  int areaH = client.Height() - kToolbarHeight;
  int y0 = kToolbarHeight + (ph < areaH ? (areaH - ph) / 2 : kMargin - m_ptScroll.y);
  for (UINT i = 0; i < 2; ++i) {
    if (i < shown) m_pageRects[i].SetRect(x0 + (int)i * (pw + kMargin), y0, x0 + (int)i * (pw + kMargin) + pw, y0 + ph);
    else m_pageRects[i].SetRectEmpty();
  }
  UpdateScrollBars();
}

void CPreviewView::UpdateScrollBars() {
  CRect client;
  GetClientRect(&client);
  // The scrolled area is one page with a margin on both sides. ScrollBy computes the same size for
  // its limits, so the two must change together.
  int pw = (int)((int64_t)m_sizePaper.cx * m_nScaleNum / m_nScaleDen) + 2 * kMargin;
  int ph = (int)((int64_t)m_sizePaper.cy * m_nScaleNum / m_nScaleDen) + 2 * kMargin;
  bool zoomed = m_nZoomState != ZOOM_OUT;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // nMax is inclusive, hence the - 1. At the fitting zoom the range is empty, which hides the bar.
  si.nMax = zoomed ? pw - 1 : 0;
  si.nPage = (UINT)std::max<LONG>(client.Width(), 0);
  si.nPos = zoomed ? m_ptScroll.x : 0;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  si.nMax = zoomed ? ph - 1 : 0;
  si.nPage = (UINT)std::max<LONG>(client.Height() - kToolbarHeight, 0);
  si.nPos = zoomed ? m_ptScroll.y : 0;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CPreviewView::ScrollBy(int dx, int dy) {
  CRect client;
  GetClientRect(&client);
  int pw = (int)((int64_t)m_sizePaper.cx * m_nScaleNum / m_nScaleDen) + 2 * kMargin;
  int ph = (int)((int64_t)m_sizePaper.cy * m_nScaleNum / m_nScaleDen) + 2 * kMargin;
  // The furthest position puts the far margin at the window's edge: an area 1016 wide in a client
  // of 800 scrolls from 0 to 216. If the area fits, the limit is 0.
  m_ptScroll.x = std::clamp<LONG>(m_ptScroll.x + dx, 0, std::max<LONG>(0, pw - client.Width()));
  m_ptScroll.y = std::clamp<LONG>(m_ptScroll.y + dy, 0, std::max<LONG>(0, ph - (client.Height() - kToolbarHeight)));
  LayoutPages();
  Invalidate(TRUE);
}

void CPreviewView::UpdateButtons() {
  for (HWND h : m_buttons) {
    UINT id = (UINT)::GetDlgCtrlID(h);
    BOOL enable = TRUE;
    switch (id) {
      case AFX_ID_PREVIEW_NEXT: {
        // The last page on screen: from page 3 with two pages shown it is 3 + 2 - 1 = 4. Next is
        // enabled only while a page follows it.
        UINT last = m_nCurrentPage + (m_nZoomState == ZOOM_OUT ? m_nPages : 1) - 1;
        enable = last < m_pPreviewInfo->GetMaxPage();
        break;
      }
      case AFX_ID_PREVIEW_PREV: enable = m_nCurrentPage > m_pPreviewInfo->GetMinPage(); break;
      case AFX_ID_PREVIEW_ZOOMIN: enable = m_nZoomState < ZOOM_IN; break;
      case AFX_ID_PREVIEW_ZOOMOUT: enable = m_nZoomState > ZOOM_OUT; break;
      case AFX_ID_PREVIEW_NUMPAGE:
        // The count has no effect while zoomed in, so the button is disabled there. Its text names
        // the layout a click would switch to.
        enable = m_nZoomState == ZOOM_OUT;
        ::SetWindowText(h, m_nPages == 1 ? "&Two Page" : "&One Page");
        break;
      default: break;
    }
    // The focus moves to the view before the button is disabled; a disabled button holding it
    // would leave the keyboard dead.
    if (::GetFocus() == h && !enable) SetFocus();
    ::EnableWindow(h, enable);
  }
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  // Held to the job's page range; the upper limit is applied last and wins if the two conflict.
  nPage = std::max<UINT>(nPage, m_pPreviewInfo->GetMinPage());
  nPage = std::min<UINT>(nPage, m_pPreviewInfo->GetMaxPage());
  m_nCurrentPage = nPage;
  m_ptScroll = CPoint(0, 0);
  LayoutPages();
  UpdateButtons();
  Invalidate(TRUE);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint) {
  // The state indexes kZoomFactor, so a value beyond ZOOM_IN is ignored. A page of 0 keeps the
  // current one.
  if (nNewState > ZOOM_IN) return;
  m_nZoomState = nNewState;
  m_ptScroll = CPoint(0, 0);
  m_nCurrentPage = nPage ? nPage : m_nCurrentPage;
  LayoutPages();
  UpdateButtons();
  Invalidate(TRUE);
}

// Paints each page in two passes. The first calls OnPrepareDC without an output DC, just to learn
// whether the page exists; the second prepares again and draws with the mapping mirrored to the
// screen.
void CPreviewView::OnDraw(CDC* pDC) {
  if (!m_pPreviewInfo || !m_pPreviewDC) return;
  CRect client;
  GetClientRect(&client);
  client.top = kToolbarHeight;
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
  pDC->FillSolidRect(0, 0, client.Width(), kToolbarHeight, ::GetSysColor(COLOR_BTNFACE));
  UINT shown = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
  for (UINT i = 0; i < shown; ++i) {
    UINT page = m_nCurrentPage + i;
    if (page > m_pPreviewInfo->GetMaxPage()) break;
    CRect r = m_pageRects[i];
    if (r.IsRectEmpty()) continue;
    // ask the view first: a job of unknown length may end before this page
    int savedAttr = ::SaveDC(m_dcPrint.m_hDC);
    m_pPreviewInfo->m_nCurPage = page;
    // Without an output the view's mapping calls reach only the printer DC and cannot disturb the
    // screen DC.
    m_pPreviewDC->SetOutputDC(nullptr);
    m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
    if (!m_pPreviewInfo->m_bContinuePrinting) {
      ::RestoreDC(m_dcPrint.m_hDC, savedAttr);
      // The view ended the job, so the page before is the last: if page 5 is refused, the maximum
      // becomes 4. The buttons follow at once.
      m_pPreviewInfo->SetMaxPage(std::max<UINT>(page - 1, m_pPreviewInfo->GetMinPage()));
      UpdateButtons();
      break;
    }
    ::RestoreDC(m_dcPrint.m_hDC, savedAttr);
    // The printer DC is back as it was before the first pass, so relative changes such as
    // OffsetViewportOrg do not add up when OnPrepareDC runs again.
    savedAttr = ::SaveDC(m_dcPrint.m_hDC);

    pDC->FillSolidRect(r.left + 3, r.top + 3, r.Width(), r.Height(), ::GetSysColor(COLOR_BTNSHADOW));
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    CBrush frame(RGB(0, 0, 0));
    pDC->FrameRect(&r, &frame);

    // The view may change clipping, mapping and selected objects while it draws; saving the screen
    // DC keeps that from the next page. The clip leaves the black border untouched.
    int savedOut = ::SaveDC(pDC->m_hDC);
    ::IntersectClipRect(pDC->m_hDC, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    m_pPreviewDC->SetScaleRatio(m_nScaleNum, m_nScaleDen);
    // Printer coordinates start at the printable area, not at the edge of the sheet. An offset of
    // 100 printer pixels at 1/4 moves the drawing 25 pixels in from the page rectangle's corner.
    CPoint printable = m_ptPrintable;
    printable.x = (LONG)((int64_t)printable.x * m_nScaleNum / m_nScaleDen);
    printable.y = (LONG)((int64_t)printable.y * m_nScaleNum / m_nScaleDen);
    m_pPreviewDC->SetTopLeftOffset(CSize(r.left + printable.x, r.top + printable.y));
    // Set after the ratio and offset, so that the output gets its mapping from this page's values.
    m_pPreviewDC->SetOutputDC(pDC->m_hDC);
    m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
    // The printable area in printer pixels, turned into logical units under the mapping
    // OnPrepareDC has just chosen; it therefore has to come after that call.
    m_pPreviewInfo->m_rectDraw.SetRect(0, 0, m_dcPrint.GetDeviceCaps(HORZRES), m_dcPrint.GetDeviceCaps(VERTRES));
    m_pPreviewDC->DPtoLP(&m_pPreviewInfo->m_rectDraw);
    m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
    // Lets go of the screen DC, which belongs to the caller and is valid only for this painting.
    m_pPreviewDC->ReleaseOutputDC();
    ::RestoreDC(pDC->m_hDC, savedOut);
    ::RestoreDC(m_dcPrint.m_hDC, savedAttr);
  }
}

// OnDraw fills the whole client area itself, so erasing first would only make it flicker.
BOOL CPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPreviewView::OnSize(UINT, int, int) {
  LayoutPages();
  Invalidate(TRUE);
}

BOOL CPreviewView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // the preview answers its own commands; everything else goes on to the frame
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPreviewView::OnActivateView(BOOL bActivate, CView*, CView*) {
  if (bActivate && m_hWnd && ::GetFocus() != m_hWnd) SetFocus();
}

void CPreviewView::OnLButtonDown(UINT, CPoint point) {
  // a click on a page zooms in, at the deepest zoom back out
  for (UINT i = 0; i < 2; ++i) {
    // The rectangle of a page that is not shown is empty and contains no point.
    if (!m_pageRects[i].PtInRect(point)) continue;
    if (m_nZoomState == ZOOM_IN) SetZoomState(ZOOM_OUT, m_nCurrentPage, point);
    else SetZoomState(m_nZoomState + 1, m_nCurrentPage + i, point);
    return;
  }
}

void CPreviewView::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    // Closing destroys this view, so nothing after the call may touch its members.
    case VK_ESCAPE: OnPreviewClose(); break;
    case VK_NEXT: OnNextPage(); break;
    case VK_PRIOR: OnPrevPage(); break;
    case VK_DOWN: ScrollBy(0, 16); break;
    case VK_UP: ScrollBy(0, -16); break;
    case VK_RIGHT: ScrollBy(16, 0); break;
    case VK_LEFT: ScrollBy(-16, 0); break;
    default: break;
  }
}

// Turns a scroll code into a distance for ScrollBy, which limits it. A thumb position is absolute,
// so dragging from 120 to 300 gives 180; SB_BOTTOM just returns a distance far larger than a page.
static int ScrollDelta(UINT code, int line, int page, int pos, int cur) {
  switch (code) {
    case SB_LINEUP: return -line;
    case SB_LINEDOWN: return line;
    case SB_PAGEUP: return -page;
    case SB_PAGEDOWN: return page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return pos - cur;
    case SB_TOP: return -cur;
    case SB_BOTTOM: return 1 << 24;
    default: return 0;
  }
}

void CPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  if (m_nZoomState == ZOOM_OUT) return;
  CRect c;
  GetClientRect(&c);
  ScrollBy(ScrollDelta(nSBCode, 16, c.Width(), (int)nPos, m_ptScroll.x), 0);
}

void CPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  // With whole pages in view there is nothing to scroll, so the scroll codes turn pages instead.
  if (m_nZoomState == ZOOM_OUT) {
    if (nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN) OnNextPage();
    else if (nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP) OnPrevPage();
    return;
  }
  CRect c;
  GetClientRect(&c);
  ScrollBy(0, ScrollDelta(nSBCode, 16, c.Height() - kToolbarHeight, (int)nPos, m_ptScroll.y));
}

BOOL CPreviewView::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (m_nZoomState == ZOOM_OUT) {
    if (zDelta < 0) OnNextPage();
    else if (zDelta > 0) OnPrevPage();
  } else {
    // Each full notch moves 48 pixels, and turning the wheel towards the user moves down the page:
    // -240 gives 96.
    ScrollBy(0, -zDelta / WHEEL_DELTA * 48);
  }
  return TRUE;
}

void CPreviewView::OnPreviewClose() {
  if (!m_pPrintView) return;
  CView* view = m_pPrintView;
  // Cleared first, so a second close while this one runs does nothing. OnEndPrintPreview destroys
  // this view, which is why its call comes last.
  m_pPrintView = nullptr;
  view->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
}

void CPreviewView::OnNumPageChange() {
  m_nPages = m_nPages == 1 ? 2 : 1;
  // The choice is also stored in the application object, which outlives this view.
  if (CWinApp* app = AfxGetApp()) app->m_nNumPreviewPages = m_nPages;
  SetCurrentPage(m_nCurrentPage);
}

void CPreviewView::OnNextPage() {
  // Goes on by a single page even when two are shown, so 3 and 4 become 4 and 5, and stops once
  // the last page is in sight.
  UINT last = m_nCurrentPage + (m_nZoomState == ZOOM_OUT ? m_nPages : 1) - 1;
  if (last < m_pPreviewInfo->GetMaxPage()) SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage() {
  if (m_nCurrentPage > m_pPreviewInfo->GetMinPage()) SetCurrentPage(m_nCurrentPage - 1);
}

void CPreviewView::OnPreviewPrint() {
  // Fetched before closing, because the view is gone afterwards.
  CFrameWnd* frame = GetParentFrame();
  OnPreviewClose();
  // printing runs once the preview has gone, on the restored view
  if (frame && frame->m_hWnd) frame->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnZoomIn() {
  if (m_nZoomState < ZOOM_IN) SetZoomState(m_nZoomState + 1, m_nCurrentPage, CPoint(0, 0));
}
void CPreviewView::OnZoomOut() {
  if (m_nZoomState > ZOOM_OUT) SetZoomState(m_nZoomState - 1, m_nCurrentPage, CPoint(0, 0));
}

// The update handlers repeat the conditions of UpdateButtons, which serves the view's own buttons;
// a change to one set belongs in the other too.
void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState == ZOOM_OUT); }
void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  UINT last = m_nCurrentPage + (m_nZoomState == ZOOM_OUT ? m_nPages : 1) - 1;
  // The print info is created only in SetPrintView, so an update that arrives earlier disables the
  // command.
  pCmdUI->Enable(m_pPreviewInfo && last < m_pPreviewInfo->GetMaxPage());
}
void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}
void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState < ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState > ZOOM_OUT); }
