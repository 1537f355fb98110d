// The cells without an editor window as the user works them: a push button
// held down (it becomes the current cell), and a radio-button cell as the
// current cell, beside a check box.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxbitmap.h>
#include <grid/gxcheck.h>
#include <grid/gxradio.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

using ActiveCellsPictureTest = GridTest;

TEST_F(ActiveCellsPictureTest, AHeldButtonAndTheCurrentRadioCell) {
  CGXGridWnd* g = MakeGrid(3, 3, 420, 110);
  g->SetColWidth(1, 3, 105);
  g->SetRowHeight(1, 1, 50);
  g->SetFocus();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_PUSHBTN).SetChoiceList("Start"));
  g->SetStyleRange(
      CGXCellRange(1, 2),
      &CGXStyle().SetControlId(GX_IDS_CTRL_RADIOBTN3D).SetChoiceList("Spikes\nBursts\nEvents").SetValue("1"));
  g->SetStyleRange(CGXCellRange(1, 3),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D).SetChoiceList("Spikes").SetValue("1"));
  // the button is pressed and held: drawn sunken until the release
  CRect b = g->CalcCellRect(1, 1);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/button_held.png"));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
  // the radio cell as the current cell, inside the current-cell frame
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/radio_current.png"));
  // the frame runs unbroken along the inside of the cell's edges: no button
  // lies under it
  const CRect in = g->SubtractBorders(g->CalcCellRect(1, 2), g->LookupStyleRowCol(1, 2));
  CClientDC dc(g);
  const COLORREF frame = dc.GetPixel(in.left, in.top) & 0xFFFFFF;
  int breaks = 0;
  for (int x = in.left; x < in.right; ++x) breaks += (dc.GetPixel(x, in.top) & 0xFFFFFF) != frame;
  for (int y = in.top; y < in.bottom; ++y) breaks += (dc.GetPixel(in.left, y) & 0xFFFFFF) != frame;
  EXPECT_EQ(breaks, 0);
}

}  // namespace
