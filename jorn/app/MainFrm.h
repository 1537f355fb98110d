// Jorn's main window: toolbar, status bar, window placement, the server's
// active-channel notification and the close-time save question and settings.
#pragma once

#include <platform/framework.h>
#include <platform/ctrlbar.h>

class CJornView;

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();

  BOOL m_bFirstActivation;
  BOOL m_bModified;  // the referencing set has unsaved changes
  // The program's view, also while print preview stands in for it.
  CJornView* m_pJornView = nullptr;

  CJornView* GetJornView() const;
  // The window's normal position as the settings and the file keep it.
  void ApplyPlacement(const RECT& normal);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  HACCEL m_hJornAccel;
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  DECLARE_MESSAGE_MAP()
};
