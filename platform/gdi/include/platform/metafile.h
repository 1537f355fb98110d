// Metafiles: a DC that records what is drawn into a drawing that plays back
// on any DC.
#pragma once

#include <platform/cdc.h>

// The calls: a metafile DC records; a metafile plays back on another DC.
struct HMETAFILE__;
typedef HMETAFILE__* HMETAFILE;
struct HENHMETAFILE__;
typedef HENHMETAFILE__* HENHMETAFILE;
HDC CreateMetaFile(LPCTSTR lpszFile);
HMETAFILE CloseMetaFile(HDC hdc);
BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf);  // at the target's logical origin, one unit a pixel
BOOL DeleteMetaFile(HMETAFILE hmf);
HDC CreateEnhMetaFile(HDC hdcRef, LPCTSTR lpszFile, const RECT* lprcBounds, LPCTSTR lpszDescription);
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lprc);  // scaled into lprc
BOOL DeleteEnhMetaFile(HENHMETAFILE hemf);

// A DC that records what is drawn into a drawing (a metafile) that can be
// played back on any DC.  Output and attribute DC are the recording DC.
class CMetaFileDC : public CDC {
  DECLARE_DYNAMIC(CMetaFileDC)
 public:
  CMetaFileDC() = default;
  ~CMetaFileDC() override;
  // A file name is accepted; the drawing is kept in memory.
  BOOL Create(LPCTSTR lpszFilename = nullptr);
  // lpBounds: the picture's frame in 0.01 mm (nullptr: the drawing's extent);
  // the reference DC gives the resolution.
  BOOL CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription);
  // Ends the recording: the drawing (delete with DeleteMetaFile /
  // DeleteEnhMetaFile), nullptr when nothing was being recorded.
  HMETAFILE Close();
  HENHMETAFILE CloseEnhanced();
};
