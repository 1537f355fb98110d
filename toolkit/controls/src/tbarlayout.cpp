// Row layout of the customizable toolbar: breaking the buttons into rows
// (preferring separators), evening the rows out, placing the buttons and
// caching one size per docking state.
#include <toolkit/secrebar.h>
#include <toolkit/tbarcust.h>

#include <algorithm>

namespace {

// A row may exceed the asked width by this much: for 100, a row of 102 still fits and 103 breaks.
constexpr int kWrapTolerance = 2;

// Rows store just their last index, so changing one row's nLast also moves the start of the next.
int FirstOfRow(const SECCustomToolBar::RowInfo* pRows, int nRow) { return nRow == 0 ? 0 : pRows[nRow - 1].nLast + 1; }

}  // namespace

// Fills pRows and returns the number of rows; the array needs room for one row per button. Widths
// 24, 24, a separator of 8, and 24 at nWidth 70: the last button would reach 80, above 72, so the
// row breaks at the separator and the rows are 48 and 24 wide.
int SECCustomToolBar::WrapRows(int nWidth, RowInfo* pRows) {
  const int n = GetBtnCount();
  if (n == 0) return 0;
  int nRows = 0, x = 0, nFirst = 0;
  for (int i = 0; i < n; ++i) {
    const int w = m_btns[i]->m_cx;
    if (x + w > nWidth + kWrapTolerance) {
      // The nearest separator back in the current row, possibly the button at i itself, is the
      // preferred break.
      int k = i;
      while (k >= nFirst && !m_btns[k]->IsSeparator()) --k;
      if (k >= nFirst) {
        pRows[nRows].nLast = k;
        pRows[nRows].bSeparator = TRUE;
        ++nRows;
        x = 0;
        nFirst = k + 1;
        i = k;  // the walk goes on after the separator
        continue;
      }
      // Without a separator the row ends before this button, provided that leaves at least one
      // button in it.
      if (i != nFirst) {
        pRows[nRows].nLast = i - 1;
        pRows[nRows].bSeparator = FALSE;
        ++nRows;
        x = 0;
        nFirst = i;
        --i;  // this button starts the next row
        continue;
      }
      continue;  // too wide for any row: it shares the row with what follows
    }
    x += w;
  }
  // The buttons after the last break form the final row. When the last button is itself a break,
  // there is nothing left over.
  if (nRows == 0 || pRows[nRows - 1].nLast != n - 1) {
    pRows[nRows].nLast = n - 1;
    pRows[nRows].bSeparator = FALSE;
    ++nRows;
  }
  for (int r = 0; r < nRows; ++r) {
    const int nLast = pRows[r].nLast;
    int cx = 0, cy = 0;
    for (int i = FirstOfRow(pRows, r); i <= nLast; ++i) {
      // A separator that ends a row adds no width; MeasureRows counts it as a gap below the row
      // instead.
      if (i == nLast && pRows[r].bSeparator) break;
      cx += m_btns[i]->m_cx;
      if (!m_btns[i]->IsSeparator()) cy = std::max(cy, m_btns[i]->m_cy);
    }
    pRows[r].nWidth = cx;
    pRows[r].nHeight = cy;
  }
  return nRows;
}

// The size is the widest row by the sum of the heights. A row that ends at a separator adds two
// thirds of the separator size, the same step CalcLayout takes when placing: 4 for a size of 6.
CSize SECCustomToolBar::MeasureRows(int nRows, const RowInfo* pRows) const {
  CSize size(0, 0);
  for (int r = 0; r < nRows; ++r) {
    size.cx = std::max(size.cx, (LONG)pRows[r].nWidth);
    size.cy += pRows[r].nHeight;
    if (pRows[r].bSeparator) size.cy += m_nSepSize * 2 / 3;
  }
  return size;
}

// Whether row d can hand its trailing group (after its last inner separator)
// down, directly or by pushing the rows below it, so that no row gets as wide as nWidth.
static BOOL CanPushDown(const SECCustomToolBar::SECBtnArray& btns, int nRows, SECCustomToolBar::RowInfo* pRows, int d,
                        int nWidth) {
  // Only a row that ends at a separator, and has a row below it, can hand a group down.
  if (!pRows[d].bSeparator || d >= nRows - 1) return FALSE;
  const int nFirst = FirstOfRow(pRows, d);
  int nSum = 0, i = pRows[d].nLast - 1;
  BOOL bFound = FALSE;
  for (; i > nFirst; --i) {
    nSum += btns[i]->m_cx;
    if (btns[i]->IsSeparator()) {
      bFound = TRUE;
      break;
    }
  }
  if (!bFound) return FALSE;
  // The group goes straight into the next row if that stays narrower than nWidth: 40 + 50 is below
  // 100.
  if (nSum + pRows[d + 1].nWidth < nWidth) return TRUE;
  // The move is tried on the rows themselves so that the recursion sees the next row with the
  // group in it. Both rows are restored afterwards, whatever the outcome.
  const SECCustomToolBar::RowInfo saved = pRows[d], savedNext = pRows[d + 1];
  pRows[d].nLast = i;
  pRows[d + 1].nWidth += nSum;
  const BOOL bResult = CanPushDown(btns, nRows, pRows, d + 1, nWidth);
  pRows[d] = saved;
  pRows[d + 1] = savedNext;
  return bResult;
}

// Narrows the widest row by moving its trailing group, or a single button if it does not end at a
// separator, to the row below. It repeats until the widest row is the last one or no move helps.
// The number of rows stays the same.
BOOL SECCustomToolBar::BalanceRows(int nRows, RowInfo* pRows) {
  if (nRows <= 1) return TRUE;
  auto tallest = [&](int from, int to) {
    int h = 0;
    for (int i = from; i <= to; ++i)
      if (!m_btns[i]->IsSeparator()) h = std::max(h, m_btns[i]->m_cy);
    return h;
  };
  // Every step moves buttons to a later row, so the loop ends.
  for (;;) {
    int r = 0;
    for (int i = 1; i < nRows; ++i)
      if (pRows[i].nWidth >= pRows[r].nWidth) r = i;
    if (r == nRows - 1) break;
    const int nFirst = FirstOfRow(pRows, r);
    RowInfo& row = pRows[r];
    RowInfo& next = pRows[r + 1];
    if (row.bSeparator) {
      int nGroupWidth = 0, nGroupHeight = 0, k = row.nLast - 1;
      BOOL bFound = FALSE;
      for (; k > nFirst; --k) {
        nGroupWidth += m_btns[k]->m_cx;
        if (m_btns[k]->IsSeparator()) {
          bFound = TRUE;
          break;
        }
        nGroupHeight = std::max(nGroupHeight, m_btns[k]->m_cy);
      }
      if (!bFound) break;
      // The group moves only if the next row stays narrower than this one is now, or if the rows
      // below can pass their groups on.
      if (!(next.nWidth + nGroupWidth < row.nWidth) && !CanPushDown(m_btns, nRows, pRows, r, row.nWidth)) break;
      const int nRemaining = tallest(nFirst, k);
      row.nWidth -= nGroupWidth;
      next.nWidth += nGroupWidth;
      row.nLast = k;
      row.nHeight = std::min(row.nHeight, nRemaining);
      next.nHeight = std::max(next.nHeight, nGroupHeight);
      continue;
    }
    // A row must keep at least one button.
    if (row.nLast == nFirst) break;
    const SECStdBtn* last = m_btns[row.nLast];
    // The next row would become at least as wide as this one. The move is still made if a row
    // further down, the first that ends at a separator or else the last row, has room for the
    // button; later rounds then pass the excess along.
    if (row.nWidth <= last->m_cx + next.nWidth) {
      int s = r + 1;
      while (s < nRows - 1 && !pRows[s].bSeparator) ++s;
      if (s == r + 1) break;
      if (pRows[s].nWidth + last->m_cx > row.nWidth) break;
    }
    row.nLast -= 1;
    row.nWidth -= last->m_cx;
    next.nWidth += last->m_cx;
    row.nHeight = std::min(row.nHeight, tallest(nFirst, row.nLast));
    if (!last->IsSeparator()) next.nHeight = std::max(next.nHeight, last->m_cy);
  }
  return TRUE;
}

// Chooses the wrap width, breaks and evens the rows, marks the row ends and returns the size
// without borders. nLength is a height if bByHeight is set, otherwise a width.
CSize SECCustomToolBar::CalcWrapLayout(int nLength, BOOL bByHeight) {
  const int n = GetBtnCount();
  std::vector<RowInfo> rows(std::max(n, 1));
  int nWidest = 0, nNarrowest = 32767;
  for (SECStdBtn* btn : m_btns) {
    nWidest = std::max(nWidest, btn->m_cx);
    nNarrowest = std::min(nNarrowest, btn->m_cx);
  }
  if (n == 0) nNarrowest = GetButtonWidth();
  const int cxButton = std::max(1, GetButtonWidth()), cyButton = std::max(1, GetButtonHeight());
  int nRows = 0;
  CSize size;
  auto wrap = [&](int w) {
    // Several widths may be tried, so the rows of the previous try are wiped first.
    std::fill(rows.begin(), rows.end(), RowInfo{});
    nRows = WrapRows(w, rows.data());
    size = MeasureRows(nRows, rows.data());
  };
  if (bByHeight) {
    const int nWanted = nLength / cyButton;
    // A first guess from the number of rows that fit: for height 66, buttons 24 by 22 and nine of
    // them, three rows give a width of 72. A height below one button asks for a single row.
    int w = nWanted == 0 ? 32767 : std::max(nNarrowest, n * cxButton / nWanted);
    wrap(w);
    // Too low: the width shrinks by one button at a time until the height is met. If a step
    // overshoots, the previous width is wrapped again, as rows and size must belong together.
    if (size.cy < nLength) {
      while (size.cy != nLength) {
        const int w2 = std::max(w - cxButton, nNarrowest);
        if (w2 == w) break;
        wrap(w2);
        if (size.cy > nLength) {
          wrap(w);
          break;
        }
        w = w2;
        if (w2 == nNarrowest) break;
      }
    } else {
      // Too high: the width grows until the height fits or one row is left.
      while (size.cy > nLength && size.cy > cyButton && nRows > 1) {
        w += cxButton;
        wrap(w);
      }
    }
  } else {
    // The widest button sets the lower limit, so that each button fits its row.
    wrap(std::max(nLength, nWidest));
  }
  BalanceRows(nRows, rows.data());
  size = MeasureRows(nRows, rows.data());
  // The wrapped flag on a row's last button is the lasting result: CalcLayout places by it and
  // DropButton finds rows by it. The last row gets none.
  for (SECStdBtn* btn : m_btns) btn->m_nStyle &= ~SEC_TBBS_WRAPPED;
  for (int r = 0; r < nRows - 1; ++r) m_btns[rows[r].nLast]->m_nStyle |= SEC_TBBS_WRAPPED;
  return size;
}

// Moves buttons marked for centring down by half the free height: a button 22 high in a row of 30
// moves by 4. The row's height must be final when this is called.
void SECCustomToolBar::CentreRow(int nFirst, int nLast, int nRowHeight) {
  for (int i = nFirst; i <= nLast; ++i) {
    SECStdBtn* btn = m_btns[i];
    if ((btn->m_nStyle & SEC_TBBS_VCENTER) && btn->m_cy < nRowHeight)
      btn->SetPos(btn->m_x, btn->m_y + (nRowHeight - btn->m_cy) / 2);
  }
}

// Returns the toolbar's size for a docking state. With LM_COMMIT, or inside a rebar, it also wraps
// and places the buttons and refreshes that state's cached size; otherwise it answers from the
// cache. Callers therefore have to commit a stale state first, as CalcFixedLayout does.
CSize SECCustomToolBar::CalcLayout(int nLength, DWORD dwMode) {
  // Hidden buttons take no part in this pass.
  SECBtnArray all = m_btns;
  m_btns.erase(std::remove_if(m_btns.begin(), m_btns.end(),
                              [](const SECStdBtn* b) { return (b->m_nStyle & SEC_TBBS_HIDDEN) != 0; }),
               m_btns.end());
  CRect inset(0, 0, 0, 0);
  // Insetting an empty rectangle gives a negative size that equals the borders: insets of 3 on
  // both sides give a width of -6 and so cxInsets 6. Left and top are where the first button goes.
  CalcInsideRect(inset, (dwMode & LM_HORZ) != 0,
                 (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0 || (dwMode & LM_VERTDOCK) != 0);
  const int cxInsets = -inset.Width(), cyInsets = -inset.Height();
  const int left = inset.left, top = inset.top;

  int nHorzLength = 0, nVertLength = 0;
  SECReBar* rebar = m_hWnd != nullptr ? dynamic_cast<SECReBar*>(GetParent()) : nullptr;
  const BOOL bStretch = (m_dwExStyle & CBRS_EX_UNIDIRECTIONAL) != 0;
  if (bStretch && m_hWnd != nullptr && GetParent() != nullptr) {
    CRect client;
    GetParent()->GetClientRect(&client);
    if (dwMode & LM_HORZDOCK) nHorzLength = client.Width() - (rebar != nullptr ? 12 : 0);
    if (dwMode & LM_VERTDOCK) {
      if (CFrameWnd* frame = GetDockingFrame()) {
        for (UINT id : {(UINT)SEC_IDW_DOCKBAR_LEFT, (UINT)SEC_IDW_DOCKBAR_RIGHT}) {
          CWnd* dock = frame->GetDlgItem(id);
          // The first side dock bar with a height decides; the second is asked only while the
          // length is still 0.
          if (dock != nullptr && nVertLength == 0) {
            CRect r;
            dock->GetWindowRect(&r);
            nVertLength = r.Height();
          }
        }
      }
    }
  }

  CSize size;
  if (m_btns.empty()) {
    // An empty toolbar keeps the size of one button, so it stays visible as a place to drop on.
    size = CSize(GetButtonWidth() + cxInsets, GetButtonHeight() + cyInsets);
    if (bStretch && nHorzLength > 0 && (dwMode & LM_HORZDOCK)) size.cx = nHorzLength;
    if (bStretch && nVertLength > 0 && (dwMode & LM_VERTDOCK)) size.cy = nVertLength;
  } else {
    if ((dwMode & LM_COMMIT) || rebar != nullptr) {
      const BOOL bVert = (dwMode & LM_HORZ) == 0;
      if (m_dwStyle & CBRS_SIZE_FIXED) nLength = 32767;
      SetVertical((m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0);
      CSize wrapped;
      auto fixed = [&]() { return bVert ? CalcWrapLayout(0, TRUE) : CalcWrapLayout(32767, FALSE); };
      if (!(m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        wrapped = fixed();
      } else if (dwMode & LM_MRUWIDTH) {
        wrapped = CalcWrapLayout((int)m_nMRUWidth, bVert);
      } else if (nLength != -1) {
        if (dwMode & LM_STRETCH) nLength = int(nLength * m_fPctWidth);
        const BOOL bByHeight = (dwMode & LM_LENGTHY) != 0;
        // nLength is an outer size while the wrapping works on the inside, so the borders come
        // off: 200 with insets of 6 leaves 194.
        wrapped = CalcWrapLayout(nLength - (bByHeight ? cyInsets : cxInsets), bByHeight);
      } else if (IsFloating()) {
        wrapped = CalcWrapLayout((int)m_nMRUWidth, bVert);
      } else {
        wrapped = fixed();
      }
      // Place the buttons row by row.
      int x = left, y = top, nRowHeight = 0, nRowStart = 0;
      const int n = GetBtnCount();
      for (int i = 0; i < n; ++i) {
        SECStdBtn* btn = m_btns[i];
        btn->SetPos(x, y);
        nRowHeight = std::max(nRowHeight, btn->m_cy);
        if (!(btn->m_nStyle & SEC_TBBS_WRAPPED)) {
          x += btn->m_cx;
          continue;
        }
        // Centring waits for the end of the row, when its height is known, and comes before a
        // closing separator is placed below the row.
        CentreRow(nRowStart, i, nRowHeight);
        x = left;
        y += nRowHeight;
        nRowHeight = 0;
        nRowStart = i + 1;
        if (btn->IsSeparator()) {
          // Docked vertically, the closing separator is drawn in the gap under its row: with a
          // size of 6 it stands 2 below the row and the next row starts 4 below.
          if (dwMode & LM_VERTDOCK) btn->SetPos(x, y + m_nSepSize * 2 / 6);
          y += m_nSepSize * 2 / 3;
        }
      }
      CentreRow(nRowStart, n - 1, nRowHeight);

      CSize full(wrapped.cx + cxInsets, wrapped.cy + cyInsets);
      if (!(dwMode & (LM_HORZDOCK | LM_VERTDOCK))) {
        m_sizeFloatCache = full;
        m_szFloat = full;
        // Only a width asked for becomes the width the toolbar floats at: a
        // layout at that width (or at the saved one while a layout is being
        // restored with other button sizes) leaves it, so that the rows come
        // back as the user made them whatever button size was in use between.
        if (!(dwMode & (LM_LENGTHY | LM_MRUWIDTH)) && nLength != -1)
          m_nMRUWidth = (UINT)std::max(0, (int)full.cx - cxInsets);
        m_bFloatStale = FALSE;
      } else if (dwMode & LM_VERTDOCK) {
        if (bStretch && nVertLength > 0) {
          full.cy = nVertLength;
          if (!(dwMode & LM_LENGTHY) && (m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED)) full.cx = 2 * full.cy;
        }
        m_sizeVert = full;
        m_szVertDock = full;
        m_bVertStale = FALSE;
      } else {
        if (bStretch && nHorzLength > 0) full.cx = nHorzLength;
        m_sizeHorz = full;
        m_szHorzDock = full;
        m_bHorzStale = FALSE;
      }
    }
    if (dwMode & LM_HORZDOCK) size = m_sizeHorz;
    else if (dwMode & LM_VERTDOCK) size = m_sizeVert;
    else size = m_sizeFloatCache;
  }
  if (IsFloating()) {
    size.cx -= 2;
    size.cy -= 2;
  }
  // The hidden buttons come back in their old places. Until here m_btns held just the visible
  // ones, so a return added above would lose the others.
  m_btns = all;
  UpdateReBarBand(rebar, size);
  return size;
}

// The first call places the buttons if the cached size is stale, and the second, without
// LM_COMMIT, reads the cache. The length is practically unlimited for a horizontal bar, giving one
// row, and 0 for a vertical one.
CSize SECCustomToolBar::CalcFixedLayout(BOOL /*bStretch*/, BOOL bHorz) {
  const DWORD dwMode = bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  // A dock bar that only asks for the fixed size still gets laid-out buttons.
  if (bHorz ? m_bHorzStale : m_bVertStale) CalcLayout(bHorz ? 32767 : 0, dwMode | LM_COMMIT);
  return CalcLayout(-1, dwMode);
}

CSize SECCustomToolBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // A mere size query on a stale state triggers a committing layout first, so that the cached size
  // belongs to the present buttons.
  if (!(nMode & LM_COMMIT)) {
    const BOOL bStale = ((nMode & LM_HORZDOCK) && m_bHorzStale) || ((nMode & LM_VERTDOCK) && m_bVertStale) ||
                        ((nMode & LM_MRUWIDTH) && m_bFloatStale);
    if (bStale) CalcLayout((nMode & LM_VERTDOCK) ? 0 : 32767, nMode | LM_COMMIT);
  }
  // Commits go to CalcLayout except those that give a height to a horizontally docked bar or a
  // width to a vertically docked one; these, like plain queries, are left to the base class.
  if ((nMode & LM_COMMIT) && !((nMode & LM_HORZDOCK) && (nMode & LM_LENGTHY)) &&
      !((nMode & LM_VERTDOCK) && !(nMode & LM_LENGTHY)))
    return CalcLayout(nLength, nMode);
  return SECControlBar::CalcDynamicLayout(nLength, nMode);
}
