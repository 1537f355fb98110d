// The session's window-handle table.
//
// A handle is a 32-bit value (generation << 16 | slot) from a table shared by
// every process of the session: the file "windows.tbl" in the session folder,
// mapped into each process.  A slot records the owning process (pid and the
// start time of that process, so that a reused pid does not revive a handle).
// Allocation takes an exclusive lock on the file; reading a slot takes none.
// Slots of processes that ended without freeing them are reclaimed by the
// next allocation that meets them.
#include "internal.h"

#include <platform/debug.h>
#include <platform/session.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quilex::user {
namespace {

constexpr uint32_t kMagic = 0x51574E44;  // "QWND"
constexpr uint32_t kSlots = 65536;
constexpr uint32_t kMaxGen = 0x7FFF;  // handles stay positive as int32

struct Slot {
  std::atomic<uint32_t> value;  // 0 = free
  uint32_t gen;
  int32_t pid;
  uint32_t pad;
  uint64_t start;
};
struct Header {
  uint32_t magic;
  uint32_t slots;
  uint32_t cursor;
  uint32_t pad[13];
};
constexpr size_t kSize = sizeof(Header) + sizeof(Slot) * kSlots;

struct Table {
  std::mutex m;
  std::string dir;
  int pid = 0;
  int fd = -1;
  Header* hdr = nullptr;
  Slot* slots = nullptr;
};
Table g_table;
// Bumped each time this process maps the table of another session: the
// windows it made under the earlier table are not windows of this one.
std::atomic<uint32_t> g_epoch{0};

uint64_t StartTimeOf(int pid, char* state) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return 0;
  p += 2;  // state
  if (state) *state = *p;
  // field 3 is the state; the start time is field 22
  int field = 3;
  while (*p && field < 22) {
    if (*p == ' ') ++field;
    ++p;
  }
  return strtoull(p, nullptr, 10);
}

uint64_t SelfStart() {
  static uint64_t start = 0;
  static int pid = 0;
  if (pid != getpid()) {
    pid = getpid();
    start = StartTimeOf(pid, nullptr);
  }
  return start;
}

bool SlotAlive(const Slot& s, int pid) {
  if (pid == getpid()) return s.start == SelfStart();
  char state = 0;
  uint64_t start = StartTimeOf(pid, &state);
  return start != 0 && start == s.start && state != 'Z' && state != 'X';
}

// Why the table of the session could not be opened last ("" when it was).
std::string g_refusal;

// Opens (or reopens after a change of session or a fork) the table.  The
// session folder must be the user's own; the table is opened without
// following a link, and its room is reserved before it is mapped, so that a
// full file system refuses it here instead of faulting at its first write.
bool Open(Table& t) {
  std::string dir = SessionDir();
  if (t.fd >= 0 && t.dir == dir && t.pid == getpid()) return true;
  if (t.fd >= 0 && t.pid == getpid()) g_epoch.fetch_add(1, std::memory_order_acq_rel);  // a new session
  if (t.hdr) munmap(t.hdr, kSize);
  if (t.fd >= 0) close(t.fd);
  t.hdr = nullptr;
  t.slots = nullptr;
  t.fd = -1;
  g_refusal = SessionDirRefusal();
  if (!g_refusal.empty()) return false;
  std::string path = dir + "/windows.tbl";
  auto refuse = [&](int fd, const std::string& why) {
    if (fd >= 0) {
      flock(fd, LOCK_UN);
      close(fd);
    }
    g_refusal = why;
    return false;
  };
  int fd = OpenOwnFile(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) {
    const int err = errno;
    return refuse(
        -1, "The window table " + path + " cannot be opened: " +
                (err == ELOOP || err == EPERM ? std::string("it is not a file of this user") : ErrnoText(err)) + ".");
  }
  flock(fd, LOCK_EX);
  // (a table that has all its room already is left as it is: where the file
  // system cannot reserve room at once, reserving writes into the file)
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  const bool whole = known && (uint64_t)st.st_size >= kSize && (uint64_t)st.st_blocks * 512 >= kSize;
  // (a file made just now is all zeros once its room is reserved: an empty
  // table, whose pages are written only as its slots are taken)
  const bool fresh = known && st.st_size == 0;
  if (const int err = whole ? 0 : ReserveFileRoom(fd, kSize)) {
    const std::string cause = err == ENOSPC || err == EDQUOT ? "there is no room for it in " + dir : ErrnoText(err);
    return refuse(
        fd, "The window table " + path + " (" + std::to_string(kSize / 1024) + " KB) cannot be made: " + cause + ".");
  }
  void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return refuse(fd, "The window table " + path + " cannot be mapped: " + ErrnoText(errno) + ".");
  Header* h = (Header*)p;
  if (h->magic != kMagic || h->slots != kSlots) {
    // a new table, or one that is not ours: start empty
    if (!fresh) memset(p, 0, kSize);
    h->slots = kSlots;
    h->magic = kMagic;
  }
  flock(fd, LOCK_UN);
  t.fd = fd;
  t.hdr = h;
  t.slots = (Slot*)((char*)p + sizeof(Header));
  t.dir = dir;
  t.pid = getpid();
  return true;
}

}  // namespace

std::string OpenSessionWindows() {
  Table& t = g_table;
  std::lock_guard<std::mutex> g(t.m);
  return Open(t) ? std::string() : g_refusal;
}

uint32_t HandleTableEpoch() {
  Table& t = g_table;
  std::lock_guard<std::mutex> g(t.m);
  Open(t);
  return g_epoch.load(std::memory_order_acquire);
}

uint32_t AllocHandle() {
  Table& t = g_table;
  std::lock_guard<std::mutex> g(t.m);
  if (!Open(t)) return 0;
  flock(t.fd, LOCK_EX);
  uint32_t value = 0;
  for (uint32_t n = 0; n < kSlots && !value; ++n) {
    uint32_t i = (t.hdr->cursor + n) % kSlots;
    Slot& s = t.slots[i];
    uint32_t v = s.value.load(std::memory_order_acquire);
    if (v != 0 && SlotAlive(s, s.pid)) continue;
    uint32_t gen = s.gen % kMaxGen + 1;
    s.gen = gen;
    s.pid = getpid();
    s.start = SelfStart();
    value = (gen << 16) | i;
    s.value.store(value, std::memory_order_release);
    t.hdr->cursor = (i + 1) % kSlots;
  }
  flock(t.fd, LOCK_UN);
  return value;
}

void FreeHandle(uint32_t value) {
  Table& t = g_table;
  std::lock_guard<std::mutex> g(t.m);
  if (!Open(t)) return;
  Slot& s = t.slots[value & 0xFFFF];
  uint32_t expected = value;
  if (s.pid == getpid()) s.value.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

int OwnerOf(uint32_t value) {
  if (value < 0x10000 || (value >> 16) > kMaxGen) return 0;
  Table& t = g_table;
  Slot* s;
  {
    std::lock_guard<std::mutex> g(t.m);
    if (!Open(t)) return 0;
    s = &t.slots[value & 0xFFFF];
  }
  if (s->value.load(std::memory_order_acquire) != value) return 0;
  int pid = s->pid;
  if (!SlotAlive(*s, pid)) return 0;
  // the slot may have changed while we looked at the process
  if (s->value.load(std::memory_order_acquire) != value) return 0;
  return pid;
}

bool ProcessAlive(int pid) {
  char state = 0;
  return StartTimeOf(pid, &state) != 0 && state != 'Z' && state != 'X';
}

}  // namespace quilex::user
