// Internal: the objects behind HANDLEs and the one lock and condition that
// every wait of the process blocks on.
#pragma once

#include <platform/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quilex::detail {

// The system error code of an errno value (ERROR_INVALID_FUNCTION for one
// without its own).
DWORD ErrnoToError(int e);

class KObject {
 public:
  virtual ~KObject() = default;
  // The following are called with WaitMutex() held.
  virtual bool Waitable() const { return false; }
  virtual bool Signaled() { return false; }
  // Takes the signal after a successful wait (auto-reset events); false when
  // another waiter was quicker (objects shared between processes).
  virtual bool TryAcquire() { return Signaled(); }
  // Gives back a signal taken by TryAcquire (a wait for all that failed).
  virtual void Undo() {}
  // State kept outside this process: waits poll it.
  virtual bool External() const { return false; }
  // Blocks for at most `ns` real nanoseconds or until the state may have
  // changed; called WITHOUT WaitMutex() held, for a wait on this one object.
  virtual void BlockBriefly(int64_t ns);
};

std::mutex& WaitMutex();
std::condition_variable& WaitCond();
// Wakes every waiter so that it checks its objects again.  Call it after a
// change of a waitable object's state, with or without WaitMutex() held.
void WakeWaiters();

HANDLE AddHandle(std::shared_ptr<KObject> obj);
std::shared_ptr<KObject> GetObject(HANDLE h);
template <class T>
std::shared_ptr<T> GetAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(GetObject(h));
}
bool RemoveHandle(HANDLE h);

// Wait for objects with a time-out in milliseconds (INFINITE for none).
DWORD WaitObjects(std::shared_ptr<KObject>* objs, DWORD n, bool all, DWORD ms);

// Clock internals shared with the waits.
struct ClockState {
  bool is_virtual;
  uint64_t generation;  // changes when the clock is installed or removed
};
ClockState CurrentClock();
void AddSleeper(int delta);

}  // namespace quilex::detail
