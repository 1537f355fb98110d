// References, column letters, escapes, error texts and operator names of the
// formula engine.
#include <grid/gxformula.h>

#include <cstdio>
#include <cstring>

// Builds, checks, compares, prints and parses cell references for formulas, converts text to and
// from its escaped form, and maps error and operator codes to texts. Rows count from 1 and columns
// from 0, so "A1" is row 1, column 0. References made from two corners pass through
// GXNormalizeRange, which puts the smaller row and column first and carries the absolute flags
// along; the comparison functions depend on that order. GXParseRange reads what GXFormatRange
// prints, and GXUnescapeText undoes GXEscapeText.
GX_RANGE_REF GXMakeCellRef(DWORD row, DWORD col) {
  GX_RANGE_REF r;
  GXRefSetTop(r, row);
  GXRefSetBottom(r, row);
  GXRefSetLeft(r, col);
  GXRefSetRight(r, col);
  // The flag comes on top of two equal corners, because GXRangesIntersect and GXRangesEqual read
  // all four edges without looking at it.
  r.w3 |= GX_REF_SINGLE;
  return r;
}

GX_RANGE_REF GXMakeRangeRef(DWORD top, DWORD left, DWORD bottom, DWORD right) {
  GX_RANGE_REF r;
  GXRefSetTop(r, top);
  GXRefSetBottom(r, bottom);
  GXRefSetLeft(r, left);
  GXRefSetRight(r, right);
  // The corners may be given in either order. If one lies outside the limits the reference is
  // returned unsorted, so callers need GXRefIsValid to detect that.
  GXNormalizeRange(r);
  return r;
}

static bool RowValid(DWORD row) { return row >= 1 && row <= GX_MAX_ROW; }

BOOL GXRefIsValid(const GX_RANGE_REF& r) {
  // Columns start at 0 and are unsigned, so only their upper limit needs a test, while row 0 is
  // invalid.
  if (!RowValid(GXRefTop(r)) || GXRefLeft(r) > GX_MAX_COL) return FALSE;
  // For a single cell the second corner is ignored; GXNormalizeRange overwrites it from the first.
  if (GXRefIsSingle(r)) return TRUE;
  return RowValid(GXRefBottom(r)) && GXRefRight(r) <= GX_MAX_COL;
}

BOOL GXNormalizeRange(GX_RANGE_REF& r) {
  // An invalid reference is left exactly as it was.
  if (!GXRefIsValid(r)) return FALSE;
  // A single cell gets its second corner and that corner's absolute flags from the first, so stale
  // values there can't influence a comparison.
  if (GXRefIsSingle(r)) {
    GXRefSetBottom(r, GXRefTop(r));
    GXRefSetRight(r, GXRefLeft(r));
    r.w3 &= ~(GX_REF_ROW2ABS | GX_REF_COL2ABS);
    if (r.w3 & GX_REF_ROW1ABS) r.w3 |= GX_REF_ROW2ABS;
    if (r.w3 & GX_REF_COL1ABS) r.w3 |= GX_REF_COL2ABS;
    return TRUE;
  }
  if (GXRefBottom(r) < GXRefTop(r)) {
    DWORD t = GXRefTop(r), b = GXRefBottom(r);
    GXRefSetTop(r, b);
    GXRefSetBottom(r, t);
    // An absolute flag belongs to its coordinate and has to move with it: "A$5..B2" becomes
    // "A2..B$5". Both flags are saved before being cleared, since each one decides the other's new
    // value.
    bool a1 = r.w3 & GX_REF_ROW1ABS, a2 = r.w3 & GX_REF_ROW2ABS;
    r.w3 &= ~(GX_REF_ROW1ABS | GX_REF_ROW2ABS);
    if (a2) r.w3 |= GX_REF_ROW1ABS;
    if (a1) r.w3 |= GX_REF_ROW2ABS;
  }
  // Columns are sorted independently of the rows, so two corners on the rising diagonal also end
  // up as top left and bottom right: "C2..A5" becomes "A2..C5".
  if (GXRefRight(r) < GXRefLeft(r)) {
    DWORD l = GXRefLeft(r), rt = GXRefRight(r);
    GXRefSetLeft(r, rt);
    GXRefSetRight(r, l);
    bool a1 = r.w3 & GX_REF_COL1ABS, a2 = r.w3 & GX_REF_COL2ABS;
    r.w3 &= ~(GX_REF_COL1ABS | GX_REF_COL2ABS);
    if (a2) r.w3 |= GX_REF_COL1ABS;
    if (a1) r.w3 |= GX_REF_COL2ABS;
  }
  return TRUE;
}

BOOL GXRangesIntersect(const GX_RANGE_REF& a, const GX_RANGE_REF& b) {
  // Valid only for sorted edges, as GXNormalizeRange leaves them. Ranges that share a single edge
  // cell intersect.
  return GXRefTop(a) <= GXRefBottom(b) && GXRefTop(b) <= GXRefBottom(a) && GXRefLeft(a) <= GXRefRight(b) &&
         GXRefLeft(b) <= GXRefRight(a);
}

BOOL GXRangesEqual(const GX_RANGE_REF& a, const GX_RANGE_REF& b) {
  // Only the coordinates count: the absolute and single flags are ignored, so "$A$1" equals "A1".
  return GXRefTop(a) == GXRefTop(b) && GXRefBottom(a) == GXRefBottom(b) && GXRefLeft(a) == GXRefLeft(b) &&
         GXRefRight(a) == GXRefRight(b);
}

std::string GXColumnLetters(DWORD column) {
  if (column > GX_MAX_COL) return std::string();
  // Seven letters are enough for any 32-bit column number, so the buffer can't overrun.
  char buf[8];
  int n = 0;
  DWORD c = column + 1;  // bijective base 26
  while (c > 0) {
    // There is no zero digit, hence the subtraction of 1 before both the remainder and the
    // division. Column 27 starts as c = 28: remainder 1 gives B and c becomes 1, then remainder 0
    // gives A. The letters come out last first and are reversed below.
    DWORD d = (c - 1) % 26;
    buf[n++] = char('A' + d);
    c = (c - 1) / 26;
  }
  std::string s;
  while (n > 0) s += buf[--n];
  return s;
}

// Compares plain ASCII ranges, so the result doesn't depend on the locale or on the sign of char.
static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int GXColumnFromLetters(const char* text) {
  // -1 is the only failure result, as 0 is the valid column A.
  if (!text || !IsAsciiLetter(*text)) return -1;
  long v = 0;
  // Reads letters of either case and stops at the first other character, so "ab12" gives 1, then 1
  // * 26 + 2 = 28, and returns 27. The caller has to skip the letters itself, as ParseCorner does.
  for (const char* p = text; IsAsciiLetter(*p); ++p) {
    int d = (*p >= 'a' ? *p - 'a' : *p - 'A') + 1;
    v = v * 26 + d;
    if (v - 1 > long(GX_MAX_COL)) return -1;  // stop before the value can overflow
  }
  return int(v - 1);
}

std::string GXFormatRange(const GX_RANGE_REF& r) {
  if (!GXRefIsValid(r)) return std::string();
  auto corner = [](DWORD row, DWORD col, bool rowAbs, bool colAbs) {
    // The widest corner, two "$" signs, seven letters and ten digits, fits with room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%s%s%u", colAbs ? "$" : "", GXColumnLetters(col).c_str(), rowAbs ? "$" : "",
                  unsigned(row));
    return std::string(buf);
  };
  std::string s = corner(GXRefTop(r), GXRefLeft(r), r.w3 & GX_REF_ROW1ABS, r.w3 & GX_REF_COL1ABS);
  if (!GXRefIsSingle(r)) {
    // Two dots are always written, although GXParseRange also accepts a colon or one dot.
    s += "..";
    s += corner(GXRefBottom(r), GXRefRight(r), r.w3 & GX_REF_ROW2ABS, r.w3 & GX_REF_COL2ABS);
  }
  return s;
}

// One corner: optional "$", letters, optional "$", digits.
static bool ParseCorner(const char*& p, DWORD& row, DWORD& col, bool& rowAbs, bool& colAbs) {
  // p advances as the text is read and is not put back on failure, whereas row and col are set
  // only on success.
  colAbs = false;
  rowAbs = false;
  if (*p == '$') {
    colAbs = true;
    ++p;
  }
  // The column is checked before p moves over its letters, because the conversion takes p by value
  // and can't advance it.
  int c = GXColumnFromLetters(p);
  if (c < 0) return false;
  while (IsAsciiLetter(*p)) ++p;
  if (*p == '$') {
    rowAbs = true;
    ++p;
  }
  if (!IsDigit(*p)) return false;
  unsigned long v = 0;
  for (; IsDigit(*p); ++p) {
    v = v * 10 + unsigned(*p - '0');
    // Testing after each digit rejects a long run of digits before v can overflow.
    if (v > GX_MAX_ROW) return false;
  }
  // Catches "A0", since rows start at 1.
  if (v < 1) return false;
  row = DWORD(v);
  col = DWORD(c);
  return true;
}

BOOL GXParseRange(const char* text, GX_RANGE_REF& out) {
  if (!text) return FALSE;
  const char* p = text;
  DWORD r1, c1;
  bool ra1, ca1;
  // out is written only on success, so a failed parse leaves the caller's value alone.
  if (!ParseCorner(p, r1, c1, ra1, ca1)) return FALSE;
  GX_RANGE_REF r;
  if (*p == 0) {
    r = GXMakeCellRef(r1, c1);
    // A single cell carries its absolute flags on both corners, the same state GXNormalizeRange
    // would produce.
    if (ra1) r.w3 |= GX_REF_ROW1ABS | GX_REF_ROW2ABS;
    if (ca1) r.w3 |= GX_REF_COL1ABS | GX_REF_COL2ABS;
    out = r;
    return TRUE;
  }
  // "A1:B2", "A1.B2" and "A1..B2" all name the same range.
  if (*p == ':') {
    ++p;
  } else if (*p == '.') {
    ++p;
    if (*p == '.') ++p;
  } else {
    return FALSE;
  }
  DWORD r2, c2;
  bool ra2, ca2;
  // Text after the second corner makes the whole parse fail; spaces aren't skipped anywhere.
  if (!ParseCorner(p, r2, c2, ra2, ca2) || *p != 0) return FALSE;
  GXRefSetTop(r, r1);
  GXRefSetLeft(r, c1);
  GXRefSetBottom(r, r2);
  GXRefSetRight(r, c2);
  if (ra1) r.w3 |= GX_REF_ROW1ABS;
  if (ca1) r.w3 |= GX_REF_COL1ABS;
  if (ra2) r.w3 |= GX_REF_ROW2ABS;
  if (ca2) r.w3 |= GX_REF_COL2ABS;
  // Runs after the flags are set, so that they follow their coordinates if the corners were typed
  // in reverse order.
  GXNormalizeRange(r);
  out = r;
  return TRUE;
}

std::string GXEscapeText(const char* text, BOOL escapeQuotes) {
  std::string s;
  if (!text) return s;
  // Reading as unsigned char keeps bytes from 0x80 up positive, which the range tests and the
  // octal output rely on.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned c = *p;
    switch (c) {
      case 7: s += "\\a"; continue;
      case 8: s += "\\b"; continue;
      case 9: s += "\\t"; continue;
      case 10: s += "\\n"; continue;
      case 11: s += "\\v"; continue;
      case 12: s += "\\f"; continue;
      case 13: s += "\\r"; continue;
      case '\\': s += "\\\\"; continue;
      // Quotes need escaping only when the caller will place the result between quotes; otherwise
      // they pass unchanged.
      case '"': s += escapeQuotes ? "\\\"" : "\""; continue;
      default: break;
    }
    // Printable ASCII and bytes from 0xA1 up are copied as they are. What remains, the other
    // control characters and 0x7F to 0xA0, is written in octal.
    if ((c >= 0x20 && c <= 0x7E) || c >= 0xA1) {
      s += char(c);
      continue;
    }
    // A reader takes up to three octal digits, so a digit following the escape could be swallowed.
    // Byte 1 before "2" is written "\0012"; the short form "\12" would read back as a line feed.
    bool nextOctal = p[1] >= '0' && p[1] <= '7';
    char buf[8];
    // Otherwise the shortest form is used: 127 needs three digits and gives "\177", 27 gives "\33"
    // and 1 gives "\1".
    if (nextOctal || c > 63) std::snprintf(buf, sizeof buf, "\\%03o", c);
    else if (c > 7) std::snprintf(buf, sizeof buf, "\\%02o", c);
    else std::snprintf(buf, sizeof buf, "\\%o", c);
    s += buf;
  }
  return s;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a character that is no hex digit, including the terminating zero, so callers can test
  // the next character without checking for the end first.
  return -1;
}

namespace {
// Resolves the escapes of `text` into `out`, at most `limit` characters.
void Unescape(std::string& out, const char* text, size_t limit) {
  // Null is treated as empty text. The limit counts resolved characters, not source characters, so
  // an escape such as "\n" uses up one.
  const char* p = text ? text : "";
  while (*p && out.size() < limit) {
    char c = *p++;
    if (c != '\\') {
      out += c;
      continue;
    }
    char e = *p;
    if (e == 0) break;  // a trailing backslash ends the text
    ++p;
    int v;
    switch (e) {
      case 'a': v = 7; break;
      case 'b': v = 8; break;
      case 'f': v = 12; break;
      case 'n': v = 10; break;
      case 'r': v = 13; break;
      case 't': v = 9; break;
      case 'v': v = 11; break;
      case 'x': {
        int d1 = HexDigit(*p);
        // "\x" without a hex digit after it yields a plain "x", and the following character is
        // then read normally.
        if (d1 < 0) {
          v = 'x';
          break;
        }
        ++p;
        v = d1;
        // Two hex digits at most are taken: "\x414" gives "A" followed by "4".
        int d2 = HexDigit(*p);
        if (d2 >= 0) {
          ++p;
          v = v * 16 + d2;
        }
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          v = e - '0';
          // Two more octal digits may follow the first: "\1234" gives character 83 and then "4".
          for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; ++i) v = v * 8 + (*p++ - '0');
          // Three digits can exceed a byte: "\777" is 511 and is cut to 255, while "\400" is cut
          // to 0 and so ends the text.
          v &= 0xFF;
        } else {
          // An unknown escape stands for the character itself, which is also how an escaped
          // backslash or quote is resolved.
          v = (unsigned char)e;
        }
        break;
    }
    if (v == 0) break;  // a character of value 0 ends the text
    out += char(v);
  }
}
}  // namespace

const char* GXUnescapeText(char (&buffer)[GX_MAX_TEXT + 1], const char* text) {
  std::string s;
  // The limit leaves one place in the buffer for the terminating zero. As zero characters are
  // never stored, the length seen by C string functions equals s.size().
  Unescape(s, text, GX_MAX_TEXT);
  std::memcpy(buffer, s.data(), s.size());
  buffer[s.size()] = 0;
  return buffer;
}

std::string GXUnescapeText(const char* text) {
  std::string s;
  // npos removes the length limit, so unlike the buffer version this one doesn't shorten long
  // text.
  Unescape(s, text, std::string::npos);
  return s;
}

namespace {
struct ErrorEntry {
  int code;
  const char* text;
};
// Gaps between codes are allowed and the order is free, because GXErrorText files each entry under
// its code. A new code must stay below GX_ERROR_TEXTS, since that step doesn't check the index.
const ErrorEntry kErrorTexts[] = {
    {0, "unknown error"},
    {5, "out of memory"},
    {6, "illegal range specification"},
    {7, "illegal cell address specification"},
    {20, "invalid range name"},
    {39, "F must be >= 0"},
    {40, "IEEE Floating Exception (Infinity or NaN)"},
    {41, "\"#\" in primary expression"},
    {42, "\"Life\" and \"Period\" must be integers"},
    {43, "\"Life\" must be > 0"},
    {44, "\"PV\" and \"FV\" must be non-zero"},
    {45, "\"PV\" and \"FV\" must have the same sign"},
    {46, "\"Payment\" and \"FV\" must have the same sign"},
    {47, "\"Payment\" must be non-zero"},
    {48, "\"Period\" must be >= 0"},
    {49, "\"Period\" must be an integer > 0"},
    {50, "\"Rate\" must be greater than -1"},
    {51, "\"Rate\" must be non-zero"},
    {52, "argument is negative"},
    {53, "argument must be an integer"},
    {54, "argument not a cell or range"},
    {55, "argument out of range"},
    {56, "arguments must be numeric"},
    {57, "can not parse condition string"},
    {58, "cash flow series must be a range"},
    {59, "cash flow series must be single column or row"},
    {60, "cell operand contains error condition"},
    {61, "coefficient matrix has linearly dependent columns"},
    {62, "column offset out of range"},
    {63, "could not find real root"},
    {64, "count less than zero"},
    {65, "data set size must be >= 3"},
    {66, "data set size must be >= polynomial degree + 2"},
    {67, "decimal places out of range"},
    {68, "degrees of freedom must be > 0"},
    {69, "dimension must be power of 2"},
    {70, "divide by zero"},
    {71, "does not accept arguments"},
    {72, "domain is -1 < x < 1"},
    {73, "domain is -1 <= x <= 1"},
    {74, "domain is 0 <= x <= 170"},
    {75, "domain is 0 <= x <= 33"},
    {76, "domain is x > 0"},
    {77, "domain is x >= 1"},
    {78, "error executing alarm action"},
    {79, "error in regular expression"},
    {80, "expecting a function"},
    {81, "expecting an operand"},
    {82, "expecting an operator"},
    {83, "extraneous operands"},
    {84, "first argument (\"Rate\") must be numeric"},
    {85, "first argument must be numeric"},
    {86, "floating exception"},
    {87, "function stack overflow"},
    {88, "hex number greater than 32 bits"},
    {89, "illegal cell or range reference"},
    {90, "illegal operand of \"!=\""},
    {91, "illegal operand of \"&\""},
    {92, "illegal operand of \"<=\""},
    {93, "illegal operand of \"<\""},
    {94, "illegal operand of \"==\""},
    {95, "illegal operand of \">=\""},
    {96, "illegal operand of \">\""},
    {97, "improper argument value"},
    {98, "improper argument type"},
    {99, "improper argument 1 type"},
    {100, "improper argument 2 type"},
    {101, "improper argument 3 type"},
    {102, "improper coefficient type"},
    {103, "improper dimensions"},
    {104, "incompatible matrix dimensions"},
    {105, "incompatible range dimensions"},
    {106, "index column contains empty cell"},
    {107, "index out of range"},
    {108, "index row contains empty cell"},
    {109, "integer parameter out of range"},
    {110, "invalid cell reference"},
    {111, "invalid date"},
    {112, "invalid range reference"},
    {113, "invalid time"},
    {114, "less than 2 arguments"},
    {115, "lookup failed to produce a match"},
    {116, "magnitude too large"},
    {117, "matrix is singular"},
    {118, "matrix must be square"},
    {119, "matrix must be symmetric"},
    {120, "missing condition string"},
    {121, "incomplete or improper conditional operator (?:)"},
    {122, "modulo divide by zero"},
    {123, "must be -15 to +15 places"},
    {124, "must have \"Cost\" >= \"Salvage\" >= 0"},
    {125, "must have \"Life\" >= \"Period\" >= 1"},
    {126, "need at least 2 cash flow values"},
    {127, "non hex digits in string"},
    {128, "non-numeric operand"},
    {129, "non-numeric value in cash flow series"},
    {130, "non-numeric value in matrix"},
    {131, "non-numeric value in vector"},
    {132, "one argument must be non-zero"},
    {133, "operand contains error condition"},
    {134, "operand equal to 0"},
    {135, "both index operands equal to 0"},
    {136, "operand larger than 32 bits"},
    {137, "operand less than or equal to 0"},
    {138, "operand out of range"},
    {139, "operand stack overflow"},
    {140, "operands of \"&\" must be same type"},
    {141, "operands of \"..\" must be cell references"},
    {142, "operator stack overflow"},
    {143, "polynomial degree must be between 1 and 10"},
    {144, "pooled sample size less than 3"},
    {145, "population less than 1"},
    {146, "ranges must be same dimensions"},
    {147, "rate found is less than -1"},
    {148, "recursion too deep"},
    {149, "result of expression is a range"},
    {150, "resultant string too long"},
    {151, "row offset out of range"},
    {152, "sample missing from pair"},
    {153, "sample size less than 1"},
    {154, "sample size less than 2"},
    {155, "selector out of range"},
    {156, "string result"},
    {157, "substring longer than string"},
    {158, "substring not found"},
    {159, "too few arguments"},
    {160, "too many arguments"},
    {161, "unexpected question mark"},
    {162, "unknown format"},
    {163, "unmatched left parenthesis"},
    {164, "unmatched right parenthesis"},
    {165, "wrong number of arguments"},
    {166, "function not installed"},
    {186, "label missing opening quote"},
    {187, "label missing closing quote"},
    {205, "illegal combination of source/destination range"},
    {209, "constraint check not supported with \"As Needed\""},
    {210, "iterative calculcation not supported with \"As Needed\""},
    {213, "unable to parse search condition"},
    {214, "unable to parse extract filter"},
    {223, "invalid character in formula"},
    {225, "found something unexpected here"},
    {226, "cell reference out of range"},
    {227, "undefined function"},
    {228, "internal error freeing node"},
    {229, "too many arguments to function"},
    {230, "not enough arguments to function"},
    {231, "expected to find \";\" here"},
    {232, "expected to find \":\" here"},
    {233, "expected to find \",\" here"},
    {234, "expected to find \"?\" here"},
    {235, "expected to find \"#\" here"},
    {236, "expected to find \"\\\" here"},
    {237, "expected to find \"+\" here"},
    {238, "expected to find \"-\" here"},
    {239, "expected to find \"*\" here"},
    {240, "expected to find \"/\" here"},
    {241, "expected to find \"%\" here"},
    {242, "expected to find \"|\" here"},
    {243, "expected to find \"^\" here"},
    {244, "expected to find \"&\" here"},
    {245, "expected to find \"!\" here"},
    {246, "expected to find \"~\" here"},
    {247, "expected to find \"<\" here"},
    {248, "expected to find \">\" here"},
    {249, "expected to find \"(\" here"},
    {250, "expected to find \")\" here"},
    {251, "expected to find \"{\" here"},
    {252, "expected to find \"}\" here"},
    {253, "expected to find \"=\" here"},
    {254, "expected to find \"**\" here"},
    {255, "expected to find \"&&\" here"},
    {256, "expected to find \"||\" here"},
    {257, "expected to find \"<<\" here"},
    {258, "expected to find \">>\" here"},
    {259, "expected to find \"<=\" here"},
    {260, "expected to find \">=\" here"},
    {261, "expected to find \"!=\" here"},
    {262, "expected to find \"==\" here"},
    {263, "expected to find \"..\" here"},
    {264, "expected to find a cell name here"},
    {265, "expected to find a cell or range name here"},
    {266, "expected to find a function name here"},
    {267, "expected to find a string here"},
    {268, "expected to find a number here"},
    {269, "expected to find a hex number here"},
    {270, "expected to find a comment here"},
    {271, "expected to find the end of formula here"},
    {272, "expected to find an error here"},
    {273, "expected to find a \".\" here"},
    {274, "expected to find an operand here"},
    {275, "expected the right hand side of a range here"},
    {276, "constraint expression not allowed"},
    {277, "invalid offset specifier"},
    {278, "invalid operator"},
    {279, "operator not allowed"},
    {280, "token buffer overflow"},
    {281, "undefined symbolic name"},
    {282, "unrepresentable number"},
    {283, "unresolved name in expression"},
    {284, "internal error---unconsumed operands"},
    {285, "\"Start Period\" must be >= 1"},
    {286, "\"End Period\" must be >= 1"},
    {287, "\"End Period\" must be >= \"Start Period\""},
    {288, "Invalid \"Period\""},
    {289, "\"Fraction\" must be >= 1"},
    {290, "interest rate should be > 0"},
    {291, "number of compounding periods should be >= 1"},
    {292, "settlement date should be < maturity date"},
    {293, "settlement date should be >= issue date"},
    {294, "invalid day count basis"},
    {295, "\"Frequency\" must be 1, 2 or 4"},
    {296, "date series must be single column or row"},
    {297, "\"values\" \"dates\" series must have same dimentions"},
    {298, "must have issue < first coupon < maturity"},
    {299, "must have issue < last coupon < maturity"},
    {300, "no duplicate number found"},
    {301, "\"Number\" is not in the reference list"},
    {302, "\"Match Type\" must be 0 for string match"},
    {303, "no match was found"},
    {304, "\"Values\" must have at least one inflow and one outflow"},
    {305, "Treasury Bill should not be outstanding more than 1 year"},
    {306, "invalid table"},
    {307, "can not find interpolation"},
    {308, "starting date should be at beginning of \"Dates\""},
    {309, "interest schedule must be single column or row"},
    {310, "\"Lower limit\" must be >= 0"},
    {311, "\"Upper limit\" must be >= 0"},
    {312, "must have N > 0, K > 0 and N < K"},
    {313, "arguments must be positive"},
    {314, "non-existent object"},
    {315, "unknown object command"},
    {316, "odd character in numeric string"},
    {317, "found number where string should be"},
    {321, "unspecified or invalid"},
    {322, "range should not be a row"},
    {323, "range should not be a column"},
    {324, "range should not be a block"},
    {330, "stacking different types of data"},
    {331, "cannot stack non-numeric data"},
    {332, "allocating negative-dimensional matrix"},
    {333, "freeing negative-dimensional matrix"},
    {334, "freeing data pointed to by NULL"},
    {352, "beginning line with subscript command"},
    {353, "ending line with subscript command"},
    {354, "ending line with a superscript command"},
    {355, "ending line with a \\"},
    {356, "mismatched {}'s"},
    {357, "misplaced }"},
    {358, "misplaced newline"},
    {363, "normalizing zero-length vector"},
    {364, "making null list"},
    {365, "removing NULL list"},
    {366, "removing NULL item"},
    {367, "searching NULL list"},
    {368, "searching list with a NULL function"},
    {369, "showing NULL list"},
    {370, "showing list with a NULL function"},
    {371, "unknown type of graph data"},
    {372, "number is too large"},
    {373, "number is too small"},
    {377, "contains an error indicator"},
    {379, "skewing is always ignored"},
    {380, "skewing is always enforced"},
    {381, "precompiled regular expression is invalid"},
};

// The position is the operator code, so entries can't be reordered or removed. Some texts occur
// under more than one code, "%" at 7 and 25 for instance, so a name can't be turned back into a
// code.
const char* const kOperatorNames[26] = {"+", "-", "+",  "-",  "*",  "/",  "**", "%", "&&", "||", "!", "&",  "|",
                                        "^", "~", "<<", ">>", "==", "!=", "<",  ">", "<=", ">=", "?", "..", "%"};
}  // namespace

const char* GXErrorText(int code) {
  static const char* table[GX_ERROR_TEXTS];
  static bool built = false;
  if (!built) {
    // Blanks go in first so that unused codes return an empty string instead of null; then the
    // known texts overwrite them.
    for (auto& t : table) t = "";
    for (const auto& e : kErrorTexts) table[e.code] = e.text;
    built = true;
  }
  // A code outside the table gets the text of code 0, "unknown error", while an unused code inside
  // it, such as 1, gets "". The returned text is static and must not be freed.
  if (code < 0 || code >= GX_ERROR_TEXTS) return table[0];
  return table[code];
}

const char* GXOperatorName(int code) {
  if (code >= 0 && code < 26) return kOperatorNames[code];
  // Code 26 lies just past the array and is answered here; other codes out of range give an empty
  // string, never null.
  if (code == 26) return "??";
  return "";
}
