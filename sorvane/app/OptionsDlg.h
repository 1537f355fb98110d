// The Options dialog and its Advanced Options dialog; the document's
// Options command copies its values in and commits them on OK.
#pragma once

#include <platform/dialog.h>

class COptionsDlg : public CDialog {
 public:
  COptionsDlg();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void ApplyLimitMode();

  int m_iInterval = 1;
  int m_iEpoch = 1;
  int m_iLimitMode = 0;
  int m_iYAxis = 0;
  int m_iErrBars = 0;
  int m_bSubtract = 0;
  int m_iBkgKind = 0;
  int m_bAutoLoad = 0;
  CString m_strAutoLoadFile;
  UINT m_uSourceBuffer = 0, m_uHistoBuffer = 0, m_uResponseBuffer = 0;
  UINT m_uMaxToAutoAdd = 0, m_uSecsToWait = 0;

 protected:
  afx_msg void OnLimitMode();
  afx_msg void OnSubtract();
  afx_msg void OnAutoLoad();
  afx_msg void OnDelta(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBrowse();
  afx_msg void OnAdvanced();
  DECLARE_MESSAGE_MAP()
};

class CAdvOptionsDlg : public CDialog {
 public:
  explicit CAdvOptionsDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  UINT m_uSourceBuffer = 0, m_uHistoBuffer = 0, m_uResponseBuffer = 0;
  UINT m_uMaxToAutoAdd = 0, m_uSecsToWait = 0;
};

// Most units or events the views can show; auto-adding stops there.
constexpr UINT kMaxAutoAddLimit = 999;
constexpr int kMaxIntervalSeconds = 3600;
constexpr int kMaxEpoch = 1000000;
