// Reference pictures (offscreen): the main frame's menu and toolbars, each
// panel as it shows in its frame, each dialog and every page of the setup
// wizard.  QUILEX_UPDATE_REFS=1 makes new references; the whole main window
// is also written to the test's output folder to be looked at.
#include "ui_fixture.h"

#include "AppDialogs.h"
#include "SetupWizard.h"
#include "resource.h"

#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/language.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/picture.h>

#include <cairo.h>

#include <filesystem>

namespace sorvane_tests {
namespace {

namespace off = quilex::offscreen;
using quilex::testing::MatchesReference;
using quilex::testing::WindowMatchesReference;

std::string Ref(const std::string& name) { return std::string(SORVANE_REF_DIR) + "/" + name + ".png"; }

// The part of its top-level window's image that a window covers (or the
// given rectangle of the top-level window itself).
::testing::AssertionResult PartMatches(HWND window, const std::string& name, const RECT* part = nullptr) {
  HWND top = ::GetAncestor(window, GA_ROOT);
  quilex::paint::PaintPending();
  cairo_surface_t* image = quilex::paint::WindowSurface(top);
  if (!image) return ::testing::AssertionFailure() << "no image of " << name;
  RECT r{}, t{};
  ::GetWindowRect(top, &t);
  if (part) {
    r = *part;
  } else {
    ::GetWindowRect(window, &r);
    ::OffsetRect(&r, -t.left, -t.top);
  }
  const int w = r.right - r.left, h = r.bottom - r.top;
  cairo_surface_t* crop = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(crop);
  cairo_set_source_surface(cr, image, -r.left, -r.top);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto result = MatchesReference(crop, Ref(name));
  cairo_surface_destroy(crop);
  return result;
}

// A dialog's picture taken inside a scripted step: painted here, without
// running the queue (which would run the script's next steps first).
::testing::AssertionResult DialogMatches(HWND dialog, const std::string& name) {
  quilex::paint::PaintPending();
  return WindowMatchesReference(dialog, Ref(name), {}, false);
}

class SorvanePictures : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    WriteProfileInt("General", "HasRunBefore", 1);
    Launch();
    Idle();
  }
  // The dialog a command opens, compared, then cancelled.
  void DialogPicture(UINT command, const std::string& name, std::vector<std::function<void()>> before = {}) {
    const size_t nested = before.size();
    SetSorvaneDialogsCanRun(true);
    std::vector<std::function<void()>> steps{[&] { Command(command); }};
    for (auto& b : before) steps.push_back(b);
    steps.push_back([&, name] {
      EXPECT_TRUE(DialogMatches(Active(), name));
      Click(IDCANCEL);
    });
    // A nested dialog's cancel ends its loop first: the outer one is named.
    for (size_t i = 0; i < nested; ++i) steps.push_back([this] { ::SendMessage(outer_, WM_COMMAND, IDCANCEL, 0); });
    Steps(std::move(steps));
  }
  // A wizard page on its own (the wizard's order is driven in dialogs_test.cpp).
  template <class Page>
  void PagePicture(const std::string& name) {
    Page page;
    Steps({[&] { page.DoModal(); },
           [&] {
             EXPECT_TRUE(DialogMatches(Active(), name));
             Click(IDCANCEL);
           }});
  }
  HWND outer_ = nullptr;
};

TEST_F(SorvanePictures, MainFrameMenuAndToolbars) {
  const std::string dir = quilex::testing::OutputDir(SORVANE_OUT_DIR);
  std::filesystem::create_directories(dir);
  off::WritePng(Frame()->m_hWnd, dir + "/main_frame.png");
  CRect client;
  Frame()->GetClientRect(&client);
  Frame()->ClientToScreen(&client);
  CRect window;
  Frame()->GetWindowRect(&window);
  // title bar, menu and the toolbar row
  RECT band{0, 0, window.Width(), client.top - window.top + 30};
  EXPECT_TRUE(PartMatches(Frame()->m_hWnd, "main_frame_bars", &band));
  EXPECT_TRUE(PartMatches(Frame()->m_wndStatusBar.m_hWnd, "main_frame_status"));
}

TEST_F(SorvanePictures, Panels) {
  const struct {
    int kind;
    const char* name;
  } panels[] = {{kViewControl, "panel_control"},
                {kViewDataSource, "panel_datasource"},
                {kViewBinningOptions, "panel_binning"},
                {kViewEventSel, "panel_events"},
                {kViewUnitSel, "panel_units"}};
  for (const auto& p : panels) {
    CView* view = Frame()->ShowView(p.kind);
    ASSERT_NE(view, nullptr) << p.name;
    Idle();
    EXPECT_TRUE(PartMatches(view->GetParentFrame()->m_hWnd, p.name)) << p.name;
  }
}

TEST_F(SorvanePictures, OptionsAndDefinitionDialogs) {
  DialogPicture(ID_TOOLS_OPTIONS, "dialog_options");
  DialogPicture(ID_TOOLS_OPTIONS, "dialog_advanced_options", {[this] {
                  outer_ = Active();
                  ::SendMessage(outer_, WM_COMMAND, MAKEWPARAM(IDC_OPT_ADVANCED, BN_CLICKED), 0);
                }});
  DialogPicture(ID_EVENTS_ADD, "dialog_event");
  DialogPicture(ID_UNITS_ADD, "dialog_unit");
  // The About box names the day it was built: the picture is taken with the
  // day its reference was made in its place.
  SetSorvaneDialogsCanRun(true);
  Steps({[&] { Command(ID_APP_ABOUT); },
         [&] {
           HWND about = Active();
           char text[128] = "";
           ::GetDlgItemText(about, IDC_VERSION, text, sizeof text);
           EXPECT_EQ(std::string(text).rfind("Sorvane Version 1.0.1 (built ", 0), 0u) << text;
           ::SetDlgItemText(about, IDC_VERSION, "Sorvane Version 1.0.1 (built Dec 13 2026).");
           EXPECT_TRUE(DialogMatches(about, "dialog_about"));
           Click(IDCANCEL);
         }});
}

TEST_F(SorvanePictures, WizardPages) {
  PagePicture<CAutoWizDlg>("wizard_prompt");
  PagePicture<CWiz1Dlg>("wizard_page1");
  PagePicture<CWiz2Dlg>("wizard_page2");
  PagePicture<CWiz3Dlg>("wizard_page3");
  PagePicture<CWiz4Dlg>("wizard_page4");
  PagePicture<CWiz5Dlg>("wizard_page5");
  PagePicture<CWiz6Dlg>("wizard_page6");
}

}  // namespace
}  // namespace sorvane_tests
