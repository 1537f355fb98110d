// CToolBar: a control bar that is a toolbar control, with buttons from a
// TOOLBAR resource and its bitmap, wrapped into rows for each docking state,
// and its buttons enabled and checked at idle time by the command route.
#include <platform/ctrlbar.h>

#include <algorithm>

namespace {

constexpr int kSeparator = 8;  // the control's width of a separator without its own width

// The command-UI object of a toolbar button.
class CToolCmdUI : public CCmdUI {
 public:
  // Changes the disabled bit in the packed style and writes the whole value back, so the check
  // bits survive. A button that becomes disabled also loses its pressed state, or it would stay
  // drawn as held down.
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
    if (!bOn) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
    bar->SetButtonStyle((int)m_nIndex, style);
  }
  // A value of 1 checks the button, 2 shows it as indeterminate, and other values clear both bits.
  // TBBS_CHECKBOX is added even for 0, so a command that reports a check state turns its button
  // into a check button.
  void SetCheck(int nCheck) override {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) style |= TBBS_CHECKED;
    else if (nCheck == 2) style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
  }
  // Text that a handler sets for its menu item is dropped here, so one handler can serve both a
  // menu and a button.
  void SetText(LPCTSTR) override {}
};

// A separator keeps its width in iBitmap, where a button keeps its image index. With iBitmap 12 it
// is 12 wide, and with 0 it gets kSeparator, 8. CalcSize and WrapButtons both measure with this,
// so they agree on the row widths.
int ItemWidth(const TBBUTTON& b, int cxButton) {
  if (b.fsStyle & TBSTYLE_SEP) return b.iBitmap > 0 ? b.iBitmap : kSeparator;
  return cxButton;
}

}  // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_hbmImageWell(nullptr), m_hRsrcImageWell(nullptr), m_sizeButton(23, 22), m_sizeImage(16, 15) {
  m_cxLeftBorder = 4;
  m_cxRightBorder = 4;
  m_cyTopBorder = 2;
  m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() {
  // The window goes first, while virtual calls still reach CToolBar and before the bitmap that the
  // control draws from is deleted.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  if (!pParentWnd) return FALSE;
  // An all-zero rectangle means that no borders were given, and the present ones stay.
  if (!rcBorders.IsRectNull()) SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
  m_dwStyle = dwStyle & CBRS_ALL;
  if (nID == AFX_IDW_TOOLBAR) m_dwStyle |= CBRS_HIDE_INPLACE;
  // The CBRS_ bits belong to the framework and live in m_dwStyle, so they are taken out of the
  // window style. The CCS_ flags stop the control from placing and sizing itself in its parent,
  // which would work against the bar layout.
  const DWORD window = (dwStyle & ~(DWORD)CBRS_ALL) | (dwCtrlStyle & 0xFFFF & ~(DWORD)TBSTYLE_TOOLTIPS) |
                       CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  quilex::controls::RegisterClasses();
  CRect rect(0, 0, 0, 0);
  if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, window, rect, pParentWnd, nID, nullptr)) return FALSE;
  // The control must know the structure size before buttons are added and the image size before
  // bitmaps are added, so these messages directly follow creation.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(m_sizeImage.cx, m_sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(m_sizeButton.cx, m_sizeButton.cy));
  // CBRS_TOOLTIPS and CBRS_FLYBY go through the framework's tool-tip filter
  EnableToolTips((m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY)) != 0);
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // Without a window the sizes are just stored, and CreateEx sends them later.
  if (m_hWnd) {
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    Invalidate();
  }
}

void CToolBar::SetHeight(int cyHeight) {
  // With borders of 2 and 2, a bar height of 32 gives buttons 28 high. A height that leaves no
  // room between the borders is ignored.
  const int inner = cyHeight - m_cyTopBorder - m_cyBottomBorder;
  if (inner > 0) SetSizes(CSize(m_sizeButton.cx, inner), m_sizeImage);
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
  quilex::ToolbarTemplate t;
  if (!lpszResourceName || !quilex::LoadToolbarTemplate(lpszResourceName, t)) return FALSE;
  std::vector<UINT> ids(t.ids.begin(), t.ids.end());
  // A button is 7 larger than its image both ways, so 16 by 15 images give 23 by 22 buttons, the
  // constructor's defaults. The sizes must be set before the bitmap is loaded, because SetBitmap
  // divides the strip by the image width.
  SetSizes(CSize(t.width + 7, t.height + 7), CSize(t.width, t.height));
  if (!SetButtons(ids.data(), (int)ids.size())) return FALSE;
  return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
  HBITMAP hbm = ::LoadBitmap(AfxGetResourceHandle(), lpszResourceName);
  if (!hbm) return FALSE;
  // SetBitmap takes over the handle only when it succeeds, so after a failure the bitmap still has
  // to be deleted here.
  if (!SetBitmap(hbm)) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  return TRUE;
}

// On TRUE the bar owns hbmImageWell and deletes it when it is replaced or the bar is destroyed. On
// FALSE the caller still owns it.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
  if (!m_hWnd || !hbmImageWell) return FALSE;
  BITMAP bm{};
  if (!::GetObject(hbmImageWell, sizeof bm, &bm)) return FALSE;
  // A strip 160 wide with images 16 wide holds 10. Both the divisor and the result are kept at 1
  // or more, so a zero image width cannot divide by zero and a narrow bitmap counts as one image.
  const int count = std::max(1, (int)bm.bmWidth / std::max<int>(1, m_sizeImage.cx));
  // A later bitmap replaces the earlier one inside the control, so the image indexes of the
  // buttons keep their meaning. The old handle is deleted only after the control has let go of it.
  if (m_hbmImageWell) {
    TBREPLACEBITMAP rb{nullptr, (UINT_PTR)m_hbmImageWell, nullptr, (UINT_PTR)hbmImageWell, count};
    if (!SendMessage(TB_REPLACEBITMAP, 0, (LPARAM)&rb)) return FALSE;
    ::DeleteObject(m_hbmImageWell);
  } else {
    TBADDBITMAP ab{nullptr, (UINT_PTR)hbmImageWell};
    if (SendMessage(TB_ADDBITMAP, (WPARAM)count, (LPARAM)&ab) < 0) return FALSE;
  }
  m_hbmImageWell = hbmImageWell;
  Invalidate();
  return TRUE;
}

// Rebuilds the button list from nothing. A null lpIDArray gives nIDCount separators, places that
// SetButtonInfo can fill in afterwards. A count of 0 empties the bar and succeeds.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (!m_hWnd || nIDCount < 0) return FALSE;
  while (SendMessage(TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(TB_DELETEBUTTON, 0, 0);
  std::vector<TBBUTTON> buttons;
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON b{};
    b.fsState = TBSTATE_ENABLED;
    if (lpIDArray && lpIDArray[i] != ID_SEPARATOR) {
      b.idCommand = (int)lpIDArray[i];
      // Images are counted for buttons alone: a button, a separator and a button get images 0 and
      // 1 with no gap in the strip.
      b.iBitmap = image++;
      b.fsStyle = TBSTYLE_BUTTON;
    } else {
      b.fsStyle = TBSTYLE_SEP;
    }
    buttons.push_back(b);
  }
  if (!buttons.empty() && !SendMessage(TB_ADDBUTTONS, (WPARAM)buttons.size(), (LPARAM)buttons.data())) return FALSE;
  m_nCount = nIDCount;
  return TRUE;
}

// The result is -1 when no item has this command.
int CToolBar::CommandToIndex(UINT nIDFind) const { return (int)::SendMessage(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0); }

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return 0;
  return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)b.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!::SendMessage(m_hWnd, TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect)) ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b{};
  // A bad index gives 0, which is also the value of a plain enabled button, so callers cannot tell
  // the two apart.
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return 0;
  // The style goes in the low word and the state in the high word. The control stores an enabled
  // bit where TBBS_DISABLED means the opposite, so the XOR turns one into the other.
  return MAKELONG(b.fsStyle, b.fsState) ^ TBBS_DISABLED;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return;
  // Undoes the flip made by GetButtonStyle, so a value read there can be changed and written back.
  nStyle ^= TBBS_DISABLED;
  const BYTE style = (BYTE)LOWORD(nStyle);
  // the wrap state belongs to the layout, not to the caller
  const BYTE state = (BYTE)((HIWORD(nStyle) & ~TBSTATE_WRAP) | (b.fsState & TBSTATE_WRAP));
  // OnUpdateCmdUI brings calls here again and again with the same values; leaving early spares the
  // control a needless update.
  if (style == b.fsStyle && state == b.fsState) return;
  TBBUTTONINFO bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
  bi.fsStyle = style;
  bi.fsState = state;
  ::SendMessage(m_hWnd, TB_SETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&bi);
  // Turning into a separator or back changes the width of the item, so the frame has to lay out
  // its bars again. Other changes leave the sizes alone.
  if ((style ^ b.fsStyle) & TBSTYLE_SEP) {
    CFrameWnd* f = GetDockingFrame();
    if (f) f->DelayRecalcLayout();
  }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) {
    nID = 0;
    nStyle = 0;
    iImage = 0;
    return;
  }
  nID = (UINT)b.idCommand;
  nStyle = MAKELONG(b.fsStyle, b.fsState) ^ TBBS_DISABLED;
  // For a separator this is its width, as in SetButtonInfo.
  iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return;
  TBBUTTONINFO bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_COMMAND | TBIF_IMAGE | TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
  nStyle ^= TBBS_DISABLED;
  bi.idCommand = (int)nID;
  bi.iImage = iImage;  // a separator: its width
  bi.fsStyle = (BYTE)LOWORD(nStyle);
  bi.fsState = (BYTE)((HIWORD(nStyle) & ~TBSTATE_WRAP) | (b.fsState & TBSTATE_WRAP));
  ::SendMessage(m_hWnd, TB_SETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&bi);
  // The id, image or separator width may have changed, so a new layout is requested without
  // comparing old and new.
  if (CFrameWnd* f = GetDockingFrame()) f->DelayRecalcLayout();
}

// Returns a copy on which the layout can try out wrap bits. The control sees them only if
// SetButtonsState is called with the result.
std::vector<TBBUTTON> CToolBar::GetButtons() const {
  std::vector<TBBUTTON> out((size_t)std::max<LRESULT>(0, ::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0)));
  for (size_t i = 0; i < out.size(); ++i) ::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&out[i]);
  return out;
}

// The vector must be in the control's order, as GetButtons returns it. Only the wrap bit is taken
// from it; the other state bits are read afresh, so enabling and checking are not undone.
void CToolBar::SetButtonsState(const std::vector<TBBUTTON>& buttons) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    TBBUTTON cur{};
    if (!::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&cur)) continue;
    if ((cur.fsState & TBSTATE_WRAP) == (buttons[i].fsState & TBSTATE_WRAP)) continue;
    const BYTE state = (BYTE)((cur.fsState & ~TBSTATE_WRAP) | (buttons[i].fsState & TBSTATE_WRAP));
    ::SendMessage(m_hWnd, TB_SETSTATE, (WPARAM)cur.idCommand, MAKELONG(state, 0));
    if (cur.fsStyle & TBSTYLE_SEP) {
      // separators have no unique id: set by index
      TBBUTTONINFO bi{};
      bi.cbSize = sizeof bi;
      bi.dwMask = TBIF_STATE | TBIF_BYINDEX;
      bi.fsState = state;
      ::SendMessage(m_hWnd, TB_SETBUTTONINFO, (WPARAM)i, (LPARAM)&bi);
    }
  }
}

// The size of the buttons as the control lays them out.
CSize CToolBar::CalcSize(const std::vector<TBBUTTON>& buttons) const {
  // With buttons of 23 by 22 and a separator of 8, button, separator, button in one row give 23 +
  // 8 + 23 = 54 by 22. With a wrap after each item they give 23 by 22 + 8 + 22 = 52, since a
  // separator alone in its row counts its width as height.
  int x = 0, y = 0, maxRight = 0, rowHeight = 0;
  bool rowHasButton = false;
  for (const TBBUTTON& b : buttons) {
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    const int w = ItemWidth(b, m_sizeButton.cx);
    if (sep && !rowHasButton && (b.fsState & TBSTATE_WRAP)) {
      // a separator row
      maxRight = std::max(maxRight, (int)m_sizeButton.cx);
    } else {
      maxRight = std::max(maxRight, x + w);
    }
    x += w;
    if (sep) rowHeight = std::max(rowHeight, w);
    else rowHasButton = true;
    if (b.fsState & TBSTATE_WRAP) {
      y += rowHasButton ? m_sizeButton.cy : rowHeight;
      x = 0;
      rowHasButton = false;
      rowHeight = 0;
    }
  }
  // Adds the last row when no wrap closed it. After a closing wrap both values are reset and this
  // adds 0.
  y += rowHasButton ? m_sizeButton.cy : rowHeight;
  return CSize(maxRight, y);
}

// Wraps the buttons into rows no wider than nWidth; returns the rows.
int CToolBar::WrapButtons(std::vector<TBBUTTON>& buttons, int nWidth) const {
  for (TBBUTTON& b : buttons) b.fsState &= ~TBSTATE_WRAP;
  int rows = 1, x = 0, last = -1;
  for (int i = 0; i < (int)buttons.size(); ++i) {
    TBBUTTON& b = buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    const int w = ItemWidth(b, m_sizeButton.cx);
    // With nWidth 60 and four buttons of 23, the third would reach 69, so the wrap goes on the
    // second and the rows hold two each. A separator does not start a row itself, and x > 0 lets a
    // button wider than nWidth still have a row.
    if (!sep && x > 0 && x + w > nWidth && last >= 0) {
      buttons[last].fsState |= TBSTATE_WRAP;
      ++rows;
      x = 0;
    }
    x += w;
    last = i;
  }
  return rows;
}

void CToolBar::SizeToolBar(std::vector<TBBUTTON>& buttons, int nLength, BOOL bVert) {
  if (!bVert) {
    WrapButtons(buttons, nLength);
    return;
  }
  // the narrowest wrapping whose height fits nLength
  const int full = CalcSize([&] {
                     std::vector<TBBUTTON> one = buttons;
                     for (TBBUTTON& b : one) b.fsState &= ~TBSTATE_WRAP;
                     return one;
                   }())
                       .cx;
  // Tries widths in steps of one button. Four buttons of 23 by 22 with nLength 50 take 88 in
  // height at width 23, then 44 at width 46, which fits.
  for (int width = m_sizeButton.cx; width <= std::max(full, (int)m_sizeButton.cx); width += m_sizeButton.cx) {
    WrapButtons(buttons, width);
    if (CalcSize(buttons).cy <= nLength) return;
  }
  // No width was low enough, so a single row is used.
  WrapButtons(buttons, 32767);
}

CSize CToolBar::CalcLayout(DWORD dwMode, int nLength) {
  std::vector<TBBUTTON> buttons = GetButtons();
  const bool horzDock = (dwMode & LM_HORZDOCK) != 0, vertDock = (dwMode & LM_VERTDOCK) != 0;
  const bool horz = horzDock || (!vertDock && (dwMode & LM_HORZ));
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, horz);
  // The empty rectangle is shrunk until its sides cross: a left of 4 and a right of -4 give an
  // inset of 8. Adding it turns a content size into a bar size, and subtracting it does the
  // reverse.
  const int insetX = inside.left - inside.right, insetY = inside.top - inside.bottom;
  bool apply = false;
  if (horzDock) {
    WrapButtons(buttons, 32767);
    // The wraps reach the control only if the bar is now docked this way. A question about another
    // state just measures and leaves the visible buttons alone.
    apply = (m_dwStyle & CBRS_ORIENT_HORZ) && !(m_dwStyle & CBRS_FLOATING);
  } else if (vertDock) {
    // Docked vertically, each item gets a row of its own.
    for (TBBUTTON& b : buttons) b.fsState |= TBSTATE_WRAP;
    apply = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_FLOATING);
  } else {
    // floating: the given length (LM_LENGTHY: a height), else the last width used
    if (nLength > 0 && (dwMode & LM_LENGTHY)) SizeToolBar(buttons, nLength - insetY, TRUE);
    else if (nLength > 0) SizeToolBar(buttons, nLength - insetX, FALSE);
    else if (m_nMRUWidth != 32767) SizeToolBar(buttons, (int)m_nMRUWidth - insetX, FALSE);
    else WrapButtons(buttons, 32767);
    apply = (m_dwStyle & CBRS_FLOATING) != 0;
  }
  CSize content = CalcSize(buttons);
  CSize size(content.cx + insetX, content.cy + insetY);
  if (dwMode & LM_COMMIT) {
    apply = true;
    // The remembered width includes the insets, which is why the floating case above subtracts
    // insetX. It is stored before the stretch below can change size.
    if ((m_dwStyle & CBRS_FLOATING) && !(dwMode & LM_LENGTHY)) m_nMRUWidth = (UINT)size.cx;
  }
  if ((dwMode & LM_STRETCH) && (horzDock || vertDock)) {
    if (horzDock) size.cx = 32767;
    else size.cy = 32767;
  }
  if (apply) SetButtonsState(buttons);
  return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // One of the dock flags is set in either case, so CalcLayout does not look at the length.
  return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  // A plain docked query without a length goes to CalcFixedLayout. With -1 in the floating case,
  // CalcLayout falls back to the remembered width.
  if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
  return CalcLayout(dwMode, nLength);
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  EnableToolTips((dwNewStyle & (CBRS_TOOLTIPS | CBRS_FLYBY)) != 0);
  CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
}

void CToolBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) { CControlBar::OnWindowPosChanging(lpWndPos); }

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  const int n = (int)SendMessage(TB_BUTTONCOUNT, 0, 0);
  state.m_nIndexMax = (UINT)n;
  for (int i = 0; i < n; ++i) {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, (WPARAM)i, (LPARAM)&b) || (b.fsStyle & TBSTYLE_SEP)) continue;
    // Enable and SetCheck find their button through m_nIndex, so it must be set before DoUpdate.
    // One state object serves the whole loop.
    state.m_nIndex = (UINT)i;
    state.m_nID = (UINT)b.idCommand;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  POINT p = point;
  const int i = (int)::SendMessage(m_hWnd, TB_HITTEST, 0, (LPARAM)&p);
  if (i >= 0) {
    TBBUTTON b{};
    ::SendMessage(m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&b);
    if (b.idCommand == 0) return -1;
    if (pTI) {
      pTI->hwnd = m_hWnd;
      pTI->uId = (UINT_PTR)b.idCommand;
      ::SendMessage(m_hWnd, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&pTI->rect);
      // The tip text is not given here; the tool-tip control asks for it when the tip is about to
      // show.
      pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return b.idCommand;
  }
  if (i < -1) return -1;  // a separator
  return CControlBar::OnToolHitTest(point, pTI);
}
