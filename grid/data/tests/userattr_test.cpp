// User attributes: value kinds, the sorted table, merging, archive forms.
#include <grid/gxnumfmt.h>
#include <grid/gxuserattr.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Number formatting is global state that decides whether a text is kept as a number, so the
// fixture switches it on before each test and removes it afterwards.
class UserAttr : public ::testing::Test {
 protected:
  void SetUp() override { EnableNumberFormatting(); }
  void TearDown() override { GXRemoveNumberFormattingImp(); }
  // Joins the ids in table order, so a comparison checks sorting as well as membership; an empty
  // map gives "".
  static std::string Ids(const CGXUserAttributeMap& m) {
    std::string s;
    for (INT_PTR i = 0; i < m.GetSize(); ++i) s += (s.empty() ? "" : ",") + std::to_string(m.GetAt(i)->m_nId);
    return s;
  }
};

}  // namespace

TEST_F(UserAttr, ValueKinds) {
  struct {
    const char* text;
    int kind;
  } cases[] = {{"1.5", 5}, {"1.50", 3}, {"123456789", 5}, {"abcdefgh", 3}, {"abcdefghi", 4}, {"", 0}, {"-7", 5}};
  // The kind must keep the exact text recoverable: "1.5" is held as kind 5, but "1.50", whose
  // trailing zero a number would lose, as kind 3. Eight letters still give 3, nine give 4.
  for (auto& c : cases) {
    CGXUserAttribute a(c.text);
    EXPECT_EQ(a.GetKind(), c.kind) << c.text;
    EXPECT_STREQ(a.GetValue(), c.text) << c.text;
  }
  CGXUserAttribute empty("");
  EXPECT_TRUE(empty.IsEmpty());
  // TearDown removes the formatting again, so two removals in a row must be harmless.
  GXRemoveNumberFormattingImp();
  CGXUserAttribute notNumber("1.5");
  EXPECT_EQ(notNumber.GetKind(), 3);  // no number formatting: no text is a number
  CGXUserAttribute d;
  // Above 2147483647: read as signed, this value would come out as -294967296.
  d.SetDWordValue(4000000000u);
  EXPECT_STREQ(d.GetValue(), "4000000000");
  EXPECT_EQ(d.GetDoubleValue(), 4000000000.0);
  CGXUserAttribute big;
  big.SetDoubleValue(1e300);
  // A double beyond the range of a long is clamped to the largest long.
  EXPECT_EQ(big.GetLongValue(), 2147483647);
  BYTE bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  CGXUserAttribute bin;
  bin.SetBinaryValue(bytes);
  // Each four bytes form a little-endian number written as eight hex digits: 1, 0, 0, 0 gives
  // 00000001.
  EXPECT_STREQ(bin.GetValue(), "0000000100000002");
}

TEST_F(UserAttr, TableStaysSorted) {
  CGXUserAttributeMap m;
  // The map takes over the attributes passed to it; the tests never delete them.
  m.SetAttribute(5, new CGXUserAttribute("five"));
  m.SetAttribute(2, new CGXUserAttribute("two"));
  m.SetAttribute(9, new CGXUserAttribute("nine"));
  EXPECT_EQ(Ids(m), "2,5,9");
  // The result is a position, not an id: 9 stands at index 2 of 2,5,9.
  EXPECT_EQ(m.FindAttribute(9), 2);
  EXPECT_EQ(m.FindAttribute(3), -1);
  m.SetAttribute(5, new CGXUserAttribute("FIVE"));
  EXPECT_STREQ(m.GetAttribute(5)->GetValue(), "FIVE");
  EXPECT_EQ(m.RemoveAttribute(2), 0);
  EXPECT_EQ(m.RemoveAttribute(2), -1);
  EXPECT_EQ(Ids(m), "5,9");
}

TEST_F(UserAttr, ChangeMapModes) {
  CGXUserAttributeMap base, other;
  base.SetAttribute(2, new CGXUserAttribute("mine"));
  other.SetAttribute(2, new CGXUserAttribute("theirs"));
  other.SetAttribute(7, new CGXUserAttribute("seven"));
  CGXUserAttributeMap fill;
  fill.ChangeMap(base, 0);
  // Mode 1 adds only missing ids, so 2 keeps "mine" and 7 is added; mode 0 below overwrites 2.
  fill.ChangeMap(other, 1);
  EXPECT_EQ(Ids(fill), "2,7");
  EXPECT_STREQ(fill.GetAttribute(2)->GetValue(), "mine");
  fill.ChangeMap(other, 0);
  EXPECT_STREQ(fill.GetAttribute(2)->GetValue(), "theirs");
  // Mode 3 removes the ids found in the argument, leaving 7; mode 2 then replaces the whole table,
  // so 7 goes and 2 returns.
  fill.ChangeMap(base, 3);
  EXPECT_EQ(Ids(fill), "7");
  fill.ChangeMap(base, 2);
  EXPECT_EQ(Ids(fill), "2");
}

TEST_F(UserAttr, WriteProfileKeys) {
  // Static because a lambda that converts to a plain function pointer cannot capture a local.
  static std::map<std::string, std::string> written;
  CGXUserAttributeMap::s_pfnWriteProfileString = [](LPCTSTR s, LPCTSTR k, LPCTSTR v) {
    written[std::string(s) + "/" + k] = v;
    return TRUE;
  };
  CGXUserAttributeMap m;
  m.SetAttribute(52791, new CGXUserAttribute("abc"));
  m.WriteProfile("Styles");
  EXPECT_EQ(written["Styles/UA52791"], "abc");
  // The hook is shared by all maps and must not outlive this test.
  CGXUserAttributeMap::s_pfnWriteProfileString = nullptr;
}

namespace {
std::vector<BYTE> Store(CObject& o) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    // Closing flushes the archive's buffer; the length read below would otherwise be too short.
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  return v;
}
// CMemFile works directly on the attached buffer, so the by-value copy must live until loading
// ends. Only archive exceptions count as a failed load; others escape to the test.
bool Load(CObject& o, std::vector<BYTE> v) {
  CMemFile f(v.empty() ? nullptr : v.data(), UINT(v.size()));
  try {
    CArchive ar(&f, CArchive::load);
    o.Serialize(ar);
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  }
  return true;
}
}  // namespace

TEST_F(UserAttr, ArchiveRoundTripAndBadData) {
  CGXUserAttributeMap m;
  m.SetAttribute(3, new CGXUserAttribute("a long text value"));
  m.SetAttribute(1, new CGXUserAttribute("2.25"));
  auto* e = new CGXEllipseUserAttribute;
  e->SetEllipse(77);
  m.SetAttribute(8, e);
  std::vector<BYTE> bytes = Store(m);
  CGXUserAttributeMap r;
  // Loading must discard what the map held before.
  r.SetAttribute(99, new CGXUserAttribute("dropped"));
  ASSERT_TRUE(Load(r, bytes));
  EXPECT_EQ(Ids(r), "1,3,8");
  EXPECT_STREQ(r.GetAttribute(3)->GetValue(), "a long text value");
  EXPECT_EQ(r.GetAttribute(1)->GetDoubleValue(), 2.25);
  EXPECT_EQ(r.GetAttribute(8)->GetLongValue(), 77);
  EXPECT_EQ(Store(r), bytes);
  // Every proper prefix, from no bytes to all but the last, must raise an archive exception.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CGXUserAttributeMap t;
    EXPECT_FALSE(Load(t, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n)))) << n;
  }
}

TEST_F(UserAttr, UnsortedAndDuplicateIdsAreSortedOnReading) {
  // Write three attributes with ids 9, 4, 9 by hand.
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    // The layout is a WORD count, then each object followed by its WORD id.
    ar << WORD(3);
    CGXUserAttribute a("first"), b("four"), c("second");
    ar.WriteObject(&a);
    ar << WORD(9);
    ar.WriteObject(&b);
    ar << WORD(4);
    ar.WriteObject(&c);
    ar << WORD(9);
    ar.Close();
  }
  std::vector<BYTE> v(size_t(f.GetLength()));
  f.SeekToBegin();
  f.Read(v.data(), UINT(v.size()));
  CGXUserAttributeMap m;
  ASSERT_TRUE(Load(m, v));
  EXPECT_EQ(Ids(m), "4,9");
  // For a repeated id the later entry wins.
  EXPECT_STREQ(m.GetAttribute(9)->GetValue(), "second");
}

TEST_F(UserAttr, OleVariantPool) {
  CGXOleVarUserAttribute a;
  EXPECT_TRUE(a.IsEmpty());
  COleVariant v;
  v = "text";
  a.SetValue(v);
  EXPECT_FALSE(a.IsEmpty());
  std::unique_ptr<CGXAbstractUserAttribute> c(a.Clone());
  EXPECT_FALSE(c->IsEmpty());
  // The clone compares equal but must not share the original's variant.
  EXPECT_FALSE(static_cast<CGXOleVarUserAttribute*>(c.get())->IsSameVariant(a));
  EXPECT_TRUE(c->IsEqual(a));
}
