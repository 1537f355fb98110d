// The simulated rig behind the development server: sorted units tuned to
// strobed stimulus codes, trials of strobe word then trigger, Poisson
// background, and (in long-wave mode) continuous channels that carry a known
// waveform per unit plus responses evoked by triggers, over seeded noise.
// Pure and deterministic: the same scenario and seed give the same records.
#pragma once

#include <quilclient/ServerLayout.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace quilex::devserver {

inline constexpr int kMaxTrialMs = 86400000;  // a day

struct Scenario {
  uint64_t seed = 1;
  int spikeChannels = 16;    // 1..128
  int unitsPerChannel = 2;   // 1..4
  int rate = 2000;           // records per second, all kinds together
  int recordSize = 128;      // 16, 128 or 256 (256: long-wave mode with continuous blocks)
  int capacity = 65536;      // ring slots
  int tick = 25;             // time-stamp tick in microseconds: 25, 40 or 50
  int pollMs = 10;           // simulated time per poll
  int version = 120;         // data header version
  int slowChannels = 16;     // continuous channels (long-wave mode)
  int slowFrequency = 1000;  // Hz
  int directions = 8;        // stimulus codes 0 .. directions - 1
  int trialMs = 1000;        // strobe word at the start of each trial (--trial-ms)
  int triggerDelayMs = 10;   // trigger event after the strobe word (--trigger-delay-ms)
  int stimulusMs = 500;      // tuned firing from the trigger on, for this long (--stimulus-ms);
                             // it ends by the start of the next trial
  bool gateEvents = false;   // gate-on at the trigger, gate-off when the stimulus ends
  uint64_t startTicks = 0;   // the clock's first value (stamps past 2^32 without a long run)

  bool longWave() const { return recordSize == server::kLongWaveRecordSize; }
  int64_t ticksPerSecond() const { return 1000000 / tick; }
  // Why the scenario cannot run, or "" when it can.
  std::string Check() const;
};

inline constexpr int kTriggerEventChannel = 1;
inline constexpr int kGateOnEventChannel = 3;
inline constexpr int kGateOffEventChannel = 4;
inline constexpr int kContinuousTemplateLength = 32;  // samples at the slow frequency
inline constexpr int kBlockSamples = server::kMaxContinuousSamples;

class Simulation {
 public:
  explicit Simulation(const Scenario& scenario);

  const Scenario& scenario() const { return m_sc; }

  // Appends the records of the next poll (pollMs of simulated time) to `out`,
  // each recordSize bytes; returns how many.  Spikes and events come in the
  // poll whose time covers their stamp, in stamp order across polls (an
  // event due after the poll, such as a gate-off, waits for its own poll).
  // Continuous blocks, stamped at their first sample, follow once every
  // sample and response they carry is known, so they trail the spikes and
  // events of their own time span.
  int Poll(std::vector<uint8_t>& out);

  uint64_t NowTicks() const { return m_now; }
  int64_t polls() const { return m_polls; }

  // The model, for tests and for the parameter mapping.
  int PreferredCode(int channel, int unit) const;  // channel 1-based, unit 1-based
  double BaseRateHz() const { return m_baseRate; }
  double RateHz(int channel, int unit, int code, bool stimulusOn) const;
  // The waveform a spike of (channel, unit) adds to the continuous channels
  // that watch its channel, from the first slow sample at or after the spike.
  const std::vector<int16_t>& ContinuousTemplate(int channel, int unit) const;
  // The response a trigger evokes on every continuous channel, from the first
  // slow sample at or after the trigger.
  const std::vector<int16_t>& EvokedResponse() const { return m_evoked; }
  // The spike channel whose units a continuous channel carries.
  int WatchedSpikeChannel(int slow) const { return slow % m_sc.spikeChannels + 1; }
  // Codes strobed so far, in order (one per trial since the start).
  const std::vector<int>& StrobedCodes() const { return m_codes; }
  // Amplitude of the noise on continuous channels (uniform in +-noise).
  int NoiseAmplitude() const { return 20; }

  // Fills the parameter mapping the clients read.
  void FillParameters(server::ServerParameters& p) const;

 private:
  struct Candidate {
    uint64_t stamp;
    int order;  // also the record's place in m_staging
  };
  struct DueEvent {  // an event made when its trial starts, written in its own poll
    uint64_t stamp;
    uint64_t sequence;  // order of making: breaks ties between equal stamps
    int channel;
    int unit;
  };
  double Uniform();  // [0, 1)
  void Emit(std::vector<Candidate>& poll, uint64_t stamp, int type, int channel, int unit, const int16_t* samples,
            int nSamples);
  void AddTemplate(int slow, uint64_t stamp, const std::vector<int16_t>& shape);
  void EmitBlocks(std::vector<Candidate>& poll, uint64_t horizonTicks);
  bool StimulusOn(uint64_t t, int& code) const;

  Scenario m_sc;
  std::mt19937_64 m_rng;
  uint64_t m_now = 0;
  int64_t m_polls = 0;
  double m_baseRate = 0;     // Hz per unit outside the stimulus
  double m_maxFactor = 3.0;  // largest tuning factor
  int m_units = 0;
  std::vector<int> m_preferred;                       // per unit
  std::vector<std::vector<int16_t>> m_spikeShapes;    // per unit, samples of a spike record
  std::vector<std::vector<int16_t>> m_contTemplates;  // per unit, on continuous channels
  std::vector<int16_t> m_evoked;
  std::vector<int> m_codes;           // one per trial started
  std::vector<DueEvent> m_dueEvents;  // not yet written
  uint64_t m_eventSequence = 0;
  int64_t m_trialsStarted = 0;  // trial number of the next trial to start
  int64_t m_firstTrial = 0;
  double m_nextCandidate = 0;  // in ticks, absolute
  // continuous channels: pending sums from sample index m_contBase on
  std::vector<std::deque<float>> m_pending;
  std::vector<uint8_t> m_staging;  // this poll's records, in the order they were made
  int64_t m_contBase = 0;
};

}  // namespace quilex::devserver
