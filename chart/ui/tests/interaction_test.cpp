// The chart view's mouse: zooming by band, rectangle, wedge and ring with the
// zoom stack and its undo, dragging data points (with the communicating
// document told), and the tip texts of the graph types.
#include "chart_ui_fixture.h"

#include <platform/offscreen.h>
#include <toolkit/seccomdoc.h>

#include "../src/wkgviewimpl.h"

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

// What a zoom step must restore exactly.
struct DisplayState {
  WKGScope scope;
  CScale x, y;
  double limits[4];
  bool operator==(const DisplayState& o) const {
    return scope.firstIndex == o.scope.firstIndex && scope.lastIndex == o.scope.lastIndex &&
           scope.firstGroup == o.scope.firstGroup && scope.lastGroup == o.scope.lastGroup && x.m_dMin == o.x.m_dMin &&
           x.m_dMax == o.x.m_dMax && x.m_bEmpty == o.x.m_bEmpty && y.m_dMin == o.y.m_dMin && y.m_dMax == o.y.m_dMax &&
           y.m_bEmpty == o.y.m_bEmpty && limits[0] == o.limits[0] && limits[1] == o.limits[1] &&
           limits[2] == o.limits[2] && limits[3] == o.limits[3];
  }
};
DisplayState StateOf(WKGDisplayBase* d) {
  return DisplayState{d->GetScope(),
                      d->GetXAxisRange(),
                      d->GetYAxisRange(),
                      {d->GetXLowerLimit(), d->GetXUpperLimit(), d->GetYLowerLimit(), d->GetYUpperLimit()}};
}

Ev Key(Ev::Kind k, UINT vk) { return Ev{k, 0, 0, off::Button::Left, vk, {}}; }

}  // namespace

class ChartZoomTest : public ChartViewTest {
 protected:
  // A drag with the left button from a to b (client points), then `after`
  // (keys for a dialog the release opens).
  void Drag(POINT a, POINT b, std::vector<Ev> after = {}) {
    off::ForgetLastClick();
    POINT sa = Screen(a), sb = Screen(b);
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Move, sa.x, sa.y});
    s.push_back(Ev{Ev::Down, sa.x, sa.y});
    s.push_back(Ev{Ev::Move, (sa.x + sb.x) / 2, (sa.y + sb.y) / 2});
    s.push_back(Ev{Ev::Move, sb.x, sb.y});
    s.push_back(Ev{Ev::Up, sb.x, sb.y});
    for (auto& e : after) s.push_back(std::move(e));
    off::Play(std::move(s));
    off::Pump();
  }
  RECT Plot(WKGDisplayBase* d) { return d->GetPlotRect(); }
};

TEST_F(ChartZoomTest, RectangleZoomOnAScatterSetsBothRangesAndZoomOutRestoresThem) {
  WKGraphDisplay* d =
      AddDisplay(WKG_GT_XYSCATTERG, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}});
  Paint();
  const DisplayState before = StateOf(d);
  RECT p = Plot(d);
  POINT a{p.left + (p.right - p.left) / 4, p.top + (p.bottom - p.top) / 4};
  POINT b{p.left + 3 * (p.right - p.left) / 4, p.top + 3 * (p.bottom - p.top) / 4};
  WKGraphPosition pa(chart_, a.x, a.y, view_), pb(chart_, b.x, b.y, view_);
  ASSERT_EQ(pa.GetZoomKind(), (unsigned)WKG_ZOOM_RECT);
  view_->m_bNoDraw = 1;  // the ranges as the zoom set them (drawing fits them to its scale)
  Drag(a, b);
  CScale x = d->GetXAxisRange(), y = d->GetYAxisRange();
  view_->m_bNoDraw = 0;
  ASSERT_EQ(view_->m_zoomStack.GetCount(), 1);
  EXPECT_FALSE(x.m_bEmpty);
  EXPECT_NEAR(x.m_dMin, pa.GetXValue(), 1e-9);
  EXPECT_NEAR(x.m_dMax, pb.GetXValue(), 1e-9);
  EXPECT_NEAR(y.m_dMin, pb.GetValue(), 1e-9);
  EXPECT_NEAR(y.m_dMax, pa.GetValue(), 1e-9);
  EXPECT_FALSE(view_->m_bZooming);
  // "Zoom out" is enabled now, and restores every field exactly
  view_->ZoomOut(0);
  EXPECT_TRUE(view_->m_zoomStack.IsStackEmpty());
  EXPECT_TRUE(StateOf(d) == before);
}

TEST_F(ChartZoomTest, BandZoomOnBarsAsksWhatToZoomAndZoomOutAllUndoesEverything) {
  WKGraphDisplay* d = AddDisplay(WKG_GT_VBAR, {{3, 5, 2, 7, 1, 4}, {4, 1, 6, 2, 2, 3}});
  view_->EnableDataDrag(0);  // presses on bars zoom too
  Paint();
  const DisplayState before = StateOf(d);
  RECT p = Plot(d);
  const int w = (p.right - p.left) / 6, mid = (p.top + p.bottom) / 2;
  // indices 1 to 3, "Indices only" (the first choice, Enter)
  Drag(POINT{p.left + w + w / 2, mid}, POINT{p.left + 3 * w + w / 2, mid + 10},
       {Key(Ev::KeyDown, VK_RETURN), Key(Ev::KeyUp, VK_RETURN)});
  WKGScope s = d->GetScope();
  EXPECT_EQ(s.firstIndex, 1);
  EXPECT_EQ(s.lastIndex, 3);
  EXPECT_EQ(s.firstGroup, 0);  // the groups of the resolved scope
  EXPECT_EQ(s.lastGroup, 1);
  Paint();
  // a second step: both groups and indices, the third choice
  p = Plot(d);
  const int w2 = (p.right - p.left) / 3;
  Drag(POINT{p.left + w2 / 4, mid}, POINT{p.left + w2 + w2 / 4, mid},
       {Key(Ev::KeyDown, VK_DOWN), Key(Ev::KeyUp, VK_DOWN), Key(Ev::KeyDown, VK_DOWN), Key(Ev::KeyUp, VK_DOWN),
        Key(Ev::KeyDown, VK_RETURN), Key(Ev::KeyUp, VK_RETURN)});
  s = d->GetScope();
  EXPECT_EQ(s.firstIndex, 1);
  EXPECT_EQ(s.lastIndex, 2);
  EXPECT_EQ(s.firstGroup, 0);
  EXPECT_EQ(s.lastGroup, 0);
  EXPECT_EQ(view_->m_zoomStack.GetCount(), 2);
  // cancelling the question zooms nothing and leaves no record
  Paint();
  Drag(POINT{p.left + 5, mid}, POINT{p.left + w2 + 5, mid}, {Key(Ev::KeyDown, VK_ESCAPE), Key(Ev::KeyUp, VK_ESCAPE)});
  EXPECT_EQ(view_->m_zoomStack.GetCount(), 2);
  // the command is enabled while records exist; zoom out all restores the start
  CCmdUI ui;
  ui.m_nID = ID_CHART_ZOOM_OUT_ALL;
  view_->OnUpdateZoomOut(&ui);
  view_->SendMessage(WM_COMMAND, ID_CHART_ZOOM_OUT_ALL);
  EXPECT_TRUE(view_->m_zoomStack.IsStackEmpty());
  EXPECT_TRUE(StateOf(d) == before);
  // with an empty stack "Zoom out" does nothing
  view_->ZoomOut(0);
  EXPECT_TRUE(StateOf(d) == before);
}

TEST_F(ChartZoomTest, ReleasingAtTheStartOrOutsideEveryDisplayZoomsNothing) {
  AddDisplay(WKG_GT_XYSCATTERG, {{0, 1, 2, 3}, {0, 2, 4, 6}});
  Paint();
  RECT p = Plot(static_cast<WKGraphDisplay*>(chart_->FindComponent(0, WKG_TYPE_DISPLAY)));
  POINT a{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
  Drag(a, a);
  EXPECT_TRUE(view_->m_zoomStack.IsStackEmpty());
  // the same x: no zoom (both coordinates must change)
  Drag(a, POINT{a.x, a.y + 30});
  EXPECT_TRUE(view_->m_zoomStack.IsStackEmpty());
}

TEST_F(ChartZoomTest, GanttZoomWidensTheGroupsToWholePairs) {
  WKGraphDisplay* d = AddDisplay(WKG_GT_GANTT, {{1}, {2}, {1}, {3}, {2}, {4}, {1}, {5}, {2}, {6}});
  Paint();
  // a zoom over groups 3 to 6 keeps whole pairs: 2 to 7
  auto* E = new WKGraphPosition;
  E->m_pGraph = chart_;
  E->SetKind(1);
  E->m_pTarget = d;
  view_->m_ptZoomStart = POINT{0, 0};
  struct FixedPosition : WKGraphPosition {
    int g0, g1, calls = 0;
    void Evaluate(WKGraphComponent*) override {
      m_nFlags = (m_nFlags & WKG_POS_KIND_MASK) | WKG_POS_GROUP;
      m_nGroup = calls++ == 0 ? g0 : g1;
    }
  };
  FixedPosition pos;
  pos.g0 = 3;
  pos.g1 = 6;
  pos.m_pGraph = chart_;
  pos.SetKind(1);
  pos.m_pTarget = d;
  wkgview::ZoomIn(view_, chart_, &pos);
  EXPECT_EQ(d->GetScope().firstGroup, 2);
  EXPECT_EQ(d->GetScope().lastGroup, 7);
  delete E;
}

TEST_F(ChartZoomTest, WedgeAndRingFeedbackInvertsTheShapeAndTheReleaseRepaints) {
  struct Case {
    unsigned type;
    unsigned kind;
  } cases[] = {{WKG_GT_WEB, WKG_ZOOM_WEDGE}, {WKG_GT_POLAR, WKG_ZOOM_RING}};
  for (const Case& c : cases) {
    chart_->RemoveAllComponents();
    view_->EnableDataDrag(0);  // every press zooms
    WKGraphDisplay* d = AddDisplay(c.type, {{3, 5, 2, 7, 1, 4}, {4, 1, 6, 2, 2, 3}});
    Paint();
    RECT p = Plot(d);
    POINT centre{p.left + (p.right - p.left) / 2, p.top + (p.bottom - p.top) / 2};
    int r = std::min(p.right - p.left, p.bottom - p.top) / 4;
    WKGraphPosition pos(chart_, centre.x + r, centre.y, view_);
    EXPECT_EQ(pos.GetZoomKind(), c.kind);
    // press, then move: the shape between the start and the pointer is inverted
    POINT a{centre.x + r, centre.y - 2}, b{centre.x + r + 30, centre.y + 30};
    if (c.type == WKG_GT_WEB) b = POINT{centre.x - 2, centre.y + r};
    POINT sa = Screen(a), sb = Screen(b);
    off::ForgetLastClick();
    off::MoveMouse(sa.x, sa.y);
    off::ButtonDown(sa.x, sa.y);
    ASSERT_TRUE(view_->m_bZooming);
    std::vector<POINT> shape =
        c.kind == WKG_ZOOM_WEDGE ? wkgview::WedgePolygon(p, a, b) : wkgview::RingPolygon(p, a, b);
    ASSERT_GT(shape.size(), 3u);
    CRgn rgn;
    rgn.CreatePolygonRgn(shape.data(), (int)shape.size(), ALTERNATE);
    // a point inside the shape
    CRect box;
    rgn.GetRgnBox(&box);
    POINT inside{-1, -1};
    for (int y = box.top; y < box.bottom && inside.x < 0; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (rgn.PtInRegion(x - 3, y - 3) && rgn.PtInRegion(x + 3, y - 3) && rgn.PtInRegion(x - 3, y + 3) &&
            rgn.PtInRegion(x + 3, y + 3)) {
          inside = POINT{x, y};
          break;
        }
    ASSERT_GE(inside.x, 0);
    CClientDC dc(view_);
    COLORREF was = dc.GetPixel(inside.x, inside.y);
    off::MoveMouse(sb.x, sb.y);
    COLORREF now = dc.GetPixel(inside.x, inside.y);
    EXPECT_EQ(now, (~was) & 0xFFFFFF) << "graph type " << c.type;
    off::ButtonUp(sb.x, sb.y);
    off::Pump();
    EXPECT_FALSE(view_->m_bZooming);
    view_->ZoomOut(1);
  }
}

// ---- dragging data points ---------------------------------------------------------------------

namespace {
struct Notice {
  int code, group, index;
  double value;
};
std::vector<Notice> g_notices;

class RecordingController : public SECComDoc {
 public:
  LRESULT OnNotifyCommand(LPARAM a, LPARAM b) override {
    struct Rec {
      int32_t group, index;
      double value;
    };
    auto* r = reinterpret_cast<const Rec*>(b);
    g_notices.push_back(Notice{(int)a, r->group, r->index, r->value});
    return 1;
  }
};
}  // namespace

TEST_F(ChartZoomTest, DraggingABarWritesItsValueAndTellsTheCommunicatingDocument) {
  WKGraphDisplay* d = AddDisplay(WKG_GT_VBAR, {{3, 5, 2}, {4, 1, 6}});
  d->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;  // keep the axis still while values change
  Paint();
  POINT bar = ItemCentre(1, 0);
  RECT p = Plot(d);
  POINT to{bar.x, p.top + (p.bottom - p.top) / 4};
  WKGraphPosition target(chart_, to.x, to.y, view_);
  ASSERT_TRUE(target.HasValue());
  Drag(bar, to);
  EXPECT_NEAR(chart_->GetValue(1, 0), target.GetValue(), 1e-9);
  EXPECT_TRUE(view_->m_zoomStack.IsStackEmpty());  // a drag is no zoom
  // with dragging forbidden, the same press starts a zoom instead
  view_->EnableDataDrag(0);
  double kept = chart_->GetValue(0, 1);
  Paint();
  POINT other = ItemCentre(0, 1);
  POINT sa = Screen(other);
  off::MoveMouse(sa.x, sa.y);
  off::ButtonDown(sa.x, sa.y);
  EXPECT_TRUE(view_->m_bZooming);
  EXPECT_FALSE(view_->m_bDragging);
  off::ButtonUp(sa.x, sa.y);
  EXPECT_EQ(chart_->GetValue(0, 1), kept);
}

TEST(ChartDragValues, EachGraphTypeWritesItsItemsAndTipText) {
  struct Case {
    unsigned type;
    int group;
    const char* tip;
    std::vector<std::tuple<int, int, double>> writes;  // index, group, value
  } cases[] = {
      {WKG_GT_VBAR, 0, " 7.50 ", {{2, 0, 7.5}}},
      {WKG_GT_XYSCATTERG, 0, "(1.25, 7.50)", {{2, 0, 1.25}, {2, 1, 7.5}}},
      {WKG_GT_XYSCATTERI, 0, "(1.25, 7.50)", {{2, 0, 1.25}, {3, 0, 7.5}}},
      {WKG_GT_XYSCATTERA, 0, "(1.25, 7.50)", {{2, 0, 1.25}, {3, 0, 7.5}}},
      {WKG_GT_VECTOR_OFFSET, 2, "(0.00, 0.00, 1.25, 7.50)", {{2, 2, 1.25}, {2, 3, 7.5}}},
  };
  for (const Case& c : cases) {
    WKGraph g;
    auto* d = new WKGraphDisplay;
    d->SetGraphType(c.type);
    g.AddComponent(d);
    d->m_nFirstIndexUsed = 0;
    d->m_nIndexCount = 10;
    d->m_nFirstGroupUsed = 0;
    std::vector<Notice> told;
    auto notify = [&](int i, int gr, double v) { told.push_back(Notice{256, gr, i, v}); };
    CString tip = wkgview::WriteDraggedValues(&g, d, 2, c.group, 1.25, 7.5, notify, false);
    EXPECT_STREQ(tip, c.tip) << c.type;
    ASSERT_EQ(told.size(), c.writes.size()) << c.type;
    for (size_t k = 0; k < c.writes.size(); ++k) {
      auto [i, gr, v] = c.writes[k];
      EXPECT_EQ(g.GetValue(i, gr), v) << c.type;
      EXPECT_EQ(told[k].index, i);
      EXPECT_EQ(told[k].group, gr);
    }
  }
  // a vector head dragged straight right of its anchor points at 90 degrees
  // (0 straight up); the magnitude is the distance
  WKGraph g;
  auto* d = new WKGraphDisplay;
  d->SetGraphType(WKG_GT_VECTOR_TAIL);
  g.AddComponent(d);
  g.SetValue(0, 0, 1.0);
  g.SetValue(0, 1, 1.0);
  auto none = [](int, int, double) {};
  wkgview::WriteDraggedValues(&g, d, 0, 2, 4.0, 1.0, none, false);
  EXPECT_NEAR(g.GetValue(0, 2), 90.0, 1e-9);
  EXPECT_NEAR(g.GetValue(0, 3), 3.0, 1e-9);
  wkgview::WriteDraggedValues(&g, d, 0, 2, 1.0, 3.0, none, false);
  EXPECT_NEAR(g.GetValue(0, 2), 0.0, 1e-5);
}

TEST(ChartTipTexts, TextsByGraphType) {
  WKGraph g;
  auto* d = new WKGraphDisplay;
  g.AddComponent(d);
  for (int gr = 0; gr < 4; ++gr)
    for (int i = 0; i < 3; ++i) g.SetValue(i, gr, 1 + i + 10 * gr);
  struct Case {
    unsigned type;
    int index, group;
    const char* text;
  } cases[] = {
      {WKG_GT_VBAR, 1, 2, "Index=1 Group=2 Value=22.00"},
      {WKG_GT_VBAR, -1, 2, "Index=-1 Group=2 "},
      {WKG_GT_XYSCATTERA, 0, 1, " (11.00, 12.00) "},
      {WKG_GT_XYSCATTERG, 0, 1, " (11.00, 21.0000) "},
      {WKG_GT_BUBBLE, 0, 0, " (1.00, 11.00), Radius = 21.00 "},
      {WKG_GT_BUBBLE_AREA, 0, 0, " (1.00, 11.00), Area = 21.00 "},
      {WKG_GT_VECTOR_TAIL, 0, 2, "Drag to change direction"},
      {WKG_GT_VECTOR_OFFSET, 0, 0, " (1.00, 11.00), (21.00, 31.00) "},
      {WKG_GT_VECTOR_CENTRE, 0, 0, " (1.00, 11.00), Angle = 21.00, Magnitude = 31.00 "},
      {WKG_GT_STRATAVBAR100, 0, 1, "Index=0 Group=1, 17.19 %"},
      {WKG_GT_STRATAVBARG100, 2, 0, "Index=2 Group=0, 50.00 %"},
  };
  for (const Case& c : cases) {
    d->SetGraphType(c.type);
    EXPECT_STREQ(wkgview::DataTipText(&g, d, c.index, c.group), c.text) << c.type;
  }
  // a 100% strata tip over an all-zero stack, and hovering creates no items
  WKGraph z;
  auto* zd = new WKGraphDisplay;
  z.AddComponent(zd);
  zd->SetGraphType(WKG_GT_STRATAVBAR100);
  z.SetValue(0, 0, 0.0);
  z.SetValue(0, 1, 0.0);
  EXPECT_STREQ(wkgview::DataTipText(&z, zd, 0, 1), "Index=0 Group=1 ");
  EXPECT_EQ(z.GetDataItem(5, 1) == nullptr || z.GetDataItem(5, 1)->IsNull(), true);
  EXPECT_EQ(z.GetMaxGroupSize(), 1);
}

TEST(ChartPositions, PointsInDataTermsByGraphType) {
  WKGraph g;
  auto* d = new WKGraphDisplay;
  g.AddComponent(d);
  d->m_rcPlot = RECT{100, 100, 500, 300};
  d->m_nFirstIndexUsed = 0;
  d->m_nIndexCount = 4;
  d->m_nFirstGroupUsed = 0;
  d->m_nGroupCount = 2;
  d->m_rangeY.m_dMin = 0;
  d->m_rangeY.m_dMax = 10;
  d->m_rangeY.m_bEmpty = 0;
  // VBAR: column 100 px wide, two groups of 50 px
  d->SetGraphType(WKG_GT_VBAR);
  WKGraphPosition p(&g, 260, 200, nullptr);
  EXPECT_EQ(p.GetKind(), 1);
  EXPECT_EQ(p.GetIndex(), 1);
  EXPECT_EQ(p.GetGroup(), 1);
  EXPECT_NEAR(p.GetValue(), 5.0, 1e-9);
  EXPECT_FALSE(p.HasXValue());
  // 20 pixels outside the plot still belong to it; 21 do not
  EXPECT_EQ(WKGraphPosition(&g, 81, 200, nullptr).GetKind(), 1);
  EXPECT_EQ(WKGraphPosition(&g, 79, 200, nullptr).GetKind(), 0);
  // the line family with one index: every point gives the first index
  d->SetGraphType(WKG_GT_LINE);
  d->m_nIndexCount = 1;
  EXPECT_EQ(WKGraphPosition(&g, 450, 200, nullptr).GetIndex(), 0);
  // polar centre: angle 90, the minimum value
  d->SetGraphType(WKG_GT_POLAR);
  WKGraphPosition c(&g, 300, 200, nullptr);
  EXPECT_EQ(c.GetZoomKind(), (unsigned)WKG_ZOOM_RING);
  EXPECT_NEAR(c.GetXValue(), 90.0, 1e-9);
  EXPECT_NEAR(c.GetValue(), 0.0, 1e-9);
  // two overlapping displays: kind 2, the first found is the display
  auto* d2 = new WKGraphDisplay;
  g.AddComponent(d2);
  d2->m_rcPlot = RECT{0, 0, 600, 400};
  WKGraphPosition two(&g, 300, 200, nullptr);
  EXPECT_EQ(two.GetKind(), 2);
  EXPECT_EQ(two.GetDisplay(), d);
  EXPECT_EQ(two.GetDisplayList()->GetCount(), 2);
}

class ChartComDocTest : public ChartZoomTest {
 protected:
  CDocument* MakeDocument() override {
    auto* doc = new SECComDoc;
    doc->SetController(&controller_);
    return doc;
  }
  RecordingController controller_;
};

TEST_F(ChartComDocTest, DraggedValuesAreToldAsGroupPlusOneIndexPlusOneAndValue) {
  WKGraphDisplay* d = AddDisplay(WKG_GT_VBAR, {{3, 5, 2}, {4, 1, 6}});
  d->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
  Paint();
  g_notices.clear();
  POINT bar = ItemCentre(2, 1);
  RECT p = Plot(d);
  Drag(bar, POINT{bar.x, p.top + 10});
  ASSERT_FALSE(g_notices.empty());
  EXPECT_EQ(g_notices.back().code, 256);
  EXPECT_EQ(g_notices.back().group, 2);
  EXPECT_EQ(g_notices.back().index, 3);
  EXPECT_EQ(g_notices.back().value, chart_->GetValue(2, 1));
  // switched off, nothing is told
  g_notices.clear();
  view_->SetDocNotifyEnabled(0);
  Paint();
  bar = ItemCentre(0, 0);
  Drag(bar, POINT{bar.x, p.top + 20});
  EXPECT_TRUE(g_notices.empty());
}
