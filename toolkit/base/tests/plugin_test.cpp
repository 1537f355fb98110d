// The window plug-in's message contract, the memory DC's copy on
// destruction and the icon's size.
#include <toolkit/secplugin.h>

#include <platform/testing/session.h>

#include <gtest/gtest.h>

using velmora::foundation::SECMemDC;
using velmora::foundation::SECWndPlugIn;

namespace {

// The test compares this with absolute values, 0 and then 1, so another test that sends WM_SIZE
// through CountingPlugIn would upset those checks.
int g_sizeCalls = 0;

class CountingPlugIn : public SECWndPlugIn {
 public:
  afx_msg void OnSize(UINT, int, int) {
    ++g_sizeCalls;
    // Marks the message as handled, which makes OnWndMsg return TRUE to its caller.
    m_bExitMessage = 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingPlugIn, SECWndPlugIn)
ON_WM_SIZE()
END_MESSAGE_MAP()

class ToolkitPlugIn : public quilex::testing::SessionTest {};

TEST_F(ToolkitPlugIn, AnswersOnlyWhilePluggedInAndOverridesOneResult) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr));
  CountingPlugIn plug;
  LRESULT result = 7;
  // With no window attached, the message is refused and the handler must not run, hence the count
  // of 0 below.
  EXPECT_FALSE(plug.OnWndMsg(WM_SIZE, 0, MAKELPARAM(10, 10), &result));
  EXPECT_EQ(g_sizeCalls, 0);
  EXPECT_EQ(plug.DefWindowProc(WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(plug.PlugInTo(nullptr));
  ASSERT_TRUE(plug.PlugInTo(&host));
  EXPECT_TRUE(plug.IsPluggedIn());
  EXPECT_EQ(plug.GetSafeHwnd(), host.GetSafeHwnd());
  result = 0;
  EXPECT_TRUE(plug.OnWndMsg(WM_SIZE, 0, MAKELPARAM(10, 10), &result));
  EXPECT_EQ(g_sizeCalls, 1);
  EXPECT_TRUE(plug.m_bExitMessage);
  // The default procedure is reached only when a handler allows it.
  EXPECT_EQ(plug.DefWindowProc(WM_GETTEXTLENGTH, 0, 0), 0);
  plug.m_bDefaultProc = 1;
  // 4 is the length of the host's caption, "host", so the value shows that the call reached the
  // window's own procedure.
  EXPECT_EQ(plug.DefWindowProc(WM_GETTEXTLENGTH, 0, 0), 4);
  // CountingPlugIn maps no WM_MOVE, so both the TRUE and the 42 below can come only from this
  // override. It serves one message: the second WM_MOVE returns FALSE and leaves the zeroed result
  // alone.
  plug.SetResult(42);
  result = 0;
  EXPECT_TRUE(plug.OnWndMsg(WM_MOVE, 0, 0, &result));
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(plug.m_bExitMessage);  // flags are cleared for each message
  result = 0;
  EXPECT_FALSE(plug.OnWndMsg(WM_MOVE, 0, 0, &result));
  EXPECT_EQ(result, 0);
  plug.UnPlug();
  EXPECT_EQ(plug.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(plug.OnWndMsg(WM_SIZE, 0, 0, &result));
  // The host outlives a plug-in that goes while attached.
  {
    // Destroyed at the end of the block without UnPlug, so its destructor has to detach it and
    // leave the host window alive.
    CountingPlugIn second;
    second.PlugInTo(&host);
  }
  EXPECT_TRUE(::IsWindow(host.GetSafeHwnd()));
  host.DestroyWindow();
}

TEST_F(ToolkitPlugIn, MemoryDcCopiesItsRectangleWhenItGoes) {
  HDC screen = ::GetDC(nullptr);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(CDC::FromHandle(screen)));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(CDC::FromHandle(screen), 20, 20));
  CBitmap* old = target.SelectObject(&bmp);
  target.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  {
    SECMemDC mem(&target, 5, 5, 15, 15);
    // Drawing uses the target's coordinates. The last two arguments are width and height, so
    // pixels 5 to 14 turn green; after the copy, 14 is green while 4 and 15 stay white.
    mem.FillSolidRect(5, 5, 10, 10, RGB(0, 128, 0));
    EXPECT_EQ(target.GetPixel(6, 6), RGB(255, 255, 255));  // nothing shows before the end
  }
  EXPECT_EQ(target.GetPixel(6, 6), RGB(0, 128, 0));
  EXPECT_EQ(target.GetPixel(14, 14), RGB(0, 128, 0));
  EXPECT_EQ(target.GetPixel(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(target.GetPixel(15, 15), RGB(255, 255, 255));
  // A bitmap cannot be deleted while selected into a DC, and bmp is destroyed before target, so
  // the old one goes back first.
  target.SelectObject(old);
  ::ReleaseDC(nullptr, screen);
  bool threw = false;
  try {
    SECMemDC none(nullptr, 0, 0, 1, 1);
  } catch (CException* e) {
    // Exceptions caught by pointer are released through Delete, not the delete operator.
    e->Delete();
    threw = true;
  }
  EXPECT_TRUE(threw);
}

TEST_F(ToolkitPlugIn, IconSizeComesFromItsHotSpot) {
  SECIcon icon;
  EXPECT_EQ(icon.GetWidth(), -1);
  EXPECT_EQ(icon.GetHeight(), -1);
  EXPECT_FALSE(icon.LoadIcon(12345, 32, 32));  // no such resource
  EXPECT_EQ(icon.GetWidth(), -1);
  HDC screen = ::GetDC(nullptr);
  CBitmap mask, colour;
  ASSERT_TRUE(mask.CreateBitmap(12, 12, 1, 1, nullptr));
  ASSERT_TRUE(colour.CreateCompatibleBitmap(CDC::FromHandle(screen), 12, 12));
  // The hot spot is the centre of the 12 x 12 bitmaps, so twice either coordinate gives the
  // expected size.
  ICONINFO info{TRUE, 6, 6, static_cast<HBITMAP>(mask.GetSafeHandle()), static_cast<HBITMAP>(colour.GetSafeHandle())};
  // The system copies both bitmaps, so mask and colour keep their own handles and h needs its own
  // DestroyIcon.
  HICON h = ::CreateIconIndirect(&info);
  ASSERT_NE(h, nullptr);
  icon.SetIcon(h);
  EXPECT_EQ(icon.GetWidth(), 12);
  EXPECT_EQ(icon.GetHeight(), 12);
  icon.SetIcon(nullptr);
  EXPECT_EQ(icon.GetWidth(), 12);  // none keeps the old size
  ::DestroyIcon(h);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
