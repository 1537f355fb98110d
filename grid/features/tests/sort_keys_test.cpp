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
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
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

// Numbers of every language's notation, written with its own group
// separator, a blank, the grid's own one or none, sort by their values, by
// the automatic key type and as numbers; among texts they sort as texts, in
// the collation's order, and no number counts as 0.
TEST_F(SortKeyTest, NumbersInEveryLanguagesNotationSortByTheirValues) {
  const std::vector<NumberNotation>& languages = EveryLanguagesNotation();
  ASSERT_GT(languages.size(), 100u) << "the C library's locale sources";
  LoggingGridWnd* g = MakeGrid(2, 1);
  const bool ok = rc::check([&] {
    const NumberNotation& n = *rc::gen::elementOf(languages);
    UserLanguageScope language(TableOf(n));
    const std::string gridGroup = GXNumberSeparators().thousands;
    const auto cents = *rc::gen::container<std::vector<long long>>(
        *rc::gen::inRange(2, 12),
        rc::gen::oneOf(rc::gen::inRange(-100000LL, 100000LL), rc::gen::inRange(-1000000000000LL, 1000000000000LL)));
    const int places = *rc::gen::inRange(0, 3);
    std::vector<std::string> groups = {"", " ", gridGroup};
    if (!n.thousands.empty()) groups.push_back(n.thousands);
    const auto words = *rc::gen::container<std::vector<std::string>>(
        *rc::gen::inRange(0, 3), rc::gen::element<std::string>("Zebra", "apfel", "\xC3\x84pfel", "x1", "n/a"));
    const int type = *rc::gen::element(int(CGXSortInfo::autodetect), int(CGXSortInfo::numeric));
    struct Row {
      std::string text;
      double value;
    };
    std::vector<Row> rows;
    for (long long c : cents) {
      const long long shown = places == 0 ? c / 100 * 100 : places == 1 ? c / 10 * 10 : c;
      const std::string group = *rc::gen::elementOf(groups);
      // a blank or the grid's separator groups by threes where the language groups not
      const std::vector<int> grouping = n.grouping.empty() || n.grouping[0] <= 0 ? std::vector<int>{3} : n.grouping;
      rows.push_back({Written(shown, places, n.decimal, group, grouping), double(shown) / 100});
    }
    for (const std::string& w : words) rows.push_back({w, NAN});
    g->SetRowCount(DWORD(rows.size()), 0);
    for (DWORD r = 1; r <= rows.size(); ++r) g->SetValueRange(CGXCellRange(r, 1), rows[r - 1].text.c_str(), 0, 0);
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    keys[0].sortType = type;
    RC_ASSERT(g->SortRows(CGXCellRange().SetTable(), keys, 0));
    std::map<std::string, double> valueOf;
    for (const Row& row : rows) valueOf[row.text] = row.value;
    // the automatic type takes a column of texts that all read as dates
    // ("1,5" is the 5th of January) for dates
    bool dates = type == CGXSortInfo::autodetect;
    for (const Row& row : rows) dates = dates && COleDateTime().ParseDateTime(row.text.c_str(), 0, LOCALE_USER_DEFAULT);
    for (DWORD r = 1; r < rows.size(); ++r) {
      const CString a = g->GetValueRowCol(r, 1), b = g->GetValueRowCol(r + 1, 1);
      if (dates) {
        COleDateTime da, db;
        da.ParseDateTime(a, 0, LOCALE_USER_DEFAULT);
        db.ParseDateTime(b, 0, LOCALE_USER_DEFAULT);
        RC_ASSERT(!(db < da));
      } else if (words.empty()) {
        RC_ASSERT(valueOf[std::string(a)] <= valueOf[std::string(b)]);
      } else {
        RC_ASSERT(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1) !=
                  CSTR_GREATER_THAN);
      }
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
