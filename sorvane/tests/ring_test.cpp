// Rings between the workers, and the worker thread base.
#include <sorvane/clock.h>
#include <sorvane/quil_mon_thread.h>
#include <sorvane/ring_buffer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quilex::sorvane {

namespace {

std::vector<uint32_t> Walk(RingBuffer<SourceRecord>& ring) {
  std::vector<uint32_t> slots;
  std::lock_guard<std::recursive_mutex> lock(ring.m_csConsumer);
  ring.WalkFromNewest([&](uint32_t i, SourceRecord*) {
    slots.push_back(i);
    return true;
  });
  return slots;
}

TEST(Ring, WalkVisitsEveryWrittenRecord) {
  struct Case {
    int writes;
    uint32_t writeIndex;
    bool full;
    std::vector<uint32_t> walk;
  };
  const Case cases[] = {
      {0, 0, false, {}},        {1, 1, false, {0}},  // the first record is visible
      {3, 3, false, {2, 1, 0}}, {4, 0, true, {3, 2, 1, 0}}, {5, 1, true, {0, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    RingBuffer<SourceRecord> ring(4, 0);
    for (int k = 0; k < c.writes; ++k) ring.NextWriteSlot()->stampLow = static_cast<uint32_t>(k);
    EXPECT_EQ(ring.WriteIndex(), c.writeIndex) << c.writes;
    EXPECT_EQ(ring.IsFull(), c.full) << c.writes;
    EXPECT_EQ(Walk(ring), c.walk) << c.writes;
  }
  RingBuffer<SourceRecord> ring(4, 0);
  for (int k = 0; k < 4; ++k) ring.NextWriteSlot();
  EXPECT_EQ(ring.OldestReadableIndex(), 1);
  EXPECT_EQ(ring.NewestIndex(), 3);
}

TEST(Ring, ForwardReaderRunsAndLosses) {
  RingBuffer<SourceRecord> ring(4, 0);
  uint64_t position = 0;
  uint32_t count = 99;
  EXPECT_EQ(ring.RecordsFrom(position, count), nullptr);
  EXPECT_EQ(count, 0u);
  for (int k = 0; k < 3; ++k) ring.NextWriteSlot()->stampLow = static_cast<uint32_t>(k);
  SourceRecord* r = ring.RecordsFrom(position, count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(r->stampLow, 0u);
  position += count;
  for (int k = 3; k < 6; ++k) ring.NextWriteSlot()->stampLow = static_cast<uint32_t>(k);
  r = ring.RecordsFrom(position, count);  // runs end at the wrap
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(r->stampLow, 3u);
  position += count;
  r = ring.RecordsFrom(position, count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(r->stampLow, 4u);
  position += count;
  EXPECT_EQ(ring.RecordsFrom(position, count), nullptr);  // caught up on a full ring
  // A reader more than a capacity behind moves to the oldest record held.
  for (int k = 6; k < 16; ++k) ring.NextWriteSlot()->stampLow = static_cast<uint32_t>(k);
  uint64_t lost = 0;
  r = ring.RecordsFrom(position, count, &lost);
  EXPECT_EQ(lost, 6u);
  EXPECT_EQ(r->stampLow, 12u);
}

// Writing runs of records at once leaves the ring as writing them one by one
// would: runs that straddle the wrap, longer than the ring, and empty.
TEST(Ring, RunWritesMatchSingleWrites) {
  const std::vector<std::vector<uint32_t>> splits = {{3, 4, 1}, {9}, {0, 2, 0, 5, 7}, {4, 4}, {1, 1, 1, 1, 1, 1}};
  for (const std::vector<uint32_t>& runs : splits) {
    RingBuffer<SourceRecord> single(4, 0), batched(4, 0);
    uint32_t next = 0;
    for (uint32_t n : runs) {
      std::vector<SourceRecord> run(n);
      for (SourceRecord& r : run) {
        r = SourceRecord{static_cast<int16_t>(next % 7), 1, 0, next, static_cast<int16_t>(next)};
        *single.NextWriteSlot() = r;
        ++next;
      }
      EXPECT_TRUE(batched.WriteRecords(run.data(), n));
    }
    SCOPED_TRACE(::testing::PrintToString(runs));
    EXPECT_EQ(batched.Written(), single.Written());
    EXPECT_EQ(batched.WriteIndex(), single.WriteIndex());
    EXPECT_EQ(batched.IsFull(), single.IsFull());
    EXPECT_EQ(batched.IsEmpty(), single.IsEmpty());
    EXPECT_EQ(batched.OldestReadableIndex(), single.OldestReadableIndex());
    EXPECT_EQ(Walk(batched), Walk(single));
    uint64_t position = 0, lost = 0;
    uint32_t count = 0;
    std::vector<uint32_t> read;
    while (SourceRecord* r = batched.RecordsFrom(position, count, position == 0 ? &lost : nullptr)) {
      for (uint32_t k = 0; k < count; ++k) read.push_back(r[k].stampLow);
      position += count;
    }
    std::vector<uint32_t> expected;  // the newest capacity records, oldest first
    for (uint32_t k = next > 4 ? next - 4 : 0; k < next; ++k) expected.push_back(k);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(lost, next > 4 ? next - 4 : 0);
  }
  RingBuffer<SourceRecord> none(0, 0);
  SourceRecord r{};
  EXPECT_FALSE(none.WriteRecords(&r, 1));
}

// A reader holding the consumer lock sees whole runs only, in order, while a
// writer thread puts runs of 7 into a ring of 16 (every run but a few wraps).
TEST(Ring, ReaderNeverSeesPartOfARun) {
  constexpr uint32_t kRun = 7, kRuns = 3000;
  RingBuffer<SourceRecord> ring(16, 0);
  std::thread writer([&] {
    SourceRecord run[kRun];
    for (uint32_t n = 0; n < kRuns; ++n) {
      for (uint32_t k = 0; k < kRun; ++k) run[k] = SourceRecord{1, 1, 0, n * kRun + k, 0};
      ring.WriteRecords(run, kRun);
    }
  });
  uint64_t position = 0, seen = 0, lostAll = 0;
  int64_t last = -1;
  bool whole = true, ordered = true;
  while (position < uint64_t{kRun} * kRuns) {
    std::lock_guard<std::recursive_mutex> lock(ring.m_csConsumer);
    whole = whole && ring.WrittenCount() % kRun == 0;
    uint32_t count = 0;
    uint64_t lost = 0;
    while (SourceRecord* r = ring.RecordsFrom(position, count, &lost)) {
      lostAll += lost;
      for (uint32_t k = 0; k < count; ++k) {
        ordered = ordered && static_cast<int64_t>(r[k].stampLow) == static_cast<int64_t>(position + k);
        ordered = ordered && static_cast<int64_t>(r[k].stampLow) > last;
        last = r[k].stampLow;
      }
      seen += count;
      position += count;
    }
  }
  writer.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(seen + lostAll, uint64_t{kRun} * kRuns);
}

TEST(Ring, SizesAreCheckedAndReshapeStartsAfresh) {
  RingBuffer<SourceRecord> zero(0, 0);
  EXPECT_FALSE(zero.IsValid());
  EXPECT_EQ(zero.NextWriteSlot(), nullptr);
  uint64_t position = 0;
  uint32_t count = 0;
  EXPECT_EQ(zero.RecordsFrom(position, count), nullptr);
  RingBuffer<HistogramRecord> huge(4000000000u, 60000);
  EXPECT_FALSE(huge.IsValid());

  RingBuffer<HistogramRecord> ring(8, 30 * 2);
  EXPECT_EQ(ring.RecordSize() % 8, 0);
  ring.NextWriteSlot();
  EXPECT_TRUE(ring.Reshape(3, 10 * 2));
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.Capacity(), 3u);
  EXPECT_EQ(ring.PayloadSize(), 20);
}

class CountingWorker : public QuilMonThread {
 public:
  ~CountingWorker() override { QuilMonThread::Stop(true); }
  bool Step() override {
    ++steps;
    std::this_thread::yield();
    return true;
  }
  std::atomic<int> steps{0};
};

TEST(Worker, StartStopAndRestart) {
  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped(&clock);
  CountingWorker w;
  w.Stop(true);  // never started: returns at once
  EXPECT_FALSE(w.IsRunning());
  w.Start();
  while (w.steps.load() < 3) std::this_thread::yield();
  w.Start();  // restarts: the old thread is stopped and joined first
  EXPECT_TRUE(w.IsRunning());
  w.Stop(false);  // returns at once; the thread ends after its step
  w.Stop(true);
  EXPECT_FALSE(w.IsRunning());
  int steps = w.steps.load();
  w.SetPaused(true);
  w.Start();
  w.Stop(true);
  EXPECT_EQ(w.steps.load(), steps);  // a paused worker does not step
}

// A worker that counts how many of its threads step at the same time.
class OverlapWorker : public QuilMonThread {
 public:
  ~OverlapWorker() override { Stop(true); }
  bool Step() override {
    int now = ++inside;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {}
    std::this_thread::yield();
    --inside;
    return true;
  }
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
};

TEST(Worker, StartsFromSeveralThreadsLeaveOneThread) {
  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped(&clock);
  OverlapWorker w;
  std::vector<std::thread> callers;
  for (int t = 0; t < 6; ++t)
    callers.emplace_back([&] {
      for (int k = 0; k < 40; ++k) w.Start();
    });
  for (std::thread& t : callers) t.join();
  EXPECT_TRUE(w.IsRunning());
  // Each start may end the previous thread before it stepped: let the last
  // one step before it is stopped.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // only bounds a hang
  while (w.most.load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  w.Stop(true);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.most.load(), 1);  // never two threads of one worker at once
}

}  // namespace

}  // namespace quilex::sorvane
