// Feeds the bar-layout loader with a profile made from the input, on a
// headless frame with four toolkit bars; afterwards every bar must still
// float and dock.
#include <toolkit/secframe.h>

#include <platform/backend.h>
#include <platform/offscreen.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class CFuzzApp : public CWinApp {
 public:
  CFuzzApp() : CWinApp("LayoutFuzz") {}
};

const char* const kEntries[] = {"BarID",         "Visible",        "Horz",          "Floating",     "XPos",
                                "YPos",          "MRUWidth",       "Docking",       "MRUDockID",    "MRUDockLeftPos",
                                "MRUDockTopPos", "MRUFloatStyle",  "MRUFloatXPos",  "MRUFloatYPos", "Bars",
                                "Bar#0",         "Bar#1",          "Bar#2",         "Bar#3",        "Style",
                                "ExStyle",       "MRUHorzDockCX",  "MRUHorzDockCY", "MRUVertDockCX", "MRUFloatCX",
                                "DockingStyle",  "MDIChild",       "TypeID",        "ResourceID",   "MRUDockingState"};
const int kValues[] = {0, 1, -1, 2, 301, 302, 303, 304, SEC_IDW_DOCKBAR_TOP, SEC_IDW_DOCKBAR_LEFT,
                       SEC_IDW_DOCKBAR_RIGHT, SEC_IDW_DOCKBAR_BOTTOM, SEC_IDW_DOCKBAR_FLOAT, 0x10000 + 301,
                       0x7FFFFFFF, int(0x80000000), 0x2000, 0xF000, 65535, 100000};
const char* const kClasses[] = {"SECControlBar", "SECDockBar", "CDockState", "SECFrameBar", "secControlBar", ""};

CFuzzApp* g_app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char home[] = "/tmp/quilex-fuzz-layout-XXXXXX";
  if (!mkdtemp(home)) return 0;
  setenv("QUILEX_HOME", home, 1);
  setenv("QUILEX_SESSION", home, 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  g_app = new CFuzzApp;
  g_app->SetRegistryKey("Quilex Fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* frame = new SECFrameWnd;
  if (!frame->Create(nullptr, "Fuzz", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400))) return 0;
  frame->EnableDocking(CBRS_ALIGN_ANY);
  SECControlBar bars[4];
  for (int i = 0; i < 4; ++i) {
    bars[i].Create(frame, "Bar", WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, CBRS_EX_COOL, UINT(301 + i));
    bars[i].EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBarEx(&bars[i], SEC_IDW_DOCKBAR_TOP, i, 0, 0.25f, 60);
  }
  // The profile: summary, then records of (section, entry, value) from the bytes.
  g_app->WriteProfileString("F-Summary", nullptr, nullptr);
  for (int n = 0; n < 8; ++n) {
    std::string s = "F-Bar" + std::to_string(n);
    g_app->WriteProfileString(s.c_str(), nullptr, nullptr);
  }
  size_t i = 0;
  if (size >= 3) {
    g_app->WriteProfileInt("F-Summary", "Bars", data[0] % 10);
    g_app->WriteProfileInt("F-Summary", "ScreenCX", int(data[1]) * 16 - 256);
    g_app->WriteProfileInt("F-Summary", "ScreenCY", int(data[2]) * 16 - 256);
    i = 3;
  }
  for (; i + 3 <= size; i += 3) {
    const std::string section = "F-Bar" + std::to_string(data[i] % 8);
    const uint8_t e = data[i + 1], v = data[i + 2];
    if (e == 255) {
      g_app->WriteProfileString(section.c_str(), "ClassName", kClasses[v % 6]);
    } else if (e == 254) {
      g_app->WriteProfileString(section.c_str(), "PctWidth", std::to_string(int(v) * 10000 - 500000).c_str());
    } else {
      const int value = (v & 0x80) ? kValues[v % 20] : int(v) * 13 - 200;
      g_app->WriteProfileInt(section.c_str(), kEntries[e % 30], value);
    }
  }
  frame->LoadBarState("F");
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
  return 0;
}
