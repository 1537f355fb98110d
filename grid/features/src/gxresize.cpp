// Resizing rows and columns by dragging a header border: a line follows the
// mouse (inverted, or the drag-line window, or the headers previewed, or the
// grid resized live); the release stores the size with undo for the column,
// for every selected whole column, or as the default.  Below one pixel the
// column is hidden; a double click shows hidden neighbours again or gives
// the default size back.
#include <grid/gxctrl.h>
#include <grid/gxfeatures.h>
#include <platform/gdi.h>
#include <platform/paint.h>

#include <algorithm>

namespace {

// Fetches the tracking flags of the columns or of the rows. In the code below one of the bits 0x03
// has to be set for resizing, 0x01 makes a drag set the default size, 0x08 locks header rows or
// columns, 0x10, 0x20 and 0x40 switch off the mark, the line window and the inverted line, 0x80
// asks for the header preview and 0x100 for live resizing.
WORD Mode(CGXGridCore* g, BOOL bCols) {
  CGXGridParam* p = g->GetParam();
  return bCols ? p->m_wAllowTrackColWidth : p->m_wAllowTrackRowHeight;
}

// Inverting the same rectangle twice gives the old pixels back, so a line is erased by a second
// call with the rectangle it was drawn with.
void Invert(CGXGridCore* g, const CRect& r) {
  if (!g->GridWnd() || !g->GridWnd()->m_hWnd || r.IsRectEmpty()) return;
  CClientDC dc(g->GridWnd());
  dc.InvertRect(&r);
}

// Reads the size from the grid, not from the drag state, so the release calls it after
// RestoreStart has taken trial sizes back.
int CurrentSize(CGXGridCore* g, const GX_RESIZE_STATE& s) {
  return s.bCols ? g->GetColWidth(s.nCol) : g->GetRowHeight(s.nRow);
}

// Puts the size, hidden state and table entry of the start back.
void RestoreStart(CGXGridCore* g, const GX_RESIZE_STATE& s) {
  CGXGridParam* p = g->GetParam();
  if (s.bCols) {
    if (s.bHidden) g->StoreHideCol(s.nCol, TRUE);
    // A size with its own table entry at the start is written back. Without one the entry made by
    // StoreSize is removed, so the column does not keep an explicit width it did not have before.
    if (s.bExplicit) g->StoreColWidth(s.nCol, s.nStartSize);
    else p->m_ColWidths.RemoveKey(s.nCol);
  } else {
    if (s.bHidden) g->StoreHideRow(s.nRow, TRUE);
    if (s.bExplicit) g->StoreRowHeight(s.nRow, s.nStartSize);
    else p->m_RowHeights.RemoveKey(s.nRow);
  }
  g->ResetVisibleCaches();
}

// Writes a trial size straight into the grid's data; the drag takes it back with RestoreStart
// before the final size is applied. A size above 0 also shows a hidden column or row, and a
// negative one is stored as 0.
void StoreSize(CGXGridCore* g, const GX_RESIZE_STATE& s, int n) {
  if (s.bCols) {
    if (n > 0 && g->IsColHidden(s.nCol)) g->StoreHideCol(s.nCol, FALSE);
    g->StoreColWidth(s.nCol, std::max(n, 0));
  } else {
    if (n > 0 && g->IsRowHidden(s.nRow)) g->StoreHideRow(s.nRow, FALSE);
    g->StoreRowHeight(s.nRow, std::max(n, 0));
  }
  g->ResetVisibleCaches();
}

// The header strip of the tracked column (row), repainted at once.
void RepaintHeaders(CGXGridCore* g, const GX_RESIZE_STATE& s) {
  CRect grid = g->GetGridRect(), r;
  if (s.bCols) {
    r = g->CalcRectFromRowColRange(0, s.nCol, g->GetHeaderRows(), s.nCol, TRUE);
    // A new width shifts the columns after this one, so the strip runs on to the grid's right
    // edge.
    r.right = grid.right;
  } else {
    r = g->CalcRectFromRowColRange(s.nRow, 0, s.nRow, g->GetHeaderCols(), TRUE);
    r.bottom = grid.bottom;
  }
  g->InvalidateRect(&r, FALSE);
  // The paint has to happen now: in a preview MoveTo puts the start size back right after this
  // call, and a later paint would show that one.
  g->UpdateWindow();
}

}  // namespace

// ---- the mouse ----

BOOL CGXGridUserResizeCellsImp::OnLButtonDown(CGXGridCore* g, CPoint, UINT, int& ht, DWORD& nRow, DWORD& nCol) {
  if (!g->GetParam()) return FALSE;
  int mode = 0;
  // Mode 2 stands for a column and 1 for a row, here and in the tracking calls. The border of a
  // hidden column or row can be dragged as well.
  if ((ht == GX_VERTLINE || ht == GX_HIDDENCOL) && (Mode(g, TRUE) & 0x03)) mode = 2;
  else if ((ht == GX_HORZLINE || ht == GX_HIDDENROW) && (Mode(g, FALSE) & 0x03)) mode = 1;
  if (!mode) return FALSE;
  // The mouse is captured only if tracking really began. A refused start still returns TRUE from
  // here.
  if (g->OnStartTrackingResize(nRow, nCol, mode) && !g->HoldsCapture()) g->CaptureMouse();
  return TRUE;
}

namespace {
// The size the mouse gives: from the start line (the column's left, the
// row's top edge) to the point.
CSize SizeAt(const GX_RESIZE_STATE& s, CPoint pt) {
  // With the column's left edge at x 100 and the mouse at 160 the width is 60. Left of the edge
  // the result is negative, and MoveTo raises it to the minimum.
  return s.bCols ? CSize(pt.x - s.rectStart.left, 0) : CSize(0, pt.y - s.rectStart.top);
}
}  // namespace

BOOL CGXGridUserResizeCellsImp::OnMouseMove(CGXGridCore* g, CPoint pt, UINT) {
  GX_RESIZE_STATE& s = g->m_resize;
  if (!s.bTracking) return FALSE;
  CSize size = SizeAt(s, pt);
  g->OnMoveTrackingResize(s.nRow, s.nCol, s.bCols ? 2 : 1, size);
  return TRUE;
}

BOOL CGXGridUserResizeCellsImp::OnLButtonUp(CGXGridCore* g, CPoint pt, UINT) {
  GX_RESIZE_STATE& s = g->m_resize;
  if (!s.bTracking) return FALSE;
  CSize size = SizeAt(s, pt);
  g->OnEndTrackingResize(s.nRow, s.nCol, s.bCols ? 2 : 1, size);
  // The capture goes last. Once EndLine has cleared bTracking, a cancel arriving through the loss
  // of capture returns at once and cannot undo the new size.
  if (g->HoldsCapture()) ::ReleaseCapture();
  return TRUE;
}

// ---- tracking ----

BOOL CGXGridUserResizeCellsImp::OnStartTrackingResize(CGXGridCore* g, DWORD nRow, DWORD nCol, int nMode) {
  CGXGridParam* p = g->GetParam();
  if (!p || (nMode != 1 && nMode != 2)) return FALSE;
  GX_RESIZE_STATE& s = g->m_resize;
  const BOOL cols = nMode == 2;
  WORD mode = Mode(g, cols);
  if (cols) {
    if (nCol <= g->GetHeaderCols() && (mode & 0x08)) return FALSE;
    if (!g->CanUserResize() || !g->CanStartResizeCol(nCol)) return FALSE;
    // The other index is set to 0, so the state names the column by its header cell.
    nRow = 0;
  } else {
    if (nRow <= g->GetHeaderRows() && (mode & 0x08)) return FALSE;
    if (!g->CanUserResize() || !g->CanStartResizeRow(nRow)) return FALSE;
    nCol = 0;
  }
  // The whole state is replaced, so nothing of an earlier drag, such as bMoved or its line window,
  // carries over into this one.
  s = GX_RESIZE_STATE();
  s.bCols = cols;
  s.nRow = nRow;
  s.nCol = nCol;
  // Live resizing wins over the other displays: the preview, line window, inverted line and mark
  // are all switched off by it.
  s.bLive = (mode & 0x100) != 0;
  s.bPreview = (mode & 0x80) && !s.bLive;
  // the line window stands for a grid line: only where they are shown
  CGXProperties* props = p->GetProperties();
  const BOOL lines = props && (cols ? props->GetVertLines() : props->GetHorzLines());
  s.bLineWnd = lines && !(mode & 0x20) && !s.bLive;
  s.bInvert = !(mode & 0x40) && !s.bLive;
  s.bMark = !(mode & 0x10) && !s.bLive;
  CRect grid = g->GetGridRect();
  CRect cell = g->CalcRectFromRowColRange(cols ? 0 : nRow, cols ? nCol : 0, cols ? 0 : nRow, cols ? nCol : 0, TRUE);
  LONG units = 0;
  if (cols) {
    // Size, table entry and hidden state are noted before a trial size is stored, because
    // RestoreStart relies on them.
    s.nStartSize = g->GetColWidth(nCol);
    s.bExplicit = p->m_ColWidths.Lookup(nCol, units);
    s.bHidden = g->IsColHidden(nCol);
    // In a preview the line begins below the column headers. They are repainted while the line is
    // shown, which would wipe out its inverted pixels there, and the second inversion would then
    // leave a trace.
    int top = s.bPreview ? g->CalcRectFromRowColRange(0, 0, g->GetHeaderRows(), 0, TRUE).bottom : grid.top;
    int bottom = std::min<int>(
        grid.bottom, g->CalcRectFromRowColRange(g->GetLastVisibleRow(), 0, g->GetLastVisibleRow(), 0, TRUE).bottom);
    // Both are lines one pixel wide: rectStart at the column's left edge, from which sizes are
    // measured, and rectInitial at its right border. A column from 100 to 180 gives 100 to 101 and
    // 180 to 181.
    s.rectStart = CRect(cell.left, top, cell.left + 1, bottom);
    s.rectInitial = CRect(cell.right, top, cell.right + 1, bottom);
  } else {
    s.nStartSize = g->GetRowHeight(nRow);
    s.bExplicit = p->m_RowHeights.Lookup(nRow, units);
    s.bHidden = g->IsRowHidden(nRow);
    int left = s.bPreview ? g->CalcRectFromRowColRange(0, 0, 0, g->GetHeaderCols(), TRUE).right : grid.left;
    int right = std::min<int>(
        grid.right, g->CalcRectFromRowColRange(0, g->GetLastVisibleCol(), 0, g->GetLastVisibleCol(), TRUE).right);
    s.rectStart = CRect(left, cell.top, right, cell.top + 1);
    s.rectInitial = CRect(left, cell.bottom, right, cell.bottom + 1);
  }
  // While rectCurrent equals rectInitial the line has not been displaced and nothing is inverted.
  // MoveTo and EndLine both depend on this.
  s.rectCurrent = s.rectInitial;
  if (s.bLineWnd && g->GridWnd() && g->GridWnd()->m_hWnd) {
    // the grid draws it as its resize marker
    s.pLineWnd = std::make_unique<CGXDragLineWnd>(g);
    s.pLineWnd->m_nMarkerFlags = 1;
    s.pLineWnd->m_nMarkerType = cols ? 1 : 2;
    s.pLineWnd->CreateLine(g->GridWnd(), !cols, s.rectInitial);
  }
  s.bTracking = TRUE;
  if (s.bMark) g->InvalidateRect(&cell, FALSE);
  return TRUE;
}

// Row, column and mode are taken from the drag state, not from the arguments. Of the size just the
// part in the drag's direction counts.
void CGXGridUserResizeCellsImp::OnMoveTrackingResize(CGXGridCore* g, DWORD, DWORD, int, CSize& size) {
  GX_RESIZE_STATE& s = g->m_resize;
  if (!s.bTracking) return;
  MoveTo(g, s.bCols ? size.cx : size.cy);
}

// Turns a size into a place for the line, moves the line there and, when live or previewing, tries
// the size out. The release runs through here once more, so its final position obeys the same
// limits.
void CGXGridUserResizeCellsImp::MoveTo(CGXGridCore* g, int size) {
  GX_RESIZE_STATE& s = g->m_resize;
  s.bMoved = TRUE;
  // not below the parameter object's minimum width (height)
  CGXGridParam* p = g->GetParam();
  // With a minimum of 20 a size of 5 becomes 20; a negative minimum counts as 0.
  size = std::max(size, std::max(p ? (s.bCols ? p->m_nResizeSetting1 : p->m_nResizeSetting2) : 0, 0));
  // A refused size leaves the line at the last accepted place, and a release there uses that
  // place.
  if (s.bCols ? !g->CanChangeColWidth(s.nCol, size) : !g->CanChangeRowHeight(s.nRow, size)) return;
  CRect grid = g->GetGridRect();
  CRect next;
  if (s.bCols) {
    int x = s.rectStart.left + size;
    // Too close to the grid's right edge the line jumps back to the original border, which makes
    // the change 0. With the edge at 500 and a frame of 4, x has to be below 495.
    if (std::max<int>(x, s.rectStart.left) < grid.right - ::GetSystemMetrics(SM_CXFRAME) - 1)
      next = CRect(std::max<int>(x, s.rectStart.left), s.rectInitial.top, std::max<int>(x + 1, s.rectStart.right),
                   s.rectInitial.bottom);
    else next = s.rectInitial;
  } else {
    int y = s.rectStart.top + size;
    if (std::max<int>(y, s.rectStart.top) < grid.bottom - ::GetSystemMetrics(SM_CYFRAME) - 1)
      next = CRect(s.rectInitial.left, std::max<int>(y, s.rectStart.top), s.rectInitial.right,
                   std::max<int>(y + 1, s.rectStart.bottom));
    else next = s.rectInitial;
  }
  if (next == s.rectCurrent) return;
  if (s.bInvert) {
    // The old line is erased before the new one is drawn. The original border is skipped in both
    // steps because no inverted line is drawn there.
    if (s.rectCurrent != s.rectInitial) Invert(g, s.rectCurrent);
    if (next != s.rectInitial) Invert(g, next);
  }
  s.rectCurrent = next;
  if (s.pLineWnd) s.pLineWnd->MoveLine(next);
  // The change is measured from the original border, not from the previous move, so it does not
  // add up over many moves. A border at 180 moved to 200 turns a start size of 80 into 100.
  int delta = s.bCols ? next.left - s.rectInitial.left : next.top - s.rectInitial.top;
  int n = s.nStartSize + delta;
  if (s.bLive) {
    StoreSize(g, s, n);
    g->Redraw(GX_UPDATENOW);
  } else if (s.bPreview) {
    // The trial size lasts just long enough to repaint the headers. With the start size back in
    // place, the cells keep being painted at their old sizes during the drag.
    StoreSize(g, s, n);
    RepaintHeaders(g, s);
    RestoreStart(g, s);
  }
}

// Shared by release and cancel. It takes the line off the screen before the grid is redrawn, but
// keeps rectCurrent, from which the release still computes the change.
void CGXGridUserResizeCellsImp::EndLine(CGXGridCore* g) {
  GX_RESIZE_STATE& s = g->m_resize;
  s.bTracking = FALSE;
  s.pLineWnd.reset();
  if (s.bInvert && s.rectCurrent != s.rectInitial) Invert(g, s.rectCurrent);
}

void CGXGridUserResizeCellsImp::OnEndTrackingResize(CGXGridCore* g, DWORD, DWORD, int, CSize& size) {
  GX_RESIZE_STATE& s = g->m_resize;
  CGXGridParam* p = g->GetParam();
  if (!s.bTracking || !p) return;
  // Without a mouse move the line stays on the original border, so a mere click on it changes no
  // size.
  if (s.bMoved) MoveTo(g, s.bCols ? size.cx : size.cy);
  EndLine(g);
  UINT f = GX_UPDATENOW;
  if (s.bLive || s.bPreview) {
    // The start values have to be back before Apply runs, so that the size change, and with it the
    // undo, starts from the old size and not from a trial one.
    RestoreStart(g, s);
    if (s.bLive) f = GX_INVALIDATE;
  }
  int delta = s.bCols ? s.rectCurrent.left - s.rectInitial.left : s.rectCurrent.top - s.rectInitial.top;
  BOOL apply =
      s.bCols ? g->CanApplyColWidth(s.nCol, s.nStartSize + delta) : g->CanApplyRowHeight(s.nRow, s.nStartSize + delta);
  // A shift of a single pixel either way counts as no resize: 180 to 181 is dropped, 180 to 182 is
  // applied.
  if (apply && std::abs(delta) > 1 && s.bMoved) {
    int n = CurrentSize(g, s) + delta;
    // A hidden column takes up no room on the screen, so the dragged distance itself is its new
    // size and nothing is added to it.
    if (s.bHidden) n = delta;
    Apply(g, n, f);
  } else {
    g->Redraw(f);
  }
  g->UpdateWindow();
  if (s.bCols) g->ScrollCellInView(g->GetTopRow(), std::max<DWORD>(s.nCol, 1), GX_UPDATENOW, FALSE);
  else g->ScrollCellInView(std::max<DWORD>(s.nRow, 1), g->GetLeftCol(), GX_UPDATENOW, FALSE);
  g->UpdateScrollbars(TRUE, FALSE);
  // the cell being edited shows itself at its new size
  CWnd* w = g->GridWnd();
  if (w && ::GetFocus() == w->m_hWnd && g->IsCurrentCell())
    if (CGXControl* c = g->GetCurrentCellControl(); c && c->IsActive()) c->Refresh();
  g->UpdateScrollbars(TRUE, FALSE);
}

// Chooses what the new size applies to. Flag 0x01 or a selected whole table sets the default size,
// a column inside the selection resizes the selected ones, and otherwise the dragged one alone
// changes. Index 0 is treated as a single one in each case.
void CGXGridUserResizeCellsImp::Apply(CGXGridCore* g, int n, UINT f) {
  GX_RESIZE_STATE& s = g->m_resize;
  CGXGridParam* p = g->GetParam();
  DWORD index = s.bCols ? s.nCol : s.nRow;
  WORD mode = Mode(g, s.bCols);
  BOOL inSel = s.bCols ? p->m_SelRects.IsCellInList(0, index) : p->m_SelRects.IsCellInList(index, 0);
  auto setDefault = [&] {
    if (n < 1) return;
    if (s.bCols) g->SetDefaultColWidth(n, f, 0);
    else g->SetDefaultRowHeight(n, f, 0);
  };
  auto setRange = [&](DWORD a, DWORD b) {
    // A size below 1 hides the range instead of storing the size; setDefault ignores such a size.
    if (n < 1) {
      if (s.bCols) g->HideCols(a, b, TRUE, f, 0);
      else g->HideRows(a, b, TRUE, f, 0);
    } else if (s.bCols) {
      g->SetColWidth(a, b, n, nullptr, f, 0);
    } else {
      g->SetRowHeight(a, b, n, nullptr, f, 0);
    }
  };
  if (index > 0 && (mode & 0x01)) {
    setDefault();
  } else if (index > 0 && inSel) {
    POSITION head = p->m_SelRects.GetHeadPosition();
    if (head && p->m_SelRects.GetRange(head)->IsTable()) {
      setDefault();
    } else {
      CDWordArray a, b;
      if (s.bCols) p->m_SelRects.GetColArray(g->GetColCount(), a, b, TRUE);
      else p->m_SelRects.GetRowArray(g->GetRowCount(), a, b, TRUE);
      CString name;
      // The transaction joins the changes of the ranges, so one undo takes them back together.
      g->BeginTrans(name);
      for (INT_PTR k = a.GetSize(); k-- > 0;) setRange(a[k], b[k]);
      g->CommitTrans();
    }
  } else {
    // A hidden one is shown at size 0 first: the size change then records
    // 0 as the size its undo gives back, and the column (row) is out of
    // sight again after the undo.
    if (n >= 1 && (s.bCols ? g->IsColHidden(index) : g->IsRowHidden(index))) {
      if (!s.bCols) {
        g->StoreHideRow(index, FALSE);
        g->StoreRowHeight(index, 0);
      } else if (g->GetMergeCellsMode()) {
        g->StoreColWidth(index, 0);
        g->HideCols(index, index, FALSE, f, 0);
      } else {
        g->StoreHideCol(index, FALSE);
        g->StoreColWidth(index, 0);
      }
    }
    setRange(index, index);
  }
}

void CGXGridUserResizeCellsImp::OnCancelTrackingResize(CGXGridCore* g) {
  GX_RESIZE_STATE& s = g->m_resize;
  if (!s.bTracking) return;
  EndLine(g);
  // Stored trial sizes are undone and the grid is redrawn; after a preview the headers still show
  // the trial size. A drag that just marked the header cell needs no more than that cell
  // repainted.
  if (s.bLive || s.bPreview) {
    RestoreStart(g, s);
    g->Redraw(GX_UPDATENOW);
  } else if (s.bMark) {
    g->RedrawRowCol(s.bCols ? 0 : s.nRow, s.bCols ? s.nCol : 0);
  }
}

BOOL CGXGridUserResizeCellsImp::OnLButtonDblClk(CGXGridCore* g, int nHitState, DWORD nRow, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  BOOL cols = nHitState == GX_VERTLINE;
  if (!p || (nHitState != GX_VERTLINE && nHitState != GX_HORZLINE)) return FALSE;
  if (!(Mode(g, cols) & 0x03) || !g->CanUserResize()) return FALSE;
  DWORD index = cols ? nCol : nRow, count = cols ? g->GetColCount() : g->GetRowCount();
  auto hidden = [&](DWORD i) { return cols ? g->IsColHidden(i) : g->IsRowHidden(i); };
  auto show = [&](DWORD a, DWORD b) {
    if (cols) g->HideCols(a, b, FALSE, GX_UPDATENOW, 0);
    else g->HideRows(a, b, FALSE, GX_UPDATENOW, 0);
  };
  auto setDefault = [&](DWORD a, DWORD b) {
    // The size -1 asks for the default size instead of an explicit one.
    if (cols) g->SetColWidth(a, b, -1, nullptr, GX_UPDATENOW, 0);
    else g->SetRowHeight(a, b, -1, nullptr, GX_UPDATENOW, 0);
  };
  if (!(index > 0 && (Mode(g, cols) & 0x01))) {
    // Looks for a hidden neighbour at the border or right after it. With columns 4 and 5 hidden, a
    // double click on the border of 3 finds 4, widens the run to 5 and shows both. The run does
    // not reach down to index 0.
    BOOL here = index > 0 && hidden(index), next = index < count && hidden(index + 1);
    if (here || next) {
      DWORD first = here ? index : index + 1, last = first;
      while (first > 1 && hidden(first - 1)) --first;
      while (last < count && hidden(last + 1)) ++last;
      show(first, last);
      return TRUE;
    }
  }
  BOOL inSel = cols ? p->m_SelRects.IsCellInList(0, index) : p->m_SelRects.IsCellInList(index, 0);
  POSITION head = p->m_SelRects.GetHeadPosition();
  // Outside the selection, on the header itself or with the whole table selected, just the clicked
  // column or row gets its default size back.
  if (index == 0 || !inSel || (head && p->m_SelRects.GetRange(head)->IsTable())) {
    setDefault(index, index);
    return TRUE;
  }
  CDWordArray a, b;
  if (cols) p->m_SelRects.GetColArray(count, a, b, TRUE);
  else p->m_SelRects.GetRowArray(count, a, b, TRUE);
  for (INT_PTR k = a.GetSize(); k-- > 0;) {
    // The first index of a selected range decides for the whole range: if it is hidden the range
    // is shown, otherwise it gets the default size.
    if (hidden(a[k])) show(a[k], b[k]);
    else setDefault(a[k], b[k]);
  }
  return TRUE;
}
