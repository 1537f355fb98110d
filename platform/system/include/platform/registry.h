// The registry: one store per user (an SQLite database at
// $QUILEX_HOME/registry.db), shared safely by every process of the user.
// Keys are paths below a root (HKEY_CURRENT_USER\Software\...); names of keys
// and values compare without regard to ASCII case; values keep their type.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0
#define REG_OPTION_VOLATILE 1
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

typedef DWORD REGSAM;
typedef LONG LSTATUS;
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                       const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);
// Size query: lpData NULL gives the size in *lpcbData.  A buffer too small
// gives ERROR_MORE_DATA and the size needed.  String values are always
// returned with their terminating zero.  A stored value whose bytes do not fit
// its type (a DWORD that is not 4 bytes ...) gives ERROR_INVALID_DATA.
LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData);
LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
// Deletes a key with all its subkeys and values (lpSubKey NULL: the values
// and subkeys of hKey itself).
LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);
// Subkeys in name order, values in the order they were first set.
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime);
LSTATUS RegFlushKey(HKEY hKey);

#define RegCreateKeyExA RegCreateKeyEx
#define RegOpenKeyExA RegOpenKeyEx
#define RegQueryValueExA RegQueryValueEx
#define RegSetValueExA RegSetValueEx
#define RegDeleteValueA RegDeleteValue
#define RegDeleteKeyA RegDeleteKey
#define RegEnumKeyExA RegEnumKeyEx
#define RegEnumKeyA RegEnumKey
#define RegEnumValueA RegEnumValue

namespace quilex {

// A value as stored, and the checks every reader applies to it.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// The result of checking stored bytes against their type.  `error` is empty
// when the value is sound; otherwise it says what is wrong, and the readers
// refuse the value (ERROR_INVALID_DATA, or the default of a profile read).
struct DecodedValue {
  std::string error;
  DWORD type = REG_NONE;
  uint32_t dword = 0;                // REG_DWORD
  uint64_t qword = 0;                // REG_QWORD
  std::string text;                  // REG_SZ, REG_EXPAND_SZ (without the zero)
  std::vector<std::string> strings;  // REG_MULTI_SZ
  const uint8_t* bytes = nullptr;    // REG_BINARY, REG_NONE and any unknown type
  size_t size = 0;
  bool ok() const { return error.empty(); }
};
DecodedValue DecodeRegistryValue(DWORD type, const uint8_t* data, size_t size);

// The store's file `store` with the changes its write-ahead journal `journal`
// holds (the transactions it committed whole, as SQLite reads them), as one
// file in memory that names no journal: how a store is read when its
// journal cannot be read in place.  false when the journal is not one of
// the store's (another format or page size, a damaged header) or the result
// would be no store.
bool FoldRegistryJournal(std::string_view store, std::string_view journal, std::string* image);

// The full path of an open key ("HKEY_CURRENT_USER\Software\..."), or "".
std::string RegistryKeyPath(HKEY key);

// The store's file ($QUILEX_HOME/registry.db).
std::string RegistryStorePath();

// Closes this process's connection to the store (the next call reopens it,
// from the current QUILEX_HOME).
void CloseRegistryStore();

// One value read by its key's path below an open key or root, in one step:
// what opening the key and RegQueryValueEx would give (ERROR_FILE_NOT_FOUND
// for a missing key or value; a stored value that does not fit its type is
// refused the same way), for readers of many values such as the profiles.
LSTATUS ReadRegistryValue(HKEY key, const char* subKey, const char* valueName, DWORD* type, std::vector<uint8_t>* data);

// The changes the calling thread makes to the store between
// BeginRegistryTransaction and the matching EndRegistryTransaction are one
// unit: all are kept or none.  Transactions nest; the outermost end decides.
// From its first change to its end the store is this thread's: other
// threads' calls wait.
void BeginRegistryTransaction();
// Ends the innermost transaction.  The outermost keeps the changes when
// `commit` is set and every change went in, and answers ERROR_SUCCESS;
// otherwise it drops them all and answers why (ERROR_DISK_FULL,
// ERROR_ACCESS_DENIED, ERROR_REGISTRY_IO_FAILED ...; ERROR_CANCELLED when
// dropped on request).  An inner end answers the first failure so far.  A
// change that fails inside a transaction fails every later one with the same
// cause, so nothing goes in on its own.
LSTATUS EndRegistryTransaction(bool commit);

// The reads the calling thread makes between BeginRegistryRead and the
// matching EndRegistryRead see one state of the store: the one at the first
// of them.  A group of values another process saves in one transaction
// meanwhile reads back whole, all before or all after.  Views nest; the
// outermost end lets go.  From the first read to the end the store is this
// thread's: other threads' calls wait.  A change the thread makes meanwhile
// ends the view's state, and the reads after it see the store as it is then
// (its own change included); inside the thread's own transaction the reads
// see that.
void BeginRegistryRead();
void EndRegistryRead();

}  // namespace quilex
