// The chart wizard: the GRAPHTYPE lists and layout text (shipped and bad),
// an offscreen run through the layout steps, configure mode on an
// application-shaped chart with its own display class, and naming.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkglegend.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/controls.h>
#include <platform/offscreen.h>

namespace off = quilex::offscreen;
using Ev = off::Event;

// Each keyword in the first list is itself the name of a further resource, so the test loads
// GRAPH_TYPES and then follows every entry to its axis list. A keyword without a matching list
// fails here and not when a user picks that type.
TEST(ChartWizardResources, ShippedListsParse) {
  std::string types = wkgwiz::LoadGraphTypeResource("GRAPH_TYPES");
  // With true as the last argument the word after the number goes into keyword, as VBAR does in
  // entry 3. With false that word stays at the front of the description.
  auto list = wkgwiz::ParseGraphTypeList(types.data(), types.size(), true);
  ASSERT_EQ(list.size(), 48u);
  EXPECT_EQ(list[3].code, 0x30000u);
  EXPECT_EQ(list[3].keyword, "VBAR");
  EXPECT_EQ(list[3].description, "Vertical bar");
  EXPECT_EQ(list.back().description, "100% Strata Hbar(one group/per bar)");  // the last line has no line end
  // every keyword names an axis list, and every axis code sits in the top byte
  for (const auto& e : list) {
    std::string axes = wkgwiz::LoadGraphTypeResource(e.keyword.c_str());
    auto a = wkgwiz::ParseGraphTypeList(axes.data(), axes.size(), false);
    ASSERT_FALSE(a.empty()) << e.keyword;
    // Axis codes keep to the top byte and the type code checked above, 0x30000, lies below it, so
    // the two can share one style word: 0x01000000 with 0x00030000 gives 0x01030000.
    for (const auto& x : a) EXPECT_EQ(x.code & 0xFFFFFF, 0u) << e.keyword;
  }
  std::string legend = wkgwiz::LoadGraphTypeResource("LEGENDSTYLE");
  auto styles = wkgwiz::ParseGraphTypeList(legend.data(), legend.size(), false);
  ASSERT_EQ(styles.size(), 8u);
  EXPECT_EQ(styles[5].code, 5u);  // written "0X00000005"
  EXPECT_EQ(styles[5].description, "Head & Group");
  std::string shadow = wkgwiz::LoadGraphTypeResource("SHADOWSTYLE");
  EXPECT_EQ(wkgwiz::ParseGraphTypeList(shadow.data(), shadow.size(), false)[3].code, 3u);
  std::string layout = wkgwiz::LoadGraphTypeResource("LAYOUT");
  auto layouts = wkgwiz::ParseLayouts(layout.data(), layout.size());
  ASSERT_EQ(layouts.size(), 13u);
  EXPECT_EQ(layouts[0].size(), 4u);
  EXPECT_EQ(layouts[4].size(), 2u);
  EXPECT_EQ(layouts[12][1].name, "Display");
  EXPECT_EQ(layouts[12][1].fill, 4);
  // Formatting writes the name and its eight numbers back in file order, with a space after each,
  // the last one included. The fill is the fourth number, 4 here.
  EXPECT_EQ(wkgwiz::FormatLayoutEntry(layouts[12][1]), "Display 3 3 1 4 1 1 97 82 ");
}

TEST(ChartWizardResources, BadLayoutLinesAreRefusedAndTheRestKept) {
  // Each text line makes one layout, and an entry is a name followed by eight numbers. A line left
  // without entries adds no layout. In the NUL case the string is built with its length, 27,
  // because the plain constructor would stop at the NUL. The parser takes the two halves as
  // separate lines and refuses both, hence a count of 2.
  struct Case {
    const char* what;
    std::string text;
    size_t layouts;
    size_t entries0;
    int refused;
  } cases[] = {
      {"two good lines, LF only", "Background 3 0 0 1 -1 -1 -1 -1\nDisplay 3 0 0 1 2 2 98 98\n", 2, 1, 0},
      {"comment and blank lines", "// x\n\n   \r\nTitle 3 0 0 1 2 2 98 18\r\n", 1, 1, 0},
      {"seven numbers: the entry is refused", "Display 3 0 0 1 2 2 98\n", 0, 0, 1},
      {"a word for a number ends the line, earlier entries stay", "Title 3 0 0 1 2 2 98 18 Display 3 x 0 1 1 1 97 82\n",
       1, 1, 1},
      {"numbers beyond int", "Display 3 0 0 1 2 2 98 99999999999\n", 0, 0, 1},
      {"a name over 255 characters", std::string(300, 'n') + " 3 0 0 1 2 2 98 18\n", 0, 0, 1},
      {"no line end at all", "Legend 3 3 1 1 1 84 97 96", 1, 1, 0},
      {"embedded NUL ends the line", std::string("Legend 3 3 1 1\0 1 84 97 96\n", 27), 0, 0, 2},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows up a parser that never writes the count, since the good cases expect 0.
    int refused = -1;
    auto l = wkgwiz::ParseLayouts(c.text.data(), c.text.size(), &refused);
    EXPECT_EQ(l.size(), c.layouts) << c.what;
    // Several cases expect no layouts at all, so the first one is read only when it exists.
    if (!l.empty()) {
      EXPECT_EQ(l[0].size(), c.entries0) << c.what;
    }
    EXPECT_EQ(refused, c.refused) << c.what;
  }
  // graph-type lines: a line without a number is skipped, numbers above
  // 32 bits too; a long line is cut at 1023 characters
  std::string t =
      "0x00030000 VBAR Vertical bar\r\nVBAR 0x3 bad\r\n0x1FFFFFFFF HUGE x\r\n0x2 " + std::string(2000, 'd') + "\r\n";
  auto g = wkgwiz::ParseGraphTypeList(t.data(), t.size(), false);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].description, "VBAR Vertical bar");
  // The cut applies to the whole line, number included: "0x2 " takes 4 of the 1023 characters and
  // leaves 1019 of the 2000 letters.
  EXPECT_EQ(g[1].description.size(), 1023u - 4u);
}

// ---- runs of the wizard -------------------------------------------------------------------------

class ChartWizardTest : public ChartViewTest {
 protected:
  // Runs the wizard modally on the chart with the script; returns its result.
  INT_PTR Run(WKGWizSheet& sheet, std::vector<Ev> script) {
    // -2 is neither IDOK nor IDCANCEL, so a run in which DoModal never returned a value can't pass
    // for a finished one.
    INT_PTR result = -2;
    std::vector<Ev> all;
    // DoModal blocks inside this first event, and its message loop plays the rest of the script
    // while the sheet is open. The script therefore has to end by closing the sheet.
    all.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { result = sheet.DoModal(); }});
    for (auto& e : script) all.push_back(std::move(e));
    off::Play(std::move(all));
    return result;
  }
  static Ev Do(std::function<void()> f) { return Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}; }
};

TEST_F(ChartWizardTest, LayoutStepsBuildTheLayoutWithTheChosenChartType) {
  // The chart has no components yet, and that puts the sheet in layout mode. The same arguments on
  // a filled chart give configure mode, as a later test shows.
  WKGWizSheet sheet(chart_, "Chart Wizard", nullptr, 0, 0, 0, 1);
  std::vector<Ev> s;
  s.push_back(Do([&] {
    // A failed ASSERT inside a script step leaves only this lambda; the test body goes on after
    // Run returns.
    ASSERT_TRUE(sheet.IsLayoutMode());
    ASSERT_NE(sheet.m_pLayoutPage, nullptr);
    EXPECT_EQ(sheet.GetActivePage(), sheet.m_pLayoutPage);
    EXPECT_EQ(sheet.m_layouts.size(), 13u);
    // step 1 shows layouts 1-6 and builds the working chart from the first
    EXPECT_EQ(sheet.GetWorkingGraph()->GetComponentList()->GetCount(), 4);
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_layout"), {8, 40}));
    // "More >>" twice: layout 13 alone, "More >>" disabled
    sheet.m_pLayoutPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_MORE_LAYOUTS, BN_CLICKED));
    sheet.m_pLayoutPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_MORE_LAYOUTS, BN_CLICKED));
    // Six layouts are shown at a time, so the first index goes 0, 6, 12. Of 13 layouts only index
    // 12 is left for the last screen, which is why the second preview is hidden.
    EXPECT_EQ(sheet.m_nFirstLayout, 12);
    EXPECT_FALSE(sheet.m_pLayoutPage->GetDlgItem(IDC_WIZ_MORE_LAYOUTS)->IsWindowEnabled());
    EXPECT_FALSE(sheet.m_pLayoutPage->m_previews[1].IsWindowVisible());
    sheet.m_pLayoutPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_PREV_LAYOUTS, BN_CLICKED));
    sheet.m_pLayoutPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_PREV_LAYOUTS, BN_CLICKED));
    EXPECT_EQ(sheet.m_nFirstLayout, 0);
    // a colour box (Cancel keeps the colours): every preview and the working chart's title take the colour
    const COLORREF chosen = RGB(10, 20, 30);
    COLORREF pick = chosen;
    quilex::dialogs::CommonDialogHooks hooks;
    BOOL answer = FALSE;
    // The hook captures pick and answer by reference, so changing them between clicks changes the
    // next reply. It stores the colour even when it answers FALSE, which proves that the wizard
    // ignores the box's result after Cancel.
    hooks.color = [&](CHOOSECOLOR& cc) {
      EXPECT_EQ(cc.rgbResult, 0u);  // black at first
      cc.rgbResult = pick;
      return answer;
    };
    quilex::dialogs::ScopedCommonDialogHooks user(hooks);
    CLayoutPage& page = *sheet.m_pLayoutPage;
    const COLORREF title = page.m_previews[0].m_crTitle;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COLOR_BG + 1, STN_CLICKED));
    EXPECT_EQ(page.m_previews[5].m_crTitle, title);
    answer = TRUE;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COLOR_BG + 1, STN_CLICKED));
    for (const WKGStatic& p : page.m_previews) EXPECT_EQ(p.m_crTitle, chosen);
    // The swatch at offset 1 belongs to the title alone, so the background must keep its own
    // colour.
    EXPECT_NE(page.m_previews[0].m_crBackground, chosen);
    auto* built = sheet.GetWorkingGraph()->FindComponent(0, WKG_TYPE_TITLE);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->m_style.m_crFill, chosen);
    pick = title;  // back to the shipped colour for the pictures below
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COLOR_BG + 1, STN_CLICKED));
    // a click on the second preview: layout 2
    sheet.m_pLayoutPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_PREVIEW0 + 1, STN_CLICKED));
    sheet.SendMessage(WM_COMMAND, IDC_WIZ_NEXT);
    // (one event: taking pictures runs the loop, which would start the next event early)
    ASSERT_EQ(sheet.GetActivePage(), sheet.m_pTypePage);
    CListBox& list = sheet.m_pTypePage->m_list;
    ASSERT_TRUE(list.m_hWnd);
    // The shipped list has 48 types, and leaving out these two gives 46.
    EXPECT_EQ(list.GetCount(), 46);  // no NONE, no FREESTYLE
    // The row is found by the type code in its item data, so the test doesn't depend on the order
    // of the list.
    int vbar = -1;
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetItemData(i) == 0x30000) vbar = i;
    ASSERT_GE(vbar, 0);
    list.SetCurSel(vbar);
    // SetCurSel sends no notification to the parent, so the page learns of the new selection only
    // through this message.
    sheet.m_pTypePage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_TYPE_LIST, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_type"), {8, 40}));
    sheet.SendMessage(WM_COMMAND, IDC_WIZ_NEXT);
    ASSERT_EQ(sheet.GetActivePage(), sheet.m_pFinishPage);
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_finish"), {8, 40}));
    sheet.SendMessage(WM_COMMAND, IDC_WIZ_NEXT);  // Finish
  }));
  ASSERT_EQ(Run(sheet, std::move(s)), IDOK);
  ASSERT_TRUE(sheet.ApplyToGraph(0));
  // layout 2: background, title, display (VBAR, automatic axes), legend
  struct Want {
    int type;
    double l, t, r, b;
  } want[] = {{WKG_TYPE_BACKGROUND, -1, -1, -1, -1},
              {WKG_TYPE_TITLE, -1, -1, -1, 18},
              {WKG_TYPE_DISPLAY, -1, 20, 80, -1},
              {WKG_TYPE_LEGEND, 82, 20, -1, -1}};
  CObList* list = chart_->GetComponentList();
  // This must be an ASSERT: the loop below indexes want[k], which has just four entries.
  ASSERT_EQ(list->GetCount(), 4);
  int k = 0;
  for (POSITION pos = list->GetHeadPosition(); pos; ++k) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    EXPECT_EQ(c->GetTypeId(), want[k].type);
    // The components were built for the working chart, so applying them has to leave them pointing
    // at the real one.
    EXPECT_EQ(c->GetGraph(), chart_);
    EXPECT_EQ(c->GetRect()->GetMeasurement(), 3);
    EXPECT_EQ(c->GetRect()->m_dLeft, want[k].l);
    EXPECT_EQ(c->GetRect()->m_dBottom, want[k].b);
    EXPECT_EQ(c->m_style.m_nComponentStyle & 0xF00, 0x100u);  // solid
  }
  WKGraphComponent* d = chart_->FindComponent(0, WKG_TYPE_DISPLAY);
  // The upper half joins the axis code 0x01000000 with the chosen type 0x00030000; the mask drops
  // the low 16 bits.
  EXPECT_EQ(d->m_style.m_nDataStyle & 0xFFFF0000u, 0x01030000u);
  // the layout's title sizes its font to its frame; the legend shows style 3
  auto* title = static_cast<WKGraphTitle*>(chart_->FindComponent(0, WKG_TYPE_TITLE));
  EXPECT_EQ(title->m_nFontStyle, 0x10u);
  WKGraphComponent* legend = chart_->FindComponent(0, WKG_TYPE_LEGEND);
  EXPECT_EQ(legend->m_style.m_nFlags & 0xFFu, 3u);
  Paint();
}

TEST_F(ChartWizardTest, EnterOnALayoutStepCancels) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  // Enter reaches a dialog as an IDOK command. On a layout step that must not count as Finish,
  // whereas in configure mode the same command confirms.
  std::vector<Ev> s{Do([&] { sheet.SendMessage(WM_COMMAND, IDOK); })};
  EXPECT_EQ(Run(sheet, std::move(s)), IDCANCEL);
  EXPECT_TRUE(chart_->GetComponentList()->IsEmpty());
}

namespace {
// An application's display class, archived under its own name.
class AppBarDisplay : public WKGraphDisplay {
  // The macro registers the class under its own name, which lets an archive create an
  // AppBarDisplay again and not just its base class.
  DECLARE_SERIAL(AppBarDisplay)
 public:
  void Serialize(CArchive& ar) override {
    // The base part goes first in both directions, since reading has to follow the order of
    // writing.
    WKGraphDisplay::Serialize(ar);
    if (ar.IsStoring()) ar << m_nBins;
    else ar >> m_nBins;
  }
  // Only the derived class has this field, so its value shows whether a copy went through the
  // derived Serialize.
  int m_nBins = 0;
};
IMPLEMENT_SERIAL(AppBarDisplay, WKGraphDisplay, 1)

std::vector<unsigned> StyleWords(WKGraph* g) {
  std::vector<unsigned> w;
  CObList* list = g->GetComponentList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    // Five words are added per component in list order, so two equal results also mean the same
    // number of components.
    w.insert(w.end(), {c->m_style.m_nComponentStyle, c->m_style.m_nDataStyle, c->m_style.m_nOptions,
                       c->m_style.m_nFlags, c->m_style.m_nObjectStyle});
  }
  return w;
}
}  // namespace

TEST_F(ChartWizardTest, ConfigureModeOnAnApplicationChartKeepsItsClassesAndData) {
  auto* bg = new WKGraphBackground;
  bg->m_style.m_nComponentStyle = 0x100 | 0x3;
  chart_->AddComponent(bg);
  auto* d = new AppBarDisplay;
  d->m_nBins = 100;
  d->SetGraphType(WKG_GT_VBAR);
  d->SetAxisType(WKG_AX_CLASSIC);
  d->m_style.m_nOptions |= WKG_OPT_NO_X_GRID;
  d->SetMeasurement(3);
  d->SetRect(5, 10, 95, 90);
  chart_->AddComponent(d);
  auto* t = new WKGraphTitle;
  t->SetMeasurement(3);
  t->SetRect(0, 0, 100, 10);
  chart_->AddComponent(t);
  for (int i = 0; i < 5; ++i) chart_->SetValue(i, 0, i * 2.0);
  const std::vector<unsigned> before = StyleWords(chart_);
  {
    // The sheet lives in its own block and is destroyed before the checks below, so the applied
    // components have to outlive it.
    WKGWizSheet sheet(chart_, "Perievent Histograms", nullptr, 0, 0, 0, 1);
    std::vector<Ev> s{Do([&] {
      EXPECT_FALSE(sheet.IsLayoutMode());
      EXPECT_EQ(sheet.GetActivePage(), &sheet.m_main);
      // the components are listed under their new names
      ASSERT_EQ(sheet.m_main.m_component.GetCount(), 3);
      CString n;
      sheet.m_main.m_component.GetLBText(1, n);
      // The suffix letters run across all classes: the chart's only display gets B because the
      // background before it took A.
      EXPECT_STREQ(n, "Display_B");
      EXPECT_EQ(sheet.m_nCurrent, 0);
      // the display's page
      sheet.m_main.m_component.SetCurSel(1);
      // As with the list box, selecting by code sends nothing, so the message is what makes the
      // page load the display's values.
      sheet.m_main.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE),
                               (LPARAM)sheet.m_main.m_component.m_hWnd);
      EXPECT_EQ(sheet.m_nCurrent, 1);
      EXPECT_EQ(sheet.m_main.m_dLeft, 5.0);
      EXPECT_EQ(sheet.m_main.m_dBottom, 90.0);
      EXPECT_FALSE(sheet.m_main.m_bXGrid);  // option bit 16: no X grid
      EXPECT_TRUE(sheet.m_main.m_bYGrid);
      EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_general"), {8, 40}));
      sheet.SendMessage(WM_COMMAND, IDOK);  // confirmed without edits
    })};
    ASSERT_EQ(Run(sheet, std::move(s)), IDOK);
    ASSERT_TRUE(sheet.ApplyToGraph(0));
  }
  // the chart's components are copies of the same classes, the data untouched
  EXPECT_EQ(StyleWords(chart_), before);
  // The display is looked up afresh because the chart now holds copies; d must not be used after
  // the wizard has been applied.
  auto* copy = dynamic_cast<AppBarDisplay*>(chart_->FindComponent(0, WKG_TYPE_DISPLAY));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_nBins, 100);
  EXPECT_EQ(copy->GetGraph(), chart_);
  EXPECT_EQ(chart_->GetValue(4, 0), 8.0);
  Paint();
}

TEST_F(ChartWizardTest, NamesTakeSuffixesAThroughZThenAZ) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  std::vector<std::string> got;
  // Each call moves the sheet's counter on by one. The cast lets std::string copy the text before
  // the temporary CString is gone.
  for (int i = 0; i < 28; ++i) got.push_back((const char*)sheet.NextNameSuffix());
  EXPECT_EQ(got[0], "A");
  EXPECT_EQ(got[25], "Z");
  // After Z the letters start over with a Z behind them, so index 26 gives AZ and index 27 gives
  // BZ, not AA and AB.
  EXPECT_EQ(got[26], "AZ");
  EXPECT_EQ(got[27], "BZ");
  // a missing layout file raises the file error
  bool raised = false;
  try {
    sheet.LoadChartLayouts((temp_dir() + "/no-such-layouts.txt").c_str(), "GRAPHTYPE");
  } catch (CException* e) {
    raised = true;
    // MFC exceptions are thrown as pointers, and the handler that ends them frees them through
    // Delete, which also copes with objects not made on the heap.
    e->Delete();
  }
  EXPECT_TRUE(raised);
}
