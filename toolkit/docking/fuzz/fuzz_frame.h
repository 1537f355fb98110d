// What the layout fuzz targets share: a headless session with an
// application object, and a frame with four toolkit bars docked in the top
// dock bar that must still float and dock after each input.
#pragma once

#include <platform/tempdir.h>
#include <toolkit/secframe.h>

#include <platform/backend.h>
#include <platform/offscreen.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz_frame {

inline CWinApp* Start(const char* name) {
  const std::string home = quilex::MakeTempFolder(std::string("quilex-fuzz-") + name);
  if (home.empty()) return nullptr;
  setenv("QUILEX_HOME", home.c_str(), 1);
  setenv("QUILEX_SESSION", home.c_str(), 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  return new CWinApp(name);
}

struct Frame {
  SECFrameWnd* frame = nullptr;
  SECControlBar bars[4];

  bool Make() {
    frame = new SECFrameWnd;
    if (!frame->Create(nullptr, "Fuzz", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400))) return false;
    frame->EnableDocking(CBRS_ALIGN_ANY);
    for (int i = 0; i < 4; ++i) {
      bars[i].Create(frame, "Bar", WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, CBRS_EX_COOL, UINT(301 + i));
      bars[i].EnableDocking(CBRS_ALIGN_ANY);
      frame->DockControlBarEx(&bars[i], SEC_IDW_DOCKBAR_TOP, i, 0, 0.25f, 60);
    }
    return true;
  }
  // Every bar floats and docks again; then the frame goes.
  void CheckAndEnd() {
    quilex::offscreen::Pump();
    for (auto& b : bars) {
      if (!b.m_hWnd || !b.m_pDockContext) continue;
      b.m_pDockContext->ToggleDocking();
      b.m_pDockContext->ToggleDocking();
    }
    frame->RecalcLayout();
    for (auto& b : bars)
      if (b.m_hWnd) b.DestroyWindow();
    frame->DestroyWindow();
    quilex::offscreen::Pump();
  }
};

}  // namespace fuzz_frame
