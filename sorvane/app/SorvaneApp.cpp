/*
 * Brings the application up, opens configurations and view frames, and shuts everything down
 * again. Start-up runs in a fixed order: settings first, then handlers and templates, the main
 * frame, and last the command line or the auto-load file. A configuration is checked before the
 * framework opens it, and the checked text waits with its path until it is taken once. The
 * document templates carry captions and window rectangles over when a frame changes between docked
 * and MDI child. Messages from other threads are passed to the main window's thread.
 */
#include "SorvaneApp.h"

#include "ChildFrm.h"

#include "AppDialogs.h"
#include "MainFrm.h"
#include "SorvaneDoc.h"
#include "ZylView.h"
#include "resource.h"

#include <grid/gxstate.h>
#include <sorvane/clock.h>
#include <sorvane/logger.h>

#include <platform/backend.h>
#include <platform/debug.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/views.h>
#include <platform/mbstring.h>

#include <unistd.h>

#include <strings.h>

#include <climits>

extern "C" bool quilex_resources_sorvane_ui_sorvane();

namespace quilex::sorvane {
void BindQuilClient();
}

IMPLEMENT_DYNAMIC(CZylMultiDocTemplate, SECMultiDocTemplate)

CRuntimeClass* CZylMultiDocTemplate::DockedFrameClass() { return RUNTIME_CLASS(CDockedChildFrame); }

namespace {
CString CaptionOf(CFrameWnd* frame) {
  CString text;
  if (frame) frame->GetWindowText(text);
  return text;
}
CFrameWnd* WithCaption(CFrameWnd* frame, const CString& text) {
  // A failed conversion gives a null frame and an untitled one gives empty text; neither is
  // touched.
  if (frame && !text.IsEmpty()) frame->SetWindowText(text);
  return frame;
}
}  // namespace

CFrameWnd* CZylMultiDocTemplate::ConvertToDockableEx(CFrameWnd* pFrame, UINT nDockBarID, const SECDockPos* pPos,
                                                     const SECDockSize* pSize) {
  // Read before the conversion, because the title has to be put on the frame that comes back,
  // which need not be the one passed in.
  const CString text = CaptionOf(pFrame);
  return WithCaption(SECMultiDocTemplate::ConvertToDockableEx(pFrame, nDockBarID, pPos, pSize), text);
}

CFrameWnd* CZylMultiDocTemplate::ConvertToMDIChild(CFrameWnd* pFrame) {
  const CString text = CaptionOf(pFrame);
  return WithCaption(SECMultiDocTemplate::ConvertToMDIChild(pFrame), text);
}

// The view remembers one rectangle for each state. The rectangle of the state being left is
// stored, then the one of the state being entered is applied, so toggling twice returns the frame
// to its earlier place.
CFrameWnd* CZylMultiDocTemplate::ToggleDocking(CFrameWnd* pFrame) {
  if (!pFrame) return nullptr;
  CZylView* view = dynamic_cast<CZylView*>(pFrame->GetActiveView());
  CRect rect;
  pFrame->GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, while MoveWindow places a child window in its
  // parent's, so the rectangle is converted before it is stored.
  if (CWnd* parent = pFrame->GetParent()) parent->ScreenToClient(&rect);
  CFrameWnd* converted;
  CRect target;
  if (IsDockableFrame(pFrame)) {
    if (view) view->m_rectDocked = rect;
    converted = ConvertToMDIChild(pFrame);
    if (view) target = view->m_rectMDIChild;
  } else {
    if (view) view->m_rectMDIChild = rect;
    converted = ConvertToDockable(pFrame);
    if (view) target = view->m_rectDocked;
  }
  // Equal left and right edges mean no rectangle was stored for this state yet; the frame then
  // stays where the conversion put it.
  if (converted && target.left != target.right)
    converted->MoveWindow(target.left, target.top, target.Width(), target.Height());
  return converted;
}

void CZylMultiDocTemplate::SetCaptionButtonStyle(CFrameWnd* pFrame, int nStyle) {
  // The two lowest style bits are forced on and the rest pass through: 4 becomes 7.
  SECMultiDocTemplate::SetCaptionButtonStyle(pFrame, nStyle | 3);
}

BEGIN_MESSAGE_MAP(CSorvaneApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

namespace {
constexpr const char* kGeneral = "General";
}

CSorvaneApp::CSorvaneApp() : CWinApp("Sorvane") {
  quilex_resources_sorvane_ui_sorvane();
  quilex::sorvane::QueryWallClockFrequency();
  m_dResetTime.store(quilex::sorvane::WallClockSeconds());
}

CSorvaneApp::~CSorvaneApp() {
  // Covers an application object destroyed without ExitInstance having saved.
  if (!m_bSettingsSaved) SaveSettings();
}

// ---------------------------------------------------------------------------
// Settings

// The four values as one save left them.
void CSorvaneApp::LoadSettings() {
  quilex::ProfileReadTransaction read;
  m_strDataDir = (const char*)GetProfileString(kGeneral, "DataDir", "C:\\Quilex\\Data");
  m_bAutoLoad = GetProfileInt(kGeneral, "AutoLoadFile", 0) != 0;
  m_strAutoLoadFileName = GetProfileString(kGeneral, "AutoLoadFileName", "");
  m_bHasRunBefore = GetProfileInt(kGeneral, "HasRunBefore", 0) != 0;
}

// The four values are saved together or not at all; a failure is told.
void CSorvaneApp::SaveSettings() {
  quilex::framework::SettingsGroup group("Sorvane's settings");
  WriteProfileString(kGeneral, "DataDir", m_strDataDir.c_str());
  WriteProfileInt(kGeneral, "AutoLoadFile", m_bAutoLoad ? 1 : 0);
  WriteProfileString(kGeneral, "AutoLoadFileName", m_strAutoLoadFileName);
  // Written as 1 whatever the member holds, so the next start after a committed save no longer
  // reads the default 0.
  WriteProfileInt(kGeneral, "HasRunBefore", 1);
  group.Commit();
  // Set whatever came of the commit, so the destructor does not try a second time.
  m_bSettingsSaved = true;
}

// ---------------------------------------------------------------------------
// Start-up

BOOL CSorvaneApp::InitInstance() {
  using namespace quilex::sorvane;
  g_logger.SetEnabled(false);
  LOG_SOURCE();
  g_logger.Log("App starting");

  // The program's folder, with a trailing separator.
  char path[1024] = {};
  // readlink adds no terminator, so the string is built from the returned length. A failure gives
  // -1 and ends as "./"; "/opt/sorvane/bin/app" gives "/opt/sorvane/bin/".
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string dir = n > 0 ? std::string(path, size_t(n)) : std::string();
  const size_t cut = dir.find_last_of('/');
  dir = cut == std::string::npos ? std::string("./") : dir.substr(0, cut + 1);
  m_strProgramDir = dir.c_str();

  // The grid library before any table view exists.
  InitGridLibrary(2048, 0, 0);
  SetGridGlobalFlags(1, 2, 1);

  CWinApp::InitInstance();
  AfxOleInit();
  AfxEnableControlContainer();
  // Decides where the profile values are kept, so it must come before both loads below.
  SetRegistryKey("Quilex Inc");
  LoadStdProfileSettings(4);
  LoadSettings();

  // The framework's save question and file dialog are the program's own
  // message box and file dialog (answered by the desktop, or by nobody).
  quilex::framework::SetMessageBoxHandler([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
  quilex::framework::SetFileDialogHandler([](CString& name, BOOL bOpen, LPCTSTR title, CDocTemplate*) -> BOOL {
    CFileDialog dlg(bOpen, "sva", name, OFN_HIDEREADONLY | (bOpen ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                    "Tuning Curve Configuration Files (*.sva)|*.sva|All Files (*.*)|*.*||", AfxGetMainWnd());
    if (title && *title) dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return FALSE;
    name = dlg.GetPathName();
    return TRUE;
  });
  BindQuilClient();
  SetMessageSink([this](const std::string& text) { SorvaneMessage(text); });
  m_fnChooseReplayFile = [this](std::string& file) { return ChooseReplayFile(file); };

  CreateTemplates();

  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, 0xCF8000)) {
    delete frame;
    return FALSE;
  }
  // Set before any file is opened, since messages and file dialogs use the main window.
  m_pMainWnd = frame;
  SetHintWindow(frame->m_hWnd);

  CSorvaneCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // Auto-load replaces only the plain start with a new document; any other shell command, such as
  // opening a named file, goes before it.
  if (m_bAutoLoad && cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew && !m_strAutoLoadFileName.IsEmpty()) {
    OpenDocumentFile(m_strAutoLoadFileName);
    // A file that could not be opened still leaves the user with a new document.
    if (!GetDocument()) OnFileNew();
  } else if (!ProcessShellCommand(cmdInfo)) {
    return FALSE;
  }

  frame->ShowWindow(m_nCmdShow);
  frame->UpdateWindow();
  // Posted rather than sent, so both commands wait for the message loop. The wizard's is queued
  // ahead of the connect command.
  if (IsFirstRun()) frame->PostMessage(WM_COMMAND, ID_FILE_SETUPWIZARD);
  if (cmdInfo.m_bConnect) frame->PostMessage(WM_COMMAND, ID_DATASOURCE_CONNECT);
  return TRUE;
}

void CSorvaneCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag && ::_stricmp(pszParam, "Connect") == 0) m_bConnect = true;
  else CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

// ---------------------------------------------------------------------------
// Documents and view frames

CDocument* CSorvaneApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  // The user is asked about unsaved changes before anything else; a refusal leaves the open
  // document as it is.
  if (!SaveAllModified()) return nullptr;
  CSorvaneDoc* doc = GetDocument();
  // the open configuration's own file only brings it forward
  const bool own = doc && lpszFileName && doc->GetPathName() == CString(lpszFileName);
  if (doc && lpszFileName && !own) {
    std::string text, error;
    bool checked;
    {
      CWaitCursor wait;
      // Checked before the framework's open begins, so a bad file is reported while the current
      // configuration is still in place. The inner block ends the wait cursor before that report.
      checked = doc->CheckConfiguration(lpszFileName, text, error);
    }
    if (!checked) {
      ReportConfigurationFailure(false, error);
      return nullptr;
    }
    // Path and text are kept together so that the load can use the very text that passed the
    // check.
    m_strCheckedPath = lpszFileName;
    m_checkedText.swap(text);
  }
  CDocument* opened = CWinApp::OpenDocumentFile(lpszFileName);
  // Cleared even if nobody took the text, so a later open cannot pick up an old one.
  m_strCheckedPath.Empty();
  m_checkedText.clear();
  return opened;
}

bool CSorvaneApp::TakeCheckedConfiguration(LPCTSTR lpszPathName, std::string& text) {
  // Handed out once and only for the same path string; a second call finds the path empty and
  // gives false.
  if (m_strCheckedPath.IsEmpty() || !lpszPathName || m_strCheckedPath != CString(lpszPathName)) return false;
  text.swap(m_checkedText);
  m_strCheckedPath.Empty();
  m_checkedText.clear();
  return true;
}

CSorvaneDoc* CSorvaneApp::GetDocument() const {
  // The document is the first one of the first template. Before the templates exist this gives
  // null, which callers must expect.
  CZylMultiDocTemplate* first = m_pTemplates[kViewControl];
  if (!first) return nullptr;
  POSITION pos = first->GetFirstDocPosition();
  return pos ? dynamic_cast<CSorvaneDoc*>(first->GetNextDoc(pos)) : nullptr;
}

void CSorvaneApp::CloseAllDocuments() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(FALSE);
}

CZylMultiDocTemplate* CSorvaneApp::GetTemplate(int kind) const {
  return kind >= 0 && kind < kViewKindCount ? m_pTemplates[kind] : nullptr;
}

CView* CSorvaneApp::OpenViewFrame(int kind) {
  CSorvaneDoc* doc = GetDocument();
  CZylMultiDocTemplate* tmpl = GetTemplate(kind);
  if (!doc || !tmpl) return nullptr;
  // Adds a further frame to the existing document instead of opening another one; the initial
  // update then lets its view fill itself.
  CFrameWnd* frame = tmpl->CreateNewFrame(doc, nullptr);
  if (!frame) return nullptr;
  tmpl->InitialUpdateFrame(frame, doc, TRUE);
  return frame->GetActiveView();
}

// ---------------------------------------------------------------------------
// Messages of the data road and the replay file

void CSorvaneApp::SorvaneMessage(const std::string& text) {
  CWnd* main = m_pMainWnd;
  // Off the main thread the text travels as a heap copy, because the caller's string may be gone
  // when the posted message is handled. Without a main window the box appears on the calling
  // thread.
  if (main && main->m_hWnd && ::GetCurrentThreadId() != m_nThreadID) {
    // Worker threads post theirs; the frame shows it on the UI thread.
    main->PostMessage(CMainFrame::WM_SORVANE_MESSAGE, 0, (LPARAM) new std::string(text));
    return;
  }
  AfxMessageBox(text.c_str(), MB_OK);
}

bool CSorvaneApp::ChooseReplayFile(std::string& file) {
  CFileDialog dlg(TRUE, "qzd", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Quilex files (*.qzd)|*.qzd|All Files (*.*)|*.*||", m_pMainWnd);
  // Must outlive DoModal, as the dialog structure stores only a pointer to it.
  CString dir(m_strDataDir.c_str());
  dlg.m_ofn.lpstrInitialDir = dir;
  // Cancelling leaves the caller's file name untouched.
  if (dlg.DoModal() != IDOK) return false;
  file = (const char*)dlg.GetPathName();
  return true;
}

// ---------------------------------------------------------------------------
// About

CString CSorvaneApp::VersionText() {
  CString version, text;
  version.Format("Version %d.%d.%d", 1, 0, 1);
  text.Format("Sorvane %s (built %s).", (LPCTSTR)version, __DATE__);
  return text;
}

namespace {
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_VERSION, CSorvaneApp::VersionText());
    return TRUE;
  }
};
}  // namespace

void CSorvaneApp::OnAppAbout() {
  CAboutDlg about;
  RunDialog(about);
}

// ---------------------------------------------------------------------------
// End

int CSorvaneApp::ExitInstance() {
  const int result = CWinApp::ExitInstance();
  // The document manager owns the first template; the application the others.
  for (int i = 1; i < kViewKindCount; ++i) {
    delete m_pTemplates[i];
    // Cleared so that GetTemplate gives null from here on instead of a deleted template.
    m_pTemplates[i] = nullptr;
  }
  StopAllThreads();
  WaitForHelpers();
  // Comes last, after the threads are stopped and the helpers waited for; it also marks the
  // settings as saved for the destructor.
  SaveSettings();
  return result;
}
