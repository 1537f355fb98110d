// The chart wizard's preview: Shift+click selection, the tracker and the
// grid it snaps to, the layout line it appends to a file, and printing with
// the view's own settings put back.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkglegend.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/menu.h>
#include <platform/msgbox.h>
#include <platform/cnumber.h>
#include <platform/offscreen.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>
#include <toolkit/secimage.h>

#include <fstream>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

namespace {
Ev Do(std::function<void()> f) { return Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}; }
Ev At(Ev::Kind k, POINT p, UINT vk = 0) { return Ev{k, p.x, p.y, off::Button::Left, vk}; }
// File dialogs that choose `path` (and note the default extension asked for).
qd::CommonDialogHooks FileAnswer(const std::string& path, std::string* defaultExt = nullptr) {
  qd::CommonDialogHooks h;
  h.file = [path, defaultExt](const qd::FileDialogRequest& r) -> std::optional<qd::FileDialogChoice> {
    if (defaultExt) *defaultExt = r.defaultExt;
    qd::FileDialogChoice c;
    c.paths.push_back(path);
    return c;
  };
  return h;
}
}  // namespace

class WizardPreviewTest : public ChartViewTest {
 protected:
  void SetUp() override {
    ChartViewTest::SetUp();
    auto* bg = new WKGraphBackground;
    bg->m_style.m_nComponentStyle = 0x100;
    chart_->AddComponent(bg);
    display_ = AddDisplay(WKG_GT_VBAR, {{1, 2, 3}});
    display_->SetMeasurement(0);
    display_->SetRect(40, 40, 240, 200);
  }
  INT_PTR Run(WKGWizSheet& sheet, std::function<void()> f) {
    INT_PTR result = -2;
    std::vector<Ev> all{Do([&] { result = sheet.DoModal(); }), Do(std::move(f))};
    off::Play(std::move(all));
    return result;
  }
  static POINT ScreenOf(CWnd* w, POINT client) {
    w->ClientToScreen(&client);
    return client;
  }
  // Shift+drags the working chart's last component (which must lie at
  // (60, 60) of the preview) by (37, 23); its rectangle after the drag.
  static WKGraphRect DragLastComponent(WKGWizSheet& sheet) {
    WKGWizView* view = sheet.GetPreview();
    auto* last = static_cast<WKGraphComponent*>(sheet.GetWorkingGraph()->GetComponentList()->GetTail());
    EXPECT_TRUE(view && view->m_hWnd && view->FindComponentAt(60, 60) == last);
    POINT a = ScreenOf(view, {60, 60}), b = ScreenOf(view, {97, 83});
    off::ForgetLastClick();
    off::Play({At(Ev::KeyDown, a, VK_SHIFT), At(Ev::Move, a), At(Ev::Down, a), At(Ev::Move, b), At(Ev::Up, b),
               At(Ev::KeyUp, b, VK_SHIFT)});
    return *last->GetRect();
  }
  // Shift+clicks the display in the preview (tracking on, the display selected).
  static WKGWizView* ShiftClickTheDisplay(WKGWizSheet& sheet) {
    WKGWizView* view = sheet.GetPreview();
    if (!view || !view->m_hWnd) return nullptr;
    POINT a = ScreenOf(view, {100, 100});
    off::ForgetLastClick();
    off::Play(
        {At(Ev::KeyDown, a, VK_SHIFT), At(Ev::Move, a), At(Ev::Down, a), At(Ev::Up, a), At(Ev::KeyUp, a, VK_SHIFT)});
    return view;
  }
  WKGraphDisplay* display_ = nullptr;
};

// The captions a drawing appends in tag modes 2 and 3 cover the whole
// drawing but go with the next one: a Shift+click picks the display under
// the mouse, which stays in the chart while it is tracked.
TEST_F(WizardPreviewTest, ShiftClickNeverPicksTheCaptionsOfADrawing) {
  for (unsigned mode : {2u, 3u}) {
    CaptionItems(chart_, mode);
    WKGWizSheet sheet(chart_, "Chart Wizard");
    Run(sheet, [&] {
      WKGraph* g = sheet.GetWorkingGraph();
      WKGWizView* view = ShiftClickTheDisplay(sheet);
      ASSERT_NE(view, nullptr);
      view->Invalidate(FALSE);
      off::Pump();  // the next drawing deletes the captions
      EXPECT_EQ(view->m_bTracking, 1) << mode;
      EXPECT_TRUE(InChart(g, view->m_pSelected)) << mode;
      EXPECT_EQ(view->m_pSelected ? view->m_pSelected->GetTypeId() : 0, WKG_TYPE_DISPLAY) << mode;
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
  }
}

TEST_F(WizardPreviewTest, ShiftClickPicksAComponentAndTheTrackerMovesItOnTheGrid) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  INT_PTR r = Run(sheet, [&] {
    WKGWizView* view = sheet.GetPreview();
    ASSERT_TRUE(view && view->m_hWnd);
    WKGraph* g = sheet.GetWorkingGraph();
    auto* d = static_cast<WKGraphComponent*>(g->GetComponentList()->GetTail());
    sheet.SetActivePage(&sheet.m_fill);
    EXPECT_EQ(view->FindComponentAt(100, 100), d);
    // a plain click selects nothing
    off::Play({At(Ev::Down, ScreenOf(view, {100, 100})), At(Ev::Up, ScreenOf(view, {100, 100}))});
    EXPECT_EQ(view->m_pSelected, nullptr);
    // Shift+click on the display: picked in the fill page's combo, then
    // dragged 53 pixels right with the grid snapping its left edge
    sheet.m_misc.m_bSnap = 1;
    sheet.m_misc.m_nGridWidth = 9;
    POINT a = ScreenOf(view, {100, 100}), b = ScreenOf(view, {153, 130});
    off::ForgetLastClick();  // not a double click
    off::Play({At(Ev::KeyDown, a, VK_SHIFT), At(Ev::Move, a), At(Ev::Down, a), At(Ev::Move, b), At(Ev::Up, b),
               At(Ev::KeyUp, b, VK_SHIFT)});
    EXPECT_EQ(view->m_pSelected, d);
    EXPECT_EQ(view->m_bTracking, 1);
    EXPECT_EQ(sheet.m_nCurrent, 1);
    EXPECT_EQ(sheet.m_fill.m_component.GetCurSel(), 1);
    EXPECT_EQ(d->GetRect()->m_dLeft, 90.0);  // 40 + 53 = 93 snaps to 90
    EXPECT_EQ(d->GetRect()->m_dTop, 72.0);   // 40 + 30 = 70 snaps to 72
    EXPECT_EQ(d->GetRect()->m_dRight - d->GetRect()->m_dLeft, 200.0);
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(sheet.m_hWnd, Ref("wizard_preview"), {8, 40}));
    // a click away from the tracker ends the highlighting
    POINT off_ = ScreenOf(view, {5, 250});
    off::Play({At(Ev::Down, off_), At(Ev::Up, off_)});
    EXPECT_EQ(view->m_bTracking, 0);
    EXPECT_EQ(view->m_pSelected, nullptr);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  // snapping: remainders above half the grid round up
  WKGWizView v;
  struct Case {
    int left, top, wantLeft, wantTop;
  } cases[] = {{13, 14, 9, 18}, {0, 4, 0, 0}, {9, 5, 9, 9}, {-2, 17, 0, 18}};
  for (const Case& c : cases) {
    CRect rc(c.left, c.top, c.left + 30, c.top + 20);
    v.SnapRect(&rc);
    EXPECT_EQ(rc.left, c.wantLeft) << c.left;
    EXPECT_EQ(rc.top, c.wantTop) << c.top;
    EXPECT_EQ(rc.Width(), 30);
  }
}

TEST_F(WizardPreviewTest, DeletingTheTrackedComponentEndsTheTracking) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  qd::MessageBoxAnswerer boxes;
  Run(sheet, [&] {
    WKGWizView* view = ShiftClickTheDisplay(sheet);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->m_bTracking, 1);
    ASSERT_NE(view->m_pSelected, nullptr);
    sheet.SetActivePage(&sheet.m_misc);
    CAdvancedPage& m = sheet.m_misc;
    m.m_order.SetCurSel(1);  // the display, the component being tracked
    boxes.Queue(IDYES);
    m.GetDlgItem(IDC_WIZ_DELETE)->SendMessage(BM_CLICK);
    ASSERT_EQ(sheet.GetWorkingGraph()->GetComponentList()->GetCount(), 1);
    EXPECT_EQ(view->m_bTracking, 0);
    EXPECT_EQ(view->m_pSelected, nullptr);
    // a later tracker change writes to nothing
    view->SendMessage(WM_WIZ_TRACKERCHANGED);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
}

// A legend dragged in the preview and then OK keeps the rectangle the drag
// left, in fractions of its unit, with the key size and margins of the unit.
TEST_F(WizardPreviewTest, ADraggedLegendKeepsItsRectangleThroughOk) {
  struct Case {
    int unit;
    double left, top, right, bottom;
  } cases[] = {{3, 5, 5, 40, 40}, {2, 0.25, 0.25, 1.5, 1.25}, {1, 6, 6, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    auto* own = new WKGraphLegend;
    own->m_style.m_strName = "Legend";
    own->SetMeasurement(c.unit);
    own->SetRect(c.left, c.top, c.right, c.bottom);
    chart_->AddComponent(own);
    const double key = own->m_dKeySize, margin = own->m_dMarginX;
    WKGWizSheet sheet(chart_, "Chart Wizard");
    WKGraphRect dragged;
    INT_PTR r = Run(sheet, [&] {
      dragged = DragLastComponent(sheet);
      EXPECT_NE(dragged.m_dLeft, c.left);
      sheet.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    ASSERT_TRUE(sheet.ApplyToGraph(0));
    auto* l = static_cast<WKGraphLegend*>(chart_->GetComponentList()->GetTail());
    const WKGraphRect& now = *l->GetRect();
    EXPECT_EQ(now.m_nMeasurement, c.unit);
    EXPECT_EQ(now.m_dLeft, dragged.m_dLeft);
    EXPECT_EQ(now.m_dTop, dragged.m_dTop);
    EXPECT_EQ(now.m_dRight, dragged.m_dRight);
    EXPECT_EQ(now.m_dBottom, dragged.m_dBottom);
    EXPECT_EQ(l->m_dKeySize, key);
    EXPECT_EQ(l->m_dMarginX, margin);
    chart_->GetComponentList()->RemoveTail();
    delete l;
  }
}

// A text typed on a page and not yet applied goes to its component when
// the user then picks and moves another one in the preview (with the Misc
// page in front): the chart title and the legend's new place both reach the
// caller's chart through OK, and the pages show the legend where it went.
TEST_F(WizardPreviewTest, ATextTypedBeforeADragInThePreviewIsKeptThroughOk) {
  chart_->SetDataSetAnnotation("Counts", 1);
  auto* title = new WKGraphTitle;
  title->m_style.m_strName = "Title";
  title->SetMeasurement(0);
  title->SetRect(250, 5, 390, 30);
  chart_->AddComponent(title);
  auto* legend = new WKGraphLegend;
  legend->m_style.m_strName = "Legend";
  legend->SetMeasurement(3);
  legend->SetRect(5, 5, 40, 40);
  chart_->AddComponent(legend);
  WKGWizSheet sheet(chart_, "Chart Wizard");
  WKGraphRect dragged;
  INT_PTR r = Run(sheet, [&] {
    CMainPage& p = sheet.m_main;
    p.m_component.SetCurSel(2);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIZ_COMPONENT, CBN_SELCHANGE), (LPARAM)p.m_component.m_hWnd);
    p.SetDlgItemText(IDC_WIZ_TITLE_TEXT, "Spikes per trial");
    sheet.SetActivePage(&sheet.m_misc);
    dragged = DragLastComponent(sheet);
    EXPECT_NE(dragged.m_dLeft, 5.0);
    sheet.SetActivePage(&p);
    EXPECT_EQ(p.m_component.GetCurSel(), 3);
    CString left;
    p.GetDlgItemText(IDC_WIZ_LEFT, left);
    EXPECT_EQ(std::string(left), quilex::CFormat("%.*g", 15, dragged.m_dLeft));
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  ASSERT_EQ(r, IDOK);
  ASSERT_TRUE(sheet.ApplyToGraph(0));
  CString text;
  chart_->GetDataSetAnnotation(&text, 1);
  EXPECT_EQ(text, CString("Spikes per trial"));
  const WKGraphRect& now = *static_cast<WKGraphComponent*>(chart_->GetComponentList()->GetTail())->GetRect();
  EXPECT_EQ(now.m_dLeft, dragged.m_dLeft);
  EXPECT_EQ(now.m_dTop, dragged.m_dTop);
  EXPECT_EQ(now.m_dRight, dragged.m_dRight);
  EXPECT_EQ(now.m_dBottom, dragged.m_dBottom);
}

// "Use ScrollView" gives the preview and the chart the sheet's drawing size,
// and without it the preview's own size; either way the tracking ends.
TEST_F(WizardPreviewTest, UseScrollViewSizesThePreviewAndEndsTheTracking) {
  WKGWizSheet sheet(chart_, "Chart Wizard", nullptr, 0, 900, 700);
  Run(sheet, [&] {
    WKGWizView* view = ShiftClickTheDisplay(sheet);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->m_bTracking, 1);
    sheet.SetActivePage(&sheet.m_misc);
    CWnd* box = sheet.m_misc.GetDlgItem(IDC_WIZ_SCROLLVIEW);
    ASSERT_TRUE(box);
    box->SendMessage(BM_CLICK);
    EXPECT_EQ(sheet.m_misc.m_bScrollView, 1);
    ASSERT_EQ(sheet.m_nWidth, 900);
    EXPECT_EQ(view->GetTotalSize(), CSize(sheet.m_nWidth, sheet.m_nHeight));
    WKGraph* g = sheet.GetWorkingGraph();
    EXPECT_EQ(g->m_bFixedRect, 1);
    EXPECT_EQ(g->m_rcFixed.right, sheet.m_nWidth);
    EXPECT_EQ(g->m_rcFixed.bottom, sheet.m_nHeight);
    EXPECT_EQ(view->m_bTracking, 0);
    EXPECT_EQ(view->m_pSelected, nullptr);
    box->SendMessage(BM_CLICK);
    EXPECT_EQ(sheet.m_misc.m_bScrollView, 0);
    const RECT& p = sheet.m_rcPreview;
    EXPECT_EQ(view->GetTotalSize(), CSize(p.right - p.left, p.bottom - p.top));
    EXPECT_EQ(g->m_rcFixed.right, p.right - p.left);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
}

TEST_F(WizardPreviewTest, LayoutModeClicksSelectNothing) {
  chart_->RemoveAllComponents();
  WKGWizSheet sheet(chart_, "Chart Wizard");
  Run(sheet, [&] {
    ASSERT_TRUE(sheet.IsLayoutMode());
    WKGWizView* view = sheet.GetPreview();
    POINT a = ScreenOf(view, {100, 100});
    off::Play({At(Ev::KeyDown, a, VK_SHIFT), At(Ev::Down, a), At(Ev::Up, a), At(Ev::KeyUp, a, VK_SHIFT)});
    EXPECT_EQ(view->m_pSelected, nullptr);
    EXPECT_EQ(view->m_bTracking, 0);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
}

TEST_F(WizardPreviewTest, LayoutLinesAreAppendedInPercentAndReadBack) {
  WKGraph g;
  auto* auto_ = new WKGraphBackground;  // automatic sides in pixels
  auto_->SetMeasurement(0);
  auto_->SetRect(-1, -1, -1, -1);
  auto_->m_style.m_nComponentStyle = 0x3 | 0x10 | 0x100;
  g.AddComponent(auto_);
  auto* mm = new WKGraphDisplay;  // 10 mm from the left of a 400-pixel area at 96 dpi
  mm->SetMeasurement(1);
  mm->SetRect(10, 0, 50, 20);
  g.AddComponent(mm);
  auto* panel = new WKGTextPanel;  // not a layout kind
  g.AddComponent(panel);
  auto* pc = new WKGraphTitle;
  pc->SetMeasurement(3);
  pc->SetRect(2.9, -1, 98.5, 18);
  g.AddComponent(pc);
  const CString line = WKGWizView::LayoutLine(&g, 400, 300, 96, 96);
  EXPECT_STREQ(line, "\n\nBackground 3 3 1 1 -1 -1 -1 -1 Display 3 0 0 1 9 0 47 25 Title 3 0 0 1 2 -1 98 18 ");
  const std::string path = temp_dir() + "/layouts.txt";
  ASSERT_TRUE(WKGWizView::AppendLayoutLine(path.c_str(), line));
  ASSERT_TRUE(WKGWizView::AppendLayoutLine(path.c_str(), line));
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("\r\n\r\nBackground 3 3 1 1", 0), 0u);
  auto layouts = wkgwiz::ParseLayouts(text.data(), text.size());
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[1].size(), 3u);
  EXPECT_EQ(layouts[1][1].left, 9);
  EXPECT_FALSE(WKGWizView::AppendLayoutLine((temp_dir() + "/no/such/dir/x.txt").c_str(), line));
}

// The preview saves the whole drawing (not the part the view shows) under the
// name as typed, with no extension added.
// Layout lines go only into a regular file: a FIFO nobody reads, a device or
// a folder is refused at once.
TEST_F(WizardPreviewTest, LayoutLinesAreNeverWrittenIntoAFifoOrADevice) {
  using quilex::testing::NamedFileKind;
  const auto cases = quilex::testing::MakeNamedFileCases(temp_dir(), 0, "", ".txt");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    const bool regular = c.regular() || c.kind == NamedFileKind::PastBound;  // appending has no bound
    return WKGWizView::AppendLayoutLine(c.path.c_str(), "\n\nBackground 3 3 1 1 -1 -1 -1 -1 ") == regular;
  });
}

// A layout line is written whole or not at all: a full disk, a read-only
// folder and a read-only file keep the file as it was and tell the user (a
// write that failed with its cause, not as a file that could not be opened);
// the longest name takes the line.
TEST_F(WizardPreviewTest, ALayoutLineIsWrittenWholeOrNotAtAll) {
  using quilex::testing::SaveFault;
  const std::string old = "\r\n\r\nBackground 3 3 1 1 -1 -1 -1 -1 ";
  for (const auto& c : quilex::testing::MakeSaveCases(temp_dir(), ".txt", old)) {
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::ScopedCommonDialogHooks user(FileAnswer(c.path));
    qd::MessageBoxAnswerer boxes;
    quilex::testing::RunSaveCase(c, [&] {
      Run(sheet, [&] {
        sheet.GetPreview()->SendMessage(WM_COMMAND, ID_WIZ_SAVE_LAYOUT);
        sheet.SendMessage(WM_COMMAND, IDCANCEL);
      });
      return true;
    });
    std::ifstream f(c.path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (c.saves()) {
      EXPECT_EQ(boxes.Count(), 0u) << c.what;
      EXPECT_EQ(wkgwiz::ParseLayouts(text.data(), text.size()).size(), 2u) << c.what << ": " << text;
      continue;
    }
    ASSERT_EQ(boxes.Count(), 1u) << c.what;
    EXPECT_EQ(
        boxes.Last().call.text.find(c.fault == SaveFault::FullDisk ? "The disk is full." : "File could not be opened"),
        0u)
        << boxes.Last().call.text;
  }
}

// The preview's picture saves onto a full disk tell the user and keep the
// old file.
TEST_F(WizardPreviewTest, APictureSaveOntoAFullDiskIsTold) {
  for (const UINT command : {UINT(ID_CHART_SAVE_DIB), UINT(ID_CHART_SAVE_JPEG)}) {
    const std::string path = temp_dir() + "/kept-picture";
    std::ofstream(path, std::ios::binary) << "old";
    WKGWizSheet sheet(chart_, "Chart Wizard");
    qd::ScopedCommonDialogHooks user(FileAnswer(path));
    qd::MessageBoxAnswerer boxes({IDYES});  // the file is there: replace it
    Run(sheet, [&] {
      quilex::testing::DiskFull full;
      sheet.GetPreview()->SendMessage(WM_COMMAND, command);
      sheet.SendMessage(WM_COMMAND, IDCANCEL);
    });
    ASSERT_EQ(boxes.Count(), 2u) << command;
    EXPECT_NE(boxes.Last().call.text.find("The disk is full."), std::string::npos) << boxes.Last().call.text;
    std::ifstream f(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), "old");
  }
}

TEST_F(WizardPreviewTest, SavedPicturesHaveTheDrawingSize) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  const std::string path = temp_dir() + "/preview-picture";
  std::string defaultExt = "unset";
  qd::ScopedCommonDialogHooks user(FileAnswer(path, &defaultExt));
  Run(sheet, [&] {
    WKGWizView* view = sheet.GetPreview();
    view->SetScrollSizes(MM_TEXT, CSize(900, 700));
    view->SendMessage(WM_COMMAND, ID_CHART_SAVE_DIB);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(defaultExt, "");
  velmora::foundation::SECDib dib;
  ASSERT_TRUE(dib.LoadImage(path.c_str()));
  EXPECT_EQ(dib.GetWidth(), 900);
  EXPECT_EQ(dib.GetHeight(), 700);
  std::remove(path.c_str());
}

TEST_F(WizardPreviewTest, SaveLayoutAndPrintFromTheContextMenuCommands) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  const std::string path = temp_dir() + "/saved-layout.txt";
  qd::ScopedCommonDialogHooks user(FileAnswer(path));
  Run(sheet, [&] {
    WKGWizView* view = sheet.GetPreview();
    view->SendMessage(WM_COMMAND, ID_WIZ_SAVE_LAYOUT);
    // Print: Cancel in the page setup leaves the view's settings alone
    view->m_nPageSize = 3;
    std::vector<Ev> s{Do([&] { view->SendMessage(WM_COMMAND, ID_WIZ_PRINT); }),
                      Do([&] { ::SendMessage(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); })};
    off::Play(std::move(s));
    EXPECT_EQ(view->m_nPageSize, 3);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto layouts = wkgwiz::ParseLayouts(text.data(), text.size());
  ASSERT_EQ(layouts.size(), 1u);
  ASSERT_EQ(layouts[0].size(), 2u);
  EXPECT_EQ(layouts[0][1].name, "Display");
}

namespace {
// The preview's context menu as the test's user sees it.
struct MenuSeen {
  bool zoomGrey = false, stopGrey = false;
  UINT choose = 0;
  POINT at{};
} g_menu;
UINT ChooseFromMenu(HMENU menu, UINT, POINT at, HWND) {
  g_menu.at = at;
  g_menu.zoomGrey = (::GetMenuState(menu, ID_CHART_ZOOM_OUT, MF_BYCOMMAND) & MF_GRAYED) != 0;
  g_menu.stopGrey = (::GetMenuState(menu, ID_WIZ_STOP_TRACKING, MF_BYCOMMAND) & MF_GRAYED) != 0;
  return g_menu.choose;
}
}  // namespace

TEST_F(WizardPreviewTest, ContextMenuGreysWhatCannotRunAndStopsTracking) {
  WKGWizSheet sheet(chart_, "Chart Wizard");
  auto previous = quilex::user::SetPopupMenuHook(&ChooseFromMenu);
  Run(sheet, [&] {
    WKGWizView* view = sheet.GetPreview();
    POINT a = ScreenOf(view, {100, 100});
    g_menu = MenuSeen{};
    view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->m_hWnd, MAKELPARAM(a.x, a.y));
    EXPECT_TRUE(g_menu.zoomGrey);
    EXPECT_TRUE(g_menu.stopGrey);
    off::ForgetLastClick();
    off::Play(
        {At(Ev::KeyDown, a, VK_SHIFT), At(Ev::Move, a), At(Ev::Down, a), At(Ev::Up, a), At(Ev::KeyUp, a, VK_SHIFT)});
    ASSERT_EQ(view->m_bTracking, 1);
    g_menu.choose = ID_WIZ_STOP_TRACKING;
    view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->m_hWnd, MAKELPARAM(a.x, a.y));
    off::Pump();  // the chosen command comes as a message
    EXPECT_FALSE(g_menu.stopGrey);
    EXPECT_EQ(view->m_bTracking, 0);
    EXPECT_EQ(view->m_pSelected, nullptr);
    // from the keyboard (Shift+F10, the context-menu key) the menu opens by
    // the preview's top-left corner, not at the screen's
    g_menu.choose = 0;
    const POINT corner = ScreenOf(view, {5, 5});
    for (std::vector<UINT> keys : {std::vector<UINT>{VK_SHIFT, VK_F10}, std::vector<UINT>{VK_APPS}}) {
      view->SetFocus();
      g_menu.at = POINT{-7, -7};
      std::vector<Ev> s;
      for (UINT k : keys) s.push_back(At(Ev::KeyDown, a, k));
      for (auto k = keys.rbegin(); k != keys.rend(); ++k) s.push_back(At(Ev::KeyUp, a, *k));
      off::Play(std::move(s));
      EXPECT_EQ(g_menu.at.x, corner.x) << keys.back();
      EXPECT_EQ(g_menu.at.y, corner.y) << keys.back();
    }
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  quilex::user::SetPopupMenuHook(previous);
}
