// The desktop backend's wait: the layer's waits on the GTK thread run GLib's
// main context.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

// ---- the wait ------------------------------------------------------------------------------

// One turn of GLib's main context that also wakes for the layer's queue.
void Wait(int fd, int timeoutMs) {
  GMainContext* ctx = g_main_context_default();
  if (!g_main_context_acquire(ctx)) {
    GPollFD q{fd, G_IO_IN, 0};
    g_poll(&q, 1, timeoutMs);
    return;
  }
  gint priority = 0;
  g_main_context_prepare(ctx, &priority);
  std::vector<GPollFD> fds(16);
  gint glibTimeout = -1;
  gint n;
  while ((n = g_main_context_query(ctx, priority, &glibTimeout, fds.data(), (gint)fds.size())) > (gint)fds.size())
    fds.resize((size_t)n);
  fds.resize((size_t)n);
  fds.push_back(GPollFD{fd, G_IO_IN, 0});
  int t = timeoutMs;
  if (glibTimeout >= 0 && (t < 0 || glibTimeout < t)) t = glibTimeout;
  g_poll(fds.data(), (guint)fds.size(), t);
  fds.pop_back();
  if (g_main_context_check(ctx, priority, fds.data(), n)) g_main_context_dispatch(ctx);
  g_main_context_release(ctx);
}

}  // namespace quilex::backend::gtk
