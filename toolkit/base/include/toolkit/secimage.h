// Images held as bottom-up DIBs: the base SECImage, SECDib (BMP files) and
// SECJpeg (JPEG files).  Rows are padded to 4 bytes between operations.
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>
#include <platform/paint.h>

#include <cstdint>

namespace velmora::foundation {

class SECImage : public CObject {
  DECLARE_DYNAMIC(SECImage)
 public:
  SECImage();
  ~SECImage() override;

  void Serialize(CArchive& ar) override;

  virtual BOOL MakePalette();
  virtual BOOL LoadImage(LPCTSTR lpszFileName);
  virtual BOOL LoadImage(CFile* pFile);
  virtual BOOL SaveImage(LPCTSTR lpszFileName);
  virtual BOOL SaveImage(CFile* pFile);
  virtual BOOL Clear();
  virtual BOOL FinishLoad();
  virtual BOOL BeginSave() { return TRUE; }
  virtual BOOL EndSave() { return TRUE; }
  virtual BOOL WriteImageData(CFile* pFile) = 0;
  virtual BOOL ReadImageData(CFile* pFile) = 0;
  virtual void FreeFiles();

  // Another name of LoadImage (path) that the chart code uses.
  BOOL ReadImageFile(LPCTSTR lpszFileName) { return LoadImage(lpszFileName); }

  BOOL CreateFromBitmap(CDC* pDC, CBitmap* pBitmap);
  CBitmap* MakeBitmap(CDC* pDC);
  CBitmap* LoadBitmap(LPCTSTR lpszFileName);
  int StretchToDC(CDC* pDC, const CRect& rcDest, const CRect& rcSrc, const void* lpBits, const BITMAPINFO* lpBMI,
                  UINT nUsage, DWORD dwRop);
  BOOL TakeOver(SECImage* pOther);
  BOOL CopyImage(SECImage* pOther);
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  BOOL PadRows();
  BOOL UnpadRows();
  BOOL FlipVertical();
  BOOL FlipHorizontal();
  BOOL Crop(int x, int y, int cx, int cy);
  BOOL Rotate90(BOOL bClockwise);
  void AdjustContrast(int nAmount);

  // Buffered file I/O over the current file.
  BOOL AllocIOBuffer(UINT nSize, int nMode);
  BOOL FillIOBuffer();
  UINT ReadBuffered(void* lpBuf, UINT nCount);
  BOOL WriteBuffered(const void* lpBuf, UINT nCount);
  BOOL FlushIOBuffer();
  void FreeIOBuffer();

  // Row lengths in bytes for the image's depth: packed, 4-byte padded.
  static int PackedRowBytes(int nWidth, int nBits) { return int((int64_t(nWidth) * nBits + 7) / 8); }
  static int PaddedRowBytes(int nWidth, int nBits) { return int(((int64_t(nWidth) * nBits + 31) / 32) * 4); }
  int PaddedRow() const { return PaddedRowBytes(m_nWidth, int(m_dwImageBits)); }
  int PackedRow() const { return PackedRowBytes(m_nWidth, int(m_dwImageBits)); }

  BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<BITMAPINFO*>(m_lpInfo); }
  BITMAPINFOHEADER* GetInfoHeader() const { return reinterpret_cast<BITMAPINFOHEADER*>(m_lpInfo); }
  BYTE* GetBits() const { return m_lpBits; }

  // The largest pixel block an image may hold (bytes); larger files fail to load.
  static uint64_t s_nMaxImageBytes;

  DWORD m_dwImageBits;    // 1, 4, 8, 24 (16 and 32 from BMP files); 0 when empty
  DWORD m_dwDisplayBits;  // the display's depth when it has a palette, else 0
  DWORD m_dwDisplayPlanes;
  int m_bPadded;
  int m_nRowWidth;  // width rounded up to a multiple of 4
  int m_nWidth;
  int m_nHeight;
  WORD m_wColors;  // colour-table entries: 2, 16, 256 or 0
  short m_nDisplayColors;
  CPalette* m_pPalette;
  CFile* m_pCurFile;
  BYTE* m_lpBits;
  size_t m_nBitsSize;
  BYTE* m_lpInfo;  // BITMAPINFOHEADER and colour table
  size_t m_nInfoSize;
  RGBQUAD* m_lpColors;  // the colour table inside the info block
  DWORD m_bDepthDiffers;
  int m_nBitCursor;
  int m_nColCursor;
  DWORD m_dwBitOrder;  // 1: the first pixel of a byte is its high bit
  UINT m_nIOBufferSize;
  UINT m_nIOBytes;
  UINT m_nIOPos;
  CPtrList m_ownedFiles;
  BYTE* m_lpIOBuffer;

 protected:
  void FreeBits();
  void FreeInfo();
  BOOL AllocBits(size_t n);
  BOOL AllocInfo(size_t n);
  // Builds a 40-byte header and a zeroed colour table for the held size and depth.
  BOOL MakeInfoBlock(DWORD nBits, WORD nColors, WORD nPlanes);
  CFile* FileForPath(LPCTSTR lpszFileName, UINT nFlags, BOOL bThrow);
  // The BMP file form: reads through `read`, which fills exactly n bytes or fails.
  template <typename Reader>
  BOOL ReadBmp(Reader&& read, uint64_t nAvailable);
  BOOL WriteBmp(CFile* pFile);
  void SetFromHeader();
};

class SECDib : public SECImage {
  DECLARE_SERIAL(SECDib)
 public:
  SECDib();
  ~SECDib() override;
  void Serialize(CArchive& ar) override;
  BOOL WriteImageData(CFile* pFile) override;
  BOOL ReadImageData(CFile* pFile) override;
};

class SECJpeg : public SECImage {
  DECLARE_SERIAL(SECJpeg)
 public:
  SECJpeg();
  ~SECJpeg() override;
  void Serialize(CArchive& ar) override;
  BOOL WriteImageData(CFile* pFile) override;
  BOOL ReadImageData(CFile* pFile) override;

  int m_nDecodedSize;
  DWORD m_bQuantize;
  DWORD m_nQuality;
  DWORD m_nSmoothing;
  DWORD m_bOptimize;
  DWORD m_bArithmetic;
};

}  // namespace velmora::foundation
