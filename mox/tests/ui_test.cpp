// Mox as a program: the application object runs its modal dialog against the
// development server's simulation in step mode, headless on the offscreen
// backend, driven by synthetic clicks and keys.
#include "MoxUiFixture.h"

#include <platform/registry.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/language.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

// Pango sets fontconfig up on a thread of its own; those libraries are not
// built with ThreadSanitizer, so their own locking is invisible to it.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\nrace:libglib-2.0.so\n";
}

namespace quilex::mox::testing {
namespace {

// The folder the test leaves its pictures and reports in (one per language run).
std::string OutDir() {
  const std::string dir = quilex::testing::OutputDir(MOX_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

// ---- connecting ---------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  std::function<void(SimLink&)> setup;
  std::vector<std::string> messages;        // in order; "A total of" stands for the trigger-list message
  bool fatal;                               // the program ends after the last one
  int state;                                // otherwise the dialog's state afterwards
  std::function<void(SimLink&)> mend = {};  // for a refusal: the server mended, Connect again connects
};

TEST_F(MoxUiTest, EachStartUpCheckShowsItsMessageAndFatalOnesEndTheProgram) {
  const std::string list = "A total of";
  const CheckCase cases[] = {
      {"no server",
       [](SimLink& l) { CloseHandle(l.event), l.event = nullptr; },
       {"Server isn't running -- please start Server and restart MOX"},
       true,
       0},
      {"no Klassor",
       [](SimLink& l) { l.Word(36) = 0; },
       {"Start the Klassor and retry"},
       false,
       0,
       [](SimLink& l) { l.Word(36) = 1; }},
      {"tick",
       [](SimLink& l) { l.Word(20) = 50; },
       {"Only 40 kHz ZAQ clock supported - can't continue!"},
       false,
       0,
       [](SimLink& l) { l.Word(20) = 25; }},
      {"two cards",
       [](SimLink& l) { l.Word(88) = 2; },
       {"Multiple NIDAQ cards detected - only channels from the first card will be used", list},
       false,
       2},
      {"rate",
       [](SimLink& l) { l.Word(48) = 2000; },
       {"Fatal error: continuous channel sampling rates greater than 1 kHz not supported!"},
       true,
       0},
      {"rate 0",
       [](SimLink& l) { l.Word(48) = 0; },
       {"Fatal error: continuous channel sampling rate of 0 samples per second not supported!"},
       true,
       0},
      {"no cards", [](SimLink& l) { l.Word(88) = 0; }, {"Fatal error: no NIDAQ cards detected!"}, true, 0},
      {"no channels",
       [](SimLink& l) {
         for (auto& c : l.pars.slow) c.enabled = 0;
       },
       {"Fatal error: no enabled continuous channels found, can't continue!"},
       true,
       0},
      {"no units",
       [](SimLink& l) {
         for (auto& u : l.pars.spike) u.numUnits = 0;
       },
       {"Fatal error: no sorted units available as triggers!"},
       true,
       0},
      {"slow polls",
       [](SimLink& l) { l.Word(84) = 150; },
       {list,
        "Warning: the Server poll time is 150 msec; poll times greater than 50 msec may cause MOX to operate "
        "erratically."},
       false,
       2},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    link = std::make_unique<SimLink>(EvokedScenario());
    c.setup(*link);
    quilex::dialogs::MessageBoxAnswerer boxes;
    bool closedItself = false;
    const bool ended = RunApp(
        [&](MoxDlg& d) {
          const HWND h = d.m_hWnd;
          ClickItem(d, IDC_CONNECT);
          if (!(d.m_nFlags & WF_CONTINUEMODAL)) return;  // a fatal error ends the dialog
          EXPECT_EQ(d.Engine().State(), c.state);
          EXPECT_EQ(Text(h, IDC_CONNECT), c.state == 2 ? "Start" : "Connect");
          EXPECT_EQ(Enabled(h, IDC_CONTCHANS), c.state == 2);
          if (c.mend) {
            c.mend(*link);
            ClickItem(d, IDC_CONNECT);
            EXPECT_EQ(d.Engine().State(), 2);
          }
        },
        &closedItself);
    EXPECT_TRUE(ended);
    EXPECT_EQ(closedItself, c.fatal);
    const auto log = boxes.Log();
    ASSERT_GE(log.size(), c.messages.size());
    for (size_t k = 0; k < c.messages.size(); ++k) {
      if (c.messages[k] == list) EXPECT_EQ(log[k].call.text.rfind(list, 0), 0u) << log[k].call.text;
      else EXPECT_EQ(log[k].call.text, c.messages[k]);
    }
    link.reset();
  }
}

// ---- what the dialog shows ------------------------------------------------------------------

// Some pixel of the colour in column x within `slack` of row y (client coordinates of w).
bool ColourNear(HWND w, int x, int y, int slack, COLORREF colour) {
  HDC dc = GetDC(w);
  bool found = false;
  for (int yy = y - slack; yy <= y + slack && !found; ++yy) found = GetPixel(dc, x, yy) == colour;
  ReleaseDC(w, dc);
  return found;
}

// The lines of a push button's caption: runs of rows of its face (inside
// the raised frame) that carry text; `clipped` when text reaches the face's
// left or right edge.
struct CaptionLines {
  int lines = 0;
  bool clipped = false;
};
CaptionLines CaptionOf(HWND button) {
  off::Pump();
  RECT rc;
  GetClientRect(button, &rc);
  HDC dc = GetDC(button);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  CaptionLines c;
  bool inLine = false;
  for (int y = 2; y < rc.bottom - 2; ++y) {
    bool ink = false;
    for (int x = 2; x < rc.right - 2; ++x) {
      if (GetPixel(dc, x, y) == face) continue;
      ink = true;
      if (x == 2 || x == rc.right - 3) c.clipped = true;
    }
    if (ink && !inLine) ++c.lines;
    inLine = ink;
  }
  ReleaseDC(button, dc);
  return c;
}

TEST_F(MoxUiTest, TheRowButtonsShowTheirCaptionsOnTwoWholeLines) {
  link = std::make_unique<SimLink>(EvokedScenario());
  RunApp([&](MoxDlg& d) {
    for (int id : {IDC_MORECHANS, IDC_LESSCHANS}) {  // disabled and enabled at the start
      const CaptionLines c = CaptionOf(::GetDlgItem(d.m_hWnd, id));
      EXPECT_EQ(c.lines, 2) << id;
      EXPECT_FALSE(c.clipped) << id;
    }
  });
}

TEST_F(MoxUiTest, TheGridDrawsTheEvokedAveragesWhereTheTemplatePutsThemAndTheStripFollowsTheSignal) {
  link = std::make_unique<SimLink>(EvokedScenario());
  quilex::dialogs::MessageBoxAnswerer boxes;
  RunApp([&](MoxDlg& d) {
    ConnectAndStartEventTriggered(d);
    Step(d, 500);  // 10 s: about 20 sweeps per average
    MoxEngine& e = d.Engine();
    ASSERT_EQ(e.m_nRowsShown, 2);  // two continuous channels
    ASSERT_EQ(e.m_nCols, 4);       // 17 event triggers cut to 4
    AvgSnapshot a;
    ASSERT_TRUE(e.CopyAverage(0, a));
    ASSERT_GT(a.count, 10);

    const std::string png = OutDir() + "/mox_dialog.png";
    ASSERT_TRUE(off::WritePng(d.m_hWnd, png)) << png;

    // Average 0 (channel 1, event 1) in the top-left cell: the evoked
    // template's largest excursion and the flat pre-trigger stretch.
    const HWND grid = d.m_grid.m_hWnd;
    RECT rc;
    GetClientRect(grid, &rc);
    const float cw = float(rc.right) / 4, ch = float(rc.bottom) / 2;
    const std::vector<int16_t>& evoked = link->sim.EvokedResponse();
    size_t peak = 0;
    for (size_t k = 0; k < evoked.size(); ++k)
      if (std::abs(evoked[k]) > std::abs(evoked[peak])) peak = k;
    ASSERT_GT(std::abs(evoked[peak]) * ch / 4096, 4.0f) << "the response must stand out of the cell";
    auto xOf = [&](int s) { return int(std::trunc(s * double(cw) / a.window + 0.5)); };
    auto yOf = [&](double v) { return int(std::trunc((2048.0 - v) * ch / 4096.0 + 0.5)); };
    const int sPeak = 100 + int(peak);  // 100 ms before the trigger at 1 kHz
    EXPECT_TRUE(ColourNear(grid, xOf(sPeak), yOf(evoked[peak]), 2, kGreen));
    EXPECT_FALSE(ColourNear(grid, xOf(sPeak), yOf(0), 1, kGreen)) << "the peak is off the zero line";
    EXPECT_TRUE(ColourNear(grid, xOf(50), yOf(0), 2, kGreen));
    EXPECT_TRUE(ColourNear(grid, xOf(a.window - 10), yOf(0), 2, kGreen)) << "the trace spans the window";
    // The trigger line at 100 / 350 of the cell width; the cell frame of the
    // strip chart's average (average 0) in magenta.
    const int xt = int(std::trunc(100.0 / 350.0 * cw + 0.5));
    EXPECT_TRUE(ColourNear(grid, xt, int(ch * 3 / 4), 4, RGB(127, 127, 127)));
    EXPECT_TRUE(ColourNear(grid, 1, int(ch / 2), 0, RGB(255, 0, 255)));
    // A grid line between the rows (away from the frame of average 0).
    EXPECT_TRUE(ColourNear(grid, int(cw * 2.5f), int(std::trunc(ch + 0.5f)), 0, RGB(255, 255, 255)));

    // The strip chart: its newest point is on the green trace.
    const POINT last = d.m_strip.LastPoint();
    ASSERT_GE(last.x, 1);
    bool onTrace = false;
    for (int x = last.x - 1; x <= last.x && !onTrace; ++x) onTrace = ColourNear(d.m_strip.m_hWnd, x, last.y, 1, kGreen);
    EXPECT_TRUE(onTrace);
    // Closing while the worker runs stops and joins it first.
  });
  EXPECT_TRUE(boxes.Count() >= 1);  // the trigger-list message
}

// Whether window w shows `text` as drawn with `font`, its colours (opaque
// background) and alignment at (x, y): the text drawn alone into an image
// of the window's size must match the window's pixels in the text's box.
::testing::AssertionResult TextShown(HWND w, CFont& font, COLORREF ink, int x, int y, UINT align, const char* text) {
  off::Pump();
  RECT rc;
  GetClientRect(w, &rc);
  CClientDC shown(CWnd::FromHandle(w));
  CDC ref;
  CBitmap bitmap;
  if (!ref.CreateCompatibleDC(&shown) || !bitmap.CreateCompatibleBitmap(&shown, rc.right, rc.bottom))
    return ::testing::AssertionFailure() << "no memory image";
  CBitmap* oldBitmap = ref.SelectObject(&bitmap);
  CFont* oldFont = ref.SelectObject(&font);
  ref.FillSolidRect(0, 0, rc.right, rc.bottom, RGB(0, 0, 0));
  ref.SetTextColor(ink);
  ref.SetBkColor(RGB(0, 0, 0));
  ref.SetBkMode(OPAQUE);
  ref.SetTextAlign(align);
  ref.TextOut(x, y, CString(text));
  const SIZE size = ref.GetTextExtent(CString(text));
  const int left = (align & TA_CENTER) == TA_CENTER ? x - size.cx / 2 : (align & TA_RIGHT) ? x - size.cx : x;
  const int top = (align & TA_BOTTOM) ? y - size.cy : y;
  int inked = 0, differ = 0;
  for (int yy = std::max(0, top); yy < std::min<int>(rc.bottom, top + size.cy); ++yy)
    for (int xx = std::max(0, left); xx < std::min<int>(rc.right, left + size.cx); ++xx) {
      const COLORREF want = ref.GetPixel(xx, yy);
      inked += want != RGB(0, 0, 0);
      differ += want != shown.GetPixel(xx, yy);
    }
  ref.SelectObject(oldFont);
  ref.SelectObject(oldBitmap);
  if (inked == 0) return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing";
  if (differ > 0) return ::testing::AssertionFailure() << differ << " pixels of \"" << text << "\" differ";
  return ::testing::AssertionSuccess();
}

// The texts of the grid and the strip chart: the strip's average, each
// average's label and count, the single average's label with its sweep count,
// times and voltage scale (millivolts or microvolts by the channel's gain),
// and the global average with its label and trace.
TEST_F(MoxUiTest, TheGridAndTheStripDrawTheirTexts) {
  link = std::make_unique<SimLink>(EvokedScenario());
  link->pars.slow[0].gain = 1000;
  link->pars.slow[0].preampGain = 1;
  link->pars.slow[1].gain = 5000;
  link->pars.slow[1].preampGain = 1;
  quilex::dialogs::MessageBoxAnswerer boxes;
  RunApp([&](MoxDlg& d) {
    ConnectAndStartEventTriggered(d);
    Step(d, 200);
    ClickItem(d, IDC_CONNECT);  // stopped: the counts stay
    MoxEngine& e = d.Engine();
    ASSERT_EQ(e.State(), 2);
    const HWND grid = d.m_grid.m_hWnd, strip = d.m_strip.m_hWnd;
    RECT g, st;
    GetClientRect(grid, &g);
    GetClientRect(strip, &st);
    InvalidateRect(strip, nullptr, TRUE);
    UpdateWindow(strip);
    EXPECT_TRUE(TextShown(strip, d.m_strip.m_font, kGreen, 2, st.bottom - 2, TA_LEFT | TA_BOTTOM, "AD01-EVT01"));

    // The page: 2 channels by 4 events; the label at the top and the count at
    // the bottom of each cell.
    AvgSnapshot a;
    ASSERT_TRUE(e.CopyAverage(4, a));
    ASSERT_GT(a.count, 0);
    const float ch = float(g.bottom) / 2;
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, 2, int(ch + 2.5f), TA_LEFT | TA_TOP, "AD02-EVT01"));
    EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, 2, int(2 * ch - 2.5f), TA_LEFT | TA_BOTTOM,
                          std::to_string(a.count).c_str()));

    // The single average of each channel: 1000 (5 mV at the top) and 5000 (1000 uV).
    const struct {
      double fy;
      int block;
      const char* label;
      const char* top;
    } zooms[] = {{0.25, 0, "AD01-EVT01", "5.00 mV"}, {0.75, 4, "AD02-EVT01", "1000.00 uV"}};
    for (const auto& z : zooms) {
      SCOPED_TRACE(z.label);
      off::ForgetLastClick();
      ClickGrid(d, 0.1, z.fy);
      ClickGrid(d, 0.1, z.fy);
      ASSERT_TRUE(e.m_bZoom);
      ASSERT_EQ(e.m_nZoomBlock, z.block);
      ASSERT_TRUE(e.CopyAverage(z.block, a));
      const std::string label = std::string(z.label) + "   [n = " + std::to_string(a.count) + "]";
      EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, 2, 2, TA_LEFT | TA_TOP, label.c_str()));
      EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, g.right, 2, TA_RIGHT | TA_TOP, z.top));
      EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, 2, g.bottom - 2, TA_LEFT | TA_BOTTOM, "-100 ms"));
      EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, g.right - 2, g.bottom - 2, TA_RIGHT | TA_BOTTOM, "+250 ms"));
      off::ForgetLastClick();
      ClickGrid(d, 0.5, 0.5);
      ClickGrid(d, 0.5, 0.5);
      ASSERT_FALSE(e.m_bZoom);
    }

    // The global average of one trigger over both channels: the mean of their means.
    ClickIntoDialog(d.m_hWnd, IDC_TRIGCHANS, [&] {
      const HWND chan = GetActiveWindow();
      ClickId(chan, IDC_DESELECTALL);
      ClickId(chan, IDOK);
    });
    ASSERT_TRUE(Enabled(d.m_hWnd, IDC_GLOBALAVG));
    ClickItem(d, IDC_GLOBALAVG);
    ClickItem(d, IDC_CONNECT);
    Step(d, 200);
    ClickItem(d, IDC_CONNECT);
    ASSERT_TRUE(e.m_bGlobalAvg);
    ASSERT_EQ(e.Blocks(), 2);
    InvalidateRect(grid, nullptr, TRUE);
    UpdateWindow(grid);
    ASSERT_TRUE(off::WritePng(d.m_hWnd, OutDir() + "/mox_global_average.png"));
    EXPECT_TRUE(TextShown(grid, d.m_grid.m_font, white, 2, 2, TA_LEFT | TA_TOP, "AllADChans-EVT01"));
    AvgSnapshot b;
    ASSERT_TRUE(e.CopyAverage(0, a));
    ASSERT_TRUE(e.CopyAverage(1, b));
    ASSERT_GT(a.count, 3);
    const std::vector<int16_t>& evoked = link->sim.EvokedResponse();
    size_t peak = 0;
    for (size_t k = 0; k < evoked.size(); ++k)
      if (std::abs(evoked[k]) > std::abs(evoked[peak])) peak = k;
    for (int k : {50, 100 + int(peak), a.window - 10}) {
      const double v = (a.mean[size_t(k)] + b.mean[size_t(k)]) / 2;
      const int x = int(std::trunc(double(k) * g.right / a.window + 0.5));
      const int y = std::clamp(int(std::trunc((2048.0 - v) * g.bottom / 4096.0 + 0.5)), 0, int(g.bottom) - 1);
      EXPECT_TRUE(ColourNear(grid, x, y, 1, kGreen)) << "sample " << k;
    }
  });
}

// ---- paging, zoom and the strip chart's average by keys and clicks ----------------------------

TEST_F(MoxUiTest, KeysPageAndResizeTheGridAndClicksChooseAndZoomAnAverage) {
  Scenario sc = EvokedScenario();
  sc.slowChannels = 3;
  link = std::make_unique<SimLink>(sc);
  quilex::dialogs::MessageBoxAnswerer boxes;
  RunApp([&](MoxDlg& d) {
    const HWND h = d.m_hWnd;
    MoxEngine& e = d.Engine();
    ClickId(h, IDC_CONNECT);
    ClickId(h, IDC_EVENTTRIG);
    // Two triggers chosen in the channel dialog.
    ClickIntoDialog(h, IDC_TRIGCHANS, [&] {
      const HWND chan = GetActiveWindow();
      ASSERT_NE(chan, h);
      const HWND list = ::GetDlgItem(chan, IDC_CHANLIST);
      EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 17);
      EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 17);  // all start selected
      ClickId(chan, IDC_DESELECTALL);
      ClickListItem(list, 0);
      ClickListItem(list, 1);
      ClickId(chan, IDOK);
    });
    ASSERT_EQ(e.m_nSelTrigCount, 2);
    ASSERT_EQ(e.m_nSelContCount, 3);
    EXPECT_EQ(Text(h, IDC_TRIGLABEL), "2 event trigger chans selected");
    EXPECT_EQ(Text(h, IDC_CONTLABEL), "3 continuous chans selected");
    ClickId(h, IDC_CONNECT);
    ASSERT_EQ(e.State(), 3);
    Step(d, 60);
    ASSERT_EQ(e.Blocks(), 6);

    struct KeyCase {
      UINT vk;
      int rows, first;
      bool up, down, more, less;
    };
    const KeyCase keys[] = {
        {VK_SUBTRACT, 2, 0, false, true, true, true},  {VK_SUBTRACT, 1, 0, false, true, true, false},
        {VK_SUBTRACT, 1, 0, false, true, true, false},  // at its limit: nothing
        {VK_DOWN, 1, 2, true, true, true, false},      {VK_ADD, 2, 2, true, false, true, true},
        {VK_ADD, 3, 0, false, false, false, true},     {VK_UP, 3, 0, false, false, false, true},
    };
    for (const KeyCase& k : keys) {
      Keys({k.vk});
      EXPECT_EQ(e.m_nRowsShown, k.rows) << k.vk;
      EXPECT_EQ(e.m_nFirstBlock, k.first) << k.vk;
      EXPECT_EQ(Enabled(h, IDC_UP), k.up) << k.vk;
      EXPECT_EQ(Enabled(h, IDC_DOWN), k.down) << k.vk;
      EXPECT_EQ(Enabled(h, IDC_LESSCHANS), k.less) << k.vk;
    }
    EXPECT_FALSE(Enabled(h, IDC_MORECHANS));

    // The Commands menu opened by a click on the menu bar shows the same
    // rules; Down three times and Enter choose "Freeze Averages".
    const HMENU commands = GetSubMenu(GetMenu(h), 1);
    ASSERT_NE(commands, nullptr);
    RECT bar{};
    ASSERT_TRUE(GetMenuItemRect(h, GetMenu(h), 1, &bar));
    const POINT at{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    std::vector<std::pair<UINT, bool>> shown;
    std::vector<Ev> menu = {Ev{Ev::Down, at.x, at.y}, Ev{Ev::Up, at.x, at.y},
                            Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                                 for (UINT id : {ID_COMMANDS_CONNECT, ID_COMMANDS_RESET, ID_COMMANDS_FREEZE,
                                                 ID_COMMANDS_PREVCHANS, ID_COMMANDS_NEXTCHANS, ID_COMMANDS_MORECHANS,
                                                 ID_COMMANDS_LESSCHANS, ID_COMMANDS_RESETDEFAULTS, ID_COMMANDS_OPTIONS})
                                   shown.emplace_back(id, !(GetMenuState(commands, id, MF_BYCOMMAND) & MF_GRAYED));
                               }}};
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
      menu.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, vk, {}});
      menu.push_back(Ev{Ev::KeyUp, 0, 0, off::Button::Left, vk, {}});
    }
    off::Play(std::move(menu));
    const std::vector<std::pair<UINT, bool>> rules = {
        {ID_COMMANDS_CONNECT, true},    {ID_COMMANDS_RESET, true},          {ID_COMMANDS_FREEZE, true},
        {ID_COMMANDS_PREVCHANS, false}, {ID_COMMANDS_NEXTCHANS, false},     {ID_COMMANDS_MORECHANS, false},
        {ID_COMMANDS_LESSCHANS, true},  {ID_COMMANDS_RESETDEFAULTS, false}, {ID_COMMANDS_OPTIONS, false}};
    EXPECT_EQ(shown, rules);
    EXPECT_TRUE(e.Frozen());
    EXPECT_EQ(Text(h, IDC_FREEZE), "run");
    // "O" opens no options while averaging runs: the key is ignored (were a
    // dialog to open, the check below would run inside it and close it).
    bool optionsOpened = false;
    CWnd loop;
    ASSERT_TRUE(loop.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { loop.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE); }},
               Ev{Ev::KeyDown, 0, 0, off::Button::Left, 'O'}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, 'O'},
               Ev{Ev::Run, 0, 0, off::Button::Left, 0,
                  [&] {
                    if (GetActiveWindow() != h) {
                      optionsOpened = true;
                      PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
                    }
                  }},
               Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { loop.EndModalLoop(0); }}});
    loop.DestroyWindow();
    EXPECT_FALSE(optionsOpened);

    // Row 1, column 0 of the 3 x 2 page from average 0: average 2 (the second
    // channel with the first trigger) becomes the strip chart's.
    off::ForgetLastClick();
    ClickGrid(d, 0.25, 0.5);
    EXPECT_EQ(e.m_nZoomBlock, 2);
    EXPECT_EQ(e.StripChan(), 1);
    EXPECT_EQ(e.StripTrig(), 0);
    // A second press there is a double click: the single-average view.
    ClickGrid(d, 0.25, 0.5);
    EXPECT_TRUE(e.m_bZoom);
    for (int id : {IDC_UP, IDC_DOWN, IDC_MORECHANS, IDC_LESSCHANS}) EXPECT_FALSE(Enabled(h, id)) << id;
    off::Pump();
    ASSERT_TRUE(off::WritePng(h, OutDir() + "/mox_single_average.png"));
    off::ForgetLastClick();
    ClickGrid(d, 0.5, 0.5);
    ClickGrid(d, 0.5, 0.5);
    EXPECT_FALSE(e.m_bZoom);
    EXPECT_FALSE(Enabled(h, IDC_UP));  // the first page
    EXPECT_TRUE(Enabled(h, IDC_LESSCHANS));
    EXPECT_FALSE(Enabled(h, IDC_MORECHANS));

    // "fast" doubles the sweep speed and the trace starts again; the speed stays
    // within 1/64 and 64 times the default.
    ClickId(h, IDC_FAST);
    EXPECT_EQ(d.m_strip.m_fSpeed, 400.0f);
    EXPECT_EQ(d.m_strip.LastPoint().x, -1);
    for (int i = 0; i < 8; ++i) ClickId(h, IDC_FAST);
    EXPECT_EQ(d.m_strip.m_fSpeed, 200.0f * 64);
    for (int i = 0; i < 20; ++i) ClickId(h, IDC_SLOW);
    EXPECT_EQ(d.m_strip.m_fSpeed, 200.0f / 64);

    // Space runs the averages again; the button says so.
    Keys({VK_SPACE});
    EXPECT_FALSE(e.Frozen());
    EXPECT_EQ(Text(h, IDC_FREEZE), "freeze");
    // Stop from the button while data flows.
    link->Step();
    ClickId(h, IDC_CONNECT);
    EXPECT_EQ(e.State(), 2);
    EXPECT_FALSE(e.WorkerAlive());
    EXPECT_EQ(Text(h, IDC_CONNECT), "Start");
  });
}

// ---- layout and system menu ---------------------------------------------------------------------

TEST_F(MoxUiTest, ResizingLaysOutTheGridAndStripAndTheSystemMenuOpensTheAboutBox) {
  link = std::make_unique<SimLink>(EvokedScenario());
  quilex::dialogs::MessageBoxAnswerer boxes;
  RunApp([&](MoxDlg& d) {
    const HWND h = d.m_hWnd;
    ConnectAndStartEventTriggered(d);
    SetWindowPos(h, nullptr, 0, 0, 900, 800, SWP_NOMOVE | SWP_NOZORDER);
    off::Pump();
    auto clientRect = [&](HWND w) {
      RECT r;
      GetWindowRect(w, &r);
      POINT a{r.left, r.top}, b{r.right, r.bottom};
      ScreenToClient(h, &a);
      ScreenToClient(h, &b);
      return std::array<LONG, 4>{a.x, a.y, b.x, b.y};
    };
    EXPECT_EQ(clientRect(d.m_grid.m_hWnd), (std::array<LONG, 4>{48, 267, 900 - 15, 800 - 52}));
    EXPECT_EQ(clientRect(d.m_strip.m_hWnd), (std::array<LONG, 4>{48, 112, 900 - 15, 258}));
    // The controls the layout leaves in place are painted again over the dialog's background:
    // the button's frame shows.
    const HWND button = GetDlgItem(h, IDC_CONNECT);
    RECT br;
    GetClientRect(button, &br);
    HDC bdc = GetDC(button);
    EXPECT_NE(GetPixel(bdc, br.right - 1, br.bottom - 1), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(button, bdc);
    // The off-screen bitmap follows: the last cell's flat trace reaches the new right edge.
    RECT rc;
    GetClientRect(d.m_grid.m_hWnd, &rc);
    EXPECT_TRUE(ColourNear(d.m_grid.m_hWnd, rc.right - 8, rc.bottom / 4, 2, kGreen));

    char text[64] = {};
    GetMenuString(GetSystemMenu(h, FALSE), IDM_ABOUTBOX, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&About Mox...");
    std::string about;
    off::Play({Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { SendMessage(h, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }},
               Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                    char caption[64] = {};
                    GetWindowText(GetActiveWindow(), caption, sizeof caption);
                    about = caption;
                    // the template's icon control shows the program's icon
                    for (HWND c = GetWindow(GetActiveWindow(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                      char cls[32] = {};
                      GetClassName(c, cls, sizeof cls);
                      if (std::string(cls) == "Static" && SendMessage(c, STM_GETICON, 0, 0)) about += " with its icon";
                    }
                    PostMessage(GetActiveWindow(), WM_COMMAND, IDOK, 0);
                  }}});
    EXPECT_EQ(about, "About Mox with its icon");

    // Minimised, the dialog keeps its layout and paints its icon; restored, it lays out again.
    ShowWindow(h, SW_MINIMIZE);
    off::Pump();
    EXPECT_EQ(clientRect(d.m_grid.m_hWnd), (std::array<LONG, 4>{48, 267, 900 - 15, 800 - 52}));
    ShowWindow(h, SW_RESTORE);
    off::Pump();
    EXPECT_EQ(clientRect(d.m_grid.m_hWnd), (std::array<LONG, 4>{48, 267, 900 - 15, 800 - 52}));

    // Escape closes the program while it averages: the worker is stopped first.
    Keys({VK_ESCAPE});
    EXPECT_FALSE(d.m_nFlags & WF_CONTINUEMODAL);
  });
  EXPECT_EQ(MoxEngine::WorkersAlive(), 0);
}

// On a screen smaller than the dialog (1024 x 768) the dialog opens with its
// caption and the caption's buttons on the screen, no taller than it, and a
// minimise and a restore give it back as it was.
TEST_F(MoxUiTest, OnASmallScreenTheDialogOpensWithinReachAndARestoreGivesItBackAsItWas) {
  link = std::make_unique<SimLink>(EvokedScenario());
  quilex::dialogs::MessageBoxAnswerer boxes;
  quilex::user::SetScreenSize(1024, 768);
  RunApp([&](MoxDlg& d) {
    const HWND h = d.m_hWnd;
    RECT shown, back;
    GetWindowRect(h, &shown);
    EXPECT_TRUE(shown.left >= 0 && shown.top >= 0 && shown.right <= 1024 && shown.bottom <= 768)
        << shown.left << "," << shown.top << "," << shown.right << "," << shown.bottom;
    ShowWindow(h, SW_MINIMIZE);
    off::Pump();
    ShowWindow(h, SW_RESTORE);
    off::Pump();
    GetWindowRect(h, &back);
    EXPECT_TRUE(EqualRect(&shown, &back)) << back.left << "," << back.top << "," << back.right << "," << back.bottom;
  });
  quilex::user::SetScreenSize(1280, 1024);
}

// ---- settings -----------------------------------------------------------------------------------

// Mox's settings, written as the program ends, go whole or not at all onto
// a full disk (with more or less room left) or into a store that may not be
// written, and a failure is told once.
TEST_F(MoxUiTest, TheSettingsAtTheEndAreSavedWholeOrTold) {
  link = std::make_unique<SimLink>(EvokedScenario());
  quilex::dialogs::MessageBoxAnswerer boxes;
  auto run = [&](bool changed) {
    RunApp([&](MoxDlg& d) {
      MoxSettings s = d.Engine().Settings();
      s.StrobeMax = changed ? 9000 : 8000;
      s.StrobeMin = changed ? 12 : 10;
      s.AveragingCount = changed ? 42 : 20;
      s.GateTime = changed ? 777 : 500;
      s.GateOnEvent = changed ? 5 : 3;
      d.Engine().ApplyOptions(s);
      d.Engine().m_bGlobalAvg = changed;
    });
  };
  auto told = [&] {
    const auto log = boxes.Log();
    return size_t(std::count_if(log.begin(), log.end(), [](const auto& box) {
      return box.call.text.rfind("Mox's settings could not be saved.\n", 0) == 0;
    }));
  };
  quilex::testing::StoreSaver saver;
  saver.store = quilex::RegistryStorePath();
  saver.text = [] { return quilex::testing::StoreText("Software\\Quilex Inc\\Mox", "General"); };
  saver.told = told;
  saver.save = [&] {
    const size_t before = told();
    run(true);
    return told() == before;
  };
  saver.reset = [&] { run(false); };
  run(true);
  saver.after = saver.text();
  run(false);
  saver.before = saver.text();
  ASSERT_NE(saver.before, saver.after);
  EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
}

TEST_F(MoxUiTest, TheNineteenSettingsSurviveARestart) {
  link = std::make_unique<SimLink>(EvokedScenario());
  quilex::dialogs::MessageBoxAnswerer boxes;
  MoxSettings want;
  want.TrigType = 1;
  want.GlobalAvg = 1;
  want.RefreshSpeed = 0;
  want.TPre = 150;
  want.TPost = 400;
  want.StrobeMax = 9000;
  want.StrobeMin = 12;
  want.AveragingMode = 2;
  want.AveragingCount = 42;
  want.ShowMinMax = 1;
  want.ShowVGrid = 0;
  want.Gating = 2;
  want.ResetOnGateOpen = 0;
  want.GateOnEvent = 5;
  want.GateTime = 777;
  want.GateOnEvent2 = 6;
  want.GateOffEvent = 7;
  want.StrobedGate = 1;
  want.StrobedGate2 = 1;
  for (const MoxSettings::Entry& en : MoxSettings::kEntries)
    EXPECT_NE(want.*en.member, MoxSettings().*en.member) << en.name << " must differ from its default";

  RunApp([&](MoxDlg& d) {
    const HWND h = d.m_hWnd;
    ClickId(h, IDC_CONNECT);
    ClickId(h, IDC_EVENTTRIG);
    // No trigger chosen counts as the first alone: one trigger allows the global average.
    ClickIntoDialog(h, IDC_TRIGCHANS, [&] {
      const HWND chan = GetActiveWindow();
      ClickId(chan, IDC_DESELECTALL);
      ClickId(chan, IDOK);
    });
    ASSERT_EQ(d.Engine().m_nSelTrigCount, 1);
    ASSERT_TRUE(Enabled(h, IDC_GLOBALAVG));
    ClickId(h, IDC_GLOBALAVG);
    SetDlgItemText(h, IDC_PRETIME, "150");
    SetDlgItemText(h, IDC_POSTTIME, "400");
    ClickId(h, IDC_CONNECT);  // the times are taken at the start
    ASSERT_EQ(d.Engine().State(), 3);
    Step(d, 10);
    ClickId(h, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 2);

    ClickIntoDialog(h, IDC_OPTIONS, [&] {
      const HWND o = GetActiveWindow();
      char caption[64] = {};
      GetWindowText(o, caption, sizeof caption);
      ASSERT_STREQ(caption, "MOX Options");
      EXPECT_FALSE(Enabled(o, IDC_AVGCOUNT));  // until manual reset
      ClickId(o, IDC_AVG_NRESET);
      EXPECT_TRUE(Enabled(o, IDC_AVGCOUNT));
      ClickId(o, IDC_GATE_ONOFF);
      EXPECT_FALSE(Enabled(o, IDC_GATETIME));
      EXPECT_TRUE(Enabled(o, IDC_GATEOFFEVENT));
      const std::pair<int, const char*> edits[] = {
          {IDC_STROBEMAX, "9000"}, {IDC_STROBEMIN, "12"},   {IDC_AVGCOUNT, "42"},   {IDC_GATEONEVENT, "5"},
          {IDC_GATETIME, "777"},   {IDC_GATEONEVENT2, "6"}, {IDC_GATEOFFEVENT, "7"}};
      // Out of range: refused with the validation message, the dialog stays.
      SetDlgItemText(o, IDC_STROBEMAX, "16384");
      ClickId(o, IDOK);
      EXPECT_EQ(boxes.Last().call.text, "Please enter an integer between 0 and 16383.");
      ASSERT_TRUE(IsWindowVisible(o));
      for (const auto& [id, text] : edits) SetDlgItemText(o, id, text);
      CheckDlgButton(o, IDC_STROBEDGATE, BST_CHECKED);  // disabled while gating is 2
      for (int id : {IDC_SHOWMINMAX, IDC_SHOWVGRID, IDC_STROBEDGATE2, IDC_RESETONGATE, IDC_REFRESH_SLOW})
        ClickId(o, id);
      ClickId(o, IDOK);
    });
    EXPECT_EQ(d.Engine().Settings(), want);
  });

  // The next start of the program reads them back.
  RunApp([&](MoxDlg& d) {
    const HWND h = d.m_hWnd;
    EXPECT_EQ(d.Engine().Settings(), want);
    EXPECT_EQ(Text(h, IDC_PRETIME), "150");
    EXPECT_EQ(Text(h, IDC_POSTTIME), "400");
    EXPECT_TRUE(IsDlgButtonChecked(h, IDC_EVENTTRIG));
    EXPECT_FALSE(IsDlgButtonChecked(h, IDC_SPIKETRIG));
    EXPECT_TRUE(IsDlgButtonChecked(h, IDC_GLOBALAVG));
  });
}

}  // namespace
}  // namespace quilex::mox::testing
