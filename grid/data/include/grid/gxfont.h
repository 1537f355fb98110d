// Fonts of cell styles: a packed description in which every attribute may be
// set or left open, face names turned into ids by a process-wide face table,
// and LOGFONT records shared by all descriptions with the same contents.
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Shared font data: one record per description key.
struct CGXFontData {
  std::atomic<LONG> m_nRefs{0};
  LOGFONT m_lf{};
  DWORD m_dwFlags = 0;  // bit 0: m_lf computed
};

// One face of the face table.
struct GX_FACE_RECORD {
  char name[67] = {};
  BYTE baseNameLength = 0;  // for "face (script)" records the length of the face name
  BYTE pitchAndFamily = 0;
  BYTE charset = 0;
  WORD packed = 1023;  // bits 0-9 face id (1023: none), 10-12 font type, 13 enumerated, 14 plain face name
  WORD Id() const { return packed & 1023; }
};

class CGXFont : public CObject {
  DECLARE_SERIAL(CGXFont)
 public:
  CGXFont();
  CGXFont(const CGXFont& other);
  explicit CGXFont(LPCTSTR pszDescription);
  ~CGXFont() override;
  CGXFont& operator=(const CGXFont& other);
  CGXFont& operator=(const LOGFONT& lf) { return SetLogFont(lf); }
  bool operator==(const CGXFont& o) const { return GetKey() == o.GetKey(); }
  bool operator!=(const CGXFont& o) const { return !(*this == o); }
  void Serialize(CArchive& ar) override;

  CGXFont& SetDefault();
  CGXFont& SetWeight(LONG weight);
  CGXFont& SetBold(BOOL b) { return SetWeight(b ? 700 : 400); }
  CGXFont& SetSize(double points);
  CGXFont& SetItalic(BOOL b);
  CGXFont& SetUnderline(BOOL b);
  CGXFont& SetStrikeOut(BOOL b);
  CGXFont& SetIncludeWeight(BOOL b);
  CGXFont& SetIncludeSize(BOOL b);
  CGXFont& SetIncludeItalic(BOOL b);
  CGXFont& SetIncludeUnderline(BOOL b);
  CGXFont& SetIncludeStrikeOut(BOOL b);
  CGXFont& SetIncludeOrientation(BOOL b);
  CGXFont& SetIncludeFaceName(BOOL b);
  CGXFont& SetOrientation(LONG tenths);
  CGXFont& SetFaceId(UINT id);
  CGXFont& SetFaceName(LPCTSTR name);
  CGXFont& SetLogFont(const LOGFONT& lf);
  CGXFont& SetDefaultGuiFont();

  BOOL GetIncludeWeight() const { return WeightCode() != 15; }
  LONG GetWeight() const { return LONG(WeightCode()) * 100; }
  BOOL GetBold() const { return GetWeight() >= 700; }
  BOOL GetIncludeSize() const { return QuarterPoints() != 0; }
  double GetSize() const { return QuarterPointsToPoints(QuarterPoints()); }
  UINT QuarterPoints() const { return (m_lo >> 8) & 1023; }
  BOOL GetIncludeItalic() const { return (m_lo >> 1) & 1; }
  BOOL GetItalic() const { return (m_lo >> 18) & 1; }
  BOOL GetIncludeUnderline() const { return (m_lo >> 2) & 1; }
  BOOL GetUnderline() const { return (m_lo >> 19) & 1; }
  BOOL GetIncludeStrikeOut() const { return (m_lo >> 3) & 1; }
  BOOL GetStrikeOut() const { return (m_lo >> 20) & 1; }
  BOOL GetIncludeOrientation() const { return Degrees() != 511; }
  LONG GetOrientation() const { return DegreesToTenths(Degrees()); }
  BOOL GetIncludeFaceName() const { return GetFaceId() != 1023; }
  UINT GetFaceId() const { return m_hi & 1023; }
  CString GetFaceName() const;
  // The size as stored (quarter points) in points, the orientation as stored
  // (degrees) in tenths of a degree.
  static double QuarterPointsToPoints(UINT quarterPoints) { return quarterPoints * 0.25; }
  static LONG DegreesToTenths(UINT degrees) { return LONG(degrees) * 10; }

  void GetLogFontInto(LOGFONT& lf) const;
  CGXFontData* GetFontData();
  const LOGFONT& GetLogFont() { return GetFontData()->m_lf; }
  void GetLogFontZoomed(LOGFONT& lf, int zoom);
  void ReleaseFontData();
  void ReleaseFontDataOfKey(ULONGLONG key);
  BOOL HoldsFontData() const { return m_lo & 1; }

  CGXFont& ChangeFont(const CGXFont& other, int mode);
  BOOL IsSubSet(const CGXFont& other) const;
  CString GetDescription() const;
  CGXFont& SetDescription(LPCTSTR psz);

  ULONGLONG GetKey() const { return ((ULONGLONG(m_hi) << 32) | m_lo) >> 1; }
  DWORD m_lo, m_hi;  // the packed description, low word first

 private:
  UINT WeightCode() const { return (m_lo >> 4) & 15; }
  UINT Degrees() const { return (m_lo >> 21) & 511; }
  void SetBits(DWORD mask, int shift, DWORD value) { m_lo = (m_lo & ~(mask << shift)) | ((value & mask) << shift); }
};

class CGXMapFontData;

// The process-wide table of font faces: the faces the display offers and
// those registered later by name, each with an id given in order of first
// use; the shared font data; the display's pixels per inch.
class CGXFontFaceTable {
 public:
  static CGXFontFaceTable& GetFontFaceTable();
  // The face id of a name; a name not yet known gets a record with the
  // pitch and family and charset.  1023 for an empty name or a full table.
  UINT GetFaceId(LPCTSTR name, BYTE pitchAndFamily = 0, BYTE charset = 0);
  // The character set of a face, 0 for an id without a face.
  BYTE GetFaceCharset(UINT id) const;
  const GX_FACE_RECORD* GetFaceRecord(UINT id) const;
  const char* GetScriptName(BYTE charset) const;
  int GetPixelsPerInchY() const { return m_cyPixels; }
  int GetPixelsPerInchX() const { return m_cxPixels; }
  CGXMapFontData& GetFontDataMap() { return *m_pData; }

 private:
  CGXFontFaceTable();
  void Enumerate(HDC ic);
  int m_cyPixels = 0, m_cxPixels = 0;
  std::unique_ptr<CGXMapFontData> m_pData;
  std::vector<GX_FACE_RECORD> m_enumerated;
  std::vector<std::unique_ptr<GX_FACE_RECORD>> m_registered;
  std::vector<GX_FACE_RECORD*> m_ids;
  std::string m_scripts[256];
};

// The face id of a name in the process-wide face table.
UINT GetFontFaceId(LPCTSTR name);
const GX_FACE_RECORD* GetFontFaceName(UINT id);
// Pixels per inch of the display, as the face table read them.
int GXFontPixelsPerInchY();
int GXFontPixelsPerInchX();
// Number of shared font-data records alive (for tests of the sharing).
size_t GXFontDataCount();
