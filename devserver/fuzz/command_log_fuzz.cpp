// The command log reader must refuse any text cleanly.
#include <devserver/Hardware.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Parses arbitrary bytes as a command log. Rejected text passes; accepted text is formatted and
// parsed again, and a failure or different blocks trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<quilex::devserver::LoggedBlock> blocks;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (quilex::devserver::ParseCommandLog(text, blocks, error)) {
    std::string again;
    for (const auto& b : blocks) again += quilex::devserver::FormatLogLine(b) + "\n";
    std::vector<quilex::devserver::LoggedBlock> back;
    if (!quilex::devserver::ParseCommandLog(again, back, error) || back != blocks) __builtin_trap();
  }
  return 0;
}
