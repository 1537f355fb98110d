#include <platform/testing/locales.h>

#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace quilex::testing {

namespace {

bool Opens(const std::string& name) {
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0);
  if (l) freelocale(l);
  return l != (locale_t)0;
}

}  // namespace

bool EnsureLocale(const std::string& name) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (Opens(name)) return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec) / ("quilex-locales-" + std::to_string(getuid()));
  fs::create_directories(dir, ec);
  const fs::path target = dir / name;
  if (!fs::exists(target / "LC_CTYPE", ec)) {
    // built beside the target and renamed into place: test programs that
    // build it at once never read a half-built locale
    const size_t dot = name.find('.');
    const std::string language = name.substr(0, dot);
    const fs::path building = dir / (name + ".building." + std::to_string(getpid()));
    const std::string cmd = "localedef -c -i " + language + " -f UTF-8 '" + building.string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    if (!fs::exists(building / "LC_CTYPE", ec)) {
      fs::remove_all(building, ec);
      std::fprintf(stderr, "localedef could not build %s (%d)\n", name.c_str(), rc);
      return false;
    }
    fs::rename(building, target, ec);
    if (ec) fs::remove_all(building, ec);  // another program was first
  }
  const char* old = std::getenv("LOCPATH");
  std::string path = old && *old ? std::string(old) + ":" + dir.string() : dir.string();
  if (!old || std::string(old).find(dir.string()) == std::string::npos) setenv("LOCPATH", path.c_str(), 1);
  return Opens(name);
}

}  // namespace quilex::testing
