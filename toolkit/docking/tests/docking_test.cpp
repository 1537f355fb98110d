// A frame with toolkit dock bars on the offscreen backend: rows shared by
// relative width, docking at rows and columns, splitter and bar drags by
// synthetic input, floating clamped to the monitor, and the frame's picture.
#include <toolkit/secframe.h>

#include <platform/paint.h>

#include "gui_support.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using quilex::offscreen::Event;

class CDockView : public CView {
  DECLARE_DYNCREATE(CDockView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
  }
};
IMPLEMENT_DYNCREATE(CDockView, CView)

constexpr UINT ID_PROBE = 32870;

// A command target that answers one command and counts it.
class CProbeTarget : public CCmdTarget {
  DECLARE_DYNCREATE(CProbeTarget)
 public:
  static int s_count;
  void OnProbe() { ++s_count; }
  DECLARE_MESSAGE_MAP()
};
int CProbeTarget::s_count = 0;
IMPLEMENT_DYNCREATE(CProbeTarget, CCmdTarget)
BEGIN_MESSAGE_MAP(CProbeTarget, CCmdTarget)
ON_COMMAND(ID_PROBE, OnProbe)
END_MESSAGE_MAP()

class ToolkitDocking : public toolkit_tests::GuiTest {
 protected:
  void TearDown() override {
    bars_.clear();
    GuiTest::TearDown();
  }
  // A frame whose client area is `client` wide and high.
  SECFrameWnd* MakeFrame(CSize client = CSize(606, 400)) {
    auto* f = new SECFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CDockView);
    EXPECT_TRUE(f->Create(nullptr, "Docking", WS_OVERLAPPEDWINDOW, CRect(20, 20, 700, 500), nullptr, nullptr, 0, &ctx));
    CRect w, c;
    f->GetWindowRect(&w);
    f->GetClientRect(&c);
    f->SetWindowPos(nullptr, 0, 0, w.Width() - c.Width() + client.cx, w.Height() - c.Height() + client.cy,
                    SWP_NOMOVE | SWP_NOZORDER);
    f->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(f);
    f->ShowWindow(SW_SHOW);
    frame_ = f;
    return f;
  }
  SECControlBar* MakeBar(UINT id, const char* title, DWORD exStyle = CBRS_EX_COOL | CBRS_EX_GRIPPER,
                         DWORD align = CBRS_TOP) {
    auto bar = std::make_unique<SECControlBar>();
    EXPECT_TRUE(bar->Create(frame_, title, WS_CHILD | WS_VISIBLE | align | CBRS_SIZE_DYNAMIC, exStyle, id));
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bars_.push_back(std::move(bar));
    return bars_.back().get();
  }
  SECDockBar* Dock(UINT id) { return dynamic_cast<SECDockBar*>(frame_->GetControlBar(id)); }
  // `count` bars with ids from `firstId` docked one after the other in the first row of a dock bar.
  std::vector<SECControlBar*> Row(UINT side, UINT firstId, int count, float share, int size) {
    std::vector<SECControlBar*> row;
    for (int i = 0; i < count; ++i) {
      row.push_back(MakeBar(firstId + UINT(i), "R"));
      frame_->DockControlBarEx(row.back(), side, i, 0, share, size);
    }
    return row;
  }
  // A point on a docked bar's gripper, and one in the open middle of the frame (screen).
  static CPoint GripOf(CWnd* bar) {
    CPoint grip(8, 30);
    bar->ClientToScreen(&grip);
    return grip;
  }
  CPoint OpenSpace() {
    CRect client;
    frame_->GetClientRect(&client);
    CPoint away = client.CenterPoint();
    away.y += 60;
    frame_->ClientToScreen(&away);
    return away;
  }
  // Bars A and B sharing the top row half and half, laid out, and a bar C not docked yet.
  std::tuple<SECControlBar*, SECControlBar*, SECControlBar*> TwoHalvesAndANewBar() {
    SECControlBar* a = MakeBar(101, "A");
    SECControlBar* b = MakeBar(102, "B");
    SECControlBar* c = MakeBar(103, "C");
    frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 120);
    frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 120);
    Layout();
    return {a, b, c};
  }
  void Layout() {
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
  }
  CRect InDock(CControlBar* bar) {
    CRect r;
    bar->GetWindowRect(&r);
    bar->GetParent()->ScreenToClient(&r);
    return r;
  }
  // The shape of a dock bar's array: 'B' a bar, 'p' a placeholder, '|' a row break.
  static std::string Shape(CDockBar* dock) {
    std::string s;
    for (size_t i = 1; i < dock->m_arrBars.size(); ++i)
      s += dock->m_arrBars[i].pBar ? 'B' : dock->m_arrBars[i].IsPlaceholder() ? 'p' : '|';
    return s;
  }
  SECFrameWnd* frame_ = nullptr;
  std::vector<std::unique_ptr<SECControlBar>> bars_;
};

TEST_F(ToolkitDocking, RowSharesAddUpAndFavourTheNewBar) {
  MakeFrame();
  auto [a, b, c] = TwoHalvesAndANewBar();
  EXPECT_NEAR(a->m_fPctWidth, 0.5f, 1e-5);
  EXPECT_NEAR(b->m_fPctWidth, 0.5f, 1e-5);
  // a third bar asking 0.3 takes it; the others shrink in proportion
  frame_->DockControlBarEx(c, SEC_IDW_DOCKBAR_TOP, 2, 0, 0.3f, 120);
  EXPECT_NEAR(a->m_fPctWidth, 0.35f, 1e-5);
  EXPECT_NEAR(b->m_fPctWidth, 0.35f, 1e-5);
  EXPECT_NEAR(c->m_fPctWidth, 0.3f, 1e-5);
  Layout();
  EXPECT_EQ(Shape(Dock(SEC_IDW_DOCKBAR_TOP)), "BBB|");
  // the three bars side by side with 6-pixel splitters, the last ending at the dock bar's end
  const CRect ra = InDock(a), rb = InDock(b), rc = InDock(c);
  CRect dock;
  Dock(SEC_IDW_DOCKBAR_TOP)->GetClientRect(&dock);
  EXPECT_EQ(rb.left, ra.right + 6);
  EXPECT_EQ(rc.left, rb.right + 6);
  EXPECT_EQ(rc.right, dock.right);
  EXPECT_EQ(ra.Width(), int(0.35f * 594));
  EXPECT_EQ(ra.Height(), 120);
  // a favoured bar that asks for more than 0.95 is normalised like any other
  SECControlBar* d = MakeBar(104, "D");
  d->m_fPctWidth = 0.99f;
  frame_->DockControlBarEx(d, SEC_IDW_DOCKBAR_TOP, 3, 0, 0.99f, 120);
  float sum = 0;
  for (SECControlBar* bar : {a, b, c, d}) sum += bar->m_fPctWidth;
  EXPECT_NEAR(sum, 1.0f, 1e-4);
}

// A bar that asks for a share gets it, as far as every other bar keeps its
// minimum; the others are scaled in proportion, and the shares of a row
// always add up to 1, also when a bar of the row was hidden in the same pass.
TEST_F(ToolkitDocking, RowSharesGiveTheAskedShareAndAddUpToOne) {
  const struct {
    float ask;
    float a, c;  // the shares after docking c beside a (b hidden)
  } cases[] = {{0.3f, 0.7f, 0.3f}, {0.6f, 0.4f, 0.6f}, {0.8f, 0.2f, 0.8f}};
  for (const auto& k : cases) {
    MakeFrame(CSize(600, 400));
    auto [a, b, c] = TwoHalvesAndANewBar();
    frame_->ShowControlBar(b, FALSE, TRUE);
    frame_->DockControlBarEx(c, SEC_IDW_DOCKBAR_TOP, 2, 0, k.ask, 120);
    EXPECT_NEAR(a->m_fPctWidth, k.a, 1e-5) << k.ask;
    EXPECT_NEAR(c->m_fPctWidth, k.c, 1e-5) << k.ask;
    Layout();
    EXPECT_NEAR(a->m_fPctWidth + c->m_fPctWidth, 1.0f, 1e-5) << k.ask;
    CRect dock;
    Dock(SEC_IDW_DOCKBAR_TOP)->GetClientRect(&dock);
    EXPECT_EQ(InDock(c).right, dock.right) << k.ask;
    EXPECT_EQ(InDock(a).Width(), int(k.a * 594)) << k.ask;
    bars_.clear();
    frame_->DestroyWindow();
    quilex::offscreen::Pump();
  }

  // bars at the minimum keep it, the others share what is left
  MakeFrame(CSize(600, 400));
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  std::vector<SECControlBar*> row = Row(SEC_IDW_DOCKBAR_TOP, 201, 4, 0.25f, 100);
  Layout();
  const float m = top->m_fMinShare;
  ASSERT_NEAR(m, 0.03f, 1e-6);
  const float set[] = {0.03f, 0.03f, 0.48f, 0.48f};
  for (size_t i = 0; i < 4; ++i) row[i]->m_fPctWidth = set[i];
  int sizing = 0, fixed = 0;
  top->NormalizeRow(top->FindBar(row[0]), nullptr, sizing, fixed);
  EXPECT_EQ(sizing, 4);
  const float want[] = {0.03f, 0.03f, 0.47f, 0.47f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(row[i]->m_fPctWidth, want[i], 1e-5) << i;

  // the expand button: mode 1 gives the bar all but the others' minimum,
  // mode 2 gives every bar the same share
  frame_->ShowControlBar(row[3], FALSE, FALSE);
  Layout();
  top->ExpandBar(row[0], 1);
  EXPECT_NEAR(row[0]->m_fPctWidth, 1.0f - 2 * m, 1e-5);
  EXPECT_NEAR(row[1]->m_fPctWidth, m, 1e-6);
  EXPECT_NEAR(row[2]->m_fPctWidth, m, 1e-6);
  Layout();
  EXPECT_TRUE(top->IsBarExpanded(row[0]));
  EXPECT_GE(InDock(row[1]).Width(), 18);  // never shorter than 18 pixels
  top->ExpandBar(row[0], 2);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(row[i]->m_fPctWidth, 1.0f / 3, 1e-5) << i;
}

// Whatever the shares after shows, hides, expands, moves and odd widths (a
// seeded walk), every bar of a row is at least 18 pixels long, the bars
// follow one another with 6-pixel splitters and the last ends at the dock
// bar's end; the shares add up to 1.
TEST_F(ToolkitDocking, RowLengthsKeep18PixelsAndEndAtTheDockBarsEnd) {
  for (UINT side : {UINT(SEC_IDW_DOCKBAR_TOP), UINT(SEC_IDW_DOCKBAR_LEFT)}) {
    const bool horz = side == SEC_IDW_DOCKBAR_TOP;
    MakeFrame(CSize(700, 560));
    SECDockBar* dock = Dock(side);
    const std::vector<SECControlBar*> row = Row(side, 301, 6, 0.3f, 90);
    Layout();
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto width = [&](float most) { return std::uniform_real_distribution<float>(0.0f, most)(random); };
    int crowded = 0;  // steps with three or more bars at the smallest share
    for (int step = 0; step < 300; ++step) {
      std::vector<SECControlBar*> shown;
      for (SECControlBar* b : row)
        if (b->IsVisible()) shown.push_back(b);
      SECControlBar* b = shown[pick(shown.size())];
      switch (pick(4)) {
        case 0: {
          SECControlBar* any = row[pick(row.size())];
          if (!any->IsVisible() || shown.size() > 1) frame_->ShowControlBar(any, !any->IsVisible(), FALSE);
          break;
        }
        case 1:
          b->m_fPctWidth = width(1.0f);
          dock->ExpandBar(b, int(pick(2)) + 1);
          break;
        case 2:
          b->m_fPctWidth = width(1.0f);
          dock->BeginBarMove(b);
          break;
        default: b->m_fPctWidth = width(2.0f); break;
      }
      Layout();
      CRect client;
      dock->GetClientRect(&client);
      float sum = 0;
      int atMinimum = 0, end = 0;
      bool first = true;
      for (SECControlBar* r : row) {
        if (!r->IsVisible()) continue;
        const CRect at = InDock(r);
        const int start = horz ? at.left : at.top, len = horz ? at.Width() : at.Height();
        EXPECT_GE(len, 18) << "step " << step;
        if (!first) {
          EXPECT_EQ(start, end + 6) << "step " << step;
        }
        end = start + len;
        first = false;
        sum += r->m_fPctWidth;
        if (r->m_fPctWidth < dock->m_fMinShare + 1e-5f) ++atMinimum;
      }
      EXPECT_EQ(end, horz ? client.right : client.bottom) << "step " << step;
      EXPECT_NEAR(sum, 1.0f, 1e-4) << "step " << step;
      if (atMinimum >= 3) ++crowded;
    }
    EXPECT_GT(crowded, 0);  // the walk did reach rows full of bars at the minimum
    bars_.clear();
    frame_->DestroyWindow();
    quilex::offscreen::Pump();
  }

  // Five bars in a row need 115 pixels (the row starts at 1): a dock bar that
  // long holds them at 18 pixels each; a shorter one keeps them at 18 and the
  // row runs past its end.
  for (const int length : {115, 100}) {
    MakeFrame(CSize(length, 300));
    const std::vector<SECControlBar*> row = Row(SEC_IDW_DOCKBAR_TOP, 401, 5, 0.2f, 60);
    Layout();
    CRect client;
    frame_->GetClientRect(&client);
    ASSERT_EQ(client.Width(), length);
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(InDock(row[i]).Width(), 18) << length << " bar " << i;
      EXPECT_EQ(InDock(row[i]).left, 1 + 24 * int(i)) << length << " bar " << i;
    }
    bars_.clear();
    frame_->DestroyWindow();
    quilex::offscreen::Pump();
  }
}

// One pass of the row normalisation over bars that were all in the row
// before: the shares add up to 1, every bar keeps at least the smallest
// share, and the bars above it keep the proportions they had (those whose
// part fell short of the minimum take the minimum).
void ExpectSharesInProportion(const std::vector<SECControlBar*>& row, const std::vector<float>& before, float minShare,
                              const std::string& what) {
  float sum = 0;
  int reference = -1;
  for (size_t i = 0; i < row.size(); ++i) {
    sum += row[i]->m_fPctWidth;
    EXPECT_GE(row[i]->m_fPctWidth, minShare - 1e-6f) << what << " bar " << i;
    if (row[i]->m_fPctWidth > minShare + 1e-5f && (reference < 0 || before[i] > before[size_t(reference)]))
      reference = int(i);
  }
  EXPECT_NEAR(sum, 1.0f, 1e-5) << what;
  if (reference < 0) return;
  const double factor = double(row[size_t(reference)]->m_fPctWidth) / before[size_t(reference)];
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i]->m_fPctWidth > minShare + 1e-5f)
      EXPECT_NEAR(row[i]->m_fPctWidth, before[i] * factor, 2e-5) << what << " bar " << i;
    else EXPECT_LE(before[i] * factor, minShare + 2e-5) << what << " bar " << i << " was above the minimum";
  }
}

// Shares near the minimum keep their sum and their proportions: six bars in
// a 150-pixel row (smallest share 0.12) at 0.119 to 0.203, then a seeded walk
// over short and crowded rows on all four dock bars.
TEST_F(ToolkitDocking, SharesNearTheMinimumKeepTheirSumAndProportions) {
  MakeFrame(CSize(150, 300));
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  std::vector<SECControlBar*> six = Row(SEC_IDW_DOCKBAR_TOP, 501, 6, 1.0f / 6, 60);
  Layout();
  ASSERT_NEAR(top->m_fMinShare, 0.12f, 1e-6);
  const std::vector<float> set = {0.119f, 0.135f, 0.157f, 0.186f, 0.2f, 0.203f};
  for (size_t i = 0; i < 6; ++i) six[i]->m_fPctWidth = set[i];
  int sizing = 0, fixed = 0;
  top->NormalizeRow(top->FindBar(six[0]), nullptr, sizing, fixed);
  EXPECT_NEAR(six[0]->m_fPctWidth, 0.12f, 1e-6);
  ExpectSharesInProportion(six, set, 0.12f, "six bars in 150 pixels");
  const std::vector<float> once = {six[0]->m_fPctWidth, six[1]->m_fPctWidth, six[2]->m_fPctWidth,
                                   six[3]->m_fPctWidth, six[4]->m_fPctWidth, six[5]->m_fPctWidth};
  Layout();  // the layout's passes keep them
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(six[i]->m_fPctWidth, once[i], 1e-5) << i;
  // 18 at least, the others as their shares give (of 118 pixels), the last up to the end
  const int lengths[] = {18, 18, 18, 22, 23, 20};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(InDock(six[i]).Width(), lengths[i]) << i;
  bars_.clear();
  frame_->DestroyWindow();
  quilex::offscreen::Pump();

  std::mt19937 random(11);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const UINT sides[] = {SEC_IDW_DOCKBAR_TOP, SEC_IDW_DOCKBAR_BOTTOM, SEC_IDW_DOCKBAR_LEFT, SEC_IDW_DOCKBAR_RIGHT};
  int crowded = 0;  // passes that left three or more bars at the minimum
  for (UINT side : sides) {
    for (CSize client : {CSize(80, 90), CSize(150, 160), CSize(260, 240)}) {
      const std::string where =
          "side " + std::to_string(side) + ", " + std::to_string(client.cx) + " x " + std::to_string(client.cy);
      MakeFrame(client);
      SECDockBar* dock = Dock(side);
      const std::vector<SECControlBar*> row = Row(side, 601, 6, 1.0f / 6, 40);
      Layout();
      for (int step = 0; step < 60; ++step) {
        const std::string what = where + ", step " + std::to_string(step);
        if (pick(3) == 0) {  // show or hide a bar, and lay the row out
          SECControlBar* any = row[pick(row.size())];
          int shown = 0;
          for (SECControlBar* b : row) shown += b->IsVisible() ? 1 : 0;
          if (!any->IsVisible() || shown > 1) frame_->ShowControlBar(any, !any->IsVisible(), FALSE);
          Layout();
        }
        std::vector<SECControlBar*> shown;
        std::vector<float> before;
        for (SECControlBar* b : row)
          if (b->IsVisible()) {
            shown.push_back(b);
            b->m_fPctWidth = std::uniform_real_distribution<float>(0.01f, 0.4f)(random);
            before.push_back(b->m_fPctWidth);
          }
        dock->NormalizeRow(dock->FindBar(shown[0]), nullptr, sizing, fixed);
        const float minShare = std::min(dock->m_fMinShare, 1.0f / float(shown.size()));
        ExpectSharesInProportion(shown, before, minShare, what);
        int atMinimum = 0;
        for (SECControlBar* b : shown) atMinimum += b->m_fPctWidth < minShare + 1e-5f ? 1 : 0;
        if (atMinimum >= 3) ++crowded;
        Layout();
        float sum = 0;
        for (SECControlBar* b : shown) sum += b->m_fPctWidth;
        EXPECT_NEAR(sum, 1.0f, 1e-5) << what << " after the layout";
      }
      bars_.clear();
      frame_->DestroyWindow();
      quilex::offscreen::Pump();
    }
  }
  EXPECT_GT(crowded, 0);
}

// The floating frame's close command reads "&Hide"; a drag tells the status
// line how to keep the bar from docking, and the line is ready again after it.
TEST_F(ToolkitDocking, FloatingFrameHidesAndTheDragPromptHasItsText) {
  MakeFrame();
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame_));
  const UINT panes[] = {ID_SEPARATOR};
  status.SetIndicators(panes, 1);
  SECControlBar* a = MakeBar(101, "A");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  Layout();
  const CPoint grip = GripOf(a), away = OpenSpace();
  CString during;
  quilex::offscreen::Play(
      {{Event::Down, grip.x, grip.y},
       {Event::Move, away.x, away.y},
       {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, [&] { during = status.GetPaneText(0); }},
       {Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
       {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
       {Event::Up, away.x, away.y}});
  EXPECT_EQ(std::string(during), "Press the Ctrl key to prevent docking.");
  EXPECT_EQ(std::string(status.GetPaneText(0)), "Ready");
  frame_->FloatControlBar(a, 200, 200);
  quilex::offscreen::Pump();
  CWnd* mini = a->GetParentOwner();
  ASSERT_NE(mini, nullptr);
  CMenu* sys = mini->GetSystemMenu(FALSE);
  ASSERT_NE(sys, nullptr);
  char text[64] = {};
  sys->GetMenuString(SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Hide");
  CString prompt;
  ASSERT_TRUE(prompt.LoadString(20535));
  EXPECT_EQ(prompt, "Press the Ctrl key to prevent docking.");
}

// Over a splitter the pointer shows the toolkit's splitter cursors: one for
// a splitter moved left and right, another for one moved up and down.
// While a bar is dragged its outline over a dock bar is the dock bar's
// outline, one pixel thick and solid; in the open it is the floating
// outline round the pointer, as thick as a sizing border, in the halftone.
TEST_F(ToolkitDocking, DragOutlineIsThinOverADockBarAndThickInTheOpen) {
  MakeFrame(CSize(606, 400));
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 80);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 80);
  Layout();
  CDockContext* ctx = a->m_pDockContext;
  ASSERT_NE(ctx, nullptr);
  const CPoint grip = GripOf(a), away = OpenSpace();
  CRect topRect;
  Dock(SEC_IDW_DOCKBAR_TOP)->GetWindowRect(&topRect);
  const CPoint over(topRect.CenterPoint().x + 40, topRect.CenterPoint().y);
  struct Seen {
    CRect rect;
    CSize size;
    BOOL dither;
    int edge, changed;  // pixels of the outline's top edge, and how many of them the outline changed
  };
  std::vector<Seen> seen;
  // The frame's pixels along the top edge of an outline (screen coordinates).
  auto topEdge = [&](const CRect& r) {
    CRect w;
    frame_->GetWindowRect(&w);
    cairo_surface_t* image = quilex::paint::WindowSurface(frame_->m_hWnd);
    cairo_surface_flush(image);
    std::vector<uint32_t> pixels;
    const int y = r.top - w.top;
    if (y < 0 || y >= cairo_image_surface_get_height(image)) return pixels;
    const auto* line = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                         y * cairo_image_surface_get_stride(image));
    for (int x = std::max(r.left, w.left); x < std::min(r.right, w.right); ++x) pixels.push_back(line[x - w.left]);
    return pixels;
  };
  auto look = [&] {
    return Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, [&] {
                   Seen now{ctx->m_rectLast, ctx->m_sizeLast, ctx->m_bDitherLast, 0, 0};
                   // the edge as drawn against the same pixels once the outline is taken away
                   const std::vector<uint32_t> drawn = topEdge(now.rect);
                   static_cast<SECDockContext*>(ctx)->DrawFocusRect(TRUE);
                   const std::vector<uint32_t> bare = topEdge(now.rect);
                   now.edge = int(drawn.size());
                   for (size_t i = 0; i < drawn.size() && i < bare.size(); ++i) now.changed += drawn[i] != bare[i];
                   seen.push_back(now);
                 }};
  };
  quilex::offscreen::Play({{Event::Down, grip.x, grip.y},
                           {Event::Move, grip.x + 30, grip.y + 60},
                           {Event::Move, over.x, over.y},
                           look(),
                           {Event::Move, away.x, away.y},
                           look(),
                           {Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
                           {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
                           {Event::Up, away.x, away.y}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].size, CSize(1, 1));
  EXPECT_FALSE(seen[0].dither);
  EXPECT_GT(seen[0].edge, 50);
  EXPECT_EQ(seen[0].changed, seen[0].edge);  // a solid line
  EXPECT_GT(seen[1].edge, 50);
  EXPECT_GT(seen[1].changed, 0);
  EXPECT_LT(seen[1].changed, seen[1].edge);  // dotted
  CRect both;
  EXPECT_TRUE(both.IntersectRect(&seen[0].rect, &topRect));
  EXPECT_LE(seen[0].rect.Height(), topRect.Height());
  EXPECT_EQ(seen[1].size, CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1));
  EXPECT_TRUE(seen[1].dither);
  EXPECT_TRUE(seen[1].rect.PtInRect(away));
  // the floating outline holds the bar with a caption and sizing borders round it
  CRect barRect;
  a->GetWindowRect(&barRect);
  EXPECT_GT(seen[1].rect.Height(), barRect.Height());
  EXPECT_FALSE(a->IsFloating());  // Esc left it where it was
}

// A floating bar's window sizes from its border, each edge following the
// pointer; a size below the smallest floating size is refused.
TEST_F(ToolkitDocking, FloatingBarSizesFromItsBorderWithinTheLimits) {
  MakeFrame();
  SECControlBar* a = MakeBar(101, "A");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  frame_->FloatControlBar(a, CPoint(200, 200));
  quilex::offscreen::Pump();
  auto* ctx = dynamic_cast<SECDockContext*>(a->m_pDockContext);
  ASSERT_NE(ctx, nullptr);
  const struct {
    int hit;
    int dx, dy;
    int left, top, right, bottom;  // how the floating window's edges move
  } cases[] = {
      {HTRIGHT, 60, 0, 0, 0, 60, 0},
      {HTBOTTOM, 0, 40, 0, 0, 0, 40},
      {HTLEFT, -30, 0, -30, 0, 0, 0},
      {HTTOP, 0, -20, 0, -20, 0, 0},
  };
  for (const auto& c : cases) {
    CWnd* mini = a->GetParentOwner();
    CRect before;
    mini->GetWindowRect(&before);
    CPoint at = before.CenterPoint();
    if (c.hit == HTRIGHT) at.x = before.right - 2;
    if (c.hit == HTLEFT) at.x = before.left + 1;
    if (c.hit == HTBOTTOM) at.y = before.bottom - 2;
    if (c.hit == HTTOP) at.y = before.top + 1;
    ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), c.hit) << c.hit;
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play({{Event::Down, at.x, at.y},
                             {Event::Move, at.x + c.dx / 2, at.y + c.dy / 2},
                             {Event::Move, at.x + c.dx, at.y + c.dy},
                             {Event::Up, at.x + c.dx, at.y + c.dy}});
    quilex::offscreen::Pump();
    ASSERT_TRUE(a->IsFloating()) << c.hit;
    CRect after;
    a->GetParentOwner()->GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, c.left) << c.hit;
    EXPECT_EQ(after.top - before.top, c.top) << c.hit;
    EXPECT_EQ(after.right - before.right, c.right) << c.hit;
    EXPECT_EQ(after.bottom - before.bottom, c.bottom) << c.hit;
  }
  // pushed far past the smallest height, the bottom edge stops where that height is refused
  CWnd* mini = a->GetParentOwner();
  CRect before;
  mini->GetWindowRect(&before);
  const CPoint at(before.CenterPoint().x, before.bottom - 2);
  quilex::offscreen::Play(
      {{Event::Down, at.x, at.y}, {Event::Move, at.x, at.y - 2000}, {Event::Up, at.x, at.y - 2000}});
  quilex::offscreen::Pump();
  CRect after;
  a->GetParentOwner()->GetWindowRect(&after);
  EXPECT_EQ(after.Height(), before.Height());  // one step too far: refused, not clamped
  EXPECT_GE(after.Height(), ctx->m_cyMinFloat);
}

// Free bar ids are looked for among the next 1000 ids only.
TEST_F(ToolkitDocking, NextFreeBarIdLooksAtMostAThousandIdsFar) {
  MakeFrame();
  const UINT first = 5000;
  for (UINT id = first; id < first + 1000; ++id) {
    auto bar = std::make_unique<SECControlBar>();
    ASSERT_TRUE(bar->Create(frame_, "", WS_CHILD | CBRS_TOP, 0, id));
    bars_.push_back(std::move(bar));
  }
  EXPECT_EQ(SECGetNextFreeBarID(frame_, first), 0u);
  EXPECT_EQ(SECGetNextFreeBarID(frame_, first + 1), first + 1000);
  EXPECT_EQ(SECGetNextFreeBarID(nullptr, first), 0u);
  bars_.back()->DestroyWindow();
  EXPECT_EQ(SECGetNextFreeBarID(frame_, first), first + 999);
  EXPECT_FALSE(SECIsBarIDFree(frame_, first + 998));
}

TEST_F(ToolkitDocking, SplittersShowTheToolkitsCursors) {
  MakeFrame();
  TwoHalvesAndANewBar();
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  HCURSOR seen[2] = {};
  for (const auto& sp : top->m_arrSplitters) {
    CPoint at = sp->m_rect.CenterPoint();
    top->ClientToScreen(&at);
    quilex::offscreen::MoveMouse(at.x, at.y);
    quilex::offscreen::Pump();
    seen[sp->m_bVertical ? 0 : 1] = ::GetCursor();
  }
  ASSERT_NE(seen[0], nullptr);
  ASSERT_NE(seen[1], nullptr);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[0], ::LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_NE(seen[1], ::LoadCursor(nullptr, IDC_SIZENS));
  EXPECT_NE(seen[0], ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(ToolkitDocking, MinimumShareFollowsTheDockBarLength) {
  MakeFrame();
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  const struct {
    int length;
    float share;
  } cases[] = {{300, 0.06f}, {10, 1.0f}, {0, 0.05f}};
  for (const auto& c : cases) {
    top->SetWindowPos(nullptr, 0, 0, c.length, 20, SWP_NOMOVE | SWP_NOZORDER);
    top->UpdateMinShare();
    EXPECT_NEAR(top->m_fMinShare, c.share, 1e-6) << c.length;
  }
}

TEST_F(ToolkitDocking, DockingAtRowsAndColumns) {
  MakeFrame();
  SECDockBar* left = Dock(SEC_IDW_DOCKBAR_LEFT);
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_LEFT, 0, 0);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_LEFT, 0, 1);
  ASSERT_EQ(Shape(left), "B|B|");
  struct Case {
    SECDockPos pos;
    const char* shape;
    int index;  // where the new bar lands
  } cases[] = {
      {{5, 0, 0}, "B|B||||B|", 8},  // row 5 of two rows: three empty rows first
      {{-1, 0, 0}, "BB|B|", 1},     // in front of the first bar of the first row
      {{-2, 0, 0}, "B|B|B|", 1},    // a new first row
      {{0, 1, SEC_DOCKPOS_ROW_FROM_END | SEC_DOCKPOS_COL_FROM_END}, "B|BB|", 4},  // after the last row's end
      {{0, 0, SEC_DOCKPOS_NEW_ROW}, "B|B|B|", 1},                                 // a new row in front of row 0
      {{1, 0, SEC_DOCKPOS_ROW_FROM_END}, "B|B|B|", 5},                            // a new row after the last
  };
  for (const auto& c : cases) {
    SECControlBar* n = MakeBar(200, "N");
    left->DockControlBarAt(n, c.pos);
    EXPECT_EQ(Shape(left), c.shape) << c.shape;
    EXPECT_EQ(left->FindBar(n), c.index) << c.shape;
    EXPECT_EQ(n->m_pDockBar, left);
    EXPECT_EQ(n->GetParent(), left);
    n->DestroyWindow();
    bars_.pop_back();
    EXPECT_EQ(Shape(left), "B|B|") << c.shape;
  }
}

TEST_F(ToolkitDocking, PlaceholdersKeepTheirPlaceAcrossFloating) {
  MakeFrame();
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  SECControlBar* c = MakeBar(103, "C");
  for (SECControlBar* bar : {a, b, c}) frame_->DockControlBarEx(bar, SEC_IDW_DOCKBAR_TOP, 5, 0, 0.3f, 100);
  Layout();
  ASSERT_EQ(Shape(top), "BBB|");
  // floated by the frame, the middle bar leaves a placeholder and comes back to exactly that entry
  frame_->FloatControlBar(b, 300, 300);
  quilex::offscreen::Pump();
  ASSERT_TRUE(b->IsFloating());
  EXPECT_EQ(Shape(top), "BpB|");
  EXPECT_NE(dynamic_cast<SECMiniDockFrameWnd*>(b->GetParentOwner()), nullptr);
  b->m_pDockContext->ToggleDocking();
  quilex::offscreen::Pump();
  EXPECT_FALSE(b->IsFloating());
  EXPECT_EQ(Shape(top), "BBB|");
  EXPECT_EQ(top->FindBar(b), 2);
  // the dock context's own float keeps no placeholder; docking back goes by the remembered rectangle
  b->m_pDockContext->ToggleDocking();
  quilex::offscreen::Pump();
  ASSERT_TRUE(b->IsFloating());
  EXPECT_EQ(Shape(top), "BB|");
  b->m_pDockContext->ToggleDocking();
  quilex::offscreen::Pump();
  EXPECT_EQ(Shape(top), "BBB|");
  EXPECT_EQ(top->FindBar(b), 2);
  // removing a bar without a placeholder from a floating dock bar destroys its frame
  b->m_pDockContext->ToggleDocking();
  auto* mini = dynamic_cast<SECMiniDockFrameWnd*>(b->GetParentOwner());
  ASSERT_NE(mini, nullptr);
  HWND miniWnd = mini->m_hWnd;
  EXPECT_TRUE(mini->GetDockBar()->RemoveControlBar(b, -1, 0));
  quilex::offscreen::Pump();
  EXPECT_FALSE(::IsWindow(miniWnd));
}

TEST_F(ToolkitDocking, SplitterDragMovesLengthBetweenNeighbours) {
  MakeFrame(CSize(606, 400));
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 100);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 100);
  Layout();
  CRect dock;
  top->GetClientRect(&dock);
  ASSERT_EQ(dock.Width(), 606);
  const CRect ra = InDock(a), rb = InDock(b);
  // the splitter between them, found by the dock bar's own hit test
  CPoint mid((ra.right + rb.left) / 2, ra.CenterPoint().y);
  ASSERT_NE(top->HitTestSplitter(mid), nullptr);
  CPoint screen = mid;
  top->ClientToScreen(&screen);
  // while dragged, the splitter is a halftone band (neighbouring pixels differ)
  COLORREF band[2] = {0, 0};
  auto look = [&] {
    CPoint at(mid.x + 20, mid.y);
    top->ClientToScreen(&at);
    CRect fw;
    frame_->GetWindowRect(&fw);
    CWindowDC dc(frame_);
    band[0] = dc.GetPixel(at.x - fw.left, at.y - fw.top);
    band[1] = dc.GetPixel(at.x - fw.left, at.y - fw.top + 1);
  };
  quilex::offscreen::Play({{Event::Down, screen.x, screen.y},
                           {Event::Move, screen.x + 20, screen.y},
                           {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, look},
                           {Event::Move, screen.x + 50, screen.y + 7},
                           {Event::Up, screen.x + 50, screen.y + 7}});
  EXPECT_NE(band[0], band[1]);
  EXPECT_NEAR(a->m_fPctWidth, float(ra.Width() + 50) / 600.0f, 1e-5);
  EXPECT_NEAR(b->m_fPctWidth, float(rb.Width() - 50) / 600.0f, 1e-5);
  Layout();
  EXPECT_NEAR(InDock(a).Width(), ra.Width() + 50, 1);
  EXPECT_EQ(InDock(b).right, 606);
  // Escape cancels a drag: nothing changes
  const float before = a->m_fPctWidth;
  const CRect now = InDock(a);
  screen = CPoint(now.right + 3, now.CenterPoint().y);
  top->ClientToScreen(&screen);
  quilex::offscreen::Play({{Event::Down, screen.x, screen.y},
                           {Event::Move, screen.x - 80, screen.y},
                           {Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
                           {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE},
                           {Event::Up, screen.x - 80, screen.y}});
  EXPECT_FLOAT_EQ(a->m_fPctWidth, before);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(ToolkitDocking, RowSplitterChangesTheRowThickness) {
  MakeFrame(CSize(606, 400));
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  SECControlBar* a = MakeBar(101, "A");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 100);
  Layout();
  const CRect ra = InDock(a);
  CPoint p(300, ra.bottom + 3);
  ASSERT_NE(top->HitTestSplitter(p), nullptr);
  top->ClientToScreen(&p);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, p.x, p.y + 40}, {Event::Up, p.x, p.y + 40}});
  Layout();
  EXPECT_EQ(InDock(a).Height(), 140);
  // the row cannot become thinner than 19 pixels
  p = CPoint(300, InDock(a).bottom + 3);
  top->ClientToScreen(&p);
  quilex::offscreen::Play({{Event::Down, p.x, p.y}, {Event::Move, p.x, p.y - 400}, {Event::Up, p.x, p.y - 400}});
  Layout();
  EXPECT_EQ(InDock(a).Height(), 19);
}

TEST_F(ToolkitDocking, DraggedBarsDockFloatAndRespectTheThreshold) {
  MakeFrame(CSize(606, 400));
  SECDockBar* top = Dock(SEC_IDW_DOCKBAR_TOP);
  SECControlBar* a = MakeBar(101, "A");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  Layout();
  // dragged by its gripper into the middle of the frame, the bar floats there
  const CPoint grip = GripOf(a), away = OpenSpace();
  quilex::offscreen::Play({{Event::Down, grip.x, grip.y},
                           {Event::Move, grip.x + 30, grip.y + 60},
                           {Event::Move, away.x, away.y},
                           {Event::Up, away.x, away.y}});
  ASSERT_TRUE(a->IsFloating());
  EXPECT_EQ(Shape(top), "");
  auto* mini = dynamic_cast<SECMiniDockFrameWnd*>(a->GetParentOwner());
  ASSERT_NE(mini, nullptr);
  // a floating bar moved 3 pixels over a dock bar stays floating (4 is the threshold)
  CRect topRect;
  top->GetWindowRect(&topRect);
  mini->SetWindowPos(nullptr, topRect.left + 40, topRect.top - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  quilex::offscreen::Pump();
  CRect mr;
  mini->GetWindowRect(&mr);
  CPoint cap(mr.left + 30, mr.top + 6);
  quilex::offscreen::Play(
      {{Event::Down, cap.x, cap.y}, {Event::Move, cap.x + 2, cap.y + 1}, {Event::Up, cap.x + 2, cap.y + 1}});
  EXPECT_TRUE(a->IsFloating());
  // with Ctrl held the release over the dock bar floats it too
  quilex::offscreen::ForgetLastClick();  // not a double click
  quilex::offscreen::Play({{Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL},
                           {Event::Down, cap.x, cap.y},
                           {Event::Move, cap.x + 10, cap.y + 12},
                           {Event::Up, cap.x + 10, cap.y + 12},
                           {Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL}});
  EXPECT_TRUE(a->IsFloating());
  // a double click on the caption docks it back into its kept place
  a->m_pDockContext->ToggleDocking();
  quilex::offscreen::Pump();
  EXPECT_FALSE(a->IsFloating());
  EXPECT_EQ(a->GetParent(), top);
  EXPECT_EQ(Shape(top), "B|");
}

// While the frame is disabled, as a modal dialog of it makes it, its bars
// take no input: a double click on a docked bar's gripper or on a floating
// bar's caption, or a drag of the gripper, leaves every bar where it was.
// Enabled again, the same double click floats the bar.
TEST_F(ToolkitDocking, BarsOfADisabledFrameTakeNoDoubleClickNorDrag) {
  MakeFrame(CSize(606, 400));
  auto [a, b, unused] = TwoHalvesAndANewBar();
  frame_->FloatControlBar(b, CPoint(300, 300));
  quilex::offscreen::Pump();
  ASSERT_TRUE(b->IsFloating());
  CRect floating;
  b->GetParentOwner()->GetWindowRect(&floating);
  const CPoint grip = GripOf(a), away = OpenSpace(), caption(floating.left + 30, floating.top + 6);
  auto doubleClick = [](CPoint p) {
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play(
        {{Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}, {Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}});
  };
  frame_->EnableWindow(FALSE);
  doubleClick(grip);
  EXPECT_FALSE(a->IsFloating()) << "a double click on the gripper floated the bar";
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Play({{Event::Down, grip.x, grip.y},
                           {Event::Move, grip.x + 30, grip.y + 60},
                           {Event::Move, away.x, away.y},
                           {Event::Up, away.x, away.y}});
  EXPECT_FALSE(a->IsFloating()) << "a drag of the gripper floated the bar";
  EXPECT_EQ(a->GetParent(), Dock(SEC_IDW_DOCKBAR_TOP));
  doubleClick(caption);
  EXPECT_TRUE(b->IsFloating()) << "a double click on the floating bar's caption docked it";
  frame_->EnableWindow(TRUE);
  doubleClick(grip);
  EXPECT_TRUE(a->IsFloating()) << "the enabled frame's bar took no double click";
}

// Shift held during a drag flips the bar's orientation: a top bar released
// over its own dock bar is then tried against the side dock bars and floats;
// a bar that may dock only at the top and bottom ignores Shift.
TEST_F(ToolkitDocking, ShiftFlipsTheOrientationOfADraggedBar) {
  const struct {
    DWORD dockStyle;
    bool shift, floats;
  } kCases[] = {
      {CBRS_ALIGN_ANY, false, false}, {CBRS_ALIGN_ANY, true, true}, {CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, true, false}};
  MakeFrame(CSize(606, 400));
  SECControlBar* side = MakeBar(100, "Side");
  frame_->DockControlBarEx(side, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 120);
  int id = 101;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << ", dock style " << std::hex << c.dockStyle);
    SECControlBar* a = MakeBar(UINT(id++), "A");
    a->EnableDocking(c.dockStyle);
    frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
    Layout();
    CPoint grip(8, 30);
    a->ClientToScreen(&grip);
    const CPoint to(grip.x + 200, grip.y + 6);  // still over the top dock bar
    using quilex::offscreen::Button;
    std::vector<Event> drag{{Event::Down, grip.x, grip.y}, {Event::Move, grip.x + 100, grip.y + 3}};
    if (c.shift) drag.push_back({Event::KeyDown, 0, 0, Button::Left, VK_SHIFT});
    drag.push_back({Event::Move, to.x, to.y});
    drag.push_back({Event::Up, to.x, to.y});
    if (c.shift) drag.push_back({Event::KeyUp, 0, 0, Button::Left, VK_SHIFT});
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play(drag);
    EXPECT_EQ(a->IsFloating() != FALSE, c.floats);
    if (!c.floats) {
      EXPECT_EQ(a->m_pDockBar, Dock(SEC_IDW_DOCKBAR_TOP));
    }
    a->ShowWindow(SW_HIDE);
    if (a->IsFloating()) a->GetParentOwner()->ShowWindow(SW_HIDE);
    frame_->ShowControlBar(a, FALSE, FALSE);
  }
}

// A press inside a floating frame's bar brings the frame above the other
// floating frames, without taking the activation from the main frame.
TEST_F(ToolkitDocking, APressInAFloatingBarBringsItsFrameToTheTop) {
  MakeFrame();
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 80);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 80);
  Layout();
  frame_->FloatControlBar(a, 300, 300);
  frame_->FloatControlBar(b, 340, 320);
  quilex::offscreen::Pump();
  ASSERT_TRUE(a->IsFloating() && b->IsFloating());
  HWND fa = a->GetParentOwner()->m_hWnd, fb = b->GetParentOwner()->m_hWnd;
  auto above = [](HWND x, HWND y) {
    for (HWND h = ::GetWindow(x, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (h == y) return true;
    return false;
  };
  ::SetWindowPos(fb, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(above(fb, fa));
  frame_->SetActiveWindow();
  // a's bar where b's frame does not cover it
  CRect ra, rb;
  a->GetWindowRect(&ra);
  ::GetWindowRect(fb, &rb);
  CPoint at(ra.left + 4, ra.bottom - 4);
  ASSERT_FALSE(rb.PtInRect(at));
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(at.x, at.y);
  quilex::offscreen::Pump();
  EXPECT_TRUE(above(fa, fb));
}

// A bar floated by the program where its frame would leave the monitor
// (past its right and bottom edges, left of and above it) lands on the work
// area of the nearest monitor at the edge it went past, caption and all
// (more than the 10 pixels the first clamp keeps); the second time the frame
// is only moved.
TEST_F(ToolkitDocking, FloatingPutsTheFrameOnTheNearestMonitor) {
  MakeFrame();
  SECControlBar* a = MakeBar(101, "A");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  Layout();
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(::GetMonitorInfo(::MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTONEAREST), &mi));
  const CRect work(mi.rcWork);
  frame_->FloatControlBar(a, work.right + 500, work.bottom + 300);
  quilex::offscreen::Pump();
  ASSERT_TRUE(a->IsFloating());
  CRect fr;
  a->GetParentOwner()->GetWindowRect(&fr);
  EXPECT_EQ(fr.right, work.right);
  EXPECT_EQ(fr.bottom, work.bottom);
  HWND first = a->GetParentOwner()->m_hWnd;
  // left of and above the monitor: the frame is only moved
  frame_->FloatControlBar(a, work.left - 2000, work.top - 2000);
  quilex::offscreen::Pump();
  EXPECT_EQ(a->GetParentOwner()->m_hWnd, first);
  a->GetParentOwner()->GetWindowRect(&fr);
  EXPECT_EQ(fr.TopLeft(), work.TopLeft());
}

// The frame's extra command target hears commands before the frame's own
// routing, also those of a frame inside it; a class that is no command
// target gives none.
TEST_F(ToolkitDocking, TheCommandTargetHearsCommandsFirst) {
  MakeFrame();
  CProbeTarget::s_count = 0;
  EXPECT_EQ(frame_->CreateCommandTarget(RUNTIME_CLASS(CObject)), nullptr);
  frame_->SendMessage(WM_COMMAND, ID_PROBE);
  EXPECT_EQ(CProbeTarget::s_count, 0);
  CCmdTarget* target = frame_->CreateCommandTarget(RUNTIME_CLASS(CProbeTarget));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(frame_->GetCommandTarget(), target);
  frame_->SendMessage(WM_COMMAND, ID_PROBE);
  EXPECT_EQ(CProbeTarget::s_count, 1);
  auto* inner = new SECFrameWnd;
  ASSERT_TRUE(inner->Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 80), frame_));
  EXPECT_TRUE(inner->OnCmdMsg(ID_PROBE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(CProbeTarget::s_count, 2);
  EXPECT_FALSE(inner->OnCmdMsg(ID_PROBE + 1, CN_COMMAND, nullptr, nullptr));
  inner->DestroyWindow();
}

// The SDI frame's custom caption: the same gradient caption as the MDI
// frame's, repainted on activation and on a new title.
TEST_F(ToolkitDocking, CustomCaptionOfTheFrame) {
  MakeFrame(CSize(360, 120));
  ASSERT_TRUE(frame_->EnableCustomCaption(TRUE, 1));
  frame_->SetWindowText("Probe - Run 7");
  frame_->SendMessage(WM_NCACTIVATE, TRUE);
  quilex::offscreen::Pump();
  EXPECT_TRUE(frame_->m_bCaptionActive);
  CheckPicture(frame_->m_hWnd, "sdi_custom_caption.png");
  frame_->SendMessage(WM_NCACTIVATE, FALSE);
  EXPECT_FALSE(frame_->m_bCaptionActive);
  ASSERT_TRUE(frame_->EnableCustomCaption(FALSE));
  EXPECT_FALSE(frame_->m_bCustomCaption);
}

TEST_F(ToolkitDocking, CommittedLengthsFollowTheRelativeWidth) {
  SECControlBar bar;
  const struct {
    float pct;
    int length;
    int stored;
  } cases[] = {{0.5f, 200, 100}, {0.333f, 200, 66}, {1.0f, 57, 57}};
  for (const auto& c : cases) {
    bar.m_fPctWidth = c.pct;
    bar.CalcDynamicLayout(c.length, LM_STRETCH | LM_HORZDOCK | LM_COMMIT);
    EXPECT_EQ(bar.m_szHorzDock.cx, c.stored) << c.pct;
  }
  bar.CalcDynamicLayout(77, LM_VERTDOCK | LM_LENGTHY | LM_COMMIT);
  EXPECT_EQ(bar.m_szVertDock.cy, 77);
  bar.CalcDynamicLayout(210, LM_COMMIT);
  EXPECT_EQ(bar.m_szFloat.cx, 210);
  EXPECT_EQ(bar.m_nMRUWidth, 210u);
}

TEST_F(ToolkitDocking, FramePictureShowsRowsSplittersAndGrippers) {
  MakeFrame(CSize(500, 340));
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  SECControlBar* c = MakeBar(103, "C", CBRS_EX_COOL | CBRS_EX_GRIPPER, CBRS_LEFT);
  SECControlBar* d = MakeBar(104, "D", 0, CBRS_BOTTOM);
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.4f, 70);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.6f, 70);
  frame_->DockControlBarEx(c, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 110);
  frame_->DockControlBarEx(d, SEC_IDW_DOCKBAR_BOTTOM, 0, 0, 1.0f, 50);
  Layout();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  CheckPicture(frame_->m_hWnd, "docking_frame.png");
}

// The caption look: a strip with the title and glyph buttons, on a
// horizontal bar (title upwards) and a vertical one.
TEST_F(ToolkitDocking, CaptionLookShowsTitleAndGlyphButtons) {
  MakeFrame(CSize(420, 300));
  const DWORD look =
      CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_FLATSTYLE | CBRS_EX_GRIPPER_CLOSE | CBRS_EX_GRIPPER_EXPAND;
  SECControlBar* top = MakeBar(101, "Events", look);
  SECControlBar* left = MakeBar(102, "Units list", look, CBRS_LEFT);
  SECControlBar* other = MakeBar(103, "Log", look);
  frame_->DockControlBarEx(top, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 80);
  frame_->DockControlBarEx(other, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 80);
  frame_->DockControlBarEx(left, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 120);
  Layout();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  // close at the head of the strip, expand 13 pixels further (11 + 2)
  EXPECT_EQ(top->m_rectClose.Width(), 11);
  EXPECT_EQ(top->m_rectExpand.top, top->m_rectClose.top + 13);
  EXPECT_EQ(left->m_rectExpand.right, left->m_rectClose.left - 2);
  CheckPicture(frame_->m_hWnd, "caption_look.png");
}

// The gripper's buttons are placed in the rectangle given and drawn into the
// DC given (the one being painted), not into a DC of their own.
TEST_F(ToolkitDocking, GripperButtonsDrawIntoTheGivenDC) {
  MakeFrame(CSize(420, 300));
  SECControlBar* bar =
      MakeBar(101, "Events", CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE | CBRS_EX_GRIPPER_EXPAND);
  frame_->DockControlBarEx(bar, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  Layout();
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateBitmap(40, 60, 1, 32, nullptr);
  CBitmap* old = mem.SelectObject(&bmp);
  const COLORREF white = RGB(255, 255, 255);
  mem.FillSolidRect(0, 0, 40, 60, white);
  CRect g(10, 5, 27, 55);  // a horizontal bar's gripper strip
  bar->LayoutCloseButton(&mem, g, TRUE);
  EXPECT_EQ(bar->m_rectClose, CRect(12, 5, 23, 16));
  EXPECT_EQ(g.top, 18);
  bar->LayoutExpandButton(&mem, g, TRUE);
  EXPECT_EQ(bar->m_rectExpand, CRect(12, 18, 23, 29));
  EXPECT_EQ(g.top, 31);
  for (const CRect& r : {bar->m_rectClose, bar->m_rectExpand}) {
    int painted = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) painted += mem.GetPixel(x, y) != white;
    EXPECT_GT(painted, r.Width() * r.Height() / 2);
  }
  EXPECT_EQ(mem.GetPixel(5, 40), white);  // nothing outside the buttons
  mem.SelectObject(old);
}

}  // namespace

namespace {

TEST_F(ToolkitDocking, UnchangedLayoutMovesAndInvalidatesNothing) {
  MakeFrame();
  SECControlBar* a = MakeBar(101, "A");
  SECControlBar* b = MakeBar(102, "B");
  SECControlBar* c = MakeBar(103, "C");
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 90);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 90);
  frame_->DockControlBarEx(c, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 120);
  Layout();
  Layout();  // everything painted
  std::vector<CWnd*> windows = {a, b, c, Dock(SEC_IDW_DOCKBAR_TOP), Dock(SEC_IDW_DOCKBAR_LEFT)};
  std::vector<CRect> before;
  for (CWnd* w : windows) {
    CRect r;
    w->GetWindowRect(&r);
    before.push_back(r);
    EXPECT_FALSE(w->GetUpdateRect(nullptr, FALSE));
  }
  frame_->RecalcLayout();
  for (size_t i = 0; i < windows.size(); ++i) {
    CRect r;
    windows[i]->GetWindowRect(&r);
    EXPECT_EQ(r, before[i]) << i;
    EXPECT_FALSE(windows[i]->GetUpdateRect(nullptr, FALSE)) << i;
  }
  EXPECT_TRUE(Dock(SEC_IDW_DOCKBAR_TOP)->m_arrMovedBars.empty());
}

}  // namespace

namespace {

TEST_F(ToolkitDocking, GripperButtonsHideAndExpand) {
  MakeFrame();
  const DWORD ex = CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE | CBRS_EX_GRIPPER_EXPAND;
  SECControlBar* a = MakeBar(101, "A", ex);
  SECControlBar* b = MakeBar(102, "B", ex);
  SECControlBar* alone = MakeBar(103, "Alone", ex, CBRS_LEFT);
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 0.5f, 90);
  frame_->DockControlBarEx(b, SEC_IDW_DOCKBAR_TOP, 1, 0, 0.5f, 90);
  frame_->DockControlBarEx(alone, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 120);
  Layout();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  // close at the top of the strip, expand 13 pixels lower, both 11 by 11
  ASSERT_FALSE(a->m_rectClose.IsRectEmpty());
  EXPECT_EQ(a->m_rectClose.Size(), CSize(11, 11));
  EXPECT_EQ(a->m_rectExpand.top, a->m_rectClose.top + 13);
  // the only bar of its row cannot expand
  EXPECT_FALSE(alone->m_bExpandEnabled);
  EXPECT_TRUE(a->m_bExpandEnabled);
  auto at = [](SECControlBar* bar, CPoint p) {
    bar->ClientToScreen(&p);
    return p;
  };
  // pressed and released elsewhere: nothing happens, the button is released
  CPoint close = at(a, a->m_rectClose.CenterPoint()), away = at(a, CPoint(150, 40));
  quilex::offscreen::Play(
      {{Event::Down, close.x, close.y}, {Event::Move, away.x, away.y}, {Event::Up, away.x, away.y}});
  EXPECT_TRUE(a->IsVisible());
  EXPECT_FALSE(a->m_bClosePressed);
  // expanded, the bar takes the whole row; expanded again, the shares are equal
  quilex::offscreen::ForgetLastClick();
  CPoint expand = at(a, a->m_rectExpand.CenterPoint());
  quilex::offscreen::Click(expand.x, expand.y);
  quilex::offscreen::Pump();
  EXPECT_GT(a->m_fPctWidth, 0.9f);
  EXPECT_TRUE(Dock(SEC_IDW_DOCKBAR_TOP)->IsBarExpanded(a));
  Layout();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  EXPECT_FALSE(a->m_bCanExpand);
  quilex::offscreen::ForgetLastClick();
  expand = at(a, a->m_rectExpand.CenterPoint());
  quilex::offscreen::Click(expand.x, expand.y);
  quilex::offscreen::Pump();
  EXPECT_NEAR(a->m_fPctWidth, b->m_fPctWidth, 1e-5);
  // clicked, the close button hides the bar
  Layout();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  quilex::offscreen::ForgetLastClick();
  close = at(a, a->m_rectClose.CenterPoint());
  quilex::offscreen::Click(close.x, close.y);
  quilex::offscreen::Pump();
  EXPECT_FALSE(a->IsVisible());
}

TEST_F(ToolkitDocking, ExtendedStyleChangesKeepTheThemedBitAndRestyleTheFloatingFrame) {
  MakeFrame();
  SECControlBar* a = MakeBar(101, "A", CBRS_EX_COOL | CBRS_EX_THEMED_GRIPPER);
  frame_->DockControlBarEx(a, SEC_IDW_DOCKBAR_TOP, 0, 0, 1.0f, 80);
  a->SetExBarStyle(0);
  EXPECT_EQ(a->GetExBarStyle(), DWORD(CBRS_EX_THEMED_GRIPPER));
  a->ModifyExBarStyle(0, CBRS_EX_GRIPPER);
  EXPECT_EQ(a->GetExBarStyle(), DWORD(CBRS_EX_THEMED_GRIPPER | CBRS_EX_GRIPPER));
  frame_->FloatControlBar(a, 200, 200);
  quilex::offscreen::Pump();
  CWnd* mini = a->GetParentOwner();
  ASSERT_TRUE(a->IsFloating());
  a->SetExBarStyle(CBRS_EX_SIZE_TO_FIT_FIXED);
  EXPECT_TRUE(mini->GetStyle() & MFS_4THICKFRAME);
  EXPECT_FALSE(mini->GetStyle() & WS_THICKFRAME);
  a->SetExBarStyle(0);
  EXPECT_TRUE(mini->GetStyle() & WS_THICKFRAME);
  // a floating bar shows no gripper buttons
  a->SetExBarStyle(CBRS_EX_COOL | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE);
  a->m_rectClose.SetRectEmpty();
  a->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  quilex::offscreen::Pump();
  EXPECT_TRUE(a->m_rectClose.IsRectEmpty());
}

}  // namespace
