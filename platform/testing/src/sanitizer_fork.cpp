// A child made by fork() in a test program built with the address sanitizer
// allocates from the sanitizer's allocator, which the runtime of this
// compiler does not hold across a fork: a thread of the parent that was
// inside it then (a worker, or one of Pango's font look-up threads) leaves
// its locks taken for good in the child, whose next allocation of that size
// waits for ever.  So the runtime's thread registry, allocator and stack
// depot are taken before every fork, after every other fork handler has run
// (this one is installed first, as the program starts: the others, installed
// later, prepare before it), and freed after it in both processes.
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUILEX_FORK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILEX_FORK_ASAN 1
#endif
#endif

#ifdef QUILEX_FORK_ASAN
namespace __lsan {
void LockThreadRegistry() __attribute__((weak));
void UnlockThreadRegistry() __attribute__((weak));
void LockAllocator() __attribute__((weak));
void UnlockAllocator() __attribute__((weak));
}  // namespace __lsan
namespace __sanitizer {
void StackDepotLockAll() __attribute__((weak));
void StackDepotUnlockAll() __attribute__((weak));
}  // namespace __sanitizer

namespace {

bool Held() {
  return __lsan::LockThreadRegistry && __lsan::UnlockThreadRegistry && __lsan::LockAllocator &&
         __lsan::UnlockAllocator && __sanitizer::StackDepotLockAll && __sanitizer::StackDepotUnlockAll;
}

void Take() {
  __lsan::LockThreadRegistry();
  __lsan::LockAllocator();
  __sanitizer::StackDepotLockAll();
}

void Free() {
  __sanitizer::StackDepotUnlockAll();
  __lsan::UnlockAllocator();
  __lsan::UnlockThreadRegistry();
}

const bool g_forkHandlers = Held() && pthread_atfork(Take, Free, Free) == 0;

}  // namespace
#endif
