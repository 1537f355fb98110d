// Hot paths of the core platform: string building and formatting, array
// growth, map lookup, archive writing and reading, Replace All ignoring case.
#include <benchmark/benchmark.h>

#include <platform/core.h>
#include <platform/locale.h>

#include <string>

static void BM_CStringAppend(benchmark::State& state) {
  for (auto _ : state) {
    CString s;
    for (int i = 0; i < state.range(0); ++i) s += 'x';
    benchmark::DoNotOptimize(s.GetLength());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CStringAppend)->Arg(1000)->Arg(100000);

static void BM_CStringFormat(benchmark::State& state) {
  CString name("channel");
  for (auto _ : state) {
    CString s;
    s.Format("sig%03d%c %s %.2f %ld", 12, 'a', name, 3.14159, (LONG)-5);
    benchmark::DoNotOptimize(s.GetLength());
  }
}
BENCHMARK(BM_CStringFormat);

static void BM_CArrayAdd(benchmark::State& state) {
  for (auto _ : state) {
    CDWordArray a;
    for (int i = 0; i < state.range(0); ++i) a.Add((DWORD)i);
    benchmark::DoNotOptimize(a.GetData());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CArrayAdd)->Arg(1000)->Arg(1000000);

static void BM_CMapLookup(benchmark::State& state) {
  CMap<int, int, int, int> m;
  m.InitHashTable(1021);
  for (int i = 0; i < 1000; ++i) m[i] = i;
  int v = 0, k = 0;
  for (auto _ : state) {
    m.Lookup(k++ % 1000, v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CMapLookup);

static void BM_ArchiveStringArrayRoundTrip(benchmark::State& state) {
  CStringArray a;
  for (int i = 0; i < state.range(0); ++i) a.Add(CString('s', i % 40));
  for (auto _ : state) {
    CMemFile f;
    {
      CArchive ar(&f, CArchive::store);
      a.Serialize(ar);
    }
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    CStringArray b;
    b.Serialize(ar);
    benchmark::DoNotOptimize(b.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveStringArrayRoundTrip)->Arg(100000);

// Replace All ignoring case in a text with a hit every 8 bytes: the text is
// folded once, so the cost follows its length, not length times hits.
static void BM_ReplaceAllTextNoCase(benchmark::State& state) {
  std::string text;
  while (text.size() < (size_t)state.range(0)) text += "Spike a ";
  for (auto _ : state) {
    int n = 0;
    benchmark::DoNotOptimize(quilex::ReplaceAllText(text, "spike", "burst", 0, false, &n));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplaceAllTextNoCase)->Arg(32 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
