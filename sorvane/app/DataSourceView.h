// The data-source panel: connect live, replay a recorded file, play, pause,
// stop, loop, playback rate and replay progress.
#pragma once

#include "ZylProgressBar.h"
#include "ZylView.h"

#include <platform/smallctrls.h>
#include <toolkit/secbtns.h>

#include <platform/dialog.h>

class CDataSourceView : public CPopupParamView {
  DECLARE_DYNCREATE(CDataSourceView)
 public:
  CDataSourceView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void SetCaption() override;

  void UpdateControls();
  void UpdateProgress();
  // The file name shown for a path: after its last separator.
  static CString FileNameOf(const std::string& path);

  CZylProgressBar m_progress;
  CSliderCtrl m_slider;
  SECBitmapButton m_play, m_pause, m_stop;
  CString m_strFileName = "None";
  double m_dRate = 1.0;
  int m_bLoop = 1;

  afx_msg void OnConnect();
  afx_msg void OnReplay();
  afx_msg void OnPlay();
  afx_msg void OnPause();
  afx_msg void OnStop();
  afx_msg void OnLoop();
  afx_msg void OnRateChange();
  afx_msg void OnSliderReleased(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
