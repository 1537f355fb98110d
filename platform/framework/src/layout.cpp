// Frame layout: RepositionBars and WM_SIZEPARENT, the frame's control bars
// (docking, floating, showing), the message text of the status bar and the
// tool-tip texts of commands.
#include <platform/ctrlbar.h>
#include <platform/mbstring.h>

#include <algorithm>

// ---- RepositionBars ------------------------------------------------------------------------
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  // Zeroed, so sizeTotal starts at 0. The rectangle begins as the whole client area, and each bar
  // that answers WM_SIZEPARENT is expected to cut its own strip from it.
  AFX_SIZEPARENTPARAMS layout{};
  layout.bStretch = bStretch;
  if (lpRectClient) layout.rect = *lpRectClient;
  else GetClientRect(&layout.rect);
  const bool query = (nFlags & reposQuery) != 0;
  // A null hDWP tells the bars to measure without moving. Otherwise all moves are gathered in one
  // batch; 8 is only the starting size, which DeferWindowPos enlarges when needed.
  layout.hDWP = query ? nullptr : ::BeginDeferWindowPos(8);
  HWND leftOver = nullptr;
  // The walk follows the z-order, which decides who gets the outer strip: a bar asked earlier
  // takes its edge before the later ones.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const UINT id = (UINT)::GetDlgCtrlID(c);
    // Tested before the range, because RecalcLayout passes 0 to 0xFFFF, which also covers the
    // pane's id. The pane must receive what is left, not ask for a strip.
    if (id == nIDLeftOver) leftOver = c;
    else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(c))
      ::SendMessage(c, WM_SIZEPARENT, 0, (LPARAM)&layout);
  }
  if (query) {
    if (lpRectParam) {
      // With bStretch the caller gets the rectangle that remains. Without it the caller gets the
      // size the bars need, given as a rectangle at 0,0.
      if (bStretch) {
        *lpRectParam = layout.rect;
      } else {
        lpRectParam->left = lpRectParam->top = 0;
        lpRectParam->right = layout.sizeTotal.cx;
        lpRectParam->bottom = layout.sizeTotal.cy;
      }
    }
    return;
  }
  // Here lpRectParam holds four margins, not a rectangle: 2,2,2,2 on a remaining 0,0,300,200 gives
  // 2,2,298,198.
  if ((nFlags & reposExtra) && lpRectParam) {
    layout.rect.left += lpRectParam->left;
    layout.rect.top += lpRectParam->top;
    layout.rect.right -= lpRectParam->right;
    layout.rect.bottom -= lpRectParam->bottom;
  }
  if (leftOver && !(nFlags & reposNoPosLeftOver)) {
    CRect r(layout.rect);
    // Bars larger than the client area can push the edges past each other; a negative width or
    // height becomes zero.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // The rectangle so far is the space to fill, and it is grown by the pane's borders to a window
    // rectangle. In the plain-window branch WS_EX_CLIENTEDGE is masked out, so a sunken edge adds
    // nothing to the size.
    if (CWnd* w = FromHandlePermanent(leftOver)) w->CalcWindowRect(&r, adjustBorder);
    else
      ::AdjustWindowRectEx(&r, (DWORD)::GetWindowLong(leftOver, GWL_STYLE), FALSE,
                           (DWORD)::GetWindowLong(leftOver, GWL_EXSTYLE) & ~(DWORD)WS_EX_CLIENTEDGE);
    layout.hDWP = ::DeferWindowPos(layout.hDWP, leftOver, nullptr, r.left, r.top, r.Width(), r.Height(),
                                   SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // DeferWindowPos returns null when it fails, and then no batch is left to end.
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

// ---- the frame's bars --------------------------------------------------------------------
const DWORD CFrameWnd::dwDockBarMap[4][2] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT},
};

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  // A bar is listed once however often it is added; a second entry would get its idle update
  // twice.
  if (pBar && !m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

// Takes the pointer off the list only. Neither the window nor the object is destroyed, and a bar
// that isn't listed is ignored.
void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  POSITION pos = m_listControlBars.Find(pBar);
  if (pos) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  if (nID == 0) return nullptr;
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    // GetNext moves pos on before the bar is looked at. Bars without a window are passed over,
    // since they have no control id to compare.
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (bar->m_hWnd && (UINT)bar->GetDlgCtrlID() == nID) return bar;
  }
  return nullptr;
}

void CFrameWnd::RecalcLayout(BOOL bNotify) {
  (void)bNotify;
  // Moving the bars can send size messages that lead back here through OnSize; the flag stops that
  // recursion.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  // Cleared before the layout runs, so a DelayRecalcLayout call made during it stays pending for
  // the next idle pass.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  // A minimised frame has no useful client area, and a layout would squeeze the bars and the pane
  // to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// At idle: a delayed layout, the first "Ready", and the floating bars'
// updates (their frames are not the main window's descendants).
void CFrameWnd::IdleUpdateBars(BOOL bDisableIfNoHndler) {
  if (m_nIdleFlags & idleLayout) RecalcLayout((m_nIdleFlags & idleNotify) != 0);
  // OnSetMessageString records the id it was sent, so later idle passes skip this for as long as
  // that id stands.
  if (m_nIDLastMessage == 0 && GetMessageBar()) SetMessageText(AFX_IDS_IDLEMESSAGE);
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (!bar->m_hWnd || bar->IsDockBar()) continue;
    CWnd* top = CWnd::FromHandlePermanent(::GetAncestor(bar->m_hWnd, GA_ROOT));
    if (top && top != this) {
      if (top->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        auto* f = static_cast<CFrameWnd*>(top);
        // A floating frame carries its own idle flags, set for example by ShowControlBar with
        // bDelay, so its pending layout is done here, before the bar's update.
        if (f->m_nIdleFlags & idleLayout) f->RecalcLayout();
      }
      bar->SendMessage(WM_IDLEUPDATECMDUI, (WPARAM)bDisableIfNoHndler, 0);
    }
  }
}

// Creates a dock bar for each requested side that has none yet, so a second call adds only the
// missing sides. Asking for top and left makes two.
void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
  for (const auto& m : dwDockBarMap) {
    // The CBRS_ values in the map also hold border bits. Masking with CBRS_ALIGN_ANY keeps a
    // shared border bit from matching the wrong side.
    if (!(dwDockStyle & m[1] & CBRS_ALIGN_ANY)) continue;
    if (GetControlBar((UINT)m[0])) continue;
    auto* dock = new CDockBar;
    if (!dock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | m[1], (UINT)m[0])) {
      delete dock;
      continue;
    }
  }
}

// Returns the map's style for the first visible dock bar that rect touches, in the order top,
// bottom, left, right. Without a hit it returns 0 and leaves *ppDockBar unchanged.
DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
  for (const auto& m : dwDockBarMap) {
    if (!(dwDockStyle & m[1] & CBRS_ALIGN_ANY)) continue;
    CControlBar* bar = GetControlBar((UINT)m[0]);
    if (!bar || !bar->IsDockBar() || !bar->IsWindowVisible()) continue;
    CRect r;
    bar->GetWindowRect(&r);
    // An empty dock bar has no thickness and IntersectRect never hits an empty rectangle. One
    // extra pixel makes it a target: 0,50,400,50 becomes 0,50,400,51.
    if (r.Width() == 0) r.right++;
    if (r.Height() == 0) r.bottom++;
    CRect hit;
    if (hit.IntersectRect(&r, &rect)) {
      if (ppDockBar) *ppDockBar = static_cast<CDockBar*>(bar);
      return m[1];
    }
  }
  return 0;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  CDockBar* dock = nullptr;
  if (nDockBarID) {
    CControlBar* b = GetControlBar(nDockBarID);
    // An id that names no dock bar leaves dock null, so the overload below picks a side by the
    // bar's own docking style.
    if (b && b->IsDockBar()) dock = static_cast<CDockBar*>(b);
  }
  DockControlBar(pBar, dock, lpRect);
}

// A dock bar for the bar: the given one, else the first side (top, bottom,
// left, right) that the bar may dock on and the frame has.
static CDockBar* ChooseDockBar(CFrameWnd* frame, CControlBar* pBar, CDockBar* pDockBar) {
  // A dock bar named by the caller is taken as it is, without a look at m_dwDockStyle.
  if (pDockBar) return pDockBar;
  for (const auto& m : CFrameWnd::dwDockBarMap) {
    if (!(pBar->m_dwDockStyle & m[1] & CBRS_ALIGN_ANY)) continue;
    CControlBar* b = frame->GetControlBar((UINT)m[0]);
    if (b && b->IsDockBar()) return static_cast<CDockBar*>(b);
  }
  return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  pDockBar = ChooseDockBar(this, pBar, pDockBar);
  if (!pDockBar) return;  // docking not enabled for any side the bar allows
  pDockBar->DockControlBar(pBar, lpRect);
  // The layout waits for idle, so docking several bars in a row costs one layout.
  DelayRecalcLayout();
}

void CFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (!pBar || !pBar->m_hWnd) return;
  if (!pDockBar) {
    // the dock bar that keeps the bar's place, else the first allowed side
    for (const auto& m : dwDockBarMap) {
      CControlBar* b = GetControlBar((UINT)m[0]);
      if (b && b->IsDockBar() && (pBar->m_dwDockStyle & m[1] & CBRS_ALIGN_ANY) &&
          static_cast<CDockBar*>(b)->FindPlaceholder((UINT)pBar->GetDlgCtrlID()) >= 0) {
        pDockBar = static_cast<CDockBar*>(b);
        break;
      }
    }
  }
  // A dock bar found by its placeholder passes through unchanged; only a null one leads to the
  // search by side.
  pDockBar = ChooseDockBar(this, pBar, pDockBar);
  if (!pDockBar) return;
  pDockBar->ReDockControlBar(pBar, lpRect);
  DelayRecalcLayout();
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle) {
  CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CObject* obj = cls->CreateObject();
  // The class is chosen at run time, so the object's type is checked. An object of another type is
  // deleted and the caller gets null.
  auto* frame = dynamic_cast<CMiniDockFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  if (!frame->Create(this, dwStyle)) {
    // The object is deleted here only when it has no window left that could still refer to it.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
  }
  return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
  if (!pBar || !pBar->m_hWnd) return;
  CDockBar* old = pBar->m_pDockBar;
  if (old && old->m_bFloating && old->GetDockedCount() == 1 &&
      ((dwStyle & CBRS_ORIENT_ANY) & (old->m_dwStyle & CBRS_ORIENT_ANY))) {
    // already alone in a floating frame of that orientation: move the frame
    CWnd* f = old->GetParent();
    f->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (f->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(f)->RecalcLayout(TRUE);
    f->UpdateWindow();
    return;
  }
  // A bar of dynamic size floats horizontally even when a vertical style was asked for: left
  // alignment goes in, top alignment comes out.
  if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    dwStyle |= CBRS_SIZE_DYNAMIC;
    if (dwStyle & CBRS_ORIENT_VERT) {
      dwStyle &= ~(DWORD)CBRS_ALIGN_ANY;
      dwStyle |= CBRS_ALIGN_TOP;
    }
  }
  CMiniDockFrameWnd* frame = CreateFloatingFrame(dwStyle);
  if (!frame) return;
  frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The bar is docked and the frame laid out before ShowWindow, so the frame appears at its final
  // size. A hidden bar's frame stays hidden.
  frame->m_wndDockBar.DockControlBar(pBar);
  frame->RecalcLayout(TRUE);
  if (pBar->GetStyle() & WS_VISIBLE) {
    frame->ShowWindow(SW_SHOWNA);
    frame->UpdateWindow();
  }
  // Closes the gap the bar left in this frame.
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->m_hWnd) return;
  CFrameWnd* parentFrame = pBar->GetDockingFrame();
  if (bDelay) {
    pBar->DelayShow(bShow);
    if (parentFrame) parentFrame->DelayRecalcLayout();
    DelayRecalcLayout();
  } else {
    pBar->SetWindowPos(
        nullptr, 0, 0, 0, 0,
        SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // Drops a delayed show or hide that is still pending, which could otherwise override this
    // immediate change later.
    pBar->m_nStateFlags &= ~(CControlBar::delayHide | CControlBar::delayShow);
    if (parentFrame && parentFrame != this) parentFrame->RecalcLayout(FALSE);
    RecalcLayout(FALSE);
  }
  // a floating frame shows while it holds a visible bar
  if (pBar->IsFloating() && parentFrame && parentFrame != this) {
    // With a delay WS_VISIBLE hasn't changed yet, so the count is worked out ahead. Hiding one of
    // two visible bars gives 0 + 2 - 1 = 1 and the frame stays; hiding the only one gives 0 and
    // the frame is hidden.
    const int visible =
        bDelay ? (bShow ? 1 : 0) + pBar->m_pDockBar->GetDockedVisibleCount() - ((pBar->GetStyle() & WS_VISIBLE) ? 1 : 0)
               : pBar->m_pDockBar->GetDockedVisibleCount();
    if (visible > 0 && bShow) parentFrame->ShowWindow(SW_SHOWNA);
    else if (visible == 0) parentFrame->ShowWindow(SW_HIDE);
  }
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* bar = GetControlBar(nID);
  if (!bar) return FALSE;
  // Reads the bar's own style bit, which stays set while a parent is hidden; IsWindowVisible would
  // report the parents' state too.
  ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* bar = GetControlBar(pCmdUI->m_nID);
  if (!bar) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

// ---- the message text ---------------------------------------------------------------------
CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CString s;
  rMessage.Empty();
  // rMessage was emptied first, so an id without a string yields an empty prompt.
  if (!quilex::framework::LoadFrameworkString(s, nID)) return;
  AfxExtractSubString(rMessage, s, 0);  // the prompt: the text before "\n"
}

// A text in lParam wins over an id in wParam, and with neither the bar is cleared. The result is
// the id of the previous message, even when there is no status bar.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  const UINT last = m_nIDLastMessage;
  m_nFlags &= ~WF_NOPOPMSG;
  CWnd* bar = GetMessageBar();
  if (bar) {
    CString text;
    if (lParam) text = (LPCTSTR)lParam;
    else if (wParam) GetMessageString((UINT)wParam, text);
    bar->SetWindowText(text);
  }
  m_nIDLastMessage = (UINT)wParam;
  m_nIDTracking = (UINT)wParam;
  return (LRESULT)last;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  if (m_nFlags & WF_NOPOPMSG) return 0;
  return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID, 0); }

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  int vk;
  switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: vk = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: vk = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: vk = VK_SCROLL; break;
    default: pCmdUI->ContinueRouting(); return;
  }
  // The low bit of GetKeyState is the toggle state, not whether the key is held down.
  pCmdUI->Enable((::GetKeyState(vk) & 1) != 0);
}

// The tip of a command: its string's text after "\n" ("prompt\ntip");
// for a tool that is a window, that window's id names the string.
BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  auto* di = (NMTTDISPINFO*)pNMHDR;
  UINT_PTR nID = pNMHDR->idFrom;
  // With TTF_IDISHWND idFrom holds a window handle, so it is turned into that window's control id
  // before the string lookup.
  if (di->uFlags & TTF_IDISHWND) nID = (UINT_PTR)::GetDlgCtrlID((HWND)nID);
  CString tip;
  if (nID != 0) {
    CString full;
    if (quilex::framework::LoadFrameworkString(full, (UINT)nID)) {
      if (!AfxExtractSubString(tip, full, 1)) tip.Empty();
    }
  }
  // The tip is copied into the structure's own buffer, limited to its size, so lpszText stays
  // valid after the local strings are gone. TRUE is returned even for an empty tip.
  quilex::CopyWholeChars(di->szText, sizeof di->szText, std::string_view(tip, (size_t)tip.GetLength()));
  di->lpszText = di->szText;
  if (pResult) *pResult = 0;
  return TRUE;
}
