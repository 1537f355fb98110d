// CDockBar: the bars along one edge of a frame, or in a floating frame, in
// rows; placeholders keep the places of bars that are away.
#include <platform/ctrlbar.h>

#include <algorithm>

BOOL AFXAPI AfxRegisterControlBarClasses() {
  for (LPCTSTR name : {AFX_WNDCONTROLBAR, AFX_WNDCONTROLBAR42}) {
    WNDCLASS wc{};
    if (::GetClassInfo(nullptr, name, &wc)) continue;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    if (!::RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

namespace quilex::framework {
// The window class of control bars and dock bars (the frame's face colour).
LPCTSTR ControlBarClass() {
  AfxRegisterControlBarClasses();
  return AFX_WNDCONTROLBAR;
}
}  // namespace quilex::framework

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDockBar::OnDestroy() {
  m_bDestroying = TRUE;
  CControlBar::OnDestroy();
}

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE), m_rectLayout(0, 0, 0, 0) {
  m_bIsDockBar = TRUE;
  m_bAutoDelete = !bFloating;  // the frame's dock bars are made with new; a floating frame embeds its own
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  m_arrBars.push_back(Entry{});
}

CDockBar::~CDockBar() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  for (Entry& e : m_arrBars)
    if (e.pBar && e.pBar->m_pDockBar == this) e.pBar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwStyle = dwStyle & CBRS_ALL;
  if (m_bFloating) m_dwStyle |= CBRS_FLOATING;
  CRect rect(0, 0, 0, 0);
  return CWnd::Create(quilex::framework::ControlBarClass(), nullptr, dwStyle & ~(DWORD)CBRS_ALL, rect, pParentWnd, nID,
                      nullptr);
}

int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const {
  for (int i = 0; i < (int)m_arrBars.size(); ++i)
    if (i != nPosExclude && m_arrBars[i].pBar == pBar) return i;
  return -1;
}

int CDockBar::FindPlaceholder(UINT nID) const {
  if (nID == 0) return -1;
  for (int i = 0; i < (int)m_arrBars.size(); ++i)
    if (m_arrBars[i].IsPlaceholder() && m_arrBars[i].nPlaceholderID == nID) return i;
  return -1;
}

int CDockBar::GetDockedCount() const {
  int n = 0;
  for (const Entry& e : m_arrBars)
    if (e.pBar) ++n;
  return n;
}

int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (const Entry& e : m_arrBars)
    if (e.pBar && e.pBar->IsVisible()) ++n;
  return n;
}

void CDockBar::ShowAll(BOOL bShow) {
  for (Entry& e : m_arrBars)
    if (e.pBar) {
      CFrameWnd* f = e.pBar->m_pDockSite;
      if (f) f->ShowControlBar(e.pBar, bShow, FALSE);
      else e.pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    }
}

// Rows without entries go; the array starts with a break and ends with one.
void CDockBar::Normalize() {
  std::vector<Entry> out;
  out.push_back(Entry{});
  for (size_t i = 1; i < m_arrBars.size(); ++i) {
    const Entry& e = m_arrBars[i];
    if (e.IsBreak()) {
      if (!out.back().IsBreak()) out.push_back(e);
    } else {
      out.push_back(e);
    }
  }
  if (!out.back().IsBreak()) out.push_back(Entry{});
  m_arrBars.swap(out);
}

// Where a bar dropped at ptMid (client coordinates) goes: into the row it
// lies in, before the first bar whose middle is past it; above the first
// row, between rows or below the last row a new row starts.
int CDockBar::Insert(CControlBar* pBar, CRect rect, CPoint ptMid) {
  (void)rect;
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  Normalize();
  int rowStart = 1;
  for (int i = 1; i < (int)m_arrBars.size(); ++i) {
    if (!m_arrBars[i].IsBreak()) continue;
    // the row is rowStart .. i-1; its extent across the bar
    int lo = 0x7FFFFFFF, hi = -0x7FFFFFFF;
    for (int k = rowStart; k < i; ++k) {
      CControlBar* b = m_arrBars[k].pBar;
      if (!b || b == pBar || !b->IsVisible()) continue;
      CRect r;
      b->GetWindowRect(&r);
      ScreenToClient(&r);
      lo = std::min<int>(lo, horz ? r.top : r.left);
      hi = std::max<int>(hi, horz ? r.bottom : r.right);
    }
    const int across = horz ? ptMid.y : ptMid.x;
    if (lo <= hi) {
      if (across < lo) {
        // a new row before this one
        m_arrBars.insert(m_arrBars.begin() + rowStart, Entry{});
        return rowStart;
      }
      if (across < hi) {
        int at = rowStart;
        for (int k = rowStart; k < i; ++k) {
          CControlBar* b = m_arrBars[k].pBar;
          if (!b || b == pBar) {
            if (at == k) at = k + 1;
            continue;
          }
          CRect r;
          b->GetWindowRect(&r);
          ScreenToClient(&r);
          const int mid = horz ? r.CenterPoint().x : r.CenterPoint().y;
          if ((horz ? ptMid.x : ptMid.y) < mid) break;
          at = k + 1;
        }
        return at;
      }
    }
    rowStart = i + 1;
  }
  // a new last row
  m_arrBars.push_back(Entry{});
  return (int)m_arrBars.size() - 1;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  CRect rectBar;
  pBar->GetWindowRect(&rectBar);
  if (pBar->m_pDockBar == this && (!lpRect || rectBar == CRect(*lpRect))) return;
  const DWORD oldStyle = pBar->m_dwStyle;
  pBar->m_dwStyle = (pBar->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                    (m_bFloating ? CBRS_FLOATING : 0);
  // the new place
  int pos;
  CRect rect = lpRect ? CRect(*lpRect) : rectBar;
  if (lpRect) {
    ScreenToClient(&rect);
    pos = Insert(pBar, rect, rect.CenterPoint());
  } else {
    Normalize();
    m_arrBars.push_back(Entry{});
    pos = (int)m_arrBars.size() - 1;
  }
  Entry e;
  e.pBar = pBar;
  m_arrBars.insert(m_arrBars.begin() + pos, e);
  // out of the old dock bar: a floating bar keeps its docked place by a placeholder
  CDockBar* old = pBar->m_pDockBar;
  pBar->m_pDockBar = this;
  if (pBar->GetParent() != this) pBar->SetParent(this);
  if (lpRect) pBar->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (old == this) {
    RemoveControlBar(pBar, pos, 0);
  } else if (old && ::IsWindow(old->m_hWnd)) {
    old->RemoveControlBar(pBar, -1, m_bFloating && !old->m_bFloating);
  }
  // a bar that comes back fills its placeholder
  for (int i = 0; i < (int)m_arrBars.size(); ++i)
    if (m_arrBars[i].IsPlaceholder() && m_arrBars[i].nPlaceholderID == (UINT)pBar->GetDlgCtrlID()) {
      m_arrBars.erase(m_arrBars.begin() + i);
      break;
    }
  Normalize();
  if (oldStyle != pBar->m_dwStyle) pBar->OnBarStyleChange(oldStyle, pBar->m_dwStyle);
}

void CDockBar::ReDockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  const int ph = FindPlaceholder((UINT)pBar->GetDlgCtrlID());
  if (ph < 0) {
    DockControlBar(pBar, lpRect);
    return;
  }
  if (pBar->m_pDockBar == this) return;
  const DWORD oldStyle = pBar->m_dwStyle;
  pBar->m_dwStyle = (pBar->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                    (m_bFloating ? CBRS_FLOATING : 0);
  m_arrBars[ph].pBar = pBar;
  m_arrBars[ph].nPlaceholderID = 0;
  CDockBar* old = pBar->m_pDockBar;
  pBar->m_pDockBar = this;
  pBar->SetParent(this);
  if (lpRect) {
    CRect r(*lpRect);
    ScreenToClient(&r);
    pBar->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (old && old != this && ::IsWindow(old->m_hWnd)) old->RemoveControlBar(pBar, -1, 0);
  if (oldStyle != pBar->m_dwStyle) pBar->OnBarStyleChange(oldStyle, pBar->m_dwStyle);
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
  const int pos = FindBar(pBar, nPosExclude);
  if (pos < 0) return FALSE;
  const UINT id = (UINT)pBar->GetDlgCtrlID();
  if (nAddPlaceHolder > 0 && id != 0) {
    // one placeholder per id
    const int old = FindPlaceholder(id);
    m_arrBars[pos].pBar = nullptr;
    m_arrBars[pos].nPlaceholderID = id;
    if (old >= 0 && old != pos) m_arrBars.erase(m_arrBars.begin() + old);
  } else {
    m_arrBars.erase(m_arrBars.begin() + pos);
  }
  if (pBar->m_pDockBar == this && nPosExclude < 0) pBar->m_pDockBar = nullptr;
  Normalize();
  if (m_bDestroying) return TRUE;
  if (m_bFloating && m_hWnd) {
    // a floating frame goes with its last bar, and hides while none shows
    CWnd* frame = GetParent();
    if (frame && GetDockedCount() == 0) frame->DestroyWindow();
    else if (frame && GetDockedVisibleCount() == 0) frame->ShowWindow(SW_HIDE);
  } else if (m_hWnd) {
    if (CFrameWnd* f = GetDockingFrame()) f->DelayRecalcLayout();
  }
  return TRUE;
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar) {
  const int ph = FindPlaceholder((UINT)pBar->GetDlgCtrlID());
  if (ph >= 0) {
    m_arrBars.erase(m_arrBars.begin() + ph);
    Normalize();
  }
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  const BOOL query = m_bLayoutQuery;
  const CRect rect = m_rectLayout;
  m_bLayoutQuery = lpLayout->hDWP == nullptr;
  m_rectLayout = lpLayout->rect;
  LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
  m_bLayoutQuery = query;
  m_rectLayout = rect;
  return r;
}

// The rows one after the other; in a row the bars left to right (top to
// bottom), each at least where it was put and never over the previous one,
// pulled back to end inside the available length, and wrapped to a row of
// its own when it would start beyond it.  The row is as thick as its
// thickest bar.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize sizeMax;
  if (!m_rectLayout.IsRectEmpty()) {
    sizeMax = CSize(m_rectLayout.Width(), m_rectLayout.Height());
  } else {
    CRect r;
    if (CWnd* p = GetParent()) p->GetClientRect(&r);
    sizeMax = CSize(r.Width(), r.Height());
  }
  if (m_bFloating) sizeMax = CSize(32767, 32767);
  HDWP dwp = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.size());
  CSize sizeFixed(0, 0);
  int along = 0, across = 0, thick = 0;
  bool wrapped = false;
  for (size_t pos = 0; pos < m_arrBars.size(); ++pos) {
    CControlBar* bar = m_arrBars[pos].pBar;
    bool rowEnd = !bar && !m_arrBars[pos].IsPlaceholder();
    if (bar && bar->m_hWnd && bar->IsVisible()) {
      DWORD mode = 0;
      if ((bar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (bar->m_dwStyle & CBRS_FLOATING)) mode = LM_HORZ | LM_MRUWIDTH;
      else if (bar->m_dwStyle & CBRS_ORIENT_HORZ) mode = LM_HORZ | LM_HORZDOCK;
      else mode = LM_VERTDOCK;
      CSize size = bar->CalcDynamicLayout(-1, mode);
      CRect current;
      bar->GetWindowRect(&current);
      ScreenToClient(&current);
      const int len = bHorz ? size.cx : size.cy;
      const int thickness = bHorz ? size.cy : size.cx;
      const int limit = bHorz ? sizeMax.cx : sizeMax.cy;
      int start = along;
      if (!m_bFloating && !wrapped) start = std::max<int>(start, bHorz ? current.left : current.top);
      if (!m_bFloating && start + len > limit) start = std::max(along, limit - len);
      if (!m_bFloating && start >= limit && along > 0) {
        // no room left in the row: the bar starts a row of its own
        m_arrBars.insert(m_arrBars.begin() + (long)pos, Entry{});
        wrapped = true;
        rowEnd = true;
        bar = nullptr;
      } else {
        wrapped = false;
        CRect rect = bHorz ? CRect(start, across, start + len, across + thickness)
                           : CRect(across, start, across + thickness, start + len);
        if (rect != current) {
          if (!m_bLayoutQuery && !(bar->m_dwStyle & CBRS_FLOATING) && bar->m_pDockContext)
            bar->m_pDockContext->m_rectMRUDockPos = rect;
          if (dwp)
            dwp = ::DeferWindowPos(dwp, bar->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
        along = start + len;
        thick = std::max(thick, thickness);
      }
    }
    if (bar && bar->m_hWnd && dwp) {
      AFX_SIZEPARENTPARAMS layout{};
      layout.hDWP = dwp;
      bar->RecalcDelayShow(&layout);
    }
    if (rowEnd && thick != 0) {
      across += thick;
      if (bHorz) {
        sizeFixed.cx = std::max<int>(sizeFixed.cx, along);
        sizeFixed.cy = across;
      } else {
        sizeFixed.cy = std::max<int>(sizeFixed.cy, along);
        sizeFixed.cx = across;
      }
      along = 0;
      thick = 0;
    }
  }
  if (dwp) ::EndDeferWindowPos(dwp);
  // stretched, a dock bar runs the whole length of its side (empty: zero thick)
  if (bStretch && !m_bFloating) {
    if (bHorz) sizeFixed.cx = std::max<int>(sizeFixed.cx, sizeMax.cx);
    else sizeFixed.cy = std::max<int>(sizeFixed.cy, sizeMax.cy);
  }
  return sizeFixed;
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CDockBar::DoPaint(CDC* pDC) { CControlBar::DoPaint(pDC); }
