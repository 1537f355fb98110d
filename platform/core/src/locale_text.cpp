// Case and collation of UTF-8 texts in the user's locale.
//
// The character rules (letter, digit, upper and lower case) come from the C
// library's locale named by the current table, else from "C.UTF-8", which
// knows every Unicode character.  Collation is the named locale's when it is
// installed; otherwise (the "C" locale, or a locale the machine lacks) texts
// are ordered by Unicode letters: symbols, then digits, then letters, a
// letter with an accent beside its base letter, accents deciding only
// between texts that are otherwise equal, and case after that.
#include <platform/locale.h>

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The C library's locale of that name, opened once; null when it is not
// installed.
locale_t Opened(const std::string& name) {
  struct Cache {
    std::mutex mutex;
    std::map<std::string, locale_t> opened;
    ~Cache() {
      for (auto& [name, l] : opened)
        if (l) freelocale(l);
    }
  };
  static Cache cache;
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.opened.find(name);
  if (it == cache.opened.end())
    it = cache.opened.emplace(name, newlocale(LC_ALL_MASK, name.c_str(), (locale_t)0)).first;
  return it->second;
}

bool IsCName(const std::string& n) { return n.empty() || n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0; }

// The character rules of the current locale.
locale_t CharRules() {
  auto t = quilex::CurrentLocale();
  locale_t l = IsCName(t->collation) ? nullptr : Opened(t->collation);
  return l ? l : Opened("C.UTF-8");
}

// The current locale's own collation, null when it has none installed.
locale_t Collation() {
  auto t = quilex::CurrentLocale();
  return IsCName(t->collation) ? nullptr : Opened(t->collation);
}

// The code point at s[i] and its length in bytes; a byte that starts no
// well-formed sequence stands for itself (length 1, value 0xDC00 + byte).
unsigned Decode(const unsigned char* s, size_t n, size_t i, size_t& len) {
  unsigned c = s[i];
  len = 1;
  if (c < 0x80) return c;
  size_t need = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (!need || i + need > n) return 0xDC00 + c;
  unsigned cp = c & (0x7F >> need);
  for (size_t k = 1; k < need; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0xDC00 + c;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  len = need;
  return cp;
}

size_t EncodedLength(unsigned cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

void Encode(unsigned cp, unsigned char* out) {
  switch (EncodedLength(cp)) {
    case 1: out[0] = (unsigned char)cp; break;
    case 2:
      out[0] = (unsigned char)(0xC0 | (cp >> 6));
      out[1] = (unsigned char)(0x80 | (cp & 0x3F));
      break;
    case 3:
      out[0] = (unsigned char)(0xE0 | (cp >> 12));
      out[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
      out[2] = (unsigned char)(0x80 | (cp & 0x3F));
      break;
    default:
      out[0] = (unsigned char)(0xF0 | (cp >> 18));
      out[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
      out[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
      out[3] = (unsigned char)(0x80 | (cp & 0x3F));
  }
}

// The base letters of U+00C0..U+017F; '*' marks a symbol, digits the
// letters that count as two: 1 ae, 2 th, 3 ss, 4 ij, 5 oe.
const char kBase[] =
    "aaaaaa1ceeeeiiiidnooooo*ouuuuy23"
    "aaaaaa1ceeeeiiiidnooooo*ouuuuy2y"
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii44jjkkklllllllllln"
    "nnnnnnnnoooooo55rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(sizeof kBase - 1 == 0x180 - 0xC0, "one base letter for each character");

const char* const kExpansions[] = {"", "ae", "th", "ss", "ij", "oe"};

bool IsSymbol(unsigned cp, locale_t l) {
  if (cp >= 0xDC80 && cp <= 0xDCFF) return true;
  return l ? !iswalnum_l((wint_t)cp, l) : !(cp < 0x80 && isalnum((int)cp));
}
bool IsDigit(unsigned cp) { return cp >= '0' && cp <= '9'; }

struct Weights {
  std::vector<unsigned> primary, accent, upper;
  std::vector<bool> wordMark;  // hyphens and apostrophes (word sort counts them last)
};

// The weights of a text for the Unicode order.
Weights WeightsOf(const unsigned char* s, size_t n, DWORD flags, locale_t l) {
  Weights w;
  for (size_t i = 0, len = 0; i < n; i += len) {
    unsigned cp = Decode(s, n, i, len);
    const bool symbol = IsSymbol(cp, l) && !IsDigit(cp);
    if ((flags & NORM_IGNORESYMBOLS) && symbol) continue;
    if (symbol) {
      w.primary.push_back((1u << 24) | cp);
      w.accent.push_back(0);
      w.upper.push_back(0);
      w.wordMark.push_back(cp == '-' || cp == '\'');
      continue;
    }
    if (IsDigit(cp)) {
      w.primary.push_back((2u << 24) | cp);
      w.accent.push_back(0);
      w.upper.push_back(0);
      w.wordMark.push_back(false);
      continue;
    }
    const unsigned lower = l ? (unsigned)towlower_l((wint_t)cp, l) : (cp < 0x80 ? (unsigned)tolower((int)cp) : cp);
    const unsigned upper = lower != cp;
    std::string base;
    if (lower < 0x80) base = std::string(1, (char)lower);
    else if (lower >= 0xC0 && lower < 0x180 && kBase[lower - 0xC0] != '*') {
      char b = kBase[lower - 0xC0];
      base = b >= '1' && b <= '5' ? kExpansions[b - '0'] : std::string(1, b);
    }
    if (base.empty()) {
      w.primary.push_back((3u << 24) | lower);
      w.accent.push_back(0);
      w.upper.push_back(upper);
      w.wordMark.push_back(false);
      continue;
    }
    for (char b : base) {
      w.primary.push_back((3u << 24) | (unsigned char)b);
      w.accent.push_back(lower < 0x80 ? 0 : lower);
      w.upper.push_back(upper);
      w.wordMark.push_back(false);
    }
  }
  return w;
}

int Compare(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::vector<unsigned> Without(const std::vector<unsigned>& v, const std::vector<bool>& marks) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < v.size(); ++i)
    if (!marks[i]) out.push_back(v[i]);
  return out;
}

int UnicodeOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, DWORD flags, locale_t l) {
  Weights x = WeightsOf(a, na, flags, l), y = WeightsOf(b, nb, flags, l);
  int r;
  if (!(flags & SORT_STRINGSORT)) {
    // word sort: hyphens and apostrophes count only when all else is equal,
    // the text with fewer of them first
    r = Compare(Without(x.primary, x.wordMark), Without(y.primary, y.wordMark));
    if (r == 0 && x.primary.size() != y.primary.size()) r = x.primary.size() < y.primary.size() ? -1 : 1;
    if (r == 0) r = Compare(x.primary, y.primary);
  } else {
    r = Compare(x.primary, y.primary);
  }
  if (r == 0 && !(flags & NORM_IGNORENONSPACE)) r = Compare(x.accent, y.accent);
  if (r == 0 && !(flags & NORM_IGNORECASE)) r = Compare(x.upper, y.upper);
  return r;
}

std::wstring Wide(const unsigned char* s, size_t n, DWORD flags, locale_t l) {
  std::wstring w;
  for (size_t i = 0, len = 0; i < n; i += len) {
    unsigned cp = Decode(s, n, i, len);
    if ((flags & NORM_IGNORESYMBOLS) && IsSymbol(cp, l) && !IsDigit(cp)) continue;
    w += (wchar_t)((flags & NORM_IGNORECASE) ? (unsigned)towlower_l((wint_t)cp, l) : cp);
  }
  return w;
}

}  // namespace

void quilex::MapTextCase(char* text, size_t n, bool upper) {
  if (!text) return;
  locale_t l = CharRules();
  auto s = (unsigned char*)text;
  for (size_t i = 0, len = 0; i < n; i += len) {
    unsigned cp = Decode(s, n, i, len);
    if (cp < 0x80) {
      if (upper && cp >= 'a' && cp <= 'z') s[i] = (unsigned char)(cp - 32);
      else if (!upper && cp >= 'A' && cp <= 'Z') s[i] = (unsigned char)(cp + 32);
      continue;
    }
    if (!l || (cp >= 0xDC80 && cp <= 0xDCFF && len == 1)) continue;
    unsigned m = upper ? (unsigned)towupper_l((wint_t)cp, l) : (unsigned)towlower_l((wint_t)cp, l);
    if (m != cp && EncodedLength(m) == len) Encode(m, s + i);
  }
}

bool quilex::IsLetter(unsigned int codePoint) {
  if (codePoint < 0x80) return (codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z';
  locale_t l = CharRules();
  return l && codePoint <= 0x10FFFF && iswalpha_l((wint_t)codePoint, l);
}

std::string quilex::CaseMappedText(std::string_view text, bool upper) {
  locale_t l = CharRules();
  auto s = (const unsigned char*)text.data();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, len = 0; i < text.size(); i += len) {
    unsigned cp = Decode(s, text.size(), i, len);
    unsigned m = cp;
    if (l && !(cp >= 0xDC80 && cp <= 0xDCFF && len == 1))
      m = upper ? (unsigned)towupper_l((wint_t)cp, l) : (unsigned)towlower_l((wint_t)cp, l);
    if (m == cp) {
      out.append(text.data() + i, len);
      continue;
    }
    unsigned char b[4];
    Encode(m, b);
    out.append((const char*)b, EncodedLength(m));
  }
  return out;
}

std::string quilex::UpperText(std::string text) {
  MapTextCase(text.data(), text.size(), true);
  return text;
}

int quilex::CollateText(const char* a, size_t na, const char* b, size_t nb, DWORD flags) {
  auto x = (const unsigned char*)a;
  auto y = (const unsigned char*)b;
  if (locale_t l = (flags & NORM_IGNORENONSPACE) ? nullptr : Collation()) {
    std::wstring wa = Wide(x, na, flags, l), wb = Wide(y, nb, flags, l);
    int r = wcscoll_l(wa.c_str(), wb.c_str(), l);
    if (r == 0 && !(flags & NORM_IGNORECASE)) r = wa.compare(wb);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  return UnicodeOrder(x, na, y, nb, flags, CharRules());
}
