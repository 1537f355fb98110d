// Languages of the C library for tests that run in a user's language other
// than the German one the test tree builds (Turkish, French): built from the
// system's locale sources with localedef when the machine lacks them.
#pragma once

#include <string>

namespace quilex::testing {

// Makes the C library's locale `name` ("tr_TR.UTF-8": language, then the
// character set, then a modifier: "de_DE.ISO-8859-1", "tt_RU.UTF-8@iqtelif")
// available to newlocale and setlocale: installed
// already, or built once per user into a folder under the temporary folder
// that LOCPATH then names (after the folders it named before).  A language
// this call found installed before stays available when LOCPATH first names
// the folder (the C library then reads no other).  False when localedef or
// the language's sources are missing.
bool EnsureLocale(const std::string& name);

}  // namespace quilex::testing
