// The server as the Mox benchmarks see it: the parameters of a simulated rig
// and no records (the benchmarks hand the engine their records themselves).
#pragma once

#include <mox/MoxEngine.h>

#include <devserver/Simulation.h>

namespace quilex::mox::bench {

class BenchLink : public ServerLink {
 public:
  // gain: the gain every continuous channel reports
  BenchLink(const quilex::devserver::Simulation& sim, int gain) : gain_(gain) { sim.FillParameters(pars); }
  void InitClient(HWND) override {}
  void CloseClient() override {}
  int IsKlassorRunning() override { return pars.global[9]; }
  int GetTimeStampTick() override { return pars.global[5]; }
  void GetNumNIDAQCards(int* cards) override { *cards = pars.global[22]; }
  int GetNIDAQNumChannels() override { return pars.global[23]; }
  void GetSlowInfo256(int* rates, int* values, int* gains) override {
    for (int i = 0; i < 4; ++i) rates[i] = pars.global[12];
    for (int k = 0; k < 256; ++k) {
      values[k] = pars.slow[k].enabled;
      gains[k] = gain_;
    }
  }
  void GetNIDAQCardSlow4(int* slow) override {
    for (int i = 0; i < 4; ++i) slow[i] = pars.global[24 + i];
  }
  int GetPollingInterval() override { return pars.global[21]; }
  void GetNumUnits(int* units) override {
    for (int c = 0; c < 128; ++c) units[c] = pars.spike[c].numUnits;
  }
  void GetRecords(int* n, LongWaveFormStructure*) override { *n = 0; }
  quilex::server::ServerParameters pars{};

 private:
  int gain_;
};

}  // namespace quilex::mox::bench
