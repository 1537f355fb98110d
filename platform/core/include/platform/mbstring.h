// Multi-byte text helpers and the C run-time string functions of the other
// platform, for UTF-8 text.  A "lead byte" is the first byte of a UTF-8
// sequence of two to four bytes; stepping functions move over whole
// characters and never past the terminating NUL, so a sequence cut short at
// the end of a text is stepped over byte by byte.
#pragma once

#include <platform/cstring.h>

#define CP_ACP 0
#define CP_UTF8 65001

BOOL IsDBCSLeadByte(BYTE TestChar);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);

// Bytes of the character at p (1 for NUL, a single byte or a broken sequence).
size_t _mbclen(const unsigned char* p);
unsigned char* _mbsinc(const unsigned char* p);
// The start of the character before current (start when current is start).
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
// The code point at p (0xFFFD for a broken sequence).
unsigned int _mbsnextc(const unsigned char* p);
size_t _mbslen(const unsigned char* s);  // characters
int _mbscmp(const unsigned char* a, const unsigned char* b);
// Code point order of the texts with case folded by the user's locale
// (every alphabet, quilex::FoldText); lstrcmpi likewise.
int _mbsicmp(const unsigned char* a, const unsigned char* b);
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
unsigned char* _mbschr(const unsigned char* s, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
// Character classes and case of a code point: ASCII and Latin-1 letters.
int _ismbcdigit(unsigned int c);
int _ismbcalpha(unsigned int c);
int _ismbcalnum(unsigned int c);
int _ismbcspace(unsigned int c);
unsigned int _mbctolower(unsigned int c);
unsigned int _mbctoupper(unsigned int c);

// ASCII case-insensitive comparisons and number texts.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define _tcsicmp _stricmp
#define _tcsnicmp _strnicmp
#define _mbsnbicmp(a, b, n) _strnicmp((const char*)(a), (const char*)(b), n)
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(long value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
char* _i64toa(long long value, char* buffer, int radix);
#define _ttoi atoi
#define _ttol atol
#define _tstoi atoi
#define _tcstod strtod
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcslen strlen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcschr strchr
#define _tcsrchr strrchr
#define _tcsstr strstr
#define _stprintf sprintf
#define _sntprintf snprintf
#define _snprintf snprintf
#define _vsnprintf vsnprintf

// lstr functions; a null pointer counts as an empty text.
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n);  // n counts the terminator; whole characters
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
#define lstrlenA lstrlen
#define lstrcpyA lstrcpy
#define lstrcpynA lstrcpyn
#define lstrcmpA lstrcmp
#define lstrcmpiA lstrcmpi

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is
// 0 or the result does not fit in an int.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// UTF-8 <-> wide text with the counts of the other platform: cchWideChar /
// cbMultiByte -1 means "up to and with the NUL"; an output size of 0 asks for
// the size needed.  Every code page is UTF-8 here.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// The one way to cut a text to a length: every maximum length, copy into a
// buffer of fixed size and cut of a line goes through these, so that a cut
// never splits a character as the user sees it: a UTF-8 sequence (a broken
// one counts byte by byte), a letter and its combining marks, an emoji
// sequence joined by zero-width joiners or with its skin tone, a flag's two
// regional indicators, a Hangul syllable of jamo, a line break's "\r\n".
namespace quilex {
// How many bytes of a UTF-8 text n bytes long fit in max bytes without
// splitting a character.  A character of more than 512 bytes (a letter with
// hundreds of marks) is cut between its code points.
size_t WholeCharsIn(const char* text, size_t n, size_t max);
// The bytes of the character that starts at byte at of a UTF-8 text n bytes
// long (0 at its end), for walking a text character by character.  A
// character of more than 512 bytes ends between its code points.
size_t WholeCharLength(const char* text, size_t n, size_t at);
// Whether a hit of a search may begin or end at byte at of a UTF-8 text n
// bytes long: between two characters, or before a combining mark (a letter
// found alone keeps the marks after it, marks found alone the letter before
// them); never inside a code point, an emoji sequence, a flag or a
// syllable of jamo.  Flags pair their regional indicators from the first of
// a run on, however long the run.
bool IsMatchEdge(const char* text, size_t n, size_t at);
// IsMatchEdge at many places of one text (the hits of a search, in any
// order): a run of flags is paired once for every place in it, so a search
// costs what the text's length does.
class MatchEdges {
 public:
  MatchEdges(const char* text, size_t n) : text_(text), n_(n) {}
  bool operator()(size_t at);

 private:
  const char* text_;
  size_t n_;
  size_t flagsFrom_ = 0, flagsTo_ = 0;  // the run of regional indicators met last
};
// How many places between code points the two above have tested on this
// thread (for tests that bound the cost of an edit).
unsigned long long CharacterBoundariesTested();
// The text cut to at most max bytes (max below 0 counts as 0).
CString WholeCharsLeft(const CString& text, int max);
std::string WholeCharsLeft(std::string_view text, size_t max);
// Copies the text into a buffer of `size` bytes with its terminating NUL,
// cut in whole characters; answers the bytes copied (nothing is written
// when size is 0).
size_t CopyWholeChars(char* buffer, size_t size, std::string_view text);
// A text a message quotes (a damaged line, a value a file holds, which may
// be megabytes long): its first `chars` characters, cut in whole characters
// and marked with "..." where more follows; a shorter text as it is.
std::string ShownStart(std::string_view text, size_t chars = 300);

// What a paste puts into a text field: the line break that ends a copied
// line ("\r\n", "\n", "\r", or the line and paragraph separators U+2028 and
// U+2029 and NEXT LINE U+0085) is no part of what the user means to paste,
// and a field of one line takes the text up to its first line break.  A
// value the program puts into a field keeps its lines: only the user's
// paste goes through this.
std::string_view PastedText(std::string_view text, bool oneLine);

// Gathers the bytes of a UTF-8 character that arrive one at a time (as
// WM_CHAR brings them): 1 with the character in `ch` once it is whole (an
// ASCII byte at once), 0 while more bytes are to come, -1 for a byte that
// starts no character (dropped).
int CollectUtf8Byte(std::string& pending, unsigned char b, std::string& ch);

// ASCII classes and case of a byte (or character code), whatever the
// locale, for texts that are ASCII by definition: names, keywords, numbers,
// file tokens.  Any other value is no letter, digit or blank and keeps its
// case.  (The C library's isalpha, tolower ... follow the process's
// LC_CTYPE: in Turkish tolower('I') is not 'i'.)
constexpr bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiXDigit(int c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool IsAsciiUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(int c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
constexpr bool IsAsciiAlnum(int c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr int AsciiLower(int c) { return IsAsciiUpper(c) ? c + 32 : c; }
constexpr int AsciiUpper(int c) { return IsAsciiLower(c) ? c - 32 : c; }

// A blank at text[i] that a date or a number may hold between its parts
// (ASCII white space, the no-break and narrow no-break spaces and the
// typographic ones the C library's locales write): its length in bytes, 0
// for another character.
size_t BlankAt(std::string_view text, size_t i);
}  // namespace quilex

// wsprintf: printf forms as CString::Format, into a buffer of at most 1024 bytes.
template <class... Args>
int wsprintf(LPSTR buffer, LPCSTR format, const Args&... args) {
  CString s;
  s.Format(format, args...);
  int n = s.GetLength() < 1023 ? s.GetLength() : 1023;
  memcpy(buffer, (LPCSTR)s, (size_t)n);
  buffer[n] = 0;
  return n;
}
#define wsprintfA wsprintf
