// KMB2 utility: software cost per link command over the simulated driver
// (every memory word of a device test is one command and one reply), the
// reply matcher, and appending report lines.
#include <benchmark/benchmark.h>

#include <platform/clock.h>
#include <platform/process.h>

#include <kmb2utility/daqcommandport.h>
#include <kmb2utility/memtest.h>
#include "nisim.h"
#include <kmb2utility/reportlog.h>

namespace {

// Shared set-up for the link benchmarks, built before the timed loop so its cost is not measured.
// Members are destroyed in reverse order, so the tester goes before the port and log it was given
// pointers to.
struct Rig {
  Rig() {
    quilex::nisim::Sim::Instance().Reset();
    quilex::SetModulePath("nidaq32.dll", KMB2_NIDAQ32_PATH);
    quilex::SetModulePath("nidex32.dll", KMB2_NIDEX32_PATH);
    quilex::InstallVirtualClock();
    quilex::SetVirtualClockAutoAdvance(true);
    // The empty handler drops every message box text, so a box cannot interrupt a run.
    quilex::kmb2::SetMessageBoxHandler([](quilex::kmb2::BoxKind, const CString&) {});
    port.SetDeviceNumber(1);
    port.SetReportLog(&log);
    port.InitializePorts();
    tester.SetLinkPort(&port);
    tester.SetLinkReportLog(&log);
  }
  // Clock and handler outlive the object unless undone here; the module paths stay set.
  ~Rig() {
    quilex::UninstallVirtualClock();
    quilex::kmb2::SetMessageBoxHandler(nullptr);
  }
  CReportLog log;
  CDaqCommandPort port;
  CLinkMemTest tester;
};

void BM_MemoryWriteRead(benchmark::State& state) {
  Rig rig;
  DWORD address = 0x100;
  WORD value = 0;
  for (auto _ : state) {
    rig.tester.Write(address, WORD(address));
    rig.tester.Read(address, value);
    benchmark::DoNotOptimize(value);
    // Steps by 0x101 and wraps within 0x100 to 0x10FF: 0x100, 0x201, 0x302 and so on.
    address = 0x100 + ((address + 1) & 0xFFF);
  }
  state.SetItemsProcessed(state.iterations() * 2);  // link commands
}
BENCHMARK(BM_MemoryWriteRead);

void BM_DeviceTestModule(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) benchmark::DoNotOptimize(rig.tester.DeviceTest(0x2000, 0x4000));
  // Counts 5 * 0x2000 = 40,960 commands per iteration; change it together with the range tested
  // above.
  state.SetItemsProcessed(state.iterations() * 5 * 0x2000);  // link commands per module
}
BENCHMARK(BM_DeviceTestModule)->Unit(benchmark::kMillisecond);

void BM_ParseReply(benchmark::State& state) {
  CResponseMessage m;
  const WORD words[] = {0x7986, 0x0006, 1, 2, 10, 0};
  for (auto _ : state) benchmark::DoNotOptimize(m.Parse(words, 3, 0));
}
BENCHMARK(BM_ParseReply);

// Needs no port, so it installs the clock itself instead of building a Rig. One log takes the
// lines of all iterations.
void BM_AppendReportLine(benchmark::State& state) {
  quilex::InstallVirtualClock();
  CReportLog log;
  for (auto _ : state) log.Append("\t0x5A5A\n", TRUE);
  state.SetItemsProcessed(state.iterations());
  quilex::UninstallVirtualClock();
}
BENCHMARK(BM_AppendReportLine);

}  // namespace

BENCHMARK_MAIN();
