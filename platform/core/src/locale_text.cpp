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
#include <platform/mbstring.h>

#include <glib.h>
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
std::u32string Folded(std::string_view text, const Rules& r, std::vector<size_t>* starts, bool fold = true) {
  auto s = (const unsigned char*)text.data();
  const size_t n = text.size();
  std::u32string out;
  out.reserve(n);
  for (size_t i = 0, len = 0; i < n; i += len) {
    const unsigned cp = Decode(s, n, i, len);
    out += (char32_t)(fold ? FoldOf(cp, r) : cp);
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

// One weight of a text in the Unicode order: a character gives one, a
// letter that counts as two ("æ") two.
struct Weight {
  unsigned primary = 0, accent = 0, upper = 0;
  bool wordMark = false;  // hyphens and apostrophes (word sort counts them last)
};

// The weights of a text one after another, each character weighed as it is
// reached.
class WeightReader {
 public:
  WeightReader(const unsigned char* s, size_t n, DWORD flags, const Rules& r) : s_(s), n_(n), flags_(flags), r_(r) {}
  // The next weight; false after the last.
  bool Next(Weight& w) {
    if (*rest_) {
      w = Weight{(3u << 24) | (unsigned char)*rest_++, restAccent_, restUpper_, false};
      return true;
    }
    while (i_ < n_) {
      size_t len = 0;
      const unsigned cp = Decode(s_, n_, i_, len);
      i_ += len;
      const bool symbol = IsSymbol(cp, r_.l) && !IsDigit(cp);
      if ((flags_ & NORM_IGNORESYMBOLS) && symbol) continue;
      if (symbol) {
        w = Weight{(1u << 24) | cp, 0, 0, cp == '-' || cp == '\''};
        return true;
      }
      if (IsDigit(cp)) {
        w = Weight{(2u << 24) | cp, 0, 0, false};
        return true;
      }
      const unsigned lower = CaseOf(cp, false, r_);
      const unsigned upper = lower != cp;
      if (lower < 0x80) {
        w = Weight{(3u << 24) | lower, 0, upper, false};
        return true;
      }
      const char b = lower >= 0xC0 && lower < 0x180 ? kBase[lower - 0xC0] : '*';
      if (b == '*') {
        w = Weight{(3u << 24) | lower, 0, upper, false};
        return true;
      }
      // a base letter, or the two of a letter that counts as two
      rest_ = b >= '1' && b <= '5' ? kExpansions[b - '0'] : kOne[b - 'a'];
      restAccent_ = lower;
      restUpper_ = upper;
      return Next(w);
    }
    return false;
  }

 private:
  static constexpr const char* kOne[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                         "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  const unsigned char* s_;
  size_t n_, i_ = 0;
  DWORD flags_;
  const Rules& r_;
  const char* rest_ = "";
  unsigned restAccent_ = 0, restUpper_ = 0;
};

struct Weights {
  std::vector<unsigned> primary, accent, upper;
  std::vector<bool> wordMark;
};

// The weights of a whole text for the Unicode order.
Weights WeightsOf(const unsigned char* s, size_t n, DWORD flags, const Rules& r) {
  Weights w;
  WeightReader reader(s, n, flags, r);
  for (Weight one; reader.Next(one);) {
    w.primary.push_back(one.primary);
    w.accent.push_back(one.accent);
    w.upper.push_back(one.upper);
    w.wordMark.push_back(one.wordMark);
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

// The Unicode order of two texts weighed whole, every level over the whole
// of both.
int WholeUnicodeOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, DWORD flags,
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

// How far two texts are alike byte for byte, moved back to the start of a
// character: a byte that continues no sequence starts a character (a
// sequence broken by it ends before it), so before that point both texts
// hold the same characters.
size_t AlikeUpTo(const unsigned char* a, size_t na, const unsigned char* b, size_t nb) {
  const size_t n = std::min(na, nb);
  size_t i = 0;
  while (i + 64 <= n && std::memcmp(a + i, b + i, 64) == 0) i += 64;
  while (i < n && a[i] == b[i]) ++i;
  auto continues = [](const unsigned char* s, size_t len, size_t at) { return at < len && (s[at] & 0xC0) == 0x80; };
  while (i > 0 && (continues(a, na, i) || continues(b, nb, i))) --i;
  return i;
}

// The Unicode order of two texts, weighed from where they differ and only
// as far as the first level that decides.  Each character is weighed alone,
// so the characters both texts begin with weigh alike at every level.
int UnicodeOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, DWORD flags,
                 const Rules& rules) {
  const size_t same = AlikeUpTo(a, na, b, nb);
  a += same, na -= same, b += same, nb -= same;
  const bool wordSort = !(flags & SORT_STRINGSORT);
  WeightReader x(a, na, flags, rules), y(b, nb, flags, rules);
  int accent = 0, upper = 0;
  for (Weight wx, wy;;) {
    bool hx = x.Next(wx), hy = y.Next(wy);
    // word sort: hyphens and apostrophes left out at first
    while (wordSort && hx && wx.wordMark) hx = x.Next(wx);
    while (wordSort && hy && wy.wordMark) hy = y.Next(wy);
    if (!hx || !hy) {
      if (hx != hy) return hx ? 1 : -1;
      break;
    }
    if (wx.primary != wy.primary) return wx.primary < wy.primary ? -1 : 1;
    if (!accent && wx.accent != wy.accent) accent = wx.accent < wy.accent ? -1 : 1;
    if (!upper && wx.upper != wy.upper) upper = wx.upper < wy.upper ? -1 : 1;
  }
  // alike at the first level: hyphens and apostrophes, accents and case
  // decide, in the word sort by the whole weights
  if (wordSort) return WholeUnicodeOrder(a, na, b, nb, flags, rules);
  if (accent && !(flags & NORM_IGNORENONSPACE)) return accent;
  return (flags & NORM_IGNORECASE) ? 0 : upper;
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

// The order of two texts in the C library's collation, each whole.
int WholeCollation(const unsigned char* x, size_t na, const unsigned char* y, size_t nb, DWORD flags, locale_t l,
                   const Rules& rules) {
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

// The pieces of a text for the string sort (StringSort) one after another,
// its characters in lower case where asked.
class PieceReader {
 public:
  PieceReader(const unsigned char* s, size_t n, bool lower, locale_t l, const Rules& r)
      : s_(s), n_(n), lower_(lower), l_(l), r_(r) {}
  // The next piece: its bytes [from, to), whether it is a symbol and its
  // first character; false after the last.
  bool Next() {
    if (i_ >= n_) return false;
    from = i_;
    size_t len = 0;
    first = At(i_, len);
    symbol = Symbol(first);
    i_ += len;
    while (!symbol && i_ < n_ && !Symbol(At(i_, len))) i_ += len;
    to = i_;
    return true;
  }
  std::wstring Text() const {
    std::wstring w;
    for (size_t i = from, len = 0; i < to; i += len) w += (wchar_t)At(i, len);
    return w;
  }
  // Where the text's pieces start to differ from those of another text
  // that holds the same characters before alike: after the last symbol
  // before it (0 when there is none).
  size_t PieceStartBefore(size_t alike) const {
    for (size_t i = alike; i > 0;) {
      size_t start = i - 1, len = 0;
      while (start > 0 && i - start < 4 && (s_[start] & 0xC0) == 0x80) --start;
      unsigned cp = At(start, len);
      if (start + len != i) {  // a byte of a broken sequence: a symbol
        start = i - 1;
        cp = 0xDC00 + s_[start];
      }
      if (Symbol(cp)) return i;
      i = start;
    }
    return 0;
  }
  void SkipTo(size_t i) { i_ = i; }

  size_t from = 0, to = 0;
  unsigned first = 0;
  bool symbol = false;

 private:
  unsigned At(size_t i, size_t& len) const {
    const unsigned cp = Decode(s_, n_, i, len);
    return lower_ ? CaseOf(cp, false, r_) : cp;
  }
  bool Symbol(unsigned cp) const { return IsSymbol(cp, l_) && !IsDigit(cp); }
  const unsigned char* s_;
  size_t n_, i_ = 0;
  bool lower_;
  locale_t l_;
  const Rules& r_;
};

// StringSort of two texts read piece by piece from the first piece where
// they differ: pieces alike byte for byte are passed over, and the first
// that differ in the collation decide.
int PieceOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, bool lower, locale_t l,
               const Rules& rules) {
  PieceReader x(a, na, lower, l, rules), y(b, nb, lower, l, rules);
  const size_t start = x.PieceStartBefore(AlikeUpTo(a, na, b, nb));
  x.SkipTo(start);
  y.SkipTo(start);
  for (;;) {
    const bool hx = x.Next(), hy = y.Next();
    if (!hx || !hy) return hx == hy ? 0 : hx ? 1 : -1;
    if (x.symbol != y.symbol) return x.symbol ? -1 : 1;
    int r = 0;
    if (x.symbol) r = Sign((int)x.first - (int)y.first);
    else if (x.to - x.from != y.to - y.from || std::memcmp(a + x.from, b + y.from, x.to - x.from) != 0)
      r = Sign(wcscoll_l(x.Text().c_str(), y.Text().c_str(), l));
    if (r) return r;
  }
}

// The order of two texts by their characters' codes, from where they differ.
int CodeOrder(const unsigned char* a, size_t na, const unsigned char* b, size_t nb) {
  size_t i = AlikeUpTo(a, na, b, nb), j = i;
  while (i < na && j < nb) {
    size_t la = 0, lb = 0;
    const unsigned x = Decode(a, na, i, la), y = Decode(b, nb, j, lb);
    if (x != y) return x < y ? -1 : 1;
    i += la, j += lb;
  }
  return i < na ? 1 : j < nb ? -1 : 0;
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

quilex::FoldedText quilex::FoldTextWithPositions(std::string_view text, bool fold) {
  FoldedText out;
  out.codes = Folded(text, fold ? CharRules() : Rules(), &out.starts, fold);
  return out;
}

namespace {

thread_local unsigned long long t_searched = 0;

// Calls take(at, length) for each hit of find in text at or after byte
// from, left to right and not overlapping, until it answers false: by bytes
// when matchCase, else ignoring case (the text folded once, so the cost
// follows the text's length however many hits).  A hit parts no character
// (quilex::MatchEdges).
template <class Take>
void EachHit(std::string_view text, std::string_view find, size_t from, bool matchCase, Take take) {
  if (find.empty() || from > text.size()) return;
  t_searched += text.size() - from;
  quilex::MatchEdges edge(text.data(), text.size());
  if (matchCase) {
    for (size_t at = text.find(find, from); at != std::string_view::npos;) {
      const size_t end = at + find.size();
      if (!edge(at) || !edge(end)) {
        at = text.find(find, at + 1);
        continue;
      }
      if (!take(at, find.size())) return;
      at = text.find(find, end);
    }
    return;
  }
  const Rules r = CharRules();
  std::vector<size_t> starts;
  const std::u32string t = Folded(text, r, &starts), f = Folded(find, r, nullptr);
  const std::u32string_view folded(t);
  size_t i = (size_t)(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
  for (size_t k; (k = folded.find(f, i)) != std::u32string_view::npos;) {
    const size_t at = starts[k], end = starts[k + f.size()];
    if (!edge(at) || !edge(end)) {
      i = k + 1;
      continue;
    }
    if (!take(at, end - at)) return;
    i = k + f.size();
  }
}

}  // namespace

size_t quilex::FindTextNoCase(std::string_view text, std::string_view find, size_t from, size_t* length) {
  return FindInText(text, find, from, false, length);
}

size_t quilex::FindInText(std::string_view text, std::string_view find, size_t from, bool matchCase, size_t* length) {
  size_t found = std::string_view::npos;
  EachHit(text, find, from, matchCase, [&](size_t at, size_t n) {
    found = at;
    if (length) *length = n;
    return false;
  });
  return found;
}

std::vector<std::pair<size_t, size_t>> quilex::FindAllInText(std::string_view text, std::string_view find, size_t from,
                                                             bool matchCase) {
  std::vector<std::pair<size_t, size_t>> hits;
  EachHit(text, find, from, matchCase, [&](size_t at, size_t n) {
    hits.emplace_back(at, n);
    return true;
  });
  return hits;
}

unsigned long long quilex::TextSearched() { return t_searched; }

size_t quilex::MatchTextNoCase(std::string_view text, std::string_view start) {
  return NoCaseText(start).StartOf(text);
}

std::string quilex::ReplaceAllText(std::string_view text, std::string_view find, std::string_view repl, size_t from,
                                   bool matchCase, int* count) {
  int n = 0;
  size_t pos = 0;  // the text before pos is in out
  std::string out;
  EachHit(text, find, std::min(from, text.size()), matchCase, [&](size_t at, size_t length) {
    out.append(text.substr(pos, at - pos)).append(repl);
    pos = at + length;
    ++n;
    return true;
  });
  out.append(text.substr(pos));
  if (count) *count = n;
  return out;
}

bool quilex::IsLetter(unsigned int codePoint) {
  if (codePoint < 0x80) return (codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z';
  const Rules r = CharRules();
  return r.l && codePoint <= 0x10FFFF && iswalpha_l((wint_t)codePoint, r.l);
}

bool quilex::IsCombiningMark(uint32_t codePoint) {
  if (codePoint < 0x300 || codePoint > 0x10FFFF) return false;
  switch (g_unichar_type((gunichar)codePoint)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK: return true;
    default: return false;
  }
}

int quilex::CollateText(const char* a, size_t na, const char* b, size_t nb, DWORD flags) {
  auto x = (const unsigned char*)a;
  auto y = (const unsigned char*)b;
  const Rules rules = CharRules();
  const locale_t l = (flags & NORM_IGNORENONSPACE) ? nullptr : rules.collation;
  if (!l) return UnicodeOrder(x, na, y, nb, flags, rules);
  // the string sort's pieces are collated one by one, so the pieces both
  // texts begin with are passed over; whole texts otherwise
  if (!(flags & SORT_STRINGSORT) || (flags & NORM_IGNORESYMBOLS)) return WholeCollation(x, na, y, nb, flags, l, rules);
  const bool ignoreCase = flags & NORM_IGNORECASE;
  // case decides only between texts otherwise equal
  int r = PieceOrder(x, na, y, nb, true, l, rules);
  if (r == 0 && !ignoreCase) r = PieceOrder(x, na, y, nb, false, l, rules);
  if (r == 0 && !ignoreCase) r = CodeOrder(x, na, y, nb);
  return r;
}

int quilex::CollateWholeTexts(const char* a, size_t na, const char* b, size_t nb, DWORD flags) {
  auto x = (const unsigned char*)a;
  auto y = (const unsigned char*)b;
  const Rules rules = CharRules();
  if (locale_t l = (flags & NORM_IGNORENONSPACE) ? nullptr : rules.collation)
    return WholeCollation(x, na, y, nb, flags, l, rules);
  return WholeUnicodeOrder(x, na, y, nb, flags, rules);
}
