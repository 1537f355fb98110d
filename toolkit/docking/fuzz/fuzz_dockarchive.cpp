// Feeds the archive form of the bar layout with the input and applies what
// loads to a headless frame with four toolkit bars; afterwards every bar
// must still float and dock.
#include "fuzz_frame.h"

#include <cstdint>
#include <vector>

namespace {
CWinApp* g_app = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = fuzz_frame::Start("DockArchiveFuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_frame::Frame f;
  if (!g_app || !f.Make()) return 0;
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), UINT(bytes.size()));
  SECDockState state;
  bool loaded = false;
  try {
    CArchive ar(&file, CArchive::load);
    state.Serialize(ar);
    ar.Close();
    loaded = true;
  } catch (CException* e) {
    e->Delete();
  }
  if (loaded) state.SetDockState(f.frame);
  f.CheckAndEnd();
  return 0;
}
