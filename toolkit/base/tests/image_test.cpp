// BMP and JPEG images: byte-exact BMP files, JPEG round trips by PSNR, bad
// files that fail and keep the image, device bitmaps and the row operations.
#include <toolkit/secimage.h>

#include <platform/testing/session.h>

#include <gtest/gtest.h>
// The platform has its own INT32; the codec must not declare another.
#define XMD_H
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using velmora::foundation::SECDib;
using velmora::foundation::SECImage;
using velmora::foundation::SECJpeg;

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP file written out field by field.
Bytes MakeBmp(int w, int h, int bits, const std::vector<unsigned>& colors, const Bytes& pixels,
              unsigned headerSize = 40, unsigned compression = 0, unsigned clrUsed = 0) {
  Bytes b;
  const unsigned off = 14 + headerSize + 4 * unsigned(colors.size());
  b.push_back('B');
  b.push_back('M');
  Put32(b, off + unsigned(pixels.size()));
  Put32(b, 0);
  Put32(b, off);
  Put32(b, headerSize);
  Put32(b, unsigned(w));
  Put32(b, unsigned(h));
  Put16(b, 1);
  Put16(b, unsigned(bits));
  Put32(b, compression);
  Put32(b, unsigned(pixels.size()));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, clrUsed);
  Put32(b, 0);
  for (unsigned i = 40; i < headerSize; ++i) b.push_back(0);
  for (unsigned c : colors) Put32(b, c);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

class ToolkitImage : public quilex::testing::SessionTest {
 protected:
  std::string Path(const char* name) { return temp_dir() + "/" + name; }
  void Write(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  Bytes Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  // A 24-bit image whose left half is red, right half blue, with a vertical ramp.
  Bytes Gradient24(int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    Bytes px(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &px[size_t(y) * stride + 3 * x];
        const int ramp = 40 + y * 150 / h;
        p[0] = x < w / 2 ? 0 : (unsigned char)(ramp + 60);  // blue
        p[1] = (unsigned char)ramp;                         // green
        p[2] = x < w / 2 ? (unsigned char)(ramp + 60) : 0;  // red
      }
    return MakeBmp(w, h, 24, {}, px);
  }
};

TEST_F(ToolkitImage, BmpFilesRoundTripByteForByte) {
  // 33 x 7 at 1 bit: packed rows of 5 bytes, padded to 8.
  Bytes mono(8 * 7, 0);
  for (int y = 0; y < 7; ++y)
    for (int i = 0; i < 5; ++i) mono[size_t(y) * 8 + i] = (unsigned char)(0x5A ^ (y * 17 + i));
  for (int y = 0; y < 7; ++y) mono[size_t(y) * 8 + 4] &= 0x80;  // pixel 32 only
  const Bytes monoFile = MakeBmp(33, 7, 1, {0x000000, 0xFFFFFF}, mono);
  ASSERT_EQ(monoFile.size(), 14u + 40 + 8 + 56);
  Bytes rgb(size_t(((33 * 3 + 3) & ~3)) * 7, 0);
  for (size_t i = 0; i < rgb.size(); ++i)
    if (i % 100 < 99) rgb[i] = (unsigned char)(i * 7);
  for (int y = 0; y < 7; ++y) rgb[size_t(y) * 100 + 99] = 0;  // the pad byte
  const Bytes rgbFile = MakeBmp(33, 7, 24, {}, rgb);
  for (const Bytes* file : {&monoFile, &rgbFile}) {
    Write(Path("in.bmp"), *file);
    SECDib dib;
    ASSERT_TRUE(dib.LoadImage(Path("in.bmp").c_str()));
    EXPECT_EQ(dib.GetWidth(), 33);
    EXPECT_EQ(dib.GetHeight(), 7);
    ASSERT_TRUE(dib.SaveImage(Path("out.bmp").c_str()));
    EXPECT_EQ(Read(Path("out.bmp")), *file);
  }
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("in.bmp").c_str()));
  Write(Path("in.bmp"), monoFile);
  ASSERT_TRUE(dib.LoadImage(Path("in.bmp").c_str()));
  EXPECT_EQ(dib.PackedRow(), 5);
  EXPECT_EQ(dib.PaddedRow(), 8);
}

TEST_F(ToolkitImage, OtherHeaderFormsLoad) {
  // A top-down 8-bit image with a 124-byte header and a two-entry table.
  Bytes px = {0, 1, 0, 0, 1, 0, 0, 0};  // two rows of 2 pixels, padded to 4
  Bytes file = MakeBmp(2, -2, 8, {0x0000FF, 0x00FF00}, px, 124, 0, 2);
  Write(Path("v5.bmp"), file);
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("v5.bmp").c_str()));
  EXPECT_EQ(dib.GetHeight(), 2);
  // Held bottom-up: the file's first (top) row is now the last.
  EXPECT_EQ(dib.GetBits()[4], 0);
  EXPECT_EQ(dib.GetBits()[5], 1);
  EXPECT_EQ(dib.GetBits()[0], 1);
  EXPECT_EQ(dib.m_lpColors[1].rgbGreen, 0xFF);
  EXPECT_EQ(dib.m_lpColors[0].rgbBlue, 0xFF);
  EXPECT_EQ(dib.GetInfoHeader()->biSize, 124u);
  // 16- and 32-bit uncompressed rows are read as they stand.
  for (int bits : {16, 32}) {
    Bytes p(size_t(((2 * bits + 31) / 32) * 4) * 3, 0x40);
    Write(Path("deep.bmp"), MakeBmp(2, 3, bits, {}, p));
    SECDib deep;
    ASSERT_TRUE(deep.LoadImage(Path("deep.bmp").c_str())) << bits;
    EXPECT_EQ(deep.m_dwImageBits, DWORD(bits));
  }
}

TEST_F(ToolkitImage, BadBmpFilesFailAndKeepTheImage) {
  Bytes px(4 * 2, 0x11);
  const Bytes good = MakeBmp(1, 2, 24, {}, px);
  auto patched = [&](size_t at, std::initializer_list<unsigned char> v) {
    Bytes b = good;
    std::copy(v.begin(), v.end(), b.begin() + at);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"wrong magic", patched(0, {'M', 'B'})},
      {"offset inside the header", patched(10, {20, 0, 0, 0})},
      {"offset beyond the file", patched(10, {0, 1, 0, 0})},
      {"core header", patched(14, {12, 0, 0, 0})},
      {"header longer than the offset allows", patched(14, {200, 0, 0, 0})},
      {"zero width", patched(18, {0, 0, 0, 0})},
      {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"zero height", patched(22, {0, 0, 0, 0})},
      {"three bits a pixel", patched(28, {3, 0})},
      {"run-length compressed", patched(30, {1, 0, 0, 0})},
      {"bit fields", patched(30, {3, 0, 0, 0})},
      {"pixels cut short", Bytes(good.begin(), good.end() - 3)},
      {"shorter than a file header", Bytes(good.begin(), good.begin() + 10)},
      {"empty", Bytes()},
      {"huge claimed size", patched(18, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"widest possible row", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"too many colours", MakeBmp(2, 1, 8, {0, 0}, Bytes(4, 0), 40, 0, 300)},
  };
  Bytes prev(8, 0x77);
  Write(Path("prev.bmp"), MakeBmp(2, 2, 8, {0xFF0000, 0x00FF00}, prev));
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("prev.bmp").c_str()));
  for (const auto& c : cases) {
    Write(Path("bad.bmp"), c.file);
    EXPECT_FALSE(dib.LoadImage(Path("bad.bmp").c_str())) << c.what;
    EXPECT_EQ(dib.GetWidth(), 2) << c.what;
    EXPECT_EQ(dib.m_dwImageBits, 8u) << c.what;
    ASSERT_NE(dib.GetBits(), nullptr) << c.what;
    EXPECT_EQ(dib.GetBits()[0], 0x77) << c.what;
    EXPECT_EQ(dib.m_lpColors[1].rgbGreen, 0xFF) << c.what;
  }
  EXPECT_FALSE(dib.LoadImage(Path("missing.bmp").c_str()));
  EXPECT_EQ(dib.GetWidth(), 2);
}

double Psnr(const SECImage& a, const SECImage& b) {
  double se = 0;
  const int stride = a.PaddedRow();
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth() * 3; ++x) {
      const double d = double(a.GetBits()[size_t(y) * stride + x]) - b.GetBits()[size_t(y) * stride + x];
      se += d * d;
    }
  const double mse = se / (double(a.GetWidth()) * a.GetHeight() * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(ToolkitImage, JpegRoundTripKeepsColoursInPlace) {
  Write(Path("grad.bmp"), Gradient24(64, 48));
  SECJpeg jpeg;
  ASSERT_TRUE(jpeg.LoadImage(Path("grad.bmp").c_str()) == FALSE);  // a BMP is not a JPEG
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("grad.bmp").c_str()));
  ASSERT_TRUE(jpeg.CopyImage(&dib));
  ASSERT_TRUE(jpeg.SaveImage(Path("grad.jpg").c_str()));
  // The held image is unchanged by saving.
  EXPECT_EQ(std::memcmp(jpeg.GetBits(), dib.GetBits(), size_t(dib.PaddedRow()) * 48), 0);
  const Bytes file = Read(Path("grad.jpg"));
  ASSERT_GT(file.size(), 20u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 10), "JFIF");
  EXPECT_EQ(file[13], 0);  // density unit 0
  EXPECT_EQ(file[14] * 256 + file[15], 1);
  SECJpeg back;
  ASSERT_TRUE(back.LoadImage(Path("grad.jpg").c_str()));
  EXPECT_EQ(back.m_dwImageBits, 24u);
  EXPECT_EQ(back.GetWidth(), 64);
  EXPECT_EQ(back.GetHeight(), 48);
  EXPECT_GT(Psnr(dib, back), 30.0);
  // Bottom-left is red, bottom-right blue.
  const unsigned char* bottom = back.GetBits();
  EXPECT_GT(bottom[2], 60);
  EXPECT_LT(bottom[0], 30);
  EXPECT_GT(bottom[3 * 60], 60);
  EXPECT_LT(bottom[3 * 60 + 2], 30);
}

// Writes a JPEG with libjpeg directly: grey or CMYK.
void WriteRawJpeg(const std::string& path, int components, J_COLOR_SPACE space) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = 16;
  c.image_height = 8;
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(16 * components));
  for (int y = 0; y < 8; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE(y * 30);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

TEST_F(ToolkitImage, GreyJpegGivesEqualChannelsAndOtherSpacesFail) {
  WriteRawJpeg(Path("grey.jpg"), 1, JCS_GRAYSCALE);
  SECJpeg jpeg;
  ASSERT_TRUE(jpeg.LoadImage(Path("grey.jpg").c_str()));
  // The last row written (210) is the bottom one, held first.
  const unsigned char* bottom = jpeg.GetBits();
  EXPECT_EQ(bottom[0], bottom[1]);
  EXPECT_EQ(bottom[1], bottom[2]);
  EXPECT_NEAR(bottom[0], 210, 4);
  EXPECT_NEAR(bottom[size_t(jpeg.PaddedRow()) * 7], 0, 4);
  WriteRawJpeg(Path("cmyk.jpg"), 4, JCS_CMYK);
  EXPECT_FALSE(jpeg.LoadImage(Path("cmyk.jpg").c_str()));
  EXPECT_EQ(jpeg.GetWidth(), 16);
  EXPECT_NEAR(jpeg.GetBits()[0], 210, 4);
}

TEST_F(ToolkitImage, DamagedJpegFilesFailOrLoadWithoutEndingTheProcess) {
  Write(Path("grad.bmp"), Gradient24(40, 30));
  SECJpeg jpeg;
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("grad.bmp").c_str()));
  ASSERT_TRUE(jpeg.CopyImage(&dib));
  ASSERT_TRUE(jpeg.SaveImage(Path("good.jpg").c_str()));
  const Bytes good = Read(Path("good.jpg"));
  // Missing end: the marker is supplied and the image loads.
  Write(Path("cut.jpg"), Bytes(good.begin(), good.end() - 40));
  SECJpeg cut;
  EXPECT_TRUE(cut.LoadImage(Path("cut.jpg").c_str()));
  EXPECT_EQ(cut.GetWidth(), 40);
  Bytes corrupt = good;
  for (size_t i = 2; i < 40 && i < corrupt.size(); ++i) corrupt[i] = 0xA5;
  Bytes huge = good;
  // The frame header's height and width bytes (SOF0 at a known place after the tables).
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
      break;
    }
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {{"empty", Bytes()},
               {"only the start marker", Bytes{0xFF, 0xD8}},
               {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
               {"corrupt header", corrupt},
               {"65535 x 65535", huge}};
  for (const auto& c : cases) {
    Write(Path("bad.jpg"), c.file);
    EXPECT_FALSE(jpeg.LoadImage(Path("bad.jpg").c_str())) << c.what;
    EXPECT_EQ(jpeg.GetWidth(), 40) << c.what;
    EXPECT_EQ(std::memcmp(jpeg.GetBits(), dib.GetBits(), size_t(dib.PaddedRow()) * 30), 0) << c.what;
  }
}

TEST_F(ToolkitImage, FailedSaveLeavesTheOldFile) {
  Write(Path("keep.jpg"), Bytes{1, 2, 3});
  SECJpeg empty;
  EXPECT_FALSE(empty.SaveImage(Path("keep.jpg").c_str()));
  EXPECT_EQ(Read(Path("keep.jpg")), (Bytes{1, 2, 3}));
  SECDib dib;
  EXPECT_FALSE(dib.SaveImage(Path("keep.jpg").c_str()));
  EXPECT_EQ(Read(Path("keep.jpg")), (Bytes{1, 2, 3}));
}

TEST_F(ToolkitImage, ArchiveHoldsTheBmpFormEvenForJpeg) {
  Write(Path("grad.bmp"), Gradient24(10, 6));
  SECJpeg jpeg;
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(Path("grad.bmp").c_str()));
  ASSERT_TRUE(jpeg.CopyImage(&dib));
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    jpeg.Serialize(ar);
  }
  const UINT n = UINT(mem.GetLength());
  std::vector<BYTE> bytes(n);
  mem.SeekToBegin();
  mem.Read(bytes.data(), n);
  ASSERT_GE(n, 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  mem.SeekToBegin();
  SECDib loaded;
  {
    CArchive ar(&mem, CArchive::load);
    loaded.Serialize(ar);
  }
  EXPECT_EQ(loaded.GetWidth(), 10);
  EXPECT_EQ(std::memcmp(loaded.GetBits(), dib.GetBits(), size_t(dib.PaddedRow()) * 6), 0);
  // Damaged archives throw and keep the image: a wrong magic, and a header
  // offset of 4 GB that an archive cannot check against its length.
  const Bytes hugeOffset = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF};
  for (const Bytes& damaged : {Bytes{'B', 'X'}, hugeOffset}) {
    CMemFile bad;
    bad.Write(damaged.data(), UINT(damaged.size()));
    bad.SeekToBegin();
    bool threw = false;
    try {
      CArchive ar(&bad, CArchive::load);
      loaded.Serialize(ar);
    } catch (CException* e) {
      e->Delete();
      threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(loaded.GetWidth(), 10);
  }
}

// Buffered file I/O: writes reach the file a buffer at a time and the rest
// on a flush; reads refill the buffer; without a buffer the file is used
// directly; without a file there is no buffer.
TEST_F(ToolkitImage, BufferedIoGoesThroughTheBufferAndTheRestOnAFlush) {
  SECDib image;
  EXPECT_FALSE(image.AllocIOBuffer(4, 0));  // no current file
  CMemFile mem;
  image.m_pCurFile = &mem;
  const char data[] = "0123456789";
  ASSERT_TRUE(image.AllocIOBuffer(4, 0));
  ASSERT_TRUE(image.WriteBuffered(data, 10));
  EXPECT_EQ(mem.GetLength(), 8u);  // two full buffers
  ASSERT_TRUE(image.FlushIOBuffer());
  EXPECT_EQ(mem.GetLength(), 10u);
  // read back through a 3-byte buffer filled at once
  mem.SeekToBegin();
  ASSERT_TRUE(image.AllocIOBuffer(3, 1));
  char back[11] = {};
  EXPECT_EQ(image.ReadBuffered(back, 10), 10u);
  EXPECT_STREQ(back, data);
  EXPECT_EQ(image.ReadBuffered(back, 4), 0u);  // the end of the file
  // without a buffer, straight to the file
  image.FreeIOBuffer();
  ASSERT_TRUE(image.WriteBuffered("ab", 2));
  EXPECT_EQ(mem.GetLength(), 12u);
  mem.Seek(-2, CFile::current);
  char two[3] = {};
  EXPECT_EQ(image.ReadBuffered(two, 2), 2u);
  EXPECT_STREQ(two, "ab");
  image.m_pCurFile = nullptr;
}

TEST_F(ToolkitImage, DeviceBitmapsRoundTrip) {
  HDC screen = ::GetDC(nullptr);
  CDC* pScreen = CDC::FromHandle(screen);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(pScreen));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(pScreen, 5, 3));
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, 5, 3, RGB(10, 20, 30));
  mem.SetPixel(0, 0, RGB(200, 100, 50));  // top-left
  mem.SelectObject(old);
  SECDib dib;
  ASSERT_TRUE(dib.CreateFromBitmap(pScreen, &bmp));
  EXPECT_EQ(dib.m_dwImageBits, 24u);
  const unsigned char* topLeft = dib.GetBits() + size_t(dib.PaddedRow()) * 2;
  EXPECT_EQ(topLeft[0], 50);
  EXPECT_EQ(topLeft[1], 100);
  EXPECT_EQ(topLeft[2], 200);
  EXPECT_EQ(dib.GetInfoHeader()->biPlanes, 1);
  CBitmap* made = dib.MakeBitmap(pScreen);
  ASSERT_NE(made, nullptr);
  old = mem.SelectObject(made);
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(mem.GetPixel(4, 2), RGB(10, 20, 30));
  mem.SelectObject(old);
  delete made;
  ::ReleaseDC(nullptr, screen);
}

TEST_F(ToolkitImage, FlipsCropAndRotationMovePixels) {
  // 3 x 2 at 8 bits, held bottom-up: bottom row 1 2 3, top row 4 5 6.
  Bytes px = {1, 2, 3, 0, 4, 5, 6, 0};
  std::vector<unsigned> table(256, 0);
  Write(Path("s.bmp"), MakeBmp(3, 2, 8, table, px));
  SECDib dib;
  auto rows = [&]() {
    std::vector<int> v;
    for (int y = 0; y < dib.GetHeight(); ++y)
      for (int x = 0; x < dib.GetWidth(); ++x) v.push_back(dib.GetBits()[size_t(y) * dib.PaddedRow() + x]);
    return v;
  };
  ASSERT_TRUE(dib.LoadImage(Path("s.bmp").c_str()));
  dib.FlipHorizontal();
  EXPECT_EQ(rows(), (std::vector<int>{3, 2, 1, 6, 5, 4}));
  dib.FlipVertical();
  EXPECT_EQ(rows(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  ASSERT_TRUE(dib.LoadImage(Path("s.bmp").c_str()));
  ASSERT_TRUE(dib.Rotate90(TRUE));  // clockwise: top-down rows become columns
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_EQ(dib.GetHeight(), 3);
  EXPECT_EQ(rows(), (std::vector<int>{3, 6, 2, 5, 1, 4}));
  ASSERT_TRUE(dib.LoadImage(Path("s.bmp").c_str()));
  ASSERT_TRUE(dib.Crop(1, 0, 5, 1));  // clamped to the image: the top row's last two pixels
  EXPECT_EQ(rows(), (std::vector<int>{5, 6}));
  EXPECT_FALSE(dib.Crop(10, 10, 2, 2));
  EXPECT_EQ(rows(), (std::vector<int>{5, 6}));
  // Packing and padding the rows back gives the same pixels.
  ASSERT_TRUE(dib.LoadImage(Path("s.bmp").c_str()));
  dib.UnpadRows();
  EXPECT_EQ(dib.GetBits()[3], 4);
  dib.PadRows();
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Contrast moves each colour's value along a sine: darks darker and lights
// lighter (amount > 0), the other way otherwise; hue and saturation stay.
TEST_F(ToolkitImage, ContrastFollowsTheSineOfTheValue) {
  // greys in a 24-bit row, and one colour
  const struct {
    int grey, raised, lowered;
  } cases[] = {{0, 0, 0}, {64, 51, 77}, {128, 128, 128}, {200, 213, 187}, {255, 255, 255}};
  Bytes px;
  for (const auto& c : cases) px.insert(px.end(), {BYTE(c.grey), BYTE(c.grey), BYTE(c.grey)});
  px.insert(px.end(), {0, 0, 200});  // B, G, R: a red of value 200
  while (px.size() % 4) px.push_back(0);
  Write(Path("g.bmp"), MakeBmp(6, 1, 24, {}, px));
  for (int amount : {1, 0}) {
    SECDib dib;
    ASSERT_TRUE(dib.LoadImage(Path("g.bmp").c_str()));
    dib.AdjustContrast(amount);
    for (size_t i = 0; i < std::size(cases); ++i)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(dib.GetBits()[i * 3 + size_t(ch)], amount > 0 ? cases[i].raised : cases[i].lowered)
            << "grey " << cases[i].grey << " amount " << amount;
    const BYTE* red = dib.GetBits() + 15;
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], amount > 0 ? 213 : 187);
  }
}

}  // namespace
