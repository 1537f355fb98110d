// The main dialog: connection state, commands, paging, layout, and the seam
// through which the engine and its worker reach the windows.
#include <mox/MoxDlg.h>

#include <platform/msgbox.h>
#include <platform/resources.h>

#include "../../resources/mox/resource.h"

using namespace quilex::mox;

namespace {

// The state of one item of the dialog's menu, enabled by position.
class MenuItemCmdUI : public CCmdUI {
 public:
  // Works by position because an item that opens a submenu has no ID of its own. m_bEnableChanged
  // tells CCmdUI that a handler has set the state.
  void Enable(BOOL bOn) override {
    if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(LPCTSTR) override {}
};

}  // namespace

// Buttons and menu items have separate IDs but share handlers. The update range at the end relies
// on the menu IDs lying between ID_FILE_EXITMOX and ID_COMMANDS_RESETDEFAULTS, and OnCommand tests
// the same range.
BEGIN_MESSAGE_MAP(MoxDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_MOX_GRIDREPAINT, OnGridRepaint)
ON_MESSAGE(WM_MOX_WORKERENDED, OnWorkerEnded)
ON_BN_CLICKED(IDC_CONNECT, OnConnect)
ON_COMMAND(ID_COMMANDS_CONNECT, OnConnect)
ON_BN_CLICKED(IDC_RESET, OnResetAverages)
ON_COMMAND(ID_COMMANDS_RESET, OnResetAverages)
ON_BN_CLICKED(IDC_FREEZE, OnFreeze)
ON_COMMAND(ID_COMMANDS_FREEZE, OnFreeze)
ON_BN_CLICKED(IDC_UP, OnPageUp)
ON_COMMAND(ID_COMMANDS_PREVCHANS, OnPageUp)
ON_BN_CLICKED(IDC_DOWN, OnPageDown)
ON_COMMAND(ID_COMMANDS_NEXTCHANS, OnPageDown)
ON_BN_CLICKED(IDC_MORECHANS, OnMoreChans)
ON_COMMAND(ID_COMMANDS_MORECHANS, OnMoreChans)
ON_BN_CLICKED(IDC_LESSCHANS, OnLessChans)
ON_COMMAND(ID_COMMANDS_LESSCHANS, OnLessChans)
ON_BN_CLICKED(IDC_OPTIONS, OnOptions)
ON_COMMAND(ID_COMMANDS_OPTIONS, OnOptions)
ON_COMMAND(ID_COMMANDS_RESETDEFAULTS, OnResetDefaults)
ON_COMMAND(ID_FILE_EXITMOX, OnExit)
ON_BN_CLICKED(IDC_FAST, OnFast)
ON_BN_CLICKED(IDC_SLOW, OnSlow)
ON_BN_CLICKED(IDC_CONTCHANS, OnContinuousChans)
ON_BN_CLICKED(IDC_TRIGCHANS, OnTriggerChans)
ON_BN_CLICKED(IDC_SPIKETRIG, OnSpikeTriggered)
ON_BN_CLICKED(IDC_EVENTTRIG, OnEventTriggered)
ON_BN_CLICKED(IDC_GLOBALAVG, OnGlobalAvg)
ON_STN_CLICKED(IDC_GRID, OnGridClicked)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_EXITMOX, ID_COMMANDS_RESETDEFAULTS, OnUpdateCommand)
END_MESSAGE_MAP()

MoxDlg::MoxDlg(ServerLink& link, CWnd* pParent) : CDialog(IDD_MOX_DIALOG, pParent) {
  RegisterResources();
  m_pEngine = std::make_unique<MoxEngine>(link, *this);
}

MoxDlg::~MoxDlg() {
  // The worker goes before the windows it draws into.
  m_pEngine.reset();
}

const char* MoxDlg::RegistryKey() const {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszRegistryKey ? app->m_pszRegistryKey : "Quilex Inc";
}

// Without a registry key both names fall back together, so the application's profile name is not
// paired with the default key.
const char* MoxDlg::ProfileName() const {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszRegistryKey && app->m_pszProfileName ? app->m_pszProfileName : "Mox";
}

BOOL MoxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // RequestGridRepaint compares against this to tell the UI thread from the worker.
  m_nUiThread = GetCurrentThreadId();
  MoxApp::s_hDlgWnd = m_hWnd;

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_pMenu = GetMenu();

  // Settings come before the server event is opened. If opening fails, the strip and grid stay
  // unattached and m_bInitDone is not set, so OnSize leaves the layout alone and the view calls
  // that test m_hWnd do nothing.
  m_pEngine->InitSettings(RegistryKey(), ProfileName());
  if (m_pEngine->OpenServerEvent()) {
    m_strip.SubclassDlgItem(IDC_STRIP, this);
    m_strip.m_pDlg = this;
    m_grid.SubclassDlgItem(IDC_GRID, this);
    m_grid.m_pDlg = this;
    m_bInitDone = 1;
  }
  return TRUE;
}

// ---- the engine's view ----------------------------------------------------------------------

void MoxDlg::ShowMessage(const CString& text) { AfxMessageBox(text); }
void MoxDlg::PostClose() { PostMessage(WM_CLOSE); }

void MoxDlg::EnableItem(int id, bool enable) {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}
void MoxDlg::SetItemText(int id, const CString& text) { SetDlgItemText(id, text); }
CString MoxDlg::GetItemText(int id) {
  CString s;
  GetDlgItemText(id, s);
  return s;
}
void MoxDlg::CheckItem(int id, bool check) { CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED); }

// On the UI thread the grid is painted before this returns. From another thread at most one
// message is pending: if the worker asks fifty times before the UI thread gets to it, one repaint
// follows and shows the latest state.
void MoxDlg::RequestGridRepaint() {
  if (!m_grid.m_hWnd) return;
  if (GetCurrentThreadId() == m_nUiThread) {
    m_grid.Invalidate(FALSE);
    m_grid.UpdateWindow();
  } else if (!m_bGridPosted.exchange(true)) {
    // The worker only asks; the UI thread paints when it gets to it.
    ::PostMessage(m_hWnd, WM_MOX_GRIDREPAINT, 0, 0);
  }
}

LRESULT MoxDlg::OnGridRepaint(WPARAM, LPARAM) {
  // Cleared before painting, so that a request arriving during the paint posts a new message;
  // cleared afterwards, it would be lost.
  m_bGridPosted = false;
  if (m_grid.m_hWnd) {
    m_grid.Invalidate(FALSE);
    m_grid.UpdateWindow();
  }
  return 0;
}

void MoxDlg::StripRestart() {
  if (m_strip.m_hWnd) m_strip.Restart();
}
void MoxDlg::StripBlock(uint32_t stamp, const int16_t* samples, int count) {
  if (m_strip.m_hWnd) m_strip.DrawBlock(stamp, samples, count);
}
void MoxDlg::StripTick(uint32_t stamp, int colour) {
  if (m_strip.m_hWnd) m_strip.DrawTick(stamp, colour >= 0 && colour < 4 ? colour : -1);
}

void MoxDlg::SignalDone() {
  std::lock_guard<std::mutex> lock(m_signalLock);
  ++m_nSignals;
  m_signalCv.notify_all();
}

// Waits for the running total, not for n more: after three signals WaitSignals(3) returns at once
// and WaitSignals(4) waits for another. The count is kept under the lock, so a signal given before
// the wait is not missed. False means that 30 seconds passed without reaching n.
bool MoxDlg::WaitSignals(int n) {
  std::unique_lock<std::mutex> lock(m_signalLock);
  return m_signalCv.wait_for(lock, std::chrono::seconds(30), [&] { return m_nSignals >= n; });
}

int MoxDlg::Signals() {
  std::lock_guard<std::mutex> lock(m_signalLock);
  return m_nSignals;
}

// Posted, not sent: a send would hold the worker until the UI thread answered, and that thread may
// be waiting to join it in OnDestroy.
void MoxDlg::WorkerEnded() { ::PostMessage(m_hWnd, WM_MOX_WORKERENDED, 0, 0); }

LRESULT MoxDlg::OnWorkerEnded(WPARAM, LPARAM) {
  m_pEngine->OnWorkerEnded();
  return 0;
}

// ---- window messages ------------------------------------------------------------------------

void MoxDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before the
  // compare.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CDialog about(IDD_ABOUTBOX, this);
    about.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void MoxDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON), cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    ::DrawIcon(dc.GetSafeHdc(), (rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR MoxDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void MoxDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Sizes can arrive while the dialog is still being created, before the strip and grid are
  // attached; a minimised size would shrink both to nothing.
  if (!m_bInitDone || nType == SIZE_MINIMIZED) return;
  CRect w;
  GetWindowRect(&w);
  const int W = w.Width(), H = w.Height();
  // Margins are measured from the outer window, frame included: a window 800 by 600 gives a grid
  // 737 wide and 281 high. The max stops negative sizes in a small window.
  m_grid.MoveWindow(48, 267, std::max(0, W - 15 - 48), std::max(0, H - 52 - 267));
  // Follows MoveWindow because the new buffer takes its size from the grid's client area.
  m_grid.RenewBuffer();
  m_grid.Invalidate(TRUE);
  m_strip.MoveWindow(48, 112, std::max(0, W - 15 - 48), 258 - 112);
  m_strip.Resized();
  m_strip.Invalidate(TRUE);
}

void MoxDlg::OnDestroy() {
  // Stops a running averaging (joining the worker), closes the client, saves
  // the settings: all of them or none, and a failure is told.
  {
    quilex::framework::SettingsGroup group("Mox's settings");
    m_pEngine->OnDestroy(RegistryKey(), ProfileName());
    group.Commit();
  }
  // Otherwise MoxApp's message filter would go on translating keys for a destroyed window.
  if (MoxApp::s_hDlgWnd == m_hWnd) MoxApp::s_hDlgWnd = nullptr;
  CDialog::OnDestroy();
}

void MoxDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  (void)nIndex;
  if (bSysMenu || !pPopupMenu) return;
  MenuItemCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = UINT(pPopupMenu->GetMenuItemCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pPopupMenu->GetMenuItemID(int(state.m_nIndex));
    if (state.m_nID == 0) continue;  // a separator
    state.m_pSubMenu = nullptr;
    if (state.m_nID == UINT(-1)) {
      // An item that opens a submenu follows the submenu's first item.
      CMenu* sub = pPopupMenu->GetSubMenu(int(state.m_nIndex));
      if (!sub || sub->GetMenuItemCount() == 0) continue;
      state.m_nID = sub->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;
      state.m_pSubMenu = sub;
    }
    // Sends the item through the message map to OnUpdateCommand; FALSE leaves items without a
    // handler as they are.
    state.DoUpdate(this, FALSE);
  }
}

void MoxDlg::OnUpdateCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pEngine->CommandEnabled(int(pCmdUI->m_nID))); }

BOOL MoxDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A menu item or key whose update rule says disabled is ignored.
  const UINT id = LOWORD(wParam);
  // A zero lParam marks a menu item or accelerator; a control sends its window handle there, so
  // buttons are not stopped here.
  if (lParam == 0 && id >= ID_FILE_EXITMOX && id <= ID_COMMANDS_RESETDEFAULTS && !m_pEngine->CommandEnabled(int(id)))
    return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

// ---- commands -------------------------------------------------------------------------------

void MoxDlg::OnConnect() {
  // The state is compared before and after because OnConnect need not change it. Just the step
  // from 2 to 3, where averaging starts, sets the grid's running flag, and a frozen engine leaves
  // it at 0.
  const int before = m_pEngine->State();
  m_pEngine->OnConnect();
  if (before == 2 && m_pEngine->State() == 3) m_grid.m_bRunning = m_pEngine->Frozen() ? 0 : 1;
}

void MoxDlg::OnFast() { m_strip.SetSpeed(m_strip.m_fSpeed * 2.0f); }

void MoxDlg::OnSlow() { m_strip.SetSpeed(m_strip.m_fSpeed / 2.0f); }

void MoxDlg::OnResetAverages() { m_pEngine->ResetAverages(); }

void MoxDlg::OnFreeze() {
  m_pEngine->OnFreeze();
  m_grid.m_bRunning = m_pEngine->Frozen() ? 0 : 1;
}

void MoxDlg::OnPageUp() { m_pEngine->OnPageUp(); }
void MoxDlg::OnPageDown() { m_pEngine->OnPageDown(); }
void MoxDlg::OnMoreChans() { m_pEngine->OnMoreRows(); }
void MoxDlg::OnLessChans() { m_pEngine->OnFewerRows(); }

void MoxDlg::OnOptions() {
  if (m_pEngine->State() == 3) return;  // not while averaging runs
  OptionsDlg dlg(this);
  dlg.From(m_pEngine->Settings());
  if (dlg.DoModal() != IDOK) return;
  // Starts from the engine's current settings, so a field that To does not write keeps its value.
  // Cancel has returned before this and changes nothing.
  MoxSettings s = m_pEngine->Settings();
  dlg.To(s);
  m_pEngine->ApplyOptions(s);
}

void MoxDlg::OnResetDefaults() { m_pEngine->OnResetDefaults(); }

// Leaves by the same route as the OK command, once this menu command has been handled.
void MoxDlg::OnExit() { PostMessage(WM_COMMAND, IDOK, 0); }

void MoxDlg::ChannelDialog(bool triggers) {
  if (m_pEngine->State() == 3) return;
  CChanDlg dlg(this, triggers);
  if (dlg.DoModal() != IDOK) return;
  m_pEngine->OnChanDlgOk(triggers, dlg.m_selected);
  m_grid.Invalidate(FALSE);
}

void MoxDlg::OnContinuousChans() { ChannelDialog(false); }
void MoxDlg::OnTriggerChans() { ChannelDialog(true); }
void MoxDlg::OnSpikeTriggered() { m_pEngine->OnSpikeTriggered(); }
void MoxDlg::OnEventTriggered() { m_pEngine->OnEventTriggered(); }
void MoxDlg::OnGlobalAvg() { m_pEngine->OnGlobalAvg(); }

// Paints at once, after Grid::OnLButtonDown has passed the click to the engine.
void MoxDlg::OnGridClicked() {
  if (!m_grid.m_hWnd) return;
  m_grid.Invalidate(FALSE);
  m_grid.UpdateWindow();
}
