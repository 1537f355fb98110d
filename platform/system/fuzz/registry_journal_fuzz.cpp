// The store's journal folded into the store in memory: any store and journal
// bytes give either no result or a store no larger than the two together,
// whose header names no journal, and never a read outside the bytes.
// Input: the store's length (4 bytes, little-endian, taken modulo the rest),
// the store, then the journal.
#include <platform/registry.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t rest = size - 4;
  const uint32_t given = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  const size_t storeSize = rest ? given % (rest + 1) : 0;
  // Copies of their exact sizes, so that reads past either end are caught.
  const std::string store(reinterpret_cast<const char*>(data) + 4, storeSize);
  const std::string journal(reinterpret_cast<const char*>(data) + 4 + storeSize, rest - storeSize);
  std::string image = "untouched";
  if (quilex::FoldRegistryJournal(store, journal, &image)) {
    if (image.size() < 100 || image.size() > store.size() + journal.size()) abort();
    if (image[18] != 1 || image[19] != 1) abort();
  }
  return 0;
}
