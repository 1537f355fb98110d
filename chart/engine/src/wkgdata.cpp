/*
 * Holds the values behind a chart: single items, items that keep many values in one block, items
 * that read records from memory they do not own, and the groups that list them. A group either has
 * one item per value or, with m_bDynamic set, a dynamic head item that GetItem moves to the wanted
 * index. Dynamic items have separate read and write positions, which move on with each access, so
 * the order of calls matters. A group also remembers the last position it found, and changes to
 * its list must keep that in step. Loading checks sizes and types before it trusts them.
 */
#include <chart/wkgdata.h>

#include <chart/wkgexception.h>
#include <chart/wkgtemplate.h>
#include <platform/mbstring.h>
#include <platform/msgbox.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

IMPLEMENT_SERIAL(CScale, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphAnnotation, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphAnnotationList, CObList, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphDynamicData, WKGraphData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphDataList, CObList, VERSIONABLE_SCHEMA | 1)

// The process-wide dummy item of the library (no operation uses it).
static WKGraphDummyData g_wkgDummyData;

// ---- helpers ---------------------------------------------------------------------------

void WKGSerializeOwnedList(CArchive& ar, CObList& list, const CRuntimeClass* cls) {
  // Writes a count and then the objects. Loading appends to whatever the list already holds, so a
  // caller that wants a replacement empties the list first.
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)list.GetCount());
    for (POSITION pos = list.GetHeadPosition(); pos;) ar.WriteObject(list.GetNext(pos));
    return;
  }
  DWORD_PTR count = ar.ReadCount();
  // Objects gather in a temporary list, so a failure halfway can delete what was read and leave
  // the caller's list untouched.
  CObList read(10);
  try {
    for (DWORD_PTR i = 0; i < count; ++i) {
      CObject* ob = ar.ReadOwnedObject(cls);
      // Owned lists hold objects only: a null entry is corrupt data.
      if (!ob) AfxThrowArchiveException(CArchiveException::badIndex);
      read.AddTail(ob);
    }
  } catch (...) {
    for (POSITION pos = read.GetHeadPosition(); pos;) delete read.GetNext(pos);
    throw;
  }
  // Ownership passes to the target list here; the temporary list drops its nodes without deleting
  // the objects.
  for (POSITION pos = read.GetHeadPosition(); pos;) list.AddTail(read.GetNext(pos));
}

// ---- CScale ----------------------------------------------------------------------------

double CScale::GetDecades() const {
  // A logarithm needs positive bounds, so other ranges count as one decade. Bounds of 1 and 1000
  // give 3.
  if (m_dMin <= 0 || m_dMax <= 0) return 1.0;
  return std::log10(m_dMax / m_dMin);
}

void CScale::IncludeValue(double v) {
  // The first value sets both bounds, so whatever they held before does not count. The values 5,
  // 2, 9 give 5 to 5, then 2 to 5, then 2 to 9.
  if (m_bEmpty) {
    m_bEmpty = 0;
    m_dMin = m_dMax = v;
    return;
  }
  if (!(v < m_dMax)) m_dMax = v;
  if (v <= m_dMin) m_dMin = v;
}

void CScale::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << m_dMax << m_dMin << m_bEmpty;
  else ar >> m_dMax >> m_dMin >> m_bEmpty;
}

// ---- annotations -----------------------------------------------------------------------

void WKGraphAnnotation::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << m_nCode << m_strText;
  else ar >> m_nCode >> m_strText;
}

WKGraphAnnotationList::~WKGraphAnnotationList() { RemoveAll(); }

void WKGraphAnnotationList::Serialize(CArchive& ar) {
  WKGSerializeOwnedList(ar, *this, RUNTIME_CLASS(WKGraphAnnotation));
}

void WKGraphAnnotationList::WriteTemplateLines(WKGTemplateWriter* writer) {
  if (!writer) return;
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* a = static_cast<WKGraphAnnotation*>(GetNext(pos));
    CString head;
    head.Format("annotation %d ", a->m_nCode);
    // A template line ends at a carriage return or line feed and holds 254
    // characters: each line break of the text becomes a blank, and the text
    // is cut (at a whole character) where its line is full, so that the line
    // reads back whole and the lines after it stay lines of their own (a
    // zero character, which would end the line early, is a blank as well).
    std::string text;
    const char* s = a->m_strText;
    const int n = a->m_strText.GetLength();
    for (int i = 0; i < n; ++i) {
      // A carriage return followed by a line feed becomes one blank, not two: the first is skipped
      // and the second replaced.
      if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
      text += (s[i] == '\r' || s[i] == '\n' || s[i] == '\0') ? ' ' : s[i];
    }
    // The head "annotation 12 " has 14 characters and leaves 240 for the text. The inner minimum
    // keeps the unsigned subtraction from wrapping below zero.
    const size_t room = 254 - std::min<size_t>(254, (size_t)head.GetLength());
    text.resize(quilex::WholeCharsIn(text.data(), text.size(), room));
    writer->WriteLine(head + CString(text.c_str(), (int)text.size()) + "\n");
  }
}

// Returns the first match. The reference points into the annotation or this list, so it must not
// be kept beyond either of them, and a later SetAnnotation for the same code changes the text
// behind it.
const CString& WKGraphAnnotationList::GetAnnotationText(int code) {
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* a = static_cast<WKGraphAnnotation*>(GetNext(pos));
    if (a->m_nCode == code) return a->m_strText;
  }
  m_strEmpty.Empty();
  return m_strEmpty;
}

// A code already in the list gets its text replaced in place, with null treated as empty text;
// otherwise a new annotation is added, which the list owns.
void WKGraphAnnotationList::SetAnnotation(int code, const char* text) {
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* a = static_cast<WKGraphAnnotation*>(GetNext(pos));
    if (a->m_nCode == code) {
      a->m_strText = text ? text : "";
      return;
    }
  }
  AddTail(new WKGraphAnnotation(code, text));
}

void WKGraphAnnotationList::RemoveAll() {
  while (!IsEmpty()) delete RemoveHead();
}

// ---- data items ------------------------------------------------------------------------

namespace {
// Two readings that differ show that a change was noted in between. Relaxed order is enough for
// counting, but it does not make other data written by one thread visible to another.
std::atomic<uint64_t> g_dataRevision{1};
}  // namespace

uint64_t WKGDataRevision() { return g_dataRevision.load(std::memory_order_relaxed); }
void WKGNoteDataChange() { g_dataRevision.fetch_add(1, std::memory_order_relaxed); }

// Whatever the low four bits were, they end up as 2; the higher bits are kept.
WKGraphData::WKGraphData() { m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xDu) | 0x2u; }

// Zero and negative values have no logarithm and give -99 instead, while 1000 gives 3.
double WKGraphData::GetLogValue() { return m_dValue <= 0 ? -99.0 : std::log10(m_dValue); }

// Clears the value and its range; the null flag, the annotations and the style stay as they are.
void WKGraphData::Reset() {
  m_dValue = 0.0;
  m_range.Reset();
}

CScale* WKGraphData::GetRange(CScale* out) {
  if (out) *out = m_range;
  return out;
}

double WKGraphData::GetValue(int logTransform) { return logTransform ? GetLogValue() : (double)m_dValue; }

void WKGraphData::SetValue(double v) {
  m_dValue = v;
  // The range widens with each value and does not shrink: setting 4 and then 7 leaves the value 7
  // and the range 4 to 7.
  m_range.IncludeValue(v);
  SetNull(0);
}

void WKGraphData::ReplaceAnnotation(const char* text, int clearFirst, int code) {
  if (clearFirst) m_annotations.RemoveAll();
  SetAnnotation(code, text);
}

void WKGraphData::Serialize(CArchive& ar) {
  m_annotations.Serialize(ar);
  m_style.Serialize(ar);
  m_range.Serialize(ar);
  double value = m_dValue;
  int null = m_bNull;
  if (ar.IsStoring()) {
    ar << value << null;
  } else {
    ar >> value >> null;
    m_dValue = value;
    m_bNull = null;
  }
}

// ---- dynamic items ---------------------------------------------------------------------

WKGraphDynamicData::~WKGraphDynamicData() = default;

// Each slot is 8 bytes whatever the kind; the smaller kinds fill its first bytes and leave the
// rest zero. Neither the slot index nor the value is checked here, so callers do that first.
void WKGraphDynamicData::StoreSlot(unsigned slot, double v, int kind) {
  uint64_t bits = 0;
  if (kind == 2) {
    int32_t n = (int32_t)v;
    std::memcpy(&bits, &n, 4);
  } else if (kind == 3) {
    int8_t b = (int8_t)(int)v;
    std::memcpy(&bits, &b, 1);
  } else {
    std::memcpy(&bits, &v, 8);
  }
  m_storage[slot] = bits;
}

double WKGraphDynamicData::ReadSlot(unsigned slot) const {
  uint64_t bits = m_storage[slot];
  // One type holds for the whole item, so each slot is read back by m_nType. An item without a
  // type yet reads as 0.
  switch (m_nType) {
    case 1: {
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    case 2: {
      int32_t n;
      std::memcpy(&n, &bits, 4);
      return (double)n;
    }
    case 3: {
      int8_t b;
      std::memcpy(&b, &bits, 1);
      return (double)b;
    }
    default: return 0.0;
  }
}

void WKGraphDynamicData::WidenSlotRange(unsigned slot, double v) {
  if (m_bHiLo && slot < m_ranges.size()) m_ranges[slot].IncludeValue(v);
}

void WKGraphDynamicData::AdvanceWrite() {
  m_nWritePos += 1;
  // m_nCount is the highest position written so far, not the number of writes. Going back to
  // overwrite, or wrapping round, does not lower it.
  if (m_nWritePos > m_nCount) m_nCount = m_nWritePos;
}

void WKGraphDynamicData::Allocate(unsigned count) {
  if (!m_bAllocated) {
    try {
      // m_bAllocated is set at the very end, so running out of memory leaves an item that still
      // counts as unallocated.
      m_storage.assign(count, 0);
    } catch (const std::bad_alloc&) {
      m_storage.clear();
      WKGMessageBox(21605, MB_ICONERROR);
      return;
    }
    if (m_bHiLo) {
      try {
        m_ranges.assign(count, CScale());
      } catch (const std::bad_alloc&) {
        m_storage.clear();
        m_ranges.clear();
        WKGMessageBox(21604, MB_ICONERROR);
        return;
      }
    }
    m_nCapacity = count;
    m_bAllocated = 1;
    return;
  }
  // Reallocation: the first min(old, new) slots are kept; new slots read 0.
  try {
    // Shrinking lowers m_nCapacity and leaves the vector as long as it was. Growing must therefore
    // clear the slots itself: after 10, 4 and then 8, slots 4 to 7 still hold old values until the
    // fill.
    if (count > m_nCapacity) {
      if (m_storage.size() < count) m_storage.resize(count, 0);
      std::fill(m_storage.begin() + m_nCapacity, m_storage.begin() + count, 0);
      if (m_bHiLo) {
        if (m_ranges.size() < count) m_ranges.resize(count);
        for (unsigned i = m_nCapacity; i < count; ++i) m_ranges[i].Reset();
      }
    }
  } catch (const std::bad_alloc&) {
    WKGMessageBox(21606, MB_ICONWARNING);
    return;
  }
  m_nCapacity = count;
  m_bAllocated = 1;
}

// Makes the write position usable by wrapping or growing, and returns 0 when neither works.
// Callers write just after it returns 1.
int WKGraphDynamicData::EnsureWritable() {
  if (m_nWritePos < m_nCapacity) return 1;
  if (m_bWrap && m_nCapacity > 0) {
    // Wrapping comes before growing: with a capacity of 12, position 15 becomes 3.
    m_nWritePos %= m_nCapacity;
    return 1;
  }
  if (m_nGrowSize <= 0) {
    WKGMessageBox(53571, MB_ICONERROR);
    return 0;
  }
  // Grow by whole steps until the position fits.
  uint64_t want = m_nCapacity;
  while (want <= m_nWritePos) want += (uint64_t)m_nGrowSize;
  // Capacity 10, step 4 and position 17 give 14 and then 18. The sum is kept in 64 bits so that it
  // cannot wrap before this test.
  if (want > 0xFFFFFFFFull) {
    WKGMessageBox(21606, MB_ICONWARNING);
    return 0;
  }
  Allocate((unsigned)want);
  // Allocate reports failure by a message and not by a result, so the capacity is looked at again.
  return m_nWritePos < m_nCapacity ? 1 : 0;
}

// Moving the position can already grow the storage. If no room can be made the position falls back
// to 0; m_nCount is not changed either way.
int WKGraphDynamicData::SetWritePosition(unsigned pos) {
  m_nWritePos = pos;
  if (!EnsureWritable()) {
    m_nWritePos = 0;
    return 0;
  }
  return 1;
}

int WKGraphDynamicData::SetReadPosition(unsigned pos) {
  // A position equal to the capacity is accepted, because the next read takes it back to 0.
  if (pos > m_nCapacity) ThrowGraphException(3);
  m_nReadPos = pos;
  return 1;
}

void WKGraphDynamicData::SetHiLo(int on) {
  if (m_bAllocated) {
    if (!on) {
      m_ranges.clear();
      m_ranges.shrink_to_fit();
    } else if (!m_bHiLo) {
      try {
        // Slots written before this get empty ranges, since their earlier values were not tracked.
        // If memory runs out, m_bHiLo stays off.
        m_ranges.assign(std::max<size_t>(m_storage.size(), m_nCapacity), CScale());
      } catch (const std::bad_alloc&) {
        m_ranges.clear();
        WKGMessageBox(21604, MB_ICONERROR);
        return;
      }
    }
  }
  m_bHiLo = on;
}

// The checks come before EnsureWritable, so a refused value neither grows the storage nor moves
// the position. The first write to an untyped item makes it an item of doubles.
void WKGraphDynamicData::SetValue(double v) {
  if (!m_bAllocated) ThrowGraphException(6);
  if (m_nType < 0) ThrowGraphException(5);
  int kind = m_nType;
  // The test is written as a negation so that a NaN, which fails every comparison, is refused too.
  if (kind == 2 && !(v >= -2147483648.0 && v <= 2147483647.0)) ThrowGraphException(5);
  // An 8-bit slot holds -128..127 exactly; anything else would read back wrong.
  if (kind == 3 && !(v > -129.0 && v < 128.0)) ThrowGraphException(5);
  if (kind > 3) ThrowGraphException(5);
  if (!EnsureWritable()) return;
  if (kind == 0 || kind == 1) {
    m_nType = 1;
    kind = 1;
  }
  WidenSlotRange(m_nWritePos, v);
  StoreSlot(m_nWritePos, v, kind);
  AdvanceWrite();
}

void WKGraphDynamicData::SetIntValue(int n) {
  if (m_nType != 0 && m_nType != 2) ThrowGraphException(15);
  if (!m_bAllocated) ThrowGraphException(6);
  if (!EnsureWritable()) return;
  // The type is fixed once there is room, so a write that failed for lack of it leaves an untyped
  // item untyped.
  m_nType = 2;
  WidenSlotRange(m_nWritePos, (double)n);
  StoreSlot(m_nWritePos, (double)n, 2);
  AdvanceWrite();
}

void WKGraphDynamicData::SetByteValue(int n) {
  if (m_nType != 0 && m_nType != 3) ThrowGraphException(15);
  if (!m_bAllocated) ThrowGraphException(6);
  // Unlike Shift, which keeps the low eight bits, a value outside the byte range is refused here.
  if (n < -128 || n > 127) ThrowGraphException(5);
  if (!EnsureWritable()) return;
  m_nType = 3;
  WidenSlotRange(m_nWritePos, (double)(signed char)n);
  StoreSlot(m_nWritePos, (double)n, 3);
  AdvanceWrite();
}

double WKGraphDynamicData::GetValue(int logTransform) {
  if (!HasStorage() || m_nType == 0) return 0.0;
  // Reading wraps at the capacity, not at the number of values written.
  if (m_nReadPos >= m_nCapacity) m_nReadPos = 0;
  double v = ReadSlot(m_nReadPos);
  // Each read moves on by one. GetRange uses the same position, so value and range of one slot
  // need the position set again between the two calls.
  m_nReadPos += 1;
  if (logTransform) return v <= 0 ? -99.0 : std::log10(v);
  return v;
}

CScale* WKGraphDynamicData::GetRange(CScale* out) {
  if (!out) return out;
  if (m_nCapacity > 0 && m_nReadPos >= m_nCapacity) m_nReadPos = 0;
  if (m_bHiLo && HasStorage() && m_nReadPos < m_ranges.size()) {
    *out = m_ranges[m_nReadPos];
    m_nReadPos += 1;
  } else {
    out->Reset();
  }
  return out;
}

// Drops the value at one end and puts v at the other, with the count unchanged. With 1, 2, 3 and a
// new 9, atStart gives 9, 1, 2; otherwise the result is 2, 3, 9. The ranges move with their slots.
void WKGraphDynamicData::Shift(double v, int atStart) {
  if (!HasStorage() || m_nCount == 0) return;
  unsigned n = std::min(m_nCount, m_nCapacity);
  int kind = m_nType == 0 ? 1 : m_nType;
  unsigned slot;
  if (atStart) {
    std::memmove(&m_storage[1], &m_storage[0], (size_t)(n - 1) * sizeof(uint64_t));
    if (m_bHiLo && m_ranges.size() >= n)
      for (unsigned i = n - 1; i > 0; --i) m_ranges[i] = m_ranges[i - 1];
    slot = 0;
  } else {
    std::memmove(&m_storage[0], &m_storage[1], (size_t)(n - 1) * sizeof(uint64_t));
    if (m_bHiLo && m_ranges.size() >= n)
      for (unsigned i = 0; i + 1 < n; ++i) m_ranges[i] = m_ranges[i + 1];
    slot = n - 1;
  }
  double stored = v;
  // The low eight bits are kept, so 300 becomes 44 and 200 becomes -56. Values that are not finite
  // or are too large become 0, which also keeps the conversion to 64 bits within its range.
  if (kind == 3) stored = std::isfinite(v) && std::fabs(v) < 1e15 ? (double)(int8_t)(uint8_t)((int64_t)v & 0xFF) : 0.0;
  if (kind == 2) stored = (v >= -2147483648.0 && v <= 2147483647.0) ? (double)(int32_t)v : 0.0;
  StoreSlot(slot, stored, kind);
  if (m_bHiLo && slot < m_ranges.size()) {
    // The slot still holds the range of a value that has moved on, so it is cleared before the new
    // one is counted.
    m_ranges[slot].Reset();
    m_ranges[slot].IncludeValue(kind == 1 ? v : stored);
  }
}

void WKGraphDynamicData::Serialize(CArchive& ar) {
  WKGraphData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bWrap << m_bHiLo << m_bAllocated << m_nCount << m_nType << m_nGrowSize;
    if (m_bAllocated) {
      unsigned n = std::min<unsigned>(m_nCount, (unsigned)m_storage.size());
      for (unsigned i = 0; i < m_nCount; ++i) {
        double raw = 0.0;
        // The slot's bits travel as they are, whatever the type, and loading copies them back the
        // same way. Counted slots beyond the storage are written as zero, so the reader finds as
        // many as the header promises.
        if (i < n) std::memcpy(&raw, &m_storage[i], 8);
        ar << raw;
        if (m_bHiLo) {
          CScale r = i < m_ranges.size() ? m_ranges[i] : CScale();
          r.Serialize(ar);
        }
      }
    }
    return;
  }
  int wrap, hilo, allocated, type, grow;
  unsigned count;
  ar >> wrap >> hilo >> allocated >> count >> type >> grow;
  // The slot header is read into locals, so a type outside 0 to 3 is refused before the old slots
  // are cleared.
  if (type < 0 || type > 3) AfxThrowArchiveException(CArchiveException::genericException);
  m_bWrap = wrap;
  m_bHiLo = hilo;
  m_nType = type;
  m_nGrowSize = grow;
  m_storage.clear();
  m_ranges.clear();
  m_bAllocated = 0;
  m_nCapacity = 0;
  m_nCount = 0;
  m_nReadPos = m_nWritePos = 0;
  if (allocated) {
    // Every stored slot takes 8 bytes (28 more with a range): a count the
    // data cannot hold is refused before anything is allocated.
    uint64_t per = hilo ? 8 + 20 : 8;
    // With ranges a slot takes 28 bytes in all, so 1000 slots need 28000. The product is formed in
    // 64 bits, so a huge count cannot wrap and pass.
    if ((uint64_t)count * per > ar.GetRemaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
    m_storage.assign(count, 0);
    if (hilo) m_ranges.assign(count, CScale());
    for (unsigned i = 0; i < count; ++i) {
      double raw;
      ar >> raw;
      std::memcpy(&m_storage[i], &raw, 8);
      if (hilo) m_ranges[i].Serialize(ar);
    }
    // Set after the last slot is read: if the archive fails earlier, the item stays unallocated
    // with a capacity of 0.
    m_bAllocated = 1;
    m_nCapacity = count;
    m_nCount = count;
  }
}

// ---- structure items -------------------------------------------------------------------

WKGStructureData::~WKGStructureData() { m_pBase = nullptr; }

// Reserves no memory; it records how many records lie behind m_pBase, and all of them count as
// filled.
void WKGStructureData::Allocate(unsigned count) {
  m_nCapacity = count;
  m_nCount = count;
  m_bAllocated = 1;
}

BYTE* WKGStructureData::GetRecordAddress(unsigned p) const {
  if (!m_pBase || p >= m_nCapacity) return nullptr;
  // With a stride of 24 and a field offset of 8, record 2 lies 2 * 24 + 8 = 56 bytes after the
  // base. No base or an index past the end gives null.
  return m_pBase + (ptrdiff_t)p * m_nStride + m_nFieldOffset;
}

void WKGStructureData::AdvanceWritePosition() {
  m_nWritePos += 1;
  // The position wraps at once, so it stays a valid record index as long as there are records.
  if (m_nWritePos >= m_nCapacity) m_nWritePos = 0;
}

void WKGStructureData::AdvanceReadPosition() {
  m_nReadPos += 1;
  if (m_nReadPos >= m_nCapacity) m_nReadPos = 0;
}

void WKGStructureData::StepBackWritePosition() {
  // Stepping back from record 0 goes to the last one, 4 of 5; with no records it stays at 0.
  if (m_nWritePos == 0) m_nWritePos = m_nCapacity ? m_nCapacity - 1 : 0;
  else m_nWritePos -= 1;
}

void WKGStructureData::StepBackReadPosition() {
  if (m_nReadPos == 0) m_nReadPos = m_nCapacity ? m_nCapacity - 1 : 0;
  else m_nReadPos -= 1;
}

void WKGStructureData::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    // Loading makes a plain dynamic item; a structure item itself never is.
    WKGraphDynamicData::Serialize(ar);
    return;
  }
  WKGraphData::Serialize(ar);
  int allocated = m_pBase ? 1 : 0;
  unsigned count = allocated ? m_nCount : 0;
  // This is the header that WKGraphDynamicData reads, in its order: no ranges, type 1 for doubles,
  // no growth. Without a base it announces an unallocated item with no slots.
  ar << m_bWrap << 0 << allocated << count << 1 << 0;
  // Storing must not disturb a reader, so the position is saved, set for each record and put back
  // at the end.
  unsigned saved = m_nReadPos;
  for (unsigned i = 0; i < count; ++i) {
    m_nReadPos = i;
    ar << GetValue(0);
  }
  m_nReadPos = saved;
}

// ---- groups ----------------------------------------------------------------------------

WKGraphDataList::WKGraphDataList() : CObList(10) { m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xDu) | 0x2u; }

WKGraphDataList::~WKGraphDataList() { DeleteItems(); }

void WKGraphDataList::DeleteItems() {
  WKGNoteDataChange();
  while (!IsEmpty()) delete CObList::RemoveHead();
  // The flag and the cursor speak of items that are now deleted; a cursor left behind would point
  // to a freed node.
  m_bOtherItems = false;
  ResetCursor();
}

void WKGraphDataList::NoteItem(CObject* item) {
  WKGNoteDataChange();
  // The test is for the exact class, so derived items count as other items. The flag stays set
  // until DeleteItems clears it.
  if (item && typeid(*item) != typeid(WKGraphData)) m_bOtherItems = true;
}

void WKGraphDataList::ResetCursor() {
  m_posCursor = nullptr;
  m_nCursorIndex = 0;
}

void WKGraphDataList::ReplaceAnnotation(const char* text, int clearFirst, int code) {
  if (clearFirst) m_annotations.RemoveAll();
  m_annotations.SetAnnotation(code, text);
}

int WKGraphDataList::GetCount() {
  // A dynamic group counts the values inside its head item: one item with 250 values gives 250,
  // not 1.
  if (m_bDynamic) {
    if (IsEmpty()) ThrowGraphException(6);
    auto* item = static_cast<WKGraphData*>(GetHead());
    if (!item->IsDynamic()) return (int)CObList::GetCount();
    return (int)static_cast<WKGraphDynamicData*>(item)->GetCount();
  }
  return (int)CObList::GetCount();
}

// Index -1 means the last item and -2 the first. A dynamic group returns the same object each
// time, merely moved to the index, so a pointer from an earlier call reads the new place too.
WKGraphData* WKGraphDataList::GetItem(int index, int create) {
  if (m_bDynamic) {
    if (IsEmpty()) ThrowGraphException(6);
    auto* base = static_cast<WKGraphData*>(GetHead());
    if (!base->IsDynamic()) ThrowGraphException(6);
    auto* item = static_cast<WKGraphDynamicData*>(base);
    unsigned pos;
    if (index == -1) pos = item->GetCount() ? item->GetCount() - 1 : 0;
    else if (index == -2) pos = 0;
    else if (index < 0) ThrowGraphException(3);
    else pos = (unsigned)index;
    item->SetWritePosition(pos);
    // The read position is taken from the item and not from pos, because SetWritePosition may have
    // wrapped it or set it back to 0.
    item->m_nReadPos = item->GetWritePosition();
    return item;
  }
  int count = (int)CObList::GetCount();
  if (index < 0) {
    if (count == 0) {
      if (!create) ThrowGraphException(3);
      AddTail(NewItem());
      count = 1;
    }
    if (index == -1) index = count - 1;
    else if (index == -2) index = 0;
    else ThrowGraphException(3);
  }
  if (index >= count) {
    // Missing items are added up to the index: asking for 5 in a group of 3 adds three, and the
    // last of them is returned.
    if (!create) ThrowGraphException(3);
    POSITION last = nullptr;
    while ((int)CObList::GetCount() <= index) last = AddTail(NewItem());
    m_posCursor = last;
    m_nCursorIndex = index;
    return static_cast<WKGraphData*>(GetAt(last));
  }
  POSITION pos = WKGFindPosition(*this, index, m_nCursorIndex, m_posCursor);
  return static_cast<WKGraphData*>(GetAt(pos));
}

// The group takes ownership of the item. An index in use has its old item deleted, -2 puts the
// item in front and -1 at the end.
POSITION WKGraphDataList::SetItem(WKGraphData* item, int index) {
  if (index == -2) {
    POSITION p = AddHead(item);
    // Every index has moved up by one, so the remembered pair of position and index no longer
    // fits.
    ResetCursor();
    return p;
  }
  if (index == -1) return AddTail(item);
  if (index < 0) AfxThrowInvalidArgException();
  int count = (int)CObList::GetCount();
  if (index < count) {
    POSITION pos = WKGFindPosition(*this, index, m_nCursorIndex, m_posCursor);
    CObject* old = GetAt(pos);
    SetAt(pos, item);
    if (old != item) delete old;
    return pos;
  }
  // Fills the gap first: index 5 in a group of 2 creates items 2 to 4, and the new one then lands
  // at 5.
  if (index > 0) GetItem(index - 1, 1);
  return AddTail(item);
}

void WKGraphDataList::ScrollValue(double v, int atStart) {
  if (m_bDynamic) {
    if (IsEmpty()) ThrowGraphException(6);
    auto* base = static_cast<WKGraphData*>(GetHead());
    if (base->IsDynamic()) static_cast<WKGraphDynamicData*>(base)->Shift(v, atStart);
    return;
  }
  int count = (int)CObList::GetCount();
  if (count == 0) return;
  if (count == 1) {
    static_cast<WKGraphData*>(GetHead())->SetValue(v);
    return;
  }
  WKGraphData* item;
  POSITION moved = atStart ? GetTailPosition() : GetHeadPosition();
  // Removing the end node frees it, so a cursor standing on it must be given up before the move.
  if (m_posCursor == moved) ResetCursor();
  if (atStart) {
    item = static_cast<WKGraphData*>(RemoveTail());
    AddHead(item);
    if (m_posCursor) m_nCursorIndex += 1;  // every index moved up by one
  } else {
    item = static_cast<WKGraphData*>(RemoveHead());
    AddTail(item);
    // With the head gone, each remaining item sits one index lower, and the cursor follows its
    // node.
    if (m_posCursor) m_nCursorIndex -= 1;
  }
  item->SetValue(v);
}

void WKGraphDataList::Serialize(CArchive& ar) {
  if (ar.IsLoading()) DeleteItems();
  WKGSerializeOwnedList(ar, *this, RUNTIME_CLASS(WKGraphData));
  if (ar.IsLoading()) {
    WKGNoteDataChange();
    // DeleteItems cleared m_bOtherItems and the loader works on a plain CObList, so each loaded
    // item is noted here to set the flag again.
    for (POSITION pos = GetHeadPosition(); pos;) NoteItem(GetNext(pos));
  }
  m_annotations.Serialize(ar);
  m_style.Serialize(ar);
  if (ar.IsStoring()) ar << m_bDynamic;
  else ar >> m_bDynamic;
  ResetCursor();
}
