// What the toolkit's window tests share: an offscreen session with a virtual
// clock and an application object, and the reference-picture check.
#pragma once

#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/framework.h>
#include <platform/offscreen.h>
#include <platform/testing/language.h>
#include <platform/testing/session.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace toolkit_tests {

// The application's profile sections whose names start with `prefix`: every
// value with its type and bytes, as a save wrote them.
inline std::string ProfileSections(const char* prefix) {
  std::string out;
  HKEY app = AfxGetApp()->GetAppRegistryKey();
  char section[256];
  for (DWORD i = 0; ::RegEnumKey(app, i, section, sizeof section) == ERROR_SUCCESS; ++i) {
    if (strncmp(section, prefix, strlen(prefix)) != 0) continue;
    HKEY key = nullptr;
    if (::RegOpenKeyEx(app, section, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    for (DWORD j = 0;; ++j) {
      char name[256];
      BYTE data[8192];
      DWORD cch = sizeof name, type = 0, cb = sizeof data;
      if (::RegEnumValue(key, j, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS) break;
      out += std::string(section + strlen(prefix)) + "/" + name + " " + std::to_string(type) + ":";
      for (DWORD k = 0; k < cb; ++k) out += " " + std::to_string(data[k]);
      out += "\n";
    }
    ::RegCloseKey(key);
  }
  ::RegCloseKey(app);
  return out;
}

// Removes the profile sections whose names start with `prefix`.
inline void ForgetProfileSections(const char* prefix) {
  HKEY app = AfxGetApp()->GetAppRegistryKey();
  std::vector<std::string> names;
  char section[256];
  for (DWORD i = 0; ::RegEnumKey(app, i, section, sizeof section) == ERROR_SUCCESS; ++i)
    if (strncmp(section, prefix, strlen(prefix)) == 0) names.push_back(section);
  for (const std::string& name : names) ::RegDeleteKey(app, name.c_str());
  ::RegCloseKey(app);
}

class GuiTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::InstallVirtualClock();
    quilex::backend::Start();
    quilex::offscreen::ForgetLastClick();
    app_ = new CWinApp("Toolkit");
    app_->SetRegistryKey("Quilex Tests");
  }
  void TearDown() override {
    app_->m_pMainWnd = nullptr;
    if (main_ && ::IsWindow(mainWnd_)) main_->DestroyWindow();
    main_ = nullptr;
    quilex::offscreen::Pump();
    delete app_;
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  // The frame under test becomes the application's main window (not for its end).
  void Adopt(CFrameWnd* frame) {
    app_->m_pMainWnd = frame;
    main_ = frame;
    mainWnd_ = frame->m_hWnd;
  }
  // Writes the window's picture and compares it with the reference of that
  // name; without a reference the test is skipped and the picture is kept to
  // be looked at.  Inside a modal loop (bPump FALSE) the window is written
  // as it is, without running the thread's messages first.
  void CheckPicture(HWND hWnd, const std::string& name, bool bPump = true) {
    const std::string dir = quilex::testing::OutputDir(TOOLKIT_DOCKING_OUT_DIR);
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/" + name;
    const std::string ref = std::string(TOOLKIT_DOCKING_REF_DIR) + "/" + name;
    ASSERT_TRUE(bPump ? quilex::offscreen::WritePng(hWnd, out) : quilex::paint::WriteWindowPng(hWnd, out));
    if (!std::filesystem::exists(ref)) GTEST_SKIP() << "no reference picture yet: " << out;
    EXPECT_TRUE(SamePng(out, ref)) << "the window now looks like " << out;
  }
  static bool SamePng(const std::string& a, const std::string& b) {
    cairo_surface_t* x = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* y = cairo_image_surface_create_from_png(b.c_str());
    bool same = cairo_surface_status(x) == CAIRO_STATUS_SUCCESS && cairo_surface_status(y) == CAIRO_STATUS_SUCCESS &&
                cairo_image_surface_get_width(x) == cairo_image_surface_get_width(y) &&
                cairo_image_surface_get_height(x) == cairo_image_surface_get_height(y);
    for (int row = 0; same && row < cairo_image_surface_get_height(x); ++row)
      same = std::memcmp(cairo_image_surface_get_data(x) + row * cairo_image_surface_get_stride(x),
                         cairo_image_surface_get_data(y) + row * cairo_image_surface_get_stride(y),
                         size_t(cairo_image_surface_get_width(x)) * 4) == 0;
    cairo_surface_destroy(x);
    cairo_surface_destroy(y);
    return same;
  }
  // A colour bitmap of the screen's format: a ground with a filled rectangle.
  static void MakeBitmap(CBitmap& bitmap, int cx, int cy, COLORREF ground, const CRect& inner, COLORREF fill) {
    CWindowDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, ground);
    dc.FillSolidRect(&inner, fill);
    dc.SelectObject(old);
  }
  CWinApp* app_ = nullptr;
  CFrameWnd* main_ = nullptr;
  HWND mainWnd_ = nullptr;
};

}  // namespace toolkit_tests
