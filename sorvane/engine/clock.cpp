/*
 * Sends time readings and sleeps through one shared atomic pointer, where null selects the steady
 * clock. An installed clock is not owned and must outlive its use.
 */
#include "clock.h"

#include <chrono>
#include <thread>

namespace quilex::sorvane {
namespace {

class RealClock : public Clock {
public:
    double Now() override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RealClock g_realClock;
std::atomic<Clock*> g_pClock{nullptr};

}  // namespace

void VirtualClock::Sleep(uint32_t ms)
{
    // Widened before multiplying: 5,000,000 ms gives 5,000,000,000 microseconds, which would wrap
    // in 32 bits.
    m_llMicros += static_cast<int64_t>(ms) * 1000;
    std::this_thread::yield();
}

Clock& GetClock()
{
    // Pairs with the release store in SetClock, so a newly installed clock is seen fully
    // constructed.
    Clock* p = g_pClock.load(std::memory_order_acquire);
    return p ? *p : g_realClock;
}

void SetClock(Clock* clock) { g_pClock.store(clock, std::memory_order_release); }

}  // namespace quilex::sorvane

void QueryWallClockFrequency() {}

double WallClockSeconds() { return quilex::sorvane::GetClock().Now(); }

void SorvaneSleep(uint32_t ms) { quilex::sorvane::GetClock().Sleep(ms); }
