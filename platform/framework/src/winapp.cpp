// The application object, the command line and the recent-file list.
#include <platform/debug.h>
#include <platform/framework.h>
#include <platform/globalmem.h>
#include <platform/msgbox.h>
#include <platform/namedfile.h>
#include <platform/profile.h>
#include <platform/mbstring.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quilex::framework {
BOOL PromptFileName(CString& name, BOOL bOpen, LPCTSTR title, CDocTemplate* pTemplate);
}

namespace {
CWinApp* g_app = nullptr;

char* Dup(LPCTSTR s) { return s ? ::strdup(s) : nullptr; }
void Free(LPCTSTR& s) {
  ::free((void*)s);
  s = nullptr;
}
}  // namespace

CWinApp* AFXAPI AfxGetApp() { return g_app; }
LPCTSTR AFXAPI AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }

namespace {
// The caption of message boxes without one: the application's name while
// there is an application with a name.
std::string AppTitleOfApp() {
  if (LPCTSTR name = AfxGetAppName()) return name;
  return program_invocation_short_name ? program_invocation_short_name : "";
}
}  // namespace

// ---- CCommandLineInfo ------------------------------------------------------------------------
CCommandLineInfo::CCommandLineInfo() : m_nShellCommand(FileNew), m_bShowSplash(TRUE) {}

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL) {
  if (bFlag) ParseParamFlag(pszParam);
  else ParseParamNotFlag(pszParam);
}

void CCommandLineInfo::ParseParamFlag(const char* p) {
  if (::_stricmp(p, "pt") == 0) {
    m_nShellCommand = FilePrintTo;
  } else if (::_stricmp(p, "p") == 0) {
    m_nShellCommand = FilePrint;
  } else if (::_stricmp(p, "dde") == 0) {
    m_nShellCommand = FileDDE;
  } else if (::_stricmp(p, "nologo") == 0) {
    m_bShowSplash = FALSE;
  }
  // other flags are the program's own
}

void CCommandLineInfo::ParseParamNotFlag(const char* p) {
  if (m_strFileName.IsEmpty()) {
    m_strFileName = p;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nShellCommand == FilePrintTo) {
    if (m_strPrinterName.IsEmpty()) m_strPrinterName = p;
    else if (m_strDriverName.IsEmpty()) m_strDriverName = p;
    else if (m_strPortName.IsEmpty()) m_strPortName = p;
  }
}

// ---- CRecentFileList -------------------------------------------------------------------------
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames(nSize > 0 ? nSize : 0) {}

namespace {
// The full path of a file as the list keeps it: absolute, without "." and ".."
// steps or doubled slashes, so that one file has one entry however it was named.
CString FullPathOf(const CString& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path((LPCTSTR)path), ec);
  if (ec) return path;
  std::string s = p.lexically_normal().string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return CString(s.c_str());
}
}  // namespace

void CRecentFileList::Add(LPCTSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName || m_arrNames.empty()) return;
  const CString name = FullPathOf(lpszPathName);
  // an existing entry moves to the top; otherwise the last one drops out
  size_t i = 0;
  for (; i + 1 < m_arrNames.size(); ++i)
    if (!m_arrNames[i].IsEmpty() && FullPathOf(m_arrNames[i]) == name) break;
  for (; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = name;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_arrNames.erase(m_arrNames.begin() + nIndex);
  m_arrNames.emplace_back();
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  quilex::ProfileReadTransaction read;  // the list as one save left it
  int out = 0;
  for (int i = 0; i < GetSize(); ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    CString v = app->GetProfileString(m_strSectionName, entry, "");
    if (!v.IsEmpty()) m_arrNames[out++] = v;  // gaps close up
  }
  for (int i = out; i < GetSize(); ++i) m_arrNames[i].Empty();
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileString(m_strSectionName, nullptr, nullptr);  // the old entries go
  for (int i = 0; i < GetSize(); ++i) {
    if (m_arrNames[i].IsEmpty()) continue;
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    app->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
  }
}

// ---- CWinApp -----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(Dup(lpszAppName)),
      m_pszRegistryKey(nullptr),
      m_pszProfileName(nullptr),
      m_pszExeName(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_nNumPreviewPages(0),
      m_pRecentFileList(nullptr) {
  g_app = this;
  AfxSetMainThread(this);
  quilex::dialogs::SetAppTitleSource(&AppTitleOfApp);
  m_bAutoDelete = FALSE;
  // The table of memory blocks is made before the application object, so
  // that a program's application object (of static duration) still frees its
  // printer's device blocks as the program ends.
  ::GlobalSize(nullptr);
}

CWinApp::~CWinApp() {
  POSITION pos = m_templateList.GetHeadPosition();
  while (pos) {
    auto* t = (CDocTemplate*)m_templateList.GetNext(pos);
    if (t->m_bAutoDelete) delete t;
  }
  delete m_pRecentFileList;
  SelectPrinter(nullptr, nullptr, TRUE);  // the printer's device blocks
  Free(m_pszAppName);
  Free(m_pszRegistryKey);
  Free(m_pszProfileName);
  Free(m_pszExeName);
  ::free(m_lpCmdLine);
  if (g_app == this) {
    g_app = nullptr;
    AfxSetMainThread(nullptr);
    // The application's loop is over: a WM_QUIT its main window posted and no
    // loop took (an application driven without Run) is dropped, so that the
    // next application object on this thread does not end at once.
    MSG quit;
    while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
  }
}

void CWinApp::SetCommandLine(int argc, const char* const* argv) {
  m_args.clear();
  std::string line;
  for (int i = 0; i < argc; ++i) {
    m_args.emplace_back(argv[i]);
    if (i > 0) {
      if (i > 1) line += ' ';
      line += argv[i];
    }
  }
  ::free(m_lpCmdLine);
  m_lpCmdLine = ::strdup(line.c_str());
  if (argc > 0 && !m_pszExeName) {
    const char* base = ::strrchr(argv[0], '/');
    CString exe = base ? base + 1 : argv[0];
    m_pszExeName = Dup(exe);
  }
}

BOOL CWinApp::InitApplication() {
  // the application's name: the title string, the name given to the
  // constructor, or the program's file name
  if (!m_pszAppName) {
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty()) m_pszAppName = Dup(title);
    else if (m_pszExeName) m_pszAppName = Dup(m_pszExeName);
  }
  if (!m_pszProfileName && !m_pszRegistryKey) {
    CString ini = CString(m_pszExeName ? m_pszExeName : (m_pszAppName ? m_pszAppName : "app")) + ".INI";
    m_pszProfileName = Dup(ini);
  }
  return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

int CWinApp::Run() {
  if (!m_pMainWnd) {
    // nothing to run a loop for
    ::PostQuitMessage(0);
  }
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) {
  // lCount 0: command-UI updates (the thread's work); 1: temporary objects.
  // More idle time is wanted while either says so.
  BOOL more = CWinThread::OnIdle(lCount);
  if (lCount == 0) return TRUE;
  return more;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  for (size_t i = 1; i < m_args.size(); ++i) {
    const CString& a = m_args[i];
    BOOL last = i + 1 == m_args.size();
    BOOL flag = FALSE;
    if (a.GetLength() > 1 && a[0] == '-') {
      flag = TRUE;
    } else if (a.GetLength() > 1 && a[0] == '/') {
      // "/p" is a flag; "/home/x.dat" and an existing "/x" are files
      struct stat st;
      flag = a.Find('/', 1) < 0 && ::stat(a, &st) != 0;
    }
    if (flag) rCmdInfo.ParseParam((LPCTSTR)a + 1, TRUE, last);
    else rCmdInfo.ParseParam(a, FALSE, last);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNothing: return TRUE;
    case CCommandLineInfo::FileNew:
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      m_nCmdShow = SW_HIDE;
      CDocument* doc = OpenDocumentFile(rCmdInfo.m_strFileName);
      if (!doc) return FALSE;
      m_pCmdInfo = &rCmdInfo;  // the printer named by "/pt"
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      m_pCmdInfo = nullptr;
      return FALSE;  // the program ends once printed
    }
    default: return TRUE;
  }
}

// ---- profile ---------------------------------------------------------------------------------
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  Free(m_pszRegistryKey);
  m_pszRegistryKey = Dup(lpszRegistryKey);
  // with a registry key the profile is the application's key, named after it
  Free(m_pszProfileName);
  m_pszProfileName = Dup(m_pszAppName ? m_pszAppName : m_pszExeName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  key.LoadString(nIDRegistryKey);
  SetRegistryKey((LPCTSTR)key);
}

namespace {
LPCTSTR ProfileName(CWinApp* app) {
  if (!app->m_pszProfileName) app->InitApplication();
  return app->m_pszProfileName;
}
}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR s, LPCTSTR e, int d) {
  return quilex::ProfileGetInt(m_pszRegistryKey, ProfileName(this), s, e, d);
}
CString CWinApp::GetProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR d) {
  return quilex::ProfileGetString(m_pszRegistryKey, ProfileName(this), s, e, d);
}
BOOL CWinApp::GetProfileBinary(LPCTSTR s, LPCTSTR e, LPBYTE* pp, UINT* pn) {
  return quilex::ProfileGetBinary(m_pszRegistryKey, ProfileName(this), s, e, pp, pn);
}
BOOL CWinApp::WriteProfileInt(LPCTSTR s, LPCTSTR e, int v) {
  return quilex::ProfileWriteInt(m_pszRegistryKey, ProfileName(this), s, e, v);
}
BOOL CWinApp::WriteProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR v) {
  return quilex::ProfileWriteString(m_pszRegistryKey, ProfileName(this), s, e, v);
}
BOOL CWinApp::WriteProfileBinary(LPCTSTR s, LPCTSTR e, LPBYTE p, UINT n) {
  return quilex::ProfileWriteBinary(m_pszRegistryKey, ProfileName(this), s, e, p, n);
}
HKEY CWinApp::GetAppRegistryKey() {
  return m_pszRegistryKey ? quilex::GetAppRegistryKey(m_pszRegistryKey, ProfileName(this)) : nullptr;
}
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  return m_pszRegistryKey ? quilex::GetSectionKey(m_pszRegistryKey, ProfileName(this), lpszSection) : nullptr;
}

static const char kFileSection[] = "Recent File List";
static const char kFileEntry[] = "File%d";
static const int kStdDisplayLength = 30;  // the standard list's menu texts

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  if (nMaxMRU > 16) nMaxMRU = 16;
  quilex::ProfileReadTransaction read;  // as one save left them
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU > 0) {
    m_pRecentFileList = new CRecentFileList(0, kFileSection, kFileEntry, (int)nMaxMRU, kStdDisplayLength);
    m_pRecentFileList->ReadList();
  }
  m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

namespace quilex::framework {

SettingsGroup::SettingsGroup(LPCTSTR what) : what_(what ? what : "The settings") {}

BOOL SettingsGroup::Commit() {
  const LSTATUS result = tx_.Commit();
  if (result == ERROR_SUCCESS) return TRUE;
  if (tx_.nested()) return FALSE;  // the outer group tells
  int cause = CFileException::genericException;
  switch (result) {
    case ERROR_DISK_FULL: cause = CFileException::diskFull; break;
    case ERROR_ACCESS_DENIED: cause = CFileException::accessDenied; break;
    case ERROR_SHARING_VIOLATION: cause = CFileException::sharingViolation; break;
    default: break;
  }
  CString text;
  if (result == ERROR_REGISTRY_CORRUPT) {
    // A store that is no settings store (damaged, or another program's file)
    // is never written over: the user can move it away and start afresh.
    text.Format("%s could not be saved.\nThe settings file is damaged and was left as it is (%s).", (LPCTSTR)what_,
                tx_.FailedStore().c_str());
  } else {
    // a settings folder that may not be written is told as what it is: one
    // on a read-only file system, or one this user may not write in
    const int os =
        cause == CFileException::accessDenied ? (quilex::OnReadOnlyFileSystem(tx_.FailedStore()) ? EROFS : EACCES) : 0;
    char detail[512] = "";
    CFileException(cause, os, tx_.FailedStore().c_str()).GetErrorMessage(detail, sizeof detail);
    text.Format("%s could not be saved.\n%s", (LPCTSTR)what_, detail);
  }
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

}  // namespace quilex::framework

void CWinApp::SaveStdProfileSettings() {
  // the list's section is emptied and written again: whole, or left as it was
  quilex::framework::SettingsGroup group("The list of recent files");
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
  if (m_nNumPreviewPages != 0) WriteProfileInt("Settings", "PreviewPages", (int)m_nNumPreviewPages);
  group.Commit();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

// ---- documents -------------------------------------------------------------------------------
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (!pTemplate) return;
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (!lpszFileName || !*lpszFileName) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* d = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, d);
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
      open = d;
    }
    if (c == CDocTemplate::yesAlreadyOpen) break;
  }
  if (!best) return nullptr;
  if (open) {
    // already open: its frame comes to the front and its file to the top of
    // the recent files
    if (!open->GetPathName().IsEmpty()) AddToRecentFileList(open->GetPathName());
    POSITION vp = open->GetFirstViewPosition();
    if (vp) {
      CView* v = open->GetNextView(vp);
      CFrameWnd* f = v->GetParentFrame();
      if (f && f->m_hWnd) {
        f->BringWindowToTop();
        f->SetActiveView(v);
      }
    }
    return open;
  }
  return best->OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
  return quilex::framework::PromptFileName(fileName, bOpenFileDialog, nullptr, pTemplate);
}

BOOL CWinApp::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    POSITION d = t->GetFirstDocPosition();
    while (d) {
      t->GetNextDoc(d);
      ++n;
    }
  }
  return n;
}

void CWinApp::OnFileNew() {
  // one template: a new document of it; several need the chooser of the dialogs
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return;
  GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, 0, 0, TRUE, nullptr)) return;
  OpenDocumentFile(name);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  int i = (int)(nID - ID_FILE_MRU_FIRST);
  if (i < 0 || i >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[i].IsEmpty()) return FALSE;
  CString name = (*m_pRecentFileList)[i];
  if (!OpenDocumentFile(name)) m_pRecentFileList->Remove(i);  // a file that is gone leaves the list
  return TRUE;
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

int AFXAPI AfxWinMain(int argc, char* argv[]) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLine(argc, argv);
  // Every window needs the session's window table: a program that cannot
  // have it (the session folder refused, no room in it) ends here, saying
  // why, instead of at its first window without a word.
  const std::string refusal = quilex::user::OpenSessionWindows();
  if (!refusal.empty()) {
    quilex::TellUser(refusal);
    AfxMessageBox(refusal.c_str(), MB_OK | MB_ICONSTOP);
    return 1;
  }
  int code;
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  return code;
}
