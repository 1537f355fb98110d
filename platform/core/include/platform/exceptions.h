// The exception family.  Exceptions are thrown as pointers to heap objects
// (throw new CFileException ...) and the catcher calls Delete(); the TRY /
// CATCH / END_CATCH macros delete the caught exception when the handler ends.
#pragma once

#include <platform/object.h>

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override = default;

  // Writes a readable description into lpszError (always terminated).
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  // Shows the description through the report hook (the message box of the
  // user module); returns the hook's answer, or 0 when no hook is set.
  virtual int ReportError(UINT nType = 0x30 /* MB_ICONEXCLAMATION */, UINT nMessageID = 0) const;
  // The description as a CString.
  CString GetMessage() const;
  void Delete();

  BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  CSimpleException() = default;
  explicit CSimpleException(BOOL bAutoDelete) : CException(bAutoDelete) {}
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

// Thrown after the user has already been told (a failed validation).
class CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  // errno -> cause
  static int ErrnoToException(int nErrno);
  static int OsErrorToException(LONG lOsError) { return ErrnoToException((int)lOsError); }
  [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);
  [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr) {
    ThrowErrno((int)lOsError, lpszFileName);
  }

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, bufferFull };
  explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr, LPCTSTR lpszDetail = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName), m_strDetail(lpszDetail) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
  CString m_strDetail;  // what was wrong, for the message
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);

namespace quilex {
// Deletes a caught exception when the handler of a CATCH block ends.
class CaughtException {
 public:
  explicit CaughtException(CException* e) : m_e(e) {}
  ~CaughtException() {
    if (m_e) m_e->Delete();
  }
  void Release() { m_e = nullptr; }
  CaughtException(const CaughtException&) = delete;
  CaughtException& operator=(const CaughtException&) = delete;

 private:
  CException* m_e;
};

// The user module sets this to show exceptions in a message box.
typedef int (*ReportErrorHook)(const CString& message, UINT nType);
void SetReportErrorHook(ReportErrorHook hook);
}  // namespace quilex

#define TRY try
#define CATCH(class_name, e) \
  catch (class_name * e) {   \
    quilex::CaughtException quilex_caught(e);
#define AND_CATCH(class_name, e) \
  }                              \
  catch (class_name * e) {       \
    quilex::CaughtException quilex_caught(e);
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH_ALL }
#define END_TRY }
#define THROW(e) throw(e)
#define THROW_LAST()         \
  do {                       \
    quilex_caught.Release(); \
    throw;                   \
  } while (0)
