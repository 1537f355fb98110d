// GDI objects: handles, selection, deletion, stock objects and the class wrappers.
#include <gtest/gtest.h>

#include "pixel_support.h"

#include <platform/metafile.h>

#include <atomic>
#include <thread>

using gditest::Canvas;

TEST(GdiObjects, StaleAndForeignHandlesAreRefused) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  EXPECT_EQ(GetObjectType(pen), (DWORD)OBJ_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  HPEN next = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));  // a new object never takes an old handle
  EXPECT_NE(next, pen);
  EXPECT_EQ(GetObjectType(pen), 0u);
  DeleteObject(next);
  int local = 0;
  EXPECT_EQ(GetObjectType(&local), 0u);
  Canvas c(4, 4);
  EXPECT_EQ(SelectObject(c.dc, pen), nullptr);
  EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(&local), 0, 0, 2, 2));
  // stock objects survive DeleteObject
  HGDIOBJ black = GetStockObject(BLACK_PEN);
  EXPECT_TRUE(DeleteObject(black));
  EXPECT_EQ(GetObjectType(black), (DWORD)OBJ_PEN);
  // a handle another thread has just used dies for it too when deleted here
  HBRUSH shared = CreateSolidBrush(RGB(4, 5, 6));
  DWORD seen[2] = {0, 0};
  std::atomic<int> step{0};
  std::thread other([&] {
    seen[0] = GetObjectType(shared);
    step = 1;
    while (step != 2) std::this_thread::yield();
    seen[1] = GetObjectType(shared);
  });
  while (step != 1) std::this_thread::yield();
  DeleteObject(shared);
  step = 2;
  other.join();
  EXPECT_EQ(seen[0], (DWORD)OBJ_BRUSH);
  EXPECT_EQ(seen[1], 0u);
}

TEST(GdiObjects, DeletingASelectedObjectWaitsForItsRelease) {
  Canvas c(8, 8);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, red);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_EQ(GetObjectType(red), 0u);  // the handle is dead at once
  RECT r{0, 0, 4, 4};
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 0, 0, 5, 5);  // ...but the DC still paints with it
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  SelectObject(c.dc, old);  // released here
  (void)r;
  // a bitmap selected into one memory DC cannot be selected into another
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(a, bm), nullptr);
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  DeleteDC(a);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bm));
}

TEST(GdiObjects, GetObjectDescribesEachKind) {
  LOGPEN lp{};
  HPEN pen = CreatePen(PS_DASH, 0, RGB(9, 8, 7));
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), (int)sizeof lp);
  EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
  EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
  LOGBRUSH lb{};
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 1, 1));
  GetObject(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, (ULONG_PTR)HS_CROSS);
  BITMAP bm{};
  BYTE bits[4] = {0xF0, 0, 0x0F, 0};
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(mono, 4, back), 4);
  EXPECT_EQ(back[0], 0xF0);
  EXPECT_EQ(back[2], 0x0F);
  LOGFONT lf{};
  lf.lfHeight = -20;
  HFONT font = CreateFontIndirect(&lf);
  LOGFONT got{};
  GetObject(font, sizeof got, &got);
  EXPECT_EQ(got.lfHeight, -20);
  for (HGDIOBJ h : {(HGDIOBJ)pen, (HGDIOBJ)hatch, (HGDIOBJ)mono, (HGDIOBJ)font}) DeleteObject(h);
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);  // cosmetic pens are 1 wide
}

TEST(GdiObjects, WrappersReturnThePreviousSelection) {
  Canvas c(8, 8);
  CDC dc;
  dc.Attach(c.dc);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&red);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ((HGDIOBJ)old->m_hObject, GetStockObject(BLACK_PEN));  // a temporary wrapper
  CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
  EXPECT_EQ(dc.SelectObject(&blue), &red);  // the permanent one
  EXPECT_EQ(CDC::FromHandle(c.dc), &dc);
  dc.SelectObject(old);
  quilex::DeleteTempGdiObjects();
  dc.Detach();
  // temporary DC wrappers never delete the DC
  CDC* tmp = CDC::FromHandle(c.dc);
  ASSERT_NE(tmp, nullptr);
  quilex::DeleteTempGdiObjects();
  EXPECT_EQ(GetObjectType(c.dc), (DWORD)OBJ_MEMDC);
}

TEST(GdiObjects, AStockObjectHeldByAPlainWrapperComesBackAsItsOwnClass) {
  Canvas c(8, 8);
  CDC dc;
  dc.Attach(c.dc);
  // a stock brush and font selected through plain CGdiObject wrappers
  CGdiObject white, gui;
  ASSERT_TRUE(white.CreateStockObject(WHITE_BRUSH));
  ASSERT_TRUE(gui.CreateStockObject(DEFAULT_GUI_FONT));
  dc.SelectObject(&white);
  dc.SelectObject(&gui);
  CBrush red(RGB(255, 0, 0));
  CBrush* old = dc.SelectObject(&red);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CBrush)));
  EXPECT_EQ(old->GetSafeHandle(), GetStockObject(WHITE_BRUSH));
  LOGBRUSH lb{};
  ASSERT_TRUE(old->GetLogBrush(&lb));
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
  CFont* font = dc.GetCurrentFont();
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsKindOf(RUNTIME_CLASS(CFont)));
  dc.SelectObject(old);
  quilex::DeleteTempGdiObjects();
  dc.Detach();
}

namespace {
void DrawPicture(CDC& dc) {
  CBrush fill(RGB(20, 120, 220));
  CPen pen(PS_SOLID, 1, RGB(200, 0, 0));
  CBrush* ob = dc.SelectObject(&fill);
  CPen* op = dc.SelectObject(&pen);
  dc.Rectangle(4, 4, 30, 20);
  dc.FillSolidRect(10, 24, 12, 6, RGB(0, 160, 0));
  dc.SelectObject(ob);
  dc.SelectObject(op);
}
}  // namespace

// A metafile DC is a CDC with its own class record; what it records plays
// back where it is played, as drawn, and scaled into a frame when enhanced.
TEST(GdiMetaFile, RecordsADrawingThatPlaysBack) {
  CMetaFileDC meta;
  ASSERT_TRUE(meta.Create());
  CDC* asDC = &meta;
  EXPECT_TRUE(asDC->IsKindOf(RUNTIME_CLASS(CMetaFileDC)));
  CDC plain;
  EXPECT_FALSE(plain.IsKindOf(RUNTIME_CLASS(CMetaFileDC)));
  DrawPicture(meta);
  HMETAFILE mf = meta.Close();
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(meta.GetSafeHdc(), nullptr);
  EXPECT_EQ(GetObjectType(mf), (DWORD)OBJ_METAFILE);

  gditest::Canvas played(40, 40), direct(40, 40);
  ASSERT_TRUE(PlayMetaFile(played.dc, mf));
  CDC d;
  d.Attach(direct.dc);
  DrawPicture(d);
  d.Detach();
  EXPECT_TRUE(played.Snapshot() == direct.Snapshot());
  // played again, moved by the target's origin
  gditest::Canvas moved(40, 40);
  SetViewportOrgEx(moved.dc, 5, 3, nullptr);
  PlayMetaFile(moved.dc, mf);
  EXPECT_EQ(moved.At(5 + 12, 3 + 26), RGB(0, 160, 0));
  EXPECT_TRUE(DeleteMetaFile(mf));
  EXPECT_FALSE(DeleteMetaFile(mf));

  // enhanced: the frame (0.01 mm at 96 dpi: 40 px = 1058) scales into the target rectangle
  CMetaFileDC emeta;
  RECT frame{0, 0, 1058, 1058};
  ASSERT_TRUE(emeta.CreateEnhanced(nullptr, nullptr, &frame, "picture"));
  emeta.FillSolidRect(0, 0, 20, 20, RGB(250, 0, 0));
  HENHMETAFILE emf = emeta.CloseEnhanced();
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(CloseMetaFile(nullptr), nullptr);
  gditest::Canvas big(80, 80);
  RECT target{0, 0, 80, 80};
  ASSERT_TRUE(PlayEnhMetaFile(big.dc, emf, &target));
  EXPECT_EQ(big.At(38, 38), RGB(250, 0, 0));  // 20 px became 40
  EXPECT_EQ(big.At(42, 42), RGB(255, 255, 255));
  EXPECT_TRUE(DeleteEnhMetaFile(emf));
  // a recording dropped without Close leaves nothing behind
  {
    CMetaFileDC dropped;
    dropped.Create();
    dropped.FillSolidRect(0, 0, 5, 5, 0);
  }
}
