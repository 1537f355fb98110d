// The range dialog: references a range of channels to one reference, or
// frees them, in one step.
#pragma once

#include <jorn/JornSettings.h>

#include <platform/dialog.h>

class CJornView;

class CRangeDlg : public CDialog {
 public:
  explicit CRangeDlg(CJornView* pView);
  INT_PTR DoModal() override;

  CJornView* m_pView;
  quilex::jorn::RangeState m_state;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void Refresh();
  afx_msg void OnSpike();
  afx_msg void OnFp();
  afx_msg void OnTrodal();
  DECLARE_MESSAGE_MAP()
};
