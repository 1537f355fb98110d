// The grid's own collections.
#include <grid/gxcoll.h>

#include <algorithm>
#include <vector>

// Implements the grid's maps and arrays: hash maps keyed by numbers, cells or byte pairs, a byte
// array with 64-bit sizes that doubles as a bit set of hidden rows or columns, and helpers that
// delete the objects a collection holds. The maps keep their entries in m_table and walk them with
// a POSITION that GetNextAssoc advances. Those that serialize write a 16-bit count followed by the
// entries, and loading adds to what the map already holds. The string and font maps own the values
// behind their pointers, so they delete them before the table drops the entry.
IMPLEMENT_SERIAL(CGXCollMapDWordToLong, CObject, 0)
IMPLEMENT_SERIAL(CGXMapDWordToLong, CGXCollMapDWordToLong, 0)
IMPLEMENT_SERIAL(CGXCollMapDWordToString, CObject, 0)
IMPLEMENT_SERIAL(CMapNdxToOb, CObject, 0)
IMPLEMENT_SERIAL(CGXMapCellToOb, CMapNdxToOb, 0)

namespace gxdetail {
void CheckWordCount(CArchive& ar, INT_PTR n) {
  // The count field is 16 bits wide: a larger table would be written with a
  // count that disagrees with its data, so it is refused instead.
  if (n > 0xFFFF)
    throw new CArchiveException(CArchiveException::genericException, ar.m_strFileName,
                                "(a table of more than 65535 entries cannot be stored)");
}
}  // namespace gxdetail

// ---------------------------------------------------------------------------
// CGXCollMapDWordToLong

BOOL CGXCollMapDWordToLong::Lookup(DWORD key, LONG& rValue) const {
  // A missing key leaves rValue untouched, so callers must test the result or set a default first.
  auto* n = m_table.Find(key);
  if (!n) return FALSE;
  rValue = n->value;
  return TRUE;
}

void CGXCollMapDWordToLong::GetNextAssoc(POSITION& pos, DWORD& rKey, LONG& rValue) const {
  // The entry is used without a null check: pos must come from GetStartPosition or an earlier call
  // and must not be null.
  auto* n = m_table.Next(pos);
  rKey = n->key;
  rValue = n->value;
}

void CGXCollMapDWordToLong::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    gxdetail::CheckWordCount(ar, GetCount());
    ar << (WORD)GetCount();
    for (POSITION pos = GetStartPosition(); pos;) {
      DWORD key;
      LONG value;
      GetNextAssoc(pos, key, value);
      ar << key << (DWORD)value;
    }
  } else {
    WORD n;
    ar >> n;
    while (n--) {
      DWORD key, value;
      ar >> key >> value;
      (*this)[key] = (LONG)value;
    }
  }
}

// Renumbers the keys through map, which writes the new key or returns false to drop the entry. All
// pairs are copied out before the table is reset, because changing keys in place could overwrite
// an entry not yet moved: shifting key 3 to 4 would destroy the old key 4.
template <class F>
void CGXCollMapDWordToLong::Rekey(F map) {
  std::vector<std::pair<DWORD, LONG>> pairs;
  pairs.reserve((size_t)GetCount());
  for (POSITION pos = GetStartPosition(); pos;) {
    DWORD key;
    LONG value;
    GetNextAssoc(pos, key, value);
    pairs.emplace_back(key, value);
  }
  UINT size = GetHashTableSize();
  m_table.InitHashTable(size);
  for (const auto& [key, value] : pairs) {
    DWORD newKey;
    if (map(key, newKey)) (*this)[newKey] = value;
  }
}

// Opens a gap of nCount keys at nFrom: with nFrom 3 and nCount 2, key 2 stays and key 3 becomes 5.
void CGXCollMapDWordToLong::InsertKeys(DWORD nFrom, DWORD nCount) {
  if (nCount == 0) return;
  Rekey([&](DWORD k, DWORD& out) {
    out = k < nFrom ? k : k + nCount;
    return true;
  });
}

// Both ends are included. Removing 3 to 5 drops those keys and closes the gap, so key 6 becomes 3.
void CGXCollMapDWordToLong::RemoveKeys(DWORD nFrom, DWORD nTo) {
  if (nTo < nFrom) return;
  DWORD n = nTo - nFrom + 1;
  Rekey([&](DWORD k, DWORD& out) {
    if (k < nFrom) {
      out = k;
      return true;
    }
    if (k <= nTo) return false;
    out = k - n;
    return true;
  });
}

// nDest is the key that the first of the block has after the move. Moving 2 to 3 to nDest 5 gives
// n 2 and end 7: keys 2 and 3 become 5 and 6, keys 4 to 6 become 2 to 4, and key 7 stays. Moving 5
// to 6 to nDest 2 makes them 2 and 3, and keys 2 to 4 become 4 to 6.
void CGXCollMapDWordToLong::MoveKeys(DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (nTo < nFrom || nDest == nFrom) return;
  DWORD n = nTo - nFrom + 1;
  DWORD end = nDest > nFrom ? nDest + n : nDest;
  Rekey([&](DWORD k, DWORD& out) {
    if (k >= nFrom && k <= nTo) out = end > nFrom ? k - nFrom + end - n : k - nFrom + end;
    else if (k > nTo && k < end) out = k - n;
    else if (k >= end && k < nFrom) out = k + n;
    else out = k;
    return true;
  });
}

void CGXCollMapDWordToLong::CopyFrom(const CGXCollMapDWordToLong& other) {
  if (&other == this) return;
  std::vector<std::pair<DWORD, LONG>> pairs;
  for (POSITION pos = other.GetStartPosition(); pos;) {
    DWORD key;
    LONG value;
    other.GetNextAssoc(pos, key, value);
    pairs.emplace_back(key, value);
  }
  // The map keeps its own hash table size, not that of the other map.
  m_table.InitHashTable(GetHashTableSize());
  for (const auto& [key, value] : pairs) (*this)[key] = value;
}

CGXMapDWordToLong& CGXMapDWordToLong::operator=(const CGXMapDWordToLong& other) {
  CopyFrom(other);
  return *this;
}

// ---------------------------------------------------------------------------
// CGXCollMapDWordToString

BOOL CGXCollMapDWordToString::Lookup(DWORD key, CString& rValue) const {
  auto* n = m_table.Find(key);
  if (!n) return FALSE;
  rValue = *n->value;
  return TRUE;
}

CString& CGXCollMapDWordToString::operator[](DWORD key) {
  auto* n = m_table.FindOrAdd(key);
  // A new entry starts with a null pointer. Giving it a string at once lets Lookup, GetNextAssoc
  // and Serialize dereference the value without a test.
  if (!n->value) n->value = new CString;
  return *n->value;
}

// A null text is stored as an empty string, so the key exists afterwards either way.
void CGXCollMapDWordToString::SetAt(DWORD key, LPCTSTR value) { (*this)[key] = value ? value : ""; }

BOOL CGXCollMapDWordToString::RemoveKey(DWORD key) {
  auto* n = m_table.Find(key);
  if (!n) return FALSE;
  // The table holds only the pointer, so the string is deleted while the entry can still be
  // reached.
  delete n->value;
  return m_table.Remove(key);
}

void CGXCollMapDWordToString::RemoveAll() {
  for (POSITION pos = GetStartPosition(); pos;) delete m_table.Next(pos)->value;
  m_table.RemoveAll();
}

void CGXCollMapDWordToString::GetNextAssoc(POSITION& pos, DWORD& rKey, CString& rValue) const {
  auto* n = m_table.Next(pos);
  rKey = n->key;
  rValue = *n->value;
}

void CGXCollMapDWordToString::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    gxdetail::CheckWordCount(ar, GetCount());
    ar << (WORD)GetCount();
    for (POSITION pos = GetStartPosition(); pos;) {
      auto* n = m_table.Next(pos);
      ar << n->key << *n->value;
    }
  } else {
    WORD n;
    ar >> n;
    while (n--) {
      DWORD key;
      CString text;
      ar >> key >> text;
      SetAt(key, text);
    }
  }
}

// ---------------------------------------------------------------------------
// CMapNdxToOb

BOOL CMapNdxToOb::Lookup(DWORD nRow, DWORD nCol, CObject*& rValue) const {
  auto* n = m_table.Find({nRow, nCol});
  if (!n) return FALSE;
  // TRUE means that the cell has an entry; its object may still be null, since a null object can
  // be stored and loaded.
  rValue = n->value;
  return TRUE;
}

void CMapNdxToOb::GetNextAssoc(POSITION& pos, DWORD& nRow, DWORD& nCol, CObject*& rValue) const {
  auto* n = m_table.Next(pos);
  nRow = n->key.nRow;
  nCol = n->key.nCol;
  rValue = n->value;
}

void CMapNdxToOb::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    gxdetail::CheckWordCount(ar, GetCount());
    ar << (WORD)GetCount();
    for (POSITION pos = GetStartPosition(); pos;) {
      auto* n = m_table.Next(pos);
      ar << n->key.nRow << n->key.nCol;
      ar.WriteObject(n->value);
    }
    return;
  }
  WORD n;
  ar >> n;
  // One record per entry read, with what the cell held before, so that a failed read can be
  // undone.
  struct Entered {
    DWORD row, col;
    CObject* ob;
    bool existed;
    CObject* old;
  };
  std::vector<Entered> entered;
  // Marks the archive's state before this read. An object reference can also lead to an object
  // loaded earlier, which this map must not delete on failure.
  size_t mark = ar.GetLoadMark();
  try {
    while (n--) {
      DWORD row, col;
      ar >> row >> col;
      CObject* ob = ar.ReadObject(nullptr);
      CObject* old = nullptr;
      bool existed = Lookup(row, col, old) != FALSE;
      SetAt(row, col, ob);
      entered.push_back({row, col, ob, existed, old});
    }
  } catch (...) {
    // put the table back as it was and delete what this read created
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
      // Undone from last to first: if a cell came twice, the second record's old value is the
      // first one's object, and only the reverse order ends at the original.
      if (it->existed) SetAt(it->row, it->col, it->old);
      else RemoveKey(it->row, it->col);
    }
    std::vector<CObject*> fresh;
    // Two cells can refer to the same object, so each pointer is collected once to avoid deleting
    // it twice.
    for (const Entered& e : entered)
      if (e.ob && ar.IsLoadedSince(e.ob, mark) && std::find(fresh.begin(), fresh.end(), e.ob) == fresh.end())
        fresh.push_back(e.ob);
    for (CObject* p : fresh) delete p;
    throw;
  }
}

// ---------------------------------------------------------------------------
// CGXMapByte8ToPtr

BOOL CGXMapByte8ToPtr::Lookup(DWORD lo, DWORD hi, void*& rValue) const {
  auto* n = m_table.Find({lo, hi});
  if (!n) return FALSE;
  rValue = n->value;
  return TRUE;
}

void CGXMapByte8ToPtr::GetNextAssoc(POSITION& pos, DWORD& lo, DWORD& hi, void*& rValue) const {
  auto* n = m_table.Next(pos);
  lo = n->key.lo;
  hi = n->key.hi;
  rValue = n->value;
}

// ---------------------------------------------------------------------------
// CGXMapFontData

CGXMapFontData::CGXMapFontData(INT_PTR nBlockSize) : m_table(nBlockSize, 257) {}
CGXMapFontData::~CGXMapFontData() { RemoveAll(); }

void CGXMapFontData::InitHashTable(UINT nHashSize) {
  // The font data must be deleted before the table is set up anew, or the pointers to it would be
  // lost.
  RemoveAll();
  m_table.InitHashTable(nHashSize);
}

BOOL CGXMapFontData::Lookup(ULONGLONG key, CGXFontData*& rValue) const {
  auto* n = m_table.Find(key);
  if (!n) return FALSE;
  rValue = n->value;
  return TRUE;
}

// Returns the data for the key and creates it on the first request. The map keeps ownership: the
// pointer is valid until the key is removed or the map is emptied.
CGXFontData* CGXMapFontData::GetOrCreate(ULONGLONG key) {
  auto* n = m_table.FindOrAdd(key);
  if (!n->value) n->value = new CGXFontData;
  return n->value;
}

BOOL CGXMapFontData::RemoveKey(ULONGLONG key) {
  auto* n = m_table.Find(key);
  if (!n) return FALSE;
  delete n->value;
  return m_table.Remove(key);
}

void CGXMapFontData::RemoveAll() {
  for (POSITION pos = m_table.GetStartPosition(); pos;) delete m_table.Next(pos)->value;
  m_table.RemoveAll();
}

// ---------------------------------------------------------------------------
// Arrays

void CGXPtrArrayPtrArray::DeleteAll() {
  // The cast is needed for the destructor of the inner array to run. What the inner arrays point
  // to is not deleted.
  for (INT_PTR i = 0; i < GetSize(); ++i) delete static_cast<CPtrArray*>(GetAt(i));
  RemoveAll();
}

void CByteArray64::Serialize(CArchive& ar) {
  // Read and write lengths are UINT, so large arrays go in pieces: 5000000000 bytes take two full
  // pieces and a third of 705032706.
  constexpr ULONGLONG kPiece = 0x7FFFFFFF;
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)GetSize());
    for (ULONGLONG done = 0, n = (ULONGLONG)GetSize(); done < n;) {
      UINT piece = (UINT)std::min(kPiece, n - done);
      ar.Write(GetData() + done, piece);
      done += piece;
    }
  } else {
    DWORD_PTR n = ar.ReadCount();
    // Loading replaces the contents, and EnsureRead throws if the archive ends before n bytes have
    // come.
    SetSize((INT_PTR)n);
    for (ULONGLONG done = 0; done < n;) {
      UINT piece = (UINT)std::min(kPiece, (ULONGLONG)n - done);
      ar.EnsureRead(GetData() + done, piece);
      done += piece;
    }
  }
}

// ---- hidden rows (columns): one bit each ----

BOOL CByteArray64::GetHiddenBit(DWORD n) const {
  // Number 10 is bit 2 of byte 1. Numbers beyond the array count as visible, so the array need
  // only reach the last hidden one.
  INT_PTR byte = INT_PTR(n / 8);
  return byte < GetSize() && ((*this)[byte] & (1 << (n % 8))) != 0;
}

BOOL CByteArray64::SetHiddenBit(DWORD n, BOOL bHide) {
  INT_PTR byte = INT_PTR(n / 8);
  if (byte >= GetSize()) {
    // Beyond the array everything is visible already, so only hiding makes it grow.
    if (!bHide) return TRUE;
    INT_PTR old = GetSize();
    SetSize(byte + 1);
    for (INT_PTR i = old; i <= byte; ++i) (*this)[i] = 0;
  }
  if (bHide) (*this)[byte] = BYTE((*this)[byte] | (1 << (n % 8)));
  else (*this)[byte] = BYTE((*this)[byte] & ~(1 << (n % 8)));
  return TRUE;
}

// Removes the flags from..to, both included, by moving each later flag down by n and filling the
// end with visible ones.
void CByteArray64::RemoveHiddenBits(DWORD from, DWORD to) {
  ULONGLONG bits = ULONGLONG(GetSize()) * 8;
  if (from / 8 >= ULONGLONG(GetSize()) || from > to) return;
  ULONGLONG n = ULONGLONG(to) - from + 1;
  for (ULONGLONG i = from; i < bits; ++i) {
    BOOL b = i + n < bits && GetHiddenBit(DWORD(i + n));
    SetHiddenBit(DWORD(i), b);
  }
  ULONGLONG keep = bits > n ? (bits - n + 7) / 8 : 0;
  // The flags before from must survive even if the range runs past the array: with 16 bits and 3
  // to 20 removed, the first formula gives 0 bytes, while (3 + 7) / 8 keeps the byte with flags 0
  // to 2.
  keep = std::max<ULONGLONG>(keep, (from + 7) / 8);
  if (keep < ULONGLONG(GetSize())) SetSize(INT_PTR(keep));
}

void CByteArray64::InsertHiddenBits(DWORD at, DWORD count) {
  // Past the stored bytes all flags are visible, so an insertion there changes nothing.
  if (count == 0 || at / 8 >= DWORD(GetSize())) return;
  ULONGLONG bits = ULONGLONG(GetSize()) * 8;
  INT_PTR old = GetSize();
  // Rounds count up to whole bytes, 9 giving 2, in a form that does not overflow for a large DWORD
  // as count + 7 would.
  SetSize(old + INT_PTR((count - 1) / 8 + 1));
  for (INT_PTR i = old; i < GetSize(); ++i) (*this)[i] = 0;
  // Runs from the top down so that each flag is read before a lower one is moved onto it.
  for (ULONGLONG i = bits; i-- > at;) SetHiddenBit(DWORD(i + count), GetHiddenBit(DWORD(i)));
  for (ULONGLONG i = at; i < ULONGLONG(at) + count; ++i) SetHiddenBit(DWORD(i), FALSE);
}

// Uses the same convention as MoveKeys: dest is the number of the block's first row after the
// move.
void CByteArray64::MoveHiddenBits(DWORD from, DWORD to, DWORD dest) {
  if (from > to || from == dest) return;
  ULONGLONG n = ULONGLONG(to) - from + 1;
  ULONGLONG first = std::min<ULONGLONG>(from, dest);
  ULONGLONG last = dest > from ? dest + n - 1 : to;  // the rows whose number changes
  ULONGLONG bits = ULONGLONG(GetSize()) * 8;
  if (first >= bits) return;
  // the flags of first..last in their new order: the block, and what it
  // passes over closing up behind it
  std::vector<bool> old;
  for (ULONGLONG i = first; i <= last; ++i) old.push_back(GetHiddenBit(DWORD(i)));
  auto at = [&](ULONGLONG i) { return old[size_t(i - first)]; };
  for (ULONGLONG i = first; i <= last; ++i) {
    ULONGLONG src;
    // Finds the old number for each new one. Moving 2 to 3 to dest 5 covers 2 to 6: new 2 to 4
    // take the flags of 4 to 6, and new 5 and 6 take those of 2 and 3.
    if (dest > from) src = i >= dest ? i - dest + from : i + n;
    else src = i < ULONGLONG(dest) + n ? i - dest + from : i - n;
    SetHiddenBit(DWORD(i), at(src));
  }
}

// ---------------------------------------------------------------------------
// Deleting the objects of collections

template <class MAP, class KEY>
static void DeleteMapValues(MAP& map) {
  // The values must have been stored as CObject pointers, and an object may occur only once, since
  // each entry's value is deleted. The map itself is emptied afterwards.
  for (POSITION pos = map.GetStartPosition(); pos;) {
    KEY key;
    void* value;
    map.GetNextAssoc(pos, key, value);
    delete static_cast<CObject*>(value);
  }
  map.RemoveAll();
}

void DeleteAllMapObjects(CMapWordToPtr& map) { DeleteMapValues<CMapWordToPtr, WORD>(map); }
void DeleteAllMapObjects(CMapPtrToPtr& map) { DeleteMapValues<CMapPtrToPtr, void*>(map); }
void DeleteAllMapObjects(CMapStringToPtr& map) { DeleteMapValues<CMapStringToPtr, CString>(map); }
void DeleteAllMapObjects(CMapNdxToOb& map) {
  for (POSITION pos = map.GetStartPosition(); pos;) {
    DWORD r, c;
    CObject* ob;
    map.GetNextAssoc(pos, r, c, ob);
    delete ob;
  }
  map.RemoveAll();
}

void DeleteAllListObjects(CPtrList& list) {
  // GetNext moves pos on before the object is deleted, and the list nodes stay in place until
  // RemoveAll.
  for (POSITION pos = list.GetHeadPosition(); pos;) delete static_cast<CObject*>(list.GetNext(pos));
  list.RemoveAll();
}
void DeleteAllListObjects(CObList& list) {
  for (POSITION pos = list.GetHeadPosition(); pos;) delete list.GetNext(pos);
  list.RemoveAll();
}
void DeleteAllObArrayItems(CObArray& array) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) delete array.GetAt(i);
  array.SetSize(0);
}
// Deletes the objects and then the array itself, which must therefore come from new. A null array
// is ignored.
void DeleteObArray(CObArray* array) {
  if (!array) return;
  DeleteAllObArrayItems(*array);
  delete array;
}
// The untyped array must hold CObject pointers only, because the cast is not checked.
void DeleteAllObArrayItems(CPtrArray& array) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) delete static_cast<CObject*>(array.GetAt(i));
  array.SetSize(0);
}
