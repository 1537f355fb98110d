// Jorn as a program on the offscreen backend, with the development server in
// the same process: clicks, keys and menu commands change the referencing,
// and what the server's hardware model holds is compared with the view.
#include "OracleLink.h"

#include "Jorn.h"
#include "JornView.h"
#include "MainFrm.h"
#include "resource.h"

#include <devserver/Options.h>
#include <devserver/Server.h>

#include <platform/backend.h>
#include <platform/commdlg.h>
#include <platform/gdisurface.h>
#include <platform/menu.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/registry.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/language.h>
#include <platform/testing/session.h>

#include <jorn/JornStartUp.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <memory>

namespace quilex::jorn::testing {
namespace {

// The folder the test leaves its pictures and reports in (one per language run).
std::string OutDir() {
  const std::string dir = quilex::testing::OutputDir(JORN_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

namespace off = quilex::offscreen;
using Ev = off::Event;

UINT g_menuChoice = 0;
UINT ChooseFromMenu(HMENU, UINT, POINT, HWND) { return g_menuChoice; }

class JornGui : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    quilex::backend::Start();
    profile = MakeRegistryProfile();
  }

  void TearDown() override {
    if (app && app->m_pMainWnd) {
      if (CJornView* v = View()) v->SetModified(false);
      app->m_pMainWnd->SendMessage(WM_CLOSE);
      off::Pump();
    }
    app.reset();
    if (server) server->Shutdown();
    server.reset();
    SessionTest::TearDown();
  }

  // The server with these arguments, then the program.
  void Launch(std::vector<std::string> serverArgs, bool mustStart = true) {
    devserver::ServerOptions options;
    bool help = false;
    std::string error;
    ASSERT_TRUE(devserver::ParseOptions(serverArgs, options, help, error)) << error;
    server = std::make_unique<devserver::Server>(options);
    ASSERT_TRUE(server->Start(error)) << error;
    app = std::make_unique<CJornApp>();
    const char* argv[] = {"Jorn"};
    app->SetCommandLine(1, argv);
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance());
    off::Pump();
    Idle();
    if (!mustStart) return;
    ASSERT_NE(View(), nullptr);
    ASSERT_TRUE(View()->IsStarted());
  }
  // The idle time of the program's loop (delayed layout of the bars, command
  // states), which the offscreen pump does not run.
  void Idle() {
    for (LONG n = 0; app && app->m_pMainWnd && app->OnIdle(n); ++n) {}
    off::Pump();
  }
  // One box of 64 channels (`spikes` spike channels, the rest FP) per entry.
  void Configure(std::vector<int> spikes, int trodality, bool trodalBNC) {
    profile->WriteInt("WQAConfig", "NumWQA", int(spikes.size()));
    for (size_t b = 0; b < spikes.size(); ++b) {
      const std::string i = std::to_string(b);
      profile->WriteInt("WQAConfig", ("NumChans" + i).c_str(), 64);
      profile->WriteInt("WQAConfig", ("NumBoards" + i).c_str(), 4);
      profile->WriteInt("WQAConfig", ("NumSpikeChans" + i).c_str(), spikes[b]);
      profile->WriteInt("WQAConfig", ("NumLFPChans" + i).c_str(), 64 - spikes[b]);
    }
    profile->WriteInt("displayoptions", "trodality", trodality);
    profile->WriteInt("monitor", "trodalBNC", trodalBNC ? 1 : 0);
  }

  CMainFrame* Frame() const { return app ? static_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; }
  CJornView* View() const { return Frame() ? Frame()->GetJornView() : nullptr; }
  JornModel& Model() { return View()->Model(); }
  const JornLayout& Layout() { return View()->Layout(); }
  const devserver::HardwareState& Hardware() { return server->hardware().state(); }

  POINT Screen(const RECT& r) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    View()->ClientToScreen(&p);
    return p;
  }
  void Click(const RECT& r, off::Button b = off::Button::Left) {
    const POINT p = Screen(r);
    off::Click(p.x, p.y, b);
    off::Pump();
  }
  void Command(UINT id) {
    Frame()->SendMessage(WM_COMMAND, id, 0);
    off::Pump();
  }

  std::unique_ptr<JornProfile> profile;
  std::unique_ptr<devserver::Server> server;
  std::unique_ptr<CJornApp> app;
};

// Two boxes (48 spike + 16 FP, then 64 spike: spike numbers 49..112 cross into
// the upper bank) and boards in both banks; tetrodes; the monitor drives
// BNC1..BNC4 of board 1.
TEST_F(JornGui, ClickPathsReachTheHardware) {
  Configure({48, 64}, 4, true);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "112", "--word", "18=3", "--word", "19=2", "--word", "33=1", "--word", "34=3"});
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last().call.text;
  quilex::user::SetPopupMenuHook(ChooseFromMenu);
  const JornLayout& l = Layout();
  auto ref = [&](int b, int r) { return l.refCell[b][r]; };
  auto chan = [&](int b, int c) { return l.chanCell[b][c]; };
  auto out = [&](int bank, int slot, int o) { return l.outCell[bank][slot][o]; };
  auto bnc = [&](int bank, int slot, int i) { return l.bncCell[bank][slot][i]; };
  auto routed = [&](int board, int output) {
    auto it = Hardware().routing.find({board, output});
    return it == Hardware().routing.end() ? -1 : it->second;
  };
  auto box = [&](int b) -> const devserver::WqaBox& { return Hardware().boxes[size_t(b)]; };

  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const std::vector<Step> steps = {
      {"a channel dropped on REF1 becomes its source", [&] { Click(chan(0, 0)), Click(ref(0, 0)); },
       [&] {
         EXPECT_EQ(box(0).source[1], 1);
         EXPECT_EQ(Model().pickMode, -1);
       }},
      {"REF1 on a tetrode references its channels and stays picked", [&] { Click(ref(0, 0)), Click(chan(0, 5)); },
       [&] {
         for (int c = 5; c <= 8; ++c) EXPECT_EQ(box(0).referencedTo[size_t(c)], 1) << c;
         EXPECT_EQ(Model().pickMode, 1);
         EXPECT_EQ(View()->PickCursor(), ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_CURSOR_REF1)));
       }},
      {"Esc ends the pick", [&] { off::Press(VK_ESCAPE), off::Pump(); }, [&] { EXPECT_EQ(Model().pickMode, -1); }},
      {"a channel routed to an OUT", [&] { Click(chan(0, 6)), Click(out(0, 1, 2)); },
       [&] { EXPECT_EQ(routed(2, 3), 7); }},
      {"an OUT picked first goes to the channel clicked next", [&] { Click(out(0, 0, 4)), Click(chan(0, 9)); },
       [&] { EXPECT_EQ(routed(1, 5), 10); }},
      {"an OUT of the other bank is refused",
       [&] { Click(chan(1, 20)), Click(out(0, 0, 7)), off::Press(VK_ESCAPE), off::Pump(); },
       [&] {
         EXPECT_EQ(routed(1, 8), -1);
         EXPECT_EQ(boxes.Last().call.text,
                   "OUTs can only be assigned to SIG channels within the same 64 channel bank!");
       }},
      {"a channel to a BNC of board 2; the monitor follows the click", [&] { Click(chan(0, 30)), Click(bnc(0, 1, 1)); },
       [&] {
         EXPECT_EQ(routed(2, 18), 31);
         for (int j = 0; j < 4; ++j) EXPECT_EQ(routed(1, 17 + j), 29 + j) << j;
       }},
      {"a monitor BNC cannot be given by hand", [&] { Click(chan(0, 40)), Click(bnc(0, 0, 2)); },
       [&] {
         EXPECT_EQ(routed(1, 19), 43);  // the monitor's: the third channel of the trode of 41
         EXPECT_EQ(Model().channel(0, 40).bncIndex, -1);
       }},
      {"a press on one cell and a release on another does nothing",
       [&] {
         off::Press(VK_ESCAPE);
         const POINT a = Screen(chan(0, 41)), b = Screen(out(0, 1, 9));
         off::ButtonDown(a.x, a.y);
         off::ButtonUp(b.x, b.y);
         off::Pump();
       },
       [&] {
         EXPECT_EQ(routed(2, 10), -1);
         EXPECT_EQ(Model().pickMode, -1);
       }},
      {"a right click on an OUT frees it", [&] { Click(out(0, 1, 2), off::Button::Right); },
       [&] { EXPECT_EQ(routed(2, 3), -1); }},
      {"the channel menu takes the trode off its reference",
       [&] {
         g_menuChoice = ID_DISCONNECT_REF;
         Click(chan(0, 5), off::Button::Right);
         g_menuChoice = 0;
       },
       [&] {
         for (int c = 5; c <= 8; ++c) EXPECT_EQ(box(0).referencedTo[size_t(c)], 8) << c;
         EXPECT_EQ(box(0).source[1], 1);
       }},
      {"an FP channel dropped on REF2 makes an FP reference", [&] { Click(chan(0, 50)), Click(ref(0, 1)); },
       [&] {
         EXPECT_EQ(box(0).source[2], 51);
         EXPECT_EQ(Model().reference(0, 1).type, 2);
       }},
      {"a right click on REF2 clears it after asking", [&] { Click(ref(0, 1), off::Button::Right); },
       [&] {
         EXPECT_EQ(boxes.Last().call.text, "Do you really want to clear everything for REF2?");
         EXPECT_EQ(box(0).source[2], 0);
         EXPECT_EQ(Model().reference(0, 1).type, -1);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    s.check();
    EXPECT_TRUE(Agrees(Model(), Hardware()));
    EXPECT_TRUE(Sound(Model()));
  }
  EXPECT_TRUE(Frame()->m_bModified);
  quilex::user::SetPopupMenuHook(nullptr);
}

TEST_F(JornGui, StartsAndDrawsItsBoxesAndBoards) {
  Configure({32, 32, 32, 32}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "128", "--word", "18=3", "--word", "19=3", "--word", "33=3", "--word", "34=3"});
  EXPECT_EQ(boxes.Count(), 0u);
  const std::string png = OutDir() + "/jorn_main_window.png";
  ASSERT_TRUE(off::WritePng(Frame()->m_hWnd, png));
  std::ifstream in(png, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  const JornLayout& l = Layout();
  CClientDC dc(View());
  const COLORREF boxBack = RGB(128, 128, 192), grey = RGB(192, 192, 192), fpGrey = RGB(160, 160, 160);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(dc.GetPixel(l.box[b].left + 3, l.box[b].top + 3), boxBack) << b;
    for (int r = 0; r < kReferences; ++r)
      EXPECT_EQ(dc.GetPixel(l.refCell[b][r].left + 2, l.refCell[b][r].top + 2), ReferenceColour(r)) << b << r;
    EXPECT_EQ(dc.GetPixel(l.chanCell[b][5].left + 2, l.chanCell[b][5].top + 2), grey) << b;
    EXPECT_EQ(dc.GetPixel(l.chanCell[b][40].left + 2, l.chanCell[b][40].top + 2), fpGrey) << b;
  }
  // Two rows of two boxes; the boards in two columns of two.
  EXPECT_EQ(l.box[1].top, l.box[0].top);
  EXPECT_EQ(l.box[2].top, l.box[0].bottom);
  for (int bank = 0; bank < 2; ++bank)
    for (int slot = 0; slot < 2; ++slot) {
      ASSERT_TRUE(l.boardPlaced[bank][slot]);
      const RECT& brd = l.board[bank][slot];
      EXPECT_EQ(dc.GetPixel(brd.left + 1, brd.top + 1), boxBack);
      EXPECT_EQ(dc.GetPixel(l.outCell[bank][slot][15].left + 1, l.outCell[bank][slot][15].top + 1), grey);
    }
  // A referenced channel takes its reference's colour.
  Click(l.chanCell[1][3]);
  Click(l.refCell[1][6]);
  CClientDC after(View());
  EXPECT_EQ(after.GetPixel(l.chanCell[1][3].left + 2, l.chanCell[1][3].bottom - 3), ReferenceColour(6));
}

TEST_F(JornGui, ActiveChannelNotificationMovesTheMonitor) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  auto notify = [&](std::vector<int32_t> words, size_t bytes) {
    COPYDATASTRUCT cds{4, DWORD(bytes), words.data()};
    ::SendMessage(Frame()->m_hWnd, WM_COPYDATA, WPARAM(HwndToValue(server->window())), LPARAM(&cds));
    off::Pump();
  };
  auto bnc1 = [&] {
    auto it = Hardware().routing.find({1, 17});
    return it == Hardware().routing.end() ? -1 : it->second;
  };
  EXPECT_EQ(bnc1(), 1);
  notify({20, 0, 0, 0, 0, 0, 0, 0}, 32);
  EXPECT_EQ(Model().current.spike, 20);
  EXPECT_EQ(bnc1(), 20);
  // Channels outside the configured ones, and short blocks, are ignored.
  notify({0, 0, 0, 0, 0, 0, 0, 0}, 32);
  notify({65, 0, 0, 0, 0, 0, 0, 0}, 32);
  notify({12, 0, 0, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(Model().current.spike, 20);
  EXPECT_EQ(bnc1(), 20);
  // A click tells the server, which announces the channel back.
  Click(Layout().chanCell[0][11]);
  EXPECT_EQ(Hardware().activeChannel, 12);
  EXPECT_EQ(Model().current.spike, 12);
  EXPECT_EQ(bnc1(), 12);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(JornGui, PrintingWritesThePictureAsPdfAndPreviewShowsIt) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  const std::string pdf = OutDir() + "/jorn_print.pdf";
  std::remove(pdf.c_str());
  // The user picks the PDF printer and names the file the pages go to.
  quilex::dialogs::CommonDialogHooks hooks;
  hooks.print = [&](PRINTDLG& pd) {
    quilex::PrinterSettings s;
    s.output = pdf;
    if (!pd.hDC) pd.hDC = quilex::CreatePdfPrinterDC(s);
    return TRUE;
  };
  hooks.file = [&](const quilex::dialogs::FileDialogRequest&) -> std::optional<quilex::dialogs::FileDialogChoice> {
    quilex::dialogs::FileDialogChoice c;
    c.paths = {pdf};
    return c;
  };
  quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
  Command(ID_FILE_PRINT);
  std::ifstream in(pdf, std::ios::binary);
  ASSERT_TRUE(in.good());
  // The preview shows the same picture in place of the view, which comes back.
  Command(ID_FILE_PRINT_PREVIEW);
  EXPECT_NE(Frame()->GetActiveView(), View());
  EXPECT_FALSE(View()->IsWindowVisible());
  Frame()->GetActiveView()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  off::Pump();
  EXPECT_EQ(Frame()->GetActiveView(), View());
  EXPECT_TRUE(View()->IsWindowVisible());
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  in.seekg(0, std::ios::end);
  EXPECT_GT(in.tellg(), 1000);
}

// The range dialog by keys: the first and last channel typed, Enter for OK.
TEST_F(JornGui, RangeDialogReferencesTypedChannels) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  Click(Layout().chanCell[0][0]);
  Click(Layout().refCell[0][0]);
  ASSERT_EQ(Model().reference(0, 0).source, 0);
  bool comboThere = false;
  auto key = [](UINT vk) {
    return std::vector<Ev>{Ev{Ev::KeyDown, 0, 0, off::Button::Left, vk}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, vk}};
  };
  std::vector<Ev> ev = {
      Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { Frame()->SendMessage(WM_COMMAND, ID_RANGE_DIALOG); }},
      Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
           CWnd* dlg = CWnd::GetActiveWindow();
           comboThere = dlg && dlg->GetDlgItem(IDC_RANGE_REFERENCE) != nullptr;
         }}};
  for (UINT vk : {UINT(VK_TAB), UINT('3'), UINT(VK_TAB), UINT('6'), UINT(VK_RETURN)})
    for (const Ev& e : key(vk)) ev.push_back(e);
  off::Play(std::move(ev));
  off::Pump();
  ASSERT_TRUE(comboThere) << "the range dialog with its reference combo box did not open";
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(Model().channel(0, c).reference, 0) << c;
  EXPECT_EQ(Model().channel(0, 6).reference, -1);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().call.text;
}

// The options dialog by keys: the ratio moved with an arrow key applies at
// once, without the restart question.
TEST_F(JornGui, OptionsDialogAppliesTheRatio) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { Frame()->SendMessage(WM_COMMAND, ID_OPTIONS_DIALOG); }},
             Ev{Ev::Run, 0, 0, off::Button::Left, 0,
                [&] {
                  if (CWnd* dlg = CWnd::GetActiveWindow())
                    if (CWnd* radio = dlg->GetDlgItem(IDC_RATIO1)) radio->SetFocus();
                }},
             Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_RIGHT}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_RIGHT},
             Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_RETURN}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_RETURN}});
  off::Pump();
  EXPECT_EQ(Model().settings.spfpratio, 2);
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().call.text;
  EXPECT_TRUE(View()->IsStarted());
}

// A second box chosen by keys needs a restart: the modified set is offered
// for saving first, then the program resets and closes, and the new
// configuration is in the settings for the next start.
TEST_F(JornGui, OptionsDialogBoxCountAsksToRestart) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes({IDYES, IDNO});
  Launch({"--spike-channels", "64", "--word", "18=3"});
  Click(Layout().chanCell[0][0]);
  Click(Layout().refCell[0][0]);
  ASSERT_TRUE(Frame()->m_bModified);
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { Frame()->SendMessage(WM_COMMAND, ID_OPTIONS_DIALOG); }},
             Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_DOWN}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_DOWN},
             Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_RETURN}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_RETURN}});
  off::Pump();
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Log()[0].call.text, "You must restart JORN for WQA config changes to take effect.");
  EXPECT_EQ(boxes.Log()[1].call.text, "Save changes?");
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_EQ(profile->GetInt("WQAConfig", "NumWQA", 0), 2);
  EXPECT_EQ(Hardware().boxes[0].source[1], 0);
}

// Save As writes the set; New clears model and hardware; Open brings the set
// back and applies it to the hardware again.
TEST_F(JornGui, SaveNewAndOpenThroughTheFileCommands) {
  Configure({64}, 2, false);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  const JornLayout& l = Layout();
  Click(l.chanCell[0][0]), Click(l.refCell[0][2]);
  Click(l.refCell[0][2]), Click(l.chanCell[0][9]);
  off::Press(VK_ESCAPE);
  Click(l.chanCell[0][12]), Click(l.outCell[0][0][6]);
  const std::string path = temp_dir() + "/rig.jrn";
  quilex::dialogs::CommonDialogHooks hooks;
  hooks.file = [&](const quilex::dialogs::FileDialogRequest& r) -> std::optional<quilex::dialogs::FileDialogChoice> {
    EXPECT_EQ(r.defaultExt, "jrn");
    quilex::dialogs::FileDialogChoice c;
    c.paths = {path};
    return c;
  };
  quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
  // Ctrl+S through the program's own message loop (its accelerators): Save,
  // which asks for a name while the set has none.
  bool done = false;
  off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0,
                [&] {
                  while (!done && app->PumpMessage()) {}
                }},
             Ev{Ev::KeyDown, 0, 0, off::Button::Left, VK_CONTROL}, Ev{Ev::KeyDown, 0, 0, off::Button::Left, 'S'},
             Ev{Ev::KeyUp, 0, 0, off::Button::Left, 'S'}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, VK_CONTROL},
             Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                  done = true;
                  Frame()->PostMessage(WM_NULL);
                }}});
  off::Pump();
  EXPECT_FALSE(Frame()->m_bModified);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ref1:3=ch1,type=1 (2)\r\nch9\r\nch10\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("out1:1:7=sig13"), std::string::npos);

  Command(ID_FILE_NEW);
  EXPECT_EQ(Model().reference(0, 2).source, -1);
  EXPECT_TRUE(Hardware().routing.find({1, 7}) == Hardware().routing.end());
  EXPECT_TRUE(Agrees(Model(), Hardware()));

  Command(ID_FILE_OPEN);
  EXPECT_EQ(Model().reference(0, 2).source, 0);
  EXPECT_EQ(Model().reference(0, 2).count, 2);
  EXPECT_EQ(Model().channel(0, 12).outIndex, 6);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
  EXPECT_FALSE(Frame()->m_bModified);
  Idle();
  CString caption;
  Frame()->GetWindowText(caption);
  EXPECT_STREQ(caption, "rig.jrn - Jorn");
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().call.text;
}

// A file opened through the framework (a dropped file, the command line, the
// shell) replaces the set like the menu's Open: the save question comes
// first, and Cancel keeps the set and the hardware as they are.
TEST_F(JornGui, OpeningThroughTheFrameworkAsksToSaveFirst) {
  Configure({64}, 1, false);
  quilex::dialogs::MessageBoxAnswerer boxes({IDCANCEL, IDNO});
  Launch({"--spike-channels", "64", "--word", "18=3"});
  Click(Layout().chanCell[0][0]);
  Click(Layout().refCell[0][0]);
  ASSERT_EQ(Model().reference(0, 0).source, 0);
  ASSERT_TRUE(Frame()->m_bModified);
  const std::string path = temp_dir() + "/dropped.jrn";
  std::ofstream(path) << "x\r\n";

  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), nullptr);
  off::Pump();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Save changes?");
  EXPECT_EQ(Model().reference(0, 0).source, 0);
  EXPECT_TRUE(Frame()->m_bModified);
  EXPECT_TRUE(Agrees(Model(), Hardware()));

  EXPECT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
  off::Pump();
  Idle();
  EXPECT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(Model().reference(0, 0).source, -1);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
}

// The trode commands are always on and check the trodality in use; the
// editing commands of the Edit menu have no handler and stay off.
TEST_F(JornGui, TrodeCommandsCarryTheirCheckMarks) {
  Configure({64}, 2, true);
  quilex::dialogs::MessageBoxAnswerer boxes;
  Launch({"--spike-channels", "64", "--word", "18=3"});
  struct Probe : CCmdUI {
    int check = -1;
    BOOL enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int c) override { check = c; }
  };
  auto probe = [&](UINT id) {
    Probe p;
    p.m_nID = id;
    p.DoUpdate(Frame(), TRUE);
    return std::make_pair(p.enabled, p.check);
  };
  EXPECT_EQ(probe(ID_MODE_SINGLE), std::make_pair(BOOL(TRUE), 0));
  EXPECT_EQ(probe(ID_MODE_STEREOTRODE), std::make_pair(BOOL(TRUE), 1));
  Command(ID_MODE_TETRODE);
  EXPECT_EQ(Model().settings.trodality, 4);
  EXPECT_EQ(probe(ID_MODE_STEREOTRODE).second, 0);
  EXPECT_EQ(probe(ID_MODE_TETRODE).second, 1);
  EXPECT_EQ(probe(0xE12B /* undo */).first, FALSE);
  // The font size moves by one within 6..12.
  for (int i = 0; i < 5; ++i) Command(ID_FONT_LARGER);
  EXPECT_EQ(View()->FontSize(), 12);
  for (int i = 0; i < 8; ++i) Command(ID_FONT_SMALLER);
  EXPECT_EQ(View()->FontSize(), 6);
  // The monitor now drives the whole tetrode of the current channel.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(Model().boards.bncTable[0][0][j], 1 + j);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
  EXPECT_TRUE(Sound(Model()));
}

// The menu bar: the View menu shows the trodality checked when it opens, and
// the first Referencing command chosen with the keys resets the referencing.
TEST_F(JornGui, DrawnMenusShowAndRunTheCommands) {
  Configure({64}, 2, false);
  quilex::dialogs::MessageBoxAnswerer boxes({IDYES});
  Launch({"--spike-channels", "64", "--word", "18=3"});
  Click(Layout().chanCell[0][0]);
  Click(Layout().refCell[0][0]);
  Click(Layout().refCell[0][0]);
  Click(Layout().chanCell[0][3]);
  off::Press(VK_ESCAPE);
  ASSERT_EQ(Hardware().boxes[0].referencedTo[3], 1);
  const HWND h = Frame()->m_hWnd;
  const HMENU bar = ::GetMenu(h);
  ASSERT_NE(bar, nullptr);
  auto open = [&](int item, std::vector<UINT> keys, std::function<void()> whileOpen) {
    RECT rc;
    ASSERT_TRUE(::GetMenuItemRect(h, bar, UINT(item), &rc));
    const POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    std::vector<Ev> ev = {Ev{Ev::Down, at.x, at.y}, Ev{Ev::Up, at.x, at.y},
                          Ev{Ev::Run, 0, 0, off::Button::Left, 0, whileOpen}};
    for (UINT vk : keys) {
      ev.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, vk});
      ev.push_back(Ev{Ev::KeyUp, 0, 0, off::Button::Left, vk});
    }
    off::Play(std::move(ev));
    off::Pump();
  };
  std::vector<UINT> states;
  open(2, {VK_ESCAPE, VK_ESCAPE}, [&] {
    const HMENU view = ::GetSubMenu(bar, 2);
    for (UINT id : {ID_MODE_SINGLE, ID_MODE_STEREOTRODE, ID_MODE_TETRODE})
      states.push_back(::GetMenuState(view, id, MF_BYCOMMAND) & MF_CHECKED);
  });
  EXPECT_EQ(states, (std::vector<UINT>{0, MF_CHECKED, 0}));
  open(3, {VK_DOWN, VK_RETURN}, [] {});
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Are you sure you want to reset all referencing?");
  EXPECT_EQ(Hardware().boxes[0].source[1], 0);
  EXPECT_EQ(Model().reference(0, 0).source, -1);
  EXPECT_TRUE(Agrees(Model(), Hardware()));
}

// With the front-end configuration program running Jorn says so and closes
// without opening a client.
TEST_F(JornGui, RefusesToRunBesideTheFrontEndProgram) {
  // A name of this test's own: other programs started meanwhile look for theirs.
  const std::string name = "vkb" + std::to_string(getpid() % 100000) + ".exe";
  FrontEndProgramName() = name.c_str();
  const std::string exe = temp_dir() + "/" + name;
  ASSERT_EQ(std::system(("cp /bin/sleep '" + exe + "'").c_str()), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(exe.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  quilex::dialogs::MessageBoxAnswerer boxes;
  // Another process starting: the bound only ends a hang.
  for (int i = 0; i < 6000 && !IsProgramRunning(name.c_str()); ++i) usleep(10000);
  ASSERT_TRUE(IsProgramRunning(name.c_str()));
  Launch({"--spike-channels", "64", "--word", "18=3"}, false);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(boxes.Last().call.text, kFrontEndRunningMessage);
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_TRUE(Hardware().clients.empty());
  EXPECT_TRUE(Hardware().serialTexts.empty());
  FrontEndProgramName() = kFrontEndProgram;
}

// The window comes back where it was closed or saved into a .jrn file, on
// whichever monitor that is; only a place off every monitor moves, onto the
// nearest one.
TEST_F(JornGui, WindowComesBackOnTheMonitorItWasOn) {
  using quilex::user::MonitorArea;
  const MonitorArea left{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}};
  const MonitorArea right{RECT{1600, 0, 3200, 1000}, RECT{1600, 0, 3200, 1000}};
  const MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const struct {
    std::vector<MonitorArea> monitors;
    RECT want;
    const char* written;
  } cases[] = {
      {{left, right}, {1512, 150, 2392, 682}, "1512 0150 2392 0682"},
      {{small}, {144, 150, 1024, 682}, "0144 0150 1024 0682"},
  };
  auto placed = [&] {
    RECT r;
    Frame()->GetWindowRect(&r);
    return std::vector<LONG>({r.left, r.top, r.right, r.bottom});
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    quilex::user::SetMonitors(c.monitors);
    Configure({64}, 1, false);
    profile->WriteString("Window Size", "Rect", "1512 0150 2392 0682");
    Launch({"--spike-channels", "64", "--word", "18=3"});
    const std::vector<LONG> want{c.want.left, c.want.top, c.want.right, c.want.bottom};
    EXPECT_EQ(placed(), want);
    // saved into a file and opened again after the window moved
    const std::string path = temp_dir() + "/placed.jrn";
    quilex::dialogs::CommonDialogHooks hooks;
    hooks.file = [&](const quilex::dialogs::FileDialogRequest&) -> std::optional<quilex::dialogs::FileDialogChoice> {
      quilex::dialogs::FileDialogChoice choice;
      choice.paths = {path};
      return choice;
    };
    quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
    Command(ID_FILE_SAVE);
    Frame()->SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Command(ID_FILE_OPEN);
    EXPECT_EQ(placed(), want);
    app->m_pMainWnd->SendMessage(WM_CLOSE);
    off::Pump();
    EXPECT_EQ(profile->GetString("Window Size", "Rect", ""), c.written);
    app.reset();
    server->Shutdown();
    server.reset();
  }
  quilex::user::SetMonitors({});
}

// Without a saved place (a first start) the window opens at the program's
// own place on the primary monitor's work area, wherever that monitor lies.
TEST_F(JornGui, WindowWithoutASavedPlaceOpensOnThePrimaryMonitor) {
  using quilex::user::MonitorArea;
  const struct {
    std::vector<MonitorArea> monitors;  // the primary one first
    RECT want;
  } cases[] = {
      {{{RECT{1280, 0, 3200, 1080}, RECT{1280, 0, 3200, 1040}}, {RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1024}}},
       {1280, 0, 2160, 532}},
      {{{RECT{0, 768, 1920, 1848}, RECT{0, 798, 1920, 1848}}, {RECT{0, 0, 1366, 768}, RECT{0, 0, 1366, 768}}},
       {0, 798, 880, 1330}},
  };
  for (const auto& c : cases) {
    quilex::user::SetMonitors(c.monitors);
    Configure({64}, 1, false);
    profile->WriteString("Window Size", "Rect", "");
    Launch({"--spike-channels", "64", "--word", "18=3"});
    RECT r;
    Frame()->GetWindowRect(&r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}));
    app->m_pMainWnd->SendMessage(WM_CLOSE);
    off::Pump();
    app.reset();
    server->Shutdown();
    server.reset();
  }
  quilex::user::SetMonitors({});
}

// Settings read at start-up are kept in range and written back on close; a
// cancelled save question keeps the program and writes nothing.
TEST_F(JornGui, CloseAsksAndWritesTheSettings) {
  Configure({64}, 1, false);
  profile->WriteInt("displayoptions", "fontsize", 20);
  quilex::dialogs::MessageBoxAnswerer boxes({IDCANCEL, IDNO});
  Launch({"--spike-channels", "64", "--word", "18=3"});
  EXPECT_EQ(View()->FontSize(), 12);
  Click(Layout().chanCell[0][0]);
  Click(Layout().refCell[0][0]);
  ASSERT_TRUE(Frame()->m_bModified);
  Frame()->SendMessage(WM_CLOSE);
  off::Pump();
  ASSERT_NE(app->m_pMainWnd, nullptr);
  EXPECT_EQ(boxes.Last().call.text, "Save changes?");
  EXPECT_EQ(profile->GetInt("displayoptions", "fontsize", 0), 20);
  app->m_pMainWnd->SendMessage(WM_CLOSE);
  off::Pump();
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_EQ(profile->GetInt("displayoptions", "fontsize", 0), 12);
  EXPECT_EQ(profile->GetString("Window Size", "Rect", ""), "0000 0000 0880 0532");
  // The client said goodbye to the server.
  EXPECT_TRUE(Hardware().clients.empty());
}

// The settings Jorn writes at its end go whole or not at all onto a full
// disk (with more or less room left) or into a store that may not be
// written, and a failure is told once.
TEST_F(JornGui, TheSettingsAtTheEndAreSavedWholeOrTold) {
  Configure({64}, 1, false);
  const std::string key = "Software\\Quilex Inc\\Jorn";
  quilex::dialogs::MessageBoxAnswerer boxes;
  auto start = [&](bool changed) {
    Launch({"--spike-channels", "64", "--word", "18=3"});
    JornSettings& s = View()->Settings();
    s.display.fontsize = changed ? 7 : 11;
    s.display.showrawspike = changed ? 0 : 1;
    s.display.showtrodalfp = changed ? 0 : 1;
    s.defaultdirectory = changed ? "/data/new run" : "/data/old";
  };
  auto close = [&] {
    app->m_pMainWnd->SendMessage(WM_CLOSE);
    off::Pump();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    app.reset();
    server->Shutdown();
    server.reset();
  };
  auto told = [&] {
    const auto log = boxes.Log();
    return size_t(std::count_if(log.begin(), log.end(), [](const auto& box) {
      return box.call.text.rfind("Jorn's settings could not be saved.\n", 0) == 0;
    }));
  };
  quilex::testing::StoreSaver saver;
  saver.store = quilex::RegistryStorePath();
  saver.text = [&] {
    std::string out;
    for (const char* section : {"displayoptions", "fileoptions", "monitor", "WQAConfig"})
      out += quilex::testing::StoreText(key, section) + "\n";
    return out;
  };
  saver.told = told;
  saver.prepare = [&] { start(true); };  // the server starts outside the case's condition
  saver.save = [&] {
    const size_t before = told();
    close();
    return told() == before;
  };
  saver.reset = [&] {
    start(false);
    close();
  };
  start(true);
  close();
  saver.after = saver.text();
  saver.reset();
  saver.before = saver.text();
  ASSERT_NE(saver.before, saver.after);
  EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
}

}  // namespace
}  // namespace quilex::jorn::testing
