// Base of the three workers of the data road: a thread that calls Step about
// ten times a second while its run flag is set.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace quilex::sorvane {

class QuilMonThread {
 public:
  QuilMonThread() = default;
  // Derived classes stop the thread in their own destructors, before their
  // members go; this one only makes sure.
  virtual ~QuilMonThread();
  QuilMonThread(const QuilMonThread&) = delete;
  QuilMonThread& operator=(const QuilMonThread&) = delete;

  void Start();
  // Clears the run flag; with wait, returns once the thread has ended.
  virtual void Stop(bool wait);
  virtual bool Step();

  bool IsRunning() const { return m_bRunning.load(); }
  bool IsPaused() const { return m_bPaused.load(); }
  void SetPaused(bool paused) { m_bPaused.store(paused); }

  std::atomic<bool> m_bRun{true};
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bPaused{false};

 protected:
  // Called on the worker thread as its last action before running is cleared.
  virtual void OnThreadEnd() {}
  void JoinThread();

 private:
  void ThreadProc();

  std::mutex m_csStart;   // one Start at a time
  std::mutex m_csThread;  // the thread object
  std::thread m_thread;
};

}  // namespace quilex::sorvane
