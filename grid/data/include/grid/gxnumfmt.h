// Number formatting: value texts shown by number format code and places, and
// numbers typed in the user's notation.
#pragma once

#include <platform/core.h>

#include <cstddef>
#include <string>
#include <vector>

// The locale's decimal and thousands separators, read by the library at
// start-up ('.' and ',' until then).  Each is one whole character of UTF-8
// with its terminating zero: a French or Russian thousands separator (a
// narrow no-break space) takes three bytes.
struct GX_NUMBER_SEPARATORS {
  char decimal[5] = ".";
  char thousands[5] = ",";
};
GX_NUMBER_SEPARATORS& GXNumberSeparators();

// A number written in C notation ("-1234.5", "1e-05", as value texts and
// formulas hold it) in the user's notation: its decimal point becomes the
// locale's decimal separator, nothing else changes, so that ParseNumber
// reads it back as the same number.  Any other text is returned as it is.
CString GXUserNotation(const CString& cText);

// The characters of numbers in the user's notation: the locale's decimal
// separator, and the group separators written between the digits before
// it: the locale's own, the one the grid groups with where the locale has
// none, and a blank (a no-break or narrow no-break space too), as users type
// them.  Each is one whole character.  A separator groups as the locale
// does (its group sizes from the right, the last repeated) or by threes, as
// the grid shows numbers.
struct GXUserNumberNotation {
  wchar_t decimal = L'.';
  std::vector<wchar_t> groups;
  std::vector<size_t> sizes;

  GXUserNumberNotation();
  bool IsGroup(wchar_t c) const;
  // Whether the digit runs of a whole part that separators split (left to
  // right) are grouped: each after the first as long as its group, the
  // first no longer.
  bool Grouped(const std::vector<size_t>& runs) const;
};

// The number a text writes in the user's notation, white space around it
// passed over: its group separators left out where they group the digits
// before the decimal separator, a negative number also in parentheses as
// the grid shows it ("(1.234,50)"), the rest read by the locale's number
// reader.  With bKeyTest, only a text of digits, "e", the notation's
// separators, a minus sign first and a sign that follows the "e" counts, as
// the automatic key type asks.
bool GXReadUserNumber(const CString& text, const GXUserNumberNotation& n, BOOL bKeyTest, double& value);

class CGXStyle;

// The style includes a number format that shows a number as a date or a
// time (codes 8-11, 13, 16-18, 25-27: GXIsDateTimeCode).
BOOL GXIsDateTimeFormat(const CGXStyle& style);
bool GXIsDateTimeCode(unsigned nFormat);

// The number a date or time text in the style's date or time format stands
// for (a text the cell showed, changed), where what the format does not
// show comes from old: the year and the time of a day and month, the day of
// a month and year, the century of a two-digit year, the date of a time,
// the seconds, and the part of a second.  False when the text is no date
// or time of that format (nor the style one of them).
bool GXReadShownDateTime(const CGXStyle& style, double old, const CString& text, double& value);

// A number read from a shown text changed (`changed`), with what the format
// did not show of the number held (`held`, shown as a text that read as
// `shown`) kept: changed + (held - shown), in the decimals the numbers are
// written with ("$12.35" of 12.345 changed to "$13.35" is 13.345) where that
// is the exact sum to its last place, else the exact sum rounded once (the
// binary digits of 0.30000000000000004 shown "0.3" stay with "0.4").
double GXWithHiddenPart(double held, double shown, double changed);

// The number a text in the style's number format stands for (codes 1-7, 14,
// 23, 24, 28: a text the cell showed, changed), where what the format does
// not show comes from old: the decimals it rounds away, the fraction and
// the sign a hexadecimal number does not show; kept where the text is the
// format's own text of the number it reads and the number kept shows as
// that text too.  Whatever the format writes for a number reads as that
// number as far as the format shows it (an exponent, a tiny or huge
// percentage, a fraction, every hexadecimal digit).  False when the text is
// no number of that format (a placeholder: " Format? ", " Percent! ", "?"),
// nor the style one of these formats.
bool GXReadShownNumber(const CGXStyle& style, double old, const CString& text, double& value);

// The number a text in the style's number format writes, alone (codes 1-7,
// 14, 23, 24, 28: "12.5%", " 2 1/4", "0xFF" typed or pasted as the format
// shows numbers).  False for any other text.
bool GXReadFormatText(const CGXStyle& style, const CString& text, double& value);

// The codes that show a number as its value text (0, 15, 19-22).
bool GXShowsOwnText(unsigned nFormat);

// The number a value text shown for old (`shown`: C notation, as a data
// store gives it, a formula sheet with fewer digits than the number has:
// GXShownNumberText), changed into `text`: the number `text` writes in C
// notation, with the digits `shown` did not show kept where `text` shows
// no more of them.  False when `text` is no number in C notation.
bool GXReadShownValueText(double old, const CString& shown, const CString& text, double& value);

// A text the style's number format shows for old that stands for no number
// (" Format? ", " Percent! ", "?"): the text is no value of the cell.
bool GXIsPlaceholderText(const CGXStyle& style, double old, const CString& shown);

// The number a text writes in the user's notation by ParseNumber's rules
// (TRUE: ParseNumber).  bTyped: as typed text is read, at most 257
// characters and 19 group separators; otherwise a number of any length, as
// a format writes huge ones.  A text beyond the largest number is none.
// pPlain gets the number in C notation ("-1234.5" of "(1,234.50)").
bool GXReadNumberText(const char* pszValue, bool bTyped, double& d, std::string* pPlain, unsigned* pnFormat,
                      unsigned* pnPlaces);

// The text writes a number as ParseNumber reads typed text, but one beyond
// the largest number ("1e309", "-3.2e+450"): no number, and no text either.
bool GXIsNumberBeyondRange(const char* pszValue);

class CGXAbstractNumberFormattingImp {
 public:
  virtual ~CGXAbstractNumberFormattingImp() = default;
  // The display text of a value by the style's number format and places (the
  // value as it stands when the style includes no format); nValueType 1 marks
  // a number.  A null pszValue stands for the style's own value and value type.
  virtual CString& FormatValue(CString& strRet, const CGXStyle& style, LPCTSTR pszValue, unsigned nValueType) = 0;
  // FormatValue for a style's format given as its include bit, its number
  // format code (0-31) and its places (0-15).
  CString& FormatValue(CString& strRet, BOOL bIncludeFormat, unsigned nFormat, unsigned nPlaces, LPCTSTR pszValue,
                       unsigned nValueType);
  // TRUE when the whole text is a number (a finite one); then d is set and,
  // when both pointers are given, the format code and places the text
  // implies.
  virtual BOOL ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces) = 0;
};

class CGXNumberFormattingImp : public CGXAbstractNumberFormattingImp {
 public:
  using CGXAbstractNumberFormattingImp::FormatValue;
  CString& FormatValue(CString& strRet, const CGXStyle& style, LPCTSTR pszValue, unsigned nValueType) override;
  BOOL ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces) override;
};

// The installed number-formatting implementation (application-wide; null
// until enabled).
CGXAbstractNumberFormattingImp* GXGetNumberFormattingImp();
void EnableNumberFormatting();
void GXRemoveNumberFormattingImp();

// Single-line text drawn at an angle inside a rectangle, aligned by DrawText
// flags (the DC's font carries the angle).
class CDC;
class CGXAbstractDrawRotatedTextImp {
 public:
  virtual ~CGXAbstractDrawRotatedTextImp() = default;
  // nCount -1: the whole text; orientation in tenths of a degree; pClip null:
  // clipped to the rectangle.  Returns 0.
  virtual int DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nCount, const RECT& rect, UINT nFormat, LONG lfOrientation,
                              const RECT* pClip) = 0;
};

class CGXDrawRotatedTextImp : public CGXAbstractDrawRotatedTextImp {
 public:
  int DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nCount, const RECT& rect, UINT nFormat, LONG lfOrientation,
                      const RECT* pClip) override;
};

// Where text of extent (cx, cy) starts when drawn at the orientation inside rect.
POINT GXRotatedTextOrigin(int cx, int cy, const RECT& rect, UINT nFormat, LONG lfOrientation);

CGXAbstractDrawRotatedTextImp* GXGetDrawRotatedTextImp();
void EnableDrawRotatedText();
void GXRemoveDrawRotatedTextImp();
