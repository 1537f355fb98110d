// The application framework: the application object, documents, views,
// frames and their templates, and the routing of commands among them.
// See platform/framework/RULES.md.
#pragma once

#include <platform/archive.h>
#include <platform/collections.h>
#include <platform/cstring.h>
#include <platform/cwnd.h>
#include <platform/profile.h>
#include <platform/winthread.h>

#include <vector>

// ---- the framework's command and string ids ------------------------------------------------
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FIRST 0xE110
#define ID_FILE_MRU_LAST 0xE11F
#define ID_APP_EXIT 0xE141
#define AFX_IDS_APP_TITLE 0xE000
#ifndef AFX_IDS_IDLEMESSAGE
#define AFX_IDS_IDLEMESSAGE 0xE001
#endif
#define AFX_IDS_UNTITLED 0xF000
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_FINDER 0x000B
#endif
// Help ids of a context: commands and windows map into ranges of their own.
#define HID_BASE_COMMAND 0x00010000UL
#define HID_BASE_RESOURCE 0x00020000UL
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif
#ifndef MB_YESNOCANCEL
#define MB_OK 0x0000
#define MB_YESNOCANCEL 0x0003
#define MB_ICONEXCLAMATION 0x0030
#endif

class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;
class CWinApp;
class CDC;
class CScrollBar;
class CPrintDialog;
class CPreviewView;
class CSplitterWnd;
struct CPrintInfo;
struct CPrintPreviewState;
struct PRINTDLG;
// Dropped files (WM_DROPFILES; DragQueryFile and friends in <platform/views.h>).
typedef HANDLE HDROP;

// What a frame needs to make its view and attach it to its document.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---- the user's answers, until the dialogs exist ------------------------------------------
namespace quilex::framework {
// A message box of the framework (save prompt, errors): returns IDYES, IDNO,
// IDCANCEL or IDOK.  Without a handler: IDCANCEL for MB_YESNOCANCEL (nothing
// is lost), IDOK otherwise.
typedef int (*MessageBoxHandler)(LPCTSTR text, UINT type);
void SetMessageBoxHandler(MessageBoxHandler handler);
int MessageBox(LPCTSTR text, UINT type);
// The file-name dialog of open and save-as: fills name and returns TRUE, or
// FALSE when the user cancelled.  Without a handler: FALSE.
typedef BOOL (*FileDialogHandler)(CString& name, BOOL bOpenFileDialog, LPCTSTR title, CDocTemplate* pTemplate);
void SetFileDialogHandler(FileDialogHandler handler);

// The settings a program saves together (a bar layout, its toolbars, its
// settings at exit): the profile writes made while a group lives are one unit
// of the settings store.  Commit keeps them all or none; when none is kept the
// outermost group tells the user in a message box ("<what> could not be
// saved." and the cause) and answers FALSE.  A group inside another one
// reports nothing: the outer one decides.  Without Commit nothing is kept.
class SettingsGroup {
 public:
  explicit SettingsGroup(LPCTSTR what);
  SettingsGroup(const SettingsGroup&) = delete;
  SettingsGroup& operator=(const SettingsGroup&) = delete;
  BOOL Commit();

 private:
  CString what_;
  quilex::ProfileTransaction tx_;
};
}  // namespace quilex::framework

// ---- documents -----------------------------------------------------------------------------
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // views
  virtual POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  virtual CView* GetNextView(POSITION& rPosition) const;
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  // Calls OnUpdate(pSender, lHint, pHint) of every view but pSender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
  virtual void OnChangedViewList();

  // life
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
  virtual void OnCloseDocument();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual BOOL SaveModified();  // TRUE when the document may be closed
  virtual void PreCloseFrame(CFrameWnd*) {}
  virtual void Serialize(CArchive& ar) override;
  virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
  virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
  virtual void ReleaseFile(CFile* pFile, BOOL bAbort);

  virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();
  virtual void UpdateFrameCounts();
  // The menu a frame shows while this document is active in place of its
  // own; none by default (a document class that has one overrides this).
  virtual HMENU GetDefaultMenu() { return nullptr; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate;
  CPtrList m_viewList;
  BOOL m_bModified;
  BOOL m_bAutoDelete;  // deleted by OnCloseDocument
  BOOL m_bEmbedded;

  DECLARE_MESSAGE_MAP()
};

// ---- views and frames (the members the documents and routing need) -------------------------
class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* pDC) { (void)pDC; }
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);

  // painting and printing (<platform/printing.h>): WM_PAINT prepares a paint
  // DC with OnPrepareDC and draws with OnDraw; the print and preview commands
  // run OnPreparePrinting, OnBeginPrinting, OnPrepareDC + OnPrint per page
  // and OnEndPrinting.
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {
    (void)nState;
    (void)pFrameWnd;
  }
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      CPrintPreviewState* pState);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  // A pane of a splitter uses the splitter's shared scroll bars.
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  static CSplitterWnd* PASCAL GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);

  CDocument* m_pDocument;

  DECLARE_MESSAGE_MAP()
};

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;
class CDockState;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;
  static const RECT rectDefault;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Makes the frame with the title of string nIDResource (its first line),
  // the menu of that id as its menu bar (when there is one) and the
  // accelerator table of that id (when none is set yet).  Create loads
  // lpszMenuName as the menu bar of a top-level frame.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  enum { FWS_ADDTOTITLE = 0x00008000, FWS_PREFIXTITLE = 0x00004000 };

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  // "<document>[:n] - <title>": ":n" while the document has several
  // frames (m_nWindow > 0).
  void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  // ---- activation (src/frameactivate.cpp) ----
  // Shows the frame (nCmdShow; -1: SW_SHOW, or SW_RESTORE when it is
  // iconic), brings it to the top and makes it the active window.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Sends WM_FLOATSTATUS with dwFlags (FS_*) to every pop-up window this
  // frame owns that answers FS_SYNCACTIVE (the floating mini frames); FS_ACTIVATE
  // and FS_DEACTIVATE only while the frame's own activation does not say otherwise.
  void NotifyFloatingWindows(DWORD dwFlags);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnEnable(BOOL bEnable);

  // ---- menus (src/frameactivate.cpp) ----
  // The frame's own menu bar, taken when the frame is made; a frame with
  // another menu in place goes back to it.
  HMENU m_hMenuDefault = nullptr;
  // The alternative menu the next idle update puts in place (null: the
  // default one) through OnUpdateFrameMenu.
  void DelayUpdateFrameMenu(HMENU hMenuAlt);
  virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
  HMENU m_hMenuAlt = nullptr;
  // The frame's number among its document's frames (title ":n"); 0: the only one.
  int m_nWindow = 0;

  // ---- context help (src/framehelp.cpp) ----
  // While TRUE the next click names the window (or command) whose help opens.
  BOOL m_bHelpMode = FALSE;
  // Shift+F1: the context-help loop.  The cursor becomes the help cursor; a
  // click on a window or a command opens its help (WM_HELPHITTEST,
  // WM_COMMANDHELP, then the frame's id); Escape, a right click or losing
  // the capture end the mode without help.
  afx_msg void OnContextHelp();
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelp();
  void ExitHelpMode();
  // Runs one pass of the loop on a message (TRUE: the mode continues);
  // the loop feeds it every message until it returns FALSE.
  BOOL ProcessHelpMsg(MSG& msg, DWORD* pContext);
  // The help id of the window or command under a screen point, 0 for none.
  DWORD MapClientArea(HWND hWndHit, POINT point);

  // ---- control bars and layout (<platform/ctrlbar.h>, src/layout.cpp) ----
  // Lays the bars out along the edges (RepositionBars, WM_SIZEPARENT) and
  // gives the pane AFX_IDW_PANE_FIRST what is left.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // The layout at the next idle time.
  void DelayRecalcLayout(BOOL bNotify = TRUE);
  // Border space around the pane for an embedded object's own bars
  // (src/borderspace.cpp): borderGet gives the pane's rectangle after the
  // bars (client coordinates); borderRequest answers whether border widths
  // (left, top, right, bottom as the rectangle's fields) fit in it;
  // borderSet keeps the widths (null: none) and lays the frame out again
  // when they changed.  FALSE for a request that does not fit or a
  // negative width.
  enum BorderCmd { borderGet = 1, borderRequest = 2, borderSet = 3 };
  virtual BOOL NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder);
  // Dock bars for the sides of dwDockStyle (CBRS_ALIGN_*).
  void EnableDocking(DWORD dwDockStyle);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L /* CBRS_ALIGN_TOP */);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  CControlBar* GetControlBar(UINT nID);
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  // The side (CBRS_ALIGN_*) whose dock bar the screen rectangle touches, 0 when none.
  DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void LoadBarState(LPCTSTR lpszProfileName);
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  // The status bar's message: the prompt of a command's string ("prompt\ntip").
  virtual void GetMessageString(UINT nID, CString& rMessage) const;
  void SetMessageText(LPCTSTR lpszText);
  void SetMessageText(UINT nID);
  virtual CWnd* GetMessageBar();
  BOOL IsInRecalcLayout() const { return m_bInRecalcLayout; }
  void IdleUpdateBars(BOOL bDisableIfNoHndler);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnBarCheck(UINT nID);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
  afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
  UINT m_nIdleFlags = 0;
  BOOL m_bInRecalcLayout = FALSE;
  CRect m_rectBorder{0, 0, 0, 0};
  CPtrList m_listControlBars;
  CRuntimeClass* m_pFloatingFrameClass = nullptr;
  UINT m_nIDTracking = 0;
  UINT m_nIDLastMessage = 0;
  static const DWORD dwDockBarMap[4][2];

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  // Menus (src/framemenu.cpp): a pop-up about to open gets its items updated
  // through the command route (disabled without a handler while
  // m_bAutoMenuEnable); the hot item's id goes to the frame as
  // WM_SETMESSAGESTRING (AFX_IDS_IDLEMESSAGE when the menu closes).
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  // Entering print preview hides the frame's other children (bars), leaving
  // it shows them again (see <platform/printing.h>).
  virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
  // Files dropped on a frame that accepts them open as documents.
  afx_msg void OnDropFiles(HDROP hDropInfo);

  CView* m_pViewActive;
  UINT m_nIDHelp;
  CString m_strTitle;
  BOOL m_bAutoMenuEnable;
  static CFrameWnd* PASCAL GetRoutingFrame();

  // Keys (src/frameaccel.cpp): a key message on its way to the frame or one
  // of its children is first matched against GetDefaultAccelerator (the
  // frame's table); a match becomes WM_COMMAND to the frame (an MDI child's
  // go to its MDI frame, which routes them to the active child).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual HACCEL GetDefaultAccelerator();
  // Replaces the frame's own table with the one of that resource name.
  BOOL LoadAccelTable(LPCTSTR lpszAccelName);
  HACCEL m_hAccelTable = nullptr;
  BOOL m_bOwnAccelTable = FALSE;  // loaded by the frame: destroyed with it

  DECLARE_MESSAGE_MAP()
};

// ---- templates -----------------------------------------------------------------------------
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

 public:
  ~CDocTemplate() override;
  // The lines of the template's string resource, in this order.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  enum Confidence {
    noAttempt,
    maybeAttemptForeign,
    maybeAttemptNative,
    yesAttemptForeign,
    yesAttemptNative,
    yesAlreadyOpen
  };
  virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

  virtual void LoadTemplate();
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  BOOL m_bAutoDelete;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;
  CDocument* m_pOnlyDoc;
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& rPos) const override { return (CDocument*)m_docList.GetNext(rPos); }
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;
  CPtrList m_docList;
  UINT m_nUntitledCount;
  HMENU m_hMenuShared = nullptr;   // the menu of its MDI children (loaded by the first)
  HACCEL m_hAccelTable = nullptr;  // the keys of its MDI children (loaded by the first)
};

// ---- the command line ----------------------------------------------------------------------
class CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo();
  ~CCommandLineInfo() override = default;
  // One parameter: a flag (its leading "-" or "/" removed) or a file or printer name.
  virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);

  enum {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    FileDDE,
    AppRegister,
    AppUnregister,
    FileNothing = -1
  } m_nShellCommand;
  BOOL m_bShowSplash;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 private:
  void ParseParamFlag(const char* pszParam);
  void ParseParamNotFlag(const char* pszParam);
};

// ---- the recent-file list ------------------------------------------------------------------
class CRecentFileList {
 public:
  CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 0);
  virtual ~CRecentFileList() = default;
  int GetSize() const { return (int)m_arrNames.size(); }
  CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
  virtual void Add(LPCTSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual void ReadList();
  virtual void WriteList();
  // The path of entry nIndex as the menu shows it: longer than
  // m_nMaxDisplayLength characters (when that is above 0) it keeps its first
  // folder, "...", and the last folders that fit before the file name
  // ("/home/.../data/run.sva"), or the file name alone.
  virtual CString GetDisplayName(int nIndex) const;
  // The menu text of entry nIndex ("&1 <display name>", ampersands doubled).
  virtual CString GetMenuText(int nIndex) const;
  // Puts the list in a pop-up menu at the item being updated (the first
  // recent-file command): one numbered item per entry, or the placeholder
  // item, greyed, while the list is empty.
  virtual void UpdateMenu(CCmdUI* pCmdUI);

  UINT m_nStart;
  CString m_strSectionName;
  CString m_strEntryFormat;
  int m_nMaxDisplayLength;
  std::vector<CString> m_arrNames;
  CString m_strOriginal;  // the placeholder item's text, kept for an empty list
};

// ---- the application -----------------------------------------------------------------------
class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Start-up: names, the command line, and the profile name "<app>.INI".
  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;

  // The arguments ParseCommandLine reads (argv[0] the program).
  void SetCommandLine(int argc, const char* const* argv);
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  // profile
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  // The shell (src/shellreg.cpp).  A file the shell opens with the program
  // arrives on its command line (ProcessShellCommand opens it); there is no
  // other channel, so EnableShellOpen changes nothing.
  void EnableShellOpen();
  // Records each template's file type in the registry store under
  // HKEY_CLASSES_ROOT: "<ext>" names the type id, the type id's default
  // value is its name, "<id>\shell\open\command" starts this program with
  // the file ("<exe>" "%1"); bCompat adds the print and print-to commands.
  void RegisterShellFileTypes(BOOL bCompat = FALSE);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(LPCTSTR lpszPathName);

  // documents
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const { return (CDocTemplate*)m_templateList.GetNext(pos); }
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();

  // Icons and cursors of the program's resources, and the standard ones (IDI_*, IDC_*).
  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HICON LoadOEMIcon(UINT nIDIcon) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  HCURSOR LoadOEMCursor(UINT nIDCursor) const;

  // Help (src/framehelp.cpp): the program's manual, m_pszHelpFilePath (by
  // default "<program>.html" beside the program), opened through the
  // desktop's "open" (quilex::ShellOpen); nothing waits for the viewer.
  // HELP_QUIT does nothing; a context id is passed as "#<id>" after the file.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  afx_msg void OnHelp();
  afx_msg void OnHelpIndex();
  afx_msg void OnHelpFinder();
  afx_msg void OnHelpUsing();
  afx_msg void OnContextHelp();
  LPCTSTR m_pszHelpFilePath = nullptr;
  // The last help shown (file and command), for tests and diagnostics.
  CString m_strLastHelp;

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg BOOL OnOpenRecentFile(UINT nID);
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  afx_msg void OnAppExit();

  // the printer (<platform/printing.h>): the application's current printer
  // as device blocks, the default one until the user chooses another.
  virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
  BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
  BOOL CreatePrinterDC(CDC& dc);
  void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);
  void UpdatePrinterSelection(BOOL bForceDefaults);
  afx_msg void OnFilePrintSetup();
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  CCommandLineInfo* m_pCmdInfo = nullptr;  // while a shell command runs

  LPCTSTR m_pszAppName;
  LPCTSTR m_pszRegistryKey;
  LPCTSTR m_pszProfileName;
  LPCTSTR m_pszExeName;
  LPTSTR m_lpCmdLine;
  int m_nCmdShow;
  UINT m_nNumPreviewPages;
  CRecentFileList* m_pRecentFileList;
  CPtrList m_templateList;
  std::vector<CString> m_args;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AFXAPI AfxGetApp();
LPCTSTR AFXAPI AfxGetAppName();
// The frame a command is being routed through on this thread (set while a
// frame's OnCommand runs), null when none; CPushRoutingFrame sets it for a scope.
CFrameWnd* AFXAPI AfxGetRoutingFrame();
class CPushRoutingFrame {
 public:
  explicit CPushRoutingFrame(CFrameWnd* pNewRoutingFrame);
  ~CPushRoutingFrame();
  CPushRoutingFrame(const CPushRoutingFrame&) = delete;
  CPushRoutingFrame& operator=(const CPushRoutingFrame&) = delete;

 private:
  CFrameWnd* m_pOldRoutingFrame;
};
// The program's start: names, command line, InitInstance, then Run (or
// ExitInstance when InitInstance failed).  Returns the exit code.
int AFXAPI AfxWinMain(int argc, char* argv[]);
