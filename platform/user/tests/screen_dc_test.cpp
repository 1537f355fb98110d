// The screen as the drawing layer and the window system see it: one screen
// size, a screen DC that shows the windows and draws over them, the window
// of a DC, the non-client metrics, and beeps.
#include <platform/backend.h>
#include <platform/gdi.h>
#include <platform/gdisurface.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/heap.h>
#include <platform/testing/session.h>
#include <platform/winthread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

namespace {

class ScreenDcTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
  }
};

// A top-level window painted in one colour (its class paints nothing itself).
HWND Solid(COLORREF color, RECT r) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "ScreenDcPlain";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "ScreenDcPlain", "", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetWindowDC(h);
  HBRUSH b = CreateSolidBrush(color);
  RECT all{0, 0, r.right - r.left, r.bottom - r.top};
  FillRect(dc, &all, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
  return h;
}

COLORREF PixelOf(HWND h, int x, int y) {
  HDC dc = GetWindowDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

TEST_F(ScreenDcTest, ScreenDcsAndTheWindowSystemAgreeOnTheScreenSize) {
  for (SIZE s : {SIZE{1280, 1024}, SIZE{1920, 1200}}) {
    quilex::user::SetScreenSize(s.cx, s.cy);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), s.cx);
    EXPECT_EQ(GetPixel(screen, s.cx - 1, s.cy - 1), RGB(0, 0, 0));  // the whole screen is there
    ReleaseDC(nullptr, screen);
  }
}

TEST_F(ScreenDcTest, TheScreenDcShowsTheWindowsAndDrawsOverThem) {
  HWND low = Solid(RGB(255, 0, 0), RECT{100, 100, 300, 300});
  HWND high = Solid(RGB(0, 0, 255), RECT{200, 200, 400, 400});  // above `low`, overlapping it
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(WindowFromDC(screen), nullptr);
  EXPECT_EQ(GetPixel(screen, 150, 150), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(screen, 250, 250), RGB(0, 0, 255));  // the upper window where they overlap
  EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 0, 0));      // no window
  // a drag outline inverted across both windows
  PatBlt(screen, 120, 120, 240, 240, DSTINVERT);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(PixelOf(low, 30, 30), RGB(0, 255, 255));   // (130,130): inverted red
  EXPECT_EQ(PixelOf(low, 150, 150), RGB(255, 0, 0));   // (250,250) lies under `high`: untouched
  EXPECT_EQ(PixelOf(high, 50, 50), RGB(255, 255, 0));  // (250,250): inverted blue
  EXPECT_EQ(PixelOf(high, 190, 190), RGB(0, 0, 255));  // (390,390): outside the outline
  // inverting again takes the outline away
  screen = GetDC(nullptr);
  PatBlt(screen, 120, 120, 240, 240, DSTINVERT);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(PixelOf(low, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(high, 50, 50), RGB(0, 0, 255));
  // a thread without windows sees none of them and draws into none
  std::thread([] {
    HDC s = GetDC(nullptr);
    EXPECT_EQ(GetPixel(s, 150, 150), RGB(0, 0, 0));
    PatBlt(s, 120, 120, 240, 240, DSTINVERT);
    ReleaseDC(nullptr, s);
  }).join();
  EXPECT_EQ(PixelOf(low, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(high, 50, 50), RGB(0, 0, 255));
  DestroyWindow(high);
  DestroyWindow(low);
}

// A drag outline on a screen DC held through a drag loop shows in the windows
// as it is drawn; a window repainted meanwhile is what the next drawing
// inverts, and releasing the DC writes nothing back over the repaint.
TEST_F(ScreenDcTest, AHeldScreenDcDrawsIntoTheWindowsAtOnce) {
  HWND w = Solid(RGB(255, 0, 0), RECT{100, 100, 300, 300});
  HDC screen = GetDC(nullptr);
  PatBlt(screen, 120, 120, 50, 50, DSTINVERT);
  EXPECT_EQ(PixelOf(w, 30, 30), RGB(0, 255, 255));  // shown while the DC is held
  HDC dc = GetWindowDC(w);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(w, dc);
  PatBlt(screen, 120, 120, 50, 50, DSTINVERT);
  EXPECT_EQ(PixelOf(w, 30, 30), RGB(255, 0, 255));  // the repainted green, inverted
  EXPECT_EQ(PixelOf(w, 150, 150), RGB(0, 255, 0));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(PixelOf(w, 30, 30), RGB(255, 0, 255));
  EXPECT_EQ(PixelOf(w, 150, 150), RGB(0, 255, 0));
  DestroyWindow(w);
}

TEST_F(ScreenDcTest, AScreenDcMeasuresAsAMemoryDcAndReadsTheScreenWhenFirstAsked) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SelectObject(screen, font);
  SelectObject(memory, font);
  SIZE a{}, b{};
  GetTextExtentPoint32(screen, "Peri-event histogram", 20, &a);
  GetTextExtentPoint32(memory, "Peri-event histogram", 20, &b);
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), GetDeviceCaps(memory, LOGPIXELSY));
  // a window shown after the DC was made but before its pixels were read is there
  HWND w = Solid(RGB(0, 160, 0), RECT{40, 40, 90, 90});
  EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 160, 0));
  HBITMAP bm = CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = SelectObject(memory, bm);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 20, 20, screen, 80, 80, SRCCOPY));
  EXPECT_EQ(GetPixel(memory, 5, 5), RGB(0, 160, 0));  // (85,85): the window
  EXPECT_EQ(GetPixel(memory, 15, 15), RGB(0, 0, 0));  // (95,95): no window
  SelectObject(memory, old);
  DeleteObject(bm);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(PixelOf(w, 10, 10), RGB(0, 160, 0));  // reading wrote nothing back
  DestroyWindow(w);
}

// A window whose erase handler passes the message on to CWnd's.
class ErasingWnd : public CWnd {
 public:
  afx_msg BOOL OnEraseBkgnd(CDC* dc) { return CWnd::OnEraseBkgnd(dc); }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* w, UINT kind) { return CWnd::OnCtlColor(dc, w, kind); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ErasingWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(ScreenDcTest, BaseCallsOfDrawingHandlersAnswerAsTheDefault) {
  ErasingWnd w;
  CWnd plain;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr));
  HDC a = GetDC(w.m_hWnd), b = GetDC(plain.m_hWnd);
  EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, (WPARAM)a), plain.SendMessage(WM_ERASEBKGND, (WPARAM)b));
  EXPECT_EQ(w.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)a, (LPARAM)plain.m_hWnd),
            plain.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)b, (LPARAM)w.m_hWnd));
  ReleaseDC(w.m_hWnd, a);
  ReleaseDC(plain.m_hWnd, b);
  w.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(ScreenDcTest, WindowFromDcNamesTheWindowOfAWindowDc) {
  HWND top = Solid(RGB(0, 128, 0), RECT{0, 0, 100, 100});
  HWND child =
      CreateWindowEx(0, "ScreenDcPlain", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, nullptr, nullptr, nullptr);
  HDC a = GetDC(child), b = GetWindowDC(top), c = GetDCEx(child, nullptr, DCX_CACHE);
  EXPECT_EQ(WindowFromDC(a), child);
  EXPECT_EQ(WindowFromDC(b), top);
  EXPECT_EQ(WindowFromDC(c), child);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(WindowFromDC(memory), nullptr);
  DeleteDC(memory);
  ReleaseDC(child, a);
  EXPECT_EQ(WindowFromDC(a), nullptr);  // released: no longer the window's
  ReleaseDC(top, b);
  ReleaseDC(child, c);
  DestroyWindow(top);
}

TEST_F(ScreenDcTest, NonClientMetricsAreTheClassicFramesAndFonts) {
  NONCLIENTMETRICS m{};
  m.cbSize = sizeof m;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  EXPECT_EQ(m.iCaptionHeight, GetSystemMetrics(SM_CYSIZE));
  EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(m.iMenuHeight, GetSystemMetrics(SM_CYMENUSIZE));
  EXPECT_STREQ(m.lfCaptionFont.lfFaceName, "Tahoma");
  EXPECT_EQ(m.lfCaptionFont.lfWeight, FW_BOLD);
  EXPECT_EQ(m.lfMenuFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(m.lfMessageFont.lfHeight, -11);
  // the fonts make the faces the frames draw with
  HFONT f = CreateFontIndirect(&m.lfStatusFont);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_GT(tm.tmHeight, 10);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(f);
  NONCLIENTMETRICS byField{};
  byField.cbSize = sizeof byField;
  EXPECT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, &byField, 0));
  EXPECT_EQ(byField.iCaptionWidth, m.iCaptionWidth);
  // a record too small for the answer is left as it is
  NONCLIENTMETRICS small{};
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 8, &small, 0));
  EXPECT_EQ(small.iBorderWidth, 0);
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, nullptr, 0));
}

// A window that refuses clicks (as one disabled by a modal dialog does).
LRESULT CALLBACK Refusing(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCHITTEST) return HTERROR;
  return DefWindowProc(h, m, w, l);
}

TEST_F(ScreenDcTest, ARefusedClickBeepsAndTheBeepIsCounted) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Refusing;
  wc.lpszClassName = "RefusingClicks";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "RefusingClicks", "", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr, nullptr, nullptr,
                          nullptr);
  const unsigned before = quilex::user::BeepCount();
  quilex::offscreen::Click(510, 510);
  EXPECT_EQ(quilex::user::BeepCount(), before + 1);
  MessageBeep(0x10 /* MB_ICONHAND */);
  EXPECT_EQ(quilex::user::BeepCount(), before + 2);
  EXPECT_EQ(quilex::user::LastBeepType(), 0x10u);
  DestroyWindow(h);
}

}  // namespace

// The wrappers CDC::FromHandle and CGdiObject::FromHandle make for handles
// without an object of their own last until the thread's idle time: a
// window drawn again and again through new DCs and brushes keeps nothing
// once the thread has been idle.
TEST_F(ScreenDcTest, IdleTimeFreesTheTemporaryWrappersOfDcsAndDrawingObjects) {
  HWND h = Solid(RGB(10, 20, 30), RECT{0, 0, 60, 40});
  CWinThread thread;
  auto draw = [&] {
    HDC dc = GetDC(h);
    CDC* pDC = CDC::FromHandle(dc);
    HBRUSH b = CreateSolidBrush(RGB(200, 0, 0));
    CRect r(0, 0, 10, 10);
    pDC->FillRect(&r, CBrush::FromHandle(b));
    ReleaseDC(h, dc);
    DeleteObject(b);
    thread.OnIdle(1);
  };
  for (int i = 0; i < 50; ++i) draw();
  const long long before = quilex::testing::HeapInUse();
  for (int i = 0; i < 1000; ++i) draw();
  EXPECT_LT(quilex::testing::HeapInUse() - before, 4000) << "bytes kept by 1,000 drawings";
  EXPECT_EQ(PixelOf(h, 5, 5), RGB(200, 0, 0));

  // A handler that pumps (a long operation) runs idle time with wrappers of
  // its own in hand: they stay until the work has ended.
  static CWinThread* s_thread = &thread;
  WNDCLASS wc{};
  wc.lpszClassName = "IdleWhileWorking";
  wc.lpfnWndProc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg != WM_USER) return DefWindowProc(w, msg, wp, lp);
    HBRUSH b = (HBRUSH)GetStockObject(GRAY_BRUSH);
    CBrush* held = CBrush::FromHandle(b);
    s_thread->OnIdle(1);
    return held->GetSafeHandle() == b;
  };
  RegisterClass(&wc);
  HWND worker = CreateWindowEx(0, "IdleWhileWorking", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessage(worker, WM_USER, 0, 0), 1);
  DestroyWindow(worker);
  DestroyWindow(h);
}

// The caption and menu rows and the system's non-client fonts grow with the
// desktop's text size (the screen's logical resolution): 8 points at any
// resolution, and the rows as high as they are at 96 dpi times the text's
// growth, so that their text is whole in them; at 96 dpi as they always were.
TEST_F(ScreenDcTest, CaptionsMenusAndTheirFontsFollowTheTextSize) {
  struct Case {
    int dpi;
    int caption, menu, smallCaption;
  } cases[] = {{96, 19, 19, 15}, {120, 24, 24, 19}, {144, 29, 29, 23}, {192, 38, 38, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
    quilex::SetScreenDpi(c.dpi);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), c.menu);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMCAPTION), c.smallCaption);
    EXPECT_GE(GetSystemMetrics(SM_CYMIN), c.caption + 2 * GetSystemMetrics(SM_CYFRAME));
    NONCLIENTMETRICS n{};
    n.cbSize = sizeof n;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof n, &n, 0));
    const LONG eight = -std::lround(8 * c.dpi / 72.0);
    HDC dc = CreateCompatibleDC(nullptr);
    struct Row {
      const LOGFONT& font;
      int height;  // of the row the font's text stands in
    } rows[] = {{n.lfCaptionFont, c.caption},
                {n.lfSmCaptionFont, c.smallCaption},
                {n.lfMenuFont, c.menu},
                {n.lfMessageFont, c.caption},
                {n.lfStatusFont, c.menu}};
    for (const Row& row : rows) {
      EXPECT_EQ(row.font.lfHeight, eight);
      HFONT font = CreateFontIndirect(&row.font);
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      EXPECT_LE(tm.tmHeight, row.height) << "the text is cut by its row";
      SelectObject(dc, old);
      DeleteObject(font);
    }
    DeleteDC(dc);
  }
  quilex::SetScreenDpi(0);  // none: 96
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}
