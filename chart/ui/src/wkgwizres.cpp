// Reading the chart wizard's GRAPHTYPE lists and layout text.
#include <chart/wkgpagesetup.h>
#include <chart/wkgwizres.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace wkgwiz {

namespace {
// Compared by hand rather than with isspace, which depends on the locale and must not be given a
// negative char.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads an integer token: optional sign, decimal digits; false when the
// token is not wholly a number in range.
bool ReadInt(const std::string& tok, int& out) {
  // An empty token must be refused here, since strtol would return 0 for it without an error.
  if (tok.empty() || tok.size() > 12) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(tok.c_str(), &end, 10);
  // strtol stops at the first character that is no digit, so the test of *end refuses "12x". The
  // range test matters where long is wider than int.
  if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
  out = (int)v;
  return true;
}

// Splits a line into blank-separated tokens.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !Blank(line[j])) ++j;
    if (j > i) out.emplace_back(line, i, j - i);
    i = j;
  }
  return out;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}
}  // namespace

// The text needs no terminator. Blank lines vanish, as leading blanks are skipped across line
// ends; a line that starts with '/' is dropped as a comment; one longer than kMaxLine is cut and
// its rest ignored.
std::vector<std::string> ReadLines(const char* text, size_t length) {
  std::vector<std::string> lines;
  if (!text) return lines;
  size_t i = 0;
  while (i < length) {
    while (i < length && Blank(text[i])) ++i;
    if (i >= length) break;
    size_t j = i;
    while (j < length && text[j] != '\n' && text[j] != '\0') ++j;
    std::string line(text + i, std::min(j - i, kMaxLine));
    if (!line.empty() && line[0] != '/') lines.push_back(Trim(line));
    i = j + 1;
  }
  return lines;
}

std::vector<WKGGraphTypeLine> ParseGraphTypeList(const char* text, size_t length, bool withKeyword) {
  std::vector<WKGGraphTypeLine> out;
  for (const std::string& line : ReadLines(text, length)) {
    size_t i = 0;
    if (line.size() > 1 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) i = 2;
    size_t start = i;
    unsigned long long v = 0;
    while (i < line.size() && quilex::IsAsciiXDigit((unsigned char)line[i]) && i - start < 16) {
      char c = line[i++];
      v = v * 16 + (unsigned)(quilex::IsAsciiDigit((unsigned char)c)
                                  ? c - '0'
                                  : (quilex::AsciiLower((unsigned char)c) - 'a' + 10));
    }
    // Refused are a missing code, one above 32 bits, such as 100000000, and one run together with
    // other text. Reading stops after 16 digits so that v cannot overflow; a 17th digit then fails
    // here as a non-blank.
    if (i == start || v > 0xFFFFFFFFull || (i < line.size() && !Blank(line[i]))) continue;
    WKGGraphTypeLine e;
    e.code = (unsigned)v;
    while (i < line.size() && Blank(line[i])) ++i;
    if (withKeyword) {
      size_t k = i;
      while (k < line.size() && !Blank(line[k])) ++k;
      e.keyword = line.substr(i, k - i);
      if (e.keyword.empty() || e.keyword.size() > kMaxName) continue;
      i = k;
    }
    e.description = Trim(line.substr(i));
    out.push_back(std::move(e));
  }
  return out;
}

// Each entry takes nine tokens, a name and eight integers. At the first bad entry the rest of the
// line is given up, but the entries before it are kept and the line counts once in refused: 20
// tokens give at most two entries and one refused line.
std::vector<WKGLayout> ParseLayouts(const char* text, size_t length, int* refused) {
  std::vector<WKGLayout> out;
  int bad = 0;
  for (const std::string& line : ReadLines(text, length)) {
    std::vector<std::string> tok = Tokens(line);
    WKGLayout layout;
    bool clean = true;
    for (size_t t = 0; t < tok.size();) {
      LayoutEntry e;
      int v[8];
      bool ok = t + 9 <= tok.size() && tok[t].size() <= kMaxName;
      for (int k = 0; ok && k < 8; ++k) ok = ReadInt(tok[t + 1 + k], v[k]);
      if (!ok) {
        clean = false;
        break;
      }
      e.name = tok[t];
      e.measurement = v[0];
      e.border = v[1];
      e.shadow = v[2];
      e.fill = v[3];
      e.left = v[4];
      e.top = v[5];
      e.right = v[6];
      e.bottom = v[7];
      layout.push_back(std::move(e));
      t += 9;
    }
    if (!clean) ++bad;
    if (!layout.empty()) out.push_back(std::move(layout));
  }
  if (refused) *refused = bad;
  return out;
}

std::string FormatLayoutEntry(const LayoutEntry& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %d %d %d %d %d %d %d %d ", e.measurement, e.border, e.shadow, e.fill, e.left, e.top,
                e.right, e.bottom);
  return e.name + buf;
}

std::string LoadGraphTypeResource(const char* name) {
  WKGEnsureChartUiResources();
  HRSRC r = ::FindResource(nullptr, name, "GRAPHTYPE");
  if (!r) return std::string();
  HGLOBAL h = ::LoadResource(nullptr, r);
  const char* p = static_cast<const char*>(::LockResource(h));
  DWORD n = ::SizeofResource(nullptr, r);
  // A resource need not end in a zero, so the length is given. A missing resource and an empty one
  // both yield an empty string.
  return p ? std::string(p, n) : std::string();
}

}  // namespace wkgwiz
