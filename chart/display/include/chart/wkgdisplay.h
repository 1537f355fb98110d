// Data displays: the component that plots the chart's data inside a plot
// rectangle with its axes and axis labels, one renderer per graph type.
#pragma once

#include <chart/wkgscale.h>
#include <chart/wkgtitle.h>

#include <functional>

// Graph types (bits 16-23 of the display word of a style).
enum : unsigned {
  WKG_GT_NONE = 0x00,
  WKG_GT_LINE = 0x01,
  WKG_GT_HBAR = 0x02,
  WKG_GT_VBAR = 0x03,
  WKG_GT_PIE = 0x04,
  WKG_GT_HISTOGRAM = 0x05,
  WKG_GT_AREA = 0x06,
  WKG_GT_STOCK = 0x07,
  WKG_GT_OSCILLISCOPE = 0x08,
  WKG_GT_ISO_BAR = 0x09,
  WKG_GT_ISO_AREA = 0x0a,
  WKG_GT_STACK_VBAR = 0x0b,
  WKG_GT_STACK_HBAR = 0x0c,
  WKG_GT_ISO_PIE = 0x0d,
  WKG_GT_STRATA = 0x0e,
  WKG_GT_EX_VBAR = 0x0f,
  WKG_GT_EX_HBAR = 0x10,
  WKG_GT_RIBBON = 0x11,
  WKG_GT_WEB = 0x12,
  WKG_GT_XYSCATTERA = 0x13,
  WKG_GT_XYSCATTERI = 0x14,
  WKG_GT_XYSCATTERG = 0x15,
  WKG_GT_TIMESPAN = 0x16,
  WKG_GT_AREAWEB = 0x17,
  WKG_GT_AREASTOCK = 0x18,
  WKG_GT_FREESTYLE = 0x19,
  WKG_GT_POLAR = 0x1a,
  WKG_GT_AREAPOLAR = 0x1b,
  WKG_GT_CANDLE = 0x1c,
  WKG_GT_HILO_OPENCLOSE = 0x1d,
  WKG_GT_GANTT = 0x1e,
  WKG_GT_LINEONLY = 0x1f,
  WKG_GT_XYSCATTERA_EX = 0x20,
  WKG_GT_XYSCATTERI_EX = 0x21,
  WKG_GT_XYSCATTERG_EX = 0x22,
  WKG_GT_STEP = 0x23,
  WKG_GT_STEPLO = 0x24,
  WKG_GT_STRATAVBAR = 0x25,
  WKG_GT_STRATAHBAR = 0x26,
  WKG_GT_STRATAVBARG = 0x27,
  WKG_GT_STRATAHBARG = 0x28,
  WKG_GT_BUBBLE = 0x29,
  WKG_GT_BUBBLE_AREA = 0x2a,
  WKG_GT_VECTOR_TAIL = 0x2b,
  WKG_GT_VECTOR_CENTRE = 0x2c,
  WKG_GT_VECTOR_OFFSET = 0x2d,
  WKG_GT_SHADED_CANDLE = 0x2e,
  WKG_GT_STRATAVBAR100 = 0x2f,
  WKG_GT_STRATAHBAR100 = 0x30,
  WKG_GT_STRATAVBARG100 = 0x31,
  WKG_GT_STRATAHBARG100 = 0x32,
};

// Axis types (bits 24-31 of the display word).
enum : unsigned {
  WKG_AX_NONE = 0x00,
  WKG_AX_AUTOMATIC = 0x01,
  WKG_AX_CLASSIC = 0x02,
  WKG_AX_ISO_RIBBON_SE = 0x04,
  WKG_AX_ISO_RIBBON_SW = 0x05,
  WKG_AX_STAGE_SE = 0x06,
  WKG_AX_STAGE_SW = 0x07,
  WKG_AX_PIE = 0x09,
  WKG_AX_YX = 0x0a,
  WKG_AX_ISO_CLASSIC = 0x0b,
  WKG_AX_CLASSIC_RIGHT = 0x0c,
  WKG_AX_ISO_CLASSIC_RIGHT = 0x0d,
  WKG_AX_WEB = 0x0e,
  WKG_AX_SCATTER = 0x0f,
  WKG_AX_ISO_CLASSIC_YX = 0x10,
  WKG_AX_POLAR = 0x11,
  WKG_AX_CLASSIC_DATE = 0x12,
  WKG_AX_CLASSIC_DATE_RIGHT = 0x13,
  WKG_AX_ISO_DATE = 0x14,
  WKG_AX_ISO_DATE_RIGHT = 0x15,
  WKG_AX_ISO_DATE_YX = 0x16,
  WKG_AX_DATE_YX = 0x17,
  WKG_AX_GANTT = 0x18,
  WKG_AX_GANTT_DATE = 0x19,
  WKG_AX_SCATTER_DATE_X = 0x1a,
  WKG_AX_SCATTER_DATE_Y = 0x1b,
};

// Option bits of a display's style.
enum : unsigned {
  WKG_OPT_NO_AXES = 0x2,
  WKG_OPT_RANGE_MODE = 0x4,
  WKG_OPT_PUSH_V = 0x10,
  WKG_OPT_PUSH_H = 0x20,
  WKG_OPT_PLOT_FIXED = 0x80,
  WKG_OPT_DATA_FIRST = 0x100,
  WKG_OPT_KEEP_ORDER = 0x200,
  WKG_OPT_NO_Y_TICKS = 0x800,
  WKG_OPT_NO_X_TICKS = 0x1000,
  WKG_OPT_NO_ZERO = 0x2000,
  WKG_OPT_NO_DEPTH_GRID = 0x4000,
  WKG_OPT_NO_Y_GRID = 0x8000,
  WKG_OPT_NO_X_GRID = 0x10000,
  WKG_OPT_NULL_BREAKS = 0x40000,
  WKG_OPT_EQUAL_SCALING = 0x200000,
  WKG_OPT_NO_GROUP_LABELS = 0x400000,
  WKG_OPT_NO_CATEGORY_LABELS = 0x800000,
  WKG_OPT_NO_VALUE_LABELS = 0x1000000,
  WKG_OPT_NO_DATA_PICTURE = 0x2000000,
  WKG_OPT_FIXED_LIMITS = 0x4000000,
  WKG_OPT_LOG = 0x8000000,
  WKG_OPT_PATTERN_FACES = 0x10000000,
  WKG_OPT_FILL_PLOT = 0x20000000,
  WKG_OPT_SIZES_SET = 0x40000000,
};

// A hit polygon of one face of a drawn three-dimensional item.
struct WKGFacePolygon {
  POINT pts[4];
  int group, index;
};

class WKGDisplayBase : public WKGraphTitle {
  DECLARE_DYNAMIC(WKGDisplayBase)
 public:
  WKGDisplayBase();
  ~WKGDisplayBase() override;
  void Serialize(CArchive& ar) override;
  int ReadClassRecord(const char* text) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteClassRecord(WKGTemplateWriter* out) override;
  void DrawContents() override;
  int CalcAutoFontSize() override;

  virtual void SetYRangeAuto(int on) { m_bYRangeAuto = on; }
  virtual int IsYRangeAuto() { return m_bYRangeAuto; }
  virtual void SetXRangeAuto(int on) { m_bXRangeAuto = on; }
  virtual int IsXRangeAuto() { return m_bXRangeAuto; }
  virtual void Prepare();
  virtual void SetXScale(WKGDecimalScale* s);
  virtual WKGDecimalScale* GetXScale() { return m_pXScale; }
  virtual void SetYScale(WKGDecimalScale* s);
  virtual WKGDecimalScale* GetYScale() { return m_pYScale; }
  virtual void SetLabelBlock(WKGraphLabelBlock* b);
  virtual WKGraphLabelBlock* GetLabelBlock() { return m_pLabelBlock; }
  virtual double GetYExtent() { return m_dYExtent; }
  virtual double GetXExtent() { return m_dXExtent; }
  virtual void ResetAxes();
  virtual void SetXAxisRange(CScale r) { m_xAxis = r; }
  virtual void SetYAxisRange(CScale r) { m_yAxis = r; }
  virtual CScale GetXAxisRange() { return m_xAxis; }
  virtual CScale GetYAxisRange() { return m_yAxis; }
  virtual CScale ClearXAxisRange();
  virtual CScale ClearYAxisRange();
  virtual RECT GetPlotRect() { return m_rcPlot; }
  virtual double GetYLowerLimit() { return m_dYLower; }
  virtual double GetYUpperLimit() { return m_dYUpper; }
  virtual void SetYLowerLimit(double v) { m_dYLower = v; }
  virtual void SetYUpperLimit(double v) { m_dYUpper = v; }
  virtual double GetXLowerLimit() { return m_dXLower; }
  virtual double GetXUpperLimit() { return m_dXUpper; }
  virtual void SetXLowerLimit(double v) { m_dXLower = v; }
  virtual void SetXUpperLimit(double v) { m_dXUpper = v; }
  virtual void SetPlotRect(int left, int top, int right, int bottom, int fixed);
  virtual void SetDrawnYRange(CScale r) { m_drawnY = r; }
  virtual CScale GetDrawnYRange() { return m_drawnY; }
  virtual void SetDrawnXRange(CScale r) { m_drawnX = r; }
  virtual CScale GetDrawnXRange() { return m_drawnX; }
  virtual void DrawData();
  virtual void DrawAxes();
  virtual void DrawAxisLabels();
  virtual void DrawNoData();
  virtual CPtrList* GetXTickPositions() { return &m_xTicks; }
  virtual CPtrList* GetYTickPositions() { return &m_yTicks; }
  virtual CPtrList* GetDepthTickPositions() { return &m_depthTicks; }
  virtual void EmptyPositionList(CPtrList* list);
  virtual double GetYMarginFactor();
  virtual double GetXMarginFactor();
  virtual void FormatYLabels(double step, CStringList* out);
  virtual double GetYLabelUnit();
  virtual void SetupAxes();
  virtual void NiceLinearRange(CScale* r, double factor);
  virtual void LogRange(CScale* r, int wholeDecades);
  virtual void DateRange(CScale* r, double factor);
  virtual void ResetItemLayout() {
    SetIndexStep(1);
    SetValuesPerItem(1);
  }
  virtual void ComputeDefaultRanges();
  virtual void DrawAxesDefault() {}
  virtual void DrawLabelsDefault() {}
  virtual void DrawDataDefault() {}
  // Hooks the plot display fills.
  virtual void ComputeRanges() {}
  virtual void ScanValueRange() {}

  double GetXTickStep() const { return m_dXTickStep; }
  double GetYTickStep() const { return m_dYTickStep; }
  CString& GetXLabelFormat() { return m_strXFormat; }
  CString& GetYLabelFormat() { return m_strYFormat; }
  void SetValueRangeY(CScale r) { m_rangeY = r; }
  unsigned GraphType() const { return (m_style.m_nDataStyle >> 16) & 0xFF; }
  unsigned AxisType() const { return (m_style.m_nDataStyle >> 24) & 0xFF; }
  void SetGraphType(unsigned t) { m_style.SetGraphType((t & 0xFFu) << 16); }
  void SetAxisType(unsigned t) { m_style.SetAxisType((t & 0xFFu) << 24); }
  unsigned Options() const { return m_style.m_nOptions; }
  bool IsYDateAxis();
  bool IsXDateAxis();
  // The three-dimensional face polygons of the last drawing, tested lazily by
  // the chart's hit test through HitTestFaces.
  const std::vector<WKGFacePolygon>& GetFacePolygons() const { return m_faces; }
  // The face polygon under a point (the last drawn wins), or null.
  const WKGFacePolygon* HitTestFaces(int x, int y) const;
  // The number of items of a group inside the index scope.
  int ClampedCount(int group);

  CScale m_yAxis, m_xAxis;
  double m_dYLower = 0, m_dYUpper = 0, m_dYExtent = 0;
  double m_dXLower = 0, m_dXUpper = 0, m_dXExtent = 0;
  WKGDecimalScale* m_pXScale = nullptr;
  WKGDecimalScale* m_pYScale = nullptr;
  WKGraphLabelBlock* m_pLabelBlock = nullptr;
  // The group names along the front of isometric axes.
  WKGraphLabelBlock* m_pGroupBlock = nullptr;
  CPtrList m_yTicks, m_xTicks, m_depthTicks;
  RECT m_rcPlot{0, 0, 0, 0};
  int m_bPrepared = 0;
  int m_bYRangeAuto = 0, m_bXRangeAuto = 0;
  double m_dXTickStep = 0, m_dYTickStep = 0;
  CString m_strXFormat, m_strYFormat;
  CScale m_drawnY, m_drawnX;
  int m_bHiLo = 0;

 protected:
  // Draws the data watchers placed directly before the display in the
  // chart's component list in its plot rectangle with its ranges.
  void AdoptDataWatchers();
  // Runs a renderer clipped to the plot rectangle (widened by the line
  // width, and by the marker room of line graphs).
  void DrawDataInPlot(const std::function<void()>& render);
  // With option bit 26, bit 2 clear and valid limits lo < hi the range is
  // exactly lo to hi and the data are not scanned: true with `r` set so.
  bool TakeFixedLimits(CScale* r, double lo, double hi);
  // Applies the limits of one axis to a scanned range (see ComputeRanges).
  void ApplyLimits(CScale* r, double lo, double hi);
  bool Valid(double lo, double hi) const { return lo < hi; }
  // The style an item is drawn in: its own, or its group's when its own
  // names no object.
  WKGraphStyle* ItemStyle(WKGraphData* item, int group);
  // Gives up a graph type that cannot show the data: classic vertical bars
  // from the next drawing on (markFlags also sets the style's low flag byte).
  void FallBackToClassicBars(bool markFlags);
  // The level item (index, group) is plotted at: its value, on a log axis its
  // logarithm (the baseline b where there is none); false for a missing,
  // null or non-finite item.
  bool ItemLevel(int index, int group, bool log, double b, WKGraphData** item, double* level);
  // The same for an item at hand.
  static bool PlottedLevel(WKGraphData* item, bool log, double b, double* level);
  // Calls f(index, item) for items first, first+step, ... below first+n of a
  // group in order, the items GetDataItem gives. A stored list is walked once
  // instead of looking every index up; a dynamic group goes through
  // GetDataItem.
  template <class F>
  void VisitGroupItems(int group, int first, int n, F&& f, int step = 1) {
    if (n <= 0 || !m_pGraph) return;
    if (step < 1) step = 1;
    if (WKGraphDataList* list = WalkableGroup(group, first)) {
      // The items and their styles lie apart in memory: ask for the ones
      // visited a few visits ahead.
      constexpr int kAhead = 16;
      if (step > 1) {
        // A thinned visit skips most nodes: which items it reaches is kept
        // for as long as the data stay as they were.
        const std::vector<WKGraphData*>& items = SteppedItems(list, group, first, n, step);
        for (size_t v = 0; v < items.size(); ++v) {
          if (v + kAhead < items.size()) PrefetchItem(items[v + kAhead]);
          f(first + (int)v * step, items[v]);
        }
        return;
      }
      // The nodes are walked once; where the walk found the items queued is
      // kept for their visits.
      POSITION queue[kAhead];
      POSITION ahead = list->FindIndex(first);
      int queued = 0;
      auto fill = [&](int upTo) {
        for (; queued < upTo && queued < n && ahead; ++queued) {
          PrefetchItem(static_cast<WKGraphData*>(list->GetAt(ahead)));
          queue[queued % kAhead] = ahead;
          list->GetNext(ahead);
        }
      };
      fill(kAhead);
      for (int v = 0; v < queued; ++v) {
        f(first + v, static_cast<WKGraphData*>(list->GetAt(queue[v % kAhead])));
        fill(v + 1 + kAhead);
      }
      return;
    }
    for (int i = 0; i < n; i += step) f(first + i, GroupItem(first + i, group));
  }
  WKGraphData* GroupItem(int index, int group);
  // Calls f(x item, y item, index, group, offset) over the (x, y) pairs a
  // scatter type of graph type g plots, in order: pairs of indexes within a
  // group (0x13, 0x20), pairs of indexes across the groups (0x14, 0x21), or
  // the items of a pair of groups side by side (the others; stored lists are
  // walked together rather than looking every index up).  f gets the items
  // GetDataItem gives.
  template <class F>
  void VisitScatterPairs(unsigned g, F&& f) {
    int fi = m_nFirstIndexUsed, ni = m_nIndexCount, fg = m_nFirstGroupUsed, ng = m_nGroupCount;
    if (g == 0x13 || g == 0x20) {
      for (int gg = fg; gg < fg + ng; ++gg) {
        int n = ClampedCount(gg);
        for (int k = 0; k + 1 < n; k += 2) f(GroupItem(fi + k, gg), GroupItem(fi + k + 1, gg), fi + k, gg, k);
      }
    } else if (g == 0x14 || g == 0x21) {
      for (int k = 0; k + 1 < ni; k += 2)
        for (int gg = fg; gg < fg + ng; ++gg) f(GroupItem(fi + k, gg), GroupItem(fi + k + 1, gg), fi + k, gg, k);
    } else {
      for (int o = 0; o + 1 < ng; o += 2) {
        int n = ClampedCount(fg + o);
        WKGraphDataList* xs = n > 0 ? WalkableGroup(fg + o, fi) : nullptr;
        WKGraphDataList* ys = n > 0 ? WalkableGroup(fg + o + 1, fi) : nullptr;
        POSITION px = xs ? xs->FindIndex(fi) : nullptr, py = ys ? ys->FindIndex(fi) : nullptr;
        // the stored items a few pairs ahead are fetched while these are drawn
        POSITION ax = px, ay = py;
        for (int k = 0; k < 16; ++k) {
          if (ax) xs->GetNext(ax);
          if (ay) ys->GetNext(ay);
        }
        for (int i = fi; i < fi + n; ++i) {
          if (ax) PrefetchItem(static_cast<WKGraphData*>(xs->GetNext(ax)));
          if (ay) PrefetchItem(static_cast<WKGraphData*>(ys->GetNext(ay)));
          WKGraphData* x = px ? static_cast<WKGraphData*>(xs->GetNext(px)) : GroupItem(i, fg + o);
          WKGraphData* y = py ? static_cast<WKGraphData*>(ys->GetNext(py)) : GroupItem(i, fg + o + 1);
          f(x, y, i, fg + o, o);
        }
      }
    }
  }
  // The stored (not dynamic) list of a group that holds index first, or null.
  WKGraphDataList* WalkableGroup(int group, int first);
  // The items of list (group's) at first, first+step, ... below first+n,
  // kept from the last call for the same arguments while WKGDataRevision()
  // stays the same.
  const std::vector<WKGraphData*>& SteppedItems(WKGraphDataList* list, int group, int first, int n, int step);
  static void PrefetchItem(WKGraphData* item) {
    if (!item) return;
    // the value, the null flag and the style's kind words, pen width and colour
    __builtin_prefetch(item);
    __builtin_prefetch(&item->m_style.m_crLine);
  }
  struct SteppedVisit {
    WKGraphDataList* list = nullptr;
    int group = 0, first = 0, n = 0, step = 0;
    INT_PTR count = 0;
    uint64_t revision = 0;
    std::vector<WKGraphData*> items;
  };
  std::vector<SteppedVisit> m_steppedVisits;
  // Fills and outlines an item's polygon by its style (the colour of
  // m_nColorIndex for index fills) and registers it as the item's hit area.
  void PaintItemPolygon(const POINT* pts, int count, int group, int index, WKGraphStyle* style, bool hit = true);
  std::vector<WKGFacePolygon> m_faces;
  int m_nDrawDepth = 0;
};

class WKGraphDisplay : public WKGDisplayBase {
  DECLARE_SERIAL(WKGraphDisplay)
 public:
  WKGraphDisplay();
  ~WKGraphDisplay() override;
  void DrawData() override;
  void DrawAxes() override;
  void DrawAxisLabels() override;
  // The routines each type draws with.
  void DispatchAxes(unsigned axisType);
  void DispatchLabels(unsigned axisType);
  void DispatchData(unsigned graphType);
  // Whether this is the library's own display class: one a program derives
  // may override the drawing operations, so it draws through each of them
  // and never through the shortcuts that leave them out (runs of faces,
  // lines and symbols).
  bool IsPlainDisplay() const;

  void ComputeRanges() override;
  void ScanValueRange() override;
  virtual void DrawClassicLabels();
  virtual void DrawClassicAxes();
  virtual void DrawIsoClassicAxes();
  virtual void DrawYXLabels();
  virtual void DrawYXAxes() { DrawClassicAxes(); }
  // The back rectangle of the isometric floor in `back`, at the plot's left
  // edge (not yet placed for the axis type), and the horizontal offset r0.
  virtual int GetIsoDepth(RECT* back);
  virtual void DrawIsoLabels();
  virtual void DrawIsoAxes();
  virtual void DrawPieLabels();
  virtual void DrawPieForward() { DrawPie(); }
  virtual void DrawPie();
  virtual void DrawVBar();
  virtual void DrawHBar();
  virtual void DrawStackedVBar();
  virtual void DrawStackedHBar();
  virtual void ComputeIsoBarRanges() { ScanValueRange(); }
  virtual void DrawIsoBar();
  virtual void ComputePolarRanges();
  virtual void DrawPolarLabels();
  virtual void DrawPolarAxes();
  virtual void DrawPolar();
  virtual void ComputeStrataRanges();
  virtual void DrawStrata();
  virtual void DrawStrataHBarGLabels();
  virtual void DrawStrataVBarGLabels();
  virtual void DrawStrataHBarG();
  virtual void DrawStrataVBarG();
  virtual void ComputeStrataGroupRanges() { ComputeStrataBarRanges(true); }
  virtual void ComputeStrataIndexRanges() { ComputeStrataBarRanges(false); }
  virtual void DrawStrataHBar();
  virtual void DrawStrataVBar();
  virtual void DrawGanttLabels();
  virtual void DrawGantt();
  virtual void DrawWeb();
  virtual void DrawWebLabels();
  virtual void DrawWebAxes();
  virtual void ComputeBubbleRanges();
  virtual void DrawBubbles();
  virtual void ComputeVectorRanges();
  virtual void DrawVectors();
  virtual void ComputeScatterRanges();
  virtual void DrawXYScatter();
  virtual void DrawScatterLabels();
  virtual void DrawScatterAxes();
  virtual void DrawLineGraph();
  virtual void DrawStep();
  virtual void DrawCandle();
  virtual void DrawArea();
  virtual void DrawFreestyle();
  virtual void DrawStock();
  virtual void DrawIsoArea();

 protected:
  void ComputeStrataBarRanges(bool byGroup);
  struct BarFrame;
  BarFrame MakeBarFrame(bool shifted, bool vertical);
  double BarWidth(double share, double scale);
  // Bars side by side (VBAR, HBAR) and overlapping bars (the stacked types).
  void DrawSideBySide(bool vertical);
  void DrawOverlapping(bool vertical);
  // Lays out and draws a category scale and a value scale along two plot
  // edges, shrinking the plot to fit them.
  void DrawEdgeLabels(bool yx, int dx, int dy, bool onTicks, bool byGroup = false);
  // Labels that would overlap are pushed aside (option bits 4 and 5) or hidden.
  void SetPushOrHide(WKGDecimalScale* s, bool vertical);
  // Draws a scale's labels for one layout pass; returns the gap after them.
  int DrawScaleLabels(WKGDecimalScale* s, bool horizontal, int pass);
  bool HasNothingToPlot();
  // The iso shift of the front plane (dx, dy), 0 when it does not apply.
  void FrontShift(int* dx, int* dy);
  // What the isometric renderers share: the placed back rectangle and the
  // GetIsoDepth offset, the floor family, the steps per index (Q across, S
  // down) and per group (P), the value scale and the group drawing order.
  struct IsoFrame;
  IsoFrame MakeIsoFrame(bool area);
  // Moves the back rectangle of GetIsoDepth (offset r0) to its place for the
  // axis type's family: right-receding types to the plot's right edge (by
  // the bars' widths plus r0 with explicit sizes), left-receding ones by r0.
  void PlaceIsoBack(RECT* back, int r0);
  // One plotted point of a group walk: where it lands, the previous point of
  // its group (first: none yet), its item and place in the data.
  struct PointVisit {
    POINT at, prev;
    bool first;
    int group, index;
    WKGraphData* item;
  };
  // Walks the groups of the scope (setting the colour index to the group)
  // and their non-null finite items at their levels; place maps (offset,
  // level) to the point.
  void ForEachPoint(bool log, double b, const std::function<POINT(int, double)>& place,
                    const std::function<void(const PointVisit&)>& visit);
  // Rings at the value ticks and spokes (16, or one per index) of the round
  // charts, and their labels.
  void DrawRings(int spokes);
  void DrawRoundLabels(bool web);
  void EqualScaling(CScale* valueY);
  // Gives a scale or label block the display's chart, context, font and scope.
  void PrepareLabelObject(WKGraphLabel* l);
  void DrawStrataBars(bool vertical, bool byGroup);
  struct PriceFrame;
  PriceFrame MakePriceFrame(int series);
  struct XYFrame;
  XYFrame MakeXYFrame();
  bool HasNoXYRange();
  // The cross drawn for an item too small to show.
  void DrawCross(int px, int py, int group, int index);
  CString PieLabelText(int kind, double value, double percent, const CString& note);
  // Empties both value ranges and sets those the fixed limits decide.
  void StartScatterRanges(bool& xFixed, bool& yFixed);

 private:
  // The value range of the last scan and what it was scanned from: the data
  // revision, the scope and each scoped group's list and length.  Kept only
  // for lists of plain items without item ranges.
  struct ScannedRange {
    uint64_t revision = 0;
    const WKGraph* graph = nullptr;
    int firstGroup = 0, groups = 0, firstIndex = 0, lastIndex = 0;
    std::vector<std::pair<const void*, int>> lists;
    // Scatter scans: the graph type and fixed sides, the limits the cross
    // filters read, and the X range found.
    unsigned kind = 0;
    double limits[4] = {0, 0, 0, 0};
    CScale range, rangeX;
    bool Same(const ScannedRange& o) const;
  };
  bool ScanKey(ScannedRange* key);
  ScannedRange m_scanned, m_scatterScanned;
};
