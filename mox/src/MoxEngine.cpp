/*
 * Averages continuous signals around spike or event triggers while the server delivers records.
 * The dialog's calls connect, choose channels and triggers, build the averages and start one
 * worker thread. On the server's event the worker reads a batch, puts samples into one ring per
 * channel and trigger end times into one queue per trigger, then adds a sweep wherever the rings
 * reach far enough. m_csAverage guards rings, queues and averages; the painter reads published
 * copies under m_snapLock instead. Selections and options are refused while the worker runs,
 * because it reads them without a lock of their own.
 */
#include <mox/MoxEngine.h>

#include <platform/clock.h>
#include <quilclient/ServerLayout.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace quilex::mox {

namespace {

// Counters for the whole process, so they cover the workers of every engine together. The second
// one keeps the highest number that was ever alive at one time.
std::atomic<int> g_workersAlive{0};
std::atomic<int> g_mostWorkersAlive{0};

// Continuous data may lag the spike and event data by a block or so; a ring
// that is further behind than this holds no trigger back (its averages miss it).
constexpr uint32_t kMaxRingLagTicks = kTicksPerSecond;

// The unsigned difference read as signed gives the order even after the 32-bit counter wraps: 5
// against 0xFFFFFFFB differs by 10, so 5 is the later one. It holds while the two stamps are less
// than 2^31 ticks apart, about 14.9 hours at 25 microseconds a tick.
bool NotBefore(uint32_t a, uint32_t b) { return int32_t(a - b) >= 0; }  // a >= b, across a wrap

CString Text(const char* s) { return CString(s); }

}  // namespace

int MoxEngine::WorkersAlive() { return g_workersAlive.load(); }
int MoxEngine::MostWorkersAlive() { return g_mostWorkersAlive.load(); }

// Reads a leading whole number as lenient C parsing would: blanks, one sign, digits, and then
// whatever follows is ignored. " -12x" gives -12, and text without digits gives 0, which
// LimitTimes later raises to its minimum.
int ParseTimeText(const CString& text) {
  const char* p = text.GetString();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    // Holding the value at 2^40 after each digit keeps the next multiplication by ten well inside
    // 64 bits, however many digits are typed. The final clamp then turns it into INT_MAX or
    // INT_MIN.
    v = std::min<int64_t>(v * 10 + (*p++ - '0'), int64_t(1) << 40);
  }
  if (negative) v = -v;
  return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Returns true only when the sum was too long and both times were replaced. Short times are raised
// first, without a notice, and that can itself tip the sum: 10 and 2990 become 25 and 2990, which
// is 3015, so the result is 700 and 2100.
bool LimitTimes(int& pre, int& post) {
  if (pre < 25) pre = 25;
  if (post < 25) post = 25;
  // The sum is taken in 64 bits because ParseTimeText may deliver INT_MAX for either time.
  if (int64_t(pre) + int64_t(post) > 3000) {
    pre = 700;
    post = 2100;
    return true;
  }
  return false;
}

MoxEngine::MoxEngine(ServerLink& link, MoxView& view) : m_link(link), m_view(view) {
  InitializeCriticalSection(&m_csAverage);
  // The stop event is auto-reset and starts unset: the wait that sees it also clears it. A stop
  // sent to a worker that has already ended stays set, which is why StartAveraging resets it
  // before a new thread begins.
  m_evStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_rings.resize(kRings);
  for (int c = 0; c < kRings; ++c) m_rings[size_t(c)].m_nIndex = c;
  m_spikeQueues.resize(kSpikeQueues);
  m_eventQueues.resize(kEventQueues);
  m_blocks.resize(kMaxBlocks);
  for (AvgBlock& b : m_blocks) {
    // Each block gets its largest window once, here. Later code only fills and reuses these
    // buffers, so the worker adds sweeps without allocating.
    b.m_dMean.assign(kMaxWindow, 0.0);
    b.m_dMin.assign(kMaxWindow, 0.0);
    b.m_dMax.assign(kMaxWindow, 0.0);
  }
  m_dirty.assign(kMaxBlocks, 0);
  m_snapshots.resize(kMaxBlocks);
}

MoxEngine::~MoxEngine() {
  // The worker must be joined before anything else goes: it waits on both events and enters the
  // critical section, so closing those first would pull them away under it.
  if (m_hWorker) {
    SetEvent(m_evStop);
    WaitForSingleObject(m_hWorker, INFINITE);
    CloseHandle(m_hWorker);
    m_hWorker = nullptr;
  }
  if (m_hServerEvent) CloseHandle(m_hServerEvent);
  if (m_evStop) CloseHandle(m_evStop);
  DeleteCriticalSection(&m_csAverage);
}

// ---- dialog life ---------------------------------------------------------------------

void MoxEngine::InitSettings(const char* registryKey, const char* profile) {
  // States used here are 0 for not connected, 2 for connected and idle, and 3 for averaging.
  m_nState = 0;
  m_nCards = m_nContChans = 0;
  m_nEnabledCount = m_nAvailCount = m_nSelTrigCount = m_nSelContCount = 0;
  m_bZoom = false;
  m_nBlocks = 0;
  m_nRate = 1000;
  m_nPollMs = 10;
  m_bGateOpen = true;
  m_nFirstBlock = 0;
  // -1 marks that no grid layout exists yet. OnMoreRows, the paging calls and OnGridClick turn
  // such values away until ResetGridLayout sets real ones.
  m_nRowsShown = m_nCols = -1;
  m_set = MoxSettings();
  m_set.Load(registryKey, profile);
  m_bGlobalAvg = m_set.GlobalAvg != 0;
  CString s;
  s.Format("%d", m_set.TPre);
  m_view.SetItemText(ids::kPreTime, s);
  s.Format("%d", m_set.TPost);
  m_view.SetItemText(ids::kPostTime, s);
  m_view.CheckItem(ids::kSpikeTriggered, m_set.TrigType == 0);
  m_view.CheckItem(ids::kEventTriggered, m_set.TrigType == 1);
  m_view.CheckItem(ids::kGlobalAvg, m_bGlobalAvg);
  for (int id : {ids::kSpikeTriggered, ids::kEventTriggered, ids::kContinuousChans, ids::kTriggerChans, ids::kGlobalAvg,
                 ids::kFast, ids::kSlow, ids::kReset, ids::kFreeze, ids::kMoreChans, ids::kUp, ids::kDown})
    m_view.EnableItem(id, false);
  m_view.EnableItem(ids::kLessChans, true);
  ComputeEveryN();
}

// Only the right to wait is requested, since the worker never sets this event. The record buffer
// is allocated after the event has opened, and StartAveraging refuses to run while that buffer is
// empty, so no worker can start without a server event.
bool MoxEngine::OpenServerEvent() {
  m_hServerEvent = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  if (!m_hServerEvent) {
    m_view.ShowMessage(Text("Server isn't running -- please start Server and restart MOX"));
    m_view.PostClose();
    return false;
  }
  m_pRecords.assign(kRecordBufferRecords, LongWaveFormStructure{});
  m_bInitDone = true;
  return true;
}

void MoxEngine::OnDestroy(const char* registryKey, const char* profile) {
  // The worker calls GetRecords through the link, so it has to be finished before the client is
  // closed. The second test also catches a thread handle left over in another state.
  if (m_nState == 3 || m_hWorker) StopAveraging();
  if (m_bClientOpen) {
    m_link.CloseClient();
    m_bClientOpen = false;
  }
  // The live flag is written back before saving, because m_bGlobalAvg is the value the dialog
  // works with.
  m_set.GlobalAvg = m_bGlobalAvg ? 1 : 0;
  m_set.Save(registryKey, profile);
}

// ---- connection ------------------------------------------------------------------------

void MoxEngine::OnConnect() {
  // One button serves three purposes, chosen by the state. A failed Connect leaves state 0 and the
  // caption alone, so the button can be pressed again.
  switch (m_nState) {
    case 0:
      if (Connect()) {
        m_nState = 2;
        m_view.SetItemText(ids::kConnect, Text("Start"));
        for (int id : {ids::kContinuousChans, ids::kTriggerChans, ids::kSpikeTriggered, ids::kEventTriggered})
          m_view.EnableItem(id, true);
      }
      break;
    case 2: StartAveraging(); break;
    case 3: StopAveraging(); break;
  }
}

void MoxEngine::FatalError(const char* text) {
  m_view.ShowMessage(Text(text));
  m_link.CloseClient();
  m_bClientOpen = false;
  m_view.PostClose();
}

// Each check that fails closes the client before returning false, so m_bClientOpen stays in step
// with the link and OnDestroy does not close it twice. A missing Klassor or a wrong clock leaves
// the dialog open for another try; the later failures also ask the dialog to close.
bool MoxEngine::Connect() {
  m_link.InitClient(m_view.Window());
  m_bClientOpen = true;
  if (m_link.IsKlassorRunning() == 0) {
    m_view.ShowMessage(Text("Start the Klassor and retry"));
    m_link.CloseClient();
    m_bClientOpen = false;
    return false;
  }
  // Everything after this counts in 25 microsecond ticks, 40000 a second, so another tick length
  // would shift every window.
  if (m_link.GetTimeStampTick() != 25) {
    m_view.ShowMessage(Text("Only 40 kHz ZAQ clock supported - can't continue!"));
    m_link.CloseClient();
    m_bClientOpen = false;
    return false;
  }
  m_nCards = 0;
  m_link.GetNumNIDAQCards(&m_nCards);
  if (m_nCards > 1)
    m_view.ShowMessage(Text("Multiple NIDAQ cards detected - only channels from the first card will be used"));
  m_nContChans = std::clamp(m_link.GetNIDAQNumChannels(), 0, kRings);
  // The arrays get defined values before the library calls, so entries the library leaves
  // untouched read as rate 0, disabled, gain 1 and not slow.
  std::fill(std::begin(m_nRates), std::end(m_nRates), 0);
  std::fill(std::begin(m_nChanEnabled), std::end(m_nChanEnabled), 0);
  std::fill(std::begin(m_nChanGain), std::end(m_nChanGain), 1);
  std::fill(std::begin(m_nCardSlow), std::end(m_nCardSlow), 0);
  m_link.GetSlowInfo256(m_nRates, m_nChanEnabled, m_nChanGain);
  m_link.GetNIDAQCardSlow4(m_nCardSlow);
  // The first card's rate stands for all channels used, and the rings, queues and windows are all
  // sized from it. It must be from 1 to 1000 before SetupRingsAndQueues runs, which divides by it.
  m_nRate = m_nRates[0];
  if (m_nRate > 1000) {
    FatalError("Fatal error: continuous channel sampling rates greater than 1 kHz not supported!");
    return false;
  }
  if (m_nRate < 1) {
    CString s;
    s.Format("Fatal error: continuous channel sampling rate of %d samples per second not supported!", m_nRate);
    m_view.ShowMessage(s);
    m_link.CloseClient();
    m_bClientOpen = false;
    m_view.PostClose();
    return false;
  }
  if (m_nCards == 0) {
    FatalError("Fatal error: no NIDAQ cards detected!");
    return false;
  }
  // Needs the channel count and the enable flags just read; BuildTriggerList later takes its
  // channel selection from the same list.
  RebuildEnabled();
  if (m_nEnabledCount == 0) {
    FatalError("Fatal error: no enabled continuous channels found, can't continue!");
    return false;
  }
  if (m_nCardSlow[0] == 0) {
    FatalError("Fatal error: first card can't be wideband!");
    return false;
  }
  m_nCards = 1;
  SetupRingsAndQueues();
  if (!BuildTriggerList()) {
    m_link.CloseClient();
    m_bClientOpen = false;
    m_view.PostClose();
    return false;
  }
  m_nPollMs = m_link.GetPollingInterval();
  if (m_nPollMs > 100) {
    CString s;
    s.Format(
        "Warning: the Server poll time is %d msec; poll times greater than 50 msec may cause MOX to operate "
        "erratically.",
        m_nPollMs);
    m_view.ShowMessage(s);
  }
  // The polling interval is known only now, so the number of signals to skip is worked out again.
  ComputeEveryN();
  return true;
}

void MoxEngine::SetupRingsAndQueues() {
  for (ChanRing& r : m_rings) {
    r.m_nRate = m_nRate;
    // Five seconds of samples: 5000 at 1000 a second. The longest window is 3000 ms, so a full
    // ring still has room for data that arrived after a trigger's end before that trigger is
    // completed.
    r.m_nCapacity = 5 * m_nRate;
    r.m_pSamples.assign(size_t(r.m_nCapacity), 0);
    r.m_nCount = r.m_nStart = r.m_nWrite = 0;
    r.m_bHasEnd = false;
    r.m_dwEnd = 0;
  }
  // Ticks per sample, for example 40000 / 1000 = 40. Both the age of a sample in a ring and the
  // end time of a block are derived from this step.
  const int tps = std::max(1, int(kTicksPerSecond) / m_nRate);
  for (int i = 0; i < kSpikeQueues + kEventQueues; ++i) {
    const bool spike = i < kSpikeQueues;
    TrigQueue& q = spike ? m_spikeQueues[size_t(i)] : m_eventQueues[size_t(i - kSpikeQueues)];
    q.m_nKind = spike ? 0 : 1;
    q.m_nIndex = spike ? i : i - kSpikeQueues;
    q.m_nTicksPerSample = tps;
    q.m_nWindowSamples = 0;
    q.m_nAverageCount = 0;
    q.m_nRead = q.m_nWrite = q.m_nPending = 0;
    q.m_nCapacity = spike ? 512 : 128;
    q.m_pStamps.assign(size_t(q.m_nCapacity), 0);
  }
}

// Turns the wanted refresh time into a number of server signals. At 100 ms and a 10 ms poll every
// 10th signal is worked on; at 20 ms and a 50 ms poll the division gives 0 and is raised to 1. An
// unknown speed keeps the earlier refresh time, and a poll time of zero or less gives 1.
void MoxEngine::ComputeEveryN() {
  switch (m_set.RefreshSpeed) {
    case 0: m_nRefreshMs = 100; break;
    case 1: m_nRefreshMs = 50; break;
    case 2: m_nRefreshMs = 20; break;
    default: break;
  }
  m_nEveryN = m_nPollMs > 0 ? std::max(1, m_nRefreshMs / m_nPollMs) : 1;
}

// ---- start and stop ----------------------------------------------------------------------

void MoxEngine::EnableRunningControls(bool running) {
  for (int id : {ids::kContinuousChans, ids::kTriggerChans, ids::kSpikeTriggered, ids::kEventTriggered, ids::kPreTime,
                 ids::kPostTime, ids::kOptions})
    m_view.EnableItem(id, !running);
  for (int id : {ids::kFast, ids::kSlow, ids::kReset, ids::kFreeze}) m_view.EnableItem(id, running);
}

// Acts only in the idle state and with a record buffer. The averages are built and old records
// drained before the thread exists, so the worker starts with its blocks ready.
void MoxEngine::StartAveraging() {
  if (m_nState != 2 || m_pRecords.empty()) return;
  if (m_hWorker) {  // never a second worker: the previous one is joined first
    SetEvent(m_evStop);
    WaitForSingleObject(m_hWorker, INFINITE);
    CloseHandle(m_hWorker);
    m_hWorker = nullptr;
  }
  EnableRunningControls(true);
  int pre = ParseTimeText(m_view.GetItemText(ids::kPreTime));
  int post = ParseTimeText(m_view.GetItemText(ids::kPostTime));
  if (LimitTimes(pre, post)) {
    CString s;
    s.Format("Warning - maximum pre+post time (%d ms) exceeded!", 3000);
    m_view.ShowMessage(s);
  }
  // The limited times are stored and written back to the edit fields, so the dialog shows what is
  // really used. BuildAverages reads them from m_set, while SplitRecords reads m_nPreMs and
  // m_nPostMs, so both pairs must be set alike.
  m_set.TPre = pre;
  m_set.TPost = post;
  CString s;
  s.Format("%d", pre);
  m_view.SetItemText(ids::kPreTime, s);
  s.Format("%d", post);
  m_view.SetItemText(ids::kPostTime, s);

  EnterCriticalSection(&m_csAverage);
  // Zero means no time known yet. SplitRecords then accepts the first batch's stamps as they are,
  // even if they lie before those of an earlier run.
  m_dwNewest = m_dwFirst = 0;
  m_nPreMs = pre;
  m_nPostMs = post;
  BuildAverages();
  LeaveCriticalSection(&m_csAverage);

  // Records that piled up while averaging was stopped are read and dropped, so the run begins with
  // fresh data. Reading ends once a call returns less than half a buffer, and after 100 calls at
  // the latest, so a steady stream can't hold the dialog here.
  int n = kRecordBufferRecords;
  for (int calls = 0; calls < 100; ++calls) {
    const int max = n;
    m_link.GetRecords(&n, m_pRecords.data());
    n = std::clamp(n, 0, max);
    if (n < kRecordBufferRecords / 2) break;
  }
  m_view.StripRestart();
  m_view.RequestGridRepaint();

  // Clears a stop left set by a worker that had ended by itself; without this the new worker would
  // leave at its first wait.
  ResetEvent(m_evStop);
  m_nSignalCount = 0;
  // Each run has its own number, raised before the thread starts. The worker hands it back when it
  // ends on silence, so OnWorkerEnded can tell its notice from an older one.
  const int run = ++m_nRun;
  m_hWorker = StartThread([this, run] { return WorkerProc(run); }, THREAD_PRIORITY_TIME_CRITICAL);
  m_nState = 3;
  m_view.SetItemText(ids::kConnect, Text("Stop"));
}

// Serves the button, a worker that ended by itself and the closing dialog. Waiting on a thread
// that is already finished returns at once, so all three can take the same path.
void MoxEngine::StopAveraging() {
  if (m_hWorker) {
    // The worker never waits for this thread, so it always ends promptly.
    SetEvent(m_evStop);
    WaitForSingleObject(m_hWorker, INFINITE);
    CloseHandle(m_hWorker);
    m_hWorker = nullptr;
  }
  m_nSignalCount = 0;
  m_nState = 2;
  m_view.SetItemText(ids::kConnect, Text("Start"));
  EnableRunningControls(false);
}

// Runs for the notice the worker sends after two seconds of silence. If run 3 was stopped by hand
// and run 4 is going, a late notice still carries 3 and is dropped, so it can't stop run 4.
void MoxEngine::OnWorkerEnded() {
  // A notice of an earlier worker (stopped before its notice came) is stale.
  if (m_nState != 3 || !m_hWorker || m_nEndedRun.load() != m_nRun) return;
  StopAveraging();
  m_view.ShowMessage(Text("The Server sent no data for 2 seconds - averaging stopped."));
}

// ---- the worker -------------------------------------------------------------------------

DWORD MoxEngine::WorkerProc(int run) {
  const int alive = ++g_workersAlive;
  int most = g_mostWorkersAlive.load();
  // Raises the peak without a lock. When another thread changed it first, the exchange fails and
  // reloads the current peak into most, and the loop ends as soon as that is no longer lower.
  while (alive > most && !g_mostWorkersAlive.compare_exchange_weak(most, alive)) {}
  DWORD result = 0;
  HANDLE handles[2] = {m_evStop, m_hServerEvent};
  for (;;) {
    // The stop event comes first in the array because, with both set, the wait reports the lowest
    // index; a busy server therefore can't delay a stop.
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, 2000);
    if (r == WAIT_OBJECT_0) {
      result = DWORD(-1);
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) {  // silence (or a broken event)
      // The run number is stored before the notice goes out, since OnWorkerEnded compares it on
      // arrival.
      m_nEndedRun.store(run);
      m_view.WorkerEnded();
      result = 0;
      break;
    }
    // The first signal of a run has number 0 and is always worked on. With m_nEveryN at 10 the
    // next are 10, 20 and so on; the others are only acknowledged to the view.
    const uint32_t old = m_nSignalCount++;
    if (old % uint32_t(std::max(1, m_nEveryN)) != 0) {
      m_view.SignalDone();
      continue;
    }
    int n = kRecordBufferRecords;
    // Reading happens outside the lock: while a run is on, only the worker touches the record
    // buffer, and a slow library call then doesn't hold up a reset from the dialog.
    m_link.GetRecords(&n, m_pRecords.data());
    n = std::clamp(n, 0, kRecordBufferRecords);
    EnterCriticalSection(&m_csAverage);
    m_bSweepsAdded = false;
    // The order matters: samples and triggers go in first, then due triggers use them, and only
    // then are queues and rings trimmed. Trimming earlier could drop samples that a due trigger
    // still needs.
    SplitRecords(n);
    // While frozen, triggers and samples are still collected, and the trimming below keeps them
    // bounded. After unfreezing, a pending trigger still counts if the rings hold its whole
    // window.
    if (!m_bFrozen.load()) CompleteTriggers();
    TrimQueues();
    TrimRings();
    const bool repaint = m_bSweepsAdded;
    if (repaint) PublishAverages();
    LeaveCriticalSection(&m_csAverage);
    // The view is called after the lock is released, so painting never waits for the averaging of
    // this batch.
    if (repaint) m_view.RequestGridRepaint();
    m_view.SignalDone();
  }
  --g_workersAlive;
  return result;
}

void MoxEngine::AppendSamples(ChanRing& ring, int n, const int16_t* samples) {
  if (ring.m_nCapacity < 2 || n <= 0) return;
  // A block larger than the ring is cut to its last samples, since the rest would be overwritten
  // at once.
  if (n > ring.m_nCapacity - 1) {  // only the newest fit
    samples += n - (ring.m_nCapacity - 1);
    n = ring.m_nCapacity - 1;
  }
  // At most capacity minus one samples are held, so a full ring and an empty one never have equal
  // read and write positions. With capacity 5000, 4990 held and 20 new, the overflow is 11: the 11
  // oldest go and the count ends at 4999.
  const int overflow = ring.m_nCount - ring.m_nCapacity + n + 1;
  if (overflow > 0) {
    ring.m_nStart = (ring.m_nStart + overflow) % ring.m_nCapacity;
    ring.m_nCount -= overflow;
  }
  for (int i = 0; i < n; ++i) {
    ring.m_pSamples[size_t(ring.m_nWrite)] = samples[i];
    ring.m_nWrite = (ring.m_nWrite + 1) % ring.m_nCapacity;
  }
  ring.m_nCount += n;
}

// Stores the tick at which the trigger's window ends, not the trigger itself, because that is the
// moment CompleteTriggers has to wait for. In a full queue the oldest entry gives way, so the
// newest trigger is never refused.
void MoxEngine::PushTrigger(TrigQueue& q, uint32_t end, int windowSamples) {
  if (q.m_nCapacity <= 0) return;
  if (q.m_nPending == q.m_nCapacity) {  // full: the oldest pending trigger goes
    q.m_nRead = (q.m_nRead + 1) % q.m_nCapacity;
    --q.m_nPending;
  }
  q.m_pStamps[size_t(q.m_nWrite)] = end;
  q.m_nWrite = (q.m_nWrite + 1) % q.m_nCapacity;
  ++q.m_nPending;
  q.m_nWindowSamples = windowSamples;
}

// Goes through the batch three times. The times come first, so m_dwNewest covers the whole batch;
// samples and triggers follow. The caller holds m_csAverage. The third pass changes Channel in the
// records in place, so a batch can be split only once.
void MoxEngine::SplitRecords(int count) {
  const uint32_t tps = uint32_t(std::max(1, int(kTicksPerSecond) / std::max(1, m_nRate)));
  LongWaveFormStructure* rec = m_pRecords.data();
  // 1. times
  if (count > 0) {
    // The batch is not assumed to be in time order, so the earliest start and the latest end are
    // searched for. A continuous block reaches past its stamp by its samples: 20 samples of 40
    // ticks add 800.
    uint32_t first = rec[0].Head.TimeStamp, end = first;
    for (int i = 0; i < count; ++i) {
      const TimeStampStructure& h = rec[i].Head;
      uint32_t e = h.TimeStamp;
      if (h.Type == server::kRecordTypeContinuous && h.NumSamples <= server::kMaxContinuousSamples)
        e += tps * h.NumSamples;
      if (!NotBefore(h.TimeStamp, first)) first = h.TimeStamp;
      if (NotBefore(e, end)) end = e;
    }
    // The newest time only moves forward, so a batch that ends earlier can't make triggers that
    // were due look early again. The first batch of a run is taken as it is.
    if (m_dwNewest == 0 || NotBefore(end, m_dwNewest)) m_dwNewest = end;
    if (m_dwFirst == 0) m_dwFirst = first;
  }
  // 2. continuous data
  const int stripChan = m_nStripChan.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    const TimeStampStructure& h = rec[i].Head;
    if (h.Type != server::kRecordTypeContinuous) continue;
    const int ch = h.Channel;
    const int n = int(int8_t(h.NumSamples));  // a count above 120 or below 0 is no block
    if (ch < 0 || ch >= kRings || n < 0 || n > server::kMaxContinuousSamples) continue;
    ChanRing& ring = m_rings[size_t(ch)];
    if (!ring.m_bEnabled || ring.m_nCapacity < 2) continue;
    // A block that does not continue the ring (records lost, server
    // restarted) would put the older samples at the wrong times.
    if (ring.m_bHasEnd && ring.m_nCount > 0) {
      // The signed difference between the block's stamp and the expected one, right across a wrap.
      // More than half a block either way counts as a break: with 20 samples of 40 ticks, 400
      // ticks still pass and 440 empty the ring. Smaller differences are taken as jitter.
      const int64_t gap = int64_t(int32_t(h.TimeStamp - ring.m_dwEnd));
      if (std::llabs(gap) * 2 > int64_t(std::max<uint32_t>(tps, tps * uint32_t(std::max(n, 1))))) {
        ring.m_nCount = 0;
        ring.m_nStart = ring.m_nWrite;
      }
    }
    AppendSamples(ring, n, rec[i].Samples);
    // The end comes from the block's own stamp rather than from the previous end, so tolerated
    // jitter does not add up over many blocks.
    ring.m_dwEnd = h.TimeStamp + tps * uint32_t(n);
    ring.m_bHasEnd = true;
    if (ch == stripChan) m_view.StripBlock(h.TimeStamp, rec[i].Samples, n);
  }
  // 3. triggers and gating
  const uint32_t postTicks = uint32_t(std::trunc(double(uint32_t(m_nPostMs)) / 1000.0 * kTicksPerSecond + 0.5));
  const int window = WindowSamples(m_nPreMs, m_nPostMs, m_nRate);
  // The dialog may change the strip's trigger while the worker runs, hence an atomic. Relaxed
  // order is enough, as no other data depends on it.
  const int stripTrig = m_nStripTrig.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    TimeStampStructure& h = rec[i].Head;
    const bool spike = h.Type == server::kRecordTypeSpike && h.Channel >= 1 && h.Channel <= 128 && h.Unit >= 1 &&
                       h.Unit <= 4;  // at most four units per channel
    const bool event =
        h.Type == server::kRecordTypeEvent &&
        ((h.Channel >= 1 && h.Channel <= 16) ||
         (h.Channel == server::kStrobeChannel && h.Unit >= m_set.StrobeMin && h.Unit <= m_set.StrobeMax));
    // The gate is updated before the trigger is queued and before Channel is made zero-based,
    // because the gate settings are compared with the numbers the server sends. An event that
    // opens the gate is therefore counted itself, and one that shuts it is not.
    if (m_set.Gating != 0) UpdateGate(rec[i], event);
    if (spike && m_set.TrigType == 0) {
      h.Channel = int16_t(h.Channel - 1);
      // Four slots per channel: channel 3, unit 2 becomes 2 * 4 + 2 - 1 = 9, and channel 128, unit
      // 4 becomes 511. RebuildAvailable numbers units the same way, so a selected trigger's number
      // is also its queue's index.
      const int slot = h.Channel * 4 + h.Unit - 1;
      if (m_bGateOpen) PushTrigger(m_spikeQueues[size_t(slot)], h.TimeStamp + postTicks, window);
      // The strip shows the tick even when the gate is shut; the gate only decides what is
      // averaged.
      if (slot == stripTrig) m_view.StripTick(h.TimeStamp, slot % 4);
    } else if (event && m_set.TrigType == 1) {
      // Events 1 to 16 use queues 0 to 15, and the strobed word takes queue 16.
      h.Channel = int16_t(h.Channel == server::kStrobeChannel ? 16 : h.Channel - 1);
      if (m_bGateOpen) PushTrigger(m_eventQueues[size_t(h.Channel)], h.TimeStamp + postTicks, window);
      if (h.Channel == stripTrig) m_view.StripTick(h.TimeStamp, 4);
    }
  }
}

// Gating 1 opens on an event and shuts after GateTime milliseconds; other nonzero kinds open on
// one event and shut on another. The caller holds m_csAverage, which ResetAveragesLocked needs.
void MoxEngine::UpdateGate(const LongWaveFormStructure& r, bool isEventTrigger) {
  const int gating = m_set.Gating;
  if (gating == 0) return;
  // Events matter for both kinds. An open timed gate also looks at every other record, so that it
  // shuts when its time is up even if no further event comes.
  if (!isEventTrigger && !(m_bGateOpen && gating == 1)) return;
  const bool strobed = gating == 1 ? m_set.StrobedGate != 0 : m_set.StrobedGate2 != 0;
  bool hasValue = true;
  // Without strobing the channel number is compared. With strobing the value is the word carried
  // in Unit, and an event on another channel has no value, so it can neither open nor shut the
  // gate by value.
  int value = r.Head.Channel;
  if (strobed) {
    if (r.Head.Channel == server::kStrobeChannel) value = r.Head.Unit;
    else hasValue = false;
  }
  if (m_bGateOpen) {
    if (gating == 1) {
      // The tick count difference is unsigned, so it stays right when GetTickCount wraps. The time
      // is checked only when a record arrives, not by a timer.
      if (int64_t(GetTickCount() - m_dwGateOpened) >= int64_t(m_set.GateTime)) {
        m_bGateOpen = false;
        m_dwGateOpened = 0;
      }
    } else if (hasValue && isEventTrigger && value == m_set.GateOffEvent) {
      m_bGateOpen = false;
    }
  } else if (isEventTrigger && hasValue) {
    const int on = gating == 1 ? m_set.GateOnEvent : m_set.GateOnEvent2;
    if (value == on) {
      if (m_set.ResetOnGateOpen) ResetAveragesLocked();
      m_bGateOpen = true;
      if (gating == 1) m_dwGateOpened = GetTickCount();
    }
  }
}

// Takes each queue from its oldest trigger and stops at the first one that must still wait, so
// triggers are completed in the order they were queued. Runs after SplitRecords, under
// m_csAverage.
void MoxEngine::CompleteTriggers() {
  const int nq = ActiveQueueCount();
  for (int qi = 0; qi < nq; ++qi) {
    TrigQueue& q = ActiveQueue(qi);
    if (q.m_nPending == 0) continue;
    // A queue whose trigger is not selected feeds no average, but its entries still have to leave,
    // or it would stay full.
    if (q.m_nAverageCount == 0) {  // nothing fed: due triggers simply go
      while (q.m_nPending > 0 && NotBefore(m_dwNewest, q.m_pStamps[size_t(q.m_nRead)])) {
        q.m_nRead = (q.m_nRead + 1) % q.m_nCapacity;
        --q.m_nPending;
      }
      continue;
    }
    while (q.m_nPending > 0) {
      const uint32_t e = q.m_pStamps[size_t(q.m_nRead)];
      if (!NotBefore(m_dwNewest, e)) break;
      // Due only when every ring it feeds holds data up to its end, unless
      // a ring lags so far that it will not catch up.
      bool wait = false;
      // Once the newest time is more than kMaxRingLagTicks past the end, the trigger waits for no
      // ring. Channels that have the data get their sweep, the lagging ones are passed over, and
      // the queue moves on.
      const bool stale = uint32_t(m_dwNewest - e) > kMaxRingLagTicks;
      for (int a = 0; a < q.m_nAverageCount && !wait && !stale; ++a) {
        const ChanRing& ring = m_rings[size_t(m_blocks[size_t(q.m_nAverages[a])].m_nChan)];
        if (!ring.m_bHasEnd || !NotBefore(ring.m_dwEnd, e)) wait = true;
      }
      if (wait) break;
      for (int a = 0; a < q.m_nAverageCount; ++a) {
        AvgBlock& block = m_blocks[size_t(q.m_nAverages[a])];
        const ChanRing& ring = m_rings[size_t(block.m_nChan)];
        if (!ring.m_bHasEnd || !NotBefore(ring.m_dwEnd, e)) continue;
        // Distance back from the write position to the window's first sample: samples received
        // after the end, plus the window. With the ring 400 ticks past the end, 40 ticks a sample
        // and a window of 2800, d is 2810; from write position 1000 in a ring of 5000 the start is
        // -1810, wrapped to 3190.
        const uint32_t d = (ring.m_dwEnd - e) / uint32_t(q.m_nTicksPerSample) + uint32_t(q.m_nWindowSamples);
        // If the ring no longer holds, or never held, the whole window, this channel misses the
        // sweep rather than averaging wrong samples. The trigger is still used up.
        if (d > uint32_t(ring.m_nCount) || block.m_nWindow <= 0) continue;
        int start = ring.m_nWrite - int(d);
        if (start < 0) start += ring.m_nCapacity;
        AddSweep(block, ring, start);
        m_dirty[size_t(q.m_nAverages[a])] = 1;
        m_bSweepsAdded = true;
      }
      q.m_nRead = (q.m_nRead + 1) % q.m_nCapacity;
      --q.m_nPending;
    }
  }
}

// Mode 0 averages without end. Mode 2 clears a full average and starts over with this sweep, so
// with a limit of 100 the 101st becomes the first of a new average. Other modes keep the full
// average and ignore further sweeps. A limit of -1 means no limit.
void MoxEngine::AddSweep(AvgBlock& block, const ChanRing& ring, int start) {
  const int mode = m_set.AveragingMode, limit = m_set.AveragingCount;
  if (mode == 2 && block.m_nCount == limit) {
    std::fill_n(block.m_dMean.begin(), block.m_nWindow, 0.0);
    std::fill_n(block.m_dMin.begin(), block.m_nWindow, 0.0);
    std::fill_n(block.m_dMax.begin(), block.m_nWindow, 0.0);
    block.m_nCount = 0;
  }
  if (mode != 0 && limit != -1 && block.m_nCount >= limit) return;
  const double k = block.m_nCount;
  // Running mean without a stored sum. With 3 sweeps so far, w is 0.75 and v is 0.25, so a mean of
  // 10 and a sample of 18 give 12. For the first sweep w is 0 and the sample replaces the mean.
  const double w = k / (k + 1), v = 1 - w;
  const int cap = ring.m_nCapacity, n = std::min(block.m_nWindow, kMaxWindow);
  const int16_t* src = ring.m_pSamples.data();
  double* mean = block.m_dMean.data();
  int pos = start % cap;
  if (m_set.ShowMinMax) {
    double* mn = block.m_dMin.data();
    double* mx = block.m_dMax.data();
    for (int i = 0; i < n; ++i) {
      const double m = v * src[pos] + w * mean[i];
      mean[i] = m;
      // The bounds follow the running mean at each point, not the single samples.
      if (mn[i] > m) mn[i] = m;
      if (m > mx[i]) mx[i] = m;
      // The window may run over the end of the ring, so the position wraps on its own, separately
      // from the index into the mean.
      if (++pos == cap) pos = 0;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      mean[i] = v * src[pos] + w * mean[i];
      if (++pos == cap) pos = 0;
    }
  }
  ++block.m_nCount;
}

void MoxEngine::TrimQueues() {
  const int nq = ActiveQueueCount();
  for (int qi = 0; qi < nq; ++qi) {
    TrigQueue& q = ActiveQueue(qi);
    // Keeps free slots for the next batch, 128 for spikes and 32 for events, which leaves at most
    // 384 and 96 pending. The oldest go first. This matters most while frozen, when nothing
    // completes triggers.
    const int limit = q.m_nCapacity - (q.m_nKind == 0 ? 128 : 32);
    if (q.m_nPending > limit && limit >= 0) {
      const int excess = q.m_nPending - limit;
      q.m_nRead = (q.m_nRead + excess) % q.m_nCapacity;
      q.m_nPending = limit;
    }
  }
}

void MoxEngine::TrimRings() {
  const int rings = std::min(m_nContChans, kRings);
  for (int c = 0; c < rings; ++c) {
    ChanRing& r = m_rings[size_t(c)];
    // Room for the next batch, but never a negative count at low rates.
    const int keep = std::max(0, r.m_nCapacity - std::min(1000, r.m_nCapacity / 5));
    if (r.m_nCount > keep) {
      const int excess = r.m_nCount - keep;
      r.m_nStart = (r.m_nStart + excess) % r.m_nCapacity;
      r.m_nCount = keep;
    }
  }
}

// ---- averages -------------------------------------------------------------------------------

void MoxEngine::BuildAverages() {
  // Called with m_csAverage held and before the worker starts. Blocks are numbered along the
  // triggers and then by channel, so with 4 triggers the second channel starts at block 4.
  // OnGridClick relies on this to turn a grid cell into a block number.
  m_nBlocks = 0;
  for (TrigQueue& q : m_spikeQueues) q.m_nAverageCount = 0;
  for (TrigQueue& q : m_eventQueues) q.m_nAverageCount = 0;
  const int window = WindowSamples(m_set.TPre, m_set.TPost, m_nRate);
  for (int ci = 0; ci < m_nSelContCount; ++ci) {
    for (int ti = 0; ti < m_nSelTrigCount && m_nBlocks < kMaxBlocks; ++ti) {
      const int t = m_nSelTrig[ti];
      TrigQueue* q = nullptr;
      if (m_set.TrigType == 0 && t >= 0 && t < kSpikeQueues) q = &m_spikeQueues[size_t(t)];
      if (m_set.TrigType == 1 && t >= 0 && t < kEventQueues) q = &m_eventQueues[size_t(t)];
      if (!q) continue;
      const int k = m_nBlocks++;
      AvgBlock& b = m_blocks[size_t(k)];
      b.m_nChan = m_nSelCont[ci];
      b.m_nTrigKind = m_set.TrigType;
      b.m_nTrig = t;
      b.m_nPreMs = m_set.TPre;
      b.m_nPostMs = m_set.TPost;
      b.m_nWindow = std::clamp(window, 0, kMaxWindow);
      std::fill(b.m_dMean.begin(), b.m_dMean.end(), 0.0);
      std::fill(b.m_dMin.begin(), b.m_dMin.end(), 0.0);
      std::fill(b.m_dMax.begin(), b.m_dMax.end(), 0.0);
      b.m_nCount = 0;
      // The link from trigger to averages: CompleteTriggers walks this list to find each block,
      // and through it the ring, that a trigger feeds.
      q->m_nAverages[q->m_nAverageCount++] = k;
      std::sort(q->m_nAverages, q->m_nAverages + q->m_nAverageCount);
    }
  }
  // Marks everything changed, so that the copies left from an earlier run are all replaced.
  std::fill(m_dirty.begin(), m_dirty.end(), 1);
  PublishAverages();
}

// The caller holds m_csAverage: the dialog through ResetAverages, the worker when the gate opens.
// Queued triggers and ring samples stay, so only the sums start again.
void MoxEngine::ResetAveragesLocked() {
  for (int k = 0; k < m_nBlocks; ++k) {
    AvgBlock& b = m_blocks[size_t(k)];
    std::fill(b.m_dMean.begin(), b.m_dMean.end(), 0.0);
    std::fill(b.m_dMin.begin(), b.m_dMin.end(), 0.0);
    std::fill(b.m_dMax.begin(), b.m_dMax.end(), 0.0);
    b.m_nCount = 0;
    m_dirty[size_t(k)] = 1;
  }
  m_bSweepsAdded = true;  // the worker publishes and repaints after its batch
}

void MoxEngine::PublishAverages() {
  // Callers already hold m_csAverage, and CopyAverage takes this lock alone, so the two locks are
  // never taken in opposite order. Painting then waits only for this copy, not for the averaging.
  std::lock_guard<std::mutex> lock(m_snapLock);
  m_nSnapBlocks = m_nBlocks;
  for (int k = 0; k < m_nBlocks; ++k) {
    // Only blocks changed since the last call are copied, and only the part of their buffers the
    // window uses.
    if (!m_dirty[size_t(k)]) continue;
    m_dirty[size_t(k)] = 0;
    const AvgBlock& b = m_blocks[size_t(k)];
    AvgSnapshot& s = m_snapshots[size_t(k)];
    s.chan = b.m_nChan;
    s.trigKind = b.m_nTrigKind;
    s.trig = b.m_nTrig;
    s.window = b.m_nWindow;
    s.count = b.m_nCount;
    s.mean.assign(b.m_dMean.begin(), b.m_dMean.begin() + b.m_nWindow);
    s.min.assign(b.m_dMin.begin(), b.m_dMin.begin() + b.m_nWindow);
    s.max.assign(b.m_dMax.begin(), b.m_dMax.begin() + b.m_nWindow);
  }
}

// Gives the painter a copy of its own, so it can draw without any lock. Returns false, leaving out
// as it was, for a number outside the published blocks.
bool MoxEngine::CopyAverage(int block, AvgSnapshot& out) const {
  std::lock_guard<std::mutex> lock(m_snapLock);
  if (block < 0 || block >= m_nSnapBlocks) return false;
  out = m_snapshots[size_t(block)];
  return true;
}

// ---- commands -------------------------------------------------------------------------------

void MoxEngine::ResetAverages() {
  EnterCriticalSection(&m_csAverage);
  ResetAveragesLocked();
  // Published here as well, because a silent server would otherwise leave the old curves on the
  // screen.
  PublishAverages();
  LeaveCriticalSection(&m_csAverage);
  m_view.RequestGridRepaint();
}

void MoxEngine::OnFreeze() {
  const bool frozen = !m_bFrozen.load();
  // The worker reads the flag once per batch, so a freeze takes effect from its next batch. The
  // caption names what the button will do next.
  m_bFrozen.store(frozen);
  m_view.SetItemText(ids::kFreeze, Text(frozen ? "run" : "freeze"));
}

// Up needs a full row above the first visible block; Down needs blocks beyond the visible ones.
// With 4 columns, 2 rows and first block 4, the view ends before block 12, so Down is on when
// there are 16 blocks. The other paging code repeats these tests.
void MoxEngine::ApplyUpDown() {
  m_view.EnableItem(ids::kUp, m_nFirstBlock >= m_nCols);
  m_view.EnableItem(ids::kDown, int64_t(m_nRowsShown) * m_nCols + m_nFirstBlock < m_nBlocks);
}

void MoxEngine::OnPageUp() {
  if (m_nState != 3 || m_nFirstBlock < m_nCols || m_nCols <= 0) return;
  m_nFirstBlock -= m_nCols;
  m_view.RequestGridRepaint();
  ApplyUpDown();
}

void MoxEngine::OnPageDown() {
  if (m_nState != 3 || !(int64_t(m_nRowsShown) * m_nCols + m_nFirstBlock < m_nBlocks) || m_nCols <= 0) return;
  m_nFirstBlock += m_nCols;
  m_view.RequestGridRepaint();
  ApplyUpDown();
}

void MoxEngine::OnMoreRows() {
  if (m_nRowsShown >= m_nSelContCount || m_nRowsShown < 0) return;
  if (m_nRowsShown + 1 >= m_nSelContCount) m_view.EnableItem(ids::kMoreChans, false);
  const int total = m_nBlocks;
  // Moves the first block back when the extra row would run past the end. With 16 blocks, 4
  // columns and first block 8, going from 2 to 3 rows would need 20, so the first block becomes 4
  // and the last row is filled.
  if (m_nFirstBlock + (m_nRowsShown + 1) * m_nCols > total)
    m_nFirstBlock = std::max(0, total - (m_nRowsShown + 1) * m_nCols);
  ++m_nRowsShown;
  m_view.RequestGridRepaint();
  m_view.EnableItem(ids::kLessChans, true);
  ApplyUpDown();
}

void MoxEngine::OnFewerRows() {
  if (m_nRowsShown < 2) return;
  --m_nRowsShown;
  if (m_nRowsShown == 1) m_view.EnableItem(ids::kLessChans, false);
  m_view.RequestGridRepaint();
  m_view.EnableItem(ids::kMoreChans, true);
  ApplyUpDown();
}

void MoxEngine::OnGlobalAvg() {
  m_bGlobalAvg = !m_bGlobalAvg;
  m_set.GlobalAvg = m_bGlobalAvg ? 1 : 0;
  m_view.RequestGridRepaint();
}

// Menu commands follow the same conditions as their buttons, and commands not listed are always
// enabled.
bool MoxEngine::CommandEnabled(int command) const {
  const bool running = m_nState == 3;
  switch (command) {
    case ids::kCmdReset:
    case ids::kCmdFreeze: return running;
    case ids::kCmdPrevChans: return running && m_nFirstBlock >= m_nCols;
    case ids::kCmdNextChans: return running && int64_t(m_nRowsShown) * m_nCols + m_nFirstBlock < m_nBlocks;
    case ids::kCmdMoreChans: return running && m_nRowsShown < m_nSelContCount;
    case ids::kCmdLessChans: return running && m_nRowsShown > 1;
    case ids::kCmdOptions:
    case ids::kCmdResetDefaults: return !running;
    default: return true;
  }
}

void MoxEngine::OnGridClick(int x, int y, int width, int height) {
  if (m_nState != 2 && m_nState != 3) return;
  if (m_bZoom || m_nCols <= 0 || m_nRowsShown <= 0 || width <= 0 || height <= 0) return;
  const float cw = float(width) / float(m_nCols), rh = float(height) / float(m_nRowsShown);
  // In a grid of 4 columns and 3 rows over 800 by 600, a click at 450, 250 gives column 2 and row
  // 1, so block 6 when the first block is 0.
  const int col = int(float(x) / cw), row = int(float(y) / rh);
  if (col < 0 || row < 0 || col >= m_nCols || row >= m_nRowsShown) return;
  const int k = m_nFirstBlock + row * m_nCols + col;
  if (k < 0 || k >= m_nBlocks) return;
  m_nZoomBlock = k;
  // The strip follows the chosen block. Both numbers are stored before the strip restarts, and
  // they are atomic because the worker reads them while it splits records.
  m_nStripChan.store(m_blocks[size_t(k)].m_nChan);
  m_nStripTrig.store(m_blocks[size_t(k)].m_nTrig);
  m_view.StripRestart();
  m_view.RequestGridRepaint();
}

void MoxEngine::OnGridDblClick() {
  if (m_nState != 2 && m_nState != 3) return;
  m_bZoom = !m_bZoom;
  // The blocks may have been rebuilt with a smaller selection since the zoom block was picked.
  if (m_nZoomBlock >= m_nBlocks) m_nZoomBlock = 0;
  // A zoomed view has no rows to page or add, so those buttons go off; leaving the zoom works
  // their states out again from the layout.
  if (m_bZoom) {
    for (int id : {ids::kDown, ids::kUp, ids::kMoreChans, ids::kLessChans}) m_view.EnableItem(id, false);
  } else {
    m_view.EnableItem(ids::kMoreChans, m_nRowsShown < m_nSelContCount);
    m_view.EnableItem(ids::kLessChans, m_nRowsShown > 1);
    ApplyUpDown();
  }
  m_view.RequestGridRepaint();
}

// ---- selections -----------------------------------------------------------------------------

void MoxEngine::RebuildEnabled() {
  m_nEnabledCount = 0;
  const int n = std::clamp(m_nContChans, 0, kRings);
  for (int c = 0; c < n; ++c)
    if (m_nChanEnabled[c] != 0) m_nEnabled[m_nEnabledCount++] = c;
}

// Fills m_nAvail with queue numbers. Every event queue is always offered, while spikes depend on
// the sorted units the server reports. It returns false with an empty list when there are none, so
// a caller that needs the old list must save it first.
bool MoxEngine::RebuildAvailable(bool) {
  m_nAvailCount = 0;
  if (m_set.TrigType != 0) {
    for (int t = 0; t < kEventQueues; ++t) m_nAvail[m_nAvailCount++] = t;
    return true;
  }
  int units[128] = {};
  m_link.GetNumUnits(units);
  for (int c = 0; c < 128; ++c) {
    const int n = std::clamp(units[c], 0, 4);  // at most four units per channel
    for (int u = 0; u < n; ++u) m_nAvail[m_nAvailCount++] = c * 4 + u;
  }
  return m_nAvailCount > 0;
}

// SplitRecords drops blocks of channels without this flag, so it has to be set again whenever the
// channel selection changes.
void MoxEngine::SetRingFlags() {
  for (ChanRing& r : m_rings) r.m_bEnabled = 0;
  for (int i = 0; i < m_nSelContCount; ++i) m_rings[size_t(m_nSelCont[i])].m_bEnabled = 1;
}

// One row per continuous channel and one column per trigger. All rows are visible at first, so
// there is nothing to add or page to.
void MoxEngine::ResetGridLayout() {
  m_nRowsShown = m_nSelContCount;
  m_nCols = m_nSelTrigCount;
  m_nFirstBlock = 0;
  if (m_nZoomBlock >= m_nSelContCount * m_nSelTrigCount) m_nZoomBlock = 0;
  m_view.EnableItem(ids::kMoreChans, false);
  m_view.EnableItem(ids::kUp, false);
  m_view.EnableItem(ids::kDown, false);
  m_view.EnableItem(ids::kLessChans, true);
}

bool MoxEngine::BuildTriggerList() {
  if (m_set.TrigType == 0) {
    int saved[kSpikeQueues];
    const int savedCount = m_nAvailCount;
    // RebuildAvailable empties the list before it knows whether units exist. Putting the old one
    // back on failure keeps it matching the selection, which is still untouched at that point.
    std::copy(m_nAvail, m_nAvail + savedCount, saved);
    if (!RebuildAvailable(true)) {
      std::copy(saved, saved + savedCount, m_nAvail);
      m_nAvailCount = savedCount;
      m_view.ShowMessage(Text("Fatal error: no sorted units available as triggers!"));
      return false;
    }
  } else {
    RebuildAvailable(true);
  }
  m_nSelTrigCount = m_nAvailCount;
  std::copy(m_nAvail, m_nAvail + m_nAvailCount, m_nSelTrig);
  m_nStripTrig.store(m_nSelTrig[0]);
  RebuildEnabled();
  m_nSelContCount = m_nEnabledCount;
  std::copy(m_nEnabled, m_nEnabled + m_nEnabledCount, m_nSelCont);
  m_nStripChan.store(m_nSelContCount > 0 ? m_nSelCont[0] : 0);
  // The first selection is kept to 16 averages: up to 16 channels for a single trigger, up to 16
  // triggers for a single channel, otherwise at most 4 by 4. The dialogs can choose more
  // afterwards.
  if (m_nSelTrigCount == 1) m_nSelContCount = std::min(m_nSelContCount, 16);
  else if (m_nSelContCount == 1) m_nSelTrigCount = std::min(m_nSelTrigCount, 16);
  else {
    m_nSelContCount = std::min(m_nSelContCount, 4);
    m_nSelTrigCount = std::min(m_nSelTrigCount, 4);
  }
  ResetGridLayout();
  UpdateSelectionLabels();
  m_view.EnableItem(ids::kGlobalAvg, m_nSelTrigCount == 1);
  CString s;
  s.Format(
      "A total of %d continuous channels and %d triggers are available; using first %d continuous and first "
      "%d trigger channels.  Click 'Continuous chans' or 'Trigger chans' buttons to change selections.",
      m_nEnabledCount, m_nAvailCount, m_nSelContCount, m_nSelTrigCount);
  m_view.ShowMessage(s);
  SetRingFlags();
  return true;
}

void MoxEngine::UpdateSelectionLabels() {
  const char* kind = m_set.TrigType == 0 ? "spike" : "event";
  CString s;
  if (m_nSelTrigCount == 1) s.Format("1 %s trigger chan selected", kind);
  else s.Format("%d %s trigger chans selected", m_nSelTrigCount, kind);
  m_view.SetItemText(ids::kTrigLabel, s);
  s.Format("%d continuous chans selected", m_nSelContCount);
  m_view.SetItemText(ids::kContLabel, s);
}

// Rebuilds the list it names, since OnChanDlgOk takes the chosen positions as indexes into
// m_nAvail or m_nEnabled. The items must therefore keep the order of those arrays.
std::vector<CString> MoxEngine::ChanDlgItems(bool triggers) {
  std::vector<CString> items;
  CString s;
  if (!triggers) {
    RebuildEnabled();
    for (int i = 0; i < m_nEnabledCount; ++i) {
      s.Format("AD%02d", m_nEnabled[i] + 1);
      items.push_back(s);
    }
  } else if (m_set.TrigType == 1) {
    RebuildAvailable(false);
    for (int e = 1; e <= 16; ++e) {
      s.Format("Event%3d", e);
      items.push_back(s);
    }
    // Has to stay last: its position 16 is the queue that SplitRecords uses for strobed words.
    items.push_back(CString("Strobed word"));
  } else {
    if (!RebuildAvailable(false)) m_view.ShowMessage(Text("No sorted units available as triggers!"));
    for (int i = 0; i < m_nAvailCount; ++i) {
      // Takes the slot number apart again: 9 is channel 9 / 4 + 1 = 3 and unit 9 % 4 = 1, shown as
      // DSP3b.
      s.Format("DSP%d%c", m_nAvail[i] / 4 + 1, char('a' + m_nAvail[i] % 4));
      items.push_back(s);
    }
  }
  return items;
}

void MoxEngine::OnChanDlgOk(bool triggers, const std::vector<int>& selected) {
  if (m_nState == 3) return;
  const int items = triggers ? m_nAvailCount : m_nEnabledCount;
  std::vector<int> sel;
  for (int p : selected)
    if (p >= 0 && p < items && sel.size() < 1024) sel.push_back(p);
  // An empty choice falls back to the first item, so a selection is never left empty while there
  // is something to select.
  if (sel.empty() && items > 0) sel.push_back(0);
  if (triggers) {
    m_nSelTrigCount = 0;
    for (int p : sel) m_nSelTrig[m_nSelTrigCount++] = m_nAvail[p];
    if (m_nSelTrigCount > 0) m_nStripTrig.store(m_nSelTrig[0]);
  } else {
    m_nSelContCount = 0;
    for (int p : sel) m_nSelCont[m_nSelContCount++] = m_nEnabled[p];
    if (m_nSelContCount > 0) m_nStripChan.store(m_nSelCont[0]);
  }
  // Channels are kept and triggers are cut to fit. The product can exceed the limit only when both
  // counts are above zero, so the division is never by zero.
  if (m_nSelContCount * m_nSelTrigCount > kMaxBlocks) {
    m_nSelTrigCount = kMaxBlocks / m_nSelContCount;
    CString s;
    s.Format("Warning: a maximum of %d triggered averages are supported - using first %d triggers", kMaxBlocks,
             m_nSelTrigCount);
    m_view.ShowMessage(s);
  }
  UpdateSelectionLabels();
  if (triggers) m_view.EnableItem(ids::kGlobalAvg, m_nSelTrigCount == 1);
  if (m_nSelContCount != 0 && m_nSelTrigCount != 0) {
    m_nState = 2;
    ResetGridLayout();
    if (!triggers) SetRingFlags();
  }
}

// The selections change what the worker reads: never while it runs.
void MoxEngine::OnSpikeTriggered() {
  if (m_nState == 3) return;
  SwitchTrigType(0);
}

void MoxEngine::OnEventTriggered() {
  if (m_nState == 3) return;
  SwitchTrigType(1);
}

// A refused list (no sorted units) keeps the kind, the selection and the
// labels that go together, and the radio buttons show that kind again.
void MoxEngine::SwitchTrigType(int type) {
  const int old = m_set.TrigType;
  // Set before the list is built, because BuildTriggerList and the labels it writes read the kind
  // from m_set.
  m_set.TrigType = type;
  if (!BuildTriggerList()) m_set.TrigType = old;
  m_view.CheckItem(ids::kSpikeTriggered, m_set.TrigType == 0);
  m_view.CheckItem(ids::kEventTriggered, m_set.TrigType == 1);
}

// ---- options and settings -----------------------------------------------------------------

void MoxEngine::ApplyOptions(const MoxSettings& options) {
  // Takes over only the fields copied below. Pre and post times, trigger kind and global average
  // belong to the main dialog and stay as they are.
  if (m_nState == 3) return;
  const int oldGating = m_set.Gating;
  m_set.StrobeMax = options.StrobeMax;
  m_set.StrobeMin = options.StrobeMin;
  m_set.AveragingMode = options.AveragingMode;
  m_set.AveragingCount = options.AveragingCount;
  m_set.ShowMinMax = options.ShowMinMax;
  m_set.ShowVGrid = options.ShowVGrid;
  m_set.Gating = options.Gating;
  m_set.GateOnEvent = options.GateOnEvent;
  m_set.GateTime = options.GateTime;
  m_set.GateOnEvent2 = options.GateOnEvent2;
  m_set.GateOffEvent = options.GateOffEvent;
  m_set.StrobedGate = options.StrobedGate;
  m_set.StrobedGate2 = options.StrobedGate2;
  m_set.RefreshSpeed = options.RefreshSpeed;
  m_set.ResetOnGateOpen = options.ResetOnGateOpen;
  m_set.Normalise();
  // Compared after Normalise, so the value really in use decides. Newly switched on gating starts
  // shut and waits for its opening event; switching it off opens the gate. A change from one kind
  // to another leaves the gate as it stands.
  if (oldGating == 0 && m_set.Gating != 0) m_bGateOpen = false;
  if (oldGating != 0 && m_set.Gating == 0) m_bGateOpen = true;
  ComputeEveryN();
}

void MoxEngine::DefaultSettings() {
  m_set = MoxSettings();
  m_bGateOpen = true;  // the defaults have no gating: a gate shut by gating would never open again
  m_bGlobalAvg = false;
}

void MoxEngine::OnResetDefaults() {
  if (m_nState == 3) return;
  const int oldTrigType = m_set.TrigType;
  DefaultSettings();
  CString s;
  s.Format("%d", m_set.TPre);
  m_view.SetItemText(ids::kPreTime, s);
  s.Format("%d", m_set.TPost);
  m_view.SetItemText(ids::kPostTime, s);
  m_view.CheckItem(ids::kSpikeTriggered, true);
  m_view.CheckItem(ids::kEventTriggered, false);
  m_view.CheckItem(ids::kGlobalAvg, false);
  ComputeEveryN();
  // The selection still holds event queue numbers, which would name the wrong spike slots, so the
  // list has to be rebuilt. Before a connection there is no list to rebuild.
  if (m_nState >= 2 && oldTrigType == 1) {
    // Puts the event kind back first, so that SwitchTrigType has it to return to when there are no
    // sorted units.
    m_set.TrigType = oldTrigType;
    SwitchTrigType(0);
  }
}

}  // namespace quilex::mox
