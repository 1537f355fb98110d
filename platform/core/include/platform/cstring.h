// CString: a string of bytes (UTF-8), reference-counted with copy on write.
//
// A CString is one pointer wide.  Copies share one buffer until one of them
// is changed; the shared count is atomic, so copies may travel between
// threads.  Positions and lengths count bytes.  Format takes printf forms and
// knows the real type of every argument, so a CString may be passed to "%s"
// and a 32-bit LONG to "%ld" without harm.
#pragma once

#include <platform/types.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class CString;

namespace quilex {

// One Format argument, captured with its real type.
struct FormatArg {
  enum Kind { Int, UInt, Dbl, Str, WStr, Ptr } kind;
  int bits = 0;  // width of an integer argument
  union {
    long long i;
    unsigned long long u;
    double d;
    const char* s;
    const wchar_t* ws;
    const void* p;
  };
  template <class T>
  static FormatArg From(const T& v);
};

// Formats into out by the printf forms of fmt (see RULES.md); arguments the
// format does not use are ignored and conversions without an argument print
// nothing.
void FormatInto(std::string& out, const char* fmt, const FormatArg* args, size_t nargs);
// "%1".."%99", each optionally followed by "!printf form!".
void FormatMessageInto(std::string& out, const char* fmt, const FormatArg* args, size_t nargs);

// The resource module installs this; LoadString fails while it is unset.
typedef bool (*LoadStringHook)(UINT id, CString& out);
void SetLoadStringHook(LoadStringHook hook);
LoadStringHook GetLoadStringHook();

// UTF-8 <-> wide conversions used at the edges (invalid bytes become U+FFFD).
std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);

struct CStringData {
  std::atomic<long> nRefs;  // < 0: locked or the shared empty string
  int nDataLength;
  int nAllocLength;
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

}  // namespace quilex

class CString {
 public:
  CString() noexcept;
  CString(const CString& s) noexcept;
  CString(CString&& s) noexcept;
  CString(LPCTSTR psz);  // a value below 0x10000 is a string resource id
  CString(LPCTSTR pch, int nLength);
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCTSTR>(psz)) {}
  explicit CString(TCHAR ch, int nRepeat = 1);
  CString(LPCWSTR pwsz);
  CString(std::string_view sv);
  CString(std::nullptr_t) : CString() {}
  ~CString();

  CString& operator=(const CString& s);
  CString& operator=(CString&& s) noexcept;
  CString& operator=(LPCTSTR psz);
  CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCTSTR>(psz); }
  CString& operator=(TCHAR ch);
  CString& operator=(LPCWSTR pwsz);
  CString& operator=(std::nullptr_t) {
    Empty();
    return *this;
  }

  // ---- attributes
  int GetLength() const noexcept { return Data()->nDataLength; }
  BOOL IsEmpty() const noexcept { return GetLength() == 0; }
  void Empty();
  TCHAR GetAt(int nIndex) const;
  TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, TCHAR ch);
  operator LPCTSTR() const noexcept { return m_pchData; }
  LPCTSTR GetString() const noexcept { return m_pchData; }
  std::string_view view() const noexcept { return {m_pchData, (size_t)GetLength()}; }
  std::string str() const { return std::string(view()); }

  // ---- concatenation
  CString& operator+=(const CString& s);
  CString& operator+=(LPCTSTR psz);
  CString& operator+=(TCHAR ch);
  CString& operator+=(std::string_view sv) {
    Append(sv.data(), (int)sv.size());
    return *this;
  }
  void Append(LPCTSTR pch, int nLength);
  void AppendChar(TCHAR ch) { *this += ch; }
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCTSTR b);
  friend CString operator+(LPCTSTR a, const CString& b);
  friend CString operator+(const CString& a, TCHAR b);
  friend CString operator+(TCHAR a, const CString& b);

  // ---- comparison (Compare is by bytes, CompareNoCase folds ASCII letters)
  int Compare(LPCTSTR psz) const;
  int CompareNoCase(LPCTSTR psz) const;
  int Collate(LPCTSTR psz) const;
  int CollateNoCase(LPCTSTR psz) const;

  // ---- extraction (out-of-range arguments are clamped)
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR pszCharSet) const;
  CString SpanExcluding(LPCTSTR pszCharSet) const;
  CString Tokenize(LPCTSTR pszTokens, int& iStart) const;

  // ---- changing
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();  // by characters: UTF-8 sequences stay whole
  int Replace(TCHAR chOld, TCHAR chNew);
  int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
  int Remove(TCHAR ch);
  int Insert(int nIndex, TCHAR ch);
  int Insert(int nIndex, LPCTSTR psz);
  int Delete(int nIndex, int nCount = 1);
  CString& Trim();
  CString& Trim(TCHAR ch);
  CString& Trim(LPCTSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(TCHAR ch);
  CString& TrimLeft(LPCTSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(TCHAR ch);
  CString& TrimRight(LPCTSTR pszTargets);

  // ---- searching (-1 when not found)
  int Find(TCHAR ch, int nStart = 0) const;
  int Find(LPCTSTR pszSub, int nStart = 0) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR pszCharSet) const;

  // ---- formatting
  template <class... Args>
  void Format(LPCTSTR pszFormat, const Args&... args) {
    quilex::FormatArg a[sizeof...(Args) + 1] = {quilex::FormatArg::From(args)...};
    FormatArgs(pszFormat, a, sizeof...(Args));
  }
  template <class... Args>
  void Format(UINT nFormatID, const Args&... args) {
    CString fmt;
    fmt.LoadString(nFormatID);
    Format((LPCTSTR)fmt, args...);
  }
  template <class... Args>
  void AppendFormat(LPCTSTR pszFormat, const Args&... args) {
    CString s;
    s.Format(pszFormat, args...);
    *this += s;
  }
  template <class... Args>
  void FormatMessage(LPCTSTR pszFormat, const Args&... args) {
    quilex::FormatArg a[sizeof...(Args) + 1] = {quilex::FormatArg::From(args)...};
    std::string out;
    quilex::FormatMessageInto(out, pszFormat, a, sizeof...(Args));
    *this = CString(std::string_view(out));
  }
  template <class... Args>
  void FormatMessage(UINT nFormatID, const Args&... args) {
    CString fmt;
    fmt.LoadString(nFormatID);
    FormatMessage((LPCTSTR)fmt, args...);
  }
  void FormatV(LPCTSTR pszFormat, va_list args);
  void FormatArgs(LPCTSTR pszFormat, const quilex::FormatArg* args, size_t nargs);

  BOOL LoadString(UINT nID);

  // ---- raw buffer access
  LPTSTR GetBuffer(int nMinBufLength);
  LPTSTR GetBuffer() { return GetBuffer(0); }
  LPTSTR GetBufferSetLength(int nNewLength) {
    // a buffer of our own with room (a text given again and again) is kept
    quilex::CStringData* d = Data();
    if (nNewLength >= 0 && nNewLength <= d->nAllocLength && d->nRefs.load(std::memory_order_acquire) == 1) {
      d->nDataLength = nNewLength;
      m_pchData[nNewLength] = 0;
      return m_pchData;
    }
    return NewBufferSetLength(nNewLength);
  }
  void ReleaseBuffer(int nNewLength = -1);
  void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }
  void FreeExtra();
  int GetAllocLength() const { return Data()->nAllocLength; }
  LPTSTR LockBuffer();
  void UnlockBuffer();
  void Preallocate(int nLength);
  void SetString(LPCTSTR pch, int nLength);

 private:
  quilex::CStringData* Data() const noexcept { return reinterpret_cast<quilex::CStringData*>(m_pchData) - 1; }
  void Release() noexcept;
  void AllocBuffer(int nLen);
  void CopyBeforeWrite();
  void AllocBeforeWrite(int nLen);
  void AssignCopy(LPCTSTR pch, int nLen);
  void SetLengthInternal(int nLen);
  LPTSTR NewBufferSetLength(int nNewLength);

  LPTSTR m_pchData;
};

static_assert(sizeof(CString) == sizeof(void*), "CString is one pointer");

// ---- comparisons
inline bool operator==(const CString& a, const CString& b) { return a.view() == b.view(); }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
inline bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

typedef CString CStringA;

// Loads string resource nIDS (or takes lpszFormat) and puts the n-th text in
// place of each "%n" (n = 1..9); "%n" without a text stays as it is.
void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString);
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// Extracts the nSub-th piece of a string separated by chSep.
BOOL AfxExtractSubString(CString& rString, LPCTSTR pszFullString, int iSubString, TCHAR chSep = '\n');

// ---- FormatArg capture
template <class T>
quilex::FormatArg quilex::FormatArg::From(const T& v) {
  FormatArg a;
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, CString>) {
    a.kind = Str;
    a.s = v.GetString();
  } else if constexpr (std::is_same_v<U, std::string>) {
    a.kind = Str;
    a.s = v.c_str();
  } else if constexpr (std::is_same_v<U, bool>) {
    a.kind = Int;
    a.bits = 32;
    a.i = v ? 1 : 0;
  } else if constexpr (std::is_enum_v<U>) {
    using Under = std::underlying_type_t<U>;
    return From(static_cast<Under>(v));
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    a.kind = Int;
    a.bits = sizeof(U) < 4 ? 32 : (int)sizeof(U) * 8;  // promoted like a variadic argument
    a.i = (long long)v;
  } else if constexpr (std::is_integral_v<U>) {
    a.kind = sizeof(U) < 4 ? Int : UInt;
    a.bits = sizeof(U) < 4 ? 32 : (int)sizeof(U) * 8;
    if (sizeof(U) < 4) a.i = (long long)v;
    else a.u = (unsigned long long)v;
  } else if constexpr (std::is_floating_point_v<U>) {
    a.kind = Dbl;
    a.d = (double)v;
  } else if constexpr (std::is_array_v<U> &&
                       (std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char> ||
                        std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, unsigned char>)) {
    a.kind = Str;
    a.s = reinterpret_cast<const char*>(v);
  } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, wchar_t>) {
    a.kind = WStr;
    a.ws = v;
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    a.kind = Ptr;
    a.p = nullptr;
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<P, char> || std::is_same_v<P, unsigned char> || std::is_same_v<P, signed char>) {
      a.kind = Str;
      a.s = reinterpret_cast<const char*>(v);
    } else if constexpr (std::is_same_v<P, wchar_t>) {
      a.kind = WStr;
      a.ws = v;
    } else {
      a.kind = Ptr;
      a.p = (const void*)v;
    }
  } else if constexpr (std::is_convertible_v<const T&, LPCTSTR>) {
    a.kind = Str;
    a.s = static_cast<LPCTSTR>(v);
  } else {
    static_assert(std::is_pointer_v<U>, "Format: argument type not printable");
  }
  return a;
}
