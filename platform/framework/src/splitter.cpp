// CSplitterWnd: static and dynamic splitter windows, their shared scroll
// bars, split boxes and split bars with a tracking line.
#include <platform/views.h>

#include <platform/controls.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>

// Arranges child windows in a grid of rows and columns and lets panes share one vertical bar per
// row and one horizontal bar per column. Panes and bars are not kept in members: they are found by
// control id, which encodes their row or column, so ids and the counts m_nRows and m_nCols must
// change together. Create makes a dynamic splitter that starts with one pane and splits on demand;
// CreateStatic fixes the grid, and CreateView has to fill it. Mouse handling turns a hit code into
// a tracking line and, on release, into new ideal sizes, a split or a deletion. RecalcLayout then
// turns ideal sizes into current ones, which painting and hit testing read. Scroll requests come
// in from bars or views and are passed on to the panes of the same row or column.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {
// The scroll-bar objects of every splitter, by bar window (the views ask for
// them through GetScrollBarCtrl, a const member).
CScrollBar* BarObject(HWND h) { return h ? dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(h)) : nullptr; }
// A shared bar goes with its window.
class CSplitterBar : public CScrollBar {
  // The bar must be created with new and not deleted elsewhere while it has a window.
  void PostNcDestroy() override { delete this; }
};
}  // namespace

// Zero rows and columns keep RecalcLayout idle until one of the create methods has set the counts.
CSplitterWnd::CSplitterWnd()
    : m_nMaxRows(1),
      m_nMaxCols(1),
      m_nRows(0),
      m_nCols(0),
      m_bHasHScroll(FALSE),
      m_bHasVScroll(FALSE),
      m_pDynamicViewClass(nullptr),
      m_cxSplitter(7),
      m_cySplitter(7),
      m_cxBorder(2),
      m_cyBorder(2),
      m_cxSplitterGap(7),
      m_cySplitterGap(7),
      m_cxVScroll(::GetSystemMetrics(SM_CXVSCROLL)),
      m_cyHScroll(::GetSystemMetrics(SM_CYHSCROLL)),
      m_cySplitBox(7),
      m_cxSplitBox(7),
      m_bTracking(FALSE),
      m_htTrack(noHit),
      m_sizeMin(0, 0) {}

CSplitterWnd::~CSplitterWnd() {
  if (m_hWnd) DestroyWindow();
}

// ---- creation ----------------------------------------------------------------------------------
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  // The caller must have set the maximum counts. Both size tables are filled before the window is
  // created, because the WM_SIZE sent during creation already leads to RecalcLayout, which indexes
  // them.
  m_sizeMin = sizeMin;
  m_pRowInfo.assign(m_nMaxRows, CRowColInfo{sizeMin.cy, 0, 0});
  m_pColInfo.assign(m_nMaxCols, CRowColInfo{sizeMin.cx, 0, 0});
  quilex::controls::RegisterClasses();
  // CS_DBLCLKS is needed for OnLButtonDblClk to be called. There is no background brush; OnPaint
  // fills the client area itself.
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  // the bar styles belong to the shared bars, not to the splitter's own frame
  DWORD own = dwStyle & ~(DWORD)(WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN);
  CRect rc(0, 0, 0, 0);
  if (pParentWnd) pParentWnd->GetClientRect(&rc);
  if (!CWnd::CreateEx(0, cls, nullptr, own | WS_CHILD, rc.left, rc.top, rc.Width(), rc.Height(),
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)(UINT_PTR)nID, nullptr))
    return FALSE;
  // Read from dwStyle, since the two bar styles were taken out of the window's own style above.
  m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
  m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
  // the style bits of a splitter kept with its window: dynamic, inverted tracker
  ::SetWindowLong(m_hWnd, GWL_STYLE, (LONG)(::GetWindowLong(m_hWnd, GWL_STYLE) | (dwStyle & 0xFFFF)));
  // One bar for each row there can ever be. The bars are created without WS_VISIBLE; RecalcLayout
  // shows those whose row exists and hides the rest.
  if (m_bHasVScroll)
    for (int r = 0; r < m_nMaxRows; ++r)
      if (!CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + r)) return FALSE;
  if (m_bHasHScroll)
    for (int c = 0; c < m_nMaxCols; ++c)
      if (!CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + c)) return FALSE;
  return TRUE;
}

// The object's address is not stored. GetPaneScrollBar finds the bar again by its control id, and
// the bar deletes itself along with its window.
BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  auto* bar = new CSplitterBar;
  if (!bar->Create(dwStyle | WS_CHILD, CRect(0, 0, 1, 1), this, nID)) {
    delete bar;
    return FALSE;
  }
  return TRUE;
}

// Makes a dynamic splitter of at most 2 by 2 panes that begins with a single one. The context must
// name a view class, which is kept for later splits.
BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  if (nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 || nMaxCols > 2 || !pContext || !pContext->m_pNewViewClass)
    return FALSE;
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  m_nRows = m_nCols = 1;
  // The counts are already 1 here, so a layout during creation sees a valid grid, and CreateView
  // accepts cell (0, 0).
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle | SPLS_DYNAMIC_SPLIT, nID)) return FALSE;
  m_pDynamicViewClass = pContext->m_pNewViewClass;
  if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)) {
    // Without its first pane the splitter is of no use, so the window made by CreateCommon goes
    // too.
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = sizeMin.cx;
  m_pRowInfo[0].nIdealSize = sizeMin.cy;
  RecalcLayout();
  return TRUE;
}

// Fixes the grid and creates no panes; the caller fills the cells with CreateView. The limit of 16
// comes from the pane ids, which hold the column modulo 16. With a minimum size of 0, dragging
// does not enforce one.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16) return FALSE;
  m_nMaxRows = m_nRows = nRows;
  m_nMaxCols = m_nCols = nCols;
  return CreateCommon(pParentWnd, CSize(0, 0), dwStyle & ~(DWORD)SPLS_DYNAMIC_SPLIT, nID);
}

// Creates the pane of one cell from its runtime class. The cell must lie within the current
// counts, which is why SplitRow and SplitColumn raise them first.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass) return FALSE;
  if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;  // the pane is taken
  // a static splitter takes the initial size as the ideal one
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) {
    // Panes in the same column or row share one entry, so the pane created last decides its ideal
    // size.
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;
  }
  CObject* obj = pViewClass->CreateObject();
  auto* wnd = dynamic_cast<CWnd*>(obj);
  if (!wnd) {
    delete obj;
    return FALSE;
  }
  CCreateContext ctx;
  // Works on a copy, so naming the view class does not alter the caller's context.
  if (pContext) ctx = *pContext;
  ctx.m_pNewViewClass = pViewClass;
  // No border of its own: OnPaint draws a sunken edge around each cell.
  DWORD style = AFX_WS_DEFAULT_VIEW & ~(DWORD)WS_BORDER;
  if (!wnd->Create(nullptr, nullptr, style, CRect(0, 0, sizeInit.cx, sizeInit.cy), this, IdFromRowCol(row, col),
                   &ctx)) {
    if (!wnd->m_hWnd && !wnd->IsKindOf(RUNTIME_CLASS(CView))) delete wnd;
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

// ---- panes -------------------------------------------------------------------------------------
CWnd* CSplitterWnd::GetPane(int row, int col) const {
  // Null for a position outside the current grid, before the window exists, and for a cell that
  // has no pane yet.
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !m_hWnd) return nullptr;
  HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  return h ? CWnd::FromHandle(h) : nullptr;
}

// Recovers row and column from the control id: an offset of 33 from AFX_IDW_PANE_FIRST is row 2,
// column 1. Only direct children count, and on FALSE the two outputs are left as they were.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
  int id = ::GetDlgCtrlID(pWnd->m_hWnd) - AFX_IDW_PANE_FIRST;
  if (id < 0 || id >= 16 * 16) return FALSE;
  int row = id / 16, col = id % 16;
  if (row >= m_nRows || col >= m_nCols) return FALSE;
  if (pRow) *pRow = row;
  if (pCol) *pCol = col;
  return TRUE;
}

// Climbs the parents to the nearest frame window, passing over outer splitters. Null when there is
// no frame above.
static CFrameWnd* FrameOf(const CWnd* w) {
  for (CWnd* p = w->GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return (CFrameWnd*)p;
  return nullptr;
}

// Asks the frame's active view first and falls back on the focus, which also finds panes that are
// not views. Null when neither is a direct pane of this splitter.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  CWnd* pane = nullptr;
  if (CFrameWnd* f = FrameOf(this)) pane = f->GetActiveView();
  if (!pane || !IsChildPane(pane, pRow, pCol)) {
    pane = CWnd::GetFocus();
    if (!pane || !IsChildPane(pane, pRow, pCol)) return nullptr;
  }
  return pane;
}

// A given pWnd takes precedence over row and column. A pane that is not a view cannot be the
// frame's active view and just receives the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  if (!pane) return;
  CFrameWnd* f = FrameOf(this);
  if (f && pane->IsKindOf(RUNTIME_CLASS(CView))) f->SetActiveView((CView*)pane);
  pane->SetFocus();
}

// For a row outside the table the outputs stay untouched, so callers should give them a value
// beforehand.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  if (row < 0 || row >= (int)m_pRowInfo.size()) return;
  cyCur = m_pRowInfo[row].nCurSize;
  cyMin = m_pRowInfo[row].nMinSize;
}
// Changes the table alone; the panes move at the next RecalcLayout. Negative sizes and unknown
// rows are ignored.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= (int)m_pRowInfo.size() || cyIdeal < 0 || cyMin < 0) return;
  m_pRowInfo[row].nIdealSize = cyIdeal;
  m_pRowInfo[row].nMinSize = cyMin;
}
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  if (col < 0 || col >= (int)m_pColInfo.size()) return;
  cxCur = m_pColInfo[col].nCurSize;
  cxMin = m_pColInfo[col].nMinSize;
}
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= (int)m_pColInfo.size() || cxIdeal < 0 || cxMin < 0) return;
  m_pColInfo[col].nIdealSize = cxIdeal;
  m_pColInfo[col].nMinSize = cxMin;
}

DWORD CSplitterWnd::GetScrollStyle() const {
  return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}
// Bars missing for a newly enabled direction are created, and those that exist are found by id and
// used again. The flags count at the next RecalcLayout, which the caller has to start.
void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
  BOOL v = (dwStyle & WS_VSCROLL) != 0, h = (dwStyle & WS_HSCROLL) != 0;
  if (v && !m_bHasVScroll)
    for (int r = 0; r < m_nMaxRows; ++r)
      if (!GetDlgItem(AFX_IDW_VSCROLL_FIRST + r)) CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + r);
  if (h && !m_bHasHScroll)
    for (int c = 0; c < m_nMaxCols; ++c)
      if (!GetDlgItem(AFX_IDW_HSCROLL_FIRST + c)) CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + c);
  m_bHasVScroll = v;
  m_bHasHScroll = h;
}

// A vertical bar depends on the row alone and a horizontal one on the column alone, which is what
// makes the panes of a row or column share it. Null when that direction has no shared bars.
CScrollBar* CSplitterWnd::GetPaneScrollBar(int nBar, int row, int col) const {
  if (!m_hWnd) return nullptr;
  if (nBar == SB_VERT && m_bHasVScroll) return BarObject(::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + row));
  if (nBar == SB_HORZ && m_bHasHScroll) return BarObject(::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + col));
  return nullptr;
}

// ---- layout ------------------------------------------------------------------------------------
CRect CSplitterWnd::PaneArea() const {
  CRect rc;
  GetClientRect(&rc);
  if (m_bHasVScroll) rc.right -= m_cxVScroll;
  if (m_bHasHScroll) rc.bottom -= m_cyHScroll;
  // A window smaller than its bars gives an empty area instead of an inverted one.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

// The box for a new row sits at the top of the vertical bars' strip, where RecalcLayout starts the
// first bar lower by m_cySplitBox. The empty rectangle returned when no further row is possible
// makes painting and hit testing pass over it.
CRect CSplitterWnd::VSplitBoxRect() const {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows >= m_nMaxRows || !m_bHasVScroll) return CRect(0, 0, 0, 0);
  CRect a = PaneArea();
  return CRect(a.right, a.top, a.right + m_cxVScroll, a.top + m_cySplitBox);
}

CRect CSplitterWnd::HSplitBoxRect() const {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols >= m_nMaxCols || !m_bHasHScroll) return CRect(0, 0, 0, 0);
  CRect a = PaneArea();
  return CRect(a.left, a.bottom, a.left + m_cxSplitBox, a.bottom + m_cyHScroll);
}

namespace {
// Sizes along one direction: every part but the last takes its ideal size as
// far as the room allows; the last takes the rest.
void Distribute(std::vector<CSplitterWnd::CRowColInfo>& info, int count, int room, int gap) {
  // With a room of 300, a gap of 7 and a first ideal size of 100, two parts get 100 and 193. With
  // a room of 50 the first is cut to 43 and the last gets 0.
  int left = room;
  for (int i = 0; i < count; ++i) {
    int size;
    if (i == count - 1) size = left;
    else size = std::min(info[i].nIdealSize, std::max(0, left - gap));
    // What is left can be negative when even the gaps do not fit.
    size = std::max(size, 0);
    info[i].nCurSize = size;
    left -= size + gap;
  }
}
}  // namespace

// Turns ideal sizes into current ones and moves panes and bars in one deferred batch. It must run
// after any change of the counts, ideal sizes or bar flags, as OnPaint and HitTest work from the
// sizes it leaves.
void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || m_nRows < 1 || m_nCols < 1) return;
  CRect area = PaneArea();
  Distribute(m_pRowInfo, m_nRows, area.Height(), m_cySplitter);
  Distribute(m_pColInfo, m_nCols, area.Width(), m_cxSplitter);
  HDWP dwp = ::BeginDeferWindowPos(m_nRows * m_nCols + m_nMaxRows + m_nMaxCols);
  int y = area.top;
  for (int r = 0; r < m_nRows; ++r) {
    int x = area.left;
    for (int c = 0; c < m_nCols; ++c) {
      if (CWnd* pane = GetPane(r, c)) {
        // The pane is inset by the border so that the sunken edge drawn by OnPaint stays visible
        // around it. In a very small cell the inset could turn the rectangle inside out, hence the
        // two corrections.
        CRect pr(x + m_cxBorder, y + m_cyBorder, x + m_pColInfo[c].nCurSize - m_cxBorder,
                 y + m_pRowInfo[r].nCurSize - m_cyBorder);
        if (pr.right < pr.left) pr.right = pr.left;
        if (pr.bottom < pr.top) pr.bottom = pr.top;
        // The handle is taken back from each call, because the system may move the batch to a new
        // structure.
        dwp = ::DeferWindowPos(dwp, pane->m_hWnd, nullptr, pr.left, pr.top, pr.Width(), pr.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
      }
      x += m_pColInfo[c].nCurSize + m_cxSplitter;
    }
    y += m_pRowInfo[r].nCurSize + m_cySplitter;
  }
  // the shared bars: one per row at the right, one per column at the bottom
  if (m_bHasVScroll) {
    int top = area.top;
    for (int r = 0; r < m_nMaxRows; ++r) {
      HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + r);
      if (!bar) continue;
      if (r < m_nRows) {
        int t = top, b = top + m_pRowInfo[r].nCurSize;
        // Leaves room above the first bar for the split box, under the same conditions as in
        // VSplitBoxRect.
        if (r == 0 && m_nRows < m_nMaxRows && (GetStyle() & SPLS_DYNAMIC_SPLIT)) t += m_cySplitBox;
        dwp = ::DeferWindowPos(dwp, bar, nullptr, area.right, t, m_cxVScroll, std::max(0, b - t),
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        top = b + m_cySplitter;
      } else {
        // A bar for a row that does not exist now is hidden and kept for a later split.
        dwp = ::DeferWindowPos(dwp, bar, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      }
    }
  }
  if (m_bHasHScroll) {
    int left = area.left;
    for (int c = 0; c < m_nMaxCols; ++c) {
      HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + c);
      if (!bar) continue;
      if (c < m_nCols) {
        int l = left, r = left + m_pColInfo[c].nCurSize;
        if (c == 0 && m_nCols < m_nMaxCols && (GetStyle() & SPLS_DYNAMIC_SPLIT)) l += m_cxSplitBox;
        dwp = ::DeferWindowPos(dwp, bar, nullptr, l, area.bottom, std::max(0, r - l), m_cyHScroll,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        left = r + m_cxSplitter;
      } else {
        dwp = ::DeferWindowPos(dwp, bar, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      }
    }
  }
  ::EndDeferWindowPos(dwp);
  // The bars and edges between the panes are painted by the splitter, so a new layout needs a full
  // repaint.
  Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  dc.FillSolidRect(&client, face);
  CRect area = PaneArea();
  int y = area.top;
  for (int r = 0; r < m_nRows; ++r) {
    int x = area.left;
    for (int c = 0; c < m_nCols; ++c) {
      // Steps through the cells just as RecalcLayout does; the two must agree, or edges and panes
      // drift apart.
      CRect cell(x, y, x + m_pColInfo[c].nCurSize, y + m_pRowInfo[r].nCurSize);
      dc.DrawEdge(&cell, EDGE_SUNKEN, BF_RECT);
      x += m_pColInfo[c].nCurSize + m_cxSplitter;
    }
    y += m_pRowInfo[r].nCurSize + m_cySplitter;
  }
  for (CRect box : {VSplitBoxRect(), HSplitBoxRect()}) {
    if (box.IsRectEmpty()) continue;
    dc.DrawEdge(&box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// ---- hit testing and tracking ------------------------------------------------------------------
int CSplitterWnd::HitTest(CPoint pt) const {
  // The boxes lie in the scroll-bar strips, outside the pane area, so they are tested before
  // points outside that area are turned away.
  if (VSplitBoxRect().PtInRect(pt)) return vSplitterBox;
  if (HSplitBoxRect().PtInRect(pt)) return hSplitterBox;
  CRect area = PaneArea();
  if (!area.PtInRect(pt)) return noHit;
  int hitRow = -1, hitCol = -1;
  int y = area.top;
  // Bars exist only between rows, so the last row has none after it. With a first row 100 high and
  // a bar of 7, y from 100 to 106 hits bar 0.
  for (int r = 0; r < m_nRows - 1; ++r) {
    y += m_pRowInfo[r].nCurSize;
    if (pt.y >= y && pt.y < y + m_cySplitter) hitRow = r;
    y += m_cySplitter;
  }
  int x = area.left;
  for (int c = 0; c < m_nCols - 1; ++c) {
    x += m_pColInfo[c].nCurSize;
    if (pt.x >= x && pt.x < x + m_cxSplitter) hitCol = c;
    x += m_cxSplitter;
  }
  // Packs both bar indexes into one code, 15 to a row because 16 columns have 15 bars between
  // them. Row bar 1 and column bar 2 give an offset of 17, and StopTracking divides by 15 to get
  // the row back.
  if (hitRow >= 0 && hitCol >= 0) return splitterIntersection1 + hitRow * 15 + hitCol;
  if (hitRow >= 0) return vSplitterBar1 + hitRow;
  if (hitCol >= 0) return hSplitterBar1 + hitCol;
  return noHit;
}

// Calls must come in pairs with the same rectangle: one shows the line, the next removes it.
// Changing m_rectTracker in between would leave an inverted stripe on the screen.
void CSplitterWnd::DrawTracker(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  // the line is drawn over the panes: a DC of the splitter that does not
  // leave out its children, inverted so that drawing it twice erases it
  HDC dc = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!dc) return;
  ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
  ::ReleaseDC(m_hWnd, dc);
}

void CSplitterWnd::StartTracking(int ht, CPoint pt) {
  // Does not begin while a window of this thread has the capture, since the two drags would
  // compete for the mouse.
  if (ht == noHit || CWnd::GetCapture()) return;
  CRect area = PaneArea();
  m_htTrack = ht;
  bool rows = ht == vSplitterBox || (ht >= vSplitterBar1 && ht < vSplitterBar1 + 15);
  bool cols = ht == hSplitterBox || (ht >= hSplitterBar1 && ht < hSplitterBar1 + 15);
  if (ht >= splitterIntersection1) rows = true;  // the row bar moves first
  if (rows) {
    // The line is centred on the mouse: for a thickness of 7 it begins 3 pixels above it.
    m_rectTracker.SetRect(area.left, pt.y - m_cySplitter / 2, area.right, pt.y - m_cySplitter / 2 + m_cySplitter);
    // The limits apply to the line's top edge, so the bottom is reduced by the thickness to keep
    // the whole line inside the pane area.
    m_rectLimit.SetRect(area.left, area.top, area.right, area.bottom - m_cySplitter);
  } else if (cols) {
    m_rectTracker.SetRect(pt.x - m_cxSplitter / 2, area.top, pt.x - m_cxSplitter / 2 + m_cxSplitter, area.bottom);
    m_rectLimit.SetRect(area.left, area.top, area.right - m_cxSplitter, area.bottom);
  } else {
    return;
  }
  m_bTracking = TRUE;
  SetCapture();
  DrawTracker(m_rectTracker);
}

void CSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bTracking) return;
  StartTracking(HitTest(point), point);
  (void)nFlags;
}

void CSplitterWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // a double click on a split bar of a dynamic splitter unsplits it
  int ht = HitTest(point);
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
  // Bar n lies between rows n and n + 1, and the row after it is the one that goes: bar 0 removes
  // row 1.
  if (ht >= vSplitterBar1 && ht < vSplitterBar1 + 15) DeleteRow(ht - vSplitterBar1 + 1);
  else if (ht >= hSplitterBar1 && ht < hSplitterBar1 + 15) DeleteColumn(ht - hSplitterBar1 + 1);
  (void)nFlags;
}

void CSplitterWnd::OnMouseMove(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (!m_bTracking) return;
  CRect next = m_rectTracker;
  // The shape tells the direction: a tracker as wide as a split bar but of another height is the
  // upright line and moves sideways.
  if (m_rectTracker.Width() == m_cxSplitter && m_rectTracker.Height() != m_cySplitter) {
    int x = std::clamp<int>(point.x - m_cxSplitter / 2, m_rectLimit.left, m_rectLimit.right);
    next.OffsetRect(x - next.left, 0);
  } else {
    int y = std::clamp<int>(point.y - m_cySplitter / 2, m_rectLimit.top, m_rectLimit.bottom);
    next.OffsetRect(0, y - next.top);
  }
  // Inverting the same place twice for no movement would make the line flicker.
  if (next == m_rectTracker) return;
  DrawTracker(m_rectTracker);
  m_rectTracker = next;
  DrawTracker(m_rectTracker);
}

// The last tracked rectangle decides where the bar lands; the release point itself is not used.
void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  (void)nFlags;
  (void)point;
  if (m_bTracking) StopTracking(TRUE);
}

void CSplitterWnd::OnCancelMode() {
  if (m_bTracking) StopTracking(FALSE);
}

// Another window taking the capture ends the drag without a change.
void CSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
  if (m_bTracking && pWnd != this) StopTracking(FALSE);
}

// Ends a drag. With bAccept FALSE the sizes stay as they were; otherwise the tracker's place
// becomes a split, a deletion or new ideal sizes.
void CSplitterWnd::StopTracking(BOOL bAccept) {
  if (!m_bTracking) return;
  DrawTracker(m_rectTracker);
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // OnCaptureChanged would otherwise enter here again and invert the line a second time.
  m_bTracking = FALSE;
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  if (!bAccept) return;
  CRect area = PaneArea();
  int ht = m_htTrack;
  bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  bool rows = ht == vSplitterBox || (ht >= vSplitterBar1 && ht < vSplitterBar1 + 15) || ht >= splitterIntersection1;
  if (rows) {
    int pos = m_rectTracker.top - area.top;  // where the new split bar starts
    if (ht == vSplitterBox) {
      // Both halves must keep the minimum. In an area 300 high with the line at 100 and a bar of
      // 7, 193 is left below. If either part is too small, the drag has no effect.
      if (pos >= m_pRowInfo[0].nMinSize && area.Height() - pos - m_cySplitter >= m_pRowInfo[0].nMinSize) SplitRow(pos);
      return;
    }
    int row = ht >= splitterIntersection1 ? (ht - splitterIntersection1) / 15 : ht - vSplitterBar1;
    int top = 0;
    for (int r = 0; r < row; ++r) top += m_pRowInfo[r].nCurSize + m_cySplitter;
    int before = pos - top;
    // The two rows share their combined height. Rows of 100 and 200 with the bar dropped at 150
    // become 150 and 150; the bar's own thickness does not change.
    int after = m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize - before;
    // In a dynamic splitter, pushing a row below its minimum removes it. A static one keeps its
    // grid, and a negative size becomes 0 further down.
    if (dynamic && before < m_pRowInfo[row].nMinSize) {
      DeleteRow(row);
      return;
    }
    if (dynamic && after < m_pRowInfo[row + 1].nMinSize) {
      DeleteRow(row + 1);
      return;
    }
    m_pRowInfo[row].nIdealSize = std::max(before, 0);
    // The last row needs no ideal size, as Distribute gives it what remains.
    if (row + 1 < m_nRows - 1) m_pRowInfo[row + 1].nIdealSize = std::max(after, 0);
    RecalcLayout();
  } else {
    int pos = m_rectTracker.left - area.left;
    if (ht == hSplitterBox) {
      if (pos >= m_pColInfo[0].nMinSize && area.Width() - pos - m_cxSplitter >= m_pColInfo[0].nMinSize)
        SplitColumn(pos);
      return;
    }
    // The same steps as for rows, along x. An intersection never gets here, because it counts as a
    // row bar.
    int col = ht - hSplitterBar1;
    int left = 0;
    for (int c = 0; c < col; ++c) left += m_pColInfo[c].nCurSize + m_cxSplitter;
    int before = pos - left;
    int after = m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize - before;
    if (dynamic && before < m_pColInfo[col].nMinSize) {
      DeleteColumn(col);
      return;
    }
    if (dynamic && after < m_pColInfo[col + 1].nMinSize) {
      DeleteColumn(col + 1);
      return;
    }
    // The drag can pass the column's left edge and make this negative.
    m_pColInfo[col].nIdealSize = std::max(before, 0);
    if (col + 1 < m_nCols - 1) m_pColInfo[col + 1].nIdealSize = std::max(after, 0);
    RecalcLayout();
  }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Over a pane or outside the client area the default handling picks the cursor.
  if (pWnd != this || nHitTest != HTCLIENT) return CWnd::OnSetCursor(pWnd, nHitTest, message);
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  // During a drag the code from its start is used, so the cursor does not change while the mouse
  // runs over panes or past the limits.
  int ht = m_bTracking ? m_htTrack : HitTest(pt);
  LPCTSTR cursor = IDC_ARROW;
  if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht < vSplitterBar1 + 15)) cursor = IDC_SIZENS;
  else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht < hSplitterBar1 + 15)) cursor = IDC_SIZEWE;
  else if (ht >= splitterIntersection1) cursor = IDC_SIZEALL;
  ::SetCursor(::LoadCursor(nullptr, cursor));
  return TRUE;
}

// ---- splitting ---------------------------------------------------------------------------------
CCreateContext CSplitterWnd::ContextFromPane(int row, int col) {
  CCreateContext ctx;
  CWnd* pane = GetPane(row, col);
  // The new pane gets the class of the one being split, which may differ from the class given to
  // Create. That class serves when the cell is empty.
  ctx.m_pNewViewClass = pane ? pane->GetRuntimeClass() : m_pDynamicViewClass;
  if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
    // Passing on the document makes the new view another view of the same one.
    ctx.m_pCurrentDoc = ((CView*)pane)->GetDocument();
    ctx.m_pLastView = (CView*)pane;
  }
  ctx.m_pCurrentFrame = FrameOf(this);
  if (ctx.m_pCurrentDoc) ctx.m_pNewDocTemplate = ctx.m_pCurrentDoc->GetDocTemplate();
  return ctx;
}

namespace {
// Scrolls one view to the other's position. OnScrollBy clamps, so a view with less to scroll stops
// at its own limit; panes that are not scroll views are left alone.
void CopyScroll(CWnd* from, CWnd* to) {
  auto* a = dynamic_cast<CScrollView*>(from);
  auto* b = dynamic_cast<CScrollView*>(to);
  if (a && b) b->OnScrollBy(CSize(a->m_ptScroll.x - b->m_ptScroll.x, a->m_ptScroll.y - b->m_ptScroll.y), TRUE);
}
}  // namespace

// Adds a row at the bottom, with one new pane per column modelled on the pane above. If a pane
// cannot be created, the row is taken back and FALSE returned.
BOOL CSplitterWnd::SplitRow(int cyBefore) {
  if (m_nRows >= m_nMaxRows || cyBefore < 0) return FALSE;
  int newRow = m_nRows;
  m_pRowInfo[newRow - 1].nIdealSize = cyBefore;
  // Raised before the loop because CreateView and GetPane reject rows beyond the count. For the
  // same reason the failure path deletes the new panes before lowering it.
  ++m_nRows;
  for (int c = 0; c < m_nCols; ++c) {
    CCreateContext ctx = ContextFromPane(newRow - 1, c);
    if (!CreateView(newRow, c, ctx.m_pNewViewClass, m_sizeMin, &ctx)) {
      for (int k = 0; k < c; ++k) DeleteView(newRow, k);
      --m_nRows;
      RecalcLayout();
      return FALSE;
    }
    // The new view was not there for the frame's initial update, so it is sent its own.
    if (CWnd* pane = GetPane(newRow, c)) pane->SendMessage(WM_INITIALUPDATE);
  }
  RecalcLayout();
  // Runs after the layout, since the scroll limits depend on the final pane sizes.
  for (int c = 0; c < m_nCols; ++c) CopyScroll(GetPane(newRow - 1, c), GetPane(newRow, c));
  return TRUE;
}

// SplitRow turned sideways: the new column goes to the right, and the count is raised first and
// lowered last on failure.
BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  if (m_nCols >= m_nMaxCols || cxBefore < 0) return FALSE;
  int newCol = m_nCols;
  m_pColInfo[newCol - 1].nIdealSize = cxBefore;
  ++m_nCols;
  for (int r = 0; r < m_nRows; ++r) {
    CCreateContext ctx = ContextFromPane(r, newCol - 1);
    if (!CreateView(r, newCol, ctx.m_pNewViewClass, m_sizeMin, &ctx)) {
      for (int k = 0; k < r; ++k) DeleteView(k, newCol);
      --m_nCols;
      RecalcLayout();
      return FALSE;
    }
    if (CWnd* pane = GetPane(r, newCol)) pane->SendMessage(WM_INITIALUPDATE);
  }
  RecalcLayout();
  for (int r = 0; r < m_nRows; ++r) CopyScroll(GetPane(r, newCol - 1), GetPane(r, newCol));
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  CFrameWnd* f = FrameOf(this);
  if (f && f->GetActiveView() == pane) {
    // the activation moves to another pane first
    CWnd* other = nullptr;
    for (int r = 0; r < m_nRows && !other; ++r)
      for (int c = 0; c < m_nCols && !other; ++c)
        if (GetPane(r, c) != pane) other = GetPane(r, c);
    // With no other view left the frame gets none, so it does not keep a pointer to a window about
    // to be destroyed.
    f->SetActiveView(other && other->IsKindOf(RUNTIME_CLASS(CView)) ? (CView*)other : nullptr, FALSE);
  }
  pane->DestroyWindow();
}

// Removes a row and closes the gap. The last remaining row is never removed.
void CSplitterWnd::DeleteRow(int rowDelete) {
  if (m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows) return;
  for (int c = 0; c < m_nCols; ++c) DeleteView(rowDelete, c);
  // the rows below move up: their panes and bars take the ids of the row above
  for (int r = rowDelete + 1; r < m_nRows; ++r) {
    for (int c = 0; c < m_nCols; ++c)
      if (CWnd* pane = GetPane(r, c)) pane->SetDlgCtrlID(IdFromRowCol(r - 1, c));
    if (m_bHasVScroll) {
      // Both handles are looked up before an id changes. The swap lets the surviving row keep its
      // own bar, while the deleted row's bar takes the higher id and is hidden by RecalcLayout.
      HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + r);
      HWND prev = ::GetDlgItem(m_hWnd, AFX_IDW_VSCROLL_FIRST + r - 1);
      if (bar && prev) {
        ::SetWindowLongPtr(prev, GWLP_ID, AFX_IDW_VSCROLL_FIRST + r);
        ::SetWindowLongPtr(bar, GWLP_ID, AFX_IDW_VSCROLL_FIRST + r - 1);
      }
    }
    m_pRowInfo[r - 1] = m_pRowInfo[r];
  }
  // Lowered only now, because the loops above reach the panes through GetPane, which checks the
  // row against the count.
  --m_nRows;
  RecalcLayout();
  // the panes left keep the scroll state of their own bar
  for (int c = 0; c < m_nCols; ++c)
    if (auto* v = dynamic_cast<CScrollView*>(GetPane(0, c))) v->UpdateBars();
}

// Works as DeleteRow does, with the horizontal bars changing ids in place of the vertical ones.
void CSplitterWnd::DeleteColumn(int colDelete) {
  if (m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols) return;
  for (int r = 0; r < m_nRows; ++r) DeleteView(r, colDelete);
  for (int c = colDelete + 1; c < m_nCols; ++c) {
    for (int r = 0; r < m_nRows; ++r)
      if (CWnd* pane = GetPane(r, c)) pane->SetDlgCtrlID(IdFromRowCol(r, c - 1));
    if (m_bHasHScroll) {
      HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + c);
      HWND prev = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST + c - 1);
      if (bar && prev) {
        ::SetWindowLongPtr(prev, GWLP_ID, AFX_IDW_HSCROLL_FIRST + c);
        ::SetWindowLongPtr(bar, GWLP_ID, AFX_IDW_HSCROLL_FIRST + c - 1);
      }
    }
    m_pColInfo[c - 1] = m_pColInfo[c];
  }
  --m_nCols;
  RecalcLayout();
  for (int r = 0; r < m_nRows; ++r)
    if (auto* v = dynamic_cast<CScrollView*>(GetPane(r, 0))) v->UpdateBars();
}

BOOL CSplitterWnd::CanActivateNext(BOOL) { return m_nRows * m_nCols > 1; }

void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row = 0, col = 0;
  if (!GetActivePane(&row, &col)) {
    SetActivePane(0, 0);
    return;
  }
  int n = m_nRows * m_nCols, i = row * m_nCols + col;
  // Panes are numbered along the rows. Adding n - 1 steps back without a negative remainder: in a
  // 2 by 2 grid, going back from pane 0 gives 3, which is row 1, column 1.
  i = (i + (bPrev ? n - 1 : 1)) % n;
  SetActivePane(i / m_nCols, i % m_nCols);
}

// ---- scrolling the panes that share a bar ------------------------------------------------------
BOOL CSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll) {
  int row = 0, col = 0;
  // The request must come from a direct pane that is a scroll view; for others nothing moves.
  if (!IsChildPane(pViewFrom, &row, &col)) return FALSE;
  auto* from = dynamic_cast<CScrollView*>(pViewFrom);
  if (!from) return FALSE;
  // the bar's position for the thumb codes
  UINT pos = 0;
  UINT h = LOBYTE(nScrollCode), v = HIBYTE(nScrollCode);
  if (h == SB_THUMBTRACK || h == SB_THUMBPOSITION || v == SB_THUMBTRACK || v == SB_THUMBPOSITION) {
    // The thumb position is read from the shared bar itself, as the scroll code carries none.
    CScrollBar* bar = GetPaneScrollBar(v != 0xFF ? SB_VERT : SB_HORZ, row, col);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS | SIF_POS;
    if (bar && bar->GetScrollInfo(&si, SIF_TRACKPOS | SIF_POS)) pos = (UINT)si.nTrackPos;
  }
  // Kept to find out how far the view really went; near a limit it moves less than the code asked
  // for.
  CPoint before = from->m_ptScroll;
  BOOL scrolled = from->OnScroll(nScrollCode, pos, bDoScroll);
  if (!scrolled || !bDoScroll) return scrolled;
  CSize d(from->m_ptScroll.x - before.x, from->m_ptScroll.y - before.y);
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      if (r == row && c == col) continue;
      // Panes in the same column follow sideways and panes in the same row follow up or down. If
      // (0, 0) moves down by 50, (0, 1) does too, while (1, 0) gets nothing.
      CSize part(c == col ? d.cx : 0, r == row ? d.cy : 0);
      if (part.cx == 0 && part.cy == 0) continue;
      if (auto* other = dynamic_cast<CScrollView*>(GetPane(r, c))) other->OnScrollBy(part, TRUE);
    }
  return TRUE;
}

// Takes a distance in place of a code and treats the sending view like the others. Each pane
// clamps for itself, and the result tells whether at least one moved or, with bDoScroll FALSE,
// could move.
BOOL CSplitterWnd::DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll) {
  int row = 0, col = 0;
  if (!IsChildPane(pViewFrom, &row, &col)) return FALSE;
  BOOL any = FALSE;
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      CSize part(c == col ? sizeScroll.cx : 0, r == row ? sizeScroll.cy : 0);
      if (part.cx == 0 && part.cy == 0) continue;
      if (auto* v = dynamic_cast<CScrollView*>(GetPane(r, c))) any |= v->OnScrollBy(part, bDoScroll);
    }
  return any;
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // from a shared bar: its column; sent without a bar: the active pane's
  int row = 0, col = 0;
  if (!GetActivePane(&row, &col)) row = col = 0;
  // The bar's id gives the column, whatever pane is active; the row remains that of the active
  // pane, or 0.
  if (pScrollBar) col = pScrollBar->GetDlgCtrlID() - AFX_IDW_HSCROLL_FIRST;
  else pScrollBar = GetPaneScrollBar(SB_HORZ, row, col);
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  // Scroll views go through DoScroll so that the column moves together. Another kind of pane
  // receives the message itself, with the bar's handle, and handles it alone.
  if (auto* v = dynamic_cast<CScrollView*>(pane)) DoScroll(v, MAKEWORD(nSBCode, 0xFF), TRUE);
  else
    pane->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), pScrollBar ? (LPARAM)HwndToValue(pScrollBar->m_hWnd) : 0);
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  int row = 0, col = 0;
  if (!GetActivePane(&row, &col)) row = col = 0;
  // Here the bar's id decides the row, and the active pane supplies the column.
  if (pScrollBar) row = pScrollBar->GetDlgCtrlID() - AFX_IDW_VSCROLL_FIRST;
  else pScrollBar = GetPaneScrollBar(SB_VERT, row, col);
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  if (auto* v = dynamic_cast<CScrollView*>(pane)) DoScroll(v, MAKEWORD(0xFF, nSBCode), TRUE);
  else
    pane->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), pScrollBar ? (LPARAM)HwndToValue(pScrollBar->m_hWnd) : 0);
}

// The splitter does not scroll on the wheel; CScrollView::OnMouseWheel does that in the pane and
// comes back through DoScrollBy.
BOOL CSplitterWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // commands of the panes go on to the frame
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  CWnd* parent = GetParent();
  // In nested splitters the command climbs one level at a time until it reaches the frame.
  return parent ? (BOOL)parent->SendMessage(WM_COMMAND, wParam, lParam) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* parent = GetParent();
  // Without a parent, *pResult is left as the base class left it.
  if (!parent) return FALSE;
  *pResult = parent->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}

// ---- views in splitters ----------------------------------------------------------------------------
CSplitterWnd* PASCAL CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState) {
  if (!pWnd || !pWnd->m_hWnd) return nullptr;
  CWnd* parent = pWnd->GetParent();
  // Only the direct parent is considered. The permanent map is used because a temporary wrapper
  // would not have the class CSplitterWnd.
  auto* s = parent ? dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(parent->m_hWnd)) : nullptr;
  if (!s) return nullptr;
  // unless asked for any state, only while the window is not minimised
  if (!bAnyState) {
    CWnd* top = s->GetTopLevelParent();
    if (top && top->IsIconic()) return nullptr;
  }
  return s;
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const {
  // a pane without a bar of its own uses the splitter's shared bar
  DWORD style = GetStyle();
  // Null here tells the caller to use the bar that belongs to the view's own window.
  if ((nBar == SB_VERT && (style & WS_VSCROLL)) || (nBar == SB_HORZ && (style & WS_HSCROLL))) return nullptr;
  CSplitterWnd* s = GetParentSplitter(this, TRUE);
  if (!s) return nullptr;
  int row = 0, col = 0;
  if (!s->IsChildPane(const_cast<CView*>(this), &row, &col)) return nullptr;
  return s->GetPaneScrollBar(nBar, row, col);
}
