// The Customize sheet, its Toolbars and Commands pages, and the New Toolbar dialog.
#include <toolkit/secframe.h>
#include <toolkit/secmbar.h>
#include <toolkit/tbarsdlg.h>

#include <algorithm>

extern "C" bool quilex_resources_toolkit_controls_toolbars();

// The call matters for the reference it makes: it has the linker bring in the object with the
// toolbar resources. The result is not used.
void SECControlsResources() { quilex_resources_toolkit_controls_toolbars(); }

namespace {
// ON_REGISTERED_MESSAGE stores the address of a variable, not a value, so the message numbers have
// to live in globals.
UINT g_msgBarNotify = SECBarNotifyMessage();
UINT g_msgStyleChanging = SECToolBarStyleChangingMessage();

// Customize mode follows the active page of the sheet.
void PageActivated(SECToolBarManager* pManager, CPropertySheet* pSheet) {
  // When the user changes pages, the old page's OnKillActive runs before the new page's
  // OnSetActive, so the mode goes to 0 and back to 1.
  pManager->SetCustomizeMode(1);
  pManager->EnterCustomizeMode();
  pManager->SetCustomizeDialog(pSheet);
}
// With bReset the sheet is being cancelled, so the manager forgets it. Otherwise the sheet stays
// known and is made sure to be enabled.
void PageLeft(SECToolBarManager* pManager, CPropertySheet* pSheet, BOOL bReset) {
  pManager->SetCustomizeMode(0);
  pManager->LeaveCustomizeMode();
  if (bReset) pManager->SetCustomizeDialog(nullptr);
  else if (pSheet != nullptr) pSheet->EnableWindow(TRUE);
}

// Expects a bar that is not null. For a docked bar the result is the main frame, for a floating
// one its small frame, so callers that destroy the result must compare first.
CFrameWnd* FrameOfBar(CWnd* pBar) {
  for (CWnd* w = pBar->GetParent(); w != nullptr; w = w->GetParent())
    if (auto* f = dynamic_cast<CFrameWnd*>(w)) return f;
  return nullptr;
}
}  // namespace

// ---- sheet -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECToolBarSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(SECToolBarSheet, CPropertySheet)
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

SECToolBarSheet::SECToolBarSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  // Comes before Construct, which loads the caption string from the resources.
  SECControlsResources();
  Construct(nIDCaption, pParentWnd, iSelectPage);
  // There is no Apply button, because changes take effect as soon as they are made.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

SECToolBarSheet::SECToolBarSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  SECControlsResources();
  Construct(pszCaption, pParentWnd, iSelectPage);
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

LRESULT SECToolBarSheet::OnFloatStatus(WPARAM wParam, LPARAM) {
  // WM_NCACTIVATE redraws the caption as active or inactive without moving the real activation.
  // Other float states, such as showing and hiding, are left alone.
  if (wParam & (FS_ACTIVATE | FS_DEACTIVATE)) SendMessage(WM_NCACTIVATE, (wParam & FS_ACTIVATE) != 0);
  return TRUE;
}

void SECToolBarSheet::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CPropertySheet::OnActivate(nState, pWndOther, bMinimized);
  // The frame's floating windows keep active captions with the sheet.
  auto* frame = dynamic_cast<CFrameWnd*>(m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd());
  if (frame != nullptr) frame->NotifyFloatingWindows(nState != WA_INACTIVE ? FS_ACTIVATE : FS_DEACTIVATE);
}

// ---- Toolbars page ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECToolBarsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(SECToolBarsPage, CPropertyPage)
ON_LBN_SELCHANGE(IDC_SEC_TOOLBAR_LIST, OnSelChange)
ON_CONTROL(CLBN_CHKCHANGE, IDC_SEC_TOOLBAR_LIST, OnCheckChange)
ON_EN_KILLFOCUS(IDC_SEC_NAME, OnNameKillFocus)
ON_BN_CLICKED(IDC_SEC_TOOLTIPS, OnToolTips)
ON_BN_CLICKED(IDC_SEC_COOL, OnCoolLook)
ON_BN_CLICKED(IDC_SEC_LARGE, OnLargeButtons)
ON_BN_CLICKED(IDC_SEC_RESET, OnResetOrDelete)
ON_BN_CLICKED(IDC_SEC_NEW, OnNew)
ON_REGISTERED_MESSAGE(g_msgBarNotify, OnBarNotify)
END_MESSAGE_MAP()

SECToolBarsPage::SECToolBarsPage(UINT nIDTemplate, UINT nIDCaption) {
  SECControlsResources();
  Construct(nIDTemplate, nIDCaption);
}

SECToolBarsPage::~SECToolBarsPage() {
  if (m_pManager != nullptr) {
    // Both pointers held by the manager must go before the page does, or a later notice would
    // reach a dead object.
    m_pManager->UnregisterPage(this);
    m_pManager->SetCustomizeDialog(nullptr);
  }
}

// Call this before the sheet is shown: OnInitDialog sets the check boxes from these values. Each
// setting is kept twice, the current value for OnOK and the one found at the start for OnCancel.
void SECToolBarsPage::SetManager(SECToolBarManager* pManager) {
  m_pManager = pManager;
  m_bToolTips = m_bOrigToolTips = pManager->IsToolTips();
  m_bCoolLook = m_bOrigCoolLook = pManager->IsCoolLook();
  m_bLargeButtons = m_bOrigLargeButtons = pManager->IsLargeButtons();
}

BOOL SECToolBarsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pPageWnd = this;
  // The list control has to be attached before FillList, which works through m_toolbarList.
  m_toolbarList.SubclassDlgItem(IDC_SEC_TOOLBAR_LIST, this);
  m_toolbarList.SendMessage(LB_SETITEMHEIGHT, 0, 0);
  GetDlgItem(IDC_SEC_NAME)->SendMessage(EM_LIMITTEXT, 126);
  CheckDlgButton(IDC_SEC_TOOLTIPS, m_bToolTips ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SEC_COOL, m_bCoolLook ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SEC_LARGE, m_bLargeButtons ? BST_CHECKED : BST_UNCHECKED);
  FillList();
  // Selecting a row from code sends no LBN_SELCHANGE, so the name field is updated by hand
  // afterwards.
  m_toolbarList.SetCurSel(0);
  UpdateNameField();
  if (m_pManager != nullptr) m_pManager->RegisterPage(this);
  return TRUE;
}

void SECToolBarsPage::FillList() {
  m_toolbarList.ResetContent();
  if (m_pManager == nullptr) return;
  for (SECCustomToolBar* bar : m_pManager->GetToolBars()) {
    CString title;
    bar->GetWindowText(title);
    const int n = m_toolbarList.AddString(title);
    // Each row carries its toolbar's control id. SelectedToolBar and OnBarNotify rely on it to get
    // from row to bar and back.
    m_toolbarList.SetItemData(n, bar->GetDlgCtrlID());
    // Reads the bar's own style bit. IsWindowVisible would also depend on the parents and show a
    // bar as off when only its frame is hidden.
    m_toolbarList.SetCheck(n, (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
  }
}

SECCustomToolBar* SECToolBarsPage::SelectedToolBar() {
  const int n = m_toolbarList.GetCurSel();
  if (n < 0 || m_pManager == nullptr) return nullptr;
  // The bar is looked up anew by id instead of keeping a pointer, so a toolbar destroyed meanwhile
  // gives null.
  return m_pManager->FindToolBar((UINT)m_toolbarList.GetItemData(n));
}

void SECToolBarsPage::UpdateNameField() {
  CWnd* edit = GetDlgItem(IDC_SEC_NAME);
  edit->SetWindowText("");
  SECCustomToolBar* bar = SelectedToolBar();
  BOOL bUser = FALSE;
  if (bar != nullptr) {
    CString title;
    bar->GetWindowText(title);
    edit->SetWindowText(title);
    const UINT id = bar->GetDlgCtrlID();
    // User toolbars can be renamed and deleted; the others, the menu bar among them, can only be
    // reset. The same flag enables the field and its label and picks the button's text.
    bUser = id >= SEC_IDW_USER_TOOLBAR_FIRST && id != SEC_IDW_MENUBAR;
  }
  edit->EnableWindow(bUser);
  GetDlgItem(IDC_SEC_NAME_LABEL)->EnableWindow(bUser);
  CString text;
  text.LoadString(bUser ? IDS_SEC_DELETE : IDS_SEC_RESET);
  GetDlgItem(IDC_SEC_RESET)->SetWindowText(text);
  // Leaves the field unmodified, so OnNameKillFocus acts only on what the user types from now on.
  edit->SendMessage(EM_SETMODIFY, FALSE);
}

void SECToolBarsPage::OnSelChange() { UpdateNameField(); }

void SECToolBarsPage::OnCheckChange() {
  const int n = m_toolbarList.GetCurSel();
  SECCustomToolBar* bar = SelectedToolBar();
  if (bar == nullptr) return;
  CFrameWnd* frame = m_pManager->GetFrameWnd();
  // The list's check mark is the wanted state, not a toggle, so a repeated message does no harm.
  sec_docking::ShowControlBar(frame, bar, m_toolbarList.GetCheck(n) != 0, FALSE);
  frame->RecalcLayout(TRUE);
}

void SECToolBarsPage::OnNameKillFocus() {
  CWnd* edit = GetDlgItem(IDC_SEC_NAME);
  // The field is disabled for toolbars that can't be renamed, and unmodified text needs no work.
  if (!edit->IsWindowEnabled() || !edit->SendMessage(EM_GETMODIFY)) return;
  SECCustomToolBar* bar = SelectedToolBar();
  if (bar == nullptr) return;
  CString text;
  edit->GetWindowText(text);
  bar->SetWindowText(text);
  if (bar->IsFloating()) {
    // the floating frame's caption shows the new name too
    if (CWnd* dock = bar->GetParent()) dock->SetWindowText(text);
    if (CFrameWnd* frame = FrameOfBar(bar)) frame->SetWindowText(text);
  }
  edit->SendMessage(EM_SETMODIFY, FALSE);
  // A list box can't change the text of a row, so the row is deleted and inserted again in the
  // same place. Its check mark and id are read before that and put back, or the row would no
  // longer lead to its toolbar.
  const int n = m_toolbarList.GetCurSel();
  const int check = m_toolbarList.GetCheck(n);
  const DWORD_PTR data = m_toolbarList.GetItemData(n);
  m_toolbarList.DeleteString(n);
  m_toolbarList.InsertString(n, text);
  m_toolbarList.SetItemData(n, data);
  m_toolbarList.SetCheck(n, check);
  m_toolbarList.SetCurSel(n);
}

void SECToolBarsPage::TellOtherPages(WPARAM wParam) {
  CPropertySheet* sheet = GetSheet();
  if (sheet == nullptr) return;
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    CPropertyPage* page = sheet->GetPage(i);
    // Pages not opened yet have no window and are skipped. They take the settings from the manager
    // when they are created.
    if (page != this && page->m_hWnd != nullptr) page->SendMessage(g_msgStyleChanging, wParam);
  }
}

void SECToolBarsPage::OnToolTips() {
  m_bToolTips = IsDlgButtonChecked(IDC_SEC_TOOLTIPS) != 0;
  m_pManager->EnableToolTips(m_bToolTips);
}

void SECToolBarsPage::OnCoolLook() {
  m_bCoolLook = IsDlgButtonChecked(IDC_SEC_COOL) != 0;
  m_pManager->EnableCoolLook(m_bCoolLook, 768);
  // Sent after the manager has changed, because the Commands page asks it for the new state. 2
  // stands for the cool look, and 1, used below, for the button size.
  TellOtherPages(2);
}

void SECToolBarsPage::OnLargeButtons() {
  m_bLargeButtons = IsDlgButtonChecked(IDC_SEC_LARGE) != 0;
  m_pManager->SetLargeButtons(m_bLargeButtons);
  TellOtherPages(1);
}

void SECToolBarsPage::OnResetOrDelete() {
  SECCustomToolBar* bar = SelectedToolBar();
  if (bar == nullptr) return;
  const UINT id = bar->GetDlgCtrlID();
  // Ids below the user range belong to the application's toolbars, which get their default buttons
  // back. Without a definition nothing happens.
  if (id < SEC_IDW_USER_TOOLBAR_FIRST) {
    const UINT* ids = nullptr;
    int n = 0;
    if (!m_pManager->FindDefaultButtons(id, ids, n)) return;
    bar->SetButtons(ids, n);
    // New buttons can change the bar's size, so the frame that holds it, main or floating, is laid
    // out at once.
    bar->RecalcButtonSizes();
    if (CFrameWnd* frame = FrameOfBar(bar)) frame->RecalcLayout(TRUE);
    bar->Invalidate();
  } else if (auto* menuBar = dynamic_cast<SECMenuBar*>(bar)) {
    // This branch has to stand before the user-toolbar one, so that a menu bar is reset and can't
    // be destroyed.
    menuBar->ResetButtons();
  } else if (id <= SEC_IDW_USER_TOOLBAR_LAST) {
    // The frame is found before DestroyWindow, since afterwards the bar has no parents to walk and
    // may have deleted itself.
    CFrameWnd* floating = bar->IsFloating() ? FrameOfBar(bar) : nullptr;
    bar->DestroyWindow();
    // The small frame of a floating bar would be left empty, so it goes too. The comparison
    // protects the main frame.
    if (floating != nullptr && floating != m_pManager->GetFrameWnd()) floating->DestroyWindow();
    m_pManager->GetFrameWnd()->RecalcLayout(TRUE);
  }
}

void SECToolBarsPage::OnNew() {
  // While the dialog is open the toolbars must not take the mouse, so the pass is closed first. It
  // is opened again before the result is checked, so that Cancel restores it as well.
  m_pManager->LeaveCustomizeMode();
  SECNewToolBar dlg(this);
  const INT_PTR result = dlg.DoModal();
  m_pManager->EnterCustomizeMode();
  if (result != IDOK) return;
  SECCustomToolBar* bar = m_pManager->CreateNewToolBar(dlg.m_strName);
  if (bar == nullptr) return;
  CFrameWnd* frame = m_pManager->GetFrameWnd();
  CPoint pt;
  // The new bar floats just below the left end of the top dock bar: a bottom left corner at 100,
  // 140 puts it at 105, 145. Without that dock bar the lower right corner of the client area
  // serves.
  if (CControlBar* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)) {
    CRect rect;
    top->GetWindowRect(&rect);
    pt = CPoint(rect.left, rect.bottom);
  } else {
    CRect rect;
    frame->GetClientRect(&rect);
    frame->ClientToScreen(&rect);
    pt = CPoint(rect.right, rect.bottom);
  }
  sec_docking::FloatControlBar(frame, bar, pt.x + 5, pt.y + 5, CBRS_ALIGN_TOP, true);
}

// wParam is the control id of the toolbar and lParam says what happened to it. This keeps the list
// in step with changes made outside the page.
LRESULT SECToolBarsPage::OnBarNotify(WPARAM wParam, LPARAM lParam) {
  if (m_toolbarList.m_hWnd == nullptr) return 0;
  // Stays -1 when the toolbar has no row, and the cases below then leave existing rows alone.
  int n = -1;
  for (int i = 0; i < m_toolbarList.GetCount(); ++i)
    if (m_toolbarList.GetItemData(i) == wParam) n = i;
  switch (lParam) {
    case SEC_BARNOTIFY_SHOWN:
    case SEC_BARNOTIFY_HIDDEN:
      if (n >= 0) m_toolbarList.SetCheck(n, lParam == SEC_BARNOTIFY_SHOWN);
      break;
    case SEC_BARNOTIFY_CREATED: {
      SECCustomToolBar* bar = m_pManager->FindToolBar((UINT)wParam);
      // A bar that already has a row is not added twice.
      if (bar == nullptr || n >= 0) break;
      // The row goes before the first one whose id is not smaller: with ids 5 and 9 in the list, a
      // new 7 lands between them.
      int at = 0;
      while (at < m_toolbarList.GetCount() && m_toolbarList.GetItemData(at) < wParam) ++at;
      CString title;
      bar->GetWindowText(title);
      at = m_toolbarList.InsertString(at, title);
      m_toolbarList.SetItemData(at, wParam);
      m_toolbarList.SetCheck(at, 1);
      break;
    }
    case SEC_BARNOTIFY_DESTROYED:
      if (n >= 0) {
        const BOOL bSelected = m_toolbarList.GetCurSel() == n;
        m_toolbarList.DeleteString(n);
        if (bSelected) {
          // The selection moves to the row that took the deleted one's place, or to the new last
          // row: deleting row 3 of 0 to 3 selects row 2. If the list is now empty the index is -1,
          // which clears the selection, and the name field is emptied.
          m_toolbarList.SetCurSel(std::min(n, m_toolbarList.GetCount() - 1));
          UpdateNameField();
        }
      }
      break;
    default: break;
  }
  return 0;
}

BOOL SECToolBarsPage::OnSetActive() {
  PageActivated(m_pManager, GetSheet());
  return TRUE;
}

BOOL SECToolBarsPage::OnKillActive() {
  PageLeft(m_pManager, GetSheet(), FALSE);
  return CPropertyPage::OnKillActive();
}

void SECToolBarsPage::OnOK() {
  // The check boxes have already applied these values, so the three calls normally find nothing to
  // change and return early.
  m_pManager->EnableToolTips(m_bToolTips);
  m_pManager->EnableCoolLook(m_bCoolLook, 768);
  m_pManager->SetLargeButtons(m_bLargeButtons);
}

// Puts back the three settings that SetManager noted. Toolbars created, renamed, deleted or hidden
// meanwhile stay as they are.
void SECToolBarsPage::OnCancel() {
  m_pManager->EnableToolTips(m_bOrigToolTips);
  m_pManager->EnableCoolLook(m_bOrigCoolLook, 768);
  m_pManager->SetLargeButtons(m_bOrigLargeButtons);
}

void SECToolBarsPage::OnReset() {
  // Customize mode ends before the base class runs, whose OnReset calls OnCancel and so restores
  // the settings.
  PageLeft(m_pManager, GetSheet(), TRUE);
  CPropertyPage::OnReset();
}

// ---- Commands page ---------------------------------------------------------------------------

SECTBBtnGroup::SECTBBtnGroup(LPCTSTR lpszTitle, int nCount, const UINT* lpIDs) : SECBtnGroup(lpszTitle, nCount, lpIDs) {
  // The palette object exists from the start but has no window until Create, so GetPalette can be
  // used before the page is shown.
  m_pWnd = new SECCustomizeToolBar;
}

SECTBBtnGroup::~SECTBBtnGroup() {
  // The group owns the palette. The window goes first, while the whole object is still there to
  // handle its last messages; it is missing if the page was never opened.
  if (m_pWnd->m_hWnd != nullptr) m_pWnd->DestroyWindow();
  delete m_pWnd;
}

// The palette is a child of the page, but it follows the manager's current settings and shares its
// bitmaps. Without a manager it is created plain.
BOOL SECTBBtnGroup::Create(CWnd* pParent, SECToolBarManager* pManager, UINT nID) {
  SECCustomizeToolBar* palette = GetPalette();
  DWORD style = 0x50000085;
  DWORD exStyle = 0;
  if (pManager != nullptr) {
    if (pManager->IsFlyBy()) style |= CBRS_FLYBY;
    if (pManager->IsToolTips()) style |= CBRS_TOOLTIPS;
    if (pManager->IsCoolLook()) exStyle = 768;
  }
  if (!palette->CreateEx(exStyle, pParent, style, nID, m_strTitle)) return FALSE;
  if (pManager != nullptr) {
    palette->m_pManager = pManager;
    palette->SetBitmapManager(pManager->GetBitmapManager());
    palette->RecalcButtonSizes();
    // The parent is the page, but the owner is the frame, so what the palette sends to its owner
    // goes there.
    palette->SetOwner(pManager->GetFrameWnd());
  }
  return palette->SetButtons(m_lpIDs, m_nCount);
}

void SECTBBtnGroup::LayoutInRect(const CRect& rect) { GetPalette()->LayoutInRect(rect); }

void SECTBBtnGroup::SetCustomizeMode(DWORD dwMode) {
  // a palette is always in customize mode; leaving drops its selection
  if (dwMode == 0) GetPalette()->ClearSelection(TRUE);
}

IMPLEMENT_DYNAMIC(SECToolBarCmdPage, CPropertyPage)

BEGIN_MESSAGE_MAP(SECToolBarCmdPage, CPropertyPage)
ON_LBN_SELCHANGE(IDC_SEC_TOOLBAR_LIST, OnSelChange)
ON_REGISTERED_MESSAGE(g_msgBarNotify, OnBarNotify)
ON_REGISTERED_MESSAGE(g_msgStyleChanging, OnStyleChanging)
END_MESSAGE_MAP()

SECToolBarCmdPage::SECToolBarCmdPage(UINT nIDTemplate, UINT nIDCaption) {
  SECControlsResources();
  Construct(nIDTemplate, nIDCaption);
}

SECToolBarCmdPage::~SECToolBarCmdPage() {
  if (m_pManager != nullptr) {
    m_pManager->UnregisterPage(this);
    m_pManager->SetCustomizeDialog(nullptr);
    // A palette may be the manager's selected toolbar. That pointer has to be cleared before the
    // groups, and the palettes with them, are deleted below.
    for (SECBtnGroup* g : m_groups)
      if (auto* tb = dynamic_cast<SECTBBtnGroup*>(g))
        if (m_pManager->GetSelectedToolBar() == tb->GetPalette()) m_pManager->SetSelectedToolBar(nullptr);
  }
  for (SECBtnGroup* g : m_groups) delete g;
}

void SECToolBarCmdPage::SetManager(SECToolBarManager* pManager) {
  m_pManager = pManager;
  // Registers before the window exists; NotifyPages passes over pages without one.
  pManager->RegisterPage(this);
}

void SECToolBarCmdPage::DefineBtnGroup(LPCTSTR lpszTitle, int nCount, const UINT* lpIDs) {
  // The page owns the group and deletes it in its destructor. Groups must be defined before the
  // page is first shown, because OnInitDialog creates the palettes and the list rows.
  m_groups.push_back(new SECTBBtnGroup(lpszTitle, nCount, lpIDs));
}

// Null covers both an index out of range and a group that is not a toolbar group, so callers test
// the result.
SECCustomizeToolBar* SECToolBarCmdPage::GetPalette(int nGroup) const {
  if (nGroup < 0 || nGroup >= (int)m_groups.size()) return nullptr;
  auto* g = dynamic_cast<SECTBBtnGroup*>(m_groups[(size_t)nGroup]);
  return g != nullptr ? g->GetPalette() : nullptr;
}

BOOL SECToolBarCmdPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CRect rect;
  CWnd* group = GetDlgItem(IDC_SEC_BTN_GROUP);
  group->GetWindowRect(&rect);
  group->ModifyStyle(0, WS_CLIPSIBLINGS);  // the palettes lie on it
  ScreenToClient(&rect);
  // a margin of 6 x 8 dialog units in the page's font
  int cxChar = LOWORD(::GetDialogBaseUnits()), cyChar = HIWORD(::GetDialogBaseUnits());
  if (CFont* font = GetFont()) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const CSize ext = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
    // The mean width of the 52 letters, rounded to nearest: 340 pixels give 366 / 52 = 7, where
    // plain division would give 6.
    cxChar = (ext.cx + 26) / 52;
    cyChar = tm.tmHeight + tm.tmExternalLeading;
    // The old font goes back before the device context is released, as the page's font must not
    // stay selected in it.
    dc.SelectObject(old);
  }
  // A horizontal dialog unit is a quarter of the mean character width and a vertical one an eighth
  // of the height. A 6 by 13 font gives dx = 9 and dy = 13, so the rectangle shrinks by 4 on the
  // left and right and by 13 above and below.
  const int dx = 6 * cxChar / 4, dy = 8 * cyChar / 8;
  rect.DeflateRect(dx / 2, dy);
  UINT id = SEC_IDW_USER_TOOLBAR_LAST;
  // Palette ids count down from the top of the user range and jump over the dock bars' ids, while
  // CreateNewToolBar counts up from the bottom. That keeps the two apart, which OnBarNotify needs
  // to tell them by id.
  for (size_t i = 0; i < m_groups.size(); ++i) {
    while (id >= AFX_IDW_DOCKBAR_TOP && id <= SEC_IDW_DOCKBAR_FLOAT) --id;
    SECBtnGroup* g = m_groups[i];
    if (!g->Create(this, m_pManager, id--)) return FALSE;
    // above the group box it sits in
    ::SetWindowPos(g->m_pWnd->m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOACTIVATE | SWP_FRAMECHANGED);
    g->LayoutInRect(rect);
    if (i > 0) g->m_pWnd->ShowWindow(SW_HIDE);
    // Rows are added in group order, because OnSelChange uses the row number as the group's index.
    // The list must therefore not be sorted.
    SendDlgItemMessage(IDC_SEC_TOOLBAR_LIST, LB_ADDSTRING, 0, (LPARAM)(LPCTSTR)g->m_strTitle);
  }
  SendDlgItemMessage(IDC_SEC_TOOLBAR_LIST, LB_SETCURSEL, 0);
  m_nCurGroup = m_groups.empty() ? -1 : 0;
  return TRUE;
}

void SECToolBarCmdPage::ShowGroup(int nGroup) {
  // The group being left drops its selection before it is hidden.
  if (m_nCurGroup >= 0 && m_nCurGroup < (int)m_groups.size()) m_groups[(size_t)m_nCurGroup]->SetCustomizeMode(0);
  for (size_t i = 0; i < m_groups.size(); ++i) m_groups[i]->m_pWnd->ShowWindow((int)i == nGroup ? SW_SHOW : SW_HIDE);
  // With nothing selected the list reports -1: all palettes are then hidden and no group is
  // current.
  m_nCurGroup = nGroup;
  if (nGroup >= 0 && nGroup < (int)m_groups.size()) m_groups[(size_t)nGroup]->SetCustomizeMode(1);
}

void SECToolBarCmdPage::OnSelChange() { ShowGroup((int)SendDlgItemMessage(IDC_SEC_TOOLBAR_LIST, LB_GETCURSEL)); }

LRESULT SECToolBarCmdPage::OnBarNotify(WPARAM wParam, LPARAM lParam) {
  if (lParam != SEC_BARNOTIFY_SELECTION || m_hWnd == nullptr) return 0;
  // The frame's toolbars are searched first; only if none has this id are the palettes tried,
  // which FindToolBar can't find because they belong to the page.
  SECCustomToolBar* bar = m_pManager != nullptr ? m_pManager->FindToolBar((UINT)wParam) : nullptr;
  for (size_t i = 0; bar == nullptr && i < m_groups.size(); ++i)
    if (GetPalette((int)i) != nullptr && (UINT)GetPalette((int)i)->GetDlgCtrlID() == wParam) bar = GetPalette((int)i);
  CString text;
  // Without a bar, a selection or a string for the button, the text stays empty and so clears the
  // old description.
  const int n = bar != nullptr ? bar->GetSelectedIndex() : -1;
  if (n >= 0 && text.LoadString(bar->GetButtonId(n))) {
    // A command string may hold the description and the tip, split by a newline: "Open a
    // file\nOpen" shows as "Open a file".
    const int nl = text.Find('\n');
    if (nl >= 0) text = text.Left(nl);
  }
  SetDlgItemText(IDC_SEC_DESCRIPTION, text);
  return 0;
}

LRESULT SECToolBarCmdPage::OnStyleChanging(WPARAM wParam, LPARAM) {
  for (size_t i = 0; i < m_groups.size(); ++i) {
    SECCustomizeToolBar* palette = GetPalette((int)i);
    if (palette == nullptr) continue;
    if (wParam == 1) palette->RecalcButtonSizes();
    // New bars get these bits at creation, but the palettes are not in the frame's list, so
    // EnableCoolLook doesn't reach them and they are brought into line here.
    if (wParam == 2) {
      if (m_pManager != nullptr && m_pManager->IsCoolLook()) palette->m_dwExStyle |= 0x300;
      else palette->m_dwExStyle &= ~0x300;
    }
    CRect rect;
    palette->GetWindowRect(&rect);
    palette->LayoutInRect(rect);
    palette->Invalidate();
  }
  return 0;
}

BOOL SECToolBarCmdPage::OnSetActive() {
  PageActivated(m_pManager, GetSheet());
  // m_nCurGroup is -1 when no groups are defined, and there is then no palette to switch.
  if (m_nCurGroup >= 0) m_groups[(size_t)m_nCurGroup]->SetCustomizeMode(1);
  return TRUE;
}

BOOL SECToolBarCmdPage::OnKillActive() {
  PageLeft(m_pManager, GetSheet(), FALSE);
  // Drops the palette's selection, so no button stays marked while another page is in front.
  if (m_nCurGroup >= 0) m_groups[(size_t)m_nCurGroup]->SetCustomizeMode(0);
  return CPropertyPage::OnKillActive();
}

void SECToolBarCmdPage::OnReset() {
  PageLeft(m_pManager, GetSheet(), TRUE);
  CPropertyPage::OnReset();
}

// ---- New Toolbar -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECNewToolBar, CDialog)
ON_EN_CHANGE(IDC_SEC_NEW_NAME, OnNameChange)
ON_COMMAND(ID_SEC_HELP, OnHelp)
END_MESSAGE_MAP()

SECNewToolBar::SECNewToolBar(CWnd* pParent) : CDialog(IDD_SEC_NEW_TOOLBAR, pParent) { SECControlsResources(); }

BOOL SECNewToolBar::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  GetDlgItem(IDC_SEC_NEW_NAME)->SendMessage(EM_LIMITTEXT, 126);
  // Sets the OK button for the initial text; with an empty name it starts disabled.
  OnNameChange();
  return TRUE;
}

void SECNewToolBar::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // On OK this copies the field into m_strName, which OnNew reads after DoModal returns.
  DDX_Text(pDX, IDC_SEC_NEW_NAME, m_strName);
}

void SECNewToolBar::OnNameChange() {
  GetDlgItem(IDOK)->EnableWindow(GetDlgItem(IDC_SEC_NEW_NAME)->GetWindowTextLength() > 0);
}

void SECNewToolBar::OnHelp() {
  CWnd* main = AfxGetMainWnd();
  AFX_CMDHANDLERINFO info{};
  // Given a handler record, OnCmdMsg only looks for a handler and does not run it. The command is
  // sent just when the main window has one.
  if (main != nullptr && main->OnCmdMsg(ID_SEC_HELP, CN_COMMAND, nullptr, &info)) {
    main->SendMessage(WM_COMMAND, ID_SEC_HELP);
    return;
  }
  // Otherwise the dialog's own help topic opens, numbered by the resource base plus the template's
  // id.
  if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_RESOURCE + IDD_SEC_NEW_TOOLBAR, HELP_CONTEXT);
}
