// Amount texts from arbitrary bytes under formats chosen by the first
// bytes: a text that parses gives a finite magnitude the format can show,
// and writing it and reading it back gives the same amount, rounded to the
// format's decimals as the cell stores it.
#include <grid/gxcurfmt.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  CGXBCurrencyFormat f(FALSE);
  f.m_nPositiveFormat = data[0] % 5;  // 4: outside the table
  f.m_nNegativeFormat = data[1] % 17;
  f.m_nDecimals = (data[2] & 0x0F) - 1;
  f.m_nIntDigits = (int)(data[3] % 18) - 2;
  if (data[2] & 0x10) f.m_cThousandSep = 0;
  if (data[2] & 0x20) f.m_bLeadingZero = 0;
  if (data[2] & 0x40) {
    f.m_cThousandSep = '.';
    f.m_cDecimalSep = ',';
  }
  if (data[2] & 0x80) f.SetFillChar('*');
  CString text((const char*)data + 4, (int)(size - 4));
  double v = 0;
  BOOL neg = FALSE;
  if (!f.ParseValue(text, &v, &neg)) return 0;
  if (!std::isfinite(v) || v < 0 || v >= CGXBCurrencyFormat::MaxAmount(f.m_nDecimals)) std::abort();
  CString shown;
  f.FormatValue(v, shown, neg);
  // Accepted means shown in full: never the '#' of an amount too wide.
  if (shown.Find('#') >= 0) std::abort();
  double back = 0;
  BOOL backNeg = FALSE;
  if (!f.ParseValue(shown, &back, &backNeg)) std::abort();
  // The cell stores the amount rounded to the shown decimals: the shown
  // text reads back as exactly that amount.
  int d = f.m_nDecimals < 0 ? 0 : f.m_nDecimals > 15 ? 15 : f.m_nDecimals;
  char stored[64];
  snprintf(stored, sizeof stored, "%.*f", d, v);
  if (back != strtod(stored, nullptr)) std::abort();
  if (back != 0 && backNeg != neg) std::abort();
  return 0;
}
