// The edit cell driven by synthetic keys: typing and storing, numbers in the
// user's notation, the valid range with its warning, Esc, the clipboard.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxstate.h>
#include <platform/locale.h>
#include <platform/msgbox.h>

#include <gtest/gtest.h>

namespace {

class EditCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(10, 5, 400, 240);
    g->SetFocus();
    return g;
  }
  static void Type(CGXGridWnd* g, const char* text) {
    for (const char* p = text; *p; ++p) g->SendMessage(WM_CHAR, (BYTE)*p, 1);
  }
  static void Key(CGXGridWnd* g, UINT vk, bool ctrl = false) {
    if (ctrl) quilex::user::SetKeyDown(VK_CONTROL, true);
    g->SendMessage(WM_KEYDOWN, vk, 1);
    if (ctrl) quilex::user::SetKeyDown(VK_CONTROL, false);
  }
  static CString Current(CGXGridWnd* g) {
    CString s;
    g->GetCurrentCellControl()->GetCurrentText(s);
    return s;
  }
};

TEST_F(EditCellTest, TypingAndTabStoreTheTextAndMoveRight) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "123");
  EXPECT_EQ(g->GetValueRowCol(1, 1), "") << "nothing stored while typing";
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "123");
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(c, 2u);
  // typing over a cell starts a new text; Esc gives the stored one back
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "9");
  EXPECT_EQ(Current(g), "9");
  Key(g, VK_ESCAPE);
  EXPECT_FALSE(g->GetCurrentCellControl()->IsActive());
  EXPECT_EQ(Current(g), "123");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "123");
}

TEST_F(EditCellTest, NumbersShowAndReadInTheLocalesNotation) {
  quilex::LocaleScope german(quilex::GermanTestLocale());
  GXReadNumberSeparators();
  CGXGridWnd* g = Grid();
  CGXStyle fixed;
  fixed.SetFormat(2).SetPlaces(1);  // fixed, one decimal
  g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &fixed);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("1.5").SetValueType(1));
  CString shown;
  g->GetControl(1, 1)->GetControlText(shown, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(shown, "1,5");
  // the editor shows the comma too, and an untouched cell keeps 1.5
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_F2);
  EXPECT_EQ(Current(g), "1,5");
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "1.5");
  // typed in the user's notation, stored as the number
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "2,25");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "2.25");
  EXPECT_EQ(g->LookupStyleRowCol(2, 1).GetValueType(), 1u);
  // a text that is no number is stored as it stands
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type(g, "n/a");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(3, 1), "n/a");
  GXReadNumberSeparators();
}

TEST_F(EditCellTest, NumbersKeepAllTheirDigits) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetFormat(3).SetPlaces(15));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "0.12345678901234567");
  Key(g, VK_RETURN);
  EXPECT_EQ(strtod(g->GetValueRowCol(1, 1), nullptr), 0.12345678901234567) << g->GetValueRowCol(1, 1);
  EXPECT_EQ(GXShortestNumberText(0.1), "0.1");
  EXPECT_EQ(GXShortestNumberText(1e300), "1e+300");
}

TEST_F(EditCellTest, ARefusedValueKeepsTheCellCurrentWithItsWarning) {
  quilex::dialogs::MessageBoxAnswerer user;
  CGXGridWnd* g = Grid();
  CGXStyle ranged;
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10").SetUserAttribute(GX_IDS_UA_VALID_MAX, "20");
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MSG, "Enter 10 to 20");
  g->SetStyleRange(CGXCellRange(1, 1), &ranged);
  struct Case {
    const char* typed;
    bool passes;
  } cases[] = {{"9.99", false}, {"20.5", false}, {"abc", false}, {"nan", false}, {"10", true}, {"20", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    size_t shown = user.Count();
    Type(g, c.typed);
    Key(g, VK_TAB);
    DWORD r = 0, col = 0;
    g->GetCurrentCell(r, col);
    EXPECT_EQ(col, c.passes ? 2u : 1u) << c.typed;
    if (c.passes) {
      EXPECT_EQ(g->GetValueRowCol(1, 1), c.typed);
      EXPECT_EQ(user.Count(), shown);
    } else {
      ASSERT_EQ(user.Count(), shown + 1) << c.typed;
      EXPECT_EQ(user.Last().call.text, "Enter 10 to 20");
      EXPECT_EQ(Current(g), c.typed) << "the typed text stays for correcting";
      Key(g, VK_ESCAPE);
    }
  }
  // an empty text is not range-checked
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Key(g, VK_F2);
  Key(g, VK_BACK);
  Key(g, VK_BACK);
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
}

TEST_F(EditCellTest, CopyAndPasteGoThroughTheClipboard) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "42");
  g->SendMessage(WM_CHAR, 3, 1);  // Ctrl+C
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL h = ::GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(::GlobalLock(h)), "42");
  ::GlobalUnlock(h);
  ::CloseClipboard();
  Key(g, VK_ESCAPE);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "7");
  g->SendMessage(WM_CHAR, 22, 1);  // Ctrl+V
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "42");
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
}

TEST_F(EditCellTest, TextFromOutsideTheEditorHonoursReadOnlyAndLength) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(5));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("kept").SetReadOnly(TRUE));
  CGXControl* edit = g->GetControl(1, 1);
  EXPECT_TRUE(edit->SetControlText(1, 1, "123456789012"));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "12345");
  // a refused store answers FALSE and leaves the current cell's editor alone
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Type(g, "typing");
  EXPECT_FALSE(edit->SetControlText(2, 1, "new"));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "kept");
  EXPECT_EQ(Current(g), "typing");
}

}  // namespace
