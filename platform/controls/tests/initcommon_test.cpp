// Start-up of the common controls: InitCommonControls and InitCommonControlsEx
// register the classes of the families they are asked for.
#include <platform/barctrls.h>
#include <platform/commctrl.h>
#include <platform/richedit.h>
#include <platform/smallctrls.h>

#include "fixture.h"

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

// Checks which control classes exist before and after the start-up calls by trying to create a
// window of each. SetUp unregisters the listed classes first, so a later success can only come
// from the call under test. Creatable does the probing and returns names in the order of this
// array, which lets a test compare its result with the whole list.
const char* const kControlClasses[] = {"Button",       "Static",      "Edit",          "ListBox",
                                       "ScrollBar",    "ComboBox",    PROGRESS_CLASS,  UPDOWN_CLASS,
                                       TRACKBAR_CLASS, HOTKEY_CLASS,  STATUSCLASSNAME, TOOLBARCLASSNAME,
                                       TOOLTIPS_CLASS, WC_TABCONTROL, WC_TREEVIEW,     RICHEDIT_CLASSA};

class InitCommonTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Set before Start, so that the choice is in place when the backend comes up.
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    // The result is ignored, since a class that is not registered is already in the state wanted
    // here.
    for (const char* cls : kControlClasses) UnregisterClass(cls, nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QxInitHost";
    RegisterClass(&wc);
    host_ = CreateWindowEx(0, "QxInitHost", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(host_);
    SessionTest::TearDown();
  }
  // The control classes a child window can be made of now.
  std::vector<std::string> Creatable() {
    std::vector<std::string> made;
    for (const char* cls : kControlClasses) {
      HWND h = CreateWindowEx(0, cls, "", WS_CHILD, 0, 0, 50, 20, host_, nullptr, nullptr, nullptr);
      if (!h) continue;
      made.push_back(cls);
      // A class cannot be unregistered while a window of it exists, so no probe may be left
      // behind.
      DestroyWindow(h);
    }
    return made;
  }
  HWND host_ = nullptr;
};

TEST_F(InitCommonTest, RefusedBlocksRegisterNothingAndGoodOnesRegisterEveryClass) {
  const std::vector<std::string> all(std::begin(kControlClasses), std::end(kControlClasses));
  // The refusals below prove nothing unless the list starts out empty.
  ASSERT_TRUE(Creatable().empty());

  struct Case {
    const char* what;
    bool null;
    DWORD size;
    DWORD icc;
  };
  const Case refused[] = {
      {"no block", true, sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES},
      {"short size", false, sizeof(DWORD), ICC_WIN95_CLASSES},
      {"long size", false, sizeof(INITCOMMONCONTROLSEX) + 4, ICC_WIN95_CLASSES},
      {"unknown class flag", false, sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | 0x10000},
  };
  for (const Case& c : refused) {
    INITCOMMONCONTROLSEX icc{c.size, c.icc};
    // Clears the error of the previous case, which would otherwise satisfy the check even if this
    // call set none.
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(c.null ? nullptr : &icc)) << c.what;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << c.what;
    EXPECT_TRUE(Creatable().empty()) << c.what;
  }

  // What the programs pass: all the classes of the first generation.
  INITCOMMONCONTROLSEX icc{sizeof icc, 0xFF};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  EXPECT_EQ(Creatable(), all);
  EXPECT_TRUE(InitCommonControlsEx(&icc));  // again: harmless
  EXPECT_EQ(Creatable(), all);
}

TEST_F(InitCommonTest, InitCommonControlsRegistersEveryClass) {
  InitCommonControls();
  // Creatable only filters kControlClasses, so an equal count means that no class is missing.
  EXPECT_EQ(Creatable().size(), std::size(kControlClasses));
}

}  // namespace
