// The child frames of Sorvane's windows: the workbook tab frame every view
// lives in, the frame of the display views and the frame of the parameter
// panels.
#pragma once

#include <toolkit/secdockfrm.h>
#include <toolkit/secmdi.h>

class CChildFrame : public SECWorksheetWnd {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL IsPopupFrame() const { return FALSE; }
  // The caption is what the view sets; only the main frame's title follows.
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // A new caption shows at once, in the caption bar and on the sheet tab.
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CDisplayChildFrame : public CChildFrame {
  DECLARE_DYNCREATE(CDisplayChildFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CPopupChildFrame : public CChildFrame {
  DECLARE_DYNCREATE(CPopupChildFrame)
 public:
  BOOL IsPopupFrame() const override { return TRUE; }
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};

// The frame of a view docked in the main frame: like the child frames, its
// caption is what the view sets, never the configuration's name.
class CDockedChildFrame : public SECDockableFrame {
  DECLARE_DYNCREATE(CDockedChildFrame)
 public:
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) override;
};
