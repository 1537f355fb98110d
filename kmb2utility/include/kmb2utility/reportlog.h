// The report log and the message boxes every part of the utility reports
// through.  The report log appends text to the report view; a time-stamped
// line starts with the local time " HH:MM:SS - ", an unstamped one is
// written only in verbose mode.  After each write pending window messages are
// dispatched, which is how the windows stay serviced (and Abort is seen)
// while a test blocks the user-interface thread.
#pragma once

#include <platform/core.h>

#include <functional>

class CReportLog {
 public:
  CReportLog();
  virtual ~CReportLog() = default;

  int Append(LPCTSTR text, BOOL stamped);  // always 1
  void SetVerbose(BOOL verbose) { m_bVerbose = verbose ? 1 : 0; }
  BOOL IsVerbose() const { return m_bVerbose; }
  int PumpMessages();  // always 0
  // The banner the report view writes (stamped) when it starts: the local
  // time as " %m/%d/%y %H:%M:%S" after "Start Time is ".
  static CString StartBannerText();

  // Where the text goes: the report view installs its rich-edit writer; until
  // then (and in tests) the text collects in GetText.
  void SetWriter(std::function<void(const CString&)> writer) { m_writer = std::move(writer); }
  // Replaces the message dispatch (tests); by default pending messages of
  // the thread's queue are translated and dispatched.
  void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }
  const CString& GetText() const { return m_strText; }
  void ClearText() { m_strText.Empty(); }

 protected:
  int32_t m_bVerbose = 0;
  CString m_strText;
  std::function<void(const CString&)> m_writer;
  std::function<void()> m_pump;
};

// Message boxes owned by the active window, with the program's path as the
// caption, topmost.  The window layer installs the real box; tests install a
// recorder.  Without a handler the text goes to the debug output.
void ErrorBox(LPCTSTR text);
void InfoBox(LPCTSTR text);

namespace quilex::kmb2 {
enum class BoxKind { Error, Info };
void SetMessageBoxHandler(std::function<void(BoxKind, const CString&)> handler);
}  // namespace quilex::kmb2
