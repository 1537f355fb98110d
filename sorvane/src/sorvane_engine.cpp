/*
 * Runs the pipeline from a data source through a source ring, a histogram builder and a response
 * calculator, and tells the display by numbered hints what has changed. Connecting frees the old
 * rings, opens the source, builds three new rings sized from the document, then starts the source
 * first and the two workers after its first batch. Later size changes stop the workers, re-shape
 * the rings and restart what was running. Locks are taken in the order m_csRoad, m_csBuffers,
 * m_csReshapeFlags. Long changes can run on helper threads, which must be waited for without
 * m_csBuffers held, because they take it themselves.
 */
#include <sorvane/sorvane_engine.h>

#include <sorvane/calculator.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/logger.h>
#include <sorvane/sorvane_doc.h>

#include <platform/debug.h>
#include <platform/winuser.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace quilex::sorvane {

namespace {
std::mutex g_csHintWindows;
// Leads from a window handle back to its engine, since the static window procedure receives no
// object pointer. Entries are added and erased under g_csHintWindows.
std::map<uint32_t, SorvaneEngine*> g_hintWindows;
// The hint number travels in wParam; lParam stays 0.
constexpr UINT kViewUpdateMessage = WM_USER + 1;
}  // namespace

SorvaneEngine::SorvaneEngine() {
  QueryWallClockFrequency();
  m_pDataSource = new DataSource(this);
  m_pHistoizer = new Histoizer(this);
  m_pCalculator = new Calculator(this);
  m_dResetTime.store(WallClockSeconds());
}

// The order matters: m_bClosing keeps new reshape requests out and keeps a running reshape from
// restarting the workers, then HaltRoad ends the threads, and only after that are the workers and
// rings deleted.
SorvaneEngine::~SorvaneEngine() {
  DestroyHintWindow();
  m_bClosing.store(true);
  HaltRoad();
  delete m_pDataSource;
  delete m_pHistoizer;
  delete m_pCalculator;
  delete m_pSourceRing;
  delete m_pHistoRing;
  delete m_pResponseRing;
  if (SorvaneDocCore* doc = m_pDoc.load()) doc->AttachEngine(nullptr);
}

// ---------------------------------------------------------------------------
// Document

void SorvaneEngine::SetDocument(SorvaneDocCore* doc) {
  m_pDoc.store(doc);
  if (doc) doc->AttachEngine(this);
}

// Detaches the engine from a document that is about to disappear; a call for a document other than
// the current one does nothing. The pointer is cleared only after the threads have ended, as they
// read sizes and definitions through it. m_bClosing is lowered again at the end because the engine
// lives on and may be given another document.
void SorvaneEngine::DocumentGoing(SorvaneDocCore* doc) {
  if (m_pDoc.load() != doc) return;
  std::lock_guard<std::mutex> road(m_csRoad);
  m_bClosing.store(true);
  HaltRoad();
  {
    std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
    FreeRings();
    m_pHistoizer->Reset();
  }
  m_pDoc.store(nullptr);
  doc->AttachEngine(nullptr);
  m_bClosing.store(false);
}

// Each Reshape call stands left of "&& ok", so the remaining rings are still re-shaped after one
// has failed. With all false the source ring is left alone. The caller holds m_csBuffers and has
// stopped the workers.
bool SorvaneEngine::ReshapeRings(SorvaneDocCore* doc, bool all) {
  bool ok = true;
  if (m_pHistoRing) ok = m_pHistoRing->Reshape(doc->m_uiHistoBufferSize, doc->m_NHistoBins * 2) && ok;
  if (m_pResponseRing) ok = m_pResponseRing->Reshape(doc->m_uiResponseBufferSize, 24 * doc->GetUnitCount()) && ok;
  if (all && m_pSourceRing) ok = m_pSourceRing->Reshape(doc->m_uiSourceBufferSize, 0) && ok;
  if (!ok) ShowMessage("Not enough memory for the data buffers; the data road has stopped. Reduce the buffer sizes.");
  return ok;
}

// Applies a change to the document's definitions while neither worker runs. The running states are
// read before the stops, so that only workers that ran before come back; if a ring could not be
// re-shaped, both stay stopped. The source keeps its state throughout.
void SorvaneEngine::RunWithRoadHeld(SorvaneDocCore* doc, const std::function<void()>& change) {
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  bool builder = m_pHistoizer->IsRunning();
  bool calculator = m_pCalculator->IsRunning();
  m_pCalculator->Stop(true);
  m_pHistoizer->Stop(true);
  change();
  bool ok = ReshapeRings(doc, false);
  m_pHistoizer->Reset();
  if (ok && builder) m_pHistoizer->Start();
  if (ok && calculator) m_pCalculator->Start();
}

// ---------------------------------------------------------------------------
// Hints and messages

void SorvaneEngine::SetHintSink(std::function<void(int)> sink) {
  std::lock_guard<std::mutex> lock(m_csSinks);
  m_hintSink = std::move(sink);
}

// Queues the hint and returns without waiting for the window, so it suits threads that hold locks
// the window's thread may want.
void SorvaneEngine::PostViewUpdate(int hint) {
  if (HWND hwnd = GetHintWindow()) ::PostMessage(hwnd, kViewUpdateMessage, static_cast<WPARAM>(hint), 0);
  // The sink is copied under the lock and called outside it: m_csSinks is not recursive, and a
  // sink that called SetHintSink would otherwise lock itself out.
  std::function<void(int)> sink;
  {
    std::lock_guard<std::mutex> lock(m_csSinks);
    sink = m_hintSink;
  }
  if (sink) sink(hint);
}

// Differs from PostViewUpdate in that SendMessage returns only after the window has handled the
// hint. A caller must hold no lock that the window's thread could be waiting for.
void SorvaneEngine::SendViewUpdate(int hint) {
  if (HWND hwnd = GetHintWindow()) ::SendMessage(hwnd, kViewUpdateMessage, static_cast<WPARAM>(hint), 0);
  std::function<void(int)> sink;
  {
    std::lock_guard<std::mutex> lock(m_csSinks);
    sink = m_hintSink;
  }
  if (sink) sink(hint);
}

LRESULT CALLBACK SorvaneEngine::HintWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kViewUpdateMessage) {
    // Held until the hint is stored: DestroyHintWindow erases the entry under the same lock, so
    // the engine cannot leave the map between the lookup and the push.
    std::lock_guard<std::mutex> lock(g_csHintWindows);
    auto it = g_hintWindows.find(HwndToValue(hwnd));
    if (it != g_hintWindows.end()) {
      std::lock_guard<std::mutex> received(it->second->m_csReceived);
      it->second->m_receivedHints.push_back(static_cast<int>(wParam));
    }
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND SorvaneEngine::CreateHintWindow() {
  if (m_hOwnHintWindow) return m_hOwnHintWindow;
  WNDCLASS wc{};
  wc.lpfnWndProc = &SorvaneEngine::HintWindowProc;
  wc.lpszClassName = "SorvaneHints";
  ::RegisterClass(&wc);
  // Registering a class name a second time fails, as happens when another window has been created
  // before, so success is judged by the window handle alone.
  HWND hwnd = ::CreateWindowEx(0, "SorvaneHints", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_csHintWindows);
    // The entry is made before SetHintWindow publishes the handle; a hint posted in between would
    // find no engine and be dropped.
    g_hintWindows[HwndToValue(hwnd)] = this;
  }
  m_hOwnHintWindow = hwnd;
  SetHintWindow(hwnd);
  return hwnd;
}

void SorvaneEngine::DestroyHintWindow() {
  if (!m_hOwnHintWindow) return;
  // Another window may have been set since; only the engine's own handle is withdrawn.
  if (GetHintWindow() == m_hOwnHintWindow) SetHintWindow(nullptr);
  {
    std::lock_guard<std::mutex> lock(g_csHintWindows);
    g_hintWindows.erase(HwndToValue(m_hOwnHintWindow));
  }
  ::DestroyWindow(m_hOwnHintWindow);
  m_hOwnHintWindow = nullptr;
}

std::vector<int> SorvaneEngine::ReceivedHints() {
  std::lock_guard<std::mutex> lock(m_csReceived);
  return m_receivedHints;
}

void SorvaneEngine::SetMessageSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(m_csSinks);
  m_messageSink = std::move(sink);
}

void SorvaneEngine::ShowMessage(const std::string& text) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(m_csSinks);
    sink = m_messageSink;
  }
  if (sink) sink(text);
  else std::fprintf(stderr, "Sorvane: %s\n", text.c_str());
}

// ---------------------------------------------------------------------------
// Data road

// The road's states change only under m_csRoad (connecting, starting,
// stopping, the document going) and m_csBuffers (every change of the rings,
// including the reset and re-shape helpers).  Workers are started and stopped
// only with m_csBuffers held; the rings are freed only after every worker has
// been joined and every helper has ended, so no thread is left on a freed ring.

void SorvaneEngine::HaltRoad() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
    m_pCalculator->Stop(true);
    m_pHistoizer->Stop(true);
    m_pDataSource->Stop(true);
  }
  // The builder was the only other thread that starts helpers; those that
  // run now find the workers stopped and leave them so.
  WaitForHelpers();
}

// Needs m_csBuffers held and all threads on the rings ended. The pointers are set to null because
// other methods take a null ring to mean that nothing is connected.
void SorvaneEngine::FreeRings() {
  delete m_pSourceRing;
  delete m_pHistoRing;
  delete m_pResponseRing;
  m_pSourceRing = nullptr;
  m_pHistoRing = nullptr;
  m_pResponseRing = nullptr;
}

// Prepares the connection but starts no thread. On each failure the rings are null again and the
// source is not left open by a later step, so StartDataRoad would return at once.
bool SorvaneEngine::OpenDataRoad(int kind) {
  std::lock_guard<std::mutex> road(m_csRoad);
  SorvaneDocCore* doc = m_pDoc.load();
  if (!doc) return false;
  // Called before m_csBuffers is taken here: the mutex is recursive, so HaltRoad's own block would
  // not release it fully and its wait for helpers could hang.
  HaltRoad();
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  FreeRings();
  if (!m_pDataSource->Open(kind)) {
    ShowMessage("Unable to connect to data source! ");
    return false;
  }
  std::string why;
  // The tick rate is read only after Open, so the bin widths are checked against the rate in force
  // for this connection.
  if (!doc->BinningFitsTimeBase(m_dTicksPerSecond.load(), &why)) {
    m_pDataSource->Stop(true);
    ShowMessage("Unable to connect to data source! \n" + why);
    return false;
  }
  m_pSourceRing = new RingBuffer<SourceRecord>(doc->m_uiSourceBufferSize, 0);
  // The payload is two values per bin, so 100 bins need 200. The response ring below takes 24
  // values per unit, so 3 units need 72.
  m_pHistoRing = new RingBuffer<HistogramRecord>(doc->m_uiHistoBufferSize, doc->m_NHistoBins * 2);
  m_pResponseRing = new RingBuffer<ResponseRecord>(doc->m_uiResponseBufferSize, 24 * doc->GetUnitCount());
  if (!m_pSourceRing->IsValid() || !m_pHistoRing->IsValid() || !m_pResponseRing->IsValid()) {
    FreeRings();
    m_pDataSource->Stop(true);
    ShowMessage("Unable to connect to data source! \nThere is not enough memory for the data buffers.");
    return false;
  }
  m_dRunStartTime.store(-1.0);
  m_llFirstTimeStamp.store(0);
  m_ullRecordsPassedOver.store(0);
  // The builder reads the new ring from its start; its counts carry over.
  m_pHistoizer->ResetSource();
  return true;
}

void SorvaneEngine::StartDataRoad() {
  // Held during the whole wait, so that no other thread can connect or free the rings meanwhile.
  // m_csBuffers is given up in between, which lets resets and reshapes proceed.
  std::lock_guard<std::mutex> road(m_csRoad);
  {
    std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
    if (!m_pSourceRing || !m_pHistoRing || !m_pResponseRing) return;
    m_pDataSource->Start();
  }
  uint32_t waited = 0;
  // Ends on the first batch, on a stopped source or on the time limit, whichever comes first. The
  // limit is met in whole steps: 250 ms means three sleeps, 300 ms. A timeout only brings a
  // message; the workers are started all the same.
  while (!m_pDataSource->m_bFirstBatchDelivered.load() && m_pDataSource->IsRunning() && waited < m_uiFirstBatchWaitMs) {
    SorvaneSleep(100);
    waited += 100;
  }
  if (!m_pDataSource->m_bFirstBatchDelivered.load())
    ShowMessage("The data source has delivered no spikes or events yet.");
  {
    std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
    if (m_pSourceRing && m_pHistoRing && m_pResponseRing) {
      m_pHistoizer->Start();
      m_pCalculator->Start();
    }
  }
  g_logger.SetEnabled(false);
}

void SorvaneEngine::ConnectDataSource(int kind) {
  // Both calls lock the non-recursive m_csRoad themselves, so a caller must not hold it.
  if (OpenDataRoad(kind)) StartDataRoad();
}

void SorvaneEngine::CountPassedOver(uint64_t records, const char* where) {
  if (records == 0) return;
  // fetch_add returns the count before the addition, so records is added once more: after 40
  // earlier losses, 5 new ones report 45. Threads that count at the same time each get their own
  // total.
  const uint64_t total = m_ullRecordsPassedOver.fetch_add(records) + records;
  char text[160];
  std::snprintf(text, sizeof text, "%llu records passed over by the %s (%llu since connecting)",
                static_cast<unsigned long long>(records), where, static_cast<unsigned long long>(total));
  LOG_SOURCE();
  g_logger.Log("%s", text);
  // The logger is off in the running program: the debug output keeps each
  // loss with its local time, so that a count found after a night's run can
  // be placed.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  DebugPrintf("Sorvane: %s: %s\n", when, text);
}

bool SorvaneEngine::IsSourceOpen() const { return m_pDataSource->m_bOpened.load(); }

void SorvaneEngine::PauseSource(bool pause) {
  m_pDataSource->SetPaused(pause);
  LOG_SOURCE();
  g_logger.Log(pause ? "DataSource paused" : "DataSource resumed");
}

bool SorvaneEngine::IsSourcePaused() const { return m_pDataSource->IsPaused(); }

// Stops the workers but neither waits for helpers nor frees the rings, so the connection's buffers
// remain.
void SorvaneEngine::StopAllThreads() {
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  m_pCalculator->Stop(true);
  m_pHistoizer->Stop(true);
  m_pDataSource->Stop(true);
}

// Runs the change with both workers stopped, then re-shapes all three rings to the document's
// sizes and restarts only what ran before. Without rings or a document, the change is still
// applied and nothing else happens. The lock is recursive, so a caller may already hold it.
void SorvaneEngine::ResetBuffers(const std::function<void()>& change) {
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  SorvaneDocCore* doc = m_pDoc.load();
  if (!m_pHistoRing || !m_pResponseRing || !doc) {
    if (change) change();
    return;
  }
  bool builder = m_pHistoizer->IsRunning();
  bool calculator = m_pCalculator->IsRunning();
  m_pHistoizer->Stop(true);
  m_pCalculator->Stop(true);
  if (change) change();
  bool ok = ReshapeRings(doc, true);
  m_pHistoizer->Reset();
  if (ok && builder) m_pHistoizer->Start();
  if (ok && calculator) m_pCalculator->Start();
}

// With m_bInlineHelpers the body runs to its end on the calling thread, under whatever locks the
// caller holds. Otherwise it gets a thread that stays in m_helpers, even when finished, until
// WaitForHelpers joins it.
void SorvaneEngine::StartHelper(std::function<void()> body) {
  if (m_bInlineHelpers) {
    body();
    return;
  }
  std::lock_guard<std::mutex> lock(m_csHelpers);
  m_helpers.emplace_back(std::move(body));
}

// Must not be called from a helper, which would then join itself. The list is swapped out so that
// joining happens without m_csHelpers, and the loop repeats because a new helper may have been
// added meanwhile.
void SorvaneEngine::WaitForHelpers() {
  for (;;) {
    std::vector<std::thread> helpers;
    {
      std::lock_guard<std::mutex> lock(m_csHelpers);
      helpers.swap(m_helpers);
    }
    if (helpers.empty()) return;
    for (std::thread& t : helpers)
      if (t.joinable()) t.join();
  }
}

void SorvaneEngine::StartResetThread(const std::function<void()>& change) {
  {
    // Nothing is connected: the change applies at once.
    std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
    if (!m_pHistoRing || !m_pResponseRing) {
      if (change) change();
      return;
    }
  }
  // The change is captured by value since the caller's object may be gone when the helper runs.
  // ResetBuffers checks the rings again, as they can be freed before it gets the lock.
  StartHelper([this, change] { ResetBuffers(change); });
}

void SorvaneEngine::Reset() {
  ResetBuffers();
  PostViewUpdate(15);
  m_dResetTime.store(WallClockSeconds());
}

// Merges requests so that at most one reshape is under way: a request that arrives during one only
// sets m_bReshapeAgain, and the running helper makes another pass.
void SorvaneEngine::RequestResponseReshape() {
  if (m_bClosing.load()) return;
  {
    std::lock_guard<std::mutex> lock(m_csReshapeFlags);
    if (m_bReshapeActive) {
      m_bReshapeAgain = true;
      return;
    }
    m_bReshapeActive = true;
  }
  StartHelper([this] { ReshapeResponseRingProc(); });
}

// Fits the response ring to the present number of units, repeating until no request came in during
// a pass. The workers are stopped only when the size really differs, and started again once after
// the last pass.
void SorvaneEngine::ReshapeResponseRingProc() {
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  bool wasRunning = m_pHistoizer->IsRunning();
  bool stopped = false;
  bool ok = true;
  for (;;) {
    {
      std::lock_guard<std::mutex> flags(m_csReshapeFlags);
      // Cleared before the unit count is read: a request that comes after this point sets it again
      // and forces another pass, so no later count is missed.
      m_bReshapeAgain = false;
    }
    SorvaneDocCore* doc = m_pDoc.load();
    if (doc && m_pResponseRing) {
      // With 2 units the payload is 48; a third unit makes it 72, which differs from the ring and
      // triggers the reshape.
      int32_t needed = 24 * doc->GetUnitCount();
      if (m_pResponseRing->PayloadSize() != needed) {
        if (wasRunning) {
          m_pHistoizer->Stop(true);
          m_pCalculator->Stop(true);
          stopped = true;
        }
        ok = m_pResponseRing->Reshape(doc->m_uiResponseBufferSize, needed);
        if (!ok)
          ShowMessage("Not enough memory for the data buffers; the data road has stopped. Reduce the buffer sizes.");
        if (wasRunning) m_pHistoizer->Reset();
      }
    }
    // Testing m_bReshapeAgain and lowering m_bReshapeActive under one lock leaves no gap in which
    // a request could rely on a helper that is already leaving.
    std::lock_guard<std::mutex> flags(m_csReshapeFlags);
    if (!m_bReshapeAgain) {
      m_bReshapeActive = false;
      break;
    }
  }
  if (stopped && ok && !m_bClosing.load()) {
    m_pHistoizer->Start();
    m_pCalculator->Start();
  }
  PostViewUpdate(8);
}

void SorvaneEngine::Shutdown() {
  LOG_SOURCE();
  g_logger.Log("Shutting Down");
  g_logger.SetEnabled(false);
  // Sent before m_csBuffers is taken, so a window on another thread can handle it without waiting
  // for this method.
  SendViewUpdate(13);
  SorvaneSleep(100);
  std::lock_guard<std::recursive_mutex> lock(m_csBuffers);
  m_pCalculator->Stop(false);
  m_pHistoizer->Stop(false);
  m_pDataSource->Stop(false);
}

// ---------------------------------------------------------------------------
// Time base

double SorvaneEngine::RoundHalfUp(double x) {
  double f = std::floor(x);
  return x - f < 0.5 ? f : f + 1;
}

double SorvaneEngine::TicksToSeconds(uint32_t ticks) const {
  return static_cast<double>(ticks) / m_dTicksPerSecond.load();
}

int64_t SorvaneEngine::SecondsToTicks(double seconds) const {
  double t = RoundHalfUp(m_dTicksPerSecond.load() * seconds);
  // The bounds lie just inside the int64_t range, where the cast is defined. Larger values
  // saturate; NaN fails both comparisons and gives INT64_MIN.
  if (!(t > -9.2e18 && t < 9.2e18)) return t > 0 ? INT64_MAX : INT64_MIN;
  return static_cast<int64_t>(t);
}

double SorvaneEngine::GetSecondsSinceReset() const { return WallClockSeconds() - m_dResetTime.load(); }

// Returns the ring index of the newest record of this definition, or -1 if there is no ring or no
// match. The callback returns true to go on to older records and false to stop.
int32_t SorvaneEngine::FindResponseRecord(const ResponseDef* definition) {
  RingBuffer<ResponseRecord>* ring = m_pResponseRing;
  if (!ring) return -1;
  int32_t found = -1;
  std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
  ring->WalkFromNewest([&](uint32_t index, ResponseRecord* r) {
    if (r->pResponse != definition) return true;
    found = static_cast<int32_t>(index);
    return false;
  });
  return found;
}

// ---------------------------------------------------------------------------
// Selection

void SorvaneEngine::SetSelectedUnit(int index) {
  // Stored before the hint goes out, so whoever reacts to the hint reads the new index.
  m_iSelectedUnit.store(index);
  PostViewUpdate(8);
}

void SorvaneEngine::SetSelectedEvent(int index) {
  m_iSelectedEvent.store(index);
  PostViewUpdate(9);
}

void SorvaneEngine::SetSelectedResponse(int index) {
  m_iSelectedResponse.store(index);
  PostViewUpdate(10);
}

int SorvaneEngine::GetSelectedUnitOrdinal() {
  SorvaneDocCore* doc = m_pDoc.load();
  if (!doc) return -1;
  // Covers both the lookup and the read of the ordinal, as the definition belongs to the document
  // and may change under this lock.
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  UnitDef* u = doc->GetUnitDef(m_iSelectedUnit.load());
  return u ? u->m_iOrdinal : -1;
}

int SorvaneEngine::GetSelectedResponseOrdinal() {
  SorvaneDocCore* doc = m_pDoc.load();
  if (!doc) return -1;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
  ResponseDef* r = doc->GetResponseDef(m_iSelectedResponse.load());
  return r ? r->m_iOrdinal : -1;
}

}  // namespace quilex::sorvane
