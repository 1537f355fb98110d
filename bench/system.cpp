// System services on the hot paths of the programs: reading the registry
// (the client library looks up the server's window on every connect),
// events between threads, and the named event a server sets every poll.
#include <platform/tempdir.h>
#include <benchmark/benchmark.h>
#include <platform/registry.h>
#include <platform/session.h>
#include <platform/sync.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// A private home and session for the benchmark run.
struct Folders {
  std::string root;
  Folders() {
    root = quilex::MakeTempFolder("quilex-bench");
    // Both variables are set before the benchmark touches the registry or a named object, so these
    // land under the private root.
    setenv("QUILEX_HOME", (root + "/home").c_str(), 1);
    setenv("QUILEX_SESSION", (root + "/session").c_str(), 1);
  }
  ~Folders() {
    // The store is closed and the session's objects are removed before the folder beneath them is
    // deleted.
    quilex::CloseRegistryStore();
    quilex::RemoveSessionObjects(root + "/session");
    std::filesystem::remove_all(root);
  }
};

HKEY ServerKey() {
  HKEY k = nullptr;
  // Creates the key when it is absent, as in a new home. The caller closes it.
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                 nullptr);
  return k;
}

void BM_RegistryQueryDword(benchmark::State& state) {
  Folders f;
  HKEY k = ServerKey();
  DWORD v = 1234;
  RegSetValueEx(k, "Handle", 0, REG_DWORD, (const BYTE*)&v, 4);
  for (auto _ : state) {
    // The size is reset each time because the query writes the returned length into it.
    DWORD got = 0, cb = 4;
    RegQueryValueEx(k, "Handle", nullptr, nullptr, (BYTE*)&got, &cb);
    benchmark::DoNotOptimize(got);
  }
  RegCloseKey(k);
}
BENCHMARK(BM_RegistryQueryDword);

void BM_RegistrySetDword(benchmark::State& state) {
  Folders f;
  HKEY k = ServerKey();
  DWORD v = 0;
  for (auto _ : state) {
    // A changing value makes each write store something new.
    ++v;
    RegSetValueEx(k, "Handle", 0, REG_DWORD, (const BYTE*)&v, 4);
  }
  RegCloseKey(k);
}
BENCHMARK(BM_RegistrySetDword);

void BM_EventPingPong(benchmark::State& state) {
  // Ping and pong reset themselves when a wait takes them, so each signal releases one wait; stop
  // stays set.
  HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = quilex::StartThread([&]() -> DWORD {
    // With both signalled the lowest index wins, so stop takes precedence over ping.
    HANDLE both[] = {stop, ping};
    while (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetEvent(pong);
    return 0;
  });
  for (auto _ : state) {
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
  }
  SetEvent(stop);
  // The thread must have ended before the handles it waits on are closed.
  WaitForSingleObject(t, INFINITE);
  for (HANDLE h : {ping, pong, stop, t}) CloseHandle(h);
}
BENCHMARK(BM_EventPingPong);

void BM_NamedEventSetAndTake(benchmark::State& state) {
  Folders f;
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, "QuilexServerEvent");
  for (auto _ : state) {
    SetEvent(ev);
    // The wait consumes the signal, leaving the event unset for the next round.
    benchmark::DoNotOptimize(WaitForSingleObject(ev, 2000));
  }
  CloseHandle(ev);
}
BENCHMARK(BM_NamedEventSetAndTake);

}  // namespace

BENCHMARK_MAIN();
