// Dates written in any strftime form and any text read as a date, in an
// English, a German and a Turkish desktop's language and in tables whose
// C library forms are the input's own: every form ends in a text, every
// text in a date or a refusal, and a date read writes a text that reads
// back as the same date.
#include <platform/core.h>
#include <platform/locale.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  quilex::LocaleTable table;
  switch (data[0] % 4) {
    case 0: table = quilex::EnglishUSLocale(); break;
    case 1: table = quilex::GermanTestLocale(); break;
    case 2: table = quilex::TurkishTestLocale(); break;
    default:
      // the input as the locale's own forms: "%x", "%X" and "%c" of it
      table = quilex::EnglishUSLocale();
      table.strftimeDate = table.strftimeTime = table.strftimeDateTime = text;
  }
  quilex::LocaleScope scope(table);
  const COleDateTime date(
      COleDateTime(100 + data[1] * 37, 1 + data[1] % 12, 1 + data[1] % 28, data[1] % 24, data[1] % 60, data[1] % 59));
  (void)date.Format(text.c_str());
  (void)date.Format("%x %X %c %#x %#c");
  COleDateTime read;
  if (read.ParseDateTime(text.c_str())) {
    COleDateTime again;
    const CString shown = read.Format();
    if (!again.ParseDateTime(shown) || again.Format() != shown) __builtin_trap();
  }
  return 0;
}
