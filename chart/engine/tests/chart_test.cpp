/*
 * Tests the chart object as a whole: its component list, data, hit areas, archive, caches,
 * polygons and drawing loop. The tests build a WKGraph, hand components to it and read its public
 * state back. Drawing tests use small components that count their own draws or fill the area with
 * one colour, so that a pixel tells whose output reached the canvas. Draws share the global flag
 * g_bChartDrawing, which has to be 0 again after each one, because a draw started while another
 * runs returns at once.
 */
#include <chart/wkgcompound.h>
#include <chart/wkglabel.h>
#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>

#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/testing/language.h>

#include <cstring>
#include <limits>

#include "chart_test_util.h"

namespace {
// A component that records its draws and can append another component.
class Probe : public WKGraphComponent {
 public:
  int draws = 0;
  bool spawn = false;
  WKGraph* nested = nullptr;
  void DrawContents() override {
    ++draws;
    if (spawn) {
      // Cleared first, so that one request appends one child however often this component is
      // drawn.
      spawn = false;
      auto* child = new Probe;
      child->m_style.m_strName = "child";
      m_pGraph->AddComponent(child);
    }
    // Starts a second chart's draw from inside this one, to reach the check against nesting.
    if (nested) nested->Draw(m_pDC, nullptr);
  }
};
}  // namespace

TEST(ChartObject, FindComponentCountsInsideCompounds) {
  WKGraph c;
  auto* l0 = new WKGraphLabel;
  auto* comp = new WKGCompoundComponent;
  auto* l1 = new WKGraphLabel;
  auto* l2 = new WKGraphLabel;
  comp->AddComponent(l1);
  c.AddComponent(l0);
  c.AddComponent(comp);
  c.AddComponent(l2);
  // The search enters a compound where it stands in the list, so the labels come as l0, l1 (inside
  // comp) and l2. Type -1 matches any type, which makes index 1 comp itself.
  EXPECT_EQ(c.FindComponent(0, WKG_TYPE_LABEL), l0);
  EXPECT_EQ(c.FindComponent(1, WKG_TYPE_LABEL), l1);
  EXPECT_EQ(c.FindComponent(2, WKG_TYPE_LABEL), l2);
  EXPECT_EQ(c.FindComponent(1, -1), comp);
  EXPECT_EQ(c.FindComponent(3, WKG_TYPE_LABEL), nullptr);
  EXPECT_EQ(l1->m_bFixed, 1);
  // l1 joined comp before comp joined the chart, yet it ends up pointing to the chart.
  EXPECT_EQ(l1->GetGraph(), &c);

  l0->m_style.m_strName = "x";
  l2->m_style.m_strName = "x";
  c.RemoveNamedComponents("x");
  EXPECT_EQ(c.GetComponentList()->GetCount(), 1);
}

TEST(ChartObject, InvalidationDataManagerOwnershipAndTotals) {
  WKGraph c;
  auto* p = new Probe;
  c.AddComponent(p);
  p->m_bDirty = 0;
  c.InvalidateComponents();  // m_bRecalc is set from construction
  // While m_bRecalc is set, invalidating leaves the dirty flags of the components alone.
  EXPECT_EQ(p->m_bDirty, 0);
  c.m_bRecalc = 0;
  c.SetValue(0, 0, 1.0);
  EXPECT_EQ(c.m_bRecalc, 0);
  EXPECT_EQ(c.m_bDataReset, 0);
  // Setting a value marked nothing by itself; with m_bRecalc at 0, this call makes the components
  // dirty.
  c.InvalidateComponents();
  EXPECT_EQ(p->m_bDirty, 1);

  c.SetValue(1, 0, 2.0);
  c.m_pData->m_nCurrentGroup = 0;
  // -1 stands for the current group, set to 0 above, so the total is 1 + 2 = 3. A group that does
  // not exist totals 0.
  EXPECT_EQ(c.GetGroupTotal(-1), 3.0);
  EXPECT_EQ(c.GetGroupTotal(4), 0.0);

  auto* shared = new WKGDataManager;
  {
    WKGraph other;
    // The 0 leaves the manager with the caller: the end of the other chart does not delete it, so
    // the test does.
    other.SetDataManager(shared, 0);
  }
  shared->SetValue(0, 0, 1.0, 0);  // still alive
  delete shared;

  c.ResetChart();
  EXPECT_EQ(c.GetComponentList()->GetCount(), 0);
  EXPECT_EQ(c.m_bDataReset, 1);
  EXPECT_EQ(c.GetGroupCount(), 0);

  WKGraph none;
  // With no data manager at all, the queries below answer with an empty range, null or 0.
  none.SetDataManager(nullptr, 0);
  CScale r;
  EXPECT_TRUE(none.GetValueRange(&r, 0)->IsEmpty());
  EXPECT_EQ(none.GetDataItem(0, 0), nullptr);
  EXPECT_EQ(none.GetGroupCount(), 0);
}

TEST(ChartObject, SorvaneAliasesForwardToTheChartsOwnCalls) {
  WKGraph c;
  c.SetValue(0, 0, 1.0);
  c.SetValue(1, 1, 2.0);
  WKGraphStyle s;
  s.m_crFill = 0xABCDEF;
  c.SetDataStyle(1, 1, 1, 1, &s, 0);  // (firstIdx, lastIdx, firstGrp, lastGrp)
  EXPECT_EQ(c.GetData(1, 1)->GetStyle()->m_crFill, 0xABCDEFu);
  EXPECT_NE(c.GetData(0, 0)->GetStyle()->m_crFill, 0xABCDEFu);
  c.SetDataAnnotation(1, 1, "b");
  EXPECT_EQ(c.GetAnnotationText(1, 1, 1), "b");
  c.ClearData();
  EXPECT_EQ(c.GetGroupCount(), 0);
}

TEST(ChartObject, HitAreasLastRecordedWins) {
  WKGraph c;
  POINT tri[3] = {{0, 0}, {20, 0}, {0, 20}};
  c.AddHitPolygon(tri, 3, 1, 2);
  c.AddHitRect(10, 10, 0, 0, 3, 4);  // normalised
  c.AddHitPoint(50, 50, 5, 6);
  struct Case {
    int x, y, group, index;
  } cases[] = {{3, 3, 3, 4}, {15, 2, 1, 2}, {54, 46, 5, 6}, {55, 50, -1, -1}, {100, 100, -1, -1}};
  // (3, 3) lies in both the triangle and the rectangle, and the rectangle was recorded later. (15,
  // 2) is outside the rectangle but inside the triangle, since 15 + 2 < 20. Around the point at
  // (50, 50) an offset of 4 still hits and one of 5 misses. A group of -1 marks the places where
  // no area may be found.
  for (const Case& k : cases) {
    WKGraphFeedback* f = c.HitTest(k.x, k.y);
    if (k.group < 0) {
      EXPECT_EQ(f, nullptr) << k.x << "," << k.y;
    } else {
      ASSERT_NE(f, nullptr) << k.x << "," << k.y;
      EXPECT_EQ(f->GetGroup(), k.group);
      EXPECT_EQ(f->GetIndex(), k.index);
    }
  }
  c.SetRecordHitAreas(0);
  // With recording off this call adds nothing, and the three earlier areas stay.
  c.AddHitPoint(1, 1, 0, 0);
  EXPECT_EQ(c.GetHitAreaList()->GetCount(), 3);
}

TEST(ChartObject, ArchiveOfAPopulatedChartIsByteStable) {
  WKGraph c;
  c.SetDataSetAnnotation("Set", 1);
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < 4; ++i) c.SetValue(i, g, g * 10 + i * 0.5);
  c.SetDataAnnotation(2, 1, "two");
  c.SetGroupAnnotation(2, "third");
  c.SetAnnotationCode(2);
  auto* comp = new WKGCompoundComponent;
  comp->AddComponent(new WKGraphLabel);
  comp->SetScope(1, 2, 0, 1);
  c.AddComponent(comp);
  auto* title = new WKGraphComponent;
  title->m_style.m_strName = "title";
  title->SetMeasurement(3);
  title->SetRect(10, 20, 90, 30);
  c.AddComponent(title);
  Bytes bytes = Store(c);

  WKGraph back;
  Load(back, bytes);
  EXPECT_EQ(back.GetAnnotationCode(), 2);
  // Index 3 of group 2 was set to 2 * 10 + 3 * 0.5 = 21.5.
  EXPECT_EQ(back.GetValue(3, 2), 21.5);
  // The text getter takes the group first, while SetDataAnnotation above takes the index first;
  // both mean index 2 of group 1.
  EXPECT_EQ(back.GetAnnotationText(1, 2, 1), "two");
  ASSERT_EQ(back.GetComponentList()->GetCount(), 2);
  auto* comp2 = static_cast<WKGCompoundComponent*>(back.FindComponent(0, WKG_TYPE_COMPOUND));
  ASSERT_NE(comp2, nullptr);
  EXPECT_EQ(comp2->GetPartList()->GetCount(), 1);
  EXPECT_EQ(comp2->GetScope().lastIndex, 2);
  EXPECT_EQ(back.FindNamedComponent("title")->GetRect()->m_dRight, 90.0);
  EXPECT_EQ(back.m_bRecalc, 1);
  // Storing the loaded chart gives the same bytes again, so the round trip neither drops nor
  // reorders anything that the archive holds.
  EXPECT_EQ(Store(back), bytes);

  // Every truncation is refused with an archive error, never a crash.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    Bytes part(bytes.begin(), bytes.begin() + cut);
    WKGraph victim;
    try {
      Load(victim, part);
      ADD_FAILURE() << "cut " << cut << " loaded";
    } catch (CArchiveException* e) {
      // MFC throws its exceptions as pointers, and Delete frees them. An exception of another type
      // is not caught here and fails the test.
      e->Delete();
    }
  }
}

TEST(ChartObject, DynamicChartRoundTripsItsRings) {
  WKDynamicGraph c;
  for (int i = 0; i < 20; ++i) c.SetDynamicValue(i, 0, i);
  EXPECT_TRUE(c.IsDynamic());
  Bytes bytes = Store(c);
  WKDynamicGraph back;
  Load(back, bytes);
  EXPECT_EQ(back.GetMaxGroupSize(), 20);
  EXPECT_EQ(back.GetGroup(0, 0)->GetItemCount(), 1);  // no extra ring before the stored one
  EXPECT_EQ(Store(back), bytes);
}

TEST(ChartCaches, FontAndPenKeysAndPolygons) {
  WKGraph c;
  HDC screen = ::CreateCompatibleDC(nullptr);
  c.GetChartFont("Arial", 10, 1, 0, screen, nullptr);
  c.GetChartFont("Arial", 10, 1, 0, screen, nullptr);
  // The second request has the same arguments and finds the first font, so there is one entry.
  EXPECT_EQ(c.m_fontCache.GetCount(), 1);
  HFONT f = nullptr;
  EXPECT_TRUE(c.m_fontCache.Lookup("Arial,fffffff3,1,0", f));
  ::DeleteDC(screen);

  CPen* blue = c.GetCachedPen(0, 1, RGB(0, 0, 255));
  EXPECT_EQ(c.GetCachedPen(0, 1, RGB(0, 0, 255)), blue);
  void* found = nullptr;
  EXPECT_TRUE(c.m_penCache.Lookup("ABAAAAPPAA", found));
  // Wide pens keep their colour and width apart (a width of 191 ended the
  // key, 300 shared the key of 44).
  CPen* red191 = c.GetCachedPen(0, 191, RGB(255, 0, 0));
  EXPECT_NE(c.GetCachedPen(0, 191, RGB(0, 0, 255)), red191);
  EXPECT_EQ(c.GetCachedPen(0, 191, RGB(255, 0, 0)), red191);
  // 300 and 44 differ by 256, so they would look alike in a key that kept a single byte of the
  // width.
  EXPECT_NE(c.GetCachedPen(0, 300, RGB(255, 0, 0)), c.GetCachedPen(0, 44, RGB(255, 0, 0)));
  LOGPEN wide{};
  // Reads the width back from the pen, since different pointers alone would not show that 300
  // reached it whole.
  c.GetCachedPen(0, 300, RGB(255, 0, 0))->GetLogPen(&wide);
  EXPECT_EQ(wide.lopnWidth.x, 300);

  WKGCompiledPolygon* hex = nullptr;
  WKGCompiledPolygon* again = nullptr;
  EXPECT_EQ(c.GetPolygon("_HV_STOCK_SHAPE_HEXAGON", nullptr, &hex, 0.0), 1);
  EXPECT_EQ(c.GetPolygon("_HV_STOCK_SHAPE_HEXAGON", nullptr, &again, 30.0), 1);
  // Both requests return the same cached polygon, and the second turns it to 30 degrees. Code that
  // kept the first pointer sees the new angle too.
  EXPECT_EQ(hex, again);
  EXPECT_EQ(hex->GetAngle(), 30.0);
  WKGCompiledPolygon* star = nullptr;
  EXPECT_EQ(c.GetPolygon("STAR", "WIGETS", &star, 0.0), 1);
  EXPECT_EQ(star->GetPointCount(), 11);
  // A missing symbol draws nothing, raises nothing and is not read again.
  WKGCompiledPolygon* missing = nullptr;
  EXPECT_EQ(c.GetPolygon("NO_SUCH_SHAPE", "WIGETS", &missing, 0.0), 0);
  EXPECT_EQ(missing, nullptr);
  // The direct loader raises error 19 for the same name that GetPolygon answers with 0.
  EXPECT_EQ(ChartErrorOf([&] { c.LoadChartPolygon("NO_SUCH_SHAPE", "WIGETS"); }), 19);
}

// Built-in symbol and line-end names are ASCII: any case finds them, in
// every language (Turkish too, where the C library's I is no capital of i).
TEST(ChartPolygon, BuiltInNamesFoldAsciiInEveryLanguage) {
  const struct {
    const char *name, *type;
  } names[] = {{"Circle", "WIGETS"},  {"circle", "wigets"},   {"Triangle", "Wigets"},
               {"diamond", "WIGETS"}, {"TailA", "line_ends"}, {"endblob", "Line_Ends"}};
  for (const char* language : {"C", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    quilex::testing::LanguageScope scope(language);
    ASSERT_TRUE(scope.ok()) << language;
    // Each pair has an i in its name or its type, the letter whose upper and lower case differ in
    // Turkish.
    for (const auto& n : names)
      EXPECT_NE(WKGBuiltInPolygonText(n.name, n.type), nullptr) << language << ": " << n.name << " " << n.type;
  }
}

TEST(ChartPolygon, CompilationCases) {
  WKGCompiledPolygon box(0);
  POINT* p = box.GetPoints();
  // The corners are lopsided, -4 against 5, because rounding adds 0.5 and then truncates toward
  // zero, which moves negative values inward.
  POINT want[] = {{-4, -4}, {5, -4}, {5, 5}, {-4, 5}, {-4, -4}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p[i].x == want[i].x && p[i].y == want[i].y) << i;
  RECT r{0, 0, 100, 50};
  p = box.FitToRect(&r);
  // Fitting turns y over: the lowest y of the box, -4, lands on the rectangle's bottom at 50.
  POINT fit[] = {{0, 50}, {100, 50}, {100, 0}, {0, 0}, {0, 50}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p[i].x == fit[i].x && p[i].y == fit[i].y) << i;

  WKGCompiledPolygon circle(1);
  EXPECT_EQ(circle.GetPointCount(), 19);
  auto* first = static_cast<WKGCoordinate*>(circle.m_coordinates.GetHead());
  auto* last = static_cast<WKGCoordinate*>(circle.m_coordinates.GetTail());
  EXPECT_EQ(first->GetX(), -50.0f);
  EXPECT_EQ(first->GetY(), 50.0f);
  EXPECT_EQ(last->GetX(), -50.0f);
  p = circle.GetPoints();
  EXPECT_EQ(p[0].x, -49);  // trunc(-50 + 0.5) truncates toward zero

  WKGCompiledPolygon seven;
  seven.AddRegularPoints(7);
  EXPECT_EQ(seven.GetPointCount(), 9);

  WKGCompiledPolygon diamond;
  const char* text = WKGBuiltInPolygonText("DIAMOND", "WIGETS");
  ASSERT_TRUE(WKGParsePolygonText(text, std::strlen(text), diamond));
  diamond.SetScaleX(2.0);
  diamond.SetScaleY(2.0);
  diamond.PlaceAt(100, 100);
  p = diamond.GetPointArray();
  // A reach of 12 after scaling gives trunc(12.5) = 12 on one side but trunc(-11.5) = -11 on the
  // other, so around 100 the corners lie at 112 and 89.
  POINT placed[] = {{100, 89}, {112, 100}, {100, 112}, {89, 100}, {100, 89}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p[i].x == placed[i].x && p[i].y == placed[i].y) << i;

  WKGCompiledPolygon one;
  one.AddPoint(10, 0);
  one.SetRotation(90);
  one.PlaceAt(0, 0);
  EXPECT_EQ(one.GetPointArray()[0].x, 0);
  EXPECT_EQ(one.GetPointArray()[0].y, -8);

  WKGCompiledPolygon big;
  for (int i = 0; i < 129; ++i) big.AddPoint(i, i);
  big.GetPoints();
  // The 129th point does not fit in 128, and the capacity ends at 256.
  EXPECT_EQ(big.GetCapacity(), 256);

  WKGCompiledPolygon flat;  // no y span: the centre line
  flat.AddPoint(0, 5);
  flat.AddPoint(10, 5);
  p = flat.FitToRect(&r);
  // Scaling by a y span of 0 would divide by zero, so the points go to half the height, 50 / 2 =
  // 25.
  EXPECT_EQ(p[0].y, 25);
}

TEST(ChartPolygon, TextIsParsedWithinItsLength) {
  struct Case {
    const char* text;
    size_t len;
    bool ok;
    int points;
  } cases[] = {
      {"2 1 2 3 4", 9, true, 2},  {"2 1 2 3 4 trailing", 18, true, 2},
      {"2 1 2 3 4", 7, false, 0}, {"0", 1, true, 0},
      {"-1 1 2", 6, false, 0},    {"2147483647 1 2", 14, false, 0},
      {"1 x y", 5, false, 0},     {"1 1e39 0", 8, false, 0},
      {"1 nan 0", 7, false, 0},   {"", 0, false, 0},
  };
  // The text is a point count followed by x and y pairs. Cut to length 7, the first text loses its
  // last number and is refused, although its characters go on past that length. Words after the
  // last pair are ignored. A negative count, a count larger than the pairs that follow, a word or
  // nan as a coordinate, and 1e39, which is beyond a float, are all refused.
  for (const Case& k : cases) {
    WKGCompiledPolygon p;
    EXPECT_EQ(WKGParsePolygonText(k.text, k.len, p), k.ok) << k.text;
    if (k.ok) {
      EXPECT_EQ(p.GetPointCount(), k.points) << k.text;
    }
  }
}

TEST(ChartDrawing, LoopDrawsAppendedComponentsAndRefusesNesting) {
  WKGraph empty;
  HDC mem = ::CreateCompatibleDC(nullptr);
  CDC dc;
  dc.Attach(mem);
  HBITMAP bm = ::CreateCompatibleBitmap(mem, 200, 150);
  HGDIOBJ old = ::SelectObject(mem, bm);
  empty.Draw(&dc, nullptr);  // nothing at all

  WKGraph c, other;
  auto* p = new Probe;
  p->spawn = true;
  auto* q = new Probe;
  other.AddComponent(q);
  p->nested = &other;
  c.AddComponent(p);
  c.AddHitPoint(1, 1, 0, 0);
  c.Draw(&dc, nullptr);
  EXPECT_EQ(p->draws, 1);
  EXPECT_EQ(q->draws, 0);  // nested draw of another chart returns at once
  auto* child = static_cast<Probe*>(c.FindNamedComponent("child"));
  ASSERT_NE(child, nullptr);
  // The child joined the list while the loop was running and was still drawn in the same pass.
  EXPECT_EQ(child->draws, 1);
  // Draw drops the hit areas recorded before it, so the one added above is gone.
  EXPECT_EQ(c.GetHitAreaList()->GetCount(), 0);
  EXPECT_EQ(g_bChartDrawing, 0);
  EXPECT_EQ(c.m_bRecalc, 0);
  other.Draw(&dc, nullptr);
  EXPECT_EQ(q->draws, 1);

  // Tag objects are removed before the next draw unless the tag mode is 1.
  auto* tag = new Probe;
  tag->m_style.m_strName = WKG_TEMPORARY_TAG_OBJECT;
  c.AddComponent(tag);
  c.Draw(&dc, nullptr);
  EXPECT_EQ(c.FindNamedComponent(WKG_TEMPORARY_TAG_OBJECT), nullptr);

  ::SelectObject(mem, old);
  ::DeleteObject(bm);
  // Lets go of the handle, because the CDC destructor would otherwise delete the DC that DeleteDC
  // deletes below.
  dc.Detach();
  ::DeleteDC(mem);
}

TEST(ChartDrawing, AnExceptionInsideAComponentLeavesNoDrawFlagBehind) {
  class Thrower : public WKGraphComponent {
   public:
    void DrawContents() override { AfxThrowInvalidArgException(); }
  };
  WKGraph c;
  c.AddComponent(new Thrower);
  HDC mem = ::CreateCompatibleDC(nullptr);
  CDC dc;
  dc.Attach(mem);
  EXPECT_THROW(
      try { c.Draw(&dc, nullptr); } catch (CException* e) {
        // The MFC exception is freed here and an int is thrown in its place, for EXPECT_THROW to
        // match by type.
        e->Delete();
        throw 1;
      },
      int);
  // A flag left set would make later draws return at once, whichever chart they belong to.
  EXPECT_EQ(g_bChartDrawing, 0);
  EXPECT_EQ(c.m_bDrawing, 0);
  EXPECT_EQ(c.m_pDC, nullptr);
  dc.Detach();
  ::DeleteDC(mem);
}

// A chart error inside a component is reported in its warning box and ends the
// component loop; what was drawn before it still reaches the window.
TEST(ChartDrawing, AChartErrorEndsTheLoopAndTheBufferIsStillCopied) {
  class Painter : public WKGraphComponent {
   public:
    int draws = 0;
    bool fail = false;
    void DrawContents() override {
      ++draws;
      if (fail) ThrowGraphException(7);
      CBrush b(RGB(200, 0, 0));
      m_pDC->FillRect(&m_pGraph->m_rcDraw, &b);
    }
  };
  // Answers the warning box, which would otherwise wait for a user, and counts it.
  quilex::dialogs::MessageBoxAnswerer boxes;
  ChartCanvas canvas(60, 40);
  WKGraph chart;
  auto* first = new Painter;
  auto* failing = new Painter;
  failing->fail = true;
  auto* after = new Painter;
  for (Painter* p : {first, failing, after}) {
    p->m_style.m_nComponentStyle = 0;  // no fill or frame of their own
    chart.AddComponent(p);
  }
  chart.m_rcFixed = RECT{0, 0, 60, 40};
  chart.m_bFixedRect = 1;
  chart.Draw(&canvas.dc, nullptr);  // buffered
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(first->draws, 1);
  EXPECT_EQ(failing->draws, 1);
  EXPECT_EQ(after->draws, 0);
  EXPECT_EQ(canvas.At(30, 20), RGB(200, 0, 0));
  EXPECT_EQ(g_bChartDrawing, 0);
}

// A fixed rectangle placed in the drawing area by the alignment nibbles: kept,
// at the margin (a quarter inch on a printer), at the far side, or centred in
// the area widened by whole areas until the rectangle fits.
TEST(ChartDrawing, FixedRectangleAlignment) {
  HDC printer = CreateTestPrinter("chart_align");
  ASSERT_NE(printer, nullptr);
  ChartCanvas canvas(40, 30);
  struct Case {
    int align;
    bool printing;
    RECT area;
    RECT placed;
  } cases[] = {
      {0x00, false, {0, 0, 1000, 800}, {20, 30, 220, 130}},    {0x44, false, {0, 0, 1000, 800}, {20, 30, 220, 130}},
      {0x11, false, {0, 0, 1000, 800}, {0, 0, 200, 100}},      {0x11, true, {0, 0, 1000, 800}, {150, 150, 350, 250}},
      {0x33, false, {0, 0, 1000, 800}, {800, 700, 1000, 800}}, {0x31, true, {0, 0, 1000, 800}, {650, 150, 850, 250}},
      {0x22, false, {0, 0, 1000, 800}, {400, 350, 600, 450}},  {0x22, true, {0, 0, 150, 80}, {50, 30, 250, 130}},
  };
  // The high nibble places the rectangle across and the low one down. For 0x31 on the printer the
  // left edge is 1000 - 150 - 200 = 650 and the top is the margin, 150, a quarter of 600 dots per
  // inch. Centring gives (1000 - 200) / 2 = 400. An area of 150 by 80 cannot hold 200 by 100, so
  // it counts as 300 by 160, and the rectangle lands at (300 - 200) / 2 = 50 and (160 - 100) / 2 =
  // 30.
  for (const Case& c : cases) {
    WKGraph chart;
    canvas.dc.SetAttribDC(c.printing ? printer : canvas.dc.GetSafeHdc());
    canvas.dc.m_bPrinting = c.printing;
    chart.m_pDC = &canvas.dc;
    chart.m_rcFixed = RECT{20, 30, 220, 130};
    chart.m_nAlign = c.align;
    RECT r = chart.m_rcFixed;
    EXPECT_EQ(chart.AlignFixedRect(&r, c.area), 0) << "without a fixed rectangle";
    chart.m_bFixedRect = 1;
    EXPECT_EQ(chart.AlignFixedRect(&r, c.area), 1);
    EXPECT_TRUE(::EqualRect(&r, &c.placed)) << std::hex << c.align << std::dec << " printing " << c.printing << ": "
                                            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    chart.m_pDC = nullptr;
  }
  // A fixed rectangle at the far end of the coordinates: whole areas would
  // carry the area's edges past the largest coordinate, where they stop.
  const LONG last = std::numeric_limits<LONG>::max();
  const struct {
    int align;
    RECT placed;
  } farCases[] = {
      {0x22, {(last - 200) / 2, (last - 100) / 2, (last - 200) / 2 + 200, (last - 100) / 2 + 100}},
      {0x33, {last - 200, last - 100, last, last}},
  };
  // The area's far edges stop at the largest LONG, so the far side puts the left edge at last -
  // 200 and centring puts it at (last - 200) / 2. Widening beyond that would overflow.
  for (const auto& c : farCases) {
    WKGraph chart;
    chart.m_rcFixed = RECT{last - 300, last - 200, last - 100, last - 100};
    chart.m_bFixedRect = 1;
    chart.m_nAlign = c.align;
    RECT r = chart.m_rcFixed;
    EXPECT_EQ(chart.AlignFixedRect(&r, RECT{0, 0, 1000, 800}), 1);
    EXPECT_TRUE(::EqualRect(&r, &c.placed))
        << std::hex << c.align << std::dec << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  canvas.dc.m_bPrinting = FALSE;
  // Turns the canvas away from the printer DC before that DC is deleted.
  canvas.dc.SetAttribDC(canvas.dc.GetSafeHdc());
  ::DeleteDC(printer);
}

// Repainting from the buffer copies the last picture without drawing the
// components, until the area changes and the buffer is made anew.
TEST(ChartDrawing, RepaintFromBufferCopiesTheLastPicture) {
  class Painter : public WKGraphComponent {
   public:
    int draws = 0;
    COLORREF colour = RGB(200, 0, 0);
    void DrawContents() override {
      ++draws;
      CBrush b(colour);
      m_pDC->FillRect(&m_pGraph->m_rcDraw, &b);
    }
  };
  ChartCanvas canvas(60, 40);
  WKGraph chart;
  auto* p = new Painter;
  chart.AddComponent(p);
  chart.m_rcFixed = RECT{0, 0, 60, 40};
  chart.m_bFixedRect = 1;
  chart.Draw(&canvas.dc, nullptr);  // buffered by default
  ASSERT_EQ(p->draws, 1);
  EXPECT_EQ(canvas.At(30, 20), RGB(200, 0, 0));

  chart.SetRepaintFromBuffer(1);
  // A new colour and a white canvas keep the two sources apart: red can then come only from the
  // buffer and blue only from a fresh draw.
  p->colour = RGB(0, 0, 200);
  CBrush white(RGB(255, 255, 255));
  RECT all{0, 0, 60, 40};
  canvas.dc.FillRect(&all, &white);
  chart.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(p->draws, 1);
  EXPECT_EQ(canvas.At(30, 20), RGB(200, 0, 0)) << "the buffer's picture";
  EXPECT_EQ(chart.GetRepaintFromBuffer(), 1);

  // Unbuffered charts buffer for such a repaint too; a new area ends it.
  chart.SetBuffered(0);
  // The area is now ten pixels narrower than the buffer, so the component is drawn again and the
  // repaint flag falls back to 0, while buffering stays off as set.
  chart.m_rcFixed = RECT{0, 0, 50, 40};
  chart.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(p->draws, 2);
  EXPECT_EQ(chart.GetRepaintFromBuffer(), 0);
  EXPECT_EQ(chart.GetBuffered(), 0);
  EXPECT_EQ(canvas.At(30, 20), RGB(0, 0, 200));
}

// The clip stack: a pushed clip comes back at the pop, a push without a clip
// pops to no clip at all, and rectangles and polygons combine by their mode.
TEST(ChartDrawing, ClipStackRestoresEachLevel) {
  ChartCanvas canvas(100, 100);
  WKGraph chart;
  chart.m_pDC = &canvas.dc;
  RECT all{0, 0, 100, 100};
  auto fill = [&](COLORREF c) {
    CBrush b(c);
    canvas.dc.FillRect(&all, &b);
  };
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 128, 0);
  fill(white);
  chart.PushClip();  // no clip yet
  // RGN_COPY replaces the clip and needs none before it. RGN_AND below keeps the overlap of the
  // two rectangles, 40 to 60 in both directions.
  chart.ClipToRect(10, 10, 60, 60, RGN_COPY);
  chart.PushClip();
  chart.ClipToRect(40, 40, 90, 90, RGN_AND);
  fill(red);
  EXPECT_EQ(canvas.At(50, 50), red);
  // (20, 20) lies only in the first rectangle and (75, 75) only in the second, so neither is
  // painted.
  EXPECT_EQ(canvas.At(20, 20), white);
  EXPECT_EQ(canvas.At(75, 75), white);
  chart.PopClip();
  fill(blue);
  EXPECT_EQ(canvas.At(20, 20), blue);
  EXPECT_EQ(canvas.At(75, 75), white);
  const POINT triangle[3] = {{0, 0}, {99, 0}, {0, 99}};
  // Inside the triangle x + y stays below about 99: (20, 20) with 40 is painted, (55, 55) with 110
  // is not.
  chart.ClipToPolygon(triangle, 3, RGN_AND);
  fill(green);
  EXPECT_EQ(canvas.At(20, 20), green);
  EXPECT_EQ(canvas.At(55, 55), blue);  // beyond the diagonal
  chart.PopClip();
  fill(red);
  // This pop matches the push made without a clip, so a point outside both rectangles is painted
  // again.
  EXPECT_EQ(canvas.At(95, 95), red);
  chart.PopClip();  // more pops than pushes leave no clip
  fill(white);
  EXPECT_EQ(canvas.At(95, 95), white);
  chart.m_pDC = nullptr;
}
