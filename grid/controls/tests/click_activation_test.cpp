// Clicks through the grid window activate the current cell of each editing
// kind as the grid's activation word says: a click on the text, any click,
// a double click, an empty date cell, and the date cell's calendar button.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

using quilex::offscreen::Pump;

enum Where { kOnText, kBesideText };
enum Click { kSingle, kDouble };

class ClickActivationTest : public EnglishGridTest {
 protected:
  // A grid whose cell (1, 1) holds the given kind and value, left aligned,
  // with the given activation word; the cell is current and inactive.
  CGXGridWnd* Grid(WORD control, const char* value, DWORD flags) {
    CGXGridWnd* g = MakeGrid(4, 3, 420, 160);
    g->SetFocus();
    g->SetColWidth(1, 1, 200);
    CGXStyle s;
    s.SetControl(control).SetValue(value).SetHorizontalAlignment(DT_LEFT);
    if (control == GX_IDS_CTRL_MASKEDIT) s.SetUserAttribute(GX_IDS_UA_INPUTMASK, "####");
    if (control == GX_IDS_CTRL_DATETIME)
      s.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3").SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy");
    g->SetStyleRange(CGXCellRange(1, 1), &s);
    g->GetParam()->SetActivateCellFlags(flags);
    EXPECT_TRUE(g->SetCurrentCell(1, 1));
    g->UpdateWindow();
    return g;
  }
  static void ClickAt(CGXGridWnd* g, CPoint pt, Click how) {
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g->SendMessage(WM_LBUTTONUP, 0, at);
    if (how == kDouble) {
      g->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      g->SendMessage(WM_LBUTTONUP, 0, at);
    }
    Pump();
  }
  static CPoint PointIn(CGXGridWnd* g, Where where) {
    CRect r = g->CalcCellRectWithCovered(1, 1);
    return CPoint(where == kOnText ? r.left + 4 : r.left + r.Width() * 2 / 3, r.CenterPoint().y);
  }
};

TEST_F(ClickActivationTest, EachKindActivatesAsTheActivationWordSays) {
  struct Kind {
    const char* name;
    WORD control;
    const char* value;
  };
  const Kind kinds[] = {
      {"edit", GX_IDS_CTRL_EDIT, "12"},
      {"mask", GX_IDS_CTRL_MASKEDIT, "12"},
      {"currency", GX_IDS_CTRL_CURRENCY, "12"},
      {"date-time", GX_IDS_CTRL_DATETIME, "45306"},
  };
  struct Case {
    DWORD flags;
    Where where;
    Click how;
    bool textCells;  // the edit, mask and currency cells
    bool dateCell;
  };
  const Case cases[] = {
      {0, kOnText, kSingle, false, false},                       // clicks do not activate
      {GX_ACTIVATE_ON_TEXT, kOnText, kSingle, true, true},       // a character hit
      {GX_ACTIVATE_ON_TEXT, kBesideText, kSingle, false, true},  // beside the text
      {GX_ACTIVATE_ON_CLICK, kBesideText, kSingle, true, true},  // any click
      {GX_ACTIVATE_AT_INIT, kBesideText, kSingle, true, true},   // any click, too
      {GX_ACTIVATE_ON_DBLCLK, kOnText, kSingle, false, false},   // one click is not enough
      {GX_ACTIVATE_ON_DBLCLK, kOnText, kDouble, true, true},     // a double click
      {GX_ACTIVATE_ON_CLICK | GX_ACTIVATE_ON_DBLCLK, kOnText, kDouble, true, true},
  };
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      CGXGridWnd* g = Grid(k.control, k.value, c.flags);
      CGXControl* cell = g->GetControl(1, 1);
      ASSERT_NE(cell, nullptr);
      // a cell bound while the word asks for it is active at once (the
      // date-time cell), the others wait for the click
      if (c.flags & GX_ACTIVATE_AT_INIT) {
        if (k.control != GX_IDS_CTRL_DATETIME) {
          EXPECT_FALSE(cell->IsActive()) << k.name;
        } else {
          EXPECT_TRUE(cell->IsActive()) << k.name << ": active at Init";
          DropGrid();
          continue;
        }
      } else {
        ASSERT_FALSE(cell->IsActive()) << k.name;
      }
      ClickAt(g, PointIn(g, c.where), c.how);
      const bool expected = k.control == GX_IDS_CTRL_DATETIME ? c.dateCell : c.textCells;
      EXPECT_EQ(cell->IsActive() != FALSE, expected)
          << k.name << " flags " << c.flags << (c.where == kOnText ? " on the text" : " beside it")
          << (c.how == kDouble ? " double" : "");
      EXPECT_TRUE(g->IsCurrentCell(1, 1));
      DropGrid();
    }
  }
}

TEST_F(ClickActivationTest, AnEmptyDateCellStartsOnlyByADoubleClickAndTheCalendarOpensOnRelease) {
  CGXGridWnd* g = Grid(GX_IDS_CTRL_DATETIME, "", GX_ACTIVATE_ON_CLICK);
  auto* cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  ClickAt(g, PointIn(g, kOnText), kSingle);
  EXPECT_FALSE(cell->IsActive()) << "no value: a click does nothing";
  ClickAt(g, PointIn(g, kOnText), kDouble);
  EXPECT_TRUE(cell->IsActive()) << "a double click starts it";
  DropGrid();

  // the drop-down button of a dated cell: the press alone opens nothing
  g = Grid(GX_IDS_CTRL_DATETIME, "45306", GX_ACTIVATE_ON_CLICK);
  cell = static_cast<CGXDateTimeCtrl*>(g->GetControl(1, 1));
  CRect r = g->CalcCellRectWithCovered(1, 1);
  CPoint button(r.right - 4, r.CenterPoint().y);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
  EXPECT_EQ(cell->Editor().m_pPopupCalendar, nullptr) << "not on the press";
  EXPECT_FALSE(cell->IsActive());
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.x, button.y));
  Pump();
  EXPECT_TRUE(cell->IsActive());
  EXPECT_NE(cell->Editor().m_pPopupCalendar, nullptr) << "open after the release";
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  Pump();
}

}  // namespace
