// The "KMB2 Tests" dialog.
#include "basiccmdsdlg.h"

#include <platform/msgbox.h>

#include "kmb2_utility.h"
#include "kmb2_utilityview.h"
#include "resource.h"
#include "swutilitydlg.h"

namespace fld = quilex::kmb2::field;

// ---- CColorEdit -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorEdit::CColorEdit() : m_crTextColor(RGB(0, 0, 0)), m_crBkColor(GetSysColor(COLOR_BTNFACE)) {
  // CreatePointFont counts in tenths of a point, so 120 gives 12 points. There is no window yet,
  // so SetBkColor has to hand the font over later.
  m_font.CreatePointFont(120, "MS Sans Serif");
  m_brBkgnd.CreateSolidBrush(m_crBkColor);
}

// The font and the brush are members, and their own destructors release the GDI objects.
CColorEdit::~CColorEdit() = default;

// Answers the colour request that the parent reflects back to the control. The background colour
// covers the cells behind the characters and the brush the rest, so both must come from
// m_crBkColor. The brush stays owned by this object; the caller must not delete it.
HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_crTextColor);
  pDC->SetBkColor(m_crBkColor);
  return m_brBkgnd;
}

// Takes effect in two steps: the new brush is stored here, and the repaint asks CtlColor for it.
// Before the control is bound to a window only the stored colour and brush change.
void CColorEdit::SetBkColor(COLORREF cr) {
  // The font goes out with each colour change, since the constructor had no window to send it to.
  // FALSE skips a redraw because Invalidate below causes one.
  if (m_hWnd) ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)(HFONT)m_font, FALSE);
  m_crBkColor = cr;
  // The old brush must go first: a CBrush holds one GDI handle, and creating over a live one would
  // lose it.
  m_brBkgnd.DeleteObject();
  m_brBkgnd.CreateSolidBrush(cr);
  if (m_hWnd) Invalidate(TRUE);
}

void CColorEdit::ResetColor() { SetBkColor(GetSysColor(COLOR_BTNFACE)); }

// ---- CBasicCmdsDlg ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBasicCmdsDlg, CDialog)
ON_BN_CLICKED(IDC_EXECUTE, OnBnClickedExecute)
ON_BN_CLICKED(IDC_ABORT, OnBnClickedAbort)
ON_BN_CLICKED(IDC_VERBOSE, OnBnClickedVerbose)
ON_CONTROL(CBN_SELCHANGE, IDC_NI_DEVICE_ID, OnCbnSelchangeNiDeviceId)
ON_CONTROL(CBN_EDITCHANGE, IDC_NI_DEVICE_ID, OnCbnEditchangeNiDeviceId)
ON_CONTROL(CBN_SELCHANGE, IDC_DSP_BOARDS, OnCbnSelchangeBoards)
ON_CONTROL(CBN_EDITCHANGE, IDC_DSP_BOARDS, OnCbnEditchangeBoards)
ON_CONTROL(CBN_SELCHANGE, IDC_DSP_MODULES, OnCbnSelchangeModules)
ON_CONTROL(CBN_EDITCHANGE, IDC_DSP_MODULES, OnCbnEditchangeModules)
ON_EN_CHANGE(IDC_ECHO_ADDRESS, OnEnChangeEchoAddress)
ON_EN_CHANGE(IDC_ECHO_DATA, OnEnChangeEchoData)
ON_EN_CHANGE(IDC_START_MODULE, OnEnChangeStartModule)
ON_EN_CHANGE(IDC_END_MODULE, OnEnChangeEndModule)
// After the buttons above: the radio buttons' ids surround theirs.
ON_COMMAND_RANGE(IDC_RADIO_RESET, IDC_RADIO_VERSION, OnAction)
END_MESSAGE_MAP()

CBasicCmdsDlg::CBasicCmdsDlg(CKMB2_UtilityView* pView) : CDialog(IDD_BASICCMDS), m_pView(pView) {
  // The engine base class reports through the CBasicCmdsUi interface, which this same object
  // implements, so from here on its calls can arrive before a window exists. The overrides below
  // therefore check their window or control first.
  SetUi(this);
  // The list position is one less than the device number: index 0 is "Device 1", index 5 is
  // "Device 6".
  for (int d = 1; d <= 6; ++d) {
    CString s;
    s.Format("Device %d", d);
    m_deviceItems.push_back(s);
  }
  // Starts at 0, so here the list position equals the board count: index 3 is "3".
  for (int b = 0; b <= 6; ++b) {
    CString s;
    s.Format("%d", b);
    m_boardItems.push_back(s);
  }
  // Positions 0 and 1 stand for 2 and 4 modules; the handlers pass on the position, not the
  // number.
  m_moduleItems = {"2", "4"};
}

CBasicCmdsDlg::~CBasicCmdsDlg() {
  // Detached before the window goes, so the engine no longer calls into a dialog that is being
  // destroyed.
  SetUi(nullptr);
  if (m_hWnd) DestroyWindow();
}

namespace {
// Binds a control of the template when the dialog has it (a control of a
// class the window system lacks is left out of the dialog).
void Bind(CDataExchange* pDX, int id, CWnd& wnd) {
  // A second data exchange finds the member already bound and leaves it alone. A missing control
  // leaves m_hWnd null, which is why later code tests it before use.
  if (wnd.m_hWnd || !::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id)) return;
  DDX_Control(pDX, id, wnd);
}
}  // namespace

// Ties the control members to the template's controls and moves no values; the texts are read and
// written by id elsewhere.
void CBasicCmdsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
#ifdef KMB2_WITH_COMBO
  Bind(pDX, IDC_NI_DEVICE_ID, m_comboDevice);
  Bind(pDX, IDC_DSP_BOARDS, m_comboBoards);
  Bind(pDX, IDC_DSP_MODULES, m_comboModules);
#endif
  Bind(pDX, IDC_START_MODULE, m_editStartModule);
  Bind(pDX, IDC_END_MODULE, m_editEndModule);
  Bind(pDX, IDC_ECHO_ADDRESS, m_editEchoAddress);
  Bind(pDX, IDC_ECHO_DATA, m_editEchoData);
  Bind(pDX, IDC_RESULT_POWERUP, m_fieldPowerUp);
  Bind(pDX, IDC_RESULT_INITIALIZE, m_fieldInitialize);
  Bind(pDX, IDC_RESULT_UNCONFIGURE, m_fieldUnconfigure);
  Bind(pDX, IDC_RESULT_RESET, m_fieldReset);
  Bind(pDX, IDC_RESULT_DETECT, m_fieldDetect);
  Bind(pDX, IDC_VERSION, m_fieldVersion);
  Bind(pDX, IDC_RESULT_DATABUS, m_fieldDataBus);
  Bind(pDX, IDC_RESULT_ADDRESSBUS, m_fieldAddressBus);
  Bind(pDX, IDC_RESULT_MEMMODULE, m_fieldDevices);
  Bind(pDX, IDC_RESULT_ECHO, m_fieldEcho);
#ifdef KMB2_WITH_PROGRESS
  Bind(pDX, IDC_TESTS_PROGRESS, m_progress);
#endif
  Bind(pDX, IDC_ABORT, m_btnAbort);
  Bind(pDX, IDCANCEL, m_btnClose);
  Bind(pDX, IDC_EXECUTE, m_btnExecute);
  Bind(pDX, IDC_VERBOSE, m_chkVerbose);
}

BOOL CBasicCmdsDlg::OnInitDialog() {
  // The base call runs DoDataExchange, so the combos and the progress bar are bound before they
  // are filled below.
  const BOOL r = CDialog::OnInitDialog();
#ifdef KMB2_WITH_COMBO
  // Keeps the change handlers quiet while the lists are filled; they return at once when the flag
  // is set.
  m_bSettingText = TRUE;
  for (const CString& s : m_deviceItems)
    if (m_comboDevice.m_hWnd) m_comboDevice.AddString(s);
  for (const CString& s : m_boardItems)
    if (m_comboBoards.m_hWnd) m_comboBoards.AddString(s);
  for (const CString& s : m_moduleItems)
    if (m_comboModules.m_hWnd) m_comboModules.AddString(s);
  m_bSettingText = FALSE;
#endif
#ifdef KMB2_WITH_PROGRESS
  if (m_progress.m_hWnd) {
    // Matches SetProgressPos, which passes its percentage on unscaled.
    m_progress.SetRange(0, 100);
    m_progress.SetBkColor(GetSysColor(COLOR_BTNFACE));
  }
#endif
  return r;
}

// Maps the engine's field ids to the coloured edits. Other ids give null, and ShowResult then does
// nothing.
CColorEdit* CBasicCmdsDlg::Field(int id) {
  switch (id) {
    case fld::kResultPowerUp: return &m_fieldPowerUp;
    case fld::kResultInitialize: return &m_fieldInitialize;
    case fld::kResultUnconfigure: return &m_fieldUnconfigure;
    case fld::kResultReset: return &m_fieldReset;
    case fld::kResultDetect: return &m_fieldDetect;
    case fld::kVersion: return &m_fieldVersion;
    case fld::kResultDataBus: return &m_fieldDataBus;
    case fld::kResultAddressBus: return &m_fieldAddressBus;
    case fld::kResultDevices: return &m_fieldDevices;
    case fld::kResultEcho: return &m_fieldEcho;
    default: return nullptr;
  }
}

const std::vector<CString>& CBasicCmdsDlg::ComboItems(int comboId) const {
  // Any id other than the device or board combo yields the module list, so callers must pass one
  // of the three combo ids. The reference points into this dialog and lives as long as it does.
  return comboId == IDC_NI_DEVICE_ID ? m_deviceItems : comboId == IDC_DSP_BOARDS ? m_boardItems : m_moduleItems;
}

void CBasicCmdsDlg::ShowTests(int nCmdShow) {
#ifdef KMB2_WITH_COMBO
  // The first item's length serves for the whole list because its items are equally long: 8
  // characters for "Device 1" to "Device 6", 1 for the boards and the modules.
  if (m_comboDevice.m_hWnd) m_comboDevice.LimitText(m_deviceItems.front().GetLength());
  if (m_comboBoards.m_hWnd) m_comboBoards.LimitText(m_boardItems.front().GetLength());
  if (m_comboModules.m_hWnd) m_comboModules.LimitText(m_moduleItems.front().GetLength());
#endif
  if (m_editEchoAddress.m_hWnd) m_editEchoAddress.LimitText(7);
  if (m_editEchoData.m_hWnd) m_editEchoData.LimitText(6);
  if (m_editStartModule.m_hWnd) m_editStartModule.LimitText(2);
  if (m_editEndModule.m_hWnd) m_editEndModule.LimitText(2);
  ShowWindow(nCmdShow);
  // Runs on every call, also when the dialog was already open, and after ShowWindow so that the
  // outcome appears in a visible dialog.
  DetectDevice();
}

// Returns the outcome of the check as a list index, not a device number. Without a combo, a
// detected device 3 gives index 2, while boards and modules give -1, which their edit handlers
// ignore.
int CBasicCmdsDlg::ValidateComboText(int comboId) {
  // A dialog without its combo control keeps the device it detected.
  if (!m_hWnd || !::GetDlgItem(m_hWnd, comboId)) return comboId == IDC_NI_DEVICE_ID ? m_nDevice - 1 : -1;
  CString text;
  GetDlgItemText(comboId, text);
  // The decision is made from the text and the items alone; the code below only applies it to the
  // combo, so a build without combo support gets the same result.
  const COMBO_CHOICE choice = ValidateComboChoice(ComboItems(comboId), text);
#ifdef KMB2_WITH_COMBO
  CComboBox* combo = comboId == IDC_NI_DEVICE_ID ? &m_comboDevice
                     : comboId == IDC_DSP_BOARDS ? &m_comboBoards
                                                 : &m_comboModules;
  if (combo->m_hWnd) {
    if (choice.dropDown) combo->ShowDropDown(TRUE);
    if (choice.closeUp) combo->ShowDropDown(FALSE);
    if (choice.select >= 0) {
      // Selecting an item changes the edit text, and without the flag that could lead back into
      // the edit handler that called this.
      m_bSettingText = TRUE;
      combo->SetCurSel(choice.select);
      m_bSettingText = FALSE;
    }
  }
#endif
  return choice.result;
}

// ---- what the actions show ----

void CBasicCmdsDlg::ShowResult(int field, Look look) {
  // The field constants double as control ids: the same value picks the member here and goes to
  // SetDlgItemText through SetFieldText, so the two sets of ids must stay equal.
  CColorEdit* f = Field(field);
  if (!f) return;
  switch (look) {
    case LOOK_PLAIN:
    // A running action shares the plain background and is told apart only by its "?".
    case LOOK_RUNNING: f->ResetColor(); break;
    case LOOK_PASSED: f->SetBkColor(RGB(0, 255, 0)); break;
    case LOOK_FAILED: f->SetBkColor(RGB(255, 0, 0)); break;
  }
  // A pass shows green with no text, a failure red with "X"; the plain look also clears whatever
  // text was left.
  SetFieldText(field, look == LOOK_RUNNING ? "?" : look == LOOK_FAILED ? "X" : "");
}

void CBasicCmdsDlg::SetFieldText(int id, const CString& text) {
  if (!m_hWnd) return;
  // SetDlgItemText makes an edit send its change notification before it returns, so the flag need
  // only be set around the call. It is a plain flag, not a counter, so guarded sections must not
  // be nested.
  m_bSettingText = TRUE;
  SetDlgItemText(id, text);
  m_bSettingText = FALSE;
}

void CBasicCmdsDlg::EnableControl(int id, BOOL enable) {
  if (!m_hWnd) return;
  // An id the dialog lacks is passed over, so ActionRunning can go through its whole list.
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

void CBasicCmdsDlg::SelectComboItem(int id, int index) {
#ifdef KMB2_WITH_COMBO
  CComboBox* combo = id == IDC_NI_DEVICE_ID ? &m_comboDevice : id == IDC_DSP_BOARDS ? &m_comboBoards : &m_comboModules;
  if (!combo->m_hWnd) return;
  // Guarded as in SetFieldText, so that a selection made by the engine is not reported back to it
  // as the user's.
  m_bSettingText = TRUE;
  combo->SetCurSel(index);
  m_bSettingText = FALSE;
#else
  // Without the combo control the edit text stands for the selection.
  const auto& items = ComboItems(id);
  // Module index 1 writes "4"; an index outside the list, such as -1, empties the text, as it
  // clears the selection in a real combo.
  SetFieldText(id, index >= 0 && index < (int)items.size() ? items[index] : CString());
#endif
}

void CBasicCmdsDlg::SetProgressPos(UINT percent) {
#ifdef KMB2_WITH_PROGRESS
  if (m_progress.m_hWnd) m_progress.SetPos((int)percent);
#else
  (void)percent;
#endif
}

void CBasicCmdsDlg::SetVerboseCheck(BOOL checked) {
  if (m_hWnd) CheckDlgButton(IDC_VERBOSE, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CBasicCmdsDlg::ActionRunning(BOOL running) {
  // The report's message pumping keeps the windows alive while a test runs;
  // the main frame and the download dialog take no input meanwhile, so the
  // report, this dialog and the port cannot go away under the test.
  quilex::kmb2::SetActionRunning(running);
  // Nor does the dialog take a new action, device, board count, module range
  // or echo value while one runs: the running loop reads them.  Abort stays live.
  for (int id : {IDC_RADIO_POWERUP, IDC_RADIO_INITIALIZE, IDC_RADIO_UNCONFIGURE, IDC_RADIO_RESET, IDC_RADIO_DETECT,
                 IDC_RADIO_VERSION, IDC_RADIO_SCAN, IDC_RADIO_DATABUS, IDC_RADIO_ADDRESSBUS, IDC_RADIO_MEMMODULE,
                 IDC_RADIO_ECHO, IDC_NI_DEVICE_ID, IDC_DSP_BOARDS, IDC_DSP_MODULES, IDC_START_MODULE, IDC_END_MODULE,
                 IDC_ECHO_ADDRESS, IDC_ECHO_DATA})
    EnableControl(id, !running);
  // Each call with TRUE needs a later one with FALSE, on every way out of an action, or the main
  // frame stays disabled.
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->EnableWindow(!running);
  // The view is optional in the constructor, and the download dialog has no window until it is
  // first opened.
  if (m_pView && m_pView->m_pSwUtilityDlg && m_pView->m_pSwUtilityDlg->m_hWnd)
    m_pView->m_pSwUtilityDlg->EnableWindow(!running);
}

// ---- handlers ----

void CBasicCmdsDlg::OnAction(UINT nID) {
  // The command range also spans ids that are not radio buttons; those end in the default case and
  // do nothing.
  switch (nID) {
    case IDC_RADIO_INITIALIZE: SelectAction(ACTION_INITIALIZE); break;
    case IDC_RADIO_UNCONFIGURE: SelectAction(ACTION_UNCONFIGURE); break;
    case IDC_RADIO_POWERUP: SelectAction(ACTION_POWERUP); break;
    case IDC_RADIO_RESET: SelectAction(ACTION_RESET); break;
    case IDC_RADIO_ECHO: SelectAction(ACTION_ECHO); break;
    case IDC_RADIO_DATABUS: SelectAction(ACTION_DATA_BUS); break;
    case IDC_RADIO_ADDRESSBUS: SelectAction(ACTION_ADDRESS_BUS); break;
    case IDC_RADIO_MEMMODULE: SelectAction(ACTION_DEVICES); break;
    case IDC_RADIO_DETECT: SelectAction(ACTION_DETECT); break;
    case IDC_RADIO_VERSION: SelectAction(ACTION_VERSION); break;
    case IDC_RADIO_SCAN: SelectAction(ACTION_SCAN); break;
    default: break;
  }
}

// Checks the device text again at the click, so the action starts with what the combo shows now,
// given as a list index.
void CBasicCmdsDlg::OnBnClickedExecute() { Execute(ValidateComboText(IDC_NI_DEVICE_ID)); }

void CBasicCmdsDlg::OnBnClickedAbort() { Abort(); }

// Carries the box's state to the engine; SetVerboseCheck is the opposite direction.
void CBasicCmdsDlg::OnBnClickedVerbose() { SetVerbose(IsDlgButtonChecked(IDC_VERBOSE) == BST_CHECKED); }

// Also reached from Esc and the close box, through OnCancel.
void CBasicCmdsDlg::OnBnClickedClose() {
  if (IsActionRunning()) return;  // Close is disabled while an action runs; Esc too
  if (AfxMessageBox("Are you sure you want to quit Command Testing?", MB_YESNO) != IDYES) return;
  // The engine ends its session before the dialog is dismissed; any answer but Yes leaves both as
  // they are.
  CloseTests();
  EndDialog(IDCANCEL);
}

void CBasicCmdsDlg::OnCbnSelchangeNiDeviceId() {
#ifdef KMB2_WITH_COMBO
  if (!m_bSettingText) OnDeviceSelected(m_comboDevice.GetCurSel());
#endif
}
void CBasicCmdsDlg::OnCbnEditchangeNiDeviceId() {
  // Unlike the board and module handlers, this one passes the result on even when it is -1, so
  // OnDeviceEdited has to cope with it.
  if (!m_bSettingText) OnDeviceEdited(ValidateComboText(IDC_NI_DEVICE_ID));
}
void CBasicCmdsDlg::OnCbnSelchangeBoards() {
#ifdef KMB2_WITH_COMBO
  if (!m_bSettingText) OnBoardsSelected(m_comboBoards.GetCurSel());
#endif
}
void CBasicCmdsDlg::OnCbnEditchangeBoards() {
  if (m_bSettingText) return;
  const int r = ValidateComboText(IDC_DSP_BOARDS);
  // With -1 the engine is not called and keeps the count it had, for instance while the text is
  // half typed.
  if (r != -1) OnBoardsSelected(r);
}
void CBasicCmdsDlg::OnCbnSelchangeModules() {
#ifdef KMB2_WITH_COMBO
  if (!m_bSettingText) OnModulesSelected(m_comboModules.GetCurSel());
#endif
}
void CBasicCmdsDlg::OnCbnEditchangeModules() {
  if (m_bSettingText) return;
  const int r = ValidateComboText(IDC_DSP_MODULES);
  // Same rule as for the boards: -1 leaves the engine's module choice unchanged.
  if (r != -1) OnModulesSelected(r);
}

void CBasicCmdsDlg::OnEnChangeEchoAddress() {
  // Text written by SetFieldText stops here; only the user's typing reaches the engine, as raw
  // text that it has to interpret itself. The three handlers below work the same way.
  if (m_bSettingText) return;
  CString t;
  GetDlgItemText(IDC_ECHO_ADDRESS, t);
  OnEchoAddressChanged(t);
}
void CBasicCmdsDlg::OnEnChangeEchoData() {
  if (m_bSettingText) return;
  CString t;
  GetDlgItemText(IDC_ECHO_DATA, t);
  OnEchoDataChanged(t);
}
void CBasicCmdsDlg::OnEnChangeStartModule() {
  if (m_bSettingText) return;
  CString t;
  GetDlgItemText(IDC_START_MODULE, t);
  OnStartModuleChanged(t);
}
void CBasicCmdsDlg::OnEnChangeEndModule() {
  if (m_bSettingText) return;
  CString t;
  GetDlgItemText(IDC_END_MODULE, t);
  OnEndModuleChanged(t);
}
