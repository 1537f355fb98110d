// quil-rc: compiles a resource script into a C++ source.
//   quil-rc [-I dir]... [-C constants-header]... [-D name[=value]]... [--tag name] -o out.cpp script.rc
// A bad script prints "file:line: what is wrong" and exits with 1 (nothing is written).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "rc_compiler.h"

// Turns the command line into Options, compiles one script and emits its C++ source. The readFile
// callback records each path it reads, and that list becomes the prerequisites of the depfile once
// compiling has succeeded. The source goes to a temporary file that is renamed onto the output
// last, so a script error leaves an earlier output as it was. Wrong usage exits with 2, a failed
// compile or source write with 1.
int main(int argc, char** argv) {
  quilex::rc::Options opt;
  std::string out, in, tag, depfile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the text glued to the flag or, when there is none, the next argument, moving i past
    // it: "-Iinc" and "-I inc" both give "inc".
    auto value = [&](const char* flag) -> std::string {
      if (a.size() > std::strlen(flag)) return a.substr(std::strlen(flag));
      if (i + 1 >= argc) {
        std::cerr << "quil-rc: " << flag << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) opt.includeDirs.push_back(value("-I"));
    else if (a.rfind("-C", 0) == 0) opt.constantHeaders.push_back(value("-C"));
    else if (a.rfind("-D", 0) == 0) {
      std::string d = value("-D");
      size_t eq = d.find('=');
      // Only the first '=' splits: "A=B=C" defines A as "B=C", "A=" defines it as empty, and a
      // bare "A" as "1".
      opt.defines[d.substr(0, eq)] = eq == std::string::npos ? "1" : d.substr(eq + 1);
    } else if (a == "-o") out = value("-o");
    else if (a == "--tag") tag = value("--tag");
    else if (a == "--depfile") depfile = value("--depfile");
    else if (!a.empty() && a[0] == '-') {
      std::cerr << "quil-rc: unknown option " << a << "\n";
      return 2;
    } else in = a;
  }
  if (in.empty() || out.empty()) {
    std::cerr << "usage: quil-rc [-I dir] [-C header] [-D name=value] [--tag name] -o out.cpp script.rc\n";
    return 2;
  }
  if (tag.empty()) {
    // Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole name is the tag.
    tag = in.substr(in.find_last_of('/') + 1);
  }
  // every file read (scripts, headers, bitmaps) goes into the depfile
  std::vector<std::string> read;
  opt.readFile = [&read](const std::string& path) -> std::optional<std::string> {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return std::nullopt;
    read.push_back(path);
    return ss.str();
  };
  try {
    quilex::rc::CompiledScript s = quilex::rc::CompileFile(in, opt);
    std::string text = quilex::rc::EmitCpp(s, tag);
    std::string tmp = out + ".tmp";
    {
      // The enclosing block ends the stream's life, so it is flushed and closed before the rename.
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << text;
      if (!f) {
        std::cerr << "quil-rc: cannot write " << tmp << "\n";
        return 1;
      }
    }
    if (!depfile.empty()) {
      std::ofstream d(depfile, std::ios::trunc);
      auto esc = [](const std::string& p) {
        std::string o;
        for (char c : p) {
          if (c == ' ' || c == '#') o += '\\';
          if (c == '$') o += '$';
          o += c;
        }
        return o;
      };
      d << esc(out) << ":";
      for (const std::string& p : read) d << " \\\n  " << esc(p);
      d << "\n";
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
      std::cerr << "quil-rc: cannot write " << out << "\n";
      return 1;
    }
  } catch (const quilex::rc::CompileError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
