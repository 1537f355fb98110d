// The selection frame (a thick inverted frame around the last selected
// range, the fill handle at a corner) and drag fill (the handle dragged
// repeats the source cells into the cells the dotted frame was widened over,
// or clears what it was shrunk from; one undo step).
#include <grid/gxfeatures.h>
#include <grid/gxformulasheet.h>
#include <platform/gdi.h>

#include <algorithm>

namespace {

constexpr int kHandle = 3;          // half the fill handle's side
constexpr WORD kFillDrag = 0x0200;  // the mouse-action bit of a fill drag

BOOL FrameOn(CGXGridCore* g) { return g->GetParam() && g->GetParam()->m_bExcelLikeCurrentCell; }

// The range's rectangle on screen, or empty when it is not visible.
CRect VisibleRect(CGXGridCore* g, const CGXCellRange& r) {
  if (!r.IsValid()) return CRect();
  CRect rect = g->CalcRectFromRowColRange(r.top, r.left, r.bottom, r.right, TRUE);
  CRect grid = g->GetGridRect(), out;
  out.IntersectRect(&rect, &grid);
  return rect;
}

CPoint HandleCenter(const CRect& rect, int code) {
  switch (code) {
    case 2: return CPoint(rect.left, rect.bottom - 1);
    case 7: return CPoint(rect.right - 1, rect.top);
    default: return CPoint(rect.right - 1, rect.bottom - 1);
  }
}

void InvalidateFrame(CGXGridCore* g, const CGXCellRange& r) {
  CRect rect = VisibleRect(g, r);
  if (rect.IsRectEmpty()) return;
  rect.InflateRect(kHandle + 2, kHandle + 2);
  g->InvalidateRect(&rect, FALSE);
}

}  // namespace

// ---- the frame ----

// The frame is drawn by the paint passes (inverted over freshly painted
// cells): a change of the frame repaints the areas of the old and the new.
void CGXGridExcelLikeFrameImp::UpdateExcelLikeFrame(CGXGridCore* g, CDC*, BOOL bErase, const CGXCellRange* pRange) {
  if (!FrameOn(g) || g->m_bFrameLocked) return;
  if (bErase && g->m_rangeFrame.IsValid()) InvalidateFrame(g, g->m_rangeFrame);
  g->m_rangeFrame = CGXCellRange();
  if (!pRange || !pRange->IsValid()) return;
  CGXCellRange r = *pRange;
  g->m_nFrameHandle = r.IsCols() ? 7 : r.IsRows() ? 2 : 0;
  r.ExpandToCells(g->GetHeaderRows() + 1, g->GetHeaderCols() + 1, g->GetRowCount(), g->GetColCount());
  g->m_rangeFrame = r;
  InvalidateFrame(g, r);
}

BOOL CGXGridExcelLikeFrameImp::LockExcelLikeFrame(CGXGridCore* g, BOOL bLock) {
  if (!FrameOn(g)) return FALSE;
  BOOL old = g->m_bFrameLocked;
  if (!old == !bLock) return old;
  if (bLock) {
    UpdateExcelLikeFrame(g, nullptr, TRUE, nullptr);
    g->m_bFrameLocked = TRUE;
  } else {
    g->m_bFrameLocked = FALSE;
    CGXRangeList& l = g->GetParam()->m_SelRects;
    UpdateExcelLikeFrame(g, nullptr, FALSE, l.IsEmpty() ? nullptr : l.GetRange(l.GetTailPosition()));
  }
  return old;
}

// The frame of the range in each of the four panes it reaches: frozen rows
// and columns (with the headers) and the scrollable rest, split at the size
// of the frozen rows and columns.
namespace {

// The frame of a range in each of the four panes it reaches: frozen rows
// and columns (with the headers) and the scrollable rest, split at the size
// of the frozen rows and columns.  piece(pane, frame, top edge shown, left
// edge shown) gets, for each, the pane's rectangle and the range's
// rectangle measured in that pane, its sides outside the pane well beyond
// the pane's edges.
template <class Piece>
void ForEachFramePane(CGXGridCore* g, const CGXCellRange& r, Piece&& piece) {
  const CRect grid = g->GetGridRect();
  struct Axis {
    DWORD frozen, first, last;  // frozen count, first and last scrollable shown
    LONG start, split, end;     // the grid's edge, the split, the far edge
  };
  auto axis = [&](BOOL bRows) {
    Axis a;
    a.frozen = bRows ? g->GetFrozenRows() : g->GetFrozenCols();
    a.first = bRows ? g->GetTopRow() : g->GetLeftCol();
    a.last = bRows ? g->CalcBottomRowFromRect(grid) : g->CalcRightColFromRect(grid);
    a.start = bRows ? grid.top : grid.left;
    a.end = bRows ? grid.bottom : grid.right;
    LONGLONG frozen = bRows ? g->CalcSumOfRowHeights(0, a.frozen, a.end - a.start)
                            : g->CalcSumOfColWidths(0, a.frozen, a.end - a.start);
    a.split = LONG(std::min<LONGLONG>(a.start + frozen, a.end));
    return a;
  };
  const Axis rows = axis(TRUE), cols = axis(FALSE);
  // the position of the leading edge of row (column) n in a pane; rows far
  // outside the pane are placed well beyond its edges
  auto edge = [&](const Axis& a, BOOL bRows, BOOL bFrozenPane, DWORD n) -> LONG {
    auto sum = [&](DWORD from, DWORD to) {
      return from > to ? 0
             : bRows   ? g->CalcSumOfRowHeights(from, to, 1 << 20)
                       : g->CalcSumOfColWidths(from, to, 1 << 20);
    };
    if (bFrozenPane) {
      if (n > a.frozen + 1) return a.split + 64;
      return LONG(a.start + sum(0, n - 1));
    }
    if (n < a.first) return LONG(a.split - sum(n + 64 < a.first ? a.first - 64 : n, a.first - 1) - 8);
    if (n > a.last + 1) return a.end + 64;
    return LONG(a.split + sum(a.first, n - 1));
  };
  // the panes a side of the range reaches: 0 frozen, 1 scrollable.  A range
  // that ends just before the first row (column) shown still has its far
  // edge there, on the split: its pixels scrolled there from where the row
  // (column) was shown stay as a repaint draws them.
  auto reaches = [&](const Axis& a, DWORD lo, DWORD hi, int pane) {
    return pane == 0 ? lo <= a.frozen : hi > a.frozen && ULONGLONG(hi) + 1 >= a.first && lo <= a.last;
  };
  for (int pr = 0; pr < 2; ++pr)
    for (int pc = 0; pc < 2; ++pc) {
      if (!reaches(rows, r.top, r.bottom, pr) || !reaches(cols, r.left, r.right, pc)) continue;
      CRect pane(pc ? cols.split : cols.start, pr ? rows.split : rows.start, pc ? cols.end : cols.split,
                 pr ? rows.end : rows.split);
      if (pane.IsRectEmpty()) continue;
      CRect frame(edge(cols, FALSE, !pc, r.left), edge(rows, TRUE, !pr, r.top), edge(cols, FALSE, !pc, r.right + 1),
                  edge(rows, TRUE, !pr, r.bottom + 1));
      piece(pane, frame, pr ? r.top >= rows.first : r.top <= rows.frozen,
            pc ? r.left >= cols.first : r.left <= cols.frozen);
    }
}

}  // namespace

void CGXGridExcelLikeFrameImp::DrawExcelLikeFrame(CGXGridCore* g, CDC* pDC, const CGXCellRange& range, int nHandle,
                                                  BOOL bHandleOnly) {
  if (!FrameOn(g) || g->m_bFrameLocked || !range.IsValid() || g->IsPrinting() || !pDC) return;
  if (g->GetParam()->m_bLockRedraw) return;
  ForEachFramePane(g, range, [&](const CRect& pane, const CRect& frame, BOOL top, BOOL left) {
    g->DrawFramePiece(pDC, pane, frame, top, left, nHandle, bHandleOnly);
  });
}

// Only the handle of a frame of whole rows or columns goes, inverted away
// where it shows; the next paint of its place draws it again.
void CGXGridExcelLikeFrameImp::HideExcelLikeFrame(CGXGridCore* g) {
  if (!FrameOn(g) || g->m_bFrameLocked || !g->m_rangeFrame.IsValid() || g->m_nFrameHandle == 0) return;
  const BOOL held = g->HasGridDC();
  CDC* pDC = g->GetGridDC();
  if (!pDC) return;
  const int saved = pDC->SaveDC();
  g->DrawExcelLikeFrame(pDC, g->m_rangeFrame, g->m_nFrameHandle, TRUE);
  pDC->RestoreDC(saved);
  if (!held) g->ReleaseGridDC();
}

BOOL CGXGridExcelLikeFrameImp::DrawFramePiece(CGXGridCore* g, CDC* pDC, const CRect& pane, const CRect& F, BOOL bTop,
                                              BOOL bLeft, int nHandle, BOOL bHandleOnly) {
  BOOL result = FALSE;
  auto invert = [&](int l, int t, int r, int b) {
    CRect strip(l, t, r, b), clipped;
    if (!clipped.IntersectRect(&strip, &pane)) return;
    pDC->InvertRect(&clipped);
    result = TRUE;
  };
  const BOOL lines = g->GetParam() && g->GetParam()->m_bGridLinesBottomRight;
  int L = F.left, T = F.top, R = F.right, B = F.bottom;
  if (lines) ++L, ++T, ++R, ++B;
  if (!bHandleOnly) {
    if (bTop) {
      invert(L - 1, T - 1, R + 2, lines ? T + 1 : T);
      invert(L + 2, T + 2, R - 2, T + 3);
    } else if (bLeft && T < B) {
      invert(L + 2, T, L + 3, T + 3);
      invert(R - 2, T, R - 1, T + 1);
    }
    if (bLeft) {
      if (lines) invert(L - 1, T + 1, L + 1, B + 2);
      else invert(L - 1, T, L, B + 2);
      invert(L + 2, T + 3, L + 3, B - 2);
    } else if (bTop && L < R) {
      invert(L, B - 2, L + 2, B - 1);
      invert(L, T + 2, L + 2, T + 3);
    }
    if (lines) {
      invert(L + 1, B + 1, R + 1, B + 2);
      invert(R + 1, T + 1, R + 2, B + 2);
    } else {
      invert(L, B, R, B + 2);
      invert(R, T, R + 2, B + 2);
    }
    invert(L + 2, B - 2, R - 2, B - 1);
    invert(R - 2, bTop ? T + 2 : T + 1, R - 1, B - 1);
  }
  switch (nHandle) {
    case 2:
      invert(L + 2, B - 1, L + 7, B + 2);
      invert(L + 3, B - 3, L + 7, B - 2);
      invert(L + 1, B - 2, L + 6, B + 3);
      invert(L + 1, B + 2, L + 2, B + 3);
      break;
    case 7:
      invert(R - 1, T + 2, R + 2, T + 7);
      invert(R - 3, T + 3, R - 2, T + 7);
      invert(R - 2, T + 1, R + 3, T + 6);
      invert(R + 2, T + 1, R + 3, T + 2);
      break;
    default:
      invert(R - 1, B - 2, R + 2, B + 3);
      invert(R - 2, B - 1, R + 3, B + 2);
      invert(R + 2, B + 2, R + 3, B + 3);
      break;
  }
  return result;
}

int CGXGridExcelLikeFrameImp::HitTestFrame(CGXGridCore* g, CPoint pt) {
  if (!FrameOn(g) || !g->GetParam()->m_bDragFill || !g->m_rangeFrame.IsValid() || g->m_bFrameLocked) return 0;
  CRect rect = VisibleRect(g, g->m_rangeFrame);
  if (rect.IsRectEmpty()) return 0;
  CPoint h = HandleCenter(rect, g->m_nFrameHandle);
  return std::abs(pt.x - h.x) <= kHandle + 1 && std::abs(pt.y - h.y) <= kHandle + 1 ? GX_FILLHANDLEHIT : 0;
}

// ---- drag fill ----

BOOL CGXGridExcelLikeFillImp::OnLButtonDown(CGXGridCore* g, CPoint pt, UINT flags, int, DWORD nRow, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  if (!p || !p->m_bDragFill) return FALSE;
  // the handle reaches over the cells beside its range: pressed there, no
  // range holds the cell, and the press ends (the grid cancels its mouse
  // mode) instead of selecting that cell
  POSITION pos = p->m_SelRects.FindRange(nRow, nCol);
  if (!pos) AfxThrowInvalidArgException();
  CGXCellRange source = *p->m_SelRects.GetRange(pos);
  // a handle in the frozen rows or columns, a whole-rows, whole-columns or
  // table selection, or a grid that says no: no drag
  if (nRow < g->GetTopRow() || nCol < g->GetLeftCol() || !source.IsCells()) return FALSE;
  if (!g->CanStartExcelLikeFill(source, flags, pt)) return FALSE;
  g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
  g->m_wMouseActionFlags |= kFillDrag;
  g->m_rangeFillSource = source;
  g->m_rangeFillTarget = CGXCellRange();
  return TRUE;
}

void CGXGridExcelLikeFillImp::OnMouseMove(CGXGridCore* g, CPoint pt, UINT, DWORD row, DWORD col) {
  const CGXCellRange& s = g->m_rangeFillSource;
  if (!(g->m_wMouseActionFlags & kFillDrag) || !s.IsValid()) return;
  // the source's rectangle as if nothing of it were scrolled out: the part
  // shown, its edges before the first row (column) shown moved back by the
  // rows (columns) scrolled out
  const DWORD top = g->GetTopRow(), leftCol = g->GetLeftCol();
  CRect src = g->CalcRectFromRowColRange(std::max(s.top, top), std::max(s.left, leftCol), std::max(s.bottom, top),
                                         std::max(s.right, leftCol), TRUE);
  LONGLONG L = src.left, T = src.top, R = src.right, B = src.bottom;
  if (s.top < top) T -= g->CalcSumOfRowHeights(s.top, top - 1);
  if (s.bottom < top) B -= g->CalcSumOfRowHeights(s.bottom, top - 1);
  if (s.left < leftCol) L -= g->CalcSumOfColWidths(s.left, leftCol - 1);
  if (s.right < leftCol) R -= g->CalcSumOfColWidths(s.right, leftCol - 1);
  const LONGLONG x = pt.x, y = pt.y;
  enum { up, down, left, right, inside } dir;
  if (x > R) {
    if (y > T + (B - T) / 2) dir = x - R > y - B ? right : down;
    else dir = x - R <= T - y ? up : right;
  } else if (x < L) {
    if (y > T + (B - T) / 2) dir = L - x <= y - B ? down : left;
    else dir = L - x > T - y ? left : up;
  } else {
    dir = y < T ? up : y > B ? down : inside;
  }
  CRect cell = g->CalcCellRect(row, col);
  CGXCellRange t;
  switch (dir) {
    case up: t.SetCells(y >= cell.bottom - cell.Height() / 2 ? row + 1 : row, s.left, s.bottom, s.right); break;
    case down: t.SetCells(s.top, s.left, y <= cell.bottom - cell.Height() / 2 ? row - 1 : row, s.right); break;
    case left: t.SetCells(s.top, x >= cell.right - cell.Width() / 2 ? col + 1 : col, s.bottom, s.right); break;
    case right: t.SetCells(s.top, s.left, s.bottom, x <= cell.left + cell.Width() / 2 ? col - 1 : col); break;
    case inside:
      if (s.bottom - row > s.right - col) t.SetCells(s.top, s.left, std::max(row, s.top), s.right);
      else t.SetCells(s.top, s.left, s.bottom, std::max(col, s.left));
      break;
  }
  if (t.top > t.bottom) std::swap(t.top, t.bottom);
  if (t.left > t.right) std::swap(t.left, t.right);
  DrawFillFrame(g, t, TRUE, TRUE);
}

// Called also while the window scrolls, the new top row or left column
// already set: the frame's place is only marked for repainting (the mark
// moves with the scrolled pixels), not painted here.
void CGXGridExcelLikeFillImp::HideFillFrame(CGXGridCore* g) {
  InvalidateFrame(g, g->m_rangeFillTarget);
  g->m_rangeFillTarget = CGXCellRange();
}

void CGXGridExcelLikeFillImp::DrawFillFrame(CGXGridCore* g, const CGXCellRange& range, BOOL bErase, BOOL bDraw) {
  CGXCellRange& shown = g->m_rangeFillTarget;
  if (bErase && bDraw && range == shown) return;
  // a target the grid refuses shows no frame (and fills nothing)
  if (bDraw && range.IsValid() && !g->CanExcelLikeFillRange(range, g->m_rangeFillSource)) {
    DrawFillFrame(g, range, TRUE, FALSE);
    return;
  }
  BOOL changed = FALSE;
  if (bErase && shown.IsValid()) {
    InvalidateFrame(g, shown);
    shown = CGXCellRange();
    changed = TRUE;
  }
  if (bDraw && range.IsValid() && !(range == shown)) {
    InvalidateFrame(g, shown);
    shown = range;
    InvalidateFrame(g, shown);
    changed = TRUE;
  }
  if (changed) g->UpdateWindow();
}

void CGXGridExcelLikeFillImp::OnLButtonUp(CGXGridCore* g, CPoint, UINT) {
  if (!(g->m_wMouseActionFlags & kFillDrag)) return;
  CGXCellRange source = g->m_rangeFillSource, target = g->m_rangeFillTarget;
  DrawFillFrame(g, CGXCellRange(), TRUE, FALSE);
  g->m_rangeFillSource = CGXCellRange();
  g->m_wMouseActionFlags &= WORD(~kFillDrag);
  if (!source.IsValid() || !target.IsValid()) return;
  g->SetSelection(nullptr);
  g->ExcelLikeFillCells(target, source);
  g->SelectExcelLikeFillRange(target);
  g->RefreshViews(TRUE, nullptr, TRUE);
}

void CGXGridExcelLikeFillImp::SelectFilledRange(CGXGridCore* g, const CGXCellRange& range) {
  g->SelectRange(range, TRUE, TRUE);
}

void CGXGridExcelLikeFillImp::FillCells(CGXGridCore* g, const CGXCellRange& s, const CGXCellRange& t) {
  CGXGridParam* p = g->GetParam();
  if (!p || (s.top == t.top && s.left == t.left && s.bottom == t.bottom && s.right == t.right)) return;
  BOOL styles = (p->m_bDragFill & 2) != 0, values = (p->m_bDragFill & 1) != 0;
  if (!styles && !values) return;
  g->BeginTrans(nullptr);
  ULONGLONG srcRows = ULONGLONG(s.bottom) - s.top + 1, srcCols = ULONGLONG(s.right) - s.left + 1;
  ULONGLONG dstRows = ULONGLONG(t.bottom) - t.top + 1, dstCols = ULONGLONG(t.right) - t.left + 1;
  auto copyCell = [&](DWORD fromRow, DWORD fromCol, DWORD row, DWORD col) {
    if (styles) {
      CGXStyle style;
      g->ComposeStyleRowCol(fromRow, fromCol, &style, FALSE);
      GXKeepEveryDigit(p->GetData(), fromRow, fromCol, style);
      g->SetStyleRange(CGXCellRange(row, col), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
    } else {
      g->SetControlTextRowCol(row, col, g->GetCellCopyText(fromRow, fromCol), GX_UPDATENOW, nullptr);
    }
  };
  if (dstRows < srcRows) {
    g->ClearCellsRange(CGXCellRange(t.bottom + 1, t.left, s.bottom, t.right), styles);
  } else if (srcCols > dstCols) {
    g->ClearCellsRange(CGXCellRange(t.top, t.right + 1, s.bottom, s.right), styles);
  } else if (srcCols == dstCols) {
    DWORD first = t.bottom > s.bottom ? s.bottom + 1 : t.top, last = t.bottom > s.bottom ? t.bottom : s.top - 1;
    DWORD from = s.top;
    for (ULONGLONG row = first; row <= last; ++row) {
      for (ULONGLONG col = s.left; col <= s.right; ++col) copyCell(from, DWORD(col), DWORD(row), DWORD(col));
      from = from == s.bottom ? s.top : from + 1;
    }
  } else {
    DWORD first = t.right > s.right ? s.right + 1 : t.left, last = t.right > s.right ? t.right : s.left - 1;
    DWORD from = s.left;
    for (ULONGLONG col = first; col <= last; ++col) {
      for (ULONGLONG row = s.top; row <= s.bottom; ++row) copyCell(DWORD(row), from, DWORD(row), DWORD(col));
      from = from == s.right ? s.left : from + 1;
    }
  }
  g->CommitTrans();
}

void CGXGridExcelLikeFillImp::PaintFillFrame(CGXGridCore* g, CDC* pDC) {
  if (!g->m_rangeFillTarget.IsValid() || g->IsPrinting()) return;
  // pane by pane, as the selection frame: what a scroll carries of the
  // dotted frame is what a repaint draws
  ForEachFramePane(g, g->m_rangeFillTarget, [&](const CRect& pane, CRect frame, BOOL, BOOL) {
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&pane);
    pDC->DrawFocusRect(&frame);
    frame.DeflateRect(1, 1);
    pDC->DrawFocusRect(&frame);
    pDC->RestoreDC(saved);
  });
}
