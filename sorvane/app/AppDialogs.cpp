/*
 * Gates modal dialogs: RunDialog asks SorvaneDialogsCanRun, which takes a forced setting first and
 * otherwise looks for a desktop in the current backend.
 */
#include "AppDialogs.h"

#include <platform/backend.h>
#include <platform/debug.h>

#include <atomic>

namespace {
// -1: follow the backend; 0 or 1: set by a test.
std::atomic<int> g_dialogsCanRun{-1};
}  // namespace

bool SorvaneDialogsCanRun() {
  const int set = g_dialogsCanRun.load();
  if (set >= 0) return set != 0;
  quilex::backend::Backend* backend = quilex::backend::Current();
  return backend && backend->Desktop() != nullptr;
}

// Stores only 0 or 1, so after the first call the backend is no longer consulted.
void SetSorvaneDialogsCanRun(bool on) { g_dialogsCanRun.store(on ? 1 : 0); }

INT_PTR RunDialog(CDialog& dialog) {
  if (!SorvaneDialogsCanRun()) {
    CString line;
    line.Format("Sorvane: dialog of class %s not shown (no display to answer it)\n",
                dialog.GetRuntimeClass()->m_lpszClassName);
    OutputDebugString(line);
    return IDCANCEL;
  }
  return dialog.DoModal();
}
