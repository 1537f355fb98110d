// The tab beam of the sheet-tab window: scroll buttons, one trapezoid tab
// per sheet, selecting, marking and scrolling the tabs.
#include <grid/gxfont.h>
#include <grid/gxtabwnd.h>
#include <platform/paint.h>

#include <algorithm>
#include <cstring>

// Keeps an array of tab records plus two indices, m_nCurrent and m_nFirstVisible, and turns window
// messages into changes of them. WindowProc hands mouse input to the handlers, which find a tab by
// summing widths from the first visible one, then select, mark or scroll and invalidate the
// window. The owner window is asked before a switch and told afterwards. A held scroll button runs
// a message loop of its own. A beam starts either through Create or on the first message to a
// window of the registered class, and only the second kind deletes itself after its last message.
IMPLEMENT_DYNAMIC(CGXTabInfo, CObject)
IMPLEMENT_DYNCREATE(CGXTabBeam, CWnd)

CGXTabInfo::CGXTabInfo() = default;

// The tab owns its sheet only when m_bDeleteSheet is set; otherwise the sheet outlives the tab.
// The window goes before the object, while the object can still receive the closing messages.
CGXTabInfo::~CGXTabInfo() {
  if (m_bDeleteSheet && m_pSheet) {
    if (m_pSheet->m_hWnd) m_pSheet->DestroyWindow();
    delete m_pSheet;
  }
}

namespace {

void ResetBrush(CBrush& br, COLORREF cr) {
  // A GDI wrapper must be empty before it takes a new handle, so the old brush is released first.
  br.DeleteObject();
  br.CreateSolidBrush(cr);
}

// Windows created through the registered class procedure: their objects are
// deleted after the last message.
std::vector<CWnd*>& AutoDeleteTable() {
  static std::vector<CWnd*> table;
  return table;
}

}  // namespace

// Shared with the tab window's source: attaches an object to a window of a
// registered class on its first message.
BOOL GXTabAttachClassObject(HWND hWnd, CWnd* pObject);
BOOL GXTabDetachClassObject(CWnd* pObject);

// Takes ownership of pObject in either case: on failure it is already deleted, so the caller must
// not touch it after FALSE.
BOOL GXTabAttachClassObject(HWND hWnd, CWnd* pObject) {
  if (!pObject->SubclassWindow(hWnd)) {
    delete pObject;
    return FALSE;
  }
  AutoDeleteTable().push_back(pObject);
  return TRUE;
}

// TRUE means the object was in the table and the caller now has to delete it. FALSE marks an
// object that belongs to whoever created it.
BOOL GXTabDetachClassObject(CWnd* pObject) {
  auto& t = AutoDeleteTable();
  auto it = std::find(t.begin(), t.end(), pObject);
  if (it == t.end()) return FALSE;
  t.erase(it);
  return TRUE;
}

namespace {

LRESULT CALLBACK BeamClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window that already has its object comes here only for default processing. Without this test
  // a second beam would be created for the same window.
  if (CWnd::FromHandlePermanent(hWnd)) return ::DefWindowProc(hWnd, message, wParam, lParam);
  if (!GXTabAttachClassObject(hWnd, new CGXTabBeam)) return ::DefWindowProc(hWnd, message, wParam, lParam);
  // The message that caused the attachment is passed on through the MFC procedure, so the new
  // object sees it too.
  return ::CallWindowProc(AfxGetAfxWndProc(), hWnd, message, wParam, lParam);
}

}  // namespace

// ---- construction ----

CGXTabBeam::CGXTabBeam() {
  m_nHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  m_nButtonWidth = m_nHeight;
  m_nButtonArea = m_nButtons * m_nButtonWidth;
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  SetColors();
}

CGXTabBeam::~CGXTabBeam() {
  DeleteFonts();
  for (INT_PTR i = 0; i < m_arrTabs.GetSize(); ++i) delete static_cast<CGXTabInfo*>(m_arrTabs[i]);
  m_arrTabs.RemoveAll();
}

LPCTSTR CGXTabBeam::RegisterWindowClass() {
  WNDCLASS wc{};
  // An existing registration is reused, which lets Create call this for every beam.
  if (::GetClassInfo(AfxGetInstanceHandle(), "CGXTabBeam", &wc)) return "CGXTabBeam";
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which renaming depends.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = BeamClassProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = "CGXTabBeam";
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  return "CGXTabBeam";
}

void CGXTabBeam::UnregisterWindowClass(HINSTANCE hInst) { ::UnregisterClass("CGXTabBeam", hInst); }

BOOL CGXTabBeam::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CWnd::Create(RegisterWindowClass(), nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID)) return FALSE;
  CreateFonts();
  // The size in rect does not survive: the beam starts one pixel wide and m_nHeight high, and
  // needs to be sized afterwards.
  SetWindowPos(nullptr, 0, 0, 1, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetColors();
  return TRUE;
}

// Called after the window's last message. Nothing may use the object once it was found in the
// table.
void CGXTabBeam::PostNcDestroy() {
  if (GXTabDetachClassObject(this)) delete this;
}

void CGXTabBeam::CreateFonts() {
  DeleteFonts();
  LOGFONT lf{};
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfClipPrecision = 0x12;
  if (::GetSystemMetrics(SM_DBCSENABLED)) {
    HGDIOBJ gui = ::GetStockObject(DEFAULT_GUI_FONT);
    // GetObject overwrites the whole LOGFONT, Arial settings included, so height, italics and
    // weight have to be set after this step.
    if (!gui || !::GetObject(gui, sizeof lf, &lf)) ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  }
  UINT face = GetFontFaceId(lf.lfFaceName);
  if (const GX_FACE_RECORD* rec = face != 1023 ? GetFontFaceName(face) : nullptr) lf.lfCharSet = rec->charset;
  // A positive lfHeight means cell height, so the text cell is two pixels lower than the beam: 15
  // for a beam of 17.
  lf.lfHeight = m_nHeight - 2;
  lf.lfItalic = lf.lfUnderline = 0;
  lf.lfWeight = FW_NORMAL;
  m_pNormalFont = new CFont;
  m_pNormalFont->CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_pBoldFont = new CFont;
  m_pBoldFont->CreateFontIndirect(&lf);
}

void CGXTabBeam::DeleteFonts() {
  delete m_pNormalFont;
  delete m_pBoldFont;
  // Null pointers make a repeated call harmless and tell UpdateTabWidth that the fonts must be
  // made again.
  m_pNormalFont = m_pBoldFont = nullptr;
}

void CGXTabBeam::SetColors() {
  m_crCurrentText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_crFace = ::GetSysColor(COLOR_BTNFACE);
  m_crSelectedFace = ::GetSysColor(COLOR_WINDOW);
  m_crBackground = ::GetSysColor(COLOR_SCROLLBAR);
  ResetBrush(m_brFace, m_crFace);
  ResetBrush(m_brSelectedFace, m_crSelectedFace);
  ResetBrush(m_brFrame, RGB(0, 0, 0));
  m_penShadow.DeleteObject();
  m_penShadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
}

void CGXTabBeam::SetButtons(BOOL bShow, int nButtons) {
  m_bShowButtons = bShow;
  // Any count other than 4 becomes 2; ButtonFromPoint knows only these two layouts.
  m_nButtons = nButtons == 4 ? 4 : 2;
  m_nButtonArea = m_nButtons * m_nButtonWidth;
  if (m_hWnd) Invalidate();
}

CWnd* CGXTabBeam::GetNotifyWnd() const { return m_pNotifyWnd ? m_pNotifyWnd : GetParent(); }

// ---- tabs ----

CGXTabInfo& CGXTabBeam::GetTab(int nIndex) {
  // An invalid index throws here, whereas DeleteTab and EnsureVisible ignore one.
  if (nIndex < 0 || nIndex >= m_nTabs) AfxThrowInvalidArgException();
  return *static_cast<CGXTabInfo*>(m_arrTabs[nIndex]);
}

int CGXTabBeam::FindTab(const CWnd* pSheet) {
  for (int i = 0; i < m_nTabs; ++i)
    if (GetTab(i).m_pSheet == pSheet) return i;
  return -1;
}

// Adds before the current tab on request, else at the end. The beam takes ownership of the new
// record, and of pSheet too if bDeleteSheet is set. A null label becomes empty text, and a
// negative nWidth asks for a measured width.
void CGXTabBeam::InsertTab(BOOL bBeforeCurrent, LPCTSTR lpszLabel, CWnd* pSheet, BOOL bDeleteSheet, int nWidth,
                           int nUserValue) {
  auto* tab = new CGXTabInfo;
  tab->m_sLabel = lpszLabel ? lpszLabel : "";
  tab->m_pSheet = pSheet;
  tab->m_bDeleteSheet = bDeleteSheet;
  tab->m_nUserValue = nUserValue;
  tab->m_crFace = m_crFace;
  tab->m_crSelectedFace = m_crSelectedFace;
  tab->m_brFace.CreateSolidBrush(m_crFace);
  tab->m_brSelectedFace.CreateSolidBrush(m_crSelectedFace);
  int at = m_nTabs;
  if (bBeforeCurrent && m_nCurrent >= 0) {
    // With tab 1 current, the new tab becomes 1 and the current index moves to 2.
    at = m_nCurrent;
    ++m_nCurrent;  // the tab that was current stays current
  }
  m_arrTabs.InsertAt(at, tab);
  // The count has to grow before UpdateTabWidth runs, because GetTab checks the index against it.
  ++m_nTabs;
  if (nWidth < 0) UpdateTabWidth(at);
  else tab->m_nWidth = nWidth;
  if (m_hWnd) Invalidate();
  if (m_nCurrent < 0) {
    m_nCurrent = m_nTabs - 1;
    EnsureVisible(m_nCurrent);
  }
}

void CGXTabBeam::DeleteTab(int nTab) {
  if (nTab < 0 || nTab >= m_nTabs) return;
  if (nTab == m_nCurrent) {
    // the first tab takes over; no tab left, no current tab
    m_nCurrent = m_nTabs > 1 ? 0 : -1;
    m_nFirstVisible = 0;
  } else if (nTab < m_nCurrent) {
    // The tabs to the right move down by one: with tab 3 current, deleting tab 1 leaves the same
    // tab current as 2.
    --m_nCurrent;
  }
  delete static_cast<CGXTabInfo*>(m_arrTabs[nTab]);
  m_arrTabs.RemoveAt(nTab);
  --m_nTabs;
  if (m_nCurrent >= m_nTabs) m_nCurrent = m_nTabs - 1;
  if (m_nFirstVisible >= m_nTabs) m_nFirstVisible = std::max(m_nTabs - 1, 0);
  if (m_hWnd) Invalidate();
}

void CGXTabBeam::UpdateTabWidth(int nTab) {
  CGXTabInfo& tab = GetTab(nTab);
  // A memory DC is enough for measuring, so widths can be found before the window exists.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  if (!m_pBoldFont) CreateFonts();
  CFont* old = dc.SelectObject(m_pBoldFont);
  tab.m_nWidth = m_nMargin + dc.GetTextExtent(tab.m_sLabel).cx;
  // The bold font must leave the DC before the font may be deleted.
  dc.SelectObject(old);
  if (m_hWnd) Invalidate();
}

// ---- geometry ----

int CGXTabBeam::GetTabLeft(int nTab) {
  int x = ButtonsLeft();
  if (nTab >= m_nFirstVisible)
    for (int j = m_nFirstVisible; j < nTab && j < m_nTabs; ++j) x += GetTab(j).m_nWidth + m_nMargin;
  else
    for (int j = std::max(nTab, 0); j < m_nFirstVisible && j < m_nTabs; ++j) x -= GetTab(j).m_nWidth + m_nMargin;
  return x;
}

// Adds tab widths until the sum reaches x; the last tab added is the hit. With tabs starting at
// 40, widths 50 and 60 and a margin of 5, the tabs end at 95 and 160: x = 95 gives tab 0, 100
// gives tab 1, and 160 or more gives -1. An x at or before the start gives the index before the
// first visible tab, so callers check the left side themselves.
int CGXTabBeam::TabFromPoint(int x) {
  int sum = ButtonsLeft();
  int j = m_nFirstVisible;
  while (j < m_nTabs && sum < x) sum += GetTab(j++).m_nWidth + m_nMargin;
  if (j >= m_nTabs && sum <= x) return -1;
  return j - 1;
}

// Finds the last tab that fits completely, but never less than the first visible one, even if that
// is cut off. With a start of 40, a margin of 5, widths 50, 60 and 70 and a client width of 200,
// the sums are 100, 165 and 240, so tab 1 is the result.
int CGXTabBeam::GetLastVisibleTab() {
  if (m_nFirstVisible >= m_nTabs) return m_nFirstVisible;
  CRect rc;
  GetClientRect(rc);
  const int W = rc.right;
  int j = m_nFirstVisible;
  int sum = ButtonsLeft() + GetTab(j).m_nWidth + 2 * m_nMargin;
  while (sum < W && j + 1 < m_nTabs) sum += GetTab(++j).m_nWidth + m_nMargin;
  int last = sum > W ? j - 1 : j;
  if (sum < W) last = m_nTabs - 1;
  return std::max(last, m_nFirstVisible);
}

void CGXTabBeam::EnsureVisible(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nTabs) return;
  if (nIndex < m_nFirstVisible) {
    m_nFirstVisible = nIndex;
    if (m_hWnd) Invalidate();
    return;
  }
  if (!m_hWnd) return;
  // Scrolls one tab at a time. A tab wider than the window ends the loop by becoming the first
  // visible one.
  while (m_nFirstVisible < nIndex && GetLastVisibleTab() < nIndex) {
    ++m_nFirstVisible;
    Invalidate();
  }
}

BOOL CGXTabBeam::IsButtonDisabled(int nCode) {
  // Codes 0 and 1 scroll left, 2 and 3 scroll right. The right ones are disabled once the last tab
  // ends within the window.
  if (nCode <= 1) return m_nFirstVisible == 0;
  CRect rc;
  GetClientRect(rc);
  return TabFromPoint(rc.right) == -1;
}

int CGXTabBeam::ButtonFromPoint(int x, int y, int nOnly, BOOL bPerform) {
  if (!m_bShowButtons || y < 0 || y > m_nHeight || x < 0 || x >= m_nButtonArea || m_nButtonWidth <= 0) return -1;
  // Two buttons stand for codes 1 and 2, four for 0 to 3. With two buttons 17 wide, x = 20 gives 1
  // + 1 = 2, one tab to the right.
  int code = x / m_nButtonWidth + (m_nButtons == 2 ? 1 : 0);
  if (IsButtonDisabled(code) || (nOnly != -1 && code != nOnly)) return -1;
  if (bPerform) ScrollTabs(code);
  return code;
}

void CGXTabBeam::ScrollTabs(int nCode) {
  if (CWnd* parent = GetParent()) parent->SendMessage(GXM_CANCELRENAME);
  int target;
  switch (nCode) {
    case 0: target = 0; break;
    case 1: target = m_nFirstVisible - 1; break;
    case 2: target = m_nFirstVisible + 1; break;
    case 3: target = m_nTabs - 1; break;
    default: return;
  }
  if (m_nTabs == 0) return;
  CRect rc;
  GetClientRect(rc);
  // the largest first tab that still leaves no room unused at the right
  int n = m_nTabs - 1;
  int sum = GetTab(n).m_nWidth + 2 * m_nMargin;
  const int room = rc.right - (m_nButtonArea + 1);
  // With six tabs of width 50, a margin of 5 and a room of 200, the sums are 60, 115 and 170; 225
  // is too much, so n stops at 3 and a jump to the end shows tab 3 first.
  while (n > m_nFirstVisible && sum + GetTab(n - 1).m_nWidth + m_nMargin < room)
    sum += GetTab(--n).m_nWidth + m_nMargin;
  target = std::max(std::min(target, n), 0);
  if (target == m_nFirstVisible) return;
  CRect area(m_nButtonArea + 1, 0, rc.right, rc.bottom);
  int dx = 0;
  if (target > m_nFirstVisible) {
    for (int j = m_nFirstVisible; j < target; ++j) dx += GetTab(j).m_nWidth + m_nMargin;
    ScrollWindow(-dx, 0, area, area);
  } else {
    for (int j = target; j < m_nFirstVisible; ++j) dx += GetTab(j).m_nWidth + m_nMargin;
    ScrollWindow(dx, 0, area, area);
    // ScrollWindow invalidates just the part it uncovers; the strip reaches one margin further,
    // into the neighbouring tab.
    CRect strip(area.left, 0, std::min<int>(area.left + dx + m_nMargin, rc.right), rc.bottom);
    InvalidateRect(strip, FALSE);
  }
  // Invalidating does not paint at once, so the new index is in place before the next WM_PAINT.
  m_nFirstVisible = target;
}

// ---- selecting ----

void CGXTabBeam::SelectTabAt(int x, int) {
  const int area = m_bShowButtons ? m_nButtonArea : 0;
  if (x < area) return;
  // The first m_nMargin pixels count as the tab before the first visible one, so a click there
  // brings back a hidden tab.
  int i = x < area + m_nMargin ? std::max(m_nFirstVisible - 1, 0) : TabFromPoint(x);
  if (i < 0 || i >= m_nTabs) return;
  CWnd* owner = GetNotifyWnd();
  // A nonzero answer refuses the switch. The message is sent, not posted, because the answer is
  // needed before anything changes.
  if (owner && owner->SendMessage(GXM_CANSWITCHTAB, (WPARAM)i)) return;
  BOOL changed = m_nCurrent != i;
  m_nCurrent = i;
  // A click on an unmarked tab clears all marks, while a click on a marked one keeps the group
  // together.
  if (!GetTab(i).m_bSelected)
    for (int j = 0; j < m_nTabs; ++j)
      if (GetTab(j).m_bSelected) {
        GetTab(j).m_bSelected = FALSE;
        changed = TRUE;
      }
  int first = m_nFirstVisible;
  EnsureVisible(i);
  if (changed || first != m_nFirstVisible) {
    Invalidate();
    UpdateWindow();
  }
  // Posted even if the same tab was clicked again; the owner handles it after this click is
  // finished.
  if (owner) owner->PostMessage(GXM_TABSELECTED, (WPARAM)i);
}

// ---- mouse ----

void CGXTabBeam::OnLButtonDownBeam(UINT nFlags, CPoint pt) {
  // The press itself already scrolls once; TrackButton adds only the repeats.
  m_nPressedButton = ButtonFromPoint(pt.x, pt.y, -1, TRUE);
  if (m_nPressedButton >= 0) {
    m_bButtonDown = m_bTrackingButton = TRUE;
    RedrawButtons();
    TrackButton(WM_LBUTTONUP);
    return;
  }
  const BOOL ctrl = (nFlags & MK_CONTROL) != 0, shift = (nFlags & MK_SHIFT) != 0;
  if (!ctrl && !shift) {
    SelectTabAt(pt.x, pt.y);
  } else {
    int i = pt.x >= ButtonsLeft() ? TabFromPoint(pt.x) : -1;
    if (i < 0) return;  // past the last tab: nothing at all
    if (ctrl) {
      GetTab(i).m_bSelected = !GetTab(i).m_bSelected;
    } else if (m_nCurrent >= 0) {
      // Shift adds marks from the current tab to the clicked one and removes none: with tab 1
      // current, a click on 4 marks 2, 3 and 4.
      for (int j = std::min(i, m_nCurrent); j <= std::max(i, m_nCurrent); ++j)
        if (j != m_nCurrent) GetTab(j).m_bSelected = TRUE;
    }
    CRect rc;
    GetClientRect(rc);
    rc.left = m_bShowButtons ? m_nButtonArea : 0;
    InvalidateRect(rc, FALSE);
  }
  Default();
}

void CGXTabBeam::OnLButtonDblClkBeam(UINT nFlags, CPoint pt) {
  if (pt.x >= ButtonsLeft() && TabFromPoint(pt.x) >= 0 && m_nCurrent >= m_nFirstVisible) {
    // The first click of the pair came as a normal button press, so the request names m_nCurrent.
    // Elsewhere the double click counts as another press, which keeps fast clicks on a scroll
    // button working.
    if (CWnd* owner = GetNotifyWnd()) owner->PostMessage(GXM_BEGINRENAME, (WPARAM)m_nCurrent);
    return;
  }
  OnLButtonDownBeam(nFlags, pt);
}

void CGXTabBeam::TrackButton(UINT nEndMessage) {
  SetCapture();
  DWORD delay = 200;
  DWORD last = ::GetTickCount();
  for (;;) {
    // the capture went elsewhere, the window went away or a mode ended
    if (!::IsWindow(m_hWnd) || ::GetCapture() != m_hWnd || !m_bTrackingButton) break;
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage((int)msg.wParam);
        break;
      }
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;  // the user lets go
      if (msg.message != WM_MOUSEMOVE) {  // moves are dropped: the repeat follows the pointer
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        if (msg.message == nEndMessage) break;
        continue;
      }
    }
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    DWORD now = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps around.
    if (now - last >= delay) {
      // Simulates a move at the current pointer position; over the pressed button this scrolls one
      // more step. The waits shrink from 200 to 100 milliseconds in steps of 20.
      OnMouseMoveBeam(MK_LBUTTON, pt);
      last = now;
      if (delay > 100) delay -= 20;
    }
  }
  if (::IsWindow(m_hWnd)) {
    m_bTrackingButton = FALSE;
    if (m_bButtonDown) {
      m_bButtonDown = FALSE;
      RedrawButtons();
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
}

void CGXTabBeam::OnMouseMoveBeam(UINT, CPoint pt) {
  ::SetCursor(m_hCursor);
  if (m_bTrackingButton && m_nPressedButton >= 0) {
    // Leaving the button, or reaching the end so that it becomes disabled, gives -1 and draws the
    // button released. Tracking goes on, so returning presses it again.
    BOOL on = ButtonFromPoint(pt.x, pt.y, m_nPressedButton, TRUE) == m_nPressedButton;
    if (on != m_bButtonDown) {
      m_bButtonDown = on;
      RedrawButtons();
    }
  }
}

void CGXTabBeam::OnLButtonUpBeam() {
  // Ends the loop in TrackButton, which tests this flag on each pass.
  m_bTrackingButton = FALSE;
  if (m_bButtonDown) {
    m_bButtonDown = FALSE;
    RedrawButtons();
  }
}

void CGXTabBeam::RedrawButtons() {
  if (!m_hWnd || !m_bShowButtons) return;
  CRect r(0, 0, m_nButtonArea, m_nHeight);
  InvalidateRect(r, FALSE);
  UpdateWindow();
}

void CGXTabBeam::OnMetricsChanged() {
  int cy = ::GetSystemMetrics(SM_CYHSCROLL);
  // The settings message arrives for many reasons; only a changed scroll bar height matters here.
  if (cy == m_nHeight) return;
  m_nHeight = m_nButtonWidth = cy;
  m_nButtonArea = m_nHeight * m_nButtons;
  // The fonts come first, since the tab widths are measured with the new bold font.
  CreateFonts();
  for (int i = 0; i < m_nTabs; ++i) UpdateTabWidth(i);
  Invalidate();
}

LRESULT CGXTabBeam::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep coordinates negative when the captured mouse is left of or above the
  // window.
  CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
  switch (message) {
    case WM_PAINT: OnPaintBeam(); return 0;
    case WM_ERASEBKGND:
      // A negative m_nRepaintFrom means no background is filled. Otherwise filling starts one
      // pixel earlier, but not below 0: 5 gives 4, and 1 gives 0.
      if (m_nRepaintFrom >= 0) {
        CRect rc;
        GetClientRect(rc);
        int x = m_nRepaintFrom - 1 < 1 ? 0 : m_nRepaintFrom - 1;
        FillSolid(CDC::FromHandle((HDC)wParam), x, 1, rc.right - x, rc.bottom - 1, m_crBackground);
      }
      return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDownBeam((UINT)wParam, pt); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClkBeam((UINT)wParam, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUpBeam(); break;
    case WM_MOUSEMOVE: OnMouseMoveBeam((UINT)wParam, pt); break;
    case WM_CANCELMODE: m_bTrackingButton = FALSE; break;
    case WM_SYSCOLORCHANGE:
      SetColors();
      Invalidate();
      break;
    case WM_WININICHANGE: OnMetricsChanged(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
