/*
 * Checks which button a message box returns when a hook, a queued answer or nobody answers it. A
 * MessageBoxAnswerer hands out its queued answers in order, falls back to the default button when
 * they run out, and logs each box. Boxes without any hook answer themselves and write to the debug
 * output. The hooks are shared by the whole process, so each test puts back what it replaces.
 */
#include <platform/cstring.h>
#include <platform/debug.h>
#include <platform/msgbox.h>
#include <platform/winuser.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <thread>

using namespace quilex::dialogs;

class MessageBoxTest : public quilex::testing::SessionTest {};

// The button set fixes the order and MB_DEFBUTTON picks the position: Abort, Retry, Ignore with
// MB_DEFBUTTON2 gives Retry. Icon and topmost bits must not change the result.
TEST(MessageBoxButtons, DefaultButtonOfEachSet) {
  struct Case {
    UINT type;
    int expected;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // out of range: the first
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONERROR | MB_TOPMOST, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxDefault(c.type), c.expected) << std::hex << c.type;
}

// A box whose owner goes away while it is up answers Cancel, or No where it
// has no Cancel, whatever was pressed: nobody said Yes for the user.
TEST_F(MessageBoxTest, ABoxWhoseOwnerGoesAwayAnswersCancelOrNo) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MessageBoxOwner";
  RegisterClass(&wc);
  // The last two sets have neither Cancel nor No, so they answer Abort and OK.
  const struct {
    UINT type;
    int expected;
  } cases[] = {{MB_YESNO | MB_ICONQUESTION, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_OKCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL},
               {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
               {MB_OK, IDOK}};
  for (const auto& c : cases) {
    EXPECT_EQ(MessageBoxCancelAnswer(c.type), c.expected) << std::hex << c.type;
    // The hook destroys the owner, so each round needs a new one.
    HWND owner = CreateWindowEx(0, "MessageBoxOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(owner);
    SetMessageBoxHook([&](const MessageBoxCall& call) {
      DestroyWindow(call.owner);  // the owner goes away while the box is up
      // For MB_YESNO this presses Yes, so the expected No can only come from the check on the
      // owner.
      return MessageBoxButtons(call.type).front();
    });
    EXPECT_EQ(::MessageBox(owner, "Save changes?", "Owner gone", c.type), c.expected) << std::hex << c.type;
    SetMessageBoxHook(nullptr);
  }
  // an owner that stays: the answer as given
  HWND owner = CreateWindowEx(0, "MessageBoxOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  MessageBoxAnswerer user({IDYES});
  EXPECT_EQ(::MessageBox(owner, "Save changes?", "Owner stays", MB_YESNO), IDYES);
  DestroyWindow(owner);
}

TEST_F(MessageBoxTest, AnswererReturnsQueuedAnswersThenDefaultsAndLogsEachBox) {
  // Two answers serve three boxes; the third falls back to its default, the second button.
  MessageBoxAnswerer user({IDNO, IDRETRY});
  EXPECT_EQ(::MessageBox(nullptr, "Save changes?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(::MessageBox(nullptr, "Disk not ready", nullptr, MB_RETRYCANCEL | MB_ICONERROR), IDRETRY);
  EXPECT_EQ(AfxMessageBox("Done.", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // queue empty: default

  auto log = user.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call.text, "Save changes?");
  EXPECT_EQ(log[0].call.caption, "Editor");
  EXPECT_EQ(log[0].call.type, (UINT)(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(log[0].result, IDNO);
  EXPECT_EQ(log[1].call.caption, "Error");  // null caption
  // AfxMessageBox takes no caption, so the application's title is used.
  EXPECT_EQ(log[2].call.caption, AppTitle());
  EXPECT_FALSE(AppTitle().empty());
  EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(MessageBoxTest, AnswerThatIsNotAButtonBecomesTheDefault) {
  // IDYES is no button of an OK/Cancel box and 0 is no button at all; each must give the default
  // and one line of debug output.
  MessageBoxAnswerer user({IDYES, 0});
  quilex::ClearDebugOutput();
  EXPECT_EQ(::MessageBox(nullptr, "Continue?", "T", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(::MessageBox(nullptr, "Stop", "T", MB_OK), IDOK);
  auto out = quilex::DebugOutput();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0].find("not one of its buttons"), std::string::npos);
}

TEST_F(MessageBoxTest, WithoutHookTheDefaultButtonAnswersAndTheBoxIsLogged) {
  // Cleared first because the number of entries is compared exactly.
  quilex::ClearDebugOutput();
  EXPECT_EQ(::MessageBox(nullptr, "Overwrite the file?", "Save", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(AfxMessageBox("Acquisition stopped.", MB_ABORTRETRYIGNORE), IDABORT);
  auto out = quilex::DebugOutput();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0].find("Overwrite the file?"), std::string::npos);
  // The entry names the button that was given as well as the text.
  EXPECT_NE(out[0].find("IDNO"), std::string::npos);
  EXPECT_NE(out[1].find("Acquisition stopped."), std::string::npos);
}

TEST_F(MessageBoxTest, AnswererIsRestoredAndServesWorkerThreads) {
  MessageBoxAnswerer outer({IDOK});
  {
    // While `inner` lives it takes every box, also those from other threads; its end puts `outer`
    // back with IDOK still unused.
    MessageBoxAnswerer inner({IDRETRY, IDCANCEL});
    int a = 0, b = 0;
    std::thread worker([&] {
      a = AfxMessageBox("Buffer overrun", MB_RETRYCANCEL);
      b = AfxMessageBox("Buffer overrun", MB_RETRYCANCEL);
    });
    // The join has to come before `a` and `b` are read, since the worker writes them.
    worker.join();
    EXPECT_EQ(a, IDRETRY);
    EXPECT_EQ(b, IDCANCEL);
    EXPECT_EQ(inner.Count(), 2u);
  }
  EXPECT_EQ(::MessageBox(nullptr, "x", "y", MB_OKCANCEL), IDOK);
  // IDOK is also the default of that box, so the count is what proves that `outer` served it.
  EXPECT_EQ(outer.Count(), 1u);
}

namespace {
// Knows a single id; false tells the caller that the string does not exist.
bool FakeStrings(UINT id, CString& out) {
  if (id != 4000) return false;
  out = "Channel settings are not valid.";
  return true;
}
}  // namespace

TEST_F(MessageBoxTest, StringIdFormLoadsThePrompt) {
  // The old hook is kept and put back below, or later tests would load their strings from
  // FakeStrings.
  auto old = quilex::GetLoadStringHook();
  quilex::SetLoadStringHook(FakeStrings);
  MessageBoxAnswerer user;
  EXPECT_EQ(AfxMessageBox(4000, MB_OK | MB_ICONWARNING), IDOK);
  EXPECT_EQ(AfxMessageBox(4001), IDOK);  // missing: empty text, still answered
  quilex::SetLoadStringHook(old);
  ASSERT_EQ(user.Count(), 2u);
  EXPECT_EQ(user.Log()[0].call.text, "Channel settings are not valid.");
  EXPECT_EQ(user.Log()[1].call.text, "");
}
