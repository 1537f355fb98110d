// The small dialogs of the chart views: the zoom's "Selecting" question and
// the two page-setup dialogs of chart printing.
#pragma once

#include <chart/wkgviewids.h>
#include <platform/combobox.h>
#include <platform/dialog.h>

// "Selecting": zoom indices, groups or both.
class CSelectQuery : public CDialog {
 public:
  explicit CSelectQuery(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  int m_nChoice = 0;  // 0 indices, 1 groups, 2 both
};

// "Page Setup": a fixed size, its placement, and whether the layout applies.
class PageSetup : public CDialog {
 public:
  explicit PageSetup(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnUseMaxSize();

  CComboBox m_sizeCombo;
  int m_nSize = 0;
  int m_bUseMaxSize = 0;
  int m_nVertAlign = 1;
  int m_nHorzAlign = 1;
  DECLARE_MESSAGE_MAP()
};

// "Page Setup for Printing Chart": alignments or custom margins, page-sized
// or custom chart sizes, in inches or centimetres.
class PageSetup2 : public CDialog {
 public:
  explicit PageSetup2(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnCentimeters();
  afx_msg void OnInches();
  afx_msg void OnFixedVertMargin();
  afx_msg void OnCustomVertMargin();
  afx_msg void OnFixedHorzMargin();
  afx_msg void OnCustomHorzMargin();
  afx_msg void OnFixedSize();
  afx_msg void OnCustomSize();

  int m_nShownUnit = 1;
  int m_nVertAlign = -1;
  int m_nHorzAlign = -1;
  double m_dShownHorzMargin = 0, m_dShownVertMargin = 0, m_dShownWidth = 0, m_dShownHeight = 0;
  int m_nChartSize = -1;
  double m_dHorzMargin = 0, m_dVertMargin = 0, m_dCustomWidth = 0, m_dCustomHeight = 0;
  int m_nUnit = 1;

 private:
  void SetUnitTexts(const char* unit);
  void EnableItem(int id, BOOL on);
  DECLARE_MESSAGE_MAP()
};

// Makes sure the chart views' resources are part of the program.
void WKGEnsureChartUiResources();
