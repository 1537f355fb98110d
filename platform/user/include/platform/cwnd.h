// CWnd: the window object.  A CWnd is attached to at most one window handle;
// the permanent map finds the object of a handle.  Messages reach the object
// through AfxWndProc -> WindowProc -> OnWndMsg (the message map) ->
// DefWindowProc.  See platform/user/RULES.md for the dispatch rules and the
// deferred deletion of objects destroyed during their own messages.
#pragma once

#include <platform/cmdtarget.h>
#include <platform/cstring.h>

class CWnd;
class CScrollBar;
class CDC;
class CRgn;
class CBitmap;
class CFont;
struct tagSCROLLINFO;
class CDataExchange;
class CFrameWnd;
class CMenu;
class CFile;

// Creation parameters a derived class may change before the window exists.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define AFX_IDW_PANE_FIRST 0xE900

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  explicit CWnd(HWND hWnd);
  ~CWnd() override;

  HWND m_hWnd;
  operator HWND() const { return m_hWnd; }
  // Call it on an object only: a null CWnd* must be tested by the caller.
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  // ---- handle map ----
  // The object of a handle: the permanent one, else a temporary object that
  // lives until the thread's next idle time (DeleteTempMap).
  static CWnd* PASCAL FromHandle(HWND hWnd);
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Routes the window's messages to this object (the window must exist and
  // belong to this process); the previous procedure becomes the default.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // ---- creation ----
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, void* pContext = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow();
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);
  enum AdjustType { adjustBorder = 0, adjustOutside = 1 };

  // ---- messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  virtual void PostNcDestroy();
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);
  int RunModalLoop(DWORD dwFlags = 0);
  virtual CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd);
  virtual void OnFinalRelease() {}

  // ---- dialog data exchange (CDataExchange and the DDX_ calls are the dialog layer's) ----
  virtual void DoDataExchange(CDataExchange* pDX) {}
  // Runs DoDataExchange through the dialog layer's exchange (see
  // quilex::user::SetUpdateDataHandler); FALSE when a value failed validation
  // or no dialog layer is linked.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // ---- tree ----
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;  // the nearest ancestor or owner that is not a child window
  // The frame (CFrameWnd) that holds this window: its nearest frame ancestor,
  // null when none (defined by the framework, src/frameactivate.cpp).
  // GetTopLevelFrame: this window when it is a frame, else its parent frame,
  // followed out to the outermost frame.
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  // The scroll-bar control that stands for the window's own bar (SB_HORZ or
  // SB_VERT); none by default.
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetTopWindow() const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  static CWnd* PASCAL GetDesktopWindow();
  static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
  static CWnd* PASCAL WindowFromPoint(POINT point);
  CWnd* ChildWindowFromPoint(POINT point) const;
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const;

  // ---- state ----
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  CWnd* SetFocus();
  static CWnd* PASCAL GetFocus();
  CWnd* SetCapture();
  static CWnd* PASCAL GetCapture();
  static CWnd* PASCAL GetActiveWindow();
  CWnd* SetActiveWindow();
  static CWnd* PASCAL GetForegroundWindow();
  BOOL SetForegroundWindow();
  void BringWindowToTop();

  // ---- geometry ----
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void CenterWindow(CWnd* pAlternateOwner = nullptr);

  // ---- font, message box, dropped files (defined where their modules are:
  // the font with the painting layer, the others in the framework) ----
  // WM_SETFONT with the font's handle (NULL: the window's default font).
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  // The font of WM_GETFONT, as a (temporary) CFont; NULL when it has none.
  CFont* GetFont() const;
  // A message box owned by this window; caption NULL: the application's title.
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = 0);
  // Whether the window takes files dropped on it (WM_DROPFILES).
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // ---- dialogs from templates (defined by the framework, src/dlginit.cpp) ----
  // A modeless dialog window of this object from the dialog template
  // (DLGINIT data of the same name applied to its controls).
  BOOL CreateDlg(LPCTSTR lpszTemplateName, CWnd* pParentWnd);
  // Sends the messages of a DLGINIT resource (or of its data) to this
  // window's controls: CB_ADDSTRING / LB_ADDSTRING for each string listed for
  // a control.  FALSE when the data is malformed (what came before it is kept).
  BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
  BOOL ExecuteDlgInit(LPVOID lpResource);
  // OLE controls are not hosted: fails with nothing made.
  BOOL CreateControl(LPCTSTR pszClass, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID, CFile* pPersist = nullptr, BOOL bStorage = FALSE, void* bstrLicKey = nullptr);
  // Help for this window: goes to the application's WinHelp (the program's
  // manual, see platform/framework/RULES.md); nothing without a framework.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001 /* HELP_CONTEXT */);

  // ---- text, properties, timers ----
  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  BOOL SetProp(LPCTSTR lpszString, HANDLE hData) { return ::SetProp(m_hWnd, lpszString, hData); }
  HANDLE GetProp(LPCTSTR lpszString) const { return ::GetProp(m_hWnd, lpszString); }
  HANDLE RemoveProp(LPCTSTR lpszString) { return ::RemoveProp(m_hWnd, lpszString); }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
  BOOL KillTimer(UINT_PTR nIDEvent);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  HMENU GetMenuHandle() const;  // the menu of a top-level window
  // Menus (defined with the menu objects, see <platform/menu.h>).
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  CMenu* GetSystemMenu(BOOL bRevert) const;
  void DrawMenuBar();

  // ---- layout of control bars (defined by the framework, src/layout.cpp) ----
  enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
  // Hands WM_SIZEPARENT to the children with ids nIDFirst..nIDLast (each takes
  // its strip of the client area), then puts the child nIDLeftOver in what is
  // left.  reposQuery: nothing moves, lpRectParam gets what is left (or, not
  // stretched, the bars' total size); reposExtra: lpRectParam's sides are
  // further insets of what is left.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags = reposDefault,
                      LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

  // ---- tool tips: the framework's filter shows them for windows with
  // WF_TOOLTIPS, asking OnToolHitTest (see quilex::user::SetToolTipFilter) ----
  // The tool under `point` (client coordinates): its hit code (usually the
  // command id) with *pTI filled, or -1.  Default: -1.
  virtual INT_PTR OnToolHitTest(CPoint point, struct tagTOOLINFO* pTI) const;
  BOOL EnableToolTips(BOOL bEnable = TRUE);
  static void PASCAL CancelToolTips(BOOL bKeys = FALSE);

  // ---- update bookkeeping ----
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = 0x0001 | 0x0100 | 0x0004);  // RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE

  // ---- scroll bars: the bar of the window, or the shared scroll-bar control
  // GetScrollBarCtrl gives (SB_CTL of that control) ----
  BOOL SetScrollInfo(int nBar, tagSCROLLINFO* lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, tagSCROLLINFO* lpScrollInfo, UINT nMask = 0x0017);  // SIF_ALL
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  int GetScrollLimit(int nBar);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = 0);

  // ---- painting (defined in platform_paint; link it to use them) ----
  CDC* GetDC();
  CDC* GetWindowDC();
  CDC* GetDCEx(CRgn* prgnClip, DWORD flags);
  int ReleaseDC(CDC* pDC);
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRgn(CRgn* pRgn);
  int GetUpdateRgn(CRgn* pRgn, BOOL bErase = FALSE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
  int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate, LPRECT lpRectUpdate,
                     UINT flags);
  void CreateCaret(CBitmap* pBitmap);
  void CreateSolidCaret(int nWidth, int nHeight);
  void CreateGrayCaret(int nWidth, int nHeight);
  void ShowCaret();
  void HideCaret();
  static void PASCAL SetCaretPos(POINT point);
  static CPoint PASCAL GetCaretPos();

  // ---- default handlers (what Default() would do) ----
 protected:
  afx_msg int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy();
  afx_msg void OnClose() { Default(); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  afx_msg LRESULT OnNcHitTest(POINT) { return Default(); }
  afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnActivateApp(BOOL, DWORD) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnCancelMode() { Default(); }
  afx_msg void OnMouseMove(UINT, POINT) { Default(); }
  afx_msg void OnLButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnLButtonUp(UINT, POINT) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnRButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnRButtonUp(UINT, POINT) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnMButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnMButtonUp(UINT, POINT) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, POINT) { return (BOOL)Default(); }
  afx_msg void OnNcMouseMove(UINT, POINT) { Default(); }
  afx_msg void OnNcLButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, POINT) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnNcRButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnNcRButtonUp(UINT, POINT) { Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysChar(UINT, UINT, UINT) { Default(); }
  afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }
  afx_msg void OnContextMenu(CWnd*, POINT) { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg void OnSysColorChange() { Default(); }
  afx_msg void OnSettingChange(UINT, LPCTSTR) { Default(); }
  afx_msg void OnWinIniChange(LPCTSTR) { Default(); }
  afx_msg void OnParentNotify(UINT, LPARAM) { Default(); }
  afx_msg void OnEnterIdle(UINT, CWnd*) { Default(); }
  afx_msg void OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
  afx_msg void OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
  afx_msg void OnEnterSizeMove() { Default(); }
  afx_msg void OnExitSizeMove() { Default(); }
  afx_msg void OnMouseLeave() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  afx_msg void OnInitMenu(CMenu*) { Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  afx_msg void OnEnterMenuLoop(BOOL) { Default(); }
  afx_msg void OnExitMenuLoop(BOOL) { Default(); }
  afx_msg void OnChildActivate() { Default(); }
  afx_msg void OnMButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnMouseHover(UINT, POINT) { Default(); }
  afx_msg void OnNcMButtonDown(UINT, POINT) { Default(); }
  afx_msg void OnNcMButtonUp(UINT, POINT) { Default(); }
  afx_msg void OnNcRButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnNcMButtonDblClk(UINT, POINT) { Default(); }
  afx_msg void OnNcMouseLeave() { Default(); }
  afx_msg void OnDeadChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysDeadChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSizing(UINT, LPRECT) { Default(); }
  afx_msg void OnMoving(UINT, LPRECT) { Default(); }
  afx_msg int OnCompareItem(int, LPCOMPAREITEMSTRUCT) { return (int)Default(); }
  afx_msg void OnDeleteItem(int, LPDELETEITEMSTRUCT) { Default(); }
  afx_msg HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
  afx_msg BOOL OnQueryNewPalette() { return (BOOL)Default(); }
  afx_msg void OnPaletteChanged(CWnd*) { Default(); }
  afx_msg BOOL OnQueryEndSession() { return (BOOL)Default(); }
  afx_msg void OnEndSession(BOOL) { Default(); }

 public:
  WNDPROC m_pfnSuper;    // the procedure the window had before this object took it over
  int m_nModalResult;    // of RunModalLoop
  int m_nFlags;          // WF_* below
  int m_nDispatchDepth;  // messages of this object being handled right now
  BOOL m_bPostNcDestroyPending;
  HWND m_hWndOwner;  // owner given to Create (when it differs from the parent)

  virtual WNDPROC* GetSuperWndProcAddr();

  DECLARE_MESSAGE_MAP()
};

// CWnd::m_nFlags
#define WF_TOOLTIPS 0x0001
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100
#define WF_TRACKINGTOOLTIPS 0x0400
#define WF_STAYACTIVE 0x0020
#define WF_NOPOPMSG 0x0040
#define WF_MODALDISABLE 0x0200
#define WF_KEEPMINIACTIVE 0x0800

// RunModalLoop flags
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// The procedure behind every CWnd; also usable as a class's procedure.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd->WindowProc with the dispatch bookkeeping (current message,
// depth, deferred PostNcDestroy).
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The procedure behind every CWnd (AfxWndProc).
inline WNDPROC AFXAPI AfxGetAfxWndProc() { return &AfxWndProc; }
// The message being handled by the calling thread (for Default()).
const MSG* AFXAPI AfxGetCurrentMessage();
// Registers (once) a class with the given style, cursor, brush and icon and
// returns its name.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                   HICON hIcon = nullptr);
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass);
// The class every plain CWnd::Create uses when no class is named.
#define AFX_WND "AfxWnd80s"
#define AFX_WNDCONTROLBAR "AfxControlBar80s"
// The control-bar class under its older name (same procedure and style);
// AfxRegisterControlBarClasses (<platform/ctrlbar.h>) registers both.
#define AFX_WNDCONTROLBAR42 "AfxControlBar42s"
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView80s"
#define AFX_WNDMDIFRAME "AfxMDIFrame80s"

namespace quilex::user {
// The framework installs the tool-tip filter: CWnd::PreTranslateMessage hands
// it every message (it never takes one); CancelToolTips calls the canceller.
typedef void (*ToolTipFilter)(CWnd* pWnd, MSG* pMsg);
typedef void (*ToolTipCanceller)(BOOL bKeys);
void SetToolTipFilter(ToolTipFilter filter, ToolTipCanceller canceller);
}  // namespace quilex::user

namespace quilex::user {
// The framework installs the code behind CWnd::WinHelp.
typedef void (*WinHelpHandler)(CWnd* pWnd, DWORD_PTR dwData, UINT nCmd);
void SetWinHelpHandler(WinHelpHandler handler);
}  // namespace quilex::user

namespace quilex::user {
// The dialog layer installs the code behind CWnd::UpdateData.
typedef BOOL (*UpdateDataHandler)(CWnd* pWnd, BOOL bSaveAndValidate);
void SetUpdateDataHandler(UpdateDataHandler handler);
}  // namespace quilex::user

template <class T>
quilex::msgmap::WndArg::operator T*() const {
  return static_cast<T*>(CWnd::FromHandle(h));
}
