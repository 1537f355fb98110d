// Dialogs from a resource script, driven by synthetic keys only: the tab and
// group order, mnemonics, the default button, and data exchange with its
// validation messages.
#include <platform/backend.h>
#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/gdisurface.h>
#include <platform/locale.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/testing/locales.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

class Settings : public CDialog {
 public:
  explicit Settings(CWnd* owner) : CDialog(IDD_SETTINGS, owner) {}
  CString name = "probe0";
  int count = 5;
  int fast = 0;
  int mode = 0;
  double gain = 1.5;
  std::vector<int> commands;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, name);
    DDV_MaxChars(pDX, name, 12);
    DDX_Text(pDX, IDC_COUNT, count);
    DDV_MinMaxInt(pDX, count, 1, 100);
    DDX_Check(pDX, IDC_FAST, fast);
    DDX_Radio(pDX, IDC_MODE_A, mode);
    DDX_Text(pDX, IDC_GAIN, gain);
  }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    commands.push_back(LOWORD(w));
    return CDialog::OnCommand(w, l);
  }
};

class DialogTest : public quilex::testing::DialogTest {
 protected:
  static int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }
  // A character typed as a mnemonic: the focus on OK (a button: characters
  // are mnemonics), then the character byte by byte, with Alt or without;
  // the control with the id `focus` has the focus after it (IDOK: none
  // took it).
  struct Typed {
    const char* typed;
    bool alt;
    int focus;
  };
  // The settings dialog with the texts `texts` sets, each case typed in
  // turn, then Esc.
  void TypeMnemonics(const std::function<void(HWND)>& texts, const std::vector<Typed>& cases) {
    quilex::dialogs::MessageBoxAnswerer boxes;
    Settings dlg(CWnd::FromHandle(owner_));
    Script s;
    Check(s, [&] { texts(dlg.m_hWnd); });
    for (const Typed& c : cases) {
      Check(s, [&dlg] { dlg.GotoDlgCtrl(dlg.GetDlgItem(IDOK)); });
      if (c.alt) s.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_MENU, {}});
      for (const char* p = c.typed; *p; ++p) s.push_back(Ev{Ev::Char, 0, 0, off::Button::Left, (unsigned char)*p, {}});
      if (c.alt) s.push_back(Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_MENU, {}});
      Check(s, [c] { EXPECT_EQ(FocusId(), c.focus) << c.typed << (c.alt ? " with Alt" : ""); });
    }
    Key(s, VK_ESCAPE);
    EXPECT_EQ(Run(dlg, std::move(s)), IDCANCEL);
  }
};

// A dialog laid out in units of its font grows with the desktop's text size
// (the screen's logical resolution), and every control's text stays whole
// in its control.
TEST_F(DialogTest, ATemplateGrowsWithTheTextSizeAndCutsNoText) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  LONG widthAt96 = 0;
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    quilex::SetScreenDpi(dpi);
    Settings dlg(CWnd::FromHandle(owner_));
    Script s;
    Check(s, [&] {
      RECT client, want{0, 0, 200, 120};
      dlg.GetClientRect(&client);
      dlg.MapDialogRect(&want);
      EXPECT_EQ(client.right, want.right);
      if (dpi == 96) widthAt96 = client.right;
      else EXPECT_NEAR(client.right, widthAt96 * dpi / 96.0, widthAt96 * dpi / 96.0 / 8);
      for (HWND child = GetWindow(dlg.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[64] = "";
        const int n = GetWindowText(child, text, sizeof text);
        char cls[32] = "";
        GetClassName(child, cls, sizeof cls);
        if (n <= 0 || CString(cls).CompareNoCase("Edit") == 0) continue;
        CString shown(text);
        shown.Remove('&');
        HDC dc = GetDC(child);
        HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(child, WM_GETFONT, 0, 0));
        SIZE extent{};
        GetTextExtentPoint32(dc, shown, shown.GetLength(), &extent);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        RECT box;
        GetClientRect(child, &box);
        // (check boxes and radio buttons: their mark before the text)
        const LONG mark = CString(cls).CompareNoCase("Button") == 0 &&
                                  (GetWindowLong(child, GWL_STYLE) & 0xF) != BS_PUSHBUTTON &&
                                  (GetWindowLong(child, GWL_STYLE) & 0xF) != BS_DEFPUSHBUTTON
                              ? extent.cy + 4
                              : 0;
        EXPECT_LE(extent.cx + mark, box.right) << text;
        EXPECT_LE(extent.cy, box.bottom) << text;
      }
    });
    Key(s, VK_ESCAPE);
    EXPECT_EQ(Run(dlg, std::move(s)), IDCANCEL);
  }
  quilex::SetScreenDpi(0);
}

TEST_F(DialogTest, KeysFillTheFieldsAndEnterHandsOutTheValues) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Settings dlg(CWnd::FromHandle(owner_));
  std::vector<Ev> s;
  std::vector<int> order;
  auto note = [&] { order.push_back(FocusId()); };
  Check(s, [&] {
    EXPECT_FALSE(IsWindowEnabled(owner_));        // modal: the owner is disabled
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_COUNT), 5u);  // OnInitDialog filled the fields
    // the template's size is in units of the dialog font
    RECT client, want{0, 0, 200, 120};
    dlg.GetClientRect(&client);
    dlg.MapDialogRect(&want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    note();
  });
  Type(s, "probe");  // the first tab stop has the focus, its text selected
  for (int i = 0; i < 7; ++i) {
    Key(s, VK_TAB);
    Check(s, note);
  }
  Key(s, VK_TAB);  // wraps to the first
  Check(s, note);
  for (int i = 0; i < 3; ++i) {
    ShiftTab(s);
    Check(s, note);
  }
  // now on OK
  ShiftTab(s);  // Gain
  ShiftTab(s);  // Mode A
  Check(s, [&] { EXPECT_EQ(FocusId(), IDC_MODE_A); });
  Key(s, VK_DOWN);
  Key(s, VK_DOWN);
  Key(s, VK_DOWN);  // wraps within the group, not into "Gain:"
  Key(s, VK_DOWN);
  Check(s, [&] {
    EXPECT_EQ(FocusId(), IDC_MODE_B);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MODE_B), (UINT)BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MODE_A), (UINT)BST_UNCHECKED);
  });
  ShiftTab(s);  // Mode A (the tab stop of the group); focus alone checks nothing
  ShiftTab(s);  // Fast
  Key(s, VK_SPACE);
  ShiftTab(s);  // Count
  Type(s, "42");
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(dlg, std::move(s)), IDOK);
  EXPECT_EQ(order, (std::vector<int>{IDC_NAME, IDC_COUNT, IDC_FAST, IDC_MODE_A, IDC_GAIN, IDOK, IDCANCEL, IDC_APPLY,
                                     IDC_NAME, IDC_APPLY, IDCANCEL, IDOK}));
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_STREQ((LPCTSTR)dlg.name, "probe");
  EXPECT_EQ(dlg.count, 42);
  EXPECT_EQ(dlg.fast, 1);
  EXPECT_EQ(dlg.mode, 1);
  EXPECT_DOUBLE_EQ(dlg.gain, 1.5);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(IsWindow(dlg.GetSafeHwnd()));
}

TEST_F(DialogTest, ABadNumberIsToldAndKeepsTheDialogOpen) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Settings dlg(CWnd::FromHandle(owner_));
  struct Case {
    const char* typed;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"4x", "Please enter an integer."},
      {"", "Please enter an integer."},
      {"99999999999", "Please enter an integer."},
      {"500", "Please enter an integer between 1 and 100."},
      {"0", "Please enter an integer between 1 and 100."},
      {"7", nullptr},
  };
  std::vector<Ev> s;
  Key(s, VK_TAB);  // Count
  size_t shown = 0;
  for (const Case& c : cases) {
    Type(s, c.typed);
    if (!*c.typed) Key(s, VK_DELETE);
    Key(s, VK_RETURN);
    if (!c.message) break;
    ++shown;
    Check(s, [&, c, shown] {
      ASSERT_EQ(boxes.Count(), shown) << c.typed;
      EXPECT_EQ(boxes.Last().call.text, c.message) << c.typed;
      EXPECT_TRUE(IsWindow(dlg.GetSafeHwnd()));
      EXPECT_EQ(FocusId(), IDC_COUNT) << c.typed;  // back to the field, its text selected
    });
  }
  EXPECT_EQ(Run(dlg, std::move(s)), IDOK);
  EXPECT_EQ(boxes.Count(), shown);
  EXPECT_EQ(dlg.count, 7);
}

// A number field gives back the value it showed, however small and
// however many digits it has: OK without an edit keeps values below the
// normal range of a double and values of 16 or 17 significant digits
// (the field shows 15) too; a typed text whose value is lost to zero or to
// infinity is refused.
TEST_F(DialogTest, ANumberFieldGivesBackTheValueItShowed) {
  for (double gain : {1e-310, 4.9406564584124654e-324, -2.5e-320, 2.2e-308, 1e300, 2.2250738585072014e-308,
                      0.30000000000000004, 1.0 / 3, -123456789.12345679, 1.7976931348623157e308, -0.0}) {
    quilex::dialogs::MessageBoxAnswerer boxes;
    Settings dlg(CWnd::FromHandle(owner_));
    dlg.gain = gain;
    std::vector<Ev> s;
    Key(s, VK_RETURN);
    Check(s, [&dlg] {  // a refused OK leaves the dialog open: it is closed
      if (::IsWindow(dlg.GetSafeHwnd())) dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Run(dlg, std::move(s)), IDOK) << gain;
    EXPECT_EQ(boxes.Count(), 0u) << gain;
    EXPECT_EQ(dlg.gain, gain);
    EXPECT_EQ(std::signbit(dlg.gain), std::signbit(gain));
  }
  for (const char* typed : {"1e-400", "1e999"}) {
    quilex::dialogs::MessageBoxAnswerer boxes;
    Settings dlg(CWnd::FromHandle(owner_));
    std::vector<Ev> s;
    Check(s, [&dlg, typed] { dlg.SetDlgItemText(IDC_GAIN, typed); });
    Key(s, VK_RETURN);
    Key(s, VK_ESCAPE);
    Run(dlg, std::move(s));
    ASSERT_EQ(boxes.Count(), 1u) << typed;
    EXPECT_EQ(boxes.Last().call.text, "Please enter a number.") << typed;
  }
}

TEST_F(DialogTest, MnemonicsDefaultButtonAndEscape) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Settings dlg(CWnd::FromHandle(owner_));
  auto isDefault = [&](int id) {
    return (SendMessage(dlg.GetDlgItem(id)->GetSafeHwnd(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  };
  std::vector<Ev> s;
  Check(s, [&] {
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
    EXPECT_TRUE(isDefault(IDOK));
  });
  Key(s, VK_TAB);
  Key(s, VK_TAB);  // Fast: a button, so letters are mnemonics
  Type(s, "g");    // a static's mnemonic: the control after it
  Check(s, [&] { EXPECT_EQ(FocusId(), IDC_GAIN); });
  ShiftTab(s);
  ShiftTab(s);   // Fast
  Type(s, "a");  // a push button's mnemonic clicks it
  Check(s, [&] {
    EXPECT_EQ(dlg.commands.back(), IDC_APPLY);
    EXPECT_EQ(FocusId(), IDC_APPLY);
    EXPECT_TRUE(isDefault(IDC_APPLY));  // the default look follows the focus
    EXPECT_FALSE(isDefault(IDOK));
  });
  Key(s, VK_TAB);  // Name: the default look goes back to OK
  Check(s, [&] {
    EXPECT_TRUE(isDefault(IDOK));
    EXPECT_FALSE(isDefault(IDC_APPLY));
  });
  Type(s, "changed");
  Key(s, VK_ESCAPE);
  EXPECT_EQ(Run(dlg, std::move(s)), IDCANCEL);
  EXPECT_STREQ((LPCTSTR)dlg.name, "probe0");  // cancel exchanges nothing
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(boxes.Count(), 0u);
}

// A control's mnemonic is a whole character of any alphabet, in either
// case, typed alone (a button has the focus) or with Alt, however its bytes
// arrive (one a message, as a desktop brings a character no key makes); a
// label whose mnemonic shares its first byte with another's answers only
// for its own character.
TEST_F(DialogTest, MnemonicsAreWholeCharactersOfAnyAlphabetAndCase) {
  TypeMnemonics(
      [](HWND dlg) {
        SetDlgItemText(dlg, IDC_FAST,
                       "&\xC3\x96"
                       "ffnen");
        SetDlgItemText(dlg, IDC_APPLY,
                       "&\xC3\x84"
                       "ndern");
        SetDlgItemText(dlg, IDC_MODE_A, "&\xCE\xA3\xCF\x8D\xCE\xBD\xCE\xBF\xCF\x88\xCE\xB7");
        SetDlgItemText(dlg, IDC_MODE_B, "&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");
        SetDlgItemText(dlg, IDC_MODE_C, "&\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0");
      },
      {
          {"\xC3\xA4", false, IDC_APPLY},  // ä: &Ändern, though &Öffnen comes first with the same first byte
          {"\xC3\x84", true, IDC_APPLY},
          {"\xC3\xB6", false, IDC_FAST},
          {"\xD1\x84", false, IDC_MODE_B},  // ф
          {"\xD0\xBF", false, IDC_MODE_C},  // п
          {"\xD0\x9F", true, IDC_MODE_C},   // П
          {"\xD0\x96", false, IDOK},        // Ж
          {"\xCF\x82", false, IDC_MODE_A},  // ς: Σ
      });
}

// In Turkish "i" is the small "İ" and "ı" the small "I": the key of "i"
// chooses a label's "&İ", else an English label's "&I", as the desktop's
// own dialogs do; "ı" chooses "&I".
TEST_F(DialogTest, TheKeyOfISelectsAnEnglishMnemonicInTurkish) {
  quilex::LocaleTable turkish;
  ASSERT_TRUE(quilex::testing::EnsureLocale("tr_TR.UTF-8") && quilex::LocaleTableFromName("tr_TR.UTF-8", turkish));
  quilex::LocaleScope scope(turkish);
  TypeMnemonics([](HWND dlg) { SetDlgItemText(dlg, IDC_FAST, "First &Index"); },
                {{"i", false, IDC_FAST}, {"i", true, IDC_FAST}, {"\xC4\xB1", true, IDC_FAST}, {"I", true, IDC_FAST}});
  TypeMnemonics(
      [](HWND dlg) {
        SetDlgItemText(dlg, IDC_FAST, "First &Index");
        SetDlgItemText(dlg, IDC_APPLY, "&\xC4\xB0ptal");  // İptal
      },
      {{"i", true, IDC_APPLY}, {"\xC4\xB1", true, IDC_FAST}});
}

// A mnemonic is a label's: the "&" in a text the user typed into a field
// is a character, and the key goes to the button whose label names it.
TEST_F(DialogTest, AFieldsTextIsNoMnemonic) {
  TypeMnemonics(
      [](HWND dlg) {
        SetDlgItemText(dlg, IDC_NAME, "AT&T");
        SetDlgItemText(dlg, IDC_COUNT, "R&D");
        SetDlgItemText(dlg, IDC_GAIN, "\xD0\x9E\xD0\x9E\xD0\x9E &\xD0\xA4\xD0\xB8\xD1\x80\xD0\xBC\xD0\xB0");
        SetDlgItemText(dlg, IDC_FAST, "&Test");
        SetDlgItemText(dlg, IDC_MODE_A, "&Delete");
        SetDlgItemText(dlg, IDC_MODE_B, "&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");
      },
      {
          {"t", true, IDC_FAST},            // "AT&T" in a field before "&Test"
          {"d", true, IDC_MODE_A},          // "R&D" before "&Delete"
          {"\xD1\x84", false, IDC_MODE_B},  // ф: "ООО &Фирма" before "&Файл"
      });
}

// A modal dialog given no parent is modal to the application's main window
// and opens centred over it.
TEST_F(DialogTest, WithoutAParentTheMainWindowOwnsTheDialogAndItOpensCentredOverIt) {
  CWinApp app("Dialogs");
  CWnd main;
  main.Attach(owner_);
  app.m_pMainWnd = &main;
  SetWindowPos(owner_, nullptr, 200, 150, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
  Settings dlg(nullptr);
  Script s;
  Check(s, [&] {
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), owner_);
    RECT o, d;
    GetWindowRect(owner_, &o);
    GetWindowRect(dlg.m_hWnd, &d);
    EXPECT_NEAR(d.left + d.right, o.left + o.right, 2);
    EXPECT_NEAR(d.top + d.bottom, o.top + o.bottom, 2);
  });
  Key(s, VK_ESCAPE);
  EXPECT_EQ(Run(dlg, std::move(s)), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner_));

  app.m_pMainWnd = nullptr;
  main.Detach();
}

TEST_F(DialogTest, ModelessDialogAndTheHandleCalls) {
  Settings dlg(nullptr);
  ASSERT_TRUE(dlg.Create(IDD_SETTINGS, CWnd::FromHandle(owner_)));
  HWND h = dlg.GetSafeHwnd();
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetNextDlgTabItem(h, GetDlgItem(h, IDC_NAME), TRUE), GetDlgItem(h, IDC_APPLY));
  EXPECT_EQ(GetNextDlgGroupItem(h, GetDlgItem(h, IDC_MODE_A), TRUE), GetDlgItem(h, IDC_MODE_C));
  dlg.SetDefID(IDC_APPLY);
  EXPECT_EQ(dlg.GetDefID(), (DWORD)MAKELONG(IDC_APPLY, DC_HASDEFID));
  dlg.CheckRadioButton(IDC_MODE_A, IDC_MODE_C, IDC_MODE_C);
  dlg.SetDlgItemText(IDC_GAIN, "2.25");
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.mode, 2);
  EXPECT_DOUBLE_EQ(dlg.gain, 2.25);
  dlg.SetDlgItemText(IDC_NAME, "a name far too long");
  quilex::dialogs::MessageBoxAnswerer boxes;
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(boxes.Last().call.text, "Please enter no more than 12 characters.");
  EXPECT_STREQ((LPCTSTR)dlg.name, "a name far too long");  // exchanged before the check failed
  dlg.DestroyWindow();
}

}  // namespace
