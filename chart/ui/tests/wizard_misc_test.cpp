// The chart wizard's font and Misc pages: component order, adding and
// deleting, renaming through the "Setting of:" field, the tool tips, the
// close question, and the list controls they are built on.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkgcompound.h>
#include <chart/wkgcompounddisplay.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglabel.h>
#include <chart/wkggrid.h>
#include <chart/wkglegend.h>
#include <chart/wkgscale.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwatcher.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/msgbox.h>
#include <platform/cnumber.h>
#include <platform/offscreen.h>
#include <platform/testing/property.h>
#include <rapidcheck.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

namespace {
Ev Do(std::function<void()> f) { return Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}; }

std::vector<std::string> Texts(CListBox& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.GetCount(); ++i) {
    CString t;
    l.GetText(i, t);
    out.push_back((const char*)t);
  }
  return out;
}

std::vector<std::string> Texts(CComboBox& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.GetCount(); ++i) {
    CString t;
    c.GetLBText(i, t);
    out.push_back((const char*)t);
  }
  return out;
}

std::vector<int> Kinds(WKGraph* g) {
  std::vector<int> out;
  CObList* list = g->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;)
    out.push_back(static_cast<WKGraphComponent*>(list->GetNext(pos))->GetTypeId());
  return out;
}
}  // namespace

namespace {
// A parent that hears of the order list's moves.
class MoveListener : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_WIZ_MOVECOMPONENT) moves.push_back({(int)w, (int)l});
    return CWnd::WindowProc(msg, w, l);
  }
  std::vector<std::pair<int, int>> moves;
};
}  // namespace

TEST(WizardControls, ListsFindRenameAndMoveByTheirData) {
  MoveListener parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  WKGComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 1));
  int keys[3] = {7, 8, 9};
  for (int i = 0; i < 3; ++i) {
    const char* names[] = {"Zero", "One", "Two"};
    combo.AddItem(names[i], (DWORD_PTR)&keys[i]);
  }
  EXPECT_EQ(combo.SelectByData((DWORD_PTR)&keys[2]), 2);
  EXPECT_EQ(combo.SelectByData(12345), 0);  // not listed: the first item
  EXPECT_EQ(combo.SelectByKey(8), 1);
  EXPECT_EQ(combo.GetSelectedData(), (DWORD_PTR)&keys[1]);
  EXPECT_FALSE(combo.RenameItem(0, "two"));  // listed already, in another case
  EXPECT_FALSE(combo.RenameItem(3, "Three"));
  EXPECT_TRUE(combo.RenameItem(0, "Null"));
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"Null", "One", "Two"}));
  combo.MoveItem(0, 2);  // before the item now at 2: one place down
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"One", "Null", "Two"}));
  EXPECT_EQ(combo.GetItemData(1), (DWORD_PTR)&keys[0]);
  combo.DeleteItemByData((DWORD_PTR)&keys[2]);
  EXPECT_EQ(combo.GetCount(), 2);
  combo.SetCurSel(-1);
  EXPECT_EQ(combo.GetSelectedData(), (DWORD_PTR)-1);

  WKGDragListBox order;
  ASSERT_TRUE(order.Create(WS_CHILD | LBS_NOTIFY, CRect(0, 0, 100, 100), &parent, 2));
  order.AddItem("A", 1);
  order.AddItem("B", 2);
  order.AddItem(" ", 0);
  EXPECT_FALSE(order.RenameItem(2, "C"));  // the end mark keeps its blank
  EXPECT_TRUE(order.RenameItem(1, "C"));
  order.MoveItem(0, 2);
  EXPECT_EQ(Texts(order), (std::vector<std::string>{"C", "A", " "}));
  // drops: on the entry just below, or of the end mark, change nothing; on
  // the end mark, the entry goes last
  auto over = [&](int i) {
    CRect r;
    order.GetItemRect(i, &r);
    CPoint p = r.CenterPoint();
    order.ClientToScreen(&p);
    return p;
  };
  order.Dropped(0, over(1));
  order.Dropped(2, over(0));
  EXPECT_TRUE(parent.moves.empty());
  order.Dropped(0, over(2));
  EXPECT_EQ(Texts(order), (std::vector<std::string>{"A", "C", " "}));
  EXPECT_EQ(parent.moves, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(order.GetCurSel(), 1);
  // Shift+Down on the last real entry only moves the selection
  off::Play({Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_SHIFT}});
  order.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  off::Play({Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_SHIFT}});
  EXPECT_EQ(Texts(order), (std::vector<std::string>{"A", "C", " "}));
  EXPECT_EQ(parent.moves.size(), 1u);
  EXPECT_EQ(order.GetCurSel(), 2);
  parent.DestroyWindow();
}

class WizardMiscTest : public ChartViewTest {
 protected:
  void SetUp() override {
    ChartViewTest::SetUp();
    auto* bg = new WKGraphBackground;
    chart_->AddComponent(bg);
    auto* d = AddDisplay(WKG_GT_VBAR, {{1, 2, 3}});
    d->SetRect(5, 15, 95, 95);
    title_ = new WKGraphTitle;
    title_->SetMeasurement(3);
    title_->SetRect(0, 0, 100, 12);
    title_->m_nFontStyle = 0x20;  // embossed
    chart_->AddComponent(title_);
  }
  INT_PTR Run(WKGWizSheet& sheet, std::function<void()> f) {
    INT_PTR result = -2;
    std::vector<Ev> all{Do([&] { result = sheet.DoModal(); }), Do(std::move(f))};
    off::Play(std::move(all));
    return result;
  }
  static void Click(CWnd& page, int id) { page.GetDlgItem(id)->SendMessage(BM_CLICK); }
  WKGraphTitle* title_ = nullptr;
};

TEST_F(WizardMiscTest, OrderListMovesAddsAndDeletesComponents) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  INT_PTR r = Run(sheet, [&] {
    ASSERT_EQ(sheet.GetPageCount(), 4);
    sheet.SetActivePage(&sheet.m_misc);
    CAdvancedPage& m = sheet.m_misc;
    WKGraph* g = sheet.GetWorkingGraph();
    EXPECT_EQ(Texts(m.m_order), (std::vector<std::string>{"Background_A", "Display_B", "Title_C", " "}));
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_misc"), {8, 40}));
    // "Move down" on the first: one place down
    m.m_order.SetCurSel(0);
    Click(m, IDC_WIZ_MOVE_DOWN);
    EXPECT_EQ(Kinds(g), (std::vector<int>{WKG_TYPE_DISPLAY, WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE}));
    EXPECT_EQ(m.m_order.GetCurSel(), 1);
    EXPECT_EQ(Texts(sheet.m_font.m_component), (std::vector<std::string>{"Display_B", "Background_A", "Title_C"}));
    // "Move down" on the last real component and "Move up" on the first do nothing
    m.m_order.SetCurSel(2);
    Click(m, IDC_WIZ_MOVE_DOWN);
    m.m_order.SetCurSel(0);
    Click(m, IDC_WIZ_MOVE_UP);
    EXPECT_EQ(Kinds(g), (std::vector<int>{WKG_TYPE_DISPLAY, WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE}));
    // "Move to end": before the blank entry
    Click(m, IDC_WIZ_MOVE_END);
    EXPECT_EQ(Kinds(g), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_TITLE, WKG_TYPE_DISPLAY}));
    EXPECT_EQ(m.m_order.GetCurSel(), 2);
    // Shift+Up on the order list moves the entry and the chart with it
    ::SetFocus(m.m_order.m_hWnd);
    std::vector<Ev> keys{Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_SHIFT},
                         Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_UP}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_UP},
                         Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_SHIFT}};
    off::Play(std::move(keys));
    EXPECT_EQ(Kinds(g), (std::vector<int>{WKG_TYPE_BACKGROUND, WKG_TYPE_DISPLAY, WKG_TYPE_TITLE}));
    EXPECT_EQ(m.m_order.GetCurSel(), 1);
    // "Add to Graph" "Legend", answered No then Yes
    m.m_add.SetCurSel(3);
    boxes.Queue(IDNO);
    Click(m, IDC_WIZ_ADD);
    EXPECT_EQ(g->GetComponentList()->GetCount(), 3);
    boxes.Queue(IDYES);
    Click(m, IDC_WIZ_ADD);
    ASSERT_EQ(g->GetComponentList()->GetCount(), 4);
    EXPECT_EQ(boxes.Last().call.text, "Add the following component to your graph?\nLegend");
    auto* legend = static_cast<WKGraphComponent*>(g->GetComponentList()->GetTail());
    EXPECT_EQ(legend->GetTypeId(), WKG_TYPE_LEGEND);
    EXPECT_EQ(legend->GetRect()->GetMeasurement(), 0);
    EXPECT_EQ(legend->GetRect()->m_dLeft, 10.0);
    EXPECT_EQ(Texts(m.m_order).back(), " ");
    EXPECT_EQ(Texts(m.m_order)[3], "Legend_D");
    // delete everything: the pages empty and go grey
    while (m.m_order.GetCount() > 1) {
      m.m_order.SetCurSel(0);
      boxes.Queue(IDYES);
      Click(m, IDC_WIZ_DELETE);
    }
    EXPECT_EQ(boxes.Log()[2].call.text, "Remove the following component from your graph?\nBackground_A");
    EXPECT_TRUE(g->GetComponentList()->IsEmpty());
    EXPECT_EQ(sheet.m_nCurrent, -1);
    EXPECT_EQ(sheet.m_main.m_component.GetCount(), 0);
    EXPECT_FALSE(sheet.m_font.GetDlgItem(IDC_WIZ_FONT_FACE)->IsWindowEnabled());
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(chart_->GetComponentList()->GetCount(), 3);  // the caller's chart is untouched
}

// In tag modes 2 and 3 each drawing appends the item captions to the chart
// and the next drawing deletes them: the lists and combos hold only the
// chart's own components, so that deleting every entry touches no freed one.
TEST_F(WizardMiscTest, TheCaptionsOfADrawingAreNeitherListedNorDeleted) {
  for (unsigned mode : {2u, 3u}) {
    CaptionItems(chart_, mode);
    Paint();
    ASSERT_GT(chart_->GetComponentList()->GetCount(), 3) << mode;  // the captions are there
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::MessageBoxAnswerer boxes;
    Run(sheet, [&] {
      sheet.SetActivePage(&sheet.m_misc);
      CAdvancedPage& m = sheet.m_misc;
      WKGraph* g = sheet.GetWorkingGraph();
      sheet.GetPreview()->Invalidate(FALSE);
      off::Pump();  // the preview draws the working chart once more
      EXPECT_EQ(Texts(m.m_order), (std::vector<std::string>{"Background_A", "Display_B", "Title_C", " "})) << mode;
      for (int i = 0; i + 1 < m.m_order.GetCount(); ++i)
        EXPECT_TRUE(InChart(g, (void*)m.m_order.GetItemData(i))) << mode << " " << i;
      for (WKGComboBox* combo : sheet.ComponentCombos()) {
        EXPECT_EQ(combo->GetCount(), 3) << mode;
        for (int i = 0; i < combo->GetCount(); ++i) EXPECT_TRUE(InChart(g, combo->GetItemDataPtr(i))) << mode;
      }
      while (m.m_order.GetCount() > 1) {
        m.m_order.SetCurSel(m.m_order.GetCount() - 2);
        boxes.Queue(IDYES);
        Click(m, IDC_WIZ_DELETE);
      }
      for (POSITION pos = g->GetComponentList()->GetHeadPosition(); pos;)
        EXPECT_TRUE(WKGraph::IsTemporaryComponent(static_cast<WKGraphComponent*>(g->GetComponentList()->GetNext(pos))));
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
  }
}

TEST_F(WizardMiscTest, FontPageAppliesAtOnceAndRenamingFollowsTheTypedName) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::CommonDialogHooks h;
  h.font = [](CHOOSEFONT& cf) {
    std::strcpy(cf.lpLogFont->lfFaceName, "Courier");
    cf.lpLogFont->lfWeight = 700;
    cf.lpLogFont->lfHeight = -24;  // 18 points on a 96-dpi screen
    cf.rgbColors = RGB(0, 0, 200);
    return TRUE;
  };
  qd::ScopedCommonDialogHooks user(h);
  qd::MessageBoxAnswerer boxes;
  INT_PTR r = Run(sheet, [&] {
    WKGraph* g = sheet.GetWorkingGraph();
    auto* title = static_cast<WKGraphTitle*>(g->GetComponentList()->GetTail());
    // the background: no font page
    EXPECT_FALSE(sheet.m_font.GetDlgItem(IDC_WIZ_FONT_FACE)->IsWindowEnabled());
    sheet.SetActivePage(&sheet.m_font);
    sheet.m_font.m_component.SetCurSel(2);
    sheet.m_font.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE),
                             (LPARAM)sheet.m_font.m_component.m_hWnd);
    EXPECT_TRUE(sheet.m_font.GetDlgItem(IDC_WIZ_FONT_FACE)->IsWindowEnabled());
    Click(sheet.m_font, IDC_WIZ_FONT_ITALIC);
    EXPECT_EQ(title->m_nFontStyle, 0x22u);  // applied at once; emboss kept
    sheet.m_font.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_FONT_CHOOSE, BN_CLICKED));
    EXPECT_EQ(title->GetFaceName(), CString("Courier"));
    EXPECT_EQ(title->m_nFontSize, 18);
    EXPECT_EQ(title->m_nFontStyle, 0x21u);
    EXPECT_EQ(title->GetTextColor(), RGB(0, 0, 200));
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_font"), {8, 40}));
    // a name typed into "Setting of:" renames the component everywhere
    sheet.SetActivePage(&sheet.m_main);
    sheet.m_main.SetDlgItemText(IDC_WIZ_COMPONENT, "Chart title");
    sheet.m_main.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_EDITCHANGE),
                             (LPARAM)sheet.m_main.m_component.m_hWnd);
    EXPECT_EQ(title->m_style.m_strName, CString("Chart title"));
    EXPECT_EQ(Texts(sheet.m_fill.m_component)[2], "Chart title");
    EXPECT_EQ(Texts(sheet.m_misc.m_order)[2], "Chart title");
    // a name that is listed already changes nothing
    sheet.m_main.SetDlgItemText(IDC_WIZ_COMPONENT, "display_b");
    sheet.m_main.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_EDITCHANGE),
                             (LPARAM)sheet.m_main.m_component.m_hWnd);
    EXPECT_EQ(title->m_style.m_strName, CString("Chart title"));
    // tool tips are registered for the pages' controls
    CString tip;
    sheet.m_toolTip.GetText(tip, sheet.m_main.GetDlgItem(IDC_WIZ_MEASURE));
    EXPECT_EQ(tip, CString("Change measurement"));
    // the close box asks; Yes keeps the wizard open, No closes it
    boxes.Queue(IDYES);
    sheet.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(::IsWindow(sheet.m_hWnd) && sheet.IsWindowVisible());
    EXPECT_EQ(boxes.Last().call.text, "Do you want to save your modifications?");
    boxes.Queue(IDNO);
    sheet.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  });
  EXPECT_EQ(r, IDCANCEL);
}

// The names the chart gives its temporary captions are not taken by a typed
// name: the next drawing would delete the component while the lists keep it.
TEST_F(WizardMiscTest, ReservedNamesAreNotTakenAndDeletingStaysSafe) {
  for (const char* reserved : {"_HV_TAG_BLOCK_", "_HV_TEMPORARY_TAG_OBJECT_"}) {
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::MessageBoxAnswerer boxes;
    Run(sheet, [&] {
      CMainPage& p = sheet.m_main;
      CAdvancedPage& m = sheet.m_misc;
      WKGraph* g = sheet.GetWorkingGraph();
      p.m_component.SetCurSel(1);
      p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
      auto* display = static_cast<WKGraphComponent*>(p.m_component.GetItemDataPtr(1));
      p.SetDlgItemText(IDC_WIZ_COMPONENT, reserved);
      p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_EDITCHANGE), (LPARAM)p.m_component.m_hWnd);
      EXPECT_EQ(display->m_style.m_strName, CString("Display_B")) << reserved;
      sheet.GetPreview()->Invalidate(FALSE);
      off::Pump();  // the preview draws the working chart
      EXPECT_EQ(g->GetComponentList()->GetCount(), 3) << reserved;
      EXPECT_TRUE(InChart(g, display)) << reserved;
      EXPECT_EQ(Texts(m.m_order), (std::vector<std::string>{"Background_A", "Display_B", "Title_C", " "})) << reserved;
      for (WKGComboBox* combo : sheet.ComponentCombos())
        EXPECT_EQ(Texts(*combo), (std::vector<std::string>{"Background_A", "Display_B", "Title_C"})) << reserved;
      sheet.SetActivePage(&m);
      while (m.m_order.GetCount() > 1) {
        m.m_order.SetCurSel(m.m_order.GetCount() - 2);
        boxes.Queue(IDYES);
        Click(m, IDC_WIZ_DELETE);
      }
      EXPECT_EQ(g->GetComponentList()->GetCount(), 0) << reserved;
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
  }
}

// Each chart type of the general page's combo holds its item: freeing one
// keeps the others in place; the page frees them all when its window goes.
TEST_F(WizardMiscTest, ChartTypeItemsAreFreedOneByOne) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    const int n = p.m_chartType.GetCount();
    ASSERT_GT(n, 3);
    auto item = [&](int i) { return reinterpret_cast<const GraphTypeItem*>(p.m_chartType.GetItemData(i)); };
    const GraphTypeItem* third = item(2);
    const unsigned code = third->m_nCode;
    CString second;
    p.m_chartType.GetLBText(1, second);
    const GraphTypeItem* gone = item(1);
    p.m_chartType.DeleteString(1);
    p.DeleteGraphTypeItem(gone);
    EXPECT_EQ(p.m_chartType.FindStringExact(-1, second), -1);
    EXPECT_EQ(item(1), third);
    EXPECT_EQ(item(1)->m_nCode, code);
    EXPECT_EQ(p.m_graphTypes.size(), (size_t)n - 1);
    p.DeleteGraphTypeItem(nullptr);  // none: nothing
    EXPECT_EQ(p.m_graphTypes.size(), (size_t)n - 1);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_TRUE(sheet.m_main.m_graphTypes.empty());
}

TEST_F(WizardMiscTest, GeneralPageShowsOneFormPerKindAndWritesItsFields) {
  auto* legend = new WKGraphLegend;
  legend->m_style.m_dItemSize = 7;  // columns
  legend->m_style.m_dDepth = 8;     // rows
  chart_->AddComponent(legend);
  auto* panel = new WKGTextPanel;
  panel->SetShowTitle(0);
  chart_->AddComponent(panel);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  INT_PTR r = Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    WKGraph* g = sheet.GetWorkingGraph();
    auto select = [&](int i) {
      p.m_component.SetCurSel(i);
      p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
    };
    auto visible = [&](int id) { return p.GetDlgItem(id) && p.GetDlgItem(id)->IsWindowVisible(); };
    auto* l = static_cast<WKGraphLegend*>(g->FindComponent(0, WKG_TYPE_LEGEND));
    ASSERT_TRUE(l);
    // rectangle sides left empty or negative are automatic (-1)
    select(0);
    p.SetDlgItemText(IDC_WIZ_LEFT, "");
    p.SetDlgItemText(IDC_WIZ_TOP, "-7");
    p.SetDlgItemText(IDC_WIZ_RIGHT, "50");
    sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
    auto* bg = static_cast<WKGraphComponent*>(g->GetComponentList()->GetHead());
    EXPECT_EQ(bg->GetRect()->m_dLeft, -1.0);
    EXPECT_EQ(bg->GetRect()->m_dTop, -1.0);
    EXPECT_EQ(bg->GetRect()->m_dRight, 50.0);
    EXPECT_EQ(p.GetDlgItemInt(IDC_WIZ_LEFT, nullptr, TRUE), (UINT)-1);
    // a title: only its text where the scope was
    select(2);
    EXPECT_TRUE(visible(IDC_WIZ_TITLE_TEXT));
    EXPECT_FALSE(visible(IDC_WIZ_MINI));
    EXPECT_FALSE(visible(IDC_WIZ_CHART));
    // a legend: its form and the scope; a negative key size becomes 5, and
    // with "Rect Lock" off rows and columns are left alone
    select(3);
    EXPECT_TRUE(visible(IDC_WIZ_LEGEND_STYLE));
    EXPECT_TRUE(visible(IDC_WIZ_MINI));
    EXPECT_FALSE(visible(IDC_WIZ_TITLE_TEXT));
    EXPECT_FALSE(p.GetDlgItem(IDC_WIZ_ROWS)->IsWindowEnabled());
    p.SetDlgItemText(IDC_WIZ_KEY_SIZE, "-4");
    p.SetDlgItemText(IDC_WIZ_ROWS, "2");
    sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
    EXPECT_EQ(l->m_dKeySize, 5.0);
    EXPECT_EQ(p.GetDlgItemInt(IDC_WIZ_KEY_SIZE), 5u);
    EXPECT_EQ(l->m_style.m_dDepth, 8.0);
    p.GetDlgItem(IDC_WIZ_RECT_LOCK)->SendMessage(BM_CLICK);  // applied at once
    EXPECT_TRUE(p.GetDlgItem(IDC_WIZ_ROWS)->IsWindowEnabled());
    EXPECT_EQ(l->m_style.m_dDepth, 2.0);
    EXPECT_NE(l->m_style.m_nOptions & 2u, 0u);
    // a text panel without a title: the title's controls are hidden
    select(4);
    EXPECT_TRUE(visible(IDC_WIZ_PANEL_BODY));
    EXPECT_FALSE(visible(IDC_WIZ_PANEL_TITLE));
    p.SetDlgItemText(IDC_WIZ_PANEL_BODY, "Spikes per trial");
    p.GetDlgItem(IDC_WIZ_USE_TITLE)->SendMessage(BM_CLICK);
    EXPECT_TRUE(visible(IDC_WIZ_PANEL_TITLE));
    auto* tp = static_cast<WKGTextPanel*>(g->GetComponentList()->GetTail());
    EXPECT_EQ(tp->GetShowTitle(), 1);
    EXPECT_EQ(tp->GetBodyText(1), CString("Spikes per trial"));
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_panel"), {8, 40}));
    // a bubble display shows "Whole object inside" only without "Use max size"
    select(1);
    p.m_chartType.SetCurSel(p.m_chartType.FindStringExact(-1, "Bubble Radius"));
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_CHART, CBN_SELCHANGE), (LPARAM)p.m_chartType.m_hWnd);
    EXPECT_TRUE(visible(IDC_WIZ_WHOLE_INSIDE));
    p.GetDlgItem(IDC_WIZ_USE_MAX)->SendMessage(BM_CLICK);
    EXPECT_FALSE(visible(IDC_WIZ_WHOLE_INSIDE));
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(WizardMiscTest, FormsKeepTypedTextsWhileHiddenAndReportUnknownClasses) {
  CDialog page;
  ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CGenDialog form(IDD_WIZ_FORM_TITLE, -1, &page);
  ASSERT_TRUE(form.Show(TRUE));
  ASSERT_TRUE(page.GetDlgItem(IDC_WIZ_TITLE_TEXT));
  page.SetDlgItemText(IDC_WIZ_TITLE_TEXT, "typed");
  form.Show(FALSE);
  EXPECT_FALSE(page.GetDlgItem(IDC_WIZ_TITLE_TEXT)->IsWindowVisible());
  page.SetDlgItemText(IDC_WIZ_TITLE_TEXT, "");
  form.Show(TRUE);
  CString t;
  page.GetDlgItemText(IDC_WIZ_TITLE_TEXT, t);
  EXPECT_STREQ(t, "typed");
  // a control of a class nobody registered: reported, the others created
  CGenDialog bad(IDD_WIZ_FORM_TITLE, -1, &page);
  ASSERT_TRUE(bad.LoadTemplate());
  static_cast<CGenControl*>(bad.m_controls.GetHead())->className = "NoSuchClass";
  qd::MessageBoxAnswerer boxes;
  EXPECT_TRUE(bad.CreateControls());
  EXPECT_EQ(boxes.Last().call.text, "Can't create control: NoSuchClass\n");
  EXPECT_EQ(static_cast<CGenControl*>(bad.m_controls.GetHead())->hWnd, nullptr);
  EXPECT_NE(static_cast<CGenControl*>(bad.m_controls.GetTail())->hWnd, nullptr);
  page.DestroyWindow();
}

TEST_F(WizardMiscTest, FillKindsWaitForTheirNameAndPanelsFillTheirTitle) {
  auto* panel = new WKGTextPanel;
  panel->SetShowTitle(0);
  chart_->AddComponent(panel);
  const std::string bmp = temp_dir() + "/fill.bmp";
  { std::ofstream(bmp) << "x"; }
  qd::CommonDialogHooks h;
  h.file = [&](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
    qd::FileDialogChoice c;
    c.paths.push_back(bmp);
    return c;
  };
  qd::ScopedCommonDialogHooks user(h);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  INT_PTR r = Run(sheet, [&] {
    CFillStyle& f = sheet.m_fill;
    WKGraph* g = sheet.GetWorkingGraph();
    auto* bg = static_cast<WKGraphComponent*>(g->GetComponentList()->GetHead());
    sheet.SetActivePage(&f);
    // "Angle" applies at once; "Resource" clears the name and waits
    Click(f, IDC_WIZ_FILL_ANGLE);
    EXPECT_EQ(bg->m_style.m_nComponentStyle & 0xF00, 0x400u);
    EXPECT_TRUE(f.GetDlgItem(IDC_WIZ_FILL_ANGLEVALUE)->IsWindowEnabled());
    Click(f, IDC_WIZ_FILL_RES);
    EXPECT_EQ(bg->m_style.m_nComponentStyle & 0xF00, 0x400u);
    CString caption;
    f.GetDlgItemText(IDC_WIZ_FILE_NAME, caption);
    EXPECT_STREQ(caption, "Res Name");
    f.SetDlgItemText(IDC_WIZ_FILL_NAME, "LOGO");
    sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
    EXPECT_EQ(bg->m_style.m_nComponentStyle & 0xF00, 0x500u);
    EXPECT_EQ(bg->m_style.m_strImage, CString("LOGO"));
    // "Image" waits for the file; the file's path is applied
    Click(f, IDC_WIZ_FILL_IMAGE);
    EXPECT_EQ(bg->m_style.m_nComponentStyle & 0xF00, 0x500u);
    Click(f, IDC_WIZ_FILE_NAME);
    EXPECT_EQ(bg->m_style.m_nComponentStyle & 0xF00, 0x600u);
    EXPECT_EQ(bg->m_style.m_strImage, CString(bmp.c_str()));
    // a text panel without a title: part Title loads and shows nothing new
    f.m_component.SetCurSel(3);
    f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)f.m_component.m_hWnd);
    EXPECT_TRUE(f.GetDlgItem(IDC_WIZ_FILL_PART_TITLE)->IsWindowVisible());
    Click(f, IDC_WIZ_FILL_PART_TITLE);
    EXPECT_EQ(f.m_nPart, 0);
    Click(f, IDC_WIZ_FILL_SOLID);
    auto* tp = static_cast<WKGTextPanel*>(g->GetComponentList()->GetTail());
    EXPECT_EQ(tp->GetTitleStyle()->m_nComponentStyle & 0xF00, 0x100u);  // the title's own style
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(WizardMiscTest, AScalesFontNeverKeepsAutomaticSize) {
  chart_->AddComponent(new WKGDecimalScale);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  INT_PTR r = Run(sheet, [&] {
    WKGraph* g = sheet.GetWorkingGraph();
    auto* scale = dynamic_cast<WKGDecimalScale*>(static_cast<CObject*>(g->GetComponentList()->GetTail()));
    ASSERT_TRUE(scale);
    sheet.SetActivePage(&sheet.m_font);
    sheet.m_font.m_component.SetCurSel(3);
    sheet.m_font.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE),
                             (LPARAM)sheet.m_font.m_component.m_hWnd);
    sheet.m_font.SetDlgItemText(IDC_WIZ_FONT_SIZE, "15");
    Click(sheet.m_font, IDC_WIZ_FONT_AUTOSIZE);
    Click(sheet.m_font, IDC_WIZ_FONT_BOLD);
    EXPECT_EQ(scale->m_nFontStyle & 0x1F, 0x01u);  // bold, no automatic size
    EXPECT_EQ(scale->m_nFontSize, 15);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

// The chart-type combo holds a code and an axis-list keyword per entry; a
// candle or high-low type asks whether the data suit it, and No takes the
// line-only step chart instead.  The caption cycles through the five hints.
TEST_F(WizardMiscTest, ChartTypesCarryTheirAxisListsAndAskBeforeCandles) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  INT_PTR r = Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    WKGraph* g = sheet.GetWorkingGraph();
    auto* d = static_cast<WKGraphComponent*>(g->FindComponent(0, WKG_TYPE_DISPLAY));
    ASSERT_TRUE(d);
    p.m_component.SetCurSel(1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
    // the display's own type is selected, its item carrying code and keyword
    const GraphTypeItem* item = p.SelectedGraphType();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_nCode, 0x30000u);
    EXPECT_EQ(item->m_strKeyword, CString("VBAR"));
    EXPECT_GT(p.m_axis.GetCount(), 0);
    auto choose = [&](const char* type) {
      p.m_chartType.SetCurSel(p.m_chartType.FindStringExact(-1, type));
      p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_CHART, CBN_SELCHANGE), (LPARAM)p.m_chartType.m_hWnd);
    };
    struct Case {
      const char* type;
      int answer;
      UINT question;
      unsigned expected;
    } cases[] = {
        {"Candle chart style", IDNO, 53605, 0x240000},  // not suited: the line-only step chart
        {"Candle chart style", IDYES, 53605, 0x1c0000},
        {"Shaded candle chart", 0, 0, 0x2e0000},  // a candle already: no question
        {"Hi Lo Open Close", IDNO, 53606, 0x240000},
        {"Hi Lo Open Close", IDYES, 53606, 0x1d0000},
        {"Hi Lo Open Close", 0, 0, 0x1d0000},  // the same type again: no question
    };
    for (const Case& c : cases) {
      size_t asked = boxes.Count();
      if (c.question) boxes.Queue(c.answer);
      choose(c.type);
      ASSERT_EQ(boxes.Count(), asked + (c.question ? 1 : 0)) << c.type;
      if (c.question) {
        EXPECT_EQ(boxes.Last().call.text, std::string(WKGLoadString(c.question))) << c.type;
      }
      EXPECT_EQ(d->m_style.m_nDataStyle & 0xFF0000u, c.expected) << c.type;
      ASSERT_TRUE(p.SelectedGraphType()) << c.type;
      EXPECT_EQ(p.SelectedGraphType()->m_nCode, c.expected) << c.type;
    }
    // the caption's hints, one per tick, round after the fifth
    CString first, sixth;
    for (int k = 0; k < 6; ++k) {
      sheet.SendMessage(WM_TIMER, 101);
      if (k == 0) sheet.GetWindowText(first);
      if (k == 5) sheet.GetWindowText(sixth);
    }
    EXPECT_EQ(first.Left(14), CString("Chart Wizard: "));
    EXPECT_EQ(first, sixth);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

// A vector type names the line ends of the items of each whole block of four
// groups; a group of the block shorter than its first group leaves the
// chart's stand-in for missing items as it was.
TEST_F(WizardMiscTest, VectorTypesNameTheLineEndsOfWholeBlocksOfGroups) {
  for (int g = 0; g < 5; ++g)
    for (int i = 0; i < (g == 2 ? 1 : 3); ++i) chart_->SetValue(i, g, i + g);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  INT_PTR r = Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    WKGraph* g = sheet.GetWorkingGraph();
    p.m_component.SetCurSel(1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
    p.m_chartType.SetCurSel(p.m_chartType.FindStringExact(-1, "Vector - anchor at tail"));
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_CHART, CBN_SELCHANGE), (LPARAM)p.m_chartType.m_hWnd);
    auto name = [&](int i, int group) { return std::string(g->GetDataItem(i, group)->GetStyle()->m_strName); };
    for (int group : {0, 1, 3}) EXPECT_EQ(name(2, group), "TAILA|ARROWA") << group;
    EXPECT_EQ(name(0, 2), "TAILA|ARROWA");
    EXPECT_EQ(name(0, 4), "");  // no whole block
    EXPECT_EQ(name(2, 2), "") << "the stand-in for a missing item";
    EXPECT_EQ(name(7, 0), "");
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

// The close box asks whether to save: Yes keeps the wizard open, No closes it
// as cancelled.
TEST_F(WizardMiscTest, TheCloseBoxAsksBeforeClosing) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  bool openAfterYes = false, closingAfterNo = false;
  INT_PTR r = Run(sheet, [&] {
    boxes.Queue(IDYES);
    sheet.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().call.text, std::string(WKGLoadString(53604)));
    openAfterYes = ::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd);
    boxes.Queue(IDNO);
    sheet.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(boxes.Count(), 2u);
    closingAfterNo = !::IsWindow(sheet.m_hWnd) || !::IsWindowVisible(sheet.m_hWnd) || sheet.ContinueModal() == FALSE;
    if (!closingAfterNo) sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_TRUE(openAfterYes);
  EXPECT_TRUE(closingAfterNo);
  EXPECT_EQ(r, IDCANCEL);
}

// A legend of the default style holds 10000000 rows and columns.  Once it
// has been shown on the General page (already in the chart, or added on
// the Misc page), Apply and OK still take the edits and close the wizard;
// the counts stay the legend's until "Rect Lock" gives it counts of its own.
TEST_F(WizardMiscTest, ALegendOfTheDefaultStyleLetsApplyAndOkClose) {
  for (bool added : {false, true}) {
    if (!added) chart_->AddComponent(new WKGraphLegend);
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::MessageBoxAnswerer boxes;
    bool closed = false;
    double rowsAfterApply = 0;
    INT_PTR r = Run(sheet, [&] {
      WKGraph* g = sheet.GetWorkingGraph();
      if (added) {
        sheet.SetActivePage(&sheet.m_misc);
        sheet.m_misc.m_add.SetCurSel(3);  // "Legend"
        boxes.Queue(IDYES);
        Click(sheet.m_misc, IDC_WIZ_ADD);
      }
      auto* l = dynamic_cast<WKGraphLegend*>(g->FindComponent(0, WKG_TYPE_LEGEND));
      ASSERT_TRUE(l);
      ASSERT_EQ(l->m_style.m_dDepth, 10000000.0);
      sheet.SetActivePage(&sheet.m_main);
      CMainPage& p = sheet.m_main;
      p.m_component.SetCurSel(p.m_component.GetCount() - 1);
      p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
      ASSERT_TRUE(p.GetDlgItem(IDC_WIZ_ROWS)->IsWindowVisible());
      p.SetDlgItemText(IDC_WIZ_KEY_SIZE, "12");
      sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
      rowsAfterApply = l->m_style.m_dDepth;
      EXPECT_EQ(l->m_dKeySize, 12.0) << "the edits are taken";
      if (!added) {
        // counts of the user's own, however large, are taken and drawn
        p.GetDlgItem(IDC_WIZ_RECT_LOCK)->SendMessage(BM_CLICK);
        p.SetDlgItemText(IDC_WIZ_ROWS, "2000000000");
        p.SetDlgItemText(IDC_WIZ_COLUMNS, "2000000000");
        sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
        EXPECT_EQ(l->m_style.m_dDepth, 2e9);
        sheet.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      }
      sheet.SendMessage(WM_COMMAND, IDOK);
      closed = !::IsWindow(sheet.m_hWnd) || !::IsWindowVisible(sheet.m_hWnd) || sheet.ContinueModal() == FALSE;
      if (!closed) sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(boxes.Count(), added ? 1u : 0u) << "no complaint about the legend's counts";
    EXPECT_TRUE(closed) << (added ? "added" : "in the chart");
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(rowsAfterApply, 10000000.0);
    ASSERT_TRUE(sheet.ApplyToGraph(0));
    auto* l = dynamic_cast<WKGraphLegend*>(chart_->FindComponent(0, WKG_TYPE_LEGEND));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->m_dKeySize, 12.0);
    EXPECT_EQ(l->m_style.m_dItemSize, added ? 10000000.0 : 2e9);
    Paint();
    TearDown();
    SetUp();
  }
}

// Every value the pages load from a component is taken back by OK: a
// legend's key size far beyond the screen, an angled shade of 450 degrees, a
// title font of 1200 points, a rectangle side of 150000 pixels and a
// display's default maximum object size of 10000000 with "Use max size" keep
// no page open and reach the chart unchanged, which then draws.  The
// component is shown, then another one, as a user leaves a page whose fields
// then hide.  No page checks a range of its own: a grid width of 5000 typed
// on the Misc page is taken too.
TEST_F(WizardMiscTest, EveryValueThePagesLoadIsTakenBack) {
  auto* display = static_cast<WKGraphComponent*>(chart_->FindComponent(0, WKG_TYPE_DISPLAY));
  ASSERT_TRUE(display);
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int component;  // its place in the "Setting of:" combo
    std::function<double()> value;
    double want;
  };
  WKGraphLegend* legend = nullptr;
  auto background = [&] { return static_cast<WKGraphComponent*>(chart_->GetComponentList()->GetHead()); };
  const Case cases[] = {
      {"a key size of 2000000000",
       [&] {
         legend = new WKGraphLegend;
         legend->SetKeySize(2000000000);
         chart_->AddComponent(legend);
       },
       3, [&] { return static_cast<WKGraphLegend*>(chart_->FindComponent(0, WKG_TYPE_LEGEND))->m_dKeySize; },
       2000000000},
      {"a shade angle of 450",
       [&] {
         background()->m_style.m_nComponentStyle = (background()->m_style.m_nComponentStyle & ~0xF00u) | 0x400u;
         background()->m_style.m_dShadeAngle = 450;
       },
       // the chart keeps an angle within a turn: 450 comes back as the same 90
       0, [&] { return background()->m_style.m_dShadeAngle; }, 90},
      {"a font of 1200 points", [&] { title_->SetFontSize(1200); }, 2,
       [&] { return double(static_cast<WKGraphTitle*>(chart_->FindComponent(0, WKG_TYPE_TITLE))->GetFontSize()); },
       1200},
      {"a side of 150000 pixels",
       [&] {
         title_->SetMeasurement(0);
         title_->SetRect(0, 0, 150000, 12);
       },
       2, [&] { return static_cast<WKGraphComponent*>(chart_->FindComponent(0, WKG_TYPE_TITLE))->GetRect()->m_dRight; },
       150000},
      {"the default maximum size with Use max size",
       [&] {
         display->m_style.m_nOptions |= 1u << 30;
         display->m_style.m_dItemSize = 10000000;
       },
       1,
       [&] { return static_cast<WKGraphComponent*>(chart_->FindComponent(0, WKG_TYPE_DISPLAY))->m_style.m_dItemSize; },
       10000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::MessageBoxAnswerer boxes;
    bool closed = false;
    INT_PTR r = Run(sheet, [&] {
      CMainPage& p = sheet.m_main;
      for (int i : {c.component, c.component == 0 ? 1 : 0}) {
        p.m_component.SetCurSel(i);
        p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
      }
      for (CPropertyPage* page :
           {static_cast<CPropertyPage*>(&sheet.m_fill), static_cast<CPropertyPage*>(&sheet.m_font),
            static_cast<CPropertyPage*>(&sheet.m_main)})
        sheet.SetActivePage(page);
      sheet.SendMessage(WM_COMMAND, IDOK);
      closed = !::IsWindow(sheet.m_hWnd) || !::IsWindowVisible(sheet.m_hWnd) || sheet.ContinueModal() == FALSE;
      if (!closed) sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().call.text : std::string());
    ASSERT_TRUE(sheet.ApplyToGraph(0));
    EXPECT_EQ(c.value(), c.want);
    title_ = static_cast<WKGraphTitle*>(chart_->FindComponent(0, WKG_TYPE_TITLE));
    display = chart_->FindComponent(0, WKG_TYPE_DISPLAY);
  }
  Paint();
  // The Misc page's grid width takes any width the user types.
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  INT_PTR r = Run(sheet, [&] {
    sheet.SetActivePage(&sheet.m_misc);
    sheet.m_misc.SetDlgItemText(IDC_WIZ_GRID_WIDTH, "5000");
    sheet.SendMessage(WM_COMMAND, IDOK);
    if (::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd) && sheet.ContinueModal())
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().call.text : std::string());
  EXPECT_EQ(sheet.m_misc.m_nGridWidth, 5000);
}

namespace {
// Every value of the chart's components a wizard page reads or writes, one
// line per component in list order, and the title text (not the flag of a
// picture read, which drawing sets).
std::string StoredValues(WKGraph* g) {
  std::ostringstream o;
  o.precision(17);
  auto style = [&](const WKGraphStyle& s) {
    o << std::hex << " style " << s.m_nComponentStyle << ' ' << s.m_nDataStyle << ' ' << s.m_nOptions << ' '
      << (s.m_nFlags & ~0x01000000u) << ' ' << s.m_nObjectStyle << ' ' << s.m_crFill << ' ' << s.m_crFill2 << std::dec
      << " angle " << s.m_dShadeAngle << " depth " << s.m_dDepth << " item " << s.m_dItemSize << " image '"
      << s.m_strImage << "'";
  };
  CObList* list = g->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    const WKGraphRect& r = *c->GetRect();
    const WKGScope s = c->GetScope();
    o << c->m_style.m_strName << " unit " << r.m_nMeasurement << " rect " << r.m_dLeft << ' ' << r.m_dTop << ' '
      << r.m_dRight << ' ' << r.m_dBottom << " margins " << c->m_dMarginX << ' ' << c->m_dMarginY << " mark "
      << c->m_dMarkSize << " scope " << s.firstIndex << ' ' << s.lastIndex << ' ' << s.firstGroup << ' ' << s.lastGroup;
    style(c->m_style);
    auto* t = dynamic_cast<WKGraphTitle*>(c);
    if (t && !dynamic_cast<WKGTextPanel*>(c))  // a panel draws in the font of each part
      o << " font " << std::hex << t->m_crText << ' ' << t->m_nFontStyle << std::dec << ' ' << t->m_nFontSize << " '"
        << t->m_strFace << "' " << t->m_nJustification;
    if (auto* l = dynamic_cast<WKGraphLegend*>(c)) o << " key " << l->m_dKeySize;
    if (auto* p = dynamic_cast<WKGTextPanel*>(c)) {
      o << " panel " << p->GetShowTitle() << ' ' << p->GetTitlePosition() << ' ' << p->GetBodyResize() << " title '"
        << p->GetTitleText(1) << "' " << std::hex << p->GetTitleColor() << ' ' << p->GetTitleStyleBits() << std::dec
        << ' ' << p->GetTitleSize() << " '" << p->GetTitleFace() << "' " << p->GetTitleJustification() << " body '"
        << p->GetBodyText(1) << "' " << std::hex << p->GetBodyColor() << ' ' << p->GetBodyStyleBits() << std::dec << ' '
        << p->GetBodySize() << " '" << p->GetBodyFace() << "' " << p->GetBodyJustification() << " title";
      style(*p->GetTitleStyle());
    }
    o << '\n';
  }
  CString title;
  g->GetDataSetAnnotation(&title, 1);
  o << "title text '" << title << "'\n";
  return o.str();
}

// What the font page shows of a component with a font (every kind but the
// background) where that is not the component's own face and colour (a
// text panel's body); empty where it is.  A label block (not a scale) is
// one the page does not edit: it shows nothing of it and takes no edit.
std::string FontShown(CFontStyle& page, void* component) {
  auto* c = static_cast<WKGraphComponent*>(component);
  auto* t = dynamic_cast<WKGraphTitle*>(c);
  if (!t) return "";
  if (c->GetTypeId() == WKG_TYPE_LABELBLOCK)
    return page.GetDlgItem(IDC_WIZ_FONT_FACE)->IsWindowEnabled()
               ? std::string(c->m_style.m_strName) + " (a label block) enables the font page\n"
               : "";
  auto* panel = dynamic_cast<WKGTextPanel*>(c);
  const CString face = panel ? panel->GetBodyFace() : t->GetFaceName();
  const COLORREF colour = panel ? panel->GetBodyColor() : t->GetTextColor();
  CString shown;
  page.GetDlgItemText(IDC_WIZ_FONT_FACE, shown);
  if (page.GetDlgItem(IDC_WIZ_FONT_FACE)->IsWindowEnabled() && shown == face && page.m_swatchText.m_crColor == colour)
    return "";
  std::ostringstream o;
  o << c->m_style.m_strName << " (kind " << c->GetTypeId() << ") shows '" << shown << "' " << std::hex
    << page.m_swatchText.m_crColor << " for '" << face << "' " << colour << '\n';
  return o.str();
}

// A number with a fraction of thousandths in [lo, hi].
double Fraction(double lo, double hi) {
  return *rc::gen::inRange<int>((int)(lo * 1000), (int)(hi * 1000) + 1) / 1000.0;
}

template <class T>
T OneOf(std::initializer_list<T> values) {
  return *rc::gen::elementOf(std::vector<T>(values));
}

// A component of a kind the wizard configures, with generated values in
// every field a page shows.
WKGraphComponent* GeneratedComponent(int n) {
  enum { kBackground, kDisplay, kTitle, kLegend, kLabel, kPanel, kScale, kOther, kKinds };
  const int kind = *rc::gen::inRange(0, (int)kKinds);
  WKGraphComponent* c = nullptr;
  switch (kind) {
    case kBackground: c = new WKGraphBackground; break;
    case kDisplay: {
      auto* d = new WKGraphDisplay;
      // lines, pies, histograms, isometric bars and pies, candles, steps,
      // bubbles, vectors
      d->SetGraphType(OneOf<unsigned>({WKG_GT_VBAR, 0x01, 0x04, 0x05, 0x09, 0x0d, 0x1c, 0x24, 0x29, 0x2b}));
      d->SetAxisType(OneOf<unsigned>({0x00, WKG_AX_AUTOMATIC, WKG_AX_CLASSIC, 0x0c}));
      c = d;
      break;
    }
    case kTitle: c = new WKGraphTitle; break;
    case kLegend: c = new WKGraphLegend; break;
    case kLabel: c = new WKGraphLabel; break;
    case kPanel: c = new WKGTextPanel; break;
    case kScale: c = new WKGDecimalScale; break;
    default:  // the kinds the wizard lists and edits on its General and Fill pages only
      switch (*rc::gen::inRange(0, 10)) {
        case 0: c = WKGCompoundDisplay::BuildDefault(WKG_GT_VBAR, WKG_AX_AUTOMATIC); break;
        case 1: c = new WKGLogScale; break;
        case 2: c = new WKGIndexScale; break;
        case 3: c = new WKGGroupScale; break;
        case 4: c = new WKGDateScale; break;
        case 5: c = new WKGGridLines; break;
        case 6: c = new WKGTickMarks; break;
        case 7: c = new WKGDataWatcher; break;
        case 8: c = new WKGraphLabelBlock; break;
        default: c = new WKGAxisManager; break;
      }
  }
  c->m_style.m_strName.Format("Component %d", n);
  const int unit = *rc::gen::inRange(0, 4);
  c->SetMeasurement(unit);
  const double extent[] = {400, 110, 4.5, 100};
  // automatic, a fraction, or a value only a damaged file holds
  auto side = [&] {
    switch (*rc::gen::inRange(0, 12)) {
      case 0:
      case 1: return -1.0;
      case 2: return OneOf<double>({1e300, -1e300, 1e-300, -0.5, std::nan(""), INFINITY});
      default: return Fraction(0, extent[unit]);
    }
  };
  const double l = side(), t = side(), r = side(), b = side();
  c->SetRect(l, t, r, b);
  c->m_dMarginX = Fraction(0, 20);
  c->m_dMarginY = Fraction(0, 20);
  c->m_dMarkSize = Fraction(0.5, 30);  // a label's and a scale's font size outside pixels
  // Bubbles, vectors and candles draw four groups (the data's): their
  // scope is the whole data.
  const unsigned type = c->m_style.m_nDataStyle & 0xFF0000;
  const bool whole = kind == kDisplay && (type == 0x1c0000 || type >= 0x290000);
  const int low = whole ? -1 : -3, high = whole ? -1 : 10;
  c->SetScope(*rc::gen::inRange(low, high + 1), *rc::gen::inRange(low, high + 1), *rc::gen::inRange(low, high + 1),
              *rc::gen::inRange(low, high + 1));
  auto styleOf = [](WKGraphStyle& s) {
    // border, shadow (4-7 beyond the listed ones too), fill kind (7-15 none
    // the page names), stretch
    s.m_nComponentStyle = *rc::gen::inRange(0u, 0x1000u) | (*rc::gen::arbitrary<bool>() ? 0x80000000u : 0u);
    s.m_crFill = *rc::gen::inRange(0u, 0x1000000u);
    s.m_crFill2 = *rc::gen::inRange(0u, 0x1000000u);
    s.m_dShadeAngle = Fraction(-359, 359);
  };
  styleOf(c->m_style);
  c->m_style.m_nOptions = *rc::gen::arbitrary<unsigned>() & 0x4001F80Au;
  c->m_style.m_nFlags = (*rc::gen::arbitrary<unsigned>() & 0x0A000000u) | *rc::gen::inRange(0u, 8u);
  c->m_style.m_nObjectStyle = (c->m_style.m_nObjectStyle & ~0xF000u) | (*rc::gen::inRange(0u, 8u) << 12);
  c->m_style.m_dItemSize = OneOf<double>({10000000.0, Fraction(1, 200)});  // max size, columns
  c->m_style.m_dDepth = OneOf<double>({10000000.0, Fraction(1, 9)});       // rows
  if (auto* title = dynamic_cast<WKGraphTitle*>(c)) {
    title->m_crText = *rc::gen::inRange(0u, 0x1000000u);
    title->m_nFontStyle = *rc::gen::inRange(0u, 0x100u);  // automatic size too
    title->m_nFontSize = *rc::gen::inRange(4, 60);
    title->m_strFace = OneOf<const char*>({"Arial", "DejaVu Serif", "DejaVu Sans Mono"});
    title->m_nJustification = *rc::gen::inRange(0, 4);
  }
  if (auto* legend = dynamic_cast<WKGraphLegend*>(c))
    legend->SetKeySize(OneOf<double>({legend->m_dKeySize, Fraction(0, 30), std::nan("")}));  // the unit's own too
  if (auto* panel = dynamic_cast<WKGTextPanel*>(c)) {
    panel->SetShowTitle(*rc::gen::inRange(0, 2));
    panel->SetTitlePosition(*rc::gen::inRange(0, 4));
    panel->SetBodyResize(*rc::gen::inRange(0, 2));
    panel->SetTitleText(1, OneOf<const char*>({"", "Units", "Spikes/s"}));
    panel->SetBodyText(1, OneOf<const char*>({"", "Trial 1", "Trials\r\nall units", "Trials\nall units"}));
    panel->SetTitleColor(*rc::gen::inRange(0u, 0x1000000u));
    panel->SetBodyColor(*rc::gen::inRange(0u, 0x1000000u));
    panel->SetTitleStyleBits(*rc::gen::inRange(0u, 0x100u));
    panel->SetBodyStyleBits(*rc::gen::inRange(0u, 0x100u));
    panel->SetTitleSize(*rc::gen::inRange(4, 60));
    panel->SetBodySize(*rc::gen::inRange(4, 60));
    panel->SetTitleFace(OneOf<const char*>({"Arial", "DejaVu Serif"}));
    panel->SetBodyFace(OneOf<const char*>({"Arial", "DejaVu Sans Mono"}));
    panel->SetTitleJustification(*rc::gen::inRange(0, 4));
    panel->SetBodyJustification(*rc::gen::inRange(0, 4));
    styleOf(*panel->GetTitleStyle());
  }
  return c;
}

// Properties run on the suite's fixed seed, with the cases each asks for.
using quilex::testing::CheckProperty;
}  // namespace

// OK without edits changes no stored value: for components of every kind
// the wizard configures, with fractions in every unit (rectangles, key and
// maximum sizes, margins, mark sizes, fill angles), fonts with and without
// automatic size and values no control lists, each component is loaded on
// every page (both parts of a text panel) and applied as it was, and OK is
// pressed on a page and component drawn too: the working chart holds what it
// held when the wizard had drawn it (drawing itself fits a legend's scope to
// its display), and ApplyToGraph gives the caller's chart just that.
TEST_F(WizardMiscTest, OkWithoutEditsChangesNoStoredValue) {
  for (int g = 0; g < 4; ++g)  // data for every graph type generated (vectors and candles take four groups)
    for (int i = 0; i < 3; ++i) chart_->SetValue(i, g, 10 + 3 * i + g);
  CheckProperty(
      12,
      [&] {
        chart_->RemoveAllComponents();
        const int n = *rc::gen::inRange(1, 6);
        for (int i = 0; i < n; ++i) chart_->AddComponent(GeneratedComponent(i));
        chart_->SetDataSetAnnotation(OneOf<const char*>({"", "Unit 4", "Rates"}), 1);
        const int okPage = *rc::gen::inRange(0, 3), okComponent = *rc::gen::inRange(0, n);
        WKGWizSheet sheet(chart_, "Chart Wizard");
        qd::MessageBoxAnswerer boxes;
        std::string opened, applied, fontShown;
        INT_PTR r = Run(sheet, [&] {
          WKGComponentPage* pages[] = {&sheet.m_main, &sheet.m_fill, &sheet.m_font};
          auto select = [&](WKGComponentPage* page, int i) {
            sheet.SetActivePage(page);
            page->m_component.SetCurSel(i);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE),
                              (LPARAM)page->m_component.m_hWnd);
          };
          sheet.GetPreview()->Invalidate(FALSE);
          off::Pump();  // the preview has drawn the working chart
          opened = StoredValues(sheet.GetWorkingGraph());
          for (int i = 0; i < n; ++i)
            for (WKGComponentPage* page : pages) {
              select(page, i);
              if (page == &sheet.m_font) fontShown += FontShown(sheet.m_font, page->m_component.GetItemDataPtr(i));
              sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
              // a text panel's title part too, then its body again
              const bool fill = page == &sheet.m_fill;
              CWnd* title = page->GetDlgItem(fill ? IDC_WIZ_FILL_PART_TITLE : IDC_WIZ_FONT_PART_TITLE);
              if (page != &sheet.m_main && title->IsWindowVisible()) {
                title->SendMessage(BM_CLICK);
                sheet.SendMessage(WM_COMMAND, 12321);
                page->GetDlgItem(fill ? IDC_WIZ_FILL_PART_BODY : IDC_WIZ_FONT_PART_BODY)->SendMessage(BM_CLICK);
              }
            }
          applied = StoredValues(sheet.GetWorkingGraph());
          select(pages[okPage], okComponent);
          sheet.SendMessage(WM_COMMAND, IDOK);
          if (::IsWindow(sheet.m_hWnd) && sheet.IsWindowVisible() && sheet.ContinueModal())
            sheet.SendMessage(WM_COMMAND, IDCANCEL);
        });
        RC_ASSERT(r == (INT_PTR)IDOK);
        RC_ASSERT((boxes.Count() ? boxes.Last().call.text : std::string()) == std::string());
        RC_ASSERT(fontShown == std::string());
        RC_ASSERT(applied == opened);
        RC_ASSERT(StoredValues(sheet.GetWorkingGraph()) == opened);
        RC_ASSERT(sheet.ApplyToGraph(0) == 1);
        RC_ASSERT(StoredValues(chart_) == opened);
      },
      true,
      {// an axis manager standing on its own lost its name on the way back
       "reproduce=BEzVppXYyRWTpN3YUV2c09yTrdVa0h2b1RXRklGdzNEah52ZlNnTvNFdvJXZkZVYsVXZN5xIVU+"
       "erTTTeMSFlv3600kHjUR57tONN5xIVU+"
       "erTDgQAADkBAAAcBAHAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       // a legend of automatic size with its rows and columns fixed in a box far taller than the chart
       "seed=12847304597298025681", "seed=6911426", "seed=154149978"});
}

// An axis manager that stands on its own in a program's chart (no page
// adds one) comes back from OK without edits as it was: its name, unit,
// rectangle, style and scope, which its own archive does not hold.
TEST_F(WizardMiscTest, AnAxisManagerOfItsOwnComesBackWhole) {
  chart_->RemoveAllComponents();
  auto* axis = new WKGAxisManager;
  axis->m_style.m_strName = "Left axis";
  axis->SetMeasurement(3);
  axis->SetRect(2, 10, 12, 90);
  axis->m_style.m_nComponentStyle = 0x101;
  axis->SetScope(1, 4, 0, 2);
  axis->SetUserWord(7);
  chart_->AddComponent(axis);
  const std::string before = StoredValues(chart_);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  std::string working;
  INT_PTR r = Run(sheet, [&] {
    working = StoredValues(sheet.GetWorkingGraph());
    sheet.SendMessage(WM_COMMAND, IDOK);
    if (::IsWindow(sheet.m_hWnd) && sheet.IsWindowVisible() && sheet.ContinueModal())
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, (INT_PTR)IDOK);
  EXPECT_EQ(working, before) << "the wizard's copy";
  ASSERT_EQ(sheet.ApplyToGraph(0), 1);
  EXPECT_EQ(StoredValues(chart_), before);
  auto* back = dynamic_cast<WKGAxisManager*>(static_cast<CObject*>(chart_->GetComponentList()->GetHead()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetUserWord(), 7);
}

// An edit writes what it shows and nothing else: the other sides keep their
// fractions, the key size and margins their unit's.  A new unit brings the
// unit's margins and key size, which the page then shows; the rectangle's
// numbers stay as they stood.
TEST_F(WizardMiscTest, AnEditWritesItsValueAndTheOthersStayWhole) {
  auto* own = new WKGraphLegend;
  own->m_style.m_strName = "Legend";
  own->SetMeasurement(2);  // inches: key size 0.4, margins 0.2
  own->SetRect(0.5, 0.25, 3.5, 1.75);
  chart_->AddComponent(own);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  WKGraphLegend* l = nullptr;
  INT_PTR r = Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    l = static_cast<WKGraphLegend*>(sheet.GetWorkingGraph()->FindComponent(0, WKG_TYPE_LEGEND));
    ASSERT_TRUE(l);
    p.m_component.SetCurSel(3);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
    auto shown = [&](int id) {
      CString t;
      p.GetDlgItemText(id, t);
      return std::string(t);
    };
    EXPECT_EQ(shown(IDC_WIZ_KEY_SIZE), "0.4");  // the page shows the legend's own values
    EXPECT_EQ(shown(IDC_WIZ_LEFT), "0.5");
    p.SetDlgItemText(IDC_WIZ_LEFT, "1");
    sheet.SendMessage(WM_COMMAND, 12321);  // Apply Now
    const WKGraphRect& rect = *l->GetRect();
    EXPECT_EQ(rect.m_dLeft, 1.0);
    EXPECT_EQ(rect.m_dTop, 0.25);
    EXPECT_EQ(rect.m_dRight, 3.5);
    EXPECT_EQ(rect.m_dBottom, 1.75);
    EXPECT_EQ(l->m_dKeySize, 0.4);
    EXPECT_EQ(l->m_dMarginX, 0.2);
    // millimetres, applied at once
    p.m_measure.SetCurSel(p.m_measure.FindStringExact(-1, "Millimeter"));
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_MEASURE, CBN_SELCHANGE), (LPARAM)p.m_measure.m_hWnd);
    EXPECT_EQ(rect.m_nMeasurement, 1);
    EXPECT_EQ(rect.m_dTop, 0.25);
    EXPECT_EQ(l->m_dMarginX, 5.0);
    EXPECT_EQ(l->m_dKeySize, 10.0);
    EXPECT_EQ(shown(IDC_WIZ_KEY_SIZE), "10");
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  ASSERT_EQ(r, IDOK);
  ASSERT_TRUE(sheet.ApplyToGraph(0));
  l = static_cast<WKGraphLegend*>(chart_->FindComponent(0, WKG_TYPE_LEGEND));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->GetRect()->m_nMeasurement, 1);
  EXPECT_EQ(l->GetRect()->m_dLeft, 1.0);
  EXPECT_EQ(l->GetRect()->m_dBottom, 1.75);
  EXPECT_EQ(l->m_dKeySize, 10.0);
}

namespace {
// A copy of a chart's components (the chart's data stays behind).
void CopyComponents(WKGraph* from, WKGraph* to) {
  CMemFile file(1024);
  {
    CArchive ar(&file, CArchive::store, 4096);
    from->SerializeComponents(ar);
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load, 4096);
  to->SerializeComponents(ar);
}

// A field a user types into, the components whose value it shows, a text
// typed there, and what that text stores.
struct TypedField {
  const char* name;
  int page;  // 0 general, 1 fill, 2 font
  int id;
  std::function<bool(WKGraphComponent*)> shows;
  std::function<std::string()> text;
  std::function<void(WKGraph*, WKGraphComponent*, const std::string&)> store;
};

double Typed(const std::string& text) { return quilex::CStrtod(text.c_str(), nullptr); }

// A number as a user types it: a fraction, negative too.
std::string TypedNumber(double lo, double hi) { return quilex::CFormat("%.10g", Fraction(lo, hi)); }

bool HasFontPage(WKGraphComponent* c) {
  switch (c->GetTypeId()) {
    case WKG_TYPE_DISPLAY:
    case WKG_TYPE_TITLE:
    case WKG_TYPE_LEGEND:
    case WKG_TYPE_LABEL:
    case WKG_TYPE_DECIMALSCALE:
    case WKG_TYPE_TEXTPANEL: return true;
    default: return false;
  }
}

std::vector<TypedField> TypedFields() {
  std::vector<TypedField> fields;
  const int sides[] = {IDC_WIZ_LEFT, IDC_WIZ_TOP, IDC_WIZ_RIGHT, IDC_WIZ_BOTTOM};
  for (int i = 0; i < 4; ++i)
    fields.push_back({"rectangle side", 0, sides[i], [](WKGraphComponent*) { return true; },
                      [] { return *rc::gen::inRange(0, 8) == 0 ? std::string() : TypedNumber(-5, 500); },
                      [i](WKGraph*, WKGraphComponent* c, const std::string& t) {
                        const WKGraphRect& r = *c->GetRect();
                        double v[4] = {r.m_dLeft, r.m_dTop, r.m_dRight, r.m_dBottom};
                        v[i] = t.empty() || Typed(t) < 0 ? -1 : Typed(t);  // empty or negative: automatic
                        c->SetRect(v[0], v[1], v[2], v[3]);
                      }});
  fields.push_back({"key size", 0, IDC_WIZ_KEY_SIZE,
                    [](WKGraphComponent* c) { return c->GetTypeId() == WKG_TYPE_LEGEND; },
                    [] { return TypedNumber(-2, 40); },
                    [](WKGraph*, WKGraphComponent* c, const std::string& t) {
                      static_cast<WKGraphLegend*>(c)->SetKeySize(Typed(t) < 0 ? 5 : Typed(t));
                    }});
  fields.push_back(
      {"maximum size", 0, IDC_WIZ_MAX_SIZE,
       [](WKGraphComponent* c) { return c->GetTypeId() == WKG_TYPE_DISPLAY && (c->m_style.m_nOptions & (1u << 30)); },
       [] { return TypedNumber(-50, 300); },
       [](WKGraph*, WKGraphComponent* c, const std::string& t) { c->m_style.m_dItemSize = std::fabs(Typed(t)); }});
  fields.push_back(
      {"chart title", 0, IDC_WIZ_TITLE_TEXT, [](WKGraphComponent* c) { return c->GetTypeId() == WKG_TYPE_TITLE; },
       [] {
         return OneOf<std::string>({"", "Spikes/s", "Zählrate & Ψ 𝄞", "Line\n"});
       },
       [](WKGraph* g, WKGraphComponent*, const std::string& t) { g->SetDataSetAnnotation(t.c_str(), 1); }});
  fields.push_back({"panel body", 0, IDC_WIZ_PANEL_BODY,
                    [](WKGraphComponent* c) { return c->GetTypeId() == WKG_TYPE_TEXTPANEL; },
                    [] {
                      return OneOf<std::string>({"", "Unit 4", "Trials\r\nall units", "ıİ 日本"});
                    },
                    [](WKGraph*, WKGraphComponent* c, const std::string& t) {
                      static_cast<WKGTextPanel*>(c)->SetBodyText(1, t.c_str());
                    }});
  fields.push_back({"fill angle", 1, IDC_WIZ_FILL_ANGLEVALUE,
                    [](WKGraphComponent* c) { return (c->m_style.m_nComponentStyle & 0xF00) == 0x400; },
                    [] { return TypedNumber(-360, 360); },
                    [](WKGraph*, WKGraphComponent* c, const std::string& t) { c->m_style.m_dShadeAngle = Typed(t); }});
  fields.push_back({"font size", 2, IDC_WIZ_FONT_SIZE, HasFontPage,
                    [] { return std::to_string(*rc::gen::inRange(4, 73)); },
                    [](WKGraph*, WKGraphComponent* c, const std::string& t) {
                      const int n = std::stoi(t);
                      if (auto* panel = dynamic_cast<WKGTextPanel*>(c)) panel->SetBodySize(n);
                      else if (c->GetTypeId() == WKG_TYPE_LABEL || c->GetTypeId() == WKG_TYPE_DECIMALSCALE)
                        static_cast<WKGraphTitle*>(c)->SetFontSize(n);
                      else static_cast<WKGraphTitle*>(c)->m_nFontSize = n;
                    }});
  return fields;
}
}  // namespace

// An edit stores exactly what the user typed, and nothing else changes:
// for components of every kind with generated values, a value typed into
// one field of a page (a fraction in any unit, a text) reaches the caller's
// chart through OK, whether the user presses OK at once, applies first,
// turns to another page or picks another component before OK.
TEST_F(WizardMiscTest, AnEditStoresWhatWasTypedWhateverComesBeforeOk) {
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < 3; ++i) chart_->SetValue(i, g, 10 + 3 * i + g);
  const std::vector<TypedField> fields = TypedFields();
  CheckProperty(12, [&] {
    chart_->RemoveAllComponents();
    const int n = *rc::gen::inRange(1, 5);
    for (int i = 0; i < n; ++i) chart_->AddComponent(GeneratedComponent(i));
    chart_->SetDataSetAnnotation(OneOf<const char*>({"", "Unit 4"}), 1);
    const TypedField& field = fields[*rc::gen::inRange<size_t>(0, fields.size())];
    std::vector<int> shows;
    int i = 0;
    for (POSITION pos = chart_->GetComponentList()->GetHeadPosition(); pos; ++i)
      if (field.shows(static_cast<WKGraphComponent*>(chart_->GetComponentList()->GetNext(pos)))) shows.push_back(i);
    RC_PRE(!shows.empty());
    const int edited = *rc::gen::elementOf(shows);
    const std::string text = field.text();
    enum { kOk, kApplyNow, kOtherPage, kOtherComponent };
    const int road = *rc::gen::inRange(0, 4);
    const int other = *rc::gen::inRange(0, n);
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::MessageBoxAnswerer boxes;
    WKGraph expected;
    INT_PTR r = Run(sheet, [&] {
      WKGComponentPage* pages[] = {&sheet.m_main, &sheet.m_fill, &sheet.m_font};
      WKGComponentPage* page = pages[field.page];
      sheet.GetPreview()->Invalidate(FALSE);
      off::Pump();  // the preview has drawn the working chart
      WKGraph* work = sheet.GetWorkingGraph();
      CopyComponents(work, &expected);
      CString title;
      work->GetDataSetAnnotation(&title, 1);
      expected.SetDataSetAnnotation(title, 1);
      field.store(&expected,
                  static_cast<WKGraphComponent*>(
                      expected.GetComponentList()->GetAt(expected.GetComponentList()->FindIndex(edited))),
                  text);
      sheet.SetActivePage(page);
      page->m_component.SetCurSel(edited);
      page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)page->m_component.m_hWnd);
      page->SetDlgItemText(field.id, text.c_str());
      if (road == kApplyNow) sheet.SendMessage(WM_COMMAND, 12321);
      if (road == kOtherPage) sheet.SetActivePage(field.page == 0 ? (CPropertyPage*)&sheet.m_misc : &sheet.m_main);
      if (road == kOtherComponent) {
        page->m_component.SetCurSel(other);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)page->m_component.m_hWnd);
      }
      sheet.SendMessage(WM_COMMAND, IDOK);
      if (::IsWindow(sheet.m_hWnd) && sheet.IsWindowVisible() && sheet.ContinueModal())
        sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
    RC_TAG(field.name, road);
    RC_ASSERT((boxes.Count() ? boxes.Last().call.text : std::string()) == std::string());
    RC_ASSERT(r == (INT_PTR)IDOK);
    RC_ASSERT(sheet.ApplyToGraph(0) == 1);
    RC_ASSERT(StoredValues(chart_) == StoredValues(&expected));
  });
}
