// Mox as a program through the client library against quil-devserver as a
// process of its own in step mode.
#include "DevServerProcess.h"
#include "MoxUiFixture.h"

#include <devserver/Hardware.h>

#include <cstring>

extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\nrace:libglib-2.0.so\n";
}

namespace quilex::mox::testing {
namespace {

class MoxUiLive : public MoxUiTest {
 protected:
  void TearDown() override {
    QZ_CloseClient();
    server.Stop();
    MoxUiTest::TearDown();
  }
  DevServerProcess server;
};

TEST_F(MoxUiLive, TheProgramConnectsAveragesAndSaysGoodbyeToTheServerWhenItCloses) {
  const std::string log = temp_dir() + "/commands.log";
  server.Start(log);
  quilex::dialogs::MessageBoxAnswerer boxes;
  int count = 0;
  ASSERT_TRUE(RunApp([&](MoxDlg& d) {  // link is null: the program's own link
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 2) << (boxes.Count() ? boxes.Last().call.text : "");
    ClickItem(d, IDC_EVENTTRIG);
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 3);
    for (int i = 0; i < 300; ++i) {  // 6 s: a trigger each second
      const int before = d.Signals();
      ASSERT_TRUE(server.Step());
      ASSERT_TRUE(d.WaitSignals(before + 1));
    }
    off::Pump();
    AvgSnapshot a;
    ASSERT_TRUE(d.Engine().CopyAverage(0, a));
    count = a.count;
    // Closed while averaging runs.
  }));
  EXPECT_GE(count, 3);
  // The client's last command was its goodbye (43), after the worker ended.
  std::vector<devserver::LoggedBlock> blocks;
  std::string error;
  ASSERT_TRUE(devserver::ParseCommandLog(DevServerProcess::ReadFile(log), blocks, error)) << error;
  ASSERT_FALSE(blocks.empty());
  int32_t last = 0;
  std::memcpy(&last, blocks.back().bytes.data(), 4);
  EXPECT_EQ(last, 43);
}

}  // namespace
}  // namespace quilex::mox::testing
