// The options dialog: box configuration, numbering styles, FP:SP ratio and
// the BNC monitor.
#pragma once

#include <jorn/JornSettings.h>

#include <platform/dialog.h>

class CJornView;

class COptionsDlg : public CDialog {
 public:
  explicit COptionsDlg(CJornView* pView);

  CJornView* m_pView;
  int m_nRatio;
  int m_nNumWQA;
  int m_nSpikes[quilex::jorn::kMaxBoxes];
  int m_nFP[quilex::jorn::kMaxBoxes];
  int m_bShowRawSpike, m_bShowTrodalSpike, m_bShowRawFP, m_bShowTrodalFP;
  int m_nMonitor;
  // What OK did (Refused until OK ran).
  quilex::jorn::OptionsResult m_result = quilex::jorn::OptionsResult::Refused;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void EnableBoxes();
  afx_msg void OnCloseupNumWqa();
  DECLARE_MESSAGE_MAP()
};
