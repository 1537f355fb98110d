// The toolbar manager: default and user toolbars, the three settings, the
// toolbars' records in the saved layout, and customize mode.
#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>
#include <toolkit/secbmenu.h>
#include <toolkit/tbarmgr.h>
#include <toolkit/secmbar.h>

#include <algorithm>

// Windows gives the same number for the same string throughout a session. The function-local
// static registers on first call, so globals in other files can be initialized from it whatever
// the start-up order.
UINT SECBarNotifyMessage() {
  static const UINT n = ::RegisterWindowMessage("WM_BARNOTIFY");
  return n;
}
UINT SECToolBarStyleChangingMessage() {
  static const UINT n = ::RegisterWindowMessage("WM_TOOLBARSTYLECHANGING");
  return n;
}
UINT SECNoDelayHideMessage() {
  static const UINT n = ::RegisterWindowMessage("WM_NODELAYHIDE");
  return n;
}

IMPLEMENT_DYNAMIC(SECToolBarManager, SECControlBarManager)

namespace {
// The frame a bar sits in: the main frame, or the floating frame of a floating bar.
CFrameWnd* FrameOf(CWnd* pWnd) {
  // The walk starts at the parent, so a window that is itself a frame is not its own answer. The
  // nearest frame wins, which for a floating bar is the floating one.
  for (CWnd* w = pWnd != nullptr ? pWnd->GetParent() : nullptr; w != nullptr; w = w->GetParent())
    if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
  return nullptr;
}
}  // namespace

// The command source, bitmap manager and draw context are made here and belong to the manager
// until its destructor. m_pOwnerWnd is only remembered; it may be null, and Adopt then leaves the
// bars' owners alone.
SECToolBarManager::SECToolBarManager(CFrameWnd* pFrameWnd, CWnd* pOwnerWnd)
    : SECControlBarManager(pFrameWnd),
      m_pToolBarClass(RUNTIME_CLASS(SECCustomToolBar)),
      m_pCmdSource(new SECCommandSource),
      m_pBmpMgr(new SECBmpMgr),
      m_pDrawContext(new SECBtnDrawContext),
      m_pOwnerWnd(pOwnerWnd) {
  SECRegisterFrameMenuPlugIn();
}

SECToolBarManager::~SECToolBarManager() {
  // (the frame deletes its manager once its windows are gone)
  m_pBmpMgr->Release();
  // The command source and bitmap manager are let go through Release, while the definitions and
  // the draw context are deleted outright.
  m_pCmdSource->Release();
  for (DefaultToolBar* d : m_defaults) delete d;
  delete m_pDrawContext;
}

// Only records the definition; CreateDefaultToolBars or AttachToolBars makes the window later. The
// ids are copied, so the caller's array need not outlive the call. Order matters: a bar named by
// nDockAfterID must be defined earlier, as only bars already made are searched for it.
void SECToolBarManager::DefineDefaultToolBar(UINT nID, LPCTSTR lpszTitle, UINT nCount, const UINT* lpIDs,
                                             DWORD dwAlignment, UINT nDockBarID, UINT nDockAfterID, BOOL bDocked,
                                             BOOL bVisible) {
  auto* d = new DefaultToolBar;
  d->nID = nID;
  d->strTitle = lpszTitle != nullptr ? lpszTitle : "";
  if (lpIDs != nullptr) d->ids.assign(lpIDs, lpIDs + nCount);
  d->dwAlignment = dwAlignment;
  d->nDockBarID = nDockBarID;
  d->nDockAfterID = nDockAfterID;
  d->bDocked = bDocked;
  d->bVisible = bVisible;
  m_defaults.push_back(d);
}

// Returns a snapshot, so callers can create or destroy bars without upsetting the frame's list. It
// holds toolbars with a window, whichever manager they belong to, which is why several callers
// compare m_pManager first.
std::vector<SECCustomToolBar*> SECToolBarManager::GetToolBars() const {
  std::vector<SECCustomToolBar*> bars;
  if (m_pFrameWnd == nullptr) return bars;
  for (POSITION pos = m_pFrameWnd->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    auto* bar = dynamic_cast<SECCustomToolBar*>(static_cast<CControlBar*>(m_pFrameWnd->m_listControlBars.GetNext(pos)));
    if (bar != nullptr && bar->m_hWnd != nullptr) bars.push_back(bar);
  }
  return bars;
}

// Bars start out visible and aligned to the top; docking, floating and hiding come after creation.
// The current settings are built in because EnableToolTips reaches only bars that exist when it is
// called.
DWORD SECToolBarManager::ToolBarStyle() const {
  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;
  if (m_bFlyBy) style |= CBRS_FLYBY;
  if (m_bToolTips) style |= CBRS_TOOLTIPS;
  return style;
}

void SECToolBarManager::Adopt(SECCustomToolBar* pBar) {
  // The owner can be set only once the window exists. NewToolBarObject adopts the bar before that,
  // so those who create the window call Adopt again afterwards.
  if (m_pOwnerWnd != nullptr && pBar->m_hWnd != nullptr) pBar->SetOwner(m_pOwnerWnd);
  pBar->m_pManager = this;
  pBar->SetBitmapManager(m_pBmpMgr);
}

SECCustomToolBar* SECToolBarManager::NewToolBarObject() {
  CObject* obj = m_pToolBarClass != nullptr ? m_pToolBarClass->CreateObject() : nullptr;
  auto* bar = dynamic_cast<SECCustomToolBar*>(obj);
  if (bar == nullptr) {
    delete obj;
    // The plain toolbar steps in when no class is set or when the base class itself could not be
    // created. A failing derived class gives null, so the caller never gets a bar of the wrong
    // kind.
    if (m_pToolBarClass == nullptr || m_pToolBarClass == RUNTIME_CLASS(SECCustomToolBar)) bar = new SECCustomToolBar;
  }
  if (bar != nullptr) Adopt(bar);
  return bar;
}

void SECToolBarManager::EnableToolTips(BOOL bEnable) {
  // The negations compare truth values, so 2 and TRUE count as the same setting and nothing is
  // redone.
  if (!bEnable == !m_bToolTips) return;
  m_bToolTips = bEnable;
  for (SECCustomToolBar* bar : GetToolBars())
    bar->SetBarStyle(bEnable ? (bar->GetBarStyle() | CBRS_TOOLTIPS) : (bar->GetBarStyle() & ~CBRS_TOOLTIPS));
}

void SECToolBarManager::EnableCoolLook(BOOL bEnable, DWORD dwBits) {
  if (!bEnable == !m_bCoolLook) return;
  m_bCoolLook = bEnable;
  for (SECCustomToolBar* bar : GetToolBars()) {
    // Bars run by another manager keep their own look.
    if (bar->m_pManager != this) continue;
    if (bEnable) bar->m_dwExStyle |= dwBits;
    else bar->m_dwExStyle &= ~dwBits;
    // The bits affect the bar's measurements, so its floating, horizontal and vertical layouts are
    // all marked stale before any frame lays out again.
    bar->m_bFloatStale = bar->m_bHorzStale = bar->m_bVertStale = TRUE;
    if (dwBits & CBRS_EX_COOL) bar->Invalidate();
    if (bar->IsFloating())
      if (CFrameWnd* frame = FrameOf(bar)) frame->RecalcLayout(TRUE);
  }
  // Floating bars were laid out above, each through its own frame. The docked ones wait for this
  // one delayed pass of the main frame.
  if (m_pFrameWnd != nullptr && m_pFrameWnd->m_hWnd != nullptr) m_pFrameWnd->DelayRecalcLayout();
}

void SECToolBarManager::SetLargeButtons(BOOL bLarge) {
  if (!bLarge == !m_bLargeButtons) return;
  m_bLargeButtons = bLarge;
  ApplyButtonSize();
}

BOOL SECToolBarManager::ApplyButtonSize() {
  // The bitmap manager changes mode first, so that the sizes computed for each bar below go with
  // the new images.
  m_pBmpMgr->SetSmallMode(!m_bLargeButtons);
  for (SECCustomToolBar* bar : GetToolBars()) {
    if (bar->m_pManager != this) continue;
    bar->RecalcButtonSizes();
    bar->m_bFloatStale = bar->m_bHorzStale = bar->m_bVertStale = TRUE;
    bar->Invalidate();
    if (bar->IsFloating())
      if (CFrameWnd* frame = FrameOf(bar)) frame->RecalcLayout(TRUE);
  }
  if (m_pFrameWnd != nullptr && m_pFrameWnd->m_hWnd != nullptr) m_pFrameWnd->DelayRecalcLayout();
  return TRUE;
}

// ---- the saved layout ------------------------------------------------------------------------

void SECToolBarManager::LoadState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) {
    quilex::ProfileReadTransaction read;  // the three as one save left them
    CString section;
    // For a profile name "Main" the section is "Main-ToolBarManager"; SaveState has to build the
    // same name.
    section.Format("%s-ToolBarManager", lpszProfileName);
    // any value other than 0 counts as on
    EnableToolTips(app->GetProfileInt(section, "ToolTips", m_bToolTips) != 0);
    // The current value is the default, so a missing entry changes nothing. 768 is 0x300, the same
    // extended style bits the Commands page uses for its palettes.
    EnableCoolLook(app->GetProfileInt(section, "CoolLook", m_bCoolLook) != 0, 768);
    SetLargeButtons(app->GetProfileInt(section, "LargeButtons", m_bLargeButtons) != 0);
  }
  // Runs even without an application object, since the toolbars must be adopted or created whether
  // or not settings could be read.
  AttachToolBars();
}

void SECToolBarManager::SaveState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  // The three values are written as one group, the counterpart of the read transaction in
  // LoadState. Commit must come after the last write.
  quilex::framework::SettingsGroup group("The toolbar settings");
  CString section;
  section.Format("%s-ToolBarManager", lpszProfileName);
  app->WriteProfileInt(section, "ToolTips", m_bToolTips ? 1 : 0);
  app->WriteProfileInt(section, "CoolLook", m_bCoolLook ? 1 : 0);
  app->WriteProfileInt(section, "LargeButtons", m_bLargeButtons ? 1 : 0);
  group.Commit();
}

BOOL SECToolBarManager::LoadTreeState(SECPersistentTreeNode* pNode) {
  SECPersistentTreeNode* node = pNode != nullptr ? pNode->FindChildNode("ToolBarMgr") : nullptr;
  // Without a saved node the defaults apply: tips and cool look on, large buttons off.
  if (node == nullptr) {
    m_bToolTips = TRUE;
    m_bCoolLook = TRUE;
    m_bLargeButtons = FALSE;
  } else {
    BOOL b = FALSE;
    node->GetBoolValue("ToolTips", b, m_bToolTips);
    EnableToolTips(b);
    node->GetBoolValue("CoolLook", b, m_bCoolLook);
    EnableCoolLook(b, 768);
    node->GetBoolValue("LargeButtons", b, m_bLargeButtons);
    SetLargeButtons(b);
  }
  // Comes after the settings, because bars created here take their styles from the flags just
  // loaded.
  AttachToolBars();
  return TRUE;
}

// The node name and the three value names must match those in LoadTreeState. FALSE means there was
// no parent node or the factory made none.
BOOL SECToolBarManager::SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pNode) {
  if (pNode == nullptr) return FALSE;
  SECPersistentTreeNode* node = factory.CreateNode("ToolBarMgr", pNode);
  if (node == nullptr) return FALSE;
  node->SetBoolValue("ToolTips", m_bToolTips);
  node->SetBoolValue("CoolLook", m_bCoolLook);
  node->SetBoolValue("LargeButtons", m_bLargeButtons);
  return TRUE;
}

// The menu bar is a toolbar by class too, so its control id tells the two apart. The type given
// here decides which record CreateBarInfoEx makes and which branch CreateBar takes on loading.
int SECToolBarManager::GetBarTypeID(CControlBar* pBar) {
  if (pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(SECCustomToolBar)))
    return pBar->GetDlgCtrlID() == SEC_IDW_MENUBAR ? SEC_BARTYPE_MENUBAR : SEC_BARTYPE_TOOLBAR;
  return SECControlBarManager::GetBarTypeID(pBar);
}

SECControlBarInfoEx* SECToolBarManager::CreateBarInfoEx(SECControlBarInfo* pInfo) {
  if (pInfo != nullptr && (pInfo->m_nTypeID == SEC_BARTYPE_TOOLBAR || pInfo->m_nTypeID == SEC_BARTYPE_MENUBAR))
    return new SECCustomToolBarInfoEx;
  return SECControlBarManager::CreateBarInfoEx(pInfo);
}

namespace {
// The frame's menu bar, made now when the frame has the menu-bar option and
// has not made it yet; null for a frame without one.
CControlBar* FrameMenuBar(CFrameWnd* pFrame) {
  // The two frame classes each hold their own plug-in member, hence the two casts. Any other frame
  // leaves the pointer null, and the caller gets no menu bar.
  SECFrameMenuPlugIn* plug = nullptr;
  if (auto* sdi = dynamic_cast<SECFrameWnd*>(pFrame)) plug = &sdi->m_menuPlugIn;
  else if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame)) plug = &mdi->m_menuPlugIn;
  SECMenuBarLink* link = plug != nullptr ? plug->MakeMenuBar(pFrame) : nullptr;
  return link != nullptr ? link->GetBar() : nullptr;
}
}  // namespace

CControlBar* SECToolBarManager::CreateBar(SECControlBarInfo* pInfo) {
  // A saved menu bar is the frame's own, placed as the record says.
  if (pInfo != nullptr && pInfo->m_nTypeID == SEC_BARTYPE_MENUBAR)
    return pInfo->m_nBarID == SEC_IDW_MENUBAR && m_pFrameWnd != nullptr ? FrameMenuBar(m_pFrameWnd) : nullptr;
  if (pInfo == nullptr || pInfo->m_nTypeID != SEC_BARTYPE_TOOLBAR || m_pFrameWnd == nullptr)
    return SECControlBarManager::CreateBar(pInfo);
  // Toolbars come from ids the frame can hold: not a dock bar's, not the
  // floating frames' and not beyond a control id.
  const UINT id = pInfo->m_nBarID;
  // A refused id gives null instead of falling through to the base class. The menu bar's id is
  // refused as well: a record with that id but a toolbar's type must not make a second bar under
  // it.
  if (id == 0 || id > 0xFFFF || (id >= AFX_IDW_DOCKBAR_TOP && id <= SEC_IDW_DOCKBAR_FLOAT) || id == SEC_IDW_MENUBAR)
    return nullptr;
  SECCustomToolBar* bar = NewToolBarObject();
  if (bar == nullptr) return nullptr;
  bar->m_bAutoDelete = TRUE;
  if (!bar->CreateEx(ToolBarExStyle(), m_pFrameWnd, ToolBarStyle(), id, nullptr)) {
    delete bar;
    return nullptr;
  }
  // The window exists now, so this second call can set the owner that the first had to skip.
  Adopt(bar);
  bar->RecalcButtonSizes();
  // A restored bar may dock on any side; the alignment from a default definition is not consulted
  // here.
  bar->EnableDocking(CBRS_ALIGN_ANY);
  return bar;
}

// Makes the bar with its buttons but does not dock it; both callers do that. They also make sure
// that m_pFrameWnd is not null.
SECCustomToolBar* SECToolBarManager::CreateDefinedToolBar(const DefaultToolBar& d) {
  SECCustomToolBar* bar = NewToolBarObject();
  if (bar == nullptr) return nullptr;
  if (!bar->CreateEx(ToolBarExStyle(), m_pFrameWnd, ToolBarStyle(), d.nID, d.strTitle)) {
    delete bar;
    return nullptr;
  }
  Adopt(bar);
  bar->RecalcButtonSizes();
  bar->SetButtons(d.ids.data(), (int)d.ids.size());
  bar->EnableDocking(d.dwAlignment);
  // From here on the bar deletes itself when its window is destroyed, so nobody else may delete
  // the object. On the failure path above this was not yet set, and the explicit delete was
  // needed.
  bar->m_bAutoDelete = TRUE;
  return bar;
}

void SECToolBarManager::AttachToolBars() {
  std::vector<SECCustomToolBar*> bars = GetToolBars();
  // No toolbar in the frame means that no layout brought any, so the whole default set is built.
  // Past this point m_pFrameWnd can't be null, because the bars came from its list.
  if (bars.empty()) {
    CreateDefaultToolBars();
    return;
  }
  for (SECCustomToolBar* bar : bars) {
    Adopt(bar);
    bar->RecalcButtonSizes();
    bar->Invalidate();
  }
  // A layout that lost an application toolbar gets it back from its
  // definition, so "Reset" and the Toolbars page keep working.
  BOOL bAdded = FALSE;
  for (const DefaultToolBar* d : m_defaults) {
    // The id alone decides whether the bar is there; its title and buttons may have been changed
    // by the user.
    if (FindToolBar(d->nID) != nullptr) continue;
    SECCustomToolBar* bar = CreateDefinedToolBar(*d);
    if (bar == nullptr) continue;
    // A bar put back goes to its default dock bar without a set position. The definition's
    // nDockAfterID, bVisible and bDocked play no part here.
    sec_docking::DockControlBar(m_pFrameWnd, bar, sec_docking::DockBarByID(m_pFrameWnd, d->nDockBarID), nullptr);
    bAdded = TRUE;
  }
  if (bAdded) m_pFrameWnd->RecalcLayout(TRUE);
}

void SECToolBarManager::CreateDefaultToolBars() {
  if (m_pFrameWnd == nullptr) return;
  // the frame's menu bar, when it has one, leads the top dock bar
  SECDockMenuBar(m_pFrameWnd, FrameMenuBar(m_pFrameWnd));
  std::vector<std::pair<const DefaultToolBar*, SECCustomToolBar*>> made;
  for (const DefaultToolBar* d : m_defaults) {
    SECCustomToolBar* bar = CreateDefinedToolBar(*d);
    // A bar that can't be made ends the loop, but those already made are still laid out and shown
    // or floated below.
    if (bar == nullptr) break;
    CDockBar* dock = sec_docking::DockBarByID(m_pFrameWnd, d->nDockBarID);
    // Docked after a bar defined before it: on the same row, just behind it.
    CControlBar* after = nullptr;
    for (const auto& m : made)
      if (d->nDockAfterID != 0 && m.first->nID == d->nDockAfterID) after = m.second;
    if (after != nullptr && after->m_hWnd != nullptr) {
      // The earlier bar gets its real place only when the frame lays out. Without this pass the
      // rectangle read next could be out of date.
      m_pFrameWnd->RecalcLayout(TRUE);
      CRect rect;
      // For example, a bar from x = 100 to 300 is 200 wide, so the rectangle moves by 101 and
      // starts at 201, just past the middle at 200. On a side dock bar the same is done downwards
      // with the height.
      after->GetWindowRect(&rect);
      // Just past the middle of the other bar: the dock bar places a bar
      // before the first one whose middle lies beyond the rectangle's edge.
      if (d->nDockBarID == AFX_IDW_DOCKBAR_TOP || d->nDockBarID == AFX_IDW_DOCKBAR_BOTTOM)
        rect.OffsetRect(rect.Width() / 2 + 1, 0);
      else rect.OffsetRect(0, rect.Height() / 2 + 1);
      sec_docking::DockControlBar(m_pFrameWnd, bar, dock, &rect);
    } else {
      sec_docking::DockControlBar(m_pFrameWnd, bar, dock, nullptr);
    }
    made.emplace_back(d, bar);
  }
  m_pFrameWnd->RecalcLayout(TRUE);
  // Hiding and floating wait until all bars are docked, since a bar defined later may take its
  // position from an earlier one. ToggleDocking turns the docked bar into a floating one.
  for (const auto& m : made) {
    if (!m.first->bVisible) sec_docking::ShowControlBar(m_pFrameWnd, m.second, FALSE, FALSE);
    if (!m.first->bDocked && m.second->m_pDockContext != nullptr) m.second->m_pDockContext->ToggleDocking();
  }
}

// Gives an empty user toolbar that is neither docked nor floated; the caller has to place it, as
// the Toolbars page does in OnNew. Null means no frame, no free id or a failed creation.
SECCustomToolBar* SECToolBarManager::CreateNewToolBar(LPCTSTR lpszTitle) {
  if (m_pFrameWnd == nullptr) return nullptr;
  // Takes the lowest free id, so the id of a deleted user toolbar is used again.
  UINT id = SEC_IDW_USER_TOOLBAR_FIRST;
  while (id <= SEC_IDW_USER_TOOLBAR_LAST && m_pFrameWnd->GetControlBar(id) != nullptr) ++id;
  if (id > SEC_IDW_USER_TOOLBAR_LAST) return nullptr;
  SECCustomToolBar* bar = NewToolBarObject();
  if (bar == nullptr) return nullptr;
  CString title;
  if (lpszTitle != nullptr && *lpszTitle != 0) {
    title = quilex::WholeCharsLeft(CString(lpszTitle), 127);
  } else {
    CString fmt;
    if (!fmt.LoadString(IDS_SEC_TOOLBAR_FMT)) fmt = "ToolBar%d";
    // The number follows from the id: the first user id gives 1, the third gives 3.
    title.Format(fmt, int(id - (SEC_IDW_USER_TOOLBAR_FIRST - 1)));
  }
  if (!bar->CreateEx(ToolBarExStyle(), m_pFrameWnd, ToolBarStyle(), id, title)) {
    delete bar;
    return nullptr;
  }
  Adopt(bar);
  bar->RecalcButtonSizes();
  // SetCustomizeMode reaches only bars that exist when the mode changes, so a bar made while
  // customizing has to be given the mode here.
  bar->SetCustomizeMode(m_dwCustomizeMode);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  bar->m_bAutoDelete = TRUE;
  return bar;
}

SECCustomToolBar* SECToolBarManager::FindToolBar(UINT nID) {
  if (m_pFrameWnd == nullptr) return nullptr;
  // The frame may hold another kind of control bar under this id; the cast turns that into null.
  return dynamic_cast<SECCustomToolBar*>(m_pFrameWnd->GetControlBar(nID));
}

// Finds the toolbar that a screen rectangle touches. A single hit is returned as it is; among
// several, floating bars go before docked ones, and the topmost floating frame decides between
// those.
SECCustomToolBar* SECToolBarManager::FindToolBarAt(const CRect& rectScreen) {
  std::vector<SECCustomToolBar*> found;
  for (SECCustomToolBar* bar : GetToolBars()) {
    if (!bar->IsWindowVisible()) continue;
    CRect rect;
    // A floating bar is measured by its whole frame, so its caption and border count as part of
    // it.
    if (bar->IsFloating() && FrameOf(bar) != nullptr) FrameOf(bar)->GetWindowRect(&rect);
    else bar->GetWindowRect(&rect);
    CRect both;
    if (both.IntersectRect(&rect, &rectScreen)) found.push_back(bar);
  }
  if (found.size() <= 1) return found.empty() ? nullptr : found.front();
  // After an erase the index stays, because the next bar has moved into that place. Erasing stops
  // at one bar, so if two docked bars are hit, the first goes and the second is returned.
  for (size_t i = 0; i < found.size() && found.size() > 1;)
    if (!found[i]->IsFloating()) found.erase(found.begin() + long(i));
    else ++i;
  if (found.size() == 1) return found.front();
  // the topmost floating frame wins
  for (CWnd* wnd = CWnd::GetDesktopWindow()->GetWindow(GW_CHILD); wnd != nullptr; wnd = wnd->GetWindow(GW_HWNDNEXT))
    for (SECCustomToolBar* bar : found)
      if (FrameOf(bar) == wnd) return bar;
  return nullptr;
}

void SECToolBarManager::ModifyButtonsEverywhere(UINT nID, int nKind, DWORD dwSet, DWORD dwClear) {
  for (SECCustomToolBar* bar : GetToolBars()) bar->ModifyButtonsById(nID, nKind, dwSet, dwClear, FALSE);
}

// The pointer handed out leads into the manager's own definition: the caller must not free it. On
// FALSE both outputs are left as they were.
BOOL SECToolBarManager::FindDefaultButtons(UINT nID, const UINT*& lpIDs, int& nCount) const {
  for (const DefaultToolBar* d : m_defaults)
    if (d->nID == nID) {
      lpIDs = d->ids.data();
      nCount = (int)d->ids.size();
      return TRUE;
    }
  return FALSE;
}

// ---- customize mode --------------------------------------------------------------------------

void SECToolBarManager::SetCustomizeMode(DWORD dwMode) {
  // The Customize pages pass 1 on activation and 0 on leaving. This changes how the bars behave;
  // the mouse pass through the modal sheet is separate and belongs to EnterCustomizeMode.
  if (dwMode == m_dwCustomizeMode) return;
  m_dwCustomizeMode = dwMode;
  for (SECCustomToolBar* bar : GetToolBars())
    if (bar->m_pManager == this) bar->SetCustomizeMode(dwMode);
}

void SECToolBarManager::EnterCustomizeMode() {
  // A second call while already customizing does nothing, so there is only one mouse pass at a
  // time.
  if (m_bCustomizing || m_pFrameWnd == nullptr) return;
  m_bCustomizing = TRUE;
  // The modal sheet holds the frame and everything in it; only the toolbars
  // take the mouse through it (to drag, drop and remove buttons): the other
  // bars of the dock bars and floating frames, and their controls, take
  // nothing until the sheet closes.
  m_pToolBarMouse = std::make_unique<quilex::user::ModalMousePass>([this](HWND hWnd) {
    // The bars are looked up at each question, so a toolbar created while the sheet is open gets
    // the mouse too. Bars of another manager do not.
    for (SECCustomToolBar* bar : GetToolBars())
      if (bar->m_hWnd == hWnd) return bar->m_pManager == this;
    return false;
  });
}

void SECToolBarManager::LeaveCustomizeMode() {
  if (!m_bCustomizing) return;
  m_bCustomizing = FALSE;
  // Dropping the object ends the pass. The Toolbars page does this before it opens the New Toolbar
  // dialog.
  m_pToolBarMouse.reset();
}

void SECToolBarManager::GetCustomizeDialogRect(CRect& rect) const {
  // Emptied first, so the caller gets an empty rectangle when no sheet is open.
  rect.SetRectEmpty();
  if (m_pCustomizeDlg != nullptr && ::IsWindow(m_pCustomizeDlg->m_hWnd)) m_pCustomizeDlg->GetWindowRect(&rect);
}

void SECToolBarManager::RegisterPage(CWnd* pPage) {
  // A page can register more than once and still gets each notice a single time.
  if (std::find(m_pages.begin(), m_pages.end(), pPage) == m_pages.end()) m_pages.push_back(pPage);
}

void SECToolBarManager::UnregisterPage(CWnd* pPage) {
  m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), pPage), m_pages.end());
}

void SECToolBarManager::NotifyPages(WPARAM wParam, LPARAM lParam) {
  // Works on a copy, because a handler may register or unregister a page and so change m_pages
  // during the loop.
  const std::vector<CWnd*> pages = m_pages;
  for (CWnd* page : pages)
    if (page->m_hWnd != nullptr && ::IsWindow(page->m_hWnd)) page->SendMessage(SECBarNotifyMessage(), wParam, lParam);
}
