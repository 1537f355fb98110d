// The user's locale: separators, currency, day and month names, date and time
// pictures, number formatting, linguistic string comparison and case mapping.
//
// The locale is read once from the process's environment (LC_ALL, LC_TIME,
// LANG; case rules from LC_CTYPE and collation from LC_COLLATE when they are
// set) with newlocale, never with setlocale; the
// numbers of files and fixed formats never follow the process's locale (they
// are written and read in C notation, cnumber.h).  The "C" and "POSIX" locales (and a locale that is
// not installed) read as English (United States).  Tests replace the locale
// with a fixed table (`quilex::LocaleScope`) so that nothing depends on the
// machine.
#pragma once

#include <platform/types.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

typedef DWORD LCTYPE;
typedef WORD LANGID;

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT ((LCID)0x0400)
#define LOCALE_SYSTEM_DEFAULT ((LCID)0x0800)
#define LANG_USER_DEFAULT ((LCID)0x0400)
#endif
#define LOCALE_INVARIANT ((LCID)0x007F)
#define LANG_SYSTEM_DEFAULT ((LANGID)0x0800)
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_GERMAN 0x07
#define LANG_KOREAN 0x12
#define LANG_JAPANESE 0x11
#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define SORT_DEFAULT 0x0

// GetLocaleInfo flags and items
#ifndef LOCALE_NOUSEROVERRIDE
#define LOCALE_NOUSEROVERRIDE 0x80000000
#endif
#define LOCALE_USE_CP_ACP 0x40000000
#define LOCALE_RETURN_NUMBER 0x20000000
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SABBREVLANGNAME 0x0003
#define LOCALE_SNATIVELANGNAME 0x0004
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SCOUNTRY 0x0006
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTCOUNTRY 0x000A
#define LOCALE_IDEFAULTCODEPAGE 0x000B
#define LOCALE_SLIST 0x000C
#define LOCALE_IMEASURE 0x000D
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_SNATIVEDIGITS 0x0013
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SINTLSYMBOL 0x0015
#define LOCALE_SMONDECIMALSEP 0x0016
#define LOCALE_SMONTHOUSANDSEP 0x0017
#define LOCALE_SMONGROUPING 0x0018
#define LOCALE_ICURRDIGITS 0x0019
#define LOCALE_IINTLCURRDIGITS 0x001A
#define LOCALE_ICURRENCY 0x001B
#define LOCALE_INEGCURR 0x001C
#define LOCALE_SDATE 0x001D
#define LOCALE_STIME 0x001E
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_IDATE 0x0021
#define LOCALE_ILDATE 0x0022
#define LOCALE_ITIME 0x0023
#define LOCALE_ICENTURY 0x0024
#define LOCALE_ITLZERO 0x0025
#define LOCALE_IDAYLZERO 0x0026
#define LOCALE_IMONLZERO 0x0027
#define LOCALE_S1159 0x0028
#define LOCALE_S2359 0x0029
#define LOCALE_SDAYNAME1 0x002A  // Monday .. LOCALE_SDAYNAME7 (0x30) Sunday
#define LOCALE_SDAYNAME2 0x002B
#define LOCALE_SDAYNAME3 0x002C
#define LOCALE_SDAYNAME4 0x002D
#define LOCALE_SDAYNAME5 0x002E
#define LOCALE_SDAYNAME6 0x002F
#define LOCALE_SDAYNAME7 0x0030
#define LOCALE_SABBREVDAYNAME1 0x0031
#define LOCALE_SABBREVDAYNAME2 0x0032
#define LOCALE_SABBREVDAYNAME3 0x0033
#define LOCALE_SABBREVDAYNAME4 0x0034
#define LOCALE_SABBREVDAYNAME5 0x0035
#define LOCALE_SABBREVDAYNAME6 0x0036
#define LOCALE_SABBREVDAYNAME7 0x0037
#define LOCALE_SMONTHNAME1 0x0038  // January .. LOCALE_SMONTHNAME12 (0x43)
#define LOCALE_SMONTHNAME2 0x0039
#define LOCALE_SMONTHNAME3 0x003A
#define LOCALE_SMONTHNAME4 0x003B
#define LOCALE_SMONTHNAME5 0x003C
#define LOCALE_SMONTHNAME6 0x003D
#define LOCALE_SMONTHNAME7 0x003E
#define LOCALE_SMONTHNAME8 0x003F
#define LOCALE_SMONTHNAME9 0x0040
#define LOCALE_SMONTHNAME10 0x0041
#define LOCALE_SMONTHNAME11 0x0042
#define LOCALE_SMONTHNAME12 0x0043
#define LOCALE_SABBREVMONTHNAME1 0x0044  // .. LOCALE_SABBREVMONTHNAME12 (0x4F)
#define LOCALE_SABBREVMONTHNAME2 0x0045
#define LOCALE_SABBREVMONTHNAME3 0x0046
#define LOCALE_SABBREVMONTHNAME4 0x0047
#define LOCALE_SABBREVMONTHNAME5 0x0048
#define LOCALE_SABBREVMONTHNAME6 0x0049
#define LOCALE_SABBREVMONTHNAME7 0x004A
#define LOCALE_SABBREVMONTHNAME8 0x004B
#define LOCALE_SABBREVMONTHNAME9 0x004C
#define LOCALE_SABBREVMONTHNAME10 0x004D
#define LOCALE_SABBREVMONTHNAME11 0x004E
#define LOCALE_SABBREVMONTHNAME12 0x004F
#define LOCALE_SPOSITIVESIGN 0x0050
#define LOCALE_SNEGATIVESIGN 0x0051
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_INEGNUMBER 0x1010
#define LOCALE_STIMEFORMAT 0x1003
#define LOCALE_ITIMEMARKPOSN 0x1005
#define LOCALE_SYEARMONTH 0x1006
#define LOCALE_IFIRSTDAYOFWEEK 0x100C

// CompareString
#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define SORT_STRINGSORT 0x00001000
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// GetDateFormat / GetTimeFormat
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

struct NUMBERFMTA {
  UINT NumDigits;
  UINT LeadingZero;
  UINT Grouping;  // 3 for "3;0", 32 for "3;2;0", 0 for none
  LPSTR lpDecimalSep;
  LPSTR lpThousandSep;
  UINT NegativeOrder;  // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};
typedef NUMBERFMTA NUMBERFMT;

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetThreadLocale();
BOOL SetThreadLocale(LCID Locale);

// The item's text with its terminating zero; cchData 0 asks for the size.
// Returns the characters copied (with the zero), 0 with ERROR_INSUFFICIENT_BUFFER
// when it does not fit, 0 with ERROR_INVALID_FLAGS / ERROR_INVALID_PARAMETER
// for an unknown item or locale.
int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
inline int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  return GetLocaleInfo(Locale, LCType, lpLCData, cchData);
}
// Formats a number given as text ("-1234.5") in the locale's or the given form.
int GetNumberFormat(LCID Locale, DWORD dwFlags, LPCSTR lpValue, const NUMBERFMT* lpFormat, LPSTR lpNumberStr,
                    int cchNumber);
// Pictures: d dd ddd dddd M MM MMM MMMM y yy yyyy gg; h hh H HH m mm s ss t tt;
// text in single quotes is copied ('' is one quote).
int GetDateFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr, int cchDate);
int GetTimeFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr, int cchTime);
// CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN, 0 on bad arguments.
// Lengths of -1 mean "up to the zero".
int CompareString(LCID Locale, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2, int cchCount2);
inline int CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCSTR a, int na, LPCSTR b, int nb) {
  return CompareString(Locale, dwCmpFlags, a, na, b, nb);
}

// In place (a pointer below 0x10000 is one character, returned mapped).
LPSTR CharLower(LPSTR lpsz);
LPSTR CharUpper(LPSTR lpsz);
DWORD CharLowerBuff(LPSTR lpsz, DWORD cchLength);
DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength);
inline LPSTR CharLowerA(LPSTR lpsz) { return CharLower(lpsz); }
inline LPSTR CharUpperA(LPSTR lpsz) { return CharUpper(lpsz); }

namespace quilex {

// An era of a language's calendar as the C library's locale data give it
// ("+:2:1990/01/01:2019/04/30:平成:%EC%Ey年"): its years count from
// `offset` in the year of its start, forward, or backward where it reaches
// into the past (its end before its start: "民前", "紀元前"); `format` is
// how a year of it is written ("%EC%Ey年", "%EC元年").  Years are the
// astronomical count: the C library's "-543" (543 BC) is -542.
struct LocaleEra {
  int offset = 1;
  int start[3] = {0, 1, 1};  // year, month, day
  int end[3] = {0, 1, 1};    // an open end lies beyond any date ("+*", "-*")
  int direction = 1;         // 1: the years count forward from the start, -1 backward
  std::string name, format;
  // The era holds the date (its start and end included).
  bool Holds(int y, int mo, int d) const;
  // The year of the calendar of a year of the era.
  int YearOf(int eraYear) const { return start[0] + direction * (eraYear - offset); }
};
// Reads an era entry of the C library's form; false for a malformed one.
bool ReadLocaleEra(const std::string& entry, LocaleEra& out);

// A locale: every item as GetLocaleInfo gives it (numbers as decimal text),
// plus the C library's date and time forms ("%x", "%X", "%c" of strftime).
struct LocaleTable {
  LCID lcid = 0x0409;
  std::map<LCTYPE, std::string> items;
  // The C library's locale whose collation applies ("de_DE.UTF-8"); empty,
  // or one not installed: Unicode's order.
  std::string collation;
  // The one whose character rules (case, letters) apply; empty: the
  // collation's.  Not installed: Unicode's rules (with the Turkic pairs of
  // i for a Turkish or Azerbaijani name).
  std::string characters;
  std::string strftimeDate = "%m/%d/%y", strftimeTime = "%H:%M:%S", strftimeDateTime = "%m/%d/%y %H:%M:%S";
  // The 12-hour time ("%r") and the era's forms of the date, the time and
  // both ("%Ex", "%EX", "%Ec"; empty: the plain forms).
  std::string strftimeTimeAmPm = "%I:%M:%S %p", strftimeEraDate, strftimeEraTime, strftimeEraDateTime;
  // The eras of the language's calendar, in the order the C library tries them.
  std::vector<LocaleEra> eras;
  // The language's own digits: the texts of 0, 1, 2 ... ("%Od"; empty: none).
  std::vector<std::string> altDigits;
  // The month names standing alone (the nominative of languages that
  // write a month in a date in the genitive), full and abbreviated ("%OB",
  // "%Ob"); empty: the month names.
  std::vector<std::string> altMonthNames, altAbbrevMonthNames;
  const std::string& Get(LCTYPE type) const;
};

// English (United States), the default of the "C" locale.
const LocaleTable& EnglishUSLocale();
// German (Germany): comma decimal, "." thousands, "dd.MM.yyyy", 24-hour
// times, a currency symbol after the amount ("1.234,50 €", negative
// "-1.234,50 €"), metric measures.
const LocaleTable& GermanTestLocale();
// Turkish (Turkey): the German table's numbers and dates with Turkish names,
// "ÖÖ"/"ÖS", and the Turkish character rules and collation ("tr_TR.UTF-8";
// its case pairs i/İ and ı/I hold whether or not the machine has it).
const LocaleTable& TurkishTestLocale();
// The process's locale as read from the environment (once).
const LocaleTable& ProcessLocale();
// The table the environment names now: the locale of LC_ALL, else LC_TIME,
// else LANG, with the collation of LC_COLLATE and the character rules of
// LC_CTYPE (each LC_ALL, else its own variable, else LANG).
LocaleTable LocaleTableFromEnvironment();
// The locale the layer answers with now (held by the caller while it reads).
std::shared_ptr<const LocaleTable> CurrentLocale();
// Replaces the locale (a copy is kept); nullptr returns to the process's locale.
void SetCurrentLocale(const LocaleTable* table);
// Builds a table from a named locale of the C library ("de_DE.UTF-8"); false
// when that locale is not installed.  "C" and "POSIX" give English (US).
bool LocaleTableFromName(const char* name, LocaleTable& out);

// Switches the locale for a scope (tests).  Scopes nest: the end of one
// gives back the locale that was current when it began.
class LocaleScope {
 public:
  explicit LocaleScope(const LocaleTable& table);
  ~LocaleScope();
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  std::shared_ptr<const LocaleTable> m_previous;  // null: the process's
};

// ---- case of the user's texts ----
// Texts a user types or reads (cell values, list and combo items, choice
// lists, month names, what find searches for) map and compare their case
// by the current locale's character rules: every alphabet, and in Turkish
// and Azerbaijani "i"/"İ" and "ı"/"I" are the pairs.  Names and keywords
// that are ASCII by definition (range names, resource and class names, file
// tokens) fold ASCII only, whatever the locale: CString::CompareNoCase,
// _stricmp, _strnicmp, quilex::AsciiLower (mbstring.h).

// A UTF-8 text in upper or lower case.  A mapped character may take another
// number of bytes ("i" is "İ" in Turkish), so positions in the result are
// not those of the text.
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
inline std::string UpperText(const char* text) { return UpperText(std::string_view(text ? text : "")); }
// In place (n bytes): a character whose other case takes another number of
// bytes keeps its own.
void MapTextCase(char* text, size_t n, bool upper);
// The text in the form that texts differing only in case share (for keys
// and comparisons; not for showing).
std::string FoldText(std::string_view text);
// Texts equal but for case.
bool EqualTextNoCase(std::string_view a, std::string_view b);
// Where find occurs in text, ignoring case, at or after byte from (at a
// character's start): its byte position, and in *length how many bytes of
// text it covers (not always find's length); npos when nowhere.  An empty
// find is found nowhere.  Every search and replace of this layer takes only
// hits that part no character (quilex::IsMatchEdge): "e" is found in "e"
// with a combining accent, which keeps its accent when the "e" is replaced,
// but no regional indicator inside a flag and no emoji of a joined sequence
// is found alone.
size_t FindTextNoCase(std::string_view text, std::string_view find, size_t from = 0, size_t* length = nullptr);
// FindTextNoCase, or by bytes when matchCase.
size_t FindInText(std::string_view text, std::string_view find, size_t from, bool matchCase, size_t* length = nullptr);
// Every hit FindInText finds from byte from on, one after another (each
// from the end of the one before): where, and how many bytes of text it
// covers.  The text is searched once, however many hits.
std::vector<std::pair<size_t, size_t>> FindAllInText(std::string_view text, std::string_view find, size_t from,
                                                     bool matchCase);
// How many bytes of text the searches of this thread have gone through
// (for tests that bound the cost of a search).
unsigned long long TextSearched();
// How many bytes at text's start match start ignoring case; npos when text
// does not start with it.
size_t MatchTextNoCase(std::string_view text, std::string_view start);
// The text with every occurrence of find at or after byte from replaced by
// repl, left to right and not overlapping: by bytes when matchCase, else
// ignoring case as FindTextNoCase does (the text folded once, so the cost
// follows the text's length, however many hits).  *count tells how many; an
// empty find replaces nothing.
std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view repl, size_t from,
                           bool matchCase, int* count = nullptr);
// A text folded once, to compare many texts with it ignoring case (as
// EqualTextNoCase and MatchTextNoCase; the current locale's rules as they
// are when it is made).
class NoCaseText {
 public:
  explicit NoCaseText(std::string_view text);
  // other equals the text but for case
  bool Equals(std::string_view other) const;
  // how many bytes at other's start match the text, npos when other does
  // not start with it
  size_t StartOf(std::string_view other) const;

 private:
  std::u32string folded_;
  void* characters_;  // the C library's locale of the rules
  bool turkic_;
};
// A text folded once, for many searches in it: its characters in FoldText's
// form (with fold false, as they stand), and where each starts in the text
// (the text's length after the last).  A match of codes [i, j) covers bytes
// [starts[i], starts[j]): whole characters, as a byte that starts none is a
// code of its own that no character's code equals.
struct FoldedText {
  std::u32string codes;
  std::vector<size_t> starts;
};
FoldedText FoldTextWithPositions(std::string_view text, bool fold = true);
// A code point is a letter of any alphabet, by the current locale's
// character rules.
bool IsLetter(unsigned int codePoint);
// A code point is a combining mark (an accent, a vowel sign, a tone mark,
// an enclosing circle ...): it belongs to the character before it.  The
// same in every locale.
bool IsCombiningMark(uint32_t codePoint);
// UpperText (upper) or LowerText: each character takes its other case whole.
inline std::string CaseMappedText(std::string_view text, bool upper) {
  return upper ? UpperText(text) : LowerText(text);
}
// The current locale's order of two UTF-8 texts (CompareString's flags):
// -1, 0 or 1.  Without the locale's own collation on the machine (and in
// the "C" locale) letters keep their Unicode order with accented letters
// beside their base letters: "Äpfel" and "éclair" before "Zebra".  With
// SORT_STRINGSORT a symbol is a character of its own at the first level,
// before digits and letters, in the locale's own collation too ("1-2"
// before "10" before "9").
// A comparison costs what tells the texts apart: what both begin with is
// passed over, and the weighing stops at the first difference that decides.
int CollateText(const char* a, size_t na, const char* b, size_t nb, DWORD flags);
inline int CollateText(std::string_view a, std::string_view b, DWORD flags) {
  return CollateText(a.data(), a.size(), b.data(), b.size(), flags);
}
// The same order weighed over the whole of both texts at every level, at a
// cost that grows with their lengths: what CollateText is checked against.
int CollateWholeTexts(const char* a, size_t na, const char* b, size_t nb, DWORD flags);

// A date or time picture ("dd.MM.yyyy", "h:mm:ss tt") applied to fields in
// the current locale's names.
std::string FormatDatePicture(const char* picture, const SYSTEMTIME& st);

// The marker of a 12-hour time of the given hour (0-23): the locale's
// (LOCALE_S1159 before noon, LOCALE_S2359 after), or the C locale's "AM" and
// "PM" where the language has none (German, French, Russian) or marks that
// tell nothing (blanks, or both alike), so that a 12-hour time never shows
// morning and evening alike.
const std::string& TimeMarker(const LocaleTable& table, int hour);

}  // namespace quilex
