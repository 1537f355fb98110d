// Sorvane's dialogs driven as a user would: the Options and Advanced Options
// dialogs, the event and unit dialogs, and the setup wizard.  Refused
// numbers keep a dialog open with a message and change nothing.
#include "ui_fixture.h"

#include "AppDialogs.h"
#include "EventDlg.h"
#include "qzd_writer.h"
#include "resource.h"

#include <sorvane/definitions.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/ring_buffer.h>

#include <platform/commdlg.h>
#include <platform/msgbox.h>

#include <fstream>
#include <sstream>

namespace sorvane_tests {
namespace {

using quilex::dialogs::MessageBoxAnswerer;

class SorvaneDialogs : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    WriteProfileInt("General", "HasRunBefore", 1);
    Launch();
    SetSorvaneDialogsCanRun(true);
  }
};

TEST_F(SorvaneDialogs, OptionsRefuseBadNumbersAndCommitGoodOnesThroughTheDocument) {
  MessageBoxAnswerer boxes;
  CSorvaneDoc* doc = Doc();
  doc->m_dStatRecalculationInterval = 2.5;
  bool stayedOpen = false, epochShown = false;
  std::string epochUnit;
  Steps({[&] { Command(ID_TOOLS_OPTIONS); },
         [&] {
           EXPECT_EQ(Text(IDC_OPT_INTERVAL), "2");  // 2.5 shows as 2
           epochShown = Visible(IDC_OPT_EPOCH);
           CWnd::FromHandle(Active())->CheckRadioButton(IDC_OPT_ALLDATA, IDC_OPT_BYEVENTS, IDC_OPT_BYEVENTS);
           Click(IDC_OPT_BYEVENTS);
           epochUnit = Text(IDC_OPT_EPOCHUNIT);
           SetText(IDC_OPT_INTERVAL, "abc");
           Click(IDOK);
         },
         [&] {
           stayedOpen = ::GetDlgItem(Active(), IDC_OPT_INTERVAL) != nullptr;
           SetText(IDC_OPT_INTERVAL, "0");  // below the range
           Click(IDOK);
         },
         [&] {
           SetText(IDC_OPT_INTERVAL, "5");
           SetText(IDC_OPT_EPOCH, "12");
           Click(IDOK);
         }});
  EXPECT_TRUE(epochShown);
  EXPECT_EQ(epochUnit, "Event Occurences");
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Log()[0].call.text, "Please enter an integer.");
  EXPECT_EQ(boxes.Log()[1].call.text, "Please enter an integer between 1 and 3600.");
  EXPECT_DOUBLE_EQ(doc->m_dStatRecalculationInterval, 5.0);
  EXPECT_DOUBLE_EQ(doc->m_dStatCalcEpoch, 12.0);
  EXPECT_EQ(doc->m_TCLimitMode, 2);
}

TEST_F(SorvaneDialogs, AdvancedOptionsRefuseBufferSizesTheRingsCannotHold) {
  MessageBoxAnswerer boxes;
  CSorvaneDoc* doc = Doc();
  const uint32_t before = doc->m_uiSourceBufferSize;
  Steps({[&] { Command(ID_TOOLS_OPTIONS); }, [&] { Click(IDC_OPT_ADVANCED); },
         [&] {
           SetText(IDC_ADV_SOURCE, "0");
           Click(IDOK);
         },
         [&] {
           SetText(IDC_ADV_SOURCE, "4294967295");
           Click(IDOK);
         },
         [&] { Click(IDCANCEL); },  // advanced dialog
         [&] { Click(IDOK); }});    // options
  EXPECT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(doc->m_uiSourceBufferSize, before);
}

TEST_F(SorvaneDialogs, EventDialogProposesNamesRefusesUnitsAbove26AndAddsTheEvent) {
  MessageBoxAnswerer boxes;
  std::string proposed, unsorted, typed;
  Steps({[&] { Command(ID_EVENTS_ADD); },
         [&] {
           CWnd::FromHandle(Active())->CheckRadioButton(IDC_EV_INDIV, IDC_EV_UNITFIRING, IDC_EV_UNITFIRING);
           Click(IDC_EV_UNITFIRING);
           SetText(IDC_EV_CHANNEL, "5");
           SetText(IDC_EV_UNIT, "3");
           proposed = Text(IDC_EV_NAME);
           SetText(IDC_EV_UNIT, "0");
           unsorted = Text(IDC_EV_NAME);
           SetText(IDC_EV_UNIT, "27");
           Click(IDOK);
         },
         [&] {
           SetText(IDC_EV_NAME, "Grating");
           SetText(IDC_EV_UNIT, "2");
           typed = Text(IDC_EV_NAME);
           Click(IDOK);
         }});
  EXPECT_EQ(proposed, "sig005c");
  EXPECT_EQ(unsorted, "sig005 unsorted");
  EXPECT_EQ(typed, "Grating");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Please enter a positive integer between 0 and 26.");
  ASSERT_EQ(Doc()->GetEventCount(), 1);
  quilex::sorvane::EventDef* event = Doc()->GetEventDef(0);
  EXPECT_EQ(event->m_type, 2);
  EXPECT_EQ(event->m_value, 5);
  EXPECT_EQ(event->m_unit, 2);
  EXPECT_EQ(event->m_strName, "Grating");
}

TEST_F(SorvaneDialogs, UnitDialogAddsUnitsWithAddAnother) {
  Steps({[&] { Command(ID_UNITS_ADD); },
         [&] {
           SetText(IDC_UN_CHANNEL, "12");
           SetText(IDC_UN_UNIT, "1");
           EXPECT_EQ(Text(IDC_UN_LABEL), "sig012a");
           Click(IDC_ADDANOTHER);
         },
         [&] {
           EXPECT_EQ(Text(IDC_UN_UNIT), "2");  // the loop offers the next unit
           Click(IDOK);
         }});
  ASSERT_EQ(Doc()->GetUnitCount(), 2);
  EXPECT_EQ(Doc()->GetUnitDef(1)->m_unit, 2);
}

TEST_F(SorvaneDialogs, CaptureNextTimesOutWithoutBlockingAndShowsIt) {
  Doc()->m_uiSecsToWait = 1;
  std::string status;
  bool capturingDisablesOk = false;
  Steps({[&] { Command(ID_UNITS_ADD); },
         [&] {
           // Capture is enabled only once data arrived; drive it directly.
           ::EnableWindow(::GetDlgItem(Active(), IDC_CAPTURE), TRUE);
           Click(IDC_CAPTURE);
           capturingDisablesOk = !Enabled(IDOK);
           EXPECT_EQ(app->m_pHistoizer->m_iUnitCaptureState.load(), 1);
           ::SendMessage(Active(), WM_TIMER, 1, 0);  // the one-second tick
           status = Text(IDC_STATUS);
           Click(IDCANCEL);
         }});
  EXPECT_TRUE(capturingDisablesOk);
  EXPECT_EQ(status, "Timed out");
  EXPECT_EQ(app->m_pHistoizer->m_iUnitCaptureState.load(), 0);
  EXPECT_EQ(Doc()->GetUnitCount(), 0);
}

TEST_F(SorvaneDialogs, WizardBackThenCancelEndsAndPageFourSwitchesAutoAddAtOnce) {
  std::vector<std::string> captions;
  auto caption = [&] {
    char text[128] = {};
    ::GetWindowText(Active(), text, sizeof text);
    captions.push_back(text);
  };
  Steps({[&] { Command(ID_FILE_SETUPWIZARD); },
         [&] {
           caption();
           Click(IDOK);
         },  // page 1: Next
         [&] {
           caption();
           Click(IDC_BACK);
         },  // page 2: Back
         [&] {
           caption();
           Click(IDCANCEL);
         }});  // page 1: Cancel ends
  EXPECT_EQ(captions, (std::vector<std::string>{"Sorvane Setup Wizard", "Sorvane Setup Wizard - Set Binning Options",
                                                "Sorvane Setup Wizard"}));
  // Page 3 without a connection warns; Cancel there goes on to page 4,
  // whose check box changes the document at once, kept after Cancel.
  MessageBoxAnswerer boxes({IDCANCEL});
  ASSERT_FALSE(Doc()->m_bAutoAddEvents);
  Steps({[&] { Command(ID_FILE_SETUPWIZARD); }, [&] { Click(IDOK); }, [&] { Click(IDOK); },
         [&] { Click(IDOK); },  // page 3: Next, not connected -> warning
         [&] {
           ::CheckDlgButton(Active(), IDC_WIZ_AUTOEVENTS, BST_CHECKED);
           Click(IDC_WIZ_AUTOEVENTS);
           Click(IDCANCEL);
         }});
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.type & 0xF, UINT(MB_RETRYCANCEL));
  EXPECT_TRUE(Doc()->m_bAutoAddEvents);
}

// While the setup wizard is up, the main window behind it takes no clicks:
// the About toolbar button opens nothing and a double click on a toolbar's
// gripper leaves the toolbar docked; afterwards the same button works.
TEST_F(SorvaneDialogs, TheMainWindowBehindTheSetupWizardTakesNoClicks) {
  namespace off = quilex::offscreen;
  auto* file = dynamic_cast<SECCustomToolBar*>(Frame()->GetControlBar(IDW_TB_FILE));
  auto* source = dynamic_cast<SECCustomToolBar*>(Frame()->GetControlBar(IDW_TB_DATASOURCE));
  ASSERT_TRUE(file && source);
  CPoint about(-1, -1);
  for (int i = 0; i < file->GetBtnCount(); ++i)
    if (file->GetButtonId(i) == ID_APP_ABOUT) {
      CRect r;
      file->GetButtonRect(i, r);
      file->ClientToScreen(&r);
      about = r.CenterPoint();
    }
  ASSERT_NE(about.x, -1);
  CRect bar;
  source->GetWindowRect(&bar);
  const CPoint grip(bar.left + 4, bar.top + bar.Height() / 2);
  HWND wizard = nullptr;
  std::vector<std::string> opened;  // the windows that became active behind the wizard
  auto endOthers = [&] {
    if (Active() == wizard) return;
    char text[128] = {};
    ::GetWindowText(Active(), text, sizeof text);
    opened.push_back(text);
    if (::GetWindow(Active(), GW_OWNER) == Frame()->m_hWnd) ::SendMessage(Active(), WM_COMMAND, IDCANCEL, 0);
  };
  using Ev = off::Event;
  auto run = [](std::function<void()> f) { return Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}; };
  auto press = [](CPoint p, bool down) { return Ev{down ? Ev::Down : Ev::Up, int(p.x), int(p.y)}; };
  off::ForgetLastClick();
  off::Play({run([&] { Command(ID_FILE_SETUPWIZARD); }), run([&] { wizard = Active(); }), press(about, true),
             press(about, false), run(endOthers), press(grip, true), press(grip, false), press(grip, true),
             press(grip, false), run(endOthers), run([&] { ::SendMessage(wizard, WM_COMMAND, IDCANCEL, 0); })});
  off::Pump();
  EXPECT_EQ(opened, std::vector<std::string>{}) << "a click behind the wizard opened a window";
  EXPECT_FALSE(source->IsFloating()) << "a double click behind the wizard floated the toolbar";
  // the main window takes its clicks again
  opened.clear();
  wizard = Frame()->m_hWnd;
  off::Play({press(about, true), press(about, false), run(endOthers)});
  EXPECT_EQ(opened.size(), 1u);
}

// While the Add Events dialog of the wizard's "Define the Events" page, or
// the Options dialog of its "Select Options" page, is up, the page takes no
// click: its "Show ..." button opens no second dialog and its "Next >>" is
// not taken, so once the dialog is cancelled the wizard is on the same page.
TEST_F(SorvaneDialogs, AWizardPageTakesNoClickWhileTheDialogItOpenedIsUp) {
  namespace off = quilex::offscreen;
  using Ev = off::Event;
  // where the pages' buttons lie, with the page's top-left corner at the origin
  struct Buttons {
    CSize show, next;
  };
  auto buttonsOf = [&](UINT page) {
    CDialog probe;
    EXPECT_TRUE(probe.Create(page, Frame()));
    CRect r, show, next;
    probe.GetWindowRect(&r);
    probe.GetDlgItem(IDC_WIZ_SHOW)->GetWindowRect(&show);
    probe.GetDlgItem(IDOK)->GetWindowRect(&next);
    probe.DestroyWindow();
    return Buttons{show.CenterPoint() - r.TopLeft(), next.CenterPoint() - r.TopLeft()};
  };
  const Buttons pages[2] = {buttonsOf(IDD_WIZ4), buttonsOf(IDD_WIZ5)};
  const CPoint pageAt(40, 40);
  MessageBoxAnswerer boxes({IDCANCEL});  // not connected: go on to page 4
  auto run = [](std::function<void()> f) { return Ev{Ev::Run, 0, 0, off::Button::Left, 0, std::move(f)}; };
  auto click = [&](std::vector<Ev>& s, CPoint p) {
    s.push_back(Ev{Ev::Down, int(p.x), int(p.y)});
    s.push_back(Ev{Ev::Up, int(p.x), int(p.y)});
  };
  auto caption = [](HWND h) {
    char text[128] = {};
    ::GetWindowText(h, text, sizeof text);
    return std::string(text);
  };
  std::vector<Ev> s = {run([&] { Command(ID_FILE_SETUPWIZARD); }), run([&] { Click(IDOK); }), run([&] { Click(IDOK); }),
                       run([&] { Click(IDOK); })};  // pages 1 to 3
  const char* const titles[2] = {"Sorvane Setup Wizard - Define the Events", "Sorvane Setup Wizard - Select Options"};
  HWND page = nullptr, inner = nullptr;
  std::string innerTitle;
  std::vector<std::string> stays;
  std::vector<int> dialogsUp;
  for (int i = 0; i < 2; ++i) {
    s.push_back(run([&, i] {
      page = Active();
      EXPECT_EQ(caption(page), titles[i]);
      ::SetWindowPos(page, nullptr, pageAt.x, pageAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }));
    click(s, pageAt + pages[i].show);
    s.push_back(run([&] {
      // the dialog the page opened, out of the way of the page's buttons
      inner = Active();
      innerTitle = caption(inner);
      EXPECT_NE(inner, page);
      ::SetWindowPos(inner, nullptr, 760, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }));
    click(s, pageAt + pages[i].show);
    click(s, pageAt + pages[i].next);
    s.push_back(run([&] {
      // every dialog of that title is cancelled, the page's own loop goes on
      int up = 0;
      for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::IsWindowVisible(h) && h != page && caption(h) == innerTitle) {
          ++up;
          ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        }
      dialogsUp.push_back(up);
    }));
    s.push_back(run([&] {
      stays.push_back(caption(Active()));
      if (Active() == page) ::PostMessage(page, WM_COMMAND, IDOK, 0);  // Next >>
    }));
  }
  s.push_back(run([&] { ::PostMessage(Active(), WM_COMMAND, IDCANCEL, 0); }));  // page 6 (Escape)
  off::ForgetLastClick();
  off::Play(std::move(s));
  off::Pump();
  EXPECT_EQ(dialogsUp, (std::vector<int>{1, 1})) << "a page's button opened a second dialog over the first";
  EXPECT_EQ(stays, (std::vector<std::string>{titles[0], titles[1]}))
      << "a page's Next >> was taken while its dialog was up";
}

TEST_F(SorvaneDialogs, WizardSavesTheConfigurationUnderTheTypedName) {
  const std::string path = quilex::sorvane::qzdtest::TempPath("typed.sva");
  std::remove(path.c_str());
  MessageBoxAnswerer boxes({IDCANCEL});  // not connected: go on to page 4
  Steps({[&] { Command(ID_FILE_SETUPWIZARD); }, [&] { Click(IDOK); }, [&] { Click(IDOK); }, [&] { Click(IDOK); },
         [&] { Click(IDOK); }, [&] { Click(IDOK); },
         [&] {
           EXPECT_EQ(Text(IDC_WIZ_FILE), "Sorvane.sva");
           SetText(IDC_WIZ_FILE, path.c_str());
           Click(IDC_WIZ_SAVE);
           Click(IDOK);
         }});
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("m_NHistoBins"), std::string::npos);
  EXPECT_EQ(std::string(Doc()->GetPathName()), path);
}

// Capture Next answered by the data: the next record of an unknown unit, or
// the next unknown strobed code, fills the dialog, and OK adds it.
TEST_F(SorvaneDialogs, CaptureNextFillsTheDialogFromTheNextUnknownRecord) {
  using namespace quilex::sorvane;
  qzdtest::QzdWriter writer;
  writer.Spike(100, 1, 1);
  const std::string path = qzdtest::TempPath("capture.qzd");
  ASSERT_TRUE(writer.Save(path));
  CSorvaneDoc* doc = Doc();
  doc->SetAutoAddEvents(false);
  doc->SetAutoAddUnits(false);
  app->m_bInlineHelpers = true;
  app->m_fnChooseReplayFile = [&](std::string& chosen) {
    chosen = path;
    return true;
  };
  ASSERT_TRUE(app->OpenDataRoad(1));
  ASSERT_NE(app->m_pSourceRing, nullptr);
  // A record as the source writes it, taken by the builder at once.
  auto arrive = [&](int type, int channel, int unit) {
    {
      RingBuffer<SourceRecord>* ring = app->m_pSourceRing;
      std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
      SourceRecord* r = ring->NextWriteSlot();
      *r = SourceRecord{};
      r->type = static_cast<int8_t>(type);
      r->channel = static_cast<int16_t>(channel);
      r->unit = static_cast<int16_t>(unit);
      r->stampLow = 40000;
    }
    app->m_pHistoizer->ProcessAvailable();
  };
  std::string unitStatus, unitChannel, unitNumber, eventStatus, eventCode;
  Steps({[&] { Command(ID_UNITS_ADD); },
         [&] {
           ::EnableWindow(::GetDlgItem(Active(), IDC_CAPTURE), TRUE);
           Click(IDC_CAPTURE);
           arrive(1, 2, 3);  // a spike of unit 3 on channel 2
           ::SendMessage(Active(), WM_TIMER, 1, 0);
           unitStatus = Text(IDC_STATUS);
           unitChannel = Text(IDC_UN_CHANNEL);
           unitNumber = Text(IDC_UN_UNIT);
           Click(IDOK);
         }});
  EXPECT_EQ(unitStatus, "Capture Complete");
  EXPECT_EQ(unitChannel, "2");
  EXPECT_EQ(unitNumber, "3");
  EXPECT_GE(doc->FindUnit(2, 3), 0);
  Steps({[&] { Command(ID_EVENTS_ADD); },
         [&] {
           for (UINT id : {IDC_EV_INDIV, IDC_EV_STROBED, IDC_EV_UNITFIRING})
             ::CheckDlgButton(Active(), int(id), id == IDC_EV_STROBED ? BST_CHECKED : BST_UNCHECKED);
           Click(IDC_EV_STROBED);
           ::EnableWindow(::GetDlgItem(Active(), IDC_CAPTURE), TRUE);
           Click(IDC_CAPTURE);
           arrive(4, 257, 42);  // strobed code 42
           ::SendMessage(Active(), WM_TIMER, 1, 0);
           eventStatus = Text(IDC_STATUS);
           eventCode = Text(IDC_EV_NUMBER);
           Click(IDOK);
         }});
  EXPECT_EQ(eventStatus, "Capture Complete");
  EXPECT_EQ(eventCode, "42");
  EXPECT_GE(doc->FindEvent(1, 42, 0), 0);
  EXPECT_EQ(app->m_pHistoizer->m_iUnitCaptureState.load(), 0);
  EXPECT_EQ(app->m_pHistoizer->m_iEventCaptureState.load(), 0);
}

}  // namespace
}  // namespace sorvane_tests
