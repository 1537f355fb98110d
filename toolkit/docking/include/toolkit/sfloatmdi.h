// The MDI children that hold a control bar floated inside the main window:
// SECControlBarMDIChildWnd, and its workbook twin SECControlBarWorksheet
// (a worksheet with a tab).  Both keep the bar in an embedded dock bar.
#pragma once

#include <toolkit/secmdi.h>

// What a bar-holding child does; each such child has one.
class SECBarHost {
 public:
  SECBarHost();
  ~SECBarHost();
  // Made a child of the main frame (where it registers), then moved into the child.
  BOOL CreateDockBar(CFrameWnd* pChild, CMDIFrameWnd* pMain);
  CControlBar* GetHostedBar() const;
  // Sizes the child around its bars.
  void FitToBars(CFrameWnd* pChild);
  // The child is named after its bar.
  void NameAfterBar(CFrameWnd* pChild);
  // Resizing the child commits the bar's floating size.
  void CommitSize(UINT nType, int cx, int cy);
  // Closing hides the bar (TRUE) unless the child holds none.
  BOOL HideOnClose(CMDIChildWnd* pChild);
  // The child's place is the bar's floating position.
  void RememberPosition(CWnd* pChild);
  // Shown, the child is activated and the MDI menu refreshed.
  static void Shown(CMDIChildWnd* pChild, BOOL bShow);

  SECDockBar m_wndDockBar;
};

class SECControlBarMDIChildWnd : public SECMDIChildWnd {
  DECLARE_DYNCREATE(SECControlBarMDIChildWnd)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void OnUpdateFrameTitle(BOOL) override {}

  SECBarHost m_host;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()
};

class SECControlBarWorksheet : public SECWorksheetWnd {
  DECLARE_DYNCREATE(SECControlBarWorksheet)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // Keeps its text; the tab shows the bar's big icon (else the system's).
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  SECBarHost m_host;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()
};

// The host of a bar-holding child (either kind), or null.
SECBarHost* SECGetBarHost(CWnd* pChild);
