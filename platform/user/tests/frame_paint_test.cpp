// When BeginPaint draws a window's frame: only when something invalidated it,
// so that repainting part of the client area leaves the frame and scroll
// bars alone, and a frame that changed is drawn as a full redraw draws it.
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/session.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

namespace off = quilex::offscreen;

// Counts the WM_NCPAINT messages that windows receive and compares rendered pixels, to check frame
// painting on the offscreen backend. A window of the counting class adds to its entry in
// g_ncPaints before default handling; the fixture's helper resets that entry, forces a small paint
// and returns the new count. The map outlives a test, so SetUp clears it. The pixel tests pump
// pending paints first, then read the top-level window's cairo surface, where the child windows
// appear too.
std::map<HWND, int> g_ncPaints;

// Only counts: WM_PAINT also falls through to DefWindowProc, whose BeginPaint and EndPaint make
// the window valid again.
LRESULT CALLBACK Counting(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCPAINT) ++g_ncPaints[h];
  return DefWindowProc(h, m, w, l);
}

class FramePaintTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    WNDCLASS wc{};
    wc.lpfnWndProc = &Counting;
    wc.lpszClassName = "FramePaintCounting";
    // A system colour used as a class brush is passed as its index plus one, so that index 0 is
    // not taken for a null brush.
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    g_ncPaints.clear();
  }
  // How many WM_NCPAINT a paint of part of the client area sends.
  static int NcPaintsOfAPaint(HWND h) {
    g_ncPaints[h] = 0;
    RECT part{2, 2, 10, 10};
    // Only client pixels are invalidated here, so a WM_NCPAINT counted below comes from a frame
    // that was already invalid.
    InvalidateRect(h, &part, FALSE);
    // UpdateWindow sends WM_PAINT directly instead of queuing it, so the count is final when it
    // returns, without a pump.
    UpdateWindow(h);
    return g_ncPaints[h];
  }
};

TEST_F(FramePaintTest, BeginPaintDrawsTheFrameOnlyWhenItIsInvalid) {
  // Created without WS_VISIBLE, so nothing is drawn until ShowWindow, and without WS_CLIPCHILDREN,
  // which the case of the parent painting over its child depends on.
  HWND top = CreateWindowEx(0, "FramePaintCounting", "top", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 50, 50, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "FramePaintCounting", "", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 10, 10, 120,
                              80, top, nullptr, nullptr, nullptr);
  // Range 0 to 100 with a page of 10 allows positions up to 100 - 10 + 1 = 91, so the 40 set later
  // is not clamped.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(top, SB_VERT, &si, FALSE);
  SetScrollInfo(top, SB_HORZ, &si, FALSE);
  ShowWindow(top, SW_SHOW);
  off::Pump();
  EXPECT_GE(g_ncPaints[top], 1);  // shown: frame drawn
  EXPECT_GE(g_ncPaints[child], 1);

  // The cases share both windows and run in order, each starting from the state the last one left:
  // "the same scroll position again" expects 0 only because the case before it already moved the
  // bar to 40.
  struct Case {
    const char* what;
    HWND window;
    std::function<void()> change;
    int ncPaints;
  } cases[] = {
      {"nothing changed", top, [] {}, 0},
      {"nothing changed (child)", child, [] {}, 0},
      {"the whole client area invalidated", top, [&] { InvalidateRect(top, nullptr, TRUE); }, 0},
      {"a scroll position set without redraw", top,
       [&] {
         SCROLLINFO p{sizeof(p), SIF_POS, 0, 0, 0, 40, 0};
         SetScrollInfo(top, SB_VERT, &p, FALSE);
       },
       1},
      {"the same scroll position again", top,
       [&] {
         SCROLLINFO p{sizeof(p), SIF_POS, 0, 0, 0, 40, 0};
         SetScrollInfo(top, SB_VERT, &p, FALSE);
       },
       0},
      {"sized", top, [&] { SetWindowPos(top, nullptr, 0, 0, 320, 210, SWP_NOMOVE | SWP_NOZORDER); }, 1},
      {"moved (top-level: its image moves with it)", top,
       [&] { SetWindowPos(top, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 0},
      {"moved (child)", child, [&] { SetWindowPos(child, nullptr, 20, 14, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 1},
      {"frame changed", top,
       [&] { SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED); }, 1},
      {"RedrawWindow with RDW_FRAME", top, [&] { RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); }, 1},
      {"RedrawWindow without RDW_FRAME", top, [&] { RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE); }, 0},
      {"its parent, which does not clip it, painted over it", child, [&] { InvalidateRect(top, nullptr, TRUE); }, 1},
      {"hidden and shown again (child)", child,
       [&] {
         ShowWindow(child, SW_HIDE);
         ShowWindow(child, SW_SHOW);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(NcPaintsOfAPaint(c.window), c.ncPaints);
    EXPECT_EQ(NcPaintsOfAPaint(c.window), 0);  // drawn once, then valid again
  }
  DestroyWindow(top);
}

TEST_F(FramePaintTest, FramesChangedOrPaintedOverLookAsAFullRedrawDrawsThemAfterTheNextPaint) {
  HWND top = CreateWindowEx(0, "FramePaintCounting", "top", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 50, 50, 200,
                            150, nullptr, nullptr, nullptr, nullptr);
  // a bordered child that its parent does not clip
  CreateWindowEx(0, "FramePaintCounting", "", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 60, 40, top, nullptr, nullptr,
                 nullptr);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  off::Pump();
  cairo_surface_t* image = quilex::paint::WindowSurface(top);
  // Copies the whole image, row padding included, so later paints cannot alter a snapshot. The
  // flush must come before the pixel data is read directly.
  auto pixels = [&] {
    cairo_surface_flush(image);
    const unsigned char* p = cairo_image_surface_get_data(image);
    return std::vector<unsigned char>(
        p, p + cairo_image_surface_get_stride(image) * cairo_image_surface_get_height(image));
  };
  const std::vector<unsigned char> before = pixels();
  // With SIF_POS alone, the range and page set above stay as they are.
  si.fMask = SIF_POS;
  si.nPos = 80;
  SetScrollInfo(top, SB_VERT, &si, FALSE);
  EXPECT_EQ(pixels(), before);  // not drawn yet
  // Called for its paint, not its count: the invalid 8 x 8 client part must be enough to bring the
  // scroll bar up to date.
  NcPaintsOfAPaint(top);
  const std::vector<unsigned char> afterPaint = pixels();
  EXPECT_NE(afterPaint, before);
  // the whole tree: each frame drawn after the client of its parent
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(pixels(), afterPaint);
  DestroyWindow(top);
}

LRESULT CALLBACK PaintsRed(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &rc, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// A parent that does not clip its children paints over them: the children
// its invalidated part overlaps paint their client areas again after it,
// those of a parent that clips them and those outside the part do not.
TEST_F(FramePaintTest, ChildrenOverlappedByTheInvalidPartOfAParentThatDoesNotClipThemPaintAgain) {
  // No background brush is set, so red pixels can come only from the WM_PAINT handler.
  WNDCLASS wc{};
  wc.lpfnWndProc = &PaintsRed;
  wc.lpszClassName = "FramePaintRed";
  RegisterClass(&wc);
  // Both values are unsigned long because a braced list in a range-for needs a single element
  // type.
  for (DWORD clip : {0ul, (unsigned long)WS_CLIPCHILDREN}) {
    SCOPED_TRACE(clip);
    HWND top = CreateWindowEx(0, "FramePaintCounting", "top", WS_POPUP | WS_VISIBLE | clip, 50, 50, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
    // In top's coordinates a spans 10,10 to 70,50, b spans 100,10 to 160,50 and inner 15,15 to
    // 35,35. The probe at 20,20 therefore hits inner, 60,40 hits a outside inner, and 110,20 hits
    // b.
    HWND a =
        CreateWindowEx(0, "FramePaintRed", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, top, nullptr, nullptr, nullptr);
    HWND b =
        CreateWindowEx(0, "FramePaintRed", "", WS_CHILD | WS_VISIBLE, 100, 10, 60, 40, top, nullptr, nullptr, nullptr);
    // a grandchild inside a
    HWND inner =
        CreateWindowEx(0, "FramePaintRed", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, a, nullptr, nullptr, nullptr);
    off::Pump();
    cairo_surface_t* image = quilex::paint::WindowSurface(top);
    // Reads one 4-byte pixel as a native-endian integer; the mask drops the top byte, which holds
    // no colour.
    auto red = [&](int x, int y) {
      cairo_surface_flush(image);
      const unsigned char* p = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + x * 4;
      uint32_t v;
      std::memcpy(&v, p, 4);
      return (v & 0xFFFFFF) == 0xFF0000;
    };
    ASSERT_TRUE(red(20, 20) && red(110, 20));
    // the part covers a and its grandchild, not b
    RECT part{0, 0, 80, 60};
    InvalidateRect(top, &part, TRUE);
    // The update regions must be checked before the pump, since painting empties them.
    EXPECT_EQ(GetUpdateRect(a, nullptr, FALSE), clip == 0);
    EXPECT_EQ(GetUpdateRect(inner, nullptr, FALSE), clip == 0);
    EXPECT_FALSE(GetUpdateRect(b, nullptr, FALSE));
    off::Pump();
    EXPECT_TRUE(red(20, 20));
    EXPECT_TRUE(red(60, 40));
    EXPECT_TRUE(red(110, 20));
    (void)inner;
    DestroyWindow(top);
  }
}

}  // namespace
