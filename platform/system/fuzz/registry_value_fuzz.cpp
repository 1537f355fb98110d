// Registry value decoding: any type and bytes give either a sound value or a
// clear error, and never a read outside the bytes.
#include <platform/registry.h>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DWORD type = data[0] % 16;
  // Copy the bytes to a buffer of their exact size so overreads are caught.
  uint8_t* bytes = (uint8_t*)malloc(size - 1 ? size - 1 : 1);
  memcpy(bytes, data + 1, size - 1);
  quilex::DecodedValue d = quilex::DecodeRegistryValue(type, bytes, size - 1);
  if (d.ok()) {
    if (type == REG_DWORD && size - 1 != 4) abort();
    if (type == REG_QWORD && size - 1 != 8) abort();
    if ((type == REG_SZ || type == REG_EXPAND_SZ) &&
        (d.text.size() > size - 1 || memchr(d.text.data(), 0, d.text.size())))
      abort();
    size_t total = 0;
    for (const std::string& s : d.strings) {
      if (s.empty() || memchr(s.data(), 0, s.size())) abort();
      total += s.size() + 1;
    }
    if (total > size) abort();
  } else if (type == REG_SZ || type == REG_BINARY || type == REG_NONE || type == REG_MULTI_SZ) {
    abort();  // these types accept any bytes
  }
  free(bytes);
  return 0;
}
