// Feeds the bar-layout loader with a profile made from the input, on a
// headless frame with four toolkit bars; afterwards every bar must still
// float and dock.
#include "fuzz_frame.h"

#include <cstdint>
#include <string>

namespace {

// Picked by e % 30, so the order and the count of 30 decide what an input byte means; a changed
// list needs the same modulus below.
const char* const kEntries[] = {"BarID",         "Visible",       "Horz",          "Floating",      "XPos",
                                "YPos",          "MRUWidth",      "Docking",       "MRUDockID",     "MRUDockLeftPos",
                                "MRUDockTopPos", "MRUFloatStyle", "MRUFloatXPos",  "MRUFloatYPos",  "Bars",
                                "Bar#0",         "Bar#1",         "Bar#2",         "Bar#3",         "Style",
                                "ExStyle",       "MRUHorzDockCX", "MRUHorzDockCY", "MRUVertDockCX", "MRUFloatCX",
                                "DockingStyle",  "MDIChild",      "TypeID",        "ResourceID",    "MRUDockingState"};
// Picked by v % 20. 301 to 304 are the ids that Frame::Make gives its four bars, so records can
// name bars that exist.
const int kValues[] = {0,
                       1,
                       -1,
                       2,
                       301,
                       302,
                       303,
                       304,
                       SEC_IDW_DOCKBAR_TOP,
                       SEC_IDW_DOCKBAR_LEFT,
                       SEC_IDW_DOCKBAR_RIGHT,
                       SEC_IDW_DOCKBAR_BOTTOM,
                       SEC_IDW_DOCKBAR_FLOAT,
                       0x10000 + 301,
                       0x7FFFFFFF,
                       int(0x80000000),
                       0x2000,
                       0xF000,
                       65535,
                       100000};
const char* const kClasses[] = {"SECControlBar", "SECDockBar", "CDockState", "SECFrameBar", "secControlBar", ""};

CWinApp* g_app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = fuzz_frame::Start("LayoutFuzz");
  // Start gives null when it gets no temporary folder; each input then returns before touching the
  // profile.
  if (g_app) g_app->SetRegistryKey("Quilex Fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_frame::Frame f;
  if (!g_app || !f.Make()) return 0;
  // The profile: summary, then records of (section, entry, value) from the bytes.
  g_app->WriteProfileString("F-Summary", nullptr, nullptr);
  // A null entry name deletes the whole section, so no value from an earlier input leaks into this
  // one.
  for (int n = 0; n < 8; ++n) {
    std::string s = "F-Bar" + std::to_string(n);
    g_app->WriteProfileString(s.c_str(), nullptr, nullptr);
  }
  size_t i = 0;
  // Shorter inputs leave the profile empty, and the load still runs on it.
  if (size >= 3) {
    g_app->WriteProfileInt("F-Summary", "Bars", data[0] % 10);
    // The byte spans -256 to 3824, so negative and zero screen sizes occur too.
    g_app->WriteProfileInt("F-Summary", "ScreenCX", int(data[1]) * 16 - 256);
    g_app->WriteProfileInt("F-Summary", "ScreenCY", int(data[2]) * 16 - 256);
    i = 3;
  }
  // One or two leftover bytes are ignored; a later record for the same section and entry
  // overwrites the earlier one.
  for (; i + 3 <= size; i += 3) {
    const std::string section = "F-Bar" + std::to_string(data[i] % 8);
    const uint8_t e = data[i + 1], v = data[i + 2];
    if (e == 255) {
      g_app->WriteProfileString(section.c_str(), "ClassName", kClasses[v % 6]);
    } else if (e == 254) {
      // Goes from -500000 to 2050000, past both ends of the 0 to 1000000 millionths range; v = 150
      // gives exactly 1000000.
      g_app->WriteProfileString(section.c_str(), "PctWidth", std::to_string(int(v) * 10000 - 500000).c_str());
    } else {
      // The top bit selects the table: v = 128 gives index 8, SEC_IDW_DOCKBAR_TOP. Smaller bytes
      // give -200 to 1451 in steps of 13.
      const int value = (v & 0x80) ? kValues[v % 20] : int(v) * 13 - 200;
      g_app->WriteProfileInt(section.c_str(), kEntries[e % 30], value);
    }
  }
  f.frame->LoadBarState("F");
  f.CheckAndEnd();
  return 0;
}
