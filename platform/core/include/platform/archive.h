// CArchive: the project's own little-endian binary format (see RULES.md).
//
// Storing writes through a buffer into a CFile; loading reads from one and
// checks everything it reads: a value past the end, a count larger than the
// bytes left, an unknown class, a wrong schema or a reference to nothing
// throws CArchiveException and never reads past the end or allocates from a
// corrupt count.
#pragma once

#include <platform/file.h>

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CDocument;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  // Loading: TRUE when nothing is left to read (buffered or in the file).
  BOOL IsBufferEmpty() const { return m_pos == m_end && (IsStoring() || GetRemaining() == 0); }
  CFile* GetFile() const { return m_pFile; }
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // raw bytes; Read returns fewer than asked at the end of the data
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  // Reads exactly nCount bytes or throws endOfFile.
  void EnsureRead(void* lpBuf, UINT nCount);

  void Flush();
  void Close();
  void Abort();  // closes without writing what is buffered, never throws

  // text lines: WriteString writes the text as it stands; ReadString reads up
  // to "\n" (CR LF or LF) and drops the line end
  void WriteString(LPCTSTR lpsz);
  BOOL ReadString(CString& rString);
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

  // counts: WORD, or 0xFFFF and a DWORD.  A count read back is never larger
  // than the bytes left (every stored element takes at least one byte).
  void WriteCount(DWORD_PTR dwCount);
  DWORD_PTR ReadCount();

  // objects and classes
  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClass);
  // For pointers a class owns: the record must be a new object (or null); a
  // reference to an object read before throws badIndex, so that corrupt data
  // cannot make two owners of one object.
  CObject* ReadOwnedObject(const CRuntimeClass* pClass);
  // For pointers a class does not own: the record must be null or a
  // reference to an object read before; a new object throws badIndex (it
  // would have no owner).
  CObject* ReadObjectReference(const CRuntimeClass* pClass);
  void WriteClass(const CRuntimeClass* pClassRef);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  void MapObject(const CObject* pOb);
  void SetStoreParams(UINT = 0, UINT = 0) {}
  void SetLoadParams(UINT = 0) {}

  // Bytes left to read (buffered plus what the file still holds).
  ULONGLONG GetRemaining() const;

  // For collections that clean up after a failed load: a mark of the objects
  // read so far, and whether p was created by the archive after the mark.
  size_t GetLoadMark() const { return m_loadArray.size(); }
  bool IsLoadedSince(const CObject* p, size_t mark) const;

  // ---- values
  CArchive& operator<<(BYTE v) { return Put(&v, 1); }
  CArchive& operator<<(char v) { return Put(&v, 1); }
  CArchive& operator<<(signed char v) { return Put(&v, 1); }
  CArchive& operator<<(bool v) {
    BYTE b = v ? 1 : 0;
    return Put(&b, 1);
  }
  CArchive& operator<<(WORD v) { return PutLE(v); }
  CArchive& operator<<(short v) { return PutLE((WORD)v); }
  CArchive& operator<<(int v) { return PutLE((DWORD)v); }
  CArchive& operator<<(UINT v) { return PutLE((DWORD)v); }
  CArchive& operator<<(long v) { return PutLE((ULONGLONG)v); }  // 64 bits: LONGLONG is long here
  CArchive& operator<<(unsigned long v) { return PutLE((ULONGLONG)v); }
  CArchive& operator<<(long long v) { return PutLE((ULONGLONG)v); }
  CArchive& operator<<(unsigned long long v) { return PutLE((ULONGLONG)v); }
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(wchar_t v) { return PutLE((WORD)v); }
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(LPCTSTR psz) { return *this << CString(psz ? psz : ""); }
  CArchive& operator<<(const CObject* pOb) {
    WriteObject(pOb);
    return *this;
  }
  // Any other pointer: objects are written as objects, texts as CString; a
  // pointer to anything else does not compile (rather than turning into a bool).
  template <class T>
  CArchive& operator<<(T* p) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, char>) {
      return *this << CString(p ? (const char*)p : "");
    } else {
      static_assert(std::is_base_of_v<CObject, U>, "only objects and texts are stored through a pointer");
      WriteObject(p);
      return *this;
    }
  }
  CArchive& operator<<(const POINT& pt) { return *this << pt.x << pt.y; }
  CArchive& operator<<(const SIZE& sz) { return *this << sz.cx << sz.cy; }
  CArchive& operator<<(const RECT& rc) { return *this << rc.left << rc.top << rc.right << rc.bottom; }

  CArchive& operator>>(BYTE& v) { return Get(&v, 1); }
  CArchive& operator>>(char& v) { return Get(&v, 1); }
  CArchive& operator>>(signed char& v) { return Get(&v, 1); }
  CArchive& operator>>(bool& v);
  CArchive& operator>>(WORD& v) { return GetLE(v); }
  CArchive& operator>>(short& v) {
    WORD w;
    GetLE(w);
    v = (short)w;
    return *this;
  }
  CArchive& operator>>(int& v) {
    DWORD d;
    GetLE(d);
    v = (int)d;
    return *this;
  }
  CArchive& operator>>(UINT& v) {
    DWORD d;
    GetLE(d);
    v = d;
    return *this;
  }
  CArchive& operator>>(long& v) {
    ULONGLONG q;
    GetLE(q);
    v = (long)q;
    return *this;
  }
  CArchive& operator>>(unsigned long& v) {
    ULONGLONG q;
    GetLE(q);
    v = (unsigned long)q;
    return *this;
  }
  CArchive& operator>>(long long& v) {
    ULONGLONG q;
    GetLE(q);
    v = (long long)q;
    return *this;
  }
  CArchive& operator>>(unsigned long long& v) { return GetLE(v); }
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(wchar_t& v) {
    WORD w;
    GetLE(w);
    v = (wchar_t)w;
    return *this;
  }
  CArchive& operator>>(CString& s);
  CArchive& operator>>(CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }
  CArchive& operator>>(const CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }
  CArchive& operator>>(POINT& pt) { return *this >> pt.x >> pt.y; }
  CArchive& operator>>(SIZE& sz) { return *this >> sz.cx >> sz.cy; }
  CArchive& operator>>(RECT& rc) { return *this >> rc.left >> rc.top >> rc.right >> rc.bottom; }

  CDocument* m_pDocument = nullptr;
  UINT m_nObjectSchema = (UINT)-1;
  CString m_strFileName;

  // The format's tags (RULES.md).
  static constexpr WORD wNullTag = 0;
  static constexpr WORD wNewClassTag = 0xFFFF;
  static constexpr WORD wClassTag = 0x8000;
  static constexpr WORD wBigObjectTag = 0x7FFF;
  static constexpr DWORD dwBigClassTag = 0x80000000u;
  static constexpr UINT nMaxClassName = 255;

 protected:
  [[noreturn]] void Fail(int cause, const char* detail) const;
  void RequireLoading() const;
  void RequireStoring() const;
  CArchive& Put(const void* p, UINT n);
  CArchive& Get(void* p, UINT n);
  template <class T>
  CArchive& PutLE(T v) {
    BYTE b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = (BYTE)(v >> (8 * i));
    return Put(b, sizeof(T));
  }
  template <class T>
  CArchive& GetLE(T& v) {
    BYTE b[sizeof(T)];
    Get(b, sizeof(T));
    T r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) r |= (T)((T)b[i] << (8 * i));
    v = r;
    return *this;
  }
  void FillBuffer(UINT nNeeded);  // loads: at least nNeeded bytes buffered, or throws
  void WriteTag(DWORD index, bool isClass);
  UINT FileRead(void* p, UINT n);  // reads from the file, counting what is left
  enum class Want { any, owned, reference };
  CObject* ReadObjectImpl(const CRuntimeClass* pClass, Want want);

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buf;
  size_t m_pos = 0;  // next byte in m_buf
  size_t m_end = 0;  // end of valid bytes (loading)
  bool m_closed = false;
  enum class SizeState { unasked, known, unknown };
  mutable SizeState m_sizeState = SizeState::unasked;
  mutable ULONGLONG m_fileRemaining = 0;

  // Storing: object/class -> index.  Loading: index -> entry.
  struct LoadEntry {
    const CRuntimeClass* pClass;  // set for a class entry
    CObject* pOb;                 // set for an object entry
    UINT nSchema;
  };
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::vector<LoadEntry> m_loadArray;  // [0] is the null entry
  DWORD m_nMapCount = 1;
  int m_nDepth = 0;  // nesting of ReadObject/WriteObject
};

// Element helpers of the collection templates: values that are plain bytes
// are written as their bytes, CString as strings; other types provide their
// own SerializeElements overload.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount);
