// Documents, views, frames and templates.
#include <platform/framework.h>
#include <platform/debug.h>
#include <platform/menu.h>
#include <platform/namedfile.h>
#include <platform/printing.h>
#include <platform/resources.h>
#include <platform/shown.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quilex::framework {
namespace {
// Both handlers start null, and the two functions below then answer by themselves, so documents
// can be saved and closed before a user interface has been installed.
MessageBoxHandler g_messageBox = nullptr;
FileDialogHandler g_fileDialog = nullptr;
}  // namespace
void SetMessageBoxHandler(MessageBoxHandler handler) { g_messageBox = handler; }
int MessageBox(LPCTSTR text, UINT type) {
  if (g_messageBox) return g_messageBox(text, type);
  // The low four bits of the type hold the button set and the icon bits lie above them.
  // MB_YESNOCANCEL | MB_ICONEXCLAMATION is 0x33, and the mask leaves 3, which is MB_YESNOCANCEL.
  // With no handler that question gets IDCANCEL, so SaveModified keeps a changed document rather
  // than dropping it unasked.
  return (type & 0x0F) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
}
void SetFileDialogHandler(FileDialogHandler handler) { g_fileDialog = handler; }
BOOL PromptFileName(CString& name, BOOL bOpen, LPCTSTR title, CDocTemplate* pTemplate) {
  // With no handler the result is the same as a cancelled dialog, which makes DoSave give up
  // without writing.
  return g_fileDialog ? g_fileDialog(name, bOpen, title, pTemplate) : FALSE;
}
}  // namespace quilex::framework

// ---- CDocument ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() : m_pDocTemplate(nullptr), m_bModified(FALSE), m_bAutoDelete(TRUE), m_bEmbedded(FALSE) {}

CDocument::~CDocument() {
  // views left over (a document deleted without closing) no longer point here
  POSITION pos = GetFirstViewPosition();
  while (pos) GetNextView(pos)->m_pDocument = nullptr;
  // The template's own record of the document goes too. The call is virtual, so a single template
  // clears its one pointer and a multi template takes the document off its list.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
  // A null title becomes an empty one. The frames are retitled at once because their captions are
  // built from this string.
  m_strTitle = lpszTitle ? lpszTitle : "";
  UpdateFrameCounts();
}

// Stores the path and makes its last component the title: "/home/docs/notes.txt" gives
// "notes.txt". A path without a slash is used whole, since ReverseFind then returns -1. The title
// is replaced even if SetTitle had set another one before.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  CString title = m_strPathName;
  int slash = title.ReverseFind('/');
  if (slash >= 0) title = title.Mid(slash + 1);
  SetTitle(title);
  if (bAddToMRU && AfxGetApp() && !m_strPathName.IsEmpty()) AfxGetApp()->AddToRecentFileList(m_strPathName);
}

CView* CDocument::GetNextView(POSITION& rPosition) const { return (CView*)m_viewList.GetNext(rPosition); }

// A view belongs to one document at a time, so it leaves its old one first. If it was the last
// view there, and that document has m_bAutoDelete set, the move closes and deletes the old
// document.
void CDocument::AddView(CView* pView) {
  if (!pView || pView->m_pDocument == this) return;
  if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// Removing the last view can delete this document through OnChangedViewList, so a caller must not
// touch the document afterwards unless it has cleared m_bAutoDelete. The back pointer is cleared
// before that call, while the view is still known to be valid.
void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // a document that lost its last view closes
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    // With m_bAutoDelete set, as it is here, this ends in "delete this". The return that follows
    // keeps UpdateFrameCounts from running on a deleted object.
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

// With two frames they get the numbers 1 and 2, which appear as ":1" and ":2" after the document
// name. When one is left its number goes back to 0 and the suffix disappears. Frames without a
// window are left out, so a frame being torn down is not retitled.
void CDocument::UpdateFrameCounts() {
  // the frames of the document's views, each once, numbered 1.. when there are several
  std::vector<CFrameWnd*> frames;
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->m_hWnd && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    frames[i]->m_nWindow = frames.size() > 1 ? (int)i + 1 : 0;
    frames[i]->OnUpdateFrameTitle(TRUE);
  }
}

// The sender is skipped because it is expected to show its own change already; pass null to reach
// all the views. The position moves on before OnUpdate is called.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
  }
}

// Resets the document in place, so the same object can serve one file after another. The flag is
// cleared after DeleteContents, so a change that call makes to it does not remain. The title is
// left alone; OpenInto sets it beforehand.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The caller owns the returned file and hands it back through ReleaseFile. If opening fails, the
// unique_ptr frees the object, null is returned and the reason is left in pError.
CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  auto f = std::make_unique<CFile>();
  if (!f->Open(lpszFileName, nOpenFlags, pError)) return nullptr;
  return f.release();
}

// The file object is deleted here, so the pointer is dead afterwards. Abort is for the path where
// an error is already being handled: it closes the file without throwing, while Close may raise an
// exception of its own.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort) pFile->Abort();
  else pFile->Close();
  delete pFile;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT) {
  CString text;
  // (a name too long for the box is shown by its start and its end)
  const std::string name = quilex::ShownPath(lpszPathName ? lpszPathName : "");
  text.Format(bSaving ? "Could not save \"%s\"." : "Could not open \"%s\".", name.c_str());
  char detail[256] = "";
  // The cause goes on a second line, and only if the exception can supply a text that is not
  // empty. A null exception gives the first line alone.
  if (e && e->GetErrorMessage(detail, sizeof detail) && detail[0]) {
    text += "\n";
    text += detail;
  }
  quilex::framework::MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The file is opened before DeleteContents, so a missing or locked file leaves the present
// contents untouched. A failure during loading comes after that point and leaves the document
// empty; for a reused document OpenInto then restores the old contents. The path name is not set
// here but by the caller, once this has returned TRUE.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while half loaded
  try {
    // The archive lives inside the try block, so it is gone before ReleaseFile deletes the file
    // under it. bNoFlushOnDelete keeps its destructor from doing file work while an exception
    // unwinds.
    CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    ar.m_strFileName = lpszPathName;
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    ReleaseFile(pFile, TRUE);
    // Throws away whatever Serialize had read before it failed, so no half-loaded document is left
    // behind.
    DeleteContents();
    // The report comes before e->Delete() because its text is read from the exception.
    ReportSaveLoadException(lpszPathName, e, FALSE, 0);
    e->Delete();
    return FALSE;
  }
  ReleaseFile(pFile, FALSE);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
  // The archive is made in memory and the file written whole: a failed save
  // leaves the old file as it was, and a read-only file is not replaced
  // behind its owner's back.
  CMemFile mem;
  try {
    CArchive ar(&mem, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    ar.m_strFileName = lpszPathName;
    Serialize(ar);
    // Closing pushes the archive's buffered bytes into the memory file. The length taken below
    // would be too short without it.
    ar.Close();
  } catch (CException* e) {
    ReportSaveLoadException(lpszPathName, e, TRUE, 0);
    e->Delete();
    return FALSE;
  }
  // The length is read before Detach, which takes the buffer away from the memory file. From then
  // on the buffer belongs to this function and is released with free.
  const ULONGLONG size = mem.GetLength();
  BYTE* data = mem.Detach();
  const bool written = quilex::WriteNamedFile(lpszPathName, data, (size_t)size);
  // errno is copied at once because free, or building the exception, could change it before it is
  // turned into a message.
  const int err = errno;
  std::free(data);
  if (!written) {
    CFileException fe(CFileException::OsErrorToException(err), err, lpszPathName);
    ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
    return FALSE;
  }
  // Cleared only after the file has been written, so after a failed save the document still counts
  // as modified and closing it asks again.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::Serialize(CArchive&) {}

// Saves under the given name, or asks for one when it is null or empty. With bReplace the document
// takes the name over, which also changes its title; without it the file is written but the
// document keeps its old path. FALSE means cancelled or failed, and the path is then unchanged.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  // This is a copy, since DoFileSave passes m_strPathName itself and SetPathName later writes to
  // that same string.
  CString name = lpszPathName ? lpszPathName : "";
  if (name.IsEmpty()) {
    name = m_strPathName;
    if (bReplace && name.IsEmpty()) {
      name = m_strTitle;
      // Proposes a file name for an untitled document from its title and the template's first
      // extension. For the filter "*.txt;*.text" the part before the semicolon is "*.txt",
      // dropping the star leaves ".txt", and "Draft" becomes "Draft.txt". A title that already
      // contains a dot is left as it is.
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        int semi = ext.Find(';');
        if (semi >= 0) ext = ext.Left(semi);
        if (ext.Left(1) == "*") ext = ext.Mid(1);
        if (name.Find('.') < 0) name += ext;
      }
    }
    if (!quilex::framework::PromptFileName(name, FALSE, nullptr, m_pDocTemplate)) return FALSE;  // cancelled
  }
  if (!OnSaveDocument(name)) return FALSE;
  if (bReplace) SetPathName(name);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  // an untitled document, or one whose file has become read-only, asks for a name
  struct stat st {};
  // If stat fails, as it does for an empty path or a deleted file, the file does not count as
  // read-only, and a deleted one is written again under its name. The mode bits are tested besides
  // access() because access() lets the superuser write even when no write bit is set.
  const bool readOnly = ::stat(m_strPathName, &st) == 0 &&
                        (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(m_strPathName, W_OK) != 0);
  if (m_strPathName.IsEmpty() || readOnly) return DoSave(nullptr);
  return DoSave(m_strPathName);
}

// TRUE means the caller may go on and discard or close the document, either because it is saved or
// because the user declined to save. FALSE means stop: the user cancelled, or the save itself did
// not go through.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  if (name.IsEmpty()) name = "Untitled";
  CString prompt;
  prompt.Format("Save changes to %s?", (LPCTSTR)name);
  switch (quilex::framework::MessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: return DoFileSave();  // a cancelled or failed save keeps the document
    case IDNO: return TRUE;
    default: return FALSE;
  }
}

// Closing one of several frames loses nothing, since another still shows the document, so the
// answer is TRUE without a question. A view that has no parent frame does not count as another
// frame.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  // only the last frame that shows the document asks
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CFrameWnd* f = GetNextView(pos)->GetParentFrame();
    if (f && f != pFrameArg) return TRUE;
  }
  return SaveModified();
}

// Destroys the frames of the views, then empties the document and deletes it if m_bAutoDelete was
// set. It does not ask about changes, so callers go through SaveModified or CanCloseFrame first.
// After the call the document pointer must be taken as dead.
void CDocument::OnCloseDocument() {
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views going away must not close it again
  // The list is read afresh from its head on each pass because destroying one frame can remove
  // several views at once, for example those of a splitter.
  while (!m_viewList.IsEmpty()) {
    CView* v = (CView*)m_viewList.GetHead();
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->m_hWnd) {
      PreCloseFrame(f);
      f->DestroyWindow();
    } else if (v->m_hWnd) {
      v->DestroyWindow();
    }
    // The view may have been deleted along with its window, so its address is compared with the
    // head of the list and v is not dereferenced. Removing a view that is still there also
    // guarantees that the loop moves on.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == v) RemoveView(v);  // a view without windows
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The document's own handlers come first and its template is the fallback. CView::OnCmdMsg calls
  // this after the view itself has declined the command.
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}
void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

// ---- CView -----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}
CView::~CView() {
  // Drops the document's pointer to this view. If this was the last view and m_bAutoDelete is set,
  // the document closes and deletes itself in this call.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // a view erases with the window colour unless its class says otherwise
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_WINDOW + 1));
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The creation parameter is the CCreateContext built by CreateNewFrame and passed down through
  // LoadFrame, Create and CreateView. The view is attached here, during window creation, so
  // GetDocument works by the time WM_INITIALUPDATE arrives.
  auto* ctx = (CCreateContext*)lpcs->lpCreateParams;
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* f = GetParentFrame();
  // The frame must forget the view before it is deleted in PostNcDestroy; otherwise the next
  // command or title update would go through a dangling pointer. No notification is sent, as the
  // view is on its way out.
  if (f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// Views are therefore made with new, and destroying the window is what frees them. A view that
// never got a window has to be deleted by its owner.
void CView::PostNcDestroy() { delete this; }

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) {
  if (m_hWnd) Invalidate(TRUE);
}
void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CFrameWnd -------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DROPFILES()
ON_WM_CLOSE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_SIZE()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
ON_COMMAND_EX(0xE800 /* ID_VIEW_TOOLBAR */, OnBarCheck)
ON_COMMAND_EX(0xE801 /* ID_VIEW_STATUS_BAR */, OnBarCheck)
ON_UPDATE_COMMAND_UI(0xE800, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(0xE801, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI_RANGE(0xE701 /* ID_INDICATOR_CAPS */, 0xE703 /* ID_INDICATOR_SCRL */, OnUpdateKeyIndicator)
ON_NOTIFY_EX_RANGE((UINT)(-520) /* TTN_NEEDTEXT */, 0, 0xFFFF, OnToolTipText)
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_ACTIVATE()
ON_WM_NCACTIVATE()
ON_WM_ENABLE()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {(LONG)CW_USEDEFAULT, (LONG)CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() : m_pViewActive(nullptr), m_nIDHelp(0), m_bAutoMenuEnable(TRUE) {}
CFrameWnd::~CFrameWnd() {
  // A table that the frame does not own is left for its owner to destroy.
  if (m_bOwnAccelTable && m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // The default rectangle's edges are CW_USEDEFAULT (INT_MIN): no size is
  // worked out from them.
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  // The left edge alone decides: if it is CW_USEDEFAULT, position and size are both left to the
  // system. The subtraction is done in 64 bits so that extreme edges cannot overflow it. A
  // rectangle from 10 to 210 gives a width of 200.
  if (rect.left != (LONG)CW_USEDEFAULT) {
    x = rect.left, y = rect.top;
    cx = int(int64_t(rect.right) - rect.left), cy = int(int64_t(rect.bottom) - rect.top);
  }
  // the menu bar goes with the window from the start (OnCreateClient may look for its pop-ups)
  HMENU menu = lpszMenuName && !(dwStyle & WS_CHILD) ? ::LoadMenu(nullptr, lpszMenuName) : nullptr;
  if (!CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~(DWORD)(FWS_ADDTOTITLE | FWS_PREFIXTITLE), x,
                      y, cx, cy, pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)menu, pContext)) {
    if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);  // a window that was made destroyed its menu itself
    return FALSE;
  }
  if (!(dwStyle & WS_CHILD)) m_hMenuDefault = ::GetMenu(m_hWnd);
  return TRUE;
}

// One resource id serves for the title, the menu, the accelerators and the icon. The first part of
// the string resource becomes the frame's title; CDocTemplate reads the remaining parts through
// GetDocString. An accelerator table that is already loaded is kept.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full, title;
  full.LoadString(nIDResource);
  AfxExtractSubString(title, full, 0);
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext))
    return FALSE;
  if (!m_hAccelTable) LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  // the icon of the same id, when the program has one
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // Returning -1 makes window creation fail, so a frame whose view could not be made is not left
  // standing empty.
  if (!OnCreateClient(lpcs, (CCreateContext*)lpcs->lpCreateParams)) return -1;
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// Builds the view from its runtime class. Any CWnd class will do, not just a CView; an object of
// another kind is deleted and null is returned. The view becomes a child of this frame, and its
// window frees it later.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(obj);
  if (!view) {
    delete obj;
    return nullptr;
  }
  RECT rc{0, 0, 0, 0};
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, rc, this, nID, pContext)) {
    // the view's PostNcDestroy deleted it if the window was made at all
    if (!view->m_hWnd && !view->IsKindOf(RUNTIME_CLASS(CView))) delete view;
    return nullptr;
  }
  return view;
}

// During the deactivation call there is no active view, so code called from there does not reach
// the old one through the frame. The new view is stored before it is told, so it already finds
// itself active. With bNotify FALSE just the pointer changes.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (old == pViewNew) return;
  m_pViewActive = nullptr;
  if (old && bNotify) old->OnActivateView(FALSE, pViewNew, old);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* view = m_pViewActive;
  if (!view) {
    CWnd* w = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    // a splitter in the pane: its first pane
    if (w && !w->IsKindOf(RUNTIME_CLASS(CView))) w = w->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (w && w->IsKindOf(RUNTIME_CLASS(CView))) {
      view = (CView*)w;
      SetActiveView(view, FALSE);
    }
  }
  (void)pDoc;
  // Reaches the views at any depth, and CView turns the message into OnInitialUpdate. It is sent
  // before the window is shown, so the views hold their data when they are first painted.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (bMakeVisible) {
    // SetActiveView was called without notification above, so the view learns here that it is
    // active, after its initial update.
    if (view) view->OnActivateView(TRUE, view, view);
    OnUpdateFrameTitle(TRUE);
    CWinApp* app = AfxGetApp();
    int show = SW_SHOW;
    // The start-up show command applies to the main window alone. Setting it to -1 marks it as
    // used, and later calls fall back to SW_SHOW.
    if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
      show = app->m_nCmdShow;
      app->m_nCmdShow = -1;  // only the first time
    }
    ShowWindow(show);
  }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && doc && (GetStyle() & WS_CHILD) == 0) UpdateFrameTitleForDocument(doc->GetTitle());
  else SetWindowText(m_strTitle);
}

// Document "notes.txt" in window 2 of a frame titled "Editor" gives "notes.txt:2 - Editor". With
// m_nWindow at 0 the number is left out, and a frame without a title of its own shows the document
// part alone.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
  CString doc = lpszDocName ? lpszDocName : "";
  if (m_nWindow > 0 && !doc.IsEmpty()) {
    CString n;
    n.Format(":%d", m_nWindow);
    doc += n;
  }
  SetWindowText(m_strTitle.IsEmpty() ? doc : doc + " - " + m_strTitle);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // the active view (and through it its document), the frame, the application
  CView* view = GetActiveView();
  if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose() {
  // A frame showing a print preview closes as it does without it: the
  // preview ends first, so that the printed view's document is asked.
  if (m_pViewActive && m_pViewActive->IsKindOf(RUNTIME_CLASS(CPreviewView)))
    m_pViewActive->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  // Looked up after the preview has been closed, because ending it can change which view is
  // active.
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;  // the user kept it
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // the program ends: every other document is asked too
    POSITION pos = app->GetFirstDocTemplatePosition();
    while (pos) {
      CDocTemplate* t = app->GetNextDocTemplate(pos);
      POSITION dp = t->GetFirstDocPosition();
      // All questions come before anything is closed. A single refusal returns from here with the
      // documents still open, though some may have been saved already.
      while (dp) {
        CDocument* d = t->GetNextDoc(dp);
        if (d != doc && !d->SaveModified()) return;
      }
    }
    app->CloseAllDocuments(FALSE);
    if (!m_hWnd) return;  // closing the documents took the frame
  } else if (doc) {
    // the last frame of its document closes the document (which takes the frame)
    POSITION pos = doc->GetFirstViewPosition();
    BOOL other = FALSE;
    while (pos) {
      CFrameWnd* f = doc->GetNextView(pos)->GetParentFrame();
      if (f && f != this) other = TRUE;
    }
    if (!other) {
      // Closing the document destroys this frame, and with it this object, so the return must
      // follow at once without touching a member.
      doc->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (m_nIdleFlags & idleMenu) {
    // The flag is cleared before the call, so a request made while the menu is being updated stays
    // set for the next idle pass.
    m_nIdleFlags &= ~idleMenu;
    OnUpdateFrameMenu(m_hMenuAlt);
  }
  IdleUpdateBars((BOOL)wParam);  // src/layout.cpp
  return 0;
}

void CFrameWnd::PostNcDestroy() { delete this; }

// ---- templates ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass),
      m_bAutoDelete(TRUE) {
  LoadTemplate();
}
CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  // Skipped when the strings are already there, so calling it again does no harm.
  if (m_strDocStrings.IsEmpty() && m_nIDResource) m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  return AfxExtractSubString(rString, m_strDocStrings, (int)index);
}

// Ranks how well this template suits a path. A document already open under exactly this path wins
// and is returned in rpDocMatch. Next comes a matching extension, where case is ignored: with the
// filter "*.txt;*.log", "NOTES.TXT" matches ".txt". Anything else still gets yesAttemptForeign, so
// the template does not refuse a path outright.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* d = GetNextDoc(pos);
    if (!d->GetPathName().IsEmpty() && d->GetPathName() == lpszPathName) {
      rpDocMatch = d;
      return yesAlreadyOpen;
    }
  }
  CString exts;
  if (GetDocString(exts, filterExt) && !exts.IsEmpty()) {
    CString path = lpszPathName;
    for (int i = 0;; ++i) {
      CString ext;
      if (!AfxExtractSubString(ext, exts, i, ';')) break;
      ext.Trim();
      if (ext.Left(1) == "*") ext = ext.Mid(1);
      // An empty entry, as in "*.txt;;*.log", is passed over; as a suffix of length zero it would
      // match every path.
      if (ext.IsEmpty()) continue;
      if (path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
        return yesAttemptNative;
    }
  }
  return yesAttemptForeign;
}

// The base class keeps just the back pointer. The derived templates call this and then record the
// document in their own storage.
void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(obj);
  if (!doc) {
    delete obj;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on the stack and is valid while LoadFrame runs. Views must take what they
  // need from it during creation and not keep its address.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = pOther;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  CObject* obj = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | CFrameWnd::FWS_ADDTOTITLE, nullptr, &ctx)) {
    if (!frame->m_hWnd) delete frame;  // else PostNcDestroy took it
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  // GetNextDoc moves the position on before the question is asked. The first refusal ends the
  // round, and documents saved up to then stay saved.
  while (pos)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

// Closes without asking; SaveAllModified or the loop in CFrameWnd::OnClose does that beforehand.
// The loop ends because each closed document deletes itself and its destructor takes it out of the
// template, which requires m_bAutoDelete to be set.
void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* d = GetNextDoc(pos);
    d->OnCloseDocument();
    pos = GetFirstDocPosition();  // the list changed
  }
}

namespace {
// What a document reused for Open holds: its contents as its own Serialize
// stores them, its title and its modified flag.  A failed Open reads them
// back, so that the document, its name and its views stay as they were.
class KeptDocument {
 public:
  explicit KeptDocument(CDocument* doc) : doc_(doc), title_(doc->GetTitle()), modified_(doc->IsModified()) {
    try {
      CArchive ar(&contents_, CArchive::store | CArchive::bNoFlushOnDelete);
      ar.m_pDocument = doc;
      doc->Serialize(ar);
      ar.Close();
      // Set as the last step, so an exception anywhere in storing leaves it false and Restore will
      // not load an incomplete copy.
      kept_ = true;
    } catch (CException* e) {
      e->Delete();
    }
  }
  // False when the contents could not be kept (the document then starts anew).
  bool Restore() {
    if (!kept_) return false;
    doc_->DeleteContents();
    try {
      // Storing left the position at the end of the memory file, where there would be nothing to
      // read.
      contents_.SeekToBegin();
      CArchive ar(&contents_, CArchive::load | CArchive::bNoFlushOnDelete);
      ar.m_pDocument = doc_;
      doc_->Serialize(ar);
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      return false;
    }
    // Title and flag are put back after loading, so whatever DeleteContents or Serialize did to
    // them is overridden. The views are refreshed last, once the whole state is back. The path
    // needs no restoring, since OpenInto sets it after a successful open.
    doc_->SetTitle(title_);
    doc_->SetModifiedFlag(modified_);
    doc_->UpdateAllViews(nullptr);
    return true;
  }

 private:
  CDocument* doc_;
  CMemFile contents_;
  CString title_;
  BOOL modified_;
  bool kept_ = false;
};
}  // namespace

// Opens into a new or reused document: makes the frame when asked, then new
// or open; on failure the document and frame made here go away, and a reused
// document holds what it held.
static CDocument* OpenInto(CDocTemplate* t, CDocument* doc, BOOL created, CFrameWnd* frame, LPCTSTR path,
                           BOOL bMakeVisible) {
  if (!path) {
    t->SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      if (frame) frame->DestroyWindow();
      else if (created) delete doc;
      return nullptr;
    }
  } else {
    // A copy is made for a reused document alone, as a new one has nothing to lose. It has to be
    // taken before OnOpenDocument, which empties the document.
    std::unique_ptr<KeptDocument> kept(created ? nullptr : new KeptDocument(doc));
    BOOL wasModified = doc->IsModified();
    if (!doc->OnOpenDocument(path)) {
      if (frame && created) {
        frame->DestroyWindow();  // takes the document with its last view
      } else if (created) {
        delete doc;
      } else if (!kept->Restore()) {
        // its contents could not be kept: it becomes a new untitled one
        doc->SetModifiedFlag(wasModified);
        t->SetDefaultTitle(doc);
        doc->OnNewDocument();
      }
      return nullptr;
    }
    doc->SetPathName(path);
  }
  // The frame becomes visible here, after the document is loaded, so a failed open of a new
  // document does not flash a window.
  if (frame) t->InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr) {}
CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}
// The list has at most one entry, so the position is a mere marker: 1 stands for the one document
// and null for the end. It is not an address and must not be dereferenced.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? (POSITION)1 : nullptr; }
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* d = rPos == (POSITION)1 ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return d;
}
void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}
void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

// Reuses the one document if there is one, with the frame of its first view, and otherwise makes
// both. Null means that the user kept the current document, or that creating or opening failed.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  BOOL created = FALSE;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;  // the user kept the current one
    POSITION pos = doc->GetFirstViewPosition();
    if (pos) frame = doc->GetNextView(pos)->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = TRUE;
    BOOL autoDelete = doc->m_bAutoDelete;
    // If frame creation fails after the view was attached, the dying view would empty the list and
    // the document would delete itself. The delete below would then free it a second time. The old
    // setting is restored as soon as the frame call returns.
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not delete it
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
    // the frame of a single-document program is its main window
    CWinApp* app = AfxGetApp();
    // Set before OpenInto, because InitialUpdateFrame compares the frame with the main window to
    // apply the start-up show command.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  }
  return OpenInto(this, doc, created, frame, lpszPathName, bMakeVisible);
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  // The template's document name comes first, then the program's "untitled" string, then a
  // built-in word, so the title is not left empty.
  if (!GetDocString(title, docName) || title.IsEmpty()) {
    if (!title.LoadString(AFX_IDS_UNTITLED)) title = "Untitled";
  }
  pDocument->SetTitle(title);
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_nUntitledCount(0) {}
CMultiDocTemplate::~CMultiDocTemplate() {
  // The menu and the accelerator table belong to the template and end with it. Documents that
  // outlive it lose their back pointer below, so their destructors do not call into a deleted
  // template.
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  POSITION pos = m_docList.GetHeadPosition();
  while (pos) ((CDocument*)m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}
void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}
void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  POSITION pos = m_docList.Find(pDoc);
  if (pos) m_docList.RemoveAt(pos);
}

// Makes a new document and frame for each call, unlike the single template. As there,
// m_bAutoDelete is off while the frame is made, so that a failure leaves exactly one owner to
// delete the document.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  CDocument* r = OpenInto(this, doc, TRUE, frame, lpszPathName, bMakeVisible);
  // Counted after success and for untitled documents alone, so a failed attempt does not use up a
  // number.
  if (r && !lpszPathName) ++m_nUntitledCount;
  return r;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  if (GetDocString(title, docName) && !title.IsEmpty()) {
    // With the document name "Sheet" and a count of 0 the title is "Sheet1", and the next one is
    // "Sheet2". The number does not go down when documents close. The fallback titles below carry
    // no number.
    CString n;
    n.Format("%u", m_nUntitledCount + 1);
    title += n;
  } else if (!title.LoadString(AFX_IDS_UNTITLED)) {
    title = "Untitled";
  }
  pDocument->SetTitle(title);
}
