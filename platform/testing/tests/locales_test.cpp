#include <gtest/gtest.h>
#include <locale.h>
#include <platform/testing/locales.h>

#include <cstdlib>
#include <string>

namespace {

bool Opens(const char* name) {
  locale_t l = newlocale(LC_ALL_MASK, name, (locale_t)0);
  if (l) freelocale(l);
  return l != (locale_t)0;
}

// Languages asked for one after another all stay available, those the
// machine has and those built for the tests alike.
TEST(TestLocales, EveryLanguageAskedForStaysAvailable) {
  const char* const names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8"};
  for (const char* name : names) ASSERT_TRUE(quilex::testing::EnsureLocale(name)) << name;
  for (const char* name : names) EXPECT_TRUE(Opens(name)) << name << " with LOCPATH=" << getenv("LOCPATH");
}

}  // namespace
