/*
 * Turns failures into heap-allocated exception objects and those objects into readable text. The
 * AfxThrow functions and CFileException::ThrowErrno throw pointers, so a handler catches a pointer
 * and ends the object's life through Delete. Text flows from a class's GetErrorMessage through
 * CopyMessage into the caller's buffer; GetMessage wraps that in a CString, and ReportError hands
 * the result to one process-wide hook. File and archive exceptions pick their text by cause code
 * and add the file name when there is one.
 */
#include <platform/exceptions.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

// The second argument names the direct base, so runtime class checks climb the same chain as the
// C++ inheritance.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {
std::atomic<quilex::ReportErrorHook> g_reportHook{nullptr};

// Shared last step of the GetErrorMessage functions. FALSE means there was no room to write at
// all; a message too long for the buffer still returns TRUE.
BOOL CopyMessage(LPTSTR out, UINT nMax, const CString& msg) {
  if (!out || nMax == 0) return FALSE;
  quilex::CopyWholeChars(out, nMax, std::string_view(msg, (size_t)msg.GetLength()));
  return TRUE;
}

// An empty name adds nothing, so "The disk is full." stays as it is, while the name a.txt gives
// "The disk is full. (a.txt)".
CString WithFile(LPCTSTR what, const CString& file) {
  CString s(what);
  if (!file.IsEmpty()) s += CString(" (") + file + ")";
  return s;
}
}  // namespace

// Passing null removes the hook, after which ReportError returns 0 without showing anything.
void quilex::SetReportErrorHook(ReportErrorHook hook) { g_reportHook.store(hook); }

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage(lpszError, nMaxError, "An unexpected error occurred.");
}

CString CException::GetMessage() const {
  char buf[1024];
  // Keeps the result an empty string if an override returns without writing to the buffer.
  buf[0] = 0;
  GetErrorMessage(buf, sizeof buf);
  return buf;
}

int CException::ReportError(UINT nType, UINT nMessageID) const {
  CString msg = GetMessage();
  // nMessageID is only a fallback for an exception that yields no text; it never replaces an
  // existing message.
  if (msg.IsEmpty() && nMessageID) msg.LoadString(nMessageID);
  // Loaded once into a local, so a concurrent SetReportErrorHook cannot turn the pointer null
  // between the test and the call.
  quilex::ReportErrorHook hook = g_reportHook.load();
  return hook ? hook(msg, nType) : 0;
}

void CException::Delete() {
  // The object may be gone after this call, so the caller must not touch it again.
  if (m_bAutoDelete) delete this;
}

BOOL CMemoryException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  return CopyMessage(e, n, "Out of memory.");
}
BOOL CNotSupportedException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  return CopyMessage(e, n, "The operation is not supported.");
}
BOOL CInvalidArgException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  return CopyMessage(e, n, "An invalid argument was passed.");
}
BOOL CResourceException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  return CopyMessage(e, n, "A resource could not be found or loaded.");
}

BOOL CFileException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  // Indexed by m_cause, so the order must match the values of the cause codes.
  static const char* const texts[] = {
      "No error occurred.",
      "An unspecified error occurred while accessing the file.",
      "The file could not be found.",
      "The path is invalid.",
      "Too many files are open.",
      "Access to the file was denied.",
      "The file handle is invalid.",
      "The current folder cannot be removed.",
      "The folder is full.",
      "The seek position is invalid.",
      "A hardware error occurred while accessing the file.",
      "The file is in use by another program.",
      "The file region is locked.",
      "The disk is full.",
      "The end of the file was reached unexpectedly.",
  };
  // The table has 15 entries: causes 0 to 14 pass through, while -1 or 15 falls back to
  // genericException instead of reading outside it.
  int c = (m_cause >= 0 && m_cause < (int)(sizeof texts / sizeof texts[0])) ? m_cause : genericException;
  // a name the named-file rule refused: it is no regular file
  const char* text = c == invalidFile && m_lOsError == ENODEV   ? "The name is a pipe or a device, not a file."
                     : c == accessDenied && m_lOsError == EROFS ? "The file is on a read-only file system."
                                                                : texts[c];
  CString msg = WithFile(text, m_strFileName);
  // Only the generic text needs the system's explanation. EINVAL, for example, has no case in
  // ErrnoToException, so its strerror text is what tells the user the reason.
  if (m_lOsError > 0 && c == genericException) msg += CString(": ") + strerror((int)m_lOsError);
  return CopyMessage(e, n, msg);
}

// Many errno values share one cause, so the mapping cannot be reversed. EACCES and EROFS both
// become accessDenied, and GetErrorMessage needs the raw errno to tell them apart.
int CFileException::ErrnoToException(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF:
    case ENODEV: return invalidFile;  // ENODEV: a name that is no regular file (a FIFO, a device)
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case ENOTEMPTY: return removeCurrentDir;
    default: return genericException;
  }
}

// Passes the errno on beside the mapped cause. It throws even for 0, with cause none, so callers
// test for failure first.
void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
  throw new CFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

BOOL CArchiveException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const {
  if (h) *h = 0;
  // Also indexed by m_cause: nine entries, 0 to 8, in the order of the archive cause codes.
  static const char* const texts[] = {
      "No error occurred.",
      "An unexpected error occurred while reading or writing the archive.",
      "An attempt was made to write to an archive opened for loading.",
      "The archive ends unexpectedly: the data is cut short.",
      "An attempt was made to read from an archive opened for storing.",
      "The archive is corrupt: it refers to an object or class that does not exist.",
      "The archive holds an object of an unexpected class.",
      "The archive holds an object of an unsupported version.",
      "The archive buffer is full.",
  };
  int c = (m_cause >= 0 && m_cause < (int)(sizeof texts / sizeof texts[0])) ? m_cause : genericException;
  CString msg = WithFile(texts[c], m_strFileName);
  // The detail follows the archive name, separated by a space.
  if (!m_strDetail.IsEmpty()) msg += CString(" ") + m_strDetail;
  return CopyMessage(e, n, msg);
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowUserException() { throw new CUserException; }
// Takes a ready cause code and does no errno mapping; ThrowErrno is the route for a bare errno.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
