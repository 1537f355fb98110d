// The control panel: how far each ring buffer's writer has come, the
// selected unit and response, the time since the last reset, "Reset".
#pragma once

#include "ZylProgressBar.h"
#include "ZylView.h"

#include <platform/dialog.h>

class CControlView : public CFormView, public CZylView {
  DECLARE_DYNCREATE(CControlView)
 public:
  CControlView();

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;

  bool m_bInitialized = false;
  CZylProgressBar m_barSource, m_barHistos, m_barResponse;
  CString m_strSelectedUnit, m_strSelectedEvent, m_strLastReset;

  afx_msg void OnReset();
  DECLARE_MESSAGE_MAP()
};
