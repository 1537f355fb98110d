// The Chart Explorer: the tree of a chart and the commands that change it.
#include <chart/wkgbackground.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkgexplorer.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgproperties.h>
#include <chart/wkgtitle.h>
#include <platform/commdlg.h>
#include <platform/file.h>
#include <platform/framework.h>
#include <platform/menu.h>
#include <platform/namedfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Shows a chart as a tree of components, data lists, items, values and annotations, and runs the
// commands that edit them. Mouse presses on the tree record the item under the pointer; a double
// click or a right click then reaches the dialog through OnNotify, which opens an editor or a
// popup menu whose commands come back through OnCommand. Each command learns its target from the
// recorded item: the node's image index gives its kind, and its item data is the chart object or a
// slot number. Nodes hold plain pointers into the chart, so commands that add, remove or reorder
// objects rebuild the tree, which also forgets the recorded item.
BEGIN_MESSAGE_MAP(WKGTreeCtrl, CTreeCtrl)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void WKGTreeCtrl::OnMouseMove(UINT, POINT pt) {
  m_ptLastMouse = pt;
  // Kept in screen coordinates, because the popup menu is placed with them.
  ClientToScreen(&m_ptLastMouse);
  Default();
}

void WKGTreeCtrl::OnLButtonDown(UINT, POINT pt) {
  // Stored before Default(), so that the item is known by the time the tree's click notification
  // reaches the dialog. A press on empty space stores null, which HitKind reports as 0.
  m_hHitItem = HitTest(CPoint(pt));
  Default();
}

void WKGTreeCtrl::OnRButtonDown(UINT, POINT pt) {
  m_hHitItem = HitTest(CPoint(pt));
  Default();
}

// The resources are made available here, before DoModal needs the dialog template.
WKGraphEditDialog::WKGraphEditDialog(CWnd* parent) : CDialog(IDD_WKG_EXPLORER, parent) { WKGEnsureChartUiResources(); }

WKGraphEditDialog::~WKGraphEditDialog() = default;

void WKGraphEditDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Attaches m_tree to the control, so that the mouse handlers of WKGTreeCtrl see its messages.
  DDX_Control(pDX, IDC_WKG_TREE, m_tree);
}

BOOL WKGraphEditDialog::OnInitDialog() {
  // The base call runs DoDataExchange; before it m_tree has no window and cannot take images or
  // items.
  CDialog::OnInitDialog();
  // The image list is a member because the tree only refers to it and does not own it.
  if (m_images.Create(IDB_WKG_EXPLORER_ICONS, 16, 1, RGB(255, 255, 255))) m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  RebuildTree();
  return TRUE;
}

namespace {
// The normal image index doubles as the node's kind, which HitKind reads back, so changing an icon
// here changes which commands apply. The selected image is the one just before it. `data` is
// stored as a bare pointer and must stay valid as long as the node.
HTREEITEM Node(CTreeCtrl& t, const CString& text, int icon, HTREEITEM parent, const void* data) {
  HTREEITEM h = t.InsertItem(text, icon, icon - 1, parent, TVI_LAST);
  t.SetItemData(h, (DWORD_PTR)data);
  return h;
}

void AnnotationNodes(CTreeCtrl& t, WKGraphAnnotationList* list, HTREEITEM parent) {
  if (!list) return;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* a = static_cast<WKGraphAnnotation*>(list->GetNext(pos));
    CString s;
    // The code is shown beside the text because SetAnnotation takes both; code 3 appears as "[
    // 3]".
    s.Format("%s [%2d]", (const char*)a->m_strText, a->m_nCode);
    Node(t, s, WKG_NODE_ANNOTATION, parent, a);
  }
}

// %g shows six significant digits, so 1234567 reads 1.23457e+06. The value editor starts from the
// stored number, not from this text.
CString ValueText(double v) {
  CString s;
  s.Format("%s [%g]", (const char*)WKGLoadString(53557), v);
  return s;
}
}  // namespace

// Builds the whole tree anew from the chart. It has to run after any change that could leave a
// node pointing at a deleted or replaced object.
void WKGraphEditDialog::RebuildTree() {
  m_tree.DeleteAllItems();
  // The old handle died with the items. Until the next press on a node, HitKind gives 0 and
  // commands that depend on a node do nothing.
  m_tree.m_hHitItem = nullptr;
  if (!m_pGraph) return;
  CString root;
  m_pGraph->GetDataSetAnnotation(&root, 1);
  m_hRoot = Node(m_tree, root, WKG_NODE_ROOT, TVI_ROOT, m_pGraph);
  AnnotationNodes(m_tree, m_pGraph->GetDataSetAnnotations(), m_hRoot);
  m_hComponents = Node(m_tree, WKGLoadString(53554), WKG_NODE_FOLDER, m_hRoot, m_pGraph->GetComponentList());
  CObList* comps = m_pGraph->GetComponentList();
  for (POSITION pos = comps->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(comps->GetNext(pos));
    if (WKGraph::IsTemporaryComponent(c)) continue;  // the next drawing deletes it
    HTREEITEM h = Node(m_tree, WKGLoadString((UINT)c->GetTypeId()), WKG_NODE_COMPONENT, m_hComponents, c);
    m_tree.EnsureVisible(h);
    // Both the class and the type id are checked, so a component derived from the label with
    // another type id gets no annotation nodes.
    if (auto* label = dynamic_cast<WKGraphLabel*>(c); label && c->GetTypeId() == WKG_TYPE_LABEL) {
      AnnotationNodes(m_tree, &label->m_annotations, h);
    } else if (auto* block = dynamic_cast<WKGraphLabelBlock*>(c)) {
      // Member labels are placed beside their block, not below it. They are not in the chart's
      // component list, which is why OnDelete and MoveComponent look a component up before they
      // touch it.
      for (int i = 0; i < block->GetLabelCount(); ++i) {
        WKGraphLabel* member = block->GetLabel(i);
        if (!member) break;
        HTREEITEM m = Node(m_tree, WKGLoadString((UINT)member->GetTypeId()), WKG_NODE_COMPONENT, m_hComponents, member);
        AnnotationNodes(m_tree, &member->m_annotations, m);
      }
    }
  }
  int g = 0;
  for (POSITION gp = m_pGraph->GetFirstGroupPosition(); gp; ++g) {
    WKGraphDataList* list = m_pGraph->GetNextGroup(gp);
    if (!list) continue;
    HTREEITEM hl = Node(m_tree, WKGLoadString(53555), WKG_NODE_LIST, m_hRoot, list);
    m_tree.EnsureVisible(hl);
    int j = 0;
    for (POSITION ip = list->GetHeadPosition(); ip; ++j) {
      auto* item = static_cast<WKGraphData*>(list->GetNext(ip));
      HTREEITEM hi = Node(m_tree, WKGLoadString(53556), WKG_NODE_ITEM, hl, item);
      // Ring data gets one value node per slot, other data a single one. A value node carries a
      // number, not a pointer: the slot for ring data, the item's place in its list otherwise. The
      // object itself is found through the parent node.
      if (auto* dyn = dynamic_cast<WKGraphDynamicData*>(item)) {
        // Each slot is read where it is, and the ring's positions are left
        // as they were: opening the Explorer changes no data.
        const unsigned read = dyn->GetReadPosition();
        for (unsigned k = 0; k < dyn->GetCapacity(); ++k) {
          dyn->SetReadPosition(k);
          Node(m_tree, ValueText(dyn->GetValue(0)), WKG_NODE_VALUE, hi, (const void*)(uintptr_t)k);
        }
        dyn->SetReadPosition(read);
      } else {
        Node(m_tree, ValueText(item->GetValue(0)), WKG_NODE_VALUE, hi, (const void*)(uintptr_t)j);
      }
      AnnotationNodes(m_tree, item->GetAnnotations(), hi);
    }
    AnnotationNodes(m_tree, list->GetAnnotations(), hl);
  }
}

// Gives the WKG_NODE_ kind of the pressed item, or 0 when there is none. Check it before casting
// HitData, whose type depends on it.
int WKGraphEditDialog::HitKind() {
  if (!m_tree.m_hHitItem) return 0;
  int image = 0, selected = 0;
  m_tree.GetItemImage(m_tree.m_hHitItem, image, selected);
  return image;
}

void* WKGraphEditDialog::HitData() {
  return m_tree.m_hHitItem ? (void*)m_tree.GetItemData(m_tree.m_hHitItem) : nullptr;
}

BOOL WKGraphEditDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // Only these two notifications of the tree are taken; all others go on to the base class.
  if (hdr && hdr->idFrom == IDC_WKG_TREE && (hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK)) {
    hdr->code == NM_DBLCLK ? OnDblClickTree() : OnRClickTree();
    // A zero result lets the tree carry on with its own handling of the click.
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Receives the choices of the popup menu, which is tracked with this dialog as its owner.
BOOL WKGraphEditDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_WKG_LOAD_COMPONENTS: OnLoadComponents(); return TRUE;
    case ID_WKG_SAVE_COMPONENTS: SaveChartTemplate(); return TRUE;
    case ID_WKG_ADD_COMPONENT: OnAddComponent(); return TRUE;
    case ID_WKG_DELETE: OnDelete(); return TRUE;
    case ID_WKG_PROPERTIES: OnProperties(); return TRUE;
    case ID_WKG_BRING_TO_TOP: OnBringToTop(); return TRUE;
    case ID_WKG_SEND_TO_BACK: OnSendToBack(); return TRUE;
    case ID_WKG_FORWARD1: OnForward1(); return TRUE;
    case ID_WKG_BACK1: OnBack1(); return TRUE;
    case ID_WKG_ADD_TEXT:
    case ID_WKG_ADD_LABEL: OnAddText(); return TRUE;
    case ID_WKG_ADD_ANNOTATION: OnAddAnnotation(); return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void WKGraphEditDialog::OnRClickTree() {
  const int kind = HitKind();
  // The number is the position of the submenu in the menu resource, so the order there must match.
  // Root, value and annotation nodes keep -1 and get no menu.
  int popup = -1;
  if (kind == WKG_NODE_FOLDER) popup = 0;
  if (kind == WKG_NODE_COMPONENT) {
    int type = static_cast<WKGraphComponent*>(HitData())->GetTypeId();
    // Labels and label blocks have menus of their own; other components share submenu 1.
    popup = type == WKG_TYPE_LABELBLOCK ? 3 : type == WKG_TYPE_LABEL ? 2 : 1;
  }
  if (kind == WKG_NODE_LIST || kind == WKG_NODE_ITEM) popup = 4;
  if (popup < 0) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_WKG_EXPLORER_MENU)) return;
  if (CMenu* sub = menu.GetSubMenu(popup))
    sub->TrackPopupMenu(TPM_RIGHTBUTTON, m_tree.m_ptLastMouse.x, m_tree.m_ptLastMouse.y, this);
}

void WKGraphEditDialog::OnDblClickTree() {
  const int kind = HitKind();
  // Kind 0 is a double click on empty space.
  if (!kind || !m_pGraph) return;
  if (kind == WKG_NODE_ROOT) {
    WKGraphItemEdit dlg;
    // The dialog works on copies of the two settings, and the chart is changed only on OK.
    dlg.m_bBackground = m_pGraph->GetBuffered();
    dlg.m_bFeedback = m_pGraph->GetRecordHitAreas();
    if (dlg.DoModal() == IDOK) {
      m_pGraph->SetBuffered(dlg.m_bBackground);
      m_pGraph->SetRecordHitAreas(dlg.m_bFeedback);
    }
  } else if (kind == WKG_NODE_COMPONENT) {
    OnProperties();
  } else if (kind == WKG_NODE_ANNOTATION) {
    auto* a = static_cast<WKGraphAnnotation*>(HitData());
    WKGraphAnnotationEdit dlg;
    dlg.m_strText = a->m_strText;
    dlg.m_nCode = a->m_nCode;
    if (dlg.DoModal() != IDOK) return;
    // An annotation node does not know its list, so the kind and data of its parent tell which
    // object's annotations to set.
    HTREEITEM parent = m_tree.GetParentItem(m_tree.m_hHitItem);
    int pi = 0, ps = 0;
    m_tree.GetItemImage(parent, pi, ps);
    void* owner = (void*)m_tree.GetItemData(parent);
    if (pi == WKG_NODE_ROOT) {
      if (WKGraphAnnotationList* l = m_pGraph->GetDataSetAnnotations()) l->SetAnnotation(dlg.m_nCode, dlg.m_strText);
    } else if (pi == WKG_NODE_COMPONENT) {
      // The cast holds because RebuildTree puts annotation nodes only under components that are
      // labels, either plain ones or members of a block.
      static_cast<WKGraphLabel*>(owner)->m_annotations.SetAnnotation(dlg.m_nCode, dlg.m_strText);
    } else if (pi == WKG_NODE_LIST) {
      static_cast<WKGraphDataList*>(owner)->SetAnnotation(dlg.m_nCode, dlg.m_strText);
    } else if (pi == WKG_NODE_ITEM) {
      static_cast<WKGraphData*>(owner)->GetAnnotations()->SetAnnotation(dlg.m_nCode, dlg.m_strText);
    }
    // Annotation nodes point at the list's own entries, so they are made again after the list was
    // changed.
    RebuildTree();
  } else if (kind == WKG_NODE_LIST || kind == WKG_NODE_ITEM) {
    EditDataStyle();
  } else if (kind == WKG_NODE_VALUE) {
    HTREEITEM node = m_tree.m_hHitItem;
    // The parent of a value node is always its data item.
    auto* item = reinterpret_cast<WKGraphData*>(m_tree.GetItemData(m_tree.GetParentItem(node)));
    const unsigned k = (unsigned)m_tree.GetItemData(node);
    auto* dyn = dynamic_cast<WKGraphDynamicData*>(item);
    // GetValue(0) reads at the read position, so for ring data it is first aimed at the slot of
    // this node. The write position is aimed the same way before SetValue; otherwise another slot
    // would be overwritten.
    if (dyn) dyn->SetReadPosition(k);
    WKGraphValueEdit dlg;
    dlg.m_dValue = item->GetValue(0);
    if (dlg.DoModal() != IDOK) return;
    if (dyn) dyn->SetWritePosition(k);
    item->SetValue(dlg.m_dValue);
    // Only the text changes, as no object was replaced; without a rebuild the tree keeps its open
    // branches.
    m_tree.SetItemText(node, ValueText(dlg.m_dValue));
  }
}

void WKGraphEditDialog::OnLoadComponents() {
  CFileDialog dlg(TRUE, "wgt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  if (dlg.DoModal() == IDOK && m_pGraph) {
    // Read into a scratch chart: a file that cannot be opened, or a text that
    // builds no component (a file of another kind), leaves the components
    // as they were; otherwise what was read replaces them.  An empty file is
    // the template of a chart without components.
    CString path = dlg.GetPathName();
    // The file is opened here just to learn whether it can be opened and whether it is empty;
    // LoadChartTemplate then reads it by its path. A file of 0 bytes sets `empty`, and the chart
    // loses all its components; a text that yields none gives the error box instead.
    const int fd = quilex::OpenNamedFile(path, O_RDONLY, WKGraph::kMaxTemplateBytes);
    struct stat st {};
    const bool empty = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size == 0;
    if (fd >= 0) ::close(fd);
    WKGraph scratch;
    if (fd >= 0) scratch.LoadChartTemplate(path);
    CObList* read = scratch.GetComponentList();
    if (fd >= 0 && (empty || !read->IsEmpty())) {
      // The old components go only once the new ones are ready. Each new one is taken out of the
      // scratch list before it is added, so it never belongs to both charts.
      m_pGraph->RemoveAllComponents();
      while (!read->IsEmpty()) m_pGraph->AddComponent(static_cast<WKGraphComponent*>(read->RemoveHead()));
    } else {
      WKGMessageBox(21602, MB_ICONERROR);
    }
  }
  // Also reached after a cancel, where it just shows the same chart again and clears the recorded
  // item.
  RebuildTree();
}

void WKGraphEditDialog::SaveChartTemplate() {
  CFileDialog dlg(FALSE, "wgt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  if (dlg.DoModal() != IDOK || !m_pGraph) return;
  // The full text exists in memory before the file is written.
  CString text = m_pGraph->SaveTemplateText();
  // written whole: a failure keeps the old file and is reported with its cause
  if (!quilex::WriteNamedFile(dlg.GetPathName(), (const char*)text, (size_t)text.GetLength()))
    CFileException::ThrowErrno(errno, dlg.GetPathName());
}

void WKGraphEditDialog::OnAddComponent() {
  WKGComponentChoice dlg;
  dlg.m_nChoice = 0;
  if (dlg.DoModal() != IDOK || !m_pGraph) return;
  WKGraphComponent* c = nullptr;
  switch (dlg.m_nChoice) {
    // The case numbers are the values of the dialog's m_nChoice and must stay in step with it.
    case 0: c = new WKGraphBackground; break;
    case 1: c = new WKGraphDisplay; break;
    case 2: c = new WKGraphLegend; break;
    case 3: c = new WKGraphTitle; break;
    case 4: c = new WKGraphLabel; break;
    case 5: c = new WKGraphLabelBlock; break;
    // Here `c` stays null, so this function adds nothing itself; the rebuild below still shows
    // whatever the call changed.
    default: OnAddOtherComponent(dlg.m_nChoice);
  }
  // The chart's list holds the new component from here on, and OnDelete is where it is deleted
  // again.
  if (c) m_pGraph->AddComponent(c);
  RebuildTree();
}

void WKGraphEditDialog::OnProperties() {
  // Also works for member labels of a block, as their nodes are of the component kind too.
  if (HitKind() != WKG_NODE_COMPONENT) return;
  auto* c = static_cast<WKGraphComponent*>(HitData());
  WKGraphComponentProperties sheet(nullptr, WKGraphComponentProperties::HasFontPage(c), c->GetTypeId());
  sheet.Load(c);
  // The component is written only on OK; a cancel leaves it as it was.
  if (sheet.DoModal() == IDOK) sheet.Store(c);
}

// Edits the style of a list or of a single item, depending on the recorded node. For a list, the
// style can also be passed on to its items.
void WKGraphEditDialog::EditDataStyle() {
  const int kind = HitKind();
  if (kind != WKG_NODE_LIST && kind != WKG_NODE_ITEM) return;
  WKGraphDataList* list = kind == WKG_NODE_LIST ? static_cast<WKGraphDataList*>(HitData()) : nullptr;
  WKGraphStyle* s = list ? list->GetStyle() : static_cast<WKGraphData*>(HitData())->GetStyle();
  // An object without a style has nothing to edit.
  if (!s) return;
  WKGraphComponentProperties sheet(this, 0, 53556);
  sheet.LoadDataStyle(*s, list ? 1 : 0);
  if (sheet.DoModal() != IDOK) return;
  sheet.StoreDataStyle(*s);
  // A single item ends here, and so does a list unless the style page asks for all objects.
  if (!list || !sheet.m_objStyle.m_bAllObjects) return;
  // A separate copy serves as the source, so every item receives the same values. Items without a
  // style are passed over.
  WKGraphStyle copy;
  copy.CopyFrom(*s);
  for (POSITION pos = list->GetHeadPosition(); pos;)
    if (auto* item = static_cast<WKGraphData*>(list->GetNext(pos)))
      if (WKGraphStyle* is = item->GetStyle()) is->CopyFrom(copy);
}

void WKGraphEditDialog::OnDelete() {
  CObList* list = m_pGraph ? m_pGraph->GetComponentList() : nullptr;
  if (!list || HitKind() != WKG_NODE_COMPONENT) return;
  POSITION pos = list->Find(static_cast<CObject*>(HitData()));
  if (!pos) return;  // a member label of a label block
  // The list holds bare pointers and does not delete its objects, so the component is deleted here
  // and its entry removed after it. The position stays valid in between.
  delete list->GetAt(pos);
  list->RemoveAt(pos);
  // Needed at once, because the node still points at the deleted component.
  RebuildTree();
}

// Moves the pressed component within the chart's list: 0 to the tail, 1 to the head, 2 one place
// towards the tail, 3 one place towards the head.
void WKGraphEditDialog::MoveComponent(int how) {
  CObList* list = m_pGraph ? m_pGraph->GetComponentList() : nullptr;
  if (!list || HitKind() != WKG_NODE_COMPONENT) return;
  CObject* c = static_cast<CObject*>(HitData());
  POSITION pos = list->Find(c);
  if (!pos) return;
  // At the end of the list there is no neighbour to step over. Leaving here also ensures that
  // `after` or `before` is not null where it is used below.
  if ((how == 2 && pos == list->GetTailPosition()) || (how == 3 && pos == list->GetHeadPosition())) return;
  // The neighbours are noted before RemoveAt, which makes `pos` invalid. GetNext and GetPrev
  // advance the position passed to them, hence the two copies.
  POSITION next = pos, prev = pos;
  list->GetNext(next);
  list->GetPrev(prev);
  CObject* after = next ? list->GetAt(next) : nullptr;
  CObject* before = prev ? list->GetAt(prev) : nullptr;
  // Only the entry goes; the component lives on through `c` and is put back below.
  list->RemoveAt(pos);
  if (how == 0) list->AddTail(c);
  if (how == 1) list->AddHead(c);
  // In A B C D, moving B with 2 notes C, leaves A C D and inserts after C, giving A C B D.
  if (how == 2) list->InsertAfter(list->Find(after), c);
  if (how == 3) list->InsertBefore(list->Find(before), c);
  RebuildTree();
}

void WKGraphEditDialog::OnAddAnnotation() {
  const int kind = HitKind();
  if (!kind) return;
  WKGraphAnnotationEdit dlg;
  // The dialog starts with code 1, the code RebuildTree also asks for when it fetches the root's
  // text.
  dlg.m_nCode = 1;
  if (dlg.DoModal() != IDOK) return;
  void* data = HitData();
  if (kind == WKG_NODE_COMPONENT) {
    auto* c = static_cast<WKGraphComponent*>(data);
    // For a label block the text becomes a new member label and the code is not used; for a label
    // it is stored under the code. Other components take no annotation.
    if (auto* block = dynamic_cast<WKGraphLabelBlock*>(c)) block->AddLabel(dlg.m_strText);
    else if (auto* label = dynamic_cast<WKGraphLabel*>(c)) label->SetAnnotation(dlg.m_nCode, dlg.m_strText);
  } else if (kind == WKG_NODE_LIST) {
    static_cast<WKGraphDataList*>(data)->SetAnnotation(dlg.m_nCode, dlg.m_strText);
  } else if (kind == WKG_NODE_ITEM) {
    static_cast<WKGraphData*>(data)->SetAnnotation(dlg.m_nCode, dlg.m_strText);
  }
  // Shows the new annotation or label; the next command needs a fresh press on a node.
  RebuildTree();
}
