// The hit area of one drawn data item: a polygon region, a rectangle or a
// point with a tolerance, with the item's index and group.
#pragma once

#include <vector>

#include <platform/cdc.h>

class WKGraph;

class WKGraphFeedback : public CObject {
 public:
  WKGraphFeedback(const POINT* points, int count, int group, int index, WKGraph* graph);
  WKGraphFeedback(RECT rect, int group, int index, WKGraph* graph);
  WKGraphFeedback(int x, int y, int tolerance, int group, int index, WKGraph* graph);
  ~WKGraphFeedback() override;

  virtual int GetGroup() { return m_nGroup; }
  virtual CRgn* GetRegion();
  virtual void GetPoint(POINT* out) {
    if (out) *out = m_ptCenter;
  }
  virtual int GetTolerance() { return m_nTolerance; }
  virtual void GetRect(RECT* out) {
    if (out) *out = m_rect;
  }
  virtual int GetHitType() { return m_nKind; }

  int GetIndex() const { return m_nIndex; }
  BOOL HitTest(int x, int y) const;
  // Makes the hit area that of another item: a polygon, a rectangle or a
  // point with a tolerance (the chart reuses the areas of its last drawing).
  void AssignPolygon(const POINT* points, int count, int group, int index);
  void AssignRect(RECT rect, int group, int index);
  void AssignPoint(int x, int y, int tolerance, int group, int index);

  int m_nIndex;
  int m_nGroup;
  WKGraph* m_pGraph;
  CRgn* m_pRegion = nullptr;  // built from m_points on first use
  std::vector<POINT> m_points;
  RECT m_box{0, 0, 0, 0};
  int m_nTolerance = 5;
  POINT m_ptCenter{0, 0};
  RECT m_rect{0, 0, 0, 0};
  int m_nKind;
};
