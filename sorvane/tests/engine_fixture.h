// A data road on virtual time, with the hints and messages it produced.
#pragma once

#include "qzd_writer.h"

#include <sorvane/calculator.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace quilex::sorvane {

class RoadTest : public ::testing::Test {
 protected:
  RoadTest() : m_scopedClock(&m_clock) {
    m_engine.m_bInlineHelpers = true;
    m_engine.SetDocument(&m_doc);
    m_engine.SetHintSink([this](int hint) {
      std::lock_guard<std::mutex> lock(m_cs);
      m_hints.push_back(hint);
    });
    m_engine.SetMessageSink([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(m_cs);
      m_messages.push_back(text);
    });
  }
  ~RoadTest() override { m_engine.DocumentGoing(&m_doc); }

  int HintCount(int hint) {
    std::lock_guard<std::mutex> lock(m_cs);
    return static_cast<int>(std::count(m_hints.begin(), m_hints.end(), hint));
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_messages;
  }

  // The replay file that connecting chooses.
  void ChooseReplayFile(const std::string& path) {
    m_engine.m_fnChooseReplayFile = [path](std::string& chosen) {
      chosen = path;
      return true;
    };
  }

  // Opens a replay of the file without threads; the test steps the workers.
  bool OpenReplay(const std::string& path) {
    ChooseReplayFile(path);
    return m_engine.OpenDataRoad(1);
  }

  // Writes one source record as the data source would.
  void Feed(int type, int channel, int unit, int64_t stamp) {
    RingBuffer<SourceRecord>* ring = m_engine.m_pSourceRing;
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    SourceRecord* r = ring->NextWriteSlot();
    r->channel = static_cast<int16_t>(channel);
    r->type = static_cast<int8_t>(type);
    r->stampHigh = static_cast<uint8_t>(stamp >> 32);
    r->stampLow = static_cast<uint32_t>(stamp);
    r->unit = static_cast<int16_t>(unit);
  }

  // Builds the rings for records fed by the test (no data source).
  void BuildRings(double ticksPerSecond = 40000.0) {
    m_engine.m_dTicksPerSecond.store(ticksPerSecond);
    m_engine.m_pSourceRing = new RingBuffer<SourceRecord>(m_doc.m_uiSourceBufferSize, 0);
    m_engine.m_pHistoRing = new RingBuffer<HistogramRecord>(m_doc.m_uiHistoBufferSize, m_doc.m_NHistoBins * 2);
    m_engine.m_pResponseRing = new RingBuffer<ResponseRecord>(m_doc.m_uiResponseBufferSize, 24 * m_doc.GetUnitCount());
  }

  quilex::sorvane::VirtualClock m_clock;
  quilex::sorvane::ScopedClock m_scopedClock;
  SorvaneEngine m_engine;
  SorvaneDocCore m_doc;
  std::mutex m_cs;
  std::vector<int> m_hints;
  std::vector<std::string> m_messages;
};

}  // namespace quilex::sorvane
