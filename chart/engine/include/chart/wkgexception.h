// The chart error: thrown as a pointer to a heap object carrying a small code
// that selects a string-table text.  Also the chart's own string texts and
// its message-box helpers.
#pragma once

#include <platform/exceptions.h>

class WKGraphException : public CException {
  DECLARE_DYNCREATE(WKGraphException)
 public:
  WKGraphException() : m_nCode(0) {}
  explicit WKGraphException(int code) : m_nCode(code) {}

  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  virtual UINT GetDefaultStringId() const { return 53517; }
  virtual UINT GetStringId() const;

  int m_nCode;
};

// Allocates an exception with the code and throws its pointer.
[[noreturn]] void ThrowGraphException(int code);
// The chart's report: the message in a warning box (an empty text still
// gives a box).
void ReportGraphException(const WKGraphException* e);

// The chart's strings: the program's string resource when it has one, else
// the library's own text; empty for an unknown id.
CString WKGLoadString(UINT id);
BOOL WKGLoadString(UINT id, CString& out);
// Shows string id (plus an optional text after it) in a message box.
int WKGMessageBox(UINT id, UINT type, const char* suffix = nullptr);
