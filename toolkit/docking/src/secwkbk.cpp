// SECWorkbookWnd and SECWorksheetWnd: sheet tabs below the MDI client.
#include <toolkit/secmdi.h>
#include <toolkit/sfloatmdi.h>

#include <platform/mbstring.h>
#include <platform/paint.h>

#include <algorithm>

// Shows the MDI children of a frame as a row of tabs below the MDI client. The subclassed client
// gives up margins on its four sides, and the frame paints the border and tabs in that space.
// Worksheets enter and leave the frame's sheet list as their windows come and go, and the list
// order, tab width and hidden sheets decide where a tab lies. Painting, clicks and tool tips share
// one polygon calculation, so they agree on each tab's shape. Menu changes sent to the client lead
// back to the frame, which repaints the old and new active tabs.
BOOL g_bSECWorkbookLayout = FALSE;

IMPLEMENT_DYNCREATE(SECWorkbookWnd, SECMDIFrameWnd)
IMPLEMENT_DYNCREATE(SECWorksheetWnd, SECMDIChildWnd)

BEGIN_MESSAGE_MAP(SECWorkbookClientWnd, CWnd)
ON_MESSAGE(WM_MDISETMENU, OnMDISetMenu)
ON_MESSAGE(WM_SEC_CLIENTMENUCHANGED, OnMenuChanged)
END_MESSAGE_MAP()

void SECWorkbookClientWnd::CalcWindowRect(LPRECT r, UINT nAdjustType) {
  // Takes the margins off the offered rectangle before the base class adjusts it. With the
  // standard margins 13, 13, 13 and 33, a space of (0, 0, 800, 600) becomes (13, 13, 787, 567);
  // the frame draws in what is left over.
  r->left += m_nLeft;
  r->top += m_nTop;
  r->right -= m_nRight;
  r->bottom -= m_nBottom;
  CWnd::CalcWindowRect(r, nAdjustType);
}

LRESULT SECWorkbookClientWnd::OnMDISetMenu(WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // A value of -1 in either parameter skips the default menu handling, but the frame is still
  // told, so the tabs follow the active child in both cases.
  if (wParam != WPARAM(-1) && lParam != LPARAM(-1)) r = DefWindowProc(WM_MDISETMENU, wParam, lParam);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_SEC_ACTIVETABCHANGED);
  return r;
}

LRESULT SECWorkbookClientWnd::OnMenuChanged(WPARAM wParam, LPARAM lParam) { return OnMDISetMenu(wParam, lParam); }

BEGIN_MESSAGE_MAP(SECWorkbookWnd, SECMDIFrameWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
ON_MESSAGE(WM_SEC_ACTIVETABCHANGED, OnActiveTabChanged)
END_MESSAGE_MAP()

SECWorkbookWnd::SECWorkbookWnd()
    : m_bWorkbookMode(FALSE),
      m_bShowTabIcons(TRUE),
      m_pClient(nullptr),
      m_nTabWidth(100),
      m_nTabHeight(23),
      m_nBevel(2),
      m_nActiveExtraWidth(4),
      m_nActiveExtraHeight(2),
      m_nMaxTabWidth(90),
      m_rectLastLayout(0, 0, 0, 0),
      m_pToolTip(nullptr),
      m_bAlternativeTabStyle(FALSE),
      m_nLastActiveTab(0) {
  m_pFloatingMDIChildClass = RUNTIME_CLASS(SECControlBarWorksheet);
}

SECWorkbookWnd::~SECWorkbookWnd() {
  delete m_pToolTip;
  // The list only refers to the sheets, so they are not deleted here.
  m_arrSheets.clear();
  delete m_pClient;
}

BOOL SECWorkbookWnd::CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu) {
  const BOOL ok = CMDIFrameWnd::CreateClient(lpCreateStruct, pWindowMenu);
  if (!ok || !m_hWndMDIClient) return ok;
  m_pClient = new SECWorkbookClientWnd;
  // From here on the client's messages pass through m_pClient, so that object has to outlive the
  // subclassing; OnDestroy undoes the two in that order.
  if (!m_pClient->SubclassWindow(m_hWndMDIClient)) return ok;
  HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  if (!font) font = ::GetStockObject(ANSI_VAR_FONT);
  // This is a stock font that the frame does not own, which is why OnDestroy detaches it.
  m_fontTab.Attach(font);
  m_penHilite.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  m_penBlack.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  m_penShadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  m_penFace.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
  return ok;
}

void SECWorkbookWnd::OnDestroy() {
  if (m_bWorkbookMode) g_bSECWorkbookLayout = FALSE;  // no other frame keeps the extra edge
  SECMDIFrameWnd::OnDestroy();
  if (m_pClient) {
    // Unsubclassing must come before the delete, or later messages to a client window that still
    // exists would reach a freed object. The null pointer then makes the destructor's delete do
    // nothing.
    if (m_pClient->m_hWnd) m_pClient->UnsubclassWindow();
    delete m_pClient;
    m_pClient = nullptr;
  }
  // Lets go of the stock font so that the CFont destructor does not try to delete it.
  m_fontTab.Detach();
}

void SECWorkbookWnd::SetWorkbookMode(BOOL bOn) {
  m_bWorkbookMode = bOn;
  // Applies the current style again, because the margins depend on the mode as well as on the
  // style.
  ApplyTabStyle(m_bAlternativeTabStyle);
}

void SECWorkbookWnd::ApplyTabStyle(BOOL bAlternative) {
  m_bAlternativeTabStyle = bAlternative;
  if (m_pClient) {
    if (!m_bWorkbookMode) {
      // Without workbook mode the client fills its whole space. The other branches leave the
      // widest margin at the bottom, where the tabs go.
      m_pClient->m_nLeft = m_pClient->m_nTop = m_pClient->m_nRight = m_pClient->m_nBottom = 0;
    } else if (bAlternative) {
      m_pClient->m_nLeft = 3, m_pClient->m_nTop = 3, m_pClient->m_nRight = 5, m_pClient->m_nBottom = 30;
    } else {
      m_pClient->m_nLeft = 13, m_pClient->m_nTop = 13, m_pClient->m_nRight = 13, m_pClient->m_nBottom = 33;
    }
  }
  g_bSECWorkbookLayout = m_bWorkbookMode && !bAlternative;
  // New margins take effect only when the client is placed again through CalcWindowRect, so a
  // layout has to follow them.
  RecalcLayout(TRUE);
}

CRect SECWorkbookWnd::ClientWindowRect() const {
  CRect c(0, 0, 0, 0);
  if (m_hWndMDIClient) {
    ::GetWindowRect(m_hWndMDIClient, &c);
    ScreenToClient(&c);
  }
  return c;
}

void SECWorkbookWnd::GetClientAreaRect(CRect& rect) {
  rect = ClientWindowRect();
  if (m_pClient) {
    // Adds back the margins that CalcWindowRect took off: a client at (13, 13, 787, 567) with the
    // standard margins gives (0, 0, 800, 600).
    rect.left -= m_pClient->m_nLeft;
    rect.top -= m_pClient->m_nTop;
    rect.right += m_pClient->m_nRight;
    rect.bottom += m_pClient->m_nBottom;
  }
}

int SECWorkbookWnd::ComputeTabWidth() {
  // a frame without sheets keeps its width (no division by zero)
  if (m_arrSheets.empty()) return m_nTabWidth;
  const CRect c = ClientWindowRect();
  // Shares the client width among the sheets up to the limit. At a client width of 595 and a limit
  // of 90, five sheets would get 120 and are cut to 90, while ten get 60. Hidden sheets count in
  // the division too.
  return std::min((c.Width() + 5) / int(m_arrSheets.size()), m_nMaxTabWidth);
}

int SECWorkbookWnd::HiddenBefore(SECWorksheetWnd* pSheet) const {
  int k = 0;
  // Counts the hidden sheets ahead of pSheet so that the visible tabs close up: index 3 with one
  // hidden sheet before it is drawn in slot 2. For a sheet that is not in the list, all hidden
  // sheets are counted.
  for (SECWorksheetWnd* s : m_arrSheets) {
    if (s == pSheet) break;
    if (!s->m_hWnd || !(s->GetStyle() & WS_VISIBLE)) ++k;
  }
  return k;
}

void SECWorkbookWnd::GetTabPolygon(SECWorksheetWnd* pSheet, POINT*& pPoints, int& nCount) {
  const CRect C = ClientWindowRect();
  const int W = m_nTabWidth, H = m_nTabHeight, b = m_nBevel;
  // The active or pressed tab is drawn larger, so that it overlaps its neighbours.
  const int s = (pSheet == GetActiveFrame() || pSheet->m_bPressed) ? 1 : 0;
  const int ew = m_bAlternativeTabStyle ? 0 : m_nActiveExtraWidth;
  const int x0 = (pSheet->m_nTabIndex - HiddenBefore(pSheet)) * W + C.left - s * (ew / 2);
  const int y0 = C.bottom + 4;
  pPoints = new POINT[7];
  // The outline runs down the left side, along the bottom and up the right, then closes. With W
  // 90, H 23, bevel 2 and a client left of 13 and bottom of 500, slot 1 spans x 103 to 193 and y
  // 504 to 527. When active in the standard style it spans 101 to 195 and reaches down to 529. The
  // caller must delete[] the points.
  pPoints[0] = {x0, y0};
  pPoints[1] = {x0, y0 + H - b};
  pPoints[2] = {x0 + b, pPoints[1].y + s * m_nActiveExtraHeight + b};
  pPoints[3] = {pPoints[2].x + s * ew + W - 2 * b, pPoints[2].y};
  pPoints[4] = {pPoints[3].x + b, pPoints[1].y};
  pPoints[5] = {pPoints[4].x, y0};
  pPoints[6] = pPoints[0];
  nCount = 7;
}

BOOL SECWorkbookWnd::GetTabTextRect(const POINT* p, int nIconWidth, CRect& rect) {
  if (!p) {
    rect.SetRectEmpty();
    return FALSE;
  }
  // Leaves room for the icon and the bevels. For the tab from x 103 to 193 with a 16 pixel icon,
  // the text runs from 105 + 16 + 3 = 124 to 191, so 67 pixels remain.
  rect = CRect(p[2].x + nIconWidth + 3, p[0].y, p[4].x - 2, p[3].y);
  return TRUE;
}

CString SECWorkbookWnd::GetTabLabel(SECWorksheetWnd* pSheet) {
  CString label;
  if (CDocument* doc = pSheet->GetActiveDocument()) label = doc->GetTitle();
  else pSheet->GetWindowText(label);
  return label;
}

HICON SECWorkbookWnd::GetTabIcon(SECWorksheetWnd* pSheet) { return m_bShowTabIcons ? pSheet->m_hTabIcon : nullptr; }

BOOL SECWorkbookWnd::SetTabIcon(SECWorksheetWnd* pSheet, HICON hIcon, BOOL bRedraw) {
  if (!pSheet) return FALSE;
  // The sheet destroys the handle it holds when its window goes, so the caller must not destroy
  // this icon while the sheet still has it.
  pSheet->m_hTabIcon = hIcon;
  if (bRedraw) InvalidateTab(pSheet, FALSE);
  return TRUE;
}

// Each pass keeps all but the last four characters and ends the text in
// "...", one character shorter than before; characters are whole UTF-8
// sequences, never split.
CString SECWorkbookWnd::FitLabel(CDC* pDC, const CString& label, int nWidth) const {
  CString text = label;
  for (;;) {
    const auto* start = reinterpret_cast<const unsigned char*>((LPCTSTR)text);
    const size_t chars = _mbslen(start);
    // "Report.txt" has 10 characters and becomes "Report...", then "Repor..." and so on while it
    // is too wide. The loop ends at "..." at the latest, since a text of fewer than four
    // characters is returned whatever its width.
    if (chars < 4 || pDC->GetTextExtent(text).cx <= nWidth) return text;
    const unsigned char* keep = start;
    for (size_t i = 0; i + 4 < chars; ++i) keep = _mbsinc(keep);
    // Left counts bytes, and so does the pointer difference, so a cut after a multi-byte character
    // lands on its boundary.
    text = text.Left(int(keep - start)) + "...";
  }
}

BOOL SECWorkbookWnd::TabLabelFits(SECWorksheetWnd* pSheet) {
  POINT* p = nullptr;
  int n = 0;
  GetTabPolygon(pSheet, p, n);
  CRect text;
  GetTabTextRect(p, 16, text);
  delete[] p;
  CClientDC dc(this);
  // The width has to be measured in the font that DrawTabLabel uses, or the answer would not match
  // what is painted.
  CFont* old = m_fontTab.m_hObject ? dc.SelectObject(&m_fontTab) : nullptr;
  const BOOL fits = dc.GetTextExtent(GetTabLabel(pSheet)).cx <= text.Width();
  if (old) dc.SelectObject(old);
  return fits;
}

void SECWorkbookWnd::DrawTab(CDC* pDC, SECWorksheetWnd* pSheet) {
  POINT* p = nullptr;
  int n = 0;
  GetTabPolygon(pSheet, p, n);
  CRgn region;
  region.CreatePolygonRgn(p, n, ALTERNATE);
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  pDC->FillRgn(&region, &face);
  CPen* old = pDC->SelectObject(&m_penShadow);
  const POINT shadow[] = {{p[1].x + 1, p[1].y - 1}, {p[2].x, p[2].y - 2}, {p[3].x, p[3].y - 2},
                          {p[4].x - 2, p[4].y - 1}, {p[5].x - 2, p[5].y}, {p[5].x, p[5].y}};
  pDC->Polyline(shadow, 6);
  pDC->SelectObject(&m_penHilite);
  pDC->MoveTo(p[0].x, p[0].y + 1);
  pDC->LineTo(p[1].x, p[1].y - 1);
  pDC->SelectObject(&m_penBlack);
  const POINT black[] = {
      {p[2].x + 1, p[2].y - 1}, {p[3].x, p[3].y - 1}, {p[4].x - 1, p[4].y - 1}, {p[5].x - 1, p[5].y}};
  pDC->Polyline(black, 4);
  // The pens are members that serve every paint, so the DC must get its own pen back before it is
  // released.
  pDC->SelectObject(old);
  delete[] p;
}

void SECWorkbookWnd::DrawClientBorder(CDC* pDC) {
  const CRect C = ClientWindowRect();
  const int L = C.left, T = C.top, R = C.right, B = C.bottom;
  CPen* old = pDC->SelectObject(&m_penShadow);
  pDC->MoveTo(L - 4, B + 4);
  pDC->LineTo(R + 4, B + 4);
  pDC->LineTo(R + 4, T - 4);
  pDC->SelectObject(&m_penHilite);
  pDC->MoveTo(R + 4, T - 5);
  pDC->LineTo(L - 5, T - 5);
  pDC->LineTo(L - 5, B + 5);
  pDC->SelectObject(&m_penBlack);
  // There is no MoveTo here: the black line goes on from (L - 5, B + 5), where the highlight line
  // ended, and closes the frame along the bottom and right.
  pDC->LineTo(R + 5, B + 5);
  pDC->LineTo(R + 5, T - 5);
  CRect area;
  GetClientAreaRect(area);
  const int y = T - (m_pClient ? m_pClient->m_nTop : 0);
  pDC->SelectObject(&m_penShadow);
  pDC->MoveTo(area.left, y);
  pDC->LineTo(area.right, y);
  pDC->SelectObject(&m_penHilite);
  pDC->MoveTo(area.left, y + 1);
  pDC->LineTo(area.right, y + 1);
  pDC->SelectObject(old);
}

void SECWorkbookWnd::DrawTabLabel(CDC* pDC, SECWorksheetWnd* pSheet) {
  POINT* p = nullptr;
  int n = 0;
  GetTabPolygon(pSheet, p, n);
  const int iconWidth = m_bShowTabIcons ? 16 : 0;
  if (HICON icon = GetTabIcon(pSheet))
    ::DrawIconEx(pDC->GetSafeHdc(), p[2].x + 1, p[0].y + 4, icon, 16, 16, 0, nullptr, DI_NORMAL);
  CRect text;
  GetTabTextRect(p, iconWidth, text);
  delete[] p;
  CFont* old = m_fontTab.m_hObject ? pDC->SelectObject(&m_fontTab) : nullptr;
  const CString label = FitLabel(pDC, GetTabLabel(pSheet), text.Width());
  if (!label.IsEmpty()) {
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->DrawText(label, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (old) pDC->SelectObject(old);
}

void SECWorkbookWnd::OnPaint() {
  CPaintDC dc(this);
  CRect R(0, 0, 0, 0), client;
  // reposQuery only works out the space that the bars leave free; no window is moved.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &R);
  GetClientRect(&client);
  const CRect C = ClientWindowRect();
  // The client paints itself, so its area is cut out before the background is filled.
  dc.ExcludeClipRect(&C);
  if (!R.IsRectEmpty()) {
    CRect area;
    GetClientAreaRect(area);
    dc.FillSolidRect(&area, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), sh = ::GetSysColor(COLOR_BTNSHADOW);
    // The edge lines are drawn only on a side where the free space stops short of the frame's
    // client area, which means that something is docked there.
    if (R.bottom != client.bottom) dc.FillSolidRect(R.left, R.bottom - 1, R.Width(), 1, hi);
    if (R.right != client.right) dc.FillSolidRect(R.right - 1, R.top + 1, 1, R.Height() - 1, hi);
    if (R.bottom != client.bottom) dc.FillSolidRect(R.left, R.bottom - 2, R.Width(), 1, sh);
    if (R.right != client.right) dc.FillSolidRect(R.right - 2, R.top, 1, R.Height() - 2, sh);
  }
  CRect mdiClient(0, 0, 0, 0);
  if (m_hWndMDIClient) ::GetClientRect(m_hWndMDIClient, &mdiClient);
  if (m_bWorkbookMode && !mdiClient.IsRectEmpty()) {
    dc.SetBkMode(TRANSPARENT);
    // The order matters. The border's lower lines lie on the top edge of the tabs, at C.bottom +
    // 4, so they are drawn over the inactive tabs. The active tab comes last, and its fill covers
    // the border there and makes it look joined to the sheet.
    for (SECWorksheetWnd* s : m_arrSheets)
      if (s->m_hWnd && (s->GetStyle() & WS_VISIBLE)) {
        DrawTab(&dc, s);
        DrawTabLabel(&dc, s);
      }
    DrawClientBorder(&dc);
    // the active tab once more, over its neighbours
    auto* active = dynamic_cast<SECWorksheetWnd*>(GetActiveFrame());
    if (!m_arrSheets.empty() && active && active->m_hWnd && (active->GetStyle() & WS_VISIBLE)) {
      DrawTab(&dc, active);
      DrawTabLabel(&dc, active);
    }
  }
}

SECWorksheetWnd* SECWorkbookWnd::TabAt(CPoint point, BOOL bSkipActive) {
  CFrameWnd* active = GetActiveFrame();
  for (SECWorksheetWnd* s : m_arrSheets) {
    if (!s->m_hWnd || !(s->GetStyle() & WS_VISIBLE)) continue;
    // The active tab reaches into its neighbours, so leaving it out lets a click on the overlap go
    // to the neighbour.
    if (bSkipActive && s == active) continue;
    POINT* p = nullptr;
    int n = 0;
    GetTabPolygon(s, p, n);
    CRgn region;
    region.CreatePolygonRgn(p, n, ALTERNATE);
    delete[] p;
    if (region.PtInRegion(point)) return s;
  }
  return nullptr;
}

void SECWorkbookWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bWorkbookMode)
    if (SECWorksheetWnd* s = TabAt(point, TRUE); s && CanActivateSheet(s)) {
      s->m_bPressed = TRUE;
      UpdateWindow();
      MDIActivate(s);
      // The click landed on the frame, not on the sheet, so the sheet is sent the activation
      // message itself; its OnMouseActivate then gives the view the focus.
      s->SendMessage(WM_MOUSEACTIVATE, (WPARAM)m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
      Invalidate();
    }
  Default();
}

void SECWorkbookWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bWorkbookMode)
    for (SECWorksheetWnd* s : m_arrSheets) s->m_bPressed = FALSE;
  Default();
}

LRESULT SECWorkbookWnd::OnActiveTabChanged(WPARAM, LPARAM) {
  // The remembered index may lie past the end once sheets have been removed, so it is checked
  // before use.
  if (m_nLastActiveTab < int(m_arrSheets.size())) InvalidateTab(m_arrSheets[size_t(m_nLastActiveTab)], FALSE);
  auto* active = dynamic_cast<SECWorksheetWnd*>(GetActiveFrame());
  if (active) InvalidateTab(active, FALSE);
  // With no active worksheet the list size is stored, an index that fits no current sheet.
  m_nLastActiveTab = active ? active->m_nTabIndex : int(m_arrSheets.size());
  if (!active || !active->IsZoomed()) UpdateWindow();
  return 0;
}

void SECWorkbookWnd::InvalidateTab(SECWorksheetWnd* pSheet, BOOL bToTheRight) {
  if (!m_hWnd || !pSheet) return;
  const CRect C = ClientWindowRect();
  CRect F;
  GetClientRect(&F);
  CRect r;
  r.top = C.bottom + (m_bAlternativeTabStyle ? 3 : 4);
  r.bottom = r.top + m_nTabHeight + 4;
  // Two pixels on each side take in the larger active tab. Slot 1 at width 90 and client left 13
  // gives 101 to 195, the same span as the active outline.
  r.left = (pSheet->m_nTabIndex - HiddenBefore(pSheet)) * m_nTabWidth + C.left - 2;
  r.right = bToTheRight ? F.right : r.left + m_nTabWidth + 4;
  InvalidateRect(&r);
}

void SECWorkbookWnd::InvalidateTabStrip() {
  if (!m_hWnd) return;
  const CRect C = ClientWindowRect();
  CRect F;
  GetClientRect(&F);
  CRect r(F.left, C.bottom + 4, F.right, C.bottom + m_nTabHeight + 8);
  InvalidateRect(&r);
}

void SECWorkbookWnd::AddSheet(SECWorksheetWnd* pSheet) {
  // Create and LoadFrame both register the sheet, so a second call for the same one must change
  // nothing.
  if (!pSheet || std::find(m_arrSheets.begin(), m_arrSheets.end(), pSheet) != m_arrSheets.end()) return;
  pSheet->m_nTabIndex = int(m_arrSheets.size());
  m_arrSheets.push_back(pSheet);
  const int width = ComputeTabWidth();
  // A new width moves the tabs after the first, so the whole strip is repainted; otherwise the new
  // tab alone is enough. With the constructor's values, 100 wide and a limit of 90, the first
  // sheet always changes the width.
  if (width != m_nTabWidth) {
    m_nTabWidth = width;
    if (m_bWorkbookMode) InvalidateTabStrip();
  } else if (m_bWorkbookMode) {
    if (m_arrSheets.size() < 2 && m_hWnd) Invalidate();
    else InvalidateTab(pSheet, FALSE);
  }
  // the first worksheet brings the tab tips: a tip control of the frame's,
  // active, and the frame's tool tips on; without the control, no tab tips
  if (!m_pToolTip && m_hWnd) {
    m_pToolTip = new CToolTipCtrl;
    if (m_pToolTip->Create(this)) {
      m_pToolTip->Activate(TRUE);
      EnableToolTips(TRUE);
    } else {
      delete m_pToolTip;
      m_pToolTip = nullptr;
    }
  }
}

void SECWorkbookWnd::RemoveSheet(SECWorksheetWnd* pSheet) {
  auto it = std::find(m_arrSheets.begin(), m_arrSheets.end(), pSheet);
  if (it == m_arrSheets.end()) return;
  m_arrSheets.erase(it);
  if (!m_pClient) return;
  // Tab positions are worked out from m_nTabIndex, so the indexes must match the list again after
  // the erase.
  for (size_t i = 0; i < m_arrSheets.size(); ++i) m_arrSheets[i]->m_nTabIndex = int(i);
  if (!m_arrSheets.empty()) {
    const int width = ComputeTabWidth();
    if (width != m_nTabWidth) {
      m_nTabWidth = width;
      if (m_bWorkbookMode) InvalidateTabStrip();
      // The strip is already marked for repainting, so the narrower update below is not needed.
      return;
    }
  }
  if (!m_bWorkbookMode || !m_hWnd) return;
  if (m_arrSheets.empty()) Invalidate();
  else InvalidateTab(pSheet, TRUE);
}

void SECWorkbookWnd::RecalcLayout(BOOL bNotify) {
  SECMDIFrameWnd::RecalcLayout(bNotify);
  if (!m_bWorkbookMode) return;
  CRect area(0, 0, 0, 0);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &area);
  // The base layout has already placed the client, so the new tab width is taken from its final
  // size. An unchanged area skips the full repaint.
  if (area != m_rectLastLayout) {
    if (!m_arrSheets.empty()) m_nTabWidth = ComputeTabWidth();
    Invalidate();
    m_rectLastLayout = area;
  }
}

INT_PTR SECWorkbookWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  auto* self = const_cast<SECWorkbookWnd*>(this);
  for (size_t i = 0; i < m_arrSheets.size(); ++i) {
    SECWorksheetWnd* s = m_arrSheets[i];
    POINT* p = nullptr;
    int n = 0;
    self->GetTabPolygon(s, p, n);
    CRgn region;
    region.CreatePolygonRgn(p, n, ALTERNATE);
    delete[] p;
    if (!region.PtInRegion(point)) continue;
    // A tip is offered only for a label that is cut off; -1 tells the framework that there is no
    // tool here.
    if (self->TabLabelFits(s)) return -1;
    if (pTI) {
      CRect box;
      region.GetRgnBox(&box);
      pTI->hwnd = m_hWnd;
      // Ids start at 1, matching the value returned below.
      pTI->uId = UINT_PTR(i + 1);
      pTI->rect = box;
      // the tip shows the whole label (the tip control keeps its own copy)
      m_strTipText = self->GetTabLabel(s);
      pTI->lpszText = const_cast<LPSTR>((LPCTSTR)m_strTipText);
    }
    return INT_PTR(i + 1);
  }
  return -1;
}

// ---- SECWorksheetWnd ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECWorksheetWnd, SECMDIChildWnd)
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

SECWorksheetWnd::SECWorksheetWnd() : m_hTabIcon(nullptr), m_nTabIndex(0), m_bPressed(0) {}

SECWorksheetWnd::~SECWorksheetWnd() = default;

BOOL SECWorksheetWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                             CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  if (!SECMDIChildWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, pContext)) return FALSE;
  if (SECWorkbookWnd* wb = GetWorkbook()) wb->AddSheet(this);
  return TRUE;
}

BOOL SECWorksheetWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!SECMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  if (SECWorkbookWnd* wb = GetWorkbook()) {
    wb->AddSheet(this);
    // An icon that was set before this point is kept; otherwise the frame's resource id also names
    // the tab icon.
    if (!m_hTabIcon)
      m_hTabIcon = static_cast<HICON>(
          ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  }
  return TRUE;
}

void SECWorksheetWnd::OnDestroy() {
  // Leaves the list before the base handler runs, so that the frame no longer paints or hit-tests
  // a sheet whose window is going away.
  if (SECWorkbookWnd* wb = GetWorkbook()) wb->RemoveSheet(this);
  SECMDIChildWnd::OnDestroy();
  if (m_hTabIcon) ::DestroyIcon(m_hTabIcon);
  m_hTabIcon = nullptr;
}

void SECWorksheetWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  SECMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
  SECWorkbookWnd* wb = GetWorkbook();
  if (!wb) return;
  // The label comes from the document or window title, so a title change means that the tab has to
  // be redrawn.
  wb->InvalidateTab(this, FALSE);
  // the menu follows the sheet's (an inactive sheet leaves the active one's)
  if (wb->MDIGetActive() == this) RefreshFrameMenu(this);
}

// As the MDI child's, and the active view takes the focus at once when
// neither it nor a window inside it has it.
int SECWorksheetWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int answer = SECMDIChildWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (CView* view = GetActiveView(); view && view->m_hWnd) {
    const HWND focus = ::GetFocus();
    // The focus is left alone when a control inside the view already has it, so a click does not
    // take it away from that control.
    if (focus != view->m_hWnd && !::IsChild(view->m_hWnd, focus)) view->SetFocus();
  }
  return answer;
}

void SECWorksheetWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  Default();
  // Showing or hiding a sheet shifts the tabs after it by one slot, so everything to its right is
  // repainted.
  if (SECWorkbookWnd* wb = GetWorkbook()) wb->InvalidateTab(this, TRUE);
}
