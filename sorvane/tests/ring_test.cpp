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
