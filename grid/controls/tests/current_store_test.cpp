// Styles stored into the current cell while its control is bound and
// active go through that control: it shows the new value, or keeps what the
// user is typing (stored when the cell is left), and stays active unless
// the cell starts afresh.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcellclip.h>
#include <grid/gxcore.h>
#include <platform/offscreen.h>

#include <gtest/gtest.h>

namespace {

class CurrentCellStoreTest : public EnglishGridTest {};

CString DateNumber(int y, int mo, int d) {
  CString s;
  s.Format("%.13g", (double)COleDateTime(y, mo, d, 0, 0, 0).m_dt);
  return s;
}

enum Op { kValue, kControl, kPaste, kClear };

struct Case {
  const char* name;
  bool date;           // a dd.MM.yyyy date-time cell of 15.01.2024, else an edit cell holding "1"
  const char* typed;   // typed into the active cell first (null: only activated)
  Op op;               // kValue and kPaste bring "7" (dates: 03.02.2025)
  const char* shown;   // what the cell shows afterwards
  const char* stored;  // its stored value ("date:..." for a date number)
  bool active;         // still being edited
  const char* left;    // the value stored once the cell is left
};

CString Expected(const char* v) {
  CString s(v);
  if (s.Left(5) != "date:") return s;
  int d = 0, m = 0, y = 0;
  std::sscanf((LPCTSTR)s + 5, "%d.%d.%d", &d, &m, &y);
  return DateNumber(y, m, d);
}

TEST_F(CurrentCellStoreTest, StoresIntoTheEditedCellKeepWhatIsTyped) {
  const Case cases[] = {
      {"edit: a value", false, nullptr, kValue, "7", "7", true, "7"},
      // "12" typed at the start of "1"
      {"edit: a value while typing", false, "12", kValue, "121", "7", true, "121"},
      {"edit: a control id while typing", false, "12", kControl, "121", "1", true, "121"},
      {"edit: pasted", false, nullptr, kPaste, "71", "1", true, "71"},
      {"edit: cleared while typing", false, "12", kClear, "121", "", true, "121"},
      {"date: a value", true, nullptr, kValue, "03.02.2025", "date:03.02.2025", false, "date:03.02.2025"},
      {"date: a value while typing", true, "20", kValue, "20.01.2024", "date:03.02.2025", true, "date:20.01.2024"},
      {"date: a control id while typing", true, "20", kControl, "20.01.2024", "date:15.01.2024", true,
       "date:20.01.2024"},
      {"date: pasted", true, nullptr, kPaste, "03.02.2025", "date:03.02.2025", true, "date:03.02.2025"},
      {"date: cleared", true, nullptr, kClear, "", "", false, ""},
      {"date: cleared while typing", true, "20", kClear, "20.01.2024", "", true, "date:20.01.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGXGridWnd* g = MakeGrid(4, 3, 400, 200);
    g->SetFocus();
    g->SetColWidth(1, 1, 160);
    CGXStyle cell;
    if (c.date)
      cell.SetControlId(GX_IDS_CTRL_DATETIME)
          .SetValue(DateNumber(2024, 1, 15))
          .SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3")
          .SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy");
    else cell.SetValue("1");
    g->SetStyleRange(CGXCellRange(1, 1), cell);
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    g->UpdateWindow();
    CGXControl* ctrl = g->GetCurrentCellControl();
    // activate: Home puts the caret (or the current field) at the start
    g->SendMessage(WM_KEYDOWN, VK_HOME, 1);
    ASSERT_TRUE(ctrl->IsActive());
    if (c.typed) {
      if (c.date)
        for (const char* p = c.typed; *p; ++p) g->SendMessage(WM_CHAR, (WPARAM)*p, 1);
      else quilex::offscreen::Type(c.typed);
      ASSERT_TRUE(ctrl->GetModify());
    }
    const char* brought = c.date ? "03.02.2025" : "7";
    switch (c.op) {
      case kValue: g->SetValueRange(CGXCellRange(1, 1), c.date ? DateNumber(2025, 2, 3) : CString("7")); break;
      case kControl:
        g->SetStyleRange(
            CGXCellRange(1, 1),
            CGXStyle().SetControlId(c.date ? GX_IDS_CTRL_DATETIME : GX_IDS_CTRL_EDIT).SetTextColor(RGB(0, 0, 128)));
        break;
      case kPaste:
        // Ctrl+V in the cell being edited
        ASSERT_TRUE(GXSetClipboardText(nullptr, brought, CF_TEXT));
        quilex::offscreen::Key(VK_CONTROL, true);
        if (c.date) g->SendMessage(WM_KEYDOWN, 'V', 1);
        else quilex::offscreen::Press('V');
        quilex::offscreen::Key(VK_CONTROL, false);
        break;
      case kClear: g->ClearCellsRange(CGXCellRange(1, 1), FALSE); break;
    }
    g->UpdateWindow();
    // the text of the cell being edited, else the text the cell shows
    CString shown;
    CGXControl* now = g->GetControl(1, 1);
    if (now->IsActive() && c.date) shown = static_cast<CGXDateTimeCtrl*>(now)->Editor().GetDisplayText();
    else if (now->IsActive()) now->GetCurrentText(shown);
    else now->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(g->GetValueRowCol(1, 1), Expected(c.stored));
    EXPECT_EQ(now->IsActive(), c.active);
    ASSERT_TRUE(g->SetCurrentCell(2, 2));
    EXPECT_EQ(g->GetValueRowCol(1, 1), Expected(c.left));
    DropGrid();
  }
}

// One cell's value or style stored by the grid on behalf of the cells: the
// value goes through the bound control of the current cell, the style
// straight into the data, and a read-only grid takes neither.
TEST_F(CurrentCellStoreTest, OneCellValuesAndStylesAndUserAttributeTexts) {
  CGXStyle bounded, plain;
  bounded.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10");
  struct {
    const CGXStyle& style;
    WORD id;
    const char* text;
  } attributes[] = {
      {bounded, GX_IDS_UA_VALID_MIN, "10"}, {bounded, GX_IDS_UA_VALID_MAX, ""}, {plain, GX_IDS_UA_VALID_MIN, ""}};
  for (const auto& a : attributes) {
    CString text = "left over";
    a.style.GetUserAttributeText(a.id, text);
    EXPECT_EQ(text, a.text) << a.id;
  }

  CGXGridWnd* g = MakeGrid(4, 3, 400, 200);
  g->SetValueRange(CGXCellRange(1, 1), "old");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsInitAt(1, 1));
  EXPECT_TRUE(g->SetValueRowCol(1, 1, "typed", GX_UPDATENOW));
  CString shown;
  c->GetCurrentText(shown);
  EXPECT_EQ(shown, "typed") << "the bound control shows the new value";
  EXPECT_EQ(g->GetValueRowCol(1, 1), "typed");

  CGXStyle style;
  style.SetValue("stored");
  EXPECT_TRUE(g->StoreValueRowCol(1, 1, &style, 0, 0));
  EXPECT_EQ(g->LookupStyleRowCol(1, 1).GetValue(), "stored") << "the current cell's style is looked up afresh";

  g->SetReadOnly(TRUE);
  style.SetValue("refused");
  EXPECT_FALSE(g->StoreValueRowCol(1, 1, &style, 0, 0));
  EXPECT_FALSE(g->SetValueRowCol(2, 2, "refused", GX_UPDATENOW));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "stored");
  EXPECT_EQ(g->GetValueRowCol(2, 2), "");
}

}  // namespace
