// The customizable toolbar: contents, command updates, mouse and painting.
#include <toolkit/tbarcust.h>
#include <toolkit/tbarinfo.h>
#include <toolkit/tbarmgr.h>

#include <algorithm>

// Holds a toolbar's buttons in one ordered list and runs what happens to them: building and
// editing the list, command updates, presses, hot tracking and painting. A press begins in
// OnLButtonDown, is followed by OnMouseMove under mouse capture and ends in OnLButtonUp, which
// sends the command to the owner. m_nActive and m_nHot are indexes into the list, so InsertButton
// and RemoveButton must shift them, and must also set the three stale flags of the layout. With a
// manager, its button maps and drawing context are used in place of the toolbar's own.
BOOL SECCustomToolBar::s_bSendingCommand = FALSE;
// TRUE only while a drag begun with Alt outside customize mode runs inside OnLButtonDown.
BOOL SECCustomToolBar::s_bAltDrag = FALSE;

namespace {
// Posted to an emptied user toolbar: it goes once its own handlers are done.
constexpr UINT WM_SEC_DESTROYSELF = WM_USER + 0x3A1;
UINT g_msgNoDelayHide = SECNoDelayHideMessage();
}  // namespace

IMPLEMENT_DYNAMIC(SECCustomToolBar, SECControlBar)
IMPLEMENT_DYNAMIC(SECCustomizeToolBar, SECCustomToolBar)

BEGIN_MESSAGE_MAP(SECCustomToolBar, SECControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_CANCELMODE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParentMsg)
ON_WM_WINDOWPOSCHANGING()
ON_WM_SHOWWINDOW()
ON_WM_SYSCOLORCHANGE()
ON_WM_MOUSEACTIVATE()
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_REGISTERED_MESSAGE(g_msgNoDelayHide, OnNoDelayHide)
ON_MESSAGE(TB_ADDBUTTONS, OnAddButtons)
ON_MESSAGE(TB_DELETEBUTTON, OnDeleteButton)
ON_MESSAGE(WM_SEC_DESTROYSELF, OnDestroySelf)
END_MESSAGE_MAP()

SECCustomToolBar::SECCustomToolBar() {
  m_cyTopBorder = 3;
  m_cyBottomBorder = 3;
  m_gripper.m_cxLeftMargin = m_gripper.m_cyTopMargin = 0;
  m_gripper.m_cxGrip1 = m_gripper.m_cyGrip1 = 3;
  m_gripper.m_cxGap = m_gripper.m_cyGap = 1;
  m_gripper.m_cxGrip2 = m_gripper.m_cyGrip2 = 3;
  m_gripper.m_cxRightMargin = m_gripper.m_cyBottomMargin = 2;
  m_gripper.m_nButtonMargin = 0;
  m_pBmpMgr = new SECBmpMgr;
  m_hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

SECCustomToolBar::~SECCustomToolBar() {
  for (SECStdBtn* btn : m_btns) delete btn;
  m_btns.clear();
  m_pBmpMgr->Release();
  delete m_pOwnDrawContext;
}

void SECCustomToolBar::SetBitmapManager(SECBmpMgr* pMgr) {
  if (pMgr == nullptr || pMgr == m_pBmpMgr) return;
  // The new manager is referenced before the old one is released, and null is refused above, so
  // the code below uses m_pBmpMgr without a null test.
  pMgr->AddRef();
  m_pBmpMgr->Release();
  m_pBmpMgr = pMgr;
}

void SECCustomToolBar::SetImageSize(int cx, int cy) {
  if (m_pBmpMgr->GetStripCount() == 0) m_pBmpMgr->SetDefaultSmallSize(cx, cy);
  RecalcButtonSizes();
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
}

SECToolBarManager* SECCustomToolBar::GetToolBarMgr() const { return dynamic_cast<SECToolBarManager*>(m_pManager); }

void SECCustomToolBar::NotifyManager(int nCode) {
  if (SECToolBarManager* mgr = GetToolBarMgr()) mgr->NotifyPages(GetDlgCtrlID(), nCode);
}

SECBtnDrawContext& SECCustomToolBar::DrawContext() {
  if (SECToolBarManager* mgr = GetToolBarMgr()) return mgr->GetDrawContext();
  if (m_pOwnDrawContext == nullptr) m_pOwnDrawContext = new SECBtnDrawContext;
  return *m_pOwnDrawContext;
}

BOOL SECCustomToolBar::CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle) {
  // With this style bit the gripper's parts add up to 1 + 3 + 2 + 0 + 0 = 6 pixels, a single grip,
  // in place of the constructor's 0 + 3 + 1 + 3 + 2 = 9.
  if (dwExStyle & 0x8000) {
    m_cyTopBorder = m_cyBottomBorder = 1;
    m_gripper.m_cxLeftMargin = m_gripper.m_cyTopMargin = 1;
    m_gripper.m_cxGrip1 = m_gripper.m_cyGrip1 = 3;
    m_gripper.m_cxGap = m_gripper.m_cyGap = 2;
    m_gripper.m_cxGrip2 = m_gripper.m_cyGrip2 = 0;
    m_gripper.m_cxRightMargin = m_gripper.m_cyBottomMargin = 0;
  }
  return CreateToolBarWindow(pParentWnd, lpszTitle, dwStyle, dwExStyle, nID, nullptr);
}

BOOL SECCustomToolBar::Create(LPCTSTR /*lpszClassName*/, LPCTSTR lpszWindowName, UINT nID, DWORD dwStyle,
                              DWORD dwExStyle, const RECT& /*rect*/, CWnd* pParentWnd, CCreateContext* pContext) {
  // always the toolbar's own window class, sized by its layout
  return CreateToolBarWindow(pParentWnd, lpszWindowName, dwStyle | CBRS_HIDE_INPLACE, dwExStyle, nID, pContext);
}

BOOL SECCustomToolBar::CreateToolBarWindow(CWnd* pParentWnd, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle,
                                           UINT nID, CCreateContext* pContext) {
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  const BOOL bOk = SECControlBar::Create(nullptr, lpszTitle, nID, dwStyle, dwExStyle | 0x20004, CRect(0, 0, 0, 0),
                                         pParentWnd, pContext);
  // Only the control bar bits are kept in m_dwStyle; window styles such as WS_VISIBLE are dropped.
  // Both members are set even if creation failed, but the manager hears of the toolbar only on
  // success.
  m_dwStyle = dwStyle & CBRS_ALL;
  m_dwExStyle = dwExStyle | 0x20004;
  for (SECStdBtn* btn : m_btns) btn->SetVertical(m_bVertical);
  if (bOk) NotifyManager(SEC_BARNOTIFY_CREATED);
  return bOk;
}

void SECCustomToolBar::RecalcButtonSizes() {
  m_nMaxBtnWidth = GetButtonWidth();
  m_nMaxBtnHeight = GetButtonHeight();
  for (SECStdBtn* btn : m_btns) btn->RecalcSize();
}

int SECCustomToolBar::GetImageIndex(UINT nID, HBITMAP* phBitmap) const {
  HBITMAP hBitmap = nullptr;
  int nImage = 0;
  // An ID without a glyph gives index 0 and a null bitmap. Index 0 can also be a real image, so a
  // caller that must tell the two apart has to look at the bitmap.
  if (!m_pBmpMgr->GetGlyph(nID, hBitmap, nImage)) nImage = 0, hBitmap = nullptr;
  if (phBitmap != nullptr) *phBitmap = hBitmap;
  return nImage;
}

// Searches two maps in order, and the first entry with the ID wins. A table ends at an entry with
// no button class, and a null table is skipped. Once a manager is attached, the toolbar's own two
// maps are not looked at, even if the manager's are null.
const SECBtnMapEntry* SECCustomToolBar::FindButtonClass(UINT nID) const {
  const SECToolBarManager* mgr = GetToolBarMgr();
  const SECBtnMapEntry* tables[2] = {mgr != nullptr ? mgr->m_pUserBtnMap : m_pBtnMap,
                                     mgr != nullptr ? mgr->m_pMenuBtnMap : m_pOwnBtnMap};
  for (const SECBtnMapEntry* table : tables)
    for (const SECBtnMapEntry* e = table; e != nullptr && e->m_pBtnClass != nullptr; ++e)
      if (e->m_nID == nID) return e;
  return nullptr;
}

// The class map and the image come from this toolbar, while pOwner is the toolbar the button is
// made for and gives the orientation. An ID with no map entry, or whose class makes no button,
// gets a plain SECStdBtn, so the result is never null. The caller takes ownership.
SECStdBtn* SECCustomToolBar::CreateButton(UINT nID, SECCustomToolBar* pOwner) {
  if (pOwner == nullptr) pOwner = this;
  const SECBtnMapEntry* entry = FindButtonClass(nID);
  SECStdBtn* btn = nullptr;
  if (entry != nullptr && entry->m_pBtnClass->m_pfnCreateButton != nullptr)
    btn = entry->m_pBtnClass->m_pfnCreateButton();
  if (btn == nullptr) btn = new SECStdBtn;
  if (entry != nullptr) btn->m_nStyle = entry->m_nStyle;
  btn->m_nID = nID;
  btn->m_nImage = btn->m_nType == 3 ? 0 : GetImageIndex(nID);
  btn->Init(pOwner, nullptr);
  if (entry != nullptr) btn->SetMapData(entry->m_data);
  btn->SetVertical(pOwner->m_bVertical);
  return btn;
}

SECStdBtn* SECCustomToolBar::CreateSeparator(SECCustomToolBar* pOwner) {
  if (pOwner == nullptr) pOwner = this;
  SECStdBtn* btn = new SECStdBtn;
  btn->m_nStyle = SEC_TBBS_SEPARATOR;
  btn->m_pOwner = pOwner;
  // as wide as a change of the button size makes every separator: a toolbar
  // made while large buttons are in use is the toolbar a restart makes
  btn->m_cx = pOwner->GetSeparatorWidth();
  btn->m_cy = GetButtonHeight();
  btn->SetVertical(pOwner->m_bVertical);
  return btn;
}

void SECCustomToolBar::RemoveAllButtons() {
  // The hot timer must stop with the hot button, as SetHot starts it again only when m_nHot goes
  // from -1 to an index.
  if (m_nHot != -1 && m_hWnd != nullptr) KillTimer(SEC_TBTIMER_HOT);
  m_nHot = -1;
  m_nActive = -1;
  for (SECStdBtn* btn : m_btns) delete btn;
  m_btns.clear();
}

BOOL SECCustomToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  ClearSelection(FALSE);
  RemoveAllButtons();
  if (lpIDArray == nullptr) return TRUE;
  for (int i = 0; i < nIDCount; ++i)
    m_btns.push_back(lpIDArray[i] == 0 ? CreateSeparator() : CreateButton(lpIDArray[i]));
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  return TRUE;
}

void SECCustomToolBar::InsertButton(int nIndex, UINT nID, BOOL bSeparator, BOOL bNoUpdate) {
  const int nCount = GetBtnCount();
  nIndex = std::clamp(nIndex, 0, nCount);
  SECStdBtn* btn = bSeparator ? CreateSeparator() : CreateButton(nID);
  m_btns.insert(m_btns.begin() + nIndex, btn);
  // Even out the heights of the new button's row.
  int nFirst = nIndex, nLast = nIndex;
  while (nLast + 1 < GetBtnCount() && !(m_btns[nLast]->m_nStyle & SEC_TBBS_WRAPPED)) ++nLast;
  if (!(nIndex + 1 < GetBtnCount() && (m_btns[nIndex + 1]->m_nStyle & SEC_TBBS_WRAPPED)))
    while (nFirst > 0 && !(m_btns[nFirst - 1]->m_nStyle & SEC_TBBS_WRAPPED)) --nFirst;
  int nTallest = 0;
  for (int i = nFirst; i <= nLast; ++i)
    if (i != nIndex && !m_btns[i]->IsSeparator()) nTallest = std::max(nTallest, m_btns[i]->m_cy);
  // Separators in the row grow to a taller new button but never shrink here; a new separator takes
  // the height of the row's tallest button, if the row has one.
  for (int i = nFirst; i <= nLast; ++i) {
    if (!bSeparator && m_btns[i]->IsSeparator() && m_btns[i]->m_cy < btn->m_cy) m_btns[i]->m_cy = btn->m_cy;
  }
  if (bSeparator && nTallest > 0) btn->m_cy = nTallest;
  m_nMRUWidth = std::min<UINT>(m_nMRUWidth + btn->m_cx, 32767);
  // The new button is already in the list, so the button that was active now stands at m_nActive +
  // 1. With button 3 active, inserting at 2 makes it 4. Outside customize mode the index only
  // moves if that button carries the selection mark.
  if (m_nActive >= nIndex && (InCustomizeMode() || (m_nActive < GetBtnCount() - 1 &&
                                                    (m_btns[(size_t)m_nActive + 1]->m_nStyle & SEC_TBBS_CUSTOMSEL)))) {
    ++m_nActive;
    if (m_hWnd != nullptr) Invalidate();
  }
  if (m_nHot >= nIndex && IsCoolLook()) ++m_nHot;
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  UpdateButtonCmdUI(nIndex);
  if (!bNoUpdate && m_hWnd != nullptr) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
    Invalidate();
    UpdateWindow();
  }
}

// Returns TRUE only if buttons are left; FALSE means a bad index or a toolbar that is now empty.
// An emptied toolbar is not destroyed in here: its end is posted.
BOOL SECCustomToolBar::RemoveButton(int nIndex, BOOL bNoUpdate) {
  if (nIndex < 0 || nIndex >= GetBtnCount()) return FALSE;
  SECStdBtn* btn = m_btns[nIndex];
  m_btns.erase(m_btns.begin() + nIndex);
  // Separators of the row take the height of its tallest button.
  const BOOL bWasWrapped = (btn->m_nStyle & SEC_TBBS_WRAPPED) != 0;
  int nFirst = nIndex, nLast = nIndex - 1;
  while (nLast + 1 < GetBtnCount()) {
    ++nLast;
    if (m_btns[nLast]->m_nStyle & SEC_TBBS_WRAPPED) break;
  }
  if (!bWasWrapped)
    while (nFirst > 0 && !(m_btns[nFirst - 1]->m_nStyle & SEC_TBBS_WRAPPED)) --nFirst;
  int nHeight = 0;
  for (int i = nFirst; i <= nLast && i < GetBtnCount(); ++i)
    if (!m_btns[i]->IsSeparator()) nHeight = std::max(nHeight, m_btns[i]->m_cy);
  if (nHeight == 0) nHeight = m_nSepSize * 2 / 3;
  if (!btn->IsSeparator())
    for (int i = nFirst; i <= nLast && i < GetBtnCount(); ++i)
      if (m_btns[i]->IsSeparator()) m_btns[i]->m_cy = nHeight;
  delete btn;
  // No separator may lead, trail or double up.
  int nRemoved = 1, nRemovedAt = nIndex;
  if (!m_btns.empty()) {
    // Dropping one separator is enough, provided the rule held before the call. Taking B at 2 from
    // A, sep, B, sep, C leaves two separators at 1 and 2; the one at 2 goes, and A, sep, C
    // remains.
    int nDrop = -1;
    if (nIndex == 0) {
      if (m_btns[0]->IsSeparator()) nDrop = 0;
    } else if (m_btns.back()->IsSeparator()) {
      nDrop = GetBtnCount() - 1;
    } else if (nIndex < GetBtnCount() && m_btns[nIndex - 1]->IsSeparator() && m_btns[nIndex]->IsSeparator()) {
      nDrop = nIndex;
    }
    if (nDrop >= 0) {
      delete m_btns[nDrop];
      m_btns.erase(m_btns.begin() + nDrop);
      nRemoved = 2;
      nRemovedAt = std::min(nRemovedAt, nDrop);
    }
  }
  // An index on the removed button becomes -1, and later ones move down by the number removed. In
  // the example above C was at 4: nRemoved is 2 and nRemovedAt is 2, so max(2, 4 - 2) gives 2, its
  // new place.
  auto adjust = [&](int& n) {
    if (n == nIndex) n = -1;
    else if (n > nRemovedAt) n = std::max(nRemovedAt, n - nRemoved);
  };
  SECToolBarManager* mgr = GetToolBarMgr();
  const BOOL bHoldsSelection = mgr != nullptr ? mgr->GetSelectedToolBar() == this : InCustomizeMode();
  if (bHoldsSelection || InCustomizeMode()) {
    adjust(m_nActive);
    if (m_nActive < 0 && mgr != nullptr && mgr->GetSelectedToolBar() == this) mgr->SetSelectedToolBar(nullptr);
  }
  if (IsCoolLook()) {
    const int nOldHot = m_nHot;
    adjust(m_nHot);
    if (nOldHot == nIndex && m_hWnd != nullptr) KillTimer(SEC_TBTIMER_HOT);
  }
  if (m_nActive >= GetBtnCount()) m_nActive = -1;
  if (m_nHot >= GetBtnCount()) m_nHot = -1;
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
  if (!bNoUpdate && m_hWnd != nullptr) {
    // Only a toolbar with an ID above SEC_IDW_DOCKBAR_FLOAT goes when emptied; one with a lower ID
    // stays as an empty bar.
    if (m_btns.empty() && GetDlgCtrlID() > SEC_IDW_DOCKBAR_FLOAT) {
      // An emptied user toolbar goes, but only once the handlers running on
      // it (a drag, a mouse message) have returned.
      ShowWindow(SW_HIDE);
      PostMessage(WM_SEC_DESTROYSELF);
      if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
      return FALSE;
    }
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout(TRUE);
    Invalidate();
    UpdateWindow();
  }
  return !m_btns.empty();
}

void SECCustomToolBar::SetCustomizeMode(DWORD dwMode) {
  if (dwMode == m_bCustomize) return;
  // The selection mark is removed from the old button before its index is lost. Setting the mode
  // already in force returns above and keeps the selection.
  if (m_nActive >= 0 && m_nActive < GetBtnCount()) m_btns[m_nActive]->m_nStyle &= ~SEC_TBBS_CUSTOMSEL;
  m_nActive = -1;
  m_bCustomize = dwMode;
  if (m_hWnd != nullptr) Invalidate();
}

void SECCustomToolBar::SetVertical(BOOL bVertical) {
  m_bVertical = bVertical;
  for (SECStdBtn* btn : m_btns) btn->SetVertical(bVertical);
}

// Replaces the whole style word, so the caller must pass on the bits it wants to keep, as
// SECCustomToolCmdUI does. The index must be valid. An unchanged state causes no repaint, which
// matters because command updates come here again and again.
void SECCustomToolBar::SetButtonState(int nIndex, DWORD dwState) {
  if (m_btns[nIndex]->m_nStyle == dwState) return;
  m_btns[nIndex]->m_nStyle = dwState;
  InvalidateButton(nIndex);
}

int SECCustomToolBar::FindButton(const SECStdBtn* pBtn) const {
  auto it = std::find(m_btns.begin(), m_btns.end(), pBtn);
  return it == m_btns.end() ? -1 : int(it - m_btns.begin());
}

// More than one button may have the same ID, and each of them changes. With bEverywhere and a
// manager the whole job goes to the manager; with no manager it falls back to this toolbar.
void SECCustomToolBar::ModifyButtonsById(UINT nID, int nKind, DWORD dwSet, DWORD dwClear, BOOL bEverywhere) {
  // a check box toggled on one toolbar changes on all of its manager's
  if (bEverywhere)
    if (SECToolBarManager* mgr = GetToolBarMgr()) {
      mgr->ModifyButtonsEverywhere(nID, nKind, dwSet, dwClear);
      return;
    }
  for (SECStdBtn* btn : m_btns)
    if (btn->m_nID == nID && !btn->IsSeparator()) btn->ModifyState(nKind, dwSet, dwClear);
}

void SECCustomToolBar::InvalidateButton(int nIndex) {
  if (nIndex >= 0 && nIndex < GetBtnCount()) m_btns[nIndex]->Invalidate(FALSE);
}

// Walks the list row by row. A row ends at a button marked SEC_TBBS_WRAPPED, and rows are taken to
// run from top to bottom, so a point above a row ends the search. A separator gives -1, like empty
// space, but *pRect is still filled in. Hidden buttons are ignored, and a row of nothing but
// hidden buttons is passed over.
int SECCustomToolBar::HitTest(int x, int y, CRect* pRect) const {
  const int n = GetBtnCount();
  int i = 0;
  while (i < n) {
    int nFirst = i, nLast = i;
    while (nLast < n - 1 && !(m_btns[nLast]->m_nStyle & SEC_TBBS_WRAPPED)) ++nLast;
    int top = INT_MAX, bottom = INT_MIN;
    for (int k = nFirst; k <= nLast; ++k) {
      if (m_btns[k]->m_nStyle & SEC_TBBS_HIDDEN) continue;
      top = std::min(top, m_btns[k]->m_y);
      bottom = std::max(bottom, m_btns[k]->m_y + m_btns[k]->m_cy);
    }
    if (top != INT_MAX) {
      if (y < top) return -1;
      if (y < bottom) {
        for (int k = nFirst; k <= nLast; ++k) {
          const SECStdBtn* btn = m_btns[k];
          if (btn->m_nStyle & SEC_TBBS_HIDDEN) continue;
          if (btn->GetRect().PtInRect(CPoint(x, y))) {
            if (pRect != nullptr) *pRect = btn->GetRect();
            return btn->IsSeparator() ? -1 : k;
          }
        }
        return -1;
      }
    }
    i = nLast + 1;
  }
  return -1;
}

// ---- command updates ----------------------------------------------------------------------

void SECCustomToolCmdUI::Enable(BOOL bOn) {
  // CCmdUI::DoUpdate reads this flag: once a handler has called Enable, it does not go on to set
  // the enabled state itself.
  m_bEnableChanged = TRUE;
  auto* bar = static_cast<SECCustomToolBar*>(m_pOther);
  const DWORD old = bar->GetButtonState((int)m_nIndex);
  bar->SetButtonState((int)m_nIndex, bOn ? (old & ~SEC_TBBS_DISABLED) : (old | SEC_TBBS_DISABLED));
}

void SECCustomToolCmdUI::SetCheck(int nCheck) {
  auto* bar = static_cast<SECCustomToolBar*>(m_pOther);
  // The three check bits are cleared first, so that one state replaces another. 1 is checked, 2 is
  // indeterminate, and any other value is unchecked but still marked as a check box.
  DWORD state = bar->GetButtonState((int)m_nIndex) & ~(SEC_TBBS_CHECKED | SEC_TBBS_INDETERMINATE | SEC_TBBS_CHECKBOX);
  if (nCheck == 1) state |= SEC_TBBS_CHECKED | SEC_TBBS_CHECKBOX;
  else if (nCheck == 2) state |= SEC_TBBS_INDETERMINATE | SEC_TBBS_CHECKBOX;
  else state |= SEC_TBBS_CHECKBOX;
  bar->SetButtonState((int)m_nIndex, state);
}

void SECCustomToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  SECCustomToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)GetBtnCount();
  for (int i = 0; i < GetBtnCount(); ++i) {
    if (m_btns[i]->IsSeparator()) continue;
    state.m_nIndex = (UINT)i;
    state.m_nID = m_btns[i]->m_nID;
    const BOOL bDisable = (m_btns[i]->m_nStyle & SEC_TBBS_NOCMDUIDISABLE) ? FALSE : bDisableIfNoHndler;
    state.DoUpdate(pTarget, bDisable);
  }
}

// Refreshes one button at once, without waiting for the next idle update, so that a press or
// release is judged by its present state. The owner is asked if it is a frame, otherwise the
// docking frame; with neither, nothing changes.
void SECCustomToolBar::UpdateButtonCmdUI(int nIndex) {
  if (m_hWnd == nullptr || nIndex < 0 || nIndex >= GetBtnCount() || m_btns[nIndex]->IsSeparator()) return;
  CWnd* owner = GetOwner();
  CFrameWnd* target = owner != nullptr && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(owner)
                                                                                    : GetDockingFrame();
  if (target == nullptr) return;
  SECCustomToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)GetBtnCount();
  state.m_nIndex = (UINT)nIndex;
  state.m_nID = m_btns[nIndex]->m_nID;
  const BOOL bDisable = (m_btns[nIndex]->m_nStyle & SEC_TBBS_NOCMDUIDISABLE) ? FALSE : target->m_bAutoMenuEnable;
  state.DoUpdate(target, bDisable);
}

// ---- mouse -----------------------------------------------------------------------------------

void SECCustomToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
  const int nHit = HitTest(point.x, point.y);
  // In customize mode a click on a button can only drag it, which needs a manager; it never
  // presses the button or sends a command.
  if (nHit >= 0 && InCustomizeMode()) {
    if (GetToolBarMgr() != nullptr && m_btns[nHit]->CanDrag()) DragButton(nHit, point.x, point.y);
    return;
  }
  const BOOL bAlt = ::GetKeyState(VK_MENU) < 0;
  if (nHit >= 0 && bAlt && !s_bSendingCommand && GetToolBarMgr() != nullptr) {
    // Alt drags a button outside customize mode.
    if (m_btns[nHit]->CanDrag()) {
      // The manager is fetched before the drag, and afterwards only it and the static flag are
      // used, so these lines do not depend on what the drag did to this toolbar.
      SECToolBarManager* mgr = GetToolBarMgr();
      s_bAltDrag = TRUE;
      DragButton(nHit, point.x, point.y);
      s_bAltDrag = FALSE;
      if (SECCustomToolBar* sel = mgr->GetSelectedToolBar()) sel->ClearSelection(TRUE);
    }
    return;
  }
  if (nHit < 0 || s_bSendingCommand || InCustomizeMode()) {
    if (!s_bSendingCommand) SECControlBar::OnLButtonDown(nFlags, point);
    return;
  }
  if ((m_btns[nHit]->m_nStyle & SEC_TBBS_DISABLED) && !bAlt) {
    SECControlBar::OnLButtonDown(nFlags, point);  // the user drags the bar
    return;
  }
  UpdateButtonCmdUI(nHit);
  if (m_btns[nHit]->Press(point.x, point.y)) {
    m_nActive = nHit;
    InvalidateButton(nHit);
    UpdateWindow();
    SetCapture();
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, m_btns[nHit]->m_nID);
  }
}

void SECCustomToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  const int nHit = HitTest(point.x, point.y);
  // The second click of a quick pair arrives as a double click, so it is treated as another press;
  // otherwise every other fast click on a button would be lost.
  if (nHit >= 0 && !(m_btns[nHit]->m_nStyle & SEC_TBBS_DISABLED) && ::GetKeyState(VK_MENU) >= 0)
    OnLButtonDown(nFlags, point);
  else SECControlBar::OnLButtonDblClk(nFlags, point);
}

void SECCustomToolBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (InCustomizeMode() || s_bSendingCommand) return;
  if (m_nActive >= 0 && m_nActive < GetBtnCount()) {
    SECStdBtn* btn = m_btns[m_nActive];
    const DWORD before = btn->m_nStyle;
    // With the capture gone, the button-up may never come here, so the press is called off.
    if (GetCapture() == this) {
      btn->TrackPress(point.x, point.y);
    } else {
      btn->CancelPress();
      m_nActive = -1;
      if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    }
    if (btn->m_nStyle != before) {
      btn->Invalidate(FALSE);
      UpdateWindow();
    }
    return;
  }
  UpdateHotButton(point);
  Default();
  (void)nFlags;
}

void SECCustomToolBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nActive < 0 || m_nActive >= GetBtnCount()) {
    SECControlBar::OnLButtonUp(nFlags, point);
    return;
  }
  const int nIndex = m_nActive;
  ReleaseCapture();
  UpdateButtonCmdUI(nIndex);
  SECStdBtn* btn = m_btns[nIndex];
  const UINT nID = btn->Release(point.x, point.y);
  CWnd* owner = GetOwner();
  if (owner != nullptr) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  UpdateButtonCmdUI(nIndex);
  InvalidateButton(nIndex);
  UpdateWindow();
  // Reset before the command goes out, as its handler may rebuild the buttons or run a modal loop.
  // After the send only a static flag is touched, and no member of this toolbar.
  m_nActive = -1;
  if (nID != 0 && owner != nullptr) {
    s_bSendingCommand = TRUE;
    owner->SendMessage(WM_COMMAND, nID, 0);
    s_bSendingCommand = FALSE;
  }
}

void SECCustomToolBar::OnCancelMode() {
  Default();
  if (IsInMenuMode()) EndMenuMode();
  // In customize mode m_nActive is the selected button, not a press, so it survives a cancel.
  if (!InCustomizeMode() && m_nActive >= 0 && m_nActive < GetBtnCount()) {
    if (GetCapture() == this) ReleaseCapture();
    m_btns[m_nActive]->CancelPress();
    UpdateWindow();
    m_nActive = -1;
  }
}

// Keeps the timer running while a button is hot: it starts when m_nHot leaves -1, goes on while
// the hot button changes from one to another, and stops when none is hot.
void SECCustomToolBar::SetHot(int nIndex) {
  if (nIndex == m_nHot) return;
  if (m_nHot >= 0 && m_nHot < GetBtnCount()) {
    m_btns[m_nHot]->m_nStyle &= ~SEC_TBBS_HOT;
    InvalidateButton(m_nHot);
  }
  if (nIndex >= 0) {
    if (m_nHot < 0) SetTimer(SEC_TBTIMER_HOT, 100, nullptr);
    m_btns[nIndex]->m_nStyle |= SEC_TBBS_HOT;
    InvalidateButton(nIndex);
  } else {
    KillTimer(SEC_TBTIMER_HOT);
  }
  m_nHot = nIndex;
}

void SECCustomToolBar::UpdateHotButton(CPoint point) {
  // (in menu mode the keys move the hot button, not the mouse)
  if (!IsCoolLook() || s_bSendingCommand || m_nActive >= 0 || IsInMenuMode()) return;
  int nHit = -1;
  CPoint screen = point;
  ClientToScreen(&screen);
  if (CWnd::WindowFromPoint(screen) == this) {
    nHit = HitTest(point.x, point.y);
    if (nHit >= 0 && (m_btns[nHit]->m_nStyle & SEC_TBBS_DISABLED)) nHit = -1;
  }
  SetHot(nHit);
}

void SECCustomToolBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != SEC_TBTIMER_HOT) {
    Default();
    return;
  }
  // A toolbar gets no mouse move once the cursor has left it, so the 100 ms timer tests the
  // cursor's real position and lets the hot button go.
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  UpdateHotButton(point);
}

void SECCustomToolBar::OnDestroy() {
  ClearSelection(FALSE);
  if (m_nActive >= 0 && m_nActive < GetBtnCount()) m_btns[m_nActive]->m_nStyle &= ~SEC_TBBS_CUSTOMSEL;
  m_nActive = -1;
  if (SECToolBarManager* mgr = GetToolBarMgr())
    if (mgr->GetSelectedToolBar() == this) mgr->SetSelectedToolBar(nullptr);
  NotifyManager(SEC_BARNOTIFY_DESTROYED);
  SECControlBar::OnDestroy();
}

LRESULT SECCustomToolBar::OnSizeParentMsg(WPARAM wParam, LPARAM lParam) {
  SizeToParent();
  return CControlBar::OnSizeParent(wParam, lParam);
}

void SECCustomToolBar::SizeToParent() {
  // A bar with a dock context is left at its size. Otherwise the bar is stretched over the
  // parent's client area in one direction and keeps its size in the other.
  if (m_pDockContext != nullptr || m_hWnd == nullptr) return;
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  CRect client, rect;
  parent->GetClientRect(&client);
  GetWindowRect(&rect);
  if (m_dwStyle & 0x5500)
    SetWindowPos(nullptr, 0, 0, rect.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  else SetWindowPos(nullptr, 0, 0, client.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SECCustomToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  SECControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
  for (SECStdBtn* btn : m_btns) btn->OnBarStyleChange(dwNewStyle);
}

INT_PTR SECCustomToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  INT_PTR nHit = SECControlBar::OnToolHitTest(point, pTI);
  if (nHit != -1) return nHit;
  const int nIndex = HitTest(point.x, point.y);
  if (nIndex < 0) return -1;
  return m_btns[nIndex]->OnToolHitTest(point.x, point.y, pTI);
}

void SECCustomToolBar::AdjustRectForGripper(CRect& rect, BOOL bHorz) {
  SECControlBar::AdjustRectForGripper(rect, bHorz);
  if (m_dwExStyle & CBRS_EX_GRIPPER_CLOSE) {
    if (bHorz) rect.right += 2;
    else rect.bottom += 2;
  }
}

// ---- window messages --------------------------------------------------------------------

void SECCustomToolBar::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  if (lpwndpos->flags & SWP_HIDEWINDOW) NotifyManager(SEC_BARNOTIFY_HIDDEN);
  if (lpwndpos->flags & SWP_SHOWWINDOW) NotifyManager(SEC_BARNOTIFY_SHOWN);
  const DWORD style = m_dwStyle;
  // The border bits are hidden from the base class for this call only and put back after it, since
  // DrawBorders tests them.
  m_dwStyle &= ~CBRS_BORDER_ANY;
  SECControlBar::OnWindowPosChanging(lpwndpos);
  m_dwStyle = style;
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && !(lpwndpos->flags & SWP_NOSIZE)) {
    CRect rect;
    GetWindowRect(&rect);
    if (rect.Width() != lpwndpos->cx || rect.Height() != lpwndpos->cy) Invalidate();
  }
}

void SECCustomToolBar::OnShowWindow(BOOL bShow, UINT nStatus) {
  NotifyManager(bShow ? SEC_BARNOTIFY_SHOWN : SEC_BARNOTIFY_HIDDEN);
  SECControlBar::OnShowWindow(bShow, nStatus);
}

void SECCustomToolBar::OnSysColorChange() {
  SECControlBar::OnSysColorChange();
  if (m_pOwnDrawContext != nullptr) m_pOwnDrawContext->CreateDitherBrush();
  if (SECToolBarManager* mgr = GetToolBarMgr()) mgr->GetDrawContext().CreateDitherBrush();
  m_pBmpMgr->LoadAllBitmaps(TRUE);
  Invalidate();
}

int SECCustomToolBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // A click on a docked toolbar being customized must not take activation, yet MA_NOACTIVATE still
  // lets the click through to OnLButtonDown.
  if (InCustomizeMode() && !IsFloating()) return MA_NOACTIVATE;
  return SECControlBar::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void SECCustomToolBar::DelayShow(BOOL bShow) {
  SECToolBarManager* mgr = GetToolBarMgr();
  // While customizing, the first request to hide a floating toolbar is put off with a posted
  // message. The delayHide flag stops a second post, and a call made while it is set goes to the
  // base class.
  if (mgr != nullptr && mgr->IsCustomizing() && IsFloating() && !bShow && !(m_nStateFlags & delayHide)) {
    m_nStateFlags |= delayHide;
    PostMessage(g_msgNoDelayHide);
    return;
  }
  SECControlBar::DelayShow(bShow);
}

LRESULT SECCustomToolBar::OnNoDelayHide(WPARAM, LPARAM) {
  if (InCustomizeMode() && IsFloating()) {
    if (CFrameWnd* frame = GetDockingFrame()) frame->ShowControlBar(this, FALSE, FALSE);
    // Cleared after ShowControlBar, so a DelayShow made during that call is not put off again.
    m_nStateFlags &= ~delayHide;
  }
  return 0;
}

LRESULT SECCustomToolBar::OnAddButtons(WPARAM wParam, LPARAM lParam) {
  const TBBUTTON* buttons = reinterpret_cast<const TBBUTTON*>(lParam);
  if (buttons == nullptr) return FALSE;
  for (UINT i = 0; i < (UINT)wParam; ++i) {
    const TBBUTTON& b = buttons[i];
    const int n = GetBtnCount();
    // Only the last button of the batch updates the layout: for two buttons, i = 0 passes 1 < 2 as
    // bNoUpdate, and i = 1 passes 2 < 2, which is false. A command ID of 0 makes a separator.
    InsertButton(n, (UINT)b.idCommand, b.idCommand == 0, i + 1 < (UINT)wParam);
    // The common controls' "enabled" state bit is not the toolkit's
    // "disabled" one: an enabled button stays enabled.
    DWORD state = (DWORD(b.fsState) << 16) | b.fsStyle;
    if (b.fsState & TBSTATE_ENABLED) state &= ~SEC_TBBS_DISABLED;
    m_btns[(size_t)n]->m_nStyle |= state;
  }
  return TRUE;
}

LRESULT SECCustomToolBar::OnDeleteButton(WPARAM wParam, LPARAM) {
  RemoveButton((int)wParam, FALSE);
  return TRUE;
}

LRESULT SECCustomToolBar::OnDestroySelf(WPARAM, LPARAM) {
  // The toolbar may have been given buttons since the message was posted, and then it stays.
  if (m_btns.empty()) DestroyWindow();
  return 0;
}

// ---- painting --------------------------------------------------------------------------------

// A toolbar's border lines lie in its client area, which is the whole
// window: the layout's insets count them, and the buttons sit as far from the
// bottom line as from the top one.
void SECCustomToolBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {}

void SECCustomToolBar::DoPaint(CDC* pDC) {
  SECControlBar::DoPaint(pDC);
  if (m_btns.empty()) return;
  SECBtnDrawContext& ctx = DrawContext();
  int cx = 0, cy = 0;
  // The drawing context needs one size that fits every button, so the largest width and height in
  // the list are taken, hidden buttons included, and never less than the stored maximums.
  for (SECStdBtn* btn : m_btns) cx = std::max(cx, btn->m_cx), cy = std::max(cy, btn->m_cy);
  if (!ctx.Begin(pDC, std::max(cx, m_nMaxBtnWidth), std::max(cy, m_nMaxBtnHeight))) return;
  for (SECStdBtn* btn : m_btns)
    if (!(btn->m_nStyle & SEC_TBBS_HIDDEN)) btn->Draw(*pDC, ctx);
  ctx.End();
}

void SECCustomToolBar::DrawBorders(CDC* pDC, CRect& rect) {
  if (!(m_dwStyle & CBRS_BORDER_ANY)) return;
  if (IsCoolLook()) {
    const COLORREF clr = (m_dwStyle & CBRS_BORDER_3D) ? secData.clrBtnHilite : secData.clrBtnShadow;
    const int cx = rect.Width(), cy = rect.Height();
    if (m_dwStyle & CBRS_BORDER_LEFT) pDC->FillSolidRect(0, 0, 1, cy - 1, clr);
    if (m_dwStyle & CBRS_BORDER_TOP) pDC->FillSolidRect(0, 0, cx - 1, 1, clr);
    if (m_dwStyle & CBRS_BORDER_RIGHT) pDC->FillSolidRect(cx - 1, 1, 1, cy - 2, secData.clrBtnShadow);
    if (m_dwStyle & CBRS_BORDER_BOTTOM) pDC->FillSolidRect(0, cy - 1, cx, 1, secData.clrBtnShadow);
    // Without a dock context a shadow line and a highlight line below it run across the top, over
    // any top border drawn above.
    if (m_pDockContext == nullptr) {
      pDC->FillSolidRect(0, 0, cx, 1, secData.clrBtnShadow);
      pDC->FillSolidRect(0, 1, cx, 1, secData.clrBtnHilite);
    }
  } else if (!rect.IsRectEmpty()) {
    rect.right -= 1;
    rect.bottom -= 1;
  }
  SECControlBar::DrawBorders(pDC, rect);
}
