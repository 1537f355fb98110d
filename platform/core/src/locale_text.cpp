// Case and collation of UTF-8 texts in the user's locale.
//
// The character rules (letter, digit, upper and lower case) come from the C
// library's locale named by the current table, else from "C.UTF-8", which
// knows every Unicode character; a Turkish or Azerbaijani table pairs i with
// İ and ı with I, whether or not the machine has that locale, and so does
// every locale whose own rules pair them.  Collation is
// the named locale's when it is installed; otherwise (the "C" locale, or a
// locale the machine lacks) texts are ordered by Unicode letters: symbols,
// then digits, then letters, a letter with an accent beside its base letter,
// accents deciding only between texts that are otherwise equal, and case
// after that.
#include <platform/locale.h>

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The C library's locale of that name, opened once for each LOCPATH (a
// folder of locales a program names later may hold it, or another of that
// name); null when it is not installed.
locale_t Opened(const std::string& localeName) {
  const char* path = std::getenv("LOCPATH");
  const std::string name = (path ? std::string(path) : std::string()) + '\n' + localeName;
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
    it = cache.opened.emplace(name, newlocale(LC_ALL_MASK, localeName.c_str(), (locale_t)0)).first;
  return it->second;
}

bool IsCName(const std::string& n) { return n.empty() || n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0; }

// A locale name of a language whose dotted and dotless i are two letters
// (Turkish, Azerbaijani): "tr_TR.UTF-8", "az_AZ".
bool IsTurkic(const std::string& n) {
  for (const char* lang : {"tr", "az"})
    if (n.rfind(lang, 0) == 0 && (n.size() == 2 || n[2] == '_' || n[2] == '.' || n[2] == '@')) return true;
  return false;
}

// The character rules of the current locale: the C library's locale (null
// only when even "C.UTF-8" is missing: ASCII alone) and whether i and I
// are the Turkic pairs; and its own collation, null when it has none
// installed.
struct Rules {
  locale_t l = nullptr;
  bool turkic = false;
  locale_t collation = nullptr;
};

Rules CharRules() {
  static const locale_t unicode = Opened("C.UTF-8");
  auto t = quilex::CurrentLocale();
  const std::string& name = t->characters.empty() ? t->collation : t->characters;
  Rules r;
  locale_t named = IsCName(name) ? nullptr : Opened(name);
  r.l = named ? named : unicode;
  // the pairs of the name's language, or of a locale whose own rules have
  // them (Crimean Tatar, Kurdish in Turkey, Tatar in Latin letters)
  r.turkic = IsTurkic(name) || (named && (towupper_l(L'i', named) == 0x130 || towlower_l(L'I', named) == 0x131));
  if (!IsCName(t->collation)) r.collation = t->collation == name ? named : Opened(t->collation);
  return r;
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

// A character's other case by the rules: every alphabet the C library
// knows, with the Turkic pairs where they apply.  A byte that starts no
// well-formed sequence keeps its case.
unsigned CaseOf(unsigned cp, bool upper, const Rules& r) {
  if (r.turkic) {
    if (upper && cp == 'i') return 0x130;
    if (upper && cp == 0x131) return 'I';
    if (!upper && cp == 'I') return 0x131;
    if (!upper && cp == 0x130) return 'i';
  }
  if (cp < 0x80) {
    if (upper) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  }
  if (!r.l || (cp >= 0xDC80 && cp <= 0xDCFF)) return cp;
  return upper ? (unsigned)towupper_l((wint_t)cp, r.l) : (unsigned)towlower_l((wint_t)cp, r.l);
}

// The form two characters share when they differ only in case: the lower
// case of the upper case (so that "ς", "σ" and "Σ" meet, and in Turkish "İ"
// meets "i" while "I" meets "ı").
unsigned FoldOf(unsigned cp, const Rules& r) { return CaseOf(CaseOf(cp, true, r), false, r); }

// A text with each character mapped: its bytes where the mapping keeps the
// character (and for a byte that starts no well-formed sequence).
template <class Map>
std::string Mapped(std::string_view text, Map map) {
  auto s = (const unsigned char*)text.data();
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0, len = 0; i < n; i += len) {
    const unsigned cp = Decode(s, n, i, len);
    const unsigned m = map(cp);
    if (m == cp || (len == 1 && cp >= 0x80)) {
      out.append(text.data() + i, len);
    } else {
      unsigned char b[4];
      Encode(m, b);
      out.append((const char*)b, EncodedLength(m));
    }
  }
  return out;
}

// The folded characters of a text, and (when asked) where each starts in
// it, with the text's length after the last.
std::u32string Folded(std::string_view text, const Rules& r, std::vector<size_t>* starts) {
  auto s = (const unsigned char*)text.data();
  const size_t n = text.size();
  std::u32string out;
  out.reserve(n);
  for (size_t i = 0, len = 0; i < n; i += len) {
    out += (char32_t)FoldOf(Decode(s, n, i, len), r);
    if (starts) starts->push_back(i);
  }
  if (starts) starts->push_back(n);
  return out;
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
Weights WeightsOf(const unsigned char* s, size_t n, DWORD flags, const Rules& r) {
  const locale_t l = r.l;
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
    const unsigned lower = CaseOf(cp, false, r);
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

int UnicodeOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, DWORD flags,
                 const Rules& rules) {
  Weights x = WeightsOf(a, na, flags, rules), y = WeightsOf(b, nb, flags, rules);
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

// The text for the C library's collation: symbols left out where asked,
// letters in lower case where case is ignored.
std::wstring Wide(const unsigned char* s, size_t n, DWORD flags, locale_t l, const Rules& r) {
  std::wstring w;
  for (size_t i = 0, len = 0; i < n; i += len) {
    unsigned cp = Decode(s, n, i, len);
    if ((flags & NORM_IGNORESYMBOLS) && IsSymbol(cp, l) && !IsDigit(cp)) continue;
    w += (wchar_t)((flags & NORM_IGNORECASE) ? CaseOf(cp, false, r) : cp);
  }
  return w;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// String sort in the C library's collation, which leaves symbols out at its
// first levels: each symbol is a piece of its own that sorts before digits
// and letters (by its code), and the runs between symbols are collated.
int StringSort(const std::wstring& a, const std::wstring& b, locale_t l) {
  auto pieces = [l](const std::wstring& w) {
    std::vector<std::wstring> out;
    bool inRun = false;
    for (wchar_t c : w) {
      const bool symbol = IsSymbol((unsigned)c, l) && !IsDigit((unsigned)c);
      if (symbol || !inRun) out.emplace_back();
      out.back() += c;
      inRun = !symbol;
    }
    return out;
  };
  const std::vector<std::wstring> x = pieces(a), y = pieces(b);
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    const bool sx = IsSymbol((unsigned)x[i][0], l) && !IsDigit((unsigned)x[i][0]);
    const bool sy = IsSymbol((unsigned)y[i][0], l) && !IsDigit((unsigned)y[i][0]);
    if (sx != sy) return sx ? -1 : 1;
    const int r = sx ? Sign((int)x[i][0] - (int)y[i][0]) : Sign(wcscoll_l(x[i].c_str(), y[i].c_str(), l));
    if (r) return r;
  }
  return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

std::wstring LowerWide(std::wstring w, const Rules& r) {
  for (wchar_t& c : w) c = (wchar_t)CaseOf((unsigned)c, false, r);
  return w;
}

}  // namespace

void quilex::MapTextCase(char* text, size_t n, bool upper) {
  if (!text) return;
  const Rules r = CharRules();
  auto s = (unsigned char*)text;
  for (size_t i = 0, len = 0; i < n; i += len) {
    const unsigned cp = Decode(s, n, i, len);
    if (len == 1 && cp >= 0x80) continue;  // a byte that starts no character
    const unsigned m = CaseOf(cp, upper, r);
    if (m != cp && EncodedLength(m) == len) Encode(m, s + i);
  }
}

std::string quilex::UpperText(std::string_view text) {
  const Rules r = CharRules();
  return Mapped(text, [&r](unsigned cp) { return CaseOf(cp, true, r); });
}

std::string quilex::LowerText(std::string_view text) {
  const Rules r = CharRules();
  return Mapped(text, [&r](unsigned cp) { return CaseOf(cp, false, r); });
}

std::string quilex::FoldText(std::string_view text) {
  const Rules r = CharRules();
  return Mapped(text, [&r](unsigned cp) { return FoldOf(cp, r); });
}

quilex::NoCaseText::NoCaseText(std::string_view text) {
  const Rules r = CharRules();
  folded_ = Folded(text, r, nullptr);
  characters_ = r.l;
  turkic_ = r.turkic;
}

size_t quilex::NoCaseText::StartOf(std::string_view other) const {
  Rules r;
  r.l = (locale_t)characters_;
  r.turkic = turkic_;
  auto s = (const unsigned char*)other.data();
  size_t i = 0, len = 0;
  for (char32_t c : folded_) {
    if (i >= other.size() || (char32_t)FoldOf(Decode(s, other.size(), i, len), r) != c) return std::string_view::npos;
    i += len;
  }
  return i;
}

bool quilex::NoCaseText::Equals(std::string_view other) const { return StartOf(other) == other.size(); }

bool quilex::EqualTextNoCase(std::string_view a, std::string_view b) { return NoCaseText(b).Equals(a); }

quilex::FoldedText quilex::FoldTextWithPositions(std::string_view text) {
  FoldedText out;
  out.codes = Folded(text, CharRules(), &out.starts);
  return out;
}

size_t quilex::FindTextNoCase(std::string_view text, std::string_view find, size_t from, size_t* length) {
  if (find.empty() || from > text.size()) return std::string_view::npos;
  const Rules r = CharRules();
  std::vector<size_t> starts;
  const std::u32string t = Folded(text, r, &starts), f = Folded(find, r, nullptr);
  const size_t first = (size_t)(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
  const size_t at = std::u32string_view(t).find(f, first);
  if (at == std::u32string_view::npos) return std::string_view::npos;
  if (length) *length = starts[at + f.size()] - starts[at];
  return starts[at];
}

size_t quilex::MatchTextNoCase(std::string_view text, std::string_view start) {
  return NoCaseText(start).StartOf(text);
}

std::string quilex::ReplaceAllText(std::string_view text, std::string_view find, std::string_view repl, size_t from,
                                   bool matchCase, int* count) {
  int n = 0;
  size_t pos = 0;  // the text before pos is in out
  std::string out;
  from = std::min(from, text.size());
  if (!find.empty() && matchCase) {
    for (size_t at = text.find(find, from); at != std::string_view::npos; at = text.find(find, pos), ++n) {
      out.append(text.substr(pos, at - pos)).append(repl);
      pos = at + find.size();
    }
  } else if (!find.empty()) {
    const Rules r = CharRules();
    std::vector<size_t> starts;
    const std::u32string t = Folded(text, r, &starts), f = Folded(find, r, nullptr);
    const std::u32string_view folded(t);
    size_t i = (size_t)(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
    for (size_t at; (at = folded.find(f, i)) != std::u32string_view::npos; i = at + f.size(), ++n) {
      out.append(text.substr(pos, starts[at] - pos)).append(repl);
      pos = starts[at + f.size()];
    }
  }
  out.append(text.substr(pos));
  if (count) *count = n;
  return out;
}

bool quilex::IsLetter(unsigned int codePoint) {
  if (codePoint < 0x80) return (codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z';
  const Rules r = CharRules();
  return r.l && codePoint <= 0x10FFFF && iswalpha_l((wint_t)codePoint, r.l);
}

int quilex::CollateText(const char* a, size_t na, const char* b, size_t nb, DWORD flags) {
  auto x = (const unsigned char*)a;
  auto y = (const unsigned char*)b;
  const Rules rules = CharRules();
  if (locale_t l = (flags & NORM_IGNORENONSPACE) ? nullptr : rules.collation) {
    std::wstring wa = Wide(x, na, flags, l, rules), wb = Wide(y, nb, flags, l, rules);
    int r;
    if (flags & SORT_STRINGSORT) {
      // case decides only between texts otherwise equal
      r = (flags & NORM_IGNORECASE) ? StringSort(wa, wb, l) : StringSort(LowerWide(wa, rules), LowerWide(wb, rules), l);
      if (r == 0 && !(flags & NORM_IGNORECASE)) r = StringSort(wa, wb, l);
    } else {
      r = wcscoll_l(wa.c_str(), wb.c_str(), l);
    }
    if (r == 0 && !(flags & NORM_IGNORECASE)) r = wa.compare(wb);
    return Sign(r);
  }
  return UnicodeOrder(x, na, y, nb, flags, rules);
}
