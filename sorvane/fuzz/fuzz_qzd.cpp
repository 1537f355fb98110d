// Recorded data files (*.qzd): any bytes are refused or replayed to their
// good end through the data source and the histogram builder.
#include <platform/tempdir.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace quilex::sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = quilex::TempDirectory() + "/fuzz_sorvane_qzd_" + std::to_string(::getpid()) + ".qzd";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static quilex::sorvane::VirtualClock clock;
  static quilex::sorvane::ScopedClock scoped(&clock);
  static SorvaneEngine* engine = [] {
    auto* e = new SorvaneEngine;  // one engine for the whole run, as in the program
    e->m_bInlineHelpers = true;
    e->SetMessageSink([](const std::string&) {});
    e->m_fnChooseReplayFile = [](std::string& chosen) {
      chosen = path;
      return true;
    };
    return e;
  }();
  SorvaneDocCore doc;
  doc.m_uiSourceBufferSize = 512;
  doc.m_uiHistoBufferSize = 512;
  doc.m_uiResponseBufferSize = 64;
  doc.m_bAutoAddEvents = true;
  doc.AddEvent(new EventDef(1, 1, 0));
  engine->SetDocument(&doc);
  if (engine->OpenDataRoad(1)) {
    engine->m_pDataSource->SetPlaybackRate(1e9);
    engine->m_pDataSource->SetLoop(size % 2 == 0);
    for (int k = 0; k < 8; ++k) {
      engine->m_pDataSource->Step();
      engine->m_pHistoizer->ProcessAvailable();
    }
    engine->m_pDataSource->Stop(true);
  }
  engine->DocumentGoing(&doc);
  return 0;
}
