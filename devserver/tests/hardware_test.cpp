// The hardware model that the server's commands set, and its command log.
#include <devserver/Hardware.h>
#include <devserver/Simulation.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace quilex::devserver;
using namespace quilex::server;

namespace {

// The words go to the start of the block in native byte order and the rest stays zero, so
// Block({46, 501, 33}) puts 33 at byte 8. The words must fit in `size`; nothing here checks it.
std::vector<uint8_t> Block(std::vector<int32_t> words, size_t size = 260) {
  std::vector<uint8_t> b(size, 0);
  std::memcpy(b.data(), words.data(), words.size() * 4);
  return b;
}
// Command word 35 takes bytes 0 to 3 and the text starts at byte 4. With the default 260 bytes a
// text of up to 255 characters still has a zero after it.
std::vector<uint8_t> Serial(const std::string& text) {
  auto b = Block({35});
  std::memcpy(b.data() + 4, text.data(), text.size());
  return b;
}

// `hw` keeps the raw pointer to `pars`, so `pars` has to stay declared first: members are built in
// order and destroyed in reverse.
struct DevServerHardware : ::testing::Test {
  std::unique_ptr<ServerParameters> pars = std::make_unique<ServerParameters>();
  Hardware hw{pars.get()};
  CommandEffects Send(const std::vector<uint8_t>& b, uintptr_t dwData = 1) {
    return hw.Apply(dwData, b.data(), b.size());
  }
};

}  // namespace

TEST_F(DevServerHardware, ClientsRegisterAndTheActiveChannelIsAnnounced) {
  EXPECT_TRUE(Send(Block({1, 0, 501, 0})).registered);
  Send(Block({1, 2, 502, 0}));
  EXPECT_EQ(hw.state().clients.size(), 2u);
  Send(Block({17, 501}));
  EXPECT_TRUE(hw.state().pumping);
  const CommandEffects fx = Send(Block({46, 501, 33}));
  EXPECT_TRUE(fx.notifyActiveChannel);
  EXPECT_EQ(pars->global[kWordActiveChannel], 33);
  EXPECT_EQ(hw.ActiveChannelNotification()[0], 33);
  // Channel 129 is refused without an announcement, and channel 33 stays the active one.
  EXPECT_FALSE(Send(Block({46, 501, 129})).notifyActiveChannel);
  EXPECT_EQ(hw.state().activeChannel, 33);
  // The client to remove is named in the third word here, so 501 goes and 502 stays.
  EXPECT_TRUE(Send(Block({43, 0, 501})).unregistered);
  EXPECT_EQ(hw.state().clients.count(501), 0u);
  EXPECT_EQ(hw.state().clients.count(502), 1u);
}

TEST_F(DevServerHardware, SerialTextsSetTheReferencingOfEachBox) {
  Send(Serial("#0240/2,5,3"));  // box 2: channel 5 is the source of REF3
  Send(Serial("#0240/5,9"));
  Send(Serial("#0240/4,9,3"));  // channel 9 referenced to REF3
  Send(Serial("#0140/5,1"));
  Send(Serial("#0140/4,1,8"));  // box 1 channel 1: no reference
  const WqaBox& b2 = hw.state().boxes[1];
  EXPECT_EQ(b2.source[3], 5);
  EXPECT_EQ(b2.referencedTo[9], 3);
  EXPECT_EQ(hw.state().boxes[0].referencedTo[1], kNoReference);
  EXPECT_TRUE(hw.state().breaches.empty());
  // "/3,5" takes channel 5 away as a source: source[3] falls from 5 back to 0.
  Send(Serial("#0240/3,5"));
  EXPECT_EQ(hw.state().boxes[1].source[3], 0);
  Send(Serial("#0240/4,10,2"));
  EXPECT_EQ(hw.state().breaches.size(), 1u) << "\"/4\" without \"/5\" is a protocol breach";
  // The reset returns the box to its default state but keeps the breach count, which the total of
  // three below depends on.
  Send(Serial("#40/0"));
  EXPECT_EQ(hw.state().boxes[1], WqaBox{});
  // Box 9 and a text that is no command add one breach each to the one from "/4,10,2". Refused
  // texts are kept as well, hence ten serial texts in all.
  Send(Serial("#0940/2,1,1"));
  Send(Serial("hello"));
  EXPECT_EQ(hw.state().breaches.size(), 3u);
  EXPECT_EQ(hw.state().serialTexts.size(), 10u);
}

TEST_F(DevServerHardware, RoutingAndChannelSettingsFollowTheCommands) {
  // The routing key is made of the second and fourth words and the value is the third: {57, 1, 33,
  // 17} stores 33 under {1, 17}.
  Send(Block({57, 1, 33, 17}));
  Send(Block({57, 3, 70, 2}));
  EXPECT_EQ(hw.state().routing.at({1, 17}), 33);
  EXPECT_EQ(hw.state().routing.at({3, 2}), 70);
  Send(Block({47, 1, 17}));
  EXPECT_EQ(hw.state().routing.count({1, 17}), 0u);
  Send(Block({57, 3, 5, 2}));
  EXPECT_EQ(hw.state().breaches.size(), 1u) << "channel 5 is not in bank 1";
  Send(Block({57, 9, 501}));
  EXPECT_EQ(hw.state().meaMonitorChannel, 9);

  // The name begins after two words, at byte 8, and the zero fill of the block ends it. Channels
  // count from 1 in commands and from 0 in the arrays, so channel 4 lands in spike[3].
  auto name = Block({21, 4});
  std::memcpy(name.data() + 8, "Tetrode 4a", 10);
  Send(name);
  Send(Block({19, 4, 7000, 501}));
  Send(Block({2, 4, -512}));
  Send(Block({2, 200, -512}));  // channel out of range: no effect
  EXPECT_STREQ(pars->spike[3].name, "Tetrode 4a");
  EXPECT_EQ(pars->spike[3].gain, 7000);
  EXPECT_EQ(pars->spike[3].threshold, -512);
}

TEST_F(DevServerHardware, EveryBlockIsLoggedAndTheLogReadsBack) {
  Send(Block({1, 0, 5, 0}));
  Send(Block({53, 1, 2}, 1028));
  Send(Block({99}, 12), 7);  // odd block: logged, ignored
  ASSERT_EQ(hw.log().size(), 3u);
  EXPECT_EQ(hw.log()[1].bytes.size(), 1028u);
  EXPECT_EQ(hw.log()[2].dwData, 7u);
  std::string text;
  for (const auto& b : hw.log()) text += FormatLogLine(b) + "\n";
  std::vector<LoggedBlock> back;
  std::string error;
  ASSERT_TRUE(ParseCommandLog(text, back, error)) << error;
  EXPECT_EQ(back, hw.log());
  // In order: a digit that is not hexadecimal, a size of 3 with only two bytes of data, a first
  // field that is no number, and a size far out of range.
  for (const char* bad : {"1 2 0g00\n", "1 3 0000\n", "x 1 00\n", "1 99999999999 00\n"}) {
    std::vector<LoggedBlock> b;
    EXPECT_FALSE(ParseCommandLog(bad, b, error)) << bad;
  }
}

TEST(DevServerParameters, PublishWhatTheClientsCheck) {
  Scenario sc;
  sc.recordSize = 256;
  Simulation sim(sc);
  auto p = std::make_unique<ServerParameters>();
  sim.FillParameters(*p);
  EXPECT_EQ(p->global[kWordSpikeChannels], 16);
  EXPECT_EQ(p->global[kWordHardwareSpikeChannels], 16);
  EXPECT_EQ(p->global[kWordTimeStampTick], 25);
  EXPECT_NE(p->global[kWordKlassorRunning], 0);
  EXPECT_NE(p->global[kWordNIDAQEnabled], 0);
  EXPECT_NE(p->global[kWordCardSlow0], 0);
  EXPECT_EQ(p->global[kWordNIDAQCards], 1);
  EXPECT_EQ(p->global[kWordNIDAQChannels], 16);
  EXPECT_LE(p->global[kWordSlowFrequency], 1000);
  // Unit counts stop at the 16 default spike channels, so index 16 is the first one without units.
  EXPECT_EQ(p->spike[0].numUnits, 2);
  EXPECT_EQ(p->spike[16].numUnits, 0);
  EXPECT_STREQ(p->event[0].name, "Trigger");
  EXPECT_EQ(p->slow[15].enabled, 1);
  EXPECT_EQ(p->slow[16].enabled, 0);
}
