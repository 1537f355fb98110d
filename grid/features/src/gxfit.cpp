// Fitting rows and columns to their contents: each cell's control measures
// what it needs; the sizes are set in one undo step, within what the window
// can show.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <platform/gdi.h>

#include <algorithm>
#include <optional>

namespace {

// The room the sizes are kept within: the grid's rectangle; while the grid
// window has no size yet (not shown), its parent's client area, else that
// of its first child, else a large square.
CRect FitSpace(CGXGridCore* g, BOOL bRows) {
  CRect space = g->GetGridRect();
  auto none = [&] { return (bRows ? space.Height() : space.Width()) <= 0; };
  if (!none()) return space;
  CWnd* wnd = g->GridWnd();
  CWnd* other = !wnd || !wnd->m_hWnd ? nullptr : wnd->GetParent() ? wnd->GetParent() : wnd->GetTopWindow();
  if (other && other->m_hWnd) other->GetClientRect(&space);
  if (none()) space = CRect(0, 0, 0x7FFF, 0x7FFF);
  return space;
}

}  // namespace

BOOL CGXGridResizeToFitImp::Fit(CGXGridCore* g, BOOL bRows, const CGXCellRange& input, BOOL bBlocks, UINT flags) {
  CGXGridParam* p = g->GetParam();
  if (!p || !input.IsValid()) return FALSE;
  // measured as the grid paints: on its window's device context, prepared
  // by the grid, with the standard font (a memory one before the window
  // exists)
  CWnd* wnd = g->GridWnd();
  std::optional<CClientDC> client;
  CDC memory;
  if (wnd && wnd->m_hWnd) client.emplace(wnd);
  else if (!memory.CreateCompatibleDC(nullptr)) return FALSE;
  CDC& dc = client ? static_cast<CDC&>(*client) : memory;
  g->OnPrepareDC(&dc, nullptr);
  // the standard font as an object of its own: the grid may drop its cached
  // fonts while sizes are set
  CFont standard;
  if (g->GetStandardStyle().Has(CGXStyle::incFont)) {
    CGXFont f(g->GetStandardStyle().GetFont());
    if (int zoom = g->GetZoom(); zoom != 100) f.SetSize(std::max(1.0, f.GetSize() * zoom / 100.0));
    LOGFONT lf{};
    f.GetLogFontInto(lf);
    standard.CreateFontIndirect(&lf);
  }
  const HGDIOBJ oldFont = standard.m_hObject ? ::SelectObject(dc.m_hDC, standard.m_hObject) : nullptr;
  struct FontBack {
    HDC dc;
    HGDIOBJ old;
    ~FontBack() {
      if (old) ::SelectObject(dc, old);
    }
  } fontBack{dc.m_hDC, oldFont};
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  CGXCellRange range = input;
  range.ExpandToCells(0, 0, nRows, nCols);
  range.bottom = std::min(range.bottom, nRows);
  range.right = std::min(range.right, nCols);
  if (range.top > range.bottom || range.left > range.right) return FALSE;
  // the merged and floating areas of the range as they are now
  g->EvalMergeCells(range);
  g->EvalFloatCells(range);
  CString name;
  name.LoadString(bRows ? 20172 : 20173);
  CGXLongOperation theOp;
  theOp.SetStatusText(name, TRUE);
  g->BeginTrans(name);
  const CRect space = FitSpace(g, bRows);
  LONGLONG spaceSize = bRows ? space.Height() : space.Width();
  DWORD outerFirst = bRows ? range.top : range.left, outerLast = bRows ? range.bottom : range.right;
  DWORD innerFirst = bRows ? range.left : range.top, innerLast = bRows ? range.right : range.bottom;
  DWORD frozen = bRows ? g->GetFrozenRows() : g->GetFrozenCols();
  // the rows (columns) above one that never scroll away, measured no further
  // than the space (all of a grid's rows may be frozen)
  auto sumSizes = [&](DWORD a, DWORD b) {
    const LONGLONG bound = std::max<LONGLONG>(1, spaceSize);
    return bRows ? g->CalcSumOfRowHeights(a, b, bound) : g->CalcSumOfColWidths(a, b, bound);
  };
  BOOL abort = FALSE;
  // whatever is thrown on the way takes back the sizes set so far
  try {
    for (ULONGLONG o = outerFirst; o <= outerLast && !abort; ++o) {
      LONGLONG limit = o == 0 ? spaceSize - 1 : spaceSize - sumSizes(0, o <= frozen ? DWORD(o - 1) : frozen) - 1;
      limit = std::max<LONGLONG>(limit, 0);
      int m = 0;
      for (ULONGLONG i = innerFirst; i <= innerLast; ++i) {
        DWORD r = bRows ? DWORD(o) : DWORD(i), c = bRows ? DWORD(i) : DWORD(o);
        CGXCellRange block;
        DWORD mr = r, mc = c;
        LONGLONG above = 0;
        if (g->GetSpannedCellsRowCol(r, c, block)) {
          DWORD next = bRows ? block.right : block.bottom;
          // a block counts once, at its last row (column), with the sizes of
          // its other rows (columns) taken off
          BOOL counts =
              bBlocks &&
              (bRows ? c == block.left && r == block.bottom && block.top >= range.top && block.right <= range.right
                     : r == block.top && c == block.right && block.left >= range.left && block.bottom <= range.bottom);
          i = std::max<ULONGLONG>(i, next);
          if (!counts) continue;
          mr = block.top;
          mc = block.left;
          above = bRows ? (block.top < r ? g->CalcSumOfRowHeights(block.top, r - 1) : 0)
                        : (block.left < c ? g->CalcSumOfColWidths(block.left, c - 1) : 0);
        } else if ((bRows ? g->GetColWidth(c) : g->GetRowHeight(r)) <= 0) {
          continue;
        }
        CGXStyle style;
        g->ComposeStyleRowCol(mr, mc, &style, TRUE);
        CGXControl* ctl = g->GetRegisteredControl(style.GetControl());
        if (!ctl) continue;
        // the cell being edited is measured with the text typed so far
        ctl->ApplyEditText(mr, mc, style);
        CSize size = ctl->CalcSize(&dc, mr, mc, style, &g->GetStandardStyle(), bRows);
        LONGLONG candidate = (bRows ? size.cy : size.cx) - above;
        m = std::max<int>(m, int(std::clamp<LONGLONG>(candidate, 0, 0x7FFF)));
        if (theOp.IsWaitTimeElapsed()) {
          theOp.DoMessagesCheckAbort(abort);
          if (abort) break;
        }
      }
      if (abort) break;
      if (bRows || g->m_bLimitColWidth) m = int(std::min<LONGLONG>(m, limit));
      int current = bRows ? g->GetRowHeight(DWORD(o)) : g->GetColWidth(DWORD(o));
      BOOL set = (flags & 0x8) ? m > current : (m != current && m > 0);
      if (!set) continue;
      if (bRows) g->SetRowHeight(DWORD(o), DWORD(o), m, nullptr, flags & ~0x8u, 0);
      else g->SetColWidth(DWORD(o), DWORD(o), m, nullptr, flags & ~0x8u, 0);
    }
  } catch (...) {
    g->Rollback();
    throw;
  }
  if (abort) {
    g->Rollback();
    return FALSE;
  }
  g->CommitTrans();
  return TRUE;
}
