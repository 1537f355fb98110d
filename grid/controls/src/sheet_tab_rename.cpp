// The sheet-tab window's messages: renaming a tab in place, dragging the
// splitter, painting the splitter, scroll messages and system changes.
#include <grid/gxdatetime.h>
#include <grid/gxtabwnd.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>

namespace {
// Handles the tab window's messages and the rename box that lives above the beam. WindowProc hands
// each message to its handler, and scroll messages and focus go on to the active sheet. The box
// reports Return, Escape and loss of focus to its parent as messages, and either outcome passes
// through OnCancelRename, which destroys it. A splitter drag runs from button down to button up
// under mouse capture, with m_bTracking marking it and m_nBeamWidth holding the result that
// RecalcLayout lays out.
constexpr int kBorder = 1;  // the new-look border width
}

// ---- the rename box ----

LRESULT CGXEditLabelPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // the tab window destroys this box: nothing of it is touched after
        if (CWnd* parent = GetParent()) parent->SendMessage(wParam == VK_RETURN ? GXM_ENDRENAME : GXM_CANCELRENAME);
        return 0;
      }
      break;
    case WM_KEYUP:
    case WM_CHAR:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      break;
    // Asking for all keys keeps a dialog from taking Return and Escape before WM_KEYDOWN sees
    // them.
    case WM_GETDLGCODE: return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KILLFOCUS: {
      // The edit control finishes its own focus handling first, because the cancel message deletes
      // this object. After it just the local result is used.
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      if (CWnd* parent = GetParent()) parent->SendMessage(GXM_CANCELRENAME);
      return r;
    }
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

void CGXTabWnd::OnBeginRename(int nTab) {
  if (m_pEditPopup || !m_pBeam || nTab < 0 || nTab >= m_pBeam->m_nTabs) return;
  CGXTabInfo& tab = m_pBeam->GetTab(nTab);
  if (!tab.m_pSheet || !tab.m_pSheet->m_hWnd || tab.m_pSheet->SendMessage(GXM_CANRENAMESHEET, (WPARAM)nTab) == 0)
    return;
  CSize w;
  {
    // The block releases the DC before the box is created; the normal font is selected so that the
    // measured size fits the text the box will show.
    CClientDC dc(m_pBeam);
    CFont* old = m_pBeam->m_pNormalFont ? dc.SelectObject(m_pBeam->m_pNormalFont) : nullptr;
    w = dc.GetTextExtent("W");
    if (old) dc.SelectObject(old);
  }
  const int f = ::GetSystemMetrics(SM_CYDLGFRAME);
  CRect S;
  GetSheetRect(S);
  const int width = 15 * w.cx;
  CRect r;
  r.left = m_pBeam->GetTabLeft(nTab);
  r.right = r.left + width;
  // With a 10 by 16 "W", a frame of 3 and a sheet bottom of 200, the box is 150 wide and runs from
  // 162 to 190, just above the tabs.
  r.top = std::max<int>(S.bottom - 2 * (w.cy + f), 0);
  r.bottom = r.top + 4 * f + w.cy;
  // A box that would pass the right edge is moved left at full width: left 220 and width 150 with
  // an edge at 300 become 150 to 300.
  if (r.right > S.right) {
    r.right = S.right;
    r.left = std::max<int>(S.right - width, 0);
  }
  if (r.left < 0) {
    r.left = 0;
    r.right = std::min<int>(width, S.right);
  }
  auto* popup = new CGXEditLabelPopup;
  DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (kBorder == 1 ? WS_BORDER : WS_CAPTION);
  if (!popup->Create(style, r, this, GX_IDC_TABRENAME)) {
    delete popup;
    return;
  }
  m_pEditPopup = popup;
  popup->SetFont(m_pBeam->m_pNormalFont, FALSE);
  popup->SetWindowText(tab.m_sLabel);
  popup->SetSel(0, -1);
  popup->SetFocus();
}

void CGXTabWnd::OnEndRename() {
  if (!m_pEditPopup) return;
  CString text;
  // The text is read before OnCancelRename, which destroys the box.
  m_pEditPopup->GetWindowText(text);
  OnCancelRename();
  const int cur = m_pBeam ? m_pBeam->m_nCurrent : -1;
  if (cur < 0) return;
  // an empty name would leave a tab without a label: the old one stays
  if (text.IsEmpty()) return;
  CGXTabInfo& tab = m_pBeam->GetTab(cur);
  tab.m_sLabel = text;
  m_pBeam->UpdateTabWidth(cur);
  if (tab.m_pSheet && tab.m_pSheet->m_hWnd) tab.m_pSheet->SendMessage(GXM_SHEETNAMECHANGED, (WPARAM)cur);
}

void CGXTabWnd::OnCancelRename() {
  if (!m_pEditPopup) return;
  CGXEditLabelPopup* p = m_pEditPopup;
  m_pEditPopup = nullptr;  // the box's loss of focus comes back here
  // The focus is checked before the window goes. The sheet gets it just when the box still had it,
  // so a click elsewhere keeps its focus.
  const BOOL hadFocus = ::GetFocus() == p->m_hWnd;
  p->DestroyWindow();
  delete p;
  if (hadFocus && m_pActiveSheet && m_pActiveSheet->m_hWnd) m_pActiveSheet->SetFocus();
}

// ---- splitter ----

CRect CGXTabWnd::SplitterRect() {
  CRect c;
  GetClientRect(c);
  // A beam width of 200 gives columns 201 to 205, the same five that OnPaintTabWnd draws.
  return CRect(m_nBeamWidth + 1, c.bottom - m_cyHScroll, m_nBeamWidth + 6, c.bottom);
}

HCURSOR CGXTabWnd::SplitCursor() {
  if (!m_hSplitCursor) {
    m_hSplitCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(30980));
    // The system cursor is returned without being stored, so the resource is tried again on the
    // next call.
    if (!m_hSplitCursor) return ::LoadCursor(nullptr, IDC_SIZEWE);
  }
  return m_hSplitCursor;
}

void CGXTabWnd::OnLButtonDownTabWnd(CPoint pt) {
  if (m_bShowHorzBar && SplitterRect().PtInRect(pt)) {
    // Capture brings moves and the button release here even when the pointer leaves the window.
    SetCapture();
    m_bTracking = TRUE;
    ::SetCursor(SplitCursor());
    return;
  }
  if (m_pActiveSheet && m_pActiveSheet->m_hWnd) m_pActiveSheet->SetFocus();
}

void CGXTabWnd::OnMouseMoveTabWnd(CPoint pt) {
  if (!m_bTracking) {
    ::SetCursor(m_bShowHorzBar && SplitterRect().PtInRect(pt) ? SplitCursor() : ::LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  ::SetCursor(SplitCursor());
  CRect c;
  GetClientRect(c);
  const int x = pt.x;
  // The beam keeps 20 pixels beyond its buttons and the bar two bar heights. With a button area of
  // 60, a client width of 500 and a bar height of 19, x may run from 80 to 462; outside that the
  // splitter stays put.
  if (!m_pBeam || x < m_pBeam->m_nButtonArea + 20 || x > c.right - 2 * m_nBarHeight) return;
  // The old strip must be invalidated before m_nBeamWidth changes, since SplitterRect is computed
  // from it.
  InvalidateRect(SplitterRect());
  m_pBeam->m_nRepaintFrom = std::min(m_nBeamWidth, x);
  m_nBeamWidth = x;
  RecalcLayout(TRUE);
  UpdateWindow();
}

void CGXTabWnd::OnLButtonUpTabWnd() {
  if (!m_bTracking) return;
  // Tracking ends before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
  // and that would otherwise enter here again.
  m_bTracking = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_pBeam && m_pBeam->m_hWnd) {
    // The value -2 makes OnPaintBeam draw the buttons wherever the clip begins. UpdateWindow
    // paints at once, so the value can be reset straight after.
    m_pBeam->m_nRepaintFrom = -2;
    m_pBeam->Invalidate();
    m_pBeam->UpdateWindow();
    m_pBeam->m_nRepaintFrom = -1;
  }
}

// ---- painting ----

void CGXTabWnd::OnPaintTabWnd() {
  CPaintDC dc(this);
  if (!m_bShowHorzBar) return;
  CRect S;
  GetSheetRect(S);
  CRect c;
  GetClientRect(c);
  const int x = m_nBeamWidth + 1, top = S.bottom, h = c.bottom - S.bottom;
  const COLORREF lines[5] = {RGB(0, 0, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNFACE),
                             ::GetSysColor(COLOR_BTNSHADOW), RGB(0, 0, 0)};
  for (int i = 0; i < 5; ++i) CGXTabBeam::FillSolid(&dc, x + i, top, 1, h, lines[i]);
  CGXTabBeam::FillSolid(&dc, x, top, 5, 1, RGB(0, 0, 0));
}

void CGXTabWnd::OnNcPaintTabWnd() {
  if (!m_bClientEdge && !(GetExStyle() & WS_EX_CLIENTEDGE)) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect r;
  GetWindowRect(r);
  // The edge lies outside this window, so it is drawn on the parent in the parent's coordinates.
  parent->ScreenToClient(r);
  r.left -= 2;
  r.top -= 2;
  r.right += 3;
  r.bottom += 3;
  CClientDC dc(parent);
  dc.DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

// ---- system changes ----

void CGXTabWnd::OnSysColorChangeTabWnd() {
  // The old brush is deleted first because a CBrush can hold one handle at a time.
  m_brBackground.DeleteObject();
  m_brBackground.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  if (m_pBeam && m_pBeam->m_hWnd) m_pBeam->SendMessage(WM_SYSCOLORCHANGE);
  Invalidate();
}

void CGXTabWnd::OnWinIniChangeTabWnd() {
  if (CGXAbstractDateTimeImp* dt = GXGetDateTimeImp()) dt->UpdateSettings();
  // The metrics are read before the layout that depends on them.
  ReadMetrics();
  if (m_pBeam && m_pBeam->m_hWnd) m_pBeam->SendMessage(WM_WININICHANGE);
  RecalcLayout(FALSE);
}

LRESULT CGXTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep negative positions, which occur while the mouse is captured: 0xFFFB
  // becomes -5.
  CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
  switch (message) {
    case WM_SIZE: OnSizeTabWnd((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: OnPaintTabWnd(); return 0;
    case WM_ERASEBKGND: {
      CRect c;
      GetClientRect(c);
      c.left = c.right - m_nBarHeight;
      ::FillRect((HDC)wParam, c, (HBRUSH)m_brBackground);
      return TRUE;
    }
    case WM_NCPAINT: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      OnNcPaintTabWnd();
      return r;
    }
    case WM_LBUTTONDOWN: OnLButtonDownTabWnd(pt); return 0;
    case WM_MOUSEMOVE: OnMouseMoveTabWnd(pt); return 0;
    case WM_LBUTTONUP: OnLButtonUpTabWnd(); return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // Another window taking the capture ends the drag as a button release would.
      if (m_bTracking && (message == WM_CANCELMODE || (HWND)lParam != m_hWnd)) OnLButtonUpTabWnd();
      break;
    case WM_SETCURSOR:
      // Answering TRUE stops the default handling from replacing the cursor that OnMouseMoveTabWnd
      // sets.
      if (!m_bTracking) return TRUE;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnCancelRename();
      if (m_pActiveSheet && m_pActiveSheet->m_hWnd) return m_pActiveSheet->SendMessage(message, wParam, lParam);
      return 0;
    case WM_SETFOCUS:
      if (m_pActiveSheet && m_pActiveSheet->m_hWnd) m_pActiveSheet->SetFocus();
      return 0;
    case WM_SYSCOLORCHANGE: OnSysColorChangeTabWnd(); break;
    case WM_WININICHANGE: OnWinIniChangeTabWnd(); break;
    case GXM_TABSELECTED: OnTabSelected((int)wParam); return 0;
    case GXM_BEGINRENAME: OnBeginRename((int)wParam); return 0;
    case GXM_CANSWITCHTAB: return CanSwitchSheet((int)wParam);
    case GXM_ENDRENAME: OnEndRename(); return 0;
    case GXM_CANCELRENAME: OnCancelRename(); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
