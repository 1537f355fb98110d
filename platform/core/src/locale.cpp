/*
 * Answers Windows-style locale, number, date, time and case calls from tables of text items. A
 * table is either built in or read from a C library locale, whose strftime forms become date and
 * time pictures; DerivePictureItems must run after that, since it reads those pictures. TableOf
 * turns a locale id into a table, trying the current one first, and CopyOut applies one set of
 * buffer rules to the results. The current table is shared by all threads under g_mutex and handed
 * out as a shared pointer, while a thread's chosen locale id is its own. Calls that go through
 * TableOf return 0 and set the last error when they fail.
 */
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include "strftime_field.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// Declared by hand here, so both signatures must stay the same as the definitions in
// lasterror.cpp.
DWORD GetLastError();
void SetLastError(DWORD code);

namespace {

constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorInvalidFlags = 1004;

// Get returns a reference, so the answer for a missing item has to be an object that outlives the
// call.
const std::string kEmpty;

void SetNames(quilex::LocaleTable& t, const char* const days[7], const char* const abDays[7],
              const char* const months[12], const char* const abMonths[12]) {
  // the tables start with Sunday (as tm_wday); the items with Monday
  for (int i = 0; i < 7; ++i) {
    // Shifts Sunday from the front to the back: index 0 goes to place 6 and Monday, index 1, to
    // place 0. This relies on the seven item numbers following one another.
    t.items[LOCALE_SDAYNAME1 + (i + 6) % 7] = days[i];
    t.items[LOCALE_SABBREVDAYNAME1 + (i + 6) % 7] = abDays[i];
  }
  for (int i = 0; i < 12; ++i) {
    t.items[LOCALE_SMONTHNAME1 + i] = months[i];
    t.items[LOCALE_SABBREVMONTHNAME1 + i] = abMonths[i];
  }
}

// The items that follow from the date and time pictures.
void DerivePictureItems(quilex::LocaleTable& t) {
  // Call this after the short date, long date and time pictures are final. A table that changes a
  // picture later would keep the old order, separators and zero flags.
  const std::string& sd = t.items[LOCALE_SSHORTDATE];
  const std::string& tf = t.items[LOCALE_STIMEFORMAT];
  // the first of day, month and year, past quoted text and day names
  // ("ddd, yyyy.'eko' MMM'ren' dd'a'" is year first)
  auto firstOf = [](const std::string& p) {
    for (size_t i = 0; i < p.size();) {
      if (p[i] == '\'') {
        const size_t end = p.find('\'', i + 1);
        i = end == std::string::npos ? p.size() : end + 1;
        continue;
      }
      // The length of the run matters: "d" and "dd" are the day of the month, while "ddd" and
      // "dddd" are weekday names and say nothing about the order.
      size_t n = 1;
      while (i + n < p.size() && p[i + n] == p[i]) ++n;
      if ((p[i] == 'd' && n <= 2) || p[i] == 'M' || p[i] == 'y') return p[i];
      i += n;
    }
    return 'M';
  };
  char first = firstOf(sd);
  // "M/d/yyyy" starts with the month and gives "0", "dd.MM.yyyy" gives "1", and a picture that
  // starts with the year gives "2".
  t.items[LOCALE_IDATE] = first == 'M' ? "0" : first == 'd' ? "1" : "2";
  const std::string& ld = t.items[LOCALE_SLONGDATE];
  // A table without a long date takes the order of its short date.
  char lfirst = firstOf(ld.empty() ? sd : ld);
  t.items[LOCALE_ILDATE] = lfirst == 'M' ? "0" : lfirst == 'd' ? "1" : "2";
  // The first character that is no picture letter or quote is the separator, so "dd.MM.yyyy" gives
  // ".". If there is none, "/" is used.
  size_t sep = sd.find_first_not_of("dMyg'");
  t.items[LOCALE_SDATE] = sep == std::string::npos ? "/" : std::string(1, sd[sep]);
  // The blank is skipped as well, so that a time marker in front of the hour does not make a blank
  // the separator.
  size_t tsep = tf.find_first_not_of("hHmst' ");
  t.items[LOCALE_STIME] = tsep == std::string::npos ? ":" : std::string(1, tf[tsep]);
  // A capital H anywhere in the picture means a 24-hour clock.
  t.items[LOCALE_ITIME] = tf.find('H') != std::string::npos ? "1" : "0";
  t.items[LOCALE_ITLZERO] = (tf.find("hh") != std::string::npos || tf.find("HH") != std::string::npos) ? "1" : "0";
  t.items[LOCALE_ICENTURY] = sd.find("yyyy") != std::string::npos ? "1" : "0";
  t.items[LOCALE_IDAYLZERO] = sd.find("dd") != std::string::npos ? "1" : "0";
  t.items[LOCALE_IMONLZERO] = sd.find("MM") != std::string::npos ? "1" : "0";
  // "1" says that the marker stands before the time, which holds only when the picture begins with
  // it.
  t.items[LOCALE_ITIMEMARKPOSN] = tf.find('t') == 0 ? "1" : "0";
}

// The base of the other tables: both the built-in ones and those read from the C library start as
// a copy of this one, so an item they do not set keeps its value from here.
quilex::LocaleTable MakeEnglishUS() {
  quilex::LocaleTable t;
  t.lcid = 0x0409;
  static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const abDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  static const char* const abMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SetNames(t, days, abDays, months, abMonths);
  t.items[LOCALE_ILANGUAGE] = "0409";
  t.items[LOCALE_SLANGUAGE] = "English (United States)";
  t.items[LOCALE_SABBREVLANGNAME] = "ENU";
  t.items[LOCALE_SNATIVELANGNAME] = "English";
  t.items[LOCALE_ICOUNTRY] = "1";
  t.items[LOCALE_SCOUNTRY] = "United States";
  t.items[LOCALE_IDEFAULTLANGUAGE] = "0409";
  t.items[LOCALE_IDEFAULTCOUNTRY] = "1";
  t.items[LOCALE_IDEFAULTCODEPAGE] = "437";
  t.items[LOCALE_IDEFAULTANSICODEPAGE] = "1252";
  t.items[LOCALE_SISO639LANGNAME] = "en";
  t.items[LOCALE_SISO3166CTRYNAME] = "US";
  t.items[LOCALE_SLIST] = ",";
  t.items[LOCALE_IMEASURE] = "1";
  t.items[LOCALE_SDECIMAL] = ".";
  t.items[LOCALE_STHOUSAND] = ",";
  // Groups of three, with the final 0 meaning that the last size repeats.
  t.items[LOCALE_SGROUPING] = "3;0";
  t.items[LOCALE_IDIGITS] = "2";
  t.items[LOCALE_ILZERO] = "1";
  t.items[LOCALE_INEGNUMBER] = "1";
  t.items[LOCALE_SNATIVEDIGITS] = "0123456789";
  t.items[LOCALE_SCURRENCY] = "$";
  t.items[LOCALE_SINTLSYMBOL] = "USD";
  t.items[LOCALE_SMONDECIMALSEP] = ".";
  t.items[LOCALE_SMONTHOUSANDSEP] = ",";
  t.items[LOCALE_SMONGROUPING] = "3;0";
  t.items[LOCALE_ICURRDIGITS] = "2";
  t.items[LOCALE_IINTLCURRDIGITS] = "2";
  t.items[LOCALE_ICURRENCY] = "0";
  t.items[LOCALE_INEGCURR] = "0";
  t.items[LOCALE_SSHORTDATE] = "M/d/yyyy";
  t.items[LOCALE_SLONGDATE] = "dddd, MMMM d, yyyy";
  t.items[LOCALE_SYEARMONTH] = "MMMM, yyyy";
  t.items[LOCALE_STIMEFORMAT] = "h:mm:ss tt";
  t.items[LOCALE_S1159] = "AM";
  t.items[LOCALE_S2359] = "PM";
  // Days count from Monday as 0, in the same order as the day name items, so 6 is Sunday.
  t.items[LOCALE_IFIRSTDAYOFWEEK] = "6";
  t.items[LOCALE_SPOSITIVESIGN] = "";
  t.items[LOCALE_SNEGATIVESIGN] = "-";
  DerivePictureItems(t);
  return t;
}

// Copies the English table and replaces what differs. Grouping, digit counts and the order of
// negative numbers are not set again and stay as they were copied.
quilex::LocaleTable MakeGerman() {
  quilex::LocaleTable t = MakeEnglishUS();
  t.lcid = 0x0407;
  t.collation = "de_DE.UTF-8";
  static const char* const days[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  static const char* const abDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  static const char* const months[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                       "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
  static const char* const abMonths[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                         "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  SetNames(t, days, abDays, months, abMonths);
  t.items[LOCALE_ILANGUAGE] = "0407";
  t.items[LOCALE_SLANGUAGE] = "German (Germany)";
  t.items[LOCALE_SABBREVLANGNAME] = "DEU";
  t.items[LOCALE_SNATIVELANGNAME] = "Deutsch";
  t.items[LOCALE_ICOUNTRY] = "49";
  t.items[LOCALE_SCOUNTRY] = "Germany";
  t.items[LOCALE_IDEFAULTLANGUAGE] = "0407";
  t.items[LOCALE_IDEFAULTCOUNTRY] = "49";
  t.items[LOCALE_IDEFAULTCODEPAGE] = "850";
  t.items[LOCALE_SISO639LANGNAME] = "de";
  t.items[LOCALE_SISO3166CTRYNAME] = "DE";
  t.items[LOCALE_SLIST] = ";";
  t.items[LOCALE_IMEASURE] = "0";
  t.items[LOCALE_SDECIMAL] = ",";
  t.items[LOCALE_STHOUSAND] = ".";
  t.items[LOCALE_SCURRENCY] = "\xE2\x82\xAC";
  t.items[LOCALE_SINTLSYMBOL] = "EUR";
  t.items[LOCALE_SMONDECIMALSEP] = ",";
  t.items[LOCALE_SMONTHOUSANDSEP] = ".";
  t.items[LOCALE_ICURRENCY] = "3";
  t.items[LOCALE_INEGCURR] = "8";
  t.items[LOCALE_SSHORTDATE] = "dd.MM.yyyy";
  t.items[LOCALE_SLONGDATE] = "dddd, d. MMMM yyyy";
  t.items[LOCALE_SYEARMONTH] = "MMMM yyyy";
  t.items[LOCALE_STIMEFORMAT] = "HH:mm:ss";
  t.items[LOCALE_S1159] = "";
  t.items[LOCALE_S2359] = "";
  t.items[LOCALE_IFIRSTDAYOFWEEK] = "0";
  t.strftimeDate = "%d.%m.%Y";
  t.strftimeTime = "%H:%M:%S";
  t.strftimeDateTime = "%d.%m.%Y %H:%M:%S";
  // Must be repeated after the copy: the derived items still describe "M/d/yyyy" and "h:mm:ss tt".
  // Now the date order becomes "1", the separator "." and the clock 24-hour.
  DerivePictureItems(t);
  return t;
}

// Starts from the German table and so inherits its pictures, its strftime forms and its decimal
// comma; only names, codes, currency and time markers are replaced.
quilex::LocaleTable MakeTurkish() {
  quilex::LocaleTable t = MakeGerman();
  t.lcid = 0x041F;
  t.collation = "tr_TR.UTF-8";
  static const char* const days[] = {"Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi"};
  static const char* const abDays[] = {"Paz", "Pzt", "Sal", "Çar", "Per", "Cum", "Cmt"};
  static const char* const months[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                       "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
  static const char* const abMonths[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                         "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
  SetNames(t, days, abDays, months, abMonths);
  t.items[LOCALE_ILANGUAGE] = t.items[LOCALE_IDEFAULTLANGUAGE] = "041F";
  t.items[LOCALE_SLANGUAGE] = "Turkish (Turkey)";
  t.items[LOCALE_SABBREVLANGNAME] = "TRK";
  t.items[LOCALE_SNATIVELANGNAME] = "Türkçe";
  t.items[LOCALE_ICOUNTRY] = t.items[LOCALE_IDEFAULTCOUNTRY] = "90";
  t.items[LOCALE_SCOUNTRY] = "Turkey";
  t.items[LOCALE_SISO639LANGNAME] = "tr";
  t.items[LOCALE_SISO3166CTRYNAME] = "TR";
  t.items[LOCALE_SCURRENCY] = "₺";
  t.items[LOCALE_SINTLSYMBOL] = "TRY";
  t.items[LOCALE_S1159] = "ÖÖ";
  t.items[LOCALE_S2359] = "ÖS";
  DerivePictureItems(t);
  return t;
}

// ---- reading a locale of the C library --------------------------------------------------

// strftime form -> picture ("%d.%m.%Y" -> "dd.MM.yyyy")
std::string PictureOfStrftime(const char* f) {
  // Literal letters must be quoted, or the picture would read them as fields: "%d de %B" becomes
  // "dd 'de' MMMM". lit opens and closes the quotes as letters come and go, and pic closes an open
  // quote before it adds a field.
  std::string out;
  bool inQuote = false;
  auto lit = [&](char c) {
    // An apostrophe is treated like a letter, so that it ends up inside the quotes, where it is
    // written twice.
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    if (letter && !inQuote) {
      out += '\'';
      inQuote = true;
    } else if (!letter && inQuote) {
      out += '\'';
      inQuote = false;
    }
    if (c == '\'') out += '\'';
    out += c;
  };
  auto pic = [&](const char* p) {
    if (inQuote) {
      out += '\'';
      inQuote = false;
    }
    out += p;
  };
  for (const char* p = f; *p; ++p) {
    if (*p != '%') {
      lit(*p);
      continue;
    }
    // the E and O modifiers change no field's picture
    const quilex::StrftimeField field = quilex::ReadStrftimeField(p);
    // The loop adds one more step itself, so p stops on the last character of the field.
    p += field.length - 1;
    // the field writes leading zeros: its own way, or as its flag asks
    auto zeros = [&](bool own) { return field.pad ? field.pad == '0' : own && !field.alt; };
    switch (field.conversion) {
      case 'C': {  // the century followed by the year in it is the whole year ("%OC%Oy")
        // Looks ahead for the year that completes the century. p then moves over the second field
        // as well, so that the year is not written twice. A century alone has no picture and is
        // left out.
        if (p[1] == '%') {
          const quilex::StrftimeField year = quilex::ReadStrftimeField(p + 1);
          if (year.conversion == 'y') {
            pic("yyyy");
            p += year.length;
          }
        }
        break;
      }
      // a number without its zeros ("%-d") is the picture of one letter
      case 'd':
      case 'e': pic(zeros(field.conversion == 'd') ? "dd" : "d"); break;
      case 'm': pic(zeros(true) ? "MM" : "M"); break;
      case 'y': pic(zeros(true) ? "yy" : "y"); break;
      case 'Y': pic("yyyy"); break;
      case 'H':
      case 'k': pic(zeros(field.conversion == 'H') ? "HH" : "H"); break;
      case 'I':
      case 'l': pic(zeros(field.conversion == 'I') ? "hh" : "h"); break;
      case 'M': pic(zeros(true) ? "mm" : "m"); break;
      case 'S': pic(zeros(true) ? "ss" : "s"); break;
      case 'p':
      case 'P': pic("tt"); break;
      case 'a': pic("ddd"); break;
      case 'A': pic("dddd"); break;
      case 'b':
      case 'h': pic("MMM"); break;
      case 'B': pic("MMMM"); break;
      case 'D': pic("MM/dd/yy"); break;
      case 'F': pic("yyyy-MM-dd"); break;
      case 'T': pic("HH:mm:ss"); break;
      case 'R': pic("HH:mm"); break;
      case 'r': pic("hh:mm:ss tt"); break;
      case 'n':
      case 't': lit(' '); break;
      case '%': lit('%'); break;
      case 0: break;
      default: break;  // time zones and the like have no picture
    }
  }
  if (inQuote) out += '\'';
  // a form that starts or ends with a field without a picture ("%Z %I:%M:%S %p") keeps no blank there
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

// Turns the C library's bytes of group sizes into the text form: sizes 3 and 2 become "3;2;0". A
// size 3 followed by CHAR_MAX becomes "3", one group and no more. With no sizes at all the result
// is "0".
std::string GroupingOf(const char* g) {
  // The C library repeats its last group; "3;0" says the same.  A size of
  // CHAR_MAX or below one (the C library's sources write -1) ends the
  // grouping: no further groups.
  auto ends = [](char c) { return (unsigned char)c == CHAR_MAX || (signed char)c <= 0; };
  std::string out;
  if (!g || ends(*g)) return "0";
  const char* p = g;
  for (; !ends(*p); ++p) {
    if (!out.empty()) out += ';';
    out += std::to_string((int)*p);
  }
  // Only the closing zero byte means that the last size repeats; a stop at CHAR_MAX adds nothing.
  if (!*p) out += ";0";
  return out;
}

// Texts of a character set in UTF-8; bytes that are no character of it
// become U+FFFD.
class Utf8Texts {
 public:
  // Opens a converter unless the character set is UTF-8 already or has no name. If iconv does not
  // know the set, m_cd keeps its value of -1 and texts pass through unchanged.
  explicit Utf8Texts(const char* codeset) {
    std::string cs;  // "UTF-8", "utf8": the name without case, '-' and '_'
    for (const char* p = codeset ? codeset : ""; *p; ++p)
      if (*p != '-' && *p != '_') cs += quilex::AsciiLower((unsigned char)*p);
    if (cs.empty() || cs == "utf8") return;
    m_cd = iconv_open("UTF-8", codeset);
  }
  ~Utf8Texts() {
    if (m_cd != (iconv_t)-1) iconv_close(m_cd);
  }
  // The destructor closes the converter, so a copy would close it a second time.
  Utf8Texts(const Utf8Texts&) = delete;
  Utf8Texts& operator=(const Utf8Texts&) = delete;
  std::string operator()(const char* text) const {
    if (!text) return std::string();
    if (m_cd == (iconv_t)-1) return text;
    std::string out;
    char* in = const_cast<char*>(text);
    size_t inLeft = strlen(text);
    // One converter serves many texts, so any state left by the previous one is cleared first.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char buf[256];
      char* o = buf;
      size_t oLeft = sizeof buf;
      const size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
      out.append(buf, (size_t)(o - buf));
      // E2BIG only says that buf is full: its content was appended above and the loop goes on. Any
      // other error skips one input byte, so inLeft always shrinks and the loop ends, even with a
      // character cut off at the end.
      if (r == (size_t)-1 && errno != E2BIG) {  // no character of the set
        out += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
      }
    }
    return out;
  }

 private:
  // -1 is the value iconv_open returns on failure; here it also stands for "no conversion needed".
  iconv_t m_cd = (iconv_t)-1;
};

struct LcidName {
  LCID lcid;
  const char* name;
};
// Entries of the same language share the primary part of the id, which LocaleTableFromName uses
// for regions that are not listed.
const LcidName kLcids[] = {
    {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x0C09, "en_AU"}, {0x1009, "en_CA"}, {0x0407, "de_DE"}, {0x0C07, "de_AT"},
    {0x0807, "de_CH"}, {0x040C, "fr_FR"}, {0x080C, "fr_BE"}, {0x0C0C, "fr_CA"}, {0x100C, "fr_CH"}, {0x0410, "it_IT"},
    {0x0C0A, "es_ES"}, {0x0413, "nl_NL"}, {0x0813, "nl_BE"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0804, "zh_CN"},
    {0x0404, "zh_TW"}, {0x041D, "sv_SE"}, {0x0416, "pt_BR"}, {0x0816, "pt_PT"}, {0x0419, "ru_RU"}, {0x0415, "pl_PL"},
    {0x0406, "da_DK"}, {0x040B, "fi_FI"}, {0x0414, "nb_NO"}, {0x0405, "cs_CZ"}, {0x040E, "hu_HU"}, {0x041F, "tr_TR"},
};

// The C locale has no language of its own; LocaleTableFromName gives such names the US English
// table. "C.UTF-8" counts too, through the "C." test.
bool IsCLocaleName(const char* n) {
  return !n || !*n || !strcmp(n, "C") || !strcmp(n, "POSIX") || !strncmp(n, "C.", 2);
}

std::mutex g_mutex;
// Read and written only while g_mutex is held. Callers get a shared pointer, so a table that is
// replaced lives on until the last of them is done with it.
std::shared_ptr<const quilex::LocaleTable> g_current;  // null: the process's locale
// 0 means that the thread has chosen nothing and follows the user's locale.
thread_local LCID t_threadLocale = 0;

// Finds the table for an id, or null when none fits. The current table comes first: if it is a
// German one, 0x0407 gives that table and not the built-in one. The second comparison looks at the
// language part alone, so a different sort order in the id still matches.
std::shared_ptr<const quilex::LocaleTable> TableOf(LCID lcid) {
  auto cur = quilex::CurrentLocale();
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0 || lcid == cur->lcid ||
      LANGIDFROMLCID(lcid) == LANGIDFROMLCID(cur->lcid))
    return cur;
  // The built-in tables live as long as the process, so the pointer gets a deleter that does
  // nothing.
  if (lcid == 0x0409 || lcid == LOCALE_INVARIANT)
    return std::shared_ptr<const quilex::LocaleTable>(&quilex::EnglishUSLocale(), [](const quilex::LocaleTable*) {});
  if (lcid == 0x0407)
    return std::shared_ptr<const quilex::LocaleTable>(&quilex::GermanTestLocale(), [](const quilex::LocaleTable*) {});
  return nullptr;
}

// Copies `text` with its zero; the GetLocaleInfo family's size rules.
int CopyOut(const std::string& text, LPSTR out, int cch) {
  // The size includes the closing zero: "AM" needs 3. A cch of 0 asks only for this size and
  // writes nothing; a buffer that is too small is left untouched and gives an error.
  int need = (int)text.size() + 1;
  if (cch < 0 || (cch > 0 && !out)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (cch == 0) return need;
  if (cch < need) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  memcpy(out, text.c_str(), need);
  return need;
}

// Reads an item as a number. Grouping texts are no use here, since atoi stops at the first
// semicolon.
int Num(const quilex::LocaleTable& t, LCTYPE type, int def) {
  const std::string& s = t.Get(type);
  return s.empty() ? def : atoi(s.c_str());
}

}  // namespace

// ---- tables -------------------------------------------------------------------------------

bool quilex::LocaleEra::Holds(int y, int mo, int d) const {
  // Compares year, then month, then day. Equal dates count as before, which makes both ends of the
  // era belong to it.
  auto before = [](const int* a, int y, int mo, int d) {
    return a[0] != y ? a[0] < y : a[1] != mo ? a[1] < mo : a[2] <= d;
  };
  // An era that counts backward has its start later than its end, so the two are exchanged to get
  // an earlier and a later bound.
  const int* first = direction > 0 ? start : end;
  const int* last = direction > 0 ? end : start;
  const int date[3] = {y, mo, d};
  return before(first, y, mo, d) && before(date, last[0], last[1], last[2]);
}

// Splits an entry such as "+:1:2000/01/01:+*:X:%Ey" and checks its parts. out is written only when
// everything was readable, so a false result leaves it as it was.
bool quilex::ReadLocaleEra(const std::string& entry, LocaleEra& out) {
  // direction:offset:start:end:name:format
  std::vector<std::string> parts;
  size_t from = 0;
  // Only the first five colons separate. The rest belongs to the format, which may contain colons
  // itself.
  while (parts.size() < 5) {
    const size_t colon = entry.find(':', from);
    if (colon == std::string::npos) return false;
    parts.push_back(entry.substr(from, colon - from));
    from = colon + 1;
  }
  parts.push_back(entry.substr(from));
  // The sign must be there, but the direction is worked out further down from the two dates.
  if (parts[0] != "+" && parts[0] != "-") return false;
  auto number = [](const std::string& t, long& v) {
    // Nine characters at most keep the value within an int. A minus sign without digits passes the
    // loop and is refused by the last line.
    if (t.empty() || t.size() > 9) return false;
    v = 0;
    for (size_t i = t[0] == '-' ? 1 : 0; i < t.size(); ++i) {
      if (!quilex::IsAsciiDigit((unsigned char)t[i])) return false;
      v = v * 10 + (t[i] - '0');
    }
    if (t[0] == '-') v = -v;
    return t != "-";
  };
  // a date "[-]y/m/d": a year before 1 is one of the years BC ("-543" is 543 BC, the year -542)
  auto date = [&](const std::string& t, int* out3) {
    const size_t a = t.find('/', 1), b = a == std::string::npos ? a : t.find('/', a + 1);
    long y = 0, m = 0, d = 0;
    // Month and day are checked against 12 and 31 only, not against the length of the month.
    if (b == std::string::npos || !number(t.substr(0, a), y) || !number(t.substr(a + 1, b - a - 1), m) ||
        !number(t.substr(b + 1), d) || m < 1 || m > 12 || d < 1 || d > 31)
      return false;
    out3[0] = (int)(y < 0 ? y + 1 : y), out3[1] = (int)m, out3[2] = (int)d;
    return true;
  };
  LocaleEra e;
  long offset;
  if (!number(parts[1], offset) || !date(parts[2], e.start)) return false;
  // An open end becomes the largest or smallest year an int can hold, so Holds needs no special
  // case for it.
  if (parts[3] == "+*" || parts[3] == "-*") {
    const bool future = parts[3][0] == '+';
    e.end[0] = future ? INT_MAX : INT_MIN, e.end[1] = future ? 12 : 1, e.end[2] = future ? 31 : 1;
  } else if (!date(parts[3], e.end)) {
    return false;
  }
  e.offset = (int)offset;
  // an era that reaches into the past counts its years backward
  const bool back = e.end[0] != e.start[0]   ? e.end[0] < e.start[0]
                    : e.end[1] != e.start[1] ? e.end[1] < e.start[1]
                                             : e.end[2] < e.start[2];
  e.direction = back ? -1 : 1;
  e.name = parts[4];
  e.format = parts[5];
  if (e.name.empty()) return false;
  out = std::move(e);
  return true;
}

// Looks up without inserting, which operator[] would do. The reference is good for as long as the
// table lives and the item is not changed.
const std::string& quilex::LocaleTable::Get(LCTYPE type) const {
  auto it = items.find(type);
  return it == items.end() ? kEmpty : it->second;
}

// Built on first use, so code that runs during static initialization can ask for it. C++ makes the
// first call thread-safe.
const quilex::LocaleTable& quilex::EnglishUSLocale() {
  static const LocaleTable t = MakeEnglishUS();
  return t;
}

const quilex::LocaleTable& quilex::GermanTestLocale() {
  static const LocaleTable t = MakeGerman();
  return t;
}

const quilex::LocaleTable& quilex::TurkishTestLocale() {
  static const LocaleTable t = MakeTurkish();
  return t;
}

// Starts from the US table and lays over it what the C library knows. An unknown name returns
// false with out untouched; on success out is replaced in one step at the end.
bool quilex::LocaleTableFromName(const char* name, LocaleTable& out) {
  if (IsCLocaleName(name)) {
    out = EnglishUSLocale();
    return true;
  }
  // the categories the table reads (the character set is LC_CTYPE's)
  locale_t loc = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK | LC_MEASUREMENT_MASK,
                           name, (locale_t)0);
  if (!loc) return false;
  // a locale of another character set (de_DE of ISO-8859-1) gives its texts in UTF-8, as the layer reads them
  Utf8Texts utf8(nl_langinfo_l(CODESET, loc));
  // Converts to UTF-8 and copies at once, so nothing stored in t points into loc, which is freed
  // at the end.
  auto li = [&](nl_item item) { return utf8(nl_langinfo_l(item, loc)); };
  // Items the C library has no counterpart for, such as the code pages, keep their US values.
  LocaleTable t = EnglishUSLocale();
  t.collation = name;
  std::string lang(name);
  // Cuts off the character set and the modifier: "de_DE.UTF-8" and "de_DE@euro" both become
  // "de_DE".
  lang = lang.substr(0, lang.find_first_of(".@"));
  t.lcid = 0x0C00;  // a custom locale
  for (const LcidName& n : kLcids)
    if (lang == n.name) t.lcid = n.lcid;
  // No exact match: the first entry with the same two letters lends its primary language. "de_LU"
  // finds "de_DE", and 0x07 with the default sublanguage gives 0x0407.
  if (t.lcid == 0x0C00)
    for (const LcidName& n : kLcids)
      if (lang.substr(0, 2) == std::string(n.name, 2)) {
        t.lcid = PRIMARYLANGID(n.lcid) | (SUBLANG_DEFAULT << 10);
        break;
      }
  char hex[8];
  snprintf(hex, sizeof hex, "%04X", (unsigned)LANGIDFROMLCID(t.lcid));
  t.items[LOCALE_ILANGUAGE] = t.items[LOCALE_IDEFAULTLANGUAGE] = hex;
  t.items[LOCALE_SLANGUAGE] = lang;
  t.items[LOCALE_SISO639LANGNAME] = lang.substr(0, lang.find('_'));
  t.items[LOCALE_SISO3166CTRYNAME] = lang.find('_') == std::string::npos ? "" : lang.substr(lang.find('_') + 1);
  t.items[LOCALE_SDECIMAL] = li(RADIXCHAR);
  t.items[LOCALE_STHOUSAND] = li(THOUSEP);
  // The grouping is a row of small numbers and not text, so it is not put through the character
  // set conversion.
  t.items[LOCALE_SGROUPING] = GroupingOf(nl_langinfo_l(GROUPING, loc));
  // A list needs a separator that cannot be mistaken for the decimal sign, so a decimal comma
  // leads to a semicolon.
  t.items[LOCALE_SLIST] = t.items[LOCALE_SDECIMAL] == "," ? ";" : ",";
  std::string cs = li(CURRENCY_SYMBOL);
  if (!cs.empty()) t.items[LOCALE_SCURRENCY] = cs;
  // The C library ends this symbol with the character that separates it from the amount, usually a
  // blank, which is no part of the code.
  std::string intl = li(INT_CURR_SYMBOL);
  while (!intl.empty() && intl.back() == ' ') intl.pop_back();
  if (!intl.empty()) t.items[LOCALE_SINTLSYMBOL] = intl;
  std::string md = li(MON_DECIMAL_POINT);
  t.items[LOCALE_SMONDECIMALSEP] = md.empty() ? t.items[LOCALE_SDECIMAL] : md;
  t.items[LOCALE_SMONTHOUSANDSEP] = li(MON_THOUSANDS_SEP);
  t.items[LOCALE_SMONGROUPING] = GroupingOf(nl_langinfo_l(MON_GROUPING, loc));
  int frac = (unsigned char)*nl_langinfo_l(FRAC_DIGITS, loc);
  // CHAR_MAX is the C library's way of saying "not given"; the value from the US table then stays.
  if (frac != CHAR_MAX) t.items[LOCALE_ICURRDIGITS] = t.items[LOCALE_IINTLCURRDIGITS] = std::to_string(frac);
  int pPre = *nl_langinfo_l(P_CS_PRECEDES, loc), pSep = *nl_langinfo_l(P_SEP_BY_SPACE, loc);
  int nPre = *nl_langinfo_l(N_CS_PRECEDES, loc), nSep = *nl_langinfo_l(N_SEP_BY_SPACE, loc);
  int nPos = *nl_langinfo_l(N_SIGN_POSN, loc);
  // Adds up two answers: 1 if the symbol follows the amount, 2 if a blank stands between them. A
  // symbol after the amount with a blank gives 3, the value in the German table.
  if (pPre != CHAR_MAX) t.items[LOCALE_ICURRENCY] = std::to_string((pPre ? 0 : 1) + (pSep == 1 ? 2 : 0));
  if (nPre != CHAR_MAX && nPos != CHAR_MAX) {
    // Only the separation value 1, a blank between symbol and amount, counts as separated; other
    // values choose the forms without a blank.
    bool sep = nSep == 1;
    int neg;
    // Picks the Windows number for a negative amount from the sign's place, the symbol's side and
    // the blank. Place 0 means parentheses, giving 0 for "($1.1)". Place 1 falls to the default:
    // with the symbol behind and a blank it gives 8, "-1.1 $".
    switch (nPos) {
      case 0: neg = nPre ? (sep ? 14 : 0) : (sep ? 15 : 4); break;
      case 2: neg = nPre ? (sep ? 11 : 3) : (sep ? 10 : 7); break;
      case 4: neg = nPre ? (sep ? 12 : 2) : (sep ? 13 : 7); break;
      case 3: neg = nPre ? (sep ? 9 : 1) : (sep ? 8 : 6); break;
      default: neg = nPre ? (sep ? 9 : 1) : (sep ? 8 : 5); break;
    }
    t.items[LOCALE_INEGCURR] = std::to_string(neg);
  }
  // DAY_1 is Sunday, so the same shift as in SetNames brings Monday to the front.
  static const nl_item days[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  static const nl_item abDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static const nl_item months[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                   MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static const nl_item abMonths[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  for (int i = 0; i < 7; ++i) {
    t.items[LOCALE_SDAYNAME1 + (i + 6) % 7] = li(days[i]);
    t.items[LOCALE_SABBREVDAYNAME1 + (i + 6) % 7] = li(abDays[i]);
  }
  for (int i = 0; i < 12; ++i) {
    t.items[LOCALE_SMONTHNAME1 + i] = li(months[i]);
    t.items[LOCALE_SABBREVMONTHNAME1 + i] = li(abMonths[i]);
  }
  static const nl_item altMonths[] = {ALTMON_1, ALTMON_2, ALTMON_3, ALTMON_4,  ALTMON_5,  ALTMON_6,
                                      ALTMON_7, ALTMON_8, ALTMON_9, ALTMON_10, ALTMON_11, ALTMON_12};
  static const nl_item abAltMonths[] = {_NL_ABALTMON_1, _NL_ABALTMON_2,  _NL_ABALTMON_3,  _NL_ABALTMON_4,
                                        _NL_ABALTMON_5, _NL_ABALTMON_6,  _NL_ABALTMON_7,  _NL_ABALTMON_8,
                                        _NL_ABALTMON_9, _NL_ABALTMON_10, _NL_ABALTMON_11, _NL_ABALTMON_12};
  // The second set of month names goes into plain lists, so January is at index 0.
  for (int i = 0; i < 12; ++i) {
    t.altMonthNames.push_back(li(altMonths[i]));
    t.altAbbrevMonthNames.push_back(li(abAltMonths[i]));
  }
  t.items[LOCALE_S1159] = li(AM_STR);
  t.items[LOCALE_S2359] = li(PM_STR);
  t.strftimeDate = li(D_FMT);
  t.strftimeTime = li(T_FMT);
  t.strftimeDateTime = li(D_T_FMT);
  // A locale without a combined form gets date and time joined by a blank.
  if (t.strftimeDateTime.empty()) t.strftimeDateTime = t.strftimeDate + " " + t.strftimeTime;
  const std::string ampm = li(T_FMT_AMPM);
  if (!ampm.empty()) t.strftimeTimeAmPm = ampm;
  t.strftimeEraDate = li(ERA_D_FMT);
  t.strftimeEraTime = li(ERA_T_FMT);
  t.strftimeEraDateTime = li(ERA_D_T_FMT);
  // the eras and the digits follow one another, each ending in its zero
  const int eraCount = (int)(intptr_t)nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, loc);
  const char* entry = nl_langinfo_l(ERA, loc);
  // Steps from one zero-terminated entry to the next. The count and the limit of 64 stop the walk,
  // and an entry that cannot be read is skipped without ending it.
  for (int i = 0; i < eraCount && i < 64 && entry && *entry; ++i, entry += strlen(entry) + 1) {
    quilex::LocaleEra era;
    if (quilex::ReadLocaleEra(utf8(entry), era)) t.eras.push_back(std::move(era));
  }
  const char* digit = nl_langinfo_l(ALT_DIGITS, loc);
  // The entry at index i is the locale's own way of writing the number i; up to 100 are read, and
  // an empty text ends the list.
  for (int i = 0; i < 100 && digit && *digit; ++i, digit += strlen(digit) + 1) t.altDigits.push_back(utf8(digit));
  // The pictures come from the strftime forms: "%d.%m.%Y" gives "dd.MM.yyyy". An era form has no
  // place in them and is kept apart above.
  t.items[LOCALE_SSHORTDATE] = PictureOfStrftime(t.strftimeDate.c_str());
  t.items[LOCALE_STIMEFORMAT] = PictureOfStrftime(t.strftimeTime.c_str());
  // The C library has no item for a long date or for month and year, so only two fixed orders are
  // used, chosen by the language name.
  bool us = lang == "en_US";
  t.items[LOCALE_SLONGDATE] = us ? "dddd, MMMM d, yyyy" : "dddd, d MMMM yyyy";
  t.items[LOCALE_SYEARMONTH] = us ? "MMMM, yyyy" : "MMMM yyyy";
  // glibc gives one byte, where 2 stands for US measures.
  t.items[LOCALE_IMEASURE] = *nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc) == 2 ? "1" : "0";
  t.items[LOCALE_IFIRSTDAYOFWEEK] = us ? "6" : "0";
  // Comes after the pictures are set, because the order, separators and zero flags copied from the
  // US table are wrong for other locales until then.
  DerivePictureItems(t);
  freelocale(loc);
  out = std::move(t);
  return true;
}

namespace {

// The locale name of a category as the C library takes it from the
// environment: LC_ALL, else the category's own variable, else LANG ("C"
// when none is set).
const char* CategoryName(const char* variable) {
  for (const char* var : {"LC_ALL", variable, "LANG"}) {
    const char* v = getenv(var);
    // A variable that is set but empty counts as not set, and the next one is tried.
    if (v && *v) return v;
  }
  return "C";
}

// A desktop may give numbers and money another language's forms than its
// dates (a formats setting of their own): the items of that language.
void TakeItemsOf(const char* variable, std::initializer_list<LCTYPE> items, quilex::LocaleTable& table) {
  const char* name = CategoryName(variable);
  // The table was built from the LC_TIME locale, so with the same name it already holds these
  // items and the second read is spared.
  if (std::strcmp(name, CategoryName("LC_TIME")) == 0) return;
  quilex::LocaleTable other;
  // A name the C library does not know falls back to US English, the same as for the main table.
  if (!quilex::LocaleTableFromName(name, other)) other = quilex::EnglishUSLocale();
  for (LCTYPE item : items) {
    // An item the other language lacks is removed, so that no value of the first language is left
    // among those of the second.
    auto it = other.items.find(item);
    if (it != other.items.end()) table.items[item] = it->second;
    else table.items.erase(item);
  }
}

}  // namespace

// Takes everything from the LC_TIME locale first, then exchanges the number and money items. The
// list separator moves with the numbers because it depends on the decimal sign. None of the
// exchanged items comes from a picture, so the derived items stay valid.
quilex::LocaleTable quilex::LocaleTableFromEnvironment() {
  LocaleTable table;
  if (!LocaleTableFromName(CategoryName("LC_TIME"), table)) table = EnglishUSLocale();
  TakeItemsOf("LC_NUMERIC", {LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_SGROUPING, LOCALE_SLIST}, table);
  TakeItemsOf("LC_MONETARY",
              {LOCALE_SCURRENCY, LOCALE_SINTLSYMBOL, LOCALE_SMONDECIMALSEP, LOCALE_SMONTHOUSANDSEP, LOCALE_SMONGROUPING,
               LOCALE_ICURRDIGITS, LOCALE_IINTLCURRDIGITS, LOCALE_ICURRENCY, LOCALE_INEGCURR},
              table);
  // a user may set the order and the case rules of texts apart
  table.collation = CategoryName("LC_COLLATE");
  table.characters = CategoryName("LC_CTYPE");
  // characters holds a name only when it differs from the one used for sorting.
  if (table.characters == table.collation) table.characters.clear();
  return table;
}

// Noon counts as evening and midnight as morning, since the test is hour < 12. The result may
// refer into the table, so the table must outlive its use.
const std::string& quilex::TimeMarker(const LocaleTable& table, int hour) {
  static const std::string am = "AM", pm = "PM";
  const std::string& morning = table.Get(LOCALE_S1159);
  const std::string& evening = table.Get(LOCALE_S2359);
  // marks of blanks alone (Breton's " ") or two marks alike tell morning
  // from evening no more than none
  auto blank = [](const std::string& m) { return m.find_first_not_of(" \t") == std::string::npos; };
  // Both markers are given up together even if just one is blank, so a local marker is not mixed
  // with "AM" or "PM".
  if (blank(morning) || blank(evening) || morning == evening) return hour < 12 ? am : pm;
  return hour < 12 ? morning : evening;
}

// The environment is read once, on the first call; later changes to the variables have no effect
// on the process's table.
const quilex::LocaleTable& quilex::ProcessLocale() {
  static const LocaleTable t = LocaleTableFromEnvironment();
  return t;
}

std::shared_ptr<const quilex::LocaleTable> quilex::CurrentLocale() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_current) return g_current;
  // The first call may build the process's table while g_mutex is held, so nothing used in
  // building it may call CurrentLocale. The table is static, hence the deleter that does nothing.
  return std::shared_ptr<const LocaleTable>(&ProcessLocale(), [](const LocaleTable*) {});
}

// Stores a copy, so the caller's table may go away. Null returns to the process's locale.
void quilex::SetCurrentLocale(const LocaleTable* table) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = table ? std::make_shared<const LocaleTable>(*table) : nullptr;
}

// Replaces the current table for the life of the object. The change is seen by all threads, not
// just this one, and nested scopes must end in reverse order for the right table to come back.
quilex::LocaleScope::LocaleScope(const LocaleTable& table) {
  std::lock_guard<std::mutex> lock(g_mutex);
  m_previous = g_current;
  g_current = std::make_shared<const LocaleTable>(table);
}

quilex::LocaleScope::~LocaleScope() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = m_previous;
}

// ---- the locale calls ---------------------------------------------------------------------

LCID GetUserDefaultLCID() { return quilex::CurrentLocale()->lcid; }
// User and system share one locale here, so the system calls pass the question on.
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }
LCID GetThreadLocale() { return t_threadLocale ? t_threadLocale : GetUserDefaultLCID(); }

BOOL SetThreadLocale(LCID Locale) {
  if (!TableOf(Locale)) {
    SetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  // The two default ids are stored as 0 and not as the locale they mean now, so the thread goes on
  // following later changes of the current table.
  t_threadLocale = (Locale == LOCALE_USER_DEFAULT || Locale == LOCALE_SYSTEM_DEFAULT) ? 0 : Locale;
  return TRUE;
}

// Known ids and items go through CopyOut, so a size of 0 asks how large the buffer must be. An
// unknown locale is reported as a bad parameter, an unknown item as bad flags.
int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  auto t = TableOf(Locale);
  if (!t) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // These two bits modify the request and are no part of the item number, so they are removed
  // before the lookup.
  LCTYPE type = LCType & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  auto it = t->items.find(type);
  if (it == t->items.end()) {
    SetLastError(kErrorInvalidFlags);
    return 0;
  }
  return CopyOut(it->second, lpLCData, cchData);
}

namespace {

// "3;2;0" -> group sizes {3, 2} repeating the last; "3" -> {3} then none.
struct Grouping {
  // Counted from the right end of the number, the group next to the decimal sign first.
  std::vector<int> sizes;
  bool repeat = false;
};

Grouping ParseGrouping(const std::string& s) {
  Grouping g;
  std::vector<int> v;
  for (size_t i = 0; i < s.size();) {
    // atoi stops at the semicolon, so only the size that starts at i is read.
    v.push_back(atoi(s.c_str() + i));
    size_t semi = s.find(';', i);
    if (semi == std::string::npos) break;
    i = semi + 1;
  }
  // A final 0 is no size but the sign to repeat the last one: {3, 2, 0} becomes {3, 2} with repeat
  // set.
  if (!v.empty() && v.back() == 0) {
    v.pop_back();
    g.repeat = true;
  }
  // Zero and negative sizes are dropped. Group relies on this, because a size of 0 would never
  // bring it closer to the start of the number.
  for (int n : v)
    if (n > 0) g.sizes.push_back(n);
  return g;
}

// NUMBERFMT packs the sizes into decimal digits, the last of which repeats: 3 becomes "3;0".
Grouping GroupingOfNumber(UINT n) {
  // 32 -> "3;2;0"
  std::string s = std::to_string(n);
  std::string out;
  for (char c : s) {
    if (!out.empty()) out += ';';
    out += c;
  }
  return ParseGrouping(out + ";0");
}

// Cuts groups from the right and joins them in reverse. "1234567" with size 3 repeating gives
// "1,234,567"; with 3 and 2 it gives "12,34,567"; with a single 3 and no repeat, "1234,567".
std::string Group(const std::string& digits, const Grouping& g, const std::string& sep) {
  if (g.sizes.empty() || sep.empty()) return digits;
  std::vector<std::string> parts;
  size_t end = digits.size();
  size_t gi = 0;
  while (end > 0) {
    int size;
    if (gi < g.sizes.size()) {
      size = g.sizes[gi++];
    } else if (g.repeat) {
      size = g.sizes.back();
    } else {
      // The sizes are used up and do not repeat, so all remaining digits form one group.
      parts.push_back(digits.substr(0, end));
      break;
    }
    // The first group may be shorter than its size; the test keeps the unsigned subtraction from
    // wrapping.
    size_t start = end > (size_t)size ? end - size : 0;
    parts.push_back(digits.substr(start, end - start));
    end = start;
  }
  std::string out;
  for (size_t i = parts.size(); i-- > 0;) {
    out += parts[i];
    if (i) out += sep;
  }
  return out;
}

}  // namespace

int GetNumberFormat(LCID Locale, DWORD dwFlags, LPCSTR lpValue, const NUMBERFMT* lpFormat, LPSTR lpNumberStr,
                    int cchNumber) {
  auto t = TableOf(Locale);
  if (!t || !lpValue || (lpFormat && (!lpFormat->lpDecimalSep || !lpFormat->lpThousandSep)) ||
      (lpFormat && lpFormat->NegativeOrder > 4)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // The caller's own format excludes every flag, since a flag could only speak about the locale's
  // settings.
  if ((dwFlags & ~LOCALE_NOUSEROVERRIDE) || (lpFormat && dwFlags)) {
    SetLastError(kErrorInvalidFlags);
    return 0;
  }
  // the value: [-]digits[.digits]
  const char* p = lpValue;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    ++p;
  }
  std::string ip, fp;
  while (*p >= '0' && *p <= '9') ip += *p++;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') fp += *p++;
  }
  // The whole text must have been read: blanks, a plus sign or an exponent are refused. ".5" and
  // "5." pass, because one side with digits is enough.
  if (*p || (ip.empty() && fp.empty())) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  UINT digits = lpFormat ? lpFormat->NumDigits : (UINT)Num(*t, LOCALE_IDIGITS, 2);
  UINT lzero = lpFormat ? lpFormat->LeadingZero : (UINT)Num(*t, LOCALE_ILZERO, 1);
  UINT negOrder = lpFormat ? lpFormat->NegativeOrder : (UINT)Num(*t, LOCALE_INEGNUMBER, 1);
  Grouping grouping = lpFormat ? GroupingOfNumber(lpFormat->Grouping) : ParseGrouping(t->Get(LOCALE_SGROUPING));
  // Grouping 0 means no separators at all, so the result of GroupingOfNumber is put aside.
  if (lpFormat && lpFormat->Grouping == 0) grouping = Grouping{};
  std::string dsep = lpFormat ? lpFormat->lpDecimalSep : t->Get(LOCALE_SDECIMAL);
  std::string tsep = lpFormat ? lpFormat->lpThousandSep : t->Get(LOCALE_STHOUSAND);
  if (digits > 9) digits = 9;
  // round half away from zero on the digits
  size_t intLen = ip.empty() ? 1 : ip.size();
  // Pads the fraction so that it has at least the digits to be shown; longer fractions stay whole
  // for the rounding.
  fp.resize(std::max<size_t>(fp.size(), digits), '0');
  std::string all = (ip.empty() ? "0" : ip) + fp;
  // The first dropped digit decides. "1234.567" with two digits is "1234567" with four before the
  // point; the digit at index 6 is 7, so "123456" is raised to "123457" and shown as 1,234.57.
  bool roundUp = all.size() > intLen + digits && all[intLen + digits] >= '5';
  all.resize(intLen + digits);
  if (roundUp) {
    int i = (int)all.size() - 1;
    // Carries to the left through nines. "9.99" with one digit leaves "99", which turns into "00";
    // i falls below 0, a 1 is put in front and intLen grows to 2, giving "10.0".
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
    if (i < 0) {
      all.insert(all.begin(), '1');
      ++intLen;
    }
  }
  std::string intPart = all.substr(0, intLen), fracPart = all.substr(intLen);
  size_t nz = intPart.find_first_not_of('0');
  // Leading zeros go before grouping, so "0001234" does not get separators among them. A value
  // below one leaves an empty part, which is settled below.
  intPart = nz == std::string::npos ? "" : intPart.substr(nz);
  // Tested after rounding, so that "-0.001" with two digits loses its sign as well.
  if (all.find_first_not_of('0') == std::string::npos) neg = false;  // no "-0.00"
  std::string body = Group(intPart, grouping, tsep);
  // Without a leading zero 0.5 prints as ".50", but if no fraction is shown there must be at least
  // one digit.
  if (body.empty() && (lzero || digits == 0)) body = "0";
  if (digits) body += dsep + fracPart;
  std::string out = body;
  if (neg) {
    switch (negOrder) {
      case 0: out = "(" + body + ")"; break;
      case 2: out = "- " + body; break;
      case 3: out = body + "-"; break;
      case 4: out = body + " -"; break;
      default: out = "-" + body; break;
    }
  }
  return CopyOut(out, lpNumberStr, cchNumber);
}

// ---- pictures -----------------------------------------------------------------------------

std::string quilex::FormatDatePicture(const char* picture, const SYSTEMTIME& st) {
  // Holding the shared pointer keeps the names and markers alive if another thread changes the
  // locale meanwhile.
  auto t = CurrentLocale();
  std::string out;
  char b[16];
  // The remainder keeps a weekday that is out of range from reaching beyond the seven name items.
  int wday = st.wDayOfWeek % 7;
  for (const char* p = picture ? picture : ""; *p;) {
    char c = *p;
    if (c == '\'' && p[1] == '\'') {  // '' outside quotes: one quote
      out += '\'';
      p += 2;
      continue;
    }
    if (c == '\'') {
      ++p;
      // Text in quotes is copied as it is, with a doubled quote giving one. If the closing quote
      // is missing, the rest of the picture is text.
      while (*p) {
        if (*p == '\'') {
          if (p[1] == '\'') {
            out += '\'';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        out += *p++;
      }
      continue;
    }
    // The length of the run selects the form: for the day 5, "d" gives 5 and "dd" gives 05, "ddd"
    // the short weekday name, and anything longer the full one.
    int n = 0;
    while (p[n] == c) ++n;
    switch (c) {
      case 'd':
        if (n == 1) snprintf(b, sizeof b, "%d", st.wDay), out += b;
        else if (n == 2) snprintf(b, sizeof b, "%02d", st.wDay), out += b;
        else out += t->Get((n == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + (wday + 6) % 7);
        break;
      case 'M':
        // An invalid month prints nothing; the name lookup below would otherwise reach other
        // items.
        if (st.wMonth < 1 || st.wMonth > 12) break;
        if (n == 1) snprintf(b, sizeof b, "%d", st.wMonth), out += b;
        else if (n == 2) snprintf(b, sizeof b, "%02d", st.wMonth), out += b;
        else out += t->Get((n == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + st.wMonth - 1);
        break;
      case 'y':
        if (n == 1) snprintf(b, sizeof b, "%d", st.wYear % 100), out += b;
        else if (n == 2) snprintf(b, sizeof b, "%02d", st.wYear % 100), out += b;
        else snprintf(b, sizeof b, "%d", st.wYear), out += b;
        break;
      case 'g': break;  // no eras
      case 'h': {
        // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
        int h = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        snprintf(b, sizeof b, n == 1 ? "%d" : "%02d", h);
        out += b;
        break;
      }
      case 'H': snprintf(b, sizeof b, n == 1 ? "%d" : "%02d", st.wHour), out += b; break;
      case 'm': snprintf(b, sizeof b, n == 1 ? "%d" : "%02d", st.wMinute), out += b; break;
      case 's': snprintf(b, sizeof b, n == 1 ? "%d" : "%02d", st.wSecond), out += b; break;
      case 't': {
        const std::string& mark = quilex::TimeMarker(*t, st.wHour);
        // one letter: the first character of the marker, whole
        out += n == 1 ? mark.substr(0, _mbclen((const unsigned char*)mark.c_str())) : mark;
        break;
      }
      default: out.append(n, c);
    }
    p += n;
  }
  return out;
}

namespace {

// Works the weekday out from the date by way of the OLE date and back. -1 reports a date that does
// not exist, so this also serves GetDateFormat as its validity check.
int WeekdayOf(const SYSTEMTIME& st) {
  DATE d;
  if (!quilex::FieldsToOleDate(st.wYear, st.wMonth, st.wDay, 0, 0, 0, d)) return -1;
  int y, mo, dd, h, mi, s, wday, yday;
  quilex::OleDateToFields(d, y, mo, dd, h, mi, s, wday, yday);
  return wday;
}

// Drops the pictures of `letters` with the separators before them ("h:mm:ss tt" without seconds: "h:mm tt").
std::string DropTimeFields(const std::string& pic, const char* letters) {
  // Fields are dropped with the separator that leads to them: for "s", "h:mm:ss tt" has reached
  // "h:mm:" when the seconds begin, the colon is taken back and "h:mm tt" results. For "ms" the
  // same happens twice and leaves "h tt".
  std::string out;
  for (size_t i = 0; i < pic.size();) {
    if (strchr(letters, pic[i])) {
      size_t j = i;
      while (j < pic.size() && pic[j] == pic[i]) ++j;
      // drop the separator that led to it
      while (!out.empty() && !strchr("hHmst'", out.back())) out.pop_back();
      i = j;
      continue;
    }
    out += pic[i++];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // If the first field was dropped, the blank behind it now leads: "tt h:mm" without its marker
  // gives " h:mm", which is trimmed here.
  size_t s = out.find_first_not_of(' ');
  return s == std::string::npos ? "" : out.substr(s);
}

}  // namespace

int GetDateFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr, int cchDate) {
  auto t = TableOf(Locale);
  // A picture given by the caller and a flag that chooses one of the locale's pictures contradict
  // each other.
  if (!t || (lpFormat && (dwFlags & (DATE_SHORTDATE | DATE_LONGDATE)))) {
    SetLastError(lpFormat && t ? kErrorInvalidFlags : kErrorInvalidParameter);
    return 0;
  }
  SYSTEMTIME st;
  if (lpDate) {
    st = *lpDate;
  } else {
    // Without a date from the caller the present local time is used.
    quilex::GetCoreLocalTime(&st, nullptr);
  }
  int wday = WeekdayOf(st);
  if (wday < 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // The weekday the caller passed is replaced by the true one, so a field left unset does not put
  // a wrong name into the text.
  st.wDayOfWeek = (WORD)wday;
  std::string pic = lpFormat ? lpFormat : t->Get(dwFlags & DATE_LONGDATE ? LOCALE_SLONGDATE : LOCALE_SSHORTDATE);
  return CopyOut(quilex::FormatDatePicture(pic.c_str(), st), lpDateStr, cchDate);
}

int GetTimeFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr, int cchTime) {
  auto t = TableOf(Locale);
  if (!t) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  SYSTEMTIME st;
  if (lpTime) {
    st = *lpTime;
  } else {
    quilex::GetCoreLocalTime(&st, nullptr);
  }
  // Only the time fields are checked; the date part of the structure may be unset.
  if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::string pic = lpFormat ? lpFormat : t->Get(LOCALE_STIMEFORMAT);
  // Dropping the minutes takes the seconds with them, as seconds after a bare hour make no sense.
  // The marker is a separate flag and may be dropped in addition.
  if (dwFlags & TIME_NOMINUTESORSECONDS) pic = DropTimeFields(pic, "ms");
  else if (dwFlags & TIME_NOSECONDS) pic = DropTimeFields(pic, "s");
  if (dwFlags & TIME_NOTIMEMARKER) pic = DropTimeFields(pic, "t");
  // Only the hour letter changes, so "h:mm:ss tt" becomes "H:mm:ss tt"; the marker stays unless
  // its own flag removes it.
  if (dwFlags & TIME_FORCE24HOURFORMAT) std::replace(pic.begin(), pic.end(), 'h', 'H');
  return CopyOut(quilex::FormatDatePicture(pic.c_str(), st), lpTimeStr, cchTime);
}

// ---- comparison and case ------------------------------------------------------------------

namespace {

// The single-byte character given in place of a pointer (Latin-1).
unsigned LowerCode(unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // In Latin-1 the capitals lie 32 below their small letters, so 0xC4 gives 0xE4. 0xD7 is the
  // multiplication sign and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}
unsigned UpperCode(unsigned c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xDF and 0xFF lie outside the range because Latin-1 has no capitals for them; 0xF7 is the
  // division sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

}  // namespace

int CompareString(LCID Locale, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2, int cchCount2) {
  auto table = TableOf(Locale);
  if (!table || !lpString1 || !lpString2) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (dwCmpFlags & ~(NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_STRINGSORT)) {
    SetLastError(kErrorInvalidFlags);
    return 0;
  }
  // A negative count means up to the closing zero. Otherwise the count is an upper limit, and a
  // zero found earlier still ends the text.
  size_t n1 = cchCount1 < 0 ? strlen(lpString1) : strnlen(lpString1, cchCount1);
  size_t n2 = cchCount2 < 0 ? strlen(lpString2) : strnlen(lpString2, cchCount2);
  int r = quilex::CollateText(lpString1, n1, lpString2, n2, dwCmpFlags);
  // The three results are all above 0, which leaves 0 free to report an error.
  return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// The argument is either a text or a single character. Values below 0x10000 are no usable address,
// so they are taken as a character, which comes back in the same form. A text is changed in place.
LPSTR CharLower(LPSTR lpsz) {
  if ((uintptr_t)lpsz < 0x10000) return (LPSTR)(uintptr_t)LowerCode((unsigned)(uintptr_t)lpsz & 0xFF);
  quilex::MapTextCase(lpsz, strlen(lpsz), false);
  return lpsz;
}

LPSTR CharUpper(LPSTR lpsz) {
  if ((uintptr_t)lpsz < 0x10000) return (LPSTR)(uintptr_t)UpperCode((unsigned)(uintptr_t)lpsz & 0xFF);
  quilex::MapTextCase(lpsz, strlen(lpsz), true);
  return lpsz;
}

// The length is given by the caller, so the buffer needs no closing zero. The count is returned as
// passed in, or 0 for a null buffer.
DWORD CharLowerBuff(LPSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  quilex::MapTextCase(lpsz, cchLength, false);
  return cchLength;
}

DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  quilex::MapTextCase(lpsz, cchLength, true);
  return cchLength;
}
