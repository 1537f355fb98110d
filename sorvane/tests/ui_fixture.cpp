/*
 * Runs the application object inside the test process and drives it by messages instead of a real
 * user. Launch builds the application and takes it through its two init calls; Close sends the
 * frame WM_CLOSE and then destroys the object, so a test can launch again and see what the first
 * run saved. Input goes through the frame or the active window, and the queue is pumped after
 * launches, frame commands and steps. The profile helpers go straight to the registry and need no
 * running application.
 */
#include "ui_fixture.h"

#include "AppDialogs.h"

#include <platform/backend.h>
#include <platform/dialog.h>
#include <platform/registry.h>

namespace sorvane_tests {

namespace off = quilex::offscreen;

namespace {
// Ends in a backslash so that a section such as "General" can be appended directly.
constexpr const char* kKey = "Software\\Quilex Inc\\Sorvane\\";
}

void SorvaneUi::SetUp() {
  SessionTest::SetUp();
  quilex::backend::Start();
  SetSorvaneDialogsCanRun(false);
}

void SorvaneUi::TearDown() {
  // The program writes its profile while closing, so it must end before the session that holds its
  // registry.
  Close();
  SessionTest::TearDown();
}

void SorvaneUi::Launch(std::vector<std::string> args) {
  app = std::make_unique<CSorvaneApp>();
  // Holds pointers into args, with the program name as entry 0: {"/Connect", file} gives a count
  // of 3.
  std::vector<const char*> argv{"Sorvane"};
  for (const auto& a : args) argv.push_back(a.c_str());
  app->SetCommandLine(int(argv.size()), argv.data());
  ASSERT_TRUE(app->InitApplication());
  ASSERT_TRUE(app->InitInstance());
  off::Pump();
  Idle();
}

void SorvaneUi::Close() {
  if (!app) return;
  // Nothing left to save: a test's changes must not stop the close.
  if (CSorvaneDoc* doc = Doc()) doc->SetModifiedFlag(FALSE);
  if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
    app->m_pMainWnd->SendMessage(WM_CLOSE);
    off::Pump();
  }
  EXPECT_EQ(app->m_pMainWnd, nullptr) << "the main frame did not close";
  app->ExitInstance();
  app.reset();
}

void SorvaneUi::Idle() {
  // OnIdle returns nonzero while it wants another turn; the window is checked each time because
  // idle work may close it.
  for (LONG n = 0; app && app->m_pMainWnd && app->OnIdle(n); ++n) {}
  off::Pump();
}

CMainFrame* SorvaneUi::Frame() const { return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; }

void SorvaneUi::Command(UINT id) {
  Frame()->SendMessage(WM_COMMAND, id);
  off::Pump();
}

void SorvaneUi::Steps(std::vector<std::function<void()>> steps) {
  std::vector<off::Event> events;
  for (auto& step : steps) events.push_back(off::Event{off::Event::Run, 0, 0, off::Button::Left, 0, std::move(step)});
  off::Play(std::move(events));
  off::Pump();
}

HWND SorvaneUi::Active() { return ::GetActiveWindow(); }

void SorvaneUi::SetText(UINT id, const char* text) { ::SetDlgItemText(Active(), int(id), text); }

std::string SorvaneUi::Text(UINT id) {
  char buffer[512] = {};
  ::GetDlgItemText(Active(), int(id), buffer, sizeof buffer);
  return buffer;
}

void SorvaneUi::Click(UINT id) {
  // The message goes to the dialog even if the button is disabled, and returns only once the
  // handler has, so input for a modal dialog it opens belongs in Steps.
  HWND button = ::GetDlgItem(Active(), int(id));
  ::SendMessage(Active(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

bool SorvaneUi::Visible(UINT id) { return ::IsWindowVisible(::GetDlgItem(Active(), int(id))) != FALSE; }
bool SorvaneUi::Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(Active(), int(id))) != FALSE; }

bool SorvaneUi::ReadProfileInt(const char* section, const char* entry, DWORD& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, (std::string(kKey) + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = sizeof value;
  // The type check rejects a short string that would fit in four bytes; value may be overwritten
  // even when this returns false.
  const bool ok =
      RegQueryValueEx(key, entry, nullptr, &type, (LPBYTE)&value, &size) == ERROR_SUCCESS && type == REG_DWORD;
  RegCloseKey(key);
  return ok;
}

bool SorvaneUi::ReadProfileString(const char* section, const char* entry, std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, (std::string(kKey) + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  char buffer[1024] = {};
  // The byte held back keeps the buffer terminated if the stored string is not; data over 1023
  // bytes fails the read.
  DWORD type = 0, size = sizeof buffer - 1;
  const bool ok = RegQueryValueEx(key, entry, nullptr, &type, (LPBYTE)buffer, &size) == ERROR_SUCCESS && type == REG_SZ;
  RegCloseKey(key);
  if (ok) value = buffer;
  return ok;
}

void SorvaneUi::WriteProfileInt(const char* section, const char* entry, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (std::string(kKey) + section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, entry, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
  RegCloseKey(key);
}

void SorvaneUi::WriteProfileString(const char* section, const char* entry, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (std::string(kKey) + section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  // The size counts the terminating zero, so an empty string is stored as one byte.
  RegSetValueEx(key, entry, 0, REG_SZ, (const BYTE*)value.c_str(), DWORD(value.size() + 1));
  RegCloseKey(key);
}

}  // namespace sorvane_tests
