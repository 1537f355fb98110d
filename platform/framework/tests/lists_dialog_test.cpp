// A dialog with combo boxes exchanged by DDX_CBIndex, DDX_CBString and
// DDX_CBStringExact, driven by keys: mnemonics reach a combo through its
// label, and Enter and Esc close an open list without ending the dialog.
#include <platform/backend.h>
#include <platform/combobox.h>
#include <platform/smallctrls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lists_dialog/lists_ids.h"

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

class Probe : public CDialog {
 public:
  explicit Probe(CWnd* owner) : CDialog(IDD_PROBE, owner) {}
  int reference = 2;
  CString channel = "2";
  CString device = "device 2";
  BOOL OnInitDialog() override {
    for (const char* s : {"Ref 1", "Ref 2", "Ref 3", "Ref 4", "Ref 5"})
      SendDlgItemMessage(IDC_REFERENCE, CB_ADDSTRING, 0, (LPARAM)s);
    for (const char* s : {"10", "12", "20"}) SendDlgItemMessage(IDC_CHANNEL, CB_ADDSTRING, 0, (LPARAM)s);
    for (const char* s : {"Device 3", "Device 1", "Device 2"})
      SendDlgItemMessage(IDC_DEVICE, CB_ADDSTRING, 0, (LPARAM)s);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_CBIndex(pDX, IDC_REFERENCE, reference);
    DDX_CBString(pDX, IDC_CHANNEL, channel);
    DDX_CBStringExact(pDX, IDC_DEVICE, device);
  }
};

class ComboDialogTest : public quilex::testing::DialogTest {
 protected:
  // The dialog control that holds the focus (a combo for its edit).
  static int FocusId() {
    HWND f = GetFocus();
    if (f && GetDlgCtrlID(f) == QUILEX_COMBO_EDIT_ID) f = GetParent(f);
    return f ? GetDlgCtrlID(f) : 0;
  }
  static std::string Text(HWND h) {
    char buf[64] = {};
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
};

TEST_F(ComboDialogTest, KeysChooseAndEnterHandsOutTheValues) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Probe dlg(CWnd::FromHandle(owner_));
  std::vector<Ev> s;
  Check(s, [&] {
    // Loaded: the index, the first item the text starts, the item matched whole.
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_REFERENCE, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_CHANNEL)->m_hWnd), "20");
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_DEVICE)->m_hWnd), "Device 2");
    EXPECT_EQ(FocusId(), IDC_REFERENCE);
    // The small controls of the template, with their styles from the script.
    HWND spin = dlg.GetDlgItem(IDC_SPIN)->m_hWnd;
    EXPECT_EQ((HWND)::SendMessage(spin, UDM_GETBUDDY, 0, 0), dlg.GetDlgItem(IDC_COUNT)->m_hWnd);
    EXPECT_EQ(::GetWindowLong(spin, GWL_STYLE) & 0xFF,
              UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
    EXPECT_TRUE(::GetWindowLong(dlg.GetDlgItem(IDC_PROGRESS)->m_hWnd, GWL_STYLE) & PBS_SMOOTH);
    EXPECT_EQ(::GetWindowLong(dlg.GetDlgItem(IDC_RATE)->m_hWnd, GWL_STYLE) & 0xFF, TBS_AUTOTICKS | TBS_BOTH);
  });
  Alt(s, 'H');  // the label's mnemonic: the channel's edit, its text selected
  Check(s, [&] { EXPECT_EQ(FocusId(), IDC_CHANNEL); });
  Key(s, '3');
  Key(s, '3');
  Alt(s, 'R');
  Key(s, VK_F4);
  Key(s, VK_DOWN);
  Key(s, VK_RETURN);  // closes the list only
  Check(s, [&] {
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.SendDlgItemMessage(IDC_REFERENCE, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_REFERENCE, CB_GETCURSEL, 0, 0), 3);
  });
  Key(s, VK_F4);
  Key(s, VK_DOWN);
  Key(s, VK_ESCAPE);  // closes the list only; the key's choice stays
  Check(s, [&] {
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.SendDlgItemMessage(IDC_REFERENCE, CB_GETDROPPEDSTATE, 0, 0));
  });
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(dlg, std::move(s)), IDOK);
  EXPECT_EQ(dlg.reference, 4);  // "Ref 5"
  EXPECT_STREQ((LPCTSTR)dlg.channel, "33");
  EXPECT_STREQ((LPCTSTR)dlg.device, "Device 2");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ComboDialogTest, ValuesThatNoItemMatchesRoundTrip) {
  Probe dlg(CWnd::FromHandle(owner_));
  dlg.reference = -1;
  dlg.channel = "77";
  dlg.device = "Device";  // only a prefix: the exact exchange finds nothing
  std::vector<Ev> s;
  Check(s, [&] {
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_REFERENCE, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_DEVICE, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_DEVICE)->m_hWnd), "Device");
  });
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(dlg, std::move(s)), IDOK);
  EXPECT_EQ(dlg.reference, -1);
  EXPECT_STREQ((LPCTSTR)dlg.channel, "77");
  EXPECT_STREQ((LPCTSTR)dlg.device, "Device");
}

// A dialog whose template list box becomes a check list, as property pages do.
class Bars : public CDialog {
 public:
  explicit Bars(CWnd* owner) : CDialog(IDD_CHECKS, owner) {}
  CCheckListBox list;
  std::vector<int> changes;  // items whose check changed, as the parent heard
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    list.SubclassDlgItem(IDC_BARS, this);
    list.SetItemHeight(0, 0);  // raised to what a box needs
    for (const char* s : {"Standard", "Drawing", "Status"}) list.AddString(s);
    list.SetCheck(0, 1);
    list.SetCurSel(0);
    return TRUE;
  }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    if (LOWORD(w) == IDC_BARS && HIWORD(w) == CLBN_CHKCHANGE) changes.push_back(list.GetCurSel());
    return CDialog::OnCommand(w, l);
  }
};

TEST_F(ComboDialogTest, TemplateListBoxBecomesACheckList) {
  Bars dlg(CWnd::FromHandle(owner_));
  std::vector<Ev> s;
  Check(s, [&] {
    EXPECT_EQ(dlg.list.GetItemHeight(0), dlg.list.CalcMinimumItemHeight());
    // A press on the second item's box.
    RECT r;
    dlg.list.GetItemRect(1, &r);
    dlg.list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
    dlg.list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
  });
  Check(s, [&] {
    EXPECT_EQ(dlg.list.GetCheck(1), 1);
    dlg.list.SetFocus();
  });
  Key(s, VK_DOWN);
  Key(s, VK_SPACE);  // the third item's box
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(dlg, std::move(s)), IDOK);
  EXPECT_EQ(dlg.changes, (std::vector<int>{1, 2}));
  EXPECT_EQ(dlg.list.m_hWnd, nullptr);
}

}  // namespace
