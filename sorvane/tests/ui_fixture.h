// Sorvane as a program on the offscreen backend: the application started
// the way the program starts it, its registry under the test's session, and
// helpers to read the profile it writes.
#pragma once

#include "MainFrm.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"

#include <platform/offscreen.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorvane_tests {

class SorvaneUi : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with these command-line arguments.
  void Launch(std::vector<std::string> args = {});
  // Closes the main frame (as Exit does) and ends the application object.
  void Close();
  // The idle time of the program's loop (command states, delayed layout).
  void Idle();

  CMainFrame* Frame() const;
  CSorvaneDoc* Doc() const { return app ? app->GetDocument() : nullptr; }
  void Command(UINT id);
  // Runs the steps in turn as the user's input: a step that opens a modal
  // dialog runs the next steps inside its loop.
  static void Steps(std::vector<std::function<void()>> steps);
  // The dialog the user sees (the active window) and its controls.
  static HWND Active();
  static void SetText(UINT id, const char* text);
  static std::string Text(UINT id);
  static void Click(UINT id);
  static bool Visible(UINT id);
  static bool Enabled(UINT id);

  // The profile under HKCU\Software\Quilex Inc\Sorvane.
  static bool ReadProfileInt(const char* section, const char* entry, DWORD& value);
  static bool ReadProfileString(const char* section, const char* entry, std::string& value);
  static void WriteProfileInt(const char* section, const char* entry, DWORD value);
  static void WriteProfileString(const char* section, const char* entry, const std::string& value);

  std::unique_ptr<CSorvaneApp> app;
};

}  // namespace sorvane_tests
