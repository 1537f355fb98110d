// Printer device blocks (DEVNAMES, DEVMODE) from untrusted bytes: the first
// byte splits the input into the names block and the mode block.
#include <platform/printing.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = data[0] * (size - 1) / 255;
  const uint8_t* rest = data + 1;
  quilex::framework::PrinterChoice choice;
  quilex::framework::ReadDeviceBlocks(rest, split, rest + split, size - 1 - split, choice);
  return 0;
}
