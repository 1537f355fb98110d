// CStatusBar: a control bar that is a status-bar control, with panes named
// by string ids (the frame's message text in the pane with id 0, the key
// indicators), updated at idle time through the command route.
#include <platform/ctrlbar.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kPaneMargin = 8;   // a pane's edge lines and text margins around its text width
// Set while a pane's text waits to be sent. UpdateAllPanes and SetPaneText clear it on sending,
// and a set flag makes SetPaneText send even when the text is the same.
constexpr UINT kChanged = 0x01;  // the pane's text is not yet in the control
}  // namespace

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_nMinHeight(0), m_cxSizeBox(0), m_bHideSizeBox(FALSE), m_hFont(nullptr) {
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = m_cyBottomBorder = 0;
}

// The window goes first, while the pane array still exists, because messages sent during
// destruction can reach handlers that read the panes. The cast gives delete[] the real element
// type, so each pane's string is destroyed too.
CStatusBar::~CStatusBar() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  delete[] static_cast<AFX_STATUSPANE*>(m_pData);
  m_pData = nullptr;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

// dwStyle carries two sets of bits: the CBRS_ ones are kept in m_dwStyle, the rest become window
// style. The CCS_ flags stop the control from placing or sizing itself, which is left to the bar
// layout. A null parent fails at once.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (!pParentWnd) return FALSE;
  // the control draws its own edges: no bar borders
  m_dwStyle = dwStyle & CBRS_ALL & ~(DWORD)CBRS_BORDER_ANY;
  DWORD window = (dwStyle & ~(DWORD)CBRS_ALL) | (dwCtrlStyle & 0xFFFF) | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                 CCS_NODIVIDER | CCS_NORESIZE;
  // a size grip when the frame can be sized
  CWnd* top = pParentWnd->GetTopLevelParent();
  if (top && (top->GetStyle() & WS_THICKFRAME)) window |= SBARS_SIZEGRIP;
  quilex::controls::RegisterClasses();
  CRect rect(0, 0, 0, 0);
  if (!CWnd::Create(STATUSCLASSNAME, nullptr, window, rect, pParentWnd, nID, nullptr)) return FALSE;
  m_cxSizeBox = (window & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  return TRUE;
}

BOOL CStatusBar::PreCreateWindow(CREATESTRUCT& cs) { return CControlBar::PreCreateWindow(cs); }

// The bounds check for the pane accessors: an index outside 0 to m_nCount - 1 gives null. The
// pointer is valid only until the next AllocElements.
AFX_STATUSPANE* CStatusBar::_GetPanePtr(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
  return static_cast<AFX_STATUSPANE*>(m_pData) + nIndex;
}

BOOL CStatusBar::AllocElements(int nElements) {
  delete[] static_cast<AFX_STATUSPANE*>(m_pData);
  m_pData = nullptr;
  m_nCount = 0;
  if (nElements <= 0) return TRUE;
  // The trailing parentheses zero the ids, styles, flags and widths. The count is set only after
  // the allocation, so it does not claim panes that are not there.
  m_pData = new AFX_STATUSPANE[(size_t)nElements]();
  m_nCount = nElements;
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0 || nIDCount > 255) return FALSE;  // the control holds 255 parts and the simple one
  if (!AllocElements(nIDCount)) return FALSE;
  // With no id array the panes stay zeroed, for the caller to fill through SetPaneInfo and
  // SetPaneText.
  if (!lpIDArray) return TRUE;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_hFont ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < nIDCount; ++i) {
    AFX_STATUSPANE* p = _GetPanePtr(i);
    p->nFlags |= kChanged;
    p->nID = lpIDArray[i];
    // A pane with an id is as wide as its string resource, or as two spaces if that cannot be
    // loaded. A pane with id 0 has no string to measure and gets a quarter of the screen width,
    // 480 on a 1920 pixel screen; as the first pane it also stretches and has no borders.
    if (p->nID != 0) {
      if (!quilex::framework::LoadFrameworkString(p->strText, p->nID)) p->strText = "  ";
      SIZE sz{0, 0};
      ::GetTextExtentPoint32(dc, p->strText, p->strText.GetLength(), &sz);
      p->cxText = sz.cx;
    } else {
      p->cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
      if (i == 0) p->nStyle |= SBPS_NOBORDERS | SBPS_STRETCH;
    }
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  UpdateAllPanes(TRUE, TRUE);
  return TRUE;
}

// Rectangles: every pane its text width and margins, the stretching pane
// what the others leave of the client width (less the size grip); texts:
// the changed ones go to the control (none while the pane is disabled).
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  // Without a window the changed flags stay set and the texts wait in the pane records for a later
  // call.
  if (!m_hWnd || m_nCount == 0) return;
  if (bUpdateRects) {
    // Horizontal border, vertical border and gap between panes, preset in case the control does
    // not fill them in.
    int borders[3] = {0, 2, 2};
    SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
    CRect rc;
    GetClientRect(&rc);
    const int grip = (GetStyle() & SBARS_SIZEGRIP) ? m_cxSizeBox : 0;
    int used = borders[0] * 2 + grip;
    int stretch = -1;
    for (int i = 0; i < m_nCount; ++i) {
      AFX_STATUSPANE* p = _GetPanePtr(i);
      used += p->cxText + kPaneMargin + (i > 0 ? borders[2] : 0);
      // Only the first pane with the stretch style gets the spare width.
      if ((p->nStyle & SBPS_STRETCH) && stretch < 0) stretch = i;
    }
    // Client width 600, grip 17, borders 0, 2, 2 and text widths 200 (stretching) and 40: used is
    // 17 + 208 + 50 = 275, extra is 325, and the right edges are 533 and 583, which leaves the
    // grip free. If the panes need more than the client width, extra is 0 and they keep their
    // widths.
    const int extra = std::max(0, (int)rc.Width() - used);
    std::vector<int> rights((size_t)m_nCount);
    int x = borders[0];
    for (int i = 0; i < m_nCount; ++i) {
      AFX_STATUSPANE* p = _GetPanePtr(i);
      if (i > 0) x += borders[2];
      x += p->cxText + kPaneMargin + (i == stretch ? extra : 0);
      rights[(size_t)i] = x;
    }
    SendMessage(SB_SETPARTS, (WPARAM)m_nCount, (LPARAM)rights.data());
    // A new layout resends the texts, so callers may pass FALSE for bUpdateText and still get them
    // drawn.
    bUpdateText = TRUE;
  }
  if (bUpdateText) {
    for (int i = 0; i < m_nCount; ++i) {
      AFX_STATUSPANE* p = _GetPanePtr(i);
      const BOOL disabled = (p->nStyle & SBPS_DISABLED) != 0;
      // The low byte of the parameter is the pane index, and style bits 8 to 15 are the drawing
      // flags for the control. Stretch and disabled lie outside that mask and act only through
      // this class.
      SendMessage(SB_SETTEXT, (WPARAM)(i | (p->nStyle & 0xFF00)), disabled ? 0 : (LPARAM)(LPCTSTR)p->strText);
      p->nFlags &= ~kChanged;
    }
  }
}

// With duplicate ids the lowest index wins; -1 means no such pane.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; ++i)
    if (_GetPanePtr(i)->nID == nIDFind) return i;
  return -1;
}

// 0 is returned for a bad index but is also the id of the message pane, so it does not prove an
// error.
UINT CStatusBar::GetItemID(int nIndex) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  return p ? p->nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!::SendMessage(m_hWnd, SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect)) ::SetRectEmpty(lpRect);
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  rString = p ? p->strText : CString();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  CString s;
  GetPaneText(nIndex, s);
  return s;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p) return FALSE;
  const char* text = lpszNewText ? lpszNewText : "";
  // Skips the send, and the redraw, when the control already shows this text. A pending change
  // goes on: "Ready" set with bUpdate FALSE and then again with TRUE is sent the second time.
  if (!(p->nFlags & kChanged) && std::strcmp((LPCTSTR)p->strText, text) == 0) return TRUE;
  p->strText = text;
  if (bUpdate && m_hWnd) {
    p->nFlags &= ~kChanged;
    const BOOL disabled = (p->nStyle & SBPS_DISABLED) != 0;
    SendMessage(SB_SETTEXT, (WPARAM)(nIndex | (p->nStyle & 0xFF00)), disabled ? 0 : (LPARAM)(LPCTSTR)p->strText);
  } else {
    p->nFlags |= kChanged;
  }
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  nID = p ? p->nID : 0;
  nStyle = p ? p->nStyle : 0;
  cxWidth = p ? p->cxText : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  return p ? p->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p || p->nStyle == nStyle) return;
  const bool stretchChanged = ((p->nStyle ^ nStyle) & SBPS_STRETCH) != 0;
  p->nStyle = nStyle;
  p->nFlags |= kChanged;
  // This resends all texts and clears the flag, so SetPaneText below then returns early. Without a
  // stretch change, SetPaneText does the sending.
  if (stretchChanged) UpdateAllPanes(TRUE, FALSE);
  SetPaneText(nIndex, p->strText, TRUE);
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p) return;
  p->nID = nID;
  // Both comparisons must come before the new values are stored. A changed width or stretch moves
  // the other panes too, so everything is laid out again; another style change resends this pane
  // alone, and a new id sends nothing.
  const bool relayout = ((p->nStyle ^ nStyle) & SBPS_STRETCH) != 0 || p->cxText != cxWidth;
  const bool restyle = p->nStyle != nStyle;
  p->nStyle = nStyle;
  p->cxText = cxWidth;
  if (relayout) {
    UpdateAllPanes(TRUE, FALSE);
  } else if (restyle) {
    p->nFlags |= kChanged;
    SetPaneText(nIndex, p->strText, TRUE);
  }
}

// As high as the control's text line with its edges (at least the minimum height).
CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_hFont ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  int borders[3] = {0, 2, 2};
  if (m_hWnd) SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  CSize size;
  // With a text height of 13, no minimum and a vertical border of 2 this is 17 + 4 = 21, plus the
  // insets: CalcInsideRect starts from an empty rectangle, so they appear as top minus bottom.
  size.cy = std::max<int>(m_nMinHeight, tm.tmHeight + 4) + 2 * borders[1] + inside.top - inside.bottom;
  if (bStretch) {
    size.cx = 32767;
  } else {
    size.cx = inside.left - inside.right + (GetStyle() & SBARS_SIZEGRIP ? m_cxSizeBox : 0);
    for (int i = 0; i < m_nCount; ++i) size.cx += _GetPanePtr(i)->cxText + kPaneMargin + (i ? borders[2] : 0);
  }
  return size;
}

void CStatusBar::CalcInsideRect(CRect& rect, BOOL bHorz) const { CControlBar::CalcInsideRect(rect, bHorz); }

void CStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  (void)nType;
  (void)cx;
  (void)cy;
  // The control handles its new size first; then the right edges are recomputed, since the
  // stretching pane depends on the client width.
  Default();
  UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnNcHitTest(CPoint) { return Default(); }

// WM_SETTEXT: the text of the pane with id 0.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The text goes through the pane record, so a later UpdateAllPanes sends it again and not an
  // older one.
  const int i = CommandToIndex(0);
  if (i < 0) return -1;
  return SetPaneText(i, (LPCTSTR)lParam, TRUE) ? 0 : -1;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  const int i = CommandToIndex(0);
  const int cap = (int)wParam;
  char* out = (char*)lParam;
  if (!out || cap <= 0) return 0;
  // Read from the record and not from the control, so a disabled pane still yields its text.
  // Without a pane of id 0 the result is empty.
  CString s = i >= 0 ? GetPaneText(i) : CString();
  return (LRESULT)quilex::CopyWholeChars(out, (size_t)cap, std::string_view(s, (size_t)s.GetLength()));
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  const int i = CommandToIndex(0);
  return i >= 0 ? GetPaneText(i).GetLength() : 0;
}

LRESULT CStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM) {
  // Kept for CalcFixedLayout, while the control gets the message as well.
  m_nMinHeight = (int)wParam;
  return Default();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  CStatusCmdUI state;
  // The CStatusCmdUI methods cast m_pOther back to CStatusBar, so it must point to one.
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_nCount;
  for (int i = 0; i < m_nCount; ++i) {
    state.m_nIndex = (UINT)i;
    state.m_nID = _GetPanePtr(i)->nID;
    // panes without a handler keep their state
    state.DoUpdate(pTarget, FALSE);
  }
}

// Changes one bit and keeps the rest of the style. SetPaneStyle returns early when nothing
// changed, so repeated idle updates cause no redraw. Disabling blanks the pane but keeps its text,
// which enabling sends again.
void CStatusCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  auto* bar = static_cast<CStatusBar*>(m_pOther);
  const UINT style = bar->GetPaneStyle((int)m_nIndex);
  bar->SetPaneStyle((int)m_nIndex, bOn ? style & ~(UINT)SBPS_DISABLED : style | SBPS_DISABLED);
}

// Any nonzero check value, the indeterminate 2 included, shows the pane popped out.
void CStatusCmdUI::SetCheck(int nCheck) {
  auto* bar = static_cast<CStatusBar*>(m_pOther);
  const UINT style = bar->GetPaneStyle((int)m_nIndex);
  bar->SetPaneStyle((int)m_nIndex, nCheck ? style | SBPS_POPOUT : style & ~(UINT)SBPS_POPOUT);
}

// Changes the text only; the pane keeps its width.
void CStatusCmdUI::SetText(LPCTSTR lpszText) {
  static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, lpszText, TRUE);
}
