// Test support for savers: the conditions under which a save must keep the
// user's file and say why (a full disk, a read-only folder, a file its owner
// made read-only) and the longest name a folder takes, one case each, with a
// runner that checks the folder afterwards.  Needs no root; run as root it
// still shows what a user would meet.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace quilex::testing {

// While it lives, a file the process writes cannot grow past `bytes`: the
// soft file-size limit is lowered and SIGXFSZ ignored, so such a write fails
// with EFBIG as it would on a full disk.  Both are restored afterwards.
class DiskFull {
 public:
  explicit DiskFull(rlim_t bytes = 16);
  ~DiskFull();
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = nullptr;
};

// While it lives, the calling thread meets file permissions as their mode
// bits give them even as root (the overriding capabilities are dropped from
// its effective set and taken back afterwards): a folder of mode 0555 takes
// no new file.  Nothing to do for a caller without them.
class AsPlainUser {
 public:
  AsPlainUser();
  ~AsPlainUser();
  AsPlainUser(const AsPlainUser&) = delete;
  AsPlainUser& operator=(const AsPlainUser&) = delete;

 private:
  unsigned effective_[2] = {0, 0};
  bool dropped_ = false;
};

// In a child process: a mount namespace of its own, whose mounts the
// machine never sees (as root; else in a user namespace that maps the user
// to itself, where the system allows one).  False when neither can be made.
bool OwnMountNamespace();

// A real full disk where the tests run as root: in a child process of its
// own mount namespace (the machine's mounts are untouched) a 64 KiB tmpfs is
// mounted over `dir`, `prepare` puts the old files there, the rest of the
// space is filled, and `check` runs; the child's exit tells the result.
// Returns false without running anything when the caller is not root or the
// mount cannot be made (the test then has the file-size limit of DiskFull).
bool RunOnFullTmpfs(const std::string& dir, const std::function<void(const std::string&)>& prepare,
                    const std::function<bool(const std::string&)>& check, bool* passed);

enum class SaveFault { FullDisk, ReadOnlyFolder, ReadOnlyFile, LongestName };

struct SaveCase {
  const char* what;
  SaveFault fault;
  std::string dir;   // a folder of the case's own
  std::string path;  // the file to save, which holds the old contents
  // Only the longest name is to be saved; the others must fail.
  bool saves() const { return fault == SaveFault::LongestName; }
};

// The four cases, each in its own folder under `root`, the target named with
// `suffix` (".jrn" ...) and holding `old` (mode 0640; 0444 for the read-only
// file); the longest name is 255 bytes, suffix included.
std::vector<SaveCase> MakeSaveCases(const std::string& root, const std::string& suffix, const std::string& old);

// Runs `save` under the case's condition (DiskFull or AsPlainUser where it
// needs one) and returns its result.  Then checks the folder: it holds the
// target alone, with its old mode; a case that must fail keeps the old bytes.
// The folder is made writable again afterwards.
bool RunSaveCase(const SaveCase& c, const std::function<bool()>& save);

// The settings store (the registry store, or an INI file) under the
// conditions of a save at a program's end: a full disk with some room left
// past the store's files, so that a save going value by value runs out part
// way; a read-only settings folder; a store file its owner made read-only.
enum class StoreFault { FullDisk, ReadOnlyFolder, ReadOnlyFile };

struct StoreCase {
  std::string what;
  StoreFault fault;
  size_t room = 0;  // the full disk's bytes left
};

// The full disk with each room of `rooms`, then the read-only folder and file.
std::vector<StoreCase> MakeStoreCases(const std::vector<size_t>& rooms = {0, 256, 1024, 4096, 16384, 65536});

// Runs `save` on the store file `store` (the registry store's journal files
// beside it count too) under the case's condition and returns its result.  On
// the full disk the store stays open as it was, as in a program that runs
// while the disk fills; for the read-only cases it is closed first, so that
// the save opens it as a program started in that condition would.
// Afterwards the folder and file are writable again and the registry store is
// closed, so that the next reader sees what is on disk.
bool RunStoreCase(const StoreCase& c, const std::string& store, const std::function<bool()>& save);

// A saver of settings tried in every store case (MakeStoreCases).
struct StoreSaver {
  std::string store;                  // the store's file
  std::function<std::string()> text;  // what the store holds of the settings
  std::string before, after;          // text() of the old and of the new settings
  std::function<bool()> save;         // saves the new settings; true when it says they are kept
  std::function<size_t()> told;       // how many failures the user has been told so far
  std::function<void()> reset;        // the old settings stored and the new ones shown again
  // Run before each case outside its condition, when set: the program
  // started with the new settings shown, for a `save` that only ends it.
  std::function<void()> prepare;
};

// For each case (after `prepare`): afterwards the store holds the new
// settings whole (and the saver said so and told nothing) or the old ones
// whole (and the saver said it failed and told the user once); after a case
// that saved, `reset`.
// Returns how many cases kept the old settings.
int ExpectEachStoreCaseWholeOrNot(const StoreSaver& saver);

// Damage a settings store meets on disk: its first 100 bytes zeroed (SQLite
// takes it for no store at all), or half of its pages past the second
// overwritten with random bytes (pages and bytes of a fixed seed), its header
// intact (it opens, and SQLite's check of it reports malformed pages).
enum class StoreDamage { Header, Pages };

// Closes the registry store (its journal goes into the file), damages the
// file `store` so and returns its bytes afterwards.
std::string DamageStore(const std::string& store, StoreDamage how);

// What the registry store holds below HKEY_CURRENT_USER\<keyPath> in the
// subkeys whose names start with `prefix`, as text (subkeys in name order,
// with the prefix left out; values in their order, with type and bytes): two
// saves of the same settings under two prefixes give the same text.
std::string StoreText(const std::string& keyPath, const std::string& prefix);

}  // namespace quilex::testing
