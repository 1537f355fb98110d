// Labels of isometric axes: the value scale on the front edge, the group
// names along the front and the index names along the depth of the floor.
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

// Copies the display's scope, graph, context and text look into one label object. DrawIsoLabels
// runs all three of its label objects through here before it sets what is particular to each.
void WKGraphDisplay::PrepareLabelObject(WKGraphLabel* l) {
  // Without this flag the scope is -1 throughout, so no index or group limits are handed on.
  if (m_style.m_nFlags & 0x08000000u) l->SetScope(m_nFirstIndex, m_nLastIndex, m_nFirstGroup, m_nLastGroup);
  else l->SetScope(-1, -1, -1, -1);
  l->SetGraph(m_pGraph);
  l->SetDrawContext(m_pDC, m_pWnd);
  l->SetFontSize(GetFontSize());
  l->SetFaceName(GetFaceName());
  l->SetTextColor(GetTextColor());
  l->SetFontStyle(m_nFontStyle);
}

// Works in two passes over the same steps: the bounds of the labels laid out in pass 0 shrink
// m_rcPlot, and pass 1 lays them out again in the smaller plot. With WKG_OPT_PLOT_FIXED the plot
// keeps its size.
void WKGraphDisplay::DrawIsoLabels() {
  // Both counts are divisors further down, so zero must not get past here. The negated comparison
  // also turns away a range that is NaN.
  if (m_nGroupCount <= 0 || m_nIndexCount <= 0 || !(m_rangeY.GetRange() > kEps) || !HasDrawContext()) return;
  if (((m_style.m_nObjectStyle >> 4) & 0xF) == 0) return;
  unsigned opt = Options();
  bool se = AxisType() == 0x04 || AxisType() == 0x06;
  bool fixed = opt & WKG_OPT_PLOT_FIXED;
  // The display's font is the chart context's font while its labels draw.
  struct FontKept {
    CDC* dc;
    HGDIOBJ old;
    // Puts the old font back on each way out, a rethrown exception included; old stays null when
    // no font was selected.
    ~FontKept() {
      if (dc && old) WKGSelect(dc, old);
    }
  } font{m_pGraph && m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC, nullptr};
  if (font.dc && m_font.GetSafeHandle()) font.old = WKGSelect(font.dc, &m_font);
  if (!m_pYScale) SetYScale((opt & WKG_OPT_LOG) ? new WKGLogScale : new WKGDecimalScale);
  if (!m_pGroupBlock) m_pGroupBlock = new WKGraphLabelBlock;
  if (!m_pLabelBlock) SetLabelBlock(new WKGraphLabelBlock);
  WKGDecimalScale* val = m_pYScale;
  WKGraphLabelBlock *groups = m_pGroupBlock, *indices = m_pLabelBlock;
  for (WKGraphLabel* l :
       {static_cast<WKGraphLabel*>(val), static_cast<WKGraphLabel*>(groups), static_cast<WKGraphLabel*>(indices)})
    PrepareLabelObject(l);
  int G = m_nGroupCount, N = m_nIndexCount;
  // Group names ordered as the renderers draw the groups.
  std::vector<std::pair<double, int>> order;
  // Holds offsets from m_nFirstGroupUsed, where MakeIsoFrame holds whole group numbers.
  for (int i = 0; i < G; ++i)
    order.push_back({m_pGraph->GetRangeAverage(m_nFirstIndexUsed, m_nLastIndexUsed, m_nFirstGroupUsed + i), i});
  // Must match the sort in MakeIsoFrame, or names end up under other groups' bars. Averages 3, 8,
  // 8 give offsets 1, 2, 0: the sort is stable, so equal groups keep their order.
  if (!(opt & WKG_OPT_KEEP_ORDER))
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  try {
    for (int pass = 0; pass < 2; ++pass) {
      RECT bk;
      // Computed afresh because pass 0 moves the plot's edges. Within a pass bk, rw and rh stay as
      // they were at its start, while p, a reference, follows each change.
      const int r0 = GetIsoDepth(&bk);
      PlaceIsoBack(&bk, r0);
      RECT& p = m_rcPlot;
      int rw = bk.right - bk.left, rh = bk.bottom - bk.top;
      // Drawing releases a label's context: each pass gives it again.
      for (WKGraphLabel* l :
           {static_cast<WKGraphLabel*>(val), static_cast<WKGraphLabel*>(groups), static_cast<WKGraphLabel*>(indices)})
        l->SetDrawContext(m_pDC, m_pWnd);
      val->SetDrawPass(pass);
      // Isometric axes carry no labels for negative data.
      if (m_rangeY.m_dMin < 0) ThrowGraphException(17);
      if (!(opt & WKG_OPT_NO_VALUE_LABELS)) {
        val->SetMinimum(m_rangeY.m_dMin);
        val->SetMaximum(m_rangeY.m_dMax);
        val->SetStep(m_dYTickStep);
        if (!m_strYFormat.IsEmpty()) val->SetFormat(m_strYFormat);
        val->SetRecordPositions(1);
        // DrawIsoAxes takes its Y ticks and grid lines from this list, as it takes the X and depth
        // grids from m_xTicks and m_depthTicks.
        val->SetPositionList(&m_yTicks);
        val->SetAscending();
        val->SetStartPoint(se ? p.right : p.left, p.bottom);
        // The scale is as high as the back wall, not the whole plot, since the floor's slope takes
        // up the rest.
        val->SetEndPoint(se ? p.right : p.left, p.bottom - rh);
        val->SetLabelSide(se ? 1 : 0);
        val->m_dMarginX = GetMarkSize() * 5 * 0.25;
        val->GenerateLabels();
        int gap = T(val->GetMarginX());
        val->Draw(m_pDC, m_pWnd);
        RECT b = val->GetLabelBounds();
        if (pass == 0 && !fixed && b.right > b.left && b.bottom > b.top) {
          int W = p.right - p.left, H = p.bottom - p.top;
          // The r0 pixels beside the figure already hold part of the labels, so only the excess
          // moves the edge: width 40, r0 15 and gap 5 move it by 30. An excess as wide as the plot
          // is ignored, as it would leave nothing.
          int n = b.right - b.left - r0 + gap;
          if (n > 0 && n < W) {
            if (se) p.right -= n;
            else p.left += n;
          }
          if (p.top - b.top > 0 && p.top - b.top < H) p.top += p.top - b.top;
        }
      }
      if (!(opt & WKG_OPT_NO_GROUP_LABELS)) {
        groups->SetDrawPass(pass);
        // Sorted groups can change places whenever the data does, so their names are set each
        // time; in kept order only a dirty chart needs it.
        if (m_bDirty || !(opt & WKG_OPT_KEEP_ORDER)) {
          for (int k = 0; k < G; ++k) {
            CString name;
            m_pGraph->GetGroupAnnotation(&name, m_nFirstGroupUsed + order[k].second, 1);
            groups->SetLabelText(name, k, GetChartAnnotationCode());
          }
          while (groups->GetLabelCount() > G) groups->RemoveLastLabel();
        }
        groups->SetRecordPositions(1);
        groups->SetPositionList(&m_xTicks);
        groups->SetAvoidOverlap(1);
        groups->SetAllDirections(0, 1);
        // Half a group's share, which centres each name: rw 200 and 4 groups give 25, so the names
        // stand at 25, 75, 125 and 175 from the edge.
        int hw = rw / G / 2, y = p.bottom + 5;
        if (se) {
          groups->SetAllAnchorKinds(4);
          groups->SetAllOrientations(90);
          // Runs from right to left, because the mirrored family places its first group at the
          // right.
          groups->SpreadLabels(p.right - hw, y, p.right - rw + hw, y);
        } else {
          groups->SetAllAnchorKinds(0);
          groups->SetAllOrientations(270);
          groups->SpreadLabels(p.left + hw, y, p.left + rw - hw, y);
        }
        groups->Draw(m_pDC, m_pWnd);
        RECT b = groups->GetLabelBounds();
        if (pass == 0 && !fixed && b.bottom - b.top < p.bottom - p.top) p.bottom -= b.bottom - b.top;
      }
      if (!(opt & WKG_OPT_NO_CATEGORY_LABELS)) {
        indices->SetDrawPass(pass);
        if (m_bDirty || indices->GetLabelCount() != N) {
          for (int c = 0; c < N; ++c) {
            // The first used group alone supplies the index names; an index without an item there
            // gets an empty one.
            WKGraphData* item = m_pGraph->GetDataItem(m_nFirstIndexUsed + c, m_nFirstGroupUsed);
            indices->SetLabelText(item ? (const char*)item->GetAnnotationText(GetChartAnnotationCode()) : "", c,
                                  GetChartAnnotationCode());
          }
          while (indices->GetLabelCount() > N) indices->RemoveLastLabel();
        }
        indices->SetRecordPositions(1);
        indices->SetPositionList(&m_depthTicks);
        indices->SetAvoidOverlap(1);
        indices->SetAllDirections(1, 0);
        unsigned g = GraphType();
        bool area = g == WKG_GT_ISO_AREA || g == WKG_GT_RIBBON;
        // Area points lie on the step borders, from the back edge to the front one, so they need
        // no inset. Bars fill a step and are named at its middle: a floor 120 high with 4 indices
        // gives 15.
        int hy = area ? 0 : (p.bottom - bk.bottom) / N / 2;
        int hx = area ? 0 : (se ? (p.right - bk.right) : (bk.left - p.left)) / N / 2;
        if (se) {
          indices->SetAllAnchorKinds(3);
          // The 10 pixels keep the names off the floor's edge. DrawIsoAxes takes the same 10 off
          // again when it draws the depth grid, so both must change together.
          indices->SpreadLabels(p.left + hx + r0 - 10, bk.bottom + hy, p.right - rw - hx - r0 - 10, p.bottom - hy);
        } else {
          indices->SetAllAnchorKinds(1);
          indices->SpreadLabels(p.right - hx - r0 + 10, bk.bottom + hy, p.left + rw + hx + r0 + 10, p.bottom - hy);
        }
        indices->Draw(m_pDC, m_pWnd);
        RECT b = indices->GetLabelBounds();
        if (pass == 0 && !fixed && b.right > b.left) {
          int W = p.right - p.left, H = p.bottom - p.top;
          if (se) {
            // Only the part hanging over the edge is taken from the plot: labels starting at 90
            // with the plot at 100 move its left edge to 110.
            if (p.left - b.left > 0 && p.left - b.left < W) p.left += p.left - b.left;
          } else if (b.right - p.right > 0 && b.right - p.right < W) {
            p.right -= b.right - p.right;
          }
          if (b.bottom - p.bottom > 0 && b.bottom - p.bottom < H) p.bottom -= b.bottom - p.bottom;
        }
      }
    }
  } catch (WKGraphException* e) {
    // Code 17 is the throw for negative data above and just ends the labelling. Other exceptions
    // travel on undeleted, for whoever catches them to free.
    if (e->m_nCode != 17) throw;
    e->Delete();
  }
}
