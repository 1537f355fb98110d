// The Chart Explorer: the tree of a chart, reordering and deleting
// components, saving and loading templates (a file that cannot be read keeps
// the components), value edits on dynamic items, and the small dialogs.
#include "chart_ui_fixture.h"

#include <chart/wkgexplorer.h>
#include <chart/wkgviewids.h>
#include <chart/wkgwizard.h>
#include <chart/wkgwizres.h>
#include <chart/wkgproperties.h>
#include <chart/wkglabel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgbackground.h>
#include <platform/commdlg.h>
#include <platform/offscreen.h>
#include <platform/msgbox.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>

#include <sys/stat.h>

#include <fstream>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

namespace {
// A user who picks `path` in every file dialog.
qd::CommonDialogHooks Choose(const std::string& path) {
  qd::CommonDialogHooks h;
  h.file = [path](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
    qd::FileDialogChoice choice;
    choice.paths.push_back(path);
    return choice;
  };
  return h;
}
}  // namespace

class ChartExplorerTest : public ChartViewTest {
 protected:
  // Runs the Explorer on the chart; `f` runs inside it.
  void Explore(const std::function<void(WKGraphEditDialog&)>& f) {
    WKGraphEditDialog dlg;
    dlg.m_pGraph = chart_;
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { dlg.DoModal(); }});
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                     f(dlg);
                     if (dlg.m_hWnd) dlg.EndDialog(IDOK);
                   }});
    off::Play(std::move(s));
  }
  // The texts of a node's children.
  static std::vector<std::string> Children(CTreeCtrl& t, HTREEITEM h) {
    std::vector<std::string> out;
    for (HTREEITEM c = t.GetChildItem(h); c; c = t.GetNextSiblingItem(c)) out.push_back((const char*)t.GetItemText(c));
    return out;
  }
  // The first node of a kind under h, depth first.
  static HTREEITEM FirstOfKind(CTreeCtrl& t, HTREEITEM h, int kind) {
    for (HTREEITEM c = t.GetChildItem(h); c; c = t.GetNextSiblingItem(c)) {
      int image = 0, selected = 0;
      t.GetItemImage(c, image, selected);
      if (image == kind) return c;
      if (HTREEITEM inner = FirstOfKind(t, c, kind)) return inner;
    }
    return nullptr;
  }
  // Runs `open` on the hit node and answers the dialog it opens.
  static void Answer(WKGraphEditDialog& d, HTREEITEM node, const std::function<void()>& open,
                     const std::function<void(HWND)>& answer) {
    d.m_tree.m_hHitItem = node;
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { open(); }});
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                     HWND box = ::GetActiveWindow();
                     ASSERT_NE(box, d.m_hWnd);
                     answer(box);
                   }});
    off::Play(std::move(s));
  }
  HTREEITEM Find(CTreeCtrl& t, HTREEITEM parent, const void* data) {
    for (HTREEITEM c = t.GetChildItem(parent); c; c = t.GetNextSiblingItem(c))
      if ((const void*)t.GetItemData(c) == data) return c;
    return nullptr;
  }
};

TEST_F(ChartExplorerTest, TheTreeShowsComponentsLabelsAndData) {
  chart_->AddComponent(new WKGraphTitle);
  auto* label = new WKGraphLabel;
  label->SetAnnotation(1, "one");
  label->SetAnnotation(2, "two");
  chart_->AddComponent(label);
  auto* block = new WKGraphLabelBlock;
  for (const char* t : {"a", "b", "c"}) block->AddLabel(t);
  chart_->AddComponent(block);
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 3; ++i) chart_->SetValue(i, g, i + 10 * g);
  chart_->SetDataSetAnnotation("Rates", 1);
  Explore([&](WKGraphEditDialog& d) {
    CTreeCtrl& t = d.m_tree;
    EXPECT_STREQ(t.GetItemText(d.m_hRoot), "Rates");
    EXPECT_EQ(Children(t, d.m_hComponents),
              (std::vector<std::string>{"Title", "Label", "Label block", "Label", "Label", "Label"}));
    HTREEITEM l = Find(t, d.m_hComponents, label);
    EXPECT_EQ(Children(t, l), (std::vector<std::string>{"one [ 1]", "two [ 2]"}));
    HTREEITEM b = Find(t, d.m_hComponents, block);
    EXPECT_TRUE(Children(t, b).empty());  // members follow the block as its siblings
    std::vector<std::string> top = Children(t, d.m_hRoot);
    EXPECT_EQ(std::count(top.begin(), top.end(), "Data list"), 2);
    HTREEITEM list = t.GetNextSiblingItem(t.GetNextSiblingItem(t.GetChildItem(d.m_hRoot)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Children(t, list), (std::vector<std::string>{"Data item", "Data item", "Data item"}));
    EXPECT_EQ(Children(t, t.GetChildItem(list)), (std::vector<std::string>{"Value [0]"}));
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(d.m_hWnd, Ref("explorer"), {8, 40}));
  });
}

// The captions a drawing appends in tag modes 2 and 3 go with the next
// drawing of the view behind the Explorer: the tree never shows them.
TEST_F(ChartExplorerTest, TheCaptionsOfADrawingAreNotInTheTree) {
  AddDisplay(WKG_GT_VBAR, {{1, 2, 3, 4}});
  for (unsigned mode : {2u, 3u}) {
    CaptionItems(chart_, mode);
    Paint();
    ASSERT_GT(chart_->GetComponentList()->GetCount(), 1) << mode;
    Explore([&](WKGraphEditDialog& d) {
      Paint();  // the view behind repaints
      CTreeCtrl& t = d.m_tree;
      EXPECT_EQ(Children(t, d.m_hComponents), (std::vector<std::string>{"Display"})) << mode;
      for (HTREEITEM c = t.GetChildItem(d.m_hComponents); c; c = t.GetNextSiblingItem(c))
        EXPECT_TRUE(InChart(chart_, (void*)t.GetItemData(c))) << mode;
    });
  }
}

TEST_F(ChartExplorerTest, ReorderDeleteAndTemplatesThatCannotBeReadKeepTheComponents) {
  auto* bg = new WKGraphBackground;
  auto* title = new WKGraphTitle;
  auto* label = new WKGraphLabel;
  chart_->AddComponent(bg);
  chart_->AddComponent(title);
  chart_->AddComponent(label);
  auto order = [&] {
    std::vector<int> ids;
    CObList* l = chart_->GetComponentList();
    for (POSITION p = l->GetHeadPosition(); p;)
      ids.push_back(static_cast<WKGraphComponent*>(l->GetNext(p))->GetTypeId());
    return ids;
  };
  const std::string wgt = temp_dir() + "/chart.wgt";
  Explore([&](WKGraphEditDialog& d) {
    auto hit = [&](const void* c) { d.m_tree.m_hHitItem = Find(d.m_tree, d.m_hComponents, c); };
    hit(bg);
    d.SendMessage(WM_COMMAND, ID_WKG_BACK1);  // the head: nothing
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE, WKG_TYPE_LABEL}));
    hit(bg);
    d.SendMessage(WM_COMMAND, ID_WKG_BRING_TO_TOP);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_TITLE, WKG_TYPE_LABEL, WKG_TYPE_BACKGROUND}));
    hit(bg);
    d.SendMessage(WM_COMMAND, ID_WKG_FORWARD1);  // the tail: nothing
    hit(title);
    d.SendMessage(WM_COMMAND, ID_WKG_FORWARD1);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_LABEL, WKG_TYPE_TITLE, WKG_TYPE_BACKGROUND}));
    hit(bg);
    d.SendMessage(WM_COMMAND, ID_WKG_SEND_TO_BACK);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_LABEL, WKG_TYPE_TITLE}));
    hit(label);
    d.SendMessage(WM_COMMAND, ID_WKG_DELETE);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE}));
    // save, then a load of a missing file keeps the components, a load of
    // the saved file gives the same kinds in the same order
    std::string next = wgt;
    qd::CommonDialogHooks h;
    h.file = [&](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      qd::FileDialogChoice c;
      c.paths.push_back(next);
      return c;
    };
    qd::ScopedCommonDialogHooks user(h);
    d.m_tree.m_hHitItem = d.m_hComponents;
    d.SendMessage(WM_COMMAND, ID_WKG_SAVE_COMPONENTS);
    next = temp_dir() + "/missing.wgt";
    d.SendMessage(WM_COMMAND, ID_WKG_LOAD_COMPONENTS);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE}));
    next = wgt;
    d.SendMessage(WM_COMMAND, ID_WKG_LOAD_COMPONENTS);
    EXPECT_EQ(order(), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE}));
    EXPECT_EQ(d.m_tree.GetCount(), 1 + 1 + 2);  // root, folder, two components
  });
  std::ifstream f(wgt, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("//WKGraph template output system V1.0\r\n", 0), 0u);
}

// A template that cannot be saved is reported with its cause and keeps the
// old file; the longest name is saved.
TEST_F(ChartExplorerTest, AFailedTemplateSaveIsToldAndKeepsTheFile) {
  using quilex::testing::SaveFault;
  chart_->AddComponent(new WKGraphBackground);
  for (const auto& c : quilex::testing::MakeSaveCases(temp_dir(), ".wgt", "old")) {
    qd::MessageBoxAnswerer boxes({IDYES});  // the file is there: replace it
    qd::ScopedCommonDialogHooks user(Choose(c.path));
    quilex::testing::RunSaveCase(c, [&] {
      Explore([&](WKGraphEditDialog& d) {
        d.m_tree.m_hHitItem = d.m_hComponents;
        d.SendMessage(WM_COMMAND, ID_WKG_SAVE_COMPONENTS);
      });
      return true;
    });
    if (c.saves()) {
      EXPECT_EQ(boxes.Count(), 1u) << c.what;
      std::ifstream f(c.path, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text.rfind("//WKGraph template output system V1.0\r\n", 0), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(boxes.Count(), 2u) << c.what;
    EXPECT_NE(boxes.Last().call.text.find(c.fault == SaveFault::FullDisk ? "The disk is full." : "was denied"),
              std::string::npos)
        << boxes.Last().call.text;
  }
}

// Load components with a name that is not a regular file within the template
// bound (a FIFO nobody writes to, a device, a folder, a file past the bound):
// "WKGraph template not found" at once, and the components stay.
TEST_F(ChartExplorerTest, LoadingANameThatIsNoRegularFileKeepsTheComponentsAtOnce) {
  using quilex::testing::NamedFileKind;
  chart_->AddComponent(new WKGraphBackground);
  const auto cases =
      quilex::testing::MakeNamedFileCases(temp_dir(), WKGraph::kMaxTemplateBytes,
                                          "title 0 0 100 10 3 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 2 \r\n", ".wgt");
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    qd::MessageBoxAnswerer boxes;
    qd::ScopedCommonDialogHooks user(Choose(c.path));
    Explore([&](WKGraphEditDialog& d) { d.SendMessage(WM_COMMAND, ID_WKG_LOAD_COMPONENTS); });
    CObList* l = chart_->GetComponentList();
    const int head = l->IsEmpty() ? 0 : static_cast<WKGraphComponent*>(l->GetHead())->GetTypeId();
    if (c.kind == NamedFileKind::Good) return boxes.Count() == 0 && l->GetCount() == 1 && head == WKG_TYPE_TITLE;
    if (c.kind == NamedFileKind::Empty) return boxes.Count() == 0 && l->IsEmpty();
    return boxes.Count() == 1 && boxes.Last().call.text == "WKGraph template not found" && l->GetCount() == 1 &&
           head == WKG_TYPE_BACKGROUND;
  });
}

// A failed Load components (a file of another kind, a name that does not
// exist, a file its owner may not read, a folder) says "WKGraph template not
// found" and keeps the components; the next save writes the chart's own
// template.
TEST_F(ChartExplorerTest, AFailedLoadKeepsTheComponents) {
  chart_->AddComponent(new WKGraphBackground);
  chart_->AddComponent(new WKGraphTitle);
  const std::string own = temp_dir() + "/own.wgt";
  const std::string dir = temp_dir() + "/cases";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  qd::MessageBoxAnswerer boxes;
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    std::string kinds;
    CObList* l = chart_->GetComponentList();
    for (POSITION pos = l->GetHeadPosition(); pos;)
      kinds += std::to_string(static_cast<WKGraphComponent*>(l->GetNext(pos))->GetTypeId()) + " ";
    return quilex::testing::ProgramState{{"components", kinds}, {"template", (LPCTSTR)chart_->SaveTemplateText()}};
  };
  auto run = [&](const std::string& path, UINT command) {
    qd::ScopedCommonDialogHooks user(Choose(path));
    Explore([&](WKGraphEditDialog& d) {
      d.m_tree.m_hHitItem = d.m_hComponents;
      d.SendMessage(WM_COMMAND, command);
    });
  };
  program.open = [&](const std::string& path) {
    const size_t told = boxes.Count();
    run(path, ID_WKG_LOAD_COMPONENTS);
    return boxes.Count() == told;
  };
  program.save = [&] {
    boxes.Queue(IDYES);  // replace the file
    run(own, ID_WKG_SAVE_COMPONENTS);
    return true;
  };
  quilex::testing::ExpectFailedOpensKeepTheProgram(
      quilex::testing::MakeFailedOpenCases(dir, ".wgt", "These are notes, not a chart template.\r\n"), program);
  int told = 0;
  for (const auto& box : boxes.Log())
    if (box.call.text.find("already exists") == std::string::npos) {
      ++told;
      EXPECT_EQ(box.call.text, "WKGraph template not found");
    }
  EXPECT_EQ(told, 4);
}

TEST_F(ChartExplorerTest, ValueEditsOnADynamicItemWriteItsOwnSlot) {
  WKDynamicGraph g;
  for (int k = 0; k < 5; ++k) g.SetDynamicValue(k, 0, k * 1.5);
  chart_ = &g;
  Explore([&](WKGraphEditDialog& d) {
    CTreeCtrl& t = d.m_tree;
    HTREEITEM list = t.GetNextSiblingItem(t.GetChildItem(d.m_hRoot));
    HTREEITEM item = t.GetChildItem(list);
    auto* dyn = reinterpret_cast<WKGraphDynamicData*>(t.GetItemData(item));
    ASSERT_NE(dyn, nullptr);
    std::vector<std::string> values = Children(t, item);
    EXPECT_EQ((int)values.size(), (int)dyn->GetCapacity());
    EXPECT_EQ(values[3], "Value [4.5]");
    // building the tree left the ring's positions alone
    const unsigned read = dyn->GetReadPosition(), write = dyn->GetWritePosition();
    d.RebuildTree();
    EXPECT_EQ(dyn->GetReadPosition(), read);
    EXPECT_EQ(dyn->GetWritePosition(), write);
    // a double-click on the fourth value edits that slot and its node only
    item = t.GetChildItem(t.GetNextSiblingItem(t.GetChildItem(d.m_hRoot)));
    HTREEITEM fourth = t.GetChildItem(item);
    for (int k = 0; k < 3; ++k) fourth = t.GetNextSiblingItem(fourth);
    ASSERT_NE(fourth, nullptr);
    d.m_tree.m_hHitItem = fourth;
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { d.OnDblClickTree(); }});
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                     HWND box = ::GetActiveWindow();
                     CString shown;
                     CWnd::FromHandle(box)->GetDlgItemText(IDC_WKG_TEXT, shown);
                     EXPECT_EQ(std::stod((const char*)shown), 4.5);  // the slot's own value
                     ::SetDlgItemText(box, IDC_WKG_TEXT, "9.25");
                     ::SendMessage(box, WM_COMMAND, IDOK, 0);
                   }});
    off::Play(std::move(s));
    std::vector<std::string> after = Children(t, item);
    EXPECT_EQ(after[3], "Value [9.25]");
    EXPECT_EQ(after[2], "Value [3]");
    for (unsigned k = 0; k < 5; ++k) {
      dyn->SetReadPosition(k);
      EXPECT_EQ(dyn->GetValue(0), k == 3 ? 9.25 : k * 1.5) << k;
    }
  });
  chart_ = &view_->m_chart;
}

TEST_F(ChartExplorerTest, SmallDialogsKeepTheirValuesAndRefuseBadCodes) {
  WKGComponentChoice choice;
  choice.m_nChoice = 3;
  std::vector<Ev> s;
  INT_PTR r = 0;
  s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { r = choice.DoModal(); }});
  s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                   EXPECT_EQ(choice.m_combo.GetCurSel(), 3);
                   choice.SendMessage(WM_COMMAND, IDOK);
                 }});
  off::Play(std::move(s));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(choice.m_nChoice, 3);
  // code 0 cannot be confirmed; 7 can
  WKGraphAnnotationEdit edit;
  edit.m_strText = "x";
  std::vector<Ev> t;
  t.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { r = edit.DoModal(); }});
  t.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                   edit.SendMessage(WM_COMMAND, IDOK);
                   EXPECT_TRUE(edit.m_hWnd && edit.IsWindowVisible());
                   edit.SetDlgItemText(IDC_WKG_CODE, "7");
                   edit.SendMessage(WM_COMMAND, IDOK);
                 }});
  off::Play(std::move(t));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(edit.m_nCode, 7);
}

TEST_F(ChartExplorerTest, PropertiesConfirmedWithoutEditsChangeNoStyleWord) {
  struct Case {
    unsigned componentStyle;                                                        // border, shadow, fill bits
  } cases[] = {{0x100}, {0x3 | 0x20 | 0x400}, {0x8 | 0xF0 | 0xC00 | 0x80000000u}};  // kinds without a button too
  for (const Case& k : cases) {
    chart_->RemoveAllComponents();
    auto* bg = new WKGraphBackground;
    bg->m_style.m_nComponentStyle = k.componentStyle;
    bg->m_style.m_crFill = RGB(1, 2, 3);
    bg->SetMeasurement(3);
    bg->SetRect(5, 6, 95, 96);
    chart_->AddComponent(bg);
    const WKGraphStyle before = bg->m_style;
    Explore([&](WKGraphEditDialog& d) {
      d.m_tree.m_hHitItem = Find(d.m_tree, d.m_hComponents, bg);
      std::vector<Ev> s;
      s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { d.SendMessage(WM_COMMAND, ID_WKG_PROPERTIES); }});
      s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                       HWND sheet = ::GetActiveWindow();
                       if (k.componentStyle == 0x100) {
                         EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet, Ref("properties"), {8, 40}));
                       }
                       ::SendMessage(sheet, WM_COMMAND, IDOK, 0);
                     }});
      off::Play(std::move(s));
    });
    EXPECT_EQ(bg->m_style.m_nComponentStyle, before.m_nComponentStyle);
    EXPECT_EQ(bg->m_style.m_nDataStyle, before.m_nDataStyle);
    EXPECT_EQ(bg->m_style.m_nOptions, before.m_nOptions);
    EXPECT_EQ(bg->m_style.m_crFill, before.m_crFill);
    EXPECT_EQ(bg->GetRect()->m_dRight, 95.0);
    EXPECT_EQ(bg->GetRect()->GetMeasurement(), 3);
  }
  // a typed change goes back: Percent to Pixels keeps the numbers
  WKGraphComponentProperties sheet(nullptr, 1, WKG_TYPE_BACKGROUND);
  WKGraphComponent* c = static_cast<WKGraphComponent*>(chart_->GetComponentList()->GetHead());
  sheet.Load(c);
  sheet.m_typeAndPos.m_nMeasurement = 0;
  sheet.m_border.m_nBorder = 7;
  sheet.Store(c);
  EXPECT_EQ(c->GetRect()->GetMeasurement(), 0);
  EXPECT_EQ(c->GetRect()->m_dRight, 95.0);
  EXPECT_EQ(c->m_style.m_nComponentStyle & 0xF, 7u);
}

// Double-clicks: on the root the "Editing Graph" dialog sets the chart's
// buffered drawing and hit-area recording; on an annotation its editor writes
// the list that holds it (a new code adds an annotation); on a value the value
// editor writes the item and the node's text; Cancel and a press beside the
// items change nothing.
TEST_F(ChartExplorerTest, DoubleClicksEditTheChartAnnotationsAndValues) {
  for (int i = 0; i < 3; ++i) chart_->SetValue(i, 0, i + 1);
  chart_->SetDataSetAnnotation("Rates", 1);
  chart_->SetBuffered(0);
  chart_->SetRecordHitAreas(1);
  Explore([&](WKGraphEditDialog& d) {
    CTreeCtrl& t = d.m_tree;
    auto first = [&](HTREEITEM h, int kind) { return FirstOfKind(t, h, kind); };
    // Double-clicks the node and answers the dialog it opens.
    auto doubleClick = [&](HTREEITEM node, std::function<void(HWND)> answer) {
      Answer(
          d, node, [&] { d.OnDblClickTree(); }, answer);
    };
    auto text = [](HWND box, int id, const char* value) { ::SetDlgItemText(box, id, value); };
    auto ok = [](HWND box) { ::SendMessage(box, WM_COMMAND, IDOK, 0); };

    doubleClick(d.m_hRoot, [&](HWND box) {
      EXPECT_EQ(::IsDlgButtonChecked(box, IDC_WKG_BACKGROUND_MODE), (UINT)BST_UNCHECKED);
      EXPECT_EQ(::IsDlgButtonChecked(box, IDC_WKG_FEEDBACK), (UINT)BST_CHECKED);
      ::CheckDlgButton(box, IDC_WKG_BACKGROUND_MODE, BST_CHECKED);
      ::CheckDlgButton(box, IDC_WKG_FEEDBACK, BST_UNCHECKED);
      ok(box);
    });
    EXPECT_EQ(chart_->GetBuffered(), 1);
    EXPECT_EQ(chart_->GetRecordHitAreas(), 0);

    HTREEITEM value = first(d.m_hRoot, WKG_NODE_VALUE);
    ASSERT_NE(value, nullptr);
    auto* item = reinterpret_cast<WKGraphData*>(t.GetItemData(t.GetParentItem(value)));
    doubleClick(value, [&](HWND box) { ::SendMessage(box, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(item->GetValue(0), 1.0);
    doubleClick(value, [&](HWND box) {
      text(box, IDC_WKG_TEXT, "7.5");
      ok(box);
    });
    EXPECT_EQ(item->GetValue(0), 7.5);
    EXPECT_STREQ(t.GetItemText(value), "Value [7.5]");

    HTREEITEM note = first(d.m_hRoot, WKG_NODE_ANNOTATION);
    ASSERT_NE(note, nullptr);
    doubleClick(note, [&](HWND box) {
      text(box, IDC_WKG_TEXT, "Counts");
      ok(box);
    });
    EXPECT_STREQ(chart_->GetDataSetAnnotations()->GetAnnotationText(1), "Counts");
    note = first(d.m_hRoot, WKG_NODE_ANNOTATION);  // the tree was built again
    ASSERT_NE(note, nullptr);
    doubleClick(note, [&](HWND box) {
      text(box, IDC_WKG_TEXT, "Trials");
      text(box, IDC_WKG_CODE, "2");
      ok(box);
    });
    EXPECT_STREQ(chart_->GetDataSetAnnotations()->GetAnnotationText(1), "Counts");
    EXPECT_STREQ(chart_->GetDataSetAnnotations()->GetAnnotationText(2), "Trials");

    d.m_tree.m_hHitItem = nullptr;  // beside the items: no dialog (it would wait here)
    d.OnDblClickTree();
    EXPECT_EQ(chart_->GetBuffered(), 1);
  });
}

// "Add component" appends the chosen kind (Cancel adds nothing); "Add
// annotation" and "Add text" give a label block a new member label and a data
// list or a label an annotation, and leave other nodes alone.
TEST_F(ChartExplorerTest, AddComponentAndAnnotationCommands) {
  for (int i = 0; i < 2; ++i) chart_->SetValue(i, 0, i + 1);
  auto* block = new WKGraphLabelBlock;
  block->AddLabel("a");
  chart_->AddComponent(block);
  auto* label = new WKGraphLabel;
  chart_->AddComponent(label);
  auto tail = [&] { return static_cast<WKGraphComponent*>(chart_->GetComponentList()->GetTail()); };
  Explore([&](WKGraphEditDialog& d) {
    CTreeCtrl& t = d.m_tree;
    auto command = [&](HTREEITEM node, int id, std::function<void(HWND)> answer) {
      Answer(
          d, node, [&] { d.SendMessage(WM_COMMAND, id); }, answer);
    };
    auto ok = [](HWND box) { ::SendMessage(box, WM_COMMAND, IDOK, 0); };
    auto cancel = [](HWND box) { ::SendMessage(box, WM_COMMAND, IDCANCEL, 0); };
    auto note = [&](const char* text) {
      return [&, text](HWND box) {
        EXPECT_EQ(::GetDlgItemInt(box, IDC_WKG_CODE, nullptr, TRUE), 1u);
        ::SetDlgItemText(box, IDC_WKG_TEXT, text);
        ok(box);
      };
    };

    command(d.m_hComponents, ID_WKG_ADD_COMPONENT, [&](HWND box) {
      EXPECT_EQ(::SendDlgItemMessage(box, IDC_WKG_CHOICE, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(::SendDlgItemMessage(box, IDC_WKG_CHOICE, CB_GETCOUNT, 0, 0), 5);
      ::SendDlgItemMessage(box, IDC_WKG_CHOICE, CB_SETCURSEL, 2, 0);
      ok(box);
    });
    ASSERT_EQ(chart_->GetComponentList()->GetCount(), 3);
    EXPECT_EQ(tail()->GetTypeId(), WKG_TYPE_LEGEND);
    EXPECT_NE(Find(t, d.m_hComponents, tail()), nullptr);
    command(d.m_hComponents, ID_WKG_ADD_COMPONENT, cancel);
    EXPECT_EQ(chart_->GetComponentList()->GetCount(), 3);

    command(Find(t, d.m_hComponents, block), ID_WKG_ADD_ANNOTATION, note("b"));
    ASSERT_EQ(block->GetLabelCount(), 2);
    EXPECT_STREQ(block->GetLabel(1)->GetLabelText(), "b");
    command(Find(t, d.m_hComponents, label), ID_WKG_ADD_TEXT, note("named"));
    EXPECT_STREQ(label->GetAnnotationText(1), "named");
    command(FirstOfKind(t, d.m_hRoot, WKG_NODE_LIST), ID_WKG_ADD_ANNOTATION, note("Rates"));
    EXPECT_STREQ(chart_->GetGroup(0, 0)->GetAnnotationText(1), "Rates");
    command(Find(t, d.m_hComponents, block), ID_WKG_ADD_ANNOTATION, cancel);
    EXPECT_EQ(block->GetLabelCount(), 2);
    command(d.m_hRoot, ID_WKG_ADD_ANNOTATION, note("root"));  // not a target
    EXPECT_EQ(chart_->GetComponentList()->GetCount(), 3);
    EXPECT_STREQ(chart_->GetDataSetAnnotations()->GetAnnotationText(1), "");
  });
}

// The view's "Chart Explorer" and "Chart Wizard" commands open each on the
// view's chart (the wizard on a working copy).
TEST_F(ChartExplorerTest, TheViewsCommandsOpenTheExplorerAndTheWizardOnItsChart) {
  AddDisplay(WKG_GT_VBAR, {{1, 2, 3}});
  auto active = [] { return CWnd::FromHandlePermanent(::GetActiveWindow()); };
  bool explored = false;
  std::vector<Ev> s;
  s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { view_->SendMessage(WM_COMMAND, ID_CHART_EXPLORER); }});
  s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                   auto* dlg = dynamic_cast<WKGraphEditDialog*>(active());
                   ASSERT_NE(dlg, nullptr);
                   EXPECT_EQ(dlg->m_pGraph, chart_);
                   EXPECT_EQ(Children(dlg->m_tree, dlg->m_hComponents), (std::vector<std::string>{"Display"}));
                   explored = true;
                   dlg->EndDialog(IDOK);
                 }});
  off::Play(std::move(s));
  EXPECT_TRUE(explored);

  bool wizard = false;
  std::vector<Ev> w;
  w.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { view_->SendMessage(WM_COMMAND, ID_CHART_WIZARD); }});
  w.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                   auto* sheet = dynamic_cast<WKGWizSheet*>(active());
                   ASSERT_NE(sheet, nullptr);
                   // a working copy of the view's chart, which stays as it was when cancelled
                   ASSERT_NE(sheet->GetWorkingGraph(), nullptr);
                   EXPECT_NE(sheet->GetWorkingGraph(), chart_);
                   wizard = true;
                   sheet->SendMessage(WM_COMMAND, IDCANCEL);
                 }});
  off::Play(std::move(w));
  EXPECT_TRUE(wizard);
}
