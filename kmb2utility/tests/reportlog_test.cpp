// The report log: stamps, verbose lines, and the message pumping that keeps
// the windows serviced while an action blocks the thread.
#include <gtest/gtest.h>

#include <platform/clock.h>
#include <platform/user.h>

#include "kmb2_fixture.h"

using namespace kmb2test;

namespace {

// Checks that CReportLog stamps, filters and delivers its lines, and that Append pumps the
// thread's waiting messages without swallowing a quit.
class Kmb2ReportLog : public Kmb2Test {};

TEST_F(Kmb2ReportLog, StampedAndVerboseLines) {
  CReportLog log;
  log.Append("\tInput Port buffer is now empty.\n", FALSE);
  log.Append("stamped\n", TRUE);
  log.SetVerbose(TRUE);
  log.Append("\tInput Port buffer is now empty.\n", FALSE);
  // Advances the clock by 1 h 1 min 7 s, which takes the stamp from 09:26:53 to 10:28:00.
  Sleep(61 * 60 * 1000 + 7000);
  log.Append("later", TRUE);
  EXPECT_EQ(log.GetText().str(),
            " 09:26:53 - stamped\n"
            "\tInput Port buffer is now empty.\n"
            " 10:28:00 - later");
}

TEST_F(Kmb2ReportLog, StartBanner) {
  CReportLog log;
  log.Append(CReportLog::StartBannerText(), TRUE);
  EXPECT_EQ(log.GetText().str(), " 09:26:53 - KMB2 Utility    Start Time is  03/14/26 09:26:53\n");
}

TEST_F(Kmb2ReportLog, AppendDispatchesPendingMessages) {
  CReportLog log;
  std::vector<CString> written;
  log.SetWriter([&](const CString& text) { written.push_back(text); });
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 1, 2));
  log.Append("line\n", TRUE);
  ASSERT_EQ(written.size(), 1u);
  // With a writer set, the text goes to it and the log keeps no copy of its own.
  EXPECT_TRUE(log.GetText().IsEmpty());
  MSG msg;
  // PM_NOREMOVE only looks; finding nothing shows that Append already took the posted message off
  // the queue.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_NOREMOVE));
}

TEST_F(Kmb2ReportLog, PumpingKeepsTheQuitForTheProgramsLoop) {
  CReportLog log;
  PostQuitMessage(3);
  log.Append("line\n", TRUE);
  MSG msg;
  // The quit must still be there with its exit code 3, or the program's main loop would never end.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, unsigned(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
