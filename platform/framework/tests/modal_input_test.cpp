// Input behind modal windows on the offscreen backend: while a dialog, a
// message box, a common dialog or a property sheet is up (opened from the
// frame, from its floating toolbar or from another modal window, with or
// without a parent), no other window of the program takes input: the
// frame's toolbar button, gripper, push button, menu bar, accelerator, edit
// and caption buttons, its floating frame, the modal windows it was opened
// from and the program's other windows take no clicks, double clicks, drags,
// keys or wheel; the modal window itself (with its menus and move loop)
// takes its own.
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
#include <random>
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
  // checked at its turn; then a click on the program's other window.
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
    // the program's other window is held too
    Click(s, quilex::testing::CentreOf(other_->button));
    Do(s, [this] { EXPECT_EQ(other_->presses, 0) << "the program's other window took a click"; });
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
  HWND owner = nullptr, dialogWnd = nullptr;
  bool dialogHeld = false, dialogFree = false, mainHeld = false;
  quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall& call) {
    owner = call.owner;
    dialogHeld = !IsWindowEnabled(dialog.m_hWnd);
    return IDOK;
  });
  Script s;
  Do(s, [&] { dialog.DoModal(); });
  Do(s, [&] {
    dialogWnd = dialog.m_hWnd;
    SetActiveWindow(nullptr);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(AfxMessageBox("Replay ended.", MB_OK), IDOK);
    dialogFree = IsWindowEnabled(dialog.m_hWnd) != FALSE;
    mainHeld = !IsWindowEnabled(frameWnd_);
    dialog.EndDialog(IDOK);
    PostMessage(nullptr, WM_NULL, 0, 0);
  });
  off::Play(std::move(s));
  quilex::dialogs::SetMessageBoxHook(nullptr);
  EXPECT_EQ(owner, dialogWnd) << "the box does not belong to the modal dialog up";
  EXPECT_TRUE(dialogHeld) << "the dialog took input behind the box";
  EXPECT_TRUE(dialogFree) << "the dialog stayed held after the box";
  EXPECT_TRUE(mainHeld) << "the box let go of the main window the dialog holds";
  EXPECT_TRUE(IsWindowEnabled(frameWnd_));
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

// ---- every kind of modal window, opened from the frame and from modal windows ----

// How a modal window is asked for; the first four can open others.
enum class Ask {
  DialogOfOpener,
  DialogWithoutParent,
  SheetOfOpener,
  SheetWithoutParent,
  BoxOfOpener,
  BoxOfMainWindow,
  ProgramBox,
  FileDialogOfOpener,
  FileDialogWithoutParent,
  ColourDialogWithoutParent,
  FontDialogOfOpener,
  PrintDialogWithoutParent
};
constexpr int kOpeningAsks = 4, kAsks = 12;
const char* NameOf(Ask a) {
  static const char* const names[] = {"dialog of its opener",
                                      "dialog without a parent",
                                      "sheet of its opener",
                                      "sheet without a parent",
                                      "box of its opener",
                                      "box of the main window",
                                      "program's box",
                                      "file dialog of its opener",
                                      "file dialog without a parent",
                                      "colour dialog without a parent",
                                      "font dialog of its opener",
                                      "print dialog without a parent"};
  return names[(int)a];
}

// One modal window of a chain, while it is up.
struct Level {
  explicit Level(Ask a) : ask(a) {}
  Ask ask;
  std::unique_ptr<CModalDialog> dialog;
  std::unique_ptr<CPropertyPage> page;
  std::unique_ptr<CPropertySheet> sheet;
  INT_PTR result = -2;
  HWND owner = nullptr;  // of a box or common dialog: the window its answerer was told
  HWND Window() const { return dialog ? dialog->m_hWnd : sheet ? sheet->m_hWnd : nullptr; }
  bool Ended() const {
    const CWnd* w = dialog ? static_cast<const CWnd*>(dialog.get()) : sheet.get();
    return !w || !w->m_hWnd || !(w->m_nFlags & WF_CONTINUEMODAL);
  }
  HWND Edit() const {
    if (dialog) return ::GetDlgItem(dialog->m_hWnd, IDC_MODAL_EDIT);
    return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, IDC_MODAL_EDIT) : nullptr;
  }
};

// A press at `p`, moved by `by`, released.
void Press(Script& s, POINT p, POINT by = {0, 0}) {
  Down(s, p);
  s.push_back(Ev{Ev::Move, (int)(p.x + by.x), (int)(p.y + by.y)});
  Up(s, POINT{p.x + by.x, p.y + by.y});
}

// Where the user acts on a modal dialog or sheet of the test, from its
// top-left corner: its close button, caption, OK button and edit.
struct Places {
  POINT close, caption, ok, edit;
};
Places PlacesOf(HWND top, HWND edit) {
  RECT r;
  GetWindowRect(top, &r);
  auto from = [&](POINT p) { return POINT{p.x - r.left, p.y - r.top}; };
  return Places{from(quilex::testing::WhereHit(top, HTCLOSE)), from(quilex::testing::WhereHit(top, HTCAPTION)),
                from(quilex::testing::CentreOf(GetDlgItem(top, IDOK))), from(quilex::testing::CentreOf(edit))};
}
POINT At(POINT origin, POINT offset) { return POINT{origin.x + offset.x, origin.y + offset.y}; }

// Whatever kind of modal window is up, asked for in whatever way, opened
// from the frame, from its floating toolbar or from modal windows up to two
// levels deep: it belongs to the innermost window that held the program
// (the modal window it was opened from), and every other window of the
// program takes nothing from the user: the frame with its toolbar, gripper,
// buttons, menu bar, accelerator, edit, caption buttons and caption, the
// floating frame's close button and caption, each modal window it was
// opened from (its OK, edit, close button and caption), the program's
// other window, and windows made while they are up by the frame or without
// an owner.  The modal window itself takes its input, and so does a window
// it makes for itself; then each one below it takes its own again, and then
// the frame.
TEST_F(ModalInputTest, EveryModalWindowHoldsEveryOtherWindowOfTheProgram) {
  // the places of the test's dialog and sheet, as they open at (0, 0)
  Places dialogPlaces, sheetPlaces;
  {
    CModalDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Create(IDD_MODAL, nullptr));
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialogPlaces = PlacesOf(dialog.m_hWnd, dialog.GetDlgItem(IDC_MODAL_EDIT)->m_hWnd);
    dialog.DestroyWindow();
    CPropertyPage page(IDD_MODAL_PAGE);
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    sheetPlaces = PlacesOf(sheet.m_hWnd, page.GetDlgItem(IDC_MODAL_EDIT)->m_hWnd);
    sheet.DestroyWindow();
    off::Pump();
    for (const Places& p : {dialogPlaces, sheetPlaces}) ASSERT_TRUE(p.close.x >= 0 && p.caption.x >= 0);
  }
  std::mt19937 random(87);
  for (int round = 0; round < 40; ++round) {
    // every kind alone and over each kind that opens, from the frame and
    // from the floating toolbar; then chains drawn at random
    std::vector<Ask> chain;
    bool floating;
    if (round < 2 * kAsks) {
      if (round >= kAsks) chain.push_back(Ask(round % kOpeningAsks));
      chain.push_back(Ask(round % kAsks));
      floating = (round + round / kAsks) % 2 == 1;
    } else {
      const int outer = (int)(random() % 3);
      for (int i = 0; i < outer; ++i) chain.push_back(Ask(random() % kOpeningAsks));
      chain.push_back(Ask(random() % kAsks));
      floating = random() % 2 == 1;
    }
    std::string what = floating ? "from the floating toolbar:" : "from the frame:";
    for (Ask a : chain) what += std::string(" ") + NameOf(a) + ";";
    SCOPED_TRACE(what);
    MakeWindows();
    if (floating) frame_->FloatControlBar(&frame_->toolbar, CPoint(650, 450));
    off::Pump();
    const HWND opener0 = floating ? frame_->toolbar.m_hWnd : frameWnd_;
    const HWND floatingFrame = ::GetAncestor(frame_->toolbar.m_hWnd, GA_ROOT);
    std::vector<std::unique_ptr<Level>> levels;
    for (Ask a : chain) levels.push_back(std::make_unique<Level>(a));
    const size_t inner = levels.size() - 1;
    // each modal window opens side by side below the frame, none over another
    auto origin = [](size_t i) { return POINT{10 + 330 * (LONG)i, 712}; };
    auto places = [&](size_t i) -> const Places& {
      const Ask a = levels[i]->ask;
      return a == Ask::SheetOfOpener || a == Ask::SheetWithoutParent ? sheetPlaces : dialogPlaces;
    };
    bool done = false;
    quilex::dialogs::CommonDialogHooks hooks;
    hooks.file = [&](const quilex::dialogs::FileDialogRequest& rq) -> std::optional<quilex::dialogs::FileDialogChoice> {
      levels[inner]->owner = rq.owner;
      WhileUp(done);
      return std::nullopt;
    };
    hooks.color = [&](CHOOSECOLOR& c) {
      levels[inner]->owner = c.hwndOwner;
      WhileUp(done);
      return FALSE;
    };
    hooks.font = [&](CHOOSEFONT& c) {
      levels[inner]->owner = c.hwndOwner;
      WhileUp(done);
      return FALSE;
    };
    hooks.print = [&](PRINTDLG& c) {
      levels[inner]->owner = c.hwndOwner;
      WhileUp(done);
      return FALSE;
    };
    quilex::dialogs::ScopedCommonDialogHooks files(hooks);
    quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall& call) {
      levels[inner]->owner = call.owner;
      WhileUp(done);
      return IDOK;
    });
    auto open = [&](size_t i) {
      Level& l = *levels[i];
      const HWND openerWnd = i == 0 ? opener0 : levels[i - 1]->Window();
      CWnd* opener = CWnd::FromHandle(openerWnd);
      switch (l.ask) {
        case Ask::DialogOfOpener:
        case Ask::DialogWithoutParent:
          l.dialog = std::make_unique<CModalDialog>(l.ask == Ask::DialogOfOpener ? opener : nullptr);
          l.result = l.dialog->DoModal();
          break;
        case Ask::SheetOfOpener:
        case Ask::SheetWithoutParent:
          l.page = std::make_unique<CPropertyPage>(IDD_MODAL_PAGE);
          l.sheet = std::make_unique<CPropertySheet>("Sheet", l.ask == Ask::SheetOfOpener ? opener : nullptr);
          l.sheet->AddPage(l.page.get());
          l.result = l.sheet->DoModal();
          break;
        case Ask::BoxOfOpener: l.result = MessageBox(openerWnd, "Held?", "Box", MB_OK); break;
        case Ask::BoxOfMainWindow: l.result = MessageBox(frameWnd_, "Held?", "Box", MB_OK); break;
        case Ask::ProgramBox: l.result = AfxMessageBox("Held?", MB_OK); break;
        case Ask::FileDialogOfOpener:
        case Ask::FileDialogWithoutParent: {
          CFileDialog dialog(TRUE, nullptr, nullptr, 0, nullptr, l.ask == Ask::FileDialogOfOpener ? opener : nullptr);
          l.result = dialog.DoModal();
          break;
        }
        case Ask::ColourDialogWithoutParent: {
          CColorDialog dialog;
          l.result = dialog.DoModal();
          break;
        }
        case Ask::FontDialogOfOpener: {
          CFontDialog dialog(nullptr, CF_SCREENFONTS, nullptr, opener);
          l.result = dialog.DoModal();
          break;
        }
        case Ask::PrintDialogWithoutParent: {
          CPrintDialog dialog(FALSE);
          l.result = dialog.DoModal();
          break;
        }
      }
    };
    Script s;
    for (size_t i = 0; i < levels.size(); ++i) {
      Do(s, [&open, i] { open(i); });
      Do(s, [&, i] {
        if (HWND w = levels[i]->Window())
          SetWindowPos(w, nullptr, origin(i).x, origin(i).y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      });
    }
    // each belongs to the innermost window that held the program when it came
    Do(s, [&] {
      for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = *levels[i];
        const HWND owner = l.Window() ? ::GetWindow(l.Window(), GW_OWNER) : ::GetAncestor(l.owner, GA_ROOT);
        HWND expected = nullptr;
        if (i > 0) expected = levels[i - 1]->Window();
        else if (l.ask == Ask::DialogOfOpener || l.ask == Ask::SheetOfOpener || l.ask == Ask::BoxOfOpener ||
                 l.ask == Ask::FileDialogOfOpener || l.ask == Ask::FontDialogOfOpener)
          expected = ::GetAncestor(opener0, GA_ROOT);
        else if (l.ask == Ask::BoxOfMainWindow || l.ask == Ask::DialogWithoutParent || l.ask == Ask::SheetWithoutParent)
          expected = frameWnd_;
        else continue;  // the active window's
        EXPECT_EQ(owner, expected) << NameOf(l.ask) << " (level " << i << ") belongs to another window";
      }
    });
    for (Ev& e : Behind(floating)) s.push_back(std::move(e));
    // windows made while they are up (a modeless dialog, as a timer or a
    // command would make it): the frame's own and one without an owner are
    // held (their edit takes no click or key, their OK no click); one the
    // innermost modal dialog makes for itself takes its input
    enum class Whose { Frame, None, Modal };
    struct Late {
      const char* whose;
      Whose owner;
      POINT at;
      bool held;
      std::unique_ptr<CModalDialog> dialog;
    };
    std::vector<Late> lates;
    lates.push_back(Late{"the frame's", Whose::Frame, {950, 300}, true, nullptr});
    lates.push_back(Late{"one without an owner", Whose::None, {950, 450}, true, nullptr});
    if (levels[inner]->ask <= Ask::SheetWithoutParent)
      lates.push_back(Late{"the modal dialog's own", Whose::Modal, {950, 600}, false, nullptr});
    for (Late& late : lates) {
      Do(s, [&] {
        CWnd* owner = late.owner == Whose::Frame   ? frame_
                      : late.owner == Whose::Modal ? CWnd::FromHandle(levels[inner]->Window())
                                                   : nullptr;
        late.dialog = std::make_unique<CModalDialog>(owner);
        ASSERT_TRUE(late.dialog->Create(IDD_MODAL, owner));
        ASSERT_EQ(::GetWindow(late.dialog->m_hWnd, GW_OWNER), owner ? owner->m_hWnd : nullptr) << late.whose;
        late.dialog->SetWindowPos(nullptr, late.at.x, late.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        late.dialog->ShowWindow(SW_SHOWNA);
      });
      Press(s, At(late.at, dialogPlaces.edit));
      Key(s, 'Q', true);
      Key(s, 'Q', false);
      Do(s, [&] {
        char text[16] = "";
        GetWindowText(late.dialog->GetDlgItem(IDC_MODAL_EDIT)->m_hWnd, text, sizeof text);
        EXPECT_STREQ(text, late.held ? "" : "q") << "a key reaching " << late.whose << " window made while they are up";
      });
      Press(s, At(late.at, dialogPlaces.ok));
      Do(s, [&] {
        EXPECT_EQ(late.dialog->IsWindowVisible() != FALSE, late.held)
            << "a click reaching the OK of " << late.whose << " window made while they are up";
      });
    }
    // the frame's caption buttons and caption, the floating frame's
    RECT frameWas, floatWas;
    GetWindowRect(frameWnd_, &frameWas);
    GetWindowRect(floatingFrame, &floatWas);
    for (LRESULT hit : {HTCLOSE, HTMINBUTTON, HTMAXBUTTON}) {
      const POINT p = quilex::testing::WhereHit(frameWnd_, hit);
      ASSERT_NE(p.x, -1);
      Press(s, p);
    }
    Press(s, quilex::testing::WhereHit(frameWnd_, HTCAPTION), POINT{40, 30});
    if (floating) {
      Press(s, quilex::testing::WhereHit(floatingFrame, HTCLOSE));
      Press(s, quilex::testing::WhereHit(floatingFrame, HTCAPTION), POINT{-60, 40});
    }
    Do(s, [&] {
      ASSERT_TRUE(IsWindow(frameWnd_)) << "the frame's close button closed it";
      EXPECT_FALSE(IsIconic(frameWnd_) || IsZoomed(frameWnd_)) << "a caption button of the frame was taken";
      RECT r;
      GetWindowRect(frameWnd_, &r);
      EXPECT_TRUE(EqualRect(&r, &frameWas)) << "the frame's caption moved it";
      EXPECT_TRUE(frame_->toolbar.IsWindowVisible()) << "the floating frame's close button was taken";
      GetWindowRect(floatingFrame, &r);
      EXPECT_TRUE(EqualRect(&r, &floatWas)) << "the floating frame's caption moved it";
    });
    // each modal window the innermost one was opened from: its close button,
    // caption, OK button and edit (a click, a key)
    for (size_t j = 0; j < inner; ++j) {
      const Places& p = places(j);
      Press(s, At(origin(j), p.close));
      Press(s, At(origin(j), p.caption), POINT{30, 20});
      Press(s, At(origin(j), p.ok));
      Press(s, At(origin(j), p.edit));
      Key(s, 'Q', true);
      Key(s, 'Q', false);
      Do(s, [&, j] {
        const Level& l = *levels[j];
        EXPECT_FALSE(l.Ended()) << NameOf(l.ask) << " (level " << j << ") took a click behind the inner one";
        RECT r;
        GetWindowRect(l.Window(), &r);
        EXPECT_EQ(r.left, origin(j).x) << NameOf(l.ask) << " (level " << j << ") was moved";
        char text[16] = "";
        GetWindowText(l.Edit(), text, sizeof text);
        EXPECT_STREQ(text, "") << NameOf(l.ask) << " (level " << j << ") took a key";
      });
    }
    // the innermost takes its input (its edit a click and keys, its OK), or
    // is answered; then each one below it takes its OK
    if (levels[inner]->ask <= Ask::SheetWithoutParent) {
      const Places& p = places(inner);
      Do(s, [&] { SetWindowText(levels[inner]->Edit(), ""); });
      Press(s, At(origin(inner), p.edit));
      for (UINT vk : {'O', 'K'}) {
        Key(s, vk, true);
        Key(s, vk, false);
      }
      Do(s, [&] {
        char text[16] = "";
        GetWindowText(levels[inner]->Edit(), text, sizeof text);
        EXPECT_STREQ(text, "ok") << "the innermost modal window took no keys";
      });
      Press(s, At(origin(inner), p.ok));
    } else {
      Answer(s, done);
    }
    for (size_t j = inner; j-- > 0;) Press(s, At(origin(j), places(j).ok));
    off::Play(std::move(s));
    quilex::dialogs::SetMessageBoxHook(nullptr);
    for (const auto& l : levels) {
      const bool chooser = l->ask >= Ask::FileDialogOfOpener;
      EXPECT_EQ(l->result, chooser ? IDCANCEL : IDOK) << NameOf(l->ask) << " did not end by its own button";
    }
    EXPECT_TRUE(frame_->IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(floatingFrame));
    EXPECT_TRUE(::IsWindowEnabled(other_->window));
    // afterwards the frame and the other window take their input again
    frame_->commands.clear();
    const POINT push = quilex::testing::CentreOf(frame_->push.m_hWnd);
    off::Click(push.x, push.y);
    EXPECT_TRUE(frame_->Ran(ID_PUSH)) << "the frame takes no input after its modal windows";
    const POINT free = quilex::testing::CentreOf(other_->button);
    off::Click(free.x, free.y);
    EXPECT_EQ(other_->presses, 1) << "the program's other window takes no input after the modal windows";
    for (Late& late : lates) {
      if (!late.held) continue;
      const POINT lateOk = quilex::testing::CentreOf(late.dialog->GetDlgItem(IDOK)->m_hWnd);
      off::Click(lateOk.x, lateOk.y);
      EXPECT_FALSE(late.dialog->IsWindowVisible()) << late.whose << " window takes no input after the modal windows";
      late.dialog->DestroyWindow();
    }
    CloseWindows();
  }
}

}  // namespace
