// The status bar: panes by string id laid out over the common control, the
// spare width shared by the stretch panes, and owner-drawn panes.
#include <toolkit/sbarstat.h>

#include <platform/controls.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>

namespace {
// Marks a pane whose stored text or style has not reached the control yet. Setters raise it,
// SetPaneText clears it when it sends the pane, and OnPaint sends whatever is still marked before
// the control draws.
constexpr UINT kChanged = 0x01;
constexpr int kPaneExtra = 6;  // a pane's edges around its text width
}  // namespace

IMPLEMENT_DYNAMIC(SECStatusBar, SECControlBar)
IMPLEMENT_DYNAMIC(SECCustomStatusBar, SECStatusBar)

BEGIN_MESSAGE_MAP(SECStatusBar, SECControlBar)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_ERASEBKGND()
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
END_MESSAGE_MAP()

SECStatusBar::SECStatusBar() {
  m_cyTopBorder = 2;
  m_cxLeftBorder = m_cxRightBorder = m_cyBottomBorder = 0;
}

SECStatusBar::~SECStatusBar() = default;

BOOL SECStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL SECStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr) return FALSE;
  // Only the CBRS bits are kept as the bar's own style; the window style is built separately from
  // the same argument.
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD window = (dwStyle & 0xFFBF004E) | 0x4E | dwCtrlStyle;
  // The grip is requested only under a resizable parent. CalcInsideRect later tests this bit to
  // keep the panes clear of the grip.
  if (pParentWnd->GetStyle() & WS_THICKFRAME) window |= SBARS_SIZEGRIP;
  quilex::controls::RegisterClasses();
  CRect rect(0, 0, 0, 0);
  return CWnd::Create(STATUSCLASSNAME, nullptr, window, rect, pParentWnd, nID, nullptr);
}

// The size grip of the control sizes the frame; the rest of the bar is the
// control bar's own client area.
LRESULT SECStatusBar::OnNcHitTest(CPoint point) {
  const LRESULT hit = Default();
  return hit == HTBOTTOMRIGHT ? hit : SECControlBar::OnNcHitTest(point);
}

// Used for measuring as well as layout, so it must work before the window exists. WM_GETFONT also
// returns null when no font was set, and both cases fall back to the stock GUI font, which nobody
// has to delete.
HFONT SECStatusBar::BarFont() const {
  HFONT font = m_hWnd != nullptr ? (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0) : nullptr;
  return font != nullptr ? font : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

// Replaces all panes, so earlier texts, styles and widths are lost. With a null array the panes
// are created with default values and are not marked changed; the caller fills them in afterwards.
BOOL SECStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0) return FALSE;
  m_panes.assign((size_t)nIDCount, Pane{});
  m_nCount = nIDCount;
  if (lpIDArray != nullptr) {
    // Measuring only: a memory DC, not the screen's (which copies the screen).
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, BarFont());
    for (int i = 0; i < nIDCount; ++i) {
      Pane& p = m_panes[(size_t)i];
      p.nFlags |= kChanged;
      p.nID = lpIDArray[i];
      if (p.nID != 0) {
        // An id without a string resource still gets two spaces, so the pane has some measured
        // width instead of none.
        if (!p.strText.LoadString(p.nID)) p.strText = "  ";
        SIZE sz{0, 0};
        ::GetTextExtentPoint32(dc, p.strText, p.strText.GetLength(), &sz);
        p.cxText = sz.cx;
      } else {
        // Id 0 has no string to measure, so it starts at a quarter of the screen width, 480 on a
        // 1920 pixel screen. Only when it is the first pane does it also lose its borders and
        // stretch.
        p.cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
        if (i == 0) p.nStyle |= SBPS_NOBORDERS | SBPS_STRETCH;
      }
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  UpdateAllPanes(TRUE, TRUE);
  return TRUE;
}

// Returns the first match, so with several panes of id 0 the leftmost wins. The WM_SETTEXT,
// WM_GETTEXT and WM_GETTEXTLENGTH handlers rely on this to pick the pane that stands for the
// window text.
int SECStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].nID == nIDFind) return (int)i;
  return -1;
}

void SECStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!::SendMessage(m_hWnd, SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect)) ::SetRectEmpty(lpRect);
}

// The index is checked by at(), which throws for a bad one; a negative index turns into a huge
// size_t and throws too. SetPaneText, in contrast, returns FALSE.
void SECStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  const Pane& p = m_panes.at((size_t)nIndex);
  nID = p.nID;
  nStyle = p.nStyle;
  cxWidth = p.cxText;
}

UINT SECStatusBar::GetPaneStyle(int nIndex) const { return m_panes.at((size_t)nIndex).nStyle; }

void SECStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = m_panes.at((size_t)nIndex).strText; }

CString SECStatusBar::GetPaneText(int nIndex) const { return m_panes.at((size_t)nIndex).strText; }

// Stores the text and sends it at once, or only marks the pane when bUpdate is false or there is
// no window. A null text counts as empty.
BOOL SECStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetPaneCount()) return FALSE;
  Pane& p = m_panes[(size_t)nIndex];
  const char* text = lpszNewText != nullptr ? lpszNewText : "";
  // Equal text is skipped only if the pane is not marked. SetPaneStyle, SetPaneInfo and
  // UpdateAllPanes depend on this: they pass the pane's own text back in with the mark set to
  // force a resend.
  if (!(p.nFlags & kChanged) && std::strcmp(p.strText, text) == 0) return TRUE;
  p.strText = text;
  if (!bUpdate || m_hWnd == nullptr) {
    p.nFlags |= kChanged;
    return TRUE;
  }
  p.nFlags &= ~kChanged;
  // A disabled pane keeps its text in strText but the control is given null, so enabling the pane
  // again can bring the text back. The style bits in 0xFF00 travel in the same word as the pane
  // index.
  const BOOL bDisabled = (p.nStyle & SBPS_DISABLED) != 0;
  ::SendMessage(m_hWnd, SB_SETTEXT, (WPARAM)nIndex | (p.nStyle & 0xFF00),
                bDisabled ? (LPARAM) nullptr : (LPARAM)(LPCTSTR)p.strText);
  return TRUE;
}

void SECStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  Pane& p = m_panes.at((size_t)nIndex);
  if (p.nStyle == nStyle) return;
  // Only a change of the stretch bit alters how the spare width is divided, so other style changes
  // resend the pane without a new layout.
  const BOOL bStretchChanged = ((p.nStyle ^ nStyle) & SBPS_STRETCH) != 0;
  p.nStyle = nStyle;
  p.nFlags |= kChanged;
  if (bStretchChanged) UpdateAllPanes(TRUE, FALSE);
  SetPaneText(nIndex, p.strText, TRUE);
}

void SECStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  Pane& p = m_panes.at((size_t)nIndex);
  p.nID = nID;
  // Must be worked out before the style and width are overwritten below, as it compares the old
  // values with the new ones.
  BOOL bRelayout = ((p.nStyle ^ nStyle) & SBPS_STRETCH) != 0 || p.cxText != cxWidth;
  if (p.nStyle != nStyle) {
    p.nStyle = nStyle;
    p.nFlags |= kChanged;
    SetPaneText(nIndex, p.strText, TRUE);
  }
  p.cxText = cxWidth;
  if (bRelayout) UpdateAllPanes(TRUE, FALSE);
}

// Pushes the stored panes to the control: bUpdateRects recomputes the right edges, bUpdateText
// sends the marked panes. Without a window it does nothing and the marks stay for later.
void SECStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  if (m_hWnd == nullptr) return;
  if (bUpdateRects && !m_panes.empty()) {
    CRect area;
    GetClientRect(&area);
    CalcInsideRect(area, TRUE);
    int borders[3] = {0, 0, 0};
    ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
    const int H = borders[0], S = borders[2];
    // Each pane is charged one gap S below, but n panes have only n - 1 gaps between them, so one
    // S is added back. With S = 2, a width of 300 and text widths 100, 50 and 40, spare is 302 -
    // 214 = 88.
    int spare = S + area.Width();
    int stretchPanes = 0;
    for (const Pane& p : m_panes) {
      spare -= p.cxText + S + kPaneExtra;
      if (p.nStyle & SBPS_STRETCH) ++stretchPanes;
    }
    std::vector<int> rights(m_panes.size());
    int x = H;
    for (size_t i = 0; i < m_panes.size(); ++i) {
      const Pane& p = m_panes[i];
      x += p.cxText + kPaneExtra;
      // With the first of those three panes stretching and H = 0, the right edges become 194, 252
      // and 300. If spare is zero or negative, stretch panes keep their plain width like the
      // others.
      if ((p.nStyle & SBPS_STRETCH) && spare > 0 && stretchPanes > 0) {
        // Dividing what is left by the stretch panes still to come hands out every pixel: 5 spare
        // over two panes gives 2, then 3. The count therefore has to drop after each stretch pane.
        const int share = spare / stretchPanes;
        x += share;
        spare -= share;
      }
      if (p.nStyle & SBPS_STRETCH) --stretchPanes;
      rights[i] = x;
      x += S;
    }
    ::SendMessage(m_hWnd, SB_SETPARTS, (WPARAM)rights.size(), (LPARAM)rights.data());
  }
  if (bUpdateText)
    for (int i = 0; i < GetPaneCount(); ++i)
      if (m_panes[(size_t)i].nFlags & kChanged) SetPaneText(i, m_panes[(size_t)i].strText, TRUE);
}

// The bar lies only horizontally; a vertical request gets an empty size. The width is simply very
// large, and the height comes from the font and borders but never falls below the minimum set
// through SB_SETMINHEIGHT.
CSize SECStatusBar::CalcFixedLayout(BOOL /*bStretch*/, BOOL bHorz) {
  if (!bHorz) return CSize(0, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, BarFont());
  TEXTMETRIC tm;
  std::memset(&tm, 0, sizeof tm);
  ::GetTextMetrics(dc, &tm);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  int borders[3] = {0, 0, 0};
  if (m_hWnd != nullptr) ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
  // Starting from an empty rectangle, whatever the borders take off shows up as a negative height,
  // so subtracting it below adds the borders to the bar.
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, TRUE);
  // For example, tmHeight 16, internal leading 3, a system border of 1, a control border of 2 and
  // an inside height of -2 give 16 - 3 - 1 + 6 + 2 = 20.
  const int height =
      tm.tmHeight - tm.tmInternalLeading - 1 + 2 * (::GetSystemMetrics(SM_CYBORDER) + borders[1]) - inside.Height();
  return CSize(32767, std::max(height, m_nMinHeight));
}

void SECStatusBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  SECControlBar::CalcInsideRect(rect, bHorz, FALSE);
  if (m_hWnd != nullptr && (GetStyle() & SBARS_SIZEGRIP)) {
    CWnd* parent = GetParent();
    // The grip's width is reserved only while the parent is not maximised; when it is, the panes
    // may use the full width.
    if (parent == nullptr || !parent->IsZoomed()) {
      int borders[3] = {0, 0, 0};
      ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
      rect.right -= 2 * ::GetSystemMetrics(SM_CXBORDER) + borders[0] + ::GetSystemMetrics(SM_CXVSCROLL);
    }
  }
}

void SECStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  // The borders belong to the non-client area, so a change needs SWP_FRAMECHANGED to have it
  // calculated again; position, size and order stay as they are.
  if (m_hWnd != nullptr && ((dwOldStyle ^ dwNewStyle) & CBRS_BORDER_ANY))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Enable, SetCheck and SetText reach the pane through m_pOther and m_nIndex, which OnUpdateCmdUI
// sets before each update. The cast requires m_pOther to be an SECStatusBar.
void SECStatusCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  auto* bar = static_cast<SECStatusBar*>(m_pOther);
  const UINT style = bar->GetPaneStyle((int)m_nIndex);
  bar->SetPaneStyle((int)m_nIndex, bOn ? (style & ~(UINT)SBPS_DISABLED) : (style | SBPS_DISABLED));
}

void SECStatusCmdUI::SetCheck(int nCheck) {
  auto* bar = static_cast<SECStatusBar*>(m_pOther);
  const UINT style = bar->GetPaneStyle((int)m_nIndex);
  // Every nonzero check value pops the pane out, so an indeterminate state of 2 looks the same as
  // checked.
  bar->SetPaneStyle((int)m_nIndex, nCheck ? (style | SBPS_POPOUT) : (style & ~(UINT)SBPS_POPOUT));
}

void SECStatusCmdUI::SetText(LPCTSTR lpszText) {
  static_cast<SECStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, lpszText, TRUE);
}

void SECStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL /*bDisableIfNoHndler*/) {
  SECStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)GetPaneCount();
  for (int i = 0; i < GetPaneCount(); ++i) {
    state.m_nID = m_panes[(size_t)i].nID;
    state.m_nIndex = (UINT)i;
    // The bar itself gets the first chance to handle the pane's id; the target frame is asked only
    // if it did not.
    if (!state.DoUpdate(this, FALSE)) state.DoUpdate(pTarget, FALSE);
  }
}

BOOL SECStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return SECControlBar::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

void SECStatusBar::OnSize(UINT nType, int cx, int cy) {
  SECControlBar::OnSize(nType, cx, cy);
  // A new width moves the pane edges but leaves the texts alone, so only the rectangles are
  // redone.
  UpdateAllPanes(TRUE, FALSE);
}

void SECStatusBar::OnPaint() {
  // Pending texts are sent before the control's own painting, so a pane changed with bUpdate false
  // shows its new text in this paint.
  UpdateAllPanes(FALSE, TRUE);
  Default();
}

void SECStatusBar::OnNcPaint() { SECControlBar::OnNcPaint(); }

BOOL SECStatusBar::OnEraseBkgnd(CDC* pDC) { return SECControlBar::OnEraseBkgnd(pDC); }

void SECStatusBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  CRect inside(0, 0, 0, 0);
  SECControlBar::CalcInsideRect(inside, TRUE, FALSE);
  lpncsp->rgrc[0].left += inside.left;
  lpncsp->rgrc[0].top += inside.top - 2;
  lpncsp->rgrc[0].right += inside.right;
  lpncsp->rgrc[0].bottom += inside.bottom;
  (void)bCalcValidRects;
}

// The window text is the text of the first pane with id 0; without such a pane the call fails with
// -1.
LRESULT SECStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  const int nIndex = CommandToIndex(0);
  if (nIndex < 0) return -1;
  return SetPaneText(nIndex, (LPCTSTR)lParam, TRUE) ? 0 : -1;
}

LRESULT SECStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  const int nIndex = CommandToIndex(0);
  char* buffer = (char*)lParam;
  if (wParam == 0 || buffer == nullptr) return 0;
  const CString text = nIndex >= 0 ? m_panes[(size_t)nIndex].strText : CString();
  // wParam counts the terminator, so one byte is held back: a buffer of 4 receives "Hel" from
  // "Hello" and the result is 3. The zero test above keeps this subtraction from wrapping.
  size_t n = std::min<size_t>((size_t)text.GetLength(), (size_t)wParam - 1);
  while (n > 0 && n < (size_t)text.GetLength() && _ismbbtrail((unsigned char)((LPCTSTR)text)[n]))
    --n;  // whole characters
  std::memcpy(buffer, (LPCTSTR)text, n);
  buffer[n] = '\0';
  return (LRESULT)n;  // the count copied, without the terminator
}

LRESULT SECStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  const int nIndex = CommandToIndex(0);
  return nIndex < 0 ? 0 : m_panes[(size_t)nIndex].strText.GetLength();
}

LRESULT SECStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM lParam) {
  // The control handles the message first; the value is then remembered because CalcFixedLayout
  // uses it as the lower limit of the bar's height.
  const LRESULT result = Default();
  m_nMinHeight = (int)wParam;
  (void)lParam;
  return result;
}

// ---- SECCustomStatusBar ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECCustomStatusBar, SECStatusBar)
ON_MESSAGE(WM_SETTEXT, OnSetTextWhileProgress)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParentPanes)
ON_MESSAGE(WM_SETFONT, OnSetFontRelayout)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

SECCustomStatusBar::~SECCustomStatusBar() {
  delete m_pSavedPane;
  if (m_pProgress != nullptr) {
    // The progress window is destroyed before its object is deleted, the same order StopProgress
    // uses.
    if (m_pProgress->m_hWnd != nullptr) m_pProgress->DestroyWindow();
    delete m_pProgress;
  }
}

LRESULT SECCustomStatusBar::OnSetTextWhileProgress(WPARAM wParam, LPARAM lParam) {
  if (m_pProgress != nullptr) return 0;  // the label stays while the progress pane is shown
  return OnSetText(wParam, lParam);
}

// A new font changes the bar's height: the parent lays its bars out again.
LRESULT SECCustomStatusBar::OnSetFontRelayout(WPARAM, LPARAM) {
  const LRESULT result = Default();
  if (CWnd* parent = GetParent()) {
    CRect rect;
    parent->GetClientRect(&rect);
    // The parent's size has not changed; sending its present client size as WM_SIZE serves only to
    // start the layout.
    parent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
  }
  return result;
}

// The pane's rectangle from the control's parts and borders; empty when the
// parts cannot be read or the pane is beyond them.
void SECCustomStatusBar::GetPaneRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  constexpr int kMaxParts = 32;
  if (m_hWnd == nullptr || nIndex < 0 || nIndex >= kMaxParts) return;
  int rights[kMaxParts] = {};
  const int parts = (int)::SendMessage(m_hWnd, SB_GETPARTS, kMaxParts, (LPARAM)rights);
  int borders[3] = {0, 0, 0};
  // SB_GETPARTS can report more parts than were asked for, so the count is capped to the entries
  // the array holds.
  if (parts <= 0 || nIndex >= std::min(parts, kMaxParts) || !::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders))
    return;
  CRect client;
  GetClientRect(&client);
  // The control reports only right edges, so a pane starts one gap after its left neighbour ends.
  // With edges 194 and 252 and a gap of 2, pane 1 runs from 196 to 252. An edge of -1 means the
  // part reaches the end of the bar.
  lpRect->left = nIndex == 0 ? borders[0] : rights[nIndex - 1] + borders[2];
  lpRect->right = rights[nIndex] == -1 ? client.right - borders[0] : rights[nIndex];
  lpRect->top = borders[1];
  lpRect->bottom = std::max(0, (int)client.bottom - borders[1] + 1);
}

// The gaps between panes belong to no pane, so a point there gives -1, as does one outside the
// bar.
int SECCustomStatusBar::PaneFromPoint(CPoint point) const {
  for (int i = 0; i < GetPaneCount(); ++i) {
    CRect rect;
    GetPaneRect(i, &rect);
    if (rect.PtInRect(point)) return i;
  }
  return -1;
}

LRESULT SECCustomStatusBar::OnSizeParentPanes(WPARAM wParam, LPARAM lParam) {
  const LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
  // A visible progress control keeps its left edge, top and height and is stretched to the new
  // right edge: from 120 in a client 500 wide it becomes 380 wide. Otherwise the pane controls
  // follow their panes.
  if (m_pProgress != nullptr && m_pProgress->m_hWnd != nullptr) {
    CRect rect, client;
    m_pProgress->GetWindowRect(&rect);
    ScreenToClient(&rect);
    GetClientRect(&client);
    m_pProgress->SetWindowPos(nullptr, rect.left, rect.top, std::max(0, (int)(client.right - rect.left)), rect.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RepositionPaneControls();
  }
  return r;
}

// Attaches a window to a pane, or detaches it when pWnd is null. Only the pointer is kept: neither
// replacing it nor the bar's destructor destroys the window, so its owner must detach it before
// deleting it.
void SECCustomStatusBar::SetPaneControl(int nIndex, CWnd* pWnd, WORD wFlags) {
  if (nIndex < 0 || nIndex >= GetPaneCount()) return;
  m_arrPaneControls.resize(m_panes.size(), nullptr);
  m_arrPaneControlFlags.resize(m_panes.size(), 0);
  m_arrPaneControls[(size_t)nIndex] = pWnd;
  m_arrPaneControlFlags[(size_t)nIndex] = wFlags;
  RepositionPaneControls();
}

void SECCustomStatusBar::ShowPaneControls(BOOL bShow) {
  for (CWnd* w : m_arrPaneControls)
    if (w != nullptr && w->m_hWnd != nullptr) w->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
}

void SECCustomStatusBar::RepositionPaneControls() {
  if (m_hWnd == nullptr) return;
  for (size_t i = 0; i < m_arrPaneControls.size() && i < m_panes.size(); ++i) {
    CWnd* w = m_arrPaneControls[i];
    if (w == nullptr || w->m_hWnd == nullptr) continue;
    const WORD flags = m_arrPaneControlFlags[i];
    CRect item, own;
    GetItemRect((int)i, &item);
    w->GetWindowRect(&own);
    CRect r = item;
    // Flag 0x01 keeps the control's own width and 0x02 its own height; 0x04 insets by one pixel on
    // each side, but only in a direction not kept. A control 60 wide with flags 0x05 in a 100 by
    // 20 pane becomes 60 by 18.
    if (flags & 0x01) r.right = r.left + own.Width();
    else if (flags & 0x04) r.DeflateRect(1, 0);
    if (flags & 0x02) r.bottom = r.top + own.Height();
    else if (flags & 0x04) r.DeflateRect(0, 1);
    w->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Shows a progress control over the bar, hiding the pane controls, with an optional label in pane
// 0. A call while one is already shown reuses the control. With a null label pane 0 is left as it
// is and the control starts at the left edge.
BOOL SECCustomStatusBar::StartProgress(LPCTSTR lpszLabel, int nLower, int nUpper, BOOL bStartAtLower, DWORD dwProgStyle,
                                       int nStep) {
  if (m_hWnd == nullptr || m_panes.empty()) return FALSE;
  if (m_pProgress != nullptr) {
    m_pProgress->SetStyle(dwProgStyle);
  } else {
    m_pProgress = new SECProgressCtrl;
    if (!m_pProgress->Create(WS_CHILD, CRect(0, 0, 0, 0), this, 1, dwProgStyle)) {
      delete m_pProgress;
      m_pProgress = nullptr;
      return FALSE;
    }
  }
  if (nStep != 10) m_pProgress->SetStep(nStep);
  ShowPaneControls(FALSE);
  CRect client;
  GetClientRect(&client);
  int x = client.left;
  if (lpszLabel != nullptr) {
    // Pane 0 is saved only once. A second start with another label would otherwise save the first
    // label as the original, and StopProgress would restore that.
    if (m_pSavedPane == nullptr) {
      m_pSavedPane = new SECPaneInfo;
      m_pSavedPane->iIndex = 0;
      m_pSavedPane->mask = SBP_ID | SBP_STYLE | SBP_WIDTH | SBP_TEXT | SBP_TEXTALIGN;
      GetPaneInfoEx(m_pSavedPane);
      m_pSavedPane->crTextColor = m_paneExtra[0].crText;
      m_pSavedPane->crBkColor = m_paneExtra[0].crBk;
      m_pSavedPane->hBitmap = m_paneExtra[0].hBitmap;
      m_pSavedPane->hCursor = m_paneExtra[0].hCursor;
      // Colours, bitmap and cursor are marked for restoring only if the pane really had them set;
      // the values alone would not tell.
      m_pSavedPane->mask |= m_paneExtra[0].nSet & (SBP_FOREGROUND | SBP_BACKGROUND | SBP_BITMAP | SBP_CURSOR);
    }
    const CString label = CString(lpszLabel) + " ";
    CClientDC dc(this);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, BarFont());
    const int cx = dc.GetTextExtent(label).cx;
    ::SelectObject(dc.m_hDC, old);
    SECPaneInfo info = *m_pSavedPane;
    info.strText = label;
    info.nStyle = SBPS_NOBORDERS;
    info.cxWidth = cx;
    info.hAlignment = TA_LEFT;
    // The bitmap is left out on purpose: DrawItem paints a bitmap instead of the text, so the
    // label would not appear. The pane's own colours are carried over.
    info.mask =
        SBP_STYLE | SBP_WIDTH | SBP_TEXT | SBP_TEXTALIGN | (m_pSavedPane->mask & (SBP_FOREGROUND | SBP_BACKGROUND));
    SetPaneInfoEx(&info);
    int borders[3] = {0, 0, 0};
    ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
    // The control starts just past the label: a text width of 80, a horizontal border of 0 and a
    // gap of 2 give 80 + 0 + 4 + 1 = 85.
    x = client.left + cx + 2 * borders[0] + 2 * borders[2] + 1;
  }
  m_pProgress->SetWindowPos(nullptr, x, client.top, std::max(0, (int)client.right - x), client.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_pProgress->SetRange(nLower, nUpper);
  if (bStartAtLower) m_pProgress->SetPos(nLower, TRUE);
  // SetPaneInfoEx only stored and marked the label text; this sends it.
  UpdateAllPanes(TRUE, TRUE);
  return m_pProgress != nullptr;
}

void SECCustomStatusBar::StopProgress() {
  // The control goes first because, while m_pProgress is set, DrawItem paints no pane but the
  // first and WM_SETTEXT is ignored.
  if (m_pProgress != nullptr) {
    if (m_pProgress->m_hWnd != nullptr) m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
  }
  if (m_pSavedPane != nullptr) {
    SetPaneInfoEx(m_pSavedPane, TRUE);
    delete m_pSavedPane;
    m_pSavedPane = nullptr;
    UpdateAllPanes(TRUE, TRUE);
  }
  ShowPaneControls(TRUE);
}

BOOL SECCustomStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= 0x1000;
  return SECStatusBar::PreCreateWindow(cs);
}

BOOL SECCustomStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  const BOOL bOk = SECStatusBar::SetIndicators(lpIDArray, nIDCount);
  m_paneExtra.assign(m_panes.size(), PaneExtra{});
  for (int i = 0; i < GetPaneCount(); ++i) {
    // The base class has already sent the panes without this style and cleared their marks, so
    // they are marked again and resent as owner-drawn.
    m_panes[(size_t)i].nStyle |= SBPS_OWNERDRAW;
    m_panes[(size_t)i].nFlags |= kChanged;
  }
  UpdateAllPanes(FALSE, TRUE);
  return bOk;
}

void SECCustomStatusBar::GetPaneInfoEx(SECPaneInfo* pInfo) const {
  const size_t i = (size_t)pInfo->iIndex;
  // A negative index becomes a huge size_t and is rejected here as well. Fields whose mask bit is
  // not set are left untouched.
  if (i >= m_panes.size()) return;
  if (pInfo->mask & SBP_ID) pInfo->nID = m_panes[i].nID;
  if (pInfo->mask & SBP_STYLE) pInfo->nStyle = m_panes[i].nStyle;
  if (pInfo->mask & SBP_WIDTH) pInfo->cxWidth = m_panes[i].cxText;
  if (pInfo->mask & SBP_TEXT) pInfo->strText = m_panes[i].strText;
  if (pInfo->mask & SBP_TEXTALIGN) pInfo->hAlignment = m_paneExtra[i].nAlign;
  if (pInfo->mask & SBP_FOREGROUND) pInfo->crTextColor = m_paneExtra[i].crText;
  if (pInfo->mask & SBP_BACKGROUND) pInfo->crBkColor = m_paneExtra[i].crBk;
  if (pInfo->mask & SBP_BITMAP) pInfo->hBitmap = m_paneExtra[i].hBitmap;
  if (pInfo->mask & SBP_CURSOR) pInfo->hCursor = m_paneExtra[i].hCursor;
}

// Parts not named in the mask keep the pane's ID, style, width and text. The owner-draw bit is
// always added, since a style without it would take the pane away from DrawItem.
void SECCustomStatusBar::SetPaneInfoEx(const SECPaneInfo* pInfo, BOOL bSizeToBitmap) {
  const int nIndex = pInfo->iIndex;
  if (nIndex < 0 || nIndex >= GetPaneCount()) return;
  const Pane& p = m_panes[(size_t)nIndex];
  const UINT nID = (pInfo->mask & SBP_ID) ? pInfo->nID : p.nID;
  const UINT nStyle = ((pInfo->mask & SBP_STYLE) ? pInfo->nStyle : p.nStyle) | SBPS_OWNERDRAW;
  BITMAP bm{};
  const BOOL bBitmap =
      (pInfo->mask & SBP_BITMAP) && pInfo->hBitmap != nullptr && ::GetObject(pInfo->hBitmap, sizeof bm, &bm) != 0;
  int cxWidth = (pInfo->mask & SBP_WIDTH) ? pInfo->cxWidth : p.cxText;
  // An explicit width wins over the bitmap's width, even with bSizeToBitmap.
  if (!(pInfo->mask & SBP_WIDTH) && bSizeToBitmap && bBitmap) cxWidth = bm.bmWidth;
  const BOOL bWidthChanged = cxWidth != p.cxText;
  SetPaneInfo(nIndex, nID, nStyle, cxWidth);
  if (pInfo->mask & SBP_TEXT) {
    // Stored directly, after SetPaneInfo may have resent the old text. The mark and the
    // invalidation below make the next paint send the new one.
    m_panes[(size_t)nIndex].strText = pInfo->strText;
    m_panes[(size_t)nIndex].nFlags |= kChanged;
  }
  PaneExtra& extra = m_paneExtra[(size_t)nIndex];
  if (pInfo->mask & SBP_TEXTALIGN) extra.nAlign = pInfo->hAlignment;
  if (pInfo->mask & SBP_FOREGROUND) extra.crText = pInfo->crTextColor;
  if (pInfo->mask & SBP_BACKGROUND) extra.crBk = pInfo->crBkColor;
  if (pInfo->mask & SBP_BITMAP) extra.hBitmap = pInfo->hBitmap;
  if (pInfo->mask & SBP_CURSOR) extra.hCursor = pInfo->hCursor;
  // Overwritten, not merged: an attribute missing from this call's mask is no longer applied by
  // DrawItem, although its old value stays stored.
  extra.nSet = pInfo->mask & 0x1F0;
  // A bitmap 24 high with a vertical border of 2 asks for a minimum height of 28, which
  // OnSetMinHeight stores for CalcFixedLayout.
  if (bSizeToBitmap && bBitmap && bm.bmHeight > 0 && m_hWnd != nullptr) {
    // the bar grows to show the bitmap whole; the frame lays it out again
    int borders[3] = {0, 0, 0};
    ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
    ::SendMessage(m_hWnd, SB_SETMINHEIGHT, (WPARAM)(bm.bmHeight + 2 * borders[1]), 0);
    if (CWnd* parent = GetParent()) {
      CRect client;
      parent->GetClientRect(&client);
      parent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    }
  }
  if (bWidthChanged) RepositionPaneControls();
  if (m_hWnd != nullptr) {
    CRect rect;
    GetItemRect(nIndex, &rect);
    InvalidateRect(&rect, TRUE);
  }
}

void SECCustomStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const size_t i = (size_t)lpDIS->itemID;
  // Both sizes are checked because SetIndicators changes m_panes first and m_paneExtra only after
  // the base class has updated the control.
  if (i >= m_panes.size() || i >= m_paneExtra.size()) return;
  if (m_pProgress != nullptr && i != 0) return;  // only the label beside the progress control
  const Pane& p = m_panes[i];
  if (p.nStyle & SBPS_DISABLED) return;
  const PaneExtra& extra = m_paneExtra[i];
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  const CRect rect(lpDIS->rcItem);
  BITMAP bm{};
  if ((extra.nSet & SBP_BITMAP) && extra.hBitmap != nullptr && ::GetObject(extra.hBitmap, sizeof bm, &bm) != 0) {
    CDC mem;
    if (mem.CreateCompatibleDC(dc)) {
      HGDIOBJ old = ::SelectObject(mem.m_hDC, extra.hBitmap);
      dc->BitBlt(rect.left, rect.top, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
      ::SelectObject(mem.m_hDC, old);
    }
    // A readable bitmap stands in for the text, drawn unscaled at the top left corner, so nothing
    // further is painted.
    return;
  }
  // The control hands every pane the same DC: what one pane sets is undone after it.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->GetTextColor(), oldBk = dc->GetBkColor();
  if (extra.nSet & SBP_FOREGROUND) dc->SetTextColor(extra.crText);
  UINT options = 0;
  if (extra.nSet & SBP_BACKGROUND) {
    dc->SetBkColor(extra.crBk);
    // ETO_OPAQUE fills the whole pane rectangle with the background colour even though the text
    // mode is transparent.
    options |= ETO_OPAQUE;
  }
  // x is the point the alignment refers to, so it must match it: in a pane from 10 to 110 it is 11
  // for left, 109 for right and 60 for centred text.
  int x = rect.left + 1;
  UINT oldAlign = dc->GetTextAlign();
  if (extra.nSet & SBP_TEXTALIGN) {
    if (extra.nAlign == TA_RIGHT) x = rect.right - 1;
    else if (extra.nAlign == TA_CENTER) x = rect.left + rect.Width() / 2;
    dc->SetTextAlign((UINT)extra.nAlign);
  }
  const CSize text = dc->GetTextExtent(p.strText);
  const int y = rect.top + (rect.Height() - text.cy) / 2;
  dc->ExtTextOut(x, y, options, &rect, p.strText, nullptr);
  dc->SetTextAlign(oldAlign);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  dc->SetBkMode(oldMode);
}

BOOL SECCustomStatusBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    // The message carries no position, so the cursor is read in screen coordinates and converted
    // for PaneFromPoint.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    const int i = PaneFromPoint(pt);
    if (i >= 0 && (size_t)i < m_paneExtra.size() && (m_paneExtra[(size_t)i].nSet & SBP_CURSOR) &&
        m_paneExtra[(size_t)i].hCursor != nullptr) {
      ::SetCursor(m_paneExtra[(size_t)i].hCursor);
      // TRUE ends the handling here; passing the message on could replace the pane's cursor with
      // the default one.
      return TRUE;
    }
  }
  return SECStatusBar::OnSetCursor(pWnd, nHitTest, message);
}
