/*
 * Tests CArchive by storing values, collections and object graphs into memory and loading them
 * back, then by feeding it damaged bytes. Store and Load wrap an archive around a CMemFile, so
 * each test is a pair of callbacks that write and read in the same order. CTestNode supplies
 * graphs with owned and shared pointers, CVersioned a class that sees its stored schema, and
 * CNotStorable one the archive must refuse. Failure tests compare the cause of the
 * CArchiveException. Loaded objects are deleted by the tests, once each, even when several
 * pointers lead to them.
 */
#include <gtest/gtest.h>

#include <platform/core.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "throws.h"

// A node of a small object graph: values, an owned child, a list of owned
// children and a reference to another node of the same archive.
class CTestNode : public CObject {
  DECLARE_SERIAL(CTestNode)
 public:
  CTestNode() = default;
  ~CTestNode() override {
    // Deletes the child and the list's nodes but leaves m_pRef alone, as it may point to a parent
    // or a sibling that is deleted elsewhere.
    delete m_pChild;
    for (POSITION p = m_children.GetHeadPosition(); p;) delete m_children.GetNext(p);
  }
  // Owned objects first, then the reference, so that the reference is
  // always to an object read before.
  void Serialize(CArchive& ar) override {
    // Both branches must handle the fields in the same order, since the data carries no field
    // names.
    if (ar.IsStoring()) {
      ar << m_n << m_name << m_pChild;
      ar.WriteCount((DWORD_PTR)m_children.GetCount());
      for (POSITION p = m_children.GetHeadPosition(); p;) ar << m_children.GetNext(p);
      ar << m_pRef;
    } else {
      ar >> m_n >> m_name;
      // Children are read as owned objects and m_pRef as a plain reference, matching what the
      // destructor deletes.
      m_pChild = static_cast<CTestNode*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTestNode)));
      for (DWORD_PTR n = ar.ReadCount(); n--;) m_children.AddTail(ar.ReadOwnedObject(RUNTIME_CLASS(CTestNode)));
      m_pRef = ar.ReadObjectReference(nullptr);
    }
  }
  int m_n = 0;
  CString m_name;
  CTestNode* m_pChild = nullptr;
  CObject* m_pRef = nullptr;  // not owned
  CObList m_children;
};
// The schema number 3 is what stored data must match; the wrong-schema case below stores 9.
IMPLEMENT_SERIAL(CTestNode, CObject, 3)

class CVersioned : public CObject {
  DECLARE_SERIAL(CVersioned)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_v;
    } else {
      // VERSIONABLE_SCHEMA lets Serialize ask which schema was stored and adapt to it, instead of
      // the archive refusing another number.
      m_schema = ar.GetObjectSchema();
      ar >> m_v;
    }
  }
  int m_v = 0;
  UINT m_schema = 0;
};
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 2)

class CNotStorable : public CObject {
  // Has a runtime class and a name but no support for creating objects from an archive, so both
  // storing and loading it must fail.
  DECLARE_DYNAMIC(CNotStorable)
};
IMPLEMENT_DYNAMIC(CNotStorable, CObject)

namespace {

// Returns the bytes that f writes. The archive buffers its output, so it is closed before the
// file's buffer is read.
std::vector<BYTE> Store(const std::function<void(CArchive&)>& f) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    f(ar);
    ar.Close();
  }
  std::vector<BYTE> out(file.GetBufferPtr(), file.GetBufferPtr() + file.GetLength());
  return out;
}

// Takes the bytes by value because CMemFile works on the given buffer in place and needs it
// writable for as long as the archive reads.
void Load(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& f) {
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  f(ar);
}

struct AllValues {
  BYTE b = 0xAB;
  WORD w = 0xBEEF;
  short s = -12345;
  int i = -7;
  UINT u = 0xDEADBEEF;
  LONG l = -100000;
  DWORD d = 0xFFFFFFFF;
  LONGLONG ll = -(1LL << 40);
  ULONGLONG ull = ~0ULL;
  float f = 1.5f;
  double db = -2.25e300;
  bool bo = true;
  char c = 'q';
  // The lengths 0, 5, 300 and 70000 cover the three length prefixes: one byte, 0xFF with a WORD,
  // and 0xFF 0xFF 0xFF with a DWORD. 70000 is 0x11170, too large for a WORD.
  CString s0, s1 = "short", s2 = CString('x', 300), s3 = CString('y', 70000);
  POINT pt = {-1, 2};
  RECT rc = {1, 2, 3, 4};
};

void StoreAll(CArchive& ar, const AllValues& v) {
  ar << v.b << v.w << v.s << v.i << v.u << v.l << v.d << v.ll << v.ull << v.f << v.db << v.bo << v.c;
  ar << v.s0 << v.s1 << v.s2 << v.s3 << v.pt << v.rc;
  // 5 fits the WORD form of a count, 70000 needs the marker 0xFFFF and a DWORD.
  ar.WriteCount(5);
  ar.WriteCount(70000);
}

// Leaves the two counts of StoreAll unread; the caller reads them next.
void LoadAll(CArchive& ar, AllValues& v) {
  ar >> v.b >> v.w >> v.s >> v.i >> v.u >> v.l >> v.d >> v.ll >> v.ull >> v.f >> v.db >> v.bo >> v.c;
  ar >> v.s0 >> v.s1 >> v.s2 >> v.s3 >> v.pt >> v.rc;
}

}  // namespace

TEST(Archive, RoundTripsEveryValueType) {
  AllValues in;
  // the 70000-byte string makes the count of 70000 fit in what is left
  std::vector<BYTE> bytes = Store([&](CArchive& ar) { StoreAll(ar, in); });
  // A new AllValues already holds the expected values, so each field is changed first; otherwise a
  // load that did nothing would pass.
  AllValues out;
  out.b = 0;
  out.w = 0;
  out.s = 0;
  out.i = 0;
  out.u = 0;
  out.l = 0;
  out.d = 0;
  out.ll = 0;
  out.ull = 0;
  out.f = 0;
  out.db = 0;
  out.bo = false;
  out.c = 0;
  out.s1 = out.s2 = out.s3 = "";
  // The expected value is an empty string, so this one starts out filled.
  out.s0 = "not empty";
  out.pt = {0, 0};
  out.rc = {0, 0, 0, 0};
  std::vector<BYTE> tail(70000, 0);  // room for the large count to be believed
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  Load(bytes, [&](CArchive& ar) {
    LoadAll(ar, out);
    EXPECT_EQ(ar.ReadCount(), 5u);
    EXPECT_EQ(ar.ReadCount(), 70000u);
  });
  EXPECT_EQ(out.b, in.b);
  EXPECT_EQ(out.w, in.w);
  EXPECT_EQ(out.s, in.s);
  EXPECT_EQ(out.i, in.i);
  EXPECT_EQ(out.u, in.u);
  EXPECT_EQ(out.l, in.l);
  EXPECT_EQ(out.d, in.d);
  EXPECT_EQ(out.ll, in.ll);
  EXPECT_EQ(out.ull, in.ull);
  EXPECT_EQ(out.f, in.f);
  EXPECT_EQ(out.db, in.db);
  EXPECT_EQ(out.bo, in.bo);
  EXPECT_EQ(out.c, in.c);
  EXPECT_TRUE(out.s0.IsEmpty());
  EXPECT_EQ(out.s1, in.s1);
  EXPECT_EQ(out.s2, in.s2);
  EXPECT_EQ(out.s3, in.s3);
  // The point and rectangle come after the strings, so a length read wrongly before them would
  // shift these values.
  EXPECT_EQ(out.pt.x, -1);
  EXPECT_EQ(out.rc.bottom, 4);
}

// Fixes the stored format byte by byte, so a change that still reads its own output but not older
// data is caught.
TEST(Archive, ByteLayoutOfValuesStringsCountsAndClassRecords) {
  std::vector<BYTE> bytes = Store([](CArchive& ar) {
    // 0xFF is the smallest length that cannot use the one-byte form, because that byte value is
    // the marker for a longer prefix.
    ar << (WORD)0x0102 << (DWORD)0x03040506 << CString("ab") << CString('z', 0xFF);
    // Likewise 0xFFFF is the marker for a big count, so this count has to take the DWORD form.
    ar.WriteCount(0xFFFF);
    CVersioned v;
    // The second write of the same address stores a reference, not a second copy.
    ar << &v << &v;
  });
  // Numbers are low byte first: 0x0102 gives 02 01. "ab" is its length 2 and two characters; the
  // 255 characters of "z" follow the prefix FF and the WORD 00FF.
  std::vector<BYTE> expect = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 2, 'a', 'b', 0xFF, 0xFF, 0x00};
  expect.insert(expect.end(), 0xFF, 'z');
  for (BYTE b : {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}) expect.push_back(b);  // big count
  // new class: tag, schema 2, name length, name; then the object; then a back reference to index 2
  for (BYTE b : {0xFF, 0xFF, 0x02, 0x00, 10, 0}) expect.push_back(b);
  for (char ch : std::string("CVersioned")) expect.push_back((BYTE)ch);
  // Four zero bytes are m_v. The class record took index 1 and the object index 2, hence the final
  // 02 00.
  for (BYTE b : {0, 0, 0, 0, 0x02, 0x00}) expect.push_back(b);
  EXPECT_EQ(bytes, expect);
}

// Covers a reference to an object still being written, several references to one object, a stored
// schema and a null pointer.
TEST(Archive, ObjectGraphWithSharedReferencesAndSchemas) {
  CTestNode root;
  root.m_n = 1;
  root.m_name = "root";
  root.m_pChild = new CTestNode;
  root.m_pChild->m_n = 2;
  root.m_pChild->m_pRef = &root;  // back to an object being written
  for (int i = 0; i < 3; ++i) {
    CTestNode* c = new CTestNode;
    c->m_n = 10 + i;
    c->m_pRef = root.m_pChild;
    root.m_children.AddTail(c);
  }
  // The last child has been written by the time this field is, so it is stored as a reference and
  // must load as the list's tail, not as a second node.
  root.m_pRef = root.m_children.GetTail();
  CVersioned ver;
  ver.m_v = 42;
  std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << &root << &ver << (CObject*)nullptr; });

  CObject* p1 = nullptr;
  CObject* p2 = nullptr;
  // Starts non-null so that reading the stored null must overwrite it.
  CObject* p3 = &root;
  Load(bytes, [&](CArchive& ar) { ar >> p1 >> p2 >> p3; });
  ASSERT_NE(p1, nullptr);
  ASSERT_TRUE(p1->IsKindOf(RUNTIME_CLASS(CTestNode)));
  CTestNode* r = static_cast<CTestNode*>(p1);
  EXPECT_EQ(r->m_name, "root");
  ASSERT_NE(r->m_pChild, nullptr);
  // The child is read while its parent is still loading, so the parent must be known to the
  // archive before its own Serialize runs.
  EXPECT_EQ(r->m_pChild->m_pRef, r);
  ASSERT_EQ(r->m_children.GetCount(), 3);
  EXPECT_EQ(r->m_pRef, r->m_children.GetTail());
  EXPECT_EQ(static_cast<CTestNode*>(r->m_children.GetHead())->m_pRef, r->m_pChild);
  EXPECT_EQ(static_cast<CTestNode*>(r->m_children.GetTail())->m_n, 12);
  CVersioned* v = static_cast<CVersioned*>(p2);
  EXPECT_EQ(v->m_v, 42);
  EXPECT_EQ(v->m_schema, 2u);
  EXPECT_EQ(p3, nullptr);
  // Deletes the whole loaded graph through the owned pointers; the m_pRef links are not followed.
  delete p1;
  delete p2;
}

TEST(Archive, CollectionsRoundTrip) {
  CDWordArray dw;
  CStringArray sa;
  CByteArray ba;
  CWordArray wa;
  CObArray oa;
  CStringList sl;
  CMapStringToString mss;
  CMapWordToOb mwo;
  CMapStringToOb mso;
  for (int i = 0; i < 5; ++i) {
    dw.Add(i * 1000u);
    // Element i is i copies of the letter i places after "a": element 0 is empty, element 3 is
    // "ddd" and element 4 is "eeee".
    sa.Add(CString('a' + i, i));
    ba.Add((BYTE)i);
    wa.Add((WORD)(i * 300));
    sl.AddTail(CString('k', i + 1));
  }
  CVersioned shared;
  shared.m_v = 9;
  // The same object sits twice in the array and once in each map, so the archive should hold it
  // once and refer to it elsewhere.
  oa.Add(&shared);
  oa.Add(nullptr);
  oa.Add(&shared);
  mss["one"] = "1";
  mss["two"] = "2";
  mwo[7] = &shared;
  mso["s"] = &shared;
  std::vector<BYTE> bytes = Store([&](CArchive& ar) {
    dw.Serialize(ar);
    sa.Serialize(ar);
    ba.Serialize(ar);
    wa.Serialize(ar);
    oa.Serialize(ar);
    sl.Serialize(ar);
    mss.Serialize(ar);
    mwo.Serialize(ar);
    mso.Serialize(ar);
    // The direct Serialize call above wrote the contents alone; this form adds the class record,
    // so the reader can create the array itself.
    ar << &sa;  // a collection as an object
  });
  CDWordArray dw2;
  CStringArray sa2;
  CByteArray ba2;
  CWordArray wa2;
  CObArray oa2;
  CStringList sl2;
  CMapStringToString mss2;
  CMapWordToOb mwo2;
  CMapStringToOb mso2;
  CObject* saObj = nullptr;
  // All collections are read through one archive, because object indexes count over the whole
  // archive and the maps refer back to an object first read by oa2.
  Load(bytes, [&](CArchive& ar) {
    dw2.Serialize(ar);
    sa2.Serialize(ar);
    ba2.Serialize(ar);
    wa2.Serialize(ar);
    oa2.Serialize(ar);
    sl2.Serialize(ar);
    mss2.Serialize(ar);
    mwo2.Serialize(ar);
    mso2.Serialize(ar);
    ar >> saObj;
  });
  ASSERT_EQ(dw2.GetSize(), 5);
  EXPECT_EQ(dw2[4], 4000u);
  EXPECT_EQ(sa2[3], "ddd");
  EXPECT_EQ(ba2[2], 2);
  EXPECT_EQ(wa2[4], 1200);
  ASSERT_EQ(oa2.GetSize(), 3);
  EXPECT_EQ(oa2[0], oa2[2]);
  EXPECT_EQ(oa2[1], nullptr);
  EXPECT_EQ(static_cast<CVersioned*>(oa2[0])->m_v, 9);
  EXPECT_EQ(sl2.GetTail(), "kkkkk");
  CString val;
  EXPECT_TRUE(mss2.Lookup("two", val));
  EXPECT_EQ(val, "2");
  CObject* o = nullptr;
  EXPECT_TRUE(mwo2.Lookup(7, o));
  EXPECT_EQ(o, oa2[0]);  // the same object throughout the archive
  EXPECT_TRUE(mso2.Lookup("s", o));
  EXPECT_EQ(o, oa2[0]);
  ASSERT_TRUE(saObj && saObj->IsKindOf(RUNTIME_CLASS(CStringArray)));
  EXPECT_EQ(static_cast<CStringArray*>(saObj)->GetAt(4), "eeee");
  // oa2[0] is also oa2[2] and the value in both maps, so it is deleted once. saObj is a separate
  // object.
  delete saObj;
  delete oa2[0];
}

TEST(Archive, CorruptInputsThrowTheRightCause) {
  auto objectBytes = [] {
    CVersioned v;
    return Store([&](CArchive& ar) { ar << &v; });
  };
  // Returns the cause of the exception from reading one object. An object that does load is
  // deleted at once.
  auto readObject = [](std::vector<BYTE> b, const CRuntimeClass* want = nullptr) {
    return CauseOf<CArchiveException>([&] { Load(b, [&](CArchive& ar) { delete ar.ReadObject(want); }); });
  };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int cause;
    const CRuntimeClass* want = nullptr;
  };
  std::vector<BYTE> unknownName = objectBytes();
  // The tag, the schema and the name length take two bytes each, so the name starts at byte 6.
  unknownName[6] = 'X';  // "XVersioned"
  std::vector<BYTE> badNameChar = objectBytes();
  badNameChar[7] = '/';
  std::vector<BYTE> zeroName = {0xFF, 0xFF, 0, 0, 0, 0};
  // Claims a name of 0x7FFF characters with one present. The expected cause is badClass, so the
  // length must be refused before the missing characters are noticed.
  std::vector<BYTE> hugeName = {0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 'A'};
  // Well formed apart from the schema: 9 is stored where CTestNode has 3. The second 9 is the
  // length of the name.
  std::vector<BYTE> testNodeWrongSchema = {0xFF, 0xFF, 9, 0, 9, 0};
  for (char ch : std::string("CTestNode")) testNodeWrongSchema.push_back((BYTE)ch);
  std::vector<BYTE> notStorable = {0xFF, 0xFF, 0, 0, 12, 0};
  for (char ch : std::string("CNotStorable")) notStorable.push_back((BYTE)ch);
  // Tags are low byte first. FF FF starts a new class, FF 7F announces a DWORD index, and the high
  // bit, as in 01 80, marks a class by index, here class 1 of an archive that has none.
  const Case cases[] = {
      {"empty", {}, CArchiveException::endOfFile},
      {"half a tag", {0xFF}, CArchiveException::endOfFile},
      {"reference to nothing", {0x05, 0x00}, CArchiveException::badIndex},
      {"big reference to nothing", {0xFF, 0x7F, 0x10, 0x00, 0x00, 0x00}, CArchiveException::badIndex},
      {"class reference to nothing", {0x01, 0x80}, CArchiveException::badIndex},
      {"unknown class", unknownName, CArchiveException::badClass},
      {"class name not a name", badNameChar, CArchiveException::badClass},
      {"empty class name", zeroName, CArchiveException::badClass},
      {"class name longer than allowed", hugeName, CArchiveException::badClass},
      {"wrong schema", testNodeWrongSchema, CArchiveException::badSchema},
      {"class that cannot be loaded", notStorable, CArchiveException::badClass},
      {"unexpected class", objectBytes(), CArchiveException::badClass, RUNTIME_CLASS(CTestNode)},
  };
  for (const Case& c : cases) EXPECT_EQ(readObject(c.bytes, c.want), c.cause) << c.name;

  // a reference that names a class where an object must be
  std::vector<BYTE> classAsObject = objectBytes();
  // The first object reads normally and fills indexes 1 and 2, so index 1 exists but is of the
  // wrong kind.
  classAsObject.push_back(0x01);  // index 1 is the class record
  classAsObject.push_back(0x00);
  EXPECT_EQ(CauseOf<CArchiveException>([&] {
              Load(classAsObject, [](CArchive& ar) {
                delete ar.ReadObject(nullptr);
                ar.ReadObject(nullptr);
              });
            }),
            CArchiveException::badIndex);
}

// A count or length larger than the data left must end in endOfFile, so that a few bytes cannot
// ask for a huge allocation.
TEST(Archive, CountsAndLengthsAreBoundByTheDataLeft) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    std::function<void(CArchive&)> read;
  };
  // In the first case FE FF is a count of 65534 with 3 bytes behind it. In the short array the
  // count 3 is below the 9 bytes left, but three DWORDs need 12, so the elements must be checked
  // as well.
  const Case cases[] = {
      {"count beyond the data", {0xFE, 0xFF, 1, 2, 3}, [](CArchive& ar) { ar.ReadCount(); }},
      {"big count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, [](CArchive& ar) { ar.ReadCount(); }},
      {"array of 4 billion",
       {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF},
       [](CArchive& ar) {
         CDWordArray a;
         a.Serialize(ar);
       }},
      {"array short of its elements",
       {0x03, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3},
       [](CArchive& ar) {
         CDWordArray a;
         a.Serialize(ar);
       }},
      {"string longer than the data",
       {0x05, 'a', 'b'},
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      {"string with DWORD length",
       {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 'a'},
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      {"list of strings cut short",
       {0x02, 0x00, 0x01, 'a', 0x03, 'b'},
       [](CArchive& ar) {
         CStringList l;
         l.Serialize(ar);
       }},
      {"map cut short",
       {0x02, 0x00, 0x01, 'a', 0x01, 'b', 0x01},
       [](CArchive& ar) {
         CMapStringToString m;
         m.Serialize(ar);
       }},
      {"double cut short",
       {1, 2, 3},
       [](CArchive& ar) {
         double d;
         ar >> d;
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CauseOf<CArchiveException>([&] { Load(c.bytes, c.read); }), CArchiveException::endOfFile) << c.name;
  // a string marked as wide text is refused, not misread
  EXPECT_EQ(CauseOf<CArchiveException>([&] {
              // FF followed by the WORD FFFE marks wide text. The length and character after it
              // are present, so the refusal comes from the marker and not from missing data.
              Load({0xFF, 0xFE, 0xFF, 0x01, 'a'}, [](CArchive& ar) {
                CString s;
                ar >> s;
              });
            }),
            CArchiveException::genericException);
}

// Damages a stored graph in every position. The graph has a child, a list and back references, so
// the damage reaches lengths, counts, tags and plain values.
TEST(Archive, EveryTruncationAndByteFlipFailsCleanly) {
  CTestNode root;
  root.m_name = "root";
  root.m_pChild = new CTestNode;
  root.m_pChild->m_pRef = &root;
  root.m_children.AddTail(new CTestNode);
  CTestNode* second = new CTestNode;
  second->m_pRef = root.m_pChild;
  root.m_children.AddTail(second);
  root.m_pRef = second;
  std::vector<BYTE> good = Store([&](CArchive& ar) { ar << &root; });
  auto tryLoad = [](const std::vector<BYTE>& b) {
    // either a whole graph or a CArchiveException; never a crash, leak or other exception
    try {
      Load(b, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CTestNode)); });
      return 0;
    } catch (CArchiveException* e) {
      e->Delete();
      return 1;
    }
  };
  EXPECT_EQ(tryLoad(good), 0);
  // Every proper prefix has to fail, from no bytes at all to one byte short.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(tryLoad(std::vector<BYTE>(good.begin(), good.begin() + (long)n)), 1) << "cut at " << n;
  for (size_t i = 0; i < good.size(); ++i)
    for (BYTE x : {0x01, 0x80, 0xFF}) {
      std::vector<BYTE> bad = good;
      bad[i] ^= x;
      // The result is not checked, because a changed byte in a number or a name may still load.
      // What counts is that nothing but a CArchiveException comes out.
      tryLoad(bad);
    }
}

TEST(Archive, ModesTextLinesAndMisuse) {
  std::vector<BYTE> bytes = Store([](CArchive& ar) {
    ar.WriteString("first line\r\n");
    ar.WriteString("second\n");
    ar.WriteString("last");
  });
  Load(Store([](CArchive& ar) { ar << 1 << 2 << 3; }), [](CArchive& ar) {
    int n = 0, v;
    // Three ints were stored, so the loop must stop after exactly three reads, without running
    // into an endOfFile exception.
    while (!ar.IsBufferEmpty()) {  // reading to the end of the data
      ar >> v;
      ++n;
    }
    EXPECT_EQ(n, 3);
  });
  Load(bytes, [](CArchive& ar) {
    CString s;
    EXPECT_TRUE(ar.ReadString(s));
    EXPECT_EQ(s, "first line");
    char buf[4];
    // A buffer of 4 takes three characters and the terminator. The rest of the line stays in the
    // archive, and the next read returns "ond".
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "sec");
    EXPECT_TRUE(ar.ReadString(s));
    EXPECT_EQ(s, "ond");
    // The last line has no line end but still counts as read; the call after it finds no data and
    // returns FALSE.
    EXPECT_TRUE(ar.ReadString(s));
    EXPECT_EQ(s, "last");
    EXPECT_FALSE(ar.ReadString(s));
    EXPECT_TRUE(ar.IsLoading());
    // An archive works in one direction: writing to a loading one and, below, reading from a
    // storing one must throw.
    EXPECT_EQ(CauseOf<CArchiveException>([&] { ar << 1; }), CArchiveException::readOnly);
  });
  // Declared before the archive so that it outlives it; the archive may still write to its file
  // when it is destroyed.
  CMemFile f;
  CArchive ar(&f, CArchive::store);
  int x;
  EXPECT_EQ(CauseOf<CArchiveException>([&] { ar >> x; }), CArchiveException::writeOnly);
  CNotStorable ns;
  EXPECT_EQ(CauseOf<CArchiveException>([&] { ar << &ns; }), CArchiveException::badClass);
  EXPECT_EQ(ar.GetFile(), &f);
}

TEST(Archive, FailedCollectionLoadsDeleteTheObjectsTheyMade) {
  // Each collection holds one object twice and another once; cut anywhere,
  // loading throws and leaves neither leaks nor double deletes (the
  // sanitizer checks both).
  CVersioned a, b;
  CObArray oa;
  oa.Add(&a);
  oa.Add(&a);
  oa.Add(&b);
  CObList ol;
  ol.AddTail(&a);
  ol.AddTail(&b);
  ol.AddTail(&a);
  CMapStringToOb mso;
  mso["x"] = &a;
  mso["y"] = &a;
  mso["z"] = &b;
  CMapWordToOb mwo;
  mwo[1] = &b;
  mwo[2] = &a;
  // Each loader deletes its objects only after Serialize has returned. If Serialize throws, the
  // collection itself has to dispose of what it had read.
  std::vector<std::function<void(CArchive&)>> loaders = {
      [](CArchive& ar) {
        CObArray x;
        x.Serialize(ar);
        EXPECT_EQ(x[0], x[1]);
        // x[0] and x[1] are one object, so two deletes cover the three elements.
        delete x[0];
        delete x[2];
      },
      [](CArchive& ar) {
        CObList x;
        x.Serialize(ar);
        delete x.GetHead();
        // The list is a, b, a, so the head and the element at index 1 are the two distinct
        // objects.
        delete x.GetAt(x.FindIndex(1));
      },
      [](CArchive& ar) {
        CMapStringToOb x;
        x.Serialize(ar);
        CObject *p = nullptr, *q = nullptr;
        x.Lookup("x", p);
        // Keys "x" and "y" share an object, so looking up "x" and "z" finds both distinct ones.
        x.Lookup("z", q);
        delete p;
        delete q;
      },
      [](CArchive& ar) {
        CMapWordToOb x;
        x.Serialize(ar);
        CObject *p = nullptr, *q = nullptr;
        // The two keys hold different objects, so both are deleted.
        x.Lookup(1, p);
        x.Lookup(2, q);
        delete p;
        delete q;
      },
  };
  // Must stay in the same order as loaders, because k picks the source and its loader together.
  std::vector<CObject*> sources = {&oa, &ol, &mso, &mwo};
  for (size_t k = 0; k < loaders.size(); ++k) {
    std::vector<BYTE> good = Store([&](CArchive& ar) { sources[k]->Serialize(ar); });
    Load(good, loaders[k]);
    for (size_t n = 0; n < good.size(); ++n) {
      std::vector<BYTE> cut(good.begin(), good.begin() + (long)n);
      // The expected cause is endOfFile for every cut, including the empty one, where even the
      // count is missing.
      EXPECT_EQ(CauseOf<CArchiveException>([&] { Load(cut, loaders[k]); }), CArchiveException::endOfFile)
          << k << " cut at " << n;
    }
  }
}

TEST(Archive, IndexesBeyondTheShortTagsUseTheBigForms) {
  // 40000 objects push class and object indexes past 0x7FFF
  std::vector<std::unique_ptr<CVersioned>> objs;
  CObArray a;
  // The class record has index 1, so object i gets index i + 2. From i = 32765 on the index is at
  // least 0x7FFF, the value that marks the big form of a tag.
  for (int i = 0; i < 40000; ++i) {
    objs.push_back(std::make_unique<CVersioned>());
    objs.back()->m_v = i;
    a.Add(objs.back().get());
  }
  // Refers to index 40001, while objs[3] on the next line is index 5 and fits a short tag.
  a.Add(objs[39999].get());  // a reference with a big index
  a.Add(objs[3].get());      // and a small one
  std::vector<BYTE> bytes = Store([&](CArchive& ar) {
    a.Serialize(ar);
    CTestNode late;  // a new class with an index beyond 0x7FFF, then its class by reference
    ar << &late;
    // Made while late is still alive, so the two have different addresses; the archive recognises
    // an object it has already stored by its address.
    CTestNode later;
    ar << &later;
  });
  CObArray b;
  CObject* n1 = nullptr;
  CObject* n2 = nullptr;
  Load(bytes, [&](CArchive& ar) {
    b.Serialize(ar);
    ar >> n1 >> n2;
  });
  // 40000 objects and the two repeated references.
  ASSERT_EQ(b.GetSize(), 40002);
  EXPECT_EQ(b[40000], b[39999]);
  EXPECT_EQ(b[40001], b[3]);
  EXPECT_EQ(static_cast<CVersioned*>(b[39999])->m_v, 39999);
  EXPECT_TRUE(n1 && n1->IsKindOf(RUNTIME_CLASS(CTestNode)));
  EXPECT_TRUE(n2 && n2->IsKindOf(RUNTIME_CLASS(CTestNode)));
  // Stops before the last two elements, which repeat b[39999] and b[3] and would be deleted twice.
  for (INT_PTR i = 0; i < 40000; ++i) delete b[i];
  delete n1;
  delete n2;
}
