#include <chart/wkgtextpanel.h>

#include <cmath>

#include "chart_test_util.h"

namespace {
WKGTextPanel* Panel(WKGraph& chart, RECT r) {
  auto* p = new WKGTextPanel;
  p->SetRect(r);
  p->SetBodyText(1, "Body text of the panel that needs some room");
  p->SetTitleText(1, "Title");
  p->m_style.m_nComponentStyle = 0x107;
  p->GetTitleStyle()->m_nComponentStyle = 0x100;
  p->GetTitleStyle()->m_crFill = RGB(200, 220, 255);
  chart.AddComponent(p);
  return p;
}
}  // namespace

TEST(ChartTextPanel, GrowsToItsTextAndStaysInsideTheChart) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  WKGTextPanel* p = Panel(chart, RECT{330, 50, 380, 80});
  p->SetBodyStyleBits(WKG_FONT_NOWRAP);  // one line: the panel grows in width
  canvas.Draw(chart);
  RECT drawn = p->GetLayoutRect().GetDeviceRect();
  EXPECT_EQ(drawn.right, 400);  // shifted left to meet the chart's right edge
  EXPECT_GT(drawn.right - drawn.left, 50);
  EXPECT_EQ(p->GetRect()->m_dLeft, 330.0);  // the stored rectangle is unchanged
  RECT title = p->GetTitleRect(), body = p->GetBodyRect();
  EXPECT_LE(title.bottom, body.top + 1);  // title strip above the body
  EXPECT_EQ(canvas.At(title.left + 2, title.top + 2), RGB(200, 220, 255));
}

TEST(ChartTextPanel, TitleSidesAndNoTitle) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  WKGTextPanel* left = Panel(chart, RECT{20, 20, 200, 120});
  left->SetTitlePosition(1);
  WKGTextPanel* right = Panel(chart, RECT{220, 20, 390, 140});
  right->SetTitlePosition(2);
  right->SetTitleStyleBits(WKG_FONT_AUTOSIZE);
  WKGTextPanel* bottom = Panel(chart, RECT{220, 170, 390, 280});
  bottom->SetTitlePosition(3);
  bottom->SetBodyJustification(2);
  WKGTextPanel* none = Panel(chart, RECT{20, 150, 200, 250});
  none->SetShowTitle(0);
  canvas.Draw(chart);
  EXPECT_EQ(left->m_nTitleEscapement, 900);
  EXPECT_LE(left->GetTitleRect().right, left->GetBodyRect().left + 1);  // strip on the left
  RECT t = none->GetTitleRect();
  EXPECT_TRUE(t.left == 0 && t.right == 0 && t.top == 0 && t.bottom == 0);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "textpanel_96dpi", 8, 40));
}

// Margins no page has (a damaged archive's, or a program's 1e300) in every
// unit, with the title on every side: the panel is laid out and drawn, and
// a stored one loads with margins it can lay out.
TEST(ChartTextPanel, MarginsOfAnySizeAreLaidOut) {
  for (int unit : {0, 1, 2, 3})
    for (int side : {0, 1, 2, 3})
      for (double margin : {1e300, -1e300, 9e223}) {
        ChartCanvas canvas(400, 300);
        WKGraph chart;
        WKGTextPanel* p = Panel(chart, RECT{20, 20, 200, 120});
        p->SetTitlePosition(side);
        p->SetBodyResize(1);
        p->m_rect.SetMeasurement(unit);
        p->m_dMarginX = p->m_dMarginY = p->m_dMarkSize = margin;
        canvas.Draw(chart);
        WKGTextPanel back;
        Load(back, Store(*p));
        EXPECT_LE(std::fabs(back.m_dMarginX), 1e6) << unit << " " << side << " " << margin;
      }
}

TEST(ChartTextPanel, ArchiveAndTemplateKeepBothFonts) {
  WKGTextPanel p;
  p.SetBodyFace("Courier");
  p.SetBodySize(12);
  p.SetTitleFace("Arial");
  p.SetTitleSize(9);
  p.SetTitleStyleBits(WKG_FONT_BOLD);
  p.SetTitlePosition(2);
  p.SetBodyText(3, "three");
  Bytes bytes = Store(p);
  WKGTextPanel back;
  Load(back, bytes);
  EXPECT_EQ(back.GetTitlePosition(), 2);
  EXPECT_EQ(back.GetBodyText(3), "three");
  EXPECT_EQ(back.GetTitleStyleBits(), (unsigned)WKG_FONT_BOLD);
  EXPECT_EQ(Store(back), bytes);

  WKGraph chart;
  auto* copy = new WKGTextPanel;
  Load(*copy, bytes);
  chart.AddComponent(copy);
  CString text = chart.SaveTemplateText();
  WKGraph again;
  again.LoadTemplateText(text, (size_t)text.GetLength());
  auto* read = static_cast<WKGTextPanel*>(again.FindComponent(0, WKG_TYPE_TEXTPANEL));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetBodyFace(), "Courier");
  EXPECT_EQ(read->GetTitleSize(), 9);  // the second font record is read too
  EXPECT_EQ(again.SaveTemplateText(), text);
}

// The layout rectangle of a panel whose body resizes is the grown one; the
// automatic body size fits the body text to the panel (a larger panel, a
// larger font) and is 10 pixels without a drawing context.
TEST(ChartTextPanel, LayoutRectangleAndAutomaticBodySize) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  WKGTextPanel* p = Panel(chart, RECT{20, 20, 60, 50});
  p->SetBodyStyleBits(WKG_FONT_NOWRAP);
  RECT grown = p->GetLayoutRect(&canvas.dc, nullptr).GetDeviceRect();
  EXPECT_EQ(grown.left, 20);
  EXPECT_GT(grown.right - grown.left, 100);
  EXPECT_EQ(p->GetRect()->m_dRight, 60.0);
  p->SetBodyResize(0);
  RECT kept = p->GetLayoutRect(&canvas.dc, nullptr).GetDeviceRect();
  EXPECT_EQ(kept.right, 60);

  EXPECT_EQ(p->CalcAutoFontSize(), -10);
  auto fitted = [&](RECT r) {
    WKGTextPanel* q = Panel(chart, r);
    q->SetBodyText(1, "Fit");
    q->SetBodyResize(0);
    q->SetBodyStyleBits(WKG_FONT_AUTOSIZE);
    canvas.Draw(chart);
    q->SetDrawContext(&canvas.dc, nullptr);
    q->m_rcPanel = q->GetRect()->CalcDeviceRect(&canvas.dc, nullptr);
    int s = q->CalcAutoFontSize();
    q->ReleaseDrawContext();
    return s;
  };
  int small = fitted(RECT{20, 100, 120, 140}), large = fitted(RECT{150, 100, 390, 290});
  EXPECT_LT(small, -3);
  EXPECT_LT(large, small);
  // A panel far larger than the 400 x 300 chart: the body's size stops at
  // the chart's larger side.
  int huge = fitted(RECT{0, 0, 20000, 20000});
  EXPECT_GE(huge, -400);
  EXPECT_LT(huge, large);
}
