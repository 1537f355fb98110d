// The component property sheet of the Chart Explorer: the pages a caller
// fills from a component, runs, and on OK writes back field by field.
// Built here: the component (position and view angles), fill, border and
// shadow pages.
#pragma once

#include <chart/wkgcomponent.h>
#include <platform/propsheet.h>

enum : int {
  IDD_WKG_PROP_COMPONENT = 21541,
  IDD_WKG_PROP_FILL = 21542,
  IDD_WKG_PROP_BORDER = 21543,
  IDD_WKG_PROP_SHADOW = 21544,
  IDS_WKG_PROPERTIES = 21595,
  IDC_WKG_PROP_RADIO = 21521,
  IDC_WKG_PROP_COLOR1 = 21531,
  IDC_WKG_PROP_COLOR2 = 21533,
};

class WKGCTypeAndPos : public CPropertyPage {
 public:
  WKGCTypeAndPos();
  void DoDataExchange(CDataExchange* pDX) override;
  double m_dLeft = 0, m_dTop = 0, m_dRight = 0, m_dBottom = 0;
  int m_nMeasurement = -1;
  CString m_strType;
  double m_dZ = 0, m_dX = 0, m_dY = 0;
};

class WKGCFillStyle : public CPropertyPage {
 public:
  WKGCFillStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  COLORREF m_crSecond = 0, m_crFirst = 0;
  int m_nFillKind = -1;
  double m_dAngle = 0;
  CString m_strImage;
};

class WKGCBorderStyle : public CPropertyPage {
 public:
  WKGCBorderStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  int m_nBorder = -1;
};

class WKGCShadowStyle : public CPropertyPage {
 public:
  WKGCShadowStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  int m_nShadow = -1;
};

class WKGraphComponentProperties : public CPropertySheet {
 public:
  WKGraphComponentProperties(CWnd* parent, int fontPage, int typeId);
  // Copies a component's settings into the pages, and back after OK (a
  // choice the pages cannot show keeps the stored value).
  void Load(WKGraphComponent* c);
  void Store(WKGraphComponent* c);

  WKGCTypeAndPos m_typeAndPos;
  WKGCFillStyle m_fill;
  WKGCBorderStyle m_border;
  WKGCShadowStyle m_shadow;
};
