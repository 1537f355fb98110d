// Every test program starts with RapidCheck's seed fixed, so that a
// property run on its own (RC_GTEST_PROP) draws the same cases in every
// gating run.  A seed the user gives (RC_PARAMS="seed=...") stands; while
// exploring (QUILEX_PROPERTY_EXPLORE=N) the seed is left to chance and each
// property runs N times its cases.
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const bool g_fixedPropertySeed = [] {
  const char* asked = std::getenv("RC_PARAMS");
  std::string params = asked ? asked : "";
  const char* explore = std::getenv("QUILEX_PROPERTY_EXPLORE");
  const long factor = explore ? std::strtol(explore, nullptr, 10) : 0;
  if (factor >= 1) {
    if (params.find("max_success") == std::string::npos)
      params += (params.empty() ? "" : " ") + std::string("max_success=") + std::to_string(100 * factor);
  } else if (params.find("seed") == std::string::npos) {
    params += (params.empty() ? "" : " ") + std::string("seed=20261215");
  }
  return setenv("RC_PARAMS", params.c_str(), 1) == 0;
}();

}  // namespace
