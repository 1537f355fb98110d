// The current cell's frame: shown always, never or only while the grid
// window is active as the parameter object says, and of the kind the
// properties' current-cell-frame property chooses.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxparam.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kInterior = RGB(255, 255, 0);
constexpr COLORREF kInverted = RGB(0, 0, 255);  // the interior inverted
constexpr COLORREF kBlack = RGB(0, 0, 0);

class CellFrameTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(4, 5, 380, 150);
    g->SetColWidth(1, 5, 60);
    g->SetRowHeight(1, 4, 24);
    g->SetStyleRange(CGXCellRange(1, 1, 4, 5), &CGXStyle().SetInteriorColor(kInterior));
    g->SetFocus();
    return g;
  }
  // the rectangle the frame is drawn in: the cell less its borders
  static CRect Inner(CGXGridWnd* g, DWORD r, DWORD c) {
    return g->SubtractBorders(g->CalcCellRect(r, c), g->LookupStyleRowCol(r, c));
  }
  // the colours of the cell's left edge, at 0, 1 and 2 pixels in, half-way down
  static std::vector<COLORREF> LeftEdge(CGXGridWnd* g, DWORD r, DWORD c) {
    CClientDC dc(g);
    const CRect in = Inner(g, r, c);
    const int y = in.CenterPoint().y;
    return {dc.GetPixel(in.left, y) & 0xFFFFFF, dc.GetPixel(in.left + 1, y) & 0xFFFFFF,
            dc.GetPixel(in.left + 2, y) & 0xFFFFFF};
  }
  static void ChooseFrame(CGXGridWnd* g, const CString& value) {
    CGXProperties* props = g->GetParam()->GetProperties();
    CGXStyle s = props->GetUserProperty(GX_IDS_UP_DEFAULT);
    s.SetValue(value);
    props->SetUserProperty(GX_IDS_UP_DEFAULT, s);
  }
};

TEST_F(CellFrameTest, TheFrameShowsAsItsVisibilityAndTheWindowsActivationSay) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  struct Case {
    WORD visibility;
    bool active, framed;
  } const cases[] = {
      {GX_CELLFRAME_ALWAYS, true, true},
      {GX_CELLFRAME_ALWAYS, false, true},
      {GX_CELLFRAME_NEVER, true, false},
      {GX_CELLFRAME_NEVER, false, false},
      {GX_CELLFRAME_WHENACTIVE, true, true},
      {GX_CELLFRAME_WHENACTIVE, false, false},
      {7, true, false},  // an unknown value: never
  };
  for (const Case& c : cases) {
    g->GetParam()->m_wCurrentCellFrameVisibility = c.visibility;
    if (c.active) g->SendMessage(WM_SETFOCUS, (WPARAM)other.m_hWnd);
    else g->SendMessage(WM_KILLFOCUS, (WPARAM)other.m_hWnd);
    ASSERT_EQ(g->IsGridActive(), c.active);
    g->Redraw(GX_UPDATENOW);
    EXPECT_EQ(LeftEdge(g, 2, 2)[0], c.framed ? kInverted : kInterior)
        << "visibility " << c.visibility << (c.active ? ", active" : ", inactive");
  }
  // the spreadsheet-style current cell has no frame of its own
  g->GetParam()->m_wCurrentCellFrameVisibility = GX_CELLFRAME_ALWAYS;
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(LeftEdge(g, 2, 2)[0], kInterior);
  // kept in editing mode, a cell edited in a window of its own shows none;
  // a static cell keeps its frame
  g->GetParam()->m_bExcelLikeCurrentCell = FALSE;
  g->GetParam()->m_wCurrentCellSetting = GX_CURRENTCELL_KEEPEDITING;
  g->Redraw(GX_UPDATENOW);
  ASSERT_NE(g->GetCurrentCellControl()->GetWndPtr(), nullptr);
  EXPECT_EQ(LeftEdge(g, 2, 2)[0], kInterior);
  g->SetStyleRange(CGXCellRange(3, 3), CGXStyle().SetControlId(GX_IDS_CTRL_STATIC));
  ASSERT_TRUE(g->SetCurrentCell(3, 3));
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(LeftEdge(g, 3, 3)[0], kInverted);
  other.DestroyWindow();
}

TEST_F(CellFrameTest, EachChoiceOfTheFramePropertyDrawsItsKind) {
  CGXGridWnd* g = Grid();
  CGXProperties* props = g->GetParam()->GetProperties();
  props->AddDefaultUserProperties();
  ASSERT_FALSE(props->m_sChoice[4].IsEmpty()) << "the library's texts name the choices";
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  struct Case {
    CString value;
    std::vector<COLORREF> edge;  // 0, 1 and 2 pixels in from the left
  } const cases[] = {
      {props->m_sChoice[0], {kInverted, kInterior, kInterior}},  // the default choice
      {props->m_sChoice[1], {kInverted, kInverted, kInterior}},
      {props->m_sChoice[2], {kBlack, kInterior, kInterior}},
      {props->m_sChoice[3], {kBlack, kBlack, kInterior}},
      {props->m_sChoice[4], {kInterior, kInterior, kInterior}},
      {"no such choice", {kInverted, kInterior, kInterior}},
      {"", {kInverted, kInterior, kInterior}},
  };
  for (const Case& c : cases) {
    ChooseFrame(g, c.value);
    g->Redraw(GX_UPDATENOW);
    EXPECT_EQ(LeftEdge(g, 2, 2), c.edge) << "\"" << (LPCTSTR)c.value << "\"";
  }
  // with the choice texts missing from the resources an empty value is no
  // choice: the default frame
  for (CString& text : props->m_sChoice) text.Empty();
  ChooseFrame(g, "");
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(LeftEdge(g, 2, 2), (std::vector<COLORREF>{kInverted, kInterior, kInterior}));
}

// The five kinds side by side in row 2 (the current cell is row 4's first).
TEST_F(CellFrameTest, PictureOfTheFiveFrameKinds) {
  CGXGridWnd* g = Grid();
  CGXProperties* props = g->GetParam()->GetProperties();
  props->AddDefaultUserProperties();
  const char* labels[] = {"inv. 1", "inv. 2", "black 1", "black 2", "none"};
  for (DWORD c = 1; c <= 5; ++c) g->SetValueRange(CGXCellRange(2, c), labels[c - 1]);
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  ChooseFrame(g, props->m_sChoice[4]);
  g->Redraw(GX_UPDATENOW);
  CClientDC dc(g);
  for (DWORD c = 1; c <= 5; ++c) {
    ChooseFrame(g, props->m_sChoice[c - 1]);
    g->GetControl(2, c)->DrawCurrentCellFrame(&dc, Inner(g, 2, c));
  }
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/cell_frames.png"));
}

}  // namespace
