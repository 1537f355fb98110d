// The sheet-tab window: the sheets, the shared scroll bars, the size box,
// the splitter between beam and horizontal bar, switching sheets with their
// scroll states, and renaming a tab in place.
#include <grid/gxstate.h>
#include <grid/gxtabwnd.h>
#include <platform/framework.h>
#include <platform/paint.h>
#include <platform/views.h>

#include <algorithm>

// Keeps one sheet visible at a time beside a tab beam and scroll bars that the sheets share.
// Create makes the child windows, InsertSheet adds a tab for each sheet, and RecalcLayout places
// everything from the client size and m_nBeamWidth. ActivateSheet asks both sheets, saves the old
// one's scroll state in its tab, then shows the new one and restores its state. m_pActiveSheet and
// the beam's m_nCurrent describe the same choice and have to change together. Layout creates the
// children itself if that has not happened yet.
IMPLEMENT_DYNCREATE(CGXTabWnd, CWnd)
IMPLEMENT_DYNAMIC(CGXEditLabelPopup, CEdit)

BOOL GXTabAttachClassObject(HWND hWnd, CWnd* pObject);
BOOL GXTabDetachClassObject(CWnd* pObject);

namespace {

constexpr int kBorder = 1;  // the new-look border width

// A window created by class name has no C++ object yet. The first message makes one, attaches it
// and passes through the framework's window procedure; a window that already has an object gets
// the default handling here.
LRESULT CALLBACK TabWndClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd::FromHandlePermanent(hWnd)) return ::DefWindowProc(hWnd, message, wParam, lParam);
  if (!GXTabAttachClassObject(hWnd, new CGXTabWnd)) return ::DefWindowProc(hWnd, message, wParam, lParam);
  return ::CallWindowProc(AfxGetAfxWndProc(), hWnd, message, wParam, lParam);
}

}  // namespace

// ---- the name exchange of the grid library ----

CGXTabWnd* GetParentTabWnd(const CWnd* pWnd, BOOL bDirectParent) {
  // The walk goes up the parent chain and stops at the immediate parent when bDirectParent is set.
  // FromHandlePermanent finds real objects, not temporary wrappers whose type would say nothing.
  if (!pWnd || !pWnd->m_hWnd) return nullptr;
  for (HWND h = ::GetParent(pWnd->m_hWnd); h; h = ::GetParent(h)) {
    if (auto* tab = dynamic_cast<CGXTabWnd*>(CWnd::FromHandlePermanent(h))) return tab;
    if (bDirectParent) break;
  }
  return nullptr;
}

// One call reads or writes the name. If the sheet is not directly inside a tab window, or has no
// tab, name stays as it was. Writing passes FALSE, so the sheet is not notified.
void CGXTabWndInterface::AccessTabName(CWnd* pSheet, CString& name, BOOL bSet) {
  CGXTabWnd* tabs = GetParentTabWnd(pSheet, TRUE);
  if (!tabs) return;
  if (bSet) {
    tabs->SetTabName(pSheet, name, FALSE);
  } else if (LPCTSTR label = tabs->GetTabName(pSheet)) {
    name = label;
  }
}

CString CGXTabWndInterface::GetTabNameAt(CWnd* pSheet, int nTab) {
  CGXTabWnd* tabs = GetParentTabWnd(pSheet, TRUE);
  if (!tabs || nTab < 0 || nTab >= tabs->GetBeam().m_nTabs) return CString();
  return tabs->GetBeam().GetTab(nTab).m_sLabel;
}

// ---- construction ----

CGXTabWnd::CGXTabWnd(CRuntimeClass* pBeamClass) : m_pBeamClass(pBeamClass) {
  CGXLibraryState* state = GXGetAppData();
  state->AddParentWindowClass(RUNTIME_CLASS(CGXTabWnd));
  // The first tab window installs the name exchange, and later ones keep it.
  if (!state->m_pTabWndInt) state->m_pTabWndInt.reset(new CGXTabWndInterface);
  m_brBackground.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ReadMetrics();
}

CGXTabWnd::~CGXTabWnd() {
  if (m_pEditPopup) {
    CGXEditLabelPopup* p = m_pEditPopup;
    // The member is cleared before the delete so that OnCancelRename would find no box if the
    // deletion led back to it.
    m_pEditPopup = nullptr;
    delete p;
  }
  if (m_pBeam) {
    if (m_pBeam->m_hWnd) m_pBeam->DestroyWindow();
    delete m_pBeam;
    m_pBeam = nullptr;
  }
  if (m_hSplitCursor) ::DestroyCursor(m_hSplitCursor);
}

void CGXTabWnd::ReadMetrics() {
  m_cyHScroll = ::GetSystemMetrics(SM_CYHSCROLL);
  // A system bar height of 17 gives a bar height of 19, one border above and one below.
  m_nBarHeight = m_cyHScroll + 2 * kBorder;
}

LPCTSTR CGXTabWnd::RegisterWindowClass() {
  WNDCLASS wc{};
  // A class that is already registered is simply reused, so this may be called repeatedly.
  if (::GetClassInfo(AfxGetInstanceHandle(), "CGXTabWnd", &wc)) return "CGXTabWnd";
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = TabWndClassProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = "CGXTabWnd";
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  return "CGXTabWnd";
}

void CGXTabWnd::UnregisterWindowClass(HINSTANCE hInst) { ::UnregisterClass("CGXTabWnd", hInst); }

BOOL CGXTabWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Clipping the children keeps the background erase and the splitter lines from painting over
  // them.
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

void CGXTabWnd::PostNcDestroy() {
  // A nonzero answer makes the object delete itself; otherwise its creator still owns it. No
  // member may be touched after this line.
  if (GXTabDetachClassObject(this)) delete this;
}

BOOL CGXTabWnd::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The scroll styles are taken as a request for the shared child bars and then removed, or the
  // window would also get bars of its own.
  m_bShowHorzBar = (dwStyle & WS_HSCROLL) != 0;
  m_bShowVertBar = (dwStyle & WS_VSCROLL) != 0;
  dwStyle &= ~(WS_HSCROLL | WS_VSCROLL);
  // The window may already exist when RecalcLayout calls, and then just the children are made.
  if (!m_hWnd) {
    WNDCLASS wc{};
    LPCTSTR cls =
        ::GetClassInfo(AfxGetInstanceHandle(), "GxMdiFrame", &wc) ? "GxMdiFrame" : AfxRegisterWndClass(CS_DBLCLKS);
    if (!CreateEx(0, cls, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  }
  try {
    const DWORD bar = WS_CHILD | WS_VISIBLE;
    if (!m_wndHScroll.Create(bar | SBS_HORZ, CRect(0, 0, 1, 1), this, GX_IDW_TABHSCROLL)) AfxThrowResourceException();
    if (!m_wndVScroll.Create(bar | SBS_VERT, CRect(0, 0, 1, 1), this, GX_IDW_TABVSCROLL)) AfxThrowResourceException();
    // Both bars are created in either case and an unwanted one is hidden, so the layout can rely
    // on both handles.
    if (!m_bShowHorzBar) m_wndHScroll.ShowWindow(SW_HIDE);
    if (!m_bShowVertBar) m_wndVScroll.ShowWindow(SW_HIDE);
    if (kBorder == 1 && (m_bShowHorzBar || m_bShowVertBar) && pParentWnd &&
        pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      if (!m_wndSizeBox.Create(bar | SBS_SIZEGRIP, CRect(0, 0, 1, 1), this, GX_IDW_TABSIZEBOX))
        AfxThrowResourceException();
  } catch (CResourceException* e) {
    e->Delete();
    DestroyWindow();
    return FALSE;
  }
  // The beam comes from the runtime class given to the constructor. The cast is unchecked, so that
  // class must derive from CGXTabBeam.
  m_pBeam = static_cast<CGXTabBeam*>(m_pBeamClass->CreateObject());
  if (!m_pBeam || !m_pBeam->Create(WS_VISIBLE, CRect(0, 0, 1, 1), this, GX_IDW_TABBEAM)) {
    delete m_pBeam;
    m_pBeam = nullptr;
    DestroyWindow();
    return FALSE;
  }
  // Set last, once the children exist, because RecalcLayout uses it to decide whether to call
  // Create.
  m_bCreated = TRUE;
  return TRUE;
}

// ---- layout ----

void CGXTabWnd::GetSheetRect(LPRECT lpRect) {
  CRect r;
  GetClientRect(r);
  // With a bar height of 19 the raise is 17, so a 400 by 300 client with both bars leaves a sheet
  // area of 383 by 283. The bottom row is taken off even without a horizontal bar, since the tabs
  // need it.
  const int raise = m_nBarHeight - kBorder - 1;
  r.bottom -= raise;
  if (m_bShowVertBar) r.right -= raise;
  r.bottom = std::max(r.bottom, r.top);
  r.right = std::max(r.right, r.left);
  *lpRect = r;
}

// Finds the frame that a size grip here could resize. It must be sizeable, not maximized, and have
// its client corner exactly at this window's corner; otherwise the result is null.
CWnd* CGXTabWnd::GetSizeGripFrame() {
  if (kBorder != 1) return nullptr;
  CWnd* frame = (GetStyle() & WS_THICKFRAME) ? this : GetParent();
  if (!frame) return nullptr;
  DWORD style = frame->GetStyle();
  if (!(style & WS_THICKFRAME) || (style & WS_MAXIMIZE)) return nullptr;
  CRect fc, c;
  frame->GetClientRect(fc);
  CPoint corner(fc.right, fc.bottom);
  frame->ClientToScreen(&corner);
  ScreenToClient(&corner);
  GetClientRect(c);
  return corner == c.BottomRight() ? frame : nullptr;
}

// With bBarRowOnly the vertical bar and the sheet are left alone, which is enough while the
// splitter is dragged.
void CGXTabWnd::RecalcLayout(BOOL bBarRowOnly) {
  if (!m_hWnd) return;
  if (!m_bCreated && !Create(GetParent(), WS_CHILD | WS_VSCROLL | WS_HSCROLL, (UINT)GetDlgCtrlID())) return;
  CRect C, S;
  GetClientRect(C);
  GetSheetRect(S);
  if (m_nBeamRatio == 0) {
    // The ratio holds the beam width in hundredths of a pixel: a client width of 400 starts at
    // 20000, which is 200 pixels.
    m_nBeamRatio = (C.right / 2) * 100;
    m_nBeamWidth = m_nBeamRatio / 100;
    m_nLastWidth = C.right;
  }
  // Five covers the two bars, the size box, the beam and the active sheet, which then move in one
  // step.
  HDWP dwp = ::BeginDeferWindowPos(5);
  auto place = [&](CWnd& w, int x, int y, int cx, int cy, bool bar) {
    if (!w.m_hWnd) return;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (bar) {
      if (cx <= 1 || cy <= 1) w.ModifyStyle(0, WS_BORDER);
      else w.ModifyStyle(WS_BORDER, 0);
    }
    // Each window is made one pixel larger on every side than the area asked for, so x 0 and cx
    // 200 give -1 to 201. A window already in place is not moved.
    CRect want(x - 1, y - 1, x + cx + 1, y + cy + 1), now;
    w.GetWindowRect(now);
    ScreenToClient(now);
    if (now != want)
      dwp = ::DeferWindowPos(dwp, w.m_hWnd, nullptr, want.left, want.top, want.Width(), want.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // With a client height of 300 and a sheet bottom of 283 the row starts at 284 and is 15 high;
  // after the enlargement in place it fills 283 to 300.
  const int rowY = S.bottom + 1, rowH = C.bottom - 2 * kBorder - S.bottom;
  if (m_bShowHorzBar)
    place(m_wndHScroll, m_nBeamWidth + m_nSplitterWidth, rowY, S.right - m_nBeamWidth - m_nSplitterWidth, rowH, true);
  else place(m_wndHScroll, C.right, rowY, 0, rowH, true);
  if (m_bShowVertBar && !bBarRowOnly)
    place(m_wndVScroll, S.right + 1, 0, C.right - 2 * kBorder - S.right, S.bottom, true);
  if (m_wndSizeBox.m_hWnd && m_bShowHorzBar && m_bShowVertBar) {
    place(m_wndSizeBox, S.right + 2, S.bottom + 2, C.right - 2 * kBorder - S.right, rowH, true);
    // Whether a grip makes sense changes with the frame's maximized state, so it is checked at
    // each full or partial layout. The style is touched just when it differs, which avoids
    // needless repainting.
    const BOOL grip = GetSizeGripFrame() != nullptr;
    const DWORD want = grip ? SBS_SIZEGRIP : SBS_SIZEBOX;
    if ((m_wndSizeBox.GetStyle() & (SBS_SIZEGRIP | SBS_SIZEBOX)) != want) {
      m_wndSizeBox.ModifyStyle(SBS_SIZEGRIP | SBS_SIZEBOX, want);
      m_wndSizeBox.EnableWindow(grip);
      m_wndSizeBox.Invalidate();
    }
  }
  if (m_pBeam) place(*m_pBeam, 0, rowY, m_bShowHorzBar ? m_nBeamWidth : C.right, rowH, false);
  // Starting at 1 and taking 2 off cancels the enlargement in place, so the sheet fills its
  // rectangle exactly.
  if (m_pActiveSheet && !bBarRowOnly) place(*m_pActiveSheet, 1, 1, S.Width() - 2, S.Height() - 2, false);
  ::EndDeferWindowPos(dwp);
}

void CGXTabWnd::OnSizeTabWnd(UINT nType, int cx, int cy) {
  OnCancelRename();
  // The sheet is told to hold its updates during the resize; the same message with 0 releases it
  // below.
  if (m_pActiveSheet) m_pActiveSheet->SendMessage(GXM_HOLDSHEETUPDATE, 1);
  if (nType != SIZE_MINIMIZED && cx >= 1 && cy >= 1 && cx <= 32766 && cy <= 32766) {
    if (m_nBeamRatio / 100 != m_nBeamWidth) m_nBeamRatio = m_nBeamWidth * 100;  // the user moved the splitter
    if (m_pBeam && m_nLastWidth > 0 && m_nBeamRatio) {
      // The part of the beam beyond k scales with the window. With a button area of 60, k is 4000;
      // a beam of 20000 in a window growing from 400 to 800 becomes 36000, or 360 pixels. The
      // 64-bit k keeps the product from overflowing.
      const long long k = (long long)(m_pBeam->m_nButtonArea - 20) * 100;
      m_nBeamRatio = (int)((m_nBeamRatio - k) * cx / m_nLastWidth + k);
    } else if (m_nBeamRatio == 0) {
      m_nBeamRatio = (cx / 2) * 100;
    }
    m_nBeamWidth = m_nBeamRatio / 100;
    m_nLastWidth = cx;
    RecalcLayout(FALSE);
  }
  Default();
  UpdateWindow();
  if (m_pActiveSheet && m_pActiveSheet->m_hWnd) {
    m_pActiveSheet->SendMessage(GXM_HOLDSHEETUPDATE, 0);
    CRect r;
    m_pActiveSheet->GetClientRect(r);
    // The sheet gets its size again even if its window did not move, now that updates are
    // released.
    m_pActiveSheet->SendMessage(WM_SIZE, nType, MAKELPARAM(r.Width(), r.Height()));
  }
}

// ---- sheets ----

CWnd* CGXTabWnd::InsertSheet(CWnd* pSheet, LPCTSTR lpszLabel) {
  if (!pSheet) return nullptr;
  // The beam is needed for the new tab, so a window without children creates them here.
  if (!m_bCreated) RecalcLayout(FALSE);
  if (!m_pBeam) return nullptr;
  CRect S;
  GetSheetRect(S);
  if (pSheet->m_hWnd) pSheet->MoveWindow(S);
  m_pBeam->InsertTab(FALSE, lpszLabel, pSheet, FALSE, -1, 0);
  const int i = m_pBeam->m_nTabs - 1;
  if (pSheet->m_hWnd) {
    ::ShowScrollBar(pSheet->m_hWnd, SB_BOTH, FALSE);
    // The first sheet with a window becomes the active one; later ones wait hidden for
    // ActivateSheet.
    if (!m_pActiveSheet) {
      m_pActiveSheet = pSheet;
      pSheet->ShowWindow(SW_SHOW);
      RecalcLayout(FALSE);
    } else {
      pSheet->ShowWindow(SW_HIDE);  // only the active sheet is shown
    }
    pSheet->SendMessage(GXM_SHEETINSERTED, (WPARAM)i);
  }
  SaveScrollState(i);
  return pSheet;
}

// The result is nonzero when the switch is refused, contrary to what the name suggests. The
// leaving sheet is asked with 0 and the arriving one with 1, and a nonzero answer from either
// refuses. A bad index refuses too, while the active sheet itself gives FALSE.
BOOL CGXTabWnd::CanSwitchSheet(int nTab) {
  if (!m_pBeam || nTab < 0 || nTab >= m_pBeam->m_nTabs) return TRUE;
  CWnd* sheet = m_pBeam->GetTab(nTab).m_pSheet;
  if (sheet == m_pActiveSheet) return FALSE;
  BOOL refused = FALSE;
  if (m_pActiveSheet && m_pActiveSheet->m_hWnd) refused = m_pActiveSheet->SendMessage(GXM_CANACTIVATESHEET, 0) != 0;
  if (!refused && sheet && sheet->m_hWnd) refused = sheet->SendMessage(GXM_CANACTIVATESHEET, 1) != 0;
  if (refused && m_pActiveSheet && m_pActiveSheet->m_hWnd) m_pActiveSheet->SetFocus();
  return refused;
}

void CGXTabWnd::ActivateSheet(CWnd* pSheet) {
  if (!m_pBeam || !pSheet) return;
  const int i = m_pBeam->FindTab(pSheet);
  if (i < 0) return;
  if (m_pActiveSheet && m_pActiveSheet != pSheet) {
    if (CanSwitchSheet(i)) {
      // refused: the beam shows the sheet that stays
      int stay = m_pBeam->FindTab(m_pActiveSheet);
      if (stay >= 0 && m_pBeam->m_nCurrent != stay) {
        m_pBeam->m_nCurrent = stay;
        m_pBeam->Invalidate();
      }
      return;
    }
    const int old = m_pBeam->FindTab(m_pActiveSheet);
    // The old sheet's scroll state is saved before the shared bars are changed for the new one.
    if (old >= 0) SaveScrollState(old);
    if (m_pActiveSheet->m_hWnd) m_pActiveSheet->ShowWindow(SW_HIDE);
  }
  m_pBeam->EnsureVisible(i);
  if (m_pBeam->m_nCurrent != i) {
    m_pBeam->m_nCurrent = i;
    m_pBeam->Invalidate();
  }
  m_pBeam->UpdateWindow();
  // The new sheet is recorded before it is shown and focused, so messages caused by those calls
  // are forwarded to it and not to the old one.
  m_pActiveSheet = pSheet;
  if (!pSheet->m_hWnd) return;
  pSheet->ShowWindow(SW_SHOW);
  pSheet->SetFocus();
  if (auto* view = dynamic_cast<CView*>(pSheet)) {
    // The frame must know the active view, as it routes commands through it.
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(view);
    if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) main->DelayUpdateFrameMenu(nullptr);
  }
  RestoreScrollState(i);
  pSheet->Invalidate();
  RecalcLayout(FALSE);
  // the shared bars show what the sheet needs (a grid sets their range and
  // enables them from its own state)
  CRect r;
  pSheet->GetClientRect(r);
  pSheet->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
}

void CGXTabWnd::OnTabSelected(int nTab) {
  if (!m_pBeam || nTab < 0 || nTab >= m_pBeam->m_nTabs) return;
  CWnd* sheet = m_pBeam->GetTab(nTab).m_pSheet;
  if (sheet != m_pActiveSheet) {
    ActivateSheet(sheet);
    return;
  }
  MSG msg;
  // A click on the active tab may be followed by a rename request. If one is queued, the focus is
  // left alone and the message stays in the queue for WindowProc.
  if (::PeekMessage(&msg, m_hWnd, GXM_BEGINRENAME, GXM_BEGINRENAME, PM_NOREMOVE)) return;
  if (!sheet || !sheet->m_hWnd) return;
  if (auto* view = dynamic_cast<CView*>(sheet))
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(view);
  sheet->SetFocus();
  sheet->Invalidate();
}

void CGXTabWnd::SaveScrollState(int nTab) {
  CGXTabInfo& tab = m_pBeam->GetTab(nTab);
  CWnd* sheet = tab.m_pSheet;
  if (!sheet || !sheet->m_hWnd) return;
  for (int bar : {SB_VERT, SB_HORZ}) {
    SCROLLINFO& si = bar == SB_VERT ? tab.m_vScrollInfo : tab.m_hScrollInfo;
    si = SCROLLINFO{};
    si.cbSize = sizeof si;
    // If the full state is not available, at least the range is fetched.
    if (!sheet->GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS))
      sheet->GetScrollRange(bar, &si.nMin, &si.nMax);
    // The position is kept in nTrackPos, where RestoreScrollState reads it back.
    si.nTrackPos = sheet->GetScrollPos(bar);
  }
}

void CGXTabWnd::RestoreScrollState(int nTab) {
  CGXTabInfo& tab = m_pBeam->GetTab(nTab);
  CWnd* sheet = tab.m_pSheet;
  if (!sheet || !sheet->m_hWnd) return;
  for (int bar : {SB_VERT, SB_HORZ}) {
    SCROLLINFO si = bar == SB_VERT ? tab.m_vScrollInfo : tab.m_hScrollInfo;
    // A maximum of 0 is taken as nothing to restore, and that bar is left as it is.
    if (si.nMax == 0) continue;
    si.cbSize = sizeof si;
    si.fMask = 0x1F;
    if (!sheet->SetScrollInfo(bar, &si, TRUE)) sheet->SetScrollRange(bar, si.nMin, si.nMax, TRUE);
    sheet->SetScrollPos(bar, si.nTrackPos, TRUE);
  }
}

// ---- names ----

LPCTSTR CGXTabWnd::GetTabName(const CWnd* pSheet) {
  int i = m_pBeam ? m_pBeam->FindTab(pSheet) : -1;
  // The pointer refers to the tab's own label, so it must not be kept across a change of that
  // label.
  return i < 0 ? nullptr : (LPCTSTR)m_pBeam->GetTab(i).m_sLabel;
}

void CGXTabWnd::SetTabName(int nTab, LPCTSTR lpszLabel, BOOL bNotify) {
  if (!m_pBeam || nTab < 0 || nTab >= m_pBeam->m_nTabs) return;
  CGXTabInfo& tab = m_pBeam->GetTab(nTab);
  // A null label becomes an empty one. The width is then measured again before the beam repaints,
  // and the sheet hears of the change just when bNotify is set.
  tab.m_sLabel = lpszLabel ? lpszLabel : "";
  m_pBeam->UpdateTabWidth(nTab);
  if (m_pBeam->m_hWnd) m_pBeam->Invalidate();
  if (bNotify && tab.m_pSheet && tab.m_pSheet->m_hWnd) tab.m_pSheet->SendMessage(GXM_SHEETNAMECHANGED, (WPARAM)nTab);
}

void CGXTabWnd::SetTabName(const CWnd* pSheet, LPCTSTR lpszLabel, BOOL bNotify) {
  int i = m_pBeam ? m_pBeam->FindTab(pSheet) : -1;
  // A sheet without a tab is ignored.
  if (i >= 0) SetTabName(i, lpszLabel, bNotify);
}
