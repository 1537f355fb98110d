/*
 * Gives one file interface over three stores: a POSIX descriptor, a growing block of memory, and a
 * C stream laid over a descriptor. CFile::Open turns the mode flags into open flags, takes an
 * advisory lock and only then sets m_fd, which later calls test before use. CStdioFile opens
 * through CFile and then works through m_pStream, so a buffer stands between its callers and the
 * descriptor. CMemFile keeps capacity, length and position apart. Read and write errors are thrown
 * as exceptions, while Open and GetStatus return FALSE. Close reports errors; Abort drops them,
 * which is what the destructors of CFile and CStdioFile need.
 */
#include <platform/file.h>
#include <platform/mbstring.h>
#include <platform/namedfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// The low two bits choose the access, and a value that is neither write nor read-write opens for
// reading. modeCreate alone empties an existing file; with modeNoTruncate it creates a missing
// file but keeps the content of one that is there.
int OpenFlagsToPosix(UINT f) {
  int o = 0;
  switch (f & 3) {
    case CFile::modeWrite: o = O_WRONLY; break;
    case CFile::modeReadWrite: o = O_RDWR; break;
    default: o = O_RDONLY;
  }
  if (f & CFile::modeCreate) {
    o |= O_CREAT;
    if (!(f & CFile::modeNoTruncate)) o |= O_TRUNC;
  }
  return o;
}

// Sharing modes become advisory locks: exclusive or deny-write take an
// exclusive lock, deny-read a shared one; a conflict is a sharing violation.
bool LockForShare(int fd, UINT f) {
  UINT share = f & 0x70;
  int op = 0;
  // A read-only open with shareDenyWrite takes the shared lock, so several such readers can hold
  // the file together, while an open for writing with the same mode needs the exclusive lock.
  if (share == CFile::shareExclusive || share == CFile::shareDenyWrite)
    op = ((f & 3) == CFile::modeRead && share == CFile::shareDenyWrite) ? LOCK_SH : LOCK_EX;
  else if (share == CFile::shareDenyRead) op = LOCK_EX;
  // Without one of these sharing modes no lock is taken, and the open counts as successful.
  if (!op) return true;
  // LOCK_NB makes a conflict fail at once instead of blocking the caller until the other holder
  // lets go.
  return flock(fd, op | LOCK_NB) == 0;
}

}  // namespace

// ---- CFile ------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull) {}

// Turns a failed Open into an exception. The fields are copied into a new heap object because e
// dies with this constructor.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Uses Abort and not Close, because Close can throw and a destructor must not.
CFile::~CFile() {
  if (m_fd >= 0 && m_bCloseOnDelete) Abort();
}

void CFile::ThrowErrno(int err) const { CFileException::ThrowErrno(err, m_strFileName); }

// An already open file is given up first, even if the new name then proves bad. m_fd, m_hFile and
// m_bCloseOnDelete are set together at the end, so a failed open leaves the object closed. pError
// may be null.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_fd >= 0) Abort();
  m_strFileName = lpszFileName ? lpszFileName : "";
  if (!lpszFileName || !*lpszFileName) {
    if (pError) {
      pError->m_cause = CFileException::badPath;
      pError->m_lOsError = ENOENT;
      pError->m_strFileName = m_strFileName;
    }
    return FALSE;
  }
  // A name that is not a regular file (a FIFO, a device, a directory) or is
  // larger than any file read here is refused at once, never waited on.
  int fd = quilex::OpenNamedFile(lpszFileName, OpenFlagsToPosix(nOpenFlags));
  // errno is saved here because the lock and close calls below may overwrite it.
  int err = errno;
  if (fd >= 0 && !LockForShare(fd, nOpenFlags)) {
    ::close(fd);
    fd = -1;
    // Every failure to get the lock is reported as EBUSY, whatever flock left in errno.
    err = EBUSY;
  }
  if (fd < 0) {
    if (pError) {
      // too large to read is no full disk
      pError->m_cause = err == EFBIG ? CFileException::genericException : CFileException::ErrnoToException(err);
      pError->m_lOsError = err;
      pError->m_strFileName = m_strFileName;
    }
    return FALSE;
  }
  m_fd = fd;
  m_hFile = (HANDLE)(intptr_t)fd;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// Loops because read may deliver less than asked, for example 4096 of 10000 bytes. A result below
// nCount therefore means that the end of the file was reached, not that the call should be
// repeated.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::read(m_fd, (char*)lpBuf + done, nCount - done);
    if (n < 0) {
      // A signal arrived before any data was moved; the same request is simply made again.
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    done += (UINT)n;
  }
  return done;
}

// Repeats until all nCount bytes are handed over, since write may accept only a part. If it throws
// midway, the bytes already accepted stay in the file.
void CFile::Write(const void* lpBuf, UINT nCount) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::write(m_fd, (const char*)lpBuf + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    done += (UINT)n;
  }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  // An origin that is neither current nor end counts from the beginning.
  int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(m_fd, (off_t)lOff, whence);
  if (r < 0) {
    int err = errno;
    AfxThrowFileException(CFileException::badSeek, err, m_strFileName);
  }
  return (ULONGLONG)r;
}

ULONGLONG CFile::GetLength() const {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  struct stat st;
  if (fstat(m_fd, &st) != 0) ThrowErrno(errno);
  return (ULONGLONG)st.st_size;
}

// Sets the length in either direction; bytes added by growing read as zeros. The file position
// stays where it was, even beyond the new end, unlike in CMemFile::SetLength.
void CFile::SetLength(ULONGLONG dwNewLen) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (ftruncate(m_fd, (off_t)dwNewLen) != 0) ThrowErrno(errno);
}

ULONGLONG CFile::GetPosition() const {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  off_t r = ::lseek(m_fd, 0, SEEK_CUR);
  if (r < 0) ThrowErrno(errno);
  return (ULONGLONG)r;
}

void CFile::Flush() {
  if (m_fd < 0) return;
  // EINVAL and EROFS mean that the descriptor does not support syncing, so there is nothing to
  // report.
  if (fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

// The members are reset before the descriptor is closed. If the close fails and throws, the object
// already counts as closed and its destructor does not close the same number again.
void CFile::Close() {
  int fd = m_fd;
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}

// Accepts both kinds of slash and cuts after the last one: in "a/b.txt" the slash is at 1, so
// Mid(2) gives "b.txt". Without a slash the index is -1 and the whole name remains.
CString CFile::GetFileName() const {
  int slash = std::max(m_strFileName.ReverseFind('/'), m_strFileName.ReverseFind('\\'));
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A dot at index 0 starts a name and not an extension, so ".profile" stays whole while
  // "a.tar.gz" becomes "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}

static BOOL StatToStatus(const struct stat& st, LPCTSTR name, CFileStatus& r) {
  // POSIX st_ctime is the time of the last status change, not of the file's creation.
  r.m_ctime = st.st_ctime;
  r.m_mtime = st.st_mtime;
  r.m_atime = st.st_atime;
  r.m_size = (ULONGLONG)st.st_size;
  r.m_attribute = 0;
  if (S_ISDIR(st.st_mode)) r.m_attribute |= CFile::directory;
  if (!(st.st_mode & S_IWUSR)) r.m_attribute |= CFile::readOnly;
  if (name) {
    const char* base = strrchr(name, '/');
    if (base && base[1] == '.') r.m_attribute |= CFile::hidden;
    char full[PATH_MAX];
    // When the path cannot be resolved, the name is stored as it was given.
    const char* src = realpath(name, full) ? full : name;
    quilex::CopyWholeChars(r.m_szFullName, sizeof r.m_szFullName, src);
  }
  return TRUE;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  struct stat st;
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return FALSE;
  return StatToStatus(st, m_strFileName, rStatus);
}

// stat follows symbolic links, so the status is that of the link's target.
BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  struct stat st;
  if (!lpszFileName || stat(lpszFileName, &st) != 0) return FALSE;
  return StatToStatus(st, lpszFileName, rStatus);
}

// On POSIX an existing file of the new name is replaced. An error is reported under the old name.
void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (::rename(lpszOldName, lpszNewName) != 0) CFileException::ThrowErrno(errno, lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (::unlink(lpszFileName) != 0) CFileException::ThrowErrno(errno, lpszFileName);
}

// ---- CMemFile -----------------------------------------------------------------------

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

// The block stays the caller's property: Attach clears m_bAutoDelete, so neither the destructor
// nor Close frees it.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

// A call made in this destructor reaches CMemFile::Free even for a derived object. A class with
// its own Free must therefore release its block in its own destructor, as CSharedFile does.
CMemFile::~CMemFile() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

// Lets go of an owned block before taking the new one. If nGrowBytes is not zero, GrowFile may
// pass the attached block to realloc, so with this class's Realloc it must come from malloc.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nGrowBytes = nGrowBytes;
  // an attached block that may not grow holds data; one that may grow is empty space
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

// Hands the block to the caller, who must free it from then on. The object is left empty but
// usable: m_bAutoDelete is TRUE again, so a block allocated later is its own.
BYTE* CMemFile::Detach() {
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return p;
}

// A size of zero is raised to one because malloc(0) may return null, which GrowFile would take for
// lack of memory.
BYTE* CMemFile::Alloc(SIZE_T n) { return (BYTE*)malloc(n ? n : 1); }
BYTE* CMemFile::Realloc(BYTE* p, SIZE_T n) { return (BYTE*)realloc(p, n ? n : 1); }
void CMemFile::Free(BYTE* p) { free(p); }

// Raises the capacity only; m_nFileSize and the new bytes are left for the caller to set. With a
// step of 1024, an empty file that needs 1500 bytes goes to 1024 and then 2048. At 8192 the step
// is half the capacity, giving 12288.
void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();  // a fixed block cannot grow
  // grow by whole steps, doubling when the file is large, so that writing
  // n bytes costs O(n) copying
  SIZE_T cap = m_nBufferSize;
  while (cap < dwNewLen) cap += std::max<SIZE_T>(m_nGrowBytes, cap / 2);
  BYTE* p = m_lpBuffer ? Realloc(m_lpBuffer, cap) : Alloc(cap);
  // The members still describe the old block here, so a failed growth loses no data.
  if (!p) AfxThrowMemoryException();
  m_lpBuffer = p;
  m_nBufferSize = cap;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  // A position past the end is allowed after Seek and reads nothing. The test also keeps the
  // subtraction below from wrapping.
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  SIZE_T n = std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
  memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  SIZE_T end = m_nPosition + nCount;
  if (end > m_nBufferSize) GrowFile(end);
  // A Seek past the end leaves a gap whose memory was never cleared. With length 10 and position
  // 15, bytes 10 to 14 are zeroed before the new data is copied in.
  if (m_nPosition > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

// Moves the position without touching the block; a position beyond the end takes up memory only
// when Write is called. A result before the start throws and leaves the old position.
ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = nFrom == current ? (LONGLONG)m_nPosition : nFrom == end ? (LONGLONG)m_nFileSize : 0;
  LONGLONG pos = base + lOff;
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  m_nPosition = (SIZE_T)pos;
  return (ULONGLONG)pos;
}

// Shrinking keeps the capacity, so old bytes remain behind the end; they are cleared here if the
// file is later lengthened over them. The position is pulled back to the new end.
void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile((SIZE_T)dwNewLen);
  if (dwNewLen > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
  m_nFileSize = (SIZE_T)dwNewLen;
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

void CMemFile::Close() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

// ---- CStdioFile ------------------------------------------------------------------------

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  if (m_pStream) Abort();
}

// CFile::Open creates the descriptor and the lock, and fdopen lays a stream over it. From then on
// the stream owns the descriptor, and fclose is what closes it.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_pStream) Abort();
  if (!CFile::Open(lpszFileName, nOpenFlags, pError)) return FALSE;
  // The mode must suit the access of the descriptor. With fdopen "w" does not empty the file;
  // truncation was already decided by the open flags.
  const char* mode = (nOpenFlags & 3) == modeRead ? "r" : (nOpenFlags & 3) == modeWrite ? "w" : "r+";
  m_pStream = fdopen(m_fd, mode);
  if (!m_pStream) {
    int err = errno;
    CFile::Abort();
    if (pError) {
      pError->m_cause = CFileException::ErrnoToException(err);
      pError->m_lOsError = err;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_bText = !(nOpenFlags & typeBinary);
  return TRUE;
}

// In text mode CR LF is read as one LF. A CR followed by something else is returned as it is and
// the next character is pushed back, so "a\rb" gives all three characters. The caller must have
// checked m_pStream.
int CStdioFile::GetChar() {
  int c = fgetc(m_pStream);
  if (c == '\r' && m_bText) {
    int d = fgetc(m_pStream);
    if (d == '\n') return '\n';
    if (d != EOF) ungetc(d, m_pStream);
  }
  return c;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (!m_bText) {
    size_t n = fread(lpBuf, 1, nCount, m_pStream);
    if (n < nCount && ferror(m_pStream)) ThrowErrno(errno);
    return (UINT)n;
  }
  // nCount limits the characters after translation: the four bytes "a\r\nb" fill only three
  // places.
  UINT i = 0;
  for (; i < nCount; ++i) {
    int c = GetChar();
    if (c == EOF) break;
    ((char*)lpBuf)[i] = (char)c;
  }
  if (ferror(m_pStream)) ThrowErrno(errno);
  return i;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  const char* p = (const char*)lpBuf;
  if (!m_bText) {
    if (fwrite(p, 1, nCount, m_pStream) != nCount) ThrowErrno(errno ? errno : EIO);
    return;
  }
  // Text between line ends is written in whole runs and each LF as CR LF: "ab\ncd" is written as
  // "ab", CR LF, "cd".
  UINT start = 0;
  for (UINT i = 0; i < nCount; ++i) {
    if (p[i] == '\n') {
      if (i > start && fwrite(p + start, 1, i - start, m_pStream) != i - start) ThrowErrno(errno ? errno : EIO);
      if (fwrite("\r\n", 1, 2, m_pStream) != 2) ThrowErrno(errno ? errno : EIO);
      start = i + 1;
    }
  }
  if (nCount > start && fwrite(p + start, 1, nCount - start, m_pStream) != nCount - start)
    ThrowErrno(errno ? errno : EIO);
}

// The return value tells an empty line from the end of the file. "a\n\n" gives "a", then an empty
// string with TRUE, then FALSE. A last line without a line end is still returned.
BOOL CStdioFile::ReadString(CString& rString) {
  rString.Empty();
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  std::string line;
  int c;
  bool any = false;
  while ((c = GetChar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line += (char)c;
  }
  if (ferror(m_pStream)) ThrowErrno(errno);
  // a binary-mode file may still hold CR LF
  if (!line.empty() && line.back() == '\r' && !m_bText) line.pop_back();
  rString = CString(std::string_view(line));
  return any;
}

// Unlike the CString form, this one keeps the line end. nMax includes the closing zero: with nMax
// 4, "hello\n" is delivered as "hel" and then "lo\n".
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (!lpsz || nMax == 0) return nullptr;
  UINT i = 0;
  int c = 0;
  while (i + 1 < nMax && (c = GetChar()) != EOF) {
    lpsz[i++] = (char)c;
    if (c == '\n') break;
  }
  lpsz[i] = 0;
  if (ferror(m_pStream)) ThrowErrno(errno);
  return i == 0 ? nullptr : lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  Write(lpsz, (UINT)strlen(lpsz));
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
  if (fseeko(m_pStream, (off_t)lOff, whence) != 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return (ULONGLONG)ftello(m_pStream);
}

// Asks the stream, because the descriptor may already be further on through buffered reading or
// behind through unwritten data.
ULONGLONG CStdioFile::GetPosition() const {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  off_t r = ftello(m_pStream);
  if (r < 0) ThrowErrno(errno);
  return (ULONGLONG)r;
}

ULONGLONG CStdioFile::GetLength() const {
  if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  // Data still in the stream's buffer is unknown to fstat, so it is written out first.
  fflush(m_pStream);
  return CFile::GetLength();
}

// Two stages: fflush hands the buffer to the system, then CFile::Flush asks the system to store
// it.
void CStdioFile::Flush() {
  if (!m_pStream) return;
  if (fflush(m_pStream) != 0) ThrowErrno(errno);
  CFile::Flush();
}

// m_fd is only forgotten here, because fclose closes it too; a second close could hit a file that
// has since been given the same number.
void CStdioFile::Close() {
  FILE* f = m_pStream;
  m_pStream = nullptr;
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (f && fclose(f) != 0) ThrowErrno(errno);
}

void CStdioFile::Abort() {
  if (m_pStream) fclose(m_pStream);
  m_pStream = nullptr;
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}
