// The memory tests, on a plain memory (what they touch) and over the
// simulated link (each fault of the DSP memory gives its message).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "kmb2_fixture.h"
#include <kmb2utility/memtest.h>

using namespace kmb2test;
using quilex::nisim::Config;

namespace {

// A plain memory that records the addresses the tests touch.
class PlainMemory : public CMemTest {
 public:
  // An address never written reads as 0, since the map adds a zero cell on first access.
  BOOL Read(DWORD& a, WORD& v) override {
    touched.insert(a);
    v = cells[a];
    return TRUE;
  }
  BOOL Write(DWORD& a, WORD v) override {
    touched.insert(a);
    cells[a] = v;
    return TRUE;
  }
  BOOL Report(LPCTSTR text, BOOL stamped) override {
    text_ += stamped ? "* " : "";
    text_ += text;
    return TRUE;
  }
  // Answers FALSE, which asks the test to stop, from abortAt percent on; an abortAt of 0 lets it
  // run to the end.
  BOOL Progress(UINT percent) override {
    percents.push_back(percent);
    return !(abortAt && percent >= abortAt);
  }
  std::map<DWORD, WORD> cells;
  std::set<DWORD> touched;
  std::vector<UINT> percents;
  std::string text_;
  UINT abortAt = 0;
};

// tester_ is handed a bare pointer to the port that port_ owns, so a test that replaces port_ has
// to call SetLinkPort again.
class Kmb2MemTestOverLink : public Kmb2Test {
 protected:
  void SetUp() override {
    Kmb2Test::SetUp();
    port_ = ReadyPort();
    tester_.SetLinkPort(port_.get());
    tester_.SetLinkReportLog(&log_);
  }
  std::unique_ptr<CDaqCommandPort> port_;
  CLinkMemTest tester_;
};

// The second argument counts bytes, two to a word: 0x10000 bytes are 0x8000 words, so the highest
// power of 2 offset inside is 0x4000. With the base that makes 16 addresses, and touching one more
// fails the comparison.
TEST(Kmb2MemTest, AddressBusTestStaysInsideItsRange) {
  PlainMemory m;
  EXPECT_TRUE(m.AddressBusTest(0x8000, 0x10000));
  std::set<DWORD> expected = {0x8000};
  for (DWORD o = 1; o < 0x8000; o <<= 1) expected.insert(0x8000 + o);
  EXPECT_EQ(m.touched, expected);
  // The third pass starts at 66 percent; its last offset adds 0x4000 * 100 / 0x18000 = 16, rounded
  // down, which gives 82.
  EXPECT_EQ(*std::max_element(m.percents.begin(), m.percents.end()), 66u + 0x4000 * 100 / (0x8000 * 3));
}

// 0x4000 bytes from 0x2000 are the words 0x2000 to 0x3FFF, and each must be touched and left at 0.
// The last progress value is 0, not 100.
TEST(Kmb2MemTest, DeviceTestLeavesTheModuleZero) {
  PlainMemory m;
  EXPECT_TRUE(m.DeviceTest(0x2000, 0x4000));
  EXPECT_EQ(m.touched.size(), 0x2000u);
  EXPECT_EQ(*m.touched.begin(), 0x2000u);
  EXPECT_EQ(*m.touched.rbegin(), 0x3FFFu);
  for (auto& [a, v] : m.cells) ASSERT_EQ(v, 0) << a;
  EXPECT_EQ(m.percents.back(), 0u);
}

TEST(Kmb2MemTest, AbortEndsTheTestsAsFailures) {
  PlainMemory a;
  a.abortAt = 66;  // during the third pass
  EXPECT_FALSE(a.AddressBusTest(0, 0x4000));
  EXPECT_EQ(a.m_strMessage.str(), "Address Bus Failure: Test aborted by user.\n");
  PlainMemory d;
  d.abortAt = 40;
  EXPECT_FALSE(d.DeviceTest(0, 0x4000));
  EXPECT_EQ(d.m_strMessage.str(), "Memory Device Failure: Test aborted by user.\n");
}

// 8 bytes are 4 words, so only offsets 1 and 2 are tested, and 0x00104 in the text is the first
// address past the range. Each offset gets 0x5555 while the other must still read 0xAAAA, then
// gets 0xAAAA back for the next round.
TEST(Kmb2MemTest, VerboseReportOfAnAddressBusTest) {
  PlainMemory m;
  ASSERT_TRUE(m.AddressBusTest(0x100, 8));
  EXPECT_EQ(m.text_,
            "\tWriting 0xAAAA to all power of 2 addresses within the range of 0x00100 to 0x00104 and checking with a "
            "read.\n"
            "\tNow writing 0x5555 to address 0x00100 and checking for 0xAAAA at all other addresses.\n"
            "\tCorrectly read 0xAAAA from addresses 0x00101, 0x00102"
            "\n\tNow writing 0xAAAA to address 0x00100\n"
            "\tWrote 0x5555 to address 0x00101 and checked with a read.\n"
            "\tCorrectly read 0xAAAA from addresses 0x00102"
            "\n\tWrote 0xAAAA to address 0x00101.\n"
            "\tWrote 0x5555 to address 0x00102 and checked with a read.\n"
            "\tCorrectly read 0xAAAA from addresses 0x00101"
            "\n\tWrote 0xAAAA to address 0x00102.\n");
}

TEST_F(Kmb2MemTestOverLink, HealthyLinkPassesEveryTest) {
  // DataBusTest answers 0 for a pass, while the other two answer TRUE.
  EXPECT_EQ(tester_.DataBusTest(0), 0);
  EXPECT_EQ(tester_.DataBusTest(0x8000), 0);
  EXPECT_TRUE(tester_.AddressBusTest(0, 2 * 0x4000 - 2));
  EXPECT_TRUE(tester_.AddressBusTest(0x8000, 2 * 0x4000));
  EXPECT_TRUE(tester_.DeviceTest(0x2000, 0x4000));
  for (DWORD a = 0x2000; a < 0x4000; ++a) ASSERT_EQ(sim().Memory(a), 0) << a;
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(report(), "");
}

TEST_F(Kmb2MemTestOverLink, MemoryFaultsGiveTheirMessages) {
  enum Test { DATA, ADDRESS, DEVICE };
  struct Case {
    const char* name;
    std::function<void(Config&)> fault;
    Test test;
    std::string message;
  } cases[] = {
      {"data line 3 open", [](Config& c) { c.openDataLine = 3; }, DATA,
       "Data Bus Failure: Wrote 0x0008 and read 0x0000 at fixed address 0x0000.\n"},
      {"data line 2 stuck high", [](Config& c) { c.stuckHighDataLine = 2; }, DATA,
       "Data Bus Failure: Wrote 0x0001 and read 0x0005 at fixed address 0x0000.\n"},
      {"data lines 4 and 9 shorted", [](Config& c) { c.shortedDataLines[0] = 4, c.shortedDataLines[1] = 9; }, DATA,
       "Data Bus Failure: Wrote 0x0010 and read 0x0210 at fixed address 0x0000.\n"},
      {"address line stuck high", [](Config& c) { c.stuckHighAddressLine = 4; }, ADDRESS,
       "Address Bus Failure: Failure - Check for address bits stuck active high\n"},
      {"address line stuck low", [](Config& c) { c.stuckLowAddressLine = 4; }, ADDRESS,
       "Address Bus Failure: Failure - Check for address bits stuck active high\n"},
      {"writes landing twice", [](Config& c) { c.ghostWriteAddressLine = 5; }, ADDRESS,
       "Address Bus Failure: Failure - Check for address bits stuck low\n"},
      {"address lines shorted", [](Config& c) { c.shortedAddressLines[0] = 2, c.shortedAddressLines[1] = 6; }, ADDRESS,
       "Address Bus Failure: Failure - Check for address bits shorted \n"},
      {"memory absent", [](Config& c) { c.dspBoards = 0; }, ADDRESS,
       "Address Bus Failure: ERROR: Wrote data = 0xAAAA to address 0x00001 but read 0xFFFF after initializing "
       "memory. Data write failed at that address. Is memory present?\n"},
      {"bad cell", [](Config& c) { c.badCells = {0x0123}; }, DEVICE,
       "Memory Device Failure: Expected to read pattern 0x0124 but read 0x0000 from address 0x00123 while reading "
       "incrementing pattern for address bus test. \n Any lower power of 2 address offsets have had their "
       "increasing values complimented.\n"},
      {"dead link, address bus", [](Config& c) { c.deadAfterCommands = 2; }, ADDRESS,
       "Address Bus Failure: Could not complete a write or read operation!\n\n"},
      {"dead link, device", [](Config& c) { c.deadAfterCommands = 100; }, DEVICE,
       "Memory Device Failure: Could not complete a write or read operation!\n\n"},
      {"dead link, data bus", [](Config& c) { c.deadAfterCommands = 3; }, DATA,
       "Data Bus Failure: Could not complete a write or read operation!\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset removes the last case's fault first, because ReadyPort expects InitializePorts to
    // succeed; the new fault goes in only after that.
    sim().Reset();
    port_ = ReadyPort();
    // Waits during the set-up move the virtual clock, and the stamp checked below must read
    // 09:26:53.
    RestartClock();
    tester_.SetLinkPort(port_.get());
    c.fault(cfg());
    bool passed = c.test == DATA      ? tester_.DataBusTest(0) == 0
                  : c.test == ADDRESS ? tester_.AddressBusTest(0, 0x4000) != FALSE
                                      : tester_.DeviceTest(0, 0x4000) != FALSE;
    EXPECT_FALSE(passed);
    EXPECT_EQ(tester_.m_strMessage.str(), c.message);
    EXPECT_NE(report().find(" 09:26:53 - " + c.message), std::string::npos) << report();
    // A data bus failure is only logged; the other two tests also show one box.
    EXPECT_EQ(boxes_.size(), c.test == DATA ? 0u : 1u);
  }
}

// A dead link must fail even where the test only reads: the stale value of
// the last good read must not pass for the memory's answer.
TEST_F(Kmb2MemTestOverLink, LinkDyingDuringTheReadPassesFails) {
  // The counts cut the link at different depths of a test over 13 offsets, 1 to 0x1000.
  for (int commands : {20, 30, 40, 60}) {
    SCOPED_TRACE(commands);
    sim().Reset();
    port_ = ReadyPort();
    tester_.SetLinkPort(port_.get());
    cfg().deadAfterCommands = commands;
    EXPECT_FALSE(tester_.AddressBusTest(0, 0x4000));
  }
}

TEST_F(Kmb2MemTestOverLink, ProgressIsShownOncePerValueAndSeesAbort) {
  std::vector<UINT> shown;
  int pumps = 0;
  tester_.SetProgressHandler([&](UINT p) { shown.push_back(p); });
  // DeviceTest does not return until it ends, so the abort has to come from a callback: the 200th
  // pump sets it while the test is under way.
  onPump_ = [&] {
    if (++pumps == 200) tester_.SetAbort(TRUE);
  };
  EXPECT_FALSE(tester_.DeviceTest(0x2000, 0x4000));
  EXPECT_EQ(tester_.m_strMessage.str(), "Memory Device Failure: Test aborted by user.\n");
  ASSERT_FALSE(shown.empty());
  for (size_t i = 1; i < shown.size(); ++i) {
    if (shown[i] != 0) {  // 0 is shown every time
      ASSERT_NE(shown[i], shown[i - 1]);
    }
  }
  // The progress goes back to 0 on the abort path too, not just after a pass.
  EXPECT_EQ(shown.back(), 0u);
}

}  // namespace
