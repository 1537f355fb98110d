/*
 * Implements a copy-on-write byte string and the substring and "%1" template helpers built on it.
 * The text pointer leads to characters that lie behind a header with a reference count, a length
 * and a capacity; a count above 1 means shared, a negative one locked by a single owner. Empty
 * strings point at one static block that is neither counted nor freed. Changes in place first make
 * the block private through CopyBeforeWrite, AllocBeforeWrite or GetBuffer; other changes build a
 * new string and swap or move it in. After writing through GetBuffer, a caller sets the length
 * with ReleaseBuffer.
 */
#include <platform/cstring.h>
#include <platform/cnumber.h>
#include <platform/exceptions.h>
#include <platform/locale.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

using quilex::CStringData;

namespace {

// The zero bytes follow the header just as text does in a heap block, so an empty string can be
// read like any other.
struct EmptyData {
  CStringData hdr;
  char text[4];
};
// The count of -1 would read as a lock, so code that acts on a locked buffer also has to rule out
// this block with IsEmptyData.
EmptyData g_empty = {{{-1}, 0, 0}, {0, 0, 0, 0}};

inline char* EmptyChars() { return g_empty.hdr.data(); }

std::atomic<quilex::LoadStringHook> g_loadStringHook{nullptr};

inline bool IsEmptyData(const CStringData* d) { return d == &g_empty.hdr; }

// Null counts as length 0, and a text too long for AllocBuffer throws before the cast to int could
// spoil its length.
int SafeLen(LPCTSTR p) {
  if (!p) return 0;
  size_t n = strlen(p);
  if (n > (size_t)INT_MAX - 64) AfxThrowMemoryException();
  return (int)n;
}

// strchr also finds the terminator of the set, so a zero byte is ruled out first; otherwise it
// would belong to every set.
bool InSet(char c, LPCTSTR set) { return set && c != 0 && strchr(set, c) != nullptr; }

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void quilex::SetLoadStringHook(LoadStringHook hook) { g_loadStringHook.store(hook); }
quilex::LoadStringHook quilex::GetLoadStringHook() { return g_loadStringHook.load(); }

// ---- buffer management -----------------------------------------------------

void CString::AllocBuffer(int nLen) {
  // The old m_pchData is overwritten without being released: callers must have released it, saved
  // it or never had one. Both kinds of failure throw before the member changes.
  if (nLen < 0) AfxThrowInvalidArgException();
  if (nLen == 0) {
    m_pchData = EmptyChars();
    return;
  }
  if (nLen > INT_MAX - 64) AfxThrowMemoryException();
  void* mem = malloc(sizeof(CStringData) + (size_t)nLen + 1);
  if (!mem) AfxThrowMemoryException();
  // The header is constructed inside malloc memory, so a block is given up by an explicit
  // destructor call and free, not by delete.
  CStringData* d = new (mem) CStringData;
  d->nRefs.store(1, std::memory_order_relaxed);
  d->nDataLength = nLen;
  d->nAllocLength = nLen;
  d->data()[nLen] = 0;
  m_pchData = d->data();
}

void CString::Release() noexcept {
  CStringData* d = Data();
  if (IsEmptyData(d)) return;
  long r = d->nRefs.load(std::memory_order_acquire);
  // A locked block has one owner and is freed without counting. Otherwise fetch_sub returns the
  // count before the subtraction, so 1 means this was the last share.
  if (r < 0 || d->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    d->~CStringData();
    free(d);
  }
  m_pchData = EmptyChars();
}

void CString::CopyBeforeWrite() {
  CStringData* d = Data();
  if (IsEmptyData(d)) return;
  // A count of 1 or a negative one means nobody else reads this block, and it can be written where
  // it is.
  if (d->nRefs.load(std::memory_order_acquire) > 1) {
    LPTSTR old = m_pchData;
    int len = d->nDataLength;
    // If this throws, the string still holds its share of the old block and its text.
    AllocBuffer(len);
    memcpy(m_pchData, old, (size_t)len);
    // drop our share of the old buffer
    if (d->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Another owner may have let go since the count was read above, which makes this share the
      // last one after all.
      d->~CStringData();
      free(d);
    }
  }
}

void CString::AllocBeforeWrite(int nLen) {
  CStringData* d = Data();
  if (IsEmptyData(d) || d->nRefs.load(std::memory_order_acquire) > 1 || nLen > d->nAllocLength) {
    // The old text is dropped, not carried over, so this suits only callers that then write the
    // whole text, as AssignCopy does.
    Release();
    AllocBuffer(nLen);
  }
}

void CString::AssignCopy(LPCTSTR pch, int nLen) {
  if (nLen == 0) {
    Empty();
    return;
  }
  // pch may point into our own buffer
  CStringData* d = Data();
  // A source inside our own text would be freed or overwritten while it is being copied. For
  // "abcdef" assigned from its offset 2 with length 3, tmp secures "cde" before the old block
  // goes.
  if (!IsEmptyData(d) && pch >= m_pchData && pch <= m_pchData + d->nDataLength) {
    CString tmp(pch, nLen);
    *this = std::move(tmp);
    return;
  }
  AllocBeforeWrite(nLen);
  memcpy(m_pchData, pch, (size_t)nLen);
  SetLengthInternal(nLen);
}

void CString::SetLengthInternal(int nLen) {
  CStringData* d = Data();
  // The static block must stay all zero, so it is left alone. For other blocks the caller
  // guarantees sole ownership and a length within the capacity; neither is checked here.
  if (IsEmptyData(d)) return;
  d->nDataLength = nLen;
  m_pchData[nLen] = 0;
}

// ---- construction ----------------------------------------------------------

CString::CString() noexcept : m_pchData(EmptyChars()) {}

CString::CString(const CString& s) noexcept : m_pchData(EmptyChars()) {
  CStringData* d = s.Data();
  if (IsEmptyData(d)) return;
  if (d->nRefs.load(std::memory_order_acquire) >= 0) {
    // The relaxed order is enough, since s holds a share itself and the block cannot vanish
    // meanwhile.
    d->nRefs.fetch_add(1, std::memory_order_relaxed);
    m_pchData = s.m_pchData;
  } else {  // locked buffers are never shared
    AllocBuffer(d->nDataLength);
    memcpy(m_pchData, s.m_pchData, (size_t)d->nDataLength);
  }
}

CString::CString(CString&& s) noexcept : m_pchData(s.m_pchData) {
  if (s.Data()->nRefs.load() < 0 && !IsEmptyData(s.Data())) {
    // a locked buffer stays with its owner
    m_pchData = EmptyChars();
    // s has a name and so counts as an lvalue: this picks the copy constructor, which gives a
    // locked text a block of its own.
    CString copy(s);
    std::swap(m_pchData, copy.m_pchData);
    return;
  }
  s.m_pchData = EmptyChars();
}

CString::CString(LPCTSTR psz) : m_pchData(EmptyChars()) {
  // A pointer value below 0x10000 is a string resource number in disguise, as MAKEINTRESOURCE
  // makes them: (LPCTSTR)101 loads string 101. If loading fails the string stays empty.
  if (psz && (uintptr_t)psz < 0x10000) {
    LoadString((UINT)(uintptr_t)psz);
    return;
  }
  int n = SafeLen(psz);
  if (n) {
    AllocBuffer(n);
    memcpy(m_pchData, psz, (size_t)n);
  }
}

CString::CString(LPCTSTR pch, int nLength) : m_pchData(EmptyChars()) {
  // Exactly nLength bytes are taken, zero bytes included; null or a length below 1 gives the empty
  // string.
  if (nLength > 0 && pch) {
    AllocBuffer(nLength);
    memcpy(m_pchData, pch, (size_t)nLength);
  }
}

CString::CString(TCHAR ch, int nRepeat) : m_pchData(EmptyChars()) {
  if (nRepeat > 0) {
    AllocBuffer(nRepeat);
    memset(m_pchData, ch, (size_t)nRepeat);
  }
}

CString::CString(LPCWSTR pwsz) : m_pchData(EmptyChars()) {
  if (pwsz) {
    // The length that counts from here on is that of the UTF-8 bytes, not of the wide characters.
    std::string s = quilex::WideToUtf8(pwsz);
    AssignCopy(s.data(), (int)s.size());
  }
}

CString::CString(std::string_view sv) : m_pchData(EmptyChars()) {
  if (sv.size() > (size_t)INT_MAX - 64) AfxThrowMemoryException();
  if (!sv.empty()) {
    AllocBuffer((int)sv.size());
    memcpy(m_pchData, sv.data(), sv.size());
  }
}

CString::~CString() { Release(); }

CString& CString::operator=(const CString& s) {
  // The same block means the same text, whether through self-assignment, sharing or both being
  // empty.
  if (m_pchData == s.m_pchData) return *this;
  CString tmp(s);
  // tmp leaves with the old block and releases it in its destructor.
  std::swap(m_pchData, tmp.m_pchData);
  return *this;
}

CString& CString::operator=(CString&& s) noexcept {
  if (this == &s) return *this;
  CString tmp(std::move(s));
  std::swap(m_pchData, tmp.m_pchData);
  return *this;
}

CString& CString::operator=(LPCTSTR psz) {
  // A resource number must go through the constructor, as SafeLen would read from it as an
  // address.
  if (psz && (uintptr_t)psz < 0x10000) {
    CString tmp(psz);
    return *this = std::move(tmp);
  }
  AssignCopy(psz, SafeLen(psz));
  return *this;
}

CString& CString::operator=(TCHAR ch) {
  AssignCopy(&ch, 1);
  return *this;
}

CString& CString::operator=(LPCWSTR pwsz) {
  CString tmp(pwsz);
  return *this = std::move(tmp);
}

void CString::Empty() {
  CStringData* d = Data();
  if (IsEmptyData(d)) return;
  if (d->nRefs.load() < 0) {  // locked: keep the buffer, clear the text
    SetLengthInternal(0);
    return;
  }
  Release();
}

TCHAR CString::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
  return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, TCHAR ch) {
  if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
  // An empty string has no valid index and has thrown by now, so the write cannot reach the static
  // block.
  CopyBeforeWrite();
  m_pchData[nIndex] = ch;
}

// ---- concatenation -----------------------------------------------------------

void CString::Append(LPCTSTR pch, int nLength) {
  if (!pch || nLength <= 0) return;
  int old = GetLength();
  // Comparing against the room left keeps the sum on the next line from overflowing.
  if (nLength > INT_MAX - 64 - old) AfxThrowMemoryException();
  int total = old + nLength;
  CStringData* d = Data();
  // When pch lies in our own text, as in s += (LPCTSTR)s, the append goes through a new block
  // while the old one stays readable.
  bool alias = pch >= m_pchData && pch <= m_pchData + old;
  if (!IsEmptyData(d) && d->nRefs.load() <= 1 && total <= d->nAllocLength && !alias) {
    memcpy(m_pchData + old, pch, (size_t)nLength);
    SetLengthInternal(total);
    return;
  }
  // grow geometrically so that repeated appends stay linear
  int cap = total;
  // Appending one character to 100 gives a capacity of 150, so the next 49 single characters need
  // no new block.
  if (!IsEmptyData(d) && old > 0) cap = std::max(total, old + old / 2);
  CString grown;
  grown.AllocBuffer(cap);
  memcpy(grown.m_pchData, m_pchData, (size_t)old);
  memcpy(grown.m_pchData + old, pch, (size_t)nLength);
  // AllocBuffer has set the length to the whole capacity; this brings it back to the characters
  // really written.
  grown.SetLengthInternal(total);
  // Only now does the old block pass to grown and get released, after the last read from pch.
  std::swap(m_pchData, grown.m_pchData);
}

CString& CString::operator+=(const CString& s) {
  if (s.m_pchData == m_pchData) {
    CString copy(s.m_pchData, s.GetLength());
    Append(copy.m_pchData, copy.GetLength());
  } else {
    Append(s.m_pchData, s.GetLength());
  }
  return *this;
}

CString& CString::operator+=(LPCTSTR psz) {
  Append(psz, SafeLen(psz));
  return *this;
}

CString& CString::operator+=(TCHAR ch) {
  Append(&ch, 1);
  return *this;
}

// Both parts are copied by length, so zero bytes inside a CString operand survive; a null operand
// has length 0 and is skipped.
static CString Concat(LPCTSTR a, int na, LPCTSTR b, int nb) {
  CString r;
  LPTSTR p = r.GetBufferSetLength(na + nb);
  if (na) memcpy(p, a, (size_t)na);
  if (nb) memcpy(p + na, b, (size_t)nb);
  r.ReleaseBuffer(na + nb);
  return r;
}

CString operator+(const CString& a, const CString& b) { return Concat(a, a.GetLength(), b, b.GetLength()); }
CString operator+(const CString& a, LPCTSTR b) { return Concat(a, a.GetLength(), b, SafeLen(b)); }
CString operator+(LPCTSTR a, const CString& b) { return Concat(a, SafeLen(a), b, b.GetLength()); }
CString operator+(const CString& a, TCHAR b) { return Concat(a, a.GetLength(), &b, 1); }
CString operator+(TCHAR a, const CString& b) { return Concat(&a, 1, b, b.GetLength()); }

// ---- comparison --------------------------------------------------------------

int CString::Compare(LPCTSTR psz) const {
  // Null compares like an empty text, and strcmp's result of any size is brought down to -1, 0 or
  // 1.
  int r = strcmp(m_pchData, psz ? psz : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCTSTR psz) const {
  const unsigned char* a = (const unsigned char*)m_pchData;
  const unsigned char* b = (const unsigned char*)(psz ? psz : "");
  for (;; ++a, ++b) {
    // Only ASCII letters are folded, whatever the locale; the bytes of UTF-8 sequences compare as
    // they stand.
    int ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
    int cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// the user's language (locale.h), as every text a user reads
int CString::Collate(LPCTSTR psz) const { return quilex::CollateText(view(), psz ? psz : "", 0); }

int CString::CollateNoCase(LPCTSTR psz) const { return quilex::CollateText(view(), psz ? psz : "", NORM_IGNORECASE); }

// ---- extraction --------------------------------------------------------------

CString CString::Mid(int nFirst) const { return Mid(nFirst, INT_MAX); }

CString CString::Mid(int nFirst, int nCount) const {
  int len = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  // nFirst has to be in range before len - nFirst is used. Comparing with that difference, not
  // adding, keeps a count of INT_MAX from overflowing: Mid(3) of "hello" gets a count of 2 and
  // gives "lo".
  if (nFirst > len) nFirst = len;
  if (nCount > len - nFirst) nCount = len - nFirst;
  // The whole text is returned as a copy of the string itself, which can share the block.
  if (nFirst == 0 && nCount == len) return *this;
  return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  int len = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > len) nCount = len;
  return Mid(len - nCount, nCount);
}

CString CString::SpanIncluding(LPCTSTR set) const { return Left((int)strspn(m_pchData, set ? set : "")); }

CString CString::SpanExcluding(LPCTSTR set) const { return Left((int)strcspn(m_pchData, set ? set : "")); }

CString CString::Tokenize(LPCTSTR tokens, int& iStart) const {
  int len = GetLength();
  // An iStart of -1 tells the caller that there are no more tokens, and a further call with it
  // changes nothing.
  if (iStart < 0 || iStart >= len) {
    iStart = -1;
    return CString();
  }
  if (!tokens || !*tokens) {
    CString r = Mid(iStart);
    iStart = len;
    return r;
  }
  // Leading separators are skipped, so no empty tokens come out. "a,,b" with "," gives "a" and
  // iStart 2, then "b" and iStart 4; the third call returns an empty string and sets -1.
  int b = iStart + (int)strspn(m_pchData + iStart, tokens);
  if (b >= len) {
    iStart = -1;
    return CString();
  }
  int e = b + (int)strcspn(m_pchData + b, tokens);
  iStart = e < len ? e + 1 : e;
  return Mid(b, e - b);
}

// ---- changing ------------------------------------------------------------------

CString& CString::MakeUpper() {
  CopyBeforeWrite();
  // The static block may get here, but its first byte is zero and ends the loop before any write.
  for (char* p = m_pchData; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p -= 32;
  return *this;
}

CString& CString::MakeLower() {
  CopyBeforeWrite();
  for (char* p = m_pchData; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p += 32;
  return *this;
}

CString& CString::MakeReverse() {
  int len = GetLength();
  if (len < 2) return *this;
  CopyBeforeWrite();
  std::reverse(m_pchData, m_pchData + len);
  // a reversed multi-byte sequence reads continuation bytes first: turn each back
  for (int i = 0; i < len;) {
    // "aé" is 61 C3 A9 and reverses to A9 C3 61. The run from i to j holds the continuation byte
    // A9, C3 at j is its lead byte, and turning the two gives C3 A9 61, "éa".
    int j = i;
    while (j < len && IsUtf8Continuation((unsigned char)m_pchData[j])) ++j;
    if (j > i && j < len && ((unsigned char)m_pchData[j] & 0xC0) == 0xC0) {
      std::reverse(m_pchData + i, m_pchData + j + 1);
      i = j + 1;
    } else {
      // Continuation bytes without a lead byte stay as they are; i moves forward in either case,
      // so the loop ends.
      i = (j > i) ? j : i + 1;
    }
  }
  return *this;
}

int CString::Replace(TCHAR chOld, TCHAR chNew) {
  int n = 0;
  if (chOld == chNew) return 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pchData[i] == chOld) {
      // The block is made private at the first hit only, so a string without chOld stays shared.
      if (!n) CopyBeforeWrite();
      m_pchData[i] = chNew;
      ++n;
    }
  return n;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew) {
  int nOld = SafeLen(pszOld);
  // An empty search text would match at every position without moving on.
  if (nOld == 0) return 0;
  int nNew = SafeLen(pszNew);
  std::string_view v = view();
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t f = v.find(std::string_view(pszOld, (size_t)nOld), pos);
    if (f == std::string_view::npos) break;
    out.append(v.substr(pos, f - pos));
    out.append(pszNew ? pszNew : "", (size_t)nNew);
    // The search goes on behind the match in the old text, so replacements are not searched again:
    // "aaa" with "aa" replaced by "b" becomes "ba", one replacement.
    pos = f + (size_t)nOld;
    ++n;
  }
  if (!n) return 0;
  out.append(v.substr(pos));
  *this = CString(std::string_view(out));
  return n;
}

int CString::Remove(TCHAR ch) {
  int len = GetLength();
  // Without a hit the block is neither copied nor written, which also covers the empty string.
  if (!memchr(m_pchData, ch, (size_t)len)) return 0;
  CopyBeforeWrite();
  // w never runs ahead of r, so characters can be moved down in place before anything unread is
  // overwritten.
  int w = 0;
  for (int r = 0; r < len; ++r)
    if (m_pchData[r] != ch) m_pchData[w++] = m_pchData[r];
  SetLengthInternal(w);
  return len - w;
}

int CString::Insert(int nIndex, TCHAR ch) { return Insert(nIndex, CString(ch, 1)); }

int CString::Insert(int nIndex, LPCTSTR psz) {
  int len = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nIndex > len) nIndex = len;
  int n = SafeLen(psz);
  if (!n) return len;
  // The result is built apart from the string, so psz may point into the text being changed.
  std::string out;
  out.reserve((size_t)len + (size_t)n);
  out.append(m_pchData, (size_t)nIndex);
  out.append(psz, (size_t)n);
  out.append(m_pchData + nIndex, (size_t)(len - nIndex));
  *this = CString(std::string_view(out));
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int len = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nCount <= 0 || nIndex >= len) return len;
  if (nCount > len - nIndex) nCount = len - nIndex;
  CopyBeforeWrite();
  // Source and target can overlap, hence memmove. Delete(1, 2) on "abcdef" moves the 3 bytes "def"
  // to index 1 and leaves "adef".
  memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, (size_t)(len - nIndex - nCount));
  SetLengthInternal(len - nCount);
  return len - nCount;
}

namespace {
// The range from tab to carriage return also takes in line feed, vertical tab and form feed, in
// any locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

CString& CString::TrimLeft() {
  int i = 0, len = GetLength();
  while (i < len && IsSpace(m_pchData[i])) ++i;
  // Delete runs only when there is something to cut, so an already trimmed string keeps its shared
  // block.
  if (i) Delete(0, i);
  return *this;
}
CString& CString::TrimLeft(TCHAR ch) {
  int i = 0, len = GetLength();
  while (i < len && m_pchData[i] == ch) ++i;
  if (i) Delete(0, i);
  return *this;
}
CString& CString::TrimLeft(LPCTSTR set) {
  int i = 0, len = GetLength();
  while (i < len && InSet(m_pchData[i], set)) ++i;
  if (i) Delete(0, i);
  return *this;
}
CString& CString::TrimRight() {
  // e ends up as the length to keep: 2 for "ab" followed by two blanks.
  int len = GetLength(), e = len;
  while (e > 0 && IsSpace(m_pchData[e - 1])) --e;
  if (e != len) Delete(e, len - e);
  return *this;
}
CString& CString::TrimRight(TCHAR ch) {
  int len = GetLength(), e = len;
  while (e > 0 && m_pchData[e - 1] == ch) --e;
  if (e != len) Delete(e, len - e);
  return *this;
}
CString& CString::TrimRight(LPCTSTR set) {
  int len = GetLength(), e = len;
  while (e > 0 && InSet(m_pchData[e - 1], set)) --e;
  if (e != len) Delete(e, len - e);
  return *this;
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(TCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCTSTR set) { return TrimRight(set).TrimLeft(set); }

// ---- searching --------------------------------------------------------------------

int CString::Find(TCHAR ch, int nStart) const {
  int len = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart >= len) return -1;
  const void* p = memchr(m_pchData + nStart, ch, (size_t)(len - nStart));
  return p ? (int)((const char*)p - m_pchData) : -1;
}

int CString::Find(LPCTSTR pszSub, int nStart) const {
  int len = GetLength();
  if (!pszSub) return -1;
  if (nStart < 0) nStart = 0;
  // Unlike the search for a character, a start equal to the length is allowed: an empty pszSub is
  // found there.
  if (nStart > len) return -1;
  size_t f = view().find(pszSub, (size_t)nStart);
  return f == std::string_view::npos ? -1 : (int)f;
}

int CString::ReverseFind(TCHAR ch) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pchData[i] == ch) return i;
  return -1;
}

int CString::FindOneOf(LPCTSTR set) const {
  if (!set || !*set) return -1;
  size_t n = strcspn(m_pchData, set);
  return (int)n < GetLength() ? (int)n : -1;
}

// ---- formatting ----------------------------------------------------------------------

void CString::FormatArgs(LPCTSTR pszFormat, const quilex::FormatArg* args, size_t nargs) {
  // The arguments may point into this string, so it is replaced only once the text is complete.
  std::string out;
  quilex::FormatInto(out, pszFormat, args, nargs);
  *this = CString(std::string_view(out));
}

void CString::FormatV(LPCTSTR pszFormat, va_list args) {
  if (!pszFormat) {
    Empty();
    return;
  }
  // "%I64" is spelled "%ll" here
  std::string fmt;
  for (const char* p = pszFormat; *p; ++p) {
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      // "%I64d" becomes "%lld"; the loop's own step moves past the third character.
      fmt += "ll";
      p += 2;
    } else {
      fmt += *p;
    }
  }
  // The scope spans both passes, so the measured length and the written text use the same decimal
  // point.
  quilex::CNotationScope c;
  va_list copy;
  va_copy(copy, args);
  // This pass only measures, and on a copy, because args is still needed for the writing pass.
  int n = vsnprintf(nullptr, 0, fmt.c_str(), copy);
  va_end(copy);
  if (n <= 0) {
    Empty();
    return;
  }
  CString r;
  LPTSTR buf = r.GetBufferSetLength(n);
  // The extra byte is the terminator's; AllocBuffer provides it beyond the capacity.
  vsnprintf(buf, (size_t)n + 1, fmt.c_str(), args);
  r.ReleaseBuffer(n);
  *this = std::move(r);
}

BOOL CString::LoadString(UINT nID) {
  quilex::LoadStringHook hook = quilex::GetLoadStringHook();
  if (!hook) return FALSE;
  // The hook fills a separate string, so the present text survives a failed load.
  CString s;
  if (!hook(nID, s)) return FALSE;
  *this = std::move(s);
  return TRUE;
}

// ---- raw buffer access ----------------------------------------------------------------

LPTSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) AfxThrowInvalidArgException();
  CStringData* d = Data();
  int len = GetLength();
  if (IsEmptyData(d) || d->nRefs.load() > 1 || nMinBufLength > d->nAllocLength) {
    // At least 1, so that even an empty string gets a block of its own and no caller is handed the
    // static one to write to.
    int cap = std::max({nMinBufLength, len, 1});
    CString grown;
    grown.AllocBuffer(cap);
    memcpy(grown.m_pchData, m_pchData, (size_t)len + 1);
    // The length stays that of the text, not of the capacity, until ReleaseBuffer sets a new one.
    grown.Data()->nDataLength = len;
    bool locked = !IsEmptyData(d) && d->nRefs.load() < 0;
    std::swap(m_pchData, grown.m_pchData);
    // The lock moves with the text: the new block becomes the locked one, and the old one returns
    // to a plain count of 1, to be freed with grown.
    if (locked) {
      grown.Data()->nRefs.store(1);
      Data()->nRefs.store(-1);
    }
  }
  return m_pchData;
}

// GetBufferSetLength when the buffer is shared or too short.
LPTSTR CString::NewBufferSetLength(int nNewLength) {
  GetBuffer(nNewLength);
  // GetBuffer has left a private block with enough room, so the header can be written directly.
  Data()->nDataLength = nNewLength;
  m_pchData[nNewLength] = 0;
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  CStringData* d = Data();
  if (IsEmptyData(d)) return;
  if (nNewLength < 0) {
    // The search includes the byte behind the capacity, where AllocBuffer put a terminator, so a
    // buffer filled completely is measured too.
    const void* z = memchr(m_pchData, 0, (size_t)d->nAllocLength + 1);
    nNewLength = (int)((const char*)z - m_pchData);
  }
  if (nNewLength > d->nAllocLength) nNewLength = d->nAllocLength;
  SetLengthInternal(nNewLength);
}

void CString::FreeExtra() {
  // A locked buffer is left alone, since shrinking would move the text to another address.
  if (GetLength() != GetAllocLength() && Data()->nRefs.load() >= 0) {
    // Copying by pointer and length allocates just enough; a plain copy of the string would share
    // the roomy block again.
    CString tmp(m_pchData, GetLength());
    *this = std::move(tmp);
  }
}

// The larger of the two also keeps a negative nLength from making GetBuffer throw.
void CString::Preallocate(int nLength) { GetBuffer(std::max(nLength, GetLength())); }

void CString::SetString(LPCTSTR pch, int nLength) { AssignCopy(pch, nLength > 0 && pch ? nLength : 0); }

LPTSTR CString::LockBuffer() {
  // GetBuffer(0) ensures a private heap block, so -1 cannot wipe out the shares of other strings.
  LPTSTR p = GetBuffer(0);
  Data()->nRefs.store(-1);
  return p;
}

void CString::UnlockBuffer() {
  CStringData* d = Data();
  if (!IsEmptyData(d) && d->nRefs.load() < 0) d->nRefs.store(1);
}

BOOL AfxExtractSubString(CString& rString, LPCTSTR psz, int iSubString, TCHAR chSep) {
  rString.Empty();
  if (!psz) return FALSE;
  // Each round steps behind one separator: index 1 of "a;b;c" starts at "b;c" and yields "b".
  // Empty pieces count, so index 1 of "a;;c" is an empty string with TRUE.
  while (iSubString--) {
    psz = strchr(psz, chSep);
    if (!psz) return FALSE;
    ++psz;
  }
  const char* end = strchr(psz, chSep);
  int n = end ? (int)(end - psz) : (int)strlen(psz);
  rString = CString(psz, n);
  return TRUE;
}

void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString) {
  std::string out;
  for (const char* p = lpszFormat ? lpszFormat : ""; *p; ++p) {
    // The marker is a single digit, so "%10" is argument 1 followed by "0". A marker beyond
    // nString stays in the text, while one with a null argument vanishes.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[1] - '1' < nString) {
      LPCTSTR arg = rglpsz[p[1] - '1'];
      if (arg) out += arg;
      ++p;
    } else {
      out += *p;
    }
  }
  // Assigned last, as the format or an argument may be rString's own text.
  rString = CString(std::string_view(out));
}

void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString) {
  CString fmt;
  // If the string cannot be loaded, fmt stays empty and so does the result.
  fmt.LoadString(nIDS);
  AfxFormatStrings(rString, fmt, rglpsz, nString);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) { AfxFormatStrings(rString, nIDS, &lpsz1, 1); }

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
  LPCTSTR args[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, nIDS, args, 2);
}
