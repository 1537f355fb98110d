// Mox as a program through the client library against quil-devserver as a
// process of its own in step mode.
#include "MoxDevServer.h"
#include "MoxUiFixture.h"
#include "../../resources/run_rig.h"

#include <devserver/Hardware.h>

#include <cstring>
#include <string>
#include <vector>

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
  // `polls` polls of the server, each taken by the worker, then what it posted.
  void StepServer(MoxDlg& d, int polls) {
    for (int i = 0; i < polls; ++i) {
      const int before = d.Signals();
      ASSERT_TRUE(server.Step());
      ASSERT_TRUE(d.WaitSignals(before + 1));
    }
    off::Pump();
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
    StepServer(d, 300);  // 6 s: a trigger each second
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

// The server as scripts/run starts it is a rig Mox's defaults fit: Connect
// shows only the trigger list's note, no warning, and a run averages.
TEST_F(MoxUiLive, TheRigOfScriptsRunConnectsWithoutAWarning) {
  const std::vector<std::string> rig = ScriptsRunServerArgs(QUILEX_SOURCE_DIR);
  ASSERT_FALSE(rig.empty());
  server.Start(temp_dir() + "/commands.log", rig);
  quilex::dialogs::MessageBoxAnswerer boxes;
  ASSERT_TRUE(RunApp([&](MoxDlg& d) {
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 2);
    ASSERT_EQ(boxes.Count(), 1u) << boxes.Last().call.text;
    EXPECT_EQ(boxes.Last().call.text.rfind("A total of 16 continuous channels", 0), 0u) << boxes.Last().call.text;
    ClickItem(d, IDC_CONNECT);
    ASSERT_EQ(d.Engine().State(), 3);
    StepServer(d, 400);  // 4 s of 10 ms polls
    AvgSnapshot a;
    ASSERT_TRUE(d.Engine().CopyAverage(0, a));
    EXPECT_GT(a.count, 0);
  }));
  EXPECT_EQ(boxes.Count(), 1u) << boxes.Last().call.text;
}

}  // namespace
}  // namespace quilex::mox::testing
