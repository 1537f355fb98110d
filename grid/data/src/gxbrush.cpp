// Pens, brushes and packed colours.
#include <grid/gxbrush.h>
#include <grid/gxstyle.h>

#include <platform/gdisurface.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Keeps pens and brushes as bit fields in a few words and converts them to and from LOGPEN,
// LOGBRUSH and description texts. Colours pass through GXPackColor on the way in, which splits
// them into a two-bit kind and a 24-bit value, and through GXUnpackColor or GXUnpackColorValue on
// the way out. Kind 3 stands for a system colour index that is resolved at each reading, so such
// colours follow the current system colours. The hooks in the one GX_COLOR_SOURCES object returned
// here supply system colours and pattern bitmaps when they are set.
GX_COLOR_SOURCES& GXColorSources() {
  static GX_COLOR_SOURCES s;
  return s;
}

// The range check comes before the hook, so a hook sees only indexes from 0 to GX_SYSCOLOR_COUNT -
// 1.
COLORREF GXSysColor(int index) {
  if (index < 0 || index >= GX_SYSCOLOR_COUNT) return 0;  // what GetSysColor gives a bad index
  if (GXColorSources().sysColor) return GXColorSources().sysColor(index);
  return quilex::SysColorForDrawing(index);
}

// A top byte from 0x41 to 0xFE encodes a system colour index as 254 minus that byte: 0xF9000000
// gives kind 3, value 5, and the low 24 bits are dropped. For other colours the low two bits of
// the top byte become the kind.
void GXPackColor(COLORREF c, DWORD& kind, DWORD& value) {
  if (c >= 0x41000000u && c <= 0xFEFFFFFFu) {
    kind = 3;
    value = 254 - (c >> 24);
  } else {
    kind = (c >> 24) & 3;
    value = c & 0xFFFFFF;
  }
}

COLORREF GXUnpackColor(DWORD kind, DWORD value) {
  if (kind == 3) return GXSysColor(value > 0x7FFFFFFF ? -1 : int(value));
  return value | (kind << 24);
}

// Gives the colour in a form that GXPackColor can take back: index 5 becomes top byte 0xF9 over
// the current RGB of that system colour, and packing it yields 5 again.
COLORREF GXUnpackColorValue(DWORD kind, DWORD value) {
  if (kind == 3) {
    // 254 - value would wrap around here, so the plain resolved colour is given instead.
    if (value > 254) return GXUnpackColor(kind, value);
    return ((254 - value) << 24) | (GXUnpackColor(kind, value) & 0xFFFFFF);
  }
  return value | (kind << 24);
}

namespace {

// Reads up to max numbers separated by blanks; stops at the first field
// that is not a number.
std::vector<long long> ReadNumbers(LPCTSTR psz, size_t max) {
  std::vector<long long> v;
  const char* p = psz ? psz : "";
  while (v.size() < max) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char* end = nullptr;
    long long n = std::strtoll(p, &end, 10);
    if (end == p) break;
    // Characters glued to a number are skipped with its field: "12abc 7" gives 12 and 7, while
    // "abc 7" gives nothing.
    v.push_back(n);
    p = end;
    while (*p && *p != ' ' && *p != '\t') ++p;  // a field ends at the next blank
  }
  return v;
}

LOGPEN g_logPen;
LOGBRUSH g_logBrush;

}  // namespace

// ---------------------------------------------------------------------------
// CGXPen: word 0 bits 0-2 style, 3-18 width, 19-20 colour kind; word 1 value

CGXPen::CGXPen() : m_w{7u | (1u << 3), 0} {}

CGXPen& CGXPen::SetStyle(UINT style) {
  m_w[0] = (m_w[0] & ~7u) | (style & 7);
  return *this;
}

// Only 16 bits of the width are kept, and setting it includes the pen.
CGXPen& CGXPen::SetWidth(UINT width) {
  m_w[0] = (m_w[0] & ~(0xFFFFu << 3)) | ((width & 0xFFFF) << 3);
  return SetInclude(TRUE);
}

COLORREF CGXPen::GetColor() const { return GXUnpackColor((m_w[0] >> 19) & 3, m_w[1] & 0xFFFFFF); }
COLORREF CGXPen::GetColorValue() const { return GXUnpackColorValue((m_w[0] >> 19) & 3, m_w[1] & 0xFFFFFF); }

CGXPen& CGXPen::SetColor(COLORREF c) {
  DWORD kind, value;
  GXPackColor(c, kind, value);
  m_w[0] = (m_w[0] & ~(3u << 19)) | (kind << 19);
  m_w[1] = value;
  return SetInclude(TRUE);
}

// Style 7 marks a pen that is not included. Including such a pen makes it style 0; a pen with
// another style keeps it.
CGXPen& CGXPen::SetInclude(BOOL b) {
  if (!b) SetStyle(7);
  else if (GetStyle() == 7) SetStyle(0);
  return *this;
}

void CGXPen::GetLogPen(LOGPEN& lp) const {
  lp.lopnStyle = GetStyle();
  lp.lopnWidth.x = LONG(GetWidth());
  lp.lopnWidth.y = 0;
  lp.lopnColor = GetColor();
}

// The result points to one LOGPEN shared by all pens, so the next call overwrites it; copy it to
// keep it.
const LOGPEN* CGXPen::GetLogPenPtr() const {
  GetLogPen(g_logPen);
  return &g_logPen;
}

BOOL CGXPen::GetPatternBrush(CGXBrush& out, const CGXBrush& interior, BOOL bHorizontal, BOOL bBlackWhite) const {
  UINT style = GetStyle();
  if (style >= 1 && style <= 4) {
    // Styles 1 to 4 select patterns 33 to 36 for horizontal lines and 37 to 40 for vertical ones.
    out.SetPattern((bHorizontal ? 32 : 36) + style);
    if (bBlackWhite) {
      out.SetBkColor(0xFFFFFF);
      out.SetColor(0);
    } else {
      out.SetColor(GetColor());
      // The gaps of the line show the interior: its own colour if it is solid, otherwise its
      // background colour.
      out.SetBkColor(interior.GetStyle() == 0 ? interior.GetColor() : interior.GetBkColor());
    }
    return TRUE;
  }
  // With style 5 the line is painted just like the interior. The styles left over return FALSE and
  // leave out untouched.
  if (style == 5) {
    out = interior;
    return TRUE;
  }
  return FALSE;
}

// Writes style, width, red, green, blue and the top byte. GetColorValue keeps a system colour
// recognisable by that last number.
CString CGXPen::GetDescription() const {
  COLORREF c = GetColorValue();
  CString s;
  s.Format("%lu %ld %d %d %d %d", (unsigned long)GetStyle(), (long)GetWidth(), int(c & 0xFF), int((c >> 8) & 0xFF),
           int((c >> 16) & 0xFF), int((c >> 24) & 0xFF));
  return s;
}

CGXPen& CGXPen::SetDescription(LPCTSTR psz) {
  std::vector<long long> n = ReadNumbers(psz, 6);
  // The sixth number may be missing and then counts as 0. With fewer than five the pen turns black
  // and not included, but its width stays.
  if (n.size() >= 5) {
    SetStyle(UINT(n[0] & 7));
    m_w[0] = (m_w[0] & ~(0xFFFFu << 3)) | ((DWORD(n[1]) & 0xFFFF) << 3);
    COLORREF c = (n.size() >= 6 ? (DWORD(n[5]) & 0xFF) << 24 : 0) | ((DWORD(n[4]) & 0xFF) << 16) |
                 ((DWORD(n[3]) & 0xFF) << 8) | (DWORD(n[2]) & 0xFF);
    DWORD kind, value;
    GXPackColor(c, kind, value);
    m_w[0] = (m_w[0] & ~(3u << 19)) | (kind << 19);
    m_w[1] = value;
    return SetInclude(TRUE);
  }
  m_w[0] &= ~(3u << 19);
  m_w[1] = 0;
  return SetInclude(FALSE);
}

// ---------------------------------------------------------------------------
// CGXBrush: word 0 bits 0-2 hatch, 3-4 fg kind, 5-6 bg kind, 7-30 fg value;
// word 1 bits 0-23 bg value, 24-30 pattern; word 2 bits 0-1 style

CGXBrush::CGXBrush() : m_w{0, 0xFFFFFFu | (63u << 24), 0} {}

CGXBrush::CGXBrush(UINT style, COLORREF color, UINT hatch) : CGXBrush() {
  m_w[2] = style & 3;
  SetColor(color);
  SetHatch(hatch);
}

CGXBrush& CGXBrush::SetStyle(UINT style) {
  m_w[2] = style & 3;
  return *this;
}

CGXBrush& CGXBrush::SetHatch(UINT hatch) {
  m_w[0] = (m_w[0] & ~7u) | (hatch & 7);
  return *this;
}

// Sets style 3 as well and overwrites the hatch with the low three bits of the bitmap handle;
// GetLogBrush asks for the full handle again.
CGXBrush& CGXBrush::SetPattern(UINT pattern) {
  pattern &= 0x7F;
  m_w[1] = (m_w[1] & ~(0x7Fu << 24)) | (pattern << 24);
  SetStyle(3);
  HBITMAP bm = GXColorSources().patternBitmap ? GXColorSources().patternBitmap(int(pattern)) : HBITMAP();
  return SetHatch(UINT(reinterpret_cast<uintptr_t>(bm) & 7));
}

COLORREF CGXBrush::GetColor() const { return GXUnpackColor((m_w[0] >> 3) & 3, (m_w[0] >> 7) & 0xFFFFFF); }
COLORREF CGXBrush::GetColorValue() const { return GXUnpackColorValue((m_w[0] >> 3) & 3, (m_w[0] >> 7) & 0xFFFFFF); }

CGXBrush& CGXBrush::SetColor(COLORREF c) {
  DWORD kind, value;
  GXPackColor(c, kind, value);
  // Keeps the hatch and the background kind, which share this word with the foreground.
  m_w[0] = (m_w[0] & 7u) | (m_w[0] & (3u << 5)) | (kind << 3) | (value << 7);
  return *this;
}

COLORREF CGXBrush::GetBkColor() const { return GXUnpackColor((m_w[0] >> 5) & 3, m_w[1] & 0xFFFFFF); }
COLORREF CGXBrush::GetBkColorValue() const { return GXUnpackColorValue((m_w[0] >> 5) & 3, m_w[1] & 0xFFFFFF); }

CGXBrush& CGXBrush::SetBkColor(COLORREF c) {
  DWORD kind, value;
  GXPackColor(c, kind, value);
  m_w[0] = (m_w[0] & ~(3u << 5)) | (kind << 5);
  // The top byte holds the pattern number and must survive a change of background.
  m_w[1] = (m_w[1] & 0xFF000000u) | value;
  return *this;
}

void CGXBrush::GetLogBrush(LOGBRUSH& lb) const {
  lb.lbStyle = GetStyle();
  lb.lbColor = GetColor();
  lb.lbHatch = GetHatch();
  if (GetStyle() == 3) {
    if (int(GetPattern()) < GX_PATTERN_COUNT) {
      HBITMAP bm = GXColorSources().patternBitmap ? GXColorSources().patternBitmap(int(GetPattern())) : HBITMAP();
      lb.lbHatch = reinterpret_cast<ULONG_PTR>(bm);
    } else {
      lb.lbStyle = 1;  // BS_NULL
    }
  }
}

// Shares one LOGBRUSH among all brushes; the next call overwrites it.
const LOGBRUSH* CGXBrush::GetLogBrushPtr() const {
  GetLogBrush(g_logBrush);
  return &g_logBrush;
}

CString CGXBrush::GetDescription() const {
  DWORD fgKind = (m_w[0] >> 3) & 3, fg = (m_w[0] >> 7) & 0xFFFFFF, bg = m_w[1] & 0xFFFFFF;
  // The ninth number is the top byte of the foreground. System colour 5 is written as "5 0 0" with
  // 249 at the end, and SetDescription packs 0xF9000005 back to index 5.
  DWORD fourth = fgKind == 3 ? (254 - fg) & 0xFF : fgKind;
  CString s;
  s.Format("%lu %ld %d %d %d %d %d %d %d", (unsigned long)GetStyle(),
           (long)(GetStyle() == 3 ? GetPattern() : GetHatch()), int(fg & 0xFF), int((fg >> 8) & 0xFF),
           int((fg >> 16) & 0xFF), int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF), int(fourth));
  return s;
}

CGXBrush& CGXBrush::SetDescription(LPCTSTR psz) {
  std::vector<long long> n = ReadNumbers(psz, 9);
  auto byte = [&](size_t i) { return DWORD(n[i]) & 0xFF; };
  // Five numbers are the least that give a foreground. With fewer, both colours turn black and the
  // style and hatch stay.
  if (n.size() < 5) {
    SetColor(0);
    SetBkColor(0);
    return *this;
  }
  SetStyle(UINT(n[0] & 3));
  if (GetStyle() == 3) SetPattern(UINT(n[1]));
  else SetHatch(UINT(n[1] & 7));
  COLORREF fg = (n.size() >= 9 ? byte(8) << 24 : 0) | (byte(4) << 16) | (byte(3) << 8) | byte(2);
  // A top byte of 1 means a palette index, which is 16 bits wide, so the blue number is left out.
  if (n.size() >= 9 && byte(8) == 1) fg = 0x01000000u | (byte(3) << 8) | byte(2);
  COLORREF bg = n.size() >= 8 ? (byte(7) << 16) | (byte(6) << 8) | byte(5) : 0;
  SetColor(fg);
  SetBkColor(bg);
  return *this;
}

// ---------------------------------------------------------------------------
// Archive forms

void GXSerializeBrushForm(CArchive& ar, CGXBrush& brush) { GXStyleSerializer(ar).SerializeBrush(brush, ar); }

void GXSerializePenForm(CArchive& ar, CGXPen& pen) { GXStyleSerializer(ar).SerializePen(pen, ar); }
