// The saved bar layout: a round trip through the profile gives the same bar
// rectangles, screen sizes scale as saved, and damaged profiles restore what
// makes sense while the frame's bars stay usable.
#include <toolkit/secframe.h>
#include <toolkit/secptree.h>

#include "gui_support.h"
#include "reach_support.h"

#include <platform/msgbox.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/savefaults.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

class CLayoutView : public CView {
  DECLARE_DYNCREATE(CLayoutView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CLayoutView, CView)

// A bar class the saved layout may re-create by name.
class CPanelBar : public SECControlBar {
  DECLARE_SERIAL(CPanelBar)
};
IMPLEMENT_SERIAL(CPanelBar, SECControlBar, 0)

class ToolkitLayout : public toolkit_tests::GuiTest {
 protected:
  void TearDown() override {
    DestroyFrame();
    GuiTest::TearDown();
  }
  void DestroyFrame() {
    app_->m_pMainWnd = nullptr;
    bars_.clear();
    if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    frame_ = nullptr;
    main_ = nullptr;
    quilex::offscreen::Pump();
  }
  // The frame with its four bars docked as the program docks them, or with
  // the layout of `profile` loaded while the frame is being made, before it
  // is shown, as the program's main frame loads it.
  void MakeFrame(bool dock = true, const char* profile = nullptr) {
    auto* f = new SECFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CLayoutView);
    ASSERT_TRUE(f->Create(nullptr, "Layout", WS_OVERLAPPEDWINDOW, CRect(30, 30, 730, 530), nullptr, nullptr, 0, &ctx));
    f->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(f);
    if (!profile) f->ShowWindow(SW_SHOW);
    frame_ = f;
    const struct {
      UINT id;
      const char* title;
      DWORD align;
    } defs[] = {
        {301, "Events", CBRS_TOP}, {302, "Units", CBRS_TOP}, {303, "Panel", CBRS_LEFT}, {304, "Log", CBRS_BOTTOM}};
    for (const auto& d : defs) {
      auto bar = std::make_unique<SECControlBar>();
      ASSERT_TRUE(bar->Create(f, d.title, WS_CHILD | WS_VISIBLE | d.align | CBRS_SIZE_DYNAMIC,
                              CBRS_EX_COOL | CBRS_EX_GRIPPER, d.id));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      bars_.push_back(std::move(bar));
    }
    if (dock) {
      f->DockControlBarEx(bars_[0].get(), SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 90);
      f->DockControlBarEx(bars_[1].get(), SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 90);
      f->DockControlBarEx(bars_[2].get(), SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 140);
      f->DockControlBarEx(bars_[3].get(), SEC_IDW_DOCKBAR_BOTTOM, 0, 0, 1.0f, 60);
    }
    if (profile) {
      f->LoadBarState(profile);
      f->ShowWindow(SW_SHOW);
    }
    f->RecalcLayout();
    quilex::offscreen::Pump();
  }
  std::map<UINT, CRect> Rects() {
    std::map<UINT, CRect> out;
    for (auto& b : bars_) {
      CRect r;
      if (b->IsFloating()) {
        b->GetParentOwner()->GetWindowRect(&r);
      } else {
        b->GetWindowRect(&r);
        frame_->ScreenToClient(&r);
      }
      out[UINT(b->GetDlgCtrlID())] = b->IsVisible() ? r : CRect();
    }
    return out;
  }
  // Where a double click floats bar i: the floating frame's top-left.
  CPoint FloatedAt(size_t i) {
    bars_[i]->m_pDockContext->ToggleDocking();
    quilex::offscreen::Pump();
    EXPECT_TRUE(bars_[i]->IsFloating());
    CRect r;
    bars_[i]->GetParentOwner()->GetWindowRect(&r);
    return r.TopLeft();
  }
  static CRect InDockRect(CControlBar* bar) {
    CRect r;
    bar->GetWindowRect(&r);
    bar->GetParent()->ScreenToClient(&r);
    return r;
  }
  SECFrameWnd* frame_ = nullptr;
  std::vector<std::unique_ptr<SECControlBar>> bars_;
};

TEST_F(ToolkitLayout, SavedLayoutComesBackWithTheSameRectangles) {
  MakeFrame();
  // a splitter's worth of change, a floating bar and a hidden one
  bars_[0]->m_fPctWidth = 0.35f;
  bars_[1]->m_fPctWidth = 0.65f;
  frame_->FloatControlBar(bars_[3].get(), 200, 300);
  frame_->ShowControlBar(bars_[2].get(), FALSE, FALSE);
  frame_->RecalcLayout();
  quilex::offscreen::Pump();
  const auto before = Rects();
  frame_->SaveBarState("TestBarState");
  EXPECT_EQ(app_->GetProfileString("TestBarState-Bar0", "ClassName", ""), "");  // the top dock bar comes first
  EXPECT_GE(app_->GetProfileInt("TestBarState-Summary", "Bars", 0), 5u);
  DestroyFrame();
  MakeFrame(false);
  frame_->LoadBarState("TestBarState");
  quilex::offscreen::Pump();
  const auto after = Rects();
  for (const auto& [id, r] : before)
    EXPECT_EQ(after.at(id), r) << id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " now "
                               << after.at(id).left << "," << after.at(id).top << "," << after.at(id).right << ","
                               << after.at(id).bottom;
  EXPECT_TRUE(bars_[3]->IsFloating());
  EXPECT_FALSE(bars_[2]->IsVisible());
  EXPECT_NEAR(bars_[0]->m_fPctWidth, 0.35f, 1e-5);
  // the hidden bar still has its place: shown again, it docks where it was
  frame_->ShowControlBar(bars_[2].get(), TRUE, FALSE);
  EXPECT_EQ(bars_[2]->GetParent(), frame_->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
}

// A layout saved onto a full disk (with more or less room left) or into a
// store that may not be written is the new one whole or the one saved
// before: no bar section of the one next to the other's summary.  A layout
// that is not saved is told, and SaveState answers FALSE.
TEST_F(ToolkitLayout, ALayoutSavedOntoAFullDiskIsWholeOrTheOldOne) {
  const std::string key = "Software\\Quilex Tests\\Toolkit";
  auto layoutB = [&] {
    frame_->DockControlBarEx(bars_[0].get(), SEC_IDW_DOCKBAR_BOTTOM, 0, 0, 0.5f, 90);
    frame_->DockControlBarEx(bars_[1].get(), SEC_IDW_DOCKBAR_RIGHT, 0, 0, 1.0f, 120);
    frame_->FloatControlBar(bars_[2].get(), 200, 300);
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
  };
  quilex::dialogs::MessageBoxAnswerer boxes;
  quilex::testing::StoreSaver saver;
  saver.store = quilex::RegistryStorePath();
  saver.text = [&] { return quilex::testing::StoreText(key, "Disk-"); };
  saver.save = [&] {
    SECDockState state;
    return state.GetDockState(frame_) && state.SaveState("Disk");
  };
  saver.told = [&] { return boxes.Count(); };
  saver.reset = [&] {
    DestroyFrame();
    MakeFrame();
    for (int i = 0; i < 16; ++i) app_->WriteProfileString(("Disk-Bar" + std::to_string(i)).c_str(), nullptr, nullptr);
    frame_->SaveBarState("Disk");
    layoutB();
  };
  MakeFrame();
  frame_->SaveBarState("Disk");
  saver.before = saver.text();
  layoutB();
  frame_->SaveBarState("Other");
  saver.after = quilex::testing::StoreText(key, "Other-");
  ASSERT_NE(saver.before, saver.after);
  EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
  for (const auto& box : boxes.Log()) EXPECT_EQ(box.call.text.rfind("The bar layout could not be saved.\n", 0), 0u);
}

// Shares saved by an older layout that did not add up to 1 (a bar below
// the minimum share) come back as shares of a row that add up to 1.
TEST_F(ToolkitLayout, SavedSharesThatDoNotAddUpRestoreToOne) {
  MakeFrame();
  frame_->SaveBarState("Shares");
  int patched = 0;
  for (int n = 0; n < 8; ++n) {
    CString section;
    section.Format("Shares-Bar%d", n);
    const UINT id = app_->GetProfileInt(section, "BarID", 0);
    if (id == 301 || id == 302) {
      app_->WriteProfileString(section, "PctWidth", id == 301 ? "1000000" : "10000");
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2);
  DestroyFrame();
  MakeFrame(false);
  frame_->LoadBarState("Shares");
  quilex::offscreen::Pump();
  auto* top = dynamic_cast<SECDockBar*>(frame_->GetControlBar(SEC_IDW_DOCKBAR_TOP));
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(bars_[0]->m_fPctWidth + bars_[1]->m_fPctWidth, 1.0f, 1e-5);
  EXPECT_GE(bars_[1]->m_fPctWidth, top->m_fMinShare);
  CRect r0 = InDockRect(bars_[0].get()), r1 = InDockRect(bars_[1].get()), dock;
  top->GetClientRect(&dock);
  EXPECT_EQ(r1.left, r0.right + 6);
  EXPECT_EQ(r1.right, dock.right);
  EXPECT_GE(r1.Width(), 18);
}

// Rows with bars at the minimum share come back with the same lengths: the
// shares are restored against the dock bar's length when the frame is shown.
TEST_F(ToolkitLayout, RowsWithBarsAtTheMinimumShareComeBackTheSame) {
  const struct {
    const char* what;
    UINT dock;
    std::vector<size_t> row;  // bars in the row, the first one wide
  } cases[] = {
      {"three bars at the top", SEC_IDW_DOCKBAR_TOP, {0, 1, 3}},
      {"two bars on the left", SEC_IDW_DOCKBAR_LEFT, {2, 0}},
      {"three bars on the left", SEC_IDW_DOCKBAR_LEFT, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    MakeFrame();
    for (size_t i = 0; i < c.row.size(); ++i)
      frame_->DockControlBarEx(bars_[c.row[i]].get(), c.dock, int(i), 0, i ? 0.001f : 1.0f, 90);
    for (size_t i = 0; i < c.row.size(); ++i) bars_[c.row[i]]->m_fPctWidth = i ? 0.001f : 1.0f;
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
    const auto before = Rects();
    std::vector<float> shares;
    for (size_t i : c.row) shares.push_back(bars_[i]->m_fPctWidth);
    frame_->SaveBarState("Thin");
    DestroyFrame();
    MakeFrame(false, "Thin");
    const auto after = Rects();
    for (const auto& [id, r] : before)
      EXPECT_EQ(after.at(id), r) << c.what << ", bar " << id << ": " << r.Width() << "x" << r.Height() << " now "
                                 << after.at(id).Width() << "x" << after.at(id).Height();
    for (size_t i = 0; i < c.row.size(); ++i)
      EXPECT_NEAR(bars_[c.row[i]]->m_fPctWidth, shares[i], 2e-6) << c.what << ", bar " << i;
    DestroyFrame();
  }
}

// Saving a restored layout writes what the first save wrote: shares of a row
// as they were, and the place a floated bar returns to.
TEST_F(ToolkitLayout, ARestoredLayoutSavesWhatWasSaved) {
  const struct {
    const char* what;
    float share;
    bool floatFirst;
  } cases[] = {{"two thirds", 2.0f / 3.0f, false},
               {"a seventh", 1.0f / 7.0f, false},
               {"0.35", 0.35f, false},
               {"the first bar floated", 0.5f, true}};
  for (const auto& c : cases) {
    MakeFrame();
    bars_[0]->m_fPctWidth = c.share;
    bars_[1]->m_fPctWidth = 1.0f - c.share;
    if (c.floatFirst) bars_[0]->m_pDockContext->ToggleDocking();
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
    toolkit_tests::ForgetProfileSections("Again-");
    frame_->SaveBarState("Again");
    const std::string first = toolkit_tests::ProfileSections("Again-");
    DestroyFrame();
    MakeFrame();
    frame_->LoadBarState("Again");
    quilex::offscreen::Pump();
    toolkit_tests::ForgetProfileSections("Again-");
    frame_->SaveBarState("Again");
    EXPECT_EQ(toolkit_tests::ProfileSections("Again-"), first) << c.what;
    DestroyFrame();
  }
}

TEST_F(ToolkitLayout, RelativeWidthsAreStoredInMillionths) {
  MakeFrame();
  const struct {
    float pct;
    const char* text;
  } cases[] = {{1.0f, "1000000"}, {0.5f, "500000"}, {0.1f, "100000"}, {0.35f, "349999"}};
  for (const auto& c : cases) {
    bars_[0]->m_fPctWidth = c.pct;
    frame_->SaveBarState("Pct");
    bool found = false;
    for (int n = 0; n < 8; ++n) {
      CString section;
      section.Format("Pct-Bar%d", n);
      if (app_->GetProfileInt(section, "BarID", 0) == 301) {
        EXPECT_EQ(app_->GetProfileString(section, "PctWidth", ""), c.text) << c.pct;
        found = true;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(ToolkitLayout, OtherScreenSizesScaleTheVerticalPosition) {
  MakeFrame();
  frame_->FloatControlBar(bars_[3].get(), 400, 512);
  frame_->SaveBarState("Scale");
  int section = -1;
  for (int n = 0; n < 8; ++n) {
    CString s;
    s.Format("Scale-Bar%d", n);
    if (app_->GetProfileInt(s, "Floating", 0) && app_->GetProfileInt(s, "BarID", 0) == SEC_IDW_DOCKBAR_FLOAT)
      section = n;
  }
  ASSERT_GE(section, 0);
  CString s;
  s.Format("Scale-Bar%d", section);
  const int x = int(app_->GetProfileInt(s, "XPos", 0)), y = int(app_->GetProfileInt(s, "YPos", 0));
  // as if saved on a screen of half the height and twice the width
  const int cx = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  app_->WriteProfileInt("Scale-Summary", "ScreenCX", cx * 2);
  app_->WriteProfileInt("Scale-Summary", "ScreenCY", cy / 2);
  SECDockState state;
  state.LoadState("Scale");
  ASSERT_GT(state.m_arrBarInfo.size(), size_t(section));
  EXPECT_EQ(state.m_arrBarInfo[size_t(section)]->m_pointPos.x, x);  // used as saved
  EXPECT_EQ(state.m_arrBarInfo[size_t(section)]->m_pointPos.y,
            std::min<int>(::MulDiv(y, cy, cy / 2), state.m_rectClip.bottom));
  // a saved screen without a size scales nothing
  app_->WriteProfileInt("Scale-Summary", "ScreenCX", 0);
  SECDockState plain;
  plain.LoadState("Scale");
  EXPECT_FALSE(plain.m_bScaling);
  EXPECT_EQ(plain.m_arrBarInfo[size_t(section)]->m_pointPos.y, y);
}

TEST_F(ToolkitLayout, DamagedProfilesRestoreWhatMakesSense) {
  MakeFrame();
  struct Value {
    const char* section;
    const char* entry;
    int value;
  };
  const Value values[] = {
      {"Bad-Summary", "Bars", 100000000},
      // a dock bar record naming a bar twice and the status of no bar
      {"Bad-Bar0", "BarID", SEC_IDW_DOCKBAR_TOP},
      {"Bad-Bar0", "Bars", 5},
      {"Bad-Bar0", "Bar#0", 0},
      {"Bad-Bar0", "Bar#1", 301},
      {"Bad-Bar0", "Bar#2", 301},
      {"Bad-Bar0", "Bar#3", 4242},
      {"Bad-Bar0", "Bar#4", 302},
      // the left dock bar names the same bar: the first dock bar wins
      {"Bad-Bar1", "BarID", SEC_IDW_DOCKBAR_LEFT},
      {"Bad-Bar1", "Bars", 2},
      {"Bad-Bar1", "Bar#0", 0},
      {"Bad-Bar1", "Bar#1", 302},
      // a bar record carrying a dock bar's id, and one whose remembered dock bar is a bar
      {"Bad-Bar2", "BarID", SEC_IDW_DOCKBAR_BOTTOM},
      {"Bad-Bar3", "BarID", 303},
      {"Bad-Bar3", "Docking", 1},
      {"Bad-Bar3", "MRUDockID", 304},
      {"Bad-Bar3", "MRUHorzDockCX", -50},
  };
  for (const Value& v : values) app_->WriteProfileInt(v.section, v.entry, v.value);
  struct Text {
    const char* section;
    const char* entry;
    const char* text;
  };
  const Text texts[] = {
      {"Bad-Bar3", "PctWidth", "-5"},
      // classes that are no toolkit bar, differ in case, or host document frames are not made
      {"Bad-Bar4", "ClassName", "CDockState"},
      {"Bad-Bar5", "ClassName", "cpanelbar"},
      {"Bad-Bar6", "ClassName", "SECFrameBar"},
      {"Bad-Bar7", "ClassName", "CPanelBar"},
  };
  for (const Text& t : texts) app_->WriteProfileString(t.section, t.entry, t.text);
  for (int n : {4, 5, 6}) {
    CString s;
    s.Format("Bad-Bar%d", n);
    app_->WriteProfileInt(s, "BarID", 400 + n);
  }
  app_->WriteProfileInt("Bad-Bar7", "BarID", 407);
  frame_->LoadBarState("Bad");
  quilex::offscreen::Pump();
  auto* top = frame_->GetControlBar(SEC_IDW_DOCKBAR_TOP);
  EXPECT_EQ(bars_[0]->GetParent(), top);
  EXPECT_EQ(bars_[1]->GetParent(), top);
  EXPECT_EQ(bars_[2]->m_pDockContext->m_uMRUDockID, 0u);
  EXPECT_GE(bars_[2]->m_fPctWidth, 0.0f);
  EXPECT_EQ(frame_->GetControlBar(404), nullptr);
  EXPECT_EQ(frame_->GetControlBar(405), nullptr);
  EXPECT_EQ(frame_->GetControlBar(406), nullptr);
  CControlBar* made = frame_->GetControlBar(407);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPanelBar)));
  // every bar still floats and docks back
  for (auto& b : bars_) {
    if (!b->IsVisible()) frame_->ShowControlBar(b.get(), TRUE, FALSE);
    b->m_pDockContext->ToggleDocking();
    quilex::offscreen::Pump();
    b->m_pDockContext->ToggleDocking();
    quilex::offscreen::Pump();
    EXPECT_FALSE(b->IsFloating()) << b->GetDlgCtrlID();
  }
}

// The archive and tree forms hold the same layout as the profile.
TEST_F(ToolkitLayout, ArchiveAndTreeFormsRestoreTheSameRectangles) {
  MakeFrame();
  bars_[0]->m_fPctWidth = 0.35f;
  bars_[1]->m_fPctWidth = 0.65f;
  frame_->FloatControlBar(bars_[3].get(), 200, 300);
  frame_->RecalcLayout();
  quilex::offscreen::Pump();
  const auto before = Rects();
  CMemFile mem;
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode("Layout", nullptr);
  ASSERT_NE(root, nullptr);
  {
    SECDockState state;
    ASSERT_TRUE(state.GetDockState(frame_));
    CArchive ar(&mem, CArchive::store);
    state.Serialize(ar);
    ar.Close();
    ASSERT_TRUE(state.SaveTreeState(factory, root));
    EXPECT_FALSE(state.SaveTreeState(factory, root));  // the parent has its "DockState" already
  }
  auto check = [&](const char* form) {
    const auto after = Rects();
    for (const auto& [id, r] : before) EXPECT_EQ(after.at(id), r) << form << " bar " << id;
    EXPECT_TRUE(bars_[3]->IsFloating()) << form;
    EXPECT_NEAR(bars_[0]->m_fPctWidth, 0.35f, 1e-5) << form;
  };
  DestroyFrame();
  MakeFrame(false);
  {
    mem.SeekToBegin();
    SECDockState state;
    CArchive ar(&mem, CArchive::load);
    state.Serialize(ar);
    ar.Close();
    EXPECT_EQ(state.m_dwVersion, 2u);
    ASSERT_TRUE(state.SetDockState(frame_));
  }
  quilex::offscreen::Pump();
  check("archive");
  DestroyFrame();
  MakeFrame(false);
  {
    SECDockState state;
    ASSERT_TRUE(state.LoadTreeState(root));
    ASSERT_TRUE(state.SetDockState(frame_));
  }
  quilex::offscreen::Pump();
  check("tree");
  SECPersistentTreeNode* other = factory.CreateNode("Empty", nullptr);
  SECDockState none;
  EXPECT_FALSE(none.LoadTreeState(other));
}

// A bar that never floated floats at its docked place on a double click, and
// every saved place comes back as it was, after a restart through any form.
TEST_F(ToolkitLayout, NeverFloatedBarsFloatAtTheirDockedPlaceAfterARestart) {
  // where a double click floats each bar without a restart
  std::vector<CPoint> floatedAt;
  for (size_t i = 0; i < 4; ++i) {
    MakeFrame();
    floatedAt.push_back(FloatedAt(i));
    DestroyFrame();
  }
  MakeFrame();
  frame_->SaveBarState("Never");
  CMemFile mem;
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode("Layout", nullptr);
  std::map<UINT, std::pair<CPoint, CPoint>> places;  // by bar id: place, floating place
  {
    SECDockState state;
    ASSERT_TRUE(state.GetDockState(frame_));
    for (CControlBarInfo* info : state.m_arrBarInfo)
      places[info->m_nBarID] = {info->m_pointPos, info->m_bDocking ? info->m_ptMRUFloatPos : CPoint()};
    CArchive ar(&mem, CArchive::store);
    state.Serialize(ar);
    ar.Close();
    ASSERT_TRUE(state.SaveTreeState(factory, root));
  }
  DestroyFrame();
  const std::pair<const char*, std::function<void(SECDockState&)>> forms[] = {
      {"profile", [](SECDockState& s) { s.LoadState("Never"); }},
      {"archive",
       [&](SECDockState& s) {
         mem.SeekToBegin();
         CArchive ar(&mem, CArchive::load);
         s.Serialize(ar);
         ar.Close();
       }},
      {"tree", [&](SECDockState& s) { s.LoadTreeState(root); }},
  };
  for (const auto& [form, load] : forms) {
    for (size_t i = 0; i < 4; ++i) {
      MakeFrame(false);
      {
        SECDockState state;
        load(state);
        for (CControlBarInfo* info : state.m_arrBarInfo) {
          ASSERT_EQ(places.count(info->m_nBarID), 1u) << form << " bar " << info->m_nBarID;
          const auto& [place, floatPlace] = places[info->m_nBarID];
          EXPECT_EQ(info->m_pointPos, place) << form << " bar " << info->m_nBarID;
          if (info->m_bDocking) {
            EXPECT_EQ(info->m_ptMRUFloatPos, floatPlace) << form << " bar " << info->m_nBarID;
          }
        }
        ASSERT_TRUE(state.SetDockState(frame_));
      }
      quilex::offscreen::Pump();
      EXPECT_EQ(FloatedAt(i), floatedAt[i]) << form << " bar " << bars_[i]->GetDlgCtrlID();
      DestroyFrame();
    }
  }
}

// Positions beyond screen coordinates in a damaged layout are cut back the
// same in the profile and the tree (where the position is also kept left of
// the screen's right edge): no arithmetic on them overflows.
TEST_F(ToolkitLayout, DamagedPositionsAreCutBackInEveryForm) {
  MakeFrame();
  frame_->FloatControlBar(bars_[3].get(), 200, 300);
  frame_->SaveBarState("Far");
  SECPTNFactory factory;
  SECPersistentTreeNode* root = factory.CreateNode("Layout", nullptr);
  {
    SECDockState state;
    ASSERT_TRUE(state.GetDockState(frame_));
    ASSERT_TRUE(state.SaveTreeState(factory, root));
  }
  int section = -1;
  for (int n = 0; n < 8 && section < 0; ++n) {
    CString s;
    s.Format("Far-Bar%d", n);
    if (app_->GetProfileInt(s, "BarID", 0) == AFX_IDW_DOCKBAR_FLOAT) section = n;
  }
  ASSERT_GE(section, 0);
  CString name, child;
  name.Format("Far-Bar%d", section);
  child.Format("Bar-%d", section);
  SECPersistentTreeNode* node = root->FindChildNode("DockState")->FindChildNode(child);
  ASSERT_NE(node, nullptr);
  const struct {
    int saved, loaded;
  } cases[] = {{INT_MAX - 5, 32767}, {INT_MIN, -32768}, {-40000, -32768}, {-1, -1}, {100, 100}};
  for (const auto& c : cases) {
    app_->WriteProfileInt(name, "XPos", c.saved);
    node->SetLongValue("XPos", c.saved);
    SECDockState profile, tree;
    profile.LoadState("Far");
    ASSERT_TRUE(tree.LoadTreeState(root));
    EXPECT_EQ(profile.m_arrBarInfo[size_t(section)]->m_pointPos.x, c.loaded) << c.saved;
    EXPECT_EQ(tree.m_arrBarInfo[size_t(section)]->m_pointPos.x, std::min<int>(c.loaded, tree.m_rectClip.right))
        << c.saved;
  }
  // a remembered dock rectangle far off the screen comes back onto it, moved
  int bar = -1;
  for (int n = 0; n < 8 && bar < 0; ++n) {
    CString s;
    s.Format("Far-Bar%d", n);
    if (app_->GetProfileInt(s, "BarID", 0) == 304) bar = n;
  }
  ASSERT_GE(bar, 0);
  CString barName;
  barName.Format("Far-Bar%d", bar);
  const struct {
    const char* entry;
    int value;
  } offScreen[] = {
      {"MRUDockLeftPos", 30000}, {"MRUDockTopPos", 20000}, {"MRUDockRightPos", 30100}, {"MRUDockBottomPos", 20050}};
  for (const auto& f : offScreen) app_->WriteProfileInt(barName, f.entry, f.value);
  {
    SECDockState state;
    state.LoadState("Far");
    const CRect r = state.m_arrBarInfo[size_t(bar)]->m_rectMRUDockPos;
    EXPECT_EQ(r.TopLeft(), CPoint(state.m_rectClip.right, state.m_rectClip.bottom));
    EXPECT_EQ(r.Size(), CSize(100, 50));
  }
  app_->WriteProfileInt(name, "XPos", INT_MAX - 5);
  app_->WriteProfileInt(name, "YPos", INT_MAX - 5);
  DestroyFrame();
  MakeFrame(false);
  frame_->LoadBarState("Far");
  quilex::offscreen::Pump();
  EXPECT_TRUE(bars_[3]->IsFloating());
  CRect r;
  bars_[3]->GetParentOwner()->GetWindowRect(&r);
  EXPECT_LT(r.left, r.right);
  EXPECT_LT(r.top, r.bottom);
}

// A bar floated on a monitor that has since gone (a laptop leaves its second
// screen, a smaller screen) comes back on the screen there is, in the work
// area of the nearest monitor; a bar a monitor still shows stays where it was.
TEST_F(ToolkitLayout, FloatingBarSavedWhereNoMonitorIsComesBackOnTheScreen) {
  using quilex::user::MonitorArea;
  struct Float {
    size_t bar;
    CPoint at;
    bool stays;
  };
  struct Screen {
    CSize size;
    std::vector<MonitorArea> monitors;
  };
  const struct {
    const char* name;
    Screen saved;
    std::vector<Float> floats;
    Screen now;
  } cases[] = {
      {"the second monitor gone",
       {{3200, 1080}, {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1080}, {1920, 0, 3200, 1080}}}},
       {{0, {1500, 300}, true}, {1, {2500, 300}, false}, {3, {3000, 300}, false}},
       {{1920, 1080}, {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}}},
      {"a smaller screen",
       {{1600, 1000}, {{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}}},
       {{3, {1213, 770}, false}},
       {{1024, 768}, {{{0, 0, 1024, 768}, {0, 0, 1024, 740}}}}},
      {"its caption out of reach",
       {{1280, 1024}, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}}}},
       {{1, {400, -15}, false}, {3, {1270, 500}, false}, {0, {600, 400}, true}},
       {{1280, 1024}, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::user::SetScreenSize(c.saved.size.cx, c.saved.size.cy);
    quilex::user::SetMonitors(c.saved.monitors);
    MakeFrame();
    for (const Float& f : c.floats) frame_->FloatControlBar(bars_[f.bar].get(), f.at.x, f.at.y);
    quilex::offscreen::Pump();
    frame_->SaveBarState("Gone");
    DestroyFrame();
    quilex::user::SetScreenSize(c.now.size.cx, c.now.size.cy);
    quilex::user::SetMonitors(c.now.monitors);
    MakeFrame(false, "Gone");
    const CRect work = c.now.monitors.front().work;
    for (const Float& f : c.floats) {
      SCOPED_TRACE(f.at.x);
      ASSERT_TRUE(bars_[f.bar]->IsFloating());
      CRect r;
      bars_[f.bar]->GetParentOwner()->GetWindowRect(&r);
      if (f.stays) {
        EXPECT_EQ(r.TopLeft(), f.at);
      } else {
        EXPECT_TRUE(work.PtInRect(r.TopLeft()) && r.right <= work.right && r.bottom <= work.bottom)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      }
    }
    DestroyFrame();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A floating panel the user sizes past its monitor lands no larger than the
// work area of its caption's monitor, with its caption and the caption's
// buttons on it; so it does when the monitor it lies on goes while the
// program runs, and at restarts, with the screen as large or shrunk to the
// monitor that is left, where it keeps the size it landed with.
TEST_F(ToolkitLayout, AFloatingPanelSizedPastItsMonitorLandsWithinReach) {
  using quilex::testing::Desktop;
  auto frameOf = [&] { return bars_[3]->GetParentOwner()->m_hWnd; };
  auto lands = [&](const Desktop& d) -> testing::AssertionResult {
    if (!bars_[3]->IsFloating()) return testing::AssertionFailure() << "the panel does not float";
    return toolkit_tests::LandsWithinReach(frameOf(), frameOf(), d);
  };
  for (const auto& c : toolkit_tests::SizedPastItsMonitorCases()) {
    SCOPED_TRACE(c.name);
    quilex::testing::UseDesktop(c.both);
    MakeFrame();
    frame_->FloatControlBar(bars_[3].get(), c.at.x, c.at.y);
    quilex::offscreen::Pump();
    ASSERT_TRUE(quilex::testing::DragByPart(frameOf(), c.hit, c.to));
    quilex::offscreen::Pump();
    EXPECT_TRUE(lands(c.both)) << "sized";
    quilex::testing::UseDesktop(c.one);
    quilex::offscreen::Pump();
    EXPECT_TRUE(lands(c.one)) << "its monitor gone while the program runs";
    CRect before;
    ::GetWindowRect(frameOf(), &before);
    for (const Desktop& restart : {c.one, quilex::testing::WithoutMonitor(c.both, 1, false)}) {
      frame_->SaveBarState("Large");
      DestroyFrame();
      quilex::testing::UseDesktop(restart);
      MakeFrame(false, "Large");
      EXPECT_TRUE(lands(restart)) << "after a restart on " << quilex::testing::Describe(restart);
      CRect r;
      ::GetWindowRect(frameOf(), &r);
      EXPECT_EQ(r.Size(), before.Size()) << "after a restart on " << quilex::testing::Describe(restart);
    }
    DestroyFrame();
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A bar the program shows at the next layout and floats before that layout
// floats in a shown frame, and so it does after a restart, also from a
// layout saved with that frame hidden and the bar shown.
TEST_F(ToolkitLayout, AShownFloatingBarHasAShownFrame) {
  MakeFrame();
  auto frameShown = [&]() -> testing::AssertionResult {
    SECControlBar* log = bars_[3].get();
    if (!log->IsFloating() || !log->IsVisible()) return testing::AssertionFailure() << "the bar is not shown floating";
    if (!log->GetParentOwner()->IsWindowVisible()) return testing::AssertionFailure() << "its frame is hidden";
    return testing::AssertionSuccess();
  };
  frame_->ShowControlBar(bars_[3].get(), FALSE, FALSE);
  frame_->ShowControlBar(bars_[3].get(), TRUE, TRUE);
  frame_->FloatControlBar(bars_[3].get(), 400, 300);
  frame_->RecalcLayout();
  quilex::offscreen::Pump();
  EXPECT_TRUE(frameShown()) << "floated";
  frame_->SaveBarState("Shown");
  DestroyFrame();
  MakeFrame(false, "Shown");
  EXPECT_TRUE(frameShown()) << "after a restart";
  frame_->SaveBarState("Shown");
  DestroyFrame();
  // the floating frame's record saved hidden
  for (int n = 0; n < 16; ++n) {
    CString section;
    section.Format("Shown-Bar%d", n);
    if (app_->GetProfileInt(section, "BarID", 0) == AFX_IDW_DOCKBAR_FLOAT) app_->WriteProfileInt(section, "Visible", 0);
  }
  MakeFrame(false, "Shown");
  EXPECT_TRUE(frameShown()) << "from a layout saved with the frame hidden";
}

// "YPos" is cut back to screen coordinates whatever "XPos" holds, also the
// most negative value that marks a bar that never floated and the -1 of a bar
// at the start of its row: the layout comes back sane, a floating bar on the
// screen, and nothing overflows.
TEST_F(ToolkitLayout, ExtremeYPosIsCutBackWhateverXPosHolds) {
  MakeFrame();
  frame_->FloatControlBar(bars_[3].get(), 200, 300);
  frame_->SaveBarState("Marker");
  int floating = -1, docked = -1;
  for (int n = 0; n < 8; ++n) {
    CString s;
    s.Format("Marker-Bar%d", n);
    const UINT id = app_->GetProfileInt(s, "BarID", 0);
    if (id == AFX_IDW_DOCKBAR_FLOAT) floating = n;
    if (id == 301) docked = n;
  }
  ASSERT_GE(floating, 0);
  ASSERT_GE(docked, 0);
  CString floatName, dockedName;
  floatName.Format("Marker-Bar%d", floating);
  dockedName.Format("Marker-Bar%d", docked);
  // x = -1 is a bar at the start of its row
  for (int x : {INT_MIN, -1})
    for (int y : {INT_MAX, -INT_MAX, INT_MIN}) {
      SCOPED_TRACE(y);
      SCOPED_TRACE(x);
      for (const CString& section : {floatName, dockedName}) {
        app_->WriteProfileInt(section, "XPos", x);
        app_->WriteProfileInt(section, "YPos", y);
      }
      {
        SECDockState state;
        state.LoadState("Marker");
        for (int n : {floating, docked}) {
          const CPoint p = state.m_arrBarInfo[size_t(n)]->m_pointPos;
          EXPECT_EQ(p.x, std::max(x, -32768));
          EXPECT_EQ(p.y, y > 0 ? 32767 : -32768);
        }
      }
      DestroyFrame();
      MakeFrame(false, "Marker");
      ASSERT_TRUE(bars_[3]->IsFloating());
      CRect r;
      bars_[3]->GetParentOwner()->GetWindowRect(&r);
      EXPECT_NE(::MonitorFromRect(&r, MONITOR_DEFAULTTONULL), nullptr)
          << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      EXPECT_TRUE(bars_[0]->IsVisible());
      EXPECT_FALSE(bars_[0]->IsFloating());
    }
}

// A damaged archive throws the archive's exception and loads nothing more.
TEST_F(ToolkitLayout, DamagedArchivesFailCleanly) {
  MakeFrame();
  CMemFile mem;
  {
    SECDockState state;
    ASSERT_TRUE(state.GetDockState(frame_));
    CArchive ar(&mem, CArchive::store);
    state.Serialize(ar);
    ar.Close();
  }
  const ULONGLONG whole = mem.GetLength();
  BYTE* bytes = mem.Detach();
  for (ULONGLONG cut : {ULONGLONG(0), ULONGLONG(3), ULONGLONG(13), whole / 2, whole - 1}) {
    CMemFile part(bytes, UINT(cut));
    SECDockState state;
    bool failed = false;
    try {
      CArchive ar(&part, CArchive::load);
      state.Serialize(ar);
      ar.Close();
    } catch (CException* e) {
      failed = true;
      e->Delete();
    }
    EXPECT_TRUE(failed) << "cut at " << cut;
  }
  free(bytes);
  // an id count beyond any dock bar's is refused before it is read
  CMemFile big;
  {
    CArchive ar(&big, CArchive::store);
    ar << DWORD(1) << WORD(1);
    for (int i = 0; i < 6; ++i) ar << DWORD(0);
    ar << DWORD(0) << DWORD(0) << DWORD(0) << DWORD(0) << CString("1000000");
    for (int i = 0; i < 9; ++i) ar << DWORD(0);
    ar << DWORD(0x7FFFFFFF);
    ar.Close();
  }
  big.SeekToBegin();
  SECDockState state;
  bool failed = false;
  try {
    CArchive ar(&big, CArchive::load);
    state.Serialize(ar);
  } catch (CException* e) {
    failed = true;
    e->Delete();
  }
  EXPECT_TRUE(failed);
}

}  // namespace
