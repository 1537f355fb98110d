// The command line that starts the server: its path as one quoted word, read
// back by the platform's splitter exactly as written.
#pragma once

#include <string>

namespace quilex {

// Appends word in double quotes.  Inside the quotes the splitter halves a
// run of backslashes that stands before a quote and takes an odd one's last
// backslash as escaping the quote; backslashes elsewhere stand as they are.
// So a quote is written as \", and a run of backslashes before a quote (the
// word's own, or the closing one) is doubled.
inline void AppendQuotedWord(std::string& line, const char* word) {
  line += '"';
  for (const char* p = word;; ++p) {
    size_t backslashes = 0;
    while (*p == '\\') {
      ++backslashes;
      ++p;
    }
    if (!*p) {
      line.append(2 * backslashes, '\\');
      break;
    }
    if (*p == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    line += *p;
  }
  line += '"';
}

// "<path>" <argument>
inline std::string ServerCommandLine(const char* path, const char* argument) {
  std::string line;
  AppendQuotedWord(line, path);
  line += ' ';
  line += argument;
  return line;
}

}  // namespace quilex
