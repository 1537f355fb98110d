// KMB2_Utility's main frame: a toolbar and a status bar around the report view.
#pragma once

#include <platform/framework.h>

#ifdef KMB2_WITH_FRAME_BARS
#include <platform/ctrlbar.h>
#endif

// Frames the report view and, while a test action runs, swallows menu, key and toolbar commands
// and refuses to close. Keystrokes are offered to the accelerator table before normal dispatch.
class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

#ifdef KMB2_WITH_FRAME_BARS
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
#endif

 protected:
  // Loaded in OnCreate and destroyed by the destructor; while null, PreTranslateMessage skips
  // accelerator translation.
  HACCEL m_hAccel = nullptr;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
#ifndef KMB2_WITH_FRAME_BARS
  afx_msg void OnSize(UINT nType, int cx, int cy);
#endif
  DECLARE_MESSAGE_MAP()
};
