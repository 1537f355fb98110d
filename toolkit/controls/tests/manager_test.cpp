// The toolbar glyphs, the toolbar manager with its default and user toolbars,
// the toolbars' saved contents, drag customisation and the Customize sheet.
#include <toolkit/secframe.h>
#include <toolkit/sdockstate.h>
#include <toolkit/secres.h>
#include <toolkit/tbarinfo.h>
#include <toolkit/tbarmgr.h>
#include <toolkit/tbarsdlg.h>

#include "controls_support.h"

#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/testing/heldframe.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/savefaults.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" bool quilex_resources_toolkit_controls_tests_toolbars();

namespace {

using quilex::offscreen::Event;

constexpr UINT ID_FILE_BAR = 59392, ID_SOURCE_BAR = 59397, ID_EVENTS_BAR = 59398, ID_VIEWS_BAR = 59399;
const UINT kFileIds[] = {32800, 32801, 32802, 0, 32803, 32804, 32805, 0, 32806, 32807, 32808, 0, 32809, 32810, 32811};
const UINT kSourceIds[] = {32820, 32821, 32822, 32823, 32824};
const UINT kEventIds[] = {32830, 32831, 0, 32832, 32833, 32834, 32835};
const UINT kViewIds[] = {32840, 32841, 32842, 32843, 0, 32844, 32845, 32846, 32847, 0, 32848, 32849};

std::string Ids(const SECCustomToolBar* bar) {
  std::string s;
  for (int i = 0; i < bar->GetBtnCount(); ++i) s += (i ? " " : "") + std::to_string(bar->GetButtonId(i));
  return s;
}

COLORREF PixelOf(HBITMAP hBitmap, int x, int y) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, hBitmap);
  const COLORREF c = dc.GetPixel(x, y);
  ::SelectObject(dc.m_hDC, old);
  return c;
}

class ToolbarGlyphs : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    quilex_resources_toolkit_controls_tests_toolbars();
  }
};

TEST_F(ToolbarGlyphs, TemplatesGiveGlyphsInBothSizes) {
  SECBmpMgr* mgr = new SECBmpMgr;
  EXPECT_EQ(mgr->GetImageSize(), CSize(16, 15));  // before any template
  EXPECT_FALSE(mgr->LoadToolBarResource(999));
  ASSERT_TRUE(mgr->LoadToolBarResource(128));
  ASSERT_TRUE(mgr->LoadToolBarResource(154));
  EXPECT_EQ(mgr->GetImageSize(), CSize(16, 16));
  HBITMAP hBitmap = nullptr;
  int nImage = -1;
  ASSERT_TRUE(mgr->GetGlyph(32803, hBitmap, nImage));
  EXPECT_EQ(nImage, 3);  // separators take no glyph
  EXPECT_EQ(hBitmap, mgr->GetStrip(0).hSmall);
  EXPECT_FALSE(mgr->GetGlyph(4711, hBitmap, nImage));
  // a command in two templates keeps the glyph of the first
  const UINT again[] = {32800, 32899};
  mgr->AddStrip(MAKEINTRESOURCE(154), nullptr, again, 2, TRUE);
  ASSERT_TRUE(mgr->GetGlyph(32800, hBitmap, nImage));
  EXPECT_EQ(hBitmap, mgr->GetStrip(0).hSmall);
  EXPECT_EQ(nImage, 0);
  // the strip's light grey is the button face, its white the highlight
  EXPECT_EQ(PixelOf(mgr->GetStrip(0).hSmall, 0, 0), ::GetSysColor(COLOR_BTNFACE));

  // large buttons without a large template: every glyph stretched to 22 x 24
  mgr->SetSmallMode(FALSE);
  EXPECT_EQ(mgr->GetImageSize(), CSize(22, 24));
  ASSERT_TRUE(mgr->GetGlyph(32803, hBitmap, nImage));
  BITMAP bm;
  ASSERT_TRUE(::GetObject(hBitmap, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 22 * 12);
  EXPECT_EQ(bm.bmHeight, 24);
  EXPECT_EQ(mgr->GetStrip(0).hSmall, nullptr);
  mgr->SetSmallMode(TRUE);
  EXPECT_EQ(mgr->GetStrip(0).hLarge, nullptr);
  EXPECT_NE(mgr->GetStrip(0).hSmall, nullptr);
  mgr->Release();
}

// ---- a frame with a toolbar manager ---------------------------------------------------------

class CMgrFrame : public SECFrameWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID >= 32800 && nID < 32900) {
      if (nCode == CN_COMMAND && pInfo == nullptr) commands.push_back(nID);
      if (nCode == CN_UPDATE_COMMAND_UI) {
        // one disabled and one checked button to show
        static_cast<CCmdUI*>(pExtra)->Enable(nID != 32842);
        if (nID == 32843) static_cast<CCmdUI*>(pExtra)->SetCheck(1);
      }
      return TRUE;
    }
    return SECFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
};

// The Customize sheet with its Toolbars page and a Commands page of two groups.
struct CustomizeSheet {
  CustomizeSheet(CFrameWnd* pFrame, SECToolBarManager* pManager) : sheet("Customize", pFrame) {
    bars.SetManager(pManager);
    cmds.SetManager(pManager);
    cmds.DefineBtnGroup("File", 15, kFileIds);
    cmds.DefineBtnGroup("Views", 12, kViewIds);
    sheet.AddPage(&bars);
    sheet.AddPage(&cmds);
  }
  SECToolBarSheet sheet;
  SECToolBarsPage bars;
  SECToolBarCmdPage cmds{IDD_SEC_TOOLBAR_CMD_PAGE, 0};
};

class ToolbarManager : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    quilex_resources_toolkit_controls_tests_toolbars();
  }
  void TearDown() override {
    if (frame_ != nullptr && ::IsWindow(frameWnd_)) frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    GuiTest::TearDown();
  }
  // A frame like a main frame: four toolbars from definitions, docked on
  // the top in one row, and the layout of `profile` when given.
  void Make(BOOL bCool = TRUE, const char* profile = nullptr) {
    frame_ = new CMgrFrame;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CWhiteView);
    ASSERT_TRUE(
        frame_->Create(nullptr, "Toolbars", WS_OVERLAPPEDWINDOW, CRect(10, 10, 910, 250), nullptr, nullptr, 0, &ctx));
    frameWnd_ = frame_->m_hWnd;
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(frame_);
    mgr_ = new SECToolBarManager(frame_);
    ASSERT_TRUE(mgr_->LoadToolBarResource(128));
    ASSERT_TRUE(mgr_->LoadToolBarResource(154));
    ASSERT_TRUE(mgr_->LoadToolBarResource(161));
    ASSERT_TRUE(mgr_->LoadToolBarResource(150));
    mgr_->DefineDefaultToolBar(ID_FILE_BAR, "File", 15, kFileIds, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP);
    mgr_->DefineDefaultToolBar(ID_SOURCE_BAR, "Data Source", 5, kSourceIds, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP,
                               ID_FILE_BAR);
    mgr_->DefineDefaultToolBar(ID_EVENTS_BAR, "Events & Units", 7, kEventIds, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP,
                               ID_SOURCE_BAR);
    mgr_->DefineDefaultToolBar(ID_VIEWS_BAR, "Views", 12, kViewIds, CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP, ID_EVENTS_BAR);
    mgr_->EnableCoolLook(bCool, 768);
    frame_->m_pControlBarManager = mgr_;
    if (panels_) {
      // two sizing bars besides the toolbars, as a program's views
      for (UINT id : {301u, 302u}) {
        auto* bar = new SECControlBar;
        ASSERT_TRUE(bar->Create(frame_, id == 301 ? "Panel" : "Log",
                                WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_SIZE_DYNAMIC, CBRS_EX_COOL | CBRS_EX_GRIPPER,
                                id));
        bar->m_bAutoDelete = TRUE;
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame_->DockControlBarEx(bar, id == 301 ? SEC_IDW_DOCKBAR_LEFT : SEC_IDW_DOCKBAR_BOTTOM, 0, 0, 1.0f, 120);
      }
    }
    if (profile != nullptr) SECLoadBarState(frame_, profile, mgr_);
    mgr_->LoadState("Test");
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    for (SECCustomToolBar* bar : mgr_->GetToolBars()) bar->OnUpdateCmdUI(frame_, TRUE);
    quilex::offscreen::Pump();
  }
  SECCustomToolBar* Bar(UINT id) { return mgr_->FindToolBar(id); }
  // Large Buttons or the cool look switched over; what was done.
  std::string SwitchLook(bool largeButtons) {
    if (largeButtons) mgr_->SetLargeButtons(!mgr_->IsLargeButtons());
    else mgr_->EnableCoolLook(!mgr_->IsCoolLook(), 768);
    return largeButtons ? "large buttons" : "cool look";
  }
  // Saves the layout and the settings, and makes the frame and manager anew
  // from them, as a restart of the program does; `meanwhile` runs while the
  // program is away.
  void Restart(const char* profile = "Layout", const std::function<void()>& meanwhile = {}) {
    SECSaveBarState(frame_, profile, mgr_);
    mgr_->SaveState("Test");
    frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
    if (meanwhile) meanwhile();
    Make(TRUE, profile);
  }
  // Every toolbar's place and size as shown: a floating one's floating
  // window on the screen, a docked one in the frame; hidden ones as such.
  std::string Shapes() {
    std::string out;
    const std::vector<SECCustomToolBar*> toolbars = mgr_->GetToolBars();
    std::vector<CControlBar*> bars(toolbars.begin(), toolbars.end());
    for (UINT id : {301u, 302u})
      if (CControlBar* panel = frame_->GetControlBar(id)) bars.push_back(panel);
    for (CControlBar* bar : bars) {
      CRect r;
      const bool floating = bar->IsFloating();
      if (floating) {
        bar->GetParentOwner()->GetWindowRect(&r);
      } else {
        bar->GetWindowRect(&r);
        frame_->ScreenToClient(&r);
      }
      char line[128];
      snprintf(line, sizeof line, "%u %s %d,%d %dx%d\n", bar->GetDlgCtrlID(),
               !bar->IsVisible() ? "hidden"
               : floating        ? "floating"
                                 : "docked",
               r.left, r.top, r.Width(), r.Height());
      out += line;
    }
    return out;
  }
  // The shapes of the floating bars the user sees (the docked ones follow
  // the frame, which a test makes anew at a restart).
  std::string FloatingShapes() {
    std::string out;
    std::istringstream lines(Shapes());
    for (std::string line; std::getline(lines, line);)
      if (line.find(" floating ") != std::string::npos) out += line + "\n";
    return out;
  }
  CPoint Centre(SECCustomToolBar* bar, int index) {
    CRect r;
    bar->GetButtonRect(index, r);
    bar->ClientToScreen(&r);
    return r.CenterPoint();
  }
  CMgrFrame* frame_ = nullptr;
  HWND frameWnd_ = nullptr;
  SECToolBarManager* mgr_ = nullptr;
  bool panels_ = false;
};

TEST_F(ToolbarManager, DefaultToolBarsLieInOneTopRowInDefinitionOrder) {
  Make();
  const std::vector<SECCustomToolBar*> bars = mgr_->GetToolBars();
  ASSERT_EQ(bars.size(), 4u);
  const UINT ids[] = {ID_FILE_BAR, ID_SOURCE_BAR, ID_EVENTS_BAR, ID_VIEWS_BAR};
  const char* titles[] = {"File", "Data Source", "Events & Units", "Views"};
  CRect prev;
  for (int i = 0; i < 4; ++i) {
    SECCustomToolBar* bar = Bar(ids[i]);
    ASSERT_NE(bar, nullptr);
    CString title;
    bar->GetWindowText(title);
    EXPECT_EQ(std::string(title), titles[i]);
    EXPECT_EQ(bar->m_dwExStyle & 0x300, 0x300u);
    EXPECT_EQ(bar->GetBitmapManager(), mgr_->GetBitmapManager());
    EXPECT_EQ(bar->GetButton(0)->m_cy, 23);  // 16-pixel glyphs
    CRect r;
    bar->GetWindowRect(&r);
    if (i > 0) {
      EXPECT_EQ(r.top, prev.top) << titles[i];
      EXPECT_GE(r.left, prev.right) << titles[i];
    }
    prev = r;
  }
  EXPECT_EQ(Ids(Bar(ID_SOURCE_BAR)), "32820 32821 32822 32823 32824");
  // a click still gives its command once
  const CPoint p = Centre(Bar(ID_SOURCE_BAR), 1);
  quilex::offscreen::Click(p.x, p.y);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32821});
  CheckPicture(frameWnd_, "toolbars_cool.png");
}

TEST_F(ToolbarManager, ACheckBoxToggledOnOneToolbarTogglesEverywhere) {
  Make();
  const UINT ids[] = {32830, 32803};
  Bar(ID_SOURCE_BAR)->SetButtons(ids, 2);
  Bar(ID_EVENTS_BAR)->SetButtons(ids, 2);
  for (UINT bar : {ID_SOURCE_BAR, ID_EVENTS_BAR})
    Bar(bar)->SetButtonState(1, Bar(bar)->GetButtonState(1) | SEC_TBBS_CHECKBOX);
  frame_->RecalcLayout();
  const CPoint p = Centre(Bar(ID_SOURCE_BAR), 1);
  quilex::offscreen::Click(p.x, p.y);
  EXPECT_EQ(frame_->commands, std::vector<UINT>{32803});
  EXPECT_TRUE(Bar(ID_SOURCE_BAR)->GetButtonState(1) & SEC_TBBS_CHECKED);
  EXPECT_TRUE(Bar(ID_EVENTS_BAR)->GetButtonState(1) & SEC_TBBS_CHECKED);
}

TEST_F(ToolbarManager, ClassicLookAndLargeButtons) {
  Make(FALSE);
  EXPECT_EQ(Bar(ID_FILE_BAR)->m_dwExStyle & 0x300, 0u);
  CheckPicture(frameWnd_, "toolbars_classic.png");
  mgr_->SetLargeButtons(TRUE);
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(0)->m_cx, 29);
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(3)->m_cx, 10);
  // a separator added now is as wide as the others, as a restart makes it
  Bar(ID_FILE_BAR)->InsertButton(1, 0, TRUE);
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(1)->m_cx, 10);
  Bar(ID_FILE_BAR)->RemoveButton(1);
  mgr_->SetLargeButtons(FALSE);
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(0)->m_cx, 23);
}

TEST_F(ToolbarManager, UserToolBarsTakeTheFirstFreeId) {
  Make();
  SECCustomToolBar* a = mgr_->CreateNewToolBar(nullptr);
  SECCustomToolBar* b = mgr_->CreateNewToolBar("Mine");
  SECCustomToolBar* c = mgr_->CreateNewToolBar(nullptr);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetDlgCtrlID(), 59424);
  EXPECT_EQ(c->GetDlgCtrlID(), 59426);
  b->DestroyWindow();
  SECCustomToolBar* d = mgr_->CreateNewToolBar(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDlgCtrlID(), 59425);
  CString title;
  d->GetWindowText(title);
  EXPECT_EQ(std::string(title), "ToolBar2");
  // the menu bar's id is never handed out
  for (int i = 0; i < 300; ++i) {
    SECCustomToolBar* bar = mgr_->CreateNewToolBar(nullptr);
    if (bar == nullptr) break;
    EXPECT_LE(bar->GetDlgCtrlID(), SEC_IDW_USER_TOOLBAR_LAST);
  }
  EXPECT_EQ(mgr_->CreateNewToolBar(nullptr), nullptr);
}

TEST_F(ToolbarManager, SavedButtonsAreTheEntriesOfTheButtons) {
  Make();
  SECCustomToolBar* bar = Bar(ID_SOURCE_BAR);
  const UINT ids[] = {100, 0, 101};
  bar->SetButtons(ids, 3);
  SECControlBarInfo info;
  bar->OnGetBarInfo(&info);
  ASSERT_NE(info.m_pExtension, nullptr);
  info.m_pExtension->SaveState("Saved-Bar0");
  BYTE* data = nullptr;
  UINT n = 0;
  ASSERT_TRUE(app_->GetProfileBinary("Saved-Bar0", "Buttons", &data, &n));
  const std::vector<BYTE> bytes(data, data + n);
  delete[] data;
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x65, 0, 0, 0, 0}));
  EXPECT_EQ(std::string(app_->GetProfileString("Saved-Bar0", "Title", "")), "Data Source");
}

// The record reads back what it saved, in the profile form and in the
// archive form, called through the base record as the dock state does.
TEST_F(ToolbarManager, SavedContentsReadBackThroughTheBaseRecord) {
  Make();
  const UINT ids[] = {100, 0, 101};
  Bar(ID_SOURCE_BAR)->SetButtons(ids, 3);
  SECControlBarInfo info;
  Bar(ID_SOURCE_BAR)->OnGetBarInfo(&info);
  SECControlBarInfoEx* saved = info.m_pExtension;
  ASSERT_NE(saved, nullptr);
  saved->SaveState("Saved-Bar0");
  SECDockState state;
  auto idsOf = [](const SECCustomToolBarInfoEx& r) {
    std::vector<UINT> v;
    for (const SECBtnInfo& b : r.m_btnInfo) v.push_back(b.m_nID);
    return v;
  };
  const std::vector<UINT> want(ids, ids + 3);
  SECCustomToolBarInfoEx fromProfile;
  SECControlBarInfoEx& profileBase = fromProfile;
  EXPECT_TRUE(profileBase.LoadState("Saved-Bar0", &state));
  EXPECT_EQ(idsOf(fromProfile), want);
  EXPECT_EQ(std::string(fromProfile.m_strTitle), "Data Source");
  EXPECT_FALSE(profileBase.LoadState("Unsaved-Bar0", &state));
  EXPECT_TRUE(fromProfile.m_btnInfo.empty());
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    saved->Serialize(ar, &state);
    ar.Close();
  }
  mem.SeekToBegin();
  SECCustomToolBarInfoEx fromArchive;
  {
    CArchive ar(&mem, CArchive::load);
    static_cast<SECControlBarInfoEx&>(fromArchive).Serialize(ar, &state);
    ar.Close();
  }
  EXPECT_EQ(idsOf(fromArchive), want);
  EXPECT_EQ(std::string(fromArchive.m_strTitle), "Data Source");
}

TEST_F(ToolbarManager, LayoutRestoresContentsAndUserToolBars) {
  Make();
  const UINT ids[] = {32803, 0, 32801};
  Bar(ID_FILE_BAR)->SetButtons(ids, 3);
  SECCustomToolBar* mine = mgr_->CreateNewToolBar("Mine");
  mine->InsertButton(0, 32840, FALSE, TRUE);
  frame_->DockControlBar(mine, AFX_IDW_DOCKBAR_BOTTOM);
  mgr_->SetLargeButtons(TRUE);
  SECSaveBarState(frame_, "Layout", mgr_);
  mgr_->SaveState("Test");
  frame_->DestroyWindow();
  delete mgr_;
  mgr_ = nullptr;
  quilex::offscreen::Pump();

  Make(TRUE, "Layout");
  EXPECT_EQ(Ids(Bar(ID_FILE_BAR)), "32803 0 32801");
  ASSERT_NE(Bar(59424), nullptr);
  EXPECT_EQ(Ids(Bar(59424)), "32840");
  CString title;
  Bar(59424)->GetWindowText(title);
  EXPECT_EQ(std::string(title), "Mine");
  EXPECT_TRUE(mgr_->IsLargeButtons());
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(0)->m_cx, 29);
  EXPECT_EQ(Ids(Bar(ID_VIEWS_BAR)).substr(0, 5), "32840");
}

// A toolbar set saved as a program saves it at its end (the layout with
// every toolbar's contents, then the manager's settings, in one group) onto
// a full disk or into a store that may not be written is the new set whole
// or the one saved before; a set that is not saved is told once.
TEST_F(ToolbarManager, AToolbarSetSavedOntoAFullDiskIsWholeOrTheOldOne) {
  const std::string key = "Software\\Quilex Tests\\Toolkit";
  auto save = [&](const char* layout, const char* settings) {
    quilex::framework::SettingsGroup group("The toolbars");
    SECSaveBarState(frame_, layout, mgr_);
    mgr_->SaveState(settings);
    return group.Commit() != FALSE;
  };
  auto text = [&](const char* layout, const char* settings) {
    return quilex::testing::StoreText(key, std::string(layout) + "-") + "\n" +
           quilex::testing::StoreText(key, std::string(settings) + "-");
  };
  // set A: the default toolbars; set B: customised, with a user toolbar
  auto setB = [&] {
    const UINT ids[] = {32803, 0, 32801};
    Bar(ID_FILE_BAR)->SetButtons(ids, 3);
    SECCustomToolBar* mine = mgr_->CreateNewToolBar("Meine Werkzeuge \xE2\x82\xAC");
    mine->InsertButton(0, 32840, FALSE, TRUE);
    frame_->DockControlBar(mine, AFX_IDW_DOCKBAR_BOTTOM);
    frame_->FloatControlBar(Bar(ID_VIEWS_BAR), CPoint(300, 300));
    mgr_->SetLargeButtons(TRUE);
  };
  quilex::dialogs::MessageBoxAnswerer boxes;
  quilex::testing::StoreSaver saver;
  saver.store = quilex::RegistryStorePath();
  saver.text = [&] { return text("Set", "Mgr"); };
  saver.save = [&] { return save("Set", "Mgr"); };
  saver.told = [&] { return boxes.Count(); };
  saver.reset = [&] {
    if (frame_ != nullptr && ::IsWindow(frameWnd_)) frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
    for (int i = 0; i < 16; ++i) app_->WriteProfileString(("Set-Bar" + std::to_string(i)).c_str(), nullptr, nullptr);
    Make();
    save("Set", "Mgr");
    setB();
  };
  Make();
  save("Set", "Mgr");
  saver.before = saver.text();
  setB();
  save("Other", "OtherMgr");
  saver.after = text("Other", "OtherMgr");
  ASSERT_NE(saver.before, saver.after);
  EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
  for (const auto& box : boxes.Log()) EXPECT_EQ(box.call.text.rfind("The toolbars could not be saved.\n", 0), 0u);
}

// Floating toolbars keep their shape through restarts and through Large
// Buttons off and on, and docked ones theirs, one ending in a separator too.
TEST_F(ToolbarManager, ToolBarsKeepTheirShapeThroughRestartsAndButtonSizes) {
  for (BOOL large : {FALSE, TRUE}) {
    Make();
    const UINT events[] = {32830, 32831, 0, 32832, 0};
    Bar(ID_EVENTS_BAR)->SetButtons(events, 5);
    frame_->FloatControlBar(Bar(ID_FILE_BAR), CPoint(300, 300));
    frame_->FloatControlBar(Bar(ID_VIEWS_BAR), CPoint(200, 400));
    mgr_->SetLargeButtons(large);
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
    const std::string shown = Shapes();
    for (int start = 1; start <= 3; ++start) {
      Restart();
      EXPECT_EQ(Shapes(), shown) << (large ? "large" : "small") << " buttons, start " << start;
    }
    for (BOOL b : {BOOL(!large), large}) {
      mgr_->SetLargeButtons(b);
      frame_->RecalcLayout();
      quilex::offscreen::Pump();
    }
    // docked toolbars pushed along by larger buttons keep their places
    auto floating = [](const std::string& shapes) {
      std::string out;
      for (size_t at = 0, end; at < shapes.size(); at = end + 1) {
        end = shapes.find('\n', at);
        const std::string line = shapes.substr(at, end - at);
        if (line.find("floating") != std::string::npos) out += line + "\n";
      }
      return out;
    };
    EXPECT_EQ(floating(Shapes()), floating(shown)) << (large ? "large" : "small") << " buttons switched off and on";
    frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
  }
}

// Seeded walks of what a user does with the bars on a desktop of several
// monitors whose monitors go and come back, while the program runs and
// between restarts: bars floated by the program, by a drag of their caption
// or by a double click, sized by a border across the monitors, hidden and
// shown again (at once or at the next layout), docked, with Large Buttons
// and the cool look switched.  After every step each floating bar the user
// sees floats in a shown frame whose caption's buttons lie on a monitor's
// work area, and after a restart on the same monitors every floating bar is
// back where it was, as large.  QUILEX_REACH_WALK="seeds,steps" runs a
// larger walk, QUILEX_REACH_WALK_SEED=n the walk of seed n alone.
TEST_F(ToolbarManager, EveryBarLandsWithinReachOnTheMonitorsThereAre) {
  int seeds = 4, steps = 30;
  if (const char* env = getenv("QUILEX_REACH_WALK")) sscanf(env, "%d,%d", &seeds, &steps);
  panels_ = true;
  const UINT barIds[] = {ID_FILE_BAR, ID_SOURCE_BAR, ID_EVENTS_BAR, ID_VIEWS_BAR, 301, 302};
  // seeds 1 to `seeds` of `steps` steps, or the walk of the one seed asked
  struct Walk {
    unsigned seed;
    int steps;
  };
  std::vector<Walk> walks;
  for (int seed = 1; seed <= seeds; ++seed) walks.push_back(Walk{unsigned(seed), steps});
  if (const char* env = getenv("QUILEX_REACH_WALK_SEED")) walks = {Walk{unsigned(atoi(env)), steps}};
  for (const Walk& w : walks) {
    if (HasFailure()) break;
    const unsigned seed = w.seed;
    const int steps = w.steps;
    std::mt19937 rng{seed};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    quilex::testing::ChangingDesktop desktop(rng);
    Make();
    std::string walk;
    for (int step = 0; step < steps && !HasFailure(); ++step) {
      CControlBar* bar = frame_->GetControlBar(barIds[pick(6)]);
      ASSERT_NE(bar, nullptr);
      const std::string id = std::to_string(bar->GetDlgCtrlID());
      std::string what;
      const int kind = pick(10);
      switch (kind) {
        case 0: {
          const POINT at = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what = "float " + id + " at " + std::to_string(at.x) + "," + std::to_string(at.y);
          frame_->FloatControlBar(bar, at);
          break;
        }
        case 9: {
          // its floating frame sized by a border, across the monitors
          static const LRESULT borders[] = {HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTBOTTOMRIGHT};
          const LRESULT border = borders[pick(5)];
          const POINT to = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what = "size " + id + " by border " + std::to_string(border) + " to " + std::to_string(to.x) + "," +
                 std::to_string(to.y);
          if (bar->IsFloating() && bar->IsVisible())
            quilex::testing::DragByPart(bar->GetParentOwner()->m_hWnd, border, to);
          break;
        }
        case 1: {
          // by its floating frame's caption, Ctrl held so that it does not dock
          const POINT to = quilex::testing::PointOnAMonitor(desktop.Now(), rng);
          what = "drag " + id + " to " + std::to_string(to.x) + "," + std::to_string(to.y);
          if (bar->IsFloating() && bar->IsVisible())
            quilex::testing::DragByCaption(bar->GetParentOwner()->m_hWnd, to, true);
          break;
        }
        case 2:
          what = "double click " + id;
          if (bar->m_pDockContext && bar->IsVisible()) bar->m_pDockContext->ToggleDocking();
          break;
        case 3:
          what = "hide " + id;
          frame_->ShowControlBar(bar, FALSE, FALSE);
          break;
        case 4: {
          const bool delay = pick(2) != 0;
          what = "show " + id + (delay ? " at the next layout" : "");
          frame_->ShowControlBar(bar, TRUE, delay);
          break;
        }
        case 5:
        case 6: what = SwitchLook(kind == 5); break;
        case 7: what = desktop.WhileRunning(); break;
        default: {
          // a restart; a monitor may go or come back while the program is
          // away; while the monitors stay, every bar comes back as it was
          frame_->RecalcLayout();
          quilex::offscreen::Pump();
          const std::string before = FloatingShapes();
          Restart("Reach", [&] { what = desktop.BetweenRestarts(); });
          if (what == "restart") {
            frame_->RecalcLayout();
            quilex::offscreen::Pump();
            EXPECT_EQ(FloatingShapes(), before)
                << "seed " << seed << ", " << quilex::testing::Describe(desktop.Full()) << walk;
          }
          break;
        }
      }
      frame_->RecalcLayout();
      quilex::offscreen::Pump();
      walk += "\n  " + what;
      for (UINT barId : barIds) {
        CControlBar* b = frame_->GetControlBar(barId);
        if (b == nullptr || !b->IsFloating() || !b->IsVisible()) continue;
        const std::string where = "bar " + std::to_string(barId) + ", seed " + std::to_string(seed) + ", " +
                                  quilex::testing::Describe(desktop.Full()) + walk;
        EXPECT_TRUE(b->GetParentOwner()->IsWindowVisible()) << "its frame is hidden; " << where;
        const HWND mini = b->GetParentOwner()->m_hWnd;
        EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(mini, desktop.Now())) << where;
        if (::GetWindowLong(mini, GWL_STYLE) & WS_THICKFRAME)
          EXPECT_TRUE(quilex::testing::NoLargerThanItsWorkArea(mini, desktop.Now())) << where;
      }
    }
    frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A toolbar the user floats by a double click on its gripper (its floating
// size taken from its docked place, then wrapped at its own width) floats in
// a frame that fits it, the size a restart gives it.
TEST_F(ToolbarManager, AToolbarFloatedByADoubleClickComesBackAsLargeAfterARestart) {
  for (UINT id : {ID_FILE_BAR, ID_SOURCE_BAR, ID_EVENTS_BAR, ID_VIEWS_BAR}) {
    SCOPED_TRACE(id);
    Make();
    if (id == ID_FILE_BAR) {
      // the user's double click on the gripper of the first bar of the row
      CRect r;
      Bar(id)->GetWindowRect(&r);
      const CPoint grip(r.left + 4, r.CenterPoint().y);
      quilex::offscreen::ForgetLastClick();
      quilex::offscreen::Click(grip.x, grip.y);
      quilex::offscreen::Click(grip.x, grip.y);
    } else {
      Bar(id)->m_pDockContext->ToggleDocking();
    }
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
    ASSERT_TRUE(Bar(id)->IsFloating());
    const std::string shown = Shapes();
    Restart();
    EXPECT_EQ(Shapes(), shown);
    frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
  }
}

// Saves the layout "Walk" afresh (sections of an earlier save go first) and
// the manager's settings; gives what the save wrote.
std::string SaveWalk(CFrameWnd* frame, SECToolBarManager* mgr) {
  toolkit_tests::ForgetProfileSections("Walk-");
  SECSaveBarState(frame, "Walk", mgr);
  mgr->SaveState("Test");
  return toolkit_tests::ProfileSections("Walk-") + toolkit_tests::ProfileSections("Test-ToolBarManager");
}

// Seeded walks of what a user does with the bars: after every step the
// layout is saved, the frame and manager are made anew and load it, every
// bar must be where and as large as it was shown, and a second save must
// write what the first wrote.  QUILEX_LAYOUT_WALK="seeds,steps" runs a
// larger walk.
TEST_F(ToolbarManager, SeededWalksComeBackTheSameAfterEveryRestart) {
  int seeds = 3, steps = 20;
  if (const char* env = getenv("QUILEX_LAYOUT_WALK")) sscanf(env, "%d,%d", &seeds, &steps);
  panels_ = true;
  const UINT sides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM};
  const UINT toolbarIds[] = {ID_FILE_BAR, ID_SOURCE_BAR, ID_EVENTS_BAR, ID_VIEWS_BAR};
  for (int seed = 1; seed <= seeds && !HasFailure(); ++seed) {
    std::mt19937 rng{unsigned(seed)};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Make();
    for (int step = 0; step < steps && !HasFailure(); ++step) {
      std::vector<CControlBar*> bars;
      for (UINT id : toolbarIds) bars.push_back(Bar(id));
      auto* panel = static_cast<SECControlBar*>(frame_->GetControlBar(pick(2) ? 301 : 302));
      bars.push_back(panel);
      CControlBar* bar = bars[size_t(pick(int(bars.size())))];
      auto* sec = dynamic_cast<SECControlBar*>(bar);
      if (sec && sec->m_bAutoHidden) sec->EnableAutoHide(FALSE);
      std::string what;
      const int kind = pick(8);
      switch (kind) {
        case 0:
          what = "dock " + std::to_string(bar->GetDlgCtrlID());
          frame_->DockControlBar(bar, sides[pick(4)]);
          break;
        case 1:
          what = "float " + std::to_string(bar->GetDlgCtrlID());
          frame_->FloatControlBar(bar, CPoint(20 + pick(600), 40 + pick(400)));
          break;
        case 2:
          what = "resize " + std::to_string(bar->GetDlgCtrlID());
          if (bar->IsFloating()) {
            bar->CalcDynamicLayout(40 + pick(360), LM_HORZ | LM_COMMIT);
            bar->GetParentFrame()->RecalcLayout();
          } else if (sec) {
            sec->m_fPctWidth = 0.1f + 0.8f * float(pick(100)) / 100.0f;
          }
          break;
        case 3:
          what = "auto-hide " + std::to_string(panel->GetDlgCtrlID());
          panel->EnableAutoHide(!panel->m_bAutoHidden);
          break;
        case 4: {
          SECCustomToolBar* tb = Bar(toolbarIds[pick(4)]);
          what = "customise " + std::to_string(tb->GetDlgCtrlID());
          if (tb->GetBtnCount() > 2 && pick(2)) {
            tb->RemoveButton(pick(tb->GetBtnCount()));
          } else {
            const UINT id = pick(5) ? kViewIds[pick(12)] : 0;
            tb->InsertButton(pick(tb->GetBtnCount() + 1), id, id == 0);
          }
          break;
        }
        case 5:
        case 6: what = SwitchLook(kind == 5); break;
        default:
          what = "toggle " + std::to_string(bar->GetDlgCtrlID());
          if (bar->m_pDockContext) bar->m_pDockContext->ToggleDocking();
          break;
      }
      frame_->RecalcLayout();
      quilex::offscreen::Pump();
      const std::string shown = Shapes();
      const std::string saved = SaveWalk(frame_, mgr_);
      frame_->DestroyWindow();
      delete mgr_;
      mgr_ = nullptr;
      quilex::offscreen::Pump();
      Make(TRUE, "Walk");
      const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what;
      EXPECT_EQ(Shapes(), shown) << where;
      EXPECT_EQ(SaveWalk(frame_, mgr_), saved) << where;
    }
    frame_->DestroyWindow();
    delete mgr_;
    mgr_ = nullptr;
    quilex::offscreen::Pump();
  }
}

TEST(ToolbarContentsValue, DamagedValuesKeepWhatIsWhole) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    BOOL whole;
    std::vector<UINT> ids;
    std::vector<size_t> extra;
  };
  const std::vector<Case> cases = {
      {"empty", {}, TRUE, {}, {}},
      {"one entry with two extra bytes", {1, 0, 0, 0, 2, 7, 8}, TRUE, {1}, {2}},
      {"cut inside the id", {1, 0, 0, 0, 0, 2, 0}, FALSE, {1}, {0}},
      {"more extra bytes than are left", {1, 0, 0, 0, 0, 2, 0, 0, 0, 9, 1}, FALSE, {1}, {0}},
      {"a separator and a large id", {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}, TRUE, {0, 0xFFFFFFFFu}, {0, 0}},
  };
  for (const Case& c : cases) {
    SECBtnInfoArray out;
    EXPECT_EQ(SECDecodeToolBarButtons(c.bytes.data(), c.bytes.size(), out), c.whole) << c.what;
    std::vector<UINT> ids;
    std::vector<size_t> extra;
    for (const SECBtnInfo& b : out) ids.push_back(b.m_nID), extra.push_back(b.m_extra.size());
    EXPECT_EQ(ids, c.ids) << c.what;
    EXPECT_EQ(extra, c.extra) << c.what;
    if (c.whole) {
      EXPECT_EQ(SECEncodeToolBarButtons(out), c.bytes) << c.what;
    }
  }
  // thousands of buttons are cut at the limit
  std::vector<BYTE> many(5 * 10000, 0);
  SECBtnInfoArray out;
  EXPECT_FALSE(SECDecodeToolBarButtons(many.data(), many.size(), out));
  EXPECT_EQ(out.size(), 4096u);
}

// ---- drag customisation ---------------------------------------------------------------------

TEST_F(ToolbarManager, CustomizeDragsMoveCopyAndDelete) {
  Make();
  mgr_->SetCustomizeMode(1);
  SECCustomToolBar* source = Bar(ID_SOURCE_BAR);
  SECCustomToolBar* events = Bar(ID_EVENTS_BAR);
  // a click only selects
  CPoint p = Centre(source, 0);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}});
  EXPECT_EQ(source->GetSelectedIndex(), 0);
  EXPECT_EQ(mgr_->GetSelectedToolBar(), source);
  EXPECT_TRUE(frame_->commands.empty());

  // dragged off all toolbars: deleted
  p = Centre(source, 1);
  quilex::offscreen::Play({{Event::Down, p.x, p.y},
                           {Event::Move, p.x + 10, p.y + 60},
                           {Event::Move, p.x + 10, p.y + 120},
                           {Event::Up, p.x + 10, p.y + 120}});
  EXPECT_EQ(Ids(source), "32820 32822 32823 32824");

  // Ctrl-dragged onto another toolbar: copied to the drop place
  p = Centre(source, 0);
  const CPoint q = Centre(events, 1);
  HCURSOR during = nullptr;
  quilex::offscreen::Play({{Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL},
                           {Event::Down, p.x, p.y},
                           {Event::Move, q.x, q.y},
                           {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, [&] { during = ::GetCursor(); }},
                           {Event::Move, q.x + 1, q.y},
                           {Event::Up, q.x + 1, q.y},
                           {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL}});
  // the copy cursor shows while a copy is dragged
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(during, ::LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(IDC_SEC_COPY_CURSOR), RT_GROUP_CURSOR),
                                 MAKEINTRESOURCE(IDC_SEC_COPY_CURSOR)));
  EXPECT_EQ(Ids(source), "32820 32822 32823 32824");
  EXPECT_EQ(Ids(events), "32830 32831 32820 0 32832 32833 32834 32835");
  EXPECT_EQ(mgr_->GetSelectedToolBar(), events);

  // plain drag onto another toolbar: moved
  p = Centre(source, 3);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, q.x, q.y}, {Event::Up, q.x + 1, q.y}});
  EXPECT_EQ(Ids(source), "32820 32822 32823");
  EXPECT_EQ(Ids(events), "32830 32831 32824 32820 0 32832 32833 32834 32835");

  // Esc and the right button cancel
  p = Centre(source, 0);
  quilex::offscreen::Play({{Event::Down, p.x, p.y},
                           {Event::Move, p.x, p.y + 100},
                           {Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
                           {Event::Up, p.x, p.y + 100}});
  quilex::offscreen::Play({{Event::Down, p.x, p.y},
                           {Event::Move, p.x, p.y + 100},
                           {Event::Down, p.x, p.y + 100, quilex::offscreen::Button::Right},
                           {Event::Up, p.x, p.y + 100, quilex::offscreen::Button::Right},
                           {Event::Up, p.x, p.y + 100}});
  EXPECT_EQ(Ids(source), "32820 32822 32823");
  EXPECT_NE(CWnd::GetCapture(), source);
  // so do the loss of the capture and WM_QUIT (which goes back to the thread)
  const std::vector<std::function<void()>> ends = {[] { ::ReleaseCapture(); }, [] { ::PostQuitMessage(0); }};
  for (const auto& end : ends) {
    quilex::offscreen::Play({{Event::Down, p.x, p.y},
                             {Event::Move, p.x, p.y + 100},
                             {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, end},
                             {Event::Move, p.x, p.y + 101},
                             {Event::Up, p.x, p.y + 101}});
    EXPECT_EQ(Ids(source), "32820 32822 32823");
  }
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ToolbarManager, SmallDragsNudgeSeparators) {
  Make();
  mgr_->SetCustomizeMode(1);
  SECCustomToolBar* source = Bar(ID_SOURCE_BAR);
  auto drag = [&](int index, int dx) {
    const CPoint p = Centre(source, index);
    quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, p.x + dx, p.y}, {Event::Up, p.x + dx, p.y}});
  };
  drag(2, 1);
  EXPECT_EQ(Ids(source), "32820 32821 32822 32823 32824");
  drag(2, 4);  // a separator before it
  EXPECT_EQ(Ids(source), "32820 32821 0 32822 32823 32824");
  drag(3, 4);  // already after a separator: none after it to remove
  EXPECT_EQ(Ids(source), "32820 32821 0 32822 32823 32824");
  drag(3, -4);  // back to the left: the separator before it goes
  EXPECT_EQ(Ids(source), "32820 32821 32822 32823 32824");
}

TEST_F(ToolbarManager, DisabledButtonsAreDraggedInCustomizeMode) {
  Make();
  mgr_->SetCustomizeMode(1);
  SECCustomToolBar* views = Bar(ID_VIEWS_BAR);
  ASSERT_TRUE(views->GetButtonState(2) & SEC_TBBS_DISABLED);  // 32842
  const CPoint p = Centre(views, 2);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, p.x, p.y + 80}, {Event::Up, p.x, p.y + 80}});
  EXPECT_EQ(Ids(views), "32840 32841 32843 0 32844 32845 32846 32847 0 32848 32849");
}

TEST_F(ToolbarManager, ToolbarsPageResetsHidesRenamesAndCancels) {
  Make();
  SECCustomToolBar* mine = mgr_->CreateNewToolBar("Mine");
  mine->InsertButton(0, 32840, FALSE, TRUE);
  frame_->FloatControlBar(mine, CPoint(500, 300));
  Bar(ID_SOURCE_BAR)->RemoveButton(0);
  Bar(ID_SOURCE_BAR)->RemoveButton(0);
  SECToolBarSheet sheet("Customize", frame_);
  SECToolBarsPage bars;
  bars.SetManager(mgr_);
  sheet.AddPage(&bars);
  ASSERT_TRUE(sheet.Create(frame_));
  quilex::offscreen::Pump();
  // the sheet has the activation; the floating toolbar keeps its caption active, the
  // customized frame's caption shows that it is not active
  auto* floating = dynamic_cast<CMiniFrameWnd*>(mine->GetParentFrame());
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(floating->m_bActive);
  EXPECT_FALSE(frame_->m_nFlags & WF_STAYACTIVE);
  quilex::paint::PaintPending();
  cairo_surface_t* image = quilex::paint::WindowSurface(frame_->m_hWnd);
  ASSERT_NE(image, nullptr);
  cairo_surface_flush(image);
  const uint32_t caption = reinterpret_cast<const uint32_t*>(
      cairo_image_surface_get_data(image) +
      (::GetSystemMetrics(SM_CYFRAME) + 1) * cairo_image_surface_get_stride(image))[::GetSystemMetrics(SM_CXFRAME) + 1];
  const COLORREF inactive = ::GetSysColor(COLOR_INACTIVECAPTION);
  EXPECT_EQ(caption & 0xFFFFFF, uint32_t(GetRValue(inactive) << 16 | GetGValue(inactive) << 8 | GetBValue(inactive)));
  CCheckListBox& list = bars.m_toolbarList;
  ASSERT_EQ(list.GetCount(), 5);
  auto select = [&](UINT id) {
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetItemData(i) == id) list.SetCurSel(i);
    bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_TOOLBAR_LIST, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
  };
  CString text;
  // an application toolbar gets its defined buttons back, separators included
  select(ID_SOURCE_BAR);
  bars.GetDlgItemText(IDC_SEC_RESET, text);
  EXPECT_EQ(std::string(text), "&Reset");
  EXPECT_FALSE(bars.GetDlgItem(IDC_SEC_NAME)->IsWindowEnabled());
  bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_RESET, BN_CLICKED), (LPARAM)bars.GetDlgItem(IDC_SEC_RESET)->m_hWnd);
  EXPECT_EQ(Ids(Bar(ID_SOURCE_BAR)), "32820 32821 32822 32823 32824");
  // unchecking hides the toolbar
  list.SetCheck(list.GetCurSel(), 0);
  bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_TOOLBAR_LIST, CLBN_CHKCHANGE), (LPARAM)list.m_hWnd);
  EXPECT_FALSE(Bar(ID_SOURCE_BAR)->IsWindowVisible());
  // a user toolbar's name is edited; its floating frame shows the new name
  select(mine->GetDlgCtrlID());
  bars.GetDlgItemText(IDC_SEC_RESET, text);
  EXPECT_EQ(std::string(text), "&Delete");
  CWnd* edit = bars.GetDlgItem(IDC_SEC_NAME);
  ASSERT_TRUE(edit->IsWindowEnabled());
  edit->SetWindowText("Analysis");
  edit->SendMessage(EM_SETMODIFY, TRUE);
  bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_NAME, EN_KILLFOCUS), (LPARAM)edit->m_hWnd);
  mine->GetWindowText(text);
  EXPECT_EQ(std::string(text), "Analysis");
  mine->GetParent()->GetParent()->GetWindowText(text);  // the floating frame
  EXPECT_EQ(std::string(text), "Analysis");
  list.GetText(list.GetCurSel(), text);
  EXPECT_EQ(std::string(text), "Analysis");
  // Large Buttons, then Cancel: the buttons are small again
  bars.CheckDlgButton(IDC_SEC_LARGE, BST_CHECKED);
  bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_LARGE, BN_CLICKED), (LPARAM)bars.GetDlgItem(IDC_SEC_LARGE)->m_hWnd);
  EXPECT_TRUE(mgr_->IsLargeButtons());
  sheet.SendMessage(WM_COMMAND, IDCANCEL, 0);
  quilex::offscreen::Pump();
  EXPECT_FALSE(mgr_->IsLargeButtons());
  EXPECT_EQ(Bar(ID_FILE_BAR)->GetButton(0)->m_cx, 23);
  EXPECT_TRUE(frame_->IsWindowEnabled());
}

// The Toolbars page's Large Buttons and Cool Look reach the Commands page's
// palettes, the hidden ones too.
TEST_F(ToolbarManager, StyleChangesOnTheToolbarsPageReachThePalettes) {
  Make();
  CustomizeSheet customize(frame_, mgr_);
  SECToolBarSheet& sheet = customize.sheet;
  SECToolBarsPage& bars = customize.bars;
  SECToolBarCmdPage& cmds = customize.cmds;
  ASSERT_TRUE(sheet.Create(frame_));
  sheet.SetActivePage(1);
  sheet.SetActivePage(0);
  quilex::offscreen::Pump();
  SECCustomizeToolBar* palettes[] = {cmds.GetPalette(0), cmds.GetPalette(1)};
  ASSERT_TRUE(palettes[0] && palettes[1]);
  auto click = [&](UINT id, BOOL bCheck) {
    bars.CheckDlgButton(id, bCheck ? BST_CHECKED : BST_UNCHECKED);
    bars.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)bars.GetDlgItem(id)->m_hWnd);
  };
  for (SECCustomizeToolBar* palette : palettes) {
    EXPECT_EQ(palette->GetButton(0)->m_cx, 23);
    EXPECT_EQ(palette->m_dwExStyle & 0x300, 0x300u);
  }
  click(IDC_SEC_LARGE, TRUE);
  click(IDC_SEC_COOL, FALSE);
  for (SECCustomizeToolBar* palette : palettes) {
    EXPECT_EQ(palette->GetButton(0)->m_cx, 29);
    EXPECT_EQ(palette->m_dwExStyle & 0x300, 0u);
  }
  click(IDC_SEC_LARGE, FALSE);
  click(IDC_SEC_COOL, TRUE);
  for (SECCustomizeToolBar* palette : palettes) {
    EXPECT_EQ(palette->GetButton(0)->m_cx, 23);
    EXPECT_EQ(palette->m_dwExStyle & 0x300, 0x300u);
  }
  sheet.DestroyWindow();
  quilex::offscreen::Pump();
}

// Of several floating toolbars over a place, the topmost frame's wins; a
// floating one wins over a docked one.
TEST_F(ToolbarManager, FindToolBarAtTakesTheTopmostFloatingToolBar) {
  Make();
  SECCustomToolBar* a = mgr_->CreateNewToolBar("A");
  SECCustomToolBar* b = mgr_->CreateNewToolBar("B");
  ASSERT_TRUE(a && b);
  a->InsertButton(0, 32840, FALSE, TRUE);
  b->InsertButton(0, 32841, FALSE, TRUE);
  frame_->FloatControlBar(a, CPoint(400, 300));
  frame_->FloatControlBar(b, CPoint(410, 310));
  quilex::offscreen::Pump();
  CWnd* frameA = a->GetParentFrame();
  CWnd* frameB = b->GetParentFrame();
  CRect ra, rb, both;
  frameA->GetWindowRect(&ra);
  frameB->GetWindowRect(&rb);
  ASSERT_TRUE(both.IntersectRect(&ra, &rb));
  const CRect spot(both.CenterPoint(), CSize(2, 2));
  ::SetWindowPos(frameA->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(mgr_->FindToolBarAt(spot), a);
  ::SetWindowPos(frameB->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(mgr_->FindToolBarAt(spot), b);
  // over a docked toolbar: the floating one that covers it
  CRect docked;
  Bar(ID_FILE_BAR)->GetWindowRect(&docked);
  frameA->SetWindowPos(nullptr, docked.left, docked.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(mgr_->FindToolBarAt(CRect(docked.TopLeft() + CSize(2, 2), CSize(2, 2))), a);
  // nothing there: none; one there: that one
  EXPECT_EQ(mgr_->FindToolBarAt(CRect(-500, -500, -490, -490)), nullptr);
  CRect only;
  Bar(ID_VIEWS_BAR)->GetWindowRect(&only);
  EXPECT_EQ(mgr_->FindToolBarAt(CRect(only.CenterPoint(), CSize(1, 1))), Bar(ID_VIEWS_BAR));
}

TEST_F(ToolbarManager, PaletteCopiesIntoEmptySpaceMakeAToolBar) {
  Make();
  CustomizeSheet customize(frame_, mgr_);
  SECToolBarSheet& sheet = customize.sheet;
  SECToolBarsPage& bars = customize.bars;
  SECToolBarCmdPage& cmds = customize.cmds;
  ASSERT_TRUE(sheet.Create(frame_));
  sheet.SetWindowPos(nullptr, 200, 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  quilex::offscreen::Pump();
  EXPECT_EQ(bars.m_toolbarList.GetCount(), 4);
  EXPECT_EQ(mgr_->GetCustomizeMode(), 1u);
  CheckPicture(sheet.m_hWnd, "customize_toolbars.png");

  sheet.SetActivePage(1);
  quilex::offscreen::Pump();
  SECCustomizeToolBar* palette = cmds.GetPalette(0);
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->IsWindowVisible());
  EXPECT_EQ(palette->GetBtnCount(), 15);
  CheckPicture(sheet.m_hWnd, "customize_commands.png");

  // from the palette into empty space: a floating user toolbar with that button
  const CPoint p = Centre(palette, 1);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, 700, 80}, {Event::Up, 700, 80}});
  SECCustomToolBar* made = Bar(59424);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Ids(made), "32801");
  EXPECT_TRUE(made->IsFloating());
  EXPECT_EQ(palette->GetBtnCount(), 15);  // the palette keeps it
  EXPECT_EQ(mgr_->GetSelectedToolBar(), made);
  // the description shows the selected command's prompt
  CString text;
  cmds.GetDlgItemText(IDC_SEC_DESCRIPTION, text);
  EXPECT_EQ(std::string(text), "Saves the configuration");
  // dragging its only button away empties it: it goes
  const CPoint m = Centre(made, 0);
  quilex::offscreen::Play({{Event::Down, m.x, m.y}, {Event::Move, 30, 500}, {Event::Up, 30, 500}});
  quilex::offscreen::Pump();
  EXPECT_EQ(Bar(59424), nullptr);

  sheet.DestroyWindow();
  quilex::offscreen::Pump();
  EXPECT_TRUE(frame_->IsWindowEnabled());
}

// A push button that counts the presses it gets.
class CountingButton : public CButton {
 public:
  int presses = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) ++presses;
    return CButton::WindowProc(message, wParam, lParam);
  }
};

// While the modal Customize sheet is up, only the toolbars take the mouse
// (a button dragged from a docked toolbar to another, one dragged off a
// floating toolbar); the other bars, docked or floating, and their controls,
// the frame's view and caption buttons and the floating frames' take
// nothing.  A dialog the sheet opens (New Toolbar) holds the sheet and the
// toolbars too.  Afterwards the panels take their clicks again.
TEST_F(ToolbarManager, WhileCustomizingOnlyTheToolbarsTakeTheMouse) {
  panels_ = true;
  Make();
  auto* docked = dynamic_cast<SECControlBar*>(frame_->GetControlBar(301));
  auto* floated = dynamic_cast<SECControlBar*>(frame_->GetControlBar(302));
  ASSERT_TRUE(docked && floated);
  frame_->FloatControlBar(floated, CPoint(650, 330));
  frame_->FloatControlBar(Bar(ID_VIEWS_BAR), CPoint(250, 330));
  CountingButton buttons[2];
  CControlBar* panels[2] = {docked, floated};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(buttons[i].Create("Indiv. Events...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(8, 24, 100, 48),
                                  panels[i], 32850 + i));
  }
  frame_->RecalcLayout();
  quilex::offscreen::Pump();
  const HWND floatingPanel = ::GetAncestor(floated->m_hWnd, GA_ROOT);
  ASSERT_NE(floatingPanel, frameWnd_);
  auto centre = [](HWND h) {
    CRect r;
    ::GetWindowRect(h, &r);
    return r.CenterPoint();
  };
  using quilex::offscreen::Button;
  auto click = [](std::vector<Event>& s, CPoint p) {
    s.push_back({Event::Down, p.x, p.y});
    s.push_back({Event::Up, p.x, p.y});
  };
  auto drag = [](std::vector<Event>& s, CPoint from, CPoint to) {
    s.push_back({Event::Down, from.x, from.y});
    s.push_back({Event::Move, to.x, to.y});
    s.push_back({Event::Move, to.x + 1, to.y});
    s.push_back({Event::Up, to.x + 1, to.y});
  };
  auto run = [](std::vector<Event>& s, std::function<void()> f) {
    s.push_back({Event::Run, 0, 0, Button::Left, 0, std::move(f)});
  };
  const CPoint panelButton = centre(buttons[0].m_hWnd), floatingButton = centre(buttons[1].m_hWnd);
  const CPoint panelClose = quilex::testing::WhereHit(floatingPanel, HTCLOSE);
  const CPoint frameClose = quilex::testing::WhereHit(frameWnd_, HTCLOSE);
  ASSERT_NE(panelClose.x, -1);
  const CPoint fileButton = Centre(Bar(ID_FILE_BAR), 0), eventsButton = Centre(Bar(ID_EVENTS_BAR), 1);
  const CPoint viewsButton = Centre(Bar(ID_VIEWS_BAR), 0);
  CRect view;
  ASSERT_NE(frame_->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
  frame_->GetDlgItem(AFX_IDW_PANE_FIRST)->GetWindowRect(&view);
  ASSERT_FALSE(view.IsRectEmpty());
  const std::string fileBefore = Ids(Bar(ID_FILE_BAR)), viewsBefore = Ids(Bar(ID_VIEWS_BAR));

  CustomizeSheet customize(frame_, mgr_);
  INT_PTR result = -2;
  std::vector<Event> s;
  run(s, [&] { result = customize.sheet.DoModal(); });
  run(s, [&] {
    // out of the way of the bars
    customize.sheet.SetWindowPos(nullptr, 200, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
  // the panels' buttons, docked and floating, the floating panel's and the
  // frame's close buttons, the frame's view: nothing
  click(s, panelButton);
  click(s, floatingButton);
  click(s, panelClose);
  click(s, frameClose);
  click(s, view.CenterPoint());
  run(s, [&] {
    EXPECT_EQ(buttons[0].presses, 0) << "the docked panel's button took a click";
    EXPECT_EQ(buttons[1].presses, 0) << "the floating panel's button took a click";
    EXPECT_TRUE(floated->IsWindowVisible()) << "the floating panel's close button was taken";
    EXPECT_TRUE(::IsWindow(frameWnd_));
    EXPECT_TRUE(frame_->commands.empty());
  });
  // the toolbars take the drags: a button moved from a docked toolbar to
  // another, one of the floating toolbar dragged off all toolbars
  drag(s, fileButton, eventsButton);
  drag(s, viewsButton, CPoint(1150, 120));
  run(s, [&] {
    EXPECT_NE(Ids(Bar(ID_FILE_BAR)), fileBefore) << "the docked toolbar took no drag";
    EXPECT_NE(Ids(Bar(ID_VIEWS_BAR)), viewsBefore) << "the floating toolbar took no drag";
  });
  // a dialog of the sheet holds the sheet and the toolbars
  std::string eventsDuring;
  run(s, [&] { customize.bars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_NEW, BN_CLICKED), 0); });
  run(s, [&] { eventsDuring = Ids(Bar(ID_EVENTS_BAR)); });
  drag(s, Centre(Bar(ID_EVENTS_BAR), 0), CPoint(1150, 120));
  run(s, [&] {
    EXPECT_EQ(Ids(Bar(ID_EVENTS_BAR)), eventsDuring) << "a toolbar took a drag behind the New Toolbar dialog";
    EXPECT_FALSE(customize.sheet.IsWindowEnabled()) << "the New Toolbar dialog left the sheet taking input";
    ::PostMessage(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  run(s, [&] { ::PostMessage(customize.sheet.m_hWnd, WM_COMMAND, IDOK, 0); });
  quilex::offscreen::Play(std::move(s));
  quilex::offscreen::Pump();
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(frame_->IsWindowEnabled());
  EXPECT_TRUE(::IsWindowEnabled(floatingPanel));
  // the panels take their clicks again
  quilex::offscreen::Play({{Event::Down, panelButton.x, panelButton.y}, {Event::Up, panelButton.x, panelButton.y}});
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Play(
      {{Event::Down, floatingButton.x, floatingButton.y}, {Event::Up, floatingButton.x, floatingButton.y}});
  EXPECT_EQ(buttons[0].presses, 1);
  EXPECT_EQ(buttons[1].presses, 1);
}

}  // namespace
