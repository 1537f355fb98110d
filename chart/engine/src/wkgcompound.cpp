#include <chart/wkgcompound.h>

#include <chart/wkgraph.h>

IMPLEMENT_SERIAL(WKGCompoundComponent, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

WKGCompoundComponent::WKGCompoundComponent() : m_parts(10) { m_nTypeId = WKG_TYPE_COMPOUND; }

WKGCompoundComponent::~WKGCompoundComponent() { DeleteParts(); }

void WKGCompoundComponent::DeleteParts() {
  while (!m_parts.IsEmpty()) delete m_parts.RemoveHead();
}

void WKGCompoundComponent::SetGraph(WKGraph* graph) {
  WKGraphComponent::SetGraph(graph);
  for (POSITION pos = m_parts.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_parts.GetNext(pos))->SetGraph(graph);
}

void WKGCompoundComponent::MarkPartsDirty() {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) static_cast<WKGraphComponent*>(m_parts.GetNext(pos))->m_bDirty = 1;
}

WKGraphComponent* WKGCompoundComponent::FindPart(int n, int typeId, int& counter) {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    if (part->m_nTypeId == typeId) {
      if (counter == n) return part;
      ++counter;
      if (counter > n) return nullptr;
    }
    if (part->IsCompound()) {
      WKGraphComponent* found = static_cast<WKGCompoundComponent*>(part)->FindPart(n, typeId, counter);
      if (found) return found;
    }
  }
  return nullptr;
}

POSITION WKGCompoundComponent::AddComponent(WKGraphComponent* part) {
  if (!part) return nullptr;
  part->SetGraph(m_pGraph);
  part->m_bFixed = 1;
  return m_parts.AddTail(part);
}

CDC* WKGCompoundComponent::ChartDC() { return m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC; }

void WKGCompoundComponent::ComputeInnerRect(CDC* dc, CWnd* wnd) {
  if (m_style.m_nOptions & 0x80u) return;
  m_rcInner = GetInnerRect(m_rect.CalcDeviceRect(dc, wnd));
}

void WKGCompoundComponent::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  struct Done {
    WKGCompoundComponent* c;
    ~Done() {
      c->m_bHasDC = 0;
      c->m_bDirty = 0;
    }
  } done{this};
  if (m_bDrawEnabled && m_bOwnFrame) {
    if (m_bFrameHook) FrameHook();
    DrawFill();
    DrawShadow();
    DrawFrame();
  }
  ComputeInnerRect(dc, wnd);
  if (m_bTwoPass) m_bDrawEnabled = 0;
  if (!m_bDrawEnabled) {
    Layout();
    DrawContents();
    AfterMeasure();
  }
  if (m_bTwoPass) m_bDrawEnabled = 1;
  if (m_bDrawEnabled) {
    LayoutForDrawing();
    DrawContents();
    AfterDraw();
  }
  if (m_bRedrawOnTop) RedrawMarkedParts();
}

void WKGCompoundComponent::DrawContents() {
  ComputeInnerRect(ChartDC(), m_pWnd);
  if (m_bPartsHook && !m_bHookAfterParts && m_bDrawEnabled) PartsHook();
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    part->m_bDrawEnabled = m_bDrawEnabled;
    if (m_bDrawEnabled && (part->m_style.m_nOptions & 1u) && !m_bRedrawOnTop) continue;
    part->Draw(ChartDC(), m_pWnd);
  }
  if (m_bPartsHook && m_bHookAfterParts && m_bDrawEnabled) PartsHook();
}

void WKGCompoundComponent::RedrawMarkedParts() {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    part->m_bDrawEnabled = m_bDrawEnabled;
    if (!m_bDrawEnabled) continue;
    if (part->IsKindOf(RUNTIME_CLASS(WKGCompoundComponent))) static_cast<WKGCompoundComponent*>(part)->RedrawMarkedParts();
    if (part->m_style.m_nOptions & 1u) {
      part->m_style.m_nOptions &= ~1u;
      part->Draw(ChartDC(), m_pWnd);
      part->m_style.m_nOptions |= 1u;
    }
  }
}

void WKGCompoundComponent::Serialize(CArchive& ar) {
  WKGraphComponent::Serialize(ar);
  if (ar.IsStoring()) {
    WKGSerializeOwnedList(ar, m_parts, RUNTIME_CLASS(WKGraphComponent));
    ar << m_bRedrawOnTop << m_bTwoPass << m_bPartsHook << m_bHookAfterParts << m_bFrameHook << m_bOwnFrame;
    ar << (int)m_rcInner.left << (int)m_rcInner.top << (int)m_rcInner.right << (int)m_rcInner.bottom;
    return;
  }
  WKGSerializeOwnedList(ar, m_parts, RUNTIME_CLASS(WKGraphComponent));
  int l, t, r, b;
  ar >> m_bRedrawOnTop >> m_bTwoPass >> m_bPartsHook >> m_bHookAfterParts >> m_bFrameHook >> m_bOwnFrame;
  ar >> l >> t >> r >> b;
  m_rcInner = RECT{l, t, r, b};
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    part->m_bFixed = 1;
    part->SetGraph(m_pGraph);
  }
}
