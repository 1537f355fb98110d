// Bitmap values: parsing, the pool's memory and DIB drawing.
#include "fixture.h"

#include <grid/gxdib.h>
#include <gtest/gtest.h>

#include <utility>
#include <platform/globalmem.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each value is parsed into a key and into the resource to load. A space before the number and a
// missing closing parenthesis are tolerated; a missing closing quote is not. An id whose low 16
// bits are zero is plain text: 65536 & 0xFFFF is 0, while 65537 leaves 1 and passes.
TEST(GridBitmapPool, ValueTextsNameBitmapsByIdOrName) {
  CGXDIBPool pool;
  struct Case {
    const char* value;
    const char* key;  // null: plain text
  } cases[] = {
      {"#BMP(12)", "#12"},
      {"#bmp(12)", "#12"},
      {"#BMP( 7", "#7"},
      {"#BMP(0)", nullptr},
      {"#BMP(abc)", nullptr},
      {"#BMP(65536)", nullptr},
      {"#BMP(65537)", "#65537"},
      {"#BMP(\"LOGO\")", "LOGO"},
      {"#BMP(\"LOGO)", nullptr},
      {"BMP(12)", nullptr},
      {"", nullptr},
      {"#BMP(\"\")", nullptr},
  };
  for (const Case& c : cases) {
    CString key;
    LPCTSTR res = pool.ParseBitmapName(c.value, key);
    if (!c.key) {
      EXPECT_EQ(res, nullptr) << c.value;
      continue;
    }
    ASSERT_NE(res, nullptr) << c.value;
    // The key keeps the whole id, so "#BMP(65537)" gives "#65537" although its resource is number
    // 1. Ids that share their low 16 bits thus stay apart.
    EXPECT_STREQ(key, c.key) << c.value;
    // the resource: the id's low 16 bits, or the name
    if (c.key[0] == '#') EXPECT_EQ(res, MAKEINTRESOURCE(std::strtoul(c.key + 1, nullptr, 10) & 0xFFFF)) << c.value;
    else EXPECT_STREQ(res, c.key) << c.value;
  }
  CString v;
  pool.FormatIdValue(7, v);
  EXPECT_STREQ(v, "#BMP(7)");
  pool.FormatNamedValue("LOGO", v);
  EXPECT_STREQ(v, "#BMP(\"LOGO\")");
}

// A replacing pool loads bitmaps by the value text and its resource: the
// lookup hands both over, once per key.
TEST(GridBitmapPool, LoadingSeesTheValueTextAndItsResource) {
  // Records each call of the virtual LoadBitmap and fails it. An id resource is a small number in
  // a pointer's place, so it is noted as "#id" and not read as text.
  struct Recording : CGXDIBPool {
    std::vector<std::pair<CString, CString>> loads;
    HGLOBAL LoadBitmap(LPCTSTR pszValue, LPCTSTR pszResource) override {
      loads.emplace_back(pszValue, IS_INTRESOURCE(pszResource) ? CString("#id") : CString(pszResource));
      return nullptr;
    }
  } pool;
  EXPECT_EQ(pool.LookupBitmap("#BMP(\"LOGO\")"), nullptr);
  // The failed load is remembered under its key, so this second lookup makes no further call.
  EXPECT_EQ(pool.LookupBitmap("#BMP(\"LOGO\")"), nullptr);
  EXPECT_EQ(pool.LookupBitmap("#BMP(12)"), nullptr);
  ASSERT_EQ(pool.loads.size(), 2u);
  EXPECT_EQ(pool.loads[0], std::make_pair(CString("#BMP(\"LOGO\")"), CString("LOGO")));
  EXPECT_EQ(pool.loads[1], std::make_pair(CString("#BMP(12)"), CString("#id")));
  // the pool's own loading finds no such resource
  CGXDIBPool plain;
  EXPECT_EQ(plain.LoadBitmap("#BMP(\"NOSUCH\")", "NOSUCH"), nullptr);
}

// Each name is a new key whose load fails. As failures are remembered too, changing values could
// fill the table, so its count must stay within kMaxEntries.
TEST(GridBitmapPool, ManyDistinctNamesDoNotGrowTheTableWithoutBound) {
  CGXDIBPool pool;
  for (int i = 0; i < 70000; ++i) {
    CString v;
    v.Format("#BMP(\"missing-%d\")", i);
    EXPECT_EQ(pool.LookupBitmap(v), nullptr);
  }
  EXPECT_LE(pool.GetCount(), CGXDIBPool::kMaxEntries);
}

// Lays out header, colour table and pixels, all zero but for the fields set here. abs keeps the
// block's length sensible when a test wants a negative size. The caller frees the block.
HGLOBAL MakeDib(LONG w, LONG h, WORD bits, size_t extra = 0) {
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 is 4
  // words, so 16 bytes for 15 used.
  size_t stride = ((size_t)std::abs(w) * bits + 31) / 32 * 4;
  size_t size = sizeof(BITMAPINFOHEADER) + (bits <= 8 ? (1u << bits) * 4 : 0) + stride * (size_t)std::abs(h) + extra;
  HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* hdr = static_cast<BITMAPINFOHEADER*>(::GlobalLock(g));
  hdr->biSize = sizeof(BITMAPINFOHEADER);
  hdr->biWidth = w;
  hdr->biHeight = h;
  hdr->biPlanes = 1;
  hdr->biBitCount = bits;
  ::GlobalUnlock(g);
  return g;
}

TEST(GridBitmapPool, DibHeadersAreCheckedBeforeDrawing) {
  CDC dc;
  CBitmap bmp;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  bmp.CreateBitmap(60, 60, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  struct Case {
    LONG w, h;
    WORD bits;
    bool draws;
  } cases[] = {{100, 50, 24, true}, {0, 50, 24, false}, {10, 0, 24, false}, {4, 4, 8, true}, {-5, 5, 24, false}};
  for (const Case& c : cases) {
    // The block fits the header's sizes, so a refusal here comes from the zero or negative size
    // itself, in each drawing mode.
    HGLOBAL g = MakeDib(c.w, c.h, c.bits);
    for (int mode : {0, 1, 2})
      EXPECT_EQ(!!GXDrawDIB(&dc, g, CRect(0, 0, 50, 50), mode, 4), c.draws) << c.w << "x" << c.h;
    ::GlobalFree(g);
  }
  // a header that claims more than its block holds
  HGLOBAL g = MakeDib(100, 50, 24);
  // At 300 bytes a row the header now claims 1,500,000 bytes of pixels from a block made for
  // 15,000.
  static_cast<BITMAPINFOHEADER*>(::GlobalLock(g))->biHeight = 5000;
  ::GlobalUnlock(g);
  EXPECT_FALSE(GXDrawDIB(&dc, g, CRect(0, 0, 50, 50), 0, 0));
  ::GlobalFree(g);
  // a 24-bit bitmap has no colour table, an 8-bit one at most 256 entries
  BITMAPINFOHEADER h{};
  h.biBitCount = 24;
  EXPECT_EQ(GXDIBNumColors(&h), 0u);
  h.biBitCount = 8;
  // Eight bits address 256 colours, so a larger biClrUsed is cut to that and cannot stretch the
  // table over the pixels.
  h.biClrUsed = 100000;
  EXPECT_EQ(GXDIBNumColors(&h), 256u);
}

// A 24-bit bitmap whose rows are red at the top half and blue below.
HGLOBAL MakeTwoColourDib(LONG w, LONG h) {
  HGLOBAL g = MakeDib(w, h, 24);
  auto* hdr = static_cast<BITMAPINFOHEADER*>(::GlobalLock(g));
  BYTE* bits = reinterpret_cast<BYTE*>(hdr + 1);
  const size_t stride = ((size_t)w * 24 + 31) / 32 * 4;
  for (LONG row = 0; row < h; ++row)  // bottom-up: row 0 is the bottom
    for (LONG x = 0; x < w; ++x) {
      BYTE* px = bits + row * stride + x * 3;
      const bool top = row >= h / 2;
      px[0] = top ? 0 : 255;  // blue
      px[2] = top ? 255 : 0;  // red
    }
  ::GlobalUnlock(g);
  return g;
}

TEST(GridBitmapPool, TheWrapperReadsTheSizeAndDrawingTakesPartsAndScales) {
  HGLOBAL g = MakeTwoColourDib(100, 50);
  {
    CGXDIB dib;
    EXPECT_FALSE(dib.Attach(nullptr));
    ASSERT_TRUE(dib.Attach(g));
    EXPECT_EQ(dib.GetWidth(), 100);
    EXPECT_EQ(dib.GetHeight(), 50);
    EXPECT_EQ(dib.GetNumColors(), 0u);
    EXPECT_EQ(dib.Detach(), g);  // the pool keeps the block
  }
  CDC dc;
  CBitmap bmp;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  bmp.CreateBitmap(60, 60, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  auto px = [&](int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; };
  // proportional: 100 x 50 into 50 x 50 is 50 x 25, centred vertically
  dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
  ASSERT_TRUE(DrawDIB(&dc, g, CRect(0, 0, 50, 50), 2, 4));
  // 25 rows in 50 leave 12 or 13 above, so the picture covers about y 12 to 37 and changes colour
  // near 25. Rows 11 and 39 lie just outside it and keep the white fill.
  EXPECT_EQ(px(25, 11), RGB(255, 255, 255));
  EXPECT_EQ(px(25, 14), RGB(255, 0, 0));
  EXPECT_EQ(px(25, 35), RGB(0, 0, 255));
  EXPECT_EQ(px(25, 39), RGB(255, 255, 255));
  // only the bottom half, stretched over the rectangle
  dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
  // The part is given from the top of the picture, though the rows are stored from the bottom.
  // Counted the wrong way, both probes below would come out red.
  CRect lower(0, 25, 100, 50);
  ASSERT_TRUE(DrawDIB(&dc, g, CRect(0, 0, 40, 40), 1, 0, &lower));
  EXPECT_EQ(px(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(px(35, 35), RGB(0, 0, 255));
  ::GlobalFree(g);
}

}  // namespace

#include <grid/gxprintdev.h>

namespace {

TEST(GridPrintDevice, DamagedDeviceBlocksMakeNoPrinter) {
  std::vector<BYTE> names(sizeof(DEVNAMES) + 32, 0);
  // Offsets of the driver, device and output names from the block's start. The block is 40 bytes,
  // and its zero filling ends each name at once.
  DEVNAMES dn{8, 16, 24, 0};
  std::memcpy(names.data(), &dn, sizeof dn);
  std::vector<BYTE> mode(sizeof(DEVMODE), 0);
  DEVMODE dm{};
  dm.dmSize = sizeof(DEVMODE);
  std::memcpy(mode.data(), &dm, sizeof dm);
  auto check = [](const std::vector<BYTE>& n, const std::vector<BYTE>& m) {
    return !!CGXPrintDeviceImp::CheckDeviceBlocks(n.data(), (DWORD)n.size(), m.data(), (DWORD)m.size());
  };
  EXPECT_TRUE(check(names, mode));
  std::vector<BYTE> badOffset = names;
  // This is the low byte of the second WORD, so the device offset goes from 16 to 255 in a 40-byte
  // block.
  badOffset[2] = 0xFF;  // the device name starts past the block
  EXPECT_FALSE(check(badOffset, mode));
  std::vector<BYTE> unended = names;
  // The output name starts at 24 and now runs to the block's end with no terminating null.
  std::fill(unended.begin() + 24, unended.end(), 'x');
  EXPECT_FALSE(check(unended, mode));
  std::vector<BYTE> extra = mode;
  DEVMODE big = dm;
  big.dmDriverExtra = 4000;  // more than the block holds
  std::memcpy(extra.data(), &big, sizeof big);
  EXPECT_FALSE(check(names, extra));
  std::vector<BYTE> huge(CGXPrintDeviceImp::kMaxBlock + 1, 0);
  EXPECT_FALSE(check(names, huge));
  // a damaged device gives no printer DC, without reading past its blocks
  CGXPrintDevice device;
  device.SetDeviceInfo(badOffset.data(), (DWORD)badOffset.size(), mode.data(), (DWORD)mode.size());
  CGXPrintDeviceImp imp;
  EXPECT_EQ(imp.CreatePrinterDC(&device), nullptr);
}

}  // namespace

namespace {

using GridSysColorBitmapTest = GridTest;

// The check box picture's greys, black and white come out in the button
// colours of the moment; its other colours stay.
TEST_F(GridSysColorBitmapTest, ABitmapResourceTakesTheButtonColours) {
  CBitmap plain;
  ASSERT_TRUE(plain.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(20024))));
  const INT which[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  COLORREF saved[4], mine[] = {RGB(1, 2, 3), RGB(40, 50, 60), RGB(10, 200, 30), RGB(250, 240, 10)};
  // System colours are shared beyond this test, so they are saved here and put back right after
  // the load, before an assertion can leave the test.
  for (int i = 0; i < 4; ++i) saved[i] = ::GetSysColor(which[i]);
  ::SetSysColors(4, which, mine);
  CBitmap mapped;
  const BOOL ok = CGXDrawingAndFormatting::LoadSysColorBitmap(mapped, MAKEINTRESOURCE(20024));
  ::SetSysColors(4, which, saved);
  ASSERT_TRUE(ok);
  CDC a, b;
  ASSERT_TRUE(a.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(b.CreateCompatibleDC(nullptr));
  CBitmap* oldA = a.SelectObject(&plain);
  CBitmap* oldB = b.SelectObject(&mapped);
  BITMAP bm{};
  plain.GetBitmap(&bm);
  // Same order as which and mine, so index i ties a picture colour to its button colour: black to
  // text, dark grey to shadow, light grey to face, white to highlight.
  const COLORREF from[] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};
  int seen[5] = {};
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      const COLORREF was = a.GetPixel(x, y) & 0xFFFFFF;
      COLORREF want = was;
      int k = 4;
      // Compares the original pixel, so a colour is replaced at most once. RGB(128, 128, 128)
      // matches at i = 1: want becomes RGB(40, 50, 60) and k becomes 1.
      for (int i = 0; i < 4; ++i)
        if (was == from[i]) want = mine[k = i];
      ++seen[k];
      ASSERT_EQ(b.GetPixel(x, y) & 0xFFFFFF, want) << x << "," << y;
    }
  for (int k = 0; k < 5; ++k) EXPECT_GT(seen[k], 0) << "colour " << k << " appears in the picture";
  a.SelectObject(oldA);
  b.SelectObject(oldB);
  // a missing resource makes no bitmap
  CBitmap none;
  EXPECT_FALSE(CGXDrawingAndFormatting::LoadSysColorBitmap(none, MAKEINTRESOURCE(20211)));
  EXPECT_EQ(none.GetSafeHandle(), nullptr);
}

}  // namespace
