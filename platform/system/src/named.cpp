/*
 * Implements named events and file mappings on shared-memory segments. A segment starts with a
 * header that counts the holding processes, and the data follows it. Opening a name either joins
 * the existing segment or, when creating, replaces one whose holders have ended; the last holder
 * to leave removes the name. Event handles work on two words of the data with futexes, while
 * mapping handles keep the segment open and MapViewOfFile maps the data for a view. A table of
 * views, keyed by base address, keeps a segment alive after its handle is closed.
 */
#include "named.h"

#include <platform/debug.h>
#include <platform/mapping.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/mbstring.h>

#include <ctype.h>
#include <errno.h>
#include <string.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace quilex::detail {
namespace {

constexpr uint32_t kMagic = 0x47535851;  // "QXSG"

// The processes that hold the object, each with its count of handles and
// views.  A process that ended without closing them no longer counts (as if
// its handles had been closed when it ended).  Changed only under SessionLock.
struct Holder {
  int32_t pid;
  uint32_t count;
};
constexpr int kMaxHolders = 500;

// Lies at the start of the shared memory, so its layout must be the same in the processes that
// share it. A slot with count 0 is free.
struct Header {
  uint32_t magic;
  uint32_t kind;
  uint64_t size;
  Holder holders[kMaxHolders];

  // Drops the holders that have ended; returns how many remain.
  int Prune() {
    int live = 0;
    for (Holder& h : holders) {
      if (h.count == 0) continue;
      // Signal 0 only tests for the process. Failure with another errno, such as EPERM, still
      // means that it exists, so only ESRCH frees the slot.
      if (kill(h.pid, 0) != 0 && errno == ESRCH) {
        h = Holder{0, 0};
      } else {
        ++live;
      }
    }
    return live;
  }
  // Looks for the caller's own slot before taking a free one, so a process has one slot however
  // often it opens the object. False means that 500 other processes hold it.
  bool Add(int32_t pid) {
    for (Holder& h : holders) {
      if (h.count && h.pid == pid) return ++h.count, true;
    }
    for (Holder& h : holders) {
      if (!h.count) return h = Holder{pid, 1}, true;
    }
    return false;
  }
  void Remove(int32_t pid) {
    for (Holder& h : holders) {
      if (h.count && h.pid == pid) {
        if (--h.count == 0) h.pid = 0;
        return;
      }
    }
  }
};
// 4 + 4 + 8 bytes and 500 holders of 8 bytes make 4016, which fits in the 4096 bytes before the
// data.
static_assert(sizeof(Header) <= kHeaderSize);

// Serialises creation, opening and removal of the session's objects across
// processes (and threads: each holder opens the lock file anew).
class SessionLock {
 public:
  SessionLock() {
    // only in a session folder of the user's own, never through a link
    if (SessionDirRefusal().empty()) fd_ = OpenOwnFile(SessionDir() + "/objects.lock", O_RDWR | O_CREAT, 0600);
    if (fd_ >= 0) {
      // A signal can interrupt the wait for the lock, so EINTR tries again.
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
  }
  ~SessionLock() {
    // Closing the descriptor also releases the flock, as nothing else shares this open file.
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

// The operations are passed without FUTEX_PRIVATE_FLAG, because waiter and waker may be different
// processes. A null ts sets no time limit.
long Futex(std::atomic<uint32_t>* addr, int op, uint32_t val, const timespec* ts) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(addr), op, val, ts, nullptr, 0);
}

}  // namespace

// Builds the name from the session tag, the kind letter and the escaped object name. The kind
// letter keeps an event and a mapping of the same name apart.
std::string SessionObjectName(char kind, const std::string& name) {
  std::string n = name;
  for (const char* prefix : {"Global\\", "Local\\"}) {
    // With the prefix cut, "Global\x", "Local\x" and "x" name the same object.
    if (n.compare(0, strlen(prefix), prefix) == 0) n = n.substr(strlen(prefix));
  }
  std::string out = "/quilex." + SessionTag() + "." + kind + ".";
  static const char hex[] = "0123456789abcdef";
  for (unsigned char c : n) {
    if (quilex::IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.') {
      out += (char)c;
    } else {
      // A slash may not occur inside a shm name, so "a/b" becomes "a%2fb". The percent sign is
      // escaped too, as "%25", so two different names cannot give the same result.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::shared_ptr<Segment> Segment::Open(const std::string& name, Kind kind, bool create, uint64_t size, DWORD* err) {
  *err = 0;
  if (name.size() > NAME_MAX) {
    *err = ERROR_FILENAME_EXCED_RANGE;
    return nullptr;
  }
  // Held until the function returns, so that no other process can open, prune or unlink the name
  // between the steps below.
  SessionLock lock;
  int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
  std::shared_ptr<Segment> seg(new Segment);
  if (fd >= 0) {
    // An existing object: use it unless every process that held it has ended.
    seg->fd_ = fd;
    struct stat st;
    if (fstat(fd, &st) != 0) {
      *err = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    if (st.st_uid != geteuid()) {
      // another user's object under the session's name: never this session's
      DebugPrintf("named object %s belongs to another user (uid %u): refused\n", name.c_str(), (unsigned)st.st_uid);
      *err = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    void* h = MAP_FAILED;
    // A file shorter than the header is not mapped, since touching pages past its end would raise
    // SIGBUS.
    if ((uint64_t)st.st_size >= kHeaderSize) h = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (h == MAP_FAILED) {
      *err = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    seg->header_ = h;
    Header* hdr = static_cast<Header*>(h);
    // The file size must match exactly: an event with 8 bytes of data has a file of 4096 + 8 =
    // 4104 bytes.
    if (hdr->magic != kMagic || hdr->kind != kind || (uint64_t)st.st_size != kHeaderSize + hdr->size) {
      // A name held by an object of another kind, or a segment that is not ours.
      *err = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    // The holders have all ended, so the object counts as gone. Its name is removed, the reset
    // closes the old descriptor and mapping, and fd = -1 leads into the creation branch below.
    if (hdr->Prune() == 0) {
      shm_unlink(name.c_str());
      seg.reset(new Segment);
      fd = -1;
    } else {
      if (!hdr->Add(getpid())) {
        *err = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
      }
      // The name is set only after Add has counted this process. Until then the destructor leaves
      // the holder list alone.
      seg->shm_name_ = name;
      // An existing object keeps its own size; the size asked for is ignored.
      seg->size_ = hdr->size;
      *err = create ? ERROR_ALREADY_EXISTS : 0;
    }
  } else if (errno != ENOENT) {
    *err = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (fd < 0) {
    if (!create) {
      *err = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      *err = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    seg->fd_ = fd;
    // The room is taken now: a full /dev/shm refuses the object here instead
    // of faulting when its pages are first written.
    if (const int rc = ReserveFileRoom(fd, kHeaderSize + size)) {
      // The name must be removed here, because the destructor unlinks only when shm_name_ is set.
      shm_unlink(name.c_str());
      const bool full = rc == ENOSPC || rc == EDQUOT || rc == EFBIG;
      DebugPrintf("named object %s of %llu bytes: %s\n", name.c_str(), (unsigned long long)size,
                  full ? (std::string("no room in ") + SharedMemoryFolder()).c_str() : ErrnoText(rc).c_str());
      *err = full ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    void* h = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (h == MAP_FAILED) {
      shm_unlink(name.c_str());
      *err = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    seg->header_ = h;
    Header* hdr = static_cast<Header*>(h);
    hdr->kind = kind;
    hdr->size = size;
    // New shared memory is zero-filled, so the holder slots start out free and this takes the
    // first.
    hdr->Add(getpid());
    // The magic is stored after the other fields, as the mark that the header is filled in.
    hdr->magic = kMagic;
    seg->shm_name_ = name;
    seg->size_ = size;
  }
  // Only events need their data mapped for the layer itself. Mappings get theirs per view in
  // MapViewOfFile.
  if (kind == kEvent) {
    void* d = mmap(nullptr, seg->size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, (off_t)kHeaderSize);
    if (d == MAP_FAILED) {
      *err = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;  // the destructor gives the hold back
    }
    seg->data_ = d;
  }
  return seg;
}

// Reserves the header's room although no header is written, so that data starts at kHeaderSize in
// both sorts of segment. With header_ null, the destructor skips the holder count.
std::shared_ptr<Segment> Segment::Anonymous(uint64_t size, DWORD* err) {
  *err = 0;
  int fd = memfd_create("quilex-mapping", MFD_CLOEXEC);
  // committed at once, as a page-file section is: no fault at a later write
  if (fd < 0 || ReserveFileRoom(fd, kHeaderSize + size) != 0) {
    if (fd >= 0) close(fd);
    *err = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  std::shared_ptr<Segment> seg(new Segment);
  seg->fd_ = fd;
  seg->size_ = size;
  return seg;
}

// Gives back one hold of this process and removes the name when no live holder is left. The header
// must stay mapped until that is done. Unlinking removes only the name.
Segment::~Segment() {
  if (header_ && !shm_name_.empty()) {
    SessionLock lock;
    Header* hdr = static_cast<Header*>(header_);
    hdr->Remove(getpid());
    if (hdr->Prune() == 0) shm_unlink(shm_name_.c_str());
  }
  if (data_) munmap(data_, size_);
  if (header_) munmap(header_, kHeaderSize);
  if (fd_ >= 0) close(fd_);
}

// ---- named events ------------------------------------------------------------------------

namespace {

// The event's data: the state word (1 = signalled) and the reset mode.
struct EventWords {
  // A futex works on a 32-bit word, which is why the state is not a bool.
  std::atomic<uint32_t> state;
  uint32_t manual;
};

class NamedEvent : public KObject {
 public:
  explicit NamedEvent(std::shared_ptr<Segment> seg) : seg_(std::move(seg)) {
    words_ = static_cast<EventWords*>(seg_->data());
  }
  bool Waitable() const override { return true; }
  bool External() const override { return true; }
  bool Signaled() override { return words_->state.load() != 0; }
  // A manual-reset event stays signalled for other waiters. For auto-reset, the exchange from 1 to
  // 0 succeeds for just one of several waiters, even across processes; the others get false and
  // keep waiting.
  bool TryAcquire() override {
    if (words_->manual) return words_->state.load() != 0;
    uint32_t one = 1;
    return words_->state.compare_exchange_strong(one, 0);
  }
  // Goes through Set rather than storing 1, so that another waiter is woken for the returned
  // signal.
  void Undo() override {
    if (!words_->manual) Set(true);
  }
  void BlockBriefly(int64_t ns) override {
    // Splits nanoseconds into seconds and remainder: 1500000000 gives 1 s and 500000000 ns.
    timespec ts{(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
    // The kernel sleeps only if the word is still 0, so a Set between the caller's check and this
    // call is not missed.
    Futex(&words_->state, FUTEX_WAIT, 0, &ts);
  }
  void Set(bool on) {
    if (!on) {
      words_->state.store(0);
      return;
    }
    // The state must change before the wake, or a woken waiter could read 0 and go back to sleep.
    words_->state.store(1);
    // An auto-reset event can satisfy one waiter, so only one is woken; a manual-reset event wakes
    // them all. WakeWaiters then reaches the waits of this process that block on the shared
    // condition instead of the futex.
    Futex(&words_->state, FUTEX_WAKE, words_->manual ? INT_MAX : 1, nullptr);
    WakeWaiters();
  }

 private:
  std::shared_ptr<Segment> seg_;
  EventWords* words_;
};

}  // namespace

std::shared_ptr<KObject> OpenNamedEvent(const std::string& name, bool create, bool manual, bool initial, DWORD* err) {
  std::shared_ptr<Segment> seg =
      Segment::Open(SessionObjectName('e', name), Segment::kEvent, create, sizeof(EventWords), err);
  if (!seg) return nullptr;
  auto* words = static_cast<EventWords*>(seg->data());
  // *err is 0 here only for a newly created segment. With ERROR_ALREADY_EXISTS, the event keeps
  // its reset mode and state, and manual and initial are ignored.
  if (create && *err == 0) {
    words->manual = manual ? 1 : 0;
    words->state.store(initial ? 1 : 0);
  }
  return std::make_shared<NamedEvent>(std::move(seg));
}

bool SetNamedEvent(KObject* obj, bool on) {
  auto* ev = dynamic_cast<NamedEvent*>(obj);
  if (!ev) return false;
  ev->Set(on);
  return true;
}

// ---- file mappings -----------------------------------------------------------------------

namespace {

// The object behind a mapping handle. It does not override Waitable, so it is not waitable. The
// writable flag belongs to the handle, and two handles to one segment may differ in it.
class Mapping : public KObject {
 public:
  Mapping(std::shared_ptr<Segment> seg, bool writable) : seg(std::move(seg)), writable(writable) {}
  std::shared_ptr<Segment> seg;
  bool writable;
};

struct View {
  size_t length;
  // Keeps the segment, and with it this process's hold on the name, until the view is unmapped.
  std::shared_ptr<Segment> seg;
};

std::mutex g_views_mutex;
std::map<uintptr_t, View>& Views() {
  // The map is never destroyed, so views can still be looked up while static objects are torn down
  // at exit.
  static auto* v = new std::map<uintptr_t, View>;
  return *v;
}

}  // namespace
}  // namespace quilex::detail

using namespace quilex;
using namespace quilex::detail;

HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR lpName) {
  // Only memory without a file behind it is supported; a real file handle is refused.
  if (hFile != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // High 1 and low 0 give 4294967296 bytes, 4 GiB.
  uint64_t size = (uint64_t)dwMaximumSizeHigh << 32 | dwMaximumSizeLow;
  // Keeps the page protection in the low byte and drops the flags above it.
  DWORD protect = flProtect & 0xFF;
  if (size == 0 || (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = 0;
  std::shared_ptr<Segment> seg =
      lpName && *lpName ? Segment::Open(SessionObjectName('m', lpName), Segment::kMapping, true, size, &err)
                        : Segment::Anonymous(size, &err);
  if (!seg) {
    SetLastError(err);
    return nullptr;
  }
  HANDLE h = AddHandle(std::make_shared<Mapping>(std::move(seg), protect == PAGE_READWRITE));
  // Set on success too: the caller tells a new mapping (0) from an existing one
  // (ERROR_ALREADY_EXISTS) only by this code.
  SetLastError(err);
  return h;
}

// Only joins an existing mapping, so the size passed on is 0 and unused. Whether write views are
// allowed follows from the access asked for here, not from how the creator opened it.
HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = 0;
  std::shared_ptr<Segment> seg = Segment::Open(SessionObjectName('m', lpName), Segment::kMapping, false, 0, &err);
  if (!seg) {
    SetLastError(err);
    return nullptr;
  }
  bool writable = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  return AddHandle(std::make_shared<Mapping>(std::move(seg), writable));
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap) {
  auto m = GetAs<Mapping>(hFileMappingObject);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  // When both flags are given, write wins and the view is shared.
  bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && !write;
  if (write && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  uint64_t offset = (uint64_t)dwFileOffsetHigh << 32 | dwFileOffsetLow;
  uint64_t size = m->seg->size();
  // The test offset >= size comes before size - offset, which therefore cannot wrap. With
  // 4096-byte pages, size 10000 and offset 4096, at most 5904 bytes may be asked for, and 0 maps
  // just those 5904.
  if (offset % (uint64_t)sysconf(_SC_PAGESIZE) != 0 || offset >= size ||
      (dwNumberOfBytesToMap && dwNumberOfBytesToMap > size - offset)) {
    SetLastError(offset % (uint64_t)sysconf(_SC_PAGESIZE) ? ERROR_MAPPED_ALIGNMENT : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : (size_t)(size - offset);
  int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
  // View offsets count from the data, so offset 4096 starts at byte 8192 of the segment. A copy
  // view is writable but private: its changes stay in this process.
  void* p = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->seg->fd(), (off_t)(kHeaderSize + offset));
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lk(g_views_mutex);
  Views()[(uintptr_t)p] = View{length, m->seg};
  return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  // Declared outside the lock, so that the segment is released after g_views_mutex; its destructor
  // may have to wait for the session lock.
  View v;
  {
    std::lock_guard<std::mutex> lk(g_views_mutex);
    auto it = Views().find((uintptr_t)lpBaseAddress);
    if (it == Views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    v = std::move(it->second);
    // The entry must go before munmap. Afterwards another thread could be given the same address,
    // and its new entry would be the one erased.
    Views().erase(it);
  }
  munmap(const_cast<void*>(lpBaseAddress), v.length);
  return TRUE;
}

// Only checks that the address is the base of a view.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T) {
  std::lock_guard<std::mutex> lk(g_views_mutex);
  if (!Views().count((uintptr_t)lpBaseAddress)) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;  // shared memory has nothing to write back
}

namespace quilex {

// Returns the size the segment was created with, or 0 when the handle is not a mapping.
uint64_t FileMappingSize(HANDLE h) {
  auto m = GetAs<Mapping>(h);
  return m ? m->seg->size() : 0;
}

// Gives the length asked for or derived when mapping, not rounded to pages; 0 unless base is the
// exact start of a view.
SIZE_T ViewSize(LPCVOID base) {
  std::lock_guard<std::mutex> lk(g_views_mutex);
  auto it = Views().find((uintptr_t)base);
  return it == Views().end() ? 0 : it->second.length;
}

}  // namespace quilex
