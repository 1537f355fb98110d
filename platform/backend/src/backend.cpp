// Choosing and starting the backend.
#include <platform/backend.h>
#include <platform/paint.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace quilex::backend {

std::unique_ptr<Backend> MakeGtkBackend();  // gtk.cpp: nullptr without a display

namespace {

class Offscreen : public Backend {
 public:
  const char* Name() const override { return "offscreen"; }
};

std::mutex g_m;
std::map<std::string, Maker>& Makers() {
  static std::map<std::string, Maker> m;
  return m;
}
std::unique_ptr<Backend> g_current;

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

std::string ChooseName() {
  const char* want = std::getenv("QUILEX_BACKEND");
  if (want && std::string(want) == "offscreen") return "offscreen";
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return "offscreen";
  return want && *want ? want : "gtk";
}

void Register(const char* name, Maker maker) {
  std::lock_guard<std::mutex> g(g_m);
  Makers()[name] = maker;
}

Backend& Start() {
  std::lock_guard<std::mutex> g(g_m);
  if (!g_current) {
    quilex::paint::Install();
    const std::string name = ChooseName();
    auto it = Makers().find(name);
    if (it != Makers().end())
      g_current = it->second();
    else if (name == "gtk")
      g_current = MakeGtkBackend();
    if (!g_current) g_current = std::make_unique<Offscreen>();
    quilex::paint::SetPresentHook([](HWND top) {
      if (Backend* b = Current()) b->Present(top);
    });
  }
  return *g_current;
}

Backend* Current() {
  std::lock_guard<std::mutex> g(g_m);
  return g_current.get();
}

}  // namespace quilex::backend
