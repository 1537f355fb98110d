#include <sorvane/clock.h>

#include <platform/clock.h>

#include <thread>

namespace quilex::sorvane {
namespace {

// The layer's clock: real time, or the layer's virtual clock when a test
// installed it.
class LayerClock : public Clock {
 public:
  double Now() override { return static_cast<double>(quilex::MonotonicNs()) * 1e-9; }
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
};

LayerClock g_layerClock;
std::atomic<Clock*> g_pClock{nullptr};

}  // namespace

void VirtualClock::Sleep(uint32_t ms) {
  m_llMicros += static_cast<int64_t>(ms) * 1000;
  std::this_thread::yield();
}

Clock& GetClock() {
  Clock* p = g_pClock.load(std::memory_order_acquire);
  return p ? *p : g_layerClock;
}

void SetClock(Clock* clock) { g_pClock.store(clock, std::memory_order_release); }

void QueryWallClockFrequency() {}

double WallClockSeconds() { return GetClock().Now(); }

void SorvaneSleep(uint32_t ms) { GetClock().Sleep(ms); }

}  // namespace quilex::sorvane
