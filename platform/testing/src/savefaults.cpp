/*
 * Makes saves fail on purpose, by a file-size limit, a full tmpfs, read-only modes or damaged
 * bytes, and checks what is left on disk. The Make functions list the cases; the Run functions put
 * one fault in place, call the caller's save inside it, lift the fault and return what save said.
 * DiskFull and AsPlainUser hold the fault only for their scope, so their blocks end before the
 * modes and the results are looked at. Store cases also close the registry store around the fault,
 * and ExpectEachStoreCaseWholeOrNot runs the whole list against one saver.
 */
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <platform/namedfile.h>
#include <platform/registry.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace quilex::testing {

// The limit holds for the size of each file, not for the sum of what is written: a write that
// would start at or past `bytes` in a file fails, while other small files can still be made.
DiskFull::DiskFull(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  // Past the limit the kernel sends SIGXFSZ, which ends the process by default. Ignored, it lets
  // the write fail with EFBIG, so the save meets an ordinary error.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lower = old_;
  // Only the soft limit goes down. The hard one stays, so the destructor can raise the soft limit
  // again without any privilege.
  lower.rlim_cur = bytes;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
}

// The limit goes back before the signal handler, so a long write never meets the lowered limit
// with the default, deadly action in place.
DiskFull::~DiskFull() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

namespace {

// With these a process passes over the mode bits and ownership of files, and a read-only file or
// folder would stop nothing.
constexpr unsigned kOverride[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Version 3 of the interface splits the capabilities over two 32-bit words, hence an array of
// exactly two; the 0 in the header means the calling thread.
bool Caps(bool set, __user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// A file that cannot be opened reads as empty, the same as an empty file.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names come in the order of the folder, unsorted; a folder that cannot be opened gives an
// empty list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Keeps the permission, set-id and sticky bits and drops the file type; 0 when the file cannot be
// looked up.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// Clears the bits in the effective set only. The permitted set keeps them, which is what lets the
// destructor raise them again. The three capabilities are numbers 1, 2 and 3, so all fall in word
// 0 and the bits 0xE are cleared there.
AsPlainUser::AsPlainUser() {
  __user_cap_data_struct data[2] = {};
  if (!Caps(false, data)) return;
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  for (unsigned cap : kOverride) data[cap / 32].effective &= ~(1u << (cap % 32));
  dropped_ = Caps(true, data);
}

// The current sets are read again and only the effective words are put back, so the permitted and
// inheritable ones stay as they are now.
AsPlainUser::~AsPlainUser() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  if (!Caps(false, data)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  Caps(true, data);
}

// Moves the calling process into its own mount namespace for good, so it belongs in a child. A
// user other than root needs a new user namespace with it, which the kernel refuses to a process
// with several threads.
bool OwnMountNamespace() {
  if (::geteuid() != 0) {
    // Both ids are read before unshare: in the new namespace they show as the overflow id until
    // the maps are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      const int fd = ::open(file, O_WRONLY);
      const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
      if (fd >= 0) ::close(fd);
      return ok;
    };
    // The order matters: without privilege the kernel takes gid_map only after setgroups is
    // denied. User 1000 writes "1000 1000 1", which maps that one id to itself.
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  // Where / is shared, a mount made here would spread to the rest of the system; private
  // propagation keeps it in this namespace.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Returns whether the check could be run at all; *passed is written only when it returns true. The
// mount is made in a child, so it goes away with the child's namespace.
bool RunOnFullTmpfs(const std::string& dir, const std::function<void(const std::string&)>& prepare,
                    const std::function<bool(const std::string&)>& check, bool* passed) {
  if (::geteuid() != 0) return false;
  const ChildStatus s = RunInChild([&] {
    if (!OwnMountNamespace() || ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 2;
    prepare(dir);
    const std::string filler = dir + "/.filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[512] = {};
    // Writes until one fails, so that no room is left when check starts.
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {}
    if (fd >= 0) ::close(fd);
    const bool ok = check(dir);
    ::unlink(filler.c_str());
    return ok ? 0 : 1;
  });
  // Exit code 2 alone means the mount could not be made. A child that crashed or ran out of time
  // counts as run.
  if (s.exited && s.exit_code == 2) return false;
  *passed = s.ok();
  return true;
}

// Gives each case its own new folder under root, which must exist without them. With the suffix
// ".txt" the longest name is 251 times n and 4 more, the 255 bytes a Linux file name can have, so
// a save that appends to the name for a temporary file fails.
std::vector<SaveCase> MakeSaveCases(const std::string& root, const std::string& suffix, const std::string& old) {
  std::vector<SaveCase> cases = {
      {"a full disk", SaveFault::FullDisk, root + "/full", root + "/full/old" + suffix},
      {"a read-only folder", SaveFault::ReadOnlyFolder, root + "/rofolder", root + "/rofolder/old" + suffix},
      {"a read-only file", SaveFault::ReadOnlyFile, root + "/rofile", root + "/rofile/old" + suffix},
      {"the longest name", SaveFault::LongestName, root + "/long",
       root + "/long/" + std::string(255 - suffix.size(), 'n') + suffix},
  };
  for (const SaveCase& c : cases) {
    EXPECT_EQ(::mkdir(c.dir.c_str(), 0755), 0) << c.dir;
    std::ofstream(c.path, std::ios::binary) << old;
    EXPECT_EQ(Contents(c.path), old) << c.path;
    // 0640 is not what a new file gets under the usual umask of 022 (0644), so a save that
    // replaces the file and forgets its mode is noticed.
    EXPECT_EQ(::chmod(c.path.c_str(), c.fault == SaveFault::ReadOnlyFile ? 0444 : 0640), 0);
  }
  return cases;
}

// Returns what save said and leaves it to the caller to judge. The checks here hold either way:
// nothing else in the folder and the same mode.
bool RunSaveCase(const SaveCase& c, const std::function<bool()>& save) {
  const std::string old = Contents(c.path);
  const mode_t mode = ModeOf(c.path);
  bool saved = false;
  switch (c.fault) {
    case SaveFault::FullDisk: {
      DiskFull full;
      saved = save();
      break;
    }
    case SaveFault::ReadOnlyFolder: {
      // Without write permission on the folder no entry can be made, renamed or removed, though
      // the file in it can still be written in place.
      EXPECT_EQ(::chmod(c.dir.c_str(), 0555), 0);
      {
        AsPlainUser user;
        saved = save();
      }
      ::chmod(c.dir.c_str(), 0755);
      break;
    }
    // The read-only file and the longest name carry their fault in the path itself, so nothing is
    // set up here.
    default: saved = save(); break;
  }
  const size_t slash = c.path.rfind('/');
  EXPECT_EQ(Names(c.dir), std::vector<std::string>{c.path.substr(slash + 1)}) << c.what << ": the folder holds more";
  EXPECT_EQ(ModeOf(c.path), mode) << c.what << ": the file's mode changed";
  if (!c.saves()) {
    EXPECT_EQ(Contents(c.path), old) << c.what << ": the old file changed";
  }
  return saved;
}

// One full-disk case for each room lets the write break off at different points; the rooms {0,
// 4096} give four cases in all.
std::vector<StoreCase> MakeStoreCases(const std::vector<size_t>& rooms) {
  std::vector<StoreCase> cases;
  for (size_t room : rooms)
    cases.push_back({"a full disk with " + std::to_string(room) + " bytes left", StoreFault::FullDisk, room});
  cases.push_back({"a read-only settings folder", StoreFault::ReadOnlyFolder, 0});
  cases.push_back({"a read-only store", StoreFault::ReadOnlyFile, 0});
  return cases;
}

bool RunStoreCase(const StoreCase& c, const std::string& store, const std::function<bool()>& save) {
  const size_t slash = store.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/", and a name without a slash gives ".".
  const std::string dir = slash == std::string::npos ? std::string(".") : store.substr(0, slash ? slash : 1);
  bool saved = false;
  switch (c.fault) {
    case StoreFault::FullDisk: {
      // The limit counts from the largest of the three files, as it applies to each alone: with a
      // store of 8192 bytes, a -wal of 32768 and a room of 100 it is 32868.
      off_t largest = 0;
      for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        if (::stat((store + suffix).c_str(), &st) == 0) largest = std::max(largest, st.st_size);
      }
      DiskFull full(rlim_t(largest) + c.room);
      saved = save();
      break;
    }
    case StoreFault::ReadOnlyFolder:
    case StoreFault::ReadOnlyFile: {
      // Closed before the mode changes, because a descriptor already open for writing goes on
      // working after chmod.
      quilex::CloseRegistryStore();
      const std::string target = c.fault == StoreFault::ReadOnlyFolder ? dir : store;
      const mode_t mode = ModeOf(target);
      EXPECT_EQ(::chmod(target.c_str(), c.fault == StoreFault::ReadOnlyFolder ? 0555 : 0444), 0) << target;
      {
        AsPlainUser user;
        saved = save();
      }
      ::chmod(target.c_str(), mode);
      break;
    }
  }
  quilex::CloseRegistryStore();
  return saved;
}

// Returns the bytes as written, so that a caller can tell later whether the file was touched. The
// store is closed first, and a file shorter than its 100-byte header is returned as it is.
std::string DamageStore(const std::string& store, StoreDamage how) {
  CloseRegistryStore();
  std::string bytes;
  EXPECT_TRUE(ReadNamedFile(store.c_str(), bytes)) << store;
  EXPECT_GE(bytes.size(), 100u) << store;
  if (bytes.size() < 100) return bytes;
  if (how == StoreDamage::Header) {
    std::fill(bytes.begin(), bytes.begin() + 100, '\0');
  } else {
    // SQLite keeps its page size big-endian in bytes 16 and 17: 0x10 0x00 is 4096. 65536 does not
    // fit and is stored as 1.
    const size_t size = (unsigned char)bytes[16] << 8 | (unsigned char)bytes[17];
    const size_t page = size == 1 ? 65536 : size;
    EXPECT_GE(bytes.size() / page, 8u) << "too few pages to damage";
    // A fixed seed damages the same pages with the same bytes in every run.
    std::mt19937 random(1015);
    // The first two pages stay whole, so the file still opens as a database; each later full page
    // is overwritten on the toss of one bit.
    for (size_t at = 2 * page; at + page <= bytes.size(); at += page)
      if (random() & 1)
        for (size_t i = 0; i < page; ++i) bytes[at + i] = (char)(random() & 0xFF);
  }
  std::ofstream f(store, std::ios::binary | std::ios::trunc);
  f << bytes;
  return bytes;
}

// A save must be whole or not at all: either the text is `after` and the user was told nothing, or
// it is `before` and the user was told once. The count of refusals lets the caller see that the
// faults did bite.
int ExpectEachStoreCaseWholeOrNot(const StoreSaver& saver) {
  int refused = 0;
  for (const StoreCase& c : MakeStoreCases()) {
    if (saver.prepare) saver.prepare();
    // Read after prepare, so that what prepare may report is not counted against the save.
    const size_t told = saver.told();
    const bool saved = RunStoreCase(c, saver.store, saver.save);
    const std::string now = saver.text();
    if (saved) {
      EXPECT_EQ(now, saver.after) << c.what << ": said saved";
      EXPECT_EQ(saver.told(), told) << c.what << ": saved, yet the user was told of a failure";
      // The next case starts from `before` again; a refused save has left that text already.
      saver.reset();
      EXPECT_EQ(saver.text(), saver.before) << c.what << ": reset";
      continue;
    }
    ++refused;
    EXPECT_EQ(now, saver.before) << c.what << ": said not saved";
    EXPECT_EQ(saver.told(), told + 1) << c.what << ": the user is told once";
  }
  return refused;
}

// Writes the sections under a key as text that can be compared: the name without the prefix in
// brackets, then each value's name, type number and bytes in hex. A value Size of type 4 with
// bytes 01 00 00 00 gives "Size 4 01000000". A key that cannot be opened gives an empty text.
std::string StoreText(const std::string& keyPath, const std::string& prefix) {
  std::string out;
  HKEY base = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &base) != ERROR_SUCCESS) return out;
  char name[512];
  for (DWORD i = 0; RegEnumKey(base, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    const std::string section = name;
    if (section.compare(0, prefix.size(), prefix) != 0) continue;
    out += "[" + section.substr(prefix.size()) + "]\n";
    HKEY key = nullptr;
    if (RegOpenKeyEx(base, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    for (DWORD v = 0;; ++v) {
      char value[512];
      DWORD cch = sizeof value, type = 0, cb = 0;
      if (RegEnumValue(key, v, value, &cch, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS) break;
      // The first call only asked for the length. The extra byte keeps data() a real pointer for
      // an empty value.
      std::vector<BYTE> data(cb + 1);
      // The first call left the length of the name here; the second needs the full room of the
      // buffer again.
      cch = sizeof value;
      RegEnumValue(key, v, value, &cch, nullptr, &type, data.data(), &cb);
      out += std::string(value) + " " + std::to_string(type) + " ";
      for (DWORD b = 0; b < cb; ++b) {
        static const char digits[] = "0123456789abcdef";
        out += digits[data[b] >> 4];
        out += digits[data[b] & 15];
      }
      out += "\n";
    }
    RegCloseKey(key);
  }
  RegCloseKey(base);
  return out;
}

}  // namespace quilex::testing
