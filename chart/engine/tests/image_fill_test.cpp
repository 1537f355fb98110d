// File-image fills read through the toolkit's image classes, registered with
// the chart library as its picture reader.
#include <platform/tempdir.h>
#include <chart/wkgbackground.h>
#include <chart/wkgimages.h>
#include <toolkit/secimage.h>

#include "chart_test_util.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using velmora::foundation::SECDib;
using velmora::foundation::SECImage;
using velmora::foundation::SECJpeg;

namespace {
// The same suite runs at once under several languages: each process keeps its
// files in a folder of its own.
std::string TempPath(const char* name) {
  static const std::string folder = quilex::MakeTempFolder("chart-image-fill");
  return folder + "/" + name;
}

// Writes a w x h picture of one colour with a second colour in its left half.
bool WriteJpeg(const std::string& path, int w, int h, COLORREF left, COLORREF right) {
  HDC screen = ::GetDC(nullptr);
  CDC* pScreen = CDC::FromHandle(screen);
  CDC mem;
  CBitmap bmp;
  bool ok = mem.CreateCompatibleDC(pScreen) && bmp.CreateCompatibleBitmap(pScreen, w, h);
  if (ok) {
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, w / 2, h, left);
    mem.FillSolidRect(w / 2, 0, w - w / 2, h, right);
    mem.SelectObject(old);
    SECJpeg jpeg;
    ok = jpeg.CreateFromBitmap(pScreen, &bmp) && jpeg.SaveImage(path.c_str());
  }
  ::ReleaseDC(nullptr, screen);
  return ok;
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

struct ReaderScope {
  ReaderScope() { WKGUseToolkitImages(); }
  ~ReaderScope() { WKGraphComponent::SetImageReader(nullptr); }
};
}  // namespace

TEST(ChartImageFill, JpegFileFillsTiledAndStretched) {
  std::string path = TempPath("chart_fill_test.jpg");
  ASSERT_TRUE(WriteJpeg(path, 32, 16, RGB(200, 40, 40), RGB(40, 40, 200)));
  ReaderScope reader;
  struct Case {
    const char* what;
    unsigned componentStyle;
    RECT box;
    POINT redAt, blueAt;
  };
  // Box 0..128 x 0..64: tiles of 32 x 16 repeat; stretched, the halves are 64 wide.
  // Tiled over a box far larger than the canvas (a rectangle a damaged file
  // holds), the tiles keep their places from its corner, and drawing costs
  // what shows.
  const Case cases[] = {
      {"tiled", 0x600u, RECT{0, 0, 128, 64}, POINT{40, 20}, POINT{56, 40}},
      {"stretched", 0x80000600u, RECT{0, 0, 128, 64}, POINT{40, 20}, POINT{100, 40}},
      {"tiled far beyond the canvas", 0x600u, RECT{-1000000000, -1000000000, 1000000000, 1000000000}, POINT{40, 20},
       POINT{56, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartCanvas canvas(160, 100);
    WKGraph chart;
    auto* b = new WKGraphBackground;
    b->SetRect(c.box);
    b->m_style.m_nComponentStyle = c.componentStyle;
    b->SetImageName(path.c_str());
    chart.AddComponent(b);
    canvas.Draw(chart);
    EXPECT_TRUE(Near(canvas.At(c.redAt.x, c.redAt.y), RGB(200, 40, 40), 24));
    EXPECT_TRUE(Near(canvas.At(c.blueAt.x, c.blueAt.y), RGB(40, 40, 200), 24));
    EXPECT_TRUE(b->m_style.m_nFlags & 0x01000000u);  // loaded once, kept
  }
  std::remove(path.c_str());
}

TEST(ChartImageFill, UnreadableFileShowsThePlaceholder) {
  std::string path = TempPath("chart_fill_test_bad.jpg");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a picture", f);
  std::fclose(f);
  ReaderScope reader;
  ChartCanvas canvas(100, 100);
  WKGraph chart;
  auto* b = new WKGraphBackground;
  b->SetRect(RECT{0, 0, 64, 64});
  b->m_style.m_nComponentStyle = 0x600;
  b->SetImageName(path.c_str());
  chart.AddComponent(b);
  canvas.Draw(chart);
  EXPECT_EQ(canvas.At(10, 10), RGB(128, 128, 128));  // on the placeholder's diagonal
  std::remove(path.c_str());
}

// A fill naming a FIFO or a device shows the placeholder at once, through the
// platform's loader and the registered reader alike: drawn in a child whose
// alarm ends a draw that blocks or grows without end.
TEST(ChartImageFill, FifosAndDevicesShowThePlaceholderAtOnce) {
  const std::string fifo = TempPath("chart_fill_test_fifo.bmp");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ReaderScope reader;
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      ChartCanvas canvas(100, 100);
      WKGraph chart;
      std::string text = "background 0 0 64 64 0 0 6 0 \"" + name + "\" 0\n";
      chart.LoadTemplateText(text.c_str(), text.size());
      if (chart.GetComponentList()->GetCount() != 1) _exit(3);
      canvas.Draw(chart);
      _exit(canvas.At(10, 10) == RGB(128, 128, 128) ? 0 : 2);  // on the placeholder's diagonal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << ": " << (WIFSIGNALED(status) ? "ended by signal " : "exit ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  }
  std::remove(fifo.c_str());
}
