// SendMessageTimeout's time-out (on the layer's clock: a virtual clock here)
// within a process and between processes.
#include <platform/clock.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

constexpr UINT kAdd = WM_USER + 1;      // answers wParam + lParam
constexpr UINT kSlowAdd = WM_USER + 2;  // the same, after the clock moved on by a second
constexpr UINT kHang = WM_USER + 3;     // (other process) says so on a pipe, then waits for a byte
constexpr UINT kQuit = WM_USER + 4;

std::atomic<int> g_calls{0};
int g_taken = -1, g_release = -1;  // the pipes of kHang, in the receiving process

LRESULT CALLBACK ReceiverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kAdd: ++g_calls; return (LRESULT)(wp + lp);
    case kSlowAdd:
      ++g_calls;
      quilex::AdvanceVirtualClock(1000);
      return (LRESULT)(wp + lp);
    case kHang: {
      char c = 1;
      if (write(g_taken, &c, 1) != 1 || read(g_release, &c, 1) != 1) return -1;
      return 7;
    }
    case kQuit: PostQuitMessage(0); return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

HWND MakeReceiver() {
  WNDCLASS wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.lpszClassName = "QxTimeoutReceiver";
  RegisterClass(&wc);
  return CreateWindowEx(0, "QxTimeoutReceiver", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void Pump() {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
}

// A window on its own thread.  `busy`: the thread first waits, without
// looking at its messages, until a message is sent to it, moves the clock on
// by a second, and pumps only once `release` is set.
struct ReceiverThread {
  explicit ReceiverThread(bool busy) {
    std::promise<HWND> made;
    auto f = made.get_future();
    thread = std::thread([this, busy, &made] {
      HWND h = MakeReceiver();
      made.set_value(h);
      if (busy) {
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
        quilex::AdvanceVirtualClock(1000);
        while (!release.load()) std::this_thread::yield();
      }
      Pump();
      DestroyWindow(h);
    });
    hwnd = f.get();
  }
  ~ReceiverThread() {
    release = true;
    PostMessage(hwnd, kQuit, 0, 0);
    thread.join();
  }
  std::thread thread;
  HWND hwnd = nullptr;
  std::atomic<bool> release{false};
};

class SendTimeoutTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    g_calls = 0;
  }
};

TEST_F(SendTimeoutTest, AnswersInTimeReturnTheirResults) {
  quilex::VirtualClockScope clock;
  HWND mine = MakeReceiver();
  ReceiverThread other(false);
  struct Case {
    const char* what;
    HWND to;
    UINT msg;
  };
  const Case cases[] = {
      {"own thread", mine, kAdd},
      {"other thread", other.hwnd, kAdd},
      // Taken before the time ran out: its parameters may point into the
      // sender's memory, so the handler is waited for and its result kept.
      {"handler outlasting the time-out", other.hwnd, kSlowAdd},
  };
  for (const Case& c : cases) {
    DWORD_PTR result = 0;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeout(c.to, c.msg, 40, 2, SMTO_NORMAL, 500, &result), 1) << c.what;
    EXPECT_EQ(result, 42u) << c.what;
    EXPECT_EQ(GetLastError(), 0u) << c.what;
  }
  EXPECT_EQ(g_calls.load(), 3);
  DestroyWindow(mine);
}

TEST_F(SendTimeoutTest, ABusyThreadTimesOutAndNeverSeesTheMessage) {
  quilex::VirtualClockScope clock;
  ReceiverThread busy(true);
  DWORD_PTR result = 99;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeout(busy.hwnd, kAdd, 40, 2, SMTO_NORMAL, 500, &result), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  EXPECT_EQ(result, 99u);  // untouched
  busy.release = true;
  // The thread pumps again: the withdrawn message does not arrive, the next one does.
  EXPECT_EQ(SendMessage(busy.hwnd, kAdd, 1, 2), 3);
  EXPECT_EQ(g_calls.load(), 1);
}

TEST_F(SendTimeoutTest, GoneWindowsFailAtOnce) {
  HWND h = MakeReceiver();
  DestroyWindow(h);
  DWORD_PTR result = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeout(h, kAdd, 1, 2, SMTO_NORMAL, 500, &result), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(SendTimeoutTest, AHungProcessTimesOutAndLaterAnswersAgain) {
  int ready[2], taken[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(taken), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = quilex::testing::StartChild([&] {
    g_taken = taken[1];
    g_release = release[0];
    HWND h = MakeReceiver();
    uint32_t v = HwndToValue(h);
    if (write(ready[1], &v, sizeof v) != sizeof v) return 10;
    Pump();
    return 0;
  });
  // Only the other process writes these: its end (or death) ends our reads.
  for (int fd : {ready[1], taken[1], release[0]}) close(fd);
  uint32_t v = 0;
  ASSERT_EQ(read(ready[0], &v, sizeof v), (ssize_t)sizeof v);
  HWND server = HwndFromValue(v);

  quilex::VirtualClockScope clock;
  // Once the other process holds the message, a second passes here.
  std::thread mover([&] {
    char c;
    if (read(taken[0], &c, 1) == 1) quilex::AdvanceVirtualClock(1000);
  });
  DWORD_PTR result = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeout(server, kHang, 0, 0, SMTO_NORMAL, 500, &result), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  mover.join();
  char c = 1;
  ASSERT_EQ(write(release[1], &c, 1), 1);
  // Its late answer went nowhere; the next message is answered as usual.
  EXPECT_EQ(SendMessageTimeout(server, kAdd, 40, 2, SMTO_NORMAL, 500, &result), 1);
  EXPECT_EQ(result, 42u);
  SendMessage(server, kQuit, 0, 0);
  EXPECT_TRUE(quilex::testing::WaitChild(child, 20000).ok());
  for (int fd : {ready[0], taken[0], release[1]}) close(fd);
}

}  // namespace
