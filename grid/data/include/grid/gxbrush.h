// Pens, brushes and packed colours.  A stored colour is a 2-bit kind plus a
// 24-bit value; COLORREF values 0x41000000 to 0xFEFFFFFF name system colour
// 254 minus the top byte, so a grid follows the user's colour scheme.
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>

// Where system colours and the 8x8 pattern bitmaps come from.  The grid
// engine's library state installs its system-colour cache and the drawing
// routines' pattern table; by default the drawing layer's colours are used
// and there are no pattern bitmaps.
struct GX_COLOR_SOURCES {
  COLORREF (*sysColor)(int index) = nullptr;
  HBITMAP (*patternBitmap)(int pattern) = nullptr;
};
GX_COLOR_SOURCES& GXColorSources();
constexpr int GX_PATTERN_COUNT = 41;   // patterns in the drawing routines' table
constexpr int GX_SYSCOLOR_COUNT = 31;  // valid system colour indexes 0..30

// The packed-colour rule: kind and 24-bit value of a COLORREF, and back.
void GXPackColor(COLORREF c, DWORD& kind, DWORD& value);
COLORREF GXUnpackColor(DWORD kind, DWORD value);       // system colours resolved
COLORREF GXUnpackColorValue(DWORD kind, DWORD value);  // system colours as (254 - index) << 24 | RGB
COLORREF GXSysColor(int index);                        // 0 for an index out of range
// The packed form that names system colour `index`.
constexpr COLORREF GXSysColorRef(int index) { return (COLORREF)((254u - (UINT)index) << 24); }
// System colour indexes the grid's defaults use.
enum : int { GX_COLOR_ACTIVECAPTION = 2, GX_COLOR_BTNFACE = 15, GX_COLOR_GRAYTEXT = 17 };

class CGXBrush;

class CGXPen {
 public:
  CGXPen();
  bool operator==(const CGXPen& o) const { return m_w[0] == o.m_w[0] && m_w[1] == o.m_w[1]; }
  bool operator!=(const CGXPen& o) const { return !(*this == o); }
  CGXPen& operator=(const CGXPen&) = default;
  CGXPen(const CGXPen&) = default;
  CGXPen& operator=(LPCTSTR pszDescription) {
    SetDescription(pszDescription);
    return *this;
  }

  UINT GetStyle() const { return m_w[0] & 7; }
  CGXPen& SetStyle(UINT style);
  UINT GetWidth() const { return (m_w[0] >> 3) & 0xFFFF; }
  CGXPen& SetWidth(UINT width);
  COLORREF GetColor() const;
  COLORREF GetColorValue() const;
  CGXPen& SetColor(COLORREF c);
  BOOL GetInclude() const { return GetStyle() != 7; }
  CGXPen& SetInclude(BOOL b);
  void GetLogPen(LOGPEN& lp) const;
  const LOGPEN* GetLogPenPtr() const;
  BOOL GetPatternBrush(CGXBrush& out, const CGXBrush& interior, BOOL bHorizontal, BOOL bBlackWhite) const;
  CString GetDescription() const;
  CGXPen& SetDescription(LPCTSTR psz);

  DWORD m_w[2];
};

class CGXBrush {
 public:
  CGXBrush();
  CGXBrush(UINT style, COLORREF color, UINT hatch);
  bool operator==(const CGXBrush& o) const { return m_w[0] == o.m_w[0] && m_w[1] == o.m_w[1] && m_w[2] == o.m_w[2]; }
  bool operator!=(const CGXBrush& o) const { return !(*this == o); }
  CGXBrush& operator=(const CGXBrush&) = default;
  CGXBrush(const CGXBrush&) = default;
  CGXBrush& operator=(LPCTSTR pszDescription) {
    SetDescription(pszDescription);
    return *this;
  }

  UINT GetStyle() const { return m_w[2] & 3; }
  CGXBrush& SetStyle(UINT style);
  UINT GetHatch() const { return m_w[0] & 7; }
  CGXBrush& SetHatch(UINT hatch);
  UINT GetPattern() const { return (m_w[1] >> 24) & 0x7F; }
  CGXBrush& SetPattern(UINT pattern);
  COLORREF GetColor() const;
  COLORREF GetColorValue() const;
  CGXBrush& SetColor(COLORREF c);
  COLORREF GetBkColor() const;
  COLORREF GetBkColorValue() const;
  CGXBrush& SetBkColor(COLORREF c);
  void GetLogBrush(LOGBRUSH& lb) const;
  const LOGBRUSH* GetLogBrushPtr() const;
  CString GetDescription() const;
  CGXBrush& SetDescription(LPCTSTR psz);

  DWORD m_w[3];
};

// Archive forms of a brush (style, foreground, hatch, pattern, background as
// DWORDs) and of a pen (DWORD style, WORD width, WORD set flag, DWORD colour).
// Colours are written in the form that keeps system colours.
void GXSerializeBrushForm(CArchive& ar, CGXBrush& brush);
void GXSerializePenForm(CArchive& ar, CGXPen& pen);
