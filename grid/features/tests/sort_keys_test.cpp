// Sort keys as users write them: numbers in the notation of every language
// the C library has, with and without group separators, times as the
// language writes them, and texts in the collation's order.
#include "fixture.h"

#include <grid/gxformula.h>
#include <grid/gxnumfmt.h>
#include <gtest/gtest.h>
#include <platform/cnumber.h>
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/testing/language.h>
#include <rapidcheck.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SortKeyTest = FeatureTest;

// How a language writes numbers: its decimal separator, its group
// separator (empty where it has none) and its grouping ("3;2": the first
// group three digits, every further one two).
struct NumberNotation {
  std::string language, decimal, thousands;
  std::vector<int> grouping;
};

// How RapidCheck shows a language it picked.
void showValue(const NumberNotation& n, std::ostream& os) {
  os << n.language << " (\"" << n.decimal << "\", \"" << n.thousands << "\")";
}

// A locale source's string ("<U202F>", ",", "<U002C><U002E>") in UTF-8.
std::string SourceString(const std::string& quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    unsigned cp = (unsigned char)quoted[i];
    if (quoted.compare(i, 2, "<U") == 0 && quoted.find('>', i) != std::string::npos) {
      const size_t end = quoted.find('>', i);
      cp = (unsigned)std::stoul(quoted.substr(i + 2, end - i - 2), nullptr, 16);
      i = end;
    } else if (cp >= 0x80) {
      out += quoted[i];  // already UTF-8
      continue;
    }
    char buf[8] = {};
    if (cp < 0x80) buf[0] = char(cp);
    else if (cp < 0x800) buf[0] = char(0xC0 | cp >> 6), buf[1] = char(0x80 | (cp & 0x3F));
    else buf[0] = char(0xE0 | cp >> 12), buf[1] = char(0x80 | ((cp >> 6) & 0x3F)), buf[2] = char(0x80 | (cp & 0x3F));
    out += buf;
  }
  return out;
}

// The number notation of a locale as the C library's sources define it
// (what localedef builds from them), following "copy"; false when the
// sources lack it.
bool NotationFromSource(const std::string& file, NumberNotation& n, int depth = 0) {
  std::ifstream in("/usr/share/i18n/locales/" + file);
  if (!in || depth > 8) return false;
  bool inNumeric = false, found = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "LC_NUMERIC") inNumeric = true;
    else if (key == "END" && inNumeric) break;
    if (!inNumeric || key.empty() || key[0] == '%') continue;
    std::string rest;
    std::getline(words, rest);
    rest.erase(0, rest.find_first_not_of(" \t"));
    const size_t q1 = rest.find('"'), q2 = rest.find('"', q1 + 1);
    const std::string quoted =
        q1 != std::string::npos && q2 != std::string::npos ? rest.substr(q1 + 1, q2 - q1 - 1) : "";
    if (key == "copy") return NotationFromSource(quoted, n, depth + 1);
    if (key == "decimal_point") n.decimal = SourceString(quoted), found = true;
    if (key == "thousands_sep") n.thousands = SourceString(quoted);
    if (key == "grouping") {
      n.grouping.clear();
      std::istringstream groups(rest.substr(0, rest.find('%')));
      for (std::string g; std::getline(groups, g, ';');)
        if (!g.empty() && g.find_first_not_of(" \t") != std::string::npos) n.grouping.push_back(std::stoi(g));
    }
  }
  return found;
}

// Every language the C library supports in UTF-8 here, with its notation.
const std::vector<NumberNotation>& EveryLanguagesNotation() {
  static const std::vector<NumberNotation> all = [] {
    std::vector<NumberNotation> out;
    std::ifstream supported("/usr/share/i18n/SUPPORTED");
    for (std::string line; std::getline(supported, line);) {
      std::istringstream words(line);
      std::string name, charset;
      words >> name >> charset;
      if (charset != "UTF-8") continue;
      std::string file = name;
      if (const size_t dot = file.find(".UTF-8"); dot != std::string::npos) file.erase(dot, 6);
      NumberNotation n;
      n.language = name;
      if (NotationFromSource(file, n) && !n.decimal.empty()) out.push_back(n);
    }
    return out;
  }();
  return all;
}

// The locale table of a language's notation: the layer's English table
// with the language's number items.
quilex::LocaleTable TableOf(const NumberNotation& n) {
  quilex::LocaleTable t = quilex::EnglishUSLocale();
  t.items[LOCALE_SDECIMAL] = n.decimal;
  t.items[LOCALE_STHOUSAND] = n.thousands;
  std::string grouping;
  for (int g : n.grouping) grouping += (grouping.empty() ? "" : ";") + std::to_string(std::max(g, 0));
  t.items[LOCALE_SGROUPING] = grouping.empty() ? "0" : grouping;
  return t;
}

// A value of cents written with the decimal separator and its integer part
// grouped by the grouping with the separator (none when it is empty).
std::string Written(long long cents, int places, const std::string& decimal, const std::string& group,
                    const std::vector<int>& grouping) {
  const bool negative = cents < 0;
  const long long a = negative ? -cents : cents;
  std::string digits = std::to_string(a / 100);
  std::string whole;
  size_t g = 0;
  int size = grouping.empty() || grouping[0] <= 0 ? 0 : grouping[0];
  int count = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    whole.insert(0, 1, digits[i]);
    if (++count == size && i > 0 && !group.empty()) {
      whole.insert(0, group);
      count = 0;
      if (g + 1 < grouping.size() && grouping[g + 1] > 0) size = grouping[++g];
    }
  }
  std::string text = (negative ? "-" : "") + whole;
  if (places > 0) {
    char frac[4];
    std::snprintf(frac, sizeof frac, "%02lld", a % 100);
    text += decimal + std::string(frac, size_t(places));
  }
  return text;
}

std::string Column(CGXGridCore* g) {
  std::string s;
  for (DWORD r = 1; r <= g->GetRowCount(); ++r)
    s += std::string(r > 1 ? " | " : "") + (const char*)g->GetValueRowCol(r, 1);
  return s;
}

// A value of digits and a power of ten ("1234e-30") as the C library reads
// it: it and the texts below that write it in 16 significant digits or
// fewer are the same double.
double Scaled(long long digits, int power) {
  return quilex::CStrtod((std::to_string(digits) + "e" + std::to_string(power)).c_str(), nullptr);
}

// A number of C notation in the user's: its point the decimal separator.
std::string WithDecimal(std::string text, const std::string& decimal) {
  if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, decimal);
  return text;
}

// Numbers of every language's notation sort by their values, by the
// automatic key type and as numbers, ascending and descending, rows with
// equal keys in their order: typed with the language's own group separator,
// a blank (a no-break or narrow no-break one too), the grid's own one or
// none, negative ones with a minus or in parentheses, with exponents; as the
// grid shows them (the number formats, pasted as texts) and stored as
// numbers; with empty and blank cells, which count as 0.  Among texts
// (words, or digits grouped as no notation groups them: German "12.5",
// "10 20") every key sorts as a text, in the collation's order, and no text
// counts as a number.
TEST_F(SortKeyTest, NumbersInEveryLanguagesNotationSortByTheirValues) {
  const std::vector<NumberNotation>& languages = EveryLanguagesNotation();
  ASSERT_GT(languages.size(), 100u) << "the C library's locale sources";
  LoggingGridWnd* g = MakeGrid(2, 2);
  const bool ok = rc::check([&] {
    const NumberNotation& n = *rc::gen::elementOf(languages);
    UserLanguageScope language(TableOf(n));
    const std::string gridGroup = GXNumberSeparators().thousands;
    const auto cents = *rc::gen::container<std::vector<long long>>(
        *rc::gen::inRange(2, 12),
        rc::gen::oneOf(rc::gen::inRange(-100000LL, 100000LL), rc::gen::inRange(-1000000000000LL, 1000000000000LL)));
    const int places = *rc::gen::inRange(0, 3);
    std::vector<std::string> groups = {"", " ", "\xC2\xA0", "\xE2\x80\xAF", gridGroup};
    if (!n.thousands.empty()) groups.push_back(n.thousands);
    const int type = *rc::gen::element(int(CGXSortInfo::autodetect), int(CGXSortInfo::numeric));
    const bool descending = *rc::gen::arbitrary<bool>();
    // each row: its key as the sort reads it, its text in the cell and its
    // value (NAN: no number)
    struct Row {
      std::string key;
      double value;
      bool stored = false;
    };
    std::vector<Row> rows;
    for (long long c : cents) {
      const long long shown = places == 0 ? c / 100 * 100 : places == 1 ? c / 10 * 10 : c;
      const double value = double(shown) / 100;
      const std::string group = *rc::gen::elementOf(groups);
      // a blank or the grid's separator groups by threes where the language groups not
      const std::vector<int> grouping = n.grouping.empty() || n.grouping[0] <= 0 ? std::vector<int>{3} : n.grouping;
      std::string text = Written(shown, places, n.decimal, group, grouping);
      switch (*rc::gen::inRange(0, 3)) {
        case 0: break;
        case 1:  // negative in parentheses
          if (shown < 0) text = "(" + text.substr(1) + ")";
          break;
        default: {  // as a number format shows it
          CString formatted;
          const unsigned code = *rc::gen::element(2u, 5u, 23u, 28u);
          GXGetNumberFormattingImp()->FormatValue(formatted, TRUE, code, unsigned(places), GXNumberText(value).c_str(),
                                                  1);
          text = std::string(formatted);
        }
      }
      rows.push_back({text, value});
    }
    // numbers with exponents: typed, shown in formats 1 and 3, and stored
    for (int k = *rc::gen::inRange(0, 3); k > 0; --k) {
      const double value = Scaled(*rc::gen::inRange(-999999999LL, 999999999LL), *rc::gen::inRange(-30, 30));
      char shortest[64];
      *std::to_chars(shortest, shortest + sizeof shortest - 1, value, std::chars_format::scientific).ptr = 0;
      CString formatted;
      switch (*rc::gen::inRange(0, 3)) {
        case 0: rows.push_back({WithDecimal(shortest, n.decimal), value}); break;
        case 1:
          GXGetNumberFormattingImp()->FormatValue(formatted, TRUE, *rc::gen::element(1u, 3u), 15,
                                                  GXNumberText(value).c_str(), 1);
          rows.push_back({std::string(formatted), value});
          break;
        default: rows.push_back({std::string(GXUserNotation(GXNumberText(value).c_str())), value, true});
      }
    }
    for (int k = *rc::gen::inRange(0, 3); k > 0; --k)
      rows.push_back({*rc::gen::element<std::string>("", " ", "  "), 0});
    // texts: words, and digits grouped by no notation
    std::vector<Row> texts;
    for (int k = *rc::gen::inRange(0, 3); k > 0; --k)
      texts.push_back({*rc::gen::element<std::string>("Zebra", "apfel", "\xC3\x84pfel", "x1", "n/a"), NAN});
    for (int k = *rc::gen::inRange(0, 2); k > 0; --k) {
      const std::string group = *rc::gen::elementOf(std::vector<std::string>(groups.begin() + 1, groups.end()));
      texts.push_back({std::to_string(*rc::gen::inRange(1, 99999)) + group +
                           *rc::gen::element<std::string>("5", "12345") +
                           *rc::gen::element<std::string>("", n.decimal + "5"),
                       NAN});
    }
    rows.insert(rows.end(), texts.begin(), texts.end());
    std::shuffle(rows.begin(), rows.end(), std::mt19937(*rc::gen::arbitrary<unsigned>()));
    g->SetRowCount(DWORD(rows.size()), 0);
    for (DWORD r = 1; r <= rows.size(); ++r) {
      const Row& row = rows[r - 1];
      CGXStyle cell;
      if (row.stored) cell.SetValue(GXNumberText(row.value).c_str()).SetValueType(CGXStyle::valueNumber);
      else cell.SetValue(row.key.c_str()).SetValueType(CGXStyle::valueText);
      g->SetStyleRange(CGXCellRange(r, 1), cell);
      g->SetValueRange(CGXCellRange(r, 2), std::to_string(r - 1).c_str(), 0, 0);
    }
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    keys[0].sortType = type;
    keys[0].bDescending = descending;
    RC_ASSERT(g->SortRows(CGXCellRange().SetTable(), keys, 0));
    std::vector<size_t> order;
    for (DWORD r = 1; r <= rows.size(); ++r) order.push_back(size_t(std::stoul(std::string(g->GetValueRowCol(r, 2)))));
    // the automatic type takes a column of texts that all read as dates
    // ("1,5" is the 5th of January) for dates
    auto blank = [](const std::string& t) { return t.find_first_not_of(" ") == std::string::npos; };
    auto date = [&](const Row& row) {
      COleDateTime d;
      return blank(row.key) ? 0.0 : d.ParseDateTime(row.key.c_str(), 0, LOCALE_USER_DEFAULT) ? d.m_dt : NAN;
    };
    bool dates = type == CGXSortInfo::autodetect;
    for (const Row& row : rows) dates = dates && !std::isnan(date(row));
    RC_LOG() << (descending ? "descending: " : "ascending: ") << Column(g) << "\n";
    for (size_t i = 0; i + 1 < order.size(); ++i) {
      const Row &a = rows[order[i]], &b = rows[order[i + 1]];
      // ascending or descending by the key, then by the former order
      int c = 0;
      if (dates) {
        c = date(a) < date(b) ? -1 : date(a) > date(b) ? 1 : 0;
      } else if (texts.empty()) {
        c = a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
      } else {
        c = CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.key.c_str(), -1, b.key.c_str(),
                          -1) -
            2;
      }
      RC_ASSERT((descending ? -c : c) <= 0);
      if (c == 0) RC_ASSERT(order[i] < order[i + 1]);
    }
  });
  EXPECT_TRUE(ok);
}

// A desktop in a language of the C library (built with localedef where the
// machine lacks it), with the grid's separators read from it.
class DesktopLanguage {
 public:
  explicit DesktopLanguage(const std::string& name) : m_scope(std::make_unique<quilex::testing::LanguageScope>(name)) {
    GXReadNumberSeparators();
  }
  ~DesktopLanguage() {
    m_scope.reset();
    GXReadNumberSeparators();
  }
  bool ok() const { return m_scope->ok(); }

 private:
  std::unique_ptr<quilex::testing::LanguageScope> m_scope;
};

// Numbers as the grid shows them with group separators (format 5, which
// shows a negative number in parentheses) and as users type them with a
// blank sort by their values on the desktops whose separator takes more than
// one byte (French, Russian, Swiss German) or that have none (Bulgarian,
// where the grid groups with its own).
TEST_F(SortKeyTest, GroupedNumbersSortByValueOnEveryDesktop) {
  const double values[] = {22.25, 9, -3, 1.5, 10, 1234.5, 1234567.25, 0.5};
  for (const char* name : {"fr_FR.UTF-8", "ru_RU.UTF-8", "de_CH.UTF-8", "bg_BG.UTF-8", "fi_FI.UTF-8", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    DesktopLanguage desktop(name);
    ASSERT_TRUE(desktop.ok());
    const GX_NUMBER_SEPARATORS& sep = GXNumberSeparators();
    for (int typed = 0; typed < 2; ++typed) {
      LoggingGridWnd* g = MakeGrid(DWORD(std::size(values)), 1);
      std::vector<std::pair<double, std::string>> expected;
      for (DWORD r = 1; r <= std::size(values); ++r) {
        const double v = typed ? values[r - 1] : std::fabs(values[r - 1]);
        CString shown;
        if (typed) {
          // typed with a blank between the thousands
          char digits[64];
          quilex::CSnprintf(digits, sizeof digits, "%.2f", v);
          std::string t = digits;
          t.replace(t.find('.'), 1, sep.decimal);
          for (int at = int(t.find(sep.decimal)) - 3; at > (t[0] == '-' ? 1 : 0); at -= 3) t.insert(size_t(at), " ");
          shown = t.c_str();
        } else {
          GXGetNumberFormattingImp()->FormatValue(shown, TRUE, 5, 2, GXNumberText(v).c_str(), 1);
        }
        g->SetValueRange(CGXCellRange(r, 1), shown, 0, 0);
        expected.emplace_back(v, std::string(shown));
      }
      std::sort(expected.begin(), expected.end());
      std::string want;
      for (const auto& [v, text] : expected) want += (want.empty() ? "" : " | ") + text;
      CGXSortInfoArray keys;
      keys.SetSize(1);
      keys[0].nRC = 1;
      keys[0].sortType = CGXSortInfo::autodetect;
      ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys, 0));
      EXPECT_EQ(Column(g), want) << (typed ? "typed with blanks" : "as the grid shows them");
    }
  }
}

// Times typed as the language writes them ("18.00.00" in Finnish) sort as
// times where the platform reads them, else as texts: never as 0, which
// would keep the column's order.
TEST_F(SortKeyTest, TimesTypedAsTheLanguageWritesThemNeverSortAsZero) {
  for (const char* name : {"fi_FI.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    DesktopLanguage desktop(name);
    ASSERT_TRUE(desktop.ok());
    LoggingGridWnd* g = MakeGrid(4, 1);
    const int times[][3] = {{18, 0, 0}, {12, 15, 0}, {9, 45, 0}, {9, 30, 0}};
    bool read = true;
    for (DWORD r = 1; r <= 4; ++r) {
      COleDateTime t(2024, 1, 1, times[r - 1][0], times[r - 1][1], times[r - 1][2]);
      SYSTEMTIME st;
      t.GetAsSystemTime(st);
      char text[64] = "";
      ::GetTimeFormat(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, sizeof text);
      COleDateTime back;
      read = read && back.ParseDateTime(text, 0, LOCALE_USER_DEFAULT);
      g->SetValueRange(CGXCellRange(r, 1), text, 0, 0);
    }
    const std::string written = Column(g);
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    keys[0].sortType = CGXSortInfo::autodetect;
    ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys, 0));
    EXPECT_NE(Column(g), written) << "the times were taken for 0";
    for (DWORD r = 1; r < 4; ++r) {
      const CString a = g->GetValueRowCol(r, 1), b = g->GetValueRowCol(r + 1, 1);
      COleDateTime ta, tb;
      if (read) {
        ASSERT_TRUE(ta.ParseDateTime(a, 0, LOCALE_USER_DEFAULT) && tb.ParseDateTime(b, 0, LOCALE_USER_DEFAULT));
        EXPECT_LE(ta, tb) << a << " before " << b;
      } else {
        EXPECT_NE(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1),
                  CSTR_GREATER_THAN)
            << a << " before " << b;
      }
    }
  }
}

}  // namespace
