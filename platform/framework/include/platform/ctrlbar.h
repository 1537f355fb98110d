// Control bars: the bar base class, toolbars, status bars, dialog bars, the
// dock bars along a frame's edges, the drag-and-dock engine, the floating
// mini frames and the saved bar layout.  See platform/framework/RULES.md.
#pragma once

#include <platform/barctrls.h>
#include <platform/dialog.h>
#include <platform/framework.h>

#include <vector>

// ---- bar styles (CControlBar::m_dwStyle) ------------------------------------------------
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// ---- standard window ids -------------------------------------------------------------------
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PREVIEW_BAR 0xE802
#define AFX_IDW_RESIZE_BAR 0xE803
#define AFX_IDW_REBAR 0xE804
#define AFX_IDW_DIALOGBAR 0xE805
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_SEPARATOR 0
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703
#define ID_INDICATOR_OVR 0xE704
#define ID_INDICATOR_REC 0xE705
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDS_HELPMODEMESSAGE 0xE002

// ---- layout modes of CalcDynamicLayout ------------------------------------------------
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// ---- status-bar pane styles ----------------------------------------------------------------
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// ---- toolbar button styles kept by CToolBar (TBSTYLE_ in the low byte, TBSTATE_ above) --
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)

// ---- mini frame styles -----------------------------------------------------------------
#define MFS_SYNCACTIVE 0x00000100L
#define MFS_4THICKFRAME 0x00000200L
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L
#define MFS_BLOCKSYSMENU 0x00001000L
#define FWS_SNAPTOBARS 0x00002000L

// ---- WM_SIZEPARENT -----------------------------------------------------------------------
// The layout record that RepositionBars hands to every child with WM_SIZEPARENT:
// each bar takes its strip off `rect` and adds its size to `sizeTotal`;
// with hDWP null the layout is only measured.
struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP;
  RECT rect;
  SIZE sizeTotal;
  BOOL bStretch;
};

class CControlBar;
class CDockBar;
class CDockContext;
class CMiniDockFrameWnd;
class CDockState;
class CControlBarInfo;

// ---- CControlBar ---------------------------------------------------------------------------
class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 protected:
  CControlBar();

 public:
  ~CControlBar() override;

  int GetCount() const { return m_nCount; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle);
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
  CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }
  // Lets the bar dock on the sides of `dwDockStyle` (CBRS_ALIGN_*; 0: floating only) and
  // makes its dock context.
  void EnableDocking(DWORD dwDockStyle);
  CFrameWnd* GetDockingFrame() const;
  BOOL IsFloating() const;
  BOOL IsDockBar() const { return m_bIsDockBar; }
  virtual BOOL IsVisible() const;

  // layout
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
  virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
  // update of the bar's items at idle time
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);
  // drawing
  virtual void DoPaint(CDC* pDC);
  virtual void DrawBorders(CDC* pDC, CRect& rect);
  virtual void DrawGripper(CDC* pDC, const CRect& rect);
  // showing and hiding that waits for the next layout
  virtual void DelayShow(BOOL bShow);
  virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
  // fly-by help: the message of command nHit in the frame's status bar (-1: the idle text)
  virtual BOOL SetStatusText(int nHit);
  // the bar's part of the saved layout; for a dock bar (also when called as
  // CControlBar::...) the dock bar's rule: its rows of ids
  virtual void GetBarInfo(CControlBarInfo* pInfo);
  virtual void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;

  int m_cxLeftBorder, m_cxRightBorder;
  int m_cyTopBorder, m_cyBottomBorder;
  int m_cxDefaultGap;
  UINT m_nMRUWidth;  // the most recently used floating width (32767: none yet)
  BOOL m_bAutoDelete;
  int m_nCount;     // elements (buttons, panes)
  void* m_pData;    // the element records of the derived class
  DWORD m_dwStyle;  // CBRS_*
  DWORD m_dwDockStyle;
  CFrameWnd* m_pDockSite;
  CDockBar* m_pDockBar;
  CDockContext* m_pDockContext;
  enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
  UINT m_nStateFlags;
  BOOL m_bIsDockBar;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnCancelMode();
  afx_msg LRESULT OnNcHitTest(CPoint point);

  DECLARE_MESSAGE_MAP()

 protected:
  // The rectangle a gripper takes at the bar's leading edge.
  CRect GripperRect(const CRect& rect) const;
};

// ---- CToolBar ------------------------------------------------------------------------------
class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);

 protected:
  using CWnd::CreateEx;  // the base's general form stays hidden from callers
 public:
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  void SetHeight(int cyHeight);
  // The TOOLBAR resource gives the button ids and sizes, the bitmap of the same id the images.
  BOOL LoadToolBar(LPCTSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL SetBitmap(HBITMAP hbmImageWell);
  // Buttons from command ids (ID_SEPARATOR: a separator); null ids: nIDCount empty buttons.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  CToolBarCtrl& GetToolBarCtrl() const { return *(CToolBarCtrl*)this; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

  HBITMAP m_hbmImageWell;
  HRSRC m_hRsrcImageWell;
  CSize m_sizeButton;
  CSize m_sizeImage;
  CString m_strButtonText;

  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  DECLARE_MESSAGE_MAP()

 protected:
  // Wraps the buttons for a layout of the given length; returns the size.
  CSize CalcLayout(DWORD nMode, int nLength = -1);
  CSize CalcSize(const std::vector<TBBUTTON>& buttons) const;
  int WrapButtons(std::vector<TBBUTTON>& buttons, int nWidth) const;
  std::vector<TBBUTTON> GetButtons() const;
  void SetButtonsState(const std::vector<TBBUTTON>& buttons);
  void SizeToolBar(std::vector<TBBUTTON>& buttons, int nLength, BOOL bVert);
};

// ---- CStatusBar ------------------------------------------------------------------------------
// One pane of a status bar (the records in m_pData).
struct AFX_STATUSPANE {
  UINT nID;
  int cxText;
  UINT nStyle;
  UINT nFlags;  // 0x01: the text changed and is not yet in the control
  CString strText;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);

 protected:
  using CWnd::CreateEx;  // the base's general form stays hidden from callers
 public:
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  // Panes from string ids: the string's text sets the width; ID_SEPARATOR (0)
  // gives a stretching first pane (or a quarter-screen pane elsewhere).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  void GetPaneText(int nIndex, CString& rString) const;
  CString GetPaneText(int nIndex) const;
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  CStatusBarCtrl& GetStatusBarCtrl() const { return *(CStatusBarCtrl*)this; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void CalcInsideRect(CRect& rect, BOOL bHorz) const override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  AFX_STATUSPANE* _GetPanePtr(int nIndex) const;
  void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);

  int m_nMinHeight;
  int m_cxSizeBox;
  BOOL m_bHideSizeBox;
  HFONT m_hFont;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM);
  afx_msg LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  BOOL AllocElements(int nElements);
};

// The command-UI object of a status-bar pane: Enable, SetCheck (pop-out), SetText.
class CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override;
  void SetCheck(int nCheck) override;
  void SetText(LPCTSTR lpszText) override;
};

// ---- CDialogBar -----------------------------------------------------------------------------
class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar();
  ~CDialogBar() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
  }
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  CSize m_sizeDefault;
};

// ---- CDockBar -------------------------------------------------------------------------------
// The bars along one edge of a frame (or in a floating frame), in rows.
// m_arrBars: entry 0 is null; then each row's entries, the row ended by a
// null entry.  An entry is a docked bar, or the placeholder of a bar that
// is away (floating or hidden), kept by its control id so that the bar
// returns to its place.
class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
 public:
  explicit CDockBar(BOOL bFloating = FALSE);
  ~CDockBar() override;

  struct Entry {
    CControlBar* pBar = nullptr;  // a docked bar
    UINT nPlaceholderID = 0;      // else a placeholder (a bar's control id), else a row break
    bool IsBreak() const { return !pBar && nPlaceholderID == 0; }
    bool IsPlaceholder() const { return !pBar && nPlaceholderID != 0; }
  };

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  // Takes the bar out; with bAddPlaceHolder its place is kept by its id.
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
  void RemovePlaceHolder(CControlBar* pBar);
  int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
  int FindPlaceholder(UINT nID) const;
  int GetDockedCount() const;
  virtual int GetDockedVisibleCount() const;
  void ShowAll(BOOL bShow);
  BOOL IsFloatingDockBar() const { return m_bFloating; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;
  // Rows from the ids: 0 a row break, id a bar (taken from where it is,
  // unless a dock bar restored before in the same pass has it), id + 0x10000
  // a placeholder.
  void GetDockBarInfo(CControlBarInfo* pInfo);
  void SetDockBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

  std::vector<Entry> m_arrBars;
  UINT m_nRestorePass = 0;  // the SetDockState pass that restored this dock bar
  BOOL m_bFloating;
  BOOL m_bLayoutQuery;
  CRect m_rectLayout;
  BOOL m_bDestroying = FALSE;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  int Insert(CControlBar* pBar, CRect rect, CPoint ptMid);
  void Normalize();
};

// ---- CDockContext ----------------------------------------------------------------------
// Moves a bar with the mouse: the outline shows where it lands (a thin
// docked outline over a dock bar, a thick floating frame elsewhere); Ctrl
// keeps it floating, Esc or a lost capture cancel, the release docks or
// floats it.  A double click toggles between docked and floating.
class CDockContext {
 public:
  explicit CDockContext(CControlBar* pBar);
  virtual ~CDockContext();

  virtual void StartDrag(CPoint pt);  // screen point of the press
  // Sizes a floating bar by its frame's border (nHitTest HTLEFT..HTBOTTOMRIGHT).
  virtual void StartResize(int nHitTest, CPoint pt);
  void Stretch(CPoint pt);
  void EndResize();
  void Move(CPoint pt);
  void EndDrag();
  void CancelLoop();
  virtual void ToggleDocking();
  void InitLoop();
  BOOL Track();
  void DrawFocusRect(BOOL bRemoveRect = FALSE);
  DWORD CanDock();
  CDockBar* GetDockBar(DWORD dwOverDockStyle);
  void UpdateState(BOOL* pFlag, BOOL bNewValue);
  void OnKey(int nChar, BOOL bDown);

  CPoint m_ptLast;
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bDitherLast;
  CRect m_rectDragHorz;
  CRect m_rectDragVert;
  CRect m_rectFrameDragHorz;
  CRect m_rectFrameDragVert;
  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
  DWORD m_dwDockStyle;
  DWORD m_dwOverDockStyle;
  DWORD m_dwStyle;
  BOOL m_bFlip;
  BOOL m_bForceFrame;
  CDC* m_pDC;
  BOOL m_bDragging;
  int m_nHitTest;
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;
  CPoint m_ptStart;          // the press, for the drag threshold
  int m_nResizeLength = -1;  // the length the resize loop offers the bar (-1: none yet)
  DWORD m_dwResizeMode = 0;  // LM_HORZ, with LM_LENGTHY for a top or bottom border
};

// ---- mini frames -------------------------------------------------------------------------
class CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  CMiniFrameWnd();
  ~CMiniFrameWnd() override;

 protected:
  using CFrameWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd = nullptr,
              UINT nID = 0, void* pContext = nullptr) override;

 protected:
  using CWnd::CreateEx;  // the base's general form stays hidden from callers
 public:
  // also when asked through CWnd's: the mini-frame style bits and caption
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0, LPVOID lpParam = nullptr) override;
  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder) override;
  BOOL m_bSysTracking;
  BOOL m_bInSys;
  BOOL m_bActive;
  CString m_strCaption;
  DWORD m_dwMiniStyle = 0;  // the MFS_* bits it was made with

  // WM_FLOATSTATUS from the owner frame: FS_ACTIVATE / FS_DEACTIVATE draw the
  // caption active or not, FS_SHOW / FS_HIDE, FS_ENABLE / FS_DISABLE follow
  // the owner; answers TRUE to FS_SYNCACTIVE when made with MFS_SYNCACTIVE.
  afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
  // A sync-active mini frame and its owner frame look active together while
  // either (or another of the owner's floating frames) is the active window.
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  DECLARE_MESSAGE_MAP()
};

class CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  ~CMiniDockFrameWnd() override;

 protected:
  using CMiniFrameWnd::Create;  // the base's general form stays hidden from callers

 public:
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void GetMessageString(UINT nID, CString& rMessage) const override;
  CDockBar m_wndDockBar;

  afx_msg void OnClose();
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // Wherever the frame lands, in its final size (shown, floated, laid out
  // again larger, moved by the program or at the end of the user's move, or
  // taken out of reach by a change of the monitors), its caption with the
  // caption's buttons lies on a monitor's work area, and it is no larger
  // than that work area where its bar can be made smaller.
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnEnterSizeMove();
  afx_msg void OnExitSizeMove();
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void LandWithinReach();
  // A window that draws the frame's caption over the whole frame (a floating
  // document frame), where the frame has no caption of its own; the styles
  // the frame lands by (its own, with that window's caption and sizing frame).
  HWND FramedWindow() const;
  DWORD LandingStyle() const;
  bool m_bMovingOrSizing = false;  // the user moves or sizes the frame
  bool m_bLanding = false;         // LandWithinReach moves the frame
};

// ---- the saved layout --------------------------------------------------------------------
class CControlBarInfo {
 public:
  CControlBarInfo();
  virtual ~CControlBarInfo() = default;
  // Writes the values that differ from the defaults into "<profile>-Bar<n>";
  // FALSE (and no section) for an empty, visible, docked dock bar.
  virtual BOOL SaveState(LPCTSTR lpszProfileName, int nIndex);
  // Reads them back; FALSE when the section names no bar.
  virtual BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState);

  UINT m_nBarID;
  BOOL m_bVisible;
  BOOL m_bFloating;
  BOOL m_bHorz;
  BOOL m_bDockBar;
  CPoint m_pointPos;
  UINT m_nMRUWidth;
  BOOL m_bDocking;
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;
  std::vector<UINT> m_arrBarID;  // dock bars: 0 row break, id, id + 0x10000 placeholder
  CControlBar* m_pBar;
};

class CDockState : public CObject {
  DECLARE_SERIAL(CDockState)
 public:
  CDockState();
  ~CDockState() override;
  void SaveState(LPCTSTR lpszProfileName);
  void LoadState(LPCTSTR lpszProfileName);
  void Clear();
  DWORD GetVersion() const { return m_dwVersion; }
  CSize GetScreenSize() const { return m_size; }
  void SetScreenSize(CSize& size);
  void ScalePoint(CPoint& pt);
  void ScaleRectPos(CRect& rect);
  void Serialize(CArchive& ar) override;

  std::vector<CControlBarInfo*> m_arrBarInfo;
  DWORD m_dwVersion;
  CSize m_size;  // the screen at the save
  BOOL m_bScaling;
  CRect m_rectDevice;  // the screen now
  CRect m_rectClip;
};

// Registers the control-bar window classes (AFX_WNDCONTROLBAR and its older
// name AFX_WNDCONTROLBAR42: the same procedure, double clicks, the face
// colour) when they are not yet; TRUE when both exist afterwards.  Bars call
// it when they are made; code that creates windows of those classes by name
// calls it first.
BOOL AFXAPI AfxRegisterControlBarClasses();

// ---- helpers of the framework ---------------------------------------------------------------
namespace quilex::framework {
// The framework's own text of a string id when the program has none:
// "Ready" for AFX_IDS_IDLEMESSAGE, "EXT", "CAP", "NUM", "SCRL", "OVR", "REC"
// for the key indicators.  Empty for other ids.
CString DefaultString(UINT nID);
// LoadString with the framework's own texts as the fallback.
BOOL LoadFrameworkString(CString& out, UINT nID);
}  // namespace quilex::framework
