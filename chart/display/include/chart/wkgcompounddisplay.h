// The compound display: up to four data displays in one plot area with a
// bottom, a top, a left and a right axis, each an axis manager.
#pragma once

#include <chart/wkgcompound.h>
#include <chart/wkgdisplay.h>
#include <chart/wkggrid.h>
#include <chart/wkgwatcher.h>

class WKGCompoundDisplay : public WKGCompoundComponent {
  DECLARE_SERIAL(WKGCompoundDisplay)
 public:
  WKGCompoundDisplay();
  ~WKGCompoundDisplay() override;
  // The factory's compound display: a display of the graph and axis type on
  // the left axis, an index scale, tick marks and grid lines at the bottom, a
  // decimal scale, tick marks and grid lines at the left.
  static WKGraphComponent* BuildDefault(unsigned graphType, unsigned axisType);
  void Serialize(CArchive& ar) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void Layout() override;
  void LayoutForDrawing() override;
  void AfterMeasure() override;

  virtual void SetPlotRect(int left, int top, int right, int bottom, int fixed);
  virtual double MapSecondaryY(double v) { return v; }
  virtual double MapSecondaryX(double v) { return v; }
  virtual void SetSecondaryXAxis(int on) { m_bSecondaryX = on; }
  virtual void SetSecondaryYAxis(int on) { m_bSecondaryY = on; }
  virtual void SetSecondaryXOnTop(int on) { m_nSecondaryXSide = on; }
  virtual void SetSecondaryYOnRight(int on) { m_nSecondaryYSide = on; }
  virtual void SetSecondaryXFactor(double f) { m_dSecondaryXFactor = f; }
  virtual void SetSecondaryYFactor(double f) { m_dSecondaryYFactor = f; }
  virtual int GetSecondaryXAxis() { return m_bSecondaryX; }
  virtual int GetSecondaryYAxis() { return m_bSecondaryY; }
  virtual int GetSecondaryXOnTop() { return m_nSecondaryXSide; }
  virtual int GetSecondaryYOnRight() { return m_nSecondaryYSide; }
  virtual double GetSecondaryXFactor() { return m_dSecondaryXFactor; }
  virtual double GetSecondaryYFactor() { return m_dSecondaryYFactor; }
  virtual void AttachPositionList(WKGAxisManager* axis, CPtrList* list);
  virtual void AttachBottomPositions(CPtrList* l) { AttachPositionList(GetBottomAxis(), l); }
  virtual void AttachTopPositions(CPtrList* l) { AttachPositionList(GetTopAxis(), l); }
  virtual void AttachLeftPositions(CPtrList* l) { AttachPositionList(GetLeftAxis(), l); }
  virtual void AttachRightPositions(CPtrList* l) { AttachPositionList(GetRightAxis(), l); }
  virtual WKGAxisManager* GetBottomAxis() { return AxisAt(0); }
  virtual WKGAxisManager* GetTopAxis() { return AxisAt(1); }
  virtual WKGAxisManager* GetLeftAxis() { return AxisAt(2); }
  virtual WKGAxisManager* GetRightAxis() { return AxisAt(3); }
  virtual void SetBottomScale(WKGDecimalScale* s) { GetBottomAxis()->SetScale(s); }
  virtual void SetTopScale(WKGDecimalScale* s) { GetTopAxis()->SetScale(s); }
  virtual void SetLeftScale(WKGDecimalScale* s) { GetLeftAxis()->SetScale(s); }
  virtual void SetRightScale(WKGDecimalScale* s) { GetRightAxis()->SetScale(s); }
  virtual void SetLeftGridLines(WKGGridLines* g) { GetLeftAxis()->SetGridLines(g); }
  virtual void SetRightGridLines(WKGGridLines* g) { GetRightAxis()->SetGridLines(g); }
  virtual void SetBottomGridLines(WKGGridLines* g) { GetBottomAxis()->SetGridLines(g); }
  virtual void SetTopGridLines(WKGGridLines* g) { GetTopAxis()->SetGridLines(g); }
  virtual void SetBottomTickMarks(WKGTickMarks* t) { GetBottomAxis()->SetTickMarks(t); }
  virtual void SetTopTickMarks(WKGTickMarks* t) { GetTopAxis()->SetTickMarks(t); }
  virtual void SetLeftTickMarks(WKGTickMarks* t) { GetLeftAxis()->SetTickMarks(t); }
  virtual void SetRightTickMarks(WKGTickMarks* t) { GetRightAxis()->SetTickMarks(t); }
  virtual void SetBottomDisplay(WKGraphComponent* d) { GetBottomAxis()->SetDisplay(d); }
  virtual void SetTopDisplay(WKGraphComponent* d) { GetTopAxis()->SetDisplay(d); }
  virtual void SetLeftDisplay(WKGraphComponent* d) { GetLeftAxis()->SetDisplay(d); }
  virtual void SetRightDisplay(WKGraphComponent* d) { GetRightAxis()->SetDisplay(d); }
  virtual void SetBottomDataWatcher(WKGDataWatcher* w) { GetBottomAxis()->SetDataWatcher(w); }
  virtual void SetTopDataWatcher(WKGDataWatcher* w) { GetTopAxis()->SetDataWatcher(w); }
  virtual void SetLeftDataWatcher(WKGDataWatcher* w) { GetLeftAxis()->SetDataWatcher(w); }
  virtual void SetRightDataWatcher(WKGDataWatcher* w) { GetRightAxis()->SetDataWatcher(w); }
  virtual void SetAxisPairing(int p) { m_nPairing = p; }
  virtual int GetAxisPairing() { return m_nPairing; }

  // Thin aliases under the names the application uses.
  void AddDisplay(WKGraphComponent* d) { SetLeftDisplay(d); }
  void SetXScale(WKGDecimalScale* s) { SetBottomScale(s); }
  void SetYScale(WKGDecimalScale* s) { SetLeftScale(s); }
  WKGAxisManager* GetXAxis() { return GetBottomAxis(); }
  WKGAxisManager* GetYAxis() { return GetLeftAxis(); }
  void SetXGridLines(WKGGridLines* g) { SetBottomGridLines(g); }
  void SetYGridLines(WKGGridLines* g) { SetLeftGridLines(g); }
  // The plot rectangle of the last layout.
  RECT GetPlotRect() const { return m_rcPlot; }
  RECT m_rcPlot{0, 0, 0, 0};

  int m_nSecondaryYSide = 1, m_nSecondaryXSide = 1, m_nPairing = 1;
  CPtrList m_bottom, m_top, m_left, m_right;
  int m_bSecondaryX = 0, m_bSecondaryY = 0;
  double m_dSecondaryXFactor = 0.0, m_dSecondaryYFactor = 0.0;

 protected:
  WKGAxisManager* AxisAt(int n);
  WKGDisplayBase* DisplayOf(WKGAxisManager* axis);
  // Gives an axis manager its range, the display's scope, index step and
  // values per item, its axis line and the display's types; a primary axis
  // also hands the types and the range to its data watcher.
  void Configure(WKGAxisManager* axis, const CScale& range, POINT a, POINT b, WKGDisplayBase* d, bool primary = true);
  void MirrorRange(WKGAxisManager* axis, const CScale& range, double factor, bool vertical, POINT a, POINT b,
                   WKGDisplayBase* d);
};
