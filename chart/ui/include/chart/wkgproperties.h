// The component property sheet of the Chart Explorer: the pages a caller
// fills from a component (or a data style), runs, and on OK writes back field
// by field.
#pragma once

#include <chart/wkgcomponent.h>
#include <chart/wkgcontrols.h>
#include <platform/combobox.h>
#include <platform/propsheet.h>

enum : int {
  IDD_WKG_PROP_COMPONENT = 21541,
  IDD_WKG_PROP_FILL = 21542,
  IDD_WKG_PROP_BORDER = 21543,
  IDD_WKG_PROP_SHADOW = 21544,
  IDD_WKG_PROP_FONT = 21545,
  IDD_WKG_PROP_DISPLAY = 21550,
  IDD_WKG_PROP_LEGEND = 21551,
  IDD_WKG_PROP_LABEL = 21552,
  IDD_WKG_PROP_OBJECT = 21554,
  IDD_WKG_PROP_INTERIOR = 21555,
  IDS_WKG_PROPERTIES = 21595,
  IDC_WKG_PROP_RADIO = 21521,
  IDC_WKG_PROP_COLOR1 = 21531,
  IDC_WKG_PROP_COLOR2 = 21533,
  IDC_WKG_PROP_CHOOSE_FONT = 21530,
  IDC_WKG_PROP_JUSTIFY_LEFT = 21524,
  IDC_WKG_PROP_MAXDIM = 21535,
  IDC_WKG_PROP_ALLOBJECTS = 21518,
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
  WKSwatchButton m_swatchSecond, m_swatchFirst;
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

// "Font Style": face, size and its unit, style boxes, colour, justification.
class WKGCFontStyle : public CPropertyPage {
 public:
  WKGCFontStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // "&Font...": the system font dialog, its choice into the members.
  void OnChooseFont();
  WKSwatchButton m_swatchText;
  CString m_strFace;
  int m_nSizeUnit = -1;
  int m_nSize = 0;
  int m_bBold = 0, m_bItalic = 0, m_bAutoSize = 0, m_bUnderline = 0, m_bStrikeOut = 0;
  int m_nJustification = -1;
};

// "Display": graph, axis and label kinds (codes in their bit places), the
// scope and the option boxes.
class WKGCDisplayStyle : public CPropertyPage {
 public:
  WKGCDisplayStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  unsigned m_nGraphType = 0, m_nAxisType = 0, m_nLabelKind = 0;
  int m_nFirstGroup = -1, m_nLastGroup = -1, m_nFirstIndex = -1, m_nLastIndex = -1;
  int m_bLogScale = 0, m_bShowZero = 0, m_bXLabels = 0, m_bYLabels = 0, m_bZLabels = 0;
  int m_bXGrid = 0, m_bYGrid = 0, m_bZGrid = 0, m_bTicks = 0, m_bGridOnTop = 0;
  CComboBox m_axisCombo, m_labelCombo, m_graphCombo;
};

// "Legend": the legend's kind, key style and scope.
class WKGCLegendEdit : public CPropertyPage {
 public:
  WKGCLegendEdit();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  unsigned m_nKeyStyle = 0;
  int m_nLegendType = 0;
  int m_nFirstGroup = -1, m_nLastGroup = -1, m_nFirstIndex = -1, m_nLastIndex = -1;
  CComboBox m_keyCombo, m_typeCombo;
};

// "Label": orientation, text position and the anchor point.
class WKGCLabelStyle : public CPropertyPage {
 public:
  WKGCLabelStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  double m_dOrientation = 0;
  double m_dTextX = 0, m_dTextY = 0;
  int m_nLocation = 0;
};

// "Object Style": a data style's object and frame kinds, frame colour and
// width, and the object dimensions.
class WKGObjStyle : public CPropertyPage {
 public:
  WKGObjStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Width, height and depth follow "Use &Max Dimensions".
  void EnableDimensions();
  int m_bInList = 0;
  int m_nFrameChoice = 0;
  int m_nObjectChoice = 0;
  CComboBox m_frameCombo, m_objectCombo;
  WKSwatchButton m_swatchFrame;
  int m_nFrameWidth = 0;
  int m_bAllObjects = 0;
  int m_bMaxDimensions = 0;
  double m_dWidth = 0, m_dHeight = 0, m_dDepth = 0;
};

// "Interior": a data style's fill kind, colours, angle and names.
class WKGInteriorEdit : public CPropertyPage {
 public:
  WKGInteriorEdit();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int m_nStyleChoice = 0;
  CComboBox m_styleCombo;
  WKSwatchButton m_swatchSecond, m_swatchFirst;
  double m_dAngle = 0;
  CString m_strImage;
  CString m_strName;
  int m_bStretch = 0;
};

class WKGraphComponentProperties : public CPropertySheet {
 public:
  WKGraphComponentProperties(CWnd* parent, int fontPage, int typeId);
  // Copies a component's settings into the pages, and back after OK (a
  // choice the pages cannot show keeps the stored value).
  void Load(WKGraphComponent* c);
  void Store(WKGraphComponent* c);
  // The same for a data list's or data item's style (the object style and
  // interior pages).
  void LoadDataStyle(const WKGraphStyle& s, int inList);
  void StoreDataStyle(WKGraphStyle& s);
  // Whether a component gets the font page.
  static int HasFontPage(WKGraphComponent* c);

  WKGCTypeAndPos m_typeAndPos;
  WKGCFillStyle m_fill;
  WKGCBorderStyle m_border;
  WKGCShadowStyle m_shadow;
  WKGCFontStyle m_font;
  WKGCDisplayStyle m_display;
  WKGCLegendEdit m_legend;
  WKGCLabelStyle m_label;
  WKGCLabelStyle m_labelBlock;
  WKGObjStyle m_objStyle;
  WKGInteriorEdit m_interior;
};
