/*
 * Runs the modeless find and replace dialog against a real owner window. PressFindReplace plays
 * the user, the dialog sends its registered message to the owner, and the owner's WindowProc notes
 * the texts and flags. The dialogs are made with new and not deleted here, because destroying the
 * window also destroys the object.
 */
#include <platform/commdlg.h>
#include <platform/testing/session.h>
#include <platform/winuser.h>

#include <gtest/gtest.h>

using namespace quilex::dialogs;

namespace {
// An owner that records what the dialog tells it, as a view's handler would.
struct Owner : CWnd {
  struct Note {
    std::string what, with;
    DWORD flags;
    bool notifierFound;
  };
  std::vector<Note> notes;
  CFindReplaceDialog* expected = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message number is known only at run time, so it cannot be a case label.
    if (message == ::RegisterWindowMessage(FINDMSGSTRING)) {
      CFindReplaceDialog* d = CFindReplaceDialog::GetNotifier(lParam);
      // The texts are copied at once, since the dialog may be gone by the time a test reads the
      // notes.
      notes.push_back({(LPCTSTR)d->GetFindString(), (LPCTSTR)d->GetReplaceString(), d->m_fr.Flags, d == expected});
      // This value comes back through PressFindReplace; a press that sends nothing gives 0.
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

class FindReplaceTest : public quilex::testing::SessionTest {};

TEST_F(FindReplaceTest, ButtonsReachTheOwnerAndCloseDestroysTheDialog) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "grid", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  auto* dlg = new CFindReplaceDialog;
  owner.expected = dlg;
  ASSERT_TRUE(dlg->Create(FALSE, "alpha", "beta", FR_DOWN | FR_HIDEWHOLEWORD | FR_MATCHCASE, &owner));
  // Kept aside because `dlg` must not be touched after Close.
  HWND hwnd = dlg->m_hWnd;
  EXPECT_TRUE(::IsWindow(hwnd));
  ASSERT_EQ(OpenFindReplaceDialogs(), std::vector<CFindReplaceDialog*>{dlg});

  // Leaving out FR_DOWN and FR_MATCHCASE clears both, though the dialog was created with them.
  EXPECT_EQ(PressFindReplace(dlg, FindReplaceButton::FindNext, "spike", "", FR_WHOLEWORD), 1);
  EXPECT_EQ(PressFindReplace(dlg, FindReplaceButton::ReplaceAll, "spike", "event", FR_DOWN | FR_MATCHCASE), 1);
  ASSERT_EQ(owner.notes.size(), 2u);
  EXPECT_TRUE(owner.notes[0].notifierFound);
  EXPECT_EQ(owner.notes[0].what, "spike");
  // Up, case ignored; whole word is hidden, so it keeps its (unset) value.
  EXPECT_EQ(owner.notes[0].flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD | FR_FINDNEXT), (DWORD)FR_FINDNEXT);
  EXPECT_EQ(owner.notes[1].with, "event");
  // FR_FINDNEXT from the press before must be gone.
  EXPECT_EQ(owner.notes[1].flags & (FR_REPLACEALL | FR_FINDNEXT | FR_DOWN), (DWORD)(FR_REPLACEALL | FR_DOWN));

  PressFindReplace(dlg, FindReplaceButton::Close, "");
  ASSERT_EQ(owner.notes.size(), 3u);
  EXPECT_TRUE(owner.notes[2].flags & FR_DIALOGTERM);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(OpenFindReplaceDialogs().empty());
  owner.DestroyWindow();
}

TEST_F(FindReplaceTest, FindOnlyDialogHasNoReplaceButtonsAndLongTextsAreCut) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  auto* dlg = new CFindReplaceDialog;
  ASSERT_TRUE(dlg->Create(TRUE, "x", nullptr, FR_DOWN, &owner));
  EXPECT_EQ(PressFindReplace(dlg, FindReplaceButton::Replace, "x", "y"), 0);
  EXPECT_TRUE(owner.notes.empty());
  PressFindReplace(dlg, FindReplaceButton::FindNext, std::string(500, 'a'));
  ASSERT_EQ(owner.notes.size(), 1u);
  // Of the 500 characters, 127 reach the owner.
  EXPECT_EQ(owner.notes[0].what.size(), 127u);
  dlg->DestroyWindow();  // the program closing it: the object goes too
  EXPECT_TRUE(OpenFindReplaceDialogs().empty());
  owner.DestroyWindow();
}

TEST_F(FindReplaceTest, ClosingTheOwnerTakesTheDialogAlong) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  auto* dlg = new CFindReplaceDialog;
  ASSERT_TRUE(dlg->Create(TRUE, "x", nullptr, FR_DOWN, &owner));
  // Only the owner is destroyed here; the dialog has to follow by itself.
  owner.DestroyWindow();
  EXPECT_TRUE(OpenFindReplaceDialogs().empty());
}
