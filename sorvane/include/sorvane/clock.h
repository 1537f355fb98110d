// Wall clock and sleeping of Sorvane's data road.
//
// Every worker step ends with a short sleep and the replay paces itself on the
// wall clock.  Both go through one replaceable clock so that tests run the
// data road on virtual time: a virtual clock's Sleep advances its own time and
// returns at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace quilex::sorvane {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;  // seconds
  virtual void Sleep(uint32_t ms) = 0;
};

// Virtual time, starting at the given second; Sleep advances it.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 1000.0) : m_llMicros(static_cast<int64_t>(start * 1e6)) {}
  double Now() override { return static_cast<double>(m_llMicros.load()) * 1e-6; }
  void Sleep(uint32_t ms) override;
  void Advance(double seconds) { m_llMicros += static_cast<int64_t>(seconds * 1e6); }

 private:
  std::atomic<int64_t> m_llMicros;
};

// The clock in use: the layer's clock (see <platform/clock.h>) unless a test
// installed another.
Clock& GetClock();
void SetClock(Clock* clock);  // nullptr restores the real clock

// Installs a clock for the lifetime of the object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock* clock) { SetClock(clock); }
  ~ScopedClock() { SetClock(nullptr); }
};

// The high-resolution counter in seconds.
void QueryWallClockFrequency();
double WallClockSeconds();
// Sleep of the data road (through the clock above).
void SorvaneSleep(uint32_t ms);

}  // namespace quilex::sorvane
