/*
 * Checks how variants and their number parser turn text into values, who owns the converted data,
 * and how values pass through an archive. The parsing tests run tables of text, expected result
 * code and expected number under a chosen locale scope, because separators depend on the locale in
 * force. The other tests drive one variant through a chain of conversions, or store a list of
 * variants and load them back in the same order. Failures are checked for what they leave behind
 * as well as for the error raised.
 */
#include <gtest/gtest.h>

#include <platform/core.h>
#include <platform/locale.h>

#include "throws.h"

TEST(Variant, VarR8FromStrTable) {
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  struct Case {
    const wchar_t* text;
    HRESULT hr;
    double value;
  };
  const Case cases[] = {
      {L"12", S_OK, 12},
      {L"  -3.5  ", S_OK, -3.5},
      {L"+.5", S_OK, 0.5},
      {L"1,234,567.25", S_OK, 1234567.25},
      {L"1e3", S_OK, 1000},
      {L"2.5E-2", S_OK, 0.025},
      {L"5.", S_OK, 5},
      {L"", DISP_E_TYPEMISMATCH, 0},
      {L"   ", DISP_E_TYPEMISMATCH, 0},
      {L"abc", DISP_E_TYPEMISMATCH, 0},
      {L"12abc", DISP_E_TYPEMISMATCH, 0},
      {L"1.2.3", DISP_E_TYPEMISMATCH, 0},
      {L",5", DISP_E_TYPEMISMATCH, 0},
      {L"-", DISP_E_TYPEMISMATCH, 0},
      {L"1e999", DISP_E_OVERFLOW, 0},
      {L"12/05/2001", DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a call that returns S_OK without writing d fails the test.
    double d = -99;
    HRESULT hr = VarR8FromStr(c.text, LOCALE_USER_DEFAULT, 0, &d);
    EXPECT_EQ(hr, c.hr) << (const char*)CString(c.text);
    if (c.hr == S_OK) {
      EXPECT_DOUBLE_EQ(d, c.value) << (const char*)CString(c.text);
    }
  }
  // a long text is read whole, not cut at a fixed buffer
  std::wstring longText(5000, L'1');
  // Left unset because only the result code is checked. 5000 digits lie far beyond the double
  // limit near 1.8e308, while a text cut to 100 digits would parse as a finite number.
  double d;
  EXPECT_EQ(VarR8FromStr(longText.c_str(), LOCALE_USER_DEFAULT, 0, &d), DISP_E_OVERFLOW);
}

TEST(Variant, OwnershipCopiesAndConversions) {
  quilex::LocaleScope english(quilex::EnglishUSLocale());  // the date below
  COleVariant text("12.5");
  COleVariant copy(text);
  EXPECT_NE(copy.bstrVal, text.bstrVal);  // a deep copy
  EXPECT_TRUE(copy == text);
  copy.ChangeType(VT_R8);
  EXPECT_EQ(copy.vt, VT_R8);
  EXPECT_DOUBLE_EQ(copy.dblVal, 12.5);
  // Rounding the tie 12.5 away from zero would give 13 here.
  copy.ChangeType(VT_I4);
  EXPECT_EQ(copy.lVal, 12);  // half to even
  copy.ChangeType(VT_BSTR);
  EXPECT_EQ(BstrToCString(copy.bstrVal), "12");
  // 1e12 is above 2147483647, the largest 32-bit signed value.
  COleVariant big(1e12);
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { big.ChangeType(VT_I4); }));
  EXPECT_EQ(big.vt, VT_R8);  // unchanged after a failed conversion
  COleVariant word("word");
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { word.ChangeType(VT_R8); }));
  // English order puts the month first, so the day is 5; day-first reading would give 12.
  COleVariant date("12/5/2001");
  date.ChangeType(VT_DATE);
  EXPECT_EQ(COleDateTime(date.date).GetDay(), 5);
  // The first letter takes two bytes in UTF-8 but one UTF-16 unit, so six bytes become a length of
  // five.
  COleVariant utf("µSecs");
  EXPECT_EQ(SysStringLen(utf.bstrVal), 5u);
  EXPECT_EQ(BstrToCString(utf.bstrVal), "µSecs");
}

// A text is read in the notation of the locale asked for: the user's for
// LOCALE_USER_DEFAULT, English for LOCALE_INVARIANT; a variant's own
// conversion reads the C notation it writes, in every language.
TEST(Variant, NumbersAreReadInTheNotationOfTheLocaleAskedFor) {
  // A copy, so changing its thousands separator leaves the German table used by the other rows as
  // it was.
  quilex::LocaleTable french = quilex::GermanTestLocale();
  french.items[LOCALE_STHOUSAND] = "\u202f";  // a narrow no-break space
  const struct {
    const quilex::LocaleTable* table;
    LCID lcid;
    const wchar_t* text;
    HRESULT hr;
    double value;
  } cases[] = {
      {&quilex::GermanTestLocale(), LOCALE_USER_DEFAULT, L"1,5", S_OK, 1.5},
      {&quilex::GermanTestLocale(), LOCALE_USER_DEFAULT, L"-1.234,25", S_OK, -1234.25},
      {&quilex::GermanTestLocale(), LOCALE_USER_DEFAULT, L"2,5e3", S_OK, 2500},
      {&quilex::GermanTestLocale(), LOCALE_USER_DEFAULT, L"1,2,3", DISP_E_TYPEMISMATCH, 0},
      {&quilex::GermanTestLocale(), LOCALE_INVARIANT, L"1,234.5", S_OK, 1234.5},
      {&quilex::GermanTestLocale(), 0x0409, L"1.5", S_OK, 1.5},
      {&french, LOCALE_USER_DEFAULT, L"1\u202f234,5", S_OK, 1234.5},
      {&french, LOCALE_USER_DEFAULT, L"0,125", S_OK, 0.125},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    double d = -99;
    EXPECT_EQ(VarR8FromStr(c.text, c.lcid, 0, &d), c.hr) << (const char*)CString(c.text);
    if (c.hr == S_OK) {
      EXPECT_EQ(d, c.value) << (const char*)CString(c.text);
    }
  }
  quilex::LocaleScope german(quilex::GermanTestLocale());
  // German reading treats a dot as grouping, so 2.5 would not survive the trip through text if the
  // conversion followed the locale.
  COleVariant number(2.5);
  number.ChangeType(VT_BSTR);
  number.ChangeType(VT_R8);
  EXPECT_EQ(number.dblVal, 2.5);
}

TEST(Variant, ByteArraysAndArchiveForm) {
  COleVariant bytes;
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  BYTE* p = nullptr;
  ASSERT_EQ(SafeArrayAccessData(bytes.parray, (void**)&p), S_OK);
  p[0] = 1;
  p[1] = 2;
  p[2] = 3;
  // The access above still holds a lock, so destruction is refused and the array stays usable by
  // the variant.
  EXPECT_EQ(SafeArrayDestroy(bytes.parray), DISP_E_ARRAYISLOCKED);
  SafeArrayUnaccessData(bytes.parray);
  LONG ub = 0;
  SafeArrayGetUBound(bytes.parray, 1, &ub);
  EXPECT_EQ(ub, 2);

  COleVariant values[] = {COleVariant("text"),
                          COleVariant(2.5),
                          COleVariant((LONG)-7),
                          COleVariant((BYTE)9),
                          COleVariant(COleDateTime(2001, 1, 2, 3, 4, 5)),
                          bytes,
                          COleVariant()};
  CMemFile f;
  {
    // The inner block destroys the storing archive, so its buffered bytes reach f before the
    // rewind.
    CArchive ar(&f, CArchive::store);
    for (const COleVariant& v : values) ar << v;
  }
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  for (const COleVariant& v : values) {
    COleVariant back;
    ar >> back;
    EXPECT_TRUE(back == v) << v.vt;
  }
  // a corrupt kind is refused
  BYTE bad[] = {0x99, 0x00};
  CMemFile bf(bad, sizeof bad);
  CArchive bar(&bf, CArchive::load);
  COleVariant v;
  EXPECT_EQ(CauseOf<CArchiveException>([&] { bar >> v; }), CArchiveException::genericException);
  // The refused load leaves the target empty, not half filled.
  EXPECT_EQ(v.vt, VT_EMPTY);
}
