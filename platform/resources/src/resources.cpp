// The program's resource table, lookups, strings and accelerator tables.
#include <platform/resources.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <platform/cdc.h>
#include <platform/debug.h>
#include <platform/mbstring.h>

#include "internal.h"

namespace quilex::res {
namespace {

// Used on lookup keys only. Registered names are compared as stored, so they must already be upper
// case to be found by text.
std::string Upper(std::string s) {
  for (char& c : s) c = (char)quilex::AsciiUpper((unsigned char)c);
  return s;
}

// The lock guards both containers. Entries are held by pointer so that their addresses, which
// serve as handles, survive growth of the vector. The strings map points at the registered text
// without copying it, so that text must stay alive.
struct Table {
  std::mutex lock;
  std::vector<std::unique_ptr<Entry>> entries;
  std::map<UINT, std::pair<const char*, size_t>> strings;
};
Table& T() {
  static Table* t = new Table;  // lives for the whole process (static initialisers register)
  return *t;
}

// A type or name argument as a key: ids as numbers, "#123" as 123, texts upper case.
struct Key {
  bool isId = false;
  WORD id = 0;
  std::string name;
};
// Returns false for null and for an empty text, which makes the lookup fail.
bool MakeKey(LPCTSTR p, Key& k) {
  if (p == nullptr) return false;
  // This test must come before p is read: an id packed in a pointer is not an address.
  if (IS_INTRESOURCE(p)) {
    k.isId = true;
    k.id = (WORD)(ULONG_PTR)p;
    return true;
  }
  if (p[0] == '#') {
    char* end = nullptr;
    unsigned long v = std::strtoul(p + 1, &end, 10);
    // The whole rest must be a number that fits a WORD: "#123" becomes id 123, while "#12x" and
    // "#70000" stay names.
    if (end && *end == 0 && end != p + 1 && v <= 0xFFFF) {
      k.isId = true;
      k.id = (WORD)v;
      return true;
    }
  }
  k.name = Upper(p);
  return !k.name.empty();
}
bool Matches(const Key& k, WORD id, const char* name) {
  // Ids and texts never match each other: a record with a name is reached by that text only, even
  // if its id field has the same number.
  if (k.isId) return name == nullptr && id == k.id;
  return name != nullptr && k.name == name;
}

bool StringHook(UINT id, CString& out) {
  const char* text;
  size_t len;
  if (!FindString(id, text, len)) return false;
  out = CString(text, (int)len);
  return true;
}

HBITMAP BitmapLoader(LPCTSTR name, UINT id) {
  // the system's OEM bitmaps are not program resources
  if (name && !IS_INTRESOURCE(name) && std::strcmp(name, "OEM") == 0) return nullptr;
  // A nonzero id wins; the name counts only when id is 0.
  return ::LoadBitmap(ProgramModule(), id ? MAKEINTRESOURCE(id) : name);
}

}  // namespace

// On false, text and len are left untouched. The pointer stays usable after the lock is released,
// because strings are never removed or replaced.
bool FindString(UINT id, const char*& text, size_t& len) {
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.strings.find(id);
  if (it == t.strings.end()) return false;
  text = it->second.first;
  len = it->second.second;
  return true;
}

// Scans in order of registration. The entry may be used without the lock, since entries are never
// removed.
const Entry* Find(LPCTSTR type, LPCTSTR name) {
  Key tk, nk;
  if (!MakeKey(type, tk) || !MakeKey(name, nk)) return nullptr;
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& e : t.entries)
    if (Matches(tk, e->rec.typeId, e->rec.typeName) && Matches(nk, e->rec.nameId, e->rec.name)) return e.get();
  return nullptr;
}

// Compares addresses only and never reads through p, so a handle that did not come from Find is
// refused without being touched.
bool IsEntry(const void* p) {
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& e : t.entries)
    if (e.get() == p) return true;
  return false;
}

}  // namespace quilex::res

using quilex::res::Entry;

namespace quilex {

namespace {
// Finds the resource and hands its bytes and size to parse. False means that it is missing or
// malformed; a resource without data reaches the parser as a valid pointer with size 0.
template <class T, class F>
bool LoadParsed(LPCTSTR type, LPCTSTR name, T& out, F parse) {
  HRSRC h = FindResource(nullptr, name, type);
  if (!h) return false;
  return parse(LockResource(LoadResource(nullptr, h)), SizeofResource(nullptr, h), out);
}
}  // namespace

bool LoadDialogTemplate(LPCTSTR name, DialogTemplate& out) {
  return LoadParsed(RT_DIALOG, name, out, ParseDialogTemplate);
}
bool LoadMenuTemplate(LPCTSTR name, MenuTemplate& out) { return LoadParsed(RT_MENU, name, out, ParseMenuTemplate); }
bool LoadToolbarTemplate(LPCTSTR name, ToolbarTemplate& out) {
  return LoadParsed(RT_TOOLBAR, name, out, ParseToolbarTemplate);
}

// The address of the static is a nonnull handle, the same on every call. It only serves as an
// identity, as the lookups here ignore the module.
HINSTANCE ProgramModule() {
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

// Adds a block of records to the table; it may be called repeatedly. The bytes and texts are not
// copied, so they must outlive the table. Duplicates are reported and skipped, and the result is
// true all the same.
bool RegisterResources(const ResourceRecord* resources, size_t count, const StringRecord* strings, size_t stringCount,
                       const char* tag) {
  res::Table& t = res::T();
  {
    std::lock_guard<std::mutex> g(t.lock);
    for (size_t i = 0; i < count; ++i) {
      const ResourceRecord& r = resources[i];
      bool dup = false;
      // This also sees entries added earlier in the same call, so duplicates within one block are
      // caught too. A text name and an id never count as equal.
      for (auto& e : t.entries) {
        bool sameType = r.typeName ? (e->rec.typeName && std::strcmp(e->rec.typeName, r.typeName) == 0)
                                   : (!e->rec.typeName && e->rec.typeId == r.typeId);
        bool sameName = r.name ? (e->rec.name && std::strcmp(e->rec.name, r.name) == 0)
                               : (!e->rec.name && e->rec.nameId == r.nameId);
        if (sameType && sameName) dup = true;
      }
      if (dup) {
        OutputDebugString(CString("resources: ") + tag +
                          ": a resource of one type and name is defined again; the first counts\n");
        continue;
      }
      t.entries.push_back(std::make_unique<Entry>(Entry{r}));
    }
    // emplace leaves an existing id as it is, which is what makes the first definition count.
    for (size_t i = 0; i < stringCount; ++i)
      if (!t.strings.emplace(strings[i].id, std::make_pair(strings[i].text, strings[i].length)).second)
        OutputDebugString(CString("resources: ") + tag + ": a string id is defined again; the first counts\n");
  }
  SetLoadStringHook(&res::StringHook);
  SetBitmapLoader(&res::BitmapLoader);
  return true;
}

}  // namespace quilex

// ---- the Win32-style calls -----------------------------------------------------------------
HRSRC FindResource(HMODULE, LPCTSTR lpName, LPCTSTR lpType) {
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(quilex::res::Find(lpType, lpName)));
}
// The language is ignored: the table holds one entry for each type and name.
HRSRC FindResourceEx(HMODULE h, LPCTSTR lpType, LPCTSTR lpName, WORD) { return FindResource(h, lpName, lpType); }
HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo || !quilex::res::IsEntry(hResInfo)) return nullptr;
  return hResInfo;  // the entry stands for its bytes
}
LPVOID LockResource(HGLOBAL h) {
  if (!h || !quilex::res::IsEntry(h)) return nullptr;
  const Entry* e = static_cast<const Entry*>(h);
  // Gives a resource without data a nonnull address, so that null keeps meaning a bad handle.
  // SizeofResource tells how much may be read.
  static const unsigned char empty[1] = {0};
  return const_cast<unsigned char*>(e->rec.data ? e->rec.data : empty);
}
DWORD SizeofResource(HMODULE, HRSRC h) {
  // 0 therefore stands for a bad handle as well as for an empty resource.
  if (!h || !quilex::res::IsEntry(h)) return 0;
  return (DWORD) reinterpret_cast<const Entry*>(h)->rec.size;
}
// Entries last as long as the process, so there is nothing to release; FALSE is the Win32 result
// for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HINSTANCE, UINT uID, LPTSTR lpBuffer, int nBufferMax) {
  const char* text;
  size_t len;
  if (!lpBuffer) return 0;
  if (!quilex::res::FindString(uID, text, len)) {
    if (nBufferMax > 0) lpBuffer[0] = 0;
    return 0;
  }
  // A size of 0 asks for the text itself: lpBuffer is then taken as the place for a pointer, and
  // must have room for one. The caller gets the table's own text, to be read only, with its length
  // as the result.
  if (nBufferMax == 0) {
    *reinterpret_cast<const char**>(lpBuffer) = text;
    return (int)len;
  }
  if (nBufferMax < 0) return 0;
  return (int)quilex::CopyWholeChars(lpBuffer, (size_t)nBufferMax, std::string_view(text, len));
}

HINSTANCE AFXAPI AfxGetInstanceHandle() { return quilex::ProgramModule(); }
namespace {
HINSTANCE g_resourceHandle = nullptr;
}
// Until a handle is set, or after null is set, this is the program's module. The choice does not
// affect FindResource, which ignores the module.
HINSTANCE AFXAPI AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : quilex::ProgramModule(); }
void AFXAPI AfxSetResourceHandle(HINSTANCE h) { g_resourceHandle = h; }
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR, LPCTSTR) { return AfxGetResourceHandle(); }

// ---- accelerators -----------------------------------------------------------------------------
namespace {
struct AccelTable {
  std::vector<ACCEL> entries;
};
// Guards g_accels and the tables in it. An HACCEL is the address of an AccelTable and is looked up
// in the set before it is used.
std::mutex g_accelLock;
std::set<AccelTable*> g_accels;
}  // namespace

// Copies the caller's array, so p may be freed afterwards. The table lives until
// DestroyAcceleratorTable.
HACCEL CreateAcceleratorTable(LPACCEL p, int n) {
  if (!p || n <= 0) return nullptr;
  auto* t = new AccelTable;
  t->entries.assign(p, p + n);
  // Keeps the modifier bits and drops others such as the 0x80 end mark: 0x89 becomes 0x09,
  // FVIRTKEY with FCONTROL.
  for (ACCEL& a : t->entries) a.fVirt &= (FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT);
  std::lock_guard<std::mutex> g(g_accelLock);
  g_accels.insert(t);
  return reinterpret_cast<HACCEL>(t);
}
// Returns the entry count when dst is null, else the number copied, at most n. The lock is held
// throughout, so the table cannot be destroyed during the copy.
int CopyAcceleratorTable(HACCEL h, LPACCEL dst, int n) {
  std::lock_guard<std::mutex> g(g_accelLock);
  auto* t = reinterpret_cast<AccelTable*>(h);
  if (!g_accels.count(t)) return 0;
  if (!dst) return (int)t->entries.size();
  int k = std::min(n, (int)t->entries.size());
  for (int i = 0; i < k; ++i) dst[i] = t->entries[(size_t)i];
  return k;
}
BOOL DestroyAcceleratorTable(HACCEL h) {
  std::lock_guard<std::mutex> g(g_accelLock);
  auto* t = reinterpret_cast<AccelTable*>(h);
  // Erasing first means that a handle no longer in the set gives FALSE and is not deleted twice.
  if (!g_accels.erase(t)) return FALSE;
  delete t;
  return TRUE;
}
// Makes a new table on each call, which the caller must destroy. Returns null when the resource is
// missing or has no complete entry.
HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name) {
  const Entry* e = quilex::res::Find(RT_ACCELERATOR, name);
  if (!e) return nullptr;
  // 8 bytes an entry: WORD flags (0x80 on the last), WORD key, WORD command, WORD padding
  std::vector<ACCEL> v;
  // Stops at the end mark or when fewer than 8 bytes remain: 20 bytes without a mark give two
  // entries, and the last 4 are ignored.
  for (size_t off = 0; off + 8 <= e->rec.size; off += 8) {
    const unsigned char* d = e->rec.data + off;
    ACCEL a;
    a.fVirt = (BYTE)(d[0] & 0x7F);
    // Words are stored low byte first and put together by hand, so neither alignment nor the byte
    // order of the machine matters.
    a.key = (WORD)(d[2] | d[3] << 8);
    a.cmd = (WORD)(d[4] | d[5] << 8);
    v.push_back(a);
    if (d[0] & 0x80) break;
  }
  return v.empty() ? nullptr : CreateAcceleratorTable(v.data(), (int)v.size());
}
