/*
 * Publishes simulated acquisition data through two shared mappings and a named event, and takes
 * client commands as WM_COPYDATA on a hidden window. Start builds everything and writes the
 * registry handle last, Run pumps messages until a stop, and Shutdown undoes whatever Start got
 * done, even after a failure halfway. A second hidden window paces the work: its timer calls
 * OnTimer, which calls Poll, which moves records from the simulation into the ring and sets the
 * event. Polls, commands and notifications run on the thread that pumps messages; the step-mode
 * input thread only posts to it.
 */
#include <devserver/Server.h>

#include <platform/debug.h>
#include <platform/mapping.h>
#include <platform/registry.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/winuser.h>
#include <platform/cnumber.h>

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace quilex::devserver {

using namespace server;

namespace {

// Private messages for the pacer window. The first two come from the input thread of step mode,
// the third from OnCopyData, so their work is done on the message loop's thread.
constexpr UINT kStepMessage = WM_APP + 1;
constexpr UINT kInputEndedMessage = WM_APP + 2;
constexpr UINT kNotifyMessage = WM_APP + 3;
constexpr UINT_PTR kPollTimer = 1;
constexpr const char* kWindowClass = "QuilexDevServer";
constexpr const char* kPacerClass = "QuilexDevServerPacer";

// Lets the static WndProc find its object. Set before the windows are created and cleared by
// Shutdown; while it is null, messages get default handling.
Server* g_server = nullptr;

// The steady clock never jumps when the system time is set, so poll pacing and the run's duration
// are unaffected.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ExecutablePath() {
  char buf[4096];
  // readlink adds no terminating zero, so one byte of the buffer is kept back for it.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  return buf;
}

LSTATUS WriteServerValue(const char* name, const std::string& text) {
  HKEY key = nullptr;
  const std::string path = std::string(kRegistryKey) + "\\" + kRegistrySection;
  if (const LSTATUS rc = RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_SET_VALUE, nullptr, &key, nullptr))
    return rc;
  // The size of a REG_SZ value counts its terminating zero, hence the + 1.
  const LSTATUS rc =
      RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
  RegCloseKey(key);
  return rc;
}

// Gives an empty string for a missing key or value, for another type than REG_SZ, and for a value
// that does not fit the buffer. Start takes that as no server published.
std::string ReadServerValue(const char* name) {
  HKEY key = nullptr;
  const std::string path = std::string(kRegistryKey) + "\\" + kRegistrySection;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char buf[256] = {};
  // The last byte of the zeroed buffer is never offered for writing, so text stored without a
  // terminator still ends.
  DWORD size = sizeof buf - 1, type = 0;
  const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : std::string();
}

// Why a named object (a mapping of `size` bytes) could not be made, from its error.
std::string NamedObjectFailure(const char* what, const char* name, uint64_t size, DWORD err) {
  std::string text = std::string("cannot create the ") + what + " \"" + name + "\"";
  if (size) text += " (" + std::to_string(size) + " bytes)";
  text += ": ";
  if (err == ERROR_DISK_FULL) return text + "there is no room for it in " + quilex::SharedMemoryFolder();
  if (err == ERROR_NOT_ENOUGH_MEMORY) return text + "there is not enough memory";
  if (err == ERROR_ACCESS_DENIED) return text + "another user holds that name, or it cannot be made";
  return text + "error " + std::to_string(err);
}

}  // namespace

// Builds the simulation only. Nothing another process could see exists before Start.
Server::Server(const ServerOptions& options) : m_options(options) {
  m_sim = std::make_unique<Simulation>(m_options.scenario);
}

Server::~Server() { Shutdown(); }

void Server::Log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  quilex::CVsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::cerr << "quil-devserver: " << text << std::endl;
}

// Returns false with the reason in `error`. What was already made then stays in the members for
// Shutdown or the destructor to release.
bool Server::Start(std::string& error) {
  const Scenario& sc = m_options.scenario;
  // the session's window table first: the command window needs it
  error = quilex::user::OpenSessionWindows();
  if (!error.empty()) return false;
  const std::string old = ReadServerValue(kHandleValue);
  if (!old.empty() && old != "0") {
    char* end = nullptr;
    const unsigned long v = strtoul(old.c_str(), &end, 10);
    // A handle counts only if the whole text is a number and the window is alive. A killed server
    // leaves its old handle in the registry, and that must not block a new start.
    if (*end == 0 && v <= 0xFFFFFFFFul && IsWindow(HwndFromValue(uint32_t(v)))) {
      error = "another server already runs in this session (window " + old + ")";
      return false;
    }
  }

  const size_t dataSize = DataMappingSize(sc.recordSize, sc.capacity);
  // The size goes in as two 32-bit halves, high half first.
  m_hDataMapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(uint64_t(dataSize) >> 32),
                                     DWORD(dataSize), kDataMappingName);
  if (!m_hDataMapping) {
    error = NamedObjectFailure("mapping", kDataMappingName, dataSize, GetLastError());
    return false;
  }
  m_hParsMapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(kParameterMappingSize),
                                     kParameterMappingName);
  if (!m_hParsMapping) {
    error = NamedObjectFailure("mapping", kParameterMappingName, kParameterMappingSize, GetLastError());
    return false;
  }
  // A length of 0 maps the whole object, which may be larger than asked for if it existed already.
  m_pData = static_cast<uint8_t*>(MapViewOfFile(m_hDataMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  m_pPars = static_cast<ServerParameters*>(MapViewOfFile(m_hParsMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!m_pData || !m_pPars) {
    error = "cannot map the mappings (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // A mapping left by an earlier server (still held by a client) keeps its
  // size: it must hold this ring.
  if (quilex::ViewSize(m_pData) < dataSize || quilex::ViewSize(m_pPars) < kParameterMappingSize) {
    error = "\"" + std::string(kDataMappingName) + "\" of another size is still held by a client of an earlier server";
    return false;
  }
  // An existing mapping still holds the old ring, so it is cleared before the writer is built on
  // it.
  std::memset(m_pData, 0, dataSize);
  m_sim->FillParameters(*m_pPars);
  // Words given in the options are stored after the defaults and so win over them.
  for (const auto& [index, value] : m_options.words) m_pPars->global[index] = value;
  m_writer = std::make_unique<RingWriter>(m_pData, dataSize, sc.recordSize, sc.capacity, sc.version);
  m_hardware = std::make_unique<Hardware>(m_pPars);
  // These three faults spoil the ring's header before the handle is published, so a client meets
  // them at its first look. Their poll number plays no part.
  for (const Injection& i : m_options.injections) {
    if (i.fault == Fault::BadCapacity) m_writer->SetHeaderWord(offsetof(DataMappingHeader, capacity), 0);
    if (i.fault == Fault::BadRecordSize) m_writer->SetHeaderWord(offsetof(DataMappingHeader, recordSize), 15);
    if (i.fault == Fault::BadFirstSlot)
      m_writer->SetHeaderWord(offsetof(DataMappingHeader, firstSlotOffset), int32_t(dataSize));
  }

  // An auto-reset event, not set at first: each set releases one waiter, and sets that come before
  // a wait merge into one. A client must therefore read all new records per wake-up, not one
  // poll's worth.
  m_hEvent = CreateEvent(nullptr, FALSE, FALSE, kServerEventName);
  if (!m_hEvent) {
    error = NamedObjectFailure("event", kServerEventName, 0, GetLastError());
    return false;
  }
  if (!m_options.commandLog.empty()) {
    m_commandLog = fopen(m_options.commandLog.c_str(), "a");
    if (!m_commandLog) {
      error = "cannot open the command log " + m_options.commandLog;
      return false;
    }
  }

  g_server = this;
  for (const char* cls : {kWindowClass, kPacerClass}) {
    WNDCLASS wc{};
    wc.lpfnWndProc = &Server::WndProc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
  }
  m_hwnd =
      CreateWindowEx(0, kWindowClass, "Quilex development server", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  m_pacer = CreateWindowEx(0, kPacerClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!m_hwnd || !m_pacer) {
    error = "cannot create the command window";
    return false;
  }
  // The path is written before the handle because the handle is what announces the server: whoever
  // finds it live can rely on the mappings, the event and the path.
  const std::string path = ExecutablePath();
  LSTATUS written = WriteServerValue(kPathValue, path);
  if (written == ERROR_SUCCESS) written = WriteServerValue(kHandleValue, std::to_string(HwndToValue(m_hwnd)));
  if (written != ERROR_SUCCESS) {
    error = "cannot write the server's registry values: ";
    if (written == ERROR_ACCESS_DENIED) error += "the settings folder may not be written";
    else if (written == ERROR_DISK_FULL) error += "the disk is full";
    else error += "error " + std::to_string(written);
    error += " (" + quilex::RegistryStorePath() + ")";
    return false;
  }
  // From here on Shutdown sets the handle back to 0. A start that failed earlier leaves the value
  // alone, since it may belong to another running server.
  m_published = true;
  Log("window %u, %d spike channels x %d units, %d records/s, %d-byte records, %d slots, tick %d us%s",
      HwndToValue(m_hwnd), sc.spikeChannels, sc.unitsPerChannel, sc.rate, sc.recordSize, sc.capacity, sc.tick,
      m_options.step ? ", step mode" : "");
  return true;
}

// Serves both windows. The result for WM_COPYDATA goes back to the sender as the return value of
// its SendMessage.
LRESULT CALLBACK Server::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Server* s = g_server;
  if (s) {
    switch (msg) {
      case WM_COPYDATA: return s->OnCopyData(HWND(wParam), reinterpret_cast<const void*>(lParam));
      case WM_TIMER:
        if (hwnd == s->m_pacer) s->OnTimer();
        return 0;
      // Steps are only counted here; OnTimer carries them out at its next tick.
      case kStepMessage: ++s->m_stepsRequested; return 0;
      case kInputEndedMessage: s->m_inputEnded = true; return 0;
      case kNotifyMessage: s->NotifyActiveChannel(); return 0;
      default: break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs while the sender waits in SendMessage, and the data pointer is valid only until this
// returns. A null pointer is treated as an empty payload, whatever size it came with.
LRESULT Server::OnCopyData(HWND, const void* p) {
  const COPYDATASTRUCT* cds = static_cast<const COPYDATASTRUCT*>(p);
  if (!cds) return 0;
  const uint8_t* data = static_cast<const uint8_t*>(cds->lpData);
  const size_t size = data ? cds->cbData : 0;
  const CommandEffects fx = m_hardware->Apply(cds->dwData, data, size);
  if (m_commandLog) {
    fprintf(m_commandLog, "%s\n", FormatLogLine(m_hardware->log().back()).c_str());
    // Flushed per command, so the log is complete up to the last command even if the process is
    // killed.
    fflush(m_commandLog);
  }
  // Only for the log lines below. Words the payload does not reach stay 0: with 8 bytes, words[2]
  // shows window 0.
  int32_t words[4] = {};
  std::memcpy(words, data, std::min(size, sizeof words));
  if (fx.registered) Log("client registered: type %d, window %d", words[1], words[2]);
  if (fx.unregistered) Log("client closed: window %d", words[2]);
  // Announced once the sender's call has returned, so that a client that
  // waits in SendMessage is never asked to answer at the same time.
  if (fx.notifyActiveChannel) PostMessage(m_pacer, kNotifyMessage, 0, 0);
  return 1;
}

// The payload is built here, at delivery, not when the message was posted. SendMessage returns
// after the client has handled it, so the block can live on the stack.
void Server::NotifyActiveChannel() {
  const auto payload = m_hardware->ActiveChannelNotification();
  for (const auto& [window, type] : m_hardware->state().clients) {
    const HWND target = HwndFromValue(uint32_t(window));
    // A client that died without unregistering is still listed, so its window is tested before
    // each send.
    if (!window || !IsWindow(target)) continue;
    COPYDATASTRUCT cds{kActiveChannelCopyData, DWORD(sizeof payload), const_cast<int32_t*>(payload.data())};
    SendMessage(target, WM_COPYDATA, WPARAM(HwndToValue(m_hwnd)), LPARAM(&cds));
  }
}

// Active-channel notifications a client must survive: channels 0, -1 and
// 129, blocks of 0, 4 and 1000 bytes, and another dwData.
void Server::SendBadNotifications() {
  // 250 words make 1000 bytes, the largest block in the table below.
  std::vector<int32_t> words(250, 0);
  struct Bad {
    uintptr_t dwData;
    DWORD size;
    int32_t channel;
  } const bad[] = {{kActiveChannelCopyData, 32, 0},
                   {kActiveChannelCopyData, 32, -1},
                   {kActiveChannelCopyData, 32, 129},
                   {kActiveChannelCopyData, 0, 5},
                   {kActiveChannelCopyData, 4, 5},
                   {kActiveChannelCopyData, 1000, 5},
                   {7, 32, 5}};
  for (const auto& [window, type] : m_hardware->state().clients) {
    const HWND target = HwndFromValue(uint32_t(window));
    if (!window || !IsWindow(target)) continue;
    for (const Bad& b : bad) {
      words[0] = b.channel;
      COPYDATASTRUCT cds{b.dwData, b.size, b.size ? words.data() : nullptr};
      SendMessage(target, WM_COPYDATA, WPARAM(HwndToValue(m_hwnd)), LPARAM(&cds));
    }
  }
}

// Called at the start of a poll, before m_polls goes up, so poll numbers count from 0: a fault
// with atPoll 0 acts before the first records are made.
void Server::ApplyInjections() {
  for (const Injection& i : m_options.injections) {
    if (i.atPoll != m_polls) continue;
    switch (i.fault) {
      case Fault::TornRecord:
        m_writer->TearNextRecord();
        Log("poll %lld: the next record is counted before it is complete", (long long)m_polls);
        break;
      case Fault::CounterReset:
        m_writer->ResetCount();
        Log("poll %lld: records-written count restarted", (long long)m_polls);
        break;
      case Fault::NegativeCounter:
        m_negativeNow = true;
        Log("poll %lld: records-written count shows -1", (long long)m_polls);
        break;
      case Fault::Silence:
        // Nothing clears this flag again. Polls go on being counted, but bring no records and no
        // event.
        m_silent = true;
        Log("poll %lld: silent from now on", (long long)m_polls);
        break;
      case Fault::BadNotifications:
        SendBadNotifications();
        Log("poll %lld: malformed notifications sent to %zu clients", (long long)m_polls,
            m_hardware->state().clients.size());
        break;
      case Fault::VanishWindow:
        // m_hwnd keeps its value, so Shutdown tests it with IsWindow. Polling goes on because the
        // timer belongs to the pacer window.
        if (m_hwnd) DestroyWindow(m_hwnd);
        Log("poll %lld: command window destroyed; \"Handle\" still names it", (long long)m_polls);
        break;
      default: break;
    }
  }
}

// One poll: faults first, then new records, then the event. The count rises before the silence
// test, so pacing and later faults go on during silence.
void Server::Poll() {
  ApplyInjections();
  ++m_polls;
  if (m_silent) return;
  // After a poll that showed -1 the buffer still holds that poll's records. They stay in front and
  // the new ones are added behind, so none is lost or out of turn.
  if (!m_heldOver) m_buffer.clear();
  m_sim->Poll(m_buffer);
  if (m_negativeNow) {
    // The count shows -1 for one poll; its records follow with the next.
    m_writer->ShowNegativeCount();
    m_negativeNow = false;
    m_heldOver = true;
  } else {
    m_writer->Append(m_buffer.data(), int(m_buffer.size() / size_t(m_options.scenario.recordSize)));
    m_heldOver = false;
  }
  // Set once the ring is up to date, also when the poll brought no records or showed -1.
  SetEvent(m_hEvent);
}

// The stop flag is looked at only here, so a signal takes effect at the next timer tick.
// PostQuitMessage ends the loop in Run.
void Server::OnTimer() {
  if (m_stop && m_stop->load()) {
    PostQuitMessage(0);
    return;
  }
  const int64_t now = NowNs();
  if (m_options.durationSeconds > 0 && double(now - m_startNs) / 1e9 >= m_options.durationSeconds) {
    PostQuitMessage(0);
    return;
  }
  if (m_options.step) {
    // Requested steps are used up before the end of input is acted on: three lines followed by end
    // of file give three polls, then the exit.
    while (m_stepsRequested > 0) {
      --m_stepsRequested;
      Poll();
    }
    if (m_inputEnded) PostQuitMessage(0);
    return;
  }
  // Late timers are made up a few polls at a time, so that no burst outruns
  // a client that reads 8000 records per call; a backlog of more than a
  // second is dropped (simulated time then runs behind the clock).
  const int64_t pollNs = int64_t(m_options.scenario.pollMs) * 1000000;
  // Polls that should have run by now. With a 10 ms interval, 35 ms after the start gives 3.
  int64_t due = (now - m_startNs) / pollNs;
  // With a 10 ms interval the limit is 101, so a backlog of 102 polls is dropped.
  if (due - m_polls > 1000 / m_options.scenario.pollMs + 1) {
    if (!m_behind) Log("falling behind real time at %d records/s; dropping the backlog", m_options.scenario.rate);
    m_behind = true;
    // Moves the start so that the polls already made fit the present moment exactly. This tick
    // then polls nothing, and the next poll is due one interval later.
    m_startNs = now - m_polls * pollNs;
    due = m_polls;
  }
  for (int budget = 3; m_polls < due && budget > 0; --budget) Poll();
}

// Needs a successful Start, and `stop` must outlive the call, since OnTimer reads it through a
// pointer.
int Server::Run(const std::atomic<bool>& stop) {
  m_stop = &stop;
  m_startNs = NowNs();
  // The timer runs at twice the poll rate, so a poll starts at most about half an interval late.
  // An interval of 1 ms would halve to 0, hence the lower bound.
  SetTimer(m_pacer, kPollTimer, UINT(m_options.step ? 5 : std::max(1, m_options.scenario.pollMs / 2)), nullptr);
  std::thread input;
  if (m_options.step) {
    // The thread gets a copy of the handle instead of `this`. It may still be blocked reading
    // input when the server is gone, which is also why it is detached and not joined.
    const HWND pacer = m_pacer;
    input = std::thread([pacer] {
      std::string line;
      while (std::getline(std::cin, line)) PostMessage(pacer, kStepMessage, 0, 0);
      PostMessage(pacer, kInputEndedMessage, 0, 0);
    });
    input.detach();
  }
  MSG msg;
  // GetMessage gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(m_pacer, kPollTimer);
  m_stop = nullptr;
  return 0;
}

// May be called repeatedly and after a partial start, as each step tests and then clears its
// member. The handle is withdrawn first, so new clients stop finding the server before its window
// goes.
void Server::Shutdown() {
  if (m_published) {
    WriteServerValue(kHandleValue, "0");
    m_published = false;
    Log("stopped after %lld polls; \"Handle\" withdrawn", (long long)m_polls);
  }
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  if (m_pacer && IsWindow(m_pacer)) DestroyWindow(m_pacer);
  m_hwnd = m_pacer = nullptr;
  if (g_server == this) g_server = nullptr;
  // The writer works on the data view and is dropped before that is unmapped.
  m_writer.reset();
  if (m_pData) UnmapViewOfFile(m_pData);
  if (m_pPars) UnmapViewOfFile(m_pPars);
  m_pData = nullptr;
  m_pPars = nullptr;
  for (HANDLE* h : {&m_hDataMapping, &m_hParsMapping, &m_hEvent})
    if (*h) {
      // A mapping lives on while a client holds it, which is the case Start checks sizes for.
      CloseHandle(*h);
      *h = nullptr;
    }
  if (m_commandLog) {
    fclose(m_commandLog);
    m_commandLog = nullptr;
  }
}

}  // namespace quilex::devserver
