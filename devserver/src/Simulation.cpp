/*
 * Generates the record stream of a scenario: trial events, spikes tuned to the trial's direction
 * code, and continuous blocks that carry traces of both. Each Poll covers the half-open span from
 * m_now to the next poll time. It queues trial events, draws spikes, adds their shapes to the
 * pending slow samples, cuts finished blocks and copies the records out by time stamp. All chance
 * comes from one seeded generator, so adding, removing or reordering a draw changes everything
 * after it.
 */
#include <devserver/Simulation.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quilex::devserver {

using namespace server;

// Returns the first broken rule, or an empty string. The order matters: tick is checked before it
// divides, and the trial length before the delays are compared with it. Simulation repeats none of
// these checks and divides by several of the values.
std::string Scenario::Check() const {
  if (spikeChannels < 1 || spikeChannels > kSpikeChannels) return "spike channels must be 1 to 128";
  if (unitsPerChannel < 1 || unitsPerChannel > 4) return "units must be 1 to 4";
  if (rate < 0 || rate > 10000000) return "rate must be 0 to 10000000 records per second";
  if (recordSize != 16 && recordSize != 128 && recordSize != 256) return "record size must be 16, 128 or 256";
  // Multiplied in 64 bits, since the product can exceed an int. With 128-byte records at most
  // 16777184 slots pass.
  if (capacity < 2 || int64_t(capacity) * recordSize > (int64_t(1) << 31) - 4096)
    return "capacity must be at least 2 and the ring below 2 GB";
  if (tick != 25 && tick != 40 && tick != 50) return "tick must be 25, 40 or 50";
  if (pollMs < 1 || pollMs > 1000) return "poll interval must be 1 to 1000 ms";
  if (slowChannels < 0 || slowChannels > kSlowChannels) return "slow channels must be 0 to 256";
  // At most one sample per tick: a tick of 25 us allows up to 40000 Hz.
  if (slowFrequency < 1 || slowFrequency > 1000000 / tick) return "slow frequency out of range";
  // The code travels in the 16-bit unit field of the strobe record, which sets the upper limit.
  if (directions < 1 || directions > 32767) return "directions must be 1 to 32767";
  if (trialMs < 1 || trialMs > kMaxTrialMs)
    return "trial length (--trial-ms) must be 1 to " + std::to_string(kMaxTrialMs) + " ms";
  if (triggerDelayMs < 0 || triggerDelayMs >= trialMs)
    return "trigger delay (--trigger-delay-ms " + std::to_string(triggerDelayMs) +
           ") must be 0 or more and shorter than the trial (--trial-ms " + std::to_string(trialMs) + ")";
  // Ending exactly with the trial is allowed: a delay of 500 and a stimulus of 500 fit a trial of
  // 1000 ms. The gate-off event then has the same stamp as the next strobe word.
  if (stimulusMs < 0 || int64_t(triggerDelayMs) + stimulusMs > trialMs)
    return "stimulus time (--stimulus-ms " + std::to_string(stimulusMs) +
           ") must be 0 or more and end by the next trial: trigger delay + stimulus at most " +
           std::to_string(trialMs) + " ms";
  return "";
}

// Works out the fixed tables and the base rate, then sets the clocks to the start time. The
// scenario must have passed Check.
Simulation::Simulation(const Scenario& scenario) : m_sc(scenario), m_rng(scenario.seed) {
  m_units = m_sc.spikeChannels * m_sc.unitsPerChannel;
  // Each unit gets a random preferred code, stored by channel, then unit.
  for (int u = 0; u < m_units; ++u) m_preferred.push_back(int(m_rng() % uint64_t(m_sc.directions)));

  // Records per second that are not spikes: two events per trial, and the
  // continuous blocks.
  const double events = (m_sc.gateEvents ? 4.0 : 2.0) * 1000.0 / m_sc.trialMs;
  // Each slow channel makes one record per kBlockSamples samples.
  const double blocks = m_sc.longWave() ? double(m_sc.slowChannels) * m_sc.slowFrequency / kBlockSamples : 0;
  // If events and blocks alone reach the requested rate, this is 0 and no spikes are made; the
  // real rate is then above the request.
  const double spikes = std::max(0.0, m_sc.rate - events - blocks);
  // Mean factor over time: 1 outside the stimulus; 0.2 + 1.4 on average over
  // the codes during it.
  const double on = std::min(1.0, double(m_sc.stimulusMs) / m_sc.trialMs);
  // A stimulus of 500 ms in a 1000 ms trial gives 0.5 + 0.5 * 1.6 = 1.3.
  const double meanFactor = (1 - on) + on * 1.6;
  // Scaled so that the mean over time meets the spike share: 1300 spikes/s over 100 units with a
  // mean factor of 1.3 give 10 Hz per unit.
  m_baseRate = spikes / (m_units * meanFactor);

  // Comes to 0 when the record has no room behind its head; spikes then carry no waveform.
  const int spikeSamples = std::max(0, (std::min(m_sc.recordSize, 256) - kRecordHeadSize) / 2);
  for (int u = 0; u < m_units; ++u) {
    // Units count from 1. With 4 units per channel, index 5 is unit 2 of channel 2.
    const int unit = u % m_sc.unitsPerChannel + 1;
    std::vector<int16_t> shape(static_cast<size_t>(spikeSamples));
    for (int i = 0; i < spikeSamples; ++i) {
      const double x = double(i) / std::max(1, spikeSamples - 1);
      // A sharp trough at a quarter of the length and a smaller, wider hump behind it. Both grow
      // with the unit number, which makes the units of a channel separable.
      shape[size_t(i)] = int16_t(-400 * unit * std::exp(-std::pow((x - 0.25) / 0.06, 2)) +
                                 150 * unit * std::exp(-std::pow((x - 0.45) / 0.12, 2)));
    }
    m_spikeShapes.push_back(std::move(shape));
    // The trace a spike leaves on a slow channel. Odd units point up and even ones down, with a
    // size that grows with the unit number.
    std::vector<int16_t> tpl(kContinuousTemplateLength);
    for (int i = 0; i < kContinuousTemplateLength; ++i)
      tpl[size_t(i)] = int16_t(std::lround((60.0 + 30.0 * unit) * std::sin(M_PI * i / kContinuousTemplateLength) *
                                           (unit % 2 ? 1 : -1) * std::exp(-i / 16.0)));
    m_contTemplates.push_back(std::move(tpl));
  }
  const int evokedLength = std::max(1, m_sc.slowFrequency / 5);  // 200 ms
  m_evoked.resize(size_t(evokedLength));
  for (int i = 0; i < evokedLength; ++i) {
    const double t = double(i) / m_sc.slowFrequency;
    // A 10 Hz wave that fades with a time constant of 50 ms, added at every trigger.
    m_evoked[size_t(i)] = int16_t(std::lround(300.0 * std::sin(2 * M_PI * 10 * t) * std::exp(-t / 0.05)));
  }
  // One queue of unsent samples per slow channel, or none at all. With none, the loops over it and
  // EmitBlocks do nothing.
  m_pending.resize(size_t(m_sc.longWave() ? m_sc.slowChannels : 0));
  m_now = m_sc.startTicks;
  const uint64_t trialTicks = uint64_t(m_sc.trialMs) * uint64_t(m_sc.ticksPerSecond()) / 1000;
  // Rounded up, so the first trial is one that starts at or after the start time. At 40000 ticks/s
  // with 1000 ms trials, a start at tick 50000 makes trial 2, at tick 80000, the first.
  m_firstTrial = m_trialsStarted = int64_t((m_now + trialTicks - 1) / trialTicks);
  // The absolute number of the sample at the front of every pending queue.
  m_contBase = int64_t(m_now * uint64_t(m_sc.slowFrequency) / uint64_t(m_sc.ticksPerSecond()));
  m_nextCandidate = 0;
}

// For a 64-bit draw this keeps 53 bits, as many as a double holds exactly. The result is at least
// 0 and below 1, so log(1 - Uniform()) is always finite.
double Simulation::Uniform() { return double(m_rng() >> 11) * (1.0 / 9007199254740992.0); }

int Simulation::PreferredCode(int channel, int unit) const {
  return m_preferred[size_t((channel - 1) * m_sc.unitsPerChannel + unit - 1)];
}

// Cosine tuning during the stimulus: 3 times the base rate at the preferred code, 0.2 times
// opposite to it. With 8 directions, a code two steps away gives 1.6 times. m_maxFactor must not
// be below the peak, or Poll could not reach it by thinning.
double Simulation::RateHz(int channel, int unit, int code, bool stimulusOn) const {
  if (!stimulusOn) return m_baseRate;
  const double d = 2 * M_PI * double(code - PreferredCode(channel, unit)) / m_sc.directions;
  return m_baseRate * (0.2 + 2.8 * (1 + std::cos(d)) / 2);
}

const std::vector<int16_t>& Simulation::ContinuousTemplate(int channel, int unit) const {
  return m_contTemplates[size_t((channel - 1) * m_sc.unitsPerChannel + unit - 1)];
}

// Tells whether t lies in a stimulus and gives that trial's code. Trials before the first one, or
// not yet started by Poll, have no code and count as off.
bool Simulation::StimulusOn(uint64_t t, int& code) const {
  const uint64_t tps = uint64_t(m_sc.ticksPerSecond());
  const uint64_t trialTicks = uint64_t(m_sc.trialMs) * tps / 1000;
  const uint64_t trial = t / trialTicks;
  if (int64_t(trial) < m_firstTrial || trial - uint64_t(m_firstTrial) >= m_codes.size()) return false;
  const uint64_t trigger = trial * trialTicks + uint64_t(m_sc.triggerDelayMs) * tps / 1000;
  // The end is exclusive. At 40000 ticks/s, with 1000 ms trials, a delay of 200 and a stimulus of
  // 500, trial 3 is on from tick 128000 to 147999.
  const uint64_t end = trigger + uint64_t(m_sc.stimulusMs) * tps / 1000;
  code = m_codes[trial - uint64_t(m_firstTrial)];
  return t >= trigger && t < end;
}

// Builds one record in the staging buffer and notes its stamp and position for the sort. Samples
// that do not fit the record are cut off.
void Simulation::Emit(std::vector<Candidate>& poll, uint64_t stamp, int type, int channel, int unit,
                      const int16_t* samples, int nSamples) {
  const size_t at = m_staging.size();
  // Zero-filled, so the bytes not set below read as 0.
  m_staging.resize(at + size_t(m_sc.recordSize), 0);
  uint8_t* r = m_staging.data() + at;
  r[0] = uint8_t(type);
  // The stamp has 40 bits: the top 8 go here, the low 32 into bytes 4 to 7. A stamp of 2^32 + 5 is
  // stored as 1 and 5.
  r[3] = uint8_t(stamp >> 32);
  const uint32_t low = uint32_t(stamp);
  const int16_t ch = int16_t(channel), un = int16_t(unit);
  std::memcpy(r + 4, &low, 4);
  std::memcpy(r + 8, &ch, 2);
  std::memcpy(r + 10, &un, 2);
  const int room = (m_sc.recordSize - kRecordHeadSize) / 2;
  const int n = std::min(nSamples, room);
  if (type == kRecordTypeContinuous) r[15] = uint8_t(n);
  if (n > 0) std::memcpy(r + kRecordHeadSize, samples, size_t(n) * 2);
  // `order` is also the record's index in m_staging. That holds because both start empty in each
  // poll and grow only here.
  poll.push_back({stamp, int(poll.size())});
}

// Adds a shape to one slow channel from the given time on; overlapping shapes sum up. At 1000 Hz
// and 40000 ticks/s, a stamp of 81 starts at sample 3, tick 120.
void Simulation::AddTemplate(int slow, uint64_t stamp, const std::vector<int16_t>& shape) {
  const int64_t tps = m_sc.ticksPerSecond();
  // first sample at or after the stamp
  const int64_t j0 = (int64_t(stamp) * m_sc.slowFrequency + tps - 1) / tps;
  auto& q = m_pending[size_t(slow)];
  for (size_t k = 0; k < shape.size(); ++k) {
    const int64_t idx = j0 + int64_t(k) - m_contBase;
    // This sample has already left in a block.
    if (idx < 0) continue;
    if (size_t(idx) >= q.size()) q.resize(size_t(idx) + 1, 0.0f);
    q[size_t(idx)] += shape[k];
  }
}

// Cuts whole blocks off the front of the queues; a remainder waits for a later poll. A block bears
// the time of its first sample, so its stamp can lie before the span of the poll that sends it.
void Simulation::EmitBlocks(std::vector<Candidate>& poll, uint64_t horizonTicks) {
  if (m_pending.empty()) return;
  const int64_t tps = m_sc.ticksPerSecond();
  // Every later spike or trigger adds from its own time on, so the samples
  // before the horizon are complete.
  const int64_t complete = int64_t(horizonTicks) * m_sc.slowFrequency / tps;
  int16_t samples[kBlockSamples];
  while (m_contBase + kBlockSamples <= complete) {
    const uint64_t stamp = uint64_t(m_contBase * tps / m_sc.slowFrequency);
    for (int s = 0; s < m_sc.slowChannels; ++s) {
      auto& q = m_pending[size_t(s)];
      for (int i = 0; i < kBlockSamples; ++i) {
        // The queue reaches only as far as the last added shape; beyond it the signal is noise
        // alone.
        const float v = size_t(i) < q.size() ? q[size_t(i)] : 0.0f;
        const double noise = (Uniform() * 2 - 1) * NoiseAmplitude();
        // Summed shapes can exceed 16 bits; clamping keeps them from wrapping to the other sign.
        samples[i] = int16_t(std::clamp<long>(std::lround(v + noise), -32768, 32767));
      }
      q.erase(q.begin(), q.begin() + std::min<size_t>(q.size(), kBlockSamples));
      // Slow channels count from 0 in the records, spike channels from 1.
      Emit(poll, stamp, kRecordTypeContinuous, s, 0, samples, kBlockSamples);
    }
    // Moved on once all channels have given up the same number of samples, which keeps every queue
    // aligned with it.
    m_contBase += kBlockSamples;
  }
}

// Appends to `out` without clearing it, which Server::Poll relies on for held-over records, and
// returns the number of records added.
int Simulation::Poll(std::vector<uint8_t>& out) {
  const uint64_t tps = uint64_t(m_sc.ticksPerSecond());
  const uint64_t start = m_now;
  const uint64_t end = start + uint64_t(m_sc.pollMs) * tps / 1000;
  const uint64_t trialTicks = uint64_t(m_sc.trialMs) * tps / 1000;
  std::vector<Candidate> poll;
  m_staging.clear();

  // Trials that start in this poll: strobe word, then the trigger (and the
  // gate events).  Each event waits for the poll that covers its stamp.
  auto due = [&](uint64_t stamp, int channel, int unit) {
    m_dueEvents.push_back({stamp, m_eventSequence++, channel, unit});
  };
  while (uint64_t(m_trialsStarted) * trialTicks < end) {
    const uint64_t t0 = uint64_t(m_trialsStarted) * trialTicks;
    const int code = int(m_rng() % uint64_t(m_sc.directions));
    // Stored before spikes are drawn, because StimulusOn looks the code up by trial number.
    m_codes.push_back(code);
    ++m_trialsStarted;
    due(t0, kStrobeChannel, code);
    const uint64_t trigger = t0 + uint64_t(m_sc.triggerDelayMs) * tps / 1000;
    due(trigger, kTriggerEventChannel, 0);
    if (m_sc.gateEvents) {
      due(trigger, kGateOnEventChannel, 0);
      due(trigger + uint64_t(m_sc.stimulusMs) * tps / 1000, kGateOffEventChannel, 0);
    }
    // The trigger may lie beyond this poll; the queue grows ahead to take the shape.
    for (int s = 0; s < int(m_pending.size()); ++s) AddTemplate(s, trigger, m_evoked);
  }
  // Events first among records of equal stamp; equal stamps in the order made
  // (a trial's gate-off before the next trial's strobe word).
  std::sort(m_dueEvents.begin(), m_dueEvents.end(), [](const DueEvent& a, const DueEvent& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.sequence < b.sequence;
  });
  size_t written = 0;
  while (written < m_dueEvents.size() && m_dueEvents[written].stamp < end) {
    const DueEvent& e = m_dueEvents[written++];
    Emit(poll, e.stamp, kRecordTypeEvent, e.channel, e.unit, nullptr, 0);
  }
  m_dueEvents.erase(m_dueEvents.begin(), m_dueEvents.begin() + std::ptrdiff_t(written));

  // Spikes: candidates at the highest rate of any unit, thinned to each
  // unit's rate at that moment.
  const double maxRate = m_baseRate * m_maxFactor * m_units;  // per second, all units
  // Without spikes to make, the mean gap would be a division by zero.
  if (maxRate > 0) {
    const double meanGap = double(tps) / maxRate;
    // Draws the first candidate after the start. Later polls find it at or past their start, so
    // gaps run on across poll borders.
    if (m_nextCandidate < double(start)) m_nextCandidate = double(start) - meanGap * std::log(1 - Uniform());
    while (m_nextCandidate < double(end)) {
      const uint64_t t = uint64_t(m_nextCandidate);
      const int u = int(m_rng() % uint64_t(m_units));
      const int channel = u / m_sc.unitsPerChannel + 1, unit = u % m_sc.unitsPerChannel + 1;
      int code = 0;
      const bool on = StimulusOn(t, code);
      // Keeps a candidate with probability rate / (base rate * m_maxFactor), which leaves each
      // unit with its own current rate.
      if (Uniform() * m_baseRate * m_maxFactor < RateHz(channel, unit, code, on)) {
        const auto& shape = m_spikeShapes[size_t(u)];
        Emit(poll, t, kRecordTypeSpike, channel, unit, shape.data(), int(shape.size()));
        for (int s = 0; s < int(m_pending.size()); ++s)
          if (WatchedSpikeChannel(s) == channel) AddTemplate(s, t, m_contTemplates[size_t(u)]);
      }
      // The logarithm is zero or negative, so subtracting moves the time forward by an
      // exponentially distributed gap.
      m_nextCandidate -= meanGap * std::log(1 - Uniform());
    }
  }

  m_now = end;
  // Must come after this poll's spikes and triggers have added their shapes, or blocks would leave
  // without them.
  EmitBlocks(poll, end);
  std::stable_sort(poll.begin(), poll.end(), [](const Candidate& a, const Candidate& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.order < b.order;
  });
  const size_t rs = size_t(m_sc.recordSize);
  size_t at = out.size();
  out.resize(at + poll.size() * rs);
  for (const Candidate& c : poll) {
    std::memcpy(out.data() + at, m_staging.data() + size_t(c.order) * rs, rs);
    at += rs;
  }
  ++m_polls;
  return int(poll.size());
}

// Describes the scenario to clients. Everything not set here reads as 0.
void Simulation::FillParameters(ServerParameters& p) const {
  std::memset(&p, 0, sizeof p);
  int32_t* w = p.global;
  w[kWordSpikeChannels] = m_sc.spikeChannels;
  w[kWordHardwareSpikeChannels] = m_sc.spikeChannels;
  w[kWordTimeStampTick] = m_sc.tick;
  w[kWordPointsPerWave] = std::max(0, (std::min(m_sc.recordSize, 128) - kRecordHeadSize) / 2);
  w[kWordKlassorRunning] = 1;
  w[kWordNIDAQEnabled] = m_sc.slowChannels > 0 ? 1 : 0;
  w[kWordSlowFrequency] = m_sc.slowFrequency;
  w[kWordDSPProgramLoaded] = 1;
  w[kWordActiveChannel] = 1;
  w[kWordOutBoard1] = 3;
  w[kWordOutBoard2] = 2;
  w[kWordOutBoard3] = m_sc.spikeChannels > 64 ? 3 : 0;
  w[kWordOutBoard4] = m_sc.spikeChannels > 64 ? 2 : 0;
  w[kWordSWHStatus] = 0;
  w[kWordPollingInterval] = m_sc.pollMs;
  w[kWordNIDAQCards] = 1;
  w[kWordNIDAQChannels] = m_sc.slowChannels;
  w[kWordCardSlow0] = 1;
  w[kWordTIMClockFreq] = 40000;
  w[kWordNIDAQBandwidth] = 1250000;
  w[kWordNIDAQBitsPerSample] = 16;
  for (int c = 0; c < kSpikeChannels; ++c) {
    SpikeChannelParameters& s = p.spike[c];
    snprintf(s.name, sizeof s.name, "SPK%03d", c + 1);
    s.sig = c + 1;
    s.gain = 5000;
    s.filter = 1;
    s.threshold = -400;
    s.sortMethod = 1;
    // All channels get a name and settings, but those not simulated have no units.
    s.numUnits = c < m_sc.spikeChannels ? m_sc.unitsPerChannel : 0;
    s.pointsForSorting = w[kWordPointsPerWave];
  }
  snprintf(p.event[kTriggerEventChannel - 1].name, sizeof p.event[0].name, "Trigger");
  // The gate and strobe names are written after this loop, so they replace a general name on the
  // same channel.
  for (int e = 2; e <= 16; ++e) snprintf(p.event[e - 1].name, sizeof p.event[0].name, "EVT%02d", e);
  if (m_sc.gateEvents) {
    snprintf(p.event[kGateOnEventChannel - 1].name, sizeof p.event[0].name, "Gate on");
    snprintf(p.event[kGateOffEventChannel - 1].name, sizeof p.event[0].name, "Gate off");
  }
  snprintf(p.event[kStrobeChannel - 1].name, sizeof p.event[0].name, "Strobe");
  for (int s = 0; s < kSlowChannels; ++s) {
    SlowChannelParameters& r = p.slow[s];
    // Names count from 1 while records count from 0: AD01 belongs to channel 0.
    snprintf(r.name, sizeof r.name, "AD%02d", s + 1);
    r.gain = 1;
    r.enabled = s < m_sc.slowChannels ? 1 : 0;
    r.preampGain = 1000;
  }
}

}  // namespace quilex::devserver
