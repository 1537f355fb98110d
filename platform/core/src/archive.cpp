/*
 * Stores and loads values, text and whole object graphs through one buffer in front of a CFile.
 * When storing, m_pos counts the bytes waiting to be written; when loading, the unread bytes lie
 * between m_pos and m_end. Classes and objects share one numbering in the order they first appear,
 * so a repeat is written as a number only. Loading rebuilds that numbering in m_loadArray, so both
 * directions must add entries at the same points. Errors leave as thrown CArchiveException
 * pointers, and Close must run for a caller to learn that the last write failed.
 */
#include <platform/archive.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
// Each nested object costs several stack frames through Serialize, so deep or damaged data must
// stop before the stack runs out. The 512th level still works and the 513th throws.
constexpr int kMaxDepth = 512;  // nesting of objects inside objects

// Lowers the depth in its destructor, so the count is also right after an exception.
struct DepthGuard {
  int& d;
  explicit DepthGuard(int& depth) : d(depth) { ++d; }
  ~DepthGuard() { --d; }
};
}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* /*lpBuf*/) : m_pFile(pFile), m_nMode(nMode) {
  // Also catches zero and negative sizes, which the cast to size_t below would turn into a huge
  // number.
  if (nBufSize < 128) nBufSize = 128;
  m_buf.resize((size_t)nBufSize);
  // Entry 0 is a placeholder: a tag of 0 means a null object, so real entries start at 1.
  m_loadArray.push_back({nullptr, nullptr, 0});
  if (pFile) m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
  if (m_closed) return;
  // storing writes what is buffered; loading gives back what it read ahead
  if (!(m_nMode & bNoFlushOnDelete)) {
    // An exception must not leave a destructor, so a failed write is lost here; Close lets it
    // through to the caller.
    try {
      Flush();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

void CArchive::Fail(int cause, const char* detail) const { throw new CArchiveException(cause, m_strFileName, detail); }

void CArchive::RequireLoading() const {
  if (!IsLoading()) Fail(CArchiveException::writeOnly, nullptr);
  if (m_closed || !m_pFile) Fail(CArchiveException::genericException, "(the archive is closed)");
}

void CArchive::RequireStoring() const {
  if (!IsStoring()) Fail(CArchiveException::readOnly, nullptr);
  if (m_closed || !m_pFile) Fail(CArchiveException::genericException, "(the archive is closed)");
}

// Gives the stored version once: a second call during the same Serialize returns (UINT)-1, so the
// caller has to keep the value.
UINT CArchive::GetObjectSchema() {
  UINT n = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return n;
}

// An upper limit for the bytes still to come, used to refuse impossible lengths before memory is
// allocated. With 100 bytes unread in the buffer and the file at 400 of 1000, it gives 700.
ULONGLONG CArchive::GetRemaining() const {
  ULONGLONG buffered = m_end - m_pos;
  if (!m_pFile) return buffered;
  if (m_sizeState == SizeState::unasked) {
    // asked once; afterwards every read from the file is counted off
    try {
      ULONGLONG len = m_pFile->GetLength(), pos = m_pFile->GetPosition();
      m_fileRemaining = len > pos ? len - pos : 0;
      m_sizeState = SizeState::known;
    } catch (CException* e) {
      e->Delete();
      m_sizeState = SizeState::unknown;
    }
  }
  // The largest value lets the length checks pass for a file that cannot tell its size.
  if (m_sizeState == SizeState::unknown) return ULLONG_MAX;  // reads still stop at the file's end
  return buffered + m_fileRemaining;
}

UINT CArchive::FileRead(void* p, UINT n) {
  UINT got = m_pFile->Read(p, n);
  // Stops at zero, since a file that grew after it was measured can deliver more than was counted.
  if (m_sizeState == SizeState::known) m_fileRemaining = got < m_fileRemaining ? m_fileRemaining - got : 0;
  return got;
}

// ---- raw bytes ----------------------------------------------------------------------

void CArchive::FillBuffer(UINT nNeeded) {
  // On return at least nNeeded bytes lie in one piece from m_pos on, which is what lets Get copy
  // them in one step.
  if (m_end - m_pos >= nNeeded) return;
  if (nNeeded > m_buf.size()) m_buf.resize(nNeeded);
  size_t have = m_end - m_pos;
  // The unread bytes move to the front to make room behind them; the two ranges can overlap, hence
  // memmove.
  memmove(m_buf.data(), m_buf.data() + m_pos, have);
  m_pos = 0;
  m_end = have;
  // One read may bring less than asked for, so it repeats until there is enough or the file ends.
  // Each read asks for all the free room and may fetch more than needed.
  while (m_end < nNeeded) {
    UINT n = FileRead(m_buf.data() + m_end, (UINT)(m_buf.size() - m_end));
    if (n == 0) break;
    m_end += n;
  }
  if (m_end - m_pos < nNeeded) Fail(CArchiveException::endOfFile, nullptr);
}

CArchive& CArchive::Put(const void* p, UINT n) {
  Write(p, n);
  return *this;
}

// Delivers all n bytes or throws, unlike Read, which reports a short count.
CArchive& CArchive::Get(void* p, UINT n) {
  RequireLoading();
  FillBuffer(n);
  memcpy(p, m_buf.data() + m_pos, n);
  m_pos += n;
  return *this;
}

// Takes what is buffered first and then goes to the file; a result below nMax means that the file
// ended.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  RequireLoading();
  if (nMax == 0) return 0;
  UINT done = (UINT)std::min<size_t>(nMax, m_end - m_pos);
  memcpy(lpBuf, m_buf.data() + m_pos, done);
  m_pos += done;
  while (done < nMax) {
    // The buffer is empty at this point, so bypassing it keeps the order. With a 4096-byte buffer
    // holding 10 bytes, a read of 5000 copies those 10 and asks the file directly for 4990.
    if (nMax - done >= m_buf.size()) {  // large reads go straight to the file
      UINT n = FileRead((BYTE*)lpBuf + done, nMax - done);
      if (n == 0) break;
      done += n;
    } else {
      m_pos = m_end = 0;
      UINT n = FileRead(m_buf.data(), (UINT)m_buf.size());
      if (n == 0) break;
      m_end = n;
      UINT take = std::min<UINT>(n, nMax - done);
      memcpy((BYTE*)lpBuf + done, m_buf.data(), take);
      // What lies beyond the taken bytes stays in the buffer for the next call.
      m_pos = take;
      done += take;
    }
  }
  return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount) {
  if (Read(lpBuf, nCount) != nCount) Fail(CArchiveException::endOfFile, nullptr);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  RequireStoring();
  if (nMax == 0) return;
  // Pending bytes go out first so that the order in the file is kept. With 100 bytes waiting in a
  // buffer of 128, a write of 50 flushes and is then buffered, while one of 200 flushes and goes
  // straight to the file.
  if (m_pos + nMax > m_buf.size()) {
    Flush();
    if (nMax >= m_buf.size()) {
      m_pFile->Write(lpBuf, nMax);
      return;
    }
  }
  memcpy(m_buf.data() + m_pos, lpBuf, nMax);
  m_pos += nMax;
}

void CArchive::Flush() {
  if (m_closed || !m_pFile) return;
  if (IsStoring()) {
    if (m_pos) {
      size_t n = m_pos;
      // Reset before the write, so that if it throws, a later Flush from Close or the destructor
      // does not send the same bytes again.
      m_pos = 0;
      m_pFile->Write(m_buf.data(), (UINT)n);
    }
  } else if (m_end != m_pos) {
    // give back what was read ahead, so the file stands after the last value
    try {
      // Moves back by the unread count: with m_pos at 30 and m_end at 100 the file goes back 70
      // bytes.
      m_pFile->Seek(-(LONGLONG)(m_end - m_pos), CFile::current);
      m_pos = m_end = 0;
      // The file position has changed, so the counted remainder no longer holds and is asked for
      // again.
      m_sizeState = SizeState::unasked;
    } catch (CException* e) {
      // A file that cannot seek keeps its buffered bytes, and loading can go on from them.
      e->Delete();
    }
  }
}

void CArchive::Close() {
  if (m_closed) return;
  // Must come before m_closed is set, because Flush does nothing on a closed archive.
  Flush();
  m_closed = true;
  m_pFile = nullptr;
}

// Drops buffered data unwritten; the destructor then leaves the file alone too.
void CArchive::Abort() {
  m_closed = true;
  m_pFile = nullptr;
}

// ---- text -------------------------------------------------------------------------------

void CArchive::WriteString(LPCTSTR lpsz) {
  // Writes neither a length nor an end mark, so the caller adds the line break that ReadString
  // looks for.
  if (lpsz) Write(lpsz, (UINT)strlen(lpsz));
}

BOOL CArchive::ReadString(CString& rString) {
  RequireLoading();
  std::string line;
  bool any = false;
  for (;;) {
    if (m_pos == m_end) {
      m_pos = m_end = 0;
      UINT n = FileRead(m_buf.data(), (UINT)m_buf.size());
      if (n == 0) break;
      m_end = n;
    }
    char c = (char)m_buf[m_pos++];
    // Tells an empty line from the end of the file: a lone line break returns TRUE with an empty
    // text, and no bytes at all return FALSE.
    any = true;
    if (c == '\n') break;
    line += c;
  }
  // Accepts both kinds of line end: "ab\r\n" and "ab\n" both give "ab".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(std::string_view(line));
  return any;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) return nullptr;
  RequireLoading();
  UINT i = 0;
  // Keeps one place for the terminator and leaves the rest of a long line for the next call. With
  // nMax 4, "abcdef\n" comes as "abc", "def" and then an empty text.
  while (i + 1 < nMax) {
    if (m_pos == m_end) {
      m_pos = m_end = 0;
      UINT n = FileRead(m_buf.data(), (UINT)m_buf.size());
      if (n == 0) break;
      m_end = n;
    }
    char c = (char)m_buf[m_pos++];
    if (c == '\n') {
      if (i > 0 && lpsz[i - 1] == '\r') --i;
      lpsz[i] = 0;
      return lpsz;
    }
    lpsz[i++] = c;
  }
  lpsz[i] = 0;
  // Null means that nothing was read; an empty line has already returned lpsz inside the loop.
  return i ? lpsz : nullptr;
}

// ---- values ---------------------------------------------------------------------------------

CArchive& CArchive::operator<<(float v) {
  uint32_t u;
  // Copies the bit pattern, so the exact value is kept and the number takes the same path as an
  // integer.
  memcpy(&u, &v, 4);
  return PutLE(u);
}

CArchive& CArchive::operator<<(double v) {
  uint64_t u;
  memcpy(&u, &v, 8);
  return PutLE(u);
}

CArchive& CArchive::operator>>(float& v) {
  uint32_t u;
  GetLE(u);
  memcpy(&v, &u, 4);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  uint64_t u;
  GetLE(u);
  memcpy(&v, &u, 8);
  return *this;
}

CArchive& CArchive::operator>>(bool& v) {
  BYTE b;
  Get(&b, 1);
  // Any non-zero byte counts as true. Reading straight into the bool could leave it with a value
  // that a bool may not have.
  v = b != 0;
  return *this;
}

// The length prefix grows with the text: up to 254 one byte, up to 65533 the byte 0xFF and a WORD,
// beyond that 0xFF, 0xFFFF and a DWORD. A text of 300 bytes starts with 0xFF and the WORD 300. The
// WORD 0xFFFE is left out because the loader takes it as a mark for another encoding.
CArchive& CArchive::operator<<(const CString& s) {
  DWORD n = (DWORD)s.GetLength();
  if (n < 0xFF) {
    *this << (BYTE)n;
  } else if (n < 0xFFFE) {
    *this << (BYTE)0xFF << (WORD)n;
  } else {
    *this << (BYTE)0xFF << (WORD)0xFFFF << n;
  }
  Write((LPCTSTR)s, n);
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  BYTE b;
  *this >> b;
  DWORD n = b;
  if (b == 0xFF) {
    WORD w;
    *this >> w;
    n = w;
    if (w == 0xFFFE) Fail(CArchiveException::genericException, "(a text in an unknown encoding)");
    if (w == 0xFFFF) {
      *this >> n;
      if (n == 0xFFFFFFFFu) Fail(CArchiveException::genericException, "(a text longer than 4 GB)");
    }
  }
  // Checked before allocating, so a damaged length cannot demand a huge buffer; the second test
  // keeps n within the int that GetBufferSetLength takes.
  if (n > GetRemaining() || n > (DWORD)INT_MAX - 64)
    Fail(CArchiveException::endOfFile, "(a text longer than the data left)");
  // Filled separately, so s keeps its old text if the read throws.
  CString r;
  if (n) {
    LPTSTR p = r.GetBufferSetLength((int)n);
    EnsureRead(p, n);
    r.ReleaseBuffer((int)n);
  }
  s = std::move(r);
  return *this;
}

// ---- counts -----------------------------------------------------------------------------------

void CArchive::WriteCount(DWORD_PTR dwCount) {
  // Counts up to 65534 fit the WORD; 65535 is the mark for a following DWORD and is therefore
  // itself stored in the long form.
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    if (dwCount > 0xFFFFFFFEu) Fail(CArchiveException::genericException, "(a count too large to store)");
    *this << (WORD)0xFFFF << (DWORD)dwCount;
  }
}

DWORD_PTR CArchive::ReadCount() {
  WORD w;
  *this >> w;
  DWORD n = w;
  if (w == 0xFFFF) *this >> n;
  // Assumes that each counted element takes at least one byte in the archive, so elements that
  // store nothing would be refused here.
  if (n > GetRemaining()) Fail(CArchiveException::endOfFile, "(a count larger than the data left)");
  return n;
}

// ---- classes and objects ---------------------------------------------------------------------------

void CRuntimeClass::Store(CArchive& ar) const {
  WORD len = (WORD)strlen(m_lpszClassName);
  // The flag is stripped so that the archive holds the bare version number, which ReadClass
  // compares with the stored one.
  ar << (WORD)(m_wSchema & ~VERSIONABLE_SCHEMA) << len;
  ar.Write(m_lpszClassName, len);
}

const CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD schema, len;
  ar >> schema >> len;
  // Tested before the read because name has a fixed size, with one extra place for the terminator.
  if (len == 0 || len > CArchive::nMaxClassName)
    throw new CArchiveException(CArchiveException::badClass, ar.m_strFileName, "(a class name of impossible length)");
  char name[CArchive::nMaxClassName + 1];
  ar.EnsureRead(name, len);
  name[len] = 0;
  // Damaged data is stopped here, before the name is looked up or quoted in a message. An embedded
  // zero character is refused as well.
  for (WORD i = 0; i < len; ++i) {
    unsigned char c = (unsigned char)name[i];
    if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      throw new CArchiveException(CArchiveException::badClass, ar.m_strFileName, "(a class name that is no name)");
  }
  const CRuntimeClass* p = FromName(name);
  if (!p) {
    CString detail;
    detail.Format("(unknown class \"%s\")", name);
    throw new CArchiveException(CArchiveException::badClass, ar.m_strFileName, detail);
  }
  if (pwSchemaNum) *pwSchemaNum = schema;
  return p;
}

// A small index fits one WORD, with wClassTag marking a class. A larger one follows wBigObjectTag
// as a DWORD with dwBigClassTag as its mark.
void CArchive::WriteTag(DWORD index, bool isClass) {
  if (index < wBigObjectTag) {
    *this << (WORD)(isClass ? (wClassTag | index) : index);
  } else {
    *this << wBigObjectTag << (DWORD)(isClass ? (dwBigClassTag | index) : index);
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  RequireStoring();
  if (!pClassRef) AfxThrowInvalidArgException();
  // This schema value marks a class without support for storing, and ReadClass refuses the same
  // value.
  if (pClassRef->m_wSchema == 0xFFFF) {
    CString detail;
    detail.Format("(class \"%s\" cannot be stored)", pClassRef->m_lpszClassName);
    Fail(CArchiveException::badClass, detail);
  }
  // Name and version are written once per archive; later uses refer back to the index.
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    WriteTag(it->second, true);
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  // Keeps indexes below the top bit, which the long tag form needs for its class mark.
  if (m_nMapCount >= 0x7FFFFFFFu) Fail(CArchiveException::genericException, "(too many objects)");
  m_storeMap[pClassRef] = m_nMapCount++;
}

// Gives an object a number without storing it, so that later references to it resolve. Loading
// must call it at the same point as storing did, or the indexes after it shift.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (pOb && !m_storeMap.count(pOb)) m_storeMap[pOb] = m_nMapCount++;
  } else {
    m_loadArray.push_back({nullptr, const_cast<CObject*>(pOb), 0});
    ++m_nMapCount;
  }
}

void CArchive::WriteObject(const CObject* pOb) {
  RequireStoring();
  if (!pOb) {
    *this << wNullTag;
    return;
  }
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    WriteTag(it->second, false);
    return;
  }
  if (m_nDepth >= kMaxDepth) Fail(CArchiveException::genericException, "(objects nested too deeply)");
  DepthGuard guard(m_nDepth);
  WriteClass(pOb->GetRuntimeClass());
  if (m_nMapCount >= 0x7FFFFFFFu) Fail(CArchiveException::genericException, "(too many objects)");
  // Numbered after its class and before Serialize, so an object that leads back to itself is
  // written as a reference instead of recursing. The key is the address, so a stored object must
  // stay alive until the archive is finished.
  m_storeMap[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns the class for a new object. For a null or an object reference it returns nullptr and
// leaves the index in *pObTag, which a caller expecting only a class passes as null.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pRequested, UINT* pSchema, DWORD* pObTag) {
  RequireLoading();
  WORD tag;
  *this >> tag;
  DWORD obTag;
  if (tag == wBigObjectTag) {
    *this >> obTag;
  } else {
    // Moves the class mark from the WORD to the top of a DWORD, so that short and long tags are
    // tested alike below.
    obTag = ((DWORD)(tag & wClassTag) << 16) | (tag & ~wClassTag);
  }
  const CRuntimeClass* pClass = nullptr;
  UINT schema = 0;
  if (tag == wNewClassTag) {
    pClass = CRuntimeClass::Load(*this, &schema);
    if (m_loadArray.size() >= 0x7FFFFFFFu) Fail(CArchiveException::genericException, "(too many objects)");
    m_loadArray.push_back({pClass, nullptr, schema});
  } else if (obTag & dwBigClassTag) {
    DWORD index = obTag & ~dwBigClassTag;
    // Index 0 is the placeholder and object entries have no pClass, so both are refused along with
    // indexes past the end.
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].pClass)
      Fail(CArchiveException::badIndex, "(a class reference to nothing)");
    pClass = m_loadArray[index].pClass;
    schema = m_loadArray[index].nSchema;
  } else {
    // a null or an object reference: no class here
    if (pObTag) *pObTag = obTag;
    else Fail(CArchiveException::badClass, "(an object where a class was expected)");
    return nullptr;
  }
  if (pRequested && !pClass->IsDerivedFrom(pRequested)) {
    CString detail;
    detail.Format("(class \"%s\" where \"%s\" was expected)", pClass->m_lpszClassName, pRequested->m_lpszClassName);
    Fail(CArchiveException::badClass, detail);
  }
  UINT own = pClass->m_wSchema;
  if (own == 0xFFFF || !pClass->m_pfnCreateObject) {
    CString detail;
    detail.Format("(class \"%s\" cannot be loaded)", pClass->m_lpszClassName);
    Fail(CArchiveException::badClass, detail);
  }
  // A class without the versionable flag reads exactly its own version. One with the flag accepts
  // any, and its Serialize finds out which through GetObjectSchema.
  if (!(own & VERSIONABLE_SCHEMA) && (own & 0xFFFF) != schema) {
    CString detail;
    detail.Format("(class \"%s\" version %u, this program reads version %u)", pClass->m_lpszClassName, schema,
                  own & 0xFFFF);
    Fail(CArchiveException::badSchema, detail);
  }
  if (pSchema) *pSchema = schema;
  if (pObTag) *pObTag = 0;
  return const_cast<CRuntimeClass*>(pClass);
}

// Looks only at entries added since mark, a size of m_loadArray taken earlier. Objects whose
// loading failed no longer match, as their entries were cleared.
bool CArchive::IsLoadedSince(const CObject* p, size_t mark) const {
  if (!p) return false;
  for (size_t i = mark; i < m_loadArray.size(); ++i)
    if (m_loadArray[i].pOb == p) return true;
  return false;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring()) WriteClass(pClassRef);
  else ReadClass(pClassRef);
}

// The three forms differ in what they accept: this one takes a new object or a repeat,
// ReadOwnedObject refuses a repeat so that two owners cannot delete one object, and
// ReadObjectReference refuses a new object, which would have no owner. A null passes in all three.
CObject* CArchive::ReadObject(const CRuntimeClass* pClass) { return ReadObjectImpl(pClass, Want::any); }
CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClass) { return ReadObjectImpl(pClass, Want::owned); }
CObject* CArchive::ReadObjectReference(const CRuntimeClass* pClass) { return ReadObjectImpl(pClass, Want::reference); }

CObject* CArchive::ReadObjectImpl(const CRuntimeClass* pClassRequested, Want want) {
  RequireLoading();
  UINT schema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClass = ReadClass(pClassRequested, &schema, &obTag);
  if (!pClass) {
    if (obTag == 0) return nullptr;
    // Class entries have no pOb, nor do objects deleted after a failed load, so neither can be
    // reached by reference.
    if (obTag >= m_loadArray.size() || !m_loadArray[obTag].pOb)
      Fail(CArchiveException::badIndex, "(an object reference to nothing)");
    if (want == Want::owned) Fail(CArchiveException::badIndex, "(one object stored in two places)");
    CObject* pOb = m_loadArray[obTag].pOb;
    // A reference carries no class in the archive, so ReadClass could not check the type and it is
    // checked on the object.
    if (pClassRequested && !pOb->IsKindOf(pClassRequested)) {
      CString detail;
      detail.Format("(a \"%s\" where \"%s\" was expected)", pOb->GetRuntimeClass()->m_lpszClassName,
                    pClassRequested->m_lpszClassName);
      Fail(CArchiveException::badClass, detail);
    }
    return pOb;
  }
  if (want == Want::reference) Fail(CArchiveException::badIndex, "(a reference to an object not stored)");
  if (m_nDepth >= kMaxDepth) Fail(CArchiveException::genericException, "(objects nested too deeply)");
  DepthGuard guard(m_nDepth);
  CObject* pOb = pClass->CreateObject();
  if (!pOb) AfxThrowMemoryException();
  size_t slot = m_loadArray.size();
  // Entered before Serialize, at the same point as in WriteObject, so that references back to this
  // object from inside it resolve.
  m_loadArray.push_back({nullptr, pOb, 0});
  // Objects loaded inside this one set their own version, so the outer one is put back on both
  // ways out.
  UINT saved = m_nObjectSchema;
  m_nObjectSchema = schema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // the half-read object goes, and nothing may refer to it any more
    for (size_t i = slot; i < m_loadArray.size(); ++i) m_loadArray[i].pOb = nullptr;
    // Entries from slot on are cleared first because they include objects loaded inside this one,
    // which its destructor may delete as well.
    delete pOb;
    m_nObjectSchema = saved;
    throw;
  }
  m_nObjectSchema = saved;
  return pOb;
}
