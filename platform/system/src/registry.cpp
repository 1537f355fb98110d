// The registry store on SQLite.
//
// Tables: keys(path, parent, name, written) holds every key below the roots
// (the roots always exist and have no row); vals(id, path, name, type, data)
// holds the values, id giving their first-set order.  Paths and names compare
// with NOCASE (ASCII case folding).  Every change is one transaction, or a
// part of the calling thread's open transaction (BeginRegistryTransaction);
// the database runs in WAL mode with a busy time-out, so processes of the same
// user may read and write at once and a process killed in the middle of a
// write leaves the last committed state.  A store that cannot be written (a
// read-only file or folder, a full disk) is still read: the connection is then
// read-only, and every change answers the cause until it can be written again.
#include <platform/registry.h>

#include <platform/debug.h>
#include <platform/namedfile.h>
#include <platform/session.h>

#include "kernel.h"

#include <errno.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace quilex {
namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr int kBusyTimeoutMs = 20000;

const char* RootName(HKEY key) {
  switch ((uintptr_t)key) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
  }
  return nullptr;
}

bool IsRootPath(const std::string& path) { return path.find('\\') == std::string::npos; }

int64_t NowMs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return (int64_t)tv.tv_sec * 1000 + tv.tv_usec / 1000;
}

// ---- the connection -----------------------------------------------------------------

// The connection of this process, with its prepared statements kept for
// reuse.
struct Store {
  sqlite3* db = nullptr;
  std::string path;
  pid_t pid = 0;
  struct Cached {
    sqlite3_stmt* stmt;
    bool busy;
  };
  std::map<std::string, Cached> statements;
  // A store that could only be opened for reading, and why it cannot be written.
  bool readOnly = false;
  LSTATUS cause = ERROR_SUCCESS;
};
Store* g_store = nullptr;

void CloseStore(Store* store, bool close_connection) {
  if (close_connection) {
    for (auto& [sql, c] : store->statements) sqlite3_finalize(c.stmt);
    sqlite3_close_v2(store->db);
  }
  delete store;
}

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) {
    if (g_store && g_store->db == db) {
      auto it = g_store->statements.find(sql);
      if (it != g_store->statements.end() && !it->second.busy) {
        s_ = it->second.stmt;
        cached_ = &it->second;
        cached_->busy = true;
        rc_ = SQLITE_OK;
        return;
      }
      rc_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
      if (rc_ == SQLITE_OK && it == g_store->statements.end()) {
        cached_ = &g_store->statements.emplace(sql, Store::Cached{s_, true}).first->second;
      }
      return;
    }
    rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
  }
  ~Stmt() {
    if (cached_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
      cached_->busy = false;
    } else {
      sqlite3_finalize(s_);
    }
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && s_; }
  Stmt& Text(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), (int)v.size(), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Int(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Blob(int i, const void* p, size_t n) {
    sqlite3_bind_blob(s_, i, n ? p : "", (int)n, SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return ok() ? sqlite3_step(s_) : rc_; }
  std::string ColText(int i) {
    const unsigned char* t = sqlite3_column_text(s_, i);
    return t ? std::string((const char*)t, (size_t)sqlite3_column_bytes(s_, i)) : std::string();
  }
  int64_t ColInt(int i) { return sqlite3_column_int64(s_, i); }
  std::vector<uint8_t> ColBlob(int i) {
    const uint8_t* p = (const uint8_t*)sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p && n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  Store::Cached* cached_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

std::recursive_mutex g_mutex;  // guards g_store, g_keys and every use of the connection

struct OpenKey {
  std::string path;
};
std::map<uintptr_t, OpenKey> g_keys;
uintptr_t g_next_key = 0x1000;

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void Report(const std::string& what) { DebugPrintf("registry: %s\n", what.c_str()); }

LSTATUS CauseOfErrno(int err) {
  const LSTATUS cause = (LSTATUS)detail::ErrnoToError(err);
  return cause == ERROR_DISK_FULL || cause == ERROR_ACCESS_DENIED ? cause : ERROR_REGISTRY_IO_FAILED;
}

// Whether the store's disk has no room left for it: no free blocks, or the
// process's file-size limit reached by one of its files.  SQLite answers a
// write that failed for want of room other than ENOSPC as an I/O error and
// does not always keep the errno; this tells such a failure for what it is.
bool NoRoomForStore(const std::string& path) {
  struct rlimit limit {};
  const bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat st {};
    if (limited && ::stat((path + suffix).c_str(), &st) == 0 && (rlim_t)st.st_size + 65536 >= limit.rlim_cur)
      return true;
  }
  struct statvfs fs {};
  return ::statvfs(NearestExistingFolder(path).c_str(), &fs) == 0 && fs.f_bavail == 0 && !(fs.f_flag & ST_RDONLY);
}

// Whether this process may not write the store's folder or one of the
// store's files that are there, by its effective ids and capabilities: SQLite
// answers a journal file it cannot make beside the store as "cannot open",
// without the errno.
bool NoWriteAccessForStore(const std::string& path) {
  const std::string dir = NearestExistingFolder(path);
  auto refused = [](const std::string& name) {
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
  };
  if (refused(dir)) return true;
  for (const char* suffix : {"", "-wal", "-shm"})
    if (refused(path + suffix)) return true;
  return false;
}

// Why the last call on the connection failed, as the callers are told
// (`path`: the store's file, for a connection that could not open it).
LSTATUS CauseOf(sqlite3* db, const std::string& path = std::string()) {
  const int code = sqlite3_extended_errcode(db);
  switch (code & 0xFF) {
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_SHARING_VIOLATION;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_REGISTRY_CORRUPT;  // damaged, or written by another program
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
      if (const int err = sqlite3_system_errno(db))
        if (const LSTATUS cause = CauseOfErrno(err); cause != ERROR_REGISTRY_IO_FAILED) return cause;
      const char* name = sqlite3_db_filename(db, "main");
      const std::string file = name && *name ? std::string(name) : path;
      if (file.empty()) return ERROR_REGISTRY_IO_FAILED;
      if (NoRoomForStore(file)) return ERROR_DISK_FULL;
      return NoWriteAccessForStore(file) ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
    }
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

const char* CauseText(LSTATUS cause) {
  switch (cause) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_ACCESS_DENIED: return "it may not be written";
    case ERROR_SHARING_VIOLATION: return "another process holds it";
    default: return "it cannot be written";
  }
}

bool CheckColumns(sqlite3* db) {
  Stmt check(db, "SELECT path, parent, name, written FROM keys LIMIT 0");
  Stmt check2(db, "SELECT id, path, name, type, data FROM vals LIMIT 0");
  return check.ok() && check2.ok();
}

// Whether the last failure says the file is no registry store (rather than
// one that cannot be written).
bool IsForeign(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR || code == SQLITE_SCHEMA ||
         code == SQLITE_FORMAT;
}

// Whether every page of the store reads as SQLite wrote it (its quick check,
// whose cost follows the store's size: a settings store is small); else
// `why` tells the first fault.  A store damaged past its header opens and
// answers, but reads of the damaged pages would find nothing there.
bool StoreIntact(sqlite3* db, std::string* why) {
  Stmt s(db, "PRAGMA quick_check(1)");
  const int rc = s.Step();
  if (rc == SQLITE_ROW && s.ColText(0) == "ok") return true;
  *why = rc == SQLITE_ROW ? s.ColText(0) : std::string(sqlite3_errmsg(db));
  return false;
}

// WAL journal, the tables and indexes, and a check that a store written by
// something else has our columns.
bool SetUpStore(sqlite3* db) {
  if (!(Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=NORMAL") &&
        Exec(db,
             "BEGIN IMMEDIATE;"
             "CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY COLLATE NOCASE,"
             " parent TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, written INTEGER NOT NULL);"
             "CREATE INDEX IF NOT EXISTS keys_order ON keys(parent, name COLLATE NOCASE);"
             "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, path TEXT NOT NULL COLLATE NOCASE,"
             " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
             " UNIQUE(path, name));"
             "CREATE INDEX IF NOT EXISTS vals_order ON vals(path, id);"
             "COMMIT;")))
    return false;
  return CheckColumns(db);
}

// A file name as an SQLite URI path: the characters that the URI gives a
// meaning of its own are written as %XX.
std::string UriPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out;
}

// Whether a connection reads the store: its tables are ours and answer.
bool ReadsStore(sqlite3* db) {
  if (!CheckColumns(db)) return false;
  Stmt s(db, "SELECT count(*) FROM keys");
  std::string damage;
  return s.Step() == SQLITE_ROW && StoreIntact(db, &damage);
}

// A read-only connection of an SQLite URI that reads the store, or nullptr.
sqlite3* OpenReader(const std::string& uri) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (ReadsStore(db)) return db;
  }
  sqlite3_close_v2(db);
  return nullptr;
}

// The store with the changes its journal holds and its file does not yet,
// for when the journal cannot be read in place: its index cannot be made
// beside it (a read-only folder, a full disk).  The journal is folded into a
// copy of the store in memory (FoldRegistryJournal), which is read from
// there; nothing is written anywhere.  nullptr when there is no such journal
// or this cannot be done (a store or journal past the named-file bound is not
// read).
sqlite3* ReadThroughCopy(const std::string& path) {
  std::string store, journal, image;
  if (!ReadNamedFile((path + "-wal").c_str(), journal) || journal.empty() || !ReadNamedFile(path.c_str(), store) ||
      !FoldRegistryJournal(store, journal, &image))
    return nullptr;
  store.clear();
  journal.clear();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (bytes) {
      memcpy(bytes, image.data(), image.size());
      if (sqlite3_deserialize(db, "main", bytes, (sqlite3_int64)image.size(), (sqlite3_int64)image.size(),
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
          ReadsStore(db))
        return db;
    }
  }
  sqlite3_close_v2(db);
  return nullptr;
}

// A connection that only reads an existing store, for when it cannot be
// written: first as a reader beside its journal; then, when the journal
// files are missing and cannot be made (a read-only folder, a full disk),
// through a copy in memory that folds in a journal left beside the store,
// else as a file nobody changes meanwhile (a journal that cannot be folded
// is told in the debug output).  nullptr when none reads the store.
sqlite3* OpenForReading(const std::string& path) {
  const std::string uri = "file:" + UriPath(path);
  if (sqlite3* db = OpenReader(uri)) return db;
  if (sqlite3* db = ReadThroughCopy(path)) return db;
  struct stat journal {};
  if (::stat((path + "-wal").c_str(), &journal) == 0 && journal.st_size > 0)
    Report("the journal beside the store " + path +
           " is not read (not the store's, damaged, or too large): the store is read without its changes, and "
           "both files are kept");
  return OpenReader(uri + "?immutable=1");
}

// Opens the store for reading and writing, making it when it is missing.
// nullptr with *err set when that fails; *foreign tells a file that is no
// registry store from one that cannot be written.
sqlite3* OpenForWriting(const std::string& path, LSTATUS* err, bool* foreign) {
  *foreign = false;
  MakeDirs(HomeDir());
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *err = db ? CauseOf(db, path) : ERROR_NOT_ENOUGH_MEMORY;
    if (*err == ERROR_REGISTRY_IO_FAILED) *err = ERROR_CANTOPEN;
    Report("cannot open the store " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Two processes opening a new store at once can meet in the change to WAL,
  // where SQLite answers "busy" without waiting; that is tried again, and only
  // a store that fails for another reason is taken for a foreign file.
  bool ok = false;
  for (int waited = 0;; waited += 10) {
    ok = SetUpStore(db);
    const int code = sqlite3_errcode(db) & 0xFF;
    if (ok || (code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited >= kBusyTimeoutMs) break;
    Exec(db, "ROLLBACK");
    usleep(10 * 1000);
  }
  std::string damage;
  if (ok && StoreIntact(db, &damage)) return db;
  if (ok) {
    // never written over: the user can move it away and start afresh
    *foreign = true;
    *err = ERROR_REGISTRY_CORRUPT;
    Report("the store " + path + " is damaged (" + damage + "); it is left untouched");
    sqlite3_close_v2(db);
    return nullptr;
  }
  *foreign = IsForeign(db) || (sqlite3_errcode(db) == SQLITE_OK && !CheckColumns(db));
  *err = *foreign ? ERROR_REGISTRY_CORRUPT : CauseOf(db);
  const std::string why = sqlite3_errmsg(db);
  Exec(db, "ROLLBACK");
  sqlite3_close_v2(db);
  if (*foreign) Report("the store " + path + " is not a registry store (" + why + "); it is left untouched");
  else Report("the store " + path + " cannot be written: " + CauseText(*err) + " (" + why + ")");
  return nullptr;
}

// The calling thread's reads that see one state of the store
// (BeginRegistryRead): the first read begins a read transaction, which holds
// the store as it was then, and from then on until the end (or the thread's
// next change) the thread holds g_mutex, so that no other thread's call
// meets that transaction on the shared connection.
struct View {
  int depth = 0;
  bool begun = false;  // BEGIN ran at the first read, and g_mutex is held
};
thread_local View t_view;

// Ends the thread's read transaction, if one runs: before a change, which is
// never made in it, and before the connection closes.  Later reads of the
// view begin a new one.
void LeaveView() {
  if (!t_view.begun) return;
  if (g_store && g_store->pid == getpid() && !sqlite3_get_autocommit(g_store->db)) Exec(g_store->db, "COMMIT");
  t_view.begun = false;
  g_mutex.unlock();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The store of the current QUILEX_HOME, opened on first use and again after a
// fork or a change of QUILEX_HOME.  nullptr (with *err set) when the file
// cannot be opened or is not a registry store; the file is then left as it is.
// A store that cannot be written is opened for reading: readers get it, and a
// caller that is to write (`write`) gets the cause, each time after trying
// once more to open it for writing.
sqlite3* Db(LSTATUS* err, bool write = false) {
  if (write) LeaveView();
  std::string path = RegistryStorePath();
  pid_t pid = getpid();
  if (g_store && g_store->path == path && g_store->pid == pid && !(write && g_store->readOnly)) return g_store->db;
  LeaveView();
  if (g_store && (g_store->path != path || g_store->pid != pid)) {
    // A connection inherited through fork() must not be used or closed here.
    CloseStore(g_store, g_store->pid == pid);
    g_store = nullptr;
  }
  bool foreign = false;
  LSTATUS cause = ERROR_SUCCESS;
  if (sqlite3* db = OpenForWriting(path, &cause, &foreign)) {
    if (g_store) CloseStore(g_store, true);
    g_store = new Store{db, path, pid, {}};
    return db;
  }
  if (g_store) {  // still read-only
    *err = cause;
    return nullptr;
  }
  if (!foreign && Exists(path)) {
    if (sqlite3* db = OpenForReading(path)) {
      Report("the store " + path +
             " is read without its journal where needed; changes are refused until it can be "
             "written");
      g_store = new Store{db, path, pid, {}};
      g_store->readOnly = true;
      g_store->cause = cause;
      if (!write) return db;
    }
  }
  *err = cause;
  return nullptr;
}

// ---- the calling thread's transaction ----------------------------------------------

// The calling thread's open transaction.  It takes the store only with its
// first change: from then on until its end the thread holds g_mutex, so
// that other threads' calls wait; before, a thread that waits for another
// (joining a worker) keeps nobody waiting.
struct Batch {
  int depth = 0;
  bool begun = false;  // BEGIN ran at the first change, and g_mutex is held
  LSTATUS error = ERROR_SUCCESS;
};
thread_local Batch t_batch;

// The store for a read: inside the thread's view, the state the view holds,
// taken here at its first read (a thread inside its own write transaction
// reads that one instead).
sqlite3* ReadDb(LSTATUS* err) {
  sqlite3* db = Db(err);
  if (db && t_view.depth > 0 && !t_view.begun && !t_batch.begun && sqlite3_get_autocommit(db) && Exec(db, "BEGIN")) {
    g_mutex.lock();  // besides the call's own hold: until the view ends
    t_view.begun = true;
  }
  return db;
}

void FailBatch(LSTATUS cause) {
  if (t_batch.depth > 0 && t_batch.error == ERROR_SUCCESS) t_batch.error = cause;
}

LSTATUS DbError(sqlite3* db, const char* what) {
  Report(std::string(what) + ": " + sqlite3_errmsg(db));
  const LSTATUS cause = CauseOf(db);
  FailBatch(cause);
  return cause;
}

// Every change starts here: inside the thread's transaction, the first change
// begins it and a change after a failure is refused with that failure's
// cause (SQLite may have rolled the whole transaction back, and a later
// statement would then go in on its own).
LSTATUS StartChange(sqlite3* db) {
  if (t_batch.depth == 0) return ERROR_SUCCESS;
  if (t_batch.error != ERROR_SUCCESS) return t_batch.error;
  if (!t_batch.begun) {
    if (!Exec(db, "BEGIN IMMEDIATE")) return DbError(db, "begin");
    g_mutex.lock();  // besides the call's own hold: until the end
    t_batch.begun = true;
  }
  return ERROR_SUCCESS;
}

// One change's own transaction; inside the thread's transaction a savepoint,
// so that a change that stops half way leaves nothing of itself there either.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db), nested_(t_batch.depth > 0) {
    ok_ = nested_ ? StartChange(db) == ERROR_SUCCESS && Exec(db, "SAVEPOINT change") : Exec(db, "BEGIN IMMEDIATE");
  }
  ~Transaction() {
    if (ok_ && !done_) Exec(db_, nested_ ? "ROLLBACK TO change; RELEASE change" : "ROLLBACK");
  }
  bool ok() const { return ok_; }
  bool Commit() {
    done_ = true;
    if (Exec(db_, nested_ ? "RELEASE change" : "COMMIT")) return true;
    FailBatch(CauseOf(db_));
    Exec(db_, nested_ ? "ROLLBACK TO change; RELEASE change" : "ROLLBACK");
    return false;
  }

 private:
  sqlite3* db_;
  bool nested_;
  bool ok_ = false, done_ = false;
};

// ---- paths and handles ------------------------------------------------------------

// The path of an open key or root, or "" for a bad handle.
std::string PathOfHandle(HKEY key) {
  if (const char* root = RootName(key)) return root;
  auto it = g_keys.find((uintptr_t)key);
  return it == g_keys.end() ? std::string() : it->second.path;
}

// Joins a subkey path onto a key path.  Empty components and over-long names
// are refused.
LSTATUS Join(const std::string& base, LPCSTR sub, std::string* out) {
  std::string path = base;
  if (sub) {
    std::string s = sub;
    while (!s.empty() && s.back() == '\\') s.pop_back();
    size_t start = 0;
    while (start < s.size()) {
      size_t end = s.find('\\', start);
      if (end == std::string::npos) end = s.size();
      if (end == start || end - start > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
      path += '\\';
      path.append(s, start, end - start);
      start = end + 1;
    }
  }
  *out = path;
  return ERROR_SUCCESS;
}

// The stored spelling of a key path, or "" when the key does not exist.
std::string Lookup(sqlite3* db, const std::string& path, bool* failed) {
  *failed = false;
  if (IsRootPath(path)) return path;
  Stmt s(db, "SELECT path FROM keys WHERE path = ?");
  s.Text(1, path);
  int rc = s.Step();
  if (rc == SQLITE_ROW) return s.ColText(0);
  if (rc != SQLITE_DONE) *failed = true;
  return std::string();
}

// Checks that the key behind a handle still exists; `write` for a change.
LSTATUS KeyOf(HKEY key, sqlite3** db, std::string* path, bool write = false) {
  *path = PathOfHandle(key);
  if (path->empty()) return ERROR_INVALID_HANDLE;
  if (write && t_batch.error != ERROR_SUCCESS) return t_batch.error;
  LSTATUS err = ERROR_SUCCESS;
  *db = write ? Db(&err, true) : ReadDb(&err);
  if (!*db) {
    if (write) FailBatch(err);
    return err;
  }
  bool failed;
  std::string stored = Lookup(*db, *path, &failed);
  if (failed) return DbError(*db, "lookup");
  if (stored.empty()) return ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

HKEY NewHandle(const std::string& path) {
  uintptr_t v = g_next_key;
  g_next_key += 4;
  g_keys[v] = OpenKey{path};
  return (HKEY)v;
}

LSTATUS CopyName(const std::string& name, LPSTR out, LPDWORD cch) {
  if (!cch) return ERROR_INVALID_PARAMETER;
  if (!out || *cch < name.size() + 1) {
    *cch = (DWORD)name.size();
    return ERROR_MORE_DATA;
  }
  memcpy(out, name.c_str(), name.size() + 1);
  *cch = (DWORD)name.size();
  return ERROR_SUCCESS;
}

// The bytes a reader receives for a stored value: strings with their
// terminating zero(s), everything else as stored.  Bad values are refused.
LSTATUS Normalise(const std::string& where, DWORD type, const std::vector<uint8_t>& raw, std::vector<uint8_t>* out) {
  DecodedValue d = DecodeRegistryValue(type, raw.data(), raw.size());
  if (!d.ok()) {
    Report("value " + where + " is refused: " + d.error);
    return ERROR_INVALID_DATA;
  }
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      out->assign(d.text.begin(), d.text.end());
      out->push_back(0);
      break;
    case REG_MULTI_SZ:
      out->clear();
      for (const std::string& s : d.strings) {
        out->insert(out->end(), s.begin(), s.end());
        out->push_back(0);
      }
      out->push_back(0);
      break;
    default: *out = raw;
  }
  return ERROR_SUCCESS;
}

LSTATUS CopyData(const std::vector<uint8_t>& bytes, LPBYTE data, LPDWORD cb) {
  if (!cb) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD have = *cb;
  *cb = (DWORD)bytes.size();
  if (!data) return ERROR_SUCCESS;
  if (have < bytes.size()) return ERROR_MORE_DATA;
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

std::string LikePrefix(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '%' || c == '_' || c == '|') out += '|';
    out += c;
  }
  return out + "\\%";
}

}  // namespace

// ---- the journal ----------------------------------------------------------------------

namespace {

uint32_t Big32(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// The journal's running checksum over `n` bytes (a multiple of 8), read as
// 32-bit words in the byte order the journal's header names.
void JournalChecksum(bool bigEndian, const unsigned char* p, size_t n, uint32_t sum[2]) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint32_t a =
        bigEndian ? Big32(p + i)
                  : (uint32_t)p[i] | (uint32_t)p[i + 1] << 8 | (uint32_t)p[i + 2] << 16 | (uint32_t)p[i + 3] << 24;
    const uint32_t b =
        bigEndian ? Big32(p + i + 4)
                  : (uint32_t)p[i + 4] | (uint32_t)p[i + 5] << 8 | (uint32_t)p[i + 6] << 16 | (uint32_t)p[i + 7] << 24;
    sum[0] += a + sum[1];
    sum[1] += b + sum[0];
  }
}

}  // namespace

// SQLite's write-ahead journal: a 32-byte header (magic, format 3007000,
// page size, checkpoint number, two salts, checksum), then frames of a
// 24-byte header (page number, the store's size in pages after a commit or 0,
// the salts, the running checksum) and one page each.  The frames count up to
// the first whose salts or checksum do not match; of those, the ones up to the
// last commit are the journal's changes, as SQLite itself reads them.
bool FoldRegistryJournal(std::string_view store, std::string_view journal, std::string* image) {
  const auto* j = reinterpret_cast<const unsigned char*>(journal.data());
  if (journal.size() < 32) return false;
  const uint32_t magic = Big32(j), pageSize = Big32(j + 8);
  if ((magic & ~1u) != 0x377f0682u || Big32(j + 4) != 3007000u || pageSize < 512 || pageSize > 65536 ||
      (pageSize & (pageSize - 1)))
    return false;
  const bool bigEndian = magic & 1;
  uint32_t sum[2] = {0, 0};
  JournalChecksum(bigEndian, j, 24, sum);
  if (sum[0] != Big32(j + 24) || sum[1] != Big32(j + 28)) return false;
  if (store.size() >= 100) {  // a journal of another page size is not the store's
    const auto* h = reinterpret_cast<const unsigned char*>(store.data());
    const uint32_t storePage = (uint32_t)h[16] << 8 | h[17];
    if ((storePage == 1 ? 65536u : storePage) != pageSize) return false;
  }
  const size_t frameSize = 24 + (size_t)pageSize;
  size_t frames = 0, committed = 0;
  uint64_t pages = 0, seen = 0, highest = 0;
  for (size_t at = 32; at + frameSize <= journal.size(); at += frameSize, ++frames) {
    const unsigned char* f = j + at;
    if (Big32(f) == 0 || memcmp(f + 8, j + 16, 8) != 0) break;
    JournalChecksum(bigEndian, f, 8, sum);
    JournalChecksum(bigEndian, f + 24, pageSize, sum);
    if (sum[0] != Big32(f + 16) || sum[1] != Big32(f + 20)) break;
    seen = std::max<uint64_t>(seen, Big32(f));
    if (const uint32_t size = Big32(f + 4)) {
      committed = frames + 1;
      pages = size;
      highest = seen;
    }
  }
  // Every page of the result comes from the store or a frame: a journal that
  // says otherwise is damaged, and is not read.
  const uint64_t available = store.size() / pageSize + committed;
  if (committed && (pages > available || highest > available)) return false;
  image->assign(store.data(), store.size());
  if (committed) {
    image->resize(std::max<size_t>(image->size(), (size_t)highest * pageSize));
    for (size_t i = 0; i < committed; ++i) {
      const unsigned char* f = j + 32 + i * frameSize;
      memcpy(&(*image)[(size_t)(Big32(f) - 1) * pageSize], f + 24, pageSize);
    }
    image->resize((size_t)pages * pageSize);
  }
  if (image->size() < 100) return false;
  // The copy is read alone: its header names no journal.
  (*image)[18] = (*image)[19] = 1;
  return true;
}

// ---- decoding -------------------------------------------------------------------------

DecodedValue DecodeRegistryValue(DWORD type, const uint8_t* data, size_t size) {
  DecodedValue d;
  d.type = type;
  d.bytes = size ? data : nullptr;
  d.size = size;
  if (size && !data) {
    d.error = "no data";
    return d;
  }
  char buf[96];
  switch (type) {
    case REG_DWORD:
      if (size != 4) {
        snprintf(buf, sizeof buf, "a DWORD value must have 4 bytes, it has %zu", size);
        d.error = buf;
        break;
      }
      d.dword = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24;
      break;
    case REG_QWORD:
      if (size != 8) {
        snprintf(buf, sizeof buf, "a QWORD value must have 8 bytes, it has %zu", size);
        d.error = buf;
        break;
      }
      for (int i = 7; i >= 0; --i) d.qword = d.qword << 8 | data[i];
      break;
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // The text ends at the first zero byte; a value stored without its
      // terminating zero is complete too.
      const uint8_t* end = size ? (const uint8_t*)memchr(data, 0, size) : nullptr;
      d.text.assign((const char*)data, end ? (size_t)(end - data) : size);
      break;
    }
    case REG_MULTI_SZ: {
      // Strings separated by zero bytes, ending at an empty string or the end.
      size_t i = 0;
      while (i < size) {
        const uint8_t* end = (const uint8_t*)memchr(data + i, 0, size - i);
        size_t n = end ? (size_t)(end - (data + i)) : size - i;
        if (n == 0) break;
        d.strings.emplace_back((const char*)data + i, n);
        i += n + 1;
      }
      break;
    }
    case REG_NONE:
    case REG_BINARY: break;
    default: snprintf(buf, sizeof buf, "unknown value type %u", (unsigned)type); d.error = buf;
  }
  return d;
}

std::string RegistryKeyPath(HKEY key) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  return PathOfHandle(key);
}

std::string RegistryStorePath() { return HomeDir() + "/registry.db"; }

void CloseRegistryStore() {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  if (g_store && !t_batch.begun) {
    LeaveView();
    CloseStore(g_store, g_store->pid == getpid());
    g_store = nullptr;
  }
}

LSTATUS ReadRegistryValue(HKEY key, const char* subKey, const char* valueName, DWORD* type,
                          std::vector<uint8_t>* data) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  const std::string base = PathOfHandle(key);
  if (base.empty()) return ERROR_INVALID_HANDLE;
  std::string path;
  if (LSTATUS e = Join(base, subKey, &path)) return e;
  LSTATUS err = ERROR_SUCCESS;
  sqlite3* db = ReadDb(&err);
  if (!db) return err;
  const std::string name = valueName ? valueName : "";
  Stmt s(db, "SELECT type, data FROM vals WHERE path = ? AND name = ?");
  s.Text(1, path).Text(2, name);
  const int rc = s.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return DbError(db, "read value");
  const DWORD t = (DWORD)s.ColInt(0);
  if (LSTATUS e = Normalise(path + "\\" + name, t, s.ColBlob(1), data)) return e;
  if (type) *type = t;
  return ERROR_SUCCESS;
}

void BeginRegistryTransaction() {
  if (t_batch.depth++ == 0) {
    t_batch.begun = false;
    t_batch.error = ERROR_SUCCESS;
  }
}

LSTATUS EndRegistryTransaction(bool commit) {
  if (t_batch.depth <= 0) return ERROR_INVALID_FUNCTION;
  LSTATUS result = t_batch.error;
  if (--t_batch.depth > 0) return result;
  if (result == ERROR_SUCCESS && !commit) result = ERROR_CANCELLED;
  if (t_batch.begun) {
    // this thread holds g_mutex since the first change
    if (g_store) {
      sqlite3* db = g_store->db;
      if (result == ERROR_SUCCESS && !Exec(db, "COMMIT")) {
        result = CauseOf(db);
        Report(std::string("commit: ") + sqlite3_errmsg(db));
      }
      // SQLite may have rolled back already after a failure; then this
      // answers an error that says nothing new.
      if (result != ERROR_SUCCESS && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    }
    t_batch.begun = false;
    g_mutex.unlock();
  }
  t_batch.error = ERROR_SUCCESS;
  return result;
}

void BeginRegistryRead() { ++t_view.depth; }

void EndRegistryRead() {
  if (t_view.depth <= 0) return;
  if (--t_view.depth > 0 || !t_view.begun) return;
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  LeaveView();
}

}  // namespace quilex

using namespace quilex;

// ---- the Reg functions ---------------------------------------------------------------

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                       PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  std::string base = PathOfHandle(hKey);
  if (base.empty()) return ERROR_INVALID_HANDLE;
  std::string path;
  if (LSTATUS e = Join(base, lpSubKey, &path)) return e;
  if (t_batch.error != ERROR_SUCCESS) return t_batch.error;
  LSTATUS err = ERROR_SUCCESS;
  sqlite3* db = Db(&err, true);
  if (!db) {
    FailBatch(err);
    return err;
  }
  Transaction tx(db);
  if (!tx.ok()) return t_batch.error != ERROR_SUCCESS ? t_batch.error : DbError(db, "begin");
  bool failed;
  if (Lookup(db, base, &failed).empty()) return failed ? DbError(db, "lookup") : ERROR_KEY_DELETED;
  // Create the missing keys from the top down, keeping the stored spelling
  // of those that exist.
  std::string stored = Lookup(db, base, &failed);
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  size_t pos = base.size();
  while (pos < path.size()) {
    size_t next = path.find('\\', pos + 1);
    if (next == std::string::npos) next = path.size();
    std::string name = path.substr(pos + 1, next - pos - 1);
    std::string child = stored + "\\" + name;
    std::string existing = Lookup(db, child, &failed);
    if (failed) return DbError(db, "lookup");
    if (existing.empty()) {
      Stmt ins(db, "INSERT INTO keys(path, parent, name, written) VALUES(?, ?, ?, ?)");
      ins.Text(1, child).Text(2, stored).Text(3, name).Int(4, NowMs());
      if (ins.Step() != SQLITE_DONE) return DbError(db, "create key");
      disposition = REG_CREATED_NEW_KEY;
      existing = child;
    }
    stored = existing;
    pos = next;
  }
  if (!tx.Commit()) return DbError(db, "commit");
  *phkResult = NewHandle(stored);
  if (lpdwDisposition) *lpdwDisposition = disposition;
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string base;
  if (LSTATUS e = KeyOf(hKey, &db, &base)) return e;
  std::string path;
  if (LSTATUS e = Join(base, lpSubKey, &path)) return e;
  bool failed;
  std::string stored = Lookup(db, path, &failed);
  if (failed) return DbError(db, "lookup");
  if (stored.empty()) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewHandle(stored);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  if (RootName(hKey)) return ERROR_SUCCESS;
  return g_keys.erase((uintptr_t)hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path)) return e;
  std::string name = lpValueName ? lpValueName : "";
  Stmt s(db, "SELECT type, data FROM vals WHERE path = ? AND name = ?");
  s.Text(1, path).Text(2, name);
  int rc = s.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return DbError(db, "read value");
  DWORD type = (DWORD)s.ColInt(0);
  std::vector<uint8_t> bytes;
  if (LSTATUS e = Normalise(path + "\\" + name, type, s.ColBlob(1), &bytes)) return e;
  if (lpType) *lpType = type;
  return CopyData(bytes, lpData, lpcbData);
}

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
  if (lpValueName && strlen(lpValueName) > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // Typed values must fit their type; the store never holds a value that
  // its readers would refuse.
  if ((dwType == REG_DWORD && cbData != 4) || (dwType == REG_QWORD && cbData != 8)) return ERROR_INVALID_PARAMETER;
  if (!DecodeRegistryValue(dwType, lpData, cbData).ok()) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path, true)) return e;
  if (LSTATUS e = StartChange(db)) return e;
  // Keep the position of a value that is set again, so enumeration follows
  // the order in which values first appeared.
  // The key is checked again in the same statement: another process may
  // have deleted it meanwhile, and a value must never outlive its key.
  Stmt s(db,
         "INSERT INTO vals(path, name, type, data) SELECT ?1, ?2, ?3, ?4"
         " WHERE ?5 OR EXISTS(SELECT 1 FROM keys WHERE path = ?1)"
         " ON CONFLICT(path, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  s.Text(1, path).Text(2, lpValueName ? lpValueName : "").Int(3, dwType).Blob(4, lpData, cbData);
  s.Int(5, IsRootPath(path) ? 1 : 0);
  if (s.Step() != SQLITE_DONE) return DbError(db, "write value");
  return sqlite3_changes(db) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path, true)) return e;
  if (LSTATUS e = StartChange(db)) return e;
  Stmt s(db, "DELETE FROM vals WHERE path = ? AND name = ?");
  s.Text(1, path).Text(2, lpValueName ? lpValueName : "");
  if (s.Step() != SQLITE_DONE) return DbError(db, "delete value");
  return sqlite3_changes(db) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string base;
  if (LSTATUS e = KeyOf(hKey, &db, &base, true)) return e;
  std::string path;
  if (LSTATUS e = Join(base, lpSubKey, &path)) return e;
  if (IsRootPath(path)) return ERROR_ACCESS_DENIED;
  Transaction tx(db);
  if (!tx.ok()) return t_batch.error != ERROR_SUCCESS ? t_batch.error : DbError(db, "begin");
  bool failed;
  std::string stored = Lookup(db, path, &failed);
  if (failed) return DbError(db, "lookup");
  if (stored.empty()) return ERROR_FILE_NOT_FOUND;
  Stmt kids(db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  kids.Text(1, stored);
  int rc = kids.Step();
  if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
  if (rc != SQLITE_DONE) return DbError(db, "lookup");
  Stmt dv(db, "DELETE FROM vals WHERE path = ?");
  dv.Text(1, stored);
  Stmt dk(db, "DELETE FROM keys WHERE path = ?");
  dk.Text(1, stored);
  if (dv.Step() != SQLITE_DONE || dk.Step() != SQLITE_DONE) return DbError(db, "delete key");
  if (!tx.Commit()) return DbError(db, "commit");
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string base;
  if (LSTATUS e = KeyOf(hKey, &db, &base, true)) return e;
  std::string path;
  if (LSTATUS e = Join(base, lpSubKey, &path)) return e;
  bool keep_key = !lpSubKey || !*lpSubKey;
  if (!keep_key && IsRootPath(path)) return ERROR_ACCESS_DENIED;
  Transaction tx(db);
  if (!tx.ok()) return t_batch.error != ERROR_SUCCESS ? t_batch.error : DbError(db, "begin");
  bool failed;
  std::string stored = Lookup(db, path, &failed);
  if (failed) return DbError(db, "lookup");
  if (stored.empty()) return ERROR_FILE_NOT_FOUND;
  std::string like = LikePrefix(stored);
  Stmt dv(db, "DELETE FROM vals WHERE path LIKE ? ESCAPE '|' OR path = ?");
  dv.Text(1, like).Text(2, stored);
  Stmt dk(db, "DELETE FROM keys WHERE path LIKE ? ESCAPE '|' OR (path = ? AND ?)");
  dk.Text(1, like).Text(2, stored).Int(3, keep_key ? 0 : 1);
  if (dv.Step() != SQLITE_DONE || dk.Step() != SQLITE_DONE) return DbError(db, "delete tree");
  if (!tx.Commit()) return DbError(db, "commit");
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path)) return e;
  Stmt s(db, "SELECT name, written FROM keys WHERE parent = ? ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?");
  s.Text(1, path).Int(2, dwIndex);
  int rc = s.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return DbError(db, "enumerate keys");
  if (lpClass && lpcchClass && *lpcchClass) *lpClass = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) {
    uint64_t ft = (uint64_t)s.ColInt(1) * 10000 + 116444736000000000ull;
    lpftLastWriteTime->dwLowDateTime = (DWORD)ft;
    lpftLastWriteTime->dwHighDateTime = (DWORD)(ft >> 32);
  }
  return CopyName(s.ColText(0), lpName, lpcchName);
}

LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path)) return e;
  Stmt s(db, "SELECT name, type, data FROM vals WHERE path = ? ORDER BY id LIMIT 1 OFFSET ?");
  s.Text(1, path).Int(2, dwIndex);
  int rc = s.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return DbError(db, "enumerate values");
  std::string name = s.ColText(0);
  DWORD type = (DWORD)s.ColInt(1);
  std::vector<uint8_t> bytes;
  LSTATUS data_rc = Normalise(path + "\\" + name, type, s.ColBlob(2), &bytes);
  LSTATUS name_rc = CopyName(name, lpValueName, lpcchValueName);
  if (name_rc) return name_rc;
  if (lpType) *lpType = type;
  if (data_rc) return data_rc;
  return CopyData(bytes, lpData, lpcbData);
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  if (LSTATUS e = KeyOf(hKey, &db, &path)) return e;
  Stmt k(db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?");
  k.Text(1, path);
  Stmt v(db,
         "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), coalesce(max(length(data)) + 2, 0)"
         " FROM vals WHERE path = ?");
  v.Text(1, path);
  if (k.Step() != SQLITE_ROW || v.Step() != SQLITE_ROW) return DbError(db, "query key");
  if (lpClass && lpcchClass && *lpcchClass) *lpClass = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = (DWORD)k.ColInt(0);
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = (DWORD)k.ColInt(1);
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = (DWORD)v.ColInt(0);
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = (DWORD)v.ColInt(1);
  if (lpcbMaxValueLen) *lpcbMaxValueLen = (DWORD)v.ColInt(2);
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> lk(g_mutex);
  sqlite3* db;
  std::string path;
  return KeyOf(hKey, &db, &path);
}
