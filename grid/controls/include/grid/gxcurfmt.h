// The number format of the currency edit: currency symbol and its place for
// positive and negative amounts, grouping, separators, leading zero, fill
// character and fixed integer width, decimals and the colours the edit
// draws with.  It turns a magnitude and a sign into a text and reads such a
// text back, ignoring what stands before and after the number.
#pragma once

#include <platform/cstring.h>
#include <platform/gdi.h>

class CGXBCurrencyFormat {
 public:
  // No format reads or shows a magnitude of more than 15 integer digits.
  static constexpr double kMaxMagnitude = 1e15;
  static constexpr int kMaxDecimals = 15;
  static constexpr int kMaxIntDigits = 15;
  // The magnitude below which a double holds every amount of so many
  // decimals (2^46, about 7.04e13, for two): a format reads and shows only
  // amounts below it, so that what is typed is what is kept to the last
  // decimal.  At most kMaxMagnitude.
  static double MaxAmount(int nDecimals);

  explicit CGXBCurrencyFormat(BOOL bFromLocale = TRUE);
  CGXBCurrencyFormat(const CGXBCurrencyFormat& f) { Copy(f); }
  CGXBCurrencyFormat& operator=(const CGXBCurrencyFormat& f) {
    Copy(f);
    return *this;
  }
  virtual ~CGXBCurrencyFormat() = default;

  // FALSE when the text has only one of "(" and ")", has no digit, holds
  // something other than digits and separators inside the number, or gives
  // a magnitude the format cannot show (more integer digits than the fixed
  // width, not finite, or not below MaxAmount, also once rounded to the
  // shown decimals).  What it accepts FormatValue shows without '#', and
  // that text reads back as the amount rounded to the decimals.
  virtual BOOL ParseValue(LPCTSTR pszText, double* pValue, BOOL* pbNegative) const;
  virtual void FormatValue(double dMagnitude, CString& strOut, BOOL bNegative) const;
  // Index of the last c (the decimal separator when c is 0), -1 when none.
  virtual int FindDecimalSeparator(LPCTSTR pszText, char c = 0) const;
  // From the number's first character to its last digit; FALSE (both -1)
  // when the text has no digit.
  virtual BOOL GetNumberBounds(LPCTSTR pszText, int* pnStart, int* pnEnd) const;
  virtual void Copy(const CGXBCurrencyFormat& f);
  virtual BOOL IsEqual(const CGXBCurrencyFormat& f) const;
  virtual BOOL IsNotEqual(const CGXBCurrencyFormat& f) const { return !IsEqual(f); }

  void InitFromLocale();
  // Refuses the digits 1 to 9 (they would read as part of the amount).
  BOOL SetFillChar(char c);
  void InsertGrouping(CString& str, int nGroup) const;

  void SetBackgroundColor(COLORREF cr) {
    m_crBack = cr;
    m_nColorFlags |= 0x1;
  }
  void SetNegativeColor(COLORREF cr) {
    m_crNegative = cr;
    m_nColorFlags |= 0x2;
  }
  void SetPositiveColor(COLORREF cr) {
    m_crPositive = cr;
    m_nColorFlags |= 0x4;
  }
  BOOL GetBackgroundColor(COLORREF& cr) const { return Get(0x1, m_crBack, cr); }
  BOOL GetNegativeColor(COLORREF& cr) const { return Get(0x2, m_crNegative, cr); }
  BOOL GetPositiveColor(COLORREF& cr) const { return Get(0x4, m_crPositive, cr); }

  // The sign pattern rows: prefix and suffix, "%s" standing for the symbol.
  static BOOL GetPositivePattern(int nRow, CString& prefix, CString& suffix);
  static BOOL GetNegativePattern(int nRow, CString& prefix, CString& suffix);

  int m_bLeadingZero = 1;
  BOOL m_bDecimalLine = FALSE;
  CString m_strCurrencySymbol = "$";
  CString m_strGrouping = "3;0";
  char m_cThousandSep = ',';
  char m_cDecimalSep = '.';
  char m_cFillChar = ' ';
  COLORREF m_crBack = 0;
  COLORREF m_crNegative = 0;
  COLORREF m_crPositive = 0;
  COLORREF m_crDecimalLine = 0;
  int m_nColorFlags = 0;
  int m_nPositiveFormat = 0;
  int m_nNegativeFormat = 0;
  int m_nIntDigits = -1;
  int m_nDecimals = 2;

 private:
  BOOL Get(int flag, COLORREF v, COLORREF& out) const {
    if (!(m_nColorFlags & flag)) return FALSE;
    out = v;
    return TRUE;
  }
  int Decimals() const;
  int IntDigits() const;
};
