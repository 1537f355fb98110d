// Cell values typed or pasted: number parsing, value formatting by every
// format code, a shown date text or number text read back in its format,
// and both date/time parsers must never crash.
#include <grid/gxdatetime.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstyle.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  unsigned code = data[0] & 31, places = data[1] & 15;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  CGXNumberFormattingImp num;
  double d = 0;
  unsigned f = 0, p = 0;
  num.ParseNumber(text.c_str(), d, &f, &p);
  CString s;
  num.FormatValue(s, TRUE, code, places, text.c_str(), 1);
  num.FormatValue(s, TRUE, code, places, text.c_str(), 0);
  // a changed shown text read in a date or time format, with what the
  // format does not show from a date the text may also name
  CGXStyle style;
  style.SetFormat(code).SetPlaces(places);
  double read = 0;
  GXReadShownDateTime(style, d != 0 ? d : 43905.750422, CString(text.c_str()), read);
  // and in a number format, with the digits, sign and fraction it does not
  // show taken from a number the text may also name
  EnableNumberFormatting();
  GXReadShownNumber(style, d != 0 ? d : -1234.56789, CString(text.c_str()), read);
  CGXNoOleDateTimeImp noOle;
  CGXOleDateTimeImp ole;
  struct tm t;
  GX_TIMESTAMP ts;
  int order = data[1] % 5;
  noOle.ParseDateTime(t, text.c_str(), order);
  if (noOle.ParseTimeStamp(ts, text.c_str(), order)) noOle.FormatTimeStamp(s, ts);
  if (ole.ParseTimeStamp(ts, text.c_str(), order)) ole.FormatTimeStamp(s, ts);
  return 0;
}
