// Sorvane's main window: the tabbed workbook frame with the four toolbars
// and the status bar, the commands of the menus and toolbars, the relay of
// the view-update hints, the window placement and the end of the program.
#pragma once

#include <toolkit/sbardock.h>
#include <toolkit/sbarstat.h>
#include <toolkit/secmdi.h>
#include <toolkit/tbarcust.h>
#include <toolkit/tbarmgr.h>

#include <vector>

class CSorvaneDoc;

class CMainFrame : public SECWorkbookWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  enum : UINT {
    WM_VIEW_UPDATE = WM_USER + 1,
    WM_RELAYOUT = WM_USER + 12,
    WM_SORVANE_MESSAGE = WM_USER + 20,  // lParam: a std::string* the frame deletes
  };

  CMainFrame();
  ~CMainFrame() override;

  // The process's main frame (the wizard pages and views call its commands).
  static CMainFrame* s_pMainFrame;

  CString GetTabLabel(SECWorksheetWnd* pSheet) override;

  // Left-dock relayout: the width the last row of left-docked frames gets
  // (-1: nothing to change) for rows of these thicknesses in a client area
  // `width` wide.
  static int LastRowThickness(const std::vector<int>& rowThickness, int width);
  void RelayoutLeftDock(int width, int height);
  // The rows of a dock bar's normalised bars as their dock positions give
  // them: each row's thickness and bars by position, and the dock bar's
  // list index of the bar at position 0 of the last row (-1 when none).
  struct DockRows {
    std::vector<int> thickness;
    std::vector<std::vector<SECControlBar*>> bars;
    int lastRowFirstIndex = -1;
  };
  static DockRows ReadDockRows(SECDockBar* dock);

  // A view of that kind brought forward (opened when there is none),
  // centred and floating; `create` false only finds.
  CView* ShowView(int kind, bool create = true);
  CView* FindView(int kind) const;

  // SIGTERM or SIGINT asked the program to end (checked by a timer).
  static void InstallEndSignals();

  SECCustomStatusBar m_wndStatusBar;
  // The frame's toolbar manager (also its control-bar manager).
  SECToolBarManager* m_pToolBarManager;
  BOOL m_bFirstActivation = TRUE;

  // the commands of the table
  afx_msg void OnConnect();
  afx_msg void OnReplay();
  afx_msg void OnPlay();
  afx_msg void OnPause();
  afx_msg void OnStop();
  afx_msg void OnUpdateConnect(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePlay(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePause(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  afx_msg void OnAddEvents();
  afx_msg void OnDeleteAllEvents();
  afx_msg void OnUpdateDeleteAllEvents(CCmdUI* pCmdUI);
  afx_msg void OnAutoAddEvents();
  afx_msg void OnUpdateAutoAddEvents(CCmdUI* pCmdUI);
  afx_msg void OnAlphabetizeEvents();
  afx_msg void OnAddUnits();
  afx_msg void OnDeleteAllUnits();
  afx_msg void OnUpdateDeleteAllUnits(CCmdUI* pCmdUI);
  afx_msg void OnAutoAddUnits();
  afx_msg void OnUpdateAutoAddUnits(CCmdUI* pCmdUI);
  afx_msg void OnViewCommand(UINT nID);
  afx_msg void OnViewControl();
  afx_msg void OnSetupWizard();
  afx_msg void OnOptions();
  afx_msg void OnReset();
  afx_msg void OnCustomize();
  afx_msg void OnHelp();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  // Saves a changed configuration without asking (to its own file); false
  // when it could not, having said why.
  bool SaveUnasked(CSorvaneDoc* doc);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnViewUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSorvaneMessage(WPARAM wParam, LPARAM lParam);
  // The idle text tells of records the data road passed over.
  void GetMessageString(UINT nID, CString& rMessage) const override;
  DECLARE_MESSAGE_MAP()

 private:
  void DefineToolBars();
  // "Window Size": the normal rectangle and whether the window is maximised.
  void SaveWindowPlacement();
  CString m_strTabLabel;
  bool m_bClosing = false;
  int m_nEndTicks = 0;  // timer ticks since an end signal's close was posted
  uint64_t m_ullPassedOverShown = 0;
};

// The view command id of each view kind (0 for none).
UINT ViewCommandOfKind(int kind);
int ViewKindOfCommand(UINT nID);
