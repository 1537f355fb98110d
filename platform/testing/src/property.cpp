// Reproducible properties: the seeds of the gating run, exploration on
// request, and the bound on each case.
#include <platform/testing/property.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace quilex::testing {

namespace {

// The whole text must be a number from 1 to 1000000. "12x", "0", an empty text and a value too
// large for long, which strtol caps, all give otherwise.
int PositiveNumber(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  if (!v || !*v) return otherwise;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end && !*end && n >= 1 && n <= 1000000 ? int(n) : otherwise;
}

}  // namespace

int ExploreFactor() { return PositiveNumber("QUILEX_PROPERTY_EXPLORE", 0); }

// The fixed seeds 1..n come first, then the kept ones, then n * explore random ones: n = 100 with
// a factor of 5 adds 500. Without exploration the list is the same in each run.
std::vector<unsigned> PropertySeeds(int n, std::initializer_list<unsigned> kept) {
  std::vector<unsigned> seeds;
  for (int s = 1; s <= n; ++s) seeds.push_back(unsigned(s));
  seeds.insert(seeds.end(), kept.begin(), kept.end());
  if (const int explore = ExploreFactor()) {
    std::random_device device;
    for (long i = 0; i < long(n) * explore; ++i) seeds.push_back(device());
  }
  return seeds;
}

int CaseWatch::BoundSeconds() { return PositiveNumber("QUILEX_CASE_SECONDS", 60); }

// Held by shared_ptr from both sides, as the detached watcher thread may outlive the CaseWatch.
// The lock guards the fields that change; generation tells one case from the next.
struct CaseWatch::State {
  std::mutex lock;
  std::condition_variable changed;
  std::string property, what;
  bool running = false, done = false;
  unsigned long generation = 0;
  std::chrono::steady_clock::time_point deadline;
};

CaseWatch::CaseWatch(std::string property) : state_(std::make_shared<State>()) {
  state_->property = std::move(property);
  std::thread([s = state_] {
    std::unique_lock<std::mutex> hold(s->lock);
    while (!s->done) {
      if (!s->running) {
        // A spurious wakeup does no harm: the loop looks at done and running again.
        s->changed.wait(hold);
        continue;
      }
      const unsigned long generation = s->generation;
      // True when the case ended, a new one started or the watch is over; false only when the
      // deadline passed with the same case still running.
      if (s->changed.wait_until(hold, s->deadline, [&] { return s->done || s->generation != generation; })) continue;
      std::fprintf(stderr, "\n%s: %s\nran for more than %d s and is taken for a case that never ends\n",
                   s->property.c_str(), s->what.c_str(), BoundSeconds());
      std::fflush(stderr);
      // The stuck case still occupies its own thread, so the watcher ends the whole process.
      std::abort();
    }
  }).detach();
}

CaseWatch::~CaseWatch() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->done = true;
  state_->changed.notify_all();
}

void CaseWatch::Start(std::string what) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->what = std::move(what);
  state_->running = true;
  // Tells the watcher to drop the old deadline, so a case may follow another without End between
  // them.
  ++state_->generation;
  state_->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BoundSeconds());
  state_->changed.notify_all();
}

void CaseWatch::End() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->running = false;
  ++state_->generation;
  state_->changed.notify_all();
}

}  // namespace quilex::testing
