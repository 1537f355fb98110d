/*
 * Stores application settings in one of two places: the profile functions go to HKEY_CURRENT_USER
 * under Software when given a non-empty registry key name, and otherwise to an INI file named by
 * profileName. INI text is parsed into lines that keep their wording, edited in place and written
 * back whole under a folder lock. Inside a transaction, INI writes queue in per-thread state until
 * the outermost commit, and reads replay that queue so the thread sees its own pending changes.
 * Transactions must therefore begin and end on the same thread, inner ones before outer ones.
 */
#include <platform/profile.h>
#include <platform/namedfile.h>

#include <platform/debug.h>
#include <platform/mbstring.h>
#include <platform/session.h>

#include "kernel.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quilex {
namespace {

// 16 << 20 is 16777216 bytes, the limit handed to ReadNamedFile.
constexpr size_t kMaxIniSize = 16 << 20;

// Strips blanks and tabs at both ends, and carriage returns at the end only. The result is a view
// into the argument's storage, so it must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Compares names without regard to the case of A to Z. Other bytes, such as those of accented
// UTF-8 letters, must match exactly, and the result does not depend on the locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// ---- IniDocument ------------------------------------------------------------------------

IniDocument::Line IniDocument::ParseLine(std::string_view text) {
  Line l;
  l.text = std::string(text);
  std::string_view t = Trim(text);
  // only ';' starts a comment: keys such as "#52768" are written and read back
  if (t.empty() || t.front() == ';') return l;
  if (t.front() == '[') {
    t.remove_prefix(1);
    size_t close = t.find(']');
    // A header without its closing bracket takes the rest of the line as its name: "[ab" and "[ab]
    // x" both give "ab".
    l.section = std::string(Trim(close == std::string_view::npos ? t : t.substr(0, close)));
    l.kind = Line::Header;
    return l;
  }
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c". A line without '=' or
  // with nothing before it is kept as plain text.
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return l;
  std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return l;
  std::string_view value = Trim(t.substr(eq + 1));
  // One matching pair of outer quotes is removed after trimming, which lets a value keep its outer
  // blanks. The size check stops a lone quote from counting as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  l.key = std::string(key);
  l.value = std::string(value);
  l.kind = Line::Entry;
  return l;
}

// Replaces the previous content. A final newline does not produce an extra empty line, because the
// loop ends once start reaches the text's size.
void IniDocument::Parse(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The carriage return of a CRLF ending is dropped here and Text() writes a bare newline, so a
    // rewritten file ends its lines with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back(ParseLine(line));
    start = end + 1;
  }
}

// Ends each line with a newline, the last one too, even if the parsed text had none there.
std::string IniDocument::Text() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += '\n';
  }
  return out;
}

// Returns the half-open range from the header's index to the next header or the end of the
// document, or npos twice when the section is missing. The first section of that name wins; a
// later one with the same name is not looked at.
std::pair<size_t, size_t> IniDocument::Find(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Header && SameName(lines_[i].section, section)) {
      size_t end = i + 1;
      while (end < lines_.size() && lines_[end].kind != Line::Header) ++end;
      return {i, end};
    }
  }
  return {std::string::npos, std::string::npos};
}

bool IniDocument::HasSection(std::string_view section) const { return Find(section).first != std::string::npos; }

bool IniDocument::Get(std::string_view section, std::string_view key, std::string* value) const {
  auto [b, e] = Find(section);
  if (b == std::string::npos) return false;
  // Starts one past the header. With duplicate keys the first entry wins, and *value is left
  // untouched when nothing matches.
  for (size_t i = b + 1; i < e; ++i) {
    if (lines_[i].kind == Line::Entry && SameName(lines_[i].key, key)) {
      *value = lines_[i].value;
      return true;
    }
  }
  return false;
}

std::vector<std::string> IniDocument::Sections() const {
  std::vector<std::string> out;
  for (const Line& l : lines_) {
    if (l.kind != Line::Header) continue;
    bool seen = false;
    // Names differing only in ASCII case are listed once, in the spelling and position of their
    // first appearance.
    for (const std::string& s : out) seen = seen || SameName(s, l.section);
    if (!seen) out.push_back(l.section);
  }
  return out;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> out;
  auto [b, e] = Find(section);
  if (b == std::string::npos) return out;
  for (size_t i = b + 1; i < e; ++i) {
    if (lines_[i].kind != Line::Entry) continue;
    bool seen = false;
    for (const std::string& s : out) seen = seen || SameName(s, lines_[i].key);
    if (!seen) out.push_back(lines_[i].key);
  }
  return out;
}

// Callers must pass names and values that fit on one line, and quote a value the parser would
// strip; WritePrivateProfileString does both before it gets here.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  auto [b, e] = Find(section);
  if (b == std::string::npos) {
    // A new section goes at the end of the document, parted by one blank line unless the document
    // is empty or already ends in a blank line.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(ParseLine(""));
    std::string header(1, '[');
    header.append(section);
    header += ']';
    lines_.push_back(ParseLine(header));
    lines_.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
    return;
  }
  // Starts at the header so that a section without entries gets its first one directly below it.
  size_t last = b;
  for (size_t i = b + 1; i < e; ++i) {
    if (lines_[i].kind != Line::Entry) continue;
    if (SameName(lines_[i].key, key)) {
      // Keeps the key's spelling from the file: setting "name" over "Name = 1" gives "Name=2".
      // Parsing the rebuilt line again keeps text and value in step.
      lines_[i] = ParseLine(lines_[i].key + "=" + std::string(value));
      return;
    }
    last = i;
  }
  // Inserts after the section's last entry rather than at its end, so blank lines and comments
  // before the next header stay below. With the header at 0, an entry at 1 and a blank line at 2,
  // the new line becomes index 2.
  lines_.insert(lines_.begin() + (std::ptrdiff_t)last + 1, ParseLine(std::string(key) + "=" + std::string(value)));
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  auto [b, e] = Find(section);
  if (b == std::string::npos) return false;
  for (size_t i = b + 1; i < e; ++i) {
    if (lines_[i].kind == Line::Entry && SameName(lines_[i].key, key)) {
      lines_.erase(lines_.begin() + (std::ptrdiff_t)i);
      return true;
    }
  }
  return false;
}

bool IniDocument::DeleteSection(std::string_view section) {
  auto [b, e] = Find(section);
  if (b == std::string::npos) return false;
  // Removes the header together with the comments and blank lines up to the next header.
  lines_.erase(lines_.begin() + (std::ptrdiff_t)b, lines_.begin() + (std::ptrdiff_t)e);
  return true;
}

// ---- INI files on disk -------------------------------------------------------------------

std::string IniFilePath(LPCTSTR fileName) {
  // An empty result means there is no file to use, and callers test for it. A relative name is
  // placed in the home folder, not the working directory. Held changes and cached texts are
  // matched to files by this exact string.
  std::string name = fileName ? fileName : "";
  if (name.empty()) return std::string();
  if (name.front() == '/') return name;
  return HomeDir() + "/" + name;
}

namespace {

// A change of an INI document; false when it changed nothing.
using IniChange = std::function<bool(IniDocument&)>;

// The calling thread's open profile transactions: the INI changes held for
// the commit, in order, and the first failure.
struct Group {
  // Counts nested transactions on this thread; above zero, INI writes are queued instead of going
  // to disk.
  int depth = 0;
  LSTATUS error = ERROR_SUCCESS;
  // The INI path or registry store the first failure belongs to; empty when a transaction was
  // dropped without a commit.
  std::string errorStore;
  std::vector<std::pair<std::string, IniChange>> ini;
};
thread_local Group t_group;

void FailGroup(LSTATUS cause, const std::string& store) {
  // Keeps the first cause, since later failures are often its consequences. Outside a transaction
  // this does nothing, so it must be called before depth falls to zero.
  if (t_group.depth > 0 && t_group.error == ERROR_SUCCESS) {
    t_group.error = cause;
    t_group.errorStore = store;
  }
}

// Reads a whole INI file as it is on disk; a missing file is empty.  false on
// a read error, a name that is no regular file (never waited on) or a file
// too large to be a profile.
bool ReadIniFile(const std::string& path, IniDocument* doc) {
  std::string text;
  if (!quilex::ReadNamedFile(path.c_str(), text, kMaxIniSize)) {
    // Empties the document on failure too, so a caller that ignores the result does not see stale
    // lines.
    doc->Parse("");
    if (errno == ENOENT) return true;
    DebugPrintf("profile: cannot read %s\n", path.c_str());
    return false;
  }
  doc->Parse(text);
  return true;
}

// The calling thread's open read transactions: the text of each INI file
// as first read in them (nullopt: it could not be read).
struct Reads {
  int depth = 0;
  // Keyed by the path from IniFilePath. A failed read is remembered as well, so repeated reads in
  // the same transaction give the same answer.
  std::map<std::string, std::optional<std::string>> files;
};
thread_local Reads t_reads;

// An INI file as the calling thread sees it: inside a read transaction as
// first read there, and with the changes its open transaction holds.
bool ReadIni(const std::string& path, IniDocument* doc) {
  bool ok;
  if (t_reads.depth == 0) {
    ok = ReadIniFile(path, doc);
  } else {
    auto it = t_reads.files.find(path);
    if (it == t_reads.files.end()) {
      ok = ReadIniFile(path, doc);
      // Stores the text before held changes are applied. They are replayed on top for each read
      // below, so storing them here would apply them twice.
      it = t_reads.files.emplace(path, ok ? std::optional<std::string>(doc->Text()) : std::nullopt).first;
    }
    ok = it->second.has_value();
    doc->Parse(ok ? *it->second : std::string());
  }
  // Replays this thread's queued changes in the order they were made, so a later write to the same
  // key wins. They touch this copy only; the file changes at commit.
  for (auto& [file, change] : t_group.ini)
    if (file == path) change(*doc);
  return ok;
}

// Changes an INI file under an exclusive lock of its folder: read, change,
// write it whole (a failure keeps the old file as it was).  0, or the errno
// of the failure.
int ChangeIni(const std::string& path, const IniChange& change) {
  size_t slash = path.rfind('/');
  // For "/a/b.ini" the folder is "/a"; for "/b.ini" the slash is at 0 and one character is kept,
  // giving "/".
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
  MakeDirs(dir);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno ? errno : EIO;
  // The lock must span both read and write: without it, two processes could start from the same
  // text and the second would erase the first one's change. Locking the folder also works when the
  // file does not exist yet.
  flock(dfd, LOCK_EX);
  int err = 0;
  IniDocument doc;
  // An unreadable file is an error and is not treated as empty, since writing it back would lose
  // its content. When the change reports false, nothing is written and the call still succeeds.
  if (!ReadIniFile(path, &doc)) err = errno ? errno : EIO;
  else if (change(doc) && !quilex::WriteNamedFile(path.c_str(), doc.Text())) err = errno ? errno : EIO;
  if (err) DebugPrintf("profile: cannot write %s\n", path.c_str());
  t_reads.files.erase(path);  // the thread reads its own write back
  flock(dfd, LOCK_UN);
  close(dfd);
  return err;
}

// Copies a zero-separated list of names with its closing zero, cut the way
// the readers expect when the buffer is too small.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  all += '\0';
  // An empty list holds just the closing zero. Two zeros are written when there is room, so a
  // reader walking the list stops at once.
  if (all.size() == 1) {
    out[0] = 0;
    if (size > 1) out[1] = 0;
    return 0;
  }
  // The names "a" and "bc" take 6 bytes: a, 0, b, c, 0, 0. A buffer of 6 or more gets the full
  // list and the answer 5, which leaves out the closing zero.
  if (all.size() <= size) {
    memcpy(out, all.data(), all.size());
    return (DWORD)all.size() - 1;
  }
  // A cut list needs two closing zeros, so a one-byte buffer gets a single zero and the size - 2
  // below cannot wrap around.
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  // a list cut short ends before a character it would split, and still
  // answers size - 2: that is how a reader knows to ask again with more room
  const size_t n = WholeCharsIn(all.data(), all.size(), size - 2);
  memcpy(out, all.data(), n);
  memset(out + n, 0, size - n);
  return size - 2;
}

DWORD CopyText(std::string_view s, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  // a value cut short ends before a character it would split
  return (DWORD)CopyWholeChars(out, size, s);
}

}  // namespace
}  // namespace quilex

using namespace quilex;

// A null section name asks for the list of sections, and a null key name for the keys of the
// section. An unreadable file acts like an empty one, so the caller gets an empty list or the
// default.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize,
                              LPCSTR lpFileName) {
  IniDocument doc;
  std::string path = IniFilePath(lpFileName);
  if (path.empty() || !ReadIni(path, &doc)) doc.Parse("");
  if (!lpAppName) return CopyList(doc.Sections(), lpReturnedString, nSize);
  if (!lpKeyName) return CopyList(doc.Keys(lpAppName), lpReturnedString, nSize);
  std::string value;
  if (doc.Get(lpAppName, lpKeyName, &value)) return CopyText(value, lpReturnedString, nSize);
  // Trailing blanks are removed from the default but not from a value that was found; a null
  // default counts as empty text.
  std::string_view def = lpDefault ? std::string_view(lpDefault) : std::string_view();
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return CopyText(def, lpReturnedString, nSize);
}

// Falls back to the default when a name is null or the file or entry is missing. An entry that
// exists but has no leading digits gives 0, not the default.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return (UINT)nDefault;
  IniDocument doc;
  std::string path = IniFilePath(lpFileName);
  std::string value;
  if (path.empty() || !ReadIni(path, &doc) || !doc.Get(lpAppName, lpKeyName, &value)) return (UINT)nDefault;
  // The leading decimal number of the text; no digits give 0.
  const char* p = value.c_str();
  // "12ab" gives 12, and "-5" gives 4294967291, which reads as -5 once cast to a signed int.
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (uint64_t)(*p++ - '0');
    // Clamping on every digit keeps v below 2^32, so the next multiplication by ten cannot
    // overflow 64 bits however long the number is.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  return neg ? (UINT)(0u - (UINT)v) : (UINT)v;
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // flush: every write is already on disk
  std::string path = IniFilePath(lpFileName);
  if (path.empty() || !lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break in a name or value would split the line and change other
  // entries: refuse it.
  std::string_view section = lpAppName;
  // The other refusals cover names that would not read back as written: a section "a]b" would
  // return as "a", a key holding '=' would be split early, a leading '[' or ';' would make a
  // header or comment, and outer blanks would be trimmed away.
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos || Trim(section) != section ||
      (lpKeyName && (HasLineBreak(lpKeyName) || strchr(lpKeyName, '=') || Trim(lpKeyName).empty() ||
                     Trim(lpKeyName) != std::string_view(lpKeyName) || lpKeyName[0] == '[' || lpKeyName[0] == ';')) ||
      (lpString && HasLineBreak(lpString))) {
    DebugPrintf("profile: refused to write [%s] %s: a name or value would break the file's lines\n", lpAppName,
                lpKeyName ? lpKeyName : "");
    SetLastError(ERROR_INVALID_PARAMETER);
    // A refused write also fails the open transaction, so its remaining settings are not saved
    // without this one.
    FailGroup(ERROR_INVALID_PARAMETER, path);
    return FALSE;
  }
  // The change may run at commit, long after the caller's strings are gone, so it owns copies. The
  // optionals keep null apart from empty: a null key deletes the section, a null text deletes the
  // key, and an empty text stores an empty value.
  const std::string sec(section);
  const std::optional<std::string> key = lpKeyName ? std::optional<std::string>(lpKeyName) : std::nullopt;
  const std::optional<std::string> text = lpString ? std::optional<std::string>(lpString) : std::nullopt;
  IniChange change = [sec, key, text](IniDocument& doc) {
    if (!key) return doc.DeleteSection(sec);
    if (!text) return doc.DeleteKey(sec, *key);
    std::string value = *text;
    // Keep what the reader would strip: quote values with outer blanks or quotes.
    if (!value.empty() && (Trim(value) != value || value.front() == '"' || value.front() == '\''))
      value = "\"" + value + "\"";
    std::string old;
    // Compares with the text before quoting, because Get returns values with their quotes removed.
    // Reporting no change spares a rewrite of the file.
    if (doc.Get(sec, *key, &old) && old == *text) return false;
    doc.Set(sec, *key, value);
    return true;
  };
  if (t_group.depth > 0) {
    // held for the commit; refused at once when the transaction failed already
    if (t_group.error != ERROR_SUCCESS) {
      SetLastError((DWORD)t_group.error);
      return FALSE;
    }
    t_group.ini.emplace_back(path, std::move(change));
    return TRUE;
  }
  if (const int err = ChangeIni(path, change)) {
    const DWORD cause = detail::ErrnoToError(err);
    // A cause that maps to ERROR_INVALID_FUNCTION says little to the caller, so ERROR_CANTWRITE
    // replaces it; Commit does the same.
    SetLastError(cause == ERROR_INVALID_FUNCTION ? ERROR_CANTWRITE : cause);
    return FALSE;
  }
  return TRUE;
}

// ---- profiles ------------------------------------------------------------------------------

namespace quilex {
namespace {

bool UseRegistry(LPCTSTR registryKey) { return registryKey && *registryKey; }

// Closes a registry key when the scope ends; a null key is allowed. It must not be copied, or the
// same key would be closed twice.
struct KeyCloser {
  HKEY k;
  ~KeyCloser() {
    if (k) RegCloseKey(k);
  }
};

std::string Hex(const BYTE* p, UINT n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve((size_t)n * 2);
  for (UINT i = 0; i < n; ++i) {
    // The high half of the byte comes first: the bytes 10 and 255 become "0AFF", the order
    // ProfileGetBinary reads.
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void WrongType(LPCTSTR section, LPCTSTR entry, const char* want, DWORD type) {
  DebugPrintf("profile: entry %s\\%s holds a value of type %u, not %s; the default is used\n", section,
              entry ? entry : "", (unsigned)type, want);
}

// Reads a value of a section key; ERROR_FILE_NOT_FOUND when the key or value
// is missing.
LSTATUS ReadValue(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, DWORD* type,
                  std::vector<BYTE>* data) {
  // Incomplete names count as a missing value, so readers fall back to their default without a
  // special case.
  if (!UseRegistry(registryKey) || !profileName || !*profileName || !section) return ERROR_FILE_NOT_FOUND;
  const std::string path = std::string("Software\\") + registryKey + "\\" + profileName + "\\" + section;
  return ReadRegistryValue(HKEY_CURRENT_USER, path.c_str(), entry, type, data);
}

// The application's key, with the cause when it cannot be had.
LSTATUS OpenAppKey(LPCTSTR registryKey, LPCTSTR profileName, bool create, HKEY* out) {
  *out = nullptr;
  if (!UseRegistry(registryKey) || !profileName || !*profileName) return ERROR_INVALID_PARAMETER;
  std::string path = std::string("Software\\") + registryKey + "\\" + profileName;
  return create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, out, nullptr)
                : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, out);
}

// A section's key, with the cause when it cannot be had.
LSTATUS OpenSection(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, bool create, HKEY* out) {
  *out = nullptr;
  if (!section) return ERROR_INVALID_PARAMETER;
  HKEY app = nullptr;
  if (LSTATUS rc = OpenAppKey(registryKey, profileName, create, &app)) return rc;
  // The application key is needed just to reach the section, so it is closed on return; the
  // section's handle stays valid without it.
  KeyCloser closer{app};
  return create ? RegCreateKeyEx(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, out,
                                 nullptr)
                : RegOpenKeyEx(app, section, 0, KEY_READ | KEY_WRITE, out);
}

// The result of a registry write: a failure is the thread's last error and
// fails its open transaction.
BOOL Wrote(LSTATUS rc) {
  if (rc == ERROR_SUCCESS) return TRUE;
  SetLastError((DWORD)rc);
  FailGroup(rc, RegistryStorePath());
  return FALSE;
}

// Writes a value into a section made when missing.
BOOL WriteValue(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, DWORD type, const BYTE* data,
                DWORD size) {
  HKEY key = nullptr;
  if (LSTATUS rc = OpenSection(registryKey, profileName, section, true, &key)) return Wrote(rc);
  KeyCloser k{key};
  return Wrote(RegSetValueEx(key, entry, 0, type, data, size));
}
}  // namespace

// The caller owns the returned key and must close it. Null stands for every failure; code that
// needs the cause calls OpenAppKey instead.
HKEY GetAppRegistryKey(LPCTSTR registryKey, LPCTSTR profileName, bool create) {
  HKEY k = nullptr;
  return OpenAppKey(registryKey, profileName, create, &k) == ERROR_SUCCESS ? k : nullptr;
}

HKEY GetSectionKey(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, bool create) {
  HKEY k = nullptr;
  return OpenSection(registryKey, profileName, section, create, &k) == ERROR_SUCCESS ? k : nullptr;
}

// Returns the number's 32 bits unsigned from either store, so a stored -1 comes back as 4294967295
// until the caller casts it.
UINT ProfileGetInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int nDefault) {
  if (!section || !entry) return (UINT)nDefault;
  if (!UseRegistry(registryKey)) return GetPrivateProfileInt(section, entry, nDefault, profileName);
  DWORD type = 0;
  std::vector<BYTE> data;
  if (ReadValue(registryKey, profileName, section, entry, &type, &data) != ERROR_SUCCESS) return (UINT)nDefault;
  // A value of another type is reported and the default used; a number stored as text is not
  // converted.
  if (type != REG_DWORD) {
    WrongType(section, entry, "a number", type);
    return (UINT)nDefault;
  }
  return DecodeRegistryValue(type, data.data(), data.size()).dword;
}

CString ProfileGetString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry,
                         LPCTSTR lpszDefault) {
  std::string def = lpszDefault ? lpszDefault : "";
  if (!section || !entry) return CString(def);
  if (!UseRegistry(registryKey)) {
    IniDocument doc;
    std::string value;
    std::string path = IniFilePath(profileName);
    // Reads the document directly rather than through GetPrivateProfileString, so no fixed buffer
    // can cut the value short and the default keeps its trailing blanks.
    if (!path.empty() && ReadIni(path, &doc) && doc.Get(section, entry, &value)) return CString(value);
    return CString(def);
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  if (ReadValue(registryKey, profileName, section, entry, &type, &data) != ERROR_SUCCESS) return CString(def);
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    WrongType(section, entry, "a string", type);
    return CString(def);
  }
  return CString(DecodeRegistryValue(type, data.data(), data.size()).text);
}

// On success the caller owns *ppData and frees it with delete[]. An empty value still gets a
// one-byte array, so the pointer is non-null with a count of 0. On failure the outputs are null
// and 0, provided both pointers were given.
BOOL ProfileGetBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPBYTE* ppData,
                      UINT* pBytes) {
  if (!ppData || !pBytes) return FALSE;
  *ppData = nullptr;
  *pBytes = 0;
  if (!section || !entry) return FALSE;
  std::vector<BYTE> data;
  if (!UseRegistry(registryKey)) {
    IniDocument doc;
    std::string text;
    std::string path = IniFilePath(profileName);
    if (path.empty() || !ReadIni(path, &doc) || !doc.Get(section, entry, &text)) return FALSE;
    // Two digits make one byte, so an odd length cannot be decoded. One bad digit rejects the
    // whole value rather than returning the part before it.
    if (text.size() % 2) {
      DebugPrintf("profile: entry %s\\%s is not hexadecimal bytes (odd length)\n", section, entry);
      return FALSE;
    }
    for (size_t i = 0; i < text.size(); i += 2) {
      int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) {
        DebugPrintf("profile: entry %s\\%s is not hexadecimal bytes\n", section, entry);
        return FALSE;
      }
      data.push_back((BYTE)(hi << 4 | lo));
    }
  } else {
    DWORD type = 0;
    if (ReadValue(registryKey, profileName, section, entry, &type, &data) != ERROR_SUCCESS) return FALSE;
    if (type != REG_BINARY) {
      WrongType(section, entry, "binary data", type);
      return FALSE;
    }
  }
  *ppData = new BYTE[data.empty() ? 1 : data.size()];
  if (!data.empty()) memcpy(*ppData, data.data(), data.size());
  *pBytes = (UINT)data.size();
  return TRUE;
}

BOOL ProfileWriteInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int nValue) {
  if (!section || !entry) return FALSE;
  if (!UseRegistry(registryKey)) {
    // The longest result, "-2147483648", needs 12 bytes with its closing zero.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", nValue);
    return WritePrivateProfileString(section, entry, buf, profileName);
  }
  DWORD v = (DWORD)nValue;
  // The bytes are laid out lowest first whatever the machine's own order: 258 is stored as 2, 1,
  // 0, 0.
  BYTE bytes[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
  return WriteValue(registryKey, profileName, section, entry, REG_DWORD, bytes, 4);
}

// Null arguments delete: a null entry removes the whole section, a null value removes the entry.
// Deleting something absent counts as success.
BOOL ProfileWriteString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPCTSTR lpszValue) {
  if (!section) return FALSE;
  if (!entry) return ProfileDeleteSection(registryKey, profileName, section);
  if (!UseRegistry(registryKey)) return WritePrivateProfileString(section, entry, lpszValue, profileName);
  if (!lpszValue) {
    HKEY key = nullptr;
    // Opens without creating, so that deleting an entry does not leave a new empty section behind.
    LSTATUS rc = OpenSection(registryKey, profileName, section, false, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return TRUE;  // nothing to delete
    if (rc != ERROR_SUCCESS) return Wrote(rc);
    KeyCloser k{key};
    rc = RegDeleteValue(key, entry);
    return Wrote(rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc);
  }
  // The size passed includes the closing zero, as REG_SZ data expects.
  return WriteValue(registryKey, profileName, section, entry, REG_SZ, (const BYTE*)lpszValue,
                    (DWORD)strlen(lpszValue) + 1);
}

BOOL ProfileWriteBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, const BYTE* pData,
                        UINT nBytes) {
  // A null pointer is accepted with a count of 0, which stores an empty value.
  if (!section || !entry || (nBytes && !pData)) return FALSE;
  if (!UseRegistry(registryKey))
    return WritePrivateProfileString(section, entry, Hex(pData, nBytes).c_str(), profileName);
  return WriteValue(registryKey, profileName, section, entry, REG_BINARY, pData, nBytes);
}

BOOL ProfileDeleteSection(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section) {
  if (!section) return FALSE;
  if (!UseRegistry(registryKey)) return WritePrivateProfileString(section, nullptr, nullptr, profileName);
  KeyCloser app{GetAppRegistryKey(registryKey, profileName, false)};
  if (!app.k) return TRUE;
  // Removes the section's subkeys along with it; a section that is already gone counts as deleted.
  LSTATUS rc = RegDeleteTree(app.k, section);
  return Wrote(rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc);
}

// ---- transactions ------------------------------------------------------------------------------

ProfileReadTransaction::ProfileReadTransaction() {
  // Nested read transactions share one set of cached texts, which lives until the outermost ends.
  // Reads in between therefore see a file as it was first read, unless this thread writes to it.
  ++t_reads.depth;
  BeginRegistryRead();
}

ProfileReadTransaction::~ProfileReadTransaction() {
  EndRegistryRead();
  if (--t_reads.depth == 0) t_reads.files.clear();
}

ProfileTransaction::ProfileTransaction() : nested_(t_group.depth > 0) {
  // The outermost transaction starts from a clean state, because one that was dropped leaves its
  // error behind. Inner ones must not reset it, or they would hide a failure of the outer group.
  if (t_group.depth++ == 0) {
    t_group.error = ERROR_SUCCESS;
    t_group.errorStore.clear();
    t_group.ini.clear();
  }
  // Nested levels begin a registry transaction too; each is matched by one EndRegistryTransaction
  // call, in Commit or in the destructor.
  BeginRegistryTransaction();
}

ProfileTransaction::~ProfileTransaction() {
  if (ended_) return;
  // dropped: an outer transaction keeps nothing either
  FailGroup(ERROR_CANCELLED, std::string());
  // When an inner transaction is dropped, the queue stays until the outermost ends, but the
  // recorded error keeps it from being written.
  if (--t_group.depth == 0) t_group.ini.clear();
  EndRegistryTransaction(false);
}

LSTATUS ProfileTransaction::Commit() {
  if (ended_) return ERROR_INVALID_FUNCTION;
  // Set before any work, so the destructor does not end the transaction a second time, even when
  // the commit fails.
  ended_ = true;
  // An inner commit writes no INI file; its changes stay queued for the outermost one. Success
  // here means just that the group has not failed so far.
  if (--t_group.depth > 0) {
    const LSTATUS registry = EndRegistryTransaction(true);
    if (t_group.error == ERROR_SUCCESS && registry != ERROR_SUCCESS) FailGroup(registry, RegistryStorePath());
    failedStore_ = t_group.errorStore;
    return t_group.error;
  }
  // The INI files first, each read, changed and written once, whole; then
  // the registry's transaction, which a failure so far drops.
  std::vector<std::pair<std::string, IniChange>> held;
  // Takes the queue out of the thread's state, so later reads do not replay changes that are
  // already on disk.
  held.swap(t_group.ini);
  std::vector<std::string> files;
  for (const auto& h : held)
    if (std::find(files.begin(), files.end(), h.first) == files.end()) files.push_back(h.first);
  for (const std::string& file : files) {
    // The first failure stops the remaining files; those written before it keep their new content.
    if (t_group.error != ERROR_SUCCESS) break;
    const int err = ChangeIni(file, [&](IniDocument& doc) {
      bool changed = false;
      // Each change is called before its result is combined with changed. With the operands
      // swapped, the first change that returned true would keep the later ones from running.
      for (auto& [path, change] : held)
        if (path == file) changed = change(doc) || changed;
      return changed;
    });
    if (err) {
      const LSTATUS cause = (LSTATUS)detail::ErrnoToError(err);
      // Assigned directly, because depth is already zero here and FailGroup would ignore the
      // failure.
      t_group.error = cause == ERROR_INVALID_FUNCTION ? ERROR_CANTWRITE : cause;
      t_group.errorStore = file;
    }
  }
  // the group's state goes before the registry's lock does
  LSTATUS result = t_group.error;
  failedStore_ = t_group.errorStore;
  t_group.error = ERROR_SUCCESS;
  t_group.errorStore.clear();
  // The registry part is kept only if the INI part succeeded. If the registry then fails, its
  // error becomes the result, although the INI files are already written.
  const LSTATUS registry = EndRegistryTransaction(result == ERROR_SUCCESS);
  if (result == ERROR_SUCCESS && registry != ERROR_SUCCESS) {
    result = registry;
    failedStore_ = RegistryStorePath();
  }
  if (result != ERROR_SUCCESS)
    DebugPrintf("profile: a group of settings was not saved (error %ld, %s)\n", (long)result, failedStore_.c_str());
  return result;
}

}  // namespace quilex
