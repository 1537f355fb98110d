// Painting: the grid area with headers, interiors in runs, grid lines,
// covered blocks drawn once per pane, borders, cell contents, the current
// cell's frame and the selection; directly or through an off-screen bitmap.
// Printing lays rows out on pages at the printer's resolution.
#include <grid/gxcore.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
struct Band {
  DWORD index;  // row or column
  int pos;      // top or left
  int size;
  BOOL frozenEdge;  // the last frozen row / column (or the header when none)
};
}  // namespace

void CGXGridCore::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (pInfo && pDC->IsPrinting()) {
    // one logical unit is one screen pixel
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(96, 96);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
  }
}

BOOL CGXGridCore::LockUpdate(BOOL bLock) {
  BOOL old = m_bLockUpdate;
  m_bLockUpdate = bLock;
  return old;
}

void CGXGridCore::Redraw(UINT flags, BOOL bCreateHint) {
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintRedraw(this, flags);
  ResetVisibleCaches();
  if (!flags || (m_pParam && m_pParam->m_bLockRedraw)) return;
  if (m_bLockUpdate) return;
  InvalidateGrid(FALSE);
  if (flags & GX_UPDATENOW) UpdateWindow();
}

void CGXGridCore::InvalidateCell(DWORD nRow, DWORD nCol) {
  CRect r = CalcCellRectWithCovered(nRow, nCol);
  if (!r.IsRectEmpty()) {
    r.InflateRect(1, 1);
    InvalidateRect(&r, FALSE);
  }
}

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
  if (!flags || m_bLockUpdate || !m_pParam || m_pParam->m_bLockRedraw) return;
  if (!m_pGridWnd || !m_pGridWnd->m_hWnd || !m_pGridWnd->IsWindowVisible()) return;
  CGXCellRange r = range;
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
  r.ExpandToCells(0, 0, GetRowCount(), GetColCount());
  r.m_bValid = TRUE;
  PrepareSpannedRedraw(r, FALSE, &r, TRUE);
  CRect rect = CalcSpannedRectFromRange(r);
  if (rect.IsRectEmpty()) return;
  rect.InflateRect(1, 1);
  InvalidateRect(&rect, FALSE);
  if (flags & GX_UPDATENOW) UpdateWindow();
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

void CGXGridCore::DrawGridLine(CDC* pDC, int x1, int y1, int x2, int y2, BOOL bFrozen) {
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  COLORREF c = props ? props->GetColor(bFrozen ? 1 : 0) : RGB(128, 128, 128);
  BYTE top = BYTE(c >> 24);
  if (top >= 0x41 && top <= 0xFE) c = ::GetSysColor(254 - top);
  if (props && props->GetBlackWhite()) c = RGB(0, 0, 0);
  c &= 0xFFFFFF;
  if (x1 == x2) pDC->FillSolidRect(x1, y1, 1, y2 - y1, c);
  else pDC->FillSolidRect(x1, y1, x2 - x1, 1, c);
}

void CGXGridCore::DrawCellWithControl(CDC* pDC, CGXControl* pControl, const CRect& rect, DWORD nRow, DWORD nCol,
                                      const CGXStyle& style) {
  if (!pControl) return;  // no control for the id: the cell stays empty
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
  if (!m_bInitDone || !m_pParam) return;
  if (m_nDrawNesting > 0) return;
  ++m_nDrawNesting;
  try {
    if (!m_bPrinting) UpdateScrollbars(TRUE, TRUE);
    CRect clip;
    pDC->GetClipBox(&clip);
    CRect g = GetGridRect();
    CRect client;
    GetClientRect(&client);
    if (clip.IsRectEmpty()) clip = g;
    BOOL done = FALSE;
    if (m_bDoubleBuffer && !m_bPrinting && !pDC->IsPrinting()) {
      CDC mem;
      // a bitmap that cannot be made (a huge clip box) falls back to painting
      // straight into the target
      if (clip.Width() > 0 && clip.Height() > 0 && clip.Width() <= 16384 && clip.Height() <= 16384 &&
          mem.CreateCompatibleDC(pDC) && PaintBuffer(pDC, clip.Size())) {
        CBitmap* pOldBmp = mem.SelectObject(m_pPaintBuffer.get());
        mem.SetViewportOrg(-clip.left, -clip.top);
        DrawGridArea(&mem, clip);
        mem.SetViewportOrg(0, 0);
        pDC->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &mem, 0, 0, SRCCOPY);
        mem.SelectObject(pOldBmp);
        done = TRUE;
      }
    }
    if (!done) DrawGridArea(pDC, clip);
  } catch (CException* e) {
    --m_nDrawNesting;
    throw;
  }
  --m_nDrawNesting;
}

void CGXGridCore::DrawGridArea(CDC* pDC, const CRect& rectClip) {
  if (m_pOldDrawingImp && m_pOldDrawingImp->DrawGridArea(this, pDC, rectClip)) return;
  CRect g = GetGridRect();
  CRect clip;
  if (!clip.IntersectRect(&rectClip, &g)) return;
  CGXProperties* props = m_pParam->GetProperties();
  BOOL bHorz = props ? props->GetHorzLines() : TRUE, bVert = props ? props->GetVertLines() : TRUE;
  BOOL bBottomRight = m_pParam->m_bGridLinesBottomRight;
  BOOL bRowHeaders = props ? props->GetRowHeaders() : TRUE, bColHeaders = props ? props->GetColHeaders() : TRUE;
  DWORD rows = GetRowCount(), cols = GetColCount();
  DWORD fr = GetFrozenRows(), fc = GetFrozenCols();

  // the rows and columns that reach into the clip box
  std::vector<Band> vr, vc;
  {
    LONGLONG y = g.top;
    for (DWORD p = 0;; ++p) {
      DWORD r = GetRow(p);
      if (r > rows || y >= clip.bottom || y > g.bottom) break;
      if (r == 0 && !bColHeaders) continue;
      int h = GetRowHeight(r);
      if (y + h > clip.top && h > 0) vr.push_back({r, (int)y, h, r == fr});
      y += h;
    }
    LONGLONG x = g.left;
    for (DWORD p = 0;; ++p) {
      DWORD c = GetCol(p);
      if (c > cols || x >= clip.right || x > g.right) break;
      if (c == 0 && !bRowHeaders) continue;
      int w = GetColWidth(c);
      if (x + w > clip.left && w > 0) vc.push_back({c, (int)x, w, c == fc});
      x += w;
    }
  }
  int cellsRight = vc.empty() ? g.left : vc.back().pos + vc.back().size;
  int cellsBottom = vr.empty() ? g.top : vr.back().pos + vr.back().size;

  // the area outside the cells
  COLORREF bk = props ? props->GetColor(4) : ::GetSysColor(COLOR_BTNFACE);
  if (BYTE(bk >> 24) >= 0x41 && BYTE(bk >> 24) <= 0xFE) bk = ::GetSysColor(254 - BYTE(bk >> 24));
  bk &= 0xFFFFFF;
  if (m_bPrinting) bk = RGB(255, 255, 255);
  if (cellsRight < clip.right) pDC->FillSolidRect(cellsRight, clip.top, clip.right - cellsRight, clip.Height(), bk);
  if (cellsBottom < clip.bottom)
    pDC->FillSolidRect(clip.left, cellsBottom, std::min<int>(cellsRight, clip.right) - clip.left,
                       clip.bottom - cellsBottom, bk);

  // covered blocks: each is drawn once per pane through its top-left cell
  struct Span {
    CGXCellRange range;
  };
  std::vector<Span> spans;
  auto spanOf = [&](DWORD r, DWORD c) -> const Span* {
    for (const Span& s : spans)
      if (s.range.IsCellInRange(r, c)) return &s;
    return nullptr;
  };
  if (m_pCoveredCellsImp || m_pMergeCellsImp || m_pFloatCellsImp) {
    // the floating and merged areas of the part shown are worked out first
    // (each pane: frozen and scrolled); an area that changed beyond the
    // part painted is drawn again by the next paint
    if (!vr.empty() && !vc.empty()) {
      DWORD firstRow = vr.front().index, lastRow = vr.front().index;
      DWORD firstCol = vc.front().index, lastCol = vc.front().index;
      for (const Band& b : vr) firstRow = std::min(firstRow, b.index), lastRow = std::max(lastRow, b.index);
      for (const Band& b : vc) firstCol = std::min(firstCol, b.index), lastCol = std::max(lastCol, b.index);
      CGXCellRange changed;
      if (OnDrawSpannedCells(CGXCellRange(firstRow, firstCol, lastRow, lastCol), fr, fc, GetTopRow(), GetLeftCol(),
                             lastRow, lastCol, FALSE, &changed, TRUE) &&
          changed.IsValid() && !m_bPrinting && !pDC->IsPrinting()) {
        CRect rc = CalcRectFromRowColRange(changed.top, changed.left, changed.bottom, changed.right);
        CRect inside;
        inside.IntersectRect(&rc, &clip);
        if (!rc.IsRectEmpty() && inside != rc) {
          rc.InflateRect(1, 1);
          InvalidateRect(&rc, FALSE);
        }
      }
    }
    for (const Band& br : vr)
      for (const Band& bc : vc) {
        if (spanOf(br.index, bc.index)) continue;
        CGXCellRange range;
        if (GetSpannedCellsRowCol(br.index, bc.index, range)) spans.push_back({range});
      }
  }

  // interiors, one fill per run of equal brushes in a row
  m_bDrawInterior = FALSE;
  for (const Band& br : vr) {
    int runStart = -1, runEnd = -1;
    CGXBrush runBrush;
    auto flush = [&] {
      if (runStart >= 0) DrawBrushRect(pDC, CRect(runStart, br.pos, runEnd, br.pos + br.size), runBrush);
      runStart = -1;
    };
    for (const Band& bc : vc) {
      if (spanOf(br.index, bc.index)) {
        flush();
        continue;
      }
      const CGXStyle& s = LookupStyleRowCol(br.index, bc.index);
      CGXBrush brush = s.GetInterior();
      if (runStart >= 0 && brush == runBrush && runEnd == bc.pos) {
        runEnd = bc.pos + bc.size;
        continue;
      }
      flush();
      runStart = bc.pos;
      runEnd = bc.pos + bc.size;
      runBrush = brush;
    }
    flush();
  }

  // grid lines in runs across the visible cells
  if (bHorz)
    for (const Band& br : vr) {
      int y = bBottomRight ? br.pos + br.size - 1 : br.pos;
      DrawGridLine(pDC, std::max<int>(g.left, clip.left), y, std::min(cellsRight, (int)clip.right), y, FALSE);
    }
  if (bVert)
    for (const Band& bc : vc) {
      int x = bBottomRight ? bc.pos + bc.size - 1 : bc.pos;
      DrawGridLine(pDC, x, std::max<int>(g.top, clip.top), x, std::min(cellsBottom, (int)clip.bottom), FALSE);
    }
  // the lines that close the frozen panes
  for (const Band& br : vr)
    if (br.frozenEdge && br.index < rows)
      DrawGridLine(pDC, g.left, br.pos + br.size - 1, cellsRight, br.pos + br.size - 1, TRUE);
  for (const Band& bc : vc)
    if (bc.frozenEdge && bc.index < cols)
      DrawGridLine(pDC, bc.pos + bc.size - 1, g.top, bc.pos + bc.size - 1, cellsBottom, TRUE);

  // cell contents and borders
  CRect rectCurrent;
  for (const Band& br : vr)
    for (const Band& bc : vc) {
      if (spanOf(br.index, bc.index)) continue;
      CRect rc(bc.pos, br.pos, bc.pos + bc.size, br.pos + br.size);
      const CGXStyle& s = LookupStyleRowCol(br.index, bc.index);
      CGXControl* ctl = GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
      DrawCellWithControl(pDC, ctl, rc, br.index, bc.index, s);
      for (int side = 0; side < 4; ++side) {
        if (!s.GetIncludeBorder(side)) continue;
        CGXPen pen = s.GetBorder(side);
        if (pen.GetStyle() == PS_NULL) continue;
        int w = std::max<int>(1, (int)pen.GetWidth());
        BYTE top = BYTE(pen.GetColor() >> 24);
        COLORREF col = (top >= 0x41 && top <= 0xFE) ? ::GetSysColor(254 - top) : pen.GetColor() & 0xFFFFFF;
        switch (side) {
          case 0: pDC->FillSolidRect(rc.left, rc.top, rc.Width(), w, col); break;
          case 1: pDC->FillSolidRect(rc.left, rc.top, w, rc.Height(), col); break;
          case 2: pDC->FillSolidRect(rc.left, rc.bottom - w, rc.Width(), w, col); break;
          default: pDC->FillSolidRect(rc.right - w, rc.top, w, rc.Height(), col); break;
        }
      }
      if (IsCurrentCell(br.index, bc.index)) rectCurrent = rc;
    }

  // covered blocks, clipped to each pane they reach into
  if (!spans.empty()) {
    LONGLONG frozenBottom = g.top + CalcSumOfRowHeights(0, fr);
    LONGLONG frozenRight = g.left + CalcSumOfColWidths(0, fc);
    CRect panes[4] = {CRect(g.left, g.top, (int)std::min<LONGLONG>(frozenRight, g.right),
                            (int)std::min<LONGLONG>(frozenBottom, g.bottom)),
                      CRect((int)std::min<LONGLONG>(frozenRight, g.right), g.top, g.right,
                            (int)std::min<LONGLONG>(frozenBottom, g.bottom)),
                      CRect(g.left, (int)std::min<LONGLONG>(frozenBottom, g.bottom),
                            (int)std::min<LONGLONG>(frozenRight, g.right), g.bottom),
                      CRect((int)std::min<LONGLONG>(frozenRight, g.right),
                            (int)std::min<LONGLONG>(frozenBottom, g.bottom), g.right, g.bottom)};
    m_bDrawSpanned = TRUE;
    for (const Span& sp : spans) {
      CRect block = CalcRectFromRowColRange(sp.range.top, sp.range.left, sp.range.bottom, sp.range.right, TRUE);
      const CGXStyle& s = LookupStyleRowCol(sp.range.top, sp.range.left);
      CGXControl* ctl = GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
      for (const CRect& pane : panes) {
        CRect part;
        if (!part.IntersectRect(&pane, &block) || !part.IntersectRect(&part, &clip)) continue;
        int saved = pDC->SaveDC();
        pDC->IntersectClipRect(&part);
        CRect inner = SubtractBorders(block, s, TRUE);
        if (!bBottomRight)
          inner = CRect(block.left + (bVert ? 1 : 0), block.top + (bHorz ? 1 : 0), block.right, block.bottom);
        DrawBrushRect(pDC, inner, s.GetInterior());
        m_bDrawSpanned = FALSE;  // the interior is filled: the control draws only its contents
        DrawCellWithControl(pDC, ctl, block, sp.range.top, sp.range.left, s);
        m_bDrawSpanned = TRUE;
        pDC->RestoreDC(saved);
      }
      if (m_bCurrentCell && sp.range.IsCellInRange(m_nCurRow, m_nCurCol)) rectCurrent = block;
    }
    m_bDrawSpanned = FALSE;
  }

  // the selection, inverted cell by cell
  if (!m_bPrinting && m_pParam->m_SelRects.GetCount() > 0)
    for (const Band& br : vr)
      for (const Band& bc : vc) {
        if (br.index == 0 || bc.index == 0) continue;
        if (IsCurrentCell(br.index, bc.index) || !IsSelected(br.index, bc.index)) continue;
        CRect rc(bc.pos, br.pos, bc.pos + bc.size, br.pos + br.size);
        DrawInvertCell(pDC, SubtractBorders(rc, LookupStyleRowCol(br.index, bc.index), TRUE));
      }

  // the current cell's frame
  if (!m_bPrinting && m_bCurrentCell && !rectCurrent.IsRectEmpty()) {
    CGXControl* c = GetCurrentCellControl();
    if (c && !c->IsActive())
      c->DrawCurrentCellFrame(pDC, SubtractBorders(rectCurrent, LookupStyleRowCol(m_nCurRow, m_nCurCol)));
  }
  // the selection frame and a drag fill's dotted frame (their features)
  if (!m_bPrinting && m_pExcelLikeFrameImp) m_pExcelLikeFrameImp->DrawExcelLikeFrame(this, pDC);
  if (!m_bPrinting && m_pExcelLikeFillImp) m_pExcelLikeFillImp->DrawFillFrame(this, pDC);
}

// ---- printing ----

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
  int mt = 0, ml = 0, mb = 0, mr = 0;
  if (CGXProperties* p = m_pParam->GetProperties()) p->GetMargins(mt, ml, mb, mr);
  m_rectPrint = CRect(ml, mt, (int)std::max<LONGLONG>(ml + 1, pageW - mr), (int)std::max<LONGLONG>(mt + 1, pageH - mb));
  m_aPrintPageRows.clear();
  DWORD rows = GetRowCount();
  LONGLONG avail = m_rectPrint.Height() - CalcSumOfRowHeights(0, GetFrozenRows());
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
  LONGLONG h = CalcSumOfRowHeights(0, GetFrozenRows()) +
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
