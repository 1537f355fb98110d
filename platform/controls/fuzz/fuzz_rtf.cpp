// The RTF reader on arbitrary bytes; what it reads must write and read back
// to the same text, and a second write must be byte-identical.
#include <cstdlib>
#include <string>

#include "richdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quilex::richedit;
  const std::string in(reinterpret_cast<const char*>(data), size);
  Doc doc;
  if (!ReadRtf(in, CharFmt{}, &doc)) return 0;
  const std::string once = WriteRtf(doc, 0, doc.Size());
  Doc again;
  if (!ReadRtf(once, CharFmt{}, &again)) abort();
  if (again.Text() != doc.Text()) abort();
  if (WriteRtf(again, 0, again.Size()) != once) abort();
  return 0;
}
