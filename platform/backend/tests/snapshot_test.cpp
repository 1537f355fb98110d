// Pictures of the top-level windows for headless runs: written when a window
// first shows, again after a change once the interval has passed, and a last
// time when SIGTERM asks the process to end.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/gdi.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace off = quilex::offscreen;
namespace fs = std::filesystem;

COLORREF g_fill = RGB(200, 0, 0);

LRESULT CALLBACK FillProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH b = CreateSolidBrush(g_fill);
  FillRect(dc, &rc, b);
  DeleteObject(b);
  EndPaint(h, &ps);
  return 0;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SnapshotTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::InstallVirtualClock();
    WNDCLASS wc{};
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = "QxSnapFill";
    RegisterClass(&wc);
    dir = fs::path(temp_dir()) / "pictures";
    fs::create_directories(dir);
    program = fs::read_symlink("/proc/self/exe").filename().string();
  }
  void TearDown() override {
    quilex::backend::DisableSnapshots();
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  // A window shown and painted; its picture is due at the next turn of its timer.
  HWND Show(const char* title) {
    HWND h = CreateWindowEx(0, "QxSnapFill", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 90, nullptr, nullptr,
                            nullptr, nullptr);
    off::Pump();
    quilex::AdvanceVirtualClock(300);
    off::Pump();
    return h;
  }
  // What the window shows now, as the picture file would hold it.
  std::string Picture(HWND h) {
    const fs::path p = dir / "expected.png";
    EXPECT_TRUE(off::WritePng(h, p.string()));
    std::string s = Slurp(p);
    fs::remove(p);
    return s;
  }
  fs::path dir;
  std::string program;
};

TEST_F(SnapshotTest, EachWindowIsWrittenWhenShownAndAgainAfterAChange) {
  quilex::backend::EnableSnapshots(dir.string(), 2000);
  g_fill = RGB(200, 0, 0);
  HWND first = CreateWindowEx(0, "QxSnapFill", "first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 90, nullptr,
                              nullptr, nullptr, nullptr);
  HWND second = Show("second");  // the first is inactive now
  const fs::path one = dir / (program + ".png"), two = dir / (program + "-2.png");
  ASSERT_TRUE(fs::exists(one));
  ASSERT_TRUE(fs::exists(two));
  const std::string red = Picture(first);
  EXPECT_EQ(Slurp(one), red);
  EXPECT_EQ(Slurp(two), Picture(second));

  // A change is written once the interval has passed, not before.
  g_fill = RGB(0, 0, 200);
  InvalidateRect(first, nullptr, TRUE);
  UpdateWindow(first);
  quilex::AdvanceVirtualClock(1000);
  off::Pump();
  EXPECT_EQ(Slurp(one), red);
  quilex::AdvanceVirtualClock(1500);
  off::Pump();
  EXPECT_EQ(Slurp(one), Picture(first));
  EXPECT_NE(Slurp(one), red);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".part") << e.path();
  DestroyWindow(first);
  DestroyWindow(second);
}

volatile sig_atomic_t g_ended = 0;
void RecordEnd(int sig) { g_ended = sig; }

// The handler in place before (here the test's, else the default one that
// ends the process) gets the signal once the last pictures are written.
TEST_F(SnapshotTest, SigtermWritesTheLastPicturesThenHandsTheSignalOn) {
  struct sigaction mine {
  }, before{};
  mine.sa_handler = RecordEnd;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGTERM, &mine, &before);
  g_ended = 0;
  quilex::backend::EnableSnapshots(dir.string(), 60000);
  g_fill = RGB(200, 0, 0);
  HWND h = Show("ending");
  const fs::path one = dir / (program + ".png");
  const std::string red = Slurp(one);
  g_fill = RGB(0, 160, 0);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  quilex::AdvanceVirtualClock(500);
  off::Pump();
  EXPECT_EQ(Slurp(one), red);  // the interval has not passed
  raise(SIGTERM);              // caught: the next turn of the timer writes, then hands it on
  EXPECT_EQ(g_ended, 0);
  quilex::AdvanceVirtualClock(300);
  off::Pump();
  EXPECT_EQ(g_ended, SIGTERM);
  EXPECT_EQ(Slurp(one), Picture(h));
  EXPECT_NE(Slurp(one), red);
  DestroyWindow(h);
  quilex::backend::DisableSnapshots();
  sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
