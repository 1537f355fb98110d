// Ring reader throughput: records per second for each element form, beside a
// plain copy of the same bytes (the physical limit of the copy).
#include "Client.h"
#include "RingReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using quilex::server::DataMappingHeader;

namespace {

// The capacity is not a multiple of kPerCall, so batches also cross the end of the ring: eight
// take 64000 records, and the ninth has 1536 before the end and 6464 after it.
constexpr int kCapacity = 65536;
constexpr int kPerCall = 8000;

// A client attached to an in-memory ring; each iteration the "server" counts
// kPerCall more records and the reader takes them.
struct Rig {
  std::vector<uint8_t> data;
  std::vector<uint8_t> pars;
  CClient client;
  explicit Rig(int recordSize) {
    data.assign(64 + size_t(recordSize) * kCapacity, 0);
    auto* h = reinterpret_cast<DataMappingHeader*>(data.data());
    h->version = 120;
    h->recordSize = recordSize;
    h->capacity = kCapacity;
    h->firstSlotOffset = 64;
    // Every slot is filled once here, so Advance only has to raise the counter and the readers
    // meet the same records on each lap.
    for (int k = 0; k < kCapacity; ++k) data[64 + size_t(k) * recordSize] = 1;
    pars.assign(quilex::server::kParameterMappingSize, 0);
    client.m_pDataView = data.data();
    client.m_dataViewSize = data.size();
    client.m_pParsView = pars.data();
    client.m_parsViewSize = pars.size();
    // This is a copy taken while recordsWritten is still 0. Advance changes only the header inside
    // data, so the two counts differ from the first iteration on.
    client.m_header = *h;
  }
  ~Rig() {
    // The vectors own this memory. The client, declared last, is destroyed before them and must
    // not be left holding views it did not map.
    client.m_pDataView = nullptr;
    client.m_pParsView = nullptr;
  }
  void Advance() { reinterpret_cast<DataMappingHeader*>(data.data())->recordsWritten += kPerCall; }
};

// copied: bytes of each record that reach the caller.
template <class Read>
void RunReader(benchmark::State& state, int recordSize, int copied, Read read) {
  Rig rig(recordSize);
  for (auto _ : state) {
    rig.Advance();
    // n carries the room in and the number of records out, so it is set again before each call.
    int n = kPerCall;
    read(rig.client, n);
    if (n != kPerCall) state.SkipWithError("short read");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPerCall);
  // The byte rate counts what the caller receives, not the record size: BM_TimeStampStructures
  // counts 16 bytes a record for 128 and 256 byte records alike. Against BM_PlainCopy, which
  // counts whole records, compare items per second.
  state.SetBytesProcessed(state.iterations() * kPerCall * int64_t(copied));
}

void BM_Arrays(benchmark::State& state) {
  std::vector<int16_t> t(kPerCall), c(kPerCall), u(kPerCall);
  std::vector<int> s(kPerCall);
  RunReader(state, int(state.range(0)), 12,
            [&](CClient& cl, int& n) { cl.GetTimeStampArrays(&n, t.data(), c.data(), u.data(), s.data()); });
}
void BM_TimeStampStructures(benchmark::State& state) {
  std::vector<TimeStampStructure> out(kPerCall);
  RunReader(state, int(state.range(0)), 16, [&](CClient& cl, int& n) { cl.GetTimeStampStructures(&n, out.data()); });
}
void BM_WaveFormStructures(benchmark::State& state) {
  std::vector<WaveFormStructure> out(kPerCall);
  int extra, skipped, w14, w15;
  RunReader(state, int(state.range(0)), 128,
            [&](CClient& cl, int& n) { cl.GetWaveFormStructuresEx2(&n, out.data(), &extra, &skipped, &w14, &w15); });
}
void BM_LongWaveFormStructures(benchmark::State& state) {
  std::vector<LongWaveFormStructure> out(kPerCall);
  int extra, skipped, w14, w15;
  RunReader(state, int(state.range(0)), std::min<int>(256, int(state.range(0))), [&](CClient& cl, int& n) {
    cl.GetLongWaveFormStructuresEx2(&n, out.data(), &extra, &skipped, &w14, &w15);
  });
}
// The physical limit: one memcpy of the same bytes per call.
void BM_PlainCopy(benchmark::State& state) {
  const size_t recordSize = size_t(state.range(0));
  std::vector<uint8_t> src(recordSize * kCapacity, 1), dst(recordSize * kPerCall);
  size_t offset = 0;
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data() + offset * recordSize, recordSize * kPerCall);
    // The modulus 57536 keeps the source range inside src: the largest offset, 57535, ends at
    // record 65535. After offset 56000 the next is 64000 % 57536 = 6464, so later laps start at
    // other records.
    offset = (offset + kPerCall) % (kCapacity - kPerCall);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPerCall);
  state.SetBytesProcessed(state.iterations() * kPerCall * int64_t(recordSize));
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Arg(128)->Arg(256);
BENCHMARK(BM_Arrays)->Arg(128)->Arg(256);
BENCHMARK(BM_TimeStampStructures)->Arg(128)->Arg(256);
BENCHMARK(BM_WaveFormStructures)->Arg(128)->Arg(256);
BENCHMARK(BM_LongWaveFormStructures)->Arg(128)->Arg(256);
BENCHMARK_MAIN();
