// Property sheets as wizards, driven by synthetic keys and clicks: the pages'
// answers to Back, Next and Finish, the buttons the pages ask for, a bad
// field that keeps its page, Cancel.
#include <platform/backend.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/propsheet.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "propsheet/propsheet_ids.h"

namespace off = quilex::offscreen;
using Ev = off::Event;

namespace {

// Runs a three-page wizard on synthetic input and compares the pages' callbacks, in order, with
// expected lists. Each WizPage writes to the shared g_log, and Take empties it between steps, so a
// check sees only what its own step caused. A test first queues keys, clicks and Check lambdas in
// a vector; they take effect when Run shows the sheet, which is why the lambdas can look at live
// windows and change the pages' answers halfway through. The picture test instead creates the
// sheet modeless and compares it with a stored image.
std::vector<std::string> g_log;
using Log = std::vector<std::string>;

Log Take() {
  auto out = g_log;
  g_log.clear();
  return out;
}

// A wizard page: asks for `buttons` when it becomes active, answers Back,
// Next and Finish as set, and writes what happens into g_log as "<tag>:<what>".
class WizPage : public CPropertyPage {
 public:
  WizPage(UINT id, std::string tag, DWORD buttons) : CPropertyPage(id), buttons(buttons), tag_(std::move(tag)) {}
  DWORD buttons;
  // The answer 0 moves to the neighbouring page, -1 stays, and a page's dialog id jumps to that
  // page; NextAnswersChooseThePage tries these for Next.
  LRESULT next = 0, back = 0;
  BOOL finish = TRUE;
  std::function<void(CDataExchange*)> exchange;
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
  BOOL OnSetActive() override {
    g_log.push_back(tag_ + ":set");
    // The buttons belong to the sheet and not to the page, so they are asked for again at each
    // activation.
    GetSheet()->SetWizardButtons(buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    // The base call comes first because it runs the data exchange; its result tells ":kill" from
    // ":kill-refused".
    BOOL ok = CPropertyPage::OnKillActive();
    g_log.push_back(tag_ + (ok ? ":kill" : ":kill-refused"));
    return ok;
  }
  LRESULT OnWizardNext() override {
    g_log.push_back(tag_ + ":next");
    return next;
  }
  LRESULT OnWizardBack() override {
    g_log.push_back(tag_ + ":back");
    return back;
  }
  BOOL OnWizardFinish() override {
    g_log.push_back(tag_ + ":finish");
    return finish;
  }
  void OnCancel() override { g_log.push_back(tag_ + ":cancel"); }

 private:
  std::string tag_;
};

// The sheet is given the addresses of these pages, and page one's lambda captures `this`, so a
// Pages object must stay in place and outlive its sheet. The tests declare it before the sheet for
// that reason.
struct Pages {
  WizPage one{IDD_PAGE_ONE, "1", PSWIZB_NEXT};
  WizPage two{IDD_PAGE_TWO, "2", PSWIZB_BACK | PSWIZB_NEXT};
  WizPage three{IDD_PAGE_THREE, "3", PSWIZB_BACK | PSWIZB_FINISH};
  int count = 5;
  void AddTo(CPropertySheet& sheet) {
    one.exchange = [this](CDataExchange* pDX) {
      DDX_Text(pDX, IDC_COUNT, count);
      // The range check directly follows the DDX call of the same field, so that a failure puts
      // the focus back in that field.
      DDV_MinMaxInt(pDX, count, 1, 100);
    };
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.AddPage(&three);
    sheet.SetWizardMode();
  }
};

class WizardTest : public quilex::testing::DialogTest {
 protected:
  WizardTest() {
    owner_width_ = 600;
    owner_height_ = 450;
  }
  void SetUp() override {
    DialogTest::SetUp();
    g_log.clear();
  }
  // Screen centres of the sheet's buttons, measured on the sheet made once
  // modeless (where the modal run puts it too).
  std::vector<POINT> Buttons(CPropertySheet& sheet, std::vector<int> ids) {
    std::vector<POINT> out;
    EXPECT_TRUE(sheet.Create(CWnd::FromHandle(owner_)));
    // Lets the pending messages run, so the buttons have their final places before they are
    // measured.
    off::Pump();
    for (int id : ids) {
      RECT r{};
      GetWindowRect(sheet.GetDlgItem(id)->GetSafeHwnd(), &r);
      out.push_back(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    sheet.DestroyWindow();
    // Creating and destroying the sheet made the pages log as well; those entries must not reach
    // the first check.
    g_log.clear();
    return out;
  }
};

bool Shown(CPropertySheet& sheet, int id) {
  // A control that does not exist counts as not shown, so a false answer alone does not prove that
  // the button is there but hidden.
  CWnd* w = sheet.GetDlgItem(id);
  return w && w->IsWindowVisible();
}
bool Enabled(CPropertySheet& sheet, int id) {
  CWnd* w = sheet.GetDlgItem(id);
  return w && w->IsWindowEnabled();
}
// The id is in the low word of the answer; the high word only flags that there is a default
// button.
int DefaultId(CPropertySheet& sheet) { return LOWORD(sheet.SendMessage(DM_GETDEFID, 0, 0)); }

}  // namespace

TEST_F(WizardTest, PagesFollowOneAnotherAndFinishEndsTheRun) {
  Pages p;
  CPropertySheet sheet("Setup", CWnd::FromHandle(owner_));
  p.AddTo(sheet);
  const auto at = Buttons(sheet, {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH});
  EXPECT_EQ(at[1].x, at[2].x);  // Finish takes Next's place
  EXPECT_EQ(at[1].y, at[2].y);
  EXPECT_LT(at[0].x, at[1].x);
  std::vector<Ev> s;
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:set"}));
    EXPECT_EQ(sheet.GetTabControl(), nullptr);
    EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);
    EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
    EXPECT_TRUE(Shown(sheet, ID_WIZBACK));
    // Page one asked for PSWIZB_NEXT alone, which leaves Back visible but greyed.
    EXPECT_FALSE(Enabled(sheet, ID_WIZBACK));
    EXPECT_TRUE(Shown(sheet, ID_WIZNEXT) && Enabled(sheet, ID_WIZNEXT));
    EXPECT_FALSE(Shown(sheet, ID_WIZFINISH));
    EXPECT_TRUE(Shown(sheet, IDCANCEL));
    EXPECT_EQ(DefaultId(sheet), ID_WIZNEXT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);  // the page's first field
  });
  Key(s, VK_RETURN);  // Enter is Next
  Check(s, [&] {
    // The old page is asked about Next first, then loses activation, and only then does the new
    // page become active.
    EXPECT_EQ(Take(), (Log{"1:next", "1:kill", "2:set"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(Enabled(sheet, ID_WIZBACK));
    EXPECT_FALSE(IsWindowVisible(p.one.GetSafeHwnd()));
    // Set inside the check so that it holds from this point of the run; set while queueing, it
    // would be overwritten by the later 0 or apply too early.
    p.two.next = -1;
  });
  ClickAt(s, at[1]);  // the page keeps the wizard where it is
  Check(s, [&] {
    // An answer of -1 stops the move before OnKillActive, hence no "2:kill".
    EXPECT_EQ(Take(), (Log{"2:next"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    p.two.next = 0;
  });
  ClickAt(s, at[0]);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"2:back", "2:kill", "1:set"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
  });
  ClickAt(s, at[1]);
  ClickAt(s, at[1]);
  Check(s, [&] {
    EXPECT_EQ(Take(), (Log{"1:next", "1:kill", "2:set", "2:next", "2:kill", "3:set"}));
    EXPECT_FALSE(Shown(sheet, ID_WIZNEXT));
    EXPECT_TRUE(Shown(sheet, ID_WIZFINISH) && Enabled(sheet, ID_WIZFINISH));
    EXPECT_EQ(DefaultId(sheet), ID_WIZFINISH);
    p.three.finish = FALSE;
  });
  ClickAt(s, at[2]);  // the page refuses to finish
  Check(s, [&] {
    // Finish validates the page before asking it, so even a refused finish logs a kill.
    EXPECT_EQ(Take(), (Log{"3:kill", "3:finish"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    p.three.finish = TRUE;
  });
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(sheet, std::move(s)), ID_WIZFINISH);
  EXPECT_EQ(Take(), (Log{"3:kill", "3:finish"}));  // finishing resets nothing
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(WizardTest, NextAnswersChooseThePage) {
  struct Case {
    LRESULT answer;
    int page;  // active afterwards
  };
  // The third case goes straight from page one to index 2, passing over page two.
  const Case cases[] = {{0, 1}, {-1, 0}, {IDD_PAGE_THREE, 2}, {999, 0} /* no such page: stays */};
  for (const Case& c : cases) {
    Pages p;
    p.one.next = c.answer;
    CPropertySheet sheet("Setup", CWnd::FromHandle(owner_));
    p.AddTo(sheet);
    std::vector<Ev> s;
    Key(s, VK_RETURN);
    Check(s, [&] { EXPECT_EQ(sheet.GetActiveIndex(), c.page) << c.answer; });
    // Escape ends the modal run in each case, whichever page is active.
    Key(s, VK_ESCAPE);
    EXPECT_EQ(Run(sheet, std::move(s)), IDCANCEL) << c.answer;
    g_log.clear();
  }
}

TEST_F(WizardTest, ABadFieldKeepsItsPageAndADisabledFinishCannotEnd) {
  quilex::dialogs::MessageBoxAnswerer boxes;
  Pages p;
  CPropertySheet sheet("Setup", CWnd::FromHandle(owner_));
  p.AddTo(sheet);
  std::vector<Ev> s;
  Key(s, 'X');  // not a number
  Key(s, VK_RETURN);
  Check(s, [&] {
    // The page agreed to Next with 0, yet the failed exchange of its field refused the kill, so
    // page two never becomes active.
    EXPECT_EQ(Take(), (Log{"1:set", "1:next", "1:kill-refused"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(boxes.Count(), 1u);
    // the page now offers a finish it does not allow yet
    sheet.SetWizardButtons(PSWIZB_DISABLEDFINISH);
    EXPECT_FALSE(Shown(sheet, ID_WIZNEXT));
    EXPECT_TRUE(Shown(sheet, ID_WIZFINISH));
    EXPECT_FALSE(Enabled(sheet, ID_WIZFINISH));
  });
  Key(s, VK_RETURN);  // nothing to press
  Check(s, [&] { EXPECT_EQ(Take(), Log{}); });
  Key(s, VK_ESCAPE);
  EXPECT_EQ(Run(sheet, std::move(s)), IDCANCEL);
  EXPECT_EQ(Take(), (Log{"1:cancel"}));
  // The bad text never reached the variable, which keeps its initial 5.
  EXPECT_EQ(p.count, 5);
}

TEST_F(WizardTest, WizardMatchesTheReference) {
  Pages p;
  CPropertySheet sheet("Setup", CWnd::FromHandle(owner_));
  p.AddTo(sheet);
  // Chosen before Create, so the sheet opens on the middle page, the one that asks for both Back
  // and Next.
  sheet.SetActivePage(1);
  ASSERT_TRUE(sheet.Create(CWnd::FromHandle(owner_)));
  sheet.SetFocus();  // no caret in the picture
  off::Pump();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(sheet.m_hWnd, std::string(QUILEX_WIZARD_REF_DIR) + "/wizard.png"));
  sheet.DestroyWindow();
}
