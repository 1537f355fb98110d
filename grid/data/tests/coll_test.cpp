// The grid's hash tables, key shifting and archive forms.
#include <grid/gxcoll.h>

#include <gtest/gtest.h>
#include <platform/testing/property.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <vector>

namespace {

std::map<DWORD, LONG> Pairs(const CGXCollMapDWordToLong& m) {
  std::map<DWORD, LONG> out;
  for (POSITION pos = m.GetStartPosition(); pos;) {
    DWORD k;
    LONG v;
    m.GetNextAssoc(pos, k, v);
    out[k] = v;
  }
  return out;
}

struct ShiftCase {
  const char* name;
  std::vector<DWORD> keys;
  int op;  // 0 insert(a,b), 1 remove(a,b), 2 move(a,b,c)
  DWORD a, b, c;
  std::vector<DWORD> expected;  // new key of each key, in the same order; ~0 = dropped
};

TEST(GridCollections, KeyShiftingCarriesValuesWithTheirKeys) {
  const ShiftCase cases[] = {
      {"insert", {1, 5, 9}, 0, 5, 2, 0, {1, 7, 11}},
      {"remove", {1, 5, 6, 9}, 1, 5, 6, 0, {1, ~0u, ~0u, 7}},
      {"move down", {2, 3, 4, 7, 8}, 2, 2, 3, 6, {6, 7, 2, 5, 8}},
      {"move up", {1, 2, 5, 6, 9}, 2, 5, 6, 1, {3, 4, 1, 2, 9}},
  };
  for (const ShiftCase& c : cases) {
    CGXCollMapDWordToLong m;
    for (size_t i = 0; i < c.keys.size(); ++i) m[c.keys[i]] = LONG(100 + i);
    if (c.op == 0) m.InsertKeys(c.a, c.b);
    if (c.op == 1) m.RemoveKeys(c.a, c.b);
    if (c.op == 2) m.MoveKeys(c.a, c.b, c.c);
    std::map<DWORD, LONG> want;
    for (size_t i = 0; i < c.keys.size(); ++i)
      if (c.expected[i] != ~0u) want[c.expected[i]] = LONG(100 + i);
    EXPECT_EQ(Pairs(m), want) << c.name;
  }
}

TEST(GridCollections, WalkFollowsBucketsAndNeighbouringRowsShareOne) {
  CGXCollMapDWordToLong m;
  for (DWORD k = 0; k < 16; ++k) m[k] = LONG(k);
  m[16] = 16;
  // keys 0..15 hash to bucket 0 (in the order entered), key 16 to bucket 1
  std::vector<DWORD> order;
  for (POSITION pos = m.GetStartPosition(); pos;) {
    DWORD k;
    LONG v;
    m.GetNextAssoc(pos, k, v);
    order.push_back(k);
  }
  ASSERT_EQ(order.size(), 17u);
  EXPECT_EQ(order.front(), 0u);
  EXPECT_EQ(order[15], 15u);
  EXPECT_EQ(order.back(), 16u);
  LONG v = 0;
  EXPECT_TRUE(m.RemoveKey(7));
  EXPECT_FALSE(m.Lookup(7, v));
  EXPECT_FALSE(m.RemoveKey(7));
  EXPECT_EQ(m.GetCount(), 16);
}

// Tables far larger than their buckets (a million rows of their own height
// in 1021 buckets) find their keys through an index beside the chains: the
// pairs, the walk's order (bucket by bucket, each chain in the order its
// keys came) and every answer stay those of the chains, over generated
// insertions, replacements, lookups and removals on fixed seeds, across the
// count at which the index is made and after it is dropped.
TEST(GridCollections, LargeTablesKeepTheirChainsOrder) {
  for (unsigned seed : quilex::testing::PropertySeeds(12)) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const UINT buckets = 1 + rng() % 40;
    CGXCollMapDWordToLong m;
    m.InitHashTable(buckets);
    // the model: each bucket's keys in the order they came, and the values
    std::vector<std::vector<DWORD>> chains(buckets);
    std::map<DWORD, LONG> values;
    const DWORD range = 50 + rng() % 5000;
    for (int step = 0; step < 6000; ++step) {
      const DWORD key = rng() % range;
      const int op = int(rng() % 10);
      std::vector<DWORD>& chain = chains[(key / 16) % buckets];
      const bool had = values.count(key) != 0;
      LONG v = 0;
      if (op < 6) {
        m[key] = LONG(step);
        if (!had) chain.push_back(key);
        values[key] = LONG(step);
      } else if (op < 8) {
        ASSERT_EQ(bool(m.RemoveKey(key)), had) << key;
        if (had) chain.erase(std::find(chain.begin(), chain.end(), key)), values.erase(key);
      } else {
        ASSERT_EQ(bool(m.Lookup(key, v)), had) << key;
        if (had) ASSERT_EQ(v, values[key]);
      }
      if (step == 3000 && rng() % 2) {
        m.RemoveAll();
        m.InitHashTable(buckets);
        for (auto& c : chains) c.clear();
        values.clear();
      }
    }
    std::vector<DWORD> walked, modelled;
    for (POSITION pos = m.GetStartPosition(); pos;) {
      DWORD k;
      LONG v;
      m.GetNextAssoc(pos, k, v);
      walked.push_back(k);
      EXPECT_EQ(v, values[k]);
    }
    for (const auto& c : chains) modelled.insert(modelled.end(), c.begin(), c.end());
    EXPECT_EQ(walked, modelled);
    EXPECT_EQ(m.GetCount(), INT_PTR(values.size()));
  }
}

// Every change of a table gives it a new stamp; a lookup keeps it.
TEST(GridCollections, ChangesStampTheTable) {
  CGXCollMapDWordToLong m;
  ULONGLONG stamp = m.GetChangeStamp();
  auto changed = [&] {
    const ULONGLONG now = m.GetChangeStamp();
    const bool is = now != stamp;
    stamp = now;
    return is;
  };
  m[3] = 1;
  EXPECT_TRUE(changed());
  LONG v;
  m.Lookup(3, v);
  EXPECT_FALSE(changed());
  m.RemoveKey(3);
  EXPECT_TRUE(changed());
  m.RemoveKey(3);
  EXPECT_FALSE(changed()) << "nothing removed";
  m.InsertKeys(0, 2);
  EXPECT_TRUE(changed());
  CGXCollMapDWordToLong other;
  EXPECT_NE(other.GetChangeStamp(), m.GetChangeStamp());
}

using Bytes = std::vector<BYTE>;

template <class T>
Bytes Store(T& ob) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ob.Serialize(ar);
  }
  Bytes bytes((size_t)f.GetLength());
  f.SeekToBegin();
  if (!bytes.empty()) f.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

template <class T>
void Load(T& ob, const Bytes& bytes) {
  CMemFile f(const_cast<BYTE*>(bytes.data()), (UINT)bytes.size());
  CArchive ar(&f, CArchive::load);
  ob.Serialize(ar);
}

TEST(GridCollections, ArchivesRoundTripByteIdentical) {
  CGXMapDWordToLong heights;
  heights.InitHashTable(1021);
  heights[0] = 1400;
  heights[5] = 300;
  heights[70000] = -2;
  Bytes a = Store(heights);
  ASSERT_EQ(a.size(), 2u + 3 * 8);
  EXPECT_EQ(a[0], 3);
  CGXMapDWordToLong back;
  back.InitHashTable(1021);
  Load(back, a);
  EXPECT_EQ(Pairs(back), Pairs(heights));
  EXPECT_EQ(Store(back), a);

  CGXCollMapDWordToString names;
  names.SetAt(3, "three");
  names.SetAt(40, "");
  CGXCollMapDWordToString names2;
  Load(names2, Store(names));
  CString s;
  EXPECT_TRUE(names2.Lookup(3, s) && s == "three");
  EXPECT_TRUE(names2.Lookup(40, s) && s.IsEmpty());

  CByteArray64 bits;
  bits.SetSize(70000);
  bits[69999] = 0x80;
  CByteArray64 bits2;
  Load(bits2, Store(bits));
  ASSERT_EQ(bits2.GetSize(), 70000);
  EXPECT_EQ(bits2[69999], 0x80);
}

TEST(GridCollections, ObjectMapArchivesObjectsAndCleansUpAfterATruncatedRead) {
  CMapNdxToOb m;
  auto* a = new CGXMapDWordToLong;
  (*a)[1] = 2;
  m.SetAt(1, 2, a);
  m.SetAt(3, 4, nullptr);
  Bytes bytes = Store(m);
  delete a;

  CGXMapCellToOb back;
  Load(back, bytes);
  ASSERT_EQ(back.GetCount(), 2);
  CObject* ob = nullptr;
  ASSERT_TRUE(back.Lookup(1, 2, ob));
  ASSERT_TRUE(ob && ob->IsKindOf(RUNTIME_CLASS(CGXMapDWordToLong)));
  DeleteAllMapObjects(back);
  EXPECT_EQ(back.GetCount(), 0);

  // every truncation throws and leaves the table as it was (ASan: nothing leaks)
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Bytes part(bytes.begin(), bytes.begin() + (ptrdiff_t)cut);
    CMapNdxToOb t;
    bool threw = false;
    try {
      Load(t, part);
    } catch (CException* e) {
      e->Delete();
      threw = true;
    }
    EXPECT_TRUE(threw) << cut;
    EXPECT_EQ(t.GetCount(), 0) << cut;
  }
}

TEST(GridCollections, MoreThan65535PairsAreRefusedRatherThanWrittenCorrupt) {
  CGXCollMapDWordToLong m;
  m.InitHashTable(32749);
  for (DWORD k = 0; k <= 65535; ++k) m[k] = 1;
  CMemFile f;
  CArchive ar(&f, CArchive::store);
  bool threw = false;
  try {
    m.Serialize(ar);
  } catch (CArchiveException* e) {
    e->Delete();
    threw = true;
  }
  ar.Abort();
  EXPECT_TRUE(threw);
}

TEST(GridCollections, FontDataRecordsAreCreatedZeroedAndRemoved) {
  CGXMapFontData m;
  CGXFontData* d = m.GetOrCreate(0x123456789ULL);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_nRefs.load(), 0);
  EXPECT_EQ(m.GetOrCreate(0x123456789ULL), d);
  CGXFontData* found = nullptr;
  EXPECT_TRUE(m.Lookup(0x123456789ULL, found) && found == d);
  EXPECT_TRUE(m.RemoveKey(0x123456789ULL));
  EXPECT_EQ(m.GetCount(), 0);
}

}  // namespace
