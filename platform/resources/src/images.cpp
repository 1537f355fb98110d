// Bitmaps, icons and cursors from resources and files.
#include <platform/namedfile.h>
#include <platform/picturefile.h>
#include <platform/resources.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <platform/gdi.h>
#include <platform/menumarks.h>
#include <platform/winuser.h>
#include <platform/mbstring.h>

#include "internal.h"

namespace {

// Turns packed DIBs, BMP files and .ico/.cur data into bitmaps and Icon objects, and draws, copies
// and destroys those icons. An HICON or HCURSOR is the address of an Icon listed in g_icons, and a
// handle counts as valid only while it is listed there. Loaders build an Icon completely, then
// Register publishes it; shared ones are also kept in g_shared under a text key, so a later load
// returns the same handle. g_lock guards both tables and is not recursive, so code that holds it
// must not call Register.
struct Icon {
  bool isIcon = true;
  // Nonzero only for a stock image, which has no bitmaps of its own, and for copies of one.
  UINT stockId = 0;
  bool shared = false;
  int width = 0, height = 0;
  POINT hotspot{0, 0};
  HBITMAP color = nullptr;  // may be null for stock cursors
  HBITMAP mask = nullptr;   // monochrome; 1 = keep the background
};
// Kept for the whole process (shared icons live as long as the program).
std::mutex& g_lock = *new std::mutex;
// Owns the listed icons: DestroyAny takes an unshared one out before it is deleted.
std::set<Icon*>& g_icons = *new std::set<Icon*>;
// Entries are not removed, which is why DestroyAny must leave shared icons alive.
std::map<std::string, Icon*>& g_shared = *new std::map<std::string, Icon*>;

// The caller must hold g_lock. The handle is looked up as an address and not dereferenced, so a
// stale or made-up value gives null.
Icon* Checked(HICON h) {
  auto* i = reinterpret_cast<Icon*>(h);
  return g_icons.count(i) ? i : nullptr;
}
// Takes g_lock itself, so call it with the lock released.
HICON Register(Icon* i) {
  std::lock_guard<std::mutex> g(g_lock);
  g_icons.insert(i);
  return reinterpret_cast<HICON>(i);
}

// Little-endian reads byte by byte, so the data needs no alignment; callers check the bounds
// first. Bytes 28 00 00 00 read by Get32 give 40.
uint32_t Get16(const unsigned char* p) { return p[0] | (uint32_t)p[1] << 8; }
uint32_t Get32(const unsigned char* p) { return Get16(p) | Get16(p + 2) << 16; }
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// An empty result stands for failure as well as for an empty file.
std::vector<unsigned char> ReadFileBytes(const char* path) {
  std::vector<unsigned char> bytes;
  if (!quilex::ReadPictureFile(path, bytes)) bytes.clear();
  return bytes;
}

// Colour-table size in bytes of a packed DIB header, or -1 when unknown.
long TableBytes(const unsigned char* h, size_t size) {
  // The fields read below lie within the first 36 bytes, and 40 is the smallest header accepted.
  if (size < 40) return -1;
  uint32_t hs = Get32(h), bpp = Get16(h + 14), comp = Get32(h + 16), used = Get32(h + 32);
  if (hs < 40 || hs > size) return -1;
  // A zero count means the full table for the depth: 8 bits give 256 entries, 1024 bytes. Above 8
  // bits it means no table.
  long entries = used ? (long)used : (bpp <= 8 ? 1L << bpp : 0);
  if (used > 256) return -1;
  // Bit-field pictures with the 40-byte header carry three 4-byte masks after it; longer headers
  // hold the masks inside themselves.
  long masks = (comp == 3 && hs == 40) ? 12 : 0;
  return masks + entries * 4;
}

// LR_LOADMAP3DCOLORS / LR_LOADTRANSPARENT on a copy of a packed DIB.
void MapColours(std::vector<unsigned char>& dib, UINT flags) {
  if (dib.size() < 40) return;
  uint32_t hs = Get32(dib.data()), bpp = Get16(dib.data() + 14);
  long table = TableBytes(dib.data(), dib.size());
  if (table < 0 || hs + (size_t)table > dib.size()) return;
  // DIB colours are stored blue, green, red, so read little-endian they are 0xRRGGBB, while a
  // COLORREF has red in the low byte. Pure red, 0x0000FF as a COLORREF, becomes 0xFF0000.
  auto toRgb = [](COLORREF c) { return (uint32_t)(GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16); };
  std::map<uint32_t, uint32_t> map;  // 0xRRGGBB -> 0xRRGGBB
  if (flags & LR_LOADMAP3DCOLORS) {
    map[0x808080] = toRgb(quilex::SysColorForDrawing(COLOR_3DSHADOW));
    map[0xC0C0C0] = toRgb(quilex::SysColorForDrawing(COLOR_3DFACE));
    map[0xDFDFDF] = toRgb(quilex::SysColorForDrawing(COLOR_3DLIGHT));
  }
  unsigned char* tab = dib.data() + hs;
  // With a colour table only its entries change; the pixels are indexes and follow along.
  if (bpp <= 8 && table >= 4) {
    if (flags & LR_LOADTRANSPARENT) {
      // the colour of the first pixel (top-left of a bottom-up picture's last row... the first stored) becomes the
      // window colour
      size_t bits = hs + (size_t)table;
      if (bits < dib.size()) {
        // The first pixel is in the high bits of the byte: at 4 bits, 0x7A gives index 7.
        uint32_t idx = dib[bits] >> (8 - bpp);
        // The table may be shorter than the depth allows, so the index can point past its end.
        if ((long)idx * 4 + 4 <= table) {
          uint32_t c = toRgb(quilex::SysColorForDrawing(COLOR_WINDOW));
          unsigned char* e = tab + idx * 4;
          e[0] = (unsigned char)c;
          e[1] = (unsigned char)(c >> 8);
          e[2] = (unsigned char)(c >> 16);
        }
      }
    }
    for (long i = 0; i + 4 <= table; i += 4) {
      unsigned char* e = tab + i;
      uint32_t rgb = e[0] | e[1] << 8 | e[2] << 16;
      auto it = map.find(rgb);
      if (it != map.end()) {
        e[0] = (unsigned char)it->second;
        e[1] = (unsigned char)(it->second >> 8);
        e[2] = (unsigned char)(it->second >> 16);
      }
    }
    return;
  }
  // Other depths, such as 16 bits, keep their colours.
  if (bpp != 24 && bpp != 32) return;
  size_t bits = hs + (size_t)table;
  size_t step = bpp / 8;
  if (flags & LR_LOADTRANSPARENT && bits + 3 <= dib.size()) {
    uint32_t first = dib[bits] | dib[bits + 1] << 8 | dib[bits + 2] << 16;
    // Set after the 3D colours, so it wins when the first pixel is one of those greys.
    map[first] = toRgb(quilex::SysColorForDrawing(COLOR_WINDOW));
  }
  if (map.empty()) return;
  int32_t w = (int32_t)Get32(dib.data() + 4);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
  size_t stride = (((size_t)(w < 0 ? -w : w) * bpp + 31) / 32) * 4;
  // A last row that is cut short is left alone, and the inner loop stops before the padding.
  for (size_t row = bits; row + stride <= dib.size(); row += stride)
    for (size_t p = row; p + 3 <= row + (size_t)(w < 0 ? -w : w) * step; p += step) {
      uint32_t rgb = dib[p] | dib[p + 1] << 8 | dib[p + 2] << 16;
      auto it = map.find(rgb);
      if (it != map.end()) {
        dib[p] = (unsigned char)it->second;
        dib[p + 1] = (unsigned char)(it->second >> 8);
        dib[p + 2] = (unsigned char)(it->second >> 16);
      }
    }
}

// A DIB section of a packed DIB that CreateBitmapFromPackedDib has accepted.
HBITMAP SectionFromDib(const std::vector<unsigned char>& dib) {
  uint32_t hs = Get32(dib.data()), comp = Get32(dib.data() + 16), bpp = Get16(dib.data() + 14);
  int32_t w = (int32_t)Get32(dib.data() + 4), h = (int32_t)Get32(dib.data() + 8);
  long table = TableBytes(dib.data(), dib.size());
  // Run-length compressed pixels cannot be copied row for row; null makes BitmapFromDib keep its
  // plain bitmap.
  if (table < 0 || (comp != 0 && comp != 3) || w <= 0) return nullptr;
  // A negative height marks a top-down picture. It is widened before negation because the lowest
  // 32-bit value has no positive counterpart.
  size_t stride = (((size_t)w * bpp + 31) / 32) * 4, rows = (size_t)(h < 0 ? -(int64_t)h : h);
  size_t off = hs + (size_t)table;
  // The offset is tested first so that the subtraction cannot wrap.
  if (off > dib.size() || stride * rows > dib.size() - off) return nullptr;
  void* bits = nullptr;
  HBITMAP sec =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!sec || !bits) return sec;
  // The section is made from the same header, so its rows have the same stride and order as the
  // source.
  std::memcpy(bits, dib.data() + off, stride * rows);
  return sec;
}

// Without one of the three flags the source bytes are used directly. Otherwise the work is done on
// a copy, since resource data is read-only. The caller owns the result.
HBITMAP BitmapFromDib(const unsigned char* d, size_t n, UINT flags) {
  if (!(flags & (LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT | LR_CREATEDIBSECTION)))
    return quilex::CreateBitmapFromPackedDib(d, n);
  std::vector<unsigned char> copy(d, d + n);  // also aligns the headers
  MapColours(copy, flags);
  // Made even when a section is wanted: it is both the check that SectionFromDib relies on and the
  // fallback.
  HBITMAP bm = quilex::CreateBitmapFromPackedDib(copy.data(), copy.size());
  if (!bm || !(flags & LR_CREATEDIBSECTION)) return bm;
  HBITMAP sec = SectionFromDib(copy);
  if (!sec) return bm;  // kept as a plain bitmap (compressed pictures)
  DeleteObject(bm);
  return sec;
}

// An all-opaque monochrome mask of the given size.
HBITMAP OpaqueMask(int w, int h) {
  // CreateBitmap takes rows of whole 16-bit words: a width of 17 needs 4 bytes a row. Zero bits
  // let the picture cover the background.
  std::vector<unsigned char> zero((size_t)((w + 15) / 16 * 2) * (size_t)h, 0);
  return CreateBitmap(w, h, 1, 1, zero.data());
}

// One image of an .ico/.cur file (or a BMP file used as an icon) -> Icon.
Icon* IconFromFile(const unsigned char* d, size_t n, bool isIcon, int want) {
  // A BMP has a single image, so the wanted size plays no part, and it gets an all-opaque mask.
  if (n >= 14 + 40 && d[0] == 'B' && d[1] == 'M') {
    HBITMAP bm = quilex::CreateBitmapFromBmpFile(d, n);
    if (!bm) return nullptr;
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    auto* i = new Icon;
    i->isIcon = isIcon;
    i->color = bm;
    i->width = info.bmWidth;
    i->height = info.bmHeight;
    i->mask = OpaqueMask(i->width, i->height);
    return i;
  }
  // The header is a zero word, then 1 for icons or 2 for cursors, then the count; a file of the
  // other kind is refused.
  if (n < 6 || Get16(d) != 0 || Get16(d + 2) != (isIcon ? 1u : 2u)) return nullptr;
  uint32_t count = Get16(d + 4);
  // The directory has 16 bytes an entry after the 6-byte header: two entries need 38 bytes.
  if (count == 0 || 6 + (size_t)count * 16 > n) return nullptr;
  // the entry nearest the wanted size, the deepest colour among equals
  long best = -1, bestScore = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const unsigned char* e = d + 6 + k * 16;
    // A size byte of 0 stands for 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    uint32_t off = Get32(e + 12), len = Get32(e + 8);
    if (off > n || len > n - off || len < 40 || Get32(d + off) < 40) continue;  // PNG images are not taken
    // Lowest score wins. For a wanted 32, a 32x32 image scores -8 at 8 bits and -4 at 4 bits,
    // while 16x16 at 32 bits scores 31968, so depth only settles equal distances.
    long score = (long)std::abs(w - want) * 1000 + (long)std::abs(h - want) * 1000 - (long)Get16(d + off + 14);
    if (best < 0 || score < bestScore) {
      best = k;
      bestScore = score;
    }
  }
  if (best < 0) return nullptr;
  const unsigned char* e = d + 6 + best * 16;
  uint32_t off = Get32(e + 12), len = Get32(e + 8);
  const unsigned char* img = d + off;
  uint32_t hs = Get32(img);
  int32_t w = (int32_t)Get32(img + 4), h2 = (int32_t)Get32(img + 8);
  uint32_t bpp = Get16(img + 14);
  // The header's height counts the colour rows and the mask rows together, so it must be even: 64
  // for a 32-high icon. The limits also keep the size sums below small.
  if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || h2 % 2 || hs > len) return nullptr;
  int h = h2 / 2;
  long table = TableBytes(img, len);
  if (table < 0) return nullptr;
  // The mask rows have 1 bit a pixel but the same 4-byte padding.
  size_t xorStride = (((size_t)w * bpp + 31) / 32) * 4, andStride = (((size_t)w + 31) / 32) * 4;
  size_t xorBytes = xorStride * (size_t)h, andBytes = andStride * (size_t)h;
  size_t head = hs + (size_t)table;
  // Header, table, colour rows and mask rows must all lie within the entry before anything is
  // copied.
  if (head + xorBytes + andBytes > len) return nullptr;
  // colour: the header with the real height, the table and the XOR bits
  std::vector<unsigned char> color(img, img + head + xorBytes);
  Put32(color.data() + 8, (uint32_t)h);
  // The stored image size may include the mask rows, which are cut off here; zero is allowed for
  // uncompressed pictures.
  Put32(color.data() + 20, 0);
  // mask: a 1-bit DIB with a black and white table
  std::vector<unsigned char> mask(40 + 8 + andBytes, 0);
  Put32(mask.data(), 40);
  Put32(mask.data() + 4, (uint32_t)w);
  Put32(mask.data() + 8, (uint32_t)h);
  mask[12] = 1;
  mask[14] = 1;
  // Table entry 1 becomes white and entry 0 stays black, so a set mask bit means keep the
  // background.
  mask[44] = mask[45] = mask[46] = 0xFF;
  std::memcpy(mask.data() + 48, img + head + xorBytes, andBytes);
  auto* i = new Icon;
  i->isIcon = isIcon;
  i->width = w;
  i->height = h;
  i->color = quilex::CreateBitmapFromPackedDib(color.data(), color.size());
  i->mask = quilex::CreateBitmapFromPackedDib(mask.data(), mask.size());
  // Cursor entries hold the hot spot in the two words that icon entries use for planes and bit
  // count.
  if (!isIcon) i->hotspot = {(LONG)Get16(e + 4), (LONG)Get16(e + 6)};
  // Both bitmaps or none: a half-made Icon never reaches Register.
  if (!i->color || !i->mask) {
    if (i->color) DeleteObject(i->color);
    if (i->mask) DeleteObject(i->mask);
    delete i;
    return nullptr;
  }
  return i;
}

// Gives an id and its "#" spelling one key, and ignores ASCII case in names: id 5 and "#5" both
// give "#5".
std::string KeyOf(LPCTSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((WORD)(ULONG_PTR)name);
  std::string s = name;
  for (char& c : s) c = (char)quilex::AsciiUpper((unsigned char)c);
  return s;
}

// Returns a registered handle or null. With LR_SHARED an earlier load under the same key is
// returned instead of a new Icon.
HICON LoadIconOrCursor(HINSTANCE inst, LPCTSTR name, bool isIcon, int want, UINT flags) {
  if (!name) return nullptr;
  bool shared = (flags & LR_SHARED) != 0;
  // Kind, program or system, size and name: id 128 loaded by LoadIcon from the program gives
  // "IP32#128".
  std::string key = std::string(isIcon ? "I" : "C") + (inst ? "P" : "S") + std::to_string(want) + KeyOf(name);
  // The lock covers only the lookup, since Register below takes it again.
  if (shared) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_shared.find(key);
    if (it != g_shared.end()) return reinterpret_cast<HICON>(it->second);
  }
  Icon* i = nullptr;
  if (flags & LR_LOADFROMFILE) {
    std::vector<unsigned char> f = ReadFileBytes(name);
    if (!f.empty()) i = IconFromFile(f.data(), f.size(), isIcon, want);
  } else if (!inst) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    UINT id = (WORD)(ULONG_PTR)name;
    if (id < 32512 || id > 32651) return nullptr;
    i = new Icon;  // drawn by the backend by its id
    i->isIcon = isIcon;
    i->stockId = id;
    i->width = i->height = isIcon ? 32 : 32;
  } else {
    // Resource bytes go through the same parser as files, so they must have the .ico/.cur layout.
    const quilex::res::Entry* e = quilex::res::Find(isIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR, name);
    if (e) i = IconFromFile(e->rec.data, e->rec.size, isIcon, want);
  }
  if (!i) return nullptr;
  // Set before Register, so the Icon is already marked as shared when its handle becomes valid.
  i->shared = shared;
  HICON h = Register(i);
  if (shared) {
    std::lock_guard<std::mutex> g(g_lock);
    g_shared[key] = i;
  }
  return h;
}

// Unknown handles give FALSE; shared ones report TRUE but stay alive, as g_shared still points to
// them.
BOOL DestroyAny(HICON h) {
  std::lock_guard<std::mutex> g(g_lock);
  Icon* i = Checked(h);
  if (!i) return FALSE;
  if (i->shared) return TRUE;  // shared icons live as long as the program
  g_icons.erase(i);
  if (i->color) DeleteObject(i->color);
  if (i->mask) DeleteObject(i->mask);
  delete i;
  return TRUE;
}

// Draws the source into a new bitmap that the caller owns. Monochrome stays monochrome, so masks
// remain masks; other depths become 32-bit. Null gives null, which suits stock images without
// bitmaps.
HBITMAP CopyBitmap(HBITMAP src) {
  if (!src) return nullptr;
  BITMAP b{};
  if (!GetObject(src, sizeof b, &b)) return nullptr;
  HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
  HBITMAP out = b.bmBitsPixel == 1 ? CreateBitmap(b.bmWidth, b.bmHeight, 1, 1, nullptr)
                                   : CreateBitmap(b.bmWidth, b.bmHeight, 1, 32, nullptr);
  HGDIOBJ os = SelectObject(s, src), od = SelectObject(d, out);
  BitBlt(d, 0, 0, b.bmWidth, b.bmHeight, s, 0, 0, SRCCOPY);
  // Both bitmaps are selected out before the DCs go, so the copy is free for use elsewhere.
  SelectObject(s, os);
  SelectObject(d, od);
  DeleteDC(s);
  DeleteDC(d);
  return out;
}

}  // namespace

// ---- system bitmaps -------------------------------------------------------------------------
// The menu marks of the classic look, monochrome (white ground, black mark)
// of the check-mark size, in the shapes the drawn menus use.
namespace {
// Draws a 13x13 pattern into the top left of a bitmap of the system's check-mark size; a larger
// size leaves white around it, a smaller one cuts it. Ids without a pattern give null.
HBITMAP SystemBitmap(UINT id) {
  static const char* const kCheck[] = {
      ".............", ".............", ".............", ".............", ".........#...",
      "...#....##...", "...##..###...", "...######....", "....####.....", ".....##......",
      ".............", ".............", ".............",
  };
  static const char* const kArrow[] = {
      ".............", ".............", ".............", "....#........", "....##.......",
      "....###......", "....####.....", "....###......", "....##.......", "....#........",
      ".............", ".............", ".............",
  };
  const char* const* rows = id == OBM_CHECK ? kCheck : id == OBM_MNARROW ? kArrow : nullptr;
  if (!rows) return nullptr;
  const int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
  const int stride = ((w + 15) / 16) * 2;  // rows of whole words
  std::vector<unsigned char> bits((size_t)(stride * h), 0xFF);
  // Bits start white and each '#' clears one, leftmost pixel in the high bit. At width 13 the
  // stride is 2, so x 9, y 4 clears 0x40 in byte 9.
  for (int y = 0; y < h && y < 13; ++y)
    for (int x = 0; x < w && x < 13; ++x)
      if (rows[y][x] == '#') bits[(size_t)(y * stride + x / 8)] &= (unsigned char)~(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bits.data());
}
}  // namespace

// Width in the low word, height in the high word: 13 by 13 gives 0x000D000D.
LONG GetMenuCheckMarkDimensions() {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCTSTR name) {
  // The program's resources are searched first, so one with a system bitmap's id takes its place.
  const quilex::res::Entry* e = quilex::res::Find(RT_BITMAP, name);
  if (!e) {
    // a null instance with an id of the system's: its own bitmap, a new one each time
    if (!hInstance && IS_INTRESOURCE(name)) return SystemBitmap((UINT)(UINT_PTR)name);
    return nullptr;
  }
  return quilex::CreateBitmapFromPackedDib(e->rec.data, e->rec.size);
}

HICON LoadIcon(HINSTANCE hInstance, LPCTSTR name) { return LoadIconOrCursor(hInstance, name, true, 32, LR_SHARED); }
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR name) {
  return LoadIconOrCursor(hInstance, name, false, 32, LR_SHARED);
}

bool quilex::ReadPictureFile(const char* path, std::vector<unsigned char>& out) {
  return ReadNamedFile(path, out, kMaxPictureFileBytes);
}

HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (type == IMAGE_BITMAP) {
    // Declared outside the branch because d points into it until BitmapFromDib has run.
    std::vector<unsigned char> bytes;
    const unsigned char* d = nullptr;
    size_t n = 0;
    if (flags & LR_LOADFROMFILE) {
      bytes = ReadFileBytes(name);
      if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
      // Skips the 14-byte file header; what remains starts with the DIB header, as a bitmap
      // resource does.
      d = bytes.data() + 14;
      n = bytes.size() - 14;
    } else {
      const quilex::res::Entry* e = quilex::res::Find(RT_BITMAP, name);
      if (!e) return nullptr;
      d = e->rec.data;
      n = e->rec.size;
    }
    HBITMAP bm = BitmapFromDib(d, n, flags);
    // Both sizes must be positive to stretch, and a DIB section keeps its own size.
    if (bm && cx > 0 && cy > 0 && !(flags & LR_CREATEDIBSECTION)) {  // stretched to the size asked for
      BITMAP b{};
      GetObject(bm, sizeof b, &b);
      if (b.bmWidth != cx || b.bmHeight != cy) {
        HDC s = CreateCompatibleDC(nullptr), t = CreateCompatibleDC(nullptr);
        HBITMAP out = CreateBitmap(cx, cy, 1, b.bmBitsPixel == 1 ? 1 : 32, nullptr);
        HGDIOBJ os = SelectObject(s, bm), ot = SelectObject(t, out);
        StretchBlt(t, 0, 0, cx, cy, s, 0, 0, b.bmWidth, b.bmHeight, SRCCOPY);
        SelectObject(s, os);
        SelectObject(t, ot);
        DeleteDC(s);
        DeleteDC(t);
        // The caller gets only the stretched bitmap, so the first one is freed here.
        DeleteObject(bm);
        bm = out;
      }
    }
    return bm;
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    // Only the width is used, and it picks the nearest stored image without stretching it. For 24,
    // images of 16 and 32 are equally near and the deeper one is taken.
    int want = cx > 0 ? cx : 32;
    if (cx == 0 && !(flags & LR_DEFAULTSIZE)) want = 32;
    return LoadIconOrCursor(hInst, name, type == IMAGE_ICON, want, flags);
  }
  return nullptr;
}

// The mask is required, the colour bitmap optional. Both are copied, so the caller keeps ownership
// of its own.
HICON CreateIconIndirect(PICONINFO ii) {
  if (!ii || !ii->hbmMask) return nullptr;
  BITMAP b{};
  if (!GetObject(ii->hbmColor ? ii->hbmColor : ii->hbmMask, sizeof b, &b)) return nullptr;
  auto* i = new Icon;
  i->isIcon = ii->fIcon != 0;
  i->width = b.bmWidth;
  i->height = b.bmHeight;
  i->hotspot = {(LONG)ii->xHotspot, (LONG)ii->yHotspot};
  i->color = CopyBitmap(ii->hbmColor);
  i->mask = CopyBitmap(ii->hbmMask);
  return Register(i);
}

// Makes an independent icon with its own bitmaps, even from a shared one.
HICON CopyIcon(HICON h) {
  Icon copy;
  {
    // The scope ends the lock before Register, which would otherwise deadlock.
    std::lock_guard<std::mutex> g(g_lock);
    Icon* i = Checked(h);
    if (!i) return nullptr;
    copy = *i;
  }
  auto* n = new Icon(copy);
  // Without this DestroyIcon would never free the copy.
  n->shared = false;
  n->color = CopyBitmap(copy.color);
  n->mask = CopyBitmap(copy.mask);
  return Register(n);
}

BOOL DestroyIcon(HICON h) { return DestroyAny(h); }
BOOL DestroyCursor(HCURSOR h) { return DestroyAny(h); }

BOOL GetIconInfo(HICON h, PICONINFO out) {
  if (!out) return FALSE;
  Icon copy;
  {
    std::lock_guard<std::mutex> g(g_lock);
    Icon* i = Checked(h);
    if (!i) return FALSE;
    copy = *i;
  }
  out->fIcon = copy.isIcon;
  // An icon's hot spot is reported as its centre, 16,16 for 32x32, whatever was stored; only
  // cursors report their own.
  out->xHotspot = copy.isIcon ? (DWORD)copy.width / 2 : (DWORD)copy.hotspot.x;
  out->yHotspot = copy.isIcon ? (DWORD)copy.height / 2 : (DWORD)copy.hotspot.y;
  out->hbmColor = CopyBitmap(copy.color);
  // A stock image has no mask, so an opaque one of its size is made.
  out->hbmMask = copy.mask ? CopyBitmap(copy.mask) : OpaqueMask(copy.width, copy.height);
  return TRUE;
}

// Draws in two steps: the mask ANDed in blackens the pixels to be covered, then the colour XORed
// in fills them. Where the mask is 1 and the colour black, the background is unchanged.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH, UINT flags) {
  Icon copy;
  {
    std::lock_guard<std::mutex> g(g_lock);
    Icon* i = Checked(h);
    if (!i) return FALSE;
    copy = *i;
  }
  if (!copy.color) return TRUE;  // a stock image the backend draws
  // A zero width or height means the image's own.
  if (cx == 0) cx = copy.width;
  if (cy == 0) cy = copy.height;
  if (flags == 0) flags = DI_NORMAL;
  HDC src = CreateCompatibleDC(hdc);
  // A monochrome source takes the target's text colour for 0 bits and background colour for 1
  // bits, so the mask needs black and white here. The old colours are restored at the end.
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0)), oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  HGDIOBJ old = nullptr;
  if ((flags & DI_MASK) && copy.mask) {
    old = SelectObject(src, copy.mask);
    // Without the image step there is nothing to combine, so the mask is copied as it is.
    StretchBlt(hdc, x, y, cx, cy, src, 0, 0, copy.width, copy.height, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  }
  if (flags & DI_IMAGE) {
    HGDIOBJ o = SelectObject(src, copy.color);
    // After the mask step this call returned the mask, so only the first saved object is the DC's
    // original bitmap.
    if (!old) old = o;
    StretchBlt(hdc, x, y, cx, cy, src, 0, 0, copy.width, copy.height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
  if (old) SelectObject(src, old);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  DeleteDC(src);
  return TRUE;
}
BOOL DrawIcon(HDC hdc, int x, int y, HICON h) { return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL); }

namespace quilex {
// Gives 0 both for an unknown handle and for a cursor loaded from the program or a file.
UINT GetStockCursorId(HCURSOR cursor) {
  std::lock_guard<std::mutex> g(g_lock);
  Icon* i = Checked(cursor);
  return i ? i->stockId : 0;
}
bool GetIconSize(HICON icon, SIZE* size) {
  std::lock_guard<std::mutex> g(g_lock);
  Icon* i = Checked(icon);
  if (!i || !size) return false;
  size->cx = i->width;
  size->cy = i->height;
  return true;
}
}  // namespace quilex
