// Painting: the paint message directly or through an off-screen bitmap,
// the part of the grid under a rectangle, redrawing, fills with the grid's
// brushes and printing (rows laid out on pages at the printer's
// resolution).  One pass over a block of cells is in gxdrawstruct.cpp.
#include <grid/gxcore.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

void CGXGridCore::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (pInfo && pDC->IsPrinting()) {
    // one logical unit is one screen pixel
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(96, 96);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
  }
  OnGridPrepareDC(pDC, pInfo);
}

BOOL CGXGridCore::LockUpdate(BOOL bLock) {
  BOOL old = m_bLockUpdate;
  m_bLockUpdate = bLock;
  return old;
}

// The whole grid is drawn again.  Rows or columns taken away behind the
// grid's back (through the data object, or by another view of the same
// parameter object) leave no top row or left column beyond the counts, and
// the bars follow the counts.
void CGXGridCore::Redraw(UINT flags, BOOL bCreateHint) {
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintRedraw(this, flags);
  ResetVisibleCaches();
  if (!flags || (m_pParam && m_pParam->m_bLockRedraw)) return;
  if (m_bLockUpdate) return;
  if (m_pParam && !m_bPrinting) {
    const DWORD rows = GetRowCount(), cols = GetColCount();
    if (m_nTopRow > 1 && m_nTopRow > rows) SetTopRow(rows, 0, FALSE);
    if (m_nLeftCol > 1 && m_nLeftCol > cols) SetLeftCol(cols, 0, FALSE);
  }
  FreeObjectCache();
  if (m_pParam)
    PrepareSpannedRedraw(CGXCellRange(0, 0, GetLastVisibleRow(), GetLastVisibleCol()), FALSE, nullptr, TRUE);
  InvalidateGrid(TRUE);
  UpdateScrollbars(TRUE, FALSE);
  if (flags & GX_UPDATENOW) UpdateWindow();
}

void CGXGridCore::InvalidateCell(DWORD nRow, DWORD nCol) {
  CRect r = CalcCellRectWithCovered(nRow, nCol);
  if (!r.IsRectEmpty()) {
    r.InflateRect(1, 1);
    InvalidateRect(&r, FALSE);
  }
}

namespace {

// Whether any cell of the range, grown by the covered, merged and floated
// blocks it touches, lies in the frozen or scrolling rows and columns on the
// screen: row and column numbers only, no rectangles.
BOOL RangeMayShow(CGXGridCore* g, const CGXCellRange& range) {
  const DWORD fr = g->GetFrozenRows(), fc = g->GetFrozenCols(), tr = g->GetTopRow(), lc = g->GetLeftCol();
  const DWORD br = std::max(tr, g->GetLastVisibleRow()), rc = std::max(lc, g->GetLastVisibleCol());
  auto shows = [&](const CGXCellRange& r) {
    auto meets = [](DWORD first, DWORD last, DWORD from, DWORD to) { return first <= to && last >= from; };
    return (meets(r.top, r.bottom, 0, fr) || meets(r.top, r.bottom, tr, br)) &&
           (meets(r.left, r.right, 0, fc) || meets(r.left, r.right, lc, rc));
  };
  if (shows(range)) return TRUE;
  if (!g->m_pCoveredCellsImp && !g->m_pMergeCellsImp && !g->m_pFloatCellsImp) return FALSE;
  CGXCellRange wide = range;
  g->ExpandRangeBySpannedCells(wide);
  return !(wide == range) && shows(wide);
}

}  // namespace

void CGXGridCore::RedrawRowCol(DWORD nRow, DWORD nCol, UINT flags, BOOL bCreateHint) {
  RedrawRowCol(CGXCellRange(nRow, nCol), flags, bCreateHint);
}

// The range is drawn again with every covered, merged and floated block it
// touches, so that no block is left half old: the floating and merged areas
// that change with the range are worked out first, and their old and new
// extents are drawn.
void CGXGridCore::RedrawRowCol(const CGXCellRange& range, UINT flags, BOOL bCreateHint) {
  if (SendsHints(bCreateHint))
    m_pUpdateHintImp->HintRedrawRowCol(this, range.top, range.left, range.bottom, range.right, flags);
  if (!flags || m_bLockUpdate || !m_pParam || m_pParam->m_bLockRedraw || !m_pGridWnd) return;
  CGXCellRange r = range;
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (!r.IsCells()) r.ExpandToCells(0, 0, GetRowCount(), GetColCount());
  r.m_bValid = TRUE;
  // A range off the screen costs next to nothing: decided from its rows and
  // columns against the frozen and scrolling panes before any rectangle is
  // worked out (a covered, merged or floated block reaching onto the screen
  // counts as shown).
  if (!RangeMayShow(this, r)) return;
  if (!m_pGridWnd->m_hWnd || !m_pGridWnd->IsWindowVisible()) return;
  PrepareSpannedRedraw(r, FALSE, &r, TRUE);
  CRect rect = CalcSpannedRectFromRange(r);
  if (rect.IsRectEmpty()) return;
  rect.InflateRect(1, 1);
  InvalidateRect(&rect, FALSE);
  if (flags & GX_UPDATENOW) UpdateWindow();
}

void CGXGridCore::RedrawChangedRange(const CGXCellRange& range, UINT flags) {
  const BOOL bCurrent = IsCurrentCell() && range.IsCellInRange(m_nCurRow, m_nCurCol);
  if (m_bPaintPosted && (flags & GX_UPDATENOW) && !bCurrent) {
    // joins the waiting cells: rows and columns only, worked out into
    // pixels once, when they are painted
    CGXCellRange& w = m_rangeWaiting;
    if (!w.IsValid()) w = range;
    else
      w.SetCells(std::min(w.top, range.top), std::min(w.left, range.left), std::max(w.bottom, range.bottom),
                 std::max(w.right, range.right));
    return;
  }
  if (flags & GX_UPDATENOW) InvalidateWaitingCells();  // painted with the current cell
  RedrawRowCol(range, flags);                          // an active editor shows its cell's new value at once
  if ((flags & GX_UPDATENOW) && !bCurrent && !m_bPaintPosted && m_pGridWnd && m_pGridWnd->m_hWnd)
    m_bPaintPosted = m_pGridWnd->PostMessage(GXM_PAINTPOSTED);
}

void CGXGridCore::OnPaintPosted() {
  m_bPaintPosted = FALSE;
  InvalidateWaitingCells();
}

void CGXGridCore::InvalidateWaitingCells() {
  const CGXCellRange waiting = m_rangeWaiting;
  m_rangeWaiting = CGXCellRange();
  if (waiting.IsValid()) RedrawRowCol(waiting, GX_INVALIDATE);
}

void CGXGridCore::DrawBrushRect(CDC* pDC, const CRect& rect, const CGXBrush& brushIn) {
  if (rect.IsRectEmpty()) return;
  CGXBrush brush(brushIn);
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  if (props && props->GetBlackWhite()) {
    // black and white: solid fills are white, hatches and patterns black on white
    if (brush.GetStyle() == BS_SOLID || brush.GetStyle() == BS_NULL) {
      pDC->FillSolidRect(&rect, RGB(255, 255, 255));
      return;
    }
    brush.SetColor(RGB(0, 0, 0));
    brush.SetBkColor(RGB(255, 255, 255));
  }
  if (brush.GetStyle() == BS_NULL) return;
  CBrush* b = LookupBrush(brush);
  if (b && b->m_hObject && brush.GetStyle() != BS_SOLID && pDC->IsPrinting() && DrawPrinterPattern(pDC, rect, brush, b))
    return;
  if (b && b->m_hObject && brush.GetStyle() != BS_SOLID) {
    // hatches and patterns: the brush's colour on its background colour
    COLORREF oldText = pDC->SetTextColor(ResolveSysColor(brush.GetColor()));
    COLORREF oldBk = pDC->SetBkColor(ResolveSysColor(brush.GetBkColor()));
    int oldMode = pDC->SetBkMode(OPAQUE);
    pDC->FillRect(&rect, b);
    pDC->SetBkMode(oldMode);
    pDC->SetBkColor(oldBk);
    pDC->SetTextColor(oldText);
  } else if (b && b->m_hObject) {
    pDC->FillRect(&rect, b);
  } else pDC->FillSolidRect(&rect, RGB(255, 255, 255));  // no brush: a plain fill
}

// A hatch or pattern on a printer is drawn at the screen's size into a
// bitmap that is then stretched onto the page; drawn straight, the printer's
// resolution would shrink it to specks.
BOOL CGXGridCore::DrawPrinterPattern(CDC* pDC, const CRect& rect, const CGXBrush& brush, CBrush* pBrush) {
  constexpr int kMaxSide = 4096;  // larger areas are filled straight
  int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return FALSE;
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(nullptr) || !bmp.CreateBitmap(w, h, 1, 32, nullptr)) return FALSE;
  CBitmap* pOldBmp = mem.SelectObject(&bmp);
  mem.SetTextColor(ResolveSysColor(brush.GetColor()));
  mem.SetBkColor(ResolveSysColor(brush.GetBkColor()));
  mem.SetBkMode(OPAQUE);
  CRect all(0, 0, w, h);
  mem.FillRect(&all, pBrush);
  pDC->StretchBlt(rect.left, rect.top, w, h, &mem, 0, 0, w, h, SRCCOPY);
  mem.SelectObject(pOldBmp);
  return TRUE;
}

void CGXGridCore::DrawInvertCell(CDC* pDC, const CRect& rect) {
  if (!rect.IsRectEmpty()) pDC->InvertRect(&rect);
}

void CGXGridCore::DrawInvertCell(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect) {
  if (!pDC) {
    // a selection change: the next paint inverts the cell
    InvalidateRect(rect, FALSE);
    return;
  }
  const BOOL bCurrent = IsCurrentCell(nRow, nCol);
  if (!bCurrent || m_bForceInvert || m_pParam->m_nHighlightMode == 1) DrawInvertCell(pDC, rect);
  if (bCurrent && m_pParam->m_bExcelLikeCurrentCell) {
    // a frame inside the cell: three pixels wide on the bottom and right
    // with the grid lines there, on the top and left otherwise; the strips
    // meet without overlapping, so no corner flips twice
    const BOOL bBottomRight = m_pParam->m_bGridLinesBottomRight;
    const int top = bBottomRight ? 2 : 3, left = top, bottom = bBottomRight ? 3 : 2, right = bottom;
    const int y1 = std::min(rect.top + top, rect.bottom);
    const int y2 = std::max(rect.bottom - bottom, y1);
    const int x1 = std::min(rect.left + left, rect.right);
    const int x2 = std::max(rect.right - right, x1);
    DrawInvertCell(pDC, CRect(rect.left, rect.top, rect.right, y1));
    DrawInvertCell(pDC, CRect(rect.left, y2, rect.right, rect.bottom));
    DrawInvertCell(pDC, CRect(rect.left, y1, x1, y2));
    DrawInvertCell(pDC, CRect(x2, y1, rect.right, y2));
  }
  m_bForceInvert = FALSE;
}

void CGXGridCore::DrawCellWithControl(CDC* pDC, CGXControl* pControl, const CRect& rect, DWORD nRow, DWORD nCol,
                                      const CGXStyle& style) {
  if (!pControl) return;  // no control for the id: the cell stays empty
  if (IsCurrentCell(nRow, nCol) && !pControl->IsInitAt(nRow, nCol)) pControl->Init(nRow, nCol);
  pControl->Draw(pDC, rect, nRow, nCol, style, &GetStandardStyle());
}

BOOL CGXGridCore::PaintBuffer(CDC* pDC, CSize size) {
  // one buffer kept from paint to paint (a new one costs as much as the
  // painting), grown when a paint needs more
  if (m_pPaintBuffer && m_sizePaintBuffer.cx >= size.cx && m_sizePaintBuffer.cy >= size.cy) return TRUE;
  size.cx = std::max(size.cx, m_sizePaintBuffer.cx);
  size.cy = std::max(size.cy, m_sizePaintBuffer.cy);
  auto bmp = std::make_unique<CBitmap>();
  if (!bmp->CreateCompatibleBitmap(pDC, size.cx, size.cy)) return FALSE;
  m_pPaintBuffer = std::move(bmp);
  m_sizePaintBuffer = size;
  return TRUE;
}

void CGXGridCore::OnGridDraw(CDC* pDC) {
  // a paint that arrives while the grid paints (a control updating its
  // window) waits for the next one
  if (!m_bInitDone || !m_pParam || m_nDrawNesting > 0) return;
  ExtensionA10(0, 0, 1, 0);
  if (m_pParam->m_bLockRedraw) return;
  CRect g = GetGridRect();
  CRect clip;
  pDC->GetClipBox(&clip);
  if (clip.IsRectEmpty()) return;
  if (m_bPrinting) {
    // printing draws its pages itself
    m_bPrinted = TRUE;
    return;
  }
  // data for the rows and columns that may show is prepared first
  {
    int dy = GetDefaultRowHeight(), dx = GetDefaultColWidth();
    LONGLONG moreRows = dy > 0 ? g.Height() / dy : g.Height(), moreCols = dx > 0 ? g.Width() / dx : g.Width();
    int r = CalcClientRowFromPt(CPoint(g.left, std::max<LONG>(g.top, clip.bottom - 1)));
    int c = CalcClientColFromPt(CPoint(std::max<LONG>(g.left, clip.right - 1), g.top));
    DWORD lastRow = r < 0 ? GetRowCount() : GetRow((DWORD)r), lastCol = c < 0 ? GetColCount() : GetCol((DWORD)c);
    OnBeforeRowColAccess((DWORD)std::min<ULONGLONG>(ULONGLONG(lastRow) + moreRows, GetRowCount()),
                         (DWORD)std::min<ULONGLONG>(ULONGLONG(lastCol) + moreCols, GetColCount()));
  }
  // rows and columns a program brought (as it shows them, or since the last
  // paint) bring back the frozen ones the grid keeps beyond its cells
  const BOOL movedTop = KeepFirstBelowFrozen(TRUE), movedLeft = KeepFirstBelowFrozen(FALSE);
  if (movedTop || movedLeft) ResetVisibleCaches();
  UpdateScrollbars(TRUE, TRUE);
  FreeObjectCache();
  if (m_bDoubleBuffer && !pDC->IsPrinting()) {
    CDC mem;
    // a bitmap that cannot be made (a huge clip box) falls back to painting
    // straight into the target
    if (clip.Width() <= 16384 && clip.Height() <= 16384 && mem.CreateCompatibleDC(pDC) &&
        PaintBuffer(pDC, clip.Size())) {
      CBitmap* pOldBmp = mem.SelectObject(m_pPaintBuffer.get());
      OnPrepareDC(&mem, nullptr);
      // window coordinates; patterns line up with the window's
      mem.SetViewportOrg(-clip.left, -clip.top);
      mem.SetBrushOrg(((clip.left % 8) + 8) % 8, ((clip.top % 8) + 8) % 8);
      try {
        PaintGridDC(&mem, clip);
      } catch (CException*) {
        FreeNoRepaintRects();
        mem.SetViewportOrg(0, 0);
        mem.SelectObject(pOldBmp);
        throw;
      }
      mem.SetViewportOrg(0, 0);
      // cells a changed-cells-only paint left alone keep the window's pixels
      const int saved = ExcludeNoRepaintRects(pDC);
      pDC->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &mem, 0, 0, SRCCOPY);
      if (saved) pDC->RestoreDC(saved);
      mem.SelectObject(pOldBmp);
      return;
    }
  }
  try {
    PaintGridDC(pDC, clip);
  } catch (CException*) {
    FreeNoRepaintRects();
    throw;
  }
  FreeNoRepaintRects();
}

// The part of the grid under the clip box painted.  Each control selects
// the fonts it draws with: a font selected here could be freed under the
// paint by a cache cleared while drawing.
void CGXGridCore::PaintGridDC(CDC* pDC, const CRect& rectClip) {
  CRect g = GetGridRect();
  CRect clip;
  if (!clip.IntersectRect(&rectClip, &g)) return;
  int saved = pDC->SaveDC();
  try {
    if (m_bExplicitRect) {
      // a frame just outside the grid's own rectangle
      CRect f(g.left - 1, g.top - 1, g.right + 1, g.bottom + 1);
      pDC->FillSolidRect(f.left, f.top, f.Width(), 1, RGB(0, 0, 0));
      pDC->FillSolidRect(f.left, g.bottom, f.Width(), 1, RGB(0, 0, 0));
      pDC->FillSolidRect(f.left, g.top, 1, g.Height(), RGB(0, 0, 0));
      pDC->FillSolidRect(g.right, g.top, 1, g.Height(), RGB(0, 0, 0));
    }
    pDC->IntersectClipRect(&g);
    // the selection frame is inverted over the cells: while only changed
    // cells are painted it is taken down, and set up again after (its
    // area is painted whole by the next paint)
    if (m_bChangedCellsOnly) UpdateExcelLikeFrame(nullptr, TRUE, nullptr);
    DrawGridArea(pDC, clip);
    if (m_bChangedCellsOnly) UpdateExcelLikeFrame();
  } catch (CException*) {
    if (m_bChangedCellsOnly) UpdateExcelLikeFrame();
    pDC->RestoreDC(saved);
    throw;
  }
  pDC->RestoreDC(saved);
}

// The display positions first..last in runs, the long runs of rows
// (columns) that take no room between them left out; one run without any.
std::vector<std::pair<DWORD, DWORD>> CGXGridCore::ShownRuns(BOOL bRows, DWORD first, DWORD last) {
  constexpr DWORD kLongRun = 64;  // shorter ones stay in the block
  std::vector<std::pair<DWORD, DWORD>> runs;
  DWORD start = first;
  for (ULONGLONG p = first; p <= last; ++p) {
    const DWORD q = PastEmptyPositions(bRows, (DWORD)p, last);
    if (q - p >= kLongRun) {
      if (p > start) runs.emplace_back(start, (DWORD)p - 1);
      start = q;
    }
    p = q;
  }
  runs.emplace_back(start, last);
  return runs;
}

void CGXGridCore::DrawGridArea(CDC* pDC, const CRect& rectClip) {
  if (!m_pParam) return;
  CRect g = GetGridRect();
  CRect clip;
  if (!clip.IntersectRect(&rectClip, &g)) return;
  DWORD r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  CalcDrawBlock(clip, r0, c0, r1, c1);
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&clip);
  try {
    // the block without its long runs of rows and columns that take no room, so that a
    // paint costs the rows and columns it shows
    const auto rows = ShownRuns(TRUE, r0, r1), cols = ShownRuns(FALSE, c0, c1);
    for (const auto& r : rows)
      for (const auto& c : cols) DrawGridArea(r.first, c.first, r.second, c.second, pDC);
  } catch (CException*) {
    pDC->RestoreDC(saved);
    throw;
  }
  pDC->RestoreDC(saved);
  // the selection frame and a drag fill's dotted frame (their features)
  if (!m_bPrinting) DrawExcelLikeFrame(pDC, m_rangeFrame, m_nFrameHandle, FALSE);
  if (!m_bPrinting && m_pExcelLikeFillImp) m_pExcelLikeFillImp->PaintFillFrame(this, pDC);
}

// ---- printing ----

namespace {

// The page less the properties' margins.  The margins move the edges
// inwards only, and no further than the opposite edge: a margin a file
// stored below nothing takes no room, one wider than the page leaves the
// cells none (the layout still gives each page a row), so that a page never
// holds more than the paper does.
CRect InsideMargins(const CRect& page, CGXProperties* props) {
  int mt = 0, ml = 0, mb = 0, mr = 0;
  if (props) props->GetMargins(mt, ml, mb, mr);
  const LONGLONG w = std::max(0, page.Width()), h = std::max(0, page.Height());
  auto inward = [](int m, LONGLONG extent) { return std::clamp<LONGLONG>(m, 0, extent); };
  const LONGLONG left = page.left + inward(ml, w), top = page.top + inward(mt, h);
  const LONGLONG right = std::max(left, page.right - inward(mr, w)),
                 bottom = std::max(top, page.bottom - inward(mb, h));
  return CRect(int(left), int(top), int(right), int(bottom));
}

}  // namespace

void CGXGridCore::OnAdjustPrintRectangle(CDC*, CPrintInfo* pInfo) {
  if (!pInfo || !GetParam()) return;
  pInfo->m_rectDraw = InsideMargins(pInfo->m_rectDraw, GetParam()->GetProperties());
}

void CGXGridCore::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  m_pPrintDC = pDC;
  if (m_pPrintImp) {
    m_pPrintImp->OnBeginPrinting(this, pDC, pInfo);
    return;
  }
  TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
  OnPrepareDC(pDC, pInfo);
  SetPrinting(TRUE, FALSE);
  UpdatePrintFontMetrics(pDC);
  // the page in logical units (screen pixels) at the printer's resolution
  int dpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
  LONGLONG pageW = (LONGLONG)pDC->GetDeviceCaps(HORZRES) * 96 / dpiX;
  LONGLONG pageH = (LONGLONG)pDC->GetDeviceCaps(VERTRES) * 96 / dpiY;
  m_rectPrint = InsideMargins(
      CRect(0, 0, (int)std::min<LONGLONG>(pageW, INT_MAX / 2), (int)std::min<LONGLONG>(pageH, INT_MAX / 2)),
      m_pParam->GetProperties());
  if (m_rectPrint.right <= m_rectPrint.left) m_rectPrint.right = m_rectPrint.left + 1;
  if (m_rectPrint.bottom <= m_rectPrint.top) m_rectPrint.bottom = m_rectPrint.top + 1;
  m_aPrintPageRows.clear();
  DWORD rows = GetRowCount();
  LONGLONG avail = m_rectPrint.Height() - CalcFrozenSize(TRUE, m_rectPrint.Height());
  DWORD r = GetFrozenRows() + 1;
  while (r <= rows) {
    LONGLONG sum = 0;
    DWORD first = r;
    while (r <= rows) {
      int h = GetRowHeight(r);
      if (sum + h > avail && r > first) break;
      sum += h;
      ++r;
    }
    m_aPrintPageRows.emplace_back(first, r - 1);
  }
  if (m_aPrintPageRows.empty()) m_aPrintPageRows.emplace_back(1, 0);
  if (pInfo) pInfo->SetMaxPage((UINT)m_aPrintPageRows.size());
}

// The properties' header and footer, drawn by this grid's own print side;
// the document is the view's when the grid window is one.
void CGXGridCore::OnPrintHeaderAndFooter(CDC* pDC, CPrintInfo* pInfo) {
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  if (!m_pPrintImp || !props) return;
  CView* view = dynamic_cast<CView*>(m_pGridWnd);
  m_pPrintImp->PrintHeaderFooter(props, pDC, pInfo, view ? view->GetDocument() : nullptr, m_pParam);
}

void CGXGridCore::OnGridPrint(CDC* pDC, CPrintInfo* pInfo) {
  // a preview draws each page on a DC of its own
  m_pPrintDC = pDC;
  if (m_pPrintImp) {
    m_pPrintImp->OnPrint(this, pDC, pInfo);
    return;
  }
  UINT page = pInfo ? pInfo->m_nCurPage : 1;
  if (page == 0 || page > m_aPrintPageRows.size()) return;
  m_nPrintTopRow = m_aPrintPageRows[page - 1].first;
  m_nPrintLeftCol = GetFrozenCols() + 1;
  ResetVisibleCaches();
  CRect clip = m_rectPrint;
  // only the rows of this page
  LONGLONG h = CalcFrozenSize(TRUE, clip.Height()) +
               CalcSumOfRowHeights(m_aPrintPageRows[page - 1].first, m_aPrintPageRows[page - 1].second);
  clip.bottom = (int)std::min<LONGLONG>(clip.bottom, clip.top + h);
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&clip);
  DrawGridArea(pDC, clip);
  pDC->RestoreDC(saved);
}

void CGXGridCore::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  m_pPrintDC = nullptr;
  if (m_pPrintImp) {
    m_pPrintImp->OnEndPrinting(this, pDC, pInfo);
    return;
  }
  SetPrinting(FALSE, FALSE);
  UpdateFontMetrics();
}
