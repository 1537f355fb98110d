// The edit cells with buttons and masks: spin steps within bounds and
// repeats while held, the hot spot tells the grid, passwords stay hidden.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxeditvar.h>
#include <platform/clock.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

TEST(SpinStep, BoundsWrapAndOverflow) {
  struct Case {
    // An empty lo or hi means that bound is absent, and wrap counts as on only when it starts with
    // '1'. With no minimum, stepping up from 3 at a maximum of 3 has nowhere to wrap to and stays
    // at 3, although wrap is set.
    const char *lo, *hi, *wrap, *text;
    bool up;
    long expected;
  } cases[] = {
      {"1", "3", "1", "3", true, 1},
      {"1", "3", "1", "1", false, 3},
      {"1", "3", "0", "3", true, 3},
      {"", "3", "1", "3", true, 3},
      {"", "", "", "abc", true, 1},
      {"", "", "", "99999999999", true, 2147483647},
      {"", "", "", "-99999999999", false, -2147483647 - 1},
      {"5", "2", "1", "9", true, 10},  // a minimum above the maximum: the minimum alone holds
      {"5", "2", "1", "3", false, 5},
      {"0", "10", "0", "-4", true, 0},
  };
  for (const Case& c : cases) {
    CGXSpinEdit spin(nullptr, GX_IDS_CTRL_SPINEDIT);
    // The flags come from whether the strings are empty, because the parsed number alone could not
    // tell a missing bound from a real one.
    spin.m_bHasMin = *c.lo != 0;
    spin.m_bHasMax = *c.hi != 0;
    spin.m_nMin = CGXSpinEdit::ParseLong(c.lo);
    spin.m_nMax = CGXSpinEdit::ParseLong(c.hi);
    spin.m_bWrap = *c.wrap == '1';
    // StepValue takes text, so parsing and stepping are checked together. "abc" counts as 0 and
    // steps up to 1, "99999999999" saturates at the largest 32-bit long instead of overflowing,
    // and -4 steps to -3, which is then raised to the minimum 0.
    EXPECT_EQ(spin.StepValue(c.text, c.up), c.expected)
        << c.lo << ".." << c.hi << " " << c.text << (c.up ? " up" : " down");
  }
}

// The return value is the number of rows filled in, and 0 means the button is too low for a glyph.
// An up arrow widens downwards (1 to 5 over three rows) and a down arrow narrows (7 to 1 over
// four), so the last row of the latter starts (7 - 1) / 2 = 3 pixels further right.
TEST(SpinStep, ArrowGlyphRowsFollowTheButtonHeight) {
  GXArrowGlyphRow rows[4];
  EXPECT_EQ(GXArrowGlyph(TRUE, 4, 14, rows), 0);
  EXPECT_EQ(GXArrowGlyph(TRUE, 6, 14, rows), 3);
  EXPECT_EQ(rows[0].width, 1);
  EXPECT_EQ(rows[2].width, 5);
  EXPECT_EQ(GXArrowGlyph(FALSE, 10, 14, rows), 4);
  EXPECT_EQ(rows[0].width, 7);
  EXPECT_EQ(rows[3].width, 1);
  EXPECT_EQ(rows[3].x - rows[0].x, 3) << "centred rows";
}

// A grid that counts the button clicks it hears of.
class ClickGrid : public CGXGridWnd {
 public:
  int clicks = 0;
  void OnClickedButtonRowCol(DWORD, DWORD) override { ++clicks; }
};

class EditVariantTest : public GridTest {
 protected:
  ClickGrid* Grid() {
    auto* g = new ClickGrid;
    MakeGrid(6, 3, 330, 130, g);
    g->SetColWidth(1, 3, 100);
    g->SetRowHeight(1, 6, 22);
    g->SetFocus();
    return g;
  }
  // Takes a rectangle in grid client coordinates and returns screen coordinates, which the
  // offscreen mouse events use.
  static CPoint ScreenCenter(CGXGridWnd* g, const CRect& r) {
    CPoint p = r.CenterPoint();
    g->ClientToScreen(&p);
    return p;
  }
  // Reads what the current cell's control holds during editing, which can differ from the stored
  // value that GetValueRowCol returns.
  static CString Text(CGXGridWnd* g) {
    CString s;
    g->GetCurrentCellControl()->GetCurrentText(s);
    return s;
  }
};

TEST_F(EditVariantTest, SpinArrowsStepTheValueAndTheCellStoresIt) {
  ClickGrid* g = Grid();
  CGXStyle spin;
  spin.SetControlId(GX_IDS_CTRL_SPINEDIT)
      .SetUserAttribute(GX_IDS_UA_SPINBOUND_MIN, "1")
      .SetUserAttribute(GX_IDS_UA_SPINBOUND_MAX, "3")
      .SetUserAttribute(GX_IDS_UA_SPINBOUND_WRAP, "1")
      .SetUserAttribute(GX_IDS_UA_SPINSTART, "2");
  // The style covers rows 1 and 2 but only row 1 gets a value, which leaves row 2 empty for the
  // start value check below.
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), &spin);
  g->SetValueRange(CGXCellRange(1, 1), "2");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXSpinEdit*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXSpinEdit)));
  // Lays out the arrow buttons for this cell, so it has to run before their rectangles are read.
  c->OnInitChildren(1, 1, g->CalcCellRect(1, 1));
  CPoint up = ScreenCenter(g, c->m_pUpArrow->GetRect()), down = ScreenCenter(g, c->m_pDownArrow->GetRect());
  quilex::offscreen::Click(up.x, up.y);
  EXPECT_EQ(Text(g), "3");
  EXPECT_TRUE(c->IsActive());
  // Keeps the next click at the same spot from being paired with the previous one as a double
  // click.
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(up.x, up.y);
  EXPECT_EQ(Text(g), "1") << "wraps round to the minimum";
  EXPECT_EQ(g->clicks, 2);
  // Leaving the cell with Tab commits the edit, so the stored value can be checked.
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "1");
  // an empty cell steps to its start value
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::ForgetLastClick();
  // The point was computed for row 1, so moving it down by that row's height puts it on the same
  // arrow in row 2.
  down.y += g->GetRowHeight(1);
  quilex::offscreen::Click(down.x, down.y);
  // The start value itself appears: the down arrow does not step it on to 1.
  EXPECT_EQ(Text(g), "2");
  quilex::offscreen::Press(VK_ESCAPE);
  // a read-only cell activates but keeps its value
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle(spin).SetValue("3").SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  quilex::offscreen::ForgetLastClick();
  // The shifts add up: the point is now 22 + 22 = 44 pixels below its place in row 1.
  down.y += g->GetRowHeight(2);
  quilex::offscreen::Click(down.x, down.y);
  EXPECT_TRUE(g->GetCurrentCellControl()->IsActive());
  // A down step would have given 2, so 3 shows that the click changed nothing.
  EXPECT_EQ(Text(g), "3");
}

TEST_F(EditVariantTest, AHeldArrowRepeatsOnTheClockAsTheMouseMoves) {
  quilex::VirtualClockScope clock;
  ClickGrid* g = Grid();
  // Without bounds and starting from 0, the final text equals the number of steps made.
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_SPINEDIT).SetValue("0"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXSpinEdit*>(g->GetCurrentCellControl());
  c->OnInitChildren(1, 1, g->CalcCellRect(1, 1));
  CPoint up = ScreenCenter(g, c->m_pUpArrow->GetRect());
  using Ev = quilex::offscreen::Event;
  std::vector<Ev> script{{Ev::Move, up.x, up.y}, {Ev::Down, up.x, up.y}};
  // moves every 5 ms for 1.2 s: clicks at 0, 500, 650, 795, 935, 1070, 1200
  for (int t = 5; t <= 1200; t += 5) {
    script.push_back({Ev::Run, 0, 0, quilex::offscreen::Button::Left, 0, [] { quilex::AdvanceVirtualClock(5); }});
    // The x position alternates by one pixel so that each move really changes the pointer
    // position.
    script.push_back({Ev::Move, up.x + (t / 5) % 2, up.y});
  }
  script.push_back({Ev::Up, up.x, up.y});
  quilex::offscreen::Play(script);
  // The first repeat comes after 500 ms, then the gaps shrink by 5 ms from 150 to 130. The seventh
  // click falls exactly at 1200, which the loop still includes.
  EXPECT_EQ(Text(g), "7");
  // held as long without moving: one click
  quilex::offscreen::ForgetLastClick();
  // The clock jumps 1200 ms in one go with no move in between. Repeats are driven by mouse moves,
  // so only the press itself counts and 7 becomes 8.
  quilex::offscreen::Play(
      {{Ev::Down, up.x, up.y},
       {Ev::Run, 0, 0, quilex::offscreen::Button::Left, 0, [] { quilex::AdvanceVirtualClock(1200); }},
       {Ev::Up, up.x, up.y}});
  EXPECT_EQ(Text(g), "8");
}

TEST_F(EditVariantTest, TheHotSpotTellsTheGridAndPasswordsStayHidden) {
  ClickGrid* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_HOTSPOT).SetValue("file"));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_PASSWORD).SetValue("elevenchars"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* hot = static_cast<CGXHotSpotEdit*>(g->GetCurrentCellControl());
  hot->OnInitChildren(1, 1, g->CalcCellRect(1, 1));
  CRect b = hot->m_pHotSpot->GetRect();
  EXPECT_EQ(b.Width(), 13);
  CPoint p = ScreenCenter(g, b);
  quilex::offscreen::Click(p.x, p.y);
  EXPECT_EQ(g->clicks, 1);
  // a press moved off the button before the release does not click
  CPoint away = ScreenCenter(g, g->CalcCellRect(3, 2));
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Play({{quilex::offscreen::Event::Down, p.x, p.y},
                           {quilex::offscreen::Event::Move, away.x, away.y},
                           {quilex::offscreen::Event::Up, away.x, away.y}});
  // Still the one click from before: the release landed in cell (3, 2), outside the button.
  EXPECT_EQ(g->clicks, 1);

  CString shown;
  CGXControl* pw = g->GetControl(2, 1);
  pw->GetControlText(shown, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
  // One asterisk for each of the eleven characters.
  EXPECT_EQ(shown, "***********");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Press(VK_F2);
  EXPECT_EQ(Text(g), "elevenchars") << "the editor holds the real text";
  // The clipboard is emptied first, so any text found afterwards could only come from the Ctrl+C
  // below. It must be open before it can be emptied.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  quilex::offscreen::Key(VK_CONTROL, true);
  quilex::offscreen::Press('C');
  quilex::offscreen::Key(VK_CONTROL, false);
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_TEXT)) << "nothing copied from a password";
  quilex::offscreen::Press(VK_ESCAPE);
}

TEST_F(EditVariantTest, PictureOfSpinAndHotSpotCells) {
  ClickGrid* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_SPINEDIT).SetValue("42"));
  g->SetStyleRange(CGXCellRange(1, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_HOTSPOT).SetValue("data.qzd"));
  g->SetStyleRange(CGXCellRange(1, 3), &CGXStyle().SetControlId(GX_IDS_CTRL_PASSWORD).SetValue("secret"));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_SPINEDIT).SetValue("7"));
  g->SetStyleRange(CGXCellRange(2, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_HOTSPOT).SetValue("b"));
  // Row 2 becomes current while row 1 does not, so the picture holds spin cells in both states.
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Press(VK_END);
  // Pending messages are handled first, so that the window is painted before it is compared.
  quilex::offscreen::Pump();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/edit_variants.png"));
  // Moving to the hot spot cell gives the second picture, with that control current instead of the
  // spin edit.
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  quilex::offscreen::Pump();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/edit_hotspot.png"));
}

}  // namespace
