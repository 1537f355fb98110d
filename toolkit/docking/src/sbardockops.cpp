// Docking operations of SECDockBar: docking by rectangle, re-docking at a
// placeholder, docking at a row and column, removal and the drag outline.
#include <toolkit/sbardock.h>

#include <toolkit/sdockcnt.h>

#include <algorithm>

namespace {
// A null pointer and a plain MFC bar both give null here, so callers can pass the pBar of a break
// or placeholder entry and test only the result.
SECControlBar* AsSEC(CControlBar* b) { return dynamic_cast<SECControlBar*>(b); }
// A bar whose window is not yet created or already gone counts as hidden, so the row scans below
// pass over it without asking for its rectangle.
bool Visible(CControlBar* b) { return b && b->m_hWnd && b->IsVisible(); }
bool Unidirectional(CControlBar* b) {
  SECControlBar* s = AsSEC(b);
  return s && (s->m_dwExStyle & CBRS_EX_UNIDIRECTIONAL);
}
}  // namespace

// Styles and title that a bar and this dock bar take from each other on docking.
static void AdoptStyles(SECDockBar* dock, CControlBar* pBar) {
  // This must come before the title test below: once the multi-float bit is set, a floating dock
  // bar no longer takes over the title of the bar that joins it.
  if (dock->m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) dock->m_dwStyle |= CBRS_FLOAT_MULTI;
  // The two sizing bits are replaced as a pair, not merged, so the dock bar follows the bar docked
  // last and cannot collect both from different bars.
  dock->m_dwStyle = (dock->m_dwStyle & ~(DWORD)(CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED)) |
                    (pBar->m_dwStyle & (CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED));
  if (!(dock->m_dwStyle & CBRS_FLOAT_MULTI)) {
    CString title;
    pBar->GetWindowText(title);
    dock->SetWindowText(title);
  }
  // The new style is stored before OnBarStyleChange runs, so the handler sees m_dwStyle already
  // updated and gets the former value only through its first argument. It is not called when
  // nothing changed.
  const DWORD old = pBar->m_dwStyle;
  pBar->m_dwStyle = (pBar->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dock->m_dwStyle & CBRS_ALIGN_ANY) |
                    CBRS_BORDER_ANY | (dock->m_bFloating ? CBRS_FLOATING : 0);
  if (old != pBar->m_dwStyle) pBar->OnBarStyleChange(old, pBar->m_dwStyle);
}

// Re-parenting, leaving the old dock bar and taking this one.
static void TakeBar(SECDockBar* dock, CControlBar* pBar, int nNewPos, bool bRedock) {
  // The window moves to its new parent before the old dock bar lets go of it. RemoveControlBar may
  // destroy an emptied floating frame, and Windows destroys child windows along with their parent,
  // which would take the bar with it.
  if (pBar->GetParent() != dock) pBar->SetParent(dock);
  CDockBar* old = pBar->m_pDockBar;
  if (old == dock) {
    // The array holds the bar twice at this point, once at its old index and once at nNewPos.
    // Excluding nNewPos makes the removal hit the old entry, and the 0 drops the bar's
    // placeholders too.
    dock->RemoveControlBar(pBar, nNewPos, 0);
  } else if (old && ::IsWindow(old->m_hWnd)) {
    // Only a move from a docked place into a floating dock bar leaves a placeholder behind, which
    // ReDockControlBar can later find by control ID. Docked to docked, floating to floating and
    // any re-dock leave none.
    const int keep = (!bRedock && dock->m_bFloating && !old->m_bFloating) ? 1 : 0;
    // The frame handle is fetched in advance because the removal below may destroy that frame.
    // Afterwards the handle is tested first, and the old dock bar is touched only if its frame
    // still exists.
    HWND oldFrame = old->m_bFloating && old->GetParent() ? old->GetParent()->m_hWnd : nullptr;
    if (auto* secOld = dynamic_cast<SECDockBar*>(old)) secOld->RemoveControlBar(pBar, -1, keep);
    else old->CDockBar::RemoveControlBar(pBar, -1, keep);
    if (bRedock && oldFrame && ::IsWindow(oldFrame) && ::IsWindow(old->m_hWnd)) old->RemovePlaceHolder(pBar);
  }
  // Set after the removal, since RemoveControlBar with an exclude position of -1 clears m_pDockBar
  // on the bar when it still points to the old dock bar.
  pBar->m_pDockBar = dock;
  // any placeholder of the bar here goes
  const UINT id = UINT(pBar->GetDlgCtrlID());
  for (size_t i = 0; i < dock->m_arrBars.size(); ++i)
    if (dock->m_arrBars[i].IsPlaceholder() && dock->m_arrBars[i].nPlaceholderID == id) {
      dock->m_arrBars.erase(dock->m_arrBars.begin() + long(i));
      break;
    }
  dock->Compact();
}

// Docks the bar at a screen rectangle, or in a new last row when lpRect is null. The new entry
// goes into m_arrBars first and TakeBar then removes the old one, so the index handed to TakeBar
// must be that of the new entry. A bar without a window is ignored.
void SECDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  CRect rectBar;
  pBar->GetWindowRect(&rectBar);
  const int existing = FindBar(pBar);
  if (existing >= 0) {
    // With no rectangle, a plain or fixed-size bar that is already here stays put, while a
    // resizable one goes on and moves to a new last row. An unchanged rectangle ends the call for
    // either kind.
    if (SECControlBar* s = AsSEC(pBar);
        (!s || (s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED)) && (!lpRect || CRect(*lpRect) == rectBar))
      return;
    if (lpRect && CRect(*lpRect) == rectBar) return;
  }
  if (pBar->m_hWnd && pBar->GetParent()) pBar->Invalidate();
  AdoptStyles(this, pBar);
  int pos;
  if (lpRect) {
    CRect rect(*lpRect);
    ScreenToClient(&rect);
    if (existing >= 0) {
      // the new index would be its own or the next one: the bar stays
      std::vector<Entry> saved = m_arrBars;
      pos = InsertBarByPoint(pBar, rect, rect.CenterPoint());
      if (pos == existing || pos == existing + 1) {
        m_arrBars = saved;
        return;
      }
      m_arrBars = saved;
    }
    pos = InsertBarByPoint(pBar, rect, rect.CenterPoint());
    pos = InsertBarAt(pBar, pos);
    pBar->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  } else {
    Compact();
    // A row is a run of entries closed by a break, so the bar is followed by an empty entry. That
    // puts the bar at size - 2.
    m_arrBars.push_back(Entry{pBar, 0});
    m_arrBars.push_back(Entry{});
    pos = int(m_arrBars.size()) - 2;
    m_bRowsChanged = TRUE;
    pBar->SetWindowPos(nullptr, -secData.cxBorder2, -secData.cyBorder2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  TakeBar(this, pBar, pos, false);
  AskDelayedLayout();
}

// Prefers the place the bar left earlier: a placeholder with its control ID is overwritten in
// place, which keeps row and order. Only without one does the rectangle decide, and without either
// the bar gets a new last row.
void SECDockBar::ReDockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  CRect rectBar;
  pBar->GetWindowRect(&rectBar);
  if (FindBar(pBar) >= 0 && (!lpRect || CRect(*lpRect) == rectBar)) return;
  AdoptStyles(this, pBar);
  int pos = FindPlaceholder(UINT(pBar->GetDlgCtrlID()));
  CRect rect;
  if (lpRect) {
    rect = *lpRect;
    ScreenToClient(&rect);
  }
  if (pos >= 0) {
    m_arrBars[size_t(pos)] = Entry{pBar, 0};
  } else if (lpRect) {
    pos = InsertBarAt(pBar, InsertBarByPoint(pBar, rect, rect.CenterPoint()));
  } else {
    Compact();
    m_arrBars.push_back(Entry{pBar, 0});
    m_arrBars.push_back(Entry{});
    pos = int(m_arrBars.size()) - 2;
  }
  if (lpRect)
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width() + 1, rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  else
    pBar->SetWindowPos(nullptr, -secData.cxBorder2, -secData.cyBorder2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  TakeBar(this, pBar, pos, true);
  // Set after TakeBar, because RemoveControlBar resets m_pMovingBar when the bar is taken out of
  // this same dock bar.
  m_pMovingBar = pBar;
  AskDelayedLayout();
}

// Does the work of TakeBar itself instead of calling it, since TakeBar ends with Compact. Here the
// array stays uncompacted after the insertion.
void SECDockBar::DockControlBarAt(CControlBar* pBar, const SECDockPos& where) {
  if (!pBar || !pBar->m_hWnd) return;
  AdoptStyles(this, pBar);
  const int old = FindBar(pBar);
  if (old >= 0) {
    // The old entry goes before the position is worked out, so row and column numbers count the
    // other bars only. No exclude position is needed later, as the bar is never in the array
    // twice.
    m_arrBars.erase(m_arrBars.begin() + old);
    Compact();
  }
  const int pos = InsertBarAtRowColumn(pBar, where);
  if (pBar->GetParent() != this) pBar->SetParent(this);
  CDockBar* prev = pBar->m_pDockBar;
  if (prev && prev != this && ::IsWindow(prev->m_hWnd)) {
    if (auto* s = dynamic_cast<SECDockBar*>(prev)) s->RemoveControlBar(pBar, -1, 0);
    else prev->CDockBar::RemoveControlBar(pBar, -1, 0);
  }
  pBar->m_pDockBar = this;
  // its placeholder here goes; empty rows that the position asked for stay
  const UINT id = UINT(pBar->GetDlgCtrlID());
  for (size_t i = 0; i < m_arrBars.size(); ++i)
    if (m_arrBars[i].IsPlaceholder() && m_arrBars[i].nPlaceholderID == id) {
      m_arrBars.erase(m_arrBars.begin() + long(i));
      break;
    }
  // The index is looked up again because erasing a placeholder in front of the bar shifts it down
  // by one.
  const int at = FindBar(pBar);
  if (at >= 0) {
    int first, end;
    RowRange(at, first, end);
    int ns, nf;
    NormalizeRow(first, pBar, ns, nf);
  }
  (void)pos;
  m_bRowsChanged = TRUE;
  AskDelayedLayout();
}

void SECDockBar::DockControlBarAt(CControlBar* pBar, int nCol, int nRow) {
  // SECDockPos takes the row first, the reverse of this parameter order.
  DockControlBarAt(pBar, SECDockPos{nRow, nCol, 0});
}

// Inserts the bar before nIndex and returns where it ends up, which is one higher if a break had
// to go in front. The lower clamp of 1 keeps entry 0 in front, as the row scans start at index 1.
int SECDockBar::InsertBarAt(CControlBar* pBar, int nIndex) {
  nIndex = std::clamp(nIndex, 1, int(m_arrBars.size()));
  m_arrBars.insert(m_arrBars.begin() + nIndex, Entry{pBar, 0});
  // a bar that always starts a new row stands alone in it
  if (Unidirectional(pBar)) {
    // For example, with break, A, B, break and nIndex 2, a break goes in before the new bar and
    // another after it. The result is break, A, break, new, break, B, break, and 3 is returned.
    if (!m_arrBars[size_t(nIndex - 1)].IsBreak()) {
      m_arrBars.insert(m_arrBars.begin() + nIndex, Entry{});
      ++nIndex;
    }
    if (size_t(nIndex + 1) >= m_arrBars.size() || !m_arrBars[size_t(nIndex + 1)].IsBreak())
      m_arrBars.insert(m_arrBars.begin() + nIndex + 1, Entry{});
  } else {
    // The same rule from the other side: an ordinary bar placed next to a unidirectional one is
    // parted from it by a break, before or after.
    if (nIndex > 1 && Unidirectional(m_arrBars[size_t(nIndex - 1)].pBar))
      m_arrBars.insert(m_arrBars.begin() + nIndex, Entry{}), ++nIndex;
    if (size_t(nIndex + 1) < m_arrBars.size() && Unidirectional(m_arrBars[size_t(nIndex + 1)].pBar))
      m_arrBars.insert(m_arrBars.begin() + nIndex + 1, Entry{});
  }
  // The last row must be closed as well, because code that appends a row relies on the array
  // ending in a break.
  if (m_arrBars.back().pBar || m_arrBars.back().IsPlaceholder()) m_arrBars.push_back(Entry{});
  return nIndex;
}

int SECDockBar::InsertBarAsFirstRow(CControlBar* pBar) {
  // The added break closes the new row. The caller inserts the bar at index 1, between entry 0 and
  // this break.
  m_arrBars.insert(m_arrBars.begin() + 1, Entry{});
  m_bRowsChanged = TRUE;
  return 1;
}

// Returns the index at which the caller should insert the bar; the bar itself is not inserted,
// though breaks for a new row may be. Rows are matched by ptMid across the rows, and the place
// within a row by the leading edge of rect, both in client coordinates. The bar's own entry is
// skipped but still counts in the index.
int SECDockBar::InsertBarByPoint(CControlBar* pBar, const CRect& rect, CPoint ptMid) {
  MarkMoved(pBar);
  Compact();
  const bool horz = IsHorz();
  bool firstRow = true;
  for (int first = 1; first < int(m_arrBars.size());) {
    int end = first;
    while (end < int(m_arrBars.size()) && !m_arrBars[size_t(end)].IsBreak()) ++end;
    bool rowHasBar = false;
    for (int i = first; i < end; ++i) {
      CControlBar* b = m_arrBars[size_t(i)].pBar;
      if (!Visible(b) || b == pBar) continue;
      rowHasBar = true;
      CRect r;
      b->GetWindowRect(&r);
      ScreenToClient(&r);
      const int lo = horz ? r.top : r.left, hi = horz ? r.bottom : r.right;
      const int c = horz ? ptMid.y : ptMid.x;
      if (hi < c) continue;  // the row lies before the centre
      if (c < lo) {
        // above a first-row bar that reaches past the top: a new first row;
        // in a vertical dock bar left of any column (a gap between two): a new first column
        if (!horz || (firstRow && lo < 0)) return InsertBarAsFirstRow(pBar);
        continue;
      }
      // the row that holds the centre: before the first bar whose middle lies past the leading edge
      int at = end;
      int lastVisible = -1;
      for (int k = first; k < end; ++k) {
        CControlBar* o = m_arrBars[size_t(k)].pBar;
        if (!Visible(o) || o == pBar) continue;
        lastVisible = k;
        CRect orc;
        o->GetWindowRect(&orc);
        ScreenToClient(&orc);
        const int mid = horz ? orc.CenterPoint().x : orc.CenterPoint().y;
        // With bar middles at 50 and 150 and a leading edge at 80, the new bar goes before the
        // second one.
        if (mid > (horz ? rect.left : rect.top)) {
          at = k;
          break;
        }
      }
      // Past the last visible middle, the bar goes right behind the last visible bar, ahead of any
      // hidden bars or placeholders that end the row.
      if (at == end && lastVisible >= 0) at = lastVisible + 1;
      return at;
    }
    if (rowHasBar) firstRow = false;
    first = end + 1;
  }
  // a new last row
  m_arrBars.push_back(Entry{});
  m_bRowsChanged = TRUE;
  // This is the index of the break just added, so inserting there puts the bar in front of it, in
  // a row of its own.
  return int(m_arrBars.size()) - 1;
}

int SECDockBar::InsertBarAtRowColumn(CControlBar* pBar, int nCol, int nRow) {
  return InsertBarAtRowColumn(pBar, SECDockPos{nRow, nCol, 0});
}

int SECDockBar::InsertBarAtRowColumn(CControlBar* pBar, const SECDockPos& where) {
  Compact();
  // rows as [first, end) ranges
  std::vector<std::pair<int, int>> rows;
  for (int first = 1; first < int(m_arrBars.size());) {
    int end = first;
    while (end < int(m_arrBars.size()) && !m_arrBars[size_t(end)].IsBreak()) ++end;
    // Empty rows get no number, but a row that holds only hidden bars or placeholders does.
    if (end > first) rows.emplace_back(first, end);
    first = end + 1;
  }
  // Called after the insertion with the bar's final index, so at + 1 is the entry that was pushed
  // along by it.
  auto mark = [&](int at) {
    MarkMoved(pBar);
    if (at + 1 < int(m_arrBars.size())) MarkMoved(m_arrBars[size_t(at + 1)].pBar);
    m_bRowsChanged = TRUE;
    return at;
  };
  if (rows.empty()) {
    m_arrBars.assign({Entry{}, Entry{pBar, 0}, Entry{}});
    return mark(1);
  }
  const bool fromEnd = where.nFlags & SEC_DOCKPOS_ROW_FROM_END;
  int row = where.nRow;
  if (!fromEnd) {
    if (row < 0) {
      // -1 joins the first row in front, -2 and below start new rows before it
      m_arrBars.insert(m_arrBars.begin() + 1, Entry{pBar, 0});
      // A row of -1 adds no break. With -2, one break parts the bar from the old first row, and
      // with -3 a second one leaves an empty row between them.
      for (int k = 0; k < -row - 1; ++k) m_arrBars.insert(m_arrBars.begin() + 2, Entry{});
      return mark(1);
    }
    if (row >= int(rows.size())) {
      // With two rows, row 2 is the next new row and needs no filler, while row 4 first adds two
      // empty rows.
      for (int k = int(rows.size()); k < row; ++k) m_arrBars.push_back(Entry{});
      m_arrBars.push_back(Entry{pBar, 0});
      m_arrBars.push_back(Entry{});
      return mark(int(m_arrBars.size()) - 2);
    }
  } else {
    if (row > 0) {
      for (int k = 0; k < row - 1; ++k) m_arrBars.push_back(Entry{});
      m_arrBars.push_back(Entry{pBar, 0});
      m_arrBars.push_back(Entry{});
      return mark(int(m_arrBars.size()) - 2);
    }
    // Counted from the end, 0 is the last row and negative numbers go back from it. With three
    // rows, 0 gives index 2, -1 gives 1, and -5 is held at 0.
    row = int(rows.size()) - 1 + row;
    if (row < 0) row = 0;
  }
  const auto [first, end] = rows[size_t(row)];
  int at;
  if (where.nFlags & SEC_DOCKPOS_NEW_ROW) {
    // Both insertions use the same index, so the break ends up behind the bar and the existing row
    // moves down whole.
    m_arrBars.insert(m_arrBars.begin() + first, Entry{});
    m_arrBars.insert(m_arrBars.begin() + first, Entry{pBar, 0});
    return mark(first);
  }
  // Columns count visible bars only, so the requested number is translated to an array index
  // through this list.
  std::vector<int> visible;
  for (int k = first; k < end; ++k)
    if (Visible(m_arrBars[size_t(k)].pBar)) visible.push_back(k);
  const bool colFromEnd = where.nFlags & SEC_DOCKPOS_COL_FROM_END;
  if (end == first || (!colFromEnd && where.nCol <= 0)) {
    at = first;
  } else if (!colFromEnd) {
    at = where.nCol < int(visible.size()) ? visible[size_t(where.nCol)] : end;
  } else if (where.nCol > 0) {
    at = end;
  } else {
    const int back = -where.nCol;
    // From the end, 0 means before the last visible bar. With visible bars at 4, 6 and 7, 0 gives
    // 7, -2 gives 4, and -3 falls back to the start of the row.
    at = back < int(visible.size()) ? visible[visible.size() - 1 - size_t(back)] : first;
  }
  m_arrBars.insert(m_arrBars.begin() + at, Entry{pBar, 0});
  return mark(at);
}

// Returns TRUE only when the floating frame was destroyed; FALSE covers both a bar that was not
// found and an ordinary removal. With nAddPlaceHolder 1 a placeholder remains, with 0 the bar's
// placeholders go too, and with other values existing ones are left alone.
BOOL SECDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
  const int pos = FindBar(pBar, nPosExclude);
  if (pos < 0) return FALSE;
  int first, end;
  RowRange(pos, first, end);
  bool alone = true;
  for (int i = first; i < end; ++i)
    if (i != pos && m_arrBars[size_t(i)].pBar) alone = false;
  if (alone) {
    // Without another bar the row disappears, so the bars of the later rows shift and are marked
    // as moved too. Placeholders do not keep a row from counting as empty.
    for (int i = first; i < int(m_arrBars.size()); ++i) MarkMoved(m_arrBars[size_t(i)].pBar);
    m_bRowsChanged = TRUE;
  }
  const UINT id = UINT(pBar->GetDlgCtrlID());
  // At most one placeholder per control ID is made here. If one exists already, or the bar has no
  // ID, the entry is simply erased.
  if (nAddPlaceHolder == 1 && id != 0 && FindPlaceholder(id) < 0) {
    m_arrBars[size_t(pos)] = Entry{nullptr, id};
  } else {
    m_arrBars.erase(m_arrBars.begin() + pos);
    if (nAddPlaceHolder == 0)
      for (int ph; (ph = FindPlaceholder(id)) >= 0;) m_arrBars.erase(m_arrBars.begin() + ph);
  }
  Compact();
  m_arrMovedBars.erase(std::remove(m_arrMovedBars.begin(), m_arrMovedBars.end(), pBar), m_arrMovedBars.end());
  if (m_pMovingBar == pBar) m_pMovingBar = nullptr;
  // An exclude position means the bar has a second entry here and is only changing place, so it
  // keeps pointing to this dock bar.
  if (pBar->m_pDockBar == this && nPosExclude < 0) pBar->m_pDockBar = nullptr;
  if (m_bDestroying || !pBar->m_pDockContext || !m_hWnd) return FALSE;
  if (!m_bFloating || GetDockedVisibleCount() > 0) {
    AskDelayedLayout();
    return FALSE;
  }
  CWnd* frame = GetParent();
  if (!frame) return FALSE;
  // Hidden bars still live in this frame, so it is only hidden; destroying it would destroy their
  // windows.
  if (GetDockedCount() > 0) {
    frame->ShowWindow(SW_HIDE);
    return FALSE;
  }
  frame->DestroyWindow();
  return TRUE;
}

// Computes the drag outline in screen coordinates. nLastRow, rectLast and ptLast belong to the
// caller and carry the state from one mouse move to the next, so the same variables must be passed
// throughout a drag.
void SECDockBar::GetDragRect(CRect& rectOut, CControlBar* pBar, const CRect& rectDrag, int x, int y, int& nLastRow,
                             CRect& rectLast, CPoint& ptLast) {
  const bool horz = IsHorz();
  CRect drag = rectDrag;
  ScreenToClient(&drag);
  const CPoint mid = drag.CenterPoint();
  // the row under the drag rectangle's centre
  int rowFirst = -1, others = 0;
  float sumPct = 0;
  int thick = 0;
  int pos = 0;
  const int border = secData.cxBorder2;
  for (int first = 1; first < int(m_arrBars.size());) {
    int end = first;
    while (end < int(m_arrBars.size()) && !m_arrBars[size_t(end)].IsBreak()) ++end;
    int rowThick = 0;
    int n = 0;
    float pct = 0;
    bool sizing = false;
    for (int i = first; i < end; ++i) {
      CControlBar* b = m_arrBars[size_t(i)].pBar;
      if (!Visible(b) || b == pBar) continue;
      CRect r;
      b->GetWindowRect(&r);
      rowThick = std::max<int>(rowThick, horz ? r.Height() : r.Width());
      ++n;
      if (SECControlBar* s = AsSEC(b); s && !(s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED)) {
        pct += s->m_fPctWidth;
        sizing = true;
      }
    }
    if (n > 0) {
      const int c = horz ? mid.y : mid.x;
      // Neighbouring rows share a border, so each advances by its thickness less that border. With
      // a thickness of 26 and a border of 2, the first row covers 0 to 23 and the next starts at
      // 24.
      if (c >= pos && c < pos + rowThick - border) {
        rowFirst = first;
        others = n;
        // The -1 marks a row without resizable bars; the dragged bar then keeps its own size.
        sumPct = sizing ? pct : -1;
        thick = rowThick;
        break;
      }
      pos += rowThick - border;
    }
    first = end + 1;
  }
  const CPoint pt(x, y);
  // Within the same row the outline only follows the pointer. The test on others matters because
  // rowFirst is -1 outside all rows, which would otherwise match a previous -1 and keep an
  // outdated outline.
  if (others > 0 && rowFirst == nLastRow && !rectLast.IsRectEmpty()) {
    rectOut = rectLast;
    rectOut.OffsetRect(pt - ptLast);
  } else {
    rectOut = rectDrag;
    SECControlBar* s = AsSEC(pBar);
    if (s && !(s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED)) {
      const int length = GetLength();
      int newLen = -1, newThick = -1;
      if (others == 0) {
        newLen = length;
      } else if (sumPct >= 0) {
        newThick = std::max(thick, horz ? rectDrag.Height() : rectDrag.Width());
        // The bar gets its share of the row's total. With a length of 600, its own value 0.5 and
        // 1.0 for the others, that is 600 * 0.5 / 1.5 = 200.
        newLen = int(float(length) * (s->m_fPctWidth / (sumPct + s->m_fPctWidth)));
      }
      const int w = rectDrag.Width(), h = rectDrag.Height();
      // Keeps the pointer at the same relative spot when the size changes. Held 50 into a width of
      // 200, the fraction is 0.25, so a new width of 400 puts the left edge 100 before the
      // pointer. An empty side uses the middle.
      const double fx = w > 0 ? double(x - rectDrag.left) / w : 0.5;
      const double fy = h > 0 ? double(y - rectDrag.top) / h : 0.5;
      int nw = w, nh = h;
      if (newLen >= 0) (horz ? nw : nh) = newLen;
      if (newThick >= 0) (horz ? nh : nw) = newThick;
      const int left = x - int(fx * nw), top = y - int(fy * nh);
      rectOut = CRect(left, top, left + nw, top + nh);
    }
  }
  nLastRow = rowFirst;
  rectLast = rectOut;
  ptLast = pt;
}
