// The Chart Explorer: a chart shown as a tree (data set annotations, the
// components in drawing order, data lists, items, values and annotations)
// that changes the chart it was given through its context menus and
// double-clicks; and the four small dialogs it asks with.
#pragma once

#include <chart/wkgraph.h>
#include <platform/combobox.h>
#include <platform/commctrl.h>
#include <platform/dialog.h>

enum : int {
  IDD_WKG_EXPLORER = 21546,
  IDD_WKG_CHOOSE_COMPONENT = 21540,
  IDD_WKG_ANNOTATION_EDIT = 21538,
  IDD_WKG_ITEM_EDIT = 21547,
  IDD_WKG_VALUE_EDIT = 21549,
  IDB_WKG_EXPLORER_ICONS = 21539,
  IDR_WKG_EXPLORER_MENU = 21556,
  IDC_WKG_TREE = 21514,
  IDC_WKG_CHOICE = 21515,
  IDC_WKG_TEXT = 21510,
  IDC_WKG_CODE = 21511,
  IDC_WKG_BACKGROUND_MODE = 21518,
  IDC_WKG_FEEDBACK = 21535,
  ID_WKG_LOAD_COMPONENTS = 21588,
  ID_WKG_SAVE_COMPONENTS = 21589,
  ID_WKG_ADD_COMPONENT = 21594,
  ID_WKG_DELETE = 21593,
  ID_WKG_PROPERTIES = 21592,
  ID_WKG_BRING_TO_TOP = 21596,
  ID_WKG_SEND_TO_BACK = 21598,
  ID_WKG_FORWARD1 = 21599,
  ID_WKG_BACK1 = 21600,
  ID_WKG_ADD_TEXT = 21572,
  ID_WKG_ADD_ANNOTATION = 21597,
  ID_WKG_ADD_LABEL = 21573,
};

// Node kinds of the tree: the icon of each (its selected icon is one lower).
enum : int {
  WKG_NODE_ROOT = 1,
  WKG_NODE_FOLDER = 3,
  WKG_NODE_COMPONENT = 5,
  WKG_NODE_ANNOTATION = 7,
  WKG_NODE_LIST = 9,
  WKG_NODE_ITEM = 11,
  WKG_NODE_VALUE = 13,
};

// "Choose Component": the kind of a new component.
class WKGComponentChoice : public CDialog {
 public:
  explicit WKGComponentChoice(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CComboBox m_combo;
  int m_nChoice = 0;
};

// "Annotation Editor": a text and its code (1 to 99).
class WKGraphAnnotationEdit : public CDialog {
 public:
  explicit WKGraphAnnotationEdit(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strText;
  int m_nCode = 0;
};

// "Editing Graph": the chart's background drawing and hit-area recording.
class WKGraphItemEdit : public CDialog {
 public:
  explicit WKGraphItemEdit(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  int m_bBackground = 0;
  int m_bFeedback = 0;
};

// "Editing Data Value": one value.
class WKGraphValueEdit : public CDialog {
 public:
  explicit WKGraphValueEdit(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  double m_dValue = 0;
};

// The tree: the last pointer position (screen) and the item under the last press.
class WKGTreeCtrl : public CTreeCtrl {
 public:
  afx_msg void OnMouseMove(UINT flags, POINT pt);
  afx_msg void OnLButtonDown(UINT flags, POINT pt);
  afx_msg void OnRButtonDown(UINT flags, POINT pt);
  POINT m_ptLastMouse{0, 0};
  HTREEITEM m_hHitItem = nullptr;
  DECLARE_MESSAGE_MAP()
};

class WKGraphEditDialog : public CDialog {
 public:
  explicit WKGraphEditDialog(CWnd* parent = nullptr);
  ~WKGraphEditDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The style sheet of the hit data list or data item.
  virtual void EditDataStyle();
  virtual void OnAddOtherComponent(int choice) {}
  virtual void RebuildTree();

  void OnDblClickTree();
  void OnRClickTree();
  void OnLoadComponents();
  void SaveChartTemplate();
  void OnAddComponent();
  void OnDelete();
  void OnProperties();
  // Reorders the hit item's component: to the tail (drawn last), to the
  // head, one place forward or one back.
  void MoveComponent(int how);
  void OnBringToTop() { MoveComponent(0); }
  void OnSendToBack() { MoveComponent(1); }
  void OnForward1() { MoveComponent(2); }
  void OnBack1() { MoveComponent(3); }
  void OnAddText() { OnAddAnnotation(); }
  void OnAddAnnotation();
  // The hit item's node kind (icon) and its object.
  int HitKind();
  void* HitData();

  WKGTreeCtrl m_tree;
  WKGraph* m_pGraph = nullptr;
  HTREEITEM m_hComponents = nullptr;
  HTREEITEM m_hRoot = nullptr;
  CImageList m_images;
};
