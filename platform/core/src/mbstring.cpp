#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/shown.h>

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsLead(unsigned c) { return c >= 0xC2 && c <= 0xF4; }
bool IsTrail(unsigned c) { return c >= 0x80 && c <= 0xBF; }

// Length of a well-formed sequence at p, or 1.
size_t SeqLen(const unsigned char* p) {
  unsigned c = p[0];
  size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c <= 0xF4 ? 4 : 1;
  for (size_t i = 1; i < n; ++i)
    if (!IsTrail(p[i])) return 1;  // also stops at the NUL
  return n;
}

unsigned Decode(const unsigned char* p, size_t n) {
  if (n == 1) return p[0] < 0x80 ? p[0] : 0xFFFD;
  unsigned cp = p[0] & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (p[i] & 0x3F);
  return cp;
}

char* ToText(unsigned long long v, bool neg, char* buffer, int radix) {
  if (!buffer) return nullptr;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char tmp[72];
  int i = 0;
  do {
    int d = (int)(v % (unsigned)radix);
    tmp[i++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    v /= (unsigned)radix;
  } while (v);
  int o = 0;
  if (neg) buffer[o++] = '-';
  while (i) buffer[o++] = tmp[--i];
  buffer[o] = 0;
  return buffer;
}

}  // namespace

BOOL IsDBCSLeadByte(BYTE c) { return IsLead(c); }
BOOL IsDBCSLeadByteEx(UINT, BYTE c) { return IsLead(c); }
int _ismbblead(unsigned int c) { return IsLead(c & 0xFF); }
int _ismbbtrail(unsigned int c) { return IsTrail(c & 0xFF); }

size_t _mbclen(const unsigned char* p) { return p ? SeqLen(p) : 0; }

unsigned char* _mbsinc(const unsigned char* p) {
  if (!p) return nullptr;
  return const_cast<unsigned char*>(p + (*p ? SeqLen(p) : 1));
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (!start || !current || current <= start) return nullptr;
  const unsigned char* p = current - 1;
  // back over up to three trail bytes to a lead byte that owns them
  const unsigned char* q = p;
  while (q > start && IsTrail(*q) && current - q < 4) --q;
  if (q != p && IsLead(*q) && q + SeqLen(q) == current) return const_cast<unsigned char*>(q);
  return const_cast<unsigned char*>(p);
}

unsigned int _mbsnextc(const unsigned char* p) { return p ? Decode(p, SeqLen(p)) : 0; }

size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  if (!s) return 0;
  while (*s) {
    s += SeqLen(s);
    ++n;
  }
  return n;
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  int r = strcmp((const char*)(a ? a : (const unsigned char*)""), (const char*)(b ? b : (const unsigned char*)""));
  return r < 0 ? -1 : r > 0 ? 1 : 0;  // byte order of UTF-8 is code point order
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  // every alphabet folds by the user's locale; then code point order
  const int r = quilex::FoldText((const char*)(a ? a : (const unsigned char*)""))
                    .compare(quilex::FoldText((const char*)(b ? b : (const unsigned char*)"")));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  if (!s || !sub) return nullptr;
  if (!*sub) return const_cast<unsigned char*>(s);
  size_t n = strlen((const char*)sub);
  for (const unsigned char* p = s; *p; p += SeqLen(p))  // matches start on character boundaries
    if (strncmp((const char*)p, (const char*)sub, n) == 0) return const_cast<unsigned char*>(p);
  return nullptr;
}

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  for (const unsigned char* p = s;; p += SeqLen(p)) {
    if (_mbsnextc(p) == c) return const_cast<unsigned char*>(p);
    if (!*p) return nullptr;
  }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  const unsigned char* found = nullptr;
  for (const unsigned char* p = s;; p += SeqLen(p)) {
    if (_mbsnextc(p) == c) found = p;
    if (!*p) break;
  }
  return const_cast<unsigned char*>(found);
}

int _ismbcdigit(unsigned int c) { return c >= '0' && c <= '9'; }
int _ismbcalpha(unsigned int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}
int _ismbcalnum(unsigned int c) { return _ismbcdigit(c) || _ismbcalpha(c); }
int _ismbcspace(unsigned int c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0; }

unsigned int _mbctolower(unsigned int c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}

unsigned int _mbctoupper(unsigned int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}

int _stricmp(const char* a, const char* b) { return CString(a ? a : "").CompareNoCase(b ? b : ""); }

int _strnicmp(const char* a, const char* b, size_t n) {
  if (!a) a = "";
  if (!b) b = "";
  for (size_t i = 0; i < n; ++i) {
    int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
  return 0;
}

char* _itoa(int value, char* buffer, int radix) {
  bool neg = radix == 10 && value < 0;
  unsigned long long v = neg ? (unsigned long long)(-(long long)value) : (unsigned long long)(unsigned)value;
  return ToText(v, neg, buffer, radix);
}
char* _ltoa(long value, char* buffer, int radix) {
  bool neg = radix == 10 && value < 0;
  unsigned long long v = neg ? (unsigned long long)(-(value + 1)) + 1 : (unsigned long long)value;
  return ToText(v, neg, buffer, radix);
}
char* _ultoa(unsigned long value, char* buffer, int radix) { return ToText(value, false, buffer, radix); }
char* _i64toa(long long value, char* buffer, int radix) {
  bool neg = radix == 10 && value < 0;
  unsigned long long v = neg ? (unsigned long long)(-(value + 1)) + 1 : (unsigned long long)value;
  return ToText(v, neg, buffer, radix);
}

int lstrlen(LPCSTR s) { return s ? (int)strlen(s) : 0; }
LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return strcpy(dst, src ? src : "");
}
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n) {
  if (!dst || n <= 0) return dst;
  // the bytes of a character that runs over the cut tell whether it is whole
  const size_t len = src ? strnlen(src, (size_t)n + 3) : 0;
  quilex::CopyWholeChars(dst, (size_t)n, std::string_view(src ? src : "", len));
  return dst;
}
LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return strcat(dst, src ? src : "");
}
int lstrcmp(LPCSTR a, LPCSTR b) { return _mbscmp((const unsigned char*)a, (const unsigned char*)b); }
int lstrcmpi(LPCSTR a, LPCSTR b) { return _mbsicmp((const unsigned char*)a, (const unsigned char*)b); }

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  long long p = (long long)nNumber * nNumerator;
  long long d = nDenominator;
  bool neg = (p < 0) != (d < 0);
  unsigned long long ap = (unsigned long long)(p < 0 ? -p : p), ad = (unsigned long long)(d < 0 ? -d : d);
  unsigned long long q = (ap + ad / 2) / ad;
  if (q > (unsigned long long)INT_MAX + (neg ? 1 : 0)) return -1;
  return neg ? (int)-(long long)q : (int)q;
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR src, int cb, LPWSTR dst, int cch) {
  if (!src || cch < 0) return 0;
  std::string_view in = cb < 0 ? std::string_view(src, strlen(src) + 1) : std::string_view(src, (size_t)cb);
  std::wstring w = quilex::Utf8ToWide(in);
  if (cch == 0) return (int)w.size();
  if ((int)w.size() > cch) return 0;  // buffer too small
  memcpy(dst, w.data(), w.size() * sizeof(wchar_t));
  return (int)w.size();
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR src, int cch, LPSTR dst, int cb, LPCSTR, LPBOOL usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!src || cb < 0) return 0;
  std::wstring_view in = cch < 0 ? std::wstring_view(src, wcslen(src) + 1) : std::wstring_view(src, (size_t)cch);
  std::string s = quilex::WideToUtf8(in);
  if (cb == 0) return (int)s.size();
  if ((int)s.size() > cb) return 0;
  memcpy(dst, s.data(), s.size());
  return (int)s.size();
}

namespace {

// A byte that starts no whole sequence: a character of its own.
constexpr unsigned kBroken = 0xFFFFFFFFu;
constexpr unsigned kZeroWidthJoiner = 0x200D;

// The code point of the sequence at s[at] of a text n bytes long, and its
// length.
unsigned CodeAt(const unsigned char* s, size_t n, size_t at, size_t* len) {
  const unsigned c = s[at];
  size_t k = c < 0x80 ? 1 : IsLead(c) ? (c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4) : 0;
  for (size_t i = 1; i < k; ++i)
    if (at + i >= n || !IsTrail(s[at + i])) k = 0;
  *len = k ? k : 1;
  return k ? Decode(s + at, k) : kBroken;
}

// The code point that ends at s[at] and where it starts.
unsigned CodeBefore(const unsigned char* s, size_t n, size_t at, size_t* start) {
  size_t lead = at - 1;
  while (lead > 0 && at - lead < 4 && IsTrail(s[lead])) --lead;
  size_t len;
  const unsigned cp = CodeAt(s, n, lead, &len);
  if (lead + len == at) {
    *start = lead;
    return cp;
  }
  *start = at - 1;
  return kBroken;
}

// Joiners, marks and modifiers that never start a character of their own.
bool ExtendsCharacter(unsigned cp) {
  return quilex::IsCombiningMark(cp) || cp == 0x200C || cp == kZeroWidthJoiner || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
         (cp >= 0xE0020 && cp <= 0xE007F) || cp == 0xFF9E || cp == 0xFF9F;
}

// Characters that belong to the character after them (the Arabic number
// sign, Malayalam's dot reph, ...).
bool Prepends(unsigned cp) {
  return (cp >= 0x600 && cp <= 0x605) || cp == 0x6DD || cp == 0x70F || cp == 0x890 || cp == 0x891 || cp == 0x8E2 ||
         cp == 0xD4E || cp == 0x110BD || cp == 0x110CD || cp == 0x111C2 || cp == 0x111C3 || cp == 0x1193F ||
         cp == 0x11941 || cp == 0x11A3A || (cp >= 0x11A84 && cp <= 0x11A89) || cp == 0x11D46 || cp == 0x11F02;
}

// Line breaks, control and format characters: a character each.
bool IsControl(unsigned cp) {
  if (cp == kBroken) return true;
  if (cp >= 0x300 && ExtendsCharacter(cp)) return false;
  switch (g_unichar_type((gunichar)cp)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
    case G_UNICODE_FORMAT: return !Prepends(cp);
    default: return false;
  }
}

// The parts of a Hangul syllable: leading consonant, vowel, trailing
// consonant, and the syllables with and without a trailing consonant.
enum class Jamo { kNone, kL, kV, kT, kLV, kLVT };
Jamo JamoOf(unsigned cp) {
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0xA960 && cp <= 0xA97C)) return Jamo::kL;
  if ((cp >= 0x1160 && cp <= 0x11A7) || (cp >= 0xD7B0 && cp <= 0xD7C6)) return Jamo::kV;
  if ((cp >= 0x11A8 && cp <= 0x11FF) || (cp >= 0xD7CB && cp <= 0xD7FB)) return Jamo::kT;
  if (cp >= 0xAC00 && cp <= 0xD7A3) return (cp - 0xAC00) % 28 == 0 ? Jamo::kLV : Jamo::kLVT;
  return Jamo::kNone;
}

bool IsRegionalIndicator(unsigned cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }
// (a regional indicator is always 4 bytes: F0 9F 87 A6..BF)
constexpr size_t kIndicatorBytes = 4;

// A user-perceived character (a letter with its marks, an emoji sequence
// joined by zero-width joiners or with its skin tone, a flag's two regional
// indicators, a Hangul syllable of jamo, "\r\n") ends at s[at], 0 < at < n;
// from is a place where a character starts (or 0), where looking back stops.
bool CharacterEndsAt(const unsigned char* s, size_t n, size_t at, size_t from) {
  size_t len, start;
  const unsigned next = CodeAt(s, n, at, &len), prev = CodeBefore(s, n, at, &start);
  if (prev == '\r' && next == '\n') return false;
  if (IsControl(prev) || IsControl(next)) return true;
  const Jamo a = JamoOf(prev), b = JamoOf(next);
  if (a == Jamo::kL && b != Jamo::kNone && b != Jamo::kT) return false;
  if ((a == Jamo::kLV || a == Jamo::kV) && (b == Jamo::kV || b == Jamo::kT)) return false;
  if ((a == Jamo::kLVT || a == Jamo::kT) && b == Jamo::kT) return false;
  if (ExtendsCharacter(next) || Prepends(prev) || prev == kZeroWidthJoiner) return false;
  if (IsRegionalIndicator(prev) && IsRegionalIndicator(next)) {
    // flags pair the indicators from the first one on
    size_t run = 1;
    for (size_t i = start, before; i > from && IsRegionalIndicator(CodeBefore(s, n, i, &before)); i = before) ++run;
    return run % 2 == 0;
  }
  return true;
}

// How far a cut looks back for the start of a character: a longer one (a
// letter with hundreds of marks) is cut between its code points.
constexpr size_t kLookBack = 512;

// The cut in whole code points.
size_t CodePointsIn(const unsigned char* s, size_t n, size_t max) {
  // the lead byte of a sequence that runs over the cut: cut before it
  size_t lead = max;
  while (lead > 0 && max - lead < 3 && IsTrail(s[lead])) --lead;
  if (lead == max || !IsLead(s[lead])) return max;
  const size_t len = s[lead] < 0xE0 ? 2 : s[lead] < 0xF0 ? 3 : 4;
  if (lead + len <= max) return max;  // a stray continuation byte after a whole character
  for (size_t i = lead + 1; i < lead + len; ++i)
    if (i >= n || !IsTrail(s[i])) return max;  // broken: its bytes count one by one
  return lead;
}

}  // namespace

size_t quilex::WholeCharsIn(const char* text, size_t n, size_t max) {
  if (n <= max) return n;
  if (!text) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const size_t cut = CodePointsIn(s, n, max);
  // back to the start of the character the cut would split (flags pair
  // their indicators from the first of the run: it is counted from there)
  const size_t from = cut > kLookBack ? cut - kLookBack : 0;
  for (size_t at = cut, before; at > 0 && at >= from; at = before) {
    if (CharacterEndsAt(s, n, at, 0)) return at;
    CodeBefore(s, n, at, &before);
  }
  return from == 0 ? 0 : cut;
}

namespace {
thread_local unsigned long long t_boundariesTested = 0;
}  // namespace

size_t quilex::WholeCharLength(const char* text, size_t n, size_t at) {
  if (!text || at >= n) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t end = at, len = 0;
  CodeAt(s, n, end, &len);
  for (end += len; end < n && end - at < kLookBack; end += len) {
    ++t_boundariesTested;
    if (CharacterEndsAt(s, n, end, at)) break;
    CodeAt(s, n, end, &len);
  }
  return end - at;
}

bool quilex::IsMatchEdge(const char* text, size_t n, size_t at) { return MatchEdges(text, n)(at); }

bool quilex::MatchEdges::operator()(size_t at) {
  if (!text_ || at == 0 || at >= n_) return true;
  const auto* s = reinterpret_cast<const unsigned char*>(text_);
  size_t lead = at, len, start;
  while (lead > 0 && at - lead < 3 && IsTrail(s[lead])) --lead;
  if (lead < at && IsLead(s[lead]) && (CodeAt(s, n_, lead, &len), lead + len > at)) return false;  // inside a sequence
  const unsigned next = CodeAt(s, n_, at, &len);
  if (IsCombiningMark(next)) return true;
  ++t_boundariesTested;
  if (IsRegionalIndicator(next) && IsRegionalIndicator(CodeBefore(s, n_, at, &start))) {
    // between two indicators of a run: flags pair them from its first on
    if (at <= flagsFrom_ || at >= flagsTo_) {
      flagsFrom_ = flagsTo_ = at;
      for (size_t before; flagsFrom_ > 0 && IsRegionalIndicator(CodeBefore(s, n_, flagsFrom_, &before));)
        flagsFrom_ = before;
      while (flagsTo_ < n_ && IsRegionalIndicator(CodeAt(s, n_, flagsTo_, &len))) flagsTo_ += len;
    }
    return (at - flagsFrom_) % (2 * kIndicatorBytes) == 0;
  }
  return CharacterEndsAt(s, n_, at, at > kLookBack ? at - kLookBack : 0);
}

unsigned long long quilex::CharacterBoundariesTested() { return t_boundariesTested; }

CString quilex::WholeCharsLeft(const CString& text, int max) {
  const size_t n = WholeCharsIn(text, (size_t)text.GetLength(), (size_t)std::max(max, 0));
  return n == (size_t)text.GetLength() ? text : text.Left((int)n);
}

std::string quilex::WholeCharsLeft(std::string_view text, size_t max) {
  return std::string(text.substr(0, WholeCharsIn(text.data(), text.size(), max)));
}

// A line break in a quote counts as the rest of its line: a quote of many
// short lines takes no more lines of a box than one of `chars` characters
// in lines of this length.
constexpr size_t kShownLineChars = 60;

std::string quilex::ShownStart(std::string_view text, size_t chars) {
  size_t bytes = 0;
  for (size_t n = 0; bytes < text.size(); ++bytes) {
    const char c = text[bytes];
    if (((unsigned char)c & 0xC0) == 0x80 || (c == '\n' && bytes > 0 && text[bytes - 1] == '\r')) continue;
    const size_t counts = c == '\n' || c == '\r' ? kShownLineChars : 1;
    if (n + counts > chars) break;
    n += counts;
  }
  if (bytes >= text.size()) return std::string(text);
  return WholeCharsLeft(text, bytes) + "...";
}

std::string quilex::ShownPath(std::string_view path, size_t chars) {
  std::vector<size_t> starts;  // where each character starts
  for (size_t i = 0; i < path.size(); ++i)
    if (((unsigned char)path[i] & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() <= chars) return std::string(path);
  // the end keeps the file's own name as far as half the room holds it
  const size_t tail = chars / 2, head = chars - tail;
  const std::string front = WholeCharsLeft(path, starts[head]);
  std::string_view back = path.substr(starts[starts.size() - tail]);
  return front + "..." + std::string(back);
}

namespace {
// The line break of another kind that ends text (UTF-8: U+2028 LINE
// SEPARATOR, U+2029 PARAGRAPH SEPARATOR, U+0085 NEXT LINE): its length, 0 for none.
size_t OtherBreakAtEnd(std::string_view text) {
  if (text.ends_with("\xE2\x80\xA8") || text.ends_with("\xE2\x80\xA9")) return 3;
  if (text.ends_with("\xC2\x85")) return 2;
  return 0;
}
}  // namespace

std::string_view quilex::PastedText(std::string_view text, bool oneLine) {
  if (oneLine) {
    size_t end = text.find_first_of("\r\n");
    for (std::string_view other : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\xC2\x85"}) end = std::min(end, text.find(other));
    return text.substr(0, std::min(end, text.size()));
  }
  if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  else text.remove_suffix(OtherBreakAtEnd(text));
  return text;
}

int quilex::CollectUtf8Byte(std::string& pending, unsigned char b, std::string& ch) {
  if (b < 0x80 || IsLead(b)) {
    pending.assign(1, (char)b);
  } else if (IsTrail(b) && !pending.empty()) {
    pending.push_back((char)b);
  } else {
    pending.clear();
    return -1;
  }
  const unsigned lead = (unsigned char)pending[0];
  const size_t need = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (pending.size() < need) return 0;
  ch.swap(pending);
  pending.clear();
  return 1;
}

size_t quilex::CopyWholeChars(char* buffer, size_t size, std::string_view text) {
  if (!buffer || size == 0) return 0;
  const size_t n = WholeCharsIn(text.data(), text.size(), size - 1);
  if (n) memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

size_t quilex::BlankAt(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const unsigned char c = (unsigned char)s[i];
  if (IsAsciiSpace(c)) return 1;
  if (c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0) return 2;
  if (c == 0xE2 && i + 2 < s.size() && (unsigned char)s[i + 1] == 0x80) {
    const unsigned char d = (unsigned char)s[i + 2];
    if ((d >= 0x80 && d <= 0x8A) || d == 0xAF) return 3;
  }
  return 0;
}
