// The image base and the BMP file form.
#include <toolkit/secimage.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include <unistd.h>

#include <platform/msgbox.h>
#include <platform/namedfile.h>
#include <platform/paint.h>
#include <platform/user.h>

namespace velmora::foundation {

// Holds one picture as an uncompressed device-independent bitmap, edits and draws it, and reads
// and writes it in BMP form. A load moves the old picture aside, clears the object, lets the
// subclass's ReadImageData fill the fields and then runs FinishLoad; a failure at any step moves
// the old picture back. Rows are held bottom-up, and m_bPadded tells whether they are padded to
// four bytes, the layout the editing and BMP code works on. The object owns its pixels, info block
// and palette. The colour table pointer points into the info block, so the two must change
// together.
IMPLEMENT_DYNAMIC(SECImage, CObject)
IMPLEMENT_SERIAL(SECDib, SECImage, 1)

uint64_t SECImage::s_nMaxImageBytes = uint64_t(512) << 20;

namespace {

#pragma pack(push, 1)
// Packed because bfSize follows the 16-bit bfType directly in the file. With natural alignment two
// filler bytes would go in between and the struct would be 16 bytes, not 14.
struct BmpFileHeader {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);

// ReadBmp checks the pixel offset against this limit of 1048576 bytes before using it as an
// allocation size.
constexpr uint64_t kMaxHeaderBytes = 1u << 20;

// Zero means the depth has no colour table, as for 16, 24 and 32 bits. Callers use the result both
// as the number of palette entries and to size the table in a file.
WORD ColorsForBits(int nBits) {
  switch (nBits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

bool SupportedBits(int nBits) {
  return nBits == 1 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
}

// BITSPIXEL counts bits per plane, so a planar display can report 1 here and still show more than
// two colours. The constructor combines this with DisplayPlanes.
int DisplayBits() {
  HDC hdc = ::GetDC(nullptr);
  const int bits = ::GetDeviceCaps(hdc, BITSPIXEL);
  ::ReleaseDC(nullptr, hdc);
  return bits;
}

int DisplayPlanes() {
  HDC hdc = ::GetDC(nullptr);
  const int planes = ::GetDeviceCaps(hdc, PLANES);
  ::ReleaseDC(nullptr, hdc);
  return planes;
}

}  // namespace

SECImage::SECImage()
    : m_dwImageBits(0),
      m_dwDisplayBits(0),
      m_dwDisplayPlanes(0),
      m_bPadded(0),
      m_nRowWidth(0),
      m_nWidth(0),
      m_nHeight(0),
      m_wColors(0),
      m_nDisplayColors(0),
      m_pPalette(nullptr),
      m_pCurFile(nullptr),
      m_lpBits(nullptr),
      m_nBitsSize(0),
      m_lpInfo(nullptr),
      m_nInfoSize(0),
      m_lpColors(nullptr),
      m_bDepthDiffers(0),
      m_nBitCursor(0),
      m_nColCursor(0),
      m_dwBitOrder(1),
      m_nIOBufferSize(0),
      m_nIOBytes(0),
      m_nIOPos(0),
      m_ownedFiles(10),
      m_lpIOBuffer(nullptr) {
  // The depth and colour count are recorded for shallow displays alone. On deeper ones both stay
  // 0, which FinishLoad reads as no depth mismatch and the JPEG reader as a reason to decode to 24
  // bits.
  const int bits = DisplayBits();
  m_dwDisplayPlanes = DWORD(DisplayPlanes());
  if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
    m_dwDisplayBits = DWORD(bits);
    // With one bit per plane the planes make the colours: 4 planes give 1 << 4 = 16. With 8 bits
    // per pixel the result is 1 << 8 = 256.
    m_nDisplayColors = short(bits == 1 ? (1 << m_dwDisplayPlanes) : (1 << bits));
  }
}

// FreeFiles deletes just the file objects that FileForPath made; a file passed in by a caller
// stays the caller's.
SECImage::~SECImage() {
  FreeBits();
  FreeInfo();
  delete m_pPalette;
  FreeIOBuffer();
  FreeFiles();
}

void SECImage::FreeBits() {
  std::free(m_lpBits);
  m_lpBits = nullptr;
  m_nBitsSize = 0;
}

// m_lpColors points into the info block, so it is cleared with it and would dangle otherwise.
void SECImage::FreeInfo() {
  std::free(m_lpInfo);
  m_lpInfo = nullptr;
  m_lpColors = nullptr;
  m_nInfoSize = 0;
}

// The old pixels are freed before the new ones are allocated, so a caller that still needs them
// must copy them out first, as Crop and Rotate90 do. The new memory is zeroed. A size of 0 still
// allocates one byte, so a null pointer can only mean failure.
BOOL SECImage::AllocBits(size_t n) {
  FreeBits();
  m_lpBits = static_cast<BYTE*>(std::calloc(std::max<size_t>(n, 1), 1));
  if (!m_lpBits) return FALSE;
  m_nBitsSize = n;
  return TRUE;
}

// The block is zeroed and never smaller than a BITMAPINFOHEADER, so the header fields can be read
// even after a small request. The colour table is assumed to follow the 40-byte header; ReadBmp
// moves the pointer when the stored header is longer.
BOOL SECImage::AllocInfo(size_t n) {
  FreeInfo();
  m_lpInfo = static_cast<BYTE*>(std::calloc(std::max<size_t>(n, sizeof(BITMAPINFOHEADER)), 1));
  if (!m_lpInfo) return FALSE;
  m_nInfoSize = n;
  m_lpColors = reinterpret_cast<RGBQUAD*>(m_lpInfo + sizeof(BITMAPINFOHEADER));
  return TRUE;
}

// Takes the size from m_nWidth and m_nHeight, so both must be set before the call. The colour
// table comes out zeroed for the caller to fill. An 8-bit image gets 40 + 4 * 256 = 1064 bytes.
BOOL SECImage::MakeInfoBlock(DWORD nBits, WORD nColors, WORD nPlanes) {
  if (!AllocInfo(sizeof(BITMAPINFOHEADER) + 4u * nColors)) return FALSE;
  BITMAPINFOHEADER* h = GetInfoHeader();
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = m_nWidth;
  h->biHeight = m_nHeight;
  h->biPlanes = nPlanes;
  h->biBitCount = WORD(nBits);
  h->biCompression = BI_RGB;
  h->biSizeImage = DWORD(int64_t(m_nHeight) * PaddedRowBytes(m_nWidth, int(nBits)));
  return TRUE;
}

void SECImage::FreeFiles() {
  // GetNext moves pos on before the object it returned is deleted, so the walk goes on through
  // list nodes and not through freed files.
  for (POSITION pos = m_ownedFiles.GetHeadPosition(); pos;) delete static_cast<CFile*>(m_ownedFiles.GetNext(pos));
  m_ownedFiles.RemoveAll();
  m_pCurFile = nullptr;
}

// Leaves m_pCurFile and the owned files alone, because LoadImage calls this after it has chosen
// the file it is about to read.
BOOL SECImage::Clear() {
  FreeInfo();
  FreeBits();
  delete m_pPalette;
  m_pPalette = nullptr;
  FreeIOBuffer();
  m_nWidth = m_nHeight = m_nRowWidth = 0;
  m_dwImageBits = 0;
  m_wColors = 0;
  m_bPadded = 0;
  m_nIOBytes = m_nIOPos = 0;
  return TRUE;
}

// Must run again after each change to the colour table, since the palette holds a copy of the
// colours. An image deeper than 8 bits, or one without a table, yields TRUE with a null
// m_pPalette, so a missing palette is no error.
BOOL SECImage::MakePalette() {
  delete m_pPalette;
  m_pPalette = nullptr;
  if (m_dwImageBits > 8 || !m_lpInfo || !m_wColors) return TRUE;
  // The table holds the colour count's entries; a larger biClrUsed never reads past it.
  const DWORD used = GetInfoHeader()->biClrUsed;
  // A biClrUsed of 0 stands for the full table. For an 8-bit image with biClrUsed 16, n is 16 and
  // the other 240 palette entries are made black.
  const int n = int(used && used < m_wColors ? used : m_wColors);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * m_wColors);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = m_wColors;
  for (int i = 0; i < m_wColors; ++i) {
    PALETTEENTRY& e = lp->palPalEntry[i];
    if (i < n) {
      e.peRed = m_lpColors[i].rgbRed;
      e.peGreen = m_lpColors[i].rgbGreen;
      e.peBlue = m_lpColors[i].rgbBlue;
    } else {
      e.peRed = e.peGreen = e.peBlue = 0;
    }
    e.peFlags = 0;
  }
  m_pPalette = new CPalette;
  return m_pPalette->CreatePalette(lp);
}

// The returned file stays owned by the image through m_ownedFiles, so callers may close it but
// must not delete it. bThrow matters just when a new object is made; re-opening an existing one
// reports failure with null in either case.
CFile* SECImage::FileForPath(LPCTSTR lpszFileName, UINT nFlags, BOOL bThrow) {
  // Only a file object the image made itself is re-used; one the caller
  // passed in may be gone by now.
  if (m_pCurFile && m_ownedFiles.Find(m_pCurFile)) {
    if (m_pCurFile->IsOpen()) m_pCurFile->Close();
    return m_pCurFile->Open(lpszFileName, nFlags) ? m_pCurFile : nullptr;
  }
  CFile* pFile = nullptr;
  if (bThrow) {
    // If the constructor throws, the list and m_pCurFile have not been touched yet, so neither
    // refers to a file that failed to open.
    pFile = new CFile(lpszFileName, nFlags);  // throws CFileException
  } else {
    pFile = new CFile;
    if (!pFile->Open(lpszFileName, nFlags)) {
      delete pFile;
      return nullptr;
    }
  }
  m_ownedFiles.AddTail(pFile);
  m_pCurFile = pFile;
  return pFile;
}

// Closes the file but keeps the object, so the next load by path finds it in m_ownedFiles and
// opens it again instead of making another. A file that cannot be opened leaves the current
// picture as it was.
BOOL SECImage::LoadImage(LPCTSTR lpszFileName) {
  CFile* pFile = FileForPath(lpszFileName, CFile::modeRead, FALSE);
  if (!pFile) return FALSE;
  BOOL ok = FALSE;
  try {
    ok = LoadImage(pFile);
  } catch (CException* e) {
    e->Delete();
    ok = FALSE;
  }
  pFile->Close();
  return ok;
}

// Swallows CException and reports it as FALSE. The caller keeps ownership of pFile, and m_pCurFile
// goes on pointing at it after the return.
BOOL SECImage::LoadImage(CFile* pFile) {
  m_pCurFile = pFile;
  SECDib* pBackup = nullptr;
  if (m_lpBits && m_nWidth && m_nHeight && m_lpInfo) {
    // The old picture is moved into the backup and not copied, so a load does not hold a second
    // copy of it. A SECDib will do for any subclass, because TakeOver moves base class fields
    // only.
    pBackup = new SECDib;
    pBackup->TakeOver(this);
  }
  BOOL ok = FALSE;
  try {
    // The order matters: FinishLoad works out the palette and row layout from the size, depth and
    // colour table that ReadImageData has set.
    ok = Clear() && ReadImageData(pFile) && FinishLoad();
  } catch (CException* e) {
    e->Delete();
    ok = FALSE;
  }
  if (!ok) {
    // Drops whatever the failed read left behind. Without a backup the image ends up empty.
    Clear();
    if (pBackup) TakeOver(pBackup);
  }
  delete pBackup;
  return ok;
}

BOOL SECImage::SaveImage(LPCTSTR lpszFileName) {
  // The picture is made in memory and the file written whole: a failed save
  // leaves the old file as it was and nothing of the new one; errno tells why.
  quilex::NamedFileWriter out;
  if (!out.Begin(lpszFileName)) {
    // Taken at once, because later calls may change errno before the exception is built.
    const int err = errno;
    // an image that holds a file object of its own says FALSE; otherwise the
    // file that cannot be made is the caller's file exception
    if (m_pCurFile && m_ownedFiles.Find(m_pCurFile)) return FALSE;
    CFileException::ThrowErrno(err, lpszFileName);
  }
  CMemFile mem;
  // SaveImage on the memory file points m_pCurFile at mem, a local. The old pointer is put back
  // below, or it would dangle once this method returns.
  CFile* const current = m_pCurFile;
  BOOL ok = FALSE;
  try {
    ok = SaveImage(&mem);
  } catch (CException* e) {
    e->Delete();
    ok = FALSE;
  }
  m_pCurFile = current;
  if (!ok) {
    out.Abandon();
    errno = 0;  // nothing wrong with the file: the picture could not be made
    return FALSE;
  }
  const ULONGLONG size = mem.GetLength();
  // Detach hands the buffer over to this method, which is why it is freed below.
  BYTE* data = mem.Detach();
  ok = out.Write(data, (size_t)size) && out.Commit();
  // Kept across free, which may change errno, so the caller sees the reason from Write or Commit.
  const int err = errno;
  std::free(data);
  errno = err;
  return ok;
}

// The steps stop at the first one that fails. Exceptions that leave WriteImageData go on to the
// caller here; the path form is the one that catches them.
BOOL SECImage::SaveImage(CFile* pFile) {
  m_pCurFile = pFile;
  return BeginSave() && WriteImageData(pFile) && EndSave();
}

BOOL SECImage::FinishLoad() {
  if (!MakePalette()) return FALSE;
  // Counts pixels, not bytes: the width rounded up to a multiple of 4, so 5 becomes 8.
  m_nRowWidth = (m_nWidth + 3) & ~3;
  if (!PadRows()) return FALSE;
  // A 24-bit picture on an 8-bit display sets the flag, and StretchToDC then draws through a
  // halftone palette. A display depth of 0 means a deep display and skips the test.
  if (m_dwDisplayBits && m_dwDisplayBits != m_dwImageBits) m_bDepthDiffers = 1;
  if (!m_lpInfo) return MakeInfoBlock(m_dwImageBits, m_wColors, WORD(m_dwDisplayPlanes));
  return TRUE;
}

// Widens the rows in place and allocates nothing, so the buffer must already have room for
// m_nHeight padded rows. Does nothing when the rows are already padded.
BOOL SECImage::PadRows() {
  if (m_bPadded) return TRUE;
  m_nRowWidth = (m_nWidth + 3) & ~3;
  const int packed = PackedRow(), padded = PaddedRow();
  if (packed != padded && m_lpBits) {
    // Goes from the last row down, because each row moves to a higher address and would otherwise
    // overwrite rows not yet moved. At 24 bits and width 5, rows are 15 bytes packed and 16
    // padded, so row 2 moves from byte 30 to byte 32. Row 0 is already in place.
    for (int row = m_nHeight - 1; row >= 1; --row)
      std::memmove(m_lpBits + size_t(row) * padded, m_lpBits + size_t(row) * packed, size_t(packed));
    // Cleared after all the moves: in the packed layout the filler bytes of row 0 are the first
    // bytes of row 1.
    for (int row = 0; row < m_nHeight; ++row)
      std::memset(m_lpBits + size_t(row) * padded + packed, 0, size_t(padded - packed));
  }
  m_bPadded = 1;
  return TRUE;
}

// The reverse of PadRows, run from the first row up since rows now move to lower addresses. The
// buffer keeps its size, so m_nBitsSize stays that of the padded form.
BOOL SECImage::UnpadRows() {
  if (!m_bPadded) return TRUE;
  const int packed = PackedRow(), padded = PaddedRow();
  if (packed != padded && m_lpBits)
    for (int row = 1; row < m_nHeight; ++row)
      std::memmove(m_lpBits + size_t(row) * packed, m_lpBits + size_t(row) * padded, size_t(packed));
  m_bPadded = 0;
  return TRUE;
}

BOOL SECImage::FlipVertical() {
  if (!m_bPadded) PadRows();
  if (!m_lpBits) return TRUE;
  const size_t stride = size_t(PaddedRow());
  std::vector<BYTE> tmp(stride);
  // Swaps rows from both ends towards the middle. With 5 rows there are two swaps and row 2 stays
  // where it is.
  for (int i = 0; i < m_nHeight / 2; ++i) {
    BYTE* a = m_lpBits + size_t(i) * stride;
    BYTE* b = m_lpBits + size_t(m_nHeight - 1 - i) * stride;
    std::memcpy(tmp.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, tmp.data(), stride);
  }
  return TRUE;
}

namespace {
// The leftmost pixel sits in the highest bits of a byte. At 1 bit, pixel 10 is in byte 1 and is
// shifted down by 7 - 2 = 5; at 4 bits, pixel 3 is the low half of byte 1.
int GetPixelIndex(const BYTE* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
  }
}
// Clears just the target bits before setting them, so the other pixels that share the byte keep
// their values.
void SetPixelIndex(BYTE* row, int x, int bits, int v) {
  switch (bits) {
    case 1: {
      const int sh = 7 - (x & 7);
      row[x >> 3] = BYTE((row[x >> 3] & ~(1 << sh)) | ((v & 1) << sh));
      break;
    }
    case 4: {
      const int sh = (x & 1) ? 0 : 4;
      row[x >> 1] = BYTE((row[x >> 1] & ~(0xF << sh)) | ((v & 0xF) << sh));
      break;
    }
    default: row[x] = BYTE(v);
  }
}
// Copies pixel sx of src to pixel dx of dst for any depth.
void CopyPixel(const BYTE* src, int sx, BYTE* dst, int dx, int bits) {
  // Pixels below 8 bits share bytes and go through the index helpers; the others are whole bytes.
  // Source and destination rows must be separate, since memcpy allows no overlap.
  if (bits < 8) {
    SetPixelIndex(dst, dx, bits, GetPixelIndex(src, sx, bits));
    return;
  }
  const int n = bits / 8;
  std::memcpy(dst + size_t(dx) * n, src + size_t(sx) * n, size_t(n));
}
}  // namespace

// Mirrors pixel by pixel from a copy of each row. Reversing the bytes instead would swap the
// colour channels at 24 bits and bring the filler bytes to the front of the row.
BOOL SECImage::FlipHorizontal() {
  if (!m_lpBits) return TRUE;
  if (!m_bPadded) PadRows();
  const int bits = int(m_dwImageBits);
  const size_t stride = size_t(PaddedRow());
  std::vector<BYTE> tmp(stride);
  for (int row = 0; row < m_nHeight; ++row) {
    BYTE* r = m_lpBits + row * stride;
    std::memcpy(tmp.data(), r, stride);
    for (int x = 0; x < m_nWidth; ++x) CopyPixel(tmp.data(), m_nWidth - 1 - x, r, x, bits);
  }
  return TRUE;
}

BOOL SECImage::Crop(int x, int y, int cx, int cy) {
  if (!m_lpBits || m_nWidth <= 0 || m_nHeight <= 0) return FALSE;
  // The rectangle is clamped to the image; nothing left fails.
  const int left = std::max(0, x), top = std::max(0, y);
  // The right edge comes from the unclamped x, so a part hanging over the left side is cut off and
  // not shifted in. On an image 10 wide, x = -5 and cx = 8 give left 0 and right 3.
  const int right = std::min(m_nWidth, x + std::max(0, cx)), bottom = std::min(m_nHeight, y + std::max(0, cy));
  if (right <= left || bottom <= top) return FALSE;
  const int w = right - left, h = bottom - top, bits = int(m_dwImageBits);
  const int oldStride = PaddedRow(), newStride = PaddedRowBytes(w, bits);
  std::vector<BYTE> out(size_t(newStride) * h);
  // Rows are bottom-up: top-down row t is memory row height - 1 - t.
  for (int t = 0; t < h; ++t) {
    // With a height of 10 and top 2, the first kept row is memory row 7. With h = 4 it goes to row
    // 3 of the result, the top row of a bottom-up image.
    const BYTE* src = m_lpBits + size_t(m_nHeight - 1 - (top + t)) * oldStride;
    BYTE* dst = out.data() + size_t(h - 1 - t) * newStride;
    for (int i = 0; i < w; ++i) CopyPixel(src, left + i, dst, i, bits);
  }
  // The result is complete in out by now, because AllocBits frees the pixels it was read from.
  if (!AllocBits(out.size())) return FALSE;
  std::memcpy(m_lpBits, out.data(), out.size());
  m_nWidth = w;
  m_nHeight = h;
  m_nRowWidth = (w + 3) & ~3;
  m_bPadded = 1;
  // The header must follow the new size, since drawing and WriteBmp take the picture's dimensions
  // from it.
  if (m_lpInfo) {
    GetInfoHeader()->biWidth = w;
    GetInfoHeader()->biHeight = h;
    GetInfoHeader()->biSizeImage = DWORD(out.size());
  }
  return TRUE;
}

// Width and height change places, so the result has ow rows of oh pixels and its stride is worked
// out from the old height. An unsupported depth or an empty image brings up a message box and
// returns FALSE.
BOOL SECImage::Rotate90(BOOL bClockwise) {
  const int bits = int(m_dwImageBits);
  if (!SupportedBits(bits) || !m_lpBits) {
    ::MessageBox(nullptr, "Rotate90: Error, unsupported format.", nullptr, MB_OK);
    return FALSE;
  }
  const int ow = m_nWidth, oh = m_nHeight;
  const int oldStride = PaddedRow(), newStride = PaddedRowBytes(oh, bits);
  std::vector<BYTE> out(size_t(newStride) * ow);
  for (int y = 0; y < oh; ++y) {
    const BYTE* src = m_lpBits + size_t(oh - 1 - y) * oldStride;  // top-down row y
    for (int x = 0; x < ow; ++x) {
      int nx, ny;  // top-down position in the rotated image (ow rows of oh pixels)
      // For an image 3 wide and 2 high, the top left pixel (0, 0) turned clockwise gets nx = 1 and
      // ny = 0, the top right corner. Turned the other way it gets nx = 0 and ny = 2, the bottom
      // left.
      if (bClockwise) {
        nx = oh - 1 - y;
        ny = x;
      } else {
        nx = y;
        ny = ow - 1 - x;
      }
      CopyPixel(src, x, out.data() + size_t(ow - 1 - ny) * newStride, nx, bits);
    }
  }
  if (!AllocBits(out.size())) return FALSE;
  std::memcpy(m_lpBits, out.data(), out.size());
  m_nWidth = oh;
  m_nHeight = ow;
  m_nRowWidth = (m_nWidth + 3) & ~3;
  m_bPadded = 1;
  if (m_lpInfo) {
    GetInfoHeader()->biWidth = m_nWidth;
    GetInfoHeader()->biHeight = m_nHeight;
    GetInfoHeader()->biSizeImage = DWORD(out.size());
  }
  return TRUE;
}

// Only the sign of nAmount counts: above 0 raises contrast, while 0 or less lowers it. Each colour
// is taken to hue, saturation and value, and just the value is changed, so the hue stays.
void SECImage::AdjustContrast(int nAmount) {
  const double k = nAmount > 0 ? 1.0 : -1.0;
  auto adjust = [k](BYTE& r, BYTE& g, BYTE& b) {
    double R = r / 255.0, G = g / 255.0, B = b / 255.0;
    const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
    // The test on mx avoids a division by zero for black. Greys get a saturation of 0 and skip the
    // hue, which would divide by mx - mn = 0.
    double v = mx, s = mx > 0 ? (mx - mn) / mx : 0, h = 0;
    if (s > 0 && v > 0) {
      const double d = mx - mn;
      if (R == mx) h = (G - B) / d;
      else if (G == mx) h = 2 + (B - R) / d;
      else h = 4 + (R - G) / d;
      h *= 60;
      if (h < 0) h += 360;
    }
    // Moves the value half of the way towards a sine curve, or as far away from it. With k = 1,
    // 0.75 becomes about 0.80 and with k = -1 about 0.70; 0, 0.5 and 1 stay put.
    v = std::clamp(v + ((std::sin((v - 0.5) * std::numbers::pi) + 1) / 2 - v) * k / 2, 0.0, 1.0);
    if (s == 0) {
      R = G = B = v;
    } else {
      const double hh = h / 60;
      // The hue circle is cut into six sectors of 60 degrees; the remainder keeps the index within
      // 0 to 5.
      const int i = int(std::floor(hh)) % 6;
      const double f = hh - std::floor(hh), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
      switch (i) {
        case 0: R = v, G = t, B = p; break;
        case 1: R = q, G = v, B = p; break;
        case 2: R = p, G = v, B = t; break;
        case 3: R = p, G = q, B = v; break;
        case 4: R = t, G = p, B = v; break;
        default: R = v, G = p, B = q; break;
      }
    }
    r = BYTE(std::floor(255 * R + 0.5));
    g = BYTE(std::floor(255 * G + 0.5));
    b = BYTE(std::floor(255 * B + 0.5));
  };
  // An indexed image changes through its colour table alone: the pixels keep their indexes, and
  // the palette must be rebuilt from the new colours.
  if ((m_dwImageBits == 4 || m_dwImageBits == 8) && m_lpColors) {
    for (int i = 0; i < m_wColors; ++i) adjust(m_lpColors[i].rgbRed, m_lpColors[i].rgbGreen, m_lpColors[i].rgbBlue);
    MakePalette();
  } else if (m_dwImageBits == 24 && m_lpBits) {
    const size_t stride = size_t(PaddedRow());
    for (int row = 0; row < m_nHeight; ++row) {
      BYTE* p = m_lpBits + row * stride;
      // Pixels are stored blue, green, red, so the red argument is p[2].
      for (int x = 0; x < m_nWidth; ++x, p += 3) adjust(p[2], p[1], p[0]);
    }
  }
}

// Bitmaps with more than 8 bits per plane are fetched as 24-bit; others keep their depth as bits
// times planes, so 4 planes of 1 bit become a 4-bit image with 16 colours.
BOOL SECImage::CreateFromBitmap(CDC* pDC, CBitmap* pBitmap) {
  BITMAP bm{};
  if (!pDC || !pBitmap || !pBitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  const int pixelBits = bm.bmBitsPixel * bm.bmPlanes;
  const bool deep = bm.bmBitsPixel > 8;
  const int bits = deep ? 24 : pixelBits;
  // Shallow images are sized as if they had 8 bits per pixel, which is more than their rows need.
  // The size is checked in 64 bits before anything is allocated.
  const uint64_t need = uint64_t(PaddedRowBytes(bm.bmWidth, deep ? 24 : 8)) * uint64_t(bm.bmHeight);
  if (need > s_nMaxImageBytes) return FALSE;
  if (!AllocBits(size_t(need))) return FALSE;
  const WORD colors = deep ? 0 : ColorsForBits(bits);
  // Set before MakeInfoBlock, which copies them into the header that GetDIBits then reads.
  m_nWidth = bm.bmWidth;
  m_nHeight = bm.bmHeight;
  if (!MakeInfoBlock(DWORD(bits), colors, WORD(deep ? bm.bmPlanes : 1))) {
    FreeBits();
    return FALSE;
  }
  m_wColors = colors;
  m_dwImageBits = DWORD(bits);
  m_nRowWidth = (m_nWidth + 3) & ~3;
  ::GetDIBits(pDC->GetSafeHdc(), static_cast<HBITMAP>(pBitmap->GetSafeHandle()), 0, UINT(m_nHeight), m_lpBits,
              GetBitmapInfo(), DIB_RGB_COLORS);
  // GetDIBits also fills the colour table, so the palette can be made only after it.
  MakePalette();
  m_bPadded = 1;
  return TRUE;
}

// The caller owns the returned bitmap. It is compatible with pDC, so its depth is that of the
// device and not of the image.
CBitmap* SECImage::MakeBitmap(CDC* pDC) {
  if (!pDC || !m_lpBits || !m_lpInfo) return nullptr;
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return nullptr;
  auto* pBitmap = new CBitmap;
  if (!pBitmap->CreateCompatibleBitmap(pDC, m_nWidth, m_nHeight)) {
    delete pBitmap;
    return nullptr;
  }
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  ::StretchDIBits(memDC.GetSafeHdc(), 0, 0, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight, m_lpBits, GetBitmapInfo(),
                  DIB_RGB_COLORS, SRCCOPY);
  // The new bitmap must be out of the memory DC before the DC is deleted, and a bitmap cannot be
  // selected into another DC while it is still in this one.
  memDC.SelectObject(pOld);
  memDC.DeleteDC();
  return pBitmap;
}

// The picture stays loaded in this object as well. The caller owns the returned bitmap and gets
// null when either the load or the conversion fails.
CBitmap* SECImage::LoadBitmap(LPCTSTR lpszFileName) {
  if (!LoadImage(lpszFileName)) return nullptr;
  // Device bitmaps want top-down rows: built through the DIB drawing path.
  HDC hdc = ::GetDC(nullptr);
  CBitmap* pBitmap = MakeBitmap(CDC::FromHandle(hdc));
  ::ReleaseDC(nullptr, hdc);
  return pBitmap;
}

int SECImage::StretchToDC(CDC* pDC, const CRect& rcDest, const CRect& rcSrc, const void* lpBits,
                          const BITMAPINFO* lpBMI, UINT nUsage, DWORD dwRop) {
  CPalette halftone;
  CPalette* pOldPal = nullptr;
  int oldMode = 0;
  // HALFTONE mode and the matching palette let a display of another depth approximate the
  // picture's colours. Returns 0 if that palette cannot be made.
  if (m_bDepthDiffers) {
    if (!halftone.CreateHalftonePalette(pDC)) return 0;
    pOldPal = pDC->SelectPalette(&halftone, FALSE);
    pDC->RealizePalette();
    oldMode = pDC->SetStretchBltMode(HALFTONE);
  }
  const int r = ::StretchDIBits(pDC->GetSafeHdc(), rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), rcSrc.left,
                                rcSrc.top, rcSrc.Width(), rcSrc.Height(), lpBits, lpBMI, nUsage, dwRop);
  // The old palette is selected back before halftone goes out of scope, so the DC is not left with
  // a palette that is being destroyed.
  if (m_bDepthDiffers) {
    pDC->SetStretchBltMode(oldMode);
    pDC->SelectPalette(pOldPal, FALSE);
  }
  return r;
}

// Moves the picture by pointer and frees what this object held. pOther must be a different image.
// File objects and the I/O buffer do not move.
BOOL SECImage::TakeOver(SECImage* pOther) {
  FreeBits();
  FreeInfo();
  delete m_pPalette;
  m_lpBits = pOther->m_lpBits;
  m_nBitsSize = pOther->m_nBitsSize;
  m_lpInfo = pOther->m_lpInfo;
  m_nInfoSize = pOther->m_nInfoSize;
  m_lpColors = pOther->m_lpColors;
  m_pPalette = pOther->m_pPalette;
  m_dwImageBits = pOther->m_dwImageBits;
  m_bPadded = pOther->m_bPadded;
  m_nRowWidth = pOther->m_nRowWidth;
  m_nWidth = pOther->m_nWidth;
  m_nHeight = pOther->m_nHeight;
  m_wColors = pOther->m_wColors;
  m_bDepthDiffers = pOther->m_bDepthDiffers;
  // The pointers are cleared before pOther->Clear(), which would otherwise free memory that this
  // object now owns.
  pOther->m_lpBits = nullptr;
  pOther->m_nBitsSize = 0;
  pOther->m_lpInfo = nullptr;
  pOther->m_nInfoSize = 0;
  pOther->m_lpColors = nullptr;
  pOther->m_pPalette = nullptr;
  pOther->Clear();
  return TRUE;
}

// Makes a deep copy. Clear runs first, so pOther must be another image, and a failed copy leaves
// this one empty. The palette is rebuilt from the copied colour table and not shared.
BOOL SECImage::CopyImage(SECImage* pOther) {
  Clear();
  if (!pOther || !pOther->m_lpBits || !pOther->m_lpInfo) return FALSE;
  if (!AllocBits(pOther->m_nBitsSize) || !AllocInfo(pOther->m_nInfoSize)) {
    Clear();
    return FALSE;
  }
  std::memcpy(m_lpBits, pOther->m_lpBits, m_nBitsSize);
  std::memcpy(m_lpInfo, pOther->m_lpInfo, m_nInfoSize);
  // Keeps the table's offset instead of assuming 40: after a BMP load with a 124-byte header the
  // colours begin at byte 124.
  m_lpColors = reinterpret_cast<RGBQUAD*>(
      m_lpInfo +
      (pOther->m_lpColors ? reinterpret_cast<BYTE*>(pOther->m_lpColors) - pOther->m_lpInfo : sizeof(BITMAPINFOHEADER)));
  m_dwImageBits = pOther->m_dwImageBits;
  m_bPadded = pOther->m_bPadded;
  m_nRowWidth = pOther->m_nRowWidth;
  m_nWidth = pOther->m_nWidth;
  m_nHeight = pOther->m_nHeight;
  m_wColors = pOther->m_wColors;
  m_bDepthDiffers = pOther->m_bDepthDiffers;
  FreeIOBuffer();
  return MakePalette();
}

// ---- buffered I/O ----------------------------------------------------------------------------

BOOL SECImage::AllocIOBuffer(UINT nSize, int nMode) {
  FreeIOBuffer();
  if (!m_pCurFile || !nSize) return FALSE;
  m_lpIOBuffer = static_cast<BYTE*>(std::malloc(nSize));
  if (!m_lpIOBuffer) return FALSE;
  m_nIOBufferSize = nSize;
  m_nIOBytes = m_nIOPos = 0;
  // Mode 1 fills the buffer at once for reading; otherwise it starts empty, ready for writing. The
  // result is ignored, so an empty file still gives TRUE and shows up at the first read.
  if (nMode == 1) FillIOBuffer();
  return TRUE;
}

// When reading, m_nIOBytes is the number of valid bytes and m_nIOPos the next one to hand out.
// When writing, m_nIOBytes counts the bytes still waiting. One buffer therefore serves one
// direction at a time.
BOOL SECImage::FillIOBuffer() {
  if (!m_lpIOBuffer || !m_pCurFile) return FALSE;
  m_nIOBytes = m_pCurFile->Read(m_lpIOBuffer, m_nIOBufferSize);
  m_nIOPos = 0;
  return m_nIOBytes > 0;
}

UINT SECImage::ReadBuffered(void* lpBuf, UINT nCount) {
  if (!m_pCurFile) return 0;
  if (!m_lpIOBuffer) return m_pCurFile->Read(lpBuf, nCount);
  UINT done = 0;
  auto* out = static_cast<BYTE*>(lpBuf);
  // With 30 bytes left in the buffer and 50 wanted, the first pass copies 30, the buffer is
  // refilled and the second copies 20. At the end of the file the count returned is short.
  while (done < nCount) {
    if (m_nIOPos >= m_nIOBytes && !FillIOBuffer()) break;
    const UINT n = std::min(nCount - done, m_nIOBytes - m_nIOPos);
    std::memcpy(out + done, m_lpIOBuffer + m_nIOPos, n);
    m_nIOPos += n;
    done += n;
  }
  return done;
}

BOOL SECImage::WriteBuffered(const void* lpBuf, UINT nCount) {
  if (!m_pCurFile) return FALSE;
  if (!m_lpIOBuffer) {
    m_pCurFile->Write(lpBuf, nCount);
    return TRUE;
  }
  auto* in = static_cast<const BYTE*>(lpBuf);
  while (nCount) {
    // The buffer is written out just when it is full and more data comes, so the last bytes wait
    // until FlushIOBuffer is called.
    if (m_nIOBytes == m_nIOBufferSize && !FlushIOBuffer()) return FALSE;
    const UINT n = std::min(nCount, m_nIOBufferSize - m_nIOBytes);
    std::memcpy(m_lpIOBuffer + m_nIOBytes, in, n);
    m_nIOBytes += n;
    in += n;
    nCount -= n;
  }
  return TRUE;
}

BOOL SECImage::FlushIOBuffer() {
  if (!m_lpIOBuffer || !m_pCurFile) return FALSE;
  if (m_nIOBytes) m_pCurFile->Write(m_lpIOBuffer, m_nIOBytes);
  m_nIOBytes = m_nIOPos = 0;
  return TRUE;
}

// Throws away bytes that are still waiting, so a writer must call FlushIOBuffer first.
// AllocIOBuffer and Clear come through here too.
void SECImage::FreeIOBuffer() {
  std::free(m_lpIOBuffer);
  m_lpIOBuffer = nullptr;
  m_nIOBufferSize = m_nIOBytes = m_nIOPos = 0;
}

// ---- the BMP form --------------------------------------------------------------------------

void SECImage::SetFromHeader() {
  const BITMAPINFOHEADER* h = GetInfoHeader();
  // BMP files store their rows padded to four bytes, so the pixels can be used as read. The height
  // must be positive by now; ReadBmp turns a negative one round before calling.
  m_bPadded = 1;
  m_nWidth = h->biWidth;
  m_nRowWidth = (m_nWidth + 3) & ~3;
  m_nHeight = h->biHeight;
  m_dwImageBits = h->biBitCount;
  m_wColors = ColorsForBits(h->biBitCount);
}

// Shared by files and archives: read must return true only when it delivered every byte asked for,
// and nAvailable limits the sizes the header may claim. A failure can leave the fields half set,
// and the callers clear them.
template <typename Reader>
BOOL SECImage::ReadBmp(Reader&& read, uint64_t nAvailable) {
  BmpFileHeader fh{};
  if (nAvailable < sizeof fh || !read(&fh, sizeof fh)) return FALSE;
  // The bytes 'B' and 'M' read as a little-endian word.
  if (fh.bfType != 0x4D42) return FALSE;
  const uint64_t off = fh.bfOffBits;
  // The header and colour table take at most a few kilobytes; a larger
  // offset (an archive cannot tell its length) is no image.
  if (off < 14 + sizeof(BITMAPINFOHEADER) || off > nAvailable || off > kMaxHeaderBytes) return FALSE;
  // The header and colour table as stored, with room for a full table.
  if (!AllocInfo(size_t(off) + 1010)) return FALSE;
  // The offset counts from the file header, whose 14 bytes are already read: an 8-bit file with
  // offset 1078 has 1064 left, 40 of header and 1024 of colours. The block is 1024 bytes longer
  // than what is read, so 256 entries fit even behind a header that reaches up to the pixels.
  if (!read(m_lpInfo, size_t(off - 14))) return FALSE;
  BITMAPINFOHEADER* h = GetInfoHeader();
  const int bits = h->biBitCount;
  // The bound on biSize keeps the colour table pointer inside the block. INT32_MIN is refused
  // because it has no positive counterpart to turn it into.
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > off - 14 || h->biWidth <= 0 || h->biHeight == 0 ||
      h->biHeight == INT32_MIN || !SupportedBits(bits) || h->biCompression != BI_RGB)
    return FALSE;
  if (bits <= 8 && h->biClrUsed > (1u << bits)) return FALSE;
  if (bits > 8 && h->biClrUsed > 256) return FALSE;
  const bool topDown = h->biHeight < 0;
  // A negative height marks rows stored top row first. It is made positive for the size sums, and
  // the rows are flipped once they are read.
  if (topDown) h->biHeight = -h->biHeight;
  // Sizes in 64 bits before anything is taken from them.
  const uint64_t stride = ((uint64_t(h->biWidth) * uint64_t(bits) + 31) / 32) * 4;
  const uint64_t need = stride * uint64_t(h->biHeight);
  // The subtraction cannot wrap, since off was checked against nAvailable above.
  if (need > s_nMaxImageBytes || need > nAvailable - off) return FALSE;
  // A longer header (V4, V5) is kept; the colour table follows it.
  m_lpColors = reinterpret_cast<RGBQUAD*>(m_lpInfo + h->biSize);
  SetFromHeader();
  if (!AllocBits(size_t(need)) || !read(m_lpBits, size_t(need))) return FALSE;
  h->biSizeImage = DWORD(need);
  if (topDown) FlipVertical();
  return MakePalette();
}

// Writes the header at its own length and then a full colour table, whatever biClrUsed says. For
// an 8-bit image with a 40-byte header the pixels begin at 14 + 40 + 1024 = 1078.
BOOL SECImage::WriteBmp(CFile* pFile) {
  if (!m_lpBits || !m_lpInfo) return FALSE;
  PadRows();
  const BITMAPINFOHEADER* h = GetInfoHeader();
  const WORD colors = ColorsForBits(h->biBitCount);
  const DWORD headerBytes = 14 + h->biSize + 4u * colors;
  const uint64_t pixels = uint64_t(PaddedRow()) * uint64_t(m_nHeight);
  // Keeps the write below from running past the end of the pixel buffer when the size and the
  // buffer do not agree.
  if (pixels > m_nBitsSize) return FALSE;
  BmpFileHeader fh{0x4D42, DWORD(headerBytes + pixels), 0, 0, headerBytes};
  pFile->Write(&fh, sizeof fh);
  pFile->Write(m_lpInfo, h->biSize);
  if (colors) pFile->Write(m_lpColors, 4u * colors);
  pFile->Write(m_lpBits, UINT(pixels));
  return TRUE;
}

void SECImage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The BMP is built in memory first, so an image that cannot be written throws before a single
    // byte has gone into the archive.
    CMemFile mem;
    if (!WriteBmp(&mem)) AfxThrowArchiveException(CArchiveException::genericException);
    const UINT n = UINT(mem.GetLength());
    BYTE* p = mem.Detach();
    ar.Write(p, n);
    std::free(p);
    return;
  }
  SECDib backup;
  const bool had = m_lpBits && m_lpInfo;
  // The old picture waits in the local backup. A failed read moves it back before the exception is
  // thrown, so the object is unchanged for the caller.
  if (had) backup.TakeOver(this);
  Clear();
  auto read = [&ar](void* p, size_t n) { return ar.Read(p, UINT(n)) == n; };
  BOOL ok = FALSE;
  try {
    // The huge length lets the availability test pass for any header, which leaves
    // s_nMaxImageBytes and a short read as the limits.
    ok = ReadBmp(read, UINT64_MAX >> 1);
  } catch (...) {
    ok = FALSE;
  }
  if (!ok) {
    Clear();
    if (had) TakeOver(&backup);
    AfxThrowArchiveException(CArchiveException::badIndex);
  }
}

// ---- SECDib -------------------------------------------------------------------------------

SECDib::SECDib() = default;
SECDib::~SECDib() = default;

void SECDib::Serialize(CArchive& ar) { SECImage::Serialize(ar); }

BOOL SECDib::WriteImageData(CFile* pFile) { return WriteBmp(pFile); }

BOOL SECDib::ReadImageData(CFile* pFile) {
  const ULONGLONG length = pFile->GetLength();
  const ULONGLONG start = pFile->GetPosition();
  // Counts from the current position, so a BMP may start in the middle of a file: length 5000 at
  // position 1000 leaves 4000 bytes. A position past the end gives 0 and not a wrapped value.
  const uint64_t available = length > start ? length - start : 0;
  auto read = [pFile](void* p, size_t n) { return pFile->Read(p, UINT(n)) == n; };
  if (ReadBmp(read, available)) return TRUE;
  FreeInfo();
  FreeBits();
  return FALSE;
}

}  // namespace velmora::foundation
