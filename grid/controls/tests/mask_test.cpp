// The mask edit cell in a grid, driven by keys: a phone number typed
// between its literals and stored as digits, Backspace over a literal,
// paste as text and as formatted text, a stored value the mask cannot show,
// free text, and a picture of inactive and active cells.
#include "fixture.h"
#include "frozen_draw.h"

#include <grid/gxcellclip.h>
#include <grid/gxcore.h>
#include <grid/gxmask.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using quilex::offscreen::Pump;

class MaskCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid(const char* mask, const char* prompt = nullptr) {
    CGXGridWnd* g = MakeGrid(6, 3, 360, 160);
    g->SetColWidth(1, 2, 130);
    CGXStyle s;
    s.SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, mask);
    if (prompt) s.SetUserAttribute(GX_IDS_UA_INPUTPROMPT, prompt);
    g->SetStyleRange(CGXCellRange(1, 1, 6, 2), &s);
    g->SetFocus();
    return g;
  }
  CGXMaskControl* Cell(CGXGridWnd* g, DWORD r, DWORD c) { return static_cast<CGXMaskControl*>(g->GetControl(r, c)); }
  static void Type(CWnd* w, const char* s) {
    for (; *s; ++s) w->SendMessage(WM_CHAR, (BYTE)*s, 1);
    Pump();
  }
  static void Key(CWnd* w, UINT vk) {
    w->SendMessage(WM_KEYDOWN, vk, 1);
    w->SendMessage(WM_KEYUP, vk, 1);
    Pump();
  }
  static CString Shown(CGXMaskControl* c) {
    CString s;
    c->GetCurrentText(s);
    return s;
  }
  static void Clip(const char* text) { ASSERT_TRUE(GXSetClipboardText(nullptr, text, CF_TEXT)); }
};

TEST_F(MaskCellTest, PhoneNumberStoresItsDigitsAlone) {
  CGXGridWnd* g = Grid("(###) ###-####");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Type(g, "555123456");
  EXPECT_EQ(Shown(c), "(555) 123-456_");
  unsigned beeps = quilex::user::BeepCount();
  Type(g, "x");
  EXPECT_EQ(quilex::user::BeepCount(), beeps + 1) << "a letter is refused";
  Type(g, "7");
  EXPECT_EQ(Shown(c), "(555) 123-4567");
  Type(g, "8");
  EXPECT_EQ(Shown(c), "(555) 123-4567") << "no room left";
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "5551234567");
  CString inactive;
  c->GetControlText(inactive, 1, 1, nullptr, g->LookupStyleRowCol(1, 1));
  EXPECT_EQ(inactive, "(555) 123-4567");
  c->GetControlText(inactive, 2, 1, nullptr, g->LookupStyleRowCol(2, 1));
  EXPECT_EQ(inactive, "") << "an empty cell shows nothing while inactive";
}

TEST_F(MaskCellTest, BackspaceOverALiteralAndPaste) {
  CGXGridWnd* g = Grid("(###) ###-####");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Type(g, "1234");
  EXPECT_EQ(Shown(c), "(123) 4__-____");
  EXPECT_EQ(c->GetCaret(), 7);
  Key(g, VK_LEFT);  // onto the 4
  Key(g, VK_BACK);  // removes the 3 before the literals
  EXPECT_EQ(Shown(c), "(124) ___-____");
  // ten digits as text are placed; the same number formatted places nothing
  c->SetSel(0, -1);
  Clip("5551234567");
  ASSERT_TRUE(c->Paste());
  EXPECT_EQ(Shown(c), "(555) 123-4567");
  c->SetSel(0, -1);
  Key(g, VK_BACK);
  EXPECT_EQ(Shown(c), "(___) ___-____");
  Clip("(555) 123-4567");
  c->Paste();
  EXPECT_EQ(Shown(c), "(___) ___-____");
  // the input characters alone go to the clipboard as mask data
  Type(g, "987");
  c->SetSel(0, -1);
  ASSERT_TRUE(c->Copy());
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(GXGetMaskDataFormat());
  ASSERT_TRUE(h);
  EXPECT_STREQ((const char*)::GlobalLock(h), "987");
  ::GlobalUnlock(h);
  HANDLE t = ::GetClipboardData(CF_TEXT);
  EXPECT_STREQ((const char*)::GlobalLock(t), "(987) ___-____");
  ::GlobalUnlock(t);
  ::CloseClipboard();
  // a caret copies nothing and leaves the clipboard alone
  c->SetSel(2, 2);
  EXPECT_FALSE(c->Copy());
}

TEST_F(MaskCellTest, LettersPromptsAndValuesTheMaskCannotShow) {
  CGXGridWnd* g = Grid("LLL");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "A1BC");
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "abc");
  // a prompt that the mask would take as input falls back to "_"
  CGXStyle digits;
  digits.SetUserAttribute(GX_IDS_UA_INPUTMASK, "###").SetUserAttribute(GX_IDS_UA_INPUTPROMPT, "0");
  CGXMaskData d;
  Cell(g, 1, 1)->ApplyStyleMask(&d, &digits);
  EXPECT_EQ(d.GetPrompt(), "_");
  // a mask of 10,000 positions with a prompt of its own is applied in one pass
  CGXStyle longMask;
  longMask.SetUserAttribute(GX_IDS_UA_INPUTMASK, CString('#', 10000)).SetUserAttribute(GX_IDS_UA_INPUTPROMPT, "*");
  Cell(g, 1, 1)->ApplyStyleMask(&d, &longMask);
  EXPECT_EQ(d.GetCount(), 10000);
  EXPECT_EQ(d.GetPrompt(), "*");
  // a stored value longer than the positions is shown as stored, not cut
  g->SetValueRange(CGXCellRange(3, 1), "abcdef");
  CString shown;
  EXPECT_FALSE(Cell(g, 3, 1)->GetControlText(shown, 3, 1, nullptr, g->LookupStyleRowCol(3, 1)));
  EXPECT_EQ(shown, "abcdef");
  CString v = "ab1";
  EXPECT_FALSE(Cell(g, 3, 1)->ConvertControlTextToValue(v, 3, 1, nullptr));
}

// A character the mask refuses reaches the cell's OnRejectedText.
class RejectNotedMask : public CGXMaskControl {
 public:
  using CGXMaskControl::CGXMaskControl;
  void OnRejectedText(LPCTSTR pszText) override { rejected += pszText; }
  CString rejected;
};

TEST_F(MaskCellTest, RefusedCharactersGoToOnRejectedText) {
  CGXGridWnd* g = Grid("LLL");
  auto* cell = new RejectNotedMask(g, 52999);
  g->RegisterControl(52999, cell);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(52999));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "A1B2");
  EXPECT_EQ(cell->rejected, "12");
  EXPECT_EQ(Shown(cell), "ab_");
}

TEST_F(MaskCellTest, FreeTextWithAnEmptyMask) {
  CGXGridWnd* g = Grid("");
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(5));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "hello world");
  CGXMaskControl* c = Cell(g, 1, 1);
  EXPECT_EQ(Shown(c), "hello");
  Key(g, VK_HOME);
  Key(g, VK_DELETE);
  Key(g, VK_INSERT);  // overwrite
  Type(g, "J");
  EXPECT_EQ(Shown(c), "Jllo");
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Jllo");
}

// A letter position takes a letter with the combining marks that follow it,
// typed one code point at a time, pasted, or stored as the cell's value.
class MarkedLettersTest : public MaskCellTest {
 protected:
  // The text typed into (row, 1), pasted into (row, 2) and stored in
  // (row, 3), each in the mask's formatted form, then the values stored.
  struct Entered {
    CString typed, pasted, set;
    CString typedValue, pastedValue, setValue;
  };
  Entered Enter(CGXGridWnd* g, DWORD row, const char* mask, const std::string& text) {
    g->SetStyleRange(CGXCellRange(row, 1, row, 3),
                     &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, mask));
    Entered e;
    EXPECT_TRUE(g->SetCurrentCell(row, 1));
    Type(g, text.c_str());
    e.typed = Shown(Cell(g, row, 1));
    Key(g, VK_TAB);  // on to (row, 2)
    Key(g, VK_END);  // starts editing
    Cell(g, row, 2)->SetSel(0, -1);
    Clip(text.c_str());
    Cell(g, row, 2)->Paste();
    e.pasted = Shown(Cell(g, row, 2));
    Key(g, VK_TAB);
    g->SetValueRange(CGXCellRange(row, 3), text.c_str());
    Cell(g, row, 3)->GetControlText(e.set, row, 3, nullptr, g->LookupStyleRowCol(row, 3));
    CString value = text.c_str();
    if (Cell(g, row, 3)->ConvertControlTextToValue(value, row, 3, nullptr)) e.setValue = value;
    e.typedValue = g->GetValueRowCol(row, 1);
    e.pastedValue = g->GetValueRowCol(row, 2);
    return e;
  }
};

TEST_F(MarkedLettersTest, LetterPositionsTakeLettersWithTheirMarks) {
  const struct {
    const char *mask, *text, *shown, *value;
  } rows[] = {
      // Thai with a tone mark
      {"??????", "ก่อน", "ก่อน___", "ก่อน"},
      // a decomposed accent
      {"??????", "Jose\u0301", "Jose\u0301__", "Jose\u0301"},
      // Arabic with its vowel marks
      {"??????", "مَرْحَبًا", "مَرْحَبًا_", "مَرْحَبًا"},
      // Devanagari vowel signs and a virama
      {"???", "हिन्दी", "हिन्दी", "हिन्दी"},
      // upper case, the marks kept
      {"UUU", "e\u0301te\u0301", "E\u0301TE\u0301", "E\u0301TE\u0301"},
      // a mark typed after the caret passed the literal
      {"?-?", "a\u0308o\u0308", "a\u0308-o\u0308", "a\u0308o\u0308"},
      // an enclosing mark on any character
      {"&&", "\u24B6\u20DD1", "\u24B6\u20DD1", "\u24B6\u20DD1"},
  };
  CGXGridWnd* g = MakeGrid((DWORD)std::size(rows), 3, 600, 300);
  g->SetFocus();
  for (DWORD i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].text);
    const Entered e = Enter(g, i + 1, rows[i].mask, rows[i].text);
    EXPECT_EQ(e.typed, rows[i].shown);
    EXPECT_EQ(e.pasted, rows[i].shown);
    EXPECT_EQ(e.set, rows[i].shown);
    EXPECT_EQ(e.typedValue, rows[i].value);
    EXPECT_EQ(e.pastedValue, rows[i].value);
    EXPECT_EQ(e.setValue, rows[i].value);
  }
}

// A mark has no position of its own in a letter position, and a digit takes
// none; free text counts a letter with its marks as one character.
TEST_F(MaskCellTest, MarksWithoutALetterAndFreeTextsLength) {
  CGXGridWnd* g = Grid("?#");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Type(g, "a");
  Key(g, VK_HOME);
  unsigned beeps = quilex::user::BeepCount();
  Type(g, "\u0301");
  EXPECT_EQ(quilex::user::BeepCount(), beeps + 1) << "a mark at the start";
  Key(g, VK_END);
  Type(g, "1\u0301");
  EXPECT_EQ(quilex::user::BeepCount(), beeps + 2) << "a mark on a digit";
  EXPECT_EQ(Shown(c), "a1");

  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetUserAttribute(GX_IDS_UA_INPUTMASK, "").SetMaxLength(4));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "Jose\u0301s");
  EXPECT_EQ(Shown(Cell(g, 2, 1)), "Jose\u0301");
  Key(g, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Jose\u0301");
  CString cut = "ก่อนนี้";
  ASSERT_TRUE(Cell(g, 2, 1)->SetControlText(2, 1, cut));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "ก่อนนี้") << "four characters, each whole";
  ASSERT_TRUE(Cell(g, 2, 1)->SetControlText(2, 1, "ก่อนนี้ๆ"));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "ก่อนนี้") << "cut after the fourth character's marks";
}

// A mark typed where it joins no character (after a digit, a literal or an
// empty position) takes no position of its own, not even one that takes any
// character: the value would read back with the mark on another character.
TEST_F(MaskCellTest, AMarkThatJoinsNoCharacterIsRefusedEverywhere) {
  const struct {
    const char *mask, *typed, *shown, *value;
  } rows[] = {
      {"#&", "1\u0301", "1_", "1"},      // after a digit
      {"-&", "\u0301", "-_", ""},        // after a literal
      {"&&", " \u0E48", "__", ""},       // after an empty position
      {"#&&", "1\u0301a", "1a_", "1a"},  // and what follows still goes in
  };
  CGXGridWnd* g = MakeGrid((DWORD)std::size(rows), 1, 360, 160);
  g->SetFocus();
  for (DWORD i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].mask);
    const DWORD row = i + 1;
    g->SetStyleRange(
        CGXCellRange(row, 1),
        &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, rows[i].mask));
    ASSERT_TRUE(g->SetCurrentCell(row, 1));
    Type(g, rows[i].typed);
    EXPECT_EQ(Shown(Cell(g, row, 1)), rows[i].shown);
    Key(g, VK_TAB);
    EXPECT_EQ(g->GetValueRowCol(row, 1), rows[i].value);
    CString shown;
    Cell(g, row, 1)->GetControlText(shown, row, 1, nullptr, g->LookupStyleRowCol(row, 1));
    EXPECT_EQ(shown, *rows[i].value ? rows[i].shown : "") << "the stored value shown as typed";
  }
}

// Letters of four scripts, each with up to three marks of its script or
// Latin ones, are kept with their marks typed, pasted and stored.
TEST_F(MarkedLettersTest, EveryMarkStaysWithItsLetter) {
  struct Range {
    char32_t first, last;
  };
  const std::vector<Range> letters = {{'a', 'z'}, {0x0E01, 0x0E2E}, {0x0628, 0x063A}, {0x0915, 0x0939}};
  const std::vector<Range> marks = {
      {0x0300, 0x036F}, {0x0E34, 0x0E3A}, {0x0E48, 0x0E4E}, {0x064B, 0x0652}, {0x093E, 0x094C}};
  CGXGridWnd* g = MakeGrid(1, 3, 600, 120);
  g->SetFocus();
  quilex::testing::CheckProperty(25, [&] {
    const int n = *rc::gen::inRange(1, 9);
    std::wstring text;
    for (int i = 0; i < n; ++i) {
      const Range l = *rc::gen::elementOf(letters);
      text += (wchar_t)*rc::gen::inRange<uint32_t>(l.first, l.last + 1);
      for (int k = *rc::gen::inRange(0, 4); k > 0; --k) {
        const Range m = *rc::gen::elementOf(marks);
        text += (wchar_t)*rc::gen::inRange<uint32_t>(m.first, m.last + 1);
      }
    }
    const std::string utf8 = quilex::WideToUtf8(text);
    const Entered e = Enter(g, 1, std::string(n + 1, '?').c_str(), utf8);
    RC_ASSERT(std::string(e.typedValue) == utf8);
    RC_ASSERT(std::string(e.pastedValue) == utf8);
    RC_ASSERT(std::string(e.setValue) == utf8);
    RC_ASSERT(std::string(e.set) == utf8 + "_");
  });
}

TEST_F(MaskCellTest, MaskDataFromTheClipboardIsReadWithinItsBlock) {
  CGXGridWnd* g = Grid("##-##");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Type(g, "9");
  // input characters as mask data, from a block that does not end in NUL
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 3);
  memcpy(::GlobalLock(h), "123", 3);
  ::GlobalUnlock(h);
  ::SetClipboardData(GXGetMaskDataFormat(), h);
  ::CloseClipboard();
  c->SetSel(0, -1);
  ASSERT_TRUE(c->Paste());
  EXPECT_EQ(Shown(c), "12-3_");
  // a read-only cell takes nothing
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  Type(g, "5");
  EXPECT_EQ(Shown(Cell(g, 2, 1)), "__-__");
}

TEST_F(MaskCellTest, FindSelectsInTheFormattedTextAndReplaceKeepsTheMask) {
  CGXGridWnd* g = Grid("(###) ###-####");
  g->SetValueRange(CGXCellRange(2, 1), "5551234567");
  g->SetValueRange(CGXCellRange(3, 1), "5550005555");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  // another cell: found in its formatted text, made current and active,
  // the hit selected
  EXPECT_FALSE(c->FindText(FindSettings("999", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(c->FindText(FindSettings(") 123", FALSE), 2, 1, TRUE, TRUE));
  ASSERT_TRUE(c->IsInitAt(2, 1));
  ASSERT_TRUE(c->IsActive());
  CString sel;
  EXPECT_TRUE(c->GetSelectedText(sel));
  EXPECT_EQ(sel, ") 123");
  // the active cell searches on from its selection
  EXPECT_FALSE(c->FindText(FindSettings("555", FALSE), 2, 1, FALSE, FALSE));
  EXPECT_TRUE(c->FindText(FindSettings("4567", FALSE), 2, 1, FALSE, FALSE));

  struct Case {
    const char *find, *repl;
    DWORD row;
    BOOL replaced;
    const char* stored;
  } cases[] = {
      {"123", "987", 2, TRUE, "5559874567"},  // the current cell's data
      {"555", "1", 3, TRUE, "100015"},        // every occurrence; the rest moves up
      {"-", "7", 3, FALSE, "100015"},         // a literal alone cannot be replaced
      {"0", "x", 3, FALSE, "100015"},         // a letter the mask refuses
      {"zz", "1", 3, FALSE, "100015"},        // not found
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c->ReplaceAll(FindSettings(k.find, FALSE, k.repl), k.row, 1), k.replaced) << k.find;
    EXPECT_EQ(g->GetValueRowCol(k.row, 1), k.stored) << k.find;
  }
  EXPECT_EQ(Shown(c), "(555) 987-4567") << "the editor shows what was stored";
}

// Replace All in free text with a maximum: a replacement that would pass
// the maximum leaves its occurrence, and the text after it stays.
TEST_F(MaskCellTest, AReplacementPastTheFreeTextsMaximumLeavesTheText) {
  CGXGridWnd* g = Grid("");
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetMaxLength(5));
  g->SetValueRange(CGXCellRange(2, 1), "abcde");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  EXPECT_FALSE(c->ReplaceAll(FindSettings("b", FALSE, "xx"), 2, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "abcde");
  EXPECT_TRUE(c->ReplaceAll(FindSettings("b", FALSE, "x"), 2, 1));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "axcde");
}

// In free text a character typed or pasted over a selection, or typed over
// one in overwrite mode, takes its place between the characters around it,
// also where those would join once it was gone (a syllable and its final
// consonant, two halves of a flag).
TEST_F(MaskCellTest, FreeTextTakesWhatReplacesASelectionInItsPlace) {
  CGXGridWnd* g = Grid("");
  const char* texts[] = {"x\uD558y\u11AB", "x\U0001F1E9y\U0001F1EA"};
  enum Road { kTyped, kPasted, kOverwritten };
  for (const char* text : texts) {
    for (Road road : {kTyped, kPasted, kOverwritten}) {
      SCOPED_TRACE(::testing::Message() << text << ", road " << road);
      g->SetValueRange(CGXCellRange(1, 1), text);
      ASSERT_TRUE(g->SetCurrentCell(2, 1));
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      CGXMaskControl* c = Cell(g, 1, 1);
      Key(g, VK_END);
      ASSERT_TRUE(c->IsActive());
      CWnd* w = c->GetWndPtr();
      if (road == kOverwritten) {
        Key(w, VK_INSERT);
        c->SetSel(2, 2);
      } else {
        c->SetSel(2, 3);
      }
      if (road == kPasted) {
        Clip("z");
        c->Paste();
      } else {
        Type(w, "z");
      }
      CString expected(text);
      expected.Replace("y", "z");
      EXPECT_EQ(Shown(c), expected);
      if (road == kOverwritten) Key(w, VK_INSERT);
      Key(w, VK_ESCAPE);
    }
  }
}

UINT g_menuChoice = 0;
UINT ChooseFromMenu(HMENU, UINT, POINT, HWND) { return g_menuChoice; }

// The commands of the edit window's menu go through the mask: Delete and
// Cut take the selection's input characters (the literals stay), Paste
// places input characters.
TEST_F(MaskCellTest, TheEditWindowsMenuActsThroughTheMask) {
  const auto previous = quilex::user::SetPopupMenuHook(ChooseFromMenu);
  CGXGridWnd* g = Grid("(###) ###-####");
  g->SetValueRange(CGXCellRange(1, 1), "5551234567");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Key(g, VK_END);
  ASSERT_TRUE(c->IsActive());
  CWnd* w = c->GetWndPtr();
  ASSERT_TRUE(w);
  const struct {
    UINT command;
    int from, to;
    const char* shown;
  } steps[] = {
      {WM_CLEAR, 1, 4, "(123) 456-7___"},
      {WM_CUT, 6, 9, "(123) 7__-____"},
      {WM_PASTE, 1, 1, "(456) 123-7___"},
  };
  for (const auto& step : steps) {
    c->SetSel(step.from, step.to);
    c->Refresh();
    g_menuChoice = step.command;
    w->SendMessage(WM_CONTEXTMENU, (WPARAM)w->m_hWnd, MAKELPARAM(-1, -1));
    Pump();
    EXPECT_EQ(Shown(c), step.shown) << step.command;
  }
  g_menuChoice = 0;
  quilex::user::SetPopupMenuHook(previous);
}

TEST_F(MaskCellTest, TheActiveCellEditsInAWindowOverTheCellAndAClickPlacesTheCaret) {
  CGXGridWnd* g = Grid("(###) ###-####");
  g->GetParam()->SetActivateOnClick(TRUE);
  g->SetValueRange(CGXCellRange(2, 1), "5551234");
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXMaskControl* c = Cell(g, 1, 1);
  Type(g, "555");
  g->UpdateWindow();
  CWnd* w = c->GetWndPtr();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), w) << "the window has the keys";
  CRect wr, cell = g->CalcCellRectWithCovered(1, 1);
  w->GetWindowRect(&wr);
  g->ScreenToClient(&wr);
  EXPECT_TRUE(cell.PtInRect(wr.TopLeft()) && cell.PtInRect(CPoint(wr.right - 1, wr.bottom - 1))) << "over its cell";
  CString text;
  w->GetWindowText(text);
  EXPECT_EQ(text, "(555) ___-____");
  int a = 0, b = 0;
  static_cast<CEdit*>(w)->GetSel(a, b);
  EXPECT_EQ(a, 6) << "the caret at the next input position";
  // keys typed into the window follow the mask; a letter is refused
  Type(w, "1x2");
  w->GetWindowText(text);
  EXPECT_EQ(text, "(555) 12_-____");
  Key(w, VK_LEFT);
  static_cast<CEdit*>(w)->GetSel(a, b);
  EXPECT_EQ(a, 7);
  // Tab leaves the cell: the digits are stored and the window hides
  Key(w, VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "55512");
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(g));

  // a click on an inactive cell activates it with the caret at the input
  // position clicked, never beyond what was entered
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  c = Cell(g, 2, 1);
  CRect r = c->GetCellRect(2, 1);
  c->OnLButtonUp(0, CPoint(r.right - 2, r.CenterPoint().y), 0x0050);
  ASSERT_TRUE(c->IsActive());
  EXPECT_EQ(c->GetCaret(), 11) << "after the last entered digit";
  c->OnLButtonUp(0, CPoint(r.left + 1, r.CenterPoint().y), 0x0050);
  EXPECT_EQ(c->GetCaret(), 1) << "the bracket gives way to the first input position";
}

// A grid window that counts what its cells tell it.
class NotedGrid : public CGXGridWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  int modified = 0;
  void OnModifyCell(DWORD, DWORD) override { ++modified; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && wParam == MAKEWPARAM(0, EN_CHANGE)) commands.emplace_back(wParam, lParam);
    return CGXGridWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(MaskCellTest, TheEditWindowTellsItsParentOfEachChange) {
  auto* g = new NotedGrid;
  MakeGrid(6, 3, 360, 160, g);
  g->SetStyleRange(CGXCellRange(1, 1, 6, 2),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, "##-##"));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "1");
  CGXMaskControl* c = Cell(g, 1, 1);
  CWnd* w = c->GetWndPtr();
  ASSERT_NE(w, nullptr);
  g->commands.clear();
  g->modified = 0;
  // each accepted character: one EN_CHANGE with id 0 from the window, and
  // the grid learns of it; a refused one tells nobody
  Type(w, "2x3");
  ASSERT_EQ(g->commands.size(), 2u);
  EXPECT_EQ((HWND)g->commands[0].second, w->m_hWnd);
  EXPECT_EQ(g->modified, 2);
  Key(w, VK_BACK);
  EXPECT_EQ(g->modified, 3);
  Key(w, VK_LEFT);  // the caret alone changes nothing
  EXPECT_EQ(g->modified, 3);
  // an inactive cell's window is no longer the user's
  Key(w, VK_TAB);
  g->modified = 0;
  w->SendMessage(WM_SETTEXT, 0, (LPARAM) "99-99");
  g->SendMessage(WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), (LPARAM)w->m_hWnd);
  EXPECT_EQ(g->modified, 0);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "12");
}

TEST_F(MaskCellTest, TheFormattingRectangleAndTheCaretsLineFollowTheText) {
  CGXGridWnd* g = Grid("");  // free text
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetHorizontalAlignment(DT_RIGHT));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  Type(g, "ab");
  g->UpdateWindow();
  CGXMaskControl* c = Cell(g, 1, 1);
  auto* w = static_cast<CEdit*>(c->GetWndPtr());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->GetStyle() & ES_RIGHT);
  // the formatting rectangle is the client area, at least a line high
  CRect client, format;
  w->GetClientRect(&client);
  w->SendMessage(EM_GETRECT, 0, (LPARAM)&format);
  EXPECT_EQ(format.Width(), client.Width());
  EXPECT_GE(format.Height(), std::max<int>(client.Height(), 10));
  // a right-aligned text wider than the window edits from the left
  Type(w, "a long text that passes the right edge");
  EXPECT_FALSE(w->GetStyle() & ES_RIGHT);
  CString text;
  w->GetWindowText(text);
  EXPECT_EQ(text, "aba long text that passes the right edge");
  EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(w)) << "the window keeps the keys";
  c->SetSel(2, -1);
  Key(w, VK_BACK);
  EXPECT_TRUE(w->GetStyle() & ES_RIGHT) << "short again: aligned again";
  // lines of pasted text: the caret's line is the one shown, also after
  // the window was scrolled away
  Clip("one\r\ntwo\r\nthree");
  c->SetSel(0, -1);
  ASSERT_TRUE(c->Paste());
  ASSERT_EQ(w->GetLineCount(), 3);
  EXPECT_EQ(w->GetFirstVisibleLine(), 2);
  w->LineScroll(-2);
  ASSERT_EQ(w->GetFirstVisibleLine(), 0);
  Key(w, VK_SHIFT);
  EXPECT_EQ(w->GetFirstVisibleLine(), 2);
  Key(w, VK_HOME);
  EXPECT_EQ(w->GetFirstVisibleLine(), 0);
}

TEST_F(MaskCellTest, PictureOfInactiveAndActiveCells) {
  CGXGridWnd* g = Grid("(###) ###-####");
  g->SetValueRange(CGXCellRange(1, 1), "5551234567");
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetUserAttribute(GX_IDS_UA_INPUTMASK, "UU-####"));
  g->SetValueRange(CGXCellRange(2, 1), "ab1234");
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  Type(g, "0301");
  Pump();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/mask_cells.png"));
}

TEST_F(MaskCellTest, AnEditorUnderTheFrozenRowsLeavesThemUncovered) {
  CGXGridWnd* g = Grid("(###) ###-####");
  g->SetFrozenRows(2);
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  Type(g, "555");
  g->UpdateWindow();
  CGXMaskControl* c = Cell(g, 5, 1);
  ASSERT_TRUE(c->IsActive());
  CWnd* w = c->GetWndPtr();
  ASSERT_TRUE(w && w->IsWindowVisible());
  // the cell drawn across the bottom of the frozen rows (its row scrolled
  // partly under them): the window hides and the typed digits are drawn
  // between the mask's literals
  FrozenRowsDraw drawn(g, c, 5, 1, 130);
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_TRUE(c->IsActive()) << "still being edited";
  EXPECT_GT(drawn.dark, 10) << "the typed text is drawn in place of the window";
  // where the cell is in view again the window is back, with the text
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(w->IsWindowVisible());
  Type(g, "1234567");
  Key(g, VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(5, 1), "5551234567");
}

}  // namespace

// What the user sees as one character, typed a code point at a time (an
// emoji and its skin tone, emoji joined by joiners, a flag's two halves,
// Hangul jamo), takes one position of a mask and one character of free
// text: Left steps over it whole, the edit window's caret stands where the
// cell's does, and a character typed there goes before it.
TEST_F(MaskCellTest, ACharacterTypedACodePointAtATimeTakesOnePosition) {
  const std::string thumb = "\U0001F44D\U0001F3FD", family = "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                    flag = "\U0001F1E9\U0001F1EA", jamo = "\u1112\u1161\u11AB";
  CGXGridWnd* g = MakeGrid(8, 1, 360, 200);
  g->SetFocus();
  DWORD row = 0;
  for (const char* mask : {"&&&&", ""}) {
    for (const std::string& ch : {thumb, family, flag, jamo}) {
      SCOPED_TRACE(std::string("mask \"") + mask + "\": " + ch);
      ++row;
      g->SetStyleRange(CGXCellRange(row, 1),
                       &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, mask));
      ASSERT_TRUE(g->SetCurrentCell(row, 1));
      CGXMaskControl* c = Cell(g, row, 1);
      Type(g, ("a" + ch + "b").c_str());
      const std::string blanks = *mask ? "_" : "";
      EXPECT_EQ(std::string(Shown(c)), "a" + ch + "b" + blanks);
      Key(g, VK_LEFT);
      Key(g, VK_LEFT);
      EXPECT_EQ(c->GetCaret(), 1) << "before the character";
      auto* w = static_cast<CEdit*>(c->GetWndPtr());
      ASSERT_NE(w, nullptr);
      int a = -1, b = -1;
      w->GetSel(a, b);
      EXPECT_EQ(b, 1) << "the window's caret";
      Type(g, "x");
      EXPECT_EQ(std::string(Shown(c)), "ax" + ch + "b");
      Key(g, VK_TAB);
      EXPECT_EQ(std::string(g->GetValueRowCol(row, 1)), "ax" + ch + "b");
    }
  }
}
