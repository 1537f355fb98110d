// The clipboard: formats kept as files in the session folder ("clipboard/"),
// one per format, written whole and renamed into place; a lock file held
// while a process has the clipboard open; registered names in one list.
#include <platform/clipboard.h>
#include <platform/core.h>
#include <platform/mbstring.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/user.h>
#include <platform/mbstring.h>

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr UINT kFirstRegistered = 0xC000;

std::string Dir() {
  std::string d = quilex::SessionDir() + "/clipboard";
  quilex::MakeDirs(d);
  return d;
}

// The clipboard's files are opened without following a link, and only when
// they are the user's own (see OpenOwnFile).
bool ReadFile(const std::string& path, std::string* out) {
  const int fd = quilex::OpenOwnFile(path, O_RDONLY);
  if (fd < 0) return false;
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    bytes.append(buf, (size_t)n);
  }
  close(fd);
  *out = std::move(bytes);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  const int fd = quilex::OpenOwnFile(tmp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (size_t)n;
  }
  if (close(fd) != 0 || done < bytes.size()) {
    unlink(tmp.c_str());  // a full session folder: the old file stays
    return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string FormatFile(UINT fmt) { return Dir() + "/fmt-" + std::to_string(fmt); }

// Holds an exclusive lock on a file of the clipboard folder for a scope.
class FileLock {
 public:
  explicit FileLock(const std::string& name, bool wait = true) {
    fd_ = quilex::OpenOwnFile(Dir() + "/" + name, O_RDWR | O_CREAT);
    if (fd_ < 0) return;
    if (wait) {
      locked_ = flock(fd_, LOCK_EX) == 0;
    } else {
      locked_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
  }
  ~FileLock() { Release(); }
  bool Locked() const { return locked_; }
  void Release() {
    if (fd_ >= 0) {
      if (locked_) flock(fd_, LOCK_UN);
      close(fd_);
    }
    fd_ = -1;
    locked_ = false;
  }
  int Detach() {
    int fd = fd_;
    fd_ = -1;
    locked_ = false;
    return fd;
  }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

struct State {
  std::mutex m;
  int openFd = -1;  // the lock file while this process has the clipboard open
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  bool changed = false;                 // set since it was opened
  std::map<UINT, HGLOBAL> handedOut;    // GetClipboardData's blocks, freed at the next open
  std::map<UINT, HANDLE> localHandles;  // CF_BITMAP / CF_PALETTE of this process
  std::vector<HGLOBAL> taken;           // blocks given to SetClipboardData
  quilex::user::DesktopClipboard desktop;
  quilex::user::BitmapConverters bitmaps;
  std::vector<HANDLE> madeBitmaps;  // bitmaps made from CF_DIB for GetClipboardData

  // The global-memory table must outlive the blocks freed at exit.
  State() { GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 1)); }
  ~State() {
    for (auto& [fmt, h] : handedOut) GlobalFree(h);
    for (HGLOBAL h : taken) GlobalFree(h);
    FreeMadeBitmaps();
  }
  void FreeMadeBitmaps() {
    if (bitmaps.destroy)
      for (HANDLE b : madeBitmaps) bitmaps.destroy(b);
    madeBitmaps.clear();
  }
};
State& S() {
  static State s;
  return s;
}

bool IsGdiFormat(UINT fmt) {
  return fmt == CF_BITMAP || fmt == CF_PALETTE || fmt == CF_ENHMETAFILE || fmt == CF_METAFILEPICT;
}

DWORD ReadSequence() {
  std::string s;
  return ReadFile(Dir() + "/seq", &s) ? (DWORD)std::strtoul(s.c_str(), nullptr, 10) : 0;
}
void BumpSequence() { WriteFileAtomically(Dir() + "/seq", std::to_string(ReadSequence() + 1)); }

std::vector<UINT> StoredFormats() {
  std::vector<UINT> out;
  std::string list;
  if (ReadFile(Dir() + "/list", &list)) {
    std::istringstream in(list);
    UINT f;
    while (in >> f) out.push_back(f);
  }
  return out;
}
void WriteFormatList(const std::vector<UINT>& fmts) {
  std::string s;
  for (UINT f : fmts) s += std::to_string(f) + "\n";
  WriteFileAtomically(Dir() + "/list", s);
}

void EmptyStore() {
  for (UINT f : StoredFormats()) std::remove(FormatFile(f).c_str());
  WriteFormatList({});
  std::remove((Dir() + "/owner").c_str());
}

void StoreFormat(UINT fmt, const std::string& bytes) {
  WriteFileAtomically(FormatFile(fmt), bytes);
  std::vector<UINT> fmts = StoredFormats();
  if (std::find(fmts.begin(), fmts.end(), fmt) == fmts.end()) {
    fmts.push_back(fmt);
    WriteFormatList(fmts);
  }
}

bool Stored(UINT fmt, std::string* bytes) {
  std::vector<UINT> fmts = StoredFormats();
  if (std::find(fmts.begin(), fmts.end(), fmt) == fmts.end()) return false;
  return ReadFile(FormatFile(fmt), bytes);
}

std::string BlockBytes(HGLOBAL h) {
  SIZE_T n = GlobalSize(h);
  std::string out(n, '\0');
  if (n) {
    memcpy(out.data(), GlobalLock(h), n);
    GlobalUnlock(h);
  }
  return out;
}

HGLOBAL NewBlock(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
  else static_cast<char*>(p)[0] = 0;
  GlobalUnlock(h);
  return h;
}

// The text of a CF_TEXT block: up to its NUL.
std::string TextOf(const std::string& bytes) { return std::string(bytes.c_str()); }

std::string WideFromUtf8(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::string out((size_t)std::max(n, 1) * sizeof(WCHAR), '\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, reinterpret_cast<LPWSTR>(out.data()), n);
  return out;
}

std::string Utf8FromWide(const std::string& bytes) {
  std::vector<WCHAR> w(bytes.size() / sizeof(WCHAR) + 1, 0);
  memcpy(w.data(), bytes.data(), bytes.size() / sizeof(WCHAR) * sizeof(WCHAR));
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
  std::string out((size_t)std::max(n, 1), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, out.data(), n, nullptr, nullptr);
  return std::string(out.c_str());
}

// The bytes of a format, made from another text format when needed.
bool Render(UINT fmt, std::string* bytes) {
  if (Stored(fmt, bytes)) return true;
  std::string other;
  if ((fmt == CF_TEXT || fmt == CF_OEMTEXT) && Stored(CF_UNICODETEXT, &other)) {
    *bytes = Utf8FromWide(other) + '\0';
    return true;
  }
  if ((fmt == CF_TEXT || fmt == CF_OEMTEXT) && Stored(fmt == CF_TEXT ? CF_OEMTEXT : CF_TEXT, &other)) {
    *bytes = other;
    return true;
  }
  if (fmt == CF_UNICODETEXT && (Stored(CF_TEXT, &other) || Stored(CF_OEMTEXT, &other))) {
    *bytes = WideFromUtf8(TextOf(other));
    return true;
  }
  return false;
}

bool HoldsOpen() {
  State& s = S();
  return s.openFd >= 0 && s.openThread == GetCurrentThreadId();
}

// Text copied by another program of the desktop replaces what the session holds.
void TakeDesktopText() {
  State& s = S();
  std::string text;
  if (s.desktop.getText && s.desktop.getText(&text)) {
    std::string ours;
    if (Render(CF_TEXT, &ours) && TextOf(ours) == text) return;
    EmptyStore();
    StoreFormat(CF_TEXT, text + '\0');
    BumpSequence();
    return;
  }
  std::string dib;
  if (s.desktop.getDib && s.desktop.getDib(&dib)) {
    std::string ours;
    if (Stored(CF_DIB, &ours) && ours == dib) return;
    EmptyStore();
    StoreFormat(CF_DIB, dib);
    BumpSequence();
  }
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.m);
  if (s.openFd >= 0) {
    if (s.openThread == GetCurrentThreadId()) return TRUE;  // already open here
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // another process may hold it for a moment: wait a little, then give up
  for (int i = 0; i < 50; ++i) {
    FileLock lock("lock", false);
    if (lock.Locked()) {
      s.openFd = lock.Detach();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (s.openFd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.openThread = GetCurrentThreadId();
  s.openWindow = hWndNewOwner;
  s.changed = false;
  for (auto& [fmt, h] : s.handedOut) GlobalFree(h);
  s.handedOut.clear();
  s.FreeMadeBitmaps();
  TakeDesktopText();
  return TRUE;
}

BOOL CloseClipboard() {
  State& s = S();
  std::string text, dib;
  bool publish = false, publishDib = false;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (!HoldsOpen()) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    if (s.changed && s.desktop.setText) {
      std::string bytes;
      if (Render(CF_TEXT, &bytes)) {
        text = TextOf(bytes);
        publish = true;
      }
    }
    if (s.changed && !publish && s.desktop.setDib && Stored(CF_DIB, &dib) && !dib.empty()) publishDib = true;
    flock(s.openFd, LOCK_UN);
    close(s.openFd);
    s.openFd = -1;
    s.openThread = 0;
    s.openWindow = nullptr;
  }
  if (publish) s.desktop.setText(text);
  if (publishDib) s.desktop.setDib(dib);
  return TRUE;
}

BOOL EmptyClipboard() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.m);
  if (!HoldsOpen()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  EmptyStore();
  for (HGLOBAL h : s.taken) GlobalFree(h);
  s.taken.clear();
  s.localHandles.clear();
  WriteFileAtomically(Dir() + "/owner", std::to_string(HwndToValue(s.openWindow)) + " " + std::to_string(getpid()));
  BumpSequence();
  s.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.m);
  if (!HoldsOpen()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!hMem) return nullptr;  // rendering on request is not offered
  if (IsGdiFormat(uFormat)) {
    s.localHandles[uFormat] = hMem;
    if (uFormat == CF_BITMAP && s.bitmaps.toDib) {
      if (HGLOBAL dib = s.bitmaps.toDib(hMem)) {
        StoreFormat(CF_DIB, BlockBytes(dib));
        GlobalFree(dib);
      }
    }
    StoreFormat(uFormat, std::string());  // listed, so that other processes see it is there
  } else {
    std::string bytes = BlockBytes((HGLOBAL)hMem);
    if (uFormat == CF_TEXT || uFormat == CF_OEMTEXT) bytes = TextOf(bytes) + '\0';
    StoreFormat(uFormat, bytes);
    s.taken.push_back((HGLOBAL)hMem);
  }
  BumpSequence();
  s.changed = true;
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.m);
  if (!HoldsOpen()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (IsGdiFormat(uFormat)) {
    auto it = s.localHandles.find(uFormat);
    if (it != s.localHandles.end()) return it->second;
    // another process's bitmap: made again from its device-independent form
    std::string dib;
    if (uFormat == CF_BITMAP && s.bitmaps.fromDib && Stored(CF_DIB, &dib) && !dib.empty()) {
      HANDLE b = s.bitmaps.fromDib(dib.data(), dib.size());
      if (b) s.madeBitmaps.push_back(b);
      return b;
    }
    return nullptr;
  }
  std::string bytes;
  if (!Render(uFormat, &bytes)) return nullptr;
  auto old = s.handedOut.find(uFormat);
  if (old != s.handedOut.end()) GlobalFree(old->second);
  HGLOBAL h = NewBlock(bytes);
  s.handedOut[uFormat] = h;
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.m);
  if (!HoldsOpen()) {
    FileLock lock("lock");
    TakeDesktopText();
  }
  if (IsGdiFormat(format)) {
    if (s.localHandles.count(format)) return TRUE;
    std::string dib;
    return format == CF_BITMAP && s.bitmaps.fromDib && Stored(CF_DIB, &dib) && !dib.empty();
  }
  std::string bytes;
  return Render(format, &bytes);
}

UINT EnumClipboardFormats(UINT format) {
  std::lock_guard<std::mutex> g(S().m);
  std::vector<UINT> fmts = StoredFormats();
  if (format == 0) return fmts.empty() ? 0 : fmts.front();
  auto it = std::find(fmts.begin(), fmts.end(), format);
  if (it == fmts.end() || ++it == fmts.end()) return 0;
  return *it;
}

int CountClipboardFormats() {
  std::lock_guard<std::mutex> g(S().m);
  return (int)StoredFormats().size();
}

UINT RegisterClipboardFormat(LPCSTR lpszFormat) {
  if (!lpszFormat || !*lpszFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  FileLock lock("formats.lock");
  std::string list;
  ReadFile(Dir() + "/formats", &list);
  std::istringstream in(list);
  std::string line;
  UINT id = kFirstRegistered;
  for (; std::getline(in, line); ++id)
    if (_stricmp(line.c_str(), lpszFormat) == 0) return id;
  if (id > 0xFFFF) return 0;
  std::string name(lpszFormat);
  if (name.find('\n') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WriteFileAtomically(Dir() + "/formats", list + name + "\n");
  return id;
}

int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
  if (format < kFirstRegistered || !lpszFormatName || cchMaxCount <= 0) return 0;
  std::string list;
  ReadFile(Dir() + "/formats", &list);
  std::istringstream in(list);
  std::string line;
  for (UINT id = kFirstRegistered; std::getline(in, line); ++id) {
    if (id != format) continue;
    return (int)quilex::CopyWholeChars(lpszFormatName, (size_t)cchMaxCount, line);
  }
  return 0;
}

HWND GetClipboardOwner() {
  std::string s;
  if (!ReadFile(Dir() + "/owner", &s)) return nullptr;
  HWND h = HwndFromValue((DWORD)std::strtoul(s.c_str(), nullptr, 10));
  return IsWindow(h) ? h : nullptr;
}

HWND GetOpenClipboardWindow() {
  std::lock_guard<std::mutex> g(S().m);
  return S().openFd >= 0 ? S().openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber() { return ReadSequence(); }

namespace quilex::user {
void SetDesktopClipboard(DesktopClipboard desktop) {
  std::lock_guard<std::mutex> g(S().m);
  S().desktop = std::move(desktop);
}
void SetBitmapConverters(BitmapConverters converters) {
  std::lock_guard<std::mutex> g(S().m);
  S().bitmaps = converters;
}
}  // namespace quilex::user
