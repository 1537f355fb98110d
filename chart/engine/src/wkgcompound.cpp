/*
 * Draws a chart component out of parts it owns, and builds on that an axis with a fixed row of
 * parts. Draw puts down the component's own frame, then runs Layout and DrawContents with
 * m_bDrawEnabled off to measure, or LayoutForDrawing and DrawContents with it on to paint;
 * m_bTwoPass asks for both, measuring first. Parts take that flag and the graph from their owner.
 * The axis finds each kind of part by its list index, so an unused slot holds a placeholder and
 * has its m_bPresent flag cleared. Its Layout gives the scale's recorded positions to the ticks
 * and the grid.
 */
#include <chart/wkgcompound.h>

#include <chart/wkgraph.h>

IMPLEMENT_SERIAL(WKGCompoundComponent, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

WKGCompoundComponent::WKGCompoundComponent() : m_parts(10) { m_nTypeId = WKG_TYPE_COMPOUND; }

WKGCompoundComponent::~WKGCompoundComponent() { DeleteParts(); }

// The list owns its parts, so each one is deleted as it is taken off, and the list is left empty
// and ready for use.
void WKGCompoundComponent::DeleteParts() {
  while (!m_parts.IsEmpty()) delete m_parts.RemoveHead();
}

// ChartDC looks for the drawing context through m_pGraph first, so parts must follow their owner
// to the new graph.
void WKGCompoundComponent::SetGraph(WKGraph* graph) {
  WKGraphComponent::SetGraph(graph);
  for (POSITION pos = m_parts.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_parts.GetNext(pos))->SetGraph(graph);
}

void WKGCompoundComponent::MarkPartsDirty() {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_parts.GetNext(pos))->m_bDirty = 1;
}

// Searches depth first for match number n, counted from 0. The counter is shared by reference
// through the recursion, so the outermost caller starts it at 0. A compound is counted before its
// own contents. With n = 1, the first match raises counter to 1 and the second is returned.
WKGraphComponent* WKGCompoundComponent::FindPart(int n, int typeId, int& counter) {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    if (part->m_nTypeId == typeId) {
      if (counter == n) return part;
      ++counter;
      // Counting up from below n stops at n, so this is reached when counter was already above n
      // on entry, as with a negative n.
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
  // From here the compound owns the part and will delete it. A null part adds nothing and yields a
  // null position.
  part->SetGraph(m_pGraph);
  part->m_bFixed = 1;
  return m_parts.AddTail(part);
}

// The graph's context wins while there is one; otherwise the one kept from the last Draw is used.
CDC* WKGCompoundComponent::ChartDC() { return m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC; }

void WKGCompoundComponent::ComputeInnerRect(CDC* dc, CWnd* wnd) {
  // With option bit 0x80 set, m_rcInner keeps the value it already has instead of being derived
  // from m_rect.
  if (m_style.m_nOptions & 0x80u) return;
  m_rcInner = GetInnerRect(m_rect.CalcDeviceRect(dc, wnd));
}

void WKGCompoundComponent::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  // The destructor of this local clears both flags on every way out of Draw, including an
  // exception thrown by a hook or a part.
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
  // Two-pass drawing first switches painting off so that the block below measures, then switches
  // it on again for the painting block. Without m_bTwoPass exactly one of the two blocks runs, as
  // m_bDrawEnabled says.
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
  // The hook runs while painting, not while measuring, and m_bHookAfterParts decides whether it
  // comes before or after the parts.
  if (m_bPartsHook && !m_bHookAfterParts && m_bDrawEnabled) PartsHook();
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    part->m_bDrawEnabled = m_bDrawEnabled;
    // A part marked with option bit 1 is passed over while painting unless this compound does the
    // redraw itself. It is still measured, because the test needs m_bDrawEnabled.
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
    // Marked parts may sit deeper down, so nested compounds are searched before the part's own
    // mark is looked at.
    if (part->IsKindOf(RUNTIME_CLASS(WKGCompoundComponent)))
      static_cast<WKGCompoundComponent*>(part)->RedrawMarkedParts();
    if (part->m_style.m_nOptions & 1u) {
      // The mark is lifted for the length of this Draw and then put back, so that later passes
      // still find the part marked.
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
    // Loading reads these fields in exactly this order after the parts, so a change here needs the
    // same change below.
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
    // Parts that come from the archive get the same flag and graph that AddComponent gives to new
    // ones.
    part->m_bFixed = 1;
    part->SetGraph(m_pGraph);
  }
}

// ---- axis manager ----------------------------------------------------------------------

#include <chart/wkggrid.h>
#include <chart/wkgscale.h>
#include <chart/wkgwatcher.h>

#include <cmath>

IMPLEMENT_SERIAL(WKGAxisManager, WKGCompoundComponent, VERSIONABLE_SCHEMA | 1)

WKGraphComponent* WKGAxisManager::MakePlaceholder() {
  // A placeholder is a plain component with an empty rectangle. It keeps the list at full length,
  // so the indices of the other slots do not move.
  auto* p = new WKGraphComponent;
  p->SetRect(0.0, 0.0, 0.0, 0.0);
  p->m_style.m_nComponentStyle &= ~0xFFFu;
  return p;
}

WKGAxisManager::WKGAxisManager() {
  m_nTypeId = WKG_TYPE_AXISMANAGER;
  // One pass per Draw: the caller's m_bDrawEnabled decides whether the axis is measured or
  // painted.
  m_bTwoPass = 0;
  for (int i = 0; i < 6; ++i) m_parts.AddTail(MakePlaceholder());
}

WKGraphComponent* WKGAxisManager::SlotPart(int slot) {
  // An empty slot gives null rather than its placeholder, which the typed getters would otherwise
  // cast to a class it does not have.
  if (slot < 0 || slot >= (int)m_parts.GetCount() || !m_bPresent[slot]) return nullptr;
  return static_cast<WKGraphComponent*>(m_parts.GetAt(m_parts.FindIndex(slot)));
}

// Takes ownership of the part when it returns true. A null part or a slot beyond the list returns
// false and changes nothing, so a setter called with null does not empty its slot; RemoveSlot does
// that.
bool WKGAxisManager::PutSlot(int slot, WKGraphComponent* part) {
  if (!part || (int)m_parts.GetCount() <= slot) return false;
  POSITION pos = m_parts.FindIndex(slot);
  auto* old = static_cast<WKGraphComponent*>(m_parts.GetAt(pos));
  part->m_bFixed = 1;
  m_parts.SetAt(pos, part);
  switch (slot) {
    case kScale:
    case kTitle:
      // For a label the bits are cleared in the style that GetEffectiveStyle returns, for other
      // parts in m_style.
      if (part->IsKindOf(RUNTIME_CLASS(WKGraphLabel)))
        static_cast<WKGraphLabel*>(part)->GetEffectiveStyle()->m_nComponentStyle &= ~0xFFFu;
      else part->m_style.m_nComponentStyle &= ~0xFFFu;
      break;
    case kDisplay:
      part->m_style.m_nComponentStyle &= ~0xFFFu;
      part->m_style.m_nObjectStyle &= ~0xF0u;
      part->m_style.m_nOptions |= (1u << 11) | (1u << 12) | (1u << 15) | (1u << 16);
      break;
    default: break;
  }
  part->SetGraph(m_pGraph);
  // Putting the same part into its slot again must not delete it.
  if (old != part) delete old;
  m_bPresent[slot] = 1;
  return true;
}

// With del set the part is deleted and the result is null. Otherwise the caller becomes its owner.
// Null also means that the slot was empty or out of range.
WKGraphComponent* WKGAxisManager::RemoveSlot(int slot, int del) {
  if (slot < 0 || slot >= 6 || !m_bPresent[slot] || (int)m_parts.GetCount() <= slot) return nullptr;
  m_bPresent[slot] = 0;
  POSITION pos = m_parts.FindIndex(slot);
  auto* old = static_cast<WKGraphComponent*>(m_parts.GetAt(pos));
  WKGraphComponent* placeholder = MakePlaceholder();
  old->m_bFixed = 0;
  m_parts.SetAt(pos, placeholder);
  placeholder->SetGraph(m_pGraph);
  if (del) {
    delete old;
    return nullptr;
  }
  return old;
}

WKGGridLines* WKGAxisManager::GetGridLines() { return static_cast<WKGGridLines*>(SlotPart(kGrid)); }
WKGDataWatcher* WKGAxisManager::GetDataWatcher() { return static_cast<WKGDataWatcher*>(SlotPart(kWatcher)); }
WKGTickMarks* WKGAxisManager::GetTickMarks() { return static_cast<WKGTickMarks*>(SlotPart(kTicks)); }
WKGDecimalScale* WKGAxisManager::GetScale() { return static_cast<WKGDecimalScale*>(SlotPart(kScale)); }
WKGraphComponent* WKGAxisManager::GetDisplay() { return SlotPart(kDisplay); }
WKGraphLabel* WKGAxisManager::GetTitle() { return static_cast<WKGraphLabel*>(SlotPart(kTitle)); }
void WKGAxisManager::SetGridLines(WKGGridLines* grid) { PutSlot(kGrid, grid); }
void WKGAxisManager::SetTickMarks(WKGTickMarks* ticks) { PutSlot(kTicks, ticks); }
void WKGAxisManager::SetScale(WKGDecimalScale* scale) { PutSlot(kScale, scale); }
void WKGAxisManager::SetDataWatcher(WKGDataWatcher* watcher) { PutSlot(kWatcher, watcher); }
void WKGAxisManager::SetDisplay(WKGraphComponent* display) { PutSlot(kDisplay, display); }
void WKGAxisManager::SetTitle(WKGraphLabel* title) { PutSlot(kTitle, title); }

void WKGAxisManager::SetSide(int side) {
  if (WKGDecimalScale* s = GetScale()) s->SetLabelSide(side);
  if (WKGTickMarks* k = GetTickMarks()) k->SetTickSide(side);
}

void WKGAxisManager::SetMinimum(double v) {
  if (WKGDecimalScale* s = GetScale()) s->SetMinimum(v);
}

void WKGAxisManager::SetMaximum(double v) {
  if (WKGDecimalScale* s = GetScale()) s->SetMaximum(v);
}

void WKGAxisManager::SetScope2(int firstIndex, int lastIndex, int firstGroup, int lastGroup) {
  for (POSITION pos = m_parts.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_parts.GetNext(pos))->SetScope2(firstIndex, lastIndex, firstGroup, lastGroup);
}

void WKGAxisManager::Layout() {
  WKGDecimalScale* S = GetScale();
  if (!S) return;
  WKGTickMarks* K = GetTickMarks();
  WKGGridLines* G = GetGridLines();
  S->SetDrawPass(m_bDrawEnabled);
  S->SetStartPoint(m_ptStart.x, m_ptStart.y);
  S->SetEndPoint(m_ptEnd.x, m_ptEnd.y);
  S->SetIndexStep(m_nIndexStep);
  S->SetValuesPerItem(m_nValuesPerItem);
  CDC* dc = ChartDC();
  if (K) {
    double t = K->GetTickLength();
    if (dc && dc->IsPrinting()) {
      // Ticks stand across the axis, so a mostly vertical axis scales their length by the
      // horizontal print factor. From (50,20) to (50,220) the differences are 200 down and 0
      // across, which counts as steep.
      bool steep = std::abs(m_ptEnd.y - m_ptStart.y) > std::abs(m_ptEnd.x - m_ptStart.x);
      t *= steep ? GetPrintScaleX(dc) : GetPrintScaleY(dc);
    }
    // The margin is one and a quarter tick lengths: a tick of 8 gives 10.
    S->m_dMarginX = t * 5.0 * 0.25;
    S->SetRecordPositions(1);
    // Positions are recorded here if the scale has no list yet, since the tick marks need them
    // before GenerateLabels runs.
    if (!S->GetPositionList()) S->RecordPositions();
    K->SetTickPositions(S->GetPositionList());
  }
  S->SetDrawContext(dc, m_pWnd);
  S->GenerateLabels();
  if (G) {
    S->SetRecordPositions(1);
    if (!S->GetPositionList()) S->RecordPositions();
    G->SetTickPositions(S->GetPositionList());
  }
}

int WKGAxisManager::GetHeight() { return RoomAcross(false); }

int WKGAxisManager::GetWidth() { return RoomAcross(true); }

// Room the labels, ticks and title need across the axis: widths for a
// vertical axis (the title gets a fifth more), heights for a horizontal one.
int WKGAxisManager::RoomAcross(bool widths) {
  int room = 0;
  if (WKGDecimalScale* s = GetScale()) {
    RECT b = s->GetLabelBounds();
    room = widths ? b.right - b.left : b.bottom - b.top;
  }
  CDC* dc = ChartDC();
  if (WKGTickMarks* k = GetTickMarks()) {
    double f = dc && dc->IsPrinting() ? (widths ? GetPrintScaleX(dc) : GetPrintScaleY(dc)) : 1.0;
    // Adding 0.5 rounds to the nearest unit: a length of 4 at a factor of 3.15 is 12.6 and adds
    // 13.
    room += (int)(k->GetTickLength() * f + 0.5);
  }
  if (WKGraphLabel* t = GetTitle()) {
    // The title needs a drawing context before its shape is worked out. A shape of fewer than five
    // points adds no room.
    t->SetDrawContext(dc, m_pWnd);
    POINT pts[5];
    t->CalcShape(pts, 5);
    if (t->GetShapePointCount() >= 5) {
      RECT b;
      GetPointsBounds(&b, pts, 5);
      // Integer arithmetic drops the fraction: a title 24 wide takes 144 / 5 = 28.
      room += widths ? (b.right - b.left) * 6 / 5 : b.bottom - b.top;
    }
  }
  return room;
}

void WKGAxisManager::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WKGSerializeOwnedList(ar, m_parts, RUNTIME_CLASS(WKGraphComponent));
    for (int i = 0; i < 6; ++i) ar << m_bPresent[i];
    ar << (int)m_ptEnd.x << (int)m_ptEnd.y << (int)m_ptStart.x << (int)m_ptStart.y;
    return;
  }
  // The constructor has already filled the list and the loader appends, so the old parts must go
  // first or the loaded ones would land behind them.
  DeleteParts();
  WKGSerializeOwnedList(ar, m_parts, RUNTIME_CLASS(WKGraphComponent));
  int ex, ey, sx, sy;
  for (int i = 0; i < 6; ++i) ar >> m_bPresent[i];
  ar >> ex >> ey >> sx >> sy;
  m_ptEnd = POINT{ex, ey};
  m_ptStart = POINT{sx, sy};
  // Always six slots: missing ones get placeholders, surplus parts are dropped,
  // and a slot only counts as present when it holds the kind it stands for.
  while ((int)m_parts.GetCount() > 6) delete m_parts.RemoveTail();
  while ((int)m_parts.GetCount() < 6) m_parts.AddTail(MakePlaceholder());
  // Listed in slot order. The typed getters cast without a check, so a part of the wrong class
  // must lose its flag here: a plain component in slot 1 is no WKGTickMarks and makes
  // m_bPresent[1] 0. Slot 4 takes any component.
  static const CRuntimeClass* kinds[6] = {RUNTIME_CLASS(WKGDecimalScale),  RUNTIME_CLASS(WKGTickMarks),
                                          RUNTIME_CLASS(WKGGridLines),     RUNTIME_CLASS(WKGDataWatcher),
                                          RUNTIME_CLASS(WKGraphComponent), RUNTIME_CLASS(WKGraphLabel)};
  int i = 0;
  for (POSITION pos = m_parts.GetHeadPosition(); pos; ++i) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    m_bPresent[i] = (m_bPresent[i] && part->IsKindOf(kinds[i])) ? 1 : 0;
    part->m_bFixed = 1;
    part->SetGraph(m_pGraph);
  }
}
