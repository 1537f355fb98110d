// Jorn's model through the real client library against the development
// server as a separate process: the commands the server logged, replayed into
// a hardware model, give what Jorn's model shows; the server's active-channel
// notification moves the monitor.
#include "LiveFixture.h"
#include "OracleLink.h"

#include <jorn/QuilClientLink.h>

namespace {

using namespace quilex::jorn;
using quilex::jorn::testing::Agrees;
using quilex::jorn::testing::ScriptHost;
using quilex::jorn::testing::Sound;

JornModel* g_model = nullptr;
int g_notifications = 0;

LRESULT CALLBACK JornProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA && g_model) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds->dwData == 4 && cds->cbData >= 4 && *static_cast<const int32_t*>(cds->lpData) == 10) ++g_notifications;
    if (cds->dwData == 4) return g_model->OnActiveChannelNotification(cds->lpData, cds->cbData) ? 1 : 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

using JornLive = DevServerLive;

TEST_F(JornLive, CommandsReachTheServerAndTheNotificationMovesTheMonitor) {
  // 64 spike channels; board 1 with OUTs and BNCs, board 2 with OUTs.
  StartServer({"--spike-channels", "64", "--word", "1=64", "--word", "18=3", "--word", "19=2"});
  WNDCLASS wc{};
  wc.lpfnWndProc = JornProc;
  wc.lpszClassName = "JornLiveView";
  RegisterClass(&wc);
  HWND me = CreateWindowEx(0, "JornLiveView", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(me);
  QuilClientLink link;
  ScriptHost host;
  JornModel m(link, host);
  g_model = &m;
  m.settings = {1, 1, true, false};
  ASSERT_TRUE(link.Open(me));
  m.StartUp();
  EXPECT_TRUE(host.messages.empty()) << host.messages.front();
  EXPECT_EQ(m.boards.boardsPerBank[0], 2);

  m.SetReferenceSource(0, 0, 0);
  m.ApplyReferenceToChannel(0, 0, 4);
  m.SetReferenceSource(0, 8, 1);
  m.ReferenceChannel(0, 4, 1);
  m.ConnectOut(0, 1, 2, 0, 5);
  m.ConnectBnc(0, 0, 2, 0, 6);
  m.SelectCurrentChannel(0, 9);  // active channel 10: the server announces it
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // ends a hang
  MSG msg;
  while (g_notifications == 0 && std::chrono::steady_clock::now() < until) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(g_notifications, 1);
  EXPECT_EQ(m.current.spike, 10);
  EXPECT_EQ(m.boards.bncTable[0][0][0], 10);
  EXPECT_EQ(QZ_GetActiveChannel(), 10);
  EXPECT_TRUE(Sound(m));
  link.Close();
  g_model = nullptr;
  StopServer();

  quilex::devserver::Hardware hw;
  for (const LoggedBlock& b : Log()) hw.Apply(b.dwData, b.bytes.data(), b.bytes.size());
  EXPECT_TRUE(Agrees(m, hw.state()));
  EXPECT_EQ(hw.state().activeChannel, 10);
  DestroyWindow(me);
}

}  // namespace
