/*
 * Exercises the platform's MFC-style arrays, lists and maps through their public calls, along with
 * the runtime class records by which classes are found and created. Dump turns an array or string
 * list into one text, so contents and order are checked in a single comparison. Lists and maps are
 * walked by a POSITION that the reading call itself moves on and that becomes null at the end. Bad
 * indexes and removal from an empty list are expected to throw CInvalidArgException.
 */
#include <gtest/gtest.h>

#include <platform/classinit.h>
#include <platform/core.h>
#include <platform/crt.h>
#include <platform/typedptr.h>

#include <set>
#include <string>

#include "throws.h"

namespace {
// The comma goes between elements, not after the last, so an empty array gives "" and a zero
// element still shows as "0".
std::string Dump(const CDWordArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += std::to_string(a[i]) + (i + 1 < a.GetSize() ? "," : "");
  return s;
}
std::string Dump(const CStringList& l) {
  std::string s;
  // GetNext returns the element at p and then advances p, so the loop needs no step of its own and
  // an empty list is skipped.
  for (POSITION p = l.GetHeadPosition(); p;) s += std::string(l.GetNext(p)) + ";";
  return s;
}
}  // namespace

TEST(Collections, ArrayOperationsTable) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*run)(CDWordArray&);
    const char* expected;
  };
  const Case cases[] = {
      {"SetAtGrow fills the gap with zeros", [](CDWordArray& a) { a.SetAtGrow(4, 9); }, "1,2,3,0,9"},
      {"InsertAt middle with count", [](CDWordArray& a) { a.InsertAt(1, 7, 2); }, "1,7,7,2,3"},
      {"InsertAt past end grows", [](CDWordArray& a) { a.InsertAt(5, 8); }, "1,2,3,0,0,8"},
      {"RemoveAt range", [](CDWordArray& a) { a.RemoveAt(0, 2); }, "3"},
      {"SetSize shrinks then regrows zeroed",
       [](CDWordArray& a) {
         a.SetSize(1);
         // Growing back to three must give fresh zeros; the 2 and 3 cut off by the shrink may not
         // reappear.
         a.SetSize(3);
       },
       "1,0,0"},
      {"Append",
       [](CDWordArray& a) {
         CDWordArray b;
         b.Add(4);
         b.Add(5);
         // Append returns the index of the first element it added, which is the old size, 3.
         EXPECT_EQ(a.Append(b), 3);
       },
       "1,2,3,4,5"},
      {"Copy",
       [](CDWordArray& a) {
         CDWordArray b;
         b.Add(6);
         a.Copy(b);
       },
       "6"},
      {"InsertAt array",
       [](CDWordArray& a) {
         CDWordArray b;
         b.Add(8);
         b.Add(9);
         a.InsertAt(1, &b);
       },
       "1,8,9,2,3"},
      {"RemoveAll", [](CDWordArray& a) { a.RemoveAll(); }, ""},
  };
  for (const Case& c : cases) {
    CDWordArray a;
    // The second argument is the grow-by step, so the array starts empty and is told to grow by
    // two while three values are added.
    a.SetSize(0, 2);
    for (DWORD v : {1u, 2u, 3u}) a.Add(v);
    c.run(a);
    EXPECT_EQ(Dump(a), c.expected) << c.name;
  }
}

TEST(Collections, ArrayBoundsAndSelfReference) {
  CStringArray a;
  a.Add("x");
  EXPECT_EQ(a.GetUpperBound(), 0);
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { a.GetAt(1); }));
  // The start index is valid, but a count of two reaches past the single element, and that throws
  // as well.
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { a.RemoveAt(0, 2); }));
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { a[-1]; }));
  // adding an element of the array itself while it reallocates
  for (int i = 0; i < 100; ++i) a.Add(a[0]);
  EXPECT_EQ(a.GetSize(), 101);
  EXPECT_STREQ(a[100], "x");
  // The value inserted is itself an element of the array being shifted, so it has to survive the
  // move. The three copies land at indexes 0 to 2.
  a.InsertAt(0, a[50], 3);
  EXPECT_STREQ(a[2], "x");
  CStringArray copy;
  copy.Copy(a);
  // Copy duplicates the elements, so writing to the copy leaves the source array as it was.
  copy[0] = "changed";
  EXPECT_STREQ(a[0], "x");
}

TEST(Collections, ListPositionsStayValidAsTheListChanges) {
  CStringList l;
  POSITION b = l.AddTail("b");
  l.AddHead("a");
  POSITION d = l.AddTail("d");
  l.InsertAfter(b, "c");
  l.InsertBefore(l.GetHeadPosition(), "0");
  EXPECT_EQ(Dump(l), "0;a;b;c;d;");
  EXPECT_STREQ(l.GetAt(b), "b");                     // b survived every insertion
  for (int i = 0; i < 50; ++i) l.AddTail("filler");  // forces new node blocks
  EXPECT_STREQ(l.GetAt(d), "d");
  EXPECT_EQ(l.Find("c"), l.FindIndex(3));
  // A search given a position starts after it, so b's own node is not found again.
  EXPECT_EQ(l.Find("b", b), nullptr);
  EXPECT_EQ(l.FindIndex(1000), nullptr);
  POSITION p = l.Find("c");
  l.RemoveAt(b);
  // GetPrev returns the element at p, "c", and moves p back. With b's node gone, the neighbour it
  // reaches is "a".
  EXPECT_STREQ(l.GetPrev(p), "c");
  EXPECT_STREQ(l.GetAt(p), "a");
  EXPECT_STREQ(l.RemoveHead(), "0");
  EXPECT_STREQ(l.RemoveTail(), "filler");
  // Five named strings and 50 fillers make 55; removing "b", "0" and one filler leaves 52.
  EXPECT_EQ(l.GetCount(), 52);
  l.RemoveAll();
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { l.RemoveHead(); }));
  // walking backwards
  CPtrList pl;
  int x[3];
  for (int& v : x) pl.AddTail(&v);
  std::string order;
  // Subtracting x turns the stored address back into an array index, so walking from the tail
  // spells 2, 1, 0.
  for (POSITION q = pl.GetTailPosition(); q;) order += std::to_string((int*)pl.GetPrev(q) - x);
  EXPECT_EQ(order, "210");
}

TEST(Collections, MapsLookupRemoveAndWalk) {
  CMapStringToPtr m;
  int a = 1, b = 2;
  m.SetAt("alpha", &a);
  m["beta"] = &b;
  void* v = nullptr;
  EXPECT_TRUE(m.Lookup("alpha", v));
  EXPECT_EQ(v, &a);
  EXPECT_FALSE(m.Lookup("ALPHA", v));
  EXPECT_EQ(m.GetCount(), 2);

  CMap<int, int, int, int> big;
  // With 257 buckets for 1000 keys, some buckets must hold several entries, so lookup and removal
  // also run through collisions.
  big.InitHashTable(257);
  for (int i = 0; i < 1000; ++i) big[i * 7] = i;
  // walk visits each key once, and removing the key just returned is allowed
  std::set<int> seen;
  POSITION pos = big.GetStartPosition();
  // GetNextAssoc moves pos on before the body runs, which is why the key just returned can be
  // removed without losing the walk.
  while (pos) {
    int k, val;
    big.GetNextAssoc(pos, k, val);
    EXPECT_EQ(k, val * 7);
    EXPECT_TRUE(seen.insert(k).second);
    // i * 7 is odd exactly when i is odd, so 500 of the 1000 keys go.
    if (k % 2) big.RemoveKey(k);
  }
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(big.GetCount(), 500);
  EXPECT_FALSE(big.RemoveKey(7));
  big.InitHashTable(17);  // re-hash keeps every entry
  int val = 0;
  EXPECT_TRUE(big.Lookup(14, val));
  EXPECT_EQ(val, 2);
  EXPECT_EQ(big.GetCount(), 500);

  CMapPtrToWord pw;
  pw[&a] = 5;
  WORD w = 0;
  EXPECT_TRUE(pw.Lookup(&a, w));
  EXPECT_EQ(w, 5);
  EXPECT_FALSE(pw.Lookup(&b, w));
  CMapStringToString ss;
  ss["k"] = "v";
  ss.RemoveKey("k");
  EXPECT_TRUE(ss.IsEmpty());
  // An empty map has a null start position, so the usual walking loop makes no turn.
  EXPECT_EQ(ss.GetStartPosition(), nullptr);
}

TEST(Collections, RunTimeClassesOfTheNamedCollections) {
  CObArray oa;
  EXPECT_TRUE(oa.IsKindOf(RUNTIME_CLASS(CObArray)));
  EXPECT_TRUE(oa.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(oa.IsKindOf(RUNTIME_CLASS(CObList)));
  EXPECT_EQ(CRuntimeClass::FromName("CStringArray"), RUNTIME_CLASS(CStringArray));
  CObject* p = CRuntimeClass::CreateObject("CDWordArray");
  // An assertion that stops the test, since the next lines use p.
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CDWordArray)));
  delete p;
  EXPECT_EQ(CRuntimeClass::CreateObject("CPtrArray"), nullptr);  // not creatable
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

namespace {
// Deriving from CObject lets a Shape pointer go into the CObject collections as well as the plain
// pointer ones; n tells the shapes apart.
struct Shape : CObject {
  explicit Shape(int n) : n(n) {}
  int n;
};
}  // namespace

// Typed pointer collections hand out their own type over the base's storage:
// positions, order and removal are the base list's.
TEST(Collections, TypedPointerCollectionsKeepTheBaseRules) {
  // The shapes live on the stack and the collections hold just their addresses, so removing an
  // entry must not delete the object.
  Shape a(1), b(2), c(3);
  CTypedPtrList<CObList, Shape*> list;
  list.AddTail(&b);
  POSITION pa = list.AddHead(&a);
  list.InsertAfter(list.Find(&b), &c);
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObList)));
  std::string order;
  for (POSITION p = list.GetHeadPosition(); p;) order += std::to_string(list.GetNext(p)->n);
  EXPECT_EQ(order, "123");
  // This overwrites the pointer in a's node, making the list c, b, c. Head and tail then both show
  // 3, and b is the one left.
  list.GetAt(pa) = &c;  // a typed reference into the node
  EXPECT_EQ(list.GetHead()->n, 3);
  EXPECT_EQ(list.RemoveTail()->n, 3);
  EXPECT_EQ(list.RemoveHead()->n, 3);
  EXPECT_EQ(list.GetCount(), 1);

  CTypedPtrList<CPtrList, Shape*> stack;
  for (Shape* s : {&a, &b, &c}) stack.AddHead(s);
  EXPECT_EQ(stack.RemoveHead(), &c);
  EXPECT_EQ(stack.GetTail(), &a);

  CTypedPtrArray<CObArray, Shape*> arr;
  // Setting index 2 of an empty array makes its size 3 and leaves the skipped slots null, as
  // GetAt(1) confirms.
  arr.SetAtGrow(2, &c);
  arr[0] = &a;
  EXPECT_EQ(arr.GetSize(), 3);
  EXPECT_EQ(arr.GetAt(0)->n, 1);
  EXPECT_EQ(arr.GetAt(1), nullptr);
  EXPECT_EQ(arr.GetData()[2], &c);
  EXPECT_TRUE(ThrowsOf<CInvalidArgException>([&] { arr.GetAt(3); }));

  CTypedPtrMap<CMapStringToPtr, CString, Shape*> map;
  map.SetAt("b", &b);
  map["a"] = &a;
  Shape* found = nullptr;
  EXPECT_TRUE(map.Lookup("a", found));
  EXPECT_EQ(found, &a);
  EXPECT_FALSE(map.Lookup("z", found));
  int sum = 0;
  // The order of a map walk is not promised, so the test adds up the values: 1 + 2 = 3.
  for (POSITION p = map.GetStartPosition(); p;) {
    CString key;
    Shape* s;
    map.GetNextAssoc(p, key, s);
    sum += s->n;
  }
  EXPECT_EQ(sum, 3);
}

// A class record made without the IMPLEMENT_ macros is found by name once
// registered, and registering twice keeps one entry.
TEST(Collections, AfxClassInitRegistersARecordByName) {
  // Static, because lookup by name hands back this very record's address, so it has to outlive the
  // registration.
  static CRuntimeClass record = {"QuilexLateClass", (int)sizeof(CObject), 1, nullptr, RUNTIME_CLASS(CObject)};
  EXPECT_EQ(CRuntimeClass::FromName("QuilexLateClass"), nullptr);
  AfxClassInit(&record);
  AfxClassInit(&record);
  EXPECT_EQ(CRuntimeClass::FromName("QuilexLateClass"), &record);
  AfxClassInit(RUNTIME_CLASS(CObList));  // already known: no harm
  EXPECT_EQ(CRuntimeClass::FromName("CObList"), RUNTIME_CLASS(CObList));
}

TEST(Collections, HypotIsTheRadius) {
  EXPECT_DOUBLE_EQ(_hypot(3, 4), 5.0);
  EXPECT_DOUBLE_EQ(_hypot(-3, 0), 3.0);
  // Squaring 1e200 would give 1e400, beyond a double's limit of about 1.8e308, although the result
  // itself fits.
  EXPECT_DOUBLE_EQ(_hypot(1e200, 1e200), 1e200 * std::sqrt(2.0));  // no overflow on the way
}
