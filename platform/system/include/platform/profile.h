// Application profiles: the settings an application keeps per section and
// entry, either in the registry (HKEY_CURRENT_USER\Software\<key>\<app>\<section>)
// when the application has a registry key, or else in an INI file.
// The application object's GetProfileInt ... call these with its registry key
// and profile name.
#pragma once

#include <platform/cstring.h>
#include <platform/registry.h>
#include <platform/types.h>

#include <string>
#include <string_view>
#include <vector>

// ---- INI files ----------------------------------------------------------------------
// A relative file name is taken in the home folder (HomeDir()).  Section and
// key names compare without regard to ASCII case.  Writes go to a new file that
// replaces the old one, under a lock, so readers never see half a file and
// nothing else in the file changes.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize,
                              LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
#define GetPrivateProfileStringA GetPrivateProfileString
#define GetPrivateProfileIntA GetPrivateProfileInt
#define WritePrivateProfileStringA WritePrivateProfileString

namespace quilex {

// The text of an INI file, kept line by line so that a change leaves every
// other line (comments, order, spacing) as it was.
class IniDocument {
 public:
  void Parse(std::string_view text);
  std::string Text() const;
  bool Get(std::string_view section, std::string_view key, std::string* value) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;
  bool HasSection(std::string_view section) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

 private:
  struct Line {
    std::string text;     // the line as written (without its end)
    std::string section;  // for a header: the section name
    std::string key;      // for an entry: the key name
    std::string value;    // for an entry: the value, trimmed and unquoted
    enum Kind { Other, Header, Entry } kind = Other;
  };
  static Line ParseLine(std::string_view text);
  // [begin, end) of the lines of a section (the header included); npos when absent.
  std::pair<size_t, size_t> Find(std::string_view section) const;
  std::vector<Line> lines_;
};

// The full path of an INI file (a relative name is taken in HomeDir()).
std::string IniFilePath(LPCTSTR fileName);

// The application's key HKCU\Software\<registryKey>\<profileName>, created
// when `create` is set; NULL when it does not exist or cannot be made.
HKEY GetAppRegistryKey(LPCTSTR registryKey, LPCTSTR profileName, bool create = true);
// A section's key below the application's key (a section may be a path "a\b").
HKEY GetSectionKey(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, bool create = true);

// The profile functions.  With a registry key they use the registry, else the
// INI file named by profileName.  A stored value of the wrong type or size is
// reported to the debug sink and reads as the default.
UINT ProfileGetInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int nDefault);
CString ProfileGetString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry,
                         LPCTSTR lpszDefault = nullptr);
// *ppData is allocated with new[]; the caller deletes it.  FALSE when missing.
BOOL ProfileGetBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPBYTE* ppData,
                      UINT* pBytes);
BOOL ProfileWriteInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int nValue);
// entry NULL deletes the whole section; value NULL deletes the entry.
BOOL ProfileWriteString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPCTSTR lpszValue);
BOOL ProfileWriteBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, const BYTE* pData,
                        UINT nBytes);
BOOL ProfileDeleteSection(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section);

// The profile writes the calling thread makes while a ProfileTransaction
// lives are one unit: Commit keeps them all, or none (a failed write, a full
// disk, a store that may not be written).  Registry writes go into one
// transaction of the store; INI writes are held and each file is written once,
// whole, at the commit (reads of the thread meanwhile see them).  From the
// first registry write to the end other threads' registry calls wait, so a
// transaction writes and ends without waiting for another thread in between.
// Transactions nest: an inner one
// joins the outer, whose commit decides.  Ending without Commit drops the
// writes.
class ProfileTransaction {
 public:
  ProfileTransaction();
  ~ProfileTransaction();
  ProfileTransaction(const ProfileTransaction&) = delete;
  ProfileTransaction& operator=(const ProfileTransaction&) = delete;
  // ERROR_SUCCESS when the writes are kept, else why none is (ERROR_DISK_FULL,
  // ERROR_ACCESS_DENIED, ...).  A nested one keeps nothing yet and answers
  // the first failure so far.  The file that refused is in FailedStore().
  LSTATUS Commit();
  const std::string& FailedStore() const { return failedStore_; }
  // Inside another one of the thread's: its commit decides nothing yet.
  bool nested() const { return nested_; }

 private:
  bool ended_ = false;
  bool nested_ = false;
  std::string failedStore_;
};

// The profile reads the calling thread makes while a ProfileReadTransaction
// lives see the settings as one save left them: the registry as it was at
// the first read (BeginRegistryRead), each INI file as it was when first
// read.  A group saved whole by another program meanwhile reads back whole,
// all old or all new.  The thread's own writes meanwhile are read back.
// From the first registry read to the end other threads' registry calls
// wait: hold one while a group is read, not while a window waits for the
// user.  They nest.
class ProfileReadTransaction {
 public:
  ProfileReadTransaction();
  ~ProfileReadTransaction();
  ProfileReadTransaction(const ProfileReadTransaction&) = delete;
  ProfileReadTransaction& operator=(const ProfileReadTransaction&) = delete;
};

}  // namespace quilex
