// Dense images (a window's on a screen of two or three pixels per unit):
// every drawing keeps the picture it makes on an ordinary image, each of its
// pixels a block of the dense image's pixels, while text is drawn at the
// dense image's own resolution; and the screen's logical resolution sets
// the size of fonts given in points.
#include <cairo.h>
#include <gtest/gtest.h>

#include <platform/cdc.h>
#include <platform/gdi.h>
#include <platform/gdisurface.h>
#include <platform/testing/property.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A window-like image: `k` pixels each way per device unit, white, and a DC
// on it whose device (0,0) lies at `origin` (a client area inside a frame).
struct DenseImage {
  DenseImage(int w, int h, int k, POINT origin = {0, 0}) : width(w), height(h), scale(k) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, (w + origin.x) * k, (h + origin.y) * k);
    cairo_surface_set_device_scale(surface, k, k);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    dc = quilex::CreateDCForSurface(surface, origin, SIZE{w, h}, nullptr);
    at = origin;
  }
  ~DenseImage() {
    DeleteDC(dc);
    cairo_surface_destroy(surface);
  }
  DenseImage(const DenseImage&) = delete;
  DenseImage& operator=(const DenseImage&) = delete;
  // the pixel (px, py) of the image itself
  uint32_t Pixel(int px, int py) const {
    cairo_surface_flush(surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                             (size_t)py * cairo_image_surface_get_stride(surface))[px] &
           0xFFFFFF;
  }
  // the pixels of device point (x, y): the block of k x k
  uint32_t Block(int x, int y, int sx, int sy) const { return Pixel((x + at.x) * scale + sx, (y + at.y) * scale + sy); }
  int width, height, scale;
  POINT at;
  cairo_surface_t* surface = nullptr;
  HDC dc = nullptr;
};

// One drawing of the generated scenes: the same calls on any DC.
struct Step {
  int kind;
  int a, b, c, d;
  COLORREF color;
  int mix;
};

std::vector<Step> Scene(unsigned seed, int w, int h) {
  std::mt19937 rng(seed);
  auto coord = [&](int n) { return (int)(rng() % (unsigned)(n + 20)) - 10; };
  std::vector<Step> steps;
  const int n = 6 + (int)(rng() % 10);
  const int mixes[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MASKPEN, R2_MERGEPEN};
  for (int i = 0; i < n; ++i) {
    Step s{};
    s.kind = (int)(rng() % 8);
    s.a = coord(w), s.b = coord(h), s.c = coord(w), s.d = coord(h);
    s.color = RGB(rng() % 256, rng() % 256, rng() % 256);
    s.mix = mixes[rng() % 5];
    steps.push_back(s);
  }
  return steps;
}

void Draw(HDC dc, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    RECT r{std::min(s.a, s.c), std::min(s.b, s.d), std::max(s.a, s.c), std::max(s.b, s.d)};
    switch (s.kind) {
      case 0: {
        HBRUSH b = CreateSolidBrush(s.color);
        FillRect(dc, &r, b);
        DeleteObject(b);
        break;
      }
      case 1: {  // a one-pixel line in a mix
        HPEN p = CreatePen(s.kind % 2 ? PS_SOLID : PS_DOT, 1, s.color);
        HGDIOBJ old = SelectObject(dc, p);
        SetROP2(dc, s.mix);
        MoveToEx(dc, s.a, s.b, nullptr);
        LineTo(dc, s.c, s.d);
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, old);
        DeleteObject(p);
        break;
      }
      case 2: InvertRect(dc, &r); break;
      case 3: PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT); break;
      case 4: {  // a part of the picture copied within it, or mixed into it
        BitBlt(dc, s.c, s.d, 30, 20, dc, s.a, s.b, s.mix == R2_XORPEN ? SRCINVERT : SRCCOPY);
        break;
      }
      case 5: {
        RECT scroll{0, 0, 60, 50};
        ScrollDC(dc, s.a % 7, s.b % 5, &scroll, &scroll, nullptr, nullptr);
        break;
      }
      case 6: {  // an outlined rectangle with a dotted pen
        HPEN p = CreatePen(PS_DOT, 1, s.color);
        HGDIOBJ oldPen = SelectObject(dc, p), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        SetROP2(dc, s.mix);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(p);
        break;
      }
      default: SetPixel(dc, s.a, s.b, s.color); break;
    }
  }
}

// The dark pixels of a picture that are neither white nor the ink's full
// colour: the soft edges of glyphs.
int HalfTones(const DenseImage& img, RECT units) {
  int n = 0;
  for (int py = units.top * img.scale; py < units.bottom * img.scale; ++py)
    for (int px = units.left * img.scale; px < units.right * img.scale; ++px) {
      const int g = (int)(img.Pixel(px, py) & 0xFF);
      n += g > 20 && g < 235;
    }
  return n;
}

}  // namespace

// How a view paints: straight onto the window's DC, or through a picture
// of its own (a memory DC holding a bitmap made compatible with the
// window's DC), copied to the window at the end.
enum class Road { Window, Buffered };

// Draws `draw` on `img` by the road; the picture's DC is handed to `read`
// before it goes (the window's own where there is none).
template <typename Draw, typename Read>
void Paint(DenseImage& img, Road road, Draw draw, Read read) {
  if (road == Road::Window) {
    draw(img.dc);
    read(img.dc);
    return;
  }
  HDC mem = CreateCompatibleDC(img.dc);
  HBITMAP bitmap = CreateCompatibleBitmap(img.dc, img.width, img.height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, img.width, img.height, WHITENESS);
  draw(mem);
  read(mem);
  BitBlt(img.dc, 0, 0, img.width, img.height, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

// Whatever is drawn (fills, lines and outlines in every mix, inversions,
// copies and mixes of the picture into itself, scrolls, single pixels), a
// dense image shows the ordinary image's picture, each pixel a block, and
// GetPixel reads the ordinary one's colours: drawn on the window's DC, and
// drawn through a picture of the view's own and copied to the window.
TEST(GdiDense, EveryDrawingShowsTheOrdinaryPictureInBlocks) {
  const int w = 64, h = 48;
  quilex::testing::CaseWatch watch("GdiDense.EveryDrawingShowsTheOrdinaryPictureInBlocks");
  for (unsigned seed : quilex::testing::PropertySeeds(40)) {
    for (Road road : {Road::Window, Road::Buffered})
      for (int k : {2, 3}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", scale " + std::to_string(k) +
                     (road == Road::Buffered ? ", through a compatible bitmap" : ", on the window"));
        watch.Start("seed " + std::to_string(seed));
        const std::vector<Step> steps = Scene(seed, w, h);
        DenseImage one(w, h, 1, POINT{3, 5}), dense(w, h, k, POINT{3, 5});
        std::vector<COLORREF> readOne, readDense;
        auto reader = [&](std::vector<COLORREF>& out) {
          return [&out](HDC dc) {
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
          };
        };
        Paint(
            one, road, [&](HDC dc) { Draw(dc, steps); }, reader(readOne));
        Paint(
            dense, road, [&](HDC dc) { Draw(dc, steps); }, reader(readDense));
        int bad = 0;
        for (int y = 0; y < h && bad < 5; ++y)
          for (int x = 0; x < w && bad < 5; ++x) {
            const uint32_t want = one.Block(x, y, 0, 0);
            for (int sy = 0; sy < k; ++sy)
              for (int sx = 0; sx < k; ++sx)
                if (dense.Block(x, y, sx, sy) != want) {
                  ADD_FAILURE() << "at " << x << "," << y << " (" << sx << "," << sy << "): " << std::hex
                                << dense.Block(x, y, sx, sy) << " for " << want;
                  ++bad;
                  sx = sy = k;
                }
            EXPECT_EQ(GetPixel(dense.dc, x, y), GetPixel(one.dc, x, y)) << x << "," << y;
          }
        EXPECT_EQ(readDense, readOne) << "GetPixel on the DC drawn on";
        watch.End();
      }
  }
}

// Text on a dense image is drawn at its resolution: the glyphs have the
// soft edges of their outlines at every pixel (not blocks of a doubled
// picture), where text of the size in pixels draws them on an ordinary
// image; its extents stay those of the ordinary image.  Drawn through a
// picture of the view's own and copied to the window, it is the picture
// drawn on the window itself, pixel for pixel.
TEST(GdiDense, TextIsDrawnAtTheImagesResolution) {
  std::vector<uint32_t> onWindow[4];  // by scale: the picture drawn on the window
  for (Road road : {Road::Window, Road::Buffered})
    for (int k : {2, 3}) {
      SCOPED_TRACE("scale " + std::to_string(k) + (road == Road::Buffered ? ", through a compatible bitmap" : ""));
      DenseImage dense(120, 40, k), big(120 * k, 40 * k, 1);
      auto write = [](HDC dc, int height, int at) {
        HFONT f = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, at, at, "g", 1);
        SIZE size{};
        GetTextExtentPoint32(dc, "Wag", 3, &size);
        SelectObject(dc, old);
        DeleteObject(f);
        return size;
      };
      SIZE unit{};
      Paint(
          dense, road, [&](HDC dc) { unit = write(dc, 24, 4); }, [](HDC) {});
      write(big.dc, 24 * k, 4 * k);
      HDC plain = CreateCompatibleDC(nullptr);
      const SIZE ordinary = write(plain, 24, 4);
      DeleteDC(plain);
      EXPECT_EQ(unit.cx, ordinary.cx);
      EXPECT_EQ(unit.cy, ordinary.cy);
      // blocks that are not one colour: none in a doubled picture
      int mixed = 0, inked = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          const uint32_t first = dense.Block(x, y, 0, 0);
          bool one = true, ink = false;
          for (int sy = 0; sy < k; ++sy)
            for (int sx = 0; sx < k; ++sx) {
              one = one && dense.Block(x, y, sx, sy) == first;
              ink = ink || dense.Block(x, y, sx, sy) != 0xFFFFFF;
            }
          mixed += !one;
          inked += ink;
        }
      EXPECT_GT(inked, 20);
      EXPECT_GT(mixed * 3, inked) << "most inked units are blocks of one colour: a scaled picture";
      // the glyph is the one drawn k times as large on an ordinary image (where
      // the units' layout puts it: within a few pixels of that one's place)
      int differ = INT32_MAX, dark = 0;
      for (int py = 0; py < 40 * k; ++py)
        for (int px = 0; px < 40 * k; ++px) dark += (dense.Pixel(px, py) & 0xFF) < 128;
      for (int dy = -k - 1; dy <= k + 1; ++dy)
        for (int dx = -k - 1; dx <= k + 1; ++dx) {
          int n = 0;
          for (int py = 4; py < 36 * k; ++py)
            for (int px = 4; px < 36 * k; ++px) {
              const int a = (int)(dense.Pixel(px, py) & 0xFF), b = (int)(big.Pixel(px + dx, py + dy) & 0xFF);
              n += std::abs(a - b) > 96;
            }
          differ = std::min(differ, n);
        }
      if (const char* dir = std::getenv("QUILEX_DENSE_PICTURES")) {
        cairo_surface_write_to_png(dense.surface, (std::string(dir) + "/dense" + std::to_string(k) +
                                                   (road == Road::Buffered ? "-buffered" : "") + ".png")
                                                      .c_str());
        cairo_surface_write_to_png(big.surface, (std::string(dir) + "/big" + std::to_string(k) + ".png").c_str());
      }
      std::vector<uint32_t> picture;
      for (int py = 0; py < 40 * k; ++py)
        for (int px = 0; px < 120 * k; ++px) picture.push_back(dense.Pixel(px, py));
      if (road == Road::Window) onWindow[k] = picture;
      else EXPECT_TRUE(picture == onWindow[k]) << "the copied picture is not the one drawn on the window";
      EXPECT_GT(dark, 30);
      EXPECT_LT(differ * 10, dark) << differ << " of " << dark << " pixels differ from the large glyph's";
      EXPECT_GT(HalfTones(dense, RECT{0, 0, 40, 40}), HalfTones(big, RECT{0, 0, 40 * k, 40 * k}) / 2);
    }
}

// A bitmap copied onto a dense image is drawn once at its density, smoothed
// inside and with its own colours at its edges, not its neighbours' in its
// strip.
TEST(GdiDense, ABitmapIsDrawnOnceAtTheDensityWithItsOwnEdges) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateBitmap(32, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  RECT left{0, 0, 16, 16}, right{16, 0, 32, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(mem, &left, red);
  FillRect(mem, &right, blue);
  DenseImage dense(40, 40, 2);
  BitBlt(dense.dc, 10, 10, 16, 16, mem, 0, 0, SRCCOPY);  // the red one alone
  for (int y = 10; y < 26; ++y)
    for (int x = 10; x < 26; ++x)
      for (int s = 0; s < 2; ++s) EXPECT_EQ(dense.Block(x, y, s, s), 0xFF0000u) << x << "," << y;
  EXPECT_EQ(dense.Block(26, 10, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(dense.Block(9, 9, 1, 1), 0xFFFFFFu);
  SelectObject(mem, old);
  DeleteObject(strip);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteDC(mem);
}

// A 16 x 12 bitmap made compatible with `like`, handed to `fill` selected
// into a memory DC.
template <typename Fill>
HBITMAP OnNewBitmap(HDC like, Fill fill) {
  HBITMAP bm = CreateCompatibleBitmap(like, 16, 12);
  HDC mem = CreateCompatibleDC(like);
  HGDIOBJ old = SelectObject(mem, bm);
  fill(mem, bm);
  SelectObject(mem, old);
  DeleteDC(mem);
  return bm;
}

// Pixels the program reads or writes itself stay one per unit, whatever
// DC its bitmap was made for: its size, GetDIBits, GetBitmapBits, GetPixel
// and the patterns made of it give what they give at scale 1, and a bitmap
// of such pixels is drawn onto a dense image as any bitmap of unit pixels.
TEST(GdiDense, PixelsTheProgramHandlesStayOnePerUnit) {
  const int w = 16, h = 12;
  std::mt19937 rng(7);
  std::vector<uint32_t> bits((size_t)w * h);  // top-down 32-bit rows
  for (uint32_t& b : bits) b = rng() & 0xFFFFFF;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  DenseImage window(40, 30, 2);
  struct Way {
    const char* name;
    bool drawnAsUnitPixels;  // (one set pixel by pixel on a dense DC is drawn in blocks)
    HBITMAP (*make)(HDC window, const std::vector<uint32_t>& bits, const BITMAPINFO& bi);
  } ways[] = {
      {"CreateBitmap with bits", true,
       [](HDC, const std::vector<uint32_t>& b, const BITMAPINFO&) { return CreateBitmap(16, 12, 1, 32, b.data()); }},
      {"a DIB section", true,
       [](HDC, const std::vector<uint32_t>& b, const BITMAPINFO& info) {
         void* px = nullptr;
         HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &px, nullptr, 0);
         if (px) std::memcpy(px, b.data(), b.size() * 4);
         return bm;
       }},
      {"compatible, then SetDIBits", true,
       [](HDC dc, const std::vector<uint32_t>& b, const BITMAPINFO& info) {
         HBITMAP bm = CreateCompatibleBitmap(dc, 16, 12);
         SetDIBits(dc, bm, 0, 12, b.data(), &info, DIB_RGB_COLORS);
         return bm;
       }},
      {"compatible and selected, then SetBitmapBits", true,
       [](HDC dc, const std::vector<uint32_t>& b, const BITMAPINFO&) {
         return OnNewBitmap(dc, [&b](HDC mem, HBITMAP bm) {
           PatBlt(mem, 0, 0, 16, 12, WHITENESS);
           SetBitmapBits(bm, (DWORD)(b.size() * 4), b.data());
           EXPECT_EQ(GetPixel(mem, 5, 3), RGB(b[3 * 16 + 5] >> 16, (b[3 * 16 + 5] >> 8) & 0xFF, b[3 * 16 + 5] & 0xFF));
         });
       }},
      {"compatible, set pixel by pixel", false,
       [](HDC dc, const std::vector<uint32_t>& b, const BITMAPINFO&) {
         return OnNewBitmap(dc, [&b](HDC mem, HBITMAP) {
           for (int y = 0; y < 12; ++y)
             for (int x = 0; x < 16; ++x) {
               const uint32_t p = b[(size_t)y * 16 + x];
               SetPixel(mem, x, y, RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
             }
         });
       }},
  };
  // what a bitmap of the pixels gives: drawn one to one and as a pattern
  auto drawn = [&](HBITMAP bm) {
    DenseImage out(40, 30, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(out.dc, 3, 4, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    std::vector<uint32_t> picture;
    for (int py = 0; py < 60; ++py)
      for (int px = 0; px < 80; ++px) picture.push_back(out.Pixel(px, py));
    return picture;
  };
  auto patterned = [&](HBITMAP bm) {
    DenseImage out(40, 30, 2);
    HBRUSH brush = CreatePatternBrush(bm);
    RECT all{0, 0, 40, 30};
    FillRect(out.dc, &all, brush);
    DeleteObject(brush);
    std::vector<uint32_t> picture;
    for (int py = 0; py < 60; ++py)
      for (int px = 0; px < 80; ++px) picture.push_back(out.Pixel(px, py));
    return picture;
  };
  HBITMAP plain = CreateBitmap(w, h, 1, 32, bits.data());
  const std::vector<uint32_t> plainDrawn = drawn(plain), plainPattern = patterned(plain);
  DeleteObject(plain);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    HBITMAP bm = way.make(window.dc, bits, bi);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObject(bm, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmWidth, w);
    EXPECT_EQ(info.bmHeight, h);
    std::vector<uint32_t> read((size_t)w * h, 0);
    BITMAPINFO ask = bi;
    EXPECT_EQ(GetDIBits(window.dc, bm, 0, h, read.data(), &ask, DIB_RGB_COLORS), h);
    for (uint32_t& r : read) r &= 0xFFFFFF;
    EXPECT_EQ(read, bits) << "GetDIBits";
    std::vector<uint32_t> raw((size_t)w * h, 0);
    EXPECT_EQ(GetBitmapBits(bm, (LONG)(raw.size() * 4), raw.data()), (LONG)(raw.size() * 4));
    for (uint32_t& r : raw) r &= 0xFFFFFF;
    EXPECT_EQ(raw, bits) << "GetBitmapBits";
    EXPECT_EQ(patterned(bm), plainPattern) << "a pattern of it";
    if (way.drawnAsUnitPixels) {
      EXPECT_EQ(drawn(bm), plainDrawn) << "drawn onto a dense image";
    } else {  // its pixels in blocks
      const std::vector<uint32_t> picture = drawn(bm);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int s = 0; s < 4; ++s)
            EXPECT_EQ(picture[(size_t)((y + 4) * 2 + s / 2) * 80 + (x + 3) * 2 + s % 2], bits[(size_t)y * w + x])
                << x << "," << y;
    }
    DeleteObject(bm);
  }
}

// The screen's logical resolution is every screen and memory DC's
// LOGPIXELSX/Y, and a font given in points is as many pixels high as the
// resolution makes it, the stock fonts too (the GUI font 8 points, the
// system font 10); 96 when none is set.
TEST(GdiDense, FontsInPointsFollowTheScreensResolution) {
  struct Case {
    int dpi;
    int points;
    int pixels;       // the font's em height
    int gui, system;  // the stock fonts' em heights
  } cases[] = {{96, 9, 12, 11, 13},  {120, 9, 15, 13, 17},  {144, 9, 18, 16, 20},
               {192, 9, 24, 21, 27}, {120, 12, 20, 13, 17}, {144, 8, 16, 16, 20}};
  EXPECT_EQ(quilex::GetScreenDpi(), 96);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.points) + " points");
    quilex::SetScreenDpi(c.dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(c.points * 10, "Arial"));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -c.pixels);
    HGDIOBJ old = SelectObject(dc, (HFONT)font.m_hObject);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.pixels);
    SelectObject(dc, old);
    for (auto [stock, pixels] : {std::pair{DEFAULT_GUI_FONT, c.gui}, std::pair{SYSTEM_FONT, c.system}}) {
      LOGFONT stockLf{};
      ASSERT_EQ(GetObject(GetStockObject(stock), sizeof stockLf, &stockLf), (int)sizeof stockLf);
      EXPECT_EQ(stockLf.lfHeight, -pixels) << "stock font " << stock;
      old = SelectObject(dc, GetStockObject(stock));
      GetTextMetrics(dc, &tm);
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, pixels) << "stock font " << stock;
      SelectObject(dc, old);
    }
    DeleteDC(dc);
  }
  quilex::SetScreenDpi(0);  // none: 96
  EXPECT_EQ(quilex::GetScreenDpi(), 96);
  LOGFONT gui{};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(gui.lfHeight, -11);
}
