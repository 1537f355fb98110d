// Bitmaps, DIB conversion and DIB sections.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace quilex::gdi {
namespace {

// Converts pixels between the 32-bit Cairo image that a Bitmap draws with and the DIB and
// device-dependent layouts that programs hand in or read out. Rows pass through DecodeRow on the
// way in and EncodeRow on the way out, with ColorTable and GetMasks telling both how to read the
// format. A DIB section keeps two copies of its pixels, the image and the program's own dibBits,
// so DibToImage has to run before the image is read and ImageToDib after the image is changed. The
// parsers of packed DIBs and BMP files check sizes first, then use the same decoder.
constexpr int64_t kMaxPixels = int64_t(1) << 26;  // 256 MB of pixels
constexpr int kMaxSide = 65535;

// DIB rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
// bytes for 9 bytes of colour. The product is taken in 64 bits, so a wide row cannot overflow
// before the division.
int DibStride(int width, int bpp) { return (int)(((int64_t)width * bpp + 31) / 32 * 4); }

// Accepts uncompressed rows, and bit masks for 16 and 32 bits only; RLE data is refused because
// DecodeRow has no case for it. A negative height means top-down rows and is allowed.
bool ValidHeader(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0) return false;
  // INT32_MIN has no positive counterpart in an int, so it must be turned away before std::abs is
  // applied to the height.
  if (h.biHeight == INT32_MIN || h.biWidth > kMaxSide || std::abs(h.biHeight) > kMaxSide) return false;
  int64_t px = int64_t(h.biWidth) * std::abs(h.biHeight);
  if (px > kMaxPixels) return false;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return h.biCompression == BI_RGB;
    case 16:
    case 32: return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default: return false;
  }
}

// The table never has more entries than the depth can index, so an index that Nearest finds fits
// in the pixel's bits. A biClrUsed of 0 means a full table: 4 bits give 16 entries, or 10 when
// biClrUsed is 10.
int ColorCount(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  int n = 1 << h.biBitCount;
  if (h.biClrUsed && (int)h.biClrUsed < n) n = (int)h.biClrUsed;
  return n;
}

// The defaults are the layout of a plain 32-bit pixel, with red in bits 16 to 23, which is also
// how the image stores a pixel.
struct Masks {
  uint32_t r = 0xFF0000, g = 0xFF00, b = 0xFF;
};
// With BI_BITFIELDS the three masks are read directly behind the header, at biSize, so the caller
// must have 12 readable bytes there. Plain 16-bit pixels use five bits a channel.
Masks GetMasks(const BITMAPINFO* bi) {
  Masks m;
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  if (h.biCompression == BI_BITFIELDS) {
    const DWORD* f = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(bi) + h.biSize);
    m.r = f[0], m.g = f[1], m.b = f[2];
  } else if (h.biBitCount == 16) {
    m.r = 0x7C00, m.g = 0x03E0, m.b = 0x001F;
  }
  return m;
}
// Moves a channel down to bit 0 and stretches it to 0-255. With mask 0x7C00 the shift is 10 and
// max is 31, so a stored 16 gives 16 * 255 / 31 = 131 and a stored 31 gives 255. The zero test
// comes first because __builtin_ctz is undefined for 0.
uint8_t Extract(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  return (uint8_t)(((v & mask) >> shift) * 255 / max);
}
// The reverse of Extract, rounding to the nearest step: 131 with a five-bit mask gives (131 * 31 +
// 127) / 255 = 16, the value Extract made 131 from, so reading and writing back does not drift.
uint32_t Insert(uint8_t c, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  return ((uint32_t)(c * max + 127) / 255) << shift;
}

// Gives the table as image pixels (0xRRGGBB). With DIB_PAL_COLORS the entries are 16-bit palette
// indices instead of RGBQUADs, so the table in memory is half as long and each index is resolved
// to a colour here.
std::vector<uint32_t> ColorTable(const BITMAPINFO* bi, UINT usage) {
  std::vector<uint32_t> t;
  int n = ColorCount(bi->bmiHeader);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(bi) + bi->bmiHeader.biSize;
  for (int i = 0; i < n; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD idx = reinterpret_cast<const WORD*>(base)[i];
      t.push_back(ToPixel(PlainColor(PALETTEINDEX(idx))));
    } else {
      const RGBQUAD& q = reinterpret_cast<const RGBQUAD*>(base)[i];
      t.push_back((uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
    }
  }
  // When no entry was read, a black table of full size stands in, so an indexed format still has
  // something to look up and to match against.
  if (t.empty() && bi->bmiHeader.biBitCount <= 8) t.assign(size_t(1) << bi->bmiHeader.biBitCount, 0);
  return t;
}

// image row y of `img` <- DIB memory row
void DecodeRow(const uint8_t* src, int bpp, int width, const std::vector<uint32_t>& table, const Masks& m,
               uint32_t* dst) {
  // In 1-bit rows the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. In 4-bit rows
  // an even x is the high half of its byte. An index past a shortened table gives black instead of
  // reading beyond it.
  for (int x = 0; x < width; ++x) {
    uint32_t p = 0;
    switch (bpp) {
      case 1: {
        int i = (src[x >> 3] >> (7 - (x & 7))) & 1;
        p = i < (int)table.size() ? table[i] : 0;
        break;
      }
      case 4: {
        int i = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        p = i < (int)table.size() ? table[i] : 0;
        break;
      }
      case 8: {
        int i = src[x];
        p = i < (int)table.size() ? table[i] : 0;
        break;
      }
      case 16: {
        uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
        p = (uint32_t(Extract(v, m.r)) << 16) | (uint32_t(Extract(v, m.g)) << 8) | Extract(v, m.b);
        break;
      }
      case 24: p = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x]; break;
      case 32: {
        uint32_t v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (uint32_t(src[4 * x + 3]) << 24);
        p = (uint32_t(Extract(v, m.r)) << 16) | (uint32_t(Extract(v, m.g)) << 8) | Extract(v, m.b);
        break;
      }
    }
    // The top byte is cleared: the image is RGB24 and carries no alpha.
    dst[x] = p & 0xFFFFFF;
  }
}

// The entry with the smallest squared distance in red, green and blue. The first of equals wins
// and an exact match ends the search, so a colour listed twice is always written as its lower
// index.
int Nearest(const std::vector<uint32_t>& table, uint32_t p) {
  int best = 0;
  long bestD = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    long dr = long((table[i] >> 16) & 0xFF) - long((p >> 16) & 0xFF);
    long dg = long((table[i] >> 8) & 0xFF) - long((p >> 8) & 0xFF);
    long db = long(table[i] & 0xFF) - long(p & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) bestD = d, best = (int)i;
    if (d == 0) break;
  }
  return best;
}

void EncodeRow(const uint32_t* src, int bpp, int width, const std::vector<uint32_t>& table, const Masks& m,
               uint8_t* dst, int stride) {
  // The 1-bit and 4-bit cases only OR bits in, so the row must start at zero. This also gives the
  // padding bytes up to the stride a fixed value.
  std::memset(dst, 0, (size_t)stride);
  for (int x = 0; x < width; ++x) {
    uint32_t p = src[x] & 0xFFFFFF;
    switch (bpp) {
      case 1:
        if (Nearest(table, p)) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        break;
      case 4: dst[x >> 1] |= uint8_t(Nearest(table, p) << ((x & 1) ? 0 : 4)); break;
      case 8: dst[x] = (uint8_t)Nearest(table, p); break;
      case 16: {
        uint32_t v = Insert((p >> 16) & 0xFF, m.r) | Insert((p >> 8) & 0xFF, m.g) | Insert(p & 0xFF, m.b);
        dst[2 * x] = v & 0xFF;
        dst[2 * x + 1] = (v >> 8) & 0xFF;
        break;
      }
      case 24:
        dst[3 * x] = p & 0xFF;
        dst[3 * x + 1] = (p >> 8) & 0xFF;
        dst[3 * x + 2] = (p >> 16) & 0xFF;
        break;
      case 32: {
        uint32_t v = Insert((p >> 16) & 0xFF, m.r) | Insert((p >> 8) & 0xFF, m.g) | Insert(p & 0xFF, m.b);
        std::memcpy(dst + 4 * x, &v, 4);
        break;
      }
    }
  }
}

}  // namespace

// Rebuilds the image from dibBits. The program can write to that memory through the pointer it got
// from CreateDIBSection without any call here, so callers run this before they rely on the image.
// The whole bitmap is decoded each time.
void Bitmap::DibToImage() {
  if (!dib || !dibBits) return;
  // ColorTable and GetMasks expect a header with its table or masks right behind it, so the two
  // stored parts are joined again. Room for at least three entries is kept because GetMasks reads
  // three values; for BI_BITFIELDS dibColors holds the raw masks.
  std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max<size_t>(dibColors.size(), 3));
  std::memcpy(buf.data(), &dibHeader, sizeof dibHeader);
  if (!dibColors.empty()) std::memcpy(buf.data() + sizeof dibHeader, dibColors.data(), dibColors.size() * 4);
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(buf.data());
  auto table = ColorTable(bi, DIB_RGB_COLORS);
  Masks m = GetMasks(bi);
  int h = img->height, stride = DibStride(img->width, dibHeader.biBitCount);
  bool bottomUp = dibHeader.biHeight > 0;
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty after they are
  // written, or it may go on using what it had cached.
  cairo_surface_flush(img->surface);
  for (int j = 0; j < h; ++j) {
    // A positive height stores the bottom row first: with 10 rows, memory row 0 is image row 9.
    int y = bottomUp ? h - 1 - j : j;
    DecodeRow(dibBits + (size_t)j * stride, dibHeader.biBitCount, img->width, table, m, img->Row(y));
  }
  cairo_surface_mark_dirty(img->surface);
}

// Writes the image back into dibBits after it was changed. Indexed formats take the nearest colour
// of the section's own table, so colours outside the table are not kept. The image is only read
// here, so a flush is enough.
void Bitmap::ImageToDib() {
  if (!dib || !dibBits) return;
  std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max<size_t>(dibColors.size(), 3));
  std::memcpy(buf.data(), &dibHeader, sizeof dibHeader);
  if (!dibColors.empty()) std::memcpy(buf.data() + sizeof dibHeader, dibColors.data(), dibColors.size() * 4);
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(buf.data());
  auto table = ColorTable(bi, DIB_RGB_COLORS);
  Masks m = GetMasks(bi);
  int h = img->height, stride = DibStride(img->width, dibHeader.biBitCount);
  bool bottomUp = dibHeader.biHeight > 0;
  cairo_surface_flush(img->surface);
  for (int j = 0; j < h; ++j) {
    int y = bottomUp ? h - 1 - j : j;
    EncodeRow(img->Row(y), dibHeader.biBitCount, img->width, table, m, dibBits + (size_t)j * stride, stride);
  }
}

// Decodes DIB rows into an image; returns the number of rows set.
int DecodeDib(Image* img, int startScan, int lines, const void* bits, const BITMAPINFO* bi, UINT usage) {
  // `bits` points at the row for startScan, not at scan 0, and scans count from the bottom in a
  // bottom-up DIB: with H = 10 and startScan = 2 the first row given lands on image row 7. Scans
  // outside the DIB end the loop; scans outside the image are still counted but not stored.
  if (!bi || !bits || !ValidHeader(bi->bmiHeader)) return 0;
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  auto table = ColorTable(bi, usage);
  Masks m = GetMasks(bi);
  int H = std::abs(h.biHeight), stride = DibStride(h.biWidth, h.biBitCount);
  bool bottomUp = h.biHeight > 0;
  // Each row is decoded at the DIB's full width into this buffer first, as the DIB may be wider
  // than the image; only the part that fits is then copied.
  std::vector<uint32_t> row((size_t)h.biWidth);
  int done = 0;
  cairo_surface_flush(img->surface);
  for (int j = 0; j < lines; ++j) {
    int scan = startScan + j;
    if (scan < 0 || scan >= H) break;
    int y = bottomUp ? H - 1 - scan : scan;
    DecodeRow(static_cast<const uint8_t*>(bits) + (size_t)j * stride, h.biBitCount, h.biWidth, table, m, row.data());
    if (y >= 0 && y < img->height)
      std::memcpy(img->Row(y), row.data(), sizeof(uint32_t) * std::min(img->width, (int)h.biWidth));
    ++done;
  }
  cairo_surface_mark_dirty(img->surface);
  return done;
}

// The image gets the DIB's size whatever `bits` is. With null `bits` nothing is decoded, and the
// image is returned as it was constructed.
std::shared_ptr<Image> ImageFromDib(const void* bits, const BITMAPINFO* bi, UINT usage) {
  if (!bi || !ValidHeader(bi->bmiHeader)) return nullptr;
  auto img = std::make_shared<Image>(bi->bmiHeader.biWidth, std::abs(bi->bmiHeader.biHeight));
  if (bits) DecodeDib(img.get(), 0, img->height, bits, bi, usage);
  return img;
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

namespace {
// (`scale`: pixels each way per unit, for a bitmap drawn as densely as a
// dense screen's window; one where that many pixels are more than a bitmap
// may hold)
HBITMAP NewBitmap(int w, int h, int bpp, int scale = 1) {
  if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return nullptr;
  // An empty size gives a 1x1 monochrome bitmap, not a failure. Callers that go on to copy pixels
  // must therefore look at the image's size, not at the size they asked for.
  if (w == 0 || h == 0) w = h = 1, bpp = 1;
  // Monochrome bitmaps are never dense. Others fall back to one pixel a unit when the scaled image
  // would pass the limit: 5000 x 4000 at scale 2 is 80 million pixels, above 2^26 (about 67
  // million).
  if (bpp == 1 || int64_t(w) * h * scale * scale > kMaxPixels) scale = 1;
  Bitmap* b = new Bitmap;
  b->img = std::make_shared<Image>(w, h, scale);
  // Only two kinds exist inside: monochrome, and 32 bits for every other depth asked for.
  b->bpp = bpp == 1 ? 1 : 32;
  Register(b);
  return reinterpret_cast<HBITMAP>(H(b));
}

// Bits in the device-dependent layout: rows top-down, padded to 16 bits.
void SetDdbBits(Bitmap* b, const uint8_t* bits, int srcBpp) {
  Image* img = b->img.get();
  // Padding here is to 2 bytes, unlike a DIB's 4: 3 pixels of 24 bits take 10 bytes, where
  // DibStride gives 12.
  int stride = ((img->width * srcBpp + 15) / 16) * 2;
  cairo_surface_flush(img->surface);
  for (int y = 0; y < img->height; ++y) {
    const uint8_t* s = bits + (size_t)y * stride;
    uint32_t* d = img->Row(y);
    for (int x = 0; x < img->width; ++x) {
      if (srcBpp == 1) d[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
      else if (srcBpp == 24) d[x] = (uint32_t(s[3 * x + 2]) << 16) | (uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
      else if (srcBpp == 32) d[x] = (uint32_t(s[4 * x + 2]) << 16) | (uint32_t(s[4 * x + 1]) << 8) | s[4 * x];
    }
  }
  cairo_surface_mark_dirty(img->surface);
}
}  // namespace

// Pixels the program writes itself are unit pixels: a dense bitmap keeps
// one per unit from then on (each unit's top-left), and is drawn as any
// bitmap of unit pixels.
static void MakeUnit(Bitmap* b) {
  if (b->img->scale == 1) return;
  // The bitmap gets a new Image object, so an Image pointer taken from it before this call must
  // not be used for the bitmap's pixels afterwards. A DC recorded in b->dc is told, so that it
  // goes over to the new image.
  b->img = b->img->Clone();
  if (b->dc) UseBitmapImage(b->dc);
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  HBITMAP hb = NewBitmap(w, h, (int)bpp);
  Bitmap* b = As<Bitmap>(hb, OBJ_BITMAP);
  // A width of 0 made a bitmap 1 wide, which differs from w, so no bits are read for it. Only the
  // three depths that SetDdbBits can unpack are copied; for 4, 8 and 16 bits the data is not used.
  if (b && bits && b->img->width == w && (bpp == 1 || bpp == 24 || bpp == 32))
    SetDdbBits(b, static_cast<const uint8_t*>(bits), (int)bpp);
  return hb;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return nullptr;
  // compatible with a memory DC means: with the bitmap selected into it; and
  // as dense as the DC's image (a window's on a dense screen, or a bitmap
  // made for one), so that what is drawn on it is copied back pixel for pixel
  return NewBitmap(w, h, dc->mono() ? 1 : 32, dc->raster ? dc->pixelScale : 1);
}

HBITMAP CreateDiscardableBitmap(HDC dc, int w, int h) { return CreateCompatibleBitmap(dc, w, h); }

// The size comes from `h` but the layout of the bits from `bi`, and the two may differ: DecodeDib
// stops at the end of the DIB and clips what is larger than the bitmap. The result has 32 bits
// even for a 1-bit DIB, and pixels are set only with CBM_INIT.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* h, DWORD init, const void* bits, const BITMAPINFO* bi, UINT usage) {
  if (!h || h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN) return nullptr;
  HBITMAP hb = NewBitmap(h->biWidth, std::abs(h->biHeight), 32);
  Bitmap* b = As<Bitmap>(hb, OBJ_BITMAP);
  if (b && (init & CBM_INIT) && bits && bi) DecodeDib(b->img.get(), 0, b->img->height, bits, bi, usage);
  return hb;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared before any check, so that a caller finds null in it after each failure.
  if (bits) *bits = nullptr;
  if (!bi || section) return nullptr;  // file-mapping sections are not supported
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return nullptr;
  if (h.biWidth > kMaxSide || std::abs(h.biHeight) > kMaxSide || int64_t(h.biWidth) * std::abs(h.biHeight) > kMaxPixels)
    return nullptr;
  if (!(h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 ||
        h.biBitCount == 32))
    return nullptr;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return nullptr;
  Bitmap* b = new Bitmap;
  b->img = std::make_shared<Image>(h.biWidth, std::abs(h.biHeight));
  b->bpp = h.biBitCount == 1 ? 1 : 32;
  b->dib = true;
  b->dibHeader = h;
  // Only the first 40 bytes of a longer header are kept, and DibToImage puts the colours right
  // behind them; the size must say so, or the table would be looked for too far on.
  b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  // The number of 4-byte entries to keep: the colour table for up to 8 bits, three masks for
  // BI_BITFIELDS, otherwise none.
  int n = h.biBitCount <= 8 ? (h.biClrUsed ? std::min<int>((int)h.biClrUsed, 1 << h.biBitCount) : 1 << h.biBitCount)
                            : (h.biCompression == BI_BITFIELDS ? 3 : 0);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(bi) + h.biSize;
  for (int i = 0; i < n; ++i) {
    RGBQUAD q;
    if (usage == DIB_PAL_COLORS && h.biBitCount <= 8) {
      // Palette indices are resolved once, here. From then on dibColors holds real colours, which
      // is why DibToImage and ImageToDib can read the table as DIB_RGB_COLORS.
      COLORREF c = PlainColor(PALETTEINDEX(reinterpret_cast<const WORD*>(base)[i]));
      q = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    } else {
      std::memcpy(&q, base + 4 * i, 4);
    }
    b->dibColors.push_back(q);
  }
  // a monochrome DIB is a mono bitmap only when its table is black and white
  if (b->bpp == 1 && n == 2) {
    auto isBW = [](const RGBQUAD& q, int v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
    if (!(isBW(b->dibColors[0], 0) && isBW(b->dibColors[1], 255))) b->bpp = 32;
  }
  size_t size = (size_t)DibStride(h.biWidth, h.biBitCount) * std::abs(h.biHeight);
  // dibStore owns the memory that the program gets a pointer to. It must not be resized while the
  // bitmap lives, since that could move the bits away from both dibBits and the program's pointer.
  b->dibStore.assign(size, 0);
  b->dibBits = b->dibStore.data();
  b->dibHeader.biSizeImage = (DWORD)size;
  b->DibToImage();
  Register(b);
  if (bits) *bits = b->dibBits;
  (void)offset;
  return reinterpret_cast<HBITMAP>(H(b));
}

// Works in up to three ways: a biBitCount of 0 only fills in the header, null `bits` fills in the
// header and colour table, and otherwise rows are converted to the format the caller's header asks
// for. The first two return the bitmap's height, the last the number of rows written.
int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bi, UINT usage) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bi || bi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // The program may have written to the section's memory since the image was last built.
  if (b->dib) b->DibToImage();
  BITMAPINFOHEADER& h = bi->bmiHeader;
  // a dense bitmap is read as one pixel per unit
  const std::shared_ptr<Image> unit = b->img->scale == 1 ? b->img : b->img->Clone();
  Image* img = unit.get();
  if (h.biBitCount == 0) {  // describe the bitmap only
    h.biWidth = img->width;
    h.biHeight = img->height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)(b->mono() ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)DibStride(img->width, h.biBitCount) * img->height;
    h.biClrUsed = 0;
    return img->height;
  }
  if (h.biWidth <= 0) h.biWidth = img->width;
  if (h.biHeight == 0 || h.biHeight == INT32_MIN || h.biWidth > kMaxSide || std::abs(h.biHeight) > kMaxSide) return 0;
  if (!(h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 ||
        h.biBitCount == 32))
    return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  int stride = DibStride(h.biWidth, h.biBitCount);
  h.biSizeImage = (DWORD)stride * std::abs(h.biHeight);
  // colour table: black/white for mono bitmaps, a fixed ramp otherwise
  int n = h.biBitCount <= 8 ? (1 << h.biBitCount) : 0;
  if (n && usage == DIB_RGB_COLORS) {
    for (int i = 0; i < n; ++i) {
      int v;
      if (n == 2) v = i ? 255 : 0;
      else if (n == 16) {
        // Entries 0 to 7 take palette indices 0 to 7 and entries 8 to 15 take indices 12 to 19,
        // passing over 8 to 11.
        COLORREF c = PlainColor(PALETTEINDEX(i < 8 ? i : i + 4));
        bi->bmiColors[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        continue;
      } else v = i;
      bi->bmiColors[i] = {(BYTE)v, (BYTE)v, (BYTE)v, 0};
    }
    // Replaces the plain grey ramp written just before. Blue changes fastest and red slowest, in
    // steps of 51: entry 180 is 180 / 36 = 5 steps of red and none of the others, pure red. The
    // last 40 entries run from black (216) to white (255).
    if (n == 256) {  // 6x6x6 cube then greys
      for (int i = 0; i < 216; ++i)
        bi->bmiColors[i] = {(BYTE)((i % 6) * 51), (BYTE)(((i / 6) % 6) * 51), (BYTE)((i / 36) * 51), 0};
      for (int i = 216; i < 256; ++i) {
        BYTE v = (BYTE)((i - 216) * 255 / 39);
        bi->bmiColors[i] = {v, v, v, 0};
      }
    }
  }
  if (!bits) return img->height;
  // Read back from the caller's header, so that the pixels are matched against the same table the
  // caller will use to show them.
  auto table = ColorTable(bi, DIB_RGB_COLORS);
  Masks m = GetMasks(bi);
  int H = std::abs(h.biHeight);
  bool bottomUp = h.biHeight > 0;
  std::vector<uint32_t> row((size_t)h.biWidth, 0);
  int done = 0;
  cairo_surface_flush(img->surface);
  for (UINT j = 0; j < lines; ++j) {
    int scan = (int)(start + j);
    if (scan >= H) break;
    int y = bottomUp ? H - 1 - scan : scan;
    // Where the DIB asked for is wider or taller than the bitmap, the surplus comes out black;
    // without the fill it would repeat the row before.
    std::fill(row.begin(), row.end(), 0);
    if (y >= 0 && y < img->height)
      std::memcpy(row.data(), img->Row(y), sizeof(uint32_t) * std::min(img->width, (int)h.biWidth));
    EncodeRow(row.data(), h.biBitCount, h.biWidth, table, m, static_cast<uint8_t*>(bits) + (size_t)j * stride, stride);
    ++done;
  }
  return done;
}

// May replace only some rows, so a DIB section is first brought up to date from its memory;
// without that, ImageToDib at the end would overwrite what the program had written in the other
// rows.
int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bi, UINT usage) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bi || !bits) return 0;
  if (b->dib) b->DibToImage();
  MakeUnit(b);
  int n = DecodeDib(b->img.get(), (int)start, (int)lines, bits, bi, usage);
  // The decoded colours can be anything, while a monochrome bitmap may hold only its two values.
  if (b->mono()) ThresholdMono(b->img.get());
  if (b->dib) b->ImageToDib();
  return n;
}

LONG GetBitmapBits(HBITMAP hbm, LONG count, LPVOID bits) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bits || count <= 0) return 0;
  if (b->dib) b->DibToImage();
  const std::shared_ptr<Image> unit = b->img->scale == 1 ? b->img : b->img->Clone();
  Image* img = unit.get();
  int bpp = b->mono() ? 1 : 32;
  int stride = ((img->width * bpp + 15) / 16) * 2;
  // A count smaller than the bitmap is allowed and may end in the middle of a row: the last copy
  // takes only what is left of the total.
  LONG total = std::min<LONG>(count, stride * img->height);
  std::vector<uint8_t> row((size_t)stride);
  cairo_surface_flush(img->surface);
  LONG written = 0;
  for (int y = 0; y < img->height && written < total; ++y) {
    std::fill(row.begin(), row.end(), 0);
    const uint32_t* s = img->Row(y);
    for (int x = 0; x < img->width; ++x) {
      if (bpp == 1) {
        if (s[x] & 0xFFFFFF) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      } else {
        // The fourth byte stays 0 from the fill above.
        row[4 * x] = s[x] & 0xFF, row[4 * x + 1] = (s[x] >> 8) & 0xFF, row[4 * x + 2] = (s[x] >> 16) & 0xFF;
      }
    }
    LONG n = std::min<LONG>(stride, total - written);
    std::memcpy(static_cast<uint8_t*>(bits) + written, row.data(), (size_t)n);
    written += n;
  }
  return written;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD count, const void* bits) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bits) return 0;
  Image* img = b->img.get();
  int bpp = b->mono() ? 1 : 32;
  // Worked out for the layout GetBitmapBits writes, 1 or 32 bits a pixel, which for a DIB section
  // can differ from its own depth.
  DWORD need = (DWORD)(((img->width * bpp + 15) / 16) * 2 * img->height);
  if (count < need) return 0;  // partial buffers are refused, never over-read
  // Every pixel is about to be replaced, so a section needs no DibToImage first, unlike in
  // SetDIBits. SetDdbBits fetches the image again, as this call may have exchanged it.
  MakeUnit(b);
  SetDdbBits(b, static_cast<const uint8_t*>(bits), bpp);
  if (b->dib) b->ImageToDib();
  return (LONG)need;
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE size) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !size) return FALSE;
  *size = b->dimension;
  return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP hbm, int x, int y, LPSIZE old) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return FALSE;
  if (old) *old = b->dimension;
  b->dimension = {x, y};
  return TRUE;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* out) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->bitmap || !dc->bitmap->dib || !out) return 0;
  UINT n = 0;
  for (UINT i = start; i < dc->bitmap->dibColors.size() && n < count; ++i) out[n++] = dc->bitmap->dibColors[i];
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* in) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->bitmap || !dc->bitmap->dib || !in) return 0;
  UINT n = 0;
  for (UINT i = start; i < dc->bitmap->dibColors.size() && n < count; ++i) dc->bitmap->dibColors[i] = in[n++];
  // The stored indices stay as they are but now mean other colours, so the image has to be decoded
  // anew to show them.
  dc->bitmap->DibToImage();
  return n;
}

BOOL GdiFlush() { return TRUE; }

// ---- checked parsing of packed DIBs and BMP files ---------------------------------------------------------------
HBITMAP quilex::CreateBitmapFromPackedDib(const void* data, size_t size, bool dibSection) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  // 40-byte headers and the longer V4 (108) and V5 (124) ones
  if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return nullptr;
  if (h.biSize > size || h.biPlanes != 1 || !ValidHeader(h)) return nullptr;
  size_t off = h.biSize;
  size_t tableEntries = 0;
  if (h.biBitCount <= 8) {
    // Refused here instead of cut down, so the table always fits the 256 entries reserved in
    // `info`.
    if (h.biClrUsed > (1u << h.biBitCount)) return nullptr;
    tableEntries = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
  } else if (h.biClrUsed > 256) {
    return nullptr;
  } else {
    tableEntries = h.biClrUsed;  // an optional table to skip
  }
  size_t masks = (h.biCompression == BI_BITFIELDS && h.biSize == 40) ? 3 * sizeof(DWORD) : 0;
  // Each part is compared with what remains after `off`, never by adding to `off`; as biSize was
  // checked against `size` first, the subtraction cannot wrap round.
  if (size - off < masks + tableEntries * sizeof(RGBQUAD)) return nullptr;
  // a BITMAPINFO the decoder can read: header, masks (from a V4/V5 header too), table
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER hh = h;
  // The copy always claims a 40-byte header, so masks and table lie directly behind it whichever
  // header the data came with.
  hh.biSize = sizeof(BITMAPINFOHEADER);
  if (h.biBitCount <= 8) hh.biClrUsed = (DWORD)tableEntries;
  std::memcpy(info.data(), &hh, sizeof hh);
  if (h.biCompression == BI_BITFIELDS) {
    const uint8_t* m = masks ? p + off : p + 40;  // V4/V5 keep the masks in the header
    std::memcpy(info.data() + sizeof hh, m, 3 * sizeof(DWORD));
  } else if (h.biBitCount <= 8) {
    std::memcpy(info.data() + sizeof hh, p + off + masks, tableEntries * sizeof(RGBQUAD));
  }
  off += masks + tableEntries * sizeof(RGBQUAD);
  size_t stride = (size_t)DibStride(h.biWidth, h.biBitCount);
  size_t need = stride * (size_t)std::abs(h.biHeight);
  if (size - off < need) return nullptr;
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
  if (dibSection) {
    void* bits = nullptr;
    HBITMAP hs = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bitmap* b = As<Bitmap>(hs, OBJ_BITMAP);
    // The memory about to be filled must be exactly as long as the bits that were checked, or the
    // copy below would run past one of them.
    if (!b || !bits || b->dibStore.size() != need) {
      if (hs) DeleteObject(hs);
      return nullptr;
    }
    std::memcpy(bits, p + off, need);
    // CreateDIBSection built the image from zeroed bits; this brings it in line with the bits just
    // copied.
    b->DibToImage();
    return hs;
  }
  bool mono = false;
  // The table must be black first and white second. Decoding then yields only those two colours,
  // so the monochrome bitmap needs no thresholding.
  if (h.biBitCount == 1 && tableEntries == 2) {
    const RGBQUAD* t = reinterpret_cast<const RGBQUAD*>(info.data() + sizeof hh);
    mono = t[0].rgbRed == 0 && t[0].rgbGreen == 0 && t[0].rgbBlue == 0 && t[1].rgbRed == 255 && t[1].rgbGreen == 255 &&
           t[1].rgbBlue == 255;
  }
  HBITMAP hb = NewBitmap(h.biWidth, std::abs(h.biHeight), mono ? 1 : 32);
  Bitmap* b = As<Bitmap>(hb, OBJ_BITMAP);
  if (!b) return nullptr;
  DecodeDib(b->img.get(), 0, b->img->height, p + off, bi, DIB_RGB_COLORS);
  return hb;
}

HBITMAP quilex::CreateBitmapFromBmpFile(const void* data, size_t size, bool dibSection) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, p, sizeof fh);
  if (fh.bfType != 0x4D42) return nullptr;  // "BM"
  const uint8_t* dib = p + sizeof fh;
  size_t dibSize = size - sizeof fh;
  // An offset that is missing, past the end or inside the headers is not used; the bits are then
  // taken to follow the table directly.
  if (fh.bfOffBits == 0 || fh.bfOffBits >= size || fh.bfOffBits < sizeof fh + sizeof(BITMAPINFOHEADER))
    return quilex::CreateBitmapFromPackedDib(dib, dibSize, dibSection);
  // the bits start at bfOffBits: rebuild a packed DIB with the bits right after the table
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return nullptr;
  size_t headAndTable = fh.bfOffBits - sizeof fh;
  size_t tableBytes = 0;
  if (h.biBitCount <= 8 && h.biBitCount > 0) {
    size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << std::min<int>(h.biBitCount, 8));
    tableBytes = std::min<size_t>(n, 256) * sizeof(RGBQUAD);
  } else if (h.biCompression == BI_BITFIELDS && h.biSize == 40) {
    tableBytes = 3 * sizeof(DWORD);
  } else {
    tableBytes = std::min<size_t>(h.biClrUsed, 256) * sizeof(RGBQUAD);
  }
  size_t prefix = h.biSize + tableBytes;
  // Gaps between table and bits are allowed and dropped: with 256 colours the prefix is 40 + 1024
  // = 1064, so an offset of 1078 (14 + 1064) fits exactly and 1090 leaves 12 bytes out. This test
  // also keeps the copy of the prefix inside the data, as bfOffBits is below `size`.
  if (prefix > headAndTable) return nullptr;  // the table would overlap the bits
  std::vector<uint8_t> packed(dib, dib + prefix);
  packed.insert(packed.end(), p + fh.bfOffBits, p + size);
  return quilex::CreateBitmapFromPackedDib(packed.data(), packed.size(), dibSection);
}
