// A property over generated values as one test: RapidCheck draws the cases
// (a new seed each run; RC_PARAMS="seed=..." repeats one), shrinks a failing
// one and the test reports it.  The number of cases keeps the suite's time
// bounded; RC_PARAMS="max_success=..." asks for another number.  A test that
// uses it links `rapidcheck`.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

namespace quilex::testing {

// `shrink` false: a failing case is reported as it was found (for cases so
// long that shrinking one would take minutes; their failure says what failed).
template <class Testable>
void CheckProperty(int cases, Testable&& testable, bool shrink = true) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  const char* asked = std::getenv("RC_PARAMS");
  if (!asked || !std::strstr(asked, "max_success")) params.maxSuccess = cases;
  if (!shrink) params.disableShrinking = true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  rc::detail::TestMetadata metadata;
  metadata.id = std::string(info->test_suite_name()) + "/" + info->name();
  metadata.description = info->name();
  const rc::detail::TestResult result = rc::detail::checkTestable(std::forward<Testable>(testable), metadata, params);
  if (!result.template is<rc::detail::SuccessResult>()) {
    std::ostringstream report;
    rc::detail::printResultMessage(result, report);
    ADD_FAILURE() << report.str();
  }
}

}  // namespace quilex::testing
