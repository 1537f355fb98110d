// Input behind a modal window on the offscreen backend: while a dialog, a
// message box, a common dialog or a property sheet of a frame (or of its
// floating toolbar) is up, the frame's toolbar button, toolbar gripper, push
// button, menu bar, accelerator and edit take no clicks, double clicks, keys
// or wheel; the modal window itself (with its menus and move loop) and a
// top-level window that is not held still take theirs.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/commdlg.h>
#include <platform/controls.h>
#include <platform/ctrlbar.h>
#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/propsheet.h>
#include <platform/testing/heldframe.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modal/modal_ids.h"

namespace {

namespace off = quilex::offscreen;
using Ev = off::Event;
using Script = std::vector<Ev>;

// The modal dialog: a right click opens a pop-up menu whose choice it keeps.
class CModalDialog : public CDialog {
 public:
  explicit CModalDialog(CWnd* owner) : CDialog(IDD_MODAL, owner) {}
  UINT picked = 0;
  void OnContextMenu(CWnd*, CPoint pt) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_POPUP_PICK, "&Pick");
    picked = (UINT)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, pt.x, pt.y, this);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CModalDialog, CDialog)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

class CModalApp : public CWinApp {
 public:
  CModalApp() : CWinApp("Modal") {}
};

void Down(Script& s, POINT p, off::Button b = off::Button::Left) { s.push_back(Ev{Ev::Down, (int)p.x, (int)p.y, b}); }
void Up(Script& s, POINT p, off::Button b = off::Button::Left) { s.push_back(Ev{Ev::Up, (int)p.x, (int)p.y, b}); }
void Click(Script& s, POINT p) {
  Down(s, p);
  Up(s, p);
}
void Key(Script& s, UINT vk, bool down) {
  s.push_back(Ev{down ? Ev::KeyDown : Ev::KeyUp, 0, 0, off::Button::Left, vk});
}
void Do(Script& s, std::function<void()> f) { s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}); }

enum class Modal { Dialog, MessageBox, FileDialog, PropertySheet };
const char* NameOf(Modal m) {
  switch (m) {
    case Modal::Dialog: return "dialog";
    case Modal::MessageBox: return "message box";
    case Modal::FileDialog: return "file dialog";
    default: return "property sheet";
  }
}

class ModalInputTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::InstallVirtualClock();
    quilex::backend::Start();
    off::ForgetLastClick();
    app_ = new CModalApp;
  }
  void TearDown() override {
    CloseWindows();
    delete app_;
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }

  // The frame and the other window gone, and the last click forgotten.
  void CloseWindows() {
    app_->m_pMainWnd = nullptr;
    if (frame_ && IsWindow(frameWnd_)) frame_->DestroyWindow();
    frame_ = nullptr;
    other_.reset();
    off::Pump();
    off::ForgetLastClick();
  }

  void MakeWindows() {
    frame_ = new quilex::testing::HeldFrame(IDR_MAINFRAME, ID_PUSH);
    ASSERT_TRUE(frame_->Make(CRect(0, 0, 900, 700), "Modal frame"));
    frameWnd_ = frame_->m_hWnd;
    app_->m_pMainWnd = frame_;
    other_ = std::make_unique<quilex::testing::FreeWindow>(CRect(950, 100, 1150, 220), "Other");
    off::Pump();
    frame_->edit.SetFocus();
  }

  // What the user does to the frame while its modal window is up, each row
  // checked at its turn; then a click on the window that is not held.
  Script Behind(bool floating) {
    Script s;
    quilex::testing::HeldFrame* f = frame_;
    struct Row {
      const char* target;
      std::function<void(Script&)> act;
      std::function<bool()> tookIt;
    };
    CRect button;
    f->toolbar.GetItemRect(0, &button);
    f->toolbar.ClientToScreen(&button);
    CRect bar;
    f->toolbar.GetWindowRect(&bar);
    const POINT grip{bar.left + 4, bar.top + bar.Height() / 2};
    RECT file;
    GetMenuItemRect(f->m_hWnd, ::GetMenu(f->m_hWnd), 0, &file);
    const POINT fileItem{(file.left + file.right) / 2, (file.top + file.bottom) / 2};
    const POINT askItem{file.left + 24, file.bottom + 10};  // where its drop-down's first item shows
    const POINT edit = quilex::testing::CentreOf(f->edit.m_hWnd);
    const std::vector<Row> rows = {
        {"toolbar button", [&](Script& s) { Click(s, button.CenterPoint()); }, [f] { return f->Ran(ID_TOOL_RED); }},
        {"toolbar gripper (double click)",
         [&](Script& s) {
           Click(s, grip);
           Click(s, grip);
         },
         [f, floating] { return (f->toolbar.IsFloating() != FALSE) != floating; }},
        {"push button", [&](Script& s) { Click(s, quilex::testing::CentreOf(f->push.m_hWnd)); },
         [f] { return f->Ran(ID_PUSH); }},
        {"menu bar",
         [&](Script& s) {
           Click(s, fileItem);
           Click(s, askItem);
         },
         [f] { return f->Ran(ID_FILE_ASK); }},
        {"accelerator",
         [&](Script& s) {
           Click(s, edit);
           Key(s, VK_CONTROL, true);
           Key(s, 'R', true);
           Key(s, 'R', false);
           Key(s, VK_CONTROL, false);
         },
         [f] { return f->Ran(ID_ACCEL_RED); }},
        {"edit (click, key, wheel)",
         [&](Script& s) {
           Click(s, edit);
           Key(s, 'X', true);
           Key(s, 'X', false);
           s.push_back(Ev{Ev::Wheel, (int)edit.x, (int)edit.y, off::Button::Left, 0, {}, -WHEEL_DELTA});
         },
         [f] { return f->edit.inputs > 0; }},
    };
    for (const Row& row : rows) {
      row.act(s);
      const std::string target = row.target;
      auto tookIt = row.tookIt;
      Do(s, [target, tookIt] { EXPECT_FALSE(tookIt()) << "the frame's " << target << " took input"; });
    }
    Click(s, quilex::testing::CentreOf(other_->button));
    Do(s, [this] { EXPECT_EQ(other_->presses, 1) << "the window that is not held took no click"; });
    return s;
  }

  CModalApp* app_ = nullptr;
  quilex::testing::HeldFrame* frame_ = nullptr;
  HWND frameWnd_ = nullptr;
  std::unique_ptr<quilex::testing::FreeWindow> other_;
};

// The user's input while a box or common dialog is up, taken by a loop of
// the thread as the box's own loop takes it (pre-translation included):
// the script's events, then the box is answered.
void WhileUp(bool& done) {
  while (!done) AfxGetThread()->PumpMessage();
}
void Answer(Script& s, bool& done) {
  Do(s, [&done] {
    done = true;
    PostMessage(nullptr, WM_NULL, 0, 0);  // wakes the loop
  });
}

TEST_F(ModalInputTest, AFrameBehindEachKindOfModalWindowTakesNoInput) {
  const Modal kinds[] = {Modal::Dialog, Modal::MessageBox, Modal::FileDialog, Modal::PropertySheet};
  for (int round = 0; round < 8; ++round) {
    const Modal kind = kinds[round % 4];
    const bool floating = round >= 4;
    SCOPED_TRACE(std::string(NameOf(kind)) + (floating ? " of the floating toolbar" : " of the frame"));
    MakeWindows();
    // the modal window's owner: the frame, or its toolbar floated (beside
    // where modal windows open), whose floating frame the frame owns
    if (floating) frame_->FloatControlBar(&frame_->toolbar, CPoint(650, 450));
    CWnd* owner = floating ? static_cast<CWnd*>(&frame_->toolbar) : frame_;
    Script s;
    INT_PTR result = -2;
    bool done = false;
    CModalDialog dialog(owner);
    CPropertyPage page(IDD_MODAL_PAGE);
    CPropertySheet sheet("Sheet", owner);
    sheet.AddPage(&page);
    quilex::dialogs::CommonDialogHooks hooks;
    hooks.file = [&](const quilex::dialogs::FileDialogRequest&) -> std::optional<quilex::dialogs::FileDialogChoice> {
      WhileUp(done);
      return std::nullopt;
    };
    quilex::dialogs::ScopedCommonDialogHooks files(hooks);
    quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall&) {
      WhileUp(done);
      return IDOK;
    });
    switch (kind) {
      case Modal::Dialog: Do(s, [&] { result = dialog.DoModal(); }); break;
      case Modal::MessageBox: Do(s, [&] { result = MessageBox(owner->m_hWnd, "Held?", "Box", MB_OK); }); break;
      case Modal::FileDialog:
        Do(s, [&] {
          CFileDialog open(TRUE, nullptr, nullptr, 0, nullptr, owner);
          result = open.DoModal();
        });
        break;
      case Modal::PropertySheet: Do(s, [&] { result = sheet.DoModal(); }); break;
    }
    for (Ev& e : Behind(floating)) s.push_back(std::move(e));
    // the modal window itself takes the user's input: typing, its pop-up
    // menu, its move loop, its OK button
    if (kind == Modal::Dialog || kind == Modal::PropertySheet) {
      Do(s, [&] {
        HWND top = kind == Modal::Dialog ? dialog.m_hWnd : sheet.m_hWnd;
        HWND edit =
            kind == Modal::Dialog ? dialog.GetDlgItem(IDC_MODAL_EDIT)->m_hWnd : page.GetDlgItem(IDC_MODAL_EDIT)->m_hWnd;
        const POINT e = quilex::testing::CentreOf(edit);
        SetWindowText(edit, "");
        off::Click(e.x, e.y);
        off::Type("ok");
        char text[16] = "";
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, "ok");
        if (kind == Modal::Dialog) {
          RECT r;
          GetWindowRect(top, &r);
          const POINT at{r.left + 10, r.bottom - 8};
          off::Play({Ev{Ev::Down, (int)at.x, (int)at.y, off::Button::Right},
                     Ev{Ev::Up, (int)at.x, (int)at.y, off::Button::Right}, Ev{Ev::Down, (int)at.x + 20, (int)at.y + 10},
                     Ev{Ev::Up, (int)at.x + 20, (int)at.y + 10}});
          EXPECT_EQ(dialog.picked, (UINT)ID_POPUP_PICK) << "the dialog's pop-up menu chose nothing";
          const POINT caption{r.left + 40, r.top + 10};
          off::Play({Ev{Ev::Down, (int)caption.x, (int)caption.y},
                     Ev{Ev::Move, (int)caption.x + 30, (int)caption.y + 20},
                     Ev{Ev::Up, (int)caption.x + 30, (int)caption.y + 20}});
          RECT moved;
          GetWindowRect(top, &moved);
          EXPECT_EQ(moved.left - r.left, 30) << "the dialog's caption did not move it";
        }
        const POINT ok = quilex::testing::CentreOf(GetDlgItem(top, IDOK));
        off::Click(ok.x, ok.y);
        PostMessage(nullptr, WM_NULL, 0, 0);  // the modal loop looks whether it has ended
      });
    } else {
      Answer(s, done);
    }
    off::Play(std::move(s));
    quilex::dialogs::SetMessageBoxHook(nullptr);
    EXPECT_EQ(result, kind == Modal::FileDialog ? IDCANCEL : IDOK);
    EXPECT_TRUE(frame_->IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(::GetAncestor(frame_->toolbar.m_hWnd, GA_ROOT)));
    // afterwards the frame takes its input again
    frame_->commands.clear();
    const POINT push = quilex::testing::CentreOf(frame_->push.m_hWnd);
    off::Click(push.x, push.y);
    EXPECT_TRUE(frame_->Ran(ID_PUSH)) << "the frame takes no input after its modal window";
    CloseWindows();
  }
}

// A box of the program's own asked while none of its windows is active (a
// timer's message while the user works in another program) holds the
// program's main window, which takes no input until the box is answered.
TEST_F(ModalInputTest, AProgramsBoxWithNoActiveWindowHoldsTheMainWindow) {
  MakeWindows();
  SetActiveWindow(nullptr);
  ASSERT_EQ(GetActiveWindow(), nullptr);
  HWND owner = nullptr;
  bool heldWhileUp = false;
  quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall& call) {
    owner = call.owner;
    heldWhileUp = !IsWindowEnabled(frameWnd_);
    return IDOK;
  });
  EXPECT_EQ(AfxMessageBox("Replay ended.", MB_OK), IDOK);
  quilex::dialogs::SetMessageBoxHook(nullptr);
  EXPECT_EQ(owner, frameWnd_);
  EXPECT_TRUE(heldWhileUp) << "the main window took input behind the box";
  EXPECT_TRUE(IsWindowEnabled(frameWnd_));
  CloseWindows();
}

// The same box asked while a modal dialog of the main window is up (the user
// in another program) belongs to the dialog: the dialog takes no input while
// the box is up, and afterwards the dialog takes input again while the main
// window stays held by it.
TEST_F(ModalInputTest, AProgramsBoxWithNoActiveWindowHoldsTheModalDialogUp) {
  MakeWindows();
  CModalDialog dialog(frame_);
  ASSERT_TRUE(dialog.Create(IDD_MODAL, frame_));
  dialog.ShowWindow(SW_SHOWNA);
  EnableWindow(frameWnd_, FALSE);  // held by the dialog as its modal loop does
  SetActiveWindow(nullptr);
  ASSERT_EQ(GetActiveWindow(), nullptr);
  HWND owner = nullptr;
  bool dialogHeld = false;
  quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall& call) {
    owner = call.owner;
    dialogHeld = !IsWindowEnabled(dialog.m_hWnd);
    return IDOK;
  });
  EXPECT_EQ(AfxMessageBox("Replay ended.", MB_OK), IDOK);
  quilex::dialogs::SetMessageBoxHook(nullptr);
  EXPECT_EQ(owner, dialog.m_hWnd);
  EXPECT_TRUE(dialogHeld) << "the dialog took input behind the box";
  EXPECT_TRUE(IsWindowEnabled(dialog.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(frameWnd_)) << "the box let go of the main window the dialog holds";
  EnableWindow(frameWnd_, TRUE);
  dialog.DestroyWindow();
  CloseWindows();
}

// A press the user began on the frame before its modal window came up (a
// dialog or box opened by a timer, a posted command) runs nothing when it is
// released behind the modal window.
TEST_F(ModalInputTest, APressBegunBeforeAModalWindowRunsNothingWhenReleasedBehindIt) {
  for (bool box : {false, true})
    for (bool toolbar : {true, false}) {
      SCOPED_TRACE(std::string(box ? "message box" : "dialog") + (toolbar ? ", toolbar button" : ", push button"));
      MakeWindows();
      CRect button;
      frame_->toolbar.GetItemRect(0, &button);
      frame_->toolbar.ClientToScreen(&button);
      const POINT at = toolbar ? button.CenterPoint() : quilex::testing::CentreOf(frame_->push.m_hWnd);
      bool done = false;
      quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall&) {
        WhileUp(done);
        return IDOK;
      });
      CModalDialog dialog(frame_);
      Script s;
      Down(s, at);
      Do(s, [&] {
        if (box) MessageBox(frameWnd_, "Held?", "Box", MB_OK);
        else dialog.DoModal();
      });
      Up(s, at);
      Do(s, [&] {
        EXPECT_TRUE(frame_->commands.empty()) << "the press ran a command behind the modal window";
        if (box) done = true;
        else dialog.EndDialog(IDOK);
        PostMessage(nullptr, WM_NULL, 0, 0);
      });
      off::Play(std::move(s));
      quilex::dialogs::SetMessageBoxHook(nullptr);
      EXPECT_TRUE(frame_->commands.empty());
      CloseWindows();
    }
}

}  // namespace
