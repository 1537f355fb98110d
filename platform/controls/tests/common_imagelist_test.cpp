// Image lists: cutting pictures into images, masks, drawing styles, edits.
#include "common_fixture.h"

#include <vector>

using qxtest::ControlsTest;

namespace {

// A picture of `n` images of 4x4: image k is filled with colours[k] except a
// white top-left pixel (the mask colour).
HBITMAP Strip(const std::vector<COLORREF>& colours) {
  const int w = 4 * (int)colours.size();
  std::vector<uint32_t> px((size_t)w * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = (x % 4 == 0 && y == 0) ? RGB(255, 255, 255) : colours[(size_t)x / 4];
      px[(size_t)y * (size_t)w + (size_t)x] =
          ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
    }
  return CreateBitmap(w, 4, 1, 32, px.data());
}

// Draws image i at (0,0) of a 6x6 memory picture filled with `ground`; gives
// the colours of pixel (0,0) (the masked one) and (1,1).
std::pair<COLORREF, COLORREF> DrawOn(HIMAGELIST il, int i, UINT style, COLORREF ground) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(screen, 6, 6);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 6, 6};
  HBRUSH b = CreateSolidBrush(ground);
  FillRect(dc, &all, b);
  DeleteObject(b);
  ImageList_Draw(il, i, dc, 0, 0, style);
  std::pair<COLORREF, COLORREF> out{GetPixel(dc, 0, 0), GetPixel(dc, 1, 1)};
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  return out;
}

const COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 220), kGround = RGB(90, 90, 90);

}  // namespace

TEST_F(ControlsTest, ImageListCutsMasksAndDrawsInItsStyles) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_MASK | ILC_COLOR24, 2, 2);
  HBITMAP strip = Strip({kRed, kGreen, kBlue});
  ASSERT_EQ(ImageList_AddMasked(il, strip, RGB(255, 255, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  EXPECT_EQ(ImageList_Add(il, strip, nullptr), 3);  // no mask picture: every pixel drawn
  EXPECT_EQ(ImageList_GetImageCount(il), 6);

  struct Case {
    int image;
    UINT style;
    COLORREF bk;
    COLORREF corner, inside;
  } cases[] = {
      {1, ILD_TRANSPARENT, CLR_NONE, kGround, kGreen},             // the mask colour lets the ground through
      {1, ILD_NORMAL, CLR_NONE, kGround, kGreen},                  // no background colour: transparent too
      {2, ILD_NORMAL, RGB(255, 255, 0), RGB(255, 255, 0), kBlue},  // the list's background fills the mask
      {2, ILD_TRANSPARENT, RGB(255, 255, 0), kGround, kBlue},
      {0, ILD_MASK, CLR_NONE, RGB(255, 255, 255), RGB(0, 0, 0)},
      {4, ILD_TRANSPARENT, CLR_NONE, RGB(255, 255, 255), kGreen},  // added without a mask
  };
  for (const Case& c : cases) {
    ImageList_SetBkColor(il, c.bk);
    auto got = DrawOn(il, c.image, c.style, kGround);
    EXPECT_EQ(got.first, c.corner) << "image " << c.image << " style " << c.style;
    EXPECT_EQ(got.second, c.inside) << "image " << c.image << " style " << c.style;
  }
  // selected: half the highlight colour over the image
  ImageList_SetBkColor(il, CLR_NONE);
  auto sel = DrawOn(il, 0, ILD_TRANSPARENT | ILD_SELECTED, kGround);
  EXPECT_EQ(sel.first, kGround);
  EXPECT_NE(sel.second, kRed);

  // remove, replace, and the answers to bad indexes and handles
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(DrawOn(il, 0, ILD_TRANSPARENT, kGround).second, kGreen);
  HBITMAP red = Strip({kRed});
  EXPECT_TRUE(ImageList_Replace(il, 1, red, nullptr));
  EXPECT_EQ(DrawOn(il, 1, ILD_TRANSPARENT, kGround).second, kRed);
  EXPECT_FALSE(ImageList_Replace(il, 9, red, nullptr));
  EXPECT_FALSE(ImageList_Remove(il, 9));
  EXPECT_FALSE(ImageList_Draw(il, 9, GetDC(nullptr), 0, 0, ILD_NORMAL));
  EXPECT_EQ(ImageList_AddMasked(il, nullptr, CLR_NONE), -1);
  EXPECT_TRUE(ImageList_RemoveAll(il));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_EQ(ImageList_Create(0, 4, ILC_MASK, 1, 1), nullptr);
  DeleteObject(strip);
  DeleteObject(red);
}

TEST_F(ControlsTest, ImageListWrapperCutsABitmapWithAMaskColour) {
  CBitmap bmp;
  bmp.Attach(Strip({kRed, kGreen}));
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_MASK | ILC_COLOR4, 2, 1));
  EXPECT_EQ(list.Add(&bmp, RGB(255, 255, 255)), 0);
  EXPECT_EQ(list.GetImageCount(), 2);
  EXPECT_EQ(CImageList::FromHandle(list.m_hImageList), &list);
  auto got = DrawOn(list, 1, ILD_NORMAL, kGround);
  EXPECT_EQ(got.first, kGround);
  EXPECT_EQ(got.second, kGreen);
  // a handle nobody wraps gets a temporary wrapper that does not own it
  HIMAGELIST raw = ImageList_Create(2, 2, ILC_COLOR, 1, 1);
  CImageList* temp = CImageList::FromHandle(raw);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hImageList, raw);
  EXPECT_TRUE(ImageList_Destroy(raw));
  EXPECT_TRUE(list.DeleteImageList());
  EXPECT_EQ(list.GetImageCount(), 0);
}
