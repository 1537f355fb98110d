/*
 * Arranges axis managers on the four sides of one plot and tunes them to the displays they hold.
 * Layout does the central work: it places the titles, reads the ranges of each display and passes
 * them with the axis end points to the matching axes through Configure, or through MirrorRange for
 * a secondary axis. AfterMeasure shrinks the inner rectangle to make room for labels and axes, and
 * Layout takes the plot from that same rectangle. The position lists are members shared with
 * scales and tick marks, so they must outlive the parts.
 */
#include <chart/wkgcompounddisplay.h>

#include <chart/wkgraph.h>
#include <chart/wkgscale.h>
#include <chart/wkgwatcher.h>

#include <algorithm>

IMPLEMENT_SERIAL(WKGCompoundDisplay, WKGCompoundComponent, VERSIONABLE_SCHEMA | 1)

namespace {
// The list owns its POINTs; it is empty afterwards and can be filled again.
void FreePositions(CPtrList& list) {
  while (!list.IsEmpty()) delete static_cast<POINT*>(list.RemoveHead());
}
// Isometric axes: the 3-D axis types, and the automatic axes of EX_VBAR and EX_HBAR.
bool IsIso(WKGDisplayBase* d) {
  unsigned a = d->AxisType(), g = d->GraphType();
  return a == 0x0b || a == 0x0d || a == 0x10 || a == 0x14 || a == 0x15 || a == 0x16 ||
         (a == 0x01 && (g == WKG_GT_EX_VBAR || g == WKG_GT_EX_HBAR));
}
// Prefers the range of the axis itself and falls back to the range of the data while the axis
// range is still empty.
CScale AxisX(WKGDisplayBase* d) {
  CScale r = d->GetXAxisRange();
  return r.IsEmpty() ? d->m_rangeX : r;
}
CScale AxisY(WKGDisplayBase* d) {
  CScale r = d->GetYAxisRange();
  return r.IsEmpty() ? d->m_rangeY : r;
}
}  // namespace

// The 10 is the block size by which each CPtrList grows; the lists start out empty.
WKGCompoundDisplay::WKGCompoundDisplay() : m_bottom(10), m_top(10), m_left(10), m_right(10) {
  m_bTwoPass = 1;
  m_bOwnFrame = 1;
  // The four axes are added first because AxisAt finds them by their position in the part list.
  for (int i = 0; i < 4; ++i) {
    auto* axis = new WKGAxisManager;
    axis->SetTwoPass(0);
    AddComponent(axis);
  }
  m_bRedrawOnTop = 1;
  m_nTypeId = WKG_TYPE_COMPOUNDDISPLAY;
}

// Builds a chart with its display on the left axis, an index scale at the bottom and a decimal
// scale on the left. The right and top axes get no scale, ticks or grid. The result is a new heap
// object that nothing in here deletes.
WKGraphComponent* WKGCompoundDisplay::BuildDefault(unsigned graphType, unsigned axisType) {
  auto* c = new WKGCompoundDisplay;
  auto* display = new WKGraphDisplay;
  display->m_style.SetGraphType(graphType);
  display->m_style.SetAxisType(axisType);
  display->m_style.m_bChanged = 1;
  c->SetLeftDisplay(display);
  auto* index = new WKGIndexScale;
  index->SetLabelSide(0);
  index->SetStep(0);
  index->m_nAnchorKind = 2;
  c->SetBottomScale(index);
  auto* bottomTicks = new WKGTickMarks;
  bottomTicks->SetTickSide(0);
  c->SetBottomTickMarks(bottomTicks);
  c->SetBottomGridLines(new WKGGridLines);
  auto* value = new WKGDecimalScale;
  value->SetStep(0);
  value->SetLabelSide(0);
  c->SetLeftScale(value);
  auto* leftTicks = new WKGTickMarks;
  leftTicks->SetTickSide(1);
  c->SetLeftTickMarks(leftTicks);
  c->SetLeftGridLines(new WKGGridLines);
  return c;
}

WKGCompoundDisplay::~WKGCompoundDisplay() {
  // The scales hold the position lists: the parts go first.
  DeleteParts();
  FreePositions(m_bottom);
  FreePositions(m_top);
  FreePositions(m_left);
  FreePositions(m_right);
}

// Gives null when the list is too short or the part at that position is not an axis manager, so
// callers have to test the result.
WKGAxisManager* WKGCompoundDisplay::AxisAt(int n) {
  if (n >= m_parts.GetCount()) return nullptr;
  POSITION pos = m_parts.FindIndex(n);
  CObject* part = pos ? m_parts.GetAt(pos) : nullptr;
  return part && part->IsKindOf(RUNTIME_CLASS(WKGAxisManager)) ? static_cast<WKGAxisManager*>(part) : nullptr;
}

// Accepts a null axis, so the result of an axis getter can be passed straight in. A component that
// is not a display also gives null.
WKGDisplayBase* WKGCompoundDisplay::DisplayOf(WKGAxisManager* axis) {
  WKGraphComponent* d = axis ? axis->GetDisplay() : nullptr;
  return d && d->IsKindOf(RUNTIME_CLASS(WKGDisplayBase)) ? static_cast<WKGDisplayBase*>(d) : nullptr;
}

// Option bit 0x80 marks the rectangle as fixed. AfterMeasure then leaves it alone, and Layout puts
// the titles outside the label bounds instead.
void WKGCompoundDisplay::SetPlotRect(int left, int top, int right, int bottom, int fixed) {
  m_rcInner = RECT{left, top, right, bottom};
  if (fixed) m_style.m_nOptions |= 0x80u;
  else m_style.m_nOptions &= ~0x80u;
}

// Scale and tick marks get the same list, so both work with one set of positions. The list stays
// the property of this object.
void WKGCompoundDisplay::AttachPositionList(WKGAxisManager* axis, CPtrList* list) {
  if (!axis) return;
  if (WKGDecimalScale* s = axis->GetScale()) s->SetPositionList(list);
  if (WKGTickMarks* t = axis->GetTickMarks()) t->SetTickPositions(list);
}

// Replaces graph types that do not fit between straight axes before the base class draws. The
// change is written into the display's own style, so it lasts beyond this call.
void WKGCompoundDisplay::Draw(CDC* dc, CWnd* wnd) {
  for (WKGAxisManager* axis : {GetLeftAxis(), GetBottomAxis(), GetRightAxis(), GetTopAxis()}) {
    WKGDisplayBase* d = DisplayOf(axis);
    if (!d) continue;
    unsigned g = d->GraphType();
    // Isometric bars and areas become vertical bars with the isometric axis type 0x0B.
    if (g == 0x09 || g == 0x0a || g == 0x11) {
      d->SetGraphType(0x0f);
      d->SetAxisType(0x0b);
      d->m_style.m_bChanged = 1;
    } else if (g == 0x04 || g == 0x0d || g == 0x12 || g == 0x17 || g == 0x1a || g == 0x1b) {
      d->SetGraphType(0x03);
      d->SetAxisType(0x02);
      d->m_style.m_bChanged = 1;
    }
  }
  WKGCompoundComponent::Draw(dc, wnd);
}

// Hands the range, scope, steps and end points of one display to an axis. A null axis is ignored,
// but d must be valid.
void WKGCompoundDisplay::Configure(WKGAxisManager* axis, const CScale& range, POINT a, POINT b, WKGDisplayBase* d,
                                   bool primary) {
  if (!axis) return;
  axis->SetMaximum(range.m_dMax);
  axis->SetMinimum(range.m_dMin);
  WKGScope scope = d->GetScope();
  axis->SetScope(scope.firstIndex, scope.lastIndex, scope.firstGroup, scope.lastGroup);
  axis->SetIndexStep(d->GetIndexStep());
  axis->SetValuesPerItem(d->GetValuesPerItem());
  axis->SetAxisStart(a.x, a.y);
  axis->SetAxisEnd(b.x, b.y);
  auto copyTypes = [d](WKGraphComponent* part) {
    // The upper 16 bits come from the display and the lower 16 stay with the part: part 0x00010203
    // and display 0x00050607 give 0x00050203.
    part->m_style.m_nDataStyle = (part->m_style.m_nDataStyle & 0xFFFFu) | (d->m_style.m_nDataStyle & 0xFFFF0000u);
    part->m_style.m_bChanged = 1;
  };
  if (WKGGridLines* g = axis->GetGridLines()) copyTypes(g);
  // A mirrored axis stops here, so its data watcher keeps its own range instead of taking
  // converted values.
  if (!primary) return;
  if (WKGDataWatcher* w = axis->GetDataWatcher()) {
    copyTypes(w);
    w->m_rangeY = range;
  }
}

// Gives the opposite axis the same range in other units. A nonzero factor multiplies both ends;
// zero leaves the conversion to MapSecondaryX or MapSecondaryY.
void WKGCompoundDisplay::MirrorRange(WKGAxisManager* axis, const CScale& range, double factor, bool vertical, POINT a,
                                     POINT b, WKGDisplayBase* d) {
  CScale r;
  if (factor != 0.0) {
    // Both ends go through IncludeValue, so their order does not matter. A range of 0 to 10 with
    // factor -2 becomes -20 to 0.
    r.IncludeValue(range.m_dMin * factor);
    r.IncludeValue(range.m_dMax * factor);
  } else {
    r.IncludeValue(vertical ? MapSecondaryY(range.m_dMin) : MapSecondaryX(range.m_dMin));
    r.IncludeValue(vertical ? MapSecondaryY(range.m_dMax) : MapSecondaryX(range.m_dMax));
  }
  Configure(axis, r, a, b, d, false);
}

void WKGCompoundDisplay::Layout() {
  AttachBottomPositions(&m_bottom);
  AttachLeftPositions(&m_left);
  AttachTopPositions(&m_top);
  AttachRightPositions(&m_right);
  const RECT& p = m_rcInner;
  m_rcPlot = p;
  int L = p.left, T = p.top, R = p.right, B = p.bottom;
  int MY = T + (B - T) / 2, MX = L + (R - L) / 2;
  bool fixed = m_style.m_nOptions & 0x80u;
  struct Side {
    WKGAxisManager* axis;
    int quarter, x, y;
    unsigned anchor;
    bool vertical;
  };
  // An axis without a scale takes up no label space and counts as 0.
  auto bounds = [](WKGAxisManager* a, bool width) {
    WKGDecimalScale* s = a ? a->GetScale() : nullptr;
    if (!s) return 0;
    RECT b = s->GetLabelBounds();
    return (int)(width ? b.right - b.left : b.bottom - b.top);
  };
  Side sides[4] = {{GetLeftAxis(), 1, L, MY, 2, true},
                   {GetRightAxis(), 3, R, MY, 2, true},
                   {GetBottomAxis(), 0, MX, B, 6, false},
                   {GetTopAxis(), 0, MX, T, 2, false}};
  // With a fixed rectangle the labels lie outside it, so the titles move out by the label extent.
  // A left edge at 100 and labels 30 wide put the left title at 70.
  if (fixed) {
    sides[0] = {GetLeftAxis(), 1, L - bounds(GetLeftAxis(), true), MY, 6, true};
    sides[1] = {GetRightAxis(), 3, R + bounds(GetRightAxis(), true), MY, 6, true};
    sides[2] = {GetBottomAxis(), 0, MX, B + bounds(GetBottomAxis(), false), 2, false};
    sides[3] = {GetTopAxis(), 0, MX, T - bounds(GetTopAxis(), false), 6, false};
  }
  for (const Side& s : sides) {
    WKGraphLabel* title = s.axis ? s.axis->GetTitle() : nullptr;
    if (!title) continue;
    // In the other case only the coordinate along the side is updated, which keeps the title
    // centred on the plot and leaves its distance from the axis unchanged.
    if (fixed || !m_bDrawEnabled) {
      title->SetQuarterOrientation(s.quarter);
      title->SetPosition(s.x, s.y);
      title->m_nAnchorKind = s.anchor;
    } else if (s.vertical) {
      title->SetAnchorY(s.y);
    } else {
      title->SetAnchorX(s.x);
    }
  }
  // The depth of pseudo-3D displays.
  double d = (m_style.m_nOptions & 0x40000000u) ? WKGTruncCoord(std::min(1000.0, m_style.m_dDepth)) : 10;
  CDC* dc = ChartDC();
  int dx = WKGTruncCoord((dc ? GetPrintScaleX(dc) : 1.0) * d + 0.5),
      dy = WKGTruncCoord((dc ? GetPrintScaleY(dc) : 1.0) * d + 0.5);
  // With this flag the two ranges of a display trade places, so the horizontal axes show its y
  // range.
  bool exchange = m_style.m_nFlags & 0x20000000u;
  auto ax = [&](WKGDisplayBase* D) { return exchange ? AxisY(D) : AxisX(D); };
  auto ay = [&](WKGDisplayBase* D) { return exchange ? AxisX(D) : AxisY(D); };
  // While drawing is disabled the display is prepared here, since its ranges are read right
  // afterwards. With drawing enabled its present ranges are used.
  auto prepare = [&](WKGDisplayBase* D) {
    if (!m_bDrawEnabled) {
      D->SetXRangeAuto(0);
      D->SetYRangeAuto(0);
      D->m_bPrepared = 0;
      D->Prepare();
    }
  };
  WKGAxisManager *left = GetLeftAxis(), *right = GetRightAxis(), *bottom = GetBottomAxis(), *top = GetTopAxis();
  // Isometric plots leave room for the depth by shortening the axis lines. With T at 20 and dy 10,
  // the left line ends at 30, while the right one starts 10 above the bottom.
  auto lineL = [&](bool iso) { return std::pair<POINT, POINT>{{L, B}, {L, iso ? T + dy : T}}; };
  auto lineR = [&](bool iso) { return std::pair<POINT, POINT>{{R, iso ? B - dy : B}, {R, T}}; };
  auto lineB = [&](bool iso) { return std::pair<POINT, POINT>{{L, B}, {iso ? R - dx : R, B}}; };
  auto lineT = [&](bool iso) { return std::pair<POINT, POINT>{{iso ? L + dx : L, T}, {R, T}}; };
  auto vertical = [&](WKGAxisManager* a, WKGDisplayBase* D, bool iso) {
    auto ln = a == left ? lineL(iso) : lineR(iso);
    Configure(a, ay(D), ln.first, ln.second, D);
    WKGAxisManager* other = a == left ? right : left;
    // Side 1 means the secondary axis is on the right and 0 on the left, so this holds only when
    // the axis opposite to a is the secondary one. The horizontal case works alike, with 1 for the
    // top.
    if (m_bSecondaryY && m_nSecondaryYSide == (a == left ? 1 : 0)) {
      auto lo = other == left ? lineL(iso) : lineR(iso);
      MirrorRange(other, ay(D), m_dSecondaryYFactor, true, lo.first, lo.second, D);
    }
  };
  auto horizontal = [&](WKGAxisManager* a, WKGDisplayBase* D, bool iso) {
    auto ln = a == bottom ? lineB(iso) : lineT(iso);
    Configure(a, ax(D), ln.first, ln.second, D);
    WKGAxisManager* other = a == bottom ? top : bottom;
    if (m_bSecondaryX && m_nSecondaryXSide == (a == bottom ? 1 : 0)) {
      auto lo = other == bottom ? lineB(iso) : lineT(iso);
      MirrorRange(other, ax(D), m_dSecondaryXFactor, false, lo.first, lo.second, D);
    }
  };
  // With pairing, left goes with bottom and right with top; without it, left goes with top and
  // right with bottom. The displays are handled in the order left, right, bottom, top, and where
  // two of them set the same axis the later one wins.
  bool P = m_nPairing != 0;
  if (WKGDisplayBase* D = DisplayOf(left)) {
    prepare(D);
    bool iso = IsIso(D);
    vertical(left, D, iso);
    horizontal(P ? bottom : top, D, iso);
  }
  if (WKGDisplayBase* D = DisplayOf(right)) {
    prepare(D);
    bool iso = IsIso(D);
    vertical(right, D, iso);
    horizontal(P ? top : bottom, D, iso);
  }
  // Bottom and top isometric displays first set the left axis line; the
  // lowered form belongs to the axis types 0x0D and 0x15.
  auto isoLeftLine = [&](WKGDisplayBase* D) {
    if (!left) return;
    bool lowered = D->AxisType() == 0x0d || D->AxisType() == 0x15;
    left->SetAxisStart(L, lowered ? B - dy : B);
    left->SetAxisEnd(L, lowered ? T : T + dy);
  };
  if (WKGDisplayBase* D = DisplayOf(bottom)) {
    prepare(D);
    bool iso = IsIso(D);
    // This comes before the calls below, which may set the left axis again. The line lasts only if
    // they leave that axis alone.
    if (iso) isoLeftLine(D);
    horizontal(bottom, D, iso);
    vertical(P ? left : right, D, iso);
  }
  if (WKGDisplayBase* D = DisplayOf(top)) {
    prepare(D);
    bool iso = IsIso(D);
    if (iso) isoLeftLine(D);
    horizontal(top, D, iso);
    vertical(P ? right : left, D, iso);
  }
  // Runs after all ranges are set, so every display, grid and set of tick marks ends up with the
  // same rectangle.
  for (WKGAxisManager* a : {left, right, bottom, top}) {
    if (!a) continue;
    if (WKGDisplayBase* D = DisplayOf(a)) D->SetPlotRect(L, T, R, B, 1);
    if (WKGGridLines* g = a->GetGridLines()) {
      g->SetPlotRect(L, T, R, B);
      // Grid lines stand at right angles to their axis, so those of the bottom and top axes are
      // vertical.
      g->SetVertical(a == bottom || a == top);
    }
    if (WKGTickMarks* t = a->GetTickMarks()) t->SetPlotRect(L, T, R, B);
  }
}

void WKGCompoundDisplay::LayoutForDrawing() {
  Layout();
  for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
    auto* part = static_cast<WKGraphComponent*>(m_parts.GetNext(pos));
    // The list may hold other parts besides the axes, so the type is checked before the cast.
    if (part->IsCompound() && part->GetTypeId() == WKG_TYPE_AXISMANAGER)
      if (WKGDataWatcher* w = static_cast<WKGAxisManager*>(part)->GetDataWatcher())
        w->SetPlotRect(m_rcInner.left, m_rcInner.top, m_rcInner.right, m_rcInner.bottom);
  }
}

void WKGCompoundDisplay::AfterMeasure() {
  if (m_style.m_nOptions & 0x80u) return;
  RECT& p = m_rcInner;
  // Lay the scales out without painting, so that their label bounds are known.
  for (WKGAxisManager* a : {GetBottomAxis(), GetTopAxis(), GetLeftAxis(), GetRightAxis()}) {
    WKGDecimalScale* s = a ? a->GetScale() : nullptr;
    if (!s) continue;
    s->SetDrawContext(ChartDC(), m_pWnd);
    s->SetDrawPass(0);
    s->Draw(ChartDC(), m_pWnd);
  }
  int oL = 0, oR = 0;
  for (WKGAxisManager* a : {GetBottomAxis(), GetTopAxis()}) {
    WKGDecimalScale* s = a ? a->GetScale() : nullptr;
    if (!s) continue;
    RECT b = s->GetLabelBounds();
    // Empty label bounds say nothing about overhang and are skipped.
    if (b.right - b.left <= 0) continue;
    if (b.left < p.left) oL = std::max(oL, (int)(p.left - b.left));
    if (b.right > p.right) oR = std::max(oR, (int)(b.right - p.right));
  }
  // Labels of the horizontal axes that stick out share the margin with the vertical axis, so the
  // larger need counts, not the sum. An overhang of 12 beside a left axis 40 wide moves the edge
  // by 40.
  p.left += std::max(oL, GetLeftAxis() ? GetLeftAxis()->GetWidth() : 0);
  p.right -= std::max(oR, GetRightAxis() ? GetRightAxis()->GetWidth() : 0);
  p.bottom -= GetBottomAxis() ? GetBottomAxis()->GetHeight() : 0;
  p.top += GetTopAxis() ? GetTopAxis()->GetHeight() : 0;
  // If the margins use up more than the whole width, the edges meet in the middle instead of
  // crossing: left 120 and right 100 both become 110.
  if (p.left > p.right) p.left = p.right = (p.left + p.right) / 2;
  if (p.top > p.bottom) p.top = p.bottom = (p.top + p.bottom) / 2;
}

void WKGCompoundDisplay::Serialize(CArchive& ar) {
  // The constructor has already added four axes. They go before the stored parts are read, or the
  // loaded axes would not be the first four.
  if (!ar.IsStoring()) DeleteParts();
  WKGCompoundComponent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nSecondaryYSide << m_nSecondaryXSide << m_nPairing << m_bSecondaryX << m_bSecondaryY;
    ar << m_dSecondaryXFactor << m_dSecondaryYFactor;
  } else {
    // The order must match the writing branch exactly, as the archive holds bare values without
    // names.
    ar >> m_nSecondaryYSide >> m_nSecondaryXSide >> m_nPairing >> m_bSecondaryX >> m_bSecondaryY;
    ar >> m_dSecondaryXFactor >> m_dSecondaryYFactor;
    // The forwarders and the layout need the four axes by position: a stored
    // list with something else there is refused, a short one is completed.
    int n = 0;
    for (POSITION pos = m_parts.GetHeadPosition(); pos && n < 4; ++n)
      if (!m_parts.GetNext(pos)->IsKindOf(RUNTIME_CLASS(WKGAxisManager)))
        AfxThrowArchiveException(CArchiveException::badClass);
    while (m_parts.GetCount() < 4) {
      auto* axis = new WKGAxisManager;
      axis->SetTwoPass(0);
      AddComponent(axis);
    }
  }
}
