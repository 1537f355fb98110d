// Pie labels: one text per slice placed outside its rim (or inside the pie),
// and the pie radius chosen so that pie and labels fit the plot.
#include <chart/wkgdisplay.h>
#include <platform/cnumber.h>

#include <chart/wkgraph.h>
#include <chart/wkgscale.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// Lays out the labels in up to two passes over the slices. The first places the texts around a
// trial radius, measures the room that they and the pie leave in the plot and, unless the fit is
// close enough, corrects the radius for the second. Both passes add up the slice angles in the
// same order, and the accepted radius is left in m_dXExtent.
constexpr double kTurn = 6.2831852, kPi = 3.1415926;
// Indexed by bits 8 to 11 of an item's object style; scales the radius at which that slice's label
// stands, 1.2 for code 4.
const double kFactor[16] = {1.0, 1.1, 1.05, 1.1, 1.2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

}  // namespace

CString WKGraphDisplay::PieLabelText(int kind, double v, double pct, const CString& note) {
  // The format goes to a printf-style call with one double, so a user's format that fails the
  // check gives way to %g.
  CString fmt = !m_strXFormat.IsEmpty() && WKGIsSafeFloatFormat(m_strXFormat) ? m_strXFormat : CString("%g");
  char value[256];
  quilex::CSnprintf(value, sizeof value, fmt, v);
  CString text;
  switch (kind) {
    case 0: break;
    case 2: text = value; break;
    case 3: text.Format("%.2f%%", pct); break;
    case 5: text = note; break;
    case 6: text.Format("%s (%s)", (const char*)note, value); break;
    case 7: text.Format("%s=%s (%.2f%%)", (const char*)note, value, pct); break;
    case 8: text.Format("%s (%.2f%%)", (const char*)note, pct); break;
    default: text.Format("%s (%.2f%%)", value, pct); break;
  }
  return text;
}

void WKGraphDisplay::DrawPieLabels() {
  if (((m_style.m_nObjectStyle >> 4) & 0xF) == 0 || !m_pGraph || !HasDrawContext()) return;
  double total = m_pGraph->GetBlockSum(m_nFirstGroupUsed, m_nFirstIndexUsed, m_nLastGroupUsed, m_nLastIndexUsed);
  if (total == 0 || !std::isfinite(total)) return;
  unsigned opt = Options();
  double t = 0;
  if (opt & WKG_OPT_FIXED_LIMITS) {
    t = m_dXLower;
    // A negative limit is a percentage of the total: -5 with a total of 200 leaves slices up to 10
    // without a label. Below -100 it counts as no limit.
    if (t < 0) t = t < -100 ? 0 : -t * total / 100;
  }
  if (!m_pLabelBlock) SetLabelBlock(new WKGraphLabelBlock);
  WKGraphLabelBlock* block = m_pLabelBlock;
  block->SetGraph(m_pGraph);
  block->SetDrawContext(m_pDC, m_pWnd);
  block->SetAvoidOverlap(0);
  if (opt & WKG_OPT_PUSH_H) {
    WKGraphStyle* st = block->GetEffectiveStyle();
    st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF0u) | 0xA0u;
    block->SetAvoidOverlap(1);
  }
  block->SetFontStyle(m_nFontStyle);
  block->SetFaceName(GetFaceName());
  block->SetFontSize((double)GetFontSize());
  block->m_nJustification = m_nJustification;
  block->SetTextColor(GetTextColor());
  bool inside = m_style.m_nFlags & 0x02000000u;
  const RECT& p = m_rcPlot;
  double r = std::min(p.right - p.left, p.bottom - p.top) * (inside ? 0.9 : 0.6) * 0.5;
  // With factor 1, inside labels stand at 0.45 of the starting radius; outside ones clear the rim
  // by a gap that grows with the mark size.
  double off = inside ? r * -0.55 : GetMarkSize() * 5 * 0.25 + 3;
  bool iso = GraphType() == WKG_GT_ISO_PIE;
  for (int pass = 0; pass < 2; ++pass) {
    double ry = r, dz = 0;
    if (iso) {
      double phi = m_style.m_dViewAngle / 180 * kPi;
      // Tilting flattens the circle: at 30 degrees and radius 60, ry is 30, the default depth 15
      // and dz about 13. The centre then moves up by half of dz to balance the side wall.
      ry = std::sin(phi) * r;
      double h = (opt & WKG_OPT_SIZES_SET) ? std::min(m_style.m_dDepth, 10000.0) : ry * 0.5;
      dz = std::cos(phi) * h;
    }
    int cx = (p.right - p.left) / 2 + p.left, cy = T((p.bottom - p.top) / 2 - dz * 0.5 + p.top);
    RECT pie{T(cx - r), T(cy - ry), T(cx + r + 1), T(cy + ry + dz + 1)};
    if (inside) {
      block->SetReservedArea(nullptr);
    } else {
      auto* region = new CRgn;
      region->CreateEllipticRgn(pie.left, pie.top, pie.right, pie.bottom);
      block->SetReservedArea(region);
    }
    double maxFactor = 1.0, c = 0;
    int n = 0;
    for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
      int count = ClampedCount(g);
      for (int i = m_nFirstIndexUsed; i < m_nFirstIndexUsed + count; ++i) {
        WKGraphData* item = m_pGraph->GetDataItem(i, g);
        if (!item || item->IsNull()) continue;
        double v = item->GetValue(0);
        if (!std::isfinite(v)) continue;
        double s = kTurn / total * v;
        double f = kFactor[(item->GetStyle()->m_nObjectStyle >> 8) & 0xF];
        maxFactor = std::max(maxFactor, f);
        // A slice at or below the limit gets no label but still advances the angle, or later
        // labels would drift off their slices.
        if (v > t) {
          CString note;
          m_pGraph->GetDataAnnotation(&note, g, i, 1);
          int kind = (item->GetStyle()->m_nObjectStyle >> 4) & 0xF;
          block->SetLabelText(PieLabelText(kind, v, v * (100 / total), note), n, 1);
          WKGraphLabel* l = block->GetLabel(n);
          ++n;
          double a = c + s * 0.5;
          int y = T(std::sin(a) * (f * ry + off) + cy);
          int x = T(std::cos(a) * (f * r + off) + cx);
          if (iso && y > cy) y += T(dz);
          if (l) {
            l->SetPosition(x, y);
            double deg = a * 180 / kPi, e = DegreesInOneTurn(deg + 22.5);
            // The added half sector centres each anchor on a multiple of 45 degrees: straight
            // down, 90 becomes 112.5 and gives 2, the middle of the label's top edge.
            l->m_nAnchorKind = (unsigned)T(e / 45) & 7;
            l->SetTextDirection(deg);
            l->SetFontStyle(m_nFontStyle);
            l->SetFaceName(GetFaceName());
            l->SetFontSize((double)GetFontSize());
            l->m_nJustification = m_nJustification;
            l->SetTextColor(GetTextColor());
          }
        }
        c += s;
      }
    }
    while (block->GetLabelCount() > n) block->RemoveLastLabel();
    if (pass == 1) {
      if (!inside) {
        block->SetDrawPass(1);
        block->Draw(m_pDC, m_pWnd);
      }
      m_dXExtent = r;
      return;
    }
    block->SetDrawPass(0);
    block->Draw(m_pDC, m_pWnd);
    RECT b = block->GetLabelBounds();
    // With no label bounds, the pie alone decides the margin.
    if (b.right <= b.left || b.bottom <= b.top) b = pie;
    int m = std::min({(int)std::min(b.left, pie.left) - (int)p.left, (int)p.right - (int)std::max(b.right, pie.right),
                      (int)std::min(b.top, pie.top) - (int)p.top, (int)p.bottom - (int)std::max(b.bottom, pie.bottom)});
    // m is the smallest gap to a plot edge, negative when something sticks out. A label moves by
    // its factor for each pixel of radius, so the largest factor divides the gap: 13 pixels and
    // 1.2 allow 10 more.
    double step = (m - 1) / maxFactor;
    if (m >= 0 && GetMarkSize() >= step) {
      if (!inside) {
        block->SetDrawPass(1);
        block->Draw(m_pDC, m_pWnd);
      }
      m_dXExtent = r;
      return;
    }
    r = std::max(1.0, r + step);
  }
}
