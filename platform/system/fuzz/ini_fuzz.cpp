// INI text: parsing any bytes is safe, writing the document back gives text
// that parses to the same sections, keys and values, and a value set through
// the document reads back unchanged.
#include <platform/profile.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text((const char*)data, size);
  quilex::IniDocument doc;
  doc.Parse(text);
  quilex::IniDocument again;
  again.Parse(doc.Text());
  if (again.Sections() != doc.Sections()) abort();
  for (const std::string& s : doc.Sections()) {
    if (again.Keys(s) != doc.Keys(s)) abort();
    for (const std::string& k : doc.Keys(s)) {
      std::string a, b;
      if (!doc.Get(s, k, &a) || !again.Get(s, k, &b) || a != b) abort();
    }
  }
  doc.Set("Fuzz Section", "Entry", "value 1");
  std::string v;
  if (!doc.Get("fuzz section", "entry", &v) || v != "value 1") abort();
  doc.DeleteSection("Fuzz Section");
  return 0;
}
