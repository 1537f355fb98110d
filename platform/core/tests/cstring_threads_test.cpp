#include <gtest/gtest.h>

#include <platform/core.h>

#include <thread>
#include <vector>

// Copies of one string made and dropped on several threads, and copies handed
// from thread to thread: the shared count stays right (ThreadSanitizer checks
// the ordering in its tree).
TEST(CStringThreads, CopiesAcrossThreadsKeepCountsRight) {
  CString shared("shared text");
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        CString c = shared;
        c += "x";
        ASSERT_EQ(c.GetLength(), 12);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_STREQ(shared, "shared text");
}

TEST(CStringThreads, AStringHandedOverIsReadWhole) {
  std::vector<CString> made(64);
  std::thread producer([&] {
    for (size_t i = 0; i < made.size(); ++i) {
      CString s;
      s.Format("value %zu", i);
      made[i] = s;  // the producer's copy dies here; the slot keeps the text
    }
  });
  producer.join();
  std::thread consumer([&] {
    for (size_t i = 0; i < made.size(); ++i) {
      CString expect;
      expect.Format("value %zu", i);
      EXPECT_EQ(made[i], expect);
      made[i].MakeUpper();
    }
  });
  consumer.join();
  EXPECT_EQ(made[5], "VALUE 5");
}
