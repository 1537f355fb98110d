// The chart wizard: a property sheet that edits a chart through a working
// copy shown in a live preview.  A chart without components starts in layout
// mode (layout, chart type, done); a chart with components in configure mode
// (the component pages).  OK leaves the caller's chart alone until the caller
// applies the result with ApplyToGraph.
#pragma once

#include <chart/wkgcontrols.h>
#include <chart/wkggendialog.h>
#include <chart/wkgcomponent.h>
#include <chart/wkgscrollview.h>
#include <chart/wkgwizres.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/propsheet.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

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
  IDD_WIZ_MISC = 21713,
  IDD_WIZ_GENERAL = 21714,
  IDD_WIZ_FONT = 21715,
  IDD_WIZ_FILL = 21716,
  IDR_WIZ_PREVIEW_MENU = 21845,
  ID_WIZ_COPY_CHART = 21701,
  ID_WIZ_SAVE_LAYOUT = 21702,
  ID_WIZ_STOP_TRACKING = 21703,
  ID_WIZ_PRINT = 21704,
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
  IDC_WIZ_START_SWATCH = 21756,
  IDC_WIZ_FILE_NAME = 21758,
  IDC_WIZ_FILL_PART_GROUP = 21762,
  IDC_WIZ_FILL_PART_TITLE = 21763,
  IDC_WIZ_FILL_PART_BODY = 21764,
  IDC_WIZ_FILL_STRETCH = 21767,
  IDC_WIZ_FILL_TILE = 21768,
  IDC_WIZ_END_SWATCH = 21757,
  IDC_WIZ_FONT_CHOOSE = 21741,
  IDC_WIZ_FONT_BOLD = 21742,
  IDC_WIZ_FONT_STRIKE = 21743,
  IDC_WIZ_FONT_UNDERLINE = 21744,
  IDC_WIZ_FONT_ITALIC = 21745,
  IDC_WIZ_ALIGN_LEFT = 21747,
  IDC_WIZ_FONT_FACE = 21751,
  IDC_WIZ_FONT_SIZE = 21752,
  IDC_WIZ_FONT_PART_TITLE = 21759,
  IDC_WIZ_FONT_PART_BODY = 21760,
  IDC_WIZ_FONT_PART_GROUP = 21761,
  IDC_WIZ_FONT_COLOR = 21765,
  IDC_WIZ_FONT_SWATCH = 21766,
  IDC_WIZ_FONT_AUTOSIZE = 21775,
  IDC_WIZ_SHOW_CONTENT = 21786,
  IDC_WIZ_ADD = 21787,
  IDC_WIZ_ADD_KIND = 21788,
  IDC_WIZ_DELETE = 21791,
  IDC_WIZ_SCROLLVIEW = 21798,
  IDC_WIZ_ORDER = 21814,
  IDC_WIZ_MOVE_UP = 21815,
  IDC_WIZ_MOVE_DOWN = 21816,
  IDC_WIZ_MOVE_HEAD = 21817,
  IDC_WIZ_MOVE_END = 21818,
  IDC_WIZ_SHOW_GRID = 21819,
  IDC_WIZ_GRID_LABEL = 21820,
  IDC_WIZ_GRID_WIDTH = 21821,
  IDC_WIZ_SNAP = 21822,
  IDC_WIZ_LEGEND_STYLE = 21769,
  IDC_WIZ_KEY_STYLE = 21770,
  IDC_WIZ_KEY_FIRST = 21771,
  IDC_WIZ_ROWS = 21772,
  IDC_WIZ_COLUMNS = 21773,
  IDC_WIZ_KEY_SIZE = 21774,
  IDC_WIZ_FORM_AREA = 21789,
  IDC_WIZ_PANEL_BODY = 21790,
  IDC_WIZ_PANEL_TITLE = 21792,
  IDC_WIZ_RELATIVE = 21797,
  IDC_WIZ_USE_TITLE = 21801,
  IDC_WIZ_ORIENT_LEFT = 21802,
  IDC_WIZ_ORIENT_GROUP = 21803,
  IDC_WIZ_PANEL_TITLE_LABEL = 21804,
  IDC_WIZ_ORIENT_RIGHT = 21805,
  IDC_WIZ_ORIENT_TOP = 21806,
  IDC_WIZ_ORIENT_BOTTOM = 21807,
  IDC_WIZ_BODY_RESIZE = 21813,
  IDC_WIZ_USE_MAX = 21841,
  IDC_WIZ_MAX_SIZE = 21842,
  IDC_WIZ_WHOLE_INSIDE = 21843,
  IDC_WIZ_RECT_LOCK = 21844,
  IDD_WIZ_FORM_PANEL = 21709,
  IDD_WIZ_FORM_TITLE = 21710,
  IDD_WIZ_FORM_LEGEND = 21711,
  IDD_WIZ_FORM_DISPLAY = 21712,
};

// What a component page's control sends to the sheet: a new component, a
// new name, a changed chart or axis type, or a change applied at once.
bool WKGPageCommand(CPropertyPage* page, int id, int code);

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

// What a component page holds of its component, value by value: each
// value as the page loaded it, or as an apply last wrote it.  An apply
// writes only the values the page now holds otherwise (the ones the user
// changed), so that what the page shows cut (a fraction in a whole-number
// field, a size it shows for automatic) or does not show stays the
// component's own.  Values are known by the page member (or combo) that
// holds them; one never kept counts as changed.
class WKGShownValues {
 public:
  void Clear() {
    m_numbers.clear();
    m_reals.clear();
    m_texts.clear();
  }
  template <class T>
  requires std::is_integral_v<T>
  void Keep(const T& member) { m_numbers[&member] = (long long)member; }
  void Keep(const double& member) { m_reals[&member] = member; }
  void Keep(const CString& member) { m_texts[&member] = member; }
  // A combo by the item data of its selection (-1: none).
  void Keep(CComboBox& combo) { m_numbers[&combo] = Selected(combo); }
  template <class T>
  requires std::is_integral_v<T>
  bool Changed(const T& member) const {
    auto it = m_numbers.find(&member);
    return it == m_numbers.end() || it->second != (long long)member;
  }
  // A number with a fraction is changed unless it is the value kept or
  // that value as its field shows it (and reads it back).
  bool Changed(const double& member) const {
    auto it = m_reals.find(&member);
    return it == m_reals.end() || (member != it->second && member != AsShown(it->second));
  }
  bool Changed(const CString& member) const {
    auto it = m_texts.find(&member);
    return it == m_texts.end() || it->second != member;
  }
  bool Changed(CComboBox& combo) const {
    auto it = m_numbers.find(&combo);
    return it == m_numbers.end() || it->second != Selected(combo);
  }
  // Where the user changed the value, writes it to the component (`write`)
  // and keeps it as the component's own.
  template <class T, class Write>
  void Take(T& member, Write write) {
    if (!Changed(member)) return;
    write();
    Keep(member);
  }
  // A value as an edit field shows it and reads it back.
  static double AsShown(double v);

 private:
  static long long Selected(CComboBox& combo) {
    const int sel = combo.m_hWnd ? combo.GetCurSel() : -1;
    return sel < 0 ? -1 : (long long)combo.GetItemData(sel);
  }
  std::map<const void*, long long> m_numbers;
  std::map<const void*, double> m_reals;
  std::map<const void*, CString> m_texts;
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
  WKGComboBox m_component;
  WKGShownValues m_shown;  // what the page holds of the component
};

// "General": the rectangle, border, shadow and scope of a component, and in
// one form at a time a display's chart type, axes and grids, a legend's
// style and keys, a title's text or a text panel's texts.
// The item data of the display form's chart-type combo: a graph-type code
// and the keyword of its axis list.  The combo's owner page holds them and
// frees them (DeleteGraphTypeItem) when the combo is loaded again or the
// page goes.
struct GraphTypeItem {
  unsigned m_nCode = 0;
  CString m_strKeyword;
};

class CMainPage : public WKGComponentPage {
 public:
  CMainPage();
  // Adds a chart type to the combo; its item is held by the page.
  int AddGraphTypeItem(const char* description, unsigned code, const char* keyword);
  // Frees the item of a chart type whose combo entry is removed (or whose
  // combo goes).
  void DeleteGraphTypeItem(const GraphTypeItem* item);
  // The item of the selected chart type; null when none is selected.
  const GraphTypeItem* SelectedGraphType();
  // Selects the chart type of `code`; -1 when the combo has none.
  int SelectGraphType(unsigned code);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // WM_DESTROY frees the chart-type combo's items.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void EnableControls(int enable) override;
  // Shows the form of a component kind and hides the others.
  void ShowForm(int typeId);
  // "Use Title" shows the panel title's controls; "Rect Lock" enables rows
  // and columns.
  void ShowPanelTitle(int show);
  void EnableRowsAndColumns(int enable);
  // Every value the page holds, as the component's own (after a load).
  void KeepShown();
  WKGComboBox m_legendStyle, m_keyStyle, m_axis, m_chartType, m_measure, m_shadow, m_border;
  // The rectangle's sides in its unit, fractions too (-1: automatic).
  double m_dBottom = -1, m_dLeft = -1, m_dRight = -1, m_dTop = -1;
  int m_bShowZero = 0, m_bYGrid = 0, m_bXGrid = 0, m_bRelative = 0;
  int m_nFirstIndex = 0, m_nFirstGroup = 0, m_nLastIndex = 0, m_nLastGroup = 0;
  int m_bKeyFirst = 0, m_nColumns = 0, m_nRows = 0;
  double m_dKeySize = 0;
  CString m_strPanelTitle, m_strPanelBody, m_strTitle;
  int m_bXTicks = 0, m_bYTicks = 0, m_bUseTitle = 0;
  int m_nOrientation = 0;
  int m_bBodyResize = 0, m_bUseMax = 0;
  double m_dMaxSize = 60;
  int m_bWholeInside = 0;
  int m_bRectLock = 0;
  CGenDialog m_displayForm{IDD_WIZ_FORM_DISPLAY, IDC_WIZ_FORM_AREA, this};
  CGenDialog m_legendForm{IDD_WIZ_FORM_LEGEND, IDC_WIZ_FORM_AREA, this};
  CGenDialog m_titleForm{IDD_WIZ_FORM_TITLE, IDC_WIZ_SCOPE, this};
  CGenDialog m_panelForm{IDD_WIZ_FORM_PANEL, IDC_WIZ_SCOPE, this};
  std::vector<std::unique_ptr<GraphTypeItem>> m_graphTypes;  // the chart-type combo's items
};

// "Fill Style": the fill kind, its colours and angle.
class CFillStyle : public WKGComponentPage {
 public:
  CFillStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // What the fill kind allows: the angle, the name, the file button.
  void EnableForKind();
  // "File Name ...": a picture file for the image fill.
  void OnFileName();
  // Every value the page holds, as the component's own (after a load).
  void KeepShown();
  int m_nPart = 1;  // 0 a text panel's title, 1 the component (its body)
  WKSwatchButton m_swatchStart, m_swatchEnd;
  int m_nFillKind = 0;
  CString m_strName;
  int m_nFillUse = 0;  // 0 stretch, 1 tile
  double m_dAngle = 0;
};

// "Font style": the text colour, face, size, style and alignment of a
// component (of a text panel's title or body).
class CFontStyle : public WKGComponentPage {
 public:
  CFontStyle();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void EnableControls(int enable) override;
  // "Choose Font ...": the system font dialog, its choice applied at once.
  void OnChooseFont();
  // Every value the page holds, as the component's own (after a load).
  void KeepShown();
  int m_nAlignment = 2;
  CString m_strFace = "Arial";
  int m_nSize = 12;
  int m_bBold = 0, m_bItalic = 0, m_bStrikeOut = 0, m_bUnderline = 0, m_bAutoSize = 0;
  WKSwatchButton m_swatchText;
  int m_nPart = 1;  // 0 a text panel's title, 1 its body
};

// "Misc": adding and deleting components, their drawing order, the preview's
// drawing area and its grid.
class CAdvancedPage : public CPropertyPage {
 public:
  CAdvancedPage();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The move buttons on the order list's selected entry.
  void OnMove(int id);
  // "Grid Width:", its edit and "Snap to grid" follow "Show grid".
  void ShowGridControls();
  WKGComboBox m_add;
  WKGDragListBox m_order;
  int m_bScrollView = 0, m_bShowContent = 0, m_bShowGrid = 0, m_bSnap = 0;
  int m_nGridWidth = 9;
};

// The wizard's preview of the working chart: Shift+click picks a component,
// which a tracker then moves and sizes.
class WKGWizView : public WKEScrollView {
  DECLARE_DYNCREATE(WKGWizView)
 public:
  WKGWizView();
  void OnDraw(CDC* pDC) override;
  WKGraphComponent* FindComponentAt(int x, int y) override;
  virtual void StopTracking();
  // Moves the rectangle so that its left and top lie on the grid.
  virtual void SnapRect(CRect* r);
  virtual void DrawGrid(int shown);

  // The layout line of a chart's background, display, title and legend
  // components, in percent of a W x H drawing area.
  static CString LayoutLine(WKGraph* g, int W, int H, int dpiX, int dpiY);
  // Appends text to a file (created when missing, never truncated).
  static bool AppendLayoutLine(const char* path, const CString& text);

  afx_msg void OnLButtonDown(UINT flags, POINT pt);
  afx_msg void OnLButtonUp(UINT flags, POINT pt);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg void OnContextMenu(CWnd* wnd, POINT pt);
  afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message);
  afx_msg void OnCopyChart();
  afx_msg void SaveChartLayout();
  afx_msg void OnStopTracking();
  afx_msg void OnWizardPrint();
  afx_msg void OnSaveAsDib();
  afx_msg void OnSaveAsJpeg();
  afx_msg LRESULT OnTrackerChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrackerAdjust(WPARAM wParam, LPARAM lParam);

  WKGraphComponent* m_pSelected = nullptr;
  int m_bTracking = 0;
  WKGRectTracker m_tracker;
  int m_bGridShown = 0;

 private:
  WKGWizSheet* Sheet() const;
  SIZE DrawingSize() const;
  // The selected component takes the tracker's rectangle.
  void TakeTrackerRect(CDC* dc);
  DECLARE_MESSAGE_MAP()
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
  virtual int IsFontPageEnabled(WKGraphComponent* c) { return c->GetTypeId() != WKG_TYPE_BACKGROUND; }
  virtual void DeleteComponent();
  virtual void SetupToolTips();
  // Moves entry `from` of the order list before entry `to`, in the chart
  // and the component combos.
  virtual void MoveComponent(int from, int to);
  virtual void OnAddListLoaded(WKGComboBox* combo) {}
  virtual void UseScrollView(int flag);
  virtual void AddComponent(const char* name, WKGraphComponent* c);
  virtual void ShowScope(int show);
  virtual void AddSelectedComponent();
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
  void LoadFontPage(WKGraphComponent* c);
  void ApplyFontPage(WKGraphComponent* c);
  void OnRenameComponent(const char* name);
  // Handlers of the sheet's messages.  The close box asks whether to keep
  // the edits: TRUE (Yes) keeps the wizard open, FALSE leaves the command to
  // the default handling.
  BOOL OnSysCommand(UINT id, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnApplyNow();
  LRESULT OnGraphTypeChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnAxisTypeChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam);
  // The three pages' "Setting of:" combos.
  std::array<WKGComboBox*, 3> ComponentCombos() {
    return {&m_main.m_component, &m_fill.m_component, &m_font.m_component};
  }
  // Builds the working chart from a layout (display of the layout graph
  // type, components in the preview colours given).
  void BuildFromLayout(const WKGLayout& layout, const WKGStatic& colours);
  void RedrawPreview();
  // The component selected in the pages' "Setting of:" combos.
  WKGraphComponent* SelectedComponent();
  // Writes what the user changed on the component pages and has not
  // applied yet (a value typed, then another page or component chosen) to
  // the component the pages show; false, with the user told, when the
  // active page holds a value it cannot take.
  bool ApplyPendingEdits();
  WKGraph* GetWorkingGraph() { return m_pWork; }
  WKGWizView* GetPreview() { return m_pView; }
  int IsLayoutMode() const { return m_bLayoutMode; }

  CMainPage m_main;
  CAdvancedPage m_misc;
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
  CFontStyle m_font;
  WKGToolTipCtrl m_toolTip;
  std::deque<CString> m_tipTexts;  // the tips' texts (the control keeps their pointers)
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
  WKGraphComponent* m_pLoaded = nullptr;  // the component the pages show
  int m_nFillPart = 1, m_nFontPart = 1;   // the parts the fill and font pages show
  CString m_strOpenedTitle;               // the chart's title text as the wizard opened
  // Whether the font page shows and writes a font of the component: the
  // kinds of the title family it knows (display, title, legend, text panel,
  // label, decimal scale).
  static bool HasPageFont(WKGraphComponent* c);
  void AddComponentToCombos(WKGraphComponent* c, const CString& name);
  void EnterLayoutMode();
};
