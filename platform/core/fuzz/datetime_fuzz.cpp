// Dates written in any strftime form and any text read as a date, in an
// English, a German and a Turkish desktop's language and in tables whose
// C library forms, eras and own digits are the input's own: every form ends in a text, every
// text in a date or a refusal, and a date read writes a text that reads
// back as the same date.
#include <platform/core.h>
#include <platform/locale.h>

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  quilex::LocaleTable table;
  switch (data[0] % 5) {
    case 0: table = quilex::EnglishUSLocale(); break;
    case 1: table = quilex::GermanTestLocale(); break;
    case 2: table = quilex::TurkishTestLocale(); break;
    case 3:
      // the input as the locale's own forms: "%x", "%X", "%c", "%r" and the era's
      table = quilex::EnglishUSLocale();
      table.strftimeDate = table.strftimeTime = table.strftimeDateTime = text;
      table.strftimeTimeAmPm = table.strftimeEraDate = table.strftimeEraTime = table.strftimeEraDateTime = text;
      break;
    default: {
      // the input's lines as the eras and the language's own digits of a
      // desktop whose dates are written in them
      table = quilex::EnglishUSLocale();
      table.strftimeDate = table.strftimeEraDate = "%EY%m/%Od";
      table.strftimeDateTime = table.strftimeEraDateTime = "%Ex %OH:%OM %EC%Ey %OC%Oy";
      for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        quilex::LocaleEra era;
        if (quilex::ReadLocaleEra(line, era)) table.eras.push_back(era);
        else if (table.altDigits.size() < 100) table.altDigits.push_back(line);
        from = end + 1;
      }
    }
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
