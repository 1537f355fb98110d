// The server's command line is read back by the platform's splitter as the
// path and the one argument, whatever the path holds.
#include "CommandLine.h"

#include <platform/process.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ServerCommandLine, SplitterReadsBackThePathAndTheArgument) {
  const char* const paths[] = {
      "/opt/quil/bin/quil-server",
      "/opt/quil server/bin/quil server",  // blanks
      "C:\\Program Files\\Quil\\server.exe",
      "C:\\Quil\\",                // a backslash before the closing quote
      "C:\\Quil Data\\\\",         // two of them, and a blank
      "odd\\\\\\",                 // three
      "say \"hi\".exe",            // quotes
      "a\\\"b",                    // a backslash before a quote
      "a\\\\\"b\\",                // two before a quote, one at the end
      "\\\\server\\share\\x y\\",  // a network path
      "\t tabs and\tblanks ",
      "",
  };
  for (const char* path : paths) {
    const std::string line = quilex::ServerCommandLine(path, "/Automation");
    EXPECT_EQ(quilex::SplitCommandLine(line), (std::vector<std::string>{path, "/Automation"})) << line;
  }
}

TEST(ServerCommandLine, EveryShortPathOfQuotesBackslashesAndBlanksReadsBack) {
  // Every path of up to six characters over the characters that quoting
  // treats apart.
  const char alphabet[] = {'a', ' ', '\\', '"', '\t'};
  std::vector<std::string> paths = {""};
  for (size_t begin = 0, length = 0; length < 6; ++length) {
    const size_t end = paths.size();
    for (size_t i = begin; i < end; ++i)
      for (char c : alphabet) paths.push_back(paths[i] + c);
    begin = end;
  }
  int wrong = 0;
  for (const std::string& path : paths) {
    const std::string line = quilex::ServerCommandLine(path.c_str(), "/Automation");
    if (quilex::SplitCommandLine(line) != std::vector<std::string>{path, "/Automation"} && ++wrong <= 5)
      ADD_FAILURE() << "[" << path << "] -> [" << line << "]";
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
