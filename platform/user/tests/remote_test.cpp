// Messages between two processes of a session: a window handle read from the
// registry names the same window in another process; WM_COPYDATA blocks
// travel by value; a receiver that ends never leaves a sender hanging.
#include <platform/clock.h>
#include <platform/registry.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kQuit = WM_USER + 1;
constexpr UINT kAdd = WM_USER + 2;
constexpr UINT kDie = WM_USER + 3;
constexpr UINT kEcho = WM_USER + 4;  // posted: the server posts kReply back to the window in wParam
constexpr UINT kReply = WM_USER + 5;
constexpr ULONG_PTR kCommand = 1;
constexpr ULONG_PTR kNotice = 4;
const char kKey[] = "Software\\Quilex\\Server\\General";

BYTE Pattern(size_t i, DWORD n) { return (BYTE)(i * 7 + n); }

std::vector<BYTE> Block(DWORD n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = Pattern(i, n);
  return v;
}

// Process A's window: checks every byte of a command block and answers with
// its size; with a client window in wParam it first notifies that window
// (the client is blocked in its own SendMessage meanwhile).
LRESULT CALLBACK ServerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA: {
      auto* cds = (COPYDATASTRUCT*)lp;
      if (cds->dwData != kCommand) return -2;
      const BYTE* p = (const BYTE*)cds->lpData;
      for (DWORD i = 0; i < cds->cbData; ++i)
        if (p[i] != Pattern(i, cds->cbData)) return -1;
      if (wp) {
        int32_t words[8] = {42, 0, 0, 0, 0, 0, 0, 0};
        COPYDATASTRUCT note{kNotice, sizeof words, words};
        if (SendMessage((HWND)wp, WM_COPYDATA, (WPARAM)h, (LPARAM)&note) != 1) return -3;
      }
      return (LRESULT)cds->cbData;
    }
    case kAdd: return (LRESULT)(wp + lp);
    case kQuit: PostQuitMessage(0); return 0;
    case kDie: _exit(3);
    case kEcho: PostMessage((HWND)wp, kReply, 0, lp + 1); return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

int g_notices = 0;
int32_t g_lastChannel = 0;
LPARAM g_reply = 0;
LRESULT CALLBACK ClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kReply) g_reply = lp;
  if (msg == WM_COPYDATA) {
    auto* cds = (COPYDATASTRUCT*)lp;
    if (cds->dwData == kNotice && cds->cbData == 32) {
      ++g_notices;
      g_lastChannel = ((const int32_t*)cds->lpData)[0];
      return 1;
    }
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Process A: makes its window, publishes the handle as decimal text, says so
// on `ready`, then runs its message loop until told to quit.
int RunServer(int ready) {
  HWND h = MakeWindow("QuilexTestServer", ServerProc);
  if (!h) return 10;
  HKEY key;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) return 11;
  std::string text = std::to_string(HwndToValue(h));
  RegSetValueEx(key, "Handle", 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
  RegCloseKey(key);
  char c = 1;
  if (write(ready, &c, 1) != 1) return 12;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  return 0;
}

HWND ReadHandle() {
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != 0) return nullptr;
  char buf[32] = {};
  DWORD size = sizeof buf - 1, type = 0;
  LSTATUS st = RegQueryValueEx(key, "Handle", nullptr, &type, (LPBYTE)buf, &size);
  RegCloseKey(key);
  if (st != 0) return nullptr;
  return HwndFromValue((uint32_t)strtoul(buf, nullptr, 10));
}

class RemoteTest : public quilex::testing::SessionTest {
 protected:
  // Starts process A and waits until its handle is in the registry.
  pid_t StartServer() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = quilex::testing::StartChild([fds] {
      close(fds[0]);
      return RunServer(fds[1]);
    });
    close(fds[1]);
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1) << "process A did not start";
    close(fds[0]);
    return pid;
  }
};

TEST_F(RemoteTest, CopyDataCrossesProcessesAndEndsWithTheReceiver) {
  pid_t a = StartServer();
  HWND server = ReadHandle();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(IsWindow(server));
  EXPECT_NE(HwndToValue(server), 0u);

  for (DWORD size : {260u, 1028u}) {
    std::vector<BYTE> block = Block(size);
    COPYDATASTRUCT cds{kCommand, size, block.data()};
    EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, (LPARAM)&cds), (LRESULT)size) << size;
  }
  COPYDATASTRUCT empty{kCommand, 0, nullptr};
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, (LPARAM)&empty), 0);
  EXPECT_EQ(SendMessage(server, kAdd, 40, 2), 42);
  EXPECT_TRUE(PostMessage(server, kAdd, 1, 1));

  SendMessage(server, kQuit, 0, 0);
  auto st = quilex::testing::WaitChild(a, 20000);
  EXPECT_TRUE(st.ok()) << ::testing::PrintToString(st);

  EXPECT_FALSE(IsWindow(server));
  std::vector<BYTE> block = Block(260);
  COPYDATASTRUCT cds{kCommand, 260, block.data()};
  SetLastError(0);
  // The send fails at once, not after a time-out: on the virtual clock, which
  // stands still, a send that waited for one would never return (and the
  // test's own time-out would report it).
  quilex::VirtualClockScope clock;
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, (LPARAM)&cds), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(RemoteTest, SenderRunsMessagesSentBackWhileItWaits) {
  pid_t a = StartServer();
  HWND server = ReadHandle();
  HWND client = MakeWindow("QuilexTestClient", ClientProc);
  ASSERT_NE(client, nullptr);
  std::vector<BYTE> block = Block(1028);
  COPYDATASTRUCT cds{kCommand, 1028, block.data()};
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, (WPARAM)client, (LPARAM)&cds), 1028);
  EXPECT_EQ(g_notices, 1);
  EXPECT_EQ(g_lastChannel, 42);
  // posted both ways
  EXPECT_TRUE(PostMessage(server, kEcho, (WPARAM)client, 99));
  MSG m;
  while (!g_reply && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  EXPECT_EQ(g_reply, 100);
  SendMessage(server, kQuit, 0, 0);
  EXPECT_TRUE(quilex::testing::WaitChild(a, 20000).ok());
}

TEST_F(RemoteTest, ReceiverThatDiesMidMessageFailsTheSender) {
  pid_t a = StartServer();
  HWND server = ReadHandle();
  SetLastError(0);
  EXPECT_EQ(SendMessage(server, kDie, 0, 0), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  auto st = quilex::testing::WaitChild(a, 20000);
  EXPECT_EQ(st.exit_code, 3);
  EXPECT_FALSE(IsWindow(server));
}

TEST_F(RemoteTest, PointerMessagesAndBadBlocksAreRefused) {
  pid_t a = StartServer();
  HWND server = ReadHandle();
  SetLastError(0);
  EXPECT_EQ(SendMessage(server, WM_SETTEXT, 0, (LPARAM) "x"), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  COPYDATASTRUCT bad{kCommand, 16, nullptr};
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, (LPARAM)&bad), 0);
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, 0), 0);
  EXPECT_TRUE(IsWindow(server));  // the receiver is unharmed
  EXPECT_EQ(SendMessage(server, kAdd, 2, 3), 5);
  SendMessage(server, kQuit, 0, 0);
  EXPECT_TRUE(quilex::testing::WaitChild(a, 20000).ok());
}

TEST_F(RemoteTest, HandlesThatNeverExistedAreNotWindows) {
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(HwndFromValue(0x12345)));
  EXPECT_FALSE(IsWindow(HwndFromValue(0xFFFFFFFFu)));
  SetLastError(0);
  EXPECT_EQ(SendMessage(HwndFromValue(0x12345), kAdd, 1, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace

namespace {

TEST_F(RemoteTest, DamagedHandleTableStartsAfresh) {
  std::string path = session_dir() + "/windows.tbl";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> junk(4096);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = (unsigned char)(i * 131 + 7);
  fwrite(junk.data(), 1, junk.size(), f);
  fclose(f);
  for (uint32_t v : {0x10000u, 0x12345u, 0x7FFF0001u}) EXPECT_FALSE(IsWindow(HwndFromValue(v))) << v;
  HWND h = MakeWindow("AfterJunk", DefWindowProc);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindow(h));
  // another process of the session sees it too
  uint32_t v = HwndToValue(h);
  EXPECT_TRUE(quilex::testing::RunInChild([v] { return IsWindow(HwndFromValue(v)) ? 0 : 1; }).ok());
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace

#include <platform/session.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

TEST_F(RemoteTest, JunkOnTheSocketEndsOnlyThatConnection) {
  pid_t a = StartServer();
  HWND server = ReadHandle();
  std::string path = session_dir() + "/wnd-" + std::to_string(a) + ".sock";
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) GTEST_SKIP() << "session folder too deep for a socket path";
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct Junk {
    std::vector<unsigned char> bytes;
  };
  std::vector<Junk> junks;
  junks.push_back({std::vector<unsigned char>(48, 0xAB)});  // wrong magic
  std::vector<unsigned char> req(48, 0);
  memcpy(req.data(), "QERQ", 4);  // magic, then kind 7
  req[4] = 7;
  junks.push_back({req});
  req[4] = 1;
  req[40] = 0xFF, req[41] = 0xFF, req[42] = 0xFF, req[43] = 0x7F;  // a block of 2 GB
  req[44] = 1;
  junks.push_back({req});
  req[44] = 0;  // a size without a block
  junks.push_back({req});
  junks.push_back({std::vector<unsigned char>(20, 0)});  // cut short
  for (const Junk& j : junks) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, (sockaddr*)&addr, sizeof addr), 0);
    ASSERT_EQ(write(fd, j.bytes.data(), j.bytes.size()), (ssize_t)j.bytes.size());
    shutdown(fd, SHUT_WR);
    char c;
    EXPECT_EQ(read(fd, &c, 1), 0);  // closed without an answer
    close(fd);
  }
  EXPECT_EQ(SendMessage(server, kAdd, 2, 3), 5);  // the window still serves
  SendMessage(server, kQuit, 0, 0);
  EXPECT_TRUE(quilex::testing::WaitChild(a, 20000).ok());
}

// A session folder too deep for a socket path puts the listeners in the
// abstract namespace, where any user may take a name first.  A window whose
// process found its name taken by another user is not reachable, and no
// message or block meant for it goes to that user, nor is that user's answer
// taken as the window's.
TEST_F(RemoteTest, ANameTakenFirstByAnotherUserGetsNothingAndAnswersNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
  const std::string deep = session_dir() + "/" + std::string(110, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  ASSERT_EQ(setenv("QUILEX_SESSION", deep.c_str(), 1), 0);
  const std::string name = "quilex-" + quilex::SessionTag() + "-wnd-";

  int go[2], ready[2], taken[2], got[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(taken), 0);
  ASSERT_EQ(pipe(got), 0);
  // process A waits with its window until the name of its pid is taken
  const pid_t a = quilex::testing::StartChild([&] {
    char c;
    if (read(go[0], &c, 1) != 1) return 20;
    return RunServer(ready[1]);
  });
  close(ready[1]);
  const std::string taken_name = name + std::to_string(a);
  const pid_t other = quilex::testing::StartChild([&] {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 30;
    const int l = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path + 1, taken_name.data(), taken_name.size());
    const socklen_t len = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + taken_name.size());
    if (bind(l, (sockaddr*)&addr, len) != 0 || listen(l, 4) != 0) return 31;
    char c = 1;
    if (write(taken[1], &c, 1) != 1) return 32;
    const int fd = accept(l, nullptr, nullptr);
    if (fd < 0) return 33;
    // whatever comes is read, and answered as the window would
    std::vector<char> bytes(48 + 64);
    size_t n = 0;
    ssize_t r;
    while (n < bytes.size() && (r = read(fd, bytes.data() + n, bytes.size() - n)) > 0) n += (size_t)r;
    if (n) {
      const int64_t forged[2] = {777, (int64_t)1 << 32};
      if (write(fd, forged, sizeof forged) != (ssize_t)sizeof forged) return 34;
    }
    const uint32_t count = (uint32_t)n;
    return write(got[1], &count, sizeof count) == (ssize_t)sizeof count ? 0 : 35;
  });
  char c = 0;
  ASSERT_EQ(read(taken[0], &c, 1), 1) << "the second user did not take the name";
  ASSERT_EQ(write(go[1], &c, 1), 1);
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "process A did not start";
  HWND server = ReadHandle();
  ASSERT_NE(server, nullptr);

  const std::vector<BYTE> secret = Block(64);
  COPYDATASTRUCT cds{kCommand, (DWORD)secret.size(), (void*)secret.data()};
  EXPECT_EQ(SendMessage(server, WM_COPYDATA, 0, (LPARAM)&cds), 0);
  EXPECT_FALSE(PostMessage(server, kAdd, 1, 2));
  uint32_t received = 0xFFFFFFFF;
  {
    // one connection more, so that the second user's listener, which takes
    // the first in line, never waits for ever
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path + 1, taken_name.data(), taken_name.size());
    (void)connect(fd, (sockaddr*)&addr, (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + taken_name.size()));
    close(fd);
  }
  EXPECT_EQ(read(got[0], &received, sizeof received), (ssize_t)sizeof received);
  EXPECT_EQ(received, 0u) << "bytes meant for the window reached the other user";
  EXPECT_TRUE(quilex::testing::WaitChild(other, 20000).ok());

  kill(a, SIGKILL);
  quilex::testing::WaitChild(a, 20000);
  for (int fd : {go[0], go[1], ready[0], taken[0], taken[1], got[0], got[1]}) close(fd);
  quilex::RemoveSessionObjects(deep);
}

}  // namespace
