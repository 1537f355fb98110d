// SECFrameBar (the bar that hosts a docked or floating document frame) and
// SECDialogBar (a bar whose face is a dialog template's controls).
#pragma once

#include <toolkit/sbarcore.h>

class SECFrameBar : public SECControlBar {
  DECLARE_DYNCREATE(SECFrameBar)
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

class SECDialogBar : public SECControlBar {
  DECLARE_SERIAL(SECDialogBar)
 public:
  SECDialogBar();
  ~SECDialogBar() override;
  // A dialog bar is made from a template, not with the control bar's window
  // name: the bar's general Create stays hidden on purpose (its argument list
  // is the same up to the creation context, so it cannot be named here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, DWORD dwExStyle, UINT nID);
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, DWORD dwExStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, dwExStyle, nID);
  }
#pragma GCC diagnostic pop
  BOOL SetOccDialogInfo(void* pInfo) {
    m_pOccDialogInfo = pInfo;
    return TRUE;
  }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void GetBarInfo(SECControlBarInfo* pInfo) override;
  using SECControlBar::GetBarInfo;

  CSize m_sizeDialog;
  LPCTSTR m_lpszTemplate;  // an id, or m_strTemplate's text
  CString m_strTemplate;
  void* m_pOccDialogInfo;
  LPCTSTR m_lpszCreatingTemplate;
};

// The toolkit's registered window messages (registered on first use).
UINT SECGetRegisteredMessage(LPCTSTR lpszName);
extern const char* const g_SECRegisteredMessageNames[5];
