// Properties over generated values, reproducible: every run of the gating
// suite draws the same cases.
//
// - RapidCheck properties (CheckProperty, and RC_GTEST_PROP through the
//   environment every test program starts with, src/property_start.cpp)
//   run on one fixed seed, with
//   the cases a property asks for.  RC_PARAMS="seed=..." asks for another
//   seed, RC_PARAMS="max_success=..." for another number of cases.  Seeds
//   and reproduce strings that once found a fault are kept as cases of the
//   property (CheckProperty's `kept`), and run every time.
// - Hand-rolled properties draw their cases from PropertySeeds: the seeds
//   1..n and the kept ones.
// - QUILEX_PROPERTY_EXPLORE=N explores outside the gating run: every
//   property runs N times as many cases from seeds drawn at random (printed
//   with a failure, to be kept as a case).
// - A case that runs past its bound (CaseWatch; QUILEX_CASE_SECONDS, 60 s by
//   default) is taken for one that never ends: it is named on standard error
//   with what repeats it, and the test program stops there, rather than
//   hanging until the run's time limit kills it without a word.
//
// A test that uses it links `rapidcheck` and `quilex_testing`.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilex::testing {

// The factor QUILEX_PROPERTY_EXPLORE asks for (N >= 1), 0 in the gating run.
int ExploreFactor();

// The seeds of a hand-rolled property: 1..n and the kept ones (seeds that
// once found a fault), and while exploring n x the factor more drawn at
// random.  Name the seed with every failure (SCOPED_TRACE).
std::vector<unsigned> PropertySeeds(int n, std::initializer_list<unsigned> kept = {});

// A bound on each case of a property: Start names the case that begins
// (with what repeats it), End tells that it ended.  A case still running
// after the bound is written to standard error and the program stops.
class CaseWatch {
 public:
  explicit CaseWatch(std::string property);
  ~CaseWatch();
  CaseWatch(const CaseWatch&) = delete;
  CaseWatch& operator=(const CaseWatch&) = delete;
  void Start(std::string what);
  void End();
  // The bound in seconds (QUILEX_CASE_SECONDS, else 60).
  static int BoundSeconds();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

namespace detail {

// Counts the cases of a RapidCheck run for its watch.
class WatchListener : public rc::detail::TestListener {
 public:
  WatchListener(CaseWatch& watch, std::string repeat) : watch_(watch), repeat_(std::move(repeat)) { Next(); }
  void onTestCaseFinished(const rc::detail::CaseDescription&) override {
    ++cases_;
    Next();
  }
  void onShrinkTried(const rc::detail::CaseDescription&, bool) override {
    watch_.Start("shrinking a failing case; " + repeat_ + " repeats the run");
  }
  void onTestFinished(const rc::detail::TestMetadata&, const rc::detail::TestResult&) override { watch_.End(); }

 private:
  void Next() { watch_.Start("case " + std::to_string(cases_ + 1) + "; " + repeat_ + " repeats the run"); }
  CaseWatch& watch_;
  std::string repeat_;
  int cases_ = 0;
};

inline void Report(const rc::detail::TestResult& result, const std::string& run) {
  if (result.template is<rc::detail::SuccessResult>()) return;
  // a kept case that fails no more: the fault it found stays mended
  rc::detail::Error error;
  if (result.match(error) && error.description == "Reproduced result is not a failure") return;
  std::ostringstream report;
  rc::detail::printResultMessage(result, report);
  ADD_FAILURE() << run << ":\n" << report.str();
}

}  // namespace detail

// Runs a property as one test: `cases` cases from the run's seed (fixed in
// the gating run), then every kept case, each an RC_PARAMS text that once
// failed ("seed=..." with the cases asked for, or with its own
// "max_success=..." where it failed after more of them, or "reproduce=..." as
// RapidCheck printed it).  `shrink` false: a failing case is reported as
// it was found (for cases so long that shrinking one would take minutes).
template <class Testable>
void CheckProperty(int cases, Testable&& testable, bool shrink = true,
                   std::initializer_list<std::string_view> kept = {}) {
  const rc::detail::Configuration& config = rc::detail::configuration();
  rc::detail::TestParams params = config.testParams;
  const char* asked = std::getenv("RC_PARAMS");
  if (const int explore = ExploreFactor()) params.maxSuccess = cases * explore;
  else if (!asked || !std::strstr(asked, "max_success")) params.maxSuccess = cases;
  if (!shrink) params.disableShrinking = true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  rc::detail::TestMetadata metadata;
  metadata.id = std::string(info->test_suite_name()) + "/" + info->name();
  metadata.description = info->name();
  const rc::detail::Property property = rc::detail::toProperty(std::forward<Testable>(testable));
  CaseWatch watch(metadata.id);
  auto run = [&](const rc::detail::TestParams& p, const std::unordered_map<std::string, rc::detail::Reproduce>& again,
                 const std::string& repeat) {
    detail::WatchListener listener(watch, repeat);
    detail::Report(rc::detail::checkProperty(property, metadata, p, listener, again), repeat);
  };
  std::ostringstream repeat;
  repeat << "RC_PARAMS=\"seed=" << params.seed << " max_success=" << params.maxSuccess << "\"";
  run(params, config.reproduce, repeat.str());
  for (std::string_view k : kept) {
    const rc::detail::Configuration again = rc::detail::configFromString(std::string(k), config);
    rc::detail::TestParams p = again.testParams;
    // a seed kept with the cases it took to fail runs them all
    if (k.find("max_success") == std::string_view::npos) p.maxSuccess = params.maxSuccess;
    p.disableShrinking = params.disableShrinking;
    run(p, again.reproduce, "kept case RC_PARAMS=\"" + std::string(k) + "\"");
  }
}

}  // namespace quilex::testing
