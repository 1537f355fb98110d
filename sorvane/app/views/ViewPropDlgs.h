// Property dialogs of the graph, grid and activity views.  They hold values
// only: the views fill them, run them and take the values back on OK.  Each
// colour is a well (an owner-drawn button showing the colour; a click opens
// the colour dialog) that tells the dialog a chosen colour with the private
// message WM_USER+101 (wParam the control id, lParam the colour).
#pragma once

#include <platform/dialog.h>
#include <platform/framework.h>

#include <map>

#define WM_WELL_COLOR_CHOSEN (WM_USER + 101)

class CViewPropDlg : public CDialog {
 public:
  CViewPropDlg(UINT nIDTemplate, CWnd* pParent);

  COLORREF Color(int id) const;
  void SetColor(int id, COLORREF colour) { m_colors[id] = colour; }

  BOOL OnInitDialog() override;

 protected:
  // Keeps the dependent controls enabled or disabled from the checks.
  virtual void ApplyEnables() {}
  void EnableControl(int id, bool enable);
  bool Checked(int id) const { return IsDlgButtonChecked(id) != 0; }

  std::map<int, COLORREF> m_colors;

  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnWellClicked(UINT nID);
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
