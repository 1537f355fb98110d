// SECDockableFrame (a document frame that lives in a control bar the main
// frame docks or floats) and SECMultiDocTemplate (document frames as MDI
// children or dockable frames, converted either way with their views).
#pragma once

#include <toolkit/secframe.h>
#include <toolkit/secmsgfilter.h>

class SECMDIFrameWnd;
class SECMultiDocTemplate;

class SECDockableFrame : public SECFrameWnd {
  DECLARE_DYNCREATE(SECDockableFrame)
 public:
  SECDockableFrame();
  ~SECDockableFrame() override;

  virtual BOOL IsFloating() const;
  virtual void SetCaptionButtonStyle(int nFlags);
  // The MDI frame it takes part in: its parent frame, else the main window.
  SECMDIFrameWnd* GetMainMDIFrame() const;
  CControlBar* GetParentBar() const;

  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_CAPTION | WS_SYSMENU | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void UpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) override;
  // Customization is the main frame's (or the frame's own manager's).
  BOOL IsInCustomizeMode() const override;
  HACCEL GetDefaultAccelerator() override { return m_hAccelTable; }
  int FilterCurrent(UINT message, WPARAM wParam, LPARAM lParam);

  HMENU m_hDockableMenu;
  int m_nWindow;       // the frame's number among its document's frames (0: the only one)
  BOOL m_bAddToTitle;  // loaded with FWS_ADDTOTITLE
  SECMsgFilter* m_pMsgFilter;
  SECMsgFilter::DescriptorTable* m_pDescriptors;

  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// What a view may do around a conversion of its frame.
class ISECVwDockFeedBack {
 public:
  virtual ~ISECVwDockFeedBack() = default;
  virtual void OnBeforeDocked(CFrameWnd* pOld, CFrameWnd* pNew) = 0;
  virtual void OnAfterDocked(CFrameWnd* pNew) = 0;
  virtual void OnBeforeMDIChild(CFrameWnd* pOld, CFrameWnd* pNew) = 0;
  virtual void OnAfterMDIChild(CFrameWnd* pNew) = 0;
};

// Caption-button style bits (the template's and the frames' style words).
#define SEC_CAPSTYLE_ON 0x01
#define SEC_CAPSTYLE_NOSTATEBUTTON 0x02
#define SEC_CAPSTYLE_NODBLCLKTOGGLE 0x04
#define SEC_CAPSTYLE_NOCONTEXTMENU 0x08

class SECMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(SECMultiDocTemplate)
 public:
  SECMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                      UINT nIDDockableResource = 0, CRuntimeClass* pDockableFrameClass = nullptr,
                      CRuntimeClass* pBarClass = nullptr, int nCaptionStyle = -1);
  ~SECMultiDocTemplate() override;

  virtual CFrameWnd* CreateNewFrameEx(CDocument* pDoc, CFrameWnd* pOther, BOOL bDocked, int nBarID);
  virtual CDocument* OpenDocumentFileEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bDocked, int nBarID = 0);
  virtual CFrameWnd* ToggleDocking(CFrameWnd* pFrame);
  virtual CFrameWnd* CreateDockableFrame(CDocument* pDoc, CFrameWnd* pOther, UINT nDockBarID = 0,
                                         const SECDockPos* pPos = nullptr, const SECDockSize* pSize = nullptr);
  virtual BOOL IsDockableFrame(CFrameWnd* pFrame) const;
  // 0 top, 1 left, 2 bottom, 3 right, 4 floating, -1 none.
  virtual int GetDockSide(CFrameWnd* pFrame) const;
  virtual CFrameWnd* ConvertToDockableEx(CFrameWnd* pFrame, UINT nDockBarID, const SECDockPos* pPos,
                                         const SECDockSize* pSize);
  virtual CFrameWnd* ConvertToDockable(CFrameWnd* pFrame) { return ConvertToDockableEx(pFrame, 0, nullptr, nullptr); }
  virtual CFrameWnd* ConvertToMDIChild(CFrameWnd* pFrame);
  virtual void MoveChildWindows(CFrameWnd* pOld, CFrameWnd* pNew);
  virtual BOOL ActivateFrameEx(CFrameWnd* pFrame);
  virtual void SetCaptionButtonStyle(CFrameWnd* pFrame, int nStyle);
  virtual BOOL EnableStateButton(BOOL bEnable, BOOL bApply = TRUE);
  virtual BOOL EnableDoubleClickToggle(BOOL bEnable, BOOL bApply = TRUE);
  virtual BOOL EnableContextMenu(BOOL bEnable, BOOL bApply = TRUE);
  virtual BOOL IsStateButtonEnabled() const { return !(m_nMDIChildCaptionStyle & SEC_CAPSTYLE_NOSTATEBUTTON); }
  virtual BOOL IsDoubleClickToggleEnabled() const { return !(m_nMDIChildCaptionStyle & SEC_CAPSTYLE_NODBLCLKTOGGLE); }
  virtual BOOL IsContextMenuEnabled() const { return !(m_nMDIChildCaptionStyle & SEC_CAPSTYLE_NOCONTEXTMENU); }
  virtual BOOL ModifyCaptionStyles(int nClear, int nSet, BOOL bApply = TRUE);
  virtual BOOL ApplyCaptionStyles();
  virtual ISECVwDockFeedBack* GetDockFeedBack(CView* pView) const;
  virtual void DestroyOldFrame(CFrameWnd* pFrame);

  void LoadTemplate() override;
  CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;

  CRuntimeClass* m_pDockableFrameClass;
  CRuntimeClass* m_pBarClass;
  BOOL m_bCreateDocked;
  UINT m_nIDDockableResource;
  void* m_pDeactivatedItem;  // no in-place items on this platform
  int m_nMDIChildCaptionStyle;
  int m_nDockableCaptionStyle;
  int m_nRequestedBarID;
  BOOL m_bHideOnClose;
  std::vector<HWND> m_listHiddenFrames;
  HMENU m_hMenuDockable;
  HACCEL m_hAccelDockable;

 private:
  SECMDIFrameWnd* MainFrame() const;
  CFrameWnd* FinishConversion(CFrameWnd* pOld, CFrameWnd* pNew, BOOL bToDocked);
};

// Switches a frame's caption filters by its caption-button style word.
void SECApplyCaptionButtonStyle(SECMsgFilter* pRoot, const SECMsgFilter::DescriptorTable& table, int nFlags);
// Whether an MDI child other than pExclude is visible in the main window.
BOOL SECAnyOtherMDIChildVisible(CWnd* pExclude);
// Whether the window and all its parents are visible (a toolkit control bar
// by its own visibility test).
BOOL SECIsWindowChainVisible(CWnd* pWnd);
// Hands the main frame's activation to a visible docked frame other than
// pExclude: its active docked frame first, else the first of the documents'
// views; FALSE when there is none.
BOOL SECActivateOtherDockableFrame(CWnd* pExclude);
