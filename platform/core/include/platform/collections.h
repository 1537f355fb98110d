// Arrays, lists and maps.
//
// CArray: contiguous; new elements start zero-filled, then default-constructed.
//   Indexes out of range throw CInvalidArgException.
// CList: doubly linked; a POSITION is a node and stays valid while other
//   nodes are added or removed.  Nodes come from blocks of nBlockSize.
// CMap: hash table of a fixed number of buckets (17 unless InitHashTable);
//   a new key goes to the head of its bucket's chain; a walk visits bucket
//   by bucket.  Removing the key just returned by GetNextAssoc is allowed.
#pragma once

#include <platform/archive.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

struct QuilexPosition_ {};
typedef QuilexPosition_* POSITION;
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)

namespace quilex {

// Fixed-size nodes handed out from blocks; freed nodes are reused, the blocks
// are returned only by Clear (or destruction).
class NodePool {
 public:
  NodePool(size_t nodeSize, INT_PTR blockSize)
      : m_nodeSize(std::max(nodeSize, sizeof(void*))), m_blockSize(blockSize > 0 ? (size_t)blockSize : 10) {
    m_nodeSize = (m_nodeSize + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  }
  ~NodePool() { Clear(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  void* Alloc() {
    if (!m_free) Grow();
    void* p = m_free;
    m_free = *static_cast<void**>(p);
    return p;
  }
  void Free(void* p) {
    *static_cast<void**>(p) = m_free;
    m_free = p;
  }
  void Clear() {
    while (m_blocks) {
      void* next = *static_cast<void**>(m_blocks);
      ::operator delete(m_blocks);
      m_blocks = next;
    }
    m_free = nullptr;
  }

 private:
  void Grow() {
    size_t header = alignof(std::max_align_t);
    char* block = static_cast<char*>(::operator new(header + m_nodeSize * m_blockSize));
    *reinterpret_cast<void**>(block) = m_blocks;
    m_blocks = block;
    // thread the new nodes onto the free list, first node handed out first
    for (size_t i = m_blockSize; i-- > 0;) Free(block + header + i * m_nodeSize);
  }
  size_t m_nodeSize;
  size_t m_blockSize;
  void* m_blocks = nullptr;
  void* m_free = nullptr;
};

template <class T>
inline void ConstructZeroed(T* p, INT_PTR n) {
  memset(static_cast<void*>(p), 0, sizeof(T) * (size_t)n);
  for (INT_PTR i = 0; i < n; ++i) ::new (static_cast<void*>(p + i)) T;
}

template <class T>
inline void DestroyElements(T* p, INT_PTR n) {
  if constexpr (!std::is_trivially_destructible_v<T>)
    for (INT_PTR i = 0; i < n; ++i) p[i].~T();
}

[[noreturn]] void ThrowIndex();

template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Reads one object element; true when the archive created it here (not a
// reference to an object read before).
template <class TYPE>
bool LoadObjectElement(CArchive& ar, TYPE& out) {
  using OB = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
  size_t mark = ar.GetLoadMark();
  CObject* p = ar.ReadObject(nullptr);
  bool fresh = ar.IsLoadedSince(p, mark);
  OB* typed = dynamic_cast<OB*>(p);
  if (p && !typed) {
    if (fresh) delete p;
    throw new CArchiveException(CArchiveException::badClass, ar.m_strFileName,
                                "(an object of the wrong class in a collection)");
  }
  out = typed;
  return fresh;
}

// A value in raw storage, built the way collection elements are (zero-filled,
// then default-constructed), destroyed with the holder.
template <class T>
class ZeroedValue {
 public:
  ZeroedValue() { ConstructZeroed(ptr(), 1); }
  ~ZeroedValue() { ptr()->~T(); }
  ZeroedValue(const ZeroedValue&) = delete;
  ZeroedValue& operator=(const ZeroedValue&) = delete;
  T* ptr() { return reinterpret_cast<T*>(m_storage); }

 private:
  alignas(T) unsigned char m_storage[sizeof(T)];
};

}  // namespace quilex

// ---- element helpers ---------------------------------------------------------------------

template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
  if (nCount <= 0) return;
  if constexpr (std::is_same_v<TYPE, CString>) {
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring()) ar << pElements[i];
      else ar >> pElements[i];
    }
  } else if constexpr (quilex::kIsObjectPointer<TYPE>) {
    if (ar.IsStoring()) {
      for (INT_PTR i = 0; i < nCount; ++i) ar.WriteObject(pElements[i]);
      return;
    }
    // objects created here are deleted again when a later one fails
    std::vector<bool> fresh((size_t)nCount);
    INT_PTR i = 0;
    try {
      for (; i < nCount; ++i) fresh[(size_t)i] = quilex::LoadObjectElement(ar, pElements[i]);
    } catch (...) {
      for (INT_PTR j = 0; j < i; ++j)
        if (fresh[(size_t)j]) {
          delete pElements[j];
          pElements[j] = nullptr;
        }
      throw;
    }
  } else if constexpr (std::is_pointer_v<TYPE>) {
    AfxThrowNotSupportedException();  // addresses mean nothing in a file
  } else if constexpr (std::is_trivially_copyable_v<TYPE>) {
    // plain values: their bytes (little-endian on every supported machine)
    const size_t total = sizeof(TYPE) * (size_t)nCount;
    size_t done = 0;
    while (done < total) {
      UINT chunk = (UINT)std::min<size_t>(total - done, 0x40000000u);
      if (ar.IsStoring()) ar.Write(reinterpret_cast<const BYTE*>(pElements) + done, chunk);
      else ar.EnsureRead(reinterpret_cast<BYTE*>(pElements) + done, chunk);
      done += chunk;
    }
  } else {
    AfxThrowNotSupportedException();  // the element type has no stored form
  }
}

template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

template <class ARG_KEY>
UINT HashKey(ARG_KEY key) {
  using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
  if constexpr (std::is_pointer_v<K> && !std::is_same_v<K, const char*> && !std::is_same_v<K, char*>) {
    return (UINT)((uintptr_t)key >> 4);
  } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
    uint64_t v = (uint64_t)key;
    return (UINT)(v ^ (v >> 32));
  } else {
    const char* p = static_cast<const char*>(key);
    UINT h = 0;
    if (p)
      while (*p) h = (h << 5) + h + (unsigned char)*p++;
    return h;
  }
}

// ---- CArray ------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  ~CArray() override {
    quilex::DestroyElements(m_pData, m_nSize);
    ::operator delete(static_cast<void*>(m_pData));
  }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }

  // Grows by nGrowBy elements at a time (at least an eighth of the size, so
  // that many Adds stay linear); -1 keeps the current setting.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    if (nNewSize < 0) AfxThrowInvalidArgException();
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
      quilex::DestroyElements(m_pData, m_nSize);
      ::operator delete(static_cast<void*>(m_pData));
      m_pData = nullptr;
      m_nSize = m_nMaxSize = 0;
      return;
    }
    if (nNewSize <= m_nMaxSize) {
      if (nNewSize > m_nSize) quilex::ConstructZeroed(m_pData + m_nSize, nNewSize - m_nSize);
      else quilex::DestroyElements(m_pData + nNewSize, m_nSize - nNewSize);
      m_nSize = nNewSize;
      return;
    }
    INT_PTR grow = std::max<INT_PTR>(m_nGrowBy, std::max<INT_PTR>(4, m_nSize / 8));
    if (m_nMaxSize == 0 && m_nGrowBy == 0) grow = 0;  // the first allocation is exact
    INT_PTR newMax = std::max(nNewSize, m_nMaxSize + grow);
    if ((size_t)newMax > SIZE_MAX / sizeof(TYPE) / 2) AfxThrowMemoryException();
    Reallocate(newMax);
    quilex::ConstructZeroed(m_pData + m_nSize, nNewSize - m_nSize);
    m_nSize = nNewSize;
  }

  void FreeExtra() {
    if (m_nSize != m_nMaxSize) {
      if (m_nSize == 0) {
        ::operator delete(static_cast<void*>(m_pData));
        m_pData = nullptr;
        m_nMaxSize = 0;
      } else {
        Reallocate(m_nSize);
      }
    }
  }
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Check(nIndex)]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_pData[Check(nIndex)]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Check(nIndex)] = newElement; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[Check(nIndex)]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Check(nIndex)]; }
  const TYPE& operator[](INT_PTR nIndex) const { return m_pData[Check(nIndex)]; }
  TYPE& operator[](INT_PTR nIndex) { return m_pData[Check(nIndex)]; }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) AfxThrowInvalidArgException();
    if (nIndex >= m_nSize) {
      TYPE copy(newElement);  // newElement may live in this array
      SetSize(nIndex + 1, -1);
      m_pData[nIndex] = std::move(copy);
    } else {
      m_pData[nIndex] = newElement;
    }
  }
  INT_PTR Add(ARG_TYPE newElement) {
    INT_PTR n = m_nSize;
    SetAtGrow(n, newElement);
    return n;
  }
  INT_PTR Append(const CArray& src) {
    if (&src == this) AfxThrowInvalidArgException();
    INT_PTR old = m_nSize;
    SetSize(m_nSize + src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[old + i] = src.m_pData[i];
    return old;
  }
  void Copy(const CArray& src) {
    if (&src == this) return;
    SetSize(src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
  }

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
    if (nCount == 0) return;
    TYPE copy(newElement);
    INT_PTR old = m_nSize;
    if (nIndex >= old) {
      SetSize(nIndex + nCount, -1);
    } else {
      SetSize(old + nCount, -1);
      std::move_backward(m_pData + nIndex, m_pData + old, m_pData + old + nCount);
    }
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = copy;
  }
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
    if (!pNewArray || nStartIndex < 0) AfxThrowInvalidArgException();
    if (pNewArray == this) AfxThrowInvalidArgException();
    INT_PTR n = pNewArray->GetSize();
    if (n == 0) return;
    InsertAt(nStartIndex, pNewArray->GetAt(0), n);
    for (INT_PTR i = 0; i < n; ++i) m_pData[nStartIndex + i] = pNewArray->m_pData[i];
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex) quilex::ThrowIndex();
    if (nCount == 0) return;
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    quilex::DestroyElements(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD_PTR)m_nSize);
    } else {
      SetSize((INT_PTR)ar.ReadCount(), -1);
    }
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
  }

  // range-for
  TYPE* begin() { return m_pData; }
  TYPE* end() { return m_pData + m_nSize; }
  const TYPE* begin() const { return m_pData; }
  const TYPE* end() const { return m_pData + m_nSize; }

 protected:
  INT_PTR Check(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nSize) quilex::ThrowIndex();
    return nIndex;
  }
  void Reallocate(INT_PTR newMax) {
    TYPE* p = static_cast<TYPE*>(::operator new(sizeof(TYPE) * (size_t)newMax));
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(p + i)) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    ::operator delete(static_cast<void*>(m_pData));
    m_pData = p;
    m_nMaxSize = newMax;
  }

  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;
};

// ---- CList ---------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR nBlockSize = 10) : m_pool(sizeof(CNode), nBlockSize) {}
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
  TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

  TYPE RemoveHead() {
    CNode* p = NonEmpty(m_pNodeHead);
    TYPE r(std::move(p->data));
    RemoveAt((POSITION)p);
    return r;
  }
  TYPE RemoveTail() {
    CNode* p = NonEmpty(m_pNodeTail);
    TYPE r(std::move(p->data));
    RemoveAt((POSITION)p);
    return r;
  }
  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(nullptr, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(nullptr, newElement); }
  void AddHead(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    for (CNode* p = pNewList->m_pNodeTail; p; p = p->pPrev) AddHead(p->data);
  }
  void AddTail(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    INT_PTR n = pNewList->m_nCount;  // the list may be this one
    CNode* p = pNewList->m_pNodeHead;
    for (INT_PTR i = 0; i < n; ++i, p = p->pNext) AddTail(p->data);
  }
  void RemoveAll() {
    for (CNode* p = m_pNodeHead; p;) {
      CNode* next = p->pNext;
      p->~CNode();
      p = next;
    }
    m_pool.Clear();
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  TYPE& GetNext(POSITION& rPosition) {
    CNode* p = At(rPosition);
    rPosition = (POSITION)p->pNext;
    return p->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* p = At(rPosition);
    rPosition = (POSITION)p->pNext;
    return p->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* p = At(rPosition);
    rPosition = (POSITION)p->pPrev;
    return p->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* p = At(rPosition);
    rPosition = (POSITION)p->pPrev;
    return p->data;
  }
  TYPE& GetAt(POSITION position) { return At(position)->data; }
  const TYPE& GetAt(POSITION position) const { return At(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { At(pos)->data = newElement; }
  void RemoveAt(POSITION position) {
    CNode* p = At(position);
    (p->pPrev ? p->pPrev->pNext : m_pNodeHead) = p->pNext;
    (p->pNext ? p->pNext->pPrev : m_pNodeTail) = p->pPrev;
    p->~CNode();
    m_pool.Free(p);
    --m_nCount;
  }

  // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* before = position ? At(position) : m_pNodeHead;
    CNode* n = NewNode(newElement);
    n->pNext = before;
    n->pPrev = before ? before->pPrev : m_pNodeTail;
    (n->pPrev ? n->pPrev->pNext : m_pNodeHead) = n;
    (before ? before->pPrev : m_pNodeTail) = n;
    ++m_nCount;
    return (POSITION)n;
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* after = position ? At(position) : m_pNodeTail;
    CNode* n = NewNode(newElement);
    n->pPrev = after;
    n->pNext = after ? after->pNext : m_pNodeHead;
    (n->pNext ? n->pNext->pPrev : m_pNodeTail) = n;
    (after ? after->pNext : m_pNodeHead) = n;
    ++m_nCount;
    return (POSITION)n;
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    CNode* p = startAfter ? At(startAfter)->pNext : m_pNodeHead;
    for (; p; p = p->pNext)
      if (CompareElements(&p->data, &searchValue)) return (POSITION)p;
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* p = m_pNodeHead;
    while (nIndex--) p = p->pNext;
    return (POSITION)p;
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD_PTR)m_nCount);
      for (CNode* p = m_pNodeHead; p; p = p->pNext) SerializeElements<TYPE>(ar, &p->data, 1);
    } else {
      DWORD_PTR n = ar.ReadCount();
      if constexpr (quilex::kIsObjectPointer<TYPE>) {
        // objects created here are taken out and deleted again when a later one fails
        std::vector<POSITION> fresh;
        try {
          while (n--) {
            TYPE v = nullptr;
            bool isNew = quilex::LoadObjectElement(ar, v);
            POSITION pos = AddTail(v);
            if (isNew) fresh.push_back(pos);
          }
        } catch (...) {
          for (POSITION pos : fresh) {
            delete GetAt(pos);
            RemoveAt(pos);
          }
          throw;
        }
      } else {
        while (n--) {
          quilex::ZeroedValue<TYPE> v;
          SerializeElements<TYPE>(ar, v.ptr(), 1);
          AddTail(*v.ptr());
        }
      }
    }
  }

 protected:
  CNode* At(POSITION pos) const {
    if (!pos || pos == BEFORE_START_POSITION) AfxThrowInvalidArgException();
    return reinterpret_cast<CNode*>(pos);
  }
  CNode* NonEmpty(CNode* p) const {
    if (!p) AfxThrowInvalidArgException();
    return p;
  }
  CNode* NewNode(ARG_TYPE v) {
    TYPE copy(v);  // v may live in this list
    void* mem = m_pool.Alloc();
    CNode* n = static_cast<CNode*>(mem);
    memset(mem, 0, sizeof(CNode));
    ::new (static_cast<void*>(&n->data)) TYPE(std::move(copy));
    return n;
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
  quilex::NodePool m_pool;
};

// ---- CMap ------------------------------------------------------------------------------------

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the key's full hash
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(INT_PTR nBlockSize = 10) : m_pool(sizeof(CAssoc), nBlockSize) {}
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT h;
    CAssoc* a = GetAssocAt(key, h);
    if (!a) return FALSE;
    rValue = a->value;
    return TRUE;
  }
  VALUE& operator[](ARG_KEY key) {
    UINT h;
    CAssoc* a = GetAssocAt(key, h);
    if (!a) {
      if (!m_pHashTable) InitHashTable(m_nHashTableSize, TRUE);
      a = static_cast<CAssoc*>(m_pool.Alloc());
      memset(static_cast<void*>(a), 0, sizeof(CAssoc));
      ::new (static_cast<void*>(&a->key)) KEY(key);
      ::new (static_cast<void*>(&a->value)) VALUE;
      a->nHashValue = h;
      CAssoc*& head = m_pHashTable[h % m_nHashTableSize];
      a->pNext = head;
      head = a;
      ++m_nCount;
    }
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    UINT h = HashKey<ARG_KEY>(key);
    CAssoc** pp = &m_pHashTable[h % m_nHashTableSize];
    for (CAssoc* a = *pp; a; pp = &a->pNext, a = a->pNext) {
      if (a->nHashValue == h && CompareElements(&a->key, &key)) {
        *pp = a->pNext;
        FreeAssoc(a);
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i)
        for (CAssoc* a = m_pHashTable[i]; a;) {
          CAssoc* next = a->pNext;
          a->key.~KEY();
          a->value.~VALUE();
          a = next;
        }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_pool.Clear();
    m_nCount = 0;
  }

  POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* a = reinterpret_cast<CAssoc*>(rNextPosition);
    if (!a || !m_pHashTable) AfxThrowInvalidArgException();
    if (rNextPosition == BEFORE_START_POSITION) a = FirstFrom(0);
    if (!a) AfxThrowInvalidArgException();
    CAssoc* next = a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_nHashTableSize + 1);
    rNextPosition = (POSITION)next;
    rKey = a->key;
    rValue = a->value;
  }

  // Sets the number of buckets; entries already present are re-hashed.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    if (hashSize == 0) hashSize = 17;
    CAssoc** old = m_pHashTable;
    UINT oldSize = m_nHashTableSize;
    m_nHashTableSize = hashSize;
    m_pHashTable = nullptr;
    if (bAllocNow || old) {
      m_pHashTable = new CAssoc*[hashSize]();
    }
    if (old) {
      // keep each chain's order when moving entries over
      for (UINT i = oldSize; i-- > 0;) {
        CAssoc* list = nullptr;
        for (CAssoc* a = old[i]; a;) {  // reverse the chain
          CAssoc* next = a->pNext;
          a->pNext = list;
          list = a;
          a = next;
        }
        for (CAssoc* a = list; a;) {
          CAssoc* next = a->pNext;
          CAssoc*& head = m_pHashTable[a->nHashValue % hashSize];
          a->pNext = head;
          head = a;
          a = next;
        }
      }
      delete[] old;
    }
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount((DWORD_PTR)m_nCount);
      if (!m_nCount) return;
      for (UINT i = 0; i < m_nHashTableSize; ++i)
        for (CAssoc* a = m_pHashTable[i]; a; a = a->pNext) {
          SerializeElements<KEY>(ar, &a->key, 1);
          SerializeElements<VALUE>(ar, &a->value, 1);
        }
    } else {
      DWORD_PTR n = ar.ReadCount();
      std::vector<VALUE> fresh;  // objects created here, deleted again when a later one fails
      try {
        while (n--) {
          quilex::ZeroedValue<KEY> k;
          quilex::ZeroedValue<VALUE> v;
          SerializeElements<KEY>(ar, k.ptr(), 1);
          if constexpr (quilex::kIsObjectPointer<VALUE>) {
            if (quilex::LoadObjectElement(ar, *v.ptr())) fresh.push_back(*v.ptr());
          } else {
            SerializeElements<VALUE>(ar, v.ptr(), 1);
          }
          (*this)[*k.ptr()] = *v.ptr();
        }
      } catch (...) {
        if constexpr (quilex::kIsObjectPointer<VALUE>) {
          for (POSITION pos = GetStartPosition(); pos;) {
            KEY key;
            VALUE value;
            GetNextAssoc(pos, key, value);
            if (std::find(fresh.begin(), fresh.end(), value) != fresh.end()) RemoveKey(key);
          }
          for (VALUE p : fresh) delete p;
        }
        throw;
      }
    }
  }

 protected:
  CAssoc* GetAssocAt(ARG_KEY key, UINT& h) const {
    h = HashKey<ARG_KEY>(key);
    if (!m_pHashTable) return nullptr;
    for (CAssoc* a = m_pHashTable[h % m_nHashTableSize]; a; a = a->pNext)
      if (a->nHashValue == h && CompareElements(&a->key, &key)) return a;
    return nullptr;
  }
  CAssoc* FirstFrom(UINT bucket) const {
    for (UINT i = bucket; i < m_nHashTableSize; ++i)
      if (m_pHashTable[i]) return m_pHashTable[i];
    return nullptr;
  }
  void FreeAssoc(CAssoc* a) {
    a->key.~KEY();
    a->value.~VALUE();
    m_pool.Free(a);
    if (--m_nCount == 0) RemoveAll();
  }

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
  quilex::NodePool m_pool;
};

// ---- the named collections -------------------------------------------------------------------

#define QUILEX_ARRAY_CLASS(name, T, ARG, DECL) \
  class name : public CArray<T, ARG> {         \
    DECL(name)                                 \
   public:                                     \
    name() = default;                          \
  };

QUILEX_ARRAY_CLASS(CByteArray, BYTE, BYTE, DECLARE_SERIAL)
QUILEX_ARRAY_CLASS(CWordArray, WORD, WORD, DECLARE_SERIAL)
QUILEX_ARRAY_CLASS(CDWordArray, DWORD, DWORD, DECLARE_SERIAL)
QUILEX_ARRAY_CLASS(CUIntArray, UINT, UINT, DECLARE_DYNAMIC)
QUILEX_ARRAY_CLASS(CStringArray, CString, const CString&, DECLARE_SERIAL)
QUILEX_ARRAY_CLASS(CObArray, CObject*, CObject*, DECLARE_SERIAL)
QUILEX_ARRAY_CLASS(CPtrArray, void*, void*, DECLARE_DYNAMIC)

#define QUILEX_LIST_CLASS(name, T, ARG, DECL)                             \
  class name : public CList<T, ARG> {                                     \
    DECL(name)                                                            \
   public:                                                                \
    explicit name(INT_PTR nBlockSize = 10) : CList<T, ARG>(nBlockSize) {} \
  };

QUILEX_LIST_CLASS(CObList, CObject*, CObject*, DECLARE_SERIAL)
QUILEX_LIST_CLASS(CPtrList, void*, void*, DECLARE_DYNAMIC)
QUILEX_LIST_CLASS(CStringList, CString, const CString&, DECLARE_SERIAL)

#define QUILEX_MAP_CLASS(name, K, AK, V, AV, DECL)                             \
  class name : public CMap<K, AK, V, AV> {                                     \
    DECL(name)                                                                 \
   public:                                                                     \
    explicit name(INT_PTR nBlockSize = 10) : CMap<K, AK, V, AV>(nBlockSize) {} \
  };

QUILEX_MAP_CLASS(CMapStringToPtr, CString, LPCTSTR, void*, void*, DECLARE_DYNAMIC)
QUILEX_MAP_CLASS(CMapStringToOb, CString, LPCTSTR, CObject*, CObject*, DECLARE_SERIAL)
QUILEX_MAP_CLASS(CMapStringToString, CString, LPCTSTR, CString, LPCTSTR, DECLARE_SERIAL)
QUILEX_MAP_CLASS(CMapPtrToPtr, void*, void*, void*, void*, DECLARE_DYNAMIC)
QUILEX_MAP_CLASS(CMapPtrToWord, void*, void*, WORD, WORD, DECLARE_DYNAMIC)
QUILEX_MAP_CLASS(CMapWordToPtr, WORD, WORD, void*, void*, DECLARE_DYNAMIC)
QUILEX_MAP_CLASS(CMapWordToOb, WORD, WORD, CObject*, CObject*, DECLARE_SERIAL)
