// Mox's engine through the client library against quil-devserver as its own
// process in step mode.
#include "MoxDevServer.h"
#include "MoxFixture.h"

#include <devserver/Hardware.h>

namespace quilex::mox::testing {
namespace {

class MoxLive : public quilex::testing::SessionTest {
 protected:
  void TearDown() override {
    engine.reset();
    QZ_CloseClient();
    server.Stop();
    SessionTest::TearDown();
  }

  void StartServer() {
    logPath = temp_dir() + "/commands.log";
    server.Start(logPath);
  }

  // One poll of the server; waits until the worker has taken its signal.
  void Step() {
    const int before = view.Signals();
    ASSERT_TRUE(server.Step());
    ASSERT_TRUE(view.WaitSignals(before + 1));
  }

  DevServerProcess server;
  QuilClientLink link;
  FakeView view;
  std::unique_ptr<MoxEngine> engine;
  std::string logPath;
};

TEST_F(MoxLive, ConnectsAveragesAndClosesTheClientAfterTheWorker) {
  StartServer();
  engine = std::make_unique<MoxEngine>(link, view);
  engine->InitSettings();
  ASSERT_TRUE(engine->OpenServerEvent());
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 2) << (view.Messages().empty() ? "" : view.Messages()[0]);
  EXPECT_EQ(engine->m_nEnabledCount, 2);
  engine->OnEventTriggered();
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 3);
  for (int i = 0; i < 400; ++i) Step();  // 8 s, a trigger each second
  engine->OnConnect();
  AvgSnapshot a;
  ASSERT_TRUE(engine->CopyAverage(0, a));
  EXPECT_GE(a.count, 5);
  engine->OnDestroy();
  // The client said goodbye (command 43) after everything else it sent.
  std::vector<devserver::LoggedBlock> blocks;
  std::string error;
  ASSERT_TRUE(devserver::ParseCommandLog(DevServerProcess::ReadFile(logPath), blocks, error)) << error;
  ASSERT_FALSE(blocks.empty());
  int32_t last = 0;
  std::memcpy(&last, blocks.back().bytes.data(), 4);
  EXPECT_EQ(last, 43);
}

}  // namespace
}  // namespace quilex::mox::testing
