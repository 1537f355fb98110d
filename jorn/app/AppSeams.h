// Calls of the start-up that the window layer does not offer (yet): each
// helper uses the layer's own call when it exists and otherwise does without.
#pragma once

#include <platform/framework.h>
#include <platform/resources.h>
#include <platform/views.h>
#include <platform/winuser.h>

namespace quilex::jorn::seam {

template <class App>
void EnableShellOpen(App& app) {
  if constexpr (requires { app.EnableShellOpen(); }) app.EnableShellOpen();
}
template <class App>
void RegisterShellFileTypes(App& app) {
  if constexpr (requires { app.RegisterShellFileTypes(TRUE); }) app.RegisterShellFileTypes(TRUE);
}
// The common controls need no start here; the layer's call wins when it has one.
template <class T = void>
void InitCommonControls() {}

// The wait cursor while a long command runs.
class WaitCursor {
 public:
  WaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_old;
};

}  // namespace quilex::jorn::seam
