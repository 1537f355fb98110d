// Fuzzes the resource-script compiler (preprocessor and parser) and reads
// every template it lays out back with the run-time readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include <platform/resources.h>

#include "rc_compiler.h"

// Serves the input as f.rc and compiles it; a CompileError is an accepted outcome, but a dialog,
// menu or toolbar that compiled and then fails to parse traps. The raw bytes then go to the dialog
// and menu parsers, whose results are ignored because arbitrary input may be refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  quilex::rc::Options o;
  // Includes resolve only here, so no real file is read; f.rc can include itself, which exercises
  // the compiler's handling of recursion.
  o.readFile = [&text](const std::string& p) -> std::optional<std::string> {
    if (p == "f.rc") return text;
    if (p == "x.h") return std::string("#define IDX 5\n");
    return std::nullopt;
  };
  try {
    quilex::rc::CompiledScript s = quilex::rc::CompileScript("f.rc", text, o);
    for (const auto& r : s.resources) {
      // Types given by name have no template parser to check them against.
      if (!r.type.isId) continue;
      if (r.type.id == 5) {
        quilex::DialogTemplate d;
        if (!quilex::ParseDialogTemplate(r.data.data(), r.data.size(), d)) __builtin_trap();
      } else if (r.type.id == 4) {
        quilex::MenuTemplate m;
        if (!quilex::ParseMenuTemplate(r.data.data(), r.data.size(), m)) __builtin_trap();
      } else if (r.type.id == 241) {
        quilex::ToolbarTemplate t;
        if (!quilex::ParseToolbarTemplate(r.data.data(), r.data.size(), t)) __builtin_trap();
      }
    }
    quilex::rc::EmitCpp(s, "fuzz");
  } catch (const quilex::rc::CompileError&) {}
  // the readers on the raw bytes as well
  quilex::DialogTemplate d;
  quilex::ParseDialogTemplate(data, size, d);
  quilex::MenuTemplate m;
  quilex::ParseMenuTemplate(data, size, m);
  return 0;
}
