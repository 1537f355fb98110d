// The KMB2 link protocol: command words, reply matching and dumps, version
// and module-count decoding, and scans.
#include <gtest/gtest.h>

#include "kmb2_fixture.h"

using namespace kmb2test;
using quilex::nisim::Config;
using quilex::nisim::Firmware;

namespace {

// Checks the exchange of words with the simulated KMB2, from sending a command through matching
// its reply to decoding what the reply holds. RunSimpleCommand and RunMemoryCommand send, wait for
// the reply and match it with CResponseMessage; GetReplyData, GetVersionString and DetectBoards
// then read the stored reply, so the matching command has to run first. CScanRunner::Run blocks
// until Stop is called, which the tests do from onPump_, the hook run while messages are pumped.
// Faults are set after ReadyPort, so they affect the command under test and not the
// initialization.
class Kmb2Protocol : public Kmb2Test {};

TEST(Kmb2ResponseMessage, MatchesTemplates) {
  struct Case {
    const char* name;
    std::vector<WORD> words;
    // The result is the number of words the template covers, or 0 when any examined word differs
    // or the type is unknown. In the scan acknowledgement, state 1 adds 0x4000 to the 3 in the
    // second word, so 0x4003 matches and 0x0003 does not.
    int type, state, result;
  } cases[] = {
      {"reset", {0x7986, 0x8001, 0x0006, 0x0000}, 0, 2, 4},
      {"reset, second word not examined", {0x7986, 0x0001, 0x0006, 0x0000}, 0, 2, 4},
      {"reset, trailing word not zero", {0x7986, 0x8001, 0x0006, 0x0001}, 0, 2, 0},
      {"scan ack", {0x7986, 0x4003}, 1, 1, 2},
      {"scan ack without state", {0x7986, 0x0003}, 1, 1, 0},
      {"memory reply", {0x7986, 0x0002, 0x1234, 0x0000}, 2, 0, 4},
      {"bad marker", {0x7987, 0x0002, 0x1234, 0x0000}, 2, 0, 0},
      {"version", {0x7986, 0x0006, 1, 2, 10, 0}, 3, 0, 6},
      {"older version", {0x7986, 0x0002, 1, 5}, 4, 0, 4},
      {"unknown type", {0x7986, 0x0002, 1, 5}, 5, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CResponseMessage m;
    std::vector<WORD> words = c.words;
    // Pads each row past the longest template, six words, so that Parse stays within the vector.
    // The filler is neither the marker nor zero, so it cannot pass for a real word.
    words.resize(8, 0x0BAD);
    EXPECT_EQ(m.Parse(words.data(), c.type, c.state), c.result);
  }
}

TEST_F(Kmb2Protocol, MismatchTextNamesTypeComponentAndWord) {
  CResponseMessage m;
  // The second word lacks the 0x4000 of state 1, so matching fails there; the text prints both
  // values without the state.
  WORD words[] = {0x7986, 0x0003, 0, 0};
  ASSERT_EQ(m.Parse(words, 1, 1), 0);
  EXPECT_EQ(m.GetMismatchText().str(), "Response Msg type 0x1 - Expected word  0x3 - Received Value was 0x3\n");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].error);
}

TEST_F(Kmb2Protocol, CommandWordsAsTheLinkReceivesThem) {
  auto port = ReadyPort();
  ASSERT_TRUE(port->RunSimpleCommand(0));
  ASSERT_TRUE(port->RunSimpleCommand(1));
  ASSERT_TRUE(port->RunSimpleCommand(2));
  ASSERT_TRUE(port->RunMemoryCommand(0, {0x0001, 0x2345, 0xBEEF}));
  ASSERT_TRUE(port->RunMemoryCommand(2, {0x0000, 0x0010, 0x4321}));
  // Reads back the address written just before, so the order of these two commands matters. The
  // third operand is not sent for a read, which is why its entry below has only three words.
  ASSERT_TRUE(port->RunMemoryCommand(1, {0x0000, 0x0010, 0}));
  std::vector<std::vector<uint16_t>> expected = {
      {0xA2}, {0xA5}, {0xA9}, {0xA3, 0x0001, 0x2345, 0xBEEF}, {0xA7, 0, 0x10, 0x4321}, {0xA6, 0, 0x10}};
  EXPECT_EQ(sim().commands(), expected);
  const DWORD* data = nullptr;
  ASSERT_EQ(port->GetReplyData(1, &data), 1);
  EXPECT_EQ(data[0], 0x4321u);
  EXPECT_EQ(port->SendCommand(0x42), 9);
  // A known opcode is refused just like an unknown one when its operands are missing.
  EXPECT_EQ(port->SendCommand(KMB2_MEMORY_WRITE), 9);  // no operands
}

TEST_F(Kmb2Protocol, ResetDumpsSentAndReceivedWords) {
  auto port = ReadyPort();
  ASSERT_TRUE(port->RunSimpleCommand(0));
  // The dump shows two 0x00FF words ahead of the opcode, while the simulated link records the
  // command as 0xA2 alone.
  EXPECT_EQ(report(),
            " 09:26:53 - Sent message as follows (in hex):\n"
            " 09:26:53 - \t\tBuffer[0] = 0x00FF\n"
            " 09:26:53 - \t\tBuffer[1] = 0x00FF\n"
            " 09:26:53 - \t\tBuffer[2] = 0x00A2\n"
            " 09:26:53 - Got expected response as follows (in hex):\n"
            " 09:26:53 - \t\tBuffer[0] = 0x7986\n"
            " 09:26:53 - \t\tBuffer[1] = 0x8001\n"
            " 09:26:53 - \t\tBuffer[2] = 0x0006\n"
            " 09:26:53 - \t\tBuffer[3] = 0x0000\n");
  int boards = 0, last = 0;
  // The third word of the reset reply is 6, which makes one full board of four modules and a last
  // board with two, without another command being sent.
  ASSERT_TRUE(port->DetectBoards(boards, last));  // the reset reply carries the module count
  EXPECT_EQ(boards, 2);
  EXPECT_EQ(last, 2);
}

TEST_F(Kmb2Protocol, FailedRepliesAreExplained) {
  struct Case {
    const char* name;
    std::function<void(Config&)> fault;
    std::string report;
    DWORD sleptMs;
    bool errorBox;
  } cases[] = {
      {"no reply", [](Config& c) { c.noReply = true; }, " 09:26:53 - No Response at all from KMB2.\n", 550, false},
      {"short reply", [](Config& c) { c.shortBy = 1; },
       " 09:26:53 - Response from KMB2 had too few words.\n"
       " 09:26:53 - Got UNEXPECTED response as follows:\n"
       " 09:26:53 - \t\tBuffer[0] = 0x7986\n"
       " 09:26:53 - \t\tBuffer[1] = 0x0002\n"
       " 09:26:53 - \t\tBuffer[2] = 0x5A5A\n",
       550, false},
      {"wrong marker", [](Config& c) { c.marker = 0x7987; },
       " 09:26:53 - Response Msg type 0x2 - Expected word  0x7986 - Received Value was 0x7987\n"
       " 09:26:53 - Got UNEXPECTED response as follows:\n"
       " 09:26:53 - \t\tBuffer[0] = 0x7987\n"
       " 09:26:53 - \t\tBuffer[1] = 0x0002\n"
       " 09:26:53 - \t\tBuffer[2] = 0x5A5A\n"
       " 09:26:53 - \t\tBuffer[3] = 0x0000\n",
       0, true},
      {"dead link", [](Config& c) { c.deadAfterCommands = 0; }, " 09:26:53 - No Response at all from KMB2.\n", 550,
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim().Reset();
    auto port = ReadyPort();
    // Cases that time out take 550 ms each, and two of them together pass one second; restarting
    // the clock keeps the expected stamps at 09:26:53.
    RestartClock();
    c.fault(cfg());
    EXPECT_FALSE(port->RunMemoryCommand(0, {0, 0x10, 0x5A5A}));
    std::string r = report();
    auto received = r.find("Buffer[3] = 0x5A5A\n");  // the last sent word ends the sent dump
    ASSERT_NE(received, std::string::npos);
    // The searched text is 19 characters long including the newline, so the remainder begins with
    // the first line about the reply. The reply itself holds 0x5A5A at index 2, so the search
    // cannot land in the received dump.
    EXPECT_EQ(r.substr(received + 19), c.report);
    EXPECT_EQ(SleptMs(), c.sleptMs);
    // Only a reply with a wrong word raises a box; missing or short replies are just reported
    // after the full wait.
    EXPECT_EQ(boxes_.size(), c.errorBox ? 1u : 0u);
  }
}

TEST_F(Kmb2Protocol, LateRepliesCountUntilTheEleventhStep) {
  // The two values sit on either side of the limit: 10 is the last delay still accepted and 11 the
  // first that is too late.
  for (int delay : {10, 11}) {
    SCOPED_TRACE(delay);
    sim().Reset();
    auto port = ReadyPort();
    cfg().replyDelay = delay;
    EXPECT_EQ(port->RunMemoryCommand(1, {0, 0x10, 0}) != FALSE, delay <= 10);
  }
}

TEST_F(Kmb2Protocol, FirmwareVersions) {
  auto port = ReadyPort();
  ASSERT_TRUE(port->RunSimpleCommand(2));
  EXPECT_EQ(port->GetVersionString(2).str(), "1.2.10");
  // The index is the number of the version command. Command 3 has not run yet, so its text is
  // empty, while 7 is no version command at all.
  EXPECT_EQ(port->GetVersionString(3).str(), "");
  EXPECT_EQ(port->GetVersionString(7).str(), "unknown");

  // Older firmware: the first request times out short, the older format matches.
  cfg().firmware = Firmware::Older;
  cfg().version[0] = 1;
  cfg().version[1] = 5;
  EXPECT_FALSE(port->RunSimpleCommand(2));
  ASSERT_TRUE(port->RunSimpleCommand(3));
  EXPECT_EQ(port->GetVersionString(3).str(), "1.005");
  // The older format pads the second number to three digits, so 1 and 5 give 1.005, but a zero is
  // left out and only the point remains.
  cfg().version[0] = 2;
  cfg().version[1] = 0;
  ASSERT_TRUE(port->RunSimpleCommand(3));
  EXPECT_EQ(port->GetVersionString(3).str(), "2.");

  cfg().firmware = Firmware::Silent;
  EXPECT_FALSE(port->RunSimpleCommand(2));
  EXPECT_FALSE(port->RunSimpleCommand(3));
}

TEST_F(Kmb2Protocol, ModuleCountDecoding) {
  struct Case {
    int count;
    bool ok;
    int boards, last;
  } cases[] = {{6, true, 2, 2},   {8, true, 2, 4},  {2, true, 1, 2},  {22, true, 6, 2}, {24, true, 6, 4},
               {26, false, 0, 0}, {0, false, 0, 0}, {5, false, 0, 0}, {7, false, 0, 0}, {65535, false, 0, 0}};
  auto port = ReadyPort();
  for (auto& c : cases) {
    SCOPED_TRACE(c.count);
    cfg().countOverride = c.count;
    // The reply still matches its template when the count is impossible; it is DetectBoards that
    // refuses it.
    ASSERT_TRUE(port->RunSimpleCommand(1));
    int boards = 0, last = 0;
    EXPECT_EQ(port->DetectBoards(boards, last) != FALSE, c.ok);
    EXPECT_EQ(boards, c.boards);
    EXPECT_EQ(last, c.last);
  }
  port->SetModules(3, 4);
  // Two full boards of four plus the four on the last one make 12.
  EXPECT_EQ(port->GetTotalModules(), 12);
  port->SetModules(0, 4);
  EXPECT_EQ(port->GetTotalModules(), 0);
}

TEST_F(Kmb2Protocol, ScanReportsTheLinkOutputUntilStopped) {
  auto port = ReadyPort();
  CScanRunner runner(port.get());
  runner.SetReportLog(&log_);
  // Run does not return by itself, so the hook must be in place beforehand. It waits for a
  // particular scan word to reach the log, which shows that output is reported while the scan is
  // still running.
  onPump_ = [&] {
    if (log_.GetText().Find("\t0x5004\n") >= 0) runner.Stop();
  };
  runner.Run(2, 2);
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_EQ(sim().commands().back(), (std::vector<uint16_t>{0xA0, 1, 1}));
  // Stop ends only the loop in the program; the link goes on scanning until a reset is sent.
  EXPECT_TRUE(sim().scanning());
  std::string r = report();
  EXPECT_NE(r.find("Got expected response as follows (in hex):\n"
                   " 09:26:53 - \t\tBuffer[0] = 0x7986\n"
                   " 09:26:53 - \t\tBuffer[1] = 0x4003\n"),
            std::string::npos);
  EXPECT_NE(r.find(" 09:26:53 - \t0x5002\n"), std::string::npos);
  EXPECT_TRUE(boxes_.empty());

  port->SendResetNoWait();
  EXPECT_FALSE(sim().scanning());
  EXPECT_NE(report().find(" 09:26:53 - Sending Reset Command, please wait.\n"), std::string::npos);
}

TEST_F(Kmb2Protocol, AbortReachesAScanOnASilentLink) {
  auto port = ReadyPort();
  CScanRunner runner(port.get());
  runner.SetReportLog(&log_);
  int pumps = 0;
  onPump_ = [&] {
    // The link falls silent after one word, so this count is reached only if Run keeps pumping
    // while nothing arrives; otherwise the test would never end.
    if (++pumps == 50) runner.Stop();
  };
  sim().QueueInput({0x1234});  // one word the link sends on its own
  runner.Run(0, 2);            // no boards: nothing is sent, then the link stays silent
  EXPECT_EQ(pumps, 51);        // stopped at the 50th pump; the closing report line pumps once more
  EXPECT_TRUE(sim().commands().empty());
  EXPECT_EQ(report(),
            " 09:26:53 - \t0x1234\n"
            " 09:26:53 - Unexpected Output at start of test can be due to undefined data in the DSP Board memories at "
            "power up.\n\tRed LED result is the sole criteria for successful test.\n");
  ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(Kmb2Protocol, ScanWithAWrongAcknowledgementStillStreams) {
  auto port = ReadyPort();
  // Confines the bad state word to replies to the scan command 0xA0.
  cfg().faultOpcode = 0xA0;
  cfg().badStateWord = true;
  CScanRunner runner(port.get());
  runner.SetReportLog(&log_);
  int pumps = 0;
  onPump_ = [&] {
    if (++pumps == 20) runner.Stop();
  };
  runner.Run(1, 4);
  std::string r = report();
  EXPECT_NE(r.find("Response Msg type 0x1 - Expected word  0x3 - Received Value was 0x3\n"), std::string::npos);
  EXPECT_NE(r.find("Unexpected Output at start of test"), std::string::npos);
  // One box comes from the mismatched acknowledgement and one from the closing note about
  // unexpected output.
  EXPECT_EQ(boxes_.size(), 2u);
}

}  // namespace
