// The offscreen backend: a tree of windows painted into an image, and
// synthetic input turned into the window system's message sequences.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/language.h>
#include <platform/testing/session.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The shape of the control class of the controls layer, for routing tests.
class CScrollBar : public CWnd {};

namespace {

namespace off = quilex::offscreen;

struct Msg {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Msg> g_log;
bool g_dragging = false;

bool Logged(UINT m) {
  switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEACTIVATE:
    case WM_PARENTNOTIFY:
    case WM_SETCURSOR:
    case WM_CAPTURECHANGED:
    case WM_NCLBUTTONDOWN:
    case WM_MOUSELEAVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_SETFOCUS:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_SYSCOMMAND:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_ACTIVATEAPP: return true;
    default: return false;
  }
}

// Fills its client area with the class brush and logs input.  A press starts
// a drag with the capture; the drag ends when the capture goes.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (Logged(m)) g_log.push_back({h, m, w, l});
  switch (m) {
    case WM_NCHITTEST:
      if (GetProp(h, "transparent")) return HTTRANSPARENT;
      return DefWindowProc(h, m, w, l);
    case WM_LBUTTONDOWN:
      if (GetProp(h, "modal")) {
        // A drag in its own loop, as trackers and splitters run it: until
        // the button goes up or the capture goes elsewhere.
        SetCapture(h);
        g_dragging = true;
        MSG msg;
        while (GetCapture() == h && GetMessage(&msg, nullptr, 0, 0)) {
          if (msg.message == WM_LBUTTONUP) {
            ReleaseCapture();
            break;
          }
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
        g_dragging = false;
        return 0;
      }
      if (GetProp(h, "drag")) {
        SetCapture(h);
        g_dragging = true;
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == h) ReleaseCapture();
      return 0;
    case WM_NCLBUTTONDOWN:
      if (GetProp(h, "ownloop")) {
        // A handler that tracks the press itself up to the release, then
        // leaves the rest to the default handling.
        SetCapture(h);
        MSG msg;
        while (GetCapture() == h && GetMessage(&msg, nullptr, 0, 0)) {
          if (msg.message == WM_LBUTTONUP) ReleaseCapture();
          else DispatchMessage(&msg);
        }
      }
      return DefWindowProc(h, m, w, l);
    case WM_CAPTURECHANGED: g_dragging = false; return 0;
    case WM_PAINT:
      if (GetProp(h, "stripes")) {
        // Bands of 10 pixels, red and green by turns, over the whole client area.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        for (int y = 0; y < rc.bottom; y += 10) {
          RECT band{0, y, rc.right, y + 10};
          HBRUSH b = CreateSolidBrush((y / 10) % 2 ? RGB(0, 160, 0) : RGB(200, 0, 0));
          FillRect(dc, &band, b);
          DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    default: return DefWindowProc(h, m, w, l);
  }
}

class OffscreenTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    g_log.clear();
    g_dragging = false;
    off::ForgetLastClick();
    Register("QxPlain", COLOR_WINDOW + 1);
    Register("QxFace", COLOR_BTNFACE + 1);
    red_ = CreateSolidBrush(RGB(200, 0, 0));
    green_ = CreateSolidBrush(RGB(0, 160, 0));
    Register("QxRed", (INT_PTR)red_);
    Register("QxGreen", (INT_PTR)green_);
  }
  void TearDown() override {
    for (HWND h : tops_)
      if (IsWindow(h)) DestroyWindow(h);
    for (const char* c : {"QxPlain", "QxFace", "QxRed", "QxGreen"}) UnregisterClass(c, nullptr);
    DeleteObject(red_);
    DeleteObject(green_);
    SessionTest::TearDown();
  }
  static void Register(const char* name, INT_PTR brush) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = name;
    wc.hbrBackground = (HBRUSH)brush;
    RegisterClass(&wc);
  }
  HWND Top(const char* cls, const char* title, DWORD style, DWORD ex, int x, int y, int w, int h) {
    HWND t = CreateWindowEx(ex, cls, title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    tops_.push_back(t);
    return t;
  }
  static HWND Child(HWND parent, const char* cls, DWORD style, DWORD ex, int x, int y, int w, int h, int id = 0) {
    return CreateWindowEx(ex, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id, nullptr,
                          nullptr);
  }
  static std::vector<Msg> Of(HWND h, UINT m) {
    std::vector<Msg> out;
    for (const Msg& x : g_log)
      if (x.hwnd == h && x.msg == m) out.push_back(x);
    return out;
  }
  HBRUSH red_ = nullptr, green_ = nullptr;
  std::vector<HWND> tops_;
};

COLORREF PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Compares an image with tests/ref/<name>.png (see <platform/testing/picture.h>).
::testing::AssertionResult MatchesReference(cairo_surface_t* actual, const std::string& name) {
  return quilex::testing::MatchesReference(actual, std::string(QUILEX_BACKEND_REF_DIR) + "/" + name + ".png");
}

TEST_F(OffscreenTest, ChoosesOffscreenWithoutADisplayOrWhenAsked) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  setenv("DISPLAY", ":5", 1);
  EXPECT_EQ(quilex::backend::ChooseName(), "offscreen");  // asked for
  unsetenv("QUILEX_BACKEND");
  EXPECT_EQ(quilex::backend::ChooseName(), "gtk");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(quilex::backend::ChooseName(), "offscreen");  // no display
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_STREQ(quilex::backend::Current()->Name(), "offscreen");
}

TEST_F(OffscreenTest, WindowTreePaintsFrameCaptionScrollBarsAndChildren) {
  HWND frame = Top("QxPlain", "Window tree", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN, 0, 100,
                   100, 320, 240);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 25, 50, 0};
  SetScrollInfo(frame, SB_VERT, &si, FALSE);
  HWND red = Child(frame, "QxRed", WS_BORDER, 0, 10, 10, 90, 50);
  HWND tool = Child(frame, "QxFace", WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS, WS_EX_TOOLWINDOW, 130, 10, 150, 110);
  HWND green = Child(tool, "QxGreen", 0, WS_EX_CLIENTEDGE, 10, 10, 60, 40);
  // A child below the red one in the z-order keeps off it (WS_CLIPSIBLINGS);
  // the frame leaves both alone (WS_CLIPCHILDREN).
  HWND below = Child(frame, "QxGreen", WS_CLIPSIBLINGS, 0, 60, 40, 60, 60);
  HWND dialog = Top("QxFace", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_DLGMODALFRAME, 500, 100,
                    200, 120);
  ShowWindow(dialog, SW_SHOW);
  ShowWindow(frame, SW_SHOW);  // active
  off::Pump();

  cairo_surface_t* image = quilex::paint::WindowSurface(frame);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(image), 320);
  // Spot checks in window coordinates: frame 4, caption 19, scroll bars 16.
  EXPECT_EQ(PixelAt(image, 100, 10), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(PixelAt(image, 1, 1), GetSysColor(COLOR_3DHILIGHT));  // raised frame, inner light line
  POINT c{0, 0};
  ClientToScreen(red, &c);
  EXPECT_EQ(PixelAt(image, c.x - 100 + 20, c.y - 100 + 20), RGB(200, 0, 0));
  EXPECT_EQ(PixelAt(image, c.x - 100 - 1, c.y - 100 + 5), RGB(0, 0, 0));  // border
  POINT b{0, 0};
  ClientToScreen(below, &b);
  EXPECT_EQ(PixelAt(image, b.x - 100 + 5, b.y - 100 + 5), RGB(200, 0, 0));  // where the red one lies over it
  EXPECT_EQ(PixelAt(image, b.x - 100 + 50, b.y - 100 + 50), RGB(0, 160, 0));
  POINT g{0, 0};
  ClientToScreen(green, &g);
  EXPECT_EQ(PixelAt(image, g.x - 100 + 5, g.y - 100 + 5), RGB(0, 160, 0));
  RECT wr, tr;
  GetWindowRect(frame, &wr);
  GetWindowRect(tool, &tr);
  EXPECT_EQ(PixelAt(image, tr.left - wr.left + 40, tr.top - wr.top + 7), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(PixelAt(image, 200, 200), GetSysColor(COLOR_WINDOW));  // the frame's own client area
  EXPECT_TRUE(MatchesReference(image, "window_tree"));

  // Every top-level window has its own image, written as PNG on request.
  const std::string dir = quilex::testing::OutputDir(QUILEX_BACKEND_OUT_DIR);
  std::filesystem::create_directories(dir);
  const std::string png = dir + "/dialog.png";
  ASSERT_TRUE(off::WritePng(dialog, png));
  cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(read), 200);
  EXPECT_EQ(PixelAt(read, 100, 10), GetSysColor(COLOR_INACTIVECAPTION));
  cairo_surface_destroy(read);
}

TEST_F(OffscreenTest, ScrollingMovesPixelsAndInvalidatesOnlyTheUncoveredStrip) {
  HWND w = Top("QxPlain", "", WS_POPUP, 0, 100, 100, 100, 100);
  SetProp(w, "stripes", (HANDLE)1);
  ShowWindow(w, SW_SHOW);
  off::Pump();
  cairo_surface_t* image = quilex::paint::WindowSurface(w);
  ASSERT_EQ(PixelAt(image, 5, 5), RGB(200, 0, 0));
  ASSERT_EQ(PixelAt(image, 5, 15), RGB(0, 160, 0));

  RECT uncovered;
  ScrollWindowEx(w, 0, -10, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE);
  EXPECT_EQ(CRect(uncovered), CRect(0, 90, 100, 100));
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(CRect(update), CRect(0, 90, 100, 100));
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(0, 160, 0));   // band 1 moved up
  EXPECT_EQ(PixelAt(image, 5, 75), RGB(200, 0, 0));  // band 8

  // What waits to be painted moves with the pixels.
  ValidateRect(w, nullptr);
  RECT pending{0, 40, 100, 50};
  InvalidateRect(w, &pending, FALSE);
  ScrollWindowEx(w, 0, 20, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(CRect(update), CRect(0, 60, 100, 70));

  // Only what waits inside the scrolled area moves; what lies above it stays.
  ValidateRect(w, nullptr);
  RECT above{0, 0, 100, 10}, across{0, 25, 100, 35};
  InvalidateRect(w, &above, FALSE);
  InvalidateRect(w, &across, FALSE);
  RECT area{0, 30, 100, 100};
  ScrollWindowEx(w, 0, 20, &area, &area, nullptr, nullptr, 0);
  std::vector<RECT> rects;
  ASSERT_TRUE(quilex::user::UpdateRegion(w, &rects));
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN one = CreateRectRgnIndirect(&r);
    CombineRgn(got, got, one, RGN_OR);
    DeleteObject(one);
  }
  for (POINT p : {POINT{5, 5}, POINT{5, 27}, POINT{5, 52}}) EXPECT_TRUE(PtInRegion(got, p.x, p.y)) << p.y;
  for (POINT p : {POINT{5, 15}, POINT{5, 32}}) EXPECT_FALSE(PtInRegion(got, p.x, p.y)) << p.y;
  DeleteObject(got);
}

TEST_F(OffscreenTest, UpdateRegionsRepaintOnlyWhatWasInvalidated) {
  HWND w = Top("QxPlain", "", WS_POPUP, 0, 100, 100, 100, 100);
  SetProp(w, "stripes", (HANDLE)1);
  ShowWindow(w, SW_SHOW);
  off::Pump();
  cairo_surface_t* image = quilex::paint::WindowSurface(w);
  HDC dc = GetDC(w);  // paint it blue without touching the update region
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(w, dc);

  HRGN two = CreateRectRgn(0, 0, 10, 10);
  HRGN second = CreateRectRgn(50, 50, 60, 60);
  CombineRgn(two, two, second, RGN_OR);
  InvalidateRgn(w, two, TRUE);
  RECT third{80, 0, 90, 10};
  InvalidateRect(w, &third, FALSE);
  ValidateRect(w, &third);  // taken out again
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, got, FALSE), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(got, 55, 55));
  EXPECT_FALSE(PtInRegion(got, 30, 30));
  EXPECT_FALSE(PtInRegion(got, 85, 5));
  off::Pump();
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(200, 0, 0));
  EXPECT_EQ(PixelAt(image, 55, 55), RGB(0, 160, 0));
  EXPECT_EQ(PixelAt(image, 30, 30), RGB(0, 0, 255));  // between the two: left alone
  EXPECT_EQ(PixelAt(image, 85, 5), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(image, 15, 5), RGB(0, 0, 255));

  // A locked window keeps its pixels, except for drag outlines; unlocking repaints it.
  LockWindowUpdate(w);
  dc = GetDC(w);
  blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  ReleaseDC(w, dc);
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(200, 0, 0));
  dc = GetDCEx(w, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  FillRect(dc, &all, blue);
  ReleaseDC(w, dc);
  DeleteObject(blue);
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(0, 0, 255));
  LockWindowUpdate(nullptr);
  off::Pump();
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(200, 0, 0));

  // RedrawWindow takes the region as it is, too.
  dc = GetDC(w);
  blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(w, dc);
  RedrawWindow(w, nullptr, second, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(PixelAt(image, 55, 55), RGB(0, 160, 0));
  EXPECT_EQ(PixelAt(image, 5, 5), RGB(0, 0, 255));
  DeleteObject(two);
  DeleteObject(second);
  DeleteObject(got);
}

TEST_F(OffscreenTest, CaretInvertsItsRectangleWhileShownAndSurvivesPainting) {
  HWND w = Top("QxPlain", "", WS_POPUP, 0, 100, 100, 100, 100);
  SetProp(w, "stripes", (HANDLE)1);
  ShowWindow(w, SW_SHOW);
  off::Pump();
  cairo_surface_t* image = quilex::paint::WindowSurface(w);
  const COLORREF inverted = RGB(55, 255, 255);
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 8));
  SetCaretPos(20, 1);
  EXPECT_EQ(PixelAt(image, 20, 1), RGB(200, 0, 0));  // created hidden
  ShowCaret(w);
  EXPECT_EQ(PixelAt(image, 21, 8), inverted);
  EXPECT_EQ(PixelAt(image, 22, 1), RGB(200, 0, 0));
  SetCaretPos(40, 1);
  EXPECT_EQ(PixelAt(image, 20, 1), RGB(200, 0, 0));
  EXPECT_EQ(PixelAt(image, 40, 1), inverted);
  InvalidateRect(w, nullptr, TRUE);
  off::Pump();
  EXPECT_EQ(PixelAt(image, 40, 1), inverted);  // hidden while painting, shown after
  HideCaret(w);
  HideCaret(w);
  ShowCaret(w);
  EXPECT_EQ(PixelAt(image, 40, 1), RGB(200, 0, 0));  // hidden twice, shown once
  DestroyWindow(w);
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(OffscreenTest, ClickReachesTheChildUnderTheCursorWithClientCoordinates) {
  HWND frame = Top("QxPlain", "Clicks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  HWND child = Child(frame, "QxRed", WS_BORDER, 0, 20, 30, 100, 80);
  HWND other = Top("QxPlain", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 600, 100, 200, 200);
  ASSERT_EQ(GetActiveWindow(), other);
  off::Pump();
  g_log.clear();
  POINT p{7, 9};
  ClientToScreen(child, &p);
  off::Click(p.x, p.y);

  ASSERT_EQ(Of(child, WM_MOUSEACTIVATE).size(), 1u);
  EXPECT_EQ((HWND)Of(child, WM_MOUSEACTIVATE)[0].wParam, frame);
  EXPECT_EQ(GetActiveWindow(), frame);             // the click activated the frame
  EXPECT_TRUE(Of(frame, WM_ACTIVATEAPP).empty());  // within the process: no change of application
  ASSERT_FALSE(Of(child, WM_SETCURSOR).empty());
  EXPECT_EQ(LOWORD(Of(child, WM_SETCURSOR)[0].lParam), HTCLIENT);
  const auto down = Of(child, WM_LBUTTONDOWN), up = Of(child, WM_LBUTTONUP);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 7);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 9);
  EXPECT_EQ(down[0].wParam & MK_LBUTTON, (WPARAM)MK_LBUTTON);
  EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
  EXPECT_TRUE(Of(frame, WM_LBUTTONDOWN).empty());

  // A second click close by is a double click; a third starts again.
  off::Click(p.x + 1, p.y);
  off::Click(p.x + 1, p.y);
  EXPECT_EQ(Of(child, WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Of(child, WM_LBUTTONDOWN).size(), 2u);
  // Far away it is not.
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  off::Click(p.x + 40, p.y + 40);
  EXPECT_EQ(Of(child, WM_LBUTTONDBLCLK).size(), 1u);
  // However slow the machine between the two presses, they are a double
  // click; only time moved on the virtual clock parts them.
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 100));
  off::Click(p.x, p.y);
  EXPECT_EQ(Of(child, WM_LBUTTONDBLCLK).size(), 2u);
  quilex::InstallVirtualClock();
  off::Click(p.x, p.y);
  quilex::AdvanceVirtualClock(GetDoubleClickTime() + 1);
  off::Click(p.x, p.y);
  quilex::UninstallVirtualClock();
  EXPECT_EQ(Of(child, WM_LBUTTONDBLCLK).size(), 2u);

  // A window answering HTTRANSPARENT passes the press to the sibling below.
  HWND box = Child(frame, "QxPlain", 0, 0, 10, 20, 200, 120);
  SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetProp(box, "transparent", (HANDLE)1);
  g_log.clear();
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  EXPECT_EQ(Of(child, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(Of(box, WM_LBUTTONDOWN).empty());
  DestroyWindow(box);

  // The caption gets the non-client message with its hit code.
  g_log.clear();
  RECT wr;
  GetWindowRect(frame, &wr);
  off::Click(wr.left + 60, wr.top + 12);
  ASSERT_EQ(Of(frame, WM_NCLBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(frame, WM_NCLBUTTONDOWN)[0].wParam, (WPARAM)HTCAPTION);
  EXPECT_EQ(GET_X_LPARAM(Of(frame, WM_NCLBUTTONDOWN)[0].lParam), wr.left + 60);  // screen coordinates
}

// A press on a child is told to its ancestors, nearest first and before the
// child hears of it, each with the point in its own client coordinates; a
// window with WS_EX_NOPARENTNOTIFY tells its parent nothing.
TEST_F(OffscreenTest, APressOnAChildIsToldToItsAncestorsFirst) {
  HWND frame = Top("QxPlain", "Notify", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  HWND mid = Child(frame, "QxFace", 0, 0, 20, 30, 200, 120);
  HWND inner = Child(mid, "QxRed", 0, 0, 10, 10, 80, 60);
  off::Pump();
  auto presses = [](HWND h) {
    std::vector<Msg> out;
    for (const Msg& m : Of(h, WM_PARENTNOTIFY))
      if (LOWORD(m.wParam) != WM_CREATE && LOWORD(m.wParam) != WM_DESTROY) out.push_back(m);
    return out;
  };
  auto indexOf = [](HWND h, UINT msg) {
    for (size_t i = 0; i < g_log.size(); ++i)
      if (g_log[i].hwnd == h && g_log[i].msg == msg) return (int)i;
    return -1;
  };
  struct Case {
    const char* what;
    off::Button button;
    UINT message;
    DWORD innerEx, midEx;
    bool midHears, frameHears;
  } cases[] = {
      {"left", off::Button::Left, WM_LBUTTONDOWN, 0, 0, true, true},
      {"right", off::Button::Right, WM_RBUTTONDOWN, 0, 0, true, true},
      {"inner asks not to", off::Button::Left, WM_LBUTTONDOWN, WS_EX_NOPARENTNOTIFY, 0, false, false},
      {"mid asks not to", off::Button::Left, WM_LBUTTONDOWN, 0, WS_EX_NOPARENTNOTIFY, true, false},
  };
  for (const Case& c : cases) {
    SetWindowLong(inner, GWL_EXSTYLE, (LONG)c.innerEx);
    SetWindowLong(mid, GWL_EXSTYLE, (LONG)c.midEx);
    g_log.clear();
    off::ForgetLastClick();
    POINT p{5, 7};
    ClientToScreen(inner, &p);
    off::Click(p.x, p.y, c.button);
    const auto toMid = presses(mid), toFrame = presses(frame);
    ASSERT_EQ(toMid.size(), c.midHears ? 1u : 0u) << c.what;
    ASSERT_EQ(toFrame.size(), c.frameHears ? 1u : 0u) << c.what;
    if (c.midHears) {
      EXPECT_EQ(LOWORD(toMid[0].wParam), c.message) << c.what;
      EXPECT_EQ(GET_X_LPARAM(toMid[0].lParam), 15) << c.what;
      EXPECT_EQ(GET_Y_LPARAM(toMid[0].lParam), 17) << c.what;
      EXPECT_LT(indexOf(mid, WM_PARENTNOTIFY), indexOf(inner, WM_MOUSEACTIVATE)) << c.what;
    }
    if (c.frameHears) {
      EXPECT_EQ(GET_X_LPARAM(toFrame[0].lParam), 35) << c.what;
      EXPECT_EQ(GET_Y_LPARAM(toFrame[0].lParam), 47) << c.what;
      EXPECT_LT(indexOf(mid, WM_PARENTNOTIFY), indexOf(frame, WM_PARENTNOTIFY)) << c.what;
    }
    EXPECT_EQ(Of(inner, c.message).size(), 1u) << c.what;
  }
  // a press on the frame itself tells nobody; nor does a move
  g_log.clear();
  POINT q{250, 5};
  ClientToScreen(frame, &q);
  off::Click(q.x, q.y);
  off::MoveMouse(q.x - 200, q.y + 40);
  EXPECT_TRUE(Of(frame, WM_PARENTNOTIFY).empty());
  EXPECT_TRUE(Of(mid, WM_PARENTNOTIFY).empty());
}

TEST_F(OffscreenTest, DragWithCaptureGetsMovesOutsideAndEndsOnCaptureLoss) {
  HWND frame = Top("QxPlain", "Drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  HWND child = Child(frame, "QxRed", 0, 0, 20, 30, 100, 80);
  SetProp(child, "drag", (HANDLE)1);
  off::Pump();
  POINT p{10, 10};
  ClientToScreen(child, &p);
  off::ButtonDown(p.x, p.y);
  ASSERT_TRUE(g_dragging);
  ASSERT_EQ(GetCapture(), child);
  g_log.clear();
  off::MoveMouse(p.x + 400, p.y - 50);  // outside the child and the frame
  off::MoveMouse(50, 50);               // outside every window
  const auto moves = Of(child, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 410);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -40);
  EXPECT_EQ(moves[0].wParam & MK_LBUTTON, (WPARAM)MK_LBUTTON);
  POINT q{50, 50};
  ScreenToClient(child, &q);
  EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), q.x);

  // Another window takes the capture: the drag ends, later input goes by position.
  SetCapture(frame);
  ReleaseCapture();
  EXPECT_FALSE(g_dragging);
  ASSERT_EQ(Of(child, WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ((HWND)Of(child, WM_CAPTURECHANGED)[0].lParam, frame);
  g_log.clear();
  off::MoveMouse(p.x + 400, p.y - 50);
  off::ButtonUp(p.x + 400, p.y - 50);
  EXPECT_TRUE(Of(child, WM_MOUSEMOVE).empty());
  EXPECT_TRUE(Of(child, WM_LBUTTONUP).empty());

  // Mouse-leave tracking: leaving the client area posts WM_MOUSELEAVE once.
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, child, 0};
  off::MoveMouse(p.x, p.y);
  ASSERT_TRUE(TrackMouseEvent(&tme));
  off::MoveMouse(p.x + 1, p.y);
  EXPECT_TRUE(Of(child, WM_MOUSELEAVE).empty());
  off::MoveMouse(5, 5);
  off::MoveMouse(6, 6);
  EXPECT_EQ(Of(child, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(OffscreenTest, ScriptedInputDrivesADragInItsOwnLoop) {
  HWND frame = Top("QxPlain", "Modal drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  HWND child = Child(frame, "QxRed", 0, 0, 20, 30, 100, 80);
  SetProp(child, "modal", (HANDLE)1);
  off::Pump();
  POINT p{10, 10};
  ClientToScreen(child, &p);
  using E = off::Event;
  g_log.clear();
  // Ends with the button.
  off::Play({E{E::Down, p.x, p.y}, E{E::Move, p.x + 500, p.y}, E{E::Move, 20, 20}, E{E::Up, 20, 20},
             E{E::Move, p.x + 500, p.y}});
  EXPECT_FALSE(g_dragging);
  EXPECT_EQ(GetCapture(), nullptr);
  auto moves = Of(child, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);  // the last move came after the drag: not to the child
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 510);
  EXPECT_LT(GET_Y_LPARAM(moves[1].lParam), 0);

  // Ends when another window takes the capture in the middle.
  g_log.clear();
  off::ForgetLastClick();  // else the press would be a double click
  bool sawDrag = false;
  off::Play({E{E::Down, p.x, p.y}, E{E::Move, p.x + 1, p.y},
             E{E::Run, 0, 0, off::Button::Left, 0,
               [&] {
                 sawDrag = g_dragging;
                 SetCapture(frame);
               }},
             E{E::Move, p.x + 2, p.y}});
  EXPECT_TRUE(sawDrag);
  EXPECT_FALSE(g_dragging);
  EXPECT_EQ(Of(child, WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(Of(child, WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(Of(frame, WM_MOUSEMOVE).size(), 1u);  // the frame holds the capture now
  ReleaseCapture();
}

TEST_F(OffscreenTest, ScrollBarAndCaptionButtonPressesSendTheirCommands) {
  HWND frame = Top("QxPlain", "Scrolling", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 100, 100, 300, 200);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(frame, SB_VERT, &si, TRUE);
  off::Pump();
  RECT c;
  GetClientRect(frame, &c);
  POINT o{0, 0};
  ClientToScreen(frame, &o);
  const int x = o.x + c.right + 8;
  auto codes = [&] {
    std::vector<int> out;
    for (const Msg& m : Of(frame, WM_VSCROLL)) out.push_back(LOWORD(m.wParam));
    g_log.clear();
    off::ForgetLastClick();
    return out;
  };
  g_log.clear();
  off::Click(x, o.y + 8);  // up arrow
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
  off::Click(x, o.y + c.bottom - 8);  // down arrow
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  off::Click(x, o.y + c.bottom - 30);  // track below the thumb (at the top)
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  // Two presses in a row at one place (a double click) are two presses of
  // the bar.
  off::Click(x, o.y + c.bottom - 8);
  off::Click(x, o.y + c.bottom - 8);
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));

  // Held on the arrow, the press repeats after 400 ms, then every 50 ms.
  quilex::InstallVirtualClock();
  using E = off::Event;
  auto wait = [](int ms) { return E{E::Run, 0, 0, off::Button::Left, 0, [ms] { quilex::AdvanceVirtualClock(ms); }}; };
  off::Play({E{E::Down, x, o.y + c.bottom - 8}, wait(399), wait(2), wait(50), E{E::Up, x, o.y + c.bottom - 8}});
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  quilex::UninstallVirtualClock();

  // Dragging the thumb half the track down.
  const int track = c.bottom - 32, thumb = 10 * track / 100;
  off::Play({E{E::Down, x, o.y + 16 + thumb / 2}, E{E::Move, x, o.y + 16 + thumb / 2 + (track - thumb) / 2},
             E{E::Up, x, o.y + 16 + thumb / 2 + (track - thumb) / 2}});
  const auto msgs = Of(frame, WM_VSCROLL);
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(LOWORD(msgs[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(LOWORD(msgs[1].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(LOWORD(msgs[2].wParam), SB_ENDSCROLL);
  EXPECT_NEAR(HIWORD(msgs[1].wParam), 45, 1);  // half of 0 .. 90
  EXPECT_EQ(HIWORD(msgs[0].wParam), HIWORD(msgs[1].wParam));
  codes();

  // The close button closes the window when released over it.
  RECT wr;
  GetWindowRect(frame, &wr);
  off::Click(wr.right - 4 - 2 - GetSystemMetrics(SM_CXSIZE) / 2, wr.top + 4 + 9);
  ASSERT_EQ(Of(frame, WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(Of(frame, WM_SYSCOMMAND)[0].wParam & 0xFFF0, (WPARAM)SC_CLOSE);
  EXPECT_FALSE(IsWindow(frame));
}

TEST_F(OffscreenTest, CaptionMovesAndBorderSizesTheWindow) {
  HWND frame = Top("QxPlain", "Move me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  off::Pump();
  // The process had no active window: the activation comes to the application.
  ASSERT_EQ(Of(frame, WM_ACTIVATEAPP).size(), 1u);
  EXPECT_EQ(Of(frame, WM_ACTIVATEAPP)[0].wParam, (WPARAM)TRUE);
  using E = off::Event;
  g_log.clear();
  off::Play({E{E::Down, 200, 110}, E{E::Move, 210, 120}, E{E::Move, 230, 140}, E{E::Up, 230, 140}});
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(CRect(r), CRect(130, 130, 430, 330));
  EXPECT_EQ(Of(frame, WM_ENTERSIZEMOVE).size(), 1u);
  EXPECT_EQ(Of(frame, WM_EXITSIZEMOVE).size(), 1u);
  off::ForgetLastClick();
  off::Play({E{E::Down, 428, 328}, E{E::Move, 468, 338}, E{E::Up, 468, 338}});  // bottom-right corner
  GetWindowRect(frame, &r);
  EXPECT_EQ(CRect(r), CRect(130, 130, 470, 340));
  cairo_surface_t* image = quilex::paint::WindowSurface(frame);
  EXPECT_EQ(cairo_image_surface_get_width(image), 340);  // the image follows the size
}

// The user's drag of a border or corner sizes a window no smaller than the
// desktop lets a window be (SM_CXMINTRACK x SM_CYMINTRACK), the edge across
// from the one dragged staying where it was, however far the pointer goes:
// the caption keeps a part beside its buttons to drag the window by.
TEST_F(OffscreenTest, ABorderDragSizesTheWindowNoSmallerThanTheDesktopLets) {
  const int cx = GetSystemMetrics(SM_CXMINTRACK), cy = GetSystemMetrics(SM_CYMINTRACK);
  struct Case {
    const char* border;
    POINT from, to;
    RECT sized;
  } cases[] = {
      {"left, past the right edge", {101, 200}, {900, 200}, {400 - cx, 100, 400, 300}},
      {"right, past the left edge", {398, 200}, {-500, 200}, {100, 100, 100 + cx, 300}},
      {"top, past the bottom", {250, 101}, {250, 900}, {100, 300 - cy, 400, 300}},
      {"bottom, past the top", {250, 298}, {250, -400}, {100, 100, 400, 100 + cy}},
      {"bottom-right, up and left", {398, 298}, {0, 0}, {100, 100, 100 + cx, 100 + cy}},
      {"top-left, down and right", {101, 101}, {1000, 1000}, {400 - cx, 300 - cy, 400, 300}},
      {"right, a little", {398, 200}, {348, 200}, {100, 100, 350, 300}},
  };
  using E = off::Event;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    HWND frame = Top("QxPlain", "Size me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
    off::Pump();
    off::ForgetLastClick();
    off::Play({E{E::Down, (int)c.from.x, (int)c.from.y}, E{E::Move, (int)(c.from.x + c.to.x) / 2, (int)c.to.y},
               E{E::Move, (int)c.to.x, (int)c.to.y}, E{E::Up, (int)c.to.x, (int)c.to.y}});
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.sized.left, c.sized.top, c.sized.right, c.sized.bottom}));
    const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    bool draggable = false;
    for (int x = r.left; x < r.right; ++x)
      draggable |= SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION;
    EXPECT_TRUE(draggable) << "no part of the caption to drag the window by";
    DestroyWindow(frame);
  }
}

TEST_F(OffscreenTest, MoveLoopStartedAfterTheReleaseEndsAtOnce) {
  HWND frame = Top("QxPlain", "Move me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  SetProp(frame, "ownloop", (HANDLE)1);
  off::Pump();
  using E = off::Event;
  g_log.clear();
  // The caption press runs its own loop first; the later move and click are
  // plain input again, not a move of the window.
  off::Play({E{E::Down, 200, 110}, E{E::Move, 210, 120}, E{E::Up, 210, 120}, E{E::Move, 260, 200}, E{E::Down, 260, 200},
             E{E::Up, 260, 200}});
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(CRect(r), CRect(100, 100, 400, 300));
  EXPECT_EQ(Of(frame, WM_SYSCOMMAND).size(), 1u);
  EXPECT_TRUE(Of(frame, WM_ENTERSIZEMOVE).empty());
  EXPECT_EQ(Of(frame, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
  // Asked directly with the button up, a border size returns at once too.
  RemoveProp(frame, "ownloop");
  SendMessage(frame, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, MAKELPARAM(398, 298));
  GetWindowRect(frame, &r);
  EXPECT_EQ(CRect(r), CRect(100, 100, 400, 300));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The system menu's Move and Size (Alt+Space, then M or S) take the arrow
// keys: Move moves the window by steps, Size picks the edge of each
// direction with its first arrow and moves it; Enter ends where the window
// is, Escape puts it back, also in a move by the mouse.
TEST_F(OffscreenTest, SystemMenusMoveAndSizeTakeArrowsEnterAndEscape) {
  using E = off::Event;
  struct Case {
    const char* what;
    std::vector<E> script;
    RECT rect;
  };
  auto key = [](UINT vk, int times = 1) {
    std::vector<E> keys;
    for (int i = 0; i < times; ++i)
      keys.insert(keys.end(), {E{E::KeyDown, 0, 0, off::Button::Left, vk}, E{E::KeyUp, 0, 0, off::Button::Left, vk}});
    return keys;
  };
  auto from = [&](UINT letter, std::vector<std::vector<E>> parts) {
    std::vector<E> s{E{E::KeyDown, 0, 0, off::Button::Left, VK_MENU}, E{E::KeyDown, 0, 0, off::Button::Left, VK_SPACE},
                     E{E::KeyUp, 0, 0, off::Button::Left, VK_SPACE}, E{E::KeyUp, 0, 0, off::Button::Left, VK_MENU}};
    for (E& e : key(letter)) s.push_back(e);
    for (auto& part : parts) s.insert(s.end(), part.begin(), part.end());
    return s;
  };
  const Case cases[] = {
      {"move right and down", from('M', {key(VK_RIGHT, 10), key(VK_DOWN, 5), key(VK_RETURN)}), {180, 140, 480, 340}},
      {"move, then Escape", from('M', {key(VK_LEFT, 3), key(VK_ESCAPE)}), {100, 100, 400, 300}},
      {"size right and bottom", from('S', {key(VK_RIGHT, 2), key(VK_DOWN), key(VK_RETURN)}), {100, 100, 416, 308}},
      {"size the left edge", from('S', {key(VK_LEFT, 2), key(VK_RIGHT), key(VK_RETURN)}), {92, 100, 400, 300}},
      {"size the top edge", from('S', {key(VK_UP, 3), key(VK_RETURN)}), {100, 76, 400, 300}},
      {"size, then Escape", from('S', {key(VK_RIGHT, 4), key(VK_ESCAPE)}), {100, 100, 400, 300}},
      // no smaller than the desktop lets a window be, however many arrows
      {"size the right and bottom edges past the left and top",
       from('S', {key(VK_RIGHT), key(VK_LEFT, 60), key(VK_DOWN), key(VK_UP, 40), key(VK_RETURN)}),
       {100, 100, 100 + GetSystemMetrics(SM_CXMINTRACK), 100 + GetSystemMetrics(SM_CYMINTRACK)}},
      {"size the left and top edges past the right and bottom",
       from('S', {key(VK_LEFT), key(VK_RIGHT, 60), key(VK_UP), key(VK_DOWN, 40), key(VK_RETURN)}),
       {400 - GetSystemMetrics(SM_CXMINTRACK), 300 - GetSystemMetrics(SM_CYMINTRACK), 400, 300}},
      {"a move by the mouse, then Escape",
       [&] {
         std::vector<E> s{E{E::Down, 200, 110}, E{E::Move, 260, 170}};
         for (E& e : key(VK_ESCAPE)) s.push_back(e);
         s.push_back(E{E::Up, 260, 170});
         return s;
       }(),
       {100, 100, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND frame = Top("QxPlain", "Move me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
    off::Pump();
    SetActiveWindow(frame);
    off::ForgetLastClick();
    off::Play(c.script);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(CRect(r), CRect(c.rect));
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(frame);
  }
}

// A view whose bars are a shared control of its parent.
class SharedBarView : public CWnd {
 public:
  CScrollBar* bar = nullptr;
  CScrollBar* GetScrollBarCtrl(int) const override { return bar; }
};

LRESULT CALLBACK BarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static SCROLLINFO kept{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (m == SBM_SETSCROLLINFO) {
    const auto* si = reinterpret_cast<const SCROLLINFO*>(l);
    if (si->fMask & SIF_POS) kept.nPos = si->nPos;
    if (si->fMask & SIF_RANGE) kept.nMin = si->nMin, kept.nMax = si->nMax;
    g_log.push_back({h, m, w, l});
    return kept.nPos;
  }
  if (m == SBM_GETSCROLLINFO) {
    auto* si = reinterpret_cast<SCROLLINFO*>(l);
    if (si->fMask & SIF_POS) si->nPos = kept.nPos;
    if (si->fMask & SIF_RANGE) si->nMin = kept.nMin, si->nMax = kept.nMax;
    return TRUE;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(OffscreenTest, ScrollStateSharedBarsAndControlColours) {
  HWND frame = Top("QxPlain", "Bars", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 100, 100, 300, 200);
  struct Case {
    int min, max;
    UINT page;
    int pos;
    UINT wantPage;
    int wantPos;
  };
  for (const Case& c : {Case{0, 99, 200, 500, 100, 0}, Case{0, 99, 10, 95, 10, 90}, Case{0, 99, 0, -5, 0, 0},
                        Case{10, 5, 3, 7, 1, 10}}) {
    SCROLLINFO si{sizeof(si), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    SetScrollInfo(frame, SB_VERT, &si, TRUE);
    SCROLLINFO got{sizeof(got), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(frame, SB_VERT, &got));
    EXPECT_EQ(got.nPage, c.wantPage) << c.min << ".." << c.max;
    EXPECT_EQ(got.nPos, c.wantPos) << c.min << ".." << c.max;
  }
  // Default control colours (the dialog layer relies on them).
  HDC dc = GetDC(frame);
  EXPECT_EQ((HBRUSH)DefWindowProc(frame, WM_CTLCOLOREDIT, (WPARAM)dc, 0), GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ((HBRUSH)DefWindowProc(frame, WM_CTLCOLORDLG, (WPARAM)dc, 0), GetSysColorBrush(COLOR_3DFACE));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_3DFACE));
  ReleaseDC(frame, dc);
  SCROLLINFO none{sizeof(none), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(frame, SB_HORZ, &none));  // no such bar

  WNDCLASS wc{};
  wc.lpfnWndProc = BarProc;
  wc.lpszClassName = "QxBar";
  RegisterClass(&wc);
  CScrollBar shared;
  shared.Attach(CreateWindowEx(0, "QxBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 16, frame, nullptr, nullptr, nullptr));
  SharedBarView view;
  view.Attach(CreateWindowEx(0, "QxPlain", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 20, 100, 100, frame, nullptr,
                             nullptr, nullptr));
  quilex::user::SetScrollBarCtrlWindow([](CScrollBar* b) { return b->m_hWnd; });
  view.bar = &shared;
  view.SetScrollRange(SB_VERT, 0, 50);
  view.SetScrollPos(SB_VERT, 20);
  EXPECT_EQ(view.GetScrollPos(SB_VERT), 20);
  EXPECT_EQ(::GetScrollPos(view.m_hWnd, SB_VERT), 0);  // the view's own bar is untouched
  view.bar = nullptr;
  view.SetScrollPos(SB_VERT, 3);                       // without a shared bar: its own
  EXPECT_EQ(::GetScrollPos(view.m_hWnd, SB_VERT), 0);  // no range yet: kept at 0
  ::DestroyWindow(view.Detach());
  ::DestroyWindow(shared.Detach());
  UnregisterClass("QxBar", nullptr);
}

TEST_F(OffscreenTest, KeysGoToTheFocusAndBecomeCharacters) {
  HWND frame = Top("QxPlain", "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  HWND child = Child(frame, "QxRed", 0, 0, 20, 30, 100, 80);
  SetFocus(child);
  off::Pump();
  g_log.clear();
  off::Type("aB1!");
  std::string chars;
  for (const Msg& m : Of(child, WM_CHAR)) chars += (char)m.wParam;
  EXPECT_EQ(chars, "aB1!");
  EXPECT_EQ(Of(child, WM_KEYDOWN)[0].wParam, (WPARAM)'A');
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // released after typing

  g_log.clear();
  off::Key(VK_CONTROL, true);
  EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
  EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
  off::Press('C');
  off::Key(VK_CONTROL, false);
  ASSERT_EQ(Of(child, WM_CHAR).size(), 1u);
  EXPECT_EQ(Of(child, WM_CHAR)[0].wParam, 3u);  // control-C

  g_log.clear();
  off::Key(VK_MENU, true);
  off::Press('F');
  off::Key(VK_MENU, false);
  EXPECT_EQ(Of(child, WM_SYSKEYDOWN).size(), 2u);  // Alt, then F
  ASSERT_EQ(Of(child, WM_SYSCHAR).size(), 1u);
  EXPECT_EQ(Of(child, WM_SYSCHAR)[0].wParam, (WPARAM)'f');
  EXPECT_TRUE(Of(child, WM_KEYDOWN).empty());

  // The wheel goes to the focus, with the cursor's screen position.
  off::Wheel(150, 160, -WHEEL_DELTA);
  ASSERT_EQ(Of(child, WM_MOUSEWHEEL).size(), 1u);
  EXPECT_EQ((short)HIWORD(Of(child, WM_MOUSEWHEEL)[0].wParam), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(Of(child, WM_MOUSEWHEEL)[0].lParam), 150);
}

}  // namespace
