// Property dialogs of the graph, grid and activity views.  They hold values
// only: the views fill them, run them and take the values back on OK.  Each
// colour is the toolkit's colour button: a click drops its palette of
// colours with an "&Other..." button for the colour dialog, and a chosen
// colour reaches the dialog as the private message WM_USER+101 (wParam the
// control id, lParam the colour).
#pragma once

#include <platform/dialog.h>
#include <platform/framework.h>

#include <toolkit/secbtns.h>

#include <map>
#include <memory>

#define WM_WELL_COLOR_CHOSEN SEC_WM_COLORCHANGED

class CViewPropDlg : public CDialog {
 public:
  CViewPropDlg(UINT nIDTemplate, CWnd* pParent);

  COLORREF Color(int id) const;
  void SetColor(int id, COLORREF colour) { m_colors[id] = colour; }
  // The colour button of a control while the dialog is open (else null).
  SECWellButton* Well(int id) const;

  BOOL OnInitDialog() override;

 protected:
  // Keeps the dependent controls enabled or disabled from the checks.
  virtual void ApplyEnables() {}
  void EnableControl(int id, bool enable);
  bool Checked(int id) const { return IsDlgButtonChecked(id) != 0; }

  std::map<int, COLORREF> m_colors;
  std::map<int, std::unique_ptr<SECWellButton>> m_wells;

  afx_msg LRESULT OnWellColorChosen(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEnableCheck(UINT nID);
  DECLARE_MESSAGE_MAP()
};

// "Peri-Event Histogram View Properties" (and, with its own template and
// texts, "Tuning Curve View Properties").
class CPEHViewPropDlg : public CViewPropDlg {
 public:
  explicit CPEHViewPropDlg(CWnd* pParent = nullptr);
  int m_bDrawTitle = 0;
  int m_b3DLook = 0;
  int m_iLabelOrient = 0;
  int m_bFadeBackground = 0;
  int m_bShowResponseWindow = 0;
  int m_bShowBkgResponseWindow = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void ApplyEnables() override;
};

class CTuningCurvePropDlg : public CViewPropDlg {
 public:
  explicit CTuningCurvePropDlg(CWnd* pParent = nullptr);
  int m_bDrawTitle = 0;
  int m_b3DLook = 0;
  int m_iLabelOrient = 0;
  int m_bShowErrorBars = 0;
  int m_bFadeBackground = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void ApplyEnables() override;
};

// The unit grid views' dialogs; the histogram grid's adds the two window
// marks, the tuning-curve grid's the error bars.
class CGridPropDlgBase : public CViewPropDlg {
 public:
  CGridPropDlgBase(UINT nIDTemplate, CWnd* pParent);
  int m_bSingleScale = 0;
  int m_bLabelUnits = 0;
  int m_bAutoLayout = 1;
  UINT m_uiRows = 0;
  UINT m_uiColumns = 0;
  int m_bRowMajor = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void ApplyEnables() override;
};

class CPEHGridPropDlg : public CGridPropDlgBase {
 public:
  explicit CPEHGridPropDlg(CWnd* pParent = nullptr);
  int m_bShowResponseWindow = 0;
  int m_bShowBkgResponseWindow = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void ApplyEnables() override;
};

class CTCGridViewPropDlg : public CGridPropDlgBase {
 public:
  explicit CTCGridViewPropDlg(CWnd* pParent = nullptr);
  int m_bShowErrorBars = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// "Activity Display Properties": counts or rate, and the bar colour.
class CBarsPropertyDlg : public CViewPropDlg {
 public:
  explicit CBarsPropertyDlg(CWnd* pParent = nullptr);
  int m_iShowRate = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
