// Properties are reproducible: the program starts on a fixed seed, a kept
// case runs with every run, and a case that never ends is named and stops
// the program.
#include <platform/testing/property.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(Property, EveryRunDrawsFromTheSameSeed) {
  if (quilex::testing::ExploreFactor()) GTEST_SKIP() << "exploring: seeds drawn at random";
  const char* params = std::getenv("RC_PARAMS");
  ASSERT_NE(params, nullptr);
  EXPECT_NE(std::string(params).find("seed="), std::string::npos) << params;
  // the same cases, run after run
  auto draw = [] {
    std::vector<int> drawn;
    quilex::testing::CheckProperty(20, [&] { drawn.push_back(*rc::gen::inRange(0, 1000000)); });
    return drawn;
  };
  EXPECT_EQ(draw(), draw());
  const std::vector<unsigned> seeds = quilex::testing::PropertySeeds(3, {1234});
  EXPECT_EQ(seeds, (std::vector<unsigned>{1, 2, 3, 1234}));
}

TEST(Property, KeptCasesRunWithEveryRun) {
  if (quilex::testing::ExploreFactor()) GTEST_SKIP() << "exploring: more cases";
  int cases = 0;
  quilex::testing::CheckProperty(5, [&] { ++cases; }, true, {"seed=77", "seed=78"});
  EXPECT_EQ(cases, 15);
  // a seed whose case failed after more cases than the run asks for runs
  // as many as it names
  cases = 0;
  quilex::testing::CheckProperty(5, [&] { ++cases; }, true, {"seed=77 max_success=12"});
  EXPECT_EQ(cases, 17);
}

// A kept "reproduce=" case repeats the case that failed: it fails while the
// fault is there, and holds once it is mended.
TEST(Property, AKeptCaseHoldsOnceItsFaultIsMended) {
  if (quilex::testing::ExploreFactor()) GTEST_SKIP() << "exploring: more cases";
  bool mended = false;
  auto property = [&] {
    const int n = *rc::gen::inRange(0, 1000);
    RC_ASSERT(mended || n < 500);
  };
  // the case as RapidCheck writes it to repeat a failure of this test
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string id = std::string(info->test_suite_name()) + "/" + info->name();
  rc::detail::TestMetadata metadata;
  metadata.id = id;
  rc::detail::TestParams params;
  params.seed = 5;
  params.maxSuccess = 100;
  rc::detail::FailureResult failure;
  ASSERT_TRUE(rc::detail::checkTestable(property, metadata, params).match(failure));
  rc::detail::Configuration config;
  config.reproduce[id] = failure.reproduce;
  const std::string kept = rc::detail::configToString(config);
  ASSERT_NE(kept.find("reproduce="), std::string::npos) << kept;
  EXPECT_NONFATAL_FAILURE(quilex::testing::CheckProperty(0, property, true, {kept}), "kept case");
  mended = true;
  quilex::testing::CheckProperty(0, property, true, {kept});
}

TEST(PropertyDeathTest, ACaseThatNeverEndsIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QUILEX_CASE_SECONDS", "1", 1);
  EXPECT_DEATH(
      {
        quilex::testing::CaseWatch watch("Suite/Property");
        watch.Start("case 7; RC_PARAMS=\"seed=5\" repeats the run");
        std::mutex m;
        std::condition_variable never;
        std::unique_lock<std::mutex> hold(m);
        never.wait(hold, [] { return false; });
      },
      "Suite/Property: case 7; RC_PARAMS=\"seed=5\" repeats the run");
  unsetenv("QUILEX_CASE_SECONDS");
}

}  // namespace
