// The chart wizard: a property sheet that edits a chart through a working
// copy shown in a live preview.  A chart without components starts in layout
// mode (layout, chart type, done); a chart with components in configure mode
// (the component pages).  OK leaves the caller's chart alone until the caller
// applies the result with ApplyToGraph.
#pragma once

#include <chart/wkgscrollview.h>
#include <chart/wkgwizres.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/propsheet.h>

class WKGWizSheet;

// Private messages of the wizard's pages to the sheet.
#define WM_WIZ_SELECTCOMPONENT 0x407
#define WM_WIZ_PAGECHANGED 0x408
#define WM_WIZ_GRAPHTYPECHANGED 0x40B
#define WM_WIZ_AXISTYPECHANGED 0x40C
#define WM_WIZ_RENAMECOMPONENT 0x40D

// Ids of the wizard's pages, buttons and controls.
enum : int {
  IDD_WIZ_LAYOUT = 21706,
  IDD_WIZ_STANDARD = 21707,
  IDD_WIZ_FINISH = 21708,
  IDD_WIZ_GENERAL = 21714,
  IDD_WIZ_FILL = 21716,
  IDC_WIZ_PREVIEW_VIEW = 21700,
  IDC_WIZ_PREVIEW_FRAME = 101,
  IDC_WIZ_NEXT = 21839,
  IDC_WIZ_BACK = 21840,
  IDC_WIZ_CHART = 21720,
  IDC_WIZ_AXIS = 21721,
  IDC_WIZ_MEASURE = 21722,
  IDC_WIZ_LEFT = 21723,
  IDC_WIZ_TOP = 21724,
  IDC_WIZ_BOTTOM = 21725,
  IDC_WIZ_RIGHT = 21726,
  IDC_WIZ_BORDER = 21727,
  IDC_WIZ_SHADOW = 21728,
  IDC_WIZ_XGRID = 21732,
  IDC_WIZ_YGRID = 21734,
  IDC_WIZ_TITLE_TEXT = 21738,
  IDC_WIZ_SHOWZERO = 21750,
  IDC_WIZ_COMPONENT = 21776,
  IDC_WIZ_MAXI = 21793,
  IDC_WIZ_MING = 21794,
  IDC_WIZ_MAXG = 21795,
  IDC_WIZ_MINI = 21796,
  IDC_WIZ_XTICKS = 21799,
  IDC_WIZ_YTICKS = 21800,
  IDC_WIZ_SCOPE = 21808,
  IDC_WIZ_FINISH_TEXT = 21823,
  IDC_WIZ_TYPE_LIST = 21824,
  IDC_WIZ_LAYOUT_HEAD = 21825,
  IDC_WIZ_TYPE_HEAD = 21826,
  IDC_WIZ_PREV_LAYOUTS = 21827,
  IDC_WIZ_MORE_LAYOUTS = 21828,
  IDC_WIZ_PREVIEW0 = 21829,
  IDC_WIZ_COLOR_BG = 21835,
  IDC_WIZ_COLOR_LEGEND = 21838,
  IDC_WIZ_CONFIGURE = 21847,
  IDC_WIZ_FILL_NONE = 21729,
  IDC_WIZ_FILL_SOLID = 21730,
  IDC_WIZ_FILL_VERT = 21731,
  IDC_WIZ_FILL_HORZ = 21733,
  IDC_WIZ_FILL_ANGLE = 21735,
  IDC_WIZ_FILL_RES = 21737,
  IDC_WIZ_FILL_IMAGE = 21846,
  IDC_WIZ_FILL_NAME = 21739,
  IDC_WIZ_FILL_ANGLEVALUE = 21753,
  IDC_WIZ_START_COLOR = 21754,
  IDC_WIZ_END_COLOR = 21755,
};

// A static control that renders a layout into a chart of its own.
class WKGStatic : public CStatic {
 public:
  virtual void ShowFocusMark(int show);
  afx_msg void OnPaint();
  int m_bFocusMark = 0;
  WKGraph* m_pGraph = nullptr;
  const WKGLayout* m_pLayout = nullptr;
  COLORREF m_crBackground = 0x7D7D, m_crTitle = 0x4080FF, m_crDisplay = 0xD3EDEB, m_crLegend = 0xFFFF;
  DECLARE_MESSAGE_MAP()
};

// Step 1: six previews of the predefined layouts, paged by six.
class CLayoutPage : public CPropertyPage {
 public:
  explicit CLayoutPage(WKGWizSheet* sheet);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void ShowLayouts();
  void ApplyLayout(int id);
  void OnColorBox(int id);
  void OnMore();
  void OnPrevious();
  afx_msg void OnPaint();
  WKGStatic m_previews[6];
  WKGraph m_chart;
  WKGWizSheet* m_pSheet;
  DECLARE_MESSAGE_MAP()
};

// Step 2: the chart types.
class CStandardChartPage : public CPropertyPage {
 public:
  explicit CStandardChartPage(WKGWizSheet* sheet);
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_WIZ_TYPE_LIST, m_list); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSelectType();
  afx_msg void OnPaint();
  CListBox m_list;
  WKGWizSheet* m_pSheet;
  DECLARE_MESSAGE_MAP()
};

// Step 3: done, or configure the components.
class CFinishPage : public CPropertyPage {
 public:
  explicit CFinishPage(WKGWizSheet* sheet);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  WKGWizSheet* m_pSheet;
  DECLARE_MESSAGE_MAP()
};

// A configure-mode page that edits the component chosen in its "Setting
// of:" combo.
class WKGComponentPage : public CPropertyPage {
 public:
  explicit WKGComponentPage(UINT id) : CPropertyPage(id) {}
  // Selects the sheet's current component in the combo.
  BOOL OnSetActive() override;
  // Enables or disables every editing control (not the combo).
  virtual void EnableControls(int enable);
  CComboBox m_component;
};

// "General": the rectangle, border, shadow and scope of a component, a
// display's chart and axis types and grids, a title's text.
class CMainPage : public WKGComponentPage {
 public:
  CMainPage();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CComboBox m_measure, m_border, m_shadow, m_chartType, m_axis;
  int m_nLeft = -1, m_nTop = -1, m_nRight = -1, m_nBottom = -1;
  int m_bShowZero = 0, m_bYGrid = 0, m_bXGrid = 0, m_bXTicks = 0, m_bYTicks = 0;
  int m_nFirstIndex = 0, m_nFirstGroup = 0, m_nLastIndex = 0, m_nLastGroup = 0;
  CString m_strTitle;
};

// "Fill Style": the fill kind, its colours and angle.
class CFillStyle : public WKGComponentPage {
 public:
  CFillStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int m_nFillKind = 0;
  int m_nAngle = 0;
  CString m_strName;
  COLORREF m_crStart = 0xFFFFFF, m_crEnd = 0;
};

// The wizard's preview of the working chart.
class WKGWizView : public WKEScrollView {
 public:
  WKGWizView() { SetDataDragEnabled(1); }
};

class WKGWizSheet : public CPropertySheet {
 public:
  WKGWizSheet(WKGraph* graph, const char* caption, CWnd* parent = nullptr, UINT startPage = 0, int width = 0,
              int height = 0, int copyData = 1);
  ~WKGWizSheet() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual void OnGraphTypeListLoaded(CListBox* list) {}
  virtual void LoadGraphTypeList(CListBox* list);
  virtual void OnLayoutsLoaded(std::vector<WKGLayout>* layouts) {}
  virtual void LoadChartLayouts(const char* name, const char* type);
  virtual void LoadStyleList(CComboBox* combo, const char* name, const char* type);
  virtual void OnAxisListLoaded(CComboBox* combo, unsigned code) {}
  virtual void LoadAxisList();
  virtual void OnGraphTypeComboLoaded(CComboBox* combo) {}
  virtual void LoadGraphTypeCombo(const char* name, const char* type);
  virtual void OnOtherAxisType(WKGraphComponent* display, unsigned code) {}
  virtual void OnOtherGraphType(WKGraphComponent* display, unsigned code) {}
  virtual void ApplyGraphType(WKGraphComponent* display);
  virtual void ApplyAxisType(WKGraphComponent* display);
  virtual void ApplyPage(int index);
  virtual void OnConfigure();
  virtual WKGraph* CreateWorkingGraph() { return new WKGraph; }
  virtual int IsMainPageEnabled(WKGraphComponent*) { return 1; }
  virtual int IsFillPageEnabled(WKGraphComponent*) { return 1; }
  virtual int CopyGraph(WKGraph* source, WKGraph* destination, int whole);
  virtual int ApplyToGraph(int whole);
  virtual int InitPages();
  virtual CString MakeComponentName(WKGraphComponent* component);
  virtual CString NextNameSuffix();

  void OnNext();
  void OnBack();
  void OnOK();
  void OnSelectComponent();
  void LoadMainPage(WKGraphComponent* c);
  void ApplyMainPage(WKGraphComponent* c);
  void LoadFillPage(WKGraphComponent* c);
  void ApplyFillPage(WKGraphComponent* c);
  // Builds the working chart from a layout (display of the layout graph
  // type, components in the preview colours given).
  void BuildFromLayout(const WKGLayout& layout, const WKGStatic& colours);
  void RedrawPreview();
  // The component selected in the pages' "Setting of:" combos.
  WKGraphComponent* SelectedComponent();
  WKGraph* GetWorkingGraph() { return m_pWork; }
  WKGWizView* GetPreview() { return m_pView; }
  int IsLayoutMode() const { return m_bLayoutMode; }

  CMainPage m_main;
  int m_nCurrent = -1;
  int m_bPreviewEdit = 1;
  CButton m_next, m_back;
  CLayoutPage* m_pLayoutPage = nullptr;
  CStandardChartPage* m_pTypePage = nullptr;
  CFinishPage* m_pFinishPage = nullptr;
  std::vector<WKGLayout> m_layouts;
  unsigned m_nLayoutGraphType = 0x10000;
  int m_nFirstLayout = 0;
  UINT_PTR m_nTimer = 0;
  CFillStyle m_fill;
  CStatic m_previewFrame;
  CString m_strSuffix;
  WKGraph* m_pGraph;
  WKGraph* m_pWork = nullptr;
  int m_bCopyData;
  int m_bLayoutMode = 1;
  int m_nWidth, m_nHeight;
  RECT m_rcPreview{0, 0, 0, 0};
  WKGWizView* m_pView = nullptr;

 private:
  void AddComponentToCombos(WKGraphComponent* c, const CString& name);
  void EnterLayoutMode();
};
