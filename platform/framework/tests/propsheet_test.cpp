// Property sheets driven by synthetic keys and clicks: page activation, OK,
// Cancel and Apply with the pages' answers, validation that keeps a page,
// pages added and removed while the sheet runs, modeless sheets.
#include <platform/backend.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/propsheet.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "propsheet/propsheet_ids.h"

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

std::vector<std::string> g_log;

// A page that writes what the sheet asks of it into g_log as "<tag>:<what>".
class LoggedPage : public CPropertyPage {
 public:
  LoggedPage(UINT id, std::string tag, UINT caption = 0) : CPropertyPage(id, caption), tag_(std::move(tag)) {}
  std::function<void(CDataExchange*)> exchange;
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
  BOOL OnSetActive() override {
    g_log.push_back(tag_ + ":set");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    BOOL ok = CPropertyPage::OnKillActive();
    g_log.push_back(tag_ + (ok ? ":kill" : ":kill-refused"));
    return ok;
  }
  void OnOK() override { g_log.push_back(tag_ + ":ok"); }
  void OnCancel() override { g_log.push_back(tag_ + ":cancel"); }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    if (LOWORD(w) == IDC_PRESS && HIWORD(w) == BN_CLICKED) {
      g_log.push_back(tag_ + ":press");
      SetModified();
      return TRUE;
    }
    return CPropertyPage::OnCommand(w, l);
  }

 private:
  std::string tag_;
};

struct Pages {
  LoggedPage one{IDD_PAGE_ONE, "1"};
  LoggedPage two{IDD_PAGE_TWO, "2"};
  LoggedPage three{IDD_PAGE_THREE, "3", IDS_THIRD};
  int count = 5;
  int fast = 0;
  CString name = "probe";
  CString level = "";
  Pages() {
    one.exchange = [this](CDataExchange* pDX) {
      DDX_Text(pDX, IDC_COUNT, count);
      DDV_MinMaxInt(pDX, count, 1, 100);
      DDX_Check(pDX, IDC_FAST, fast);
    };
    two.exchange = [this](CDataExchange* pDX) { DDX_Text(pDX, IDC_NAME, name); };
    three.exchange = [this](CDataExchange* pDX) { DDX_Text(pDX, IDC_LEVEL, level); };
  }
};

// A sheet whose own OK handler replaces the default one.
class OwnOkSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  void OnOwnOk() {
    g_log.push_back("sheet:ok");
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnOkSheet, CPropertySheet)
ON_COMMAND(IDOK, OnOwnOk)
END_MESSAGE_MAP()

class PropSheetTest : public quilex::testing::DialogTest {
 protected:
  PropSheetTest() {
    owner_width_ = 600;
    owner_height_ = 450;
  }
  void SetUp() override {
    DialogTest::SetUp();
    g_log.clear();
  }
  // Where things of a sheet will be on the screen: the sheet is made once
  // modeless (at the place the modal run gives it too) and measured.
  std::vector<POINT> Probe(CPropertySheet& sheet, const std::vector<std::function<RECT()>>& where) {
    std::vector<POINT> out;
    EXPECT_TRUE(sheet.Create(CWnd::FromHandle(owner_)));
    off::Pump();
    for (const auto& w : where) {
      RECT r = w();
      out.push_back(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    sheet.DestroyWindow();
    g_log.clear();
    return out;
  }
  static RECT ScreenRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  static RECT TabScreenRect(CPropertySheet& sheet, int i) {
    RECT r{};
    CTabCtrl* tab = sheet.GetTabControl();
    tab->GetItemRect(i, &r);
    tab->ClientToScreen(&r);
    return r;
  }
  static std::vector<std::string> Take() {
    auto out = g_log;
    g_log.clear();
    return out;
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(PropSheetTest, PagesHearActivationAndOkAppliesEveryPageShown) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Pages p;
  CPropertySheet sheet(IDS_SHEET, CWnd::FromHandle(owner_));
  sheet.AddPage(&p.one);
  sheet.AddPage(&p.two);
  sheet.AddPage(&p.three);
  std::vector<Ev> s;
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:set"}));
    EXPECT_FALSE(IsWindowEnabled(owner_));
    CString caption;
    sheet.GetWindowText(caption);
    EXPECT_STREQ((LPCTSTR)caption, "Probe properties");
    CTabCtrl* tab = sheet.GetTabControl();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetItemCount(), 3);
    char text[32];
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tab->GetItem(0, &item);
    EXPECT_STREQ(text, "General");  // the template's caption
    tab->GetItem(2, &item);
    EXPECT_STREQ(text, "Level");  // the caption string given to the page
    CWnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->IsWindowEnabled());
    // the page fills the tab's display area, which holds the largest page
    RECT page, want{0, 0, 180, 110};
    p.one.GetWindowRect(&page);
    p.one.MapDialogRect(&want);
    EXPECT_GE(page.right - page.left, want.right);
    EXPECT_GE(page.bottom - page.top, want.bottom);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);  // the page's first field, its text selected
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // the sheet answers with the first page's font, as its tabs and buttons use it
    HFONT font = (HFONT)sheet.SendMessage(WM_GETFONT);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ((HFONT)tab->SendMessage(WM_GETFONT), font);
    EXPECT_EQ((HFONT)::SendMessage(::GetDlgItem(sheet.GetSafeHwnd(), IDOK), WM_GETFONT, 0, 0), font);
  });
  Type(s, "42");
  With(s, VK_CONTROL, VK_TAB);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:kill", "2:set"}));
    EXPECT_EQ(sheet.GetActivePage(), &p.two);
    EXPECT_FALSE(p.one.IsWindowVisible());
    // a page is a child of the sheet even when its template says popup
    EXPECT_TRUE(p.two.GetStyle() & WS_CHILD);
    EXPECT_FALSE(p.two.GetStyle() & WS_CAPTION);
    EXPECT_EQ(p.two.GetParent(), &sheet);
    EXPECT_EQ(p.count, 42);  // leaving the page exchanged its fields
  });
  Check(s, [&] { EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME); });  // the new page's first field
  // Tab runs on to the sheet's buttons; the focused one shows the default look
  Key(s, VK_TAB);
  Check(s, [&] { EXPECT_EQ(GetFocus(), ::GetDlgItem(sheet.GetSafeHwnd(), IDOK)); });
  Key(s, VK_TAB);
  Check(s, [&] {
    HWND cancel = ::GetDlgItem(sheet.GetSafeHwnd(), IDCANCEL), ok = ::GetDlgItem(sheet.GetSafeHwnd(), IDOK);
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_EQ(GetWindowLong(cancel, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
  });
  Key(s, VK_TAB);  // Apply is disabled: skipped
  Check(s, [&] { EXPECT_EQ(GetFocus(), sheet.GetTabControl()->GetSafeHwnd()); });
  Key(s, VK_TAB);  // and round to the page
  Check(s, [&] {
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
    EXPECT_EQ(GetWindowLong(::GetDlgItem(sheet.GetSafeHwnd(), IDOK), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  });
  Type(s, "abc");
  With(s, VK_CONTROL, VK_NEXT);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"2:kill", "3:set"}));
    // a template's tree control, with the tree styles the resource script named
    HWND tree = ::GetDlgItem(p.three.GetSafeHwnd(), IDC_TREE);
    ASSERT_NE(tree, nullptr);
    char cls[32] = {};
    GetClassName(tree, cls, sizeof cls);
    EXPECT_STREQ(cls, WC_TREEVIEW);
    EXPECT_EQ(GetWindowLong(tree, GWL_STYLE) & 0xFF,
              TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP);
  });
  With(s, VK_CONTROL, VK_TAB);  // wraps to the first page, whose fields show the members again
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"3:kill", "1:set"}));
    EXPECT_EQ(p.one.GetDlgItemInt(IDC_COUNT), 42u);
  });
  Key(s, VK_RETURN);  // OK
  EXPECT_EQ(Run(sheet, std::move(s)), IDOK);
  EXPECT_EQ(Take(), (Log{"1:kill", "1:ok", "2:ok", "3:ok"}));
  EXPECT_STREQ((LPCTSTR)p.name, "abc");
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(IsWindow(sheet.GetSafeHwnd()));
  EXPECT_FALSE(IsWindow(p.one.GetSafeHwnd()));
}

TEST_F(PropSheetTest, ABadFieldKeepsItsPageAndCancelResetsOnlyPagesShown) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Pages p;
  CPropertySheet sheet("Probe", CWnd::FromHandle(owner_));
  sheet.AddPage(&p.one);
  sheet.AddPage(&p.two);
  const auto at = Probe(sheet, {[&] { return TabScreenRect(sheet, 1); }});
  std::vector<Ev> s;
  Type(s, "4x");
  With(s, VK_CONTROL, VK_TAB);  // refused: the page stays, the message is shown
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:set", "1:kill-refused"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(boxes.Last().call.text, "Please enter an integer.");
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);
  });
  // a click on the other tab is refused the same way
  ClickAt(s, at[0]);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:kill-refused"}));
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
  });
  Key(s, VK_RETURN);  // OK refused too
  Check(s, [&] { EXPECT_EQ(Take(), (Log{"1:kill-refused"})); });
  Key(s, VK_ESCAPE);
  EXPECT_EQ(Run(sheet, std::move(s)), IDCANCEL);
  EXPECT_EQ(Take(), (Log{"1:cancel"}));  // page two was never made: nothing to reset
  EXPECT_EQ(p.count, 5);
  EXPECT_EQ(boxes.Count(), 3u);
}

TEST_F(PropSheetTest, ApplyFollowsModifiedPagesAndCanBeLeftOut) {
  Pages p;
  CPropertySheet sheet("Probe", CWnd::FromHandle(owner_));
  sheet.AddPage(&p.one);
  sheet.AddPage(&p.two);
  const auto at = Probe(sheet, {[&] { return ScreenRect(p.one.GetDlgItem(IDC_PRESS)->GetSafeHwnd()); },
                                [&] { return TabScreenRect(sheet, 1); },
                                [&] { return ScreenRect(sheet.GetDlgItem(ID_APPLY_NOW)->GetSafeHwnd()); },
                                [&] { return ScreenRect(sheet.GetDlgItem(IDCANCEL)->GetSafeHwnd()); }});
  std::vector<Ev> s;
  ClickAt(s, at[0]);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:set", "1:press"}));
    EXPECT_TRUE(p.one.IsModified());
    EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  });
  ClickAt(s, at[1]);  // the mouse changes pages too
  Check(s, [&] { EXPECT_EQ(Take(), (Log{"1:kill", "2:set"})); });
  ClickAt(s, at[2]);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"2:kill", "1:ok", "2:ok"}));  // applied; the sheet stays
    EXPECT_FALSE(p.one.IsModified());
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    p.two.SetModified(TRUE);
    EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    p.two.SetModified(FALSE);
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  });
  ClickAt(s, at[3]);
  EXPECT_EQ(Run(sheet, std::move(s)), IDCANCEL);
  EXPECT_EQ(Take(), (Log{"1:cancel", "2:cancel"}));

  // without Apply Now
  CPropertySheet plain("Plain", CWnd::FromHandle(owner_));
  plain.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  plain.AddPage(&p.one);
  std::vector<Ev> s2;
  Check(s2, [&] {
    EXPECT_EQ(plain.GetDlgItem(ID_APPLY_NOW), nullptr);
    EXPECT_NE(plain.GetDlgItem(IDCANCEL), nullptr);
  });
  Key(s2, VK_ESCAPE);
  EXPECT_EQ(Run(plain, std::move(s2)), IDCANCEL);
}

TEST_F(PropSheetTest, PagesComeAndGoWhileTheSheetRuns) {
  Pages p;
  OwnOkSheet sheet("Wizard", CWnd::FromHandle(owner_));
  sheet.AddPage(&p.one);
  sheet.AddPage(&p.two);
  std::vector<Ev> s;
  Check(s, [&] {
    Take();
    sheet.AddPage(&p.three);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
    EXPECT_FALSE(IsWindow(p.three.GetSafeHwnd()));  // made when first shown
    sheet.RemovePage(&p.one);                       // the active page goes: the next one takes its place
    EXPECT_EQ(Take(), (Log{"2:set"}));
    EXPECT_FALSE(IsWindow(p.one.GetSafeHwnd()));
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetActivePage(), &p.two);
    EXPECT_TRUE(sheet.SetActivePage(&p.three));
    EXPECT_EQ(Take(), (Log{"2:kill", "3:set"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 1);
    sheet.GetTabControl()->ShowWindow(SW_HIDE);  // pages keep their place without the tabs
    sheet.AddPage(&p.one);
    EXPECT_TRUE(sheet.SetActivePage(2));
    EXPECT_TRUE(p.one.IsWindowVisible());
    EXPECT_EQ(Take(), (Log{"3:kill", "1:set"}));
    // a sheet made wider keeps working
    RECT r;
    sheet.GetWindowRect(&r);
    sheet.SetWindowPos(nullptr, 0, 0, r.right - r.left + 400, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(sheet.SetActivePage(7));
  });
  Key(s, VK_RETURN);  // the sheet's own OK handler runs instead of the default
  EXPECT_EQ(Run(sheet, std::move(s)), IDOK);
  EXPECT_EQ(Take(), (Log{"sheet:ok"}));
}

TEST_F(PropSheetTest, ModelessSheetEndsWithItsButtons) {
  Pages p;
  CPropertySheet sheet("Modeless");
  sheet.AddPage(&p.one);
  sheet.AddPage(&p.two);
  EXPECT_TRUE(sheet.SetActivePage(1));  // before the window: the start page
  ASSERT_TRUE(sheet.Create(CWnd::FromHandle(owner_)));
  EXPECT_TRUE(sheet.IsWindowVisible());
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(sheet.GetActivePage(), &p.two);
  EXPECT_EQ(Take(), (Log{"2:set"}));
  sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(Take(), (Log{"2:kill", "2:ok"}));
  EXPECT_FALSE(IsWindow(sheet.GetSafeHwnd()));
  // an empty sheet makes no window
  CPropertySheet empty("Empty");
  EXPECT_EQ(empty.DoModal(), -1);
}

// The icons of a tree: a 16-colour bitmap resource cut into 16-pixel images, white transparent.
TEST_F(PropSheetTest, ImageListCutsABitmapResourceWithAMaskColour) {
  CImageList icons;
  ASSERT_TRUE(icons.Create(IDB_ICONS, 16, 1, RGB(255, 255, 255)));
  EXPECT_EQ(icons.GetImageCount(), 14);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(icons, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 15);
  CClientDC dc(CWnd::FromHandle(owner_));
  dc.FillSolidRect(0, 0, 40, 40, RGB(10, 20, 30));
  EXPECT_TRUE(icons.Draw(&dc, 3, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(10, 20, 30));  // white: the ground shows
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 128));   // the fourth colour of the table
  CImageList missing;
  EXPECT_FALSE(missing.Create(9999, 16, 1, RGB(255, 255, 255)));
}
