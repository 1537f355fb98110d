// The user's whole language for a test: a locale of the C library (built
// with localedef when the machine lacks it, EnsureLocale) for the calling
// thread, as a desktop's toolkit leaves it (the user's character rules,
// collation, dates and messages; numbers in C notation), and the layer's
// locale table of it.
#pragma once

#include <platform/locale.h>
#include <platform/testing/locales.h>

#include <locale.h>

#include <memory>
#include <string>

namespace quilex::testing {

// For its scope the calling thread's C library runs in the language (every
// category but LC_NUMERIC, which stays "C") and the layer answers with the
// table of that locale.  ok() is false, and nothing is switched, when the
// locale cannot be provided.
class LanguageScope {
 public:
  explicit LanguageScope(const std::string& name);
  ~LanguageScope();
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  locale_t locale_ = (locale_t)0;
  locale_t previous_ = (locale_t)0;
  std::unique_ptr<quilex::LocaleScope> table_;
};

// The language a test program was started in as a desktop starts it (LC_ALL,
// "de_DE" of "de_DE.UTF-8"), or "" in the C locale.
std::string RunLanguage();

// The folder a test leaves its pictures and other files in: `base`, or a
// folder of its own inside it for a run in another language, so that the
// runs of one test side by side never write or read each other's files.
std::string OutputDir(const std::string& base);

}  // namespace quilex::testing
