// Characters of 2, 3 and 4 bytes typed byte by byte (as both backends
// deliver them: one WM_CHAR per UTF-8 byte) into every text control of the
// grid and of the platform, then stepped over, deleted, cut, pasted and
// limited: no control ever splits a character.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxmask.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/richedit.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace off = quilex::offscreen;

// "é" is 2 bytes, "€" 3, "𝄞" 4.
#define E_ACUTE "\xC3\xA9"
#define EURO "\xE2\x82\xAC"
#define CLEF "\xF0\x9D\x84\x9E"

void Keys(const std::string& script) { PressKeys(script); }

// One text control: made with a maximum length (0: none) and focused; its
// text as the user would keep it.
struct Control {
  const char* name;
  std::function<void(int limit)> make;
  std::function<CString()> text;
  int limit;            // in the control's own measure (bytes or characters)
  const char* limited;  // what "x€€€€" typed against that limit leaves
};

struct Step {
  const char* keys;
  const char* text;
};

// From an empty control: type, Backspace, Delete, a selection cut and
// pasted elsewhere, a selection deleted.
const Step kSteps[] = {
    {"'a" E_ACUTE EURO CLEF "'", "a" E_ACUTE EURO CLEF},
    {"Back", "a" E_ACUTE EURO},
    {"Home Del", E_ACUTE EURO},
    {"Home Right Shift+Home", E_ACUTE EURO},
    {"Ctrl+X", EURO},
    {"End Ctrl+V", EURO E_ACUTE},
    {"Home Shift+End Del", ""},
};

class TypingCharacters : public GridTest {
 protected:
  HWND window_ = nullptr;

  // A platform control as a child of a plain top-level window.
  void MakeWindow(const char* cls, DWORD style, UINT limitMessage, int limit) {
    if (window_) ::DestroyWindow(window_);
    quilex::controls::RegisterClasses();
    MakeGrid(2, 2, 300, 120);  // the grid is only the top-level window here
    m_grid->ShowWindow(SW_HIDE);
    window_ = ::CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 4, 4, 260, 24, m_frame->m_hWnd, (HMENU)7,
                               nullptr, nullptr);
    ASSERT_TRUE(window_) << cls;
    // the rich edit takes its limit in lParam, the others in wParam
    if (limit) ::SendMessage(window_, limitMessage, limitMessage == EM_EXLIMITTEXT ? 0 : (WPARAM)limit, limit);
    HWND focus = window_;
    if (HWND child = ::GetWindow(window_, GW_CHILD)) focus = child;  // a combo box's edit
    ::SetFocus(focus);
    off::Pump();
  }
  CString WindowText() const {
    char buf[256] = {};
    ::GetWindowText(window_, buf, sizeof buf);
    return buf;
  }
  // A grid cell of the given kind, current and inactive, in a fresh grid.
  void MakeCell(WORD control, const char* mask, int limit) {
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
    CGXGridWnd* g = MakeGrid(4, 2, 360, 120);
    g->SetColWidth(1, 1, 240);
    CGXStyle s;
    s.SetControlId(control);
    if (mask) s.SetUserAttribute(GX_IDS_UA_INPUTMASK, mask);
    if (limit) s.SetMaxLength(limit);
    g->SetStyleRange(CGXCellRange(1, 1), &s);
    g->SetFocus();
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    off::Pump();
  }
  // What the cell holds: the editor's text while active (a mask cell's
  // input characters, without prompts), else the stored value.
  CString CellText(bool inputOnly) const {
    CString s;
    CGXControl* c = m_grid->GetCurrentCellControl();
    if (!c || !c->IsActive()) return m_grid->GetValueRowCol(1, 1);
    if (inputOnly) c->GetValue(s);
    else c->GetCurrentText(s);
    return s;
  }
  void TearDown() override {
    if (window_) ::DestroyWindow(window_);
    GridTest::TearDown();
  }
};

TEST_F(TypingCharacters, EveryTextControlKeepsWholeCharacters) {
  const Control controls[] = {
      {"platform edit", [&](int n) { MakeWindow("Edit", ES_AUTOHSCROLL, EM_LIMITTEXT, n); },
       [&] { return WindowText(); }, 7, "x" EURO EURO},
      {"platform rich edit", [&](int n) { MakeWindow(RICHEDIT_CLASS, ES_AUTOHSCROLL, EM_EXLIMITTEXT, n); },
       [&] { return WindowText(); }, 7, "x" EURO EURO},
      {"platform combo box", [&](int n) { MakeWindow("ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, CB_LIMITTEXT, n); },
       [&] { return WindowText(); }, 7, "x" EURO EURO},
      {"grid edit cell", [&](int n) { MakeCell(GX_IDS_CTRL_EDIT, nullptr, n); }, [&] { return CellText(false); }, 7,
       "x" EURO EURO},
      {"grid mask cell, free text", [&](int n) { MakeCell(GX_IDS_CTRL_MASKEDIT, nullptr, n); },
       [&] { return CellText(true); }, 3, "x" EURO EURO},
      {"grid mask cell, mask &&&&", [&](int) { MakeCell(GX_IDS_CTRL_MASKEDIT, "&&&&", 0); },
       [&] { return CellText(true); }, 0, "x" EURO EURO EURO},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    c.make(0);
    for (const Step& s : kSteps) {
      Keys(s.keys);
      EXPECT_EQ(std::string(c.text()), s.text) << "after " << s.keys;
    }
    c.make(c.limit);
    Keys("'x" EURO EURO EURO EURO "'");
    EXPECT_EQ(std::string(c.text()), c.limited) << "against the maximum length";
  }
}

}  // namespace

// The two-byte assembly of WM_CHAR holds a two-byte character's lead byte
// until its second byte; the bytes of longer characters pass through one by
// one: appended as they come, every character is whole again.
TEST(CollectDbcsCharTest, TheBytesOfEveryCharacterComeThroughWholeAndInOrder) {
  const std::string typed = "a" E_ACUTE "b" EURO CLEF E_ACUTE;
  CString got;
  BOOL pending = FALSE;
  BYTE lead = 0;
  int whole = 0;
  for (unsigned char b : typed) {
    CString text;
    const BOOL taken = CollectDbcsChar(b, text, pending, lead);
    if (taken && pending) {
      EXPECT_TRUE(text.IsEmpty());
      continue;
    }
    if (taken) ++whole;
    got += text;
  }
  EXPECT_FALSE(pending);
  EXPECT_EQ(std::string((const char*)got), typed);
  EXPECT_EQ(whole, 2);  // the two "é"
}
