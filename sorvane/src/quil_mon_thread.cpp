#include <sorvane/quil_mon_thread.h>

#include <sorvane/clock.h>

namespace quilex::sorvane {

QuilMonThread::~QuilMonThread() { QuilMonThread::Stop(true); }

bool QuilMonThread::Step() {
  SorvaneSleep(100);
  return true;
}

void QuilMonThread::Start() {
  // Starts are serialised: of two callers at once, the second ends the
  // first one's thread before it makes its own.
  std::lock_guard<std::mutex> control(m_csStart);
  m_bRun.store(false);
  JoinThread();
  std::lock_guard<std::mutex> lock(m_csThread);
  m_bRun.store(true);
  m_bRunning.store(true);
  m_thread = std::thread([this] { ThreadProc(); });
}

void QuilMonThread::Stop(bool wait) {
  if (!m_bRunning.load()) {
    if (wait) JoinThread();
    return;
  }
  m_bRun.store(false);
  if (wait) JoinThread();
}

void QuilMonThread::JoinThread() {
  std::thread old;
  {
    std::lock_guard<std::mutex> lock(m_csThread);
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return;
    old = std::move(m_thread);
  }
  old.join();
}

void QuilMonThread::ThreadProc() {
  while (m_bRun.load()) {
    if (m_bPaused.load()) SorvaneSleep(100);
    else Step();
  }
  OnThreadEnd();
  m_bRunning.store(false);
}

}  // namespace quilex::sorvane
