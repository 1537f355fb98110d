// The exports over the in-process link: results without a client and without
// a parameter view, the command blocks, the readers and the parameter readers.
#include "Client.h"
#include "CommandTable.h"
#include "FakeLink.h"
#include "MappingImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace quilex::server;

namespace {

// Runs the exports against in-memory mappings and checks return values, sent blocks and delivered
// records. A test fills the parameter image, then Open builds a ring, publishes it as the data
// mapping and connects as window 77. Append then plays the server writing more records, and
// fake::sent collects what the client sends back. These fakes are global state, so they are reset
// before and after each test.
class ClientExports : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override { fake::Reset(); }

  // The reference points into fake::pars itself, so a value written through it after Open is what
  // the exports read next. Another call replaces the bytes with zeros.
  ServerParameters& Pars() {
    fake::pars.assign(sizeof(ServerParameters), 0);
    return *reinterpret_cast<ServerParameters*>(fake::pars.data());
  }
  void Open(int recordSize = 128, int capacity = 64, int version = 120) {
    ring = std::make_unique<image::DataRing>(recordSize, capacity, version);
    ring->Append(5);  // written before the client connects: never delivered
    // The mapping gets its own copy of the bytes. From here on the ring object's copy is stale,
    // and Append works on the mapping's bytes instead.
    fake::data = ring->bytes;
    ASSERT_EQ(QZ_InitClientEx2(3, HwndFromValue(77)), 1);
  }
  // Records appended after opening must reach the fake mapping the client reads.
  void Append(int n) {
    // Swapping exchanges the two buffers without moving their bytes, so the record is written at
    // the very address the client has mapped. Assigning a fresh copy could reallocate and leave
    // the client reading freed memory. The second swap hands the buffer back.
    ring->bytes.swap(fake::data);
    ring->Append(n);
    ring->bytes.swap(fake::data);
  }
  std::unique_ptr<image::DataRing> ring;
};

// Every output-parameter query, with a marker check that nothing was written.
void CallEveryOutQuery(std::vector<int>& buf, char* name) {
  int* p = buf.data();
  QZ_GetGlobalPars(p, p + 1, p + 2, p + 3);
  QZ_GetGlobalParsEx(p, p + 1, p + 2, p + 3, p + 4);
  QZ_GetChannelInfo(p, p + 1, p + 2);
  QZ_GetNIDAQChannelBlocks(p, p + 1, p + 2, p + 3);
  QZ_GetOUTInfo(p, p + 1);
  QZ_GetOUTInfoEx(p, p + 1, p + 2, p + 3);
  QZ_GetNumNIDAQCards(p);
  QZ_GetNIDAQCardSlow4(p);
  for (auto fn :
       {QZ_GetSIG, QZ_GetFilter, QZ_GetGain, QZ_GetMethod, QZ_GetThreshold, QZ_GetNumUnits, QZ_GetNPointsSort})
    fn(p);
  QZ_GetName(1, name);
  QZ_GetEventName(1, name);
  QZ_GetSlowChanName(0, name);
  QZ_GetSlowInfo(p, p + 1, p + 20);
  QZ_GetSlowInfo64(p, p + 1, p + 70);
  // The widest layout: 4 rates at 0..3, 256 values at 4..259 and 256 gains at 300..555. A caller's
  // buffer therefore needs at least 556 ints, and the tests pass 600.
  QZ_GetSlowInfo256(p, p + 4, p + 300);
}

}  // namespace

TEST_F(ClientExports, WithoutAClientEveryExportGivesItsNoClientResult) {
  for (const cmdtable::IntQuery& q : cmdtable::kIntQueries) EXPECT_EQ(q.fn(), q.noClient) << q.name;
  std::vector<int> buf(600, -777);
  char name[32];
  std::memset(name, 'x', sizeof name);
  CallEveryOutQuery(buf, name);
  // The marker has to survive in every element, including those between the output ranges, so a
  // stray write by one of the queries shows up too.
  for (int v : buf) ASSERT_EQ(v, -777);
  EXPECT_EQ(name[0], 'x');
  int n = 10;
  std::vector<LongWaveFormStructure> recs(10);
  // The count is both input and output: a request for 10 must come back as 0, or a caller would
  // read ten records that were never filled. The four null pointers must be tolerated here.
  QZ_GetLongWaveFormStructuresEx2(&n, recs.data(), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(QZ_SendCommand(0), 0);
  EXPECT_EQ(QZ_SendCommandBuffer(buf.data()), 0);
  QZ_SetGain(1, 2);
  QZ_CloseClient();
  EXPECT_TRUE(fake::sent.empty());
}

TEST_F(ClientExports, WithoutAParameterViewQueriesGiveTheirDefaultsAndWriteNothing) {
  fake::data = image::DataRing(128, 16).bytes;  // data mapping only
  // The result is 0 because the parameter mapping is missing, yet the client object stays, so the
  // queries below take the path with a client but no view and answer noView instead of noClient.
  EXPECT_EQ(QZ_InitClient(0, 0), 0);
  ASSERT_NE(g_pClient, nullptr) << "a failed connection keeps the client";
  for (const cmdtable::IntQuery& q : cmdtable::kIntQueries) EXPECT_EQ(q.fn(), q.noView) << q.name;
  std::vector<int> buf(600, -777);
  char name[32];
  std::memset(name, 'x', sizeof name);
  CallEveryOutQuery(buf, name);
  for (int v : buf) ASSERT_EQ(v, -777);
  EXPECT_EQ(name[0], 'x');
  EXPECT_EQ(fake::debugLines, 2) << "at most two debugger lines per client";
}

TEST_F(ClientExports, EachCommandSendsExactlyItsBlock) {
  Pars();
  Open();
  // 77 is the window value that Open connects with. The expected blocks are built from it, so the
  // two numbers have to stay equal.
  for (const cmdtable::Case& c : cmdtable::AllCommands(77)) {
    // Connecting and the previous case have sent blocks of their own. Clearing makes the count of
    // one prove that this call sent a single block.
    fake::sent.clear();
    c.call();
    ASSERT_EQ(fake::sent.size(), 1u) << c.name;
    EXPECT_EQ(fake::sent[0].dwData, 1u) << c.name;
    EXPECT_EQ(fake::sent[0].bytes, c.expected) << c.name;
  }
}

// The block as the server reads it: code and words, a text from its byte,
// and the long form whole.
TEST_F(ClientExports, SentBlocksReadAsServerCommandBlocks) {
  Pars();
  Open();
  auto received = [](size_t i) {
    // The zeroed block makes words beyond a short send read as 0. The size check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value, so the copy is bounded
    // by std::min as well.
    ServerCommandBlock b{};
    const std::vector<uint8_t>& bytes = fake::sent.at(i).bytes;
    EXPECT_LE(bytes.size(), sizeof b);
    std::memcpy(&b, bytes.data(), std::min(bytes.size(), sizeof b));
    return b;
  };
  fake::sent.clear();
  QZ_SetName(5, "Left shank");
  ServerCommandBlock b = received(0);
  EXPECT_EQ(b.Code(), kCmdName);
  EXPECT_EQ(b.word[1], 5);
  // The text begins at byte 8, after two four-byte words: the command code and the channel number.
  EXPECT_STREQ(b.Bytes() + 8, "Left shank");
  EXPECT_EQ(g_pClient->Block().Code(), kCmdName);  // the client's own block
  int values[256];
  for (int i = 0; i < 256; ++i) values[i] = 1000 + i;
  QZ_SetSlowChannels256(values);
  // 256 values and the code take 257 words, while the short form has only 260 bytes, or 65 words.
  // The command therefore has to go out whole, and word 256 below proves that the last value, 1000
  // + 255, arrived.
  EXPECT_EQ(fake::sent.at(1).bytes.size(), sizeof(ServerCommandBlock));
  b = received(1);
  EXPECT_EQ(b.Code(), kCmdSlowChannels256);
  EXPECT_EQ(b.word[1], 1000);
  EXPECT_EQ(b.word[256], 1255);
  // A caller's own block goes as it stands, in its short form.
  ServerCommandBlock mine{};
  mine.word[0] = kCmdUnit;
  mine.word[1] = 7;
  mine.word[2] = 2;
  EXPECT_EQ(QZ_SendCommandBuffer(mine.word), 1);
  EXPECT_EQ(fake::sent.at(2).bytes, cmdtable::Block({10, 7, 2}));
}

TEST_F(ClientExports, RawCommandModesAndReopening) {
  Pars();
  Open();
  // Leaves code 10 with words 3 and 4 in the client's block, which mode 7 must send again
  // unchanged.
  QZ_SetUnit(3, 4);
  fake::sent.clear();
  EXPECT_EQ(QZ_SendCommand(7), 1);
  EXPECT_EQ(fake::sent.at(0).bytes, cmdtable::Block({10, 3, 4})) << "mode 7 re-sends the last block";
  fake::sent.clear();
  QZ_SendCommand(0);
  EXPECT_EQ(fake::sent.at(0).bytes.size(), 260u);
  EXPECT_EQ(fake::sent[0].bytes[0], 0);

  fake::sent.clear();
  // Connecting again while a client exists sends two blocks in a fixed order: first the close for
  // the old window 77, then the registration of window 78 with type 9.
  ASSERT_EQ(QZ_InitClientEx3(9, 0, HwndFromValue(78)), 1);
  ASSERT_EQ(fake::sent.size(), 2u);
  EXPECT_EQ(fake::sent[0].bytes, cmdtable::Block({43, 0, 77})) << "old registration closed first";
  EXPECT_EQ(fake::sent[1].bytes, cmdtable::Block({1, 9, 78, 0}));

  // With the server window gone, three sends fail but only two error lines appear, as the client
  // stops reporting after the second.
  fake::serverAlive = false;
  EXPECT_EQ(QZ_SendCommand(1), 1) << "a failed send still gives 1";
  QZ_SetGain(1, 1);
  QZ_SetGain(1, 1);
  EXPECT_EQ(fake::debugLines, 2);
}

TEST_F(ClientExports, SetThresholdSurvivesNonFiniteAndHugePercentages) {
  Pars();
  Open();
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so the export
  // has to settle these before the cast: NaN gives 0 and values too large in either direction stop
  // at the int32 limits. The last row is an ordinary value, 100 percent giving 2048.
  const std::pair<double, int32_t> cases[] = {
      {NAN, 0}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}, {1e12, INT32_MAX}, {100.0, 2048}};
  for (auto [percent, word] : cases) {
    fake::sent.clear();
    QZ_SetThreshold(1, percent);
    EXPECT_EQ(fake::sent.at(0).bytes, cmdtable::Block({2, 1, word})) << percent;
  }
}

TEST_F(ClientExports, ReadersDeliverOnlyRecordsWrittenSinceConnectingAndReportSkips) {
  Pars();
  Open(256, 32);
  std::vector<LongWaveFormStructure> recs(40);
  int n = 40, extra = -1, skipped = -1, w14 = -1, w15 = -1;
  QZ_GetLongWaveFormStructuresEx2(&n, recs.data(), &extra, &skipped, &w14, &w15);
  EXPECT_EQ(n, 0);

  // Records 5..14 are now unseen. A request for 4 takes the newest, 11..14, and reports 5..10 as 6
  // skipped. Skipped records are gone for good, which the second read shows by returning 0.
  Append(10);
  n = 4;
  QZ_GetLongWaveFormStructures(&n, recs.data(), &extra, &skipped);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(skipped, 6);
  EXPECT_EQ(recs[0].Head.TimeStamp, 110u);  // records 11..14
  n = 4;
  QZ_GetLongWaveFormStructures(&n, recs.data(), &extra, &skipped);
  EXPECT_EQ(n, 0);

  Append(100);  // the ring (32 slots) wrapped several times
  n = 40;
  QZ_GetWaveFormStructuresEx(&n, reinterpret_cast<WaveFormStructure*>(recs.data()), &extra, &skipped);
  // Of the 100 new records a ring of 32 slots yields at most 31, because the slot the server fills
  // next may be changing during the copy. The other 69 are reported as skipped.
  EXPECT_EQ(n, 31);
  EXPECT_EQ(skipped, 69);

  Append(3);
  std::vector<TimeStampStructure> ts(3);
  ServerParameters& p = *reinterpret_cast<ServerParameters*>(fake::pars.data());
  // Written after the client connected, so the reader must take both words from the live mapping
  // at the time of the call.
  p.global[14] = 1414;
  p.global[15] = 1515;
  n = 3;
  QZ_GetTimeStampStructuresEx(&n, ts.data(), &w14, &w15);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ts[2].TimeStamp, 1170u);
  EXPECT_EQ(w14, 1414);
  EXPECT_EQ(w15, 1515);

  int32_t& count = reinterpret_cast<DataMappingHeader*>(fake::data.data())->recordsWritten;
  const int32_t counted = count;
  // A negative count is refused with one error line and no records. The reader's position must not
  // move, or the records after the count is restored would be lost or delivered twice.
  count = -5;
  n = 3;
  QZ_GetTimeStampStructures(&n, ts.data());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(fake::debugLines, 1);
  count = counted;
  // The server restarts its count after writing 3 records this reader has not
  // taken (stamps 1180..1200) and writes 2 more (its clock restarted too):
  // the records from before the restart come first, then the new ones.
  Append(3);
  // Only the counter goes back to 0. The old records 118..120 stay in slots 22..24, and the two
  // new ones go to slots 0 and 1, so nothing unread is overwritten and all five can be delivered.
  reinterpret_cast<DataMappingHeader*>(fake::data.data())->recordsWritten = 0;
  Append(2);
  std::vector<WaveFormStructure> wf(8);
  n = 8;
  QZ_GetWaveFormStructuresEx(&n, wf.data(), &extra, &skipped);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(skipped, 0);
  const uint32_t stamps[] = {1180, 1190, 1200, 0, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(wf[size_t(i)].Head.TimeStamp, stamps[i]) << i;
  // The reader now follows the new count: its next record is number 2, with stamp 20.
  Append(1);
  n = 3;
  QZ_GetTimeStampStructures(&n, ts.data());
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ts[0].TimeStamp, 20u);
}

// The server restarts its count after 6 records this reader has not taken
// (15..20, in slots 15 and 0..4) and writes 2 more, reaching slots 0..2:
// records 16..18 are gone, and 15, older than them, is not delivered either;
// all four are counted as skipped, 19 and 20 come first, then the new ones.
TEST_F(ClientExports, RecordsLostToARestartOfTheCountAreCounted) {
  Pars();
  Open(128, 16);
  Append(10);
  std::vector<WaveFormStructure> wf(16);
  int n = 16, extra = 0, skipped = -1;
  QZ_GetWaveFormStructuresEx(&n, wf.data(), &extra, &skipped);
  // Taking records 5..14 first gives the reader a last stamp, 140. Unread records from before the
  // restart are recognised by stamps later than that one.
  ASSERT_EQ(n, 10);
  Append(6);
  reinterpret_cast<DataMappingHeader*>(fake::data.data())->recordsWritten = 0;
  Append(2);
  n = 16;
  QZ_GetWaveFormStructuresEx(&n, wf.data(), &extra, &skipped);
  ASSERT_EQ(n, 4);
  // Delivered and skipped together must account for the 6 old and 2 new records: 4 + 4 = 8.
  EXPECT_EQ(skipped, 4);
  const uint32_t stamps[] = {190, 200, 0, 10};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wf[size_t(i)].Head.TimeStamp, stamps[i]) << i;
}

// A call without a buffer delivers nothing and takes nothing: the records
// reach the next call that has one, in every element form.
TEST_F(ClientExports, ReadersWithoutABufferLeaveTheRecordsForTheNextCall) {
  Pars();
  Open(256, 32);
  using Read = void (*)(int* n, bool withBuffer);
  // Static storage lets the lambdas use these buffers without capturing them. A lambda with
  // captures would not convert to the plain function pointer Read.
  static std::vector<LongWaveFormStructure> buffer(8);
  static std::vector<int16_t> type(8), channel(8), unit(8);
  static std::vector<int> stamp(8);
  const std::pair<const char*, Read> readers[] = {
      {"waveforms",
       [](int* n, bool b) {
         QZ_GetWaveFormStructures(n, b ? reinterpret_cast<WaveFormStructure*>(buffer.data()) : nullptr);
       }},
      {"long waveforms",
       [](int* n, bool b) {
         int extra = 0, skipped = -1;
         QZ_GetLongWaveFormStructures(n, b ? buffer.data() : nullptr, &extra, &skipped);
         if (!b) {
           // Records left for the next call are not lost, so they must not be reported as skipped
           // either.
           EXPECT_EQ(skipped, 0);
         }
       }},
      {"time stamps",
       [](int* n, bool b) {
         QZ_GetTimeStampStructures(n, b ? reinterpret_cast<TimeStampStructure*>(buffer.data()) : nullptr);
       }},
      {"arrays",
       [](int* n, bool b) {
         // Only the unit array is withheld: one missing array is enough to make the whole call
         // take nothing.
         QZ_GetTimeStampArrays(n, type.data(), channel.data(), b ? unit.data() : nullptr, stamp.data());
       }},
  };
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    Append(3);
    int n = 8;
    read(&n, false);
    EXPECT_EQ(n, 0);
    // The failed read has set n to 0, so the request size has to be given again before each call.
    n = 8;
    read(&n, true);
    EXPECT_EQ(n, 3);
    n = 8;
    read(&n, true);
    EXPECT_EQ(n, 0);
  }
}

TEST_F(ClientExports, InitDataTransferSkipsEverythingWrittenSoFar) {
  Pars();
  Open();
  Append(7);
  // Records 5..11 are pending at this point. The call moves the reader past them without
  // delivering or keeping any.
  QZ_InitDataTransfer();
  int n = 10;
  TimeStampStructure ts[10];
  QZ_GetTimeStampStructures(&n, ts);
  EXPECT_EQ(n, 0);
}

TEST_F(ClientExports, ParameterReadersMapTheirWords) {
  ServerParameters& p = Pars();
  // Each word holds 1000 plus its index, so a returned value names the word it came from: 1005 is
  // word 5. A reader using the wrong word fails with the index it used.
  for (int i = 0; i < kGlobalWords; ++i) p.global[i] = 1000 + i;
  p.global[kWordNIDAQEnabled] = 0;
  Open();
  EXPECT_EQ(QZ_GetTimeStampTick(), 1005);
  EXPECT_EQ(QZ_GetActiveChannel(), 1017);
  EXPECT_EQ(QZ_GetNIDAQNumChannels(), 0) << "gated by the NI-DAQ word";
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  QZ_GetGlobalParsEx(&a, &b, &c, &d, &e);
  EXPECT_EQ(std::vector<int>({a, b, c, d, e}), std::vector<int>({1000, 1006, 1007, 1008, 1016}));
  QZ_GetNIDAQChannelBlocks(&a, &b, &c, &d);
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1032, 1000, 1031, 1003}));
  QZ_GetChannelInfo(&a, &b, &c);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1001, 1000, 1002}));
  int slow[4] = {-1, -1, -1, -1};
  QZ_GetNIDAQCardSlow4(slow);
  EXPECT_EQ(slow[0], -1) << "left unchanged while NI-DAQ is disabled";
  // The mapping is changed while the client is connected. The gate is checked on each call, so the
  // same query now fills the array, its last entry from word 27.
  p.global[kWordNIDAQEnabled] = 1;
  QZ_GetNIDAQCardSlow4(slow);
  EXPECT_EQ(slow[3], 1027);
  EXPECT_EQ(QZ_IsNIDAQmx(), 1036);
  EXPECT_EQ(QZ_IsLongWaveMode(), 0);

  // Index 127 is the last spike channel, so this also proves that the query fills the array to its
  // end.
  p.spike[127].numUnits = 4;
  p.spike[0].pointsForSorting = 24;
  int values[128];
  QZ_GetNumUnits(values);
  EXPECT_EQ(values[127], 4);
  QZ_GetNPointsSort(values);
  EXPECT_EQ(values[0], 24);
}

TEST_F(ClientExports, NamesAreTerminatedAndIndicesChecked) {
  ServerParameters& p = Pars();
  std::memset(p.spike[0].name, 'A', sizeof p.spike[0].name);  // 72 characters, no terminator
  std::strcpy(p.event[0].name, "Trigger");
  std::strcpy(p.slow[0].name, "LFP0");
  std::strcpy(p.slow[255].name, "LFP255");
  Open();
  char name[33];
  // The guard byte at index 32 lies just past the 32 bytes an export may write: 31 characters and
  // the terminator.
  std::memset(name, 'z', sizeof name);
  QZ_GetName(1, name);
  EXPECT_EQ(std::string(name), std::string(31, 'A'));
  EXPECT_EQ(name[32], 'z') << "nothing written past 32 bytes";
  QZ_GetEventName(1, name);
  EXPECT_STREQ(name, "Trigger");
  QZ_GetSlowChanName(0, name);
  EXPECT_STREQ(name, "LFP0");
  QZ_GetSlowChanName(255, name);
  EXPECT_STREQ(name, "LFP255");
  // Spike and event names are numbered from 1, up to 128 and 512, while slow channels run from 0
  // to 255. An index outside its range must give an empty string, so a caller never shows the
  // previous name.
  for (int bad : {0, 129, -1, 100000}) {
    std::memset(name, 'z', 32);
    QZ_GetName(bad, name);
    EXPECT_STREQ(name, "") << bad;
  }
  for (int bad : {0, 513}) {
    QZ_GetEventName(bad, name);
    EXPECT_STREQ(name, "") << bad;
  }
  QZ_GetSlowChanName(256, name);
  EXPECT_STREQ(name, "");
}

TEST_F(ClientExports, SlowInfoCountFollowsTheServerVersion) {
  ServerParameters& p = Pars();
  for (int s = 0; s < kSlowChannels; ++s) {
    p.slow[s].enabled = 1;
    p.slow[s].gain = 10;
    // Odd channels multiply the gains, 10 * 3 = 30. A preamplifier gain of 0 on even channels
    // counts as 1, so the total stays 10 and does not become 0.
    p.slow[s].preampGain = s % 2 ? 3 : 0;
  }
  p.global[kWordTimeStampTick] = 0;
  p.global[kWordSlowFrequency] = 1000;
  p.global[kWordCardSlow0] = 1;
  struct {
    int version, count256, count64;
  } cases[] = {{120, 256, 64}, {115, 64, 64}, {110, 64, 64}, {109, 32, 32}};
  // A separate copy, so that each version can be given the same parameters again after the reset.
  const std::vector<uint8_t> image = fake::pars;
  for (auto c : cases) {
    fake::Reset();
    fake::pars = image;
    Open(128, 64, c.version);
    int rates[4], values[256], gains[256];
    QZ_GetSlowInfo256(rates, values, gains);
    for (int s = 0; s < 256; ++s) {
      const bool read = s < c.count256;
      ASSERT_EQ(values[s], read ? 1 : 0) << c.version << " slow " << s;
      // The arrays start uninitialised, so the export must fill all 256 entries itself: value 0
      // and gain 1 for channels the server version does not have.
      ASSERT_EQ(gains[s], read ? (s % 2 ? 30 : 10) : 1) << c.version << " slow " << s;
    }
    EXPECT_EQ(rates[0], 1000);
    EXPECT_EQ(rates[1], 0) << "a tick of 0 gives rate 0, not a division by zero";
    int freq = 0;
    QZ_GetSlowInfo64(&freq, values, gains);
    // Checks both sides of the limit: the last channel read is enabled, and for version 109 the
    // entry after it, index 32, is 0.
    EXPECT_EQ(values[c.count64 - 1], 1);
    if (c.count64 < 64) {
      EXPECT_EQ(values[c.count64], 0);
    }
    EXPECT_EQ(freq, 1000);
  }
}
