// The frames' docking operations and SECFrameWnd.
#include <toolkit/secframe.h>

#include <toolkit/secaux.h>
#include <toolkit/secptree.h>

#include <platform/paint.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sec_docking {

namespace {
// Null for a bar of another class; the docking functions then skip the notifications and
// SEC-specific settings.
SECControlBar* AsSEC(CControlBar* b) { return dynamic_cast<SECControlBar*>(b); }

struct Side {
  DWORD align;
  UINT id;
};
// The order is also the search order: where several sides fit, DockBarForAlignment tries top,
// bottom, left, then right.
constexpr Side kSides[4] = {{CBRS_ALIGN_TOP, SEC_IDW_DOCKBAR_TOP},
                            {CBRS_ALIGN_BOTTOM, SEC_IDW_DOCKBAR_BOTTOM},
                            {CBRS_ALIGN_LEFT, SEC_IDW_DOCKBAR_LEFT},
                            {CBRS_ALIGN_RIGHT, SEC_IDW_DOCKBAR_RIGHT}};
}  // namespace

// Null for id 0 and for a control bar that is not a dock bar, which is what makes the static_cast
// valid.
CDockBar* DockBarByID(CFrameWnd* pFrame, UINT nID) {
  if (!pFrame || nID == 0) return nullptr;
  CControlBar* b = pFrame->GetControlBar(nID);
  return b && b->IsDockBar() ? static_cast<CDockBar*>(b) : nullptr;
}

SECDockBar* DockBarForAlignment(CFrameWnd* pFrame, DWORD dwAlign) {
  // A side whose dock bar is absent or of another class does not end the search. With left and top
  // both asked for and no top dock bar, the left one is returned.
  for (const Side& s : kSides)
    if (dwAlign & s.align & CBRS_ALIGN_ANY)
      if (auto* d = dynamic_cast<SECDockBar*>(DockBarByID(pFrame, s.id))) return d;
  return nullptr;
}

void EnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, DWORD dwOption) {
  // The floating frame class is replaced if it is unset or the stock one; a class the frame chose
  // for itself stays.
  if (!pFrame->m_pFloatingFrameClass || pFrame->m_pFloatingFrameClass == RUNTIME_CLASS(CMiniDockFrameWnd))
    pFrame->m_pFloatingFrameClass = RUNTIME_CLASS(SECMiniDockFrameWnd);
  for (const Side& s : kSides) {
    // Sides that already have a bar with this id are skipped, so a later call can add further
    // sides without making duplicates.
    if (!(dwDockStyle & s.align) || pFrame->GetControlBar(s.id)) continue;
    auto* dock = new SECDockBar;
    dock->m_dwCreateValue = dwOption;
    if (!dock->Create(pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | s.align, s.id)) {
      // The failed dock bar is deleted before the throw; those made for earlier sides stay with
      // the frame.
      delete dock;
      AfxThrowResourceException();
    }
  }
}

// Without a given dock bar, the side the bar is aligned to now is tried first, then the sides it
// is allowed to dock at. If none has a dock bar the bar is not moved, but OnBarEndDock still
// closes what OnBarDock opened.
void DockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (!pBar) return;
  SECControlBar* s = AsSEC(pBar);
  if (s) s->OnBarDock();
  // Must come before the move: once the bar is docked, IsFloating no longer tells that it came
  // from a floating window.
  if (pBar->IsFloating()) DocumentFrameStyles(pFrame, pBar, FALSE);
  if (!pDockBar) pDockBar = DockBarForAlignment(pFrame, pBar->m_dwStyle & CBRS_ALIGN_ANY);
  if (!pDockBar) pDockBar = DockBarForAlignment(pFrame, pBar->m_dwDockStyle & CBRS_ALIGN_ANY);
  if (auto* sec = dynamic_cast<SECDockBar*>(pDockBar)) sec->DockControlBar(pBar, lpRect);
  else if (pDockBar) pFrame->CFrameWnd::DockControlBar(pBar, pDockBar, lpRect);
  if (s) s->OnBarEndDock();
}

// Differs from DockControlBar in the choice of side: a dock bar holding a placeholder for the bar
// wins over its current alignment.
void ReDockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (!pBar) return;
  SECControlBar* s = AsSEC(pBar);
  if (s) s->OnBarDock();
  if (pBar->IsFloating()) DocumentFrameStyles(pFrame, pBar, FALSE);
  if (!pDockBar) {
    // the first dock bar that still keeps the bar's place, else the last matching side
    CDockBar* match = nullptr;
    for (const Side& side : kSides) {
      CDockBar* d = DockBarByID(pFrame, side.id);
      if (!d) continue;
      // A placeholder ends the search at once, while match is overwritten on the way. A bar
      // allowed at top and left, with dock bars on both and no placeholder, ends up at the left.
      if (d->FindPlaceholder(UINT(pBar->GetDlgCtrlID())) >= 0) {
        pDockBar = d;
        break;
      }
      if (pBar->m_dwDockStyle & side.align) match = d;
    }
    if (!pDockBar) pDockBar = match;
  }
  // SECDockBar has its own redocking; another dock bar takes the base class version. The qualified
  // name matters, since SECFrameWnd's ReDockControlBar leads back to this function.
  if (auto* sec = dynamic_cast<SECDockBar*>(pDockBar)) sec->ReDockControlBar(pBar, lpRect);
  else if (pDockBar) pFrame->CFrameWnd::ReDockControlBar(pBar, pDockBar, lpRect);
  if (s) s->OnBarEndDock();
}

// Docks at a given row and column with a given size. The share of width and the committed layout
// are set before the dock bar places the bar, so that it finds them when arranging its row.
void DockControlBarEx(CFrameWnd* pFrame, CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID,
                      const SECDockSize& size, DWORD dwMode, bool bShortForm) {
  if (!pBar) return;
  SECControlBar* s = AsSEC(pBar);
  if (s) s->OnBarDock();
  CDockBar* dock = DockBarByID(pFrame, nDockBarID);
  if (!dock) dock = DockBarForAlignment(pFrame, pBar->m_dwStyle & CBRS_ALIGN_ANY);
  if (!dock) dock = DockBarForAlignment(pFrame, pBar->m_dwDockStyle & CBRS_ALIGN_ANY);
  if (s) s->m_fPctWidth = size.fPctWidth;
  if (pBar->IsFloating()) DocumentFrameStyles(pFrame, pBar, FALSE);
  pBar->CalcDynamicLayout(size.nSize, dwMode | LM_COMMIT);
  if (auto* sec = dynamic_cast<SECDockBar*>(dock)) {
    // The short form passes on just the column and row, dropping the rest of pos.
    if (bShortForm) sec->DockControlBarAt(pBar, pos.nCol, pos.nRow);
    else sec->DockControlBarAt(pBar, pos);
  } else if (dock) {
    pFrame->CFrameWnd::DockControlBar(pBar, dock, nullptr);
  }
  if (s) s->OnBarEndDock();
}

// The flag separates two uses. FloatControlBar passes true: the position is kept on screen and a
// window that already floats may simply be moved. FloatControlBarAt passes false: the position is
// taken as given, the bar is redocked into its floating frame, and that frame is shown even if the
// bar is hidden.
void FloatControlBar(CFrameWnd* pFrame, CControlBar* pBar, int x, int y, DWORD dwStyle, bool bClampAndShortcut) {
  if (!pBar || !pBar->m_hWnd) return;
  if (bClampAndShortcut) {
    // At least 10 pixels of the floating window stay on the nearest monitor.
    const CRect work(quilex::user::WorkAreaOf(RECT{x, y, x, y}));
    CRect bar;
    pBar->GetWindowRect(&bar);
    // On a work area from 0 to 1920, x = 2000 becomes 1910. For a bar 200 wide, x = -300 would end
    // at -100, so it becomes 10 - 200 = -190 and 10 pixels stay in view.
    x = std::min<int>(x, work.right - 10);
    if (x + bar.Width() < work.left + 10) x = work.left + 10 - bar.Width();
    y = std::min<int>(y, work.bottom - 10);
    if (y + bar.Height() < work.top + 10) y = work.top + 10 - bar.Height();
    CDockBar* dock = pBar->m_pDockBar;
    // A bar that is alone visible in its floating window, with an orientation bit in common with
    // the request, needs no new frame. The existing window is moved, and OnBarFloat and
    // OnBarEndFloat are not called.
    if (dock && dock->m_bFloating && dock->GetDockedVisibleCount() == 1 && (dwStyle & dock->m_dwStyle & 0xF000)) {
      if (auto* mini = dynamic_cast<SECMiniDockFrameWnd*>(dock->GetParent())) {
        mini->RecalcLayoutAt(x, y);
        FitDocumentFrame(pFrame, pBar);
        mini->UpdateWindow();
        return;
      }
    }
  }
  SECControlBar* s = AsSEC(pBar);
  if (s) s->OnBarFloat();
  if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    dwStyle |= CBRS_SIZE_DYNAMIC;
    // A dynamic bar asked to float with left or right alignment is given top alignment instead.
    if (dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) dwStyle = (dwStyle & ~(DWORD)0xD000) | CBRS_ALIGN_TOP;
  }
  CMiniDockFrameWnd* frame = pFrame->CreateFloatingFrame(dwStyle);
  if (!frame) return;
  // A floating frame created without an owner gets the bar as its owner.
  if (!::GetWindow(frame->m_hWnd, GW_OWNER)) frame->SetOwner(pBar);
  auto* mini = dynamic_cast<SECMiniDockFrameWnd*>(frame);
  if (mini) {
    if (bClampAndShortcut) mini->m_wndSECDockBar.DockControlBar(pBar, nullptr);
    else mini->m_wndSECDockBar.ReDockControlBar(pBar, nullptr);
  } else {
    frame->m_wndDockBar.DockControlBar(pBar, nullptr);
  }
  // Bars that are not fixed to their content get a sizing border in place of the toolbar-style
  // one.
  if (s && !(s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED))
    frame->ModifyStyle(MFS_4THICKFRAME, WS_THICKFRAME | MFS_THICKFRAME, 0);
  // The counterpart of the FALSE call made when a floating bar is docked; it comes after the move
  // into the new frame.
  DocumentFrameStyles(pFrame, pBar, TRUE);
  if (mini) mini->RecalcLayoutAt(x, y);
  else {
    frame->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
  }
  // a bar shown at the next layout counts as shown: its frame shows with it
  if (!bClampAndShortcut || pBar->IsVisible()) {
    frame->ShowWindow(SW_SHOWNA);
    frame->UpdateWindow();
  }
  FitDocumentFrame(pFrame, pBar);
  if (s) s->OnBarEndFloat();
}

void ShowControlBar(CFrameWnd* pFrame, CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->m_hWnd) return;
  // Compared as truth values, because two BOOLs can both be true and still differ, such as 4 and
  // 1. A bar already in the wanted state costs no layout.
  if (bool(pBar->IsVisible()) == bool(bShow)) return;
  CFrameWnd* docking = pBar->GetDockingFrame();
  if (!docking) docking = pFrame;
  if (bDelay) {
    // The delayed form records the wish and sets the idle flags; the window itself changes at a
    // later layout. Several such calls before the next idle time can share one layout.
    pBar->DelayShow(bShow);
    docking->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  } else {
    pBar->SetWindowPos(
        nullptr, 0, 0, 0, 0,
        SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    pBar->DelayShow(bShow);
    // Hiding a floating bar frees no space in the docking frame, so that layout is skipped.
    if (bShow || !pBar->IsFloating()) docking->RecalcLayout(FALSE);
  }
  if (pBar->IsFloating() && pBar->m_pDockBar) {
    CWnd* floatWnd = pBar->m_pDockBar->GetParent();
    // Counted after the change, so the bar just shown is included: a count of 1 means it is the
    // first and its window must appear, 0 means the last one went and the window is hidden.
    const int visible = pBar->m_pDockBar->GetDockedVisibleCount();
    if (floatWnd) {
      if (bShow && visible <= 1) floatWnd->ShowWindow(SW_SHOWNA);
      else if (!bShow && visible == 0) floatWnd->ShowWindow(SW_HIDE);
      if (auto* f = dynamic_cast<CFrameWnd*>(floatWnd)) f->RecalcLayout();
    }
  }
  if (auto* sec = dynamic_cast<SECDockBar*>(pBar->m_pDockBar)) sec->m_bRowsChanged = TRUE;
}

}  // namespace sec_docking

// ---- SECFrameWnd ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECFrameWnd, CFrameWnd)

SECFrameWnd::SECFrameWnd() = default;
// The frame owns its command target.
SECFrameWnd::~SECFrameWnd() { delete m_pCommandTarget; }

SECDockBar* SECFrameWnd::CreateDockBar() { return new SECDockBar(FALSE, FALSE); }

// The dock bars have to exist before the menu bar is docked, hence the order of the two calls.
void SECFrameWnd::EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption) {
  sec_docking::EnableDocking(this, dwDockStyle, dwDockBarOption);
  // a menu bar made before the frame docked docks now, as it would have then
  sec_docking::DockMenuBar(this, GetMenuBar());
}

// The layout mode follows the bar's style: a dynamic floating bar is measured by its last used
// width, one aligned to top or bottom as a horizontal docked bar, and the rest as vertical docked
// ones.
void SECFrameWnd::DockControlBarEx(CControlBar* pBar, UINT nDockBarID, int nCol, int nRow, float fPctWidth,
                                   int nHeight) {
  if (!pBar) return;
  DWORD mode;
  if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING))
    mode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY;
  else if (pBar->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) mode = LM_HORZ | LM_HORZDOCK | LM_LENGTHY;
  else mode = LM_VERTDOCK;
  // SECDockPos takes the row before the column, the reverse of this method's parameters.
  sec_docking::DockControlBarEx(this, pBar, SECDockPos{nRow, nCol, 0}, nDockBarID, SECDockSize{fPctWidth, nHeight},
                                mode, true);
}

void SECFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::DockControlBar(this, pBar, pDockBar, lpRect);
}

void SECFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  // An id that names no dock bar gives null, and the side is then chosen by the bar's alignment.
  sec_docking::DockControlBar(this, pBar, sec_docking::DockBarByID(this, nDockBarID), lpRect);
}

void SECFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  sec_docking::ReDockControlBar(this, pBar, pDockBar, lpRect);
}

void SECFrameWnd::FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, true);
}

void SECFrameWnd::FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle) {
  sec_docking::FloatControlBar(this, pBar, x, y, dwStyle, false);
}

void SECFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  sec_docking::ShowControlBar(this, pBar, bShow, bDelay);
}

void SECFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
  SECSaveBarState(const_cast<SECFrameWnd*>(this), lpszProfileName, m_pControlBarManager);
}

void SECFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
  SECLoadBarState(this, lpszProfileName, m_pControlBarManager, &m_listCreatedBars);
}

// ---- SECFrameWnd's messages ------------------------------------------------------------------

namespace {
// Windows returns the same number for this string to each program in the session, so a sender in
// another module needs to know just the text.
const UINT s_wmSecGetMenu = ::RegisterWindowMessage("WM_SECGETMENU");

// Compares names up the runtime class chain, so derived classes match too and the class itself
// need not be declared here. A null object gives false.
bool IsKindOfName(CObject* pObject, const char* name) {
  for (const CRuntimeClass* c = pObject ? pObject->GetRuntimeClass() : nullptr; c; c = c->m_pBaseClass)
    if (std::strcmp(c->m_lpszClassName, name) == 0) return true;
  return false;
}
}  // namespace

BEGIN_MESSAGE_MAP(SECFrameWnd, CFrameWnd)
ON_WM_NCHITTEST()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_ENABLE()
ON_WM_NCACTIVATE()
ON_WM_SYSCOLORCHANGE()
ON_WM_ENTERIDLE()
ON_REGISTERED_MESSAGE(s_wmSecGetMenu, OnSecGetMenu)
ON_COMMAND_EX(ID_CONTEXT_HELP, OnContextHelp)
// the workspace commands are taken and ignored
SEC_ON_WORKSPACE_COMMANDS()
END_MESSAGE_MAP()

BOOL SECFrameWnd::IsInCustomizeMode() const {
  return m_pControlBarManager && m_pControlBarManager->IsInCustomizeMode();
}

LRESULT SECFrameWnd::OnNcHitTest(CPoint point) {
  // HTERROR keeps the mouse from working the frame's caption, borders and client area while
  // toolbars are customized.
  if (IsInCustomizeMode()) return HTERROR;
  return CFrameWnd::OnNcHitTest(point);
}

void SECFrameWnd::OnClose() {
  // Set before the base call, which may destroy the window.
  m_bClosing = TRUE;
  CFrameWnd::OnClose();
}

void SECFrameWnd::OnDestroy() {
  // The bars go first, while the frame's window and its bar list still exist for the lookups in
  // sec_docking::DestroyFrameBars.
  DestroyFrameBars();
  CFrameWnd::OnDestroy();
}

void SECFrameWnd::DestroyFrameBars() { sec_docking::DestroyFrameBars(this, true); }

void SECFrameWnd::OnEnable(BOOL bEnable) {
  // With WF_STAYACTIVE set the base class would keep the caption looking active; it is cleared
  // before the base sees the message.
  if (IsInCustomizeMode()) m_nFlags &= ~WF_STAYACTIVE;
  CFrameWnd::OnEnable(bEnable);
}

// While the toolbars are customized the caption follows the activation as it is.
BOOL SECFrameWnd::OnNcActivate(BOOL bActive) {
  if (IsInCustomizeMode()) m_nFlags &= ~WF_STAYACTIVE;
  return CFrameWnd::OnNcActivate(bActive);
}

void SECFrameWnd::OnSysColorChange() {
  // The shared colours are refreshed first, so that toolbars told of the change below find the new
  // values.
  secData.UpdateSysColors();
  CFrameWnd::OnSysColorChange();
  sec_docking::TellToolBarsSysColorChange(this);
}

void SECFrameWnd::EnterIdle(UINT nWhy, CWnd*) { sec_docking::LayOutAtDialogIdle(this, IsInCustomizeMode(), nWhy); }

void SECFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) {
  EnterIdle(nWhy, pWho);
  CFrameWnd::OnEnterIdle(nWhy, pWho);
}

// Null unless the frame has a menu bar and the id is the frame's own help id; OnSecGetMenu then
// answers 0.
HMENU SECFrameWnd::GetMenuForId(UINT nID) {
  return HasMenuBar() && nID == m_nIDHelp ? m_menuPlugIn.m_hMenuBarMenu : nullptr;
}

// wParam a resource id, lParam a position: that submenu of the id's menu.
LRESULT SECFrameWnd::OnSecGetMenu(WPARAM wParam, LPARAM lParam) {
  HMENU menu = GetMenuForId(UINT(wParam));
  return menu ? LRESULT(::GetSubMenu(menu, int(lParam))) : 0;
}

// A frame inside another (a docked document frame) leaves the mode to its
// top-level frame, which routes commands to it first.
BOOL SECFrameWnd::OnContextHelp(UINT) {
  // FALSE from this extended command handler leaves the command unhandled, so routing goes on to
  // other targets.
  if (GetStyle() & WS_CHILD) return FALSE;
  sec_docking::RunContextHelp(this);
  return TRUE;
}

void SECFrameWnd::RecalcLayout(BOOL bNotify) {
  CFrameWnd::RecalcLayout(bNotify);
  // The redraw follows the base layout because it measures the area the bars have left; without a
  // window there is nothing to measure.
  if (m_hWnd) sec_docking::RedrawAfterLayout(this, m_rectLastClientArea);
}

void SECFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  CFrameWnd::OnSetPreviewMode(bPreview, pState);
  // Leaving the preview brings bars and views back, so the whole frame is repainted with its
  // children.
  if (!bPreview) RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

namespace sec_docking {

void DestroyFrameBars(CFrameWnd* pFrame, bool bFloating) {
  // Pointers are copied because destroying a bar can change the frame's list during the walk.
  // Ordinary bars go first, then the dock bars that host them.
  std::vector<CControlBar*> bars, docks;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (bar) (bar->IsDockBar() ? docks : bars).push_back(bar);
  }
  // a bar's destruction may take others with it: each is looked up again
  auto stillThere = [pFrame](CControlBar* bar) {
    // The list is searched by pointer value before the bar is touched, so a bar that was already
    // deleted is not dereferenced.
    return pFrame->m_listControlBars.Find(bar) != nullptr && bar->m_hWnd != nullptr;
  };
  for (CControlBar* bar : bars)
    if (stillThere(bar)) bar->DestroyWindow();
  for (CControlBar* dock : docks) {
    if (!stillThere(dock)) continue;
    // A floating dock bar goes down with its parent window, since destroying it alone would leave
    // an empty floating frame. With bFloating false those windows are left alone.
    if (!static_cast<CDockBar*>(dock)->m_bFloating) dock->DestroyWindow();
    else if (bFloating)
      if (CWnd* floating = dock->GetParent(); floating && floating->m_hWnd) floating->DestroyWindow();
  }
}

void TellToolBarsSysColorChange(CFrameWnd* pFrame) {
  // Window handles are collected first and tested again before sending, as one toolbar's handler
  // could destroy another.
  std::vector<HWND> toolbars;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (bar && bar->m_hWnd && IsKindOfName(bar, "SECCustomToolBar")) toolbars.push_back(bar->m_hWnd);
  }
  for (HWND h : toolbars)
    if (::IsWindow(h)) ::SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
}

// While a modal customizing dialog runs, the application's own idle loop does not, so a pending
// layout is done here. The notify flag is read for the layout and then cleared with the layout
// flag, so the same request is not served twice.
void LayOutAtDialogIdle(CFrameWnd* pFrame, BOOL bCustomizing, UINT nWhy) {
  if (!bCustomizing || nWhy != MSGF_DIALOGBOX || !(pFrame->m_nIdleFlags & CFrameWnd::idleLayout)) return;
  pFrame->RecalcLayout((pFrame->m_nIdleFlags & CFrameWnd::idleNotify) != 0);
  pFrame->m_nIdleFlags &= ~UINT(CFrameWnd::idleLayout | CFrameWnd::idleNotify);
  pFrame->UpdateWindow();
}

void RedrawAfterLayout(CFrameWnd* pFrame, CRect& rectLastClientArea) {
  // An empty rectangle means no earlier layout left a usable area, so everything is repainted;
  // later layouts repaint just the dock bars.
  if (rectLastClientArea.Width() <= 0 || rectLastClientArea.Height() <= 0) {
    pFrame->RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  } else {
    for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (auto* dock = dynamic_cast<SECDockBar*>(CWnd::FromHandlePermanent(h))) dock->RedrawAll();
  }
  CRect area(0, 0, 0, 0);
  // reposQuery measures without moving a window: the space left by the bars is written to area and
  // kept for the next call.
  pFrame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &area);
  rectLastClientArea = area;
}

// Runs in two steps. The first call marks the request and posts the command; when it returns
// through the queue, the second call starts the help loop. A call while the mode is TRUE does
// nothing.
void RunContextHelp(CFrameWnd* pFrame) {
  constexpr BOOL kHelpAsked = 2;  // context help asked for, to start from the queue
  if (!pFrame->m_hWnd || pFrame->m_bHelpMode == TRUE) return;
  if (pFrame->m_bHelpMode != kHelpAsked) {
    MSG stale;
    ::PeekMessage(&stale, pFrame->m_hWnd, WM_EXITHELPMODE, WM_EXITHELPMODE, PM_REMOVE);
    pFrame->m_bHelpMode = kHelpAsked;
    pFrame->PostMessage(WM_COMMAND, ID_CONTEXT_HELP);
    return;
  }
  // Cleared before the base handler is called, which would otherwise take the pending mark for a
  // mode already running.
  pFrame->m_bHelpMode = FALSE;
  CWnd* capture = CWnd::GetCapture();
  if (capture != nullptr && capture != pFrame) return;  // another loop holds the mouse
  // The status text in use is kept, to be put back after the help loop; with none, the idle
  // message is used.
  const UINT before = pFrame->m_nIDLastMessage ? pFrame->m_nIDLastMessage : AFX_IDS_IDLEMESSAGE;
  pFrame->SetMessageText(AFX_IDS_HELPMODEMESSAGE);
  pFrame->CFrameWnd::OnContextHelp();
  // The help loop dispatches messages, so the window can be gone by now.
  if (pFrame->m_hWnd == nullptr) return;
  pFrame->SetMessageText(before);
  // Posted so that idle work is started again after the help loop.
  pFrame->PostMessage(WM_KICKIDLE);
}

}  // namespace sec_docking
