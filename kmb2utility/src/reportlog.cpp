/*
 * Builds report lines and hands them to the writer callback, or gathers them in m_strText when
 * none is set, then pumps pending window messages so that painting and clicks go on during long
 * work. Message boxes pass through one handler shared by the whole program, with the debug output
 * as the fallback.
 */
#include <kmb2utility/reportlog.h>

#include <platform/debug.h>
#include <platform/user.h>

CReportLog::CReportLog() = default;

int CReportLog::Append(LPCTSTR text, BOOL stamped) {
  // Unstamped text counts as verbose detail: without m_bVerbose it is dropped, nothing is pumped,
  // and the result is still 1.
  if (!stamped && !m_bVerbose) return 1;
  CString line;
  if (stamped) line = CTime::GetCurrentTime().Format(" %H:%M:%S - ");
  line += text ? text : "";
  if (m_writer) m_writer(line);
  else m_strText += line;
  PumpMessages();
  return 1;
}

CString CReportLog::StartBannerText() {
  CString t = CTime::GetCurrentTime().Format(" %m/%d/%y %H:%M:%S");
  return "KMB2 Utility    Start Time is " + t + "\n";
}

int CReportLog::PumpMessages() {
  // A pump callback replaces the message loop below entirely.
  if (m_pump) {
    m_pump();
    return 0;
  }
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program's own loop must still see the quit.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

namespace quilex::kmb2 {
namespace {
std::function<void(BoxKind, const CString&)>& Handler() {
  static std::function<void(BoxKind, const CString&)> h;
  return h;
}
}  // namespace
void SetMessageBoxHandler(std::function<void(BoxKind, const CString&)> handler) { Handler() = std::move(handler); }
}  // namespace quilex::kmb2

static void ShowBox(quilex::kmb2::BoxKind kind, LPCTSTR text) {
  CString s(text ? text : "");
  if (auto& h = quilex::kmb2::Handler()) h(kind, s);
  else quilex::DebugPrintf("%s: %s\n", kind == quilex::kmb2::BoxKind::Error ? "Error" : "Information", s.GetString());
}

void ErrorBox(LPCTSTR text) { ShowBox(quilex::kmb2::BoxKind::Error, text); }
void InfoBox(LPCTSTR text) { ShowBox(quilex::kmb2::BoxKind::Info, text); }
