// Message filters, caption buttons and the caption-button list.
#include <toolkit/secmsgfilter.h>

#include <platform/paint.h>

// Runs window messages through a tree of filters, draws and operates caption buttons with it, and
// finds document templates by name or by frame, view and document. SECFilteredWindowProc offers
// chosen messages to the root before or after the window's own handling, and the children's answer
// bits decide whether the walk goes on and whether the base is skipped. The button list lays out
// its buttons before it passes a message on. A button then draws itself, or tracks the mouse under
// capture and posts a command. Filters share the window pointer that SetWnd hands down the tree.
IMPLEMENT_DYNCREATE(SECMsgFilter, CObject)
IMPLEMENT_DYNCREATE(SECNcMsgFilter, SECMsgFilter)
IMPLEMENT_DYNCREATE(SECCaptionMsgFilter, SECNcMsgFilter)
IMPLEMENT_DYNCREATE(SECCaptionControlMsgFilter, SECCaptionMsgFilter)
IMPLEMENT_DYNCREATE(SECCaptionControlListMsgFilter, SECCaptionMsgFilter)
IMPLEMENT_DYNCREATE(SECCapConLstMDIMaxChildMsgFilter, SECCaptionControlListMsgFilter)

// ---- the filter tree ----------------------------------------------------------------------------

SECMsgFilter::SECMsgFilter(CWnd* pWnd, UINT nID) : m_nID(nID), m_bEnabled(TRUE), m_bOwnChildren(TRUE), m_pWnd(pWnd) {}

// Children belong to their parent unless m_bOwnChildren has been cleared, in which case someone
// else must delete them.
SECMsgFilter::~SECMsgFilter() {
  if (m_bOwnChildren)
    for (auto* c : m_arrChildren) delete c;
}

// The runtime class gives the copy the same derived type, and CopyStateTo adds what that type
// holds. The copied children are new objects, so the copy owns them even if the original does not
// own its own.
SECMsgFilter* SECMsgFilter::Clone() const {
  auto* copy = dynamic_cast<SECMsgFilter*>(GetRuntimeClass()->CreateObject());
  if (!copy) return nullptr;
  copy->m_nID = m_nID;
  copy->m_bEnabled = m_bEnabled;
  copy->m_bOwnChildren = TRUE;
  CopyStateTo(copy);
  for (auto* c : copy->m_arrChildren) delete c;  // what the constructor made
  copy->m_arrChildren.clear();
  for (auto* c : m_arrChildren)
    if (SECMsgFilter* cc = c->Clone()) copy->m_arrChildren.push_back(cc);
  copy->SetWnd(m_pWnd, TRUE);
  return copy;
}

void SECMsgFilter::SetWnd(CWnd* pWnd, BOOL bRecurse) {
  m_pWnd = pWnd;
  if (bRecurse)
    for (auto* c : m_arrChildren) c->SetWnd(pWnd, TRUE);
}

// A disabled filter answers 0 for its whole subtree, because its children are reached through
// ProcessMessage.
int SECMsgFilter::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return m_bEnabled ? ProcessMessage(message, wParam, lParam, pResult) : 0;
}

int SECMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return DispatchToChildren(message, wParam, lParam, pResult);
}

int SECMsgFilter::DispatchToChildren(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!m_bEnabled) return 0;
  int answer = 0;
  // Walk by index (a child may add children); after a stop nothing of this
  // filter is touched again, since the command that stopped may have ended
  // the frame and its filters.
  for (size_t i = 0; !(answer & SEC_FILTER_STOP) && i < m_arrChildren.size(); ++i) {
    SECMsgFilter* c = m_arrChildren[i];
    // Answers are combined with OR and pResult is shared, so a later child can overwrite the
    // result of an earlier one until a stop bit ends the loop.
    if (c->m_bEnabled) answer |= c->FilterMessage(message, wParam, lParam, pResult);
  }
  return answer;
}

// Direct children are searched before deeper levels. If nothing matches and pClass is a filter
// class, a new filter with this id is added to this filter; without a class the result is null.
SECMsgFilter* SECMsgFilter::FindFilter(UINT nID, CRuntimeClass* pClass, int nDepth) {
  for (auto* c : m_arrChildren)
    if (c->m_nID == nID) return c;
  // A depth of 0 looks at direct children alone and 1 adds grandchildren. Starting at -1 the count
  // runs -2, -3 and so on without meeting 0, so the search has no limit. The null class keeps the
  // recursion from creating filters lower down.
  if (nDepth != 0)
    for (auto* c : m_arrChildren)
      if (SECMsgFilter* f = c->FindFilter(nID, nullptr, nDepth - 1)) return f;
  if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(SECMsgFilter))) return nullptr;
  CObject* obj = pClass->CreateObject();
  auto* f = dynamic_cast<SECMsgFilter*>(obj);
  if (!f) {
    delete obj;
    return nullptr;
  }
  f->m_nID = nID;
  f->SetWnd(m_pWnd, TRUE);
  m_arrChildren.push_back(f);
  return f;
}

// A parent id of -1 means this filter, and a parent that cannot be found makes the call do
// nothing. Switching on creates a missing filter, while switching off passes no class and so
// creates none. Bit 1 of the flags exempts a filter from being switched off.
void SECMsgFilter::ApplyDescriptor(const Descriptor& desc, BOOL bOn) {
  SECMsgFilter* parent = desc.m_nParentID == -1 ? this : FindFilter(UINT(desc.m_nParentID), nullptr, -1);
  if (!parent) return;
  SECMsgFilter* f = parent->FindFilter(desc.m_nID, bOn ? desc.m_pFilterClass : nullptr, -1);
  if (f && (bOn || !(desc.m_nFlags & 1))) f->m_bEnabled = bOn;
}

// pOnFlags needs one entry per descriptor, in table order. A descriptor whose parent is itself
// made from the table must come after that parent, or the parent is not found.
void SECMsgFilter::ApplyDescriptors(const DescriptorTable& table, const BOOL* pOnFlags) {
  for (int i = 0; i < table.GetSize(); ++i) ApplyDescriptor(table[i], pOnFlags[i]);
}

void SECMsgFilter::ApplyAllDescriptors(const DescriptorTable& table, BOOL bOn) {
  for (int i = 0; i < table.GetSize(); ++i) ApplyDescriptor(table[i], bOn);
}

LRESULT SECFilteredWindowProc(SECMsgFilter* pRoot, UINT message, WPARAM wParam, LPARAM lParam,
                              std::initializer_list<UINT> first, std::initializer_list<UINT> after,
                              const std::function<LRESULT(UINT, WPARAM, LPARAM)>& base) {
  auto in = [message](std::initializer_list<UINT> list) {
    for (UINT m : list)
      if (m == message) return true;
    return false;
  };
  // Messages in the first list can be answered without the base: a handled bit returns the
  // filter's result at once. Without that bit the message goes on to the base as usual.
  if (pRoot && in(first)) {
    LRESULT result = 0;
    if (pRoot->FilterMessage(message, wParam, lParam, &result) & SEC_FILTER_HANDLED) return result;
  }
  const LRESULT answer = base(message, wParam, lParam);
  // The filters run here for their effect alone, as the base's answer is what gets returned. The
  // root is used again after the base call, so it must still exist then for the messages in this
  // list.
  if (pRoot && in(after)) SECFilterResult(pRoot, message, wParam, lParam);
  return answer;
}

LRESULT SECFilterResult(SECMsgFilter* pRoot, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (pRoot) pRoot->FilterMessage(message, wParam, lParam, &result);
  return result;
}

// ---- caption metrics -----------------------------------------------------------------------------

CRect SECCaptionMsgFilter::GetCaptionRect() const {
  if (!m_pWnd || !m_pWnd->m_hWnd) return CRect(0, 0, 0, 0);
  const DWORD style = DWORD(::GetWindowLong(m_pWnd->m_hWnd, GWL_STYLE));
  const DWORD ex = DWORD(::GetWindowLong(m_pWnd->m_hWnd, GWL_EXSTYLE));
  CSize border(0, 0);
  if (style & (WS_CAPTION | WS_THICKFRAME)) {
    // A minimized window has no sizing border, so WS_THICKFRAME is passed over for it and the
    // dialog or plain border is measured.
    if ((style & WS_THICKFRAME) && !(style & WS_MINIMIZE))
      border = CSize(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
    else if (style & WS_DLGFRAME) border = CSize(::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CYDLGFRAME));
    else border = CSize(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
  }
  CRect w;
  ::GetWindowRect(m_pWnd->m_hWnd, &w);
  int h = 0;
  // WS_CAPTION consists of two bits, so the whole mask is compared; a window with just a border
  // would pass a simple AND.
  if ((style & WS_CAPTION) == WS_CAPTION)
    h = ::GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION) - ::GetSystemMetrics(SM_CYBORDER);
  // The rectangle is relative to the window's top left corner, not to the screen. A window 200
  // wide with a border of 4 gives left 4 and right 4 + 200 - 8 = 196.
  return CRect(border.cx, border.cy, border.cx + w.Width() - 2 * border.cx, border.cy + h);
}

CSize SECCaptionMsgFilter::GetMetricSize(int nCxIndex, int nCyIndex) const {
  return CSize(::GetSystemMetrics(nCxIndex) - 2, ::GetSystemMetrics(nCyIndex) - 4);
}

CSize SECCaptionMsgFilter::GetButtonSize() const {
  const bool tool = m_pWnd && m_pWnd->m_hWnd && (::GetWindowLong(m_pWnd->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  return tool ? GetMetricSize(SM_CXSMSIZE, SM_CYSMSIZE) : GetMetricSize(SM_CXSIZE, SM_CYSIZE);
}

CPoint SECCaptionMsgFilter::GetFirstButtonPos(const CRect& rectCaption, CSize sizeButton) const {
  // Buttons are laid out from the right: with a caption ending at 196 and a button 16 wide, the
  // first starts at 196 - 16 - 2 = 178.
  return CPoint(rectCaption.right - sizeButton.cx - 2, rectCaption.top + 2);
}

// ---- one caption button ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECCaptionControlMsgFilterTimer, CWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int SECCaptionControlMsgFilterTimer::OnCreate(LPCREATESTRUCT lpcs) {
  // A return of -1 makes window creation fail, and StartHoldTimer then deletes the object.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!SetTimer(1, UINT(m_nDelay), nullptr)) return -1;
  m_bRunning = TRUE;
  return 0;
}

void SECCaptionControlMsgFilterTimer::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1 || m_bFired) return;
  // The timer is marked as fired and stopped before OnHold is called, because OnHold ends
  // tracking, and that destroys and deletes this very object. Nothing may touch a member after
  // that call.
  m_bFired = TRUE;
  KillTimer(1);
  m_bRunning = FALSE;
  if (m_pButton && m_pButton->m_bTracking) m_pButton->OnHold(m_x, m_y);
}

void SECCaptionControlMsgFilterTimer::OnDestroy() {
  if (m_bRunning) KillTimer(1);
  m_bRunning = FALSE;
  CWnd::OnDestroy();
}

SECCaptionControlMsgFilter::SECCaptionControlMsgFilter()
    : m_rect(0, 0, 0, 0),
      m_nType(DFC_CAPTION),
      m_nState(0),
      m_bTracking(FALSE),
      m_nHoldDelay(-1),
      m_pHoldTimer(nullptr) {}

// The button's index, when it has one, is merged into the low bits of the state, so nState should
// hold other flags.
SECCaptionControlMsgFilter::SECCaptionControlMsgFilter(CWnd* pWnd, UINT nID, UINT nState, UINT nType)
    : SECCaptionControlMsgFilter() {
  m_pWnd = pWnd;
  m_nID = nID;
  m_nType = nType;
  m_nState = nState;
  if (GetIndex() >= 0) m_nState |= UINT(GetIndex());
}

SECCaptionControlMsgFilter::~SECCaptionControlMsgFilter() {
  if (m_pHoldTimer) {
    // The timer's way back to the button is cut before its window is destroyed, so it cannot call
    // a button that is going away.
    m_pHoldTimer->m_pButton = nullptr;
    KillHoldTimer();
  }
  if (m_bTracking && m_pWnd && ::GetCapture() == m_pWnd->m_hWnd) ::ReleaseCapture();
}

// The pushed bit is dropped because the copy is not tracking the mouse; capture and hold timer
// stay with the original as well. The cast relies on Clone having made the same class.
void SECCaptionControlMsgFilter::CopyStateTo(SECMsgFilter* pClone) const {
  auto* c = static_cast<SECCaptionControlMsgFilter*>(pClone);
  c->m_rect = m_rect;
  c->m_nType = m_nType;
  c->m_nState = m_nState & ~UINT(SEC_CAPBTN_PUSHED);
  c->m_nHoldDelay = m_nHoldDelay;
}

int SECCaptionControlMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    // Default handling repaints the title bar on several of these messages, which would cover the
    // button's picture, so it is drawn again.
    case WM_SETTEXT:
    case WM_SETCURSOR:
    case WM_NCPAINT:
    case WM_NCACTIVATE: Draw(); return SEC_FILTER_HANDLED;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (wParam != HTCAPTION || !HitTest(pt)) break;
      // A greyed button takes the press without acting on it. A right press sends its command at
      // once, with no tracking and no wait for the release.
      if (!IsGreyed()) {
        if (message == WM_NCLBUTTONDOWN) OnButtonDown(pt.x, pt.y);
        else SendCommand(1, pt.x, pt.y);
      }
      return 7;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (!m_bTracking || !m_pWnd) break;
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Captured mouse messages carry client coordinates, whereas the non-client ones above carry
      // screen coordinates. After this conversion the handlers deal in screen points alone.
      m_pWnd->ClientToScreen(&pt);
      if (message == WM_LBUTTONUP) OnButtonUp(pt.x, pt.y);
      else OnMouseMove(pt.x, pt.y);
      return 7;
    }
    default: break;
  }
  return DispatchToChildren(message, wParam, lParam, pResult);
}

void SECCaptionControlMsgFilter::Draw() {
  const int index = GetIndex();
  // For DFC_CAPTION the indexes 0 to 4 equal the DrawFrameControl codes for close, minimize,
  // maximize, restore and help, so the index can be passed on as the state. An empty rectangle
  // marks a button that is not showing.
  if (index < 0 || index > 4 || !m_pWnd || !m_pWnd->m_hWnd || m_rect.IsRectEmpty()) return;
  HDC dc = ::GetWindowDC(m_pWnd->m_hWnd);
  if (!dc) return;
  CRect r = m_rect;
  UINT state = UINT(index);
  if (IsPushed()) state |= DFCS_PUSHED;
  if (IsGreyed()) state |= DFCS_INACTIVE;
  ::DrawFrameControl(dc, &r, m_nType, state);
  ::ReleaseDC(m_pWnd->m_hWnd, dc);
}

BOOL SECCaptionControlMsgFilter::HitTest(CPoint ptScreen) const {
  if (!m_pWnd || !m_pWnd->m_hWnd) return FALSE;
  CRect w;
  ::GetWindowRect(m_pWnd->m_hWnd, &w);
  // The window's origin is taken off to match m_rect: for a window at (100, 50) the screen point
  // (280, 55) is tested as (180, 5). An empty rectangle contains no point, so a button that is not
  // showing cannot be hit.
  return m_rect.PtInRect(CPoint(ptScreen.x - w.left, ptScreen.y - w.top));
}

void SECCaptionControlMsgFilter::BeginTracking(BOOL bPush, BOOL bRedraw) {
  m_bTracking = TRUE;
  if (bPush) m_nState |= SEC_CAPBTN_PUSHED;
  // Capture brings the moves and the release to this window even when the pointer has left it, and
  // as client messages, which is why ProcessMessage looks for those.
  if (m_pWnd && m_pWnd->m_hWnd) ::SetCapture(m_pWnd->m_hWnd);
  if (bRedraw) Draw();
}

void SECCaptionControlMsgFilter::EndTracking(BOOL bRelease, BOOL bRedraw) {
  m_bTracking = FALSE;
  KillHoldTimer();
  if (bRelease) m_nState &= ~UINT(SEC_CAPBTN_PUSHED);
  // Capture is released only while this window holds it, so another window's capture is left
  // alone.
  if (m_pWnd && ::GetCapture() == m_pWnd->m_hWnd) ::ReleaseCapture();
  if (bRedraw) Draw();
}

// The hold delay has three cases: above 0 a timer is started, 0 counts as held at once, and a
// negative value such as the default -1 starts no timer, leaving a plain button that acts on
// release.
void SECCaptionControlMsgFilter::OnButtonDown(int x, int y) {
  BeginTracking(TRUE, TRUE);
  if (m_nHoldDelay != 0) StartHoldTimer(x, y);
  else OnHold(x, y);
}

void SECCaptionControlMsgFilter::StartHoldTimer(int x, int y) {
  KillHoldTimer();
  if (m_nHoldDelay <= 0 || !m_pWnd || !m_pWnd->m_hWnd) return;
  auto* timer = new SECCaptionControlMsgFilterTimer(this, m_nHoldDelay, x, y);
  if (!timer->CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), m_pWnd, 0)) {
    delete timer;
    return;
  }
  m_pHoldTimer = timer;
}

// The member is cleared before the window is destroyed, so a nested call finds no timer and cannot
// delete it twice.
void SECCaptionControlMsgFilter::KillHoldTimer() {
  SECCaptionControlMsgFilterTimer* timer = m_pHoldTimer;
  m_pHoldTimer = nullptr;
  if (!timer) return;
  if (timer->m_hWnd) timer->DestroyWindow();
  delete timer;
}

void SECCaptionControlMsgFilter::OnHold(int x, int y) {
  // Tracking ends before the command goes out, so the release that follows is ignored and does not
  // send the click command too.
  EndTracking(TRUE, FALSE);
  SendCommand(2, x, y);
}

void SECCaptionControlMsgFilter::OnMouseMove(int x, int y) {
  if (!m_bTracking) return;
  const BOOL inside = HitTest(CPoint(x, y));
  // Moves that do not cross the button's edge change nothing. Leaving lifts the button and stops
  // the hold timer but keeps tracking, and coming back starts the full delay again from the new
  // point.
  if (inside == IsPushed()) return;
  if (inside) {
    StartHoldTimer(x, y);
    m_nState |= SEC_CAPBTN_PUSHED;
  } else {
    KillHoldTimer();
    m_nState &= ~UINT(SEC_CAPBTN_PUSHED);
  }
  Draw();
}

void SECCaptionControlMsgFilter::OnButtonUp(int x, int y) {
  // Tracking ends wherever the release happens, but the command needs the pointer to be over the
  // button, so dragging off it cancels the click.
  EndTracking(TRUE, TRUE);
  if (HitTest(CPoint(x, y))) SendCommand(0, x, y);
}

void SECCaptionControlMsgFilter::SendCommand(int nMode, int x, int y) {
  CWnd* wnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  if (GetCommand(nMode, x, y, wnd, message, wParam, lParam) && wnd && wnd->m_hWnd)
    ::PostMessage(wnd->m_hWnd, message, wParam, lParam);
}

// Answers the plain click, mode 0, alone. The right press (1) and the hold (2) have no effect
// unless a derived class supplies a command for them.
BOOL SECCaptionControlMsgFilter::GetCommand(int nMode, int x, int y, CWnd*& pWnd, UINT& message, WPARAM& wParam,
                                            LPARAM& lParam) {
  static const WPARAM commands[5] = {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CONTEXTHELP};
  const int index = GetIndex();
  if (nMode != 0 || index < 0 || index > 4 || !m_pWnd) return FALSE;
  pWnd = m_pWnd;
  message = WM_SYSCOMMAND;
  // The table follows the button indexes, so 2 gives SC_MAXIMIZE. The point is packed as
  // WM_SYSCOMMAND expects: (280, 55) becomes 0x00370118.
  wParam = commands[index];
  lParam = MAKELONG(x, y);
  return TRUE;
}

// FALSE means that the button takes no room in the caption, and bGreyed has a meaning only with
// TRUE. A window without WS_SYSMENU has no buttons.
BOOL SECCaptionControlMsgFilter::IsAvailable(BOOL& bGreyed) const {
  bGreyed = FALSE;
  const int index = GetIndex();
  if (index < 0 || !m_pWnd || !m_pWnd->m_hWnd) return FALSE;
  const HWND h = m_pWnd->m_hWnd;
  const DWORD style = DWORD(::GetWindowLong(h, GWL_STYLE));
  const DWORD ex = DWORD(::GetWindowLong(h, GWL_EXSTYLE));
  if (!(style & WS_SYSMENU)) return FALSE;
  const bool zoomed = ::IsZoomed(h), iconic = ::IsIconic(h);
  // Either box style makes both buttons appear, with the missing one greyed. A normal window with
  // just WS_MINIMIZEBOX thus shows a live minimize button and a greyed maximize button.
  const bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  switch (index) {
    case 0: {
      if (HMENU sys = ::GetSystemMenu(h, FALSE)) {
        const UINT s = ::GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND);
        // GetMenuState gives -1 when the menu has no close item, and that counts as not greyed
        // instead of being read as a set of flags.
        bGreyed = s != UINT(-1) && (s & (MF_DISABLED | MF_GRAYED)) != 0;
      }
      return TRUE;
    }
    case 1:
      if ((ex & WS_EX_TOOLWINDOW) || !boxes || iconic) return FALSE;
      bGreyed = !(style & WS_MINIMIZEBOX);
      return TRUE;
    case 2:
      if ((ex & WS_EX_TOOLWINDOW) || !boxes || zoomed) return FALSE;
      bGreyed = !(style & WS_MAXIMIZEBOX);
      return TRUE;
    case 3:
      if ((ex & WS_EX_TOOLWINDOW) || !boxes || !(zoomed || iconic)) return FALSE;
      // Restore stands in for maximize on a zoomed window and for minimize on an iconic one, so it
      // is greyed by the style of the button it replaces.
      bGreyed = zoomed ? !(style & WS_MAXIMIZEBOX) : !(style & WS_MINIMIZEBOX);
      return TRUE;
    case 4: return !boxes && (ex & WS_EX_CONTEXTHELP) != 0;
    default: return FALSE;
  }
}

// ---- the caption-button list -------------------------------------------------------------------------

SECCaptionControlListMsgFilter::SECCaptionControlListMsgFilter() {
  // The order matters: children are added in this sequence, and RecalcLayout places them from
  // right to left in child order.
  static const UINT order[5] = {0, 2, 3, 1, 4};  // close, maximize, restore, minimize, help
  for (UINT id : order) m_descriptors.Add(id, -1, RUNTIME_CLASS(SECCaptionControlMsgFilter), 0);
  ApplyAllDescriptors(m_descriptors, TRUE);
}

void SECCaptionControlListMsgFilter::CopyStateTo(SECMsgFilter* pClone) const {
  static_cast<SECCaptionControlListMsgFilter*>(pClone)->m_descriptors = m_descriptors;
}

void SECCaptionControlListMsgFilter::SetWnd(CWnd* pWnd, BOOL bRecurse) { SECMsgFilter::SetWnd(pWnd, bRecurse); }

int SECCaptionControlListMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Positions are worked out afresh for each message, so drawing and hit tests go by the window's
  // present size, style and state.
  RecalcLayout();
  return DispatchToChildren(message, wParam, lParam, pResult);
}

void SECCaptionControlListMsgFilter::RecalcLayout() {
  if (!m_bEnabled || !m_pWnd || !m_pWnd->m_hWnd) return;
  const CSize size = GetButtonSize();
  const CRect caption = GetCaptionRect();
  CPoint pos = GetFirstButtonPos(caption, size);
  const bool iconic = ::IsIconic(m_pWnd->m_hWnd) != 0;
  for (auto* c : m_arrChildren) {
    auto* button = dynamic_cast<SECCaptionControlMsgFilter*>(c);
    if (!button) continue;
    BOOL greyed = FALSE;
    // a switched-off standard button keeps its place while it would show
    if (!button->IsAvailable(greyed)) {
      button->m_rect.SetRectEmpty();
      continue;
    }
    button->m_rect = CRect(pos, size);
    if (greyed) button->m_nState |= SEC_CAPBTN_GREYED;
    else button->m_nState &= ~UINT(SEC_CAPBTN_GREYED);
    pos.x -= size.cx;
    const int index = button->GetIndex();
    // Close and minimize are followed by a gap of 2, as is restore when it takes the place of
    // minimize. With buttons 16 wide and the first at 178, close sits at 178, maximize at 178 - 16
    // - 2 = 160 and minimize at 144.
    if (index == 0 || index == 1 || (index == 3 && iconic)) pos.x -= 2;
  }
}

CPoint SECCapConLstMDIMaxChildMsgFilter::GetFirstButtonPos(const CRect& rectCaption, CSize sizeButton) const {
  // Sits one caption height lower than the base version: with a caption metric of 19 the offset
  // from the top is 21 instead of 2.
  return CPoint(rectCaption.right - sizeButton.cx - 2, rectCaption.top + ::GetSystemMetrics(SM_CYCAPTION) + 2);
}

// ---- SECDocTemplateUtils ---------------------------------------------------------------------------------

CString SECDocTemplateUtils::TemplateString(CDocTemplate* pTemplate) const {
  CString s;
  if (pTemplate)
    pTemplate->GetDocString(s, m_bUseFileTypeId ? CDocTemplate::regFileTypeId : CDocTemplate::regFileTypeName);
  return s;
}

void SECDocTemplateUtils::CollectTemplates(std::vector<CDocTemplate*>& list) {
  list.clear();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  POSITION pos = app->GetFirstDocTemplatePosition();
  while (pos) list.push_back(app->GetNextDocTemplate(pos));
}

// Counts templates of the same name in registration order. With names A, B, A the third template
// has index 1 under A, and GetTemplateByIndex turns that back into the template. A template that
// is not registered gives -1.
int SECDocTemplateUtils::GetTemplateIndex(CDocTemplate* pTemplate, LPCTSTR lpszName) {
  std::vector<CDocTemplate*> all;
  CollectTemplates(all);
  const CString name = lpszName ? lpszName : "";
  int count = 0;
  for (CDocTemplate* t : all) {
    if (TemplateString(t) == name) ++count;
    if (t == pTemplate) return count - 1;
  }
  return -1;
}

// An index beyond the matches falls back to the last template of that name; null means that no
// template has it.
CDocTemplate* SECDocTemplateUtils::GetTemplateByIndex(LPCTSTR lpszName, int nIndex) {
  std::vector<CDocTemplate*> all;
  CollectTemplates(all);
  const CString name = lpszName ? lpszName : "";
  CDocTemplate* last = nullptr;
  int i = 0;
  for (CDocTemplate* t : all) {
    if (TemplateString(t) != name) continue;
    if (i++ == nIndex) return t;
    last = t;
  }
  return last;
}

// LoadFrame keeps the resource id of a frame in m_nIDHelp.
UINT SECDocTemplateUtils::GetFrameResourceID(CFrameWnd* pFrame) { return pFrame ? pFrame->m_nIDHelp : 0; }

// TRUE means that the search is over, which includes an empty list: the answer is then null, and
// no further filter is tried.
BOOL SECDocTemplateUtils::PickSingle(const std::vector<CDocTemplate*>& list, CDocTemplate*& pTemplate) {
  if (list.size() > 1) return FALSE;
  pTemplate = list.empty() ? nullptr : list.front();
  return TRUE;
}

void SECDocTemplateUtils::FilterByViewAndFrame(std::vector<CDocTemplate*>& list, CView* pView, CFrameWnd* pFrame) {
  const BOOL dockable = IsDockableFrameClass(pFrame->GetRuntimeClass());
  std::vector<CDocTemplate*> kept;
  for (CDocTemplate* t : list) {
    CRuntimeClass* frameClass = GetFrameClass(t, dockable);
    // Classes are compared for identity, so a view or frame derived from the template's class does
    // not match.
    if (t->m_pViewClass == pView->GetRuntimeClass() && frameClass && frameClass == pFrame->GetRuntimeClass())
      kept.push_back(t);
  }
  list.swap(kept);
}

void SECDocTemplateUtils::FilterByResourceID(std::vector<CDocTemplate*>& list, CFrameWnd* pFrame) {
  std::vector<CDocTemplate*> kept;
  for (CDocTemplate* t : list)
    if (t->m_nIDResource == GetFrameResourceID(pFrame)) kept.push_back(t);
  list.swap(kept);
}

void SECDocTemplateUtils::FilterByDocument(std::vector<CDocTemplate*>& list, CDocument* pDoc) {
  std::vector<CDocTemplate*> kept;
  for (CDocTemplate* t : list)
    if (t->m_pDocClass == pDoc->GetRuntimeClass()) kept.push_back(t);
  list.swap(kept);
}

// Narrows the registered templates step by step and stops as soon as at most one is left. A sole
// registered template is therefore returned without comparing its classes.
CDocTemplate* SECDocTemplateUtils::FindTemplate(CDocument* pDoc, CView* pView, CFrameWnd* pFrame) {
  if (!pDoc || !pView || !pFrame) return nullptr;
  std::vector<CDocTemplate*> list;
  CDocTemplate* found = nullptr;
  CollectTemplates(list);
  if (PickSingle(list, found)) return found;
  FilterByViewAndFrame(list, pView, pFrame);
  if (PickSingle(list, found)) return found;
  FilterByResourceID(list, pFrame);
  if (PickSingle(list, found)) return found;
  FilterByDocument(list, pDoc);
  if (PickSingle(list, found)) return found;
  // Two or more templates fit equally well here, so the document's own template decides, and
  // failing that the first in registration order.
  for (CDocTemplate* t : list)
    if (t == pDoc->GetDocTemplate()) return t;
  return list.front();
}
