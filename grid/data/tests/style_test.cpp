// Cell styles: include bits, copies and the four merge modes.
#include <grid/gxcoll.h>
#include <grid/gxformula.h>
#include <grid/gximps.h>
#include <grid/gxstylesmap.h>

#include "../../../platform/core/tests/throws.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives a style whose only attribute is the font, and in the font only boldness, so merges can
// show which parts of a font they touch.
CGXStyle Bold() {
  CGXStyle s;
  CGXFont f;
  f.SetBold(TRUE);
  s.SetFont(f);
  return s;
}

// The style front ends work through the application's implementations.
class StyleImps : public ::testing::Test {
 protected:
  // Both are installed anew before each test, so a test may drop one of them, even in its last
  // lines, without affecting the tests after it.
  void SetUp() override {
    EnableStyleSerialize();
    EnableStyleCompareSubset();
  }
};
using Style = StyleImps;
using StyleArchive = StyleImps;

}  // namespace

// Outside the class the include bits are numbered differently from the stored ones: the float cell
// is 0x200000, bit 21, for callers and bit 22 in the style. SetIncludeBits and GetIncludeBits
// translate; GetStoredIncludeBits gives the raw mask, the one to compare with the inc constants.
TEST_F(Style, IncludeBitsExternalNumbering) {
  CGXStyle s;
  s.SetIncludeBits(0x200000);
  EXPECT_TRUE(s.Has(CGXStyle::incFloatCell));  // stored bit 22
  EXPECT_EQ(s.GetIncludeBits(), 0x200000u);
  s.SetFloodCell(TRUE);
  EXPECT_EQ(s.GetIncludeBits(), 0x600000u);
  s.SetIncludeBits(0xFC000001);  // bits 26-31 are not carried
  EXPECT_EQ(s.GetIncludeBits(), 1u);
  s.SetIncludeBits(0);
  EXPECT_EQ(s.GetStoredIncludeBits(), 0u);
}

TEST_F(Style, SettersAndGetters) {
  CGXStyle s;
  s.SetHorizontalAlignment(2).SetVerticalAlignment(4).SetMergeCell(9).SetDraw3dFrame(2);
  EXPECT_EQ(s.GetHorizontalAlignment(), 2u);
  EXPECT_EQ(s.GetVerticalAlignment(), 4u);
  EXPECT_EQ(s.GetMergeCell(), 1u);  // 3 bits
  EXPECT_EQ(s.GetDraw3dFrame(), 2u);
  // A merge value of 9 was cut to its low bits, but an alignment of 7 reads as 0, not as some mix
  // of its bits.
  s.SetHorizontalAlignment(7);
  EXPECT_EQ(s.GetHorizontalAlignment(), 0u);
  s.SetValueNumber(42);
  EXPECT_STREQ(s.GetValue(), "42");
  EXPECT_EQ(s.GetValueType(), 1u);
  // The text of an excluded value is not handed out; the getter gives an empty one.
  s.SetIncludeValue(FALSE);
  EXPECT_STREQ(s.GetValue(), "");
  // Values too large for their fields keep only the low bits: 33 is 32 + 1 and 17 is 16 + 1, so
  // both read as 1.
  s.SetFormat(33).SetPlaces(17);
  EXPECT_EQ(s.GetFormat(), 1u);
  EXPECT_EQ(s.GetPlaces(), 1u);
  s.SetTextColor(0xF6000000);
  // GetTextColorValue returns the number as stored, with the high byte that marks a system colour.
  EXPECT_EQ(s.GetTextColorValue() >> 24, 0xF6u);
}

// Each attribute's SetInclude sets or clears that attribute's bit alone;
// the value stays until it is included again.
TEST_F(Style, EachAttributesIncludeBitAlone) {
  using Set = CGXStyle& (CGXStyle::*)(BOOL);
  // Pairs each setter with its stored bit. The value and the borders are not in the table; the
  // tests for setters and borders cover them. A new attribute needs a row here.
  const struct {
    Set set;
    DWORD bit;
  } cases[] = {
      {&CGXStyle::SetIncludeHorizontalAlignment, CGXStyle::incHorzAlign},
      {&CGXStyle::SetIncludeVerticalAlignment, CGXStyle::incVertAlign},
      {&CGXStyle::SetIncludeReadOnly, CGXStyle::incReadOnly},
      {&CGXStyle::SetIncludeControlId, CGXStyle::incControl},
      {&CGXStyle::SetIncludeInterior, CGXStyle::incInterior},
      {&CGXStyle::SetIncludeTextColor, CGXStyle::incTextColor},
      {&CGXStyle::SetIncludeWrapText, CGXStyle::incWrapText},
      {&CGXStyle::SetIncludeAllowEnter, CGXStyle::incAllowEnter},
      {&CGXStyle::SetIncludeFont, CGXStyle::incFont},
      {&CGXStyle::SetIncludeChoiceList, CGXStyle::incChoiceList},
      {&CGXStyle::SetIncludeVerticalScrollbar, CGXStyle::incVertScroll},
      {&CGXStyle::SetIncludeMaxLength, CGXStyle::incMaxLength},
      {&CGXStyle::SetIncludeBaseStyle, CGXStyle::incBaseStyle},
      {&CGXStyle::SetIncludeEnabled, CGXStyle::incEnabled},
      {&CGXStyle::SetIncludeTriState, CGXStyle::incTriState},
      {&CGXStyle::SetIncludeDraw3dFrame, CGXStyle::incDraw3dFrame},
      {&CGXStyle::SetIncludeUserAttributes, CGXStyle::incUserAttr},
      {&CGXStyle::SetIncludeAutoSize, CGXStyle::incAutoSize},
      {&CGXStyle::SetIncludeItemData, CGXStyle::incItemData},
      {&CGXStyle::SetIncludeFloodCell, CGXStyle::incFloodCell},
      {&CGXStyle::SetIncludeFloatCell, CGXStyle::incFloatCell},
      {&CGXStyle::SetIncludeMergeCell, CGXStyle::incMergeCell},
      {&CGXStyle::SetIncludeFormat, CGXStyle::incFormat},
      {&CGXStyle::SetIncludePlaces, CGXStyle::incPlaces},
  };
  CGXStyle full;
  full.SetDefault();
  // The standard style does not include every attribute, the base style for one, so the rest are
  // set here; each case needs its bit set at the start.
  full.SetMaxLength(7).SetBaseStyle(3).SetItemData(9).SetUserAttribute(51019, "y");
  for (const auto& c : cases) {
    CGXStyle s(full);
    const DWORD all = s.GetStoredIncludeBits();
    // If the bit were missing from the start, clearing it would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(all & c.bit) << std::hex << c.bit;
    (s.*c.set)(FALSE);
    EXPECT_EQ(s.GetStoredIncludeBits(), all & ~c.bit) << std::hex << c.bit;
    (s.*c.set)(TRUE);
    EXPECT_EQ(s.GetStoredIncludeBits(), all) << std::hex << c.bit;
  }
  CGXStyle s(full);
  // Switching the bit off and on again brings back 7: excluding an attribute hides its value
  // without resetting it.
  s.SetIncludeMaxLength(FALSE).SetIncludeMaxLength(TRUE);
  EXPECT_EQ(s.GetMaxLength(), 7);
  EXPECT_EQ(s.SetControlId(52516).GetControl(), 52516);
  EXPECT_STREQ(s.GetUserAttribute(51019).GetValueText(), "y");
}

TEST_F(Style, Borders) {
  CGXStyle s;
  CGXPen pen;
  pen.SetWidth(2);
  s.SetBorder(1, pen);
  EXPECT_TRUE(s.GetIncludeBorder(1));
  EXPECT_FALSE(s.GetIncludeBorder(0));
  // Border 1 was the only one included, so excluding it must also clear the common borders bit.
  s.SetIncludeBorder(1, FALSE);
  EXPECT_FALSE(s.Has(CGXStyle::incBorders));
  CGXStyle t;
  // Index -1 addresses all the borders at once, so border 2 has a pen to read below although it
  // was never set by itself.
  t.SetIncludeBorder(-1, TRUE);
  EXPECT_TRUE(t.Has(CGXStyle::incBorders));
  EXPECT_EQ(t.GetBorder(2).GetStyle(), 0u);  // the pens become solid
}

// Runs the four modes of ChangeStyle against one other style. Mode 0 lets the other's attributes
// win, mode 1 only fills gaps, mode 2 replaces the style as a whole, and mode 3 takes out the
// attributes that the other includes. IsSubSet in both directions serves as the test for equality.
TEST_F(Style, CopyAndChangeStyleModes) {
  CGXStyle other;
  other.SetValue("x").SetHorizontalAlignment(1).SetTextColor(RGB(1, 2, 3));
  CGXStyle empty;
  empty.ChangeStyle(other, 1);
  EXPECT_TRUE(empty.IsSubSet(other));
  EXPECT_TRUE(other.IsSubSet(empty));

  CGXStyle mine;
  mine.SetHorizontalAlignment(2).SetReadOnly(TRUE);
  CGXStyle fill = mine;
  fill.ChangeStyle(other, 1);
  EXPECT_EQ(fill.GetHorizontalAlignment(), 2u);  // kept
  EXPECT_STREQ(fill.GetValue(), "x");            // gap filled
  CGXStyle over = mine;
  over.ChangeStyle(other, 0);
  EXPECT_EQ(over.GetHorizontalAlignment(), 1u);
  EXPECT_TRUE(over.GetReadOnly());
  CGXStyle repl = mine;
  repl.ChangeStyle(other, 2);
  EXPECT_FALSE(repl.Has(CGXStyle::incReadOnly));

  // The starting style has taken its value, alignment and text colour from the other one, so only
  // its own read-only attribute survives the exclusion.
  CGXStyle ex = over;
  ex.ChangeStyle(other, 3);
  EXPECT_FALSE(ex.Has(CGXStyle::incValue));
  EXPECT_STREQ(ex.GetValue(), "");
  EXPECT_FALSE(ex.Has(CGXStyle::incHorzAlign));
  EXPECT_TRUE(ex.Has(CGXStyle::incReadOnly));

  CGXStyle nothing;
  nothing.ChangeStyle(other, 3);  // excluding from an empty style leaves it empty
  EXPECT_EQ(nothing.GetStoredIncludeBits(), 0u);
}

// A value given again and again (a cell refilled with counts) goes into
// the style's own buffer: no copy of the style or of its text changes with
// it, and a value merged into another style is a text of its own there.
TEST_F(Style, ValuesTakenIntoOwnBuffersLeaveCopiesAlone) {
  CGXStyle a;
  a.SetValue("1");
  const CGXStyle copy = a;            // shares the text
  const CString text = a.GetValue();  // so does this
  CGXStyle stored = a;
  // The lengths go up and down and through the empty text, so the buffer must both grow and be
  // reused for something shorter.
  for (const char* v : {"22", "4444444444", "7", "", "333"}) {
    SCOPED_TRACE(v);
    a.SetValue(v);
    EXPECT_STREQ(a.GetValue(), v);
    EXPECT_EQ(a.GetValueType(), 0u);
    stored.ChangeStyle(a, 0);
    EXPECT_STREQ(stored.GetValue(), v);
    EXPECT_STREQ(copy.GetValue(), "1");
    EXPECT_STREQ(text, "1");
  }
  a.SetValue("333");                         // the same text again
  // The argument points into the buffer that is about to be overwritten, so SetValue has to cope
  // with source and target overlapping. From "333" the part after the first character is "33".
  a.SetValue(a.GetValue().GetString() + 1);  // a part of its own text
  EXPECT_STREQ(a.GetValue(), "33");
  // The merge has to leave a text of its own in stored; if it shared the buffer, the "9" written
  // next would show up there.
  stored.ChangeStyle(a, 0);
  a.SetValue("9");
  EXPECT_STREQ(stored.GetValue(), "33");
  // A number replaces the text and also sets the value type to 1, where the plain texts above left
  // it at 0.
  a.SetValueNumber(12);
  EXPECT_STREQ(a.GetValue(), "12");
  EXPECT_EQ(a.GetValueType(), 1u);
}

TEST_F(Style, FontsMergeAttributeByAttribute) {
  CGXStyle a = Bold();
  CGXStyle b;
  CGXFont f;
  f.SetItalic(TRUE);
  f.SetSize(12);
  b.SetFont(f);
  a.ChangeStyle(b, 1);
  // The description lists face, size, weight and italic first, and an attribute that is not
  // included leaves its place empty. Boldness is a's own; size 12 and italic fill its gaps, so a
  // font is not treated as one indivisible attribute.
  EXPECT_STREQ(a.GetFont().GetDescription(), ",12,700,1,,,");
  CGXStyle c = a;
  // Excluding takes out size and italic only. The weight is left, so the font attribute as a whole
  // stays included.
  c.ChangeStyle(b, 3);
  EXPECT_TRUE(c.Has(CGXStyle::incFont));
  EXPECT_STREQ(c.GetFont().GetDescription(), ",,700,,,,");
}

TEST_F(Style, UserAttributesMerge) {
  CGXStyle a, b;
  a.SetUserAttribute(2, "mine");
  b.SetUserAttribute(2, "theirs").SetUserAttribute(7, "seven");
  // Filling gaps works for each attribute id: a keeps its own text for 2 and takes 7 from b. An id
  // that was never set reads as an empty text.
  a.ChangeStyle(b, 1);
  EXPECT_STREQ(a.GetUserAttribute(2).GetValue(), "mine");
  EXPECT_TRUE(a.GetIncludeUserAttribute(7));
  EXPECT_STREQ(a.GetUserAttribute(99).GetValue(), "");
  a.ChangeStyle(b, 3);
  EXPECT_FALSE(a.GetIncludeUserAttribute(7));
}

TEST_F(Style, BaseStyleChain) {
  CGXStylesMap map;
  CGXStyle c;
  c.SetWrapText(TRUE).SetReadOnly(TRUE).SetMaxLength(9);
  // C has to be registered before B, since B names it by the id returned here.
  WORD idC = map.RegisterStyle("C", c, FALSE);
  CGXStyle b;
  b.SetReadOnly(FALSE).SetBaseStyle(idC).SetMaxLength(5);
  WORD idB = map.RegisterStyle("B", b, FALSE);
  CGXStyle a;
  a.SetMaxLength(1).SetBaseStyle(idB);
  // Walks from the style to B and on to C, filling only what is still open: the maximum length
  // stays 1, read-only is FALSE from B, and wrap text comes from C, the end of the chain.
  a.LoadBaseStyle(map);
  EXPECT_EQ(a.GetMaxLength(), 1u);
  EXPECT_FALSE(a.GetReadOnly());  // B's, before C's
  EXPECT_TRUE(a.GetWrapText());   // from C
  CGXStyle loop;
  loop.SetBaseStyle(idB);
  c.SetBaseStyle(idB);  // C -> B -> C
  // Puts the changed C back into the table under its old id, which closes the circle with B.
  // Following the chain must stop there, yet still collect C's wrap text on the way.
  map.SetStyle(idC, c, "C", 0, FALSE);
  loop.LoadBaseStyle(map);  // ends
  EXPECT_TRUE(loop.GetWrapText());
}

TEST_F(Style, StandardStyle) {
  CGXStyle s;
  s.SetDefault();
  EXPECT_EQ(s.GetControl(), GX_IDS_CTRL_EDIT);
  EXPECT_EQ(s.GetPlaces(), 13u);
  EXPECT_FALSE(s.Has(CGXStyle::incBorders));
  EXPECT_FALSE(s.Has(CGXStyle::incBaseStyle));
  EXPECT_TRUE(s.Has(CGXStyle::incFloatCell));
  EXPECT_STREQ(s.GetFont().GetDescription(), "Arial,8,400,0,0,0,0");
  // The interior's colour is checked undecoded: its high byte is 249, or 0xF9, as in the pen
  // colour that the round trip below uses.
  EXPECT_EQ(s.GetInterior().GetColorValue() >> 24, 254u - 5u);
  // Clone hands over a new object that the caller must delete.
  std::unique_ptr<CGXStyle> c(s.Clone());
  EXPECT_TRUE(c->IsSubSet(s));
  EXPECT_TRUE(s.IsSubSet(*c));
}

namespace {
// The bytes that write puts into an archive.
template <class Write>
std::vector<BYTE> Written(Write write) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    write(ar);
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  return v;
}
// The styles table is optional; the tests pass one when the style has a base style, whose id
// belongs to that table.
std::vector<BYTE> StoreStyle(CGXStyle& s, const CGXStylesMap* map = nullptr) {
  return Written([&](CArchive& ar) { s.SerializeEx(ar, map); });
}
// Mirrors LoadList: -1 means a complete load, anything else is the cause of the archive exception,
// read before the exception is released.
int LoadStyle(CGXStyle& s, std::vector<BYTE> v, const CGXStylesMap* map = nullptr) {
  CMemFile f(v.empty() ? nullptr : v.data(), UINT(v.size()));
  try {
    CArchive ar(&f, CArchive::load);
    s.SerializeEx(ar, map);
  } catch (CArchiveException* e) {
    int c = e->m_cause;
    e->Delete();
    return c;
  }
  return -1;
}
}  // namespace

TEST_F(StyleArchive, EmptyStyleAndLeftBorderForms) {
  CGXStyle empty;
  // The form opens with the schema 6 as a WORD and the include bits as a DWORD, here all zero.
  EXPECT_EQ(StoreStyle(empty), (std::vector<BYTE>{6, 0, 0, 0, 0, 0, 0, 0}));
  CGXStyle left;
  CGXPen pen;
  pen.SetWidth(1);
  left.SetBorder(1, pen);
  std::vector<BYTE> v = StoreStyle(left);
  std::string text = "0 1 0 0 0 0";
  // The include bits are 0x100, the borders bit, stored low byte first. The pen follows further on
  // as a text with its length in front; the 1 in the text is the width that was set.
  std::vector<BYTE> expect = {6, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, BYTE(text.size())};
  expect.insert(expect.end(), text.begin(), text.end());
  expect.insert(expect.end(), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(v, expect);
}

TEST_F(StyleArchive, FormsAndComparisonGoThroughTheApplicationsImplementations) {
  CGXStyle s;
  s.SetValue("7").SetReadOnly(TRUE);
  std::vector<BYTE> bytes = StoreStyle(s);
  // without the archive forms nothing is written or read in a wrong form
  const int refused = CArchiveException::genericException;
  // From here on, storing and loading must both fail with an exception instead of writing or
  // accepting half a style. A font stored by itself is refused in the same way.
  GXDropAppImp(GXGetDataImps().pStyleSerializeImp);
  EXPECT_EQ(CauseOf<CArchiveException>([&] { StoreStyle(s); }), refused);
  CGXStyle back;
  EXPECT_EQ(LoadStyle(back, bytes), refused);
  CGXFont f;
  EXPECT_EQ(CauseOf<CArchiveException>([&] { Written([&](CArchive& ar) { f.Serialize(ar); }); }), refused);
  EnableStyleSerialize();
  // Loads into the same object that was refused before, and storing it again gives the bytes taken
  // at the start, so the failed attempt left nothing behind.
  ASSERT_EQ(LoadStyle(back, bytes), -1);
  EXPECT_EQ(StoreStyle(back), bytes);

  // the subset comparison
  CGXStyle valueOnly;
  valueOnly.SetValue("7");
  CGXStyle otherValue;
  otherValue.SetValue("8");
  EXPECT_TRUE(s.IsSubSet(s));
  // The direction is easy to get wrong: the call is true when this style has everything the
  // argument includes, with equal values. The argument may include less, here only the value.
  EXPECT_TRUE(s.IsSubSet(valueOnly)) << "the other includes only a value that this one has";
  EXPECT_FALSE(s.IsSubSet(otherValue));
  EXPECT_FALSE(CGXStyle().IsSubSet(valueOnly)) << "a style that includes nothing";
  GXDropAppImp(GXGetDataImps().pStyleCompareSubsetImp);
  EXPECT_FALSE(s.IsSubSet(s)) << "without the comparison no style is a subset";
}

TEST_F(StyleArchive, FontSizeOnly) {
  CGXFont f;
  f.SetSize(10);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    f.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> v(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(v.data(), UINT(v.size()));
  // After the schema, 2, and the fields that say what is included comes the size in tenths of a
  // point, so 10 points are stored as 100.
  EXPECT_EQ(v, (std::vector<BYTE>{2, 0, 0x80, 0, 0, 0, 100, 0}));
}

// Stores a style with nearly every kind of attribute, loads it and stores it again. Equal bytes
// are the stricter check; the subset tests in both directions then show that the values match as
// well.
TEST_F(StyleArchive, RoundTripIsByteIdentical) {
  CGXStylesMap map;
  CGXStyle base;
  base.SetReadOnly(TRUE);
  WORD id = map.RegisterStyle("Header", base, FALSE);
  CGXStyle s;
  s.SetDefault();
  s.SetValue("12.5").SetValueType(1);
  s.SetBaseStyle(id).SetItemData(77).SetChoiceListText("a\nb").SetTextColor(RGB(1, 2, 3));
  CGXPen pen;
  pen.SetStyle(2);
  pen.SetColor(0xF9000000);
  s.SetBorder(0, pen).SetBorder(3, pen);
  s.SetUserAttribute(52791, "abc").SetUserAttribute(3, "4.5");
  CGXFont tenPoints;
  tenPoints.SetSize(10);
  s.SetFont(tenPoints);  // 8.25 points would come back as 8: sizes travel in tenths of a point
  // The same table goes into storing and loading, so that the base style comes back under the same
  // id.
  std::vector<BYTE> first = StoreStyle(s, &map);
  CGXStyle back;
  ASSERT_EQ(LoadStyle(back, first, &map), -1);
  EXPECT_EQ(StoreStyle(back, &map), first);
  EXPECT_TRUE(back.IsSubSet(s));
  EXPECT_TRUE(s.IsSubSet(back));
  EXPECT_EQ(back.GetBaseStyle(), id);
  // a system text colour comes back as plain RGB
  CGXStyle sys;
  // The high byte of a text colour is lost on the way, which is why the style above has a plain
  // RGB text colour; with this one its two forms would not compare equal.
  sys.SetTextColor(0xF6000000);
  CGXStyle sysBack;
  ASSERT_EQ(LoadStyle(sysBack, StoreStyle(sys)), -1);
  EXPECT_EQ(sysBack.GetTextColorValue() >> 24, 0u);
}

TEST_F(StyleArchive, BadDataThrows) {
  CGXStyle s;
  s.SetDefault();
  s.SetUserAttribute(5, "x");
  std::vector<BYTE> good = StoreStyle(s);
  // Cuts the archive at each length short of the whole. The user attribute set above makes sure
  // that a collection is among the parts cut through.
  for (size_t n = 0; n < good.size(); ++n) {
    CGXStyle t;
    EXPECT_NE(LoadStyle(t, std::vector<BYTE>(good.begin(), good.begin() + long(n))), -1) << n;
  }
  std::vector<BYTE> v7 = good;
  v7[0] = 7;
  CGXStyle t;
  EXPECT_EQ(LoadStyle(t, v7), CArchiveException::badSchema);
  // Schema 4 is refused because the reader for older schemas is not installed here;
  // OlderStyleReader provides it in the tests below.
  std::vector<BYTE> v4 = good;
  v4[0] = 4;
  EXPECT_EQ(LoadStyle(t, v4), CArchiveException::badSchema);
}

namespace {

// A style archive laid out by the older schemas: read-only, a value, float
// cell, item data, format 4 with 2 places and number value type where the
// schema has fields for them, and user attributes 7 and 3 (in the old
// id-to-text collection up to schema 4).
std::vector<BYTE> OlderStyleArchive(WORD schema, bool withAttributes = true) {
  // The same include bits go into every schema, even those that have no field for an attribute
  // yet, so the reader has to drop the bits its schema cannot back with data.
  return Written([&](CArchive& ar) {
    // external numbering: the float cell is bit 21
    ar << schema << DWORD(0x4 | 0x400 | 0x40000 | 0x200000 | 0x100000 | 0x1000000 | 0x2000000);
    // The fields follow one another without any mark: first read-only, then the value's text, then
    // the collection of user attributes. A wrong order would shift all that comes after.
    ar << BYTE(1) << CString("12");
    CGXCollMapDWordToString texts;
    CGXUserAttributeMap attrs;
    if (schema <= 4) {
      texts.SetAt(7, "seven");
      texts.SetAt(3, "three");
      // Without attributes a null object is written, although the include bits still announce
      // them.
      ar.WriteObject(withAttributes ? &texts : nullptr);
    } else {
      attrs.SetAttribute(3, new CGXUserAttribute("three"));
      attrs.SetAttribute(7, new CGXUserAttribute("seven"));
      ar.WriteObject(withAttributes ? &attrs : nullptr);
    }
    // Each newer schema adds its fields at the end: the float cell from 2, item data from 3, and
    // format, places and value type from 4.
    if (schema >= 2) ar << BYTE(1);
    if (schema >= 3) ar << DWORD(99);
    if (schema >= 4) ar << BYTE(4) << BYTE(2) << BYTE(1);  // format, places (one field up to 5), value type
  });
}

// Installs the reader for older schemas for as long as the object lives. The destructor removes it
// even when a failed ASSERT leaves the test early, which matters because other tests expect old
// schemas to be refused.
struct OlderStyleReader {
  OlderStyleReader() { EnableSerializeTQ5Compatible(); }
  ~OlderStyleReader() { GXRemoveSerializeTQ5CompatibleImp(); }
};

}  // namespace

// Checks two things for each schema: what it holds is read, and what it does not yet hold counts
// as not included, whatever the include bits said. At schema 2, for example, the float cell is
// there but item data and format are not.
TEST_F(StyleArchive, ReadsEverySchemaFromZeroToSix) {
  OlderStyleReader reader;
  for (WORD schema = 0; schema <= 6; ++schema) {
    SCOPED_TRACE(schema);
    std::vector<BYTE> bytes = OlderStyleArchive(schema);
    CGXStyle s;
    ASSERT_EQ(LoadStyle(s, bytes), -1);
    EXPECT_TRUE(s.GetReadOnly());
    EXPECT_STREQ(s.GetValue(), "12");
    ASSERT_NE(s.GetUserAttributeMap(), nullptr);
    ASSERT_EQ(s.GetUserAttributeMap()->GetSize(), 2);
    EXPECT_EQ(s.GetUserAttributeMap()->GetAt(0)->m_nId, 3);  // sorted by id
    EXPECT_STREQ(s.GetUserAttribute(7).GetValue(), "seven");
    EXPECT_EQ(s.Has(CGXStyle::incFloatCell), schema >= 2);
    EXPECT_EQ(s.Has(CGXStyle::incItemData), schema >= 3);
    EXPECT_EQ(s.Has(CGXStyle::incFormat), schema >= 4);
    EXPECT_EQ(s.Has(CGXStyle::incPlaces), schema >= 4);
    if (schema >= 3) {
      EXPECT_EQ(s.GetItemData(), 99u);
    }
    if (schema >= 4) {
      EXPECT_EQ(s.GetFormat(), 4u);
      EXPECT_EQ(s.GetPlaces(), 2u);
      EXPECT_EQ(s.GetValueType(), 1u);
    } else {
      EXPECT_EQ(s.GetValueType(), 0u);
    }
    // what was read is written as schema 6 and reads back unchanged
    std::vector<BYTE> now = StoreStyle(s);
    CGXStyle again;
    ASSERT_EQ(LoadStyle(again, now), -1);
    EXPECT_EQ(StoreStyle(again), now);
    if (schema == 6) {
      // For schema 6 the bytes laid out by hand must equal what the style writes itself, which
      // ties the helper to the current form.
      EXPECT_EQ(now, bytes);
    }
  }
}

TEST_F(StyleArchive, OlderUserAttributeForms) {
  CGXStyle s;
  EXPECT_EQ(LoadStyle(s, OlderStyleArchive(3)), CArchiveException::badSchema);  // reader not installed
  OlderStyleReader reader;
  ASSERT_EQ(LoadStyle(s, OlderStyleArchive(1, false)), -1);  // no collection: no attributes
  // The include bits announced attributes but the collection was null, so the bit has to be
  // cleared again on loading.
  EXPECT_FALSE(s.Has(CGXStyle::incUserAttr));
  EXPECT_STREQ(s.GetValue(), "12");
  // keys beyond 16 bits are no attribute ids; another class is no collection
  auto schema4With = [](CObject* attrs) {
    // No include bit is set, yet the schema still has a place for the collection, so the reader
    // comes across the object and must judge it.
    return Written([&](CArchive& ar) {
      ar << WORD(4) << DWORD(0);
      ar.WriteObject(attrs);
    });
  };
  CGXCollMapDWordToString wide;
  // Cut to 16 bits, the key 0x10003 would become 3 and pass for a valid id; it has to be refused
  // instead.
  wide.SetAt(0x10003, "x");
  EXPECT_EQ(LoadStyle(s, schema4With(&wide)), CArchiveException::genericException);
  // This is the collection class of the newer schemas, which does not belong in an archive of
  // schema 4. The test leaves open which cause is reported.
  CGXUserAttributeMap newer;
  EXPECT_NE(LoadStyle(s, schema4With(&newer)), -1);
}

TEST_F(StyleArchive, EngineSheetsCarryStyles) {
  // The engine handles a cell's style through installed operations, so they must be in place
  // before a style is attached.
  GXInstallEngineStyleOps();
  int a = GXCreateSheet(), b = GXCreateSheet();
  // The number comes first because it creates the cell that GXFindCell looks up below.
  GXSetNumber(a, 1, 0, 5);
  CGXStyle* style = new CGXStyle;
  style->SetInteriorColor(RGB(9, 9, 9)).SetFormat(2);
  // The cell now holds the raw pointer, and the test does not delete the style itself.
  GXFindCell(a, 1, 0)->style = style;
  GXSetNumber(a, 1, 0, 6);  // the style is taken over
  ASSERT_NE(GXFindCell(a, 1, 0)->style, nullptr);
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    // Sheet a is written and then read into sheet b, so the style found in b can only have come
    // through the archive.
    GXSerializeEngine(ar, a);
    ar.Close();
  }
  f.SeekToBegin();
  {
    CArchive ar(&f, CArchive::load);
    GXSerializeEngine(ar, b);
  }
  const CGXStyle* back = GXFindCell(b, 1, 0)->style;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFormat(), 2u);
  // The sheets go while the style operations are still installed; only then are the operations
  // reset, so that no later test runs with them.
  GXDeleteSheet(a);
  GXDeleteSheet(b);
  GXSetStyleOps(GX_STYLE_OPS());
}
