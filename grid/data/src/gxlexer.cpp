// Formula scanner: longest match over the token rules, the rule listed first
// winning on equal lengths.
#include <grid/gxformula.h>

#include <cstring>

namespace {

// Turns formula text into a flat vector of tokens closed by an end token. At each position
// GXScanFormula measures the rules that fit the current character and passes each length to Offer,
// which keeps one winner in a Candidate. A switch on the winning rule then sets the token's kind
// and text, and the scan moves on by the winner's length. The Match helpers only measure and
// return 0 for no match. A character that no rule accepts becomes an error token, and scanning
// goes on behind it.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '.'; }

// Length of an optional exponent "e[+-]digits" at p (0 when none).
size_t ExponentLen(const unsigned char* p) {
  if (*p != 'e') return 0;
  size_t n = 1;
  if (p[n] == '+' || p[n] == '-') ++n;
  // "2e+" has no digit after the sign, so the number ends before the "e" and the rest is scanned
  // as further tokens.
  if (!IsDigit(p[n])) return 0;
  while (IsDigit(p[n])) ++n;
  return n;
}

// Rule 1: optional "$", 1-3 letters, optional "$", 1-7 digits.  Returns the
// match length (0 when none) and the offset/length of the letters.
size_t MatchCellName(const unsigned char* p, size_t& letters, size_t& nletters) {
  size_t n = 0;
  if (p[n] == '$') ++n;
  letters = n;
  size_t l = 0;
  while (IsLetter(p[n + l])) ++l;
  // The loop counts the whole run of letters, so "ABCD1" fails here instead of being cut to three
  // letters; the name rule takes it.
  if (l < 1 || l > 3) return 0;
  nletters = l;
  n += l;
  if (p[n] == '$') ++n;
  // With eight digits this match stops after seven and the name match wins: "A12345678" gives 8
  // here against 9 there.
  size_t d = 0;
  while (IsDigit(p[n + d]) && d < 7) ++d;
  if (d < 1) return 0;
  return n + d;
}

// Rule 4 (string): a double quote, then characters where a backslash takes
// the next character with it, then a double quote.  Returns 0 when there is
// no closing quote.
size_t MatchString(const unsigned char* p) {
  size_t n = 1;
  while (p[n]) {
    if (p[n] == '\\') {
      // Stepping two characters over a backslash at the end of the text would pass the terminating
      // zero.
      if (p[n + 1] == 0) return 0;
      n += 2;
      continue;
    }
    if (p[n] == '"') return n + 1;
    ++n;
  }
  // The opening quote alone then becomes an error token, and what follows it is scanned as
  // ordinary formula text.
  return 0;
}

// Only the text is folded, so word must be in upper case. A text that ends early mismatches at its
// terminating zero, which keeps the comparison inside it.
bool EqualNoCase(const unsigned char* p, const char* word) {
  for (; *word; ++p, ++word) {
    unsigned char c = *p;
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    if (c != (unsigned char)*word) return false;
  }
  return true;
}

struct Candidate {
  size_t len = 0;
  int rule = 1000;
};

void Offer(Candidate& best, size_t len, int rule) {
  if (len == 0) return;
  // Ties go to the lower rule number, so the winner does not depend on the order of the offers.
  if (len > best.len || (len == best.len && rule < best.rule)) {
    best.len = len;
    best.rule = rule;
  }
}

int SingleCharKind(unsigned char c) {
  switch (c) {
    case ';': return GXT_SEMI;
    case ':': return GXT_COLON;
    case ',': return GXT_COMMA;
    case '?': return GXT_QUEST;
    case '#': return GXT_HASH;
    case '\\': return GXT_BACKSLASH;
    case '+': return GXT_PLUS;
    case '-': return GXT_MINUS;
    case '*': return GXT_STAR;
    case '/': return GXT_SLASH;
    case '%': return GXT_PERCENT;
    case '|': return GXT_BAR;
    case '&': return GXT_AMP;
    case '!': return GXT_NOT;
    case '~': return GXT_TILDE;
    case '<': return GXT_LT;
    case '>': return GXT_GT;
    case '(': return GXT_LPAREN;
    case ')': return GXT_RPAREN;
    case '{': return GXT_LBRACE;
    case '}': return GXT_RBRACE;
    case '=': return GXT_ASSIGN;
    case '^': return GXT_CARET;
    default: return -1;
  }
}

struct TwoChar {
  const char* text;
  int kind;
};
// Each text must be exactly two characters, as the scan compares two and advances by 2.
const TwoChar kTwoChar[] = {{"**", GXT_POWER}, {"&&", GXT_AND}, {"||", GXT_OR},    {"<<", GXT_SHL},
                            {">>", GXT_SHR},   {"<=", GXT_LE},  {">=", GXT_GE},    {"!=", GXT_NE},
                            {"<>", GXT_NE},    {"==", GXT_EQ},  {"..", GXT_DOTDOT}};

enum Rule {
  R_CELL = 1,
  R_NAME = 2,
  R_FUNC = 3,
  R_STRING = 4,
  R_HEX = 5,
  R_NUM = 6,
  R_NUMDOT = 7,
  R_DOTNUM = 8,
  R_COMMENT = 9,
  R_DOT = 10,
  R_SINGLE = 11,
  R_CARET = 33,
  R_TWO = 34,
  R_INVREF = 45,
  R_WORDOP = 46,
  R_BLANK = 49,
  R_OTHER = 50
};

}  // namespace

std::vector<GX_TOKEN> GXScanFormula(const char* text) {
  std::vector<GX_TOKEN> tokens;
  // A null text is scanned as an empty one and gives the end token alone.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  int pos = 0;  // running character position (line feeds not counted)
  while (true) {
    unsigned char c = *p;
    if (c == 0) {
      GX_TOKEN t;
      t.kind = GXT_END;
      t.pos = pos;
      tokens.push_back(std::move(t));
      return tokens;
    }
    if (c == '\n') {  // skipped, not counted
      ++p;
      continue;
    }
    Candidate best;
    int wordKind = -1, twoKind = -1;

    // rule 1
    size_t letters = 0, nletters = 0;
    size_t cellLen = MatchCellName(p, letters, nletters);
    // "$A$1" matches with length 4 both as a cell and as a name, and rule 1 wins the tie. "A1.B2"
    // matches 2 here but 5 as a name, so the name case has to split it.
    Offer(best, cellLen, R_CELL);
    // rule 2
    size_t nameLen = 0;
    if (IsLetter(c) || c == '_' || c == '$') {
      nameLen = 1;
      while (IsNameChar(p[nameLen])) ++nameLen;
      Offer(best, nameLen, R_NAME);
    }
    // rule 3
    if (c == '@') {
      size_t n = 1;
      while (IsLetter(p[n]) || IsDigit(p[n]) || p[n] == '_') ++n;
      Offer(best, n, R_FUNC);
    }
    // rule 4
    if (c == '"') Offer(best, MatchString(p), R_STRING);
    // rule 5
    if (c == '0' && (p[1] == 'x' || p[1] == 'X') && IsHex(p[2])) {
      size_t n = 2;
      while (IsHex(p[n])) ++n;
      Offer(best, n, R_HEX);
    }
    // rules 6, 7
    if (IsDigit(c)) {
      size_t n = 0;
      while (IsDigit(p[n])) ++n;
      Offer(best, n + ExponentLen(p + n), R_NUM);
      // The point is looked for right after the whole digits: "1.5e3" offers 1 under rule 6 and 5
      // here.
      if (p[n] == '.') {
        size_t m = n + 1;
        while (IsDigit(p[m])) ++m;
        Offer(best, m + ExponentLen(p + m), R_NUMDOT);
      }
    }
    // rule 8
    if (c == '.' && IsDigit(p[1])) {
      size_t m = 1;
      while (IsDigit(p[m])) ++m;
      Offer(best, m + ExponentLen(p + m), R_DOTNUM);
    }
    // rule 9
    if (c == '/' && p[1] == '/') {
      size_t n = 2;
      while (p[n] && p[n] != '\n') ++n;
      Offer(best, n, R_COMMENT);
    }
    // rule 10
    if (c == '.') Offer(best, 1, R_DOT);
    // rules 11-33
    int single = SingleCharKind(c);
    if (single >= 0) Offer(best, 1, c == '^' ? R_CARET : R_SINGLE);
    // rules 34-44
    for (const auto& tc : kTwoChar) {
      if (c == (unsigned char)tc.text[0] && p[1] == (unsigned char)tc.text[1]) {
        if (best.len < 2) twoKind = tc.kind;
        Offer(best, 2, R_TWO);
        break;
      }
    }
    // rule 45
    if (c == '?' && p[1] == '?') Offer(best, 2, R_INVREF);
    // rules 46-48
    if (c == '#') {
      if (EqualNoCase(p, "#AND#")) {
        wordKind = GXT_AND;
        Offer(best, 5, R_WORDOP);
      } else if (EqualNoCase(p, "#OR#")) {
        wordKind = GXT_OR;
        Offer(best, 4, R_WORDOP);
      } else if (EqualNoCase(p, "#NOT#")) {
        wordKind = GXT_NOT;
        Offer(best, 5, R_WORDOP);
      }
    }
    // rule 49
    if (c == ' ' || c == '\t') {
      size_t n = 0;
      while (p[n] == ' ' || p[n] == '\t') ++n;
      Offer(best, n, R_BLANK);
    }
    // rule 50
    Offer(best, 1, R_OTHER);

    GX_TOKEN t;
    t.pos = pos;
    // Rule 50 offers 1 for whatever character stands here, so len is at least 1 and the loop
    // cannot stall.
    size_t len = best.len;
    switch (best.rule) {
      case R_CELL: {
        std::string letterText(reinterpret_cast<const char*>(p + letters), nletters);
        // Letters that give no column make an ordinary name; the text keeps its "$" signs either
        // way.
        t.kind = GXColumnFromLetters(letterText.c_str()) >= 0 ? GXT_CELLNAME : GXT_NAME;
        t.text.assign(reinterpret_cast<const char*>(p), len);
        break;
      }
      case R_NAME: {
        std::string whole(reinterpret_cast<const char*>(p), len);
        GX_RANGE_REF ref;
        if (GXParseRange(whole.c_str(), ref)) {
          size_t dot = whole.find('.');
          // Shortening len cuts the token and also sets where the next pass starts: if "A1..B2"
          // parses as a range, it gives "A1", then "..", then "B2". A name never starts with a
          // dot, so len stays above 0.
          if (dot != std::string::npos) len = dot;  // the rest is scanned again
          t.kind = GXT_CELLNAME;
          t.text = whole.substr(0, len);
        } else {
          t.kind = GXT_NAME;
          t.text = whole;
        }
        break;
      }
      case R_FUNC:
        t.kind = GXT_FUNCNAME;
        t.text.assign(reinterpret_cast<const char*>(p + 1), len - 1);
        break;
      case R_STRING:
        t.kind = GXT_STRING;
        // Both quotes are dropped, while backslashes stay in the text as written.
        t.text.assign(reinterpret_cast<const char*>(p + 1), len - 2);
        break;
      case R_HEX:
        t.kind = GXT_HEXNUMBER;
        t.text.assign(reinterpret_cast<const char*>(p + 2), len - 2);
        break;
      case R_NUM:
      case R_NUMDOT:
      case R_DOTNUM:
        t.kind = GXT_NUMBER;
        t.text.assign(reinterpret_cast<const char*>(p), len);
        break;
      case R_COMMENT:
        t.kind = GXT_COMMENT;
        t.text.assign(reinterpret_cast<const char*>(p + 2), len - 2);
        break;
      case R_DOT: t.kind = GXT_DOT; break;
      case R_SINGLE:
      case R_CARET: t.kind = single; break;
      case R_TWO: t.kind = twoKind; break;
      case R_INVREF: t.kind = GXT_INVALIDREF; break;
      case R_WORDOP: t.kind = wordKind; break;
      case R_BLANK:
        // The continue below resumes the outer loop, so blanks add no token but still count in
        // pos.
        p += len;
        pos += int(len);
        continue;
      default:
        t.kind = GXT_ERROR;
        t.error = 223;
        break;
    }
    p += len;
    pos += int(len);
    tokens.push_back(std::move(t));
  }
}
