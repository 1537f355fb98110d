// The development server's simulation behind Mox's server link, in step
// mode: each Step writes one poll of records and sets "QuilexServerEvent";
// the test then waits until the worker has taken that signal.  A fake view
// records what the dialog would show.
#pragma once

#include <mox/MoxEngine.h>

#include <devserver/Simulation.h>
#include <platform/sync.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quilex::mox::testing {

namespace server = quilex::server;
using quilex::devserver::Scenario;
using quilex::devserver::Simulation;

class SimLink : public ServerLink {
 public:
  explicit SimLink(const Scenario& sc) : sim(sc) {
    sim.FillParameters(pars);
    event = CreateEvent(nullptr, FALSE, FALSE, kServerEventName);
  }
  ~SimLink() override { CloseHandle(event); }

  // The parameter-mapping word at a byte offset.
  int32_t& Word(int byteOffset) { return pars.global[byteOffset / 4]; }

  void InitClient(HWND) override {
    ++opens;
    open = true;
  }
  void CloseClient() override {
    ++closes;
    open = false;
  }
  int IsKlassorRunning() override { return open ? Word(36) : 0; }
  int GetTimeStampTick() override { return open ? Word(20) : 0; }
  void GetNumNIDAQCards(int* cards) override {
    if (open) *cards = Word(88);
  }
  int GetNIDAQNumChannels() override { return open && Word(44) ? Word(92) : 0; }
  void GetSlowInfo256(int* rates, int* values, int* gains) override {
    if (!open) return;
    for (int i = 0; i < 4; ++i) rates[i] = Word(96 + 4 * i) ? Word(48) : (Word(20) > 0 ? 1000000 / Word(20) : 0);
    for (int k = 0; k < 256; ++k) {
      values[k] = pars.slow[k].enabled;
      gains[k] = pars.slow[k].preampGain >= 1 ? pars.slow[k].gain * pars.slow[k].preampGain : pars.slow[k].gain;
    }
  }
  void GetNIDAQCardSlow4(int* slow) override {
    if (open && Word(44))
      for (int i = 0; i < 4; ++i) slow[i] = Word(96 + 4 * i);
  }
  int GetPollingInterval() override { return open ? Word(84) : -1; }
  void GetNumUnits(int* units) override {
    if (open)
      for (int c = 0; c < 128; ++c) units[c] = pars.spike[c].numUnits;
  }
  void GetRecords(int* n, LongWaveFormStructure* records) override {
    std::lock_guard<std::mutex> lock(mu);
    const size_t want = size_t(std::max(0, *n));
    const size_t have = pending.size();
    const size_t take = std::min(want, have);
    if (take > 0) std::memcpy(records, pending.data() + (have - take), take * sizeof(LongWaveFormStructure));
    delivered.insert(delivered.end(), pending.end() - long(take), pending.end());
    pending.clear();
    *n = int(take);
  }

  // One poll of the simulation into the ring, then the event.
  void Step() {
    std::vector<uint8_t> bytes;
    const int n = sim.Poll(bytes);
    {
      std::lock_guard<std::mutex> lock(mu);
      for (int i = 0; i < n; ++i) {
        LongWaveFormStructure r;
        std::memcpy(&r, bytes.data() + size_t(i) * sizeof r, sizeof r);
        pending.push_back(r);
      }
    }
    SetEvent(event);
  }
  // A record of the test's own, delivered with the next poll.
  void Inject(int type, uint32_t stamp, int channel, int unit) {
    LongWaveFormStructure r{};
    r.Head.Type = int8_t(type);
    r.Head.TimeStamp = stamp;
    r.Head.Channel = int16_t(channel);
    r.Head.Unit = int16_t(unit);
    std::lock_guard<std::mutex> lock(mu);
    pending.push_back(r);
  }
  // Drops what has not been read (as a drain would).
  void Discard() {
    std::lock_guard<std::mutex> lock(mu);
    pending.clear();
  }
  std::vector<LongWaveFormStructure> Delivered() {
    std::lock_guard<std::mutex> lock(mu);
    return delivered;
  }
  uint32_t NowTicks() const { return uint32_t(sim.NowTicks()); }

  Simulation sim;
  server::ServerParameters pars{};
  HANDLE event = nullptr;
  int opens = 0, closes = 0;
  bool open = false;

 private:
  std::mutex mu;
  std::vector<LongWaveFormStructure> pending, delivered;
};

class FakeView : public MoxView {
 public:
  void ShowMessage(const CString& text) override {
    std::lock_guard<std::mutex> lock(mu);
    messages.emplace_back(text.GetString());
  }
  void PostClose() override { closeRequested = true; }
  void EnableItem(int id, bool enable) override { enabled[id] = enable; }
  void SetItemText(int id, const CString& text) override { texts[id] = text.GetString(); }
  CString GetItemText(int id) override { return CString(texts[id].c_str()); }
  void CheckItem(int id, bool check) override { checked[id] = check; }
  void RequestGridRepaint() override { ++repaints; }
  void SignalDone() override {
    std::lock_guard<std::mutex> lock(mu);
    ++signals;
    cv.notify_all();
  }
  void WorkerEnded() override {
    std::lock_guard<std::mutex> lock(mu);
    workerEnded = true;
    cv.notify_all();
  }
  // Waits (in real time) until the worker has taken `n` signals in all.
  bool WaitSignals(int n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return signals >= n; });
  }
  bool WaitWorkerEnded() {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return workerEnded; });
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mu);
    return messages;
  }
  int Signals() {
    std::lock_guard<std::mutex> lock(mu);
    return signals;
  }

  std::map<int, bool> enabled, checked;
  std::map<int, std::string> texts;
  std::atomic<int> repaints{0};
  std::atomic<bool> closeRequested{false};

 private:
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> messages;
  int signals = 0;
  bool workerEnded = false;
};

// A quiet scenario: no spikes (the rate covers only events and blocks), one
// trial every 500 ms whose trigger on event channel 1 evokes the known
// response on every continuous channel; polls of 20 ms, so that every signal
// is processed at the fastest refresh.
inline Scenario EvokedScenario() {
  Scenario sc;
  sc.seed = 7;
  sc.spikeChannels = 1;
  sc.unitsPerChannel = 1;
  sc.recordSize = 256;
  sc.slowChannels = 2;
  sc.slowFrequency = 1000;
  sc.pollMs = 20;
  sc.trialMs = 500;
  sc.stimulusMs = 100;
  sc.rate = 20;  // 4 events and 16.7 blocks per second: no spikes
  return sc;
}

class MoxTest : public quilex::testing::SessionTest {
 protected:
  void Make(const Scenario& sc) {
    link = std::make_unique<SimLink>(sc);
    view = std::make_unique<FakeView>();
    engine = std::make_unique<MoxEngine>(*link, *view);
    engine->InitSettings();
    ASSERT_TRUE(engine->OpenServerEvent());
  }
  void TearDown() override {
    engine.reset();
    view.reset();
    link.reset();
    quilex::testing::SessionTest::TearDown();
  }
  // Steps the server `polls` times, each time waiting until the worker took the signal.
  void Run(int polls) {
    for (int i = 0; i < polls; ++i) {
      const int before = view->Signals();
      link->Step();
      ASSERT_TRUE(view->WaitSignals(before + 1));
    }
  }
  std::unique_ptr<SimLink> link;
  std::unique_ptr<FakeView> view;
  std::unique_ptr<MoxEngine> engine;
};

}  // namespace quilex::mox::testing
