// The grid's own collections: hash tables keyed for grid coordinates and
// packed descriptions (row heights and column widths, objects by cell,
// drawing caches, shared font data), an array of owned pointer arrays and a
// byte array whose archive form handles very large arrays.
//
// The hash tables share one shape: a bucket array allocated zeroed on first
// insertion (17 buckets unless InitHashTable chose another size; buckets
// never grow on their own), nodes from blocks recycled through a free list,
// a new key at the tail of its bucket's chain (so that a table read back
// from its archive walks, and is written again, in the same order), and a
// walk that starts at BEFORE_START_POSITION and visits the buckets in order.
#pragma once

#include <grid/gxfont.h>
#include <platform/core.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace gxdetail {

// A number no change of any table had before: tables stamp their changes
// with it, so that what was worked out from a table (the runs of its keys)
// knows whether it is still current.
inline ULONGLONG NextChangeStamp() {
  static std::atomic<ULONGLONG> last{0};
  return ++last;
}

// The hash table under the grid's maps.  HASH gives a bucket index before
// the modulo; K and V are trivially copyable.  A table of many more keys
// than buckets (a million rows of their own height in 1021 buckets) finds
// its keys through an index beside the chains and appends at each chain's
// end at once, so that its chains and their order stay as they are while a
// lookup, an insertion and a removal cost the same at any count.
template <class K, class V, UINT (*HASH)(const K&)>
class HashTable {
 public:
  struct Node {
    Node* pNext;
    Node* pPrev;
    UINT nBucket;
    K key;
    V value;
  };

  explicit HashTable(INT_PTR nBlockSize, UINT nHashSize = 17)
      : m_pool(sizeof(Node), nBlockSize), m_nHashSize(nHashSize) {}
  ~HashTable() { RemoveAll(); }
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;

  INT_PTR GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashSize; }
  // The stamp of the last change (NextChangeStamp); an operator[] counts as
  // one, as the caller may write through it.
  ULONGLONG GetChangeStamp() const { return m_nStamp; }

  // Frees the old buckets (and every entry) and allocates a zeroed array.
  void InitHashTable(UINT nHashSize) {
    RemoveAll();
    m_nHashSize = nHashSize ? nHashSize : 17;
    Buckets();
  }
  Node* Find(const K& key) const {
    if (!m_ppBuckets) return nullptr;
    if (m_pIndex) {
      auto it = m_pIndex->find(key);
      return it == m_pIndex->end() ? nullptr : it->second;
    }
    for (Node* n = m_ppBuckets[Bucket(key)]; n; n = n->pNext)
      if (memcmp(&n->key, &key, sizeof(K)) == 0) return n;
    return nullptr;
  }
  Node* FindOrAdd(const K& key) {
    m_nStamp = NextChangeStamp();
    if (Node* n = Find(key)) return n;
    if (!m_ppBuckets) Buckets();
    Node* n = static_cast<Node*>(m_pool.Alloc());
    memset(static_cast<void*>(n), 0, sizeof(Node));
    n->nBucket = Bucket(key);
    n->key = key;
    Node*& tail = m_ppTails[n->nBucket];
    if (tail) {
      tail->pNext = n;
      n->pPrev = tail;
    } else {
      m_ppBuckets[n->nBucket] = n;
    }
    tail = n;
    ++m_nCount;
    if (m_pIndex) m_pIndex->emplace(key, n);
    else if (m_nCount > kIndexFrom && m_nCount > 4 * (INT_PTR)m_nHashSize) MakeIndex();
    return n;
  }
  BOOL Remove(const K& key) {
    Node* n = Find(key);
    if (!n) return FALSE;
    m_nStamp = NextChangeStamp();
    (n->pPrev ? n->pPrev->pNext : m_ppBuckets[n->nBucket]) = n->pNext;
    (n->pNext ? n->pNext->pPrev : m_ppTails[n->nBucket]) = n->pPrev;
    if (m_pIndex) m_pIndex->erase(key);
    m_pool.Free(n);
    --m_nCount;
    return TRUE;
  }
  void RemoveAll() {
    m_nStamp = NextChangeStamp();
    delete[] m_ppBuckets;
    delete[] m_ppTails;
    m_ppBuckets = m_ppTails = nullptr;
    m_pIndex.reset();
    m_pool.Clear();
    m_nCount = 0;
  }
  POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
  Node* Next(POSITION& pos) const {
    Node* n = reinterpret_cast<Node*>(pos);
    if (!n || !m_ppBuckets) AfxThrowInvalidArgException();
    if (pos == BEFORE_START_POSITION) n = FirstFrom(0);
    if (!n) AfxThrowInvalidArgException();
    Node* next = n->pNext ? n->pNext : FirstFrom(n->nBucket + 1);
    pos = reinterpret_cast<POSITION>(next);
    return n;
  }

 private:
  static constexpr INT_PTR kIndexFrom = 256;
  struct KeyHash {
    size_t operator()(const K& k) const {
      return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&k), sizeof(K)));
    }
  };
  struct KeyEqual {
    bool operator()(const K& a, const K& b) const { return memcmp(&a, &b, sizeof(K)) == 0; }
  };
  void Buckets() {
    m_ppBuckets = new Node*[m_nHashSize]();
    m_ppTails = new Node*[m_nHashSize]();
  }
  void MakeIndex() {
    m_pIndex = std::make_unique<std::unordered_map<K, Node*, KeyHash, KeyEqual>>();
    m_pIndex->reserve((size_t)m_nCount * 2);
    for (UINT b = 0; b < m_nHashSize; ++b)
      for (Node* n = m_ppBuckets[b]; n; n = n->pNext) m_pIndex->emplace(n->key, n);
  }
  UINT Bucket(const K& key) const { return HASH(key) % m_nHashSize; }
  Node* FirstFrom(UINT b) const {
    for (; b < m_nHashSize; ++b)
      if (m_ppBuckets[b]) return m_ppBuckets[b];
    return nullptr;
  }
  quilex::NodePool m_pool;
  Node** m_ppBuckets = nullptr;
  Node** m_ppTails = nullptr;  // the last node of each chain
  std::unique_ptr<std::unordered_map<K, Node*, KeyHash, KeyEqual>> m_pIndex;
  UINT m_nHashSize;
  INT_PTR m_nCount = 0;
  ULONGLONG m_nStamp = NextChangeStamp();
};

inline UINT HashDWord(const DWORD& key) { return key / 16; }
struct NdxKey {
  DWORD nRow, nCol;
};
inline UINT HashNdx(const NdxKey& k) { return ((k.nCol & 0xFFFF) << 12) | ((k.nRow & 0xFFFF) >> 4); }
struct Byte8Key {
  DWORD lo, hi;
};
inline UINT HashByte8(const Byte8Key& k) { return k.lo; }
inline UINT HashULL(const ULONGLONG& k) { return (UINT)(k & 0xFFFFFFFF); }

// Throws the archive's exception when a table is too large for its 16-bit count.
void CheckWordCount(CArchive& ar, INT_PTR n);

}  // namespace gxdetail

// DWORD -> LONG, with key shifting for inserted, removed and moved rows or columns.
class CGXCollMapDWordToLong : public CObject {
  DECLARE_SERIAL(CGXCollMapDWordToLong)
 public:
  explicit CGXCollMapDWordToLong(INT_PTR nBlockSize = 10) : m_table(nBlockSize) {}
  CGXCollMapDWordToLong(const CGXCollMapDWordToLong&) = delete;
  CGXCollMapDWordToLong& operator=(const CGXCollMapDWordToLong&) = delete;
  ~CGXCollMapDWordToLong() override = default;

  void Serialize(CArchive& ar) override;
  INT_PTR GetCount() const { return m_table.GetCount(); }
  BOOL IsEmpty() const { return m_table.IsEmpty(); }
  UINT GetHashTableSize() const { return m_table.GetHashTableSize(); }
  void InitHashTable(UINT nHashSize) { m_table.InitHashTable(nHashSize); }
  BOOL Lookup(DWORD key, LONG& rValue) const;
  LONG& operator[](DWORD key) { return m_table.FindOrAdd(key)->value; }
  void SetAt(DWORD key, LONG value) { (*this)[key] = value; }
  BOOL RemoveKey(DWORD key) { return m_table.Remove(key); }
  void RemoveAll() { m_table.RemoveAll(); }
  POSITION GetStartPosition() const { return m_table.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, DWORD& rKey, LONG& rValue) const;
  // Changes with every change of the table (gxdetail::NextChangeStamp).
  ULONGLONG GetChangeStamp() const { return m_table.GetChangeStamp(); }

  // Keys from nFrom on move up by nCount.
  void InsertKeys(DWORD nFrom, DWORD nCount);
  // Keys nFrom..nTo are dropped; later keys move down.
  void RemoveKeys(DWORD nFrom, DWORD nTo);
  // Keys nFrom..nTo move to nDest (nDest != nFrom); the keys between shift over.
  void MoveKeys(DWORD nFrom, DWORD nTo, DWORD nDest);

 protected:
  void CopyFrom(const CGXCollMapDWordToLong& other);

 private:
  // Re-enters every pair under the key that map gives (or drops it when map says so).
  template <class F>
  void Rekey(F map);
  gxdetail::HashTable<DWORD, LONG, gxdetail::HashDWord> m_table;
};

class CGXMapDWordToLong : public CGXCollMapDWordToLong {
  DECLARE_SERIAL(CGXMapDWordToLong)
 public:
  explicit CGXMapDWordToLong(INT_PTR nBlockSize = 10) : CGXCollMapDWordToLong(nBlockSize) {}
  // A copy of every pair (the bucket count is kept).
  virtual CGXMapDWordToLong& operator=(const CGXMapDWordToLong& other);
};

// DWORD -> text.
class CGXCollMapDWordToString : public CObject {
  DECLARE_SERIAL(CGXCollMapDWordToString)
 public:
  explicit CGXCollMapDWordToString(INT_PTR nBlockSize = 10) : m_table(nBlockSize) {}
  CGXCollMapDWordToString(const CGXCollMapDWordToString&) = delete;
  CGXCollMapDWordToString& operator=(const CGXCollMapDWordToString&) = delete;
  ~CGXCollMapDWordToString() override { RemoveAll(); }

  void Serialize(CArchive& ar) override;
  INT_PTR GetCount() const { return m_table.GetCount(); }
  void InitHashTable(UINT nHashSize) {
    RemoveAll();
    m_table.InitHashTable(nHashSize);
  }
  BOOL Lookup(DWORD key, CString& rValue) const;
  void SetAt(DWORD key, LPCTSTR value);
  CString& operator[](DWORD key);
  BOOL RemoveKey(DWORD key);
  void RemoveAll();
  POSITION GetStartPosition() const { return m_table.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, DWORD& rKey, CString& rValue) const;

 private:
  gxdetail::HashTable<DWORD, CString*, gxdetail::HashDWord> m_table;
};

// (row, column) -> object, not owned.
class CMapNdxToOb : public CObject {
  DECLARE_SERIAL(CMapNdxToOb)
 public:
  explicit CMapNdxToOb(INT_PTR nBlockSize = 10) : m_table(nBlockSize) {}
  CMapNdxToOb(const CMapNdxToOb&) = delete;
  CMapNdxToOb& operator=(const CMapNdxToOb&) = delete;
  ~CMapNdxToOb() override = default;

  // Reading enters each object read; objects are owned by whoever filled the
  // table, so a failed read deletes the objects it created itself.
  void Serialize(CArchive& ar) override;
  INT_PTR GetCount() const { return m_table.GetCount(); }
  void InitHashTable(UINT nHashSize) { m_table.InitHashTable(nHashSize); }
  BOOL Lookup(DWORD nRow, DWORD nCol, CObject*& rValue) const;
  CObject*& operator()(DWORD nRow, DWORD nCol) { return m_table.FindOrAdd({nRow, nCol})->value; }
  void SetAt(DWORD nRow, DWORD nCol, CObject* value) { (*this)(nRow, nCol) = value; }
  BOOL RemoveKey(DWORD nRow, DWORD nCol) { return m_table.Remove({nRow, nCol}); }
  void RemoveAll() { m_table.RemoveAll(); }
  POSITION GetStartPosition() const { return m_table.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, DWORD& nRow, DWORD& nCol, CObject*& rValue) const;

 private:
  gxdetail::HashTable<gxdetail::NdxKey, CObject*, gxdetail::HashNdx> m_table;
};

class CGXMapCellToOb : public CMapNdxToOb {
  DECLARE_SERIAL(CGXMapCellToOb)
 public:
  explicit CGXMapCellToOb(INT_PTR nBlockSize = 10) : CMapNdxToOb(nBlockSize) {}
};

// Eight bytes (two DWORDs) -> pointer; drawing-object caches.
class CGXMapByte8ToPtr : public CObject {
 public:
  explicit CGXMapByte8ToPtr(INT_PTR nBlockSize = 10) : m_table(nBlockSize) {}
  INT_PTR GetCount() const { return m_table.GetCount(); }
  void InitHashTable(UINT nHashSize) { m_table.InitHashTable(nHashSize); }
  BOOL Lookup(DWORD lo, DWORD hi, void*& rValue) const;
  void*& Slot(DWORD lo, DWORD hi) { return m_table.FindOrAdd({lo, hi})->value; }
  void SetAt(DWORD lo, DWORD hi, void* value) { Slot(lo, hi) = value; }
  BOOL RemoveKey(DWORD lo, DWORD hi) { return m_table.Remove({lo, hi}); }
  void RemoveAll() { m_table.RemoveAll(); }
  POSITION GetStartPosition() const { return m_table.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, DWORD& lo, DWORD& hi, void*& rValue) const;

 private:
  gxdetail::HashTable<gxdetail::Byte8Key, void*, gxdetail::HashByte8> m_table;
};

// 64-bit font key -> shared font data held in the node itself.
class CGXMapFontData : public CObject {
 public:
  explicit CGXMapFontData(INT_PTR nBlockSize = 10);
  ~CGXMapFontData() override;
  CGXMapFontData(const CGXMapFontData&) = delete;
  CGXMapFontData& operator=(const CGXMapFontData&) = delete;
  INT_PTR GetCount() const { return (INT_PTR)m_table.GetCount(); }
  void InitHashTable(UINT nHashSize);
  BOOL Lookup(ULONGLONG key, CGXFontData*& rValue) const;
  // The record of the key, created zeroed when missing.
  CGXFontData* GetOrCreate(ULONGLONG key);
  BOOL RemoveKey(ULONGLONG key);
  void RemoveAll();

 private:
  // the record lives in a separately allocated block so that its atomic
  // count is constructed properly; the node holds the pointer
  gxdetail::HashTable<ULONGLONG, CGXFontData*, gxdetail::HashULL> m_table;
};

// Pointer array of owned pointer arrays.
class CGXPtrArrayPtrArray : public CPtrArray {
 public:
  CGXPtrArrayPtrArray() = default;
  CGXPtrArrayPtrArray(const CGXPtrArrayPtrArray&) = delete;
  CGXPtrArrayPtrArray& operator=(const CGXPtrArrayPtrArray&) = delete;
  ~CGXPtrArrayPtrArray() override { DeleteAll(); }
  CPtrArray* GetArray(INT_PTR i) const { return i >= 0 && i < GetSize() ? static_cast<CPtrArray*>(GetAt(i)) : nullptr; }
  void DeleteAll();
};

// Byte array whose archive form moves the bytes in pieces of at most
// 0x7FFFFFFF bytes.  As the hidden rows (columns) of a grid it holds one bit
// per row: bit n is bit n % 8 of byte n / 8, set = hidden; bits beyond the
// end are clear.
class CByteArray64 : public CByteArray {
 public:
  void Serialize(CArchive& ar) override;
  // Sets or clears bit n; the array grows (zero bytes) when a bit beyond
  // its end is set.  Answers TRUE.
  BOOL SetHiddenBit(DWORD n, BOOL bHide);
  BOOL GetHiddenBit(DWORD n) const;
  // Takes bits nFrom..nTo out; the bits above move down.
  void RemoveHiddenBits(DWORD nFrom, DWORD nTo);
  // Inserts nCount clear bits at nAt; the bits from nAt up move up.
  void InsertHiddenBits(DWORD nAt, DWORD nCount);
  // The bits of nFrom..nTo move so that they start at nDest.
  void MoveHiddenBits(DWORD nFrom, DWORD nTo, DWORD nDest);
};

// Owners of object collections: delete every object (through its virtual
// destructor), then empty the collection.
void DeleteAllMapObjects(CMapWordToPtr& map);
void DeleteAllMapObjects(CMapPtrToPtr& map);
void DeleteAllMapObjects(CMapStringToPtr& map);
void DeleteAllMapObjects(CMapNdxToOb& map);
void DeleteAllListObjects(CPtrList& list);
void DeleteAllListObjects(CObList& list);
void DeleteAllObArrayItems(CObArray& array);
void DeleteAllObArrayItems(CPtrArray& array);
// Deletes an owned array with its objects (nothing for null).
void DeleteObArray(CObArray* array);
