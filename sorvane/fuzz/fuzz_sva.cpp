// Configuration files (*.sva): any text either loads into a document that
// saves and loads again, or is refused with a message.
#include <sorvane/sorvane_doc.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quilex::sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SorvaneDocCore doc;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!doc.LoadConfigurationText(text, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string saved = doc.SaveConfigurationText();
  SorvaneDocCore again;
  if (!again.LoadConfigurationText(saved, error)) std::abort();
  if (again.SaveConfigurationText() != saved) std::abort();
  return 0;
}
