/*
 * Puts the calling thread and the library's locale table into one language for a scope, and names
 * the output folder for the language of the run.
 */
#include <platform/testing/language.h>

#include <cstdlib>

namespace quilex::testing {

LanguageScope::LanguageScope(const std::string& name) {
  if (!EnsureLocale(name)) return;
  locale_t base = newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0);
  if (!base) return;
  // Numbers keep the C form. On success newlocale takes base over; on failure it is still ours to
  // free.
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
  // The locale must be out of use before it is freed.
  uselocale(previous_);
  table_.reset();
  freelocale(locale_);
}

std::string RunLanguage() {
  const char* all = std::getenv("LC_ALL");
  std::string language = all ? all : "";
  language = language.substr(0, language.find('.'));
  if (language == "C" || language == "POSIX") language.clear();
  return language;
}

// With LC_ALL de_DE.UTF-8, "out" becomes "out/de_DE"; with C.UTF-8 it stays "out".
std::string OutputDir(const std::string& base) {
  const std::string language = RunLanguage();
  return language.empty() ? base : base + "/" + language;
}

}  // namespace quilex::testing
