// Grid lines across a plot rectangle and tick marks along an axis, both at
// the tick positions an axis scale recorded.
#pragma once

#include <chart/wkgcomponent.h>

#include <functional>
#include <vector>

class WKGGridLines : public WKGraphComponent {
  DECLARE_SERIAL(WKGGridLines)
 public:
  WKGGridLines();
  void Serialize(CArchive& ar) override;
  CScale GetVersionRecord() override;
  void DrawContents() override;
  void DrawFill() override {}
  void DrawFrame() override {}
  void DrawShadow() override {}

  virtual void SetMajorDashCount(int n) { m_nMajorDashCount = n; }
  virtual void SetMinorDashCount(int n) { m_nMinorDashCount = n; }
  virtual int GetMajorDashCount() { return m_nMajorDashCount; }
  virtual int GetMinorDashCount() { return m_nMinorDashCount; }
  virtual void SetMinorLineCount(int n) { m_nMinorLines = n; }
  virtual int GetMinorLineCount() { return m_nMinorLines; }
  // The pen descriptions and dash arrays are copied: the caller's need not live on.
  virtual void SetMinorLogPen(const LOGPEN* lp);
  virtual void SetMajorLogPen(const LOGPEN* lp);
  virtual void SetMajorDashes(const DWORD* dashes);
  virtual void SetMinorDashes(const DWORD* dashes);
  virtual const LOGPEN* GetMinorLogPen() { return m_bMinorLogPen ? &m_minorLogPen : nullptr; }
  virtual const LOGPEN* GetMajorLogPen() { return m_bMajorLogPen ? &m_majorLogPen : nullptr; }
  virtual const DWORD* GetMajorDashes() { return m_majorDashes.empty() ? nullptr : m_majorDashes.data(); }
  virtual const DWORD* GetMinorDashes() { return m_minorDashes.empty() ? nullptr : m_minorDashes.data(); }
  virtual void SetPlotRect(int l, int t, int r, int b) { m_rcPlot = RECT{l, t, r, b}; }
  virtual RECT GetPlotRect() { return m_rcPlot; }
  virtual void SetVertical(int on) { m_bVertical = on; }
  virtual int IsVertical() { return m_bVertical; }
  virtual void SetTickPositions(CPtrList* list) { m_pPositions = list; }
  virtual void SetMajorColor(COLORREF c) { m_crMajor = c; }
  virtual void SetMinorColor(COLORREF c) { m_crMinor = c; }
  virtual void SetMajorWidth(int w) { m_nMajorWidth = w; }
  virtual void SetMinorWidth(int w) { m_nMinorWidth = w; }
  virtual void SetMajorPenKind(int k) { m_nMajorKind = k; }
  virtual void SetMinorPenKind(int k) { m_nMinorKind = k; }
  virtual COLORREF GetMajorColor() { return m_crMajor; }
  virtual COLORREF GetMinorColor() { return m_crMinor; }
  virtual int GetMajorWidth() { return m_nMajorWidth; }
  virtual int GetMinorWidth() { return m_nMinorWidth; }
  virtual int GetMajorPenKind() { return m_nMajorKind; }
  virtual int GetMinorPenKind() { return m_nMinorKind; }
  virtual void DrawUserHorizontalLine(int x, int y) {}
  virtual void DrawUserVerticalLine(int x, int y) {}
  virtual void DrawHorizontalLine(int x, int y, CPen* pen);
  virtual void DrawVerticalLine(int x, int y, CPen* pen);

  // Resolves the automatic axis type (1) from the graph type; 0 when none.
  unsigned ResolveAxisType();

  int m_nMinorLines = 0;
  int m_nMajorKind = 0, m_nMinorKind = 0;
  int m_nMajorWidth = 1, m_nMinorWidth = 1;
  CPtrList* m_pPositions = nullptr;
  COLORREF m_crMajor = 0x808000, m_crMinor = 0x808000;
  int m_bVertical = 0;
  RECT m_rcPlot{0, 0, 0, 0};
  LOGPEN m_minorLogPen{}, m_majorLogPen{};
  int m_bMinorLogPen = 0, m_bMajorLogPen = 0;
  std::vector<DWORD> m_majorDashes, m_minorDashes;
  int m_nMajorDashCount = 0, m_nMinorDashCount = 0;

 protected:
  CPen* MakePen(bool major, CPen& own);
  using WKGraphComponent::DrawLine;  // the base's general form stays hidden from callers
  void DrawLine(int x, int y, CPen* pen);
  void DrawGridLine(int x, int y, CPen* pen, bool vertical);
  void DepthOffsets(CDC* dc, int& dx, int& dy);
  CDC* GridDC();
};

class WKGTickMarks : public WKGraphComponent {
  DECLARE_SERIAL(WKGTickMarks)
 public:
  WKGTickMarks();
  void Serialize(CArchive& ar) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void DrawContents() override;
  void DrawFill() override {}
  void DrawFrame() override {}
  void DrawShadow() override {}

  virtual void OffsetByTickLength(POINT* first, POINT* second);
  virtual POINT GetTickEnd(int x, int y, int length, double angle);
  virtual void DrawTick(int x, int y, int length, double angle, int width, COLORREF color);
  virtual void SetMinorTickCount(int n) { m_nMinorTicks = n; }
  virtual int GetMinorTickCount() { return m_nMinorTicks; }
  virtual void SetMinorTickColor(COLORREF c) { m_crMinor = c; }
  virtual COLORREF GetMinorTickColor() { return m_crMinor; }
  virtual void SetMajorTickColor(COLORREF c) { m_crMajor = c; }
  virtual COLORREF GetMajorTickColor() { return m_crMajor; }
  virtual void SetMajorTickWidth(int w) { m_nMajorWidth = w; }
  virtual void SetMinorTickWidth(int w) { m_nMinorWidth = w; }
  virtual int GetMinorTickWidth() { return m_nMinorWidth; }
  virtual int GetMajorTickWidth() { return m_nMajorWidth; }
  virtual void SetTickPositions(CPtrList* list) { m_pPositions = list; }
  virtual CPtrList* GetTickPositions() { return m_pPositions; }
  virtual void SetTickSide(int side) { m_bSide = side; }
  virtual int GetTickSide() { return m_bSide; }
  virtual void SetTickLength(int n) { m_nLength = n; }
  virtual int GetTickLength() { return m_nLength; }
  virtual void SetMinorTickRatio(double r) { m_dMinorRatio = r; }
  virtual double GetMinorTickRatio() { return m_dMinorRatio; }
  virtual void SetPlotRect(int l, int t, int r, int b) { m_rcPlot = RECT{l, t, r, b}; }
  virtual RECT GetPlotRect() { return m_rcPlot; }

  int m_nMinorWidth = 1, m_nMajorWidth = 1;
  COLORREF m_crMinor = 0, m_crMajor = 0;
  int m_bSide = 0;
  int m_nLength = 5;
  double m_dMinorRatio = 0.75;
  CPtrList* m_pPositions = nullptr;
  RECT m_rcPlot{0, 0, 0, 0};
  int m_nMinorTicks = 0;
};

// The interval between the first two positions (x difference, else the y
// difference the other way), and the minor points between a and b.
int WKGPositionInterval(CPtrList* positions);
void WKGMinorPoints(POINT a, POINT b, int count, std::vector<POINT>& out);
// Calls mark(point, major) for every major position of the list and the
// `minors` minor points between them; along says how the positions run (1 to
// the right, -1 upwards, 0 neither: no minor marks before the first or after
// the last major one), and minor marks outside the plot are left out.
void WKGWalkMarks(CPtrList* positions, int minors, int along, const RECT& plot,
                  const std::function<void(POINT, bool)>& mark);
