#include <platform/tempdir.h>
#include <platform/testing/language.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace quilex::testing {

namespace {

bool Installed(const std::string& name) {
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0);
  if (l) freelocale(l);
  return l != (locale_t)0;
}

void AddToLocPath(const std::string& folder) {
  const char* now = std::getenv("LOCPATH");
  std::string path = now && *now ? std::string(now) : std::string();
  if ((":" + path + ":").find(":" + folder + ":") != std::string::npos) return;
  setenv("LOCPATH", (path.empty() ? folder : path + ":" + folder).c_str(), 1);
}

}  // namespace

bool ProvideCLocale(const std::string& name) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (Installed(name)) return true;
  const std::string folder = TempDirectory() + "/quilex-test-locales-" + std::to_string(getuid());
  ::mkdir(folder.c_str(), 0700);
  AddToLocPath(folder);
  if (Installed(name)) return true;
  // "tr_TR.UTF-8" from the sources "tr_TR" and the character map "UTF-8",
  // built aside and renamed into place, so that processes building it at
  // once never read half a locale
  const size_t dot = name.find('.');
  const std::string source = name.substr(0, dot), charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  const std::string aside = MakeTempFolder("quilex-locale");
  if (aside.empty()) return false;
  const std::string built = aside + "/" + name;
  const std::string cmd = "localedef -c -i '" + source + "' -f '" + charmap + "' '" + built + "' >/dev/null 2>&1";
  std::system(cmd.c_str());
  if (std::ifstream(built + "/LC_CTYPE")) std::rename(built.c_str(), (folder + "/" + name).c_str());
  std::system(("rm -rf '" + aside + "'").c_str());
  return Installed(name);
}

LanguageScope::LanguageScope(const std::string& name) {
  if (!ProvideCLocale(name)) return;
  locale_t base = newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0);
  if (!base) return;
  locale_ = newlocale(LC_NUMERIC_MASK, "C", base);
  if (!locale_) {
    freelocale(base);
    return;
  }
  quilex::LocaleTable table;
  if (!quilex::LocaleTableFromName(name.c_str(), table)) {
    freelocale(locale_);
    locale_ = (locale_t)0;
    return;
  }
  table_ = std::make_unique<quilex::LocaleScope>(table);
  previous_ = uselocale(locale_);
  ok_ = true;
}

LanguageScope::~LanguageScope() {
  if (!ok_) return;
  uselocale(previous_);
  table_.reset();
  freelocale(locale_);
}

}  // namespace quilex::testing
