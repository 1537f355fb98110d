// The data watcher: tests the chart's values against an upper and a lower
// limit on every draw, marks offending items, and draws its limits.
#pragma once

#include <chart/wkggrid.h>

// Adds a pair of limits, a watch mode and a set of overridable tests and hooks to the grid-line
// component. Setting a limit or the mode only stores it; no value is tested at that moment. The
// hooks for highlights and for limits broken or kept have empty bodies here, so a derived class
// overrides just those it wants to react to.
class WKGDataWatcher : public WKGGridLines {
  DECLARE_SERIAL(WKGDataWatcher)
 public:
  WKGDataWatcher();
  ~WKGDataWatcher() override;
  void Serialize(CArchive& ar) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteClassRecord(WKGTemplateWriter* out) override {}
  void DrawContents() override;

  virtual void WatcherHook(int) {}
  virtual void ClearHighlight(int index, int group);
  virtual void OnHighlight(int index, int group) {}
  virtual void SetWatchMode(int mode) { m_nMode = mode; }
  virtual int GetWatchMode() { return m_nMode; }
  virtual void SetUseDisplayScope(int on) { m_bUseDisplayScope = on; }
  virtual int GetUseDisplayScope() { return m_bUseDisplayScope; }
  virtual void SetUpperLimit(double v) { m_dUpper = v; }
  virtual void SetLowerLimit(double v) { m_dLower = v; }
  virtual double GetUpperLimit() { return m_dUpper; }
  virtual double GetLowerLimit() { return m_dLower; }
  virtual void SetShowLines(int on) { m_bShowLines = on; }
  virtual int GetShowLines() { return m_bShowLines; }
  virtual void DrawUserWatch() {}
  virtual int ResolveScope();
  virtual void HighlightItem(int index, int group);
  virtual void OnLimitViolated() {}
  virtual void OnLimitsKept() {}
  virtual int Evaluate();
  virtual int TestAboveUpper();
  virtual int TestBelowLower();
  virtual int TestAverageAboveUpper();
  virtual int TestAverageBelowLower();
  virtual int TestInsideBand();
  virtual int TestOutsideBand();
  virtual int TestAverageInsideBand();
  virtual int TestAverageOutsideBand();
  // Answers 1 until a derived class overrides it.
  virtual int TestUser() { return 1; }

  int GetTickPositionsCount() { return (int)m_ownPositions.GetCount(); }

  int m_bShowLines = 1;
  int m_bUseDisplayScope = 0;
  // A band from -1e80 to 1e80 holds ordinary chart values, so neither limit takes effect until one
  // is set.
  double m_dUpper = 1e80;
  double m_dLower = -1e80;
  int m_nMode = 0;

 protected:
  // A CPtrList holds bare pointers and frees none of the objects when it is emptied or destroyed.
  CPtrList m_ownPositions;
  template <class Hit>
  int TestItems(Hit hit);
  double Mean();
  void FreePoints();
};
