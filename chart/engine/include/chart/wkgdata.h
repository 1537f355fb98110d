// Chart data: value ranges, annotations, data items (plain, dummy, dynamic
// rings and structure views of a caller's array) and data lists (groups).
#pragma once

#include <chart/wkgstyle.h>
#include <platform/collections.h>

#include <cstdint>
#include <vector>

// The chart data's change count: every write to an item's value or null
// mark and every change to the items a data list holds adds to it, in any
// chart of the process.  Whoever keeps something computed from the data keeps
// the count it was computed at and computes again when the count moved.
uint64_t WKGDataRevision();
void WKGNoteDataChange();

// A data field whose every assignment counts as a data change.
template <class T>
class WKGTrackedValue {
 public:
  WKGTrackedValue(T v = T()) : m_v(v) {}
  WKGTrackedValue(const WKGTrackedValue& o) : m_v(o.m_v) {}
  WKGTrackedValue& operator=(const WKGTrackedValue& o) { return *this = o.m_v; }
  WKGTrackedValue& operator=(T v) {
    m_v = v;
    WKGNoteDataChange();
    return *this;
  }
  WKGTrackedValue& operator+=(T v) { return *this = m_v + v; }
  WKGTrackedValue& operator-=(T v) { return *this = m_v - v; }
  WKGTrackedValue& operator*=(T v) { return *this = m_v * v; }
  WKGTrackedValue& operator/=(T v) { return *this = m_v / v; }
  operator T() const { return m_v; }

 private:
  T m_v;
};

// A value range: largest and smallest value seen, or empty.
class CScale : public CObject {
  DECLARE_SERIAL(CScale)
 public:
  CScale() = default;
  CScale(const CScale& o) : CObject(), m_dMax(o.m_dMax), m_dMin(o.m_dMin), m_bEmpty(o.m_bEmpty) {}
  CScale& operator=(const CScale& o) {
    m_dMax = o.m_dMax;
    m_dMin = o.m_dMin;
    m_bEmpty = o.m_bEmpty;
    return *this;
  }
  void Serialize(CArchive& ar) override;

  virtual int IsEmpty() const { return m_bEmpty; }
  virtual double GetDecades() const;

  void IncludeValue(double v);
  void IncludeValue(signed char v) { IncludeValue((double)v); }
  double GetRange() const { return m_dMax - m_dMin; }
  void Reset() {
    m_dMax = 0.0;
    m_dMin = 0.0;
    m_bEmpty = 1;
  }

  double m_dMax = 0.0;
  double m_dMin = 0.0;
  int m_bEmpty = 1;
};

class WKGraphAnnotation : public CObject {
  DECLARE_SERIAL(WKGraphAnnotation)
 public:
  WKGraphAnnotation() = default;
  WKGraphAnnotation(int code, const char* text) : m_nCode(code), m_strText(text ? text : "") {}
  void Serialize(CArchive& ar) override;
  const CString& GetText() const { return m_strText; }

  int m_nCode = 1;
  CString m_strText;
};

class WKGTemplateWriter;

// Owned annotations, each keyed by a code.
class WKGraphAnnotationList : public CObList {
  DECLARE_SERIAL(WKGraphAnnotationList)
 public:
  WKGraphAnnotationList() : CObList(10) {}
  ~WKGraphAnnotationList() override;
  void Serialize(CArchive& ar) override;

  // One line "annotation %d %s\n" per annotation, head first.
  virtual void WriteTemplateLines(WKGTemplateWriter* writer);
  virtual const CString& GetAnnotationText(int code);

  void SetAnnotation(int code, const char* text);
  void RemoveAll();

  CString m_strEmpty;
};

// One data item.
class WKGraphData : public CObject {
  DECLARE_SERIAL(WKGraphData)
 public:
  WKGraphData();
  ~WKGraphData() override = default;
  void Serialize(CArchive& ar) override;

  virtual WKGraphStyle* GetStyle() { return &m_style; }
  virtual void SetNull(int on) { m_bNull = on; }
  virtual int IsNull() { return m_bNull; }
  virtual double GetLogValue();
  virtual void Reset();
  virtual CScale* GetRange(CScale* out);
  virtual int IsDynamic() { return 0; }
  virtual const CString& GetAnnotationText(int code) { return m_annotations.GetAnnotationText(code); }
  virtual double GetValue(int logTransform);
  virtual void SetValue(double v);
  virtual void ReplaceAnnotation(const char* text, int clearFirst, int code);
  virtual void SetAnnotation(int code, const char* text) { m_annotations.SetAnnotation(code, text); }
  virtual WKGraphAnnotationList* GetAnnotations() { return &m_annotations; }
  virtual CScale* GetRangeRef() { return &m_range; }

  // Written directly or through the calls above, both count as data changes
  // (WKGDataRevision).  Drawing reads both for every item, and the style's
  // kind words: they come first, so that a walk over many items reads one
  // stretch of each.
  WKGTrackedValue<double> m_dValue = 0.0;
  WKGTrackedValue<int> m_bNull = 1;
  WKGraphStyle m_style;
  CScale m_range;
  WKGraphAnnotationList m_annotations;
};

// The item handed out where none exists: always null, ignores writes.
class WKGraphDummyData : public WKGraphData {
 public:
  WKGraphDummyData() = default;
  void SetNull(int) override {}
  void SetValue(double) override {}
  void ReplaceAnnotation(const char*, int, int) override {}
  void SetAnnotation(int, const char*) override {}
};

// A whole series in a ring of 8-byte slots (doubles, 32-bit or 8-bit
// integers), with optional per-slot ranges.
class WKGraphDynamicData : public WKGraphData {
  DECLARE_SERIAL(WKGraphDynamicData)
 public:
  WKGraphDynamicData() = default;
  ~WKGraphDynamicData() override;
  void Serialize(CArchive& ar) override;

  int IsNull() override { return m_nReadPos >= m_nCount ? 1 : 0; }
  CScale* GetRange(CScale* out) override;
  int IsDynamic() override { return 1; }
  double GetValue(int logTransform) override;
  void SetValue(double v) override;
  virtual void Shift(double v, int atStart);
  virtual void SetWrap(int on) { m_bWrap = on; }
  virtual int SetWritePosition(unsigned pos);
  virtual void ResetWritePosition() { m_nWritePos = 0; }
  virtual int EnsureWritable();
  virtual unsigned GetWritePosition() { return m_nWritePos; }
  virtual int SetReadPosition(unsigned pos);
  virtual void ResetReadPosition() { m_nReadPos = 0; }
  virtual unsigned GetReadPosition() { return m_nReadPos; }
  virtual int GetHiLo() { return m_bHiLo; }
  virtual void SetHiLo(int on);
  virtual unsigned GetCapacity() { return m_nCapacity; }
  virtual int GetGrowSize() { return m_nGrowSize; }
  virtual void SetGrowSize(int n) { m_nGrowSize = n; }
  virtual void Allocate(unsigned count);
  virtual void SetIntValue(int n);
  virtual void SetByteValue(int n);
  virtual unsigned GetCount() { return m_nCount; }

  int m_bHiLo = 0;
  int m_nType = 0;
  int m_nGrowSize = 0;
  int m_bWrap = 0;
  int m_bAllocated = 0;
  unsigned m_nCapacity = 0;
  unsigned m_nReadPos = 0;
  unsigned m_nWritePos = 0;
  unsigned m_nCount = 0;

 protected:
  // The slots (m_pStorage) and per-slot ranges (m_pRanges).  Their vectors
  // may hold more than m_nCapacity elements, so that growing step by step
  // costs amortised constant time per slot.
  std::vector<uint64_t> m_storage;
  std::vector<CScale> m_ranges;
  bool HasStorage() const { return m_bAllocated != 0 && m_nCapacity > 0; }
  void StoreSlot(unsigned slot, double v, int kind);
  double ReadSlot(unsigned slot) const;
  void AdvanceWrite();
  void WidenSlotRange(unsigned slot, double v);
  friend class WKGStructureData;
};

// A series read in place from the caller's array of records: record p's
// value lies at m_pBase + p * m_nStride + m_nFieldOffset.  Never owns the
// array; the value access is the derived class's.
class WKGStructureData : public WKGraphDynamicData {
 public:
  WKGStructureData() = default;
  ~WKGStructureData() override;
  // Stored as a dynamic item of doubles holding the values read in place.
  void Serialize(CArchive& ar) override;

  void SetValue(double) override {}
  void SetIntValue(int) override {}
  void SetByteValue(int) override {}
  void SetGrowSize(int) override { m_nGrowSize = 0; }
  void Allocate(unsigned count) override;
  virtual void SetFieldOffset(int offset) { m_nFieldOffset = offset; }
  virtual int GetFieldOffset() { return m_nFieldOffset; }
  virtual void SetStride(int stride) { m_nStride = stride; }
  virtual int GetStride() { return m_nStride; }
  virtual void SetBase(void* base) { m_pBase = (BYTE*)base; }
  virtual BYTE* GetBase() { return m_pBase; }
  virtual void AdvanceWritePosition();
  virtual void AdvanceReadPosition();
  virtual void StepBackWritePosition();
  virtual void StepBackReadPosition();

  // Address of record p's field, or nullptr without a base or past the count.
  BYTE* GetRecordAddress(unsigned p) const;
  // Thin alias for the application's callers.
  void SetCount(unsigned count) { Allocate(count); }

  int m_nFieldOffset = 0;
  int m_nStride = 0;
  BYTE* m_pBase = nullptr;
};

// One group: its items in index order, no gaps.
class WKGraphDataList : public CObList {
  DECLARE_SERIAL(WKGraphDataList)
 public:
  WKGraphDataList();
  ~WKGraphDataList() override;
  void Serialize(CArchive& ar) override;

  virtual int GetCount();
  virtual WKGraphData* NewItem() { return new WKGraphData; }
  virtual POSITION SetItem(WKGraphData* item, int index);
  virtual void ScrollValue(double v, int atStart);
  virtual WKGraphAnnotationList* GetAnnotations() { return &m_annotations; }
  virtual WKGraphStyle* GetStyle() { return &m_style; }
  virtual void SetDynamic(int on) { m_bDynamic = on; }
  virtual const CString& GetAnnotationText(int code) { return m_annotations.GetAnnotationText(code); }
  virtual WKGraphData* GetItem(int index, int create);
  virtual void ResetCursor();
  virtual int IsDynamic() { return m_bDynamic; }

  void SetAnnotation(int code, const char* text) { m_annotations.SetAnnotation(code, text); }
  void ReplaceAnnotation(const char* text, int clearFirst, int code);
  // Number of list elements (the base's count, also for dynamic groups).
  int GetItemCount() const { return (int)CObList::GetCount(); }
  // Deletes every item.
  void DeleteItems();
  // Whether every item is a plain data item, whose value is its m_dValue
  // (no item of a derived class has entered the list since it was emptied).
  bool HoldsPlainItems() const { return !m_bOtherItems; }

  // The list's own changes count as data changes (WKGDataRevision).  Items
  // are replaced through these or SetItem, not by writing through the
  // element references the list hands out.
  POSITION AddHead(CObject* item) {
    NoteItem(item);
    return CObList::AddHead(item);
  }
  POSITION AddTail(CObject* item) {
    NoteItem(item);
    return CObList::AddTail(item);
  }
  POSITION InsertBefore(POSITION pos, CObject* item) {
    NoteItem(item);
    return CObList::InsertBefore(pos, item);
  }
  POSITION InsertAfter(POSITION pos, CObject* item) {
    NoteItem(item);
    return CObList::InsertAfter(pos, item);
  }
  void SetAt(POSITION pos, CObject* item) {
    NoteItem(item);
    CObList::SetAt(pos, item);
  }
  CObject* RemoveHead() {
    WKGNoteDataChange();
    return CObList::RemoveHead();
  }
  CObject* RemoveTail() {
    WKGNoteDataChange();
    return CObList::RemoveTail();
  }
  void RemoveAt(POSITION pos) {
    WKGNoteDataChange();
    CObList::RemoveAt(pos);
  }
  void RemoveAll() {
    WKGNoteDataChange();
    CObList::RemoveAll();
  }

  WKGraphStyle m_style;
  WKGraphAnnotationList m_annotations;
  int m_nCursorIndex = 0;
  POSITION m_posCursor = nullptr;
  int m_bDynamic = 0;

 private:
  void NoteItem(CObject* item);
  bool m_bOtherItems = false;
};

// Finds list position `index` from a cached cursor, walking from the nearest
// of head, cursor and tail.  Shared by groups and data managers.
template <class List>
POSITION WKGFindPosition(List& list, int index, int& cursorIndex, POSITION& cursor) {
  int count = (int)list.GetCount();
  if (index < 0 || index >= count) return nullptr;
  if (!cursor || cursorIndex < 0 || cursorIndex >= count) {
    cursor = list.GetHeadPosition();
    cursorIndex = 0;
  }
  POSITION pos;
  if (index == 0) {
    pos = list.GetHeadPosition();
  } else if (index == cursorIndex) {
    pos = cursor;
  } else if (index == cursorIndex + 1) {
    pos = cursor;
    list.GetNext(pos);
  } else if (index == cursorIndex - 1) {
    pos = cursor;
    list.GetPrev(pos);
  } else if (index > cursorIndex) {
    if (index - cursorIndex >= count - cursorIndex - 1) {
      pos = list.GetTailPosition();
      for (int i = count - 1; i > index; --i) list.GetPrev(pos);
    } else {
      pos = cursor;
      for (int i = cursorIndex; i < index; ++i) list.GetNext(pos);
    }
  } else {
    if (cursorIndex - index >= index) {
      pos = list.GetHeadPosition();
      for (int i = 0; i < index; ++i) list.GetNext(pos);
    } else {
      pos = cursor;
      for (int i = cursorIndex; i > index; --i) list.GetPrev(pos);
    }
  }
  cursor = pos;
  cursorIndex = index;
  return pos;
}
// Lists of owned objects in the class library's list form (count, objects),
// read with class checks; a failed load deletes what it read.
void WKGSerializeOwnedList(CArchive& ar, CObList& list, const CRuntimeClass* cls);
