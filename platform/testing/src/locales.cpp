#include <platform/testing/locales.h>

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace quilex::testing {

namespace {

bool Opens(const std::string& name) {
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0);
  if (l) freelocale(l);
  return l != (locale_t)0;
}

// Builds the language into dir unless it is there: false when localedef
// cannot.
bool Build(const std::filesystem::path& dir, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = dir / name;
  if (fs::exists(target / "LC_CTYPE", ec)) return true;
  // built beside the target and renamed into place: test programs that
  // build it at once never read a half-built locale
  // "tt_RU.UTF-8@iqtelif": the source tt_RU@iqtelif in UTF-8
  const size_t dot = name.find('.'), at = name.find('@');
  const std::string modifier = at == std::string::npos ? "" : name.substr(at);
  const std::string language = name.substr(0, std::min(dot, at)) + modifier;
  const std::string charset = dot == std::string::npos || (at != std::string::npos && at < dot)
                                  ? "UTF-8"
                                  : name.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
  const fs::path building = dir / (name + ".building." + std::to_string(getpid()));
  const std::string cmd =
      "localedef -c -i '" + language + "' -f '" + charset + "' '" + building.string() + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  if (!fs::exists(building / "LC_CTYPE", ec)) {
    fs::remove_all(building, ec);
    std::fprintf(stderr, "localedef could not build %s (%d)\n", name.c_str(), rc);
    return false;
  }
  fs::rename(building, target, ec);
  if (ec) fs::remove_all(building, ec);  // another program was first
  return true;
}

}  // namespace

bool EnsureLocale(const std::string& name) {
  static std::mutex mutex;
  // languages the machine gave before LOCPATH named the built ones
  static std::set<std::string> installed;
  std::lock_guard<std::mutex> lock(mutex);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec) / ("quilex-locales-" + std::to_string(getuid()));
  const char* old = std::getenv("LOCPATH");
  const std::string path = old ? old : "";
  if (path.find(dir.string()) != std::string::npos) {
    // The folder is named already: a language is looked up once it is
    // there, as the C library remembers one it did not find on that path.
    bool there = false;
    for (size_t at = 0; at <= path.size() && !there;) {
      const size_t end = std::min(path.find(':', at), path.size());
      there = fs::exists(fs::path(path.substr(at, end - at)) / name / "LC_CTYPE", ec);
      at = end + 1;
    }
    fs::create_directories(dir, ec);
    if (!there && !Build(dir, name)) return false;
    return Opens(name);
  }
  if (Opens(name)) {
    if (path.empty()) installed.insert(name);
    return true;
  }
  fs::create_directories(dir, ec);
  if (!Build(dir, name)) return false;
  // With LOCPATH set the C library no longer reads the machine's own
  // languages: those the tests took from it are built beside this one.
  if (path.empty())
    for (const std::string& before : installed) Build(dir, before);
  setenv("LOCPATH", (path.empty() ? dir.string() : path + ":" + dir.string()).c_str(), 1);
  return Opens(name);
}

}  // namespace quilex::testing
