#include <chart/wkgfeedback.h>

#include <cstdlib>

WKGraphFeedback::WKGraphFeedback(const POINT* points, int count, int group, int index, WKGraph* graph)
    : m_nIndex(index), m_nGroup(group), m_pGraph(graph), m_nTolerance(5), m_nKind(0) {
  m_pRegion = new CRgn;
  if (points && count > 0) m_pRegion->CreatePolygonRgn(points, count, ALTERNATE);
}

WKGraphFeedback::WKGraphFeedback(RECT rect, int group, int index, WKGraph* graph)
    : m_nIndex(index), m_nGroup(group), m_pGraph(graph), m_rect(rect), m_nKind(1) {}

WKGraphFeedback::WKGraphFeedback(int x, int y, int tolerance, int group, int index, WKGraph* graph)
    : m_nIndex(index), m_nGroup(group), m_pGraph(graph), m_nTolerance(tolerance), m_ptCenter{x, y}, m_nKind(2) {}

WKGraphFeedback::~WKGraphFeedback() {
  if (m_pRegion) {
    m_pRegion->DeleteObject();
    delete m_pRegion;
  }
}

BOOL WKGraphFeedback::HitTest(int x, int y) const {
  switch (m_nKind) {
    case 0:
      return m_pRegion && m_pRegion->GetSafeHandle() && m_pRegion->PtInRegion(x, y);
    case 1:
      return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
    case 2:
      return std::abs(x - m_ptCenter.x) < m_nTolerance && std::abs(y - m_ptCenter.y) < m_nTolerance;
    default:
      return FALSE;
  }
}
