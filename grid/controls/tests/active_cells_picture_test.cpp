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
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControl(GX_IDS_CTRL_PUSHBTN).SetChoiceList("Start"));
  g->SetStyleRange(
      CGXCellRange(1, 2),
      &CGXStyle().SetControl(GX_IDS_CTRL_RADIOBTN3D).SetChoiceList("Spikes\nBursts\nEvents").SetValue("1"));
  g->SetStyleRange(CGXCellRange(1, 3),
                   &CGXStyle().SetControl(GX_IDS_CTRL_CHECKBOX3D).SetChoiceList("Spikes").SetValue("1"));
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
}

}  // namespace
