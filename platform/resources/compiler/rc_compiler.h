// The resource-script compiler: preprocesses a script (with the id headers it
// includes and the platform headers that give the constants), parses every
// resource statement and lays each resource out in the binary form the
// programs read.  Used by quil-rc at build time and by the tests and the fuzz
// target directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quilex::rc {

// "file:line: what is wrong"
struct CompileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A resource type or name: a number, or an upper-case text.
struct NameOrId {
  bool isId = true;
  uint16_t id = 0;
  std::string name;
  bool operator<(const NameOrId& o) const {
    if (isId != o.isId) return isId;
    return isId ? id < o.id : name < o.name;
  }
  bool operator==(const NameOrId& o) const { return isId == o.isId && (isId ? id == o.id : name == o.name); }
};

struct Resource {
  NameOrId type;
  NameOrId name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
  std::string where;  // file:line of the statement
};

struct CompiledScript {
  std::vector<Resource> resources;
  std::map<uint32_t, std::string> strings;  // STRINGTABLE entries (UTF-8)
};

struct Options {
  std::vector<std::string> includeDirs;      // for #include and resource files
  std::vector<std::string> constantHeaders;  // read for their #defines only
  std::map<std::string, std::string> defines;
  // Reads a file; nullopt when it cannot be read.  Defaults to the file system.
  std::function<std::optional<std::string>(const std::string& path)> readFile;
};

// Compiles `text` as if read from `fileName`.  Throws CompileError.
CompiledScript CompileScript(const std::string& fileName, const std::string& text, const Options& options);
// Reads and compiles a script file.
CompiledScript CompileFile(const std::string& path, const Options& options);
// The C++ source that registers the compiled resources with platform_resources.
std::string EmitCpp(const CompiledScript& script, const std::string& moduleTag);

// The value of a constant the compiler knows without any header (those the
// platform headers may lack), or nullopt.
std::optional<uint32_t> BuiltinConstant(const std::string& name);

}  // namespace quilex::rc
