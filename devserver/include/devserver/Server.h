// The development acquisition server: publishes its command window in the
// registry, creates and fills the two mappings, sets the data event after
// every poll, answers command blocks and announces the active channel.
#pragma once

#include <devserver/Hardware.h>
#include <devserver/Options.h>
#include <devserver/RingWriter.h>
#include <devserver/Simulation.h>

#include <platform/types.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace quilex::devserver {

class Server {
 public:
  explicit Server(const ServerOptions& options);
  ~Server();

  // Creates the mappings and the event, the command window, and publishes
  // "Handle" and "Path".  False with a message when it cannot.
  bool Start(std::string& error);
  // Runs the message loop until `stop` is set, the duration has passed or
  // (in step mode) standard input ends.  Returns the exit code.
  int Run(const std::atomic<bool>& stop);
  // Withdraws "Handle" ("0"), destroys the window, releases the mappings.
  void Shutdown();

  // One poll: the next records into the ring, then the event.
  void Poll();

  HWND window() const { return m_hwnd; }
  const Hardware& hardware() const { return *m_hardware; }
  const Simulation& simulation() const { return *m_sim; }
  int64_t polls() const { return m_polls; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnCopyData(HWND from, const void* cds);
  void NotifyActiveChannel();
  void SendBadNotifications();
  void ApplyInjections();
  void OnTimer();
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  ServerOptions m_options;
  std::unique_ptr<Simulation> m_sim;
  std::unique_ptr<Hardware> m_hardware;
  std::unique_ptr<RingWriter> m_writer;
  HANDLE m_hDataMapping = nullptr;
  HANDLE m_hParsMapping = nullptr;
  HANDLE m_hEvent = nullptr;
  uint8_t* m_pData = nullptr;
  server::ServerParameters* m_pPars = nullptr;
  HWND m_hwnd = nullptr;   // the published command window
  HWND m_pacer = nullptr;  // carries the poll timer and deferred work
  const std::atomic<bool>* m_stop = nullptr;
  bool m_behind = false;
  bool m_negativeNow = false;
  bool m_heldOver = false;
  FILE* m_commandLog = nullptr;
  std::vector<uint8_t> m_buffer;
  int64_t m_polls = 0;
  bool m_silent = false;
  bool m_published = false;
  int64_t m_startNs = 0;
  int64_t m_stepsRequested = 0;
  bool m_inputEnded = false;
};

}  // namespace quilex::devserver
