// BMP and JPEG load and save through the toolkit's image classes, beside
// plain libjpeg decoding and encoding the same picture (all in memory).
#include <toolkit/secimage.h>

#include <benchmark/benchmark.h>
// The platform has its own INT32; the codec must not declare another.
#define XMD_H
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

using velmora::foundation::SECDib;
using velmora::foundation::SECJpeg;

namespace {

// A 24-bit DIB with a smooth pattern (compresses like a chart).
SECDib* MakePicture(int w, int h) {
  std::vector<BYTE> file;
  // Rows of a DIB are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const int stride = (w * 3 + 3) & ~3;
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. At 8000x6000 the
  // size is 144,000,054 bytes, which still fits a DWORD.
  const DWORD off = 54, size = off + DWORD(stride) * h;
  // Appends the low n bytes of v, lowest first, as BMP files store numbers: put(54, 4) gives 54,
  // 0, 0, 0.
  auto put = [&file](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) file.push_back(BYTE(v >> (8 * i)));
  };
  file.push_back('B');
  file.push_back('M');
  // In order: file size, reserved, offset of the pixels, info header size, width, height, planes
  // and bits per pixel. The positive height means that the bottom row is stored first.
  put(size, 4), put(0, 4), put(off, 4), put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2);
  // Six zero fields complete the info header; the first, compression, says that the pixels are
  // plain, which also allows the image size to be 0.
  put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      file.push_back(BYTE(x * 255 / w));
      file.push_back(BYTE(y * 255 / h));
      file.push_back(BYTE((x + y) & 0xFF));
    }
    for (int p = w * 3; p < stride; ++p) file.push_back(0);
  }
  auto* dib = new SECDib;
  CMemFile mem(file.data(), UINT(file.size()));
  dib->LoadImage(&mem);
  return dib;
}

std::vector<BYTE> SaveToMemory(velmora::foundation::SECImage& img) {
  CMemFile mem;
  img.SaveImage(&mem);
  // The length is read before Detach, which takes the buffer away from the file. From then on the
  // buffer belongs to this function, which copies it and frees it.
  const UINT n = UINT(mem.GetLength());
  BYTE* p = mem.Detach();
  std::vector<BYTE> out(p, p + n);
  std::free(p);
  return out;
}

void BM_BmpSave(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  for (auto _ : state) benchmark::DoNotOptimize(SaveToMemory(*dib));
}

void BM_BmpLoad(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  std::vector<BYTE> file = SaveToMemory(*dib);
  // Each pass takes a fresh image and a fresh CMemFile, so reading starts at the beginning of the
  // bytes again.
  for (auto _ : state) {
    SECDib loaded;
    CMemFile mem(file.data(), UINT(file.size()));
    benchmark::DoNotOptimize(loaded.LoadImage(&mem));
  }
}

void BM_JpegSave(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  SECJpeg jpeg;
  // The conversion from the DIB happens once, outside the loop; the passes time SaveToMemory,
  // including its copy into a vector.
  jpeg.CopyImage(dib.get());
  for (auto _ : state) benchmark::DoNotOptimize(SaveToMemory(jpeg));
}

void BM_JpegLoad(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  SECJpeg jpeg;
  jpeg.CopyImage(dib.get());
  std::vector<BYTE> file = SaveToMemory(jpeg);
  for (auto _ : state) {
    SECJpeg loaded;
    CMemFile mem(file.data(), UINT(file.size()));
    benchmark::DoNotOptimize(loaded.LoadImage(&mem));
  }
}

// Plain libjpeg on the same rows, into and out of memory.
void BM_LibjpegEncode(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  const int w = dib->GetWidth(), h = dib->GetHeight(), stride = dib->PaddedRow();
  for (auto _ : state) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer libjpeg allocates the output itself and leaves it to the caller to free.
    // Pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that is set before; they also reset the quality,
    // so that is set after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      // libjpeg takes the top row first while the DIB holds the bottom row first: at height 1080,
      // scanline 0 is row 1079 in memory.
      JSAMPROW row = dib->GetBits() + size_t(h - 1 - int(c.next_scanline)) * stride;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    benchmark::DoNotOptimize(outSize);
    std::free(out);
  }
}

void BM_LibjpegDecode(benchmark::State& state) {
  std::unique_ptr<SECDib> dib(MakePicture(int(state.range(0)), int(state.range(1))));
  SECJpeg jpeg;
  jpeg.CopyImage(dib.get());
  std::vector<BYTE> file = SaveToMemory(jpeg);
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header picks a default output format, so the choice of BGR comes after it, and
    // before jpeg_start_decompress, which fixes output_width and output_height.
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    const int stride = ((int(d.output_width) * 3) + 3) & ~3;
    std::vector<BYTE> bits(size_t(stride) * d.output_height);
    // All rows have to be read, because jpeg_finish_decompress treats a picture left half read as
    // an error.
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = bits.data() + size_t(d.output_height - 1 - d.output_scanline) * stride;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(bits.data());
  }
}

// Completes a registration after the arrow: the first number is the width, range(0), the second
// the height, range(1). The pixels take about 6.2 MB and 144 MB.
#define SIZES Args({1920, 1080})->Args({8000, 6000})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BmpLoad)->SIZES;
BENCHMARK(BM_BmpSave)->SIZES;
BENCHMARK(BM_JpegLoad)->SIZES;
BENCHMARK(BM_LibjpegDecode)->SIZES;
BENCHMARK(BM_JpegSave)->SIZES;
BENCHMARK(BM_LibjpegEncode)->SIZES;

}  // namespace
BENCHMARK_MAIN();
