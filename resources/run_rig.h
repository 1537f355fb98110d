// For the programs' tests: the development server's arguments that
// scripts/run starts it with (the rig the programs' defaults fit).
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Empty when scripts/run does not tell them.
inline std::vector<std::string> ScriptsRunServerArgs(const std::string& sourceDir) {
  std::vector<std::string> args;
  FILE* p = popen((sourceDir + "/scripts/run --server-args").c_str(), "r");
  if (!p) return args;
  char line[512] = {};
  const bool read = fgets(line, sizeof line, p) != nullptr;
  if (pclose(p) != 0 || !read) return args;
  std::istringstream words(line);
  for (std::string w; words >> w;) args.push_back(w);
  return args;
}
