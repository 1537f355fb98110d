// JPEG files through libjpeg.  The codec's errors leave it by longjmp to the
// call that started it, which then fails; the process never exits.
#include <toolkit/secimage.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The platform has its own INT32; the codec must not declare another.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

namespace velmora::foundation {

// Decodes JPEG data into the image's bottom-up rows and encodes those rows as JPEG, behind the
// load and save calls of the base class. ReadImageData and WriteImageData fill a plain job struct
// and hand it to Decode or Encode, which drive the codec. The codec fetches and delivers its bytes
// through callbacks that work on a CFile in blocks of 4096. File exceptions are caught inside
// those callbacks and turned into codec errors, which jump back to Decode or Encode, where the
// memory is freed and false returned.
IMPLEMENT_SERIAL(SECJpeg, SECImage, 1)

namespace {

constexpr size_t kBlock = 4096;

// pub must stay the first member: the codec knows only its address, and ErrorExit casts that back
// to the whole struct. FileSource and FileDest rely on the same rule.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// Must not return, since the codec and the callbacks here go on as if code after ERREXIT is never
// reached.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  longjmp(err->jump, 1);
}

void OutputMessage(j_common_ptr) {}  // the error text is not shown

// ---- source over a file object ----
struct FileSource {
  jpeg_source_mgr pub;
  CFile* pFile;
  JOCTET buffer[kBlock];
  // Bytes delivered so far; FillInput uses it to tell an empty file from one that ends early.
  uint64_t total;
};

// Nothing to prepare: calloc left bytes_in_buffer at 0, so the codec's first access calls
// FillInput.
void InitSource(j_decompress_ptr) {}

// Replaces the whole buffer, so bytes still in it are dropped. An exception must not pass through
// the codec's C frames, so it is reduced to a flag here.
boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  UINT n = 0;
  bool failed = false;
  try {
    n = src->pFile->Read(src->buffer, kBlock);
  } catch (CException* e) {
    e->Delete();
    failed = true;
  } catch (...) {
    failed = true;
  }
  // Raised after the handlers have ended, because a jump out of a catch block would skip the
  // cleanup of the exception.
  if (failed) ERREXIT(cinfo, JERR_FILE_READ);
  if (n == 0) {
    // An empty file is not an image; one that ends early gets its end marker.
    if (src->total == 0) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Only a warning, so the codec goes on and a truncated file still gives a picture from the
    // data it had.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->total += n;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  // Skipping 10000 bytes with 3000 in the buffer leaves 7000, then 2904 after a full block of
  // 4096, which the next block covers. Past the end of the file each refill counts as 2 bytes, so
  // the loop still comes to an end.
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    FillInput(cinfo);
  }
  if (count > 0) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
  }
}

// The file is read in whole blocks and nothing is given back, so its position may lie beyond the
// end of the JPEG data.
void TermSource(j_decompress_ptr) {}

// ---- destination over a file object ----
struct FileDest {
  jpeg_destination_mgr pub;
  CFile* pFile;
  JOCTET buffer[kBlock];
};

void InitDest(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<FileDest*>(cinfo->dest);
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = kBlock;
}

// Reports a file exception as false, so that the callers can raise the codec error outside the
// handlers.
bool WriteBlock(FileDest* dst, size_t n, bool flush) {
  try {
    if (n) dst->pFile->Write(dst->buffer, UINT(n));
    if (flush) dst->pFile->Flush();
    return true;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {}
  return false;
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<FileDest*>(cinfo->dest);
  // Writes the full block whatever free_in_buffer says; libjpeg calls this when the buffer is full
  // and does not keep that count exact.
  if (!WriteBlock(dst, kBlock, false)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = kBlock;
  return TRUE;
}

void TermDest(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<FileDest*>(cinfo->dest);
  // Writes the part in use: with 1000 bytes free that is 3096. The flush makes late write errors
  // surface while the encoder can still fail.
  if (!WriteBlock(dst, kBlock - dst->pub.free_in_buffer, true)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The decoder's result, filled by a routine that holds no object with a
// destructor while the codec may jump out of it.
struct DecodeJob {
  CFile* pFile;
  uint64_t maxBytes;
  bool quantize;
  int depth;   // 8 or 24
  BYTE* bits;  // bottom-up padded rows (malloc)
  size_t bitsSize;
  int width, height;
  RGBQUAD colors[256];
  int nColors;
};

// On success job.bits belongs to the caller, who must release it with free. On failure it is freed
// and null.
bool Decode(DecodeJob& job) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  FileSource* src = static_cast<FileSource*>(std::calloc(1, sizeof(FileSource)));
  JSAMPARRAY row = nullptr;
  if (!src) return false;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  // Set before the first codec call that can fail. src is assigned earlier and never changed, so
  // it is still valid after a jump. job.bits changes later but lives in the caller's struct, so
  // its current value is the one freed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(src);
    std::free(job.bits);
    job.bits = nullptr;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  src->pFile = job.pFile;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  cinfo.src = &src->pub;
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&cinfo, JERR_NO_IMAGE);
  // Only 8-bit grey and three-component colour are images of this system.
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1;
  const bool colour =
      (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) && cinfo.num_components == 3;
  if ((!grey && !colour) || cinfo.data_precision != 8) ERREXIT(&cinfo, JERR_BAD_J_COLORSPACE);
  job.width = int(cinfo.image_width);
  job.height = int(cinfo.image_height);
  const uint64_t stride = uint64_t(SECImage::PaddedRowBytes(job.width, job.depth));
  const uint64_t need = stride * uint64_t(job.height);
  // Checked in 64 bits before allocating, so a header that claims a huge size fails without using
  // the memory.
  if (job.width <= 0 || job.height <= 0 || need > job.maxBytes) ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  job.bits = static_cast<BYTE*>(std::calloc(size_t(need), 1));
  if (!job.bits) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  job.bitsSize = size_t(need);
  // At depth 8 the codec picks up to 256 colours and gives one index byte per pixel. Otherwise
  // colour comes out as blue, green, red, the order the rows are held in, and grey stays at one
  // byte per pixel.
  if (job.depth == 8) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 256;
  } else {
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  }
  jpeg_start_decompress(&cinfo);
  const int outStride = int(cinfo.output_width * cinfo.output_components);
  // Comes from the codec's own pool and goes away with it, so the error path has no need to free
  // it.
  row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(outStride), 1);
  const size_t rowBytes = size_t(SECImage::PackedRowBytes(job.width, job.depth));
  while (cinfo.output_scanline < cinfo.output_height) {
    // Read before jpeg_read_scanlines, which moves output_scanline on.
    const int y = int(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, row, 1);
    // The codec gives the top row first; rows are held bottom-up.
    BYTE* dst = job.bits + size_t(job.height - 1 - y) * size_t(stride);
    // One grey byte is spread over the three channels of the 24-bit pixel.
    if (job.depth == 24 && grey) {
      const JSAMPLE* s = row[0];
      for (int x = 0; x < job.width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = s[x];
    } else {
      // Copies just the pixel bytes: 15 of the 16 in a row at width 5 and 24 bits. The filler
      // keeps its zero from calloc.
      std::memcpy(dst, row[0], std::min(rowBytes, size_t(outStride)));
    }
  }
  // The colour map is in the codec's memory, so it is copied before jpeg_finish_decompress
  // releases it.
  if (job.depth == 8) {
    job.nColors = cinfo.actual_number_of_colors;
    for (int i = 0; i < job.nColors && i < 256; ++i) {
      // A grey image has a single map row, which serves all three channels.
      if (cinfo.out_color_components == 3) {
        job.colors[i].rgbRed = cinfo.colormap[0][i];
        job.colors[i].rgbGreen = cinfo.colormap[1][i];
        job.colors[i].rgbBlue = cinfo.colormap[2][i];
      } else {
        job.colors[i].rgbRed = job.colors[i].rgbGreen = job.colors[i].rgbBlue = cinfo.colormap[0][i];
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(src);
  return true;
}

struct EncodeJob {
  CFile* pFile;
  // Borrowed from the image, like colors, so the image must not change its buffers while Encode
  // runs. colors is looked up just for depths of 8 bits or less.
  const BYTE* bits;  // bottom-up padded rows
  int width, height, depth;
  const RGBQUAD* colors;
  bool msbFirst;
  int quality, smoothing;
  bool optimize, arithmetic;
};

// One top-down row of B,G,R bytes from the held row.
void MakeBgrRow(const EncodeJob& job, const BYTE* src, BYTE* out) {
  switch (job.depth) {
    case 16:
      for (int x = 0; x < job.width; ++x) {
        // Five bits per channel with blue lowest, scaled to 0 to 255 with rounding: 16 becomes (16
        // * 255 + 15) / 31 = 132, and 31 becomes 255.
        const unsigned v = src[2 * x] | (unsigned(src[2 * x + 1]) << 8);
        out[3 * x] = BYTE(((v & 0x1F) * 255 + 15) / 31);
        out[3 * x + 1] = BYTE((((v >> 5) & 0x1F) * 255 + 15) / 31);
        out[3 * x + 2] = BYTE((((v >> 10) & 0x1F) * 255 + 15) / 31);
      }
      break;
    case 32:
      // Takes blue, green and red and drops the fourth byte.
      for (int x = 0; x < job.width; ++x) std::memcpy(out + 3 * x, src + 4 * x, 3);
      break;
    default:
      for (int x = 0; x < job.width; ++x) {
        int idx;
        if (job.depth == 1) {
          // The bit order matters at depth 1 alone. Pixel 10 is in byte 1, at bit 5 with the
          // highest bit first and at bit 2 otherwise.
          const int bit = job.msbFirst ? 7 - (x & 7) : (x & 7);
          idx = (src[x >> 3] >> bit) & 1;
        } else if (job.depth == 4) {
          idx = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        } else {
          idx = src[x];
        }
        out[3 * x] = job.colors[idx].rgbBlue;
        out[3 * x + 1] = job.colors[idx].rgbGreen;
        out[3 * x + 2] = job.colors[idx].rgbRed;
      }
  }
}

bool Encode(const EncodeJob& job) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  FileDest* dst = static_cast<FileDest*>(std::calloc(1, sizeof(FileDest)));
  BYTE* work = static_cast<BYTE*>(std::malloc(size_t(job.width) * 3 + 1));
  if (!dst || !work) {
    std::free(dst);
    std::free(work);
    return false;
  }
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  // dst and work are assigned before this point and not changed after it, so both can be freed
  // when an error jumps back.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(dst);
    std::free(work);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dst->pFile = job.pFile;
  dst->pub.init_destination = InitDest;
  dst->pub.empty_output_buffer = EmptyOutput;
  dst->pub.term_destination = TermDest;
  cinfo.dest = &dst->pub;
  cinfo.image_width = JDIMENSION(job.width);
  cinfo.image_height = JDIMENSION(job.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  // Needs in_color_space to be set, and overwrites the coding settings, so quality and the options
  // below must come after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality, TRUE);
  cinfo.arith_code = job.arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = job.optimize ? TRUE : FALSE;
  cinfo.smoothing_factor = job.smoothing;
  // Unit 0 gives no resolution: the two densities of 1 just state that pixels are square.
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = size_t(SECImage::PaddedRowBytes(job.width, job.depth));
  while (cinfo.next_scanline < cinfo.image_height) {
    const BYTE* src = job.bits + size_t(job.height - 1 - int(cinfo.next_scanline)) * stride;
    JSAMPROW rowPtr;
    if (job.depth == 24) {
      // Held rows at 24 bits already have the input layout and go in without a copy. The cast is
      // there because the interface takes non-const rows, though the encoder only reads them.
      rowPtr = const_cast<JSAMPROW>(src);
    } else {
      MakeBgrRow(job, src, work);
      rowPtr = work;
    }
    jpeg_write_scanlines(&cinfo, &rowPtr, 1);
  }
  // Calls TermDest, which can still fail and jump, so the buffers must not be freed before it.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(dst);
  std::free(work);
  return true;
}

}  // namespace

SECJpeg::SECJpeg()
    : m_nDecodedSize(0), m_bQuantize(0), m_nQuality(75), m_nSmoothing(0), m_bOptimize(0), m_bArithmetic(0) {
  if (m_nDisplayColors) m_bQuantize = 1;
}

SECJpeg::~SECJpeg() = default;

void SECJpeg::Serialize(CArchive& ar) { SECImage::Serialize(ar); }

// The codec runs before any field is set, so a failed decode changes nothing here. A display with
// a colour limit gets an 8-bit indexed picture, others get 24 bits.
BOOL SECJpeg::ReadImageData(CFile* pFile) {
  DecodeJob job{};
  job.pFile = pFile;
  job.maxBytes = s_nMaxImageBytes;
  job.depth = m_nDisplayColors ? 8 : 24;
  job.quantize = job.depth == 8 && m_bQuantize;
  if (!Decode(job)) return FALSE;
  m_nWidth = job.width;
  m_nHeight = job.height;
  m_dwImageBits = DWORD(job.depth);
  m_wColors = job.depth == 8 ? 256 : 0;
  // Reads the width and height set just above. Until the pixels are handed to m_lpBits they belong
  // to this method, hence the free on failure.
  if (!MakeInfoBlock(m_dwImageBits, m_wColors, 1)) {
    std::free(job.bits);
    return FALSE;
  }
  GetInfoHeader()->biSizeImage = 0;
  // Entries beyond nColors stay black, as MakeInfoBlock zeroes the table.
  if (job.depth == 8)
    for (int i = 0; i < job.nColors && i < 256; ++i) m_lpColors[i] = job.colors[i];
  FreeBits();
  // The pixels came from calloc, which matches the free in FreeBits, so ownership passes without a
  // copy.
  m_lpBits = job.bits;
  m_nBitsSize = job.bitsSize;
  m_nDecodedSize = int(job.bitsSize);
  m_nRowWidth = (m_nWidth + 3) & ~3;
  m_bPadded = 1;
  return TRUE;
}

BOOL SECJpeg::WriteImageData(CFile* pFile) {
  if (!m_lpBits || m_nWidth <= 0 || m_nHeight <= 0) return FALSE;
  const int depth = int(m_dwImageBits);
  // MakeBgrRow looks up each pixel of a shallow image in the table, so it cannot do without one.
  if (depth <= 8 && !m_lpColors) return FALSE;
  // Encode steps through the pixels by the padded row size, so the rows must be padded first, and
  // the buffer is then checked to hold them all.
  PadRows();
  if (uint64_t(PaddedRow()) * uint64_t(m_nHeight) > m_nBitsSize) return FALSE;
  EncodeJob job{
      pFile,           m_lpBits,          m_nWidth,         m_nHeight,         depth, m_lpColors, m_dwBitOrder == 1,
      int(m_nQuality), int(m_nSmoothing), m_bOptimize != 0, m_bArithmetic != 0};
  return Encode(job) ? TRUE : FALSE;
}

}  // namespace velmora::foundation
