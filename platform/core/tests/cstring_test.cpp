/*
 * Pins down CString from the caller's side: editing, formatting, searching, buffers shared between
 * copies, direct writes into the buffer and loading by resource id. Editing and formatting are
 * rows of a table, and a row builds its strings from scratch, so rows do not depend on one
 * another. The resource test installs a hook that serves later calls too, and takes it out again
 * at its end.
 */
#include <gtest/gtest.h>

#include <platform/core.h>

#include "throws.h"

#include <functional>
#include <vector>

namespace {

// One row: run builds the result, expected is its text, and name identifies the row when the
// comparison fails.
struct Case {
  const char* name;
  std::function<CString()> run;
  const char* expected;
};

// For methods that change the string in place: f edits a local copy of start, and the edited
// string is returned for comparison. The method's own return value has to be checked inside f.
CString Apply(const char* start, const std::function<void(CString&)>& f) {
  CString s(start);
  f(s);
  return s;
}

}  // namespace

TEST(CString, OperationsTable) {
  const Case cases[] = {
      {"Mid", [] { return CString("abcdef").Mid(2, 3); }, "cde"},
      {"Mid past end clamps", [] { return CString("abc").Mid(1, 99); }, "bc"},
      {"Mid start past end", [] { return CString("abc").Mid(7); }, ""},
      {"Mid negative", [] { return CString("abc").Mid(-2, 2); }, "ab"},
      {"Left too long", [] { return CString("abc").Left(10); }, "abc"},
      {"Right", [] { return CString("abcdef").Right(2); }, "ef"},
      {"Right negative", [] { return CString("abc").Right(-1); }, ""},
      {"SpanIncluding", [] { return CString("123abc").SpanIncluding("0123456789"); }, "123"},
      {"SpanExcluding", [] { return CString("key=value").SpanExcluding("=;"); }, "key"},
      {"Replace string", [] { return Apply("a--b--c", [](CString& s) { EXPECT_EQ(s.Replace("--", "+"), 2); }); },
       "a+b+c"},
      {"Replace growing overlap", [] { return Apply("aaa", [](CString& s) { EXPECT_EQ(s.Replace("a", "aa"), 3); }); },
       "aaaaaa"},
      {"Replace to empty", [] { return Apply("x1x2", [](CString& s) { s.Replace("x", ""); }); }, "12"},
      {"Replace char", [] { return Apply("a.b.c", [](CString& s) { EXPECT_EQ(s.Replace('.', ','), 2); }); }, "a,b,c"},
      {"Remove", [] { return Apply("a b c", [](CString& s) { EXPECT_EQ(s.Remove(' '), 2); }); }, "abc"},
      {"Insert middle", [] { return Apply("ac", [](CString& s) { EXPECT_EQ(s.Insert(1, "b"), 3); }); }, "abc"},
      {"Insert past end appends", [] { return Apply("ab", [](CString& s) { s.Insert(99, 'c'); }); }, "abc"},
      {"Delete", [] { return Apply("abcdef", [](CString& s) { EXPECT_EQ(s.Delete(1, 2), 4); }); }, "adef"},
      {"Delete beyond end", [] { return Apply("abc", [](CString& s) { s.Delete(2, 50); }); }, "ab"},
      {"Trim", [] { return Apply(" \t x y \r\n", [](CString& s) { s.Trim(); }); }, "x y"},
      {"TrimLeft char", [] { return Apply("000120", [](CString& s) { s.TrimLeft('0'); }); }, "120"},
      {"TrimRight set", [] { return Apply("1.500", [](CString& s) { s.TrimRight("0."); }); }, "1.5"},
      {"Trim all away", [] { return Apply("   ", [](CString& s) { s.Trim(); }); }, ""},
      {"MakeUpper", [] { return Apply("abc1é", [](CString& s) { s.MakeUpper(); }); }, "ABC1é"},
      {"MakeLower", [] { return Apply("AbC", [](CString& s) { s.MakeLower(); }); }, "abc"},
      {"MakeReverse keeps UTF-8", [] { return Apply("aé€b", [](CString& s) { s.MakeReverse(); }); }, "b€éa"},
      {"concat", [] { return CString("a") + CString("b") + "c" + 'd'; }, "abcd"},
      {"char + string", [] { return 'x' + CString("y"); }, "xy"},
      {"self append", [] { return Apply("ab", [](CString& s) { s += s; }); }, "abab"},
      {"Format ints",
       [] {
         CString s;
         s.Format("%d|%04d|%x|%u", -3, 7, 255u, 5u);
         return s;
       },
       "-3|0007|ff|5"},
      {"Format LONG with %ld",
       [] {
         CString s;
         // 4000000000 fits 32 unsigned bits but is above the signed limit of 2147483647, so it
         // would come out negative if read as signed.
         s.Format("%ld %lu", (LONG)-5, (DWORD)4000000000u);
         return s;
       },
       "-5 4000000000"},
      {"Format negative as %u",
       [] {
         CString s;
         // Both arguments are widened to 32 bits with their sign, so the short prints eight F
         // digits, not four.
         s.Format("%u %X", -1, (short)-1);
         return s;
       },
       "4294967295 FFFFFFFF"},
      {"Format floats",
       [] {
         CString s;
         s.Format("%g|%.2f|%f|%e", 0.5, 3.14159, 1.0f, 12345.0);
         return s;
       },
       "0.5|3.14|1.000000|1.234500e+04"},
      {"Format CString arg",
       [] {
         CString s, n("net");
         // The CString is passed as it is, without a cast to LPCTSTR, and %s must still print its
         // text.
         s.Format("%s %d", n, 4);
         return s;
       },
       "net 4"},
      {"Format sig name",
       [] {
         CString s;
         // 'a' + 1 is an int, 98, which %c prints as "b".
         s.Format("sig%03d%c", 12, 'a' + 1);
         return s;
       },
       "sig012b"},
      {"Format star width",
       [] {
         CString s;
         // Each star takes its number from the arguments: width 5 pads 42 with three blanks, and
         // precision 1 applies to 2.25. That value is an exact tie in binary and goes to the even
         // digit, giving 2.2.
         s.Format("[%*d][%-4s][%.*f]", 5, 42, "ab", 1, 2.25);
         return s;
       },
       "[   42][ab  ][2.2]"},
      {"Format I64",
       [] {
         CString s;
         // I64 is Microsoft's prefix for 64-bit integers. The cast comes before the shift because
         // shifting a 32-bit 1 by 40 places is undefined.
         s.Format("%I64d", (__int64)1 << 40);
         return s;
       },
       "1099511627776"},
      {"Format missing args print nothing",
       [] {
         CString s;
         // The %s has no argument left: it yields nothing, while the text around it is kept.
         s.Format("a%db%sc", 1);
         return s;
       },
       "a1bc"},
      {"Format percent",
       [] {
         CString s;
         s.Format("100%%");
         return s;
       },
       "100%"},
      {"Format null text",
       [] {
         CString s;
         s.Format("%s", (const char*)nullptr);
         return s;
       },
       "(null)"},
      {"FormatMessage",
       [] {
         CString s;
         // A bare %1 inserts a string; the part between exclamation marks gives the printf format
         // for %2, here an integer.
         s.FormatMessage("between %1 and %2!d!.", "0", 26);
         return s;
       },
       "between 0 and 26."},
      {"Tokenize",
       [] {
         CString src(";a;;bc;"), out;
         int pos = 0;
         // Runs of separators are skipped, so no empty tokens appear. pos becomes -1 on the call
         // that finds no token, not on the one returning "bc", so it is tested before t is used.
         for (CString t = src.Tokenize(";", pos); pos != -1; t = src.Tokenize(";", pos)) out += t + "|";
         return out;
       },
       "a|bc|"},
  };
  // The temporary string lives until the end of the whole expression, so the pointer taken from it
  // stays valid during the comparison.
  for (const Case& c : cases) EXPECT_STREQ((LPCTSTR)c.run(), c.expected) << c.name;
}

TEST(CString, SearchAndCompareTable) {
  CString s("one two one");
  EXPECT_EQ(s.Find('o'), 0);
  // The start index is included in the search but the result counts from the beginning of the
  // string: from 1, the next "o" is the one in "two", at 6.
  EXPECT_EQ(s.Find('o', 1), 6);
  EXPECT_EQ(s.Find("one", 1), 8);
  EXPECT_EQ(s.Find("zzz"), -1);
  EXPECT_EQ(s.Find('e', 100), -1);
  // An empty text is found right at the start index.
  EXPECT_EQ(s.Find("", 3), 3);
  EXPECT_EQ(s.ReverseFind('o'), 8);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  // The lowest index holding any character of the set wins: "t" at 4 comes before "w" at 5.
  EXPECT_EQ(s.FindOneOf("wt"), 4);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);

  // Just the sign of the result is checked, not its size.
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_EQ(CString("abc").Compare("abc"), 0);
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_GT(CString("abd").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("ab").CompareNoCase("abc"), 0);
  EXPECT_TRUE(CString("x") == "x");
  EXPECT_TRUE("y" != CString("x"));
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString() == "");
}

TEST(CString, CopiesShareUntilWritten) {
  CString a("hello");
  CString b = a;
  EXPECT_EQ((LPCTSTR)a, (LPCTSTR)b);  // one buffer
  // Writing must first give b a buffer of its own, or a would change with it.
  b.SetAt(0, 'j');
  EXPECT_STREQ(a, "hello");
  EXPECT_STREQ(b, "jello");
  CString c = a;
  // The pointer is for writing, so c has to stop sharing with a here. The 30 characters asked for
  // leave room for the 22 copied in.
  LPTSTR p = c.GetBuffer(30);
  strcpy(p, "changed through buffer");
  // Without an argument the length is taken from the terminating null, so this call must follow
  // the write before GetLength is right.
  c.ReleaseBuffer();
  EXPECT_EQ(c.GetLength(), 22);
  EXPECT_STREQ(a, "hello");
  // a locked buffer is never shared
  CString d("lock");
  d.LockBuffer();
  // The caller may still write through a locked buffer, so the copy gets its own text.
  CString e = d;
  EXPECT_NE((LPCTSTR)d, (LPCTSTR)e);
  d.UnlockBuffer();
}

TEST(CString, BufferAccessAndBounds) {
  CString s;
  LPTSTR p = s.GetBufferSetLength(3);
  memcpy(p, "xyz", 3);
  // memcpy writes no terminating null; the length of 3 relies on GetBufferSetLength having placed
  // one after the third character.
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "xyz");
  p = s.GetBuffer(10);
  strcpy(p, "ab");
  // An explicit length overrides the null: the buffer holds "ab" but the string is cut to "a".
  s.ReleaseBuffer(1);
  EXPECT_STREQ(s, "a");
  // The index equal to the length is already out of range, even though the terminating null sits
  // there.
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { s.GetAt(1); }));
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { s.SetAt(-1, 'x'); }));
  EXPECT_EQ(s[0], 'a');
}

TEST(CString, LoadStringGoesThroughTheResourceHook) {
  CString s;
  // With no hook installed, loading fails.
  EXPECT_FALSE(s.LoadString(7));
  quilex::SetLoadStringHook([](UINT id, CString& out) {
    if (id != 7) return false;
    out = "seven %d";
    return true;
  });
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_STREQ(s, "seven %d");
  CString f;
  // The unsigned 7u picks the overload that takes a resource id, so the format "seven %d" is
  // loaded first and then filled with the int 7.
  f.Format(7u, 7);
  EXPECT_STREQ(f, "seven 7");
  // A small integer cast to a pointer stands for a resource id, as in Win32's MAKEINTRESOURCE, and
  // the constructor loads string 7 instead of reading that address.
  CString byId((LPCTSTR)(uintptr_t)7);
  EXPECT_STREQ(byId, "seven %d");
  CString filled;
  LPCTSTR args[] = {"0", "26"};
  // Two texts are supplied, so %3 stays as written, and %% is not reduced to a single percent
  // sign.
  AfxFormatStrings(filled, "between %1 and %2 (%3%%)", args, 2);
  EXPECT_STREQ(filled, "between 0 and 26 (%3%%)");
  // The hook outlives this test unless it is cleared, and other tests would then load its string.
  quilex::SetLoadStringHook(nullptr);
}
