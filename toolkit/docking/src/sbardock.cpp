// SECDockBar: rows shared by relative width, splitters and client edges,
// the layout of the rows, and the splitter drag.
#include <toolkit/sbardock.h>

#include <toolkit/sdockcnt.h>
#include <toolkit/secmdi.h>

#include <platform/paint.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilex::framework {
LPCTSTR ControlBarClass();
}

// The docking resources (resources/docking.rc).
extern "C" bool quilex_resources_toolkit_docking_docking();

namespace {

constexpr UINT kCursorSplitV = 30980, kCursorSplitH = 30981;
// Pixels between two neighbouring bars of a sizing row, and also the thickness of the splitter
// along a row's edge. The usable length of a row of n bars is therefore its length less 6 * (n -
// 1).
constexpr int kSplitter = 6;
constexpr int kEdge = 2;
// UpdateMinShare turns the same 18 pixels into a relative width, so the two numbers have to change
// together.
constexpr int kMinBarLength = 18;

SECControlBar* AsSEC(CControlBar* b) { return dynamic_cast<SECControlBar*>(b); }

// A bar that is not an SECControlBar counts as fixed: it has no relative width to change, so
// neither FitRowLengths nor the query measurement may alter its length.
bool IsFixedSize(CControlBar* b) {
  SECControlBar* s = AsSEC(b);
  return !s || (s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED);
}

// A toolbar row starts a pixel further out than a row of sizing bars.
bool IsToolBar(CControlBar* b) {
  // The test goes by class name up the chain of base classes, so a class derived from either
  // toolbar class counts as a toolbar too.
  for (const CRuntimeClass* c = b->GetRuntimeClass(); c; c = c->m_pBaseClass)
    if (std::strcmp(c->m_lpszClassName, "SECCustomToolBar") == 0 || std::strcmp(c->m_lpszClassName, "CToolBar") == 0)
      return true;
  return false;
}

bool Visible(CControlBar* b) { return b && b->m_hWnd && b->IsVisible(); }

// The lengths of a row of sizing bars that starts at `start` in a dock bar
// ending at `end`: the last bar (unless fixed-size or floating) takes what is
// left, and where that is less than the smallest length the bars before it
// give up what they have beyond it, nearest first.  A row too short to hold
// every bar at the smallest length keeps them at it and runs past the end.
void FitRowLengths(const std::vector<CControlBar*>& bars, std::vector<int>& lens, int start, int end) {
  // `bars` must not be empty, or the subtraction wraps round; CalcFixedLayout calls this only for
  // rows with a visible bar.
  const size_t last = bars.size() - 1;
  if (IsFixedSize(bars[last]) || (bars[last]->m_dwStyle & CBRS_FLOATING)) return;
  int used = start + kSplitter * int(last);
  for (size_t k = 0; k < last; ++k) used += lens[k];
  // Example: lengths 100 and 50 before the last bar, start 0, end 160. `used` is 12 + 150 = 162,
  // so the last bar would get -2 and the shortfall is 20. The 50 gives up 20 and becomes 30,
  // `used` drops to 142, and the last bar gets 18.
  int shortfall = kMinBarLength - (end - used);
  // `k` is lowered inside the condition, so the first bar asked is the one just before the last,
  // and the unsigned index ends at 0 without a wrapped value reaching the body.
  for (size_t k = last; shortfall > 0 && k-- > 0;) {
    if (IsFixedSize(bars[k])) continue;
    const int give = std::min(shortfall, std::max(0, lens[k] - kMinBarLength));
    lens[k] -= give;
    used -= give;
    shortfall -= give;
  }
  lens[last] = std::max(kMinBarLength, end - used);
}

// Shared by all dock bars and loaded by the first OnCreate. LoadCursor hands out shared cursors,
// so no dock bar destroys them.
HCURSOR g_hcurSplitV = nullptr, g_hcurSplitH = nullptr;

}  // namespace

IMPLEMENT_DYNCREATE(SECDockBar, CDockBar)

BEGIN_MESSAGE_MAP(SECDockBar, CDockBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void SECDockBar::Splitter::Paint(CDC* pDC) {
  CRect r = m_rect;
  pDC->FillSolidRect(&r, secData.clrBtnFace);
  if (m_bVertical) {
    pDC->FillSolidRect(r.left, r.top, 1, r.Height(), secData.clrBtnHilite);
    pDC->FillSolidRect(r.right - 2, r.top, 1, r.Height(), secData.clrBtnShadow);
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), secData.clrWindowFrame);
  } else {
    pDC->FillSolidRect(r.left, r.top, r.Width(), 1, secData.clrBtnHilite);
    pDC->FillSolidRect(r.left, r.bottom - 2, r.Width(), 1, secData.clrBtnShadow);
    pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, secData.clrWindowFrame);
  }
}

// Two lines of one pixel fill the edge completely, since CalcFixedLayout makes it kEdge = 2 pixels
// thick. A different thickness would leave pixels unpainted here.
void SECDockBar::ClientEdge::Paint(CDC* pDC) {
  const CRect& r = m_rect;
  if (m_bVertical) {
    pDC->FillSolidRect(r.left, r.top, 1, r.Height(), secData.clrBtnShadow);
    pDC->FillSolidRect(r.left + 1, r.top, 1, r.Height(), secData.clrBtnHilite);
  } else {
    pDC->FillSolidRect(r.left, r.top, r.Width(), 1, secData.clrBtnShadow);
    pDC->FillSolidRect(r.left, r.top + 1, r.Width(), 1, secData.clrBtnHilite);
  }
}

SECDockBar::SECDockBar(BOOL bFloating, BOOL bMDIHost)
    : CDockBar(bFloating),
      m_bMDIHost(bMDIHost),
      m_dwCreateValue(0),
      m_pLayoutParams(nullptr),
      m_pMovingBar(nullptr),
      m_bRedrawAll(FALSE),
      m_bRowsChanged(FALSE),
      m_fMinShare(0.05f) {
  // A dock bar embedded in a floating or hosting window is not deleted with its window.
  m_bAutoDelete = !bFloating && !bMDIHost;
}

SECDockBar::~SECDockBar() = default;

// The CBRS_ bits belong to the control bar and go into m_dwStyle, where the layout reads the
// docking side from them; they are masked out of the window style, in which the same bit values
// have other meanings.
BOOL SECDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwStyle = dwStyle & CBRS_ALL;
  if (m_bFloating) m_dwStyle |= CBRS_FLOATING;
  return CWnd::Create(quilex::framework::ControlBarClass(), nullptr, dwStyle & ~(DWORD)CBRS_ALL, CRect(0, 0, 0, 0),
                      pParentWnd, nID, nullptr);
}

int SECDockBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CDockBar::OnCreate(lpcs) == -1) return -1;
  // the toolkit's splitter cursors (the system's sizing cursors when missing)
  auto load = [](UINT id, LPCTSTR fallback) {
    HCURSOR c = quilex_resources_toolkit_docking_docking()
                    ? ::LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR), MAKEINTRESOURCE(id))
                    : nullptr;
    return c ? c : ::LoadCursor(nullptr, fallback);
  };
  if (!g_hcurSplitV) g_hcurSplitV = load(kCursorSplitV, IDC_SIZEWE);
  if (!g_hcurSplitH) g_hcurSplitH = load(kCursorSplitH, IDC_SIZENS);
  // OnMouseMove shows secData.hcurArrow when the pointer is off the splitters, so the shared data
  // is filled in before the first mouse message can arrive.
  if (!secData.hcurArrow) secData.UpdateSysColors();
  return 0;
}

void SECDockBar::OnDestroy() {
  m_arrSplitters.clear();
  m_arrEdges.clear();
  m_arrMovedBars.clear();
  CDockBar::OnDestroy();
}

// The dock site takes precedence; the docking frame is asked for only when no site is set. The
// result can be null, and callers in this class check it.
CFrameWnd* SECDockBar::GetParentFrame() const {
  return m_pDockSite ? m_pDockSite : const_cast<SECDockBar*>(this)->GetDockingFrame();
}

// A floating dock bar has two frames to lay out: the one it belongs to and the parent window that
// holds it. The parent is asked only if it really is a frame window.
void SECDockBar::AskDelayedLayout() {
  if (CFrameWnd* f = GetParentFrame()) f->DelayRecalcLayout();
  if (m_bFloating)
    if (CWnd* p = GetParent(); p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      static_cast<CFrameWnd*>(p)->DelayRecalcLayout();
}

int SECDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (const Entry& e : m_arrBars)
    if (Visible(e.pBar)) ++n;
  return n;
}

// The length along the rows: the width for a horizontal dock bar, the height for an upright one.
// It is 0 before the window exists, which UpdateMinShare handles.
int SECDockBar::GetLength() const {
  CRect r;
  if (m_hWnd) GetClientRect(&r);
  return IsHorz() ? r.Width() : r.Height();
}

// Restores the form the row walks rely on: a break at index 0, a break at the end and no two
// breaks in a row, so emptied rows vanish. [break, A, break, break, B] becomes [break, A, break,
// B, break]. An empty list becomes a single break. Entries shift, so indices taken earlier no
// longer hold.
void SECDockBar::Compact() {
  std::vector<Entry> out;
  out.push_back(Entry{});
  for (size_t i = 1; i < m_arrBars.size(); ++i) {
    const Entry& e = m_arrBars[i];
    if (e.IsBreak() && out.back().IsBreak()) continue;
    out.push_back(e);
  }
  if (!out.back().IsBreak()) out.push_back(Entry{});
  m_arrBars.swap(out);
}

// Gives the row around nIndex as the half-open range [nFirst, nEnd), where nEnd is the index of
// the closing break or the size of the list. nFirst never falls below 1, because entry 0 is the
// leading break. For [break, A, B, break] both 1 and 2 give 1 and 3.
void SECDockBar::RowRange(int nIndex, int& nFirst, int& nEnd) const {
  nFirst = nIndex;
  while (nFirst > 1 && !m_arrBars[size_t(nFirst - 1)].IsBreak()) --nFirst;
  if (nFirst < 1) nFirst = 1;
  nEnd = nIndex;
  while (nEnd < int(m_arrBars.size()) && !m_arrBars[size_t(nEnd)].IsBreak()) ++nEnd;
}

// Collects the bars that DoPaint redraws and then forgets. Null is accepted, so callers can pass
// the entry of a row break without checking, and a bar is listed once however often it is marked.
void SECDockBar::MarkMoved(CControlBar* pBar) {
  if (pBar && std::find(m_arrMovedBars.begin(), m_arrMovedBars.end(), pBar) == m_arrMovedBars.end())
    m_arrMovedBars.push_back(pBar);
}

// ---- relative widths ----------------------------------------------------------------------------

void SECDockBar::UpdateMinShare() {
  // During a layout m_nLayoutLength holds the length being laid out; outside one it is 0 and the
  // window's own length counts. At 360 pixels the minimum is 18 / 360 = 0.05, and below 18 pixels
  // it is capped at 1. Without a length 0.05 stands in, which also avoids dividing by zero.
  const int length = m_nLayoutLength > 0 ? m_nLayoutLength : GetLength();
  m_fMinShare = length > 0 ? std::min(1.0f, 18.0f / float(length)) : 0.05f;
}

// Shares `fTotal` among the bars in proportion to their relative widths, no
// bar below `fMin`: the bars whose proportional part of the total falls short
// take the minimum, and what is left of the total is shared again among the
// others the same way (each pass measures every bar against the same total,
// so the parts add up to `fTotal`).  Bars without any width share equally.
// `fTotal` is at least fMin per bar.
static void ShareInProportion(std::vector<SECControlBar*> bars, float fTotal, float fMin) {
  // Each pass either returns or removes at least one bar, so the loop ends. Example with total 1
  // and minimum 0.1: widths 0.02, 0.49 and 0.49 give the first bar 0.1, and the second pass shares
  // 0.9 as 0.45 and 0.45.
  while (!bars.empty()) {
    double sum = 0;
    for (SECControlBar* s : bars) sum += std::max(0.0f, s->m_fPctWidth);
    if (sum <= 0) {
      for (SECControlBar* s : bars) s->m_fPctWidth = fTotal / float(bars.size());
      return;
    }
    std::vector<SECControlBar*> rest;
    float clamped = 0;
    for (SECControlBar* s : bars)
      if (double(fTotal) * std::max(0.0f, s->m_fPctWidth) / sum < fMin) {
        s->m_fPctWidth = fMin;
        clamped += fMin;
      } else {
        rest.push_back(s);
      }
    if (rest.size() == bars.size()) {
      // shares that add up to the total as far as a saved layout holds them
      // (millionths) stay as they are, so that saving them again writes the same
      if (std::fabs(sum - double(fTotal)) > 1e-6 * double(bars.size()))
        for (SECControlBar* s : bars) s->m_fPctWidth = float(double(fTotal) * s->m_fPctWidth / sum);
      return;
    }
    fTotal -= clamped;
    bars.swap(rest);
  }
}

// The shares of a row always add up to 1.  Bars new to the row and the
// favoured bar ask for their relative width (limited to [minimum, 0.95]) and
// get it, as far as every other bar keeps its minimum; the others share the
// rest in proportion to their widths.  When the askers want more than that,
// or there is no other bar, they share what there is in proportion instead.
void SECDockBar::NormalizeRow(int nFirst, CControlBar* pFavoured, int& nSizing, int& nFixed) {
  nSizing = nFixed = 0;
  UpdateMinShare();
  // A favoured bar that already has more than 0.95 is not treated as favoured, because asking
  // would cut it to 0.95. ExpandBar depends on this when it gives a bar the whole row with a width
  // of 1.
  if (SECControlBar* f = AsSEC(pFavoured); f && Visible(f) && f->m_fPctWidth > 0.95f) pFavoured = nullptr;
  std::vector<SECControlBar*> asking, others;
  for (int i = nFirst; i < int(m_arrBars.size()) && !m_arrBars[size_t(i)].IsBreak(); ++i) {
    CControlBar* b = m_arrBars[size_t(i)].pBar;
    SECControlBar* s = AsSEC(b);
    if (!b) continue;
    if (!Visible(b)) {
      // A hidden bar takes no part in the shares and loses its place among the normalised ones, so
      // when it is shown again it asks for its width like a new bar.
      if (s) s->m_bNormalized = FALSE;
      continue;
    }
    // The counts take in every visible bar, but only an SECControlBar has a width to share. A
    // fixed-size SECControlBar therefore counts as fixed and still holds a share.
    if (IsFixedSize(b)) ++nFixed;
    else ++nSizing;
    if (!s) continue;
    if (s->m_bNormalized && b != pFavoured) others.push_back(s);
    else asking.push_back(s);
  }
  const size_t count = asking.size() + others.size();
  if (count == 0) return;
  // a dock bar too short for every bar's minimum shares equally
  const float minShare = std::min(m_fMinShare, 1.0f / float(count));
  float asked = 0;
  for (SECControlBar* s : asking) {
    s->m_fPctWidth = std::max(minShare, std::min(s->m_fPctWidth, 0.95f));
    asked += s->m_fPctWidth;
  }
  // What the askers may take when every other bar is cut to its minimum. Example: two settled bars
  // at 0.5, a new one asking for 0.4 and a minimum of 0.05 leave room 0.9. The new bar gets 0.4
  // and the others share 0.6, ending at 0.3 each.
  const float room = 1.0f - float(others.size()) * minShare;
  if (others.empty() || asked > room) {
    ShareInProportion(asking, others.empty() ? 1.0f : room, minShare);
    asked = others.empty() ? 1.0f : room;
  }
  ShareInProportion(others, 1.0f - asked, minShare);
  for (SECControlBar* s : asking) s->m_bNormalized = TRUE;
}

float SECDockBar::AddShare(float fDelta, SECControlBar* pBar) {
  if (!pBar) return fDelta;
  pBar->m_fPctWidth += fDelta;
  if (pBar->m_fPctWidth < m_fMinShare) {
    const float rest = m_fMinShare - pBar->m_fPctWidth;
    pBar->m_fPctWidth = m_fMinShare;
    return -rest;
  }
  return 0;
}

// True when pBar is the only visible bar of its row wider than the minimum share, the state
// ExpandBar's mode 1 aims at. It compares with the m_fMinShare last computed and does not refresh
// it.
BOOL SECDockBar::IsBarExpanded(SECControlBar* pBar) {
  const int at = FindBar(pBar);
  if (at < 0) return FALSE;
  int first, end;
  RowRange(at, first, end);
  int wide = 0;
  CControlBar* found = nullptr;
  for (int i = first; i < end; ++i) {
    SECControlBar* s = AsSEC(m_arrBars[size_t(i)].pBar);
    if (s && Visible(s) && s->m_fPctWidth > m_fMinShare) {
      ++wide;
      found = s;
    }
  }
  return wide <= 1 && found == pBar;
}

// Hidden neighbours do not count: the question is whether another bar is visible beside this one.
// Whether pBar itself is visible is not checked.
BOOL SECDockBar::IsOnlyBarInRow(CControlBar* pBar) {
  if (!pBar) return FALSE;
  const int at = FindBar(pBar);
  if (at < 0) return FALSE;
  int first, end;
  RowRange(at, first, end);
  for (int i = first; i < end; ++i) {
    CControlBar* b = m_arrBars[size_t(i)].pBar;
    if (b && b != pBar && Visible(b)) return FALSE;
  }
  return TRUE;
}

// Appends to `bars` without clearing it and includes hidden bars; the row breaks are left out.
// FALSE means that pBar is null or not in this dock bar, and the list is then untouched.
BOOL SECDockBar::GetRowBars(std::list<CControlBar*>& bars, CControlBar* pBar) {
  if (!pBar) return FALSE;
  const int at = FindBar(pBar);
  if (at < 0) return FALSE;
  int first, end;
  RowRange(at, first, end);
  for (int i = first; i < end; ++i)
    if (CControlBar* b = m_arrBars[size_t(i)].pBar) bars.push_back(b);
  return TRUE;
}

void SECDockBar::ExpandBar(SECControlBar* pBar, int nMode) {
  const int at = FindBar(pBar);
  if (at < 0) return;
  int first, end;
  RowRange(at, first, end);
  // Mode 1 gives the bar the whole row; mode 2 gives every bar the same share.
  // The row's bars count as normalised here, so that the widths below are
  // shared in proportion: mode 2 thus ends with equal shares.
  for (int i = first; i < end; ++i)
    if (SECControlBar* s = AsSEC(m_arrBars[size_t(i)].pBar)) {
      s->m_fPctWidth = nMode == 1 ? (s == pBar ? 1.0f : 0.0f) : 0.1f;
      if (Visible(s)) s->m_bNormalized = TRUE;
    }
  int ns, nf;
  // In mode 1 the bar's width of 1 is above NormalizeRow's 0.95 limit, so it is shared out along
  // with the rest: with three visible bars and a minimum of 0.05 the zeros are raised to 0.05 each
  // and the bar gets 0.9.
  NormalizeRow(first, nMode == 1 ? pBar : nullptr, ns, nf);
  // Marks everything from this row to the end of the list, not just the row, so that the bars in
  // later rows are repainted as well.
  for (int i = first; i < int(m_arrBars.size()); ++i) MarkMoved(m_arrBars[size_t(i)].pBar);
  AskDelayedLayout();
}

void SECDockBar::BeginBarMove(CControlBar* pBar) {
  const int at = FindBar(pBar);
  // Taking away the only visible bar of a row makes the row disappear and shifts the ones after
  // it, so those bars are marked along with it.
  if (at >= 0 && IsOnlyBarInRow(pBar)) {
    int first, end;
    RowRange(at, first, end);
    for (int i = first; i < int(m_arrBars.size()); ++i) MarkMoved(m_arrBars[size_t(i)].pBar);
  }
  MarkMoved(pBar);
  // The next CalcFixedLayout passes this bar to NormalizeRow as the favoured one and then clears
  // it.
  m_pMovingBar = pBar;
}

void SECDockBar::MarkRowToolBarsMoved(int nIndex) {
  int first, end;
  RowRange(nIndex, first, end);
  for (int i = first; i < end; ++i)
    if (CControlBar* b = m_arrBars[size_t(i)].pBar; b && IsToolBar(b)) MarkMoved(b);
}

// ---- splitters and edges -----------------------------------------------------------------------------

SECDockBar::Splitter* SECDockBar::AddSplitter(BOOL bRowSplitter, BOOL bVertical, int nIndex, const CRect& rect) {
  for (auto& s : m_arrSplitters)
    if (!s->m_bUsed && s->m_rect == rect) {
      s->m_bRowSplitter = bRowSplitter;
      s->m_bVertical = bVertical;
      // The index is refreshed even for a splitter that has not moved, because bars may have been
      // inserted or removed since and ApplySplitterDrag finds its row by it.
      s->m_nIndex = nIndex;
      s->m_bUsed = TRUE;
      return s.get();
    }
  auto s = std::make_unique<Splitter>();
  s->m_bRowSplitter = bRowSplitter;
  s->m_bVertical = bVertical;
  s->m_nIndex = nIndex;
  s->m_rect = rect;
  s->m_bUsed = TRUE;
  m_bRowsChanged = TRUE;
  m_arrSplitters.push_back(std::move(s));
  return m_arrSplitters.back().get();
}

// Works like AddSplitter: an edge with an unchanged rectangle is reused, and only a new one
// reports that the rows have changed.
SECDockBar::ClientEdge* SECDockBar::AddClientEdge(BOOL bVertical, const CRect& rect) {
  for (auto& e : m_arrEdges)
    if (!e->m_bUsed && e->m_rect == rect) {
      e->m_bVertical = bVertical;
      e->m_bUsed = TRUE;
      return e.get();
    }
  auto e = std::make_unique<ClientEdge>();
  e->m_bVertical = bVertical;
  e->m_rect = rect;
  e->m_bUsed = TRUE;
  m_bRowsChanged = TRUE;
  m_arrEdges.push_back(std::move(e));
  return m_arrEdges.back().get();
}

SECDockBar::Splitter* SECDockBar::HitTestSplitter(CPoint point) const {
  // Searches from the back, so where two splitters overlap the one added last wins, which is also
  // the one DoPaint draws on top.
  for (auto it = m_arrSplitters.rbegin(); it != m_arrSplitters.rend(); ++it)
    if ((*it)->m_rect.PtInRect(point)) return it->get();
  return nullptr;
}

// ---- layout ------------------------------------------------------------------------------------------------

CSize SECDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize avail;
  if (!m_rectLayout.IsRectEmpty()) {
    avail = CSize(m_rectLayout.Width(), m_rectLayout.Height());
  } else {
    CRect r;
    if (CWnd* p = GetParent()) p->GetClientRect(&r);
    avail = CSize(r.Width(), r.Height());
  }
  const bool query = m_bLayoutQuery != FALSE;
  HDWP dwp = query ? nullptr : ::BeginDeferWindowPos(int(m_arrBars.size()));
  if (!query) {
    // Mark and sweep: AddSplitter and AddClientEdge set the flag again on whatever this layout
    // still needs, and what stays unmarked is erased after the last row.
    for (auto& s : m_arrSplitters) s->m_bUsed = FALSE;
    for (auto& e : m_arrEdges) e->m_bUsed = FALSE;
  }
  const bool horz = bHorz != FALSE;
  const bool floating = m_bFloating != FALSE;
  const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
  const int A = secData.bWin4 ? 2 : 1;
  const int availLen = horz ? avail.cx : avail.cy;
  const int availAcross = horz ? avail.cy : avail.cx;
  // The rows' minimum share is taken at the length they are laid out at, not
  // at the window's length before this layout: a layout restored while the
  // frame is made would otherwise hold the saved shares against a dock bar
  // that does not have its length yet.
  struct LayoutLength {
    // The destructor resets the length however the function is left, so that later calls to
    // UpdateMinShare measure the window again.
    int& n;
    ~LayoutLength() { n = 0; }
  } layoutLength{m_nLayoutLength};
  m_nLayoutLength = floating ? 0 : availLen;
  // positions: "along" runs with the rows, "across" stacks the rows
  int across = 0;
  int firstRowStart = 0;
  bool firstRow = true;
  int maxAllowance = 0;
  int extent = 0;  // the greatest row length
  bool anyVisible = false;
  bool prevSizingRow = false;
  int firstThickChange = -1;
  // Moves a bar only if its rectangle really changes, which keeps unchanged bars out of the
  // repaint list. The docked position is recorded before that test, so it is stored for bars that
  // stay put as well.
  auto place = [&](CControlBar* bar, CRect rect) {
    CRect current;
    bar->GetWindowRect(&current);
    ScreenToClient(&current);
    if (!floating && !query && bar->m_pDockContext && !(bar->m_dwStyle & CBRS_FLOATING))
      bar->m_pDockContext->m_rectMRUDockPos = rect;
    if (rect == current || !dwp) return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (rect.Size() == current.Size()) flags |= SWP_NOSIZE;
    if (g_bSECSuppressRedraw) flags |= SWP_NOREDRAW;
    // DeferWindowPos may return another handle, so the result has to be kept. If it fails the
    // handle is null, and the check above then skips the remaining moves.
    dwp = ::DeferWindowPos(dwp, bar->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), flags);
    MarkMoved(bar);
    if (rect.Size() != current.Size()) {
      const int t1 = horz ? rect.Height() : rect.Width(), t0 = horz ? current.Height() : current.Width();
      if (t1 != t0 && firstThickChange < 0) firstThickChange = FindBar(bar);
    }
  };
  // Turns row coordinates into a rectangle. mk(10, 5, 100, 30) is (10, 5, 110, 35) in a horizontal
  // dock bar and (5, 10, 35, 110) in an upright one, which lets the code below handle both
  // directions alike.
  auto mk = [&](int along, int acr, int len, int thick) {
    return horz ? CRect(along, acr, along + len, acr + thick) : CRect(acr, along, acr + thick, along + len);
  };
  for (int first = 1; first < int(m_arrBars.size());) {
    int end = first;
    while (end < int(m_arrBars.size()) && !m_arrBars[size_t(end)].IsBreak()) ++end;
    std::vector<CControlBar*> bars;
    for (int i = first; i < end; ++i)
      if (Visible(m_arrBars[size_t(i)].pBar)) bars.push_back(m_arrBars[size_t(i)].pBar);
    int ns = 0, nf = 0;
    NormalizeRow(first, m_pMovingBar, ns, nf);
    const int n = ns + nf;
    if (!bars.empty()) {
      anyVisible = true;
      // commit each bar at the row's length
      std::vector<CSize> sizes;
      int thick = 0;
      for (CControlBar* b : bars) {
        DWORD mode;
        if ((b->m_dwStyle & CBRS_SIZE_DYNAMIC) && (b->m_dwStyle & CBRS_FLOATING)) mode = LM_HORZ | LM_MRUWIDTH;
        else if (horz) mode = LM_HORZ | LM_HORZDOCK;
        else mode = LM_VERTDOCK | LM_LENGTHY;
        if (ns > 0) mode |= LM_STRETCH;
        int length;
        if (floating) {
          const CSize pref = b->CalcDynamicLayout(-1, mode & ~(DWORD)LM_STRETCH);
          length = horz ? pref.cx : pref.cy;
        } else {
          // The length all bars of the row share, without the splitters between them: three bars
          // in 600 pixels are measured against 588. A floating dock bar has no given length, so
          // there each bar is first asked for its own.
          length = std::max(0, availLen - kSplitter * (n - 1));
        }
        CSize sz = b->CalcDynamicLayout(length, mode | (query ? 0 : LM_COMMIT));
        if (query && ns > 0 && AsSEC(b) && !IsFixedSize(b)) {
          // a query measures the committed share without storing it
          const int l = std::max(AsSEC(b)->ShareLength(length), kMinBarLength);
          (horz ? sz.cx : sz.cy) = l;
        }
        sizes.push_back(sz);
        thick = std::max<int>(thick, horz ? sz.cy : sz.cx);
      }
      // The first visible bar decides how the whole row is offset, but whether splitters are used
      // depends on `ns`: one sizing bar is enough in a dock bar that does not float.
      const bool toolRow = IsToolBar(bars.front());
      int along;
      int allowance;
      if (toolRow) {
        along = -1;
        if (firstRow) across = (ns > 0) ? -3 : -1;
        else if (prevSizingRow) across += 2;
        allowance = (AsSEC(bars.front()) && (AsSEC(bars.front())->m_dwExStyle & CBRS_EX_COOL)) ? 0 : A;
      } else {
        along = floating ? 0 : -2;
        if (firstRow) across = floating ? 0 : -2;
        allowance = floating ? 0 : A;
      }
      if (firstRow) firstRowStart = across;
      maxAllowance = std::max(maxAllowance, allowance);
      if (ns == 0 || floating) {
        // a toolbar row: bars keep their place when further on
        int run = along;
        for (size_t k = 0; k < bars.size(); ++k) {
          CControlBar* b = bars[k];
          // Set here and cleared in the sizing branch, so a bar dragged from one kind of row to
          // the other does not keep the wrong border.
          if (SECControlBar* s = AsSEC(b)) s->m_dwExStyle |= CBRS_EX_BORDER_SHADOW;
          const int len = horz ? sizes[k].cx : sizes[k].cy;
          int t = horz ? sizes[k].cy : sizes[k].cx;
          if (!horz && AsSEC(b) && (AsSEC(b)->m_dwExStyle & CBRS_EX_UNIDIRECTIONAL)) t = availAcross;
          CRect current;
          b->GetWindowRect(&current);
          ScreenToClient(&current);
          int start = run;
          if (!floating) {
            start = std::max(start, horz ? int(current.left) : int(current.top));
            // A bar that would run past the end is pulled back, though never over the one before
            // it. With `run` 0, a current position of 300, length 200 and 400 available, it starts
            // at 200.
            if (start + len > availLen) start = std::max(run, availLen - len);
          }
          place(b, horz ? mk(start, across, len, t)
                        : (AsSEC(b) && (AsSEC(b)->m_dwExStyle & CBRS_EX_UNIDIRECTIONAL) ? mk(start, across, len, thick)
                                                                                        : mk(start, across, len, t)));
          // Neighbours overlap by `allowance` pixels. The last bar has no neighbour to overlap, so
          // `extent` adds the allowance back.
          run = start + len - allowance;
        }
        extent = std::max(extent, run + allowance);
        across += thick - allowance;
        prevSizingRow = false;
      } else {
        // a row of sizing bars with splitters between them
        if (horz) along += allowance + 1;
        if (firstRow) {
          if (side & CBRS_ALIGN_BOTTOM) across += 1;
          if (side & CBRS_ALIGN_RIGHT) across += 1;
        }
        const int lineLen = availLen - allowance;
        // The splitter lies on the side of the row facing the frame's client area: after the bars
        // for top and left, before them for bottom and right. The client edge takes the opposite
        // side. Either way the two add 2 + 6 pixels to the row's thickness.
        if (side & CBRS_ALIGN_TOP) {
          if (!query) AddClientEdge(FALSE, mk(0, across, lineLen, kEdge));
          across += kEdge;
        } else if (side & CBRS_ALIGN_BOTTOM) {
          if (!query) AddSplitter(FALSE, FALSE, first, mk(0, across, lineLen, kSplitter));
          across += kSplitter;
        } else if (side & CBRS_ALIGN_LEFT) {
          if (!query) AddClientEdge(TRUE, mk(0, across, lineLen, kEdge));
          across += kEdge;
        } else if (side & CBRS_ALIGN_RIGHT) {
          if (!query) AddSplitter(FALSE, TRUE, first, mk(0, across, lineLen, kSplitter));
          across += kSplitter;
        }
        std::vector<int> lens;
        for (const CSize& sz : sizes) lens.push_back(horz ? sz.cx : sz.cy);
        FitRowLengths(bars, lens, along, availLen);
        int run = along;
        for (size_t k = 0; k < bars.size(); ++k) {
          CControlBar* b = bars[k];
          // After the lengths along the row were committed above, every bar now also commits the
          // row's common thickness. LM_LENGTHY says that the number passed is a height, so here it
          // goes with the horizontal case and above with the upright one.
          if (SECControlBar* s = AsSEC(b)) s->m_dwExStyle &= ~(DWORD)CBRS_EX_BORDER_SHADOW;
          if (!query)
            b->CalcDynamicLayout(thick, (horz ? (LM_HORZ | LM_HORZDOCK | LM_LENGTHY) : LM_VERTDOCK) | LM_COMMIT);
          const int len = lens[k];
          const bool last = k + 1 == bars.size();
          place(b, mk(run, across, len, thick));
          run += len;
          if (!last) {
            // The splitter carries the index of the bar before it; ApplySplitterDrag divides the
            // row into the two sides at that index.
            if (!query) AddSplitter(TRUE, horz, FindBar(b), mk(run, across, kSplitter, thick));
            run += kSplitter;
          }
        }
        across += thick;
        extent = std::max(extent, run);
        if (side & CBRS_ALIGN_TOP) {
          if (!query) AddSplitter(FALSE, FALSE, first, mk(0, across, lineLen, kSplitter));
          across += kSplitter;
        } else if (side & CBRS_ALIGN_BOTTOM) {
          if (!query) AddClientEdge(FALSE, mk(0, across, lineLen, kEdge));
          across += kEdge;
        } else if (side & CBRS_ALIGN_LEFT) {
          m_nRowSplitterGap = LeftRowSplitterGap(end);
          if (!query)
            AddSplitter(FALSE, TRUE, first, mk(m_nRowSplitterGap, across, availLen - 2 * allowance, kSplitter));
          across += kSplitter;
        } else if (side & CBRS_ALIGN_RIGHT) {
          if (!query) AddClientEdge(TRUE, mk(0, across, lineLen, kEdge));
          across += kEdge;
        }
        prevSizingRow = true;
      }
      firstRow = false;
    }
    // `end` is the break that closes the row, so the next row starts one entry later.
    first = end + 1;
  }
  if (dwp) ::EndDeferWindowPos(dwp);
  if (!query) {
    auto unusedS = [](const std::unique_ptr<Splitter>& s) { return !s->m_bUsed; };
    auto unusedE = [](const std::unique_ptr<ClientEdge>& e) { return !e->m_bUsed; };
    // A splitter or edge that moved shows up twice: the new rectangle was added and the old one is
    // left unused. One that merely disappeared is noticed only here, so the change has to be
    // recorded before the erase.
    if (std::any_of(m_arrSplitters.begin(), m_arrSplitters.end(), unusedS) ||
        std::any_of(m_arrEdges.begin(), m_arrEdges.end(), unusedE))
      m_bRowsChanged = TRUE;
    m_arrSplitters.erase(std::remove_if(m_arrSplitters.begin(), m_arrSplitters.end(), unusedS), m_arrSplitters.end());
    m_arrEdges.erase(std::remove_if(m_arrEdges.begin(), m_arrEdges.end(), unusedE), m_arrEdges.end());
    // When a bar has changed thickness, the bars after it in the list are marked in a top or left
    // dock bar, and those before it in a bottom or right one.
    if (firstThickChange >= 0) {
      const bool forward = (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) != 0;
      for (int i = 0; i < int(m_arrBars.size()); ++i)
        if (forward ? i > firstThickChange : i < firstThickChange) MarkMoved(m_arrBars[size_t(i)].pBar);
    }
  }
  // The favour lasts for one layout, queries included. A visible bar was marked as normalised by
  // then, so later layouts keep its share like that of any other.
  m_pMovingBar = nullptr;
  if (!anyVisible) return CSize(0, 0);
  // Example: one sizing row 100 thick in a top dock bar with A = 1. `across` runs from -2 over the
  // edge to 0, over the bars to 100 and over the splitter to 106; then 106 - 2 + 1 + 2 gives 107,
  // or 108 with the workbook's extra pixel.
  int thickness = across + firstRowStart + maxAllowance + (floating ? 0 : 2);
  // the workbook frame's extra edge: the top and left dock bars are A thicker
  if (g_bSECWorkbookLayout && !floating && (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT))) thickness += A;
  CSize size = horz ? CSize(extent, thickness) : CSize(thickness, extent);
  if (bStretch && !floating) (horz ? size.cx : size.cy) = std::max<int>(horz ? size.cx : size.cy, availLen);
  if (floating) {
    // a floating dock bar is as big as its bars
    size = horz ? CSize(std::max(0, extent), std::max(0, across)) : CSize(std::max(0, across), std::max(0, extent));
  }
  return size;
}

// The left dock bar's row splitter moves 2 pixels along: after the dock bar's
// last visible row unless the frame is a workbook in workbook mode, and
// after the other rows of a workbook frame out of workbook mode.
int SECDockBar::LeftRowSplitterGap(int nRowEnd) const {
  bool lastRow = true;
  for (int i = nRowEnd; i < int(m_arrBars.size()) && lastRow; ++i)
    if (Visible(m_arrBars[size_t(i)].pBar)) lastRow = false;
  const auto* book = dynamic_cast<SECWorkbookWnd*>(GetParentFrame());
  const bool bookMode = book && book->GetWorkbookMode();
  return (lastRow && !bookMode) || (!lastRow && book && !bookMode) ? 2 : 0;
}

// Redraw suppression from outside is kept only if a change of the rows is already waiting to be
// painted, since OnSizeParent and DoPaint then repaint anyway. The global flag and m_pLayoutParams
// are put back to their earlier values afterwards, so nested calls do not disturb each other.
LRESULT SECDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  AFX_SIZEPARENTPARAMS* oldParams = m_pLayoutParams;
  m_pLayoutParams = lpLayout;
  const BOOL oldSuppress = g_bSECSuppressRedraw;
  if (g_bSECSuppressRedraw) g_bSECSuppressRedraw = m_bRowsChanged;
  LRESULT r = CDockBar::OnSizeParent(wParam, lParam);
  g_bSECSuppressRedraw = oldSuppress;
  m_pLayoutParams = oldParams;
  // Without an hDWP the message only asks for the size and nothing has moved, so there is nothing
  // to repaint.
  if (lpLayout->hDWP && (m_bRowsChanged || !m_arrMovedBars.empty())) Invalidate();
  return r;
}

// ---- painting --------------------------------------------------------------------------------------------

void SECDockBar::DoPaint(CDC* pDC) {
  CDockBar::DoPaint(pDC);
  for (auto& e : m_arrEdges) e->Paint(pDC);
  for (auto& s : m_arrSplitters) s->Paint(pDC);
  // The bars are windows of their own, so painting the dock bar does not refresh them; each marked
  // one is invalidated with its frame. Clearing the list and the flag afterwards starts the record
  // for the next layout.
  for (CControlBar* b : m_arrMovedBars)
    if (b && b->m_hWnd) ::RedrawWindow(b->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  m_arrMovedBars.clear();
  m_bRowsChanged = FALSE;
}

void SECDockBar::RedrawAll() {
  m_bRedrawAll = TRUE;
  if (!m_arrMovedBars.empty() && m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  m_bRedrawAll = FALSE;
}

// ---- splitter drag -------------------------------------------------------------------------------------

BOOL SECDockBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Claims the message for the client area, because the default handling would replace the
  // splitter cursor that OnMouseMove sets.
  if (nHitTest == HTCLIENT) return TRUE;
  return CDockBar::OnSetCursor(pWnd, nHitTest, message);
}

void SECDockBar::OnMouseMove(UINT nFlags, CPoint point) {
  Splitter* s = HitTestSplitter(point);
  ::SetCursor(s ? (s->m_bVertical ? g_hcurSplitV : g_hcurSplitH) : secData.hcurArrow);
  CDockBar::OnMouseMove(nFlags, point);
}

void SECDockBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (Splitter* s = HitTestSplitter(point)) {
    // OnSplitterDrag runs its own message loop and returns only when the drag is over. 0 stands
    // for a cancelled drag as well as for no movement, and in both cases the layout is left alone.
    const int delta = OnSplitterDrag(s, point);
    if (delta != 0) ApplySplitterDrag(s, delta);
    return;
  }
  CDockBar::OnLButtonDown(nFlags, point);
}

BOOL SECDockBar::PreTranslateMessage(MSG* pMsg) {
  // Passes an Alt key combination on to the frame as a menu command, so the frame's menu answers
  // while a docked bar has the focus. The key still goes through the base class handling.
  if (pMsg->message == WM_SYSKEYDOWN)
    if (CWnd* f = GetParentFrame()) f->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, pMsg->wParam);
  return CDockBar::PreTranslateMessage(pMsg);
}

// Sets the range in dock bar coordinates: m_nMin limits the splitter's near edge and m_nMax its
// far edge, which is why OnSplitterDrag subtracts the thickness from the maximum.
void SECDockBar::SetSplitterLimits(Splitter* s) {
  const bool horz = IsHorz();
  CRect client;
  GetClientRect(&client);
  if (s->m_bRowSplitter) {
    // bars before and after keep 24 pixels each
    int first, end;
    RowRange(std::max(1, s->m_nIndex), first, end);
    int before = 0, after = 0;
    for (int i = first; i < end; ++i)
      if (Visible(m_arrBars[size_t(i)].pBar)) (i <= s->m_nIndex ? before : after)++;
    const int start = horz ? client.left : client.top, stop = horz ? client.right : client.bottom;
    // Example: in 600 pixels with three bars, the splitter after the first one has one bar before
    // and two after it, so it may move between 24 and 552.
    s->m_nMin = start + 24 * before;
    s->m_nMax = stop - 24 * after;
    return;
  }
  // a row splitter: the row and the frame's client area keep 19 pixels each
  CFrameWnd* frame = GetParentFrame();
  CRect area(0, 0, 0, 0);
  if (frame) {
    // reposQuery only calculates: the frame reports the rectangle its bars leave free without
    // moving anything. It comes in frame coordinates and is converted through the screen to those
    // of the dock bar.
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &area);
    frame->ClientToScreen(&area);
    ScreenToClient(&area);
  }
  int first, end;
  RowRange(std::max(1, s->m_nIndex), first, end);
  int thick = 0;
  for (int i = first; i < end; ++i)
    if (CControlBar* b = m_arrBars[size_t(i)].pBar; Visible(b)) {
      CRect r;
      b->GetWindowRect(&r);
      thick = std::max<int>(thick, horz ? r.Height() : r.Width());
    }
  const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
  const int pos = horz ? s->m_rect.top : s->m_rect.left;
  // For bottom and right the splitter lies before its row, so moving it forward makes the row
  // thinner; for top and left it is the other way round. The min and max with the present position
  // keep the splitter's own place inside the range even if the client area is already smaller than
  // 19 pixels.
  if (side & CBRS_ALIGN_BOTTOM) {
    s->m_nMin = std::min(pos, int(area.top) + 19);
    s->m_nMax = pos + thick - 19;
  } else if (side & CBRS_ALIGN_RIGHT) {
    s->m_nMin = std::min(pos, int(area.left) + 19);
    s->m_nMax = pos + thick - 19;
  } else if (side & CBRS_ALIGN_TOP) {
    s->m_nMin = pos - thick + 19;
    s->m_nMax = std::max(pos + kSplitter, int(area.bottom) - 19);
  } else {
    s->m_nMin = pos - thick + 19;
    s->m_nMax = std::max(pos + kSplitter, int(area.right) - 19);
  }
}

int SECDockBar::OnSplitterDrag(Splitter* s, CPoint point) {
  // Another window's capture means a mouse operation is already going on, and the loop below needs
  // the capture for itself.
  if (CWnd::GetCapture() || !GetParentFrame()) return 0;
  SetSplitterLimits(s);
  if (s->m_nMin > s->m_nMax) return 0;  // no room to move
  // no close takes the bar away under the drag
  quilex::user::WorkHold drag;
  SetCapture();
  // Pending painting is done before the band is drawn, because XOR only restores the screen if
  // nothing repaints underneath it in the meantime.
  UpdateWindow();
  CFrameWnd* frame = GetParentFrame();
  frame->UpdateWindow();
  const bool vert = s->m_bVertical != FALSE;  // moves left and right
  const int start = vert ? point.x : point.y;
  const int origin = vert ? s->m_rect.left : s->m_rect.top;
  const int thick = vert ? s->m_rect.Width() : s->m_rect.Height();
  int delta = 0;
  CDC* dc = frame->GetWindowDC();
  CRect frameWin;
  frame->GetWindowRect(&frameWin);
  auto band = [&](int d) {
    CRect r = s->m_rect;
    if (vert) {
      r.OffsetRect(d, 0);
      r.DeflateRect(1, 0);
    } else {
      r.OffsetRect(0, d);
      r.DeflateRect(0, 1);
    }
    ClientToScreen(&r);
    // The band is drawn in the frame's window DC, whose origin is the corner of the whole window
    // and not of the client area.
    r.OffsetRect(-frameWin.left, -frameWin.top);
    return r;
  };
  // the band is the platform's halftone drag pattern, drawn and taken away by XOR
  CBrush* halftone = CDC::GetHalftoneBrush();
  auto invert = [&](const CRect& r) {
    CBrush* old = dc->SelectObject(halftone);
    dc->PatBlt(r.left, r.top, r.Width(), r.Height(), PATINVERT);
    dc->SelectObject(old);
  };
  CRect last = band(0);
  invert(last);
  bool done = false, cancelled = false;
  while (!done && CWnd::GetCapture() == this) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      cancelled = true;
      break;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // The release is handled like a move, so the drag ends where the button came up even if no
        // mouse move arrived for that point. Positions are relative to the window that got the
        // message and are mapped to the dock bar first.
        CPoint p(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        ::MapWindowPoints(msg.hwnd, m_hWnd, &p, 1);
        int d = (vert ? p.x : p.y) - start;
        d = std::clamp(d, s->m_nMin - origin, s->m_nMax - thick - origin);
        delta = d;
        const CRect now = band(d);
        if (now != last) {
          invert(last);
          invert(now);
          last = now;
        }
        if (msg.message == WM_LBUTTONUP) done = true;
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) cancelled = done = true;
        break;
      case WM_RBUTTONDOWN: cancelled = done = true; break;
      default: ::DispatchMessage(&msg);
    }
  }
  if (!done) cancelled = true;  // the capture went elsewhere
  // `last` is always the band now on the screen, so inverting it once more removes it, after a
  // cancelled drag too.
  invert(last);
  frame->ReleaseDC(dc);
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  return cancelled ? 0 : delta;
}

void SECDockBar::ApplySplitterDrag(Splitter* s, int nDelta) {
  m_bRowsChanged = TRUE;
  // The drag loop dispatches messages that can change the list of bars, so the index is checked
  // against the list as it is now.
  if (s->m_nIndex < 1 || s->m_nIndex >= int(m_arrBars.size())) return;
  MarkRowToolBarsMoved(s->m_nIndex);
  const bool horz = IsHorz();
  const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
  int first, end;
  RowRange(s->m_nIndex, first, end);
  if (!s->m_bRowSplitter) {
    // a row splitter makes every bar of the row thicker or thinner
    const int d = (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) ? -nDelta : nDelta;
    for (int i = first; i < end; ++i)
      if (CControlBar* b = m_arrBars[size_t(i)].pBar; Visible(b)) {
        CRect r;
        b->GetWindowRect(&r);
        const int thick = horz ? r.Height() : r.Width();
        b->CalcDynamicLayout(std::max(0, thick - d),
                             (horz ? (LM_HORZ | LM_HORZDOCK | LM_LENGTHY) : LM_VERTDOCK) | LM_COMMIT);
        MarkMoved(b);
      }
    AskDelayedLayout();
    return;
  }
  std::vector<CControlBar*> before, after;
  int splitters = 0;
  bool seenSplitter = false;
  for (int i = first; i < end; ++i) {
    CControlBar* b = m_arrBars[size_t(i)].pBar;
    if (!Visible(b)) continue;
    (seenSplitter ? after : before).push_back(b);
    // Set after the bar has been sorted, so the bar at the splitter's own index still belongs to
    // `before`.
    if (i == s->m_nIndex) seenSplitter = true;
  }
  splitters = int(before.size() + after.size()) - 1;
  if (before.empty() || after.empty()) return;
  UpdateMinShare();
  const int usable = std::max(1, GetLength() - kSplitter * splitters);
  auto length = [&](CControlBar* b) {
    CRect r;
    b->GetWindowRect(&r);
    return horz ? r.Width() : r.Height();
  };
  // Stores the new length as a relative width as well, because the next layout works out the
  // lengths from the shares. It returns the length the bar really got, which can be more than was
  // asked for when a minimum holds it back.
  auto resize = [&](CControlBar* b, int newLen) {
    newLen = std::max(newLen, kMinBarLength);
    if (SECControlBar* sb = AsSEC(b)) {
      sb->m_fPctWidth = std::max(m_fMinShare, float(newLen) / float(usable));
      newLen = std::max(newLen, sb->ShareLength(usable));
    }
    b->CalcDynamicLayout(newLen, (horz ? (LM_HORZ | LM_HORZDOCK) : (LM_VERTDOCK | LM_LENGTHY)) | LM_COMMIT);
    MarkMoved(b);
    return newLen;
  };
  const int dist = std::abs(nDelta);
  CControlBar* grow = nDelta < 0 ? after.front() : before.back();
  std::vector<CControlBar*> shrink;
  // The nearest bar gives way first, so the bars before the splitter are taken in reverse order.
  // Example: a drag of -60 with bars of 100 and 50 before it takes 32 from the 50, leaving 18, and
  // the other 28 from the 100, leaving 72, apart from rounding.
  if (nDelta < 0) shrink.assign(before.rbegin(), before.rend());
  else shrink = std::vector<CControlBar*>(after.begin(), after.end());
  int remaining = dist;
  for (CControlBar* b : shrink) {
    if (remaining <= 0) break;
    const int cur = length(b);
    const int got = resize(b, cur - remaining);
    remaining -= cur - got;
  }
  // The growing bar gets just what the others gave up, not the full drag distance, so the row does
  // not become longer than it was.
  const int moved = dist - std::max(0, remaining);
  resize(grow, length(grow) + moved);
  AskDelayedLayout();
}
