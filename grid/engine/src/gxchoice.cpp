// Choice lists.  No fixed buffers: fields of any length are compared whole
// up to the limits the lists define, and the sort is reentrant.
#include <grid/gxchoice.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Start and length of field n of a line, or false.
bool Field(const char* line, int n, size_t& start, size_t& len) {
  if (!line || n < 0) return false;
  const char* p = line;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, '\t');
    if (!p) return false;
    ++p;
  }
  const char* end = std::strchr(p, '\t');
  start = (size_t)(p - line);
  len = end ? (size_t)(end - p) : std::strlen(p);
  return true;
}

// The lines of a list in one pass (taking each first line off a copy of
// the rest would copy the list once per line).  A CR LF, a CR or a LF ends
// a line; a text after the last break is the last line.
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  for (const char* p = text ? text : ""; *p;) {
    const char* br = std::strpbrk(p, "\r\n");
    if (!br) {
      lines.emplace_back(p);
      break;
    }
    lines.emplace_back(p, size_t(br - p));
    p = br + ((br[0] == '\r' && br[1] == '\n') ? 2 : 1);
  }
  return lines;
}
}  // namespace

int GetTabbedColumnText(LPCTSTR pszLine, int nColumn, LPTSTR pszBuffer, int nMaxLength) {
  if (!pszBuffer || nMaxLength < 0) return -1;
  pszBuffer[0] = 0;
  size_t start = 0, len = 0;
  if (!Field(pszLine, nColumn, start, len)) return -1;
  len = quilex::CopyWholeChars(pszBuffer, (size_t)nMaxLength + 1, std::string_view(pszLine + start, len));
  return (int)(start + len);
}

CString GetTabbedColumnText(LPCTSTR pszLine, int nColumn) {
  size_t start = 0, len = 0;
  if (!Field(pszLine, nColumn, start, len)) return CString();
  return CString(pszLine + start, (int)len);
}

int ExtractFirstLine(CString& text, CString& line) {
  const char* s = text;
  const char* br = std::strpbrk(s, "\r\n");
  if (!br) {
    line = text;
    text.Empty();
    return -1;
  }
  int pos = (int)(br - s);
  line = CString(s, pos);
  int skip = (br[0] == '\r' && br[1] == '\n') ? 2 : 1;
  text = CString(br + skip);
  return pos;
}

int FindChoiceListItem(LPCTSTR pszText, int nColumn, LPCTSTR pszChoiceList, BOOL bSkipFirstLine, CString& line,
                       BOOL bExact) {
  line.Empty();
  const char* text = pszText ? pszText : "";
  const size_t tl = std::strlen(text);
  const quilex::NoCaseText folded({text, tl});
  // walked in place: a column of cells looks its values up in one list,
  // and splitting or copying it for each cell would cost the list each time
  int index = bSkipFirstLine ? -1 : 0;
  for (const char* p = pszChoiceList ? pszChoiceList : ""; *p; ++index) {
    // one pass over the line: field nColumn (empty where the line has
    // fewer) and the line's end
    const char *f = nColumn == 0 ? p : nullptr, *fend = nullptr;
    int tabs = 0;
    const char* q = p;
    for (; *q && *q != '\r' && *q != '\n'; ++q) {
      if (*q != '\t') continue;
      ++tabs;
      if (tabs == nColumn) f = q + 1;
      else if (tabs == nColumn + 1 && f) fend = q;
    }
    if (index >= 0) {
      // compared up to its first 127 bytes, in whole characters
      const size_t fl = f ? quilex::WholeCharsIn(f, (size_t)((fend ? fend : q) - f), 127) : 0;
      // without bExact the field starts with text in either case, as the
      // user's language folds it (a fold may change a letter's length)
      const bool match = bExact ? fl == tl && (tl == 0 || std::memcmp(f, text, tl) == 0)
                                : tl == 0 || folded.StartOf({f ? f : "", fl}) != std::string::npos;
      if (match) {
        line = CString(p, (int)(q - p));
        return index;
      }
    }
    if (!*q) break;
    p = q + ((q[0] == '\r' && q[1] == '\n') ? 2 : 1);
  }
  return -1;
}

void SortChoiceList(CString& choiceList, int nColumn, BOOL bKeepFirstLine) {
  std::vector<std::string> lines = Lines(choiceList);
  std::string head;
  if (bKeepFirstLine && !lines.empty()) {
    head = lines.front();
    lines.erase(lines.begin());
  }
  auto key = [nColumn](const std::string& l) {
    std::string k = nColumn == 0 ? l : std::string((LPCTSTR)GetTabbedColumnText(l.c_str(), nColumn));
    if (k.size() > 128) k.resize(128);
    return k;
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return quilex::CollateText(key(a), key(b), NORM_IGNORECASE) < 0;  // the user's order
  });
  std::string out;
  if (bKeepFirstLine) out += head + "\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  choiceList = out.c_str();
}
