// The resource-script compiler's entry points.
#include "rc_compiler.h"

#include <fstream>
#include <sstream>

#include "rc_compiler_internal.h"

namespace quilex::rc {

// Runs a fresh Compiler for each script, so macros and tokens do not carry over between calls;
// CompileFile first gets the text from the readFile callback, or from disk when none is set.
CompiledScript CompileScript(const std::string& fileName, const std::string& text, const Options& options) {
  detail::Compiler c(options);
  return c.Run(fileName, text);
}

CompiledScript CompileFile(const std::string& path, const Options& options) {
  Options o = options;
  std::optional<std::string> text;
  if (o.readFile) {
    text = o.readFile(path);
  } else {
    std::ifstream f(path, std::ios::binary);
    if (f) {
      std::ostringstream ss;
      ss << f.rdbuf();
      text = ss.str();
    }
  }
  if (!text) throw CompileError(path + ":0: cannot read the script");
  return CompileScript(path, *text, o);
}

}  // namespace quilex::rc
