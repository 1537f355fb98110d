/*
 * Tells whether a point lies on a recorded hit area, which is a polygon, a rectangle or a square
 * around a centre point. The constructors hand their arguments to the Assign methods, which set
 * the kind that HitTest later switches on. AssignRect doubles as the reset for the other two, so
 * they call it first and then put in their own data. A polygon's region is owned by the object,
 * which frees it on reassignment and on destruction.
 */
#include <chart/wkgfeedback.h>

#include <algorithm>
#include <cstdlib>

// A polygon's region is built only when something asks for it (a hit test
// inside the polygon's box, or GetRegion): a drawing records thousands of
// hit polygons and tests a few of them.
WKGraphFeedback::WKGraphFeedback(const POINT* points, int count, int group, int index, WKGraph* graph)
    : m_pGraph(graph) {
  AssignPolygon(points, count, group, index);
}

void WKGraphFeedback::AssignPolygon(const POINT* points, int count, int group, int index) {
  // Must come first: it clears the points and the box and sets the kind to 1, which the next line
  // changes.
  AssignRect(RECT{0, 0, 0, 0}, group, index);
  m_nKind = 0;
  if (points && count > 0) {
    m_points.assign(points, points + count);
    m_box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : m_points) {
      m_box.left = std::min(m_box.left, p.x);
      m_box.top = std::min(m_box.top, p.y);
      m_box.right = std::max(m_box.right, p.x);
      m_box.bottom = std::max(m_box.bottom, p.y);
    }
  }
}

void WKGraphFeedback::AssignRect(RECT rect, int group, int index) {
  if (m_pRegion) {
    m_pRegion->DeleteObject();
    delete m_pRegion;
    m_pRegion = nullptr;
  }
  m_nIndex = index;
  m_nGroup = group;
  m_points.clear();
  m_box = RECT{0, 0, 0, 0};
  m_nTolerance = 5;
  m_ptCenter = POINT{0, 0};
  m_rect = rect;
  m_nKind = 1;
}

void WKGraphFeedback::AssignPoint(int x, int y, int tolerance, int group, int index) {
  AssignRect(RECT{0, 0, 0, 0}, group, index);
  m_nTolerance = tolerance;
  m_ptCenter = POINT{x, y};
  m_nKind = 2;
}

CRgn* WKGraphFeedback::GetRegion() {
  if (m_nKind == 0 && !m_pRegion) {
    m_pRegion = new CRgn;
    // Without points the region stays without a handle, which is why HitTest looks at
    // GetSafeHandle.
    if (!m_points.empty()) m_pRegion->CreatePolygonRgn(m_points.data(), (int)m_points.size(), ALTERNATE);
  }
  return m_pRegion;
}

WKGraphFeedback::WKGraphFeedback(RECT rect, int group, int index, WKGraph* graph) : m_pGraph(graph) {
  AssignRect(rect, group, index);
}

WKGraphFeedback::WKGraphFeedback(int x, int y, int tolerance, int group, int index, WKGraph* graph) : m_pGraph(graph) {
  AssignPoint(x, y, tolerance, group, index);
}

WKGraphFeedback::~WKGraphFeedback() {
  if (m_pRegion) {
    m_pRegion->DeleteObject();
    delete m_pRegion;
  }
}

BOOL WKGraphFeedback::HitTest(int x, int y) const {
  switch (m_nKind) {
    case 0: {
      if (m_points.empty() || x < m_box.left || x > m_box.right || y < m_box.top || y > m_box.bottom) return FALSE;
      CRgn* region = const_cast<WKGraphFeedback*>(this)->GetRegion();
      return region && region->GetSafeHandle() && region->PtInRegion(x, y);
    }
    // The right and bottom edges lie outside, so adjoining rectangles do not both claim a point.
    case 1: return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
    // The tolerance itself is outside: 5 accepts offsets from -4 to 4 on both axes.
    case 2: return std::abs(x - m_ptCenter.x) < m_nTolerance && std::abs(y - m_ptCenter.y) < m_nTolerance;
    default: return FALSE;
  }
}
